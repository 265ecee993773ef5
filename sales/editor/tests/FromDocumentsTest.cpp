// The sales editor fed from other documents, on the schema's own tables of every engine: the
// advance invoices chooser of a final invoice, invoice templates, lines imported from documents
// and from spreadsheets, the margin-scheme cost list and the tax-free traveller data.
#include <gtest/gtest.h>

#include <functional>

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
#include "core/tests/XlsFixture.h"
#include "core/Spreadsheet.h"
#include "sales/editor/MarginCosts.h"
#include "sales/editor/SalesImport.h"
#include "sales/editor/SalesTotals.h"
#include "sales/editor/SalesLineModel.h"
#include "sales/editor/SalesDraft.h"
#include "sales/editor/SalesOpening.h"
#include "sales/recurring/tests/ReadInterruption.h"
#include "sales/editor/TFTaxFAdd.h"
#include "sales/editor/TFfaktWzor.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QPlainTextEdit>
#include "database/FirmSetup.h"
#include "sales/editor/FinalInvoices.h"
#include "sales/editor/Register.h"
#include "orders/Register.h"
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

// Gives a test its own firm tables on one engine, plus a session and a Kontrol object behind the
// global pointers that the screens use. The helpers insert and read rows directly in the tables,
// so what a screen or builder reports can be compared with what is really stored.
class FromDocumentsTest : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"defs", "towary", "spec", "faktury", "dok", "uzytak", "klienci",
                                    "uzyt", "opc", "firmy", "ewid", "dokedyc", "zams", "zamsy"});
        // A failed ASSERT inside a helper returns from that helper alone, so SetUp has to look for
        // the failure itself before it goes on.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(SeedDefaultDictionaries("firma")) << S(LastExecError);
        test::ResetKontrolSession();
        kontrol_ = std::make_unique<TFkontrol>();
        // The globals are plain pointers to objects the fixture owns. They are set before
        // LoadSettings and taken back in TearDown.
        Fkontrol = kontrol_.get();
        kontrol_->ComputerName = "KOMP1";
        dane = &session_;
        ASSERT_TRUE(session_.LoadSettings());
        TestUi().Reset();
    }
    void TearDown() override {
        // Forms go first, while the session and the Kontrol object they may use still exist. The
        // pointers are cleared before kontrol_ is destroyed, and the settings are emptied so the
        // next test does not inherit them.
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
    // A goods card with three price levels at 23 %: 100/123, 90/110.70 and 80/98.40, and a
    // purchase price of 50. The different figures let a test tell from a price which level was
    // used. The warehouse is part of the ID, so the same code can have a card in two warehouses.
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
    // A document worth wart of which wwart is already settled; the difference is what remains. The
    // settled part is a QVariant so that a typed null can be stored. The alias is the buyer's ID
    // with a K in front, so C1 becomes KC1.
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
    Advance("F2", "VAT", "C2", "FV/2", "20240106", 50, QVariant(QMetaType(QMetaType::Double)));

    QList<TAdvanceRow> rows;
    ASSERT_TRUE(LoadAdvanceRows({}, rows)) << S(LastExecError);
    // Z1, Z2 and Z3 remain with 1230, 400 and 300 to settle. Z4 drops out at 200 - 200 = 0, and F1
    // and F2 are not advances.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(S(rows[0].ID), "Z1");
    EXPECT_DOUBLE_EQ(rows[0].ToSettle(), 1230);  // an empty settled part counts as 0
    // The row was inserted with a null, and after the load the table itself holds 0: loading the
    // list also writes.
    EXPECT_EQ(Count("faktury", "ID = 'Z1' AND WWart = 0"), 1);
    EXPECT_DOUBLE_EQ(rows[1].ToSettle(), 400);
    ASSERT_TRUE(LoadAdvanceRows({AdvanceListKind::Advances, {}, {}}, rows));
    EXPECT_EQ(rows.size(), 4);
    ASSERT_TRUE(LoadAdvanceRows({AdvanceListKind::AllDocuments, {}, {}}, rows));
    ASSERT_EQ(rows.size(), 6);
    // This list runs from the newest document down, whereas the unsettled advances above started
    // with the oldest.
    EXPECT_EQ(S(rows[0].ID), "F2");  // newest first
    EXPECT_DOUBLE_EQ(rows[0].ToSettle(), 50);  // nothing settled of a document that is no advance
    EXPECT_EQ(S(rows[1].ID), "F1");
    ASSERT_TRUE(LoadAdvanceRows({AdvanceListKind::Advances, {}, "fz/4"}, rows));
    ASSERT_EQ(rows.size(), 1);  // the number from its beginning, any letter case
    // In a LIKE pattern an underscore stands for one character of whatever kind, so unescaped it
    // would match FZ/1 to FZ/4.
    ASSERT_TRUE(LoadAdvanceRows({AdvanceListKind::Advances, {}, "FZ_"}, rows));
    EXPECT_TRUE(rows.isEmpty());  // a typed wildcard is a plain character
    ASSERT_TRUE(LoadAdvanceRows({AdvanceListKind::Advances, "KC2", {}}, rows));
    EXPECT_EQ(rows.size(), 1);
    // The empty alias comes first and serves as "no client filter" in the combo box. KC1 has
    // several documents but appears once.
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
    // The handler's checks would pass unnoticed if the editor were not opened, so the counter
    // proves that it ran and, further down, that a refusal did not open it.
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
    // Row 1 was left unticked on purpose: the link ticks it itself, which is why Z2 stands between
    // Z3 and Z1 in the list.
    w->SGAnchorClick(1, "W");
    EXPECT_EQ(opened, 1);

    // Only the margin advance ticked: a margin final invoice.
    w->Refresh();
    TestUi().modalHandlers["TFfaktAddL"] = [&](QDialog* d) {
        EXPECT_EQ(S(qobject_cast<TFfaktAddL*>(d)->DocKind), "RKO");
        ++opened;
        return int(QDialog::Rejected);
    };
    // Refresh dropped the three earlier ticks, so the link's own tick leaves Z2 alone. Its type
    // RZA turns the final invoice into RKO.
    w->SGAnchorClick(1, "W");
    EXPECT_EQ(opened, 2);

    // Advances of two buyers are refused.
    w->Rzr->setChecked(true);
    // setChecked does not emit clicked, so the window has not reloaded by itself.
    w->Refresh();
    ASSERT_EQ(w->Rows().size(), 4);
    // Row 0 is Z1 of buyer C1 and row 3 is Z4 of buyer C2; the link adds the second tick.
    w->SetTicked(0, true);
    w->SGAnchorClick(3, "W");
    EXPECT_EQ(S(TestUi().LastNotice()),
              "Faktury końcowej nie można wystawić dla różnych kontrahentów.");
    EXPECT_EQ(opened, 2);

    // The amount to settle: out of range refused, the whole value clears WWart, 0 settles it.
    w->Rzn->setChecked(true);
    w->Refresh();
    // The answers are used up in this order, one per input box, and nullopt stands for Cancel. Z2
    // is worth 500, so 1300 is above its range and -1 below it.
    TestUi().inputAnswers = {QString("1300"), QString("-1"), QString("500,00"), std::nullopt};
    w->SGAnchorClick(1, "ROZ");
    EXPECT_EQ(S(TestUi().LastNotice()), "Niewłaściwa kwota");
    w->SGAnchorClick(1, "ROZ");
    EXPECT_EQ(S(TestUi().LastNotice()), "Niewłaściwa kwota");
    // Neither refused amount reached the table.
    EXPECT_DOUBLE_EQ(Col("faktury", "WWart", "ID = 'Z2'").toDouble(), 100);
    w->SGAnchorClick(1, "ROZ");
    // With the whole 500 left to settle, the settled part becomes 500 - 500 = 0. The hidden cell
    // follows without a reload.
    EXPECT_DOUBLE_EQ(Col("faktury", "WWart", "ID = 'Z2'").toDouble(), 0);
    EXPECT_EQ(S(w->SG->item(1, 9)->text()), S(FormatAmount(500)));
    w->SGAnchorClick(1, "ROZ");  // cancelled: nothing
    TestUi().inputAnswers = {QString("0")};
    w->SGAnchorClick(0, "ROZ");
    // Nothing left to settle makes the settled part equal to the value, 1230.
    EXPECT_DOUBLE_EQ(Col("faktury", "WWart", "ID = 'Z1'").toDouble(), 1230);
    w->Refresh();
    // Z1 stayed in the grid until this reload; now Z2 and Z3 remain.
    EXPECT_EQ(w->Rows().size(), 2);  // no longer unsettled
}

