#pragma once
// The database of the program WF-Fakturka (its Jet file "Fakturka.mdb"): goods, contractors,
// sales documents and their lines copied into the firm's goods, clients, documents and lines.
// Every source row keeps its source key as the key of the row it becomes, so a rerun updates the
// rows of the earlier run. The Jet file is read through the working copy the migration makes of
// such a file (mdbtools); the import itself reads the tables of the second connection, so it
// serves any database holding those tables.
#include <QString>

#include "exchange/foreign/ForeignSource.h"
#include "exchange/import/CardImport.h"

namespace trovela {

// Opens the Jet file's working copy on the second connection; false with the reason.
bool OpenFakturkaFile(const QString& path, QString* error);

// The four tables of the second connection checked whole, then written in one transaction.
CardImportOutcome ImportFakturkaTables(const ForeignProgress& progress = {});

// The VAT label and class of a rate of the other program ("22" → "22%", 2); nothing for a rate
// the card keeps its own label and class for.
struct FakturkaVat {
    bool known = false;
    QString label;
    int klass = 0;
};
FakturkaVat FakturkaVatOfRate(const QString& rate);

}  // namespace trovela
