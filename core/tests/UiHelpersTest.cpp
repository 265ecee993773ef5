// Widget helpers: look-ups in combos and list views, grid sort-column colours, key filters and the
// tagged font text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QSqlQueryModel>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>

#include <functional>

#include "core/ActionFailure.h"
#include "core/Globals.h"
#include "core/tests/ScriptedUi.h"
#include "core/UiHelpers.h"

namespace trovela {
namespace {

// The paints a widget gets.
struct PaintsOf : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        paints += e->type() == QEvent::Paint;
        return false;
    }
};

// A field on a grounded panel of a tab page, its text changed: where the page paints one plain
// colour behind the panel the repaint stops at the panel (the page and the tab frame not painted
// again), where it paints more (a page of a gradient) they are painted as before; either way the
// window shows what painting it anew shows, after the field's changes and the panel moved.
TEST(GroundPanel, AFieldOnItShowsWhatTheWindowPaintedAnewShows) {
    for (const bool plainPage : {true, false}) {
        SCOPED_TRACE(plainPage ? "plain page" : "gradient page");
        QWidget window;
        window.resize(360, 220);
        auto* tabs = new QTabWidget(&window);
        tabs->setGeometry(10, 10, 340, 200);
        auto* page = new QWidget;
        tabs->addTab(page, "Pozycje");
        if (!plainPage) {
            QLinearGradient g(0, 0, 0, 160);
            g.setColorAt(0, Qt::white);
            g.setColorAt(1, QColor(200, 220, 240));
            QPalette pal = page->palette();
            pal.setBrush(QPalette::Window, g);
            page->setPalette(pal);
            page->setAutoFillBackground(true);
        }
        auto* panel = new QWidget(page);
        panel->setGeometry(12, 12, 240, 40);
        auto* field = new QLineEdit(panel);
        field->setGeometry(4, 8, 160, 24);
        GroundPanel(panel);
        window.show();
        auto same = [&](const char* when) {
            for (int i = 0; i < 3; ++i) QApplication::processEvents();
            const QImage shown = window.screen()->grabWindow(window.winId()).toImage().convertToFormat(
                QImage::Format_RGB32);
            const QImage anew = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
            ASSERT_FALSE(shown.isNull());
            EXPECT_TRUE(shown == anew) << when;
        };
        same("shown");
        PaintsOf pagePaints;
        page->installEventFilter(&pagePaints);
        int repaintedBehind = 0;  // the page's paints for the field's changes (not the grabs)
        for (const char* text : {"A", "AB12", ""}) {
            pagePaints.paints = 0;
            field->setText(text);
            for (int i = 0; i < 3; ++i) QApplication::processEvents();
            repaintedBehind += pagePaints.paints;
            same(text);
        }
        EXPECT_EQ(repaintedBehind > 0, !plainPage);
        panel->move(30, 60);
        same("the panel moved");
        field->setText("C");
        same("a text after the move");
    }
}

// An action ended by an exception is reported with what failed and why, never swallowed.
TEST(ActionFailure, TheErrorBoxSaysWhatFailedAndWhy) {
    test::TestUi().Reset();
    try {
        throw std::runtime_error("brak połączenia");
    } catch (...) {
        ShowActionFailure("Sprawdzenie nowej wersji programu");
    }
    try {
        throw 7;
    } catch (...) {
        ShowActionFailure("Wybór klienta");
    }
    EXPECT_EQ(test::TestUi().notices,
              (QStringList{"Sprawdzenie nowej wersji programu: wystąpił błąd (brak połączenia)",
                           "Wybór klienta: wystąpił błąd (nieznany błąd)"}));
    test::TestUi().Reset();
}

TEST(Combos, ComboIndexOfIgnoresOnlyAsciiCase) {
    QComboBox cb;
    cb.addItems({"szt", "KG", QString::fromUtf8("Łódź"), "kg"});
    EXPECT_EQ(ComboIndexOf(&cb, "SZT"), 0);
    EXPECT_EQ(ComboIndexOf(&cb, "kg"), 1);  // the first equal item
    EXPECT_EQ(ComboIndexOf(&cb, QString::fromUtf8("ŁÓDŹ")), -1);
    EXPECT_EQ(ComboIndexOf(&cb, QString::fromUtf8("Łódź")), 2);
    EXPECT_EQ(ComboIndexOf(&cb, "sz"), -1);
    EXPECT_EQ(ComboIndexOf(nullptr, "x"), -1);
}

