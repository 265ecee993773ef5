// Mail: the message as an SMTP server receives it (headers, alternatives, attachments), the
// server's refusals and the checks made before anything is sent.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QSqlField>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QUrl>

#include "core/Mail.h"
#include "core/Secrets.h"
#include "core/tests/LocalServers.h"

namespace trovela {
namespace {

using test::LocalSmtpServer;
using test::ReceivedMail;

// A reader of MIME messages written for the tests, independent of the writer under test.
struct MimePart {
    QMap<QByteArray, QByteArray> headers;  // names in lower case, folded lines joined
    QByteArray body;                       // decoded when base64
    std::vector<MimePart> parts;           // of a multipart
};

// Decodes RFC 2047 words (base64 only); blanks between two encoded words are dropped.
QString DecodeWords(const QByteArray& value) {
    // Group 1 is the charset and group 2 the base64 text. A word in the Q encoding doesn't match
    // and stays in the result as it is, which makes a comparison with the original text fail.
    static const QRegularExpression word(R"(=\?([^?]+)\?[Bb]\?([^?]*)\?=)");
    QString out;
    qsizetype pos = 0;
    bool lastWasWord = false;
    auto it = word.globalMatch(QString::fromLatin1(value));
    while (it.hasNext()) {
        const auto m = it.next();
        const QString between = QString::fromLatin1(value.mid(pos, m.capturedStart() - pos));
        // A long text is split into several words with folding blanks between them, and those
        // blanks aren't part of the text. Blanks between a word and ordinary text are kept, as in
        // the From header, where the name is followed by " <address>".
        if (!(lastWasWord && between.trimmed().isEmpty())) out += between;
        EXPECT_EQ(m.captured(1).toUpper(), "UTF-8");
        // Each word is decoded alone, so a writer that cut a multi-byte character in two at a word
        // border would show up here as replacement characters.
        out += QString::fromUtf8(QByteArray::fromBase64(m.captured(2).toLatin1()));
        pos = m.capturedEnd();
        lastWasWord = true;
    }
    return out + QString::fromLatin1(value.mid(pos));
}

// Gives the value of one header parameter, quoted or bare: both boundary="x y" and charset=UTF-8
// are understood, the first through group 1 and the second through group 2. A parameter that isn't
// there gives an empty result.
QByteArray Param(const QByteArray& header, const QByteArray& name) {
    // The backslash before the quote keeps the bracket and quote from closing the raw string
    // early; to the expression it is a plain quote. The single arg fills both places marked %1.
    const QRegularExpression re(QString(R"(%1="([^"]*)\"|%1=([^;\s]+))").arg(QString(name)),
                                QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(QString::fromLatin1(header));
    return (m.captured(1).isEmpty() ? m.captured(2) : m.captured(1)).toLatin1();
}

// Splits a message or a part at its first blank line and calls itself for each part of a
// multipart, so nested parts form a tree. A multipart keeps its own body empty, and input without
// a blank line is taken as headers only.
MimePart ParseMime(const QByteArray& raw) {
    MimePart p;
    const qsizetype split = raw.indexOf("\r\n\r\n");
    const QByteArray head = split < 0 ? raw : raw.left(split);
    const QByteArray body = split < 0 ? QByteArray() : raw.mid(split + 4);
    QByteArray unfolded = head;
    unfolded.replace("\r\n ", " ").replace("\r\n\t", " ");
    // The split leaves a \r at the end of each line, which trimmed() removes from the value. When
    // a header occurs twice the last one wins.
    for (const QByteArray& line : unfolded.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0) p.headers[line.left(colon).toLower()] = line.mid(colon + 1).trimmed();
    }
    const QByteArray type = p.headers.value("content-type");
    if (type.toLower().startsWith("multipart/")) {
        const QByteArray delimiter = "--" + Param(type, "boundary");
        qsizetype at = body.indexOf(delimiter);
        while (at >= 0) {
            qsizetype start = body.indexOf("\r\n", at) + 2;
            // The delimiter followed by "--" closes the multipart, and whatever comes after it is
            // ignored.
            if (body.mid(at + delimiter.size(), 2) == "--") break;
            // The line end before a delimiter belongs to the delimiter, not to the part, so it is
            // searched for together with it and left out of the part. Otherwise an attachment
            // would come back two bytes longer than it was sent.
            qsizetype next = body.indexOf("\r\n" + delimiter, start);
            // A part with no delimiter after it is dropped, so a message cut short shows up as a
            // wrong number of parts.
            if (next < 0) break;
            p.parts.push_back(ParseMime(body.mid(start, next - start)));
            at = next + 2;
        }
    } else if (p.headers.value("content-transfer-encoding").toLower() == "base64") {
        QByteArray b = body;
        b.replace("\r\n", "");
        p.body = QByteArray::fromBase64(b);
    } else {
        // Other encodings, quoted-printable among them, are left undecoded, so tests that compare
        // texts outside ASCII count on base64 or raw UTF-8.
        p.body = body;
    }
    return p;
}

class MailTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Keeps connections to the loopback servers from going through a proxy named in the
        // environment of the machine that runs the tests.
        qputenv("NO_PROXY", "127.0.0.1,localhost");
        qputenv("no_proxy", "127.0.0.1,localhost");
        ASSERT_TRUE(dir_.isValid());
    }
    // An account that can log in to LocalSmtpServer and send through it; tests copy it and change
    // the field they are about. The password and the sender's name hold letters outside ASCII, so
    // each use also exercises their encoding.
    MailAccount Account(int port) const {
        MailAccount a;
        a.server = "127.0.0.1";
        a.port = port;
        a.user = "biuro@firma.pl";
        a.password = "tajne hasło";
        a.allowPlainLogin = true;  // the test server speaks no TLS
        a.senderAddress = "biuro@firma.pl";
        a.senderName = "Firma Handlowa „Żuraw” Sp. z o.o.";
        // Both limits are far below the server's default lifetime of 20 seconds, so a client that
        // waits in vain gives up before the server goes away.
        a.connectTimeoutMs = 2000;
        a.timeoutMs = 2000;
        return a;
    }
    QString WriteFile(const QString& name, const QByteArray& data) const {
        const QString path = dir_.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        // Leaving the function destroys f, which flushes and closes the file, so the caller can
        // attach it straight away.
        return path;
    }
    // As 31 is odd, 256 bytes in a row take each value from 0 to 255 once, so zero bytes, CR and
    // LF all occur in the data. With seed 1 the bytes begin 1, 32, 63 and wrap at i = 9, where 280
    // becomes 24.
    static QByteArray Binary(int size, int seed) {
        QByteArray b(size, '\0');
        for (int i = 0; i < size; ++i) b[i] = char((i * 31 + seed) & 0xFF);
        return b;
    }
    QTemporaryDir dir_;
};

TEST_F(MailTest, MessageArrivesWithHeadersBodyAndAttachments) {
    LocalSmtpServer server;
    ASSERT_NE(server.Port(), 0);
    const QByteArray pdf = Binary(5000, 1) + "\r\n.\r\n" + Binary(300, 2);  // an SMTP end marker
    const QByteArray jpg = Binary(777, 3);
    const QByteArray other = "ABC";
    // The blank after the second separator and the separator at the end are deliberate input: the
    // first must not become part of a path, the second must not count as a fourth file.
    const QString files = WriteFile("Faktura 12_2024 żółć.pdf", pdf) + ";" +
                          WriteFile("zdjęcie.JPG", jpg) + "; " + WriteFile("dane.xml", other) + ";";
    // At more than 80 characters the subject can't fit one header line under the limit checked
    // below, so it has to be split into several encoded words.
    const QString subject =
        "Faktura VAT 12/2024 — zamówienie „Żółta łódź” z dnia 01.02.2024 dla klienta Gęśla";
    const QString html =
        "<HTML><BODY><FONT size=5 face=Arial>Dokument wygenerowany "
        "elektronicznie</FONT><HR><BR>Zażółć gęślą jaźń</BODY></HTML>";

    const QString result = SendMailWithAttachments(
        Account(server.Port()), " jan@klient.pl; anna@klient.pl ;", subject, html, files);
    ASSERT_EQ(result, kMailOk);

    const std::vector<ReceivedMail> mails = server.Mails();
    ASSERT_EQ(mails.size(), 1u);
    const ReceivedMail& m = mails[0];
    EXPECT_EQ(m.mailFrom, "biuro@firma.pl");
    EXPECT_EQ(m.rcptTo, (QList<QByteArray>{"jan@klient.pl", "anna@klient.pl"}));
    EXPECT_EQ(m.authUser, "biuro@firma.pl");
    EXPECT_EQ(QString::fromUtf8(m.authPassword), "tajne hasło");
    // Splitting at \n leaves the \r on each line, so the limit of 78 counts it and leaves 77
    // characters for the text.
    for (const QByteArray& line : m.data.split('\n'))
        EXPECT_LE(line.size(), 78) << "line too long: " << line.left(100).constData();

    const MimePart root = ParseMime(m.data);
    EXPECT_EQ(DecodeWords(root.headers.value("subject")), subject);
    EXPECT_EQ(DecodeWords(root.headers.value("from")),
              "Firma Handlowa „Żuraw” Sp. z o.o. <biuro@firma.pl>");
    EXPECT_TRUE(root.headers.value("to").contains("jan@klient.pl"));
    EXPECT_TRUE(root.headers.value("to").contains("anna@klient.pl"));
    EXPECT_EQ(root.headers.value("mime-version"), "1.0");
    EXPECT_TRUE(root.headers.contains("date"));
    EXPECT_TRUE(root.headers.value("message-id").endsWith("@firma.pl>"));
    ASSERT_TRUE(root.headers.value("content-type").startsWith("multipart/mixed"));
    // One part for the body in its two forms, then one for each of the three files.
    ASSERT_EQ(root.parts.size(), 4u);

    // The order matters: a mail reader shows the last alternative it understands, so plain text
    // has to come before HTML.
    const MimePart& alt = root.parts[0];
    ASSERT_TRUE(alt.headers.value("content-type").startsWith("multipart/alternative"));
    ASSERT_EQ(alt.parts.size(), 2u);
    EXPECT_EQ(alt.parts[0].headers.value("content-type"), "text/plain; charset=UTF-8");
    EXPECT_TRUE(QString::fromUtf8(alt.parts[0].body).contains("Zażółć gęślą jaźń"));
    EXPECT_FALSE(alt.parts[0].body.contains("<FONT"));
    EXPECT_EQ(alt.parts[1].headers.value("content-type"), "text/html; charset=UTF-8");
    EXPECT_EQ(QString::fromUtf8(alt.parts[1].body), html);

    struct Expected {
        QString name;
        QByteArray type;
        QByteArray data;
    };
    // In the order of the file list. The upper-case extension still has to give image/jpeg, and
    // .xml falls back to the general binary type.
    const Expected expected[] = {{"Faktura 12_2024 żółć.pdf", "application/pdf", pdf},
                                 {"zdjęcie.JPG", "image/jpeg", jpg},
                                 {"dane.xml", "application/octet-stream", other}};
    for (int i = 0; i < 3; ++i) {
        const MimePart& a = root.parts[size_t(i) + 1];
        SCOPED_TRACE(expected[i].name.toStdString());
        const QByteArray type = a.headers.value("content-type");
        EXPECT_TRUE(type.startsWith(expected[i].type + ";")) << type.constData();
        EXPECT_EQ(DecodeWords(Param(type, "name")), expected[i].name);
        const QByteArray disposition = a.headers.value("content-disposition");
        EXPECT_TRUE(disposition.startsWith("attachment;"));
        EXPECT_EQ(DecodeWords(Param(disposition, "filename")), expected[i].name);
        // For the PDF this also shows that the lone dot inside its data neither ended the message
        // nor got lost.
        EXPECT_EQ(a.body, expected[i].data);
    }
}

TEST_F(MailTest, PlainBodyWithoutAttachmentsIsSentAsTextAndHtml) {
    // The account still asks for a log-in and has a password, yet a server that doesn't list AUTH
    // must get the mail all the same.
    LocalSmtpServer server({.offerAuth = false});
    MailAccount account = Account(server.Port());
    account.senderName.clear();
    const QString body = "Zapisz plik załącznika na komputerze.\r\n\r\nWywołaj <funkcję> & import";
    ASSERT_EQ(SendMailWithAttachments(account, "jan@łódź.pl", "Export danych", body, ""), kMailOk);

    const std::vector<ReceivedMail> mails = server.Mails();
    ASSERT_EQ(mails.size(), 1u);
    // Only the domain is converted to its ASCII form; the part before the @ goes out as written.
    EXPECT_EQ(mails[0].rcptTo, QList<QByteArray>{"jan@" + QUrl::toAce("łódź.pl")});
    EXPECT_TRUE(mails[0].authUser.isEmpty());  // not offered, not tried
    const MimePart root = ParseMime(mails[0].data);
    EXPECT_EQ(root.headers.value("subject"), "Export danych");
    EXPECT_EQ(root.headers.value("from"), "<biuro@firma.pl>");
    ASSERT_TRUE(root.headers.value("content-type").startsWith("multipart/alternative"));
    ASSERT_EQ(root.parts.size(), 2u);
    EXPECT_EQ(QString::fromUtf8(root.parts[0].body), body);
    const QString html = QString::fromUtf8(root.parts[1].body);
    // The HTML form is made from the plain text: special characters are escaped and each line end
    // becomes "<br>\r\n", so the empty line between the paragraphs shows as two of them in a row.
    EXPECT_TRUE(html.contains("komputerze.<br>\r\n<br>\r\nWywołaj &lt;funkcję&gt; &amp; import"))
        << html.toStdString();
}

TEST_F(MailTest, LineBreaksInSubjectAndNameStartNoHeader) {
    LocalSmtpServer server;
    MailAccount account = Account(server.Port());
    account.senderName = "Firma\r\nBcc: ukryty@obcy.pl";
    ASSERT_EQ(SendMailWithAttachments(account, "jan@klient.pl", "Oferta\r\nBcc: ukryty@obcy.pl",
                                      "<b>x</b>", ""),
              kMailOk);
    const std::vector<ReceivedMail> mails = server.Mails();
    ASSERT_EQ(mails.size(), 1u);
    const MimePart root = ParseMime(mails[0].data);
    // Had the line break gone through, the text after it would stand at the start of a line and
    // ParseMime would list it as a header. In the subject the break becomes a single blank
    // instead.
    EXPECT_FALSE(root.headers.contains("bcc"));
    EXPECT_EQ(root.headers.value("subject"), "Oferta Bcc: ukryty@obcy.pl");
}

TEST_F(MailTest, ServerRefusalGivesItsText) {
    // These are the four points at which the server can refuse. "." differs from the others, as
    // the message has been transferred by then and still must not be reported as sent.
    for (const QByteArray verb : {"MAIL", "RCPT", "DATA", "."}) {
        SCOPED_TRACE(verb.constData());
        LocalSmtpServer server({.rejectVerb = verb, .rejectReply = "554 5.7.1 Odrzucono"});
        const QString result =
            SendMailWithAttachments(Account(server.Port()), "jan@klient.pl", "Temat", "Treść", "");
        EXPECT_NE(result, kMailOk);
        EXPECT_TRUE(result.contains("554")) << result.toStdString();
        EXPECT_TRUE(server.Mails().empty());
    }
}

TEST_F(MailTest, NoPasswordGoesOverAConnectionThatStaysUnencrypted) {
    LocalSmtpServer server;
    MailAccount account = Account(server.Port());
    account.allowPlainLogin = false;
    EXPECT_EQ(SendMailWithAttachments(account, "jan@klient.pl", "Temat", "Treść", ""),
              kMailNoTlsForLogin);
    EXPECT_TRUE(server.Mails().empty());
    // Without a log-in the same server takes the mail over the plain connection.
    account.authenticate = false;
    // The server takes a second connection once the first has ended and begins it with an empty
    // record, so the log-in fields checked below can't come from the first attempt.
    ASSERT_EQ(SendMailWithAttachments(account, "jan@klient.pl", "Temat", "Treść", ""), kMailOk);
    ASSERT_EQ(server.Mails().size(), 1u);
    EXPECT_TRUE(server.Mails()[0].authUser.isEmpty());
    EXPECT_TRUE(server.Mails()[0].authPassword.isEmpty());
}

TEST_F(MailTest, UnreachableOrSilentServerGivesAnError) {
    int closedPort = 0;
    {
        // The inner block destroys the server at its end, which leaves a port number that was free
        // a moment ago and has no listener now.
        LocalSmtpServer gone;
        closedPort = gone.Port();
    }
    const QString refused =
        SendMailWithAttachments(Account(closedPort), "jan@klient.pl", "Temat", "Treść", "");
    EXPECT_TRUE(refused.startsWith("Nie można połączyć się z serwerem poczty 127.0.0.1:"))
        << refused.toStdString();

    LocalSmtpServer silent({.silent = true});
    MailAccount account = Account(silent.Port());
    // Here the connection itself succeeds and only the greeting never comes, so it is this limit
    // that ends the wait, with a message different from the one for a refused connection.
    account.timeoutMs = 1000;
    const QString timedOut =
        SendMailWithAttachments(account, "jan@klient.pl", "Temat", "Treść", "");
    EXPECT_TRUE(timedOut.startsWith("Serwer poczty 127.0.0.1:")) << timedOut.toStdString();
    EXPECT_TRUE(timedOut.contains("nie odpowiedział")) << timedOut.toStdString();
}

TEST_F(MailTest, ChecksBeforeSending) {
    LocalSmtpServer server;
    const MailAccount ok = Account(server.Port());
    // Each copy lacks one field, so only the check for that field can produce the expected
    // message.
    MailAccount noServer = ok;
    noServer.server.clear();
    MailAccount noSender = ok;
    noSender.senderAddress.clear();
    const QString file = WriteFile("a.pdf", "x");
    struct Case {
        const char* what;
        MailAccount account;
        QString to;
        QString files;
        QString expected;  // exact text, or the beginning of it
    };
    // Some cases also fix the order of the checks: with neither recipient nor server the missing
    // address is reported. One bad address stops the whole mail, even next to a good one, and in
    // the last case the first file exists, so the message must name the second.
    const Case cases[] = {
        {"empty address", ok, "", "", kMailNoAddress},
        {"blank address", ok, "  ", "", kMailNoAddress},
        {"only separators", ok, " ; ;", "", kMailNoAddress},
        {"empty address before the account", noServer, "", "", kMailNoAddress},
        {"not an address", ok, "jan; anna@klient.pl", "", "Niepoprawny adres eMail: jan"},
        {"letters outside ASCII before the @", ok, "józef@klient.pl", "",
         "Niepoprawny adres eMail: józef@klient.pl"},
        {"address with a line break", ok, "jan@klient.pl\r\nRCPT TO:<x@y.pl>", "",
         "Niepoprawny adres eMail"},
        {"no server", noServer, "jan@klient.pl", "", "Nie skonfigurowano skrzynki nadawczej"},
        {"no sender", noSender, "jan@klient.pl", "", "Brak adresu nadawcy eMaila"},
        {"missing attachment", ok, "jan@klient.pl", file + ";" + dir_.filePath("brak.pdf"),
         "Nie znaleziono pliku załącznika " + dir_.filePath("brak.pdf")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString result = SendMailWithAttachments(c.account, c.to, "Temat", "Treść", c.files);
        EXPECT_TRUE(result.startsWith(c.expected)) << result.toStdString();
    }
    EXPECT_EQ(SendMailWithAttachments(QString(), "Temat", "Treść", QString()), kMailNoAddress);
    // The server was reachable the whole time, so a check that came too late would have left a
    // mail here.
    EXPECT_TRUE(server.Mails().empty());
}

TEST(MailAccountTest, ReadFromTheFirmRecord) {
    auto record = [](std::initializer_list<std::pair<const char*, QVariant>> values) {
        QSqlRecord r;
        for (const auto& [name, value] : values) {
            // The field takes its type from the value, so the port arrives as a number in one
            // record and as an empty text in another, and both have to be understood.
            QSqlField f(name, value.metaType());
            f.setValue(value);
            r.append(f);
        }
        return r;
    };
    const QString stored = StorePassword("hasło do poczty");
    ASSERT_FALSE(stored.isEmpty());
    ASSERT_NE(stored, "hasło do poczty");

    // Mail and AdE differ here to show that AdE is the one used as sender. The blanks around the
    // firm's name must go, and the password has to come back readable from its stored form.
    const MailAccount a = MailAccountFromFirmRecord(record({{"Nazw", " Firma Sp. z o.o. "},
                                                            {"Mail", "info@firma.pl"},
                                                            {"SeE", "smtp.firma.pl"},
                                                            {"PoE", 587},
                                                            {"UzE", "konto"},
                                                            {"HaE", stored},
                                                            {"AuE", "T"},
                                                            {"AdE", "biuro@firma.pl"},
                                                            {"SSLE", "T"}}));
    EXPECT_EQ(a.server, "smtp.firma.pl");
    EXPECT_EQ(a.port, 587);
    EXPECT_EQ(a.user, "konto");
    EXPECT_EQ(a.password, "hasło do poczty");
    EXPECT_TRUE(a.authenticate);
    EXPECT_EQ(a.senderAddress, "biuro@firma.pl");
    EXPECT_EQ(a.senderName, "Firma Sp. z o.o.");
    EXPECT_EQ(a.security, MailSecurity::StartTlsRequired);

    // Defaults: port 25, TLS when offered, the firm's address as sender; 465 is implicit TLS.
    const MailAccount d = MailAccountFromFirmRecord(record({{"Mail", "info@firma.pl"},
                                                            {"SeE", "smtp.firma.pl"},
                                                            {"PoE", ""},
                                                            {"AdE", ""},
                                                            {"AuE", "N"},
                                                            {"UzE", "konto"},
                                                            {"SSLE", "N"}}));
    EXPECT_EQ(d.port, 25);
    EXPECT_EQ(d.security, MailSecurity::StartTlsIfOffered);
    EXPECT_EQ(d.senderAddress, "info@firma.pl");
    EXPECT_FALSE(d.authenticate);
    // The record has no HaE field at all, which must count as an empty password.
    EXPECT_TRUE(d.password.isEmpty());
    EXPECT_FALSE(d.allowPlainLogin);
    // The port decides here: 465 means TLS from the first byte even though SSLE says "N".
    EXPECT_EQ(MailAccountFromFirmRecord(record({{"PoE", 465}, {"SSLE", "N"}})).security,
              MailSecurity::ImplicitTls);
    // "P": TLS when offered, and the user chose to log in also without it.
    const MailAccount p = MailAccountFromFirmRecord(record({{"SeE", "smtp.firma.pl"}, {"SSLE", "P"}}));
    EXPECT_EQ(p.security, MailSecurity::StartTlsIfOffered);
    EXPECT_TRUE(p.allowPlainLogin);
    // Requiring TLS with "T" must not bring along the permission that "P" gives.
    EXPECT_FALSE(a.allowPlainLogin);
}

TEST(MailAccountTest, AddressListsAndContentTypes) {
    // Semicolons and commas both separate, blanks around an address are removed, and empty entries
    // vanish instead of becoming empty addresses.
    EXPECT_EQ(SplitMailAddresses(" a@b.pl;c@d.pl , ;e@f.pl; "),
              (QStringList{"a@b.pl", "c@d.pl", "e@f.pl"}));
    EXPECT_TRUE(SplitMailAddresses(" ; , ").isEmpty());
    // The type follows from the extension alone, whatever its case, as none of these files exists;
    // a name without an extension gets the general binary type.
    const std::pair<const char*, const char*> types[] = {{"a.jpg", "image/jpeg"},
                                                         {"B.JPEG", "image/jpeg"},
                                                         {"c.pdf", "application/pdf"},
                                                         {"d.xml", "application/octet-stream"},
                                                         {"bez", "application/octet-stream"},
                                                         {"e.png", "image/png"}};
    for (const auto& [name, type] : types) EXPECT_EQ(ContentTypeForFile(name), type) << name;
}

}  // namespace
}  // namespace trovela
