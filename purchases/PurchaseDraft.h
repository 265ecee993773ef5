#pragma once
// The drafts of one open purchase editor: its header row and the lines it adds, changes and
// deletes, each written at once with its receipt on stock, in one transaction per step.
//
// A new purchase has a draft header (Akt "$", Anul "T") written before its first line, so a line
// never waits for a header that a refused save did not write; its lines are drafts (Akt "$", the
// user in UZ) until the save. Discarding removes them and gives their stock back as receipts
// taken back. A saved purchase opened for change keeps its original lines: cancelling restores
// them as a whole (added lines removed, changed lines put back, deleted lines written again,
// with their stock). Each step of a purchase never saved, its discard included, is a draft's
// commit (core/DraftCommit.h); a saved purchase's changes and their undoing commit as saves.
//
// A line that took goods on stock carries KA "3"; any other KA took nothing. Giving a line back
// follows what the line itself took, never what its goods card says now, so a change of a line's
// kind or code moves exactly its own quantity back.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "purchases/PurchaseRecord.h"

namespace trovela {

// Posts the receipt of a line (factor +1) or takes it back (-1). Only lines with KA "3" move
// stock. With the price, a receipt recomputes the weighted average price of the card (its net
// price for basis "N", its gross one for "B", both in the home currency); a change or a give-back
// passes no price. False with LastExecError when the database refused.
bool PostPurchaseLineStock(const TPurchaseLine& line, double factor, bool withPrice);

struct TPostingCard;

// Work run inside a line's transaction, before its new quantity is taken (the goods card).
using LineWork = std::function<bool(const TPurchaseLine&)>;
// The same work, telling the goods card it read and left (its ID, TU and OstR) so that the
// line's stock is posted to it without finding it by its code again; a card left empty is found.
// The card's changes the work left to write (card.own) are written with a single line's stock,
// else right after the work.
using CardLineWork = std::function<bool(const TPurchaseLine&, TPostingCard& card)>;

class TPurchaseDraft {
  public:
    void Begin(const QString& docId, bool savedDocument);
    void KeepOriginal(const QList<TPurchaseLine>& lines);
    const QString& DocId() const { return docId_; }
    bool Active() const { return !docId_.isEmpty(); }
    bool SavedDocument() const { return saved_; }

    // A new purchase's draft header with the values of h: inserted when absent, else updated
    // (a saved header is never touched here). False with LastExecError. The values written are
    // kept: the next write sends only the columns changed since.
    bool WriteDraftHeader(const TPurchaseHeader& h);
    // A write taken back (its transaction rolled back): the next write reads the header again.
    void ForgetWrittenHeader();

    // A new line: owner, position (after the last), PR "P", user, draft state and KA are set
    // here (the ID too when empty); goods lines (TU "T") take stock. `work` runs first in the same
    // transaction. False (nothing written) with LastExecError.
    bool AddLine(TPurchaseLine& line, const LineWork& work = {});
    bool AddLine(TPurchaseLine& line, const CardLineWork& work);
    // Many new lines in one transaction (imports): one insert per line, the stock of each goods
    // card posted once with the lines' total quantity and value.
    bool AddLines(QList<TPurchaseLine>& lines, const LineWork& workPerLine = {});
    bool AddLines(QList<TPurchaseLine>& lines, const CardLineWork& workPerLine);
    // The stored line with the same ID gets the values of `line`: what the stored line took goes
    // back (its own code and warehouse), `work` runs, then the new line takes its quantity.
    bool ChangeLine(TPurchaseLine& line, const LineWork& work = {});
    // The line's stock comes back; the row is cancelled and removed unless an exchange carried it.
    bool DeleteLine(const QString& lineId);
    // Undoes everything this editor did (see above). False with LastExecError; nothing changed.
    bool Discard();
    // Lines that left the purchase for good (a receipt detached) are no longer restored.
    void ForgetLines(const QStringList& ids);
    // After a successful save.
    void Finish();

  private:
    QString docId_;
    bool saved_ = false;
    QList<TPurchaseLine> original_;
    int lastPoz_ = 0;
    Row written_;  // the draft header's values as last written or read; empty: unknown
};

}  // namespace trovela
