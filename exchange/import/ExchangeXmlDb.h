#pragma once
// The exchange file between installations on the database side: the exports of sales,
// purchases and customer orders (each ticked document with its live lines, its client and the
// goods of its lines), of the whole client and goods files, and the import of such a file into
// the open firm.
//
// An export reads its rows a batch of documents at a time, one query per kind of row (headers,
// lines, clients, goods), and streams the records to the file, which is put in place only when
// complete; the headers' export marks (Akt "T") are kept only then. The import reads the file in
// pieces and writes its records in batches, all in one transaction: a file that is refused, a
// failed statement or a cancel leaves the firm as it was. A document of the file arrives whole: its
// lines kept here that the file does not carry (removed or cancelled at the source) are marked
// cancelled.
#include <QString>
#include <QStringList>
#include <functional>

#include "exchange/import/ExchangeXml.h"

namespace trovela {

struct XmlExportOutcome {
    bool ok = false;
    bool cancelled = false;
    QString error;
    qint64 documents = 0;  // documents found and written
    qint64 missing = 0;    // ticked documents no longer in the database
    qint64 records = 0;    // records written
};

// The root attributes of a file written by the open firm; false (LastExecError) when the firm's
// row cannot be read.
bool ExchangeXmlRootAttributes(QList<std::pair<QString, QString>>* attributes);

// The documents of the header kind (Sales, Purchase or Order) with the given IDs, in that order.
// progress(done, total) may answer false to cancel: no file is written and nothing is marked.
XmlExportOutcome ExportXmlDocuments(const QString& path, XmlRecordKind header,
                                    const QStringList& ids,
                                    const std::function<bool(qint64, qint64)>& progress = {});
// Every row of klienci (Client) or towary (Goods), cancelled rows too; the database is not changed.
XmlExportOutcome ExportXmlCardFile(const QString& path, XmlRecordKind kind,
                                   const std::function<bool(qint64, qint64)>& progress = {});

struct XmlImportOptions {
    bool keepClients = true;  // "Nie nadpisuj isniejących klientów"
    bool keepGoods = true;    // "Nie nadpisuj isniejących towarów"
    // Asked before a record is read when the file comes from another firm or is no exchange file;
    // answers whether to read it. Without it such a file is not read.
    std::function<bool(const QString& question)> confirm;
    std::function<bool(qint64 done, qint64 total)> progress;  // false cancels
    ExchangeReadLimits limits;
    int batch = 500;  // records of one kind looked up and written together
};

struct XmlImportOutcome {
    bool ok = false;
    bool cancelled = false;  // by the user, at the question or during the run
    QString error;
    qint64 read = 0;       // records in the file
    qint64 inserted = 0;
    qint64 updated = 0;
    qint64 kept = 0;       // clients and goods present here, kept by the window's boxes
    qint64 keptNewer = 0;  // clients and goods changed here after the file was written
    qint64 dropped = 0;    // records of no kind, without a key, or with values no column takes
    // Lines of the file's documents kept here that the source no longer has: marked cancelled.
    qint64 cancelledLines = 0;
    QStringList notes;     // why records were dropped or kept (the first hundred)
    qint64 Written() const { return inserted + updated; }
};

// The question for a file whose root or firm does not match the open firm, "" when it matches
// (and when the firm's row cannot be read: *failed).
QString ExchangeXmlFirmQuestion(const ExchangeFileRoot& root, bool* failed = nullptr);
XmlImportOutcome ImportXmlFile(const QString& path, const XmlImportOptions& options);
// The closing notice of an import: the completion line and the counts, then the notes.
QString XmlImportSummary(const XmlImportOutcome& outcome);

}  // namespace trovela
