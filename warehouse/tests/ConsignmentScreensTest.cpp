// The consignment screens driven as a user does, on every engine: the hub's defaults, a contract
// entered with its goods and printed only when its save went through, a state change from the
// contract list, and a price reduction from the consigned goods list.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/Values.h"
#include "core/forms/LinkTable.h"
#include "core/StatementLog.h"
#include "core/tests/KontrolTest.h"
#include "core/tests/PlanReads.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "printing/preview/DocumentPrints.h"
#include "shell/FormFactory.h"
#include "database/Schema.h"
#include "shell/Tdane.h"
#include "warehouse/TFUmKomAdd.h"
#include "warehouse/TFkomis.h"
#include "warehouse/TFpa.h"
#include "warehouse/TFtowarK.h"
#include "warehouse/TFumkom.h"

namespace trovela {
namespace {

using test::S;
using test::TestUi;

// Drives the consignment forms through their own fields and handlers against a database of each
// engine, then checks the stored rows with direct queries. The fixture creates the firm's tables,
// puts a kontrol object behind the global Fkontrol, sets the commission to 25 percent and swaps
// the agreement print for a lambda that only notes the contract's ID. Tests about existing
// contracts first enter one through the editor, and the list screens then read those rows. The
// globals touched here outlive a test, so TearDown has to put them back.
class ConsignmentScreens : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A skip or a fatal failure inside the base SetUp only leaves that function, so it has to
        // be asked for here before any table is created.
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"defs", "towary", "dok", "uzytak", "ewid", "klienci"});
        if (HasFatalFailure()) return;
        test::ResetKontrolSession();
        kontrol_ = std::make_unique<TFkontrol>();
        Fkontrol = kontrol_.get();
        TestUi().Reset();
        ConsignmentCommissionPercent = 25;
        // The builder is shared by the whole process. Its replacement captures this fixture, so
        // the old one is kept and put back before the fixture is gone.
        saved_ = PrintBuilders().consignmentAgreement;
        PrintBuilders().consignmentAgreement = [this](const QString& id) { printed_ << id; };
        RegisterForm<TFpa>();
    }
    void TearDown() override {
        PrintBuilders().consignmentAgreement = saved_;
        DestroyForms();
        UnregisterForm("TFpa");
        // The global is cleared before the object is freed, so it never points at a destroyed
        // TFkontrol.
        Fkontrol = nullptr;
        kontrol_.reset();
        Settings().Clear();
        ConsignmentCommissionPercent = 25;
        EngineTest::TearDown();
    }
    qint64 Count(const QString& table, const QString& where = "1 = 1", const QVariantList& p = {}) {
        return QueryValue("SELECT COUNT(*) FROM " + Tab(table) + " WHERE " + where, p).toLongLong();
    }
    void AddItem(TFUmKomAdd& f, const QString& code, const QString& price) {
        f.OpenItemPanel();
        f.Ekod->setText(code);
        f.Enazw->setPlainText("Towar " + code);
        f.Ec->setText(price);
        // In Qt, setText does not emit textEdited, so the signal is sent by hand to run whatever
        // the form does when a user types a price.
        emit f.Ec->textEdited(price);
        f.BDodClick();
    }
    // A new contract of Jan Komitent with the items (code, price) saved in the editor: its ID, or
    // "" when the save failed.
    QString SaveContract(TFUmKomAdd& e, const QList<std::pair<QString, QString>>& items) {
        e.OpenMode = "N";
        e.show();
        e.Mn->setPlainText("Jan Komitent");
        for (const auto& [code, price] : items) AddItem(e, code, price);
        const bool saved = e.BzapClick(false);
        // An ASSERT cannot be used in a function that returns a value. The failure is noted here
        // and the empty ID lets the caller stop.
        EXPECT_TRUE(saved);
        e.hide();
        return saved ? e.DocID : QString();
    }
    std::function<void(const QString&)> saved_;
    QStringList printed_;
    std::unique_ptr<TFkontrol> kontrol_;
};

TEST_P(ConsignmentScreens, TheHubStoresTheDefaultsAndRefusesAText) {
    TFkomis f;
    f.show();
    EXPECT_EQ(S(f.Eprow->text()), "25");
    f.Eprow->setText("30");
    f.BzapPClick();
    EXPECT_EQ(S(TestUi().LastNotice()), "Zapisano");
    EXPECT_EQ(ConsignmentCommissionPercent, 30);
    // A word in a number field must raise a hint. The single KOMIS row is the one the first save
    // stored.
    f.Epmax->setText("dwa");
    f.BzapPClick();
    EXPECT_FALSE(TestUi().hints.isEmpty());
    EXPECT_EQ(Count("defs", "Pole = 'KOMIS'"), 1);
    f.hide();
}

