#pragma once
// The quick line entry of the sales editor without its widgets: the goods found for a typed code,
// bar code or name (the exact code first, then the exact bar code, then a bar code or a name
// beginning with the text — each through an index; a whole name through the index of names, then
// a name beginning with the text, one containing it only when nothing begins with it), the price of the chosen level with the document discount, the client price
// list (the buyer's row before the general one, a later row winning, converted to the document's
// basis), the checks of the add in their order and the line the add writes.
#include <QList>
#include <QString>

#include "core/Db.h"

#include "sales/editor/SalesRecord.h"

namespace trovela {

struct TEntryGoods {
    QString Kod, Nazw, JM, NVat, TU, Pkw, Kat, Gr, Lokm, Mag;
    // The card's own row and its last issue date (empty where the row read has no such columns):
    // a line added at once posts its stock to this card without reading it again by its code.
    QString CardID, OstR;
    double Vat = 0, Cz = 0, CzB = 0, STAN = 0, Waga = 0, WagaB = 0;
    double CN[4] = {0, 0, 0, 0}, CB[4] = {0, 0, 0, 0};
};

// by "k": the code or bar code typed; by "n": the name typed. warehouse: the card's (the line's
// own; empty: any). False when nothing was found (*failed: the query failed).
// The text with the LIKE escape character "!" and the wildcards written literally.
QString EscapeLikeText(QString text);
// The goods card's fields of a row that has the look-up's columns.
TEntryGoods EntryGoodsFromRow(const TDataSet& ds);

bool FindEntryGoods(const QString& by, const QString& text, const QString& warehouse,
                    TEntryGoods& goods, bool* failed = nullptr);

// The price of the level (combo index 0..3) in the basis, rounded to 2 places.
double EntryLevelPrice(const TEntryGoods& g, int level, const QString& basis);

// One row of the price lists for a code.
struct TPriceListRow {
    QString alias, NB;
    double c1 = 0, c2 = 0, c3 = 0;
};
enum class ListPriceSource { None, Buyer, General };
struct TListPrice {
    double price = 0;
    ListPriceSource source = ListPriceSource::None;  // of the last row read
};
// The price the price lists give: the buyer's (starting from the proposed price), else the
// general one; each converted from its row's basis to the document's at the goods' rate.
TListPrice ClientListPrice(const QList<TPriceListRow>& rows, const QString& buyerAlias, int level,
                           const QString& docBasis, double vatRate, double proposed);
// The live rows of the price lists (not their headers, with a first price) for the code.
bool LoadPriceListRows(const QString& code, QList<TPriceListRow>& rows);
// The hint of the price list at the price label, or nothing.
QString ListPriceHint(const TListPrice& p, const QString& buyerAlias);

// The entry row when "Dopisz do .." is pressed.
struct TEntryRow {
    QString name, unit, vatLabel, basis = "N";
    double price = 0, quantity = 0;
    double costNet = 0, costGross = 0;
    double stock = -1;  // -1: no goods were looked up
    bool isGoods = false;
};
enum class EntryFocus { None, Code, Quantity, Unit, Price };
struct TEntryCheck {
    QString notice;  // empty with a focus: stop without a notice
    EntryFocus focus = EntryFocus::None;
    bool stop = false;
    bool shortOfStock = false;  // the line is added but marked (no UJ)
};
// The checks of the add in their order; a missing VAT label takes VatLabelBasic (row.vatLabel).
TEntryCheck CheckEntryRow(TEntryRow& row, double minMargin, bool noNegativeStock,
                          bool stockKept);

// The price before discount stored with a line of the entry row: the level's price when the
// proposed price was kept, else the price raised by the discount.
double EntryPriceBeforeDiscount(double price, double proposed, double levelPrice,
                                double discount);

}  // namespace trovela
