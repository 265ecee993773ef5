/*
 * Stores, cancels and lists contact reports, plan entries, reminders, client needs, desk cases and
 * work positions. A save gathers its column values in a Row, inserts or updates, and reports
 * success with the record's key only after the last step went through; saves of several statements
 * run inside one Transaction and leave before Commit at the first failure. The select builders
 * only compose text with placeholders and append the values to params in the same order, so text
 * and params must travel together to whatever runs them, such as WorkTotals or the exports. Writes
 * set Akt to 'T', and removal depends on whether Wers is zero.
 */
#include "clients/crm/CrmRecords.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Spreadsheet.h"
#include "core/SqlRounding.h"
#include "core/Values.h"
#include "database/SearchIndex.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

// Texts are cut to their columns: the server engines refuse longer ones.
QString Cut(const QString& s, int n) { return s.isNull() ? QString("") : s.left(n); }

// Without a text it reports LastExecError, so it belongs directly after the call that failed. A
// text of its own is for refusals that no statement raised, such as an edited contact that is not
// there.
TCrmOutcome Failed(const QString& error = {}) {
    TCrmOutcome o;
    o.error = error.isEmpty() ? LastExecError : error;
    return o;
}

QString NowStamp() { return QDateTime::currentDateTime().toString("yyyyMMddHHmm"); }

// The return value tells whether the query ran; whether the row is there comes back in exists,
// which stays untouched on failure. Only id is bound: table and column are joined into the
// statement, so they must be names fixed in the code.
bool RowExists(const QString& table, const QString& keyColumn, const QString& id, bool& exists) {
    TDataSet ds;
    if (!OpenQuery(ds,
                   "SELECT " + keyColumn + " FROM " + Tab(table) + " WHERE " + keyColumn + " = ?",
                   {id}))
        return false;
    exists = !ds.Eof();
    return true;
}

// Removes a row of the table: for good when never exchanged, else marked cancelled.
bool RemoveRespectingExchange(const QString& table, const QString& keyColumn, const QString& id) {
    // The two conditions exclude each other, so a row is either marked or deleted, and COALESCE
    // makes an empty Wers count as 0. As this takes two statements, the callers wrap it in a
    // Transaction.
    return ExecSql("UPDATE " + Tab(table) + " SET Akt = 'T', Anul = 'T' WHERE " + keyColumn +
                       " = ? AND COALESCE(Wers, 0) <> 0",
                   {id}) &&
           ExecSql("DELETE FROM " + Tab(table) + " WHERE " + keyColumn +
                       " = ? AND COALESCE(Wers, 0) = 0",
                   {id});
}

}  // namespace

// Qt tells a null QString from an empty one. This turns the first into the second and leaves other
// texts as they are.
QString NonNull(const QString& s) { return s.isNull() ? QString("") : s; }

// ---- Contact reports ---------------------------------------------------------------------------

QString ContactKindCode(int kind) {
    // A kind outside 0 to 3 falls back to "ww" instead of reading past the table. The order of the
    // codes must match the numbers in ContactKindOf.
    static const char* const codes[] = {"ww", "wt", "wm", "ws"};
    return codes[kind >= 0 && kind <= 3 ? kind : 0];
}

// The inverse of ContactKindCode: 2 is stored as "wm" and comes back as 2. "ww" and any unknown
// text give 0.
int ContactKindOf(const QString& ro) {
    if (ro == "wt") return 1;
    if (ro == "wm") return 2;
    if (ro == "ws") return 3;
    return 0;
}

// Each part gets its own closing semicolon, the last one too: A and B become "A;B;". Nothing is
// escaped, so the parts must not contain a semicolon themselves.
QString JoinParts(const QStringList& parts) {
    QString out;
    for (const QString& p : parts) out += p + ";";
    return out;
}

// The closing semicolon leaves an empty last piece: "A;B;" splits into A, B and an empty text.
// Dropping empty pieces gives back just A and B.
QStringList SplitParts(const QString& stored) {
    QStringList out;
    for (const QString& p : stored.split(';'))
        if (!p.isEmpty()) out << p;
    return out;
}

