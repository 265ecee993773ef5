/*
 * Makes the payment forms known to the form factory by their types, so that code such as
 * AskPaymentAtSave can obtain them through EnsureForm; a new payment form needs its own line in
 * RegisterPaymentScreens.
 */
#include "payments/Register.h"

#include "payments/TFFaktZ.h"
#include "payments/TFPlatnAdd.h"
#include "payments/TFRapK.h"
#include "payments/TFakZap.h"
#include "payments/TFplatn.h"
#include "payments/TFprzel.h"
#include "shell/FormFactory.h"

namespace trovela {

void RegisterPaymentScreens() {
    RegisterForm<TFFaktZ>();
    RegisterForm<TFakZap>();
    RegisterForm<TFPlatnAdd>();
    RegisterForm<TFPlatnBAdd>();
    RegisterForm<TFPlatnVAdd>();
    RegisterForm<TFplatn>();
    RegisterForm<TFprzel>();
    RegisterForm<TFRapK>();
    RegisterForm<TFRapB>();
    RegisterForm<TFRapV>();
    RegisterForm<TFRapKAdd>();
    RegisterForm<TFRapBAdd>();
    RegisterForm<TFRapVAdd>();
}

}  // namespace trovela
