// "Contains" searches of the list windows on the server engines (MariaDB on the test server,
// Firebird embedded) at a real firm's size (TROVELA_BENCH_SCALE shrinks or grows it; run it at 1
// and 2 to see the cost stay flat): the goods (150,000 cards, 50,000 goods in three warehouses),
// the clients (20,000), the transport orders' cargo (100,000 orders) and the deposit register's
// items (100,000), each for a text every row holds, a rare one spread over the list's order, one of
// three trigrams or fewer, one no row holds and one letter. A click is what the list runs for the
// typed text: its condition made (with the statements that make it), the first page in the list's
// order and the caption's count up to a thousand; beside it the statements the click ran prepared
// once, and the plain LIKE's page and count prepared once (every row read and tested). The click's
// rows and count must be the LIKE's. Each engine's database is made and filled at the first
// benchmark of the engine and dropped at the end. Without the server
// (TROVELA_TEST_MYSQL_SOCKET/HOST unset) or the Firebird driver the benchmarks are skipped.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <memory>

#include "bench/FirmData.h"
#include "clients/ClientListQuery.h"
#include "core/Db.h"
#include "core/DbCreate.h"
#include "core/Globals.h"
#include "core/StatementLog.h"
#include "core/forms/CountedSelect.h"
#include "core/forms/SqlRowModel.h"
#include "database/Ddl.h"
#include "database/FirmSetup.h"
#include "database/Schema.h"
#include "database/SearchIndex.h"
#include "goods/GoodsListQuery.h"
#include "service/deposits/Deposits.h"
#include "service/transport/TransportOrder.h"

