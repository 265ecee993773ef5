// Client groups and customers to the shop.
#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QSqlQuery>

#include "core/CodePages.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/ExchangeMarks.h"
#include "core/Secrets.h"
#include "core/Values.h"
#include "database/Schema.h"
#include "exchange/shop/ShopDb.h"
#include "exchange/shop/ShopPasses.h"
#include "exchange/shop/ShopSettings.h"

namespace trovela {

namespace {

// Marks a stored value as a finished hash rather than a password. It stays in the klienci table
// and is cut off before the hash goes to the shop.
const QString kHashMark = QStringLiteral("PSMD5:");

// The count 4 is in 32-bit words, so it must cover the whole array: 4 x 4 = 16 bytes, which become
// 32 hex digits.
QString SecureKey() {
    QByteArray bytes(16, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), 4);
    return QString::fromLatin1(bytes.toHex());
}

struct ShopGroup {
    qint64 id;
    double reduction;
};

// The field order must match the braces in SendCustomers, which fills the rows by position. A
// customer of 0 means the client has no shop number yet.
struct ClientRow {
    QString id, mail, person, stored;
    double discount = 0;
    qint64 customer = 0;
};

}  // namespace

// The code page is part of the result: "ł" is hashed as one byte in Windows-1250, while UTF-8
// would give two bytes and another digest.
QString Md5Hex(const QString& text) {
    return QString::fromLatin1(
        QCryptographicHash::hash(ToWindows1250(text), QCryptographicHash::Md5).toHex());
}

// The key goes before the password. An empty password gives an empty result instead of a hash of
// the key alone, and SendCustomers relies on that to skip the client.
QString ShopPasswordHash(const QString& key, const QString& password) {
    if (password.isEmpty()) return {};
    return kHashMark + Md5Hex(key + password);
}

// Checks the mark and the length only, 6 + 32 = 38 characters, not that the rest are hex digits.
bool IsShopPasswordHash(const QString& stored) {
    return stored.startsWith(kHashMark) && stored.size() == kHashMark.size() + 32;
}

