#pragma once
// The drafts of one open sales editor: its header row and the lines it adds, changes and deletes,
// each written at once with its stock movement, in one transaction per step. The draft belongs to
// this editor alone: another editor of the same user (on another workstation) keeps its own, and
// discarding gives back only what this one took, in the direction it was taken.
//
// A saved document opened for change keeps its original rows: cancelling restores them (and the
// header the draft writer rewrote) as a whole, added lines removed, changed lines put back,
// deleted lines written again, with their stock.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/Kontrol.h"
#include "core/KontrolStock.h"
#include "sales/editor/SalesRecord.h"

namespace trovela {

// The next number of a sales register for the issue date: highest Nr + 1 of the register's saved
// rows of the year (and month when UKREJ is "M", the default) in the kind's header table; drafts
// take no number, a cancelled document keeps its own. Nr 0 when the query failed.
DocumentNumber ProposeSalesNumber(const QString& kind, const QString& rej, const QDate& issueDate);

int RecoverUnfinishedEdits();

class TSalesDraft {
  public:
    // The document the editor works on: its identifier and kind; savedDocument for a document
    // opened for change (mode "E"), whose original rows are kept for the undo.
    void Begin(const QString& docId, const QString& kind, bool savedDocument);
    // Remembers the rows of a saved document as they were when it was opened, also in the
    // edit journal, so that a session that ends without saving or closing (a crash) is undone
    // at the user's next opening (RecoverUnfinishedEdits). False with LastExecError.
    bool KeepOriginal(const TSalesDocument& original);

    const QString& DocId() const { return docId_; }
    const QString& Kind() const { return kind_; }
    QString Table() const { return SalesHeaderTable(kind_); }
    bool Active() const { return !docId_.isEmpty(); }

    // A new line of the document: its ID (prefix "S"), owner columns, position (after the last
    // one), kind, user and draft state are set here; the stock is taken unless takeStock is false
    // (KA "0"). A copy of source lines that moved their stock (ilzr their units; IDzr the line,
    // empty for lines merged into one) takes only what it has more than ilzr; ilzr is cleared
    // where the line moves no stock (a kind without issue, KA "0"). The line as written is left in `line`. False (nothing written) with
    // LastExecError on failure. Given the goods card of the line's code as its caller has just
    // read it, the stock goes to that card without a second look-up by the code.
    bool AddLine(TSalesLine& line, bool takeStock = true, const TPostingCard* card = nullptr);
    // Several new lines (as AddLine, positions following each other) in one transaction: every
    // line is written with its stock, or none is. The lines as written are left in `lines`.
    bool AddLines(QList<TSalesLine>& lines, bool takeStock = true);
    // The stored line with the same ID gets the values of `line`: the old quantity is given back
    // (code and warehouse as stored) and the new one taken; a saved line's Akt "N" becomes "T".
    // A copy keeps its source and the units the source carries (only the difference moves) unless
    // its goods or warehouse change: then it is a line of its own, taking its whole quantity.
    // False with LastExecError ("Nie znaleziono pozycji" for a vanished row).
    bool ChangeLine(const TSalesLine& line);
    // The stock of the line comes back; the row is cancelled and removed unless an exchange
    // already carried it (Wers not 0).
    bool DeleteLine(const QString& lineId);
    // Undoes everything this editor did: a new document's draft header and lines go with their
    // stock; a saved document gets its original rows back. False with LastExecError; nothing is
    // changed then.
    bool Discard();
    // After a successful save (or a saved document left unchanged): the rows are no longer
    // drafts, nothing is to be undone; the edit journal of a saved document is removed.
    void Finish();

    // What the stock posting of the last added or changed line did (Posted: the card changed).
    PostingOutcome LastPosting() const { return lastPosting_; }

