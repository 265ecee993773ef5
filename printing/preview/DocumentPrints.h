#pragma once
// The printouts that the screens of other folders ask for, by what they print. The builder of a
// printout installs itself in PrintBuilders(); a printout that has no builder in this build tells
// the user so ("Brak wzoru wydruku dla dokumentu …") instead of doing nothing. The screens'
// print hooks are set to these routines when the program starts.
#include <QFont>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <map>

namespace trovela {

// What a sales register screen hands over to the register printout.
struct TSalesRegisterPrint {
    QString sql;
    QVariantList params;
    QString period;      // printed after "za okres"
    QString rateLabels;  // tag "2" the basic rate's label, tag "1" the preferential one's
    int thirdRate = 0;   // percentage of the third-rate columns; 0: as the documents need
    bool showZero = true, showExempt = true;
    // 0 VAT invoices, 1 corrections, 2 receipts, 3 all documents, 4 internal invoices, 5 bills.
    int kind = 3;
};

struct TPrintBuilders {
    // A sales document by its faktury ID, per template name (TemplateForPrintKind of its kind).
    std::map<QString, std::function<void(const QString& id)>> salesDocument;
    // The stock sheet of a goods list: its SELECT and values, the price kind, level and preview.
    std::function<void(const QString& sql, const QVariantList& params, const QString& priceKind,
                       const QString& level, int preview)>
        stockSheet;
    // A client's invoice statement: client ID (or ""), alias, overdue, unpaid, paid ("T"/"N"),
    // dates from and to ("yyyyMMdd"), the preview's title and mail recipient.
    std::function<void(const QString& id, const QString& alias, const QString& overdue,
                       const QString& unpaid, const QString& paid, const QString& from,
                       const QString& to, const QString& title, const QString& mailTo)>
        customerStatement;
    // The receipt form of a document (ID, source table "dok", "zakupy" or "", option).
    std::function<void(const QString& id, const QString& source, int option)> goodsReceipt;
    // A purchase correction by its zakupy ID.
    std::function<void(const QString& id)> purchaseCorrection;
    // The purchase register of a list: its SELECT and values and the period's title.
    std::function<void(const QString& sql, const QVariantList& params, const QString& title)>
        purchaseRegister;
    // The bank transfer form of a source ("KHT": a client's ID).
    std::function<void(const QString& id, const QString& kind)> transferOrder;
    // Address labels or loyalty cards of the labels window: the tagged entries (blank ones for
    // used labels first), columns, loyalty cards, frame, font, the text's margin (1/96 inch),
    // the left-right and top-bottom page margins (mm) and the rows of a sheet.
    std::function<void(const QStringList& entries, int columns, bool cards, bool frame,
                       const QFont& font, int labelMargin, int leftRight, int topBottom,
                       int rows)>
        addressLabels;
    // A warehouse document of `dok` (WZ, ZWZ, RW, PW, MM) by its kind and ID, with the price
    // mode of the goods issue sheet (0 none … 4 net and gross).
    std::function<void(const QString& kind, const QString& id, int priceMode)> stockDocument;
    // An offer and a customer order by their zams ID.
    std::function<void(const QString& id)> offer, customerOrder;
    // A client price list by its header ID, with its option text (tags C1-C3, P, OPI, MAG).
    std::function<void(const QString& id, const QString& options)> priceList;
    // The consigned goods' stock sheet: the SELECT of the rows and its values.
    std::function<void(const QString& sql, const QVariantList& params)> consignmentStockSheet;
    // A consignment agreement by its `dok` ID.
    std::function<void(const QString& id)> consignmentAgreement;
    // An order to a supplier or a request for quotation by its zamz ID.
    std::function<void(const QString& id)> supplierOrder;
    // A cash voucher (KP or KW) by its platn ID, with or without the preview.
    std::function<void(const QString& id, bool preview)> cashVoucher;
    // A cash report and a card report: its number, period ("yyyyMMdd") and opening balance.
    std::function<void(const QString& nrR, const QString& from, const QString& to, double sp,
                       bool preview)>
        cashReport, cardReport;
    // The settlement annex of a margin invoice by its faktury ID; preview 1 shows the preview.
    std::function<void(const QString& id, int preview)> marginSettlement;
    // A stocktaking count sheet (stocktaking ID, sheet number, warehouse; "" ID a blank sheet)
    // and a stocktaking report (ID, warehouse, date text, kind code, caption, values at the
    // positions).
    std::function<void(const QString& id, const QString& sheet, const QString& mag, bool preview)>
        stocktakingSheet;
    std::function<void(const QString& id, const QString& mag, const QString& dateText,
                       const QString& code, const QString& caption, bool values, bool preview)>
        stocktakingReport;
    // A compensation notice by its platn ID: part "A" the information, any other part B.
    std::function<void(const QString& id, const QString& part, bool flag)> compensation;
    // A payment demand and an interest note letter: line records, header record, preview.
    std::function<void(const QStringList& lines, const QString& header, bool preview)>
        paymentDemand, interestNote;
    // One month of the revenue and expense ledger ("yyyyMM…"), and an accounting note by its
    // `dok` ID with its variant ("o" the original, any other the copy).
    std::function<void(const QString& month)> taxLedger;
    std::function<void(const QString& id, const QString& variant, bool flag)> accountingNote;
    // A traveller's tax-free form by its `dok` ID; without the scanned form behind the values
    // when asked (a pre-printed blank).
    std::function<void(const QString& id, bool withoutBackground)> taxFreeForm;
    // The commercial identification document of an invoice's animal products by its faktury ID.
    std::function<void(const QString& id)> hdiDocument;
    // The sales register of a list.
    std::function<void(const TSalesRegisterPrint& print)> salesRegister;
    // A correction note by its `dok` ID.
    std::function<void(const QString& id)> correctionNote;
    // The warehouse sheet (WZ) of a sales invoice by its faktury ID, with the price mode
    // (0 none … 4 net and gross).
    std::function<void(const QString& id, int priceMode)> invoiceWarehouseSpecification;
    // The warehouse sheet of a reservation by its `dok` ID, with the price mode.
    std::function<void(const QString& id, int priceMode)> warehouseSpecification;
    // A farmer invoice kept with the stock documents, by its `dok` ID, in the preview.
    std::function<void(const QString& id)> farmerInvoiceFromStock;
};
TPrintBuilders& PrintBuilders();

// The entry points; each runs its builder or shows the notice of the missing printout.
void PrintSalesDocument(const QString& id);
void PrintStockSheet(const QString& sql, const QVariantList& params, const QString& priceKind,
                     const QString& level, int preview);
void PrintCustomerStatement(const QString& id, const QString& alias, const QString& overdue,
                            const QString& unpaid, const QString& paid, const QString& from,
                            const QString& to, const QString& title, const QString& mailTo);
void PrintGoodsReceipt(const QString& id, const QString& source, int option);
void PrintTransferOrder(const QString& id, const QString& kind);
void PrintPurchaseCorrection(const QString& id);
void PrintPurchaseRegister(const QString& sql, const QVariantList& params, const QString& title);
void PrintAddressLabelSheet(const QStringList& entries, int columns, bool cards, bool frame,
                            const QFont& font, int labelMargin, int leftRight, int topBottom,
                            int rows);
// A warehouse document by its `dok` ID; nothing for an unknown ID. The kinds that have a
// document printout of their own (reservations, farmer invoices) go to PrintWarehouseDocument.
void PrintStockDocument(const QString& id, int priceMode);
// A `dok` document by its ID in the preview, in its print language: a reservation (BUF) as its
// warehouse sheet, without prices when the setting CENWZ (N1) says 1, else at net and gross
// prices; a farmer invoice (VRR) as the invoice; an internal receipt PW and issue RW as
// themselves. Any other kind, or an unknown ID, prints nothing.
void PrintWarehouseDocument(const QString& id);
void PrintOffer(const QString& id);
void PrintCustomerOrder(const QString& id);
void PrintPriceList(const QString& id, const QString& options);
void PrintConsignmentStockSheet(const QString& sql, const QVariantList& params);
// A consignment agreement by its `dok` ID.
void PrintConsignmentAgreement(const QString& id);
void PrintSupplierOrder(const QString& id);
void PrintCashVoucher(const QString& id, bool preview);
void PrintCashReport(const QString& nrR, const QString& from, const QString& to, double sp,
                     bool preview);
void PrintCardPaymentReport(const QString& nrR, const QString& from, const QString& to, double sp,
                            bool preview);
// The settlement annex of a margin invoice by its faktury ID (preview 1: the preview window).
void PrintMarginSettlement(const QString& id, int preview);
void PrintStocktakingSheet(const QString& id, const QString& sheet, const QString& mag,
                           bool preview);
void PrintStocktakingReport(const QString& id, const QString& mag, const QString& dateText,
                            const QString& code, const QString& caption, bool values,
                            bool preview);
// A compensation notice by its platn ID ("A" information, any other part the confirmation).
void PrintCompensation(const QString& id, const QString& part, bool flag);
// The payment demand and interest note letters from the records their screens build.
void PrintPaymentDemand(const QStringList& lines, const QString& header, bool preview);
void PrintInterestNote(const QStringList& lines, const QString& header, bool preview);
void PrintTaxLedger(const QString& month);
void PrintAccountingNote(const QString& id, const QString& variant, bool flag);
// A traveller's tax-free form by its `dok` ID (in the preview).
void PrintTravellerTaxFreeForm(const QString& id, bool withoutBackground);
// The identification document of an invoice's meat and animal products (in the preview).
void PrintIdentificationDocument(const QString& id);
void PrintSalesRegister(const TSalesRegisterPrint& print);
// A correction note by its `dok` ID (in the preview); nothing for an unknown ID.
void PrintCorrectionNote(const QString& id);
// The warehouse sheet of a sales invoice by its faktury ID (in the preview).
void PrintInvoiceStockSpecification(const QString& id, int priceMode);

}  // namespace trovela
