/*
 * Runs the goods register: a filtered grid of goods with a group tree, detail pages, printing,
 * export and the operations on a row. CurrentFilter collects the state of the filter widgets,
 * LoadList turns it into ListSql and gives it to the model, and locating, summing, printing and
 * exporting use that same ListSql, so they need a loaded list (opened_). Moving the row or
 * reloading refreshes the information panel and the detail page in front. Links and menu items
 * meet in ActionClick. While showing_ is set, tab changes start no reload; while DetailsEnabled is
 * false, the detail pages are not read.
 */
#include "goods/TFtowar.h"

#include <QApplication>
#include <QDate>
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
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTabBar>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/GridExport.h"
#include "core/Ini.h"
#include "core/Kontrol.h"
#include "core/Texts.h"
#include "core/forms/CellPainting.h"
#include "core/forms/FarRowLocate.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/NumberField.h"
#include "database/Schema.h"
#include "goods/GoodsRegisterDetails.h"
#include "goods/GoodsRegisterOps.h"
#include "goods/TFpodgl.h"
#include "goods/TFtowarN.h"
#include "printing/preview/DocumentPrints.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

// The listed rows with every column of the goods row, for the sums, reports and exports over them
// (the list itself reads the columns it shows).
QString EveryColumnSelect(GoodsListSql list) {
    // The list is taken by value, so widening the columns here leaves the caller's ListSql as the
    // grid uses it.
    list.columns = "*";
    return list.Select();
}

// Grid columns, in the order of the register.
enum Col {
    // These numbers index the columns given to SetColumns, for hiding, delegates, marking and
    // header clicks. A column added or moved in one place must be added or moved in the other, or
    // the wrong column is hidden or painted.
    cTU, cKod, cNazw, cMag, cStan, cObr, cDni, cCN, cCB, cWal, cKat, cGr, cNVat, cJM, cPr, cPkw,
    cCz, cCzB, cNRy, cCd, cDwaz, cCount
};

constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;

// Paints the kind marker of column "TU".
// The cell itself is drawn by the grid's own delegate (which keeps its laid-out texts).
class TKindDelegate : public QStyledItemDelegate {
public:
    TKindDelegate(TSqlRowModel* model, QAbstractItemDelegate* cell, QObject* parent)
        : QStyledItemDelegate(parent), model_(model), cell_(cell) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        cell_->paint(p, option, index);
        // A row whose look holds no colour gives an invalid QColor, and the cell stays as the
        // inner delegate drew it. A valid colour fills the whole cell, over the selection too.
        const QColor c = model_->Look(index.row(), index.column()).value<QColor>();
        if (c.isValid()) p->fillRect(option.rect, c);
    }

private:
    // Both pointers are borrowed and never deleted here, so the model and the grid's delegate must
    // live as long as this one paints.
    TSqlRowModel* model_;
    QAbstractItemDelegate* cell_;
};

// The stock markers of a row of goods (the stock column's look): above the maximum, below the
// minimum, reserved stock.
enum StockMark { AboveMaximum = 1, BelowMinimum = 2, Reserved = 4 };
int StockMarks(const TSqlRow& r) {
    // Marks are for rows of kind "T" alone. A limit of 0 counts as not set. Stock 12 with a
    // maximum of 10, no minimum and 3 reserved gives 1 | 4 = 5, so the cell gets the upward
    // triangle and the square.
    if (r.Str("TU") != "T") return 0;
    const double stan = r.Float("STAN");
    int marks = 0;
    if (r.Float("smax") > 0 && stan > r.Float("smax")) marks |= AboveMaximum;
    if (r.Float("smin") > 0 && stan < r.Float("smin")) marks |= BelowMinimum;
    if (r.Float("Rez") > 0) marks |= Reserved;
    return marks;
}

// Draws the stock markers of goods over the cell as the grid's own delegate draws it.
class TStockDelegate : public QStyledItemDelegate {
public:
    TStockDelegate(TSqlRowModel* model, QAbstractItemDelegate* cell, QObject* parent)
        : QStyledItemDelegate(parent), model_(model), cell_(cell) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        cell_->paint(p, option, index);
        const int marks = model_->Look(index.row(), index.column()).toInt();
        if (marks == 0) return;
        const QPoint at = option.rect.topLeft() + QPoint(1, 1);
        // Draws an 8 pixel triangle at the cell's upper left corner, with its tip at the top or at
        // the bottom.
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
        // The triangles change brush and pen; without save and restore the change would carry over
        // to cells painted later with the same painter.
        p->save();
        if (marks & AboveMaximum) triangle(true, Qt::red);
        if (marks & BelowMinimum) triangle(false, Qt::blue);
        // Starts 16 pixels to the right, clear of the 8 pixel triangle, so a cell can show both.
        if (marks & Reserved) p->fillRect(QRect(at + QPoint(16, 0), QSize(8, 8)), QColor(0xFF, 0x80, 0x40));
        p->restore();
    }

private:
    TSqlRowModel* model_;
    QAbstractItemDelegate* cell_;
};

// The first argument of each link is the code ActionClick receives. A code that has neither a
// branch there nor a line in FormOfOperation does nothing when clicked.
QString OperationsHtml() {
    const QString br = "<br>";
    return "<b> Operacje</b><br>" + HtmlLink("TNOWY", "F5-Dodaj nowy") + br +
           HtmlLink("TKLONUJ", "Sklonuj") + br + HtmlLink("TEDYT", "Zmień") + br +
           HtmlLink("TUSUN", "Usuń") + br + "<b>Drukuj :</b> " +
           HtmlLink("DRUK", "Kartotekę Magazynową") + br + HtmlLink("DRUKETY", "Etykiety towarów") +
           br + "<b>Export  :</b> " + HtmlLink("EX", "Do Excela,   OpenOffice") + br +
           HtmlLink("EXIM", "<FONT color=\"#FF8040\">Export -  Import</FONT> do pliku ") + br +
           "<b>Ceny :</b> " + HtmlLink("CEN", "Utwórz Cennik") + br +
           HtmlLink("ZACEN", "Masowa zmiana   cen") + br +
           "<b>Zaawansowane :</b> " + HtmlLink("GRUPY", "Definiuj drzewko grup") + br +
           HtmlLink("KPL", "Kompletuj towar") + br + HtmlLink("DST", "Pokaż dostępność") +
           "<br><b> Operacje zaawansowane</b><br>" + HtmlLink("OBROT", "Stany i Obroty") + br +
           HtmlLink("STADZ", "Stan na Dzień") + br + HtmlLink("CECHY", "Definiowanie cech");
}

// The screens the operations open, by their link codes.
QString FormOfOperation(const QString& code) {
    // Several codes may open one screen, as "ETYTOW" from the menu and "DRUKETY" from the links
    // do. An unknown code answers an empty name, on which ActionClick stops.
    if (code == "ZACEN") return "TFcenniktow";
    if (code == "OBROT") return "TFobrot";
    if (code == "STADZ") return "TFStanDz";
    if (code == "ETYTOW" || code == "DRUKETY") return "TFetykietyT";
    if (code == "OBROTCW") return "TFobrotCW";
    if (code == "CEN") return "TFCen";
    if (code == "KPL") return "TFkplAdd";
    if (code == "INW") return "TFinw";
    if (code == "DOWM") return "TFDowM";
    if (code == "GRUPY") return "TFgrd";
    if (code == "CECHY") return "TFopcjeDef";
    return {};
}

// The screen of the class, or the "not available" notice when this build has none.
QDialog* FormOrNotice(const QString& name) {
    // Asked before EnsureForm, so a missing screen ends in a notice and a null pointer. Callers
    // test for null and need no message of their own.
    if (!IsFormRegistered(name)) {
        ShowNotice(NotAvailableText(name));
        return nullptr;
    }
    return EnsureForm(name);
}

QString Setting(const QString& key, const QString& def) {
    // The default also stands in for a stored but empty text. An empty "NRKAT" therefore still
    // gives the caption "Nr katalogowy", and callers cannot tell an empty setting from a missing
    // one.
    if (!dane || !dane->HasSetting(key)) return def;
    const QString v = dane->Text(key);
    return v.isEmpty() ? def : v;
}

}  // namespace

