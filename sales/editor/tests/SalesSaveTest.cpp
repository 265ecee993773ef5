// The save of a sales document: the checks with their texts; the write on every engine (number,
// live header, final lines, new buyer card, offer and order written back with the reservation
// released once, the payment at the save by channel) broken at every statement; a number of the
// user's own that is taken; two workstations saving into one register; the fiscal step after the
// commit only.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <tuple>

#include <QCoreApplication>
#include <QProcess>
#include <QSet>

#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/Values.h"
#include "core/tests/KontrolTest.h"
#include "core/tests/SaveFaults.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "orders/OrderRecord.h"
#include "sales/editor/SalesDraft.h"
#include "sales/editor/SalesSave.h"
#include "sales/editor/SalesTotals.h"
#include "sales/recurring/tests/ReadInterruption.h"
#include "shell/FiscalQueue.h"
#include "shell/Tdane.h"

namespace trovela {
namespace {

using test::S;
using test::TestUi;

// The tables that are compared before and after a save. CreateSaveTables makes these and also
// uzyt, which is not in this list, so a change in uzyt does not show in the comparisons. A table
// added to what the save writes has to be named in both places, or a half-done write to it goes
// unnoticed.
const char* const kTables[] = {"defs",  "towary", "spec",  "faktury", "dok",  "klienci", "platn",
                               "platny", "rapkb", "ewid", "dokedyc", "zams", "zamsy",   "zrob"};

// Builds empty firm tables for the tests of the write. Callers check HasFatalFailure afterwards,
// because a fatal failure inside a helper leaves only the helper and the calling SetUp would
// otherwise go on to fill tables that are not there.
void CreateSaveTables() {
    test::CreateFirmTestTables({"defs", "towary", "spec", "faktury", "dok", "klienci", "platn",
                                "platny", "rapkb", "ewid", "dokedyc", "zams", "zamsy", "zrob",
                                "uzyt"});
}

// Adds one stock card in warehouse 1 and answers whether exactly one row went in. BO and STAN get
// the same figure while PZ and RO are 0, so the stock before the test is just the number passed.
// The ID is built from the code: AddCard("A", 100) writes the card T.A with 100 in stock.
bool AddCard(const QString& kod, double stan, double rez = 0) {
    return InsertRow("towary", {{"ID", "T." + kod},
                                {"Kod", kod},
                                {"Mag", QString("1")},
                                {"Nazw", "Towar " + kod},
                                {"TU", QString("T")},
                                {"BO", stan},
                                {"PZ", 0.0},
                                {"RO", 0.0},
                                {"STAN", stan},
                                {"REZ", rez},
                                {"Akt", QString("N")},
                                {"Anul", QString("N")},
                                {"Wers", 0}}) == 1;
}

// A complete buyer, register, date and payment form, so a test changes only the field it is about.
// The three dates are the same day, 10 May 2024, which keeps the sale month equal to the issue
// month. The number and the amounts are left for the save to work out. The kind decides the table
// as well as the flags, so it has to be given here and not changed later.
TSalesHeader DraftHeader(const QString& id, const QString& kind = "VAT") {
    TSalesHeader h;
    h.ID = id;
    h.Typ = kind;
    h.Rej = "FV";
    h.Dwy = h.Dsp = h.Tpl = "20240510";
    h.Alias = "ABC";
    h.IDk = "K1";
    h.Nazw = "ABC sp. z o.o.";
    h.NIP = "5260250274";
    h.Fp = "Gotówka";
    h.NB = "N";
    // Written with false, the draft form of 15 characters. The save writes its own form of 16,
    // which is how the test of a cash invoice can tell that the text was written again.
    h.WSK = MakeWsk(TDocFlags{}, kind, false);
    return h;
}

// A new document as the editor leaves it before the save: the draft header and its lines with
// their stock taken. Answers the draft (still active).
bool MakeDraft(TSalesDraft& draft, const TSalesHeader& h, int lines, double price = 10) {
    // The draft has to know its document and kind before a line is added, because AddLine is given
    // nothing but the line. The false marks a new document; the test of an edited one passes true.
    draft.Begin(h.ID, h.Typ, false);
    // The header goes first, so the lines have a document to belong to. On a failure the function
    // answers false and leaves what was already written, which is why callers assert the result at
    // once.
    if (!WriteDraftHeader(SalesHeaderTable(h.Typ), h, true, true)) return false;
    // Each line is one piece of card A at 23 %. With the default price of 10 a line is 12.30
    // gross, so two lines make the 24.60 that most tests below expect. With a price of 5000 a line
    // is 6150 gross and two make 12300.
    for (int i = 0; i < lines; ++i) {
        TSalesLine l;
        l.Kod = "A";
        l.Nazw = "Towar A";
        l.il = 1;
        l.CN = price;
        l.Vat = 23;
        l.NVat = "23";
        // Rounded to two places like a price the user would see; the product alone could carry a
        // binary residue into the stored gross price.
        l.CB = RoundTo(2, price * 1.23);
        l.Typ = h.Typ;
        if (!draft.AddLine(l)) return false;
    }
    return true;
}

// What the payment dialog hands over once the user confirms it. now is the amount paid at the
// save, kept apart from the header's Zap, so a test can give one without the other. The account
// and the bank are filled for cash as well; the channel alone tells the cases apart.
ConfirmedPayment Paid(const QString& channel, double now) {
    ConfirmedPayment c;
    c.date = "20240510";
    c.channel = channel;
    c.account = "PL 10 1000";
    c.bankName = "Bank Polski";
    c.now = now;
    return c;
}

// Puts the session's globals into a known state. The reset comes first, so whatever it clears, the
// three values below stand. With the warehouse on, a line takes its stock as it is added: a card
// of 100 shows 98 after two lines.
void StartFirmSession() {
    test::ResetKontrolSession();
    WarehouseEnabled = "T";
    MultiWarehouse = "N";
    CurrentUserAlias = "jan";
}

// ---- checks --------------------------------------------------------------------------------

class SaveChecksTest : public test::EngineTest {
  protected:
    // Only the tables the checks read are made, since no document is written here. The early
    // return is needed because a skip or a fatal failure in the base SetUp ends only that
    // function, and the code below would run without a database.
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"defs", "faktury", "dok"});
        StartFirmSession();
        TestUi().Reset();
    }
    // Settings are global and outlive the test, so they are cleared before the base class takes
    // the database away.
    void TearDown() override {
        Settings().Clear();
        EngineTest::TearDown();
    }
};

// A typed number another document holds, with the read of the number's neighbours failing at
// every step of their rows: the save stops every time (with the holder's notice or the engine's
// text), never allowed because the holder was not read. The quick sale's checks ask the same.
TEST_P(SaveChecksTest, ANumberWhoseNeighboursReadFailsPastTheFirstIsNotAllowed) {
    // The interruption used below works on SQLite only. The suite is run for SQLite alone at
    // present, and the skip keeps the test from failing if another engine is added to it.
    if (DM1->Dialect() != SqlDialect::SQLite) GTEST_SKIP() << "the reads are interrupted by SQLite";
    // Number 12 is held by B12, with a neighbour on each side. The dates rise with the numbers and
    // 20 May falls between those of 12 and 13, so the one thing to object to is that 12 is taken.
    for (const auto& [id, nr, dwy] : {std::tuple{"B11", 11, "20240510"}, std::tuple{"B12", 12, "20240512"},
                                      std::tuple{"B13", 13, "20240525"}})
        ASSERT_EQ(InsertRow("faktury", {{"ID", QString(id)},
                                        {"Typ", QString("VAT")},
                                        {"Rej", QString("FV")},
                                        {"Nr", nr},
                                        {"Rok", QString("2024")},
                                        {"Mc", QString("05")},
                                        {"DWy", QString(dwy)},
                                        {"Akt", QString("T")},
                                        {"Anul", QString("N")},
                                        {"Wers", 0}}),
                  1)
            << S(LastExecError);
    int n = 1;
    // Each pass stops the read one step later than the pass before, until a pass ends without
    // being interrupted. That last pass must refuse too, because it reads B12 whole. The bound of
    // 3000 only keeps the loop from running for ever if the interruption is hit each time.
    for (bool reachedEnd = false; !reachedEnd && n < 3000; ++n) {
        SCOPED_TRACE("step " + std::to_string(n));
        TestUi().Reset();
        bool allowed = true;
        {
            // Bound to the neighbours' query by the start of its text. If that SELECT is reworded
            // the interruption is never hit, the loop ends on its first pass and the count after
            // the loop fails, so the text here has to follow the query.
            test::TReadInterruption interruption("SELECT ID, Nr, DWy FROM", n);
            allowed = SalesNumberNeighboursAllowed("faktury", "FV", 12, QDate(2024, 5, 20), "NEW");
            // Asked inside the block, while the interruption still exists; it is undone at the
            // closing brace, before the results are judged.
            reachedEnd = !interruption.Hit();
        }
        // Refused and told once. A refusal without a message would leave the user with a save that
        // does nothing, and two messages would mean that both the failed read and the taken number
        // were reported.
        EXPECT_FALSE(allowed);
        EXPECT_EQ(TestUi().log.size(), 1) << S(TestUi().log.join("; "));
    }
    // Without this a test that never interrupted anything would pass, since the whole read also
    // refuses. n ends one past the last step tried, so more than 20 means the breaks reached well
    // into the rows.
    EXPECT_GT(n, 20) << "the neighbours' read is interrupted past its first rows";
}

