// The self-update: versions compared as versions, the server's descriptor, and the dialog against a
// local update server: newer, same and older versions, a server that cannot be reached, a bad
// descriptor, and downloads that are kept only when their size and checksum match.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <mutex>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Paths.h"
#include "core/tests/LocalServers.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "database/Ddl.h"
#include "database/Schema.h"
#include "shell/FormFactory.h"
#include "shell/ShellScreens.h"
#include "shell/Startup.h"
#include "shell/TFupdate.h"
#include "shell/Tdane.h"
#include "shell/UpdateCheck.h"

namespace trovela {
namespace {

using test::HttpReply;
using test::HttpRequest;
using test::LocalHttpServer;
using test::TestUi;

// QString has no stream operator for std::ostream, so texts go through here before they are put
// into a gtest message. The same conversion lets EXPECT_EQ print a readable value when it fails.
std::string S(const QString& s) { return s.toStdString(); }

// toHex() writes lower-case digits, 64 of them for the 32 bytes of a SHA-256. Offers() places the
// result in the descriptor as it is.
QString Sha256(const QByteArray& b) {
    return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex());
}

// ---- Versions and the descriptor -----------------------------------------------------------------

TEST(UpdateVersionTest, VersionsCompareAsNumbersPartByPart) {
    // The table mixes order and equality. "0.10" is above "0.9" because the second parts are
    // compared as 10 and 9, while "1.2" equals "1.2.0" because a part left out counts as zero, and
    // "1.02" equals "1.2" because leading zeros carry no weight.
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"0.10", "0.9", 1},   {"0.9", "0.10", -1},      {"1.2", "1.2.0", 0},
        {"1.10.1", "1.9.9", 1}, {"2", "10", -1},        {"1.02", "1.2", 0},
        {" 3.1 ", "3.1", 0},  {"1.0.0.1", "1", 1},
    };
    for (const Case& c : cases) {
        bool ok = false;
        const int r = CompareVersions(c.a, c.b, &ok);
        EXPECT_TRUE(ok) << c.a << " " << c.b;
        // The result is reduced to -1, 0 or 1 first, so the test fixes only its sign and leaves
        // CompareVersions free to return a larger difference.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " " << c.b;
    }
    // A refused text also yields 0, the value that means equal, so a caller has to look at ok
    // before it uses the result. ok starts as true here to prove that the function clears it.
    for (const char* bad : {"", "1.x", "1..2", "v1.0", "1.", ".1", "1.2.3.4.5.6.7", "-1"}) {
        bool ok = true;
        EXPECT_EQ(CompareVersions(bad, "1.0", &ok), 0) << bad;
        EXPECT_FALSE(ok) << bad;
    }
}

TEST(UpdateDescriptorTest, ReadsTheFieldsAndResolvesTheFileAgainstTheDescriptor) {
    // Upper-case digits on purpose: the parsed checksum is expected in lower case, the form
    // Sha256() produces, so that the two can be compared as plain texts.
    const QString sha(64, 'A');
    TUpdateDescriptor d;
    QString error;
    // One text holds what the parser has to tolerate: a # line, an empty line, CRLF ends, spaces
    // around a name and its value, and the unknown field extra. A repeated notes field adds a line
    // to the notes, whereas a repeated version is refused in the next test.
    ASSERT_TRUE(ParseUpdateDescriptor("# Trovela\r\n\r\n Version = 1.4.10 \r\nfile=pliki/tr-1.4.10.tar.gz\r\n"
                                      "size=1234\r\nsha256=" +
                                          sha.toLatin1() +
                                          "\r\nnotes=Nowe raporty.\r\nnotes=Poprawki.\r\nextra=x\r\n",
                                      "https://aktualizacje.example/trovela/opis.txt", &d, &error))
        << S(error);
    EXPECT_EQ(d.version, "1.4.10");
    // The relative path replaces the last segment of the descriptor's address: opis.txt goes,
    // /trovela/ stays and pliki/tr-1.4.10.tar.gz follows. The name for the local copy is then just
    // the last segment, without pliki/.
    EXPECT_EQ(d.fileUrl, "https://aktualizacje.example/trovela/pliki/tr-1.4.10.tar.gz");
    EXPECT_EQ(d.fileName, "tr-1.4.10.tar.gz");
    EXPECT_EQ(d.size, 1234);
    EXPECT_EQ(d.sha256, sha.toLower());
    EXPECT_EQ(d.notes, "Nowe raporty.\nPoprawki.");
}

