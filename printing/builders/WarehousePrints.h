#pragma once
// The printouts of the warehouse documents: the goods issue WZ (and its settlement ZWZ), the
// internal issue RW and receipt PW on the template frxWZ, the transfer MM on frxMM. Each builder
// reads the `dok` header and its `spec` lines, makes one tagged record per line and the header's
// values, and prepares the template in the preview window.
//
// Price modes of frxWZ: 0 no prices, 1 purchase prices, 2 net, 3 gross, 4 net and gross; an RW
// or PW always prints purchase prices.
#include <QString>
#include <QStringList>

namespace trovela {

class TFPreview;

// The builders; preview 1 shows the window, 0 prints the mode's number of originals at once.
void PrintGoodsIssue(const QString& id, int priceMode, int copies, int duplicate, int preview);
void PrintInternalStockDocument(const QString& id, int priceMode, int copies, int duplicate,
                                int preview);
void PrintInternalReceipt(const QString& id, int priceMode, int copies, int duplicate, int preview);
void PrintInterWarehouseTransfer(const QString& id, int originals, int copies, int duplicate,
                                 int preview);

// The preparations of the two templates in the preview window (the header as tagged text).
void PrepareWarehouseDocument(TFPreview& p, const QStringList& lines, const QString& header,
                              const QString& kind, int priceMode, int copies, int duplicate,
                              bool preview);
void PrepareInterWarehouseTransfer(TFPreview& p, const QStringList& lines, const QString& header,
                                   int originals, int copies, int duplicate, bool preview);

// Installs the builders in PrintBuilders() (start-up; safe to run again).
void InstallWarehousePrints();

}  // namespace trovela