// Saves the report and, in the same transaction, what follows from it: the plan entry for the next
// contact, the link from the plan entry it fulfils, and the client's contact dates.
TCrmOutcome SaveContact(const TContact& c, const QString& contactId, bool isNew) {
    Transaction t;
    QString clientId = c.ClientID;
    // A report that knows only the alias gets its identifier from a client not cancelled. When
    // none is found clientId stays empty: the report is still saved, but the steps for the next
    // plan entry and the client's dates are skipped.
    if (clientId.isEmpty() && !c.Alias.isEmpty()) {
        TDataSet ds;
        if (!OpenQuery(ds,
                       "SELECT ID FROM " + Tab("klienci") +
                           " WHERE Alias = ? AND (Anul <> 'T' OR Anul IS NULL)",
                       {c.Alias}))
            return Failed();
        if (!ds.Eof()) clientId = ds.Str("ID");
    }
    // When no next contact is wanted this is an empty text, and it goes into the report and
    // further down into the client's Datnw, clearing the date that stood there.
    const QString next = c.NextContact ? c.NextDate : QString("");
    // These columns are written on insert and on update alike. Datc gets "x", which is neither
    // NULL nor empty, so StampContactCheck passes over a report saved here.
    Row values = {{"Data", c.Data},
                  {"Ro", ContactKindCode(c.Kind)},
                  {"Datc", QString("x")},
                  {"Opis", c.Opis.isNull() ? QString("") : c.Opis},
                  {"Rea", c.Rea.isNull() ? QString("") : c.Rea},
                  {"Datazp", next},
                  {"Datnw", next},
                  {"Alias", Cut(c.Alias, 50)},
                  {"Nazw", Cut(c.Nazw, 200)},
                  {"Mias", Cut(c.Mias, 50)},
                  {"Ulic", Cut(c.Ulic, 50)},
                  {"KodP", Cut(c.KodP, 10)},
                  {"Oss", JoinParts(c.Persons)},
                  {"s1s", JoinParts(c.Activities)},
                  {"s2s", JoinParts(c.Producers)},
                  {"s3s", JoinParts(c.Products)},
                  {"RF", Cut(c.Target, 10)},
                  {"Ceg", Cut(c.Area, 50)},
                  {"IDpl", Cut(c.PlanID, 80)},
                  {"Profi", QString("")},
                  {"s1", QString(c.JointVisit ? "T" : "N")},
                  {"Akt", QString("T")},
                  {"Anul", QString("N")}};
    if (isNew) {
        // Key, client, author, creation time and Wers are set only here, so a later edit by
        // another user leaves them as they were.
        Row row = {{"ID", contactId},
                   {"IDk", clientId},
                   {"UZ", Cut(CurrentUserAlias, 50)},
                   {"Dataz", NowStamp()},
                   {"Wers", 0}};
        row += values;
        if (!InsertRow("bok", row)) return Failed();
    } else {
        // An edit must find its row. The check turns a missing report into a message instead of an
        // update that touches nothing.
        bool exists = false;
        if (!RowExists("bok", "ID", contactId, exists)) return Failed();
        if (!exists) return Failed("Nie znaleziono kontaktu");
        if (!UpdateRowById("bok", values, contactId)) return Failed();
    }
    // A next contact also becomes a plan entry, but only when the client has no live entry on that
    // date yet. Rea serves as its note, cut to 249 characters.
    if (!clientId.isEmpty() && c.NextContact && !c.NextDate.isEmpty()) {
        TDataSet ds;
        if (!OpenQuery(ds,
                       "SELECT ID FROM " + Tab("plmc") +
                           " WHERE Data = ? AND IDk = ? AND (Anul <> 'T' OR Anul IS NULL)",
                       {c.NextDate, clientId}))
            return Failed();
        if (ds.Eof() && !InsertRow("plmc", {{"ID", NewRecordId(CurrentUserAlias)},
                                            {"UZ", Cut(CurrentUserAlias, 50)},
                                            {"IDk", clientId},
                                            {"IDp", QString("")},
                                            {"IDw", QString("")},
                                            {"Mias", Cut(c.Mias, 50)},
                                            {"Ulic", Cut(c.Ulic, 50)},
                                            {"Data", c.NextDate.left(8)},
                                            {"Alias", Cut(c.Alias, 50)},
                                            {"Notk", Cut(c.Rea, 249)},
                                            {"Profi", QString("")},
                                            {"Akt", QString("T")},
                                            {"Anul", QString("N")},
                                            {"Wers", 0}}))
            return Failed();
    }
    // Writing the report's key into IDw ties the plan entry to the report that came of it. This
    // happens only for a new report; editing it later leaves the link alone.
    if (isNew && !c.PlanID.isEmpty() &&
        !ExecSql("UPDATE " + Tab("plmc") + " SET IDw = ?, Akt = 'T' WHERE ID = ?",
                 {contactId, c.PlanID}))
        return Failed();
    // The last contact only moves forward: an older report saved again leaves it.
    if (!clientId.isEmpty() &&
        (!ExecSql("UPDATE " + Tab("klienci") +
                      " SET LastW = ? WHERE ID = ? AND (LastW IS NULL OR LastW < ?)",
                  {c.Data, clientId, c.Data}) ||
         !UpdateRowById("klienci", {{"Datnw", next}, {"Akt", QString("T")}}, clientId)))
        return Failed();
    // The key is handed out only after the commit, so a caller that sees ok can rely on all the
    // steps above having been stored together.
    if (!t.Commit()) return Failed();
    TCrmOutcome o;
    o.ok = true;
    o.id = contactId;
    return o;
}

void StampContactCheck(const QString& contactId, const QDate& today) {
    // The condition on Datc lets the first check win: once a date is stored, later calls change
    // nothing.
    ExecSql("UPDATE " + Tab("bok") + " SET Datc = ? WHERE ID = ? AND (Datc IS NULL OR Datc = '')",
            {DateToStoredText(today), contactId});
}

bool CancelContact(const QString& contactId) {
    Transaction t;
    // Cancelling marks the rows whatever their Wers and deletes nothing. The ewid rows that point
    // to the contact through IDw go with it, hence the transaction.
    if (!ExecSql("UPDATE " + Tab("bok") + " SET Anul = 'T', Akt = 'T' WHERE ID = ?", {contactId}) ||
        !ExecSql("UPDATE " + Tab("ewid") + " SET Anul = 'T', Akt = 'T' WHERE IDw = ?", {contactId}))
        return false;
    return t.Commit();
}