TEST(SalesRebilling, PricesMarkupsAndTotals) {
    // 10 plus 15 % is 11.50, and 12 over 10 is a markup of 20 %. A purchase price of 0 has no
    // markup, which is returned as an empty optional instead of a division by zero.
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
    // Rows start out ticked. The first gives 2 × 100 bought and 2 × 120 sold, so 40 of profit on
    // 200, or 20 %. The second adds nothing.
    TRebillTotals t = RebillTotals(rows);
    EXPECT_DOUBLE_EQ(t.purchase, 200);
    EXPECT_DOUBLE_EQ(t.sale, 240);
    EXPECT_DOUBLE_EQ(t.profit, 40);
    EXPECT_DOUBLE_EQ(t.averageMarkup, 20);
    // What is left ticked cost 0, so the average has to avoid dividing by the purchase total.
    rows[0].ticked = false;
    t = RebillTotals(rows);
    EXPECT_DOUBLE_EQ(t.purchase, 0);
    EXPECT_DOUBLE_EQ(t.averageMarkup, 0);  // nothing bought: no markup
}

TEST_P(FromDocumentsTest, APurchaseIsPassedOnThroughTheReinvoicingScreen) {
    Card("A", 10);
    Card("B", 10);
    // Writes a saved purchase line with Cz and CN equal, so a later change of either one in the
    // purchase would show.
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
    // Reload reads the lines of PurchaseID, so the ID has to be set first.
    w->PurchaseID = "ZAK1";
    w->Reload();
    ASSERT_EQ(w->Rows().size(), 2);
    // 2 × 100 + 1 × 10 = 210.
    EXPECT_EQ(S(w->STz->text()), S(FormatPurchasePrice(210)));
    EXPECT_EQ(S(w->STn->text()), S(FormatAmount(0)));
    // A markup on the first line, a price on the second, a cancelled box changes nothing.
    TestUi().inputAnswers = {QString("20"), QString("12,00"), std::nullopt, QString("abc")};
    // A markup of 20 on a purchase price of 100 sets the price to 120.
    w->SGAnchorClick(0, "N");
    EXPECT_DOUBLE_EQ(w->Rows()[0].price, 120);
    // The other direction: a price of 12 on 10 sets the markup to 20.
    w->SGAnchorClick(1, "C");
    EXPECT_DOUBLE_EQ(w->Rows()[1].markup, 20);
    w->SGAnchorClick(1, "C");
    EXPECT_DOUBLE_EQ(w->Rows()[1].price, 12);
    // "abc" is not a number, so the hint is shown and the line keeps its price, as the totals
    // below confirm.
    w->SGAnchorClick(1, "N");
    EXPECT_EQ(S(TestUi().LastNotice()), S(QString(NumberFieldHint)));
    // 2 × 120 + 12 = 252 sold, which is 42 above the 210 paid.
    EXPECT_EQ(S(w->STs->text()), S(FormatSalePrice(252)));
    EXPECT_EQ(S(w->STzy->text()), S(FormatAmount(42)));
    // F4 rewrites every line, ticked or not.
    w->SetTicked(1, false);
    // Totals count ticked lines, so the 10 of the second line leaves the sum at once.
    EXPECT_EQ(S(w->STz->text()), S(FormatPurchasePrice(200)));
    w->Erab->setText("15");
    w->BliczClick();
    // The unticked line is repriced too: 10 becomes 11.50 and 100 becomes 115, replacing the
    // markups entered by hand.
    EXPECT_DOUBLE_EQ(w->Rows()[1].price, 11.5);
    EXPECT_DOUBLE_EQ(w->Rows()[0].price, 115);
    // The buyer by tax number; an unknown number leaves the buyer as it was.
    w->Enip->setText("1234563218");
    w->LookUpClient("N");
    EXPECT_EQ(S(w->ClientID), "C1");
    EXPECT_EQ(w->HLB->count(), 2);
    // A failed lookup clears the displayed name and address but not ClientID.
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
        // An ASSERT cannot be used in a lambda that returns a value, so the count is checked by
        // hand. Leaving here keeps lines[0] from being read in an empty list.
        if (doc.lines.size() != 1) {
            ADD_FAILURE() << doc.lines.size();
            return int(QDialog::Rejected);
        }
        EXPECT_EQ(S(doc.lines[0].Kod), "A");
        EXPECT_DOUBLE_EQ(doc.lines[0].il, 2);
        EXPECT_DOUBLE_EQ(doc.lines[0].CN, 115);
        // The gross comes from the new sale price, 115 × 1.23 = 141.45, while Cz keeps the 100
        // that was paid.
        EXPECT_DOUBLE_EQ(doc.lines[0].CB, 141.45);
        EXPECT_DOUBLE_EQ(doc.lines[0].Cz, 100);
        // The stock is taken as soon as the draft opens, 10 - 2 = 8, before anything is saved.
        EXPECT_EQ(Stan("A"), 8);
        // Unprepared questions are let through for this one click and refused again afterwards.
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

TEST_P(FromDocumentsTest, TemplatesAreKeptAndAppliedAtThePriceLevel) {
    Card("A", 10);
    Card("B", 10);
    // A cancelled card that still occupies its code, for the refusal tested below.
    ASSERT_EQ(InsertRow("towary", {{"ID", QString("OLD")}, {"Kod", QString("STARY")},
                                   {"Anul", QString("T")}, {"Wers", 0}}),
              1);
    QString id;
    EXPECT_EQ(S(CreateTemplate("KOMPLET", &id)), "");
    EXPECT_EQ(S(CreateTemplate("KOMPLET")),
              "Wzorzec zapisywany jest w Kartotece Towarów, jest już pozycja z kodem KOMPLET");
    EXPECT_FALSE(CreateTemplate("STARY").isEmpty());  // a cancelled card keeps its code
    EXPECT_EQ(Count("towary", "ID = ? AND WG = 'S' AND TU = 'I' AND NVat = ?", {id, VatLabelBasic}),
              1);
    // Lines as the goods card editor writes them.
    auto line = [&](const QString& tid, const char* ide, const char* kod, double q,
                    const char* mag) {
        // A template line is an ewid row with Ro "wzor", tied to its template by IDzzs: IDp holds
        // the goods code, Ce the quantity and Str1 the warehouse.
        ASSERT_EQ(InsertRow("ewid", {{"IDe", QString(ide)}, {"IDzzs", tid}, {"Ro", QString("wzor")},
                                     {"IDp", QString(kod)}, {"Okaz", QString("Towar ") + kod},
                                     {"Ce", q}, {"Str1", QString(mag)}, {"Akt", QString("T")},
                                     {"Anul", QString("N")}, {"Wers", 0}}),
                  1);
    };
    line(id, "W1", "A", 2, "1");
    line(id, "W2", "B", 1, "");
    QList<TTemplateLine> lines;
    ASSERT_TRUE(LoadTemplateLines(id, lines));
    ASSERT_EQ(lines.size(), 2);

    // Price levels count from 0 here, so level 1 reads CN2 and CB2. With +10 % these become 90 ×
    // 1.1 = 99 and 110.70 × 1.1 = 121.77, and the template quantity 2 times 3 gives 6. The change
    // applies to the price, the multiplier to the quantity.
    struct Case {
        const char* what;
        QString basis;
        int level;
        double multiplier, change;
        double il0, cn0, cb0;
    } cases[] = {
        {"net, level 2, ×3, +10 %", "N", 1, 3, 10, 6, 99.00, 121.77},
        {"gross, level 2, ×3, +10 %", "B", 1, 3, 10, 6, 99.00, 121.77},
        {"level 1", "N", 0, 1, 0, 2, 100, 123},
        {"level 3 gross", "B", 2, 1, 0, 2, 80, 98.4},
        {"-100 % gives nothing to pay", "N", 0, 1, -100, 2, 0, 0},
    };
    for (const Case& c : cases) {
        TLineContext ctx;
        ctx.kind = "VAT";
        ctx.priceBasis = c.basis;
        ctx.priceLevel = c.level;
        const TLinesBuild b = BuildTemplateLines(lines, c.multiplier, c.change, ctx);
        ASSERT_TRUE(b.ok) << c.what;
        ASSERT_EQ(b.lines.size(), 2) << c.what;
        EXPECT_DOUBLE_EQ(b.lines[0].il, c.il0) << c.what;
        EXPECT_DOUBLE_EQ(b.lines[0].CN, c.cn0) << c.what;
        EXPECT_DOUBLE_EQ(b.lines[0].CB, c.cb0) << c.what;
        EXPECT_EQ(S(b.lines[1].Mag), "1") << c.what;  // a line without a warehouse: "1"
        EXPECT_TRUE(b.notices.isEmpty()) << c.what;
    }
    // A line without a card stops the list there.
    lines.insert(1, TTemplateLine{"W9", "AB", "brak", "1", 1});
    // The unknown code sits between A and B. A is built, the notice is given, and B is not reached
    // although its card exists.
    TLinesBuild b = BuildTemplateLines(lines, 1, 0, {});
    ASSERT_EQ(b.lines.size(), 1);
    EXPECT_EQ(b.notices, QStringList{"Nie znaleziono pozycji z definicji wzorca AB w Kartotece"});
    // Several warehouses: a line of warehouse 2 matches only the card of warehouse 2.
    MultiWarehouse = "T";
    // A now has a card in both warehouses but B has one in warehouse 1 alone, so of the two lines
    // asked from warehouse 2 one is built.
    Card("A", 5, "2");
    b = BuildTemplateLines({TTemplateLine{"W", "A", "", "2", 1}, TTemplateLine{"W", "B", "", "2", 1}},
                           1, 0, {});
    EXPECT_EQ(b.lines.size(), 1);
    EXPECT_EQ(S(b.lines.value(0).Mag), "2");
    // MultiWarehouse is a global and would otherwise stay switched on for the code that follows.
    MultiWarehouse = "N";

    // The document's goods lines kept as a template; a service is left out.
    QList<TSalesLine> doc(3);
    doc[0].Kod = "A";
    doc[0].il = 4;
    doc[1].Kod = "USL";
    doc[1].TU = "U";
    doc[1].il = 1;
    doc[2].Kod = "B";
    doc[2].il = 1.5;
    QString id2;
    EXPECT_EQ(S(SaveLinesAsTemplate("Z FAKTURY", doc, &id2)), "");
    ASSERT_TRUE(LoadTemplateLines(id2, lines));
    ASSERT_EQ(lines.size(), 2);
    // The fractional quantity survives the trip through the table.
    EXPECT_DOUBLE_EQ(lines[1].quantity, 1.5);
    EXPECT_FALSE(SaveLinesAsTemplate("Z FAKTURY", doc).isEmpty());
    EXPECT_EQ(Count("ewid", "IDzzs = ?", {id2}), 2);  // the refused copy wrote nothing

    // The editor: the template window collects the multiplier, the lines come with their stock.
    RegisterSalesEditorScreens();
    auto* w = EnsureForm<TFfaktWzor>();
    w->Mode = "F";
    w->Refresh();
    ASSERT_EQ(w->Templates().size(), 2);
    EXPECT_EQ(S(w->ST->text()), "KOMPLET");  // the first by code is chosen
    EXPECT_EQ(w->LVp->topLevelItemCount(), 2);
    // A multiplier of 0 would give lines without a quantity, so the window refuses it and stays
    // open.
    w->Ei->setText("0");
    w->BzapClick();
    EXPECT_EQ(S(TestUi().LastNotice()), "Należy podać ilość");
    // Renamed: the code changes, the name stays.
    TestUi().inputAnswers = {QString("ZESTAW")};
    w->SGAnchorClick(0, "Z");
    EXPECT_EQ(Count("towary", "ID = ? AND Kod = 'ZESTAW' AND Nazw = 'KOMPLET'", {id}), 1);
    auto* ed = EnsureForm<TFfaktAddL>();
    ed->OpenMode = "N";
    ed->DocKind = "VAT";
    int shown = 0;
    // Two windows are nested here: the editor's handler below presses the template button, which
    // opens this one. The template is found by ID because the rename may have moved it in a list
    // ordered by code.
    TestUi().modalHandlers["TFfaktWzor"] = [&](QDialog* d) {
        auto* t = qobject_cast<TFfaktWzor*>(d);
        EXPECT_TRUE(t->PanB->isVisibleTo(t));
        for (int r = 0; r < t->Templates().size(); ++r)
            if (t->Templates()[r].ID == id) t->Choose(r);
        t->Ei->setText("3");
        t->BzapClick();
        ++shown;
        return t->result();
    };
    TestUi().modalHandlers["TFfaktAddL"] = [&](QDialog*) {
        ed->PriceBasis = "N";
        ed->BwzorClick();
        EXPECT_EQ(ed->Lines->rowCount(), 2);
        // Three sets of 2 leave 10 - 6 = 4 of A, and three sets of 1 leave 7 of B.
        EXPECT_EQ(Stan("A"), 4);  // 6 taken
        EXPECT_EQ(Stan("B"), 7);
        // Akt "$" marks the rows of a draft. Leaving the editor without saving removes them and
        // returns the stock.
        EXPECT_EQ(Count("spec", "IDf = ? AND Akt = '$'", {ed->DocID}), 2);
        TestUi().Answer({mrYes});
        ed->Bkon->click();
        return ed->result();
    };
    ShowModal(ed);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(Stan("A"), 10);
    EXPECT_EQ(Count("spec", "Akt = '$'"), 0);

    // Deleted: a template never exchanged goes, one carried by an exchange stays cancelled.
    ASSERT_EQ(UpdateRowById("towary", {{"Wers", 1}}, id2), 1);
    ASSERT_TRUE(DeleteTemplate(id));
    ASSERT_TRUE(DeleteTemplate(id2));
    EXPECT_EQ(Count("towary", "ID = ?", {id}), 0);
    EXPECT_EQ(Count("ewid", "IDzzs = ?", {id}), 0);
    EXPECT_EQ(Count("towary", "ID = ? AND Anul = 'T' AND Akt = 'T'", {id2}), 1);
    EXPECT_EQ(Count("ewid", "IDzzs = ? AND Anul = 'T'", {id2}), 0);  // its lines were Wers 0
    w->Refresh();
    EXPECT_TRUE(w->Templates().isEmpty());
    // With the list empty nothing is chosen, and this is checked as well as the quantity.
    w->BzapClick();
    EXPECT_EQ(S(TestUi().LastNotice()), "Należy wybrać wzorzec");
}

TEST_P(FromDocumentsTest, LinesImportedFromOffersOrdersAndGoodsIssuesLeaveTheSourcesAsTheyWere) {
    Card("A", 10);
    Card("B", 10);
    Card("C", 10);
    auto zams = [&](const char* id, const char* ro, const char* alias) {
        ASSERT_EQ(InsertRow("zams", {{"ID", QString(id)}, {"Ro", QString(ro)}, {"Stan", 1},
                                     {"NrR", QString(id) + "/2024"}, {"Alias", QString(alias)},
                                     {"Akt", QString("T")}, {"Anul", QString("N")}, {"Wers", 0}}),
                  1);
    };
    auto zamsy = [&](const char* id, const char* idf, const char* kod, int poz, double il,
                     double cn) {
        // Cz is 1 here but 50 on the goods card, so the imported line shows which of the two was
        // used. PrRab is 5 to prove that the discount does come from the source.
        ASSERT_EQ(InsertRow("zamsy", {{"ID", QString(id)}, {"IDf", QString(idf)},
                                      {"Kod", QString(kod)}, {"Nazw", QString("Z ") + kod},
                                      {"Mag", QString("1")}, {"Poz", poz}, {"il", il}, {"CN", cn},
                                      {"CB", GrossFromNet2(cn, 23)}, {"VAT", 23.0},
                                      {"NVat", QString("23%")}, {"PrRab", 5.0}, {"Cz", 1.0},
                                      {"Cena", cn}, {"Akt", QString("T")}, {"Anul", QString("N")},
                                      {"Wers", 0}}),
                  1);
    };
    zams("O1", "o", "KLIENT");
    zamsy("O1.2", "O1", "B", 2, 1, 20);
    zamsy("O1.1", "O1", "A", 1, 2, 10);  // positions decide the order, not the IDs
    zams("Z1", "z", "KLIENT");
    zamsy("Z1.1", "Z1", "C", 1, 3, 30);
    ASSERT_EQ(InsertRow("dok", {{"ID", QString("WZ1")}, {"Typ", QString("WZ")},
                                {"NrR", QString("WZ/1/2024")}, {"Alias", QString("KLIENT")},
                                {"OW", QString("")}, {"osOd", QString("Jan")},
                                {"RejPRO", QString("PRO/1")}, {"Akt", QString("T")},
                                {"Anul", QString("N")}, {"Wers", 0}}),
              1);
    TSalesLine w;
    // A goods issue keeps its lines in spec, the table the editor also writes its draft lines to.
    // Here IDwz and IDf both point at the issue.
    w.ID = "WZ1.1";
    w.IDwz = "WZ1";
    w.IDf = "WZ1";
    w.Typ = "WZ";
    w.Kod = "A";
    w.Nazw = "Towar A";
    w.il = 4;
    w.CN = 10;
    w.CB = 12.3;
    w.Vat = 23;
    w.NVat = "23%";
    w.Akt = "T";
    w.Poz = 1;
    w.Data = "20240301";
    ASSERT_EQ(InsertRow("spec", SalesLineRow(w)), 1);
    // Snapshots of the sources before the editor opens. The spec table is kept apart because it
    // gains draft lines during the test and can be compared only after they are gone.
    const QStringList sources = test::TableSnapshot({"zams", "zamsy", "dok"});
    const QString wzLine = test::TableSnapshot({"spec"}).join("|");

    RegisterSalesEditorScreens();
    RegisterOrdersScreens();
    auto* ed = EnsureForm<TFfaktAddL>();
    ed->OpenMode = "N";
    ed->DocKind = "VAT";
    QString kindAsked;
    QString pick;
    // Plays the document picker through its named fields. pick and kindAsked are captured by
    // reference, so each import below sets what is chosen and sees which kind was asked for.
    TestUi().modalHandlers["TFwybOZ"] = [&](QDialog* d) {
        kindAsked = Field(d, "DocKind").toString();
        SetField(d, "SelectedIDs", pick);
        SetField(d, "SelectedAlias", QString("KLIENT"));
        return int(mrOk);
    };
    TestUi().modalHandlers["TFfaktAddL"] = [&](QDialog*) {
        pick = "<ID>O1</ID>";
        ed->Importujzoferty1Click();
        EXPECT_EQ(S(kindAsked), "o");
        EXPECT_EQ(S(ed->Ealias->text()), "KLIENT");  // the empty buyer takes the offer's
        auto lines = ed->Lines->Lines();
        EXPECT_EQ(lines.size(), 2);
        // The checks on single lines run only with the expected count; an ASSERT would not compile
        // in this lambda, and reading past the list would crash.
        if (lines.size() == 2) {
            EXPECT_EQ(S(lines[0].Kod), "A");
            EXPECT_DOUBLE_EQ(lines[0].il, 2);
            EXPECT_DOUBLE_EQ(lines[0].CN, 10);
            EXPECT_DOUBLE_EQ(lines[0].PrRab, 5);
            EXPECT_DOUBLE_EQ(lines[0].Cz, 50);  // the card's purchase price
            EXPECT_EQ(S(lines[0].Kat), "K-A");
        }
        pick = "<ID>Z1</ID>";
        ed->Importujzzamwie1Click();
        lines = ed->Lines->Lines();
        EXPECT_EQ(lines.size(), 3);
        if (lines.size() == 3) {
            EXPECT_EQ(lines[2].Poz, 3);  // after the lines already there
        }
        // The offer took 2 of A and the order 3 of C, both while the document is still a draft.
        EXPECT_EQ(Stan("A"), 8);
        EXPECT_EQ(Stan("C"), 7);
        // An ID without a document is passed over, so exactly one line is added.
        pick = "<ID>WZ1</ID><ID>NONE</ID>";
        ed->ImportujzWZ1Click();
        lines = ed->Lines->Lines();
        EXPECT_EQ(lines.size(), 4);
        if (lines.size() == 4) {
            // IDzr links the copy to the line of the goods issue it came from.
            EXPECT_EQ(S(lines[3].IDzr), "WZ1.1");
            // The issue already took the goods: the copy carries its 4 and moves none of them.
            EXPECT_EQ(S(lines[3].KA), "3");
            EXPECT_DOUBLE_EQ(lines[3].ilzr, 4);
            EXPECT_EQ(S(lines[3].Data), "20240301");
        }
        // Still 8: taking the 4 again would have left 4.
        EXPECT_EQ(Stan("A"), 8);
        EXPECT_EQ(S(ed->ShownMode), "WZ");
        EXPECT_EQ(S(ed->Mn->toPlainText()), "WZ/1/2024 ");
        EXPECT_EQ(S(ed->Eodeb->text()), "Jan");
        EXPECT_EQ(S(ed->PriceBasis), "B");
        // The editor remembers which offers and orders it used, while the documents themselves
        // stay untouched.
        EXPECT_EQ(ed->ImportedOffers, QStringList{"O1"});
        EXPECT_EQ(ed->ImportedOrders, QStringList{"Z1"});
        // Nothing of the sources changes before the save.
        EXPECT_EQ(test::TableSnapshot({"zams", "zamsy", "dok"}), sources);
        EXPECT_EQ(Count("spec", "ID = 'WZ1.1' AND IDf = 'WZ1' AND Akt = 'T'"), 1);
        TestUi().Answer({mrYes});
        ed->Bkon->click();
        return ed->result();
    };
    ShowModal(ed);
    // Leaving without saving returns the 2 of A and the 3 of C, and spec holds the one line of the
    // goods issue again.
    EXPECT_EQ(Stan("A"), 10);
    EXPECT_EQ(Stan("C"), 10);
    EXPECT_EQ(test::TableSnapshot({"zams", "zamsy", "dok"}), sources);
    EXPECT_EQ(test::TableSnapshot({"spec"}).join("|"), wzLine);
}

// Lines imported from an offer and from a goods issue, three each, with the read of the source's
// lines failing at every step of their rows: the import gives every line or fails with the
// engine's text, never the lines read before the failure as the whole source.
TEST_P(FromDocumentsTest, AnImportWhoseReadOfTheSourceLinesFailsPastTheFirstGivesNoLines) {
    // The interruption works on SQLite reads, so other engines skip this test.
    if (DM1->Dialect() != SqlDialect::SQLite) GTEST_SKIP() << "the reads are interrupted by SQLite";
    for (const char* kod : {"A", "B", "C"}) Card(kod, 10);
    ASSERT_EQ(InsertRow("zams", {{"ID", QString("O1")}, {"Ro", QString("o")}, {"Stan", 1},
                                 {"NrR", QString("O1/2024")}, {"Alias", QString("KLIENT")},
                                 {"Akt", QString("T")}, {"Anul", QString("N")}, {"Wers", 0}}),
              1);
    ASSERT_EQ(InsertRow("dok", {{"ID", QString("WZ1")}, {"Typ", QString("WZ")},
                                {"NrR", QString("WZ/1/2024")}, {"Alias", QString("KLIENT")},
                                {"Akt", QString("T")}, {"Anul", QString("N")}, {"Wers", 0}}),
              1);
    int poz = 0;
    for (const char* kod : {"A", "B", "C"}) {
        ++poz;
        ASSERT_EQ(InsertRow("zamsy", {{"ID", QString("O1.%1").arg(poz)}, {"IDf", QString("O1")},
                                      {"Kod", QString(kod)}, {"Mag", QString("1")}, {"Poz", poz},
                                      {"il", 1.0}, {"CN", 10.0}, {"VAT", 23.0},
                                      {"NVat", QString("23%")}, {"Akt", QString("T")},
                                      {"Anul", QString("N")}, {"Wers", 0}}),
                  1);
        TSalesLine w;
        w.ID = QString("WZ1.%1").arg(poz);
        w.IDwz = w.IDf = "WZ1";
        w.Typ = "WZ";
        w.Kod = kod;
        w.il = 1;
        w.Akt = "T";
        w.Poz = poz;
        ASSERT_EQ(InsertRow("spec", SalesLineRow(w)), 1);
    }
    // target is a piece of the SQL that reads the source's lines and picks out the statement to
    // interrupt. It has to match the query text in the import; if that changes, nothing is hit and
    // the step count at the end fails.
    const struct {
        const char* source;
        const char* target;
        std::function<TLinesBuild()> build;
    } imports[] = {
        {"offer", "SELECT Kod, Nazw, JM, Mag, il, CN, CB, NVat, VAT, PrRab, Cz, Wal, Cena FROM",
         [] { return BuildOfferOrderLines({"O1"}, {}); }},
        {"goods issue", "UNION ALL", [] { return BuildIssueLines({"WZ1"}, {}, false).build; }},
    };
    for (const auto& im : imports) {
        // n is the step at which the read is broken off. It grows until a run is no longer hit,
        // which means the read got to its end; 3000 is a stop against an endless loop.
        int n = 1;
        for (bool reachedEnd = false; !reachedEnd && n < 3000; ++n) {
            SCOPED_TRACE(std::string(im.source) + ", step " + std::to_string(n));
            TLinesBuild b;
            {
                // The inner block ends the interruption before the result is checked.
                test::TReadInterruption interruption(im.target, n);
                b = im.build();
                reachedEnd = !interruption.Hit();
            }
            // A run may succeed even when it was hit, provided that all three lines are there.
            // What must not happen is success with one or two lines.
            if (b.ok) {
                EXPECT_EQ(b.lines.size(), 3);
            } else {
                EXPECT_TRUE(b.lines.isEmpty());
                EXPECT_FALSE(b.error.isEmpty());
            }
        }
        // A match that fails leaves n at 2, and an interruption before the first row proves
        // little, so a small count is an error.
        EXPECT_GT(n, 20) << im.source << ": the lines' read is interrupted past its first rows";
    }
}

TEST_P(FromDocumentsTest, SpreadsheetRowsBecomeLinesOrTheFileIsRefusedWhole) {
    Card("A", 4);
    Card("B", 100);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Writes the bytes to a file in the temporary folder and returns its path. It uses EXPECT
    // because an ASSERT cannot leave a lambda that returns a value.
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return dir.filePath(name);
    };
    // Code, quantity, price, catalogue number, name.
    const QString csv = write("poz.csv",
                              "A;10;0;;\n"       // 10 of A with 4 in stock
                              "B;2;12,50;;\n"    // a price of its own
                              ";;;;\n"           // blank
                              "X;1;5;KX;Nowy\n"  // no card
                              ";3;0;K-B;\n"      // by catalogue number
                              "B;;;;\n");        // empty quantity and price
    TLineContext ctx;
    ctx.kind = "VAT";
    ctx.priceBasis = "B";
    ctx.priceLevel = 2;
    TSheetImport in;
    in.path = csv;
    // The columns for code, quantity and price keep their defaults. Rows count from 1 and both
    // ends belong to the range, so 1 to 6 covers the whole file.
    in.colCatalogue = "D";
    in.colName = "E";
    in.firstRow = 1;
    in.lastRow = 6;
    TLinesBuild b = BuildSheetLines(in, ctx);
    ASSERT_TRUE(b.ok) << S(b.error);
    // Of the six rows, A is short (10 wanted, 4 in stock), the blank row is skipped silently and X
    // has no card. That leaves the three rows of B.
    ASSERT_EQ(b.lines.size(), 3);
    EXPECT_EQ(b.shortages, QStringList{"Brak na stanie A "});
    EXPECT_EQ(b.notices, QStringList{"Nie znaleziono w kartotece kodu X  nr katalogowego KX"});
    EXPECT_DOUBLE_EQ(b.lines[0].CB, 12.5);  // gross basis: the price is the gross
    // 12.50 / 1.23 = 10.1626, rounded to 10.16.
    EXPECT_DOUBLE_EQ(b.lines[0].CN, 10.16);
    EXPECT_EQ(S(b.lines[1].Kod), "B");      // found by catalogue number
    EXPECT_DOUBLE_EQ(b.lines[1].CB, 98.4);  // price 0: the card's level 3
    // An empty quantity is read as 0. An empty price stays 0 as well, unlike a typed 0 in the row
    // before, which asks for the price on the card.
    EXPECT_DOUBLE_EQ(b.lines[2].il, 0);
    EXPECT_DOUBLE_EQ(b.lines[2].CB, 0);
    // Unchecked stock and unknown goods allowed: the short row is marked, the new one kept.
    in.onlyInStock = false;
    in.allowUnknown = true;
    ctx.priceBasis = "N";
    b = BuildSheetLines(in, ctx);
    // Now just the blank row is left out. The order of the file is kept, so X is at index 2.
    ASSERT_EQ(b.lines.size(), 5);
    EXPECT_EQ(S(b.lines[0].Op2), "-1");
    // The typed price 0 takes the card's price again, this time the net one because the basis is
    // "N".
    EXPECT_DOUBLE_EQ(b.lines[0].CN, 80);  // net basis, level 3
    EXPECT_EQ(S(b.lines[2].JM), "szt");
    EXPECT_EQ(S(b.lines[2].Nazw), "Nowy");
    EXPECT_EQ(S(b.lines[2].NVat), S(VatLabelBasic));
    // The last row below the first reads nothing.
    in.lastRow = 0;
    EXPECT_TRUE(BuildSheetLines(in, ctx).lines.isEmpty());

    // Malformed: a quantity that is no number refuses the whole file, naming row and column.
    in.lastRow = 6;
    in.path = write("zle.csv", "A;1;1\nB;dwa;1\n");
    // The first row is valid, yet it must not be returned: half a file would look like a finished
    // import. The range may reach past the end of the file without an error.
    b = BuildSheetLines(in, ctx);
    EXPECT_FALSE(b.ok);
    EXPECT_TRUE(b.lines.isEmpty());
    EXPECT_EQ(S(b.error), "Wiersz 2, kolumna B (Ilość): \"dwa\" nie jest liczbą");
    // The name and the first bytes are those of a zip-based workbook, but the rest is not an
    // archive, so opening it fails instead of a cell.
    in.path = write("uszkodzony.xlsx", "PK\x03\x04 not a workbook");
    b = BuildSheetLines(in, ctx);
    EXPECT_FALSE(b.ok);
    EXPECT_TRUE(b.error.startsWith("Nie można importować z pliku"));
    // A column name has to be letters; it is checked even though the file itself is good.
    in.colQuantity = "1B";
    in.path = csv;
    EXPECT_EQ(S(BuildSheetLines(in, ctx).error), "Niewłaściwa kolumna 1B (Ilość)");
    in.colQuantity = "B";

    // .xlsx and .xls read the same cells, numbers typed as numbers.
    {
        // The writer counts rows and columns from 0, the import counts rows from 1, so row 0 here
        // is row 1 there. The block makes sure the file is closed before it is read.
        SpreadsheetWriter x(dir.filePath("poz.xlsx"));
        x.WriteText(0, 0, "B");
        x.WriteNumber(0, 1, 2);
        x.WriteNumber(0, 2, 12.5);
        ASSERT_TRUE(x.Close()) << S(x.Error());
    }
    const QString xls = write("poz.xls", test::CompoundFile(test::BiffWorkbook(
                                             "A", {{0, 0, QString("B")}, {0, 1, 2.0}, {0, 2, 12.5}})));
    for (const QString& path : {dir.filePath("poz.xlsx"), xls}) {
        in.path = path;
        in.lastRow = 1;
        b = BuildSheetLines(in, ctx);
        ASSERT_TRUE(b.ok) << S(path) << S(b.error);
        ASSERT_EQ(b.lines.size(), 1) << S(path);
        EXPECT_DOUBLE_EQ(b.lines[0].il, 2) << S(path);
        // The price lands in CN because the context still has the net basis.
        EXPECT_DOUBLE_EQ(b.lines[0].CN, 12.5) << S(path);
    }

    // Through the editor: a refused file adds no line; a good one adds every line at once.
    RegisterSalesEditorScreens();
    auto* ed = EnsureForm<TFfaktAddL>();
    ed->OpenMode = "N";
    ed->DocKind = "VAT";
    TestUi().modalHandlers["TFfaktAddL"] = [&](QDialog*) {
        ed->mimpEXClick();
        EXPECT_TRUE(ed->Panimp->isVisibleTo(ed->TabPoz));
        // The path is still empty, so the import stops with a hint before it tries to read.
        ed->BimpClick();
        EXPECT_EQ(S(TestUi().LastHint()), "Wprowadż nazwę pliku");
        ed->Epl->setText(dir.filePath("zle.csv"));
        // The range must reach row 2, where the word in the quantity column is.
        ed->Eiw2->setText("2");
        ed->BimpClick();
        EXPECT_EQ(S(TestUi().LastNotice()), "Wiersz 2, kolumna B (Ilość): \"dwa\" nie jest liczbą");
        // The good first row was not written to the draft either.
        EXPECT_EQ(Count("spec", "IDf = ?", {ed->DocID}), 0);
        ed->Epl->setText(csv);
        ed->Eiw2->setText("6");
        ed->Eimp4->setText("D");
        ed->BimpClick();
        EXPECT_EQ(ed->Lines->rowCount(), 3);
        EXPECT_EQ(Count("spec", "IDf = ? AND Akt = '$'", {ed->DocID}), 3);
        // B gives up 2 + 3 + 0 pieces, so 95 of 100 remain. The short row of A was left out.
        EXPECT_EQ(Stan("B"), 95);
        EXPECT_FALSE(ed->Panimp->isVisibleTo(ed->TabPoz));
        TestUi().Answer({mrYes});
        ed->Bkon->click();
        return ed->result();
    };
    // A question without a prepared answer is not allowed here, so the import has to get through
    // without asking.
    TestUi().allowUnscripted = false;
    ShowModal(ed);
    EXPECT_EQ(Stan("B"), 100);
}

