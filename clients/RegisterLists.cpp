/*
 * Registers the client lists, the quick chooser and the short client card with the form factory in
 * one call.
 */
#include "clients/Register.h"
#include "clients/TFKliNW.h"
#include "clients/TFKontrah.h"
#include "clients/TFKontrahAddN.h"
#include "clients/TFKontrahN.h"
#include "shell/FormFactory.h"

namespace trovela {

void RegisterClientListScreens() {
    RegisterForm<TFKontrah>();
    RegisterForm<TFKontrahN>();
    RegisterForm<TFKliNW>();
    RegisterForm<TFKontrahAddN>();
}

}  // namespace trovela
