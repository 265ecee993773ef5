/*
 * Builds the SQL of the sales analyses and shapes the fetched rows into grids, totals and chart
 * figures. A function ending in Job returns a statement with its bound values and runs nothing;
 * its partner ending in From takes the fetched rows and does the arithmetic. The two halves meet
 * only in the order of the selected columns, which the second half reads by position, so both must
 * change together. Larger results keep their rows in a holder shared by the grid's callbacks,
 * which write a cell's text when asked for it. Amounts are mostly rounded before they are added,
 * so that totals agree with the cells.
 */
#include "registers/analyses/SalesAnalyses.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <QHash>
#include <QThreadPool>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/SqlRounding.h"
#include "core/Texts.h"
#include "core/Values.h"

namespace trovela {

namespace {

// The dialect is asked for at each call rather than kept, and the SQL helpers below branch on it.
SqlDialect Dialect() { return DialectOfTag(0); }

// A row's value read in place (no copy of it made).
const QVariant& At(const QVector<QVariant>& row, int i) {
    // The static empty value gives an index outside the row something lasting to refer to, so a
    // short row reads as empty fields instead of running past its end.
    static const QVariant none;
    return i >= 0 && i < row.size() ? row[i] : none;
}
QString Text(const QVector<QVariant>& row, int i) {
    // Null and empty text come out the same, so comparisons and hash keys built from this cannot
    // tell them apart.
    const QVariant& v = At(row, i);
    return v.isNull() ? QString() : v.toString();
}
double Num(const QVector<QVariant>& row, int i) { return VariantToFloat(At(row, i)); }

// A shown amount read back: thousands separators dropped, the decimal comma taken.
double ReadBack(const QString& text, int decimals) {
    QString t = text;
    t.remove(ThousandsSeparator).remove(' ').remove('%');
    const double v = VariantToFloat(t);
    // Three decimals must be asked for explicitly; any other value of decimals rounds to two.
    return decimals == 3 ? VariantRound3(v) : VariantRound2(v);
}

QString Sum5(const QString& prefix = {}) {
    QStringList s;
    for (int i = 0; i <= 4; ++i) s << "COALESCE(" + prefix + "N" + QString::number(i) + ", 0)";
    return "(" + s.join(" + ") + ")";
}

// Adds one placeholder, so the caller must append the group to its values at the same point. The
// column is used both outside and inside the subquery and must therefore exist under one name in
// both tables, as Alias and Nazw do.
QString LiveGroupClients(const QString& column) {
    return column + " IN (SELECT " + column + " FROM " + Tab("klienci") +
           " WHERE Anul <> 'T' AND Gr = ?)";
}

}  // namespace

namespace {
QThreadPool& FreeingPool() {
    static QThreadPool pool;
    // Initialising a static runs the setting once, on the first call, before the pool is handed to
    // anyone. With a single thread the queued frees run one after another.
    static const bool one = (pool.setMaxThreadCount(1), true);
    Q_UNUSED(one);
    return pool;
}
}  // namespace

// Blocks the calling thread until the queued frees have finished. Frees queued after it returns
// are not covered.
void WaitForOffScreenFrees() { FreeingPool().waitForDone(); }

// Moves the work, with whatever it captured, to the single worker thread, so a large result can be
// released without holding up the caller. The function must not touch anything that belongs to the
// calling thread.
void FreeOffScreen(std::function<void()> free) {
    QThreadPool& pool = FreeingPool();
    pool.start([free = std::move(free)]() mutable {
        free();
        // Dropping the function here destroys its captures on the worker at once, instead of
        // whenever the pool disposes of the task.
        free = nullptr;
    });
}

// Positions count from 1 in all three forms. With n = 6 a stored date such as 20240315 yields
// 202403, the month key that the regularity and monthly analyses group by.
QString LeadingChars(const QString& expr, int n) {
    switch (Dialect()) {
        case SqlDialect::Firebird:
            return QString("SUBSTRING(%1 FROM 1 FOR %2)").arg(expr).arg(n);
        case SqlDialect::SQLite:
            return QString("substr(%1, 1, %2)").arg(expr).arg(n);
        default:
            return QString("SUBSTRING(%1, 1, %2)").arg(expr).arg(n);
    }
}

// Without this an empty rate would make the whole product null and drop the line from a SUM, and a
// zero rate would wipe out its amount. The column may itself be an expression, and its text is
// repeated three times.
QString RateOrOneSql(const QString& column) {
    return "(CASE WHEN " + column + " IS NULL OR " + column + " = 0 THEN 1 ELSE " + column +
           " END)";
}

// The same text has to stand in SELECT, GROUP BY and ORDER BY, which is why the callers keep the
// result in one variable instead of naming the column again.
QString GroupableText(const QString& column) {
    return Dialect() == SqlDialect::Firebird ? "CAST(" + column + " AS VARCHAR(255))" : column;
}

// ---- Sales and profitability --------------------------------------------------------------------

TSqlJob SalesProfitJob(const TSalesProfitFilter& f) {
    // The switch moves only the period test. The rows are ordered by DWy in both cases.
    const QString date = f.bySaleDate ? "DSp" : "DWy";
    QStringList c{date + " >= ? AND " + date + " <= ?", "Typ NOT IN ('PRO', 'VZA', 'VWE', 'VRR')"};
    QVariantList p{DateToStoredText(f.from), DateToStoredText(f.to)};
    // A document with RejPAR filled is dropped unless its own Typ is PAR, so a sale present both
    // as a PAR and as a document pointing to it is counted from the PAR.
    if (f.withoutFiscalised) c << "NOT (COALESCE(RejPAR, '') <> '' AND Typ <> 'PAR')";
    // The four selections exclude one another, and any other value adds no condition, leaving the
    // kinds allowed by the first conditions.
    if (f.selection == 1) c << "COALESCE(RejPAR, '') = '' AND Typ LIKE 'V%'";
    if (f.selection == 2) c << "Typ = 'PAR'";
    if (f.selection == 3) c << "Typ LIKE 'K%'";
    if (f.selection == 4) c << "COALESCE(RejPAR, '') = '' AND Typ LIKE 'R%'";
    // An empty value means no restriction. The condition and its value are added together, which
    // keeps the placeholders and the bound values in the same order.
    auto eq = [&](const char* column, const QString& v) {
        if (v.isEmpty()) return;
        c << QString(column) + " = ?";
        p << v;
    };
    eq("Rej", f.registerSymbol);
    eq("Alias", f.alias);
    eq("OW", f.agent);
    eq("UZ", f.user);
    if (!f.group.isEmpty()) {
        c << LiveGroupClients("Alias");
        p << f.group;
    }
    // The half-cent tolerance absorbs binary fractions: 100.00 against 99.996 differs by 0.004 and
    // counts as paid, while 99.99 leaves 0.01 and does not.
    if (f.onlyPaid) c << "ABS(COALESCE(Wart, 0) - COALESCE(Zap, 0)) < 0.005";
    c << "Anul <> 'T'";
    // SalesProfitFrom reads these columns by number, from ID at 0 to OW at 24. A column inserted
    // in the middle would shift all the figures after it, so new ones belong at the end.
    return {"SELECT ID, Typ, NrR, DWy, DSp, Alias, Nazw, Wal, Kurs, N0, N1, N2, N3, N4, V1, V2, "
            "V4, Wart, Zap, Koszt, Przedp, WWart, PrRab, UZ, OW FROM " +
                Tab("faktury") + " WHERE " + c.join(" AND ") + " ORDER BY DWy, Rej, Nr, ID",
            p};
}

// Goes through the documents once, and the holder's rows, its figures and out.shown all keep the
// same index. That shared index is what lets the cell callback and CurrencySummaryRow find a
// document's figures by its grid row.
TSalesProfit SalesProfitFrom(const TSqlRows& rows, const TSalesProfitFilter& f) {
    // Each document's figures worked once; its cells written when the grid shows them.
    struct TDocument {
        double g = 0, o = 0, n = 0, c = 0, profit = 0, b = 0, r = 0, vat = 0;
        int lines = 1;
    };
    struct TDocuments {
        TSqlRows rows;
        QVector<TDocument> documents;
        QStringList totals;
        bool bySaleDate = false;
    };
    // Both grid callbacks capture this holder, so the rows and figures live on after the function
    // returns, for as long as a callback does.
    auto made = MakeFreedOffScreen<TDocuments>();
    made->rows = rows;
    made->bySaleDate = f.bySaleDate;
    made->documents.reserve(rows.size());
    // Counts breaks, not lines: a text with two breaks takes three lines, hence the + 1 at the
    // uses below, or + 2 where the cell joins two texts with a break of its own.
    auto breaks = [](const QString& t) { return int(t.count(QChar('\n'))); };
    TSalesProfit out;
    out.shown.reserve(rows.size());
    double G = 0, O = 0, N = 0, C = 0, V = 0;
    for (const QVector<QVariant>& d : rows) {
        const QString typ = Text(d, 1);
        // Rounding comes before the zero test, so a rate too small for four decimals also counts
        // as 1.
        const double r = RateOrOne(VariantRound4(At(d, 8)));
        const QString wal = Text(d, 7);
        // Keeps the currencies in the order first met, each once; an empty currency is an entry
        // too.
        if (!out.currencies.contains(wal)) out.currencies << wal;
        double c = VariantRound2(At(d, 19));
        // Cost is compared with gross here, so VAT is added to it. The whole cost takes one rate,
        // with N1 tested before N2: at a rate of 8, a cost of 100 becomes 108. A document with
        // neither amount keeps its cost unchanged.
        if (f.profitFromGross) {
            if (VariantRound2(At(d, 10)) != 0)
                c = c * (VatRatePreferential + 100) / 100;
            else if (VariantRound2(At(d, 11)) != 0)
                c = c * (VatRateBasic + 100) / 100;
        }
        // Only these two kinds add Przedp to their net and WWart to their gross; for the others
        // both additions are zero.
        const bool final = typ == "VKO" || typ == "RKO";
        const double aNet = final ? VariantRound2(At(d, 20)) : 0;
        const double aGross = final ? VariantRound2(At(d, 21)) : 0;
        double n = aNet;
        // Columns 9 to 13 are N0 to N4. Each is rounded before adding, so the net equals the sum
        // of its two-decimal parts.
        for (int i = 9; i <= 13; ++i) n += VariantRound2(At(d, i));
        const double g = VariantRound2(At(d, 17)) + aGross;
        // Works from Wart alone, without the addition made to the gross above.
        const double o = VariantRound2(Num(d, 17) - Num(d, 18));
        const double b = f.profitFromGross ? g : n;
        // The base is in the document's currency and gets converted, while the cost is taken as it
        // stands. A base of 100 at a rate of 4.3 with a cost of 300 gives a profit of 130.
        const double profit = b * r - c;
        const double vat = VariantRound2(At(d, 14)) + VariantRound2(At(d, 15)) +
                           VariantRound2(At(d, 16));
        // The lines of the row's highest cell, from the texts' line breaks (the amounts have
        // none).
        const QString alias = Text(d, 5), name = Text(d, 6);
        // Mirrors the texts built in the cell callback below: the number with its date in column
        // 3, and the alias with the name in column 4. Changing what a cell shows means changing
        // this count too.
        int lines = std::max({breaks(Text(d, 2)) + 2, breaks(alias) + breaks(name) + 2,
                              breaks(Text(d, 23)) + 1, breaks(Text(d, 24)) + 1,
                              breaks(Text(d, 0)) + 1, breaks(wal) + 1});
        // Dates are formatted for measuring only if the stored text holds a break, which spares
        // the work for ordinary rows. The extra line is for the date that stands under the
        // document number.
        for (int i : {3, 4})
            if (Text(d, i).contains(QChar('\n')))
                lines = std::max(lines, breaks(StoredDateToLongText(Text(d, i))) + 1 +
                                            (i == (f.bySaleDate ? 4 : 3) ? 1 : 0));
        if (Text(d, 22).contains(QChar('\n')))
            lines = std::max(lines, breaks(FormatAmount(At(d, 22))) + 1);
        // Testing the rounded profit keeps 0.004, shown as 0.00, off the list. The size is read
        // before the append below, so it is this document's own row index.
        if (RoundTo(2, profit) > 0) out.profitRows << made->documents.size();  // as shown
        made->documents << TDocument{g, o, n, c, profit, b, r, vat, lines};
        // Holds the figures at their two shown decimals, the rate included, for CurrencySummaryRow
        // to add up.
        out.shown << TSalesProfit::Shown{RoundTo(2, g), RoundTo(2, o), RoundTo(2, n), RoundTo(2, c),
                                         RoundTo(2, r)};
        // Amounts are converted and rounded per document before adding, so documents in different
        // currencies can share one total. The cost is added without a rate, as in the profit
        // above.
        G += VariantRound2(g * r);
        O += VariantRound2(o * r);
        N += VariantRound2(n * r);
        C += c;
        V += vat;
    }
    // Twenty entries match the grid's twenty columns. Those not set below stay empty in the totals
    // row.
    QStringList totals(20);
    totals[4] = "Razem (wszystkie waluty)";
    totals[5] = FormatAmount(G);
    totals[6] = FormatAmount(O);
    totals[7] = FormatAmount(N);
    totals[8] = FormatAmount(C);
    totals[9] = FormatAmount((f.profitFromGross ? G : N) - C);
    totals[10] = N != 0 ? FormatGrouped1(ProfitPercent("R", VariantRound2(C), VariantRound2(N), 1)) +
                              " %"
                        : FormatGrouped1(0) + "%";
    totals[14] = FormatAmount(V);
    made->totals = totals;
    TAnalysisGrid& grid = out.grid;
    // The totals come straight after the last document, so their row index equals the number of
    // documents, and an empty result still has this one row.
    grid.totalsRow = int(made->documents.size());
    grid.count = grid.totalsRow + 1;
    grid.columns = 20;
    grid.cell = [made](int row, int column) -> QString {
        // Must come first, since the totals row has no entry in the documents or the rows.
        if (row >= made->documents.size()) return made->totals.value(column);
        const TDocument& x = made->documents[row];
        const QVector<QVariant>& d = made->rows[row];
        switch (column) {
            case 0: return QString::number(row + 1);
            case 1: return StoredDateToLongText(Text(d, 3));
            case 2: return StoredDateToLongText(Text(d, 4));
            case 3: return Text(d, 2) + "\n" + StoredDateToLongText(Text(d, made->bySaleDate ? 4 : 3));
            case 4: return Text(d, 5) + "\n" + Text(d, 6);
            case 5: return FormatAmount(x.g);
            case 6: return FormatAmount(x.o);
            case 7: return FormatAmount(x.n);
            case 8: return FormatAmount(x.c);
            case 9: return FormatAmount(x.profit);
            case 10:
                // Compares the cost with the converted base, because the cost carries no rate. A
                // zero cost leaves the cell empty.
                return x.c != 0 ? FormatGrouped1(ProfitPercent("R", x.c, x.b * x.r, 1)) + "%"
                                : QString();
            case 11: return FormatAmount(At(d, 22)) + "%";
            case 12: return Text(d, 23);
            case 13: return Text(d, 24);
            case 14: return FormatAmount(x.vat);
            case 15: return Text(d, 0);
            case 16: return Text(d, 5);
            case 17: return Text(d, 6);
            case 18: return Text(d, 7);
            case 19: return FormatAmount(x.r);
            default: return {};
        }
    };
    // Document rows return the height counted earlier. The totals row is measured from its texts
    // on request.
    grid.lines = [made, breaks](int row) {
        if (row < made->documents.size()) return made->documents[row].lines;
        int lines = 1;
        for (const QString& t : made->totals) lines = std::max(lines, breaks(t) + 1);
        return lines;
    };
    return out;
}

QStringList CurrencySummaryRow(const TSalesProfit& profit, const QString& caption,
                               bool profitFromGross) {
    const TAnalysisGrid& grid = profit.grid;
    // The caption is returned as given, but compared trimmed, so a caption of blanks picks the
    // documents without a currency.
    const QString wal = caption.trimmed();
    double W = 0, D = 0, GP = 0, NP = 0, CP = 0;
    // The figures as the rows show them (the rate too, with its two shown decimals).
    for (int i = 0; i < grid.RowCount() && i < profit.shown.size(); ++i) {
        if (i == grid.totalsRow) continue;
        // Column 18 is the currency as SalesProfitFrom writes it; moving that column there would
        // break the match here.
        if (grid.Cell(i, 18) != wal) continue;
        const TSalesProfit::Shown& v = profit.shown[i];
        W += v.gross;
        D += v.due;
        // Gross and due stay in the row's currency, while the figures for the profit are
        // converted: a gross of 100.00 at 4.30 adds 100 to the first sum and 430 to this one.
        GP += VariantRound2(v.gross * v.rate);
        NP += VariantRound2(v.net * v.rate);
        CP += v.cost;
    }
    // A net sum of zero, including the case where no row matched, gives 0 without asking for a
    // percentage.
    const double profitability = NP != 0 ? RoundTo(1, ProfitPercent("R", CP, NP, 1)) : 0;
    return {caption, FormatAmount(W), FormatAmount(D),
            FormatAmount((profitFromGross ? GP : NP) - CP), FormatAmount(profitability)};
}

// ---- Rankings -----------------------------------------------------------------------------------

TSqlJob CustomerRankingJob(const QDate& from, const QDate& to) {
    // Plain sums per client and rate: the rates are converted, the clients summed and ranked in
    // CustomerRankingFrom (a sum ignores empty fields, as the COALESCE of each line would).
    return {"SELECT Alias, NIP, Kurs, SUM(Wart), SUM(Zap), SUM(N0), SUM(N1), SUM(N2), SUM(N3), "
            "SUM(N4), SUM(Koszt), COUNT(ID) FROM " +
                Tab("faktury") +
                " WHERE Typ NOT LIKE 'ZA%' AND Typ NOT LIKE 'MM%' AND Typ NOT IN ('VZA', 'PRO', "
                "'VWE', 'PW', 'RW') AND NOT (COALESCE(RejPAR, '') <> '' AND Typ LIKE 'V%') AND "
                "DSp >= ? AND DSp <= ? AND Anul <> 'T' GROUP BY Alias, NIP, Kurs",
            {DateToStoredText(from), DateToStoredText(to)}};
}

// The order by ID matters: CustomerRankingFrom keeps the first card it meets, so the lowest ID
// wins when several share an alias or tax number.
TSqlJob ClientCardsJob() {
    return {"SELECT Alias, NIP, Nazw, Nazw2, Gr FROM " + Tab("klienci") +
                " WHERE Anul <> 'T' ORDER BY ID",
            {}};
}

TCustomerRanking CustomerRankingFrom(const TSqlRows& sums, const TSqlRows& clients,
                                     bool maySeeProfitability, int top) {
    QHash<QString, int> byAlias, byNip;
    for (int i = 0; i < clients.size(); ++i) {
        // Later cards with an alias or number already seen are passed over, which makes the choice
        // depend on the query's order.
        if (!byAlias.contains(Text(clients[i], 0))) byAlias.insert(Text(clients[i], 0), i);
        if (!byNip.contains(Text(clients[i], 1))) byNip.insert(Text(clients[i], 1), i);
    }
    TCustomerRanking out;
    double SWa = 0, SNet = 0, SKo = 0, SZysk = 0, SDue = 0;
    // Each client's sums, the rates converted (0 or empty counted as 1).
    struct TClientSums {
        QString alias, nip;
        double gross = 0, wa = 0, zap = 0, net = 0, zysk = 0, ko = 0;
    };
    QList<TClientSums> ranked;
    // The query groups by rate as well, so a client billed at three rates arrives as three rows;
    // this maps the alias and tax number to one entry. It stores an index, since the list may move
    // its elements as it grows.
    QHash<std::pair<QString, QString>, int> at;
    for (const QVector<QVariant>& r : sums) {
        const std::pair<QString, QString> key{Text(r, 0), Text(r, 1)};
        auto it = at.constFind(key);
        if (it == at.cend()) {
            it = at.insert(key, ranked.size());
            ranked << TClientSums{key.first, key.second};
        }
        TClientSums& c = ranked[*it];
        const double rate = Num(r, 2);
        // Adds the group's document count from column 11, not 1 per row: a group of three
        // documents without a rate raises the figure by 3.
        if (rate == 0) out.withoutRate += int(Num(r, 11));  // also an empty rate
        const double k = rate == 0 ? 1 : rate;
        const double net = Num(r, 5) + Num(r, 6) + Num(r, 7) + Num(r, 8) + Num(r, 9);
        // The unconverted sum serves only the ranking order, the converted one below it is shown.
        // A sum of 100 at a rate of 4 adds 100 here and 400 there.
        c.gross += Num(r, 3);
        c.wa += Num(r, 3) * k;
        c.zap += Num(r, 4) * k;
        c.net += net * k;
        // The net is converted and the cost is not, the same treatment as in SalesProfitFrom.
        c.zysk += net * k - Num(r, 10);
        c.ko += Num(r, 10);
    }
    // By the unconverted gross sum, a tie by alias and tax number; the first N.
    std::sort(ranked.begin(), ranked.end(), [](const TClientSums& a, const TClientSums& b) {
        // Alias and tax number together are unique in the list, so no two entries tie completely
        // and the cut below picks the same clients on each run.
        if (a.gross != b.gross) return a.gross > b.gross;
        if (a.alias != b.alias) return a.alias < b.alias;
        return a.nip < b.nip;
    });
    // A top of zero or less still leaves one client. Cutting before the loop below means that the
    // totals cover the listed clients only.
    if (ranked.size() > std::max(1, top)) ranked.resize(std::max(1, top));
    int t = 0;
    for (const TClientSums& r : ranked) {
        ++t;
        const double wa = r.wa, zap = r.zap, net = r.net, zysk = r.zysk, ko = r.ko;
        const QString alias = r.alias, nip = r.nip;
        // The tax number is tried only for documents without an alias. An alias with no live card
        // gives -1 rather than falling back to the number.
        const int card = !alias.isEmpty() ? byAlias.value(alias, -1) : byNip.value(nip, -1);
        const QVector<QVariant> none;
        // Without a card the reference points to the empty row, whose missing columns read as
        // empty texts.
        const QVector<QVariant>& c = card >= 0 ? clients[card] : none;
        QString profitability;
        // Profit as a percentage of cost: 50 on a cost of 200 gives 25. A zero cost, or a user
        // without the right, leaves it empty.
        if (ko != 0 && maySeeProfitability) profitability = FormatAmount(zysk * 100 / ko) + " %";
        out.grid.rows << QStringList{QString::number(t),
                                     alias + "\n" + (Text(c, 2) + " " + Text(c, 3)).trimmed(),
                                     Text(c, 4),
                                     FormatAmount(wa),
                                     FormatAmount(net),
                                     FormatAmount(ko),
                                     FormatAmount(zysk),
                                     profitability,
                                     FormatAmount(wa - zap)};
        // One bar per listed client in ranking order; the totals row gets none.
        out.bars << VariantRound2(net);
        // Adds the rounded figures, so each total equals the sum of the cells above it.
        SWa += VariantRound2(wa);
        SNet += VariantRound2(net);
        SKo += VariantRound2(ko);
        SZysk += VariantRound2(zysk);
        SDue += VariantRound2(wa - zap);
    }
    // The percentage is worked from the totals, not averaged over the clients: a net of 300 on a
    // cost of 200 gives 50.
    QStringList totals{"",
                       "RAZEM",
                       "",
                       FormatAmount(SWa),
                       FormatAmount(SNet),
                       FormatAmount(SKo),
                       FormatAmount(SZysk),
                       SKo != 0 && maySeeProfitability ? FormatAmount((SNet - SKo) * 100 / SKo)
                                                       : QString(),
                       FormatAmount(SDue)};
    // Read before the append, when the size is the index the totals row is about to take.
    out.grid.totalsRow = out.grid.rows.size();
    out.grid.rows << totals;
    return out;
}

TSqlJob GoodsRankingJob(const TGoodsRankingOptions& o) {
    const QString p = o.gross ? "CB" : "CN";
    // The key forms the groups, the displayed text and the tie-break, so goods with equal sums
    // keep a fixed order and the cut at the top N is repeatable.
    const QString key = o.byName ? GroupableText("Nazw") : QString("Kod");
    // Value ranking uses the sum before conversion; WaPLN is selected for display and does not
    // affect the order.
    const QString order = o.byQuantity ? "SUM(il)" : "SUM(il * " + p + ")";
    // The limit is at least 1. BezKursu counts the lines in the group whose rate is empty or zero
    // and which were therefore valued at a rate of 1.
    return {"SELECT TOP " + QString::number(std::max(1, o.top)) + " SUM(il * " + p +
                ") AS Wa, SUM(il * " + p + " * " + RateOrOneSql() +
                ") AS WaPLN, SUM(il) AS iles, " + key +
                " AS Grp, SUM(CASE WHEN Kurs IS NULL OR Kurs = 0 THEN 1 ELSE 0 END) AS BezKursu "
                "FROM " +
                Tab("spec") +
                " WHERE Typ NOT LIKE 'ZA%' AND Typ NOT LIKE 'MM%' AND Typ NOT IN ('VZA', 'PRO', "
                "'VWE', 'PW', 'RW', 'PZ') AND Data >= ? AND Data <= ? AND Anul <> 'T' GROUP BY " +
                key + " ORDER BY " + order + " DESC, " + key,
            {DateToStoredText(o.from), DateToStoredText(o.to)}};
}

// Ordered by ID because GoodsRankingFrom takes the name from the first card of a code.
TSqlJob GoodsNamesJob() {
    return {"SELECT Kod, Nazw FROM " + Tab("towary") + " WHERE Anul <> 'T' ORDER BY ID", {}};
}

TGoodsRanking GoodsRankingFrom(const TSqlRows& ranking, const TSqlRows& goods,
                               const TGoodsRankingOptions& o) {
    QHash<QString, QString> names;
    for (const QVector<QVariant>& g : goods)
        if (!names.contains(Text(g, 0))) names.insert(Text(g, 0), Text(g, 1));
    TGoodsRanking out;
    double sWa = 0, sPln = 0, sIl = 0;
    int m = 0;
    for (const QVector<QVariant>& r : ranking) {
        ++m;
        const double wa = VariantRound2(At(r, 0)), pln = VariantRound2(At(r, 1)),
                     il = VariantRound3(At(r, 2));
        const QString key = Text(r, 3);
        out.withoutRate += int(Num(r, 4));
        QString shown = key;
        // Ranking by name already has the name as its key. Ranking by code adds the card's name on
        // a second line, and a code without a live card is shown alone.
        if (!o.byName && names.contains(key)) shown += "\n" + names.value(key);
        // Has to precede the append below, as the current size is the index of the row being
        // added. Quantity ranking marks column 4, value ranking column 3.
        out.grid.marked << std::pair{out.grid.rows.size(), o.byQuantity ? 4 : 3};
        out.grid.rows << QStringList{QString::number(m), shown, FormatAmount(wa),
                                     FormatAmount(pln), FormatQuantity(il)};
        out.bars << wa;
        sWa += wa;
        sPln += pln;
        sIl += il;
    }
    out.grid.totalsRow = out.grid.rows.size();
    out.grid.rows << QStringList{"", "RAZEM", FormatAmount(sWa), FormatAmount(sPln),
                                 FormatQuantity(sIl)};
    return out;
}

QString RankingRateNote(int documents) {
    return documents > 0 ? "Dokumenty bez kursu waluty (liczone po kursie 1): " +
                               QString::number(documents)
                         : QString();
}

// ---- Sales structure over time ------------------------------------------------------------------

TSqlJob SalesYearJob(const TSalesYearFilter& f) {
    const QString P = f.gross ? "CB" : "CN";
    const QString k = RateOrOneSql();
    // The two placeholders of the period come first, so the value list must start with the two
    // dates.
    QStringList c{"Data >= ? AND Data <= ?", "PR = 'R'",
                  f.withReservations ? "Typ NOT IN ('PRO', 'VZA', 'VWE')"
                                     : "Typ NOT IN ('BUF', 'PRO', 'VZA', 'VWE')"};
    const QString y = QString::number(f.year);
    // Stored dates are yyyymmdd texts, so comparing them as text follows the calendar: 2024 gives
    // 20240101 to 20241231, both included.
    QVariantList p{y + "0101", y + "1231"};
    auto eq = [&](const char* column, const QString& v) {
        if (v.isEmpty()) return;
        c << QString(column) + " = ?";
        p << v;
    };
    eq("Kod", f.code);
    // The name is matched by a pattern, unlike the equality tests around it.
    if (!f.name.isEmpty()) {
        c << LikeCI("Nazw");
        p << LikePattern(f.name);
    }
    eq("Mag", f.warehouse);
    eq("Alias", f.alias);
    if (!f.clientGroup.isEmpty()) {
        c << LiveGroupClients("Alias");
        p << f.clientGroup;
    }
    // Lines carry no goods group of their own in this query, so the group is resolved through the
    // live cards to a set of codes.
    if (!f.goodsGroup.isEmpty()) {
        c << "Kod IN (SELECT Kod FROM " + Tab("towary") + " WHERE Gr = ? AND Anul <> 'T')";
        p << f.goodsGroup;
    }
    eq("UZ", f.user);
    // The second condition leaves lines with a negative quantity on VKO documents out of all five
    // sums.
    c << "Anul <> 'T'" << "NOT (il < 0 AND Typ = 'VKO')";
    // WAN uses the net price even when gross is asked for, because SalesYearCells sets it against
    // the cost for measures 3 and 4. The columns are read there by position.
    return {"SELECT Data, SUM(il * " + P + " * " + k + ") AS WAPLN, SUM(il * " + P +
                ") AS WA, SUM(il * CN * " + k + ") AS WAN, SUM(il) AS IL, SUM(il * Cz) AS Ko "
                "FROM " +
                Tab("spec") + " WHERE " + c.join(" AND ") + " GROUP BY Data",
            p};
}

// MonthTotals and YearTotal read this text back and add it, so changing a format here changes the
// totals as well as the look of the cells.
QString YearCellText(double value, int measure) {
    if (measure <= 1) return FormatGrouped0(value);
    if (measure <= 3) return FormatQuantity(value);
    return FormatGrouped1(value);
}

TYearCells SalesYearCells(const TSqlRows& rows, int measure) {
    TYearCells cells;
    for (const QVector<QVariant>& r : rows) {
        const QString d = Text(r, 0);
        // From 20240315 this takes 03 and 15, which lands in cells[2][14]. Text that is no number
        // turns into 0 and is skipped by the range test.
        const int m = d.mid(4, 2).toInt(), day = d.mid(6, 2).toInt();
        if (m < 1 || m > 12 || day < 1 || day > 31) continue;
        // A day without rows keeps an empty optional, which is distinct from a day whose sales
        // come to zero; the averages count only the filled ones.
        std::optional<double>& cell = cells[m - 1][day - 1];
        const double before = cell.value_or(0);
        const double wan = Num(r, 3), ko = Num(r, 5);
        switch (measure) {
            case 0: cell = VariantRound2(before) + VariantRound2(At(r, 1)); break;
            case 1: cell = VariantRound2(before) + VariantRound2(At(r, 2)); break;
            case 2: cell = VariantRound3(before) + VariantRound3(At(r, 4)); break;
            case 3: cell = before + (wan - ko); break;
            // A percentage cannot be added up, so it replaces the cell where the other measures
            // accumulate.
            default: cell = RoundTo(1, ProfitPercent("R", ko, wan, 1)); break;
        }
    }
    return cells;
}

// Adds the cells as displayed, by formatting each and reading the text back, so that a month's
// total agrees with the column a user would add by hand.
std::array<double, 12> MonthTotals(const TYearCells& cells, int measure) {
    std::array<double, 12> out{};
    for (int m = 0; m < 12; ++m) {
        double s = 0;
        int k = 0;
        for (const auto& cell : cells[m]) {
            if (!cell) continue;
            s += ReadBack(YearCellText(*cell, measure), 3);
            ++k;
        }
        // Percentages are averaged over the days that have one: 10 and 20 give 15 however many
        // empty days the month holds. The count test avoids dividing by zero in an empty month.
        if (measure == 4 && k > 0) s /= k;
        out[m] = s;
    }
    return out;
}

double YearTotal(const TYearCells& cells, int measure) {
    // The yearly percentage averages the days, not the months. One day at 10 in one month and
    // three days at 30 in another give 100 / 4 = 25, where averaging the months would give 20.
    if (measure == 4) {
        double s = 0;
        int k = 0;
        for (const auto& month : cells)
            for (const auto& cell : month)
                if (cell) {
                    s += ReadBack(YearCellText(*cell, measure), 3);
                    ++k;
                }
        return k ? s / k : 0;
    }
    double total = 0;
    // Rounding the running sum at each step stops binary remainders from building up over twelve
    // months.
    for (double s : MonthTotals(cells, measure)) total = VariantRound2(total) + VariantRound2(s);
    return total;
}

// Uses the same PR and reservation tests as SalesYearJob, but takes no filters besides the day and
// the reservations switch.
TSqlJob SalesDayJob(const QDate& day, bool withReservations) {
    return {"SELECT * FROM " + Tab("spec") + " WHERE Data = ? AND " +
                (withReservations ? "Typ NOT IN ('PRO', 'VZA', 'VWE')"
                                  : "Typ NOT IN ('PRO', 'BUF', 'VZA', 'VWE')") +
                " AND PR = 'R' AND Anul <> 'T' ORDER BY ID",
            {DateToStoredText(day)}};
}

// ---- Regularity --------------------------------------------------------------------------------

QStringList RegularityMonthKeys(const QDate& today) {
    QStringList keys;
    // Newest month first, so index 0 is the current month: in March 2024 the keys run from 202403
    // back to 202304. Going back from the 31st skips no month, as Qt moves a missing day to the
    // month's last one.
    for (int k = 0; k < 12; ++k) keys << today.addMonths(-k).toString("yyyyMM");
    return keys;
}

TSqlJob RegularityClientsJob() {
    return {"SELECT Alias, Nazw, Kodp, Mias, Ulic, T1, T2, Mail FROM " + Tab("klienci") +
                " WHERE Anul <> 'T' ORDER BY Alias, ID",
            {}};
}

TSqlJob RegularityCountsJob(const QDate& today, const QString& group, const QString& agent) {
    const QString month = LeadingChars("DWy", 6);
    QString sql = "SELECT Alias, " + month + " AS Mc, COUNT(ID) AS Il FROM " + Tab("faktury") +
                  " WHERE DWy > ? AND Anul <> 'T' AND Typ NOT IN ('PRO', 'VRR', 'VWE')";
    // The period opens mid-month: for 15 March 2024 it takes dates after 20230315. The rest of
    // March 2023 is thus counted under 202303, a key outside the twelve, and RegularityFrom drops
    // it.
    QVariantList p{DateToStoredText(today.addYears(-1))};
    if (!group.isEmpty()) {
        sql += " AND " + LiveGroupClients("Alias");
        p << group;
    }
    if (!agent.isEmpty()) {
        sql += " AND OW = ?";
        p << agent;
    }
    // Grouping repeats the expression used in SELECT, so its rows are one per client and month.
    return {sql + " GROUP BY Alias, " + month, p};
}

QList<TRegularityRow> RegularityFrom(const TSqlRows& clients, const TSqlRows& counts,
                                     const QStringList& keys) {
    QHash<QString, std::array<int, 12>> byAlias;
    for (const QVector<QVariant>& c : counts) {
        const int k = keys.indexOf(Text(c, 1));
        if (k < 0) continue;
        // A first access creates twelve zeros, so the counts can be added without preparing the
        // entry.
        byAlias[Text(c, 0)][k] += int(Num(c, 2));
    }
    QList<TRegularityRow> out;
    out.reserve(clients.size());
    for (const QVector<QVariant>& c : clients) {
        TRegularityRow r;
        r.alias = Text(c, 0);
        r.name = FirstLine(Text(c, 1));
        // Empty fields keep their line, so each detail stands at a fixed position in the text.
        r.info = QStringList{Text(c, 2), Text(c, 3), Text(c, 4), Text(c, 5), Text(c, 6),
                             Text(c, 7)}
                     .join("\n");
        // A client without documents gets twelve zeros, which keeps inactive clients in the
        // result.
        r.counts = byAlias.value(r.alias);
        out << r;
    }
    return out;
}

TSqlJob RegularityDocumentsJob(const QString& alias) {
    return {"SELECT NrR, DWy, Wart, Wal FROM " + Tab("faktury") +
                " WHERE Alias = ? AND Typ NOT IN ('PRO', 'VRR', 'VZA', 'VWE') AND Anul <> 'T' "
                "ORDER BY DWy DESC, ID",
            {alias}};
}

// ---- By client and goods -----------------------------------------------------------------------

namespace {

// Appends its values to p in the order of its placeholders. A caller whose statement has a
// placeholder ahead of this text must put that value in front itself, as ClientGoodsJob need not
// but ClientGoodsLinesJob does. For purchases the kind and agent conditions are left out.
QString ClientGoodsWhere(const TClientGoodsFilter& f, QVariantList& p) {
    const QString key = f.byName ? "Nazw" : "Alias";
    QStringList c{"DWy >= ? AND DWy <= ?", "Anul <> 'T'"};
    p << DateToStoredText(f.from) << DateToStoredText(f.to);
    if (!f.purchases)
        c << "Typ NOT IN ('VZA', 'VRR', 'PRO', 'VWE')"
          << "NOT (Typ LIKE 'V%' AND COALESCE(RejPAR, '') <> '')";
    if (!f.group.isEmpty()) {
        c << LiveGroupClients(key);
        p << f.group;
    }
    if (!f.purchases && !f.agent.isEmpty()) {
        c << "OW = ?";
        p << f.agent;
    }
    return c.join(" AND ");
}

}  // namespace

TSqlJob ClientGoodsJob(const TClientGoodsFilter& f) {
    const QString key = f.byName ? "Nazw" : "Alias";
    // Rounds inside the SQL, so the database sums amounts already at two decimals, as the C++
    // analyses do.
    auto r2 = [](const QString& e) { return RoundedSql(e, 2, Dialect()); };
    QStringList n;
    // Purchases add N0 to N3, sales N0 to N4.
    for (int i = 0; i <= (f.purchases ? 3 : 4); ++i)
        n << r2("COALESCE(N" + QString::number(i) + ", 0)");
    QString v = f.gross ? r2("COALESCE(Wart, 0)") : "(" + n.join(" + ") + ")";
    // The same addition for VKO and RKO as in SalesProfitFrom, taken from WWart for gross and
    // Przedp for net.
    if (!f.purchases)
        v += QString(" + (CASE WHEN Typ IN ('VKO', 'RKO') THEN ") +
             r2(QString("COALESCE(") + (f.gross ? "WWart" : "Przedp") + ", 0)") + " ELSE 0 END)";
    // Rounded first and tested for zero afterwards: a rate of 0.00004 becomes 0 and is then
    // counted as 1.
    const QString r = RateOrOneSql(RoundedSql("Kurs", 4, Dialect()));
    QVariantList p;
    const QString where = ClientGoodsWhere(f, p);
    const QString docs = Tab(f.purchases ? "zakupy" : "faktury");
    // The name, town and address come from the client's first document (the first entered: the
    // keys grow with time), looked up by its key once per client.
    return {"SELECT g.kk, g.cnt, g.sv, g.svp, d.Alias, d.Nazw, d.Mias, d.Ulic FROM (SELECT " + key +
                " AS kk, COUNT(ID) AS cnt, SUM(" + v + ") AS sv, SUM(" + r2("(" + v + ") * " + r) +
                ") AS svp, MIN(ID) AS fid FROM " + docs + " WHERE " + where + " GROUP BY " + key +
                ") g JOIN " + docs + " d ON d.ID = g.fid",
            p};
}

QList<TClientGoodsRow> ClientGoodsFrom(const TSqlRows& rows) {
    QList<TClientGoodsRow> out;
    for (const QVector<QVariant>& r : rows) {
        TClientGoodsRow c;
        // Column 0, the grouping key, is not read, since alias and name both come from the
        // client's first document.
        c.documents = int(Num(r, 1));
        c.value = VariantRound2(At(r, 2));
        c.valuePln = VariantRound2(At(r, 3));
        c.alias = Text(r, 4);
        c.name = Text(r, 5);
        c.city = Text(r, 6);
        c.street = Text(r, 7);
        out << c;
    }
    return out;
}

void SortClientGoods(QList<TClientGoodsRow>& rows, int order) {
    // A stable sort leaves equal rows in their earlier order, so sorting by name and then by city
    // lists each city's clients by name. Any order other than 0 to 2 sorts by value, largest
    // first.
    std::stable_sort(rows.begin(), rows.end(), [order](const auto& a, const auto& b) {
        switch (order) {
            case 0: return a.alias < b.alias;
            case 1: return a.name < b.name;
            case 2: return a.city < b.city;
            default: return a.value > b.value;
        }
    });
}

TSqlJob ClientGoodsLinesJob(const TClientGoodsFilter& f, const QString& key) {
    QVariantList p;
    const QString where = ClientGoodsWhere(f, p);
    // The key's placeholder stands before the shared conditions in the statement. Appended at the
    // end, it would shift all the values by one place.
    p.prepend(key);
    // The client's documents of the period joined to their lines, found down the lines' document
    // index (an IN of them has Firebird test every line of the firm against the documents).
    return {"SELECT Typ, Kod, Nazw, il, CN, CB, Kurs, NrR, Data FROM " + Tab("spec") +
                " JOIN (SELECT ID AS DocID FROM " + Tab(f.purchases ? "zakupy" : "faktury") +
                " WHERE " + (f.byName ? "Nazw" : "Alias") + " = ? AND " + where +
                ") d ON IDf = d.DocID WHERE Anul <> 'T' ORDER BY ID",
            p};
}

TClientGoodsDetail ClientGoodsDetailFrom(const TSqlRows& lines, const TClientGoodsFilter& f,
                                         bool sumGoods) {
    TClientGoodsDetail out;
    QHash<QString, int> byCode;
    for (const QVector<QVariant>& l : lines) {
        const QString typ = Text(l, 0);
        const double il = VariantRound3(At(l, 3));
        // Skipped before anything is added, so these lines are missing from the goods and from the
        // monthly sums alike.
        if (!f.purchases && (typ == "VKO" || typ == "RKO") && il < 0) continue;
        const double p = VariantRound2(At(l, f.gross ? 5 : 4));
        const QString code = Text(l, 1);
        const double value = VariantRound2(il * p);
        // Stays -1 when goods are not summed, so each line then becomes an entry of its own.
        const int at = sumGoods ? byCode.value(code, -1) : -1;
        if (at >= 0) {
            TClientGoodsLine& g = out.lines[at];
            // A merged entry keeps the name, price and document of its first line; the flag tells
            // that these no longer describe the whole sum.
            g.summed = true;
            g.quantity = VariantRound3(g.quantity + il);
            g.value = VariantRound2(g.value + value);
        } else {
            TClientGoodsLine g;
            g.code = code;
            g.name = Text(l, 2);
            g.quantity = il;
            g.price = p;
            // Only the unit price is converted. The value stays in the document's currency, and so
            // do the monthly sums made from it.
            g.pricePln = p * RateOrOne(VariantRound2(At(l, 6)));
            g.value = value;
            g.document = Text(l, 7) + "\n" + StoredDateToLongText(Text(l, 8));
            // Stored before the append, while the size is still the index of the entry to come.
            if (sumGoods) byCode.insert(code, out.lines.size());
            out.lines << g;
        }
        // Uses the month alone, so lines from the same month of two years fall into one slot.
        const int m = Text(l, 8).mid(4, 2).toInt();
        if (m >= 1 && m <= 12) out.months[m - 1] = VariantRound2(out.months[m - 1] + value);
    }
    double s = 0;
    for (double v : out.months) s += v;
    // Turns the months into percentage shares: 300 and 100 give 75 and 25. A sum of zero is passed
    // over, as there is nothing to divide by.
    if (s != 0)
        for (int m = 0; m < 12; ++m) out.bars[m] = int(VariantRound0(out.months[m] * 100 / s));
    return out;
}

// ---- Daily sales -------------------------------------------------------------------------------

namespace {

// Begins with AND, so it can only follow another condition. The column names are bare; a query
// that joins tables has to qualify them first.
const char* kSoldKinds =
    " AND Typ <> 'PRO' AND Typ <> 'VWE' AND Typ <> 'VRR' AND NOT (COALESCE(RejPAR, '') <> '' "
    "AND Typ <> 'PAR')";

}  // namespace

TSqlJob SalesByDayJob(const QDate& from, const QDate& to, const QString& rej,
                      bool withoutFiscalised) {
    QString w = "DWy >= ? AND DWy <= ?";
    QVariantList p{DateToStoredText(from), DateToStoredText(to)};
    if (!rej.isEmpty()) {
        w += " AND Rej = ?";
        p << rej;
    }
    if (withoutFiscalised) w += kSoldKinds;
    // The count stands at 1, N0 to N4 at 2 to 6 and Wart at 7, the positions SalesByDayFrom relies
    // on.
    return {"SELECT DWy, COUNT(ID), SUM(N0), SUM(N1), SUM(N2), SUM(N3), SUM(N4), SUM(Wart) FROM " +
                Tab("faktury") + " WHERE " + w + " AND Anul <> 'T' GROUP BY DWy ORDER BY DWy",
            p};
}

TAnalysisGrid SalesByDayFrom(const TSqlRows& rows) {
    TAnalysisGrid g;
    double count = 0, net = 0, gross = 0;
    for (const QVector<QVariant>& r : rows) {
        double n = 0;
        for (int i = 2; i <= 6; ++i) n += VariantRound2(At(r, i));
        const double b = VariantRound2(At(r, 7));
        const double c = VariantRound0(At(r, 1));
        g.rows << QStringList{StoredDateToLongText(Text(r, 0)), FormatQuantity(c),
                              FormatAmount(n), FormatAmount(b)};
        count += c;
        net += n;
        gross += b;
    }
    // An empty period shows one blank row, which puts the totals at index 1 instead of 0.
    if (rows.isEmpty()) g.rows << QStringList{"", "", "", ""};
    g.totalsRow = g.rows.size();
    g.rows << QStringList{"RAZEM", FormatGrouped0(count), FormatAmount(net), FormatAmount(gross)};
    return g;
}

TSqlJob SalesByItemJob(const QDate& from, const QDate& to, const QString& rej) {
    QString w = "f.DWy >= ? AND f.DWy <= ? AND f.Anul <> 'T' AND s.Anul <> 'T'";
    QVariantList p{DateToStoredText(from), DateToStoredText(to)};
    if (!rej.isEmpty()) {
        w += " AND f.Rej = ?";
        p << rej;
    }
    // The lines' table has a Typ column as well, so the bare name would be ambiguous in the join.
    // Both names are given the documents' alias by text replacement, which depends on how the
    // constant spells them.
    w += QString(kSoldKinds).replace("Typ", "f.Typ").replace("RejPAR", "f.RejPAR");
    const QString cols = "SELECT f.NrR, f.DWy, s.Kod, s.Nazw, s.il, s.CN, s.CB, f.Rej, f.Nr, s.ID "
                         "FROM " + Tab("faktury") + " f JOIN " + Tab("spec") + " s ON ";
    // A line that belongs to the document through its link is listed there too, once. The link
    // is empty on most lines: its range form lets the planners look the period's documents' links
    // up in the index instead of reading every line. The rows are put in the order of the
    // documents and lines here (SalesByItemFrom): an ORDER BY over both parts made SQLite walk
    // every document in that order instead of the period's by date.
    QVariantList params = p;
    // The conditions appear in both halves of the union, so their values are bound twice, in the
    // same order.
    params << p;
    // The second half leaves out lines the first has already matched, so UNION ALL repeats none.
    // The IS NULL test is needed because comparing an empty IDf with <> yields null and would lose
    // those lines.
    return {cols + "s.IDf = f.ID WHERE " + w + " UNION ALL " + cols +
                "s.IDpar >= f.ID AND s.IDpar <= f.ID WHERE (s.IDf IS NULL OR s.IDf <> f.ID) AND " +
                w,
            params};
}

TSqlJob DocumentNumberJob(const QDate& from, const QDate& to, const QString& rej, bool last) {
    QString w = "DWy >= ? AND DWy <= ? AND Anul <> 'T'";
    QVariantList p{DateToStoredText(from), DateToStoredText(to)};
    if (!rej.isEmpty()) {
        w += " AND Rej = ?";
        p << rej;
    }
    // The direction is added to all three sort keys. Reversing only some of them would make the
    // last document something other than the end of the first one's order.
    const QString dir = last ? " DESC" : "";
    return {"SELECT TOP 1 NrR FROM " + Tab("faktury") + " WHERE " + w + kSoldKinds +
                " ORDER BY Rej" + dir + ", Nr" + dir + ", ID" + dir,
            p};
}

TAnalysisGrid SalesByItemFrom(const TSqlRows& unordered) {
    // Document by document (register, number), each document's lines by their ID, rows of equal
    // keys as they came. The keys are read once per line, not at every comparison: the register
    // as its rank among the registers met (a handful), so that the sort compares texts only
    // between the lines of one document.
    struct TLine {
        int rej;
        qint64 nr;
        int row;
        double il = 0, cn = 0, cb = 0;
    };
    struct TLines {
        TSqlRows rows;
        QVector<TLine> lines;
        QStringList totals;
    };
    auto made = MakeFreedOffScreen<TLines>();
    made->rows = unordered;
    QVector<TLine>& lines = made->lines;
    lines.reserve(unordered.size());
    QHash<QString, int> rejOf;
    for (int i = 0; i < unordered.size(); ++i) {
        const QVector<QVariant>& r = unordered[i];
        const auto known = rejOf.constFind(Text(r, 7));
        // Numbers the registers provisionally in the order they are met; the current size is the
        // next free number.
        const int rej = known != rejOf.constEnd() ? *known : int(rejOf.size());
        if (known == rejOf.constEnd()) rejOf.insert(Text(r, 7), rej);
        lines << TLine{rej, At(r, 8).toLongLong(), i};
    }
    // The registers' ranks in their text order.
    QStringList registers = rejOf.keys();
    std::sort(registers.begin(), registers.end());
    QVector<int> rank(registers.size());
    // Registers met as B, A hold 0 and 1. Sorted they are A, B, so rank[1] becomes 0 and rank[0]
    // becomes 1, and the loop below swaps the provisional numbers for these.
    for (int k = 0; k < registers.size(); ++k) rank[rejOf.value(registers[k])] = k;
    for (TLine& l : lines) l.rej = rank[l.rej];
    QVector<QString> ids;
    ids.reserve(unordered.size());
    // Indexed by the original row, which l.row still points to after the sort has moved the lines.
    for (const QVector<QVariant>& r : unordered) ids << Text(r, 9);
    std::sort(lines.begin(), lines.end(), [&ids](const TLine& a, const TLine& b) {
        if (a.rej != b.rej) return a.rej < b.rej;
        if (a.nr != b.nr) return a.nr < b.nr;
        // The IDs are compared as text, not as numbers.
        const int byId = QString::compare(ids[a.row], ids[b.row]);
        if (byId != 0) return byId < 0;
        // The original position settles full ties, giving std::sort the result of a stable sort.
        return a.row < b.row;
    });
    double q = 0, wn = 0, wb = 0;
    // Runs after the sort and writes through the reference, so the rounded figures stay with their
    // line for the cell callback.
    for (TLine& l : lines) {
        const QVector<QVariant>& r = unordered[l.row];
        l.il = VariantRound3(At(r, 4));
        l.cn = VariantRound2(At(r, 5));
        l.cb = VariantRound2(At(r, 6));
        // The totals add the amounts as shown (rounded), from the numbers, not read back from
        // their texts.
        q += l.il;
        wn += RoundTo(2, l.il * l.cn);
        wb += RoundTo(2, l.il * l.cb);
    }
    made->totals = QStringList{"", "", "RAZEM", "", FormatQuantity(q), "", FormatAmount(wn), "",
                               FormatAmount(wb)};
    TAnalysisGrid g;
    g.count = int(lines.size()) + 1;
    g.columns = 9;
    g.totalsRow = int(lines.size());
    // Each line's cells written when shown.
    g.cell = [made](int row, int column) -> QString {
        // The totals have no line behind them and must be answered before the lookup below.
        if (row >= made->lines.size()) return made->totals.value(column);
        const TLine& l = made->lines[row];
        // The lines are sorted but the rows are not, so the source row is reached through l.row,
        // not through the grid's row.
        const QVector<QVariant>& r = made->rows[l.row];
        switch (column) {
            case 0: return Text(r, 0);
            case 1: return StoredDateToLongText(Text(r, 1));
            case 2: return Text(r, 2);
            case 3: return Text(r, 3);
            case 4: return FormatQuantity(l.il);
            case 5: return FormatAmount(l.cn);
            case 6: return FormatAmount(l.il * l.cn);
            case 7: return FormatAmount(l.cb);
            case 8: return FormatAmount(l.il * l.cb);
            default: return {};
        }
    };
    return g;
}

// ---- Weights -----------------------------------------------------------------------------------

TSqlJob WeightCardsJob() {
    return {"SELECT Kod, Nazw, Waga, WagaB FROM " + Tab("towary") +
                " WHERE Anul <> 'T' ORDER BY ID",
            {}};
}

TSqlJob WeightLinesJob(const QDate& from, const QDate& to, bool byName) {
    const QString key = byName ? GroupableText("Nazw") : QString("Kod");
    // The summed Waga is there for goods without a live card; WeightsFrom uses it only then.
    return {"SELECT " + key + ", SUM(il) AS sil, SUM(Waga) AS swn FROM " + Tab("spec") +
                " WHERE Data >= ? AND Data <= ? AND Anul <> 'T' GROUP BY " + key + " ORDER BY " +
                key,
            {DateToStoredText(from), DateToStoredText(to)}};
}

TAnalysisGrid WeightsFrom(const TSqlRows& lines, const TSqlRows& cards, bool byName) {
    QHash<QString, int> card;
    card.reserve(cards.size());
    for (int i = 0; i < cards.size(); ++i) {
        // The key must be the one WeightLinesJob grouped by, so both calls need the same byName.
        // The first card of a name or code wins, following the cards' order by ID.
        const QString k = Text(cards[i], byName ? 1 : 0);
        if (!card.contains(k)) card.insert(k, i);
    }
    // Each line's figures worked once; its cells written when the grid shows them.
    struct TWeights {
        TSqlRows lines;
        QVector<std::array<double, 3>> figures;  // quantity, net, gross
        QStringList totals;
        bool byName = false;
    };
    auto made = MakeFreedOffScreen<TWeights>();
    made->lines = lines;
    made->byName = byName;
    made->figures.reserve(lines.size());
    double sq = 0, sn = 0, sb = 0;
    for (const QVector<QVariant>& l : lines) {
        const double q = VariantRound3(At(l, 1));
        double net = 0, gross = 0;
        // A card's weights are per unit: a quantity of 3 at 0.125 gives 0.375. Without a card the
        // net weight is the lines' own sum and the gross stays 0.
        const auto c = card.constFind(Text(l, 0));
        if (c != card.constEnd()) {
            net = VariantRound3(q * VariantRound3(At(cards[*c], 2)));
            gross = VariantRound3(q * VariantRound3(At(cards[*c], 3)));
        } else {
            net = VariantRound3(At(l, 2));
        }
        made->figures << std::array<double, 3>{q, net, gross};
        sq += q;
        sn += net;
        sb += gross;
    }
    made->totals = QStringList{"RAZEM", "", FormatQuantity(sq), FormatQuantity(sn), FormatQuantity(sb)};
    TAnalysisGrid g;
    // An empty result shows one empty row above the totals.
    g.totalsRow = std::max(1, int(lines.size()));
    g.count = g.totalsRow + 1;
    g.columns = 5;
    g.cell = [made, totalsRow = g.totalsRow](int row, int column) -> QString {
        // Tested ahead of the size check, because the totals row also lies past the last figure
        // and would otherwise come out blank.
        if (row == totalsRow) return made->totals.value(column);
        if (row >= made->figures.size()) return {};
        switch (column) {
            // The key fills the code column or the name column, depending on what was grouped by;
            // the other stays empty.
            case 0: return made->byName ? QString() : Text(made->lines[row], 0);
            case 1: return made->byName ? Text(made->lines[row], 0) : QString();
            case 2:
            case 3:
            // Columns 2 to 4 take figures 0 to 2: quantity, net, gross.
            case 4: return FormatQuantity(made->figures[row][size_t(column - 2)]);
            default: return {};
        }
    };
    return g;
}

// ---- Monthly sales -----------------------------------------------------------------------------

TSqlJob MonthlySalesJob(int year, int fromMonth, int toMonth, const QString& alias,
                        const QString& group) {
    QStringList n;
    for (int i = 0; i <= 3; ++i) n << "COALESCE(N" + QString::number(i) + ", 0)";
    const QString net = "(" + n.join(" + ") + ")";
    const QString month = LeadingChars("DSp", 6);
    const QString y = QString::number(year);
    QString w = "Anul <> 'T' AND Typ <> 'PRO' AND Typ NOT LIKE 'ZA%' AND DSp >= ? AND DSp <= ?";
    // Days 00 and 99 enclose any real day, so no month length is needed: February to March 2024
    // becomes 20240200 to 20240399. The padding keeps the text comparison right for months 1 to 9.
    QVariantList p{y + QString::number(fromMonth).rightJustified(2, '0') + "00",
                  y + QString::number(toMonth).rightJustified(2, '0') + "99"};
    if (!alias.isEmpty()) {
        w += " AND Alias = ?";
        p << alias;
    }
    if (!group.isEmpty()) {
        w += " AND " + LiveGroupClients("Alias");
        p << group;
    }
    // Profit comes before cost in this list, and MonthlySalesFrom swaps the two for display.
    return {"SELECT " + month + " AS da, SUM(COALESCE(Wart, 0)) AS bru, SUM(" + net +
                ") AS net, SUM(" + net + " - COALESCE(Koszt, 0)) AS zysk, SUM(COALESCE(Koszt, "
                "0)) AS koszt FROM " +
                Tab("faktury") + " WHERE " + w + " GROUP BY " + month,
            p};
}

TMonthlySales MonthlySalesFrom(const TSqlRows& rows, int year, int fromMonth, int toMonth) {
    TMonthlySales out;
    const QString y = QString::number(year);
    // Writes a zero row for each month of the range first, so months without sales still appear.
    // The sixth cell holds a key such as 202403, by which the loop below finds the row.
    for (int m = fromMonth; m <= toMonth; ++m)
        out.grid.rows << QStringList{MonthNamesLower().value(m - 1) + " - " + y,
                                     FormatAmount(0), FormatAmount(0), FormatAmount(0),
                                     FormatAmount(0), y + QString::number(m).rightJustified(2, '0')};
    // The blank row above the totals needs all six cells, since the search below reads cell 5 of
    // each row; the empty-key test there keeps it from being filled.
    out.grid.rows << QStringList(6);
    double s[4] = {0, 0, 0, 0};
    for (const QVector<QVariant>& r : rows) {
        const QString da = Text(r, 0);
        // Cost, from column 4, goes ahead of profit, from column 3, to match the grid's order.
        const double v[4] = {VariantRound2(At(r, 1)), VariantRound2(At(r, 2)),
                             VariantRound2(At(r, 4)), VariantRound2(At(r, 3))};
        for (QStringList& row : out.grid.rows)
            if (row[5] == da && !da.isEmpty())
                for (int i = 0; i < 4; ++i) row[i + 1] = FormatAmount(v[i]);
        for (int i = 0; i < 4; ++i) s[i] = VariantRound2(s[i]) + v[i];
        const int m = da.mid(4, 2).toInt();
        if (m >= 1 && m <= 12) {
            // Indexed by calendar month, not by position in the range, so a range starting in
            // April fills from index 3.
            out.keys[m - 1] = da;
            out.gross[m - 1] = v[0];
        }
    }
    out.grid.totalsRow = out.grid.rows.size();
    out.grid.rows << QStringList{"RAZEM", FormatAmount(s[0]), FormatAmount(s[1]),
                                 FormatAmount(s[2]), FormatAmount(s[3]), ""};
    return out;
}

}  // namespace trovela
