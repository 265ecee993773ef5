#pragma once
// The builders of the stock sheet (frxKartoteki) and of a client price list (frxCennik): they
// read the rows, build the records and fill the preview's template.
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace trovela {

// Puts both builders into PrintBuilders(). Run once at start-up; safe to run again.
void InstallStockBuilders();

// The stock sheet's records and summary for the rows of the query, at the price kind ("z", "c",
// "n", "b", "o") and level ("1".."4").
struct StockSheetData {
    QStringList records;
    QString summary;  // tags sumawc, sumi, data, mce, mwa, msw
};
StockSheetData BuildStockSheet(const QString& sql, const QVariantList& params, const QString& kind,
                               const QString& level);
void PrintStockSheetBuilder(const QString& sql, const QVariantList& params, const QString& kind,
                            const QString& level, int preview);

// The consigned goods' records of the query, and their totals (quantity, acquisition and sale
// value).
struct ConsignmentSheetData {
    QStringList records;
    double quantity = 0, acquisition = 0, sale = 0;
};
ConsignmentSheetData BuildConsignmentStockSheet(const QString& sql, const QVariantList& params);
void PrintConsignmentStockSheetBuilder(const QString& sql, const QVariantList& params);

// The price list's records for its header ID and options.
QStringList BuildPriceListRecords(const QString& id, const QString& options);
void PrintPriceListBuilder(const QString& id, const QString& options);

}  // namespace trovela