TEST(SalesMargin, TheMarginAndItsTax) {
    VatRateBasic = 23;
    VatRatePreferential = 8;
    // The margin is gross, so the tax is taken out of it: 246 × 23 / 123 = 46, and after costs of
    // 123 the same formula gives 23. At 8 % a margin of 108 holds 8. The labels "0%" and "ZW"
    // carry no tax.
    struct Case {
        double sale;
        QList<double> costs;
        const char* rate;
        double margin, vat;
    } cases[] = {
        {246, {}, "23%", 246, 46},
        {246, {100, 23}, "23%", 123, 23},
        {216, {108}, "8%", 108, 8},
        {216, {108}, "0%", 108, 0},
        {216, {108}, "ZW", 108, 0},
        {100, {150}, "23%", -50, 0},  // a loss carries no tax
        {100, {100}, "23%", 0, 0},
    };
    for (const Case& c : cases) {
        QList<TMarginCost> costs;
        for (double v : c.costs) costs << TMarginCost{{}, {}, {}, {}, v};
        const TMarginSummary s = MarginSummary(c.sale, costs, c.rate);
        EXPECT_DOUBLE_EQ(s.margin, c.margin) << c.sale << c.rate;
        EXPECT_DOUBLE_EQ(s.vat, c.vat) << c.sale << c.rate;
    }
}

