// The file exchange screens as the user drives them, on every engine: the exchange window's
// lists, ticks and counters, the refusals and files of its exports and the last-export panel,
// its import with the file checks and the closing counts; the data-exchange panel's links; the
// accounting-office export with its list, its file and its cancel.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QTableWidget>
#include <QTemporaryDir>

#include "core/Ini.h"
#include "core/forms/LinkLabel.h"
#include "core/tests/KontrolTest.h"
#include "exchange/filex/Register.h"
#include "exchange/filex/TFWDan.h"
#include "exchange/filex/TFexfa.h"
#include "exchange/filex/TFexfaSymf.h"
#include "exchange/import/ExchangeXmlDb.h"
#include "shell/FormFactory.h"

namespace trovela {
namespace {

using test::S;
using test::TestUi;

// Fixture for the screen tests: it seeds the firm tables, opens a control session and registers
// the screens. Tests share three globals through it: Fkontrol, the TROVELA_HOME variable and the
// TestUi script of file answers and notices. SetUp resets the script, so no answer queued by one
// test reaches the next.
class FileExchangeScreensTest : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A return or failed ASSERT in the base SetUp leaves only that function, so the skip and
        // failure state has to be asked for here, and again after the tables are created.
        if (IsSkipped() || HasFatalFailure()) return;
        savedHome_ = qgetenv("TROVELA_HOME");
        qputenv("TROVELA_HOME", home_.path().toUtf8());
        test::CreateFirmTestTables(
            {"defs", "faktury", "spec", "zakupy", "zams", "zamsy", "klienci", "towary", "firmy"});
        if (HasFatalFailure()) return;
        test::ResetKontrolSession();
        kontrol_ = std::make_unique<TFkontrol>();
        Fkontrol = kontrol_.get();
        TestUi().Reset();
        RegisterFileExchangeScreens();
        // F.1 to F.9 carry 13 December and F.10 the 14th. With the range of Window() a list that
        // left out its last day would count 9, not 10.
        for (int i = 1; i <= 10; ++i)
            ASSERT_EQ(InsertRow("faktury", {{"ID", QString("F.%1").arg(i)}, {"Rej", "FV"}, {"Nr", i},
                                            {"NrR", QString("FV/%1").arg(i)},
                                            {"DWy", i == 10 ? "20261214" : "20261213"},
                                            {"Alias", "KOWAL"}, {"Wart", 1234.5}, {"IDk", "K.1"},
                                            {"Anul", "N"}, {"Akt", "N"}}),
                      1);
        // Its date lies inside the range, so only Anul = 'T' can keep it off the list.
        ASSERT_EQ(InsertRow("faktury", {{"ID", "F.X"}, {"DWy", "20261213"}, {"Anul", "T"}}), 1);
        // The two orders differ only in ID and Ro, so a count of 1 proves that the list filters on
        // Ro = 'z'.
        ASSERT_EQ(InsertRow("zams", {{"ID", "O.1"}, {"Ro", "z"}, {"DWy", "20261213"}, {"Anul", "N"}}), 1);
        ASSERT_EQ(InsertRow("zams", {{"ID", "O.2"}, {"Ro", "o"}, {"DWy", "20261213"}, {"Anul", "N"}}), 1);
        ASSERT_EQ(InsertRow("klienci", {{"ID", "K.1"}, {"Alias", "KOWAL"}, {"Nazw", "Kowalski"}}), 1);
    }
    void TearDown() override {
        // Forms go first, while Fkontrol still points to a live object; the pointer is then
        // cleared before the object is freed, so it never dangles.
        DestroyForms();
        Fkontrol = nullptr;
        kontrol_.reset();
        if (!IsSkipped()) qputenv("TROVELA_HOME", savedHome_);
        EngineTest::TearDown();
    }
    // Sets the two-day range but fills no list. A test has to press one of the Bpok buttons before
    // it reads rows or counters.
    TFexfa* Window() {
        auto* w = EnsureForm<TFexfa>();
        w->DT1->setDate(QDate(2026, 12, 13));
        w->DT2->setDate(QDate(2026, 12, 14));
        return w;
    }
    QString Path(const QString& n) { return home_.filePath(n); }
    QTemporaryDir home_;
    QByteArray savedHome_;
    std::unique_ptr<TFkontrol> kontrol_;
};