QString ContactListSelect(const TContactFilter& f, QVariantList& params) {
    // The range includes both end days and compares stored date texts. Each condition below has to
    // append its value at the moment its placeholder joins w, or the values would bind to the
    // wrong columns.
    QString w = " WHERE Data >= ? AND Data <= ?";
    params << DateToStoredText(f.From) << DateToStoredText(f.To);
    // Below level 3 the list is narrowed to the user's own reports. The Rep filter is added with
    // AND, so choosing somebody else there gives such a user an empty list, not the other's
    // reports.
    if (f.UserLevel < 3) {
        w += " AND UZ = ?";
        params << f.UserAlias;
    }
    // An empty filter value adds neither text nor parameter and so means no restriction.
    auto equal = [&](const QString& value, const char* column) {
        if (value.isEmpty()) return;
        w += QString(" AND ") + column + " = ?";
        params << value;
    };
    // ContainsCI receives params along with the value, so nothing is appended to params here,
    // unlike in equal.
    auto contains = [&](const QString& value, const char* column) {
        if (value.isEmpty()) return;
        w += " AND " + ContainsCI("bok", column, NonNull(value), params);
    };
    equal(NonNull(f.Rep), "UZ");
    equal(NonNull(f.Target), "RF");
    equal(NonNull(f.Town), "Mias");
    contains(f.Activity, "s1s");
    contains(f.Producer, "s2s");
    contains(f.Product, "s3s");
    // The index is the number of the search column, so the order here must follow that numbering.
    // A number outside 0 to 5 falls back to Data.
    static const char* const columns[] = {"Data", "Mias", "Ulic", "Alias", "Oss", "UZ"};
    const int col = f.SearchColumn >= 0 && f.SearchColumn <= 5 ? f.SearchColumn : 0;
    if (!f.SearchText.isEmpty()) {
        // Oss holds several persons in one text such as "A;B;", so a name may stand anywhere in it
        // and is searched as a part. The other columns are matched from their beginning.
        if (col == 4) {
            w += " AND " + ContainsCI("bok", columns[col], NonNull(f.SearchText), params);
        } else {
            w += " AND " + LikeCI(columns[col]);
            params << LikePattern(NonNull(f.SearchText), LikeMode::StartsWith);
        }
    }
    // Dates run newest first, the other columns ascending. ID settles equal values, so the rows
    // keep the same order from one query to the next.
    const QString order = col == 0 ? QString(" ORDER BY Data DESC, ID DESC")
                                   : QString(" ORDER BY ") + columns[col] + ", ID";
    return "SELECT ID, Ro, Data, Oss, Alias, Mias, Ulic, UZ, Kat, s1s, s2s, s3s, Os, Nazw, IDk, "
           "Tem, Ceg, Opis, Akt, Anul FROM " +
           Tab("bok") + w + order;
}

QString ContactListDate(const QString& stored) {
    // The added zeros let short values be cut without a check: yyyymmdd becomes dd/mm/yyyy, yyyymm
    // becomes 00/mm/yyyy and an empty text becomes 00/00/0000.
    const QString s = stored + "00000000";
    return s.mid(6, 2) + "/" + s.mid(4, 2) + "/" + s.left(4);
}

// ---- Plan entries ------------------------------------------------------------------------------

TCrmOutcome SavePlan(const TPlanEntry& p, const QString& planId) {
    Transaction t;
    bool exists = false;
    // There is no flag for a new entry: whether the row exists decides between insert and update.
    // The caller therefore has to supply a key for a new entry too.
    if (!RowExists("plmc", "ID", planId, exists)) return Failed();
    // Anul is among the values written each time, so saving a cancelled entry makes it live again.
    // UZ and IDw are not, so an update keeps the author and the link to a report.
    Row values = {
        {"IDk", p.ClientID},        {"IDp", QString("")},          {"Typ", Cut(p.Typ, 1)},
        {"Data", Cut(p.Date, 8)},   {"Odgo", Cut(p.Hour, 10)},     {"Alias", Cut(p.Alias, 50)},
        {"Nazw", Cut(p.Nazw, 150)}, {"KodP", Cut(p.KodP, 10)},     {"Mias", Cut(p.Mias, 50)},
        {"Ulic", Cut(p.Ulic, 50)},  {"oss", JoinParts(p.Persons)}, {"Notk", Cut(p.Goal, 249)},
        {"Akt", QString("T")},      {"Anul", QString("N")}};
    if (!exists) {
        Row row = {
            {"ID", planId}, {"UZ", Cut(CurrentUserAlias, 50)}, {"IDw", QString("")}, {"Wers", 0}};
        row += values;
        if (!InsertRow("plmc", row)) return Failed();
    } else if (!UpdateRowById("plmc", values, planId)) {
        return Failed();
    }
    // The client's Datnw takes this entry's date without comparing it with other entries.
    // RemovePlan is the one that works out the earliest.
    if (!p.ClientID.isEmpty() &&
        !UpdateRowById("klienci", {{"Datnw", Cut(p.Date, 8)}, {"Akt", QString("T")}}, p.ClientID))
        return Failed();
    if (!t.Commit()) return Failed();
    TCrmOutcome o;
    o.ok = true;
    o.id = planId;
    return o;
}

