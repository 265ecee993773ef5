/*
 * Composes e-mails as MIME text and sends them over SMTP with libcurl. SendMailWithAttachments
 * checks the addresses and the account and reads the attachments into memory; BuildMessage then
 * turns all of it into one byte array, which Send hands to libcurl piece by piece through
 * ReadMessage. Results travel as text: kMailOk after a successful transfer, otherwise a constant
 * or a Polish sentence for the user. The account comes from the caller or from the session firm's
 * database row. Addresses must have passed AsciiAddress before BuildMessage and Send see them,
 * because both convert them with toLatin1.
 */
#include "core/Mail.h"

#include <curl/curl.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlRecord>
#include <QTextDocument>
#include <QUrl>
#include <QUuid>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Http.h"
#include "core/Secrets.h"

namespace trovela {

namespace {

// Header values come from data: line breaks in them would start new headers.
QString OneLine(const QString& s) {
    QString t = s;
    // A whole run of breaks and tabs becomes one space. Other control characters stay, and then
    // fail IsPlainAscii, so the text gets encoded.
    t.replace(QRegularExpression("[\\r\\n\\t]+"), " ");
    return t.trimmed();
}

// True for printable ASCII only (space to "~"), and also for an empty string.
bool IsPlainAscii(const QString& s) {
    for (QChar ch : s)
        if (ch.unicode() < 0x20 || ch.unicode() > 0x7E) return false;
    return true;
}

// RFC 2047 encoded words (UTF-8, base64) of 60 characters at most, whole characters only, so
// that every folded header line stays within 78 characters.
QList<QByteArray> EncodedWords(const QString& text) {
    QList<QByteArray> words;
    QByteArray chunk;
    const auto flush = [&] {
        if (!chunk.isEmpty()) words << "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A high surrogate is taken together with the unit after it; converted separately, the two
        // halves would not give valid UTF-8.
        qsizetype n = (text[i].isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const QByteArray ch = text.mid(i, n).toUtf8();
        // With "=?UTF-8?B?" and "?=" (12 characters) around them, 48 characters make a word of 60.
        // For 20 letters of two bytes each, the first word takes 18 letters (36 bytes) and the
        // second takes 2.
        if (chunk.size() + ch.size() > 36) flush();  // 36 bytes make 48 base64 characters
        chunk += ch;
        i += n - 1;
    }
    flush();
    return words;
}

// A header text (subject): as it is when short plain ASCII, otherwise encoded and folded.
QByteArray HeaderText(const QString& text) {
    const QString t = OneLine(text);
    // Longer ASCII is encoded too, since splitting into words is how a long text gets folded here.
    // With "Subject: " before it, a text of 60 makes a line of 69.
    if (IsPlainAscii(t) && t.size() <= 60) return t.toLatin1();
    // The space after the line break marks a continuation line. Mail readers drop white space
    // between neighbouring encoded words, so the text joins up again without gaps.
    return EncodedWords(t).join("\r\n ");
}

QByteArray QuotedAscii(const QString& s) {
    QByteArray b = s.toLatin1();
    // Backslashes must be doubled first; in the other order, those added before the quotes would
    // be doubled as well.
    b.replace('\\', "\\\\").replace('"', "\\\"");
    return '"' + b + '"';
}

// A display name: quoted ASCII, or encoded words (which must not stand inside quotes).
QByteArray Phrase(const QString& text) {
    const QString t = OneLine(text);
    if (IsPlainAscii(t) && t.size() <= 60) return QuotedAscii(t);
    return EncodedWords(t).join("\r\n ");
}

// A file name parameter: quoted, as encoded words inside the quotes when not plain ASCII (the
// form mail programs read).
QByteArray Parameter(const QString& text) {
    const QString t = OneLine(text);
    if (IsPlainAscii(t) && t.size() <= 60) return QuotedAscii(t);
    return '"' + EncodedWords(t).join("\r\n ") + '"';
}

// Appends a token to a header, folding the line before it when the line would pass 78
// characters.
void Fold(QByteArray& header, const QByteArray& token) {
    // Without a line break yet, lastIndexOf gives -1 and the line starts at 0. A token may itself
    // be folded, so only its part up to the first break counts for the current line.
    const qsizetype lineStart = header.lastIndexOf('\n') + 1;
    const qsizetype firstLine = token.contains('\r') ? token.indexOf('\r') : token.size();
    // The 1 is the joining space: after 20 characters a token of 57 still fits (78), one of 58
    // goes to a new line.
    header += (header.size() - lineStart + 1 + firstLine > 78) ? "\r\n " : " ";
    header += token;
}

// Ends with one line break only; the empty line that closes a header block is up to the caller.
// Folds can fall only between tokens, so text that must stay together belongs in one token.
QByteArray Header(const QByteArray& name, const QList<QByteArray>& tokens) {
    QByteArray h = name + ":";
    for (const QByteArray& t : tokens) Fold(h, t);
    return h + "\r\n";
}

QByteArray Base64Lines(const QByteArray& data) {
    const QByteArray b = data.toBase64();
    // Even an empty body gives a line end, because the break before a boundary counts as part of
    // the boundary.
    if (b.isEmpty()) return "\r\n";
    QByteArray out;
    // Two bytes for each full line and two for a shorter last one. 100 bytes of data make 136
    // base64 characters, in lines of 76 and 60, so 140 bytes in all.
    out.reserve(b.size() + b.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < b.size(); i += 76) out += b.mid(i, 76) + "\r\n";
    return out;
}

QString CrLf(QString s) {
    // Everything is first brought to a single "\n", pairs before lone "\r", so that a "\r\n" does
    // not count as two breaks. "a\r\nb\rc" becomes "a\nb\nc" and then gets "\r\n" at both places.
    s.replace("\r\n", "\n").replace('\r', '\n').replace(QChar::LineSeparator, '\n');
    s.replace(QChar::ParagraphSeparator, '\n');
    return s.replace("\n", "\r\n");
}

QByteArray Boundary(const char* kind) {
    // The part bodies are base64, which has no "_", so a boundary cannot turn up inside them. The
    // random part keeps the nested boundaries apart.
    return QByteArray("=_trovela_") + kind + "_" + QUuid::createUuid().toByteArray(QUuid::Id128);
}

// The address as sent (an international domain in its ASCII form), or "" when it is not a plain
// mailbox address: one "@", no blanks, brackets, separators or line breaks, an ASCII local part.
QString AsciiAddress(const QString& a) {
    static const QRegularExpression re(R"(^([^\s<>()\[\],;:"@\\]+)@([^\s<>()\[\],;:"@\\]+)$)");
    const auto m = re.match(a);
    // The pattern lets non-ASCII letters through on both sides of the "@". Only the domain has an
    // ASCII form to convert to, so such a local part is refused; toAce gives an empty result for
    // an invalid domain.
    if (!m.hasMatch() || !IsPlainAscii(m.captured(1))) return {};
    const QByteArray domain = QUrl::toAce(m.captured(2));
    return domain.isEmpty() ? QString() : m.captured(1) + "@" + QString::fromLatin1(domain);
}

struct Attachment {
    QString name;
    QByteArray data;
};

QByteArray TextPart(const char* subtype, const QString& text) {
    // Line ends are made "\r\n" before encoding, since base64 hides them from anything that could
    // adjust them later.
    return QByteArray("Content-Type: text/") + subtype +
           "; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
           Base64Lines(CrLf(text).toUtf8());
}

// The whole message as sent after DATA.
QByteArray BuildMessage(const MailAccount& account, const QStringList& recipients,
                        const QString& subject, const QString& body,
                        const std::vector<Attachment>& attachments) {
    QString html, plain;
    // The message carries the body in both forms: the one passed in is kept and the other is
    // derived from it.
    if (Qt::mightBeRichText(body)) {
        html = body;
        QTextDocument doc;
        doc.setHtml(body);
        plain = doc.toPlainText();
    } else {
        plain = body;
        // Escaping comes before the tags are added, or the "<br>" would show up as text. CrLf
        // makes the breaks uniform, so each one gives exactly one "<br>".
        html = "<html><body>" + CrLf(body.toHtmlEscaped()).replace("\r\n", "<br>\r\n") +
               "</body></html>";
    }

    const QByteArray sender = account.senderAddress.trimmed().toLatin1();
    QList<QByteArray> from;
    if (!OneLine(account.senderName).isEmpty()) from << Phrase(account.senderName);
    from << "<" + sender + ">";
    QList<QByteArray> to;
    // The comma belongs to the token, so a fold falls after it and not before. The list must not
    // be empty, because last() needs an element; SendMailWithAttachments sees to that.
    for (const QString& r : recipients) to << r.toLatin1() + ",";
    to.last().chop(1);
    const QByteArray domain = sender.mid(sender.indexOf('@') + 1);

    QByteArray m;
    m += Header("From", from);
    m += Header("To", to);
    m += Header("Subject", {HeaderText(subject)});
    m += Header("Date", {QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1()});
    m += Header("Message-ID",
                {"<" + QUuid::createUuid().toByteArray(QUuid::Id128) + "@" + domain + ">"});
    m += Header("MIME-Version", {"1.0"});

    const QByteArray alt = Boundary("alt");
    // Starts with its own Content-Type header, so the same block can either finish the message
    // header or be the first part of a mixed message. HTML stands last because mail readers prefer
    // the last form they can show.
    const QByteArray alternative =
        Header("Content-Type", {"multipart/alternative;", "boundary=\"" + alt + "\""}) + "\r\n--" +
        alt + "\r\n" + TextPart("plain", plain) + "--" + alt + "\r\n" + TextPart("html", html) +
        "--" + alt + "--\r\n";
    if (attachments.empty()) return m + alternative;

    const QByteArray mixed = Boundary("mixed");
    m += Header("Content-Type", {"multipart/mixed;", "boundary=\"" + mixed + "\""});
    m += "\r\nThis is a multi-part message in MIME format.\r\n";
    m += "--" + mixed + "\r\n" + alternative;
    for (const Attachment& a : attachments) {
        const QByteArray name = Parameter(a.name);
        m += "--" + mixed + "\r\n";
        // The file name is given here and again as "filename" below, as mail programs may read
        // either.
        m += Header("Content-Type", {ContentTypeForFile(a.name).toLatin1() + ";", "name=" + name});
        m += Header("Content-Disposition", {"attachment;", "filename=" + name});
        m += "Content-Transfer-Encoding: base64\r\n\r\n";
        m += Base64Lines(a.data);
    }
    m += "--" + mixed + "--\r\n";
    return m;
}

// Read position in a message that it does not own; the byte array must outlive the transfer.
struct Upload {
    const QByteArray* data;
    qsizetype pos = 0;
};

// Called by libcurl until it returns 0, which ends the message. With 40000 bytes and room for
// 16384, the calls give 16384, 16384, 7232 and then 0.
size_t ReadMessage(char* buffer, size_t size, size_t count, void* user) {
    auto* u = static_cast<Upload*>(user);
    const qsizetype n = qMin(qsizetype(size * count), u->data->size() - u->pos);
    memcpy(buffer, u->data->constData() + u->pos, size_t(n));
    u->pos += n;
    return size_t(n);
}

// Keeps the server's last answer line, for the error text. Only what the server sent is looked
// at; what we send (the log-in among it) is ignored.
int WatchServer(CURL*, curl_infotype type, char* data, size_t size, void* user) {
    if (type == CURLINFO_HEADER_IN) {
        // The data has no closing zero, so its size must be passed along. Each non-empty answer
        // replaces the one before.
        const QByteArray line = QByteArray(data, qsizetype(size)).trimmed();
        if (!line.isEmpty()) *static_cast<QByteArray*>(user) = line;
    }
    return 0;
}

// smtp://host:port (smtps for implicit TLS); "" when the server name is not a host name.
QByteArray SmtpUrl(const MailAccount& a) {
    QString host = a.server.trimmed();
    // Brackets are taken off so that an IPv6 address is handled alike with or without them; they
    // are put back for the URL, where they separate the address from the port.
    if (host.startsWith('[') && host.endsWith(']')) host = host.mid(1, host.size() - 2);
    QByteArray h;
    if (host.contains(':')) {
        static const QRegularExpression ipv6("^[0-9A-Fa-f:.]+$");
        // A name with a colon that is not an IPv6 address, such as "host:25", leaves h empty and
        // is refused: the port has its own field.
        if (ipv6.match(host).hasMatch()) h = "[" + host.toLatin1() + "]";
    } else {
        h = QUrl::toAce(host);
    }
    if (h.isEmpty()) return {};
    const char* scheme = a.security == MailSecurity::ImplicitTls ? "smtps://" : "smtp://";
    return scheme + h + ":" + QByteArray::number(a.port > 0 ? a.port : 25);
}

// What went wrong, in the user's words; libcurl's own text follows in brackets.
QString CurlErrorText(CURLcode rc, const MailAccount& a) {
    const QString server = a.server.trimmed() + ":" + QString::number(a.port > 0 ? a.port : 25);
    switch (rc) {
        case CURLE_COULDNT_RESOLVE_HOST:
            return "Nie znaleziono serwera poczty " + a.server.trimmed();
        case CURLE_COULDNT_CONNECT:
            return "Nie można połączyć się z serwerem poczty " + server;
        case CURLE_OPERATION_TIMEDOUT:
            return "Serwer poczty " + server + " nie odpowiedział w wyznaczonym czasie";
        case CURLE_LOGIN_DENIED:
            return "Serwer poczty odrzucił użytkownika lub hasło";
        case CURLE_USE_SSL_FAILED:
            return "Serwer poczty nie pozwolił na szyfrowane połączenie (SSL/TLS)";
        case CURLE_SSL_CONNECT_ERROR:
            return "Nie udało się nawiązać szyfrowanego połączenia z serwerem poczty";
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
            return "Certyfikat serwera poczty nie jest zaufany lub nie pasuje do jego nazwy";
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
            return "Połączenie z serwerem poczty zostało przerwane";
        default:
            break;
    }
    return "Błąd wysyłania eMaila";
}

QString Send(const MailAccount& account, const QStringList& recipients, const QByteArray& message) {
    EnsureCurlInitialised();
    CURL* c = curl_easy_init();
    if (!c) return "Nie można uruchomić klienta poczty";
    char errbuf[CURL_ERROR_SIZE] = {};
    QByteArray lastReply;
    const QByteArray url = SmtpUrl(account);
    if (url.isEmpty()) {
        curl_easy_cleanup(c);
        return "Niepoprawny adres serwera SMTP: " + account.server;
    }
    const QByteArray from = "<" + account.senderAddress.trimmed().toLatin1() + ">";
    curl_slist* rcpt = nullptr;
    // curl_slist_append copies the string, so the temporary may go. The list itself is not copied
    // by curl_easy_setopt and has to live until the transfer is over.
    for (const QString& r : recipients)
        rcpt = curl_slist_append(rcpt, ("<" + r.toLatin1() + ">").constData());
    QByteArray user = account.user.toUtf8();
    QByteArray password = account.password.toUtf8();
    Upload upload{&message};

    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, ReadMessage);
    curl_easy_setopt(c, CURLOPT_READDATA, &upload);
    const bool logIn = account.authenticate && !account.user.isEmpty();
    // A log-in over a connection that stayed plain would give the password to anyone on the way
    // (a server, or a man in the middle, that offers no STARTTLS): TLS is then required.
    const bool tlsOptional = account.security == MailSecurity::StartTlsIfOffered &&
                             (!logIn || account.allowPlainLogin);
    // CURLUSESSL_TRY goes on in plain when STARTTLS is not available, CURLUSESSL_ALL fails.
    // StartTlsIfOffered with a log-in and no allowPlainLogin therefore ends up with ALL.
    curl_easy_setopt(c, CURLOPT_USE_SSL, tlsOptional ? long(CURLUSESSL_TRY) : long(CURLUSESSL_ALL));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 makes libcurl match the certificate against the server name, in addition to the
    // check of its issuer above.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (logIn) {
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    }
    // curl_easy_setopt takes variable arguments and reads a long here, hence the casts.
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(account.connectTimeoutMs));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(account.timeoutMs));
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, WatchServer);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &lastReply);
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);  // feeds WatchServer only; nothing is printed

    const CURLcode rc = curl_easy_perform(c);
    curl_easy_cleanup(c);
    curl_slist_free_all(rcpt);
    // Stands before the returns below, so the UTF-8 copy is overwritten after success and failure
    // alike; account.password keeps its text.
    password.fill('\0');
    if (rc == CURLE_OK) return kMailOk;

    // In this mode the error arises when TLS was required for the sake of the log-in, so it gets
    // its own result instead of the general TLS text.
    if (rc == CURLE_USE_SSL_FAILED && account.security == MailSecurity::StartTlsIfOffered)
        return kMailNoTlsForLogin;
    const QString detail = errbuf[0] ? QString::fromUtf8(errbuf).trimmed() : QString();
    // SMTP answers starting with 4 are temporary refusals, those starting with 5 permanent ones.
    const bool refusal = !lastReply.isEmpty() && (lastReply[0] == '4' || lastReply[0] == '5');
    // A refusal names the server's answer; a failure of the connection says what failed.
    QString text = refusal && rc != CURLE_LOGIN_DENIED
                       ? "Serwer poczty odmówił: " + QString::fromUtf8(lastReply)
                       : CurlErrorText(rc, account);
    if (!detail.isEmpty() && !text.contains(detail)) text += " (" + detail + ")";
    if (refusal && !text.contains(QString::fromUtf8(lastReply)))
        text += " (" + QString::fromUtf8(lastReply) + ")";
    return text;
}

