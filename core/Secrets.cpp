/*
 * Encrypts passwords that must be read back and hashes those that only need checking, both with
 * OpenSSL. StorePassword and ReadPassword take the key from SecretKey, which reads the key file or
 * makes it, and pass the bytes through Encrypt or Decrypt; nonce, cipher text and tag travel as
 * one blob behind a text marker. HashPassword and VerifyPassword need no key file, because the
 * salt and the iteration count stand in the hash text that ParseHash takes apart. Inner failures
 * are empty optionals, which callers see as an empty text or false.
 */
#include "core/Secrets.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>

#include "core/Paths.h"

namespace trovela {

namespace {

constexpr char kStoredMarker[] = "TRVENC1:";
constexpr char kHashScheme[] = "pbkdf2-sha256";
constexpr int kKeyBytes = 32;
constexpr int kNonceBytes = 12;
constexpr int kTagBytes = 16;
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
constexpr int kMinIterations = 1000;
constexpr int kMaxIterations = 10000000;

const auto kB64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

QString KeyFilePath() { return QDir(ConfigFolder()).filePath(QStringLiteral("secret.key")); }

std::optional<QByteArray> ReadKeyFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    // One byte more than a key is asked for, so a longer file shows up as 33 bytes and is refused
    // just like a shorter one.
    const QByteArray key = f.read(kKeyBytes + 1);
    f.close();
    if (key.size() != kKeyBytes) return std::nullopt;
    // A key file that others could read is made private again.
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    if (f.permissions() & others)
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return key;
}

// Makes the key file: a private temporary file, then a hard link to the final name, so that a
// reader never sees half a key and two programs starting at once agree on one key.
std::optional<QByteArray> CreateKeyFile(const QString& path) {
    QByteArray key(kKeyBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), kKeyBytes) != 1)
        return std::nullopt;
    QByteArray tmp = QFile::encodeName(path) + ".XXXXXX";
    const int fd = mkstemp(tmp.data());  // created with mode 0600
    if (fd < 0) return std::nullopt;
    fchmod(fd, S_IRUSR | S_IWUSR);
    bool written = ::write(fd, key.constData(), size_t(key.size())) == key.size();
    // The bytes have to reach the disk before the link below gives them their final name; after a
    // short write or a failed fsync no link is made.
    written = fsync(fd) == 0 && written;
    ::close(fd);
    std::optional<QByteArray> result;
    if (written) {
        // Unlike a rename, link does not replace an existing name. With EEXIST another program's
        // key already stands there, and that key is read back in place of the one made here.
        if (::link(tmp.constData(), QFile::encodeName(path).constData()) == 0)
            result = key;
        else if (errno == EEXIST)
            result = ReadKeyFile(path);
    }
    ::unlink(tmp.constData());
    OPENSSL_cleanse(key.data(), size_t(key.size()));
    return result;
}

// The key of the configuration folder in use, read afresh each time (it is a small file, and the
// folder can change: tests give each run its own).
std::optional<QByteArray> SecretKey() {
    static QMutex mutex;
    QMutexLocker lock(&mutex);
    const QString path = KeyFilePath();
    std::optional<QByteArray> key = ReadKeyFile(path);
    // A key is made only where no file stands. A file that exists but cannot be read, or has the
    // wrong length, is left as it is: a new key would make the passwords stored under the old one
    // unreadable.
    if (!key && !QFile::exists(path)) key = CreateKeyFile(path);
    if (!key) qWarning("The secret key file %s cannot be read", qPrintable(path));
    return key;
}

struct CipherCtx {
    EVP_CIPHER_CTX* p = EVP_CIPHER_CTX_new();
    ~CipherCtx() { EVP_CIPHER_CTX_free(p); }
};

const QByteArray& Aad() {
    // The marker is authenticated together with the cipher text without being encrypted. Encrypt
    // and Decrypt must pass the same bytes here, or the tag check fails.
    static const QByteArray aad(kStoredMarker);
    return aad;
}

