/*
 * Builds the marks that tell each exchange which rows it still has to carry, and stores in
 * wymznaki how far it has read each peer's table. SpreadChangeMarks copies a user's change into
 * the three exchange columns, and PendingForExchange selects by them. The stored marks are found
 * by peer and lower-case table name, so reading, writing and clearing agree whatever case the
 * caller uses.
 */
#include "core/ExchangeMarks.h"

namespace trovela {

QString ExchangeMarkColumn(ExchangeKind kind) {
    switch (kind) {
        case ExchangeKind::Sync: return QStringLiteral("AktS");
        case ExchangeKind::Replication: return QStringLiteral("AktR");
        case ExchangeKind::Shop: return QStringLiteral("AktK");
    }
    return QStringLiteral("AktS");
}

const QStringList& ExchangeMarkColumns() {
    static const QStringList cols = {"AktS", "AktR", "AktK"};
    return cols;
}

const QStringList& ExchangedTableNames() {
    static const QStringList names = {
        "defs",   "uzyt",  "klienci", "osoby", "towary", "faktury", "fakturycyk", "dok",
        "zakupy", "ewid",  "grd",     "zams",  "zamsy",  "zamz",    "zamzy",      "plmc",
        "wizyty", "rapkb", "platn",   "platny", "spec",  "bok"};
    return names;
}

// One UPDATE sets the three marks and clears Akt, so no row is left half spread. Success means the
// statement ran, even if no row matched.
bool SpreadChangeMarks(const QString& table, int tag, const QString& hint) {
    return ExecSql("UPDATE " + Tab(table) + hint +
                       " SET AktS = 'T', AktR = 'T', AktK = 'T', Akt = 'N' WHERE Akt = 'T'",
                   {}, tag) == 1;
}

Row MarksOfReceivedRow(ExchangeKind kind) {
    Row r{{"Akt", "N"}};
    // For Replication the row gets Akt 'N', AktS 'T', AktR 'N' and AktK 'T'.
    for (ExchangeKind k : {ExchangeKind::Sync, ExchangeKind::Replication, ExchangeKind::Shop})
        r.append({ExchangeMarkColumn(k), k == kind ? "N" : "T"});
    return r;
}

// The outer parentheses keep the OR together when a caller joins this condition to others with
// AND.
QString PendingForExchange(ExchangeKind kind) {
    return "(" + ExchangeMarkColumn(kind) + " = 'T' OR Akt = 'T')";
}

bool ReadExchangeMark(const QString& peer, const QString& table, ExchangeMark* mark, int tag) {
    *mark = {};
    TDataSet ds(tag);
    if (!OpenQuery(ds, "SELECT Wers, Klucz FROM " + Tab("wymznaki") + " WHERE Wym = ? AND Tabela = ?",
                   {peer, table.toLower()}))
        return false;
    // Without a stored row the mark keeps the (0, "") set above, and the answer is still true.
    if (!ds.Eof()) {
        mark->wers = ds.Int("Wers");
        mark->key = ds.Str("Klucz");
    }
    return true;
}

bool WriteExchangeMark(const QString& peer, const QString& table, const ExchangeMark& mark, int tag) {
    const QString t = table.toLower();
    if (ExecSql("UPDATE " + Tab("wymznaki") + " SET Wers = ?, Klucz = ? WHERE Wym = ? AND Tabela = ?",
                {mark.wers, mark.key, peer, t}, tag) != 1)
        return false;
    if (LastRowsAffected() > 0) return true;
    // The row may exist with the same values (some engines count only changed rows).
    TDataSet ds(tag);
    if (!OpenQuery(ds, "SELECT ID FROM " + Tab("wymznaki") + " WHERE Wym = ? AND Tabela = ?", {peer, t}))
        return false;
    if (!ds.Eof()) return true;
    // Reached only when no row exists. The ID joins peer and table, so "R" and "towary" give
    // "R.towary".
    return InsertRow("wymznaki",
                     {{"ID", peer + u'.' + t},
                      {"Wym", peer},
                      {"Tabela", t},
                      {"Wers", mark.wers},
                      {"Klucz", mark.key},
                      {"Akt", "N"}},
                     tag) == 1;
}

bool ClearExchangeMarks(const QString& peer, const QString& table, int tag) {
    // An empty table name widens the delete to all of the peer's marks.
    if (table.isEmpty())
        return ExecSql("DELETE FROM " + Tab("wymznaki") + " WHERE Wym = ?", {peer}, tag) == 1;
    return ExecSql("DELETE FROM " + Tab("wymznaki") + " WHERE Wym = ? AND Tabela = ?",
                   {peer, table.toLower()}, tag) == 1;
}

}  // namespace trovela
