// The invoice exchange file without a database: the records' child order, the four value forms
// and the reading forms, windows-1250 and the encodings a file declares, and hostile files
// (malformed, document types and entities, values and files beyond the limits).
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/CodePages.h"
#include "core/tests/KontrolTest.h"
#include "exchange/import/ExchangeFile.h"

namespace trovela {
namespace {

using test::S;

// Collects the records of a byte array. When the reader fails, the records taken before the error
// are dropped, so a caller that checks the size sees 0 and can print the error instead of working
// on half a file.
QList<ExchangeFileRecord> ReadAll(const QByteArray& bytes, QString* error,
                                  const ExchangeReadLimits& limits = {}) {
    QList<ExchangeFileRecord> out;
    const bool ok = ReadExchangeBytes(
        bytes, [&](const ExchangeFileRecord& r) { out << r; return true; }, error, limits);
    if (!ok) out.clear();
    return out;
}

// Takes the first d.written fields of a record's definition, in order. The position of a field in
// that list therefore decides both where it stands in the file and whether it is written.
QStringList WrittenElements(ExchangeRecordKind kind) {
    const ExchangeRecordDef& d = ExchangeRecord(kind);
    QStringList out;
    for (int i = 0; i < d.written; ++i) out << d.fields[i].element;
    return out;
}

TEST(ExchangeFile, RecordsKeepTheirChildOrderWithWskTwice) {
    const QStringList fakt = WrittenElements(ExchangeRecordKind::Invoice);
    // The size is asserted before the names, since a short list would make the long comparison
    // hard to read. WSK stands at places 39 and 41 and counts twice towards the 46.
    ASSERT_EQ(fakt.size(), 46);
    EXPECT_EQ(S(fakt.join(",")),
              "IDF,IDODB,IDPLAT,ALIAS,NIP,NRR,REJ,NR,ROK,MC,DWYS,DSP,RZAP,DNI,DZAP,N0,N1,N2,N3,"
              "N4,V1,V2,V3,WART,ZAP,RAB,PRRAB,NOTAT,OWYST,OODBI,BKNAZW,BKNR,CEN,TYP,AKW,NRRK,"
              "DWYSK,WZ,WSK,NB,WSK,WWART,WAL,KURS,KURSW,ANUL");
    EXPECT_EQ(WrittenElements(ExchangeRecordKind::InvoiceLine).size(), 32);
    // A line has 32 elements, so mid(28) leaves the last four, places 29 to 32.
    EXPECT_EQ(S(WrittenElements(ExchangeRecordKind::InvoiceLine).mid(28).join(",")), "DATA,TYPD,PKWIU,ANUL");
    EXPECT_EQ(WrittenElements(ExchangeRecordKind::Client).size(), 35);
    EXPECT_EQ(S(WrittenElements(ExchangeRecordKind::Goods).join(",")),
              "ID,KOD,NAZW,JM,VAT,NVAT,PKWIU,CN,CB,CZ,CD,GRUPA,OPIS,WWW");
}

// The first half goes from stored value to text, the second from text to value. The two are not
// mirror images: reading accepts looser spellings than writing produces.
TEST(ExchangeFile, ValuesAreWrittenAndReadInTheirForms) {
    struct Case {
        QVariant value;
        ExchangeForm form;
        const char* text;
    };
    // A null has its own text in each form, and the one for quantities is 0,00 with two decimals
    // although 2.0 gives three. The amount -0.005 rounds away from zero to -0.01. In text, single
    // and double quotes both become a backquote, so the reader cannot tell them apart later.
    for (const Case& c : {Case{1234.5, ExchangeForm::Amount, "1234.50"},
                          Case{QVariant(), ExchangeForm::Amount, "0.00"},
                          Case{-0.005, ExchangeForm::Amount, "-0.01"},
                          Case{2.0, ExchangeForm::Quantity, "2,000"},
                          Case{QVariant(), ExchangeForm::Quantity, "0,00"},
                          Case{1.23456789, ExchangeForm::Number, "1.23456789"},
                          Case{QVariant(), ExchangeForm::Number, "0"},
                          Case{"O'Neil \"i\" syn", ExchangeForm::Text, "O`Neil `i` syn"},
                          Case{QVariant(), ExchangeForm::Text, ""}})
        EXPECT_EQ(S(ExchangeValueText(c.value, c.form)), c.text) << c.text;
    EXPECT_EQ(ExchangeReadValue("2,000", ExchangeRead::Number).toDouble(), 2.0);
    // The space between the thousands is dropped and the backquote is taken as the decimal mark,
    // which gives 1234.5.
    EXPECT_EQ(ExchangeReadValue("1 234`5", ExchangeRead::Number).toDouble(), 1234.5);
    // Text that is no number reads as 0 and raises no error, so this function does not tell a
    // wrong value from a real zero.
    EXPECT_EQ(ExchangeReadValue("x", ExchangeRead::Number).toDouble(), 0.0);
    // Whole numbers are rounded, not cut: 7,6 becomes 8. An empty text gives 0.
    EXPECT_EQ(ExchangeReadValue("7,6", ExchangeRead::Int).toInt(), 8);
    EXPECT_EQ(ExchangeReadValue("", ExchangeRead::Int).toInt(), 0);
    EXPECT_EQ(S(ExchangeReadValue("a/b/c", ExchangeRead::NotatSlash).toString()), "a|b/c");
    // The default "3" fills in for an empty text only; a value that is there, such as "1", is
    // kept.
    EXPECT_EQ(S(ExchangeReadValue("", ExchangeRead::KaDefault).toString()), "3");
    EXPECT_EQ(S(ExchangeReadValue("1", ExchangeRead::KaDefault).toString()), "1");
    EXPECT_EQ(S(ExchangeFileDate(QDate(2026, 12, 14))), "14 grudzień 2026");
}

// A client record goes through the writer to disk and back through the reader. The bytes are
// checked in between, so an encoding mistake that writer and reader share cannot cancel itself
// out.
TEST(ExchangeFile, TheWriterStreamsWindows1250AndTheReaderReadsItBack) {
    QTemporaryDir dir;
    const QString path = dir.filePath("f.xml");
    ExchangeFileWriter w;
    ASSERT_TRUE(w.Open(path, QDate(2026, 12, 14)));
    // The keys are in lower case while the elements come out in capitals. Few fields are given, to
    // show that the rest of the record is written all the same. The snowman has no place in
    // windows-1250, and the null "cen" has to come out as an amount.
    QHash<QString, QVariant> client = {{"id", "K.1"}, {"nazw", "Łódź & Żółć <sp. z o.o.>"},
                                       {"mias", "Zürich ☃"}, {"limitk", 12.3}, {"cen", QVariant()}};
    w.Record(ExchangeRecord(ExchangeRecordKind::Client), client);
    // Nothing under the target's name until the file is complete.
    EXPECT_FALSE(QFile::exists(path));
    // Commit is the step that makes the file appear under its own name, so a writer dropped before
    // it leaves no half-written target.
    ASSERT_TRUE(w.Commit()) << S(w.Error());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"windows-1250\"?>"));
    EXPECT_TRUE(bytes.contains("<DOKUMENT wersja=\"2.00\" firma=\"Quilmoro\" produkt=\"https://www.trovela.pl Faktura Trovela\" data=\"14 grudzie\xF1 2026\">"));
    // Polish letters as single bytes of the code page; what it cannot hold as references.
    EXPECT_TRUE(bytes.contains("<NAZW>\xA3\xF3" "d\x9F &amp; \xAF\xF3\xB3\xE6 &lt;sp. z o.o.&gt;</NAZW>"));
    // The letter ü has a byte in the code page, but the snowman, U+2603, does not and is written
    // as the decimal reference 9731.
    EXPECT_TRUE(bytes.contains("<MIAS>Z\xFCrich &#9731;</MIAS>"));
    EXPECT_TRUE(bytes.contains("<LIMITK>12.30</LIMITK>"));
    EXPECT_TRUE(bytes.contains("<CEN>0.00</CEN>"));
    // The ID attribute and the ID child are both filled from the one "id" value.
    EXPECT_TRUE(bytes.contains("<ZAPIS tab=\"KONTRAH\" ID=\"K.1\"><ID>K.1</ID>"));
    QString error;
    // Reading back must undo both the code page and the references, so the text has to equal the
    // original and not merely resemble it.
    const QList<ExchangeFileRecord> recs = ReadAll(bytes, &error);
    ASSERT_EQ(recs.size(), 1) << S(error);
    EXPECT_EQ(S(recs[0].tab), "KONTRAH");
    EXPECT_EQ(S(recs[0].attributes.value("ID")), "K.1");
    EXPECT_EQ(S(recs[0].Element("NAZW")), "Łódź & Żółć <sp. z o.o.>");
    EXPECT_EQ(S(recs[0].Element("MIAS")), "Zürich ☃");
    // T1 was not among the values given, yet its element is there because the definition lists it
    // as written. T1O is not written, so a reader has to cope with its absence.
    EXPECT_TRUE(recs[0].Has("T1"));
    EXPECT_FALSE(recs[0].Has("T1O"));
}

