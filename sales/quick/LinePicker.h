#pragma once
// The line picker of the sales document editor without its widgets: the goods list query with
// its search modes and filters, the texts of its columns, the deliveries of a goods (newest
// first, as many as make up the stock) kept per goods so that moving the cursor back and forth
// reads each goods once, the totals of the document's lines, and a line added from a delivery
// or removed with its stock, each in one transaction.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "sales/editor/SalesDraft.h"
#include "sales/editor/SalesRecord.h"
#include "sales/editor/SalesTotals.h"

namespace trovela {

// ---- the goods list --------------------------------------------------------------------------

struct TPickerFilter {
    int tab = 0;             // 0 code, 1 name, 2 catalogue number
    QString szDigits = "222";  // setting SZ: one digit per tab
    QString search;
    QString group, producer;
    QString kindCaption;  // "", "Towary", "Usługi", "Komis"
    bool multiWarehouse = false;
    QString warehouse;
    bool stockOnly = false;     // "Stanem > 0" with the firm keeping stock
    QStringList features;       // chosen values of the first three feature rows
};
// The kind code the kind filter selects: "T" goods, "U" services, "M" consigned items; empty
// for none.
QString PickerKindCode(const QString& caption);
// The search digit of the tab ("1" moves the cursor only, "2" from the start, "3" anywhere).
QChar PickerSearchDigit(const TPickerFilter& f);
// The SELECT of the goods list (its values appended to params), ordered by the tab's field and
// ID, without a row limit: the list reads it a page at a time.
QString PickerGoodsQuery(const TPickerFilter& f, QVariantList& params);

// The price in the document's currency: rounded to 2 places, divided by the rate (to 4 places,
// 1 when 0) for one unit of the currency (the rate is quoted for `units`: 100 for HUF) when the
// goods' currency is the document's, else taken as in the home currency.
double InDocumentCurrency(double price, const QString& goodsCurrency, const QString& docCurrency,
                          double rate, double units = 1);
// "(3)" for free stock 3 with something reserved, "3" without, "0" for a service.
QString FreeStockText(double stan, double rez, const QString& tu);

// ---- deliveries ------------------------------------------------------------------------------

struct TDelivery {
    QString id, nrR, date, supplier, sn, dwaz;
    double cz = 0, vat = 0, remaining = 0;
};
// The receipt lines of the code (and warehouse with several), newest first, until their
// remaining quantities make up the stock. Nothing for a stock of 0 or less.
bool LoadDeliveries(const QString& code, const QString& warehouse, double stock,
                    QList<TDelivery>& out);

// The deliveries of the goods seen so far; a goods is read again only after Forget (a line of
// it added or removed).
class TDeliveryCache {
  public:
    const QList<TDelivery>& Of(const QString& goodsId, const QString& code,
                               const QString& warehouse, double stock);
    void Forget(const QString& code);
    void Clear() { byGoods_.clear(); }
    int Reads() const { return reads_; }

  private:
    struct Entry {
        QString code;
        double stock = 0;
        QList<TDelivery> deliveries;
    };
    QHash<QString, Entry> byGoods_;
    int reads_ = 0;
};

// ---- lines -----------------------------------------------------------------------------------

struct TPickerTotals {
    double net = 0, vat = 0, gross = 0, discount = 0;
};
// STn, STv, STb and STr of the lines panel: net and gross per rate as the document's totals,
// VAT the gross less the net, the discount the undiscounted less the discounted gross value.
TPickerTotals PickerTotals(const QList<TSalesLine>& lines, const QString& basis,
                           const QString& kind);

// Adds the line through the draft and, from a delivery, names it on the line and adds the
// quantity to the delivery's used quantity, all in one transaction. False with LastExecError.
bool AddPickerLine(TSalesDraft& draft, TSalesLine& line, const QString& deliveryId,
                   const QString& deliveryNr);
// Removes the line with its stock and, when it was sold from a delivery, gives the delivery its
// quantity back, in one transaction: the stock comes back only with the row removed.
bool DeletePickerLine(TSalesDraft& draft, const QString& lineId);

}  // namespace trovela
