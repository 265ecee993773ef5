// Accounting notes on every engine: the numbering per year, month and register, the neighbour
// checks, the save in one transaction broken at every statement (a new note with its new client
// card, a change with its journal row), the printout only after a save that went through, the
// deletion refused to a restricted user, and the list's period, search and sums.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTabBar>
#include <QTableWidget>

#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/Values.h"
#include "core/tests/KontrolTest.h"
#include "core/tests/SaveFaults.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "printing/builders/ReceivablePrints.h"
#include "printing/preview/TFPreview.h"
#include "printing/preview/tests/PreviewTestKit.h"
#include "registers/ledger/AccountingNotes.h"
#include "registers/ledger/Register.h"
#include "registers/ledger/TFdNK.h"
#include "registers/ledger/TFdNKAdd.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {
namespace {

using test::S;
using test::TestUi;

// Gives each test its own tables and session objects. The globals Fkontrol and dane point at
// objects the fixture owns, so they are valid only between SetUp and TearDown.
class AccountingNotesTest : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A skip or a fatal failure inside a called function ends just that function, so it has to
        // be asked for here and again after the tables are created.
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"defs", "dok", "ewid", "klienci", "dziennik"});
        if (HasFatalFailure()) return;
        test::ResetKontrolSession();
        kontrol_ = std::make_unique<TFkontrol>();
        Fkontrol = kontrol_.get();
        session_ = std::make_unique<Tdane>();
        dane = session_.get();
        TestUi().Reset();
        CurrentUserAlias = "jan";
        RestrictedUser = false;
    }
    // Google Test runs this even when SetUp stopped early, so each step must cope with objects
    // that were not made. Forms go first, while the session they may use still exists, and each
    // global is set to null before its object is deleted.
    void TearDown() override {
        DestroyForms();
        for (const char* f : {"TFdNK", "TFdNKAdd", "TFKPiR", "TFKPiRAdd"}) UnregisterForm(f);
        dane = nullptr;
        session_.reset();
        Fkontrol = nullptr;
        kontrol_.reset();
        Settings().Clear();
        RestrictedUser = false;
        EngineTest::TearDown();
    }
    // Builds a note whose year, month and full number follow from its date: "20240305" gives year
    // "2024" and month "03". The name and text hold an apostrophe and quotes, and the debit has
    // three decimals, so that the save's replacing and rounding can be seen in the stored row.
    static TAccountingNote Note(const QString& id, const QString& rej, int nr, const QString& dwy,
                                const QString& alias = "KOWAL") {
        TAccountingNote n;
        n.id = id;
        n.rej = rej;
        n.nr = nr;
        n.dwy = dwy;
        n.rok = dwy.left(4);
        n.mc = dwy.mid(4, 2);
        n.nrr = NoteFullNumber(rej, nr, n.mc, n.rok);
        n.alias = alias;
        n.nazw = "Jan O'Kowal";
        n.nip = "123";
        n.inf = "Obciążamy za \"transport\"";
        n.credit = 0;
        n.debit = 150.255;
        n.wal = "PLN";
        n.tpl = dwy;
        return n;
    }
    // The condition is pasted into the statement as it stands, so the caller writes the quotes
    // around text values.
    QString Col(const QString& table, const QString& column, const QString& where) {
        return QueryValue("SELECT " + column + " FROM " + Tab(table) + " WHERE " + where).toString();
    }
    std::unique_ptr<TFkontrol> kontrol_;
    std::unique_ptr<Tdane> session_;
};

