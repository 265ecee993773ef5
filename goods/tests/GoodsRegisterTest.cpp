// The goods register and the goods pickers on every engine: the register's kind tabs, filters and
// search modes, its computed columns, and what each picker hands back (one row, many rows, or
// nothing after a cancel).
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>

#include "core/Values.h"
#include "goods/GoodsRegisterQuery.h"
#include "goods/TFTowarNW.h"
#include "goods/TFtowar.h"
#include "goods/TFwyb.h"
#include "goods/TFwybTow.h"
#include "goods/tests/GoodsListFixture.h"
#include "shell/FormFactory.h"

namespace trovela {
namespace {

using test::Goods;
using test::S;
using test::TestUi;

class GoodsRegisterTest : public test::GoodsFirmTest {
  protected:
    void SetUp() override {
        GoodsFirmTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        RegisterGoodsRegisterScreens();
    }
    void TearDown() override {
        for (const char* name : {"TFtowar", "TFwyb", "TFwybTow", "TFTowarNW"}) UnregisterForm(name);
        MultiWarehouse = "N";
        WarehouseEnabled = "T";
        GoodsFirmTest::TearDown();
    }
    void Set(const QString& id, const Row& values) {
        ASSERT_EQ(UpdateRowById("towary", values, id), 1) << S(LastExecError);
    }
    // Goods of every kind, two warehouses, barcodes, descriptions, stock limits and features.
    void AddSample() {
        AddGoods({.id = "G1", .kod = "A1", .nazw = "Alfa", .gr = "Farby", .kat = "KX-1", .pr = "Acme", .stan = 5, .cn1 = 10, .cb1 = 12.3});
        AddGoods({.id = "G2", .kod = "A2", .nazw = "Beta\nbis", .gr = "Kleje", .pr = "Bolt", .stan = 0, .cz = 1.5});
        AddGoods({.id = "G3", .kod = "U1", .nazw = "Usługa serwis", .tu = "U"});
        AddGoods({.id = "G4", .kod = "K1", .nazw = "Koszt", .tu = "K"});
        AddGoods({.id = "G5", .kod = "M1", .nazw = "Komis", .tu = "M", .stan = 2});
        AddGoods({.id = "G6", .kod = "W1", .nazw = "Wyrób", .kat = "KX-2", .stan = 20});
        AddGoods({.id = "G7", .kod = "S1", .nazw = "Wzorzec", .na = "T"});
        AddGoods({.id = "G8", .kod = "A1", .nazw = "Alfa", .gr = "Farby", .mag = "2", .stan = 7, .cz = 4, .cn1 = 11, .cb1 = 13.53});
        AddGoods({.id = "G9", .kod = "D1", .nazw = "Usunięty", .anul = "T"});
        AddGoods({.id = "G10", .kod = "B5", .nazw = "Gamma", .na = ""});
        Set("G6", {{"WG", "W"}, {"smax", 10.0}, {"smin", -1.0}});
        Set("G7", {{"WG", "S"}});
        Set("G2", {{"KK", "590123"}, {"Opis", "zawiera klej"}, {"smin", 3.0}, {"smax", -1.0}});
        Set("G1", {{"smin", -1.0}, {"smax", -1.0}});
        int n = 0;
        for (auto [kod, value] : {std::pair{"A1", "Czerwony"}, {"W1", "Czerwony"}, {"W1", "Duży"}})
            ASSERT_EQ(InsertRow("opc", {{"ID", "O" + QString::number(++n)}, {"Nr", -2}, {"Nopc", "Kolor"},
                                        {"Nwar", value}, {"Kod", kod}, {"Akt", "T"}, {"Anul", "N"},
                                        {"Wers", 0}}),
                      1)
                << S(LastExecError);
    }
    void AddDictionary(const QString& kind, const QString& name) {
        ASSERT_EQ(InsertRow("defs", {{"ID", kind + "." + name}, {"Pole", kind}, {"Pole2", "N"},
                                     {"Nazw", name}, {"Nazw2", ""}, {"Akt", "T"}, {"Anul", "N"},
                                     {"Wers", 0}}),
                  1)
            << S(LastExecError);
        session_.LoadSettings();
    }
    QStringList Rows(const GoodsRegisterFilter& f) {
        const GoodsListSql q = BuildGoodsRegisterSql(f);
        TDataSet ds;
        EXPECT_TRUE(OpenQuery(ds, q.Select(), q.params)) << S(LastExecError) << S(q.Select());
        QStringList out;
        for (; !ds.Eof(); ds.Next()) out << ds.Str("Kod") + "/" + ds.Str("Mag");
        return out;
    }
    TFtowar* ShowRegister(bool pick) {
        auto* w = EnsureForm<TFtowar>();
        w->PickMode = pick;
        w->show();
        return w;
    }
    QStringList Shown(TListWindow* w) {
        QStringList out;
        while (w->Model->canFetchMore({})) w->Model->fetchMore({});
        for (int r = 0; r < w->Model->rowCount(); ++r) out << w->Model->Value(r, "Kod").toString();
        return out;
    }
};

TEST_P(GoodsRegisterTest, TabsAndFiltersSelectTheirRows) {
    AddSample();
    struct Case {
        const char* what;
        GoodsRegisterFilter f;
        QStringList rows;
    };
    const Case cases[] = {
        {"all active", {.tab = 0}, {"A1/1", "A1/2", "A2/1", "B5/1", "K1/1", "M1/1", "U1/1", "W1/1"}},
        {"goods", {.tab = 1}, {"A1/1", "A1/2", "A2/1", "B5/1"}},
        {"services", {.tab = 2}, {"U1/1"}},
        {"costs", {.tab = 3}, {"K1/1"}},
        {"consignment", {.tab = 4}, {"M1/1"}},
        {"finished", {.tab = 5}, {"W1/1"}},
        {"templates, inactive", {.tab = 6, .activeOnly = false}, {"S1/1"}},
        {"inactive ignores active-only", {.tab = 7, .activeOnly = true}, {"B5/1", "S1/1"}},
        {"all with inactive", {.tab = 0, .activeOnly = false},
         {"A1/1", "A1/2", "A2/1", "B5/1", "K1/1", "M1/1", "S1/1", "U1/1", "W1/1"}},
        {"group", {.group = "Farby"}, {"A1/1", "A1/2"}},
        {"producer", {.producer = "Bolt"}, {"A2/1"}},
        {"warehouse", {.warehouse = "2"}, {"A1/2"}},
        {"stock above", {.stockOn = true, .stockOperator = ">", .stockValue = 5}, {"A1/2", "W1/1"}},
        {"stock equal", {.stockOn = true, .stockOperator = "=", .stockValue = 5}, {"A1/1"}},
        {"stock below", {.tab = 1, .stockOn = true, .stockOperator = "<", .stockValue = 1}, {"A2/1", "B5/1"}},
        {"below minimum", {.belowMinimum = true}, {"A2/1"}},
        {"above maximum", {.aboveMaximum = true}, {"W1/1"}},
        {"one feature", {.features = {"Czerwony"}}, {"A1/1", "A1/2", "W1/1"}},
        {"two features", {.features = {"Czerwony", "Duży"}}, {"W1/1"}},
        {"value of its feature", {.features = {"Czerwony"}, .featureNames = {"Kolor"}}, {"A1/1", "A1/2", "W1/1"}},
        {"value of another feature", {.features = {"Czerwony"}, .featureNames = {"Rozmiar"}}, {}},
        {"unchosen feature", {.features = {"-->Wybierz", ""}}, {"A1/1", "A1/2", "A2/1", "B5/1", "K1/1", "M1/1", "U1/1", "W1/1"}},
        {"only three rows filter", {.features = {"", "", "", "Duży"}}, {"A1/1", "A1/2", "A2/1", "B5/1", "K1/1", "M1/1", "U1/1", "W1/1"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Rows(c.f), c.rows) << c.what;
}

TEST_P(GoodsRegisterTest, SearchPagesFilterByTheirModes) {
    AddSample();
    struct Case {
        int page, mode;
        QString text;
        QStringList rows;
    };
    const Case cases[] = {
        {0, 1, "zzz", {"A1/1", "A1/2", "A2/1", "B5/1", "K1/1", "M1/1", "U1/1", "W1/1"}},  // locates only
        {0, 2, "a", {"A1/1", "A1/2", "A2/1"}},
        {0, 2, "590123", {"A2/1"}},  // the barcode, exactly
        {0, 2, "5901", {}},
        {0, 3, "1", {"A1/1", "A1/2", "K1/1", "M1/1", "U1/1", "W1/1"}},
        {0, 3, "5", {"B5/1"}},  // a barcode that only contains the text does not count
        {1, 2, "us", {"U1/1"}},
        {1, 3, "KLEJ", {"A2/1"}},  // the description too
        {1, 3, "serw", {"U1/1"}},
        {2, 2, "kx", {"A1/1", "W1/1"}},
        {2, 3, "x-2", {"W1/1"}},
    };
    for (const Case& c : cases) {
        GoodsRegisterFilter f{.searchPage = c.page, .searchMode = c.mode, .searchText = c.text};
        EXPECT_EQ(Rows(f), c.rows) << c.page << " " << c.mode << " " << S(c.text);
    }
}

TEST_P(GoodsRegisterTest, TypingLocatesOrFiltersBySettingSz) {
    AddSample();
    ASSERT_TRUE(session_.SaveSetting("SZ", "11313222"));
    ASSERT_TRUE(session_.SaveSetting("KAIDX", "1"));
    TFtowar* w = ShowRegister(false);
    ASSERT_EQ(w->PageSz->currentIndex(), 1);
    // Name page, mode 1: nothing filtered, the cursor on the first name from the start.
    test::Type(w->Esz, "usł");
    w->ApplyTypedSearch();
    EXPECT_EQ(Shown(w).size(), 8);
    EXPECT_EQ(w->Model->Value(w->CurrentRow(), "Kod").toString(), "U1");
    // Code page, mode 1: the code, then the catalogue number, then the barcode.
    w->PageSz->setCurrentIndex(0);
    test::Type(w->Esz, "5901");
    w->ApplyTypedSearch();
    EXPECT_EQ(w->Model->Value(w->CurrentRow(), "Kod").toString(), "A2");
    // Catalogue page, mode 3: filtered to what contains the text.
    w->PageSz->setCurrentIndex(2);
    EXPECT_TRUE(w->Esz->text().isEmpty());
    test::Type(w->Esz, "x-2");
    w->ApplyTypedSearch();
    EXPECT_EQ(Shown(w), QStringList{"W1"});
    EXPECT_TRUE(w->Lh->text().contains(" 1 ")) << S(w->Lh->text());
    // With ENTER "T" typing waits for Enter.
    ASSERT_TRUE(session_.SaveSetting("ENTER", "T"));
    test::Type(w->Esz, "x");
    EXPECT_EQ(Shown(w), QStringList{"W1"});
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w->Esz, &enter);
    EXPECT_EQ(Shown(w), (QStringList{"A1", "W1"}));
    w->reject();
    // The search page is kept for the next run.
    EXPECT_EQ(session_.Text("KAIDX"), "2");
}

TEST_P(GoodsRegisterTest, ScreenFiltersFollowTheirControls) {
    AddSample();
    AddDictionary("MG", "2");
    AddGroup("Farby");
    MultiWarehouse = "T";
    TFtowar* w = ShowRegister(false);
    w->CBaktyw->setChecked(true);
    w->CBzer->setChecked(false);
    w->TabC->setCurrentIndex(1);
    EXPECT_EQ(Shown(w), (QStringList{"A1", "A1", "A2", "B5"}));
    EXPECT_FALSE(w->DBG->isColumnHidden(3));  // warehouse column with several warehouses
    w->CBm->setCurrentIndex(w->CBm->findText("2"));
    ASSERT_GT(w->CBm->currentIndex(), 0);
    w->RefreshList();
    EXPECT_EQ(Shown(w), QStringList{"A1"});
    w->CBm->setCurrentIndex(0);
    w->CBzer->click();  // stock > 0, stored as ZEROWE "N"
    EXPECT_EQ(session_.Text("ZEROWE"), "N");
    EXPECT_EQ(Shown(w), (QStringList{"A1", "A1"}));
    w->CBzer->click();
    w->TabC->setCurrentIndex(0);
    session_.LoadFeatures();
    w->CBgrd->click();
    ASSERT_TRUE(w->PanG->isVisible());
    EXPECT_EQ(session_.Text("GRD"), "T");
    w->SGp->insertRow(0);
    w->SGp->setItem(0, 2, new QTableWidgetItem);
    w->SetFeatureValue(1, "Duży");
    EXPECT_EQ(Shown(w), QStringList{"W1"});
    w->SetFeatureValue(1, "");
    // The tree: a group node filters by its group, the root shows every group.
    ASSERT_GT(w->TVg->topLevelItemCount(), 0);
    QTreeWidgetItem* root = w->TVg->topLevelItem(0);
    QTreeWidgetItem* farby = nullptr;
    for (int i = 0; i < root->childCount(); ++i)
        if (root->child(i)->text(0) == "Farby") farby = root->child(i);
    ASSERT_TRUE(farby);
    w->TVgClick(farby);
    EXPECT_EQ(Shown(w), (QStringList{"A1", "A1"}));
    w->TVgClick(root);
    EXPECT_EQ(Shown(w).size(), 8);
    // A letter typed where no box takes it starts the search with it.
    w->TabC->setFocus();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_W, Qt::NoModifier, "w");
    QApplication::sendEvent(w, &key);
    EXPECT_EQ(w->Esz->text(), "w");
    w->reject();
}

TEST_P(GoodsRegisterTest, ComputedColumnsAndMarkers) {
    struct Days {
        double stock, sold;
        QString text;
    };
    for (const Days& d : {Days{5, 10, "( 30 )"}, Days{0.1, 10, ""}, Days{5, 0, ""}, Days{-5, 1, ""}})
        EXPECT_EQ(StockDaysText(d.stock, d.sold, 60), d.text) << d.stock << "/" << d.sold;
    EXPECT_EQ(GoodsKindColour("U", "W"), AccentColour);  // the finished-product mark wins
    EXPECT_EQ(GoodsKindColour("T", ""), QColor(0xCC, 0, 0));
    EXPECT_FALSE(GoodsKindColour("M", "").isValid());

    AddGoods({.id = "G1", .kod = "A1", .nazw = "Linia\r\ndruga", .stan = 10, .cn1 = 10, .cb1 = 12.3});
    Set("G1", {{"Rez", 4.0}, {"Obr", -1.0}, {"Dwaz", "20261231"}, {"CN2", 20.5}, {"CB2", 25.22}});
    TFtowar* w = ShowRegister(false);
    ASSERT_EQ(w->Model->rowCount(), 1);
    auto cell = [&](int column) { return S(w->Model->Text(0, column)); };
    EXPECT_EQ(cell(2), "Linia  druga");
    EXPECT_EQ(cell(4), "10");
    EXPECT_EQ(cell(5), "");  // nothing sold shows empty
    EXPECT_EQ(cell(20), "31.12.2026");
    EXPECT_EQ(cell(7), S(FormatAmount(10.0)));
    w->CBdost->setChecked(true);
    EXPECT_EQ(cell(4), "( 6 )");
    w->CBrc->setCurrentIndex(1);
    EXPECT_EQ(cell(7), S(FormatAmount(20.5)));
    EXPECT_EQ(cell(8), S(FormatAmount(25.22)));
    w->CBce->setCurrentIndex(1);
    w->RefreshList();
    EXPECT_TRUE(w->DBG->isColumnHidden(7));
    EXPECT_FALSE(w->DBG->isColumnHidden(8));
    w->reject();
}

TEST_P(GoodsRegisterTest, RegisterPickerHandsBackTheCurrentRow) {
    AddSample();
    MultiWarehouse = "T";
    TFtowar* w = ShowRegister(true);
    EXPECT_TRUE(w->Bwyb->isVisible());
    EXPECT_EQ(w->Bwyb->objectName(), "SBwyb");
    w->TabC->setCurrentIndex(1);
    const int row = w->Model->RowOfId("G8");
    ASSERT_GE(row, 0);
    w->SelectRow(row);
    w->Bwyb->click();
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_EQ(Field(w, "Kod").toString(), "A1");
    EXPECT_EQ(Field(w, "Mag").toString(), "2");
    EXPECT_EQ(Field(w, "Nazw").toString(), "Alfa");
    EXPECT_DOUBLE_EQ(Field(w, "CN1").toDouble(), 11);
    EXPECT_DOUBLE_EQ(Field(w, "CB1").toDouble(), 13.53);
    EXPECT_DOUBLE_EQ(Field(w, "Cz").toDouble(), 4);
    EXPECT_EQ(Field(w, "JM").toString(), "szt");
    EXPECT_EQ(Field(w, "ChosenId").toString(), "G8");
    EXPECT_FALSE(w->PickMode);  // closing ends picker mode

    // Shown again and cancelled: nothing handed back.
    w = ShowRegister(true);
    w->SelectRow(0);
    w->reject();
    EXPECT_TRUE(Field(w, "Kod").toString().isEmpty());
    EXPECT_TRUE(Field(w, "ChosenId").toString().isEmpty());
}

TEST_P(GoodsRegisterTest, GesturesOpenTheCardOrTellWhatIsMissing) {
    AddSample();
    TestUi().Reset();
    TFtowar* w = ShowRegister(false);
    // Screens this build does not have yet: the notice, nothing opened.
    for (const char* form : {"TFcenniktow", "TFobrot", "TFStanDz", "TFetykietyT", "TFopcjeDef"})
        UnregisterForm(form);
    for (const char* code : {"ZACEN", "OBROT", "STADZ", "ETYTOW", "CECHY"}) {
        TestUi().notices.clear();
        w->LinkClicked(code, 0);
        EXPECT_EQ(TestUi().notices.size(), 1) << code;
    }
    // Enter on a row outside picker mode edits it on the goods card.
    RegisterGoodsCardScreens();
    QString mode, id;
    TestUi().modalHandlers["TFtowarAdd"] = [&](QDialog* card) {
        mode = Field(card, "OpenMode").toString();
        id = Field(card, "RecordID").toString();
        return int(QDialog::Rejected);
    };
    w->SelectRow(w->Model->RowOfId("G2"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w->DBG, &enter);
    EXPECT_EQ(mode, "E");
    EXPECT_EQ(id, "G2");
    EXPECT_TRUE(w->isVisible());
    TestUi().modalHandlers.clear();
    UnregisterForm("TFtowarAdd");
    w->reject();
}

TEST_P(GoodsRegisterTest, ChooserDialogKeepsItsChoiceContract) {
    auto* w = EnsureForm<TFwyb>();
    w->ClearItems();
    w->show();
    w->Bwyb->click();  // empty list: stays open
    EXPECT_TRUE(w->isVisible());
    for (const char* c : {"Hurt", "Detal"}) w->AddItem(c);
    w->Bwyb->click();  // nothing selected: stays open
    EXPECT_TRUE(w->isVisible());
    w->LV->setCurrentRow(1);
    w->Bwyb->click();
    EXPECT_EQ(w->result(), 1);
    EXPECT_EQ(Field(w, "ChosenText").toString(), "Detal");
    w->show();
    w->LV->setCurrentRow(0);
    w->Bkon->click();
    EXPECT_EQ(w->result(), QDialog::Rejected);
    EXPECT_EQ(w->ChosenText, "Detal");
}

TEST_P(GoodsRegisterTest, FinishedGoodsPickerFiltersAndHandsBack) {
    AddSample();
    AddGoods({.id = "G11", .kod = "W2", .nazw = "Wyrób 2", .gr = "Kleje", .pr = "Bolt"});
    Set("G11", {{"WG", "W"}});
    AddGroup("Farby");
    AddGroup("Kleje");
    auto* w = EnsureForm<TFwybTow>();
    w->show();
    ASSERT_EQ(w->LB->item(0)->text(), "** WSZYSTKIE **");
    EXPECT_EQ(Shown(w), (QStringList{"W1", "W2"}));
    const auto items = w->LB->findItems("Farby", Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    w->LB->setCurrentItem(items[0]);
    w->Refresh();
    EXPECT_TRUE(Shown(w).isEmpty());  // finished products only, whatever the group
    w->CBWG->click();
    EXPECT_EQ(Shown(w), (QStringList{"A1", "A1"}));
    w->Rp->click();
    EXPECT_EQ(w->LB->item(0)->text(), "** WSZYSCY **");
    EXPECT_EQ(Shown(w).size(), 10);
    w->CBWG->click();
    w->SelectRow(w->Model->RowOfId("G11"));
    w->Bwyb->click();
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_EQ(Field(w, "ID").toString(), "G11");
    EXPECT_EQ(Field(w, "Kod").toString(), "W2");
    EXPECT_EQ(Field(w, "Mag").toString(), "1");
    EXPECT_EQ(Field(w, "NVAT").toString(), "23%");
    w->show();
    w->reject();
    EXPECT_TRUE(Field(w, "Kod").toString().isEmpty());
}

TEST_P(GoodsRegisterTest, MultiPickerHandsBackTickedRowsInListOrder) {
    AddSample();
    GoodsCount = 9;
    auto* w = EnsureForm<TFTowarNW>();
    w->show();
    EXPECT_EQ(w->Lf->text(), "9");
    // Nothing ticked: OK with an empty code.
    w->Bwyb->click();
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_TRUE(Field(w, "PickedCode").toString().isEmpty());

    w->show();
    w->CBro->setCurrentIndex(w->CBro->findText("Komis "));
    w->LoadGoods();
    EXPECT_EQ(Shown(w), QStringList{"M1"});
    w->CBro->setCurrentIndex(0);
    w->LoadGoods();
    // Sorted by name: Alfa(1), Alfa(2), Beta, Gamma ...; tick Beta, then Alfa of warehouse 2.
    w->SetTicked("G2", true);
    w->SetTicked("G8", true);
    EXPECT_EQ(w->Lw->text(), "2");
    w->Bwyb->click();
    EXPECT_EQ(Field(w, "ChosenCode").toString(), "A1");
    const QVariantList rows = Field(w, "TickedRows").toList();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].toMap().value("ID").toString(), "G8");
    EXPECT_EQ(rows[1].toMap().value("Kod").toString(), "A2");
    EXPECT_DOUBLE_EQ(rows[0].toMap().value("CB1").toDouble(), 13.53);

    // Shown again with the same count: ticks kept, the chosen code emptied; cancel hands back
    // nothing.
    w->show();
    EXPECT_TRUE(w->ChosenCode.isEmpty());
    EXPECT_EQ(w->TickedCount(), 2);
    w->reject();
    EXPECT_EQ(w->result(), QDialog::Rejected);
    EXPECT_TRUE(w->ChosenCode.isEmpty());
    // Searching: code from the start, name anywhere.
    w->show();
    test::Type(w->Eszk, "k1");
    EXPECT_EQ(w->Model->Value(w->CurrentRow(), "Kod").toString(), "K1");
    test::Type(w->Esz, "serw");
    EXPECT_EQ(w->Model->Value(w->CurrentRow(), "Kod").toString(), "U1");
    w->TickAll(true);
    EXPECT_EQ(w->Lw->text(), "9");
    w->reject();
}

TEST_P(GoodsRegisterTest, MultiPickerOffersNoStockBoxWithoutStock) {
    WarehouseEnabled = "N";
    auto* w = EnsureForm<TFTowarNW>();
    w->show();
    EXPECT_FALSE(w->CBzer->isVisible());
    w->reject();
}

INSTANTIATE_TEST_SUITE_P(GoodsRegister, GoodsRegisterTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
