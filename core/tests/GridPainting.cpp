/*
 * Measures what widgets really paint, either by comparing rendered images or by recording the
 * regions of their paint events. The activation check puts an event filter on each part, moves
 * activation to another window and back, and hands the regions gathered after each move to the
 * caller's callback.
 */
#include "core/tests/GridPainting.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QWidget>
#include <memory>
#include <vector>

namespace trovela::test {

void ExpectUnseenScrollBarGround(QWidget* window, QScrollBar* bar) {
    QWidget* box = bar->parentWidget();
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->autoFillBackground());
    const QImage grounded = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Only the fill differs between the two grabs, so equal images mean the bar covers all of its
    // parent's background.
    box->setAutoFillBackground(false);
    const QImage behind = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    box->setAutoFillBackground(true);
    EXPECT_TRUE(grounded == behind) << "the scroll bar's ground shows through it";
}

bool TPaintedRegion::eventFilter(QObject*, QEvent* e) {
    if (e->type() == QEvent::Paint) region |= static_cast<QPaintEvent*>(e)->region();
    // Returning false lets the widget still handle the paint; the filter only adds to the region.
    return false;
}

QImage OnScreen(QWidget* window, const QWidget* part) {
    // The grab offsets are relative to the window, so the part's origin is mapped into it first.
    const QPoint at = part->mapTo(window, QPoint(0, 0));
    return window->screen()
        ->grabWindow(window->winId(), at.x(), at.y(), part->width(), part->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

bool ActivatedWindow(QWidget* w) {
    w->activateWindow();
    // Activation arrives through events, so they are pumped until it shows, for at most 500 rounds
    // of up to 20 ms, about 10 seconds.
    for (int i = 0; i < 500 && !w->isActiveWindow(); ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return w->isActiveWindow();
}

void ExpectPaintsAtActivations(QWidget* window, const QList<QWidget*>& parts,
                               const char* activeAgain,
                               const std::function<void(const QList<QRegion>& painted)>& expect) {
    // Entry i belongs to parts[i], and the callback gets its regions in that order.
    std::vector<std::unique_ptr<TPaintedRegion>> painted;
    for (QWidget* part : parts) {
        painted.push_back(std::make_unique<TPaintedRegion>());
        part->installEventFilter(painted.back().get());
    }
    auto expectPainted = [&](const char* when) {
        SCOPED_TRACE(when);
        for (int i = 0; i < 4; ++i) QApplication::processEvents();
        QList<QRegion> regions;
        for (const auto& p : painted) regions << p->region;
        expect(regions);
        // Clearing here keeps the first activation's paints out of the second check.
        for (auto& p : painted) p->region = QRegion();
    };
    QWidget other;
    other.resize(200, 100);
    other.show();
    EXPECT_TRUE(ActivatedWindow(&other));
    expectPainted("another window active");
    other.hide();
    EXPECT_TRUE(ActivatedWindow(window));
    expectPainted(activeAgain);
    for (int i = 0; i < parts.size(); ++i) parts[i]->removeEventFilter(painted[i].get());
}

}  // namespace trovela::test
