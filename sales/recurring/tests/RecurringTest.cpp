// Recurring invoices: the rules over definitions, the writes of the editor, the line dialog and
// the per-recipient changes, and the issue of invoices from a definition on every engine, broken
// in the middle of a batch at every statement of the invoice being written.
#include <gtest/gtest.h>

#include <QSet>
#include <functional>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/Values.h"
#include "core/tests/KontrolTest.h"
#include "core/tests/SaveFaults.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "sales/recurring/RecurringIssue.h"
#include "sales/recurring/RecurringRecords.h"
#include "sales/recurring/tests/ReadInterruption.h"
#include "shell/Tdane.h"

namespace trovela {
namespace {

using test::TestUi;
// GoogleTest prints std::string readably when a check fails, so database and error texts pass
// through here before they are compared or streamed.
std::string S(const QString& s) { return s.toStdString(); }
// A text that is not eight digits of a real date gives an invalid QDate instead of an error, so
// the literals below must be exact.
QDate D(const char* ymd) { return QDate::fromString(ymd, "yyyyMMdd"); }

// ---- rules -----------------------------------------------------------------------------------

TEST(RecurringRules, PeriodStepsClampTheDayToTheEndOfAShorterMonth) {
    // One row gives a start day, a period code and the stored day expected after one step. Code 1
    // adds seven days, 2 a month, 5 two months, 3 three, 6 six and 4 a year; 0 and 9 leave the day
    // alone.
    struct Case {
        const char* from;
        int code;
        const char* next;
    };
    // The clamp looks at the target month only: 31 January plus two months is 31 March, although
    // February lies between, while 31 August plus six months lands on 28 February 2026. The leap
    // day plus a year becomes 28 February, and December rolls over into the next year.
    const Case cases[] = {
        {"20240131", 2, "20240229"}, {"20250131", 2, "20250228"}, {"20250131", 5, "20250331"},
        {"20250831", 6, "20260228"}, {"20251130", 3, "20260228"}, {"20240229", 4, "20250228"},
        {"20250110", 1, "20250117"}, {"20250110", 0, "20250110"}, {"20250110", 9, "20250110"},
        {"20251231", 2, "20260131"},
    };
    // All cases share one check, so the message carries the start day and the code to tell which
    // of them failed.
    for (const Case& c : cases)
        EXPECT_EQ(DateToStoredText(NextIssueDate(D(c.from), c.code)), c.next)
            << c.from << " code " << c.code;
    // Code 5 has no text in this list, yet the cases above show that it still steps by two months:
    // a missing text does not mean an invalid period.
    EXPECT_EQ(PeriodListText(2), "co miesiąc");
    EXPECT_EQ(PeriodListText(5), "");
    EXPECT_EQ(PeriodItems().value(6), "Co 6 miesięcy");
}

TEST(RecurringRules, EndDaysLeftAndRecipients) {
    // The end day itself still belongs to the definition; it has ended only from the day after. An
    // empty or incomplete end date means no end, so neither stops the definition.
    EXPECT_FALSE(DefinitionEnded("20250301", "20250301"));
    EXPECT_TRUE(DefinitionEnded("20250228", "20250301"));
    EXPECT_FALSE(DefinitionEnded("", "20250301"));
    EXPECT_FALSE(DefinitionEnded("2025", "20250301"));
    // The count is the next issue day less today, so it goes below zero once the day has passed.
    // It stays blank without an issue day, and also when the second date, here 1 March, is already
    // behind.
    const QDate today = D("20250310");
    EXPECT_EQ(DaysLeftText("20250310", "", today), "0");
    EXPECT_EQ(DaysLeftText("20250311", "", today), "1");
    EXPECT_EQ(DaysLeftText("20250309", "", today), "-1");
    EXPECT_EQ(DaysLeftText("20250311", "20250301", today), "");
    EXPECT_EQ(DaysLeftText("", "", today), "");

    // A single recipient is stored as itself in both columns. With several, the alias column gets
    // the fixed marker and only the other column holds the names, joined by semicolons.
    QString alias, inf;
    RecipientColumns({"ABC"}, alias, inf);
    EXPECT_EQ(alias, "ABC");
    EXPECT_EQ(inf, "ABC");
    RecipientColumns({"ABC", "<Stali>"}, alias, inf);
    EXPECT_EQ(alias, kRecipientList);
    EXPECT_EQ(inf, "ABC;<Stali>");
    // Splitting drops the empty pieces and sorts the rest. The group comes first because "<" sorts
    // before the letters.
    EXPECT_EQ(SplitRecipients("Z;;A;<G>;"), (QStringList{"<G>", "A", "Z"}));
    EXPECT_EQ(GroupOfRecipient("<Stali>"), "Stali");
}

TEST(RecurringRules, PricesAndChecks) {
    // The number of sale price places is a global that the price functions read. This test has no
    // fixture to set it, so it does so itself before the first calculation.
    SalePriceDecimals = 2;
    double net = 0, gross = 0;
    // "B" takes the entered price as gross, so 123 at 23% gives 123 / 1.23 = 100 net. "N" takes it
    // as net, so 10 at 8% gives 10.80 gross.
    PricesFromEntered(123, "B", 23, net, gross);
    EXPECT_DOUBLE_EQ(gross, 123);
    EXPECT_DOUBLE_EQ(net, 100);
    PricesFromEntered(10, "N", 8, net, gross);
    EXPECT_DOUBLE_EQ(gross, 10.8);
    QList<TRecurringLine> lines(2);
    lines[0].qty = 3;
    lines[0].net = 10;
    lines[0].gross = 12.3;
    lines[1].qty = 1.5;
    lines[1].net = 0.33;
    lines[1].gross = 0.41;
    DefinitionTotals(lines, net, gross);
    EXPECT_DOUBLE_EQ(net, 30.5);    // 30 + round2(0.495)
    EXPECT_DOUBLE_EQ(gross, 37.52);  // 36.9 + round2(0.615)

    // The checks run in a fixed order and only the first problem is answered, which is why each
    // call repairs just the value complained of before. A header that passes gives an empty
    // result, so the message may be read only where a problem is expected.
    EXPECT_EQ(CheckDefinitionHeader(-1, "", 0, "")->text, "Wybierz rodzaj faktury");
    EXPECT_EQ(CheckDefinitionHeader(0, "", 0, "")->text, "Wybierz rejestr faktury");
    EXPECT_EQ(CheckDefinitionHeader(0, "FV", 0, "")->control, "LV");
    EXPECT_EQ(CheckDefinitionHeader(0, "FV", 1, "")->text, "Wybierz formę płatności");
    EXPECT_FALSE(CheckDefinitionHeader(0, "FV", 1, "gotówka"));
    // A name of spaces counts as missing, and so do amounts too small to matter, 0.0004 as a
    // quantity and 0.004 as a price. Negative quantities and prices are accepted, as the last
    // check shows.
    EXPECT_EQ(CheckDefinitionLine(" ", 1, 1, "szt", "23%")->text, "Podaj nazwę usługi");
    EXPECT_EQ(CheckDefinitionLine("A", 0.0004, 1, "szt", "23%")->text, "Podaj ilość");
    EXPECT_EQ(CheckDefinitionLine("A", 1, 0.004, "szt", "23%")->text, "Podaj cenę");
    EXPECT_EQ(CheckDefinitionLine("A", 1, 1, "", "23%")->text, "Wybierz Jednostkę Miary");
    EXPECT_EQ(CheckDefinitionLine("A", 1, 1, "szt", "")->text, "Wybierz Stawkę VAT");
    EXPECT_FALSE(CheckDefinitionLine("A", -1, -5, "szt", "23%"));
}

// ---- the database ----------------------------------------------------------------------------

class RecurringDbTest : public test::EngineTest {
  protected:
    // Each test starts on fresh tables and a fresh session. The globals are set last, once the
    // tables they will be used with exist.
    void SetUp() override {
        EngineTest::SetUp();
        // A skip or a fatal failure inside the base method ends only that method. Without this
        // return the tables would be created on an engine that is not there.
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables(
            {"defs", "fakturycyk", "faktury", "spec", "klienci", "dziennik", "towary"});
        if (HasFatalFailure()) return;
        test::ResetKontrolSession();
        // Both globals point at members of this fixture, so they are valid only while the test
        // object lives; TearDown has to clear them before it is destroyed.
        Fkontrol = &kontrol_;
        dane = &session_;
        TestUi().Reset();
    }
    void TearDown() override {
        // The planned fault is disarmed first, so that a test that stopped early cannot break the
        // statements of the base class clean-up or of the next test.
        test::FailStatementAt(0);
        Fkontrol = nullptr;
        dane = nullptr;
        // Settings and the price places are global and would otherwise carry over: one of the
        // tests works with four places.
        Settings().Clear();
        SalePriceDecimals = 2;
        EngineTest::TearDown();
    }

