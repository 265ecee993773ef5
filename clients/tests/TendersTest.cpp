// Tenders: the search numbers, dates, states and filter names as tables; on every engine the
// save that renumbers a tender with its packages and keeps Wers, the delete by number, the
// package rows and sums, and the export written in one pass.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <QTemporaryDir>

#include "clients/Register.h"
#include "clients/tenders/TFprzet.h"
#include "clients/tenders/TFprzetAdd.h"
#include "clients/tenders/TFprzetpak.h"
#include "clients/tenders/Tenders.h"
#include "clients/tests/FailingRead.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Spreadsheet.h"
#include "core/tests/SaveFaults.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "shell/FormFactory.h"

namespace trovela {
namespace {

using test::TestUi;

std::string S(const QString& s) { return s.toStdString(); }

TEST(TenderRules, SearchNumbersDatesStatesAndFilterNames) {
    // The search text is brought to four digits: short numbers are filled with zeros on the right
    // (12 gives 1200, 7 gives 7000) and longer ones keep their first four (12345 gives 1234). Text
    // without a number gives 0.
    EXPECT_EQ(TenderNumberFloor("12"), 1200);
    EXPECT_EQ(TenderNumberFloor("12345"), 1234);
    EXPECT_EQ(TenderNumberFloor("7"), 7000);
    EXPECT_EQ(TenderNumberFloor("ab"), 0);
    EXPECT_EQ(S(TenderDateShown(QString("20240315"))), "15-03-2024");
    // An empty date and a null one are shown differently: the empty string gives the date mask
    // with blanks, the null value gives no text at all.
    EXPECT_EQ(S(TenderDateShown(QString(""))), "  -  -    ");
    EXPECT_EQ(S(TenderDateShown(QVariant())), "");
    const QDate today(2024, 5, 10);
    // State 1 gives icon 0 whatever the date. In state 2 the end date decides against the fixed
    // day 2024-05-10: a past date and the day itself give 1, 83 days ahead gives 2, 236 days ahead
    // gives 3, and so does a missing date.
    const struct {
        const char* stat;
        const char* dzum;
        int icon;
    } states[] = {{"1", "20200101", 0}, {"2", "20240509", 1}, {"2", "20240510", 1},
                  {"2", "20240801", 2}, {"2", "20250101", 3}, {"2", "", 3}};
    for (const auto& s : states)
        EXPECT_EQ(TenderStatusIcon(s.stat, s.dzum, today), s.icon) << s.stat << " " << s.dzum;
    // The name is what follows the first dot, so later dots stay in it. A filter without a dot is
    // an error, but one ending in its dot is accepted and gives an empty name.
    const struct {
        const char* filter;
        const char* name;
        const char* error;
    } filters[] = {{"", "", "Nie ma zdefiniowanego filtru"},
                   {"RTG", "", "Zła nazwa filtru"},
                   {"RTG.Aparaty", "Aparaty", ""},
                   {"RTG.Aparaty.cyfrowe", "Aparaty.cyfrowe", ""},
                   {"RTG.", "", ""}};
    for (const auto& f : filters) {
        const TFilterName n = PackageNameOfFilter(f.filter);
        EXPECT_EQ(S(n.name), f.name) << f.filter;
        EXPECT_EQ(S(n.error), f.error) << f.filter;
    }
    // The argument counts from 0: two single-character wildcards come before the T, so the SQL
    // LIKE pattern asks for a T in the third place.
    EXPECT_EQ(S(ProducerPattern(2)), "__T_____________%");
}

class TendersOnEngine : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"przet", "przetpak", "przetProd", "klienci", "defs"});
        if (HasFatalFailure()) return;
        // These globals are set again for each test, because one of the tests below takes the
        // RightKL3 right away and a change must not carry over.
        CurrentUserAlias = "jan";
        RightKL3 = "T";
        CurrentUserLevel = 5;
    }
    void TearDown() override {
        test::FailStatementAt(0);
        DestroyForms();
        EngineTest::TearDown();
    }
    // The default empty dzum means a tender without an end date. A failing ASSERT here leaves only
    // this helper, and the calling test runs on.
    void Tender(const QString& id, qint64 nr, int wers = 0, const QString& dzum = "") {
        ASSERT_TRUE(InsertRow("przet", {{"ID", id},
                                        {"Nr", nr},
                                        {"Stat", QString("2")},
                                        {"Naf", QString("Szpital")},
                                        {"IDf", QString("K1")},
                                        {"Dum", QString("20240301")},
                                        {"Dzum", dzum},
                                        {"Akt", QString("N")},
                                        {"Anul", QString("N")},
                                        {"Wers", wers}}))
            << S(LastExecError);
    }
    // A package has one row per bidding firm, and rows with the same number and Poz belong
    // together. The winner is repeated in its rows, so a row is the winning one when Firm equals
    // FiWy.
    void Bid(const QString& id, qint64 nr, const QString& poz, const QString& firm,
             const QString& winner, double value, int wers = 0) {
        ASSERT_TRUE(InsertRow("przetpak", {{"ID", id},
                                           {"Nr", nr},
                                           {"Poz", poz},
                                           {"Nazw", "Pakiet " + poz},
                                           {"Wart", value},
                                           {"Firm", firm},
                                           {"FiWy", winner},
                                           {"Akt", QString("N")},
                                           {"Anul", QString("N")},
                                           {"Wers", wers}}))
            << S(LastExecError);
    }
    // The condition is pasted into the statement as it stands, while the values in p are bound to
    // its question marks.
    int Count(const char* table, const QString& where = "1=1", const QVariantList& p = {}) {
        return QueryValue("SELECT COUNT(*) FROM " + Tab(table) + " WHERE " + where, p).toInt();
    }
};

