#include "goods/TFtowar.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ini.h"
#include "core/Kontrol.h"
#include "core/Texts.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

// Grid columns, in the order of the register.
enum Col {
    cTU, cKod, cNazw, cMag, cStan, cObr, cDni, cCN, cCB, cWal, cKat, cGr, cNVat, cJM, cPr, cPkw,
    cCz, cCzB, cNRy, cCd, cDwaz, cCount
};

constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;

// Paints the kind marker of column "TU".
class TKindDelegate : public QStyledItemDelegate {
public:
    TKindDelegate(TSqlRowModel* model, QObject* parent)
        : QStyledItemDelegate(parent), model_(model) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyledItemDelegate::paint(p, option, index);
        const QColor c = GoodsKindColour(model_->Value(index.row(), "TU").toString(),
                                         model_->Value(index.row(), "WG").toString());
        if (c.isValid()) p->fillRect(option.rect, c);
    }

private:
    TSqlRowModel* model_;
};

// Draws the stock markers of goods: above the maximum, below the minimum, reserved stock.
class TStockDelegate : public QStyledItemDelegate {
public:
    TStockDelegate(TSqlRowModel* model, QObject* parent)
        : QStyledItemDelegate(parent), model_(model) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyledItemDelegate::paint(p, option, index);
        const TSqlRow r = model_->Row(index.row());
        if (r.Str("TU") != "T") return;
        const double stan = r.Float("STAN");
        const QPoint at = option.rect.topLeft() + QPoint(1, 1);
        auto triangle = [&](bool up, const QColor& c) {
            QPolygon t;
            if (up)
                t << at + QPoint(0, 8) << at + QPoint(8, 8) << at + QPoint(4, 0);
            else
                t << at << at + QPoint(8, 0) << at + QPoint(4, 8);
            p->setBrush(c);
            p->setPen(Qt::NoPen);
            p->drawPolygon(t);
        };
        p->save();
        if (r.Float("smax") > 0 && stan > r.Float("smax")) triangle(true, Qt::red);
        if (r.Float("smin") > 0 && stan < r.Float("smin")) triangle(false, Qt::blue);
        if (r.Float("Rez") > 0) p->fillRect(QRect(at + QPoint(16, 0), QSize(8, 8)), QColor(0xFF, 0x80, 0x40));
        p->restore();
    }

private:
    TSqlRowModel* model_;
};

QString OperationsHtml() {
    return "<b> Operacje</b><br>" + HtmlLink("TNOWY", "F5 - Nowa pozycja") + "<br>" +
           HtmlLink("TEDYT", "Zmień pozycję") + "<br>" + HtmlLink("TKLONUJ", "Klonuj pozycję") +
           "<br><br><b> Operacje zaawansowane</b><br>" + HtmlLink("ZACEN", "Zmiana cen") + "<br>" +
           HtmlLink("OBROT", "Stany i Obroty") + "<br>" + HtmlLink("STADZ", "Stan na Dzień") +
           "<br>" + HtmlLink("ETYTOW", "Etykiety towarów") + "<br>" +
           HtmlLink("GRUPY", "Drzewko grup") + "<br>" + HtmlLink("CECHY", "Definiowanie cech");
}

// The screens the operations open, by their link codes.
QString FormOfOperation(const QString& code) {
    if (code == "ZACEN") return "TFcenniktow";
    if (code == "OBROT") return "TFobrot";
    if (code == "STADZ") return "TFStanDz";
    if (code == "ETYTOW") return "TFetykietyT";
    if (code == "GRUPY") return "TFgrd";
    if (code == "CECHY") return "TFopcjeDef";
    return {};
}

// The screen of the class, or the "not available" notice when this build has none.
QDialog* FormOrNotice(const QString& name) {
    if (!IsFormRegistered(name)) {
        ShowNotice(NotAvailableText(name));
        return nullptr;
    }
    return EnsureForm(name);
}

QString Setting(const QString& key, const QString& def) {
    if (!dane || !dane->HasSetting(key)) return def;
    const QString v = dane->Text(key);
    return v.isEmpty() ? def : v;
}

}  // namespace