bool RemovePlan(const QString& planId, const QDate& today) {
    Transaction t;
    TDataSet ds;
    // The client has to be read before the removal, because afterwards the row, and IDk with it,
    // may be gone.
    if (!OpenQuery(ds, "SELECT IDk FROM " + Tab("plmc") + " WHERE ID = ?", {planId})) return false;
    const QString clientId = ds.Eof() ? QString() : ds.Str("IDk");
    ds.Close();
    if (!RemoveRespectingExchange("plmc", "ID", planId)) return false;
    // Runs after the removal, so the removed entry no longer counts. Datnw becomes the earliest
    // date from today on among the client's remaining entries: with today the 10th and entries on
    // the 8th, 12th and 20th it is the 12th. When none is left COALESCE makes it an empty text.
    if (!clientId.isEmpty() &&
        !ExecSql("UPDATE " + Tab("klienci") + " SET Datnw = COALESCE((SELECT MIN(p.Data) FROM " +
                     Tab("plmc") +
                     " p WHERE p.IDk = ? AND p.Anul <> 'T' AND p.Data >= ?), ''), Akt = 'T' "
                     "WHERE ID = ?",
                 {clientId, DateToStoredText(today), clientId}))
        return false;
    return t.Commit();
}

// ---- Reminders ---------------------------------------------------------------------------------

QString ReminderText(const QString& memo, bool important) {
    // Only the first line is made bold, and not when it is empty or already begins with the bold
    // tag, so a text edited and passed through again is not wrapped twice.
    QStringList lines = memo.split('\n');
    if (!lines.isEmpty() && !lines.first().isEmpty() && !lines.first().startsWith("<b>"))
        lines.first() = "<b>" + lines.first() + "</b>";
    const QString text = lines.join('\n');
    // The empty bold pair in front makes an important text begin with the bold tag too, so the
    // test above leaves its first line alone when such a text comes back.
    return important ? "<b></b><font color=\"clRed\">" + text + "</font>" : text;
}

// Updates the reminder when id names an existing row, else inserts one. A given id that is no
// longer there is not reused: the row gets a new key, so callers must go on with the id of the
// outcome, not with the one they passed.
TCrmOutcome SaveReminder(const TReminder& r, const QString& id, const QString& newIdPrefix) {
    Transaction t;
    bool exists = false;
    if (!id.isEmpty() && !RowExists("kom", "ID", id, exists)) return Failed();
    QString key = id;
    // AlN is rewritten with each save, so the user who edits a reminder becomes its sender. Anul
    // is missing here and set only on insert, so an update does not bring a cancelled reminder
    // back.
    Row values = {{"DatN", r.DatN.isEmpty() ? NowStamp() : r.DatN},
                  {"DatO", Cut(r.DatO, 20)},
                  {"Tekst", NonNull(r.Tekst)},
                  {"Opis", NonNull(r.Opis)},
                  {"Alias", Cut(NonNull(r.Alias), 50)},
                  {"AlO", Cut(r.AlO, 50)},
                  {"AlN", Cut(CurrentUserAlias, 50)},
                  {"Wazn", Cut(r.Wazn, 10)},
                  {"Akt", QString("T")}};
    if (!exists) {
        key = NewRecordId(newIdPrefix);
        Row row = {{"ID", key}, {"Ro", QString("")}, {"Anul", QString("N")}, {"Wers", 0}};
        row += values;
        if (!InsertRow("kom", row)) return Failed();
    } else if (!UpdateRowById("kom", values, key)) {
        return Failed();
    }
    if (!t.Commit()) return Failed();
    TCrmOutcome o;
    o.ok = true;
    o.id = key;
    return o;
}

// Writes a reminder from the current user to the same user. The text goes in as given, without the
// markup of ReminderText, and DatN is filled beforehand so that SaveReminder does not put its
// minute stamp there.
TCrmOutcome AddReminderRecord(const QString& due, const QString& text, const QString& alias) {
    TReminder r;
    r.DatO = due;
    r.Tekst = text;
    r.Alias = alias;
    r.AlO = CurrentUserAlias;
    r.DatN = TodayText();
    return SaveReminder(r, {}, CurrentUserAlias);
}

bool DeleteReminderRecord(const QString& id) {
    Transaction t;
    if (!RemoveRespectingExchange("kom", "ID", id)) return false;
    return t.Commit();
}

bool DeleteAllReminderRecords() {
    Transaction t;
    // After the deletion only rows with a nonzero Wers are left, which is why the UPDATE needs no
    // condition. Both statements cover the reminders of all users, not just the current one.
    if (!ExecSql("DELETE FROM " + Tab("kom") + " WHERE COALESCE(Wers, 0) = 0") ||
        !ExecSql("UPDATE " + Tab("kom") + " SET Anul = 'T', Akt = 'T'"))
        return false;
    return t.Commit();
}

