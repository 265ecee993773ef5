#pragma once
// Secrets at rest.
//
// Passwords that must be read back (database, mail and shop accounts kept in Param.ini or in the
// firm's settings) are encrypted with AES-256-GCM under a key kept in the file "secret.key" of the
// configuration folder, readable by the user only (0600) and made on first use. The stored form is
// printable: "TRVENC1:" followed by base64url of the nonce, the cipher text and the tag.
//
// Log-in passwords are never stored in a readable form: HashPassword gives a salted
// PBKDF2-SHA256 hash with its iteration count, and VerifyPassword checks a typed password against
// it.
#include <QString>

namespace trovela {

// The stored form of a password; an empty password stays empty. Answers "" when no key can be
// made or read (the configuration folder is not writable): nothing is ever stored in the clear.
QString StorePassword(const QString& password);
// The password of a stored form. A text that is not in the stored form (an older file holding the
// plain password) comes back unchanged; a stored form that does not decrypt under this key (an
// altered text, a file from another account or machine) gives "".
QString ReadPassword(const QString& stored);
// True when the text is in the stored form of StorePassword.
bool IsStoredPassword(const QString& text);

// Iterations of new password hashes.
inline int PasswordHashIterations = 600000;

// "pbkdf2-sha256$<iterations>$<salt>$<hash>" (salt and hash in base64) of a log-in password, with
// a new random salt every time.
QString HashPassword(const QString& password, int iterations = PasswordHashIterations);
// True when the password gives the stored hash. A text that is not such a hash gives false.
bool VerifyPassword(const QString& password, const QString& stored);
// True when the text is a hash made by HashPassword.
bool IsPasswordHash(const QString& text);

}  // namespace trovela
