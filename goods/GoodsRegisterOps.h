#pragma once
// The operations of the goods register on the rows it lists: the sales of the last N days per
// code (`Obr`), the sums of the list, the spreadsheet rows of the list and deleting one row. The
// list is given as its SELECT (with its values) and is read once; nothing here changes `spec`.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace trovela {

// Clears `Obr` of every goods row, then gives the first listed row of each code (ignoring
// letter case) the quantity issued since `fromDate` ("yyyyMMdd") by the counted kinds (not
// MMM, PRO, VZA, VWE, PW; a line without a kind counts); one grouped query, one transaction.
// Answers the error text or "".
QString RecountSales(const QString& listSql, const QVariantList& params, const QString& fromDate);

struct GoodsSums {
    bool ok = false;
    QString error;
    double quantity = 0, purchase = 0, net = 0, gross = 0;
};
// The sums of the listed rows at the price level (1..4); a restricted user is refused with
// "Brak uprawnień".
GoodsSums SumGoods(const QString& listSql, const QVariantList& params, int level);

// The 32 columns of the register's export: the title row, then one row per listed row. The
// purchase columns hold "0" without the purchase-price right; the rate columns stay empty
// without a rate.
QList<QStringList> GoodsExportRows(const QString& listSql, const QVariantList& params, int days,
                                   bool withRate, double rate);

// Deletes the goods row (asks nothing): needs the change right; a journal entry, the row marked
// and removed for good when never exchanged, and the goods counter of INFO stored again; one
// transaction. Answers the error text or "".
QString DeleteGoodsRow(const QString& id);

}  // namespace trovela
