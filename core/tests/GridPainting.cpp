#include "core/tests/GridPainting.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QScrollBar>
#include <QWidget>

namespace trovela::test {

void ExpectUnseenScrollBarGround(QWidget* window, QScrollBar* bar) {
    QWidget* box = bar->parentWidget();
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->autoFillBackground());
    const QImage grounded = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    box->setAutoFillBackground(false);
    const QImage behind = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    box->setAutoFillBackground(true);
    EXPECT_TRUE(grounded == behind) << "the scroll bar's ground shows through it";
}

bool TPaintedRegion::eventFilter(QObject*, QEvent* e) {
    if (e->type() == QEvent::Paint) region |= static_cast<QPaintEvent*>(e)->region();
    return false;
}

bool ActivatedWindow(QWidget* w) {
    w->activateWindow();
    for (int i = 0; i < 500 && !w->isActiveWindow(); ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return w->isActiveWindow();
}

}  // namespace trovela::test
