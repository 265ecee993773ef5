// "Contains" searches on the server engines (MariaDB on the test server, Firebird embedded) over
// 50,000 goods (TROVELA_BENCH_SCALE shrinks them): the goods list's first page (60 rows, read to
// the end) and its row count for a typed "żółć 12", through the trigram table beside the bare
// side, the same page and count by the plain LIKE the lists ran before (every row read and
// tested). On Firebird the program side reads the IDs of the rows holding a rare trigram of the
// text from the trigram table and seeks them by ID. Each engine's database is made and filled at the
// first benchmark of the engine and dropped at the end. Without the server
// (TROVELA_TEST_MYSQL_SOCKET/HOST unset) or the Firebird driver the benchmarks are skipped.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <map>
#include <memory>

#include "bench/FirmData.h"
#include "core/Db.h"
#include "core/DbCreate.h"
#include "core/Globals.h"
#include "database/Ddl.h"
#include "database/FirmSetup.h"
#include "database/Schema.h"
#include "database/SearchIndex.h"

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

// The goods: names of a few words with the row's number, codes of its digits.
bool Fill(SqlDialect d, int goods, QString* error) {
    const TableDef* t = FindTable("towary");
    for (const QString& sql : CreateTableStatements(*t, "firma", d))
        if (ExecSql(sql) != 1) return *error = LastExecError, false;
    const QString words =
        "CASE MOD(n.i, 7) WHEN 0 THEN 'Śruba' WHEN 1 THEN 'Żółć' WHEN 2 THEN 'Klej' WHEN 3 "
        "THEN 'Farba' WHEN 4 THEN 'Młotek' WHEN 5 THEN 'Piła' ELSE 'Kabel' END";
    const QString colour =
        "CASE MOD(n.i, 5) WHEN 0 THEN 'szary' WHEN 1 THEN 'biały' WHEN 2 THEN 'żółty' WHEN 3 "
        "THEN 'czarny' ELSE 'zielony' END";
    const QString num = d == SqlDialect::MySql ? "CAST(n.i AS CHAR)" : "CAST(n.i AS VARCHAR(12))";
    const QString select = "SELECT " + Concat({"'T'", num}) + ", " + Concat({"'K'", num}) + ", " +
                           Concat({words, "' '", num, "' '", colour}) + ", 'T', 'N', 'N' FROM ";
    QString sql;
    const QString insert = "INSERT INTO " + Tab("towary") + " (ID, Kod, Nazw, TU, Anul, NA) ";
    if (d == SqlDialect::MySql) {
        sql = "SET STATEMENT max_recursive_iterations = " + QString::number(goods) + " FOR " +
              insert +
              "WITH RECURSIVE n (i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
              QString::number(goods) + ") " + select + "n";
    } else {
        // the recursion of a Firebird CTE stops at 1024 levels: thousands times units
        sql = insert + "WITH RECURSIVE a (i) AS (SELECT 0 FROM RDB$DATABASE UNION ALL SELECT i + 1 "
                       "FROM a WHERE i < 999), b (i) AS (SELECT 0 FROM RDB$DATABASE UNION ALL "
                       "SELECT i + 1 FROM b WHERE i < " +
              QString::number((goods - 1) / 1000) + "), n (i) AS (SELECT b.i * 1000 + a.i + 1 "
              "FROM a CROSS JOIN b) " + select + "n WHERE n.i <= " + QString::number(goods);
    }
    QSqlQuery direct(DbOfTag(0));
    direct.exec(sql);
    if (QueryValue("SELECT COUNT(*) FROM " + Tab("towary")).toInt() != goods)
        return *error = sql + ": " + LastExecError, false;
    SchemaReport r;
    if (!CompleteSearchIndexes("firma", 0, r)) return *error = r.failures.join("\n"), false;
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
            if (!Fill(d, bench::BenchScale::FromEnv().goods, &reason)) reason += " (filling)";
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

const QString Typed = QString::fromUtf8("żółć 12");

// The list's statement: program side through ContainsCI, bare side by the plain LIKE.
QString Where(bool program, QVariantList& p) {
    if (program) return ContainsCI("towary", "Nazw", Typed, p);
    p << LikePattern(Typed);
    return DM1->Dialect() == SqlDialect::MySql ? "Nazw LIKE ? ESCAPE '!'" : LikeCI("Nazw");
}

void Run(benchmark::State& st, SqlDialect d, bool program) {
    if (!OpenServerFirm(st, d)) return;
    const bool count = st.range(0) == 1;
    qint64 rows = 0;
    for (auto _ : st) {
        QVariantList p;
        const QString where = "TU = 'T' AND " + Where(program, p);
        const QString sql = count ? "SELECT COUNT(*) AS N FROM " + Tab("towary") + " WHERE " + where
                                  : "SELECT TOP 60 ID, Kod, Nazw FROM " + Tab("towary") +
                                        " WHERE " + where + " ORDER BY Nazw, ID";
        TDataSet ds;
        if (!OpenQuery(ds, sql, p)) {
            st.SkipWithError(qPrintable(LastExecError));
            return;
        }
        rows = 0;
        for (; !ds.Eof(); ds.Next()) {
            benchmark::DoNotOptimize(ds.Str(count ? "N" : "Nazw"));
            ++rows;
        }
    }
    st.SetLabel(std::string(count ? "count" : "first page") +
                (program ? ", the list's search" : ", bare LIKE"));
    st.counters["rows"] = double(rows);
}

void BM_MariaDbContains(benchmark::State& st) { Run(st, SqlDialect::MySql, true); }
void BM_BareMariaDbContains(benchmark::State& st) { Run(st, SqlDialect::MySql, false); }
void BM_FirebirdContains(benchmark::State& st) { Run(st, SqlDialect::Firebird, true); }
void BM_BareFirebirdContains(benchmark::State& st) { Run(st, SqlDialect::Firebird, false); }
BENCHMARK(BM_MariaDbContains)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareMariaDbContains)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirebirdContains)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareFirebirdContains)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace trovela
