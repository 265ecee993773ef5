#include "sales/lists/SalesRegisterQuery.h"

#include <algorithm>

#include "core/Dates.h"
#include "core/Globals.h"
#include "core/Db.h"
#include "core/HomeCurrency.h"
#include "core/SqlRounding.h"
#include "core/Values.h"
#include "database/Schema.h"
#include "database/SearchIndex.h"

namespace trovela {

namespace {

const QString kT = QStringLiteral("T");

// The kinds that never count as owed.
QString NotOwedKinds(QVariantList& params) {
    params << QString("PRO") << QString("VZA") << QString("RZA");
    return "Typ <> ? AND Typ <> ? AND Typ <> ?";
}

}  // namespace

QStringList SalesPeriodItems() {
    return {"Dzisiaj", "Wczoraj", "1 tydzień", "Ostatnie 30 dni", "W tym miesiącu", "W tym roku",
            "Od początku"};
}

QStringList SalesPayItems() {
    return {"WSZYSTKIE", "Zapłacone", "Niezapłacone", "Przeterminowane", "Zapłacone po term.",
            "Nadpłacone"};
}

QStringList SalesKindItems() {
    return {"",
            "Faktura VAT",
            "Pro-Forma",
            "Faktura Export.",
            "Faktura Marża",
            "Faktura Zalicz.",
            "Faktura Końcowa",
            "Rachunek",
            "Paragon",
            "Faktura Korekta ",
            "Faktura Wewnętrzna"};
}

QStringList SalesSearchKeys(const QString& definedFieldCaption) {
    return {"Data wystaw.", "Rejestr", "Klient", "NIP", "Wartość", "Termin zap.", "Data zap.",
            definedFieldCaption};
}

void SalesPeriodRange(int index, const QDate& today, QDate& from, QDate& to) {
    from = to = today;
    switch (index) {
        case 1: from = to = today.addDays(-1); break;
        case 2: from = today.addDays(-7); break;
        case 3: from = today.addDays(-30); break;
        case 4:
            from = QDate(today.year(), today.month(), 1);
            to = QDate(today.year(), today.month(), today.daysInMonth());
            break;
        case 5:
            from = QDate(today.year(), 1, 1);
            to = QDate(today.year(), 12, 31);
            break;
        case 6:
            from = QDate(2000, 1, 1);
            to = QDate(today.year(), 12, 31);
            break;
        default: break;
    }
}

QString SalesLocateField(int key) {
    switch (key) {
        case 0: return "DWy";
        case 1: return "NrR";
        case 2: return "Alias";
        case 3: return "NIP";
        case 7: return "Defn";
        default: return {};
    }
}

int SalesSortColumn(int key) {
    static const int columns[] = {0, 1, 2, 3, 4, 7, 8, 9};
    return key >= 0 && key < 8 ? columns[key] : 0;
}

int SalesKeyOfColumn(int column) {
    for (int key = 0; key < 8; ++key)
        if (SalesSortColumn(key) == column) return key;
    return -1;
}

QStringList SalesSearchColumns() {
    return {"Nazw", "Nazw2", "Mias", "Ulic", "NIP", "Mail", "NrR"};
}

QList<TOrderKey> SalesOrderKeys(const TSalesFilter& f) {
    switch (f.key) {
        case 1: return {{"Rej"}, {"Rok", true}, {"Mc", true}, {"Nr", true}};
        case 2: {
            static const char* client[] = {"Alias", "Nazw", "Mias", "Kodp"};
            return {{client[f.klv >= 0 && f.klv < 4 ? f.klv : 0]}, {"DWy", true}};
        }
        case 3: return {{"NIP"}};
        case 4: return {{"Wart", true}};
        case 5: return {{"Tpl", true}};
        case 6: return {{"Dpl", true}};
        case 7: return {{"Defn"}};
        default: return {{"DWy", true}, {"Rej"}, {"Nr", true}};
    }
}

QString SalesOrderBy(const TSalesFilter& f) { return OrderByOf(SalesOrderKeys(f)).mid(1); }

namespace {

// The number order's index: the register, then the newest year, month and number, with the period,
// the cancelled mark, the kind and the agent.
const QStringList kNumberOrderIndex = {"Rej", "Rok DESC", "Mc DESC", "Nr DESC", "ID",
                                       "DWy", "Anul", "Typ", "OW"};
// What the other orders' indexes carry after the order: the period, the cancelled mark, the kind
// and the agent.
const QStringList kConditionsInIndex = {"DWy", "Anul", "Typ", "OW"};

// An amount to the grosz as the program rounds it (RoundTo) on every engine: the engines' own
// ROUND gives a half grosz (or a double just below it) another grosz on MariaDB and Firebird, so
// that the sums differed from the rows the list shows.
QString ToGrosz(const QString& e) { return RoundedSql(e, 2, DialectOfTag(0)); }

QString TodayOf(const TSalesFilter& f) {
    return f.today.isEmpty() ? DateToStoredText(QDate::currentDate()) : f.today;
}

// The filter's condition; without the issue-date range when withDates is false (a statement that
// names the days itself).
TSalesQuery Conditions(const TSalesFilter& f, bool withDates) {
    TSalesQuery q;
    QStringList c{"Anul <> ?"};
    q.params << kT;
    const QString text = f.search.trimmed();
    if (f.key == 4 && !text.isEmpty()) {
        const double v = ParseTypedNumber(text).value_or(0);
        c << "Wart >= ?" << "Wart < ?";
        q.params << v << v + 1;
    }
    if (withDates) {
        c << "DWy >= ?" << "DWy <= ?";
        q.params << f.from << f.to;
    }
    if (!f.fromStart && !text.isEmpty() && f.key != 4)
        c << ContainsCI("faktury", SalesSearchColumns(), text, q.params);
    if (!f.rej.isEmpty()) {
        c << "Rej = ?";
        q.params << f.rej;
    }
    if (!f.alias.isEmpty()) {
        c << "Alias = ?";
        q.params << f.alias;
    }
    if (!f.clientGroup.isEmpty()) {
        c << "Alias IN (SELECT Alias FROM " + Tab("klienci") + " WHERE Gr = ? AND Anul <> ?)";
        q.params << f.clientGroup << kT;
    }
    const QString today = TodayOf(f);
    switch (f.pay) {
        case 1:
            c << "(Wart = Zap OR Typ = ?)";
            q.params << QString("PRO");
            break;
        case 2: c << "Wart > Zap + 0.001" << NotOwedKinds(q.params); break;
        case 3:
            c << "Wart > Zap" << "Tpl < ?";
            q.params << today;
            c << NotOwedKinds(q.params);
            break;
        case 4: c << "Wart = Zap" << "Tpl < Dpl" << NotOwedKinds(q.params); break;
        case 5: c << "Wart < Zap" << NotOwedKinds(q.params); break;
        default: break;
    }
    if (!f.agent.isEmpty()) {
        c << "OW = ?";
        q.params << f.agent;
    }
    // With a payment state the payment columns decide: on SQLite the kind is then read from the
    // index that carries them (date first) rather than sought, which would read every document
    // of the kind from the table to test its payment.
    const bool payFirst = f.pay >= 2 && DialectOfTag(0) == SqlDialect::SQLite;
    const QString kindIs = payFirst ? "+Typ = ?" : "Typ = ?";
    switch (f.kind) {
        case 1: c << kindIs; q.params << QString("VAT"); break;
        case 2: c << kindIs; q.params << QString("PRO"); break;
        case 3: c << "Typ LIKE ?"; q.params << QString("EX%"); break;
        case 4: c << kindIs; q.params << QString("RMA"); break;
        case 5: c << "Typ LIKE ?"; q.params << QString("%ZA"); break;
        case 6: c << "Typ LIKE ?"; q.params << QString("%KO"); break;
        case 7: c << kindIs; q.params << QString("RAC"); break;
        case 8: c << kindIs; q.params << QString("PAR"); break;
        case 9: c << kindIs; q.params << QString("KOR"); break;
        case 10: c << kindIs; q.params << QString("VWE"); break;
        default: break;
    }
    if (!f.goods.isEmpty()) c << "ID IN (" + DocumentsOfGoodsSql(f.goods, q.params) + ")";
    q.sql = c.join(" AND ");
    return q;
}

// Whether the period, with the kind and the agent the filter names (if any), holds fewer documents
// than this: those are read through the condition's own index and sorted.
constexpr int kFewDocuments = 1000;
bool FewOfPeriod(const TSalesFilter& f) {
    TSalesFilter only;
    only.from = f.from;
    only.to = f.to;
    only.kind = f.kind;
    only.agent = f.agent;
    only.today = f.today;
    const TSalesQuery c = Conditions(only, true);
    QVariantList p = c.params;
    p << kFewDocuments;
    const QVariant n = QueryValue("SELECT COUNT(*) FROM (SELECT 1 FROM " + Tab("faktury") + " WHERE " +
                                      c.sql + " LIMIT ?) n",
                                  p);
    return n.isValid() && n.toInt() < kFewDocuments;
}

// The register's statement over the columns. The overdue page in the register's own order on
// SQLite: walked down the order's index from the top, it would pass every document not yet due
// (those issued from today on, as a rule) before the first overdue one. The documents issued
// before today are read down that index, those issued from today on (overdue only when due
// before their issue) are sought day by day, each day's by the (DWy, Tpl, ...) index within its
// due dates before today; the two are merged in the order, so the page reads about its own rows
// whatever the number of documents not yet due. The same rows in the same order as the one
// statement, which the server engines keep.
TSalesQuery RegisterSelect(const QString& columns, const TSalesFilter& f) {
    const QString table = Tab("faktury");
    const QString order = SalesOrderBy(f);
    if (f.pay != 3 || f.key != 0 || DialectOfTag(0) != SqlDialect::SQLite) {
        TSalesQuery q = Conditions(f, true);
        const QString hint = SalesOrderIndex(f);
        q.sql = "SELECT " + columns + " FROM " + table + hint + " WHERE " + q.sql + " " + order;
        q.byOrderIndex = !hint.isEmpty();
        return q;
    }
    // Each part names one bound of the dates at each end, the nearer: the engine seeks the index
    // from one bound only and tests the others on every entry it reads.
    const QString today = TodayOf(f);
    const TSalesQuery undated = Conditions(f, false);
    TSalesQuery out;
    // The issue days from today (or the period's first day, when later) to its last.
    out.sql = "WITH RECURSIVE d(day) AS (SELECT MIN(DWy) FROM " + table +
              " WHERE DWy >= ? AND DWy <= ? UNION ALL SELECT (SELECT DWy FROM " + table +
              " WHERE DWy > d.day AND DWy <= ? ORDER BY DWy LIMIT 1) FROM d WHERE d.day IS NOT "
              "NULL) ";
    out.params << std::max(today, f.from) << f.to << f.to;
    out.sql += "SELECT " + columns + " FROM " + table + " WHERE " + undated.sql + " AND DWy >= ? AND " +
               (f.to < today ? "DWy <= ?" : "DWy < ?");
    out.params << undated.params << f.from << std::min(today, f.to);
    // Within a subquery of its own the days' part takes the index of its condition, not the
    // order's.
    out.sql += " UNION ALL SELECT * FROM (SELECT " + columns + " FROM " + table +
               " WHERE DWy IN (SELECT day FROM d) AND " + undated.sql + " LIMIT -1) " + order;
    out.params << undated.params;
    return out;
}

}  // namespace

// Every order but the issue date's on the embedded database, unless a text sought anywhere or the
// goods or the client group narrow the list: read down the index of the order with the period and
// the cancelled mark, so that its pages come in order and a search's count of the documents before
// a far row reads that index alone, where the planner would read the period's documents by their
// dates and sort them (a picked order's first page read the year's documents).
QString SalesOrderIndex(const TSalesFilter& f) {
    if (DialectOfTag(0) != SqlDialect::SQLite) return {};
    if ((!f.fromStart && !f.search.trimmed().isEmpty()) || !f.goods.isEmpty() ||
        !f.clientGroup.isEmpty())
        return {};
    const int klv = f.klv >= 0 && f.klv < 4 ? f.klv : 0;
    const bool byAlias = f.key == 2 && klv == 0;
    QStringList index;
    switch (f.key) {
        case 1: index = kNumberOrderIndex; break;
        case 2: {
            static const char* client[] = {"Alias", "Nazw", "Mias", "Kodp"};
            index = byAlias ? QStringList{"Alias", "DWy", "Anul", "ID"}
                            : QStringList{client[klv], "DWy DESC", "ID", "Anul", "Typ", "OW"};
            break;
        }
        case 3: index = QStringList{"NIP", "ID"} + kConditionsInIndex; break;
        case 4: index = QStringList{"Wart DESC", "ID"} + kConditionsInIndex; break;
        case 5: index = QStringList{"Tpl DESC", "ID"} + kConditionsInIndex; break;
        case 6: index = QStringList{"Dpl DESC", "ID"} + kConditionsInIndex; break;
        case 7: index = QStringList{"Defn", "ID"} + kConditionsInIndex; break;
        default: return {};
    }
    // A client (but in the client order by the alias) is read through the client's index, and a
    // period, a kind or an agent of few documents through its own, the few sorted: read down the
    // order's index, every document of the order before them would be passed. A kind or an
    // agent of many is read down the order's index (which carries both), which passes few before
    // a page's rows, where the planner would read them all and sort them.
    if (index.isEmpty() || (!byAlias && !f.alias.isEmpty()) || FewOfPeriod(f)) return {};
    return IndexedBy("faktury", index);
}

TSalesQuery SalesWhere(const TSalesFilter& f) { return Conditions(f, true); }

TSalesQuery BuildSalesRegisterSql(const TSalesFilter& f) {
    return RegisterSelect("*", f);
}

QStringList SalesRegisterListColumns() {
    return {// the grid
            "ID", "DWy", "NrR", "Alias", "NIP", "Wart", "Zap", "Wal", "Tpl", "Dpl", "Defn", "Fp",
            "Dni", "RejOF", "RejZS", "OW", "UZ", "Typ", "RejPRO", "RejPAR",
            // the note below the grid
            "Notk",
            // the operations: the number, the client and payment, the print dialog's address,
            // the receipt of a final invoice and its amounts per rate, the invoice of a receipt
            "Rej", "Nr", "Rok", "Mc", "IDk", "Nazw", "Ulic", "Kodp", "Mias", "Inf", "WSK", "NrK",
            "N0", "N1", "N2", "N3", "N4", "V1", "V2", "V4"};
}

TSalesQuery BuildSalesRegisterListSql(const TSalesFilter& f) {
    return RegisterSelect(SalesRegisterListColumns().join(", "), f);
}

bool SalesRegisterSums(const TSalesFilter& f, QList<TSalesSum>& sums) {
    sums = {TSalesSum{DomesticCurrency}};
    const TSalesQuery w = SalesWhere(f);
    const QString today = TodayOf(f);
    const QString wart = ToGrosz("Wart"), unpaid = "(" + wart + " - " + ToGrosz("Zap") + ")";
    QVariantList params{today};
    params << w.params << QString("PRO") << QString("VAT") << QString("");
    TDataSet ds;
    if (!OpenQuery(ds,
                   "SELECT Wal, COUNT(*) AS N, SUM(" +
                       ToGrosz("COALESCE(N0, 0) + COALESCE(N1, 0) + COALESCE(N2, 0) + COALESCE(N3, 0) + "
                               "COALESCE(N4, 0)") +
                       ") AS SN, SUM(" + wart + ") AS W, SUM(" + unpaid + ") AS D, SUM(CASE WHEN " + unpaid +
                       " > 0 AND Tpl < ? THEN " + unpaid + " ELSE 0 END) AS P FROM " +
                       Tab("faktury") + " WHERE " + w.sql +
                       " AND Typ <> ? AND NOT (Typ = ? AND COALESCE(RejPAR, '') <> ?)"
                       " GROUP BY Wal ORDER BY Wal",
                   params))
        return false;
    for (; !ds.Eof(); ds.Next()) {
        const QString wal = ds.Str("Wal");
        TSalesSum* row = nullptr;
        for (TSalesSum& s : sums)
            if (s.Wal == wal) row = &s;
        if (!row) {
            sums << TSalesSum{wal};
            row = &sums.last();
        }
        row->count += int(ds.Float("N"));
        row->net += ds.Float("SN");
        row->value += ds.Float("W");
        row->unpaid += ds.Float("D");
        row->overdue += ds.Float("P");
    }
    return true;
}

QStringList SalesRegisters() {
    QStringList out;
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT DISTINCT Rej FROM " + Tab("faktury") + " WHERE Anul <> ? ORDER BY Rej",
                   {kT}))
        return out;
    for (; !ds.Eof(); ds.Next())
        if (const QString r = ds.Str("Rej"); !r.isEmpty()) out << r;
    return out;
}

}  // namespace trovela