TEST(UpdateDescriptorTest, RefusesADescriptorThatCannotBeTrusted) {
    const QByteArray sha = "sha256=" + QByteArray(64, 'a') + "\n";
    const QByteArray good = "version=2.0\nfile=t.tar.gz\nsize=10\n" + sha;
    struct Case {
        QByteArray text;
        const char* reason;
    } cases[] = {
        {"file=t.tar.gz\nsize=10\n" + sha, "brak pola version"},
        {"version=2.0\nsize=10\n" + sha, "brak pola file"},
        {"version=2.0\nfile=t.tar.gz\n" + sha, "brak pola size"},
        {"version=2.0\nfile=t.tar.gz\nsize=10\n", "brak pola sha256"},
        {"version=2.0 beta\nfile=t.tar.gz\nsize=10\n" + sha, "wiersz 1: niepoprawny numer wersji"},
        {"version=2.0\nfile=t.tar.gz\nsize=0\n" + sha, "niepoprawny rozmiar"},
        {"version=2.0\nfile=t.tar.gz\nsize=12kB\n" + sha, "niepoprawny rozmiar"},
        {"version=2.0\nfile=t.tar.gz\nsize=2000000000\n" + sha, "niepoprawny rozmiar"},
        {"version=2.0\nfile=t.tar.gz\nsize=10\nsha256=abc\n", "64 cyfry"},
        {"version=2.0\nfile=ftp://x.example/t.tar.gz\nsize=10\n" + sha, "niepoprawny adres"},
        {"version=2.0\nfile=https://x.example/\nsize=10\n" + sha, "niepoprawna nazwa"},
        {"version=2.0\nfile=https://x.example/%2E%2E\nsize=10\n" + sha, "niepoprawna nazwa"},
        {good + "version=2.1\n", "wiersz 5: pole version powtórzone"},
        {"<html>404</html>\n", "wiersz 1: oczekiwano"},
    };
    // The descriptor and the error are new in each turn, so a message left by one case cannot
    // satisfy the next. The reason is looked for inside the error, which may say more around it.
    for (const Case& c : cases) {
        TUpdateDescriptor d;
        QString error;
        EXPECT_FALSE(ParseUpdateDescriptor(c.text, "https://x.example/opis.txt", &d, &error))
            << c.text.constData();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << S(error);
    }
    // The control: the text the bad cases are variations of does parse, so their refusal comes
    // from the one thing each of them changes.
    TUpdateDescriptor d;
    QString error;
    EXPECT_TRUE(ParseUpdateDescriptor(good, "https://x.example/opis.txt", &d, &error)) << S(error);
}

// ---- The dialog against a local update server ----------------------------------------------------

// What the local update server offers; changed by the tests between requests.
struct Offer {
    // Taken by the server's handler for each request and by the tests while they replace the
    // descriptor or the file.
    std::mutex m;
    QByteArray descriptor;
    QByteArray file;
    // Counts only requests for the descriptor, not downloads. The daily check's test uses it to
    // tell a remembered answer from a second request.
    int descriptorRequests = 0;
};

