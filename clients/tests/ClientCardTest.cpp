// The full client card offscreen through the scripted UI: the balances and the display rules of
// the invoices page as tables; on every engine a new client saved and read back by the caller,
// a card opened by alias, sub-records of a client never saved removed, the balances summed from
// all documents, and the devices and meters pages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <iostream>
#include <memory>
#include <vector>

#include "clients/ClientBalances.h"
#include "clients/ClientRecord.h"
#include "clients/Register.h"
#include "clients/TFKontrahAdd.h"
#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Secrets.h"
#include "core/Values.h"
#include "core/forms/LinkTable.h"
#include "core/forms/SqlRowModel.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/Stations.h"
#include "core/tests/TestDb.h"
#include "database/Ddl.h"
#include "database/FirmSetup.h"
#include "database/Schema.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {
namespace {

using test::TestUi;

// GoogleTest messages are written to a std::ostream, so a QString goes through std::string before
// it is streamed.
std::string S(const QString& s) { return s.toStdString(); }

// A date in the stored text form, counted from the current day: Day(-1) is yesterday. Fixtures
// built with it stay overdue or stale whatever day the tests run.
QString Day(int offset) { return DateToStoredText(QDate::currentDate().addDays(offset)); }

// ---- balances and display rules -----------------------------------------------------------------

TEST(ClientCardBalances, SumsSkipProformasAndCountOverdueByDueDate) {
    // A fixed day keeps the due-date comparisons below independent of the clock.
    const QDate today(2024, 5, 10);
    // The columns are kind, value, amount paid, due date and date of sale. Each row isolates one
    // rule, and the values differ so that a wrong total points to the row that caused it.
    const QList<TClientDocument> docs = {
        {"VAT", 100, 0, "20240509", "20240501"},   // overdue in full
        {"VAT", 50, 50, "20240501", "20240501"},   // paid
        {"VAT", 30, 40, "20240501", "20240501"},   // overpaid: nothing overdue
        {"VAT", 20, 5, "20240510", "20240509"},    // due today: not yet overdue
        {"VAT", 10, 0, "", "20240601"},            // no due date: earlier than today
        {"VWE", 7, 7, "20240501", "20240501"},     // counts in the sales total
        {"PRO", 1000, 0, "20240101", "20240101"},  // never counts
        {"VZA", 500, 0, "20240101", "20240101"},
    };
    const TClientBalances b = SumClientBalances(docs, today, 0);
    // 100 + 50 + 30 + 20 + 10 + 7 = 217: the paid, overpaid and not yet due documents count in
    // full, while PRO and VZA add nothing.
    EXPECT_DOUBLE_EQ(b.Wasp, 217);
    // 100 from the first row and 10 from the row without a due date. The overpaid row adds 0, not
    // -10, so it does not lower what others owe.
    EXPECT_DOUBLE_EQ(b.Zasp, 110);
    EXPECT_DOUBLE_EQ(b.Obr, 207);  // the document sold after today is left out
    // The last argument moves the end of the period: 1 June is 22 days after 10 May, so 30 days
    // let in the document of 10 that the call with 0 left out.
    EXPECT_DOUBLE_EQ(SumClientBalances(docs, today, 30).Obr, 217);
    EXPECT_DOUBLE_EQ(SumClientBalances({{"PRO", 5, 0, "", ""}, {"VZA", 5, 0, "", ""}}, today).Wasp,
                     0);
    // Each addition is rounded to the grosz.
    EXPECT_DOUBLE_EQ(SumClientBalances({{"VAT", 0.1, 0, "", ""}, {"VAT", 0.2, 0, "", ""}}, today)
                         .Wasp,
                     0.3);
}

// Three display rules that need no database: the days of delay, the amount left to pay and the
// profit as a percentage of sales.
TEST(ClientCardBalances, DelayAmountToPayAndProfitability) {
    const QDate today(2024, 5, 10);
    // The due date, the payment date, the value and the amount paid. Without a payment date the
    // delay runs to today (9 to 10 May gives 1). With one it stops there, so 1 to 5 May gives 4
    // although half is still unpaid.
    struct Delay {
        QString tpl, dpl;
        double wart, zap;
        QString expected;
    } delays[] = {
        {"20240509", "", 100, 0, "1"},
        {"20240501", "20240505", 100, 50, "4"},
        {"20240501", "20240430", 100, 50, ""},  // paid before the due date
        {"20240511", "", 100, 0, ""},           // not yet due
        {"20240501", "", 100, 100, ""},         // paid as valued
        {"20240501", "2024", 100, 0, ""},       // a payment date that is no day
        {"", "", 100, 0, ""},
    };
    for (const Delay& d : delays)
        EXPECT_EQ(ClientDelayDays(d.tpl, d.dpl, d.wart, d.zap, today), d.expected)
            << S(d.tpl) << " " << S(d.dpl);

    EXPECT_EQ(ClientAmountToPay("VAT", 100, 40), FormatAmount(60));
    // An overpayment is shown as a negative amount, unlike in the overdue sum, where it counts as
    // nothing.
    EXPECT_EQ(ClientAmountToPay("VAT", 30, 40), FormatAmount(-10));
    // VWE has no amount to pay here although it counts in the sales total above.
    for (const char* kind : {"PRO", "VZA", "VWE"}) EXPECT_EQ(ClientAmountToPay(kind, 100, 0), "");
    // A null payment gives an empty text; it is not read as 0, which would show the full 100.
    EXPECT_EQ(ClientAmountToPay("VAT", 100, QVariant()), "");

    // The first argument is the cost: sales of 60 + 40 against 80 give (100 - 80) / 100 = 20
    // percent. The rate of 0 leaves the sum unconverted.
    EXPECT_DOUBLE_EQ(ClientProfitabilityPercent(80, {60, 40, 0, 0, 0}, 0), 20);
    // The summed amounts are multiplied by the rate: (25 + 25) * 2 = 100, again 20 percent against
    // a cost of 80.
    EXPECT_DOUBLE_EQ(ClientProfitabilityPercent(80, {25, 25, 0, 0, 0}, 2), 20);
    // A rate quoted per 100 units (HUF): 10 000 at 3,6 per 100 is 360 in the home currency.
    EXPECT_DOUBLE_EQ(ClientProfitabilityPercent(270, {10000, 0, 0, 0, 0}, 3.6, 100), 25);
    // A unit of 0 works as 1 instead of dividing by zero: 10000 * 3.6 = 36000.
    EXPECT_DOUBLE_EQ(ClientProfitabilityPercent(270, {10000, 0, 0, 0, 0}, 3.6, 0),
                     (36000.0 - 270) * 100 / 36000);
    // Without a cost the answer is 0, not 100 percent.
    EXPECT_DOUBLE_EQ(ClientProfitabilityPercent(0, {100, 0, 0, 0, 0}, 1), 0);
    // Without sales there is nothing to divide by, so the answer is 0 as well.
    EXPECT_DOUBLE_EQ(ClientProfitabilityPercent(50, {0, 0, 0, 0, 0}, 1), 0);
}

// ---- the card on the engines --------------------------------------------------------------------

class ClientCardScreen : public test::EngineTest {
protected:
    // The order matters: the tables come before the dictionaries that fill them, dane is set
    // before the settings are loaded, and the screens are registered before the form is asked for.
    void SetUp() override {
        EngineTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function, so it has
        // to be checked here before the database is used.
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"defs", "klienci", "faktury", "zakupy", "dok", "spec", "zams",
                                 "zamz", "ewid", "dziennik", "osoby", "opc", "firmy"});
        if (HasFatalFailure()) return;
        ASSERT_TRUE(SeedDefaultDictionaries("firma")) << S(LastExecError);
        CurrentUserAlias = "admin";
        RightC1 = "T";
        // The global points at a member of this fixture, so TearDown has to clear it before the
        // fixture is gone.
        dane = &session;
        ASSERT_TRUE(session.LoadSettings());
        // The chosen client is a global that outlives a test; without the reset the hand-over
        // checks could pass on values left by an earlier one.
        ChosenClient = {};
        RegisterClientCardScreens();
        card = EnsureForm<TFKontrahAdd>();
        ASSERT_TRUE(card);
    }
    // The reverse of SetUp: the forms go first, while dane and the engine are still there for
    // them, and the base class comes last.
    void TearDown() override {
        DestroyForms();
        dane = nullptr;
        EngineTest::TearDown();
    }

    // Shows the card modally; the steps run while it is shown.
    int Show(const QString& mode, const QString& id, std::function<void(TFKontrahAdd*)> steps,
             const QString& alias = {}) {
        // The mode, the id and the alias are set as named fields before the card is shown, the way
        // a caller passes them. Setting the id and alias on every call also clears what the
        // previous Show left.
        SetField(card, "OpenMode", mode);
        SetField(card, "ClientID", id);
        SetField(card, "ClientAlias", alias);
        TestUi().modalHandlers["TFKontrahAdd"] = [steps](QDialog* d) {
            // The same form object is shown again and again; without this reset an Accepted from
            // an earlier showing could be returned for steps that never close the card.
            d->setResult(0);
            steps(static_cast<TFKontrahAdd*>(d));
            // Events queued by the steps are handled before the result is read.
            QApplication::processEvents();
            return d->result();
        };
        return ShowModal(card);
    }
    // Adds a live client with default columns; `more` overrides or extends them.
    void AddClient(const QString& id, const QString& alias, const Row& more = {}) {
        Row row = {{"ID", id},           {"Alias", alias}, {"Nazw", "Firma " + alias},
                   {"NIP", "5261040828"}, {"Anul", "N"},    {"Akt", "T"},
                   {"Wers", 0}};
        for (const auto& [column, value] : more) {
            // A given column replaces its default in place. Appended instead, it would be named
            // twice in the INSERT, which the engines reject.
            auto it = std::find_if(row.begin(), row.end(),
                                   [&](const auto& p) { return p.first == column; });
            if (it != row.end())
                it->second = value;
            else
                row << std::pair<QString, QVariant>{column, value};
        }
        ASSERT_EQ(InsertRow("klienci", row), 1) << S(LastExecError);
    }
    // A live invoice dated 30 days back. The callers vary the kind, the value, the payment and the
    // due date, which decide whether it counts and whether it is overdue.
    void AddInvoice(const QString& id, const QString& clientId, const QString& typ, double wart,
                    double zap, const QString& tpl) {
        ASSERT_EQ(InsertRow("faktury", {{"ID", id},
                                        {"IDk", clientId},
                                        {"Typ", typ},
                                        {"Wart", wart},
                                        {"Zap", zap},
                                        {"Tpl", tpl},
                                        {"DSp", Day(-30)},
                                        {"Dwy", Day(-30)},
                                        {"Anul", "N"}}),
                  1)
            << S(LastExecError);
    }
    // Reads one column as text. The condition is pasted into the statement, so values belong in
    // the ? parameters; a null column compares equal to "".
    QString Str(const QString& table, const QString& column, const QString& where,
                const QVariantList& p) {
        return QueryValue("SELECT " + column + " FROM " + Tab(table) + " WHERE " + where, p)
            .toString();
    }
    qint64 Count(const QString& table, const QString& where, const QVariantList& p = {}) {
        return QueryValue("SELECT COUNT(*) FROM " + Tab(table) + " WHERE " + where, p)
            .toLongLong();
    }

    Tdane session;
    // Set by EnsureForm and not deleted here: DestroyForms in TearDown ends the forms.
    TFKontrahAdd* card = nullptr;
};

