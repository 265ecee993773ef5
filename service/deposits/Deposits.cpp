/*
 * Keeps the register of deposited items, stored as rows of the table ewid with Ro 'dep'. One
 * function maps an item to its columns and serves the check, the insert and the update, so what is
 * checked is what gets written. Saving validates first and then either takes a number under the
 * numbering lock or edits the existing row in a transaction. The list, its count and its sums
 * share one query built from the filter, so they agree on the rows they cover. Database failures
 * are passed on through LastExecError.
 */
#include "service/deposits/Deposits.h"

#include <algorithm>
#include <climits>

#include "core/ColumnBounds.h"
#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Values.h"
#include "core/forms/SqlRowModel.h"
#include "database/SearchIndex.h"
#include "warehouse/StockNumbering.h"

namespace trovela {

namespace {

// Returns false so that callers can fail in one statement. Without a text it takes LastExecError,
// so it must be called before another statement can replace that.
bool Fail(QString* error, const QString& text = {}) {
    if (error) *error = text.isEmpty() ? LastExecError : text;
    return false;
}

// Holds only the values that an edit may change. Key, number, state and date of receipt are added
// by the insert alone, so saving an existing item leaves them as they were. The item's name is cut
// to its column length here.
Row EveryRow(const TDepositItem& d) {
    return {{"IDw", d.returnDate}, {"IDzzs", d.clientId},
            {"Alias", d.alias},    {"Co", d.name},
            {"Str1", d.mail},      {"Str2", d.phone},
            {"Str3", d.town},      {"Str4", d.street},
            {"Str5", d.postal},    {"Okaz", d.item.left(DepositItemLength)},
            {"il", double(d.quantity)}, {"Ce", RoundTo(2, d.cost)},
            {"Nr", d.regNo},       {"IDp", d.location},
            {"Str6", d.info},      {"Akt", QString("T")}};
}

// The register's table and condition: " FROM ... WHERE ..."; its rows as its count and sums read
// them go to `rows`.
QString FromWhere(const TDepositFilter& f, const QDate& today, QVariantList& params, TInOrderRows& rows) {
    // Conditions and parameters must be appended in step, because the question marks are filled by
    // position.
    QString w = " WHERE Ro = 'dep' AND Anul <> 'T'";
    if (!f.client.isEmpty()) {
        w += " AND Alias = ?";
        params << f.client;
    }
    if (f.state == 1) w += " AND Kier = '1'";
    if (f.state == 2) w += " AND Kier = '2'";
    if (f.overdueOnly) {
        // Stored dates are yyyyMMdd texts, so comparing them as text compares them as dates. An
        // empty one would sort before today and has to be excluded first.
        w += " AND IDw IS NOT NULL AND IDw <> '' AND IDw < ?";
        params << DateToStoredText(today);
    }
    // Tab 0 sorts by the number and takes no text search, so the text is ignored there.
    if (f.tab != 0 && f.searchMode != 0 && !f.text.isEmpty()) {
        const QString column = DepositTabColumn(f.tab);
        if (f.searchMode == 1) {
            // Ending with the text: the pattern "%" + text, the text's wildcards literal.
            w += " AND " + LikeCI(column);
            QString p = LikePattern(f.text, LikeMode::Exact);
            params << "%" + p;
        } else {
            w += " AND " + ContainsInOrderCI("ewid_dep", column, f.text, params, 0, &rows);
        }
    }
    // The table is chosen from the finished condition, so this has to come after the last addition
    // to it.
    return " FROM " + SearchedTable("ewid", w) + w;
}

}  // namespace

// Gives the number as it looks at this moment, without a lock. SaveDeposit draws it again, so
// another save in between can make the final one higher.
int NextDepositNumber() {
    return MemberNextNumber(NumberingMember("DEP"), QString(), QDate::currentDate()).Nr;
}

// An empty key, a failed query and an unknown key all give no value. LastExecError is cleared
// first, so that an error left from earlier is not taken for one of this call.
std::optional<TDepositItem> LoadDeposit(const QString& ide) {
    LastExecError.clear();
    if (ide.isEmpty()) return std::nullopt;
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT * FROM " + Tab("ewid") + " WHERE IDe = ?", {ide})) return std::nullopt;
    if (ds.Eof()) return std::nullopt;
    TDepositItem d;
    d.ide = ds.Str("IDe");
    d.nr = int(ds.Int("iz"));
    d.date = ds.Str("Data");
    d.returnDate = ds.Str("IDw");
    d.state = ds.Str("Kier");
    d.clientId = ds.Str("IDzzs");
    d.alias = ds.Str("Alias");
    d.name = ds.Str("Co");
    d.mail = ds.Str("Str1");
    d.phone = ds.Str("Str2");
    d.town = ds.Str("Str3");
    d.street = ds.Str("Str4");
    d.postal = ds.Str("Str5");
    d.item = ds.Str("Okaz");
    d.quantity = qint64(VariantRound0(ds.Field("il")));
    d.cost = VariantRound2(ds.Field("Ce"));
    d.regNo = ds.Str("Nr");
    d.location = ds.Str("IDp");
    d.info = ds.Str("Str6");
    return d;
}

// Answers the first problem found, or an empty text when the item can be saved. The last step
// checks the values as they would be written, so a name that is too long is shortened and not
// reported.
QString DepositProblem(const TDepositItem& d) {
    if (d.item.trimmed().isEmpty()) return "Wprowadź nazwę przedmiotu";
    if (QString p = WholeNumberProblem(d.quantity, "Ilość"); !p.isEmpty()) return p;
    if (QString p = NumberProblem(d.cost, "Koszt"); !p.isEmpty()) return p;
    TDepositItem cut = d;
    return RowValuesProblem("ewid", EveryRow(cut));
}

// `ok` is set only after the save as a whole has succeeded. The number may already be filled in
// when it fails, so callers must look at `ok` first.
TDepositSaveResult SaveDeposit(const TDepositItem& d, bool isNew, const QDate& today) {
    TDepositSaveResult r;
    if (const QString p = DepositProblem(d); !p.isEmpty()) {
        r.error = p;
        return r;
    }
    if (isNew) {
        QString error;
        // The deposits' one sequence is serialised by a counter row of its own in the shared
        // numbering; the number is the highest of the items + 1, taken inside that lock.
        auto work = [&](const QList<DocumentNumber>&, StatementRunner& run) -> bool {
                const DocumentNumber n = MemberNextNumber(run, NumberingMember("DEP"), QString(), today);
                // A number of 0 means that none could be read. The message is copied at once,
                // since later statements may replace LastExecError.
                if (n.Nr == 0) {
                    error = LastExecError;
                    return false;
                }
                Row row{{"IDe", d.ide},  {"Ro", QString("dep")}, {"Kier", QString("1")},
                        {"iz", n.Nr},    {"Data", DateToStoredText(today)},
                        {"Anul", QString("N")}, {"Wers", 0}, {"UZ", CurrentUserAlias}};
                row << EveryRow(d);
                if (!InsertRow("ewid", row)) {
                    error = LastExecError;
                    return false;
                }
                r.nr = n.Nr;
                return true;
        };
        SessionRunner run;
        const NumberedSave s = SaveNumberedDocuments(run, {{"dok", "#DEP", today, "SP"}}, work);
        if (!s.ok) {
            // The reason from inside the work is more exact than the general one of the numbering,
            // so it goes first.
            r.error = error.isEmpty() ? s.error : error;
            return r;
        }
        r.ok = true;
        return r;
    }
    // The row is read before the update so that a missing deposit is reported as such, and to
    // return its number, which the caller need not know.
    Transaction tx;
    TDataSet ds;
    if (!tx.Started() || !OpenQuery(ds, "SELECT iz FROM " + Tab("ewid") + " WHERE IDe = ?", {d.ide})) {
        r.error = LastExecError;
        return r;
    }
    if (ds.Eof()) {
        r.error = "Nie znaleziono depozytu";
        return r;
    }
    r.nr = int(ds.Int("iz"));
    ds.Close();
    if (!UpdateRows("ewid", EveryRow(d), "IDe = ?", {d.ide}) || !tx.Commit()) {
        r.error = LastExecError;
        return r;
    }
    r.ok = true;
    return r;
}

// The actual day of return goes into the column that held the planned one, so the planned day is
// lost. An empty key gives false without a message.
bool ReturnDeposit(const QString& ide, const QDate& date, QString* error) {
    if (ide.isEmpty()) return false;
    if (const QString p = DateProblem(date, "Data zwrotu"); !p.isEmpty()) return Fail(error, p);
    if (!UpdateRows("ewid", {{"Kier", QString("2")}, {"IDw", DateToStoredText(date)}, {"Akt", QString("T")}},
                    "IDe = ? AND Ro = 'dep'", {ide}))
        return Fail(error);
    return true;
}

// Changes the state alone; the return date stays as it is, also when a returned item is set back.
bool SetDepositState(const QString& ide, const QString& state, QString* error) {
    if (ide.isEmpty()) return false;
    if (!UpdateRows("ewid", {{"Kier", state}, {"Akt", QString("T")}}, "IDe = ? AND Ro = 'dep'", {ide}))
        return Fail(error);
    return true;
}

// The row is first marked as cancelled and then removed if its Wers is still 0, the value a new
// deposit starts with. Any other stays in the table as cancelled, which the list leaves out.
bool DeleteDeposit(const QString& ide, QString* error) {
    if (ide.isEmpty()) return false;
    Transaction tx;
    if (!tx.Started() ||
        !UpdateRows("ewid", {{"Anul", QString("T")}, {"Akt", QString("T")}}, "IDe = ? AND Anul <> 'T'", {ide}) ||
        !ExecSql("DELETE FROM " + Tab("ewid") + " WHERE IDe = ? AND Wers = 0", {ide}) || !tx.Commit())
        return Fail(error);
    return true;
}

// The result is put into SQL as a column name, so it comes from a fixed list, and a tab outside it
// falls to the nearest end: -1 gives "iz", 9 gives "Str2".
QString DepositTabColumn(int tab) {
    static const char* columns[] = {"iz", "Okaz", "Nr", "Alias", "Str2"};
    return columns[std::clamp(tab, 0, 4)];
}

// The key closes the sort order, so that items with equal values keep their places from one page
// to the next.
TDepositQuery DepositListQuery(const TDepositFilter& f, const QDate& today) {
    TDepositQuery q;
    TInOrderRows rows;
    q.fromWhere = FromWhere(f, today, q.whereParams, rows);
    q.params = q.whereParams;
    // The fields the register's columns and its details show (of an item's some forty), so that a
    // page reads no others.
    q.sql = "SELECT IDe, Kier, iz, Data, Akt, IDw, Okaz, Nr, Alias, Str1, Str2, Str3, Str4, Str6, Co, Ce, IDp" +
            q.fromWhere + " ORDER BY " + DepositTabColumn(f.tab) + ", IDe";
    if (rows.IsEmpty()) {
        q.countFromWhere = q.fromWhere;
        q.countParams = q.whereParams;
    } else {
        // Skipping six characters leaves the space after WHERE, which joins the conditions to the
        // added AND. The parameters of the search rows come first because their condition does.
        const qsizetype where = q.fromWhere.indexOf(" WHERE ");
        q.countFromWhere = rows.from + " WHERE " + rows.where + " AND" + q.fromWhere.mid(where + 6);
        q.countParams = rows.params + q.whereParams;
        q.countOrder = rows.order;
    }
    return q;
}

// Reads at most one row more than the cap: with a cap of 1000 the answer 1001 means "more than
// 1000" without counting the rest. A failed query gives -1.
qint64 DepositListCount(const TDepositQuery& q, qint64 cap) {
    QVariantList params = q.countParams;
    QString rows = "SELECT 1 AS n" + q.countFromWhere + q.countOrder;
    const SqlDialect d = DialectOfTag(0);
    if (SupportsPageClause(d)) rows = PagedSelect(rows, d, 0, int(std::min<qint64>(cap + 1, INT_MAX)), params);
    const QVariant n = QueryValue("SELECT COUNT(*) FROM (" + rows + ") cnt", params);
    return n.isValid() ? n.toLongLong() : -1;
}

std::optional<TDepositSums> DepositListSums(const TDepositFilter& f, const QDate& today, qint64 cap) {
    return DepositListSums(DepositListQuery(f, today), cap);
}

// A negative cap means no limit. Above the cap the sums would cover only part of the rows, so the
// item count becomes -1 and both sums 0.
std::optional<TDepositSums> DepositListSums(const TDepositQuery& q, qint64 cap) {
    QVariantList params = q.countParams;
    QString rows = "SELECT il, Ce" + q.countFromWhere + q.countOrder;
    const SqlDialect d = DialectOfTag(0);
    if (cap >= 0 && SupportsPageClause(d))
        rows = PagedSelect(rows, d, 0, int(std::min<qint64>(cap + 1, INT_MAX)), params);
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT COUNT(*) AS n, SUM(il) AS p, SUM(Ce) AS c FROM (" + rows + ") s", params) ||
        ds.Eof())
        return std::nullopt;
    TDepositSums s{ds.Int("n"), RoundTo(3, ds.Float("p")), RoundTo(2, ds.Float("c"))};
    if (cap >= 0 && s.items > cap) s = {-1, 0, 0};
    return s;
}

// An empty or incomplete date is never overdue, and neither is the day of return itself.
bool IsDepositOverdue(const QString& returnDate, const QDate& today) {
    return returnDate.size() == 8 && returnDate < DateToStoredText(today);
}

// Gives the distance without its sign, so three days ahead and three days late both read "3". Only
// the first eight characters count, and an invalid date gives an empty text.
QString DepositDays(const QString& date, const QDate& today) {
    const QDate d = QDate::fromString(date.left(8), "yyyyMMdd");
    if (!d.isValid()) return {};
    return QString::number(std::abs(d.daysTo(today)));
}

}  // namespace trovela
