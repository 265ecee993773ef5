// The simplified goods card on every engine: its price arithmetic with 2-decimal purchase prices,
// the checks and the save of a new card with the goods counter, the code change that is saved
// whole or not at all, the clone, and what loading shows by the stored mode, kind and rights.
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <functional>

#include "core/Dates.h"
#include "core/Texts.h"
#include "core/forms/EntryDialog.h"
#include "core/forms/NumberField.h"
#include "goods/GoodsPictures.h"
#include "goods/TFtowarAddN.h"
#include "goods/tests/GoodsListFixture.h"

namespace trovela {
namespace {

using test::Goods;
using test::S;
using test::TestUi;
using test::Type;

// Fixture for the simplified card. One TFtowarAddN lives for the whole test and is opened again
// and again, so ticks and field texts of an earlier Open can still be there at the next one. Some
// tests rely on that, so their steps cannot be reordered freely.
class SimpleCardTest : public test::GoodsFirmTest {
  protected:
    void SetUp() override {
        GoodsFirmTest::SetUp();
        // The base may have skipped the test or failed to set up its database; the card is then
        // not built. TearDown still runs in that case and its reset() of an empty pointer does
        // nothing.
        if (IsSkipped() || HasFatalFailure()) return;
        card = std::make_unique<TFtowarAddN>();
    }
    void TearDown() override {
        // The card goes before the base tears down the firm it was opened on.
        card.reset();
        // Both values are globals that tests here change. They are put back so the next test
        // starts with 2 decimals and an unrestricted user.
        PurchasePriceDecimals = 2;
        CurrentUserRestricted = false;
        GoodsFirmTest::TearDown();
    }
    // Loads the card the way the program does, by showing it: the mode and record id must be set
    // before show(). "N" is a new card, "E" edits the row with that id, "K" clones it.
    void Open(const QString& mode, const QString& id = {}) {
        // Qt does nothing when show() is called on a visible widget, so without hiding first a
        // second Open would not load anything.
        card->hide();
        card->OpenMode = mode;
        card->RecordID = id;
        card->show();
    }
    // Stores a default markup of f1 percent as the MARZAK row of defs. A failed ASSERT returns
    // from this helper only; the calling test goes on.
    void SetMarkup(double f1) {
        ASSERT_EQ(InsertRow("defs", {{"ID", "MZ"},
                                     {"Pole", "MARZAK"},
                                     {"Pole2", "N"},
                                     {"Nazw", "N"},
                                     {"F1", f1},
                                     {"Akt", "T"},
                                     {"Anul", "N"},
                                     {"Wers", 0}}),
                  1);
        // The settings held in memory are read again, so that the next Open("N") works with the
        // new row.
        session_.LoadSettings();
    }
    std::unique_ptr<TFtowarAddN> card;
};

// Each case prepares the card, puts one text into one field and compares the displayed texts of
// the others, decimal comma included. All cases work with 23% VAT, chosen once before the loop; it
// has to survive each LoadGoods, because 15,38 and 12,45 depend on it.
TEST_P(SimpleCardTest, PricesFollowTheTypedFieldWithTwoDecimalPurchasePrices) {
    Open("N");
    SetComboText(card->CBsv, "23%");
    struct Case {
        const char* name;
        std::function<void(TFtowarAddN&)> arrange;  // the mode and fields before typing
        // Fields are named by functions taking the card, so the table holds no pointers into it
        // and a field is looked up when the case runs.
        std::function<QLineEdit*(TFtowarAddN&)> typed;
        QString text;
        std::vector<std::pair<std::function<QLineEdit*(TFtowarAddN&)>, QString>> expected;
    };
    auto mode = [](bool markup, bool margin) {
        // The flags are captured by value because the returned function runs long after mode() has
        // ended.
        return [markup, margin](TFtowarAddN& c) {
            c.CBlicz->setChecked(markup);
            c.CBlma->setChecked(margin);
            c.Ec->setText("10,00");
        };
    };
    // Markup 25 on cost 10: net 12,50, gross 12,50 * 1,23 = 15,375 shown as 15,38, profit 2,50,
    // margin 2,50 / 12,50 = 20. Margin 50: net 10 / (1 - 0,5) = 20, which is a markup of 100. The
    // purchase cases set 4 decimals yet expect 2: 12,30 / 1,23 = 10,00, and 10,1234 * 1,23 =
    // 12,4518 shown as 12,45.
    const std::vector<Case> cases = {
        {"markup 25",
         mode(true, false),
         [](TFtowarAddN& c) { return c.Ena[0]; },
         "25",
         {{[](TFtowarAddN& c) { return c.En[0]; }, "12,50"},
          {[](TFtowarAddN& c) { return c.Eb[0]; }, "15,38"},
          {[](TFtowarAddN& c) { return c.Em[0]; }, "20,00"},
          {[](TFtowarAddN& c) { return c.Ez[0]; }, "2,50"}}},
        {"margin 50",
         mode(false, true),
         [](TFtowarAddN& c) { return c.Em[0]; },
         "50",
         {{[](TFtowarAddN& c) { return c.En[0]; }, "20,00"},
          {[](TFtowarAddN& c) { return c.Ena[0]; }, "100,00"}}},
        {"margin 100 changes nothing",
         [](TFtowarAddN& c) {
             // Price from margin is cost / (1 - margin / 100), which at 100 divides by zero. The
             // net price must stay at the 20,00 set here.
             c.CBlma->setChecked(true);
             c.Ec->setText("10,00");
             c.En[0]->setText("20,00");
         },
         [](TFtowarAddN& c) { return c.Em[0]; },
         "100",
         {{[](TFtowarAddN& c) { return c.En[0]; }, "20,00"}}},
        {"purchase gross whatever the purchase decimals",
         [](TFtowarAddN&) { PurchasePriceDecimals = 4; },
         [](TFtowarAddN& c) { return c.EcB; },
         "12,30",
         {{[](TFtowarAddN& c) { return c.Ec; }, "10,00"}}},
        {"purchase net gives a 2-decimal gross",
         [](TFtowarAddN&) { PurchasePriceDecimals = 4; },
         [](TFtowarAddN& c) { return c.Ec; },
         "10,1234",
         {{[](TFtowarAddN& c) { return c.EcB; }, "12,45"}}},
        {"level 3 net 0",
         [](TFtowarAddN& c) {
             // Gross and profit start above zero, so the expected zeros prove that they were
             // rewritten. Level 1 has its own price to show that typing in level 3 leaves it
             // alone.
             c.Ec->setText("10,00");
             c.En[0]->setText("15,00");
             c.En[2]->setText("30,00");
             c.Eb[2]->setText("36,90");
             c.Ez[2]->setText("20,00");
         },
         [](TFtowarAddN& c) { return c.En[2]; },
         "0",
         {{[](TFtowarAddN& c) { return c.Eb[2]; }, "0,00"},
          {[](TFtowarAddN& c) { return c.Ena[2]; }, "0,00"},
          {[](TFtowarAddN& c) { return c.Em[2]; }, "0,00"},
          {[](TFtowarAddN& c) { return c.Ez[2]; }, "0,00"},
          {[](TFtowarAddN& c) { return c.En[0]; }, "15,00"}}},
    };
    for (const Case& c : cases) {
        // Reset before loading, since an earlier case may have left 4 decimals behind.
        PurchasePriceDecimals = 2;
        card->LoadGoods();
        // Unticked by hand after loading, because a new card can keep the mode of the previous
        // one. The case's own arrange then starts from neither mode.
        card->CBlicz->setChecked(false);
        card->CBlma->setChecked(false);
        c.arrange(*card);
        // The whole text at once, as a paste does.
        QLineEdit* typed = c.typed(*card);
        typed->setText(c.text);
        // QLineEdit::setText does not emit textEdited, the signal for user input, so it is sent
        // here to start the recalculation.
        emit typed->textEdited(c.text);
        for (const auto& [field, text] : c.expected)
            EXPECT_EQ(field(*card)->text(), text) << c.name << " " << S(field(*card)->objectName());
    }
}

// The parts build on each other. The default markup row comes last because from then on a new card
// takes its mode and percentages from it instead of from the previous card.
TEST_P(SimpleCardTest, ANewCardTakesTheDefaultMarkupOrKeepsThePreviousMargins) {
    // Without a default markup the previous card's margin mode and margins stay.
    Open("N");
    card->CBlma->setChecked(true);
    card->Em[0]->setText("50,00");
    Open("N");
    EXPECT_TRUE(card->CBlma->isChecked());
    EXPECT_EQ(card->Em[0]->text(), "50,00");
    // The kept margin is really in use: cost 10 at 50 % gives 10 / (1 - 0,5) = 20,00.
    Type(card->Ec, "10");
    EXPECT_EQ(card->En[0]->text(), "20,00");
    // Without a mode the percentages and profits of a loaded card do not come over.
    AddGoods({.id = "T1", .kod = "A1", .nazw = "Młotek", .cz = 10, .cn1 = 20, .cb1 = 24.6});
    card->CBlma->setChecked(false);
    Open("E", "T1");
    // Neither mode may drive the next step, so that both percentages come from the prices: cost 10
    // and net 20 give profit 10, margin 10 / 20 = 50 and markup 10 / 10 = 100.
    card->CBlma->setChecked(false);
    card->RecalcPercentages();
    EXPECT_EQ(card->Em[0]->text(), "50,00");
    EXPECT_EQ(card->Ena[0]->text(), "100,00");
    EXPECT_EQ(card->Ez[0]->text(), "10,00");
    // The card still shows the figures of T1 at this point. With no mode ticked they must all fall
    // to zero, unlike the margin of 50,00 kept above while CBlma was ticked.
    Open("N");
    for (int k = 0; k < 4; ++k)
        for (QLineEdit* e : {card->En[k], card->Ena[k], card->Em[k], card->Ez[k]})
            EXPECT_EQ(e->text(), "0,00") << S(e->objectName());
    // A default markup ticks "Licz z narzutu" and fills levels 1-3.
    SetMarkup(25);
    Open("N");
    // No mode was ticked before this Open, so the tick can only come from the default markup.
    EXPECT_TRUE(card->CBlicz->isChecked());
    EXPECT_FALSE(card->CBlma->isChecked());
    EXPECT_EQ(card->Ena[0]->text(), "25,00");
    EXPECT_EQ(card->Ena[3]->text(), "0,00");
}

// Follows one new card from refused saves to the stored row, then tries a second card with the
// same code.
TEST_P(SimpleCardTest, SaveChecksWritesTheRowAndKeepsTheOtherCounters) {
    // The counters share one text. The save has to raise itow and leave the tags around it as they
    // are; itow 0 also makes 0001 the first proposed code.
    AddInfo("<ikli>7</ikli><itow>0</itow><ikkom>3</ikkom><ikasa>120</ikasa>");
    Open("N");
    EXPECT_EQ(card->Ekod->text(), "0001");
    struct Check {
        std::function<void()> arrange;
        QString hint;
    };
    // The order matters: each arrange repairs what the previous check complained about and leaves
    // the next gap. With the code cleared the name is empty too, yet one hint is expected, so
    // checking stops at the first problem.
    const Check checks[] = {
        {[&] { card->Ekod->clear(); }, "Należy wprowadzić Kod towaru"},
        {[&] { card->Ekod->setText("0001"); }, "Należy wprowadzić Nazwę towaru"},
        {[&] {
             // 300 characters, more than is stored: the row is later expected to hold 250.
             card->Enazw->setPlainText(QString(300, QChar('x')));
             card->CBsv->setCurrentIndex(-1);
         },
         "Należy wybrać stawkę VAT"},
        {[&] {
             SetComboText(card->CBsv, "23%");
             card->CBjm->setCurrentIndex(-1);
         },
         "Należy wprowadzić jednostkę miary"},
    };
    for (const Check& c : checks) {
        c.arrange();
        // Clears the hints of the previous attempt, so the comparison below sees just this one.
        TestUi().Reset();
        card->BzapClick();
        EXPECT_EQ(TestUi().hints, QStringList{c.hint});
        EXPECT_FALSE(card->Saved);
    }
    card->CBjm->setCurrentIndex(0);
    const QString unit = card->CBjm->currentText();
    card->Ec->setText("10,00");
    card->En[0]->setText("12,50");
    card->Eb[0]->setText("15,38");
    card->Ekat->setText("KAT-1");
    card->BzapClick();
    ASSERT_TRUE(card->Saved) << S(TestUi().LastNotice());
    TDataSet ds;
    // The row is read back from the database, not from the card, under the id the card took on for
    // a record opened without one.
    ASSERT_TRUE(OpenQuery(ds, "SELECT * FROM " + Tab("towary") + " WHERE ID=?", {card->RecordID}));
    ASSERT_FALSE(ds.Eof());
    EXPECT_TRUE(card->RecordID.startsWith("K."));
    // RoCN is NNNN because neither CBlicz nor CBlma is ticked; DW is the day of saving.
    const std::pair<const char*, QString> texts[] = {
        {"Kod", "0001"},     {"TU", "T"},   {"Mag", "1"},    {"NVat", "23%"},
        {"JM", unit},        {"NA", "N"},   {"iNET", "N"},   {"RoCN", "NNNN"},
        {"DW", TodayText()}, {"Anul", "N"}, {"Kat", "KAT-1"}};
    for (const auto& [column, value] : texts) EXPECT_EQ(ds.Str(column), value) << column;
    EXPECT_EQ(ds.Str("Nazw").size(), 250);
    // The rate chosen as the text 23% is stored as a number too, next to the text in NVat.
    EXPECT_EQ(ds.Float("Vat"), 23);
    EXPECT_EQ(ds.Int("stVAT"), 2);
    EXPECT_EQ(ds.Float("Cz"), 10);
    EXPECT_EQ(ds.Float("CN1"), 12.5);
    EXPECT_EQ(ds.Int("Wers"), 0);
    EXPECT_TRUE(ds.Field("na1").isNull());  // neither mode: the percentages are not written
    ds.Close();
    const QString info = InfoText();
    EXPECT_EQ(GetTagValue(info, "itow"), "1");
    for (const auto& [tag, value] : {std::pair{"ikli", "7"}, {"ikkom", "3"}, {"ikasa", "120"}})
        EXPECT_EQ(GetTagValue(info, tag), value) << tag;
    // The save also adds the new code and catalogue text to the lists Fkontrol keeps in memory.
    EXPECT_TRUE(Fkontrol->SLkod.contains("0001"));
    EXPECT_TRUE(Fkontrol->SLkat.contains("KAT-1"));

    // A second new card with the same code.
    Open("N");
    // Replaces the proposed code with the one the first card has taken. The refusal is a notice,
    // not a field hint, and no second row appears.
    card->Ekod->setText("0001");
    card->Enazw->setPlainText("Drugi");
    TestUi().Reset();
    card->BzapClick();
    EXPECT_EQ(TestUi().notices, QStringList{"Towar z kodem 0001 jest już w kartotece"});
    EXPECT_FALSE(card->Saved);
    EXPECT_EQ(Count("towary"), 1);
}

TEST_P(SimpleCardTest, ANumberFieldThatIsNoNumberShowsItsHintAndNothingIsWritten) {
    Open("N");
    card->Enazw->setPlainText("Wkręt");
    SetComboText(card->CBsv, "23%");
    card->CBjm->setCurrentIndex(0);
    // A word, a letter among digits, a dot as separator and a number with its unit: none of them
    // may be read as a number, not even in part.
    const std::pair<QLineEdit*, QString> bad[] = {
        {card->En[2], "dwanaście"}, {card->Ec, "9x,5"}, {card->Eb[3], "1.000"},
        {card->EwagaB, "2 kg"}};
    for (const auto& [field, text] : bad) {
        // The former text is put back at the end of the round, so just one field is wrong at a
        // time and the hint must point at exactly that one.
        const QString kept = field->text();
        field->setText(text);
        TestUi().Reset();
        card->BzapClick();
        EXPECT_EQ(TestUi().hints, QStringList{NumberFieldHint}) << S(field->objectName());
        EXPECT_EQ(TestUi().lastHintWidget, field) << S(field->objectName());
        EXPECT_FALSE(card->Saved);
        EXPECT_EQ(Count("towary"), 0);
        field->setText(kept);
    }
    // The counterpart to the refused texts: a space between thousands and a decimal comma are
    // accepted, giving 1234.5 in CN3, the column of En[2].
    card->En[2]->setText("1 234,50");
    card->BzapClick();
    ASSERT_TRUE(card->Saved) << S(TestUi().LastNotice());
    EXPECT_EQ(Str("SELECT CN3 FROM " + Tab("towary") + " WHERE ID=?", {card->RecordID}).toDouble(),
              1234.5);
}

// Had the apostrophe been altered on loading or in the comparison, the card would take the code
// for a changed one and ask about renaming. No question may appear, and quotes must come back from
// the database unchanged.
TEST_P(SimpleCardTest, TextsAreStoredAsTypedAndAnApostropheIsNoCodeChange) {
    AddGoods({.id = "T1", .kod = "O'NEIL-1", .nazw = "Wkręt 5\" \"Mocny\""});
    Open("E", "T1");
    EXPECT_EQ(card->Ekod->text(), "O'NEIL-1");
    card->Ekat->setText("kat. 'A'");
    TestUi().Reset();
    card->BzapClick();
    ASSERT_TRUE(card->Saved) << S(TestUi().LastNotice());
    EXPECT_TRUE(TestUi().questions.isEmpty());
    EXPECT_EQ(Str("SELECT Kod FROM " + Tab("towary") + " WHERE ID=?", {"T1"}), "O'NEIL-1");
    EXPECT_EQ(Str("SELECT Nazw FROM " + Tab("towary") + " WHERE ID=?", {"T1"}),
              "Wkręt 5\" \"Mocny\"");
    EXPECT_EQ(Str("SELECT Kat FROM " + Tab("towary") + " WHERE ID=?", {"T1"}), "kat. 'A'");
}

TEST_P(SimpleCardTest, CodeChangeRenamesEverywhereOrNothing) {
    AddGoods({.id = "T1", .kod = "A1", .nazw = "Młotek"});
    AddGoods({.id = "T2", .kod = "B1", .nazw = "Obcęgi"});
    // Lines of two document types carry the code, so the rename must not depend on Typ. The B1
    // line added below must stay untouched in all cases.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(InsertRow("spec", {{"ID", "S" + QString::number(i)},
                                     {"Kod", "A1"},
                                     {"Typ", i < 2 ? "VAT" : "PZ"},
                                     {"Anul", "N"}}),
                  1);
    ASSERT_EQ(InsertRow("spec", {{"ID", "SB"}, {"Kod", "B1"}, {"Typ", "VAT"}, {"Anul", "N"}}), 1);
    // The table definition is fetched up front, since one case drops the journal and has to build
    // it again.
    const TableDef* journal = FindTable("dziennik");
    ASSERT_TRUE(journal);
    struct Case {
        const char* name;
        QString code;
        int answer;
        bool dropJournal;
        bool saved;
        qint64 oldLines;
        QString rowCode;
    };
    // The three refused cases leave code A1 in place, so each starts from the same data. The
    // successful one must be last, as it uses up the old code.
    const Case cases[] = {
        {"declined", "A9", mrNo, false, false, 3, "A1"},
        {"taken by another row", "B1", mrYes, false, false, 3, "A1"},
        {"a later step fails", "A9", mrYes, true, false, 3, "A1"},
        {"done", "A9", mrYes, false, true, 0, "A9"},
    };
    for (const Case& c : cases) {
        if (c.dropJournal) {
            // Without its table the journal entry cannot be written. The save then fails after the
            // user has agreed, and the goods row and document lines must keep A1.
            ASSERT_EQ(ExecSql("DROP TABLE " + Tab("dziennik")), 1) << S(LastExecError);
        }
        Open("E", "T1");
        // STal holds the code as loaded; it is what the code in Ekod is compared with on saving.
        EXPECT_EQ(card->STal->text(), "A1");
        card->Ekod->setText(c.code);
        TestUi().Reset();
        TestUi().Answer({c.answer});
        card->BzapClick();
        // One question in each case, including B1: the user is asked before the taken code is
        // reported.
        ASSERT_EQ(TestUi().questions.size(), 1) << c.name;
        EXPECT_EQ(TestUi().questions[0],
                  "Kod towaru / usługi został zmieniony\n\nProgram zmieni kod we wszystkich "
                  "dokumentach.\n\nCzy na pewno chcesz zmienić kod ?");
        EXPECT_EQ(card->Saved, c.saved) << c.name;
        EXPECT_EQ(Count("spec", "Kod=?", {"A1"}), c.oldLines) << c.name;
        // Would be 4 if the A1 lines had been renamed to the taken code.
        EXPECT_EQ(Count("spec", "Kod=?", {"B1"}), 1) << c.name;
        EXPECT_EQ(Str("SELECT Kod FROM " + Tab("towary") + " WHERE ID=?", {"T1"}), c.rowCode)
            << c.name;
        // A save that fails after a yes must tell the user why.
        if (c.answer == mrYes && !c.saved) {
            EXPECT_FALSE(TestUi().notices.isEmpty()) << c.name;
        }
        if (c.code == "B1") {
            EXPECT_EQ(TestUi().LastNotice(), "Towar z kodem B1 w magazynie 1 jest już w kartotece");
        }
        if (c.dropJournal) {
            // Rebuilt before the next case, whose save needs the journal again.
            for (const QString& sql : CreateTableStatements(*journal, "firma", DM1->Dialect()))
                ASSERT_EQ(ExecSql(sql), 1) << S(LastExecError);
        }
    }
    EXPECT_EQ(Count("spec", "Kod=?", {"A9"}), 3);
    // The journal was recreated just before the last case, so this counts the entry of the
    // successful rename alone, described by the new code.
    EXPECT_EQ(Count("dziennik", "Typ=? AND Oper=? AND Opis=?", {"TOW", "E", "A9"}), 1);
    EXPECT_EQ(Count("towary"), 2);
}

