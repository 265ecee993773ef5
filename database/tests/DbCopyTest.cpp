// Copy of a firm between databases: SQLite to each engine and back keeps every row and value of
// every table of the schema; a cancelled or failed copy leaves the target as it was.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QSqlQuery>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "database/DbCopy.h"
#include "database/Ddl.h"
#include "database/FirmSetup.h"
#include "database/TFfunCopy.h"
#include "database/tests/TableRows.h"

namespace trovela {
namespace {

std::string S(const QString& s) { return s.toStdString(); }

// "" when equal, else the first line that differs in each.
std::string Diff(const QStringList& a, const QStringList& b) {
    for (int i = 0; i < qMax(a.size(), b.size()); ++i)
        if (a.value(i) != b.value(i))
            return S("line " + QString::number(i) + ":\n  " + a.value(i).left(400) + "\n  " +
                     b.value(i).left(400));
    return {};
}

// Two rows in every table of the firm: one with a value in every column (Polish letters, long
// texts, fractions, negative and large numbers), one with NULL in every column but the key.
void FillEveryTable(const QString& prefix) {
    const SqlDialect d = DM1->Dialect();
    auto value = [](const ColumnDef& c, int row, const QString& table) -> QVariant {
        switch (c.type) {
            case ColType::Text: {
                const QString t = QString("ŻółĆ %1 %2 %3").arg(table, c.name).arg(row);
                return c.size > 0 ? t.left(c.size) : t;
            }
            case ColType::Memo:
                return QString("Długi tekst ąęśź €\n").repeated(150);
            case ColType::Int:
                return 2000000000 - row * 7;
            case ColType::Float:
                return -12345.6789 / 3.0 + row * 1e-7;
        }
        return {};
    };
    QList<const TableDef*> tables = FirmTables();
    tables << FindTable("kursy");
    for (const TableDef* t : tables) {
        for (int row = 0; row < 2; ++row) {
            QStringList cols, marks;
            QVariantList params;
            for (const ColumnDef& c : t->columns) {
                cols << DdlName(c.name, d);
                marks << "?";
                const bool key = c.name.compare(t->key, Qt::CaseInsensitive) == 0;
                if (key)
                    params << (c.type == ColType::Int ? QVariant(900 + row)
                                                      : QVariant(QString("KEY.%1.ż").arg(row)));
                else if (row == 1)
                    params << QVariant(c.type == ColType::Float ? QMetaType::fromType<double>()
                                       : c.type == ColType::Int ? QMetaType::fromType<int>()
                                                                : QMetaType::fromType<QString>());
                else
                    params << value(c, row, t->name);
            }
            const QString sql = "INSERT INTO " + PhysicalTableName(*t, prefix) + " (" +
                                cols.join(", ") + ") VALUES (" + marks.join(", ") + ")";
            ASSERT_EQ(ExecSql(sql, params), 1) << S(t->name + ": " + LastExecError);
        }
    }
}

QStringList Snapshot(int tag, const QString& prefix = "firma") {
    QStringList all;
    for (const TableDef* t : FirmTables())
        all << "== " + t->name << test::TableRows(*t, prefix, tag);
    all << "== firmy"
        << test::TableRows(*FindTable("firmy"), prefix, tag,
                           " WHERE LOWER(Alias) = '" + prefix + "'");
    all << "== kursy" << test::TableRows(*FindTable("kursy"), prefix, tag);
    return all;
}

class DbCopyTest : public ::testing::TestWithParam<test::Engine> {
  protected:
    void SetUp() override {
        source_ = std::make_unique<test::FreshDatabase>(test::Engine::SQLite);
        target_ = std::make_unique<test::FreshDatabase>(GetParam());
        if (!target_->Ok()) {
            if (test::UnderCi()) FAIL() << S(target_->Reason());
            GTEST_SKIP() << test::EngineName(GetParam()) << ": " << S(target_->Reason());
        }
        dm_ = std::make_unique<TDM1>();
        QString err;
        ASSERT_TRUE(dm_->Open(source_->Settings(), &err)) << S(err);
        DM1 = dm_.get();
        AppClosing = "N";
        ASSERT_TRUE(CreateDefaultFirm()) << S(LastExecError);
        ASSERT_TRUE(SetSessionFirmPrefix("firma"));
        FillEveryTable("firma");
        ASSERT_FALSE(HasFatalFailure());
        original_ = Snapshot(0);
    }
    void TearDown() override {
        if (dm_) {
            dm_->CloseSecond();
            dm_->Close();
        }
        if (DM1 == dm_.get()) DM1 = nullptr;
        dm_.reset();
        target_.reset();
        back_.reset();
        source_.reset();
    }
    std::unique_ptr<test::FreshDatabase> source_, target_, back_;
    std::unique_ptr<TDM1> dm_;
    QStringList original_;
};

TEST_P(DbCopyTest, ThereAndBackKeepsEveryRowAndValueAndAFailedCopyChangesNothing) {
    QString err;
    ASSERT_TRUE(DM1->OpenSecond(target_->Settings(), &err)) << S(err);
    DbCopyResult r = CopyFirmData("firma", 0, 2);
    ASSERT_TRUE(r.ok) << S(r.error);
    EXPECT_EQ(r.tables.size(), FirmTables().size() + 2);
    EXPECT_EQ(Diff(Snapshot(2), original_), "");

    // Back from the target engine into a new SQLite file.
    back_ = std::make_unique<test::FreshDatabase>(test::Engine::SQLite);
    DM1->CloseSecond();
    DM1->Close();
    ASSERT_TRUE(DM1->Open(target_->Settings(), &err)) << S(err);
    ASSERT_TRUE(DM1->OpenSecond(back_->Settings(), &err)) << S(err);
    r = CopyFirmData("firma", 0, 2);
    ASSERT_TRUE(r.ok) << S(r.error);
    EXPECT_EQ(Diff(Snapshot(2), original_), "");

    // The source changes; a copy cancelled at the first, a middle and the last table, or broken
    // by a row the target refuses, leaves the target as the last copy made it.
    ASSERT_EQ(ExecSql("DELETE FROM firmadefs"), 1);
    ASSERT_EQ(ExecSql("UPDATE firmatowary SET STAN = 1"), 1);
    const int n = int(FirmTables().size()) + 2;
    for (int cancelAt : {0, n / 2, n - 1}) {
        r = CopyFirmData("firma", 0, 2,
                         [&](const QString&, qint64, int i, int) { return i < cancelAt; });
        EXPECT_FALSE(r.ok) << cancelAt;
        EXPECT_TRUE(r.cancelled) << cancelAt << " " << S(r.error);
        EXPECT_EQ(Diff(Snapshot(2), original_), "") << "cancelled at table " << cancelAt;
    }
    // The target's list of firms holds another firm under the key of this one.
    const QString firmId = QueryValue("SELECT ID FROM firmy WHERE Alias = ?", {"firma"}).toString();
    ASSERT_EQ(ExecSql("UPDATE firmy SET ID = ? WHERE Alias = ?", {"OTHER", "firma"}, 2), 1);
    ASSERT_EQ(InsertRow("firmy", {{"ID", firmId}, {"Alias", "inna"}}, 2), 1);
    r = CopyFirmData("firma", 0, 2);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.cancelled);
    EXPECT_FALSE(r.error.isEmpty());
    QStringList expected = original_;
    const int firmyAt = int(expected.indexOf("== firmy"));
    ASSERT_GE(firmyAt, 0);
    expected[firmyAt + 1].replace(firmId, "OTHER");
    EXPECT_EQ(Diff(Snapshot(2), expected), "");
}

INSTANTIATE_TEST_SUITE_P(Engines, DbCopyTest, test::AllEngines(), test::EngineNamer());

TEST(DbCopy, RefusesABadPrefixAndTheSameConnection) {
    EXPECT_FALSE(CopyFirmData("1abc", 0, 2).ok);
    EXPECT_FALSE(CopyFirmData("x; DROP TABLE firmy", 0, 2).ok);
    const DbCopyResult r = CopyFirmData("firma", 0, 0);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "Baza źródłowa i docelowa muszą być różne");
}

}  // namespace
}  // namespace trovela
