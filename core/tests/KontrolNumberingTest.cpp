// Document numbering: templates, the next number of a register per year or month, and numbering
// that stays unique when several workstations save documents of one register at the same time.
#include <QSet>
#include <QThread>
#include <atomic>
#include <iostream>
#include <mutex>
#include <thread>

#include "core/tests/KontrolTest.h"

namespace trovela {
namespace {

using test::KontrolDbTest;
using test::S;
using test::SetSetting;

// ---- templates ---------------------------------------------------------------------------------

struct TemplateCase {
    // Text outside the angle brackets is copied as it stands. The number, month and year are
    // passed as text, so the month can be left empty.
    const char* pattern;
    const char* rej;
    const char* nr;
    const char* month;
    const char* year;
    const char* expected;
};

// With an empty month the first pattern gives "FV/7/2024/", and cutting the last separator leaves
// "FV/7/2024". <NR4> pads 7 to 0007, but <NR2> does not shorten 123. <R> gives the last two digits
// of the year.
TEST(NumberTemplate, TokensPaddingAndTheTrailingSeparator) {
    const TemplateCase cases[] = {
        {"<REJ>/<NR>/<ROK>/<MC>", "FV", "7", "03", "2024", "FV/7/2024/03"},
        {"<REJ>/<NR>/<ROK>/<MC>", "FV", "7", "", "2024", "FV/7/2024"},  // an empty month
        {"<REJ>-<NR4>/<R>", "FV", "7", "03", "2024", "FV-0007/24"},
        {"<NR2>|<NR3>|<NR5>|<NR6>", "FV", "7", "03", "2024", "07|007|00007|000007"},
        {"<NR2>", "FV", "123", "03", "2024", "123"},            // longer than the width
        {"<REJ>\\<NR>\\", "PZ", "12", "03", "2024", "PZ\\12"},  // one "\" cut
        {"<REJ>/<NR>//", "PZ", "12", "03", "2024", "PZ/12/"},   // only one "/" cut
        {"<MC>.<ROK> <REJ>", "KP", "1", "11", "2023", "11.2023 KP"},
        {"<REJ><REJ>", "FV", "1", "01", "2024", "FV<REJ>"},  // first occurrence only
    };
    for (const TemplateCase& c : cases)
        EXPECT_EQ(S(FillNumberTemplate(c.pattern, c.rej, c.nr, c.month, c.year)), c.expected)
            << c.pattern;
}

TEST(NumberTemplate, EachFamilyHasItsSettingAndDefault) {
    // The settings outlive a single test, so they are reset here to get the defaults and once more
    // at the end, so that the patterns set below do not reach the next test.
    test::ResetKontrolSession();
    TFkontrol k;
    // Sales numbers carry the month by default and the yearly form leaves it out, since a number
    // that runs through the year needs no month to be unique.
    EXPECT_EQ(S(k.FormatDocumentNumber("FV", "5", "02", "2024")), "FV/5/2024/02");
    EXPECT_EQ(S(k.FormatDocumentNumberYearly("FV", "5", "02", "2024")), "FV/5/2024");
    EXPECT_EQ(S(k.FormatPurchaseNumber("FZ", "5", "02", "2024")), "FZ/5/2024");
    EXPECT_EQ(S(k.FormatOfferNumber("OF", "5", "02", "2024")), "OF/5/2024");
    EXPECT_EQ(S(k.FormatOrderNumber("ZS", "5", "02", "2024")), "ZS/5/2024");
    EXPECT_EQ(S(k.FormatPaymentNumber("KP", "5", "02", "2024")), "KP/5/2024");
    EXPECT_EQ(S(k.FormatFamilyNumber("WY", "W", "5", "02", "2024")), "W/5/2024");

    SetSetting("REJESTR", "<NR3>/<REJ>/<R>");
    // This pattern has no <REJ>, so the register FZ passed in does not show in "Z5-02". It does
    // have <MC>, so the month appears although the default purchase number has none.
    SetSetting("REJESTRZ", "Z<NR>-<MC>");
    SetSetting("REJESTRKP", "<REJ> <NR>");
    EXPECT_EQ(S(k.FormatDocumentNumber("FV", "5", "02", "2024")), "005/FV/24");
    // Both sales forms read REJESTR, so once it is set the yearly form gives the same text as the
    // monthly one.
    EXPECT_EQ(S(k.FormatDocumentNumberYearly("FV", "5", "02", "2024")), "005/FV/24");
    EXPECT_EQ(S(k.FormatPurchaseNumber("FZ", "5", "02", "2024")), "Z5-02");
    EXPECT_EQ(S(k.FormatPaymentNumber("KP", "5", "02", "2024")), "KP 5");
    EXPECT_EQ(S(k.FormatFamilyNumber("WY", "W", "5", "02", "2024")), "W/5/2024");  // fixed
    test::ResetKontrolSession();
}

// ---- next number -------------------------------------------------------------------------------

class NumberingTest : public KontrolDbTest {
  protected:
    // The ID is built from the table, register, number and period, for example
    // D.faktury.FV.1.2024.03, so rows that differ in any of these get different IDs.
    void AddDoc(const QString& table, const QString& rej, int nr, const QString& rok,
                const QString& mc, const QString& akt = "T", const QString& anul = "N") {
        const QString id = QString("D.%1.%2.%3.%4.%5").arg(table, rej).arg(nr).arg(rok, mc);
        ASSERT_EQ(InsertRow(table, {{"ID", id},
                                    {"Rej", rej},
                                    {"Nr", nr},
                                    {"Rok", rok},
                                    {"Mc", mc},
                                    {"NrR", QString("%1/%2").arg(rej).arg(nr)},
                                    {"Akt", akt},
                                    {"Anul", anul},
                                    {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }
    // In March 2024 the highest number that counts for FV is the cancelled 8, so the next is 9 and
    // the gap at 3 and 4 stays open. The 20 of 2023 and the 40 of FK are there to show when a year
    // or a register leaks into another.
    void AddInvoices() {
        AddDoc("faktury", "FV", 1, "2024", "03");
        AddDoc("faktury", "FV", 2, "2024", "03");
        AddDoc("faktury", "FV", 5, "2024", "03");            // a gap before it
        AddDoc("faktury", "FV", 9, "2024", "03", "$", "T");  // a draft
        AddDoc("faktury", "FV", 8, "2024", "03", "T", "T");  // cancelled
        AddDoc("faktury", "FV", 1, "2024", "04");
        AddDoc("faktury", "FV", 20, "2023", "03");
        AddDoc("faktury", "FK", 40, "2024", "03");
    }
};

// One row gives the question and the whole expected answer. nr and nrR are separate because the
// period that is counted and the period printed in the text are set independently.
struct NextCase {
    const char* table;
    const char* rej;
    QDate date;
    const char* family;
    const char* periodSetting;  // UKREJ* value, "" for the default
    int nr;
    const char* nrR;
};

TEST_P(NumberingTest, NextNumberPerRegisterAndPeriodIgnoringDraftsNotCancelledRows) {
    AddInvoices();
    AddDoc("dok", "W", 3, "2024", "01");
    AddDoc("dok", "W", 4, "2024", "07");
    AddDoc("zakupy", "FZ", 11, "2024", "02");
    // UKREJ "R" makes June continue from the year's highest 8 and give 9, while the text still
    // shows the month 06. UKREJZ "M" does the reverse for purchases: December starts at 1, but the
    // text "FZ/1/2024" has no month. For "WY" the "M" changes nothing: after 3 and 4 comes 5.
    const NextCase cases[] = {
        // sales: monthly; the cancelled 8 keeps its number, the draft 9 holds none
        {"faktury", "FV", QDate(2024, 3, 15), "SP", "", 9, "FV/9/2024/03"},
        {"faktury", "FV", QDate(2024, 4, 2), "SP", "", 2, "FV/2/2024/04"},
        {"faktury", "FV", QDate(2024, 5, 1), "SP", "", 1, "FV/1/2024/05"},  // a new month
        {"faktury", "FV", QDate(2025, 3, 1), "SP", "", 1, "FV/1/2025/03"},  // a new year
        {"faktury", "FK", QDate(2024, 3, 31), "SP", "", 41, "FK/41/2024/03"},
        {"faktury", "FV", QDate(2024, 6, 1), "SP", "R", 9, "FV/9/2024/06"},  // yearly
        {"faktury", "XX", QDate(2024, 6, 1), "SP", "", 1, "XX/1/2024/06"},   // empty register
        {"dok", "W", QDate(2024, 9, 9), "WY", "M", 5, "W/5/2024"},           // WY: always yearly
        {"zakupy", "FZ", QDate(2024, 12, 1), "ZA", "", 12, "FZ/12/2024"},    // purchases: yearly
        {"zakupy", "FZ", QDate(2024, 12, 1), "ZA", "M", 1, "FZ/1/2024"},
    };
    for (const NextCase& c : cases) {
        // Without this a period setting from one case would also rule the cases after it.
        Settings().Clear();
        const QString fam = c.family;
        // Purchases have their own period setting, UKREJZ; the other families in this table are
        // tried against UKREJ.
        if (*c.periodSetting) SetSetting(fam == "ZA" ? "UKREJZ" : "UKREJ", c.periodSetting);
        const DocumentNumber n = K().NextDocumentNumber(c.table, c.rej, c.date, c.family);
        EXPECT_EQ(n.Nr, c.nr) << c.table << " " << c.rej << " " << S(c.date.toString());
        EXPECT_EQ(S(n.NrR), c.nrR);
        EXPECT_EQ(S(n.Rok), S(c.date.toString("yyyy")));
        EXPECT_EQ(S(n.Mc), S(c.date.toString("MM")));
        // Asking for a number also sets the global LastDocumentNumber and the object's DocNumber
        // and DocRegister, so each call replaces what the one before it left there.
        EXPECT_EQ(S(LastDocumentNumber), S(QString::number(c.nr)));
        EXPECT_EQ(K().DocNumber, c.nr);
        EXPECT_EQ(S(K().DocRegister), c.rej);
    }
}

// Every kind numbered through the shared numbering: a cancelled highest number is never given
// again, on the period's last day as on any other; the next period starts at 1.
TEST_P(NumberingTest, ACancelledHighestNumberIsNeverGivenAgainInAnyKind) {
    // Some kinds share a table: BUF and W are both in dok, OF and ZS both in zams. The register
    // alone must keep their numbers apart.
    struct Kind {
        const char* name;
        const char* table;
        const char* rej;
        const char* family;
        bool monthly;  // by the family's default period
    } kinds[] = {
        {"sales invoice", "faktury", "FV", "SP", true},
        {"reservation", "dok", "BUF", "SP", true},
        {"purchase", "zakupy", "FZ", "ZA", false},
        {"offer", "zams", "OF", "OF", false},
        {"customer order", "zams", "ZS", "ZS", false},
        {"supplier order", "zamz", "ZZ", "ZZ", false},
        {"cash receipt", "platn", "KP", "KP", false},
        {"warehouse issue", "dok", "W", "WY", false},
    };
    for (const Kind& k : kinds) {
        // Names the kind in every failure below, since the same checks run for all of them.
        SCOPED_TRACE(k.name);
        // The period's last day: 31 March (monthly) or 31 December (yearly).
        const QDate last = k.monthly ? QDate(2024, 3, 31) : QDate(2024, 12, 31);
        const QString mc = last.toString("MM");
        AddDoc(k.table, k.rej, 11, "2024", mc);
        AddDoc(k.table, k.rej, 12, "2024", mc, "T", "T");  // cancelled: keeps 12
        AddDoc(k.table, k.rej, 13, "2024", mc, "$", "T");  // a draft: holds no number
        EXPECT_EQ(K().NextDocumentNumber(k.table, k.rej, last, k.family).Nr, 13);
        // The day after is 1 April or 1 January 2025, so 11 and 12 belong to a closed period and
        // no longer count.
        EXPECT_EQ(K().NextDocumentNumber(k.table, k.rej, last.addDays(1), k.family).Nr, 1);
        // The save under the register lock gives the same.
        const NumberedSave r = K().SaveNumberedDocument(
            k.table, k.rej, last, k.family, [](const DocumentNumber&) { return true; });
        // The work given to the save inserts nothing and only returns true. The result is still
        // 13, because the proposal above reserved nothing.
        ASSERT_TRUE(r) << S(r.error);
        EXPECT_EQ(r.numbers[0].Nr, 13);
    }
}

TEST_P(NumberingTest, SavingNumbersLikeTheProposalAndLocksOutsideTheSettings) {
    AddInvoices();
    const QDate d(2024, 3, 20);
    // Makes the work for one save: it writes the number it is handed into a new invoice and is
    // true only if exactly one row went in. The id is captured by value because the parameter is
    // gone by the time the work runs.
    auto insert = [](const QString& id) {
        return [id](const DocumentNumber& n) {
            return InsertRow("faktury", {{"ID", id},
                                         {"Rej", n.Rej},
                                         {"Nr", n.Nr},
                                         {"Rok", n.Rok},
                                         {"Mc", n.Mc},
                                         {"NrR", n.NrR},
                                         {"Akt", QString("T")},
                                         {"Anul", QString("N")},
                                         {"Wers", 0}}) == 1;
        };
    };
    // The proposal only looks: the save right after it gets the same 9.
    EXPECT_EQ(K().NextDocumentNumber("faktury", "FV", d, "SP").Nr, 9);
    NumberedSave r = K().SaveNumberedDocument("faktury", "FV", d, "SP", insert("N1"));
    ASSERT_TRUE(r) << S(r.error);
    ASSERT_EQ(r.numbers.size(), 1);
    EXPECT_EQ(r.numbers[0].Nr, 9);
    EXPECT_EQ(S(r.numbers[0].NrR), "FV/9/2024/03");
    EXPECT_EQ(r.attempts, 1);
    EXPECT_EQ(S(LastDocumentNumber), "9");
    r = K().SaveNumberedDocument("faktury", "FV", d, "SP", insert("N2"));
    ASSERT_TRUE(r) << S(r.error);
    EXPECT_EQ(r.numbers[0].Nr, 10);

    // The counter row: one per register and period, not a setting (cancelled) and never marked
    // for synchronisation.
    const QString key = NumberLockKey("faktury", "FV", "2024", "03");
    TDataSet ds;
    ASSERT_TRUE(OpenQuery(ds,
                          "SELECT Pole, Pole2, N2, Akt, Anul FROM " + Tab("defs") + " WHERE ID = ?",
                          {NumberLockId(key)}));
    ASSERT_FALSE(ds.Eof());
    EXPECT_EQ(S(ds.Str("Pole")), "NRLOCK");
    EXPECT_EQ(S(ds.Str("Pole2")), "faktury.FV.202403");
    // One for each save so far. It is not the last number given, which is 10.
    EXPECT_EQ(ds.Int("N2"), 2);
    EXPECT_EQ(S(ds.Str("Akt")), "N");
    EXPECT_EQ(S(ds.Str("Anul")), "T");
    ds.Close();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM " + Tab("defs") + " WHERE Pole = ? AND Anul <> ?",
                    {QString("NRLOCK"), QString("T")}),
              0);

    // A failing insert leaves no document and the counter as it was.
    r = K().SaveNumberedDocument("faktury", "FV", d, "SP", [](const DocumentNumber&) {
        // The unknown column makes the insert fail, so the work returns false after the number has
        // already been worked out for it.
        return InsertRow("faktury", {{"NoSuchColumn", 1}}) == 1;
    });
    EXPECT_FALSE(r);
    EXPECT_FALSE(r.error.isEmpty());
    // Still 2: the step of the counter is undone together with the failed insert.
    EXPECT_EQ(Count("SELECT N2 FROM " + Tab("defs") + " WHERE ID = ?", {NumberLockId(key)}), 2);
    // Five of the set-up's FV rows are not cancelled (1, 2 and 5 of March, 1 of April, 20 of
    // 2023), and N1 and N2 make seven.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM " + Tab("faktury") + " WHERE Rej = ? AND Anul <> ?",
                    {QString("FV"), QString("T")}),
              7);