TEST_P(FromDocumentsTest, MarginCostsKeepTheDraftADraftAndAreWholeAtEveryStatement) {
    TSalesHeader h;
    h.ID = "RMA1";
    h.Typ = "RMA";
    h.Wart = 246;
    ASSERT_TRUE(WriteDraftHeader("faktury", h, true, true)) << S(LastExecError);
    TMarginChange c{"RMA1", "FM/1", "23%", 246};
    // The apostrophes in the description check that the text gets into the SQL and back unchanged.
    TMarginCost cost{{}, "Zakup 'auta'", "FZ/9", "20240301", 100};
    const QStringList tables{"ewid", "faktury"};
    // Fails the save at one statement after another and expects both tables as they were before.
    // The last run goes through, which is why two costs are found below.
    test::ExpectAtomicAtEveryStatement(
        [&] {
            const QString e = AddMarginCost(c, cost);
            return test::SaveOutcome{e.isEmpty(), e};
        },
        tables);
    cost.Ce = 23;
    TMarginSummary s;
    ASSERT_EQ(S(AddMarginCost(c, cost, &s)), "");
    // 100 + 23 = 123 in costs leaves a margin of 246 - 123 = 123, and 23 of that is tax.
    EXPECT_DOUBLE_EQ(s.costs, 123);
    EXPECT_DOUBLE_EQ(s.vat, 23);
    // The summary is also kept on the document: KoszVM has the costs, Drozl the rate and Przedp
    // the tax. These must change together with the cost rows.
    EXPECT_EQ(Count("faktury", "ID = 'RMA1' AND KoszVM = 123 AND Drozl = '23%' AND Przedp = 23"), 1);
    EXPECT_EQ(S(Col("faktury", "Akt", "ID = 'RMA1'").toString()), "$");  // still a draft
    QList<TMarginCost> rows;
    ASSERT_TRUE(LoadMarginCosts("RMA1", rows));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(S(rows[0].Opis), "Zakup 'auta'");  // as typed
    EXPECT_EQ(Count("ewid", "IDzzs = 'RMA1' AND Str1 = 'FM/1' AND Akt = 'T'"), 2);
    // The two costs differ in amount alone, so the row IDs are told apart by Ce and not by their
    // order in the list.
    const QString first = rows[0].Ce == 100 ? rows[0].IDe : rows[1].IDe;
    const QString second = rows[0].Ce == 100 ? rows[1].IDe : rows[0].IDe;
    test::ExpectAtomicAtEveryStatement(
        [&] {
            const QString e = DeleteMarginCost(c, first);
            return test::SaveOutcome{e.isEmpty(), e};
        },
        tables);
    EXPECT_EQ(Count("ewid", "IDzzs = 'RMA1'"), 1);
    EXPECT_EQ(Count("faktury", "ID = 'RMA1' AND KoszVM = 23 AND Akt = '$'"), 1);
    // Costs above the sale value: no tax on the loss.
    cost.Ce = 500;
    ASSERT_EQ(S(AddMarginCost(c, cost, &s)), "");
    // Costs are now 23 + 500 = 523, and 246 - 523 = -277.
    EXPECT_DOUBLE_EQ(s.margin, -277);
    EXPECT_EQ(Count("faktury", "ID = 'RMA1' AND Przedp = 0"), 1);
    // A saved document is marked changed.
    ASSERT_EQ(UpdateRowById("faktury", {{"Akt", QString("N")}}, "RMA1"), 1);
    ASSERT_EQ(S(DeleteMarginCost(c, second)), "");
    EXPECT_EQ(S(Col("faktury", "Akt", "ID = 'RMA1'").toString()), "T");
}