TEST_P(ClientCardScreen, NewClientIsSavedAndHandedToTheCaller) {
    QString shownId;
    // Mode "N" must ignore the id passed in: "OLD" is there to prove that the card makes its own.
    const int result = Show("N", "OLD", [&](TFKontrahAdd* c) {
        EXPECT_EQ(c->windowTitle(), "Klient");
        shownId = c->ClientID;
        EXPECT_EQ(c->Ewww->text(), "http://");
        // The refused save leaves the card open, so the steps can fill it in and save again within
        // the same showing.
        c->Bzap->click();  // nothing typed: the alias is required
        EXPECT_EQ(TestUi().LastHint(), "Należy wprowadzić nazwę skrótową");
        EXPECT_EQ(TestUi().lastHintWidget.data(), static_cast<QWidget*>(c->Eal));
        c->Eal->setText("NOWY");
        c->En1->setPlainText("Nowy Klient");
        c->Enip->setText("5261040828");
        c->Emias->setText("Poznań");
        c->Ehas->setText("sklep1");
        c->Bzap->click();
    });
    ASSERT_EQ(result, QDialog::Accepted) << S(TestUi().log.join("; "));
    EXPECT_TRUE(shownId.startsWith("K"));
    EXPECT_NE(shownId, "OLD");
    EXPECT_EQ(Field(card, "ClientID").toString(), shownId);
    // The caller gets the client in two ways, through the card's field and through the globals of
    // the chosen client; both must name the new row.
    EXPECT_EQ(ChosenClientID, shownId);
    EXPECT_EQ(ChosenClientAlias, "NOWY");
    EXPECT_EQ(Str("klienci", "Mias", "ID = ?", {shownId}), "Poznań");
    EXPECT_EQ(Str("klienci", "iNET", "ID = ?", {shownId}), "T");
    // The password must not reach the table as it was typed.
    EXPECT_NE(Str("klienci", "Hasl", "ID = ?", {shownId}), "sklep1");

    // The next new card starts empty, the password and the loyalty number included.
    Show("N", {}, [&](TFKontrahAdd* c) {
        // The form object is reused, so a fresh id has to be made at each opening, or this card
        // would write over the client just saved.
        EXPECT_NE(c->ClientID, shownId);
        EXPECT_TRUE(c->Eal->text().isEmpty());
        EXPECT_TRUE(c->Ehas->text().isEmpty());
        EXPECT_TRUE(c->Eksk->text().isEmpty());
        EXPECT_TRUE(c->Emias->text().isEmpty());
        c->reject();
    });
}