namespace trovela {
namespace {

struct ServerFirm {
    ConnectionSettings settings;
    std::unique_ptr<TDM1> dm;
    QString error;
};

std::unique_ptr<QTemporaryDir> firebirdDir;

ConnectionSettings SettingsOf(SqlDialect d, QString* reason) {
    ConnectionSettings s;
    if (d == SqlDialect::MySql) {
        s.kind = "MYDSN";
        s.socket = qEnvironmentVariable("TROVELA_TEST_MYSQL_SOCKET");
        s.server = qEnvironmentVariable("TROVELA_TEST_MYSQL_HOST");
        s.port = qEnvironmentVariable("TROVELA_TEST_MYSQL_PORT").toInt();
        s.user = qEnvironmentVariable("TROVELA_TEST_MYSQL_USER", "root");
        s.password = qEnvironmentVariable("TROVELA_TEST_MYSQL_PASSWORD");
        s.database = QString("trovela_bench_search_%1").arg(QCoreApplication::applicationPid());
        if (s.socket.isEmpty() && s.server.isEmpty()) *reason = "no MariaDB server";
    } else {
        if (!QSqlDatabase::isDriverAvailable("QIBASE")) *reason = "no QIBASE driver";
        firebirdDir = std::make_unique<QTemporaryDir>();
        s.kind = "FBDSN";
        s.database = QDir(firebirdDir->path()).filePath("search.fdb");
        s.user = "SYSDBA";
    }
    return s;
}

// A series 1..count of integers (column i) as a common table expression's text, after WITH
// RECURSIVE; the MySQL statement is to be prefixed by MaxRecursion.
QString Series(SqlDialect d, const QString& name, int count) {
    if (d == SqlDialect::MySql)
        return name + " (i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM " + name + " WHERE i < " +
               QString::number(count) + ")";
    // the recursion of a Firebird CTE stops at 1024 levels: thousands times units
    const QString a = name + "a", b = name + "b";
    return a + " (i) AS (SELECT 0 FROM RDB$DATABASE UNION ALL SELECT i + 1 FROM " + a +
           " WHERE i < 999), " + b +
           " (i) AS (SELECT 0 FROM RDB$DATABASE UNION ALL SELECT i + 1 FROM " + b + " WHERE i < " +
           QString::number((count - 1) / 1000) + "), " + name + " (i) AS (SELECT " + b +
           ".i * 1000 + " + a + ".i + 1 FROM " + a + " CROSS JOIN " + b + " WHERE " + b +
           ".i * 1000 + " + a + ".i < " + QString::number(count) + ")";
}

QString MaxRecursion(SqlDialect d, int count) {
    return d == SqlDialect::MySql
               ? "SET STATEMENT max_recursive_iterations = " + QString::number(count + 1) + " FOR "
               : QString();
}

QString Text(SqlDialect d, const QString& expr) {
    return d == SqlDialect::MySql ? "CAST(" + expr + " AS CHAR)"
                                  : "CAST(" + expr + " AS VARCHAR(12))";
}

bool Run(const QString& sql, QString* error) {
    QSqlQuery direct(DbOfTag(0));
    if (direct.exec(sql)) return true;
    *error = sql + ": " + direct.lastError().text();
    return false;
}

// The four lists' tables, filled as a firm holds them: goods cards "Towar G żółć R" in three
// warehouses (R one of a thousand, drawn for each goods by its number), clients "Firma Handlowa N
// Sp. z o.o.", transport orders of a cargo with its number "Palety 12 nr N", deposit items
// "Opony zimowe 123 nr N".
bool Fill(SqlDialect d, const bench::BenchScale& scale, QString* error) {
    for (const char* table : {"towary", "klienci", "dok", "ewid"})
        for (const QString& sql : CreateTableStatements(*FindTable(table), "firma", d))
            if (ExecSql(sql) != 1) return *error = sql + ": " + LastExecError, false;
    const QString one = d == SqlDialect::MySql ? "" : " FROM RDB$DATABASE";
    const int goods = scale.goods, clients = scale.clients,
              orders = std::max(100, scale.documents / 2);
    const QString g = "n.i";
    if (!Run(MaxRecursion(d, goods) + "INSERT INTO " + Tab("towary") +
                 " (ID, Kod, Mag, Nazw, TU, Gr, Anul, NA) WITH RECURSIVE " + Series(d, "n", goods) +
                 ", w (m) AS (SELECT 1" + one + " UNION ALL SELECT 2" + one +
                 " UNION ALL SELECT 3" + one + ") SELECT " +
                 Concat({"'T.'", Text(d, g), "'.'", Text(d, "w.m")}) + ", LPAD(" + Text(d, g) +
                 ", 6, '0'), " + Text(d, "w.m") + ", " +
                 Concat(
                     {"'Towar '", Text(d, g), "' żółć '", Text(d, "MOD(" + g + " * 389, 1000)")}) +
                 ", CASE WHEN MOD(" + g + ", 10) = 0 THEN 'U' ELSE 'T' END, " +
                 Concat({"'Grupa '", Text(d, "MOD(" + g + ", 40)")}) +
                 ", 'N', 'N' FROM n CROSS JOIN w",
             error))
        return false;
    if (!Run(MaxRecursion(d, clients) + "INSERT INTO " + Tab("klienci") +
                 " (ID, Alias, Nazw, NIP, Mias, Ulic, Anul) WITH RECURSIVE " +
                 Series(d, "n", clients) + " SELECT " + Concat({"'K.'", Text(d, g)}) + ", " +
                 Concat({"'KLIENT'", Text(d, g)}) + ", " +
                 Concat({"'Firma Handlowa '", Text(d, g), "' Sp. z o.o.'"}) + ", " +
                 Text(d, "5260000000 + " + g) + ", 'Warszawa', 'Długa 1', 'N' FROM n",
             error))
        return false;
    const QString cargo =
        "CASE MOD(n.i, 5) WHEN 0 THEN 'Palety' WHEN 1 THEN 'Kartony' WHEN 2 THEN 'Stal w "
        "kręgach' WHEN 3 THEN 'Beczki' ELSE 'Drewno' END";
    if (!Run(MaxRecursion(d, orders) + "INSERT INTO " + Tab("dok") +
                 " (ID, Typ, Rej, Nr, Rok, NrR, Dwy, Alias, RejPRO, status, Akt, Anul) WITH "
                 "RECURSIVE " +
                 Series(d, "n", orders) + " SELECT " + Concat({"'ZLT.'", Text(d, g)}) +
                 ", 'ZLT', 'ZLR', " + g + ", '2026', " + Concat({"'ZLR/'", Text(d, g), "'/2026'"}) +
                 ", '20260610', " + Concat({"'Klient '", Text(d, "MOD(" + g + ", 2000)")}) + ", " +
                 Concat({cargo, "' '", Text(d, "MOD(" + g + ", 97)"), "' nr '", Text(d, g)}) +
                 ", " + Text(d, "1 + MOD(" + g + ", 3)") + ", 'T', 'N' FROM n",
             error))
        return false;
    if (!Run(MaxRecursion(d, orders) + "INSERT INTO " + Tab("ewid") +
                 " (IDe, Ro, iz, Kier, Data, Alias, Co, Okaz, Nr, Akt, Anul) WITH RECURSIVE " +
                 Series(d, "n", orders) + " SELECT " + Concat({"'DEP.'", Text(d, g)}) +
                 ", 'dep', " + g + ", CASE WHEN MOD(" + g +
                 ", 4) = 0 THEN '2' ELSE '1' END, '20260301', " +
                 Concat({"'KL'", Text(d, "MOD(" + g + ", 3000)")}) + ", " +
                 Concat({"'Klient '", Text(d, "MOD(" + g + ", 3000)")}) + ", " +
                 Concat({"'Opony '",
                         "CASE WHEN MOD(" + g + ", 2) = 0 THEN 'letnie' ELSE 'zimowe' END", "' '",
                         Text(d, "MOD(" + g + ", 400)"), "' nr '", Text(d, g)}) +
                 ", " + Concat({"'KR '", Text(d, g)}) + ", 'T', 'N' FROM n",
             error))
        return false;
    for (const auto& [table, rows] : {std::pair<const char*, int>{"towary", 3 * goods},
                                      {"klienci", clients},
                                      {"dok", orders},
                                      {"ewid", orders}})
        if (QueryValue("SELECT COUNT(*) FROM " + Tab(table)).toInt() != rows)
            return *error = QString("%1: not %2 rows").arg(table).arg(rows), false;
    SchemaReport r;
    if (!CompleteSearchIndexes("firma", 0, r)) return *error = r.failures.join("\n"), false;
    if (d == SqlDialect::MySql)
        for (const char* table : {"towary", "klienci", "dok", "ewid"})
            Run("ANALYZE TABLE " + Tab(table) + ", " +
                    SearchIndexTable(table == QString("dok")    ? "dok_zt"
                                     : table == QString("ewid") ? "ewid_dep"
                                                                : table,
                                     "firma"),
                error);
    return true;
}

std::map<SqlDialect, ServerFirm>& Firms() {
    static std::map<SqlDialect, ServerFirm> f;
    return f;
}

bool OpenServerFirm(benchmark::State& st, SqlDialect d) {
    auto& firms = Firms();
    auto it = firms.find(d);
    if (it == firms.end()) {
        ServerFirm& f = firms[d];
        QString reason;
        f.settings = SettingsOf(d, &reason);
        if (reason.isEmpty() && !CreateDatabase(f.settings, &reason) && reason.isEmpty())
            reason = "cannot create the database";
        if (reason.isEmpty()) {
            f.dm = std::make_unique<TDM1>();
            if (!f.dm->Open(f.settings, &reason)) f.dm.reset();
        }
        if (f.dm) {
            DM1 = f.dm.get();
            SetSessionFirmPrefix("firma");
            if (!Fill(d, bench::BenchScale::FromEnv(), &reason))
                reason += " (filling)";
            else reason.clear();
        }
        f.error = reason;
        bench::AtBenchEnd([d] {
            ServerFirm& s = Firms()[d];
            if (!s.dm) return;
            s.dm->Close();
            if (DM1 == s.dm.get()) DM1 = nullptr;
            s.dm.reset();
            DropDatabase(s.settings);
        });
        it = firms.find(d);
    }
    if (!it->second.error.isEmpty() || !it->second.dm) {
        st.SkipWithError(qPrintable(it->second.error));
        return false;
    }
    DM1 = it->second.dm.get();
    SetSessionFirmPrefix("firma");
    return true;
}

// What the list shows for a typed text: its first page's keys and the caption's count.
struct TListed {
    QStringList keys;
    qint64 count = -1;
    bool operator==(const TListed&) const = default;
};

// A list's statements for the typed text: the SELECT in the list's order with its values, and its
// key column. `like` gives the plain LIKE's in place of the list's search. A list that counts its
// caption by a statement of its own has it in `count` (up to a thousand and one rows).
struct TListStatement {
    QString select, key;
    QVariantList params;
    std::function<qint64()> count;
};

// The plain search: the bare column's LIKE on MySQL (the columns' collation ignores case),
// UPPER(column) LIKE elsewhere.
QString PlainLike(const QString& column, const QString& text, QVariantList& p) {
    p << LikePattern(text);
    return DM1->Dialect() == SqlDialect::MySql ? column + " LIKE ? ESCAPE '!'" : LikeCI(column);
}

// The statement with the plain LIKE of the text on the column added before its ORDER BY, and the
// LIKE's value after the statement's own.
void AddPlainLikeBeforeOrder(QString& sql, QVariantList& params, const QString& column,
                             const QString& text) {
    const int order = int(sql.lastIndexOf(" ORDER BY "));
    QVariantList p;
    sql = sql.left(order) + " AND " + PlainLike(column, text, p) + sql.mid(order);
    params << p;
}

struct TListCase {
    const char* name;
    const char*
        texts[5];  // every row's, rare and spread, three trigrams or fewer, no row's, one letter
    std::function<TListStatement(const QString& text, bool like)> statement;
};

const char* const kTextKinds[] = {"common", "rare", "short", "absent", "letter"};

const QList<TListCase>& ListCases() {
    static const QList<TListCase> cases = {
        {"goods",
         {"żółć", "żółć 123", "ar 12", "brak", "ż"},
         [](const QString& text, bool like) {
             GoodsListFilter f;
             f.searchMode = 1;
             f.fromStart = false;
             f.tab = 1;
             f.searchText = like ? QString() : text;
             GoodsListSql q = BuildGoodsListSql(f, {});
             if (like) q.from += " AND " + PlainLike("Nazw", text, q.params);
             return TListStatement{q.Select(), "ID", q.params};
         }},
        {"clients",
         {"handlowa", "111 sp", "777", "brak", "a"},
         [](const QString& text, bool like) {
             TClientListFilter f;
             f.field = ClientSearchField::Name;
             f.mode = 3;
             f.text = like ? QString() : text;
             TClientQuery q = ClientListQuery(f);
             if (like) {
                 QVariantList p;
                 const QString c = PlainLike("Nazw", text, p);
                 q.Add(c, p);
             }
             return TListStatement{q.Select(), "ID", q.params};
         }},
        {"transport cargo",
         {"palety", "nr 4711", "4711", "brak", "k"},
         [](const QString& text, bool like) {
             TTransportListQuery q =
                 TransportListQuery(4, 3, like ? QString() : text, CaptionCountCap);
             if (like) AddPlainLikeBeforeOrder(q.sql, q.params, "RejPRO", text);
             return TListStatement{q.sql, "ID", q.params};
         }},
        {"deposit items",
         {"opony", "nr 4711", "e 39", "brak", "o"},
         [](const QString& text, bool like) {
             TDepositFilter f;
             f.tab = 1;
             f.searchMode = 2;
             f.text = like ? QString() : text;
             TDepositQuery q = DepositListQuery(f, QDate(2026, 6, 15));
             if (like) {
                 AddPlainLikeBeforeOrder(q.sql, q.params, "Okaz", text);
                 return TListStatement{q.sql, "IDe", q.params};
             }
             return TListStatement{q.sql, "IDe", q.params, [q] { return DepositListCount(q, CaptionCountCap); }};
         }},
    };
    return cases;
}

// The list's first page of 200 rows and its count up to a thousand (a thousand and one when more),
// as the list model reads them (or the list's own count).
constexpr int PageRows = 200;

TListed ReadList(const TListStatement& s, QString* error) {
    TListed out;
    const SqlDialect d = DM1->Dialect();
    QVariantList page = s.params;
    TDataSet ds;
    if (!OpenQuery(ds, PagedSelect(s.select, d, 0, PageRows, page), page))
        return *error = LastExecError, out;
    for (; !ds.Eof(); ds.Next()) out.keys << ds.Str(s.key);
    ds.Close();
    if (s.count) {
        out.count = s.count();
        if (out.count < 0) *error = LastExecError;
        return out;
    }
    QVariantList counted = s.params;
    const QVariant n = QueryValue(
        "SELECT COUNT(*) FROM (" +
            PagedSelect(CountedSelect(s.select), d, 0, int(CaptionCountCap) + 1, counted) + ") cnt",
        counted);
    if (!n.isValid()) return *error = LastExecError, out;
    out.count = n.toLongLong();
    return out;
}

// range(0): the list, range(1): the kind of text.
void RunList(benchmark::State& st, SqlDialect d, const char* side) {
    if (!OpenServerFirm(st, d)) return;
    const TListCase& c = ListCases()[int(st.range(0))];
    const QString text = QString::fromUtf8(c.texts[st.range(1)]);
    const std::string sideName = side;
    QString error;
    const TListed like = ReadList(c.statement(text, true), &error);
    RecordStatementRuns(true);
    const TListed listed = ReadList(c.statement(text, false), &error);
    const QList<TRecordedStatement> click = RecordedStatementRuns();
    RecordStatementRuns(false);
    if (!error.isEmpty()) return st.SkipWithError(qPrintable(error));
    if (!(listed == like))
        return st.SkipWithError(
            qPrintable(QString("the list's %1 rows, count %2; the LIKE's %3, count %4")
                           .arg(listed.keys.size())
                           .arg(listed.count)
                           .arg(like.keys.size())
                           .arg(like.count)));
    if (sideName == "click") {
        for (auto _ : st) {
            const TListed l = ReadList(c.statement(text, false), &error);
            benchmark::DoNotOptimize(l.count);
        }
    } else if (sideName == "bare") {
        bench::RunBareClicks(st, {click});
    } else {
        RecordStatementRuns(true);
        ReadList(c.statement(text, true), &error);
        const QList<TRecordedStatement> plain = RecordedStatementRuns();
        RecordStatementRuns(false);
        bench::RunBareClicks(st, {plain});
    }
    st.SetLabel(std::string(c.name) + ", " + kTextKinds[st.range(1)] + " \"" +
                c.texts[st.range(1)] + "\"");
    st.counters["rows"] = double(listed.keys.size());
    st.counters["count"] = double(listed.count);
}

void Register() {
    const struct {
        const char* name;
        SqlDialect d;
        const char* side;
    } runs[] = {
        {"BM_ClickMariaDbSearch", SqlDialect::MySql, "click"},
        {"BM_BareMariaDbSearch", SqlDialect::MySql, "bare"},
        {"BM_LikeMariaDbSearch", SqlDialect::MySql, "like"},
        {"BM_ClickFirebirdSearch", SqlDialect::Firebird, "click"},
        {"BM_BareFirebirdSearch", SqlDialect::Firebird, "bare"},
        {"BM_LikeFirebirdSearch", SqlDialect::Firebird, "like"},
    };
    for (const auto& r : runs)
        benchmark::RegisterBenchmark(
            r.name, [d = r.d, side = r.side](benchmark::State& st) { RunList(st, d, side); })
            ->ArgsProduct({benchmark::CreateDenseRange(0, int(ListCases().size()) - 1, 1),
                           benchmark::CreateDenseRange(0, 4, 1)})
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
}

const bool registered = (Register(), true);

}  // namespace
}  // namespace trovela
