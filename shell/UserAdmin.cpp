/*
 * Reads, checks and stores one user, whose data is split between a row of uzyt and several rows of
 * defs that are tied to it by login, not by ID. ReadUser gathers both parts in a TUserData,
 * CheckUserData tests the edited values, and SaveUser writes them back, replacing the defs rows as
 * a whole. SaveUser does not run the checks itself, so callers have to do that first. Removing a
 * user and ending sessions work directly on the tables.
 */
#include "shell/UserAdmin.h"

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Secrets.h"
#include "core/Texts.h"
#include "shell/Rights.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

// The queries bind these by index to exactly three placeholders, so a fourth kind also needs
// changes in RemovePerUserRows and ReadUser.
const QStringList PerUserKinds = {"MAGUZ", "CEGUZ", "AKWUZ"};

// The condition for a row that is not cancelled. In SQL a NULL compared with 'T' is neither true
// nor false, so without the second half rows with an empty mark would drop out. The brackets let
// it be joined with AND.
QString Live(const QString& column) { return "(" + column + " <> 'T' OR " + column + " IS NULL)"; }

bool AddPerUserRow(const QString& kind, const QString& alias, const QString& value) {
    return InsertRow("defs", {{"ID", NewRecordId(kind)},
                              {"Pole", kind},
                              {"Pole2", alias},
                              {"Nazw", value},
                              {"Nazw2", ""},
                              {"Nazw3", ""},
                              {"N1", 0},
                              {"F1", 0},
                              {"Akt", "T"},
                              {"Anul", "N"},
                              {"Wers", 0}}) == 1;
}

// Removes the per-user rows of the logins as every deletion does: marked, then gone for good
// where never exchanged.
bool RemovePerUserRows(const QStringList& aliases) {
    for (const QString& alias : aliases) {
        const QString where = "Pole IN (?, ?, ?) AND Pole2 = ?";
        const QVariantList params = {PerUserKinds[0], PerUserKinds[1], PerUserKinds[2], alias};
        // Marking has to come before deleting, because the DELETE takes only marked rows. A row
        // with Wers 0 disappears, while one with Wers 3 stays behind as cancelled.
        if (ExecSql("UPDATE " + Tab("defs") + " SET Anul = 'T', Akt = 'T' WHERE " + where +
                        " AND " + Live("Anul"),
                    params) != 1)
            return false;
        if (ExecSql("DELETE FROM " + Tab("defs") + " WHERE " + where + " AND Anul = 'T' AND Wers = 0",
                    params) != 1)
            return false;
    }
    return true;
}

}  // namespace

// Blanks around the login are ignored but letter case is not: " admin " matches, "Admin" does not.
bool IsBuiltInAdmin(const QString& alias) { return alias.trimmed() == BuiltInAdminAlias; }

QString UserLevelCaption(const QString& up) {
    const QString u = up.trimmed();
    if (u == "3") return "Koordynator";
    if (u == "4" || u == "5") return "Administrator";
    return "Operator";
}

const QStringList& EditableRightTags() {
    static const QStringList tags = RightTags() + QStringList{"LAT"};
    return tags;
}

// Goes through the editable tags, not through the map, so a tag missing from the map is written as
// "N". AppendTag is applied to the old text, one tag after another.
QString BuildRightsText(const QString& oldText, const QMap<QString, bool>& rights) {
    QString text = oldText;
    for (const QString& tag : EditableRightTags())
        text = AppendTag(text, tag, rights.value(tag, false) ? "T" : "N");
    return text;
}

