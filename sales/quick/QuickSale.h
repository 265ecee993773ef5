#pragma once
// The quick sale ("Wystaw Łatwo") without its widgets: the goods look-up of the quick-add panel
// (code, bar code, name), the price of a quick line with the buyer's discount and the price
// lists, the checks of a quick line, the line and the header the screen writes as drafts, the
// checks of the save and the save itself.
//
// The document is a draft from the moment the screen opens (header Akt "$", each line Akt "$"
// with its stock taken at once, through the sales editor's TSalesDraft). The save is the sales
// editor's SaveSalesDocument: one transaction for the number, the signer, a new buyer card and
// its resource, the header made live, the lines made final, the buyer's card and the payment;
// the fiscal receipt prints only after the commit.
#include <QDate>
#include <QList>
#include <QString>

#include "sales/editor/QuickEntry.h"
#include "sales/editor/SalesRecord.h"
#include "sales/editor/SalesSave.h"
#include "sales/editor/SalesTotals.h"

namespace trovela {

// ---- the kinds -------------------------------------------------------------------------------

// "PAR", "RAC", "VAT", "VMP", "RMA", "PRO"; anything else is taken as "VAT".
QString QuickKind(const QString& kind);
// The title of the kind ("Paragon", "Rachunek", "Faktura VAT", ...).
QString QuickKindTitle(const QString& kind);
// The register symbol made for a kind that has none ("PA", "RA", "FV", "FM", "PRO").
QString QuickDefaultRegister(const QString& kind);
// The kinds opened on gross prices whatever the setting NB says.
bool QuickKindIsGross(const QString& kind);

// ---- goods look-up ---------------------------------------------------------------------------

struct TQuickGoods : TEntryGoods {
    QString ID;
    double Rez = 0;
};

// By code ("k"): the card's code, else its bar code (KK holds one or several, separated by ";"):
// the whole KK, then KK beginning with the code and ";" (its first bar code) - each an index
// seek - and only when they find nothing, a later whole bar code of KK. A part of a bar code
// never matches. By name ("n"): the whole name, then a name beginning with the text (trailing
// blanks dropped), through the index of names. Warehouse only with several warehouses (empty:
// any). False when nothing was found (*failed: a query failed).
bool FindQuickGoods(const QString& by, const QString& text, const QString& warehouse,
                    TQuickGoods& goods, bool* failed = nullptr);

// ---- the price of a quick line ---------------------------------------------------------------

struct TQuickPriceQuery {
    int level = 0;           // CBrc index; anything outside 0..3 counts as 0
    QString basis = "N";     // the document's price basis
    double discount = 0;     // Erab
    QString buyerAlias;      // Ealias
    QList<TPriceListRow> priceList;  // the live price-list rows of the code
};
struct TQuickPrice {
    double price = 0;  // Ec
    QString hint;      // the balloon at the price label, empty for none
};
// The level price in the basis (to the sale-price places), less the buyer's discount, then the
// price lists: the buyer's row (c1) in place of it, a general row's price only where the card
// has none; a list price is converted from its row's basis at the goods' rate.
TQuickPrice QuickLinePrice(const TEntryGoods& g, const TQuickPriceQuery& q);
// The VAT label a look-up proposes: "0%" for the export kinds ("EX..."), else the card's.
QString QuickVatLabel(const QString& kind, const QString& cardLabel);

// ---- a quick line ----------------------------------------------------------------------------

// The quick-add panel as the user left it, and what the last look-up found.
struct TQuickEntry {
    QString code, name, unit, vatLabel, pkw, warehouse;
    double price = 0, quantity = 0;
    // from the look-up
    double stock = -1;  // -1: nothing looked up
    bool isGoods = false;
    double cost = 0, costGross = 0;
    QString catalogueNo, group, location;
};
struct TQuickLineSettings {
    double minMargin = 0;          // MINMA
    bool noNegativeStock = false;  // UJ "T"
    bool stockKept = true;         // MAG "T"
    QString basis = "N";
};
enum class QuickFocus { None, NameOrCode, Quantity, Unit, Price, Vat };
struct TQuickLineCheck {
    QString notice;  // empty: the line may be added
    QuickFocus focus = QuickFocus::None;
    bool Failed() const { return !notice.isEmpty(); }
};
// The checks of "F8 - Dopisz pozycję" in their order; an empty VAT label becomes VatLabelBasic.
TQuickLineCheck CheckQuickLine(TQuickEntry& e, const TQuickLineSettings& s);

// The line written for the entry (owner columns and the stock mark are the draft's): prices of
// both bases from the price at the label's rate, the price before the discount, the kind "T"
// with a code and "U" without.
struct TQuickLineContext {
    QString kind, basis = "N", buyerAlias, nrR;
    QDate saleDate;
    double discount = 0;
    double vatRate = 0;
    int vatClass = 2;
};
TSalesLine MakeQuickLine(const TQuickEntry& e, const TQuickLineContext& c);

// ---- the header ------------------------------------------------------------------------------

// The screen's header fields.
struct TQuickHeader {
    QString docId, kind, clientId;
    QString rej, nrR, year, month;
    int nr = 0;
    QString alias, nip, nipx, name, kodP, mias, ulic, mail, country, group, reg;
    int idKind = 0;  // CBrp
    QString note, deliveryAddress, receiver, signer, resource;
    double discount = 0;
    int level = 0;  // CBrc
    QDate issueDate, saleDate, dueDate;
    int days = 0;
    QString paymentForm, bankAccount, bankTagged;
    bool printDiscount = true;  // CBRab
    bool transferForm = false;  // CBprzel
    QString basis = "N";
    double received = 0, change = 0;
};
// The header row the draft writer and the save write (totals from the lines).
TSalesHeader QuickSalesHeader(const TQuickHeader& q, const QList<TSalesLine>& lines);

// The change of the amount received: what exceeds the amount to pay, else 0.
double QuickChange(double toPay, double received);

// ---- the save --------------------------------------------------------------------------------

struct TQuickSaveChecks {
    QString kind, docId, rej;
    QString nip, nipx, name, mias, ulic, paymentForm;
    int idKind = 0;
    int typedNr = 0, nextNr = 0;
    QDate issueDate;
    bool networkDatabase = false;
    QString pytnrfa;
};
struct TQuickCheckResult {
    bool ok = false;
    int number = 0;
    bool followRegister = true;
    QString hintAt, hintText;  // "En1", "Emi", "Eul", "CBfp"
};
// The questions and hints of the save in their order (the tax id, the buyer data, the number,
// the date order); a stop or a "No" answers ok false.
TQuickCheckResult CheckQuickSave(const TQuickSaveChecks& c);

struct TQuickSave {
    TQuickHeader header;
    bool followRegister = true;
    int typedNr = 0;
    QString channel;  // "k" Kasa, "b" Bank, "v" KARTA, empty none
    QString bankName;
    QString buyerNote;  // Mnk: the buyer's card keeps the note shown
};
// The whole save in one transaction (SaveSalesDocument); the payment of the ticked box when the
// kind is not "PRO" and something was received. Nothing is left written on failure.
TSalesSaveResult SaveQuickSale(const TQuickSave& s);

// The code of a quick item's new card when none was typed: the highest code of exactly `width`
// digits plus one, zero-padded ("0001" for none). Empty when the query failed.
QString NextNumericGoodsCode(int width);

// Whether the save prints a fiscal receipt: a receipt with a print station of the network, or
// with "Fiskalizuj" ticked and the POSNET printer connected or an ELZAB or serial printer set.
bool QuickReceiptApplies(const QString& kind, bool fiscalise, bool posnetConnected = false);

}  // namespace trovela