    // Adds an active client whose values derive from its key and alias, so K002 gets a tax number
    // ending in 002. Its account is "KONTO-" plus the alias, different from the account of the
    // definitions, so a mix-up of the two shows. Passing "T" as `anul` makes the client a
    // cancelled one.
    void AddClient(const QString& id, const QString& alias, const QString& gr = {},
                   const QString& anul = "N", const QString& nazw2 = {}) {
        ASSERT_EQ(InsertRow("klienci", {{"ID", id},
                                        {"Alias", alias},
                                        {"Nazw", "Firma " + alias},
                                        {"Nazw2", nazw2},
                                        {"Gr", gr},
                                        {"NIP", QString("526-00-00-") + id.right(3)},
                                        {"Ulic", QString("Polna 1")},
                                        {"kodP", QString("00-001")},
                                        {"Mias", QString("Warszawa")},
                                        {"BankN", "KONTO-" + alias},
                                        {"Bank", QString("Bank klienta")},
                                        {"Akt", QString("T")},
                                        {"Anul", anul},
                                        {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }

    // A definition with its lines (quantity, price of the basis, VAT label, text).
    struct L {
        double qty, price;
        QString vat, text;
    };
    // Saves a definition the way the editor does, header first and then each line under its key.
    // The defaults put the next issue on 31 January 2024 with a monthly period, so a successful
    // run should move it to 29 February, which exercises the clamp as well.
    TRecurringHeader Define(const QString& id, const QStringList& recipients, const QList<L>& lines,
                            const QString& nb = "N", int lineMode = 0,
                            const QString& dnext = "20240131", int defni = 2) {
        TRecurringHeader h;
        h.ID = id;
        h.Typ = "VAT";
        h.Rej = "FV";
        h.NB = nb;
        h.recipients = recipients;
        h.lineMode = lineMode;
        h.Dnext = dnext;
        h.Defni = defni;
        h.Fp = "przelew";
        h.Dni = 14;
        h.Bank = "Bank firmy";
        h.BankN = "KONTO-FIRMY";
        h.osWy = "Jan";
        // The symbol stands here twice on purpose: only its first occurrence is to be replaced
        // when an invoice is issued.
        h.Notk = "Uwagi $SYMB$ i $SYMB$";
        EXPECT_TRUE(SaveDefinitionHeader(h, true)) << S(LastExecError);
        for (const L& l : lines) {
            TRecurringLine r;
            r.Nazw = "ABON";
            r.Inf = l.text;
            r.qty = l.qty;
            r.vatLabel = l.vat;
            // Rate and kind come from the session by label, so labels without a percentage such as
            // "zw" work as well.
            r.rate = session_.GetVatRatePercent(l.vat);
            r.vatKind = session_.GetVatRateKind(l.vat);
            r.unit = "szt";
            r.cost = 2.5;
            // The price given is net or gross according to the basis: 12.3 with "B" at 23% is
            // stored as 10 net, with "N" as 10 net only if 10 was given.
            PricesFromEntered(l.price, nb, r.rate, r.net, r.gross);
            EXPECT_FALSE(SaveDefinitionLine(r, id).isEmpty()) << S(LastExecError);
        }
        // The header is read back because saving the lines changes its value; the local `h` would
        // still hold the value from before them.
        TRecurringHeader back;
        EXPECT_TRUE(LoadDefinitionHeader(id, back));
        return back;
    }

    // Builds what the issue dialog would hand over, with the sale and issue dates both on the
    // planned day. For 31 January and 14 days the payment is due on 14 February and the next issue
    // falls on 29 February. Recipients and lines are loaded now, so a batch keeps the state of the
    // moment it was built.
    TIssueBatch Batch(const TRecurringHeader& h, const QString& symbol = "X") {
        TIssueBatch b;
        b.definitionId = h.ID;
        b.period = h.Dnext;
        b.Typ = h.Typ;
        b.Rej = h.Rej;
        b.NB = h.NB;
        b.Fp = h.Fp;
        b.lineMode = h.lineMode;
        b.saleDate = b.issueDate = QDate::fromString(h.Dnext, "yyyyMMdd");
        b.dueDate = b.issueDate.addDays(h.Dni);
        b.nextDate = NextIssueDate(b.issueDate, h.Defni);
        b.days = h.Dni;
        b.symbol = symbol;
        b.note = ApplySymbol(h.Notk, symbol);
        b.issuer = h.osWy;
        b.bank = h.Bank;
        b.account = h.BankN;
        // Only the value "SUB" asks for sub-accounts. Define does not set this field, so the tests
        // here compare against the account of the definition.
        b.subAccount = h.WSK == "SUB";
        EXPECT_TRUE(PlanRecipients(h, b.subAccount, b.recipients)) << S(LastExecError);
        EXPECT_TRUE(LoadTemplateLines(h.ID, b.saleDate, b.issueDate, b.lines));
        return b;
    }

    // Table, column and condition go into the statement as text, so they must be literals of the
    // test. Values from the data go into `p`, in the order of their question marks.
    QVariant Val(const QString& table, const QString& column, const QString& where,
                 const QVariantList& p = {}) {
        return QueryValue("SELECT " + column + " FROM " + Tab(table) + " WHERE " + where, p);
    }
    // Without a condition the whole table is counted, cancelled rows included.
    qint64 Count(const QString& table, const QString& where = "1 = 1",
                 const QVariantList& p = {}) {
        return Val(table, "COUNT(*)", where, p).toLongLong();
    }

    TFkontrol kontrol_;
    Tdane session_;
};

// Header and lines share one table: the header is the row with Nr 0 and the key of the definition,
// a line has Nr 1 and points to it through IDk. N0 means the line mode in a header but the
// quantity in a line.
TEST_P(RecurringDbTest, DefinitionRowsOfTheEditorAndTheLineDialog) {
    const TRecurringHeader one = Define("FC1", {"ABC"}, {{3, 10, "23%", "Abonament"}});
    EXPECT_EQ(S(Val("fakturycyk", "Alias", "ID = 'FC1'").toString()), "ABC");
    EXPECT_EQ(S(Val("fakturycyk", "Inf", "ID = 'FC1'").toString()), "ABC");
    EXPECT_DOUBLE_EQ(one.Wart, 36.9);  // the value follows the line in the same save

    // The quotes in the line text check that it reaches the database unchanged and does not end a
    // literal in the statement.
    Define("FC2", {"ABC", "<Stali>"}, {{1, 12.3, "23%", "O'Brien \"x\""}, {2, 5, "8%", "B"}}, "B");
    EXPECT_EQ(S(Val("fakturycyk", "Alias", "ID = 'FC2'").toString()), S(kRecipientList));
    EXPECT_EQ(S(Val("fakturycyk", "Inf", "ID = 'FC2'").toString()), "ABC;<Stali>");
    EXPECT_EQ(S(Val("fakturycyk", "Inf", "IDk = 'FC2' AND Nr = 1 AND N0 = 1").toString()),
              "O'Brien \"x\"");
    // The basis is gross here, so the value is 1 × 12.30 + 2 × 5 = 22.30 with no VAT added on top.
    // The tolerance allows for the binary fractions of the sum.
    EXPECT_NEAR(Val("fakturycyk", "Wart", "ID = 'FC2'").toDouble(), 22.3, 1e-9);
    QList<TRecurringLine> lines;
    ASSERT_TRUE(LoadDefinitionLines("FC2", lines));
    ASSERT_EQ(lines.size(), 2);
    if (lines[0].Inf == "B") std::swap(lines[0], lines[1]);  // keys do not keep the order
    EXPECT_DOUBLE_EQ(lines[1].net, 4.63);  // 5 gross at 8 %

    // A line removed: never exchanged, it goes; the value follows.
    ASSERT_TRUE(DeleteDefinitionLine(lines[1].ID, "FC2"));
    EXPECT_EQ(Count("fakturycyk", "ID = ?", {lines[1].ID}), 0);
    // Only the line of 12.30 is left, so the header was recalculated in the course of the
    // deletion.
    EXPECT_NEAR(Val("fakturycyk", "Wart", "ID = 'FC2'").toDouble(), 12.3, 1e-9);
    // An exchanged line stays cancelled.
    ASSERT_EQ(UpdateRowById("fakturycyk", {{"Wers", 3}}, lines[0].ID), 1);
    ASSERT_TRUE(DeleteDefinitionLine(lines[0].ID, "FC2"));
    // With Wers above zero the row has to remain and is only marked, unlike the line before it,
    // whose row disappeared.
    EXPECT_EQ(S(Val("fakturycyk", "Anul", "ID = ?", {lines[0].ID}).toString()), "T");
    // A marked line no longer counts towards the value, and as no other line is left the sum is
    // zero.
    EXPECT_DOUBLE_EQ(Val("fakturycyk", "Wart", "ID = 'FC2'").toDouble(), 0);

    // Deleting a definition removes every row of it for good, exchanged ones too.
    ASSERT_TRUE(DeleteDefinition("FC2"));
    EXPECT_EQ(Count("fakturycyk", "ID = 'FC2' OR IDk = 'FC2'"), 0);
    // Two rows, the header and its single line, show that the deletion kept to the definition
    // named.
    EXPECT_EQ(Count("fakturycyk", "ID = 'FC1' OR IDk = 'FC1'"), 2);

    // A second save edits the same header and keeps its line mode.
    TRecurringHeader again = one;
    // The copy asks for another line mode together with new recipients. The recipients may change,
    // but the mode is fixed when the header is first saved.
    again.lineMode = 1;
    again.recipients = {"ABC", "DEF"};
    ASSERT_TRUE(SaveDefinitionHeader(again, false));
    EXPECT_EQ(Count("fakturycyk", "Nr = 0"), 1);
    EXPECT_EQ(Val("fakturycyk", "N0", "ID = 'FC1'").toInt(), 0);
}

TEST_P(RecurringDbTest, PerRecipientChangeKeepsOneRowWithSalePricePlaces) {
    // Four places let the rounding of prices show: at two places 10.1235 and 10.12 could not be
    // told apart from a wrong setting. TearDown puts the two places back.
    SalePriceDecimals = 4;
    // The last argument is the line mode in which recipients may have lines of their own.
    Define("FC1", {"ABC", "DEF"}, {{3, 10, "23%", "Abonament"}}, "N", 1);
    const QString line = Val("fakturycyk", "ID", "Nr = 1").toString();

    // No recipient chosen: refused, nothing written.
    TRecipientChange c{line, 1, "", 5.0, std::nullopt, "N", "20250105"};
    // The change names the line of the definition, level 1, but no recipient, so there is nobody a
    // row of level 2 could belong to.
    TRecipientChangeResult r = ChangeRecipientLine(c);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, kNoRecipientText);
    EXPECT_EQ(Count("fakturycyk", "Nr = 2"), 0);

    c.recipient = "DEF";
    // Changing the definition's line for one recipient creates a row with Nr 2 for that recipient
    // and returns its key. The shared line stays as it is.
    r = ChangeRecipientLine(c);
    ASSERT_TRUE(r.ok) << S(r.error);
    EXPECT_DOUBLE_EQ(r.qty, 5);
    // This change names the recipient's own row, level 2, and carries only a price. The row must
    // be edited in place, keeping the quantity of 5 from the first change.
    TRecipientChange p{r.rowId, 2, "DEF", std::nullopt, 10.12345, "N", "20250106"};
    r = ChangeRecipientLine(p);
    ASSERT_TRUE(r.ok) << S(r.error);
    EXPECT_EQ(Count("fakturycyk", "Nr = 2"), 1);
    EXPECT_DOUBLE_EQ(Val("fakturycyk", "N0", "Nr = 2").toDouble(), 5);
    EXPECT_DOUBLE_EQ(Val("fakturycyk", "N1", "Nr = 2").toDouble(), 10.1235);
    // Gross is worked out from the net already rounded to 10.1235, not from the 10.12345 entered,
    // so the two stored prices agree with each other.
    EXPECT_DOUBLE_EQ(Val("fakturycyk", "N2", "Nr = 2").toDouble(), GrossFromNetSale(10.1235, 23));
    // The row holds the date of its latest change; the 5 January of the first one is overwritten.
    EXPECT_EQ(S(Val("fakturycyk", "Dwy", "Nr = 2").toString()), "20250106");

    // A new row made by a price change rounds to the sale-price places too.
    TRecipientChange q{line, 1, "ABC", std::nullopt, 7.77777, "N", "20250106"};
    r = ChangeRecipientLine(q);
    ASSERT_TRUE(r.ok);
    // Two rows with Nr 2 exist by now, one for each recipient, so this one is found by the key
    // returned.
    EXPECT_DOUBLE_EQ(Val("fakturycyk", "N1", "ID = ?", {r.rowId}).toDouble(), 7.7778);
    // The change gave no quantity, so the new row took over the 3 of the definition's line.
    EXPECT_DOUBLE_EQ(Val("fakturycyk", "N0", "ID = ?", {r.rowId}).toDouble(), 3);

    // The lines in effect: each recipient its own, the definition's for the others.
    QList<TRecurringLine> lines;
    ASSERT_TRUE(LoadRecipientLines("FC1", 1, "DEF", lines));
    EXPECT_DOUBLE_EQ(lines[0].qty, 5);
    // XYZ has no row of its own and gets the shared line, with neither the quantity of DEF nor the
    // price of ABC.
    ASSERT_TRUE(LoadRecipientLines("FC1", 1, "XYZ", lines));
    EXPECT_DOUBLE_EQ(lines[0].qty, 3);
    EXPECT_DOUBLE_EQ(lines[0].net, 10);
    // A row named by the grid that is gone: nothing, no error.
    TRecipientChange gone{"PFC-none", 2, "DEF", 1.0, std::nullopt, "N", {}};
    r = ChangeRecipientLine(gone);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.isEmpty());
}

TEST_P(RecurringDbTest, IssuedInvoiceCarriesTotalsMacrosSymbolAndTheDefinitionMovesOn) {
    AddClient("K001", "ABC", {}, "N", "ABC");  // the second line inside the first: not written
    AddClient("K002", "DEF", {}, "N", "Oddział");
    // The text mixes date macros with two symbols, so that both replacements are checked on the
    // same line.
    const TRecurringHeader h =
        Define("FC1", {"ABC", "DEF"}, {{3, 10, "23%", "Abonament $MC$ / $ROK$ $SYMB$ $SYMB$"}});
    const TIssueBatch b = Batch(h, "ZA");
    const TIssueResult r = IssueRecurringInvoices(b);
    ASSERT_TRUE(r.ok) << S(r.error);
    EXPECT_EQ(r.issued, 2);
    // The register is empty before the run, so numbering starts at 1 and goes up by one for each
    // recipient.
    EXPECT_EQ(r.firstNr, "1");
    EXPECT_EQ(r.lastNr, "2");
    EXPECT_EQ(IssuedCountText(r.issued), "Wystawiono 2 faktur(y)");
    const QString id = r.ids.first();
    // 3 × 10 net at 23% gives 30 net, 6.90 VAT and 36.90 gross; N2 and V2 hold the net and the VAT
    // of that rate.
    EXPECT_DOUBLE_EQ(Val("faktury", "N2", "ID = ?", {id}).toDouble(), 30);
    EXPECT_DOUBLE_EQ(Val("faktury", "V2", "ID = ?", {id}).toDouble(), 6.9);
    EXPECT_DOUBLE_EQ(Val("faktury", "Wart", "ID = ?", {id}).toDouble(), 36.9);
    EXPECT_EQ(S(Val("faktury", "RejOF", "ID = ?", {id}).toString()), "FC1");
    // The first symbol became "ZA" and the second stays as typed, because one call replaces one
    // occurrence.
    EXPECT_EQ(S(Val("faktury", "Notk", "ID = ?", {id}).toString()), "Uwagi ZA i $SYMB$");
    // The payment date is 31 January plus the 14 days of the definition.
    EXPECT_EQ(S(Val("faktury", "Tpl", "ID = ?", {id}).toString()), "20240214");
    EXPECT_EQ(S(Val("faktury", "Nazw2", "ID = ?", {id}).toString()), "");
    EXPECT_EQ(S(Val("faktury", "Nazw2", "ID = ?", {r.ids[1]}).toString()), "Oddział");
    // The invoice shows the account of the seller from the definition; the client's own would read
    // "KONTO-ABC".
    EXPECT_EQ(S(Val("faktury", "BankN", "ID = ?", {id}).toString()), "KONTO-FIRMY");
    // The date part of the expected text comes from the macro function itself, so only its use is
    // checked here, not its wording. The symbol follows the same rule as in the notes: first
    // replaced, second left.
    EXPECT_EQ(S(Val("spec", "Nazw", "IDf = ?", {id}).toString()),
              S(ExpandDateMacros("Abonament $MC$ / $ROK$", D("20240131"), D("20240131")) +
                " ZA $SYMB$"));
    EXPECT_FALSE(Val("spec", "Nazw", "IDf = ?", {id}).toString().contains("$MC$"));
    // Each invoice writes one entry of its own to the journal.
    EXPECT_EQ(Count("dziennik", "Typ = 'FAK' AND Oper = 'D'"), 2);
    // 31 January moves on to 29 February.
    EXPECT_EQ(S(Val("fakturycyk", "Dnext", "ID = 'FC1'").toString()), "20240229");
    // The day just invoiced is kept as the last issue, next to the new planned day.
    EXPECT_EQ(S(Val("fakturycyk", "Dpl", "ID = 'FC1'").toString()), "20240131");
}

// Two workstations with the issue dialog of one definition open: the first issues January and
// then February; the second, issuing January late, finds it invoiced and leaves the definition
// where the first has moved it.
TEST_P(RecurringDbTest, ALateRunOfAnIssuedPeriodLeavesTheDefinitionWhereItWasMovedOn) {
    AddClient("K001", "ABC");
    const TRecurringHeader h = Define("FC1", {"ABC"}, {{1, 10, "23%", "Abonament"}});
    // This batch is built before anything is issued, so it goes on holding January as its period
    // while the definition moves on twice.
    const TIssueBatch late = Batch(h);
    ASSERT_TRUE(IssueRecurringInvoices(Batch(h)).ok);
    TRecurringHeader february;
    ASSERT_TRUE(LoadDefinitionHeader("FC1", february));
    // February's batch has to be built from the header read again; one built from `h` would be for
    // January once more. From 29 February the next step is 29 March.
    ASSERT_EQ(S(february.Dnext), "20240229");
    ASSERT_TRUE(IssueRecurringInvoices(Batch(february)).ok);
    ASSERT_EQ(S(Val("fakturycyk", "Dnext", "ID = 'FC1'").toString()), "20240329");

    // The only client already has an invoice of January, so nothing is written. That is still a
    // success: the result counts it as already issued.
    const TIssueResult r = IssueRecurringInvoices(late);
    EXPECT_TRUE(r.ok) << S(r.error);
    EXPECT_EQ(r.issued, 0);
    EXPECT_EQ(r.alreadyIssued, 1);
    // The definition is moved on only while it still stands at the period of the batch. Otherwise
    // this run would set it back from 29 March to 29 February and the February invoices would come
    // up again.
    EXPECT_FALSE(r.definitionAdvanced);
    EXPECT_EQ(S(Val("fakturycyk", "Dnext", "ID = 'FC1'").toString()), "20240329");
    EXPECT_EQ(S(Val("fakturycyk", "Dpl", "ID = 'FC1'").toString()), "20240229");
    EXPECT_EQ(Count("faktury", "RejOF = 'FC1'"), 2);
}

TEST_P(RecurringDbTest, GrossBasisAndRecipientOverlay) {
    AddClient("K001", "ABC");
    AddClient("K002", "DEF");
    const TRecurringHeader h =
        Define("FC1", {"ABC", "DEF"}, {{3, 12.3, "23%", "A"}, {1, 24.6, "23%", "B"}}, "B", 1);
    // Quantity 3 tells the first line from the second, as the keys do not follow the order of
    // entry.
    const QString line = Val("fakturycyk", "ID", "Nr = 1 AND N0 = 3").toString();
    // The price is left out, so DEF keeps 12.30 from the definition and differs in the quantity
    // alone.
    ASSERT_TRUE(ChangeRecipientLine({line, 1, "DEF", 1.0, std::nullopt, "B", {}}));
    const TIssueResult r = IssueRecurringInvoices(Batch(h));
    ASSERT_TRUE(r.ok) << S(r.error);
    ASSERT_EQ(r.issued, 2);
    // ABC: 3 × 12.30 + 24.60 = 61.50 gross at 23 %.
    EXPECT_DOUBLE_EQ(Val("faktury", "Wart", "ID = ?", {r.ids[0]}).toDouble(), 61.5);
    // With a gross basis the VAT is taken out of the total: 61.50 × 23 / 123 = 11.50, which leaves
    // 50 net.
    EXPECT_DOUBLE_EQ(Val("faktury", "V2", "ID = ?", {r.ids[0]}).toDouble(), 11.5);
    EXPECT_DOUBLE_EQ(Val("faktury", "N2", "ID = ?", {r.ids[0]}).toDouble(), 50);
    // DEF has its own quantity of the first line only.
    EXPECT_DOUBLE_EQ(Val("faktury", "Wart", "ID = ?", {r.ids[1]}).toDouble(), 36.9);
    // For DEF the total is 1 × 12.30 + 24.60 = 36.90, and 36.90 × 23 / 123 = 6.90.
    EXPECT_DOUBLE_EQ(Val("faktury", "V2", "ID = ?", {r.ids[1]}).toDouble(), 6.9);
    EXPECT_DOUBLE_EQ(Val("spec", "il", "IDf = ? AND Kod = 'ABON' AND Poz = 1", {r.ids[1]})
                         .toDouble(),
                     1);
}

TEST_P(RecurringDbTest, GroupsMissingClientsAndTheRegisterCheck) {
    AddClient("K001", "A1", "Stali");
    AddClient("K002", "A2", "Stali");
    AddClient("K003", "A3", "Stali");
    AddClient("K004", "A4", "Stali", "T");  // cancelled: not invoiced
    // One recipient is a group and the other an alias that no client has, so a single batch covers
    // both the expansion and the gap.
    TRecurringHeader h = Define("FC1", {"<Stali>", "BRAK"}, {{1, 10, "23%", "A"}});
    TIssueResult r = IssueRecurringInvoices(Batch(h));
    ASSERT_TRUE(r.ok) << S(r.error);
    // The missing client does not stop the others: the batch succeeds for the three active members
    // and reports the name it could not find.
    EXPECT_EQ(r.issued, 3);
    EXPECT_EQ(r.missing, QStringList{"BRAK"});
    EXPECT_EQ(MissingClientText("BRAK"), "Brak klienta BRAK dla którego miała być wystawiona faktura");
    EXPECT_EQ(Count("faktury", "Nr IN (1, 2, 3) AND Rej = 'FV'"), 3);

    // Nothing to invoice at all: the definition stays where it was.
    TRecurringHeader none = Define("FC2", {"BRAK", "NIKT"}, {{1, 10, "23%", "A"}});
    r = IssueRecurringInvoices(Batch(none));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.issued, 0);
    EXPECT_EQ(IssuedCountText(0), "Nie wystawiono faktur");
    EXPECT_EQ(S(Val("fakturycyk", "Dnext", "ID = 'FC2'").toString()), "20240131");
    // The last issue stays empty as well, because no invoice has ever come from this definition.
    EXPECT_EQ(S(Val("fakturycyk", "Dpl", "ID = 'FC2'").toString()), "");

    // A register whose highest number is dated after the issue date refuses the whole batch.
    ASSERT_EQ(InsertRow("faktury", {{"ID", QString("X9")}, {"Rej", QString("FV")}, {"Nr", 9},
                                    {"Rok", QString("2024")}, {"Mc", QString("03")},
                                    {"NrR", QString("FV/9/2024")}, {"DWy", QString("20240305")},
                                    {"Typ", QString("VAT")}, {"Anul", QString("T")},
                                    {"Akt", QString("T")}, {"Wers", 0}}),
              1);
    TRecurringHeader h3 = Define("FC3", {"A1"}, {{1, 10, "23%", "A"}}, "N", 0, "20240301");
    // The batch for 1 March must be refused before its first write, so the number of invoices is
    // compared with the one from before, the row just inserted included.
    const qint64 before = Count("faktury");
    r = IssueRecurringInvoices(Batch(h3));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "W rejestrze FV jest już Faktura z datą póżniejszą niż podana");
    EXPECT_EQ(Count("faktury"), before);
    // The longer form of the message adds the number and the date of the later invoice. That row
    // is marked as cancelled and still counts for the check.
    EXPECT_EQ(S(RegisterCheckText("FV", D("20240301"), true)),
              S("W rejestrze FV jest już Faktura z datą póżniejszą niż podana\n\nFV/9/2024 "
                "wystawiono " + StoredDateToLongText("20240305")));
    // Only a later date refuses the batch; one equal to the date of the highest number is
    // accepted.
    EXPECT_TRUE(RegisterCheckText("FV", D("20240305"), true).isEmpty());