std::optional<TUserData> ReadUser(const QString& id, QString* error) {
    const auto failed = [&]() -> std::optional<TUserData> {
        if (error) *error = LastExecError;
        return std::nullopt;
    };
    // Cleared first, so that nullopt with an empty error means there is no such user, and nullopt
    // with a text means the reading failed.
    if (error) error->clear();
    TDataSet q;
    if (!OpenQuery(q,
                   "SELECT ID, Alias, Imie, Nazw, UP, TU, NA, Prof, AliasD, IDD, Mail, T1, GG, Mi, "
                   "Ul, Ko, Prawa, Info FROM " +
                       Tab("uzyt") + " WHERE ID = ?",
                   {id}))
        return failed();
    if (q.Eof()) return std::nullopt;
    TUserData d;
    d.ID = q.Str("ID");
    // The trimmed login is also the key for the defs query below.
    d.Alias = q.Str("Alias").trimmed();
    d.Imie = q.Str("Imie");
    d.Nazw = q.Str("Nazw");
    d.UP = q.Str("UP").trimmed();
    d.TU = q.Str("TU").trimmed();
    d.NA = q.Str("NA").trimmed();
    d.Prof = q.Str("Prof");
    d.AliasD = q.Str("AliasD");
    d.IDD = q.Str("IDD");
    d.Mail = q.Str("Mail");
    d.T1 = q.Str("T1");
    d.GG = q.Str("GG");
    d.Mi = q.Str("Mi");
    d.Ul = q.Str("Ul");
    d.Ko = q.Str("Ko");
    d.Prawa = q.Str("Prawa");
    d.Info = q.Str("Info");
    q.Close();
    for (const QString& tag : EditableRightTags())
        d.Rights[tag] = GetTagValue(d.Prawa, tag).trimmed() == "T";
    // A text without S4 grants deleting sales documents with S3, as the log-in reads it.
    if (!d.Prawa.contains("<S4>", Qt::CaseInsensitive)) d.Rights["S4"] = d.Rights.value("S3");

    TDataSet r;
    if (!OpenQuery(r,
                   "SELECT Pole, Nazw FROM " + Tab("defs") + " WHERE Pole IN (?, ?, ?) AND Pole2 = ? AND " +
                       Live("Anul") + " ORDER BY Nazw, ID",
                   {PerUserKinds[0], PerUserKinds[1], PerUserKinds[2], d.Alias}))
        return failed();
    for (; !r.Eof(); r.Next()) {
        // Warehouses accumulate, but price level and agent hold one value each: with several live
        // rows the last one in the order of Nazw and ID wins.
        const QString kind = r.Str("Pole");
        if (kind == "MAGUZ")
            d.Warehouses << r.Str("Nazw");
        else if (kind == "CEGUZ")
            d.PriceLevel = r.Str("Nazw");
        else
            d.Agent = r.Str("Nazw");
    }
    // Asked after the loop, so that a list cut short by an error is not returned as if it were
    // complete.
    if (r.Failed()) return failed();
    return d;
}

std::optional<TUserProblem> CheckUserData(const TUserData& d, const QString& repeatedPassword,
                                          bool isNew) {
    const QString alias = d.Alias.trimmed();
    if (alias.isEmpty())
        return TUserProblem{UserField::Alias, "Wprowadź nazwę użytkownika (login)"};
    // Cancelled users are left out, so the login of a removed user can be given again.
    QString sql = "SELECT COUNT(*) FROM " + Tab("uzyt") + " WHERE LOWER(Alias) = ? AND " +
                  Live("Anul");
    QVariantList params = {alias.toLower()};
    // Without this a user being edited would collide with its own stored row.
    if (!isNew) {
        sql += " AND ID <> ?";
        params << d.ID;
    }
    const QVariant taken = QueryValue(sql, params);
    // A check that could not be made is no free login.
    if (!taken.isValid())
        return TUserProblem{UserField::Alias, "Nie sprawdzono nazwy użytkownika\n\n" + LastExecError};
    if (taken.toInt() > 0)
        return TUserProblem{UserField::Alias, "Jest już użytkownik o nazwie " + alias};
    // For an existing user an empty password is allowed; it passes the next test when the repeated
    // one is empty as well.
    if (isNew && d.Password.isEmpty()) return TUserProblem{UserField::Password, "Wprowadź hasło"};
    if (d.Password != repeatedPassword)
        return TUserProblem{UserField::Repeat, "Hasła nie są zgodne"};
    // The same level is allowed: someone at level 3 may grant 3 but not 4.
    if (d.UP.trimmed().toInt() > CurrentUserLevel)
        return TUserProblem{UserField::Level,
                            "Nie można nadać użytkownikowi wyższego poziomu niż własny"};
    return std::nullopt;
}