// Repeats the save with a fault at one statement after another and compares the three tables, so
// that card, document lines and journal change together or not at all.
TEST_P(SimpleCardTest, TheSaveWithACodeChangeFailsWholeAtEveryStatement) {
    AddGoods({.id = "T1", .kod = "A1", .nazw = "Młotek"});
    ASSERT_EQ(InsertRow("spec", {{"ID", "S1"}, {"Kod", "A1"}, {"Typ", "VAT"}, {"Anul", "N"}}), 1);
    test::ExpectAtomicAtEveryStatement(
        [&] {
            // Opened afresh in each run, so the card starts from the stored row and not from the
            // texts of a failed attempt.
            Open("E", "T1");
            card->Ekod->setText("A9");
            card->Enazw->setPlainText("Młotek duży");
            TestUi().Answer({mrYes});
            // Armed after loading and typing: the faults are meant for the statements of the save,
            // not for those that open the card.
            test::ArmFaultsHere();
            card->BzapClick();
            // A fault before the question leaves the prepared answer unused; it must not be picked
            // up by the next run.
            TestUi().yesNoAnswers.clear();
            return test::SaveOutcome{card->Saved, {}};
        },
        {"towary", "spec", "dziennik"}, true);
    // The last run goes through, so the new code is now in the row and in the line.
    EXPECT_EQ(Str("SELECT Kod FROM " + Tab("towary") + " WHERE ID=?", {"T1"}), "A9");
    EXPECT_EQ(Count("spec", "Kod=?", {"A9"}), 1);
}

