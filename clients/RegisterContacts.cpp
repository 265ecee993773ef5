/*
 * Registers the forms for contact persons, sub-accounts, address labels and tenders with the form
 * factory. Nothing is opened here; a form whose header is included but which has no RegisterForm
 * call is not made known to the factory by this function.
 */
#include "clients/Register.h"
#include "clients/labels/TFetykiety.h"
#include "clients/persons/TFOsoby.h"
#include "clients/persons/TFkontrahOs.h"
#include "clients/subaccounts/TFkontrahSub.h"
#include "clients/tenders/TFprzet.h"
#include "clients/tenders/TFprzetAdd.h"
#include "clients/tenders/TFprzetP.h"
#include "clients/tenders/TFprzetProd.h"
#include "clients/tenders/TFprzetpak.h"
#include "shell/FormFactory.h"

namespace trovela {

void RegisterContactScreens() {
    RegisterForm<TFkontrahOs>();
    RegisterForm<TFOsoby>();
    RegisterForm<TFkontrahSub>();
    RegisterForm<TFetykiety>();
    RegisterForm<TFprzet>();
    RegisterForm<TFprzetAdd>();
    RegisterForm<TFprzetpak>();
    RegisterForm<TFprzetProd>();
    RegisterForm<TFprzetP>();
}

}  // namespace trovela
