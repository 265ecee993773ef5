#pragma once
// Stock control: the stock counters of the goods cards recounted from the document lines, the
// differences reported, and an optional repair of the counters in one transaction.
//
// A line moves stock as the shared stock posting does (TFkontrol::PostStockMovement): the kinds
// "VZA", "VWE" and "PRO" and lines without a code move nothing; a "VRR" line and a receipt line
// (PR "P") add their quantity to PZ and STAN; every other line adds it to RO and takes it off
// STAN (a correction pair's "was" row carries a negative quantity and so gives it back). Cancelled
// lines (Anul "T") move nothing. Lines of documents being edited ("$") are counted: their stock is
// held until they are saved or discarded, and the discard gives exactly that back. Only live
// cards of goods and consignment goods (TU "T" or "M") carry stock.
//
// With several warehouses (MultiWarehouse "T") a line belongs to the card of its code and
// warehouse (an empty warehouse is "1"); otherwise to the first live card of its code (lowest ID).
// The counters the documents give are PZ and RO; STAN should be BO + PZ - RO, BO being the card's
// own opening stock.
#include <QList>
#include <QString>
#include <functional>

namespace trovela {

class StatementRunner;

enum class LineStockEffect { None, Receipt, Issue };
// How one saved line of the document kind and direction moves its goods card.
LineStockEffect StockEffectOfLine(const QString& kind, const QString& direction);

struct StockDifference {
    QString id, kod, mag, nazw;
    double bo = 0, pz = 0, ro = 0, stan = 0;  // on the card
    double pzDocs = 0, roDocs = 0;            // from the documents
    double StanDocs() const;                  // BO + PZ - RO from the documents
};

// A code (and warehouse) that lines name but no live card has: nothing was posted for them.
struct StockLineWithoutCard {
    QString kod, mag;
    int lines = 0;
};

// Called now and then with the step's text and the percentage done; answering false cancels.
using StockProgress = std::function<bool(const QString& step, int percent)>;

struct StockCheckResult {
    bool ok = false;
    bool cancelled = false;
    QString error;
    int cards = 0;     // cards compared
    qint64 lines = 0;  // lines counted
    QList<StockDifference> differences;
    QList<StockLineWithoutCard> withoutCard;
};

// Recounts the open firm's goods cards on the connection of the tag (core/Db.h). Reads only.
StockCheckResult CheckStock(int tag = 0, const StockProgress& progress = {});

struct StockRepairResult {
    bool ok = false;
    QString error;
    int cards = 0;  // cards corrected
};

// Corrects the counters of the cards by what the check found missing: PZ, RO and STAN of each
// card move by the difference (a posting that a workstation makes meanwhile is kept), all in one
// transaction of the runner; a failing statement, or a card that is gone, rolls everything back.
StockRepairResult RepairStock(const QList<StockDifference>& differences, StatementRunner& run);
// The same on the session's connection of the tag.
StockRepairResult RepairStock(const QList<StockDifference>& differences, int tag = 0);

}  // namespace trovela