TEST_P(ConsignmentScreens, AContractIsPrintedOnlyWhenItsSaveWentThrough) {
    TFUmKomAdd f;
    f.OpenMode = "N";
    f.show();
    EXPECT_EQ(S(f.Eprow->text()), "25");
    // The button refuses a contract without a consignor.
    EXPECT_FALSE(f.BzapClick(true));
    EXPECT_EQ(S(TestUi().LastHint()), "Wprowadź komitenta");
    f.Mn->setPlainText("Anna Nowak");
    AddItem(f, "0001", "100");
    EXPECT_EQ(S(f.Eck->text()), "0,00");  // the panel was cleared after the add
    AddItem(f, "0002", "50");
    // The goods are stored as soon as they are added, under the ID of a contract that has no dok
    // row yet.
    ASSERT_EQ(Count("towary", "IDzam = ? AND TU = 'M'", {f.DocID}), 2);
    // At 25 percent commission a sale price of 100 leaves the consignor 75.
    EXPECT_NEAR(QueryValue("SELECT CzB FROM " + Tab("towary") + " WHERE Kod = '0001'").toDouble(), 75, 1e-9);
    EXPECT_EQ(S(f.STw->text()), "150,00");
    // A number another contract holds: F11 refuses and prints nothing.
    ASSERT_EQ(InsertRow("dok", {{"ID", QString("Z.OTHER")}, {"Typ", QString("KOM")}, {"Rej", f.CBr->currentText()},
                                {"Nr", 7}, {"Rok", QString::number(QDate::currentDate().year())},
                                {"Mc", QDate::currentDate().toString("MM")}, {"Dwy", QDate::currentDate().toString("yyyyMMdd")},
                                {"Anul", QString("N")}, {"Wers", 0}}),
              1);
    f.Enr->setValue(7);
    f.BdruClick();
    EXPECT_TRUE(printed_.isEmpty());
    EXPECT_EQ(Count("dok", "ID = ?", {f.DocID}), 0);
    // The same form is tried again with a free number: the refused save must have left its ID and
    // goods usable.
    f.Enr->setValue(f.NextNumber());
    f.BdruClick();
    EXPECT_EQ(printed_, QStringList{f.DocID});
    EXPECT_NEAR(QueryValue("SELECT Wart FROM " + Tab("dok") + " WHERE ID = ?", {f.DocID}).toDouble(), 150, 1e-9);
    EXPECT_EQ(S(f.OpenMode), "E");
    // One consignor after a refused and a successful save with the same name, so the refused one
    // left no client behind.
    EXPECT_EQ(Count("klienci", "Rodz = 'k'"), 1);
    f.hide();
}

TEST_P(ConsignmentScreens, TheListChangesAStateOnlyWhenConfirmed) {
    TFUmKomAdd e;
    const QString id = SaveContract(e, {{"0001", "10"}});
    ASSERT_FALSE(id.isEmpty());
    TFumkom f;
    f.show();
    // ChangeStatus is given only the new state; the contract is the one selected in the list.
    ASSERT_TRUE(f.SelectId(id));
    TestUi().Answer({mrNo});
    f.ChangeStatus("4");
    EXPECT_EQ(Count("ewid"), 0);
    TestUi().Answer({mrYes});
    f.ChangeStatus("4");
    EXPECT_EQ(Count("ewid", "Ro = 'ZMSTAT' AND IDp = ?", {id}), 1);
    EXPECT_EQ(Count("towary", "IDzam = ? AND CzBO = 4", {id}), 1);
    // The withdrawn contract opens read-only.
    e.OpenMode = "E";
    e.DocID = id;
    e.show();
    EXPECT_FALSE(e.Bzap->isEnabled());
    EXPECT_EQ(S(e.STstan->text()), "wycofana");
    // Calling the panel directly goes past the disabled button, and the form itself still has to
    // refuse.
    e.OpenItemPanel();
    EXPECT_EQ(S(TestUi().LastNotice()), "Umowa nie jest czynna");
    e.hide();
    f.hide();
}