    // The cancelled FV 9 keeps its number: a run of its day numbers on from it.
    TRecurringHeader h4 = Define("FC4", {"A1"}, {{1, 10, "23%", "A"}}, "N", 0, "20240305");
    r = IssueRecurringInvoices(Batch(h4));
    ASSERT_TRUE(r.ok) << S(r.error);
    // The highest number is 9, cancelled or not, so the next is 10; starting again at 4 would put
    // a lower number on the later day.
    EXPECT_EQ(r.firstNr, "10");
    EXPECT_EQ(Count("faktury", "Rej = 'FV' AND Nr = 9"), 1);
}

// Each read of the batch interrupted at every step of its rows: the plan of the recipients, the
// lines, the clients, the invoices already issued (of a run stopped after the third) and the
// clients' own values either fail or answer what the read in full answers, never fewer
// recipients, lines, clients or own values (no invoice of a recipient, one issued twice, or one
// of the definition's quantity) as a success.
TEST_P(RecurringDbTest, ReadsFailingPastTheirFirstRowsFailTheBatch) {
    if (DM1->Dialect() != SqlDialect::SQLite) GTEST_SKIP() << "the reads are interrupted by SQLite";
    constexpr int kClients = 6;
    // The keys run from K001 to K006 and the aliases from C1 to C6, all in one group, which gives
    // each read several rows to be broken between.
    for (int i = 1; i <= kClients; ++i)
        AddClient(QString("K%1").arg(i, 3, 10, QChar('0')), QString("C%1").arg(i), "G");
    const TRecurringHeader h =
        Define("FC1", {"<G>"}, {{1, 10, "23%", "A"}, {2, 5, "8%", "B"}, {1, 3, "zw", "C"}});
    // One batch serves all the repeated runs. It carries its own period, so it still issues
    // January after the first full run has moved the definition on.
    const TIssueBatch b = Batch(h);
    // A batch run on the invoices of the first three: what it issued (every client once).
    const auto issueAfterThree = [&]() -> std::pair<bool, QString> {
        // The outcome is turned into text so that runs can be compared as a whole. An invoice
        // issued twice would make the two counts differ, a lost client would lower both.
        const TIssueResult r = IssueRecurringInvoices(b);
        return {r.ok,
                QString("%1 invoices of %2 clients")
                    .arg(Count("faktury"))
                    .arg(QueryValue("SELECT COUNT(DISTINCT IDk) FROM " + Tab("faktury")).toInt())};
    };
    // Clears the tables and issues again, with the callback stopping the run once three invoices
    // are done. Each trial thus starts with three clients already invoiced and three still
    // waiting.
    const auto firstThree = [&] {
        ExecSql("DELETE FROM " + Tab("spec"));
        ExecSql("DELETE FROM " + Tab("faktury"));
        IssueRecurringInvoices(b, [](int done, int) { return done < 3; });
    };
    // A definition of the clients' own quantities of its first line (each client another).
    const TRecurringHeader own =
        Define("FC9", {"<G>"}, {{1, 10, "23%", "A"}, {2, 5, "8%", "B"}}, "N", 1);
    const QString first = Val("fakturycyk", "ID", "IDk = 'FC9' AND Nr = 1 AND N0 = 1").toString();
    // Client number i gets quantity i + 1, so from 2 to 7. As each differs from the 1 of the
    // definition, a lost own value cannot go unnoticed in the total.
    for (int i = 1; i <= kClients; ++i)
        ASSERT_TRUE(ChangeRecipientLine(
                        {first, 1, QString("C%1").arg(i), double(i + 1), std::nullopt, "N", {}})
                        .ok);
    const TIssueBatch ownBatch = Batch(own);
    const auto noInvoices = [&] {
        ExecSql("DELETE FROM " + Tab("spec"));
        ExecSql("DELETE FROM " + Tab("faktury"));
    };
    // The sum of the invoices shows whether the own quantities were used: 27 × 10 × 1.23 for the
    // first line plus 6 × 2 × 5 × 1.08 for the second makes 396.90. Counting invoices alone would
    // not reveal a wrong quantity.
    const auto issueOwn = [&]() -> std::pair<bool, QString> {
        const TIssueResult r = IssueRecurringInvoices(ownBatch);
        return {r.ok, QString("%1 invoices of %2")
                          .arg(Count("faktury"))
                          .arg(Val("faktury", "SUM(Wart)", "1 = 1").toDouble())};
    };
    // Each entry names a read, a piece of its SQL by which the interruption recognises the
    // statement, the preparation to repeat before each run, and the run itself with its success
    // and a text of its result.
    const struct {
        const char* read;
        const char* target;
        std::function<void()> before;
        std::function<std::pair<bool, QString>()> run;
    } reads[] = {
        {"the group",
         "WHERE Gr = ",
         {},
         [&]() -> std::pair<bool, QString> {
             // The recipients are planned afresh here, since those in the batch were read before
             // any interruption.
             QList<TIssueRecipient> out;
             const bool ok = PlanRecipients(h, false, out);
             QStringList aliases;
             for (const TIssueRecipient& r : out) aliases << r.alias;
             return {ok, aliases.join(',')};
         }},
        {"the lines",
         "AND Nr = 1 AND",
         {},
         [&]() -> std::pair<bool, QString> {
             QList<TRecurringLine> lines;
             const bool ok = LoadTemplateLines(h.ID, b.saleDate, b.issueDate, lines);
             QStringList texts;
             for (const TRecurringLine& l : lines) texts << l.Inf;
             return {ok, texts.join(',')};
         }},
        {"the clients", "WHERE Alias IN (", firstThree, issueAfterThree},
        {"the issued", "SELECT IDk FROM", firstThree, issueAfterThree},
        {"the own values", "Nr = 2 AND Anul <> 'T' ORDER BY NrR", noInvoices, issueOwn},
    };
    for (const auto& r : reads) {
        // The first two reads change nothing and need no preparation, so their function is empty
        // and must not be called.
        if (r.before) r.before();
        // An undisturbed run gives the answer that each interrupted one is measured against.
        const std::pair<bool, QString> full = r.run();
        ASSERT_TRUE(full.first) << r.read << " " << S(LastExecError);
        bool reachedEnd = false;
        int n = 1;
        // The break moves one step further each time, until a run passes without meeting it, which
        // means the whole read is covered. The limit of 2000 only keeps a read that never ends
        // from hanging the test.
        for (; n < 2000 && !reachedEnd; ++n) {
            // The state has to be rebuilt for each step, because the run before may have issued
            // invoices and would leave less to do.
            if (r.before) r.before();
            test::TReadInterruption interruption(r.target, n);
            const std::pair<bool, QString> got = r.run();
            reachedEnd = !interruption.Hit();
            // Failing is an allowed outcome. What must not happen is a success with a result that
            // differs from the full one.
            if (got.first) EXPECT_EQ(S(got.second), S(full.second)) << r.read << " step " << n;
        }
        EXPECT_TRUE(reachedEnd) << r.read;
        // A piece of SQL that matches no statement would end the loop at once and prove nothing;
        // the lower bound catches that.
        EXPECT_GT(n, 20) << r.read << ": the read is interrupted past its first rows";
    }
}

// A run broken at every statement of one invoice in the middle of a batch leaves the invoices
// before it complete and nothing of it; the definition does not move on; a second run issues the
// rest without issuing anybody twice.
TEST_P(RecurringDbTest, InterruptedRunLeavesCompleteInvoicesAndARerunFinishesIt) {
    // The fourth of six invoices is broken, so there are finished ones before it and waiting ones
    // after it.
    constexpr int kClients = 6, kBreakAt = 4, kLines = 3;
    for (int i = 1; i <= kClients; ++i)
        AddClient(QString("K%1").arg(i, 3, 10, QChar('0')), QString("C%1").arg(i), "G");
    const TRecurringHeader h =
        Define("FC1", {"<G>"}, {{1, 10, "23%", "A"}, {2, 5, "8%", "B"}, {1, 3, "zw", "C"}});
    const TIssueBatch b = Batch(h);
    bool reachedLater = false;
    for (int n = 1; n < 80 && !reachedLater; ++n) {
        // The answer 1 stands for success and not for a number of rows: on the first pass the
        // table is still empty.
        ASSERT_EQ(ExecSql("DELETE FROM " + Tab("spec")), 1);
        ASSERT_EQ(ExecSql("DELETE FROM " + Tab("faktury")), 1);
        // The callback hears the number of finished invoices. Arming the fault when it reaches
        // three makes n count from the first statement after the third invoice.
        const TIssueResult r = IssueRecurringInvoices(b, [&](int done, int) {
            if (done == kBreakAt - 1) test::FailStatementAt(n);
            return true;
        });
        // Disarmed before the checks, whose own queries would otherwise be counted and could be
        // the ones to fail.
        test::FailStatementAt(0);
        if (r.issued >= kBreakAt) {
            reachedLater = true;  // the n-th statement lies past the invoice broken
            continue;
        }
        SCOPED_TRACE("statement " + std::to_string(n));
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.error.isEmpty());
        // Three whole invoices with three lines each must remain, so 3 and 9 rows. A line whose
        // invoice is gone would betray a write that was only half undone.
        EXPECT_EQ(r.issued, kBreakAt - 1);
        EXPECT_EQ(Count("faktury"), kBreakAt - 1);
        EXPECT_EQ(Count("spec"), (kBreakAt - 1) * kLines);
        EXPECT_EQ(Count("spec", "IDf NOT IN (SELECT ID FROM " + Tab("faktury") + ")"), 0);
        EXPECT_EQ(S(Val("fakturycyk", "Dnext", "ID = 'FC1'").toString()), "20240131");
    }
    // Makes sure that the loop ended because the whole invoice had been covered and not because it
    // ran into its limit of 80.
    ASSERT_TRUE(reachedLater);
    // Broken once more, then finished by a second run.
    ASSERT_EQ(ExecSql("DELETE FROM " + Tab("spec")), 1);
    ASSERT_EQ(ExecSql("DELETE FROM " + Tab("faktury")), 1);
    TIssueResult r = IssueRecurringInvoices(b, [&](int done, int) {
        // Any statement inside the invoice would do; the loop above has shown that they all leave
        // the same state.
        if (done == kBreakAt - 1) test::FailStatementAt(3);
        return true;
    });
    test::FailStatementAt(0);
    ASSERT_EQ(r.issued, kBreakAt - 1);
    r = IssueRecurringInvoices(b);
    ASSERT_TRUE(r.ok) << S(r.error);
    // The second run uses the same batch, skips the three clients already invoiced and writes 6 -
    // 4 + 1 = 3.
    EXPECT_EQ(r.issued, kClients - kBreakAt + 1);
    EXPECT_EQ(r.alreadyIssued, kBreakAt - 1);
    EXPECT_EQ(Count("faktury"), kClients);
    // Six different clients together with a highest number of 6 mean that nobody was invoiced
    // twice and that the broken invoice left no gap in the numbering.
    EXPECT_EQ(QueryValue("SELECT COUNT(DISTINCT IDk) FROM " + Tab("faktury")).toInt(), kClients);
    EXPECT_EQ(QueryValue("SELECT MAX(Nr) FROM " + Tab("faktury")).toInt(), kClients);
    EXPECT_EQ(Count("spec"), kClients * kLines);
    EXPECT_EQ(S(Val("fakturycyk", "Dnext", "ID = 'FC1'").toString()), "20240229");