TEST_P(FromDocumentsTest, TheMarginPageOfTheEditor) {
    RegisterSalesEditorScreens();
    auto* ed = EnsureForm<TFfaktAddL>();
    ed->OpenMode = "N";
    ed->DocKind = "RMA";
    TestUi().modalHandlers["TFfaktAddL"] = [&](QDialog*) {
        ed->PageC->setCurrentWidget(ed->TabM);
        // Opening the margin page already shows the sums, with no cost entered.
        EXPECT_EQ(S(ed->SmKo->text()), S(FormatAmount(0)));
        ed->AddMarginCost();
        EXPECT_EQ(S(TestUi().LastHint()), "Wprowadź wartość");
        ed->Ewm->setText("100");
        // The answer is prepared for the question about the missing description; a missing value,
        // as above, is refused without asking.
        TestUi().Answer({mrNo});
        ed->AddMarginCost();  // no description: asked, No writes nothing
        EXPECT_EQ(Count("ewid", "IDzzs = ?", {ed->DocID}), 0);
        ed->Ek->setText("Zakup");
        ed->AddMarginCost();
        EXPECT_EQ(ed->MarginGrid->rowCount(), 1);
        EXPECT_EQ(S(ed->SmKo->text()), S(FormatAmount(100)));
        // The document has no lines, so the sale is 0 and the margin is -100, which carries no
        // tax.
        EXPECT_EQ(S(ed->SmMa->text()), S(FormatAmount(-100)));  // nothing sold yet
        EXPECT_EQ(S(ed->SmVAT->text()), S(FormatAmount(0)));
        EXPECT_EQ(Count("faktury", "ID = ? AND Akt = '$' AND KoszVM = 100", {ed->DocID}), 1);
        TestUi().Answer({mrYes});
        // The link "U" deletes the cost after a confirmation, here answered with Yes.
        ed->SGmAnchorClick(0, "U");
        EXPECT_EQ(ed->MarginGrid->rowCount(), 0);
        ed->Bkon->click();
        return ed->result();
    };
    TestUi().allowUnscripted = true;
    ShowModal(ed);
}

