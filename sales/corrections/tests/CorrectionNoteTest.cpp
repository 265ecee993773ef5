// Correction notes on every engine: numbering in the register (cancelled notes count for
// nothing), the duplicate number text, the stored texts with their quotes as typed, editing
// that keeps the number, deleting with and without an exchange, and the list's period and order.
#include <gtest/gtest.h>

#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/tests/KontrolTest.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "sales/corrections/CorrectionNotes.h"

namespace trovela {
namespace {

using test::S;

class CorrectionNoteTest : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"defs", "dok", "dziennik"});
        if (HasFatalFailure()) return;
        test::ResetKontrolSession();
        kontrol_ = std::make_unique<TFkontrol>();
        Fkontrol = kontrol_.get();
        test::TestUi().Reset();
    }
    void TearDown() override {
        Fkontrol = nullptr;
        kontrol_.reset();
        Settings().Clear();
        EngineTest::TearDown();
    }
    TCorrectionNote Note(const QString& id, const QDate& date) {
        TCorrectionNote n;
        n.ID = id;
        n.Rej = "NKO";
        ProposeNoteNumber(n, date);
        n.Dwy = date.toString("yyyyMMdd");
        n.IDk = "K1";
        n.Alias = "ABC";
        n.Nazw = "ABC sp. z o.o.";
        n.NrK = "FV/1/2024";
        n.DwyK = "20240105";
        n.issuer = "My";
        n.buyer = "ABC";
        n.wrongText = "Było 'źle'";
        n.correctText = "Jest \"dobrze\"";
        return n;
    }
    qint64 Count(const QString& where, const QVariantList& p = {}) {
        return QueryValue("SELECT COUNT(*) FROM " + Tab("dok") + " WHERE " + where, p).toLongLong();
    }
    std::unique_ptr<TFkontrol> kontrol_;
};

TEST_P(CorrectionNoteTest, NumberingTextsEditingAndDeleting) {
    const QDate may(2024, 5, 10);
    TCorrectionNote a = Note("Z1", may);
    EXPECT_EQ(a.Nr, 1);
    EXPECT_EQ(S(a.NrR), "NKO/1/2024/05");
    EXPECT_EQ(S(CheckCorrectionNote(a).field), "");
    ASSERT_EQ(S(SaveCorrectionNote(a, true)), "OK");
    TCorrectionNote b = Note("Z2", may);
    EXPECT_EQ(b.Nr, 2);
    // the number text of a live note is refused
    b.NrR = a.NrR;
    EXPECT_EQ(S(SaveCorrectionNote(b, true)), S(NoteNumberTakenText(a.NrR)));
    EXPECT_EQ(Count("ID = 'Z2'"), 0);
    // the texts and the client fields as typed, quotes too
    TCorrectionNote back;
    ASSERT_TRUE(LoadCorrectionNote("Z1", back));
    EXPECT_EQ(S(back.wrongText), "Było 'źle'");
    EXPECT_EQ(S(back.correctText), "Jest \"dobrze\"");
    EXPECT_EQ(S(back.Nazw), "ABC sp. z o.o.");
    // editing keeps the register, number and date
    back.Nr = 9;
    back.NrR = "NKO/9/2024/05";
    back.Dwy = "20240601";
    back.NrK = "FV/2/2024";
    ASSERT_EQ(S(SaveCorrectionNote(back, false)), "OK");
    TCorrectionNote again;
    ASSERT_TRUE(LoadCorrectionNote("Z1", again));
    EXPECT_EQ(again.Nr, 1);
    EXPECT_EQ(S(again.NrR), "NKO/1/2024/05");
    EXPECT_EQ(S(again.Dwy), "20240510");
    EXPECT_EQ(S(again.NrK), "FV/2/2024");
    // a missing text stops at its field
    TCorrectionNote empty = a;
    empty.buyer.clear();
    EXPECT_EQ(S(CheckCorrectionNote(empty).text), "Wpisz dane nabywcy");
    empty.IDk.clear();
    EXPECT_EQ(S(CheckCorrectionNote(empty).field), "Ealias");
    // deleted: never exchanged it goes, exchanged it stays cancelled and keeps its number
    ASSERT_EQ(S(SaveCorrectionNote(Note("Z3", may), true)), "OK");
    ASSERT_EQ(UpdateRowById("dok", {{"Wers", 2}}, "Z3"), 1);
    ASSERT_EQ(S(DeleteCorrectionNote("Z1", "NKO/1/2024/05")), "OK");
    ASSERT_EQ(S(DeleteCorrectionNote("Z3", "NKO/2/2024/05")), "OK");
    EXPECT_EQ(Count("ID = 'Z1'"), 0);
    EXPECT_EQ(Count("ID = 'Z3' AND Anul = 'T' AND Akt = 'T'"), 1);
    TCorrectionNote next = Note("Z4", may);
    EXPECT_EQ(next.Nr, 3);
    EXPECT_EQ(S(next.NrR), "NKO/3/2024/05");
    TCorrectionNote typed = next;
    typed.NrR = "NKO/2/2024/05";
    EXPECT_EQ(S(SaveCorrectionNote(typed, true)), S(NoteNumberTakenText(typed.NrR)));
    EXPECT_EQ(Count("ID = 'Z4'"), 0);
    ASSERT_EQ(S(SaveCorrectionNote(next, true)), "OK");
}

TEST_P(CorrectionNoteTest, ListOfThePeriodInTheChosenOrder) {
    const int y = 2024;
    TCorrectionNote n1 = Note("Z1", QDate(y, 12, 31));
    n1.Alias = "ZED";
    ASSERT_EQ(S(SaveCorrectionNote(n1, true)), "OK");
    TCorrectionNote n2 = Note("Z2", QDate(y, 3, 1));
    ASSERT_EQ(S(SaveCorrectionNote(n2, true)), "OK");
    ASSERT_EQ(S(SaveCorrectionNote(Note("Z3", QDate(y + 1, 1, 1)), true)), "OK");
    auto ids = [&](const QString& alias, int sort) {
        QVariantList p;
        TDataSet ds;
        QStringList out;
        EXPECT_TRUE(OpenQuery(ds, CorrectionNotesSql(alias, sort, &p, QDate(y, 1, 1), QDate(y, 12, 31)), p));
        for (; !ds.Eof(); ds.Next()) out << ds.Str("ID");
        return out.join(",");
    };
    EXPECT_EQ(S(ids({}, 0)), "Z1,Z2");  // number descending: December first
    EXPECT_EQ(S(ids({}, 1)), "Z2,Z1");  // by date
    EXPECT_EQ(S(ids({}, 2)), "Z2,Z1");  // by client: ABC before ZED
    EXPECT_EQ(S(ids("ZED", 1)), "Z1");
}

INSTANTIATE_TEST_SUITE_P(Engines, CorrectionNoteTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