TEST_P(AccountingNotesTest, NumbersFollowTheYearTheMonthAndTheRegister) {
    EXPECT_EQ(NextNoteNumber("NK", QDate(2024, 3, 5)).Nr, 1);
    TAccountingNote a = Note("NK.1", "NK", 1, "20240305");
    ASSERT_TRUE(SaveAccountingNote(a, true, true, "").ok);
    TAccountingNote b = Note("NK.2", "NK", 2, "20240410");
    ASSERT_TRUE(SaveAccountingNote(b, true, true, "").ok);
    // The id says NK, but the register is NX, and the register is what the numbering goes by.
    TAccountingNote other = Note("NK.3", "NX", 7, "20240410");
    ASSERT_TRUE(SaveAccountingNote(other, true, true, "").ok);
    EXPECT_EQ(S(a.nrr), "NK/1/2024");
    // Yearly, per register (the default template holds <REJ>).
    EXPECT_EQ(NextNoteNumber("NK", QDate(2024, 12, 31)).Nr, 3);
    // No note is dated 2025, so the count starts again at 1.
    EXPECT_EQ(NextNoteNumber("NK", QDate(2025, 1, 1)).Nr, 1);
    EXPECT_EQ(NextNoteNumber("NX", QDate(2024, 5, 1)).Nr, 8);
    // Monthly.
    test::SetSetting("UKREJZ", "M");
    // March holds number 1 alone, so 2 is next, although April already has a 2. May holds none and
    // starts at 1.
    EXPECT_EQ(NextNoteNumber("NK", QDate(2024, 3, 31)).Nr, 2);
    EXPECT_EQ(NextNoteNumber("NK", QDate(2024, 5, 1)).Nr, 1);
    // A template without <REJ> counts over every register.
    test::SetSetting("UKREJZ", "R");
    test::SetSetting("REJESTRZ", "<NR>/<ROK>");
    // The highest number of 2024 over both registers is 7, held by NX, so 8 follows.
    EXPECT_EQ(NextNoteNumber("NK", QDate(2024, 5, 1)).Nr, 8);
    EXPECT_EQ(S(NextNoteNumber("NK", QDate(2024, 5, 1)).NrR), "8/2024");
    // The checks: a number held, a later neighbour dated earlier, an earlier one dated later.
    test::SetSetting("REJESTRZ", "<REJ>/<NR>/<ROK>");
    TAccountingNote dup = Note("NK.9", "NK", 2, "20240601");
    EXPECT_FALSE(NoteNumberCheck(dup));
    EXPECT_EQ(S(TestUi().LastNotice()), "Dokument z nr NK/2/2024 jest już zapisany");
    // The save refuses a held number by itself, even when the check was not called before it.
    EXPECT_FALSE(SaveAccountingNote(dup, true, true, "").ok);
    // This is the stored note under its own id, so its number does not count as held by another.
    TAccountingNote own = b;
    EXPECT_TRUE(NoteNumberCheck(own));
    TAccountingNote early = Note("NK.9", "NK", 1, "20240501");  // NK/2 is dated 10 April
    // The answer must be queued before the call that asks the question. "No" makes the check fail.
    TestUi().Answer({mrNo});
    EXPECT_FALSE(NoteNumberCheck(early));
    EXPECT_TRUE(TestUi().questions.last().startsWith("Data wystawienia jest póżniejsza"));
    EXPECT_TRUE(TestUi().questions.last().contains("Ten dokument to NK/2/2024  z numerem=2"));
    // Number 3 dated 1 April comes after number 2 dated 10 April. The user may accept that, and
    // "Yes" lets the check pass.
    TAccountingNote late = Note("NK.9", "NK", 3, "20240401");
    TestUi().Answer({mrYes});
    EXPECT_TRUE(NoteNumberCheck(late));
    EXPECT_EQ(S(TestUi().questions.last()), "Data wystawienia jest wcześniejsza niż data wystawienia "
                                            "poprzedniego dokumentu.\n Czy mimo to chcesz zapisać ?");
}