QColor GoodsKindColour(const QString& tu, const QString& wg) {
    QColor c;
    if (tu == "T") c = QColor(0xCC, 0x00, 0x00);
    if (tu == "U") c = QColor(0x00, 0x00, 0xCC);
    if (tu == "K") c = QColor(0xFF, 0xFF, 0x99);
    if (wg == "W") c = AccentColour;
    if (wg == "S") c = QColor(0xA6, 0xCA, 0xF0);
    return c;
}

QString StockDaysText(double stock, double sold, int days) {
    const int n = RoundProportion(stock, sold, days);
    return n >= 1 ? "( " + QString::number(n) + " )" : QString();
}

TFtowar::TFtowar(QWidget* parent) : TListWindow(parent) {
    setWindowTitle("Towary i usługi");
    setWindowState(Qt::WindowMaximized);
    SearchOnEnter = true;  // typing is handled here (locate or filter by the page's mode)
    SearchEmptyColour = QColor(0xFF, 0xFF, 0xCC);
    ExportFileName = "KartotekaTowarowiUslug.xls";
    Bwyb->setObjectName("SBwyb");
    Bwyb->setText("Wybierz");

    FilterBar->insertWidget(0, new QLabel("F3 - Szukaj :", this));
    PageSz = new QTabBar(this);
    PageSz->setObjectName("PageSz");
    for (const QString& t : GoodsRegisterSearchPages(Setting("NRKAT", "Nr katalogowy")))
        PageSz->addTab(t);
    FilterBar->insertWidget(0, PageSz);

    // The filters take two rows, so that the window fits a small screen.
    auto* filters = new QHBoxLayout;
    auto combo = [this](QHBoxLayout* row, const char* name, const QString& label) {
        auto* c = new QComboBox(this);
        c->setObjectName(name);
        c->setMinimumWidth(110);
        auto* l = new QLabel(label, this);
        row->addWidget(l);
        row->addWidget(c);
        return std::pair{c, l};
    };
    auto check = [this](const char* name, const QString& text) {
        auto* c = new QCheckBox(text, this);
        c->setObjectName(name);
        return c;
    };
    CBgr = combo(FilterBar, "CBgr", "Grupa").first;
    CBgrd = check("CBgrd", "Grupa (Drzewko)");
    FilterBar->addWidget(CBgrd);
    CBprod = combo(filters, "CBprod", "Producent").first;
    std::tie(CBm, Lm) = combo(filters, "CBm", "Magazyn");
    CBce = combo(filters, "CBce", "Cena").first;
    CBce->addItems({"Netto", "Brutto", "N i B"});
    CBrc = combo(filters, "CBrc", "Poziom cen").first;
    CBrc->addItems(PriceLevelNames().mid(0, 4));
    filters->addStretch(1);
    Body->insertLayout(2, filters);

    auto* second = new QHBoxLayout;
    CBzer = check("CBzer", "Pokaż ze stanem");
    CBwm = new QComboBox(this);
    CBwm->setObjectName("CBwm");
    CBwm->addItems({">", "=", "<"});
    Ewm = new QLineEdit("0", this);
    Ewm->setObjectName("Ewm");
    Ewm->setMaximumWidth(60);
    CBaktyw = check("CBaktyw", "Tylko Aktywne");
    CBmin = check("CBmin", "min.");
    CBmax = check("CBmax", "max.");
    CBdost = check("CBdost", "Pokaż Dostępność");
    CBdost->hide();
    BFont = new QPushButton("A a", this);
    BFont->setObjectName("BFont");
    pmCZ = new QMenu(BFont);
    for (int size : {8, 9, 10}) {
        QAction* a = pmCZ->addAction(size == 8 ? "MS Sans Serif 8" : "Arial " + QString::number(size));
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, size] { SetFont(size); SaveLayout(); });
    }
    BFont->setMenu(pmCZ);
    second->addWidget(CBzer);
    second->addWidget(CBwm);
    second->addWidget(Ewm);
    second->addWidget(CBaktyw);
    second->addWidget(new QLabel(" Operacje zaawansowane  Pokaż", this));
    second->addWidget(CBmin);
    second->addWidget(CBmax);
    second->addStretch(1);
    second->addWidget(BFont);
    Body->insertLayout(3, second);

    TabC = new QTabBar(this);
    TabC->setObjectName("TabC");
    for (const QString& t : GoodsRegisterTabs()) TabC->addTab(t);
    Body->insertWidget(4, TabC);

    // The tree and feature panel beside the grid.
    QHBoxLayout* middle = nullptr;
    for (int i = 0; i < Body->count() && !middle; ++i) {
        auto* l = qobject_cast<QHBoxLayout*>(Body->itemAt(i)->layout());
        if (l && l->indexOf(DBG) >= 0) middle = l;
    }
    PanG = new QWidget(this);
    PanG->setObjectName("PanG");
    auto* treeBox = new QVBoxLayout(PanG);
    treeBox->setContentsMargins(0, 0, 0, 0);
    auto* define = new TLinkLabel(HtmlLink("DEF", "Definiuj"), PanG);
    treeBox->addWidget(define);
    TVg = new QTreeWidget(PanG);
    TVg->setObjectName("TVg");
    TVg->setHeaderHidden(true);
    treeBox->addWidget(TVg, 2);
    SGp = new QTableWidget(0, 3, PanG);
    SGp->setObjectName("SGp");
    SGp->setHorizontalHeaderLabels({"", "Cecha", "Wartość"});
    SGp->setColumnWidth(0, 12);
    treeBox->addWidget(SGp, 1);
    PanG->setMinimumWidth(220);
    PanG->hide();
    if (middle) middle->insertWidget(0, PanG);

    Aoper->setText(OperationsHtml());
    Aoper->show();

    SetColumns({
        {.field = "TU", .caption = "TU", .width = 6, .text = [](const TSqlRow&) { return QString(); }},
        {.field = "Kod", .caption = "Kod towaru", .width = 110},
        {.field = "Nazw", .caption = "Nazwa towaru", .width = 300,
         .format = [](const QVariant& v) { return LineBreaksToSpaces(v.toString()); }},
        {.field = "Mag", .caption = "Mag", .width = 36},
        {.field = "STAN", .caption = "Stan", .width = 70, .align = kRight,
         .text = [this](const TSqlRow& r) {
             if (CBdost->isChecked())
                 return "( " + FormatQuantity(r.Float("STAN") - r.Float("Rez")) + " )";
             return FormatQuantity(r.Value("STAN"));
         }},
        {.field = "Obr", .caption = "Sprzedano", .width = 65, .align = kRight,
         .text = [](const TSqlRow& r) {
             return r.Float("Obr") == -1 ? QString() : FormatQuantity(r.Value("Obr"));
         }},
        {.field = "UZ", .caption = "Zapas (dni)", .width = 65, .align = kRight,
         .text = [this](const TSqlRow& r) {
             return StockDaysText(r.Float("STAN"), r.Float("Obr"), SalesDays);
         }},
        {.field = "CN1", .caption = "Cena Netto", .width = 70, .align = kRight,
         .text = [this](const TSqlRow& r) {
             return FormatAmount(r.Value("CN" + QString::number(PriceLevel())));
         }},
        {.field = "CB1", .caption = "Cena Brutto", .width = 70, .align = kRight,
         .text = [this](const TSqlRow& r) {
             return FormatAmount(r.Value("CB" + QString::number(PriceLevel())));
         }},
        {.field = "Wal", .caption = "Wal", .width = 30},
        {.field = "Kat", .caption = "Nr katalogowy", .width = 85},
        {.field = "Gr", .caption = "Grupa", .width = 95},
        {.field = "NVat", .caption = "VAT", .width = 28},
        {.field = "JM", .caption = "JM", .width = 24},
        {.field = "Pr", .caption = "Producent", .width = 105},
        {.field = "Pkw", .caption = "PKWiU", .width = 80},
        {.field = "Cz", .caption = "Cena z. netto", .width = 74, .align = kRight,
         .format = [](const QVariant& v) { return FormatAmount(v); }},
        {.field = "CzB", .caption = "Cena z. brutto", .width = 80, .align = kRight,
         .format = [](const QVariant& v) { return FormatAmount(v); }},
        {.field = "NRy", .caption = "Rycz%", .width = 40},
        {.field = "Cd", .caption = "Cena zak. dew.", .width = 80, .align = kRight,
         .format = [](const QVariant& v) { return FormatAmount(v); }},
        {.field = "Dwaz", .caption = "Data ważn.", .width = 75,
         .format = [](const QVariant& v) { return StoredDateToText(v.toString(), "."); }},
    });
    DBG->setItemDelegateForColumn(cTU, new TKindDelegate(Model, this));
    DBG->setItemDelegateForColumn(cStan, new TStockDelegate(Model, this));

    // The starting state of the filters.
    startPage_ = std::clamp(VariantToInt(Setting("KAIDX", "0")), 0, 2);
    PageSz->setCurrentIndex(startPage_);
    CBzer->setChecked(Setting("ZEROWE", "T") == "N");
    ColourStockBox();
    CBce->setCurrentIndex(Setting("NB", "") == "B" ? 1 : 0);
    CBaktyw->setChecked(Fkontrol ? Fkontrol->LMDIni().ReadString("PARAM", "AKTYW", "T") == "T"
                                 : true);
    LoadLayout();

    typedSearch_.setSingleShot(true);
    connect(&typedSearch_, &QTimer::timeout, this, &TFtowar::ApplyTypedSearch);
    connect(Esz, &QLineEdit::textEdited, this, [this] {
        if (Setting("ENTER", "N") != "T") typedSearch_.start(SearchDelayMs);
    });
    connect(TabC, &QTabBar::currentChanged, this, [this] {
        if (!showing_) RefreshList();
    });
    connect(PageSz, &QTabBar::currentChanged, this, [this](int page) {
        if (showing_) return;
        SetSearchPage(page);
    });
    for (QComboBox* c : {CBgr, CBprod, CBm})
        connect(c, &QComboBox::activated, this, [this] { RefreshList(); });
    for (QComboBox* c : {CBce, CBrc})
        connect(c, &QComboBox::activated, this, [this] {
            ApplyColumnVisibility();
            RefreshList();
        });
    auto stock = [this] {
        if (dane) dane->SaveSetting("ZEROWE", CBzer->isChecked() ? "N" : "T");
        ColourStockBox();
        RefreshList();
    };
    connect(CBzer, &QCheckBox::clicked, this, stock);
    connect(CBwm, &QComboBox::activated, this, stock);
    connect(CBaktyw, &QCheckBox::clicked, this, [this] {
        if (Fkontrol)
            Fkontrol->LMDIni().WriteString("PARAM", "AKTYW", CBaktyw->isChecked() ? "T" : "N");
        RefreshList();
    });
    for (QCheckBox* c : {CBmin, CBmax})
        connect(c, &QCheckBox::clicked, this, [this] { RefreshList(); });
    connect(CBdost, &QCheckBox::toggled, this, [this] { DBG->viewport()->update(); });
    connect(CBgrd, &QCheckBox::clicked, this, &TFtowar::CBgrdClick);
    connect(TVg, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* i) { TVgClick(i); });
    connect(define, &TLinkLabel::LinkClicked, this, [this] {
        if (QDialog* f = FormOrNotice("TFgrd")) {
            ShowModal(f);
            ApplyTree();
        }
    });
    connect(DBG->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        const int page = column == cKod ? 0 : column == cNazw ? 1 : column == cKat ? 2 : -1;
        if (page < 0) return;
        Esz->clear();
        if (PageSz->currentIndex() == page)
            SetSearchPage(page);
        else
            PageSz->setCurrentIndex(page);
    });
    connect(DBG->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        if (isVisible()) LayoutChanged = "T";
    });
}