// A missing column reads as empty, just like a NULL value, so callers need only one check.
QString FieldText(const QSqlRecord& r, const char* name) {
    const int i = r.indexOf(name);
    return i < 0 ? QString() : r.value(i).toString().trimmed();
}

}  // namespace

QString ContentTypeForFile(const QString& fileName) {
    // Only the part after the last dot counts, in any case: "skan.PDF" is a PDF, "a.tar.gz" falls
    // through to the general type.
    const QString ext = QFileInfo(fileName).suffix().toLower();
    if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
    if (ext == "png") return "image/png";
    if (ext == "gif") return "image/gif";
    if (ext == "pdf") return "application/pdf";
    return "application/octet-stream";
}

// Empty pieces are dropped, so "a; ,b" gives two entries. Order and duplicates are kept, and
// validity is not checked here.
QStringList SplitMailAddresses(const QString& addresses) {
    QStringList out;
    for (const QString& part : addresses.split(QRegularExpression("[;,]"))) {
        const QString a = part.trimmed();
        if (!a.isEmpty()) out << a;
    }
    return out;
}

MailAccount MailAccountFromFirmRecord(const QSqlRecord& firm) {
    MailAccount a;
    a.server = FieldText(firm, "SeE");
    // toInt gives 0 for empty or non-numeric text, which then becomes 25 like any port below 1.
    const int port = FieldText(firm, "PoE").toInt();
    a.port = port > 0 ? port : 25;
    a.user = FieldText(firm, "UzE");
    // Anything but "N", even a missing column, means log-in; Send still skips it when the user
    // name is empty.
    a.authenticate = FieldText(firm, "AuE").toUpper() != "N";
    const int pw = firm.indexOf("HaE");
    // Read without FieldText, so that the stored form reaches ReadPassword untrimmed.
    const QString stored = pw < 0 ? QString() : firm.value(pw).toString();
    a.password = stored.isEmpty() ? QString() : ReadPassword(stored);
    a.senderAddress = FieldText(firm, "AdE");
    if (a.senderAddress.isEmpty()) a.senderAddress = FieldText(firm, "Mail");
    a.senderName = FieldText(firm, "Nazw");
    // Port 465 speaks TLS from the start whatever the flag says.
    if (a.port == 465)
        a.security = MailSecurity::ImplicitTls;
    else if (FieldText(firm, "SSLE").toUpper() == "T")
        a.security = MailSecurity::StartTlsRequired;
    else
        a.security = MailSecurity::StartTlsIfOffered;
    // "P" counts only where the port has not already chosen TLS: with port 587 it allows a log-in
    // without encryption, with 465 it has no effect.
    a.allowPlainLogin =
        a.security == MailSecurity::StartTlsIfOffered && FieldText(firm, "SSLE").toUpper() == "P";
    return a;
}

