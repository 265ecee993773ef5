// Code pages of exchanged files, the DOS recoding of imports, writing whole text files, and the
// workstation's time zone.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include "core/CodePages.h"
#include "core/System.h"

namespace trovela {
namespace {

const QString kPolish = QString::fromUtf8("ĄĆĘŁŃÓŚŹŻąćęłńóśźż");

QByteArray Bytes(const char* s) { return QByteArray(s); }

TEST(CodePages, PolishLettersInEachCodePage) {
    struct Case {
        CodePage cp;
        QByteArray bytes;
    } cases[] = {
        {CodePage::Windows1250,
         Bytes("\xA5\xC6\xCA\xA3\xD1\xD3\x8C\x8F\xAF\xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF")},
        {CodePage::Cp852,
         Bytes("\xA4\x8F\xA8\x9D\xE3\xE0\x97\x8D\xBD\xA5\x86\xA9\x88\xE4\xA2\x98\xAB\xBE")},
        {CodePage::Mazovia,
         Bytes("\x8F\x95\x90\x9C\xA5\xA3\x98\xA0\xA1\x86\x8D\x91\x92\xA4\xA2\x9E\xA6\xA7")},
        {CodePage::Utf8, kPolish.toUtf8()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EncodeText(kPolish, c.cp), c.bytes) << int(c.cp);
        EXPECT_EQ(DecodeText(c.bytes, c.cp), kPolish) << int(c.cp);
    }
    EXPECT_EQ(ToWindows1250("abc 123"), "abc 123");
    EXPECT_EQ(FromMazovia(ToMazovia("Zwykly tekst")), "Zwykly tekst");
}

TEST(CodePages, MazoviaKeepsTheRestOfThePcCodePage) {
    // Box drawing of the PC code page, and the accented letters Mazovia did not replace.
    EXPECT_EQ(FromMazovia(Bytes("\xB0\xC4\xDB\x81\x84")), QString::fromUtf8("░─█üä"));
    // Letters whose places the Polish ones took cannot be written.
    EXPECT_EQ(ToMazovia(QString::fromUtf8("å£")), "??");
}

TEST(CodePages, UnwritableCharactersAndUndefinedBytes) {
    EXPECT_EQ(ToWindows1250(QString::fromUtf8("a€b✓c😀")), Bytes("a\x80"
                                                                "b?c?"));
    EXPECT_EQ(ToCp852(QString::fromUtf8("Ω")), "?");
    // 0x81 is undefined in windows-1250: it survives a round trip.
    const QByteArray undefined = Bytes("x\x81y");
    EXPECT_EQ(ToWindows1250(FromWindows1250(undefined)), undefined);
}

TEST(CodePages, NamesOfCodePages) {
    struct Case {
        const char* name;
        CodePage cp;
        bool known;
    } cases[] = {
        {"windows-1250", CodePage::Windows1250, true},
        {"CP1250", CodePage::Windows1250, true},
        {"852", CodePage::Cp852, true},
        {"IBM852", CodePage::Cp852, true},
        {"Latin2", CodePage::Cp852, true},
        {"Mazowia", CodePage::Mazovia, true},
        {"MAZOVIA", CodePage::Mazovia, true},
        {"UTF-8", CodePage::Utf8, true},
        {"koi8-r", CodePage::Utf8, false},
        {"", CodePage::Utf8, false},
    };
    for (const Case& c : cases) {
        bool ok = !c.known;
        EXPECT_EQ(CodePageFromName(c.name, &ok), c.cp) << c.name;
        EXPECT_EQ(ok, c.known) << c.name;
    }
}

TEST(DosText, MazoviaTextReadAsWindowsText) {
    // The bytes of "Łódź" in Mazovia, as an 8-bit reader gave them: windows-1250 and Latin-1.
    const QByteArray dos = ToMazovia(QString::fromUtf8("Łódź Żółć"));
    EXPECT_EQ(DosTextToAnsi(FromWindows1250(dos)), QString::fromUtf8("Łódź Żółć"));
    EXPECT_EQ(DosTextToAnsi(QString::fromLatin1(dos)), QString::fromUtf8("Łódź Żółć"));
    EXPECT_EQ(DosTextToAnsi("Kowalski 12"), "Kowalski 12");
}

TEST(DosText, Latin2TextReadAsWindowsText) {
    const QByteArray dos = ToCp852(kPolish);
    EXPECT_EQ(DosTextToAnsi2(FromWindows1250(dos)), kPolish);
    EXPECT_EQ(DosTextToAnsi2(QString::fromLatin1(dos)), kPolish);
    EXPECT_EQ(OctetsOfText(FromWindows1250(dos)), dos);
}

TEST(SystemFiles, SaveTextToFileReplacesTheWholeFile) {
    QTemporaryDir dir;
    const QString file = dir.filePath("spec.txt");
    ASSERT_TRUE(SaveTextToFile(file, QString::fromUtf8("długi tekst\r\n")));
    QString error = "x";
    ASSERT_TRUE(SaveTextToFile(file, QString::fromUtf8("Łódź"), CodePage::Windows1250, &error));
    EXPECT_TRUE(error.isEmpty());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), Bytes("\xA3\xF3\x64\x9F"));
    f.close();

