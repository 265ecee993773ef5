// Goods photos to the shop: the image rows and the signed upload to the shop's photo page.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/tests/LocalServers.h"
#include "exchange/shop/tests/ShopFixture.h"

namespace trovela::test {
namespace {

// Gives each test a temporary photo folder with one photo in it and one file just outside it.
class ShopPhotosTest : public ShopTest {
  protected:
    void SetUp() override {
        ShopTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Ends in a slash because file names are appended to it directly.
        folder_ = dir_.path() + "/Zdjecia/";
        QDir().mkpath(folder_);
        Write(folder_ + "a1.jpg", "JPEGDATA-1");
        // This file exists one level above the folder, so a refusal of ../poza.jpg cannot be put
        // down to a missing file.
        Write(dir_.path() + "/poza.jpg", "SECRET");
    }
    static void Write(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The product number goes into nID, where 0 means that the goods are not in the shop yet;
    // AktZd T marks the photo as waiting. The name is longer than fifty characters on purpose, to
    // exercise the cut of the legend.
    void AddPhotoGoods(const QString& kod, qint64 product, const QString& zd) {
        AddShopGoods(kod, "Napoje", 10, 1);
        ASSERT_EQ(UpdateRowById("towary", {{"nID", product}, {"Zd", zd}, {"AktZd", "T"},
                                           {"Nazw", "Bardzo długa nazwa towaru " + kod + " która ma więcej niż pięćdziesiąt znaków"}},
                                "T." + kod),
                  1);
    }
    QString Marked(const QString& kod) {
        return Local("SELECT AktZd FROM " + Tab("towary") + " WHERE ID = ?", {"T." + kod}).toString();
    }
    // Reads one plain field of a multipart body: the value starts after the blank line that
    // follows the name and ends at the next CR LF. The photo's part does not match, because its
    // name is followed by a file name. A missing field gives an empty result.
    static QByteArray FieldOf(const QByteArray& body, const QByteArray& name) {
        const QByteArray head = "name=\"" + name + "\"\r\n\r\n";
        const qsizetype at = body.indexOf(head);
        if (at < 0) return {};
        const qsizetype from = at + head.size();
        return body.mid(from, body.indexOf("\r\n", from) - from);
    }
    QTemporaryDir dir_;
    QString folder_;
};

TEST_P(ShopPhotosTest, APhotoIsRegisteredOnceAndUploadedSigned) {
    // Answers each request with a default reply and keeps the requests for the checks below.
    LocalHttpServer page([](const HttpRequest&) { return HttpReply{}; });
    settings_.shopAddress = page.Url("/sklep");
    AddPhotoGoods("A1", 41, "a1.jpg");
    TShopPassResult r = SendPhotos(shop_, settings_, folder_);
    ASSERT_TRUE(r.ok()) << S(r.error);
    EXPECT_EQ(r.sent, 1);
    const qint64 image = ShopValue("SELECT id_image FROM ps_image WHERE id_product = 41 AND position = 1 AND cover = 1").toLongLong();
    ASSERT_GT(image, 0);
    // The legend is the goods name cut to its first 50 characters, stored under language 2, the
    // one in the settings.
    EXPECT_EQ(S(ShopValue("SELECT legend FROM ps_image_lang WHERE id_image = ? AND id_lang = 2", {image}).toString()),
              S(QString("Bardzo długa nazwa towaru A1 która ma więcej niż pięćdziesiąt znaków").left(50)));
    std::vector<HttpRequest> got = page.Requests();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].method, "POST");
    EXPECT_EQ(got[0].target, "/sklep/miniaturki.php");
    EXPECT_EQ(FieldOf(got[0].body, "k"), "41");
    EXPECT_EQ(FieldOf(got[0].body, "o"), QByteArray::number(image));
    // The signature is computed from the key, both numbers and the photo's bytes, so a change in
    // any of them should show here.
    EXPECT_EQ(FieldOf(got[0].body, "podpis"),
              PhotoUploadSignature("kluczSklepu", "41", QString::number(image), "JPEGDATA-1").toLatin1());
    EXPECT_TRUE(got[0].body.contains("name=\"image\"; filename=\"a1.jpg\""));
    EXPECT_TRUE(got[0].body.contains("JPEGDATA-1"));
    // The mark is cleared once the page has accepted the photo; the next test shows it staying
    // when the page refuses.
    EXPECT_EQ(S(Marked("A1")), "N");
    // A new photo of the same goods replaces the same image.
    Write(folder_ + "a1b.jpg", "JPEGDATA-2");
    // Goods T.A1 get another file and are marked again, as the first pass had cleared the mark.
    ASSERT_EQ(UpdateRowById("towary", {{"Zd", "a1b.jpg"}, {"AktZd", "T"}}, "T.A1"), 1);
    r = SendPhotos(shop_, settings_, folder_);
    ASSERT_TRUE(r.ok()) << S(r.error);
    EXPECT_EQ(ShopCount("image"), 1);
    got = page.Requests();
    ASSERT_EQ(got.size(), 2u);
    // The server keeps all requests, so the second upload is at index 1; it must carry the image
    // number of the first.
    EXPECT_EQ(FieldOf(got[1].body, "o"), QByteArray::number(image));
}

// Four goods, each held back for a different reason: the page refuses, the file is missing, the
// path leaves the folder, or there is no product number.
TEST_P(ShopPhotosTest, ARefusedMissingOrOutsidePhotoStaysMarked) {
    LocalHttpServer page([](const HttpRequest&) {
        HttpReply reply;
        reply.status = 403;
        reply.reason = "Forbidden";
        return reply;
    });
    settings_.shopAddress = page.Url("");
    AddPhotoGoods("A1", 41, "a1.jpg");
    AddPhotoGoods("A2", 42, "brak.jpg");
    AddPhotoGoods("A3", 43, "../poza.jpg");
    AddPhotoGoods("A4", 0, "a1.jpg");  // not in the shop yet: waits for the goods pass
    const TShopPassResult r = SendPhotos(shop_, settings_, folder_);
    // Trouble with single photos does not fail the pass; it is collected in problems. A1, A2 and
    // A3 make the three entries, and A4 is passed over without one.
    ASSERT_TRUE(r.ok()) << S(r.error);
    EXPECT_EQ(r.sent, 0);
    EXPECT_EQ(r.problems.size(), 3) << S(r.problems.join('\n'));
    // The marks stay, so a later pass tries these photos again.
    for (const char* kod : {"A1", "A2", "A3", "A4"}) EXPECT_EQ(S(Marked(kod)), "T") << kod;
    EXPECT_EQ(page.Requests().size(), 1u);  // only the photo inside the folder was posted
    EXPECT_EQ(S(PhotoPathInFolder(folder_, "../poza.jpg")), "");
    EXPECT_EQ(S(PhotoPathInFolder(folder_, "/etc/passwd")), "");
    // The path is judged after it is cleaned: this one steps into a subfolder and back, ends
    // inside the folder and is accepted. An absolute path or one climbing out gives an empty text.
    EXPECT_EQ(S(PhotoPathInFolder(folder_, "sub/../a1.jpg")), S(QDir::cleanPath(folder_ + "a1.jpg")));
    settings_.shopAddress.clear();
    // Without an address the whole pass fails with an error, unlike the single problems above.
    EXPECT_EQ(S(SendPhotos(shop_, settings_, folder_).error), "Należy zdefiniować adres sklepu w Parametrach Połączenia");
}

// Runs each photo test once for each engine of the firm's database.
INSTANTIATE_TEST_SUITE_P(Engines, ShopPhotosTest, AllEngines(), EngineNamer());

}  // namespace
}  // namespace trovela::test