TEST_P(ClientCardScreen, CardOpenedByAliasFindsTheLiveClient) {
    // A cancelled client with the same alias, there to be passed over by the search. Its town is
    // checked at the end to show that the save did not touch it.
    AddClient("K.0", "ALFA", {{"Anul", "T"}, {"Mias", "Stare"}});
    AddClient("K.1", "ALFA",
              {{"Nazw", "Alfa"}, {"Nazw2", "Oddział"}, {"Mias", "Gdynia"}, {"Mail", "  a@b.pl "},
               {"RR", "<D>T</D><K>N</K><DOW>AB</DOW><DN></DN><PRZ></PRZ>"}, {"REGPES", "P"},
               {"Hasl", StorePassword("tajne")}, {"WWW", ""}, {"ksk", "0000042"}});
    const int result = Show(
        "E", {},
        [&](TFKontrahAdd* c) {
            EXPECT_EQ(c->ClientID, "K.1");
            EXPECT_EQ(c->STal->text(), "ALFA");
            // The two stored name columns are shown as one text joined by a blank. Saving writes
            // the whole text to Nazw and empties Nazw2, as checked after the card closes;
            // otherwise the second part would double at the next opening.
            EXPECT_EQ(c->En1->toPlainText(), "Alfa Oddział");
            EXPECT_EQ(c->Emias->text(), "Gdynia");
            EXPECT_EQ(c->Email->text(), "a@b.pl");
            // The flags come out of the tagged text in RR: <D>T</D> ticks this box, <K>N</K>
            // selects Chno and <DOW>AB</DOW> fills Erdow.
            EXPECT_TRUE(c->CBdot->isChecked());
            EXPECT_TRUE(c->Chno->isChecked());
            EXPECT_EQ(c->Erdow->text(), "AB");
            EXPECT_EQ(c->CBrp->currentIndex(), 1);
            EXPECT_EQ(c->Ewww->text(), "http://");
            EXPECT_TRUE(c->Ehas->text().isEmpty());  // the stored password is never shown
            EXPECT_EQ(c->STkkk->text(), LoyaltyBarcode("0000042"));
            // With 0000042 as the one number stored, the next is 0000043; the leading zeros are
            // kept.
            c->Bgen->click();
            EXPECT_EQ(c->Eksk->text(), "0000043");
            c->Bzap2->click();
        },
        "ALFA");
    ASSERT_EQ(result, QDialog::Accepted) << S(TestUi().log.join("; "));
    EXPECT_EQ(Field(card, "ClientID").toString(), "K.1");
    EXPECT_EQ(Str("klienci", "Nazw", "ID = ?", {"K.1"}), "Alfa Oddział");
    EXPECT_EQ(Str("klienci", "Nazw2", "ID = ?", {"K.1"}), "");
    EXPECT_EQ(Str("klienci", "ksk", "ID = ?", {"K.1"}), "0000043");
    // The password field was empty when the card was saved, which must leave the stored password
    // as it was.
    EXPECT_EQ(ReadClientShopPassword("K.1"), "tajne");
    EXPECT_EQ(Str("klienci", "Mias", "ID = ?", {"K.0"}), "Stare");
}

