#include "goods/Register.h"

namespace trovela {

void RegisterGoodsListScreens() {}

}  // namespace trovela
