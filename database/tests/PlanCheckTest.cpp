// The plans of the statements the program runs, on every engine: a firm with the spread of
// a working one (most lines link no receipt, goods issue or purchase; one operator; nearly every
// row saved), its statistics gathered, then a walk through the main screens and saves with every
// statement recorded. Each recorded statement is explained with the values of its first run; one
// that reads the whole of a document, goods, client or payment table fails the test unless it is
// listed below with its reason. The failure lists every such statement with its plan.
#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlRecord>
#include <optional>
#include <QTabBar>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/StatementLog.h"
#include "core/tests/KontrolTest.h"
#include "core/tests/PlanFixture.h"
#include "core/tests/PlanReads.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "database/FirmSetup.h"
#include "goods/GoodsListQuery.h"
#include "goods/Register.h"
#include "goods/TFtowar.h"
#include "goods/TFtowarN.h"
#include "purchases/TFzak.h"
#include "registers/ledger/Ledger.h"
#include "registers/ledger/LedgerRecording.h"
#include "registers/ledger/LumpSum.h"
#include "sales/corrections/CorrectionEditor.h"
#include "sales/editor/SalesOpening.h"
#include "sales/editor/SalesRecord.h"
#include "sales/lists/TFfaktury.h"
#include "shell/FormFactory.h"
#include "shell/Rights.h"
#include "shell/Tdane.h"
#include "warehouse/StockDocs.h"
#include "warehouse/WzScreens.h"
#include "warehouse/WzSettlement.h"

namespace trovela {
namespace {

using test::Engine;

std::string S(const QString& s) { return s.toStdString(); }

// Statements that may read a whole watched table, each with its reason (a part of the text).
struct Allowed {
    const char* part;
    const char* reason;
};
const Allowed kAllowed[] = {
    {"SELECT DISTINCT Rej FROM firmafaktury",
     "the registers' drop-down, read once when the list opens: SQLite walks the registers' index "
     "skipping the equal entries (a few microseconds on the full firm), which its plan shows as a "
     "read of the index"},
};

bool IsAllowed(const QString& sql) {
    for (const Allowed& a : kAllowed)
        if (sql.contains(QLatin1String(a.part), Qt::CaseInsensitive)) return true;
    return false;
}

class PlanCheckTest : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // A firm as it is after a few years, its statistics gathered.
        test::CreateTestTables("working firm", [] {
            ASSERT_TRUE(CreateFirmTables("firma")) << S(LastExecError);
            ASSERT_TRUE(SeedDefaultDictionaries("firma")) << S(LastExecError);
            test::FillWorkingFirm();
        });
        if (HasFatalFailure()) return;
        if (DM1->Dialect() == SqlDialect::MySql) test::GatherWorkingFirmStatistics();
        if (HasFatalFailure()) return;
        test::ResetKontrolSession();
        CurrentUserAlias = "admin";
        CurrentUserLevel = 5;
        CurrentUserRestricted = false;
        GrantAllRights();
        WarehouseEnabled = "T";
        MultiWarehouse = "N";
        Settings().Clear();
        dane = &session_;
        ASSERT_TRUE(session_.LoadSettings());
        kontrol_ = std::make_unique<TFkontrol>();
        Fkontrol = kontrol_.get();
        RegisterGoodsRegisterScreens();
        test::TestUi().Reset();
    }
    void TearDown() override {
        RecordStatements(false);
        DestroyForms();
        Fkontrol = nullptr;
        kontrol_.reset();
        dane = nullptr;
        Settings().Clear();
        EngineTest::TearDown();
    }

    static QString Code(int g) { return test::PlanFirmCode(g); }

