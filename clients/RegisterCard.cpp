/*
 * Makes the full client card known to the form factory.
 */
#include "clients/Register.h"
#include "clients/TFKontrahAdd.h"
#include "shell/FormFactory.h"

namespace trovela {

void RegisterClientCardScreens() { RegisterForm<TFKontrahAdd>(); }

}  // namespace trovela