// Points that the documents of another workstation add while the card is open stay: the card
// writes the points only when the user changed them, by hand or by its button.
TEST_P(ClientCardScreen, SavingTheCardKeepsPointsAddedMeanwhile) {
    RightKL3 = "T";
    // Each client starts at 100 points and gains 10 while the card is open. An untouched field
    // leaves 110, the button adds its 5 to the stored 110 and gives 115, and a typed 40 replaces
    // the total.
    struct Case {
        const char* what;
        std::function<void(TFKontrahAdd*)> onCard;
        double expected;
    } cases[] = {
        {"an address changed", [](TFKontrahAdd* c) { c->Etel1->setText("600100200"); }, 110},
        {"points added by the button",
         [](TFKontrahAdd* c) {
             // The answer is queued before the click, because the button asks for the number while
             // the click is still being handled.
             TestUi().inputAnswers.push_back(QString("5"));
             c->Bpkt->click();
             // The card shows 100 + 5, as it does not know of the 10 points added in the meantime;
             // the row ends at 115 all the same.
             EXPECT_EQ(c->Epkt->value(), 105);
         },
         115},
        {"points typed", [](TFKontrahAdd* c) { c->Epkt->setValue(40); }, 40},
    };
    int n = 0;
    for (const Case& k : cases) {
        // A client of its own for each case, so that the points of one do not carry over to the
        // next.
        const QString id = "K.P" + QString::number(++n);
        AddClient(id, "PUNKTY" + QString::number(n), {{"pkt", 100.0}});
        const int result = Show("E", id, [&](TFKontrahAdd* c) {
            EXPECT_EQ(c->Epkt->value(), 100);
            // A sale on another workstation gives the client 10 points.
            ASSERT_EQ(ExecSql("UPDATE " + Tab("klienci") + " SET pkt = pkt + 10 WHERE ID = ?", {id}),
                      1);
            // From here the card still shows 100 while the row holds 110.
            k.onCard(c);
            c->Bzap->click();
        });
        ASSERT_EQ(result, QDialog::Accepted) << k.what << " " << S(TestUi().log.join("; "));
        EXPECT_DOUBLE_EQ(QueryValue("SELECT pkt FROM " + Tab("klienci") + " WHERE ID = ?", {id})
                             .toDouble(),
                         k.expected)
            << k.what;
    }
}

