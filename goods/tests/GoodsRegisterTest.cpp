// The goods register and the goods pickers on every engine: the register's kind tabs, filters and
// search modes, its computed columns, and what each picker hands back (one row, many rows, or
// nothing after a cancel).
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QDate>
#include <QSpinBox>
#include <QTabWidget>
#include <QPushButton>
#include <QTabBar>
#include <QRadioButton>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>

#include "core/StatementLog.h"
#include "core/Texts.h"
#include "core/Values.h"
#include "shell/Commands.h"
#include "core/forms/SqlRowModel.h"
#include "goods/GoodsListQuery.h"
#include "goods/GoodsRegisterDetails.h"
#include "goods/GoodsRegisterOps.h"
#include "goods/GoodsRegisterQuery.h"
#include "goods/TFTowarNW.h"
#include "goods/TFtowar.h"
#include "goods/TFtowarAdd.h"
#include "goods/TFtowarN.h"
#include "core/forms/LinkLabel.h"
#include "goods/TFwyb.h"
#include "goods/TFwybTow.h"
#include "core/tests/PlanReads.h"
#include "core/tests/RepaintedRows.h"
#include "goods/tests/CardStatistics.h"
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

// "Begins with" on the code page: codes of digits and signs, codes with letters in either case, a
// barcode (alone, and beside codes that begin with it), a text nothing begins with. On SQLite a
// code of digits and signs is a range of the code itself, and the barcode is asked for only where
// a card has it.
TEST_P(GoodsRegisterTest, CodesBeginningWithTheTextAndTheBarcode) {
    for (const auto& [id, kod] : {std::pair{"C1", "001-A"}, {"C2", "0012"}, {"C3", "00/5"},
                                  {"C4", "0a1"}, {"C5", "1001"}, {"C6", "X1"}, {"C7", "Z9"}})
        AddGoods({.id = id, .kod = kod, .nazw = kod});
    Set("C6", {{"KK", "0012999"}});
    Set("C7", {{"KK", "0012"}});
    struct Case {
        QString text;
        QStringList rows;
        bool range;  // a range of the code itself, no barcode (SQLite)
    };
    const Case cases[] = {
        {"00", {"00/5/1", "001-A/1", "0012/1"}, true},
        {"001", {"001-A/1", "0012/1"}, true},
        {"0012", {"0012/1", "Z9/1"}, false},
        {"0012999", {"X1/1"}, false},
        {"0A", {"0a1/1"}, false},
        {"0a", {"0a1/1"}, false},
        {"-", {}, true},
    };
    const bool sqlite = DM1->Dialect() == SqlDialect::SQLite;
    for (const Case& c : cases) {
        const GoodsRegisterFilter f{.searchPage = 0, .searchMode = 2, .searchText = c.text};
        EXPECT_EQ(Rows(f), c.rows) << S(c.text);
        if (sqlite && c.range) {
            const QString sql = BuildGoodsRegisterSql(f).from;
            EXPECT_FALSE(sql.contains("UPPER(") || sql.contains("KK")) << S(c.text) << " " << S(sql);
        }
    }
}