// Later tests win: a row with "T" and "W" gets AccentColour, not red. If nothing matches, the
// colour stays invalid and the kind cell is left unpainted.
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
    // A result below 1 is shown as an empty cell; 12 is shown as "( 12 )".
    return n >= 1 ? "( " + QString::number(n) + " )" : QString();
}

// The order of the steps matters. Columns come before the delegates and LoadLayout, the second
// filter row before BuildPanels, which looks for it, and the starting values before the
// connections, so setting them does not start a reload.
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
    // Answers the label with the box, because the warehouse filter has to hide both when there is
    // a single warehouse.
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
    // Four levels at most, matching PriceLevel, which turns the index into 1 to 4 and so into the
    // column names CN1 to CN4 and CB1 to CB4.
    CBrc->addItems(PriceLevelNames().mid(0, 4));
    filters->addStretch(1);
    // This row, the second one and the tabs go in at 2, 3 and 4 one after another, which keeps
    // them in that order.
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
    // The sizes must stay in this order without gaps: SetFont ticks the menu entry at position
    // size - 8.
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
    // Looks for the row that holds the grid instead of trusting a fixed position, so the tree
    // panel lands to the left of the grid wherever the base window put it.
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
    // Column 0 is a narrow margin, column 1 the feature's name and column 2 the chosen value;
    // CurrentFilter reads the last two.
    SGp->setColumnWidth(0, 12);
    treeBox->addWidget(SGp, 1);
    PanG->setMinimumWidth(220);
    PanG->hide();
    if (middle) middle->insertWidget(0, PanG);

    Aoper->setText(OperationsHtml());
    Aoper->show();

    // One entry for each column of Col, in the same order. A "text" function gets the whole row
    // and can combine fields, a "format" function gets the column's own value, and "look" passes
    // the delegates a colour or a set of marks.
    SetColumns({
        {.field = "TU", .caption = "TU", .width = 6, .text = [](const TSqlRow&) { return QString(); },
         .look = [](const TSqlRow& r) { return QVariant(GoodsKindColour(r.Str("TU"), r.Str("WG"))); }},
        {.field = "Kod", .caption = "Kod towaru", .width = 110},
        {.field = "Nazw", .caption = "Nazwa towaru", .width = 300,
         .format = [](const QVariant& v) { return LineBreaksToSpaces(v.toString()); }},
        {.field = "Mag", .caption = "Mag", .width = 36},
        {.field = "STAN", .caption = "Stan", .width = 70, .align = kRight,
         .text = [this](const TSqlRow& r) {
             // With the availability box ticked, the reserved quantity is taken off: stock 10 with
             // 3 reserved appears as "( 7 )". The brackets tell it from plain stock.
             if (CBdost->isChecked())
                 return "( " + FormatQuantity(r.Float("STAN") - r.Float("Rez")) + " )";
             return FormatQuantity(r.Value("STAN"));
         },
         .look = [](const TSqlRow& r) { return QVariant(StockMarks(r)); }},
        {.field = "Obr", .caption = "Sprzedano", .width = 65, .align = kRight,
         .text = [](const TSqlRow& r) {
             // -1 stands for no sales figure and is left blank; 0 is a real result and is shown.
             return r.Float("Obr") == -1 ? QString() : FormatQuantity(r.Value("Obr"));
         }},
        {.field = "UZ", .caption = "Zapas (dni)", .width = 65, .align = kRight,
         .text = [this](const TSqlRow& r) {
             return StockDaysText(r.Float("STAN"), r.Float("Obr"), SalesDays);
         }},
        {.field = "CN1", .caption = "Cena Netto", .width = 70, .align = kRight,
         .text = [this](const TSqlRow& r) {
             // The column keeps the field CN1 but reads the chosen level, so level 3 shows CN3
             // without a new set of columns. The gross column does the same with CB.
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
    DBG->setItemDelegateForColumn(cTU, new TKindDelegate(Model, DBG->itemDelegate(), this));
    DBG->setItemDelegateForColumn(cStan, new TStockDelegate(Model, DBG->itemDelegate(), this));

    // Must follow the insertion of the second filter row, since the sales box and the menu button
    // are placed relative to BFont in it.
    BuildPanels();

    // The starting state of the filters.
    startPage_ = std::clamp(VariantToInt(Setting("KAIDX", "0")), 0, 2);
    // Set before currentChanged is connected, so restoring the page neither clears the search text
    // nor loads the list.
    PageSz->setCurrentIndex(startPage_);
    // The stored letter is the opposite of the box: "N" means ticked. The handler of the box
    // writes it the same way round.
    CBzer->setChecked(Setting("ZEROWE", "T") == "N");
    ColourStockBox();
    CBce->setCurrentIndex(Setting("NB", "") == "B" ? 1 : 0);
    CBaktyw->setChecked(Fkontrol ? Fkontrol->LMDIni().ReadString("PARAM", "AKTYW", "T") == "T"
                                 : true);
    // Comes after SetColumns, because the saved widths are matched to the columns by field name.
    LoadLayout();

    // A reload keeps a far row by counting the rows before it, not by reading up to it.
    SetFarRowLocator(this, [this](const QString& id) { return LocateIdInList(*Model, ListSql, id); });

    // Typing searches at every change of the text (each search is one or two indexed reads), unless
    // the setting ENTER keeps the search for the Enter key.
    connect(Esz, &QLineEdit::textEdited, this, [this] {
        if (Setting("ENTER", "N") != "T") ApplyTypedSearch();
    });
    connect(TabC, &QTabBar::currentChanged, this, [this] {
        // FormShow sets showing_ while it prepares the window and loads the list once at its end;
        // a reload from here in between would be wasted.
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
        // The tree is filled again however the group screen was closed, so it shows the groups as
        // they are now.
        if (QDialog* f = FormOrNotice("TFgrd")) {
            ShowModal(f);
            ApplyTree();
        }
    });
    connect(DBG->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        // Code, name and catalogue number are the columns with a search page of their own; a click
        // on another header changes nothing.
        const int page = column == cKod ? 0 : column == cNazw ? 1 : column == cKat ? 2 : -1;
        if (page < 0) return;
        Esz->clear();
        // A tab bar sends no signal when its current page is set again, so the reload has to be
        // asked for directly in that case.
        if (PageSz->currentIndex() == page)
            SetSearchPage(page);
        else
            PageSz->setCurrentIndex(page);
    });
    connect(DBG->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        // Widths set while the window is still hidden come from the constructor and LoadLayout.
        // Once it is visible a change marks the layout for saving in done.
        if (isVisible()) LayoutChanged = "T";
    });
}

TFtowar::~TFtowar() = default;

// Index 0 is level 1 and index 3 is level 4. With nothing selected the index is -1, which the
// clamp turns into level 1.
int TFtowar::PriceLevel() const { return std::clamp(CBrc->currentIndex() + 1, 1, 4); }
// 0 shows net prices, 1 gross and 2 both, in the order of the CBce items; no selection counts as
// net.
int TFtowar::PriceKind() const { return std::max(CBce->currentIndex(), 0); }

int TFtowar::SearchModeOfPage() const {
    // Mode 1 moves the cursor to the typed text without filtering; 2 and 3 put the text into the
    // query. Without dane the page only locates.
    return dane ? dane->SearchMode(PageSz->currentIndex()) : 1;
}

GoodsRegisterFilter TFtowar::CurrentFilter() const {
    GoodsRegisterFilter f;
    f.tab = std::max(TabC->currentIndex(), 0);
    f.searchPage = std::max(PageSz->currentIndex(), 0);
    f.searchMode = SearchModeOfPage();
    f.searchText = Esz->text();
    // Entry 0 of these boxes sets no condition, so the field of the filter stays empty; the same
    // goes for producer and warehouse.
    if (CBgr->currentIndex() > 0) f.group = CBgr->currentText();
    if (CBprod->currentIndex() > 0) f.producer = CBprod->currentText();
    if (CBm->currentIndex() > 0) f.warehouse = CBm->currentText();
    f.stockOn = CBzer->isChecked();
    f.stockOperator = CBwm->currentText();
    f.stockValue = VariantToInt(Ewm->text());
    f.belowMinimum = CBmin->isChecked();
    f.aboveMaximum = CBmax->isChecked();
    f.activeOnly = CBaktyw->isChecked();
    // At most three features reach the query. A value and its name are added in the same pass, so
    // the two lists keep the same length and order, and a feature without a choice adds an empty
    // value.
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
    // ListSql is replaced before the model gets its query, so whatever locates or sums afterwards
    // works on the list now shown.
    ListSql = BuildGoodsRegisterSql(CurrentFilter());
    Model->SetQuery(ListSql.Select(), ListSql.params);
    ApplyColumnVisibility();
    const int page = PageSz->currentIndex();
    // The marked column follows the search page: name for page 1, catalogue number for page 2,
    // otherwise the code.
    Model->SetMarkedColumn(page == 1 ? cNazw : page == 2 ? cKat : cKod);
    // From here on ListSql is usable; SumList, PrintSheet, ExportList and SalesToggled load the
    // list first if this is not set.
    opened_ = true;
    setWindowTitle("Kartoteka Towarów i Usług [Magazyn]");
    // The count follows the painted first page; a typed "contains" search counts up to a cap.
    const bool searching = SearchModeOfPage() == 3 && !Esz->text().isEmpty();
    // A list not filtered by the typed text is where far rows are located: the positions of its
    // order are read after the first page and its count are painted, so that the first locate
    // does not wait for them.
    const bool whole = Esz->text().isEmpty() || SearchModeOfPage() == 1;
    // The callback runs after LoadList has returned, so "whole" is captured by value. A limit of
    // -1 goes with every list except a mode 3 search with text, and an empty function as the last
    // argument goes with a list filtered by the typed text.
    Model->CountAfterPaint(
        [this, whole](qint64 n) {
            Lh->setText(" Magazyn  (<FONT color=\"#FF8040\"> " + TSqlRowModel::CountText(n) +
                        " </FONT>)");
            // The stored counter is filled from the list only while it is still 0; a list without
            // rows leaves it alone.
            if (GoodsCount == 0 && n > 0) {
                GoodsCount = int(n);
                if (Fkontrol) Fkontrol->SaveRecordCounters();
            }
            if (whole) PrepareOrderedPositions(ListSql, Model->Tag);
        },
        searching ? CaptionCountCap : -1,
        // The whole list is counted from the positions of its order, kept for the far locates.
        whole ? std::function<qint64()>([list = ListSql, tag = Model->Tag] {
            // The query and tag were copied into the function, so a later LoadList that replaces
            // ListSql does not change what this count reads.
            return OrderedRowCount(list, tag);
        })
              : std::function<qint64()>());
    BusyCursorOff();
}

void TFtowar::ApplyTypedSearch() {
    const int mode = SearchModeOfPage();
    // In the filtering modes the text is part of the query, so the list is loaded anew; clearing
    // the box brings the unfiltered list back the same way.
    if (mode == 2 || mode == 3) {
        Refresh();
        return;
    }
    const QString text = Esz->text();
    if (text.isEmpty()) return;
    // The fields of the page are tried in turn and the first hit wins. When none matches, the
    // cursor stays where it was.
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
        // Changing the tab calls this method again through currentChanged, now with the page
        // already current. Returning here keeps the clearing and the reload from being done twice.
        PageSz->setCurrentIndex(page);  // comes back here
        return;
    }
    // clear() does not send textEdited, so no search starts from it and the single reload below is
    // enough.
    Esz->clear();
    if (opened_) RefreshList();
}

