/*
 * Gives a synchronisation test two fresh databases: an SQLite one as the mobile side and one of
 * the engine under test as the company side, both reached through a single TDM1. SetUp creates the
 * synchronised tables in both; helpers then read and write rows on the side named by tag, and Run
 * carries out one session whose statuses and notices are recorded.
 */
#include "exchange/sync/tests/SyncFixture.h"

#include "core/ExchangeMarks.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "core/tests/KontrolTest.h"
#include "core/tests/ScriptedUi.h"
#include "database/Ddl.h"
#include "database/Schema.h"
#include "exchange/sync/SyncRun.h"

namespace trovela::test {

namespace {

// Taken from the passes' own definitions, so a table added there is created and emptied here
// without a change; the last two are added by hand.
QStringList FixtureTables() {
    QStringList t;
    for (const SyncTableDef& d : SyncTableDefs()) t << d.table;
    t << "wymznaki" << "logfirmy";
    return t;
}

}  // namespace

void SyncTest::SetUp() {
    mobile_ = std::make_unique<FreshDatabase>(Engine::SQLite);
    company_ = std::make_unique<FreshDatabase>(engine());
    if (!company_->Ok()) {
        // A company engine that is not available fails the test under CI and skips it elsewhere.
        if (UnderCi()) FAIL() << EngineName(engine()) << " unavailable: " << S(company_->Reason());
        GTEST_SKIP() << EngineName(engine()) << " unavailable: " << S(company_->Reason());
    }
    ASSERT_TRUE(mobile_->Ok()) << S(mobile_->Reason());
    dm_ = std::make_unique<TDM1>();
    QString err;
    ASSERT_TRUE(dm_->Open(mobile_->Settings(), &err)) << S(err);
    ASSERT_TRUE(dm_->OpenSecond(company_->Settings(), &err)) << S(err);
    DM1 = dm_.get();
    AppClosing = "N";
    ASSERT_TRUE(SetSessionFirmPrefix("firma"));
    CreateTestTables(*mobile_, Mobile, "synchronised tables", [] { CreateSyncTables(Mobile); });
    // A fatal assertion leaves only the function it stands in, so SetUp has to ask before it goes
    // on.
    if (HasFatalFailure()) return;
    CreateTestTables(*company_, Company, "synchronised tables", [] { CreateSyncTables(Company); });
    if (HasFatalFailure()) return;
    ResetKontrolSession();
    kontrol_ = std::make_unique<TFkontrol>();
    Fkontrol = kontrol_.get();
    TestUi().Reset();
    CurrentUserAlias = "jan";
    SynchronisedFirm = false;
}

// Runs after a failed or skipped SetUp too, so dm_ may be null. Fkontrol is cleared before its
// object goes, and the connections close before the databases are released.
void SyncTest::TearDown() {
    SetStatementHook({});
    Fkontrol = nullptr;
    kontrol_.reset();
    Settings().Clear();
    if (dm_) {
        dm_->CloseSecond();
        dm_->Close();
    }
    if (DM1 == dm_.get()) DM1 = nullptr;
    dm_.reset();
    company_.reset();
    mobile_.reset();
}

void SyncTest::CreateSyncTables(int tag) {
    for (const QString& name : FixtureTables()) {
        const TableDef* t = FindTable(name);
        ASSERT_TRUE(t) << S(name);
        for (const QString& sql : CreateTableStatements(*t, "firma", DialectOfTag(tag)))
            ASSERT_EQ(ExecSql(sql, {}, tag), 1) << S(sql) << ": " << S(LastExecError);
    }
}

void SyncTest::EmptySyncTables(int tag) {
    for (const QString& name : FixtureTables())
        ASSERT_EQ(ExecSql("DELETE FROM " + Tab(name), {}, tag), 1) << S(LastExecError);
}

// Fills in Akt T, Anul N and Wers 0 where the caller gave none, ignoring case: a row with wers 3
// keeps it and gains the other two. The row is a copy, so the caller's stays as it was.
void SyncTest::Add(int tag, const QString& table, Row values) {
    auto has = [&](const char* c) {
        for (const auto& [k, v] : values)
            if (k.compare(c, Qt::CaseInsensitive) == 0) return true;
        return false;
    };
    if (!has("Akt")) values.append(std::pair<QString, QVariant>("Akt", "T"));
    if (!has("Anul")) values.append(std::pair<QString, QVariant>("Anul", "N"));
    if (!has("Wers")) values.append(std::pair<QString, QVariant>("Wers", 0));
    ASSERT_EQ(InsertRow(table, values, tag), 1) << S(table) << ": " << S(LastExecError);
}

// The key column comes from the table's definition, or is ID for a table that has none among the
// passes.
QVariant SyncTest::Value(int tag, const QString& table, const QString& key,
                         const QString& column) {
    const SyncTableDef* d = FindSyncTable(table);
    const QString k = d ? d->key : QString("ID");
    return QueryValue("SELECT " + column + " FROM " + Tab(table) + " WHERE " + k + " = ?", {key},
                      tag);
}

qint64 SyncTest::Count(int tag, const QString& table, const QString& where,
                       const QVariantList& params) {
    return QueryValue("SELECT COUNT(*) FROM " + Tab(table) + " WHERE " + where, params, tag)
        .toLongLong();
}

void SyncTest::Change(int tag, const QString& table, const QString& key, const QString& column,
                      const QVariant& value) {
    const SyncTableDef* d = FindSyncTable(table);
    ASSERT_EQ(UpdateRows(table, {{column, value}, {"Akt", "T"}}, (d ? d->key : "ID") + " = ?",
                         {key}, tag),
              1)
        << S(LastExecError);
}

// Captions and images are parallel lists, so both change together. The callbacks hold this
// fixture, so the session must not outlive it.
SyncSession SyncTest::NewSession() {
    SyncSession s;
    s.user = CurrentUserAlias;
    s.addStatus = [this](const QString& c, int image) {
        statuses_ << c;
        images_ << image;
    };
    s.replaceStatus = [this](const QString& c, int image) {
        if (statuses_.isEmpty()) return;
        statuses_.back() = c;
        images_.back() = image;
    };
    s.notice = [this](const QString& t) { notices_ << t; };
    return s;
}

// Calls the passes directly instead of going through RunSynchronisation. The session stays in
// last_ after the call, and carries the error when no number was taken.
bool SyncTest::Run(int batchSize) {
    statuses_.clear();
    images_.clear();
    notices_.clear();
    last_ = NewSession();
    last_.batchSize = batchSize;
    last_.number = TakeSessionNumbers("firma");
    if (last_.number <= 0) {
        last_.error = LastExecError;
        return false;
    }
    return RunSyncPasses(last_);
}

}  // namespace trovela::test