TEST_P(GoodsRegisterTest, TypingLocatesOrFiltersBySettingSz) {
    AddSample();
    ASSERT_TRUE(session_.SaveSetting("SZ", "11313222"));
    ASSERT_TRUE(session_.SaveSetting("KAIDX", "1"));
    TFtowar* w = ShowRegister(false);
    ASSERT_EQ(w->PageSz->currentIndex(), 1);
    // Name page, mode 1: nothing filtered, the cursor on the first name from the start.
    // Each key searches as it is typed, with no pause first.
    test::Type(w->Esz, "usł");
    EXPECT_EQ(Shown(w).size(), 8);
    EXPECT_EQ(w->Model->Value(w->CurrentRow(), "Kod").toString(), "U1");
    // Code page, mode 1: the code, then the catalogue number, then the barcode.
    w->PageSz->setCurrentIndex(0);
    test::Type(w->Esz, "5901");
    EXPECT_EQ(w->Model->Value(w->CurrentRow(), "Kod").toString(), "A2");
    // Catalogue page, mode 3: filtered to what contains the text.
    w->PageSz->setCurrentIndex(2);
    EXPECT_TRUE(w->Esz->text().isEmpty());
    test::Type(w->Esz, "x-2");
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

// The multi-picker's count of its kinds stays exact when cards are added and cancelled between
// its reloads; on SQLite a kind counted once is counted again without a COUNT of the kind's cards
// (from the positions of its names, as the goods window counts).
TEST_P(GoodsRegisterTest, MultiPickerCountsEachKindExactlyAndOnSqliteNotByACountOfTheKind) {
    AddSample();
    if (HasFatalFailure()) return;
    // More goods than a page of the list (a list within its first page is counted from it).
    {
        Transaction tx;
        for (int i = 0; i < 300; ++i)
            AddGoods({.id = QString("P%1").arg(i), .kod = QString("P%1").arg(i), .nazw = QString("Nazwa %1").arg(i)});
        ASSERT_TRUE(tx.Commit());
    }
    auto* w = EnsureForm<TFTowarNW>();
    w->show();
    const auto counted = [&](const QString& kind) {
        w->CBro->setCurrentIndex(w->CBro->findText(kind));
        w->LoadGoods();
        QApplication::processEvents();
        return w->Lf->text();
    };
    const struct {
        const char* kind;
        const char* count;
        const char* afterWrites;
    } cases[] = {{"Towary", "306", "306"}, {"Usługi", "1", "2"}, {"Koszty", "1", "0"}, {"--> Wszystkie", "309", "309"}};
    for (const auto& c : cases) EXPECT_EQ(counted(c.kind), c.count) << c.kind;
    // A service added and a cost cancelled.
    AddGoods({.id = "G11", .kod = "U2", .nazw = "Usługa druga", .tu = "U"});
    ASSERT_TRUE(ExecSql("UPDATE " + Tab("towary") + " SET Anul=? WHERE ID=?", {QString("T"), QString("G4")}));
    for (const auto& c : cases) EXPECT_EQ(counted(c.kind), c.afterWrites) << c.kind << " after the writes";
    if (DM1->Dialect() == SqlDialect::SQLite) {
        RecordStatements(true);
        EXPECT_EQ(counted("Towary"), "306");
        RecordStatements(false);
        // Counts within a range of the names (or of no name) only, or of a page.
        for (const TRecordedStatement& r : RecordedStatements())
            EXPECT_FALSE(r.sql.contains("COUNT(*)") && r.sql.contains(Tab("towary")) && !r.sql.contains("LIMIT") &&
                         !r.sql.contains("Nazw"))
                << S(r.sql);
    }
    w->CBro->setCurrentIndex(0);
    w->reject();
}

TEST_P(GoodsRegisterTest, MultiPickerOffersNoStockBoxWithoutStock) {
    WarehouseEnabled = "N";
    auto* w = EnsureForm<TFTowarNW>();
    w->show();
    EXPECT_FALSE(w->CBzer->isVisible());
    w->reject();
}

TEST_P(GoodsRegisterTest, RegisterOperationsAskTheirRights) {
    AddSample();
    TestUi().Reset();
    RegisterGoodsCardScreens();
    TFtowar* w = ShowRegister(false);
    int cards = 0;
    QString pageFlag, cardId;
    TestUi().modalHandlers["TFtowarAdd"] = [&](QDialog* card) {
        ++cards;
        auto* c = static_cast<TFtowarAdd*>(card);
        pageFlag = c->Pages->currentWidget() == c->Tab2 ? "T" : "N";
        cardId = Field(card, "RecordID").toString();
        return int(QDialog::Rejected);
    };
    w->SelectRow(w->Model->RowOfId("G2"));
    // Refused: delete, the components page's card, adding, cloning; a restricted user's sums.
    RightK2 = RightK3 = "N";
    w->LinkClicked("TUSUN", w->CurrentRow());
    w->BdefWG->click();
    w->LinkClicked("TNOWY", w->CurrentRow());
    w->LinkClicked("TKLONUJ", w->CurrentRow());
    EXPECT_EQ(cards, 0);
    EXPECT_EQ(TestUi().notices.size(), 4);
    EXPECT_TRUE(TestUi().questions.isEmpty());
    EXPECT_EQ(Count("towary", "ID = 'G2'"), 1);
    CurrentUserRestricted = true;
    TestUi().notices.clear();
    w->BSumuj->click();
    CurrentUserRestricted = false;
    EXPECT_EQ(TestUi().notices, QStringList{QString(NoRightsText)});
    EXPECT_EQ(w->Si->text(), "0");
    // Granted: the card opens on the components page; the delete asks and removes the row.
    RightK2 = RightK3 = "T";
    TestUi().notices.clear();
    w->BdefWG->click();
    EXPECT_EQ(cards, 1);
    EXPECT_EQ(pageFlag, "T");
    EXPECT_EQ(cardId, "G2");
    TestUi().Answer({mrNo});
    w->LinkClicked("TUSUN", w->CurrentRow());
    EXPECT_EQ(Count("towary", "ID = 'G2'"), 1);
    TestUi().Answer({mrYes});
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(w->DBG, &del);
    EXPECT_EQ(TestUi().questions.size(), 2);
    EXPECT_EQ(Count("towary", "ID = 'G2'"), 0);
    EXPECT_FALSE(Shown(w).contains("A2"));
    EXPECT_TRUE(TestUi().notices.isEmpty()) << S(TestUi().notices.join("|"));
    TestUi().modalHandlers.clear();
    UnregisterForm("TFtowarAdd");
    // The functions menu opens its windows, or tells that this build has none.
    for (QAction* a : w->pmF->actions()) {
        if (a->text().startsWith("Sumuj") || a->text().startsWith("Pokaż Sprzedaż")) continue;
        TestUi().notices.clear();
        TestUi().modalsShown.clear();
        a->trigger();
        EXPECT_EQ(TestUi().notices.size() + TestUi().modalsShown.size() +
                      (w->PanDru->isVisibleTo(w) ? 1 : 0),
                  1)
            << S(a->text());
        w->PanDru->hide();
    }
    w->reject();
}

// The register reads only the columns it shows: its rows, their order, every cell and the values
// its marks, its information panel and a chosen row read are those of the whole goods rows.
TEST_P(GoodsRegisterTest, TheListShowsWhatTheWholeRowsShow) {
    AddSample();
    Set("G1", {{"BO", 1.0}, {"PZ", 6.0}, {"RO", 2.0}, {"Rez", 1.0}, {"lokm", "R1"}, {"sn", "12"}});
    TFtowar* w = ShowRegister(false);
    for (const int tab : {0, 1, 5}) {
        SCOPED_TRACE(tab);
        w->TabC->setCurrentIndex(tab);
        w->RefreshList();
        GoodsListSql whole = w->ListSql;
        whole.columns = "*";
        TSqlRowModel rows;
        rows.SetColumns(w->Model->Columns());
        ASSERT_TRUE(rows.SetQuery(whole.Select(), whole.params)) << S(LastExecError);
        Shown(w);  // every row read
        while (rows.canFetchMore({})) rows.fetchMore({});
        ASSERT_EQ(w->Model->rowCount(), rows.rowCount());
        for (int r = 0; r < rows.rowCount(); ++r) {
            EXPECT_EQ(S(w->Model->Id(r)), S(rows.Id(r)));
            for (int c = 0; c < rows.columnCount(); ++c)
                EXPECT_EQ(S(w->Model->Text(r, c)), S(rows.Text(r, c))) << r << ", " << c;
            for (const char* f : {"TU", "WG", "smin", "smax", "Rez", "BO", "PZ", "RO", "Zd", "sn",
                                  "lokm", "Vat", "CN2", "CB4", "Cz", "Pkw", "Gr", "JM", "NVat"})
                EXPECT_EQ(w->Model->Value(r, f), rows.Value(r, f)) << r << " " << f;
        }
    }
    w->reject();
}

TEST_P(GoodsRegisterTest, SumsSalesPrintAndExportWorkOnTheListedRows) {
    AddSample();
    AddGroup("Farby");
    const QString yesterday = QDate::currentDate().addDays(-1).toString("yyyyMMdd");
    int n = 0;
    for (const auto& [kod, typ, il, data] : std::vector<std::tuple<QString, QString, double, QString>>{
             {"A1", "VAT", 3, yesterday}, {"A1", "PAR", 2, yesterday}, {"A1", "VAT", 50, "20000101"},
             {"A2", "VAT", 4, yesterday}})
        ASSERT_EQ(InsertRow("spec", {{"ID", QString("L%1").arg(++n)}, {"Kod", kod}, {"Typ", typ},
                                     {"PR", "R"}, {"il", il}, {"Data", data}, {"Anul", "N"},
                                     {"Akt", "N"}, {"Wers", 0}}),
                  1)
            << S(LastExecError);
    TestUi().Reset();
    TFtowar* w = ShowRegister(false);
    w->TabC->setCurrentIndex(1);
    w->CBgr->setCurrentIndex(w->CBgr->findText("Farby"));
    ASSERT_GT(w->CBgr->currentIndex(), 0);
    w->RefreshList();
    ASSERT_EQ(Shown(w), (QStringList{"A1", "A1"}));

    // Sums of the two listed rows at level 1.
    w->BSumuj->click();
    EXPECT_EQ(w->Si->text(), FormatQuantity(12.0));
    EXPECT_EQ(w->Sz->text(), FormatAmount(28.0));
    EXPECT_EQ(w->Sn->text(), FormatAmount(127.0));
    EXPECT_EQ(w->Sb->text(), FormatAmount(156.21));

    // Sales of the last 30 days go to the first listed row of the code only.
    w->Edni->setValue(30);
    EXPECT_TRUE(w->DBG->isColumnHidden(5));
    w->CBobr->click();
    EXPECT_FALSE(w->DBG->isColumnHidden(5));
    auto obr = [&](const QString& id) {
        return VariantToFloat(QueryValue("SELECT Obr FROM " + Tab("towary") + " WHERE ID = ?", {id}));
    };
    EXPECT_DOUBLE_EQ(obr("G1"), 5);
    EXPECT_DOUBLE_EQ(obr("G8"), 0);
    EXPECT_DOUBLE_EQ(obr("G2"), 0);  // not listed
    w->CBobr->click();
    EXPECT_TRUE(w->DBG->isColumnHidden(5));
    EXPECT_DOUBLE_EQ(obr("G1"), 5);

    // The export: the listed rows, the days box and the rate.
    w->LinkClicked("EX", 0);
    EXPECT_TRUE(w->PanE->isVisibleTo(w));
    QList<QStringList> rows = w->ExportRows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0][26], "Obroty za 30 dni");
    EXPECT_EQ(rows[1][1], "A1");
    EXPECT_EQ(rows[1][24], "");
    w->CBku->setChecked(true);
    w->Eku->setText("x");
    w->BExport->click();
    EXPECT_EQ(TestUi().hints.size(), 1);  // a rate that is no number
    EXPECT_TRUE(w->PanE->isVisibleTo(w));
    w->Eku->setText("4,5");
    rows = w->ExportRows();
    EXPECT_EQ(rows[1][24], GoodsExportRows(w->ListSql.Select(), w->ListSql.params, 30, true, 4.5)[1][24]);
    EXPECT_FALSE(rows[1][24].isEmpty());
    TestUi().fileAnswers.push_back(QString());  // the file dialog cancelled
    w->BExport->click();
    EXPECT_FALSE(w->PanE->isVisibleTo(w));

    // The stock sheet of the list: purchase prices only with the purchase-price right.
    QString kind, level, sql;
    const auto hook = TFtowarN::PrintStockSheet;
    TFtowarN::PrintStockSheet = [&](const QString& q, const QVariantList&, const QString& k,
                                    const QString& l, int) { sql = q, kind = k, level = l; };
    for (auto [right, expected] : {std::pair{"T", "c"}, {"N", "n"}}) {
        RightC1 = right;
        w->LinkClicked("DRUK", 0);
        EXPECT_TRUE(w->PanDru->isVisibleTo(w));
        w->Rc->setChecked(true);
        w->BWydruk->click();
        EXPECT_EQ(kind, expected);
        EXPECT_EQ(level, "1");
        GoodsListSql everyColumn = w->ListSql;  // the listed rows, every column of each
        everyColumn.columns = "*";
        EXPECT_EQ(sql, everyColumn.Select());
        EXPECT_FALSE(w->PanDru->isVisibleTo(w));
    }
    RightC1 = "T";
    TFtowarN::PrintStockSheet = hook;
    w->reject();
}