// Adds the reminder to the list held in memory and writes nothing to the database. It does not
// look for an entry with the same id already in the list.
void CacheReminder(const QString& id, const TReminder& r) {
    if (!dane) return;
    // Only reminders for the current user, or for nobody in particular, belong in this list. The
    // case of the alias does not matter.
    if (!r.AlO.isEmpty() && r.AlO.compare(CurrentUserAlias, Qt::CaseInsensitive) != 0) return;
    ReminderEntry e;
    e.DatO = r.DatO;
    e.Tekst = NonNull(r.Tekst);
    e.Alias = r.Alias;
    e.AlO = r.AlO;
    e.ID = id;
    e.AlN = CurrentUserAlias;
    auto& list = dane->LVb;
    // The list must already be sorted by DatO, as the binary search relies on it. A new entry goes
    // behind those with the same due time: with 0800, 0900, 0900 and 1000 on one day, another 0900
    // becomes the fourth.
    auto at = std::upper_bound(
        list.begin(), list.end(), e,
        [](const ReminderEntry& a, const ReminderEntry& b) { return a.DatO < b.DatO; });
    list.insert(at, e);
}

// ---- Client needs ------------------------------------------------------------------------------

TCrmOutcome SaveNeed(const TNeed& n, const QString& needId, bool isNew) {
    Transaction t;
    // The alias is stored in IDp as well as in Alias, and NeedListSelect filters and searches
    // clients by IDp. IDzzs and UZ take the current user at each save, so a need moves to whoever
    // edited it last in the operator filter. In Co anything but "P" becomes "K".
    Row values = {{"Data", Cut(n.Data, 8)},
                  {"IDu", Cut(n.ClientID, 80)},
                  {"IDp", Cut(n.Alias, 80)},
                  {"Alias", Cut(n.Alias, 50)},
                  {"Str1", Cut(n.Need, 50)},
                  {"Opis", n.Opis.isNull() ? QString("") : n.Opis},
                  {"Str2", Cut(NonNull(n.Phone), 50)},
                  {"Str3", Cut(NonNull(n.Mail), 50)},
                  {"Str4", Cut(NonNull(n.Town), 50)},
                  {"Str5", Cut(NonNull(n.Address), 50)},
                  {"Ceg", Cut(n.Area, 50)},
                  {"N4", n.Status},
                  {"N1", n.State},
                  {"Co", QString(n.Co == "P" ? "P" : "K")},
                  {"Fakt", QString(n.Important ? "W" : "")},
                  {"IDo", Cut(n.IDo, 80)},
                  {"IDzzs", Cut(CurrentUserAlias, 80)},
                  {"UZ", Cut(CurrentUserAlias, 50)},
                  {"Akt", QString("T")}};
    if (isNew) {
        // The mark "potrzeba" in Ro is what NeedListSelect picks needs by, since ewid holds other
        // rows as well. It is set only on insert.
        Row row = {
            {"IDe", needId}, {"Ro", QString("potrzeba")}, {"Anul", QString("N")}, {"Wers", 0}};
        row += values;
        if (!InsertRow("ewid", row)) return Failed();
    } else {
        bool exists = false;
        if (!RowExists("ewid", "IDe", needId, exists)) return Failed();
        // An edited need that has disappeared is refused rather than inserted anew under its old
        // key.
        if (!exists) return Failed("Nie znaleziono");
        // The key column of ewid is IDe, so the update names its own condition instead of going
        // through UpdateRowById.
        if (!UpdateRows("ewid", values, "IDe = ?", {needId})) return Failed();
    }
    if (!t.Commit()) return Failed();
    TCrmOutcome o;
    o.ok = true;
    o.id = needId;
    return o;
}

bool DeleteNeed(const QString& needId) {
    Transaction t;
    if (!RemoveRespectingExchange("ewid", "IDe", needId)) return false;
    return t.Commit();
}

QString NeedListSelect(const TNeedFilter& f, QVariantList& params) {
    QString w = " WHERE Ro = 'potrzeba' AND Anul <> 'T'";
    // The list starts with one condition, so the OR group is never empty and the SQL stays valid
    // with nothing ticked. With InProgress and Failure it reads N1 = 9 OR N1 = 0 OR N1 = 2; rows
    // with N1 = 9 pass whatever is ticked.
    QStringList states = {"N1 = 9"};
    if (f.InProgress) states << "N1 = 0";
    if (f.Success) states << "N1 = 1";
    if (f.Failure) states << "N1 = 2";
    w += " AND (" + states.join(" OR ") + ")";
    auto equal = [&](const QString& value, const char* column) {
        if (value.isEmpty()) return;
        w += QString(" AND ") + column + " = ?";
        params << NonNull(value);
    };
    equal(f.Client, "IDp");
    equal(f.Need, "Str1");
    equal(f.Operator, "IDzzs");
    // One index picks both the column searched and the column sorted by. A number outside 0 to 4
    // means Data.
    static const char* const columns[] = {"Data", "IDp", "Str4", "Str1", "IDzzs"};
    const int col = f.SearchColumn >= 0 && f.SearchColumn <= 4 ? f.SearchColumn : 0;
    if (!f.SearchText.isEmpty()) {
        w += " AND " + LikeCI(columns[col]);
        params << LikePattern(NonNull(f.SearchText),
                              f.FromStart ? LikeMode::StartsWith : LikeMode::Contains);
    }
    return "SELECT * FROM " + Tab("ewid") + w + " ORDER BY " + columns[col] + ", IDe";
}

