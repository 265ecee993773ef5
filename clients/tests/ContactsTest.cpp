// Contact persons and virtual sub-accounts: the account numbers as a table of check digits; on
// every engine the sub-accounts of many clients given in one statement with numbers compared as
// numbers and never given twice, the person saves and deletes, the rights of the screens.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSet>
#include <iostream>
#include <memory>
#include <vector>

#include "clients/ClientRecord.h"
#include "clients/Register.h"
#include "clients/TFKliNW.h"
#include "clients/TFKontrahAdd.h"
#include "clients/persons/Persons.h"
#include "clients/persons/TFOsoby.h"
#include "clients/persons/TFkontrahOs.h"
#include "clients/subaccounts/SubAccounts.h"
#include "clients/subaccounts/TFkontrahSub.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/tests/SaveFaults.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/Stations.h"
#include "core/tests/TestDb.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {
namespace {

using test::TestUi;

std::string S(const QString& s) { return s.toStdString(); }

TEST(SubAccountNumbers, CheckDigitsAndPartsOfTheNrb) {
    const struct {
        const char* prefix;
        const char* number;
        const char* account;
    } cases[] = {
        {"12203012345678", "0000001", "24203012345678000000000001"},
        {"55203000019999", "1234567", "31203000019999000001234567"},
        {"01203099999999", "9999999", "97203099999999000009999999"},
        {"1220301234567", "0000001", ""},    // prefix one short
        {"12203012345678", "00000001", ""},  // an eighth digit of the client number
        {"12203012345678", "000001", ""},
        {"12 2030 123456", "0000001", ""},  // blanks inside
        {"12203012345678", "00A0001", ""},
    };
    for (const auto& c : cases) {
        const QString a = VirtualSubAccount(c.prefix, c.number);
        EXPECT_EQ(S(a), c.account) << c.prefix << " " << c.number;
        if (!a.isEmpty()) EXPECT_TRUE(IsValidIban(a)) << S(a);
    }
    EXPECT_EQ(CollectingAccountPrefixes({" 12203012345678000000000001 ", "12 2030 1234 5678",
                                         "99102012345678000000000000", "1220301"}),
              QStringList({"12203012345678", "1220301"}));
    EXPECT_EQ(S(SubAccountDisplay("24203012345678000000000001", "12203012345678")),
              "24203012345678<font color=\"#CC0000\">000000000001</font>");
    EXPECT_EQ(S(SubAccountDisplay("24109012345678000000000001", "12203012345678")),
              "24109012345678000000000001");
}

class ContactsOnEngine : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"klienci", "osoby", "defs"});
        if (HasFatalFailure()) return;
        CurrentUserAlias = "jan";
        RightKL1 = RightKL2 = RightKL3 = "T";
    }
    void TearDown() override {
        test::FailStatementAt(0);
        DestroyForms();
        EngineTest::TearDown();
    }
    void AddClient(const QString& id, const QString& alias, const QString& ksk,
                   const QString& anul = "N", const QString& bank = "") {
        ASSERT_TRUE(InsertRow("klienci", {{"ID", id},
                                          {"Alias", alias},
                                          {"Nazw", "Firma " + alias},
                                          {"ksk", ksk},
                                          {"BankN", bank},
                                          {"Gr", QString("HURT")},
                                          {"Akt", QString("N")},
                                          {"Anul", anul},
                                          {"Wers", 3}}))
            << S(LastExecError);
    }
    QString Col(const QString& id, const char* column) {
        return QueryValue(QString("SELECT ") + column + " FROM " + Tab("klienci") + " WHERE ID = ?",
                          {id})
            .toString();
    }
    const QString prefix = "12203012345678";
};

