#include "clients/Register.h"

namespace trovela {

void RegisterClientCardScreens() {}

}  // namespace trovela