TFtowar::~TFtowar() = default;

int TFtowar::PriceLevel() const { return std::clamp(CBrc->currentIndex() + 1, 1, 4); }
int TFtowar::PriceKind() const { return std::max(CBce->currentIndex(), 0); }

int TFtowar::SearchModeOfPage() const {
    return dane ? dane->SearchMode(PageSz->currentIndex()) : 1;
}

GoodsRegisterFilter TFtowar::CurrentFilter() const {
    GoodsRegisterFilter f;
    f.tab = std::max(TabC->currentIndex(), 0);
    f.searchPage = std::max(PageSz->currentIndex(), 0);
    f.searchMode = SearchModeOfPage();
    f.searchText = Esz->text();
    if (CBgr->currentIndex() > 0) f.group = CBgr->currentText();
    if (CBprod->currentIndex() > 0) f.producer = CBprod->currentText();
    if (CBm->currentIndex() > 0) f.warehouse = CBm->currentText();
    f.stockOn = CBzer->isChecked();
    f.stockOperator = CBwm->currentText();
    f.stockValue = VariantToInt(Ewm->text());
    f.belowMinimum = CBmin->isChecked();
    f.aboveMaximum = CBmax->isChecked();
    f.activeOnly = CBaktyw->isChecked();
    for (int r = 0; r < SGp->rowCount() && r < 3; ++r) {
        const QTableWidgetItem* v = SGp->item(r, 2);
        f.features << (v ? v->text() : QString());
        const QTableWidgetItem* name = SGp->item(r, 1);
        f.featureNames << (name ? name->text() : QString());
    }
    return f;
}

