#pragma once
// The export of the live sales documents of a period to a Symfonia text file (format 2.0): the
// firm's header, then per document the goods and the client it names that were not written yet,
// and the document with its lines. The goods, clients and lines are read once for the whole
// period and looked up by key, so the time grows with the size of the period, not with its square.
#include <QByteArray>
#include <QSqlRecord>
#include <QString>
#include <functional>

namespace trovela {

class SymfoniaWriter;

struct SymfoniaExportOptions {
    bool codeAsKod = true;      // "Kod towaru": the goods code goes to kod
    bool codeAsBarcode = false;  // "Kod paskowy": the goods code goes to kodpaskowy
    // The letter (0 A .. 3 D) each of the prices CN1..CN4 is written as.
    int priceLetter[4] = {0, 1, 2, 3};
};

// The format's document name and kind code of a kind of the program: "Faktura VAT" FVS, a
// receipt "Paragon" PAR, a correction "Faktura korygująca" FKS, a pro-forma "Faktura pro forma"
// FPF.
QString SymfoniaDocumentKind(const QString& typ, QString* name = nullptr);

// The blocks, each from its row.
void WriteSymfoniaHeader(SymfoniaWriter& w, const QSqlRecord& firm);
void WriteSymfoniaClient(SymfoniaWriter& w, const QSqlRecord& client, int id);
void WriteSymfoniaGoods(SymfoniaWriter& w, const QSqlRecord& goods, int id, const SymfoniaExportOptions& o);
void WriteSymfoniaDocument(SymfoniaWriter& w, const QSqlRecord& doc, const QList<QSqlRecord>& lines);
// `rate` quoted for `units` units of the document's currency brings the line's amounts to złoty
// (1 and 1 for a document in złoty).
void WriteSymfoniaLine(SymfoniaWriter& w, const QSqlRecord& line, double rate = 1.0, double units = 1.0);

// The columns the export reads of the lines (after the alias s), the documents (after f), the
// goods and the clients: those the blocks write and the keys they are found by.
QString SymfoniaLineColumns();
QString SymfoniaDocumentColumns();
QString SymfoniaGoodsColumns();
QString SymfoniaClientColumns();
// The file's bytes for the documents issued from `from` to `to` ("yyyyMMdd", both included).
// False with *error when the database cannot be read; progress (0..100) answering false stops it.
bool BuildSymfoniaExport(const QString& from, const QString& to, const SymfoniaExportOptions& o,
                         QByteArray* out, QString* error,
                         const std::function<bool(int)>& progress = {}, int* documents = nullptr);

}  // namespace trovela
