// A grid's plain-text cells drawn from their kept texts paint each cell as it paints alone, and
// every pixel as the style's own delegate paints it: what the painter holds from the
// cell painted before it (another colour, a bold or larger font, a selected row's colour, a text
// cut and held to its cell) never reaches the next.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDragMoveEvent>
#include <QMimeData>
#include <QPainter>
#include <QFont>
#include <QFontDatabase>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QImage>
#include <QProxyStyle>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <cstdlib>
#include <memory>

#include "core/forms/CellPainting.h"
#include "core/forms/LinkLabel.h"

namespace trovela {
namespace {

// A cell's ink: the box of the pixels that differ from its ground (its grid lines left out), and
// whether any of them is red.
struct Ink {
    QRect box;
    bool red = false;
};
Ink InkOf(const QImage& image, const QRect& cell) {
    const QRect inner = cell.adjusted(0, 0, -1, -1);
    const QRgb ground = image.pixel(inner.topLeft());
    Ink ink;
    for (int y = inner.top(); y <= inner.bottom(); ++y)
        for (int x = inner.left(); x <= inner.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (p == ground) continue;
            ink.box |= QRect(x, y, 1, 1);
            if (qRed(p) - qGreen(p) > 80) ink.red = true;
        }
    return ink;
}

// The grid's cells as the style's own delegate paints them.
QImage PaintedByTheStyle(QTableWidget& grid) {
    QAbstractItemDelegate* kept = grid.itemDelegate();
    QStyledItemDelegate style;
    grid.setItemDelegate(&style);
    const QImage styles = grid.viewport()->grab().toImage();
    grid.setItemDelegate(kept);
    return styles;
}

// The grid shown with its third row selected and, where asked, the cell at `row`, `column`
// current with the focus (none otherwise); the style's painting of its cells.
QImage ShownSelected(QTableWidget& grid, bool current, int row, int column) {
    grid.selectRow(2);
    if (current) {
        grid.setCurrentCell(row, column, QItemSelectionModel::NoUpdate);
        grid.setFocus();
    } else {
        grid.clearFocus();
    }
    grid.show();
    QApplication::processEvents();
    return PaintedByTheStyle(grid);
}

struct Cell {
    int row, column;
    QString text;
    enum Look { Plain, Red, Bold, Large, Right } look = Plain;
};

// Rows of cells whose looks change from one cell to the next, the third row selected.
struct Grid {
    QTableWidget grid{5, 4};
    explicit Grid(const QList<Cell>& cells) {
        grid.setItemDelegate(new TPlainTextDelegate(&grid));
        grid.verticalHeader()->hide();
        for (const Cell& c : cells) {
            auto* item = new QTableWidgetItem(c.text);
            QFont font = grid.font();
            switch (c.look) {
                case Cell::Plain: break;
                case Cell::Red: item->setForeground(QColor(200, 0, 0)); break;
                case Cell::Bold: font.setBold(true), item->setFont(font); break;
                case Cell::Large: font.setPointSizeF(font.pointSizeF() * 1.5), item->setFont(font); break;
                case Cell::Right: item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter); break;
            }
            grid.setItem(c.row, c.column, item);
        }
        grid.setColumnWidth(0, 60);  // the long texts of the first column cut
        for (int column = 1; column < 4; ++column) grid.setColumnWidth(column, 110);
        grid.resize(500, 220);
        grid.show();
        grid.selectRow(2);
        grid.clearFocus();
        QApplication::processEvents();
    }
    // The cell current, with its focus frame.
    void FocusCell(int row, int column) {
        grid.setCurrentCell(row, column);
        grid.setFocus();
        QApplication::processEvents();
    }
    // Each cell painted alone (only its rectangle repainted, with a painter of its own) against
    // the same cell of the grid painted whole.
    void ExpectEachCellAsAlone() {
        const QImage whole = grid.viewport()->grab().toImage();
        for (int row = 0; row < grid.rowCount(); ++row)
            for (int column = 0; column < grid.columnCount(); ++column) {
                SCOPED_TRACE(QString("%1,%2").arg(row).arg(column).toStdString());
                const QRect cell = grid.visualRect(grid.model()->index(row, column));
                const QImage alone = grid.viewport()->grab(cell).toImage();
                ASSERT_EQ(alone.size(), cell.size());
                int differing = 0;
                for (int y = 0; y < cell.height(); ++y)
                    for (int x = 0; x < cell.width(); ++x)
                        if (alone.pixel(x, y) != whole.pixel(cell.x() + x, cell.y() + y)) ++differing;
                EXPECT_EQ(differing, 0);
            }
    }
    // Each cell's ink within a pixel of the style's own delegate's on every side, red where the
    // style's is, and every pixel of it as the style's own delegate paints it.
    void ExpectTheStylesInk() {
        const QImage own = grid.viewport()->grab().toImage();
        const QImage styles = PaintedByTheStyle(grid);
        for (int row = 0; row < grid.rowCount(); ++row)
            for (int column = 0; column < grid.columnCount(); ++column) {
                SCOPED_TRACE(QString("%1,%2").arg(row).arg(column).toStdString());
                const QRect cell = grid.visualRect(grid.model()->index(row, column));
                EXPECT_TRUE(own.copy(cell) == styles.copy(cell));
                const Ink a = InkOf(own, cell), b = InkOf(styles, cell);
                EXPECT_EQ(a.box.isEmpty(), b.box.isEmpty());
                EXPECT_EQ(a.red, b.red);
                if (a.box.isEmpty() || b.box.isEmpty()) continue;
                EXPECT_LE(std::abs(a.box.left() - b.box.left()), 1);
                EXPECT_LE(std::abs(a.box.right() - b.box.right()), 1);
                EXPECT_LE(std::abs(a.box.top() - b.box.top()), 1);
                EXPECT_LE(std::abs(a.box.bottom() - b.box.bottom()), 1);
            }
    }
};

TEST(CellPaintingTest, EachCellPaintsAsItDoesAloneWhateverTheCellBeforeIt) {
    const QString longText = "Śruba ocynkowana M8 x 40 z nakrętką";
    Grid g({{0, 0, "Kod 1"},          {0, 1, "Czerwona", Cell::Red}, {0, 2, "Zwykła"},
            {0, 3, "Gruba", Cell::Bold},
            {1, 0, "Duża", Cell::Large},  {1, 1, "Zwykła"},          {1, 2, "12,50", Cell::Right},
            {1, 3, "Czerwona", Cell::Red},
            {2, 0, longText},             {2, 1, "Zaznaczona"},      {2, 2, "Gruba", Cell::Bold},
            {2, 3, "Zwykła"},
            {3, 0, longText, Cell::Bold}, {3, 1, "Zwykła"},          {3, 2, "Duża", Cell::Large},
            {3, 3, "Zwykła"},
            {4, 0, "Zwykła"},             {4, 1, ""},                {4, 2, "Czerwona", Cell::Red},
            {4, 3, "7", Cell::Right}});
    g.ExpectEachCellAsAlone();
    g.ExpectTheStylesInk();
    // The same grid again once every text is kept, and with the current cell's focus frame.
    g.ExpectEachCellAsAlone();
    g.FocusCell(1, 1);
    g.ExpectEachCellAsAlone();
    g.ExpectTheStylesInk();
}

// Texts of narrow characters that fit their cells, though as many characters of the font's mean
// width would not (the grid wraps its texts), plain, in the selected row, bold and with the
// current cell's frame: every pixel as the style's own delegate paints them, first and again.
TEST(CellPaintingTest, NarrowTextsThatFitAreEveryPixelTheStyles) {
    Grid g({{0, 0, "i.i.i.i.i.i.i"},   {0, 1, "Ill.Ill.Ill.Ill.Ill"}, {1, 0, "1.1.l.l.i.i"},
            {2, 0, "i.i.i.i.i.i.i"},   {2, 1, "Ill.Ill.Ill.Ill.Ill"},
            {3, 1, "il.il.il.il.il.il", Cell::Bold}, {4, 0, "l.l.l.l.l.l.l", Cell::Red}});
    const int margin =
        2 * (g.grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &g.grid) + 1);
    for (const auto& [row, column] : {std::pair{0, 0}, {0, 1}, {1, 0}, {3, 1}, {4, 0}}) {
        const QModelIndex at = g.grid.model()->index(row, column);
        const QFontMetrics metrics(g.grid.item(row, column)->font());
        const QString text = at.data().toString();
        const int room = g.grid.visualRect(at).width() - margin;
        ASSERT_LE(metrics.horizontalAdvance(text), room) << text.toStdString();
        ASSERT_GT(text.size() * metrics.averageCharWidth(), room) << text.toStdString();
    }
    g.ExpectTheStylesInk();
    g.ExpectEachCellAsAlone();
    g.FocusCell(0, 1);
    g.ExpectTheStylesInk();
    g.ExpectEachCellAsAlone();
}