void TFtowar::LoadList() {
    BusyCursorOn();
    ListSql = BuildGoodsRegisterSql(CurrentFilter());
    Model->SetQuery(ListSql.Select(), ListSql.params);
    ApplyColumnVisibility();
    const int page = PageSz->currentIndex();
    Model->SetMarkedColumn(page == 1 ? cNazw : page == 2 ? cKat : cKod);
    opened_ = true;
    setWindowTitle("Kartoteka Towarów i Usług [Magazyn]");
    // The count follows the painted first page; a typed "contains" search counts up to a cap.
    const bool searching = SearchModeOfPage() == 3 && !Esz->text().isEmpty();
    Model->CountAfterPaint(
        [this](qint64 n) {
            Lh->setText(" Magazyn  (<FONT color=\"#FF8040\"> " + TSqlRowModel::CountText(n) +
                        " </FONT>)");
            if (GoodsCount == 0 && n > 0) {
                GoodsCount = int(n);
                if (Fkontrol) Fkontrol->SaveRecordCounters();
            }
        },
        searching ? CaptionCountCap : -1);
    BusyCursorOff();
}

void TFtowar::ApplyTypedSearch() {
    typedSearch_.stop();
    const int mode = SearchModeOfPage();
    if (mode == 2 || mode == 3) {
        Refresh();
        return;
    }
    const QString text = Esz->text();
    if (text.isEmpty()) return;
    for (const QString& field : GoodsRegisterLocateFields(PageSz->currentIndex())) {
        const int r = LocateInList(*Model, ListSql, field, text);
        if (r >= 0) {
            SelectRow(r);
            return;
        }
    }
}

