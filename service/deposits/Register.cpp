/*
 * Puts both deposit windows into the form factory, from which EnsureForm fetches them by name.
 */
#include "service/deposits/Register.h"

#include "service/deposits/TFdep.h"
#include "service/deposits/TFdepAdd.h"
#include "shell/FormFactory.h"

namespace trovela {

void RegisterDepositScreens() {
    RegisterForm<TFdep>();
    RegisterForm<TFdepAdd>();
}

}  // namespace trovela