void TFtowar::RefillDictionaryCombos() {
    if (!dane) return;
    // The choices are remembered by text, since filling the boxes again may move an entry to
    // another index.
    const QString group = CBgr->currentText(), producer = CBprod->currentText();
    dane->FillDictionaryCombo(CBgr, "GT", QString(), true);
    dane->FillDictionaryCombo(CBprod, "PR", QString(), true);
    dane->FillDictionaryCombo(CBm, "MG", QString(), true);
    // The match ignores case. An entry that is gone gives -1, which becomes 0, the entry without a
    // condition. The boxes react to activated, which setting an index does not send, so nothing is
    // reloaded here.
    CBgr->setCurrentIndex(std::max(CBgr->findText(group, Qt::MatchFixedString), 0));
    CBprod->setCurrentIndex(std::max(CBprod->findText(producer, Qt::MatchFixedString), 0));
    CBm->setCurrentIndex(0);
}

void TFtowar::FillFeatureFilter() {
    SGp->setRowCount(0);
    if (!dane) return;
    for (const FeatureEntry& e : dane->LVo) {
        // In dane->LVo an entry numbered 0 names a feature and the ones above 0 are its values,
        // tied to it by the same Nopc. Each named feature becomes one row.
        if (e.NrValue() != 0 || e.Nopc.isEmpty()) continue;
        const int r = SGp->rowCount();
        SGp->insertRow(r);
        SGp->setItem(r, 1, new QTableWidgetItem(e.Nopc));
        // This cell lies under the combo box and holds the value CurrentFilter reads. It starts
        // empty, which means no choice, while the box shows its prompt.
        auto* value = new QTableWidgetItem(QString());
        SGp->setItem(r, 2, value);
        auto* box = new QComboBox(SGp);
        box->addItem("-->Wybierz");
        for (const FeatureEntry& v : dane->LVo)
            if (v.Nopc == e.Nopc && v.NrValue() > 0) box->addItem(v.Nwar);
        SGp->setCellWidget(r, 2, box);
        // The row can be captured because the table is always emptied and built as a whole; a row
        // is never removed on its own.
        connect(box, &QComboBox::activated, this, [this, r, box] {
            SetFeatureValue(r + 1, box->currentIndex() > 0 ? box->currentText() : QString());
        });
    }
}

void TFtowar::SetFeatureValue(int row, const QString& value) {
    // Rows are counted from 1 here, so row 1 writes to table row 0. A row outside the table is
    // ignored without a reload.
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
    // With the panel hidden, neither the tree nor the features are read.
    if (!CBgrd->isChecked()) return;
    if (Fkontrol) Fkontrol->FillGoodsGroupTree(TVg, Model->Tag);
    if (TVg->topLevelItemCount() > 0) {
        QTreeWidgetItem* root = TVg->topLevelItem(0);
        // A lone root without children means that no groups are defined; the group box then keeps
        // its choice. Otherwise it is reset, as the tree takes over choosing the group.
        const bool more = root->childCount() > 0 || TVg->topLevelItemCount() > 1;
        if (more) {
            const QSignalBlocker block(CBgr);
            CBgr->setCurrentIndex(0);
        }
    }
    // Rebuilding the table also drops the feature values chosen before.
    FillFeatureFilter();
}

void TFtowar::TVgClick(QTreeWidgetItem* item) {
    if (!item) return;
    const int image = item->data(0, kGroupTreeImageRole).toInt();
    // The root, marked by a negative image number, removes the group condition. Image 1 marks a
    // node that stands for a group; clicks on other nodes change nothing.
    if (!item->parent() && image < 0) {
        CBgr->setCurrentIndex(0);
        RefreshList();
    } else if (image == 1) {
        const int at = CBgr->findText(item->text(0), Qt::MatchFixedString);
        // A node whose text is not in the group box cannot be filtered by, so the list stays as it
        // is.
        if (at < 0) return;
        CBgr->setCurrentIndex(at);
        RefreshList();
    }
}

void TFtowar::ColourStockBox() {
    QPalette p = Ewm->palette();
    // The plain colour is taken from the application's palette and not from the box, whose own
    // palette may still hold the magenta.
    p.setColor(QPalette::Base, CBzer->isChecked() ? QColor(Qt::magenta)
                                                  : QApplication::palette(Ewm).color(QPalette::Base));
    Ewm->setPalette(p);
}

void TFtowar::ApplyColumnVisibility() {
    auto show = [this](int column, bool visible) { DBG->setColumnHidden(column, !visible); };
    // Purchase prices need the right RightC1 and a user who is not restricted; both purchase
    // columns depend on this, whatever price kind is chosen.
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
    // Net is hidden for kind 1 and gross for kind 0, so kind 2 leaves both. The purchase columns
    // below follow the same rule.
    show(cCN, kind != 1);
    show(cCB, kind != 0);
    show(cCz, purchase && kind != 1);
    show(cCzB, purchase && kind != 0);
    show(cKat, Setting("NRKATVIS", "N") == "T");
    const QString catalogue = Setting("NRKAT", "Nr katalogowy");
    // The whole column set has to be handed over to change one caption, so it is done only when
    // the configured text differs from the one shown.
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
    // Filling the boxes and the tree must not start reloads; one Refresh follows when the state is
    // complete. Keep the flag's reset before that call.
    showing_ = true;
    ClearChosen();
    RefillDictionaryCombos();
    // setChecked does not send clicked, so CBgrdClick does not run, the setting is not written
    // back and the tree is applied by hand.
    CBgrd->setChecked(Setting("GRD", "N") == "T");
    ApplyTree();
    ApplyColumnVisibility();
    showing_ = false;
    Refresh();
    Esz->setFocus();
}