// Gives the distance in days without its direction: three days ago and three days ahead both give
// "3". A text that is not eight characters long or is no calendar date gives an empty result.
QString NeedDays(const QString& stored, const QDate& today) {
    if (stored.size() != 8) return {};
    const QDate d = QDate::fromString(stored, "yyyyMMdd");
    if (!d.isValid()) return {};
    return QString::number(qAbs(today.daysTo(d)));
}

// ---- Service desk ------------------------------------------------------------------------------

QString DeskHourDigits(const QString& typed) {
    // Turns a typed hour into four digits: "7:5" gives 0705, "7:" gives 0700, "9" gives 0900 and
    // "930" gives 0930. An empty entry becomes 0000, while one that cannot be read or is out of
    // range becomes 0600.
    const QString s = typed.trimmed();
    if (s.isEmpty()) return "0000";
    static const QRegularExpression withColon("^(\\d{1,2}):(\\d{1,2})?$");
    static const QRegularExpression digits("^\\d{1,4}$");
    int h = 0, m = 0;
    if (const auto mt = withColon.match(s); mt.hasMatch()) {
        h = mt.captured(1).toInt();
        m = mt.captured(2).isEmpty() ? 0 : mt.captured(2).toInt();
    } else if (digits.match(s).hasMatch()) {
        // One or two digits are whole hours. Three or four are hours and minutes, and padding on
        // the left makes the split fixed: "930" becomes "0930", that is 9 and 30.
        if (s.size() <= 2) {
            h = s.toInt();
        } else {
            const QString p = s.rightJustified(4, '0');
            h = p.left(2).toInt();
            m = p.mid(2).toInt();
        }
    } else {
        return "0600";
    }
    // The patterns check only the number of digits, so "24" and "1260" get this far and are turned
    // into 0600 here.
    if (h > 23 || m > 59) return "0600";
    return QString("%1%2").arg(h, 2, 10, QChar('0')).arg(m, 2, 10, QChar('0'));
}

// A desk case is two rows under one key: the case in bok and the message about it in kom. Both are
// written in one transaction, so neither is stored without the other.
TCrmOutcome SaveDeskCase(const TDeskCase& c, const QString& id) {
    Transaction t;
    bool caseExists = false, messageExists = false;
    const QString key = id.isEmpty() ? NewRecordId("P") : id;
    // Each row is looked up on its own, so when only one of the two is left, that one is updated
    // and the other inserted again.
    if (!RowExists("bok", "ID", key, caseExists) || !RowExists("kom", "ID", key, messageExists))
        return Failed();
    // Day and hour form one text of twelve digits: an hour typed as "9:30" puts 0930 behind the
    // eight digits of the day.
    const QString due = c.Due.left(8) + DeskHourDigits(c.Hour);
    // An entry beginning with an arrow counts as no addressee and is stored as an empty text.
    const QString addressee = c.Addressee.startsWith("-->") ? QString("") : Cut(c.Addressee, 50);
    // Only the message carries the markup. The case keeps c.Text as typed, so editing it starts
    // from plain text.
    const QString text = NonNull(ReminderText(c.Text, c.Important));
    Row caseValues = {{"Ro", QString("b")},
                      {"alias", Cut(NonNull(c.Alias), 50)},
                      {"Tem", Cut(NonNull(c.Tem), 80)},
                      {"opis", NonNull(c.Text)},
                      {"stat", Cut(NonNull(c.Todo), 50)},
                      {"dla", addressee},
                      {"dataz", c.Due.left(8)},
                      {"wazn", QString(c.Important ? "W" : "N")},
                      {"akt", QString("T")}};
    if (!caseExists) {
        // Creation day, author and wyk are set once, on insert; saving the case again does not
        // reset them.
        Row row = {{"id", key},           {"data", TodayText()},  {"uz", Cut(CurrentUserAlias, 50)},
                   {"wyk", QString("0")}, {"anul", QString("N")}, {"wers", 0}};
        row += caseValues;
        if (!InsertRow("bok", row)) return Failed();
    } else if (!UpdateRowById("bok", caseValues, key)) {
        return Failed();
    }
    // DatN and AlN are renewed with each save, so the message shows the time and the user of the
    // last change.
    Row message = {{"DatN", NowStamp()},
                   {"DatO", due},
                   {"Wazn", QString(c.Important ? "W" : "N")},
                   {"Tekst", text},
                   {"Alias", Cut(NonNull(c.Alias), 50)},
                   {"AlO", addressee},
                   {"AlN", Cut(CurrentUserAlias, 50)},
                   {"Akt", QString("T")}};
    if (!messageExists) {
        Row row = {{"ID", key}, {"Ro", QString("")}, {"Anul", QString("N")}, {"Wers", 0}};
        row += message;
        if (!InsertRow("kom", row)) return Failed();
    } else if (!UpdateRowById("kom", message, key)) {
        return Failed();
    }
    if (!t.Commit()) return Failed();
    TCrmOutcome o;
    o.ok = true;
    o.id = key;
    return o;
}

