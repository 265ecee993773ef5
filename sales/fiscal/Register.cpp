/*
 * Makes both fiscal dialogs known to the form factory, so that the "KOLDF" opener can fetch the
 * queue window by name and skips showing it when it gets none.
 */
#include "sales/fiscal/Register.h"

#include "core/Ui.h"
#include "sales/fiscal/ReceiptPrinter.h"
#include "sales/fiscal/TFdfs.h"
#include "sales/fiscal/TFfiskMar.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"

namespace trovela {

void RegisterFiscalScreens() {
    RegisterForm<TFdfs>();
    RegisterForm<TFfiskMar>();
    RegisterCommandOpener("KOLDF", [](const QVariant&) {
        if (QDialog* f = EnsureForm("TFdfs")) ShowModal(f);
    });
    RegisterFiscalPrinting();
}

}  // namespace trovela