// The fixture runs a real TFupdate form against a server on the loopback address. A test sets what
// is offered with Offers(), opens the form with OpenByUser() and then reads the scripted notices,
// the form's widgets and the download folder.
class UpdateScreenTest : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A skip or a fatal failure in the base SetUp() returns only from that function, so it has
        // to be asked for here before the database is used.
        if (IsSkipped() || HasFatalFailure()) return;
        // Both spellings are set because HTTP clients differ in which one they read. Without them
        // a proxy configured on the machine could receive the requests meant for the local server.
        qputenv("NO_PROXY", "127.0.0.1,localhost");
        qputenv("no_proxy", "127.0.0.1,localhost");
        const TableDef* defs = FindTable("defs");
        ASSERT_TRUE(defs);
        // The assertion inside the lambda leaves only the lambda when it fails. The
        // HasFatalFailure() check after the call is what stops SetUp() from going on without the
        // table.
        test::CreateTestTables("update's table", [defs] {
            for (const QString& sql : CreateTableStatements(*defs, "firma", DM1->Dialect()))
                ASSERT_EQ(ExecSql(sql), 1) << S(LastExecError);
        });
        if (HasFatalFailure()) return;
        // The global points at a member of the fixture, so it is valid only while the test object
        // lives. TearDown() clears it before that object is destroyed.
        dane = &session;
        ASSERT_TRUE(session.LoadSettings());
        ASSERT_NE(server.Port(), 0);
        // The address is stored as the ordinary setting, so the dialog finds the local server the
        // way it finds a real one. The server is a member and already listens, so its port is
        // known by now.
        ASSERT_TRUE(session.SaveSettingMemo(UpdateServerSetting, server.Url("/trovela.txt")));
        savedVersion = ProgramVersionText;
        RegisterUpdateAndPrintoutScreens();
        form = EnsureForm<TFupdate>();
        ASSERT_TRUE(form);
        form->WebU.Options.connectTimeoutMs = 3000;
        form->WebU.Options.timeoutMs = 5000;
        // An empty mode stands for an opening by the user, which is told the result through
        // notices. The daily check opens the form with "S" instead.
        form->StartMode.clear();
        // Files from an earlier run would break the tests that expect the folder to be empty or to
        // hold one given file.
        QDir(UpdateDownloadFolder()).removeRecursively();
    }
    void TearDown() override {
        if (form) form->hide();
        ProgramVersionText = savedVersion;
        dane = nullptr;
        EngineTest::TearDown();
    }

    // The descriptor of a file, with the size and checksum given (those of the file by default).
    void Offers(const QString& version, const QByteArray& file, qint64 size = -1,
                const QString& sha = {}) {
        // The descriptor and the file change under one lock, so a request cannot meet the version
        // of one offer with the bytes of another.
        const std::lock_guard lock(offer.m);
        offer.file = file;
        // The file is given as a relative path. Against /trovela.txt, version 3.0 resolves to
        // /pliki/trovela-3.0.tar.gz, which the handler below recognises by its prefix.
        offer.descriptor = "version=" + version.toUtf8() + "\nfile=pliki/trovela-" +
                           version.toUtf8() + ".tar.gz\nsize=" +
                           QByteArray::number(size < 0 ? file.size() : size) + "\nsha256=" +
                           (sha.isEmpty() ? Sha256(file) : sha).toLatin1() +
                           "\nnotes=Nowe raporty sprzedaży.\n";
    }
    // The installed version has to be in place before show(), because showing the form runs the
    // check: the tests read its notice right afterwards without pressing a button.
    void OpenByUser(const QString& installed) {
        ProgramVersionText = installed;
        form->show();
    }
    // Has to follow the name built in Offers(), since the local copy takes the last segment of the
    // offered address.
    QString Downloaded(const QString& version) const {
        return QDir(UpdateDownloadFolder()).filePath("trovela-" + version + ".tar.gz");
    }

    // Declared before the server whose handler uses it. Members are destroyed in reverse order, so
    // the server goes first and cannot serve a request from a destroyed offer.
    Offer offer;
    LocalHttpServer server{[this](const HttpRequest& r) -> HttpReply {
        const std::lock_guard lock(offer.m);
        if (r.target == "/trovela.txt") {
            ++offer.descriptorRequests;
            return {.body = offer.descriptor};
        }
        // The bytes are the same whatever version is asked for. An empty file falls through to the
        // 404, which is how a test makes a download disappear while its descriptor remains.
        if (r.target.startsWith("/pliki/trovela-") && !offer.file.isEmpty())
            return {.body = offer.file};
        return {.status = 404, .reason = "Not Found"};
    }};
    Tdane session;
    TFupdate* form = nullptr;
    QString savedVersion;
};

TEST_P(UpdateScreenTest, TheCheckComparesTheServersVersionWithTheInstalledOneAsAVersion) {
    struct Case {
        const char* installed;
        const char* offered;
        const char* notice;
        bool downloadable;
    } cases[] = {
        {"0.9", "0.10", "Dostępna jest nowsza wersja programu: 0.10", true},
        {"1.2.0", "1.2", "Masz najnowszą wersję programu (1.2).", false},
        {"2.0", "1.10", "Serwer aktualizacji oferuje wersję 1.10, starszą od zainstalowanej", false},
    };
    for (const Case& c : cases) {
        TestUi().Reset();
        Offers(c.offered, "program");
        OpenByUser(c.installed);
        EXPECT_TRUE(TestUi().LastNotice().startsWith(QString::fromUtf8(c.notice)))
            << c.installed << ": " << S(TestUi().LastNotice());
        EXPECT_EQ(form->Bpob->isEnabled(), c.downloadable) << c.installed;
        EXPECT_EQ(form->Mopis->toPlainText(), "Nowe raporty sprzedaży.");
        EXPECT_TRUE(form->Lver->text().endsWith(c.installed));
        // Hidden so that the show() of the next case is a new opening with a new check.
        form->hide();
    }
    // Refused outright when nothing newer is on offer.
    form->show();
    // The slot is called directly because click() does nothing on a disabled button. The offer is
    // still 1.10 against the installed 2.0, so the form's own refusal is what keeps the folder
    // empty.
    form->BpobClick();
    EXPECT_EQ(TestUi().LastNotice(), "Najpierw sprawdź, czy jest nowsza wersja programu.");
    EXPECT_TRUE(QDir(UpdateDownloadFolder()).isEmpty());
}