TEST_P(ClientCardScreen, SubRecordsOfAClientNeverSavedAreRemoved) {
    // Adds a vehicle, a device and a meter reading before the client itself is saved. The alias is
    // typed first because a device is refused without one.
    auto record = [](TFKontrahAdd* c) {
        c->Eal->setText("NOWY");
        c->BdodzClick();
        c->Ez->setText("WA 12345");
        c->BzapzClick();
        EXPECT_EQ(c->LVz->topLevelItemCount(), 1);
        c->PageO->setCurrentIndex(TFKontrahAdd::DevicesPage);
        c->Mp->setPlainText("Kocioł");
        c->BdodurzClick();
        EXPECT_EQ(c->SGu->rowCount(), 1);
        c->ELw->setValue(3);
        c->BdodLClick();
    };
    QString id;
    Show("N", {}, [&](TFKontrahAdd* c) {
        id = c->ClientID;
        record(c);
        c->reject();
    });
    // The sub-records point to the client through two columns, the vehicle through IDu and the
    // device and meter through IDzzs, so both are searched.
    EXPECT_EQ(Count("ewid", "IDu = ? OR IDzzs = ?", {id, id}), 0);

    // Saved, the same records stay, bound to the new client and its alias.
    const int result = Show("N", {}, [&](TFKontrahAdd* c) {
        id = c->ClientID;
        record(c);
        // The records were made under NOWY; changing the alias before saving shows that the device
        // and the meter follow to the final one.
        c->Eal->setText("NOWY2");
        c->En1->setPlainText("Nowy");
        c->Enip->setText("5261040828");
        c->Bzap->click();
    });
    ASSERT_EQ(result, QDialog::Accepted) << S(TestUi().log.join("; "));
    EXPECT_EQ(Count("ewid", "IDu = ? AND Ro = ?", {id, "zasob"}), 1);
    EXPECT_EQ(Count("ewid", "IDzzs = ? AND Alias = ?", {id, "NOWY2"}), 2);
}

