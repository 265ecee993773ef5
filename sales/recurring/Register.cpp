/*
 * Hands the seven form classes of this folder to the form factory in one call; TFCyklF fetches its
 * editor and issue dialog through EnsureForm, so a new screen opened that way needs a line here.
 */
#include "sales/recurring/Register.h"

#include "sales/recurring/TFCyklF.h"
#include "sales/recurring/TFCyklFAdd.h"
#include "sales/recurring/TFCyklFPoz.h"
#include "sales/recurring/TFCyklWyst.h"
#include "sales/recurring/TFfakturyBu.h"
#include "sales/recurring/TFfakturyEx.h"
#include "sales/recurring/TFfakturyPro.h"
#include "shell/FormFactory.h"

namespace trovela {

void RegisterRecurringScreens() {
    RegisterForm<TFCyklF>();
    RegisterForm<TFCyklFAdd>();
    RegisterForm<TFCyklFPoz>();
    RegisterForm<TFCyklWyst>();
    RegisterForm<TFfakturyPro>();
    RegisterForm<TFfakturyBu>();
    RegisterForm<TFfakturyEx>();
}

}  // namespace trovela