TEST_P(AccountingNotesTest, TheSaveIsOneTransactionBrokenAtEveryStatement) {
    int n = 0;
    test::ExpectAtomicAtEveryStatement(
        [&] {
            // Each attempt uses a new id but the same number 1. That works only if a broken
            // attempt leaves nothing behind, as a leftover note would hold the number.
            TAccountingNote note = Note("NK." + QString::number(++n), "NK", 1, "20240305", "NOWY");
            const TNoteSave s = SaveAccountingNote(note, true, true, "");
            return test::SaveOutcome{s.ok, s.error};
        },
        {"dok", "ewid", "klienci", "dziennik"});
    // The counter now stands at the last attempt, the one that must have gone through for the
    // checks below to find their rows.
    const QString id = "NK." + QString::number(n);
    // The client card of the unknown alias, of kind "d", and the note refers to it.
    const QString card = Col("klienci", "ID", "Alias = 'NOWY'");
    EXPECT_FALSE(card.isEmpty());
    EXPECT_EQ(S(Col("klienci", "Rodz", "Alias = 'NOWY'")), "d");
    EXPECT_EQ(S(Col("klienci", "Nazw", "Alias = 'NOWY'")), "Jan O`Kowal");
    EXPECT_EQ(S(Col("dok", "IDk", "ID = '" + id + "'")), S(card));
    EXPECT_EQ(S(Col("dok", "Inf", "ID = '" + id + "'")), "Obciążamy za `transport`");
    // The debit of 150.255 is stored rounded to two places.
    EXPECT_DOUBLE_EQ(QueryValue("SELECT Zap FROM " + Tab("dok") + " WHERE ID = ?", {id}).toDouble(), 150.26);
    EXPECT_EQ(S(Col("ewid", "Co", "IDzzs = '" + id + "'")), "obciążenie");
    EXPECT_EQ(S(Col("ewid", "Str1", "IDzzs = '" + id + "'")), "NK/1/2024");
    // A change of number and date: the note, its journal row and the companion's number and date.
    test::ExpectAtomicAtEveryStatement(
        [&] {
            // The same id each time, as this is a change of the stored note: number 1 becomes 5,
            // and 5 March becomes 7 March.
            TAccountingNote note = Note(id, "NK", 5, "20240307", "NOWY");
            note.credit = 10;
            // With the client's id given, no second card may appear; the last count of this test
            // checks that.
            note.idk = card;
            const TNoteSave s = SaveAccountingNote(note, false, true, "NK/1/2024");
            return test::SaveOutcome{s.ok, s.error};
        },
        {"dok", "ewid", "klienci", "dziennik"});
    EXPECT_EQ(S(Col("dok", "NrR", "ID = '" + id + "'")), "NK/5/2024");
    EXPECT_EQ(S(Col("ewid", "Str1", "IDzzs = '" + id + "'")), "NK/5/2024");
    EXPECT_EQ(S(Col("ewid", "Data", "IDzzs = '" + id + "'")), "20240307");
    EXPECT_EQ(S(Col("ewid", "Co", "IDzzs = '" + id + "'")), "obciążenie");  // the debit wins
    // One journal row after all the attempts: the broken ones took theirs back.
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("dziennik") + " WHERE Typ = 'NK' AND Oper = 'E'").toInt(), 1);
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("klienci")).toInt(), 1);
}