bool SaveUser(TUserData& d, bool isNew, QString* error) {
    auto fail = [&] {
        if (error) *error = LastExecError;
        return false;
    };
    d.Alias = d.Alias.trimmed();
    QString oldAlias = d.Alias;
    if (!isNew) {
        // The old login comes from the database because d.Alias may already hold the edited one,
        // and the defs rows are still stored under the old one.
        const QVariant stored = QueryValue("SELECT Alias FROM " + Tab("uzyt") + " WHERE ID = ?", {d.ID});
        if (!stored.isValid()) {
            if (error) *error = "Nie znaleziono użytkownika";
            return false;
        }
        oldAlias = stored.toString().trimmed();
    }

    bool limitedRights = false;
    // One right not granted is enough to set the UP tag to "T". The loop covers RightTags() only,
    // so the "LAT" tag has no influence.
    for (const QString& tag : RightTags()) limitedRights |= !d.Rights.value(tag, false);
    QString info = d.Info;
    info = AppendTag(info, "OB", d.Agent.isEmpty() ? "N" : "T");
    info = AppendTag(info, "MG", d.Warehouses.isEmpty() ? "N" : "T");
    info = AppendTag(info, "UP", limitedRights ? "T" : "N");

    Row values = {{"Alias", d.Alias}, {"Imie", d.Imie}, {"Nazw", d.Nazw},   {"UP", d.UP},
                  {"TU", d.TU},       {"NA", d.NA},     {"Prof", d.Prof},   {"AliasD", d.AliasD},
                  {"IDD", d.IDD},     {"Mail", d.Mail}, {"T1", d.T1},       {"GG", d.GG},
                  {"Mi", d.Mi},       {"Ul", d.Ul},     {"Ko", d.Ko},
                  {"Prawa", BuildRightsText(d.Prawa, d.Rights)},              {"Info", info},
                  {"Akt", "T"}};
    // The Hasl column joins the written values only when a password was typed; otherwise the
    // stored hash is not touched. Hashing before the transaction starts means a failure here has
    // nothing to undo.
    if (!d.Password.isEmpty()) {
        const QString hash = HashPassword(d.Password);
        if (hash.isEmpty()) {
            if (error) *error = "Nie można zabezpieczyć hasła";
            return false;
        }
        values << std::pair<QString, QVariant>("Hasl", hash);
    }

    Transaction tx;
    if (!tx.Started()) return fail();
    const QString id = isNew ? NewRecordId("U" + d.Alias) : d.ID;
    if (isNew) {
        // ID, Anul and Wers are given only to a new row. An update leaves the stored Anul and Wers
        // as they are.
        Row row = {{"ID", id}};
        row += values;
        row += Row{{"Anul", "N"}, {"Wers", 0}};
        if (InsertRow("uzyt", row) != 1) return fail();
    } else if (UpdateRowById("uzyt", values, id) != 1) {
        return fail();
    }
    // When "jan" becomes "janek", the rows of both logins are removed and the new ones are written
    // for "janek", so nothing stays under the abandoned login.
    QStringList aliases = {d.Alias};
    if (oldAlias != d.Alias) aliases << oldAlias;
    if (!RemovePerUserRows(aliases)) return fail();
    for (const QString& w : d.Warehouses)
        if (!AddPerUserRow("MAGUZ", d.Alias, w)) return fail();
    if (!d.PriceLevel.isEmpty() && !AddPerUserRow("CEGUZ", d.Alias, d.PriceLevel)) return fail();
    if (!d.Agent.isEmpty() && !AddPerUserRow("AKWUZ", d.Alias, d.Agent)) return fail();
    if (!tx.Commit()) return fail();
    // The caller's data gets the new ID and texts, and loses the typed password, only after the
    // commit. After a failure the same data can be saved again.
    d.ID = id;
    d.Info = info;
    d.Prawa = BuildRightsText(d.Prawa, d.Rights);
    d.Password.clear();
    return true;
}

bool RemoveUser(const QString& id, const QString& alias) {
    Transaction tx;
    if (!tx.Started()) return false;
    // A journal entry that cannot be written stops the removal before the user's row is changed.
    if (dane && !dane->WriteJournal(id, "UZY", "U", alias)) return false;
    // The same two steps as for the per-user rows: mark the row, then delete it if its Wers is 0.
    if (UpdateRowById("uzyt", {{"Anul", "T"}, {"Akt", "T"}}, id) != 1) return false;
    if (ExecSql("DELETE FROM " + Tab("uzyt") + " WHERE ID = ? AND Wers = 0", {id}) != 1)
        return false;
    return tx.Commit();
}

bool EndUserSession(const QString& alias, const QString& computer) {
    return ExecSql("DELETE FROM " + Tab("uzytak") + " WHERE Alias = ? AND UPPER(Komp) = ?",
                   {alias, computer.trimmed().toUpper()}) == 1;
}

bool LogOutUsers(const QString& alias) {
    // An empty login removes the sessions of all users, so a caller that means one user must not
    // pass an empty text.
    if (alias.isEmpty()) return ExecSql("DELETE FROM " + Tab("uzytak")) == 1;
    return ExecSql("DELETE FROM " + Tab("uzytak") + " WHERE Alias = ?", {alias}) == 1;
}

}  // namespace trovela
