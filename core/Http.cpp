/*
 * Sends HTTP and HTTPS requests through libcurl for fetching into memory, downloading to a file
 * and posting forms with files. Each public request prepares a Transfer that says where the body
 * goes, and Perform checks the address, sets the common limits and runs it. While curl runs, the
 * two callbacks fill the Transfer and note why they stopped; Perform then turns the outcome into
 * one message. Callers decide what becomes of the received data, so the Transfer and all it points
 * to must outlive the Perform call.
 */
#include "core/Http.h"

#include <curl/curl.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <QUrl>
#include <functional>
#include <mutex>

#include "core/Mail.h"

namespace trovela {

// curl_global_init has to run once before other curl work and is not safe to race in every build
// of the library, so call_once makes parallel first requests wait for it.
void EnsureCurlInitialised() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

namespace {

// What one transfer collects while it runs.
struct Transfer {
    // Perform copies this from the options; left at 0, any body data would be refused.
    qint64 maxBytes = 0;
    qint64 received = 0;
    bool tooLarge = false;
    bool writeFailed = false;
    // The targets are optional and borrowed: WriteBody feeds each one that is set, so a download
    // can be saved and hashed in one pass.
    QByteArray* memory = nullptr;
    QSaveFile* file = nullptr;
    QCryptographicHash* hash = nullptr;
    QByteArray statusLine;   // of the last response (after redirects)
    QByteArray contentType;  // of the last response
};

// curl calls this for each piece of the body. Returning anything but the piece's length makes curl
// stop with a write error, so the flags record the real cause for Perform.
size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t len = size * count;
    // Tested before anything is stored, and the limit itself is allowed: with 900 of 1000 bytes
    // received, a piece of 100 is taken and one of 101 refused.
    if (t->received + qint64(len) > t->maxBytes) {
        t->tooLarge = true;
        return 0;  // aborts the transfer
    }
    t->received += qint64(len);
    if (t->memory) t->memory->append(data, qsizetype(len));
    if (t->hash) t->hash->addData(QByteArrayView(data, qsizetype(len)));
    if (t->file && t->file->write(data, qint64(len)) != qint64(len)) {
        t->writeFailed = true;
        return 0;
    }
    return len;
}

// curl hands over one header line at a time, for each response of a redirect chain. It must get
// the full length back even for lines that are ignored, or it ends the transfer.
size_t WriteHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t len = size * count;
    const QByteArray line = QByteArray(data, qsizetype(len)).trimmed();
    // A status line opens a new response, so the content type of a redirect must not carry over to
    // the final answer.
    if (line.startsWith("HTTP/")) {
        t->statusLine = line;
        t->contentType.clear();
    } else if (line.toLower().startsWith("content-type:")) {
        // 13 is the length of "content-type:"; the test ignores letter case, but the value is kept
        // as sent.
        t->contentType = line.mid(13).trimmed();
    }
    return len;
}

QString DisplayUrl(const QString& url) {
    QUrl u(url);
    if (!u.isValid()) return url;
    // Removes user name and password, as the result goes into messages shown to the user.
    u.setUserInfo({});
    return u.toString();
}

QString TooLargeText(qint64 maxBytes) {
    return QString("Odpowiedź serwera przekracza dopuszczalny rozmiar %1 bajtów").arg(maxBytes);
}

