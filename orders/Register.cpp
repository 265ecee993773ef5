#include "orders/Register.h"

#include "orders/OrderEditor.h"
#include "orders/OrderLineDialogs.h"
#include "orders/TFwybWysFa.h"
#include "shell/FormFactory.h"

namespace trovela {

void RegisterOrdersScreens() {
    RegisterForm<TFofAdd>();
    RegisterForm<TFzamsAdd>();
    RegisterForm<TFofPoz>();
    RegisterForm<TFZamsPoz>();
    RegisterForm<TFwybWysFa>();
}

}  // namespace trovela
