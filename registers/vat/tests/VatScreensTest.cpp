// The register windows driven as a user does: the sales register of a month across the rate
// change with its columns, summary, totals, printout and spreadsheet; the import register that
// reports a missing rate and filters by its kind; the tax-free register's right and deletion; the
// serial numbers with their sales; the livestock register's tabs and deletion.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QGroupBox>
#include <QPushButton>
#include <QLabel>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTableView>
#include <QTableWidget>

#include "core/Spreadsheet.h"
#include "core/Texts.h"
#include "core/forms/NumberField.h"
#include "core/forms/FormattedRowModel.h"
#include "printing/builders/PurchasePrints.h"
#include "printing/builders/SalesRegisterPrints.h"
#include "registers/vat/ListScreens.h"
#include "registers/vat/PurchaseVatScreens.h"
#include "registers/vat/Register.h"
#include "registers/vat/SalesVatScreens.h"
#include "registers/vat/tests/VatFixture.h"
#include "core/tests/SaveFaults.h"
#include "shell/Rights.h"

namespace trovela {
namespace {

using test::S;
using test::TestUi;

// The tests run once for each engine the suite is instantiated with at the end, on the database
// VatFixture prepares. On top of that the windows need the user's rights and their forms
// registered by name, which SetUp adds.
class VatScreens : public test::VatFixture {
  protected:
    void SetUp() override {
        VatFixture::SetUp();
        // A skip or a failed ASSERT in the base SetUp leaves only that function, so control still
        // comes back here. Without this check the rest would run on a fixture that was not
        // finished.
        if (IsSkipped() || HasFatalFailure()) return;
        GrantAllRights();
        RegisterVatRegisterScreens();
    }
    // Takes the registered names back, so that the next test's SetUp can register them afresh. A
    // form added to the registration needs its name in this list too. The base goes last, in the
    // reverse order of SetUp.
    void TearDown() override {
        for (const char* f : {"TFRejSp", "TFRejSpEx", "TFRejSpRR", "TFRejSpWew", "TFRejMarza", "TFRejZak",
                              "TFRejZakWNT", "TFRejVZA", "TFRejVKO", "TFTaxF", "TFARM", "TFSN"})
            UnregisterForm(f);
        VatFixture::TearDown();
    }
    static int RowOf(const TVatRegisterWindow& w, int column, const QString& text) {
        for (int r = 0; r < w.RowCount(); ++r)
            if (w.Cell(r, column) == text) return r;
        return -1;
    }
};

// F1's lines give net 2 * 100 + 50 + 20 + 5 = 275 and VAT 46 + 11 + 1 = 58, gross 333; F2's line
// gives 100 + 23 = 123. The amounts handed to the documents, 375.72 and 100, are different, so the
// 456,00 expected below can only come from the lines.
TEST_P(VatScreens, TheSalesRegisterShowsAMonthAcrossTheChange) {
    Doc("F1", "VAT", 1, "20110105", 375.72);
    Line("IDf", "F1", 1, "23%", 23, 2, 100, 0);
    Line("IDf", "F1", 2, "22%", 22, 1, 50, 0);
    Line("IDf", "F1", 3, "5%", 5, 1, 20, 0);
    Line("IDf", "F1", 4, "0%", 0, 1, 5, 0);
    Doc("F2", "VAT", 2, "20110131", 100, {{"Wal", QString("EUR")}, {"Kurs", 0.0}});
    Line("IDf", "F2", 1, "23%", 23, 1, 100, 0, "20110131");
    TFRejSp f;
    // A day in the middle of the month is enough: the window widens it to the first and the last
    // day. F2 is dated the 31st to show that the last day is included.
    f.DTm->setDate(QDate(2011, 1, 15));
    f.show();
    EXPECT_EQ(S(f.DTod->date().toString("yyyyMMdd") + f.DTdo->date().toString("yyyyMMdd")), "2011010120110131");
    ASSERT_EQ(f.RowCount(), 3);
    EXPECT_EQ(S(f.Cell(0, 1)), "VAT/1/2011");
    EXPECT_EQ(S(f.Cell(0, 6)), "200,00");
    EXPECT_EQ(S(f.Cell(0, 7)), "46,00");
    EXPECT_EQ(S(f.Cell(0, 14)), "50,00");
    EXPECT_EQ(S(f.Cell(0, 15)), "11,00");
    // A missing rate counts as 1 and shows so under its currency.
    EXPECT_EQ(S(f.Cell(1, 23)), "EUR\n1,0000");
    const int total = 2;
    EXPECT_EQ(S(f.Cell(total, 1)), "RAZEM");
    // Column 6 is 200 + 100 at 23%, column 19 the whole net 275 + 100, column 20 the VAT 58 + 23,
    // and column 5 the gross 375 + 81 = 456.
    EXPECT_EQ(S(f.Cell(total, 6)), "300,00");
    EXPECT_EQ(S(f.Cell(total, 19)), "375,00");
    EXPECT_EQ(S(f.Cell(total, 20)), "81,00");
    EXPECT_EQ(S(f.Cell(total, 5)), "456,00");
    EXPECT_EQ(f.Rows->RowBackground(total), HighlightColour);
    EXPECT_FALSE(f.Rows->RowBackground(0).isValid());
    // The other rate's and the old basic rate's columns appear, the old preferential stays hidden.
    EXPECT_EQ(S(f.Title(12)), "Netto 5%");
    EXPECT_FALSE(f.SG->isColumnHidden(12));
    EXPECT_FALSE(f.SG->isColumnHidden(14));
    EXPECT_TRUE(f.SG->isColumnHidden(16));
    // A summary row that does not apply is folded to height 0 and not removed, so the row numbers
    // used below hold whichever rates occur.
    EXPECT_EQ(f.SGs->rowHeight(6), 19);
    EXPECT_EQ(f.SGs->rowHeight(7), 0);
    // At 23% the gross is 300 + 69 = 369. The zero rate has 5 net and no VAT, so its gross is 5,00
    // too, while a row without sales reads as empty and not as 0,00.
    EXPECT_EQ(S(f.SGs->item(1, 3)->text()), "369,00");
    EXPECT_EQ(S(f.SGs->item(4, 3)->text()), "5,00");
    EXPECT_EQ(S(f.SGs->item(5, 3)->text()), "");
    EXPECT_TRUE(f.Hs->text().contains("( brutto <FONT color=\"#FF8040\">456,00</FONT> )"));
    // Unticking the zero rate hides its column; the title row and the total row open nothing.
    f.SGs->item(4, 0)->setCheckState(Qt::Unchecked);
    EXPECT_TRUE(f.SG->isColumnHidden(10));
    f.SetCurrentRow(total);
    f.SGDblClick();
    EXPECT_TRUE(TestUi().notices.isEmpty()) << S(TestUi().LastNotice());
    // The month buttons read the next month: nothing but the total row.
    f.BnexClick();
    ASSERT_EQ(f.RowCount(), 1);
    EXPECT_EQ(S(f.Cell(0, 5)), "0,00");
    EXPECT_TRUE(f.Hs->text().contains("( netto <FONT color=\"#FF8040\">0,00</FONT> )"));
    // Back to January, so that the spreadsheet and the printout below have documents to show.
    f.BpopClick();
    // The spreadsheet of the grid.
    const QString file = dir_.filePath("rejestr.xlsx");
    // The file name has to be queued before the export asks for it.
    TestUi().fileAnswers.push_back(file);
    f.PanOpAnchorClick("EXP");
    ASSERT_TRUE(QFile::exists(file)) << S(TestUi().LastNotice());
    // The printout of the same reading.
    InstallSalesRegisterPrints();
    f.PanOpAnchorClick("DRUK");
    // Worked out from the lines, it prints the grid's figures with the old basic rate's columns
    // (the zero rate unticked above stays out).
    const QString pdf = PreviewPdf("rs");
    const QString text = test::PdfText(pdf);
    // The texts must come in this order: headings, then the documents row by row, then the totals.
    // F1's 275,00 still holds the 5,00 at the zero rate although that column is not printed: 200 +
    // 20 + 50 is only 270.
    test::ExpectTextsInOrder(text, {"Rejestr faktur VAT", "za okres", "Netto 23%", "VAT 23%", "Netto 8%", "Netto zw.",
                                    "Netto 5%", "VAT 5%", "Netto 22%", "VAT 22%", "Razem", "Razem",
                                    "VAT/1/2011", "333,00", "200,00", "46,00", "20,00", "1,00", "50,00", "11,00",
                                    "275,00", "58,00", "VAT/2/2011", "123,00", "100,00", "23,00", "RAZEM:", "456,00",
                                    "300,00", "69,00", "20,00", "1,00", "50,00", "11,00", "375,00", "81,00"});
    // The two rates are absent for different reasons: no line uses 7%, while 0% has a line but was
    // unticked in the summary.
    EXPECT_FALSE(text.contains("Netto 7%"));
    EXPECT_FALSE(text.contains("Netto 0%"));
    ExpectWordsInsidePage(pdf);
    // A month before the change prints from the headers as before.
    f.DTm->setDate(QDate(2010, 12, 15));
    f.DTmChange();
    f.BuildRegister();
    // The flag belongs to the last reading. Without a new reading after the change of date this
    // would still look at January's.
    EXPECT_FALSE(f.Last.recompute);
}

// The export register and the invoice statements write each row's own cells whichever row the
// grid asks for in turn, with their totals.
TEST_P(VatScreens, TheExportRegisterAndTheInvoiceStatementsShowEachRowsOwnCells) {
    // E1 comes to 100 * 4.1234 = 412,34. E2's rate of 0 counts as 1, so its 50 stays 50 and the
    // total is 462,34.
    Doc("E1", "EXP", 1, "20110310", 100, {{"Wal", QString("EUR")}, {"Kurs", 4.1234}});
    Doc("E2", "EXU", 2, "20110315", 50, {{"Wal", QString("USD")}, {"Kurs", 0.0}});
    Doc("K1", "VKO", 1, "20110310", 1230, {{"NrR", QString("FK/1")}, {"N2", 1000.0}});
    Line("IDf", "K1", 1, "23%", 23, 1, 1000, 1230, "20110310");
    Line("IDf", "K1", 2, "23%", 23, -1, 500, 615, "20110310");
    // A1 names K1's number in RejVKO and A2 names none. The link is checked from both sides:
    // column 7 shows FK/1 in TFRejVZA and FZ/1 in TFRejVKO, and A2's cell stays empty. The total
    // in column 6 is 500 + 80 = 580.
    Doc("A1", "VZA", 1, "20110201", 615, {{"NrR", QString("FZ/1")}, {"RejVKO", QString("FK/1")}, {"N2", 500.0}});
    Doc("A2", "VZA", 2, "20110202", 100, {{"NrR", QString("FZ/2")}, {"N2", 80.0}});
    struct TCell {
        int row, column;
        const char* text;
    };
    // The cells are passed in mixed order, row 1 before row 0, so a value kept from the row asked
    // for before would show as a wrong text. The ASSERT leaves only this lambda: a wrong row count
    // skips the cells of that window, and the next windows are still checked.
    const auto expectCells = [](const TVatRegisterWindow& w, int rows, std::initializer_list<TCell> cells) {
        ASSERT_EQ(w.RowCount(), rows) << S(w.objectName());
        for (const TCell& c : cells)
            EXPECT_EQ(S(w.Cell(c.row, c.column)), c.text) << S(w.objectName()) << " " << c.row << "," << c.column;
    };
    TFRejSpEx ex;
    ex.DTm->setDate(QDate(2011, 3, 15));
    ex.show();
    expectCells(ex, 3, {{1, 1, "EXU/2/2011\n15.03.2011"}, {0, 7, "412,34"}, {1, 5, "USD"}, {0, 1, "EXP/1/2011\n10.03.2011"},
                        {1, 0, "2"}, {2, 1, "RAZEM"}, {2, 7, "462,34"}});
    TFRejVZA za;
    za.DT1->setDate(QDate(2011, 1, 1));
    za.DT2->setDate(QDate(2011, 3, 31));
    za.show();
    expectCells(za, 3, {{1, 1, "FZ/2"}, {0, 7, "FK/1"}, {1, 7, ""}, {0, 1, "FZ/1"}, {1, 6, "80,00"}, {2, 6, "580,00"}});
    TFRejVKO ko;
    ko.show();
    // These dates are set after the window is shown, so the list has to be built again by hand.
    // The two windows above get theirs before show.
    ko.DTod->setDate(QDate(2011, 3, 1));
    ko.DTdo->setDate(QDate(2011, 3, 31));
    ko.BuildRegister();
    expectCells(ko, 2, {{0, 1, "FK/1\n10.03.2011"}, {0, 7, "FZ/1"}, {1, 1, "RAZEM"}, {0, 0, "1"}});
}

// I1 comes to 100 * 4.5 = 450 and I3 to 200 * 3.9 = 780. I2 has a null rate: unlike in the sales
// register, where a missing rate counts as 1, it gets a text in place of the amount, stays out of
// the sum and is named in a notice.
TEST_P(VatScreens, TheImportRegisterReportsAMissingRateAndFiltersByKind) {
    Purchase("I1", "1", "ZAK", 1, "20110305", 100, {{"Wal", QString("EUR")}, {"Kurs", 4.5}});
    Purchase("I2", "1", "ZAK", 2, "20110306", 10, {{"Wal", QString("EUR")}, {"Kurs", QVariant()}});
    Purchase("I3", "2", "ZAK", 3, "20110307", 200, {{"Wal", QString("USD")}, {"Kurs", 3.9}});
    TFRejZakWNT f;
    f.DTm->setDate(QDate(2011, 3, 1));
    f.show();
    // Two purchases of the first kind and the total row; I3 is of the other kind and shows only
    // once R2 is chosen.
    ASSERT_EQ(f.RowCount(), 3);
    EXPECT_EQ(S(f.Cell(1, 8)), "brak kursu");
    EXPECT_EQ(S(f.Cell(2, 8)), "450,00");
    EXPECT_EQ(S(f.Ssum->text()), "450,00");
    EXPECT_TRUE(TestUi().LastNotice().startsWith("Brak kursu waluty w dokumentach: ZK/2")) << S(TestUi().LastNotice());
    f.R2->setChecked(true);
    // The earlier notice is cleared first, so the empty list below proves that this reading raised
    // none: I2 is not part of it.
    TestUi().notices.clear();
    f.BuildRegister();
    ASSERT_EQ(f.RowCount(), 2);
    EXPECT_EQ(S(f.Cell(0, 7)), "USD");
    EXPECT_EQ(S(f.Cell(1, 8)), "780,00");
    EXPECT_TRUE(TestUi().notices.isEmpty());
    // The printout of the month.
    InstallPurchasePrints();
    f.PrintRegister();
    // The filter chosen above still holds, so the printout is expected to carry ZK/3 and its
    // 780,00.
    test::ExpectTextsInOrder(test::PdfText(PreviewPdf("imp")), {"marzec 2011", "ZK/3", "200,00", "USD", "780,00"});
}

TEST_P(VatScreens, TaxFreeFormsNeedTheSalesRightAndKeepExchangedOnes) {
    const auto form = [](const QString& id, int wers, const QString& name) {
        ASSERT_EQ(InsertRow("dok", {{"ID", id}, {"Typ", QString("TF")}, {"NrR", "PAR/" + id}, {"Dwy", QString("20110301")},
                                    {"Alias", QString("TURYSTA")}, {"Nazw", name}, {"Nazw2", QString("Anna")},
                                    {"AdrDo", QString("Oslo")}, {"Drozl", QString("P123")}, {"Anul", QString("N")},
                                    {"Wers", wers}}),
                  1)
            << S(LastExecError);
    };
    form("T1", 0, "Nowak");
    form("T2", 3, "O'Brien");
    // The right is changed while the same window stays open. It takes effect at the next
    // BuildRegister, so it is looked up at each reading and not just when the window is made.
    RightS1 = "N";
    TFTaxF f;
    f.show();
    EXPECT_EQ(f.RowCount(), 0);
    RightS1 = "T";
    f.BuildRegister();
    ASSERT_EQ(f.RowCount(), 2);
    EXPECT_EQ(S(f.windowTitle()), "Rejestr Tax-Free  [2]");
    // Pasted into the SQL text, the apostrophe would end the string literal. Finding the one row
    // shows that the filter is taken as data.
    f.Enazw->setText("O'B");
    f.BuildRegister();
    ASSERT_EQ(f.RowCount(), 1);
    EXPECT_EQ(S(f.Cell(0, 2)), "O'Brien Anna");
    // An exchanged form is only cancelled; a fresh one goes for good.
    f.SetCurrentRow(0);
    // The answer is queued before DeleteForm puts its question.
    TestUi().Answer({mrYes});
    f.DeleteForm();
    // T2 has Wers 3, so its row stays in the table and only Anul changes. The list leaves
    // cancelled forms out, which is why one row remains once the name filter is cleared.
    EXPECT_EQ(S(QueryValue("SELECT Anul FROM " + Tab("dok") + " WHERE ID = ?", {QString("T2")}).toString()), "T");
    f.Enazw->clear();
    f.BuildRegister();
    ASSERT_EQ(f.RowCount(), 1);
    f.SetCurrentRow(0);
    // A refusal comes first and must leave the list as it was, before the same deletion is
    // confirmed.
    TestUi().Answer({mrNo});
    f.DeleteForm();
    EXPECT_EQ(f.RowCount(), 1);
    TestUi().Answer({mrYes});
    f.DeleteForm();
    EXPECT_FALSE(QueryValue("SELECT ID FROM " + Tab("dok") + " WHERE ID = ?", {QString("T1")}).isValid());
}

TEST_P(VatScreens, SerialNumbersListWithTheirSalesAndTheLivestockRegisterByTab) {
    const auto sn = [](const QString& id, const QString& no, const QString& supplier, const QString& valid) {
        ASSERT_EQ(InsertRow("ewid", {{"IDe", id}, {"Ro", QString("SN")}, {"IDo", no}, {"IDp", QString("T1")},
                                     {"Okaz", QString("Wiertarka")}, {"Str1", supplier}, {"Str2", valid},
                                     {"Str3", QString("PZ/1")}, {"Anul", QString("N")}, {"Wers", 0}}),
                  1)
            << S(LastExecError);
    };
    sn("S1", "SN-002", "HURT", "20121231");
    sn("S2", "SN-001", "HURT", "");
    sn("S3", "SN-3'", "INNY", "");
    Line("IDf", "F1", 1, "23%", 23, 1, 10, 12.3, "20110301");
    Line("IDf", "F2", 1, "23%", 23, 1, 10, 12.3, "20110302");
    // The 1 is no count of rows: both lines receive the serial number, as the two sales listed
    // below show.
    ASSERT_EQ(UpdateRows("spec", {{"sn", QString("SN-002")}}, "IDf IN (?, ?)", {QString("F1"), QString("F2")}), 1);
    TFSN f;
    f.show();
    ASSERT_EQ(f.RowCount(), 3);
    // S1 was inserted before S2, so this order comes from sorting by serial number and not from
    // the order of insertion.
    EXPECT_EQ(S(f.Cell(0, 0) + "|" + f.Cell(1, 0) + "|" + f.Cell(2, 0)), "SN-001|SN-002|SN-3'");
    EXPECT_EQ(S(f.windowTitle()), "Numery Seryjne  [3]");
    // An empty Str2 gives an empty cell, while the stored 20121231 is shown further down as 31 gru
    // 2012.
    EXPECT_EQ(S(f.Cell(0, 3)), "");
    f.Ealias->setText("KLIENT");
    f.BuildRegister();
    ASSERT_EQ(f.RowCount(), 1);
    EXPECT_EQ(S(f.Cell(0, 3)), "31 gru 2012");
    // Sold twice: both documents, no empty row after them.
    EXPECT_EQ(f.SGd->rowCount(), 2);
    EXPECT_EQ(S(f.SGd->item(1, 0)->text()), "F2");
    f.Ealias->clear();
    f.Esn->setText("SN-3'");
    f.BuildRegister();
    ASSERT_EQ(f.RowCount(), 1);
    // A number without sales keeps one blank row in the sales table. The count alone would look
    // like a single sale, so the text is checked as well.
    EXPECT_EQ(f.SGd->rowCount(), 1);
    EXPECT_EQ(S(f.SGd->item(0, 0)->text()), "");
    const QString file = dir_.filePath("sn.xlsx");
    ASSERT_TRUE(f.WriteList(file));
    EXPECT_TRUE(QFile::exists(file));

    const auto animal = [](const QString& id, const QString& co, int iz, const QString& ido, int wers) {
        ASSERT_EQ(InsertRow("ewid", {{"IDe", id}, {"Ro", QString("ARM")}, {"Co", co}, {"iz", iz}, {"IDo", ido},
                                     {"Str5", QString("XX")}, {"il", 12.0}, {"Str1", QString("ROLNIK")},
                                     {"Alias", QString("MASARNIA")}, {"Anul", QString("N")}, {"Wers", wers}}),
                  1);
    };
    // Co decides the tab, B for the first and T for the second, and iz is the entry's number. A2
    // gets Wers 1 so that its deletion below is a cancellation.
    animal("A1", "B", 1, "PL001", 0);
    animal("A2", "B", 2, "PL002", 1);
    animal("A3", "T", 1, "", 0);
    TFARM a;
    a.show();
    ASSERT_EQ(a.RowCount(), 2);
    // The highest number comes first, so A2 stands above A1.
    EXPECT_EQ(S(a.Cell(0, 2)), "PL002");
    EXPECT_EQ(S(a.Title(1)), "Płeć");
    a.PanOpAnchorClick("DRUK");
    const QString armPdf = PreviewPdf("arm");
    test::ExpectTextsInOrder(test::PdfText(armPdf), {"Rejestr ARiMR", "Bydło", "Numer Identyfikacyjny", "PL002",
                                                     "ROLNIK", "MASARNIA", "PL001", "Strona 1 z 1"});
    ExpectWordsInsidePage(armPdf);
    // Changing the tab is enough to read the other kind; no BuildRegister call is needed.
    a.PageC->setCurrentIndex(1);
    ASSERT_EQ(a.RowCount(), 1);
    EXPECT_EQ(S(a.Title(1)), "Ilość");
    EXPECT_EQ(S(a.Cell(0, 1)), "12");
    a.PageC->setCurrentIndex(0);
    a.Ealiasd->setText("INNY");
    a.BuildRegister();
    EXPECT_EQ(a.RowCount(), 0);
    a.Ealiasd->clear();
    a.BuildRegister();
    a.SetCurrentRow(0);
    TestUi().Answer({mrYes});
    a.DeleteEntry();
    ASSERT_EQ(a.RowCount(), 1);
    EXPECT_EQ(S(QueryValue("SELECT Anul FROM " + Tab("ewid") + " WHERE IDe = ?", {QString("A2")}).toString()), "T");

    // "F5 - Dodaj" opens the entry panel for the tab's kind with the next number; "Zmień" the
    // current entry; a cattle entry needs its number, a pig entry a quantity.
    a.PanOpAnchorClick("NOWA");
    ASSERT_FALSE(a.PanEd->isHidden());
    // A1 holds number 1 and the cancelled A2 held 2, yet 2 is offered again: a cancelled entry
    // does not keep its number.
    EXPECT_EQ(S(a.Enr->text()), "2");
    a.Eplec->setText("XY");
    a.Erol->setText("KOWAL");
    a.Egosp->setText("G-7");
    a.Enab->setText("MASARNIA");
    a.DTprz->setDate(QDate(2011, 3, 2));
    // The other fields are filled in by now, so the refusal can only concern the empty Eido.
    a.BzapE->click();
    EXPECT_EQ(S(TestUi().LastHint()), "Podaj numer identyfikacyjny");
    EXPECT_EQ(a.RowCount(), 1);
    a.Eido->setText("PL009");
    a.BzapE->click();
    EXPECT_TRUE(a.PanEd->isHidden());
    ASSERT_EQ(a.RowCount(), 2);
    EXPECT_EQ(S(a.Cell(0, 0) + "|" + a.Cell(0, 1) + "|" + a.Cell(0, 2) + "|" + a.Cell(0, 3)), "2|XY|PL009|KOWAL\nG-7");
    // The line break stays even when the part above the date is empty.
    EXPECT_EQ(S(a.Cell(0, 4)), "\n02 mar 2011");
    // The saved entry becomes the current row, and the "EDYT" that follows relies on it.
    EXPECT_EQ(a.CurrentRow(), 0);
    a.PanOpAnchorClick("EDYT");
    EXPECT_EQ(S(a.Eido->text()), "PL009");
    a.Efak->setText("FV/9");
    a.CBub->setChecked(true);
    a.DTub->setDate(QDate(2011, 3, 31));
    a.SaveEntry();
    EXPECT_EQ(S(a.Cell(0, 6)), "FV/9\n31 mar 2011");
    // Still two rows: saving after "EDYT" changes the entry and adds none.
    EXPECT_EQ(a.RowCount(), 2);
    // "Anuluj" writes nothing.
    a.PanOpAnchorClick("EDYT");
    a.Efak->setText("FV/10");
    a.BanuE->click();
    EXPECT_TRUE(a.PanEd->isHidden());
    // The table is asked, because a grid that was not read again would show FV/9 in any case.
    EXPECT_EQ(S(QueryValue("SELECT Str6 FROM " + Tab("ewid") + " WHERE IDo = 'PL009'").toString()), "FV/9");
    a.PageC->setCurrentIndex(1);
    // The key goes to the window itself, so the second way into the panel is covered, this time on
    // the other tab.
    QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    QApplication::sendEvent(&a, &f5);
    ASSERT_FALSE(a.PanEd->isHidden());
    // After the refusal the panel keeps its entry, so the quantity can be corrected and saved
    // without opening it again.
    a.Eil->setText("abc");
    a.SaveEntry();
    EXPECT_EQ(S(TestUi().LastHint()), NumberFieldHint);
    a.Eil->setText("7,5");
    a.SaveEntry();
    ASSERT_EQ(a.RowCount(), 2);
    // Numbers run separately for each kind: A3 holds 1 here, so the new entry gets 2, although the
    // cattle tab has a 2 as well.
    EXPECT_EQ(S(a.Cell(0, 0) + "|" + a.Cell(0, 1)), "2|7,5");
    // With no entry listed "Zmień" says so and writes nothing.
    a.Ealias->setText("NIKT");
    a.BuildRegister();
    ASSERT_EQ(a.RowCount(), 0);
    a.PanOpAnchorClick("EDYT");
    EXPECT_EQ(S(TestUi().LastNotice()), "Brak pozycji do zmiany");
}

// Both ways of deleting are tried, Wers 0 where the row is removed and Wers 2 where it is marked.
// In both a failed statement must leave the table as it was.
TEST_P(VatScreens, ADeletionIsWholeOrNothingAtEveryStatement) {
    for (int wers : {0, 2}) {
        const QString id = QString("TF%1").arg(wers);
        ASSERT_EQ(InsertRow("dok", {{"ID", id}, {"Typ", QString("TF")}, {"NrR", QString("PAR/1")}, {"Anul", QString("N")},
                                    {"Akt", QString("N")}, {"Wers", wers}}),
                  1);
        test::ExpectAtomicAtEveryStatement(
            [&] {
                const bool ok = CancelRegisterRow("dok", "ID", id);
                // The error text is taken right after the call, before another statement can
                // replace it.
                return test::SaveOutcome{ok, ok ? QString() : LastExecError};
            },
            {"dok"});
        const QVariant anul = QueryValue("SELECT Anul FROM " + Tab("dok") + " WHERE ID = ?", {id});
        // A removed row gives an invalid value, which reads as an empty text; a row left untouched
        // would read N. So the empty text proves the removal for Wers 0, and T the cancellation
        // for Wers 2.
        EXPECT_EQ(S(anul.toString()), wers ? "T" : "") << wers;
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, VatScreens, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