    // The walk: the goods issue and a receipt with their saves and a deletion, the leftover-draft
    // clean-up, a new invoice with a line, a saved one opened, the sales register and its lines,
    // the goods register typed into, located in and reloaded.
    void Walk() {
        {
            TStockDoc d;
            d.ID = "WZ.1";
            d.Typ = "WZ";
            d.Rej = "WZ";
            d.Alias = "KLIENT1";
            d.BankS = "1";
            ASSERT_TRUE(WriteUnsavedHeader(d).ok) << S(LastExecError);
            for (int i = 1; i <= 2; ++i) {
                TStockLine l;
                l.Kod = Code(i);
                l.Nazw = "Towar";
                l.il = 1;
                l.Cz = 5;
                l.CN = 10;
                const TStockResult r = SaveStockLine(d, l);
                ASSERT_TRUE(r.ok) << S(r.error);
            }
            const TStockResult saved = SaveStockHeader(d);
            ASSERT_TRUE(saved.ok) << S(saved.error);
            const TStockResult deleted = DeleteStockDocument(d.ID);
            ASSERT_TRUE(deleted.ok) << S(deleted.error);
        }
        {
            // A saved goods issue kept for the lists: its lines as the lists and the invoicing
            // choices show them, its lines' export, the reads of the settlement's and the issue's
            // deletions.
            TStockDoc d;
            d.ID = "WZ.2";
            d.Typ = "WZ";
            d.Rej = "WZ";
            d.Alias = "KLIENT1";
            d.BankS = "1";
            ASSERT_TRUE(WriteUnsavedHeader(d).ok) << S(LastExecError);
            TStockLine l;
            l.Kod = Code(4);
            l.Nazw = "Towar";
            l.il = 1;
            l.CN = 10;
            ASSERT_TRUE(SaveStockLine(d, l).ok) << S(LastExecError);
            ASSERT_TRUE(SaveStockHeader(d).ok) << S(LastExecError);
            const TWzQuery lines = IssueLinesQuery("WZ", d.ID);
            TDataSet ds;
            EXPECT_TRUE(OpenQuery(ds, lines.sql, lines.params)) << S(LastExecError);
            ds.Close();
            const TWzQuery issues =
                IssueListQuery("WZ", QDate(2000, 1, 1), QDate(2100, 1, 1), true, {}, {}, {}, 0);
            EXPECT_FALSE(IssueLinesExportRows("WZ", issues, false).isEmpty()) << S(LastExecError);
            std::unique_ptr<TWzTickList> choosers[] = {std::make_unique<TFwybzWZ>(),
                                                       std::make_unique<TFwybWZ>()};
            for (auto& c : choosers) {
                c->setProperty("ClientAlias", QString("KLIENT1"));
                c->show();
                QApplication::processEvents();
                c->hide();
            }
            DeleteSettlement("ZWZ.none");
            EXPECT_FALSE(DeleteIssueDocument("WZ.none").ok);
        }
        {
            TStockDoc d;
            d.ID = "PW.1";
            d.Typ = "PW";
            d.Rej = "PW";
            d.Alias = "1";
            TStockLine l;
            l.Kod = Code(3);
            l.Nazw = "Towar";
            l.il = 2;
            l.Cz = 5;
            const TStockResult r = SaveStockLine(d, l);
            ASSERT_TRUE(r.ok) << S(r.error);
            ASSERT_TRUE(SaveStockHeader(d).ok);
        }
        for (const char* table : {"faktury", "dok"})
            ASSERT_TRUE(Fkontrol->DiscardUnsavedDocuments(false, table).ok) << table;
        {
            TOpenRequest rq;
            rq.OpenMode = "N";
            rq.DocKind = "VAT";
            rq.ClientID = "K.1";
            TSalesDraft draft;
            const TOpenedDocument o = OpenSalesDocument(rq, draft);
            ASSERT_TRUE(o.ok) << S(LastExecError);
            TSalesLine l;
            l.Kod = Code(5);
            l.Nazw = "Towar";
            l.il = 1;
            l.CN = 10;
            l.CB = 12.3;
            l.Vat = 23;
            l.Typ = "VAT";
            ASSERT_TRUE(draft.AddLine(l)) << S(LastExecError);
            ASSERT_TRUE(draft.Discard()) << S(LastExecError);
            TSalesDocument doc;
            ASSERT_TRUE(LoadSalesDocument("F.10", "VAT", doc)) << S(LastExecError);
        }
        {
            // A correction of that invoice being written: what it may take back (the saved
            // corrections of the invoice are sought by its number, which nearly no document has).
            ASSERT_EQ(InsertRow("faktury", {{"ID", "KOR.1"}, {"Typ", "KOR"}, {"NrK", "FV/11/2023"},
                                            {"DWyK", "20231110"}, {"UZ", "admin"}, {"Akt", "$"},
                                            {"Anul", "T"}, {"Wers", 0}}),
                      1)
                << S(LastExecError);
            QString refusal;
            ASSERT_TRUE(CheckCorrectionQuantities("KOR.1", nullptr, refusal)) << S(LastExecError);
            EXPECT_TRUE(refusal.isEmpty()) << S(refusal);
        }
        {
            // The tax ledger's month as its window shows it: the documents not recorded yet, the
            // recording, the month's entries and their deletion.
            EXPECT_TRUE(CountUnrecordedDocuments("202603")) << S(LastExecError);
            EXPECT_TRUE(ListUnrecordedDocuments("202603")) << S(LastExecError);
            const TLedgerRecording recorded = RecordLedgerMonth("202603");
            EXPECT_TRUE(recorded.ok) << S(recorded.error);
            EXPECT_TRUE(LoadLedgerMonth("202603")) << S(LastExecError);
            TLedgerMonthPages pages;
            EXPECT_TRUE(pages.Open("202603")) << S(LastExecError);
            pages.Entry(pages.Count() - 1);
            QString error;
            EXPECT_TRUE(DeleteLedgerMonth("202603", &error)) << S(error);
            // The lump-sum register of a month by the goods' rates.
            TLumpSumFilter lumpSum;
            lumpSum.date = QDate(2026, 3, 10);
            lumpSum.byGoods = true;
            EXPECT_TRUE(LoadLumpSumRegister(lumpSum)) << S(LastExecError);
        }
        {
            auto list = std::make_unique<TFfaktury>();
            list->DTod->setDate(QDate(2026, 1, 1));
            list->DTdo->setDate(QDate(2026, 12, 31));
            list->BuildFilter();
            EXPECT_TRUE(list->LocateDocument("F.6"));
        }
        {
            auto* w = EnsureForm<TFtowar>();
            ASSERT_TRUE(w);
            w->show();
            w->PageSz->setCurrentIndex(1);
            for (QChar ch : QString("Towar 05")) {
                QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
                QApplication::sendEvent(w->Esz, &key);
            }
            QApplication::processEvents();
            w->RefreshList();
            w->hide();
        }
    }

