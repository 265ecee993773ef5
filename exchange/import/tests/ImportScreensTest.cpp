// The import screens on every engine: the card-file import window with its mapping dialog (the
// stored map, the notices, a file with bad rows), the exchange export window and the single
// invoice export, the invoice import window with its file check and report, and the exchange
// card-file window with the clearing that needs the right and says how many rows go.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "core/CodePages.h"
#include "core/Ini.h"
#include "core/tests/KontrolTest.h"
#include "exchange/import/CardImport.h"
#include "exchange/import/Register.h"
#include "exchange/import/TFImport.h"
#include "exchange/import/TFexpo.h"
#include "exchange/import/TFimp.h"
#include "exchange/import/TFimpXL.h"
#include "exchange/import/TFimpo.h"
#include "shell/FormFactory.h"

namespace trovela {
namespace {

using test::S;
using test::TestUi;

// The fixture runs the real windows without a person at them. TestUi answers the dialogs and keeps
// the notices and questions, so a test calls a window's handler and then looks at the last notice,
// the window's widgets and the tables. The home folder is a temporary one, so files and settings
// do not mix with those of the user.
class ImportScreensTest : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The old value is kept before it is replaced, because the variable belongs to the whole
        // process and outlives the test.
        savedHome_ = qgetenv("TROVELA_HOME");
        qputenv("TROVELA_HOME", home_.path().toUtf8());
        test::CreateFirmTestTables(
            {"defs", "towary", "klienci", "Fakt", "Faktspec", "kontrah", "towar"});
        // A fatal failure while the tables are created returns from that helper only, so it is
        // checked again here before the session objects are built.
        if (HasFatalFailure()) return;
        test::ResetKontrolSession();
        kontrol_ = std::make_unique<TFkontrol>();
        // Fkontrol is a plain global pointer and does not own the object; kontrol_ does. It has to
        // be set before a window is created.
        Fkontrol = kontrol_.get();
        TestUi().Reset();
        // The tests ask for windows by name through EnsureForm, so the names have to be registered
        // first.
        RegisterImportScreens();
    }
    void TearDown() override {
        // The order matters: the windows go first, while Fkontrol still points to a live object.
        // Then the pointer is cleared, and only then is the object deleted, so nothing is left
        // pointing at freed memory.
        DestroyForms();
        Fkontrol = nullptr;
        kontrol_.reset();
        // A skipped test left SetUp before savedHome_ was filled, and writing it back would
        // replace the real value with an empty one.
        if (!IsSkipped()) qputenv("TROVELA_HOME", savedHome_);
        EngineTest::TearDown();
    }
    // The file object closes and flushes when the function returns, so the path handed back names
    // a complete file.
    QString File(const QString& name, const QByteArray& bytes) {
        const QString path = home_.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // The mapping dialog answered with the file and, when given, the cells of column 1.
    void MapWith(const QString& path, const QStringList& cells = {}, int toRow = 0) {
        // The handler runs later, when the window opens the dialog, so it copies the path, cells
        // and row instead of referring to arguments that are gone by then. It stays in place until
        // another handler replaces it.
        TestUi().modalHandlers["TFimpXL"] = [=](QDialog* d) {
            auto* m = static_cast<TFimpXL*>(d);
            m->FileName = path;
            for (int i = 0; i < cells.size(); ++i) m->SG->item(i, 1)->setText(cells[i]);
            // A toRow of 0 leaves the dialog's own last row as it is.
            if (toRow) m->Edo->setValue(toRow);
            // The button's own handler decides whether the dialog accepts, and its result is
            // passed on, so the dialog's checks are not bypassed.
            m->BzapClick();
            return m->result();
        };
    }
    static int Count(const char* table) {
        return QueryValue(QString("SELECT COUNT(*) FROM ") + Tab(table)).toInt();
    }
    QTemporaryDir home_;
    QByteArray savedHome_;
    std::unique_ptr<TFkontrol> kontrol_;
};

TEST_P(ImportScreensTest, GoodsFromTextKeepTheMapAndReportWhatWasRead) {
    auto* w = static_cast<TFImport*>(EnsureForm("TFImport"));
    ASSERT_TRUE(w);
    w->show();
    // The blank line at the end is not counted as a row, so the notice speaks of 2 items.
    const QString path = File("t.txt", "A1;Śruba;23\nA2;Nakrętka;8\n\n");
    // There is one cell for each of the map's 25 rows, and a cell holds the number of the file's
    // field to read. Here cell 0 takes field 1, the code; cell 1 takes field 2, the name; and cell
    // 5 takes field 3, the 23 or 8.
    QStringList cells(25);
    cells[0] = "1";
    cells[1] = "2";
    cells[5] = "3";
    MapWith(path, cells);
    w->ImportGoodsFromText();
    EXPECT_EQ(S(TestUi().LastNotice()), "Wczytano 2 pozycji");
    EXPECT_EQ(S(w->Lh->text()), "Import kartoteki towarów");
    EXPECT_EQ(Count("towary"), 2);
    // The window closes itself after a successful import. The failed one at the end of the test
    // must leave it open.
    EXPECT_FALSE(w->isVisible());
    // The stored map numbers its cells from 1 and keeps the empty ones. The first 24 characters
    // cover three cells, 8 + 8 + 7, and the opening bracket of the fourth.
    EXPECT_EQ(S(LMDIni().ReadString("PARAM", "TXTT").left(24)), "<1>1</1><2>2</2><3></3><");
    // The next run shows the stored map; cancelling it stores the map again and reads nothing.
    TestUi().modalHandlers["TFimpXL"] = [](QDialog* d) {
        auto* m = static_cast<TFimpXL*>(d);
        EXPECT_EQ(m->SG->rowCount(), 25);
        EXPECT_EQ(S(m->SG->item(5, 1)->text()), "3");
        EXPECT_EQ(S(m->SG->item(0, 0)->text()), "Kod towaru");
        // Emptying the cell and then cancelling shows that the map is stored in either case; the
        // check after the run looks for the empty cell 5.
        m->SG->item(5, 1)->setText("");
        return int(QDialog::Rejected);
    };
    // The number of notices is kept because the last notice alone would still be the one from the
    // first import.
    const int notices = TestUi().notices.size();
    w->ImportGoodsFromText();
    EXPECT_EQ(TestUi().notices.size(), notices);
    EXPECT_EQ(S(RestoredCardMap(LMDIni().ReadString("PARAM", "TXTT"), GoodsTextMap())[5]), "");
    // A file with a bad row: the row is named, nothing is written.
    const QString bad = File("bad.txt", "B1;Dobry;23\n;Bez kodu;23\n");
    // The handler that cancels is still installed and the stored map has lost cell 5, so both the
    // answer and the cells are given anew.
    MapWith(bad, cells);
    w->show();
    w->ImportGoodsFromText();
    EXPECT_EQ(S(TestUi().LastNotice()),
              "Nie zaimportowano żadnej pozycji, w pliku są błędy:\n"
              "Wiersz 2, kolumna pole 1 (Kod towaru): Kod towaru musi być wypełniony");
    // Row 1 of the bad file was valid, but it is not written either: one bad row stops the whole
    // file, and the two rows from the first import remain.
    EXPECT_EQ(Count("towary"), 2);
    EXPECT_TRUE(w->isVisible());
}

TEST_P(ImportScreensTest, ClientsFromASpreadsheetAndTheDialogsChecks) {
    auto* w = static_cast<TFImport*>(EnsureForm("TFImport"));
    w->show();
    // The flag "T" ticks the dialog's CBsb box. It serves one run only and is cleared afterwards,
    // even though the dialog was cancelled.
    w->SmallBusinessFlag = "T";
    TestUi().modalHandlers["TFimpXL"] = [](QDialog* d) {
        auto* m = static_cast<TFimpXL*>(d);
        EXPECT_TRUE(m->CBsb->isChecked());
        EXPECT_EQ(m->CBod->itemText(1), "Dostawca");
        // Without a file the button only shows a hint, so the handler has to return the rejection
        // itself.
        m->FileName.clear();
        m->BzapClick();
        EXPECT_EQ(S(TestUi().LastHint()), "Wskaż plik");
        return int(QDialog::Rejected);
    };
    w->ImportClientsFromExcel();
    EXPECT_EQ(S(w->SmallBusinessFlag), "");
    const QString path = File("k.csv", "NIP;Krótka;Pełna;;Ulica;Miasto;Kod\n"
                                       "1234563218;KOWAL;Jan Kowalski;;Długa 5;Kraków;30-001\n"
                                       "5260250274;ABC;ABC sp. z o.o.;;;;\n");
    // No cells are given, so the dialog's own map for clients is used. The columns of the file are
    // laid out to fit it, including the empty fourth one.
    MapWith(path, {}, 3);
    // The handler MapWith installed is copied into inner while this one is being made, before the
    // entry is replaced, so the call reaches the old handler and not itself. Rows 2 to 3 are read,
    // which leaves out the heading.
    TestUi().modalHandlers["TFimpXL"] = [=, inner = TestUi().modalHandlers["TFimpXL"]](QDialog* d) {
        static_cast<TFimpXL*>(d)->Eod->setValue(2);
        return inner(d);
    };
    w->ImportClientsFromExcel();
    EXPECT_EQ(S(TestUi().LastNotice()), "Wczytano 2 pozycji");
    EXPECT_EQ(S(QueryValue("SELECT Mias FROM " + Tab("klienci") + " WHERE Alias = 'KOWAL'").toString()),
              "Kraków");
    // The map is stored under its own key, apart from the one for goods from text, though no cell
    // was changed by hand.
    EXPECT_FALSE(LMDIni().ReadString("PARAM", "XLSK").isEmpty());
}

TEST_P(ImportScreensTest, TheExportWindowWritesTheTickedInvoicesAndTheImportWindowReadsThem) {
    // The invoices are dated in the current month because the window is expected to list them as
    // soon as it opens, with no period chosen.
    const QString year = QDate::currentDate().toString("yyyy");
    const QString month = QDate::currentDate().toString("MM");
    for (const auto& [id, nr] : {std::pair{"F.1", 1}, {"F.2", 2}})
        ASSERT_EQ(InsertRow("Fakt", {{"IDf", id}, {"NrR", QString("FV/%1").arg(nr)}, {"Rej", "FV"},
                                     {"Nr", nr}, {"Rok", year}, {"Mc", month}, {"Wart", 100.0 * nr},
                                     {"Alias", "KOWAL"}, {"DWys", year + month + "01"},
                                     {"Notat", "a/b"}, {"Anul", "N"}, {"Akt", "N"}, {"Wers", 0}}),
                  1)
            << S(LastExecError);
    auto* e = static_cast<TFexpo*>(EnsureForm("TFexpo"));
    e->show();
    ASSERT_EQ(e->LV1->topLevelItemCount(), 2);
    EXPECT_EQ(S(e->LV1->topLevelItem(0)->text(0)), "FV/2");  // number descending
    EXPECT_EQ(S(e->Li1->text()), "2");
    EXPECT_TRUE(e->Ep->text().endsWith("Faktury_" + QDate::currentDate().toString("yyyy_MM_dd") + ".xml"));
    // Nothing is ticked yet, so the window asks for a choice instead of writing a file.
    e->BzapClick();
    EXPECT_EQ(S(TestUi().LastNotice()), "Wybież pozycje do eksportu");
    e->BdopallClick();
    EXPECT_EQ(S(e->HL1->text()), "Wybrano <B><FONT color=\"#004080\">2</FONT></B> pozycji do exportu");
    const QString path = home_.filePath("f.xml");
    // The proposed path is replaced so that the file lands in the test's own folder.
    e->Ep->setText(path);
    e->BzapClick();
    EXPECT_EQ(S(TestUi().LastNotice()), "Zakończono export");
    EXPECT_TRUE(QFile::exists(path));
    // ExportInvoices by itself writes a file without records for an unknown invoice. This window
    // reports the missing invoice instead and saves no file, and no file answer is set up for the
    // call.
    e->ExportInvoicesXml("F.X", "FV.9.2026");
    EXPECT_EQ(S(TestUi().LastNotice()),
              "Nie znaleziono faktury w tabeli wymiany danych; plik nie został zapisany");
    TestUi().fileAnswers = {home_.filePath("one.xml")};
    e->ExportInvoicesXml("F.1", "FV.1.2026");
    EXPECT_EQ(S(TestUi().LastNotice()), "Zakończono zapis faktury");
    EXPECT_TRUE(QFile::exists(home_.filePath("one.xml")));
    e->hide();

    // With the table empty the invoices count as new, which is why the note "a/b" is expected back
    // as "a|b".
    ASSERT_EQ(ExecSql("DELETE FROM " + Tab("Fakt")), 1);
    auto* i = static_cast<TFimpo*>(EnsureForm("TFimpo"));
    i->show();
    EXPECT_FALSE(i->Bimpz->isEnabled());
    // Setting the text is enough to start the file check; no button is pressed. The import button
    // is enabled once the path names a file that exists.
    i->Ekat->setText(home_.filePath("brak.xml"));
    EXPECT_EQ(S(i->L1->text()), "<FONT COLOR=\"#FF0000\">Nie znaleziono pliku z danymi</FONT>");
    i->Ekat->setText(path);
    EXPECT_TRUE(i->Bimpz->isEnabled());
    // The click hands back one invoice's ID, F.1, which stands last in the export window's list of
    // FV/2 and FV/1.
    EXPECT_EQ(S(i->BimpClick()), "F.1");
    // A second import adds its report below the first, so the closing sentence is found twice.
    i->BimpClick();
    EXPECT_EQ(i->L1->text().count("Zakończono import danych"), 2);
    EXPECT_EQ(S(QueryValue("SELECT Notat FROM " + Tab("Fakt") + " WHERE IDf = 'F.2'").toString()), "a|b");
    // This file was not created, yet the notice is about its type, so the name's ending is checked
    // before the file is looked for.
    TestUi().fileAnswers = {home_.filePath("f.txt")};
    i->ImportInvoicesXml();
    EXPECT_EQ(S(TestUi().LastNotice()), "To nie jest plik XML");
    TestUi().fileAnswers = {path};
    i->ImportInvoicesXml();
    EXPECT_EQ(S(TestUi().LastNotice()), "Wczytano Fakturę");
}

// The copy to a medium replaces the file there only with a whole copy.
TEST_P(ImportScreensTest, TheCopyToAMediumKeepsTheFileThereWhenTheCopyFails) {
    auto* e = static_cast<TFexpo*>(EnsureForm("TFexpo"));
    e->show();
    const QString target = File("pendrive.xml", "<DOKUMENT>poprzedni</DOKUMENT>");
    // The source does not exist, so the copy fails while the target already holds a file worth
    // keeping.
    e->Ep->setText(home_.filePath("nie_ma.xml"));
    TestUi().fileAnswers = {target};
    e->BdiskClick();
    EXPECT_EQ(S(TestUi().LastNotice()), "Wystąpił błąd podczas zapisu pliku z danymi");
    QFile kept(target);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("<DOKUMENT>poprzedni</DOKUMENT>"));
    // Closed before the second copy, since some systems refuse to replace a file that is open.
    // Opening it again also reads the new content from its start.
    kept.close();
    e->Ep->setText(File("nowy.xml", "<DOKUMENT>nowy</DOKUMENT>"));
    TestUi().fileAnswers = {target};
    e->BdiskClick();
    EXPECT_EQ(S(TestUi().LastNotice()), "Zapisano plik z danymi");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("<DOKUMENT>nowy</DOKUMENT>"));
    e->hide();
}