TEST(Combos, MonthsAndYears) {
    QComboBox months;
    FillMonthCombo(&months, 2);
    ASSERT_EQ(months.count(), 12);
    EXPECT_EQ(months.itemText(0), QString::fromUtf8("styczeń"));
    EXPECT_EQ(months.itemText(11), QString::fromUtf8("grudzień"));
    EXPECT_EQ(months.currentIndex(), 2);
    QComboBox years;
    FillYearCombo(&years, "2010");
    EXPECT_EQ(years.itemText(0), "2005");
    EXPECT_EQ(years.itemText(years.count() - 1), QString::number(QDate::currentDate().year()));
    EXPECT_EQ(years.currentText(), "2010");
    FillYearCombo(&years, "1999");
    EXPECT_EQ(years.currentIndex(), -1);
}

class ListViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        lv.setColumnCount(3);
        for (const QStringList& row :
             {QStringList{"Kowalski", "Jan", "Warszawa"}, QStringList{"kowal", "Adam", "Kraków"},
              QStringList{"Nowak", "Ewa", "warka"}})
            lv.addTopLevelItem(new QTreeWidgetItem(row));
    }
    QTreeWidget lv;
};

TEST_F(ListViewTest, IndexOfIsExact) {
    EXPECT_EQ(ListViewIndexOf(&lv, "kowal"), 1);
    EXPECT_EQ(ListViewIndexOf(&lv, "Kowal"), -1);
    EXPECT_EQ(ListViewIndexOf(&lv, "Jan"), -1);  // captions only
}

TEST_F(ListViewTest, FindPrefixByCaptionOrSubItem) {
    EXPECT_EQ(ListViewFindPrefix(&lv, "KOWAL", -1), 0);
    EXPECT_EQ(ListViewFindPrefix(&lv, "now", -1), 2);
    EXPECT_EQ(ListViewFindPrefix(&lv, "ada", 0), 1);  // sub-item 0 is the second column
    EXPECT_EQ(ListViewFindPrefix(&lv, "WAR", 1), 0);
    EXPECT_EQ(ListViewFindPrefix(&lv, "warka", 1), 2);
    EXPECT_EQ(ListViewFindPrefix(&lv, "x", -1), -1);
    EXPECT_EQ(ListViewFindPrefix(&lv, "a", 7), -1);
}

TEST_F(ListViewTest, FillFromTextSkipsEmptyParts) {
    FillListViewFromText("ABC;;<Grupa A>;XYZ;", &lv);
    ASSERT_EQ(lv.topLevelItemCount(), 3);
    EXPECT_EQ(lv.topLevelItem(1)->text(0), "<Grupa A>");
    FillListViewFromText2("", &lv);
    EXPECT_EQ(lv.topLevelItemCount(), 0);
}

QColor CellBackground(QTableView& view, int row, int column) {
    const QModelIndex index = view.model()->index(row, column);
    QAbstractItemDelegate* d = view.itemDelegateForIndex(index);
    auto* styled = dynamic_cast<QStyledItemDelegate*>(d);
    if (!styled) return {};
    // The option the delegate paints with (its protected initStyleOption, reached through a
    // member pointer so that the delegate's own override runs).
    struct Probe : QStyledItemDelegate {
        static void Init(const QStyledItemDelegate* d, QStyleOptionViewItem* o,
                         const QModelIndex& i) {
            (d->*(&Probe::initStyleOption))(o, i);
        }
    };
    QStyleOptionViewItem opt;
    Probe::Init(styled, &opt, index);
    return opt.backgroundBrush.style() == Qt::NoBrush ? QColor() : opt.backgroundBrush.color();
}

QColor TitleBackground(QTableView& view, int column) {
    const QVariant v = view.model()->headerData(column, Qt::Horizontal, Qt::BackgroundRole);
    return v.canConvert<QBrush>() ? v.value<QBrush>().color() : QColor();
}