// A grid that wraps its texts, whose cells are cut (a date in a narrow column, a name wider than
// its cell) or of several lines, in rows low and high enough for two lines, alternate rows among
// them, a row selected and the current cell's frame, scrolled, in several colours, fonts and
// alignments (up, down, centred), enabled and not: every pixel as the style's own delegate paints
// it, painted first and again from what was kept, and after its texts and its columns changed.
TEST(CellPaintingTest, WrappedAndCutTextsAreEveryPixelTheStyles) {
    const QStringList texts = {"18.12.2026",
                               "Jan Kowalski sp. z o.o.",
                               "ul. Długa 5\n00-001 Warszawa",
                               "Śruba ocynkowana M8 x 40 z nakrętką",
                               "1 234 567,89",
                               "A\u2028B"};
    const struct {
        const char* what;
        bool alternate, enabled, current;
        int rowHeight, scrollRows;
    } cases[] = {
        {"low rows", false, true, false, 22, 0},
        {"rows of two lines, alternate, a row selected and the current cell", true, true, true,
         40, 0},
        {"low alternate rows of a grid not enabled", true, false, false, 22, 0},
        {"rows of two lines scrolled", false, true, false, 40, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTableWidget grid(6, 4);
        grid.setItemDelegate(new TPlainTextDelegate(&grid));
        grid.verticalHeader()->hide();
        grid.setWordWrap(true);
        grid.setAlternatingRowColors(c.alternate);
        grid.verticalHeader()->setDefaultSectionSize(c.rowHeight);
        for (int row = 0; row < 6; ++row)
            for (int column = 0; column < 4; ++column) {
                auto* item = new QTableWidgetItem(texts[(row + column) % texts.size()]);
                if (column == 1) item->setForeground(QColor(200, 0, 0));
                if (column == 2) {
                    QFont bold = grid.font();
                    bold.setBold(true);
                    item->setFont(bold);
                }
                if (column == 3) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                if (column == 0 && row % 3 == 2)
                    item->setTextAlignment(Qt::AlignHCenter | Qt::AlignBottom);
                if (column == 0 && row % 3 == 1) item->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
                grid.setItem(row, column, item);
            }
        for (int column = 0; column < 4; ++column) grid.setColumnWidth(column, 48 + 14 * column);
        grid.resize(420, (6 - c.scrollRows) * c.rowHeight + 40);
        grid.setEnabled(c.enabled);
        if (c.current) {
            grid.selectRow(3);
            grid.setCurrentCell(1, 2, QItemSelectionModel::NoUpdate);
            grid.setFocus();
        }
        grid.show();
        QApplication::processEvents();
        grid.verticalScrollBar()->setValue(c.scrollRows);
        QApplication::processEvents();
        const auto expectTheStyles = [&grid](const char* when) {
            SCOPED_TRACE(when);
            // Painted first by a delegate of its own, then from what it kept.
            QAbstractItemDelegate* was = grid.itemDelegate();
            grid.setItemDelegate(new TPlainTextDelegate(&grid));
            delete was;
            const QImage own = grid.viewport()->grab().toImage();
            const QImage again = grid.viewport()->grab().toImage();
            const QImage styles = PaintedByTheStyle(grid);
            // The cells the style lays out itself: a text of several lines or wider than its cell.
            const int margin =
                2 * (grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1);
            int compared = 0;
            for (int row = 0; row < grid.rowCount(); ++row)
                for (int column = 0; column < grid.columnCount(); ++column) {
                    const QTableWidgetItem* item = grid.item(row, column);
                    const QRect cell = grid.visualRect(grid.model()->index(row, column));
                    const QString text = item->text();
                    if (!text.contains('\n') && !text.contains(QChar::LineSeparator) &&
                        QFontMetrics(item->font()).horizontalAdvance(text) <= cell.width() - margin)
                        continue;
                    ++compared;
                    SCOPED_TRACE(QString("%1,%2 %3").arg(row).arg(column).arg(text).toStdString());
                    EXPECT_TRUE(own.copy(cell) == styles.copy(cell)) << "painted first";
                    EXPECT_TRUE(again.copy(cell) == styles.copy(cell)) << "from what was kept";
                }
            EXPECT_GT(compared, 12) << "most cells are the style's to lay out";
        };
        expectTheStyles("as filled");
        grid.item(0, 0)->setText("19.12.2026");
        grid.item(1, 1)->setForeground(QColor(0, 0, 200));
        grid.setColumnWidth(0, 70);
        QApplication::processEvents();
        expectTheStyles("its texts and columns changed");
    }
}

// The text's margins are the style's: a style that keeps wider margins beside the focus frame moves
// the texts of a grid painted before under another style.
TEST(CellPaintingTest, TheTextsKeepTheMarginsOfTheGridsStyle) {
    class WideMargins final : public QProxyStyle {
      public:
        using QProxyStyle::QProxyStyle;
        int pixelMetric(PixelMetric m, const QStyleOption* o, const QWidget* w) const override {
            return m == PM_FocusFrameHMargin ? 9 : QProxyStyle::pixelMetric(m, o, w);
        }
    };
    WideMargins wide(QStyleFactory::create("Fusion"));  // outlives the grid that uses it
    Grid g({{0, 1, "Zwykła"}, {1, 1, "12,50", Cell::Right}, {2, 1, "Zaznaczona"}});
    auto inkLeft = [&](int row) {
        const QImage image = g.grid.viewport()->grab().toImage();
        const QRect cell = g.grid.visualRect(g.grid.model()->index(row, 1));
        const QRgb ground = image.pixel(cell.right() - 1, cell.top() + 1);
        for (int x = cell.left(); x <= cell.right(); ++x)
            for (int y = cell.top(); y <= cell.bottom(); ++y)
                if (image.pixel(x, y) != ground) return x - cell.left();
        return -1;
    };
    auto inkRight = [&](int row) {
        const QImage image = g.grid.viewport()->grab().toImage();
        const QRect cell = g.grid.visualRect(g.grid.model()->index(row, 1));
        const QRgb ground = image.pixel(cell.left() + 1, cell.top() + 1);
        for (int x = cell.right(); x >= cell.left(); --x)
            for (int y = cell.top(); y <= cell.bottom(); ++y)
                if (image.pixel(x, y) != ground) return cell.right() - x;
        return -1;
    };
    const int left = inkLeft(0), right = inkRight(1);
    ASSERT_GE(left, 0);
    ASSERT_GE(right, 0);
    g.grid.setStyle(&wide);
    QApplication::processEvents();
    const int margin = QApplication::style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr,
                                                          &g.grid);
    EXPECT_EQ(inkLeft(0) - left, 9 - margin);
    EXPECT_EQ(inkRight(1) - right, 9 - margin);
    g.ExpectEachCellAsAlone();
}