TEST_P(SimpleCardTest, CloneGetsANewRowAndTheSourceStays) {
    AddGoods({.id = "T1", .kod = "A1", .nazw = "Młotek", .cz = 10});
    Open("K", "T1");
    EXPECT_EQ(card->Ekod->text(), "A1");
    // A clone has no former code, so typing a new one is no rename and the lines of A1 are not
    // concerned.
    EXPECT_TRUE(card->STal->text().isEmpty());
    EXPECT_EQ(card->Enazw->toPlainText(), "Młotek");
    card->Ekod->setText("A5");
    card->BzapClick();
    ASSERT_TRUE(card->Saved) << S(TestUi().LastNotice());
    // RecordID went in as the source's id and must come out as the id of the new row.
    EXPECT_NE(card->RecordID, "T1");
    EXPECT_EQ(Str("SELECT Kod FROM " + Tab("towary") + " WHERE ID=?", {card->RecordID}), "A5");
    EXPECT_EQ(Str("SELECT DW FROM " + Tab("towary") + " WHERE ID=?", {card->RecordID}),
              TodayText());
    EXPECT_EQ(Str("SELECT Nazw FROM " + Tab("towary") + " WHERE ID=?", {card->RecordID}), "Młotek");
    EXPECT_EQ(Str("SELECT Kod FROM " + Tab("towary") + " WHERE ID=?", {"T1"}), "A1");
}

