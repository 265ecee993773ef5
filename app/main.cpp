// Trovela start-up: the application, the UI seam, the start-up sequence and the message loop.
#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/System.h"
#include "core/Ui.h"
#include "core/UiHelpers.h"
#include "core/forms/PaintingStyle.h"
#include "clients/Register.h"
#include "dictionaries/Register.h"
#include "exchange/import/Register.h"
#include "exchange/shop/Register.h"
#include "exchange/filex/Register.h"
#include "exchange/foreign/Register.h"
#include "goods/Register.h"
#include "printing/builders/WarehousePrints.h"
#include "printing/builders/InvoiceWzPrints.h"
#include "payments/Register.h"
#include "sales/quick/Register.h"
#include "printing/builders/ConsignmentPrints.h"
#include "printing/builders/MarginPrints.h"
#include "printing/preview/TFPreview.h"
#include "purchases/Register.h"
#include "receivables/Register.h"
#include "orders/Register.h"
#include "printing/builders/OrderPrints.h"
#include "printing/builders/SupplierOrderPrints.h"
#include "printing/builders/PaymentPrints.h"
#include "printing/builders/TransferPrints.h"
#include "printing/builders/ReceivablePrints.h"
#include "printing/builders/TFfaktPDru.h"
#include "printing/builders/SalesKindPrints.h"
#include "printing/builders/TFSerDrukFakt.h"
#include "printing/builders/PrintOptionDialogs.h"
#include "printing/builders/CorrectionNotePrints.h"
#include "sales/corrections/Register.h"
#include "sales/editor/Register.h"
#include "sales/fiscal/Register.h"
#include "exchange/migration/Register.h"
#include "exchange/sync/Register.h"
#include "exchange/replication/Register.h"
#include "sales/lists/Register.h"
#include "sales/recurring/Register.h"
#include "shell/DesktopScreens.h"
#include "shell/FormFactory.h"
#include "shell/ShellScreens.h"
#include "shell/Startup.h"
#include "shell/TFOS.h"
#include "shell/TFupdate.h"
#include "shell/TFw.h"
#include "shell/Tdane.h"
#include "service/repair/Register.h"
#include "warehouse/Register.h"
#include "service/deposits/Register.h"
#include "service/transport/Register.h"
#include "registers/vat/Register.h"
#include "registers/ledger/Register.h"
#include "registers/analyses/Register.h"

// Brings the program up, runs the message loop and takes everything down again in a fixed order.
// Process-wide settings come first, then the Qt application, its translation and the UI backend;
// the inner block then owns the shared services, fills in the start-up hooks and registers screens
// and prints before RunStartup runs. The message loop is entered only if start-up succeeds and the
// main window has not asked to terminate. Both outcomes pass through the same teardown, which
// removes the forms while the services and the QApplication they may use still exist.
int main(int argc, char** argv) {
    // Before the first thread: every thread allocates from the one heap.
    trovela::ShareOneHeap();
    trovela::ReadLocalTimeZoneOnce();
    QApplication app(argc, argv);
    QApplication::setApplicationName("Trovela");
    trovela::KeepPaintingOnOneThread();
    trovela::UsePaintingStyle();
    // Qt's own dialogs and menus in Polish; without the translation files they stay as they are.
    QTranslator qtPolish;
    // The locale is fixed, whatever the system's language: Qt tries qtbase_pl_PL.qm first, then
    // shorter names such as qtbase_pl.qm. The translator is declared after app, so it is destroyed
    // before it.
    if (qtPolish.load(QLocale(QLocale::Polish, QLocale::Poland), "qtbase", "_",
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtPolish);
    trovela::SetUiBackend(trovela::MakeQtUiBackend());

    // Stays 1 when start-up fails or the main window asks to terminate, so the process then
    // reports failure; otherwise the message loop's result replaces it.
    int rc = 1;
    {
        // The shared services live for the whole run.
        trovela::TFkontrol kontrol;
        // A plain pointer to a local of this block: it is valid only until the block ends, which
        // is why it is cleared below.
        trovela::Fkontrol = &kontrol;
        trovela::TStartupObjects objects;
        trovela::TStartupSteps steps;
        // Only stores the step; the preview is not made on this line.
        steps.CreatePrintPreview = [] { trovela::EnsureFPreview(); };
        steps.MainWindowMade = [](trovela::TFOS& fos) { trovela::ConnectUpdateCheck(fos.Hooks); };
        // Registration has to be finished before RunStartup, because start-up and the main window
        // may already ask for a screen or a print.
        trovela::RegisterShellScreens();
        trovela::RegisterDesktopScreens();
        trovela::RegisterDictionaryScreens();
        trovela::RegisterGoodsScreens();
        trovela::RegisterClientScreens();
        trovela::RegisterSalesEditorScreens();
        trovela::RegisterFiscalScreens();
        trovela::RegisterCorrectionScreens();
        trovela::RegisterSalesListScreens();
        trovela::RegisterPurchaseScreens();
        trovela::RegisterWarehouseScreens();
        trovela::InstallWarehousePrints();
        trovela::InstallInvoiceWzPrints();
        trovela::RegisterPaymentScreens();
        trovela::RegisterSalesQuickScreens();
        trovela::RegisterOrdersScreens();
        trovela::InstallOrderPrints();
        trovela::InstallConsignmentPrints();
        trovela::InstallMarginPrints();
        trovela::InstallSupplierOrderPrints();
        trovela::InstallPaymentPrints();
        trovela::InstallTransferPrints();
        trovela::RegisterReceivableScreens();
        trovela::InstallReceivablePrints();
        trovela::RegisterSalesPrintScreens();
        trovela::RegisterRecurringScreens();
        trovela::InstallSalesKindPrints();
        trovela::RegisterBatchPrintScreens();
        trovela::RegisterPrintOptionScreens();
        trovela::InstallCorrectionNotePrints();
        trovela::RegisterServiceRepairScreens();
        trovela::RegisterTransportScreens();
        trovela::RegisterDepositScreens();
        trovela::RegisterMigrationScreens();
        trovela::RegisterSyncScreens();
        trovela::RegisterReplicationScreens();
        trovela::RegisterVatRegisterScreens();
        trovela::RegisterImportScreens();
        trovela::RegisterShopScreens();
        trovela::RegisterFileExchangeScreens();
        trovela::RegisterForeignScreens();
        trovela::RegisterLedgerScreens();
        trovela::RegisterAnalysisScreens();
        // The order of the test matters: objects.fos is dereferenced only after RunStartup has
        // returned true.
        if (trovela::RunStartup(objects, steps) && !objects.fos->TerminateRequested) {
            // The session may be absent even after a successful start-up, hence the test before
            // dereferencing it.
            if (trovela::dane) trovela::AttachReminderWindow(*trovela::dane);
            // Blocks until the application quits; a plain quit() gives 0.
            rc = app.exec();
        }
        // Set before the forms go, so that code run by their destruction can already see that the
        // program is closing.
        trovela::AppClosing = "T";
        // Must come before the end of the block: kontrol and objects are still alive here, and
        // Fkontrol still points to a live object.
        trovela::DestroyForms();
        // Cleared after the forms and before kontrol is destroyed, so no dangling pointer is left.
        // Locals go in reverse order: steps, objects, then kontrol.
        trovela::Fkontrol = nullptr;
    }
    return rc;
}