TEST_P(ImportScreensTest, TheExchangeCardFilesAreFilledAndClearedOnlyWithTheRight) {
    auto* w = static_cast<TFimp*>(EnsureForm("TFimp"));
    w->show();
    // The text is given in windows-1250, and the name "Łata" proves that it is decoded as such.
    // The 23 in the fourth field is also stored as the label 23% in NVat.
    w->Ep->setText(File("t.txt", ToWindows1250("K1;Klej;szt;23;;;10\nK2;Łata;m;8;;;2,5\n\n")));
    w->BitTClick();
    EXPECT_EQ(S(TestUi().LastNotice()), "Wczytano 2 pozycji");
    EXPECT_EQ(S(QueryValue("SELECT Nazw FROM " + Tab("towar") + " WHERE Kod = 'K2'").toString()), "Łata");
    EXPECT_EQ(S(QueryValue("SELECT NVat FROM " + Tab("towar") + " WHERE Kod = 'K1'").toString()), "23%");
    // Without the right the click ends in a notice and both rows stay. No question is asked
    // either: the first question on record, checked below, comes from the click made with the
    // right.
    RightK3 = "N";
    w->SBusTClick();
    EXPECT_EQ(S(TestUi().LastNotice()), "Nie posiadasz odpowienich uprawnień.");
    EXPECT_EQ(Count("towar"), 2);
    RightK3 = "T";
    // The answer has to be in place before the click, because the question is asked and answered
    // within it.
    TestUi().Answer({mrYes});
    w->SBusTClick();
    // The number in the question must match the rows about to go, here the two just imported.
    EXPECT_EQ(S(TestUi().questions.value(0)), "Wyczyścić kartotekę Towarów i Usług ?\nZostanie usuniętych 2 pozycji.");
    EXPECT_EQ(S(TestUi().LastNotice()), "Kartoteka została wyczyszczona");
    EXPECT_EQ(Count("towar"), 0);
    // The path has the wrong ending and no such file was created, so the refusal rests on the name
    // alone.
    w->Ep->setText(home_.filePath("x.doc"));
    w->BixClick();
    EXPECT_EQ(S(TestUi().LastNotice()), "To nie jest plik XML");
}

// Without this the TEST_P bodies above would not run; it repeats them for the engines AllEngines
// lists.
INSTANTIATE_TEST_SUITE_P(Engines, ImportScreensTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
