// HTTP client: answers, redirects, error statuses, time-outs, size limits, checked downloads and
// multipart form posts, against a local server.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/Http.h"
#include "core/tests/LocalServers.h"

namespace trovela {
namespace {

using test::HttpReply;
using test::HttpRequest;
using test::LocalHttpServer;

HttpReply Ok(const QByteArray& body) { return {.body = body}; }

// The server of most tests: a few fixed routes.
HttpReply Routes(const HttpRequest& r) {
    if (r.target == "/kursy/xml/dir.txt") return Ok("a001z240102\r\nc001z240102\r\n");
    if (r.target == "/stary")
        return {.status = 302, .reason = "Found", .headers = {{"Location", "/nowy?x=1"}}};
    // The target is compared with its query, so a client that dropped "?x=1" while following
    // /stary would fall through to the 404 below.
    if (r.target == "/nowy?x=1") return Ok("po przekierowaniu");
    // The address points back to itself, so only the client's redirect limit ends the chain.
    if (r.target == "/petla")
        return {.status = 302, .reason = "Found", .headers = {{"Location", "/petla"}}};
    if (r.target == "/blad") return {.status = 500, .reason = "Internal Server Error"};
    // The request gets no answer at all, which leaves the client's own time-out to end it.
    if (r.target == "/cisza") return {.silent = true};
    if (r.target == "/duzy") return Ok(QByteArray(5000, 'x'));
    // A chunked body announces no total length, so the limit can only be applied by counting bytes
    // as they arrive, unlike a size known from the headers.
    if (r.target == "/duzy-porcjami") return {.body = QByteArray(5000, 'y'), .chunked = true};
    // Its 1000 bytes equal the fixture's maxBytes, the largest body that may still pass.
    if (r.target == "/w-limicie") return {.body = QByteArray(1000, 'z'), .chunked = true};
    if (r.target == "/plik") return Ok("zawartość pliku");
    // Any other target ends here; MultipartBodyChecks relies on the body "brak" reaching the
    // caller despite the status.
    return {.status = 404, .reason = "Not Found", .body = "brak"};
}

// GoogleTest makes a new fixture for each test, so the server's request log starts empty and a
// test may change options_ without affecting the others.
class HttpTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A proxy set in the environment would otherwise take the requests meant for the local
        // server. Both spellings are set because variable names can be case-sensitive.
        qputenv("NO_PROXY", "127.0.0.1,localhost");
        qputenv("no_proxy", "127.0.0.1,localhost");
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on the
        // port and the folder.
        ASSERT_NE(server_.Port(), 0);
        ASSERT_TRUE(dir_.isValid());
        // Two seconds bound the wait on /cisza, and 1000 bytes separate /w-limicie, which just
        // fits, from the 5000-byte routes.
        options_.connectTimeoutMs = 2000;
        options_.timeoutMs = 2000;
        options_.maxBytes = 1000;
    }
    // The hex text is lower case; the download test raises it to upper case to show that both are
    // accepted.
    static QString Sha256(const QByteArray& b) {
        return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex());
    }
    LocalHttpServer server_{Routes};
    QTemporaryDir dir_;
    HttpOptions options_;
};

TEST_F(HttpTest, GetAnswersTheBody) {
    QByteArray body;
    // Filled beforehand, so the check below proves that a success clears an old error text.
    QString error = "stale";
    ASSERT_TRUE(HttpGet(server_.Url("/kursy/xml/dir.txt"), &body, &error, options_));
    EXPECT_EQ(body, "a001z240102\r\nc001z240102\r\n");
    EXPECT_TRUE(error.isEmpty());
    const auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
}

TEST_F(HttpTest, RedirectIsFollowed) {
    QByteArray body;
    QString error;
    ASSERT_TRUE(HttpGet(server_.Url("/stary"), &body, &error, options_)) << error.toStdString();
    EXPECT_EQ(body, "po przekierowaniu");
    const auto requests = server_.Requests();
    // Both hops reach the server: /stary first, then the Location it gave, with the query intact.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].target, "/nowy?x=1");
}

