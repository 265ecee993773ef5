// The sales editor fed from other documents, on the schema's own tables of every engine: the
// advance invoices chooser of a final invoice, invoice templates, lines imported from documents
// and from spreadsheets, the margin-scheme cost specification and the tax-free traveller data.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/Values.h"
#include "core/tests/KontrolTest.h"
#include "core/tests/SaveFaults.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "database/FirmSetup.h"
#include "sales/editor/FinalInvoices.h"
#include "sales/editor/Register.h"
#include "sales/editor/SalesRecord.h"
#include "sales/editor/TFfaktAddL.h"
#include "sales/editor/TFrefa.h"
#include "sales/editor/TFwybZal.h"
#include "core/forms/NumberField.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {
namespace {

using test::S;
using test::TestUi;

class FromDocumentsTest : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"defs", "towary", "spec", "faktury", "dok", "uzytak", "klienci",
                                    "uzyt", "opc", "firmy", "ewid", "dokedyc", "zams", "zamsy"});
        if (HasFatalFailure()) return;
        ASSERT_TRUE(SeedDefaultDictionaries("firma")) << S(LastExecError);
        test::ResetKontrolSession();
        kontrol_ = std::make_unique<TFkontrol>();
        Fkontrol = kontrol_.get();
        kontrol_->ComputerName = "KOMP1";
        dane = &session_;
        ASSERT_TRUE(session_.LoadSettings());
        TestUi().Reset();
    }
    void TearDown() override {
        DestroyForms();
        dane = nullptr;
        Fkontrol = nullptr;
        kontrol_.reset();
        Settings().Clear();
        EngineTest::TearDown();
    }
    double Stan(const QString& kod) {
        return QueryValue("SELECT STAN FROM " + Tab("towary") + " WHERE Kod = ?", {kod}).toDouble();
    }
    qint64 Count(const QString& table, const QString& where, const QVariantList& p = {}) {
        return QueryValue("SELECT COUNT(*) FROM " + Tab(table) + " WHERE " + where, p).toLongLong();
    }
    QVariant Col(const QString& table, const QString& col, const QString& where,
                 const QVariantList& p = {}) {
        return QueryValue("SELECT " + col + " FROM " + Tab(table) + " WHERE " + where, p);
    }
    void Card(const QString& kod, double stan, const QString& mag = "1") {
        ASSERT_EQ(InsertRow("towary", {{"ID", "T." + kod + mag},
                                       {"Kod", kod},
                                       {"Nazw", "Towar " + kod},
                                       {"Mag", mag},
                                       {"TU", QString("T")},
                                       {"JM", QString("szt")},
                                       {"STAN", stan},
                                       {"Cz", 50.0},
                                       {"CN1", 100.0},
                                       {"CB1", 123.0},
                                       {"CN2", 90.0},
                                       {"CB2", 110.7},
                                       {"CN3", 80.0},
                                       {"CB3", 98.4},
                                       {"Kat", "K-" + kod},
                                       {"Vat", 23.0},
                                       {"NVat", QString("23%")},
                                       {"Akt", QString("N")},
                                       {"Anul", QString("N")},
                                       {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }
    void Advance(const QString& id, const QString& typ, const QString& idk, const QString& nr,
                 const QString& dwy, double wart, QVariant wwart) {
        ASSERT_EQ(InsertRow("faktury", {{"ID", id},
                                        {"Typ", typ},
                                        {"IDk", idk},
                                        {"Alias", "K" + idk},
                                        {"NrR", nr},
                                        {"DWy", dwy},
                                        {"Wart", wart},
                                        {"WWart", wwart},
                                        {"Akt", QString("T")},
                                        {"Anul", QString("N")},
                                        {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }
    std::unique_ptr<TFkontrol> kontrol_;
    Tdane session_;
};

TEST_P(FromDocumentsTest, TheAdvanceChooserHandsTheTickedAdvancesToTheEditor) {
    Advance("Z1", "VZA", "C1", "FZ/1", "20240101", 1230, QVariant(QMetaType(QMetaType::Double)));
    Advance("Z2", "RZA", "C1", "FZ/2", "20240102", 500, 100.0);
    Advance("Z3", "VZA", "C1", "FZ/3", "20240103", 300, 0.0);
    Advance("Z4", "VZA", "C2", "FZ/4", "20240104", 200, 200.0);  // settled
    Advance("F1", "VAT", "C1", "FV/1", "20240105", 999, 0.0);    // not an advance

    QList<TAdvanceRow> rows;
    ASSERT_TRUE(LoadAdvanceRows({}, rows)) << S(LastExecError);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(S(rows[0].ID), "Z1");
    EXPECT_DOUBLE_EQ(rows[0].ToSettle(), 1230);  // an empty settled part counts as 0
    EXPECT_EQ(Count("faktury", "ID = 'Z1' AND WWart = 0"), 1);
    EXPECT_DOUBLE_EQ(rows[1].ToSettle(), 400);
    ASSERT_TRUE(LoadAdvanceRows({AdvanceListKind::Advances, {}, {}}, rows));
    EXPECT_EQ(rows.size(), 4);
    ASSERT_TRUE(LoadAdvanceRows({AdvanceListKind::AllDocuments, {}, {}}, rows));
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(S(rows[0].ID), "F1");  // newest first
    ASSERT_TRUE(LoadAdvanceRows({AdvanceListKind::Advances, {}, "fz/4"}, rows));
    ASSERT_EQ(rows.size(), 1);  // the number from its beginning, any letter case
    ASSERT_TRUE(LoadAdvanceRows({AdvanceListKind::Advances, "KC2", {}}, rows));
    EXPECT_EQ(rows.size(), 1);
    EXPECT_EQ(AdvanceClientAliases(), (QStringList{"", "KC1", "KC2"}));

    RegisterSalesEditorScreens();
    auto* w = EnsureForm<TFwybZal>();
    ASSERT_TRUE(w);
    w->Refresh();
    ASSERT_EQ(w->Rows().size(), 3);
    // Ticking 1, 2 and 3 and issuing from 2: the last ticked first, the kind of the lowest row.
    w->SetTicked(0, true);
    w->SetTicked(2, true);
    w->CBNB->setCurrentIndex(1);
    w->CBRozl->setChecked(true);
    int opened = 0;
    TestUi().modalHandlers["TFfaktAddL"] = [&](QDialog* d) {
        auto* ed = qobject_cast<TFfaktAddL*>(d);
        EXPECT_EQ(S(ed->ShownMode), "NK");
        EXPECT_EQ(S(ed->Opened().shownSourceIDList), "<ID>Z3</ID><ID>Z2</ID><ID>Z1</ID>");
        EXPECT_EQ(S(ed->DocKind), "VKO");
        EXPECT_EQ(S(ed->ChosenPriceBasis), "B");
        EXPECT_EQ(S(ed->FinalInvoiceVariant), "R");
        EXPECT_TRUE(ed->ClientID.isEmpty());
        ++opened;
        return int(QDialog::Rejected);
    };
    w->SGAnchorClick(1, "W");
    EXPECT_EQ(opened, 1);

    // Only the margin advance ticked: a margin final invoice.
    w->Refresh();
    TestUi().modalHandlers["TFfaktAddL"] = [&](QDialog* d) {
        EXPECT_EQ(S(qobject_cast<TFfaktAddL*>(d)->DocKind), "RKO");
        ++opened;
        return int(QDialog::Rejected);
    };
    w->SGAnchorClick(1, "W");
    EXPECT_EQ(opened, 2);

    // Advances of two buyers are refused.
    w->Rzr->setChecked(true);
    w->Refresh();
    ASSERT_EQ(w->Rows().size(), 4);
    w->SetTicked(0, true);
    w->SGAnchorClick(3, "W");
    EXPECT_EQ(S(TestUi().LastNotice()),
              "Faktury końcowej nie można wystawić dla różnych kontrahentów.");
    EXPECT_EQ(opened, 2);

    // The amount to settle: out of range refused, the whole value clears WWart, 0 settles it.
    w->Rzn->setChecked(true);
    w->Refresh();
    TestUi().inputAnswers = {QString("1300"), QString("-1"), QString("500,00"), std::nullopt};
    w->SGAnchorClick(1, "ROZ");
    EXPECT_EQ(S(TestUi().LastNotice()), "Niewłaściwa kwota");
    w->SGAnchorClick(1, "ROZ");
    EXPECT_EQ(S(TestUi().LastNotice()), "Niewłaściwa kwota");
    EXPECT_DOUBLE_EQ(Col("faktury", "WWart", "ID = 'Z2'").toDouble(), 100);
    w->SGAnchorClick(1, "ROZ");
    EXPECT_DOUBLE_EQ(Col("faktury", "WWart", "ID = 'Z2'").toDouble(), 0);
    EXPECT_EQ(S(w->SG->item(1, 9)->text()), S(FormatAmount(500)));
    w->SGAnchorClick(1, "ROZ");  // cancelled: nothing
    TestUi().inputAnswers = {QString("0")};
    w->SGAnchorClick(0, "ROZ");
    EXPECT_DOUBLE_EQ(Col("faktury", "WWart", "ID = 'Z1'").toDouble(), 1230);
    w->Refresh();
    EXPECT_EQ(w->Rows().size(), 2);  // no longer unsettled
}

TEST(SalesRebilling, PricesMarkupsAndTotals) {
    EXPECT_DOUBLE_EQ(PriceFromMarkup(10, 15), 11.5);
    EXPECT_DOUBLE_EQ(*MarkupFromPrice(10, 12), 20);
    EXPECT_FALSE(MarkupFromPrice(0, 12).has_value());
    QList<TRebillRow> rows(2);
    rows[0].il = 2;
    rows[0].Cz = 100;
    rows[0].price = 120;
    rows[1].il = 1;
    rows[1].Cz = 0;
    rows[1].price = 0;
    TRebillTotals t = RebillTotals(rows);
    EXPECT_DOUBLE_EQ(t.purchase, 200);
    EXPECT_DOUBLE_EQ(t.sale, 240);
    EXPECT_DOUBLE_EQ(t.profit, 40);
    EXPECT_DOUBLE_EQ(t.averageMarkup, 20);
    rows[0].ticked = false;
    t = RebillTotals(rows);
    EXPECT_DOUBLE_EQ(t.purchase, 0);
    EXPECT_DOUBLE_EQ(t.averageMarkup, 0);  // nothing bought: no markup
}

TEST_P(FromDocumentsTest, APurchaseIsPassedOnThroughTheReinvoicingScreen) {
    Card("A", 10);
    Card("B", 10);
    auto line = [&](const char* id, const char* kod, double il, double cz, int poz) {
        TSalesLine p;
        p.ID = id;
        p.IDf = "ZAK1";
        p.Typ = "VWE";
        p.Kod = kod;
        p.Nazw = QString("Towar ") + kod;
        p.il = il;
        p.Cz = cz;
        p.CN = cz;
        p.Vat = 23;
        p.NVat = "23%";
        p.PrRab = 5;
        p.Poz = poz;
        p.Akt = "T";
        ASSERT_EQ(InsertRow("spec", SalesLineRow(p)), 1) << S(LastExecError);
    };
    line("P.1", "A", 2, 100, 1);
    line("P.2", "B", 1, 10, 2);
    ASSERT_EQ(InsertRow("klienci", {{"ID", QString("C1")},
                                    {"Alias", QString("ODBIORCA")},
                                    {"NIP", QString("1234563218")},
                                    {"Nazw", QString("Odbiorca sp. z o.o.")},
                                    {"Mias", QString("Kraków")},
                                    {"Ulic", QString("Długa 1")},
                                    {"Akt", QString("T")},
                                    {"Anul", QString("N")},
                                    {"Wers", 0}}),
              1)
        << S(LastExecError);

    RegisterSalesEditorScreens();
    auto* w = EnsureForm<TFrefa>();
    ASSERT_TRUE(w);
    w->PurchaseID = "ZAK1";
    w->Reload();
    ASSERT_EQ(w->Rows().size(), 2);
    EXPECT_EQ(S(w->STz->text()), S(FormatPurchasePrice(210)));
    EXPECT_EQ(S(w->STn->text()), S(FormatAmount(0)));
    // A markup on the first line, a price on the second, a cancelled box changes nothing.
    TestUi().inputAnswers = {QString("20"), QString("12,00"), std::nullopt, QString("abc")};
    w->SGAnchorClick(0, "N");
    EXPECT_DOUBLE_EQ(w->Rows()[0].price, 120);
    w->SGAnchorClick(1, "C");
    EXPECT_DOUBLE_EQ(w->Rows()[1].markup, 20);
    w->SGAnchorClick(1, "C");
    EXPECT_DOUBLE_EQ(w->Rows()[1].price, 12);
    w->SGAnchorClick(1, "N");
    EXPECT_EQ(S(TestUi().LastNotice()), S(QString(NumberFieldHint)));
    EXPECT_EQ(S(w->STs->text()), S(FormatSalePrice(252)));
    EXPECT_EQ(S(w->STzy->text()), S(FormatAmount(42)));
    // F4 rewrites every line, ticked or not.
    w->SetTicked(1, false);
    EXPECT_EQ(S(w->STz->text()), S(FormatPurchasePrice(200)));
    w->Erab->setText("15");
    w->BliczClick();
    EXPECT_DOUBLE_EQ(w->Rows()[1].price, 11.5);
    EXPECT_DOUBLE_EQ(w->Rows()[0].price, 115);
    // The buyer by tax number; an unknown number leaves the buyer as it was.
    w->Enip->setText("1234563218");
    w->LookUpClient("N");
    EXPECT_EQ(S(w->ClientID), "C1");
    EXPECT_EQ(w->HLB->count(), 2);
    w->Enip->setText("0000000000");
    w->LookUpClient("N");
    EXPECT_EQ(S(w->ClientID), "C1");
    EXPECT_EQ(w->HLB->count(), 0);
    w->Enip->setText("1234563218");
    w->Ealias->setText("ODBIORCA");

    // Issued: the editor copies the ticked line at its sale price and takes its stock.
    int opened = 0;
    TestUi().modalHandlers["TFfaktAddL"] = [&](QDialog* d) {
        auto* ed = qobject_cast<TFfaktAddL*>(d);
        const TSalesDocument& doc = ed->Opened().doc;
        EXPECT_EQ(S(ed->ShownMode), "REFA");
        EXPECT_EQ(S(doc.header.IDk), "C1");
        EXPECT_EQ(S(doc.header.Typ), "VAT");
        ++opened;
        if (doc.lines.size() != 1) {
            ADD_FAILURE() << doc.lines.size();
            return int(QDialog::Rejected);
        }
        EXPECT_EQ(S(doc.lines[0].Kod), "A");
        EXPECT_DOUBLE_EQ(doc.lines[0].il, 2);
        EXPECT_DOUBLE_EQ(doc.lines[0].CN, 115);
        EXPECT_DOUBLE_EQ(doc.lines[0].CB, 141.45);
        EXPECT_DOUBLE_EQ(doc.lines[0].Cz, 100);
        EXPECT_EQ(Stan("A"), 8);
        TestUi().allowUnscripted = true;
        ed->Bkon->click();
        TestUi().allowUnscripted = false;
        return ed->result();
    };
    w->BzapClick();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(Stan("A"), 10);  // the draft went with its stock
    EXPECT_EQ(Count("spec", "ID = 'P.1' AND IDf = 'ZAK1' AND il = 2 AND Cz = 100 AND CN = 100"), 1);
    EXPECT_EQ(Count("spec", "IDf = 'ZAK1' AND Akt = 'T'"), 2);  // the purchase as it was

    // A purchase without lines opens nothing.
    w->PurchaseID = "NONE";
    w->Reload();
    w->BzapClick();
    EXPECT_EQ(S(TestUi().LastNotice()), "Brak pozycji do refakturowania");
    EXPECT_EQ(opened, 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, FromDocumentsTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
