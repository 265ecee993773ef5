// Payment demands and interest notes on every engine: the documents each lists, the interest of
// the rate tables' periods worked out by hand across rate changes, the principal of a note, the
// numbering, saves broken at every statement, the printout records of the editor and of a stored
// letter (its own currency), and the deletion.
#include <gtest/gtest.h>

#include "core/Texts.h"
#include "receivables/Demands.h"
#include "receivables/tests/ReceivablesTestBase.h"

namespace trovela {
namespace {

using test::S;

const QDate kToday(2024, 1, 31);

class DemandsTest : public test::ReceivablesDbTest {
  protected:
    void SetUp() override {
        ReceivablesDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        AddClient("K1", "ABC");
        // Statutory rates: 10 % after 1 Oct 2023, 12 % after 1 Jan 2024, 15 % after 10 Jan 2024.
        AddRate("ODUS", "20231001", 10);
        AddRate("ODUS", "20240101", 12);
        AddRate("ODUS", "20240110", 15);
        AddRate("ODUM", "20230101", 20);
        rates_ = LoadInterestRateCache();
    }
    static const DueDocument* Find(const QList<DueDocument>& docs, const QString& id) {
        for (const auto& d : docs)
            if (d.id == id) return &d;
        return nullptr;
    }
    QList<DictionaryEntry> rates_;
};

// 3650.00 earns rate / 10 a day: 10 % is 1.00, 12 % 1.20, 15 % 1.50 a day.
TEST_P(DemandsTest, InterestNoteCountsEachRatePeriodWithTheNotePrincipal) {
    // Paid in full 15 Jan, due 15 Dec: 17 days at 10 %, 9 at 12 %, 5 at 15 %.
    AddSale({.id = "P1", .nrR = "FV/1", .wart = 3650, .zap = 3650, .tpl = "20231215", .dpl = "20240115"});
    // Half paid, still open at 31 Jan: 1825.00 for 17 + 9 + 21 days.
    AddSale({.id = "P2", .nrR = "FV/2", .wart = 3650, .zap = 1825, .tpl = "20231215"});
    // Paid up to 0.01: the principal is the whole value.
    AddSale({.id = "P3", .nrR = "FV/3", .wart = 3650, .zap = 3649.99, .tpl = "20231215", .dpl = "20240115"});
    // Paid before its due date, a farmer invoice, and a pro-forma: never on a note.
    AddSale({.id = "P4", .nrR = "FV/4", .wart = 100, .zap = 100, .tpl = "20240120", .dpl = "20240118"});
    AddSale({.id = "P5", .nrR = "RR/1", .typ = "VRR", .wart = 3650, .tpl = "20231215"});
    AddSale({.id = "P6", .nrR = "PRO/1", .typ = "PRO", .wart = 3650, .tpl = "20231215"});
    QList<DueDocument> docs;
    ASSERT_TRUE(LoadInterestNoteDocuments("K1", "ODUS", false, rates_, kToday, &docs));
    ASSERT_EQ(docs.size(), 3);
    struct Expected {
        const char* id;
        double principal, interest;
        int days;
    };
    for (const Expected& x : {Expected{"P1", 3650, 35.30, 31}, Expected{"P2", 1825, 29.65, 47},
                              Expected{"P3", 3650, 35.30, 31}}) {
        SCOPED_TRACE(x.id);
        const DueDocument* d = Find(docs, x.id);
        ASSERT_TRUE(d);
        EXPECT_DOUBLE_EQ(d->principal, x.principal);
        EXPECT_DOUBLE_EQ(d->interest, x.interest);
        EXPECT_EQ(d->days, x.days);
    }
    // Only paid ones: the open and the 0.01 short documents go.
    ASSERT_TRUE(LoadInterestNoteDocuments("K1", "ODUS", true, rates_, kToday, &docs));
    ASSERT_EQ(docs.size(), 1);
    EXPECT_EQ(docs[0].id, "P1");
    // The contractual table: 31 days at 20 % of 3650 is 62.00.
    ASSERT_TRUE(LoadInterestNoteDocuments("K1", "ODUM", true, rates_, kToday, &docs));
    EXPECT_DOUBLE_EQ(docs[0].interest, 62.00);
}

// "Only paid ones" takes a document whose value and paid amount are the same to the grosz as the
// program rounds them (RoundTo: a half grosz goes up, whether the double is a little above it or
// a little below), and leaves one short of a grosz so rounded, on every engine alike.
TEST_P(DemandsTest, OnlyPaidOnesAreThosePaidToTheGroszAsTheProgramRounds) {
    struct Case {
        const char* id;
        double wart, zap;
        bool paid;
    };
    const Case cases[] = {
        {"H1", 100.125, 100.13, true},   // an exact half
        {"H2", 2.675, 2.68, true},       // a double just below its half
        {"H3", 8.3251, 8.325, true},
        {"U1", 100.125, 100.12, false},  // a grosz short
        {"U2", 2.675, 2.67, false},
        {"U3", 1.005, 1, false},
    };
    QStringList paid;
    for (const Case& c : cases) {
        AddSale({.id = c.id, .nrR = c.id, .wart = c.wart, .zap = c.zap, .tpl = "20231215", .dpl = "20240115"});
        if (c.paid) paid << c.id;
    }
    QList<DueDocument> docs;
    ASSERT_TRUE(LoadInterestNoteDocuments("K1", "ODUS", true, rates_, kToday, &docs)) << S(LastExecError);
    QStringList ids;
    for (const auto& d : docs) ids << d.id;
    ids.sort();
    EXPECT_EQ(ids, paid);
}

TEST_P(DemandsTest, DemandListsUnpaidOverdueDocumentsWithInterestOnTheRemainder) {
    AddSale({.id = "D1", .nrR = "FV/1", .wart = 3650, .zap = 1825, .tpl = "20231215"});
    AddSale({.id = "D2", .nrR = "FV/2", .wart = 500, .tpl = "20240130"});   // yesterday: 1 day
    AddSale({.id = "D3", .nrR = "FV/3", .wart = 500, .tpl = "20240131"});   // due today
    AddSale({.id = "D4", .nrR = "FV/4", .wart = 500, .tpl = ""});           // no due date
    AddSale({.id = "D5", .nrR = "RR/1", .typ = "VRR", .wart = 500, .tpl = "20240101"});
    for (const char* typ : {"PRO", "VZA", "VWE"})
        AddSale({.id = QString("X") + typ, .nrR = typ, .typ = typ, .wart = 500, .tpl = "20231201"});
    AddSale({.id = "D6", .nrR = "FV/6", .wart = 500, .zap = 500, .tpl = "20231201", .dpl = "20240110"});
    QList<DueDocument> docs;
    ASSERT_TRUE(LoadDemandDocuments("ABC", "ODUS", rates_, kToday, &docs));
    QStringList ids;
    for (const auto& d : docs) ids << d.id;
    EXPECT_EQ(ids, (QStringList{"D5", "D4", "D2", "D1"}));
    const DueDocument* d1 = Find(docs, "D1");
    EXPECT_DOUBLE_EQ(d1->principal, 1825);
    EXPECT_DOUBLE_EQ(d1->interest, 29.65);
    EXPECT_EQ(Find(docs, "D2")->days, 1);
    EXPECT_EQ(Find(docs, "D4")->days, 0);
    EXPECT_DOUBLE_EQ(Find(docs, "D4")->interest, 0);
}

// A cancelled letter keeps its number: demands and interest notes each number on from their own
// highest, cancelled or not; another year starts at 1.
TEST_P(DemandsTest, ACancelledLetterKeepsItsNumber) {
    struct Letter {
        const char* id;
        const char* ro;
        int nr;
        const char* anul;
    } letters[] = {
        {"N3", "n", 3, "N"}, {"N4", "n", 4, "T"},  // interest notes: the cancelled 4 on top
        {"W6", "W", 6, "N"}, {"W8", "W", 8, "T"},  // demands
    };
    for (const Letter& w : letters)
        ASSERT_EQ(InsertRow("wind", {{"ID", w.id}, {"Ro", w.ro}, {"Nr", w.nr}, {"DoID", "x"},
                                     {"NrR", QString("%1/2024").arg(w.nr)}, {"Data", "20241231"},
                                     {"Anul", w.anul}, {"Wers", 2}}),
                  1)
            << S(LastExecError);
    struct Case {
        bool note;
        const char* year;
        int expected;
    } cases[] = {{true, "2024", 5}, {false, "2024", 9}, {true, "2025", 1}, {false, "2025", 1}};
    for (const Case& c : cases)
        EXPECT_EQ(ProposeLetterNumber(c.note, c.year), c.expected) << c.note << " " << c.year;
}

TEST_P(DemandsTest, SavedNoteIsOneTransactionAndItsDocumentsAreNotOfferedAgain) {
    AddSale({.id = "P1", .nrR = "FV/1", .wart = 3650, .zap = 3650, .tpl = "20231215", .dpl = "20240115", .wal = "EUR"});
    AddSale({.id = "P2", .nrR = "FV/2", .wart = 3650, .zap = 1825, .tpl = "20231215", .wal = "EUR"});
    LetterEntry e;
    e.note = true;
    e.nr = ProposeLetterNumber(true, "2024");
    e.date = "20240131";
    ASSERT_TRUE(FindLetterClient("ABC", &e.client));
    ASSERT_TRUE(LoadInterestNoteDocuments("K1", "ODUS", false, rates_, kToday, &e.docs));
    ASSERT_EQ(e.docs.size(), 2);
    LetterResult r;
    test::ExpectAtomicAtEveryStatement(
        [&] {
            r = SaveLetter(e);
            return test::SaveOutcome{r.ok, r.error + r.notice};
        },
        {"wind"});
    ASSERT_TRUE(r.ok) << S(r.error);
    EXPECT_EQ(Txt("wind", "Ro", r.id), "n");
    EXPECT_EQ(Txt("wind", "NrR", r.id), "1/2024");
    EXPECT_EQ(Col("wind", "Dni", r.id).toInt(), 0);
    EXPECT_DOUBLE_EQ(Num("wind", "Wart", r.id), 3650 + 1825);
    EXPECT_DOUBLE_EQ(Num("wind", "Ods", r.id), 35.30 + 29.65);
    EXPECT_EQ(Txt("wind", "Opis", r.id), "<ODS>T</ODS><ROD>0</ROD>");
    EXPECT_EQ(Count("wind", "DoID = ?", {r.id}), 2);
    EXPECT_EQ(ProposeLetterNumber(true, "2024"), 2);
    EXPECT_EQ(ProposeLetterNumber(false, "2024"), 1);
    QList<DueDocument> again;
    ASSERT_TRUE(LoadInterestNoteDocuments("K1", "ODUS", false, rates_, kToday, &again));
    EXPECT_TRUE(again.isEmpty());
    // The stored note prints in its own currency.
    LetterRecords rec;
    QString notice;
    ASSERT_TRUE(StoredLetterRecords(r.id, true, &rec, nullptr, &notice));
    EXPECT_EQ(rec.lines.size(), 2);
    EXPECT_EQ(GetTagValue(rec.header, "wal"), "EUR");
    EXPECT_EQ(GetTagValue(rec.header, "wods"), FormatAmount(64.95));
    EXPECT_EQ(GetTagValue(rec.header, "kwota"), FormatAmount(1825));
    // Deleted, its documents are offered again; a missing letter says so.
    ASSERT_TRUE(DeleteLetter(r.id));
    EXPECT_EQ(Count("wind"), 0);
    ASSERT_TRUE(LoadInterestNoteDocuments("K1", "ODUS", false, rates_, kToday, &again));
    EXPECT_EQ(again.size(), 2);
    EXPECT_FALSE(StoredLetterRecords(r.id, true, &rec, nullptr, &notice));
    EXPECT_EQ(notice, "Nie znaleziono noty");
}

TEST_P(DemandsTest, DemandRecordsCarryTheGradeTextsBankAndChosenDocumentsOnly) {
    AddSale({.id = "D1", .nrR = "FV/1", .wart = 3650, .zap = 1825, .tpl = "20231215"});
    AddSale({.id = "D2", .nrR = "FV/2", .wart = 100, .tpl = "20240101"});
    ASSERT_EQ(InsertRow("defs", {{"ID", "T1"}, {"Pole", "TEKST.WEW3"}, {"Nazw", "T"},
                                 {"Nazw4", "Ostatnie wezwanie."}, {"Anul", "N"}, {"Wers", 0}}),
              1);
    LetterEntry e;
    e.nr = 4;
    e.date = "20240131";
    e.grade = 2;
    e.bankName = "Bank Polski";
    e.bankAccount = "11 2222 3333";
    ASSERT_TRUE(FindLetterClient("ABC", &e.client));
    ASSERT_TRUE(LoadDemandDocuments("ABC", "ODUS", rates_, kToday, &e.docs));
    ASSERT_EQ(e.docs.size(), 2);
    e.docs[0].ticked = false;  // D2 out
    const LetterRecords rec = LetterPrintRecords(e);
    ASSERT_EQ(rec.lines.size(), 1);
    EXPECT_EQ(GetTagValue(rec.lines[0], "nrfak"), "FV/1");
    EXPECT_EQ(GetTagValue(rec.lines[0], "dozap"), FormatAmount(1825));
    EXPECT_EQ(GetTagValue(rec.header, "kwota"), FormatAmount(1825));
    EXPECT_EQ(GetTagValue(rec.header, "nrr"), "4/2024");
    EXPECT_EQ(GetTagValue(rec.header, "ro"), "2");
    EXPECT_EQ(GetTagValue(rec.header, "M1"), "Ostatnie wezwanie.");
    EXPECT_EQ(GetTagValue(rec.header, "M2"), DefaultDemandInformationText());
    EXPECT_EQ(GetTagValue(rec.header, "bankn"), "11 2222 3333");
    EXPECT_EQ(GetTagValue(rec.header, "czyods"), "N");
    const LetterResult r = SaveLetter(e);
    ASSERT_TRUE(r.ok) << S(r.error);
    EXPECT_EQ(Col("wind", "Dni", r.id).toInt(), 2);  // the grade
    EXPECT_DOUBLE_EQ(Num("wind", "Wart", r.id), 1825);
    EXPECT_EQ(Count("wind", "DoID = ?", {r.id}), 1);
    // Nothing ticked: the notice, nothing written.
    for (auto& d : e.docs) d.ticked = false;
    EXPECT_EQ(SaveLetter(e).notice, "Nie ma wybranych faktur do wystawienia wezwania");
    EXPECT_EQ(Count("wind"), 2);
}

TEST(LetterSumsTest, OneCurrencyIsAddedUpSeveralAreNever) {
    auto doc = [](double wart, const QString& wal, bool ticked = true) {
        DueDocument d;
        d.wart = wart;
        d.principal = wart;
        d.interest = 10;
        d.currency = wal;
        d.ticked = ticked;
        return d;
    };
    struct Case {
        const char* name;
        QList<DueDocument> docs;
        bool mixed;
        double amount, interest;
        QString currency;
    } cases[] = {
        {"one currency", {doc(1000, "EUR"), doc(500, "EUR")}, false, 1500, 20, "EUR"},
        {"an empty currency is PLN", {doc(1000, ""), doc(500, "PLN")}, false, 1500, 20, "PLN"},
        {"EUR and PLN", {doc(1000, "EUR"), doc(1000, "PLN")}, true, 0, 0, ""},
        {"the other currency not ticked", {doc(1000, "EUR"), doc(1000, "PLN", false)}, false, 1000,
         10, "EUR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool note : {false, true}) {
            const LetterSums s = SumTicked(c.docs, note);
            EXPECT_EQ(s.Mixed(), c.mixed);
            EXPECT_DOUBLE_EQ(s.amount, c.amount);
            EXPECT_DOUBLE_EQ(s.interest, c.interest);
            EXPECT_EQ(s.currency, c.currency);
        }
    }
}

TEST_P(DemandsTest, DocumentsInTwoCurrenciesMakeOneLetterPerCurrencyNeverOneSum) {
    AddSale({.id = "D1", .nrR = "FV/1", .wart = 1000, .tpl = "20231215", .wal = "EUR"});
    AddSale({.id = "D2", .nrR = "FV/2", .wart = 1000, .tpl = "20231215", .wal = "PLN"});
    for (bool note : {false, true}) {
        SCOPED_TRACE(note ? "note" : "demand");
        LetterEntry e;
        e.note = note;
        e.nr = ProposeLetterNumber(note, "2024");
        e.date = "20240131";
        ASSERT_TRUE(FindLetterClient("ABC", &e.client));
        if (note)
            ASSERT_TRUE(LoadInterestNoteDocuments("K1", "ODUS", false, rates_, kToday, &e.docs));
        else
            ASSERT_TRUE(LoadDemandDocuments("ABC", "ODUS", rates_, kToday, &e.docs));
        ASSERT_EQ(e.docs.size(), 2);
        const qint64 rows = Count("wind");
        const LetterResult mixed = SaveLetter(e);
        EXPECT_FALSE(mixed.ok);
        EXPECT_EQ(mixed.notice, QString("Zaznaczone dokumenty są w różnych walutach (EUR, PLN): ") +
                                    (note ? "notę odsetkową" : "wezwanie do zapłaty") +
                                    " wystaw osobno dla każdej waluty");
        EXPECT_EQ(Count("wind"), rows);
        // One letter per currency, each with its own documents' sum.
        for (const char* wal : {"EUR", "PLN"}) {
            SCOPED_TRACE(wal);
            for (DueDocument& d : e.docs) d.ticked = d.currency == wal;
            const LetterResult r = SaveLetter(e);
            ASSERT_TRUE(r.ok) << S(r.error + r.notice);
            EXPECT_EQ(Txt("wind", "Wal", r.id), wal);
            EXPECT_DOUBLE_EQ(Num("wind", "Wart", r.id), 1000);
            EXPECT_EQ(Count("wind", "DoID = ?", {r.id}), 1);
            ++e.nr;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, DemandsTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