bool DeleteDeskCase(const QString& id) {
    Transaction t;
    // Each row is treated by its own Wers, so one may be deleted while the other is only marked as
    // cancelled. The transaction keeps the two steps together.
    if (!RemoveRespectingExchange("bok", "ID", id) || !RemoveRespectingExchange("kom", "ID", id))
        return false;
    return t.Commit();
}

// ---- Work log ----------------------------------------------------------------------------------

QString ActivityHint(const QString& name, double price) {
    // Returns the first thing still missing, or an empty text when the activity can be saved.
    // SaveActivity uses the same test, so screen and save agree.
    if (name.trimmed().isEmpty()) return "Podaj nazwę";
    // The price is judged as it will be stored, after rounding: 0.004 becomes 0.00 and is refused,
    // 0.01 passes.
    if (!(RoundTo(2, price) > 0)) return "Wprowadź wycenę";
    return {};
}

TCrmOutcome SaveActivity(const QString& name, double price, double units) {
    const QString hint = ActivityHint(name, price);
    if (!hint.isEmpty()) return Failed(hint);
    const QString id = NewRecordId("DP");
    // Activities are rows of defs marked "DP" in Pole. Price keeps two decimals and units only
    // one; units are not checked, so zero is accepted.
    if (!InsertRow("defs", {{"ID", id},
                            {"Pole", QString("DP")},
                            {"Nazw", Cut(name, 100)},
                            {"F1", RoundTo(2, price)},
                            {"F2", RoundTo(1, units)},
                            {"Akt", QString("T")},
                            {"Anul", QString("N")},
                            {"Wers", 0}}))
        return Failed();
    TCrmOutcome o;
    o.ok = true;
    o.id = id;
    return o;
}

// Worker, activity and quantity are asked for in this order, one at a time. The price is not
// tested, so a position worth nothing can be saved.
QString WorkPositionHint(const TWorkPosition& p) {
    if (p.Kto.trimmed().isEmpty()) return "Wybierz pracownika";
    if (p.Praca.trimmed().isEmpty()) return "Wybierz czynność";
    // As with prices, the rounded quantity counts: 0.004 is refused because it would be stored as
    // 0.
    if (!(RoundTo(2, p.Ile) > 0)) return "Wprowadź ilość";
    return {};
}

TCrmOutcome SaveWorkPosition(const TWorkPosition& p) {
    const QString hint = WorkPositionHint(p);
    if (!hint.isEmpty()) return Failed(hint);
    const QString id = NewRecordId(CurrentUserAlias);
    // Each call inserts a row under a new key; positions are not updated here. A single statement
    // needs no Transaction of its own.
    if (!InsertRow("PracSpec", {{"ID", id},
                                {"Data", Cut(p.Data, 20)},
                                {"Kto", Cut(p.Kto, 50)},
                                {"Praca", Cut(p.Praca, 100)},
                                {"Cena", RoundTo(2, p.Cena)},
                                {"ile", RoundTo(2, p.Ile)},
                                {"Jedn", RoundTo(2, p.Jedn)},
                                {"UZ", Cut(CurrentUserAlias, 20)},
                                {"Akt", QString("T")},
                                {"Anul", QString("N")},
                                {"Wers", 0}}))
        return Failed();
    TCrmOutcome o;
    o.ok = true;
    o.id = id;
    return o;
}

bool DeleteWorkPosition(const QString& id) {
    Transaction t;
    if (!RemoveRespectingExchange("PracSpec", "ID", id)) return false;
    return t.Commit();
}

QString WorkListSelect(const QString& worker, const QString& activity, const QDate& from,
                       const QDate& to, int order, const QString& search, QVariantList& params) {
    // Values join params in the order of their placeholders: both days, then worker, activity and
    // search text. WorkTotals and ExportSettlement take the finished text with these same params.
    QString w = " WHERE Anul <> 'T' AND Data >= ? AND Data <= ?";
    params << DateToStoredText(from) << DateToStoredText(to);
    if (!worker.isEmpty()) {
        w += " AND Kto = ?";
        params << NonNull(worker);
    }
    if (!activity.isEmpty()) {
        w += " AND Praca = ?";
        params << NonNull(activity);
    }
    static const char* const columns[] = {"Data", "Kto", "Praca", "Cena"};
    const int col = order >= 0 && order <= 3 ? order : 0;
    // Cena is a number, so a search by beginning does not apply to it. With order 3 the text is
    // ignored and the column only sorts.
    if (!search.isEmpty() && col != 3) {
        w += " AND " + LikeCI(columns[col]);
        params << LikePattern(NonNull(search), LikeMode::StartsWith);
    }
    // WorkTotals cuts this text at its last ORDER BY and sums Cena, ile and Jedn from the rest.
    // The sort clause must therefore stay last and free of placeholders, and the three columns
    // must stay in the list.
    return "SELECT ID, Data, Kto, Praca, Cena, ile, Jedn, Wers FROM " + Tab("PracSpec") + w +
           " ORDER BY " + columns[col] + ", ID";
}

