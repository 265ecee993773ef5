// The main window's desktop: the toolbar with its drop-down menus and the close button, the main
// menu, the start page (link panels, due events, sales chart), the "Wystaw" tab, the desktop
// styles and layouts, and the favourite command.
#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedBarSeries>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QUrl>
#include <QValueAxis>
#include <QVBoxLayout>

#include "core/Globals.h"
#include "core/Ini.h"
#include "core/Settings.h"
#include "core/Texts.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/LinkTable.h"
#include "core/forms/SqlRowModel.h"
#include "shell/Commands.h"
#include "shell/DesktopMenus.h"
#include "shell/FormFactory.h"
#include "shell/Rights.h"
#include "shell/TFOS.h"
#include "shell/TFw.h"
#include "shell/TFdos.h"
#include "shell/TFwylog.h"
#include "shell/Tdane.h"

// Registers the compiled-in resource file named desktop. It stands outside the namespace because
// Q_INIT_RESOURCE declares a global function and does not work inside one.
static void InitDesktopResources() { Q_INIT_RESOURCE(desktop); }

namespace trovela {

namespace {

// The ini section that holds the desktop's own keys: WYKRES for the chart box and UKLAD for the
// style.
constexpr const char* Section = "PARAM";
// The event counts and the chart run on separate channels of Background. The calendar tab uses 3
// and 4 on the same object, so a new number here must avoid those too.
enum Channel { EventsChannel = 1, ChartChannel = 2 };

// Builds a link whose target is a command code. The code is plain Latin-1, while the caption is
// read as UTF-8 because it carries Polish letters. A click sends the code back through
// LinkClicked.
QString L(const char* code, const char* caption) {
    return HtmlLink(QString::fromLatin1(code), QString::fromUtf8(caption));
}

// Panels of the start page: a heading with a picture over a link label.
TLinkLabel* LinkPanel(QWidget* parent, const char* name, const QString& heading, int picture,
                      QLabel** headingLabel = nullptr) {
    auto* frame = new QFrame(parent);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setObjectName(QString(name) + "Frame");
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(6, 4, 6, 4);
    auto* head = new QLabel(PictureTag(picture, 32) + " <b>" + heading + "</b>", frame);
    head->setObjectName(QString("RL") + name);
    column->addWidget(head);
    // Hands the heading out for the one panel whose title changes with the style (RLzaa); the
    // other callers leave the pointer null.
    if (headingLabel) *headingLabel = head;
    auto* links = new TLinkLabel(frame);
    links->setObjectName(name);
    links->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    links->setWordWrap(true);
    auto* scroll = new QScrollArea(frame);
    // The scroll area moves the label into its viewport. The label returned below therefore lies
    // three levels under the frame (viewport, scroll area, frame), which is why callers climb
    // parentWidget three times to place the panel in a layout. Adding or removing a level here
    // breaks those calls.
    scroll->setWidget(links);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    column->addWidget(scroll, 1);
    return links;
}

// A line of panel links: the picture, the first link, further links after " - ".
QString PanelLine(int picture, std::initializer_list<std::pair<const char*, const char*>> links) {
    // For picture 29 with the pairs WZ "Dowód WZ" and VWZ "przeglądaj" the result is the picture,
    // then "Dowód WZ - przeglądaj" as two links, then a line break. The closing break lets callers
    // join lines by plain concatenation.
    QString line = PictureTag(picture) + " ";
    bool first = true;
    for (const auto& [code, caption] : links) {
        if (!first) line += " - ";
        line += L(code, caption);
        first = false;
    }
    return line + "<BR>";
}

// A bar set holding the values. The chart lays out its bars again at each change of a set, so a
// bar or two that changed (a payment, a new document) are set in place, and more (another month,
// "Zapłaty" ticked) the whole set at once.
void ShowBarValues(QBarSet* set, const QList<qreal>& values) {
    // Collects the positions that differ and stops at the third, since three already means that
    // the whole set is replaced. With differences at positions 4 and 9 the list ends as two
    // entries and only those bars are set.
    QList<int> changed;
    if (set->count() == values.size())
        for (int i = 0; i < values.size() && changed.size() <= 2; ++i)
            if (set->at(i) != values[i]) changed << i;
    // Also taken on the first fill, when the set is still empty and its count differs from the
    // number of values. In that case there is nothing to remove, hence the check before remove.
    if (set->count() != values.size() || changed.size() > 2) {
        if (set->count() > 0) set->remove(0, set->count());
        set->append(values);
        return;
    }
    // Reached with at most two positions, or with none when the figures are unchanged; then the
    // set is not touched.
    for (int i : changed) set->replace(i, values[i]);
}

// The value axis over 0..top in whole numbers that differ, also for an empty or a small month
// (0..1 would read "1, 1, 1, 0, 0" in whole-number labels): the nice range worked out on a
// detached axis from the shown tick count, and given to the shown axis only when it differs.
void ShowValueRange(QValueAxis* axis, double top) {
    // The range asked for is a tenth above the highest bar but at least 4: a top of 0 or 3 asks
    // for 0..4, a top of 1000 for 0..1100. The lower limit leaves room for labels one apart, and
    // applyNiceNumbers then rounds the range and may change the tick count too.
    QValueAxis nice;
    nice.setTickCount(axis->tickCount());
    nice.setRange(0, std::max(top * 1.1, 4.0));
    nice.applyNiceNumbers();
    if (nice.min() != axis->min() || nice.max() != axis->max()) axis->setRange(nice.min(), nice.max());
    if (nice.tickCount() != axis->tickCount()) axis->setTickCount(nice.tickCount());
}

}  // namespace

// ---- Toolbar -------------------------------------------------------------------------------------

QToolButton* TFOS::ToolButton(const char* name, const QString& caption, const QString& icon) {
    // All picture buttons of the toolbar are made here so that they share size and style. The
    // object name is the member's name, and the icon name is looked up in the current icon theme,
    // so BuildToolbar must set the theme before its first call.
    auto* b = new QToolButton(PanTopBut);
    b->setObjectName(name);
    b->setText(caption);
    b->setIcon(QIcon::fromTheme(icon));
    b->setIconSize({32, 32});
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    b->setMinimumWidth(58);
    // The same height is used by ArrowButton and by the offset at which the cash menu opens, so
    // the three have to change together.
    b->setFixedHeight(60);
    // A click on the toolbar leaves the keyboard focus where it was, for instance in a search
    // field.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QToolButton* TFOS::ArrowButton(const char* name, QMenu* menu) {
    auto* b = new QToolButton(PanTopBut);
    b->setObjectName(name);
    b->setArrowType(Qt::DownArrow);
    b->setAutoRaise(true);
    b->setFixedSize(14, 60);
    b->setFocusPolicy(Qt::NoFocus);
    // Without a menu the arrow gets no click handler, and the caller connects its own. The cash
    // arrow needs this, because it checks a right before it opens its menu.
    if (menu) connect(b, &QToolButton::clicked, this, [b, menu] {
        menu->popup(b->mapToGlobal(QPoint(0, b->height())));
    });
    return b;
}

void TFOS::SetBadge(QToolButton* button, const QString& text) {
    // The badge is a child label found by its name, so the first call creates it and later calls
    // only change its text and place.
    auto* badge = button->findChild<QLabel*>("badge");
    if (!badge) {
        badge = new QLabel(button);
        badge->setObjectName("badge");
        badge->setStyleSheet(
            "background:#cc0000;color:white;border-radius:6px;padding:0 3px;font-size:8pt;");
    }
    badge->setText(text);
    // The size must be settled before the move, because the badge is placed from the right edge:
    // on a button 58 wide a badge 20 wide goes to x = 58 - 20 - 1 = 37.
    badge->adjustSize();
    badge->move(button->width() - badge->width() - 1, 1);
    // Only an empty text hides the badge; a count of zero arrives as "0" and stays visible.
    badge->setVisible(!text.isEmpty());
}

void TFOS::BuildToolbar() {
    // Has to come first: the icon theme lies in these resources, and the fromTheme calls below
    // would find no pictures without them.
    InitDesktopResources();
    // The pictures come from the bundled icon theme, whatever the desktop's theme is.
    QStringList paths = QIcon::themeSearchPaths();
    // The bundled path goes in front of the existing ones, and the check keeps it from being added
    // again when it is already there.
    if (!paths.contains(":/icons")) QIcon::setThemeSearchPaths(QStringList{":/icons"} + paths);
    QIcon::setThemeName("tango");

    // The menus are built before the buttons because the handlers made below copy the menu
    // pointers; a button connected earlier would keep a null pointer. The object name of each menu
    // decides which member receives it.
    for (const QString& name : ToolbarMenuNames()) {
        QMenu* m = BuildMenu(name.toLatin1().constData(), ToolbarMenu(name), this);
        if (name == "pmStart") pmStart = m;
        if (name == "pmKli") pmKli = m;
        if (name == "pmKart") pmKart = m;
        if (name == "pmOZZ") pmOZZ = m;
        if (name == "pmDM") pmDM = m;
        if (name == "pmKasa") pmKasa = m;
        if (name == "pmZLE") pmZLE = m;
        if (name == "pmNarz") pmNarz = m;
    }
    // Opens the menu right under the button, with their left edges in line. The button and the
    // menu are captured by value, since both arguments are gone when the click comes.
    auto popup = [this](QToolButton* b, QMenu* m) {
        connect(b, &QToolButton::clicked, this, [b, m] {
            m->popup(b->mapToGlobal(QPoint(0, b->height())));
        });
    };
    auto* row = new QHBoxLayout(PanTopBut);
    row->setContentsMargins(2, 2, 80, 2);
    row->setSpacing(0);
    B1sta = ToolButton("B1sta", "Pulpit", "user-desktop");
    B1sta->setToolTip("Kliknij aby zmienić wygląd programu w zależności od swoich potrzeb");
    popup(B1sta, pmStart);
    Bmkli = ToolButton("Bmkli", "Klienci", "system-users");
    connect(Bmkli, &QToolButton::clicked, this, [this] { BmkliClick(); });
    Bklitool = ArrowButton("Bklitool", pmKli);
    Bmtow = ToolButton("Bmtow", "Magazyn", "package-x-generic");
    connect(Bmtow, &QToolButton::clicked, this, [this] { BmtowClick(); });
    Btowtool = ArrowButton("Btowtool", pmKart);
    B1fak = ToolButton("B1fak", "Wystaw Fakturę", "document-new");
    connect(B1fak, &QToolButton::clicked, this, [this] { B1fakClick(); });
    B1prz = ToolButton("B1prz", "Przeglądaj", "edit-find");
    connect(B1prz, &QToolButton::clicked, this, [this] { B1przClick(); });
    B1Zak = ToolButton("B1Zak", "Zakup", "go-down");
    connect(B1Zak, &QToolButton::clicked, this, [this] { RunCommand("VZAK"); });
    B1ofe = ToolButton("B1ofe", "Zamów.", "mail-message-new");
    popup(B1ofe, pmOZZ);
    B1wys = ToolButton("B1wys", "Wystaw", "x-office-document");
    connect(B1wys, &QToolButton::clicked, this, [this] { RunCommand("XF"); });
    B1dMa = ToolButton("B1dMa", "PZ, WZ,", "drive-harddisk");
    popup(B1dMa, pmDM);
    Bkasa = ToolButton("Bkasa", "Kasa", "accessories-calculator");
    connect(Bkasa, &QToolButton::clicked, this, [this] { BkasaClick(); });
    Bkasatool = ArrowButton("Bkasatool", nullptr);
    // The cash menu opens only for a user who holds the right KA1, the same condition that
    // BkasaClick puts on the button beside it.
    connect(Bkasatool, &QToolButton::clicked, this, [this] {
        if (HasRight(RightKA1)) pmKasa->popup(Bkasatool->mapToGlobal(QPoint(0, 60)));
    });
    B1zle = ToolButton("B1zle", "Zlecenia", "emblem-system");
    popup(B1zle, pmZLE);
    B1nar = ToolButton("B1nar", "Narzędzia", "preferences-system");
    popup(B1nar, pmNarz);
    B1ana = ToolButton("B1ana", "Analizy", "x-office-spreadsheet");
    // The analyses are opened straight through the form factory and not by a command code; the
    // ANALKOM link on the panels does the same.
    connect(B1ana, &QToolButton::clicked, this, [] { RunScreen({.form = "TFanal"}); });
    B1ulu = ToolButton("B1ulu", "Ulubione", "emblem-favorite");
    // Without this policy a right click would not raise customContextMenuRequested. A left click
    // runs the favourite command, and a right click opens the list to choose from.
    B1ulu->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(B1ulu, &QToolButton::clicked, this, [this] { B1uluClick(); });
    connect(B1ulu, &QWidget::customContextMenuRequested, this, [this] { ShowFavourites(); });
    BdefUlub = new QToolButton(PanTopBut);
    BdefUlub->setObjectName("BdefUlub");
    BdefUlub->setIcon(QIcon::fromTheme("edit-find"));
    BdefUlub->setAutoRaise(true);
    BdefUlub->setFixedSize(20, 20);
    BdefUlub->setToolTip("Ulubione");
    connect(BdefUlub, &QToolButton::clicked, this, [this] { ShowFavourites(); });
    for (QWidget* w : std::initializer_list<QWidget*>{B1sta, Bmkli, Bklitool, Bmtow, Btowtool,
                                                      B1fak, B1prz, B1Zak, B1ofe, B1wys, B1dMa,
                                                      Bkasa, Bkasatool, B1zle, B1nar, B1ana,
                                                      B1ulu})
        row->addWidget(w);
    row->addWidget(BdefUlub, 0, Qt::AlignTop);
    row->addStretch(1);
    // LFir, Ledy and B1kon are not created here but only placed or connected, so they must exist
    // before BuildToolbar runs, as must PanTopBut.
    auto* clock = new QVBoxLayout;
    clock->addWidget(LFir);
    clock->addWidget(Ledy);
    row->addLayout(clock);
    connect(B1kon, &QPushButton::clicked, this, [this] { B1konClick(); });
}

// ---- Menus ---------------------------------------------------------------------------------------

QMenu* TFOS::BuildMenu(const char* name, const QList<TMenuEntry>& entries, QWidget* parent) {
    // Builds a menu from its description and calls itself for nested menus. Each submenu has the
    // menu above it as its parent, so deleting the top menu deletes the whole tree.
    auto* menu = new QMenu(parent);
    menu->setObjectName(name);
    for (const TMenuEntry& e : entries) {
        if (e.kind == TMenuEntry::Submenu) {
            QMenu* sub = BuildMenu("", e.items, menu);
            sub->setTitle(e.caption);
            QAction* a = menu->addMenu(sub);
            // A hidden entry is still created and only made invisible, so it keeps its place among
            // the others.
            a->setVisible(!e.hidden);
            continue;
        }
        QAction* a = menu->addAction(e.caption);
        a->setObjectName(e.objectName);
        // The property's name tells the two kinds apart: "command" holds a code for the
        // dispatcher, "action" one of the MenuAction names that RunMenuEntry handles itself.
        a->setProperty(e.kind == TMenuEntry::Command ? "command" : "action", e.code);
        a->setVisible(!e.hidden);
        // The entry is copied into the handler, because the list it comes from may be gone long
        // before the user clicks.
        connect(a, &QAction::triggered, this, [this, e] { RunMenuEntry(e); });
    }
    return menu;
}

void TFOS::BuildMainMenu() {
    MMenu = new QMenuBar(this);
    MMenu->setObjectName("MMenu");
    // The top level is handled apart from BuildMenu because it goes on a menu bar and not into a
    // menu; everything below it is built by BuildMenu.
    for (const TMenuEntry& e : MainMenuEntries()) {
        if (e.kind == TMenuEntry::Submenu) {
            QMenu* sub = BuildMenu("", e.items, MMenu);
            sub->setTitle(e.caption);
            QAction* a = MMenu->addMenu(sub);
            a->setVisible(!e.hidden);
        } else {
            QAction* a = MMenu->addAction(e.caption);
            a->setProperty(e.kind == TMenuEntry::Command ? "command" : "action", e.code);
            connect(a, &QAction::triggered, this, [this, e] { RunMenuEntry(e); });
        }
    }
    setMenuBar(MMenu);
}

void TFOS::RunMenuEntry(const TMenuEntry& e) {
    using namespace MenuAction;
    // For a command the order matters: the right is checked before anything changes, the argument
    // is cleared before the command could read it, and the counters are redrawn after the screen
    // has done its work.
    if (e.kind == TMenuEntry::Command) {
        if (e.rightKA1 && !HasRight(RightKA1)) return;
        // Keeps a client or an ID left in CommandArgument by an earlier caller from reaching the
        // screen opened from the menu.
        if (e.clearArgument) CommandArgument.clear();
        RunCommand(e.code);
        if (e.badges) UpdateToolbarBadges();
        return;
    }
    // The remaining entries are compared by name with the MenuAction constants. A name that
    // matches none of them does nothing.
    const QString& a = e.code;
    if (a == FirmList) {
        B1firClick();
    } else if (a == NewFirm) {
        RunCommand("DFI");
    } else if (a == TurnoverAnalysis) {
        PDokMagClick();
    } else if (a == MonthlySalesAnalysis) {
        AnalizasprzedaywgkliClick();
    } else if (a == VatChange) {
        BnewVATClick();
    } else if (a == QuestionForm) {
        OpenQuestionForm();
    } else if (a == WorkLog) {
        RejPracClick();
    } else if (a == WebSite) {
        LStart(ProductWebAddress());
    } else if (a == SupportMail) {
        LStart("mailto:" + SupportMailAddress());
    } else if (a == SendLink) {
        // Subject and body are percent-encoded because a space or an ampersand would otherwise
        // break the mailto address apart.
        LStart("mailto:?subject=" + QString(QUrl::toPercentEncoding("Link do programu Trovela")) +
               "&body=" + QString(QUrl::toPercentEncoding(InstallerAddress())));
    } else if (a == Close) {
        close();
    } else if (a == SettleIssues) {
        RunScreen({.form = "TFdRWZ"});
    } else if (a == StylePlain) {
        SelectDesktopStyle(0);
    } else if (a == StyleStandard) {
        SelectDesktopStyle(1);
    } else if (a == StyleEasy) {
        SelectDesktopStyle(2);
    } else if (a == StyleCalendar) {
        // Index 5 lies beyond the five styles in the combo (0 to 4); SelectDesktopStyle takes it
        // as the request for the calendar page.
        SelectDesktopStyle(5);
    }
}

// ---- Start page ------------------------------------------------------------------------------------

void TFOS::BuildStartPage() {
    auto* page = new QVBoxLayout(Tab1);
    page->setContentsMargins(4, 4, 4, 4);
    auto* upper = new QHBoxLayout;
    // LinkPanel returns the inner label, so the frame that goes into the layout is found three
    // parents up.
    PanWys = LinkPanel(Tab1, "PanWys", "Wystaw", 29);
    PanPrz = LinkPanel(Tab1, "PanPrz", "Przeglądaj", 21);
    upper->addWidget(PanWys->parentWidget()->parentWidget()->parentWidget(), 3);
    upper->addWidget(PanPrz->parentWidget()->parentWidget()->parentWidget(), 3);

    // The central panel: style combo, own firm, firm combo, customisation, logo.
    PanC = new QWidget(Tab1);
    PanC->setObjectName("PanC");
    PanC->setMinimumSize(240, 200);
    upper->addWidget(PanC, 3);
    CBuk = new QComboBox(PanC);
    CBuk->setObjectName("CBuk");
    // The position of a name is the style number used by ApplyDesktopStyle and stored under UKLAD,
    // so a new style belongs at the end; changing the order would change what a stored number
    // means.
    CBuk->addItems({"Prosty", "Standardowy", "Łatwo", "Najprostszy", "Komis"});
    const QColor styleColours[] = {DelphiColour(0x99FFFF), DelphiColour(0x99CCFF),
                                   DelphiColour(0xFFCC99), DelphiColour(0xCCFFCC),
                                   DelphiColour(0xCCFFCC)};
    for (int i = 0; i < 5; ++i) CBuk->setItemData(i, styleColours[i], Qt::BackgroundRole);
    CBuk->move(4, 4);
    // Connected after the items are added, since filling an empty combo already changes its
    // current index from -1 to 0.
    connect(CBuk, &QComboBox::currentIndexChanged, this, [this] { CbukChange(); });
    Plogo = new QWidget(PanC);
    Plogo->setObjectName("Plogo");
    Plogo->setGeometry(0, 0, 400, 120);
    // The logo panel starts at the corner where the style combo stands and is created after it, so
    // it would cover the combo if it were not put underneath.
    Plogo->lower();
    PanVer = new QLabel(Plogo);
    PanVer->setObjectName("PanVer");
    PanVer->setAlignment(Qt::AlignCenter);
    PanVer->setAutoFillBackground(true);
    PanVer->hide();
    B1fir = new QPushButton(QIcon::fromTheme("go-home"), "Dane własnej\nFirmy", PanC);
    B1fir->setObjectName("B1fir");
    B1fir->setIconSize({32, 32});
    B1fir->setToolTip("Kliknij aby zmienić dane własnej firmy");
    connect(B1fir, &QPushButton::clicked, this, [this] { B1firClick(); });
    BnewVAT = new QPushButton("Nowe  stawki VAT", PanC);
    BnewVAT->setObjectName("BnewVAT");
    BnewVAT->hide();
    connect(BnewVAT, &QPushButton::clicked, this, [this] { BnewVATClick(); });
    CBfir = new QComboBox(PanC);
    CBfir->setObjectName("CBfir");
    CBfir->setMinimumWidth(220);
    CBfAl = new QComboBox(PanC);
    CBfAl->setObjectName("CBfAl");
    CBfAl->hide();
    Bpaneldos = new QPushButton(QIcon::fromTheme("preferences-desktop"), "Dostosuj wygląd", PanC);
    Bpaneldos->setObjectName("Bpaneldos");
    // PanC has no layout that would size its children, so the button takes its size from its own
    // icon and text.
    Bpaneldos->adjustSize();
    connect(Bpaneldos, &QPushButton::clicked, this, [this] { RunCommand("PANELDOS"); });
    Bfaknaj = new QPushButton(QIcon::fromTheme("x-office-document"), "Sprzedaż", PanC);
    Bfaknaj->setObjectName("Bfaknaj");
    Bfaknaj->setToolTip("Lista dokumentów sprzedaży");
    Bfaknaj->adjustSize();
    connect(Bfaknaj, &QPushButton::clicked, this, [] {
        ScreenStep step;
        step.form = "TFfakturyN";
        RunScreen(step);
    });

    // The due events at the right edge.
    auto* przy = new QWidget(Tab1);
    przy->setObjectName("PanPrzy");
    auto* przyColumn = new QVBoxLayout(przy);
    przyColumn->setContentsMargins(0, 0, 0, 0);
    SGi = new TLinkTable(przy);
    SGi->setObjectName("SGi");
    SGi->SetColumns({{"Zdarzenie", 170, true}, {"Zaległe", 54, true}, {"Ten tydzień", 74, true},
                     {"", 0}, {"", 0}});
    if (auto* h = SGi->horizontalHeaderItem(1)) h->setBackground(QColor(255, 204, 204));
    if (auto* h = SGi->horizontalHeaderItem(2)) h->setBackground(QColor(204, 255, 204));
    SGi->verticalHeader()->setDefaultSectionSize(20);
    SGi->setFocusPolicy(Qt::NoFocus);
    // The table counts rows from 0 and SGiClickCell from 1. The column is passed unchanged: 1 is
    // the overdue count, 2 the count for this week.
    connect(SGi, &QTableWidget::cellClicked, this,
            [this](int row, int column) { SGiClickCell(row + 1, column); });
    przyColumn->addWidget(SGi);
    przy->setFixedWidth(320);
    upper->addWidget(przy);
    page->addLayout(upper, 1);

    // Lower panels: system and advanced links at the left, the chart or the details at the right.
    auto* lower = new QHBoxLayout;
    PanLB = new QWidget(Tab1);
    PanLB->setObjectName("PanLB");
    auto* lb = new QHBoxLayout(PanLB);
    lb->setContentsMargins(0, 0, 0, 0);
    PanSys = LinkPanel(PanLB, "PanSys", "System", 13);
    // The heading is kept in RLzaa because ApplyDesktopStyle renames this panel to "Komis" for
    // style 4 and back for the others.
    PanZaa = LinkPanel(PanLB, "PanZaa", "Zaawansowane", 13, &RLzaa);
    lb->addWidget(PanSys->parentWidget()->parentWidget()->parentWidget());
    lb->addWidget(PanZaa->parentWidget()->parentWidget()->parentWidget());
    PanRB = new QWidget(Tab1);
    PanRB->setObjectName("PanRB");
    auto* rb = new QVBoxLayout(PanRB);
    rb->setContentsMargins(0, 0, 0, 0);
    auto* chartBar = new QHBoxLayout;
    CBwykr = new QCheckBox("Wykres", PanRB);
    CBwykr->setObjectName("CBwykr");
    // The clicked signal comes only from the user, so ticking the box from code writes nothing to
    // the ini file. The choice is kept both in ShowSalesChart and under WYKRES.
    connect(CBwykr, &QCheckBox::clicked, this, [this] {
        ShowSalesChart = CBwykr->isChecked() ? "T" : "N";
        Ini()->WriteString(Section, "WYKRES", ShowSalesChart);
    });
    DTm = new QDateEdit(QDate::currentDate(), PanRB);
    DTm->setObjectName("DTm");
    DTm->setDisplayFormat("MM.yyyy");
    // The date is set in the constructor, before this connection, so building the page does not
    // ask for the chart. From then on each change of date fills it again.
    connect(DTm, &QDateEdit::dateChanged, this, [this] { FillSalesChart(); });
    CBpokzap = new QCheckBox("Zapłaty", PanRB);
    CBpokzap->setObjectName("CBpokzap");
    connect(CBpokzap, &QCheckBox::clicked, this, [this] { FillSalesChart(); });
    Bods = new QPushButton(QIcon::fromTheme("view-refresh"), "Odśwież", PanRB);
    Bods->setObjectName("Bods");
    connect(Bods, &QPushButton::clicked, this, [this] { FillSalesChart(); });
    Bspcz = new QPushButton("więcej", PanRB);
    Bspcz->setObjectName("Bspcz");
    connect(Bspcz, &QPushButton::clicked, this, [this] { RunCommand("ANSPCZAS"); });
    for (QWidget* w : std::initializer_list<QWidget*>{CBwykr, DTm, CBpokzap, Bods, Bspcz})
        chartBar->addWidget(w);
    chartBar->addStretch(1);
    rb->addLayout(chartBar);

    auto* chart = new QChart;
    chart->setObjectName("chart");
    // The order of the two sets matters: FillSalesChart takes the first as the paid part and the
    // second as the rest, and the stacked bars draw the paid part at the bottom.
    ChSpSeries = new QStackedBarSeries(chart);
    auto* paid = new QBarSet("Zapłacone");
    auto* rest = new QBarSet("Sprzedaż");
    paid->setColor(QColor(0, 128, 0));
    rest->setColor(QColor(0, 102, 204));
    ChSpSeries->append(paid);
    ChSpSeries->append(rest);
    chart->addSeries(ChSpSeries);
    auto* days = new QBarCategoryAxis(chart);
    // The axis has 31 days whatever the month, so moving to a shorter month does not rebuild it.
    for (int d = 1; d <= 31; ++d) days->append(QString::number(d));
    QFont small = days->labelsFont();
    small.setPointSize(7);
    days->setLabelsFont(small);
    chart->addAxis(days, Qt::AlignBottom);
    ChSpSeries->attachAxis(days);
    auto* values = new QValueAxis(chart);
    // Labels show whole numbers only, which is why ShowValueRange keeps the range at 4 or more.
    values->setLabelFormat("%.0f");
    chart->addAxis(values, Qt::AlignLeft);
    ChSpSeries->attachAxis(values);
    chart->legend()->setAlignment(Qt::AlignRight);
    chart->setMargins(QMargins(2, 2, 2, 2));
    // The view takes ownership of the chart, and with it of the series and axes, which are
    // children of the chart.
    ChSpView = new QChartView(chart, PanRB);
    ChSpView->setObjectName("ChSp");
    ChSpView->setRenderHint(QPainter::Antialiasing);
    // The same widget under a second member: code that needs only a plain widget uses ChSp, while
    // the chart itself is reached through ChSpView.
    ChSp = ChSpView;
    rb->addWidget(ChSpView, 1);

    SGssView = new QTableView(PanRB);
    SGssView->setObjectName("SGss");
    SGssModel = new TSqlRowModel(SGssView);
    SGssView->setModel(SGssModel);
    // Column 0 holds marked-up text with links, so it gets a delegate that draws it. The other two
    // columns carry data for clicks and tooltips and are hidden by SGiClickCell.
    auto* delegate = new TLinkDelegate(SGssView);
    SGssView->setItemDelegateForColumn(0, delegate);
    SGssView->horizontalHeader()->hide();
    SGssView->verticalHeader()->hide();
    SGssView->horizontalHeader()->setStretchLastSection(true);
    SGssView->setSelectionBehavior(QAbstractItemView::SelectRows);
    SGssView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Mouse tracking makes the table report moves with no button held, which the tooltips in
    // DesktopHover need. The filter sits on the viewport because that is the widget that receives
    // the mouse events of a table.
    SGssView->setMouseTracking(true);
    SGssView->viewport()->installEventFilter(this);
    connect(SGssView, &QTableView::clicked, this,
            [this](const QModelIndex& i) { SGssClickCell(i.row()); });
    SGss = SGssView;
    rb->addWidget(SGssView, 1);
    // The details share their place with the chart. The chart is seen first, and ShowEventDetails
    // swaps the two.
    SGssView->hide();

    lower->addWidget(PanLB, 1);
    lower->addWidget(PanRB, 1);
    page->addLayout(lower);
    PanLB->setFixedHeight(260);
    PanRB->setFixedHeight(260);
    for (TLinkLabel* p : {PanWys, PanPrz, PanSys, PanZaa})
        connect(p, &TLinkLabel::LinkClicked, this, [this](const QString& c) { PanWysAnchorClick(c); });

    // The fixed rows of the event grid.
    const std::pair<int, const char*> rows[] = {
        {69, " Płatności od odbiorcy"}, {69, " Płatności dla dostawcy"}, {22, " Przypomnienia"},
        {70, " Potrzeby klientów"},     {30, " Faktury Cykliczne"},      {29, " Oferty"},
        {29, " Zamówienia"},            {29, " Rezerwacje"},             {30, " Zaplanowane wizyty"},
        {0, ""},                        {80, " Pokaż wykres ->"}};
    // Row numbers are fixed by this order, and other methods rely on them: CountDesktopEvents
    // writes to rows by index, and SGiClickCell takes the eleventh as the way back to the chart.
    // Picture 0 marks the empty spacing row, which gets no picture tag.
    for (const auto& [picture, caption] : rows)
        SGi->AddRow({picture ? PictureTag(picture) + QString::fromUtf8(caption) : QString(),
                     EventCountCell(0), EventCountCell(0)});
}

void TFOS::BuildIssuePage() {
    auto* row = new QHBoxLayout(TabWys);
    AdvPanel1 = LinkPanel(TabWys, "AdvPanel1", "Zanim sprzedamy", 29);
    PanS = LinkPanel(TabWys, "PanS", "Sprzedaż,  płatności", 69);
    PanPo = LinkPanel(TabWys, "PanPo", "Po sprzedaży", 30);
    // In each pair the first code makes a new document and the second, where there is one, opens
    // the list to browse. The codes are passed to PanWysAnchorClick as they stand.
    AdvPanel1->setText(
        "<b>  Oferta, zamówienie</b><BR>" + PanelLine(29, {{"BUF", "Rezerwacja"}, {"VBUF", "przeglądaj"}}) +
        PanelLine(29, {{"PRO", "Fakturę Pro-Forma"}, {"VPRO", "przeglądaj"}}) +
        PanelLine(70, {{"POT", "Potrzeby klienta"}, {"VPOT", "przeglądaj"}}) +
        PanelLine(29, {{"CEN", "Cenniki"}}) +
        PanelLine(29, {{"OFE", "Oferta dla odbiorcy"}, {"VOFE", "przeglądaj"}}) +
        PanelLine(29, {{"ZAS", "Zamówienie od odbiorcy"}, {"VZAS", "przeglądaj"}}) +
        PanelLine(29, {{"ZAZ", "Zamówienie do dostawcy"}, {"VZAZ", "przeglądaj"}}) +
        "<b>  Pro-Forma, WZ</b><BR>" + PanelLine(29, {{"WZ", "Dowód WZ"}, {"VWZ", "przeglądaj"}}) +
        PanelLine(29, {{"MM", "Dowód MM"}, {"VMM", "przeglądaj"}}) +
        PanelLine(29, {{"PW", "Dowód PW"}, {"VPW", "przeglądaj"}}) +
        PanelLine(29, {{"RW", "Dowód RW"}, {"VRW", "przeglądaj"}}) +
        PanelLine(29, {{"KPL", "Kompletacja KPL"}, {"VKPL", "przeglądaj"}}));
    // Two lines lead to SPZAL: browsing the advance invoices and issuing the final invoice both
    // start from that screen.
    PanS->setText(
        PanelLine(29, {{"VAT", "Faktura VAT"}, {"SP", "przeglądaj"}}) +
        PanelLine(29, {{"EXP", "Faktura Exportowa (WDT)"}, {"VEXP", "przeglądaj"}}) +
        PanelLine(29, {{"VZA", "Faktura Zaliczkowa"}, {"SPZAL", "przeglądaj"}}) +
        PanelLine(29, {{"SPZAL", "Faktura Końcowa"}}) +
        PanelLine(29, {{"RMA", "Faktura VAT Marża"}, {"VRMA", "rozlicz"}}) +
        PanelLine(29, {{"RZA", "Faktura VAT Marża Zaliczkowa"}}) +
        PanelLine(29, {{"VRR", "Faktura VAT RR"}}) + PanelLine(29, {{"VMP", "VAT MP"}}) +
        PanelLine(29, {{"VWE", "Faktura VAT Wewnętrzna"}}) + PanelLine(29, {{"RAC", "Rachunek"}}) +
        PanelLine(29, {{"PAR", "Paragon"}}) +
        "<b>   Płatności, Raporty, Przelewy </b><BR>" +
        PanelLine(69, {{"KP", "KP"}, {"KW", "KW"}, {"BP", "BP"}, {"BW", "BW"}, {"VPLAT", "przeglądaj"}}) +
        PanelLine(69, {{"RAPK", "Raport Kasowy ( KP, KW )"}}) +
        PanelLine(69, {{"RAPB", "Raport Bankowy ( BP, BW )"}}) +
        PanelLine(69, {{"PRZEL", "Polecenia Przelewów"}}));
    // NOTO is not a dispatcher code; PanWysAnchorClick turns it into NOOD.
    PanPo->setText(PanelLine(29, {{"NOTK", "Notę korygującą"}}) +
                   PanelLine(29, {{"KOR", "Fakturę / Rachunek Korygujący"}}) +
                   "<b>  Windykacja</b><BR>" +
                   PanelLine(69, {{"ROZO", "Rozrachunki z odbiorcami"}}) +
                   PanelLine(69, {{"WEZW", "Wezwania do zapłaty"}}) +
                   PanelLine(69, {{"NOTO", "Noty odsetkowe"}}) +
                   "<b> Faktury Abonamentowe  (cykliczne) </b><BR>" +
                   PanelLine(30, {{"FC", "Faktury Abonamentowe ( Cykliczne )"}}) +
                   PanelLine(29, {{"DRUS", "Drukowanie seryjne"}}) + "<b>  Zakupy</b><BR>" +
                   PanelLine(29, {{"ZAK", "Zakupy"}, {"VZAK", "przeglądaj"}}));
    // One handler serves the three panels, and the frame of each is found three parents up, as on
    // the start page.
    for (TLinkLabel* p : {AdvPanel1, PanS, PanPo}) {
        row->addWidget(p->parentWidget()->parentWidget()->parentWidget());
        connect(p, &TLinkLabel::LinkClicked, this, [this](const QString& c) { PanWysAnchorClick(c); });
    }
}

// ---- Hooks of the start-up ---------------------------------------------------------------------------

void TFOS::InstallDesktopHooks() {
    // Created before the hooks are set, because the refreshes they call pass their statements to
    // this object without checking it for null. The window owns it.
    Background = new TBackgroundQueries(this);
    CalendarDate = QDate::currentDate();
    FavouriteCommand.clear();
    Hooks.ApplyDesktopPanels = [this] { ApplyDesktopPanels(); };
    Hooks.RefreshDesktop = [this] { RefreshDesktop(); };
    Hooks.UpdateToolbarBadges = [this] { UpdateToolbarBadges(); };
    // Every activation re-applies the style; only the first one turns to the easy page.
    Hooks.ApplyDesktopStyle = [this] {
        // Styles 2 and 3 do nothing but switch to the easy page. Skipping them once the window has
        // been activated lets the user stay on another page when a closed dialog activates the
        // window again.
        const int style = CBuk->currentIndex();
        if (Activated && (style == 2 || style == 3)) return;
        ApplyDesktopStyle(style);
    };
    Hooks.RefreshSalesChart = [this] { FillSalesChart(); };
    Hooks.RefreshEasyList = [this] { LoadEasyList(); };
    Hooks.EasyPanelCommand = [this](const QString& code) { PanOAnchorClick(code); };
    connect(PageC, &QTabWidget::currentChanged, this, [this] {
        // Page changes made while the window is still starting load nothing; the first activation
        // has to be over.
        if (!Activated) return;
        if (PageC->currentWidget() == TabLAT) LoadEasyList();
        if (PageC->currentWidget() == TabKal) {
            // The operator list is filled on each visit to the calendar and before the week is
            // drawn, because the week's statements read the operator from this combo.
            if (dane) dane->FillUserCombo(CBp, "2", true, "A", "5", "3");
            ShowCalendarWeek();
        }
    });
}

void TFOS::WaitForDesktop() {
    // Background is null until InstallDesktopHooks has run, and then there is nothing to wait for.
    if (Background) Background->WaitForIdle();
}

// ---- Styles and panels ---------------------------------------------------------------------------

void TFOS::CbukChange() {
    // The signal also comes when code sets the combo, for example at start-up. Focus on the combo,
    // or on its open list, is the sign that the user made the choice; without it nothing is
    // applied or saved.
    if (!CBuk->hasFocus() && !CBuk->view()->hasFocus()) return;
    const int style = CBuk->currentIndex();
    ApplyDesktopStyle(style);
    Ini()->WriteString(Section, "UKLAD", QString::number(style));
    DesktopStyle = style;
    // Runs after ApplyDesktopStyle because it overwrites some of the texts set there: the user's
    // stored lists replace the built-in ones in style 1, and the "Zaawansowane" panel is filled
    // again for whichever style is chosen.
    ApplyDesktopPanels();
}

void TFOS::ApplyDesktopStyle(int style) {
    PageC->setTabVisible(PageC->indexOf(TabWys), true);
    // Resets the title first, since only style 4 changes it; without this line "Komis" would
    // remain after switching to another style.
    RLzaa->setText(PictureTag(13, 32) + " <b>Zaawansowane</b>");
    // True when the user has a list of their own for the panel, and also when dane is missing. In
    // styles 1 and 4 a panel with such a list is left alone here, and ApplyDesktopPanels fills it.
    const bool ownWys = !dane || !dane->Tag("STARTV", "WYS").isEmpty();
    const bool ownPrz = !dane || !dane->Tag("STARTV", "PRZ").isEmpty();
    const bool ownZaa = !dane || !dane->Tag("STARTV", "ZAA").isEmpty();
    // The synchronisation line is built once because styles 0 and 1 both end the system panel with
    // it.
    const QString sync = PictureTag(13) + " Synchronizacja " + L("SYNC", "USB") + " - " +
                         L("WYMDAPL", "Plikami") + "<BR>";
    // The simple style ignores the user's own lists and writes all four panels.
    if (style == 0) {
        PanWys->setIndent(15);
        PanWys->setText(PanelLine(29, {{"VAT", "Fakturę VAT"}}) + PanelLine(29, {{"VATN", "Łatwo"}}) +
                        PanelLine(29, {{"PRO", "Fakturę Pro-Forma"}}) +
                        PanelLine(29, {{"PAR", "Paragon"}}) + PanelLine(29, {{"ZAK", "Zakup"}}) +
                        PanelLine(61, {{"BUF", "Rezerwacje"}}));
        PanPrz->setIndent(15);
        PanPrz->setText(
            PanelLine(21, {{"KLI", "Kartotekę Klientów"}, {"NKLI", "Dodaj..."}}) +
            PanelLine(5, {{"TOW", "Kartotekę Towarów i Usług"}, {"NTOW", "Dodaj..."}}) +
            PanelLine(29, {{"SP", "Faktury Sprzedaży"}}) +
            PanelLine(29, {{"VZAK", "Faktury Zakupu"}}));
        PanSys->setText(PanelLine(13, {{"UST", "Ustawienia programu"}}) +
                        PanelLine(13, {{"AKT", "Aktualizuj program"}}) +
                        PanelLine(13, {{"ARC", "Archiwum"}}) + sync);
        PanZaa->setIndent(12);
        PanZaa->setText(PanelLine(70, {{"VPOT", "Potrzeby klientów"}, {"POT", "Dodaj..."}}) +
                        PanelLine(29, {{"VOFE", "Oferty"}}) +
                        PanelLine(29, {{"VZAS", "Zamówienia od odbiorców"}}) +
                        PanelLine(69, {{"ZAP", "Do Zapłaty"}}));
    } else if (style == 1) {
        PanWys->setIndent(25);
        if (!ownWys)
            PanWys->setText(PanelLine(29, {{"VAT", "Fakturę VAT"}}) +
                            PanelLine(29, {{"PRO", "Fakturę Pro-Forma"}}) +
                            PanelLine(29, {{"PAR", "Paragon"}}) +
                            PanelLine(61, {{"BUF", "Rezerwacja"}, {"WZ", "WZ"}}) +
                            PanelLine(29, {{"ZAK", "Zakup"}}));
        PanPrz->setIndent(25);
        if (!ownPrz)
            PanPrz->setText(PanelLine(29, {{"SP", "Sprzedaż"}}) +
                            PanelLine(29, {{"VZAK", "Zakupy"}}) + PictureTag(29) + " Dokumenty " +
                            L("VWZ", "WZ") + " - " + L("VPW", "PW") + " - " + L("VRW", "RW") +
                            " - " + L("VMM", "MM") + "<BR>" +
                            PanelLine(61, {{"VBUF", "Rezerwacje"}}) +
                            PanelLine(69, {{"VPLAT", "Wpłaty"}, {"ZAP", "Do Zapłaty"}}) +
                            PanelLine(80, {{"OBR", "Analizuj obroty"}}));
        // Written only while the panel is empty, so a text set earlier, for instance the user's
        // own system list, is kept.
        if (PanSys->text().isEmpty())
            PanSys->setText(PanelLine(13, {{"UST", "Ustawienia programu"}}) +
                            PanelLine(13, {{"SLO", "Słowniki  (j.m., banki)"}}) +
                            PanelLine(13, {{"AKT", "Aktualizuj program"}}) +
                            PanelLine(13, {{"ARC", "Archiwum"}}) + sync);
        PanZaa->setIndent(12);
        if (!ownZaa)
            PanZaa->setText(PanelLine(70, {{"VPOT", "Potrzeby klientów"}, {"POT", "Dodaj..."}}) +
                            PanelLine(29, {{"VOFE", "Oferty"}}) +
                            PanelLine(29, {{"VZAS", "Zamówienia od odbiorców"}}) +
                            PanelLine(29, {{"VZAZ", "Zamówienia do dostawców"}}) +
                            PictureTag(69) + " Rozrachunki z " + L("ROZO", "Odbiorcami") + "<BR>" +
                            PanelLine(13, {{"SI", "Sklep internetowy"}}));
    } else if (style == 2 || style == 3) {
        // These styles leave the panel texts as they are. Turning to the page raises
        // currentChanged when another page was shown, and that handler loads the easy list once
        // the window has been activated.
        PageC->setCurrentWidget(TabLAT);
    } else if (style == 4) {
        // Style 4 changes the last panel only. "Wystaw" and "Przeglądaj" keep the text of the
        // style before, and when they have none, ApplyDesktopPanels fills them.
        RLzaa->setText(PictureTag(5, 32) + " <b>Komis</b>");
        PanZaa->setIndent(12);
        if (!ownZaa)
            PanZaa->setText(
                PanelLine(29, {{"VKOM", "Umowy komisowe"}, {"KOM", "Dodaj..."}}) +
                PanelLine(21, {{"VKLIN", "Komitenci"}, {"KLIN", "Dodaj..."}}) +
                PanelLine(5, {{"VTOWK", "Kartoteka komisu"}}) +
                PanelLine(29, {{"ETYTOW", "Etykiety"}}) + PanelLine(80, {{"ANALKOM", "Analizy"}}) +
                PanelLine(13, {{"SI", "Sklep internetowy"}}));
    }
}

void TFOS::ApplyDesktopPanels() {
    QString lists[4];
    const char* tags[] = {"WYS", "PRZ", "SYS", "ZAA"};
    // The lists keep the order of the tags: 0 is WYS, 1 PRZ, 2 SYS and 3 ZAA. Without dane they
    // stay empty.
    for (int i = 0; i < 4; ++i) lists[i] = dane ? dane->Tag("STARTV", tags[i]) : QString();
    // On a server database a user whose level is above 4 gets no stored lists, so the panels are
    // built from empty ones.
    if (CurrentUserLevel > 4 && ServerDatabase)
        for (QString& l : lists) l.clear();
    // Only the standard style shows the user's lists in the first three panels. In the other
    // styles the texts set by ApplyDesktopStyle stay.
    if (CBuk->currentIndex() == 1) {
        PanWys->setText(TFdos::DesktopPanelHtml("WYS", lists[0]));
        PanPrz->setText(TFdos::DesktopPanelHtml("PRZ", lists[1]));
        PanSys->setText(TFdos::DesktopPanelHtml("SYS", lists[2]));
    }
    const int style = CBuk->currentIndex();
    // The last panel depends on the style: 4 shows the consignment links, 0 the ZAP panel, and any
    // other style the user's ZAA list.
    if (style == 4)
        PanZaa->setText(TFdos::DesktopPanelHtml("KOM", {}));
    else if (style == 0)
        PanZaa->setText(TFdos::DesktopPanelHtml("ZAP", {}));
    else
        PanZaa->setText(TFdos::DesktopPanelHtml("ZAA", lists[3]));
    // A fallback for panels that nothing has filled yet. If the program starts in style 4, for
    // example, no step before this has written "Wystaw" or "Przeglądaj".
    if (PanSys->text().isEmpty()) PanSys->setText(TFdos::DesktopPanelHtml("SYS", {}));
    if (PanWys->text().isEmpty()) PanWys->setText(TFdos::DesktopPanelHtml("WYS", {}));
    if (PanPrz->text().isEmpty()) PanPrz->setText(TFdos::DesktopPanelHtml("PRZ", {}));

    // A part of the desktop is on unless its PRZYC tag is exactly "N". A missing tag means on, so
    // a user with no such settings sees everything.
    auto on = [this](const char* tag) { return !dane || dane->Tag("PRZYC", tag) != "N"; };
    // The switches apply to levels 0 to 4 only; from level 5 they are not read, and the widgets
    // listed in the other branch are turned on.
    if (CurrentUserLevel < 5) {
        B1sta->setVisible(on("PUL"));
        CBuk->setEnabled(on("PUL"));
        // One tag can govern several widgets: a picture button and its arrow are switched
        // together, so the arrow cannot open a menu whose button is off.
        const std::pair<const char*, QList<QWidget*>> buttons[] = {
            {"WYS", {B1wys}},           {"PRZ", {B1prz}},           {"ZAK", {B1Zak}},
            {"OFE", {B1ofe}},           {"ZLE", {B1zle}},           {"DOW", {B1dMa}},
            {"FAK", {B1fak}},           {"KAR", {Bmtow, Btowtool}}, {"KLI", {Bmkli, Bklitool}},
            {"KAS", {Bkasa, Bkasatool}}, {"NAR", {B1nar}},          {"ANA", {B1ana}},
            {"FIR", {B1fir}}};
        for (const auto& [tag, widgets] : buttons)
            for (QWidget* w : widgets) w->setEnabled(on(tag));
        CBuk->setEnabled(on("WYG"));
        // The favourites have no tag of their own and follow the button for the firm's data, so
        // this line must come after the loop that sets it.
        B1ulu->setEnabled(B1fir->isEnabled());
        if (!on("MEN")) MMenu->clear();
    } else {
        // Turned on explicitly because the widgets may still be off from the user logged in
        // before: B1konClick calls this method again after a new log-in.
        B1sta->setVisible(true);
        for (QWidget* w : std::initializer_list<QWidget*>{
                 B1sta, B1wys, B1prz, B1Zak, B1ofe, B1dMa, B1fak, Bmkli, Bklitool, Bmtow,
                 Btowtool, Bkasa, Bkasatool, B1nar, B1ana, B1fir, CBuk})
            w->setEnabled(true);
        B1ulu->setEnabled(true);
    }
}

void TFOS::SelectDesktopStyle(int index) {
    {
        // Keeps the change of the combo from starting CbukChange, which would apply and save the
        // style a second time if the combo had the focus. The block ends with the inner braces,
        // before the pages are switched.
        const QSignalBlocker block(CBuk);
        // An index with no item selects nothing. For the calendar, 5 is not below the count of 5,
        // so the combo goes to -1, and -1 is what the ini file and DesktopStyle receive.
        CBuk->setCurrentIndex(index < CBuk->count() ? index : -1);
    }
    const int shown = CBuk->currentIndex();
    Ini()->WriteString(Section, "UKLAD", QString::number(shown));
    DesktopStyle = shown;
    // Styles 0 and 1 live on the start page: the built-in texts come first, then the page is
    // shown, then the user's lists and switches are laid over them.
    if (index == 0 || index == 1) {
        ApplyDesktopStyle(index);
        PageC->setCurrentWidget(Tab1);
        ApplyDesktopPanels();
    } else if (index == 2) {
        // For this page and the calendar the switch is enough, as the handler of currentChanged
        // loads their content.
        PageC->setCurrentWidget(TabLAT);
    } else {
        PageC->setCurrentWidget(TabKal);
    }
}

// The common end of the links on the start page, the "Wystaw" tab and the calendar tab. Codes that
// need special treatment are caught here, and the rest go to the dispatcher unchanged.
void TFOS::PanWysAnchorClick(const QString& code) {
    // Links that name no command of the dispatcher: the interest notes and the analyses have
    // screens of their own; the waiting invoices and the absences are not built.
    if (code == "NOTO") return RunCommand("NOOD");
    if (code == "ANALKOM") {
        RunScreen({.form = "TFanal"});
        return;
    }
    if (code == "NEXT" || code == "VNB") return ShowNotice(NotAvailableText(code));
    RunCommand(code);
}

// ---- Due events and counters -------------------------------------------------------------------------

void TFOS::RefreshDesktop() {
    // Nothing is counted while the program closes, or before a database and a firm are open; the
    // statements need both.
    if (AppClosing == "T" || !DM1 || !DM1->IsOpen() || SessionFirmPrefix.isEmpty()) return;
    CountDesktopEvents();
    // Starting a running timer begins its interval anew, so the next tick comes a full interval
    // after this refresh and not shortly behind it.
    TmBu->start();
    // Takes back one waiting cursor if a caller has set one; with none set the call does nothing.
    QApplication::restoreOverrideCursor();
}

void TFOS::CountDesktopEvents() {
    // The viewer, with its date, is copied into the callback. The counts are then judged by the
    // same day the statements were built for, even if midnight passes in between.
    const TDesktopViewer viewer{QDate::currentDate(), CurrentUserLevel, CurrentUserAlias};
    // The customer payments due are read from the kept sums, brought up to date here first.
    QList<TSqlJob> jobs = DesktopEventJobs(viewer, UpdateDesktopSums());
    // Receipt links left NULL are given the empty text once per refresh (the refresh runs after a
    // firm change and after sales documents), not on every activation.
    jobs.prepend(NormaliseReceiptLinksJob());
    // The first result belongs to the receipt-link statement put in front of the list, so mid(1)
    // drops it and the results line up with the event statements again. Another statement added in
    // front would need a larger offset.
    Background->Run(EventsChannel, jobs, [this, viewer](const QList<TSqlRows>& rows) {
        DesktopEventCounts = DesktopEventCountsFrom(rows.mid(1), viewer.today);
        const TDesktopEventCounts& c = DesktopEventCounts;
        // Translates an event kind into its row of the grid. The two numberings part after kind 4:
        // kind 5 goes to row 6, "Zamówienia", because row 5 is "Oferty".
        const int gridRow[EvKindCount] = {0, 1, 2, 3, 4, 6};
        for (int k = 0; k < EvKindCount; ++k) {
            SGi->SetCell(gridRow[k], 1, EventCountCell(c.overdue[k]));
            SGi->SetCell(gridRow[k], 2, EventCountCell(c.upcoming[k]));
        }
    });
}

void TFOS::UpdateToolbarBadges() {
    // The badges show the counters as they stand in the globals; nothing is read from the database
    // here, so the counters must be brought up to date before the call.
    SetBadge(Bmkli, QString::number(ClientCount));
    SetBadge(Bmtow, QString::number(GoodsCount));
    // The cash amount appears only when the KPKW setting is "T", which is also its default, and
    // the user has the right KA1. Otherwise the badge shows "0" and does not give the amount away.
    const bool cash = Settings().Text("KPKW", "T") == "T" && RightKA1 == "T";
    SetBadge(Bkasa, cash ? FormatAmount(CashOnHandCounter) : QString("0"));
}

void TFOS::ShowEventDetails(bool show) {
    // One of the two is visible at a time, as both stand in the same column of the lower right
    // panel.
    ChSpView->setVisible(!show);
    SGssView->setVisible(show);
}

void TFOS::SGiClickCell(int row, int column) {
    // Row 11 is the last line of the grid, "Pokaż wykres". It brings the chart back and fills it
    // again, since the data may have changed while the details were shown.
    if (row == 11) {
        ShowEventDetails(false);
        FillSalesChart();
        return;
    }
    ShowEventDetails(true);
    const TDesktopViewer viewer{QDate::currentDate(), CurrentUserLevel, CurrentUserAlias};
    const TEventDetailQuery q = EventDetailQuery(row, column, viewer);
    // Remembered for DesktopHover, which shows its cards only for the details of row 1.
    SGssRow = row;
    const QDate today = viewer.today;
    // Wraps a result row as a function from field name to value. The inner function refers to the
    // row and does not copy it, so it may be used only while that row exists, as in the calls
    // below.
    auto field = [](const TSqlRow& r) {
        return [&r](const char* name) { return r.Value(QString::fromLatin1(name)); };
    };
    // Column 0 is the visible line. Column 1 holds the client's card for event row 1 and an action
    // code for the other rows, and column 2 holds the document's card, for row 1 only. The clicked
    // row and the date are captured by value because the model may ask for the texts after this
    // method has returned.
    SGssModel->SetColumns(
        {{.caption = "", .width = 560,
          .text = [row, today, field](const TSqlRow& r) { return EventDetailLine(row, field(r), today); },
          .html = true},
         {.caption = "", .width = 0,
          .text = [row, field](const TSqlRow& r) {
              return row == 1 ? EventDetailClientCard(field(r)) : EventDetailAction(row);
          }},
         {.caption = "", .width = 0, .text = [row, field](const TSqlRow& r) {
              return row == 1 ? EventDetailDocumentCard(field(r)) : QString();
          }}});
    // The details of row 4 carry their key in the field IDe, those of the other rows in ID.
    SGssModel->SetIdField(row == 4 ? "IDe" : "ID");
    // An event row without a detail statement empties the list, so the lines of the row clicked
    // before do not remain.
    if (q.sql.isEmpty())
        SGssModel->Clear();
    else
        SGssModel->SetQuery(q.sql, q.params);
    // The two data columns are hidden, but SGssClickCell and DesktopHover still read them through
    // the model.
    SGssView->setColumnHidden(1, true);
    SGssView->setColumnHidden(2, true);
    SGssView->resizeRowsToContents();
}

void TFOS::SGssClickCell(int row) {
    if (row < 0 || row >= SGssModel->rowCount()) return;
    // For event row 1 this column holds the client's card and no code, so a click on such a line
    // matches none of the cases below and opens nothing.
    const QString action = SGssModel->Text(row, 1);
    // Each action code leads to a list and not to the single document: CYKL to the recurring
    // invoices, POT to the clients' needs, ZAMS to the customers' orders.
    if (action == "CYKL") RunCommand("FC");
    else if (action == "POT") RunCommand("VPOT");
    else if (action == "ZAMS") RunCommand("VZAS");
}

bool TFOS::DesktopHover(QObject* watched, QEvent* event) {
    // The easySort property marks a search field of the easy page and holds the index of its order
    // in CBwg. Pressing the mouse in such a field also sorts the list by it.
    if (event->type() == QEvent::MouseButtonPress && watched->property("easySort").isValid()) {
        const int column = watched->property("easySort").toInt();
        for (QLineEdit* b : {Esz, Eszk, Esznip})
            b->setStyleSheet(b == watched ? "background:rgb(255,255,170)" : QString());
        // Only a change of order clears the fields and reads the list again. A click into the
        // field already in use keeps what was typed there.
        if (CBwg->currentIndex() != column) {
            CBwg->setCurrentIndex(column);
            for (QLineEdit* b : {Esz, Eszk, Esznip}) b->clear();
            LoadEasyList();
        }
        // The press is not consumed, so the field still receives it and places its cursor.
        return false;
    }
    // The view may still be null when an event passes through the filter before the start page is
    // built. Events of other widgets, and those that are not mouse moves, end here.
    if (!SGssView || watched != SGssView->viewport() || event->type() != QEvent::MouseMove)
        return false;
    const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
    const QModelIndex index = SGssView->indexAt(pos);
    // Cards exist only for the lines of event row 1, and the links only in column 0. Anywhere else
    // a tooltip left from the previous position is taken away.
    if (!index.isValid() || index.column() != 0 || SGssRow != 1) {
        QToolTip::hideText();
        return false;
    }
    // Finds the link under the pointer from the cell's text, font and rectangle. They have to
    // match what the delegate draws, otherwise the link found would not be the one seen.
    const QString anchor = TLinkDelegate::AnchorAt(SGssModel->Text(index.row(), 0),
                                                   SGssView->font(),
                                                   SGssView->visualRect(index), pos);
    // The client link shows the card from hidden column 1, the document link the one from column
    // 2.
    if (anchor == "VKLI" || anchor == "VFAK")
        QToolTip::showText(SGssView->viewport()->mapToGlobal(pos),
                           SGssModel->Text(index.row(), anchor == "VKLI" ? 1 : 2), SGssView);
    else
        QToolTip::hideText();
    return false;
}

void TFOS::FillSalesChart() {
    if (AppClosing == "T" || !DM1 || !DM1->IsOpen() || SessionFirmPrefix.isEmpty()) return;
    const QDate month = DTm->date();
    // Read now and copied into the callback, so that figures and legend follow the state of the
    // box when the chart was asked for, even if it is clicked again before the result arrives.
    const bool payments = CBpokzap->isChecked();
    const QString title = SalesChartTitle(month);
    // The title is set only when it differs, so that filling the same month again does not make
    // the chart lay itself out.
    if (ChSpView->chart()->title() != title) ChSpView->chart()->setTitle(title);
    Background->Run(ChartChannel, {SalesChartJob(month, UpdateDesktopSums())},
                    [this, payments](const QList<TSqlRows>& r) {
        // Asking for result 0 with value gives empty rows and not an invalid access when the list
        // has no result.
        SalesMonth = SalesMonthFrom(r.value(0));
        QList<qreal> paid, rest;
        double top = 0;
        for (const TSalesDay& d : SalesMonth) {
            // A day worth 100 with 60 paid and 40 unpaid gives bars of 60 and 40 with "Zapłaty"
            // ticked, and 0 and 100 without it. A negative unpaid sum counts as 0: 120 paid and
            // -20 unpaid gives one bar of 120.
            paid << (payments ? d.paid : 0.0);
            rest << (payments ? std::max(d.unpaid, 0.0) : d.value);
            // The highest stack of the month, reckoned in the same way as the two bars, so that
            // the axis fits what is drawn.
            top = std::max(top, payments ? d.paid + std::max(d.unpaid, 0.0) : d.value);
        }
        // Only what changed is given to the chart: the same month's figures change nothing.
        ShowBarValues(ChSpSeries->barSets().value(0), paid);
        QBarSet* restSet = ChSpSeries->barSets().value(1);
        ShowBarValues(restSet, rest);
        // The second set changes its meaning with the box: the unpaid part when payments are
        // shown, the whole sale when not. The legend has to say which.
        const QString label = payments ? "Niezapłacone" : "Sprzedaż";
        if (restSet->label() != label) restSet->setLabel(label);
        if (auto* axis = qobject_cast<QValueAxis*>(ChSpView->chart()->axes(Qt::Vertical).value(0)))
            ShowValueRange(axis, top);
    });
}

// ---- Buttons of their own ----------------------------------------------------------------------------

QStringList TFOS::OpenScreenTitles() const {
    // Collects what B1konClick names in its question. A dialog without a title is listed by its
    // object name, and minimised or hidden ones are left out. An empty list means that no such
    // screen is open.
    QStringList titles;
    for (QWidget* w : QApplication::topLevelWidgets())
        // The reminder window stands beside the work and holds no document.
        if (w != this && qobject_cast<QDialog*>(w) && !qobject_cast<TFw*>(w) && w->isVisible() &&
            !w->isMinimized())
            titles << (w->windowTitle().trimmed().isEmpty() ? w->objectName()
                                                            : w->windowTitle().trimmed());
    return titles;
}

void TFOS::B1konClick() {
    // The program's "Zakończ" stands where the editors' own stands: with a document or another
    // screen still open, or a click that came through right as a screen closed, it asks first.
    const QStringList open = OpenScreenTitles();
    // With a double-click interval of 400 ms, a click 150 ms after the window became active counts
    // as one meant for the screen that has just closed. Before the first activation the timer is
    // not valid, and the test is false.
    const bool justClosed =
        ActivatedAt.isValid() && ActivatedAt.elapsed() < QApplication::doubleClickInterval();
    // Anything but a clear yes keeps the program running. The list of windows is left out of the
    // question when it is asked only because a screen has just closed.
    if ((!open.isEmpty() || justClosed) &&
        AskYesNoDefaultNo(
            (open.isEmpty() ? QString() : "Otwarte okna: " + open.join(", ") + "\n\n") +
            "Czy zakończyć pracę z programem ?") != mrYes)
        return;
    // Nobody has tried to log in yet, so there is no user to change and the choice dialog is
    // passed over. AppClosing is set before the window closes, because the refreshes test it and
    // then do nothing.
    if (!LoginAttempted) {
        AppClosing = "T";
        TmBu->stop();
        Timer1->stop();
        close();
        return;
    }
    // Empties the easy list before the dialog appears. After a completed log-in it is loaded again
    // below if its page is the one shown.
    if (SGlModel) SGlModel->Clear();
    auto* dialog = EnsureForm<TFwylog>();
    if (!dialog) {
        close();
        return;
    }
    // The dialog may be the one used the time before, so its last choice is wiped; closing it
    // without a choice then leaves the text empty.
    dialog->Choice.clear();
    ShowModal(dialog);
    // "Z" ends the program and "L" goes on to another log-in. Any other value, including the empty
    // one, returns to work with the same user.
    if (dialog->Choice == "Z") {
        close();
        return;
    }
    if (dialog->Choice != "L" || NoLogin == "T") return;
    // The session row of the present user on this computer goes before the log-in dialog opens,
    // because a successful log-in replaces CurrentUserAlias and the old row could no longer be
    // found by it.
    if (ServerDatabase && DM1 && DM1->IsOpen())
        ExecSql("DELETE FROM " + Tab("uzytak") + " WHERE Alias = ? AND Komp = ?",
                {CurrentUserAlias, ThisComputerName});
    ShowLoginDialog();
    // The guest "gosc" means that the log-in was cancelled. As the former user has already left,
    // the program closes and does not carry on as a guest.
    if (CurrentUserRecordId == "gosc") {
        AppClosing = "T";
        TmBu->stop();
        close();
        return;
    }
    // The list, the counters and the panels are brought up to date for the new user, whose rights
    // and desktop settings may differ.
    if (PageC->currentWidget() == TabLAT) LoadEasyList();
    UpdateToolbarBadges();
    ApplyDesktopPanels();
}

void TFOS::B1firClick() {
    // Only the outcome Done, meaning that the screen was really shown, leads to a new reading of
    // the firms. Otherwise the list and the open firm stay as they are.
    if (RunScreen({.form = "TFfirmy"}) != CommandOutcome::Done) return;
    LastFirmName = SessionFirmPrefix;
    LoadFirms();
}

void TFOS::BnewVATClick() {
    // The settings are read again after the screen closes, because the copy held by dane would
    // otherwise keep the values from before it was opened.
    if (RunScreen({.form = "TFsvzm"}) == CommandOutcome::Done && dane) dane->LoadSettings();
}

void TFOS::BkasaClick() {
    // Without the right KA1 neither the payments list nor the refresh of the counters is reached.
    if (!HasRight(RightKA1)) return;
    RunCommand("VPLAT");
    UpdateToolbarBadges();
}

void TFOS::B1uluClick() {
    // FavouriteCommand is empty until a favourite has been set, as InstallDesktopHooks clears it.
    // The button then opens the favourites screen, where one can be chosen.
    if (!FavouriteCommand.isEmpty())
        RunCommand(FavouriteCommand);
    else
        ShowFavourites();
}

void TFOS::ShowFavourites() { RunScreen({.form = "TFulub"}); }

}  // namespace trovela
