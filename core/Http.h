#pragma once
// HTTP client over libcurl: GET into memory, download into a file, multipart form posts. Every
// call follows redirects (HTTP and HTTPS only), has connect and total time-outs and a size limit,
// checks HTTPS certificates, and answers false with an error text on a network failure or an error
// status. No call ever asks the user anything.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace trovela {

struct HttpOptions {
    int connectTimeoutMs = 15000;
    int timeoutMs = 120000;        // the whole transfer
    qint64 maxBytes = 64LL << 20;  // a larger answer is refused
    int maxRedirects = 10;
};

// GET of a full address. On success *body holds the answer's bytes. On failure *error holds the
// reason: the transport's text for a network failure or time-out, the status line ("HTTP/1.1 404
// Not Found") for an error status, or the size refusal.
bool HttpGet(const QString& url, QByteArray* body, QString* error = nullptr,
             const HttpOptions& options = {});

// GET into a file, written atomically: the file is replaced only when the whole answer arrived
// and, with an expected SHA-256 (hex, any case), only when its checksum matches; otherwise the
// file is left as it was.
bool HttpDownloadToFile(const QString& url, const QString& filePath, QString* error = nullptr,
                        const HttpOptions& options = {}, const QString& expectedSha256 = {});

// The multipart/form-data boundary of form posts.
inline constexpr char kFormBoundary[] = "---------------------------123456789";

// Posts a multipart/form-data request: one part for each field name and value, then one part for
// each file (its file name and a content type chosen by its extension). *reply gets the page's
// text (decoded by its charset, UTF-8 by default), also when the server answered an error status.
bool UploadFilesHttpPost(const QString& url, QString* reply, const QStringList& fieldNames,
                         const QStringList& fieldValues, const QStringList& fileFieldNames,
                         const QStringList& filePaths, QString* error = nullptr,
                         const HttpOptions& options = {});

// The body UploadFilesHttpPost sends, and its boundary (kFormBoundary unless that text occurs in
// the content, when a longer one is used). Answers false with *error when a file cannot be read
// or the lists do not pair up.
bool BuildMultipartFormData(const QStringList& fieldNames, const QStringList& fieldValues,
                            const QStringList& fileFieldNames, const QStringList& filePaths,
                            QByteArray* body, QByteArray* boundary, QString* error);

// Initialises libcurl once for the process (thread-safe); every user of libcurl calls it first.
void EnsureCurlInitialised();

}  // namespace trovela