QVariant TFtowar::ListValue(const QString& field) const {
    const int r = CurrentRow();
    // Without a current row the answer is an invalid QVariant, which reads as an empty text or 0.
    if (r < 0) return {};
    return Model->Value(r, field);
}

bool TFtowar::PickRow(const QString& id) {
    const int r = CurrentRow();
    if (r < 0) return false;
    // Copies the row into the fields the opener reads after the window closes. The prices come
    // from CN1 and CB1 even when another level is displayed. With an empty id the fields are
    // filled but the pick is still refused.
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
    // Picking a row is left to the base window; the codes below belong to this register.
    if (code == "W" + ActionKind) {
        TListWindow::ActionClick(code, id);
        return;
    }
    if (code == "TNOWY") {
        AddClick();
        return;
    }
    if (code == "TEDYT" || code == "TKLONUJ" || code == "Z" + ActionKind) {
        // Cloning makes a new card and so asks for RightK2, as AddClick does; editing asks for
        // RightK3. Without a row there is nothing to open.
        if (!HasRight(code == "TKLONUJ" ? RightK2 : RightK3) || id.isEmpty()) return;
        QDialog* card = FormOrNotice("TFtowarAdd");
        if (!card) return;
        SetField(card, "OpenMode", code == "TKLONUJ" ? "K" : "E");
        SetField(card, "RecordID", id);
        if (ShowModal(card) == QDialog::Accepted) {
            RefreshList();
            // The id is read back from the card instead of reusing the one passed in, and the row
            // is looked for after the reload. If the filters leave the saved goods out, no row is
            // found and the cursor is not moved.
            const int r = LocateIdInList(*Model, ListSql, Field(card, "RecordID").toString());
            if (r >= 0) SelectRow(r);
            if (code == "TKLONUJ") UpdateGoodsCount();
        }
        return;
    }
    if (code == "U" + ActionKind || code == "TUSUN") {
        DeleteGoods();
        return;
    }
    if (code == "DRUK") {
        // Opens the panel with the price choices; the printing itself starts from its button. The
        // print and export panels replace each other, so at most one of them stays open after
        // either link.
        PanE->hide();
        PanDru->show();
        return;
    }
    if (code == "EX") {
        PanDru->hide();
        PanE->show();
        return;
    }
    if (code == "DST") {
        // Turns the box over; the text function of the stock column reads its state.
        CBdost->setChecked(!CBdost->isChecked());
        RefreshList();
        return;
    }
    // The exchange window and the price import are the main window's commands.
    if (code == "EXIM" || code == "IMPCEN") {
        QString argument;
        CommandContext ctx{argument, DispatchHooks};
        // "EXIM" is sent on under the code "WYMDAPL", while "IMPCEN" keeps its own. The list is
        // reloaded afterwards whatever the command did.
        DispatchCommand(ctx, code == "EXIM" ? QString("WYMDAPL") : code);
        RefreshList();
        return;
    }
    const QString form = FormOfOperation(code);
    if (form.isEmpty()) return;
    if (QDialog* f = FormOrNotice(form)) {
        // "KPL" is the one screen of this group that is told its mode before it opens. The list is
        // read again after any of them, as they can change goods, however they were closed.
        if (code == "KPL") SetField(f, "OpenMode", "N");
        ShowModal(f);
        RefreshList();
    }
}

void TFtowar::AddClick() {
    if (!HasRight(RightK2)) return;
    QDialog* card = FormOrNotice("TFtowarAdd");
    if (!card) return;
    SetField(card, "OpenMode", "N");
    // The empty id goes with mode "N", so an id set by an earlier edit is not carried into a new
    // card.
    SetField(card, "RecordID", QString());
    if (ShowModal(card) != QDialog::Accepted) return;
    RefreshList();
    const int r = LocateIdInList(*Model, ListSql, Field(card, "RecordID").toString());
    if (r >= 0) SelectRow(r);
    RefillDictionaryCombos();
    UpdateGoodsCount();
}

bool TFtowar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Esz && event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        // Enter searches even when typing already does. Returning true keeps the key from going on
        // to the field and the dialog; the text is selected so that the next one typed replaces
        // it.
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
    // The first arrow key pressed outside the grid only moves the focus there; the row changes
    // from the next one.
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
            // setText does not send textEdited, so the search that typing would start has to be
            // called here, under the same "ENTER" setting.
            if (Setting("ENTER", "N") != "T") ApplyTypedSearch();
        }
        Esz->setCursorPosition(std::min<int>(20, Esz->text().size()));
        return;
    }
    TListWindow::keyPressEvent(event);
}

void TFtowar::done(int result) {
    if (LayoutChanged == "T") SaveLayout();
    // The page is written only when it differs from the stored one, which spares a write at an
    // ordinary close.
    if (dane && PageSz->currentIndex() != VariantToInt(Setting("KAIDX", "0")))
        dane->SaveSetting("KAIDX", QString::number(PageSz->currentIndex()));
    // After a cancel the opener must not find a row picked earlier, so the fields are emptied
    // before the base window finishes.
    if (result != QDialog::Accepted) ClearChosen();
    TListWindow::done(result);
}

void TFtowar::SetFont(int size) {
    FontSize = size < 8 ? 8 : size;
    QFont f = DBG->font();
    // Sizes other than 9 and 10 end as 8 with the sans serif font: 12 becomes 8, and so does the 0
    // that LoadLayout passes when nothing is saved.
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
    // Each width is tagged with its field name in capitals, so 110 for "Kod" is stored under KOD
    // and still fits after columns are reordered. A renamed field loses its saved width.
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
            // A missing or zero width is passed over and the column's default stays. Qt reports 0
            // for a hidden column, so this also keeps such a column from coming back with no
            // width.
            if (ok && w > 0) DBG->setColumnWidth(c, w);
        }
    }
    // Text that is no number converts to 0, which SetFont turns into size 8.
    SetFont(TakeTagValue(text, "RCZ").toInt());
    LayoutChanged = "N";
}

// ---- the register's operations and detail pages

