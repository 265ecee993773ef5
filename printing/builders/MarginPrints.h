#pragma once
// The settlement annex of a VAT margin invoice ("Faktura VAT Marża"): the acquisition costs that
// make up the purchase value of the goods sold under the margin scheme, with the sales value, the
// purchase value, the margin and the VAT of the margin.
#include <QString>

namespace trovela {

// The annex of the `faktury` row `id`: with `preview` 1 the preview is shown without waiting,
// with any other value one original is printed at once. An unknown ID gives the notice
// "Nie znaleziono dokumentu" and nothing else.
void PrintMarginSettlementDoc(const QString& id, int preview);

// Installs the builder in PrintBuilders() (start-up; safe to run again).
void InstallMarginPrints();

}  // namespace trovela