TEST_P(ClientCardScreen, BalancesAreSummedFromAllDocuments) {
    // The figures are three days old and the stored 1.0 is wrong on purpose, so a correct balance
    // can come only from a new sum.
    AddClient("K.1", "ALFA", {{"DZr", Day(-3)}, {"Wasp", 1.0}});
    AddInvoice("F.1", "K.1", "VAT", 100, 0, Day(-1));  // overdue
    AddInvoice("F.2", "K.1", "VAT", 50, 50, Day(-5));  // paid
    AddInvoice("F.3", "K.1", "PRO", 999, 0, Day(-5));
    // The stored figures disagree with the invoice of 100 below: had the card summed again, 7
    // would become 100.
    AddClient("K.2", "BETA",
              {{"DZr", TodayText()}, {"Wasp", 7.0}, {"Zasp", 2.0}, {"Obr", 3.0}});
    AddInvoice("F.4", "K.2", "VAT", 100, 0, Day(-1));

    Show("E", "K.1", [&](TFKontrahAdd* c) {
        EXPECT_EQ(c->LWsp->text(), "0,00");  // stale figures are not shown
        // Ticked before the page is opened, so the list is already narrowed when it loads. The
        // balance must still include F.2, which is paid and not listed.
        c->CBzal->setChecked(true);           // the list shows only what is overdue
        c->PageO->setCurrentIndex(TFKontrahAdd::InvoicesPage);
        // The overdue documents: the invoice and the pro-forma, which the figures leave out.
        EXPECT_EQ(c->Invoices->rowCount(), 2);
        const int overdue = c->Invoices->RowOfId("F.1");
        ASSERT_GE(overdue, 0);
        // This column shows the days of delay: the invoice was due yesterday, hence 1.
        EXPECT_EQ(c->Invoices->Text(overdue, c->Invoices->ColumnOfField("ID")), "1");
        // 100 + 50; the pro-forma of 999 is in the list but not in the sum.
        EXPECT_EQ(c->LWsp->text(), FormatAmount(150));
        EXPECT_EQ(c->LZsp->text(), FormatAmount(100));
        c->reject();
    });
    // The new figures are in the client's row although the card was closed with reject: they are
    // stored when they are summed, not when the card is saved.
    EXPECT_DOUBLE_EQ(QueryValue("SELECT Wasp FROM " + Tab("klienci") + " WHERE ID = ?", {"K.1"})
                         .toDouble(),
                     150);
    EXPECT_DOUBLE_EQ(QueryValue("SELECT Zasp FROM " + Tab("klienci") + " WHERE ID = ?", {"K.1"})
                         .toDouble(),
                     100);
    EXPECT_EQ(Str("klienci", "DZr", "ID = ?", {"K.1"}), TodayText());

    // Figures of today are shown as stored and not summed again.
    Show("E", "K.2", [&](TFKontrahAdd* c) {
        EXPECT_EQ(c->LWsp->text(), FormatAmount(7));
        c->PageO->setCurrentIndex(TFKontrahAdd::InvoicesPage);
        EXPECT_EQ(c->Invoices->rowCount(), 1);
        EXPECT_EQ(c->LWsp->text(), FormatAmount(7));
        c->reject();
    });
    EXPECT_DOUBLE_EQ(QueryValue("SELECT Wasp FROM " + Tab("klienci") + " WHERE ID = ?", {"K.2"})
                         .toDouble(),
                     7);
}

