/*
 * Writes the steps of an open purchase editor to the database as they happen, keeping the `spec`
 * rows and the stock in agreement. Begin names the document, KeepOriginal then remembers the lines
 * a saved purchase came with, and header and line steps follow until Finish or Discard. A line
 * step opens a transaction, moves the stock, writes the row and commits last, so an early return
 * leaves it uncommitted. New lines are posted together per goods card; changes and removals go
 * line by line through PostPurchaseLineStock. Discard reverses the session from the rows still
 * marked "$" and the remembered originals.
 */
#include "purchases/PurchaseDraft.h"

#include <QHash>
#include <algorithm>
#include <optional>

#include "core/DraftCommit.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Kontrol.h"
#include "core/KontrolStock.h"
#include "core/Values.h"
#include "purchases/GoodsReceipt.h"

namespace trovela {

namespace {

// Outcomes other than Failed count as success; a failure's text goes to LastExecError, where
// callers look for the reason.
bool Posted(const StockPosting& p) {
    if (p.outcome == PostingOutcome::Failed) {
        LastExecError = p.Text;
        return false;
    }
    return true;
}

// A step's transaction: a draft's commit while the purchase was never saved (its rows are drafts
// the leftover-draft clean-up removes anyway), a save's for a saved purchase, whose stored lines
// it changes in place.
class StepTransaction {
  public:
    explicit StepTransaction(bool savedDocument) {
        if (savedDocument) full_.emplace();
        else draft_.emplace();
    }
    bool Started() const { return full_ ? full_->Started() : draft_->Started(); }
    bool Commit() { return full_ ? full_->Commit() : draft_->Commit(); }

