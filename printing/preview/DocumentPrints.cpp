/*
 * Turns a request to print into a call of a builder held in one shared table of slots, or into a
 * notice when the slot is empty. No slot is filled here, so the builders must be installed before
 * the first print. Sales and `dok` documents are first looked up in the database, because their
 * stored type chooses the builder and their Defni sets the print language. The other functions
 * read no data and hand their arguments to one fixed slot. Empty slots are always reported through
 * NoPrintoutNotice, with the print kind or a template name.
 */
#include "printing/preview/DocumentPrints.h"

#include "core/Db.h"
#include "core/Settings.h"
#include "core/Ui.h"
#include "printing/preview/PrintState.h"
#include "printing/preview/TFPreview.h"
#include "printing/preview/TemplateCatalogue.h"

namespace trovela {

// The table is created on the first call and lives as long as the program, so it can be filled
// from any place without regard to start-up order. Callers get a reference to the one shared
// table: a slot set through it changes printing everywhere.
TPrintBuilders& PrintBuilders() {
    static TPrintBuilders builders;
    return builders;
}

// Finds the template name for the stored type and runs the builder registered under it. A blank
// ID, a missing row and a blank type all end in the same "not found" notice, and a type without a
// template gets its own.
void PrintSalesDocument(const QString& id) {
    TDataSet ds;
    // The order of the tests matters: a blank ID never reaches the database, and the fields are
    // read only after the query has succeeded and returned a row.
    if (id.trimmed().isEmpty() ||
        !OpenQuery(ds, "SELECT Typ, Defni, WSK FROM " + Tab("faktury") + " WHERE ID = ?", {id}) ||
        ds.Eof() || ds.Str("Typ").trimmed().isEmpty()) {
        ShowNotice("Nie znaleziono dokumentu");
        return;
    }
    // Set before the builder is called, since the builder gets only the ID and the language
    // travels in this global.
    PrintLanguage = ClampPrintLanguage(int(ds.Int("Defni")));
    // An intra-community supply or a sale outside the EU prints as an export invoice.
    const QString wsk = ds.Str("WSK");
    // Looks at the 8th and 13th characters of WSK, which at() counts from zero as 7 and 12. The
    // length is tested first because at() must not be called beyond the end; a shorter WSK simply
    // counts as not set.
    const bool exported = (wsk.size() >= 8 && wsk.at(7) == QLatin1Char('T')) ||
                          (wsk.size() >= 13 && wsk.at(12) == QLatin1Char('T'));
    // The export kind replaces the stored type, so template, builder and notice all follow EXU
    // from here on.
    const QString kind = exported ? QString("EXU") : ds.Str("Typ").trimmed();
    // Lower-cased for the lookup, so the keys of the salesDocument map have to be registered in
    // lower case to be found.
    const QString name = TemplateForPrintKind(kind, false).toLower();
    if (name.isEmpty()) {
        ShowNotice("Nieznany typ dokumentu");
        return;
    }
    const auto& builders = PrintBuilders().salesDocument;
    const auto it = name.isEmpty() ? builders.end() : builders.find(name);
    // An entry that exists but holds no function is treated like a missing one.
    if (it == builders.end() || !it->second) {
        // The window's own print, save and mail then refuse the pages of an earlier printout.
        PrintKind = kind;
        ShowNotice(NoPrintoutNotice(kind));
        return;
    }
    // PrintKind is set above only when no builder is found; on this path it is left untouched.
    it->second(id);
}

// An empty level is passed on as "1", so the builder always receives one. The SQL goes through
// unchanged with its parameters, which must stay in the order of its placeholders.
void PrintStockSheet(const QString& sql, const QVariantList& params, const QString& priceKind,
                     const QString& level, int preview) {
    if (const auto& b = PrintBuilders().stockSheet)
        b(sql, params, priceKind, level.isEmpty() ? QString("1") : level, preview);
    else
        ShowNotice(NoPrintoutNotice("frxKartoteki"));
}

// Seven of the nine arguments are plain strings in a row, so the compiler will not notice two of
// them swapped; their order must match between caller, slot and builder.
void PrintCustomerStatement(const QString& id, const QString& alias, const QString& overdue,
                            const QString& unpaid, const QString& paid, const QString& from,
                            const QString& to, const QString& title, const QString& mailTo) {
    if (const auto& b = PrintBuilders().customerStatement)
        b(id, alias, overdue, unpaid, paid, from, to, title, mailTo);
    else
        ShowNotice(NoPrintoutNotice("frxFakKontrah"));
}

void PrintGoodsReceipt(const QString& id, const QString& source, int option) {
    if (const auto& b = PrintBuilders().goodsReceipt)
        b(id, source, option);
    else
        ShowNotice(NoPrintoutNotice("frxRdowMag"));
}

void PrintPurchaseCorrection(const QString& id) {
    if (const auto& b = PrintBuilders().purchaseCorrection)
        b(id);
    else
        ShowNotice(NoPrintoutNotice("frxKorZak"));
}

void PrintPurchaseRegister(const QString& sql, const QVariantList& params, const QString& title) {
    if (const auto& b = PrintBuilders().purchaseRegister)
        b(sql, params, title);
    else
        ShowNotice(NoPrintoutNotice("frxRejZak"));
}

// Both ways into a transfer order come through here: kind "FAK" with an invoice's ID starts a new
// one, "PRZ" with the order's own ID opens a kept one. The meaning of the ID therefore depends on
// the kind.
void PrintTransferOrder(const QString& id, const QString& kind) {
    if (const auto& b = PrintBuilders().transferOrder)
        b(id, kind);
    else
        ShowNotice(NoPrintoutNotice("FrxPrzelew"));
}

void PrintCashVoucher(const QString& id, bool preview) {
    if (const auto& b = PrintBuilders().cashVoucher)
        b(id, preview);
    else
        ShowNotice(NoPrintoutNotice("frxKP"));
}

void PrintCashReport(const QString& nrR, const QString& from, const QString& to, double sp,
                     bool preview) {
    if (const auto& b = PrintBuilders().cashReport)
        b(nrR, from, to, sp, preview);
    else
        ShowNotice(NoPrintoutNotice("frxRapK"));
}

// Takes the same arguments as PrintCashReport but has its own slot, so installing one report does
// not provide the other.
void PrintCardPaymentReport(const QString& nrR, const QString& from, const QString& to, double sp,
                            bool preview) {
    if (const auto& b = PrintBuilders().cardReport)
        b(nrR, from, to, sp, preview);
    else
        ShowNotice(NoPrintoutNotice("frxRapVISA"));
}

// The four numbers after the font and the column count are all plain ints and are passed on
// unchecked, so their order is the only thing that tells them apart.
void PrintAddressLabelSheet(const QStringList& entries, int columns, bool cards, bool frame,
                            const QFont& font, int labelMargin, int leftRight, int topBottom,
                            int rows) {
    if (const auto& b = PrintBuilders().addressLabels)
        b(entries, columns, cards, frame, font, labelMargin, leftRight, topBottom, rows);
    else
        ShowNotice(NoPrintoutNotice("frxEtykiety"));
}

// Reads the type first, because the caller knows only the ID, and hands both to the builder with
// the wanted price mode.
void PrintStockDocument(const QString& id, int priceMode) {
    const QString kind =
        QueryValue("SELECT Typ FROM " + Tab("dok") + " WHERE ID = ?", {id}).toString().trimmed();
    // Covers an unknown ID as well as a blank type, and stays silent, unlike PrintSalesDocument.
    if (kind.isEmpty()) return;
    // These kinds have builders of their own, chosen in PrintWarehouseDocument. The price mode is
    // dropped here: a BUF asked for in mode 0 still shows prices unless CENWZ hides them. That
    // function calls the builders directly and never comes back here, so the two cannot loop.
    if (kind == "BUF" || kind == "VRR" || kind == "RR") return PrintWarehouseDocument(id);
    // One builder serves the remaining kinds and tells them apart by the kind it is given; only
    // the notice separates MM from the others.
    if (const auto& b = PrintBuilders().stockDocument)
        b(kind, id, priceMode);
    else
        ShowNotice(NoPrintoutNotice(kind == "MM" ? "frxMM" : "frxWZ"));
}

// Prints BUF, VRR, RR, PW and RW. Any other type, WZ and MM among them, falls through all the
// branches without a window or a notice, as does an ID that is blank or not found.
void PrintWarehouseDocument(const QString& id) {
    TDataSet ds;
    if (id.trimmed().isEmpty() ||
        !OpenQuery(ds, "SELECT Typ, Defni FROM " + Tab("dok") + " WHERE ID = ?", {id}) || ds.Eof())
        return;
    // Written to the global before a builder runs, as the builders are not given a language.
    PrintLanguage = ClampPrintLanguage(int(ds.Int("Defni")));
    const QString kind = ds.Str("Typ").trimmed();
    // The type and language are already copied out, so the query is released before a builder
    // starts reading and opens its window.
    ds.Close();
    const TPrintBuilders& b = PrintBuilders();
    if (kind == "BUF") {
        // The reservation's sheet hides its prices when the firm asks it.
        const int mode = Settings().N1("CENWZ") == 1 ? 0 : 4;
        if (b.warehouseSpecification) return b.warehouseSpecification(id, mode);
        return ShowNotice(NoPrintoutNotice("frxSPECMAG"));
    }
    if (kind == "VRR" || kind == "RR") {
        if (b.farmerInvoiceFromStock) return b.farmerInvoiceFromStock(id);
        return ShowNotice(NoPrintoutNotice("frxFakRR"));
    }
    if (kind == "PW" || kind == "RW") {
        // Passes mode 0, the one that leaves prices off a WZ; a PW still comes out with its
        // purchase prices.
        if (b.stockDocument) return b.stockDocument(kind, id, 0);
        return ShowNotice(NoPrintoutNotice("frxWZ"));
    }
}

void PrintOffer(const QString& id) {
    if (const auto& b = PrintBuilders().offer)
        b(id);
    else
        ShowNotice(NoPrintoutNotice("frxOferta"));
}

void PrintCustomerOrder(const QString& id) {
    if (const auto& b = PrintBuilders().customerOrder)
        b(id);
    else
        ShowNotice(NoPrintoutNotice("frxZamowienie"));
}

void PrintPriceList(const QString& id, const QString& options) {
    if (const auto& b = PrintBuilders().priceList)
        b(id, options);
    else
        ShowNotice(NoPrintoutNotice("frxCennik"));
}

// Separate from PrintStockSheet, with its own slot and without a price kind, level or preview
// choice. The parameters must match the placeholders of the SQL in number and order.
void PrintConsignmentStockSheet(const QString& sql, const QVariantList& params) {
    if (const auto& b = PrintBuilders().consignmentStockSheet)
        b(sql, params);
    else
        ShowNotice(NoPrintoutNotice("frxKartKom"));
}

void PrintConsignmentAgreement(const QString& id) {
    if (const auto& b = PrintBuilders().consignmentAgreement)
        b(id);
    else
        ShowNotice(NoPrintoutNotice("frxUmKom"));
}

void PrintSupplierOrder(const QString& id) {
    if (const auto& b = PrintBuilders().supplierOrder)
        b(id);
    else
        ShowNotice(NoPrintoutNotice("frxZamDost"));
}

void PrintMarginSettlement(const QString& id, int preview) {
    if (const auto& b = PrintBuilders().marginSettlement)
        b(id, preview);
    else
        ShowNotice(NoPrintoutNotice("frxRozlVM"));
}

void PrintStocktakingSheet(const QString& id, const QString& sheet, const QString& mag,
                           bool preview) {
    if (const auto& b = PrintBuilders().stocktakingSheet)
        b(id, sheet, mag, preview);
    else
        ShowNotice(NoPrintoutNotice("frxInwArk"));
}

// Shares the preview flag with PrintStocktakingSheet, but here two bools stand side by side at the
// end, so swapping values and preview would compile without a warning.
void PrintStocktakingReport(const QString& id, const QString& mag, const QString& dateText,
                            const QString& code, const QString& caption, bool values,
                            bool preview) {
    if (const auto& b = PrintBuilders().stocktakingReport)
        b(id, mag, dateText, code, caption, values, preview);
    else
        ShowNotice(NoPrintoutNotice("frxInw"));
}

void PrintCompensation(const QString& id, const QString& part, bool flag) {
    if (const auto& b = PrintBuilders().compensation)
        b(id, part, flag);
    else
        ShowNotice(NoPrintoutNotice("frxKompensata"));
}

void PrintPaymentDemand(const QStringList& lines, const QString& header, bool preview) {
    if (const auto& b = PrintBuilders().paymentDemand)
        b(lines, header, preview);
    else
        ShowNotice(NoPrintoutNotice("frxWezw"));
}

// Has the same signature as PrintPaymentDemand; only the slot decides which of the two letters
// comes out of the same kind of lines and header.
void PrintInterestNote(const QStringList& lines, const QString& header, bool preview) {
    if (const auto& b = PrintBuilders().interestNote)
        b(lines, header, preview);
    else
        ShowNotice(NoPrintoutNotice("frxNoOds"));
}

void PrintTaxLedger(const QString& month) {
    if (const auto& b = PrintBuilders().taxLedger)
        b(month);
    else
        ShowNotice(NoPrintoutNotice("frxKPIR"));
}

void PrintAccountingNote(const QString& id, const QString& variant, bool flag) {
    if (const auto& b = PrintBuilders().accountingNote)
        b(id, variant, flag);
    else
        ShowNotice(NoPrintoutNotice("frxNK"));
}

void PrintTravellerTaxFreeForm(const QString& id, bool withoutBackground) {
    if (const auto& b = PrintBuilders().taxFreeForm)
        b(id, withoutBackground);
    else
        ShowNotice(NoPrintoutNotice("frxTaxFree"));
}

void PrintIdentificationDocument(const QString& id) {
    if (const auto& b = PrintBuilders().hdiDocument)
        b(id);
    else
        ShowNotice(NoPrintoutNotice("frxHDI"));
}

// The settings of the register come as one structure and are passed on by reference, so a new
// field reaches the builder without a change here.
void PrintSalesRegister(const TSalesRegisterPrint& print) {
    if (const auto& b = PrintBuilders().salesRegister)
        b(print);
    else
        ShowNotice(NoPrintoutNotice("frxRejSprz"));
}

void PrintCorrectionNote(const QString& id) {
    if (const auto& b = PrintBuilders().correctionNote)
        b(id);
    else
        ShowNotice(NoPrintoutNotice("frxNotaKor"));
}

// Names the same template in its notice as the reservation sheet in PrintWarehouseDocument, but
// uses a different slot, so both have to be installed. The price mode is the caller's here and
// CENWZ is not consulted.
void PrintInvoiceStockSpecification(const QString& id, int priceMode) {
    if (const auto& b = PrintBuilders().invoiceWarehouseSpecification)
        b(id, priceMode);
    else
        ShowNotice(NoPrintoutNotice("frxSPECMAG"));
}

}  // namespace trovela