// The transport's failure in the program's language; the library's own English text never reaches
// the user.
QString CurlFailureText(CURLcode rc) {
    // Codes with the same meaning for the user share a text. The size limit has no case here
    // because Perform reports it first.
    switch (rc) {
        case CURLE_COULDNT_RESOLVE_HOST:
            return "Nie można odnaleźć serwera (sprawdź adres i połączenie z internetem)";
        case CURLE_COULDNT_RESOLVE_PROXY:
            return "Nie można odnaleźć serwera pośredniczącego (proxy)";
        case CURLE_COULDNT_CONNECT:
            return "Nie można połączyć się z serwerem";
        case CURLE_OPERATION_TIMEDOUT:
            return "Przekroczono czas oczekiwania na odpowiedź serwera";
        case CURLE_TOO_MANY_REDIRECTS:
            return "Zbyt wiele przekierowań";
        // Also reached when a redirect leads to a scheme that Perform does not allow for it.
        case CURLE_UNSUPPORTED_PROTOCOL:
            return "Niedozwolony adres: tylko http i https, a po adresie https tylko https";
        case CURLE_URL_MALFORMAT:
            return "Niepoprawny adres";
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
            return "Nie można potwierdzić tożsamości serwera (certyfikat jest niepoprawny)";
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
        case CURLE_USE_SSL_FAILED:
            return "Nie można nawiązać bezpiecznego połączenia (SSL/TLS) z serwerem";
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
            return "Połączenie z serwerem zostało przerwane";
        case CURLE_PARTIAL_FILE:
            return "Odpowiedź serwera jest niepełna";
        case CURLE_BAD_CONTENT_ENCODING:
            return "Niepoprawnie zakodowana odpowiedź serwera";
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
            return "Niezrozumiała odpowiedź serwera";
        case CURLE_LOGIN_DENIED:
        case CURLE_REMOTE_ACCESS_DENIED:
            return "Serwer odmówił dostępu";
        case CURLE_OUT_OF_MEMORY:
            return "Za mało pamięci do pobrania danych";
        // Perform looks at the Transfer's flags first, so this text is left for write errors they
        // do not explain.
        case CURLE_WRITE_ERROR:
            return "Nie można zapisać pobranych danych";
        default:
            // The number is kept so that a rare failure can still be looked up.
            return QString("Błąd połączenia z serwerem (kod %1)").arg(int(rc));
    }
}

// Runs one request with the common guards; setup adds what the request needs on top.
bool Perform(const QString& url, Transfer& t, const HttpOptions& o, QString* error,
             const std::function<void(CURL*, curl_slist**)>& setup = {}) {
    // Lets each early exit set the message and return false in one statement; error may be null.
    auto fail = [&](const QString& text) {
        if (error) *error = text;
        return false;
    };
    const QUrl parsed(url.trimmed());
    const QString scheme = parsed.scheme().toLower();
    // A foreign scheme gets its own message before the general test, which then covers a missing
    // scheme, a missing host and text that is no address.
    if (!scheme.isEmpty() && scheme != "http" && scheme != "https")
        return fail("Nieobsługiwany adres (tylko http i https): " + DisplayUrl(url));
    if (!parsed.isValid() || scheme.isEmpty() || parsed.host().isEmpty())
        return fail("Niepoprawny adres: " + DisplayUrl(url));

    EnsureCurlInitialised();
    CURL* c = curl_easy_init();
    if (!c) return fail("Nie można uruchomić klienta HTTP");
    curl_slist* headers = nullptr;
    // The encoded form is plain ASCII, with spaces and national letters escaped, as curl expects.
    const QByteArray encodedUrl = parsed.toEncoded();
    t.maxBytes = o.maxBytes;

    curl_easy_setopt(c, CURLOPT_URL, encodedUrl.constData());
    // Limits curl itself to the same schemes as the check above.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect never downgrades: from an https address only to https.
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, scheme == "https" ? "https" : "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, long(o.maxRedirects));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(o.connectTimeoutMs));
    // Covers the whole request including connecting and all redirects, so a large download needs a
    // longer value than the connect timeout alone suggests.
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(o.timeoutMs));
    // Keeps curl from using signals for its timeouts, which would disturb a program with several
    // threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // Checks that the certificate comes from a trusted issuer; the next option, with 2, that it
    // was issued for this host.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    // Lets curl refuse a response by its announced length; WriteBody's own count covers those that
    // announce none.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(o.maxBytes));
    curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(c, CURLOPT_USERAGENT, "Trovela/1.0");
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, WriteHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
    // Comes after the common options, so a request can add to or replace them. The list is passed
    // by address because appending the first header creates it.
    if (setup) setup(c, &headers);
    // curl keeps the pointer and does not copy the list, so it may be freed only after the
    // transfer.
    if (headers) curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);

    const CURLcode rc = curl_easy_perform(c);
    long status = 0;
    // Has to be read before the cleanup below, which destroys the handle together with its
    // results.
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(c);
    curl_slist_free_all(headers);

    // The flags come before rc: a body stopped by WriteBody also ends with a curl write error,
    // whose general text would hide the cause.
    if (t.tooLarge || rc == CURLE_FILESIZE_EXCEEDED) return fail(TooLargeText(o.maxBytes));
    if (t.writeFailed)
        return fail("Nie można zapisać pliku " + (t.file ? t.file->fileName() : QString()) + ": " +
                    (t.file ? t.file->errorString() : QString()));
    if (rc != CURLE_OK) return fail(CurlFailureText(rc));
    // curl counts a 404 as a completed transfer, so the status needs its own test. By now the body
    // of the error answer has already reached the Transfer's targets.
    if (status < 200 || status >= 300) {  // an error, or a redirect that led nowhere
        // Shows the server's own line, such as "HTTP/1.1 404 Not Found", or just the number when
        // none was seen.
        return fail(t.statusLine.isEmpty() ? QString("HTTP %1").arg(status)
                                           : QString::fromLatin1(t.statusLine));
    }
    return true;
}

