#include "goods/Register.h"

namespace trovela {

void RegisterGoodsRegisterScreens() {}

}  // namespace trovela