TEST_P(AccountingNotesTest, TheEditorPrintsOnlyASavedNoteAndTheListDeletesOnlyForAnAllowedUser) {
    RegisterLedgerScreens();
    int printed = 0;
    // Stands in for showing the preview, so each printout is counted without a window.
    TestUi().modalHandlers["TFPreview"] = [&](QDialog*) {
        ++printed;
        return 0;
    };
    TestUi().allowUnscripted = true;
    TFPreview& preview = EnsureFPreview();
    preview.Firm = test::SampleFirm();
    preview.FirmLoaded = true;
    InstallReceivablePrints();
    TFdNKAdd f;
    // Mode and id are set before the editor is shown, and the number and register it proposes are
    // read after that.
    f.Mode = "N";
    f.NoteID = "NK.A";
    f.show();
    EXPECT_EQ(f.Enr->value(), 1);
    EXPECT_EQ(S(f.CBr->currentText()), "NK");
    f.Ealias->clear();
    f.BzapClick();
    EXPECT_EQ(S(TestUi().LastHint()), "Wprowadź klienta");
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("dok")).toInt(), 0);
    // A number another note already holds: nothing saved, nothing printed.
    ASSERT_EQ(InsertRow("dok", {{"ID", QString("NK.X")}, {"Typ", QString("NK")}, {"Rej", QString("NK")},
                                {"Nr", 1}, {"Rok", f.DTwy->date().toString("yyyy")},
                                {"Mc", f.DTwy->date().toString("MM")}, {"NrR", QString("NK/1")},
                                {"DWy", f.DTwy->date().toString("yyyyMMdd")}, {"Anul", QString("N")}, {"Wers", 0}}),
              1);
    // NK.X was stored with the year and month of the editor's own date, so number 1 collides on
    // whatever day the test runs. The count taken here is the base for the printouts checked
    // below.
    const int before = printed;
    f.BdruClick();
    EXPECT_EQ(printed, before);
    EXPECT_TRUE(TestUi().LastNotice().endsWith("jest już zapisany")) << S(TestUi().LastNotice());
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("dok") + " WHERE ID = 'NK.A'").toInt(), 0);
    f.Enr->setValue(2);
    f.Mt->setPlainText("Treść noty");
    f.Eo->setText("12,50");
    f.BdruClick();
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("dok") + " WHERE ID = 'NK.A'").toInt(), 1);
    // The editor has passed from new to edit, so the next save changes this note and does not add
    // another.
    EXPECT_EQ(S(f.Mode), "E");
    EXPECT_EQ(printed, before + 1);
    // The copy of the saved note: saved again (the same note), then printed.
    f.AdvGlassButton1Click();
    EXPECT_EQ(printed, before + 2);
    // The two are NK.X and NK.A.
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("dok") + " WHERE Typ = 'NK'").toInt(), 2);
    f.close();

    TFdNK list;
    // Preset 6 runs from 2000 to the end of the current year, as the last test shows, so both
    // notes fall within it.
    list.CBok->setCurrentIndex(6);
    list.CBokSelect(false);
    list.show();
    ASSERT_EQ(list.Model->rowCount(), 2);
    list.PageSz->setCurrentIndex(2);
    // This text was typed into NK.A; NK.X was stored without any, so one row remains.
    list.Esz->setText("Treść");
    list.ApplySearch();
    ASSERT_EQ(list.Model->rowCount(), 1);
    list.SelectRow(0);
    RestrictedUser = true;
    list.DeleteNote();
    EXPECT_EQ(S(TestUi().LastNotice()), "Nie masz uprawnień");
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("dok") + " WHERE ID = 'NK.A'").toInt(), 1);
    RestrictedUser = false;
    // A companion row with Wers above zero is not removed with its note: the dok row goes, while
    // the ewid row stays with Anul set to "T".
    ASSERT_EQ(UpdateRows("ewid", {{"Wers", 2}}, "IDzzs = 'NK.A'"), 1);
    TestUi().Answer({mrYes});
    list.DeleteNote();
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("dok") + " WHERE ID = 'NK.A'").toInt(), 0);
    EXPECT_EQ(S(Col("ewid", "Anul", "IDzzs = 'NK.A'")), "T");
    // NK.X still exists, but the search text keeps it out of the list.
    EXPECT_EQ(list.Model->rowCount(), 0);
    // Sums: the home currency's row first although no note has it.
    ASSERT_EQ(UpdateRows("dok", {{"Wal", QString("EUR")}, {"Wart", 5.0}, {"Zap", 1.0}}, "ID = 'NK.X'"), 1);
    // The search is emptied so that NK.X, now in EUR, counts in the sums again.
    list.Esz->clear();
    list.PageSz->setCurrentIndex(0);
    list.BsumClick();
    ASSERT_EQ(list.SGs->rowCount(), 2);
    EXPECT_EQ(S(list.SGs->item(0, 4)->text()), "PLN");
    EXPECT_EQ(S(list.SGs->item(0, 0)->text()), "0");
    EXPECT_EQ(S(list.SGs->item(1, 4)->text()), "EUR");
    EXPECT_EQ(S(list.SGs->item(1, 1)->text()), "5,00");
}

// A plain test, run once and not per engine, since the periods need no database. The fixed date
// makes the results exact.
TEST(NotePeriods, PresetsEndWithTheCurrentYear) {
    const QDate today(2024, 3, 15);
    EXPECT_EQ(NotePresetPeriod(6, today), std::make_pair(QDate(2000, 1, 1), QDate(2024, 12, 31)));
    EXPECT_EQ(NotePresetPeriod(4, today), std::make_pair(QDate(2024, 3, 1), QDate(2024, 3, 31)));
    EXPECT_EQ(NotePresetPeriod(1, today), std::make_pair(QDate(2024, 3, 14), QDate(2024, 3, 14)));
    // Thirty days back, not a calendar month: from 15 March 2024 that is 14 February, as February
    // has 29 days that year.
    EXPECT_EQ(NotePresetPeriod(3, today), std::make_pair(QDate(2024, 2, 14), today));
}

// Runs every TEST_P of the fixture once for each engine.
INSTANTIATE_TEST_SUITE_P(Engines, AccountingNotesTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