// The register reloaded with its cursor on a far row shows what the list loaded afresh and the row
// located in it show: every row in its order as scrolled to, the cursor's row and ID, the scroll
// bar's range and the caption's count; after another station's insert and delete before the row,
// a name changed before the row to after it and one after it to before it (the order), and a stock
// changed (another column). On SQLite the writes are another connection's, whose commits the kept
// positions of the order must see; elsewhere the program's own.
TEST_P(GoodsRegisterTest, ReloadAtAFarRowShowsWhatAFreshLoadShows) {
    AddNumberedGoods(60);
    const bool sqlite = DM1->Dialect() == SqlDialect::SQLite;
    if (sqlite) {
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other_station");
        other.setDatabaseName(DM1->Settings().database);
        ASSERT_TRUE(other.open());
    }
    const auto write = [&](const QString& sql) {
        if (!sqlite) {
            ASSERT_EQ(ExecSql(sql), 1) << S(sql) << S(LastExecError);
            return;
        }
        QSqlQuery q(QSqlDatabase::database("other_station"));
        ASSERT_TRUE(q.exec(sql)) << S(sql);
        ASSERT_EQ(q.numRowsAffected(), 1) << S(sql);
    };
    struct Seen {
        int row, rows, scrollRange;
        QString id, caption;
        QStringList ids;
    };
    const auto seen = [](TFtowar* v) {
        // The paint, the caption's count after it, what they posted.
        for (int round = 0; round < 3; ++round) QApplication::processEvents();
        // The scroll bar's whole range (a row a step), whatever the window's height.
        const QScrollBar* bar = v->DBG->verticalScrollBar();
        Seen s{v->CurrentRow(), v->Model->rowCount(), bar->maximum() + bar->pageStep(),
               v->CurrentId(), v->Lh->text(), {}};
        for (int r = 0; r < v->Model->rowCount(); ++r) s.ids << v->Model->Id(r);
        return s;
    };
    const auto open = [](TFtowar* v) {
        v->Model->PageSize = 5;
        v->resize(900, 700);
        v->show();
        v->PageSz->setCurrentIndex(1);  // the name page, ordered by name
        v->RefreshList();
    };
    TFtowar* w = ShowRegister(false);
    open(w);
    ASSERT_TRUE(w->SelectId("T050"));
    ASSERT_EQ(w->CurrentRow(), 49);
    for (const QString& sql :
         {"INSERT INTO " + Tab("towary") + " (ID, Kod, Mag, Nazw, TU, Anul, NA, Wers) VALUES "
                                           "('T000', 'C000', '1', 'Nazwa 000', 'T', 'N', 'N', 0)",
          "DELETE FROM " + Tab("towary") + " WHERE ID = 'T010'",
          "UPDATE " + Tab("towary") + " SET Nazw = 'Zzz' WHERE ID = 'T020'",
          "UPDATE " + Tab("towary") + " SET Nazw = 'Aaa' WHERE ID = 'T055'",
          "UPDATE " + Tab("towary") + " SET STAN = 5 WHERE ID = 'T030'", QString()}) {
        if (!sql.isEmpty()) write(sql);
        if (HasFatalFailure()) break;
        w->RefreshList();
        const Seen reloaded = seen(w);
        TFtowar fresh;
        open(&fresh);
        const int r = LocateIdInList(*fresh.Model, fresh.ListSql, "T050");
        ASSERT_GE(r, 0) << S(sql);
        fresh.SelectRow(r);
        const Seen loaded = seen(&fresh);
        QStringList truth;
        {
            TDataSet ds;
            ASSERT_TRUE(OpenQuery(ds, w->ListSql.Select(), w->ListSql.params));
            for (; !ds.Eof(); ds.Next()) truth << ds.Str("ID");
        }
        EXPECT_EQ(reloaded.id, "T050") << S(sql);
        EXPECT_EQ(reloaded.row, truth.indexOf("T050")) << S(sql);
        EXPECT_EQ(reloaded.row, loaded.row) << S(sql);
        EXPECT_EQ(reloaded.rows, loaded.rows) << S(sql);
        EXPECT_EQ(reloaded.scrollRange, loaded.scrollRange) << S(sql);
        EXPECT_EQ(reloaded.scrollRange, reloaded.rows) << S(sql);
        EXPECT_EQ(reloaded.caption, loaded.caption) << S(sql);
        EXPECT_TRUE(reloaded.caption.contains(" " + QString::number(truth.size()) + " "))
            << S(reloaded.caption);
        EXPECT_EQ(reloaded.ids, loaded.ids) << S(sql);
        EXPECT_EQ(reloaded.ids, truth.mid(0, reloaded.ids.size())) << S(sql);
        // Scrolled on to the end: every row once.
        while (w->Model->canFetchMore({})) w->Model->fetchMore({});
        QStringList all;
        for (int k = 0; k < w->Model->rowCount(); ++k) all << w->Model->Id(k);
        EXPECT_EQ(all, truth) << S(sql);
        fresh.hide();
    }
    if (sqlite) QSqlDatabase::removeDatabase("other_station");
}