TEST_P(FileExchangeScreensTest, TheListShowsLiveDocumentsTickedAndTheCountersFollowTheTicks) {
    TFexfa* w = Window();
    w->BpokDaClick();
    EXPECT_EQ(S(w->Lf->text()), "10");
    EXPECT_EQ(S(w->Lw->text()), "10");
    // The document of the last day is listed; the cancelled one is not.
    EXPECT_EQ(w->SG->rowCount(), 10);
    // The thousands separator is a no-break space and the decimal sign a comma; an ordinary space
    // would fail the comparison.
    EXPECT_EQ(S(w->SG->item(0, 7)->text()), "1\u00A0234,50");
    // The state is changed on the cell itself, with no reload, so Lw has to follow the change of
    // the item: 10 - 2 = 8.
    w->SG->item(0, 0)->setCheckState(Qt::Unchecked);
    w->SG->item(1, 0)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(S(w->Lw->text()), "8");
    // "O" clears the ticks and "Z" sets them, whatever mix was there before.
    w->HTMLabel1->Click("O");
    EXPECT_EQ(S(w->Lw->text()), "0");
    w->HTMLabel1->Click("Z");
    EXPECT_EQ(S(w->Lw->text()), "10");
    // Orders: customer orders only, offers never.
    w->BpokZSClick();
    EXPECT_EQ(S(w->Lf->text()), "1");
    // An empty range: one empty row, both counters 0, and an export answers that positions must
    // be chosen after the file question.
    w->DT1->setDate(QDate(2027, 1, 1));
    // The start, 1 January 2027, now lies after the end, 14 December 2026, so no date can match.
    w->BpokDaClick();
    EXPECT_EQ(S(w->Lf->text()), "0");
    EXPECT_EQ(w->SG->rowCount(), 1);
    TestUi().fileAnswers = {Path("f.xml")};
    w->APoperacjeAnchorClick("EXF");
    EXPECT_EQ(S(TestUi().LastNotice()), "Wybież pozycje do eksportu");
    EXPECT_FALSE(QFile::exists(Path("f.xml")));
}

