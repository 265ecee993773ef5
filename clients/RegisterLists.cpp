#include "clients/Register.h"

namespace trovela {

void RegisterClientListScreens() {}

}  // namespace trovela