TEST_P(ClientCardScreen, DevicesAndMeters) {
    // A device is never bound to an empty alias.
    Show("N", {}, [&](TFKontrahAdd* c) {
        c->PageO->setCurrentIndex(TFKontrahAdd::DevicesPage);
        c->Mp->setPlainText("Wiertarka");
        c->BdodurzClick();
        EXPECT_EQ(TestUi().LastHint(), "Należy wprowadzić nazwę skrótową");
        // Both readings are still 0, so the meter is refused as well.
        c->BdodLClick();
        EXPECT_EQ(TestUi().LastNotice(), "Podaj stan licznika");
        c->reject();
    });
    EXPECT_EQ(Count("ewid", "Ro IN (?, ?)", {"u", "licz"}), 0);

    AddClient("K.1", "ALFA");
    Show("E", "K.1", [&](TFKontrahAdd* c) {
        c->PageO->setCurrentIndex(TFKontrahAdd::DevicesPage);
        c->Mp->setPlainText("Wiertarka");
        // Column 1 of this grid holds the values. Row 0 ends up in Str1 and row 3 in Str4, as the
        // query at the end of the test shows.
        c->SGs->item(0, 1)->setText("Bosch");
        c->SGs->item(2, 1)->setText("SN-1");
        c->CBnp->setChecked(true);
        c->DTPnp->setDate(QDate(2025, 3, 1));
        c->BdodurzClick();
        ASSERT_EQ(c->SGu->rowCount(), 1);
        EXPECT_TRUE(c->SGs->item(0, 1)->text().isEmpty());  // the editor is cleared

        // A second device with the same serial number is kept beside the first.
        c->Mp->setPlainText("Szlifierka");
        c->SGs->item(2, 1)->setText("SN-1");
        c->BdodurzClick();
        ASSERT_EQ(c->SGu->rowCount(), 2);

        // Changing the model of a shown device is saved on that row.
        const int row = c->SGu->RowOf(0, "Wiertarka");
        // "P" loads the device into the editor and ties the next BdodurzClick to that row, so the
        // count below stays at 2 instead of growing to 3.
        c->SGu->Click("P", row);
        EXPECT_EQ(c->SGs->item(0, 1)->text(), "Bosch");
        EXPECT_TRUE(c->CBnp->isChecked());
        c->Mp->setPlainText("Młot");
        c->SGs->item(3, 1)->setText("FN-9");
        c->BdodurzClick();
        EXPECT_EQ(c->SGu->rowCount(), 2);

        // "Czyść pola" after "Pokaż" empties every field.
        c->SGu->Click("P", c->SGu->RowOf(0, "Młot"));
        c->Bczurz->click();
        EXPECT_TRUE(c->SGs->item(0, 1)->text().isEmpty());
        EXPECT_TRUE(c->Mp->toPlainText().isEmpty());
        EXPECT_TRUE(c->STidu->text().isEmpty());

        // Queued first, since "U" asks for confirmation before it removes the device.
        TestUi().Answer({mrYes});
        c->SGu->Click("U", c->SGu->RowOf(0, "Szlifierka"));
        EXPECT_EQ(c->SGu->rowCount(), 1);

        c->PageO->setCurrentIndex(TFKontrahAdd::MetersPage);
        c->ELw->setValue(12.5);
        // One reading other than zero is enough for the meter to be accepted.
        c->ELe->setValue(0);
        c->BdodLClick();
        // The field is emptied so that the 12.5 after LoadMeters can come only from the database.
        c->ELw->setValue(0);
        c->LoadMeters();
        EXPECT_DOUBLE_EQ(c->ELw->value(), 12.5);
        c->reject();
    });
    TDataSet ds;
    ASSERT_TRUE(OpenQuery(ds, "SELECT * FROM " + Tab("ewid") + " WHERE Ro = ? AND Anul <> ?",
                          {"u", "T"}));
    ASSERT_FALSE(ds.Eof());
    EXPECT_EQ(ds.Str("Co"), "Młot");
    EXPECT_EQ(ds.Str("Str1"), "Bosch");
    EXPECT_EQ(ds.Str("Str4"), "FN-9");
    // The ticked date is stored as yyyyMMdd text, and it has survived the later change of the
    // device's name.
    EXPECT_EQ(ds.Str("Str6"), "20250301");
    EXPECT_EQ(ds.Str("IDzzs"), "K.1");
    EXPECT_EQ(ds.Str("Alias"), "ALFA");
    ds.Next();
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(Count("ewid", "Ro = ?", {"licz"}), 1);
    // The reading is kept in a text column, so it is compared as a number and not by its spelling.
    EXPECT_EQ(VariantRound3(Str("ewid", "Str1", "Ro = ?", {"licz"})), 12.5);
}