TEST_P(FileExchangeScreensTest, ExportsRefuseTheWrongListAndWriteTheTickedDocuments) {
    TFexfa* w = Window();
    EXPECT_TRUE(w->HLost->text().contains("Faktur     - <b>nigdy</b>"));
    // No list has been filled yet, and that counts as the wrong list too.
    w->APoperacjeAnchorClick("EXZ");
    EXPECT_EQ(S(TestUi().LastNotice()), "Przy eksporcie zakupu należy wybrać faktury zakupu.");
    w->APoperacjeAnchorClick("EXZS");
    EXPECT_EQ(S(TestUi().LastNotice()), "Przy eksporcie zamówień należy wybrać zamówienia.");
    w->BpokZakClick();
    w->APoperacjeAnchorClick("EXF");
    EXPECT_EQ(S(TestUi().LastNotice()), "Przy eksporcie sprzedaży należy wybrać faktury sprzedaży.");
    w->BpokDaClick();
    // A cancelled file dialog writes nothing.
    TestUi().fileAnswers = {QString()};
    const int notices = TestUi().notices.size();
    // Notices are counted because LastNotice() would still return the refusal from before; an
    // unchanged count proves that the cancel stayed silent.
    w->APoperacjeAnchorClick("EXF");
    EXPECT_EQ(TestUi().notices.size(), notices);
    EXPECT_FALSE(LMDIni().ValueExists("PARAM", "ExpFaktXMLLast"));
    // Clearing first leaves exactly rows 2 and 4 ticked. Their IDs are read from column 10, so the
    // test does not depend on the order of the rows.
    w->HTMLabel1->Click("O");
    w->SG->item(2, 0)->setCheckState(Qt::Checked);
    w->SG->item(4, 0)->setCheckState(Qt::Checked);
    const QString f3 = w->SG->item(2, 10)->text(), f5 = w->SG->item(4, 10)->text();
    TestUi().fileAnswers = {Path("f.xml")};
    w->APoperacjeAnchorClick("EXF");
    EXPECT_TRUE(TestUi().LastNotice().startsWith("Zakończono export")) << S(TestUi().LastNotice());
    EXPECT_TRUE(TestUi().LastNotice().contains("Zapisano dokumentów: 2"));
    // The count catches an export that marks too many invoices; the two lookups below prove that
    // the marked ones are those ticked.
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("faktury") + " WHERE Akt = 'T' AND Anul = 'N'").toInt(), 2);
    EXPECT_EQ(S(QueryValue("SELECT Akt FROM " + Tab("faktury") + " WHERE ID = ?", {f3}).toString()), "T");
    EXPECT_EQ(S(QueryValue("SELECT Akt FROM " + Tab("faktury") + " WHERE ID = ?", {f5}).toString()), "T");
    EXPECT_TRUE(LMDIni().ValueExists("PARAM", "ExpFaktXMLLast"));
    EXPECT_FALSE(w->HLost->text().contains("Faktur     - <b>nigdy</b>"));
    // The client file: every client, no list needed.
    TestUi().fileAnswers = {Path("k")};
    // The answer was "k" without an extension, and the file is expected as k.xml, so the export
    // has to add the ending.
    w->APoperacjeAnchorClick("EXK");
    EXPECT_TRUE(QFile::exists(Path("k.xml")));
    EXPECT_TRUE(LMDIni().ValueExists("PARAM", "ExpKlieXMLLast"));
    // Orders.
    w->BpokZSClick();
    TestUi().fileAnswers = {Path("o.xml")};
    w->APoperacjeAnchorClick("EXZS");
    EXPECT_TRUE(TestUi().LastNotice().startsWith("Zakończono export"));
    EXPECT_TRUE(LMDIni().ValueExists("PARAM", "ExpZSXMLLast"));
}

TEST_P(FileExchangeScreensTest, TheImportChecksTheFileAndShowsWhatItRead) {
    TFexfa* w = Window();
    TestUi().fileAnswers = {Path("dane.xml.bak")};
    // Neither this file nor the next exists, so the differing notices show that the ending is
    // checked before existence. "dane.xml.bak" contains .xml but does not end in it, while
    // "brak.XML" passes in capitals.
    w->APoperacjeAnchorClick("IMF");
    EXPECT_EQ(S(TestUi().LastNotice()), "To nie jest plik XML");
    TestUi().fileAnswers = {Path("brak.XML")};
    w->APoperacjeAnchorClick("IMF");
    EXPECT_EQ(S(TestUi().LastNotice()), S("Nie znaleziono podanego pliku " + Path("brak.XML")));
    ASSERT_TRUE(ExportXmlDocuments(Path("f.xml"), XmlRecordKind::Sales, {"F.1", "F.2"}).ok);
    // Deleting F.1 after the export makes it the new record and leaves F.2 as the changed one. The
    // counts add up: 2 written and 2 left alone make the 4 read.
    ASSERT_EQ(ExecSql("DELETE FROM " + Tab("faktury") + " WHERE ID = 'F.1'"), 1);
    w->CBkow->setChecked(true);
    // Filled while F.1 is missing, the list holds 9 invoices. The 10 expected at the end can come
    // only from a refill after the import.
    w->BpokDaClick();
    TestUi().fileAnswers = {Path("f.xml")};
    w->APoperacjeAnchorClick("IMF");
    const QString n = TestUi().LastNotice();
    EXPECT_TRUE(n.startsWith("Zakończono import danych.")) << S(n);
    EXPECT_TRUE(n.contains("Odczytano zapisów: 4")) << S(n);
    EXPECT_TRUE(n.contains("Zapisano: 2 (nowych 1, zmienionych 1)")) << S(n);
    EXPECT_TRUE(n.contains("Pozostawiono istniejących klientów i towarów: 2")) << S(n);
    // The list shows the tables as the import left them.
    EXPECT_EQ(S(w->Lf->text()), "10");
}

