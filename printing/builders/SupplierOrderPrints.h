#pragma once
// The printout of an order to a supplier or a request for quotation (frxZamDost), read from the
// stored header and lines; "bez cen" leaves the prices out.
#include <QString>

namespace trovela {

class TFPreview;

bool PrepareSupplierOrderPrint(TFPreview& preview, const QString& id);
void InstallSupplierOrderPrints();

}  // namespace trovela