void TFtowar::SetSearchPage(int page) {
    if (PageSz->currentIndex() != page) {
        PageSz->setCurrentIndex(page);  // comes back here
        return;
    }
    Esz->clear();
    if (opened_) RefreshList();
}

void TFtowar::RefillDictionaryCombos() {
    if (!dane) return;
    const QString group = CBgr->currentText(), producer = CBprod->currentText();
    dane->FillDictionaryCombo(CBgr, "GT", QString(), true);
    dane->FillDictionaryCombo(CBprod, "PR", QString(), true);
    dane->FillDictionaryCombo(CBm, "MG", QString(), true);
    CBgr->setCurrentIndex(std::max(CBgr->findText(group, Qt::MatchFixedString), 0));
    CBprod->setCurrentIndex(std::max(CBprod->findText(producer, Qt::MatchFixedString), 0));
    CBm->setCurrentIndex(0);
}

void TFtowar::FillFeatureFilter() {
    SGp->setRowCount(0);
    if (!dane) return;
    for (const FeatureEntry& e : dane->LVo) {
        if (e.NrValue() != 0 || e.Nopc.isEmpty()) continue;
        const int r = SGp->rowCount();
        SGp->insertRow(r);
        SGp->setItem(r, 1, new QTableWidgetItem(e.Nopc));
        auto* value = new QTableWidgetItem(QString());
        SGp->setItem(r, 2, value);
        auto* box = new QComboBox(SGp);
        box->addItem("-->Wybierz");
        for (const FeatureEntry& v : dane->LVo)
            if (v.Nopc == e.Nopc && v.NrValue() > 0) box->addItem(v.Nwar);
        SGp->setCellWidget(r, 2, box);
        connect(box, &QComboBox::activated, this, [this, r, box] {
            SetFeatureValue(r + 1, box->currentIndex() > 0 ? box->currentText() : QString());
        });
    }
}

void TFtowar::SetFeatureValue(int row, const QString& value) {
    if (row < 1 || row > SGp->rowCount()) return;
    if (QTableWidgetItem* v = SGp->item(row - 1, 2)) v->setText(value);
    RefreshList();
}

void TFtowar::CBgrdClick() {
    if (dane) dane->SaveSetting("GRD", CBgrd->isChecked() ? "T" : "N");
    ApplyTree();
}

