// The pro-forma, reservation and export lists: their queries on every engine, the pro-forma made
// into a reservation and a reservation deleted (each whole or not at all, with the stock only
// where the firm keeps it), the cell values, and the rights of the list operations.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <algorithm>
#include <functional>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <tuple>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/StatementLog.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/SqlRowModel.h"
#include "core/tests/KontrolTest.h"
#include "core/tests/SaveFaults.h"
#include "core/tests/Stations.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/PlanReads.h"
#include "core/tests/TestDb.h"
#include "sales/recurring/DocumentLists.h"
#include "sales/recurring/Register.h"
#include "sales/recurring/TFCyklF.h"
#include "sales/recurring/TFfakturyBu.h"
#include "sales/recurring/TFfakturyEx.h"
#include "sales/recurring/TFfakturyPro.h"
#include "sales/recurring/tests/ReadInterruption.h"
#include "shell/FormFactory.h"
#include "shell/Rights.h"
#include "shell/Tdane.h"

namespace trovela::test {
// The sales editor as the lists see it: the fields they set before showing it.
class ListEditorStandIn : public QDialog {
    Q_OBJECT
public:
    QString OpenMode, DocKind, DocID, ClientID, SourceID, CloneNrR, CloneKind;
    Q_PROPERTY(QString OpenMode MEMBER OpenMode)
    Q_PROPERTY(QString DocKind MEMBER DocKind)
    Q_PROPERTY(QString DocID MEMBER DocID)
    Q_PROPERTY(QString ClientID MEMBER ClientID)
    Q_PROPERTY(QString SourceID MEMBER SourceID)
    Q_PROPERTY(QString CloneNrR MEMBER CloneNrR)
    Q_PROPERTY(QString CloneKind MEMBER CloneKind)
};
}  // namespace trovela::test

