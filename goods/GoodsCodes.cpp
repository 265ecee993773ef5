#include "goods/GoodsCodes.h"

#include "core/Db.h"
#include "core/Globals.h"

namespace trovela {
namespace {

// Length of a text expression in characters, per engine.
QString CharLength(const QString& expr) {
    switch (DialectOfTag(0)) {
        case SqlDialect::SQLite: return "LENGTH(" + expr + ")";
        case SqlDialect::MsSql:
        case SqlDialect::Odbc: return "LEN(" + expr + ")";
        case SqlDialect::MySql:
        case SqlDialect::Firebird: return "CHAR_LENGTH(" + expr + ")";
    }
    return "LENGTH(" + expr + ")";
}

// The greatest live all-digit code of exactly `length` characters, or "" when there is none.
// Codes of one length compare as texts the same way as numbers: read down the code's index from
// the greatest such code there can be ("99..9"), to the first one there is.
QString GreatestDigitCode(int length) {
    TDataSet q;
    const QString sql = "SELECT TOP 1 Kod FROM " + Tab("towary") + " WHERE Kod <= ? AND " +
                        DigitsOnly("Kod") + " AND " + CharLength("Kod") +
                        "=? AND (Anul<>'T' OR Anul IS NULL) ORDER BY Kod DESC";
    if (!OpenQuery(q, sql, {QString(length, QChar('9')), length}) || q.Eof()) return {};
    return q.Field(0).toString().trimmed();
}

// The greatest live all-digit code longer than `length` characters (up to 18 digits, which fit a
// whole number), or "" when there is none.
QString GreatestLongerDigitCode(int length) {
    TDataSet q;
    const QString len = CharLength("Kod");
    const QString sql = "SELECT TOP 1 Kod FROM " + Tab("towary") + " WHERE " + DigitsOnly("Kod") +
                        " AND " + len + ">? AND " + len + "<=18 AND (Anul<>'T' OR Anul IS NULL)" +
                        " ORDER BY " + len + " DESC, Kod DESC";
    if (!OpenQuery(q, sql, {length}) || q.Eof()) return {};
    return q.Field(0).toString().trimmed();
}

}  // namespace

QString ProposeNextCode(int digits) {
    if (digits < 1) digits = 1;
    if (digits > 18) digits = 18;
    const QString top = GreatestDigitCode(digits);
    if (top.isEmpty()) return QString("1").rightJustified(digits, '0');
    const qint64 next = top.toLongLong() + 1;
    const QString text = QString::number(next);
    if (text.size() <= digits) return text.rightJustified(digits, '0');
    // Every code of the length is used up to all nines: go on past them.
    qint64 proposal = next;  // 1 followed by `digits` zeros
    const QString longer = GreatestLongerDigitCode(digits);
    if (!longer.isEmpty()) proposal = std::max(proposal, longer.toLongLong() + 1);
    return QString::number(proposal);
}

bool RenameGoodsCode(const QString& oldCode, const QString& newCode, const QString& warehouse,
                     QString* error) {
    auto fail = [&](const QString& text) {
        if (error) *error = text;
        return false;
    };
    const QString from = oldCode.trimmed();
    const QString to = newCode.trimmed();
    if (from.isEmpty() || to.isEmpty()) return fail("Należy wprowadzić Kod towaru");
    if (from == to) return true;

    Transaction tx;
    if (!tx.Started()) return fail(LastExecError);

    // A row that already carries the new code in the card's warehouse, or in any warehouse that
    // also holds the old code (those rows get the new code too), is another item. Cancelled rows
    // count as well: the unique index on code and warehouse would refuse them.
    TDataSet q;
    if (!OpenQuery(q,
                   "SELECT Mag FROM " + Tab("towary") + " WHERE Kod=? AND (Mag=? OR Mag IN (SELECT Mag FROM " +
                       Tab("towary") + " WHERE Kod=?))",
                   {to, warehouse, from})) {
        const QString why = LastExecError;
        tx.Rollback();
        return fail(why);
    }
    if (!q.Eof()) {
        const QString where = q.Str("Mag");
        q.Close();
        tx.Rollback();
        return fail("Towar z kodem " + to + " w magazynie " + where + " jest już w kartotece");
    }
    q.Close();

    struct Move {
        const char* table;
        const char* column;
        const char* extra;  // further condition, "" for none
    };
    static const Move moves[] = {
        {"spec", "Kod", ""},
        {"zamsy", "Kod", ""},
        {"zamzy", "Kod", ""},
        {"inwent", "Kod", ""},
        {"cenniki", "Kod", " AND (DoID<>'x' OR DoID IS NULL)"},
        {"ewid", "IDp", " AND Ro IN ('sklad','wzor')"},
        {"opc", "Kod", ""},
        {"towary", "Kod", ""},
    };
    for (const Move& m : moves) {
        const QString col = QString::fromLatin1(m.column);
        const QString sql = "UPDATE " + Tab(QString::fromLatin1(m.table)) + " SET " + col +
                            "=?, Akt='T' WHERE " + col + "=?" + QString::fromLatin1(m.extra);
        if (!ExecSql(sql, {to, from})) {
            const QString why = LastExecError;
            tx.Rollback();
            return fail(why);
        }
    }
    if (!tx.Commit()) return fail(LastExecError);
    return true;
}

}  // namespace trovela
