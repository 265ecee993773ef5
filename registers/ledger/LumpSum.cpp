/*
 * Loads the sales documents of a day or month and splits each amount over five tax rates, then
 * turns a loaded register into tagged text for two printed summaries. One query brings the
 * documents; their amounts come either from the document's own figures at one basic rate, or from
 * two further queries over the goods' codes and the document lines. Every five-element array uses
 * the column order of LumpSumRateNames, so an index found from a rate's text serves for amounts,
 * percentages and tags alike. The summaries read only the register passed to them, so it has to be
 * loaded first.
 */
#include "registers/ledger/LumpSum.h"

#include <QHash>
#include <QLocale>
#include <cmath>
#include <vector>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/MonthSql.h"
#include "core/Globals.h"
#include "core/Texts.h"
#include "core/Values.h"
#include "shell/DesktopQueries.h"

namespace trovela {

namespace {

// Tag endings in the rates' column order; 8.5 and 5.5 are shortened to "8" and "5". Reordering
// these without the names and percentages would print amounts under the wrong rate.
const char* const kTags[] = {"20", "17", "8", "5", "3"};

// Whole grosze let sums add exactly. The final llround is needed because a product such as 0.29 *
// 100 comes out just below 29 in binary, and a plain cast would give 28.
qint64 Grosze(double v) { return qint64(std::llround(RoundTo(2, v) * 100.0)); }

// The register's documents; `a` is the documents' alias in a join ("f."), or empty.
QString Where(const TLumpSumFilter& f, QVariantList& params, const QString& a = {}) {
    // COALESCE makes a NULL link count as empty. A document with a filled link drops out unless it
    // is itself a "PAR". The alias is needed in joins because the lines and goods have an Anul
    // column too.
    QString w = " WHERE " + a + "Typ NOT IN (?, ?, ?) AND NOT (COALESCE(" + a + "RejPAR, '') <> '' AND " + a +
                "Typ <> 'PAR') AND " + a + "Anul <> 'T'";
    // Parameters are appended in the order of their placeholders: the three types first, then the
    // period.
    params << QString("PRO") << QString("VWE") << QString("VZA");
    if (f.byDay) {
        w += " AND " + a + "DWy = ?";
        params << DateToStoredText(f.date);
    } else {
        w += " AND " + StoredMonthSql(a + "DWy", f.date.toString("yyyyMM"), params);
    }
    if (f.receiptsOnly) w += " AND " + a + "Typ = 'PAR'";
    return w;
}

QString Number(double v) { return SqlFixed2b(v); }

}  // namespace

const QStringList& LumpSumRateNames() {
    static const QStringList names{"20", "17", "8.5", "5.5", "3"};
    return names;
}

// An index outside the table, including the -1 of an unknown rate, gives 0, so the tax worked out
// from it is 0 as well.
double LumpSumRatePercent(int index) {
    static const double p[] = {20, 17, 8.5, 5.5, 3};
    return index >= 0 && index < 5 ? p[index] : 0;
}

// The match is on text, not on value: " 8,5 " becomes "8.5" and gives 2, while "8.50" or an empty
// text gives -1.
int LumpSumRateIndex(const QString& text) {
    QString t = text.trimmed();
    t.replace(',', '.');
    return int(LumpSumRateNames().indexOf(t));
}

bool NormaliseReceiptLinks() {
    // The desktop's statement: it seeks the unset links instead of reading every document.
    const TSqlJob job = NormaliseReceiptLinksJob();
    // Loading does not depend on this having run, since the register's condition treats a NULL
    // link as empty by itself.
    return ExecSql(job.sql, job.params) != 0;
}

std::optional<TLumpSumRegister> LoadLumpSumRegister(const TLumpSumFilter& f) {
    QVariantList params;
    const QString where = Where(f, params);
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT ID, DSp, DWy, NrR, Typ, Rej, Nr, N0, N1, N2, N3, N4, Wart, Kurs, przel FROM " + Tab("faktury") +
                           where + " ORDER BY DSp, Rej, Nr, ID",
                   params))
        return std::nullopt;
    const int basic = LumpSumRateIndex(f.basicRate);
    TLumpSumRegister r;
    // Maps a document's ID to its position in the rows, so that lines read later find their row.
    // The rates collected below run parallel to the rows and share that position.
    QHash<QString, int> rowOf;
    // A document in a currency counts in złoty at its rate, for the units the rate is quoted for.
    std::vector<double> rateOf;
    for (; !ds.Eof(); ds.Next()) {
        TLumpSumRow row;
        row.id = ds.Str("ID");
        row.dsp = ds.Str("DSp");
        row.dwy = ds.Str("DWy");
        row.nrr = ds.Str("NrR");
        row.typ = ds.Str("Typ");
        row.rej = ds.Str("Rej");
        row.nr = int(ds.Int("Nr"));
        const double k = RatePerUnit(RoundTo(4, ds.Float("Kurs")), ds.Float("przel"));
        rateOf.push_back(k);
        // With the goods' own rates the amounts stay unset here and are filled in after the lines
        // are read.
        if (!f.byGoods) {
            double amount = 0;
            if (f.net)
                for (int i = 0; i < 5; ++i) amount += VariantRound2(ds.Field("N" + QString::number(i)));
            else
                amount = VariantRound2(ds.Field("Wart"));
            // The amount is rounded before and after conversion: 100.00 at a rate of 4.3215 gives
            // 432.15. The tax at 5.5 % is then 23.76825 and is kept unrounded.
            amount = RoundTo(2, RoundTo(2, amount) * k);
            // Without a recognised basic rate the row still has its total, but no rate cell and no
            // tax.
            if (basic >= 0) row.rates[size_t(basic)] = amount;
            row.total = amount;
            row.tax = LumpSumRatePercent(basic) / 100.0 * amount;
        }
        rowOf.insert(row.id, int(r.rows.size()));
        r.rows << row;
    }
    ds.Close();
    if (f.byGoods && !r.rows.isEmpty()) {
        // The goods' rates of the codes sold in the period, then the lines, each once: the lines
        // joined to the period's documents, read down the documents' date index and the lines'
        // index of their document (Firebird walked every entry of the goods' code index and of
        // the lines' document index in order, testing each against an IN (SELECT ...)).
        QVariantList joinedParams;
        // The same conditions are built again with the alias and into a list of their own. Both
        // queries below can share that list because what they add to the condition has no
        // placeholders.
        const QString joinedWhere = Where(f, joinedParams, "f.");
        const QString lines = Tab("faktury") + " f JOIN " + Tab("spec") + " s ON s.IDf = f.ID";
        QHash<QString, QString> goodsRate;
        if (!OpenQuery(ds, "SELECT DISTINCT t.Kod, t.NRy, t.ID FROM " + lines + " JOIN " + Tab("towary") +
                               " t ON t.Kod = s.Kod" + joinedWhere +
                               " AND s.Anul <> 'T' AND t.Anul <> 'T' AND t.NRy IS NOT NULL AND t.NRy <> '' "
                               "ORDER BY t.Kod, t.ID",
                       joinedParams))
            return std::nullopt;
        // Several goods may carry the same code; the rows come ordered by ID within a code, so the
        // one with the lowest ID decides the rate.
        for (; !ds.Eof(); ds.Next())
            if (!goodsRate.contains(ds.Str("Kod"))) goodsRate.insert(ds.Str("Kod"), ds.Str("NRy"));
        ds.Close();
        std::vector<std::array<double, 5>> sums(r.rows.size()), taxes(r.rows.size());
        if (!OpenQuery(ds, "SELECT s.IDf, s.Kod, s.CN, s.CB, s.il FROM " + lines + joinedWhere +
                               " AND s.Anul <> 'T' ORDER BY s.IDf, s.ID",
                       joinedParams))
            return std::nullopt;
        for (; !ds.Eof(); ds.Next()) {
            const auto it = rowOf.constFind(ds.Str("IDf"));
            // The documents and lines are read by separate queries, so a line whose document is
            // not among the loaded rows is passed over.
            if (it == rowOf.constEnd()) continue;
            const double price = VariantRound2(ds.Field(f.net ? "CN" : "CB"));
            // Quantity is rounded to three places, price to two, then their product to two: 0.3333
            // at 9.99 becomes 0.333 * 9.99 = 3.32667, so 3.33.
            const double value = RoundTo(2, VariantRound3(ds.Field("il")) * price);
            // Goods without a rate, or with a text that is none of the five, fall back to the
            // basic rate. If there is none either, the line enters neither the amounts nor the
            // tax.
            int rate = LumpSumRateIndex(goodsRate.value(ds.Str("Kod")));
            if (rate < 0) rate = basic;
            if (rate < 0) continue;
            // These sums are still in the document's currency; the exchange rate is applied once
            // per document and rate in the loop below, not line by line.
            sums[size_t(*it)][size_t(rate)] += value;
            taxes[size_t(*it)][size_t(rate)] += value * LumpSumRatePercent(rate) / 100.0;
        }
        for (int i = 0; i < r.rows.size(); ++i) {
            TLumpSumRow& row = r.rows[i];
            double total = 0, tax = 0;
            for (size_t k = 0; k < 5; ++k) {
                const double s = RoundTo(2, RoundTo(2, sums[size_t(i)][k]) * rateOf[size_t(i)]);
                if (s > 0) row.rates[k] = s;
                total += s;
                tax += taxes[size_t(i)][k] * rateOf[size_t(i)];
            }
            row.total = RoundTo(2, total);
            row.tax = tax;
        }
    }
    // Amounts are totalled in whole grosze, whereas the tax adds up the rows' unrounded values.
    std::array<qint64, 5> rateSums{};
    qint64 total = 0;
    double tax = 0;
    for (const TLumpSumRow& row : r.rows) {
        for (size_t k = 0; k < 5; ++k)
            if (row.rates[k]) rateSums[k] += Grosze(*row.rates[k]);
        total += Grosze(row.total);
        tax += row.tax;
    }
    // A period with documents gets a total for all five rates, 0 where nothing was sold at one; an
    // empty period leaves them unset.
    if (!r.rows.isEmpty())
        for (size_t k = 0; k < 5; ++k) r.rateTotals[k] = double(rateSums[k]) / 100.0;
    r.total = double(total) / 100.0;
    r.tax = tax;
    return r;
}