// The towns' drop-down: each live client's town once, in the order the plain DISTINCT gives,
// without the empty town, the missing one and a town only a cancelled client has.
TEST_P(ContactsOnEngine, TheTownsOfTheLiveClientsAreEachListedOnceInOrder) {
    struct Client {
        const char *id, *town, *anul;
    };
    const Client clients[] = {{"K1", "Łódź", "N"},   {"K2", "Kraków", "N"}, {"K3", "Kraków", "N"},
                              {"K4", "Gdańsk", "T"}, {"K5", "", "N"},       {"K6", nullptr, "N"},
                              {"K7", "Kraków", "T"}, {"K8", "Zabrze", "N"}, {"K9", "Lublin", "N"},
                              {"K10", "Zabrze", "N"}};
    for (const Client& c : clients)
        ASSERT_EQ(InsertRow("klienci", {{"ID", c.id}, {"Alias", c.id},
                                        {"Mias", c.town ? QVariant(QString(c.town)) : QVariant()},
                                        {"Anul", c.anul}, {"Wers", 0}}),
                  1)
            << S(LastExecError);
    auto towns = [](const QString& sql, const QVariantList& params = {}) {
        QStringList out;
        TDataSet ds;
        EXPECT_TRUE(OpenQuery(ds, sql, params)) << S(LastExecError) << " " << S(sql);
        for (; !ds.Eof(); ds.Next()) out << ds.Str("Mias");
        return out;
    };
    const TDistinctValues walk = LiveClientTowns();
    EXPECT_EQ(walk.sql.startsWith("WITH"), DM1->Dialect() == SqlDialect::SQLite);
    const QStringList listed = towns(walk.sql, walk.params);
    EXPECT_EQ(listed, towns("SELECT DISTINCT Mias FROM " + Tab("klienci") +
                            " WHERE Anul <> 'T' AND Mias <> '' ORDER BY Mias"));
    EXPECT_EQ(QSet<QString>(listed.begin(), listed.end()),
              (QSet<QString>{"Kraków", "Lublin", "Zabrze", "Łódź"}));
    EXPECT_EQ(listed.size(), 4);
}

TEST_P(ContactsOnEngine, SubAccountsOfManyClientsInOneStatementNumberedAsNumbers) {
    // The highest number is 1000 as a number (text would take "999"); the cancelled client's
    // 1500 is never given again; a card number that is no number does not count.
    AddClient("X1", "zeta", "999");
    AddClient("X2", "alfa", "1000", "N", "55109000000000000000000001");
    AddClient("X3", "omega", "1500", "T");
    AddClient("X4", "beta", "ABC");
    for (int i = 0; i < 40; ++i) AddClient(QString("C%1").arg(i, 2, 10, QChar('0')),
                                           QString("k%1").arg(i, 2, 10, QChar('0')), "");
    ASSERT_EQ(HighestClientNumber(), 1500);

    test::FailStatementAt(1000000);  // counts the statements
    const TSubAccountOutcome o = CreateSubAccounts({}, prefix, "BGŻ S.A.");
    const int statements = test::StatementsRun();
    test::FailStatementAt(0);
    ASSERT_TRUE(o.error.isEmpty()) << S(o.error);
    EXPECT_EQ(o.created, 42);  // every live client without an account
    // Not one per client: the numbering's five and the lock of the client keys (up to four at
    // its first use, which makes its row).
    EXPECT_LE(statements, 9);
    // Grid order (alias): beta, k00..k39, zeta.
    EXPECT_EQ(S(Col("X4", "ksk")), "0001501");
    EXPECT_EQ(S(Col("C00", "ksk")), "0001502");
    EXPECT_EQ(S(Col("X1", "ksk")), "0001542");
    EXPECT_EQ(S(o.clientNumber), "0001542");
    EXPECT_EQ(S(Col("X1", "BankN")), S(VirtualSubAccount(prefix, "0001542")));
    EXPECT_EQ(S(Col("C39", "BankN")), S(VirtualSubAccount(prefix, "0001541")));
    EXPECT_EQ(S(Col("C39", "Bank")), "BGŻ S.A.");
    EXPECT_EQ(S(Col("C39", "Akt")), "T");
    EXPECT_EQ(S(Col("X2", "ksk")), "1000");  // has an account of its own
    EXPECT_EQ(S(Col("X3", "ksk")), "1500");
    EXPECT_EQ(QueryValue("SELECT COUNT(DISTINCT ksk) FROM " + Tab("klienci")).toInt(), 44);

    // Removing keeps the number; creating again gives the next free one, not the old one.
    ASSERT_TRUE(RemoveSubAccount("X1"));
    EXPECT_EQ(S(Col("X1", "BankN")), "");
    EXPECT_EQ(S(Col("X1", "ksk")), "0001542");
    const TSubAccountOutcome again = CreateSubAccounts({}, prefix, "BGŻ S.A.", "X1");
    EXPECT_EQ(again.created, 1);
    EXPECT_EQ(S(Col("X1", "ksk")), "0001543");
    EXPECT_EQ(S(again.account), S(VirtualSubAccount(prefix, "0001543")));
}

