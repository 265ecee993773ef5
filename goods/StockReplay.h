#pragma once
// Stock and turnover replays of the goods cards: the document lines of `spec` up to a closing
// date replayed from the card's opening balance, valued either by a running weighted average
// purchase price (TFobrotCW) or first in, first out (TFobrot).
//
// Each replay is a pure function over one card and its lines, tested as tables of hand-computed
// cases. Over a whole goods list the lines are read in one ordered pass over `spec` (never one
// query per item) and the replay runs card by card as the pass goes (ReplayWeightedAverageList,
// ReplayFifoList). The replays only read; the cost corrections write what the user asked for, in
// one transaction each, and answer the same on a second run.
#include <QList>
#include <QString>
#include <QVariantList>
#include <functional>

namespace trovela {

// One goods card row (`towary`) as the replays read it.
struct StockCard {
    QString id, kod, mag, nazw, gr;
    double bo = 0;     // opening quantity
    double czBO = 0;   // opening price
    double cz = 0;     // purchase price
    double vat = 0;    // rate in percent
};

// One document line (`spec`) as the replays read it.
struct StockLine {
    QString id, nrR, data, typ, pr;
    double il = 0;
    double cz = 0;
};

// ---- weighted average ---------------------------------------------------------------------

// The average after a receipt of q at price p on a stock s before it, at average a:
// Round2((Round2(|s| × a) + Round2(q × p)) / (|s| + q)); a unchanged when s + q is 0, and also
// when |s| + q is 0 (a negative receipt the size of a negative stock), which would divide by 0.
double WeightedAveragePrice(double stockBefore, double average, double qty, double price);

struct AverageRow {
    QString lineId, nrR, data, typ;
    bool receipt = false;   // PR "P"
    bool issueR = false;    // PR "R": the lines whose cost a correction may set
    double stockBefore = 0, qty = 0, linePrice = 0, stockAfter = 0, average = 0, value = 0;
    bool corrected = false;  // the line's price differs from the average (a correction sets it)
};

struct AverageReplay {
    double openingQty = 0, openingPrice = 0;
    QList<AverageRow> rows;
    double stock = 0, average = 0;
    bool HasOpeningRow() const { return openingQty > 0; }
    double Value() const;  // average × stock, rounded to 2 decimals
};

// The replay of one card's lines, given in the order Data, PR, NrR. With `correct` the issue
// lines ("R") show the average as their price and are marked corrected where their own price
// (2 decimals) differs from it.
AverageReplay ReplayWeightedAverage(const StockCard& card, const QList<StockLine>& lines,
                                    bool correct = false);

// ---- FIFO ---------------------------------------------------------------------------------

enum class FifoRowKind { Receipt, Match, Uncovered };

struct FifoRow {
    FifoRowKind kind = FifoRowKind::Receipt;
    QString receiptNr, receiptDate;      // receipt rows ("BO" for the opening batch)
    double receiptQty = 0;
    double price = 0;                    // columns 5 and 10: batch price, or the issue's own cost
    QString issueNr, issueDate, issueId; // match and uncovered rows
    double issueQty = 0;
    double moved = 0;                    // "Rozchód": matched m or uncovered r
    double issuedSoFar = 0;              // "Nar. roz."
    double issueLeft = 0;                // "Zostało" of the issue
    double turnQty = 0, turnValue = 0;   // "Obr. il.", "Obr. war." (unrounded)
    double stock = 0, value = 0;         // "Stan il.", "Stan war." after the row
};

// A cost that the correction writes: the line, its kind, and the new cost price.
struct CostWrite {
    QString lineId, typ;
    double price = 0;
};

struct FifoReplay {
    QList<FifoRow> rows;
    double stock = 0, value = 0;
    QList<CostWrite> writes;  // only with correct: lines whose cost differs from their last batch
};

// The FIFO replay of one card: receipts (PR "P" or kind "VRR") and issues (PR "R") each in the
// order Data, ID. Every batch is worked off completely before the next; issues are matched in
// list order whatever their dates. With `correct` an issue line covered by batches gets the
// price of the last batch that covered it (written when it differs from its own cost), and its
// uncovered part is valued at that price, so a second run finds nothing to write and shows the
// same rows.
FifoReplay ReplayFifo(const StockCard& card, const QList<StockLine>& receipts,
                      const QList<StockLine>& issues, bool correct = false);

// The 18 captions of the FIFO result rows.
const QStringList& FifoCaptions();
// The texts of a result row in the 18 columns, with the warehouse text and the card's code.
QStringList FifoRowTexts(const FifoRow& row, const QString& warehouse, const QString& code);

// ---- lists of cards ---------------------------------------------------------------------------

// Which cards and lines a replay of a list takes.
struct StockListFilter {
    QString search;          // typed text; empty: every card
    bool byName = false;     // search and order by name (else code)
    QString warehouse;       // the chosen warehouse: filters cards and lines with MultiWarehouse
    QString closingDate;     // "yyyyMMdd": lines dated after it do not count
};

// The goods cards of the list (live goods, "T"), in the list's order. The SELECT with its values.
QString StockCardsSelect(const StockListFilter& f, QVariantList* params);
QList<StockCard> LoadStockCards(const StockListFilter& f);
// One card by ID (for the one-item views); an empty card when it is not found.
StockCard LoadStockCard(const QString& id);

// The lines of one card, as the one-item views read them.
QList<StockLine> LoadAverageLines(const StockCard& card, const StockListFilter& f);
void LoadFifoLines(const StockCard& card, const StockListFilter& f, QList<StockLine>* receipts,
                   QList<StockLine>* issues);

// Replays every card of the list with one ordered pass over the lines. `each` gets every card
// once with its position in the list's order and its replay, as the pass reaches its code (the
// cards without lines last); nothing is kept between cards, so a list of any size replays in
// little memory. Answers false (LastExecError) when a read failed. `progress` (when given) is
// told the share done, 0..1, and may answer false to stop.
using AverageEach = std::function<void(int position, const StockCard&, const AverageReplay&)>;
using FifoEach = std::function<void(int position, const StockCard&, const FifoReplay&)>;
bool ReplayWeightedAverageList(const StockListFilter& f, bool correct, const AverageEach& each,
                               const std::function<bool(double)>& progress = {});
bool ReplayFifoList(const StockListFilter& f, bool correct, const FifoEach& each,
                    const std::function<bool(double)>& progress = {});

// ---- cost corrections (the user's "Koryguj ..." ticked) -------------------------------------------

// Weighted average: the issue lines marked corrected get the average as `Cz`, and the card gets
// it as `cz` and `czB` (gross by its VAT) when its purchase price differs; one transaction.
// Changed rows are marked `Akt` "T" so that the exchange carries them.
bool WriteAverageCorrection(const StockCard& card, const AverageReplay& r, QString* error);
// FIFO: each write sets `Cz` (and `Cn` for kinds "PW", "RW" and those beginning with "MM") and
// `Akt` "T" on its line; one transaction over all given writes.
bool WriteFifoCorrection(const QList<CostWrite>& writes, QString* error);

}  // namespace trovela