TEST_P(FileExchangeScreensTest, ThePanelIssuesTheCodesOfItsLinks) {
    // WYMSKLEP is issued under another code, SI; the four targets in the loop pass unchanged and
    // an unknown one gives an empty string.
    EXPECT_EQ(S(TFWDan::CommandOfTarget("WYMSKLEP")), "SI");
    for (const char* t : {"WYMDA", "WYMDAPL", "EXFASYMF", "SYNC"})
        EXPECT_EQ(S(TFWDan::CommandOfTarget(t)), t);
    EXPECT_EQ(S(TFWDan::CommandOfTarget("X")), "");
    auto* p = EnsureForm<TFWDan>();
    // Joining the codes checks their order as well as their presence.
    EXPECT_EQ(S(p->PanWyst->Codes().join(" ")), "WYMDA WYMDAPL SYNC");
    EXPECT_EQ(S(p->AdvPanel1->Codes().join(" ")), "EXFASYMF WYMDA WYMSKLEP");
}

TEST_P(FileExchangeScreensTest, TheAccountingOfficeExportWritesTheRangeAndRecordsTheDay) {
    auto* w = EnsureForm<TFexfaSymf>();
    w->DT1->setDate(QDate(2027, 1, 1));
    w->DT2->setDate(QDate(2027, 1, 2));
    w->FillInvoiceList();
    EXPECT_EQ(S(w->Lf->text()), "0");
    w->APoperacjeAnchorClick("EXF");
    EXPECT_EQ(S(TestUi().LastNotice()), "Nie ma wybranych faktur do exportu");
    // Both an empty label and the word for "never" are accepted, since no export has been recorded
    // yet.
    EXPECT_TRUE(w->HLost->text().isEmpty() || w->HLost->text().contains("nigdy"));
    w->DT1->setDate(QDate(2026, 12, 13));
    w->DT2->setDate(QDate(2026, 12, 14));
    w->FillInvoiceList();
    EXPECT_EQ(S(w->Lf->text()), "10");
    // With no tick left, the export further down still writes 10 documents: this screen exports
    // the date range, and ticks do not narrow it.
    w->TickAll("O");
    EXPECT_EQ(S(w->Lw->text()), "0");
    // A cancelled dialog: no file, no notice, the day of the last export unchanged.
    TestUi().fileAnswers = {QString()};
    const int notices = TestUi().notices.size();
    w->APoperacjeAnchorClick("EXF");
    EXPECT_EQ(TestUi().notices.size(), notices);
    EXPECT_FALSE(LMDIni().ValueExists("PARAM", "ExpFaktSymfLast"));
    TestUi().fileAnswers = {Path("s.txt")};
    w->APoperacjeAnchorClick("EXF");
    EXPECT_TRUE(TestUi().LastNotice().startsWith("Zakończono export do pliku " + Path("s.txt")))
        << S(TestUi().LastNotice());
    EXPECT_TRUE(TestUi().LastNotice().contains("Zapisano dokumentów: 10"));
    EXPECT_TRUE(QFile::exists(Path("s.txt")));
    EXPECT_TRUE(LMDIni().ValueExists("PARAM", "ExpFaktSymfLast"));
    // The label has to show the stored value as it stands, so the setting and the screen cannot
    // drift apart.
    EXPECT_TRUE(w->HLost->text().contains(LMDIni().ReadString("PARAM", "ExpFaktSymfLast")));
}

// Runs each TEST_P above once per engine; EngineNamer supplies the name suffix that tells the runs
// apart.
INSTANTIATE_TEST_SUITE_P(Engines, FileExchangeScreensTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
