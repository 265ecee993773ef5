#pragma once
// The farmer VAT RR invoices (`dok` rows of kind "VRR"): the list's query by sort order and
// client, the lines of one invoice, and the deletion with its lines and their stock.
#include <QList>
#include <QString>
#include <QVariantList>

#include "core/forms/SqlRowModel.h"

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
// The list's order of the sort as its keys, the ID last.
QList<TOrderKey> FarmerInvoiceOrder(int sort);
// The first invoice of the list (sort, alias) whose sort field begins with the text as typed
// (letter case counts), and how many rows of the list come before it: asked of the database, so
// that a far invoice is found without the rows before it read. Position -1 when none.
struct TFarmerInvoiceMatch {
    qint64 position = -1;
    QString id;
};
TFarmerInvoiceMatch FirstFarmerInvoiceMatch(int sort, const QString& alias, const QString& text);
// The live lines of the invoice (IDf or IDwz), ordered by ID; the IDwz link, empty in most lines,
// as a closed range that its index serves whatever the statistics say.
TFarmerInvoiceQuery FarmerInvoiceLinesQuery(const QString& id);

// Deletes the invoice in one transaction: its live lines give their stock back and are
// cancelled, the invoice is cancelled, and the rows never exchanged are removed. A restricted
// user is refused with "Nie masz uprawnień".
bool DeleteFarmerInvoice(const QString& id, QString* error = nullptr);

}  // namespace trovela
