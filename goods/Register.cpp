#include "goods/Register.h"

namespace trovela {

void RegisterGoodsScreens() {
    RegisterGoodsCardScreens();
    RegisterGoodsListScreens();
    RegisterGoodsRegisterScreens();
}

}  // namespace trovela