// Runs CheckSalesSave over a table of cases. Each starts from the same valid document, changes the
// fields named in its row and compares the full list of questions and notices, so an extra
// question, a lost one or a changed order fails as surely as a wrong answer.
TEST_P(SaveChecksTest, EveryCheckInItsOrderWithItsText) {
    // Live documents FV 11 (12 May) and FV 13 (2 May), a draft and a cancelled FV 14.
    auto add = [](const QString& id, int nr, const QString& dwy, const QString& akt,
                  const QString& anul) {
        // The assertion leaves only this lambda, not the test. A row that failed to go in is still
        // reported, with the engine's text, but the cases after it run on.
        ASSERT_EQ(InsertRow("faktury", {{"ID", id},
                                        {"Typ", QString("VAT")},
                                        {"Rej", QString("FV")},
                                        {"Nr", nr},
                                        {"Rok", QString("2024")},
                                        {"Mc", QString("05")},
                                        {"DWy", dwy},
                                        {"Akt", akt},
                                        {"Anul", anul},
                                        {"Wers", 0}}),
                  1)
            << S(LastExecError);
    };
    // The dates run against the numbers on purpose: 11 is dated 12 May and 13 is dated 2 May. A
    // document with number 12 and a date between them is then wrong towards both neighbours.
    add("A11", 11, "20240512", "T", "N");
    add("A13", 13, "20240502", "T", "N");
    // Two rows that look alike but count differently. 14 has Akt "$", the mark of a draft, so its
    // number is free. 15 is cancelled but has Akt "T", so its number is taken. Together they show
    // that Akt decides and Anul does not.
    add("A14", 14, "20240501", "$", "T");
    add("A15", 15, "20240501", "T", "T");
    const QString vko = "Wartość faktury końcowej jest < 0. Dodaj do faktury całość transakcji\r\r"
                        "Czy zapisać fakturę końcową z kwotą do zwrotu ?";
    const QString noNip = "Czy zapisać fakturę mimo braku NIPu klienta ?";
    const QString badNip = "Czy zapisać fakturę mimo niepoprawnego NIPu klienta ?";
    const QString month = "Miesiąc Daty sprzedaży jest różny od Daty Wystawinia\r\rWystawić "
                          "dokument mimo tego ?";
    const QString later = "Data wystawienia jest póżniejsza niż data wystawienia dokumentu z "
                          "poprzednim numerem.\r Czy mimo to chcesz zapisać ?";
    const QString earlier = "Data wystawienia jest wcześniejsza niż data wystawienia poprzedniego "
                            "dokumentu.\r Czy mimo to chcesz zapisać ?";
    // Builds the question about a number out of sequence. notNext(16, 23) names FV/16 as the next
    // number and asks whether to save with FV/23. The year is left out here, while the notice of a
    // taken number has it: FV/13/2024.
    auto notNext = [](int next, int typed) {
        return "Nr dokumentu nie jest numerem kolejnym\r\rNumer kolejny to FV/" +
               QString::number(next) + "\r\rCzy zapisać z numerem FV/" + QString::number(typed) +
               " ?";
    };
    // One row of the table. change edits the valid document, answers are given to the questions in
    // order, and ok, log, hint, number and followRegister are what must come back. The last two
    // are compared only when the save is allowed, so refused rows leave them out.
    struct Case {
        const char* name;
        std::function<void(TSaveChecks&)> change;
        std::vector<int> answers;
        bool ok;
        QStringList log;  // questions and notices in order
        QString hint;
        int number = 0;
        // True means the save takes its number from the register; false means it keeps the typed
        // one. Only rows where the user insists on a number of their own set it to false.
        bool followRegister = true;
    };
    // Used in the "no lines" row only. A final invoice is let through without lines, and the row
    // after it proves that.
    const QString noLines = "Nie wprowadzono jeszcze pozycji do dokumentu";
    // This one informs and does not stop: the farmer row expects ok together with the notice.
    const QString farmer =
        "Uwaga wprowadzono ilość dni > 0  i nie podano przy danych Rolnika nazwy banku";
    // The base has typed and next number both 16, so a row that leaves the numbers alone asks
    // nothing about them. On a shared database a typed 19 quietly becomes 16, while 23 is asked
    // about; with PYTNRFA on "T" even 19 is asked, and a yes keeps 19. Outside that mode a number
    // other than the next is asked about at once. A row with an empty log must pass in silence,
    // which matters as much as the texts do.
    const std::vector<Case> cases = {
        {"valid", [](TSaveChecks&) {}, {}, true, {}, {}, 16},
        {"no lines", [](TSaveChecks& c) { c.lineCount = 0; }, {}, false, {"notice: " + noLines}},
        {"final invoice without lines passes",
         [](TSaveChecks& c) { c.kind = "VKO"; c.lineCount = 0; }, {}, true, {}, {}, 16},
        {"final invoice below 0 asked, no",
         [](TSaveChecks& c) { c.kind = "RKO"; c.gross = -0.01; }, {mrNo}, false, {"ask: " + vko}},
        {"VAT below 0 not asked", [](TSaveChecks& c) { c.gross = -0.01; }, {}, true, {}, {}, 16},
        {"farmer without account informs",
         [](TSaveChecks& c) { c.kind = "VRR"; c.days = 14; c.farmerAccount.clear(); }, {}, true,
         {"notice: " + farmer}, {}, 16},
        {"no tax id asked twice",
         [](TSaveChecks& c) { c.nip.clear(); }, {mrYes, mrYes}, true,
         {"ask: " + noNip, "ask: " + badNip}, {}, 16},
        {"no tax id, no", [](TSaveChecks& c) { c.nip.clear(); }, {mrNo}, false, {"ask: " + noNip}},
        {"bad tax id", [](TSaveChecks& c) { c.nip = "1234567890"; }, {mrNo}, false,
         {"ask: " + badNip}},
        {"Pesel without tax id", [](TSaveChecks& c) { c.nip.clear(); c.idKind = 1; }, {}, true, {},
         {}, 16},
        {"foreign tax id", [](TSaveChecks& c) { c.nip = "DE123"; c.nipPrefix = "DE"; }, {}, true,
         {}, {}, 16},
        {"receipt: no buyer needed",
         [](TSaveChecks& c) { c.kind = "PAR"; c.nip.clear(); c.buyerName.clear();
                              c.paymentForm.clear(); }, {}, true, {}, {}, 16},
        {"sale month differs",
         [](TSaveChecks& c) { c.saleDate = QDate(2024, 4, 30); }, {mrNo}, false, {"ask: " + month}},
        {"no buyer name", [](TSaveChecks& c) { c.buyerName.clear(); }, {}, false, {},
         "Wprowadź nazwę odbiorcy"},
        {"no payment form", [](TSaveChecks& c) { c.paymentForm.clear(); }, {}, false, {},
         "Wybierz formę płatności"},
        {"shared database follows the register",
         [](TSaveChecks& c) { c.serverDatabase = true; c.typedNr = 23; }, {mrNo}, false,
         {"ask: " + notNext(16, 23)}},
        {"shared database, small gap: silently the next",
         [](TSaveChecks& c) { c.serverDatabase = true; c.typedNr = 19; }, {}, true, {}, {}, 16},
        {"shared database, PYTNRFA asks",
         [](TSaveChecks& c) { c.serverDatabase = true; c.typedNr = 19; c.pytnrfa = "T"; }, {mrYes},
         true, {"ask: " + notNext(16, 19)}, {}, 19, false},
        {"typed 12: dates out of order both ways",
         [](TSaveChecks& c) { c.typedNr = 12; c.issueDate = QDate(2024, 5, 10);
                              c.saleDate = c.issueDate; }, {mrYes, mrYes, mrYes}, true,
         {"ask: " + notNext(16, 12), "ask: " + later, "ask: " + earlier}, {}, 12, false},
        {"typed 13 is taken",
         [](TSaveChecks& c) { c.typedNr = 13; }, {mrYes}, false,
         {"ask: " + notNext(16, 13), "notice: Dokument z nr FV/13/2024 jest już zapisany"}},
        {"a cancelled document keeps its number",
         [](TSaveChecks& c) { c.typedNr = 15; },
         {mrYes}, false,
         {"ask: " + notNext(16, 15), "notice: Dokument z nr FV/15/2024 jest już zapisany"}},
        {"a draft holds no number",
         [](TSaveChecks& c) { c.typedNr = 14; },
         {mrYes, mrYes}, true, {"ask: " + notNext(16, 14), "ask: " + later}, {}, 14, false},
        {"an edited document keeps its number",
         [](TSaveChecks& c) { c.openMode = "E"; c.typedNr = 11; }, {}, true, {}, {}, 11},
    };
    // The rows share the inserted documents, and CheckSalesSave is expected to write nothing, so
    // no row depends on the one before it.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TestUi().Reset();
        // Queued before the call, because the check asks its questions while it runs and takes the
        // answers from the front.
        for (int a : k.answers) TestUi().yesNoAnswers.push_back(a);
        TSaveChecks c;
        // The valid document. Its date, 20 May, is later than those of the stored documents, and
        // its number follows the highest of them, 15. The number and the dates therefore raise no
        // question unless a row changes them.
        c.kind = "VAT";
        c.docId = "NEW";
        c.lineCount = 2;
        c.gross = 123;
        c.nip = "5260250274";
        c.buyerName = "ABC";
        c.paymentForm = "Gotówka";
        c.saleDate = c.issueDate = QDate(2024, 5, 20);
        c.rej = "FV";
        c.typedNr = 16;
        c.nextNr = 16;
        // Applied after the whole base is set, so a row can clear a field or overwrite it without
        // being undone.
        k.change(c);
        const TSaveCheckResult r = CheckSalesSave(c);
        EXPECT_EQ(r.ok, k.ok);
        EXPECT_EQ(TestUi().log, k.log);
        EXPECT_EQ(r.hintText, k.hint);
        // An answer left over means a question that was expected was never asked, even when the
        // final result happens to be right.
        EXPECT_TRUE(TestUi().yesNoAnswers.empty());
        // A refused save has no number to compare.
        if (k.ok) {
            EXPECT_EQ(r.number, k.number);
            EXPECT_EQ(r.followRegister, k.followRegister);
        }
    }
}

