// The session object: settings and their defaults, the VAT class rewrite, the setting writers, the
// combo fillers, the look-ups, the reminders and the rights.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "core/CodePages.h"
#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Paths.h"
#include "core/Secrets.h"
#include "core/Settings.h"
#include "core/System.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "database/Ddl.h"
#include "database/FirmSetup.h"
#include "database/Schema.h"
#include "sales/recurring/tests/ReadInterruption.h"
#include "shell/Rights.h"
#include "shell/Tdane.h"
#include "shell/SessionLists.h"

namespace trovela {
namespace {

using test::EngineTest;
using test::TestUi;

// Checks the session object against real tables on each engine of the suite, and its file, filter
// and rights helpers without a database. The fixture creates a few firm tables, seeds the
// dictionaries, resets the shared globals and points the global session pointer at its own
// session. A test then inserts rows, calls a loader such as LoadSettings, and compares the
// session's cache, the global settings and the stored rows. Rows added after a load stay unseen
// until the next load, so that order matters throughout. The interruption tests repeat a read with
// a failure at each step and compare what the session holds before and after.
std::string S(const QString& s) { return s.toStdString(); }

// Keeps the display order, so comparing the result with a list checks the order of the entries as
// well as their presence.
QStringList Items(const QComboBox& c) {
    QStringList out;
    for (int i = 0; i < c.count(); ++i) out << c.itemText(i);
    return out;
}

// A combo that already shows something, so that any fill that reached its change signals would
// be counted.
struct WatchedCombo {
    // One change of the selection can emit both watched signals and count twice, so only a value
    // of 0 says something exact: no signal got out.
    int changes = 0;
    QComboBox combo;
    WatchedCombo() {
        // Added before the signals are connected, because the first item of an empty combo becomes
        // current and would itself be counted.
        combo.addItem("stale");
        QObject::connect(&combo, &QComboBox::currentIndexChanged, &combo, [this] { ++changes; });
        QObject::connect(&combo, &QComboBox::currentTextChanged, &combo, [this] { ++changes; });
    }
};

// One `defs` row as a test writes it.
struct Def {
    // Tests fill this with designated initializers, which must follow the order of declaration
    // here: moving a field breaks their compilation. Texts not named stay null strings, and the
    // defaults describe a live row that is nobody's default.
    QString id, pole, nazw, pole2 = "N", nazw2, nazw3, nazw4;
    int n1 = 0;
    double f1 = 0, f2 = 0;
    int wers = 0;
    QString anul = "N";
};

// Each test gets a new fixture object and so a session that has loaded nothing yet, while the
// globals the session writes to outlive the test. SetUp therefore has to put back those that a
// test reads without setting them first.
class TdaneDbTest : public EngineTest {
  protected:
    // Order matters: the base class opens the database, the tables must exist before they are
    // seeded, and the session is published last. Nothing is loaded into the session here, so that
    // a test can add its rows before calling LoadSettings.
    void SetUp() override {
        EngineTest::SetUp();
        // A skip or a fatal assertion in the base SetUp only returns from that function. Without
        // this check the lines below would go on without a usable database.
        if (IsSkipped() || HasFatalFailure()) return;
        // The seeded VAT labels are the session's; a previous test may have changed them.
        VatLabelBasic = "23%";
        VatLabelPreferential = "8%";
        // Only the tables the session reads, with the starting dictionaries of a new firm (the
        // whole firm takes long on the server engines; one test creates it).
        test::CreateFirmTestTables({"defs", "uzyt", "kom", "dziennik", "opc", "klienci", "towary"});
        // The table helper reports through assertions inside its own body, which do not leave this
        // function, so its failure has to be asked for.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(SeedDefaultDictionaries("firma")) << S(LastExecError);
        // Register and user combos depend on these globals and some tests change them, for
        // instance the level to 4 or the suffix to "/A". Setting them here keeps one test's values
        // out of the next.
        CurrentUserAlias = "admin";
        CurrentUserLevel = 5;
        DocumentNumberSuffix.clear();
        // The global has to follow each new fixture, as the session of the previous test is gone
        // by now.
        dane = &d;
    }

    // Stores one dictionary row with Akt set to "T". The assertion leaves only this helper, so
    // after a failed insert the calling test runs on but is already marked as failed.
    void Add(const Def& x) {
        ASSERT_EQ(InsertRow("defs", {{"ID", x.id},
                                     {"Pole", x.pole},
                                     {"Pole2", x.pole2},
                                     {"Nazw", x.nazw},
                                     {"Nazw2", x.nazw2},
                                     {"Nazw3", x.nazw3},
                                     {"Nazw4", x.nazw4},
                                     {"N1", x.n1},
                                     {"F1", x.f1},
                                     {"F2", x.f2},
                                     {"Akt", "T"},
                                     {"Anul", x.anul},
                                     {"Wers", x.wers}}),
                  1)
            << S(LastExecError);
    }