TEST_P(GoodsRegisterTest, DetailPagesFollowTheCurrentRow) {
    AddSample();
    int n = 0;
    for (const auto& [pr, typ, il, cn, cz, data] :
         std::vector<std::tuple<QString, QString, double, double, double, QString>>{
             {"P", "PZ", 5, 7, 7, "20260101"}, {"R", "VAT", 1, 10, 8, "20260102"},
             {"R", "PRO", 2, 10, 12, "20260103"}})
        ASSERT_EQ(InsertRow("spec", {{"ID", QString("L%1").arg(++n)}, {"Kod", "A2"}, {"Typ", typ},
                                     {"PR", pr}, {"il", il}, {"CN", cn}, {"Cz", cz}, {"Kurs", 0.0},
                                     {"Data", data}, {"Anul", "N"}, {"Akt", "N"}, {"Wers", 0}}),
                  1)
            << S(LastExecError);
    for (const auto& [ide, ro, izzs, idp, ido] : std::vector<std::tuple<QString, QString, QString, QString, QString>>{
             {"E1", "sklad", "G6", "A2", ""}, {"E2", "SN", "", "A2", "SN-1"}, {"E3", "SN", "", "A2", "SN-2"}})
        ASSERT_EQ(InsertRow("ewid", {{"IDe", ide}, {"ID", ide}, {"Ro", ro}, {"IDzzs", izzs}, {"IDp", idp},
                                     {"IDo", ido}, {"Okaz", "Beta"}, {"Ce", 2.0}, {"Anul", "N"}, {"Wers", 0}}),
                  1)
            << S(LastExecError);
    Set("G2", {{"sn", MakeTag("5", "N")}});
    TestUi().Reset();
    TFtowar* w = ShowRegister(false);
    w->SelectRow(w->Model->RowOfId("G2"));
    ASSERT_EQ(w->DBGf->rowCount(), 3);  // newest first
    EXPECT_TRUE(w->Ainf2->text().contains("#663300\">" + FormatQuantity(0.0) + "<")) << S(w->Ainf2->text());
    EXPECT_EQ(w->DBGf->item(0, 3)->text(), "(" + FormatQuantity(2.0) + ")");
    EXPECT_EQ(w->DBGf->item(0, 7)->text(), "0%");
    EXPECT_EQ(w->DBGf->item(1, 7)->text(), "25%");
    EXPECT_EQ(w->DBGf->item(2, 7)->text(), "");
    EXPECT_EQ(w->DBGf->item(2, 8)->text(), "Pokaż");
    // The quantities and prices to the right, the kind's colour under the quantity, the delivery
    // link of a receipt line underlined in blue.
    for (int c = 0; c < w->DBGf->columnCount(); ++c)
        EXPECT_EQ(w->DBGf->item(0, c)->textAlignment() & Qt::AlignRight,
                  c >= 3 && c <= 7 ? int(Qt::AlignRight) : 0)
            << c;
    EXPECT_EQ(w->DBGf->item(0, 3)->background().color(), QColor(0xCC, 0xCC, 0xFF));
    EXPECT_EQ(w->DBGf->item(2, 3)->background().color(), QColor(0xCC, 0xFF, 0xCC));
    EXPECT_TRUE(w->DBGf->item(2, 8)->font().underline());
    EXPECT_FALSE(w->DBGf->item(1, 8)->font().underline());
    EXPECT_EQ(w->DBGf->item(2, 8)->foreground().color(), QColor(Qt::blue));
    EXPECT_EQ(w->DBGf->item(2, 8)->textAlignment(), int(Qt::AlignCenter));
    w->DBGf->cellClicked(2, 8);
    ASSERT_EQ(TestUi().notices.size(), 1);
    EXPECT_TRUE(TestUi().notices[0].contains("Informacja o dostawie"));
    w->DBGf->cellClicked(1, 8);  // an issue line has none
    EXPECT_EQ(TestUi().notices.size(), 1);
    w->CBtyp->setCurrentIndex(2);
    w->CBtyp->activated(2);
    EXPECT_EQ(w->DBGf->rowCount(), 1);
    w->CBild->setCurrentIndex(2);  // "nie pokazuj" from the next row on
    w->SelectRow(w->Model->RowOfId("G1"));
    w->SelectRow(w->Model->RowOfId("G2"));
    EXPECT_EQ(w->DBGf->rowCount(), 0);

    // Serial numbers, warranty months kept with the other tags.
    EXPECT_EQ(w->Egw->text(), "12");
    w->PageO->setCurrentIndex(4);
    EXPECT_EQ(w->SGsn->rowCount(), 2);
    w->Egw->setText("24");
    w->BzapGW->click();
    const QString sn = QueryValue("SELECT sn FROM " + Tab("towary") + " WHERE ID = 'G2'").toString();
    EXPECT_EQ(WarrantyMonths(sn), "24");
    EXPECT_EQ(GetTagValue(sn, "N"), "5");

    // Components of the finished product.
    w->PageO->setCurrentIndex(2);
    w->SelectRow(w->Model->RowOfId("G6"));
    ASSERT_EQ(w->LVs->rowCount(), 1);
    EXPECT_EQ(w->LVs->item(0, 0)->text(), "A2");
    EXPECT_EQ(w->LVs->item(0, 2)->text(), FormatQuantity(2.0));
    w->reject();
}

