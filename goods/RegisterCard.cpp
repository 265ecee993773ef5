#include "goods/Register.h"

namespace trovela {

void RegisterGoodsCardScreens() {}

}  // namespace trovela