TEST_P(ContactsOnEngine, SubAccountsStopAtTheLastSevenDigitNumberAndFiltersApply) {
    AddClient("A", "a", "9999998");
    AddClient("B", "b", "");
    AddClient("C", "c", "");
    AddClient("D", "d", "");
    TSubAccountFilter f;
    f.search = "b";
    f.searchFromStart = true;
    EXPECT_EQ(CreateSubAccounts(f, prefix, "Bank").created, 1);  // only "b"
    EXPECT_EQ(S(Col("B", "ksk")), "9999999");
    const TSubAccountOutcome full = CreateSubAccounts({}, prefix, "Bank");
    EXPECT_EQ(full.created, 0);
    EXPECT_EQ(full.refused, 3);  // "a" too: it had no account either
    EXPECT_EQ(S(Col("C", "BankN")), "");
    EXPECT_FALSE(CreateSubAccounts({}, "1220301234567", "Bank").error.isEmpty());
    f = {};
    f.withAccount = f.withoutAccount = true;
    QVariantList params;
    const QString where = SubAccountConditions(f, params);
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("klienci") + " WHERE Anul <> 'T'" + where,
                         params)
                  .toInt(),
              0);
}

TEST_P(ContactsOnEngine, SubAccountsAreAllOrNothing) {
    for (int i = 0; i < 5; ++i) AddClient(QString("C%1").arg(i), QString("k%1").arg(i), "");
    test::ExpectAtomicAtEveryStatement(
        [&] {
            const TSubAccountOutcome o = CreateSubAccounts({}, prefix, "Bank");
            return test::SaveOutcome{o.error.isEmpty(), o.error};
        },
        {"klienci"});
    EXPECT_EQ(S(Col("C4", "ksk")), "0000005");
}

TEST_P(ContactsOnEngine, SubAccountWindowNeedsTheRightToChangeClients) {
    AddClient("C1", "k1", "");
    ASSERT_TRUE(InsertRow("defs", {{"ID", QString("KB1")},
                                   {"Pole", QString("KB")},
                                   {"Nazw", QString("12203012345678000000000000")},
                                   {"Akt", QString("T")},
                                   {"Anul", QString("N")},
                                   {"Wers", 0}}));
    RegisterContactScreens();
    auto* w = EnsureForm<TFkontrahSub>();
    ASSERT_TRUE(w);
    w->show();  // no session: no collecting accounts offered
    w->CreateFor("C1");
    EXPECT_EQ(S(TestUi().LastHint()), "Niewłaściwe konto");
    w->CBko->addItem("12203012345678");
    w->CBko->setCurrentIndex(0);
    RightKL3 = "N";
    TestUi().Reset();
    w->CreateFor("C1");
    w->GWClick();
    EXPECT_EQ(TestUi().notices.size(), 2);
    EXPECT_EQ(S(Col("C1", "BankN")), "");
    RightKL3 = "T";
    w->CreateFor("C1");
    EXPECT_EQ(S(w->CreatedAccount), S(VirtualSubAccount(prefix, "0000001")));
    EXPECT_EQ(S(w->CreatedCardNumber), "0000001");
    EXPECT_EQ(S(Col("C1", "BankN")), S(w->CreatedAccount));
    w->hide();
}

TEST_P(ContactsOnEngine, PersonSaveDeleteAndKeyPerson) {
    AddClient("K1", "alfa", "");
    TPerson p;
    p.Nazw = "Nowak";
    p.Imie = "Anna";
    p.Alias = "alfa";
    p.Kat = "B";
    p.Dom = true;
    test::ExpectAtomicAtEveryStatement(
        [&] {
            const TPersonSaveOutcome o = SavePerson(p, {}, "K1");
            return test::SaveOutcome{o.ok, o.error};
        },
        {"osoby", "klienci"});
    EXPECT_EQ(S(Col("K1", "osoba")), "Nowak");
    const QString id = QueryValue("SELECT ID FROM " + Tab("osoby")).toString();
    auto col = [&](const char* c) {
        return S(QueryValue(QString("SELECT ") + c + " FROM " + Tab("osoby") + " WHERE ID = ?",
                            {id})
                     .toString());
    };
    EXPECT_EQ(col("Kat"), "B");
    EXPECT_EQ(col("IDk"), "K1");
    // A change without a client keeps the client and, with no box ticked, the category.
    p.Kat.clear();
    p.Dom = false;
    p.Alias = "inny";
    ASSERT_TRUE(InsertRow("klienci", {{"ID", QString("K2")}, {"Alias", QString("beta")},
                                      {"Anul", QString("N")}, {"Wers", 0}}));
    ASSERT_TRUE(SavePerson(p, id, {}).ok);
    EXPECT_EQ(col("IDk"), "K1");
    EXPECT_EQ(col("Alias"), "alfa");
    EXPECT_EQ(col("Kat"), "B");
    ASSERT_TRUE(SavePerson(p, id, "K2").ok);
    EXPECT_EQ(col("IDk"), "K2");
    EXPECT_EQ(col("Alias"), "inny");
    EXPECT_EQ(S(SavePerson(p, "nobody", {}).error), "Nie znaleziono osoby");
    // Deleting: an exchanged row stays cancelled, a new one goes.
    ASSERT_TRUE(UpdateRowById("osoby", {{"Wers", 2}}, id));
    ASSERT_TRUE(DeletePerson(id));
    EXPECT_EQ(col("Anul"), "T");
    const TPersonSaveOutcome fresh = SavePerson(p, {}, {});
    ASSERT_TRUE(DeletePerson(fresh.id));
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("osoby")).toInt(), 1);
}

