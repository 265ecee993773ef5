#pragma once
// Outgoing mail: one MIME message (UTF-8 text, HTML and plain alternatives, base64 attachments)
// sent through the firm's SMTP account with libcurl. TLS is used whenever the server offers it; a
// log-in is never sent over an unencrypted connection unless the account allows it explicitly.
#include <QString>
#include <QStringList>

class QSqlRecord;

namespace trovela {

enum class MailSecurity {
    StartTlsIfOffered,  // plain SMTP upgraded with STARTTLS when the server offers it
    StartTlsRequired,   // refuse to send unless STARTTLS succeeds
    ImplicitTls,        // SMTP over TLS from the first byte (smtps, usually port 465)
};

// An SMTP account. The password is held in the clear only in memory, for the time of a send.
struct MailAccount {
    QString server;
    int port = 25;
    bool authenticate = true;  // log in with user and password (when a user is given)
    QString user;
    QString password;
    QString senderAddress;
    QString senderName;
    MailSecurity security = MailSecurity::StartTlsIfOffered;
    // With StartTlsIfOffered and a log-in: the user chose (after a warning) to send the password
    // even when the server offers no TLS. Without it such a server gets no password.
    bool allowPlainLogin = false;
    int connectTimeoutMs = 20000;
    int timeoutMs = 180000;  // the whole conversation, attachments included
};

// The result of a successful send.
inline const QString kMailOk = QStringLiteral("OK");
inline const QString kMailNoAddress = QStringLiteral("Brak adresu pod który ma być wysłany eMail");
inline const QString kMailNoTlsForLogin = QStringLiteral(
    "Serwer poczty nie oferuje szyfrowanego połączenia (STARTTLS): hasło nie zostało wysłane i "
    "eMail nie został wysłany. Wysyłanie hasła bez szyfrowania można włączyć w ustawieniach "
    "poczty (tylko dla serwera w zaufanej sieci).");

// The mail account of the open firm, read from its `firmy` row: server SeE, port PoE, log-in
// required AuE, user UzE, stored password HaE, sender address AdE (the firm's Mail when empty),
// secure connection SSLE ("T": TLS required; "P": TLS if offered, the log-in also without it;
// otherwise TLS if offered and no log-in without it; on port 465 implicit TLS), sender name Nazw.
// An account with an empty server when the firm's row is not found.
MailAccount FirmMailAccount();
MailAccount MailAccountFromFirmRecord(const QSqlRecord& firm);

// Splits a recipient list separated by ";" or "," into trimmed addresses, dropping empty items.
QStringList SplitMailAddresses(const QString& addresses);

// Sends one mail to the recipients (separated by ";"), with the subject, the body (HTML, or plain
// text with line breaks, which is sent as both) and the files named in attachments (separated by
// ";"). Answers kMailOk, or the error text: kMailNoAddress when no recipient is given, otherwise a
// text naming the missing file, the refused address or the server's answer.
QString SendMailWithAttachments(const MailAccount& account, const QString& addresses,
                                const QString& subject, const QString& body,
                                const QString& attachments);
// The same through the open firm's account.
QString SendMailWithAttachments(const QString& addresses, const QString& subject,
                                const QString& body, const QString& attachments);

// Content type of a file sent by mail or posted as a form file, chosen by its extension.
QString ContentTypeForFile(const QString& fileName);

}  // namespace trovela