namespace {

// Makes the read-only grids of the detail pages. The widths are applied from the first column on,
// so a shorter list leaves the remaining columns at their default.
QTableWidget* MakeGrid(QWidget* parent, const char* name, const QStringList& titles,
                       const QList<int>& widths) {
    auto* g = new QTableWidget(0, int(titles.size()), parent);
    g->setObjectName(name);
    g->setHorizontalHeaderLabels(titles);
    for (int c = 0; c < widths.size(); ++c) g->setColumnWidth(c, widths[c]);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->verticalHeader()->hide();
    g->verticalHeader()->setDefaultSectionSize(18);
    g->setMinimumHeight(40);
    return g;
}

// The table takes over the new item and drops the one that was in the cell, so a cell can be
// filled again without clearing it.
void SetCell(QTableWidget* g, int r, int c, const QString& text, bool right = false) {
    auto* item = new QTableWidgetItem(text);
    if (right) item->setTextAlignment(kRight);
    g->setItem(r, c, item);
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

}  // namespace

void TFtowar::BuildPanels() {
    // The sales of the last days and the functions menu, in the second filter row.
    QHBoxLayout* second = nullptr;
    // The row is a local of the constructor, so it is found again through BFont, which stands in
    // it.
    for (int i = 0; i < Body->count() && !second; ++i) {
        auto* l = qobject_cast<QHBoxLayout*>(Body->itemAt(i)->layout());
        if (l && l->indexOf(BFont) >= 0) second = l;
    }
    CBobr = new QCheckBox("Sprzedaż za", this);
    CBobr->setObjectName("CBobr");
    Edni = new QSpinBox(this);
    Edni->setObjectName("Edni");
    Edni->setRange(1, 36500);
    Edni->setValue(SalesDays);
    Bsum = MakeButton(this, "Bsum", "Funkcje");
    pmF = new QMenu(Bsum);
    Bsum->setMenu(pmF);
    if (second) {
        // BFont follows a stretch. With BFont at 8 and the stretch at 7, the box goes in at 7, the
        // number at 8 and the word "dni" at 9, all before the stretch, which is now at 10. BFont
        // has moved to 11, so its index is asked for again to put the menu button right before it.
        const int at = second->indexOf(BFont);
        second->insertWidget(at - 1, CBobr);
        second->insertWidget(at, Edni);
        second->insertWidget(at + 1, new QLabel("dni", this));
        second->insertWidget(second->indexOf(BFont), Bsum);
    }
    connect(CBobr, &QCheckBox::clicked, this, &TFtowar::SalesToggled);
    auto item = [this](const QString& text, std::function<void()> action) {
        connect(pmF->addAction(text), &QAction::triggered, this, std::move(action));
    };
    // The code is fixed when the menu is built, but the goods id is read when the entry is
    // clicked, so it belongs to the row current at that moment.
    auto run = [this](const QString& code) { return [this, code] { ActionClick(code, CurrentId()); }; };
    item("Dodaj nowy towar / usługę", run("TNOWY"));
    item("Sumuj Kartotekę", [this] {
        // Page 1 is the sums page, which LoadPageInFront does not fill, so the summing is started
        // explicitly.
        PageO->setCurrentIndex(1);
        SumList();
    });
    item("Drukuj Kartotekę", run("DRUK"));
    item("Pokaż Stan na dzień", run("STADZ"));
    item("Stany i Obroty wg Cen Średnioważonych", run("OBROTCW"));
    item("Analizuj Dowody Magazynowe", run("DOWM"));
    item("Pokaż Sprzedaż i Zapasy", [this] {
        // Changing the box from code does not send clicked, hence the direct call of SalesToggled.
        CBobr->setChecked(!CBobr->isChecked());
        SalesToggled();
    });
    item("Inwentaryzacja", run("INW"));
    item("Tworzenie Cenników", run("CEN"));
    item("Masowa zmiana Cen", run("ZACEN"));
    item("Import cen z pliku", run("IMPCEN"));
    item("Drukuj Etykiety", run("ETYTOW"));

    // The print and export panels, above the detail pages.
    auto* panels = new QHBoxLayout;
    auto closeLink = [this](QWidget* panel, QHBoxLayout* row) {
        auto* l = new TLinkLabel(HtmlLink("X", "zamknij"), panel);
        row->addWidget(l);
        connect(l, &TLinkLabel::LinkClicked, panel, &QWidget::hide);
    };
    PanDru = new QWidget(this);
    PanDru->setObjectName("PanDru");
    auto* dru = new QHBoxLayout(PanDru);
    dru->setContentsMargins(2, 0, 2, 0);
    dru->addWidget(new QLabel("<b>Drukuj kartotekę</b>", PanDru));
    auto radio = [&](const char* name, const QString& text) {
        auto* r = new QRadioButton(text, PanDru);
        r->setObjectName(name);
        dru->addWidget(r);
        return r;
    };
    Rz = radio("Rz", "w cenie zakupu NETTO");
    Rn = radio("Rn", "w cenie sprzedaży NETTO");
    Rb = radio("Rb", "w cenie sprzedaży BRUTTO");
    Rc = radio("Rc", "w cenie zakupu BRUTTO");
    Ro = radio("Ro", "Bilans Otwarcia");
    Rz->setChecked(true);
    BWydruk = MakeButton(PanDru, "BWydruk", "Wydruk");
    dru->addWidget(BWydruk);
    closeLink(PanDru, dru);
    PanDru->hide();
    connect(BWydruk, &QPushButton::clicked, this, &TFtowar::PrintSheet);

    PanE = new QWidget(this);
    PanE->setObjectName("PanE");
    auto* ex = new QHBoxLayout(PanE);
    ex->setContentsMargins(2, 0, 2, 0);
    ex->addWidget(new QLabel("<b>Export kartoteki</b>", PanE));
    CBku = new QCheckBox("Pokazać przeliczoną Cenę Dewizową wg kursu", PanE);
    CBku->setObjectName("CBku");
    Eku = new QLineEdit("1", PanE);
    Eku->setObjectName("Eku");
    Eku->setMaximumWidth(70);
    MakeNumberField(Eku);
    BExport = MakeButton(PanE, "BExport", "Export");
    ex->addWidget(CBku);
    ex->addWidget(Eku);
    ex->addWidget(BExport);
    closeLink(PanE, ex);
    PanE->hide();
    connect(BExport, &QPushButton::clicked, this, &TFtowar::ExportList);
    panels->addWidget(PanDru);
    panels->addWidget(PanE);
    panels->addStretch(1);

    // The detail pages.
    PageO = new QTabWidget(this);
    PageO->setObjectName("PageO");
    PageO->setMaximumHeight(170);

    auto* docs = new QWidget(PageO);
    auto* docsBox = new QVBoxLayout(docs);
    docsBox->setContentsMargins(2, 2, 2, 2);
    auto* docsBar = new QHBoxLayout;
    CBtyp = new QComboBox(docs);
    CBtyp->setObjectName("CBtyp");
    // The index is passed to DocumentLinesSelect as it is, so the order of the entries matters.
    // The two background colours are those LoadDocumentLines gives to the quantity cells of
    // outgoing and other lines.
    CBtyp->addItems({"* Wszystkie *", "Rozchodowe", "Przychodowe"});
    CBtyp->setItemData(1, QColor(0xCC, 0xCC, 0xFF), Qt::BackgroundRole);
    CBtyp->setItemData(2, QColor(0xCC, 0xFF, 0xCC), Qt::BackgroundRole);
    CBild = new QComboBox(docs);
    CBild->setObjectName("CBild");
    // LoadDocumentLines tests these by index: 1 asks for all lines, 2 reads none and 0 keeps to
    // the latest ones.
    CBild->addItems({"ostatnie 50", "wszystkie", "nie pokazuj"});
    Bana = MakeButton(docs, "Bana", "Analizuj");
    DBGf = MakeGrid(docs, "DBGf",
                    {"Data", "Klient", "Faktura", "Ilość", "Cena Netto", "Cena Brutto", "Rab%",
                     "Rent.%", "Inf. o dostawie", "S/N"},
                    {75, 127, 140, 67, 72, 72, 35, 50, 82, 95});
    // Filled again at every move of the list's cursor: its cells are drawn from kept laid-out texts.
    DBGf->setItemDelegate(new TPlainTextDelegate(DBGf));
    docsBox->addWidget(DBGf, 1);
    docsBar->addWidget(CBtyp);
    docsBar->addWidget(CBild);
    docsBar->addWidget(Bana);
    docsBar->addStretch(1);
    docsBox->insertLayout(0, docsBar);
    PageO->addTab(docs, "   Dokumenty       ");
    connect(CBtyp, &QComboBox::activated, this, [this] { LoadDocumentLines(); });
    connect(Bana, &QPushButton::clicked, this, [this] { ActionClick("DOWM", CurrentId()); });
    connect(DBGf, &QTableWidget::cellClicked, this, [this](int r, int c) {
        // Column 8 is the delivery information; DeliveryInfo decides whether the clicked line has
        // any.
        if (c == 8) DeliveryInfo(r);
    });
    connect(DBGf, &QTableWidget::cellDoubleClicked, this, [this](int r, int) {
        if (r < 0 || r >= lines_.size()) return;
        // Row r of the grid belongs to lines_[r], which holds the ids and the document type that
        // the cells do not show.
        const QVariantMap& line = lines_[r];
        const QString typ = line.value("Typ").toString(), idf = line.value("IDf").toString();
        if (line.value("ID").toString().isEmpty()) return;
        // "PW" and "RW" print as stock documents, "PZ" and types beginning with "ZA" as goods
        // receipts. The rest are sales documents, printed through a hook that may be unset, in
        // which case a notice appears.
        if (typ == "PW" || typ == "RW")
            PrintStockDocument(idf, 0);
        else if (typ == "PZ" || typ.startsWith("ZA"))
            PrintGoodsReceipt(idf, QString(), 1);
        else if (TFtowarN::PrintSalesDocument)
            TFtowarN::PrintSalesDocument(idf);
        else
            ShowNotice(NotAvailableText("PrintSalesDocument"));
    });

    auto* sums = new QWidget(PageO);
    auto* sumsBox = new QHBoxLayout(sums);
    auto* sumsLabels = new QLabel("Suma                 ilości<br>w cenie zakupu<br>"
                                  "w cenie sp. netto<br>w cenie sp. brutto", sums);
    auto* values = new QVBoxLayout;
    auto value = [&](const char* name) {
        auto* l = new QLabel("0", sums);
        l->setObjectName(name);
        l->setAlignment(kRight);
        values->addWidget(l);
        return l;
    };
    // The four values are stacked in the order of the caption lines: quantity, purchase, net sale,
    // gross sale.
    Si = value("Si");
    Sz = value("Sz");
    Sn = value("Sn");
    Sb = value("Sb");
    BSumuj = MakeButton(sums, "BSumuj", "Sumuj");
    sumsBox->addWidget(sumsLabels);
    sumsBox->addLayout(values);
    sumsBox->addWidget(BSumuj, 0, Qt::AlignTop);
    sumsBox->addStretch(1);
    PageO->addTab(sums, "Sumuj  ");
    connect(BSumuj, &QPushButton::clicked, this, &TFtowar::SumList);

    auto* parts = new QWidget(PageO);
    auto* partsBox = new QHBoxLayout(parts);
    partsBox->setContentsMargins(2, 2, 2, 2);
    LVs = MakeGrid(parts, "LVs", {"Kod", "Nazwa", "Ilość/jedn."}, {110, 480, 80});
    partsBox->addWidget(LVs, 1);
    auto* partsButtons = new QVBoxLayout;
    BdefWG = MakeButton(parts, "BdefWG", "Definiuj");
    BzuzWG = MakeButton(parts, "BzuzWG", "Wprowadź na stan");
    partsButtons->addWidget(BdefWG);
    partsButtons->addWidget(BzuzWG);
    partsButtons->addStretch(1);
    partsBox->addLayout(partsButtons);
    PageO->addTab(parts, "Składniki Wyrobu Gotowego    ");
    connect(BdefWG, &QPushButton::clicked, this, [this] { DefineFromPage(true); });
    connect(BzuzWG, &QPushButton::clicked, this, [this] {
        const int r = CurrentRow();
        const QString id = CurrentId();
        if (r < 0 || id.isEmpty()) {
            ShowNotice("Wskaż pozycję w kartotece towarów");
            return;
        }
        QDialog* f = FormOrNotice("TFzuz");
        if (!f) return;
        // The screen is given the goods as named fields before it opens, taken from the current
        // row.
        const TSqlRow row = Model->Row(r);
        SetField(f, "GoodsId", id);
        SetField(f, "GoodsCode", row.Str("Kod"));
        SetField(f, "GoodsName", row.Str("Nazw"));
        SetField(f, "Warehouse", row.Str("Mag"));
        SetField(f, "Unit", row.Str("JM"));
        SetField(f, "VatLabel", row.Str("NVat"));
        ShowModal(f);
    });

    auto* subs = new QWidget(PageO);
    auto* subsBox = new QHBoxLayout(subs);
    subsBox->setContentsMargins(2, 2, 2, 2);
    LVz = MakeGrid(subs, "LVz", {"Kod", "Nazwa", "Nr katalogowy", "Producent", "Stan"},
                   {110, 320, 110, 100, 70});
    subsBox->addWidget(LVz, 1);
    BdefZam = MakeButton(subs, "BdefZam", "Definiuj");
    subsBox->addWidget(BdefZam, 0, Qt::AlignTop);
    PageO->addTab(subs, "Zamienniki   ");
    connect(BdefZam, &QPushButton::clicked, this, [this] { DefineFromPage(false); });

    auto* serials = new QWidget(PageO);
    auto* serialsBox = new QHBoxLayout(serials);
    serialsBox->setContentsMargins(2, 2, 2, 2);
    auto* serialsLeft = new QVBoxLayout;
    Esn = new QLineEdit(serials);
    Esn->setObjectName("Esn");
    SGsn = MakeGrid(serials, "SGsn",
                    {"", "Numer seryjny", "Dostawca", "Faktura Zak.", "z dnia", "Faktura Sprz.",
                     "Nabywca", "AKCJA"},
                    {17, 100, 104, 96, 73, 98, 81, 60});
    serialsLeft->addWidget(Esn);
    serialsLeft->addWidget(SGsn, 1);
    serialsBox->addLayout(serialsLeft, 1);
    auto* warranty = new QVBoxLayout;
    Egw = new QLineEdit("12", serials);
    Egw->setObjectName("Egw");
    Egw->setMaximumWidth(50);
    MakeNumberField(Egw, true);
    BzapGW = MakeButton(serials, "BzapGW", "Zapisz");
    BzapGW->setToolTip("Przypisanie liczby m-cy gwarancji do asortymentu");
    warranty->addWidget(new QLabel("m-cy gwarancji", serials));
    warranty->addWidget(Egw);
    warranty->addWidget(BzapGW);
    warranty->addStretch(1);
    serialsBox->addLayout(warranty);
    PageO->addTab(serials, "Numery Seryjne  ");
    connect(BzapGW, &QPushButton::clicked, this, &TFtowar::SaveWarranty);
    connect(Esn, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text.isEmpty()) return;
        for (int r = 0; r < SGsn->rowCount(); ++r)
            for (int c = 0; c < SGsn->columnCount(); ++c) {
                const QTableWidgetItem* i = SGsn->item(r, c);
                // Cells are searched row by row, from left to right, and the first one beginning
                // with the text is made current, whatever its case. Columns that LoadSerialNumbers
                // leaves unfilled have no item, hence the null test.
                if (i && i->text().startsWith(text, Qt::CaseInsensitive)) {
                    SGsn->setCurrentCell(r, c);
                    return;
                }
            }
    });

    // " Informacje" beside the pages.
    auto* info = new QWidget(this);
    info->setObjectName("PanInf");
    info->setMaximumHeight(170);
    auto* infoBox = new QHBoxLayout(info);
    infoBox->setContentsMargins(2, 0, 2, 0);
    auto* infoLabels = new QLabel("<b> Informacje</b><br>Bilans otw.<br>Przychody<br>Rozchody<br>"
                                  "STAN<br><br>Lokalizacja w mag.<br>Zdjęcie", info);
    infoLabels->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    Ainf2 = new TLinkLabel(QString(), info);
    Ainf2->setObjectName("Ainf2");
    Ainf2->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    Ainf2->setMinimumWidth(110);
    infoBox->addWidget(infoLabels);
    infoBox->addWidget(Ainf2);
    connect(Ainf2, &TLinkLabel::LinkClicked, this, [this](const QString& code) {
        if (code == "ZD") ShowRowPicture(true);
    });
    auto* lower = new QHBoxLayout;
    lower->addWidget(PageO, 1);
    lower->addWidget(info);

    // Under the list, before the buttons.
    int at = Body->count();
    for (int i = 0; i < Body->count(); ++i)
        if (Body->itemAt(i)->layout() == ButtonBar) at = i;
    Body->insertLayout(at, panels);
    Body->insertLayout(at + 1, lower);

    connect(PageO, &QTabWidget::currentChanged, this, [this] { LoadPageInFront(); });
    // A reload reads the rows back in place (the grid repaints only the rows that changed); the
    // panels follow the list's current row and its rows read anew.
    ReloadInPlace = true;
    // Shared by both signals, because a reload can bring new values for a row without moving the
    // cursor. Without a row the warranty field is worked out from an empty text.
    const auto follow = [this] {
        const int r = CurrentRow();
        Egw->setText(WarrantyMonths(r >= 0 ? Model->Value(r, "sn").toString() : QString()));
        ShowInformation();
        if (DetailsEnabled && PreviewFollowsRow == "T") ShowRowPicture(false);
        LoadPageInFront();
    };
    connect(this, &TListWindow::CurrentRowMoved, this, follow);
    connect(this, &TListWindow::RowsReplaced, this, follow);
}