TEST_P(SimpleCardTest, PicturesStayInTheRealPhotoFolderAndAFailedCopyStoresNoName) {
    QTemporaryDir photos, outside;
    // The slash at the end is needed, because file names are appended to the folder directly.
    PhotoFolder = photos.path() + "/";
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::red);
    // PNG data under a .jpg name, so reading the picture back depends on its content and not on
    // the extension.
    ASSERT_TRUE(image.save(outside.path() + "/secret.jpg", "PNG"));
    ASSERT_TRUE(image.save(outside.path() + "/nowe.jpg", "PNG"));
    // A link inside the folder that leads out of it is no picture of the folder.
    ASSERT_TRUE(QFile::link(outside.path() + "/secret.jpg", PhotoFolder + "link.jpg"));
    EXPECT_EQ(S(GoodsPicturePath(PhotoFolder, "link.jpg")), "");
    EXPECT_TRUE(ReadGoodsPicture(PhotoFolder, "link.jpg").isNull());
    EXPECT_EQ(S(GoodsPicturePath(PhotoFolder, "nowe.jpg")), S(PhotoFolder + "nowe.jpg"));

    AddGoods({.id = "T1", .kod = "A1", .nazw = "Młotek", .cz = 10});
    ASSERT_EQ(UpdateRowById("towary", {{"Zd", "stare.jpg"}}, "T1"), 1);
    Open("E", "T1");
    card->ShowPicture("link.jpg");
    EXPECT_EQ(card->ImZD->pixmap().height(), 150);  // the placeholder
    // Copied in: the name is stored.
    TestUi().fileAnswers = {outside.path() + "/nowe.jpg"};
    // Adding a picture writes its name to the row at once; BzapClick is not needed.
    card->BdodZdClick();
    EXPECT_EQ(Str("SELECT Zd FROM " + Tab("towary") + " WHERE ID=?", {"T1"}), "nowe.jpg");
    EXPECT_EQ(QImage(PhotoFolder + "nowe.jpg").width(), 20);
    // A copy that fails (the photo folder is a file) leaves the stored name as it was.
    QTemporaryDir broken;
    QFile blocker(broken.path() + "/zdjecia");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The folder path now leads through an ordinary file, so nothing can be created in it and the
    // copy must fail.
    PhotoFolder = blocker.fileName() + "/";
    TestUi().Reset();
    TestUi().fileAnswers = {outside.path() + "/secret.jpg"};
    card->BdodZdClick();
    EXPECT_EQ(Str("SELECT Zd FROM " + Tab("towary") + " WHERE ID=?", {"T1"}), "nowe.jpg");
    EXPECT_TRUE(TestUi().LastNotice().startsWith("Nie można skopiować zdjęcia secret.jpg"))
        << S(TestUi().LastNotice());
    // The folder is a global and its temporary directory ends with this test.
    PhotoFolder.clear();
}