INSTANTIATE_TEST_SUITE_P(ClientCard, ClientCardScreen, test::AllEngines(), test::EngineNamer());

// ---- stations in processes of their own, at the same moment -------------------------------------

constexpr int kNumbersPerStation = 10;

// Run as a child process: one workstation pressing "Generuj numer" on the cards of its own
// clients K.<station>.1 .. K.<station>.10, from the agreed moment on.
TEST(ClientCardStations, DISABLED_Station) {
    test::StationSession station;
    // A failed assertion inside a constructor cannot end the test, so it is checked here.
    if (HasFatalFailure()) return;
    const QString name = station.Value("ID");
    CurrentUserAlias = "admin";
    Tdane session;
    dane = &session;
    ASSERT_TRUE(session.LoadSettings());
    RegisterClientCardScreens();
    auto* card = EnsureForm<TFKontrahAdd>();
    ASSERT_TRUE(card);
    // Everything slow is done before the wait, so that the stations press the button together and
    // really compete for numbers.
    station.WaitForStart();
    for (int i = 1; i <= kNumbersPerStation; ++i) {
        // The card is not shown: setting the id is enough for BgenClick, which stores the number
        // in the client's row without a save, as the parent's count relies on.
        card->ClientID = "K." + name + "." + QString::number(i);
        card->BgenClick();
        // The parent prints the end of this output when a station fails.
        std::cout << "[ station ] " << S(card->ClientID) << " " << S(card->Eksk->text()) << " "
                  << S(TestUi().log.join("; ")) << std::endl;
    }
    DestroyForms();
    dane = nullptr;
}

// A suite of its own, so that it can run on fewer engines. The tests of ClientCardScreen are not
// repeated, as GoogleTest registers them under that name.
class ClientCardStationsTest : public ClientCardScreen {};

// Four stations give loyalty card numbers to their clients at the same moment: every client gets a
// number of its own.
TEST_P(ClientCardStationsTest, StationsGivingCardNumbersAtOnceNeverGiveOneTwice) {
    constexpr int kStations = 4;
    QList<QMap<QString, QString>> entries;
    for (int s = 1; s <= kStations; ++s) {
        // The ids must match those the station builds from its "ID" value and its loop, K.1.1 to
        // K.4.10.
        for (int i = 1; i <= kNumbersPerStation; ++i)
            AddClient("K." + QString::number(s) + "." + QString::number(i),
                      "S" + QString::number(s) + "-" + QString::number(i));
        entries << QMap<QString, QString>{{"ID", QString::number(s)}};
    }
    for (const test::StationOutcome& o : test::RunStations(db_->Settings(), "ClientCardStations.DISABLED_Station", entries))
        EXPECT_EQ(o.exitCode, 0) << o.output.right(2000).constData();
    const int clients = kStations * kNumbersPerStation;
    // All 40 clients (4 stations with 10 each) must have a number. A number given twice would
    // still pass here and shows only in the distinct count below, which would drop under 40.
    EXPECT_EQ(Count("klienci", "ksk LIKE ?", {QString("00%")}), clients);
    EXPECT_EQ(QueryValue("SELECT COUNT(DISTINCT ksk) FROM " + Tab("klienci")).toLongLong(), clients);
}

// Processes of their own share a server database and an SQLite file (an embedded Firebird file
// belongs to one process).
INSTANTIATE_TEST_SUITE_P(Shared, ClientCardStationsTest,
                         ::testing::Values(test::Engine::SQLite, test::Engine::MySql),
                         test::EngineNamer());

}  // namespace
}  // namespace trovela