// The substitutes' page shows the current card's group read down the group's index, also where
// the statistics take the link for one every card shares (a firm whose cards are nearly all in no
// group), where every card would be read in code order.
TEST_P(GoodsRegisterTest, TheSubstitutesPageReadsTheCurrentGroupDownItsIndex) {
    AddSample();
    Set("G6", {{"IDzam", "ZAM.1"}});
    Set("G2", {{"IDzam", "ZAM.1"}});
    {
        Transaction tx;
        for (int i = 0; i < 40; ++i)
            AddGoods({.id = QString("N%1").arg(i), .kod = QString("N%1").arg(i), .nazw = "Bez grupy"});
        ASSERT_TRUE(tx.Commit());
    }
    test::TakeStatisticsOfCardsOutsideGroups();
    if (HasFatalFailure()) return;
    TFtowar* w = ShowRegister(false);
    w->PageO->setCurrentIndex(3);
    w->SelectRow(w->Model->RowOfId("G1"));
    RecordStatements(true);
    w->SelectRow(w->Model->RowOfId("G6"));
    const QList<TRecordedStatement> ran = RecordedStatements();
    RecordStatements(false);
    ASSERT_EQ(w->LVz->rowCount(), 2);
    EXPECT_EQ(w->LVz->item(0, 0)->text(), "A2");
    EXPECT_EQ(w->LVz->item(1, 0)->text(), "W1");
    const int reads = test::StatementsReadingNoTableWhole(ran, "IDzam = ?");
    EXPECT_EQ(reads, 1);
    w->reject();
}

