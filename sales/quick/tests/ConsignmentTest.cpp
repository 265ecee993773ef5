// Consigned items: the price rule as a table, the terms, the card dialog's load and save, and a
// consigned item sold on the quick sale screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/Texts.h"
#include "core/tests/KontrolTest.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "database/FirmSetup.h"
#include "sales/quick/ConsignmentItem.h"
#include "sales/quick/Register.h"
#include "sales/quick/TFPozAddK.h"
#include "sales/quick/TFTowarAddK.h"
#include "sales/quick/TFfaktLat.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {
namespace {

using test::S;
using test::TestUi;

// Three ways the two prices follow each other, with the prices given in the order sale, purchase,
// commission. Down from the sale price the commission is taken off: 100 at 20 gives 80. A typed
// purchase price is divided by what the commission leaves: 80 / 0.8 = 100. Where the sale price
// merely follows, the commission is added to the purchase price: 80 * 1.2 = 96. The last two start
// from the same numbers and differ on purpose, so they must not be merged.
TEST(ConsignmentPrices, TheRuleOfTheTwoPricesAndTheCommission) {
    struct Case {
        const char* name;
        TConsignmentPrices in;
        int path;  // 0 commission or sale price changed, following the purchase; 1 following the
                   // sale; 2 the purchase price changed
        double sale, purchase;
    };
    // Commission 100 leaves nothing to divide by, so the sale price becomes 0 and the 50 that
    // stood there is dropped. Rounding is to two places: 33.33 * 0.875 = 29.16375 is kept as
    // 29.16.
    const Case cases[] = {
        {"purchase follows the sale price", {100, 0, 20}, 0, 100, 80},
        {"sale follows the purchase price", {0, 80, 20}, 1, 96, 80},
        {"purchase typed gives the sale price", {0, 80, 20}, 2, 100, 80},
        {"commission 100 typed into the purchase path", {50, 80, 100}, 2, 0, 80},
        {"commission 0", {0, 80, 0}, 2, 80, 80},
        {"rounded to grosze", {33.33, 0, 12.5}, 0, 33.33, 29.16},
    };
    for (const Case& c : cases) {
        // The functions change the prices in place, so a copy is worked on and the table stays
        // constant.
        TConsignmentPrices p = c.in;
        if (c.path == 2)
            PurchaseChanged(p);
        else
            CommissionOrSaleChanged(p, c.path == 0 ? FollowingPrice::Purchase : FollowingPrice::Sale);
        EXPECT_DOUBLE_EQ(p.sale, c.sale) << c.name;
        EXPECT_DOUBLE_EQ(p.purchase, c.purchase) << c.name;
    }
    // The terms go to their stored text and back. The six values differ from one another, so a
    // value read back into the wrong field would show in the two that are compared.
    const TConsignmentItemTerms t{"12.5", "3", "90", "30", "2", "10"};
    const TConsignmentItemTerms back = ReadConsignmentTerms(MakeConsignmentTerms(t));
    EXPECT_EQ(S(back.commission), "12.5");
    EXPECT_EQ(S(back.markdownPercent), "10");
    EXPECT_EQ(S(ConsignmentStateText(4)), "wycofana");
    EXPECT_EQ(S(ConsignmentStateText(0)), "czynna");
}

class ConsignmentTest : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A skip or a fatal failure inside a called function leaves only that function, so it has
        // to be asked about here before the tables are touched.
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"defs", "towary", "spec", "faktury", "klienci", "uzyt",
                                    "uzytak", "ewid", "cenniki", "firmy", "opc"});
        if (HasFatalFailure()) return;
        ASSERT_TRUE(SeedDefaultDictionaries("firma")) << S(LastExecError);
        test::ResetKontrolSession();
        WarehouseEnabled = "T";
        CurrentUserAlias = "jan";
        // The fixture owns the object and Fkontrol only points at it; dane likewise points at the
        // fixture's own session. Both globals are cleared in TearDown.
        kontrol_ = std::make_unique<TFkontrol>();
        Fkontrol = kontrol_.get();
        dane = &session_;
        ASSERT_TRUE(session_.LoadSettings());
        ASSERT_TRUE(session_.EnsureDocumentRegister("PAR", "PA"));
        // Loaded a second time, so that what the session holds is read after the PAR register was
        // ensured.
        ASSERT_TRUE(session_.LoadSettings());
        TestUi().Reset();
        RegisterSalesQuickScreens();
        // The one consigned card, sale 100, purchase 80 and commission 20, which agree with each
        // other by the rule above. One piece is in stock, so selling it brings STAN to 0.
        ASSERT_EQ(InsertRow("towary", {{"ID", QString("T.K1")},
                                       {"Kod", QString("K1")},
                                       {"Mag", QString("1")},
                                       {"Nazw", QString("Obraz olejny")},
                                       {"TU", QString("M")},
                                       {"JM", QString("szt")},
                                       {"CB1", 100.0},
                                       {"CzB", 80.0},
                                       {"na1", 20.0},
                                       {"na2", 1.0},
                                       {"CzBO", 1.0},
                                       {"Nazw2", QString("<PROW>20</PROW><CZAS>90</CZAS>")},
                                       {"STAN", 1.0},
                                       {"BO", 1.0},
                                       {"PZ", 1.0},
                                       {"RO", 0.0},
                                       {"Akt", QString("T")},
                                       {"Anul", QString("N")},
                                       {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }
    void TearDown() override {
        // The forms go first, while the globals they may use still point at living objects; then
        // the pointers are cleared, and only then is the object behind Fkontrol freed.
        DestroyForms();
        dane = nullptr;
        Fkontrol = nullptr;
        kontrol_.reset();
        Settings().Clear();
        EngineTest::TearDown();
    }
    QVariant Col(const QString& c) {
        return QueryValue("SELECT " + c + " FROM " + Tab("towary") + " WHERE ID = 'T.K1'");
    }
    std::unique_ptr<TFkontrol> kontrol_;
    Tdane session_;
};

TEST_P(ConsignmentTest, CardShownSavedAndRefusedWhenClosed) {
    auto* d = qobject_cast<TFTowarAddK*>(EnsureForm("TFTowarAddK"));
    ASSERT_TRUE(d);
    SetField(d, "ItemID", "T.K1");  // as the consignment goods list sets it
    d->show();
    EXPECT_EQ(S(d->Enazw->text()), "Obraz olejny");
    EXPECT_EQ(S(d->Eczas->text()), "90");
    EXPECT_EQ(S(d->STstan->text()), "czynna");
    d->Eprow->setText("12,5");
    d->Enazw->setText("Obraz");
    d->BDod->click();
    EXPECT_FALSE(d->isVisible()) << S(TestUi().notices.join("; "));
    // The commission typed with a decimal comma is kept twice: na1 reads back as the whole number
    // 12, while the PROW tag in Nazw2 keeps the text as typed, 12,5.
    EXPECT_EQ(Col("na1").toInt(), 12);
    EXPECT_EQ(S(GetTagValue(Col("Nazw2").toString(), "PROW")), "12,5");
    EXPECT_EQ(S(Col("Nazw").toString()), "Obraz");
    // The state is changed in the table behind the hidden dialog, so the next show has to read the
    // card again to say "wycofana" and lock the save button.
    ASSERT_EQ(UpdateRowById("towary", {{"CzBO", 4.0}}, "T.K1"), 1);
    d->show();
    EXPECT_EQ(S(d->STstan->text()), "wycofana");
    EXPECT_FALSE(d->BDod->isEnabled());
    d->hide();
    d->GoodsId = "NONE";
    d->show();
    EXPECT_EQ(S(TestUi().LastNotice()), "Nie znaleziono pozycji");
    d->hide();
}

TEST_P(ConsignmentTest, ConsignedItemSoldOnTheQuickSaleScreen) {
    auto* f = qobject_cast<TFfaktLat*>(EnsureForm("TFfaktLat"));
    ASSERT_TRUE(f);
    // Scripted before the screen is shown, because showing it with ConsignmentItemID set already
    // opens this dialog. It plays the cashier: checks the prices taken from the card, lowers the
    // sale price and accepts.
    TestUi().modalHandlers["TFPozAddK"] = [](QDialog* d) {
        auto* k = static_cast<TFPozAddK*>(d);
        EXPECT_EQ(S(k->Ec->text()), "100,00");
        EXPECT_EQ(S(k->Eck->text()), "80,00");
        k->Ec->setText("99,99");
        return int(mrOk);
    };
    f->DocKind = "PAR";
    f->OpenMode = "N";
    f->ConsignmentItemID = "T.K1";
    f->show();
    ASSERT_EQ(f->Lines.size(), 1) << S(TestUi().notices.join("; "));
    const TSalesLine l = f->Lines[0];
    EXPECT_EQ(S(l.TU), "M");
    EXPECT_DOUBLE_EQ(l.CB, 99.99);
    EXPECT_DOUBLE_EQ(l.CN, 99.99);  // no VAT on a consigned item's line
    EXPECT_DOUBLE_EQ(l.Cz, 80);
    EXPECT_EQ(S(l.NVat), "0%");
    EXPECT_EQ(S(f->STb->text()), "99,99");
    // The piece leaves the stock as soon as the line is added, with the document not yet saved.
    EXPECT_DOUBLE_EQ(Col("STAN").toDouble(), 0);
    // The answer is queued before the click that asks the question. Leaving without saving then
    // puts the piece back, so STAN goes from 0 to 1.
    TestUi().Answer({mrYes});
    f->Bkon->click();
    EXPECT_DOUBLE_EQ(Col("STAN").toDouble(), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, ConsignmentTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