// Quotes escaped in attributes only, the control characters XML forbids left out of the runs of
// plain characters around them, an empty element closed in its tag.
TEST(ExchangeFile, TheWriterEscapesQuotesInAttributesAndLeavesOutForbiddenCharacters) {
    QTemporaryDir dir;
    const QString path = dir.filePath("f.xml");
    ExchangeFileWriter w;
    ASSERT_TRUE(w.Open(path, QDate(2026, 12, 14)));
    // This overload takes the attributes and elements as given, without a record definition.
    // U+0001 and U+001F are not allowed in XML 1.0 and must vanish, while the tab between them is
    // allowed and must stay.
    w.Record("co", "a<b", {{"ID", "K\"1&"}}, {{"E", QString("x") + QChar(1) + "y\tz\"q>" + QChar(0x1F)}, {"F", ""}});
    ASSERT_TRUE(w.Commit()) << S(w.Error());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The quote becomes a reference in the ID attribute but stays as it is in the text of E. The
    // record ends with a carriage return and a line feed.
    EXPECT_TRUE(bytes.contains("<ZAPIS co=\"a&lt;b\" ID=\"K&quot;1&amp;\"><E>xy\tz\"q&gt;</E><F/></ZAPIS>\r\n"))
        << bytes.constData();
}

TEST(ExchangeFile, AFileIsReadAsItsDeclarationSays) {
    // The text, the comment and the processing instruction between the two elements must not count
    // as records. The second element is not a ZAPIS and has no tab, but the reader still hands it
    // over.
    const QString body = "<D x=\"y\"><ZAPIS tab=\"TOWAR\" ID=\"1\"><NAZW>Łyżka źdźbło</NAZW></ZAPIS>"
                         "tekst <!-- uwaga --><?pi x?><INNY><A>1</A></INNY></D>";
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // The same document is given in six byte forms, so a difference between the results can come
    // only from how the encoding was found. Two cases have no declaration: one is plain UTF-8, the
    // other starts with the UTF-8 mark. The cp852 case also puts its declaration in single quotes.
    const QList<Case> cases = {
        {"windows-1250", "<?xml version=\"1.0\" encoding=\"windows-1250\"?>" + ToWindows1250(body)},
        {"utf-8 declared", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + body.toUtf8()},
        {"no declaration", body.toUtf8()},
        {"utf-8 mark", "\xEF\xBB\xBF" + body.toUtf8()},
        {"cp852", "<?xml version='1.0' encoding='cp852'?>" + ToCp852(body)},
        {"utf-16", [&] {
             // The length 2 is passed so that exactly the two bytes of the little-endian mark are
             // taken. The text's 16-bit units follow in the machine's own byte order, so the case
             // counts on a little-endian machine.
             QByteArray b("\xFF\xFE", 2);
             const QString t = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + body;
             b.append(reinterpret_cast<const char*>(t.utf16()), t.size() * 2);
             return b;
         }()},
    };
    for (const Case& c : cases) {
        QString error;
        const QList<ExchangeFileRecord> recs = ReadAll(c.bytes, &error);
        ASSERT_EQ(recs.size(), 2) << c.name << ": " << S(error);
        EXPECT_EQ(S(recs[0].Element("NAZW")), "Łyżka źdźbło") << c.name;
        EXPECT_EQ(recs[1].tab, "") << c.name;
        // Records are numbered from 1, and what stands between the elements does not use up a
        // number.
        EXPECT_EQ(recs[1].number, 2) << c.name;
    }
}