namespace trovela {
namespace {

using test::TestUi;
std::string S(const QString& s) { return s.toStdString(); }

TEST(DocumentListValues, ProfitabilityAndThePlnValue) {
    EXPECT_EQ(ProfitabilityText(0, 10, 1), "0%");
    EXPECT_EQ(ProfitabilityText(8, 10, 0), "25%");  // a rate of 0 counts as 1
    EXPECT_EQ(ProfitabilityText(10, 5, 3), "50%");
    // A line in forints at 1.04 for 100: 10 000 HUF is 104 PLN over a cost of 80; none counts 1.
    EXPECT_EQ(ProfitabilityText(80, 10000, 1.0366, 100), "30%");
    EXPECT_EQ(ProfitabilityText(8, 10, 0, 0), "25%");
    EXPECT_DOUBLE_EQ(ExportPlnValue(100, 0), 0);
    EXPECT_DOUBLE_EQ(ExportPlnValue(1000, 4.3215), 4321.5);  // the invoice's own rate
    EXPECT_DOUBLE_EQ(ExportPlnValue(100.004, 4.3215), 432.15);
    // Quoted for 100 forints; a row without its units reads as one unit.
    EXPECT_DOUBLE_EQ(ExportPlnValue(10000, 1.0366, 100), 103.66);
    EXPECT_DOUBLE_EQ(ExportPlnValue(1000, 4.3215, 0), 4321.5);
    EXPECT_DOUBLE_EQ(ExportPlnValue(10000, 0, 100), 0);
}

class DocumentListsTest : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables(
            {"defs", "faktury", "spec", "dok", "towary", "klienci", "dziennik", "fakturycyk"});
        if (HasFatalFailure()) return;
        test::ResetKontrolSession();
        GrantAllRights();
        RestrictedUser = false;
        Fkontrol = &kontrol_;
        dane = &session_;
        TestUi().Reset();
        ASSERT_EQ(InsertRow("towary", {{"ID", QString("T.A")}, {"Kod", QString("A")},
                                       {"Mag", QString("1")}, {"TU", QString("T")},
                                       {"STAN", 10}, {"RO", 0}, {"PZ", 10}, {"BO", 0},
                                       {"Anul", QString("N")}, {"Akt", QString("T")},
                                       {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }
    void TearDown() override {
        test::FailStatementAt(0);
        RestrictedUser = false;
        Fkontrol = nullptr;
        dane = nullptr;
        Settings().Clear();
        EngineTest::TearDown();
    }
    void AddDoc(const QString& table, const QString& id, const QString& typ, const QString& alias,
                const QString& rejPro = {}, const QString& wsk = "NNNNNNNN", double wart = 100,
                double kurs = 1) {
        ASSERT_EQ(InsertRow(table, {{"ID", id},
                                    {"Typ", typ},
                                    {"Rej", typ},
                                    {"Nr", 1},
                                    {"Rok", QString("2025")},
                                    {"Mc", QString("03")},
                                    {"NrR", typ + "/" + id},
                                    {"DWy", QString("20250310")},
                                    {"Alias", alias},
                                    {"IDk", "K" + alias},
                                    {"Wart", wart},
                                    {"Kurs", kurs},
                                    {"RejPRO", rejPro},
                                    {"WSK", wsk},
                                    {"Notk", QString("uwagi")},
                                    {"Akt", QString("T")},
                                    {"Anul", QString("N")},
                                    {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }
    void AddLine(const QString& id, const QString& doc, const QString& kod, double il,
                 const QString& anul = "N", const QString& typ = "PRO", int wers = 0) {
        ASSERT_EQ(InsertRow("spec", {{"ID", id},     {"IDf", doc},   {"Kod", kod},
                                     {"Mag", QString("1")}, {"il", il}, {"CN", 10.0},
                                     {"CB", 12.3},   {"Typ", typ},   {"KA", QString("3")},
                                     {"Anul", anul}, {"Akt", QString("T")}, {"Wers", wers}}),
                  1)
            << S(LastExecError);
    }
    QStringList Ids(const TDocListQuery& q) {
        TSqlRowModel m;
        EXPECT_TRUE(m.SetQuery(q.sql, q.params)) << S(LastExecError);
        while (m.canFetchMore({})) m.fetchMore({});
        QStringList ids;
        for (int r = 0; r < m.rowCount(); ++r) ids << m.Id(r);
        return ids;
    }
    // Each text typed in the list's search in its order (pages of four): the cursor on the first
    // document of the list's statement whose column begins with it, ignoring case, and the rows
    // above and after it those of the statement.
    struct TSearchCase {
        int order;
        const char* field;
        const char* text;
    };
    // Every cell the window shows in each of its orders (the search box empty, every row read)
    // as the same columns show the row of the plain statement of the order.
    void ExpectCellsOfThePlainRows(TDocListWindow* w, int orders, const std::function<QString(int)>& plainOf) {
        w->Esz->clear();
        for (int order = 0; order < orders; ++order) {
            w->CBidx->setCurrentIndex(order);
            emit w->CBidx->activated(order);
            while (w->Model->canFetchMore({})) w->Model->fetchMore({});
            TSqlRowModel own;
            own.SetColumns(w->Model->Columns());
            ASSERT_TRUE(own.SetQuery(plainOf(order))) << S(LastExecError);
            while (own.canFetchMore({})) own.fetchMore({});
            ASSERT_EQ(w->Model->rowCount(), own.rowCount()) << order;
            for (int r = 0; r < own.rowCount(); ++r)
                for (int c = 0; c < own.columnCount(); ++c)
                    EXPECT_EQ(S(w->Model->Text(r, c)), S(own.Text(r, c))) << order << " " << r << " " << c;
        }
    }
    void ExpectSearchFindsFirstMatches(TDocListWindow* w,
                                       const std::function<TDocListQuery(int)>& listOf,
                                       const QList<TSearchCase>& cases) {
        w->Model->PageSize = 4;
        w->Model->FarPageSize = 4;
        w->show();
        for (const auto& c : cases) {
            w->Esz->clear();
            w->CBidx->setCurrentIndex(c.order);
            emit w->CBidx->activated(c.order);
            ASSERT_EQ(w->CurrentRow(), 0) << c.order;
            const QStringList all = Ids(listOf(c.order));
            int expected = -1;
            for (int r = 0; r < all.size() && expected < 0; ++r)
                if (QueryValue("SELECT " + QString(c.field) + " FROM " + Tab("faktury") + " WHERE ID = ?",
                               {all[r]})
                        .toString()
                        .startsWith(c.text, Qt::CaseInsensitive))
                    expected = r;
            w->Esz->setText(c.text);
            if (expected < 0) {
                EXPECT_EQ(w->CurrentRow(), 0) << c.text;
                continue;
            }
            EXPECT_EQ(w->CurrentRow(), expected) << c.text;
            EXPECT_EQ(S(w->CurrentId()), S(all[expected])) << c.text;
            // The rows just above it, read when shown, nearest first.
            for (int r = expected - 1; r >= std::max(0, expected - 6); --r)
                EXPECT_EQ(S(w->Model->Id(r)), S(all[r])) << c.text << " " << r;
            while (w->Model->canFetchMore({})) w->Model->fetchMore({});
            QStringList after;
            for (int r = expected; r < w->Model->rowCount(); ++r) after << w->Model->Id(r);
            EXPECT_EQ(after, all.mid(expected)) << c.text;
        }
        w->hide();
    }
    double Stock() {
        return QueryValue("SELECT STAN FROM " + Tab("towary") + " WHERE ID = 'T.A'").toDouble();
    }
    qint64 Count(const QString& table, const QString& where = "1 = 1",
                 const QVariantList& p = {}) {
        return QueryValue("SELECT COUNT(*) FROM " + Tab(table) + " WHERE " + where, p)
            .toLongLong();
    }

    TFkontrol kontrol_;
    Tdane session_;
};

TEST_P(DocumentListsTest, ListsSelectTheirKindsStatesAndClients) {
    AddDoc("faktury", "P1", "PRO", "ALFA");
    AddDoc("faktury", "P2", "PRO", "BETA", "FV/1/2025");
    AddDoc("faktury", "V1", "VAT", "ALFA");
    AddDoc("faktury", "E1", "EXP", "ALFA");
    AddDoc("faktury", "E2", "EXU", "BETA");
    AddDoc("dok", "B1", "BUF", "ALFA", {}, "NNNNNNNN", 50);
    AddDoc("dok", "B2", "BUF", "BETA", "FV/2/2025", "TNNNNNNN", 70);
    for (int order = 0; order < 4; ++order) {
        EXPECT_EQ(Ids(ProformaListSql("", true, order)).size(), 2) << order;
        EXPECT_EQ(Ids(ReservationListSql("", true, true, order)).size(), 2) << order;
        EXPECT_EQ(Ids(ExportListSql("", order % 3)).size(), 2) << order;
    }
    EXPECT_EQ(Ids(ProformaListSql("", false, 0)), QStringList{"P1"});
    EXPECT_EQ(Ids(ProformaListSql("BETA", true, 0)), QStringList{"P2"});
    EXPECT_EQ(Ids(ReservationListSql("", true, false, 0)), QStringList{"B1"});
    EXPECT_EQ(Ids(ReservationListSql("", false, true, 0)), QStringList{"B2"});
    EXPECT_TRUE(Ids(ReservationListSql("", false, false, 0)).isEmpty());
    EXPECT_EQ(Ids(ReservationListSql("", true, true, 3)), (QStringList{"B2", "B1"}));
    EXPECT_EQ(Ids(ExportListSql("", 2)), (QStringList{"E1", "E2"}));
    AddLine("S1", "P1", "A", 1);
    AddLine("S2", "P1", "A", 1, "T");
    EXPECT_EQ(Ids(DocumentLinesSql("P1", false)), QStringList{"S1"});
}

TEST_P(DocumentListsTest, ProformaBecomesAReservationWithStockOnlyWhereItIsKept) {
    AddDoc("faktury", "P1", "PRO", "ALFA");
    // In forints at 1.0366 for 100: the reservation keeps the units of the rate.
    ASSERT_EQ(UpdateRowById("faktury", {{"Wal", QString("HUF")}, {"Kurs", 1.0366}, {"Przel", 100}},
                            "P1"),
              1);
    AddLine("S1", "P1", "A", 2);
    AddLine("S2", "P1", "A", 5, "T");  // cancelled: not copied
    const QDate day(2025, 3, 12);
    TReservationResult r = ConvertProformaToReservation("P1", day);
    ASSERT_TRUE(r.ok) << S(r.error);
    EXPECT_EQ(QueryValue("SELECT Nr FROM " + Tab("dok") + " WHERE ID = ?", {r.id}).toInt(), 1);
    EXPECT_EQ(QueryValue("SELECT Przel FROM " + Tab("dok") + " WHERE ID = ?", {r.id}).toInt(), 100);
    EXPECT_EQ(S(QueryValue("SELECT RejPRO FROM " + Tab("dok") + " WHERE ID = ?", {r.id})
                    .toString()),
              "PRO/P1");
    EXPECT_EQ(Count("spec", "IDf = ? AND Typ = 'BUF' AND NrR = ?", {r.id, r.nrR}), 1);
    EXPECT_DOUBLE_EQ(Stock(), 8);
    EXPECT_EQ(S(QueryValue("SELECT RejPRO FROM " + Tab("faktury") + " WHERE ID = 'P1'")
                    .toString()),
              S(r.nrR));

    // The next one numbers on; a firm without stock keeping moves no stock.
    WarehouseEnabled = "N";
    const TReservationResult r2 = ConvertProformaToReservation("P1", day);
    ASSERT_TRUE(r2.ok) << S(r2.error);
    EXPECT_EQ(QueryValue("SELECT Nr FROM " + Tab("dok") + " WHERE ID = ?", {r2.id}).toInt(), 2);
    EXPECT_DOUBLE_EQ(Stock(), 8);
    EXPECT_EQ(S(QueryValue("SELECT KA FROM " + Tab("spec") + " WHERE IDf = ?", {r2.id})
                    .toString()),
              "0");

    // Broken at every statement, it leaves nothing behind.
    WarehouseEnabled = "T";
    test::ExpectAtomicAtEveryStatement(
        [&] {
            const TReservationResult x = ConvertProformaToReservation("P1", day);
            return test::SaveOutcome{x.ok, x.error};
        },
        {"faktury", "spec", "dok", "towary"});
}

TEST_P(DocumentListsTest, DeletingAReservationGivesBackOnlyTheStockItTook) {
    AddDoc("dok", "B1", "BUF", "ALFA");
    AddLine("L1", "B1", "A", 2, "N", "BUF");
    AddLine("L2", "B1", "A", 5, "T", "BUF");  // cancelled line: took nothing now
    ASSERT_EQ(InsertRow("spec", {{"ID", QString("L3")}, {"IDf", QString("B1")},
                                 {"Kod", QString("A")}, {"Mag", QString("1")}, {"il", 4.0},
                                 {"Typ", QString("BUF")}, {"KA", QString("0")},
                                 {"Anul", QString("N")}, {"Akt", QString("T")}, {"Wers", 1}}),
              1);
    test::ExpectAtomicAtEveryStatement(
        [&] { return test::SaveOutcome{DeleteReservation("B1", "BUF/B1"), LastExecError}; },
        {"spec", "dok", "towary", "dziennik"});
    EXPECT_DOUBLE_EQ(Stock(), 12);
    EXPECT_EQ(Count("dok", "ID = 'B1'"), 0);
    EXPECT_EQ(Count("spec", "ID IN ('L1', 'L2')"), 0);
    EXPECT_EQ(Count("spec", "ID = 'L3' AND Anul = 'T'"), 1);  // exchanged: stays cancelled
    EXPECT_EQ(Count("dziennik", "Typ = 'BUF' AND Oper = 'U'"), 1);

    WarehouseEnabled = "N";
    AddDoc("dok", "B2", "BUF", "ALFA");
    AddLine("L4", "B2", "A", 3, "N", "BUF");
    ASSERT_TRUE(DeleteReservation("B2", "BUF/B2"));
    EXPECT_DOUBLE_EQ(Stock(), 12);
}

// The lines of a pro-forma made a reservation, and of a reservation deleted, read with a failure
// at every step of their rows: the conversion or the delete fails and changes nothing, or is done
// in full (every line copied, the stock of every line taken or given back), never done with the
// lines read before the failure as if they were all.
TEST_P(DocumentListsTest, ReadsOfTheLinesFailingPastTheirFirstRowsChangeNothing) {
    if (DM1->Dialect() != SqlDialect::SQLite) GTEST_SKIP() << "the reads are interrupted by SQLite";
    constexpr int kLines = 4;
    AddDoc("faktury", "P1", "PRO", "ALFA");
    for (int i = 1; i <= kLines; ++i) AddLine(QString("S%1").arg(i), "P1", "A", 0.5);
    const QDate day(2025, 3, 12);
    int n = 1;
    for (bool reachedEnd = false; !reachedEnd && n < 3000; ++n) {
        const qint64 reservations = Count("dok");
        const double stock = Stock();
        test::TReadInterruption interruption("ORDER BY Poz, ID", n);
        const TReservationResult r = ConvertProformaToReservation("P1", day);
        reachedEnd = !interruption.Hit();
        SCOPED_TRACE("conversion, step " + std::to_string(n));
        EXPECT_EQ(Count("dok"), reservations + (r.ok ? 1 : 0));
        if (r.ok) EXPECT_EQ(Count("spec", "IDf = ?", {r.id}), kLines);
        EXPECT_DOUBLE_EQ(Stock(), stock - (r.ok ? kLines * 0.5 : 0));
    }
    EXPECT_GT(n, 20) << "the lines' read is interrupted past its first rows";
    n = 1;
    for (bool reachedEnd = false; !reachedEnd && n < 3000; ++n) {
        const QString id = QString("B%1").arg(n);
        AddDoc("dok", id, "BUF", "ALFA");
        for (int i = 1; i <= kLines; ++i)
            AddLine(id + "." + QString::number(i), id, "A", 0.5, "N", "BUF");
        const double stock = Stock();
        test::TReadInterruption interruption("SELECT Mag, Kod, il, Typ, KA FROM", n);
        const bool deleted = DeleteReservation(id, "BUF/" + id);
        reachedEnd = !interruption.Hit();
        SCOPED_TRACE("delete, step " + std::to_string(n));
        EXPECT_EQ(Count("dok", "ID = ? AND Anul = 'N'", {id}), deleted ? 0 : 1);
        EXPECT_DOUBLE_EQ(Stock(), stock + (deleted ? kLines * 0.5 : 0));
    }
    EXPECT_GT(n, 20) << "the stock's read is interrupted past its first rows";
}

TEST_P(DocumentListsTest, DeletingAnExportInvoiceGivesBackItsStockAndAProformaNone) {
    AddDoc("faktury", "E1", "EXP", "ALFA");
    AddLine("L1", "E1", "A", 2, "N", "EXP");
    AddLine("L2", "E1", "A", 5, "T", "EXP");  // cancelled: took nothing now
    AddDoc("faktury", "P1", "PRO", "ALFA");
    AddLine("L3", "P1", "A", 4);
    const double before = Stock();
    test::ExpectAtomicAtEveryStatement(
        [&] { return test::SaveOutcome{DeleteSalesDocument("E1"), LastExecError}; },
        {"spec", "faktury", "towary"});
    EXPECT_DOUBLE_EQ(Stock(), before + 2);
    ASSERT_TRUE(DeleteSalesDocument("P1")) << S(LastExecError);
    EXPECT_DOUBLE_EQ(Stock(), before + 2);
    EXPECT_EQ(Count("faktury", "ID IN ('E1', 'P1')"), 0);
}

TEST_P(DocumentListsTest, ListOperationsAskForTheirRights) {
    RegisterRecurringScreens();
    AddDoc("faktury", "P1", "PRO", "ALFA");
    AddDoc("dok", "B1", "BUF", "ALFA");
    auto* pro = EnsureForm<TFfakturyPro>();
    ASSERT_TRUE(pro);
    pro->show();
    ASSERT_TRUE(pro->SelectId("P1"));
    RestrictedUser = true;
    for (const char* code : {"EDY", "USUN"}) {
        TestUi().Reset();
        pro->Aoper->Click(code);
        EXPECT_EQ(S(TestUi().LastNotice()), S(kNoRightsText)) << code;
    }
    RestrictedUser = false;
    RightS2 = "N";
    for (const char* code : {"VAT", "BUF"}) {
        TestUi().Reset();
        pro->Aoper->Click(code);
        EXPECT_EQ(S(TestUi().LastNotice()), "Nie posiadasz odpowienich uprawnień.") << code;
    }
    EXPECT_EQ(Count("dok", "Typ = 'BUF'"), 1);
    pro->hide();

    auto* bu = EnsureForm<TFfakturyBu>();
    ASSERT_TRUE(bu);
    bu->show();
    ASSERT_TRUE(bu->SelectId("B1"));
    RestrictedUser = true;
    TestUi().Reset();
    bu->Aoper->Click("USUN");
    EXPECT_EQ(S(TestUi().LastNotice()), S(kNoRightsText));
    EXPECT_EQ(Count("dok", "ID = 'B1'"), 1);
    RestrictedUser = false;
    GrantAllRights();
    TestUi().Answer({mrYes});
    bu->Aoper->Click("USUN");
    EXPECT_EQ(Count("dok", "ID = 'B1'"), 0);
    bu->hide();

    ASSERT_EQ(InsertRow("fakturycyk", {{"ID", QString("FC1")}, {"Nr", 0},
                                       {"Dnext", QString("20250301")}, {"Alias", QString("A")},
                                       {"Inf", QString("A")}, {"Anul", QString("N")},
                                       {"Wers", 0}}),
              1);
    auto* list = EnsureForm<TFCyklF>();
    ASSERT_TRUE(list);
    list->show();
    ASSERT_TRUE(list->SelectId("FC1"));
    RestrictedUser = true;
    TestUi().Reset();
    list->Aoper->Click("USU");
    EXPECT_EQ(S(TestUi().LastNotice()), S(kNoRightsText));
    EXPECT_EQ(Count("fakturycyk", "ID = 'FC1'"), 1);
    list->hide();
    DestroyForms();
}

// The definitions' caption counts the live definitions the list shows, with and without the
// finished ones (their lines and the cancelled ones not counted); on SQLite the count reads the
// definitions' index alone, not each definition's row.
TEST_P(DocumentListsTest, DefinitionsCaptionCountsTheListedDefinitionsFromTheirIndex) {
    RegisterRecurringScreens();
    struct Def {
        const char *id, *drozl, *anul;
    };
    // Finished: ended (Drozl) before the next issue; cancelled: Anul.
    for (const Def& d : {Def{"FC1", "", "N"}, Def{"FC2", nullptr, "N"}, Def{"FC3", "20250401", "N"},
                         Def{"FC4", "20250301", "N"}, Def{"FC5", "20250201", "N"}, Def{"FC6", "", "T"},
                         Def{"FC7", "20250101", "N"}}) {
        ASSERT_EQ(InsertRow("fakturycyk", {{"ID", QString(d.id)}, {"Nr", 0}, {"Dnext", QString("20250301")},
                                           {"Drozl", d.drozl ? QVariant(QString(d.drozl)) : QVariant()},
                                           {"Alias", QString("A")}, {"Inf", QString("A")},
                                           {"Anul", QString(d.anul)}, {"Wers", 0}}),
                  1)
            << S(LastExecError);
        ASSERT_EQ(InsertRow("fakturycyk", {{"ID", QString(d.id) + "L"}, {"IDk", QString(d.id)}, {"Nr", 1},
                                           {"Nazw", QString("USL")}, {"Anul", QString("N")}, {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }
    TFCyklF list;
    list.Model->PageSize = 2;
    list.show();
    for (const auto& [active, shown] : {std::pair{false, 6}, std::pair{true, 4}}) {
        SCOPED_TRACE(active);
        list.CBnzak->setChecked(active);
        RecordStatements(true);
        list.Refresh();
        QApplication::processEvents();
        RecordStatements(false);
        EXPECT_EQ(S(list.windowTitle()), "Definicje Faktur Cyklicznych [" + std::to_string(shown) + "]");
        if (engine() != test::Engine::SQLite) continue;
        const QList<TRecordedStatement> runs = RecordedStatements();
        const auto count = std::find_if(runs.begin(), runs.end(), [](const TRecordedStatement& r) {
            return r.sql.startsWith("SELECT COUNT(*)") && r.sql.contains(Tab("fakturycyk"));
        });
        ASSERT_NE(count, runs.end());
        const std::optional<QStringList> steps = test::SqlitePlanSteps(*count);
        ASSERT_TRUE(steps) << S(count->sql);
        const QString plan = steps->join(" | ");
        EXPECT_TRUE(plan.contains("COVERING INDEX")) << S(plan);
    }
}

TEST_P(DocumentListsTest, ProformaConversionHandsThePieceToTheEditorAndAsksBeforeARepeat) {
    RegisterRecurringScreens();
    RegisterForm("TFfaktAddL", [] { return new test::ListEditorStandIn; },
                 &test::ListEditorStandIn::staticMetaObject);
    AddDoc("faktury", "P1", "PRO", "ALFA");
    AddDoc("faktury", "P2", "PRO", "BETA", "FV/7/2025");
    test::ListEditorStandIn seen;
    int shown = 0;
    TestUi().modalHandlers["ListEditorStandIn"] = [&](QDialog* d) {
        auto* e = static_cast<test::ListEditorStandIn*>(d);
        seen.OpenMode = e->OpenMode;
        seen.DocKind = e->DocKind;
        seen.SourceID = e->SourceID;
        seen.CloneNrR = e->CloneNrR;
        seen.CloneKind = e->CloneKind;
        ++shown;
        return 0;
    };
    auto* pro = EnsureForm<TFfakturyPro>();
    ASSERT_TRUE(pro);
    pro->show();
    ASSERT_TRUE(pro->SelectId("P1"));
    pro->Aoper->Click("RMA");
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(S(seen.OpenMode), "KP");
    EXPECT_EQ(S(seen.DocKind), "RMA");
    EXPECT_EQ(S(seen.SourceID), "P1");
    EXPECT_EQ(S(seen.CloneNrR), "PRO/P1");
    EXPECT_EQ(S(seen.CloneKind), "PRO");
    EXPECT_TRUE(TestUi().questions.isEmpty());
    // Already made into a document: asked first, No stops.
    ASSERT_TRUE(pro->SelectId("P2"));
    TestUi().Answer({mrNo});
    pro->Aoper->Click("VAT");
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(S(TestUi().questions.value(0)),
              "Do faktury Pro-Forma wystawiono już fakturę VAT, czy wystawić ponownie ?");
    // The reservation asks the same before a repeat, and tells its number when made.
    TestUi().Answer({mrNo});
    pro->Aoper->Click("BUF");
    EXPECT_EQ(Count("dok"), 0);
    TestUi().Answer({mrYes});
    pro->Aoper->Click("BUF");
    EXPECT_EQ(Count("dok", "Typ = 'BUF'"), 1);
    EXPECT_TRUE(TestUi().LastNotice().startsWith("Dodano do Rezerwacji pod nr. "));
    pro->hide();
    DestroyForms();
    UnregisterForm("TFfaktAddL");
}

// The lines below a document and the invoices issued from a definition: the rows, in their order,
// of the plain statements (each link compared by equality), whatever the other link holds.
TEST_P(DocumentListsTest, LinesAndIssuedInvoicesAreThoseOfThePlainStatements) {
    struct Line {
        const char *id, *idf, *idwz, *anul;
    };
    for (const Line& l : {Line{"L5", "P1", nullptr, "N"}, Line{"L1", "P1", "", "N"},
                          Line{"L4", "X", "P1", "N"}, Line{"L2", "P1", "P1", "N"},
                          Line{"L3", "P1", "X", "T"}, Line{"L6", "X", "P10", "N"},
                          Line{"L7", "P", "X", "N"}, Line{"L8", nullptr, "P1", "N"}})
        ASSERT_EQ(InsertRow("spec", {{"ID", QString(l.id)},
                                     {"IDf", l.idf ? QVariant(QString(l.idf)) : QVariant()},
                                     {"IDwz", l.idwz ? QVariant(QString(l.idwz)) : QVariant()},
                                     {"Anul", QString(l.anul)},
                                     {"Wers", 0}}),
                  1)
            << S(LastExecError);
    const QString plainLines = "SELECT * FROM " + Tab("spec") +
                               " WHERE (IDf = ? OR IDwz = ?) AND Anul <> 'T' ORDER BY ID";
    for (const char* doc : {"P1", "X", "P", "P10"})
        EXPECT_EQ(Ids(DocumentLinesSql(doc, false)), Ids({plainLines, {doc, doc}})) << doc;
    EXPECT_EQ(Ids(DocumentLinesSql("P1", false)), (QStringList{"L1", "L2", "L4", "L5", "L8"}));

    struct Invoice {
        const char *id, *defn, *rejOf, *anul;
    };
    for (const Invoice& i : {Invoice{"F3", "FC1", nullptr, "N"}, Invoice{"F1", nullptr, "FC1", "N"},
                             Invoice{"F2", "FC1", "FC1", "N"}, Invoice{"F4", "FC2", "", "N"},
                             Invoice{"F5", "FC1", nullptr, "T"}, Invoice{"F6", "", "FC10", "N"}})
        ASSERT_EQ(InsertRow("faktury", {{"ID", QString(i.id)},
                                        {"Typ", QString("VAT")},
                                        {"Defn", i.defn ? QVariant(QString(i.defn)) : QVariant()},
                                        {"RejOF", i.rejOf ? QVariant(QString(i.rejOf)) : QVariant()},
                                        {"Anul", QString(i.anul)},
                                        {"Wers", 0}}),
                  1)
            << S(LastExecError);
    for (const char* def : {"FC1", "FC2"})
        ASSERT_EQ(InsertRow("fakturycyk", {{"ID", QString(def)}, {"Nr", 0},
                                           {"Dnext", QString("20250301")}, {"Alias", QString("A")},
                                           {"Inf", QString("A")}, {"Anul", QString("N")},
                                           {"Wers", 0}}),
                  1);
    auto* list = new TFCyklF;
    list->show();
    list->PageC->setCurrentIndex(1);
    const QString plainIssued = "SELECT * FROM " + Tab("faktury") +
                                " WHERE (Defn = ? OR RejOF = ?) AND Anul <> 'T' ORDER BY ID DESC";
    for (const char* def : {"FC1", "FC2"}) {
        ASSERT_TRUE(list->SelectId(def)) << def;
        QStringList shown;
        for (int r = 0; r < list->ModelF->rowCount(); ++r) shown << list->ModelF->Id(r);
        EXPECT_EQ(shown, Ids({plainIssued, {def, def}})) << def;
    }
    EXPECT_EQ(list->ModelF->rowCount(), 1);
    delete list;
}

// The search of a list whose match lies beyond the rows read (pages of four): the cursor on the
// first document of the list's order whose column begins with the text, ignoring case, and the
// rows above and after it those of the list's own statement; every cell the pro-forma list shows
// as the plain statement's row shows it.
TEST_P(DocumentListsTest, SearchFindsTheFirstMatchInTheListsOrderBeyondTheRowsRead) {
    RegisterRecurringScreens();
    const QStringList clients{"ALFA", "beta", "Beton", "GAMMA", "DELTA"};
    for (int i = 0; i < 30; ++i)
        ASSERT_EQ(InsertRow("faktury",
                            {{"ID", QString("P%1").arg(i, 2, 10, QChar('0'))},
                             {"Typ", QString("PRO")},
                             {"Rej", i % 3 ? QString("PRO") : QString("PRA")},
                             {"Nr", 1 + i % 7},
                             {"Rok", QString("2025")},
                             {"Mc", QString("%1").arg(1 + i % 4, 2, 10, QChar('0'))},
                             {"NrR", QString("PRO/%1/%2").arg(1 + i % 7).arg(1 + i % 4)},
                             {"DWy", QString("202503%1").arg(1 + i % 9, 2, 10, QChar('0'))},
                             {"Alias", clients[i % clients.size()]},
                             {"RejPRO", i % 4 ? QVariant(QString("FV/%1").arg(i % 6)) : QVariant()},
                             {"Wart", 10.5 * i}, {"WWart", i % 3 ? QVariant(2.5 * i) : QVariant()},
                             {"Wal", i % 2 ? QString("PLN") : QString("EUR")},
                             {"RejBOK", QString("B%1").arg(i % 3)}, {"RejOF", QString("OF/%1").arg(i % 2)},
                             {"RejZS", QString("ZS/%1").arg(i % 5)}, {"OW", QString("Akwizytor %1").arg(i % 2)},
                             {"UZ", QString("admin")},
                             {"Akt", QString("T")},
                             {"Anul", QString("N")},
                             {"Wers", 0}}),
                  1)
            << S(LastExecError);
    auto* pro = EnsureForm<TFfakturyPro>();
    ASSERT_TRUE(pro);
    ExpectSearchFindsFirstMatches(pro, [](int order) { return ProformaListSql("", true, order); },
                                  {{0, "DWy", "2025030"}, {0, "DWy", "20250302"}, {1, "NrR", "PRO/2"},
                                   {2, "Alias", "bet"}, {2, "Alias", "DELTA"}, {2, "Alias", "G"},
                                   {3, "RejPRO", "FV/4"}, {3, "RejPRO", "ZZ"}});
    ExpectCellsOfThePlainRows(pro, 4, [](int order) {
        return "SELECT * FROM " + Tab("faktury") + " WHERE Typ = 'PRO' AND Anul <> 'T'" +
               OrderByOf(ProformaListSql("", true, order).order);
    });
    DestroyForms();
}

// A client typed in the client order of the pro-forma and export lists, far beyond the rows read
// (pages of four): the cursor on its first document, the rows above and after it those of the
// list's statement, also past the documents of no client (first in the order) and of an empty one;
// on SQLite every statement of the search that reads the list's documents or counts them is one
// range of the client order's index (a range on the alias), none sorting its rows (the statements
// are recorded once each).
TEST_P(DocumentListsTest, ClientSearchReadsRangesOfTheClientOrdersIndex) {
    RegisterRecurringScreens();
    for (int i = 0; i < 60; ++i) {
        const QVariant alias = i % 20 == 7 ? QVariant() : i % 20 == 8 ? QVariant(QString())
                                                        : QVariant(QString("K%1").arg(i % 23, 2, 10, QChar('0')));
        for (const char* typ : {"PRO", "EXP", "EXU"})
            ASSERT_EQ(InsertRow("faktury",
                                {{"ID", QString("%1%2").arg(typ).arg(i, 2, 10, QChar('0'))},
                                 {"Typ", QString(typ)}, {"Rej", QString(typ)}, {"Nr", 1 + i},
                                 {"Rok", QString("2025")}, {"Mc", QString("03")},
                                 {"NrR", QString("%1/%2").arg(typ).arg(i)},
                                 {"DWy", QString("20250310")}, {"Alias", alias},
                                 {"Wart", 10.0 * i}, {"Akt", QString("T")},
                                 {"Anul", i % 13 == 4 ? QString("T") : QString("N")}, {"Wers", 0}}),
                      1)
                << S(LastExecError);
    }
    // Invoices of other kinds whose clients begin alike.
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(InsertRow("faktury", {{"ID", QString("VAT%1").arg(i, 2, 10, QChar('0'))},
                                        {"Typ", QString("VAT")}, {"Alias", QString("k%1").arg(i % 23)},
                                        {"Anul", QString("N")}, {"Wers", 0}}),
                  1)
            << S(LastExecError);
    auto* pro = EnsureForm<TFfakturyPro>();
    auto* ex = EnsureForm<TFfakturyEx>();
    ASSERT_TRUE(pro && ex);
    const QList<TSearchCase> cases{{2, "Alias", "k1"}, {2, "Alias", "K17"}, {2, "Alias", "K2"},
                                   {2, "Alias", "k22"}, {2, "Alias", "K3"}};
    for (const auto& [w, listOf] :
         {std::pair<TDocListWindow*, std::function<TDocListQuery(int)>>{
              pro, [](int order) { return ProformaListSql("", true, order); }},
          {ex, [](int order) { return ExportListSql("", order); }}}) {
        RecordStatements(true);
        ExpectSearchFindsFirstMatches(w, listOf, cases);
        RecordStatements(false);
        if (engine() != test::Engine::SQLite) continue;
        int read = 0;
        for (const TRecordedStatement& r : RecordedStatements()) {
            if (!r.sql.contains(Tab("faktury")) ||
                !(r.sql.contains("ORDER BY Alias") || r.sql.startsWith("SELECT COUNT(*)")) ||
                !r.sql.contains("Alias ") || r.sql.contains(" OFFSET "))
                continue;
            const std::optional<QStringList> steps = test::SqlitePlanSteps(r);
            ASSERT_TRUE(steps) << S(r.sql);
            const QString plan = steps->join("\n");
            for (const QString& step : *steps) {
                if (step.contains(Tab("faktury")))
                    EXPECT_TRUE(step.contains("Alias")) << S(r.sql) << "\n" << S(plan);
            }
            EXPECT_FALSE(plan.contains("TEMP B-TREE")) << S(r.sql) << "\n" << S(plan);
            ++read;
        }
        EXPECT_GE(read, 4);
    }
    DestroyForms();
}

// The reservations list in progress and realised: every cell it shows in each order as the plain
// statement's row shows it, and the note of the current one.
TEST_P(DocumentListsTest, ReservationListShowsThePlainStatementsRows) {
    RegisterRecurringScreens();
    for (int i = 0; i < 12; ++i)
        ASSERT_EQ(InsertRow("dok", {{"ID", QString("B%1").arg(i, 2, 10, QChar('0'))}, {"Typ", QString("BUF")},
                                    {"Rej", QString("BUF")}, {"Nr", 1 + i % 5}, {"Rok", QString("2025")},
                                    {"Mc", QString("%1").arg(1 + i % 3, 2, 10, QChar('0'))},
                                    {"NrR", QString("BUF/%1/%2").arg(1 + i % 5).arg(1 + i % 3)},
                                    {"Dwy", QString("202503%1").arg(1 + i % 4, 2, 10, QChar('0'))},
                                    {"Alias", i % 3 ? QString("ALFA") : QString("beta")},
                                    {"Wart", 12.5 * i}, {"WWart", i % 2 ? QVariant(3.5 * i) : QVariant()},
                                    {"Wal", i % 2 ? QString("EUR") : QString("PLN")},
                                    {"Dnext", i % 4 ? QVariant(QString("202504%1").arg(10 + i)) : QVariant()},
                                    {"RejPRO", i % 3 ? QString() : QString("FV/%1").arg(i)},
                                    {"RejBOK", QString("B%1").arg(i % 2)}, {"RejOF", QString("OF/%1").arg(i % 3)},
                                    {"RejZS", QString("ZS/%1").arg(i)}, {"OW", QString("Akwizytor")},
                                    {"UZ", QString("admin")}, {"Notk", QString("Notatka %1").arg(i)},
                                    {"WSK", i % 3 ? QString("NNNNNNNN") : QString("TNNNNNNN")},
                                    {"Anul", i == 7 ? QString("T") : QString("N")}, {"Wers", 0}}),
                  1)
            << S(LastExecError);
    auto* bu = EnsureForm<TFfakturyBu>();
    ASSERT_TRUE(bu);
    bu->show();
    bu->Cgo->setChecked(true);
    bu->Cok->setChecked(true);
    ExpectCellsOfThePlainRows(bu, 4, [](int order) {
        return "SELECT * FROM " + Tab("dok") + " WHERE Typ = 'BUF' AND Anul <> 'T'" +
               OrderByOf(ReservationListSql("", true, true, order).order);
    });
    ASSERT_TRUE(bu->SelectId("B05"));
    EXPECT_EQ(S(bu->M1->toPlainText()), "Notatka 5");
    DestroyForms();
}

// The export list, its two kinds read apart and merged: the rows and their order those of the
// plain statement in each order, of all clients and of one, every cell the window shows as the
// plain statement's row shows it, and its search beyond the rows read.
TEST_P(DocumentListsTest, ExportListIsThePlainStatementsRowsInItsOrder) {
    RegisterRecurringScreens();
    const QStringList clients{"ALFA", "beta", "BETA", "Beton", "GAMMA"};
    for (int i = 0; i < 30; ++i)
        ASSERT_EQ(InsertRow("faktury",
                            {{"ID", QString("E%1").arg(i, 2, 10, QChar('0'))},
                             {"Typ", i % 7 == 3 ? QString("VAT") : i % 3 ? QString("EXP") : QString("EXU")},
                             {"Rej", i % 4 ? QString("EX") : QString("EU")},
                             {"Nr", 1 + i % 5},
                             {"Rok", i % 6 ? QString("2025") : QString("2024")},
                             {"Mc", QString("%1").arg(1 + i % 3, 2, 10, QChar('0'))},
                             {"NrR", QString("EX/%1/%2").arg(1 + i % 5).arg(1 + i % 3)},
                             {"DWy", QString("202503%1").arg(1 + i % 4, 2, 10, QChar('0'))},
                             {"Alias", clients[i % clients.size()]},
                             {"Wart", 100.25 * i}, {"Wal", i % 5 ? QString("EUR") : QString("HUF")},
                             {"Kurs", i % 4 ? QVariant(4.2 + i / 100.0) : QVariant()},
                             {"przel", i % 5 ? QVariant() : QVariant(100)},
                             {"Drozl", QString("202502%1").arg(10 + i % 9)},
                             {"RejVKO", QString("%1/A/NBP/2025").arg(i)}, {"RejBOK", QString("B%1").arg(i % 3)},
                             {"RejOF", QString("OF/%1").arg(i % 2)}, {"RejZS", QString("ZS/%1").arg(i % 4)},
                             {"OW", QString("Akwizytor %1").arg(i % 2)}, {"UZ", QString("admin")},
                             {"WSK", QString("N")},
                             {"Akt", QString("T")},
                             {"Anul", i % 11 == 5 ? QString("T") : QString("N")},
                             {"Wers", 0}}),
                  1)
            << S(LastExecError);
    const QString plain = "SELECT * FROM " + Tab("faktury") +
                          " WHERE Typ IN ('EXP', 'EXU') AND Anul <> 'T'";
    for (int order = 0; order < 3; ++order)
        for (const QString& alias : {QString(), QString("BETA")}) {
            const TDocListQuery q = ExportListSql(alias, order);
            const QString own = plain + (alias.isEmpty() ? QString() : QString(" AND Alias = ?")) +
                                OrderByOf(q.order);
            const QStringList ids = Ids(q);
            EXPECT_EQ(ids, Ids({own, q.params})) << order << S(alias);
            EXPECT_FALSE(ids.isEmpty()) << order << S(alias);
        }
    auto* ex = EnsureForm<TFfakturyEx>();
    ASSERT_TRUE(ex);
    ExpectSearchFindsFirstMatches(ex, [](int order) { return ExportListSql("", order); },
                                  {{0, "DWy", "20250303"}, {1, "NrR", "EX/4"}, {2, "Alias", "bet"},
                                   {2, "Alias", "GAMMA"}, {2, "Alias", "Z"}});
    ExpectCellsOfThePlainRows(ex, 3, [&](int order) { return plain + OrderByOf(ExportListSql("", order).order); });
    DestroyForms();
}

INSTANTIATE_TEST_SUITE_P(Engines, DocumentListsTest, test::AllEngines(), test::EngineNamer());

// ---- stations in processes of their own, at the same moment -------------------------------------

// Run as a child process: one workstation deleting the reservation (DOC "BUF") or the export
// invoice ID at the agreed moment. Exit code 0 deleted, 3 refused.
TEST(DocumentListStations, DISABLED_DeletingStation) {
    test::StationSession station;
    if (HasFatalFailure()) return;
    const QString id = station.Value("ID");
    WarehouseEnabled = "T";
    MultiWarehouse = "N";
    station.WaitForStart();
    const bool ok = station.Value("DOC") == "BUF" ? DeleteReservation(id, "BUF/" + id) : DeleteSalesDocument(id);
    test::ReportStation(ok, ok ? QString("deleted") : LastExecError);
}

class DocumentListStationsTest : public DocumentListsTest {};

// Four stations delete one reservation, and four one export invoice, at the same moment: the
// goods come back to stock once, and one station is told it deleted the document.
TEST_P(DocumentListStationsTest, StationsDeletingOneDocumentAtOnceGiveItsStockBackOnce) {
    WarehouseEnabled = "T";
    AddDoc("dok", "B1", "BUF", "ALFA");
    AddLine("L1", "B1", "A", 2, "N", "BUF");
    AddDoc("faktury", "E1", "EXP", "ALFA");
    AddLine("L2", "E1", "A", 3, "N", "EXP");
    const double before = Stock();
    for (const auto& [kind, id, table, after] :
         {std::tuple{"BUF", "B1", "dok", before + 2}, std::tuple{"EXP", "E1", "faktury", before + 5}}) {
        SCOPED_TRACE(id);
        const QList<test::StationOutcome> outcomes =
            test::RunStations(db_->Settings(), "DocumentListStations.DISABLED_DeletingStation",
                              QList<QMap<QString, QString>>(4, {{"ID", id}, {"DOC", kind}}));
        int deleted = 0;
        for (const test::StationOutcome& o : outcomes) {
            // On a server the later stations wait for the first and find the document gone; an
            // SQLite file may refuse them the write itself while the first holds it.
            if (o.exitCode == 0)
                ++deleted;
            else if (GetParam() == test::Engine::MySql)
                EXPECT_TRUE(o.output.contains("Nie znaleziono dokumentu")) << o.output.right(2000).constData();
        }
        EXPECT_EQ(deleted, 1);
        EXPECT_EQ(Count(table, "ID = ?", {QString(id)}), 0);
        EXPECT_EQ(Count("spec", "IDf = ?", {QString(id)}), 0);
        EXPECT_DOUBLE_EQ(Stock(), after);
    }
}

// Processes of their own share a server database and an SQLite file (an embedded Firebird file
// belongs to one process).
INSTANTIATE_TEST_SUITE_P(Shared, DocumentListStationsTest,
                         ::testing::Values(test::Engine::SQLite, test::Engine::MySql),
                         test::EngineNamer());

}  // namespace
}  // namespace trovela

#include "DocumentListsTest.moc"