    // The identifier is derived from the alias, so "bob" is stored as "U.bob", which the user
    // look-up expects later. The level goes to UP, the state to NA, and TU stays "H" unless a test
    // asks for a representative with "P".
    void AddUser(const QString& alias, const QString& up, const QString& na,
                 const QString& tu = "H") {
        ASSERT_EQ(InsertRow("uzyt", {{"ID", "U." + alias},
                                     {"Alias", alias},
                                     {"UP", up},
                                     {"NA", na},
                                     {"TU", tu},
                                     {"Anul", "N"},
                                     {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }

    // Uses a non-fatal check because a function that returns a value cannot use the fatal ones. A
    // failed query gives 0 here and is still recorded as a failure with the SQL and the engine's
    // message.
    qint64 Count(const QString& sql, const QVariantList& params = {}) {
        const QVariant v = QueryValue(sql, params);
        EXPECT_TRUE(v.isValid()) << S(sql) << ": " << S(LastExecError);
        return v.toLongLong();
    }

    Tdane d;
};

// ---- Settings ----------------------------------------------------------------------------------

TEST_P(TdaneDbTest, FreshFirmGetsTheDefaultOfEverySettingItHasNoRowFor) {
    // Needed for this test alone: it compares what a whole firm starts with, while the fixture
    // only creates the tables the session reads.
    ASSERT_TRUE(CreateDefaultFirm()) << S(LastExecError);
    // Values a previous firm left behind must not survive the load.
    WarehouseEnabled = MultiWarehouse = LoginRequired = "X";
    PurchasePriceDecimals = SalePriceDecimals = 6;
    PriceLevel1Name = DomesticCurrency = TaxationForm = "X";
    VatPercent2010Basic = VatPercent2010Preferential = VatRrPercent = "X";
    LoyaltyPointsFactor = 9;
    ConsignmentCommissionPercent = ConsignmentDurationDays = 1;
    SyncRuleKL = "X";
    ClientCount = GoodsCount = 99;
    // The load has to write each of the globals spoiled above, also those without a stored row, as
    // they would otherwise carry over from one firm to the next.
    ASSERT_TRUE(d.LoadSettings());

    EXPECT_EQ(S(WarehouseEnabled), "T");
    EXPECT_EQ(S(MultiWarehouse), "N");
    EXPECT_EQ(S(LoginRequired), "N");
    EXPECT_EQ(PurchasePriceDecimals, 2);
    EXPECT_EQ(SalePriceDecimals, 2);
    EXPECT_EQ(S(PriceLevel1Name), "Podstawowa");
    EXPECT_EQ(S(PriceLevel4Name), "Walutowa");
    EXPECT_EQ(S(DomesticCurrency), "PLN");
    EXPECT_EQ(S(TaxationForm), "1");
    EXPECT_EQ(S(VatRrPercent), "7");
    // A firm set up today starts with the pre-2010 rates switched off (its seeded RRVAT row).
    EXPECT_EQ(S(VatPercent2010Basic), "");
    EXPECT_EQ(S(VatPercent2010Preferential), "");
    EXPECT_EQ(LoyaltyPointsFactor, 3.0);
    EXPECT_EQ(ConsignmentCommissionPercent, 25);
    EXPECT_EQ(ConsignmentDurationDays, 90);
    EXPECT_EQ(S(SyncRuleKL), "W");
    // The counters must fall from 99 to 0. Were they left alone, the firm would start with the
    // counts of the one opened before.
    EXPECT_EQ(ClientCount, 0);
    EXPECT_EQ(GoodsCount, 0);
    EXPECT_EQ(S(ShopSettings.value("PREF")), "ps_");
    EXPECT_EQ(S(ShopSettings.value("SV")), "23%");
    EXPECT_EQ(S(ShopSettings.value("MAG")), "1");

    // Settings without a global of their own are read through Text by their key. The last pair
    // shows that an empty text can be a default too.
    const struct {
        const char* key;
        const char* text;
    } texts[] = {{"KPKW", "T"},
                 {"KSK", "N"},
                 {"BOK", "T"},
                 {"ZEROWE", "T"},
                 {"NRKAT", "Nr katalogowy"},
                 {"KODV", "T"},
                 {"SZ", "13113222"},
                 {"UKREJ", "M"},
                 {"UKREJZ", "R"},
                 {"UKREJKP", "R"},
                 {"REJESTR", "<REJ>/<NR>/<ROK>/<MC>"},
                 {"REJESTRZ", "<REJ>/<NR>/<ROK>"},
                 {"DEFFA", "Nr wysyłki"},
                 {"RAMTOW", "T"},
                 {"RK", "RK"},
                 {"JEZKRAJ", ""}};
    // The key is printed with a mismatch, since the two compared texts alone would not tell which
    // setting is wrong.
    for (const auto& t : texts) EXPECT_EQ(S(d.Text(t.key)), t.text) << t.key;
    EXPECT_EQ(d.N1("AUTON"), 4);
    EXPECT_EQ(d.N1("PIECZ"), 20);
    // Tag reads one tagged part out of a setting that holds several values under a single key,
    // here the part PO of SERN.
    EXPECT_EQ(S(d.Tag("SERN", "PO")), "Potwierdzam przyjęcie urządzenia");
    EXPECT_EQ(S(d.AutoTakeOff()), "T");
    EXPECT_EQ(d.MarginMm("L"), 10);
    EXPECT_EQ(d.SearchMode(1), 3);

    // The VAT classes of the seeded rates; class 3 has "NP" and "ZW": the last by name wins.
    EXPECT_EQ(VatRateBasic, 23.0);
    EXPECT_EQ(S(VatLabelBasic), "23%");
    EXPECT_EQ(VatRatePreferential, 8.0);
    EXPECT_EQ(S(VatLabelExempt), "ZW");
    // The reduced class is today's 5 %: the 6 % of before 2011 is kept out of force.
    EXPECT_EQ(S(VatLabelReduced), "5%");
    EXPECT_EQ(VatRateReduced, 5.0);
    EXPECT_EQ(d.GetVatRatePercent("6%"), 6.0);  // old documents still read it
    QComboBox rates;
    d.FillVatRateCombo(&rates, "SV", QString(), false);
    QStringList offered;
    for (int i = 0; i < rates.count(); ++i) offered << rates.itemText(i);
    // Only the set of offered rates matters here, so the labels are sorted and the check does not
    // depend on the combo's own order.
    offered.sort();
    // "6%" is absent although the look-up above still answers 6.0 for it: a rate out of force is
    // no longer offered but stays readable.
    EXPECT_EQ(offered, (QStringList{"0%", "23%", "5%", "8%", "NP", "ZW"}));
}

// One load covers the ways a stored value is taken: used as it is, replaced by the default when
// out of range or unreadable, rounded, or cut out of a tagged text. The rows are all added before
// the load, since the session does not see later ones by itself.
TEST_P(TdaneDbTest, StoredSettingsReplaceTheDefaults) {
    Add({.id = "a1", .pole = "MAG2", .nazw = "T"});
    Add({.id = "a2", .pole = "ZAKD", .nazw = "", .n1 = 4});
    Add({.id = "a3", .pole = "SPD", .nazw = "", .n1 = 5});  // not 2, 4 or 6: 2
    Add({.id = "a4", .pole = "CS1", .nazw = "Netto A"});
    // One row carries two settings: Nazw gives the domestic currency and N1 the taxation form.
    Add({.id = "a5", .pole = "WALKRAJ", .nazw = "EUR", .n1 = 3});
    // The seeded row has to go first. With two live rows under this key, the result would depend
    // on which of them the session finds.
    ASSERT_EQ(ExecSql("DELETE FROM " + Tab("defs") + " WHERE Pole = ?", {"RRVAT"}), 1);
    // Three rates share this row: Nazw is the VAT RR percent, N1 the basic rate from before 2010
    // and F1 the preferential one. N1 = 100 turns its rate off and leaves an empty text, while F1
    // = 0 falls back to "7".
    Add({.id = "a6", .pole = "RRVAT", .nazw = "6,5", .n1 = 100, .f1 = 0});
    Add({.id = "a7", .pole = "PKTROZL", .nazw = "", .f1 = 2.6});
    // Shows the separate treatment of each tag: 30 and 4 are taken, 0 leaves the withdrawal cost
    // at 5, and "abc" leaves the duration at 90.
    Add({.id = "a8",
         .pole = "KOMIS",
         .nazw = "",
         .nazw4 = "<PROW>30</PROW><KWYC>0</KWYC><CZAS>abc</CZAS><PMAX>4</PMAX>"});
    // An empty tag counts as not set: KL becomes "P", but TO keeps its default "W".
    Add({.id = "a9", .pole = "SYNCDEF", .nazw = "<KL>P</KL><TO></TO>"});
    // The running counters live together in one tagged text. The cash amount is written with a
    // decimal comma, so "15,5" must be read as 15.5.
    Add({.id = "b1",
         .pole = "INFO",
         .nazw = "",
         .nazw4 = "<ikli>12</ikli><itow>7</itow><ikkom>3</ikkom><ikasa>15,5</ikasa>"});
    // The station name is compared with this computer's name as the session knows it (another
    // test of the same run may have set it).
    const QString computer = ThisComputerName.isEmpty() ? GetComputerNameText() : ThisComputerName;
    // Stored in capitals on purpose: the comparison of station names must ignore case, or this
    // computer would not be taken for the fiscal print station.
    Add({.id = "b2", .pole = "DFSIEC", .nazw = computer.toUpper()});
    Add({.id = "b3", .pole = "PALEN", .nazw = "", .n1 = 32});
    // The empty NR tag falls back to the built-in label, unlike a stored empty Nazw, which is kept
    // as it is (see NRKAT below).
    Add({.id = "b4", .pole = "SERN", .nazw = "", .nazw4 = "<MO>Urządzenie</MO><NR></NR>"});
    // Margins become whole millimetres by rounding: "12,6" gives 13. Both a stored 0, as for T,
    // and a tag that is missing, as for B, give 10.
    Add({.id = "b5", .pole = "MARGIN", .nazw = "<L>12,6</L><T>0</T>"});
    Add({.id = "b6", .pole = "NB", .nazw = "B", .n1 = 1});
    Add({.id = "b7", .pole = "CZYLOG", .nazw = "T"});
    // The password is stored in the form StorePassword gives it, and the load has to turn it back:
    // ShopSettings holds the plain text.
    Add({.id = "b8",
         .pole = "PSKLEP",
         .nazw = "",
         .nazw4 = "<HAS>" + StorePassword("tajne") + "</HAS><PREF>sk_</PREF>"});
    Add({.id = "b9", .pole = "KB", .nazw = "11 2222", .pole2 = "N", .nazw2 = "Bank B"});
    // Pole2 = "T" marks the default account. It is added after the other one and still has to
    // supply the number, bank name and SWIFT code of the defaults.
    Add({.id = "c1",
         .pole = "KB",
         .nazw = "33 4444",
         .pole2 = "T",
         .nazw2 = "Bank A",
         .nazw3 = "BANKPLPW"});
    Add({.id = "c2", .pole = "NRKAT", .nazw = ""});  // a stored empty text is kept
    Add({.id = "c3", .pole = "NETKONTO", .nazw = "konto"});
    // The database name is put together from two settings, this prefix first and then the account:
    // "baza_" and "konto" give "baza_konto".
    Add({.id = "c4", .pole = "NETBAZA", .nazw = "baza_"});
    Add({.id = "c5", .pole = "NETHASLO", .nazw = StorePassword("pw")});
    Add({.id = "c6", .pole = "SKLEP", .nazw = "", .nazw4 = "<MAG>2</MAG><RC>3</RC>"});
    ASSERT_TRUE(d.LoadSettings());

    EXPECT_EQ(S(MultiWarehouse), "T");
    EXPECT_EQ(PurchasePriceDecimals, 4);
    EXPECT_EQ(SalePriceDecimals, 2);
    EXPECT_EQ(S(PriceLevel1Name), "Netto A");
    EXPECT_EQ(S(DomesticCurrency), "EUR");
    EXPECT_EQ(S(TaxationForm), "3");
    EXPECT_EQ(S(VatRrPercent), "6,5");
    EXPECT_EQ(S(VatPercent2010Basic), "");          // 100: not offered
    EXPECT_EQ(S(VatPercent2010Preferential), "7");  // 0: the default
    EXPECT_EQ(LoyaltyPointsFactor, 3.0);            // 2.6 rounded
    EXPECT_EQ(ConsignmentCommissionPercent, 30);
    EXPECT_EQ(ConsignmentWithdrawalCostPercent, 5);  // 0 keeps the built-in value
    EXPECT_EQ(ConsignmentDurationDays, 90);          // not a number
    EXPECT_EQ(ConsignmentMaxReductions, 4);
    EXPECT_EQ(S(SyncRuleKL), "P");
    EXPECT_EQ(S(SyncRuleTO), "W");
    EXPECT_EQ(ClientCount, 12);
    EXPECT_EQ(GoodsCount, 7);
    EXPECT_EQ(ConsignmentGoodsCounter, 3);
    EXPECT_DOUBLE_EQ(CashOnHandCounter, 15.5);
    EXPECT_EQ(S(IsFiscalPrintStation), "T");
    EXPECT_EQ(ReceiptNameLength, 32);
    EXPECT_EQ(S(d.Tag("SERN", "MO")), "Urządzenie");
    EXPECT_EQ(S(d.Tag("SERN", "NR")), "Nr rejestrac.");
    EXPECT_EQ(d.MarginMm("L"), 13);
    EXPECT_EQ(d.MarginMm("T"), 10);
    EXPECT_EQ(d.MarginMm("B"), 10);
    EXPECT_EQ(S(SalePriceBasis), "B");
    EXPECT_EQ(ProfitabilityBasis, 1);
    EXPECT_EQ(S(LoginRequired), "T");
    EXPECT_EQ(S(ShopSettings.value("HAS")), "tajne");
    EXPECT_EQ(S(ShopSettings.value("PREF")), "sk_");
    EXPECT_EQ(S(DefaultBankAccount), "33 4444");
    EXPECT_EQ(S(DefaultBankName), "Bank A");
    EXPECT_EQ(S(DefaultBankSwift), "BANKPLPW");
    EXPECT_EQ(S(d.Text("NRKAT")), "");
    EXPECT_EQ(S(NetSettings.NETNAZWBAZA), "baza_konto");
    EXPECT_EQ(S(NetSettings.NETHASLO), "pw");
    EXPECT_EQ(S(ShopList.MAG), "2");
    EXPECT_EQ(ShopList.RC, 3);
}

// The cache must match the live rows one for one, and the positions of the sub-items are fixed,
// because callers read them by number.
TEST_P(TdaneDbTest, LvKeepsEveryLiveRowWithItsSubItemsInTheFixedOrder) {
    // A cancelled row of the same dictionary, to show that the load leaves it out.
    Add({.id = "x1", .pole = "GT", .nazw = "Gone", .anul = "T"});
    Add({.id = "x2",
         .pole = "GT",
         .nazw = "Narzędzia",
         .nazw2 = "d2",
         .nazw3 = "d3",
         .nazw4 = "d4",
         .n1 = 0,
         .f1 = -1,
         .f2 = 12.5});
    ASSERT_TRUE(d.LoadSettings());

    // Counts all live rows of the table, seeded ones included, so a row that the load dropped or
    // doubled changes the comparison.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM " + Tab("defs") + " WHERE Anul <> ?", {"T"}),
              qint64(d.LV.size()));
    EXPECT_FALSE(d.FindEntry("GT", "Gone"));
    const DictionaryEntry* e = d.FindEntry("GT", "Narzędzia");
    ASSERT_TRUE(e);
    // Positions to rely on: N1 is 0, ID is 1, Nazw2 is 3, Pole2 is 4, F1 and F2 are 5 and 6, Pole
    // is 8, and Nazw3 and Nazw4 close the list. Numbers are written with a dot and without
    // trailing zeros, so 12.5 stays "12.5".
    EXPECT_EQ(e->SubItems(),
              (QStringList{"0", "x2", "T", "d2", "N", "-1", "12.5", "0", "GT", "d3", "d4"}));
    const DictionaryEntry* sv = d.FindEntry("SV", "23%");
    ASSERT_TRUE(sv);
    EXPECT_EQ(S(sv->SubItem(0)), "2");
    // The rate is held in F1 and shows as "23", not "23.0"; code that compares these texts depends
    // on that form.
    EXPECT_EQ(S(sv->SubItem(5)), "23");

    // N1 descending first: the register with the highest kind index leads.
    for (int i = 1; i < d.LV.size(); ++i) EXPECT_GE(d.LV[i - 1].N1Value(), d.LV[i].N1Value()) << i;
}

// Loading the settings also repairs data: a VAT row with the label or the rate of 23 % goes to
// class 2, and one of 8 % to class 1. The corrected class must reach both the cache and the table.
TEST_P(TdaneDbTest, VatRowsOfTheRates23And8AreMovedToTheirClasses) {
    ASSERT_EQ(ExecSql("DELETE FROM " + Tab("defs") + " WHERE Pole = ?", {"SV"}), 1);
    // Each case gives the class as stored and as expected after the load. "VAT23" with rate 23 and
    // class 0 moves to 2 by its rate alone; "23%" with rate 0 and class 3 moves there by its label
    // alone.
    const struct {
        const char* id;
        const char* label;
        double rate;
        int stored, expected;
    } cases[] = {
        {"v1", "23%", 23, 4, 2},    // label and rate
        {"v2", "VAT23", 23, 0, 2},  // the rate alone
        {"v3", "23%", 0, 3, 2},     // the label alone
        {"v4", "8%", 8, 2, 1},     {"v5", "OSIEM", 8, 4, 1},
        {"v6", "8%", 0, 0, 1},     {"v7", "23%", 23, 2, 2},  // already right
        {"v8", "5%", 5, 4, 4},                               // other rates keep their class
        {"v9", "7%", 7, 1, 1},
    };
    for (const auto& c : cases)
        Add({.id = c.id, .pole = "SV", .nazw = c.label, .n1 = c.stored, .f1 = c.rate});
    ASSERT_TRUE(d.LoadSettings());
    for (const auto& c : cases) {
        // Found by ID, as three of the cases share the label "23%" and a search by name could
        // return the wrong one.
        const auto it = std::find_if(d.LV.cbegin(), d.LV.cend(),
                                     [&](const DictionaryEntry& e) { return e.ID == c.id; });
        ASSERT_NE(it, d.LV.cend()) << c.id;
        EXPECT_EQ(it->N1Value(), c.expected) << c.id << " in the session";
        // Read from the table again, so that a change made only in the session's memory does not
        // pass.
        EXPECT_EQ(QueryValue("SELECT N1 FROM " + Tab("defs") + " WHERE ID = ?", {c.id}).toInt(),
                  c.expected)
            << c.id << " in the database";
    }
    // Row v8 is the one case left in class 4 after the rewrite, so the reduced rate and its label
    // come from it.
    EXPECT_EQ(VatRateReduced, 5.0);
    EXPECT_EQ(S(VatLabelReduced), "5%");
    EXPECT_EQ(S(VatLabelZero), "0%");  // no row of class 0: the built-in label
}

// Two rows of class 2 compete here. "21%" is inserted after "22%" and yet 22 wins, so the order of
// insertion does not decide.
TEST_P(TdaneDbTest, TheRateAndLabelOfAClassAreThoseOfItsLastRow) {
    ASSERT_EQ(ExecSql("DELETE FROM " + Tab("defs") + " WHERE Pole = ?", {"SV"}), 1);
    Add({.id = "v1", .pole = "SV", .nazw = "22%", .n1 = 2, .f1 = 22});
    Add({.id = "v2", .pole = "SV", .nazw = "21%", .n1 = 2, .f1 = 21});
    Add({.id = "v3", .pole = "SV", .nazw = "3%", .n1 = 4, .f1 = 3});
    ASSERT_TRUE(d.LoadSettings());
    EXPECT_EQ(VatRateBasic, 22.0);
    EXPECT_EQ(S(VatLabelBasic), "22%");
    EXPECT_EQ(VatRateReduced, 3.0);
    EXPECT_EQ(S(ShopSettings.value("SV")), "22%");  // the shop's default follows the basic label
}

// Walks the setting writer through its three situations: no row for the key, one live row, and
// several of them. In each case exactly one live row must be left, because readers expect a single
// value.
TEST_P(TdaneDbTest, SaveSettingAppendsUpdatesAndCollapsesDuplicates) {
    ASSERT_TRUE(d.LoadSettings());
    const QString defs = Tab("defs");

    // A new key: one row with every column the writer owns.
    ASSERT_TRUE(d.SaveSetting("AUTON", "T", "6", "1,5"));
    TDataSet ds;
    ASSERT_TRUE(OpenQuery(ds, "SELECT * FROM " + defs + " WHERE Pole = ?", {"AUTON"}));
    // Remembered so that the second save can be shown to change this very row instead of replacing
    // it.
    const QString id = ds.Str("ID");
    EXPECT_TRUE(id.startsWith("AUTON.")) << S(id);
    EXPECT_EQ(S(ds.Str("Pole2")), "N");
    EXPECT_EQ(S(ds.Str("Nazw")), "T");
    EXPECT_EQ(ds.Int("N1"), 6);
    EXPECT_DOUBLE_EQ(ds.Float("F1"), 1.5);
    EXPECT_EQ(S(ds.Str("Akt") + ds.Str("Anul")), "TN");
    EXPECT_EQ(ds.Int("Wers"), 0);
    // Moving past the first row and finding the end proves that a single row was written.
    ds.Next();
    EXPECT_TRUE(ds.Eof());
    ds.Close();
    // The session's copy follows at once.
    EXPECT_EQ(S(d.Text("AUTON")), "T");
    EXPECT_EQ(d.N1("AUTON"), 6);

    // The one live row is updated in place; Nazw2 and Nazw3 are emptied.
    ASSERT_EQ(ExecSql("UPDATE " + defs + " SET Nazw2 = ?, Nazw3 = ? WHERE ID = ?", {"a", "b", id}),
              1);
    // Without further arguments the writer does not keep the old numbers: the 6 stored above
    // becomes 0.
    ASSERT_TRUE(d.SaveSetting("AUTON", "N"));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM " + defs + " WHERE Pole = ?", {"AUTON"}), 1);
    ASSERT_TRUE(OpenQuery(ds, "SELECT * FROM " + defs + " WHERE Pole = ?", {"AUTON"}));
    EXPECT_EQ(S(ds.Str("ID")), S(id));
    EXPECT_EQ(S(ds.Str("Nazw") + "|" + ds.Str("Nazw2") + "|" + ds.Str("Nazw3")), "N||");
    EXPECT_EQ(ds.Int("N1"), 0);  // an empty integer text is 0
    ds.Close();

    // Several live rows: all go (an exchanged one stays, cancelled), one new row takes the value.
    Add({.id = "g1", .pole = "GRD", .nazw = "T"});
    // Wers = 3 marks this row as one already exchanged with other places. It must be cancelled and
    // not deleted, while its duplicates with Wers 0 can disappear.
    Add({.id = "g2", .pole = "GRD", .nazw = "N", .wers = 3});
    Add({.id = "g3", .pole = "GRD", .nazw = "T"});
    ASSERT_TRUE(d.SaveSetting("GRD", "N"));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM " + defs + " WHERE Pole = ? AND Anul <> ?", {"GRD", "T"}),
              1);
    // The rows that were never exchanged are gone from the table itself, not merely cancelled.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM " + defs + " WHERE ID IN (?, ?)", {"g1", "g3"}), 0);
    EXPECT_EQ(QueryValue("SELECT Anul FROM " + defs + " WHERE ID = ?", {"g2"}).toString(), "T");
    EXPECT_EQ(QueryValue("SELECT Nazw FROM " + defs + " WHERE Pole = ? AND Anul <> ?", {"GRD", "T"})
                  .toString(),
              "N");
}

// A save updates the cached dictionary at once, but the globals derived from it change only when
// the last argument asks for a reload. Callers that depend on such a global must pass true.
TEST_P(TdaneDbTest, SaveSettingReloadsTheSessionValuesOnlyWhenAsked) {
    ASSERT_TRUE(d.LoadSettings());
    ASSERT_TRUE(d.SaveSetting("MAG", "N"));
    // The global still holds the loaded value, while Text below already answers with the saved
    // one.
    EXPECT_EQ(S(WarehouseEnabled), "T");
    EXPECT_EQ(S(d.Text("MAG")), "N");
    ASSERT_TRUE(d.SaveSetting("MAG", "N", {}, {}, true));
    EXPECT_EQ(S(WarehouseEnabled), "N");
    EXPECT_TRUE(d.FindEntry("MAG", "N"));
}

// The memo writer touches Nazw4 and leaves Nazw alone, in contrast to SaveSetting, which
// overwrites Nazw and empties Nazw2 and Nazw3.
TEST_P(TdaneDbTest, SaveSettingMemoWritesTheLongTextAndKeepsTheText) {
    Add({.id = "w1", .pole = "WYSTDANE", .nazw = "keep"});
    ASSERT_TRUE(d.LoadSettings());
    // With its tags the text has 327 characters, and the short KLNR tag stands at the end, so a
    // value cut on its way to the table would lose it.
    const QString text = QString("<GIOS>") + QString(300, QChar('x')) + "</GIOS><KLNR>T</KLNR>";
    ASSERT_TRUE(d.SaveSettingMemo("WYSTDANE", text, "0", "0", true));
    TDataSet ds;
    ASSERT_TRUE(
        OpenQuery(ds, "SELECT Nazw, Nazw4 FROM " + Tab("defs") + " WHERE Pole = ?", {"WYSTDANE"}));
    EXPECT_EQ(S(ds.Str("Nazw")), "keep");
    EXPECT_EQ(S(ds.Str("Nazw4")), S(text));
    EXPECT_EQ(S(d.Tag("WYSTDANE", "KLNR")), "T");
}

TEST_P(TdaneDbTest, AFailedSaveShowsTheErrorAndAnswersFalse) {
    // Closing the connection makes the write fail on each engine alike.
    dm_->Close();
    EXPECT_FALSE(d.SaveSetting("MAG", "N"));
    // Fatal, because the next check reads the last notice and needs one to exist.
    ASSERT_EQ(TestUi().notices.size(), 1);
    EXPECT_TRUE(TestUi().LastNotice().startsWith("Nie zapisano ustawienia MAG"))
        << S(TestUi().LastNotice());
}

// ---- Combo fillers -----------------------------------------------------------------------------

TEST_P(TdaneDbTest, DictionaryCombosAreFilledWithoutRunningTheirChangeAction) {
    ASSERT_TRUE(EnsureDefaultCurrencies());
    Add({.id = "m2", .pole = "MG", .nazw = "2", .nazw2 = "Hurtownia"});
    Add({.id = "m3", .pole = "MG", .nazw = "3", .nazw2 = "Sklep"});
    // Assignments to a user are dictionary rows too: Pole2 names the user, and Nazw the warehouse
    // (MAGUZ) or the agent (AKWUZ).
    Add({.id = "u1", .pole = "MAGUZ", .nazw = "3", .pole2 = "jan"});
    Add({.id = "u2", .pole = "AKWUZ", .nazw = "Kowalski", .pole2 = "jan"});
    ASSERT_TRUE(d.LoadSettings());

    WatchedCombo units;
    // The last argument asks for an empty entry at the top, which leaves the choice of the default
    // entry untouched.
    d.FillDictionaryCombo(&units.combo, "JM", "", true);
    EXPECT_EQ(Items(units.combo), (QStringList{"", "kg", "m2", "m3", "mb", "szt"}));
    EXPECT_EQ(S(units.combo.currentText()), "szt");  // the default entry
    EXPECT_EQ(units.changes, 0);

    WatchedCombo currencies;
    d.FillDictionaryCombo(&currencies.combo, "SW");
    EXPECT_EQ(Items(currencies.combo), (QStringList{"USD", "EUR", "PLN"}));  // codes, cache order
    EXPECT_EQ(S(currencies.combo.currentText()), "PLN");
    // Without a default currency "PLN" is chosen, not the first.
    ASSERT_EQ(ExecSql("UPDATE " + Tab("defs") + " SET Pole2 = ? WHERE Pole = ?", {"N", "SW"}), 1);
    ASSERT_TRUE(d.LoadSettings());
    d.FillDictionaryCombo(&currencies.combo, "SW");
    EXPECT_EQ(S(currencies.combo.currentText()), "PLN");
    EXPECT_EQ(currencies.changes, 0);

    // The warehouses of a user who has some; all of them for a user who has none.
    WatchedCombo stores;
    // The assignments are kept in the session and used by the next warehouse fill, so they have to
    // be loaded before it and again whenever the user changes.
    d.LoadUserAssignments("jan");
    EXPECT_EQ(S(d.UserAgent), "Kowalski");
    d.FillDictionaryCombo(&stores.combo, "MG");
    EXPECT_EQ(Items(stores.combo), QStringList{"3"});
    // A user without assignment rows must also lose those of the previous user, or "ewa" would
    // still be limited to warehouse 3.
    d.LoadUserAssignments("ewa");
    d.FillDictionaryCombo(&stores.combo, "MG");
    EXPECT_EQ(Items(stores.combo), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(S(stores.combo.currentText()), "1");  // no default: the first
    EXPECT_EQ(stores.changes, 0);

    // VAT: the dictionary's labels, then the pre-2010 rates while they are offered (a new firm
    // starts with them off).
    WatchedCombo vat;
    d.FillVatRateCombo(&vat.combo);
    EXPECT_FALSE(Items(vat.combo).contains("22%"));
    // N1 = 22 and F1 = 7 switch the two old rates on. The reload is needed because the combo takes
    // them from globals that only a load of the settings refreshes.
    ASSERT_TRUE(d.SaveSetting("RRVAT", "7", "22", "7", true));
    d.FillVatRateCombo(&vat.combo);
    QStringList labels = Items(vat.combo);
    EXPECT_EQ(S(vat.combo.currentText()), "23%");
    ASSERT_GE(labels.size(), 2);
    // The old rates are appended after the dictionary's own labels, so the last two entries are
    // compared instead of the whole list.
    EXPECT_EQ(labels.mid(labels.size() - 2), (QStringList{"22%", "7%"}));
    // 100 is the value that switches a rate off; both disappear from the next fill.
    ASSERT_TRUE(d.SaveSetting("RRVAT", "7", "100", "100", true));
    d.FillVatRateCombo(&vat.combo);
    EXPECT_FALSE(Items(vat.combo).contains("22%"));
    EXPECT_EQ(vat.changes, 0);

    WatchedCombo groups;
    Add({.id = "t1", .pole = "GT", .nazw = "Farby"});
    ASSERT_TRUE(d.LoadSettings());
    // With true the list begins with two fixed entries, one for all and one for those without a
    // group; with false it holds the dictionary alone.
    d.FillFilterCombo(&groups.combo, "GT", true);
    EXPECT_EQ(Items(groups.combo), (QStringList{"* WSZYSTKIE", "* NIE PRZYPISANE", "Farby"}));
    d.FillFilterCombo(&groups.combo, "GT", false);
    EXPECT_EQ(Items(groups.combo), QStringList{"Farby"});
    EXPECT_EQ(groups.changes, 0);

    QListWidget checks;
    // This entry is there before the fill. The count of 5 below shows that the units are not added
    // to the old content, which would give 6.
    checks.addItem("kg");
    d.FillCheckListFromDictionary(&checks, "JM");
    EXPECT_EQ(checks.count(), 5);
    EXPECT_EQ(checks.item(1)->checkState(), Qt::Unchecked);
}

// In a register row Nazw is its name, Nazw2 its document kind and Nazw3 its owner. A register with
// an owner is offered to that user alone, one without an owner to everybody.
TEST_P(TdaneDbTest, RegisterCombosOfferTheUsersOwnAndTheSharedRegistersOfTheKinds) {
    Add({.id = "r1", .pole = "RF", .nazw = "FVJ", .nazw2 = "VAT", .nazw3 = "jan"});
    Add({.id = "r2", .pole = "RF", .nazw = "FVE", .nazw2 = "VAT", .nazw3 = "ewa"});
    Add({.id = "r3", .pole = "RF", .nazw = "KZK", .nazw2 = "KZK"});
    Add({.id = "r4", .pole = "RF", .nazw = "ZU", .nazw2 = "ZAU"});
    ASSERT_TRUE(d.LoadSettings());

    WatchedCombo c;
    CurrentUserAlias = "jan";
    d.FillRegisterCombo(&c.combo, "VAT");
    // "FVE" belongs to ewa and is left out, while the seeded "FV" has no owner and stays.
    EXPECT_EQ(Items(c.combo), (QStringList{"FV", "FVJ"}));
    EXPECT_EQ(S(c.combo.currentText()), "FVJ");  // the user's own before the default
    // The same call for a user who owns no register: the choice falls back to the shared one.
    CurrentUserAlias = "adam";
    d.FillRegisterCombo(&c.combo, "VAT");
    EXPECT_EQ(Items(c.combo), QStringList{"FV"});
    EXPECT_EQ(S(c.combo.currentText()), "FV");
    // A register's kind is found inside the kinds text.
    d.FillRegisterCombo(&c.combo, "KZK");
    EXPECT_EQ(Items(c.combo), (QStringList{"KZ", "KZK"}));
    // Several kinds are passed in one text. The register ZU is found because its kind ZAU occurs
    // in that text.
    d.FillRegisterCombo(&c.combo, "ZAT$ZAU$ZAK");
    EXPECT_EQ(Items(c.combo), (QStringList{"ZAT", "ZU"}));
    // The suffix becomes part of the name shown, so code that takes the register from the combo
    // gets "PAR/A" and not "PAR".
    DocumentNumberSuffix = "/A";
    d.FillRegisterCombo(&c.combo, "PAR");
    EXPECT_EQ(Items(c.combo), QStringList{"PAR/A"});
    // An unknown kind empties the combo instead of leaving the previous entries, and that too
    // happens without a signal.
    d.FillRegisterCombo(&c.combo, "XYZ");
    EXPECT_EQ(c.combo.count(), 0);
    EXPECT_EQ(c.changes, 0);
}

// The users differ in level, state and kind so that each filter has somebody to leave out. "anna"
// and "edek" keep the kind H and are therefore no representatives.
TEST_P(TdaneDbTest, UserCombosTakeTheLevelsStateAndRepresentatives) {
    AddUser("anna", "0", "A");
    AddUser("bob", "2", "A", "P");
    AddUser("cyryl", "3", "A", "P");
    AddUser("dawid", "4", "N", "P");
    AddUser("edek", "5", "A");
    ASSERT_TRUE(d.LoadUsers());
    EXPECT_EQ(d.LVu.size(), 5);
    // The alias is looked up without regard to case: "BOB" finds the user stored as "bob".
    EXPECT_EQ(S(d.GetUserId("BOB")), "U.bob");
    EXPECT_EQ(S(d.LVu[1].SubItem(5)), "2");

    WatchedCombo c;
    d.FillUserCombo(&c.combo, "2", true, "A", "5");
    EXPECT_EQ(Items(c.combo), (QStringList{"", "anna", "bob", "edek"}));
    d.FillUserCombo(&c.combo, "3", false);
    EXPECT_EQ(Items(c.combo), QStringList{"cyryl"});
    // An empty level means no filter on levels, and no state is given, so even "dawid" with the
    // state "N" is listed.
    d.FillUserCombo(&c.combo, "", false);
    EXPECT_EQ(c.combo.count(), 5);

    // The level of the logged-in user limits the second representative list below: "dawid" has
    // level 4, which is not below 4, and drops out.
    CurrentUserLevel = 4;
    d.FillRepresentativeCombo(&c.combo, "2345", true, true, false);
    // "edek" has level 5, which is among the levels asked for, but his kind is H and not P, so he
    // is missing.
    EXPECT_EQ(Items(c.combo), (QStringList{"", "bob", "cyryl"}));
    d.FillRepresentativeCombo(&c.combo, "2345", false, false, true);
    EXPECT_EQ(Items(c.combo), (QStringList{"bob", "cyryl"}));  // below the user's own level
    EXPECT_EQ(c.changes, 0);
}

// ---- Look-ups ----------------------------------------------------------------------------------

TEST_P(TdaneDbTest, LookUpsAnswerFromTheCachedDictionaries) {
    Add({.id = "k1",
         .pole = "KB",
         .nazw = "PL61 1090",
         .nazw2 = "Bank Zachodni",
         .nazw3 = "WBKPPLPP"});
    Add({.id = "k2", .pole = "KB", .nazw = "PL99 0000", .pole2 = "T", .nazw2 = "Bank B"});
    Add({.id = "p1", .pole = "PR", .nazw = "Acme", .f2 = 17});
    Add({.id = "p2", .pole = "PR", .nazw = "Bez", .f2 = 0});
    Add({.id = "s1", .pole = "SV", .nazw = "5%", .n1 = 4, .f1 = 5});
    ASSERT_TRUE(d.LoadSettings());

    EXPECT_EQ(S(d.GetBankName("PL61 1090")), "Bank Zachodni");
    // One different digit is enough for no answer: an empty text, not an error.
    EXPECT_EQ(S(d.GetBankName("PL61 1091")), "");
    EXPECT_EQ(S(d.GetBankTagged("PL61 1090")), "<B>Bank Zachodni</B><S>WBKPPLPP</S>");
    EXPECT_TRUE(d.IsBankAccount("PL99 0000"));
    // The beginning of a stored number does not count as the account.
    EXPECT_FALSE(d.IsBankAccount("PL99"));
    WatchedCombo accounts;
    d.FillBankAccountCombo(&accounts.combo);
    EXPECT_EQ(accounts.combo.count(), 2);
    // The account marked with Pole2 = "T" is chosen although it was added second.
    EXPECT_EQ(S(accounts.combo.currentText()), "PL99 0000");
    EXPECT_EQ(accounts.changes, 0);

    EXPECT_EQ(S(d.GetWarehouseName("1")), "Magazyn nr 1");
    EXPECT_EQ(S(d.GetRegisterDocumentKinds("FV")), "VAT");

    EXPECT_EQ(d.GetDictionaryNumber2("PR", "Acme"), 17);
    // A stored 0 is answered as 0, which callers must keep apart from the -1 that stands for an
    // entry not found.
    EXPECT_EQ(d.GetDictionaryNumber2("PR", "Bez"), 0);
    EXPECT_EQ(d.GetDictionaryNumber2("PR", "acme"), -1);  // names compared exactly
    // Changes the cached number only. The table still holds 0 afterwards, so the next load of the
    // settings would bring back the old value.
    d.SetDictionaryNumber2Cached("PR", "Bez", "41");
    EXPECT_EQ(d.GetDictionaryNumber2("PR", "Bez"), 41);
    EXPECT_EQ(QueryValue("SELECT F2 FROM " + Tab("defs") + " WHERE ID = ?", {"p2"}).toInt(), 0);

    // Labels map to a percent and a class. "22%" and "7%" are answered with class 4, while a label
    // nobody knows, such as "17%", and the empty one give 0 percent together with class 2, so the
    // percent alone cannot tell them from "0%" or "ZW".
    const struct {
        const char* label;
        double percent;
        int kind;
    } vat[] = {{"23%", 23, 2}, {"8%", 8, 1}, {"5%", 5, 4},  {"ZW", 0, 3}, {"0%", 0, 0},
               {"22%", 22, 4}, {"7%", 7, 4}, {"17%", 0, 2}, {"", 0, 2}};
    for (const auto& v : vat) {
        EXPECT_EQ(d.GetVatRatePercent(v.label), v.percent) << v.label;
        EXPECT_EQ(d.GetVatRateKind(v.label), v.kind) << v.label;
    }
}

// Calling it repeatedly must not add a second row, whether the register was created a moment ago
// or came with the seeded dictionaries.
TEST_P(TdaneDbTest, EnsureDocumentRegisterAddsAMissingRegisterOnceAndReloads) {
    ASSERT_TRUE(d.LoadSettings());
    ASSERT_TRUE(d.EnsureDocumentRegister("PZ", "PZM"));
    ASSERT_TRUE(d.EnsureDocumentRegister("PZ", "PZM"));
    ASSERT_TRUE(d.EnsureDocumentRegister("VAT", "FV"));  // the seeded one is there already
    EXPECT_EQ(Count("SELECT COUNT(*) FROM " + Tab("defs") + " WHERE Pole = ? AND Nazw = ?",
                    {"RF", "PZM"}),
              1);
    EXPECT_EQ(
        Count("SELECT COUNT(*) FROM " + Tab("defs") + " WHERE Pole = ? AND Nazw = ?", {"RF", "FV"}),
        1);
    WatchedCombo c;
    // Filled without another load in between: the new register is visible only because adding it
    // refreshed the session's cache.
    d.FillRegisterCombo(&c.combo, "PZ");
    EXPECT_EQ(Items(c.combo), QStringList{"PZM"});
}

TEST_P(TdaneDbTest, WriteJournalAppendsOneRowForTheUser) {
    // The journal takes the user from this global and not from an argument; it ends up in the
    // column UZ.
    CurrentUserAlias = "jan";
    ASSERT_TRUE(d.WriteJournal("R.1", "BUF", "U", "REZ/1/2024"));
    TDataSet ds;
    ASSERT_TRUE(OpenQuery(ds, "SELECT * FROM " + Tab("dziennik")));
    // The stamp consists of eight digits for the date, an underscore and six digits for the time,
    // a fixed width that sorts by time as plain text.
    EXPECT_TRUE(QRegularExpression("^\\d{8}_\\d{6}$").match(ds.Str("Data")).hasMatch())
        << S(ds.Str("Data"));
    EXPECT_EQ(S(ds.Str("Typ") + "|" + ds.Str("Oper") + "|" + ds.Str("UZ") + "|" + ds.Str("Opis")),
              "BUF|U|jan|REZ/1/2024");
    EXPECT_EQ(S(ds.Str("Anul") + ds.Str("Akt")), "NT");
    EXPECT_EQ(S(ds.Str("IDdok")), "");  // the record identifier is not stored
    EXPECT_FALSE(ds.Str("ID").isEmpty());
    ds.Next();
    EXPECT_TRUE(ds.Eof());
}

// ---- Reminders and the session -----------------------------------------------------------------

struct FakeReminderWindow : ReminderWindow {
    bool shown = false;
    QList<ReminderNotice> notices;
    bool IsShown() const override { return shown; }
    void ShowReminder(const ReminderNotice& n) override {
        notices << n;
        shown = true;
    }
};

// Loading picks the reminders up to the end of the given day, and showing then releases them one
// by one when their minute has come. Date and time are passed in, so the result does not depend on
// the clock.
TEST_P(TdaneDbTest, DueRemindersAreShownOneAtATimeWhenTheirTimeHasCome) {
    const QDate today(2024, 5, 10);
    const QString day = "20240510";
    // The date is a text of twelve digits, year to minute, such as 202405102300. A non-empty Ro
    // means the reminder is done, and Anul = "T" that it is cancelled.
    auto add = [&](const QString& id, const QString& dat, const QString& ro, const QString& anul) {
        ASSERT_EQ(InsertRow("kom", {{"ID", id},
                                    {"DatO", dat},
                                    {"AlN", "ewa"},
                                    {"Alias", "KLIENT " + id},
                                    {"Tekst", "<b>" + id + "</b>"},
                                    {"Ro", ro},
                                    {"Anul", anul},
                                    {"Wers", 0}}),
                  1)
            << S(LastExecError);
    };
    // Inserted latest first, so the order checked below must come from sorting by date and not
    // from insertion.
    add("late", day + "2300", "", "N");
    add("early", day + "0930", "", "N");
    add("old", "202405011200", "", "N");
    add("tomorrow", "202405110800", "", "N");
    add("done", day + "0800", "x", "N");
    add("gone", day + "0800", "", "T");
    ASSERT_TRUE(d.LoadDueReminders(today));
    // Three of six remain: the next day's, the done one and the cancelled one are left out, while
    // the overdue one of 1 May is kept.
    ASSERT_EQ(d.DueReminderCount, 3);
    EXPECT_EQ(S(d.LVb[0].ID + "," + d.LVb[1].ID + "," + d.LVb[2].ID), "old,early,late");
    EXPECT_EQ(S(d.LVb[1].SubItem(3)), "early");

    FakeReminderWindow w;
    const QDateTime noon(today, QTime(12, 0));
    EXPECT_FALSE(d.ShowNextReminder(noon));  // no window yet
    d.SetReminderWindow(&w);
    ASSERT_TRUE(d.ShowNextReminder(noon));
    ASSERT_EQ(w.notices.size(), 1);
    const ReminderNotice& n = w.notices[0];
    EXPECT_EQ(S(n.Caption), "Przypominacz od ewa");
    EXPECT_EQ(S(n.Title),
              S("Przypominacz od ewa  na dn. " + StoredStampToLongText("202405011200")));
    EXPECT_EQ(S(n.ClientAlias + "|" + n.Html + "|" + n.ID), "KLIENT old|<b>old</b>|old");
    EXPECT_FALSE(d.ShowNextReminder(noon));  // the window is still shown
    // Acts as the user closing the window; until then the call above answers false and shows
    // nothing.
    w.shown = false;
    EXPECT_TRUE(d.ShowNextReminder(noon));  // "early"
    w.shown = false;
    EXPECT_FALSE(d.ShowNextReminder(noon));  // "late" is due at 23:00
    EXPECT_TRUE(d.ShowNextReminder(QDateTime(today, QTime(23, 0))));

    // The window's buttons.
    ASSERT_TRUE(d.PostponeReminder("early", 60, noon));
    EXPECT_EQ(
        S(QueryValue("SELECT DatO FROM " + Tab("kom") + " WHERE ID = ?", {"early"}).toString()),
        "202405101300");
    // 13:00 is still the same day, so the list, read again after the change, keeps three entries.
    EXPECT_EQ(d.DueReminderCount, 3);
    // 1440 minutes are a full day. The reminder moves to the next noon and leaves today's list, so
    // the count drops to 2.
    ASSERT_TRUE(d.PostponeReminder("early", 1440, noon));
    EXPECT_EQ(d.DueReminderCount, 2);
    ASSERT_TRUE(d.DeleteReminder("old"));
    // Deleting removes the row itself instead of marking it as cancelled.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM " + Tab("kom") + " WHERE ID = ?", {"old"}), 0);
}

// Covers the whole start of a session: refused while the program closes, then filled in two
// stages, the dictionaries first and the client and goods lists after them.
TEST_P(TdaneDbTest, LoadSessionFillsEveryCacheAndNothingWhileClosing) {
    ASSERT_EQ(
        InsertRow("opc", {{"ID", "o1"}, {"Nr", 0}, {"Nopc", "Kolor"}, {"Nwar", ""}, {"Anul", "N"}}),
        1);
    ASSERT_EQ(
        InsertRow(
            "opc",
            {{"ID", "o2"}, {"Nr", 1}, {"Nopc", "Kolor"}, {"Nwar", "czerwony"}, {"Anul", "N"}}),
        1);
    // A feature with Nr = -1 must stay out of the list, which is why only two of the three rows
    // are expected below.
    ASSERT_EQ(
        InsertRow("opc",
                  {{"ID", "o3"}, {"Nr", -1}, {"Nopc", "Kolor"}, {"Nwar", "x"}, {"Anul", "N"}}),
        1);
    ASSERT_EQ(InsertRow("klienci", {{"ID", "k1"},
                                    {"Alias", "ABC"},
                                    {"NIP", "5261040828"},
                                    {"mail", "biuro@abc.pl"},
                                    {"Anul", "N"}}),
              1);
    ASSERT_EQ(InsertRow("klienci", {{"ID", "k2"}, {"Alias", "OLD"}, {"Anul", "T"}}), 1);
    ASSERT_EQ(InsertRow("towary", {{"ID", "t1"},
                                   {"Kod", "K1"},
                                   {"Nazw", "Młotek"},
                                   {"Kat", "C-1"},
                                   {"Mag", "1"},
                                   {"Anul", "N"}}),
              1);
    // The same goods in a second warehouse. The completion lists must still hold the code, name
    // and catalogue number once.
    ASSERT_EQ(InsertRow("towary", {{"ID", "t2"},
                                   {"Kod", "K1"},
                                   {"Nazw", "Młotek"},
                                   {"Kat", "C-1"},
                                   {"Mag", "2"},
                                   {"Anul", "N"}}),
              1);
    AddUser("jan", "2", "A");

    // While the program is closing a load must do nothing, and the flag has to be reset here
    // because it is shared with all later tests.
    AppClosing = "T";
    d.LoadSession();
    EXPECT_TRUE(d.LV.isEmpty());
    AppClosing = "N";

    d.LoadSession();
    EXPECT_FALSE(d.Loading());
    // The client and goods lists come after the rest, on a connection of their own.
    WaitForSessionLists(d);
    EXPECT_FALSE(SessionListsPending(d));
    EXPECT_FALSE(d.LV.isEmpty());
    ASSERT_EQ(d.LVo.size(), 2);
    EXPECT_EQ(S(d.LVo[1].Caption() + "|" + d.LVo[1].SubItem(0) + "|" + d.LVo[1].SubItem(1)),
              "Kolor|1|czerwony");
    EXPECT_EQ(d.LVu.size(), 1);
    ASSERT_EQ(d.LVkont.size(), 1);
    EXPECT_EQ(S(d.GetClientMail("ABC")), "biuro@abc.pl");
    EXPECT_EQ(S(d.GetClientMail("OLD")), "");
    EXPECT_EQ(d.AutoComplete.SLal, QStringList{"ABC"});
    EXPECT_EQ(d.AutoComplete.SLnip, QStringList{"5261040828"});
    EXPECT_EQ(d.AutoComplete.SLkod, QStringList{"K1"});  // one code kept in two warehouses
    EXPECT_EQ(d.AutoComplete.SLkat, QStringList{"C-1"});
    EXPECT_TRUE(QDir(PhotoFolder).exists()) << S(PhotoFolder);

    d.AddClientAutoComplete("XYZ", "123");
    // The empty catalogue number is passed on purpose: a card without one must be accepted for its
    // code and name.
    d.AddGoodsAutoComplete("K2", "Piła", "");
    EXPECT_EQ(d.AutoComplete.SLal, (QStringList{"ABC", "XYZ"}));
    EXPECT_EQ(d.AutoComplete.SLnaz, (QStringList{"Młotek", "Piła"}));

    // With this setting at "N" the goods lists are not kept in memory. The next load also has to
    // drop the codes already held, "K1" and "K2".
    ASSERT_TRUE(d.SaveSetting("RAMTOW", "N"));
    d.LoadSession();
    EXPECT_TRUE(d.AutoComplete.SLkod.isEmpty());
}

// A loader whose read fails past its first rows shows the engine's text and keeps what the session
// held (the reminders: none due), where the session took the rows read so far for the firm's
// settings, users, features, clients or goods: a lock or a user's warehouses missing, a save then
// writing the defaults of the keys not read over the stored ones. Each read is interrupted at every
// step of its rows (SQLite's progress handler); a row added after the session's first read tells
// the rows it held from those of a read in full.
TEST_P(TdaneDbTest, ReadsOfTheSessionFailingPastTheirFirstRowsKeepWhatItHeld) {
    if (DM1->Dialect() != SqlDialect::SQLite) GTEST_SKIP() << "the reads are interrupted by SQLite";
    const QString today = DateToStoredText(QDate::currentDate());
    // Completes a row with the columns these tables share, so the entries below name only what
    // identifies them.
    const auto add = [](const char* table, const Row& row) {
        ASSERT_EQ(InsertRow(table, row + Row{{"Anul", "N"}, {"Wers", 0}}), 1) << S(LastExecError);
    };
    const auto join = [](auto&& list, auto&& text) {
        QStringList out;
        for (const auto& e : list) out << text(e);
        return out.join(',');
    };
    // Describes one loader: which statement to interrupt, how to run it, how to write down what
    // the session holds, and how to add a row that changes that description.
    struct Case {
        const char* read;
        // The beginning of the loader's SQL text; the interruption applies to the statement that
        // starts this way, so changing the column list of a loader means changing it here too.
        QString target;
        std::function<bool(Tdane&)> load;
        // Reduces the session's data to one text, so that the state before, after a failure and
        // after a full read can be compared directly.
        std::function<QString(const Tdane&)> held;
        std::function<void(int)> addRow;  // one more row of the read
        bool keeps = true;                // false: a failed read leaves the list empty
    };
    const Case cases[] = {
        {"settings", "SELECT ID, Pole, Pole2, Nazw, Nazw2, Nazw3, Nazw4, N1, N2, F1, F2 FROM",
         [](Tdane& t) { return t.LoadSettings(); },
         [&](const Tdane& t) {
             // The IDs show which rows are held, and the BLOKU text shows whether the lock derived
             // from them survived as well.
             return join(t.LV, [](const DictionaryEntry& e) { return e.ID; }) + "|" +
                    t.Text("BLOKU");
         },
         [&](int i) {
             // The first row is the lock, the others are warehouse assignments: the two things
             // whose loss would widen what a user may do.
             Add({.id = QString("B%1").arg(i), .pole = i == 0 ? "BLOKU" : "MAGUZ", .nazw = "T"});
         }},
        {"users", "SELECT ID, Alias, IDD, AliasD, Imie, Nazw, UP, Prof, NA, Lok, TU FROM",
         [](Tdane& t) { return t.LoadUsers(); },
         [&](const Tdane& t) { return join(t.LVu, [](const UserEntry& u) { return u.Alias; }); },
         [&](int i) { AddUser(QString("u%1").arg(i), "2", "A"); }},
        {"features", "SELECT ID, Nr, Nopc, Nwar FROM", [](Tdane& t) { return t.LoadFeatures(); },
         [&](const Tdane& t) { return join(t.LVo, [](const FeatureEntry& f) { return f.ID; }); },
         [&](int i) {
             add("opc", {{"ID", QString("o%1").arg(i)}, {"Nr", i}, {"Nopc", "Kolor"},
                         {"Nwar", QString("w%1").arg(i)}});
         }},
        {"clients", "SELECT ID, Alias, NIP, mail FROM",
         [](Tdane& t) { return t.LoadClientList(); },
         [&](const Tdane& t) {
             return join(t.LVkont, [](const ClientEntry& c) { return c.ID; }) + "|" +
                    t.AutoComplete.SLal.join(',') + "|" + t.AutoComplete.SLnip.join(',');
         },
         [&](int i) {
             add("klienci", {{"ID", QString("k%1").arg(i)}, {"Alias", QString("K%1").arg(i)},
                             {"NIP", QString("52610408%1").arg(i, 2, 10, QChar('0'))}});
         }},
        {"goods", "SELECT Kod, Nazw, Kat FROM", [](Tdane& t) { return t.LoadGoodsLists(); },
         [&](const Tdane& t) {
             const AutoCompleteLists& a = t.AutoComplete;
             return a.SLkod.join(',') + "|" + a.SLnaz.join(',') + "|" + a.SLkat.join(',');
         },
         [&](int i) {
             add("towary", {{"ID", QString("t%1").arg(i)}, {"Kod", QString("T%1").arg(i)},
                            {"Nazw", QString("Towar %1").arg(i)}, {"Kat", QString("C%1").arg(i)},
                            {"Mag", "1"}});
         }},
        {"reminders", "SELECT ID, DatO, Tekst, Alias, AlO, AlN FROM",
         [](Tdane& t) { return t.LoadDueReminders(); },
         [&](const Tdane& t) {
             return join(t.LVb, [](const ReminderEntry& r) { return r.ID; }) + "|" +
                    QString::number(t.DueReminderCount);
         },
         [&](int i) {
             // The reminders are dated today between 08:00 and 08:04, so the loader, which is
             // called without a date, includes them.
             add("kom", {{"ID", QString("r%1").arg(i)}, {"DatO", today + QString("08%1").arg(i, 2, 10, QChar('0'))},
                         {"Tekst", "x"}, {"Alias", "K"}});
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.read);
        for (int i = 0; i < 4; ++i) c.addRow(i);
        ASSERT_TRUE(c.load(d)) << S(LastExecError);
        // This fifth row exists in the table but not in the session, which makes the old content
        // distinguishable from a complete new read.
        c.addRow(4);
        Tdane other;  // the read in full of what the database holds now
        ASSERT_TRUE(c.load(other));
        const QString full = c.held(other);
        // Guards the comparison itself: if both texts were equal, a failed load could not be told
        // from a successful one.
        ASSERT_NE(S(c.held(d)), S(full));
        bool loaded = false;
        QString before;
        // Runs the load and then the check for one interruption point after another and returns
        // the number of steps, up to the run that is no longer interrupted.
        const int steps = test::InterruptAtEveryStep(
            c.target,
            [&] {
                // Cleared before each attempt, because the check below expects exactly one notice
                // from this attempt.
                TestUi().Reset();
                before = c.held(d);
                loaded = c.load(d);
            },
            [&](int n) {
                SCOPED_TRACE("step " + std::to_string(n));
                if (loaded) {
                    EXPECT_EQ(S(c.held(d)), S(full));
                    return;
                }
                // For the reminders a failure gives "|0": no IDs before the bar and a count of 0
                // after it. The other loaders must show exactly the state taken before the
                // attempt.
                EXPECT_EQ(S(c.held(d)), c.keeps ? S(before) : "|0");
                ASSERT_EQ(TestUi().notices.size(), 1);
                EXPECT_TRUE(TestUi().notices[0].startsWith("Błąd odczytu")) << S(TestUi().notices[0]);
                // The settings loader also remembers its failure, so other code can tell defaults
                // from values that could not be read. The successful load at the end clears the
                // mark again, as checked below.
                if (QString(c.read) == "settings") EXPECT_TRUE(d.SettingsFailed());
            });
        // Few steps would mean that only the start of the read was hit, and the case of some rows
        // read already would not have been covered.
        EXPECT_GT(steps, 20) << "the read is interrupted past its first rows";
        EXPECT_TRUE(loaded);
        if (QString(c.read) == "settings") EXPECT_FALSE(d.SettingsFailed());
    }
}

// The session's client and goods lists read on a connection of their own whose read fails past
// its first rows are read again in place, where the rows read so far were taken as the firm's
// clients (and the goods lists with them) or goods. Each read interrupted at every step of its
// rows on the connection of its own (SQLite's progress handler).
TEST_P(TdaneDbTest, ListsReadInTheBackgroundInPartAreReadAgainInPlace) {
    if (DM1->Dialect() != SqlDialect::SQLite) GTEST_SKIP() << "the reads are interrupted by SQLite";
    for (int i = 0; i < 4; ++i) {
        const QString n = QString::number(i);
        ASSERT_EQ(InsertRow("klienci", {{"ID", "k" + n}, {"Alias", "K" + n},
                                        {"NIP", "526104082" + n}, {"Anul", "N"}}),
                  1);
        ASSERT_EQ(InsertRow("towary", {{"ID", "t" + n}, {"Kod", "T" + n}, {"Nazw", "Towar " + n},
                                       {"Kat", "C" + n}, {"Mag", "1"}, {"Anul", "N"}}),
                  1);
    }
    // Joins six lists into one text with bars between them; the first section holds the client IDs
    // and is checked separately to make sure the reference is complete.
    const auto lists = [](const Tdane& t) {
        QStringList ids;
        for (const ClientEntry& c : t.LVkont) ids << c.ID;
        const AutoCompleteLists& a = t.AutoComplete;
        return ids.join(',') + "|" + a.SLal.join(',') + "|" + a.SLnip.join(',') + "|" +
               a.SLkod.join(',') + "|" + a.SLnaz.join(',') + "|" + a.SLkat.join(',');
    };
    d.LoadSession();
    WaitForSessionLists(d);
    const QString full = lists(d);
    ASSERT_EQ(S(full.section('|', 0, 0)), "k0,k1,k2,k3");
    // Both statements also select Anul, unlike the loaders that read in place. The interruption
    // therefore meets only the background read and lets the repeated one finish.
    for (const char* target : {"SELECT ID, Alias, NIP, mail, Anul FROM", "SELECT Kod, Nazw, Kat, Anul FROM"}) {
        SCOPED_TRACE(target);
        int n = 1;
        // The loop goes on until an attempt ends without the interruption being reached. The bound
        // of 5000 stops it if that never happens.
        for (bool reachedEnd = false; !reachedEnd && n < 5000; ++n) {
            SCOPED_TRACE("step " + std::to_string(n));
            Tdane session;
            {
                // Lives for this block only, so the interruption is lifted before the next session
                // is created and the result compared.
                test::TNewConnectionReadInterruption interruption(target, n);
                session.LoadSession();
                WaitForSessionLists(session);
                // Asked after waiting, since before that the background read might not have
                // reached step n yet.
                reachedEnd = !interruption.Hit();
            }
            EXPECT_EQ(S(lists(session)), S(full));
        }
        EXPECT_GT(n, 20) << "the read is interrupted past its first rows";
    }
}

// A setting saved while the read of its key's rows fails past the first of them changes nothing,
// where it updated the row read and left its duplicate live, or added a third.
TEST_P(TdaneDbTest, ASettingSavedWhileItsRowsFailToBeReadChangesNothing) {
    if (DM1->Dialect() != SqlDialect::SQLite) GTEST_SKIP() << "the reads are interrupted by SQLite";
    ASSERT_TRUE(d.LoadSettings());
    const QString defs = Tab("defs");
    // Lists the live rows as "ID=value" in the order of their IDs, so both a changed value and a
    // lost or added row alter the result.
    const auto live = [&] {
        TDataSet ds;
        QStringList rows;
        EXPECT_TRUE(OpenQuery(ds, "SELECT ID, Nazw FROM " + defs + " WHERE Pole = ? AND Anul <> ? "
                                  "ORDER BY ID", {"GRD", "T"}));
        for (; !ds.Eof(); ds.Next()) rows << ds.Str("ID") + "=" + ds.Str("Nazw");
        return rows;
    };
    Add({.id = "g1", .pole = "GRD", .nazw = "T"});
    Add({.id = "g2", .pole = "GRD", .nazw = "T"});
    Add({.id = "g3", .pole = "GRD", .nazw = "T"});
    const QStringList stored = live();
    bool saved = false;
    const int steps = test::InterruptAtEveryStep(
        "SELECT ID FROM",  // the writer's read of the key's rows
        [&] { saved = d.SaveSetting("GRD", "N"); },
        [&](int n) {
            SCOPED_TRACE("step " + std::to_string(n));
            const QStringList rows = live();
            // A refused save leaves all three duplicates with their old value; a successful one
            // leaves a single row with "N".
            if (!saved) {
                EXPECT_EQ(rows, stored);
                return;
            }
            ASSERT_EQ(rows.size(), 1) << S(rows.join(' '));
            EXPECT_TRUE(rows[0].endsWith("=N"));
        });
    EXPECT_GT(steps, 10);
    EXPECT_TRUE(saved);
}

// The session's read of its lists gives the code, name and alias fields theirs as well: they are
// what those fields would read themselves (live cards only, a tax number once without its blanks,
// a code kept in two warehouses once), and a card added meanwhile stays in them.
TEST_P(TdaneDbTest, TheSessionsListReadFillsTheAutoCompleteFieldsListsAsTheyReadThem) {
    auto client = [](const char* id, const char* alias, const char* nip, const char* anul) {
        ASSERT_EQ(InsertRow("klienci", {{"ID", id}, {"Alias", alias}, {"NIP", nip}, {"Anul", anul}}), 1)
            << LastExecError.toStdString();
    };
    // The blanks around the tax number must go: k3 has the same number without them, and the two
    // have to count as one.
    client("k1", "ABC", " 5261040828 ", "N");
    client("k2", "OLD", "1111111111", "T");
    client("k3", "ABD", "5261040828", "N");
    client("k4", "BEZ", "2222222222", "N");
    auto goods = [](const char* id, const char* code, const char* name, const char* kat,
                    const char* mag, const char* anul) {
        ASSERT_EQ(InsertRow("towary", {{"ID", id}, {"Kod", code}, {"Nazw", name}, {"Kat", kat},
                                       {"Mag", mag}, {"Anul", anul}}),
                  1)
            << LastExecError.toStdString();
    };
    goods("t1", "K1", "Młotek", "C-1", "1", "N");
    goods("t2", "K1", "Młotek", "C-1", "2", "N");
    goods("t3", "K2", "Piła", "C-2", "1", "N");
    goods("t4", "K3", "Stary", "C-3", "1", "T");
    // A name that is already known and an empty catalogue number: only the code K4 is new in the
    // lists.
    goods("t5", "K4", "Młotek", "", "1", "N");
    goods("t6", "K5", "Piła", "C-1", "1", "N");
    goods("t7", "K6", "Młotek", "C-4", "1", "N");
    // Cards whose cancel mark is empty: the fields' own read leaves them out.
    ASSERT_EQ(ExecSql("UPDATE " + Tab("klienci") + " SET Anul = NULL WHERE ID = 'k4'"), 1);
    ASSERT_TRUE(ExecSql("UPDATE " + Tab("towary") + " SET Anul = NULL WHERE ID IN ('t3', 't7')"));

    // The global is pointed at local objects below and must get its old value back before they are
    // destroyed.
    TFkontrol* const kept = Fkontrol;
    TFkontrol own, reference;
    Fkontrol = &own;
    Tdane d;
    d.LoadSession();
    // Added between the start of the background read and its end. The arriving lists must be
    // joined with this entry and not replace it.
    own.AddGoodsToLists("K9", "Nowy", "");  // saved while the lists are read
    WaitForSessionLists(d);
    // Where the database cannot be read on a second connection (the embedded Firebird engine) the
    // session reads in place, and the fields read their lists at their first use, as ever.
    if (DM1->Dialect() == SqlDialect::SQLite) EXPECT_TRUE(own.AutoCompleteListsLoaded());
    Fkontrol = &reference;
    ASSERT_TRUE(reference.LoadAutoCompleteLists());
    // Restored before the comparisons, because the ones below use the two local objects directly.
    Fkontrol = kept;
    if (own.AutoCompleteListsLoaded()) {
        EXPECT_EQ(own.SLal, reference.SLal);
        EXPECT_EQ(own.SLnip, reference.SLnip);
        EXPECT_EQ(own.SLkod, reference.SLkod + QStringList{"K9"});
        EXPECT_EQ(own.SLnaz, reference.SLnaz + QStringList{"Nowy"});
        EXPECT_EQ(own.SLkat, reference.SLkat);
    }
    EXPECT_EQ(reference.SLal, (QStringList{"ABC", "ABD"}));
    EXPECT_EQ(reference.SLnip, QStringList{"5261040828"});
    // K2 and K6 have an empty cancel mark and K3 is cancelled, which leaves K1, K4 and K5.
    EXPECT_EQ(reference.SLkod, (QStringList{"K1", "K4", "K5"}));
    EXPECT_EQ(reference.SLnaz, (QStringList{"Młotek", "Piła"}));
    // C-2 and C-4 belong to the cards with the empty mark, C-3 to the cancelled one, and t5 has
    // none, so C-1 alone remains.
    EXPECT_EQ(reference.SLkat, QStringList{"C-1"});
    // The session's own lists hold every card's texts once, in the order read, those of cards
    // without a cancel mark too (a name met there first and on a marked card after, and the other
    // way round, once).
    EXPECT_EQ(d.AutoComplete.SLkod, (QStringList{"K1", "K2", "K4", "K5", "K6"}));
    EXPECT_EQ(d.AutoComplete.SLnaz, (QStringList{"Młotek", "Piła"}));
    EXPECT_EQ(d.AutoComplete.SLkat, (QStringList{"C-1", "C-2", "C-4"}));

    // Lists loaded for the firm already are not replaced by a later read.
    Fkontrol = &reference;
    // This client exists in the lists in memory but not in the table, so it would vanish if the
    // next session load replaced them.
    reference.AddClientToLists("NOWY", "");
    d.LoadSession();
    WaitForSessionLists(d);
    Fkontrol = kept;
    EXPECT_EQ(reference.SLal, (QStringList{"ABC", "ABD", "NOWY"}));
}

// Repeats the parameterized tests above for each engine and puts the engine's name into the test
// name.
INSTANTIATE_TEST_SUITE_P(Engines, TdaneDbTest, test::AllEngines(), test::EngineNamer());

// ---- Without a database ------------------------------------------------------------------------

TEST(TdaneFiles, PhotoFolderIsTheSettingOrTheDataFolderAndEndsWithASlash) {
    QTemporaryDir tmp;
    Tdane d;
    // The settings are shared by the whole program, so they are emptied first to get the default
    // folder, and again at the end for the tests that follow.
    Settings().Clear();
    d.EnsurePhotoFolder();
    EXPECT_EQ(S(PhotoFolder), S(DataPath("Zdjecia") + "/"));
    EXPECT_TRUE(QDir(DataPath("Zdjecia")).exists());

    SettingRow pat;
    // Neither "a" nor "a/b" exists yet, so the missing parent folder has to be created as well.
    pat.nazw = tmp.filePath("a/b");
    Settings().Set("PAT", pat);
    d.EnsurePhotoFolder();
    EXPECT_EQ(S(PhotoFolder), S(tmp.filePath("a/b") + "/"));
    EXPECT_TRUE(QDir(tmp.filePath("a/b")).exists());
    EXPECT_TRUE(TestUi().notices.isEmpty());

    // A plain file stands where a parent folder would be needed. Creating the photo folder below
    // it cannot succeed, whatever rights the user has.
    QFile blocker(tmp.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    pat.nazw = tmp.filePath("file/foto");
    Settings().Set("PAT", pat);
    d.EnsurePhotoFolder();
    EXPECT_EQ(S(TestUi().LastNotice()), S("Nie mam dostępu do folderu zdjęć " + pat.nazw));
    Settings().Clear();
}

// Codes are compared after blanks and dashes are removed on both sides, so "00950" finds "00-950"
// and "90-001" finds "90 001".
TEST(TdaneFiles, PostalCodesAreLookedUpWithoutBlanksAndDashes) {
    QTemporaryDir tmp;
    Tdane missing;
    missing.PostalCodeFile = tmp.filePath("none.ini");
    // A missing file is not an error: the look-up answers with an empty city.
    EXPECT_EQ(S(missing.LookupPostalCodeCity("00-950")), "");

    QFile f(tmp.filePath("kody.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Besides the codes the file has a section line and a comment, which the reader must pass
    // over, and one entry with blanks around the equals sign.
    f.write("[KODY]\r\n; lista\r\n00-950=Warszawa\r\n90 001 = " + ToWindows1250("Łódź") + "\r\n");
    f.close();
    Tdane d;
    d.PostalCodeFile = f.fileName();
    EXPECT_EQ(S(d.LookupPostalCodeCity("00950")), "Warszawa");
    EXPECT_EQ(S(d.LookupPostalCodeCity(" 00 - 950 ")), "Warszawa");
    EXPECT_EQ(S(d.LookupPostalCodeCity("90-001")), "Łódź");  // a windows-1250 file
    EXPECT_EQ(S(d.LookupPostalCodeCity("99-999")), "");
}

TEST(TdaneFilters, OptionalFilterMatchesEmptyOrEqualIgnoringCase) {
    EXPECT_TRUE(Tdane::MatchesOptionalFilter("", "x"));
    // Case is ignored for Polish letters as well, which a comparison limited to ASCII would miss.
    EXPECT_TRUE(Tdane::MatchesOptionalFilter("żółw", "ŻÓŁW"));
    // The whole value has to match; a filter that is only its beginning does not.
    EXPECT_FALSE(Tdane::MatchesOptionalFilter("abc", "abcd"));
}

TEST(Rights, ApplyRightsGrantsOnlyTheTagsThatHoldT) {
    // Starts with all rights granted, so the "N" results below prove that rights not listed are
    // taken away and not just left as they were.
    GrantAllRights();
    // Each right needs its tag with the value T. K2 has N and K3 no tag, and both end as "N"; the
    // unknown tag X9 is ignored.
    ApplyRights("<K1>T</K1><K2>N</K2><S3>T</S3><C1>T</C1><KA2>T</KA2><X9>T</X9><LAT>T</LAT>");
    EXPECT_EQ(S(RightK1 + RightK2 + RightK3), "TNN");
    EXPECT_EQ(S(RightS1 + RightS2 + RightS3), "NNT");
    EXPECT_EQ(S(RightS4), "T");  // no S4 tag: the value of S3
    EXPECT_EQ(S(RightC1 + RightA1), "TN");
    EXPECT_EQ(S(RightKA1 + RightKA2 + RightKA3), "NTN");
    EXPECT_EQ(S(RightKL1 + RightZ3), "NN");
    EXPECT_EQ(S(RightLAT), "T");
    // An unknown tag gives a null pointer, so callers have to check before using the result. The
    // second look-up shows that case does not matter.
    EXPECT_EQ(RightFlag("x9"), nullptr);
    EXPECT_EQ(RightFlag("kl2"), &RightKL2);

    // An S4 tag of its own takes precedence over the value of S3. LAT is missing this time and
    // returns to "N".
    ApplyRights("<S3>T</S3><S4>N</S4>");
    EXPECT_EQ(S(RightS4), "N");
    EXPECT_EQ(S(RightLAT), "N");
    // An empty text takes all rights away, including S4, which follows S3 again.
    ApplyRights("");
    EXPECT_EQ(S(RightS3 + RightS4 + RightC1), "NNN");

    GrantAllRights();
    for (const QString& tag : RightTags()) EXPECT_EQ(S(*RightFlag(tag)), "T") << S(tag);
    // Granting everything leaves LAT out, so it is not one of the tags returned by RightTags and
    // has to be given by its own tag.
    EXPECT_EQ(S(RightLAT), "N");
    EXPECT_EQ(RightTags().size(), 18);
}

}  // namespace
}  // namespace trovela