// The checks depend on the questions and texts, not on the dialect, and the test with the broken
// read needs SQLite, so one engine is enough here.
INSTANTIATE_TEST_SUITE_P(Sqlite, SaveChecksTest, ::testing::Values(test::Engine::SQLite),
                         test::EngineNamer());

// ---- the write -----------------------------------------------------------------------------

class SalesSaveTest : public test::EngineTest {
  protected:
    // Prepares the session, the card A with 100 in stock and the buyer K1 whose data DraftHeader
    // repeats. A test that wants the save to make a new buyer card therefore has to use another
    // alias and clear IDk.
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        CreateSaveTables();
        if (HasFatalFailure()) return;
        StartFirmSession();
        // The fixture owns the object and the global only points at it. TearDown must clear the
        // global before the object is destroyed, or code that still looks at Fkontrol would follow
        // a dead pointer.
        kontrol_ = std::make_unique<TFkontrol>();
        Fkontrol = kontrol_.get();
        TestUi().Reset();
        // The save reaches the orders through this hook, not by a direct call. Without it the
        // tests that write an invoice back to its orders would have nothing to do the realising.
        // TearDown takes it off so that it does not leak into other suites of the same program.
        SetOrderRealiser(RealiseFromSalesDocument);
        ASSERT_TRUE(AddCard("A", 100)) << S(LastExecError);
        ASSERT_EQ(InsertRow("klienci", {{"ID", QString("K1")},
                                        {"Alias", QString("ABC")},
                                        {"Nazw", QString("ABC sp. z o.o.")},
                                        {"NIP", QString("5260250274")},
                                        {"Akt", QString("T")},
                                        {"Anul", QString("N")},
                                        {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }
    // Undone in an order that matters: the hook and the global pointer go before the object behind
    // them, and the database goes last.
    void TearDown() override {
        SetOrderRealiser({});
        Fkontrol = nullptr;
        kontrol_.reset();
        Settings().Clear();
        EngineTest::TearDown();
    }
    // Reads one value. The column and the condition are pasted into the SQL as they stand, so they
    // are written only as constants in the tests, and values that vary go through p. Tab turns the
    // plain table name into the firm's own.
    QVariant Col(const QString& table, const QString& column, const QString& where,
                 const QVariantList& p) {
        return QueryValue("SELECT " + column + " FROM " + Tab(table) + " WHERE " + where, p);
    }
    // Counts the rows that meet the condition; with no condition given, 1 = 1 counts the whole
    // table.
    qint64 Count(const QString& table, const QString& where = "1 = 1", const QVariantList& p = {}) {
        return QueryValue("SELECT COUNT(*) FROM " + Tab(table) + " WHERE " + where, p).toLongLong();
    }
    // kTables in the form that the snapshot and the atomicity helpers take.
    QStringList Tables() const {
        QStringList t;
        for (const char* n : kTables) t << n;
        return t;
    }
    std::unique_ptr<TFkontrol> kontrol_;
};

// Follows one save through each table it touches: the header and its lines go live with the same
// number, the signer is remembered, the note goes to the buyer's card, and the cash appears as a
// payment, as its allocation to the document and in the cash report.
TEST_P(SalesSaveTest, NewInvoicePaidInCashIsWrittenWhole) {
    TSalesDraft draft;
    TSalesHeader h = DraftHeader("F1");
    ASSERT_TRUE(MakeDraft(draft, h, 2)) << S(LastExecError);
    TSalesSaveRequest rq;
    rq.header = h;
    // Paid in full, equal to the payment below: two lines of 12.30 make 24.60.
    rq.header.Zap = 24.6;
    rq.signer = "Jan Nowak";
    rq.buyerNote = "stały klient";
    rq.payment = Paid("k", 24.6);
    const TSalesSaveResult r = SaveSalesDocument(rq);
    ASSERT_TRUE(r.ok) << S(r.error);
    EXPECT_EQ(r.header.Nr, 1);
    // The number text is taken from the result and looked for in the other tables, so the test
    // holds whatever follows "FV/1" in the register's format.
    const QString nrR = r.header.NrR;
    EXPECT_TRUE(nrR.startsWith("FV/1")) << S(nrR);
    EXPECT_EQ(Col("faktury", "Akt", "ID = ?", {"F1"}).toString(), "T");
    EXPECT_EQ(Col("faktury", "Anul", "ID = ?", {"F1"}).toString(), "N");
    EXPECT_EQ(Col("faktury", "NrR", "ID = ?", {"F1"}).toString(), nrR);
    EXPECT_DOUBLE_EQ(Col("faktury", "Wart", "ID = ?", {"F1"}).toDouble(), 24.6);
    EXPECT_DOUBLE_EQ(Col("faktury", "Zap", "ID = ?", {"F1"}).toDouble(), 24.6);
    EXPECT_EQ(Col("faktury", "Dpl", "ID = ?", {"F1"}).toString(), "20240510");
    EXPECT_EQ(Col("faktury", "WSK", "ID = ?", {"F1"}).toString().size(), 16);
    // The number is asked for together with Akt, because a line that went live without its
    // document's number would be lost to searches by number.
    EXPECT_EQ(Count("spec", "IDf = ? AND Akt = 'T' AND NrR = ?", {"F1", nrR}), 2);
    EXPECT_EQ(Count("defs", "Pole = 'OU' AND Nazw = ?", {"Jan Nowak"}), 1);
    EXPECT_TRUE(r.signerAdded);
    EXPECT_EQ(Col("klienci", "notk", "ID = ?", {"K1"}).toString(), "stały klient");
    EXPECT_EQ(Count("platn", "ID LIKE 'KP%' AND Wart = ?", {24.6}), 1);
    EXPECT_EQ(Count("platny", "IDd = ? AND RejD = ?", {"F1", nrR}), 1);
    EXPECT_DOUBLE_EQ(Col("rapkb", "Wp", "KB = 'K'", {}).toDouble(), 24.6);
    EXPECT_FALSE(r.cashReceiptId.isEmpty());
    // The stock was taken by the lines, not again by the save.
    EXPECT_DOUBLE_EQ(Col("towary", "STAN", "Kod = 'A'", {}).toDouble(), 98);
    // A second save of the same document finds no draft and writes nothing.
    const TSalesSaveResult again = SaveSalesDocument(rq);
    // The first save turned Akt from the draft mark to "T", so the same request no longer finds a
    // draft. This is what keeps a second click on save from taking a second payment; the count of
    // payments below proves it.
    EXPECT_FALSE(again.ok);
    EXPECT_EQ(again.error, "Nie znaleziono dokumentu");
    EXPECT_EQ(Count("platn"), 1);
}

// Two discounts meet here. PrRab in the header is the percent of the document and is stored as
// given. Rab is an amount and must come from the discounts of the lines. For the first case 5 % of
// the 221.40 gross would be 11.07, so the expected 24.60 shows which of the two was used.
TEST_P(SalesSaveTest, TheHeaderKeepsTheDiscountAmountOfItsLinesBesideTheDocumentPercent) {
    // A document discount of 5 %; the lines were priced with their own discounts, one with a
    // quantity in decimals. The amount given is what restores each gross price before discount.
    struct LineCase {
        double il, cb, prRab;
    };
    struct Case {
        const char* nb;
        QList<LineCase> lines;
        double rab;
    };
    const Case cases[] = {
        // 110,70 at 10 %: 123,00 before, 12,30 off, twice.
        {"N", {{2, 110.7, 10}}, 24.6},
        // 12,30 × 1,5 = 18,45; 61,50 at 50 %: 61,50 off; a line without discount adds nothing.
        {"B", {{1.5, 110.7, 10}, {1, 61.5, 50}, {3, 12.3, 0}}, 79.95},
        {"N", {{1, 12.3, 0}}, 0},
    };
    int n = 0;
    // The cases share one database, so each gets an ID of its own: FR1, FR2, FR3. The values are
    // then read by that ID.
    for (const Case& c : cases) {
        const QString id = "FR" + QString::number(++n);
        SCOPED_TRACE(S(id));
        TSalesHeader h = DraftHeader(id);
        h.NB = c.nb;
        h.PrRab = 5;
        TSalesDraft draft;
        // MakeDraft is not used because it gives its lines no discount and always the quantity 1.
        draft.Begin(h.ID, h.Typ, false);
        ASSERT_TRUE(WriteDraftHeader(SalesHeaderTable(h.Typ), h, true, true)) << S(LastExecError);
        for (const LineCase& lc : c.lines) {
            TSalesLine l;
            l.Kod = "A";
            l.Nazw = "Towar A";
            l.il = lc.il;
            l.CB = lc.cb;
            // The net price is derived from the gross one, so the pair agrees: 110.70 gives 90.00,
            // 61.50 gives 50.00 and 12.30 gives 10.00. On a gross-basis document and on a
            // net-basis one the same discount must then come out.
            l.CN = NetFromGross2(lc.cb, 23);
            l.Vat = 23;
            l.NVat = "23";
            l.stVAT = 2;
            l.PrRab = lc.prRab;
            l.Typ = h.Typ;
            ASSERT_TRUE(draft.AddLine(l)) << S(LastExecError);
        }
        TSalesSaveRequest rq;
        // The request holds the header and no lines. Rab can only be right if the save reads the
        // lines the draft has stored.
        rq.header = h;
        const TSalesSaveResult r = SaveSalesDocument(rq);
        ASSERT_TRUE(r.ok) << S(r.error);
        draft.Finish();
        EXPECT_DOUBLE_EQ(Col("faktury", "Rab", "ID = ?", {id}).toDouble(), c.rab);
        EXPECT_DOUBLE_EQ(Col("faktury", "PrRab", "ID = ?", {id}).toDouble(), 5);
    }
}

// Runs the same document with different typed amounts. What is above the value is cut down to it;
// what is below is kept. The payment date is filled only when the document is paid in full.
TEST_P(SalesSaveTest, APaidAmountWithoutAConfirmedPaymentNeverExceedsTheValue) {
    // Two lines of 12,30 gross; the payment dialog was cancelled, so no payment is posted and the
    // footer's amount alone says what is paid.
    struct Case {
        double typed;
        double zap;
        const char* dpl;
    };
    // 24.61 is one grosz too much and becomes 24.60, and 24.60 itself passes unchanged; both count
    // as paid in full and get the issue date. 10 stays 10 with no payment date, and so does 0.
    const Case cases[] = {{1000, 24.6, "20240510"}, {24.61, 24.6, "20240510"},
                          {24.6, 24.6, "20240510"}, {10, 10, ""},
                          {0, 0, ""}};
    int n = 0;
    for (const Case& c : cases) {
        const QString id = "FZ" + QString::number(++n);
        SCOPED_TRACE(c.typed);
        TSalesDraft draft;
        const TSalesHeader h = DraftHeader(id);
        ASSERT_TRUE(MakeDraft(draft, h, 2)) << S(LastExecError);
        TSalesSaveRequest rq;
        rq.header = h;
        rq.header.Zap = c.typed;
        const TSalesSaveResult r = SaveSalesDocument(rq);
        ASSERT_TRUE(r.ok) << S(r.error);
        draft.Finish();
        EXPECT_DOUBLE_EQ(Col("faktury", "Wart", "ID = ?", {id}).toDouble(), 24.6);
        EXPECT_DOUBLE_EQ(Col("faktury", "Zap", "ID = ?", {id}).toDouble(), c.zap);
        EXPECT_EQ(S(Col("faktury", "Dpl", "ID = ?", {id}).toString()), c.dpl);
        // The amount is recorded in the header only. Without a confirmed payment there is no
        // payment document that an allocation could point to.
        EXPECT_EQ(Count("platny", "IDd = ?", {id}), 0);
    }
}

// Checks which payment document each channel makes and in which report it lands. All cases run in
// one database, so later ones also show that a report is used again: two cash payments still leave
// one report under K.
TEST_P(SalesSaveTest, PaymentAtSaveByChannel) {
    struct Case {
        const char* channel;
        double now;
        const char* prefix;  // of the payment document, "" none
        const char* report;  // its report's channel
        double zap;
    };
    // gross 24.60
    const Case cases[] = {
        {"k", 24.6, "KP", "K", 24.6},  // cash in full
        {"b", 24.6, "BP", "B", 24.6},  // bank
        {"v", 24.6, "VP", "V", 24.6},  // card
        {"k", 10, "KP", "K", 10},      // partial
        {"b", 30, "BP", "B", 30},      // over-payment kept as asked in the dialog
        {"n", 24.6, "", "", 24.6},     // recorded, no payment document
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel + std::to_string(c.now));
        const QString id = "F" + QString::number(++i);
        TSalesDraft draft;
        TSalesHeader h = DraftHeader(id);
        ASSERT_TRUE(MakeDraft(draft, h, 2)) << S(LastExecError);
        TSalesSaveRequest rq;
        rq.header = h;
        // Left at 0, so the amount found in the saved header can only have come from the confirmed
        // payment.
        rq.header.Zap = 0;
        rq.payment = Paid(c.channel, c.now);
        const qint64 before = Count("platn");
        const TSalesSaveResult r = SaveSalesDocument(rq);
        ASSERT_TRUE(r.ok) << S(r.error);
        EXPECT_DOUBLE_EQ(Col("faktury", "Zap", "ID = ?", {id}).toDouble(), c.zap);
        // The date of the payment, set even for the partial 10. Without a confirmed payment a part
        // payment leaves the date empty.
        EXPECT_EQ(Col("faktury", "Dpl", "ID = ?", {id}).toString(), "20240510");
        if (*c.prefix) {
            EXPECT_EQ(Count("platn", "ID LIKE ? AND Wart = ?", {QString(c.prefix) + "%", c.now}), 1);
            EXPECT_EQ(Count("platny", "IDd = ?", {id}), 1);
            // Still 1 after the second payment of the same channel, which must be added to the
            // open report and not start another.
            EXPECT_EQ(Count("rapkb", "KB = ?", {c.report}), 1);
        } else {
            // Channel "n" marks the document as paid but leaves no trace among the payments.
            EXPECT_EQ(Count("platn"), before);
        }
    }
    // A pro-forma records no payment document.
    TSalesDraft draft;
    // The request carries a cash payment in full, 12.30 for one line, so only the kind can be the
    // reason why no payment is written.
    TSalesHeader h = DraftHeader("PRO1", "PRO");
    ASSERT_TRUE(MakeDraft(draft, h, 1)) << S(LastExecError);
    TSalesSaveRequest rq;
    rq.header = h;
    rq.payment = Paid("k", 12.3);
    const qint64 before = Count("platn");
    ASSERT_TRUE(SaveSalesDocument(rq).ok) << S(LastExecError);
    EXPECT_EQ(Count("platn"), before);
    // A farmer invoice is the firm's purchase: paid at its save the money goes out of the cash
    // desk (KW, the report's payouts), and so does a bank payment of it recorded later (BW).
    TSalesDraft farmer;
    // This kind is kept in dok and not in faktury, so the columns below are read from there.
    TSalesHeader rr = DraftHeader("RR1", "VRR");
    ASSERT_TRUE(MakeDraft(farmer, rr, 2)) << S(LastExecError);
    TSalesSaveRequest q;
    q.header = rr;
    q.header.Zap = 0;
    q.payment = Paid("k", 10);
    // Sums one column over the reports of a channel. COALESCE turns the NULL of a sum over no rows
    // into 0, so a channel without a report can be compared too.
    const auto report = [&](const char* kb, const char* column) {
        return Col("rapkb", QString("COALESCE(SUM(%1), 0)").arg(column), "KB = ?", {kb}).toDouble();
    };
    // The cash cases above have already put 24.60 and 10 into the receipts. The figure is kept so
    // that the test can show it does not move when money goes out.
    const double cashIn = report("K", "Wp");
    const TSalesSaveResult paid = SaveSalesDocument(q);
    ASSERT_TRUE(paid.ok) << S(paid.error);
    // The document made is a payout, so the result has no cash receipt to offer for printing, in
    // contrast to an invoice paid in cash.
    EXPECT_EQ(paid.payment.posted.kind, "KW");
    EXPECT_TRUE(paid.cashReceiptId.isEmpty());
    EXPECT_DOUBLE_EQ(Col("dok", "Zap", "ID = ?", {"RR1"}).toDouble(), 10);
    EXPECT_EQ(Count("platn", "ID LIKE 'KW%' AND Wart = ?", {10.0}), 1);
    EXPECT_DOUBLE_EQ(report("K", "Wp"), cashIn);
    EXPECT_DOUBLE_EQ(report("K", "Wy"), 10);
    // The false asks for the bank and not for cash, hence the BW document and the payout in report
    // B. The 5 is added to the 10 paid at the save, which gives 15.
    ASSERT_EQ(RecordDocumentReceipt("VRR", "RR1", paid.header.NrR, "ABC", "K1", "PLN", false,
                                    "PL 10", "Bank Polski", 5, "20240512"),
              "OK");
    EXPECT_DOUBLE_EQ(Col("dok", "Zap", "ID = ?", {"RR1"}).toDouble(), 15);
    EXPECT_EQ(Count("platn", "ID LIKE 'BW%' AND Wart = ?", {5.0}), 1);
    EXPECT_DOUBLE_EQ(report("B", "Wy"), 5);
}

TEST_P(SalesSaveTest, SaveFromOrderIsOneTransactionAtEveryStatement) {
    // Two orders invoiced together, each holding 1 of A; a new buyer card made by the save;
    // cash paid.
    SettingRow rez;
    rez.nazw = "T";
    Settings().Set("REZ", rez);
    // One piece for each of the two orders below. The figure has to match their lines, because the
    // test ends by expecting it to come down to 0.
    ASSERT_EQ(UpdateRows("towary", {{"REZ", 2.0}}, "Kod = 'A'"), 1);
    for (const char* order : {"Z1", "Z2"}) {
        const QString id = order;
        // An open order: Stan 1 is what the save has to turn into 3. The number is made from the
        // digit of the ID, so Z1 becomes ZS/1/2024.
        ASSERT_EQ(InsertRow("zams", {{"ID", id},
                                     {"Ro", QString("z")},
                                     {"Stan", 1},
                                     {"NrR", "ZS/" + id.mid(1) + "/2024"},
                                     {"Akt", QString("T")},
                                     {"Anul", QString("N")},
                                     {"Wers", 0}}),
                  1)
            << S(LastExecError);
        // The order's own line says how much it holds. The release has to go by this Rez and not
        // by the lines of the invoice.
        ASSERT_EQ(InsertRow("zamsy", {{"ID", "L" + id},
                                      {"IDf", id},
                                      {"Kod", QString("A")},
                                      {"Mag", QString("1")},
                                      {"il", 1.0},
                                      {"Rez", 1.0},
                                      {"Akt", QString("T")},
                                      {"Anul", QString("N")},
                                      {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }
    TSalesDraft draft;
    TSalesHeader h = DraftHeader("F1");
    // No card has this alias and the ID is empty, so the save has to make the buyer first and then
    // put the new ID into the header.
    h.Alias = "NOWY";
    h.IDk.clear();
    ASSERT_TRUE(MakeDraft(draft, h, 2)) << S(LastExecError);
    TSalesSaveRequest rq;
    rq.header = h;
    rq.header.Zap = 24.6;
    // sourceId names only the first order while the list names both. Both must be marked at the
    // end, so the list is what the save has to follow.
    rq.shownMode = "ZAMS";
    rq.sourceId = "Z1";
    rq.sourceIdList = "<ID>Z1</ID><ID>Z2</ID>";
    rq.signer = "Anna";
    // Belongs to the buyer and not to the invoice. It is stored under the new card's ID, which
    // exists only once the save has made the card, so it cannot be written any earlier.
    rq.clientResource = "WX 1234";
    rq.payment = Paid("k", 24.6);
    // The save is run again and again on the one draft made above. It works only if each broken
    // attempt puts everything back, the draft included, for the next attempt to find. The checks
    // after the call look at the attempt that went through.
    test::ExpectAtomicAtEveryStatement(
        [&] {
            const TSalesSaveResult r = SaveSalesDocument(rq);
            return test::SaveOutcome{r.ok, r.error};
        },
        Tables());
    EXPECT_EQ(Col("faktury", "Akt", "ID = ?", {"F1"}).toString(), "T");
    // The number is read back because the result stays inside the lambda.
    const QString nrR = Col("faktury", "NrR", "ID = ?", {"F1"}).toString();
    for (const char* order : {"Z1", "Z2"}) {
        EXPECT_EQ(Col("zams", "Fak", "ID = ?", {QString(order)}).toString(), nrR);
        EXPECT_EQ(Col("zams", "Stan", "ID = ?", {QString(order)}).toInt(), 3);
    }
    // Released once: each order's own ledger gives back exactly what it held.
    EXPECT_DOUBLE_EQ(Col("towary", "REZ", "Kod = 'A'", {}).toDouble(), 0);
    // Exactly one card: an attempt that was broken after making the card must have taken it back.
    EXPECT_EQ(Count("klienci", "Alias = 'NOWY'"), 1);
    // The link is checked from both ends. The header must point at the new card, and the buyer's
    // resource must hang on the same ID.
    const QString newId = Col("klienci", "ID", "Alias = 'NOWY'", {}).toString();
    EXPECT_EQ(Col("faktury", "IDk", "ID = ?", {"F1"}).toString(), newId);
    EXPECT_EQ(Count("ewid", "Ro = 'zasob' AND IDu = ?", {newId}), 1);
    EXPECT_EQ(Count("platn", "ID LIKE 'KP%'"), 1);
}

TEST_P(SalesSaveTest, ImportedOffersAndOrdersAreRealisedInTheSameTransaction) {
    // A new document whose lines were imported from an offer and two orders holding 1 of A.
    SettingRow rez;
    rez.nazw = "T";
    Settings().Set("REZ", rez);
    // Two and not three, although there are three sources: the offer holds nothing back.
    ASSERT_EQ(UpdateRows("towary", {{"REZ", 2.0}}, "Kod = 'A'"), 1);
    for (const char* src : {"O1", "Z1", "Z2"}) {
        const QString id = src;
        // The first letter of the ID decides. Z1 and Z2 become orders with a reservation of 1, O1
        // becomes an offer with none. Nothing else differs between the rows.
        const bool order = id.startsWith('Z');
        ASSERT_EQ(InsertRow("zams", {{"ID", id},
                                     {"Ro", QString(order ? "z" : "o")},
                                     {"Stan", 1},
                                     {"NrR", id + "/2024"},
                                     {"Akt", QString("T")},
                                     {"Anul", QString("N")},
                                     {"Wers", 0}}),
                  1)
            << S(LastExecError);
        ASSERT_EQ(InsertRow("zamsy", {{"ID", "L" + id},
                                      {"IDf", id},
                                      {"Kod", QString("A")},
                                      {"Mag", QString("1")},
                                      {"il", 1.0},
                                      {"Rez", order ? 1.0 : 0.0},
                                      {"Akt", QString("T")},
                                      {"Anul", QString("N")},
                                      {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }
    TSalesDraft draft;
    TSalesHeader h = DraftHeader("F1");
    ASSERT_TRUE(MakeDraft(draft, h, 2)) << S(LastExecError);
    TSalesSaveRequest rq;
    rq.header = h;
    // Offers and orders are handed over in lists of their own, and no source document or mode is
    // set. The save is an ordinary new invoice that also has to close what was imported into it.
    rq.importedOffers = {"O1"};
    rq.importedOrders = {"Z1", "Z2"};
    test::ExpectAtomicAtEveryStatement(
        [&] {
            const TSalesSaveResult r = SaveSalesDocument(rq);
            return test::SaveOutcome{r.ok, r.error};
        },
        Tables());
    const QString nrR = Col("faktury", "NrR", "ID = ?", {"F1"}).toString();
    ASSERT_FALSE(nrR.isEmpty());
    // The offer ends in the same state as the orders, with the invoice's number and Stan 3,
    // although it has no stock to give back.
    for (const char* src : {"O1", "Z1", "Z2"}) {
        EXPECT_EQ(Col("zams", "Fak", "ID = ?", {QString(src)}).toString(), nrR) << src;
        EXPECT_EQ(Col("zams", "Stan", "ID = ?", {QString(src)}).toInt(), 3) << src;
    }
    EXPECT_DOUBLE_EQ(Col("towary", "REZ", "Kod = 'A'", {}).toDouble(), 0);
}

TEST_P(SalesSaveTest, ACurrencyDocumentKeepsTheUnitsOfItsRateAtEveryStatement) {
    // Two lines of 5 000 HUF net at 23 %, the rate 1.0366 for 100 forints: the header and every
    // line keep the 100, and the document is 12 300 HUF, that is 127.50 PLN.
    TSalesDraft draft;
    TSalesHeader h = DraftHeader("F1");
    h.Wal = "HUF";
    h.Kurs = 1.0366;
    // The rate is meant for this many units. Left out of the conversion, 12300 × 1.0366 would give
    // a value a hundred times too high.
    h.Przel = 100;
    // MakeDraft sets no units on its lines. The 100 found on them later has to be carried over
    // from the header.
    ASSERT_TRUE(MakeDraft(draft, h, 2, 5000)) << S(LastExecError);
    TSalesSaveRequest rq;
    rq.header = h;
    test::ExpectAtomicAtEveryStatement(
        [&] {
            const TSalesSaveResult r = SaveSalesDocument(rq);
            return test::SaveOutcome{r.ok, r.error};
        },
        Tables());
    EXPECT_EQ(Col("faktury", "Przel", "ID = ?", {"F1"}).toInt(), 100);
    EXPECT_EQ(Count("spec", "IDf = ? AND Akt = 'T' AND przel = 100", {"F1"}), 2);
    // Loaded afresh, so the conversion works on what was stored. 12300 × 1.0366 / 100 is 127.5018,
    // rounded to 127.50; for the net amount 10000 gives 103.66.
    TSalesHeader saved;
    ASSERT_TRUE(LoadSalesHeader("faktury", "F1", saved));
    EXPECT_DOUBLE_EQ(saved.Wart, 12300);
    EXPECT_DOUBLE_EQ(DocumentInPln(saved, saved.Wart), 127.50);
    EXPECT_DOUBLE_EQ(DocumentInPln(saved, saved.N2), 103.66);
}

// Saves a new invoice, opens it again, adds a line and saves in mode "E". The number must not
// change, the added line must get that same number, and the journal kept for undoing the edit must
// be gone, because after the save there is nothing left to undo.
TEST_P(SalesSaveTest, EditedDocumentKeepsItsNumberAndDropsItsJournal) {
    TSalesDraft draft;
    TSalesHeader h = DraftHeader("F1");
    ASSERT_TRUE(MakeDraft(draft, h, 1)) << S(LastExecError);
    TSalesSaveRequest rq;
    rq.header = h;
    ASSERT_TRUE(SaveSalesDocument(rq).ok) << S(LastExecError);
    const QString nrR = Col("faktury", "NrR", "ID = ?", {"F1"}).toString();
    // Opened again for change: its journal is kept, a line is added.
    TSalesDocument saved;
    ASSERT_TRUE(LoadSalesDocument("F1", "VAT", saved));
    TSalesDraft edit;
    // The true marks the change of a saved document. Its original must be kept before the first
    // change, or the journal would hold the changed state and not the one to go back to.
    edit.Begin("F1", "VAT", true);
    ASSERT_TRUE(edit.KeepOriginal(saved)) << S(LastExecError);
    TSalesLine l = saved.lines.first();
    // The copy must lose its ID, or it would stand for the stored line and not for a new one.
    l.ID.clear();
    ASSERT_TRUE(edit.AddLine(l)) << S(LastExecError);
    // Makes sure that there is a journal at all. Without this the final count of 0 would prove
    // nothing.
    ASSERT_GT(Count("dokedyc", "IDd = ?", {"F1"}), 0);
    TSalesSaveRequest e;
    e.header = saved.header;
    e.header.Rej = "XX";  // not written for an edited document
    e.openMode = "E";
    e.shownMode = "E";
    test::ExpectAtomicAtEveryStatement(
        [&] {
            const TSalesSaveResult r = SaveSalesDocument(e);
            return test::SaveOutcome{r.ok, r.error};
        },
        Tables());
    EXPECT_EQ(Col("faktury", "NrR", "ID = ?", {"F1"}).toString(), nrR);
    EXPECT_EQ(Col("faktury", "Rej", "ID = ?", {"F1"}).toString(), "FV");
    // Two lines under the old number: the first from the original save and the one added in the
    // edit, which had no number until now.
    EXPECT_EQ(Count("spec", "IDf = ? AND Akt = 'T' AND NrR = ?", {"F1", nrR}), 2);
    EXPECT_EQ(Count("dokedyc", "IDd = ?", {"F1"}), 0);
}

// Livestock numbers sold on the lines are taken by the line that sold them, in the same
// transaction; other numbers and lines without one are left alone.
TEST_P(SalesSaveTest, SoldLivestockNumbersAreTakenByTheirLines) {
    // Both numbers start free, with ik 0 and Akt "N". Only PL001 is sold below; PL002 is there to
    // show that the save picks rows by number and not the whole register.
    for (const auto& [ide, ido] : {std::pair{"E1", "PL001"}, std::pair{"E2", "PL002"}})
        ASSERT_EQ(InsertRow("ewid", {{"IDe", QString(ide)},
                                     {"Ro", QString("ARM")},
                                     {"IDo", QString(ido)},
                                     {"Co", QString("T")},
                                     {"il", 10.0},
                                     {"ik", 0},
                                     {"Akt", QString("N")},
                                     {"Anul", QString("N")}}),
                  1);
    TSalesDraft draft;
    TSalesHeader h = DraftHeader("F1");
    ASSERT_TRUE(MakeDraft(draft, h, 1)) << S(LastExecError);
    TSalesLine l;
    l.Kod = "A";
    l.Nazw = "Tuczniki";
    l.il = 4;
    l.CN = 10;
    l.Vat = 23;
    l.NVat = "23";
    l.CB = 12.3;
    l.Typ = "VAT";
    // The number and, after the "$", the head count. "$4" has to arrive in the register as ik = 4.
    // The first line of the draft has neither.
    l.sn = "PL001";
    l.dwaz = "$4";
    ASSERT_TRUE(draft.AddLine(l)) << S(LastExecError);
    TSalesSaveRequest rq;
    rq.header = h;
    // Loaded from the table once both lines are stored, so that they carry the IDs of their rows.
    // The register must point at such an ID, and a line made in memory would not be sure to have
    // it.
    ASSERT_TRUE(LoadSalesLines("F1", QString(), rq.lines));
    test::ExpectAtomicAtEveryStatement(
        [&] {
            const TSalesSaveResult r = SaveSalesDocument(rq);
            return test::SaveOutcome{r.ok, r.error};
        },
        Tables());
    const QString lineId = Col("spec", "ID", "IDf = ? AND sn = 'PL001'", {"F1"}).toString();
    ASSERT_FALSE(lineId.isEmpty());
    const QString nrR = Col("faktury", "NrR", "ID = ?", {"F1"}).toString();
    // One condition for the whole row: the selling line, the head count, the buyer, the invoice
    // number and its date. A row that was filled only in part would not be counted.
    EXPECT_EQ(Count("ewid",
                    "IDo = 'PL001' AND IDu = ? AND ik = 4 AND Alias = 'ABC' AND "
                    "Str6 = ? AND Str7 = '20240510' AND Akt = 'T'",
                    {lineId, nrR}),
              1);
    // Either NULL or an empty text counts as not taken, so the check does not depend on how an
    // engine stores a column that was left out.
    EXPECT_EQ(Count("ewid", "IDo = 'PL002' AND (IDu IS NULL OR IDu = '') AND Akt = 'N'"), 1);
}

// Both drafts are made before either is saved, as with two editors open at once. The same typed
// number is then used twice, and the second save has to find out at the write what the checks
// could not have known.
TEST_P(SalesSaveTest, KeptNumberTakenMeanwhileIsRefused) {
    TSalesDraft a, b;
    ASSERT_TRUE(MakeDraft(a, DraftHeader("F1"), 1)) << S(LastExecError);
    ASSERT_TRUE(MakeDraft(b, DraftHeader("F2"), 1)) << S(LastExecError);
    TSalesSaveRequest rq;
    rq.header = DraftHeader("F1");
    // The user's own number: the save must keep the 7 or refuse, and must not quietly choose
    // another.
    rq.followRegister = false;
    rq.typedNr = 7;
    ASSERT_TRUE(SaveSalesDocument(rq).ok) << S(LastExecError);
    rq.header = DraftHeader("F2");
    // Taken after the first save and with the second draft in place, so equality means that the
    // refusal changed nothing and the draft is still there to be saved again.
    const auto before = test::TableSnapshot(Tables());
    const TSalesSaveResult r = SaveSalesDocument(rq);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "Dokument z nr FV/7/2024 jest już zapisany");
    EXPECT_EQ(test::TableSnapshot(Tables()), before);
    // Following the register it takes the next number.
    rq.followRegister = true;
    const TSalesSaveResult next = SaveSalesDocument(rq);
    ASSERT_TRUE(next.ok) << S(next.error);
    // The next number follows the highest one used, not the first gap: 1 to 6 are free, but the 7
    // leads to 8. The typed 7 still in the request has no effect now.
    EXPECT_EQ(next.header.Nr, 8);
}

// Each mode marks its sources in its own columns. "NK" writes the final invoice's number and the
// settled amount on the advances; "WZ" writes the invoice's number, date and amount on the goods
// issues and moves their status from 1 to 2.
TEST_P(SalesSaveTest, SourceDocumentsAreMarkedInvoiced) {
    // Two advance invoices settled by a final one; two goods issues of a service order.
    for (const char* id : {"ZA1", "ZA2"})
        ASSERT_EQ(InsertRow("faktury", {{"ID", QString(id)},
                                        {"Typ", QString("VZA")},
                                        {"Wart", 100.0},
                                        {"Akt", QString("T")},
                                        {"Anul", QString("N")},
                                        {"Wers", 0}}),
                  1);
    for (const char* id : {"WZ1", "WZ2"})
        ASSERT_EQ(InsertRow("dok", {{"ID", QString(id)},
                                    {"Typ", QString("WZ")},
                                    {"Wart", 50.0},
                                    {"status", QString("1")},
                                    {"Akt", QString("T")},
                                    {"Anul", QString("N")},
                                    {"Wers", 0}}),
                  1);
    struct Case {
        const char* mode;
        QString list, serviceOrder;
    };
    const Case cases[] = {{"NK", "<ID>ZA1</ID><ID>ZA2</ID>", ""},
                          {"WZ", "<ID>WZ1</ID><ID>WZ2</ID>", "T"}};
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const QString id = "F" + QString::number(++i);
        TSalesDraft draft;
        ASSERT_TRUE(MakeDraft(draft, DraftHeader(id), 1)) << S(LastExecError);
        TSalesSaveRequest rq;
        rq.header = DraftHeader(id);
        rq.shownMode = c.mode;
        rq.sourceIdList = c.list;
        rq.fromServiceOrder = c.serviceOrder;
        const TSalesSaveResult r = SaveSalesDocument(rq);
        ASSERT_TRUE(r.ok) << S(r.error);
        // The sources of both cases exist from the start, but each case names only its own pair.
        // The amounts compared, 100 and 50, are the sources' own values and not the 12.30 of the
        // new document.
        if (QString(c.mode) == "NK") {
            EXPECT_EQ(Count("faktury", "RejVKO = ? AND WWart = 100", {r.header.NrR}), 2);
        } else {
            EXPECT_EQ(Count("dok", "NrK = ? AND DWyK = '20240510' AND KwZat = 50 AND status = '2'",
                            {r.header.NrR}),
                      2);
        }
    }
}

// A goods issue or service order invoiced on another station while this editor had it open: the
// save is refused and changes nothing; one the user chose to invoice again (its number read at the
// opening) is marked by the new invoice.
TEST_P(SalesSaveTest, ASourceInvoicedMeanwhileOnAnotherStationIsRefused) {
    // seen is the invoice number the editor read when it opened the source, and now is the one in
    // the database at the save. The save goes through only if the two agree: empty and empty, or
    // FV/9/2024 twice. A difference means that someone else has invoiced the source since, and
    // refusal then holds the text to expect.
    struct Case {
        const char* name;
        QString serviceOrder, seen, now, refusal;
    };
    const Case cases[] = {
        {"goods issue, not invoiced", "", "", "", ""},
        {"goods issue invoiced meanwhile", "", "", "FV/9/2024",
         "Do dokumentu WZ/1/2024 wystawiono już fakturę FV/9/2024"},
        {"goods issue invoiced again on purpose", "", "FV/9/2024", "FV/9/2024", ""},
        {"goods issue whose invoice changed meanwhile", "", "FV/9/2024", "FV/10/2024",
         "Do dokumentu WZ/1/2024 wystawiono już fakturę FV/10/2024"},
        {"service order invoiced meanwhile", "T", "", "FV/9/2024",
         "Do zlecenia wystawiono już fakturę"},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with the one goods issue it inserts itself. The table is still empty
        // the first time, so the 1 expected here is the answer for a statement that ran and not a
        // number of rows.
        ASSERT_EQ(ExecSql("DELETE FROM " + Tab("dok")), 1);
        ASSERT_EQ(InsertRow("dok", {{"ID", QString("WZ1")}, {"Typ", QString("WZ")},
                                    {"NrR", QString("WZ/1/2024")}, {"NrK", c.now},
                                    {"Wart", 50.0}, {"status", QString("1")},
                                    {"Akt", QString("T")}, {"Anul", QString("N")}, {"Wers", 0}}),
                  1);
        // A refused case leaves its draft behind, so the next one needs another ID.
        const QString id = "F" + QString::number(++i);
        TSalesDraft draft;
        ASSERT_TRUE(MakeDraft(draft, DraftHeader(id), 1)) << S(LastExecError);
        TSalesSaveRequest rq;
        rq.header = DraftHeader(id);
        rq.shownMode = "WZ";
        rq.sourceIdList = "<ID>WZ1</ID>";
        rq.fromServiceOrder = c.serviceOrder;
        rq.sourceSeenInvoices = {{"WZ1", c.seen}};
        const TSalesSaveResult r = SaveSalesDocument(rq);
        EXPECT_EQ(r.ok, c.refusal.isEmpty()) << S(r.error);
        if (c.refusal.isEmpty()) {
            // The source now bears the new invoice's number, also where it had FV/9/2024 before.
            EXPECT_EQ(Count("dok", "ID = 'WZ1' AND NrK = ?", {r.header.NrR}), 1);
        } else {
            EXPECT_EQ(S(r.error), S(c.refusal));
            // The number of the other station's invoice must survive the refusal.
            EXPECT_EQ(Count("dok", "ID = 'WZ1' AND NrK = ?", {c.now}), 1);
            // The refused document still exists as a draft with "$"; what must not exist is a live
            // one.
            EXPECT_EQ(Count("faktury", "ID = ? AND Akt <> '$'", {id}), 0) << "nothing saved";
        }
    }
}

TEST_P(SalesSaveTest, FiscalReceiptOnlyAfterTheCommit) {
    struct Recorder : TSalesFiscalService {
        // Points at the test's own list, so the recorder must be taken out of service before that
        // list goes out of scope.
        QStringList* seen;
        explicit Recorder(QStringList* s) : seen(s) {}
        bool PrintReceipt(const QString& docId, QString*) override {
            // What the printer sees is committed: another connection would find the document.
            *seen << docId + ":" +
                         QueryValue("SELECT Akt FROM " + Tab("faktury") + " WHERE ID = ?", {docId})
                             .toString();
            return true;
        }
    };
    // The default service queues the receipt for the network's print station.
    FiscalPrintStation = "KASA";
    ThisComputerName = "BIURO";
    // Only a new receipt qualifies. An edited one is refused, since its slip belongs to the first
    // save, and an invoice is refused whatever the third argument says.
    EXPECT_TRUE(SalesFiscalService().Applies("PAR", "N", false));
    EXPECT_FALSE(SalesFiscalService().Applies("PAR", "E", true));
    EXPECT_FALSE(SalesFiscalService().Applies("VAT", "N", true));
    ASSERT_TRUE(SalesFiscalService().PrintReceipt("P0", nullptr));
    // The job waits in zrob under the document's ID. An empty DataP marks it as not done yet; NULL
    // is accepted as well because engines may differ in what they keep.
    EXPECT_EQ(Count("zrob", "Co = 'DF' AND ID1 = 'P0' AND (DataP = '' OR DataP IS NULL)"), 1);
    FiscalPrintStation.clear();
    ThisComputerName.clear();
    EXPECT_FALSE(SalesFiscalService().Applies("PAR", "N", true));  // no printer here
    QStringList seen;
    SetSalesFiscalService(std::make_unique<Recorder>(&seen));
    EXPECT_TRUE(SalesFiscalService().PrintReceipt("X", nullptr));
    // Brings the default service back and drops the recorder, which holds a pointer to the local
    // list.
    SetSalesFiscalService(nullptr);
    // No document X was ever written, so the query finds nothing and the state after the colon is
    // empty. The entry shows that the call reached the replaced service, and reached it once.
    EXPECT_EQ(seen, QStringList{"X:"});
}

// Takes a document through the life of its payments after the save. After each step the sum paid
// in the header has to agree with the payments that are left: 10, then 15, then 17, then 0.
TEST_P(SalesSaveTest, PaymentsOfASavedDocumentRecordedChangedAndRemoved) {
    TSalesDraft draft;
    ASSERT_TRUE(MakeDraft(draft, DraftHeader("F1"), 2)) << S(LastExecError);
    TSalesSaveRequest rq;
    rq.header = DraftHeader("F1");
    const TSalesSaveResult saved = SaveSalesDocument(rq);
    ASSERT_TRUE(saved.ok) << S(saved.error);
    const QString nrR = saved.header.NrR;
    // A cash receipt of 10, then a bank one of 5, each broken at every statement.
    test::ExpectAtomicAtEveryStatement(
        [&] {
            // The true asks for cash, so no account or bank is given. These functions answer "OK"
            // or the text of the error, and the lambda turns that into the outcome the helper
            // expects.
            const QString r = RecordDocumentReceipt("VAT", "F1", nrR, "ABC", "K1", "PLN", true, {},
                                                    {}, 10, "20240511");
            return test::SaveOutcome{r == "OK", r == "OK" ? QString() : r};
        },
        Tables());
    ASSERT_EQ(RecordDocumentReceipt("VAT", "F1", nrR, "ABC", "K1", "PLN", false, "PL 10",
                                    "Bank Polski", 5, "20240512"),
              "OK");
    EXPECT_DOUBLE_EQ(Col("faktury", "Zap", "ID = ?", {"F1"}).toDouble(), 15);
    // The date follows the latest payment, 12 May, and not the first one of 11 May.
    EXPECT_EQ(Col("faktury", "Dpl", "ID = ?", {"F1"}).toString(), "20240512");
    QList<TDocPayment> list;
    ASSERT_TRUE(LoadDocumentPayments("F1", list)) << S(LastExecError);
    ASSERT_EQ(list.size(), 2);
    // Shows that the first entry is the cash payment; the change below relies on it.
    EXPECT_DOUBLE_EQ(list[0].amount, 10);
    // The cash one raised to 12: allocation, payment, report and document.
    ASSERT_EQ(ChangeDocumentPayment("VAT", "F1", list[0], 12, "20240513"), "OK");
    EXPECT_DOUBLE_EQ(Col("platn", "Wart", "ID = ?", {list[0].paymentId}).toDouble(), 12);
    EXPECT_DOUBLE_EQ(Col("rapkb", "Wp", "KB = 'K'", {}).toDouble(), 12);
    // 12 in cash and 5 from the bank. The document must move by the difference of 2 and not by the
    // whole new amount.
    EXPECT_DOUBLE_EQ(Col("faktury", "Zap", "ID = ?", {"F1"}).toDouble(), 17);
    // Read again because the entries are copies: the first one still says 10, and removing a
    // payment by an old amount could leave 2 behind.
    ASSERT_TRUE(LoadDocumentPayments("F1", list));
    // Both removed: the rows go, the report and the document come back to nothing paid.
    for (const TDocPayment& p : list) {
        test::ExpectAtomicAtEveryStatement(
            [&] {
                const QString r = DeleteDocumentPayment("VAT", "F1", p);
                return test::SaveOutcome{r == "OK", r == "OK" ? QString() : r};
            },
            Tables());
    }
    EXPECT_EQ(Count("platny"), 0);
    EXPECT_EQ(Count("platn"), 0);
    EXPECT_DOUBLE_EQ(Col("rapkb", "Wp", "KB = 'K'", {}).toDouble(), 0);
    EXPECT_DOUBLE_EQ(Col("faktury", "Zap", "ID = ?", {"F1"}).toDouble(), 0);
    // With no payment left there is no payment date either. A date that stayed here would
    // contradict the 0 above.
    EXPECT_EQ(Col("faktury", "Dpl", "ID = ?", {"F1"}).toString(), "");
}

// A payment changed and taken off comes to nothing, not to a residue of the sums (0.03 + 0.26 -
// 0.29 is not 0 in binary fractions): its row goes when its last document is taken off. A report of
// another month with the same number keeps its figures.
TEST_P(SalesSaveTest, APaymentTakenDownInStepsGoesAndOnlyItsOwnReportFollows) {
    TSalesDraft draft;
    ASSERT_TRUE(MakeDraft(draft, DraftHeader("F1"), 2)) << S(LastExecError);
    TSalesSaveRequest rq;
    rq.header = DraftHeader("F1");
    const TSalesSaveResult saved = SaveSalesDocument(rq);
    ASSERT_TRUE(saved.ok) << S(saved.error);
    ASSERT_EQ(RecordDocumentReceipt("VAT", "F1", saved.header.NrR, "ABC", "K1", "PLN", true, {}, {},
                                    0.03, "20240511"),
              "OK");
    // The ID names the report of this payment beyond doubt. Its number does not, as the row
    // inserted below has the same one.
    const QString report = Col("rapkb", "ID", "KB = 'K'", {}).toString();
    const QString number = Col("rapkb", "NrR", "ID = ?", {report}).toString();
    ASSERT_FALSE(number.isEmpty());
    // The same number on a report of another month (vouchers numbered anew each month).
    ASSERT_EQ(InsertRow("rapkb", {{"ID", QString("R.other")}, {"KB", QString("K")},
                                  {"NrR", number}, {"Data", QString("20240601")},
                                  {"DataK", QString("20240630")}, {"Wp", 7.0}, {"Wy", 0.0},
                                  {"Akt", QString("T")}, {"Anul", QString("N")}, {"Wers", 0}}),
              1)
        << S(LastExecError);
    QList<TDocPayment> list;
    ASSERT_TRUE(LoadDocumentPayments("F1", list));
    ASSERT_EQ(list.size(), 1);
    // From 0.03 to 0.29 is a step of 0.26, which is the sum that does not come out even in binary.
    // A plain 0.29 from the start would not have shown the residue.
    ASSERT_EQ(ChangeDocumentPayment("VAT", "F1", list[0], 0.29, "20240512"), "OK");
    // The removal has to be given the changed entry with its 0.29.
    ASSERT_TRUE(LoadDocumentPayments("F1", list));
    ASSERT_EQ(DeleteDocumentPayment("VAT", "F1", list[0]), "OK");
    EXPECT_EQ(Count("platny"), 0);
    EXPECT_EQ(Count("platn"), 0);
    // Compared with plain 0, since a residue must not be stored at all.
    EXPECT_EQ(Col("rapkb", "Wp", "ID = ?", {report}).toDouble(), 0);
    // Would have changed if the report had been looked up by its number alone.
    EXPECT_EQ(Col("rapkb", "Wp", "ID = ?", {QString("R.other")}).toDouble(), 7);
    EXPECT_EQ(Col("faktury", "Zap", "ID = ?", {"F1"}).toDouble(), 0);
}

// Dates that are no real days and numbers no column keeps are refused before anything is written.
TEST_P(SalesSaveTest, HostileValuesAreRefusedBeforeTheWrite) {
    // Each case spoils one field of a request that is otherwise good, so the text that comes back
    // has to name that field. The header and the lines are both tried.
    const struct {
        const char* what;
        std::function<void(TSalesSaveRequest&)> set;
        const char* error;
    } cases[] = {
        {"31.02.2026", [](TSalesSaveRequest& r) { r.header.Dwy = "20260231"; },
         "Niepoprawna data w polu \"Data wystawienia\": 31.02.2026"},
        {"29.02.2025", [](TSalesSaveRequest& r) { r.header.Dsp = "20250229"; },
         "Niepoprawna data w polu \"Data sprzedaży\": 29.02.2025"},
        {"quantity 1e15", [](TSalesSaveRequest& r) { r.lines[0].il = 1e15; },
         "Liczba w polu \"Ilość\" jest poza zakresem (od -999 999 999 999,999 do 999 999 999 999,999)"},
        {"price 1e15", [](TSalesSaveRequest& r) { r.lines[0].CN = 1e15; },
         "Liczba w polu \"Cena netto\" jest poza zakresem (od -999 999 999 999,999 do 999 999 999 999,999)"},
        {"quantity NaN", [](TSalesSaveRequest& r) { r.lines[0].il = std::nan(""); },
         "W polu \"Ilość\" nie ma poprawnej liczby"},
        {"price inf", [](TSalesSaveRequest& r) { r.lines[0].CB = std::numeric_limits<double>::infinity(); },
         "W polu \"Cena brutto\" nie ma poprawnej liczby"},
        {"paid NaN", [](TSalesSaveRequest& r) { r.header.Zap = std::nan(""); },
         "W polu \"Zapłacono\" nie ma poprawnej liczby"},
    };
    // One draft serves all the cases. This is possible only because a refused save leaves it
    // untouched.
    TSalesDraft draft;
    TSalesHeader h = DraftHeader("F1");
    ASSERT_TRUE(MakeDraft(draft, h, 2)) << S(LastExecError);
    QList<TSalesLine> lines;
    // The lines are handed over in the request because the cases change their first one; the
    // emptiness check below makes lines[0] valid.
    ASSERT_TRUE(LoadSalesLines("F1", QString(), lines));
    ASSERT_FALSE(lines.isEmpty());
    // Taken once, before the first case, so damage done by any case also shows in those after it.
    const QStringList before = test::TableSnapshot(Tables());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each case, or the bad value of one would still be there in the next.
        TSalesSaveRequest rq;
        rq.header = h;
        rq.lines = lines;
        c.set(rq);
        const TSalesSaveResult r = SaveSalesDocument(rq);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(S(r.error), c.error);
        EXPECT_EQ(test::TableSnapshot(Tables()), before);
    }
    TSalesSaveRequest rq;
    rq.header = h;
    // 2024 is a leap year and 2025, used above, is not. Both dates are set so that the sale and
    // the issue stay in the same month.
    rq.header.Dwy = rq.header.Dsp = "20240229";  // a leap day is a day
    ASSERT_TRUE(SaveSalesDocument(rq).ok) << S(LastExecError);
}

// The write is tried on all engines, since what a broken transaction leaves behind and how values
// are stored are matters of the engine.
INSTANTIATE_TEST_SUITE_P(Engines, SalesSaveTest, test::AllEngines(), test::EngineNamer());

// ---- two workstations ----------------------------------------------------------------------

// Run as a child process: saves its invoices (two lines each) into register FV.
TEST(SalesSaveStations, DISABLED_Workstation) {
    // The connection, the name and the number of saves come from the environment that the starting
    // test sets. Run by hand without it the database name is empty, and the test stops at the
    // check below.
    const ConnectionSettings s = test::StationConnection();
    const QString name = qEnvironmentVariable("TROVELA_WORKER_NAME");
    const int saves = qEnvironmentVariableIntValue("TROVELA_WORKER_SAVES");
    ASSERT_FALSE(s.database.isEmpty());
    TDM1 dm;
    QString error;
    ASSERT_TRUE(dm.Open(s, &error)) << S(error);
    // The program's global data module. It points at a local object here and is cleared at the
    // end, before that object is destroyed.
    DM1 = &dm;
    // Both stations must use the same prefix as the test that made the tables, otherwise each
    // would number a register of its own.
    ASSERT_TRUE(SetSessionFirmPrefix("firma"));
    AppClosing = "N";
    Settings().Clear();
    StartFirmSession();
    // Puts the session into the mode of a database shared by several stations, which is the
    // situation being tested.
    ServerDatabaseMode = true;
    TFkontrol k;
    Fkontrol = &k;
    for (int i = 0; i < saves; ++i) {
        // The station's name keeps the IDs apart: A.0, A.1 and B.0, B.1. The two processes can
        // then clash only over the invoice number, as intended.
        const QString id = QString("%1.%2").arg(name).arg(i);
        TSalesDraft draft;
        ASSERT_TRUE(MakeDraft(draft, DraftHeader(id), 2)) << S(LastExecError);
        TSalesSaveRequest rq;
        rq.header = DraftHeader(id);
        const TSalesSaveResult r = SaveSalesDocument(rq);
        ASSERT_TRUE(r.ok) << S(r.error);
    }
    Fkontrol = nullptr;
    DM1 = nullptr;
}

class SalesSaveStationsTest : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        CreateSaveTables();
        if (HasFatalFailure()) return;
        // Both stations sell from this one card. They take 2 × 200 × 2 = 800 pieces, far below the
        // stock, so no save can fail for want of goods.
        ASSERT_TRUE(AddCard("A", 100000)) << S(LastExecError);
    }
};

// Starts this same program twice, lets both processes save into one register, and then reads the
// result from outside. Two threads would not do, because the session lives in globals.
TEST_P(SalesSaveStationsTest, TwoWorkstationsNumberOneRegisterWithoutGapOrDuplicate) {
    constexpr int kSaves = 200;
    std::vector<std::unique_ptr<QProcess>> stations;
    for (const char* name : {"A", "B"}) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = test::StationEnvironment(db_->Settings());
        env.insert("TROVELA_WORKER_NAME", name);
        env.insert("TROVELA_WORKER_SAVES", QString::number(kSaves));
        // Has to be set before the start; a process that is already running would not see it.
        p->setProcessEnvironment(env);
        // The filter picks the one worker test. As its name begins with DISABLED_ it also needs
        // the flag, and in an ordinary run it stays out.
        p->start(QCoreApplication::applicationFilePath(),
                 {"--gtest_also_run_disabled_tests",
                  "--gtest_filter=SalesSaveStations.DISABLED_Workstation"});
        stations.push_back(std::move(p));
    }
    // Only after both have been started. Waiting inside the first loop would run the stations one
    // after the other, and they would never compete. Each wait allows five minutes.
    for (auto& p : stations) {
        ASSERT_TRUE(p->waitForFinished(300000));
        // The child's own failures are not visible here, so the last 2000 characters of its output
        // are added to the message.
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardOutput().right(2000).constData();
    }
    TDataSet ds;
    // Counts for each live invoice the live lines that carry that invoice's number. A number that
    // was changed after the lines had been marked would show as fewer than two.
    ASSERT_TRUE(OpenQuery(ds,
                          "SELECT f.Nr, f.NrR, (SELECT COUNT(*) FROM " + Tab("spec") +
                              " s WHERE s.IDf = f.ID AND s.Akt = 'T' AND s.NrR = f.NrR) AS n FROM " +
                              Tab("faktury") + " f WHERE f.Akt = 'T' ORDER BY f.Nr",
                          {}))
        << S(LastExecError);
    QList<int> numbers;
    for (; !ds.Eof(); ds.Next()) {
        numbers << int(ds.Int("Nr"));
        EXPECT_EQ(ds.Int("n"), 2) << S(ds.Str("NrR"));
    }
    // Two stations with 200 saves each make 400 invoices. A shortfall means that a save was lost
    // although its process reported success.
    ASSERT_EQ(numbers.size(), 2 * kSaves);
    // The list is sorted, so one comparison covers both faults. After a duplicate the values lag
    // behind the index, after a gap they run ahead of it; the last one has to be 400.
    for (int i = 0; i < numbers.size(); ++i) ASSERT_EQ(numbers[i], i + 1);
}

// The test needs a server that two processes can work on at the same time, so it runs on this
// engine only.
INSTANTIATE_TEST_SUITE_P(MariaDb, SalesSaveStationsTest, ::testing::Values(test::Engine::MySql),
                         test::EngineNamer());

}  // namespace
}  // namespace trovela