    // A cancelled document keeps its number: cancelling the last one never gives it again.
    ASSERT_EQ(UpdateRowById("faktury", {{"Anul", QString("T")}}, "N2"), 1);
    // The row just cancelled is the invoice with the ID "N2", which holds number 10; it has
    // nothing to do with the column N2 of the counter. The next number is therefore 11.
    r = K().SaveNumberedDocument("faktury", "FV", d, "SP", insert("N3"));
    ASSERT_TRUE(r) << S(r.error);
    EXPECT_EQ(r.numbers[0].Nr, 11);
}

TEST_P(NumberingTest, InsideTheCallersTransactionTheFirstNumberOfAPeriodSavesWithItsWork) {
    auto insert = [](const QString& id) {
        return [id](const DocumentNumber& n) {
            return InsertRow("faktury", {{"ID", id},
                                         {"Rej", n.Rej},
                                         {"Nr", n.Nr},
                                         {"Rok", n.Rok},
                                         {"Mc", n.Mc},
                                         {"NrR", n.NrR},
                                         {"Akt", QString("T")},
                                         {"Anul", QString("N")},
                                         {"Wers", 0}}) == 1;
        };
    };
    // With no counter row yet, the first save has to create it inside the transaction that is
    // already open.
    const QDate d(2024, 8, 1);  // no counter row of the period yet
    {
        Transaction tx;
        ASSERT_TRUE(tx.Started());
        // Stands for the caller's own work, which must be kept or lost together with the numbered
        // documents.
        ASSERT_EQ(InsertRow("dok", {{"ID", "W1"}, {"Rej", "W"}, {"Nr", 1}, {"Rok", "2024"},
                                    {"Mc", "08"}, {"Akt", "T"}, {"Anul", "N"}, {"Wers", 0}}),
                  1);
        NumberedSave r = K().SaveNumberedDocument("faktury", "FV", d, "SP", insert("A1"));
        ASSERT_TRUE(r) << S(r.error);
        EXPECT_EQ(r.numbers[0].Nr, 1);
        // The second save must see the first one's row and counter although nothing has been
        // committed yet; otherwise it would give 1 again.
        r = K().SaveNumberedDocument("faktury", "FV", d, "SP", insert("A2"));
        ASSERT_TRUE(r) << S(r.error);
        EXPECT_EQ(r.numbers[0].Nr, 2);
        ASSERT_TRUE(tx.Commit()) << S(LastExecError);
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM " + Tab("faktury") + " WHERE Rok = ? AND Mc = ?",
                    {QString("2024"), QString("08")}),
              2);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM " + Tab("dok") + " WHERE ID = ?", {QString("W1")}), 1);