void TFtowar::ShowInformation() {
    const int r = CurrentRow();
    if (r < 0) {
        Ainf2->setText(QString());
        return;
    }
    const TSqlRow row = Model->Row(r);
    auto b = [](const QString& v) { return " <b>" + v + "</b><br>"; };
    // The values stand beside a separate label with the captions, line by line. The number of line
    // breaks in the two texts has to match, the blank line after the stock included.
    Ainf2->setText("<br>" + b(FormatQuantity(row.Value("BO"))) + b(FormatQuantity(row.Value("PZ"))) +
                   b(FormatQuantity(row.Value("RO"))) + " <b><FONT color=\"#663300\">" +
                   FormatQuantity(row.Value("STAN")) + "</FONT></b><br><br>" +
                   b(row.Str("lokm").toHtmlEscaped()) + " " +
                   (row.Str("zd").isEmpty() ? QString() : HtmlLink("ZD", "pokaż")) + "<br> ");
}

void TFtowar::ShowRowPicture(bool show) {
    const int r = CurrentRow();
    const QString picture = r >= 0 ? Model->Value(r, "zd").toString() : QString();
    // An explicit request for a row without a picture does nothing. When the preview merely
    // follows the cursor, the empty name is passed on and the placeholder appears.
    if (show && picture.isEmpty()) return;
    // Following the cursor never creates the preview; it updates one that exists and is visible.
    // An explicit request may create it.
    auto* preview = qobject_cast<TFpodgl*>(show ? FormOrNotice("TFpodgl") : ExistingForm("TFpodgl"));
    if (!preview || (!show && !preview->isVisible())) return;
    // From now on moving the cursor changes the picture as well, while the preview stays open.
    if (show) PreviewFollowsRow = "T";
    preview->ShowPicture(picture);
    preview->PictureTitle = picture;
    preview->setWindowTitle(picture.isEmpty() ? "Podgląd"
                                              : Model->Value(r, "Kod").toString() + "  " +
                                                    FirstLine(Model->Value(r, "Nazw").toString()));
    if (show && !preview->isVisible()) preview->show();
}