TEST_F(HttpTest, FailuresAnswerFalseWithTheirText) {
    // The server lives only inside the block; once it is destroyed its port number is left with
    // nothing of the test listening, which gives the refused connection below.
    int closedPort = 0;
    {
        LocalHttpServer gone(Routes);
        closedPort = gone.Port();
    }
    // A small limit ends the /petla loop after a few requests.
    options_.maxRedirects = 3;
    struct Case {
        QString url;
        QString inError;  // a part of the expected error text
    };
    // HTTP errors must quote the status line, while the last two addresses must fail for their
    // scheme or their form, without any server involved.
    const Case cases[] = {
        {server_.Url("/nie-ma"), "HTTP/1.1 404 Not Found"},
        {server_.Url("/blad"), "HTTP/1.1 500 Internal Server Error"},
        {server_.Url("/cisza"), "Przekroczono czas oczekiwania"},
        {server_.Url("/petla"), "Zbyt wiele przekierowań"},
        {QString("http://127.0.0.1:%1/").arg(closedPort), "Nie można połączyć się z serwerem"},
        {"file:///etc/passwd", "http"},
        {"nie adres", "Niepoprawny adres"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        // A failed call must leave the caller's body untouched, not emptied; the preset text makes
        // the difference visible.
        QByteArray body = "unchanged";
        QString error;
        EXPECT_FALSE(HttpGet(c.url, &body, &error, options_));
        EXPECT_TRUE(error.contains(c.inError, Qt::CaseInsensitive)) << error.toStdString();
        EXPECT_EQ(body, "unchanged");
    }
}

TEST_F(HttpTest, BodyOverTheLimitIsRefused) {
    for (const char* path : {"/duzy", "/duzy-porcjami"}) {
        SCOPED_TRACE(path);
        QByteArray body;
        QString error;
        EXPECT_FALSE(HttpGet(server_.Url(path), &body, &error, options_));
        EXPECT_TRUE(error.contains("przekracza dopuszczalny rozmiar 1000")) << error.toStdString();
        EXPECT_TRUE(body.isEmpty());
    }
    QByteArray body;
    // The null error pointer also shows that a caller may leave the text out.
    EXPECT_TRUE(HttpGet(server_.Url("/w-limicie"), &body, nullptr, options_));  // exactly at it
    EXPECT_EQ(body.size(), 1000);
}

// An earlier file is put in place first, four downloads fail over it in different ways, and only
// then does one succeed and replace it.
TEST_F(HttpTest, DownloadIsKeptOnlyWhenComplete) {
    const QString target = dir_.filePath("pobrane/plik.txt");
    const QByteArray content = "zawartość pliku";
    QString error;

    // A wrong checksum, an error status or a refused size leave an existing file as it was.
    ASSERT_TRUE(QDir().mkpath(dir_.filePath("pobrane")));
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("poprzednia wersja");
    }
    EXPECT_FALSE(
        HttpDownloadToFile(server_.Url("/plik"), target, &error, options_, Sha256("inna treść")));
    EXPECT_TRUE(error.contains("Suma kontrolna")) << error.toStdString();
    EXPECT_FALSE(HttpDownloadToFile(server_.Url("/nie-ma"), target, &error, options_));
    EXPECT_FALSE(HttpDownloadToFile(server_.Url("/duzy"), target, &error, options_));
    // "abc" is no SHA-256 in hex, which takes 64 digits; it must fail the download and not count
    // as no checksum given.
    EXPECT_FALSE(HttpDownloadToFile(server_.Url("/plik"), target, &error, options_, "abc"));
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), "poprzednia wersja");
    }
    // Failed downloads must not leave partial or temporary files beside the target either.
    EXPECT_EQ(QDir(dir_.filePath("pobrane")).entryList(QDir::Files), QStringList{"plik.txt"});

    ASSERT_TRUE(HttpDownloadToFile(server_.Url("/plik"), target, &error, options_,
                                   Sha256(content).toUpper()))
        << error.toStdString();
    QFile got(target);
    ASSERT_TRUE(got.open(QIODevice::ReadOnly));
    EXPECT_EQ(got.readAll(), content);

    // A new folder is made; without a checksum the file is kept as it came.
    const QString fresh = dir_.filePath("nowy/folder/plik.txt");
    EXPECT_TRUE(HttpDownloadToFile(server_.Url("/plik"), fresh, &error, options_));
    EXPECT_TRUE(QFile::exists(fresh));
    // With no earlier file a failure must not create one; this call also leaves the options at
    // their defaults.
    EXPECT_FALSE(HttpDownloadToFile(server_.Url("/nie-ma"), dir_.filePath("x.txt"), &error));
    EXPECT_FALSE(QFile::exists(dir_.filePath("x.txt")));
}

