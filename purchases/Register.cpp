#include "purchases/Register.h"

#include "purchases/TFzakAdd.h"
#include "purchases/TFzakPoz.h"
#include "shell/FormFactory.h"

namespace trovela {

void RegisterPurchaseScreens() {
    RegisterForm<TFzakAdd>();
    RegisterForm<TFzakPoz>();
}

}  // namespace trovela
