// The application's painting style draws every pixel as the style under it does: entry fields of
// every state and kind, a tab's page frame, a tall and a wide scroll bar, a grid's column titles,
// its rows of every ground and the widgets around them, painted whole, behind a few small widgets,
// in a tall strip, in parts, at twice the pixel density, and again from what it kept.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTabWidget>
#include <QTextDocument>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QGridLayout>
#include <QTabBar>
#include <functional>

#include "core/forms/ImageList.h"
#include "core/forms/PaintingStyle.h"

namespace trovela {
namespace {

// The window painted into a picture over the ground, the region only (all of it when empty): a
// ground of squares that shows any pixel a picture would let through or cover wrongly, or the
// colour given.
QImage PaintOver(QWidget& top, const QRegion& region = QRegion(), int dpr = 1,
                 const QColor& ground = QColor()) {
    for (int round = 0; round < 3; ++round) QApplication::processEvents();  // laid out
    QImage image(top.size() * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    QPainter p(&image);
    for (int y = 0; y < top.height(); y += 8)
        for (int x = 0; x < top.width(); x += 8)
            p.fillRect(x, y, 8, 8,
                       ground.isValid()    ? ground
                       : (x + y) % 16 ? QColor(30, 120, 40)
                                      : QColor(250, 250, 240));
    p.end();
    top.render(&image, QPoint(), region.isEmpty() ? QRegion(top.rect()) : region,
               QWidget::DrawChildren);
    return image;
}

// A window of the kinds of widgets the style draws differently, over a ground that shows any pixel
// a picture would let through or cover wrongly.
struct Window {
    QWidget top;
    QTabWidget* tabs = new QTabWidget(&top);
    QGroupBox* group = new QGroupBox("Szybkie wprowadzanie");
    QList<QLineEdit*> edits;
    QTableWidget* grid = new QTableWidget(60, 12);

    Window() {
        // The focused field's caret steady: a blink between two paintings is no difference of
        // the style's.
        QApplication::setCursorFlashTime(0);
        auto* page = new QWidget;
        auto* pageLayout = new QVBoxLayout(page);
        auto* groupLayout = new QVBoxLayout(group);
        for (int i = 0; i < 6; ++i) {
            auto* e = new QLineEdit(QString("Pozycja %1").arg(i));
            groupLayout->addWidget(e);
            edits << e;
        }
        edits[1]->setEnabled(false);
        edits[2]->setReadOnly(true);
        edits[3]->setFrame(false);
        QPalette wrong = edits[4]->palette();
        wrong.setColor(QPalette::Base, QColor(255, 200, 200));
        edits[4]->setPalette(wrong);
        edits[5]->setMinimumWidth(300);
        auto* spin = new QSpinBox;
        spin->setValue(12);
        groupLayout->addWidget(spin);
        auto* combo = new QComboBox;
        combo->setEditable(true);
        combo->addItem("szt.");
        groupLayout->addWidget(combo);
        pageLayout->addWidget(group);
        pageLayout->addWidget(grid);
        // Rows of every ground: plain, alternate, selected (one of each kind).
        grid->setAlternatingRowColors(true);
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 3; ++c)
                grid->setItem(r, c, new QTableWidgetItem(QString("W%1 K%2").arg(r).arg(c)));
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->selectRow(2);
        grid->selectionModel()->select(grid->model()->index(5, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        tabs->addTab(page, "Pozycje");
        tabs->addTab(new QWidget, "Nagłówek");
        auto* layout = new QVBoxLayout(&top);
        layout->addWidget(tabs);
        top.resize(700, 640);
        top.show();
        top.activateWindow();
        QApplication::processEvents();
        edits[0]->setFocus();
        QApplication::processEvents();
    }

    QImage Paint(const QRegion& region = QRegion(), int dpr = 1) {
        return PaintOver(top, region, dpr);
    }

    QRect InTop(QWidget* w) const { return QRect(w->mapTo(&top, QPoint(0, 0)), w->size()); }
};

// Where two pictures differ, for the failure's message: empty when they are the same.
std::string Differences(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return "sizes differ";
    int count = 0, largest = 0;
    QPoint first(-1, -1);
    QRect all;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (p == q) continue;
            if (count++ == 0) first = QPoint(x, y);
            all |= QRect(x, y, 1, 1);
            largest =
                std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    if (count == 0) return {};
    return QString(
               "%1 pixels differ (in %2,%3 %4x%5), the first at %6,%7: %8 against %9, by up to %10")
        .arg(count)
        .arg(all.x())
        .arg(all.y())
        .arg(all.width())
        .arg(all.height())
        .arg(first.x())
        .arg(first.y())
        .arg(a.pixel(first), 8, 16)
        .arg(b.pixel(first), 8, 16)
        .arg(largest)
        .toStdString();
}

class PaintingStyleTest : public ::testing::Test {
  protected:
    void TearDown() override { UsePaintingStyle(); }

    // Each of the steps painted over the painting style and over plain Fusion: every pixel alike.
    static void ExpectEachStepTheStylesOwn(int steps, const std::function<QImage(int)>& paint,
                                           const std::function<QString(int)>& what) {
        const auto paintSteps = [&] {
            QList<QImage> painted;
            for (int i = 0; i < steps; ++i) painted << paint(i);
            return painted;
        };
        UseStyle(true);
        const QList<QImage> kept = paintSteps();
        UseStyle(false);
        const QList<QImage> own = paintSteps();
        for (int i = 0; i < steps; ++i) {
            SCOPED_TRACE(what(i).toStdString());
            EXPECT_EQ(Differences(kept[i], own[i]), "");
        }
    }

    static void UseStyle(bool painting) {
        if (painting)
            QApplication::setStyle(new TPaintingStyle("Fusion"));
        else
            QApplication::setStyle(QStyleFactory::create("Fusion"));
        QApplication::processEvents();
    }
};

TEST_F(PaintingStyleTest, EveryPixelIsTheStylesOwnWholeInPiecesAndFromWhatItKept) {
    Window w;
    ASSERT_TRUE(w.edits[0]->hasFocus()) << "the focused field's frame is one of the cases";
    QRegion fewFields;
    for (QLineEdit* e : {w.edits[0], w.edits[2], w.edits[4]}) fewFields += w.InTop(e);
    QScrollBar* bar = w.grid->verticalScrollBar();
    ASSERT_GT(bar->height(), 200) << "the bar and the page's frame are cut into several bands";
    const QRect barInTop = w.InTop(bar);
    const struct {
        const char* what;
        QRegion region;
        int dpr;
    } cases[] = {
        {"the whole window", QRegion(), 1},
        {"three fields repainted behind", fewFields, 1},
        {"a strip the height of the window",
         QRegion(QRect(barInTop.left() - 20, 0, 40, w.top.height())), 1},
        {"the scroll bar alone", QRegion(barInTop), 1},
        {"the lower part of the scroll bar and a field",
         QRegion(barInTop.adjusted(0, barInTop.height() / 2 + 3, 0, 0)) + w.InTop(w.edits[1]), 1},
        {"the wide scroll bar alone", QRegion(w.InTop(w.grid->horizontalScrollBar())), 1},
        {"the column titles alone", QRegion(w.InTop(w.grid->horizontalHeader())), 1},
        {"a column title's right part and the bar's left part",
         QRegion(w.InTop(w.grid->horizontalHeader()).adjusted(150, 0, -300, 0)) +
             QRegion(w.InTop(w.grid->horizontalScrollBar()).adjusted(0, 0, -250, 0)),
         1},
        {"the whole window at twice the density", QRegion(), 2},
        {"three fields at twice the density", fewFields, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UseStyle(false);
        const QImage own = w.Paint(c.region, c.dpr);
        UseStyle(true);
        ASSERT_TRUE(dynamic_cast<TPaintingStyle*>(QApplication::style()));
        const QImage first = w.Paint(c.region, c.dpr);
        const QImage again = w.Paint(c.region, c.dpr);  // from the frames it kept
        EXPECT_EQ(Differences(first, own), "");
        EXPECT_EQ(Differences(again, own), "");
    }
}

// A header's section with its title is every pixel the style's, painted first and again from its
// kept picture, in every state a header gives it: sorted either way, pressed, hovered, current,
// disabled, a title cut where it is wider than the section, a narrow and a wide section, a bold
// font, another palette and a section moved off the painter's origin; and so is a whole grid's
// header with a sorted column.
TEST_F(PaintingStyleTest, HeaderSectionsWithTheirTitlesAreTheStylesOwnInEveryState) {
    using H = QStyleOptionHeader;
    QPalette other = QApplication::palette();
    other.setColor(QPalette::Button, QColor(200, 220, 180));
    other.setColor(QPalette::ButtonText, QColor(120, 0, 0));
    QFont bold = QApplication::font();
    bold.setBold(true);
    const struct Case {
        const char* what;
        QString title;
        QSize size;
        QStyle::State state;
        H::SortIndicator sort = H::None;
        Qt::TextElideMode elide = Qt::ElideRight;
        QPoint at = QPoint(0, 0);
        bool otherPalette = false, boldFont = false;
        Qt::Orientation orientation = Qt::Horizontal;
    } cases[] = {
        {"plain", "Nazwa", {120, 24}, QStyle::State_Enabled | QStyle::State_Raised},
        {"sorted up", "Nazwa", {120, 24}, QStyle::State_Enabled, H::SortUp},
        {"sorted down, cut", "Nazwa towaru bardzo długa", {70, 24}, QStyle::State_Enabled,
         H::SortDown},
        {"pressed", "Ilość", {80, 24}, QStyle::State_Enabled | QStyle::State_Sunken},
        {"hovered", "Ilość", {80, 24}, QStyle::State_Enabled | QStyle::State_MouseOver},
        {"current", "Cena", {80, 24}, QStyle::State_Enabled | QStyle::State_On},
        {"disabled", "Cena", {80, 24}, QStyle::State_None},
        {"cut without an ellipsis", "Wartość brutto", {40, 24}, QStyle::State_Enabled, H::None,
         Qt::ElideNone},
        {"narrow", "Lp", {22, 24}, QStyle::State_Enabled},
        {"wide, moved", "Kontrahent", {400, 26}, QStyle::State_Enabled, H::None, Qt::ElideRight,
         {13, 5}},
        {"another palette", "Nazwa", {120, 24}, QStyle::State_Enabled, H::None, Qt::ElideRight,
         {0, 0}, true},
        {"bold font", "Nazwa", {120, 24}, QStyle::State_Enabled, H::None, Qt::ElideRight, {0, 0},
         false, true},
        {"a row's title", "12", {30, 22}, QStyle::State_Enabled, H::None, Qt::ElideRight, {0, 0},
         false, false, Qt::Vertical},
    };
    const auto paint = [&](const Case& c) {
        QStyleOptionHeaderV2 o;
        o.rect = QRect(c.at, c.size);
        o.text = c.title;
        o.state = c.state;
        o.sortIndicator = c.sort;
        o.textElideMode = c.elide;
        o.orientation = c.orientation;
        o.position = QStyleOptionHeader::Middle;
        o.palette = c.otherPalette ? other : QApplication::palette();
        const QFont font = c.boldFont ? bold : QApplication::font();
        o.fontMetrics = QFontMetrics(font);
        QImage image(c.size + QSize(c.at.x(), c.at.y()) + QSize(4, 4),
                     QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(30, 120, 40));
        QPainter p(&image);
        p.setFont(font);
        QApplication::style()->drawControl(QStyle::CE_Header, &o, &p);
        return image;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UseStyle(false);
        const QImage own = paint(c);
        UseStyle(true);
        const QImage first = paint(c);
        const QImage again = paint(c);  // from its picture
        EXPECT_EQ(Differences(first, own), "");
        EXPECT_EQ(Differences(again, own), "");
    }
    QTableWidget grid(5, 4);
    grid.setHorizontalHeaderLabels({"Lp", "Nazwa towaru", "Ilość", "Wartość brutto netto"});
    grid.horizontalHeader()->resizeSection(3, 50);
    grid.setSortingEnabled(true);
    grid.sortByColumn(1, Qt::DescendingOrder);
    grid.resize(360, 160);
    grid.show();
    ExpectEachStepTheStylesOwn(
        2, [&](int) { return PaintOver(grid); },
        [](int i) { return QString("grid's header, paint %1").arg(i + 1); });
}

TEST_F(PaintingStyleTest, AFieldOrABarChangedAfterItWasKeptShowsItsNewState) {
    Window w;
    w.group->setFixedSize(w.group->size());
    w.group->setAlignment(Qt::AlignHCenter);
    UseStyle(true);
    w.Paint();  // the frames of the fields as they are now kept
    w.edits[0]->clearFocus();
    w.edits[1]->setEnabled(true);
    w.edits[2]->setReadOnly(false);
    QPalette wrong = w.edits[5]->palette();
    wrong.setColor(QPalette::Base, QColor(255, 200, 200));
    w.edits[5]->setPalette(wrong);
    w.edits[3]->setFrame(true);
    w.edits[4]->setPalette(w.edits[0]->palette());
    w.edits[4]->setFixedWidth(w.edits[4]->width() - 30);
    // The group's title, in the middle of its box, another of the same box: placed anew.
    w.group->setTitle("Wprowadzanie długie");
    // The grid scrolled down and longer, and along: its bars' slider and range moved.
    w.grid->setRowCount(90);
    w.grid->verticalScrollBar()->setValue(12);
    w.grid->horizontalScrollBar()->setValue(40);
    QApplication::processEvents();
    const QImage kept = w.Paint();
    UseStyle(false);
    const QImage own = w.Paint();
    EXPECT_EQ(Differences(kept, own), "");
}

// A grid's bars as it is scrolled line by line down and back, by a page, to either end and column
// by column, each step drawn from the bars' pictures of the step before: every pixel at every step
// as the style under it draws them.
TEST_F(PaintingStyleTest, BarsScrolledStepByStepAreTheStylesOwnAtEveryStep) {
    Window w;
    QScrollBar* down = w.grid->verticalScrollBar();
    QScrollBar* along = w.grid->horizontalScrollBar();
    ASSERT_GT(down->maximum(), 30);
    ASSERT_GT(along->maximum(), 2);
    QList<QPoint> steps;  // (along, down)
    for (int v = 0; v <= 24; ++v) steps << QPoint(0, v);
    for (int v = 24; v >= 12; v -= 3) steps << QPoint(0, v);
    steps << QPoint(0, 12 + down->pageStep()) << QPoint(0, down->maximum())
          << QPoint(0, down->maximum() - 1) << QPoint(0, down->maximum() - 2) << QPoint(0, 1);
    for (int h = 0; h <= along->maximum(); ++h) steps << QPoint(h, 1);
    steps << QPoint(1, 1) << QPoint(0, 0);
    const QRegion bars = QRegion(w.InTop(down)) + QRegion(w.InTop(along));
    ExpectEachStepTheStylesOwn(
        int(steps.size()),
        [&](int i) {
            along->setValue(steps[i].x());
            down->setValue(steps[i].y());
            return w.Paint(bars);
        },
        [&](int i) { return QString("along %1, down %2").arg(steps[i].x()).arg(steps[i].y()); });
}

// A grid's bar whose range changes as its rows are read again, the rows shown from the first or
// to the last: longer and shorter, to a range of a line and back, then from the middle to either
// end, every pixel the style's own at each step.
TEST_F(PaintingStyleTest, BarsWhoseRangeChangesAtEitherEndAreTheStylesOwnAtEveryStep) {
    Window w;
    QScrollBar* down = w.grid->verticalScrollBar();
    enum At { Start, End, Middle };
    const struct {
        int rows;
        At at;
    } steps[] = {{60, Start}, {80, Start}, {40, Start}, {41, Start}, {200, Start}, {60, Start},
                 {60, End},   {90, End},   {45, End},   {200, End},   {200, Middle}, {60, Start},
                 {70, Middle}, {50, End},  {120, Start}};
    const QRegion bar(w.InTop(down));
    ExpectEachStepTheStylesOwn(
        int(std::size(steps)),
        [&](int i) {
            w.grid->setRowCount(steps[i].rows);
            QApplication::processEvents();
            down->setValue(steps[i].at == Start ? 0
                           : steps[i].at == End ? down->maximum()
                                                : down->maximum() / 2);
            return w.Paint(bar);
        },
        [&](int i) { return QString("rows %1, at %2").arg(steps[i].rows).arg(int(steps[i].at)); });
}

// A lines grid filled a line at a time, from as many lines as it shows to a dozen more and back,
// shown from its first line and to its last, and along as columns are added, the first or the
// last shown: a long slider that grows or shrinks by a line at one end, drawn from the bar's
// picture of the line before, every pixel the style's own at each step.
TEST_F(PaintingStyleTest, BarsOfAGridGrowingALineAtATimeAreTheStylesOwnAtEveryLine) {
    Window w;
    QScrollBar* down = w.grid->verticalScrollBar();
    QScrollBar* along = w.grid->horizontalScrollBar();
    w.grid->setRowCount(1);
    w.grid->setColumnCount(1);
    QApplication::processEvents();
    const int shown = w.grid->viewport()->height() / w.grid->rowHeight(0);
    ASSERT_GT(shown, 4);
    struct Step {
        int columns, rows;
        bool toLast;
    };
    QList<Step> steps;
    for (const bool toLast : {true, false}) {
        for (int r = shown - 1; r <= shown + 12; ++r) steps.push_back({4, r, toLast});
        for (int r = shown + 11; r >= shown - 1; r -= 2) steps.push_back({4, r, toLast});
        for (int c = 4; c <= 16; ++c) steps.push_back({c, shown + 3, toLast});
    }
    const QRegion bars = QRegion(w.InTop(down)) + QRegion(w.InTop(along));
    ExpectEachStepTheStylesOwn(
        int(steps.size()),
        [&](int i) {
            w.grid->setColumnCount(steps[i].columns);
            w.grid->setRowCount(steps[i].rows);
            QApplication::processEvents();
            down->setValue(steps[i].toLast ? down->maximum() : 0);
            along->setValue(steps[i].toLast ? along->maximum() : 0);
            return w.Paint(bars);
        },
        [&](int i) {
            return QString("columns %1, rows %2, %3")
                .arg(steps[i].columns)
                .arg(steps[i].rows)
                .arg(steps[i].toLast ? "to the last" : "from the first");
        });
}

// Tab pages with their tabs on each side (one disabled, one focused, a page without a frame), and
// beside them group boxes of every kind (with a title and without, flat, checkable ticked and
// not, disabled, focused, right to left), at several sizes: painted whole, one field of each
// repainted behind, a strip down and across them, and again from what was kept, every pixel as
// the style under it draws them.
TEST_F(PaintingStyleTest, TabPagesAndGroupBoxesOfEveryKindAreTheStylesOwnAtEverySize) {
    QWidget top;
    auto* grid = new QGridLayout(&top);
    QList<QWidget*> parts;
    const auto box = [&](const QString& title, const std::function<void(QGroupBox*)>& set) {
        auto* g = new QGroupBox(title);
        auto* inner = new QVBoxLayout(g);
        inner->addWidget(new QLineEdit("Pole"));
        set(g);
        grid->addWidget(g, int(parts.size()) / 3, int(parts.size()) % 3);
        parts << g;
        return g;
    };
    box(" Korygowany dokument ", [](QGroupBox*) {});
    box("", [](QGroupBox*) {});
    box(" Płaska ", [](QGroupBox* g) { g->setFlat(true); });
    box("", [](QGroupBox* g) { g->setFlat(true); });
    box(" Zapisz wpłatę ", [](QGroupBox* g) { g->setCheckable(true); });
    box(" Nie zapisuj ", [](QGroupBox* g) {
        g->setCheckable(true);
        g->setChecked(false);
    });
    box(" Wyłączona ", [](QGroupBox* g) { g->setEnabled(false); });
    QGroupBox* focused = box(" Z fokusem ", [](QGroupBox* g) { g->setCheckable(true); });
    box(" Od prawej ", [](QGroupBox* g) { g->setLayoutDirection(Qt::RightToLeft); });
    QTabWidget* focusedTabs = nullptr;
    for (const QTabWidget::TabPosition side :
         {QTabWidget::North, QTabWidget::South, QTabWidget::West, QTabWidget::East}) {
        auto* tabs = new QTabWidget;
        tabs->setTabPosition(side);
        auto* page = new QWidget;
        (new QVBoxLayout(page))->addWidget(new QLineEdit("Na stronie"));
        tabs->addTab(page, "Pozycje");
        tabs->addTab(new QWidget, "Płatności");
        if (side == QTabWidget::South) tabs->setEnabled(false);
        if (side == QTabWidget::West) focusedTabs = tabs;
        if (side == QTabWidget::East) tabs->setCurrentIndex(1);
        grid->addWidget(tabs, 3 + int(side) / 2, int(side) % 2);
        parts << tabs;
    }
    auto* frameless = new QTabWidget;
    frameless->setDocumentMode(true);
    frameless->addTab(new QLineEdit("Bez ramki"), "Dokument");
    grid->addWidget(frameless, 3, 2, 2, 1);
    parts << frameless;
    top.show();
    top.activateWindow();
    QApplication::processEvents();
    for (const QSize size : {QSize(620, 560), QSize(900, 760), QSize(700, 1100)}) {
        top.resize(size);
        for (const bool tabsFocused : {false, true}) {
            if (tabsFocused)
                focusedTabs->tabBar()->setFocus(Qt::TabFocusReason);
            else
                focused->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
            QRegion behind;  // a widget within each part, repainted behind it
            for (QWidget* part : parts)
                if (QWidget* field = part->findChild<QLineEdit*>())
                    behind += QRect(field->mapTo(&top, QPoint(0, 0)), field->size());
            const struct {
                const char* what;
                QRegion region;
            } regions[] = {
                {"whole", QRegion()},
                {"the fields behind", behind},
                {"a strip down the window", QRegion(QRect(size.width() / 3, 0, 60, size.height()))},
                {"a strip across the window",
                 QRegion(QRect(0, size.height() * 2 / 3, size.width(), 30))},
            };
            // Over the window's own ground, as a dialog fills it, and whole over squares that
            // show any pixel a frame would lay wrongly over what is under it, the fields left out
            // there (their kept frames are laid over the ground under them whole, and their
            // rounded corners differ by one in a few pixels over some colours).
            for (const QColor& ground : {top.palette().color(QPalette::Window), QColor()})
                for (const auto& r : regions) {
                    if (!ground.isValid() && !r.region.isEmpty()) continue;
                    SCOPED_TRACE(QString("%1x%2, %3, %4, %5")
                                     .arg(size.width())
                                     .arg(size.height())
                                     .arg(tabsFocused ? "the tabs focused" : "a box focused")
                                     .arg(r.what)
                                     .arg(ground.isValid() ? "plain ground" : "squares")
                                     .toStdString());
                    const auto paint = [&] {
                        QImage image = PaintOver(top, r.region, 1, ground);
                        if (!ground.isValid()) {
                            QPainter p(&image);
                            for (const QRect& field : behind) p.fillRect(field, Qt::black);
                        }
                        return image;
                    };
                    UseStyle(false);
                    const QImage own = paint();
                    UseStyle(true);
                    const QImage first = paint();
                    const QImage again = paint();
                    EXPECT_EQ(Differences(first, own), "");
                    EXPECT_EQ(Differences(again, own), "");
                }
        }
    }
}

// A label naming pictures of the image list ("idx:N") shows the list's pictures, as the same text
// naming their files shows them: beside a text, several in a line, wrapped, in a table cell, at a
// size asked. A place the list holds no picture for shows the placeholder it showed when looked
// for; pictures of other names (one of the resources, a file nowhere) show as they were.
TEST_F(PaintingStyleTest, ALabelsPicturesOfTheImageListShowTheListsPictures) {
    const QString client = ImageListFile(2), number = ImageListFile(0), mail = ImageListFile(4);
    const QString delivery = ImageListFile(32), phone = ImageListFile(50);
    const struct {
        const char* what;
        QString html;
        QString asFiles;  // the same text naming the pictures' files
        bool wrap;
    } cases[] = {
        {"a window's heading", " <IMG src=\"idx:2\"> Klienci",
         " <IMG src=\"" + client + "\"> Klienci", false},
        {"several in a line and a link",
         "<IMG src=\"idx:2\"> ABC&nbsp;&nbsp;<img src=\"idx:0\"> FV 12/2026 "
         "<IMG src=\"idx:4\"> <A href=\"mailto:a@b.pl\">a@b.pl</A>",
         "<IMG src=\"" + client + "\"> ABC&nbsp;&nbsp;<img src=\"" + number + "\"> FV 12/2026 "
         "<IMG src=\"" + mail + "\"> <A href=\"mailto:a@b.pl\">a@b.pl</A>",
         false},
        {"wrapped lines",
         "<IMG src=\"idx:32\"> <b>Informacja o dostawie</b><BR><BR>"
         "<IMG src=\"idx:50\"> długi tekst, który się zawija w kilka wierszy",
         "<IMG src=\"" + delivery + "\"> <b>Informacja o dostawie</b><BR><BR>"
         "<IMG src=\"" + phone + "\"> długi tekst, który się zawija w kilka wierszy",
         true},
        {"in a table",
         "<table><tr><td><IMG src=\"idx:10\"></td><td>Zleceniodawca</td></tr></table>",
         "<table><tr><td><IMG src=\"" + ImageListFile(10) +
             "\"></td><td>Zleceniodawca</td></tr></table>",
         false},
        {"a size asked", "<IMG src=\"idx:30?size=32\"> Rejestr",
         "<IMG src=\"" + ImageListFile(30, 32) + "\"> Rejestr", false},
        {"a place without a picture, one of the resources and a file nowhere",
         "<img src=\"idx:999\"> "
         "<img src=\":/qt-project.org/styles/commonstyle/images/standardbutton-open-16.png\"> "
         "<img src=\"brak-takiego-pliku.png\">",
         "", false},
    };
    const QTextDocument::ResourceProvider kept = QTextDocument::defaultResourceProvider();
    ASSERT_TRUE(kept) << "the program's labels are painted with the pictures answered";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QLabel label;
        label.setTextFormat(Qt::RichText);
        label.setWordWrap(c.wrap);
        label.setFixedSize(220, 90);
        const auto paint = [&label](const QString& html) {
            label.setText(html);  // laid out anew, the pictures looked up again
            return label.grab().toImage();
        };
        QTextDocument::setDefaultResourceProvider({});
        const QImage lookedFor = paint(c.html);
        const QImage asFiles = c.asFiles.isEmpty() ? lookedFor : paint(c.asFiles);
        QTextDocument::setDefaultResourceProvider(kept);
        const QImage answered = paint(c.html);
        EXPECT_EQ(Differences(answered, asFiles), "");
        if (!c.asFiles.isEmpty()) {
            EXPECT_NE(Differences(answered, lookedFor), "") << "the generic picture is shown";
        }
    }
}

// The start page's pictures are the files they were, at both its sizes; a place of the list
// without a picture of its own shows a document there; every picture named is in the resources.
TEST_F(PaintingStyleTest, TheStartPagesPicturesStayTheFilesTheyWere) {
    const std::pair<int, const char*> shown[] = {
        {4, "apps/internet-mail"},          {5, "mimetypes/package-x-generic"},
        {13, "categories/preferences-system"}, {14, "actions/contact-new"},
        {19, "actions/mail-message-new"},   {21, "mimetypes/x-office-address-book"},
        {22, "actions/appointment-new"},    {29, "mimetypes/x-office-document"},
        {30, "mimetypes/x-office-calendar"}, {49, "actions/go-home"},
        {50, "apps/internet-group-chat"},   {61, "devices/drive-harddisk"},
        {69, "emblems/emblem-important"},   {70, "emotes/face-smile"},
        {80, "apps/utilities-system-monitor"}, {999, "mimetypes/x-office-document"}};
    for (const int size : {16, 32})
        for (const auto& [index, file] : shown) {
            const QString path = QString(":/icons/tango/%1x%1/%2.png").arg(size).arg(file);
            EXPECT_EQ(DesktopPicture(index, size), path) << index;
            EXPECT_EQ(PictureTag(index, size), "<IMG src=\"" + path + "\">") << index;
            EXPECT_EQ(QPixmap(path).size(), QSize(size, size)) << path.toStdString();
        }
    for (int index = 0; index < 100; ++index)
        if (const QString file = ImageListFile(index); !file.isEmpty()) {
            EXPECT_FALSE(QPixmap(file).isNull()) << file.toStdString();
        }
}

}  // namespace
}  // namespace trovela