    Tdane session_;
    std::unique_ptr<TFkontrol> kontrol_;
};

// The plan check's own reading of plans, the same on every engine: a read of every row fails, and
// so does a walk of every entry of an index unless a row limit ends it; a lookup or a range of an
// index passes, also where the index gives the order (which Firebird's short plan shows as a walk
// of the index). Nothing a statement would change is changed (it comes first: the firm it leaves
// on the server is the next test's, without filling another).
TEST_P(PlanCheckTest, AStatementReadsAWholeTableByTheEnginesPlanAsItsFormTells) {
    struct Case {
        const char* sql;
        QVariantList params;
        bool whole;
    };
    const Case cases[] = {
        {"SELECT * FROM firmaspec WHERE IDf = ?", {"F.1"}, false},
        {"SELECT ID FROM firmaspec WHERE IDf = ? ORDER BY ID", {"F.1"}, false},
        {"SELECT s.ID FROM firmafaktury f JOIN firmaspec s ON s.IDf = f.ID WHERE f.ID = ?", {"F.1"}, false},
        {"SELECT * FROM firmatowary WHERE Nazw LIKE ?", {"%5%"}, true},
        {"SELECT COUNT(*) FROM (SELECT 1 AS n FROM firmaklienci WHERE Nazw LIKE ?) q", {"%5%"}, true},
        {"SELECT ID FROM firmatowary ORDER BY Kod, ID", {}, true},
        {"SELECT TOP 10 ID FROM firmatowary ORDER BY Kod, ID", {}, false},
        {"UPDATE firmatowary SET Nazw = ? WHERE Nazw LIKE ?", {"zmieniona", "%5%"}, true},
        {"DELETE FROM firmatowary WHERE ID = ?", {"T.5"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        const TRecordedStatement r{RewriteTopClause(c.sql, DM1->Dialect()), c.params};
        const std::optional<QStringList> reads = test::WholeTableReads(r);
        ASSERT_TRUE(reads);
        EXPECT_EQ(!reads->isEmpty(), c.whole) << S(reads->join("\n"));
    }
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM firmatowary WHERE Nazw = ? OR ID = ?", {"zmieniona", "T.5"}).toInt(),
              1);
}

TEST_P(PlanCheckTest, NoStatementOfTheMainScreensAndSavesReadsAWholeDocumentTable) {
    RecordStatements(true);
    Walk();
    RecordStatements(false);
    if (HasFatalFailure()) return;
    const QList<TRecordedStatement> statements = RecordedStatements();
    EXPECT_GT(statements.size(), 40) << "the walk ran too little to be a check";
    // The goods issue's lines as its lists and both invoicing choices read them.
    for (const char* part : {"IDwz >= ? AND IDwz <= ? ORDER BY ID",
                             "IDwz >= ? AND IDwz <= ? AND (Anul <> 'T' OR Typ = 'WZK')",
                             "AND ((Typ = ? AND Anul <> ?) OR Typ = ?) ORDER BY ID",
                             "s.Typ IN ('KSP', 'KSM')", "t ON t.Kod = s.Kod"})
        EXPECT_TRUE(std::any_of(statements.begin(), statements.end(),
                                [&](const TRecordedStatement& r) { return r.sql.contains(part); }))
            << "not walked: " << part;
    QStringList report, unexplained;
    int explained = 0;
    for (const TRecordedStatement& r : statements) {
        const QString first = r.sql.trimmed().section(' ', 0, 0).toUpper();
        if (first != "SELECT" && first != "WITH" && first != "UPDATE" && first != "DELETE") continue;
        const std::optional<QStringList> reads = test::WholeTableReads(r);
        if (!reads) {
            unexplained << r.sql;
            continue;
        }
        ++explained;
        if (reads->isEmpty() || IsAllowed(r.sql)) continue;
        report << r.sql + "\n    " + reads->join("\n    ");
    }
    EXPECT_GT(explained, 30);
    EXPECT_TRUE(unexplained.isEmpty()) << "not explained:\n" << S(unexplained.join("\n"));
    EXPECT_TRUE(report.isEmpty()) << report.size() << " statements read a whole table:\n"
                                  << S(report.join("\n\n"));
}

// The embedded database's plans of lists that a larger firm made slower: the goods list in the
// group order reads its page down the group's index (not each group's cards sorted by their IDs),
// and the purchase register's opening counts the year's purchases up to the caption's cap in its
// order index alone (not each purchase's row read for its cancelled mark).
class GrowingListPlans : public PlanCheckTest {};

TEST_P(GrowingListPlans, TheGrowingListsReadTheirPagesAndCountsDownAnIndex) {
    RecordStatements(true);
    {
        auto goods = std::make_unique<TFtowarN>();
        goods->show();
        goods->CBidx->setCurrentIndex(3);
        emit goods->CBidx->activated(3);
        QApplication::processEvents();
        auto purchases = std::make_unique<TFzak>();
        purchases->DTod->setDate(QDate(2020, 1, 1));
        purchases->DTdo->setDate(QDate(2026, 12, 31));
        purchases->show();
        QApplication::processEvents();
    }
    RecordStatements(false);
    const QList<TRecordedStatement> statements = RecordedStatements();
    struct Case {
        const char *part, *expected;
    };
    const Case cases[] = {
        {"FROM firmatowary WHERE TU<>? AND Anul<>? ORDER BY Gr, ID LIMIT", "USING INDEX"},
        {"SELECT 1 AS n FROM firmazakupy WHERE Dwy >= ? AND Dwy <= ? AND Anul <> ? LIMIT",
         "USING COVERING INDEX"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        const auto found = std::find_if(statements.begin(), statements.end(),
                                        [&](const TRecordedStatement& r) { return r.sql.contains(c.part); });
        ASSERT_NE(found, statements.end());
        const std::optional<QStringList> steps = test::SqlitePlanSteps(*found);
        ASSERT_TRUE(steps);
        const QString plan = steps->join(" | ");
        EXPECT_TRUE(plan.contains(c.expected)) << S(plan);
        EXPECT_FALSE(plan.contains("TEMP B-TREE")) << S(plan);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, PlanCheckTest, test::AllEngines(), test::EngineNamer());
INSTANTIATE_TEST_SUITE_P(Engines, GrowingListPlans, ::testing::Values(test::Engine::SQLite),
                         test::EngineNamer());

}  // namespace
}  // namespace trovela