TEST_P(UpdateScreenTest, AServerThatCannotBeReachedOrReadIsToldAndNothingIsOffered) {
    // A descriptor that is not one.
    {
        // The block releases the lock before the form opens. Held any longer, it would keep the
        // handler from answering and the check would end in a timeout instead of a bad descriptor.
        const std::lock_guard lock(offer.m);
        offer.descriptor = "<html>Strona w budowie</html>";
    }
    OpenByUser("1.0");
    EXPECT_TRUE(TestUi().LastNotice().startsWith(
        "Serwer aktualizacji podał niepoprawny opis wersji programu:\nwiersz 1"))
        << S(TestUi().LastNotice());
    EXPECT_FALSE(form->Bpob->isEnabled());

    // An address that is no update server: the hint, and the setting stays.
    form->Eserw->setText("ftp://127.0.0.1/trovela.txt");
    form->BsprClick();
    EXPECT_EQ(TestUi().LastHint(), "Podaj adres serwera aktualizacji (https://...)");
    EXPECT_EQ(session.Memo(UpdateServerSetting), server.Url("/trovela.txt"));

    // A server that is down: the new address is kept as the setting, the failure told.
    QString downUrl;
    {
        // The server lives only for this block. Its address stays well formed, but nothing listens
        // there once the block ends, so the connection fails rather than the address check.
        LocalHttpServer gone([](const HttpRequest&) { return HttpReply{}; });
        downUrl = gone.Url("/trovela.txt");
    }
    form->Eserw->setText(downUrl);
    form->BsprClick();
    EXPECT_TRUE(TestUi().LastNotice().startsWith(
        "Nie można połączyć się z serwerem aktualizacji " + downUrl + "\n\n"))
        << S(TestUi().LastNotice());
    EXPECT_EQ(form->Lstan->text(), "Brak połączenia z serwerem aktualizacji.");
    EXPECT_FALSE(form->Bpob->isEnabled());
    EXPECT_EQ(session.Memo(UpdateServerSetting), downUrl);
    EXPECT_EQ(UpdateServerUrl(), downUrl);
}