    // A failing work inside the caller's transaction is reported, not run again, and the
    // caller's transaction then commits nothing.
    {
        Transaction tx;
        ASSERT_EQ(InsertRow("dok", {{"ID", "W2"}, {"Rej", "W"}, {"Nr", 2}, {"Rok", "2024"},
                                    {"Mc", "09"}, {"Akt", "T"}, {"Anul", "N"}, {"Wers", 0}}),
                  1);
        // September is another period without a counter row, so the failure comes in the very
        // transaction that would have created the row.
        const NumberedSave r = K().SaveNumberedDocument(
            "faktury", "FV", QDate(2024, 9, 1), "SP",
            [](const DocumentNumber&) { return InsertRow("faktury", {{"NoSuchColumn", 1}}) == 1; });
        EXPECT_FALSE(r);
        EXPECT_FALSE(r.error.isEmpty());
        EXPECT_EQ(r.attempts, 1);
        // The caller's own insert of W2 had succeeded, but the failed work inside spoils the whole
        // transaction. A caller must check Commit, as W2 is lost as well.
        EXPECT_FALSE(tx.Commit());
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM " + Tab("dok") + " WHERE ID = ?", {QString("W2")}), 0);
    // The counter row for September must be gone too, so a failed first save leaves no trace of
    // the period.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM " + Tab("defs") + " WHERE ID = ?",
                    {NumberLockId(NumberLockKey("faktury", "FV", "2024", "09"))}),
              0);
}

