#include "orders/Register.h"

#include "orders/OrderEditor.h"
#include "orders/OrderLineDialogs.h"
#include "orders/OrderLists.h"
#include "orders/SupplierLists.h"
#include "orders/TFZamzAdd.h"
#include "orders/TFwybOZ.h"
#include "orders/TFwybWysFa.h"
#include "shell/FormFactory.h"

namespace trovela {

void RegisterOrdersScreens() {
    RegisterForm<TFofAdd>();
    RegisterForm<TFzamsAdd>();
    RegisterForm<TFofPoz>();
    RegisterForm<TFZamsPoz>();
    RegisterForm<TFwybWysFa>();
    RegisterForm<TFOferty>();
    RegisterForm<TFzams>();
    RegisterForm<TFwybOZ>();
    RegisterForm<TFZamzAdd>();
    RegisterForm<TFzamz>();
    RegisterForm<TFWys>();
    RegisterForm<TFzamsT>();
}

}  // namespace trovela