TEST_P(UpdateScreenTest, ADownloadIsKeptOnlyWhenItsSizeAndChecksumAreTheServers) {
    // 27 bytes repeated 40 times make 1080, so the two size cases announce 1090 and 1070 bytes for
    // the same file.
    const QByteArray program = QByteArray("#!/bin/sh\necho nowa wersja\n").repeated(40);
    // Each case spoils one value only. The checksum case keeps the true size and the size cases
    // keep the true checksum, so every check has to refuse by itself.
    struct Case {
        const char* name;
        qint64 size;  // -1: the file's own
        QString sha;  // "": the file's own
        const char* notice;
    } cases[] = {
        {"checksum", -1, Sha256("inny plik"),
         "Suma kontrolna SHA-256 pobranego pliku nie zgadza się z podaną przez serwer "
         "aktualizacji. Plik odrzucono."},
        {"shorter", program.size() + 10, Sha256(program),
         "Pobrany plik ma inny rozmiar, niż podaje serwer aktualizacji"},
        {"longer", program.size() - 10, Sha256(program),
         "Pobrany plik jest większy, niż podaje serwer aktualizacji"},
    };
    // An older file of the same name stays as it was when a download is refused.
    ASSERT_TRUE(QDir().mkpath(UpdateDownloadFolder()));
    {
        QFile old(Downloaded("3.0"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("stary");
    }
    for (const Case& c : cases) {
        TestUi().Reset();
        Offers("3.0", program, c.size, c.sha);
        OpenByUser("2.9");
        ASSERT_TRUE(form->Bpob->isEnabled()) << c.name;
        form->BpobClick();
        EXPECT_TRUE(TestUi().LastNotice().startsWith(QString::fromUtf8(c.notice)))
            << c.name << ": " << S(TestUi().LastNotice());
        // The whole folder is listed, not just the one name, so a partly written file left behind
        // by the refused download would show up too.
        EXPECT_EQ(QDir(UpdateDownloadFolder()).entryList(QDir::Files), QStringList{"trovela-3.0.tar.gz"})
            << c.name;
        QFile old(Downloaded("3.0"));
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), "stary") << c.name;
        EXPECT_EQ(form->Result, "") << c.name;
        form->hide();
    }

    // The file is gone from the server.
    TestUi().Reset();
    Offers("3.0", program);
    OpenByUser("2.9");
    {
        // Emptied after the form has read its descriptor. The button is therefore enabled and the
        // failure comes from the download, not from the check.
        const std::lock_guard lock(offer.m);
        offer.file.clear();
    }
    form->BpobClick();
    EXPECT_TRUE(TestUi().LastNotice().startsWith("Nie udało się pobrać pliku aktualizacji"))
        << S(TestUi().LastNotice());
    form->hide();

    // The right file: kept, never executable, and the user is told where it is.
    TestUi().Reset();
    Offers("3.0", program);
    OpenByUser("2.9");
    form->BpobClick();
    const QString saved = Downloaded("3.0");
    EXPECT_TRUE(TestUi().LastNotice().contains(saved)) << S(TestUi().LastNotice());
    EXPECT_TRUE(TestUi().LastNotice().contains("zainstaluj nową wersję"));
    QFile f(saved);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), program);
    EXPECT_FALSE(QFileInfo(saved).isExecutable());
    // Still a single entry: the new program has taken the place of the old file, whose content was
    // "stary", and no working file remains beside it.
    EXPECT_EQ(QDir(UpdateDownloadFolder()).entryList(QDir::Files), QStringList{"trovela-3.0.tar.gz"});
    EXPECT_EQ(form->Result, "POBRANO");
    EXPECT_FALSE(form->Bpob->isEnabled());
}

TEST_P(UpdateScreenTest, TheDailyCheckOffersOnlyANewerVersionAndShowsWhatItRead) {
    TStartupHooks hooks;
    ConnectUpdateCheck(hooks);
    ASSERT_TRUE(hooks.ServerVersion && hooks.RunUpdate && hooks.IsOnline);

    ProgramVersionText = "0.9";
    Offers("0.9", "program");
    // Equal versions give an empty text, the same answer the startup code would get when there is
    // nothing to offer.
    EXPECT_EQ(hooks.ServerVersion(), "");
    Offers("0.10", "program");
    EXPECT_EQ(hooks.ServerVersion(), "0.10");  // newer, though "0.10" < "0.9" as texts
    // Remembered before the dialog opens, so that the comparison below counts only what the dialog
    // itself requests.
    const int requests = offer.descriptorRequests;

    bool shown = false;
    // Called in place of the dialog's modal loop, while the form is in the state the startup would
    // show. The shown flag is needed because the expectations in here would pass unnoticed if the
    // handler were not called at all.
    TestUi().modalHandlers["TFupdate"] = [&](QDialog* d) {
        auto* f = static_cast<TFupdate*>(d);
        shown = true;
        EXPECT_EQ(f->StartMode, "S");
        EXPECT_EQ(f->Lstan->text(), "Dostępna jest nowsza wersja programu: 0.10");
        EXPECT_TRUE(f->Bpob->isEnabled());
        return 0;
    };
    EXPECT_EQ(hooks.RunUpdate(), "");  // nothing installed: the program goes on
    EXPECT_TRUE(shown);
    EXPECT_EQ(offer.descriptorRequests, requests);  // the dialog showed the check's answer
    // With StartMode "S" the result appears in Lstan only; the notice a user's own opening brings
    // would be a second message on every start.
    EXPECT_TRUE(TestUi().notices.isEmpty());
    EXPECT_EQ(form->StartMode, "");  // the next opening is the user's
}

INSTANTIATE_TEST_SUITE_P(Update, UpdateScreenTest, ::testing::Values(test::Engine::SQLite),
                         test::EngineNamer());

}  // namespace
}  // namespace trovela
