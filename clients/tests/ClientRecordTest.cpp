// The client record: the pure checks as tables of cases, and the save on every engine: the alias
// uniqueness in every mode, the duplicate tax id, the rename carried into this client's documents
// only and all or nothing, a row that vanished meanwhile, the shop password kept encrypted and the
// short card leaving the full card's columns alone.
#include <gtest/gtest.h>


#include "clients/ClientRecord.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Secrets.h"
#include "core/Texts.h"
#include "core/tests/SaveFaults.h"
#include "core/tests/Stations.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "database/Ddl.h"
#include "database/FirmSetup.h"
#include "database/Schema.h"
#include "shell/Tdane.h"

namespace trovela {
namespace {

using test::TestUi;

std::string S(const QString& s) { return s.toStdString(); }

const QString ValidNip = "5261040828";
const QString ValidNipDashed = "526-104-08-28";
const QString WrongNip = "1234567890";

// ---- pure checks --------------------------------------------------------------------------------

TEST(ClientRecordChecks, NipQuestionFollowsNumberPrefixAndCard) {
    struct Case {
        QString nip, reg, prefix;
        ClientCard card;
        bool missingApplies;
        NipQuestion expected;
    } cases[] = {
        {ValidNip, "", "", ClientCard::Full, true, NipQuestion::None},
        {ValidNipDashed, "", "PL", ClientCard::Full, true, NipQuestion::None},
        {WrongNip, "", "", ClientCard::Full, true, NipQuestion::InvalidNip},
        {WrongNip, "", "pl", ClientCard::Full, true, NipQuestion::InvalidNip},
        {WrongNip, "", "DE", ClientCard::Full, true, NipQuestion::None},
        {WrongNip, "", "de", ClientCard::Full, true, NipQuestion::None},
        {WrongNip, "", "DE", ClientCard::Short, true, NipQuestion::InvalidNip},
        {WrongNip, "123456785", "", ClientCard::Full, true, NipQuestion::None},
        {"", "", "", ClientCard::Full, true, NipQuestion::MissingNip},
        {"   ", "123", "", ClientCard::Short, true, NipQuestion::MissingNip},
        {"", "", "", ClientCard::Full, false, NipQuestion::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NipCheck(c.nip, c.reg, c.prefix, c.card, c.missingApplies), c.expected)
            << S(c.nip) << " / " << S(c.reg) << " / " << S(c.prefix);
    EXPECT_EQ(NipQuestionText(NipQuestion::InvalidNip),
              "Niepoprawny NIP\rczy zapisać klienta mimo tego ?");
    EXPECT_EQ(NipQuestionText(NipQuestion::MissingNip),
              "Nie wprowadzono nr NIP\rczy zapisać klienta mimo tego ?");
}

TEST(ClientRecordChecks, RequiredFieldsAndLengths) {
    struct Case {
        QString alias, name, www;
        ClientField field;
    } cases[] = {
        {"  ", "Firma", "", ClientField::Alias},
        {"", "", "", ClientField::Alias},
        {"ALFA", " \n ", "", ClientField::Name},
        {"ALFA", QString(201, 'x'), "", ClientField::Name},
        {"ALFA", QString(200, 'x'), "", ClientField::None},
        {"ALFA", "Firma", QString(44, 'w'), ClientField::Web},
        {"ALFA", "Firma", QString(43, 'w'), ClientField::None},
        {"ALFA", "Firma", "HTTP://" + QString(43, 'w'), ClientField::None},
    };
    for (const Case& c : cases) {
        TClientRecord r;
        r.Alias = c.alias;
        r.Nazw = c.name;
        r.WWW = c.www;
        TClientHint h = RequiredFieldHint(r.Alias, r.Nazw);
        if (h.field == ClientField::None) h = LengthHint(r, ClientCard::Full);
        EXPECT_EQ(h.field, c.field) << S(c.alias) << " / " << S(c.name) << " / " << S(c.www);
        EXPECT_EQ(h.text.isEmpty(), c.field == ClientField::None);
    }
    EXPECT_EQ(RequiredFieldHint("", "x").text, "Należy wprowadzić nazwę skrótową");
    EXPECT_EQ(RequiredFieldHint("x", "").text, "Należy wprowadzić nazwę pełną");
    // The short card has no web address: nothing to check there.
    TClientRecord shortCard;
    shortCard.WWW = QString(60, 'w');
    EXPECT_EQ(LengthHint(shortCard, ClientCard::Short).field, ClientField::None);
}

TEST(ClientRecordChecks, StoredFormsOfCardValues) {
    const std::pair<QString, QString> web[] = {
        {"", "http://"}, {"HTTP://firma.pl", "HTTP://firma.pl"}, {"firma.pl", "http://firma.pl"}};
    for (const auto& [typed, stored] : web) EXPECT_EQ(ClientWebAddress(typed), stored);

    const QString barcode = LoyaltyBarcode("0000043");
    EXPECT_EQ(barcode.length(), 13);
    EXPECT_TRUE(barcode.startsWith("000000000043"));
    EXPECT_EQ(LoyaltyBarcode("000004"), "");
    EXPECT_EQ(LoyaltyBarcode("00000431"), "");

    EXPECT_EQ(MakeClientTags(true, true, "AB 1", "", "Urząd"),
              "<D>T</D><K>N</K><DOW>AB 1</DOW><DN></DN><PRZ>Urząd</PRZ>");
    EXPECT_EQ(MakeClientTags(false, false, "", "", ""), "<DOW></DOW><DN></DN><PRZ></PRZ>");

    const std::pair<QString, bool> accounts[] = {
        {"", false},
        {"61 1090 1014 0000 0712 1981 2874", false},
        {"PL61109010140000071219812874", false},
        {"61-1090-1014-0000-0712-1981-2874", false},
        {"61 1090 1014 0000 0712 1981 2875", true},
        {"12345", true}};
    for (const auto& [account, wrong] : accounts)
        EXPECT_EQ(BankAccountLooksWrong(account), wrong) << S(account);

    EXPECT_TRUE(NipLooksWrong(WrongNip, ""));
    EXPECT_FALSE(NipLooksWrong(WrongNip, "DE"));
    EXPECT_FALSE(NipLooksWrong(ValidNipDashed, "PL"));
}

TEST(ClientRecordChecks, ChosenClientValuesOfTheCards) {
    ChosenClient = {};
    ChosenClientID = "OLD";
    TClientRecord w;
    w.ID = "K.1";
    w.Alias = "ALFA";
    w.Nazw = "Alfa sp. z o.o.";
    w.Ulic = "Długa 1";
    w.KodP = "00-001";
    w.Mias = "Warszawa";
    w.T1 = "123";
    w.Mail = "a@b.pl";
    w.Fp = "gotówka";
    w.Dni = 14;
    w.Cen = 2;
    w.OW = "Jan";
    SetChosenClientFromCard(w, ClientCard::Short, false);
    EXPECT_EQ(ChosenClientID, "OLD");  // only a new client sets it
    EXPECT_EQ(ChosenClientAlias, "ALFA");
    EXPECT_EQ(ChosenClientCity, "Warszawa");
    EXPECT_EQ(ChosenClientPaymentForm, "");  // the short card leaves the sales terms
    SetChosenClientFromCard(w, ClientCard::Full, true);
    EXPECT_EQ(ChosenClientID, "K.1");
    EXPECT_EQ(ChosenClientPaymentForm, "gotówka");
    EXPECT_EQ(ChosenClientPaymentDays, 14);
    EXPECT_EQ(ChosenClientPriceLevel, 2);
    EXPECT_EQ(ChosenClientSalesRep, "Jan");

    TClientRecord row = w;
    row.Nazw2 = "oddział";
    row.REGPES = "1";
    row.RR = MakeClientTags(true, false, "", "", "");
    row.Rab = 5.255;
    SetChosenClientFromRecord(row);
    EXPECT_EQ(ChosenClientName2, " oddział");
    EXPECT_EQ(ChosenClientIdKind, 1);
    EXPECT_EQ(ChosenClientDaysFromReceipt, "T");
    EXPECT_DOUBLE_EQ(ChosenClientDiscount, 5.26);
    row.Nazw2.clear();
    SetChosenClientFromRecord(row);
    EXPECT_EQ(ChosenClientName2, "");
}

// ---- the save on the engines --------------------------------------------------------------------

class ClientRecordSave : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"defs", "klienci", "faktury", "zakupy", "dok", "spec", "zams",
                                 "zamz", "ewid", "dziennik", "firmy"});
        if (HasFatalFailure()) return;
        ASSERT_TRUE(SeedDefaultDictionaries("firma")) << S(LastExecError);
        CurrentUserAlias = "admin";
        dane = &session;
        ASSERT_TRUE(session.LoadSettings());
        ChosenClient = {};
    }
    void TearDown() override {
        dane = nullptr;
        EngineTest::TearDown();
    }

    void AddClient(const QString& id, const QString& alias, const QString& anul = "N",
                   const QString& nip = {}) {
        ASSERT_EQ(InsertRow("klienci", {{"ID", id},
                                        {"Alias", alias},
                                        {"Nazw", "Firma " + alias},
                                        {"NIP", nip},
                                        {"Anul", anul},
                                        {"Akt", QString("T")},
                                        {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }
    void AddDocument(const QString& table, const QString& id, const QString& clientId,
                     const QString& alias) {
        Row row = {{"ID", id}, {"Alias", alias}, {"Akt", QString("N")}, {"Anul", QString("N")}};
        if (table == "spec")
            row << std::pair<QString, QVariant>{"IDf", clientId};  // the line's document
        else
            row << std::pair<QString, QVariant>{"IDk", clientId};
        ASSERT_EQ(InsertRow(table, row), 1) << S(LastExecError);
    }
    QString Str(const QString& table, const QString& column, const QString& where,
                const QVariantList& p) {
        return QueryValue("SELECT " + column + " FROM " + Tab(table) + " WHERE " + where, p)
            .toString();
    }
    qint64 Count(const QString& table, const QString& where, const QVariantList& p = {}) {
        return QueryValue("SELECT COUNT(*) FROM " + Tab(table) + " WHERE " + where, p)
            .toLongLong();
    }
    static TClientSaveRequest Request(const QString& mode, const QString& id, const QString& alias,
                                      ClientCard card = ClientCard::Full) {
        TClientSaveRequest q;
        q.mode = mode;
        q.card = card;
        q.record.ID = id;
        q.record.Alias = alias;
        q.record.Nazw = "Firma " + alias;
        q.record.NIP = ValidNip;
        return q;
    }

    Tdane session;
};

TEST_P(ClientRecordSave, NewClientAliasUniqueTaxIdAskedAndRowAsWritten) {
    AddClient("K.1", "ALFA");
    AddClient("K.2", "BETA", "T", ValidNip);
    const int countBefore = ClientCount;

    // A live client has the alias: refused, nothing written.
    TClientSaveRequest q = Request("N", "K.NEW", "ALFA");
    q.record.NIP.clear();
    TestUi().Answer({mrYes});  // "no NIP" question
    EXPECT_EQ(SaveClient(q).outcome, ClientSaveOutcome::Stopped);
    EXPECT_EQ(TestUi().LastNotice(), AliasTakenText("ALFA"));
    EXPECT_EQ(Count("klienci", "ID = ?", {"K.NEW"}), 0);

    // Only a cancelled client has the alias and the tax id: the tax id is asked about, and No
    // stops the save.
    q = Request("N", "K.NEW", "BETA");
    TestUi().Answer({mrNo});
    EXPECT_EQ(SaveClient(q).outcome, ClientSaveOutcome::Stopped);
    EXPECT_EQ(TestUi().questions.last(), DuplicateNipQuestion(ValidNip, "BETA"));
    EXPECT_TRUE(TestUi().questions.last().startsWith("Klient z NIP'em "));
    EXPECT_EQ(Count("klienci", "ID = ?", {"K.NEW"}), 0);

    // A wrong tax id answered No stops it too.
    q = Request("N", "K.NEW", "GAMMA");
    q.record.NIP = WrongNip;
    TestUi().Answer({mrNo});
    EXPECT_EQ(SaveClient(q).outcome, ClientSaveOutcome::Stopped);
    EXPECT_EQ(Count("klienci", "ID = ?", {"K.NEW"}), 0);

    // Saved: the row as the card writes it.
    q = Request("N", "K.NEW", "O'Beta\"");
    q.record.NIP = ValidNipDashed;
    q.record.Nazw = "Beta \"Nowa\" O'Neil";
    q.record.AdrD = QString(250, 'a');
    q.record.WWW = "";
    q.record.RR = MakeClientTags(false, true, "", "", "");
    q.record.Rab = 3.456;
    q.record.Mias = "Kraków";
    TestUi().questions.clear();
    const TClientSaveResult saved = SaveClient(q);
    ASSERT_EQ(saved.outcome, ClientSaveOutcome::Saved) << S(TestUi().log.join("; "));
    EXPECT_TRUE(TestUi().questions.isEmpty());  // no duplicate of the dashed tax id
    TDataSet ds;
    ASSERT_TRUE(OpenQuery(ds, "SELECT * FROM " + Tab("klienci") + " WHERE ID = ?", {"K.NEW"}));
    ASSERT_FALSE(ds.Eof());
    EXPECT_EQ(ds.Str("Alias"), "O'Beta\"");
    EXPECT_EQ(ds.Str("Nazw"), "Beta \"Nowa\" O'Neil");
    EXPECT_EQ(ds.Str("Nazw2"), "");
    EXPECT_EQ(ds.Str("AdrD").length(), 199);
    EXPECT_EQ(ds.Str("WWW"), "http://");
    EXPECT_EQ(ds.Str("RR"), "<K>N</K><DOW></DOW><DN></DN><PRZ></PRZ>");
    EXPECT_DOUBLE_EQ(ds.Float("Rab"), 3.46);
    EXPECT_EQ(ds.Str("Anul"), "N");
    EXPECT_EQ(ds.Str("Akt"), "T");
    EXPECT_EQ(ds.Int("Wers"), 0);
    EXPECT_EQ(ds.Str("UZ"), "admin");
    EXPECT_EQ(ds.Str("iNET"), "N");
    EXPECT_EQ(ChosenClientID, "K.NEW");
    EXPECT_EQ(ChosenClientAlias, "O'Beta\"");
    EXPECT_EQ(ChosenClientCity, "Kraków");
    EXPECT_EQ(ClientCount, 2);
    EXPECT_NE(ClientCount, countBefore);
    EXPECT_TRUE(session.AutoComplete.SLal.contains("O'Beta\""));
}

TEST_P(ClientRecordSave, RenameCarriesAliasIntoThisClientsDocumentsOnly) {
    // Two live clients share an old alias (data of an older installation): renaming one of them
    // must not take the other's documents along.
    AddClient("K.1", "STARY");
    AddClient("K.3", "STARY");
    AddClient("K.4", "SOLO");
    for (const char* table : {"faktury", "zakupy", "dok", "zams", "zamz"}) {
        AddDocument(table, QString(table) + ".1", "K.1", "STARY");
        AddDocument(table, QString(table) + ".3", "K.3", "STARY");
    }
    AddDocument("spec", "S.1", "faktury.1", "STARY");
    AddDocument("spec", "S.3", "faktury.3", "STARY");
    ASSERT_EQ(InsertRow("ewid", {{"IDe", "U.1"}, {"Ro", "u"}, {"IDzzs", "K.1"}, {"Alias", "STARY"}}),
              1);

    // Renaming to the alias of another live client is refused in edit mode too.
    TClientSaveRequest q = Request("E", "K.1", "SOLO");
    q.loadedAlias = "STARY";
    EXPECT_EQ(SaveClient(q).outcome, ClientSaveOutcome::Stopped);
    EXPECT_EQ(TestUi().LastNotice(), AliasTakenText("SOLO"));
    EXPECT_EQ(Str("klienci", "Alias", "ID = ?", {"K.1"}), "STARY");

    // Keeping a shared alias unchanged is no rename and is not refused.
    q = Request("E", "K.3", "STARY");
    q.loadedAlias = "STARY";
    EXPECT_EQ(SaveClient(q).outcome, ClientSaveOutcome::Saved);

    q = Request("E", "K.1", "NOWY");
    q.loadedAlias = "STARY";
    ASSERT_EQ(SaveClient(q).outcome, ClientSaveOutcome::Saved) << S(TestUi().log.join("; "));
    EXPECT_EQ(ChosenClientID, "");  // a change does not set the identifier
    EXPECT_EQ(ChosenClientAlias, "NOWY");
    for (const char* table : {"faktury", "zakupy", "dok", "zams", "zamz"}) {
        const QString mine = QString(table) + ".1", other = QString(table) + ".3";
        EXPECT_EQ(Str(table, "Alias", "ID = ?", {mine}), "NOWY") << table;
        EXPECT_EQ(Str(table, "Akt", "ID = ?", {mine}), "T") << table;
        EXPECT_EQ(Str(table, "Alias", "ID = ?", {other}), "STARY") << table;
        EXPECT_EQ(Str(table, "Akt", "ID = ?", {other}), "N") << table;
    }
    EXPECT_EQ(Str("spec", "Alias", "ID = ?", {"S.1"}), "NOWY");
    EXPECT_EQ(Str("spec", "Alias", "ID = ?", {"S.3"}), "STARY");
    EXPECT_EQ(Str("ewid", "Alias", "IDe = ?", {"U.1"}), "NOWY");
    EXPECT_EQ(Count("dziennik", "Typ = ? AND Oper = ? AND Opis = ?", {"KON", "E", "NOWY"}), 1);

    // With the old alias its own, a client's documents are found by the alias alone, also those
    // recorded without the client's identifier; its devices of that kind are bound to it.
    AddDocument("faktury", "F.SOLO", "", "SOLO");
    ASSERT_EQ(InsertRow("ewid", {{"IDe", "U.4"}, {"Ro", "u"}, {"IDzzs", ""}, {"Alias", "SOLO"}}), 1);
    q = Request("E", "K.4", "SOLO2");
    q.loadedAlias = "SOLO";
    ASSERT_EQ(SaveClient(q).outcome, ClientSaveOutcome::Saved);
    EXPECT_EQ(Str("faktury", "Alias", "ID = ?", {"F.SOLO"}), "SOLO2");
    EXPECT_EQ(Str("ewid", "Alias", "IDe = ?", {"U.4"}), "SOLO2");
    EXPECT_EQ(Str("ewid", "IDzzs", "IDe = ?", {"U.4"}), "K.4");
}

TEST_P(ClientRecordSave, RenameIsAllOrNothing) {
    AddClient("K.1", "STARY");
    AddDocument("faktury", "F.1", "K.1", "STARY");
    // The last table of the cascade is gone: its statement fails.
    ASSERT_EQ(ExecSql("DROP TABLE " + Tab("zamz")), 1) << S(LastExecError);
    TClientSaveRequest q = Request("E", "K.1", "NOWY");
    q.loadedAlias = "STARY";
    q.record.Mias = "Gdańsk";
    EXPECT_EQ(SaveClient(q).outcome, ClientSaveOutcome::Failed);
    EXPECT_TRUE(TestUi().LastNotice().startsWith("Nie zapisano klienta"));
    EXPECT_EQ(Str("klienci", "Alias", "ID = ?", {"K.1"}), "STARY");
    EXPECT_EQ(Str("klienci", "Mias", "ID = ?", {"K.1"}), "");
    EXPECT_EQ(Str("faktury", "Alias", "ID = ?", {"F.1"}), "STARY");
    EXPECT_EQ(Count("dziennik", "Typ = ?", {"KON"}), 0);
}

// A new client and a rename with its documents, broken at any statement: nothing of either is
// written and the failure is shown.
TEST_P(ClientRecordSave, NewClientAndRenameFailWholeAtEveryStatement) {
    AddClient("K.1", "STARY");
    for (const char* table : {"faktury", "zakupy", "dok", "zams", "zamz"})
        AddDocument(table, QString(table) + ".1", "K.1", "STARY");
    AddDocument("spec", "S.1", "faktury.1", "STARY");
    ASSERT_EQ(InsertRow("ewid", {{"IDe", "U.1"}, {"Ro", "u"}, {"IDzzs", "K.1"}, {"Alias", "STARY"}}),
              1);
    const QStringList tables = {"klienci", "faktury", "zakupy", "dok",     "zams",
                                "zamz",    "spec",    "ewid",   "dziennik", "defs"};
    test::ExpectAtomicAtEveryStatement(
        [&] {
            TClientSaveRequest q = Request("E", "K.1", "NOWY");
            q.loadedAlias = "STARY";
            q.record.Mias = "Gdańsk";
            const ClientSaveOutcome o = SaveClient(q).outcome;
            return test::SaveOutcome{o == ClientSaveOutcome::Saved, {}};
        },
        tables, false, [&] {  // the session's lists reload after the save
            return Str("klienci", "Alias", "ID = ?", {"K.1"}) == "NOWY" &&
                   Str("zamz", "Alias", "ID = ?", {"zamz.1"}) == "NOWY";
        });
    test::ExpectAtomicAtEveryStatement(
        [&] {
            TClientSaveRequest q = Request("N", "K.NEW", "NOWA");
            q.record.NIP.clear();
            q.record.Mias = "Kraków";
            TestUi().Answer({mrYes});  // "no NIP" question
            const ClientSaveOutcome o = SaveClient(q).outcome;
            TestUi().yesNoAnswers.clear();
            return test::SaveOutcome{o == ClientSaveOutcome::Saved, {}};
        },
        tables, false, [&] { return Count("klienci", "ID = ?", {"K.NEW"}) == 1; });
    EXPECT_EQ(Str("zamz", "Alias", "ID = ?", {"zamz.1"}), "NOWY");
    EXPECT_EQ(Str("ewid", "Alias", "IDe = ?", {"U.1"}), "NOWY");
}

TEST_P(ClientRecordSave, VanishedRowIsReportedNotSaved) {
    AddClient("K.1", "ALFA");
    ChosenClientAlias = "POPRZEDNI";
    ASSERT_EQ(ExecSql("DELETE FROM " + Tab("klienci") + " WHERE ID = ?", {"K.1"}), 1);
    TClientSaveRequest q = Request("E", "K.1", "ALFA");
    q.loadedAlias = "ALFA";
    EXPECT_EQ(SaveClient(q).outcome, ClientSaveOutcome::Vanished);
    EXPECT_EQ(TestUi().notices.size(), 1);
    EXPECT_EQ(Count("klienci", "ID = ?", {"K.1"}), 0);
    EXPECT_EQ(ChosenClientAlias, "POPRZEDNI");
    // The view mode writes nothing and answers OK.
    q.mode = "V";
    EXPECT_EQ(SaveClient(q).outcome, ClientSaveOutcome::Saved);
    EXPECT_EQ(Count("klienci", "ID = ?", {"K.1"}), 0);
}

TEST_P(ClientRecordSave, ShopPasswordIsKeptEncrypted) {
    TClientSaveRequest q = Request("N", "K.1", "ALFA");
    q.record.ChangeShopPassword = true;
    q.record.NewShopPassword = "tajne-1";
    ASSERT_EQ(SaveClient(q).outcome, ClientSaveOutcome::Saved);
    const QString stored = Str("klienci", "Hasl", "ID = ?", {"K.1"});
    EXPECT_TRUE(IsStoredPassword(stored));
    EXPECT_FALSE(stored.contains("tajne"));
    EXPECT_EQ(Str("klienci", "iNET", "ID = ?", {"K.1"}), "T");
    EXPECT_EQ(ReadClientShopPassword("K.1"), "tajne-1");

    // A loaded record knows only that a password is stored.
    TClientRecord r;
    ASSERT_TRUE(LoadClientRecord("K.1", r));
    EXPECT_TRUE(r.HasShopPassword);
    EXPECT_TRUE(r.NewShopPassword.isEmpty());
    EXPECT_FALSE(ClientRecordColumns().contains("Hasl,"));

    // A change without a new password keeps it as stored.
    TClientSaveRequest e = Request("E", "K.1", "ALFA");
    e.loadedAlias = "ALFA";
    e.record.HasShopPassword = true;
    ASSERT_EQ(SaveClient(e).outcome, ClientSaveOutcome::Saved);
    EXPECT_EQ(Str("klienci", "Hasl", "ID = ?", {"K.1"}), stored);
    EXPECT_EQ(Str("klienci", "iNET", "ID = ?", {"K.1"}), "T");

    // A password an older installation kept in the clear is encrypted by the next save.
    ASSERT_EQ(UpdateRowById("klienci", {{"Hasl", "jawne"}}, "K.1"), 1);
    ASSERT_EQ(SaveClient(e).outcome, ClientSaveOutcome::Saved);
    EXPECT_TRUE(IsStoredPassword(Str("klienci", "Hasl", "ID = ?", {"K.1"})));
    EXPECT_EQ(ReadClientShopPassword("K.1"), "jawne");

    // Removing it.
    e.record.ChangeShopPassword = true;
    e.record.NewShopPassword.clear();
    ASSERT_EQ(SaveClient(e).outcome, ClientSaveOutcome::Saved);
    EXPECT_EQ(Str("klienci", "Hasl", "ID = ?", {"K.1"}), "");
    EXPECT_EQ(Str("klienci", "iNET", "ID = ?", {"K.1"}), "N");
}

TEST_P(ClientRecordSave, ShortCardLeavesTheFullCardsColumns) {
    TClientSaveRequest q = Request("N", "K.1", "ALFA");
    q.record.NIPx = "de";
    q.record.NIP = WrongNip;
    q.record.Ceg = "Północ";
    q.record.ksk = "0000007";
    q.record.WWW = "firma.pl";
    q.record.ChangeShopPassword = true;
    q.record.NewShopPassword = "x";
    ASSERT_EQ(SaveClient(q).outcome, ClientSaveOutcome::Saved);  // foreign: no NIP question
    EXPECT_TRUE(TestUi().questions.isEmpty());
    const QString hasl = Str("klienci", "Hasl", "ID = ?", {"K.1"});

    TClientSaveRequest s = Request("E", "K.1", "ALFA", ClientCard::Short);
    s.loadedAlias = "ALFA";
    s.record.REGPES = "1";
    s.record.Mias = "Łódź";
    ASSERT_EQ(SaveClient(s).outcome, ClientSaveOutcome::Saved);
    TDataSet ds;
    ASSERT_TRUE(OpenQuery(ds, "SELECT * FROM " + Tab("klienci") + " WHERE ID = ?", {"K.1"}));
    ASSERT_FALSE(ds.Eof());
    EXPECT_EQ(ds.Str("Mias"), "Łódź");
    EXPECT_EQ(ds.Str("REGPES"), "1");
    EXPECT_EQ(ds.Str("NIPx"), "DE");
    EXPECT_EQ(ds.Str("Ceg"), "Północ");
    EXPECT_EQ(ds.Str("ksk"), "0000007");
    EXPECT_EQ(ds.Str("WWW"), "http://firma.pl");
    EXPECT_EQ(ds.Str("Hasl"), hasl);
}

// The next loyalty card number follows the greatest card number of the branch: a number typed by
// hand that is no seven-digit number (letters, too long) never makes it start again from 1.
TEST_P(ClientRecordSave, NextLoyaltyCardNumberFollowsTheGreatestNumberOfTheBranch) {
    EXPECT_EQ(S(NextLoyaltyCardNumber(0)), "0000001");
    const struct {
        const char* id;
        const char* ksk;
    } cards[] = {{"K.1", "0000042"}, {"K.2", "00ABC12"}, {"K.3", "00123456789"},
                 {"K.4", "0100077"}, {"K.5", "0000041"}, {"K.6", "00"}};
    for (const auto& c : cards) {
        AddClient(c.id, QString("KARTA ") + c.id);
        ASSERT_EQ(UpdateRowById("klienci", {{"ksk", QString(c.ksk)}}, QString(c.id)), 1);
    }
    EXPECT_EQ(S(NextLoyaltyCardNumber(0)), "0000043");
    EXPECT_EQ(S(NextLoyaltyCardNumber(1)), "0100078");
    EXPECT_EQ(S(NextLoyaltyCardNumber(2)), "0200001");
}

INSTANTIATE_TEST_SUITE_P(ClientRecord, ClientRecordSave, test::AllEngines(), test::EngineNamer());

// ---- stations in processes of their own, at the same moment -------------------------------------

// Run as a child process: one workstation saving its new client under the alias STACJA at the
// agreed moment. Exit code 0 saved, 3 refused.
TEST(ClientStations, DISABLED_Station) {
    test::StationSession station;
    if (HasFatalFailure()) return;
    const QString id = station.Value("ID");
    CurrentUserAlias = "admin";
    TClientSaveRequest q;
    q.mode = "N";
    q.record.ID = id;
    q.record.Alias = "STACJA";
    q.record.Nazw = "Firma " + id;
    q.missingNipApplies = false;  // no tax id, nothing asked
    // Every station has typed the same alias; then all press "Zapisz" at once.
    station.WaitForStart();
    const ClientSaveOutcome o = SaveClient(q).outcome;
    test::ReportStation(o == ClientSaveOutcome::Saved,
                        (o == ClientSaveOutcome::Saved ? "saved: " : "refused: ") + TestUi().log.join("; "));
}

class ClientStationsTest : public ClientRecordSave {};

// Four stations save a new client with the same alias at the same moment: one is saved, the others
// are told the alias is taken.
TEST_P(ClientStationsTest, StationsSavingOneAliasAtOnceNeverBothGetIt) {
    QList<QMap<QString, QString>> entries;
    for (int i = 1; i <= 4; ++i) entries << QMap<QString, QString>{{"ID", "K.S" + QString::number(i)}};
    int saved = 0;
    for (const test::StationOutcome& o : test::RunStations(db_->Settings(), "ClientStations.DISABLED_Station", entries)) {
        if (o.exitCode == 0) {
            ++saved;
        } else {
            // The loser waits for the winner and is told why; an SQLite file may refuse it the
            // write itself (a busy database).
            EXPECT_TRUE(o.output.contains(AliasTakenText("STACJA").toUtf8()) ||
                        (GetParam() == test::Engine::SQLite && o.output.contains("Nie zapisano klienta")))
                << o.output.right(2000).constData();
        }
    }
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(Count("klienci", "Alias = ?", {QString("STACJA")}), 1);
}

// Processes of their own share a server database and an SQLite file (an embedded Firebird file
// belongs to one process).
INSTANTIATE_TEST_SUITE_P(Shared, ClientStationsTest,
                         ::testing::Values(test::Engine::SQLite, test::Engine::MySql),
                         test::EngineNamer());

}  // namespace
}  // namespace trovela
