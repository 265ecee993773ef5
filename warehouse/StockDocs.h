#pragma once
// The warehouse documents kept in `dok` with their lines in `spec`: goods issues WZ, internal
// issues RW, internal receipts PW and transfers MM. A line moves stock the moment it is written,
// changed or removed; each such step is one transaction with its postings and the header's new
// totals. A line whose goods have no card in the warehouse is refused with the posting's message
// (services move nothing and are taken).
//
// Postings per kind (receipts, issues, stock on the line's card; a line's undo is its negation):
//   WZ, RW  issue    0, +q, −q
//   PW      receipt  +q, 0, +q (at the line's purchase price)
//   MM      issue row "MMM" on the source warehouse 0, +q, −q; receipt row "MMP" (its ID the
//           pair key, kept in IDwz of both rows) on the target warehouse +q, 0, +q.
// Removing a line and deleting a whole document post the same undo, so stock ends as the sum of
// the saved documents' movements whichever way a line goes.
#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <utility>

namespace trovela {

struct TStockLine {
    QString ID;      // spec ID; "" for a new line
    QString PairID;  // MM: the receipt row's ID; "" for a new line
    QString Kod, Nazw, JM, Kat, Pkw, Gr, NVat, Wa2, sn, dwaz;
    QString Mag;   // WZ, RW: the warehouse issued from; PW: received into; MM: source
    QString Mag2;  // MM: target warehouse
    QString TU = "T";
    QString Akt;   // as loaded
    double il = 0, Cz = 0, CN = 0, CB = 0, Cena = 0, PrRab = 0, Vat = 0;
    int stVAT = 0;
};

struct TStockDoc {
    QString ID;
    QString Typ;  // "WZ", "RW", "PW", "MM"
    QString Rej;
    int Nr = 0;
    QString NrR, Rok, Mc;
    QDate Dwy = QDate::currentDate();
    int TypedNr = 0;  // a number the user typed over the proposal; 0 none
    QString Alias;    // WZ: client alias; RW, PW: warehouse; MM: source warehouse
    QString AlOdb;    // MM: target warehouse
    QString BankS;    // WZ: warehouse
    QString Nazw, KodP, Mias, Ulic, NIP, NB = "N", Inf, WarDo, AdrDo, Wal = "PLN", status = "N";
    double PrRab = 0, Kurs = 1;
    int Przel = 1;  // the units of the currency Kurs is quoted for (100 for HUF)
    int Defni = 0;
    // Set by the routines: the header row exists, and it is a saved document (Akt "T").
    bool Exists = false;
    bool Saved = false;
    // The header's columns as the routines last wrote them: a later write of the header sends
    // its totals and only the columns whose values changed since, so that each line of a document
    // does not rewrite every indexed column of its header.
    QList<std::pair<QString, QVariant>> Written;
};

struct TStockTotals {
    double quantity = 0;  // sum of the quantities (issue rows of an MM)
    double purchase = 0;  // sum of round2(price) × round3(quantity) at purchase prices
    double value = 0;     // the same at the net (or, for a gross WZ, gross) prices
};

struct TStockResult {
    bool ok = false;
    QString error;
    explicit operator bool() const { return ok; }
};

// The `Typ` of a document kind's lines as they are listed ("MMM" for the issue rows of an MM).
QString StockLineType(const QString& docKind);
// The totals of lines as the editors and the header show them.
TStockTotals StockTotals(const QList<TStockLine>& lines, const QString& basis);

// Reads a live document and its listed lines (ordered by ID); false when there is none.
bool LoadStockDoc(const QString& id, TStockDoc& doc, QList<TStockLine>* lines = nullptr);
QList<TStockLine> LoadStockLines(const QString& id, const QString& docKind);
// A line SaveStockLine has just written anew (its ID set) as LoadStockLines reads it back: the
// values as stored, rounded, the warehouse and state the row got; so that a window adds it to
// its lines without reading the document's lines again. Their order is by ID.
TStockLine StoredNewStockLine(const TStockDoc& doc, const TStockLine& line);
// Puts the line among the lines by its ID; answers its row.
int InsertStockLineInOrder(QList<TStockLine>& lines, const TStockLine& line);

// Writes a new or changed line with its postings and rewrites the header's totals. A PW line
// makes the goods card when its code has none in the warehouse; an MM receipt makes the target
// warehouse's card from the source's. A WZ line is the user's unsaved line ("$") until the
// document is saved. A document without a header row gets one, numbered (PW, RW, MM).
TStockResult SaveStockLine(TStockDoc& doc, TStockLine& line);
// Removes a line (its MM pair too) with the undo of its postings; a line exchanged with another
// installation (Wers above 0) stays cancelled.
TStockResult RemoveStockLine(TStockDoc& doc, const QString& lineId);
// WZ: gives back r of a line's quantity (0 < r <= quantity).
TStockResult ReturnStockLine(TStockDoc& doc, const QString& lineId, double r);

// WZ: every line priced again from its price before discount with the document discount d
// (2 decimals), the header's discount d; no stock moves. One transaction.
TStockResult ApplyDocumentDiscount(TStockDoc& doc, double d);

// Writes the header as saved (Akt "T") with its totals and brings every line to the document's
// number and date; a document not yet numbered is numbered under the register's lock. WZ lines
// turn saved and take the client's alias.
TStockResult SaveStockHeader(TStockDoc& doc);
// WZ while being edited: the header row as the user's unsaved document, written when a new
// document is prepared. A saved header is never turned back into a draft.
TStockResult WriteUnsavedHeader(TStockDoc& doc);

// Deletes a document of any of these kinds with the undo of every line's postings, in one
// transaction; rows exchanged with another installation stay cancelled.
TStockResult DeleteStockDocument(const QString& id);

// The card-missing refusal (the posting's text) of a line.
QString MissingCardText(const QString& code, const QString& warehouse);
// The refusal of a change or deletion whose line's movement cannot be undone: no card of the code
// in the warehouse.
QString UndoMissingCardText(const QString& code, const QString& warehouse);

// What is wrong with a document's or a line's values before anything is written ("" when nothing):
// a real issue date, finite numbers within what the columns keep (the line's value too), texts
// within their columns. The saves refuse with it.
QString StockDocProblem(const TStockDoc& doc);
QString StockLineProblem(const TStockLine& line);

}  // namespace trovela