TEST_P(TendersOnEngine, RenumberingKeepsPackagesAndWersAndSumsFollow) {
    Tender("T1", 10, 4);
    Bid("P1", 10, "1", "DORVEL", "DORVEL", 100);
    Bid("P2", 10, "1", "ACME", "DORVEL", 90);
    Bid("P3", 10, "2", "ACME", "ACME", 50.5);
    Bid("P4", 10, "3", "TUMA", "ACME", 70);  // no winning row: adds nothing
    EXPECT_EQ(NextTenderNumber(), 11);
    // The save is handed over as a lambda together with the two tables it writes. The checks after
    // this call see the finished save, with the tender and its packages under number 12.
    test::ExpectAtomicAtEveryStatement(
        [&] {
            const TTenderOutcome o = SaveTender("T1", 12, {{"Naf", QString("Szpital nowy")}});
            return test::SaveOutcome{o.ok, o.error};
        },
        {"przet", "przetpak"});
    EXPECT_EQ(Count("przetpak", "Nr = 12"), 4);
    // The save must leave Wers at the 4 it was inserted with, because the delete treats rows by
    // that value.
    EXPECT_EQ(QueryValue("SELECT Wers FROM " + Tab("przet") + " WHERE ID = 'T1'").toInt(), 4);
    // WW is the 100 of P1 alone, and WP adds the 50.5 of P3. P2 lost its package, and P4 names a
    // winner that has no row in package 3, so neither counts. The table holds one tender here, so
    // the query needs no condition.
    EXPECT_DOUBLE_EQ(QueryValue("SELECT WW FROM " + Tab("przet")).toDouble(), 100);
    EXPECT_DOUBLE_EQ(QueryValue("SELECT WP FROM " + Tab("przet")).toDouble(), 150.5);
    // Another tender keeping the old number keeps its packages.
    Tender("T2", 12);
    // T1 and T2 share number 12 at this point. Moving T1 to 13 therefore leaves the four package
    // rows at 12, where T2 still needs them.
    ASSERT_TRUE(SaveTender("T1", 13, {}).ok);
    EXPECT_EQ(Count("przetpak", "Nr = 12"), 4);
    EXPECT_EQ(S(SaveTender("gone", 1, {}).error), "Nie znaleziono pozycji");
    // A new tender without packages: sums 0.
    const TTenderOutcome fresh = SaveTender({}, 20, {});
    ASSERT_TRUE(fresh.ok);
    EXPECT_EQ(QueryValue("SELECT WP FROM " + Tab("przet") + " WHERE ID = ?", {fresh.id}).toDouble(),
              0);
}

