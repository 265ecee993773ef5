/*
 * Makes the five sales correction forms known to the form factory by their types alone, so that
 * other code can ask the factory for them.
 */
#include "sales/corrections/Register.h"

#include "sales/corrections/CorrectionDialogs.h"
#include "sales/corrections/CorrectionNoteForms.h"
#include "sales/corrections/TFfaktAddK.h"
#include "shell/FormFactory.h"

namespace trovela {

void RegisterCorrectionScreens() {
    RegisterForm<TFfaktAddK>();
    RegisterForm<TFwybKor>();
    RegisterForm<TFaktNr>();
    RegisterForm<TFNotaKor>();
    RegisterForm<TFNotaKorAdd>();
}

}  // namespace trovela
