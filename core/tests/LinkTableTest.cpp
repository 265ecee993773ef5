// The link tables (the warehouse editors' lines, the stocktaking's sheet, the dictionaries' rows)
// show on the screen after each change of their rows what they show painted anew from scratch: a
// row added at the end, past the window's edge, scrolled to the bottom, a row's cells rewritten,
// rows cut off, the table emptied and filled again, made narrower and wider. A row added at the
// end is painted in its own row only: the rows above it keep what they showed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPaintEvent>
#include <QRegion>
#include <QScreen>
#include <functional>
#include <memory>
#include <utility>

#include "core/forms/LinkLabel.h"
#include "core/forms/LinkTable.h"
#include "core/tests/GridPainting.h"

namespace trovela {
namespace {

// The regions the table's viewport was painted in since the last Take.
class TPaintedRegions : public QObject {
  public:
    explicit TPaintedRegions(QWidget* viewport) { viewport->installEventFilter(this); }
    QRegion Take() {
        const QRegion r = painted_;
        painted_ = {};
        return r;
    }

  protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) painted_ += static_cast<QPaintEvent*>(e)->region();
        return false;
    }

  private:
    QRegion painted_;
};

QImage Shown(QWidget* w) {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    return w->screen()->grabWindow(w->winId()).toImage();
}

QStringList Cells(int n) {
    return {"<b>" + QString("KOD%1").arg(n) + "</b><br>" + QString("Towar numer %1").arg(n),
            QString::number(n) + ",000", QString::number(10.5 * n, 'f', 2),
            HtmlLink("U", "usuń") + "  " + HtmlLink("Z", "zmień"), QString("ID.%1").arg(n)};
}

// The issue window's grid of goods lines (code and name, quantity, price, actions, the hidden
// ID), shown at the height given.
void ShowLinesGrid(TLinkTable& t, int height) {
    t.SetColumns({{"Kod / Nazwa towaru", 260, true},
                  {"Ilość", 80},
                  {"Cena", 80},
                  {"AKCJA", 140, true},
                  {"ID", 0}});
    t.resize(620, height);
    t.show();
    Shown(&t);
}

struct TStep {
    const char* what;
    std::function<void(TLinkTable&, int&)> change;
};

TEST(LinkTableTest, EachChangeOfTheRowsShowsWhatTheTablePaintedAnewShows) {
    TLinkTable t;
    ShowLinesGrid(t, 260);
    int n = 0;
    auto add = [](TLinkTable& t, int& n) { t.AddRow(Cells(++n)); };
    const TStep steps[] = {
        {"the first row", add},
        {"a second row", add},
        {"rows past the window's edge",
         [&](TLinkTable& t, int& n) {
             for (int i = 0; i < 10; ++i) add(t, n);
         }},
        {"a row's cells rewritten", [](TLinkTable& t, int&) { t.SetCell(1, 1, "7,000"); }},
        {"the last rows cut off", [](TLinkTable& t, int& n) { t.KeepRows(n -= 3); }},
        {"a row added after the cut", add},
        {"scrolled to the bottom, a row added",
         [&](TLinkTable& t, int& n) {
             t.scrollToBottom();
             add(t, n);
         }},
        {"a row selected", [](TLinkTable& t, int&) { t.selectRow(2); }},
        {"the table emptied", [](TLinkTable& t, int& n) {
             t.ClearRows();
             n = 0;
         }},
        {"a row in the empty table", add},
        {"made narrower", [](TLinkTable& t, int&) { t.resize(480, 240); }},
        {"made wider and taller", [](TLinkTable& t, int&) { t.resize(700, 320); }},
        {"a row in the wider table", add},
    };
    for (const TStep& s : steps) {
        SCOPED_TRACE(s.what);
        s.change(t, n);
        const QImage stepwise = Shown(&t);
        t.viewport()->update();
        const QImage whole = Shown(&t);
        ASSERT_FALSE(whole.isNull());
        EXPECT_TRUE(stepwise == whole);
    }
}

TEST(LinkTableTest, ARowAddedAtTheEndIsPaintedInItsOwnRowOnly) {
    TLinkTable t;
    t.SetColumns({{"Kod / Nazwa towaru", 260, true}, {"Ilość", 80}, {"AKCJA", 140, true}});
    t.resize(520, 400);
    t.show();
    for (int n = 1; n <= 3; ++n) t.AddRow(Cells(n));
    Shown(&t);
    TPaintedRegions painted(t.viewport());
    const int row = t.AddRow(Cells(4));
    Shown(&t);
    const QRegion region = painted.Take();
    const QRect added = t.visualRect(t.model()->index(row, 0)) | t.visualRect(t.model()->index(row, 2));
    EXPECT_TRUE(region.contains(added.center()));
    for (int above = 0; above < row; ++above)
        EXPECT_FALSE(region.intersects(t.visualRect(t.model()->index(above, 0)).adjusted(0, 0, 0, -2)))
            << "row " << above << " painted again";
}

