// Fuzz driver of the dBase file reader: mutated tables with odd headers, field descriptors,
// record counts, deleted flags and DOS letters. A refusal always has its reason; an accepted file
// gives rows of exactly its columns, numbered within the file's records.
#include <shapefil.h>

#include <QTemporaryDir>

#include "core/CodePages.h"
#include "core/tests/fuzz/Fuzz.h"
#include "exchange/foreign/DbfFile.h"

using namespace trovela;

namespace {

// Lets the dBase library write a real table to disk and returns its bytes. The same seed.dbf is
// written anew by each call, so the bytes must be read before the next one.
QByteArray Table(const QString& dir, int rows, bool deleted) {
    const QString path = dir + "/seed.dbf";
    DBFHandle h = DBFCreate(QFile::encodeName(path).constData());
    DBFAddNativeFieldType(h, "NAZWA", 'C', 20, 0);
    DBFAddNativeFieldType(h, "CENA", 'N', 12, 2);
    DBFAddNativeFieldType(h, "DATA", 'D', 8, 0);
    DBFAddNativeFieldType(h, "FLAGA", 'L', 1, 0);
    for (int r = 0; r < rows; ++r) {
        DBFWriteStringAttribute(h, r, 0, ToMazovia(QString::fromUtf8("Żółć %1").arg(r)).constData());
        DBFWriteDoubleAttribute(h, r, 1, 12.5 * r);
        DBFWriteStringAttribute(h, r, 2, "20260514");
        DBFWriteStringAttribute(h, r, 3, "T");
        // Only the second record is marked, so a deleted record lies between two live ones.
        if (deleted && r == 1) DBFMarkRecordDeleted(h, r, 1);
    }
    // Closing writes out the header and the last record; read before this, the file could be
    // incomplete.
    DBFClose(h);
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The seeds are made before fuzz::Run sets up its working folder, so the driver needs a folder
    // of its own.
    QTemporaryDir dir;
    const QList<QByteArray> seeds = {Table(dir.path(), 3, true), Table(dir.path(), 0, false),
                                     Table(dir.path(), 40, false)};
    const QList<QByteArray> tokens = {
        QByteArray(1, '\x0D'), QByteArray(1, '\x1A'), "*", " ", "C", "N", "D", "L", "M",
        QByteArray(4, '\xFF'), QByteArray(2, '\0'), QByteArray(32, '\0'), "\x03", "\x83",
        QByteArray(3000, ' '),
    };
    const QString file = dir.path() + "/input.dbf";
    return fuzz::Run("fuzz_dbf", argc, argv, seeds, tokens, [&](const QByteArray& input) {
        {
            // The inner block closes the file, and so flushes it, before the reader opens it by
            // name.
            QFile f(file);
            f.open(QIODevice::WriteOnly | QIODevice::Truncate);
            f.write(input);
        }
        bool accepted = false;
        // Both code pages are tried with a fresh table and error text, so nothing carries over
        // from one to the other. One acceptance is enough for the input to count as accepted.
        for (DosCodePage cp : {DosCodePage::Mazovia, DosCodePage::Latin2}) {
            ForeignTable t;
            QString error;
            const bool ok = ReadDbfFile(file, cp, &t, &error);
            fuzz::Check(ok || !error.isEmpty(), "a refusal without its reason");
            if (!ok) continue;
            accepted = true;
            fuzz::Check(t.rows.size() == t.numbers.size(), "rows without their record numbers");
            // Starting from 0 requires the first number to be at least 1. Gaps are allowed, so 1,
            // 3 passes, while 1, 1 or 3, 1 stops the run.
            int last = 0;
            for (int i = 0; i < t.rows.size(); ++i) {
                fuzz::Check(t.rows[i].size() == t.columns.size(), "a row of other columns");
                fuzz::Check(t.numbers[i] > last, "record numbers out of order");
                last = t.numbers[i];
            }
        }
        return accepted;
    });
}
