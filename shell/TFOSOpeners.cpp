// The main window's dispatcher entry and its openers: each opener runs the table block of its
// command code (shell/Commands.cpp), so a screen opened from a menu, a chooser or a link behaves
// exactly as when its code is dispatched.
#include <QComboBox>

#include "core/Globals.h"
#include "core/Ui.h"
#include "shell/Commands.h"
#include "shell/TFOS.h"

namespace trovela {
namespace {

// The dispatcher's hooks for this window: those set in DispatchHooks, the rest served by the
// window itself and by the start-up's hooks.
MainWindowHooks HooksOf(TFOS& w) {
    // A copy, so the fallbacks added below never reach the global DispatchHooks. A hook set there
    // wins; only empty ones are filled. The lambdas refer to the window, so the result should not
    // outlive it; the callers here keep it for one call.
    MainWindowHooks h = DispatchHooks;
    if (!h.UpdateToolbarBadges)
        h.UpdateToolbarBadges = [&w] {
            // The window's own hook is tested when the call happens, not when the lambda is made,
            // because it may be unset or be installed later. The next two fallbacks work the same
            // way.
            if (w.Hooks.UpdateToolbarBadges) w.Hooks.UpdateToolbarBadges();
        };
    if (!h.RefreshDesktop)
        h.RefreshDesktop = [&w] {
            if (w.Hooks.RefreshDesktop) w.Hooks.RefreshDesktop();
        };
    if (!h.ApplyDesktopPanels)
        h.ApplyDesktopPanels = [&w] {
            if (w.Hooks.ApplyDesktopPanels) w.Hooks.ApplyDesktopPanels();
        };
    if (!h.LoadFirms) h.LoadFirms = [&w] { w.LoadFirms(); };
    if (!h.SetFirmToSelect) h.SetFirmToSelect = [](const QString& firm) { LastFirmName = firm; };
    // Without the firm box the answer is an empty text.
    if (!h.ShownFirm) h.ShownFirm = [&w] { return w.CBfir ? w.CBfir->currentText() : QString(); };
    if (!h.DesktopStyle) h.DesktopStyle = [] { return DesktopStyle; };
    return h;
}

}  // namespace

// The way in for a code that comes from a link or a menu. The hooks are built anew for each call,
// so a later change of DispatchHooks takes effect at once.
void TFOS::RunCommand(const QString& code) {
    MainWindowHooks hooks = HooksOf(*this);
    CommandContext ctx{CommandArgument, hooks};
    DispatchCommand(ctx, code);
}

// Runs the block of a known code directly, where RunCommand goes through DispatchCommand. The
// parameter is a pointer, so that having none can be told from an empty text.
void TFOS::RunOpener(const QString& code, const QString* param) {
    MainWindowHooks hooks = HooksOf(*this);
    CommandContext ctx{CommandArgument, hooks};
    RunCommandBlock(ctx, code, param);
}

void TFOS::OpenDictionaries(const QString& startKind) { RunOpener("SLO", startKind); }
void TFOS::OpenSettings() { RunOpener("UST"); }
void TFOS::OpenSalesRegister() { RunOpener("SP"); }
void TFOS::Klienci() { RunOpener("KLI"); }
// VAT is the command code here, not the kind of document: a new receipt from the easy tab arrives
// as code VAT with parameter PAR.
void TFOS::NewSalesDocument(const QString& kind) { RunOpener("VAT", kind); }
void TFOS::NewOffer() { RunOpener("OFE"); }
void TFOS::OpenAdvanceInvoices() { RunOpener("SPZAL"); }
void TFOS::NewPurchase() { RunOpener("ZAK"); }
void TFOS::WprowadzzakupClick() { RunOpener("NZAK"); }
void TFOS::OpenRecurringInvoices() { RunOpener("FC"); }
void TFOS::OpenBatchInvoicePrinting() { RunOpener("DRUS"); }
void TFOS::OpenTransferOrders() { RunOpener("PRZEL"); }
void TFOS::NewInternalReceipt() { RunOpener("PW"); }
void TFOS::NewInternalIssue() { RunOpener("RW"); }
void TFOS::NewWarehouseTransfer() { RunOpener("MM"); }
void TFOS::OpenPriceLists() { RunOpener("CEN"); }
void TFOS::NewClientNeed() { RunOpener("POT"); }
void TFOS::NewKitAssembly() { RunOpener("KPL"); }
void TFOS::OpenRemoteExchange() { RunOpener("WYMDA"); }
void TFOS::OpenCorrectionPicker() { RunOpener("KOR"); }
void TFOS::NewGoodsIssue() { RunOpener("WZ"); }
void TFOS::OpenCashReports() { RunOpener("RAPK"); }
void TFOS::OpenBankReports() { RunOpener("RAPB"); }
void TFOS::OpenCustomerSettlements() { RunOpener("ROZO"); }
void TFOS::OpenInterestCalculator() { RunOpener("KALKODS"); }
// The kind is used twice: it selects the editor's code and then goes to that editor's block as the
// parameter.
void TFOS::NewPayment(const QString& kind) { RunOpener(PaymentEditorCode(kind), kind); }
void TFOS::OpenStockTurnover() { RunOpener("OBROT"); }
void TFOS::OpenAboutBox() { RunOpener("INF"); }
// Opened as a screen without a command code, so no command block runs around it.
void TFOS::OpenShopGoodsChooser() { RunScreen({.form = "TFtowarSI"}); }
void TFOS::OpenShopList(const QString& kind) { RunOpener("TOWARPS", kind); }
void TFOS::OpenGroupTree() { RunOpener("GRD"); }
void TFOS::OpenInvoiceTemplates() { RunOpener("WZOR"); }
// The easy list's context menu passes the IDk of the chosen document here.
void TFOS::OpenAddressLabels(const QString& clientId) { RunOpener("ETYKLI", clientId); }
void TFOS::OpenBulkPriceChange() { RunOpener("ZACEN"); }
void TFOS::OpenDatabaseCopy() { RunOpener("COPYDB"); }
void TFOS::OpenAccountingOfficeExport() { RunOpener("EXFASYMF"); }
void TFOS::OpenQuestionForm() { RunScreen({.form = "TFInfopyt"}); }
void TFOS::RejPracClick() { RunScreen({.form = "TFRejPrac"}); }
void TFOS::OpenClientGoodsSales() { RunOpener("ANSPKL"); }
void TFOS::OpenSupplierGoodsPurchases() { RunOpener("ANZAKL"); }
void TFOS::OpenMobileSync() { RunOpener("SYNC"); }
void TFOS::OpenDesktopCustomisation() { RunOpener("PANELDOS"); }
void TFOS::OpenDuePayments() { RunOpener("ZAP"); }
void TFOS::OpenConsignment() { RunOpener("KOMIS"); }
void TFOS::OpenConsignmentContracts() { RunOpener("VKOM"); }
void TFOS::NewConsignmentContract() { RunOpener("KOM"); }
void TFOS::OpenConsignors() { RunOpener("VKLIN"); }
void TFOS::NewConsignor() { RunOpener("KLIN"); }
void TFOS::OpenGoodsListN() { RunOpener("VTOWN"); }
void TFOS::OpenGroupSalesAnalysis() { RunOpener("ANKGO"); }
// The counterpart of NewSalesDocument, used by the easy tab while its box for simplified documents
// is ticked.
void TFOS::NewEasyDocument(const QString& kind) { RunOpener("VATN", kind); }
void TFOS::OpenSyncRules() { RunOpener("SYNCDEF"); }
void TFOS::OpenDailySales() { RunOpener("SPDZ"); }
void TFOS::OpenServiceOrders() { RunOpener("VZLEC"); }
void TFOS::NewCardPayment() { RunOpener("VP"); }
void TFOS::NewCompensation() { RunOpener("VM"); }
void TFOS::OpenShopExchange() { RunOpener("SI"); }

// The badges are refreshed only after the client list has returned, so they can reflect what was
// changed in it.
void TFOS::BmkliClick() {
    Klienci();
    MainWindowHooks hooks = HooksOf(*this);
    // Called without a test because HooksOf has filled this hook in any case.
    hooks.UpdateToolbarBadges();
}

void TFOS::BmtowClick() {
    // The goods list asks for the right again; without it the refusal is shown only here.
    if (!HasRight(RightK1)) return;
    RunOpener("TOW");
    // Reached only with the right granted, so a refusal leaves the badges untouched.
    MainWindowHooks hooks = HooksOf(*this);
    hooks.UpdateToolbarBadges();
}

void TFOS::B1fakClick() { RunScreen({.form = "TFWFa"}); }
void TFOS::B1przClick() { RunOpener("XV"); }
void TFOS::Rejestrzakupw2Click() { RunOpener("RZK"); }
void TFOS::PDokMagClick() { RunScreen({.form = "TFDowM"}); }
void TFOS::AnalizasprzedaywgkliClick() {
    // The screen is opened directly, with no command block in between, so the right is checked at
    // this point.
    if (HasRight(RightA1)) RunScreen({.form = "TFAnaliSP"});
}

}  // namespace trovela