TEST_P(FromDocumentsTest, TheTaxFreeDialogAsksForTheSurnameOnly) {
    RegisterSalesEditorScreens();
    auto* d = EnsureForm<TFTaxFAdd>();
    ASSERT_TRUE(d);
    // Filled in before the dialog opens, to show that mode "N" wipes such values and mode "E"
    // keeps them.
    d->Etfn->setText("Stary");
    d->Etfp->setText("P1");
    d->Mode = "N";
    TestUi().modalHandlers["TFTaxFAdd"] = [&](QDialog*) {
        EXPECT_TRUE(d->Etfn->text().isEmpty());  // a new record starts empty
        EXPECT_TRUE(d->Etfp->text().isEmpty());
        // Without a surname the dialog shows the notice and stays open, so the same handler can
        // fill it in and try again. The other fields may stay empty.
        d->BzapClick();
        EXPECT_EQ(S(TestUi().LastNotice()), "Należy wprowadzić nazwisko");
        d->Etfn->setText("Smith");
        d->BzapClick();
        return d->result();
    };
    EXPECT_EQ(ShowModal(d), int(mrOk));
    d->Mode = "E";
    d->Etfi->setText("John");
    TestUi().modalHandlers["TFTaxFAdd"] = [&](QDialog*) {
        EXPECT_EQ(S(d->Etfn->text()), "Smith");  // a change keeps what the caller filled
        EXPECT_EQ(S(d->Etfi->text()), "John");
        d->reject();
        return d->result();
    };
    EXPECT_NE(ShowModal(d), int(mrOk));
}