    ASSERT_TRUE(SaveTextToFile(file, QString::fromUtf8("Łódź"), CodePage::Utf8));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), QString::fromUtf8("Łódź"));
    f.close();

    EXPECT_FALSE(SaveTextToFile(dir.filePath("no/such/folder/x.txt"), "x", CodePage::Utf8, &error));
    EXPECT_FALSE(error.isEmpty());
}

#if defined(__GLIBC__)
// The time zone read once is the workstation's: the same zone and the same local times, summer's
// and winter's; a zone already named (even an empty one, which the C library takes for UTC) is
// left as it is.
TEST(SystemFiles, TheTimeZoneReadOnceIsTheWorkstations) {
    const bool wasSet = qEnvironmentVariableIsSet("TZ");
    const QByteArray saved = qgetenv("TZ");
    const auto offsets = [] {
        return QList<int>{QDateTime(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC).toLocalTime().offsetFromUtc(),
                          QDateTime(QDate(2026, 7, 15), QTime(12, 0), Qt::UTC).toLocalTime().offsetFromUtc()};
    };
    qunsetenv("TZ");
    const QByteArray zone = QTimeZone::systemTimeZoneId();
    const QList<int> local = offsets();
    ReadLocalTimeZoneOnce();
    EXPECT_EQ(qgetenv("TZ"), ":/etc/localtime");
    EXPECT_EQ(QTimeZone::systemTimeZoneId(), zone);
    EXPECT_EQ(offsets(), local);
    for (const char* named : {"Europe/Warsaw", ""}) {
        qputenv("TZ", named);
        ReadLocalTimeZoneOnce();
        EXPECT_TRUE(qEnvironmentVariableIsSet("TZ"));
        EXPECT_EQ(qgetenv("TZ"), QByteArray(named));
    }
    if (wasSet)
        qputenv("TZ", saved);
    else
        qunsetenv("TZ");
}
#endif

TEST(SystemFiles, VersionAndComputerName) {
    EXPECT_FALSE(GetComputerNameText().isEmpty());
    EXPECT_EQ(GetFileVersionText(QCoreApplication::applicationFilePath()), ProgramVersion());
    EXPECT_FALSE(ProgramVersion().isEmpty());
    QTemporaryDir dir;
    ASSERT_TRUE(SaveTextToFile(dir.filePath("other.exe"), "x"));
    EXPECT_EQ(GetFileVersionText(dir.filePath("other.exe")), "");
    EXPECT_EQ(GetFileVersionText(""), "");
}

}  // namespace
}  // namespace trovela