std::optional<QByteArray> Encrypt(const QByteArray& key, const QByteArray& plain) {
    // GCM must not meet the same nonce twice under one key, hence a fresh random one for each
    // call. The same password therefore gives a different stored text each time.
    QByteArray nonce(kNonceBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), kNonceBytes) != 1)
        return std::nullopt;
    CipherCtx ctx;
    auto* k = reinterpret_cast<const unsigned char*>(key.constData());
    auto* n = reinterpret_cast<const unsigned char*>(nonce.constData());
    QByteArray out(plain.size() + kTagBytes, '\0');
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    int len = 0, total = 0;
    if (!ctx.p || EVP_EncryptInit_ex(ctx.p, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.p, EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1 ||
        EVP_EncryptInit_ex(ctx.p, nullptr, nullptr, k, n) != 1 ||
        EVP_EncryptUpdate(ctx.p, nullptr, &len,
                          reinterpret_cast<const unsigned char*>(Aad().constData()),
                          int(Aad().size())) != 1 ||
        EVP_EncryptUpdate(ctx.p, o, &len, reinterpret_cast<const unsigned char*>(plain.constData()),
                          int(plain.size())) != 1)
        return std::nullopt;
    total = len;
    if (EVP_EncryptFinal_ex(ctx.p, o + total, &len) != 1) return std::nullopt;
    total += len;
    if (EVP_CIPHER_CTX_ctrl(ctx.p, EVP_CTRL_GCM_GET_TAG, kTagBytes, o + total) != 1)
        return std::nullopt;
    out.resize(total + kTagBytes);
    // The layout Decrypt cuts apart again: a password of 8 bytes gives 12 of nonce, 8 of cipher
    // text and 16 of tag, 36 in all.
    return nonce + out;
}

std::optional<QByteArray> Decrypt(const QByteArray& key, const QByteArray& blob) {
    if (blob.size() < kNonceBytes + kTagBytes) return std::nullopt;
    const QByteArray nonce = blob.left(kNonceBytes);
    const QByteArray cipher = blob.mid(kNonceBytes, blob.size() - kNonceBytes - kTagBytes);
    QByteArray tag = blob.right(kTagBytes);
    CipherCtx ctx;
    // The spare byte keeps the buffer from being empty when the cipher text has no bytes; resize
    // takes it off at the end.
    QByteArray plain(cipher.size() + 1, '\0');
    auto* p = reinterpret_cast<unsigned char*>(plain.data());
    int len = 0, total = 0;
    if (!ctx.p || EVP_DecryptInit_ex(ctx.p, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.p, EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1 ||
        EVP_DecryptInit_ex(ctx.p, nullptr, nullptr,
                           reinterpret_cast<const unsigned char*>(key.constData()),
                           reinterpret_cast<const unsigned char*>(nonce.constData())) != 1 ||
        EVP_DecryptUpdate(ctx.p, nullptr, &len,
                          reinterpret_cast<const unsigned char*>(Aad().constData()),
                          int(Aad().size())) != 1 ||
        EVP_DecryptUpdate(ctx.p, p, &len,
                          reinterpret_cast<const unsigned char*>(cipher.constData()),
                          int(cipher.size())) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.p, EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) != 1)
        return std::nullopt;
    total = len;
    // Only this last step compares the tag. What was decrypted before it is still unproven, so on
    // a mismatch the bytes are wiped and nothing is returned.
    if (EVP_DecryptFinal_ex(ctx.p, p + total, &len) != 1) {
        OPENSSL_cleanse(plain.data(), size_t(plain.size()));
        return std::nullopt;
    }
    total += len;
    plain.resize(total);
    return plain;
}

// The encrypted bytes of a stored form, or nothing when the text is not in that form.
std::optional<QByteArray> StoredBlob(const QString& text) {
    if (!text.startsWith(QLatin1String(kStoredMarker))) return std::nullopt;
    // sizeof counts the literal's closing zero as well, hence one less for the marker's length.
    const QByteArray body = text.mid(int(sizeof kStoredMarker) - 1).toLatin1();
    auto decoded =
        QByteArray::fromBase64Encoding(body, kB64Url | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() < kNonceBytes + kTagBytes) return std::nullopt;
    return decoded.decoded;
}

