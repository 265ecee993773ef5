/*
 * Turns the update server's descriptor text into a checked structure and then fetches the file it
 * names. CheckVersion downloads the text, has ParseUpdateDescriptor validate it and stores the
 * result in Descriptor with HasDescriptor set. DownloadFile works from that stored state, so a
 * check that read a descriptor has to come first. Both start from a copy of Options with their own
 * byte limit, and both clear Error at the start. The file is written under a partial name and gets
 * its final name after the size and checksum tests.
 */
#include "shell/UpdateCheck.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include "core/Paths.h"
#include "shell/Tdane.h"

namespace trovela {

// ---- Versions ----------------------------------------------------------------------------------

bool ParseVersion(const QString& text, QList<int>* parts) {
    // At most nine digits per part keeps toInt in range: 999999999 still fits an int, ten digits
    // might not.
    static const QRegularExpression re(R"(^\d{1,9}(\.\d{1,9}){0,5}$)");
    const QString t = text.trimmed();
    if (!re.match(t).hasMatch()) return false;
    if (parts) {
        parts->clear();
        for (const QString& p : t.split('.')) parts->append(p.toInt());
    }
    return true;
}

int CompareVersions(const QString& a, const QString& b, bool* ok) {
    QList<int> x, y;
    const bool valid = ParseVersion(a, &x) && ParseVersion(b, &y);
    if (ok) *ok = valid;
    // The 0 here looks like "equal", so a caller that may hold a text that is no version has to
    // pass ok.
    if (!valid) return 0;
    const qsizetype n = std::max(x.size(), y.size());
    // A missing part counts as 0, so "1.2" and "1.2.0" give 0. For "0.10" and "0.9" the second
    // parts decide: 10 against 9 gives 1.
    for (qsizetype i = 0; i < n; ++i) {
        const int p = i < x.size() ? x[i] : 0;
        const int q = i < y.size() ? y[i] : 0;
        if (p != q) return p < q ? -1 : 1;
    }
    return 0;
}

// ---- The descriptor ----------------------------------------------------------------------------

bool ParseUpdateDescriptor(const QByteArray& text, const QString& descriptorUrl,
                           TUpdateDescriptor* out, QString* error) {
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    if (text.size() > MaxDescriptorSize) return fail("opis jest za długi");
    TUpdateDescriptor d;
    QSet<QString> seen;
    QStringList notes;
    QString file, size;
    const QStringList lines = QString::fromUtf8(text).split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith('#')) continue;
        const QString where = QString("wiersz %1: ").arg(i + 1);
        const qsizetype eq = line.indexOf('=');
        // Refuses a line without "=" (-1) and one with nothing before it (0). Only the first "="
        // splits, so a value may contain more of them, as in file=get?id=7.
        if (eq <= 0) return fail(where + "oczekiwano nazwa=wartość");
        const QString name = line.left(eq).trimmed().toLower();
        const QString value = line.mid(eq + 1).trimmed();
        if (name == "notes") {
            notes << value;
            continue;
        }
        // Unknown names leave before the duplicate test, so they may repeat without an error.
        if (name != "version" && name != "file" && name != "size" && name != "sha256") continue;
        if (seen.contains(name)) return fail(where + "pole " + name + " powtórzone");
        seen.insert(name);
        if (name == "version") {
            if (!ParseVersion(value)) return fail(where + "niepoprawny numer wersji " + value);
            d.version = value;
        } else if (name == "file") {
            file = value;
        } else if (name == "size") {
            size = value;
        } else {
            static const QRegularExpression hex64("^[0-9A-Fa-f]{64}$");
            if (!hex64.match(value).hasMatch())
                return fail(where + "suma SHA-256 musi mieć 64 cyfry szesnastkowe");
            // Lower case is needed because DownloadFile compares this text exactly with the output
            // of toHex, which is lower case.
            d.sha256 = value.toLower();
        }
    }
    for (const char* required : {"version", "file", "size", "sha256"})
        if (!seen.contains(QLatin1String(required)))
            return fail(QString("brak pola ") + required);

    bool sizeOk = false;
    d.size = size.toLongLong(&sizeOk);
    if (!sizeOk || d.size <= 0 || d.size > MaxUpdateFileSize)
        return fail("niepoprawny rozmiar pliku " + size);

    const QUrl base(descriptorUrl);
    const QUrl url = base.resolved(QUrl(file));
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != "http" && scheme != "https") || url.host().isEmpty())
        return fail("niepoprawny adres pliku " + file);
    d.fileUrl = url.toString();
    d.fileName = url.fileName();
    // An address ending in "/" has no file name, and a name with a leading dot is refused. An
    // empty result of ConfinedPath counts as a refusal too.
    if (d.fileName.isEmpty() || d.fileName.startsWith('.') ||
        ConfinedPath(DataPath("Aktualizacje"), d.fileName).isEmpty())
        return fail("niepoprawna nazwa pliku " + file);
    // The result is copied to the caller after the last check, so a failed parse leaves *out as it
    // was.
    d.notes = notes.join('\n');
    *out = d;
    if (error) error->clear();
    return true;
}