TEST_F(HttpTest, MultipartPostArrivesWithFieldsAndFile) {
    // This server gives every request the same page, so what was sent is judged from its log. The
    // Polish letters in the page check that the reply is decoded as UTF-8.
    LocalHttpServer shop([](const HttpRequest&) {
        return HttpReply{.headers = {{"Content-Type", "text/html; charset=UTF-8"}},
                         .body = "<p>Zapisano zdjęcie</p>"};
    });
    QByteArray photo(3000, '\0');
    // As 7 and 256 share no factor, every run of 256 bytes holds each byte value once, zero, CR
    // and LF included: i = 37 gives 259, stored as 3. The 3000 bytes also exceed maxBytes, which
    // must not limit what is sent.
    for (int i = 0; i < photo.size(); ++i) photo[i] = char(i * 7);
    const QString path = dir_.filePath("zdjęcie \"1\".jpg");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(photo);
    }
    QString reply, error;
    // Names and values pair up by position: k is 12 and o is 345.
    ASSERT_TRUE(UploadFilesHttpPost(shop.Url("/miniaturki.php"), &reply, {"k", "o"}, {"12", "345"},
                                    {"image"}, {path}, &error, options_))
        << error.toStdString();
    EXPECT_EQ(reply, "<p>Zapisano zdjęcie</p>");

    const auto requests = shop.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const HttpRequest& r = requests[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, "/miniaturki.php");
    EXPECT_EQ(r.headers.value("content-type"),
              "multipart/form-data; boundary=---------------------------123456789");
    // The boundary from the header with the two dashes that start each delimiter line; the closing
    // one gets two more at its end.
    const QByteArray d = "-----------------------------123456789";
    // The parts come in the order fields, then files, and the comparison is byte for byte. Quotes
    // in the file name become %22, since a bare one would end the quoted name, and its other
    // letters stay UTF-8.
    const QByteArray expected =
        d + "\r\nContent-Disposition: form-data; name=\"k\"\r\n\r\n12\r\n" + d +
        "\r\nContent-Disposition: form-data; name=\"o\"\r\n\r\n345\r\n" + d +
        "\r\nContent-Disposition: form-data; name=\"image\"; filename=\"" +
        QString("zdjęcie %221%22.jpg").toUtf8() + "\"\r\nContent-Type: image/jpeg\r\n\r\n" + photo +
        "\r\n" + d + "--\r\n";
    EXPECT_EQ(r.body, expected);
}

TEST_F(HttpTest, MultipartBodyChecks) {
    QByteArray body, boundary;
    QString error;
    // Two names with one value cannot be paired, so nothing is built.
    EXPECT_FALSE(BuildMultipartFormData({"k", "o"}, {"1"}, {}, {}, &body, &boundary, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(BuildMultipartFormData({}, {}, {"image"}, {dir_.filePath("brak.jpg")}, &body,
                                        &boundary, &error));
    EXPECT_TRUE(error.contains("brak.jpg"));

    // A value holding the usual boundary gets a longer one that occurs nowhere in the content.
    const QString value = "x\r\n-----------------------------123456789--\r\ny";
    ASSERT_TRUE(BuildMultipartFormData({"k"}, {value}, {}, {}, &body, &boundary, &error));
    EXPECT_TRUE(boundary.startsWith(kFormBoundary));
    // sizeof counts the terminating zero as well, hence the one taken off.
    EXPECT_GT(boundary.size(), qsizetype(sizeof kFormBoundary - 1));
    EXPECT_FALSE(value.toUtf8().contains(boundary));
    // One field needs one opening and one closing delimiter; the shorter boundary inside the value
    // does not match the longer one, so it adds nothing to the count.
    EXPECT_EQ(body.count("--" + boundary), 2);

    // The server's error status fails the post but its page is still given back.
    QString reply;
    EXPECT_FALSE(UploadFilesHttpPost(server_.Url("/nie-ma"), &reply, {"k"}, {"1"}, {}, {}, &error,
                                     options_));
    EXPECT_TRUE(error.contains("404"));
    EXPECT_EQ(reply, "brak");
}

}  // namespace
}  // namespace trovela
