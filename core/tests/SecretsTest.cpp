// Secrets at rest: readable-back passwords under the user's key, and log-in password hashes.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/Paths.h"
#include "core/Secrets.h"

namespace trovela {
namespace {

// Each test gets a configuration folder of its own, so the key file is made afresh.
class SecretsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_ = qgetenv("TROVELA_HOME");
        ASSERT_TRUE(home_.isValid());
        qputenv("TROVELA_HOME", home_.path().toUtf8());
    }
    void TearDown() override { qputenv("TROVELA_HOME", saved_); }
    QString KeyFile() const { return QDir(ConfigFolder()).filePath("secret.key"); }

    QTemporaryDir home_;
    QByteArray saved_;
};

TEST_F(SecretsTest, StoredPasswordsReadBack) {
    for (const QString& password :
         {QString("x"), QString("tajne hasło 123"), QString::fromUtf8("Zażółć;=\"'$\\"),
          QString(300, QChar('a'))}) {
        const QString stored = StorePassword(password);
        EXPECT_TRUE(stored.startsWith("TRVENC1:"));
        if (password.size() > 3) {
            EXPECT_FALSE(stored.contains(password));
        }
        EXPECT_TRUE(IsStoredPassword(stored));
        EXPECT_EQ(ReadPassword(stored), password);
        // Printable, and safe as an ini value.
        for (QChar c : stored) EXPECT_TRUE(c.isLetterOrNumber() || QString(":-_").contains(c));
    }
    // The same password stored twice differs (a new nonce each time).
    EXPECT_NE(StorePassword("abc"), StorePassword("abc"));
    EXPECT_EQ(StorePassword(""), "");
}

TEST_F(SecretsTest, KeyFileIsPrivateAndMadeOnce) {
    ASSERT_FALSE(QFile::exists(KeyFile()));
    const QString stored = StorePassword("db-pass");
    ASSERT_TRUE(QFile::exists(KeyFile()));
    EXPECT_EQ(QFile(KeyFile()).permissions() &
                  ~(QFile::ReadUser | QFile::WriteUser | QFile::ReadOwner | QFile::WriteOwner),
              QFileDevice::Permissions());
    QFile f(KeyFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray key = f.readAll();
    f.close();
    EXPECT_EQ(key.size(), 32);
    StorePassword("another");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), key);
    f.close();
    EXPECT_EQ(ReadPassword(stored), "db-pass");
    // A key file that others could read is made private again.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    EXPECT_EQ(ReadPassword(StorePassword("p")), "p");
    EXPECT_FALSE(QFile(KeyFile()).permissions() & QFile::ReadOther);
}

TEST_F(SecretsTest, PlainTextsComeBackAndForeignFormsGiveNothing) {
    // Older ini files hold plain passwords.
    for (const char* plain : {"", "masterkey", "TRVENC1", "TRVENC1:", "TRVENC1:!!!", "TRVENC1:abc"})
        EXPECT_EQ(ReadPassword(plain), plain) << plain;
    QString stored = StorePassword("secret");
    // An altered text does not decrypt.
    QString altered = stored;
    altered[altered.size() - 5] = altered[altered.size() - 5] == 'A' ? 'B' : 'A';
    EXPECT_EQ(ReadPassword(altered), "");
    // Under another user's key (another configuration folder) nothing is read either.
    QTemporaryDir other;
    qputenv("TROVELA_HOME", other.path().toUtf8());
    EXPECT_EQ(ReadPassword(stored), "");
}

TEST(PasswordHash, VerifiesOnlyTheRightPassword) {
    const QString hash = HashPassword(QString::fromUtf8("Hasło!"), 1000);
    EXPECT_TRUE(hash.startsWith("pbkdf2-sha256$1000$"));
    EXPECT_TRUE(IsPasswordHash(hash));
    EXPECT_TRUE(VerifyPassword(QString::fromUtf8("Hasło!"), hash));
    EXPECT_FALSE(VerifyPassword(QString::fromUtf8("hasło!"), hash));
    EXPECT_FALSE(VerifyPassword("", hash));
    EXPECT_FALSE(hash.contains(QString::fromUtf8("Hasło")));
    // A new salt every time.
    EXPECT_NE(HashPassword("a", 1000), HashPassword("a", 1000));
    // An empty password is hashed and verified like any other.
    EXPECT_TRUE(VerifyPassword("", HashPassword("", 1000)));
    // The default count is used when none is given.
    EXPECT_TRUE(
        HashPassword("a").startsWith(QString("pbkdf2-sha256$%1$").arg(PasswordHashIterations)));
}

TEST(PasswordHash, MalformedStoredTextsNeverVerify) {
    const QString good = HashPassword("pw", 1000);
    const QStringList parts = good.split('$');
    for (const QString& bad : {QString(), QString("pw"), QString("pbkdf2-sha256$1000$$"),
                               QString("pbkdf2-sha1$1000$") + parts[2] + "$" + parts[3],
                               QString("pbkdf2-sha256$10$") + parts[2] + "$" + parts[3],
                               QString("pbkdf2-sha256$999999999$") + parts[2] + "$" + parts[3],
                               QString("pbkdf2-sha256$1000$") + parts[2] + "$" + parts[3] + "$x",
                               QString("pbkdf2-sha256$1000$***$") + parts[3]}) {
        EXPECT_FALSE(VerifyPassword("pw", bad)) << bad.toStdString();
        EXPECT_FALSE(IsPasswordHash(bad)) << bad.toStdString();
    }
}

}  // namespace
}  // namespace trovela