// ---- two workstations --------------------------------------------------------------------------

TEST_P(NumberingTest, TwoWorkstationsNumberingOneRegisterAtOnceNeverShareANumber) {
    AddDoc("faktury", "FV", 3, "2024", "05");
    // Copied from the fixture's connection, so both workstations open the same database.
    const ConnectionSettings settings = db_->Settings();
    constexpr int kPerStation = 25;
    // Both threads wait until this reaches 2, so that neither has finished its saves before the
    // other begins.
    std::atomic<int> ready{0};
    // Each thread writes only to its own index, and the test reads the arrays after both joins, so
    // they need no lock.
    QList<int> got[2];
    QString errors[2];
    int retries[2] = {0, 0};

    // Each workstation is a data module of its own, opened in the thread that uses it. Opening
    // and closing touch the session's globals, so they take turns.
    std::mutex openClose;
    // The lambda holds the test's variables by reference. That is valid because both threads are
    // joined before the test function ends.
    auto station = [&](int k) {
        std::unique_ptr<TDM1> dm;
        {
            // A failed opening is kept as text and asserted after the joins, so the thread still
            // runs on to its own clean-up.
            std::lock_guard<std::mutex> lock(openClose);
            dm = std::make_unique<TDM1>();
            QString error;
            if (!dm->Open(settings, &error)) errors[k] = "connection: " + error;
        }
        // Counted even when the connection failed; otherwise the other thread would wait for ever
        // in its loop.
        ++ready;
        if (errors[k].isEmpty()) {
            // The runner is tied to this thread's own connection, and each save below is given it
            // explicitly.
            ConnectionRunner run(dm->Db(), dm->Dialect(), "firma");
            while (ready.load() < 2) QThread::yieldCurrentThread();
            for (int i = 0; i < kPerStation && errors[k].isEmpty(); ++i) {
                const QString id = QString("S%1.%2").arg(k).arg(i);
                // One request goes in, so one number comes back as n[0]. The row is inserted
                // through the runner handed to the work, so it goes over the same connection as
                // the numbering.
                const NumberedSave r = SaveNumberedDocuments(
                    run, {{"faktury", "FV", QDate(2024, 5, 10), "SP"}},
                    [&](const QList<DocumentNumber>& n, StatementRunner& rr) {
                        return rr.Insert("faktury", {{"ID", id},
                                                     {"Rej", n[0].Rej},
                                                     {"Nr", n[0].Nr},
                                                     {"Rok", n[0].Rok},
                                                     {"Mc", n[0].Mc},
                                                     {"NrR", n[0].NrR},
                                                     {"Akt", QString("T")},
                                                     {"Anul", QString("N")},
                                                     {"Wers", 0}});
                    });
                if (!r.ok) {
                    errors[k] = r.error;
                    break;
                }
                got[k] << r.numbers[0].Nr;
                // The first attempt is not a retry, so a save that went through at once adds 0.
                retries[k] += r.attempts - 1;
            }
        }
        // The explicit reset is needed for the lock to cover the closing. Locals are destroyed in
        // reverse order, so without it the lock would be released first and dm closed after it.
        std::lock_guard<std::mutex> lock(openClose);
        dm.reset();
    };
    std::thread a(station, 0), b(station, 1);
    // Nothing that the threads wrote is read before both have ended.
    a.join();
    b.join();
    ASSERT_TRUE(errors[0].isEmpty()) << S(errors[0]);
    ASSERT_TRUE(errors[1].isEmpty()) << S(errors[1]);
    ASSERT_EQ(got[0].size(), kPerStation);
    ASSERT_EQ(got[1].size(), kPerStation);

    QSet<int> all;
    for (const QList<int>& g : got)
        for (int n : g) {
            // A repeated number is reported here with its value, and the loop goes on, so all
            // repeats show in one run.
            EXPECT_FALSE(all.contains(n)) << "number " << n << " given twice";
            all.insert(n);
        }
    // Every number from 4 up, without a gap, as one workstation alone would have given them.
    for (int n = 4; n < 4 + 2 * kPerStation; ++n) EXPECT_TRUE(all.contains(n)) << n;
    // The same check on what was really stored: the 3 entered at the start and 25 from each
    // station make 51 different numbers.
    EXPECT_EQ(Count("SELECT COUNT(DISTINCT Nr) FROM " + Tab("faktury") + " WHERE Rej = ?",
                    {QString("FV")}),
              1 + 2 * kPerStation);
    // Printed and not checked, because the number of retries depends on how the two threads happen
    // to meet.
    std::cout << "[ info ] retries after a concurrent update: " << retries[0] + retries[1]
              << std::endl;
}

// One instantiation covers all tests of the fixture, so the test with two workstations also runs
// on every engine in AllEngines.
INSTANTIATE_TEST_SUITE_P(Engines, NumberingTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
