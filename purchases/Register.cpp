/*
 * Makes the purchase forms and prints available to the rest of the program by registering them in
 * one call.
 */
#include "purchases/Register.h"

#include "printing/builders/PurchasePrints.h"
#include "purchases/TFKorPoz.h"
#include "purchases/TFdPZ.h"
#include "purchases/TFdPZAdd.h"
#include "purchases/TFdokPZW.h"
#include "purchases/TFfaktAddKZ.h"
#include "purchases/TFwystVWE.h"
#include "purchases/TFzak.h"
#include "purchases/TFzakAdd.h"
#include "purchases/TFzakPoz.h"
#include "shell/FormFactory.h"

namespace trovela {

// TFKorPoz is the only form registered conditionally: one already registered under that name is
// kept, so the order of registration decides which is used.
void RegisterPurchaseScreens() {
    RegisterForm<TFzakAdd>();
    RegisterForm<TFzakPoz>();
    RegisterForm<TFzak>();
    InstallPurchasePrints();
    RegisterForm<TFdPZ>();
    RegisterForm<TFdPZAdd>();
    RegisterForm<TFdokPZW>();
    RegisterForm<TFfaktAddKZ>();
    // The correction line dialog, until the sales corrections bring theirs.
    if (!IsFormRegistered("TFKorPoz")) RegisterForm<purchasing::TFKorPoz>();
    RegisterForm<TFwystVWE>();
}

}  // namespace trovela
