#include "core/tests/GridPainting.h"

#include <gtest/gtest.h>

#include <QImage>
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

}  // namespace trovela::test
