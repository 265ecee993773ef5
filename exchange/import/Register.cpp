/*
 * Connects the import and exchange windows to the form factory by their class, and two sales list
 * commands to a method of the window that EnsureForm returns.
 */
#include "exchange/import/Register.h"

#include "exchange/import/TFExpSymfTOWopcje.h"
#include "exchange/import/TFImpSymfTOWopcje.h"
#include "exchange/import/TFImport.h"
#include "exchange/import/TFimpSB.h"
#include "exchange/import/TFexpo.h"
#include "exchange/import/TFimp.h"
#include "exchange/import/TFimpXL.h"
#include "exchange/import/TFimpo.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"

namespace trovela {

void RegisterImportScreens() {
    RegisterForm<TFImport>();
    RegisterForm<TFimpXL>();
    RegisterForm<TFimpSB>();
    RegisterForm<TFImpSymfTOWopcje>();
    RegisterForm<TFExpSymfTOWopcje>();
    RegisterForm<TFexpo>();
    RegisterForm<TFimp>();
    RegisterForm<TFimpo>();
    // The sales list's operations on its current document: the argument holds the invoice's
    // identifier and the file name stem ("Rej.nr.Rok").
    RegisterCommandOpener("FZAPXML", [](const QVariant& argument) {
        // value() gives an empty string for a missing entry, so a short argument list still
        // reaches the window.
        const QStringList a = argument.toStringList();
        // The method is found by name at run time, so renaming it or changing its two QString
        // parameters breaks the command without a compile error.
        if (QDialog* f = EnsureForm("TFexpo"))
            QMetaObject::invokeMethod(f, "ExportInvoicesXml", Q_ARG(QString, a.value(0)),
                                      Q_ARG(QString, a.value(1)));
    });
    RegisterCommandOpener("FODXML", [](const QVariant&) {
        if (QDialog* f = EnsureForm("TFimpo")) CallMethod(f, "ImportInvoicesXml");
    });
}

}  // namespace trovela
