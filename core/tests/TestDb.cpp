#include "core/tests/TestDb.h"

#include <QDir>
#include <QMap>
#include <QSqlQuery>
#include <QRegularExpression>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "core/DbCreate.h"
#include "database/Ddl.h"
#include "database/FirmSetup.h"
#include "database/ListChanges.h"
#include "database/Schema.h"
#include "database/SearchIndex.h"
#include "core/Globals.h"
#include "core/StatementLog.h"

namespace trovela::test {

namespace {
QString TempFolder() {
    static QTemporaryDir dir;
    return dir.path();
}
QString UniqueName() {
    return QString("trvt_%1_%2")
        .arg(QDateTime::currentMSecsSinceEpoch() % 100000000)
        .arg(QRandomGenerator::global()->bounded(1000000));
}
}  // namespace

bool UnderCi() { return qEnvironmentVariable("CI") == "true"; }

std::string EngineName(Engine e) {
    switch (e) {
        case Engine::SQLite: return "SQLite";
        case Engine::MySql: return "MariaDB";
        case Engine::Firebird: return "Firebird";
    }
    return "?";
}

ConnectionSettings NewDatabaseSettings(Engine e, QString* reason) {
    ConnectionSettings s;
    reason->clear();
    switch (e) {
        case Engine::SQLite:
            s.kind = "";
            s.database = QDir(TempFolder()).filePath(UniqueName() + ".db");
            break;
        case Engine::Firebird:
            s.kind = "FBDSN";
            s.database = QDir(TempFolder()).filePath(UniqueName() + ".fdb");
            s.user = "SYSDBA";
            if (!QSqlDatabase::isDriverAvailable("QIBASE")) *reason = "no QIBASE driver";
            break;
        case Engine::MySql: {
            s.kind = "MYDSN";
            s.socket = qEnvironmentVariable("TROVELA_TEST_MYSQL_SOCKET");
            s.server = qEnvironmentVariable("TROVELA_TEST_MYSQL_HOST");
            s.port = qEnvironmentVariable("TROVELA_TEST_MYSQL_PORT").toInt();
            s.user = qEnvironmentVariable("TROVELA_TEST_MYSQL_USER", "root");
            s.password = qEnvironmentVariable("TROVELA_TEST_MYSQL_PASSWORD");
            s.database = UniqueName();
            if (s.socket.isEmpty() && s.server.isEmpty())
                *reason = "no MariaDB server (TROVELA_TEST_MYSQL_SOCKET unset)";
            break;
        }
    }
    return s;
}

FreshDatabase::FreshDatabase(Engine e) {
    settings_ = NewDatabaseSettings(e, &reason_);
    if (!reason_.isEmpty()) return;
    QString err;
    if (!CreateDatabase(settings_, &err)) {
        reason_ = "cannot create the database: " + err;
        return;
    }
    ok_ = true;
}

FreshDatabase::~FreshDatabase() {
    if (ok_) DropDatabase(settings_);
}

void EngineTest::SetUp() {
    db_ = std::make_unique<FreshDatabase>(engine());
    if (!db_->Ok()) {
        if (UnderCi()) FAIL() << EngineName(engine()) << " unavailable: " << db_->Reason().toStdString();
        GTEST_SKIP() << EngineName(engine()) << " unavailable: " << db_->Reason().toStdString();
    }
    dm_ = std::make_unique<TDM1>();
    QString err;
    ASSERT_TRUE(dm_->Open(db_->Settings(), &err)) << err.toStdString();
    DM1 = dm_.get();
    ASSERT_TRUE(SetSessionFirmPrefix("firma"));
    AppClosing = "N";
}

void EngineTest::TearDown() {
    if (dm_) dm_->Close();
    if (DM1 == dm_.get()) DM1 = nullptr;
    dm_.reset();
    db_.reset();
}

void CreateFirmTestTables(std::initializer_list<const char*> names, const QString& prefix) {
    for (const char* name : names) {
        const TableDef* t = FindTable(name);
        ASSERT_TRUE(t) << name;
        for (const QString& sql : CreateTableStatements(*t, prefix, DM1->Dialect()))
            ASSERT_EQ(ExecSql(sql), 1) << sql.toStdString() << ": " << LastExecError.toStdString();
    }
    // The searched tables get their search indexes, and the long lists' tables the counts of
    // their changes, as the firm set-up makes them.
    SchemaReport report;
    ASSERT_TRUE(CompleteSearchIndexes(prefix, 0, report)) << report.failures.join("\n").toStdString();
    ASSERT_TRUE(CompleteListChanges(prefix, 0, report)) << report.failures.join("\n").toStdString();
}

QProcessEnvironment StationEnvironment(const ConnectionSettings& s) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TROVELA_WORKER_KIND", s.kind);
    env.insert("TROVELA_WORKER_SERVER", s.server);
    env.insert("TROVELA_WORKER_PORT", QString::number(s.port));
    env.insert("TROVELA_WORKER_DATABASE", s.database);
    env.insert("TROVELA_WORKER_USER", s.user);
    env.insert("TROVELA_WORKER_PASSWORD", s.password);
    env.insert("TROVELA_WORKER_SOCKET", s.socket);
    return env;
}