TEST_P(ContactsOnEngine, PointsAndAddingFromThePickerNeedTheirRights) {
    AddClient("K1", "alfa", "");
    RegisterClientScreens();
    auto* card = EnsureForm<TFKontrahAdd>();
    ASSERT_TRUE(card);
    card->ClientID = "K1";
    RightKL3 = "N";
    card->BpktClick();  // no input box is asked for
    EXPECT_EQ(S(TestUi().LastNotice()), "Nie posiadasz odpowienich uprawnień.");
    auto* picker = EnsureForm<TFKliNW>();
    ASSERT_TRUE(picker);
    RightKL2 = "N";
    TestUi().Reset();
    picker->BdodClick();  // the card is not shown
    EXPECT_TRUE(TestUi().modalsShown.isEmpty());
    EXPECT_EQ(S(TestUi().LastNotice()), "Nie posiadasz odpowienich uprawnień.");
}

TEST_P(ContactsOnEngine, PersonEditorKindPositionPickerAndList) {
    AddClient("K1", "alfa", "");
    Tdane session;
    dane = &session;
    ASSERT_TRUE(session.LoadSettings());
    RegisterClientScreens();
    auto* ed = EnsureForm<TFkontrahOs>();
    ASSERT_TRUE(ed);
    ed->OpenMode = "N";
    TestUi().modalHandlers["TFKliNW"] = [](QDialog*) {
        ChosenClient = TChosenClient{};
        ChosenClientID = "K1";
        ChosenClientAlias = "alfa";
        ChosenClientCity = "Lublin";
        return int(QDialog::Accepted);
    };
    TestUi().modalHandlers["TFkontrahOs"] = [&](QDialog* d) {
        auto* e = static_cast<TFkontrahOs*>(d);
        e->BzapClick();  // no surname
        EXPECT_EQ(S(TestUi().LastHint()), "Wprowadź Nazwisko");
        // A position needs a kind; kinds and positions added through the links.
        e->LjkbAnchorClick("OSST");
        EXPECT_EQ(S(TestUi().LastNotice()), "Wybierz rodzaj");
        TestUi().inputAnswers = {QString("Lekarz"), QString("Ordynator"), QString("Pielęgniarka")};
        e->LjkbAnchorClick("OSRO");
        EXPECT_EQ(e->SGr->count(), 1);
        e->SGr->setCurrentRow(0);
        e->LjkbAnchorClick("OSST");
        e->LjkbAnchorClick("OSRO");  // a second kind
        EXPECT_EQ(e->SGr->count(), 2);
        auto rowOf = [e](const char* kind) {
            return e->SGr->row(e->SGr->findItems(QString::fromUtf8(kind), Qt::MatchExactly).value(0));
        };
        e->SGr->setCurrentRow(rowOf("Lekarz"));
        EXPECT_EQ(e->SGs->count(), 1);
        e->SGs->item(0)->setCheckState(Qt::Checked);
        EXPECT_EQ(S(e->ST->text()), "Lekarz / Ordynator");
        // Moving to the other kind without ticking keeps the kind and the position.
        e->SGr->setCurrentRow(rowOf("Pielęgniarka"));
        e->BwybClick();
        EXPECT_EQ(S(e->Ekl->text()), "alfa");
        EXPECT_EQ(S(e->Emi->text()), "Lublin");
        e->Ena->setText("Kowalska");
        e->Ca->setChecked(true);
        e->Cb->click();
        EXPECT_FALSE(e->Ca->isChecked());
        e->CBdef->setChecked(true);
        e->BzapClick();
        QApplication::processEvents();
        return d->result();
    };
    ASSERT_EQ(ShowModal(ed), QDialog::Accepted);
    EXPECT_TRUE(ed->ClientID.isEmpty());  // emptied on closing
    TDataSet ds;
    ASSERT_TRUE(OpenQuery(ds, "SELECT * FROM " + Tab("osoby")));
    ASSERT_FALSE(ds.Eof());
    EXPECT_EQ(S(ds.Str("Gr")), "Lekarz");
    EXPECT_EQ(S(ds.Str("Sta")), "Ordynator");
    EXPECT_EQ(S(ds.Str("Kat")), "B");
    EXPECT_EQ(S(ds.Str("IDk")), "K1");
    EXPECT_EQ(S(ds.Str("Wers")), "0");
    EXPECT_EQ(S(Col("K1", "osoba")), "Kowalska");
    const QString id = ds.Str("ID");
    ds.Close();

    // The list finds the person by surname and deletes it for good (never exchanged).
    auto* list = EnsureForm<TFOsoby>();
    ASSERT_TRUE(list);
    list->show();
    ASSERT_EQ(list->Model->rowCount(), 1);
    EXPECT_TRUE(list->InfoHtml().contains("Grupa <b>Lekarz</b>"));
    list->SelectRow(0);
    TestUi().Answer({mrYes});
    list->DeleteCurrentPerson();
    EXPECT_EQ(S(TestUi().questions.last()), "Usunąć osobę Kowalska  ?");
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("osoby")).toInt(), 0);
    EXPECT_EQ(list->Model->rowCount(), 0);
    list->EditPerson();
    EXPECT_EQ(S(TestUi().LastNotice()), "Wskaż osobę");
    list->hide();
    dane = nullptr;
    Q_UNUSED(id);
}