TEST_P(TendersOnEngine, DeleteByNumberRespectsWers) {
    Tender("T1", 5, 0);
    Tender("T1b", 5, 2);
    Tender("T2", 6, 0);
    Bid("P1", 5, "1", "A", "A", 1, 0);
    Bid("P2", 5, "1", "B", "A", 1, 3);
    Bid("P3", 6, "1", "A", "A", 1, 0);
    test::ExpectAtomicAtEveryStatement(
        [] { return test::SaveOutcome{DeleteTenderByNumber(5), LastExecError}; },
        {"przet", "przetpak"});
    // Wers decides between two kinds of delete. T1 with Wers 0 is removed, while T1b with Wers 2
    // stays and is marked in Anul and Akt. T2 has another number and is untouched, so two rows
    // remain.
    EXPECT_EQ(Count("przet"), 2);
    EXPECT_EQ(Count("przet", "ID = 'T1b' AND Anul = 'T' AND Akt = 'T'"), 1);
    // The packages follow the same rule: P1 is removed, P2 with Wers 3 is only marked, and P3
    // under number 6 keeps its state.
    EXPECT_EQ(Count("przetpak"), 2);
    EXPECT_EQ(Count("przetpak", "ID = 'P2' AND Anul = 'T'"), 1);
    EXPECT_EQ(Count("przetpak", "ID = 'P3' AND Anul = 'N'"), 1);
}

TEST_P(TendersOnEngine, PackageRowsOnePerFirmWithTheWinner) {
    Tender("T1", 7);
    TPackage p;
    p.nr = 7;
    p.poz = "4";
    p.name = "Strzykawki";
    p.winner = "DORVEL";
    p.filter = "MED.Strzykawki";
    p.area = "Wschód";
    // The first value of a bid is the id of its row. It is empty here, so both bids are inserted
    // as new rows.
    p.bids = {{{}, "DORVEL", 120}, {{}, "ACME", 110}};
    ASSERT_EQ(S(SavePackage(p)), "");
    EXPECT_EQ(Count("przetpak", "Nr = 7 AND Poz = '4' AND FiWy = 'DORVEL' AND Anul = 'N'"), 2);
    // The id of either row is enough to load the package: the load starts from this losing bid and
    // must bring back both.
    const QString row = QueryValue("SELECT ID FROM " + Tab("przetpak") + " WHERE Firm = 'ACME'")
                            .toString();
    TPackage loaded;
    ASSERT_TRUE(LoadPackage(row, loaded));
    ASSERT_EQ(loaded.bids.size(), 2);
    // A change: ACME out, TUMA in and winning; the kept row keeps its Wers.
    const QString dorvel =
        QueryValue("SELECT ID FROM " + Tab("przetpak") + " WHERE Firm = 'DORVEL'").toString();
    // Wers is raised behind the back of the loaded package, so the later check can tell a row that
    // was updated in place from one that was deleted and inserted again.
    ASSERT_TRUE(UpdateRowById("przetpak", {{"Wers", 6}, {"Akt", QString("N")}}, dorvel));
    loaded.winner = "TUMA";
    // The bid list is the complete new state: a bid with an id updates that row, one without an id
    // is inserted, and a firm missing from the list drops out of the valid rows.
    loaded.bids = {{dorvel, "DORVEL", 125}, {{}, "TUMA", 100}};
    test::ExpectAtomicAtEveryStatement(
        [&] { const QString e = SavePackage(loaded); return test::SaveOutcome{e.isEmpty(), e}; },
        {"przetpak"});
    EXPECT_EQ(Count("przetpak", "Anul = 'N'"), 2);
    // The kept row now belongs to a losing bid, but it must still carry the new winner, as the
    // winner is stored in the rows of all the bidders.
    EXPECT_EQ(Count("przetpak", "ID = ? AND Wers = 6 AND FiWy = 'TUMA'", {dorvel}), 1);
    // The losing bid of 125 adds to neither sum; both consist of the winner's 100.
    const TPackageSums s = PackageSums(7);
    EXPECT_DOUBLE_EQ(s.won, 100);
    EXPECT_DOUBLE_EQ(s.all, 100);
    // Renaming from the filter leaves rows already named as the whole filter.
    ASSERT_TRUE(UpdateRowById("przetpak", {{"Nazw", QString("MED.Strzykawki")}}, dorvel));
    ASSERT_TRUE(RenamePackagesOfFilter("MED.Strzykawki"));
    // The kept row was just given the whole filter as its name, while the new one is called by the
    // part after the dot. The count of 1 shows that the rename passed over the first.
    EXPECT_EQ(Count("przetpak", "Nazw = 'MED.Strzykawki'"), 1);
    // Products under the number.
    ASSERT_TRUE(AppendTenderProducts(7, {{"K1", "Igła", 10, 1.5}, {"K2", "Wata", 2, 3}}));
    EXPECT_EQ(Count("przetProd", "Nr = 7"), 2);
}

