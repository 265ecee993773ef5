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

#include "core/Kontrol.h"
#include "sales/editor/SalesRecord.h"

namespace trovela {

// The next number of a sales register for the issue date: highest Nr + 1 of the register's live
// rows of the year (and month when UKREJ is "M", the default) in the kind's header table; drafts
// and cancelled rows take no number. Nr 0 when the query failed.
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
    // (a copy of a line whose own document already moved the stock; KA "0"). The line as written
    // is left in `line`. False (nothing written) with LastExecError on failure.
    bool AddLine(TSalesLine& line, bool takeStock = true);
    // Several new lines (as AddLine, positions following each other) in one transaction: every
    // line is written with its stock, or none is. The lines as written are left in `lines`.
    bool AddLines(QList<TSalesLine>& lines, bool takeStock = true);
    // The stored line with the same ID gets the values of `line`: the old quantity is given back
    // (code and warehouse as stored) and the new one taken; a saved line's Akt "N" becomes "T".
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

    // The identifier of the source line a copied line was made from (modes "P" and "BUF").
    void LinkSource(const QString& lineId, const QString& sourceLineId);
    QString SourceLine(const QString& lineId) const { return sources_.value(lineId); }

  private:
    friend int RecoverUnfinishedEdits();
    void Reset();
    bool AddLineAt(TSalesLine& line, bool takeStock, bool readTop);
    QString docId_, kind_;
    bool saved_ = false;
    TSalesDocument original_;
    QHash<QString, QString> sources_;
    int lastPoz_ = 0;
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

// Posts the stock of a line: factor +1 takes it (an issue, or a receipt for a receipt kind),
// -1 gives it back. Kinds without stock effect, lines with KA "0" and a firm without stock move
// nothing. False with LastExecError when the database refused.
// A goods line (TU "T") taking stock from a card that does not exist is refused with the
// not-found text; where the settings forbid selling below stock (MAG and UJ "T"), one taking more
// than the card holds at the posting is refused with "Brak takiej ilości towaru na magazynie".
// `outcome` tells what the posting did; checkStock false leaves the stock unchecked (a change
// that takes no more than the line held).
bool PostLineStock(const TSalesLine& line, double factor, PostingOutcome* outcome = nullptr,
                   bool checkStock = true);

}  // namespace trovela