TEST(ExchangeFile, HostileFilesAreRefusedWithAReason) {
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"windows-1250\"?>";
    // The reason is a fragment of the Polish message shown to the user, so the test holds the
    // cause but not the full wording.
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* reason;
    };
    // The two files with a document type are refused for the declaration itself, before what it
    // declares matters; an entity used without one is an ordinary XML error instead. The 70000
    // characters and the eight elements nested inside the record are beyond the default limits.
    const QList<Case> cases = {
        {"empty", "", "pusty"},
        {"not xml", "Kod;Nazwa\n1;Śruba\n", "Błąd w pliku XML"},
        {"cut short", head + "<DOKUMENT><ZAPIS tab=\"TOWAR\"><KOD>1</KOD>", "niekompletny"},
        {"bad nesting", head + "<DOKUMENT><ZAPIS tab=\"TOWAR\"><KOD>1</ZAPIS></KOD></DOKUMENT>",
         "Błąd w pliku XML"},
        {"two roots", head + "<DOKUMENT/><DOKUMENT/>", "Błąd"},
        {"billion laughs",
         head + "<!DOCTYPE d [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">]>"
                "<DOKUMENT><ZAPIS tab=\"TOWAR\"><KOD>&b;</KOD></ZAPIS></DOKUMENT>",
         "deklarację typu dokumentu"},
        {"external entity",
         head + "<!DOCTYPE d [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><DOKUMENT>&x;</DOKUMENT>",
         "deklarację typu dokumentu"},
        {"undeclared entity", head + "<DOKUMENT><ZAPIS tab=\"TOWAR\"><KOD>&x;</KOD></ZAPIS></DOKUMENT>",
         "Błąd w pliku XML"},
        {"unknown encoding", "<?xml version=\"1.0\" encoding=\"x-nieznane\"?><D/>",
         "Nieobsługiwane kodowanie pliku: x-nieznane"},
        {"utf-8 declared, windows-1250 written",
         "<?xml version=\"1.0\" encoding=\"utf-8\"?><D><ZAPIS tab=\"TOWAR\"><KOD>\xB3\xF3\xBF</KOD></ZAPIS></D>",
         "kodowaniu"},
        {"a value too long",
         head + "<D><ZAPIS tab=\"TOWAR\"><KOD>" + QByteArray(70000, 'x') + "</KOD></ZAPIS></D>",
         "za długą wartość"},
        {"nested too deep",
         head + "<D><ZAPIS tab=\"TOWAR\"><A><B><C><D><E><F><G><H>1</H></G></F></E></D></C></B></A></ZAPIS></D>",
         "zagnieżdżone"},
        {"nul bytes", head + "<D>" + QByteArray(100, '\0'), "Błąd w pliku XML"},
        {"garbage after the root", head + "<D/>xyz", "Błąd"},
    };
    for (const Case& c : cases) {
        QString error;
        int records = 0;
        const bool ok = ReadExchangeBytes(c.bytes, [&](const ExchangeFileRecord&) { ++records; return true; }, &error);
        EXPECT_FALSE(ok) << c.name;
        // The reasons are UTF-8 literals with Polish letters, so they are converted explicitly
        // before they are searched for in the message.
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << c.name << ": " << S(error);
    }
}