TEST_P(TendersOnEngine, ListsFilterAndExportInOnePass) {
    ASSERT_TRUE(InsertRow("klienci", {{"ID", QString("K1")}, {"Alias", QString("szp")},
                                      {"Nazw", QString("Szpital")}, {"Nazw2", QString("Wojewódzki")},
                                      {"Mias", QString("Lublin")}, {"Ulic", QString("Jaczewskiego 8")},
                                      {"Ceg", QString("Wschód")}, {"Anul", QString("N")},
                                      {"Wers", 0}}));
    // The list select takes no date of its own, so the end date is set 300 days after the real
    // current day. A fixed date would one day count as ended and change the result.
    const QString future = QDate::currentDate().addDays(300).toString("yyyyMMdd");
    Tender("T1", 1200, 0, future);
    Tender("T2", 1100, 0, future);
    Tender("T3", 1300, 0, "20000101");  // ended
    ASSERT_TRUE(InsertRow("przet", {{"ID", QString("T4")}, {"Nr", 1400}, {"Anul", QString("N")},
                                    {"Wers", 0}}));  // Dzum null: not "not ended"
    TTenderFilter f;
    // The search text 12 stands for numbers from 1200 up, by the same rule as TenderNumberFloor.
    f.search = "12";
    QVariantList params;
    QString sql = TenderListSelect(f, params);
    TDataSet ds;
    ASSERT_TRUE(OpenQuery(ds, sql, params)) << S(LastExecError);
    QStringList numbers;
    for (; !ds.Eof(); ds.Next()) numbers << ds.Str("Nr");
    // From 1200 on; 1100 is below, 1300 ended (an empty end date counts as not ended).
    EXPECT_EQ(numbers, QStringList({"1400", "1200"}));
    // Thirty rows spread over seven Poz values, with every second one winning. The package filter
    // below switches onlyWon off, so the losing rows are exported as well.
    for (int i = 0; i < 30; ++i) Bid(QString("P%1").arg(i), 1200, QString::number(i % 7), "DORVEL",
                                     i % 2 ? "DORVEL" : "ACME", 10 + i);
    TPackageFilter pf;
    pf.onlyWon = false;
    params.clear();
    sql = PackageListSelect(pf, params);
    QTemporaryDir dir;
    const QString file = dir.filePath("p.xlsx");
    ASSERT_EQ(S(ExportPackages(sql, params, file, QDate(2024, 5, 10))), "");
    const SpreadsheetData data = ReadXlsx(file);
    ASSERT_TRUE(data.ok()) << S(data.error);
    const SheetTable& t = data.sheets[0];
    // A line with the date and a line of headings come before the data: 2 + 30 rows. The first
    // data row is therefore row 2.
    EXPECT_EQ(t.RowCount(), 32);
    EXPECT_EQ(S(t.Cell(0, 0)), " :   10 maja 2024");
    EXPECT_EQ(S(t.Cell(1, 0)), "Nr przetargu / Poz");
    // The name comes from the client K1 and joins its Nazw and Nazw2. The tender's own Naf holds
    // just the first word, so this shows that the client was looked up.
    EXPECT_EQ(S(t.Cell(2, 2)), "Szpital Wojewódzki");
    EXPECT_EQ(S(t.Cell(2, 3)), "Lublin");
    EXPECT_EQ(S(t.Cell(2, 13)), "Wschód");
    // The date is written as a spreadsheet serial number and not as text, so it is compared with
    // the serial of 1 March 2024, the Dum given by the helper.
    EXPECT_DOUBLE_EQ(t.Cell(2, 5).toDouble(), DateToSerial(QDate(2024, 3, 1)));
    EXPECT_TRUE(t.Cell(2, 0).startsWith("1200 / "));
    // The tenders export: the facility missing from the clients gets the tender's name.
    params.clear();
    f = {};
    f.notEnded = false;
    sql = TenderListSelect(f, params);
    ASSERT_EQ(S(ExportTenders(sql, params, dir.filePath("t.xlsx"), QDate(2024, 5, 10))), "");
    const SpreadsheetData td = ReadXlsx(dir.filePath("t.xlsx"));
    ASSERT_TRUE(td.ok());
    // With notEnded off, the ended tender 1300 comes back and all four are written after the two
    // heading lines. They run from the highest number down, so row 2 is 1400 and row 3 is 1300,
    // which was inserted without any sums.
    EXPECT_EQ(td.sheets[0].RowCount(), 6);
    EXPECT_EQ(S(td.sheets[0].Cell(2, 0)), "1400");
    EXPECT_EQ(S(td.sheets[0].Cell(3, 8)), "0.00");
}