// A grid shown again paints its fitting texts from the pictures it kept of them over their cells'
// ground: every pixel as the same grid painted fresh, drawing each text's glyphs, in rows plain,
// alternate, selected, with the current cell's frame, right-aligned, bold, coloured, not enabled,
// and scrolled by rows and columns; and after a text, a colour and the selection changed.
TEST(CellPaintingTest, TextsPaintedAgainFromTheirPicturesAreEveryPixelAsDrawn) {
    const QStringList texts = {"Kowalski", "12,50", "Śruba M8", "Żółć", "7", "", "ABC sp. j."};
    const struct {
        const char* what;
        bool alternate, enabled, current;
        int scrollRows, scrollColumns;
    } cases[] = {
        {"plain rows, one selected", false, true, false, 0, 0},
        {"alternate rows and the current cell", true, true, true, 0, 0},
        {"a grid not enabled", true, false, false, 0, 0},
        {"scrolled by rows and columns", true, true, false, 3, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto makeGrid = [&c, &texts](QTableWidget& grid) {
            grid.setItemDelegate(new TPlainTextDelegate(&grid));
            grid.setAlternatingRowColors(c.alternate);
            grid.setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
            for (int row = 0; row < grid.rowCount(); ++row)
                for (int column = 0; column < grid.columnCount(); ++column) {
                    auto* item = new QTableWidgetItem(texts[(row * 3 + column) % texts.size()]);
                    if (column == 1) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                    if (column == 2) item->setForeground(QColor(200, 0, 0));
                    if (column == 3) {
                        QFont bold = grid.font();
                        bold.setBold(true);
                        item->setFont(bold);
                    }
                    grid.setItem(row, column, item);
                }
            grid.resize(330, 200);
            grid.setEnabled(c.enabled);
            grid.selectRow(2);
            if (c.current) {
                grid.setCurrentCell(4, 1, QItemSelectionModel::NoUpdate);
                grid.setFocus();
            }
            grid.verticalScrollBar()->setValue(c.scrollRows);
            grid.horizontalScrollBar()->setValue(c.scrollColumns * 37);
        };
        QTableWidget grid(14, 6);
        makeGrid(grid);
        grid.show();
        QApplication::processEvents();
        // Painted first by a delegate of its own, each text's glyphs drawn; then from what the
        // delegate kept.
        const auto expectAsDrawn = [&grid](const char* when) {
            SCOPED_TRACE(when);
            QAbstractItemDelegate* was = grid.itemDelegate();
            grid.setItemDelegate(new TPlainTextDelegate(&grid));
            delete was;
            const QImage drawn = grid.viewport()->grab().toImage();
            for (int pass = 0; pass < 3; ++pass) {
                SCOPED_TRACE(pass);
                EXPECT_TRUE(grid.viewport()->grab().toImage() == drawn);
            }
        };
        expectAsDrawn("as filled");
        grid.item(0, 0)->setText("Nowak");
        grid.item(1, 2)->setForeground(QColor(0, 0, 200));
        grid.selectRow(5);
        QApplication::processEvents();
        expectAsDrawn("its texts and selection changed");
    }
}

// A grid's lines drawn at once after its cells are every pixel the grid's own, painted whole and
// in bands (a row, a column, two places at once), with its headers shown or hidden, scrolled by
// rows, by pixels and sideways, alternate rows, a row and a column hidden, a column moved, and
// from right to left.
TEST(CellPaintingTest, AGridsLinesDrawnAtOnceAreEveryPixelTheGridsOwn) {
    const struct {
        const char* what;
        bool rowHeader, columnHeader, alternate, perPixel, hide, move, rightToLeft;
        int scrollRows, scrollColumns;
    } cases[] = {
        {"a list: no row header", false, true, false, false, false, false, false, 0, 0},
        {"both headers, alternate rows", true, true, true, false, false, false, false, 0, 0},
        {"no headers at all, scrolled by rows and sideways", false, false, false, false, false,
         false, false, 3, 2},
        {"scrolled by pixels, a row and a column hidden, a column moved", false, true, true, true,
         true, true, false, 17, 45},
        {"right to left", true, true, false, false, false, false, true, 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto make = [&c](QTableWidget& grid) {
            grid.setItemDelegate(new TPlainTextDelegate(&grid));
            grid.verticalHeader()->setVisible(c.rowHeader);
            grid.horizontalHeader()->setVisible(c.columnHeader);
            grid.setAlternatingRowColors(c.alternate);
            grid.setLayoutDirection(c.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
            if (c.perPixel) {
                grid.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
                grid.setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
            }
            for (int row = 0; row < grid.rowCount(); ++row)
                for (int column = 0; column < grid.columnCount(); ++column)
                    grid.setItem(row, column,
                                 new QTableWidgetItem(QString("%1.%2").arg(row).arg(column)));
            for (int column = 0; column < grid.columnCount(); ++column)
                grid.setColumnWidth(column, 40 + 9 * column);
            if (c.hide) {
                grid.setRowHidden(4, true);
                grid.setColumnHidden(2, true);
            }
            if (c.move) grid.horizontalHeader()->moveSection(0, 3);
            grid.resize(300, 230);
            grid.selectRow(1);
            grid.show();
            QApplication::processEvents();
            grid.verticalScrollBar()->setValue(c.scrollRows);
            grid.horizontalScrollBar()->setValue(c.scrollColumns);
            QApplication::processEvents();
        };
        QTableWidget own(16, 7), atOnce(16, 7);
        make(own);
        make(atOnce);
        DrawGridLinesAtOnce(&atOnce);
        QApplication::processEvents();
        const QRect row = own.visualRect(own.model()->index(6, 0)).united(
            own.visualRect(own.model()->index(6, 6)));
        const QRect column = own.visualRect(own.model()->index(0, 3)).united(
            own.visualRect(own.model()->index(15, 3)));
        const QRegion bands[] = {own.viewport()->rect(), QRect(0, 20, 120, 41),
                                 row.adjusted(0, 0, 0, 1), column,
                                 QRegion(row) + QRegion(QRect(33, 5, 70, 90))};
        for (const QRegion& band : bands) {
            SCOPED_TRACE(QString("%1 rects from %2,%3")
                             .arg(band.rectCount())
                             .arg(band.boundingRect().x())
                             .arg(band.boundingRect().y())
                             .toStdString());
            const auto paint = [&band](QTableWidget& grid) {
                QImage image(grid.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
                image.fill(Qt::magenta);
                grid.viewport()->render(&image, QPoint(), band);
                return image;
            };
            EXPECT_TRUE(paint(atOnce) == paint(own));
        }
    }
}

// A grid whose lines are drawn at once and that takes drops later shows the marker of where a
// row dragged over it would land as a grid drawing its own lines does: over its lines, for each
// place over a row.
TEST(CellPaintingTest, AGridTakingDropsAfterItsSetUpShowsTheDropMarkerOverItsLines) {
    const auto make = [](QTableWidget& grid) {
        grid.setItemDelegate(new TPlainTextDelegate(&grid));
        for (int row = 0; row < grid.rowCount(); ++row)
            for (int column = 0; column < grid.columnCount(); ++column)
                grid.setItem(row, column, new QTableWidgetItem(QString("%1.%2").arg(row).arg(column)));
        grid.resize(300, 200);
        grid.show();
        QApplication::processEvents();
    };
    QTableWidget own(6, 3), atOnce(6, 3);
    make(own);
    make(atOnce);
    DrawGridLinesAtOnce(&atOnce);
    QApplication::processEvents();
    const auto viewport = [](QTableWidget& grid) {
        QImage image(grid.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        grid.viewport()->render(&image);
        return image;
    };
    const QImage before = viewport(own);
    for (QTableWidget* grid : {&own, &atOnce}) grid->setDragDropMode(QAbstractItemView::DragDrop);
    // Over the middle of a cell, its top and its foot.
    const QRect cell = own.visualRect(own.model()->index(2, 1));
    for (const QPoint at : {cell.center(), cell.topLeft() + QPoint(5, 1),
                            cell.bottomLeft() + QPoint(5, -1)}) {
        SCOPED_TRACE(QString("%1,%2").arg(at.x()).arg(at.y()).toStdString());
        std::unique_ptr<QMimeData> dragged(own.model()->mimeData({own.model()->index(0, 0)}));
        for (QTableWidget* grid : {&own, &atOnce}) {
            QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, dragged.get(),
                                  Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(grid->viewport(), &enter);
            QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, dragged.get(),
                                Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(grid->viewport(), &move);
        }
        const QImage shown = viewport(own);
        EXPECT_FALSE(shown == before);  // the marker is there
        EXPECT_TRUE(viewport(atOnce) == shown);
    }
}

// A text as wide as its cell's room, a pixel wider or narrower, ending in blanks or holding a
// tab, is cut where the style cuts it: its ink where the style's delegate puts it.
TEST(CellPaintingTest, ATextAtItsCellsWidthIsCutWhereTheStyleCutsIt) {
    const QStringList texts = {"Kowalski Jan", "12 345,67", "Nowak   ", "A\tB", "Ż"};
    QTableWidget grid(texts.size(), 3);
    grid.setItemDelegate(new TPlainTextDelegate(&grid));
    grid.verticalHeader()->hide();
    grid.horizontalHeader()->hide();
    const int margin =
        2 * (grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1);
    QTableWidget* g = &grid;
    for (int row = 0; row < texts.size(); ++row)
        for (int column = 0; column < 3; ++column)
            grid.setItem(row, column, new QTableWidgetItem(texts[row]));
    for (int row = 0; row < texts.size(); ++row) {
        SCOPED_TRACE(texts[row].toStdString());
        // Each column as wide as the text with the margins and the grid's line, less a pixel,
        // exactly, and a pixel more.
        const int room = grid.fontMetrics().horizontalAdvance(texts[row]) + margin + 1;
        for (int column = 0; column < 3; ++column) grid.setColumnWidth(column, room - 1 + column);
        grid.resize(3 * room + 40, texts.size() * 30 + 20);
        grid.show();
        QApplication::processEvents();
        const QImage own = g->viewport()->grab().toImage();
        const QImage styles = PaintedByTheStyle(grid);
        for (int column = 0; column < 3; ++column) {
            SCOPED_TRACE(column);
            const QRect cell = grid.visualRect(grid.model()->index(row, column));
            const Ink a = InkOf(own, cell), b = InkOf(styles, cell);
            EXPECT_LE(std::abs(a.box.left() - b.box.left()), 1);
            EXPECT_LE(std::abs(a.box.right() - b.box.right()), 1);
        }
    }
}

// Cells of every kind the grids show, each in columns from far too narrow to wide enough, in a
// plain, a selected and an alternate row, and with the current cell's frame: every pixel as the
// style's own delegate paints them (the reference drawing), painted first, again (its pictures
// made) and a third time (from them).
TEST(CellPaintingTest, EveryKindOfCellIsEveryPixelTheStylesFirstAndAgain) {
    enum Look { Plain, Bold, Italic, Link, Red };
    const struct {
        const char* what;
        QString text;
        Look look;
        Qt::Alignment alignment;
        bool wrap;
        Qt::TextElideMode elide;
        Qt::LayoutDirection direction;
        int rowHeight;
    } cases[] = {
        {"plain", "Kowalski Jan", Plain, Qt::AlignLeft, false, Qt::ElideRight, Qt::LeftToRight, 24},
        {"narrow characters", "i.l.i.l.1.1.i.l.i.l", Plain, Qt::AlignLeft, false, Qt::ElideRight,
         Qt::LeftToRight, 24},
        {"kerned", "AVATAR “Wytwórnia” Tę", Plain, Qt::AlignLeft, false, Qt::ElideRight,
         Qt::LeftToRight, 24},
        {"a long name", "Śruba ocynkowana M8 x 40 z nakrętką", Plain, Qt::AlignLeft, false,
         Qt::ElideRight, Qt::LeftToRight, 24},
        {"an amount", "1 234 567,89", Plain, Qt::AlignRight, false, Qt::ElideRight,
         Qt::LeftToRight, 24},
        {"italic", "Wyroby kwasoodporne", Italic, Qt::AlignLeft, false, Qt::ElideRight,
         Qt::LeftToRight, 24},
        {"bold amount", "-12 345,00", Bold, Qt::AlignRight, false, Qt::ElideRight,
         Qt::LeftToRight, 24},
        {"coloured", "Zaległość 30 dni", Red, Qt::AlignLeft, false, Qt::ElideRight,
         Qt::LeftToRight, 24},
        {"a link", "Pokaż dokument źródłowy", Link, Qt::AlignLeft, false, Qt::ElideRight,
         Qt::LeftToRight, 24},
        {"empty", "", Plain, Qt::AlignLeft, false, Qt::ElideRight, Qt::LeftToRight, 24},
        {"cut in the middle", "FV/2026/12/000123", Plain, Qt::AlignLeft, false, Qt::ElideMiddle,
         Qt::LeftToRight, 24},
        {"cut on the left", "FV/2026/12/000123", Plain, Qt::AlignLeft, false, Qt::ElideLeft,
         Qt::LeftToRight, 24},
        {"never cut", "Kowalski Jan", Plain, Qt::AlignLeft, false, Qt::ElideNone,
         Qt::LeftToRight, 24},
        {"blanks and a tab", "Nowak\tJan   ", Plain, Qt::AlignLeft, false, Qt::ElideRight,
         Qt::LeftToRight, 24},
        {"right to left", "שלום עולם 123", Plain, Qt::AlignLeft, false, Qt::ElideRight,
         Qt::RightToLeft, 24},
        {"a number and its client, wrapped in one line", "FV/123/2026  Klient 00123", Plain,
         Qt::AlignLeft, true, Qt::ElideRight, Qt::LeftToRight, 22},
        {"wrapped in two lines", "Jan Kowalski sp. z o.o. Warszawa", Bold, Qt::AlignLeft, true,
         Qt::ElideRight, Qt::LeftToRight, 40},
        {"wrapped amount", "1 234 567,89 zł", Plain, Qt::AlignRight, true, Qt::ElideRight,
         Qt::LeftToRight, 22},
        {"wrapped, never cut", "FV/123/2026  Klient 00123", Plain, Qt::AlignLeft, true,
         Qt::ElideNone, Qt::LeftToRight, 22},
        {"wrapped right to left", "שלום עולם גדול", Plain, Qt::AlignLeft, true, Qt::ElideRight,
         Qt::RightToLeft, 22},
    };
    const int widths[] = {6, 12, 19, 27, 34, 41, 48, 55, 63, 71, 80, 90, 104, 125, 160, 230};
    constexpr int kColumns = int(std::size(widths));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool current : {false, true}) {
            SCOPED_TRACE(current ? "the current cell" : "no current cell");
            QTableWidget grid(3, kColumns);
            grid.setItemDelegate(new TPlainTextDelegate(&grid));
            grid.verticalHeader()->hide();
            grid.horizontalHeader()->hide();
            grid.setLayoutDirection(c.direction);
            grid.setWordWrap(c.wrap);
            grid.setTextElideMode(c.elide);
            grid.setAlternatingRowColors(true);
            grid.verticalHeader()->setDefaultSectionSize(c.rowHeight);
            int across = 0;
            for (int column = 0; column < kColumns; ++column) {
                grid.setColumnWidth(column, widths[column]);
                across += widths[column];
                for (int row = 0; row < 3; ++row) {
                    auto* item = new QTableWidgetItem(c.text);
                    item->setTextAlignment(c.alignment | Qt::AlignVCenter);
                    QFont font = grid.font();
                    switch (c.look) {
                        case Plain: break;
                        case Bold: font.setBold(true); break;
                        case Italic: font.setItalic(true); break;
                        case Link:
                            font.setUnderline(true);
                            item->setForeground(grid.palette().link());
                            break;
                        case Red: item->setForeground(QColor(200, 0, 0)); break;
                    }
                    item->setFont(font);
                    grid.setItem(row, column, item);
                }
            }
            grid.resize(across + 8, 3 * c.rowHeight + 8);
            const QImage styles = ShownSelected(grid, current, 1, 9);
            for (const char* paint : {"first", "again", "a third time"}) {
                SCOPED_TRACE(paint);
                const QImage own = grid.viewport()->grab().toImage();
                for (int row = 0; row < 3; ++row)
                    for (int column = 0; column < kColumns; ++column) {
                        const QRect cell = grid.visualRect(grid.model()->index(row, column));
                        EXPECT_TRUE(own.copy(cell) == styles.copy(cell))
                            << "row " << row << ", " << widths[column] << " pixels wide";
                    }
            }
        }
    }
}

// A text cut to its cell is shaped once to be cut and its cut once to be drawn: a name in a
// column too narrow for it; a wrapped document number with its client whose first line shows
// with the ellipsis is shaped once and its first line not at all (drawn from the number's glyphs;
// its last character is shaped with the ellipsis once, to see whether the font kerns them); painted
// again, neither is shaped any more.
TEST(CellPaintingTest, ACutTextIsShapedOnceAndItsCutOnce) {
    const QString name = "Śruba ocynkowana M8 x 40 z nakrętką";
    const QString number = "FV/123/2026  Klient 00123";
    const QString firstLine = "FV/123/2026  ";
    QTableWidget grid(2, 2);
    grid.setItemDelegate(new TPlainTextDelegate(&grid));
    grid.verticalHeader()->hide();
    grid.horizontalHeader()->hide();
    grid.verticalHeader()->setDefaultSectionSize(22);
    const int margin =
        2 * (grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1);
    const QFontMetrics metrics(grid.font());
    grid.setColumnWidth(0, 90);
    // Room for the first line and the ellipsis, not for the whole number.
    const int room = metrics.horizontalAdvance(firstLine + QChar(0x2026)) + 3;
    ASSERT_LT(room, metrics.horizontalAdvance(number));
    grid.setColumnWidth(1, room + margin + 1);
    grid.setItem(0, 0, new QTableWidgetItem(name));
    grid.setWordWrap(false);
    grid.resize(90 + room + 40, 80);
    // The name is cut in a grid that does not wrap, the number wrapped in one that does.
    grid.show();
    QApplication::processEvents();
    {
        TCellShapings shapings;
        grid.setItemDelegate(new TPlainTextDelegate(&grid));
        grid.viewport()->repaint();
        EXPECT_EQ(shapings.Of(name), 1);
        EXPECT_EQ(shapings.Total(), 2) << "the name and its cut";
        EXPECT_EQ(shapings.MostOfOne(), 1);
    }
    grid.setWordWrap(true);
    delete grid.takeItem(0, 0);
    grid.setItem(1, 1, new QTableWidgetItem(number));
    QApplication::processEvents();
    {
        TCellShapings shapings;
        grid.setItemDelegate(new TPlainTextDelegate(&grid));
        grid.viewport()->repaint();
        EXPECT_EQ(shapings.Of(number), 1);
        EXPECT_EQ(shapings.Of(firstLine + QChar(0x2026)), 0) << "its first line";
        EXPECT_LE(shapings.Total(), 2) << "the number and, once, a space with the ellipsis";
        EXPECT_EQ(shapings.Total(), 1 + shapings.Of(QString(" ") + QChar(0x2026)));
        EXPECT_EQ(shapings.MostOfOne(), 1);
        const int total = shapings.Total();
        grid.viewport()->repaint();
        grid.viewport()->repaint();
        EXPECT_EQ(shapings.Total(), total) << "painted again from what was kept";
    }
}

// A new row's links' cell (a sales line's code over its name, a link beside a text, two links) is
// painted from its texts laid out once each: a line's last text is measured only where its width
// is asked (the cell's size hint, the links under the mouse), once, and answers there what it
// answers where it is asked before the cell is ever painted.
TEST(CellPaintingTest, ANewLinksCellIsLaidOutOnceToBePainted) {
    QTableView grid;
    QStandardItemModel model(1, 1);
    grid.setModel(&model);
    TLinkDelegate delegate;
    QStyleOptionViewItem opt;
    opt.initFrom(grid.viewport());
    opt.widget = &grid;
    opt.rect = QRect(QPoint(4, 2), QSize(380, 36));
    opt.font = grid.font();
    opt.fontMetrics = QFontMetrics(opt.font);
    opt.state = QStyle::State_Enabled | QStyle::State_Active;
    // A text's layings out to be drawn (an underlined one is drawn as it is) and measurings where
    // another text stands after it on its line, and its measurings for the cell's size.
    struct Run {
        QString text;
        int painted, sized;
    };
    const QString n = QString::number(QRandomGenerator::global()->generate());  // never shown
    const struct {
        const char* what;
        QString html;
        std::vector<Run> runs;
    } cases[] = {
        {"code over its name",
         "<FONT COLOR=\"#000099\"><b>KOD" + n + "</b></FONT><BR>Nazwa towaru " + n,
         {{"KOD" + n, 1, 2}, {"Nazwa towaru " + n, 1, 2}}},
        {"a link beside a text", HtmlLink("W", "Wybierz " + n) + " tekst " + n,
         {{"Wybierz " + n, 1, 1}, {" tekst " + n, 1, 2}}},
        {"two links", HtmlLink("Z", "Zmień " + n) + "&nbsp;" + HtmlLink("U", "Usuń " + n),
         {{"Zmień " + n, 1, 1}, {"Usuń " + n, 0, 1}}},
    };
    const QPalette appPalette = QApplication::palette();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        model.setData(model.index(0, 0), c.html);
        QImage image(420, 60, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        TCellShapings shapings;
        {
            QPainter p(&image);
            delegate.paint(&p, opt, model.index(0, 0));
        }
        for (const Run& r : c.runs) EXPECT_EQ(shapings.Of(r.text), r.painted) << "painted: " << qPrintable(r.text);
        const QSize size = delegate.sizeHint(opt, model.index(0, 0));
        QStringList anchors;
        for (int x = opt.rect.left(); x < opt.rect.right(); x += 2)
            anchors << TLinkDelegate::AnchorAt(c.html, opt.font, opt.rect,
                                               QPoint(x, opt.rect.center().y()));
        EXPECT_EQ(delegate.sizeHint(opt, model.index(0, 0)), size);
        for (const Run& r : c.runs) EXPECT_EQ(shapings.Of(r.text), r.sized) << "sized: " << qPrintable(r.text);
        // The cell read anew (for another link colour): its size and links asked first.
        QPalette other = appPalette;
        other.setColor(QPalette::Link, QColor(200, 0, 0));
        QApplication::setPalette(other);
        EXPECT_EQ(delegate.sizeHint(opt, model.index(0, 0)), size);
        QStringList first;
        for (int x = opt.rect.left(); x < opt.rect.right(); x += 2)
            first << TLinkDelegate::AnchorAt(c.html, opt.font, opt.rect,
                                             QPoint(x, opt.rect.center().y()));
        EXPECT_EQ(first, anchors);
        EXPECT_TRUE(anchors.contains(c.html.contains("href=\"U\"") ? "U"
                                     : c.html.contains("href") ? "W" : "")) << "a link is found";
        QApplication::setPalette(appPalette);
    }
}

// Wrapped texts of which a low row shows one line, cut (a document's number with its client in a
// narrow column, as a line's price history shows them; a name, Polish letters, letters the font
// kerns, a word wider than its cell, a very long text, an amount), in columns from too narrow for
// the ellipsis to wide enough for the whole text, plain and bold, in plain, alternate and selected
// rows and with the current cell's frame: every pixel as the style's own delegate paints them,
// painted first, again and a third time; and each cell's text shaped once, its cut not at all
// (what is shaped besides is a character with the ellipsis after it, once), nothing painted again.
TEST(CellPaintingTest, AWrappedTextCutToOneLineIsEveryPixelTheStylesAndShapedOnce) {
    const QStringList texts = {"WZ/38/10/2026  KLIENT28",
                               "WZ/7/1/2026  KLIENT3",
                               "Śruba ocynkowana M8 x 40",
                               "Żółć gęślą jaźń",
                               "AVATAR Tęczowy “Wytwórnia”",
                               "Kwasoodporny",
                               "",
                               QString("Bardzo długa nazwa towaru ").repeated(12),
                               "1 234 567,89 zł"};
    const int widths[] = {6, 12, 19, 27, 34, 41, 48, 55, 63, 71, 80, 90, 104, 125, 160};
    constexpr int kColumns = int(std::size(widths));
    for (const int rowHeight : {22, 30, 45})
    for (const bool bold : {false, true}) {
        for (const bool current : {false, true}) {
            SCOPED_TRACE(QString("rows %1 pixels high, %2, %3")
                             .arg(rowHeight)
                             .arg(bold ? "bold" : "plain",
                                  current ? "the current cell" : "no current cell")
                             .toStdString());
            QTableWidget grid(int(texts.size()), kColumns);
            grid.setItemDelegate(new TPlainTextDelegate(&grid));
            grid.verticalHeader()->hide();
            grid.horizontalHeader()->hide();
            grid.setWordWrap(true);
            grid.setAlternatingRowColors(true);
            grid.verticalHeader()->setDefaultSectionSize(rowHeight);
            QFont font = grid.font();
            font.setBold(bold);
            int across = 0;
            for (int column = 0; column < kColumns; ++column) {
                grid.setColumnWidth(column, widths[column]);
                across += widths[column];
                for (int row = 0; row < texts.size(); ++row) {
                    auto* item = new QTableWidgetItem(texts[row]);
                    item->setFont(font);
                    grid.setItem(row, column, item);
                }
            }
            grid.resize(across + 8, int(texts.size()) * rowHeight + 8);
            const QImage styles = ShownSelected(grid, current, 3, 8);
            grid.setItemDelegate(new TPlainTextDelegate(&grid));
            for (const char* paint : {"first", "again", "a third time"}) {
                SCOPED_TRACE(paint);
                const QImage own = grid.viewport()->grab().toImage();
                for (int row = 0; row < texts.size(); ++row)
                    for (int column = 0; column < kColumns; ++column) {
                        const QRect cell = grid.visualRect(grid.model()->index(row, column));
                        EXPECT_TRUE(own.copy(cell) == styles.copy(cell))
                            << texts[row].left(30).toStdString() << ", " << widths[column]
                            << " pixels wide";
                    }
            }
        }
    }
    // A line's price history: ten documents' numbers with their clients in a column that shows
    // each one's first line, some with the ellipsis after it, some cut; and in rows of two lines
    // in a column too narrow for a number, its first part shown whole over the rest cut.
    for (const auto& [rowHeight, narrower] : {std::pair{22, 0}, {30, 16}, {30, 0}}) {
    SCOPED_TRACE(QString("the history in rows %1 pixels high, %2 pixels narrower")
                     .arg(rowHeight)
                     .arg(narrower)
                     .toStdString());
    QTableWidget history(10, 1);
    history.verticalHeader()->hide();
    history.horizontalHeader()->hide();
    history.verticalHeader()->setDefaultSectionSize(rowHeight);
    QStringList numbers;
    for (int n = 0; n < 10; ++n) {
        numbers << QString("WZ/%1/10/2026  KLIENT%2").arg(30 + 7 * n).arg(n * n);
        history.setItem(n, 0, new QTableWidgetItem(numbers.back()));
    }
    const int number = history.fontMetrics().horizontalAdvance("WZ/30/10/2026");
    history.setColumnWidth(0, number + 14 - narrower);
    history.resize(number + 40, 10 * rowHeight + 8);
    history.show();
    QApplication::processEvents();
    TCellShapings shapings;
    history.setItemDelegate(new TPlainTextDelegate(&history));
    const QImage own = history.viewport()->grab().toImage();
    const QImage styles = PaintedByTheStyle(history);
    EXPECT_TRUE(own == styles);
    for (const QString& n : numbers) EXPECT_EQ(shapings.Of(n), 1) << n.toStdString();
    for (const QString& shaped : shapings.Texts()) {
        if (numbers.contains(shaped)) continue;
        EXPECT_TRUE(shaped.size() == 2 && shaped.back() == QChar(0x2026)) << shaped.toStdString();
        EXPECT_EQ(shapings.Of(shaped), 1) << shaped.toStdString();
    }
    const int total = shapings.Total();
    history.viewport()->repaint();
    history.viewport()->repaint();
    EXPECT_EQ(shapings.Total(), total) << "painted again from what was kept";
    EXPECT_TRUE(history.viewport()->grab().toImage() == styles) << "painted again";
    }
}

// Numbers (every digit, a sign, separators, blanks within, long ones) in columns from narrower
// than them to wide, aligned left, right and centred, up, down and in the middle, wrapped and
// not, in plain, alternate and selected rows and with the current cell's frame, plain and bold,
// in two fonts whose shaping leaves those characters at their own advances and in one that kerns
// "11", at one and two device pixels a pixel: every pixel as the style's own delegate paints
// them, first, again and a third time. A number that fits is neither shaped nor laid out, but
// for one holding a pair its font kerns, shaped as any text.
TEST(CellPaintingTest, NumbersAreEveryPixelTheStylesAndThoseThatFitAreNotShaped) {
    const QChar nbsp(0x00A0);
    const QStringList texts = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "-", ",", ".",
                               "-1" + QString(nbsp) + "234" + nbsp + "567,89", "1 234,56", "111 111,11",
                               "18.12.2026", "-0,5", "12345678901234567890"};
    ASSERT_TRUE(QFontDatabase::hasFamily("DejaVu Serif"));
    ASSERT_TRUE(QFontDatabase::hasFamily("Liberation Sans"));
    QFont serif("DejaVu Serif");
    serif.setPointSizeF(11);
    QFont kerning("Liberation Sans");
    kerning.setPointSizeF(9);
    ASSERT_NE(QFontMetricsF(kerning).horizontalAdvance("11"),
              2 * QFontMetricsF(kerning).horizontalAdvance("1"))
        << "the font kerns 11";
    const struct {
        const char* what;
        std::optional<QFont> font;  // else the grid's
        bool bold, kerned;
    } fonts[] = {{"the grid's font", {}, false, false},
                 {"bold", {}, true, false},
                 {"a serif font", serif, false, false},
                 {"a font kerning 11", kerning, false, true}};
    const Qt::Alignment alignments[] = {Qt::AlignRight | Qt::AlignVCenter,
                                        Qt::AlignHCenter | Qt::AlignVCenter,
                                        Qt::AlignLeft | Qt::AlignTop,
                                        Qt::AlignRight | Qt::AlignBottom};
    const int widths[] = {8, 20, 44, 76, 200};
    constexpr int kColumns = int(std::size(widths));
    const int rows = int(texts.size());
    // The viewport painted by the delegate it has at the device pixels asked.
    const auto painted = [](QTableWidget& grid, qreal ratio) {
        if (ratio == 1) return grid.viewport()->grab().toImage();
        QImage image(grid.viewport()->size() * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::white);
        grid.viewport()->render(&image);
        return image;
    };
    for (const auto& f : fonts)
        for (const Qt::Alignment alignment : alignments)
            for (const bool wrap : {false, true})
                for (const bool current : {false, true})
                    for (const qreal ratio : {1.0, 2.0}) {
                        SCOPED_TRACE(QString("%1, aligned %2, %3, %4, %5 device pixels a pixel")
                                         .arg(f.what)
                                         .arg(int(alignment), 0, 16)
                                         .arg(wrap ? "wrapped" : "not wrapped",
                                              current ? "the current cell" : "no current cell")
                                         .arg(ratio)
                                         .toStdString());
                        QFont font = f.font.value_or(QTableWidget().font());
                        font.setBold(f.bold);
                        // A grid of the numbers in columns of the widths.
                        const auto fill = [&](QTableWidget& grid, std::vector<int> columns) {
                            grid.setRowCount(rows);
                            grid.setColumnCount(int(columns.size()));
                            grid.verticalHeader()->hide();
                            grid.horizontalHeader()->hide();
                            grid.setWordWrap(wrap);
                            grid.setAlternatingRowColors(true);
                            grid.verticalHeader()->setDefaultSectionSize(24);
                            int across = 0;
                            for (int column = 0; column < int(columns.size()); ++column) {
                                grid.setColumnWidth(column, columns[column]);
                                across += columns[column];
                                for (int row = 0; row < rows; ++row) {
                                    auto* item = new QTableWidgetItem(texts[row]);
                                    item->setTextAlignment(alignment);
                                    item->setFont(font);
                                    grid.setItem(row, column, item);
                                }
                            }
                            grid.resize(across + 8, rows * 24 + 8);
                        };
                        QTableWidget grid;
                        fill(grid, {std::begin(widths), std::end(widths)});
                        ShownSelected(grid, current, 5, 3);
                        const QImage styles = painted(grid, ratio);
                        grid.setItemDelegate(new TPlainTextDelegate(&grid));
                        for (const char* paint : {"first", "again", "a third time"}) {
                            SCOPED_TRACE(paint);
                            const QImage own = painted(grid, ratio);
                            ASSERT_EQ(own.size(), styles.size());
                            for (int row = 0; row < rows; ++row)
                                for (int column = 0; column < kColumns; ++column) {
                                    const QRect cell =
                                        grid.visualRect(grid.model()->index(row, column));
                                    const QRect pixels(cell.topLeft() * ratio, cell.size() * ratio);
                                    EXPECT_TRUE(own.copy(pixels) == styles.copy(pixels))
                                        << texts[row].toStdString() << ", " << widths[column]
                                        << " pixels wide";
                                }
                        }
                        // Each number in the widest column, painted anew alone, where it
                        // fits: not shaped, where the font leaves its glyphs at their advances.
                        if (ratio != 1) continue;
                        QTableWidget widest;
                        fill(widest, {widths[kColumns - 1]});
                        widest.show();
                        QApplication::processEvents();
                        TCellShapings shapings;
                        widest.setItemDelegate(new TPlainTextDelegate(&widest));
                        widest.viewport()->repaint();
                        for (const QString& text : texts)
                            if (f.kerned && text.contains("11"))
                                EXPECT_EQ(shapings.Of(text), 1) << text.toStdString();
                            else
                                EXPECT_EQ(shapings.Of(text), 0) << text.toStdString();
                    }
}

}  // namespace
}  // namespace trovela
