#pragma once
// The farmer VAT RR invoices (`dok` rows of kind "VRR"): the list's query by sort order and
// client, the lines of one invoice, and the deletion with its lines and their stock.
#include <QString>
#include <QVariantList>

namespace trovela {

struct TFarmerInvoiceQuery {
    QString sql;
    QVariantList params;
};
// Sort 0 "Data wystaw." (DWy, ID descending), 1 "Rejestr" (Rej, Rok, Mc, Nr descending),
// 2 "Klient" (Alias, ID descending); the live VRR documents of the alias when given.
TFarmerInvoiceQuery FarmerInvoiceListQuery(int sort, const QString& alias);
// The field the search of the sort compares: DWy, NrR or Alias.
QString FarmerInvoiceSortField(int sort);
// The live lines of the invoice (IDf or IDwz), ordered by ID.
TFarmerInvoiceQuery FarmerInvoiceLinesQuery(const QString& id);

// Deletes the invoice in one transaction: its live lines give their stock back and are
// cancelled, the invoice is cancelled, and the rows never exchanged are removed. A restricted
// user is refused with "Nie masz uprawnień".
bool DeleteFarmerInvoice(const QString& id, QString* error = nullptr);

}  // namespace trovela