// A read that fails on a later row (the engine's error, past the first rows) is the export's
// failure with the engine's text, and leaves no workbook of the rows before it.
TEST_P(TendersOnEngine, ExportsOfAReadFailingOnALaterRowWriteNoWorkbook) {
    const QString future = QDate::currentDate().addDays(300).toString("yyyyMMdd");
    Tender("T1", 1200, 0, future);
    Tender("T2", 1100, 0, future);
    for (int i = 0; i < 4; ++i)
        Bid(QString("P%1").arg(i), 1200, QString::number(i), "DORVEL", "ACME", 10);
    QVariantList tenderParams, packageParams;
    TTenderFilter tf;
    tf.notEnded = false;
    const QString tenders = TenderListSelect(tf, tenderParams);
    TPackageFilter pf;
    pf.onlyWon = false;
    const QString packages = PackageListSelect(pf, packageParams);
    QTemporaryDir dir;
    const QDate today(2024, 5, 10);
    // The failing conditions follow the order of each list. Tenders run from 1200 down to 1100, so
    // "t.Nr < 1200" spares the first row and fails on the second. Packages start with Poz 0 and 1,
    // and fail from 2 on. The expected row counts are the two heading lines plus 2 tenders or 4
    // packages.
    const struct {
        const char* name;
        QString select, failing;  // the condition of the failing rows: not the first row's
        const QVariantList& params;
        QString (*run)(const QString&, const QVariantList&, const QString&, const QDate&);
        int rows;
    } exports[] = {
        {"tenders", tenders, "t.Nr < 1200", tenderParams, ExportTenders, 4},
        {"packages", packages, "p.Poz > '1'", packageParams, ExportPackages, 6},
    };
    for (const auto& e : exports) {
        const QString good = dir.filePath(QString(e.name) + "-good.xlsx");
        // The unchanged select is exported first. It shows that the select and its parameters
        // work, so the failure further down comes from the added column.
        EXPECT_EQ(S(e.run(e.select, e.params, good, today)), "") << e.name;
        const SpreadsheetData written = ReadXlsx(good);
        ASSERT_TRUE(written.ok()) << e.name << " " << S(written.error);
        EXPECT_EQ(written.sheets[0].RowCount(), e.rows) << e.name;
        const QString bad = dir.filePath(QString(e.name) + "-bad.xlsx");
        // Cleared so that the text compared below can only come from this run and not from an
        // earlier statement.
        LastExecError.clear();
        // The four package rows serve both cases: the failing subquery needs a table with at least
        // two rows, whichever list is being read.
        const QString error = e.run(test::WithReadFailingWhere(e.select, e.failing, "przetpak"),
                                    e.params, bad, today);
        // This has to be checked on its own, since two empty texts would also pass the comparison
        // on the next line.
        EXPECT_FALSE(error.isEmpty()) << e.name;
        EXPECT_EQ(S(error), S(LastExecError)) << e.name;
        EXPECT_FALSE(QFile::exists(bad)) << e.name;
    }
}

TEST_P(TendersOnEngine, PermanentDeleteNeedsTheRight) {
    Tender("T1", 9);
    RegisterContactScreens();
    auto* list = EnsureForm<TFprzet>();
    ASSERT_TRUE(list);
    list->show();
    list->CBnz->setChecked(false);
    list->RefreshList();
    ASSERT_EQ(list->Model->rowCount(), 1);
    list->SelectRow(0);
    RightKL3 = "N";
    // The answer is yes in both rounds, so the right alone makes the difference between the notice
    // with the row kept and the actual delete.
    TestUi().Answer({mrYes});
    list->SBuClick();
    EXPECT_EQ(S(TestUi().LastNotice()), "Nie posiadasz odpowienich uprawnień.");
    EXPECT_EQ(Count("przet"), 1);
    RightKL3 = "T";
    TestUi().Answer({mrYes});
    list->SBuClick();
    EXPECT_EQ(S(TestUi().questions.last()), "Czy usunąć przetarg 9 ?");
    EXPECT_EQ(Count("przet"), 0);
    list->hide();
}

