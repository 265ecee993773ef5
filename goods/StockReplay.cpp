/*
 * Replays the stock movements of goods cards from the opening stock onward, by weighted average or
 * by FIFO, giving the running quantity and value and the cost of issues. The replays work on lists
 * in memory. The Load functions feed them a single card, the List functions all cards of a filter
 * in one ordered pass through ReadRuns. The replays do not sort, so the ORDER BY of each query
 * decides the result. A correction takes two steps: a replay with `correct` set marks the changes,
 * then WriteAverageCorrection or WriteFifoCorrection stores them.
 */
#include "goods/StockReplay.h"

#include <QHash>
#include <QStringList>
#include <cmath>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Values.h"

namespace trovela {

namespace {

// Prices and values are kept to two decimals, quantities to three (R3).
double R2(double x) { return RoundTo(2, x); }
double R3(double x) { return RoundTo(3, x); }

// The kinds that never count: pro-forma, internal VAT and advance invoices.
const QString kNeverCount = "COALESCE(s.Typ, '') NOT IN ('PRO', 'VWE', 'VZA')";

// Appends one parameter per placeholder, in the order of the text, so conditions added after it
// must append theirs later. The closing day itself is included. The table alias has to be `s`.
QString LineConditions(const StockListFilter& f, QVariantList* params) {
    QString w = " WHERE COALESCE(s.Anul, '') <> 'T' AND s.Data <= ? AND " + kNeverCount;
    *params << f.closingDate;
    if (MultiWarehouse == "T") {
        w += " AND s.Mag = ?";
        *params << f.warehouse;
    }
    return w;
}

// Counterpart of LineConditions for the cards, with table alias `t`. A search by name matches
// anywhere in the name, a search by code only from its start.
QString CardConditions(const StockListFilter& f, QVariantList* params) {
    QString w = " WHERE COALESCE(t.Anul, '') <> 'T' AND t.TU = 'T'";
    if (!f.search.isEmpty()) {
        if (f.byName) {
            w += " AND " + LikeCI("t.Nazw");
            *params << LikePattern(f.search, LikeMode::Contains);
        } else {
            w += " AND " + LikeCI("t.Kod");
            *params << LikePattern(f.search, LikeMode::StartsWith);
        }
    }
    if (MultiWarehouse == "T") {
        w += " AND t.Mag = ?";
        *params << f.warehouse;
    }
    return w;
}

// Expects the columns of kCardColumns; a column added there has to be read here as well.
StockCard CardOf(const TDataSet& ds) {
    StockCard c;
    c.id = ds.Str("ID");
    c.kod = ds.Str("Kod");
    c.mag = ds.Str("Mag");
    c.nazw = ds.Str("Nazw");
    c.gr = ds.Str("Gr");
    c.bo = ds.Float("BO");
    c.czBO = ds.Float("CzBO");
    c.cz = ds.Float("Cz");
    c.vat = ds.Float("Vat");
    return c;
}

StockLine LineOf(const TDataSet& ds) {
    StockLine l;
    l.id = ds.Str("ID");
    l.nrR = ds.Str("NrR");
    l.data = ds.Str("Data");
    l.typ = ds.Str("Typ");
    l.pr = ds.Str("PR");
    l.il = ds.Float("il");
    l.cz = ds.Float("Cz");
    return l;
}

const char kCardColumns[] = "t.ID, t.Kod, t.Mag, t.Nazw, t.Gr, t.BO, t.CzBO, t.Cz, t.Vat";
const char kLineColumns[] = "s.ID, s.Kod, s.NrR, s.Data, s.Typ, s.PR, s.il, s.Cz";

// The FIFO direction of a line: 0 receipt, 1 issue, 2 neither.
QString FifoSide() {
    // 'VRR' is tested together with 'P' in the first branch, so such a line is a receipt whatever
    // its `PR` says. A null or empty `PR` falls through to 2.
    return "CASE WHEN s.PR = 'P' OR s.Typ = 'VRR' THEN 0 WHEN s.PR = 'R' THEN 1 ELSE 2 END";
}

// Runs of lines of one code: the database orders codes by its collation, which may put codes
// that differ only in letter case side by side in any order; a run holds every line of the codes
// that compare equal ignoring case, kept apart by their exact code.
template <class Line, class Flush>
bool ReadRuns(const QString& sql, const QVariantList& params, Line makeLine, Flush flush) {
    TDataSet ds;
    if (!OpenQuery(ds, sql, params)) return false;
    QString runKey;
    bool any = false;
    QHash<QString, QList<decltype(makeLine(ds))>> run;
    QStringList order;
    // Hands over the codes in the order they first appeared in the run, since a QHash keeps no
    // order of its own.
    auto emitRun = [&] {
        for (const QString& code : order) flush(code, run.value(code));
        run.clear();
        order.clear();
    };
    while (!ds.Eof()) {
        const QString code = ds.Str("Kod");
        // For the rows ab1, AB1, ab1, ac2 the run is closed at ac2 and flushed as two codes: ab1
        // with two lines and AB1 with one. Comparing exactly here would flush ab1 twice, each time
        // with part of its lines.
        if (any && code.compare(runKey, Qt::CaseInsensitive) != 0) emitRun();
        runKey = code;
        any = true;
        if (!run.contains(code)) order << code;
        run[code] << makeLine(ds);
        ds.Next();
    }
    // The last run has no following code to close it. With no rows at all this does nothing.
    emitRun();
    return true;
}

struct FifoSides {
    QList<StockLine> receipts, issues;
};

}  // namespace

// ---- weighted average ---------------------------------------------------------------------

double WeightedAveragePrice(double stockBefore, double average, double qty, double price) {
    // A negative stock is weighed by its size. With 10 at 5.00, a receipt of 5 at 8.00 gives (50 +
    // 40) / 15 = 6.00; with -4 at 5.00, a receipt of 10 at 8.00 gives (20 + 80) / 14 = 7.14.
    const double s = std::fabs(stockBefore);
    // The old average stays when the stock comes out at zero, and the second test keeps the
    // divisor below from being zero. The tolerance absorbs floating-point residue.
    if (std::fabs(stockBefore + qty) < 1e-9 || std::fabs(s + qty) < 1e-9) return average;
    return R2((R2(s * average) + R2(qty * price)) / (s + qty));
}

double AverageReplay::Value() const { return R2(average * stock); }

// Lines must come in the order of LoadAverageLines: by date, then by `PR`, which puts a day's "P"
// receipts before its "R" issues. Nothing is written here; corrected rows are only marked.
AverageReplay ReplayWeightedAverage(const StockCard& card, const QList<StockLine>& lines,
                                    bool correct) {
    AverageReplay r;
    r.openingQty = R3(card.bo);
    // An opening price that rounds to zero gives way to the card's current purchase price.
    r.openingPrice = R2(card.czBO) != 0 ? R2(card.czBO) : R2(card.cz);
    r.stock = r.openingQty;
    r.average = r.openingPrice;
    for (const StockLine& l : lines) {
        AverageRow row;
        row.lineId = l.id;
        row.nrR = l.nrR;
        row.data = l.data;
        row.typ = l.typ;
        row.linePrice = R2(l.cz);
        row.qty = R3(l.il);
        row.stockBefore = r.stock;
        if (l.pr == "P") {
            row.receipt = true;
            // The average has to be worked out before the stock is raised, as it weighs the
            // receipt against the stock from before it.
            r.average = WeightedAveragePrice(r.stock, r.average, row.qty, row.linePrice);
            r.stock = R3(r.stock + row.qty);
        } else {
            // Every line other than "P" lowers the stock, but only an "R" line can have its price
            // corrected. An issue leaves the average as it was.
            row.issueR = l.pr == "R";
            r.stock = R3(r.stock - row.qty);
            // Both sides are already rounded to two decimals, so the exact comparison does not
            // trip over residue.
            if (correct && row.issueR && row.linePrice != r.average) {
                row.corrected = true;
                row.linePrice = r.average;
            }
        }
        row.stockAfter = r.stock;
        row.average = r.average;
        row.value = R2(r.average * r.stock);
        r.rows << row;
    }
    return r;
}

// ---- FIFO ---------------------------------------------------------------------------------

FifoReplay ReplayFifo(const StockCard& card, const QList<StockLine>& receipts,
                      const QList<StockLine>& issues, bool correct) {
    // `left` is what issues have not yet taken from the batch; `qty` stays as received.
    struct Batch {
        QString nr, date;
        double qty, price, left;
    };
    // `left` is the quantity still without a batch, `cost` the line's own price. `lastBatchPrice`
    // means something only once `covered` is set.
    struct Issue {
        StockLine line;
        QString date;
        double qty, cost, left;
        double lastBatchPrice = 0;
        bool covered = false;
    };
    QList<Batch> batches;
    // The opening stock becomes the first batch, so issues use it up before any receipt. A zero or
    // negative opening quantity gives no batch.
    if (card.bo > 0) {
        const double price = R2(card.czBO) > 0 ? card.czBO : card.cz;
        batches << Batch{"BO", "", R3(card.bo), R2(price), R3(card.bo)};
    }
    for (const StockLine& l : receipts)
        batches << Batch{l.nrR, StoredDateToLongText(l.data), R3(l.il), R2(l.cz), R3(l.il)};
    QList<Issue> list;
    for (const StockLine& l : issues)
        list << Issue{l, StoredDateToLongText(l.data), R3(l.il), R2(l.cz), R3(l.il)};

    FifoReplay r;
    double q = 0, w = 0;
    int next = 0;  // the first issue that may still have something left
    // Example: opening 10 at 5.00, a receipt of 5 at 6.00, an issue of 12. The first batch gives
    // 10 and its value falls from 50.00 to 0; the second brings 5 worth 30.00 and gives the
    // missing 2, leaving 3 worth 18.00. Matching goes by list order and does not compare dates.
    for (Batch& b : batches) {
        q += b.qty;
        w = R2(w + b.price * b.qty);
        FifoRow rr;
        rr.kind = FifoRowKind::Receipt;
        rr.receiptNr = b.nr;
        rr.receiptDate = b.date;
        rr.receiptQty = b.qty;
        rr.price = b.price;
        rr.turnQty = b.qty;
        rr.turnValue = b.price * b.qty;
        rr.stock = q;
        rr.value = w;
        r.rows << rr;
        // Each pass empties the batch, the issue or both, so the loop ends.
        while (b.left > 0) {
            while (next < list.size() && !(list[next].left > 0)) ++next;
            // All issues are served; the rest of this batch stays as stock, and later batches
            // still get their receipt rows.
            if (next >= list.size()) break;
            Issue& is = list[next];
            const double m = std::min(b.left, is.left);
            q -= m;
            w = R2(w - b.price * m);
            // Rounding to three decimals clears subtraction residue that would otherwise show up
            // as a tiny extra match.
            b.left = R3(b.left - m);
            is.left = R3(is.left - m);
            is.covered = true;
            // Overwritten by each batch, so an issue split over several ends with the price of the
            // last one: 6.00 in the example above.
            is.lastBatchPrice = b.price;
            FifoRow mr;
            mr.kind = FifoRowKind::Match;
            mr.price = b.price;
            mr.issueNr = is.line.nrR;
            mr.issueDate = is.date;
            mr.issueId = is.line.id;
            mr.issueQty = is.qty;
            mr.moved = m;
            mr.issuedSoFar = R3(is.qty - is.left);
            mr.issueLeft = is.left;
            mr.turnQty = -m;
            mr.turnValue = b.price * -m;
            mr.stock = q;
            mr.value = w;
            r.rows << mr;
        }
    }
    // Runs after all batches, so what is left here found no receipt. It still lowers the stock,
    // which can go below zero. A negative issue, skipped by the matching, also ends here and
    // raises the stock.
    for (Issue& is : list) {
        // In a correcting replay the uncovered rest of a partly covered issue takes the last
        // batch's price; an issue without any batch keeps its own.
        const double cost = correct && is.covered ? is.lastBatchPrice : is.cost;
        if (is.left != 0) {
            const double rem = is.left;
            q -= rem;
            w = R2(w - cost * rem);
            FifoRow ur;
            ur.kind = FifoRowKind::Uncovered;
            ur.price = cost;
            ur.issueNr = is.line.nrR;
            ur.issueDate = is.date;
            ur.issueId = is.line.id;
            ur.issueQty = is.qty;
            ur.moved = rem;
            ur.issuedSoFar = is.qty;
            ur.issueLeft = 0;
            ur.turnQty = rem;
            ur.turnValue = cost * rem;
            ur.stock = q;
            ur.value = w;
            r.rows << ur;
        }
        // Issues that no batch covered are never rewritten, and an unchanged price gives no write.
        if (correct && is.covered && SqlFixed2(is.lastBatchPrice) != SqlFixed2(is.cost))
            r.writes << CostWrite{is.line.id, is.line.typ, is.lastBatchPrice};
    }
    r.stock = q;
    r.value = w;
    return r;
}

const QStringList& FifoCaptions() {
    // The position of a caption is the index FifoRowTexts fills, so the two have to change
    // together.
    static const QStringList c = {"Mag.",   "Kod",       "Dok. przych.", "Data",      "Przychód",
                                  "Cena",   "Zostało",   "Dok. rozch.",  "Data",      "Ilość",
                                  "Cena",   "Rozchód",   "Nar. roz.",    "Zostało",   "Obr. il.",
                                  "Obr. war.", "Stan il.", "Stan war."};
    return c;
}

QStringList FifoRowTexts(const FifoRow& row, const QString& warehouse, const QString& code) {
    QStringList t;
    // All 18 cells exist from the start, so a kind of row fills only its own and leaves the others
    // blank: a receipt has no issue cells, a match or uncovered row no receipt document.
    for (int i = 0; i < 18; ++i) t << QString();
    auto num = [](double x) { return VariantToStr(x); };
    t[0] = warehouse;
    t[1] = "'" + code + "'";
    t[6] = num(row.stock);
    t[16] = num(row.stock);
    t[17] = num(row.value);
    if (row.kind == FifoRowKind::Receipt) {
        t[2] = row.receiptNr;
        t[3] = row.receiptDate;
        t[4] = FormatQuantity(row.receiptQty);
        t[5] = FormatAmount(row.price);
        t[14] = num(row.turnQty);
        t[15] = num(row.turnValue);
        return t;
    }
    t[5] = FormatAmount(row.price);
    t[7] = row.issueNr;
    t[8] = row.issueDate;
    t[9] = FormatQuantity(row.issueQty);
    t[10] = FormatAmount(row.price);
    t[11] = num(row.moved);
    t[12] = num(row.issuedSoFar);
    t[13] = row.kind == FifoRowKind::Match ? num(R3(row.issueLeft)) : QString("0");
    t[14] = num(row.turnQty);
    t[15] = num(row.turnValue);
    return t;
}

// ---- lists of cards ---------------------------------------------------------------------------

QString StockCardsSelect(const StockListFilter& f, QVariantList* params) {
    // The conditions fill `params` while the text is built, so text and parameters must be used as
    // a pair from the same call.
    return QString("SELECT %1 FROM %2 t").arg(kCardColumns, Tab("towary")) +
           CardConditions(f, params) + (f.byName ? " ORDER BY t.Nazw, t.Kod" : " ORDER BY t.Kod");
}

QList<StockCard> LoadStockCards(const StockListFilter& f) {
    QVariantList p;
    const QString sql = StockCardsSelect(f, &p);
    QList<StockCard> out;
    TDataSet ds;
    // A failed query also answers an empty list; CardIndex keeps the two cases apart with its
    // `ok`.
    if (!OpenQuery(ds, sql, p)) return out;
    for (; !ds.Eof(); ds.Next()) out << CardOf(ds);
    return out;
}

// Answers a card with an empty `id` when the row is missing or the query fails.
// WriteAverageCorrection tests for that before it updates the card.
StockCard LoadStockCard(const QString& id) {
    TDataSet ds;
    if (!OpenQuery(ds, QString("SELECT %1 FROM %2 t WHERE t.ID = ?").arg(kCardColumns, Tab("towary")),
                   {id}) ||
        ds.Eof())
        return {};
    return CardOf(ds);
}

QList<StockLine> LoadAverageLines(const StockCard& card, const StockListFilter& f) {
    QVariantList p;
    // This order is what ReplayWeightedAverage relies on; the code's placeholder comes last, so
    // its parameter is appended after those of LineConditions.
    QString sql = QString("SELECT %1 FROM %2 s").arg(kLineColumns, Tab("spec")) +
                  LineConditions(f, &p) + " AND s.Kod = ? ORDER BY s.Data, s.PR, s.NrR";
    p << card.kod;
    QList<StockLine> out;
    TDataSet ds;
    if (!OpenQuery(ds, sql, p)) return out;
    for (; !ds.Eof(); ds.Next()) out << LineOf(ds);
    return out;
}

void LoadFifoLines(const StockCard& card, const StockListFilter& f, QList<StockLine>* receipts,
                   QList<StockLine>* issues) {
    QVariantList p;
    const QString sql = QString("SELECT %1, %2 AS side FROM %3 s").arg(kLineColumns, FifoSide(), Tab("spec")) +
                        LineConditions(f, &p) + " AND s.Kod = ? ORDER BY s.Data, s.ID";
    p << card.kod;
    TDataSet ds;
    // On failure both lists stay as the caller passed them. On success lines are appended, so the
    // caller should pass empty lists.
    if (!OpenQuery(ds, sql, p)) return;
    for (; !ds.Eof(); ds.Next()) {
        // Lines of side 2 go into neither list and so take no part in the replay.
        const qint64 side = ds.Int("side");
        if (side == 0) {
            *receipts << LineOf(ds);
        } else if (side == 1 && ds.Str("Typ") != "VRR") {
            *issues << LineOf(ds);
        }
    }
}

namespace {

// The cards of the list by exact code, and their positions in the list's order.
struct CardIndex {
    QList<StockCard> cards;
    // One code may belong to several cards, so it maps to a list of positions in `cards`.
    QHash<QString, QList<int>> byCode;
    bool ok = true;
    explicit CardIndex(const StockListFilter& f) {
        QVariantList p;
        const QString sql = StockCardsSelect(f, &p);
        TDataSet ds;
        ok = OpenQuery(ds, sql, p);
        for (; ok && !ds.Eof(); ds.Next()) cards << CardOf(ds);
        for (int i = 0; i < cards.size(); ++i) byCode[cards[i].kod] << i;
    }
};

// The lines of the listed cards' codes in one ordered pass.
QString ListLinesSelect(const StockListFilter& f, const QString& extraColumns,
                        const QString& order, QVariantList* params) {
    // Collected apart because the card conditions stand in the subquery, after the line
    // conditions; their values must follow the line values in `params`.
    QVariantList cardParams;
    const QString cardWhere = CardConditions(f, &cardParams);
    QString sql = QString("SELECT %1%2 FROM %3 s").arg(kLineColumns, extraColumns, Tab("spec")) +
                  LineConditions(f, params) +
                  QString(" AND s.Kod IN (SELECT t.Kod FROM %1 t").arg(Tab("towary")) + cardWhere +
                  ") ORDER BY s.Kod, " + order;
    *params << cardParams;
    return sql;
}

}  // namespace

// Calls `each` once per card, first for cards with lines in code order, then for the rest. The
// first argument is the card's position in the list, so a caller that needs list order must place
// results by it.
bool ReplayWeightedAverageList(const StockListFilter& f, bool correct, const AverageEach& each,
                               const std::function<bool(double)>& progress) {
    CardIndex index(f);
    if (!index.ok) return false;
    if (index.cards.isEmpty()) return true;
    QVector<bool> done(index.cards.size(), false);
    QVariantList p;
    const QString sql = ListLinesSelect(f, "", "s.Data, s.PR, s.NrR", &p);
    int codes = 0;
    bool stopped = false;
    const bool ok = ReadRuns(sql, p, LineOf, [&](const QString& code, const QList<StockLine>& lines) {
        // ReadRuns cannot be halted from here, so after a stop the remaining runs are read but
        // ignored.
        if (stopped) return;
        // Cards sharing a code are each replayed over the same lines, from their own opening
        // stock.
        for (int i : index.byCode.value(code)) {
            each(i, index.cards[i], ReplayWeightedAverage(index.cards[i], lines, correct));
            done[i] = true;
        }
        // Progress is reported after every 256 codes, and an answer of false stops the work. The
        // divisor is not zero, as an empty card list has returned already.
        if (progress && (++codes % 256) == 0) stopped = !progress(double(codes) / index.byCode.size());
    });
    // A stop asked for by `progress` still answers true, because no query failed; cards without
    // lines are then not reported.
    if (!ok || stopped) return ok;
    // Cards without any line still get a replay, which holds just their opening stock and price.
    for (int i = 0; i < index.cards.size(); ++i)
        if (!done[i]) each(i, index.cards[i], ReplayWeightedAverage(index.cards[i], {}, correct));
    if (progress) progress(1.0);
    return true;
}

bool ReplayFifoList(const StockListFilter& f, bool correct, const FifoEach& each,
                    const std::function<bool(double)>& progress) {
    CardIndex index(f);
    if (!index.ok) return false;
    if (index.cards.isEmpty()) return true;
    QVector<bool> done(index.cards.size(), false);
    QVariantList p;
    // Sorting by side before date brings a code's receipts ahead of its issues, each in the date
    // and ID order that LoadFifoLines uses.
    const QString sql = ListLinesSelect(f, ", " + FifoSide() + " AS side", "side, s.Data, s.ID", &p);
    auto makeLine = [](const TDataSet& ds) {
        StockLine l = LineOf(ds);
        // the side travels in the direction field: "P" receipts, "R" issues, "" neither
        const qint64 side = ds.Int("side");
        l.pr = side == 0 ? "P" : (side == 1 && l.typ != "VRR" ? "R" : "");
        return l;
    };
    int codes = 0;
    bool stopped = false;
    const bool ok = ReadRuns(sql, p, makeLine, [&](const QString& code, const QList<StockLine>& lines) {
        if (stopped) return;
        // Splitting keeps the order of the query within each list; lines with an empty direction
        // are dropped.
        QList<StockLine> receipts, issues;
        for (const StockLine& l : lines) {
            if (l.pr == "P") receipts << l;
            else if (l.pr == "R") issues << l;
        }
        for (int i : index.byCode.value(code)) {
            each(i, index.cards[i], ReplayFifo(index.cards[i], receipts, issues, correct));
            done[i] = true;
        }
        if (progress && (++codes % 256) == 0) stopped = !progress(double(codes) / index.byCode.size());
    });
    if (!ok || stopped) return ok;
    for (int i = 0; i < index.cards.size(); ++i)
        if (!done[i]) each(i, index.cards[i], ReplayFifo(index.cards[i], {}, {}, correct));
    if (progress) progress(1.0);
    return true;
}

// ---- cost corrections -------------------------------------------------------------------------

bool WriteAverageCorrection(const StockCard& card, const AverageReplay& r, QString* error) {
    Transaction tx;
    for (const AverageRow& row : r.rows) {
        if (!row.corrected) continue;
        if (!UpdateRowById("spec", {{"Cz", row.average}, {"Akt", "T"}}, row.lineId)) {
            if (error) *error = LastExecError;
            return false;
        }
    }
    // The card takes the final average even when no line was corrected, provided it differs at the
    // precision of purchase prices. The gross price is derived anew so that the pair stays in
    // step.
    if (!card.id.isEmpty() &&
        RoundTo(PurchasePriceDecimals, card.cz) != RoundTo(PurchasePriceDecimals, r.average)) {
        if (!UpdateRowById("towary",
                           {{"Cz", r.average}, {"CzB", GrossFromNet2(r.average, card.vat)},
                            {"Akt", "T"}},
                           card.id)) {
            if (error) *error = LastExecError;
            return false;
        }
    }
    if (!tx.Commit()) {
        if (error) *error = LastExecError;
        return false;
    }
    return true;
}

bool WriteFifoCorrection(const QList<CostWrite>& writes, QString* error) {
    // With nothing to write no transaction is opened, and the answer is success.
    if (writes.isEmpty()) return true;
    Transaction tx;
    for (const CostWrite& w : writes) {
        const double price = R2(w.price);
        Row values{{"Cz", price}, {"Akt", "T"}};
        // For these kinds of line the same price also goes into `Cn`; for other kinds `Cn` stays
        // untouched.
        if (w.typ == "PW" || w.typ == "RW" || w.typ.startsWith("MM")) values << qMakePair(QString("Cn"), QVariant(price));
        if (!UpdateRowById("spec", values, w.lineId)) {
            if (error) *error = LastExecError;
            return false;
        }
    }
    if (!tx.Commit()) {
        if (error) *error = LastExecError;
        return false;
    }
    return true;
}

}  // namespace trovela
