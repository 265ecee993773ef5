/*
 * Reads and edits the `opc` rows that hold goods features and their values. The loaders share
 * Read, which leaves out cancelled rows. The writers hand the outcome of their statements to Done,
 * which answers an error text or, on success, refreshes the session's cache and answers an empty
 * string. Deleting takes two steps in one transaction: rows are marked as cancelled, then those
 * with Wers 0 are erased.
 */
#include "goods/GoodsFeatures.h"

#include "core/ColumnBounds.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Values.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {
// The condition and the order are pasted into the SQL, so they must be fixed text, with values
// bound through p. A NULL Anul counts as live; a failed query gives an empty list, just like no
// rows.
QList<FeatureRow> Read(const QString& where, const QVariantList& p, const QString& order) {
    QList<FeatureRow> out;
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT ID, DoID, Nopc, Nwar, Nr FROM " + Tab("opc") + " WHERE " + where +
                           " AND COALESCE(Anul, '') <> 'T' ORDER BY " + order,
                   p))
        return out;
    for (; !ds.Eof(); ds.Next())
        out << FeatureRow{ds.Str("ID"), ds.Str("DoID"), ds.Str("Nopc"), ds.Str("Nwar"), int(ds.Int("Nr"))};
    return out;
}
// Callers run their statements, commit included, inside the argument, so the cache is reloaded
// only after the change is complete.
QString Done(bool ok) {
    if (!ok) return LastExecError.isEmpty() ? "Błąd zapisu" : LastExecError;
    if (dane) dane->LoadFeatures();
    return {};
}
}  // namespace

QList<FeatureRow> LoadFeatureNames() { return Read("Nr = 0", {}, "Nopc, ID"); }
QList<FeatureRow> LoadFeatureValues(const QString& name) {
    return Read("Nopc = ? AND Nr > 0", {name}, "Nr, ID");
}
QList<FeatureRow> LoadFeatureTree() { return Read("Nr >= 0", {}, "DoID, Nr, ID"); }

QString AddFeature(const QString& name) {
    const QString n = name;
    // Checked before the look-up too: an engine may refuse to compare a text longer than the column.
    if (QString p = ColumnValueProblem("opc", "Nopc", n); !p.isEmpty()) return p;
    // There is no filter on Nr, so a live value row or card assignment with this name blocks the
    // new feature too.
    const QVariant c = QueryValue("SELECT COUNT(*) FROM " + Tab("opc") +
                                      " WHERE COALESCE(Nopc, '') = ? AND COALESCE(Anul, '') <> 'T'",
                                  {n});
    if (!c.isValid()) return LastExecError;
    if (c.toLongLong() > 0) {
        if (dane) dane->LoadFeatures();
        return FeatureExistsText;
    }
    // DoID repeats the row's own ID, so LoadFeatureTree, sorting by DoID and then Nr, puts the
    // feature ahead of the values saved under that DoID.
    const QString id = NewRecordId("o");
    return Done(InsertRow("opc", {{"ID", id}, {"DoID", id}, {"Nr", 0}, {"Nopc", n}, {"Nwar", ""},
                                  {"Kod", ""}, {"Akt", "T"}, {"Anul", "N"}, {"Wers", 0},
                                  {"UZ", CurrentUserAlias}}) == 1);
}

QString RenameFeature(const QString& oldName, const QString& newName) {
    return Done(UpdateRows("opc", {{"Nopc", newName}, {"Akt", "T"}}, "Nopc = ?", {oldName}) == 1);
}

QString DeleteFeature(const QString& name) {
    Transaction tx;
    // Marking comes first so that rows with a nonzero Wers remain as cancelled ones; the commit is
    // reached only when both statements succeed.
    return Done(UpdateRows("opc", {{"Akt", "T"}, {"Anul", "T"}}, "Nopc = ?", {name}) == 1 &&
                ExecSql("DELETE FROM " + Tab("opc") + " WHERE Nopc = ? AND COALESCE(Wers, 0) = 0", {name}) &&
                tx.Commit());
}

QString SaveFeatureValue(const QString& id, const QString& doId, const QString& name, int nr,
                         const QString& value) {
    const QVariant found = QueryValue("SELECT ID FROM " + Tab("opc") + " WHERE ID = ?", {id});
    // A failed look-up must not pass for a new ID, or the insert below would run for a row that
    // may exist.
    if (!found.isValid() && !LastExecError.isEmpty()) return LastExecError;
    const Row values{{"Nr", nr <= 0 ? 1 : nr}, {"Nopc", name}, {"Nwar", value},
                     {"Kod", ""}, {"Akt", "T"}};
    if (found.isValid()) return Done(UpdateRowById("opc", values, id) == 1);
    Row all = values;
    // Only a new row gets DoID, Anul and Wers; an update leaves them as stored.
    all << std::pair<QString, QVariant>("ID", id) << std::pair<QString, QVariant>("DoID", doId)
        << std::pair<QString, QVariant>("Anul", "N") << std::pair<QString, QVariant>("Wers", 0);
    return Done(InsertRow("opc", all) == 1);
}

QString DeleteFeatureValue(const QString& id) {
    Transaction tx;
    return Done(UpdateRowById("opc", {{"Akt", "T"}, {"Anul", "T"}}, id) == 1 &&
                ExecSql("DELETE FROM " + Tab("opc") + " WHERE ID = ? AND COALESCE(Wers, 0) = 0", {id}) &&
                tx.Commit());
}

}  // namespace trovela