void TFtowar::ApplyTree() {
    PanG->setVisible(CBgrd->isChecked());
    if (!CBgrd->isChecked()) return;
    if (Fkontrol) Fkontrol->FillGoodsGroupTree(TVg, Model->Tag);
    if (TVg->topLevelItemCount() > 0) {
        QTreeWidgetItem* root = TVg->topLevelItem(0);
        const bool more = root->childCount() > 0 || TVg->topLevelItemCount() > 1;
        if (more) {
            const QSignalBlocker block(CBgr);
            CBgr->setCurrentIndex(0);
        }
    }
    FillFeatureFilter();
}

void TFtowar::TVgClick(QTreeWidgetItem* item) {
    if (!item) return;
    const int image = item->data(0, kGroupTreeImageRole).toInt();
    if (!item->parent() && image < 0) {
        CBgr->setCurrentIndex(0);
        RefreshList();
    } else if (image == 1) {
        const int at = CBgr->findText(item->text(0), Qt::MatchFixedString);
        if (at < 0) return;
        CBgr->setCurrentIndex(at);
        RefreshList();
    }
}

void TFtowar::ColourStockBox() {
    QPalette p = Ewm->palette();
    p.setColor(QPalette::Base, CBzer->isChecked() ? QColor(Qt::magenta)
                                                  : QApplication::palette(Ewm).color(QPalette::Base));
    Ewm->setPalette(p);
}

void TFtowar::ApplyColumnVisibility() {
    auto show = [this](int column, bool visible) { DBG->setColumnHidden(column, !visible); };
    const bool purchase = HasRight(RightC1, "N") && !CurrentUserRestricted;
    const int kind = PriceKind();
    const QString cdew = Setting("CDEW", "N");
    show(cObr, ShowSales);
    show(cDni, ShowSales);
    show(cNRy, TaxationForm == "3");
    show(cWal, cdew == "T");
    show(cCd, cdew == "T");
    show(cMag, MultiWarehouse == "T");
    CBm->setVisible(MultiWarehouse == "T");
    Lm->setVisible(MultiWarehouse == "T");
    show(cStan, WarehouseEnabled == "T");
    show(cCN, kind != 1);
    show(cCB, kind != 0);
    show(cCz, purchase && kind != 1);
    show(cCzB, purchase && kind != 0);
    show(cKat, Setting("NRKATVIS", "N") == "T");
    const QString catalogue = Setting("NRKAT", "Nr katalogowy");
    if (Model->Columns().value(cKat).caption != catalogue) {
        QList<TColumn> columns = Model->Columns();
        columns[cKat].caption = catalogue;
        Model->SetColumns(columns);
    }
    PageSz->setTabText(2, catalogue);
}

void TFtowar::ClearChosen() {
    ChosenId.clear();
    Kod.clear(); Mag.clear(); Nazw.clear(); JM.clear(); NVat.clear(); Pkw.clear(); Gr.clear();
    CN1 = CB1 = Cz = Vat = 0;
}

void TFtowar::FormShow() {
    showing_ = true;
    ClearChosen();
    RefillDictionaryCombos();
    CBgrd->setChecked(Setting("GRD", "N") == "T");
    ApplyTree();
    ApplyColumnVisibility();
    showing_ = false;
    Refresh();
    Esz->setFocus();
}

QVariant TFtowar::ListValue(const QString& field) const {
    const int r = CurrentRow();
    if (r < 0) return {};
    return Model->Value(r, field);
}

bool TFtowar::PickRow(const QString& id) {
    const int r = CurrentRow();
    if (r < 0) return false;
    const TSqlRow row = Model->Row(r);
    Kod = row.Str("Kod");
    Mag = row.Str("Mag");
    Nazw = row.Str("Nazw");
    JM = row.Str("JM");
    NVat = row.Str("NVat");
    Pkw = row.Str("Pkw");
    Gr = row.Str("Gr");
    CN1 = row.Float("CN1");
    CB1 = row.Float("CB1");
    Cz = row.Float("Cz");
    Vat = row.Float("Vat");
    return !id.isEmpty();
}

