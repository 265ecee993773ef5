/*
 * Makes the sales editor's forms known to the form factory and gives the editor its way to read
 * the re-invoicing screen.
 */
#include "sales/editor/Register.h"

#include "sales/editor/TFfaktAddL.h"
#include "sales/editor/TFWFa.h"
#include "sales/editor/TFWFakt.h"
#include "sales/editor/TFpozAdd.h"
#include "sales/editor/TFTaxFAdd.h"
#include "sales/editor/TFfaktWzor.h"
#include "sales/editor/TFrefa.h"
#include "sales/editor/TFwybZal.h"
#include "shell/FormFactory.h"

namespace trovela {

void RegisterSalesEditorScreens() {
    RegisterForm<TFfaktAddL>();
    RegisterForm<TFpozAdd>();
    RegisterForm<TFWFakt>();
    RegisterForm<TFWFa>();
    RegisterForm<TFwybZal>();
    RegisterForm<TFrefa>();
    RegisterForm<TFfaktWzor>();
    RegisterForm<TFTaxFAdd>();
    // The editor opened for re-invoicing copies what the re-invoicing screen holds.
    SetRebillReader([] {
        // The screen is looked up at each call, so no pointer outlives it; when it does not exist
        // the editor gets an empty request.
        auto* f = qobject_cast<TFrefa*>(ExistingForm("TFrefa"));
        return f ? f->Request() : TRebillRequest{};
    });
}

}  // namespace trovela