// Uses the charset named in the content type, quoted or not: charset="iso-8859-2" gives
// iso-8859-2. Without one, or with a name Qt does not know, the bytes are read as UTF-8.
QString DecodeText(const QByteArray& bytes, const QByteArray& contentType) {
    static const QRegularExpression charsetRe(R"(charset\s*=\s*"?([^";\s]+))",
                                              QRegularExpression::CaseInsensitiveOption);
    const auto m = charsetRe.match(QString::fromLatin1(contentType));
    if (m.hasMatch()) {
        QStringDecoder decoder(m.captured(1).toLatin1().constData());
        if (decoder.isValid()) return decoder.decode(bytes);
    }
    return QString::fromUtf8(bytes);
}

// A name in a form-data header: quotes and line breaks escaped as browsers do.
QByteArray FormName(const QString& name) {
    // A bare quote would end the quoted name early, and a line break would start a new header line
    // inside the part.
    QByteArray b = name.toUtf8();
    b.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return b;
}

}  // namespace

// The body is collected aside and handed over on success, so a failed request leaves the caller's
// array unchanged.
bool HttpGet(const QString& url, QByteArray* body, QString* error, const HttpOptions& options) {
    QByteArray data;
    Transfer t;
    t.memory = &data;
    if (!Perform(url, t, options, error)) return false;
    if (body) *body = std::move(data);
    if (error) error->clear();
    return true;
}

// Streams the body to disk and hashes it on the way. The target appears or changes only at commit,
// so an older file survives a failed request or a wrong checksum. An empty expectedSha256 skips
// the comparison.
bool HttpDownloadToFile(const QString& url, const QString& filePath, QString* error,
                        const HttpOptions& options, const QString& expectedSha256) {
    auto fail = [&](const QString& text) {
        if (error) *error = text;
        return false;
    };
    // Lower case, to match what toHex produces; surrounding spaces are dropped as well.
    const QString expected = expectedSha256.trimmed().toLower();
    static const QRegularExpression hex64("^[0-9a-f]{64}$");
    // Refused before any folder or file is made and before the network is used.
    if (!expected.isEmpty() && !hex64.match(expected).hasMatch())
        return fail("Niepoprawna suma kontrolna SHA-256: " + expectedSha256);

    // Missing folders are created first; if that fails, opening the file below reports it.
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    // Writes to a temporary file that takes the target's name at commit.
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly))
        return fail("Nie można utworzyć pliku " + filePath + ": " + file.errorString());
    QCryptographicHash hash(QCryptographicHash::Sha256);
    Transfer t;
    t.file = &file;
    t.hash = &hash;
    if (!Perform(url, t, options, error)) {
        file.cancelWriting();
        return false;
    }
    // The hash covers the same bytes that WriteBody sent to the file, so the file need not be read
    // again.
    if (!expected.isEmpty() && QString::fromLatin1(hash.result().toHex()) != expected) {
        file.cancelWriting();
        return fail("Suma kontrolna pobranego pliku jest niezgodna z oczekiwaną (" +
                    DisplayUrl(url) + ")");
    }
    if (!file.commit())
        return fail("Nie można zapisać pliku " + filePath + ": " + file.errorString());
    if (error) error->clear();
    return true;
}