void TFtowar::LoadPageInFront() {
    if (!DetailsEnabled) return;
    // The numbers follow the order in which the pages were added. Only the page in front is read,
    // which limits the queries at each cursor move; the sums on page 1 wait for their button.
    switch (PageO->currentIndex()) {
        case 0: LoadDocumentLines(); break;
        case 2: LoadComponents(); break;
        case 3: LoadReplacements(); break;
        case 4: LoadSerialNumbers(); break;
        default: break;
    }
}

void TFtowar::LoadDocumentLines() {
    if (!DetailsEnabled) return;
    // The grid and lines_ are emptied together, before the early returns, so no click can reach a
    // line of the goods shown before.
    DBGf->setRowCount(0);
    lines_.clear();
    const int r = CurrentRow();
    if (CBild->currentIndex() == 2 || r < 0 || CurrentId().isEmpty()) return;
    const bool purchase = HasRight(RightC1, "N");
    // The profitability column would give the purchase price away, so it needs the same right as
    // the price itself.
    DBGf->setColumnHidden(7, !purchase);
    QVariantList params;
    const QString sql = DocumentLinesSelect(Model->Value(r, "Kod").toString(),
                                            Model->Value(r, "Mag").toString(), CBtyp->currentIndex(),
                                            CBild->currentIndex() == 1 ? 1 : 0, &params);
    TDataSet ds;
    if (!OpenQuery(ds, sql, params)) return;
    // The lines are read first and the grid given their number at once: a row inserted at a time
    // lays the grid out again for each.
    struct Shown {
        QStringList cells;
        QString pr;
    };
    QList<Shown> shown;
    for (; !ds.Eof(); ds.Next()) {
        const QString pr = ds.Str("PR");
        // Added in the same pass as the shown line, so both lists have the same index for a
        // document line.
        lines_.push_back({{"ID", ds.Str("ID")}, {"PR", pr}, {"Typ", ds.Str("Typ")}, {"IDf", ds.Str("IDf")}});
        auto price = [&](const char* field) {
            // For a "P" line the price is a purchase price and stays blank without the right;
            // other lines show their price to everyone.
            if (pr == "P") return purchase ? FormatPurchasePrice(ds.Field(field)) : QString();
            return FormatAmount(ds.Field(field));
        };
        const QString qty = FormatQuantity(ds.Field("il"));
        shown.push_back(
            {{StoredDateToText(ds.Str("Data"), "."), ds.Str("Alias"), ds.Str("NrR"),
              ds.Str("Typ") == "PRO" ? "(" + qty + ")" : qty, price("CN"), price("CB"),
              FormatGrouped1(ds.Field("PrRab")) + "%",
              LineProfitabilityText(pr, ds.Float("Cz"), ds.Float("CN"), ds.Float("Kurs"),
                                    ds.Float("przel")),
              pr != "R" ? "Pokaż" : QString(), ds.Str("sn")},
             pr});
    }
    DBGf->setRowCount(int(shown.size()));
    QFont link = DBGf->font();
    link.setUnderline(true);
    for (int n = 0; n < shown.size(); ++n) {
        const Shown& line = shown[n];
        for (int c = 0; c < line.cells.size(); ++c)
            SetCell(DBGf, n, c, line.cells[c], c >= 3 && c <= 7);
        // Outgoing lines ("R") are tinted blue and the others green, as in the type box above the
        // grid.
        DBGf->item(n, 3)->setBackground(line.pr == "R" ? QColor(0xCC, 0xCC, 0xFF)
                                                       : QColor(0xCC, 0xFF, 0xCC));
        // The delivery cell is made to look like a link on the same lines that DeliveryInfo
        // accepts.
        if (line.pr != "R") {
            QTableWidgetItem* info = DBGf->item(n, 8);
            info->setFont(link);
            info->setForeground(Qt::blue);
            info->setTextAlignment(Qt::AlignCenter);
        }
    }
}

void TFtowar::DeliveryInfo(int line) {
    if (line < 0 || line >= lines_.size()) return;
    const QVariantMap& l = lines_[line];
    // Clicks arrive here from column 8 of any line, also those whose cell is blank, so the kind
    // and the id are tested again.
    if (l.value("PR").toString() == "R" || l.value("ID").toString().isEmpty()) return;
    ShowNotice(DeliveryInfoHtml(l.value("ID").toString()));
}

void TFtowar::LoadComponents() {
    LVs->setRowCount(0);
    const QString id = CurrentId();
    if (id.isEmpty()) return;
    TDataSet ds;
    // The components are "sklad" records that point to this goods through IDzzs. COALESCE matters:
    // a NULL mark compared with 'T' is neither true nor false in SQL, and such a record would
    // otherwise vanish from the list.
    if (!OpenQuery(ds, "SELECT IDp, Okaz, ce FROM " + Tab("ewid") +
                           " WHERE Ro = 'sklad' AND IDzzs = ? AND COALESCE(Anul, '') <> 'T' ORDER BY ID",
                   {id}))
        return;
    for (; !ds.Eof(); ds.Next()) {
        const int n = LVs->rowCount();
        LVs->insertRow(n);
        SetCell(LVs, n, 0, ds.Str("IDp"));
        SetCell(LVs, n, 1, ds.Str("Okaz"));
        SetCell(LVs, n, 2, FormatQuantity(ds.Field("ce")), true);
    }
}

void TFtowar::LoadReplacements() {
    LVz->setRowCount(0);
    const int r = CurrentRow();
    if (r < 0) return;
    const QString group = Model->Value(r, "IDzam").toString();
    // Goods that replace each other share a group id in IDzam. Without one there is no group, and
    // a query for the empty text would match unrelated cards.
    if (group.isEmpty()) return;
    TDataSet ds;
    // Down the group's index, whatever the statistics say (a firm whose cards are nearly all in
    // no group has them take the link for one every card shares, and read every card in code
    // order); ordered by the group first (all of one), so that Firebird sorts the group's cards
    // instead of walking every card's code.
    if (!OpenQuery(ds, "SELECT Kod, Nazw, Kat, Pr, STAN FROM " + Tab("towary") + IndexedBy("towary", {"IDzam"}) +
                           " WHERE IDzam = ? AND COALESCE(Anul, '') <> 'T' ORDER BY IDzam, Kod, ID",
                   {group}))
        return;
    QString last;
    bool first = true;
    for (; !ds.Eof(); ds.Next()) {
        // A code is listed once, with the stock of its first card. This works because the rows
        // come sorted by code: A, A, B gives A and B. The "first" flag lets an empty code through
        // at the start, where it would equal the still empty "last".
        if (!first && ds.Str("Kod") == last) continue;
        first = false;
        last = ds.Str("Kod");
        const int n = LVz->rowCount();
        LVz->insertRow(n);
        SetCell(LVz, n, 0, last);
        SetCell(LVz, n, 1, LineBreaksToSpaces(ds.Str("Nazw")));
        SetCell(LVz, n, 2, ds.Str("Kat"));
        SetCell(LVz, n, 3, ds.Str("Pr"));
        SetCell(LVz, n, 4, FormatQuantity(ds.Field("STAN")), true);
    }
}

