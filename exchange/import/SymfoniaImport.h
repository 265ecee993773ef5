#pragma once
// The import of clients ("K"), goods ("T") or sales documents with their lines ("D") from a
// Symfonia text file. The whole file is checked first (the block structure, dates, numbers and
// the columns' bounds, each problem named "Wiersz N: …"); only a file without problems is
// written, all of it in one transaction, so a failure or a stop leaves the tables as they were.
// A second run of the same file updates what the first one wrote instead of adding it again:
// clients by their Symfonia id (by their code when they have none), goods by their id (by code in
// the main warehouse when they have none), documents by their number. A document's sums are
// worked out from its lines as the sales documents' own. A document whose number the program
// already holds from elsewhere is left out and named in *skipped.
#include <QString>

#include "exchange/import/CardImport.h"

namespace trovela {

struct SymfoniaFile;

struct SymfoniaImportChoice {
    QString mode = "K";       // "K" clients, "T" goods, "D" documents
    bool barcodeKey = false;  // goods: the code from kodpaskowy ("Kod paskowy") instead of kod
};

CardImportOutcome ImportSymfonia(const SymfoniaFile& file, const SymfoniaImportChoice& choice,
                                 const CardImportProgress& progress = {},
                                 QStringList* skipped = nullptr);

}  // namespace trovela