  private:
    friend int RecoverUnfinishedEdits();
    void Reset();
    bool AddLineAt(TSalesLine& line, bool takeStock, bool readTop,
                   const TPostingCard* card = nullptr);
    QString docId_, kind_;
    bool saved_ = false;
    TSalesDocument original_;
    int lastPoz_ = 0;
    bool topRead_ = false;  // the document's top position read (lastPoz_ is at least it)
    PostingOutcome lastPosting_ = PostingOutcome::Skipped;
};

// What the line editor wrote for one line besides the line itself: a goods card added to the
// catalogue, the buyer's meter reading (with what it replaced), the documents of a finished
// product put on stock. They go with the line when the line is discarded.
struct TLineSideRows {
    QString cardId;
    QString meterId;
    bool meterCreated = false;
    QString meterData, meterWater, meterEnergy;  // the reading before, when it was changed
    QStringList kitDocs;                         // RW, PW and KPL identifiers
    bool Empty() const { return cardId.isEmpty() && meterId.isEmpty() && kitDocs.isEmpty(); }
    void Add(const TLineSideRows& more);
};
// Undoes them in one transaction: the kit's stock given back and its documents removed, the card
// removed, the meter reading put back. False with LastExecError; nothing changed then.
bool UndoLineSideRows(const TLineSideRows& rows);

// The edit journal of a saved document goes (inside the save's own transaction). False with
// LastExecError.
bool DropEditJournal(const QString& docId);

// The saved documents the current user left changed by an editor that never closed (a crash, a
// forced end): each is put back as it was opened, its added lines removed with their stock, in
// one transaction. Nothing is done while the user works on another computer. The number of
// documents restored, -1 on failure (LastExecError).
int RecoverUnfinishedEdits();

// ---- lines copied from documents that moved their stock -------------------------------------
//
// An invoice made from a reservation, a receipt or goods issues copies their lines: each copy
// names its source line (IDzr) and the units that line carries (ilzr), and moves only what it
// has more (or, lowered, gives back what it has less). The save takes the source lines in its
// own transaction: the units pass from each source line to its copy (the source line keeps no
// stock, KA "0") and the source line is marked as invoiced (Ro = il). A source line already
// taken, changed or gone meanwhile refuses the save; a source with a taken line cannot be
// invoiced again, and deleting it gives nothing back.

// The units a source line carries: what it moved as an issue (0 for a line that moved none).
double SourceLineUnits(const TSalesLine& source);
// Whether a live line of `spec` matching the condition (with its bound values) is already taken
// by an invoice; nothing when the query failed (LastExecError).
std::optional<bool> SourceLinesTaken(const QString& where, const QVariantList& params);
// The same of the lines a document holds (DocumentLinesSql: its own and those naming it).
std::optional<bool> DocumentLinesTaken(const QString& documentId);
// "Z dokumentu … wystawiono już fakturę".
QString SourceInvoicedText(const QString& nrR);

// What the save of a document takes from its sources.
struct TSourceTaking {
    QString docId, kind;
    // The lines of goods issues that merged copies stand for (copies without IDzr whose ilzr
    // sums, goods by goods, the units of these lines).
    QStringList mergedLines;
    // A reservation invoiced by the document: the units of its lines that no copy took come back
    // to stock, for the reservation is used up by the invoice.
    QString reservationId;
};
// Inside the save's transaction, before its lines turn final: the document's new copies take
// their source lines. A document of a kind that issues no stock takes nothing. False with
// LastExecError.
bool TakeSourceLines(const TSourceTaking& t);

// Posts the stock of a line: factor +1 takes it (an issue, or a receipt for a receipt kind),
// -1 gives it back. Kinds without stock effect, lines with KA "0" and a firm without stock move
// nothing. False with LastExecError when the database refused.
// A goods line (TU "T") taking stock from a card that does not exist is refused with the
// not-found text; where the settings forbid selling below stock (MAG and UJ "T"), one taking more
// than the card holds at the posting is refused with "Brak takiej ilości towaru na magazynie".
// `outcome` tells what the posting did; checkStock false leaves the stock unchecked (a change
// that takes no more than the line held). `card`, the line's goods card as its caller has just
// read it, takes an unchecked posting without the card looked up again.
bool PostLineStock(const TSalesLine& line, double factor, PostingOutcome* outcome = nullptr,
                   bool checkStock = true, const TPostingCard* card = nullptr);

}  // namespace trovela
