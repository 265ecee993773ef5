// The editors' line grids paint a line added at the end in its own row only: what the window
// shows after each line, a line removed in the middle and more lines added, is what the grid shows
// painted anew from scratch, for the sales grid over its line model and for the purchase grid over
// its items; and so after the grid is made narrower or wider. An alternate row's cells show what
// the style paints for them. The editor's grid repaints only what a step changed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPaintEvent>
#include <QRegion>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QIdentityProxyModel>
#include <QTableWidgetItem>
#include <functional>
#include <memory>

#include "core/forms/LineGrid.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/ScrollBarGround.h"
#include "core/tests/GridPainting.h"
#include "sales/editor/SalesLineModel.h"

namespace trovela {
namespace {

// What the window holds on the screen (the paints it got, not a paint made for the grab).
QImage OnScreen(QWidget* w) {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    return w->screen()->grabWindow(w->winId()).toImage();
}

// The grid's window as painted step by step, beside the same grid painted whole.
void ExpectSameAsPaintedAnew(QAbstractItemView* grid, const char* when) {
    const QImage stepwise = OnScreen(grid);
    grid->viewport()->update();
    const QImage whole = OnScreen(grid);
    ASSERT_FALSE(stepwise.isNull());
    EXPECT_TRUE(stepwise == whole) << when;
}

TSalesLine Line(int n) {
    TSalesLine l;
    l.ID = QString("L.%1").arg(n);
    l.Kod = QString("KOD%1").arg(n);
    l.Nazw = QString("Towar numer %1").arg(n);
    l.JM = "szt";
    l.il = n;
    l.CN = 10 * n;
    l.CB = 12.3 * n;
    l.NVat = "23%";
    l.Vat = 23;
    if (n % 3 == 0) l.Op2 = "-1";  // short of stock: the quantity cell is coloured
    return l;
}

void Steps(QAbstractItemView* grid, const std::function<void(int)>& add,
           const std::function<void()>& removeSecond) {
    grid->resize(640, 260);
    grid->show();
    OnScreen(grid);
    // More lines than the window shows: the later ones are added below its edge.
    for (int n = 1; n <= 12; ++n) {
        add(n);
        ExpectSameAsPaintedAnew(grid, qPrintable(QString("after line %1").arg(n)));
    }
    removeSecond();  // the rows below it move up and are numbered again
    ExpectSameAsPaintedAnew(grid, "after a line removed");
    for (int n = 13; n <= 14; ++n) {
        add(n);
        ExpectSameAsPaintedAnew(grid, qPrintable(QString("after line %1").arg(n)));
    }
    grid->scrollToBottom();
    add(15);
    ExpectSameAsPaintedAnew(grid, "after a line added scrolled down");
    // The window made narrower, then wider and taller: the grid keeps what stays in view.
    grid->resize(560, 240);
    ExpectSameAsPaintedAnew(grid, "after the grid made narrower");
    grid->resize(720, 320);
    ExpectSameAsPaintedAnew(grid, "after the grid made wider");
}

TEST(LineGridTest, SalesGridAddedLineByLineShowsWhatItShowsPaintedAnew) {
    TLineGrid grid;
    TSalesLineModel model;
    grid.setModel(&model);
    grid.setAlternatingRowColors(true);
    // The code and name column takes the width left, as in the editor.
    grid.horizontalHeader()->setSectionResizeMode(TSalesLineModel::ColName, QHeaderView::Stretch);
    for (int c = TSalesLineModel::ShownColumns; c < TSalesLineModel::ColumnCount; ++c)
        grid.setColumnHidden(c, true);
    Steps(
        &grid, [&](int n) { model.AppendLine(Line(n)); },
        [&] { model.RemoveLine(model.Lines().at(1).ID); });
    EXPECT_EQ(model.rowCount(), 14);
    EXPECT_EQ(model.CellText(1, TSalesLineModel::ColName), "KOD3\nTowar numer 3");
    EXPECT_EQ(model.CellText(1, TSalesLineModel::ColPoz), "2");
}

// The rows of a model that gives every other row the alternate ground as its own background
// (a cell with a colour of its own keeps it): a grid of them painted without alternating colours
// shows what alternating colours show.
class AlternateGround : public QIdentityProxyModel {
  public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override {
        const QVariant own = QIdentityProxyModel::data(index, role);
        if (role != Qt::BackgroundRole || own.isValid() || index.row() % 2 == 0) return own;
        return QApplication::palette().brush(QPalette::Active, QPalette::AlternateBase);
    }
};

// The grid's alternate rows, one of them selected, and a coloured cell on one, beside the same
// rows given their ground as their own background: an alternate row's cells are drawn as those
// of any other row are.
TEST(LineGridTest, AlternateRowsShowTheirGroundAndTexts) {
    TSalesLineModel model;
    for (int n = 1; n <= 7; ++n) model.AppendLine(Line(n));
    AlternateGround grounded;
    grounded.setSourceModel(&model);
    TLineGrid grid, plain;
    grid.setModel(&model);
    grid.setAlternatingRowColors(true);
    plain.setModel(&grounded);
    for (QTableView* v : {static_cast<QTableView*>(&grid), static_cast<QTableView*>(&plain)}) {
        v->setSelectionBehavior(QAbstractItemView::SelectRows);
        v->horizontalHeader()->setSectionResizeMode(TSalesLineModel::ColName, QHeaderView::Stretch);
        for (int c = TSalesLineModel::ShownColumns; c < TSalesLineModel::ColumnCount; ++c)
            v->setColumnHidden(c, true);
        v->resize(640, 260);
        v->show();
    }
    auto same = [&](const char* when) {
        const QImage alternating = OnScreen(&grid), ground = OnScreen(&plain);
        ASSERT_FALSE(alternating.isNull());
        EXPECT_TRUE(alternating == ground) << when;
    };
    same("the rows as added");
    for (QTableView* v : {static_cast<QTableView*>(&grid), static_cast<QTableView*>(&plain)})
        v->selectRow(3);
    same("an alternate row selected");
}

TEST(LineGridTest, PurchaseGridAddedLineByLineShowsWhatItShowsPaintedAnew) {
    TLineItemGrid grid(0, 6);
    grid.setAlternatingRowColors(true);
    grid.horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    auto add = [&](int n) {
        const int row = grid.rowCount();
        grid.setRowCount(row + 1);
        const QStringList texts = {QString::number(row + 1), QString("KOD%1").arg(n),
                                   QString("Towar numer %1").arg(n), QString::number(n), "szt",
                                   QString::number(10.0 * n, 'f', 2)};
        for (int c = 0; c < texts.size(); ++c) grid.setItem(row, c, new QTableWidgetItem(texts[c]));
    };
    Steps(&grid, add, [&] {
        grid.removeRow(1);
        for (int r = 1; r < grid.rowCount(); ++r) grid.item(r, 0)->setText(QString::number(r + 1));
    });
    EXPECT_EQ(grid.rowCount(), 14);
    EXPECT_EQ(grid.item(1, 1)->text(), "KOD3");
}

// The sales editor's grid as the editor sets it up: its code-and-name and actions cells drawn as
// links, its columns' widths, the name's column taking the width left, the grounds of its scroll
// bars.
// (The view's own grid, set up the same, shows what it should show.)
template <class Grid = TLineGrid>
std::unique_ptr<Grid> EditorsGrid(TSalesLineModel& model, int height = 250) {
    auto grid = std::make_unique<Grid>();
    grid->setModel(&model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    model.SetHtmlCells(true);
    for (int c : {int(TSalesLineModel::ColName), int(TSalesLineModel::ColActions)})
        grid->setItemDelegateForColumn(c, new TLinkDelegate(grid.get()));
    grid->setAlternatingRowColors(true);
    grid->verticalHeader()->hide();
    GroundScrollBars(grid.get());
    for (int c = TSalesLineModel::ShownColumns; c < TSalesLineModel::ColumnCount; ++c)
        grid->setColumnHidden(c, true);
    const int widths[] = {28, 360, 70, 42, 83, 82, 86, 54, 43, 95};
    for (int c = 0; c < TSalesLineModel::ShownColumns; ++c) grid->setColumnWidth(c, widths[c]);
    grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    grid->resize(900, height);
    // As while the user types the lines in the code field: the grid has no focus, no current cell.
    grid->setFocusPolicy(Qt::NoFocus);
    return grid;
}

// The editor's grid after each line added (the later ones below the window's edge, one with a
// name too long for its cell, cut), painted again, after a line changed in place, and scrolled to
// its end with more lines added, shows what the same grid made afresh over the same lines shows
// at its first paint.
TEST(LineGridTest, EditorsGridShowsWhatAGridMadeAfreshShows) {
    TSalesLineModel model;
    const std::unique_ptr<TLineGrid> grid = EditorsGrid(model);
    grid->show();
    OnScreen(grid.get());
    bool scrolled = false;
    auto expectAsAfresh = [&](const QString& when) {
        SCOPED_TRACE(when.toStdString());
        const QImage stepwise = OnScreen(grid.get());
        TSalesLineModel again;
        again.SetLines(model.Lines());
        const std::unique_ptr<TLineGrid> fresh = EditorsGrid(again);
        fresh->show();
        if (scrolled) fresh->scrollToBottom();
        const QImage afresh = OnScreen(fresh.get());
        fresh->hide();
        ASSERT_FALSE(stepwise.isNull());
        EXPECT_TRUE(stepwise == afresh);
        grid->viewport()->update();
        EXPECT_TRUE(OnScreen(grid.get()) == stepwise) << "painted again";
    };
    auto line = [](int n) {
        TSalesLine l = Line(n);
        if (n == 4)
            l.Nazw = "Towar o bardzo długiej nazwie, która nie mieści się w komórce siatki "
                     "edytora, więc jest ucięta wielokropkiem " + QString::number(n);
        return l;
    };
    for (int n = 1; n <= 12; ++n) {
        model.AppendLine(line(n));
        expectAsAfresh(QString("after line %1").arg(n));
    }
    TSalesLine changed = model.Lines().at(2);
    changed.Nazw = "Towar zmieniony";
    changed.il = 7;
    model.ReplaceLine(changed);
    expectAsAfresh("after a line changed in place");
    grid->scrollToBottom();
    scrolled = true;
    for (int n = 13; n <= 15; ++n) {
        model.AppendLine(line(n));
        grid->scrollToBottom();
        expectAsAfresh(QString("after line %1 scrolled down").arg(n));
    }
}

// Rows that fill the editor's grid to the pixel, a pixel short of its height and a pixel over it:
// the grid filled line by line and the grid made afresh over the same lines show what the view's
// own grid made afresh shows (a vertical scroll bar only where the rows do not fit, the columns
// reaching the bar or the edge), and so one line later, with the bar shown.
TEST(LineGridTest, RowsFillingTheGridToThePixelShowWhatTheViewsOwnGridShows) {
    TSalesLineModel none;
    const std::unique_ptr<TLineGrid> empty = EditorsGrid(none);
    empty->show();
    OnScreen(empty.get());
    const int rowHeight = empty->verticalHeader()->defaultSectionSize();
    const int chrome = empty->height() - empty->viewport()->height();
    empty->hide();
    constexpr int kLines = 6;
    for (const int over : {-1, 0, 1}) {
        SCOPED_TRACE(QString("%1 pixels over the rows").arg(over).toStdString());
        const int height = chrome + kLines * rowHeight + over;
        TSalesLineModel model;
        const std::unique_ptr<TLineGrid> grid = EditorsGrid(model, height);
        grid->show();
        OnScreen(grid.get());
        for (int n = 1; n <= kLines + 1; ++n) {
            model.AppendLine(Line(n));
            if (n < kLines) continue;
            SCOPED_TRACE(QString("after line %1").arg(n).toStdString());
            const QImage stepwise = OnScreen(grid.get());
            TSalesLineModel again, own;
            again.SetLines(model.Lines());
            own.SetLines(model.Lines());
            const std::unique_ptr<TLineGrid> fresh = EditorsGrid(again, height);
            const std::unique_ptr<QTableView> views = EditorsGrid<QTableView>(own, height);
            fresh->show();
            views->show();
            const QImage afresh = OnScreen(fresh.get()), viewsOwn = OnScreen(views.get());
            const bool bar = n > kLines || over < 0;
            EXPECT_EQ(views->verticalScrollBar()->isVisible(), bar);
            EXPECT_EQ(grid->verticalScrollBar()->isVisible(), bar);
            EXPECT_EQ(fresh->verticalScrollBar()->isVisible(), bar);
            ASSERT_FALSE(viewsOwn.isNull());
            EXPECT_TRUE(afresh == viewsOwn) << "made afresh";
            EXPECT_TRUE(stepwise == viewsOwn) << "filled line by line";
        }
    }
}

// The editor's grid counting its layouts (its bars, headers and viewport laid out).
class LayoutCountingGrid : public TLineGrid {
  public:
    int laidOut = 0;

  protected:
    void updateGeometries() override {
        ++laidOut;
        TLineGrid::updateGeometries();
    }
};

// Lines added one by one that still fit the editor's grid lay nothing out (the old grid laid its
// bars, headers and viewport out at every line), and the line that no longer fits lays it out:
// after each line the grid shows what the same grid made afresh over the same lines shows, its
// scroll bar as the rows ask.
TEST(LineGridTest, LinesThatStillFitTheGridLayNothingOut) {
    TSalesLineModel model;
    const std::unique_ptr<LayoutCountingGrid> grid = EditorsGrid<LayoutCountingGrid>(model);
    grid->show();
    OnScreen(grid.get());
    for (int n = 1; !grid->verticalScrollBar()->isVisible(); ++n) {
        ASSERT_LE(n, 30) << "the rows never overflow the grid";
        SCOPED_TRACE(QString("line %1").arg(n).toStdString());
        grid->laidOut = 0;
        model.AppendLine(Line(n));
        const QImage shown = OnScreen(grid.get());
        const bool fits = grid->verticalHeader()->length() <= grid->viewport()->height();
        EXPECT_EQ(grid->laidOut > 0, !fits);
        EXPECT_EQ(grid->verticalScrollBar()->isVisible(), !fits);
        TSalesLineModel again;
        again.SetLines(model.Lines());
        const std::unique_ptr<TLineGrid> fresh = EditorsGrid(again);
        fresh->show();
        const QImage afresh = OnScreen(fresh.get());
        EXPECT_EQ(grid->verticalScrollBar()->maximum(), fresh->verticalScrollBar()->maximum());
        EXPECT_EQ(grid->verticalScrollBar()->pageStep(), fresh->verticalScrollBar()->pageStep());
        ASSERT_FALSE(shown.isNull());
        EXPECT_TRUE(shown == afresh);
    }
}

// What a grid's viewport paints, gathered from its paint events.
class PaintedRegion : public QObject {
  public:
    explicit PaintedRegion(QAbstractItemView* grid) : port_(grid->viewport()) {
        port_->installEventFilter(this);
    }
    ~PaintedRegion() override { port_->removeEventFilter(this); }
    // What the viewport paints for the step, the window brought up to date after it.
    QRegion Of(const std::function<void()>& step) {
        painted_ = {};
        step();
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
        return painted_;
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted_ += static_cast<QPaintEvent*>(event)->region();
        return false;
    }

  private:
    QWidget* port_;
    QRegion painted_;
};

// The editor's grid repaints what a step changed and nothing else: a line added, its own row
// (nothing where it lies below the window's edge); the line at which the scroll bar appears, the
// name's column it narrows, the strip the bar leaves and the new row; a line changed in place, its
// row; scrolled to its end, the rows it brings into sight. (The view's own grid, which repaints
// itself whole at each line, fails it.)
template <class Grid>
void ExpectOnlyWhatChangedRepainted() {
    TSalesLineModel model;
    const std::unique_ptr<Grid> grid = EditorsGrid<Grid>(model);
    grid->show();
    OnScreen(grid.get());
    PaintedRegion painted(grid.get());
    QWidget* port = grid->viewport();
    auto rowArea = [&](int row) {
        return QRegion(QRect(0, grid->rowViewportPosition(row), port->width(),
                             grid->rowHeight(row)) & port->rect());
    };
    bool barSeen = false;
    for (int n = 1; n <= 12; ++n) {
        SCOPED_TRACE(QString("line %1").arg(n).toStdString());
        const bool bar = grid->verticalScrollBar()->isVisible();
        const QRegion region = painted.Of([&] { model.AppendLine(Line(n)); });
        const QRegion added = rowArea(n - 1);
        if (bar == grid->verticalScrollBar()->isVisible()) {
            EXPECT_EQ(region, added);
            continue;
        }
        barSeen = true;
        const QRect name(grid->columnViewportPosition(TSalesLineModel::ColName), 0,
                         grid->columnWidth(TSalesLineModel::ColName), port->height());
        const int barWidth = grid->verticalScrollBar()->width();
        const QRect strip(port->width() - barWidth, 0, barWidth, port->height());
        EXPECT_TRUE((region - added - name - strip).isEmpty());
        EXPECT_TRUE(region.contains(added.boundingRect()));
    }
    EXPECT_TRUE(barSeen) << "the lines reach past the grid";
    TSalesLine changed = model.Lines().at(2);
    changed.il = 7;
    // (The view repaints the pixel line below the row as well.)
    const QRegion edited = painted.Of([&] { model.ReplaceLine(changed); });
    EXPECT_TRUE(edited.contains(rowArea(2).boundingRect()));
    EXPECT_TRUE((edited - rowArea(2).boundingRect().adjusted(0, 0, 0, 1)).isEmpty());
    const int top = grid->rowViewportPosition(0);
    const QRegion scrolled = painted.Of([&] { grid->scrollToBottom(); });
    const int by = grid->rowViewportPosition(0) - top;  // the rows moved up by
    ASSERT_LT(by, 0);
    EXPECT_EQ(scrolled, QRegion(QRect(0, port->height() + by, port->width(), -by)));
}

TEST(LineGridTest, EditorsGridRepaintsOnlyWhatChanged) {
    ExpectOnlyWhatChangedRepainted<TLineGrid>();
}


// The editor's grid in its window, its lines cleared and the window closed (as at Zapisz), shown
// again with lines added while it was closed: the closing measures no header section (the old grid
// laid itself out for the header hidden with it, measuring every section's title), and the grid
// shown again shows what the same grid made afresh shows, its scroll bar as the rows ask.
TEST(LineGridTest, AGridClosedWithItsWindowLaysNothingOutUntilShown) {
    test::TMeasuringStyle style;
    TSalesLineModel model;
    const std::unique_ptr<TLineGrid> grid = EditorsGrid(model);
    test::CountMeasuredSections(grid.get(), style);
    grid->show();
    for (int n = 1; n <= 4; ++n) model.AppendLine(Line(n));
    OnScreen(grid.get());
    model.SetLines({});
    style.measured = 0;
    grid->hide();
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    EXPECT_EQ(style.measured, 0) << "sections measured as the window closed";
    for (int n = 5; n <= 12; ++n) model.AppendLine(Line(n));
    for (const char* when : {"shown again", "shown again after a second closing"}) {
        SCOPED_TRACE(when);
        grid->show();
        const QImage shown = OnScreen(grid.get());
        TSalesLineModel again;
        again.SetLines(model.Lines());
        const std::unique_ptr<TLineGrid> fresh = EditorsGrid(again);
        test::CountMeasuredSections(fresh.get(), style);
        fresh->show();
        const QImage afresh = OnScreen(fresh.get());
        fresh->hide();
        EXPECT_TRUE(grid->verticalScrollBar()->isVisible());
        EXPECT_EQ(grid->verticalScrollBar()->maximum(), fresh->verticalScrollBar()->maximum());
        ASSERT_FALSE(shown.isNull());
        EXPECT_TRUE(shown == afresh);
        grid->hide();
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }
}

// A line changed, or one removed, in the same turn as a line added at the end, before the grid
// has laid the new row out: the grid shows the change (the line above the new one, the new one
// itself, a removed line's rows moved up) as it shows painted whole.
TEST(LineGridTest, ALineChangedAsALineIsAddedIsShown) {
    struct Case {
        const char* what;
        std::function<void(TSalesLineModel&)> step;
    };
    auto change = [](TSalesLineModel& model, int row) {
        TSalesLine changed = model.Lines().at(row);
        changed.Nazw = "Towar zmieniony";
        changed.il = 7;
        model.ReplaceLine(changed);
    };
    const Case cases[] = {
        {"a line above the new one changed", [&](TSalesLineModel& m) { change(m, 1); }},
        {"the new line changed", [&](TSalesLineModel& m) { change(m, 3); }},
        {"a line above the new one removed",
         [](TSalesLineModel& m) { m.RemoveLine(m.Lines().at(0).ID); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TSalesLineModel model;
        const std::unique_ptr<TLineGrid> grid = EditorsGrid(model);
        grid->show();
        for (int n = 1; n <= 3; ++n) model.AppendLine(Line(n));
        OnScreen(grid.get());
        model.AppendLine(Line(4));
        c.step(model);
        ExpectSameAsPaintedAnew(grid.get(), c.what);
    }
}

}  // namespace
}  // namespace trovela