// Builds the whole body in memory, fields first and then files, each pair matched by index. The
// outputs are set on success alone. The boundary is handed back because the request header has to
// name the very one used here.
bool BuildMultipartFormData(const QStringList& fieldNames, const QStringList& fieldValues,
                            const QStringList& fileFieldNames, const QStringList& filePaths,
                            QByteArray* body, QByteArray* boundary, QString* error) {
    auto fail = [&](const QString& text) {
        if (error) *error = text;
        return false;
    };
    // Uneven lists are refused up front, since the loops below index both lists by the length of
    // one.
    if (fieldNames.size() != fieldValues.size())
        return fail("Liczba nazw pól formularza różni się od liczby ich wartości");
    if (fileFieldNames.size() != filePaths.size())
        return fail("Liczba nazw pól plików różni się od liczby plików");

    struct Part {
        QByteArray head;
        QByteArray content;
    };
    std::vector<Part> parts;
    for (qsizetype i = 0; i < fieldNames.size(); ++i) {
        parts.push_back(
            {"Content-Disposition: form-data; name=\"" + FormName(fieldNames[i]) + "\"\r\n\r\n",
             fieldValues[i].toUtf8()});
    }
    for (qsizetype i = 0; i < filePaths.size(); ++i) {
        QFile f(filePaths[i]);
        if (!f.exists()) return fail("Nie znaleziono pliku " + filePaths[i]);
        if (!f.open(QIODevice::ReadOnly))
            return fail("Nie można odczytać pliku " + filePaths[i] + ": " + f.errorString());
        const QString name = QFileInfo(filePaths[i]).fileName();
        // Only the file's name is sent, without its folder, and its content type is chosen from
        // that name.
        parts.push_back({"Content-Disposition: form-data; name=\"" + FormName(fileFieldNames[i]) +
                             "\"; filename=\"" + FormName(name) + "\"\r\nContent-Type: " +
                             ContentTypeForFile(name).toLatin1() + "\r\n\r\n",
                         f.readAll()});
    }

    // The usual boundary, made longer in the unlikely case that a part contains it.
    QByteArray b = kFormBoundary;
    // Looks through heads as well as contents, since a boundary found anywhere inside a part would
    // cut it in two. Digits are added until no part contains the candidate.
    auto occurs = [&](const QByteArray& candidate) {
        for (const Part& p : parts)
            if (p.content.contains(candidate) || p.head.contains(candidate)) return true;
        return false;
    };
    while (occurs(b)) b += QByteArray::number(QRandomGenerator::global()->bounded(10));

    // With boundary X and one part, the result is "--X", the head, the content and then "--X--",
    // each delimiter on its own line. The closing one is written even when there are no parts.
    QByteArray out;
    for (const Part& p : parts) out += "--" + b + "\r\n" + p.head + p.content + "\r\n";
    out += "--" + b + "--\r\n";
    if (body) *body = std::move(out);
    if (boundary) *boundary = b;
    return true;
}

bool UploadFilesHttpPost(const QString& url, QString* reply, const QStringList& fieldNames,
                         const QStringList& fieldValues, const QStringList& fileFieldNames,
                         const QStringList& filePaths, QString* error, const HttpOptions& options) {
    if (reply) reply->clear();
    QByteArray body, boundary;
    // A list mismatch or an unreadable file ends here with error set and nothing sent.
    if (!BuildMultipartFormData(fieldNames, fieldValues, fileFieldNames, filePaths, &body,
                                &boundary, error))
        return false;
    QByteArray answer;
    Transfer t;
    t.memory = &answer;
    const QByteArray contentType = "Content-Type: multipart/form-data; boundary=" + boundary;
    const bool ok = Perform(url, t, options, error, [&](CURL* c, curl_slist** headers) {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        // curl does not copy this data, so body has to stay unchanged until Perform returns.
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.constData());
        // The size is given because file contents may hold zero bytes, at which curl would
        // otherwise take the body to end.
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
        *headers = curl_slist_append(*headers, contentType.constData());
        *headers = curl_slist_append(*headers, "Expect:");  // no 100-continue round trip
    });
    // Filled on failure too, so the caller can read what the server said along with an error
    // status; it is empty when nothing arrived.
    if (reply) *reply = DecodeText(answer, t.contentType);
    if (ok && error) error->clear();
    return ok;
}

}  // namespace trovela
