// The goods pictures of an order printout: a line whose picture file is missing prints none, and
// never the picture of the line before it.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include "orders/tests/OrdersFixture.h"
#include "printing/builders/OrderPrints.h"
#include "printing/preview/TFPreview.h"
#include "printing/preview/tests/PreviewTestKit.h"

namespace trovela {
namespace {

class OrderPictures : public test::OrdersTest {};

TEST_P(OrderPictures, AMissingPhotoDoesNotKeepThePreviousLinesPicture) {
    QTemporaryDir dir;
    TFPreview p;
    p.Firm = test::SampleFirm();
    p.FirmLoaded = true;
    TOrderHeader h = Draft(OrderKind::Order, "Z.1");
    h.isV = "NTTT<WY>2,5</WY>";
    ASSERT_TRUE(WriteOrderHeader(h, true, PaidChange::Keep));
    PhotoFolder = dir.path() + "/";
    QImage photo(20, 20, QImage::Format_RGB32);
    photo.fill(Qt::blue);
    ASSERT_TRUE(photo.save(dir.filePath("wiertarka.png")));
    const struct {
        const char* kod;
        const char* picture;
    } lines[] = {{"A", "wiertarka.png"}, {"B", "brak.png"}, {"C", ""}, {"D", "wiertarka.png"}};
    for (const auto& l : lines) {
        TOrderLine line = Line("Z.1", l.kod, 1, 10);
        line.zd = l.picture;
        ASSERT_TRUE(WriteOrderLine(OrderKind::Order, line));
    }
    ASSERT_TRUE(PrepareCustomerOrderPrint(p, "Z.1"));
    PhotoFolder.clear();
    int shown = 0;
    for (const auto& page : p.Prepared().pages)
        shown += int(page.FindAll("Pz").size());
    // Only the two lines with a file that exists.
    EXPECT_EQ(shown, 2);
}

INSTANTIATE_TEST_SUITE_P(Engines, OrderPictures, ::testing::Values(test::Engine::SQLite),
                         test::EngineNamer());

}  // namespace
}  // namespace trovela