// The register read back in place repaints only the goods that changed: none when read back with
// the same goods, the goods another station changed, the finished products whose kind mark took
// the accent colour of a new setting (no value of theirs changed), the goods of the first page
// below its first screenful when scrolled to them, and on its second page; at each step every
// pixel of the window is that of the register made afresh, and the cursor, the selection and the
// focus stay.
TEST_P(GoodsRegisterTest, TheRegisterReadBackRepaintsOnlyTheGoodsThatChanged) {
    constexpr int kGoods = 260;  // goods C001 … by their codes: row n - 1
    AddNumberedGoods(kGoods);
    if (HasFatalFailure()) return;
    QList<int> products;
    for (int n = 4; n <= kGoods; n += 10) {
        Set(QString("T%1").arg(n, 3, 10, QChar('0')), {{"WG", QString("W")}});
        products << n - 1;
    }
    const QColor accent = AccentColour;
    struct Restore {
        QColor colour;
        ~Restore() { AccentColour = colour; }
    } restore{accent};
    TFtowar kept;
    const auto refresh = [](TFtowar& w) { w.Refresh(); };
    test::ExpectRepaintsOfChangedRows<TFtowar>(kept, [](TFtowar&) {}, {
        {"read back with the same goods", {}, refresh, QList<int>{}},
        {"goods changed by another station",
         [this] { Set("T003", {{"Nazw", QString("Zmieniony")}}); }, refresh, QList<int>{2}},
        {"the accent colour of a new setting", [] { AccentColour = QColor(0x20, 0x80, 0x20); },
         refresh, products},
        {"the same setting again", {}, refresh, QList<int>{}},
        {"scrolled below the first screenful of the page",
         {},
         [](TFtowar& w) {
             w.SelectRow(75);
             w.DBG->scrollTo(w.Model->index(60, 0), QAbstractItemView::PositionAtTop);
         },
         std::nullopt},
        {"read back there with the same goods", {}, refresh, QList<int>{}},
        {"goods changed there by another station",
         [this] { Set("T065", {{"Nazw", QString("Zmieniony")}}); }, refresh, QList<int>{64}},
        {"paged: goods of the second page", {},
         [](TFtowar& w) { ASSERT_TRUE(w.SelectId("T230")); }, std::nullopt},
        {"read back on the second page with the same goods", {}, refresh, QList<int>{}},
    });
}

INSTANTIATE_TEST_SUITE_P(GoodsRegister, GoodsRegisterTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