void TFtowar::LoadSerialNumbers() {
    SGsn->setRowCount(0);
    const int r = CurrentRow();
    // Checks the page itself, so a call while another page is in front clears the grid but runs no
    // query.
    if (r < 0 || PageO->currentIndex() != 4) return;
    TDataSet ds;
    // Serial numbers are tied to the goods by code, not by row id, so cards with the same code
    // show the same numbers.
    if (!OpenQuery(ds, "SELECT IDo, Str1, Str2, Str3 FROM " + Tab("ewid") +
                           " WHERE IDp = ? AND Ro = 'SN' ORDER BY IDo",
                   {Model->Value(r, "Kod")}))
        return;
    for (; !ds.Eof(); ds.Next()) {
        const int n = SGsn->rowCount();
        SGsn->insertRow(n);
        SetCell(SGsn, n, 1, ds.Str("IDo"));
        // The fields do not follow the column order: Str1 is the supplier, Str3 the purchase
        // invoice and Str2 its date, stored as text and formatted for display. Columns 5 and 6
        // stay empty.
        SetCell(SGsn, n, 2, ds.Str("Str1"));
        SetCell(SGsn, n, 3, ds.Str("Str3"));
        SetCell(SGsn, n, 4, StoredDateToLongText(ds.Str("Str2")));
        SetCell(SGsn, n, 7, "sprzedaże");
    }
}

void TFtowar::SaveWarranty() {
    const QString id = CurrentId();
    if (id.isEmpty()) {
        ShowNotice("Wskaż pozycję w kartotece towarów");
        return;
    }
    // The number is checked before the store call, so a wrong entry leaves the card unchanged.
    if (!CheckNumberFields({Egw})) return;
    if (!SaveWarrantyMonths(id, Egw->text().trimmed())) {
        ShowNotice(LastExecError);
        return;
    }
    // The reload reads the row anew, and the field is then filled from what is stored.
    RefreshList();
}

void TFtowar::DefineFromPage(bool components) {
    const QString id = CurrentId();
    if (id.isEmpty()) {
        ShowNotice("Wskaż pozycję w kartotece towarów");
        return;
    }
    // The card changes the goods, so it asks the change right as the register's editing does.
    if (!HasRight(RightK3)) return;
    QDialog* card = FormOrNotice("TFtowarAdd");
    if (!card) return;
    SetField(card, "OpenMode", "E");
    SetField(card, "RecordID", id);
    // Tells the card which of its pages to show first; the components and replacements buttons
    // differ in this field.
    SetField(card, components ? "ShowComponentsPage" : "ShowReplacementsPage", "T");
    const bool saved = ShowModal(card) == QDialog::Accepted;
    // A cancelled card ends here for components. For replacements the list is reloaded and the row
    // located again even after a cancel.
    if (!saved && components) return;
    RefillDictionaryCombos();
    RefreshList();
    const int r = LocateIdInList(*Model, ListSql, Field(card, "RecordID").toString());
    if (r >= 0) SelectRow(r);
}

void TFtowar::SumList() {
    if (CurrentUserRestricted) {
        ShowNotice(NoRightsText);
        return;
    }
    // ListSql is empty until the first load, so the query to sum has to be built first.
    if (!opened_) Refresh();
    // Keeps the detail pages from running their own queries while the sums are read; it is set
    // back before the error test, so a failure does not leave them off.
    DetailsEnabled = false;
    // The old sums are cleared first, so after an error zeros are shown and not the figures of
    // another filter.
    Si->setText("0");
    for (QLabel* l : {Sz, Sn, Sb}) l->setText(FormatAmount(0.0));
    // The query of the whole filtered list is summed, not just the rows the grid has read, with
    // sale prices of the chosen level.
    const GoodsSums s = SumGoods(EveryColumnSelect(ListSql), ListSql.params, PriceLevel());
    DetailsEnabled = true;
    if (!s.ok) {
        ShowNotice(s.error);
        return;
    }
    Si->setText(FormatQuantity(s.quantity));
    Sz->setText(FormatAmount(s.purchase));
    Sn->setText(FormatAmount(s.net));
    Sb->setText(FormatAmount(s.gross));
}

void TFtowar::SalesToggled() {
    // Taken over here, so the recount and the days-of-stock column use the same period.
    SalesDays = Edni->value();
    ShowSales = CBobr->isChecked();
    if (!ShowSales) {
        // Switching off only hides the two sales columns; the figures are not touched and no
        // reload is needed.
        ApplyColumnVisibility();
        return;
    }
    if (!opened_) Refresh();
    BusyCursor busy;
    DetailsEnabled = false;
    // The first day counted, as yyyyMMdd text: on 31 March with 30 days it is 1 March, ending in
    // "0301".
    const QString from = QDate::currentDate().addDays(-SalesDays).toString("yyyyMMdd");
    const QString error = RecountSales(EveryColumnSelect(ListSql), ListSql.params, from);
    DetailsEnabled = true;
    // An error is reported, but the list is loaded anyway, so it shows whatever the recount left.
    if (!error.isEmpty()) ShowNotice(error);
    RefreshList();
}

void TFtowar::PrintSheet() {
    QString chosen = "z";
    if (Rn->isChecked()) chosen = "n";
    if (Rb->isChecked()) chosen = "b";
    if (Rc->isChecked()) chosen = "c";
    if (Ro->isChecked()) chosen = "o";
    // The right to purchase prices goes into the decision, so the kind printed can differ from the
    // one ticked. When "n" comes back, its button is ticked to show what is really printed.
    const QString kind = StockSheetPriceKind(chosen, HasRight(RightC1, "N"));
    if (kind == "n") Rn->setChecked(true);
    if (!opened_) Refresh();
    // Printing goes through a hook that may be unset; a notice is shown then, and the panel closes
    // in both cases.
    if (TFtowarN::PrintStockSheet)
        TFtowarN::PrintStockSheet(EveryColumnSelect(ListSql), ListSql.params, kind,
                                  QString::number(PriceLevel()), 1);
    else
        ShowNotice(NotAvailableText("PrintStockSheet"));
    PanDru->hide();
}

QList<QStringList> TFtowar::ExportRows() const {
    // The rate is read only when the currency price is wanted; otherwise 0 is passed and the
    // field's content does not matter.
    const double rate = CBku->isChecked() ? FieldNumber(Eku) : 0;
    return GoodsExportRows(EveryColumnSelect(ListSql), ListSql.params, Edni->value(), CBku->isChecked(), rate);
}

void TFtowar::ExportList() {
    // The rate has to be a valid number only when the box is ticked, so a bad entry does not stop
    // an ordinary export.
    if (CBku->isChecked() && !CheckNumberFields({Eku})) return;
    if (!opened_) Refresh();
    const QList<QStringList> rows = ExportRows();
    // The sheet has 32 columns; cells beyond that are cut off, and shorter rows leave the rest
    // empty. The model owns the items put into it and frees them at the end of the method.
    QStandardItemModel grid(int(rows.size()), 32);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size() && c < 32; ++c)
            grid.setItem(r, c, new QStandardItem(rows[r][c]));
    ExportGridToExcel(&grid, ExportFileName, 1, 0, 0);
    PanE->hide();
}

void TFtowar::DeleteGoods() {
    if (!HasRight(RightK3)) return;
    const int r = CurrentRow();
    const QString id = CurrentId();
    if (r < 0 || id.isEmpty()) return;
    // The question names the goods and has No as its default, so an Enter pressed by habit deletes
    // nothing.
    if (AskYesNoDefaultNo("Czy napewno usunąć pozycję \n\n" + Model->Value(r, "Nazw").toString()) !=
        mrYes)
        return;
    // A refusal comes back as a text to show. The list is reloaded in either case, so it matches
    // what is stored.
    const QString error = DeleteGoodsRow(id);
    if (!error.isEmpty()) ShowNotice(error);
    RefreshList();
}

}  // namespace trovela
