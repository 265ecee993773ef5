/*
 * Gives each register window's class to the form factory, one call per type; a new window of this
 * group is added to this list so that the factory can create it.
 */
#include "registers/vat/Register.h"

#include "registers/vat/ListScreens.h"
#include "registers/vat/PurchaseVatScreens.h"
#include "registers/vat/SalesVatScreens.h"
#include "shell/FormFactory.h"

namespace trovela {

void RegisterVatRegisterScreens() {
    RegisterForm<TFRejSp>();
    RegisterForm<TFRejSpEx>();
    RegisterForm<TFRejSpRR>();
    RegisterForm<TFRejSpWew>();
    RegisterForm<TFRejMarza>();
    RegisterForm<TFRejZak>();
    RegisterForm<TFRejZakWNT>();
    RegisterForm<TFRejVZA>();
    RegisterForm<TFRejVKO>();
    RegisterForm<TFTaxF>();
    RegisterForm<TFARM>();
    RegisterForm<TFSN>();
}

}  // namespace trovela