INSTANTIATE_TEST_SUITE_P(Contacts, ContactsOnEngine, test::AllEngines(), test::EngineNamer());

// ---- stations in processes of their own, at the same moment -------------------------------------

constexpr int kSubAccountsPerStation = 10;

// Run as a child process: one workstation giving sub-accounts to its own clients K.<station>.1 ..
// K.<station>.10, one after another, from the agreed moment on.
TEST(SubAccountStations, DISABLED_Station) {
    test::StationSession station;
    if (HasFatalFailure()) return;
    const QString name = station.Value("ID");
    station.WaitForStart();
    for (int i = 1; i <= kSubAccountsPerStation; ++i) {
        const QString id = "K." + name + "." + QString::number(i);
        const TSubAccountOutcome o = CreateSubAccounts({}, "12203012345678", "Bank", id);
        std::cout << "[ station ] " << S(id) << " " << S(o.clientNumber) << " " << S(o.error)
                  << std::endl;
    }
}

class SubAccountStationsTest : public ContactsOnEngine {};

// Four stations give sub-accounts to their clients at the same moment: every client gets a number
// and an account of its own.
TEST_P(SubAccountStationsTest, StationsGivingSubAccountsAtOnceNeverGiveOneNumberTwice) {
    constexpr int kStations = 4;
    QList<QMap<QString, QString>> entries;
    for (int s = 1; s <= kStations; ++s) {
        for (int i = 1; i <= kSubAccountsPerStation; ++i)
            AddClient("K." + QString::number(s) + "." + QString::number(i),
                      "S" + QString::number(s) + "-" + QString::number(i), "");
        entries << QMap<QString, QString>{{"ID", QString::number(s)}};
    }
    QByteArray said;
    for (const test::StationOutcome& o : test::RunStations(db_->Settings(), "SubAccountStations.DISABLED_Station", entries)) {
        EXPECT_EQ(o.exitCode, 0) << o.output.right(2000).constData();
        for (const QByteArray& line : o.output.split('\n'))
            if (line.startsWith("[ station ]")) said += line + "\n";
    }
    const int clients = kStations * kSubAccountsPerStation;
    EXPECT_EQ(QueryValue("SELECT COUNT(DISTINCT ksk) FROM " + Tab("klienci") +
                         " WHERE ksk <> ''").toLongLong(),
              clients)
        << said.constData();
    EXPECT_EQ(QueryValue("SELECT COUNT(DISTINCT BankN) FROM " + Tab("klienci") +
                         " WHERE BankN <> ''").toLongLong(),
              clients);
}

// Processes of their own share a server database and an SQLite file (an embedded Firebird file
// belongs to one process).
INSTANTIATE_TEST_SUITE_P(Shared, SubAccountStationsTest,
                         ::testing::Values(test::Engine::SQLite, test::Engine::MySql),
                         test::EngineNamer());

}  // namespace
}  // namespace trovela
