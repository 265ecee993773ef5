// Currencies and exchange rates on every engine: the download of the bank's index and tables from
// a local server serving files in the bank's format (the choice of tables, the merge of tables A
// and C into one row, the copies, a malformed table, a server that does not answer), the rate
// picker's contract, and the currency and rate panels of "Waluty i Kursy".
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ini.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/LinkTable.h"
#include "core/forms/NumberField.h"
#include "core/tests/LocalServers.h"
#include "core/tests/SaveFaults.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "database/Ddl.h"
#include "database/FirmSetup.h"
#include "database/Schema.h"
#include "dictionaries/ExchangeRates.h"
#include "dictionaries/Register.h"
#include "dictionaries/TFwal.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {
namespace {

using test::TestUi;

// Comparing and printing std::string makes a failed check show readable text, Polish letters
// included.
std::string S(const QString& s) { return s.toStdString(); }

// The path to the test data comes in as a compile definition. A file that cannot be opened gives
// an empty array, which BankReply turns into a 404.
QByteArray Fixture(const QString& name) {
    QFile f(QStringLiteral(DICTIONARIES_TEST_DATA) + "/" + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Serves the fixture files as the bank's server does: the index and the tables under
// /kursy/xml/, 404 for anything else.
test::HttpReply BankReply(const test::HttpRequest& request) {
    test::HttpReply reply;
    const QString target = QString::fromUtf8(request.target);
    // "/kursy/xml/a001z240102.xml" loses this prefix and becomes the fixture name
    // "a001z240102.xml". The index is matched first because it does not end in ".xml".
    const QString prefix = "/kursy/xml/";
    QByteArray body;
    if (target == prefix + "dir.txt")
        body = Fixture("dir.txt");
    else if (target.startsWith(prefix) && target.endsWith(".xml") && !target.contains(".."))
        body = Fixture(target.mid(prefix.size()));
    // An unknown target, a missing fixture and an empty one all leave the body empty and so get
    // the same 404.
    if (body.isEmpty()) {
        reply.status = 404;
        reply.reason = "Not Found";
        reply.body = "brak";
    } else {
        reply.body = body;
    }
    return reply;
}

// Keeps the order in which the requests arrived, so comparing with TableTargets checks the order
// of the downloads as well as their set.
QStringList Targets(test::LocalHttpServer& server) {
    QStringList out;
    for (const test::HttpRequest& r : server.Requests()) out << QString::fromUtf8(r.target);
    return out;
}

// The index always comes first, since a download learns the table names from it.
QStringList TableTargets(const QStringList& names) {
    QStringList out = {"/kursy/xml/dir.txt"};
    for (const QString& n : names) out << "/kursy/xml/" + n + ".xml";
    return out;
}

// One database with "defs" and "kursy", a local bank server and a ready RateDownload for each
// test. Tests change only the parts of run they are about, usually the choice, the dates or the
// server.
class ExchangeRatesTest : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The base may skip an engine or fail fatally, and its return does not end this method, so
        // going on would work without a database.
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateTestTables("rates' tables, currencies seeded", [] {
            for (const char* name : {"defs", "kursy"})
                for (const QString& sql :
                     CreateTableStatements(*FindTable(name), "firma", DM1->Dialect()))
                    ASSERT_EQ(ExecSql(sql), 1) << S(sql) << ": " << S(LastExecError);
            ASSERT_TRUE(EnsureDefaultCurrencies("firma")) << S(LastExecError);
        });
        // An ASSERT inside the lambda leaves only the lambda. Without this check the rest of the
        // setup would run on tables that are incomplete.
        if (HasFatalFailure()) return;
        // CHF joins the seeded currencies, quoted for one unit (N1). Several tests count on its
        // rates being stored.
        ASSERT_EQ(InsertRow("defs", {{"ID", "SW.CHF"},
                                     {"Pole", "SW"},
                                     {"Nazw", "frank"},
                                     {"Nazw2", "CHF"},
                                     {"N1", 1},
                                     {"Pole2", "N"},
                                     {"Akt", "T"},
                                     {"Anul", "N"},
                                     {"Wers", 0}}),
                  1);
        // The global points at a member of this fixture, so TearDown has to reset it before the
        // fixture is destroyed.
        dane = &session;
        // Read after the currencies are in "defs". A test that inserts more of them directly has
        // to load the settings again, as the test of units does.
        ASSERT_TRUE(session.LoadSettings());
        RegisterDictionaryScreens();
        DestroyForms();
        run.server = bank.Url("");
        run.currencies = {"PLN", "EUR", "USD", "CHF"};
        // A fixed day makes the choices by year pick the 2024 tables whatever the machine's clock
        // says.
        run.today = QDate(2024, 1, 10);
        // The temporary directory starts empty, so the download has to create both levels of this
        // path before it can keep a copy.
        run.folder = copies.filePath("Pliki/Kursy");
        run.http.connectTimeoutMs = 2000;
        run.http.timeoutMs = 5000;
    }
    // Forms go first, while dane still points at a live session, and the base's own cleanup comes
    // last.
    void TearDown() override {
        DestroyForms();
        dane = nullptr;
        EngineTest::TearDown();
    }

    // The condition is pasted into the statement and its values are bound through p. A failed
    // query gives an invalid value that would convert to 0, so validity is checked to tell a
    // failure from an empty result.
    qint64 RateRows(const QString& where = "1 = 1", const QVariantList& p = {}) {
        const QVariant v = QueryValue("SELECT COUNT(*) FROM kursy WHERE " + where, p);
        EXPECT_TRUE(v.isValid()) << S(LastExecError);
        return v.toLongLong();
    }
    // As the tests use it, ks holds the mid rate and tabl its table A number, while kza and ksp
    // hold the buy and sale rates and tablC their table C number. The zeros remain when no row was
    // found.
    struct RateRow {
        double ks = 0, kza = 0, ksp = 0;
        QString tabl, tablC;
        int count = 0;
    };
    // Reads every matching row and keeps the values of the last, so count has to be checked where
    // duplicates matter. The day is text in the form 20240102.
    RateRow RowOf(const QString& sw, const QString& data) {
        RateRow r;
        TDataSet ds;
        EXPECT_TRUE(OpenQuery(ds, "SELECT * FROM kursy WHERE SW = ? AND Data = ?", {sw, data}));
        for (; !ds.Eof(); ds.Next(), ++r.count) {
            r.ks = ds.Float("Ks");
            r.kza = ds.Float("Kza");
            r.ksp = ds.Float("Ksp");
            r.tabl = ds.Str("Tabl");
            r.tablC = ds.Str("TablC");
        }
        return r;
    }
    // The rates go in as numbers and the day as yyyymmdd text. A failed insert is reported here
    // but ends only this helper, not the test that called it. Each id has to be new within the
    // test.
    void AddRate(const QString& id, const QString& sw, const QString& data, double ks, double kza,
                 double ksp, const QString& tabl = {}, const QString& tablC = {}) {
        ASSERT_EQ(InsertRow("kursy", {{"ID", id},
                                      {"SW", sw},
                                      {"Data", data},
                                      {"Ks", ks},
                                      {"Kza", kza},
                                      {"Ksp", ksp},
                                      {"Tabl", tabl},
                                      {"TablC", tablC},
                                      {"Akt", "T"},
                                      {"Anul", "N"},
                                      {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }

    Tdane session;
    test::LocalHttpServer bank{BankReply, std::chrono::seconds(60)};
    QTemporaryDir copies;
    RateDownload run;
};

TEST(RateTableNameTest, OnlyTablesAAndCOfTheBanksFormAreUsed) {
    struct Case {
        const char* line;
        bool used;
    };
    // The form is a lower-case a or c, three digits, z and six digits, with nothing before or
    // after. Each refused line breaks one part of it: another kind, a capital, a digit too few or
    // too many, a wrong letter. The name becomes part of both the request and the copy's file
    // name, so parts of a path must not pass.
    const Case cases[] = {
        {"a001z240102", true},       {"c250z241231", true},     {"b001z240103", false},
        {"h001z240102", false},      {"A001z240102", false},    {"a01z240102", false},
        {"a001z2401021", false},     {"a001x240102", false},    {"a001z24010a", false},
        {"a001z240102/../x", false}, {"../a001z240102", false}, {"", false}};
    for (const Case& c : cases) EXPECT_EQ(IsRateTableName(c.line), c.used) << c.line;
}

TEST(RateTableParseTest, ReadsTablesAAndCAndRefusesAMalformedOne) {
    // The parser keeps rates as the bank's text with a comma, turns the date 2024-01-02 into
    // 20240102, and gives each position the number and date of its table. It gets no list of
    // currencies, so leaving out those the firm does not keep is up to the download.
    RateTable a, c, bad;
    QString error;
    ASSERT_TRUE(ParseRateTable(Fixture("a001z240102.xml"), 'a', &a, &error)) << S(error);
    EXPECT_EQ(S(a.number), "001/A/NBP/2024");
    EXPECT_EQ(S(a.date), "20240102");
    ASSERT_EQ(a.positions.size(), 4);
    EXPECT_EQ(S(a.positions[1].code), "EUR");
    EXPECT_EQ(S(a.positions[1].mid), "4,3480");
    EXPECT_EQ(S(a.positions[1].date), "20240102");
    ASSERT_TRUE(ParseRateTable(Fixture("c001z240102.xml"), 'c', &c, &error)) << S(error);
    EXPECT_EQ(S(c.positions[0].buy), "3,8892");
    EXPECT_EQ(S(c.positions[0].sale), "3,9678");
    EXPECT_EQ(S(c.positions[0].tableNumber), "001/C/NBP/2024");

    // The two beginnings differ only in the publication date, so each case below can lack or spoil
    // a single thing.
    const QByteArray head = "<?xml version=\"1.0\"?><tabela_kursow><numer_tabeli>1</numer_tabeli>";
    const QByteArray dated = head + "<data_publikacji>2024-01-02</data_publikacji>";
    const QByteArray malformed[] = {
        Fixture("a003z240104.xml"),  // cut off
        head +
            "<pozycja><kod_waluty>EUR</kod_waluty><kurs_sredni>4,1</kurs_sredni></pozycja>"
            "<data_publikacji>2024-01-02</data_publikacji></tabela_kursow>",  // no date yet
        dated +
            "<pozycja><kod_waluty>EUR</kod_waluty><kurs_sredni>4.1</kurs_sredni></pozycja>"
            "</tabela_kursow>",  // not the bank's number form
        dated + "<pozycja><kurs_sredni>4,1</kurs_sredni></pozycja></tabela_kursow>",  // no code
        "to nie jest tabela",
    };
    for (const QByteArray& m : malformed) {
        // Emptied so that the check below proves this call set the message, not the one before it.
        error.clear();
        EXPECT_FALSE(ParseRateTable(m, 'a', &bad, &error)) << m.constData();
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST_P(ExchangeRatesTest, FromTheYearStartTablesAAndCOfADayEndInOneRow) {
    run.choice = RateLoadChoice::FromYearStart;
    // Collects the reported percentages, so both the number of reports and the final one can be
    // checked.
    QList<int> progress;
    run.progress = [&](int p) { progress << p; };
    const RateDownloadResult result = DownloadRates(run);
    EXPECT_TRUE(result.indexFetched);
    // The names come in the order of the index, tables A and C of one day next to each other. The
    // malformed table is listed as failed and never as imported.
    EXPECT_EQ(result.imported,
              QStringList({"a001z240102", "c001z240102", "a002z240103", "c002z240103"}));
    EXPECT_EQ(result.failed, QStringList({"a003z240104"}));
    // Other kinds, an earlier year and lines of another form are never asked for.
    EXPECT_EQ(Targets(bank), TableTargets({"a001z240102", "c001z240102", "a002z240103",
                                           "c002z240103", "a003z240104"}));
    ASSERT_EQ(TestUi().notices.size(), 1);
    EXPECT_TRUE(TestUi().notices[0].startsWith("Błąd pobierania kursu a003z240104"))
        << S(TestUi().notices[0]);
    ASSERT_EQ(progress.size(), 11);  // every line of the index counts
    EXPECT_EQ(progress.last(), 100);

    // Table A gives 4,3480 as the mid rate and table C gives 4,2991 and 4,3859. Whichever is
    // stored second has to fill in the existing row for that currency and day and leave the
    // other's columns alone.
    const RateRow eur = RowOf("EUR", "20240102");
    EXPECT_EQ(eur.count, 1);
    EXPECT_DOUBLE_EQ(eur.ks, 4.348);
    EXPECT_DOUBLE_EQ(eur.kza, 4.2991);
    EXPECT_DOUBLE_EQ(eur.ksp, 4.3859);
    EXPECT_EQ(S(eur.tabl), "001/A/NBP/2024");
    EXPECT_EQ(S(eur.tablC), "001/C/NBP/2024");
    const RateRow chf = RowOf("CHF", "20240103");
    EXPECT_DOUBLE_EQ(chf.ks, 4);  // a rate without a comma
    EXPECT_DOUBLE_EQ(chf.kza, 0);
    EXPECT_EQ(RateRows("SW = ?", {"GBP"}), 0);         // not a currency of the firm
    EXPECT_EQ(RateRows("Data = ?", {"20240104"}), 0);  // nothing of the malformed table
    // Three currencies on two days make 6. PLN is among the requested currencies too but gets no
    // rows.
    const qint64 rows = RateRows();
    EXPECT_EQ(rows, 6);  // USD, EUR, CHF on two days

    // The copies, byte for byte.
    for (const char* name : {"a001z240102", "c002z240103"}) {
        QFile copy(run.folder + "/" + name + ".XML");
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly)) << name;
        EXPECT_EQ(copy.readAll(), Fixture(QString(name) + ".xml"));
    }
    // The refused table is not kept among them.
    EXPECT_FALSE(QFile::exists(run.folder + "/a003z240104.XML"));
    // One file for each of the four imported tables and nothing left over from the failed one.
    EXPECT_EQ(QDir(run.folder).entryList(QDir::Files).size(), 4);

    // Again: the same rows are updated, none added.
    ASSERT_EQ(UpdateRows("kursy", {{"Ks", 1}}, "SW = ? AND Data = ?", {"EUR", "20240102"}), 1);
    DownloadRates(run);
    EXPECT_EQ(RateRows(), rows);
    EXPECT_DOUBLE_EQ(RowOf("EUR", "20240102").ks, 4.348);
}

TEST_P(ExchangeRatesTest, TheChoiceOfTablesByPeriod) {
    // Since the last load: the 2nd is complete, the 3rd has only table A, so both of its tables
    // are fetched again.
    AddRate("K.1", "EUR", "20240102", 4.348, 4.2991, 4.3859);
    AddRate("K.2", "EUR", "20240103", 4.3621, 0, 0);
    run.choice = RateLoadChoice::SinceLastLoad;
    DownloadRates(run);
    EXPECT_EQ(Targets(bank), TableTargets({"a002z240103", "c002z240103", "a003z240104"}));
    EXPECT_DOUBLE_EQ(RowOf("EUR", "20240103").ksp, 4.4072);

    // From a day: its own tables too; the earlier year's table is before it.
    test::LocalHttpServer second(BankReply);
    run.server = second.Url("");
    run.choice = RateLoadChoice::FromDate;
    // The start day is included: both tables of the 3rd are requested although their rates are
    // already stored by now.
    run.fromDate = QDate(2024, 1, 3);
    DownloadRates(run);
    EXPECT_EQ(Targets(second), TableTargets({"a002z240103", "c002z240103", "a003z240104"}));

    // Since the last load in another year: nothing of 2024 is wanted.
    test::LocalHttpServer third(BankReply);
    run.server = third.Url("");
    run.choice = RateLoadChoice::SinceLastLoad;
    // The year comes from run.today, not from the stored rows. Rates of January 2024 are in the
    // table, yet only the table of 29 December 2023 is requested.
    run.today = QDate(2023, 12, 30);
    DownloadRates(run);
    EXPECT_EQ(Targets(third), TableTargets({"a250z231229"}));
}

TEST_P(ExchangeRatesTest, AServerThatFailsLeavesTheRatesAsTheyWere) {
    // The values 1, 2 and 3 are unlike any real rate, so an overwritten row would show at once.
    AddRate("K.1", "EUR", "20240102", 1, 2, 3);
    struct Case {
        const char* what;
        test::HttpReply reply;
        const char* inNotice;
    };
    // This reply sends nothing back, so only the timeout can end the request. It is cut to 500 ms
    // below to keep the wait short.
    test::HttpReply silent;
    silent.silent = true;
    test::HttpReply missing;
    missing.status = 404;
    missing.reason = "Not Found";
    const Case cases[] = {{"does not answer", silent, ""}, {"error status", missing, "404"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Notices pile up in the shared test interface, and the check for exactly one needs a
        // fresh start for each case.
        TestUi().Reset();
        test::LocalHttpServer server([&](const test::HttpRequest&) { return c.reply; });
        run.server = server.Url("");
        run.http.timeoutMs = 500;
        run.choice = RateLoadChoice::FromYearStart;
        const RateDownloadResult result = DownloadRates(run);
        // Without the index no table name is known, so the user gets one notice for the whole
        // download and not one for each table.
        EXPECT_FALSE(result.indexFetched);
        ASSERT_EQ(TestUi().notices.size(), 1);
        EXPECT_TRUE(TestUi().notices[0].endsWith(
            "\n\nBłąd pobierania kursów. Komputer musi być podłączonym do internetu"));
        EXPECT_TRUE(TestUi().notices[0].contains(c.inNotice)) << S(TestUi().notices[0]);
        EXPECT_EQ(RateRows(), 1);
        EXPECT_DOUBLE_EQ(RowOf("EUR", "20240102").ks, 1);
    }
}

TEST_P(ExchangeRatesTest, TheScreensDownloadFinishesWithItsNoticeAndShowsTheRates) {
    // The screen takes the server's address from this setting and not from run. BankReply knows
    // only targets beginning with "/kursy/xml/", so the slash given here must not be doubled when
    // the path is joined.
    LMDIni().WriteString("PARAM", "KURSYNBP", bank.Url("/"));
    LMDIni().Flush();
    TFwal* wal = EnsureFwal();
    wal->DownloadOptions.timeoutMs = 5000;
    wal->RequestedCurrency = "EUR";
    wal->show();
    EXPECT_TRUE(QDir(wal->RateFilesFolder()).exists());
    wal->Bwcz->click();
    EXPECT_TRUE(wal->PCz->isVisibleTo(wal));
    // With no rates stored, the label offers 1 January of the current year. The screen goes by the
    // real clock, hence the expected text is built from today's date.
    EXPECT_EQ(S(wal->Ldat->text()), S("01 sty " + QString::number(QDate::currentDate().year())));
    wal->R3->setChecked(true);
    // A start day in 2024 brings in the fixture tables whatever the current year is.
    wal->DTod->setDate(QDate(2024, 1, 2));
    wal->Bwczyt->click();
    // A table that fails does not stop the closing notice: first comes the error for that table,
    // then the end of the loading.
    ASSERT_EQ(TestUi().notices.size(), 2);
    EXPECT_TRUE(TestUi().notices[0].startsWith("Błąd pobierania kursu a003z240104"));
    EXPECT_EQ(S(TestUi().notices[1]), "Zakończono wczytywanie");
    EXPECT_FALSE(wal->PCz->isVisibleTo(wal));
    EXPECT_TRUE(wal->Bwcz->isEnabled());
    EXPECT_TRUE(wal->Bwczyt->isEnabled());
    // Two days were stored for EUR. Row 0 is the 3rd, with the mid rate shown to four places and a
    // comma, and the number of table C in column 4.
    ASSERT_EQ(wal->LVk->rowCount(), 2);  // EUR, newest first
    EXPECT_EQ(S(wal->LVk->Cell(0, 0)), "03 sty 2024");
    EXPECT_EQ(S(wal->LVk->Cell(0, 1)), "4,3621");
    EXPECT_EQ(S(wal->LVk->Cell(0, 4)), "002/C/NBP/2024");
    EXPECT_TRUE(QFile::exists(wal->RateFilesFolder() + "/a001z240102.XML"));
    // Now that rates exist, the label shows the day of the newest one instead of 1 January.
    wal->BwczClick();
    EXPECT_EQ(S(wal->Ldat->text()), "03 sty 2024");

    // An address that answers nothing: the failure, then the end of the loading.
    TestUi().Reset();
    test::HttpReply silent;
    silent.silent = true;
    test::LocalHttpServer dead([&](const test::HttpRequest&) { return silent; });
    // The open screen uses the new address at the next click, so the setting is read for each
    // download and not kept from when the form was made.
    LMDIni().WriteString("PARAM", "KURSYNBP", dead.Url(""));
    wal->DownloadOptions.timeoutMs = 500;
    const qint64 rows = RateRows();
    wal->Bwczyt->click();
    ASSERT_EQ(TestUi().notices.size(), 2);
    EXPECT_TRUE(TestUi().notices[0].contains("Błąd pobierania kursów."));
    // The closing notice also follows a complete failure, so it says only that the loading ended,
    // not that it succeeded.
    EXPECT_EQ(S(TestUi().notices[1]), "Zakończono wczytywanie");
    EXPECT_EQ(RateRows(), rows);
    // With the key gone, the address falls back to the built-in default.
    LMDIni().DeleteKey("PARAM", "KURSYNBP");
    EXPECT_EQ(S(ExchangeRateServer()), DefaultExchangeRateServer);
}

TEST_P(ExchangeRatesTest, ThePickerHandsBackTheChosenRate) {
    AddRate("K.1", "EUR", "20240105", 4.3215, 4.28, 4.4, "003/A/NBP/2024", "");
    AddRate("K.2", "EUR", "20240104", 4.3, 4.2, 4.35, "002/A/NBP/2024", "002/C/NBP/2024");
    AddRate("K.3", "USD", "20240105", 1234.5678, 0, 1300, "X", "Y");
    TFwal* wal = EnsureFwal();
    // One way a caller opens the picker, and what it has to get back.
    struct Case {
        const char* field;  // the name the caller sets the currency by
        QString currency, link;
        int row;
        QString rate, date, table;
    };
    // Link "W" hands back the mid rate with its table A number, "WSP" the sale rate with that of
    // table C. Rows run from the newest day, so row 1 for EUR is 4 January: 4.35 comes back as
    // "4.3500". The rate is text with a point and four decimals, and 1234.5678 has no space
    // between its thousands.
    const Case cases[] = {
        {"RequestedCurrency", "EUR", "W", 0, "4.3215", "20240105", "003/A/NBP/2024"},
        {"PreselectCurrency", "EUR", "WSP", 0, "4.4000", "20240105", ""},  // no table C
        {"PickCurrency", "EUR", "WSP", 1, "4.3500", "20240104", "002/C/NBP/2024"},
        {"Currency", "USD", "W", 0, "1234.5678", "20240105", "X"},  // grouping removed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // Callers set fields by name, and all four names have to lead to the same currency in the
        // end.
        ASSERT_TRUE(SetField(wal, c.field, c.currency));
        // No rate exists for 6 January. The date handed back is that of the clicked row, not the
        // requested one.
        ASSERT_TRUE(SetField(wal, "RequestedDate", "20240106"));
        // A leftover from an earlier choice, put there to show that opening the picker clears it.
        wal->ChosenRate = "stare";
        // Runs in place of the modal loop while the form is shown. The click sets the form's
        // result, and returning that result lets ShowModal report it.
        TestUi().modalHandlers["TFwal"] = [&](QDialog*) {
            EXPECT_TRUE(wal->ChosenRate.isEmpty());  // emptied on show
            EXPECT_EQ(S(wal->Lwa->text()), S(c.currency));
            wal->LVk->Click(c.link, c.row);
            return wal->result();
        };
        EXPECT_EQ(ShowModal(wal), mrOk);
        EXPECT_EQ(S(wal->ChosenCurrency), S(c.currency));
        EXPECT_EQ(S(Field(wal, "ChosenRate").toString()), S(c.rate));
        // Both names read the same rate, and the two names for the table number agree likewise.
        EXPECT_EQ(S(Field(wal, "PickedRate").toString()), S(c.rate));
        EXPECT_EQ(S(wal->ChosenRateDate), S(c.date));
        EXPECT_EQ(S(wal->ChosenTableNumber), S(c.table));
        EXPECT_EQ(S(Field(wal, "ChosenTable").toString()), S(c.table));
        // The requested day is used once, so it cannot carry over into the next opening.
        EXPECT_TRUE(wal->RequestedDate.isEmpty());
    }
    // Closed with "Zakończ": nothing chosen.
    wal->ChosenRate = "stare";
    TestUi().modalHandlers["TFwal"] = [&](QDialog*) {
        wal->Bkon->click();
        return wal->result();
    };
    // A caller can rely on either sign of a cancelled choice: the result is not mrOk, and the rate
    // is empty even though an old one was there before.
    EXPECT_NE(ShowModal(wal), mrOk);
    EXPECT_TRUE(wal->ChosenRate.isEmpty());
    EXPECT_TRUE(wal->ChosenTableNumber.isEmpty());
}

// HUF and JPY are quoted for 100 units. The firm keeps HUF "za 100" and JPY "za 1" (a mistake):
// the download stores HUF, leaves JPY out with one notice, and the picker hands back HUF's units
// with its rate, so that 10 000 HUF come to 103,66 PLN.
TEST_P(ExchangeRatesTest, ARateCountsForTheUnitsItIsQuotedFor) {
    // Only the first entry names std::tuple. The element type is deduced from it, and the bare
    // braces after it convert to that type.
    for (const auto& [id, code, units] : {std::tuple{"SW.HUF", "HUF", 100}, {"SW.JPY", "JPY", 1}})
        ASSERT_EQ(InsertRow("defs", {{"ID", id},
                                     {"Pole", "SW"},
                                     {"Nazw", code},
                                     {"Nazw2", code},
                                     {"N1", units},
                                     {"Pole2", "N"},
                                     {"Akt", "T"},
                                     {"Anul", "N"},
                                     {"Wers", 0}}),
                  1);
    // The rows were inserted past the session, so it has to read them again before it knows the
    // two currencies and their units.
    ASSERT_TRUE(session.LoadSettings());
    const QByteArray table =
        "<?xml version=\"1.0\"?><tabela_kursow><numer_tabeli>004/A/NBP/2024</numer_tabeli>"
        "<data_publikacji>2024-01-05</data_publikacji>"
        "<pozycja><przelicznik>100</przelicznik><kod_waluty>HUF</kod_waluty>"
        "<kurs_sredni>1,0366</kurs_sredni></pozycja>"
        "<pozycja><przelicznik>100</przelicznik><kod_waluty>JPY</kod_waluty>"
        "<kurs_sredni>2,7123</kurs_sredni></pozycja>"
        "<pozycja><przelicznik>1</przelicznik><kod_waluty>EUR</kod_waluty>"
        "<kurs_sredni>4,3215</kurs_sredni></pozycja>"
        "</tabela_kursow>";
    // The index names a single table, and any other request gets the XML above, so the test needs
    // no fixture file.
    test::LocalHttpServer server([&](const test::HttpRequest& r) {
        test::HttpReply reply;
        reply.body = r.target == "/kursy/xml/dir.txt" ? QByteArray("a004z240105\n") : table;
        return reply;
    });
    LMDIni().WriteString("PARAM", "KURSYNBP", server.Url(""));
    TFwal* wal = EnsureFwal();
    wal->DownloadOptions.timeoutMs = 5000;
    wal->show();
    wal->R3->setChecked(true);
    wal->DTod->setDate(QDate(2024, 1, 5));
    wal->Bwczyt->click();
    LMDIni().DeleteKey("PARAM", "KURSYNBP");
    ASSERT_EQ(TestUi().notices.size(), 2);
    // JPY is quoted for 100 but kept for 1. Stored as it is, 2,7123 would value 10 000 JPY at 27
    // 123 PLN instead of 271,23, so the row is left out and the user is told before the closing
    // notice.
    EXPECT_EQ(S(TestUi().notices[0]), S(UnitMismatchNotice(
                                          {"JPY: bank podaje kurs za 100, w kartotece walut "
                                           "„za ile” 1"})));
    EXPECT_EQ(S(TestUi().notices[1]), "Zakończono wczytywanie");
    EXPECT_DOUBLE_EQ(RowOf("HUF", "20240105").ks, 1.0366);
    EXPECT_DOUBLE_EQ(RowOf("EUR", "20240105").ks, 4.3215);
    EXPECT_EQ(RowOf("JPY", "20240105").count, 0);

    TestUi().modalHandlers["TFwal"] = [&](QDialog*) {
        wal->LVk->Click("W", 0);
        return wal->result();
    };
    // The amount is multiplied by the rate and divided by the units: 10 000 × 1.0366 / 100 =
    // 103.66 for HUF, and 10 000 × 4.3215 / 1 = 43 215 for EUR. A caller that ignored ChosenUnits
    // would get HUF a hundred times too high.
    for (const auto& [code, units, home] : {std::tuple{"HUF", 100, 103.66}, {"EUR", 1, 43215.0}}) {
        wal->RequestedCurrency = code;
        ASSERT_EQ(ShowModal(wal), mrOk) << code;
        EXPECT_EQ(wal->ChosenUnits, units) << code;
        EXPECT_EQ(Field(wal, "ChosenUnits").toInt(), units) << code;
        EXPECT_DOUBLE_EQ(RoundTo(2, ToHomeCurrency(10000, VariantToFloat(wal->ChosenRate),
                                                   wal->ChosenUnits)),
                         home)
            << code;
    }

    // A przelicznik that is no whole number above 0 refuses the table.
    for (const char* bad : {"0", "sto", "-100", "1,5"}) {
        RateTable t;
        QString error;
        const QByteArray xml = QByteArray("<t><numer_tabeli>1</numer_tabeli>"
                                          "<data_publikacji>2024-01-05</data_publikacji>"
                                          "<pozycja><przelicznik>") +
                               bad +
                               "</przelicznik><kod_waluty>HUF</kod_waluty>"
                               "<kurs_sredni>1,0366</kurs_sredni></pozycja></t>";
        EXPECT_FALSE(ParseRateTable(xml, 'a', &t, &error)) << bad;
        EXPECT_EQ(S(error), "niewłaściwy przelicznik waluty HUF");
    }
}

TEST_P(ExchangeRatesTest, CurrencyPanelKeepsOneDefaultAndDeletingKeepsTheRates) {
    AddRate("K.1", "USD", "20240105", 4, 3.9, 4.1);
    TFwal* wal = EnsureFwal();
    wal->show();
    // Counts the default marks on currencies that are not cancelled. In SQL a NULL Anul is neither
    // equal to 'T' nor different from it, so without the IS NULL part such rows would drop out of
    // the count.
    auto defaults = [] {
        return QueryValue("SELECT COUNT(*) FROM " + Tab("defs") +
                              " WHERE Pole = ? AND Pole2 = ? AND (Anul <> ? OR Anul IS NULL)",
                          {"SW", "T", "T"})
            .toLongLong();
    };
    // Finds a currency by the symbol in column 0 and gives a negative number when it is absent. It
    // is asked again before each click, as a save or a deletion can move the rows.
    auto rowOf = [&](const QString& symbol) { return wal->LV->RowOf(0, symbol); };
    auto saveAs = [&](const QString& symbol, const QString& name, int per, bool makeDefault) {
        wal->Es->setText(symbol);
        wal->En->setText(name);
        wal->Ei->setValue(per);
        wal->CBdom->setChecked(makeDefault);
        wal->BzapPW->click();
    };
    wal->Bwdod->click();
    EXPECT_TRUE(wal->PW->isVisibleTo(wal));
    EXPECT_EQ(wal->Ei->value(), 1);
    saveAs("HUF", "forint", 100, true);
    EXPECT_FALSE(wal->PW->isVisibleTo(wal));
    // Saving HUF as the default has to take the mark off the currency that had it, so the count
    // stays at 1.
    EXPECT_EQ(defaults(), 1);
    ASSERT_GE(rowOf("HUF"), 0);
    EXPECT_TRUE(wal->LV->Cell(rowOf("HUF"), 3).contains("domyśl."));
    EXPECT_FALSE(wal->LV->Cell(rowOf("PLN"), 3).contains("domyśl."));
    EXPECT_EQ(wal->LV->Cell(rowOf("HUF"), 2).toInt(), 100);

    // Changing opens the panel unticked: saving so clears the default mark.
    wal->LV->Click("Z", rowOf("HUF"));
    EXPECT_EQ(S(wal->Es->text()), "HUF");
    EXPECT_EQ(wal->Ei->value(), 100);
    EXPECT_FALSE(wal->CBdom->isChecked());
    wal->BzapPW->click();
    // Having no default at all is a state the screen allows, so code that looks for one has to
    // cope with finding none.
    EXPECT_EQ(defaults(), 0);
    // A changed symbol makes a second entry.
    wal->LV->Click("Z", rowOf("HUF"));
    saveAs("HUF2", "forint", 100, false);
    EXPECT_GE(rowOf("HUF"), 0);
    EXPECT_GE(rowOf("HUF2"), 0);

    // Deleting a currency leaves its rates for every firm of the database.
    TestUi().Answer({mrYes});
    wal->LV->Click("U", rowOf("USD"));
    EXPECT_EQ(S(TestUi().questions.value(0)), "Usunąć walutę USD ?");
    EXPECT_LT(rowOf("USD"), 0);
    EXPECT_EQ(RateRows("SW = ?", {"USD"}), 1);
    // The deletion is looked up through freshly loaded settings, where the entry is searched by
    // its full name and not by its symbol.
    session.LoadSettings();
    EXPECT_EQ(session.FindEntry("SW", "Dolar amerykański"), nullptr);
}

TEST_P(ExchangeRatesTest, RatesByHandUpdateTheDaysRowAndKeepItsBuyRate) {
    AddRate("K.1", "EUR", "20240102", 4.348, 4.2991, 4.3859, "001/A/NBP/2024", "001/C/NBP/2024");
    TFwal* wal = EnsureFwal();
    wal->RequestedCurrency = "EUR";
    wal->show();
    ASSERT_EQ(wal->LVk->rowCount(), 1);
    wal->LVk->Click("Z", 0);
    EXPECT_EQ(wal->DT->date(), QDate(2024, 1, 2));
    EXPECT_EQ(S(wal->Ek->text()), "4,3480");
    EXPECT_EQ(S(wal->Etc->text()), "001/C/NBP/2024");
    // A rate that is no number: the hint at it, the row as it was.
    wal->Ek->setText("4,5");
    wal->Eksp->setText("4,6 zł");
    wal->BzapKU->click();
    EXPECT_EQ(TestUi().hints, QStringList{NumberFieldHint});
    EXPECT_EQ(TestUi().lastHintWidget, wal->Eksp);
    EXPECT_TRUE(wal->PK->isVisibleTo(wal));
    EXPECT_DOUBLE_EQ(RowOf("EUR", "20240102").ks, 4.348);
    // Rates are kept to four decimals, so 4,51236 is stored as 4.5124.
    wal->Ek->setText("4,51236");
    wal->Eksp->setText("4,6");
    // The apostrophes would end an SQL literal early if the text were pasted into the statement,
    // so this checks that they arrive unchanged.
    wal->Et->setText("ręczny 'A'");
    wal->BzapKU->click();
    const RateRow r = RowOf("EUR", "20240102");
    EXPECT_EQ(r.count, 1);
    EXPECT_DOUBLE_EQ(r.ks, 4.5124);
    EXPECT_DOUBLE_EQ(r.ksp, 4.6);
    // The test types no buy rate, so 4.2991 from the original row has to survive the update.
    EXPECT_DOUBLE_EQ(r.kza, 4.2991);
    EXPECT_EQ(S(r.tabl), "ręczny 'A'");

    // A new day by hand, then deleted.
    wal->Bkdod->click();
    EXPECT_EQ(S(wal->Ek->text()), "0,0000");
    wal->DT->setDate(QDate(2024, 1, 3));
    wal->Ek->setText("4,4");
    wal->BzapKU->click();
    ASSERT_EQ(wal->LVk->rowCount(), 2);
    EXPECT_EQ(RowOf("EUR", "20240103").count, 1);
    TestUi().Answer({mrYes});
    // Row 0 is the newest day, the 3rd that was just added. The row for the 2nd has to remain.
    wal->LVk->Click("U", 0);
    EXPECT_EQ(S(TestUi().questions.value(0)), "Usunąć kurs z dnia 03 sty 2024 ?");
    EXPECT_EQ(RowOf("EUR", "20240103").count, 0);
    EXPECT_EQ(wal->LVk->rowCount(), 1);
}

// Storing a downloaded table, and saving a currency, broken at any statement: the rates and the
// currencies stay as they were and the failure is shown.
TEST_P(ExchangeRatesTest, StoringATableAndSavingACurrencyFailWholeAtEveryStatement) {
    AddRate("K.1", "EUR", "20240102", 1, 2, 3);
    // With one table in the index, a run stores just that table, so a broken statement always hits
    // its storing. Other requests still go to the fixtures.
    test::LocalHttpServer oneTable(
        [](const test::HttpRequest& request) {
            if (QString::fromUtf8(request.target).endsWith("dir.txt")) {
                test::HttpReply index;
                // Lines end in CR LF here but in a bare LF in the test of units. Both have to be
                // stripped, since a name with a stray CR would no longer have the form of a table
                // name.
                index.body = "a001z240102\r\n";
                return index;
            }
            return BankReply(request);
        },
        std::chrono::seconds(60));
    run.server = oneTable.Url("");
    run.choice = RateLoadChoice::FromYearStart;
    test::ExpectAtomicAtEveryStatement(
        [&] {
            // The action is run again for each broken statement, and notices from one attempt must
            // not remain for the next.
            TestUi().Reset();
            const RateDownloadResult r = DownloadRates(run);
            // DownloadRates reports its errors by notice and in the failed list, so success is
            // judged from the lists and no error text is passed on.
            return test::SaveOutcome{r.failed.isEmpty() && r.imported.size() == 1, {}};
        },
        {"kursy"});
    // The EUR row existed before and the USD row did not, so the storing covered both an update
    // and an insert. Both are there once a run goes through unbroken.
    EXPECT_DOUBLE_EQ(RowOf("EUR", "20240102").ks, 4.348);
    EXPECT_EQ(RowOf("USD", "20240102").count, 1);

    // Making a currency the default also takes the mark off another row, which adds a change that
    // has to be undone on failure. Each pass uses its own symbol, so each one starts with a
    // currency that is not there yet.
    for (const bool makeDefault : {false, true})
        test::ExpectAtomicAtEveryStatement(
            [&] {
                const bool ok = SaveCurrency(makeDefault ? "HUF" : "CZK", "forint", 100, makeDefault);
                return test::SaveOutcome{ok, ok ? QString() : LastExecError};
            },
            {"defs"});
    EXPECT_EQ(QueryValue("SELECT Pole2 FROM " + Tab("defs") + " WHERE Pole = ? AND Nazw2 = ?",
                         {"SW", "HUF"})
                  .toString(),
              "T");
}

// Runs every TEST_P above once for each engine. The plain TEST cases check names and parsing
// without a database and run once.
INSTANTIATE_TEST_SUITE_P(Engines, ExchangeRatesTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