TEST_P(TendersOnEngine, EditorSavesTheTenderAndItsPackageThroughTheDialog) {
    RegisterContactScreens();
    auto* editor = EnsureForm<TFprzetAdd>();
    ASSERT_TRUE(editor);
    SetField(editor, "OpenMode", "N");
    // The handler stands in for the user while the dialog is open and is found by the class name,
    // which is what makes the cast to TFprzetAdd valid. What it returns becomes the result of
    // ShowModal.
    TestUi().modalHandlers["TFprzetAdd"] = [](QDialog* d) {
        auto* e = static_cast<TFprzetAdd*>(d);
        EXPECT_EQ(S(e->Enr->text()), "1");  // an empty table proposes 1
        e->Enr->setText("5");
        e->Estal->setText("stałe");
        e->BzapClick();
        // Events queued by the click are processed here, before the dialog's result is read.
        QApplication::processEvents();
        return d->result();
    };
    ASSERT_EQ(ShowModal(editor), QDialog::Accepted);
    TDataSet ds;
    ASSERT_TRUE(OpenQuery(ds, "SELECT * FROM " + Tab("przet")));
    ASSERT_FALSE(ds.Eof());
    // The id is kept because the second opening, in mode E, finds the tender by it.
    const QString id = ds.Str("ID");
    EXPECT_EQ(ds.Int("Nr"), 5);
    EXPECT_EQ(S(ds.Str("Stat")), "1");
    EXPECT_EQ(ds.Str("ST02").size(), 25);
    EXPECT_EQ(S(ds.Str("Forma")), "Przetarg nieograniczony");
    EXPECT_EQ(S(ds.Str("Dot")), "");
    ds.Close();

    // Changed: a package with two bidding firms, the own company winning.
    SetField(editor, "OpenMode", "E");
    SetField(editor, "TenderID", id);
    // This handler must be in place before the editor runs again, because the editor's own handler
    // opens the package dialog from inside BdpClick.
    TestUi().modalHandlers["TFprzetpak"] = [](QDialog* d) {
        auto* p = static_cast<TFprzetpak*>(d);
        p->Enr->setText("1");
        p->Cn->setEditText("Cewniki");
        // The firm is typed in small letters, and the count at the end of the test expects it
        // stored in capitals.
        p->CBf->setEditText("dorvel");
        p->Ewf->setText("100");
        p->CBwy->setChecked(true);
        p->BdodClick();
        p->CBf->setEditText("ACME");
        p->Ewf->setText("90,5");
        p->BdodClick();
        // The package value is that of the winning bid, 100, and not the sum of the two bids,
        // 190,50.
        EXPECT_EQ(S(p->Ew->text()), "100,00");
        p->BzapClick();
        QApplication::processEvents();
        return d->result();
    };
    // This replaces the handler of the first opening, which was stored under the same name.
    TestUi().modalHandlers["TFprzetAdd"] = [](QDialog* d) {
        auto* e = static_cast<TFprzetAdd*>(d);
        EXPECT_EQ(S(e->Estal->text()), "stałe");
        // The click returns after the package dialog has been filled in and closed, so the list
        // and the sum can be checked right away.
        e->BdpClick();
        EXPECT_EQ(e->LVp->topLevelItemCount(), 1);  // only the winning row is shown
        EXPECT_EQ(S(e->STww->text()), "100,00");
        e->CBwyg->setChecked(false);
        e->LoadPackages();
        EXPECT_EQ(e->LVp->topLevelItemCount(), 2);
        return int(QDialog::Rejected);
    };
    EXPECT_EQ(ShowModal(editor), QDialog::Rejected);
    // The editor was left with Rejected, yet both package rows and the tender's sum are in the
    // database: a package is saved by its own dialog and does not wait for the editor.
    EXPECT_EQ(Count("przetpak", "Nr = 5 AND Poz = '1' AND FiWy = 'DORVEL' AND Nazw = 'Cewniki'"), 2);
    EXPECT_DOUBLE_EQ(QueryValue("SELECT WW FROM " + Tab("przet")).toDouble(), 100);
}

INSTANTIATE_TEST_SUITE_P(Tenders, TendersOnEngine, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