// Each client gets its own shop transaction. A failure put in r.error ends the pass, one put in
// r.problems skips that client, and clients committed earlier stay sent in both cases.
TShopPassResult SendCustomers(TShopDb& db, const TShopSettings& s, const ShopProgress& progress) {
    TShopPassResult r;
    if (!SpreadChangeMarks("klienci", 0, ChangeMarkIndexedBy("klienci"))) {
        r.error = LastExecError;
        return r;
    }
    // The rows are copied out so that the dataset is closed before the loop below updates the same
    // table.
    QList<ClientRow> clients;
    {
        TDataSet ds;
        if (!OpenQuery(ds, "SELECT ID, mail, Osoba, Hasl, Rab, nID FROM " + Tab("klienci") +
                               " WHERE iNET = 'T' AND Anul <> 'T' AND " +
                               PendingForExchange(ExchangeKind::Shop) +
                               " AND mail <> '' AND mail IS NOT NULL ORDER BY ID")) {
            r.error = LastExecError;
            return r;
        }
        for (; !ds.Eof(); ds.Next())
            clients.append({ds.Str("ID"), ds.Str("mail"), ds.Str("Osoba"), ds.Str("Hasl"),
                            ds.Float("Rab"), VariantToInt(ds.Field("nID"))});
    }
    if (clients.isEmpty()) return r;
    // Checked after the empty list, so a pass with nothing to send succeeds without a key.
    if (s.key.isEmpty()) {
        r.error = "Aby wysłać klientów należy wypełnić Klucz generowania hasła";
        return r;
    }
    const int lang = VariantToInt(s.languageId);
    QList<ShopGroup> groups;
    {
        QSqlQuery q;
        if (!db.Query(q,
                      "SELECT g.id_group, g.reduction FROM `" + db.T("group") +
                          "` g INNER JOIN " + db.T("group_lang") +
                          " gl ON gl.id_group = g.id_group AND gl.id_lang = ? ORDER BY g.id_group",
                      {lang})) {
            r.error = db.LastError;
            return r;
        }
        while (q.next()) groups.append({q.value(0).toLongLong(), q.value(1).toDouble()});
    }
    const QString now = ShopNow();
    int done = 0;
    for (const ClientRow& c : clients) {
        // Skipped clients count too. With four clients and the second skipped, progress gets 25,
        // 75 and 100.
        ++done;
        QString hash;
        // A hash can't be turned back into the password, so it is sent as it stands, even if the
        // key has changed since.
        if (IsShopPasswordHash(c.stored)) {
            hash = c.stored;
        } else {
            hash = ShopPasswordHash(s.key, ReadPassword(c.stored));
        }
        if (hash.isEmpty()) {
            r.problems << c.mail + ": brak hasła klienta";
            continue;
        }
        const QString passwd = hash.mid(kHashMark.size());
        // No person's name is an empty last name: the shop's column takes no NULL.
        const QString email = c.mail.left(128),
                      lastname = c.person.isNull() ? QStringLiteral("") : c.person.left(32);
        // A number whose customer is gone from the shop counts as not existing, so the client is
        // created again under a new number.
        const bool exists = c.customer > 0 &&
                            db.Value("SELECT id_customer FROM " + db.T("customer") +
                                         " WHERE id_customer = ?",
                                     {c.customer})
                                .isValid();
        if (!db.LastError.isEmpty() || !db.Begin()) {
            r.error = db.LastError;
            return r;
        }
        qint64 number = c.customer;
        bool ok = true;
        if (!exists) {
            number = db.Insert("INSERT INTO " + db.T("customer") +
                                   " (id_gender, secure_key, email, passwd, last_passwd_gen,"
                                   " lastname, newsletter, optin, firstname, active, deleted,"
                                   " date_add, date_upd) VALUES (1, ?, ?, ?, ?, ?, 0, 0, '', 1, 0, ?, ?)",
                               {SecureKey(), email, passwd, now, lastname, now, now});
            ok = number > 0;
            // Both sides are rounded to two places before comparing, so 5.001 matches a group of
            // 5. A discount that rounds to 0 keeps group 1.
            const double discount = RoundTo(2, c.discount);
            qint64 group = 1;
            if (ok && discount > 0) {
                // Zero means no match yet. If several groups share the reduction, the one with the
                // highest id wins, as the list is ordered by id.
                group = 0;
                for (const ShopGroup& g : groups)
                    if (RoundTo(2, g.reduction) == discount) group = g.id;
                if (group == 0) {
                    group = db.Insert("INSERT INTO `" + db.T("group") +
                                          "` (reduction, price_display_method, date_add, date_upd)"
                                          " VALUES (?, 0, ?, ?)",
                                      {discount, now, now});
                    // The group needs this name row, because the query that loads groups joins on
                    // it. The discount itself serves as the name.
                    ok = group > 0 &&
                         db.Exec("INSERT INTO " + db.T("group_lang") +
                                     " (id_group, id_lang, name) VALUES (?, ?, ?)",
                                 {group, lang, VariantToSqlNumber(discount)});
                }
            }
            ok = ok && db.Exec("INSERT INTO " + db.T("customer_group") +
                                   " (id_customer, id_group) VALUES (?, ?)",
                               {number, group});
        } else {
            // An existing customer's group is left alone: the discount is used only on creation.
            ok = db.Exec("UPDATE " + db.T("customer") +
                             " SET email = ?, passwd = ?, lastname = ?, date_upd = ?"
                             " WHERE id_customer = ?",
                         {email, passwd, lastname, now, c.customer});
        }
        if (!ok) {
            r.problems << c.mail + ": " + db.LastError;
            db.Rollback();
            continue;
        }
        // Writing the hash back replaces the plain password, so later passes reuse it.
        Row row{{"nID", number},
                {"DataL", now},
                {"Hasl", hash},
                {ExchangeMarkColumn(ExchangeKind::Shop), QString("N")}};
        // Stored only while the client still has the number the pass read: another station that
        // sent the client meanwhile keeps its account, and this station's is rolled back.
        if (UpdateRows("klienci", row, "ID = ? AND COALESCE(nID, 0) = ?", {c.id, c.customer}) != 1) {
            r.error = LastExecError;
            db.Rollback();
            return r;
        }
        // No row matched, so the client is neither counted nor reported as a problem.
        if (LastRowsAffected() == 0) {
            db.Rollback();
            continue;
        }
        if (!ExecSql("UPDATE " + Tab("klienci") + " SET Wers = 1 WHERE ID = ? AND Wers = 0", {c.id})) {
            r.error = LastExecError;
            db.Rollback();
            return r;
        }
        if (!db.Commit()) {
            r.error = db.LastError;
            return r;
        }
        ++r.sent;
        if (!exists) ++r.created;
        // A false result from progress stops the pass after this commit without setting an error.
        if (progress && !progress(int(qRound(100.0 * done / clients.size())))) break;
    }
    return r;
}

// The condition repeats the iNET and Anul tests of the query in SendCustomers, so change both
// together.
TShopPassResult SendAllCustomers(TShopDb& db, const TShopSettings& s, const ShopProgress& progress) {
    return SendAllAgain("klienci", "iNET = 'T' AND Anul <> 'T'",
                        [&] { return SendCustomers(db, s, progress); });
}

}  // namespace trovela