TEST_P(SimpleCardTest, LoadingShowsTheStoredModeAndHidesByKindAndRight) {
    AddGoods({.id = "T1", .kod = "A1", .nazw = "Komis", .tu = "M", .cz = 10, .cn1 = 20});
    AddGoods({.id = "T2", .kod = "A2", .nazw = "Bez trybu", .cz = 10, .cn1 = 13});
    // The first letter of RoCN gives the mode: M ticks the margin, N neither. The na1 values are
    // chosen to differ from what the prices would give.
    ASSERT_EQ(UpdateRowById("towary", {{"RoCN", "MNNN"}, {"na1", 40}}, "T1"), 1);
    ASSERT_EQ(UpdateRowById("towary", {{"RoCN", "NNNN"}, {"na1", 33}}, "T2"), 1);
    Open("E", "T1");
    EXPECT_TRUE(card->CBlma->isChecked());
    EXPECT_FALSE(card->CBlicz->isChecked());
    // The stored margin is shown as it is, although cost 10 and net 20 would give 50. The other
    // percentage is worked out from the prices: markup 100.
    EXPECT_EQ(card->Em[0]->text(), "40,00");
    EXPECT_EQ(card->Ena[0]->text(), "100,00");
    // Kind M renames the purchase price and hides the sales prices, while the purchase price
    // itself stays visible.
    EXPECT_EQ(card->Lc->text(), "Cena komitenta");
    EXPECT_TRUE(card->En[0]->isHidden());
    EXPECT_FALSE(card->Ec->isHidden());
    // Without the purchase-price right the purchase prices and percentages are hidden.
    RightC1 = "N";
    Open("E", "T2");
    EXPECT_TRUE(card->Ec->isHidden());
    EXPECT_TRUE(card->Ena[0]->isHidden());
    EXPECT_FALSE(card->En[0]->isHidden());
    // Rights come back after loading and before the save; the card keeps showing T2.
    GrantAllRights();
    // Saved in neither mode, the stored percentages stay.
    card->BzapClick();
    ASSERT_TRUE(card->Saved) << S(TestUi().LastNotice());
    EXPECT_EQ(Str("SELECT RoCN FROM " + Tab("towary") + " WHERE ID=?", {"T2"}), "NNNN");
    // Cost 10 and net 13 would give markup 30 or margin 23,08, so a remaining 33 shows that the
    // save did not touch the column.
    EXPECT_EQ(QueryValue("SELECT na1 FROM " + Tab("towary") + " WHERE ID=?", {"T2"}).toDouble(),
              33);
    // A restricted user is refused a change.
    CurrentUserRestricted = true;
    TestUi().Reset();
    Open("E", "T2");
    // Lets events posted while the card was being shown run, so that the notice and the closing
    // have happened before they are checked.
    QApplication::processEvents();
    EXPECT_EQ(TestUi().notices, QStringList{"Brak uprawnień"});
    EXPECT_FALSE(card->isVisible());
}

// Runs each TEST_P above once per engine, with the engine in the test's name.
INSTANTIATE_TEST_SUITE_P(SimpleCard, SimpleCardTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