TEST(Grids, MarkAndResetOnATableWidget) {
    QTableWidget t(3, 4);
    MarkGridColumn(&t, 2);
    EXPECT_EQ(TitleBackground(t, 2), SortTitleColour);
    EXPECT_EQ(CellBackground(t, 1, 2), SortColumnColour);
    EXPECT_FALSE(CellBackground(t, 1, 1).isValid());
    EXPECT_EQ(GridColumnColour(&t, 2), SortColumnColour);
    // A cell coloured by the screen keeps its own colour.
    t.setItem(0, 2, new QTableWidgetItem("x"));
    t.item(0, 2)->setBackground(QColor(Qt::red));
    EXPECT_EQ(CellBackground(t, 0, 2), QColor(Qt::red));

    MarkGridSortColumn(&t, 3, "A");
    EXPECT_TRUE(t.horizontalHeader()->isSortIndicatorShown());
    EXPECT_EQ(t.horizontalHeader()->sortIndicatorSection(), 3);
    EXPECT_EQ(t.horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
    MarkGridSortColumn(&t, 3, "D");
    EXPECT_EQ(t.horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);

    ResetGridColumns(&t);
    EXPECT_FALSE(TitleBackground(t, 2).isValid());
    EXPECT_FALSE(TitleBackground(t, 3).isValid());
    EXPECT_FALSE(CellBackground(t, 1, 2).isValid());
    EXPECT_FALSE(GridColumnColour(&t, 2).isValid());
    EXPECT_FALSE(t.horizontalHeader()->isSortIndicatorShown());

    MarkGridColumn(&t, 9);  // not a column of the grid
    EXPECT_FALSE(GridColumnColour(&t, 9).isValid());
}

TEST(Grids, MarkKeepsAScreensOwnDelegate) {
    QStandardItemModel m(2, 3);
    QTableView v;
    v.setModel(&m);
    QStyledItemDelegate own;
    v.setItemDelegateForColumn(1, &own);
    MarkGridColumn(&v, 1);
    MarkGridColumn(&v, 0);
    EXPECT_EQ(v.itemDelegateForColumn(1), &own);
    EXPECT_EQ(GridColumnColour(&v, 1), SortColumnColour);  // for the screen's delegate to paint
    EXPECT_EQ(TitleBackground(v, 1), SortTitleColour);
    EXPECT_EQ(CellBackground(v, 0, 0), SortColumnColour);
    ResetGridColumns(&v);
    EXPECT_EQ(v.itemDelegateForColumn(1), &own);
    EXPECT_EQ(v.itemDelegateForColumn(0), nullptr);
    EXPECT_FALSE(TitleBackground(v, 0).isValid());
}

TEST(Grids, ColumnOfFieldAndTickedCells) {
    QStandardItemModel m(2, 3);
    m.setHeaderData(0, Qt::Horizontal, "Kod", FieldNameRole);
    m.setHeaderData(2, Qt::Horizontal, "Nazw", FieldNameRole);
    QTableView v;
    v.setModel(&m);
    EXPECT_EQ(XGridColumnOfField(&v, "NAZW"), 2);
    EXPECT_EQ(XGridColumnOfField(&v, "Kod"), 0);
    EXPECT_EQ(XGridColumnOfField(&v, "Cena"), 0);

    QSqlQueryModel sql;
    QTableView sv;
    sv.setModel(&sql);
    EXPECT_EQ(XGridColumnOfField(&sv, "x"), 0);

    auto* ticked = new QStandardItem;
    ticked->setCheckable(true);
    ticked->setCheckState(Qt::Checked);
    m.setItem(1, 1, ticked);
    EXPECT_TRUE(GridCellChecked(1, 1, &v));
    EXPECT_FALSE(GridCellChecked(1, 0, &v));
    EXPECT_FALSE(GridCellChecked(5, 5, &v));

    QTableWidget t(2, 2);
    auto* box = new QCheckBox;
    t.setCellWidget(0, 1, box);
    EXPECT_FALSE(GridCellChecked(1, 0, &t));
    box->setChecked(true);
    EXPECT_TRUE(GridCellChecked(1, 0, &t));
}

TEST(KeyFilters, TablesOfKeys) {
    // Polish letters are letters: "Zażółć", "Gęślak" and "ŁÓDŹ" pass whole.
    const QString code = QString::fromUtf8("aZ09 -_&./*,ąćęłńóśźżĄĆĘŁŃÓŚŹŻ") + QChar(8) + QChar(3) +
                         QChar(22);
    for (QChar c : code) EXPECT_TRUE(FilterCodeKey(c)) << int(c.unicode());
    for (QChar c : QString::fromUtf8("+#@'\"\t") + QChar(13)) EXPECT_FALSE(FilterCodeKey(c));

    const QString integer = QString("0123456789-") + QChar(8) + QChar(3) + QChar(22);
    for (QChar c : integer) EXPECT_TRUE(FilterIntegerKey(c)) << int(c.unicode());
    for (QChar c : QString(",. a+")) EXPECT_FALSE(FilterIntegerKey(c)) << int(c.unicode());

    for (QChar c : QString::fromUtf8("azAZ09łŻ") + QChar(8)) EXPECT_TRUE(FilterAlphanumericKey(c));
    for (QChar c : QString::fromUtf8("- ._") + QChar(3) + QChar(22))
        EXPECT_FALSE(FilterAlphanumericKey(c)) << int(c.unicode());
}

void Type(QLineEdit& e, int key, const QString& text, Qt::KeyboardModifiers mods = {}) {
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(&e, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(&e, &release);
}

TEST(KeyFilters, InstalledOnALineEdit) {
    QLineEdit e;
    InstallKeyFilter(&e, KeyFilterKind::Integer);
    Type(e, Qt::Key_1, "1");
    Type(e, Qt::Key_A, "a");
    Type(e, Qt::Key_Minus, "-");
    Type(e, Qt::Key_Comma, ",");
    Type(e, Qt::Key_2, "2");
    EXPECT_EQ(e.text(), "1-2");
    Type(e, Qt::Key_Backspace, QString(QChar(8)));
    EXPECT_EQ(e.text(), "1-");
    bool returned = false;
    QObject::connect(&e, &QLineEdit::returnPressed, [&] { returned = true; });
    Type(e, Qt::Key_Return, "\r");
    EXPECT_TRUE(returned);

    QLineEdit code;
    InstallKeyFilter(&code, KeyFilterKind::Code);
    for (const QString& ch : {QString("A"), QString::fromUtf8("ł"), QString("/"), QString("#")})
        Type(code, 0, ch);
    EXPECT_EQ(code.text(), QString::fromUtf8("Ał/"));
    // The field says what it takes.
    EXPECT_EQ(code.toolTip(), KeyFilterHint(KeyFilterKind::Code));
    EXPECT_EQ(e.toolTip(), KeyFilterHint(KeyFilterKind::Integer));
}

TEST(Fonts, TaggedFontTextRoundTrip) {
    QFont f("DejaVu Sans", 11);
    f.setBold(true);
    f.setStrikeOut(true);
    const QString text = FontToText(f, QColor(0x00, 0x00, 0x80));
    EXPECT_EQ(text,
              "<KOL>$00800000</KOL><WYS>-15</WYS><FN>DejaVu Sans</FN><PI>0</PI><PER>96</PER>"
              "<ROZ>11</ROZ><BOLD>T</BOLD><ITAL>N</ITAL><UNDE>N</UNDE><STRI>T</STRI>");

    QFont g("Serif", 8);
    g.setItalic(true);
    QColor colour(Qt::red);
    TextToFont(text, g, &colour);
    EXPECT_EQ(g.family(), "DejaVu Sans");
    EXPECT_EQ(g.pointSize(), 11);
    EXPECT_TRUE(g.bold());
    EXPECT_FALSE(g.italic());  // the style is cleared first
    EXPECT_TRUE(g.strikeOut());
    EXPECT_EQ(colour, QColor(0x00, 0x00, 0x80));

    // Only a size in pixels: the points come from the height.
    QFont h("Serif", 8);
    TextToFont("<WYS>-16</WYS><PER>96</PER><ITAL>T</ITAL>", h);
    EXPECT_EQ(h.pointSize(), 12);
    EXPECT_TRUE(h.italic());
    EXPECT_EQ(h.family(), "Serif");

    // A text that is not tagged leaves the font as it was.
    QFont k("Serif", 8);
    k.setBold(true);
    TextToFont("Arial,12", k);
    EXPECT_TRUE(k.bold());
    EXPECT_EQ(k.pointSize(), 8);
}

// A total set to a figure takes the size a fresh label of the same make takes for it: wider for
// a wider figure, and narrow again for a narrow one after it (a label's own size hint never goes
// below the fixed size it was given), whatever the label's frame, margins and font.
TEST(Figures, ATotalTakesTheSizeOfItsText) {
    struct Make {
        const char* name;
        std::function<void(QLabel&)> apply;
    };
    const Make makes[] = {
        {"plain", [](QLabel&) {}},
        {"framed, with margins and indent",
         [](QLabel& l) {
             l.setFrameStyle(QFrame::Panel | QFrame::Sunken);
             l.setLineWidth(2);
             l.setMargin(3);
             l.setIndent(5);
             l.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
             l.setContentsMargins(1, 2, 4, 2);
         }},
        {"bold and large",
         [](QLabel& l) {
             QFont f = l.font();
             f.setBold(true);
             f.setPointSize(f.pointSize() + 6);
             l.setFont(f);
         }},
    };
    for (const Make& make : makes) {
        SCOPED_TRACE(make.name);
        QWidget window;
        auto* row = new QHBoxLayout(&window);
        auto* total = new QLabel("0,00", &window);
        make.apply(*total);
        row->addWidget(total);
        row->addStretch(1);
        window.show();
        auto sides = [](QSize s) { return std::pair(s.width(), s.height()); };
        auto fresh = [&](const QString& text) {
            QLabel l(text, &window);
            make.apply(l);
            return sides(l.sizeHint());
        };
        // Figures as long as one before (the size kept for them) and of other lengths.
        for (const QString& text :
             {QString("12,00"), QString("34,56"), QString("1 234 567 890,12"), QString("0,00"),
              QString("7,50"), QString("98 765,43"), QString("-12 345,67"), QString("11,11")}) {
            SCOPED_TRACE(text.toStdString());
            ShowFigure(total, text);
            QApplication::processEvents();  // the row laid out
            EXPECT_EQ(total->text(), text);
            EXPECT_EQ(sides(total->size()), fresh(text));
            EXPECT_EQ(total->minimumSize(), total->maximumSize());
        }
    }
}

// A total shown in a label paints what a plain label of the same make and size paints for the
// text, in every make and through figures growing and shrinking in width; a total the plain make
// paints (left in the label's font, no frame) is drawn from its layout made to measure it, the
// label's own painting not reached (a filter put on the label before the total sees no paint).
TEST(Figures, ATotalPaintsWhatAPlainLabelPaints) {
    struct Make {
        const char* name;
        bool drawnFromItsLayout;
        std::function<void(QLabel&)> apply;
    };
    const Make makes[] = {
        {"plain", true, [](QLabel&) {}},
        {"bold and large",
         true,
         [](QLabel& l) {
             QFont f = l.font();
             f.setBold(true);
             f.setPointSize(f.pointSize() + 6);
             l.setFont(f);
         }},
        {"italic, at the top, with margins",
         true,
         [](QLabel& l) {
             QFont f = l.font();
             f.setItalic(true);
             l.setFont(f);
             l.setAlignment(Qt::AlignLeft | Qt::AlignTop);
             l.setMargin(2);
             l.setContentsMargins(3, 1, 0, 4);
         }},
        {"at the bottom, in red",
         true,
         [](QLabel& l) {
             l.setAlignment(Qt::AlignBottom);
             QPalette p = l.palette();
             p.setColor(QPalette::WindowText, Qt::red);
             l.setPalette(p);
         }},
        {"framed, indented, to the right",
         false,
         [](QLabel& l) {
             l.setFrameStyle(QFrame::Panel | QFrame::Sunken);
             l.setLineWidth(2);
             l.setIndent(5);
             l.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
         }},
        {"centred", false, [](QLabel& l) { l.setAlignment(Qt::AlignCenter); }},
        {"disabled", false, [](QLabel& l) { l.setEnabled(false); }},
        {"selectable", false,
         [](QLabel& l) { l.setTextInteractionFlags(Qt::TextSelectableByMouse); }},
        {"style sheet", false, [](QLabel& l) { l.setStyleSheet("color: #204080;"); }},
    };
    struct Painted : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++paints;
            return false;
        }
    };
    for (const Make& make : makes) {
        SCOPED_TRACE(make.name);
        QWidget window, plainWindow;
        auto* total = new QLabel("0,00", &window);
        auto* plain = new QLabel("0,00", &plainWindow);
        make.apply(*total);
        make.apply(*plain);
        Painted painted;
        total->installEventFilter(&painted);
        window.resize(260, 60);
        plainWindow.resize(260, 60);
        total->move(7, 9);
        plain->move(7, 9);
        window.show();
        plainWindow.show();
        for (const QString& text :
             {QString("12,00"), QString("1 234 567,89"), QString("-7,50"), QString("98 765,43"),
              QString("0,00"), QString("11 111 111 111,11"), QString("3,14")}) {
            SCOPED_TRACE(text.toStdString());
            ShowFigure(total, text);
            plain->setText(text);
            plain->setFixedSize(total->size());
            painted.paints = 0;
            QApplication::processEvents();
            total->repaint();
            plain->repaint();
            const QImage shown = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QImage expected =
                plainWindow.grab().toImage().convertToFormat(QImage::Format_RGB32);
            EXPECT_TRUE(shown == expected);
            EXPECT_EQ(painted.paints == 0, make.drawnFromItsLayout) << painted.paints;
        }
    }
}

}  // namespace
}  // namespace trovela