bool WorkTotals(const QString& select, const QVariantList& params, double& value, double& units) {
    // Each position's value and units rounded to the grosz as the list and the settlement show
    // them, summed in grosze: the totals are the sums of the rows shown.
    const SqlDialect d = DM1 ? DM1->Dialect() : SqlDialect::SQLite;
    // Rounds price and quantity first, then their product, and counts it in whole grosze. For 3.33
    // times 1.25, which is 4.1625, that is 416; three such rows give 1248, or 12.48, where
    // rounding only the final sum would give 12.49.
    auto grosze = [d](const char* column) {
        return RoundedUnitsSql(RoundedSql(column, 2, d) + " * " + RoundedSql("ile", 2, d), 2, d);
    };
    TDataSet ds;
    // The list's own select serves as the inner query, so its filters hold for the totals too. Its
    // sort clause is cut off, as it means nothing for a sum and some engines refuse it in a
    // subquery.
    if (!OpenQuery(ds,
                   "SELECT SUM(" + grosze("Cena") + ") AS v, SUM(" + grosze("Jedn") +
                       ") AS u FROM (" + select.left(select.lastIndexOf(" ORDER BY")) + ") q",
                   params))
        return false;
    // Dividing by 100 turns grosze back into the amount. The outputs are set only from here on, so
    // after a failed query they keep what the caller had in them.
    value = ds.Eof() ? 0 : RoundTo(2, ds.Float("v") / 100);
    units = ds.Eof() ? 0 : RoundTo(2, ds.Float("u") / 100);
    return true;
}

// Returns an empty text on success and the error otherwise. Headings stand in row 1 and positions
// start in row 2; the select must supply the columns that WorkListSelect names.
QString ExportSettlement(const QString& select, const QVariantList& params, const QString& path) {
    SpreadsheetWriter w(path);
    w.AddSheet("Rozliczenie");
    const QStringList heads = {"Data wystawienia", "Pracownik", "Czynność",
                               "Wycena",           "Liczba",    "Wartość"};
    for (int c = 0; c < heads.size(); ++c) w.WriteText(1, c, heads[c]);
    TDataSet ds;
    if (!OpenQuery(ds, select, params)) return LastExecError;
    for (int row = 2; !ds.Eof(); ds.Next(), ++row) {
        // Rounding before multiplying follows WorkTotals, so the value column adds up to the total
        // shown: 3.33 times 1.25 is written as 4.16.
        const double cena = RoundTo(2, ds.Float("Cena")), ile = RoundTo(2, ds.Float("ile"));
        w.WriteText(row, 0, StoredDateToLongText(ds.Str("Data")));
        w.WriteText(row, 1, ds.Str("Kto"));
        w.WriteText(row, 2, NonNull(ds.Str("Praca")));
        w.WriteNumber(row, 3, cena);
        w.WriteNumber(row, 4, ile);
        w.WriteNumber(row, 5, RoundTo(2, cena * ile));
    }
    // The loop also ends when a read fails partway. Without this test a shortened settlement would
    // be closed and reported as complete.
    if (ds.Failed()) return LastExecError;
    return w.Close() ? QString() : w.Error();
}

// The first member of the outcome is false only when the query could not be run at all. Later
// errors come back with true and their text, and an empty text means the workbook was written.
TExportOutcome ExportContacts(const QString& select, const QVariantList& params,
                              const QString& path, const QDate& from, const QDate& to) {
    SpreadsheetWriter w(path);
    w.AddSheet("Kontakty");
    const QLocale pl(QLocale::Polish, QLocale::Poland);
    // The title spans columns 0 to 9, one for each of the ten headings below, so a new column
    // means a wider range here.
    w.MergeRange(0, 0, 0, 9,
                 "KONTAKTY   od dn.: " + pl.toString(from, "dd MMMM yyyy") +
                     "   do dn.: " + pl.toString(to, "dd MMMM yyyy"));
    const QStringList heads = {"Data kontaktu",  "Miejscowość", "Adres", "Nazwa",
                               "Przedstawiciel", "Nazw.skr.",   "Temat", "Kat",
                               "Cegiełka",       "Typ"};
    CellStyle head;
    head.border = true;
    head.fill = ColorFromBgr(15780518);
    for (int c = 0; c < heads.size(); ++c) w.WriteText(1, c, heads[c], head);
    TDataSet ds;
    if (!OpenQuery(ds, select, params)) return {false, LastExecError};
    for (int row = 2; !ds.Eof(); ds.Next(), ++row) {
        // The cells follow the order of heads by position only; a column added or moved in one
        // list has to change in the other as well.
        const QStringList cells = {StoredDateToText(ds.Str("Data"), "/"),
                                   ds.Str("Mias"),
                                   ds.Str("Ulic"),
                                   ds.Str("Nazw"),
                                   ds.Str("UZ"),
                                   ds.Str("Alias"),
                                   ds.Str("Tem"),
                                   ds.Str("Kat"),
                                   ds.Str("Ceg"),
                                   ds.Str("Ro")};
        for (int c = 0; c < cells.size(); ++c) w.WriteText(row, c, cells[c]);
    }
    // The rows that ended in a failed read are not the list: no workbook of them.
    if (ds.Failed()) return {true, LastExecError};
    return {true, w.Close() ? QString() : w.Error()};
}

}  // namespace trovela