// ---- Places ------------------------------------------------------------------------------------

QString UpdateServerUrl() {
    const QString url = dane ? dane->Memo(UpdateServerSetting).trimmed() : QString();
    return url.isEmpty() ? QString::fromLatin1(DefaultUpdateServerUrl) : url;
}

QString UpdateServerUrlProblem(const QString& url) {
    const QUrl u(url.trimmed(), QUrl::StrictMode);
    const QString scheme = u.scheme().toLower();
    if (url.trimmed().isEmpty() || !u.isValid() || (scheme != "http" && scheme != "https") ||
        u.host().isEmpty())
        return "Podaj adres serwera aktualizacji (https://...)";
    return {};
}

QString UpdateDownloadFolder() { return EnsureDataFolder("Aktualizacje"); }

// ---- The web-update component ----------------------------------------------------------------

TWebUpdate::TWebUpdate() {
    // A check at start-up must not hold the program long when the server cannot be reached.
    Options.connectTimeoutMs = 8000;
    // Half an hour covers the whole file transfer; CheckVersion cuts its own copy to one minute.
    Options.timeoutMs = 30 * 60 * 1000;
}

TWebUpdate::Check TWebUpdate::CheckVersion(const QString& installedVersion) {
    // Cleared before the request, so that after a failed check DownloadFile answers NoDescriptor
    // instead of fetching the file of an earlier check.
    HasDescriptor = false;
    Descriptor = {};
    Error.clear();
    HttpOptions o = Options;
    o.maxBytes = MaxDescriptorSize;
    o.timeoutMs = std::min(o.timeoutMs, 60000);
    QByteArray body;
    if (!HttpGet(ServerUrl, &body, &Error, o)) return Check::ServerDown;
    TUpdateDescriptor d;
    if (!ParseUpdateDescriptor(body, ServerUrl, &d, &Error)) return Check::BadDescriptor;
    Descriptor = d;
    HasDescriptor = true;
    bool ok = false;
    const int c = CompareVersions(d.version, installedVersion, &ok);
    // The parser has already accepted d.version, so a false ok can only come from the installed
    // version's text.
    if (!ok || c > 0) return Check::Newer;
    return c == 0 ? Check::Same : Check::Older;
}

namespace {

// Hashes the file as a stream, without loading it whole. A file that cannot be read gives an empty
// text, which never equals the 64 digits of a descriptor and so ends as BadChecksum.
QString FileSha256(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    if (!h.addData(&f)) return {};
    return QString::fromLatin1(h.result().toHex());
}

}  // namespace

TWebUpdate::Download TWebUpdate::DownloadFile(const QString& folder, QString* savedPath) {
    Error.clear();
    ReceivedSize = 0;
    if (!HasDescriptor) return Download::NoDescriptor;
    const QString target = ConfinedPath(folder, Descriptor.fileName);
    const QString partial = ConfinedPath(folder, Descriptor.fileName + ".part");
    if (target.isEmpty() || partial.isEmpty()) {
        Error = "niepoprawna nazwa pliku " + Descriptor.fileName;
        return Download::Failed;
    }
    // A partial file left by an interrupted run must not mix with the new data.
    QFile::remove(partial);
    HttpOptions o = Options;
    o.maxBytes = Descriptor.size;
    if (!HttpDownloadToFile(Descriptor.fileUrl, partial, &Error, o)) {
        QFile::remove(partial);
        // The client refuses an answer above the limit with this text; the limit is the size the
        // descriptor names, so such an answer is a file of the wrong size.
        if (Error ==
            QString("Odpowiedź serwera przekracza dopuszczalny rozmiar %1 bajtów").arg(o.maxBytes)) {
            // The transfer was cut off at the limit, so the real size is unknown; -1 says so.
            ReceivedSize = -1;
            return Download::WrongSize;
        }
        return Download::Failed;
    }
    ReceivedSize = QFileInfo(partial).size();
    // The byte limit stops answers that are too long; this test catches the ones that are too
    // short.
    if (ReceivedSize != Descriptor.size) {
        QFile::remove(partial);
        return Download::WrongSize;
    }
    if (FileSha256(partial) != Descriptor.sha256) {
        QFile::remove(partial);
        return Download::BadChecksum;
    }
    // Set while the file still has its partial name, so the final name never appears with execute
    // permission.
    QFile::setPermissions(partial, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                       QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // QFile::rename does not overwrite an existing file, so an older one of this name has to go
    // first.
    if (QFile::exists(target) && !QFile::remove(target)) {
        QFile::remove(partial);
        Error = "nie można zastąpić pliku " + target;
        return Download::Failed;
    }
    if (!QFile::rename(partial, target)) {
        QFile::remove(partial);
        Error = "nie można zapisać pliku " + target;
        return Download::Failed;
    }
    if (savedPath) *savedPath = target;
    return Download::Saved;
}

}  // namespace trovela
