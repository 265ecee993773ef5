#include "payments/Register.h"

#include "payments/TFFaktZ.h"
#include "payments/TFakZap.h"
#include "shell/FormFactory.h"

namespace trovela {

void RegisterPaymentScreens() {
    RegisterForm<TFFaktZ>();
    RegisterForm<TFakZap>();
}

}  // namespace trovela