ConnectionSettings StationConnection() {
    ConnectionSettings s;
    s.kind = qEnvironmentVariable("TROVELA_WORKER_KIND");
    s.server = qEnvironmentVariable("TROVELA_WORKER_SERVER");
    s.port = qEnvironmentVariableIntValue("TROVELA_WORKER_PORT");
    s.database = qEnvironmentVariable("TROVELA_WORKER_DATABASE");
    s.user = qEnvironmentVariable("TROVELA_WORKER_USER");
    s.password = qEnvironmentVariable("TROVELA_WORKER_PASSWORD");
    s.socket = qEnvironmentVariable("TROVELA_WORKER_SOCKET");
    return s;
}

void ExpectSameRowsAsWithoutIndexName(const QString& sql, const QVariantList& params,
                                      const QString& label) {
    static const QRegularExpression named(" INDEXED BY \\w+");
    auto ids = [&](const QString& statement) {
        QStringList out;
        TDataSet ds;
        EXPECT_TRUE(OpenQuery(ds, statement, params))
            << LastExecError.toStdString() << " " << statement.toStdString();
        for (; !ds.Eof(); ds.Next()) out << ds.Str("ID");
        return out;
    };
    EXPECT_EQ(sql.contains(named), DialectOfTag(0) == SqlDialect::SQLite) << label.toStdString();
    const QStringList listed = ids(sql);
    EXPECT_FALSE(listed.isEmpty()) << label.toStdString();
    EXPECT_EQ(listed, ids(QString(sql).remove(named))) << label.toStdString();
}

QList<int> CommitSyncsOfWrites(const std::function<void()>& step) {
    const bool sqlite = DialectOfTag(0) == SqlDialect::SQLite;
    // The setting as each statement begins, before it is recorded as run (a commit, recorded as
    // no statement, reads it too): the last reading before a statement is its own.
    QList<std::pair<int, int>> syncs;  // the statements run before, the setting
    SetStatementHook([&](int) {
        QSqlQuery q(DbOfTag(0));
        const int sync =
            sqlite && q.exec("PRAGMA synchronous") && q.next() ? q.value(0).toInt() : 0;
        syncs << std::pair(int(RecordedStatementRuns().size()), sync);
        return false;
    });
    RecordStatementRuns(true);
    step();
    const QList<TRecordedStatement> runs = RecordedStatementRuns();
    RecordStatementRuns(false);
    SetStatementHook({});
    QMap<int, int> atStatement;
    for (const auto& [before, sync] : syncs) atStatement[before] = sync;
    QList<int> out;
    for (int i = 0; i < runs.size(); ++i) {
        const QString verb = runs[i].sql.trimmed().section(' ', 0, 0).toUpper();
        if ((verb == "INSERT" || verb == "UPDATE" || verb == "DELETE") && atStatement.contains(i))
            out << atStatement[i];
    }
    return out;
}

}  // namespace trovela::test