MailAccount FirmMailAccount() {
    TDataSet ds;
    // Both sides are lower-cased, so the case of the alias does not matter. A failed query and a
    // missing row both give a default account.
    if (!OpenQuery(ds, "SELECT TOP 1 * FROM firmy WHERE LOWER(Alias)=?",
                   {SessionFirmPrefix.toLower()}) ||
        ds.Eof())
        return {};
    return MailAccountFromFirmRecord(ds.Record());
}

QString SendMailWithAttachments(const MailAccount& account, const QString& addresses,
                                const QString& subject, const QString& body,
                                const QString& attachments) {
    QStringList recipients;
    // One bad address stops the whole mail before anything is sent, so no recipient gets it while
    // others do not.
    for (const QString& r : SplitMailAddresses(addresses)) {
        const QString ascii = AsciiAddress(r);
        if (ascii.isEmpty()) return "Niepoprawny adres eMail: " + r;
        recipients << ascii;
    }
    if (recipients.isEmpty()) return kMailNoAddress;
    if (account.server.trimmed().isEmpty())
        return "Nie skonfigurowano skrzynki nadawczej eMail (brak serwera SMTP)";
    MailAccount sender = account;
    // AsciiAddress returns "" for a missing address as well as a malformed one; the original text
    // is tested separately to tell the two apart.
    sender.senderAddress = AsciiAddress(account.senderAddress.trimmed());
    if (account.senderAddress.trimmed().isEmpty()) return "Brak adresu nadawcy eMaila";
    if (sender.senderAddress.isEmpty())
        return "Niepoprawny adres nadawcy eMaila: " + account.senderAddress;

    std::vector<Attachment> files;
    // Only ";" separates paths, unlike addresses, so a comma may be part of a file name. The first
    // file that cannot be opened cancels the mail.
    for (const QString& item : attachments.split(';')) {
        const QString path = item.trimmed();
        if (path.isEmpty()) continue;
        QFile f(path);
        if (!f.exists()) return "Nie znaleziono pliku załącznika " + path;
        if (!f.open(QIODevice::ReadOnly))
            return "Nie można odczytać pliku załącznika " + path + ": " + f.errorString();
        files.push_back({QFileInfo(path).fileName(), f.readAll()});
    }
    // Passes the copy and not account, because only the copy holds the ASCII form of the sender's
    // address.
    return Send(sender, recipients, BuildMessage(sender, recipients, subject, body, files));
}

QString SendMailWithAttachments(const QString& addresses, const QString& subject,
                                const QString& body, const QString& attachments) {
    // Checked before the account is loaded, so an empty address list costs no database query.
    if (SplitMailAddresses(addresses).isEmpty()) return kMailNoAddress;
    return SendMailWithAttachments(FirmMailAccount(), addresses, subject, body, attachments);
}

}  // namespace trovela