TEST_P(FromDocumentsTest, AFinalInvoiceDeductsEachRateOfItsAdvancesOnce) {
    VatRateBasic = 23;
    VatRatePreferential = 8;
    // FZ/1: 1000 net at 23 % and 100 net at 8 %, 669.00 of 1338.00 settled earlier; FZ/2 settled
    // in full.
    Advance("Z1", "VZA", "C1", "FZ/1", "20240101", 1338, 669.0);
    Advance("Z2", "VZA", "C1", "FZ/2", "20240102", 123, 123.0);
    auto line = [&](const char* id, const char* idf, const char* label, double rate, int cls,
                    double net) {
        TSalesLine l;
        l.ID = id;
        l.IDf = idf;
        l.Typ = "VZA";
        l.Kod = "zaliczka";
        l.NVat = label;
        l.Vat = rate;
        l.stVAT = cls;
        l.il = 1;
        l.CN = net;
        l.CB = GrossFromNet2(net, rate);
        l.Akt = "T";
        ASSERT_EQ(InsertRow("spec", SalesLineRow(l)), 1) << S(LastExecError);
    };
    line("Z1.1", "Z1", "23%", 23, 2, 1000);
    line("Z1.2", "Z1", "8%", 8, 1, 100);
    line("Z2.1", "Z2", "23%", 23, 2, 100);
    // The advances are priced net while the request below chooses gross, so the result shows that
    // the chosen basis wins.
    ASSERT_EQ(UpdateRows("faktury", {{"NB", QString("N")}}, "Typ = 'VZA'"), 1);
    TOpenRequest rq;
    rq.OpenMode = "NK";
    rq.DocKind = "VKO";
    // The fully settled advance is put first, to check that it is passed over and does not stop
    // the list.
    rq.SourceIDList = "<ID>Z2</ID><ID>Z1</ID>";
    rq.ChosenPriceBasis = "B";
    rq.FinalInvoiceVariant = "K";
    TSalesDraft draft;
    const TOpenedDocument o = OpenSalesDocument(rq, draft);
    ASSERT_TRUE(o.ok) << S(LastExecError);
    ASSERT_EQ(o.doc.lines.size(), 2);
    EXPECT_EQ(S(o.doc.lines[0].NVat), "23%");
    // Half of 1230 is 615 gross and 500 net; half of 108 is 54 gross and 50 net.
    EXPECT_DOUBLE_EQ(o.doc.lines[0].CB, 615);
    EXPECT_DOUBLE_EQ(o.doc.lines[0].CN, 500);
    EXPECT_EQ(S(o.doc.lines[1].NVat), "8%");
    EXPECT_DOUBLE_EQ(o.doc.lines[1].CB, 54);
    EXPECT_DOUBLE_EQ(o.doc.lines[1].CN, 50);
    for (const TSalesLine& l : o.doc.lines) {
        // The deduction sits in the quantity of -1 while the prices stay positive.
        EXPECT_DOUBLE_EQ(l.il, -1);
        EXPECT_EQ(S(l.Kod), "FZ/1");
        // The note names the advance once per deducted rate, so FZ/1 appears twice.
        EXPECT_DOUBLE_EQ(l.Cena, l.CB);  // gross pricing chosen
    }
    // The settled advance adds neither a line nor its number to the note.
    EXPECT_EQ(S(o.doc.header.Notk), "FZ/1\nFZ/1");
    // The document is worth minus what was left to settle.
    const TSalesTotals t = ComputeSalesTotals(o.doc.lines, "B", "VKO", "K");
    // -(615 + 54) = -669, exactly what FZ/1 had left.
    EXPECT_NEAR(t.GrossTotal(), -669, 0.001);
    ASSERT_TRUE(draft.Discard());
}