// The contract list shows the current contract's goods read down the contract's index, also where
// the engine's statistics take the link for one every card shares (taken on a firm whose cards
// are nearly all outside any contract), where the cards would be read whole in key order.
TEST_P(ConsignmentScreens, TheListReadsTheCurrentContractsGoodsDownItsIndex) {
    TFUmKomAdd e;
    ASSERT_FALSE(SaveContract(e, {{"0001", "10"}, {"0002", "20"}}).isEmpty());
    {
        Transaction tx;
        for (int i = 0; i < 40; ++i)
            ASSERT_EQ(InsertRow("towary", {{"ID", QString("T.%1").arg(i)}, {"Kod", QString("W%1").arg(i)},
                                           {"Mag", QString("1")}, {"IDzam", QString()}, {"TU", QString("T")},
                                           {"Anul", QString("N")}, {"Wers", 0}}),
                      1);
        ASSERT_TRUE(tx.Commit());
    }
    // sqlite_stat1 holds the planner statistics of SQLite alone, so the other engines run the test
    // with their statistics untouched.
    if (DialectOfTag(0) == SqlDialect::SQLite) {
        const QString index = LiveIndexName("towary", {"IDzam"});
        ASSERT_FALSE(index.isEmpty());
        // ANALYZE creates and fills sqlite_stat1; without it the updates below would find no rows.
        ASSERT_EQ(ExecSql("ANALYZE"), 1) << S(LastExecError);
        // As on a firm of 150,000 cards: each index's count, the link's one value.
        ASSERT_EQ(ExecSql("UPDATE sqlite_stat1 SET stat = '150000' || substr(stat, instr(stat, ' ')) "
                          "WHERE tbl = ? AND instr(stat, ' ') > 0",
                          {Tab("towary")}), 1);
        // The first number is the row count, the second the average rows per value of the index's
        // first column. Equal numbers say that one IDzam value matches every card, which makes the
        // index look useless to the planner.
        ASSERT_EQ(ExecSql("UPDATE sqlite_stat1 SET stat = '150000 150000' WHERE idx = ?", {index}), 1);
        ASSERT_EQ(ExecSql("UPDATE sqlite_stat1 SET stat = '150000 1' WHERE tbl = ? AND idx LIKE 'sqlite_autoindex%'",
                          {Tab("towary")}), 1);
        // This form gathers nothing new: it makes the connection load the edited statistics again,
        // which it would otherwise keep ignoring.
        ASSERT_EQ(ExecSql("ANALYZE sqlite_schema"), 1) << S(LastExecError);
    }
    TFumkom f;
    // Only the statements of show() are recorded, so the later SelectId cannot supply the read
    // being looked for.
    RecordStatements(true);
    f.show();
    const QList<TRecordedStatement> opened = RecordedStatements();
    RecordStatements(false);
    ASSERT_TRUE(f.SelectId(e.DocID));
    EXPECT_EQ(f.SG->rowCount(), 2);
    const int reads = test::StatementsReadingNoTableWhole(opened, "IDzam = ?");
    // At least one match is required, so the test cannot pass merely because no recorded statement
    // filters by IDzam.
    EXPECT_GE(reads, 1);
    f.hide();
}

TEST_P(ConsignmentScreens, AReductionTypedAsAPriceIsStoredWithItsPercent) {
    TFUmKomAdd e;
    e.OpenMode = "N";
    e.show();
    e.Mn->setPlainText("Jan Komitent");
    AddItem(e, "0001", "200");
    ASSERT_TRUE(e.BzapClick(false));
    e.hide();
    TFtowarK f;
    f.show();
    ASSERT_EQ(f.Model->rowCount(), 1);
    f.SelectRow(0);
    // The handler must be in place before ReduceItemPrice, because the dialog runs modally inside
    // that call. It sees the proposal at 10 percent: 200 becomes 180, and the consignor's 150
    // becomes 135.
    TestUi().modalHandlers["TFpa"] = [](QDialog* d) {
        auto* pa = qobject_cast<TFpa*>(d);
        EXPECT_EQ(S(pa->Ecp->text()), "180,00");
        EXPECT_EQ(S(pa->Eczp->text()), "135,00");
        pa->Ecp->setText("150,00");
        // Going from 200 to 150 is a cut of 50, hence the 25 percent expected next.
        pa->EcpChange();
        EXPECT_EQ(S(pa->Epr->text()), "25");
        return int(QDialog::Accepted);
    };
    f.ReduceItemPrice();
    EXPECT_NEAR(QueryValue("SELECT CB1 FROM " + Tab("towary")).toDouble(), 150, 1e-9);
    // The consignor's price stays at the proposed 135; a typed sale price does not recompute it to
    // 112.50.
    EXPECT_NEAR(QueryValue("SELECT CzB FROM " + Tab("towary")).toDouble(), 135, 1e-9);
    EXPECT_EQ(S(QueryValue("SELECT Str2 FROM " + Tab("ewid")).toString()), "25");
    EXPECT_EQ(f.SGo->rowCount(), 1);
    f.hide();
}

INSTANTIATE_TEST_SUITE_P(Engines, ConsignmentScreens, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
