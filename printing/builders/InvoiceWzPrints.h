#pragma once
// The warehouse sheet (WZ) of a sales invoice or of a reservation on the template frxSPECMAG:
// the goods with their warehouse, quantity and, by the price mode, one or two price columns.
//
// Price modes: 0 no prices, 1 purchase prices, 2 net, 3 gross, 4 net and gross (gross value).
#include <QString>
#include <QStringList>

namespace trovela {

class TFPreview;

// The builder: the invoice's faktury ID, the price mode, the print copy count (1 from every
// caller); the preview window is always shown. Nothing for an unknown ID.
void PrintInvoiceWarehouseSpecification(const QString& id, int priceMode, int preview);
// The same for a reservation by its `dok` ID, titled as the reservation's sheet.
void PrintWarehouseSpecification(const QString& id, int priceMode, int preview);

// The preparation of frxSPECMAG in the preview window (the header as tagged text).
void PrepareWarehouseSpecification(TFPreview& p, const QStringList& lines, const QString& header,
                                   int originals, int copies, int duplicate, bool preview);

// Installs the builder in PrintBuilders() (start-up; safe to run again).
void InstallInvoiceWzPrints();

}  // namespace trovela
