#include "purchases/Register.h"

namespace trovela {

void RegisterPurchaseScreens() {}

}  // namespace trovela