void TFtowar::ActionClick(const QString& code, const QString& id) {
    if (code == "W" + ActionKind) {
        TListWindow::ActionClick(code, id);
        return;
    }
    if (code == "TNOWY") {
        AddClick();
        return;
    }
    if ((code == "TEDYT" || code == "TKLONUJ" || code == "Z" + ActionKind) && !id.isEmpty()) {
        QDialog* card = FormOrNotice("TFtowarAdd");
        if (!card) return;
        SetField(card, "OpenMode", code == "TKLONUJ" ? "K" : "E");
        SetField(card, "RecordID", id);
        if (ShowModal(card) == QDialog::Accepted) {
            RefreshList();
            LocateIdInList(*Model, ListSql, Field(card, "RecordID").toString());
        }
        return;
    }
    if (code == "U" + ActionKind) {
        FormOrNotice("TFtowarDelete");  // deletion belongs to the register operations
        return;
    }
    const QString form = FormOfOperation(code);
    if (form.isEmpty()) return;
    if (QDialog* f = FormOrNotice(form)) {
        ShowModal(f);
        RefreshList();
    }
}

void TFtowar::AddClick() {
    QDialog* card = FormOrNotice("TFtowarAdd");
    if (!card) return;
    SetField(card, "OpenMode", "N");
    SetField(card, "RecordID", QString());
    if (ShowModal(card) != QDialog::Accepted) return;
    RefreshList();
    const int r = LocateIdInList(*Model, ListSql, Field(card, "RecordID").toString());
    if (r >= 0) SelectRow(r);
}

bool TFtowar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Esz && event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            ApplyTypedSearch();
            Esz->selectAll();
            DBG->setFocus();
            return true;
        }
    }
    return TListWindow::eventFilter(watched, event);
}

void TFtowar::keyPressEvent(QKeyEvent* event) {
    const int k = event->key();
    if (event->modifiers() == Qt::NoModifier && (k == Qt::Key_Up || k == Qt::Key_Down)) {
        DBG->setFocus();
        return;
    }
    // A letter, digit, blank, "-" or "." typed where no box takes it starts a search.
    const QString t = event->text();
    if (t.size() == 1 && (t[0].isLetterOrNumber() || t == " " || t == "-" || t == ".") &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        Esz->setFocus();
        if (Esz->text().isEmpty()) {
            Esz->setText(t);
            if (Setting("ENTER", "N") != "T") typedSearch_.start(SearchDelayMs);
        }
        Esz->setCursorPosition(std::min<int>(20, Esz->text().size()));
        return;
    }
    TListWindow::keyPressEvent(event);
}

void TFtowar::done(int result) {
    typedSearch_.stop();
    if (LayoutChanged == "T") SaveLayout();
    if (dane && PageSz->currentIndex() != VariantToInt(Setting("KAIDX", "0")))
        dane->SaveSetting("KAIDX", QString::number(PageSz->currentIndex()));
    if (result != QDialog::Accepted) ClearChosen();
    TListWindow::done(result);
}

void TFtowar::SetFont(int size) {
    FontSize = size < 8 ? 8 : size;
    QFont f = DBG->font();
    if (FontSize == 9 || FontSize == 10) {
        f.setFamily("Arial");
        f.setPointSize(FontSize);
    } else {
        FontSize = 8;
        f.setFamily("Sans Serif");
        f.setPointSize(8);
    }
    DBG->setFont(f);
    const QList<QAction*> items = pmCZ->actions();
    for (int i = 0; i < items.size(); ++i) items[i]->setChecked(i == FontSize - 8);
}

void TFtowar::SaveLayout() {
    if (!Fkontrol) return;
    QString text;
    for (int c = 0; c < Model->Columns().size(); ++c)
        text += MakeTag(QString::number(DBG->columnWidth(c)), Model->Columns()[c].field.toUpper());
    text += MakeTag(QString::number(FontSize), "RCZ");
    Fkontrol->LMDIni().WriteString("PARAM", "KARTM", text);
    LayoutChanged = "N";
}

void TFtowar::LoadLayout() {
    QString text = Fkontrol ? Fkontrol->LMDIni().ReadString("PARAM", "KARTM", "") : QString();
    if (!text.isEmpty()) {
        for (int c = 0; c < Model->Columns().size(); ++c) {
            bool ok = false;
            const int w = TakeTagValue(text, Model->Columns()[c].field.toUpper()).toInt(&ok);
            if (ok && w > 0) DBG->setColumnWidth(c, w);
        }
    }
    SetFont(TakeTagValue(text, "RCZ").toInt());
    LayoutChanged = "N";
}

}  // namespace trovela