// The month is only printed in the header; it does not select rows, so it should be the one the
// register was loaded for.
TTaggedPrint LumpSumMonthlySummary(const TLumpSumRegister& r, const QDate& month) {
    TTaggedPrint p;
    for (const TLumpSumRow& row : r.rows) {
        QString rec;
        rec = AppendTag(rec, "dw", StoredDateToLongText(row.dsp));
        rec = AppendTag(rec, "dwp", StoredDateToLongText(row.dwy));
        rec = AppendTag(rec, "fak", row.nrr);
        // A rate without an amount prints as an empty text rather than a zero.
        for (size_t k = 0; k < 5; ++k)
            rec = AppendTag(rec, QString("w") + kTags[k], row.rates[k] ? FormatAmount(*row.rates[k]) : QString());
        rec = AppendTag(rec, "wa", FormatAmount(row.total));
        rec = AppendTag(rec, "pod", FormatAmount(row.tax));
        p.records << rec;
    }
    QString h;
    h = AppendTag(h, "data", QLocale(QLocale::Polish).toString(month, "MMM yyyy"));
    h = AppendTag(h, "swa", FormatAmount(r.total));
    h = AppendTag(h, "spod", FormatAmount(r.tax));
    p.header = h;
    return p;
}

QString LumpSumDailySummary(const TLumpSumRegister& r, const QDate& day) {
    // Sums from the cells as shown (rounded to the grosz).
    std::array<qint64, 5> p{}, u{};
    qint64 pTax = 0, uTax = 0;
    QString rej;
    int nr1 = 0, nr2 = 0;
    bool anyOther = false;
    for (const TLumpSumRow& row : r.rows) {
        const bool receipt = row.typ == "PAR" || row.typ == "KPA";
        auto& sums = receipt ? u : p;
        // Each row's tax is rounded before adding, so the result can differ from the register's
        // tax: three rows of 1.374 give 4.11 here and 4.122 there.
        for (size_t k = 0; k < 5; ++k)
            if (row.rates[k]) sums[k] += Grosze(*row.rates[k]);
        (receipt ? uTax : pTax) += Grosze(row.tax);
        if (!receipt) {
            rej = row.rej;
            // The first non-receipt document sets both ends, otherwise the initial 0 would remain
            // the minimum. Numbers 12, 7, 15 give 7 and 15. With receipts alone both stay 0 and
            // the register's text stays empty.
            nr1 = anyOther ? std::min(nr1, row.nr) : row.nr;
            nr2 = anyOther ? std::max(nr2, row.nr) : row.nr;
            anyOther = true;
        }
    }
    auto money = [](qint64 g) { return Number(double(g) / 100.0); };
    QString h;
    qint64 sp = 0, su = 0;
    // The group sums build up while the rate tags are written, so "sp", "su" and "s" can only
    // follow both loops; they leave the tax out.
    for (size_t k = 0; k < 5; ++k) {
        h = AppendTag(h, QString("p") + kTags[k], money(p[k]));
        sp += p[k];
    }
    h = AppendTag(h, "pp", money(pTax));
    for (size_t k = 0; k < 5; ++k) {
        h = AppendTag(h, QString("u") + kTags[k], money(u[k]));
        su += u[k];
    }
    h = AppendTag(h, "up", money(uTax));
    h = AppendTag(h, "rej", rej);
    h = AppendTag(h, "nr1", QString::number(nr1));
    h = AppendTag(h, "nr2", QString::number(nr2));
    h = AppendTag(h, "data", QLocale(QLocale::Polish).toString(day, "dd MMMM yyyy"));
    for (size_t k = 0; k < 5; ++k) h = AppendTag(h, QString("s") + kTags[k], money(p[k] + u[k]));
    h = AppendTag(h, "sp", money(sp));
    h = AppendTag(h, "su", money(su));
    h = AppendTag(h, "s", money(sp + su));
    return h;
}

}  // namespace trovela
