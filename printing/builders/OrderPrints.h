#pragma once
// The printouts of offers and customer orders: the offer in frxOferta and the customer order in
// frxZamowienie, read from the stored header and lines (a draft prints like a saved document).
#include <QString>

namespace trovela {

class TFPreview;

// Fills the template of the document in the preview and prepares its pages; false (nothing
// prepared) when the document has no header.
bool PrepareOfferPrint(TFPreview& preview, const QString& id);
bool PrepareCustomerOrderPrint(TFPreview& preview, const QString& id);

// Installs both builders in PrintBuilders(): each prepares its printout and shows the preview.
void InstallOrderPrints();

}  // namespace trovela