struct ParsedHash {
    int iterations = 0;
    QByteArray salt, hash;
};

std::optional<ParsedHash> ParseHash(const QString& text) {
    const QStringList parts = text.split('$');
    if (parts.size() != 4 || parts.at(0) != QLatin1String(kHashScheme)) return std::nullopt;
    ParsedHash h;
    bool ok = false;
    h.iterations = parts.at(1).toInt(&ok);
    // The bounds keep a stored text from asking for a trivial or an endless computation.
    // HashPassword clamps to the same ones, so a hash it makes stays readable here.
    if (!ok || h.iterations < kMinIterations || h.iterations > kMaxIterations) return std::nullopt;
    const auto opts = QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors;
    auto salt = QByteArray::fromBase64Encoding(parts.at(2).toLatin1(), opts);
    auto hash = QByteArray::fromBase64Encoding(parts.at(3).toLatin1(), opts);
    if (!salt || !hash || salt.decoded.size() < 8 || hash.decoded.size() < 16) return std::nullopt;
    h.salt = salt.decoded;
    h.hash = hash.decoded;
    return h;
}

QByteArray Pbkdf2(const QString& password, const QByteArray& salt, int iterations, int bytes) {
    QByteArray pass = password.toUtf8();
    QByteArray out(bytes, '\0');
    const int rc = PKCS5_PBKDF2_HMAC(pass.constData(), int(pass.size()),
                                     reinterpret_cast<const unsigned char*>(salt.constData()),
                                     int(salt.size()), iterations, EVP_sha256(), bytes,
                                     reinterpret_cast<unsigned char*>(out.data()));
    // The UTF-8 copy of the password is wiped whether or not the derivation worked; a failure is
    // told by an empty array, which both callers check.
    OPENSSL_cleanse(pass.data(), size_t(pass.size()));
    return rc == 1 ? out : QByteArray();
}

}  // namespace

QString StorePassword(const QString& password) {
    if (password.isEmpty()) return {};
    const auto key = SecretKey();
    if (!key) return {};
    QByteArray plain = password.toUtf8();
    const auto blob = Encrypt(*key, plain);
    OPENSSL_cleanse(plain.data(), size_t(plain.size()));
    if (!blob) return {};
    return QLatin1String(kStoredMarker) + QString::fromLatin1(blob->toBase64(kB64Url));
}

QString ReadPassword(const QString& stored) {
    const auto blob = StoredBlob(stored);
    if (!blob) return stored;
    const auto key = SecretKey();
    if (!key) return {};
    auto plain = Decrypt(*key, *blob);
    if (!plain) return {};
    const QString password = QString::fromUtf8(*plain);
    OPENSSL_cleanse(plain->data(), size_t(plain->size()));
    return password;
}

bool IsStoredPassword(const QString& text) { return StoredBlob(text).has_value(); }

QString HashPassword(const QString& password, int iterations) {
    iterations = std::clamp(iterations, kMinIterations, kMaxIterations);
    QByteArray salt(kSaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), kSaltBytes) != 1) return {};
    const QByteArray hash = Pbkdf2(password, salt, iterations, kHashBytes);
    if (hash.isEmpty()) return {};
    return QStringLiteral("%1$%2$%3$%4")
        .arg(QLatin1String(kHashScheme))
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(hash.toBase64()));
}

bool VerifyPassword(const QString& password, const QString& stored) {
    const auto h = ParseHash(stored);
    if (!h) return false;
    // Derived with the salt, count and length found in the stored text, so hashes made with
    // another iteration count still verify after the default changes.
    const QByteArray hash = Pbkdf2(password, h->salt, h->iterations, int(h->hash.size()));
    // CRYPTO_memcmp takes the same time wherever the first difference lies; it needs equal
    // lengths, which are compared first.
    return hash.size() == h->hash.size() &&
           CRYPTO_memcmp(hash.constData(), h->hash.constData(), size_t(hash.size())) == 0;
}

bool IsPasswordHash(const QString& text) { return ParseHash(text).has_value(); }

}  // namespace trovela
