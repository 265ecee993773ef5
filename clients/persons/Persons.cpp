/*
 * Writes and deletes rows of osoby and builds the filter and sort parts of the query that lists
 * them. SavePerson and DeletePerson each run in one transaction and commit last, so an error
 * return comes before any commit. The two list functions only build text and parameters; the
 * caller joins them into its SELECT.
 */
#include "clients/persons/Persons.h"

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"

namespace trovela {

namespace {
// The columns hold 50 characters; dictionary entries and typed texts may be longer.
QString Txt(const QString& s) { return s.isNull() ? QString("") : s.left(50); }
}  // namespace

// out.id is filled before the row is written, so only out.ok tells whether the save succeeded.
TPersonSaveOutcome SavePerson(const TPerson& p, const QString& personId, const QString& clientId) {
    TPersonSaveOutcome out;
    Row values = {{"Nazw", Txt(p.Nazw)}, {"Imie", Txt(p.Imie)}, {"T1", Txt(p.T1)},
                  {"T2", Txt(p.T2)},     {"Mail", Txt(p.Mail)}, {"Gr", Txt(p.Gr)},
                  {"Sta", Txt(p.Sta)},   {"Odd", Txt(p.Odd)},   {"Spe", Txt(p.Spe)}};
    // Left out when empty, so an update does not touch the stored value.
    if (!p.Kat.isEmpty()) values.append({"Kat", p.Kat});
    values += Row{{"Opis", p.Opis.isNull() ? QString("") : p.Opis.left(250)},
                  {"Dom", QString(p.Dom ? "T" : "N")},
                  {"Ceg", Txt(p.Ceg)},
                  {"OW", Txt(p.OW)},
                  {"KodP", Txt(p.KodP)},
                  {"Mias", Txt(p.Mias)},
                  {"Ulic", Txt(p.Ulic)},
                  {"UZ", Txt(CurrentUserAlias)},
                  {"Akt", QString("T")}};
    Transaction t;
    if (personId.isEmpty()) {
        out.id = NewRecordId(CurrentUserAlias);
        Row row = {{"ID", out.id}, {"Alias", Txt(p.Alias)}, {"IDk", Txt(clientId)}};
        row += values;
        // Wers 0 marks the row as one DeletePerson may really delete.
        row += Row{{"Anul", QString("N")}, {"Wers", 0}};
        if (!InsertRow("osoby", row)) {
            out.error = LastExecError;
            return out;
        }
    } else {
        TDataSet ds;
        if (!OpenQuery(ds, "SELECT IDk FROM " + Tab("osoby") + " WHERE ID = ?", {personId})) {
            out.error = LastExecError;
            return out;
        }
        if (ds.Eof()) {
            out.error = "Nie znaleziono osoby";
            return out;
        }
        out.id = personId;
        // Alias and IDk change together; if the client stays the same, p.Alias is ignored.
        if (!clientId.isEmpty() && clientId != ds.Str("IDk"))
            values += Row{{"IDk", clientId}, {"Alias", Txt(p.Alias)}};
        ds.Close();
        if (!UpdateRowById("osoby", values, personId)) {
            out.error = LastExecError;
            return out;
        }
    }
    // Without clientId no client row is updated, even if the stored person has a client.
    if (p.Dom && !clientId.isEmpty() &&
        !UpdateRowById("klienci", {{"Akt", QString("T")}, {"osoba", Txt(p.Nazw)}}, clientId)) {
        out.error = LastExecError;
        return out;
    }
    if (!t.Commit()) {
        out.error = LastExecError;
        return out;
    }
    out.ok = true;
    return out;
}

bool DeletePerson(const QString& personId) {
    Transaction t;
    // The two conditions exclude each other: Wers 3 is marked, while 0 or NULL is deleted by the
    // second statement.
    if (!ExecSql("UPDATE " + Tab("osoby") +
                     " SET Akt = 'T', Anul = 'T' WHERE ID = ? AND COALESCE(Wers, 0) <> 0",
                 {personId}) ||
        !ExecSql("DELETE FROM " + Tab("osoby") + " WHERE ID = ? AND COALESCE(Wers, 0) = 0",
                 {personId}))
        return false;
    return t.Commit();
}

// Parameters are appended in the order of their placeholders. Client "ABC", agent "-->Wszyscy",
// area "X" and mode 2 give " AND Alias = ? AND Ceg = ?" with ABC and X.
QString PersonListConditions(const QString& client, const QString& agent, const QString& area,
                             int sortMode, const QString& surname, QVariantList& params) {
    QString w;
    if (!client.startsWith("-->")) {
        w += " AND Alias = ?";
        params << client;
    }
    if (!agent.startsWith("-->")) {
        w += " AND OW = ?";
        params << agent;
    }
    if (!area.startsWith("-->")) {
        w += " AND Ceg = ?";
        params << area;
    }
    if (sortMode == 1) {
        w += " AND " + LikeCI("Nazw");
        params << LikePattern(surname, LikeMode::Contains);
    }
    return w;
}

// The mode only picks from a fixed array: 3 gives Mias, while 0 or 12 falls back to Nazw. ID
// settles ties.
QString PersonListOrder(int sortMode) {
    static const char* const columns[] = {"Nazw", "Alias", "Mias", "Ulic", "Sta", "LastW"};
    return QString(" ORDER BY ") + columns[sortMode >= 1 && sortMode <= 6 ? sortMode - 1 : 0] +
           ", ID";
}

}  // namespace trovela