namespace trovela {

bool SalesListSums(const TSalesFilter& f, TSalesListSum& sum) {
    sum = {};
    const TSalesQuery w = SalesWhere(f);
    const QString today = TodayOf(f);
    const QString k = RatePerUnitSql("Kurs", "przel");
    const QString wart = ToGrosz("Wart"), unpaid = "(" + wart + " - " + ToGrosz("Zap") + ")";
    QStringList net;
    for (int n = 0; n <= 4; ++n) net << ToGrosz("COALESCE(N" + QString::number(n) + ", 0)");
    QVariantList params{today, today};
    params << w.params << QString("PRO") << QString("VZA") << QString("VAT") << QString("");
    TDataSet ds;
    if (!OpenQuery(ds,
                   "SELECT COUNT(*) AS N, SUM(" + ToGrosz("(" + net.join(" + ") + ") * " + k) + ") AS SN, "
                   "SUM(" + ToGrosz(wart + " * " + k) + ") AS W, "
                   "SUM(" + ToGrosz(unpaid + " * " + k) + ") AS D, "
                   "SUM(CASE WHEN " + unpaid + " > 0 THEN 1 ELSE 0 END) AS ND, "
                   "SUM(CASE WHEN " + unpaid + " > 0 AND Tpl < ? THEN " + ToGrosz(unpaid + " * " + k) +
                       " ELSE 0 END) AS P, "
                   "SUM(CASE WHEN " + unpaid + " > 0 AND Tpl < ? THEN 1 ELSE 0 END) AS NP FROM " +
                       Tab("faktury") + " WHERE " + w.sql +
                       " AND Typ <> ? AND Typ <> ? AND NOT (Typ = ? AND COALESCE(RejPAR, '') <> ?)",
                   params))
        return false;
    if (ds.Eof()) return true;
    sum.count = int(ds.Float("N"));
    sum.net = RoundTo(2, ds.Float("SN"));
    sum.gross = RoundTo(2, ds.Float("W"));
    sum.unpaid = RoundTo(2, ds.Float("D"));
    sum.unpaidCount = int(ds.Float("ND"));
    sum.overdue = RoundTo(2, ds.Float("P"));
    sum.overdueCount = int(ds.Float("NP"));
    return true;
}

}  // namespace trovela