  private:
    // The constructor fills exactly one of the two, so testing full_ is enough to know which one
    // to use.
    std::optional<Transaction> full_;
    std::optional<DraftTransaction> draft_;
};

TPurchaseLine StoredLine(const QString& id, bool* found) {
    *found = false;
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT * FROM " + Tab("spec") + " WHERE ID = ?", {id})) return {};
    if (ds.Eof()) {
        // Discard recognises a missing row by the start of this text, so the two must be changed
        // together.
        LastExecError = "Nie znaleziono pozycji";
        return {};
    }
    *found = true;
    return SalesLineFromRow(ds);
}

}  // namespace

bool PostPurchaseLineStock(const TPurchaseLine& l, double factor, bool withPrice) {
    if (l.KA != "3" || l.Kod.isEmpty()) return true;
    // Rounding comes before the sign, so a give-back is the exact opposite of the receipt: 1.2346
    // is taken as 1.235 and returned as -1.235.
    const double q = RoundTo(3, l.il) * factor;
    if (q == 0) return true;
    if (!Fkontrol) {
        LastExecError = "Brak usług wspólnych";
        return false;
    }
    const QString basis = l.NB == "B" ? "B" : "N";
    // A give-back passes 0 even when the caller asks for the price.
    const double price = withPrice && factor > 0 ? (basis == "B" ? l.CB : l.CN) : 0;
    return Posted(Fkontrol->PostStockMovement(l.Mag, l.Kod, 0, q, 0, q, price, "ZAK", basis));
}

// Clears the remembered lines and the position too, so KeepOriginal has to be called after it.
void TPurchaseDraft::Begin(const QString& docId, bool savedDocument) {
    docId_ = docId;
    saved_ = savedDocument;
    original_.clear();
    lastPoz_ = 0;
    written_.clear();
}

void TPurchaseDraft::KeepOriginal(const QList<TPurchaseLine>& lines) {
    original_ = lines;
    for (const TPurchaseLine& l : lines) lastPoz_ = std::max(lastPoz_, l.Poz);
}

bool TPurchaseDraft::WriteDraftHeader(const TPurchaseHeader& h) {
    if (!Active()) {
        LastExecError = "Brak dokumentu";
        return false;
    }
    if (saved_) return true;
    Row values = PurchaseHeaderRow(h, true, true);
    // The header this draft wrote last: only the columns changed since are written, while it is
    // still the draft (any other state, or no row, is looked at below).
    if (written_.size() == values.size()) {
        // A negative result is an error and 1 means the draft row was updated; other results fall
        // through to the full read below.
        const int done = UpdateDraftColumnsSince("zakupy", written_, values, docId_);
        if (done < 0) return false;
        if (done == 1) {
            written_ = values;
            return true;
        }
    }
    // Cleared before the read, so a failure further down leaves the values unknown and the next
    // call reads the row again.
    written_.clear();
    // The header's state and its values in one read.
    QStringList columns{"Akt"};
    for (const auto& [column, value] : values) columns << column;
    TDataSet stored;
    if (!OpenQuery(stored, "SELECT " + columns.join(", ") + " FROM " + Tab("zakupy") + " WHERE ID = ?",
                   {docId_}))
        return false;
    if (stored.Eof()) {
        stored.Close();
        Row row = values;
        row.prepend({"ID", docId_});
        row << Row{{"Akt", QString("$")}, {"Anul", QString("T")}, {"Wers", 0}};
        if (InsertRow("zakupy", row) != 1) return false;
        written_ = values;
        return true;
    }
    if (stored.Field(0).toString() != "$") return true;  // saved meanwhile: the save owns it now
    // Each line writes the draft header again: only its changed columns (the totals, mostly).
    Row changed;
    // Field 0 is Akt, so the stored value of values[i] stands one place further on.
    for (int i = 0; i < values.size(); ++i)
        if (!SameStoredValue(stored.Field(i + 1), values[i].second)) changed << values[i];
    stored.Close();
    if (!changed.isEmpty() && UpdateRowById("zakupy", changed, docId_) != 1) return false;
    written_ = values;
    return true;
}

// If written_ outlived a rollback, columns changed by the lost write would look already stored and
// be left out of the next update.
void TPurchaseDraft::ForgetWrittenHeader() { written_.clear(); }

static void PrepareNewLine(TPurchaseLine& line, const QString& docId, int poz) {
    if (line.ID.isEmpty()) line.ID = NewRecordId("PZ");
    line.IDf = docId;
    line.Poz = poz;
    line.PR = "P";
    line.UZ = CurrentUserAlias;
    line.Akt = "$";
    line.Anul = "N";
    line.Wers = 0;
    line.LOK = LocationNumber;
    if (line.Mag.isEmpty()) line.Mag = "1";
    // Goods without a code get "0" and so move no stock. The value is stored with the line and
    // later decides whether a give-back posts anything.
    line.KA = line.TU == "T" && !line.Kod.isEmpty() ? "3" : line.TU == "U" ? "1" : "0";
}

bool TPurchaseDraft::AddLine(TPurchaseLine& line, const LineWork& work) {
    // AddLines fills in its list before the commit; working on a copy keeps the caller's line
    // unchanged when it fails.
    QList<TPurchaseLine> one{line};
    if (!AddLines(one, work)) return false;
    line = one.first();
    return true;
}

bool TPurchaseDraft::AddLine(TPurchaseLine& line, const CardLineWork& work) {
    QList<TPurchaseLine> one{line};
    if (!AddLines(one, work)) return false;
    line = one.first();
    return true;
}

bool TPurchaseDraft::AddLines(QList<TPurchaseLine>& lines, const LineWork& workPerLine) {
    // An empty function has to be caught before wrapping: the wrapper itself would not be empty,
    // and calling it would throw.
    if (!workPerLine) return AddLines(lines, CardLineWork{});
    return AddLines(lines, CardLineWork{[&](const TPurchaseLine& l, TPostingCard&) {
        return workPerLine(l);
    }});
}

bool TPurchaseDraft::AddLines(QList<TPurchaseLine>& lines, const CardLineWork& workPerLine) {
    if (!Active()) {
        LastExecError = "Brak dokumentu";
        return false;
    }
    if (lines.isEmpty()) return true;
    const QVariant top =
        QueryValue("SELECT MAX(Poz) FROM " + Tab("spec") + " WHERE IDf = ?", {docId_});
    if (!top.isValid()) return false;
    // Takes the higher of the session's last position and the stored one. A null maximum converts
    // to 0, so a purchase without lines starts at 1.
    int poz = std::max(lastPoz_, int(top.toLongLong()));
    // The lines are drafts ("$") until the purchase's save: a draft's commit.
    DraftTransaction tx;
    if (!tx.Started()) return false;
    // The goods received per card: quantity and value, posted once per card.
    struct Receipt {
        QString mag, kod, basis;
        double q = 0, value = 0;
        TPostingCard card;  // as the work left it; empty: found by the code
    };
    QList<Receipt> receipts;
    QHash<QString, int> index;
    for (TPurchaseLine& l : lines) {
        PrepareNewLine(l, docId_, ++poz);
        TPostingCard card;
        if (workPerLine && !workPerLine(l, card)) return false;
        // The card's own changes go with the line's stock when that is its one posting; else now.
        if (!card.own.isEmpty() && (lines.size() > 1 || l.KA != "3" || RoundTo(3, l.il) == 0)) {
            if (UpdateRowById("towary", card.own, card.id) != 1) return false;
            card.own.clear();
        }
        if (InsertRow("spec", SalesLineRow(l)) != 1) return false;
        if (l.KA != "3") continue;
        const QString basis = l.NB == "B" ? "B" : "N";
        // The separator keeps warehouse "1" with code "23" apart from "12" with "3". The basis
        // belongs to the key because net and gross values cannot be summed together.
        const QString key = l.Mag + '\x1f' + l.Kod + '\x1f' + basis;
        auto it = index.find(key);
        if (it == index.end()) {
            it = index.insert(key, int(receipts.size()));
            // The first line's card serves the whole group. With several lines in the call, the
            // cards' own changes have already been written above.
            receipts << Receipt{l.Mag, l.Kod, basis, 0, 0, card};
        }
        const double q = RoundTo(3, l.il);
        receipts[*it].q += q;
        receipts[*it].value += q * (basis == "B" ? l.CB : l.CN);
    }
    for (const Receipt& r : receipts) {
        // Quantities can cancel out, such as +2 and -2; nothing is posted then, which also avoids
        // dividing by zero below.
        const double q = RoundTo(3, r.q);
        if (q == 0) {
            if (!r.card.own.isEmpty() && UpdateRowById("towary", r.card.own, r.card.id) != 1)
                return false;
            continue;
        }
        if (!Fkontrol) {
            LastExecError = "Brak usług wspólnych";
            return false;
        }
        // The average weighted by quantity: 2 at 10.00 and 3 at 12.00 make 56 / 5 = 11.20 for the
        // single posting of 5.
        const double price = RoundTo(PurchasePriceDecimals, r.value / q);
        if (!Posted(PostStockMovementToCard(r.card, r.mag, r.kod, 0, q, 0, q, price, "ZAK", r.basis)))
            return false;
    }
    if (!tx.Commit()) return false;
    // Moved on only after the commit, so a failed call uses up no positions.
    lastPoz_ = poz;
    return true;
}

bool TPurchaseDraft::ChangeLine(TPurchaseLine& line, const LineWork& work) {
    StepTransaction tx(saved_);
    if (!tx.Started()) return false;
    bool found = false;
    const TPurchaseLine stored = StoredLine(line.ID, &found);
    if (!found) return false;
    TPurchaseLine changed = line;
    // Owner, links, position and version come from the stored row, so the caller cannot move the
    // line elsewhere by passing other values.
    changed.IDf = stored.IDf;
    changed.IDwz = stored.IDwz;
    changed.IDpar = stored.IDpar;
    changed.Poz = stored.Poz;
    changed.NrR = stored.NrR;
    changed.PR = stored.PR.isEmpty() ? QString("P") : stored.PR;
    changed.UZ = CurrentUserAlias;
    changed.Anul = stored.Anul;
    changed.Wers = stored.Wers;
    changed.LOK = stored.LOK;
    // A draft has to stay "$", since Discard finds the lines to remove by that mark.
    changed.Akt = stored.Akt == "$" ? QString("$") : QString("T");
    if (changed.Mag.isEmpty()) changed.Mag = "1";
    // Worked out from the new kind and code, while `stored` keeps its old KA for the give-back.
    changed.KA = changed.TU == "T" && !changed.Kod.isEmpty() ? "3" : changed.TU == "U" ? "1" : "0";
    Row values = SalesLineRow(changed);
    values.removeFirst();  // the ID stays
    // What the stored line took goes back first, while its card is as the line left it.
    if (!PostPurchaseLineStock(stored, -1, false)) return false;
    if (work && !work(changed)) return false;
    // Changing 5 of one code to 3 of another posts -5 to the first and +3 to the second; with the
    // same code the net effect is -2.
    if (UpdateRowById("spec", values, line.ID) != 1 || !PostPurchaseLineStock(changed, +1, false))
        return false;
    if (!tx.Commit()) return false;
    line = changed;
    return true;
}

bool TPurchaseDraft::DeleteLine(const QString& lineId) {
    StepTransaction tx(saved_);
    if (!tx.Started()) return false;
    bool found = false;
    // The give-back uses the row as stored, so edits not yet written do not affect the quantity
    // returned.
    const TPurchaseLine stored = StoredLine(lineId, &found);
    if (!found) return false;
    if (!PostPurchaseLineStock(stored, -1, false) ||
        UpdateRowById("spec", {{"Akt", QString("T")}, {"Anul", QString("T")}}, lineId) != 1 ||
        ExecSql("DELETE FROM " + Tab("spec") + " WHERE ID = ? AND Wers = 0", {lineId}) != 1)
        return false;
    return tx.Commit();
}

bool TPurchaseDraft::Discard() {
    if (!Active()) return true;
    StepTransaction tx(saved_);
    if (!tx.Started()) return false;
    QList<TPurchaseLine> drafts;
    {
        // The rows are copied out first, so the query's scope ends before the loop below changes
        // the same table.
        TDataSet ds;
        if (!OpenQuery(ds,
                       "SELECT * FROM " + Tab("spec") + " WHERE IDf = ? AND Akt = ? AND UZ = ?",
                       {docId_, QString("$"), CurrentUserAlias}))
            return false;
        for (; !ds.Eof(); ds.Next()) drafts << SalesLineFromRow(ds);
    }
    QHash<QString, const TPurchaseLine*> originals;
    // The pointers refer into original_, which must stay unchanged until Finish clears it.
    for (const TPurchaseLine& l : original_) originals.insert(l.ID, &l);
    for (const TPurchaseLine& l : drafts) {
        if (originals.contains(l.ID)) continue;
        // The line goes, and with it the records kept under it while it was entered.
        if (!PostPurchaseLineStock(l, -1, false) ||
            ExecSql("DELETE FROM " + Tab("spec") + " WHERE ID = ?", {l.ID}) != 1 ||
            ExecSql("DELETE FROM " + Tab("ewid") + " WHERE IDzzs = ? AND Wers = 0", {l.ID}) != 1)
            return false;
    }
    // Receipts attached in this session go back to stand alone; a purchase never saved lets every
    // receipt go.
    if (!(saved_ ? ReturnUnconfirmedReceipts(docId_) : ReturnAllReceipts(docId_))) return false;
    if (!saved_) {
        // The Akt test protects a header saved meanwhile: the count is then not 1 and the whole
        // discard stays uncommitted.
        if (ExecSql("DELETE FROM " + Tab("zakupy") + " WHERE ID = ? AND Akt = ?",
                    {docId_, QString("$")}) != 1)
            return false;
    } else {
        // Lines added to the saved purchase but no longer drafts are not expected; the original
        // lines come back as they were, with their stock.
        for (const TPurchaseLine& o : original_) {
            bool found = false;
            const TPurchaseLine now = StoredLine(o.ID, &found);
            if (found) {
                Row values = SalesLineRow(o);
                values.removeFirst();
                // A cancelled row has already given its stock back, so only a live one is taken
                // off here. An original of 5 changed to 8 posts -8 and then +5.
                if ((now.Anul != "T" && !PostPurchaseLineStock(now, -1, false)) ||
                    UpdateRowById("spec", values, o.ID) != 1)
                    return false;
            } else {
                // A read that failed for another reason must not lead to inserting a row that may
                // still exist.
                if (!LastExecError.startsWith("Nie znaleziono")) return false;
                if (InsertRow("spec", SalesLineRow(o)) != 1) return false;
            }
            if (!PostPurchaseLineStock(o, +1, false)) return false;
        }
    }
    if (!tx.Commit()) return false;
    // Runs only after the commit, so after a failed discard the draft is still active and can be
    // discarded again.
    Finish();
    return true;
}

void TPurchaseDraft::ForgetLines(const QStringList& ids) {
    // A line left in original_ would be written back with its stock when a saved purchase is
    // discarded.
    original_.erase(std::remove_if(original_.begin(), original_.end(),
                                   [&](const TPurchaseLine& l) { return ids.contains(l.ID); }),
                    original_.end());
}

void TPurchaseDraft::Finish() {
    // An empty docId_ makes Active false, so later header writes and new lines are refused until
    // the next Begin.
    docId_.clear();
    saved_ = false;
    original_.clear();
    lastPoz_ = 0;
    written_.clear();
}

}  // namespace trovela
