#pragma once
// The invoice exchange on the database side: writing an invoice with its lines, payer and goods
// from the exchange tables into an exchange file, and reading a file's records into the tables.
//
// A file is read in one transaction: a file that is not well-formed, breaks a limit or is
// cancelled writes nothing. A record whose row cannot be written is reported (the others are
// kept) in the card-file reading; in the invoice import window an invoice or line that cannot be
// written ends the import and nothing is kept.
#include <QString>
#include <QStringList>
#include <functional>

#include "exchange/import/ExchangeFile.h"

namespace trovela {

class TDataSet;

// The current row of the data set by column name in lower case. The names of a read's columns
// are found once and kept in *names for its other rows (an empty list for a new read).
QHash<QString, QVariant> ExchangeRowValues(const TDataSet& ds, QStringList* names);

// Appends the records of one invoice (by IDf) to the file and marks its Fakt row exported (Akt
// "T"). An invoice that is not in Fakt adds nothing (answers true, *found false). False with the
// database's error text in *error when a statement fails.
bool WriteInvoiceRecords(ExchangeFileWriter& writer, const QString& invoiceId, QString* error,
                         bool* found = nullptr);

// Writes the invoices into one file in the order given, in one transaction: the file is put in
// place and the Akt marks kept only when everything was written. *missing counts identifiers not
// found in Fakt.
bool ExportInvoices(const QString& path, const QStringList& invoiceIds, QString* error,
                    int* missing = nullptr,
                    const std::function<bool(int done, int total)>& progress = {});

// Which reading a file import uses.
enum class ExchangeImportWay {
    CardFiles,   // the card-file window: only KONTRAH and TOWAR, tab compared exactly
    SalesList,   // the sales list: all four kinds with the card-file reading, tab exactly
    InvoiceWindow,  // the invoice import window: tab ignoring case, its own reading
};

struct ExchangeImportOutcome {
    bool ok = false;
    QString error;          // why nothing was written (ok false)
    qint64 records = 0;     // records read
    qint64 inserted = 0;
    qint64 overwritten = 0;
    qint64 unchanged = 0;   // found and kept (append mode)
    qint64 skipped = 0;     // records of another or no kind
    qint64 counted = 0;     // client and goods rows inserted or overwritten (the window's counter)
    QString lastInvoiceId;  // key of the last invoice record read
    QStringList rowErrors;  // "Wystąpił błąd …" of the records that could not be written
    qint64 rowErrorCount = 0;
};

// Reads the file into the exchange tables. overwrite: rows found are written again (the goods
// rows never in the invoice import ways). progress gets the bytes read and the file's size and
// may answer false to cancel (nothing is written then).
ExchangeImportOutcome ImportExchangeFile(
    const QString& path, ExchangeImportWay way, bool overwrite,
    const std::function<bool(qint64 done, qint64 total)>& progress = {},
    const ExchangeReadLimits& limits = {});

// One record into its table, the card-file way (used by the import above; public for tests).
// Answers 1 inserted, 2 overwritten, 0 unchanged, -1 failed (*error).
int ImportRecordCardWay(const ExchangeRecordDef& def, const ExchangeFileRecord& rec,
                        bool overwrite, QString* error);
int ImportRecordWindowWay(const ExchangeRecordDef& def, const ExchangeFileRecord& rec,
                          bool overwrite, QString* error);

}  // namespace trovela
