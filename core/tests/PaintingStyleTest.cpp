// The application's painting style draws every pixel as the style under it does: entry fields of
// every state and kind, a tab's page frame, a tall and a wide scroll bar, a grid's column titles
// and the widgets around them, painted whole, behind a few small widgets, in a tall strip, in
// parts, at twice the pixel density, and again from what it kept.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/forms/PaintingStyle.h"

namespace trovela {
namespace {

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

    // The window painted into a picture over the ground, the region only (all of it when empty).
    QImage Paint(const QRegion& region = QRegion(), int dpr = 1) {
        for (int round = 0; round < 3; ++round) QApplication::processEvents();  // laid out
        QImage image(top.size() * dpr, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        QPainter p(&image);
        for (int y = 0; y < top.height(); y += 8)
            for (int x = 0; x < top.width(); x += 8)
                p.fillRect(x, y, 8, 8, (x + y) % 16 ? QColor(30, 120, 40) : QColor(250, 250, 240));
        p.end();
        top.render(&image, QPoint(), region.isEmpty() ? QRegion(top.rect()) : region,
                   QWidget::DrawChildren);
        return image;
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

TEST_F(PaintingStyleTest, AFieldOrABarChangedAfterItWasKeptShowsItsNewState) {
    Window w;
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

}  // namespace
}  // namespace trovela