    // "Przerwij" stops after the invoice being written; the definition waits for the rest.
    const TRecurringHeader h3 = Define("FC3", {"<G>"}, {{1, 10, "23%", "A"}});
    // Returning false ends the run without an error: it is reported as cancelled, with the two
    // invoices written so far kept.
    r = IssueRecurringInvoices(Batch(h3), [](int done, int) { return done < 2; });
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(r.issued, 2);
    EXPECT_EQ(S(Val("fakturycyk", "Dnext", "ID = 'FC3'").toString()), "20240131");
    // The batch may be built anew, since the definition still stands at the same period; the two
    // clients already served are skipped.
    r = IssueRecurringInvoices(Batch(h3));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.issued, kClients - 2);
    EXPECT_EQ(Count("faktury", "RejOF = 'FC3'"), kClients);

    // A failed final update is reported; a rerun moves the definition on without new invoices.
    const TRecurringHeader h2 = Define("FC2", {"C1"}, {{1, 10, "23%", "A"}});
    // The fault is armed after the last invoice, so the next statement to fail belongs to moving
    // the definition on and the invoice itself is already stored.
    r = IssueRecurringInvoices(Batch(h2), [&](int done, int total) {
        if (done == total) test::FailStatementAt(1);
        return true;
    });
    test::FailStatementAt(0);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_EQ(r.issued, 1);
    EXPECT_EQ(S(Val("fakturycyk", "Dnext", "ID = 'FC2'").toString()), "20240131");
    // No client is left to invoice, yet the definition moves on because it still stands at the
    // period of this batch. That is the difference from a late run of a period already left
    // behind.
    r = IssueRecurringInvoices(Batch(h2));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.issued, 0);
    EXPECT_EQ(r.alreadyIssued, 1);
    EXPECT_EQ(S(Val("fakturycyk", "Dnext", "ID = 'FC2'").toString()), "20240229");
}

// Repeats each test of the fixture for every engine in the list, with the name of the engine in
// the name of the test.
INSTANTIATE_TEST_SUITE_P(Engines, RecurringDbTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