// The grid as it would be made afresh from what the table holds now: its titles, widths, hidden
// columns, font and rows, at its size.
std::unique_ptr<TLinkTable> Afresh(const TLinkTable& t) {
    QList<TLinkColumn> columns;
    for (int c = 0; c < t.columnCount(); ++c)
        columns << TLinkColumn{t.horizontalHeaderItem(c)->text(),
                               t.isColumnHidden(c) ? 0 : t.columnWidth(c),
                               t.itemDelegateForColumn(c) != nullptr};
    auto fresh = std::make_unique<TLinkTable>();
    fresh->setFont(t.font());
    fresh->SetColumns(columns);
    const QHeaderView* header = t.horizontalHeader();
    fresh->horizontalHeader()->setSortIndicator(header->sortIndicatorSection(), header->sortIndicatorOrder());
    fresh->horizontalHeader()->setSortIndicatorShown(header->isSortIndicatorShown());
    for (int r = 0; r < t.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < t.columnCount(); ++c) cells << t.Cell(r, c);
        fresh->AddRow(cells);
    }
    fresh->resize(t.size());
    // Shown beside the table, it takes no focus (which would make a cell current).
    fresh->setFocusPolicy(Qt::NoFocus);
    fresh->show();
    return fresh;
}

TEST(LinkTableTest, TheHeaderShowsWhatAGridMadeAfreshShowsAfterEachChange) {
    TLinkTable t;
    ShowLinesGrid(t, 300);
    int n = 0;
    auto add = [&n](TLinkTable& t) { t.AddRow(Cells(++n)); };
    const std::pair<const char*, std::function<void(TLinkTable&)>> steps[] = {
        {"rows added", [&](TLinkTable& t) {
             for (int i = 0; i < 3; ++i) add(t);
         }},
        {"cells changed", [](TLinkTable& t) {
             t.SetCell(0, 1, "12,000");
             t.SetCell(2, 2, "1 234,50");
         }},
        {"a title of two lines", [](TLinkTable& t) {
             t.horizontalHeaderItem(2)->setText("Cena\nnetto");
         }},
        {"a row added under it", add},
        {"a larger font", [](TLinkTable& t) {
             QFont f = t.font();
             f.setPointSizeF(f.pointSizeF() * 1.5);
             t.setFont(f);
         }},
        {"a row added in it", add},
        {"a column made wider", [](TLinkTable& t) { t.setColumnWidth(1, 130); }},
        {"the two-line column hidden, a row added", [&](TLinkTable& t) {
             t.setColumnHidden(2, true);
             add(t);
         }},
        {"the sort indicator shown, a row added", [&](TLinkTable& t) {
             t.horizontalHeader()->setSortIndicator(1, Qt::AscendingOrder);
             t.horizontalHeader()->setSortIndicatorShown(true);
             add(t);
         }},
        {"a title of one line", [](TLinkTable& t) {
             t.horizontalHeaderItem(1)->setText("Ilość wydana");
         }},
        {"rows added after it all", [&](TLinkTable& t) {
             for (int i = 0; i < 2; ++i) add(t);
         }},
    };
    for (const auto& [what, change] : steps) {
        SCOPED_TRACE(what);
        change(t);
        const QImage shown = Shown(&t);
        const auto fresh = Afresh(t);
        const QImage afresh = Shown(fresh.get());
        ASSERT_FALSE(afresh.isNull());
        EXPECT_EQ(t.horizontalHeader()->height(), fresh->horizontalHeader()->height());
        EXPECT_TRUE(shown == afresh);
    }
}

TEST(LinkTableTest, RowsAddedAndCellsChangedMeasureNoTitleAgain) {
    test::TMeasuringStyle style;
    TLinkTable t;
    test::CountMeasuredSections(&t, style);
    t.SetColumns({{"Kod / Nazwa towaru", 260, true}, {"Ilość", 80}, {"AKCJA", 140, true}, {"ID", 0}});
    t.resize(520, 400);
    t.show();
    t.AddRow(Cells(1));
    Shown(&t);
    ASSERT_GT(style.measured, 0);
    style.measured = 0;
    for (int n = 2; n <= 6; ++n) {
        t.AddRow(Cells(n));
        Shown(&t);
    }
    t.SetCell(0, 1, "3,000");
    Shown(&t);
    EXPECT_EQ(style.measured, 0);
    // A title changed is measured again.
    t.horizontalHeaderItem(1)->setText("Ilość\nwydana");
    Shown(&t);
    EXPECT_GT(style.measured, 0);
}

}  // namespace
}  // namespace trovela