TEST_P(FromDocumentsTest, LinesTemplatesAndTheirDeletionAreWholeAtEveryStatement) {
    Card("A", 10);
    Card("B", 10);
    TSalesHeader h;
    h.ID = "DOC1";
    h.Typ = "VAT";
    ASSERT_TRUE(WriteDraftHeader("faktury", h, true, true)) << S(LastExecError);
    TSalesDraft draft;
    // The draft needs its document header in the table first, then takes lines for DOC1.
    draft.Begin("DOC1", "VAT", false);
    QList<TSalesLine> lines(3);
    for (int i = 0; i < 3; ++i) {
        lines[i].Kod = i == 1 ? "B" : "A";
        lines[i].il = 2;
        lines[i].CN = 10;
        lines[i].NVat = "23%";
        lines[i].Vat = 23;
    }
    // Every line with its stock, or none.
    test::ExpectAtomicAtEveryStatement(
        [&] {
            // A fresh copy per attempt keeps whatever a failed attempt did to the list out of the
            // next one.
            QList<TSalesLine> copy = lines;
            const bool ok = draft.AddLines(copy, true);
            return test::SaveOutcome{ok, ok ? QString() : LastExecError};
        },
        {"spec", "towary"});
    // Exactly three lines, and 10 - 2 - 2 = 6 of A: the attempts that failed left neither lines
    // nor stock changes behind.
    EXPECT_EQ(Count("spec", "IDf = 'DOC1' AND Akt = '$'"), 3);
    EXPECT_EQ(Stan("A"), 6);
    EXPECT_EQ(Count("spec", "IDf = 'DOC1' AND Poz = 3"), 1);
    QString id;
    test::ExpectAtomicAtEveryStatement(
        [&] {
            const QString e = SaveLinesAsTemplate("Z DOKUMENTU", lines, &id);
            return test::SaveOutcome{e.isEmpty(), e};
        },
        {"towary", "ewid"});
    EXPECT_EQ(Count("ewid", "IDzzs = ? AND Ro = 'wzor'", {id}), 3);
    test::ExpectAtomicAtEveryStatement(
        [&] {
            // This template still has Wers 0, so a successful run removes it together with its
            // three lines.
            const bool ok = DeleteTemplate(id);
            return test::SaveOutcome{ok, ok ? QString() : LastExecError};
        },
        {"towary", "ewid"});
    EXPECT_EQ(Count("ewid", "IDzzs = ?", {id}), 0);
    ASSERT_TRUE(draft.Discard());
    EXPECT_EQ(Stan("A"), 10);
}

// TEST_P bodies run through this instantiation, once per engine, with the engine in the test's
// name. The two plain TEST cases need no database and run once.
INSTANTIATE_TEST_SUITE_P(Engines, FromDocumentsTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