// Both halves give the reader a text that does not end. What is tested is when it gives up, since
// a reader that waited for the closing tag would take in the whole input.
TEST(ExchangeFile, AHugeFileIsReadInBoundedMemory) {
    QTemporaryDir dir;
    // A 2 GB file of one element's text with no end: refused once the backlog passes its limit,
    // long before the file is read.
    const QString big = dir.filePath("big.xml");
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<?xml version=\"1.0\" encoding=\"windows-1250\"?><D><ZAPIS tab=\"TOWAR\"><KOD>");
        // Growing the file with resize spares the test from writing 2 GB; the added bytes read as
        // zeros. The cast comes before the shift because 2 << 30 does not fit in a 32-bit int.
        ASSERT_TRUE(f.resize(qint64(2) << 30));
    }
    QString error;
    qint64 readBytes = 0;
    // The progress callback keeps the last number of bytes reported as read. It must stay below 64
    // MB, a small part of the 2048 MB in the file.
    EXPECT_FALSE(ReadExchangeFile(big, [](const ExchangeFileRecord&) { return true; }, &error, {},
                                  [&](qint64 done, qint64) { readBytes = done; }));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_LT(readBytes, qint64(64) << 20);
    // One long text without markup: the backlog limit ends it.
    QByteArray text = "<?xml version=\"1.0\"?><D><ZAPIS tab=\"TOWAR\"><KOD>";
    text += QByteArray(20 << 20, 'x');
    ExchangeReadLimits limits;
    // The text is 20 MB long and the value limit is raised to 100 MB, so that limit cannot be what
    // stops the reading. The other limits keep their defaults, which leaves the one on the backlog
    // to do it.
    limits.maxValueChars = 100 << 20;
    EXPECT_FALSE(ReadExchangeBytes(text, [](const ExchangeFileRecord&) { return true; }, &error, limits));
    EXPECT_FALSE(error.isEmpty());
}

}  // namespace
}  // namespace trovela
