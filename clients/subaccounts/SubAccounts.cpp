/*
 * Composes 26-digit client accounts, builds the filter and order of the client list as SQL text,
 * and writes new numbers and accounts to the client rows. VirtualSubAccount and the SQL in
 * CreateSubAccountsOnce compute the same account in two places, so a change to the layout has to
 * be made in both. Conditions append their values to a shared parameter list, whose order must
 * follow the question marks in the finished statement. CreateSubAccounts runs the numbering under
 * the client key lock, where the body can be repeated and therefore starts from a fresh outcome.
 */
#include "clients/subaccounts/SubAccounts.h"

#include <algorithm>

#include "clients/ClientRecord.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Texts.h"
#include "core/forms/LinkLabel.h"

namespace trovela {

namespace {

// The greatest number that fits the seven digits an account reserves for the client.
constexpr qint64 kLastClientNumber = 9999999;

// Accepts the ASCII digits alone, as the account arithmetic subtracts '0' from each character; an
// empty text is refused.
bool AllDigits(const QString& s) {
    if (s.isEmpty()) return false;
    for (QChar c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// The remainder of a decimal text by 97.
int Mod97(const QString& digits) {
    // Reducing after each digit keeps the value small however long the text is: "123" gives 1, 12,
    // then 123 % 97 = 26. The text must consist of digits.
    int r = 0;
    for (QChar c : digits) r = (r * 10 + (c.unicode() - '0')) % 97;
    return r;
}

// An empty text is a filter too, not the absence of one.
bool Filters(const QString& comboText) { return !comboText.startsWith("-->"); }

// An empty value becomes a test for '' or NULL without a question mark, so nothing is appended to
// params; otherwise one mark and one value are added together.
QString EmptyOr(const QString& column, const QString& value, QVariantList& params) {
    if (value.isEmpty()) return " AND (" + column + " = '' OR " + column + " IS NULL)";
    params << value;
    return " AND " + column + " = ?";
}

// Pads an SQL expression with zeros on the left. SQLite takes the last characters of a longer
// text: 42 at width 7 becomes '000000042' and then '0000042'. A value wider than the width would
// lose digits, so callers keep it within range. Without DM1 the SQLite form is used.
QString PadLeft(const QString& expr, int width) {
    switch (DM1 ? DM1->Dialect() : SqlDialect::SQLite) {
        case SqlDialect::SQLite:
            return "substr('" + QString(width, '0') + "' || (" + expr + "), -" +
                   QString::number(width) + ")";
        case SqlDialect::MySql: return "LPAD(" + expr + ", " + QString::number(width) + ", '0')";
        default:
            return "LPAD(CAST(" + expr + " AS VARCHAR(20)), " + QString::number(width) + ", '0')";
    }
}

// The inner brackets matter for a sum: in a + b % 97 the remainder would apply to b alone.
QString Mod(const QString& expr, int by) {
    if (DM1 && DM1->Dialect() != SqlDialect::SQLite)
        return "MOD(" + expr + ", " + QString::number(by) + ")";
    return "((" + expr + ") % " + QString::number(by) + ")";
}

}  // namespace

// Digits are not checked here, and an account shorter than 14 characters yields a short prefix;
// VirtualSubAccount refuses both. Two accounts with the same first 14 characters give two equal
// entries.
QStringList CollectingAccountPrefixes(const QStringList& accounts) {
    QStringList out;
    for (const QString& a : accounts) {
        const QString t = a.trimmed();
        if (t.mid(2, 4) == "2030") out << t.left(14);
    }
    return out;
}

// Twelve characters of the prefix, five zeros and seven digits make 24, and the two check digits
// in front bring it to 26. The first two characters of the prefix are left out, since check digits
// depend on the whole number and are computed anew.
QString VirtualSubAccount(const QString& prefix, const QString& clientNumber) {
    if (prefix.size() != 14 || clientNumber.size() != 7 || !AllDigits(clientNumber)) return {};
    const QString base = prefix.mid(2, 12) + "00000" + clientNumber;
    if (!AllDigits(base)) return {};
    const QString check = NrbCheckDigits(base);
    return check.isEmpty() ? QString() : check + base;
}

// Compares characters 3 to 14 and skips the first two, because the check digits differ from client
// to client. The red part starts at character 15.
QString SubAccountDisplay(const QString& account, const QString& prefix) {
    if (account.size() == 26 && prefix.size() >= 14 && account.mid(2, 12) == prefix.mid(2, 12))
        return HtmlText(account.left(14)) + "<font color=\"#CC0000\">" + HtmlText(account.mid(14)) +
               "</font>";
    return HtmlText(account);
}

// Each question mark added to the text has its value appended at the same step, so the blocks may
// be reordered only as a whole.
QString SubAccountConditions(const TSubAccountFilter& f, QVariantList& params) {
    QString w;
    if (!f.search.isEmpty()) {
        static const char* const columns[] = {"Alias", "Nazw", "NIP", "BankN"};
        const int tab = f.tab >= 0 && f.tab <= 3 ? f.tab : 0;
        w += " AND " + LikeCI(columns[tab]);
        // Fourteen one-character wildcards skip the check digits and the bank's part, so a search
        // for 42 looks from character 15 on. On this tab searchFromStart has no effect.
        if (tab == 3)
            params << QString(14, '_') + LikePattern(f.search, LikeMode::Contains);
        else
            params << LikePattern(f.search,
                                  f.searchFromStart ? LikeMode::StartsWith : LikeMode::Contains);
    }
    if (Filters(f.group)) {
        w += " AND Gr = ?";
        params << f.group;
    }
    if (Filters(f.agent)) w += EmptyOr("OW", f.agent, params);
    if (Filters(f.area)) w += EmptyOr("Ceg", f.area, params);
    if (Filters(f.town)) {
        w += " AND Mias = ?";
        params << f.town;
    }
    if (!f.keywords.trimmed().isEmpty()) {
        w += " AND " + LikeCI("KS");
        params << LikePattern(f.keywords, LikeMode::Contains);
    }
    // The two conditions exclude each other, so with both flags set the list is empty.
    if (f.withoutAccount) w += " AND (BankN = '' OR BankN IS NULL)";
    if (f.withAccount) w += " AND (BankN <> '' AND BankN IS NOT NULL)";
    return w;
}

// An unknown tab falls back to the first column, as in SubAccountConditions. ID settles ties, so
// clients with equal names keep one order and get their numbers in it.
QString SubAccountOrder(const TSubAccountFilter& f) {
    static const char* const columns[] = {"Alias", "Nazw", "NIP", "BankN"};
    return QString(" ORDER BY ") + columns[f.tab >= 0 && f.tab <= 3 ? f.tab : 0] + ", ID";
}

TDistinctValues LiveClientTowns() {
    return DistinctValues("klienci", "Mias", {"Mias", "ID"}, "Anul <> 'T'", {});
}

qint64 HighestClientNumber() {
    TDataSet ds;
    // DigitsOnly keeps other texts out of the cast. Comparing as numbers matters because as text
    // "999" would rank above "0001000".
    if (!OpenQuery(ds, "SELECT MAX(" + CastBigInt("ksk") + ") AS n FROM " + Tab("klienci") +
                           " WHERE " + DigitsOnly("ksk")))
        return -1;
    // MAX over no rows still returns one row, holding NULL, which counts as 0.
    return ds.Eof() || ds.Field(0).isNull() ? 0 : ds.Field(0).toLongLong();
}

namespace {

// The numbering of CreateSubAccounts, in the transaction of its lock (it may run more than once).
TSubAccountOutcome CreateSubAccountsOnce(const TSubAccountFilter& f, const QString& prefix,
                                         const QString& bankName, const QString& onlyId) {
    TSubAccountOutcome out;
    // Tries the prefix with a sample number before any SQL is built. It also ensures that base12,
    // which goes into the statement as a literal, consists of twelve digits.
    if (VirtualSubAccount(prefix, "0000001").isEmpty()) {
        out.error = "Niewłaściwe konto";
        return out;
    }
    const QString base12 = prefix.mid(2, 12);
    // The check digits of base12 + "00000" + n: 98 - (base12 * 10^18 + n * 10^6 + 252100) mod 97,
    // with the constant part reduced by 97 here so the rest fits a 64-bit number in SQL.
    int tenPow18 = 1;
    // The loop ends at 89. For a base12 with remainder 1 the constant is (89 + 252100) % 97 = 86;
    // client 1 then gives (1000000 + 86) % 97 = 16 and the check digits 98 - 16 = 82.
    for (int i = 0; i < 18; ++i) tenPow18 = tenPow18 * 10 % 97;
    const int constant = (Mod97(base12) * tenPow18 + 252100) % 97;

    // Inside the transaction of the lock of the client keys (CreateSubAccounts).
    Transaction t;
    if (!t.Started()) {
        out.error = LastExecError;
        return out;
    }
    const qint64 last = HighestClientNumber();
    if (last < 0) {
        out.error = LastExecError;
        return out;
    }
    const QString k = Tab("klienci");
    QVariantList where;
    // Requiring an empty BankN keeps existing accounts from being overwritten, whatever the filter
    // says. The value of onlyId is appended last, as its mark stands last.
    const QString cond = " WHERE Anul <> 'T' AND (BankN = '' OR BankN IS NULL)" +
                         SubAccountConditions(f, where) +
                         (onlyId.isEmpty() ? QString() : QString(" AND ID = ?"));
    if (!onlyId.isEmpty()) where << onlyId;
    // The window function needs the bare column list, so the leading keywords are cut off.
    const QString order = SubAccountOrder(f).mid(QString(" ORDER BY ").size());
    // The highest number is read by the statement itself, so that a workstation giving numbers at
    // the same time never gives the same ones.
    const QString highest = "(SELECT COALESCE(MAX(" + CastBigInt("h.ksk") + "), 0) FROM " + k +
                            " h WHERE " + DigitsOnly("h.ksk") + ")";
    // Row numbers start at 1: with 41 as the highest number, three listed clients get 42, 43 and
    // 44.
    const QString numbered = "SELECT ID AS sid, ROW_NUMBER() OVER (ORDER BY " + order +
                             ") + " + highest + " AS n FROM " + k + cond;
    const QString number = PadLeft("s.n", 7);
    // The remainder runs from 0 to 96, so the difference runs from 98 down to 2 and needs padding:
    // 2 becomes "02".
    const QString check =
        PadLeft("98 - " + Mod("s.n * 1000000 + " + QString::number(constant), 97), 2);
    const QString account = Concat({check, "'" + base12 + "00000'", number});
    const QString limit = QString::number(kLastClientNumber);
    QVariantList params;
    QString sql;
    // The parameter order differs by dialect: in the first two forms the numbered query stands
    // before the bank name, in the default form after it. Each form leaves rows past the limit
    // untouched, as an eighth digit would not fit.
    switch (DM1 ? DM1->Dialect() : SqlDialect::SQLite) {
        case SqlDialect::MySql:
            sql = "UPDATE " + k + " JOIN (" + numbered + ") s ON " + k + ".ID = s.sid SET " + k +
                  ".ksk = " + number + ", " + k + ".BankN = " + account + ", " + k +
                  ".Bank = ?, " + k + ".Akt = 'T' WHERE s.n <= " + limit;
            params << where << bankName;
            break;
        case SqlDialect::Firebird:
            sql = "MERGE INTO " + k + " USING (" + numbered + ") s ON " + k +
                  ".ID = s.sid AND s.n <= " + limit + " WHEN MATCHED THEN UPDATE SET ksk = " +
                  number + ", BankN = " + account + ", Bank = ?, Akt = 'T'";
            params << where << bankName;
            break;
        default:
            sql = "UPDATE " + k + " SET ksk = " + number + ", BankN = " + account +
                  ", Bank = ?, Akt = 'T' FROM (" + numbered + ") AS s WHERE " + k +
                  ".ID = s.sid AND s.n <= " + limit;
            params << bankName << where;
            break;
    }
    // The same rows counted before they change, for those refused past the last number.
    QVariantList countParams = where;
    // Has to run before the update, which fills BankN and so takes the rows out of the condition.
    const QVariant listed = QueryValue("SELECT COUNT(*) FROM " + k + cond, countParams);
    if (!listed.isValid() || !ExecSql(sql, params)) {
        out.error = LastExecError;
        return out;
    }
    // Every listed client up to the last number is written (in this transaction nothing else
    // changes them); not every driver reports the rows a MERGE changed.
    const qint64 room = kLastClientNumber - last;
    // With 9999997 as the last number and five clients listed there is room for two, so created is
    // 2 and refused is 3. A highest number already past the limit gives a negative room, which
    // counts as 0.
    out.created = int(std::min<qint64>(listed.toLongLong(), std::max<qint64>(room, 0)));
    out.refused = int(listed.toLongLong() - out.created);
    if (out.created > 0) {
        // What was given: the client's own number and account, or the last number of all.
        TDataSet ds;
        const bool read =
            onlyId.isEmpty()
                ? OpenQuery(ds, "SELECT MAX(" + CastBigInt("ksk") + ") AS n FROM " + k +
                                    " WHERE " + DigitsOnly("ksk"))
                : OpenQuery(ds, "SELECT ksk, BankN FROM " + k + " WHERE ID = ?", {onlyId});
        // Returning here leaves the transaction uncommitted, so the counts are cleared along with
        // it.
        if (!read || ds.Eof()) {
            out = {};
            out.error = LastExecError;
            return out;
        }
        // For a whole list the account is composed again from the highest number, 42 becoming
        // "0000042" first; for a single client both values are read back from its row.
        out.clientNumber = onlyId.isEmpty() ? PadZeros(ds.Field(0).toString(), 7) : ds.Str("ksk");
        out.account =
            onlyId.isEmpty() ? VirtualSubAccount(prefix, out.clientNumber) : ds.Str("BankN");
    }
    if (!t.Commit()) {
        out = {};
        out.error = LastExecError;
        return out;
    }
    return out;
}

}  // namespace

TSubAccountOutcome CreateSubAccounts(const TSubAccountFilter& f, const QString& prefix,
                                     const QString& bankName, const QString& onlyId) {
    // Numbers are given under the lock of the client keys, like the loyalty card numbers: a
    // workstation giving numbers at the same time waits and then reads the numbers given here (one
    // that meets it at the lock's row runs again and numbers after it).
    TSubAccountOutcome out;
    // The outcome is assigned afresh on every run, so a repeated run leaves nothing of the
    // previous one. The error goes through LastExecError because the lambda returns just true or
    // false, and a refused prefix would otherwise lose its message.
    const bool ok = RunUnderClientKeyLock([&] {
        out = CreateSubAccountsOnce(f, prefix, bankName, onlyId);
        if (out.error.isEmpty()) return true;
        LastExecError = out.error;
        return false;
    });
    if (!ok) {
        const QString error = LastExecError;
        out = {};
        out.error = error;
    }
    return out;
}

// Clears the account but leaves ksk, so HighestClientNumber still counts the number. A later
// creation gives the client a new number after the highest one, not the old one back. A count that
// could not be read converts to 0 and also returns false.
bool RemoveSubAccount(const QString& clientId) {
    const QVariant n =
        QueryValue("SELECT COUNT(*) FROM " + Tab("klienci") + " WHERE ID = ?", {clientId});
    if (n.toInt() == 0) return false;
    return UpdateRowById("klienci",
                         {{"BankN", QString("")}, {"Bank", QString("")}, {"Akt", QString("T")}},
                         clientId) == 1;
}

}  // namespace trovela
