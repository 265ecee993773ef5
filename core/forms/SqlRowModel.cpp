#include "core/forms/SqlRowModel.h"

#include <set>
#include <typeinfo>

#include <QAbstractItemView>
#include <QCryptographicHash>
#include <QEvent>
#include <QItemSelectionModel>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QSqlRecord>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <climits>
#include <functional>
#include <list>
#include <set>
#include <utility>
#include <vector>

#include "core/Globals.h"
#include "core/QueryRows.h"
#include "core/WriteLog.h"
#include "core/forms/CellPainting.h"
#include "core/forms/CountedSelect.h"
#include "core/forms/IndexedOrder.h"
#include "core/forms/LinkLabel.h"

namespace trovela {

// --- Page clause -----------------------------------------------------------------------------

namespace {

QString TrimmedStatement(const QString& select) {
    QString s = select.trimmed();
    while (s.endsWith(';')) s = s.chopped(1).trimmed();
    return s;
}

// Position of the ORDER BY of the outer level when it is the statement's last clause: the last
// "ORDER BY" outside quotes and brackets, with no closing bracket after it. -1 when none.
int TrailingOrderBy(const QString& s) {
    static const QRegularExpression orderBy("\\bORDER\\s+BY\\b",
                                            QRegularExpression::CaseInsensitiveOption);
    int last = -1;
    int depth = 0;
    bool quoted = false;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == '\'') {
            quoted = !quoted;
        } else if (quoted) {
            continue;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
            if (depth < 0) return -1;
        } else if (depth == 0 && (c == 'O' || c == 'o')) {
            const auto m = orderBy.match(s, i, QRegularExpression::NormalMatch,
                                         QRegularExpression::AnchorAtOffsetMatchOption);
            if (m.hasMatch()) last = i;
        }
    }
    return last;
}

}  // namespace

bool SupportsPageClause(SqlDialect d) { return d != SqlDialect::Odbc; }

QString PagedSelect(const QString& select, SqlDialect d, qint64 offset, int count,
                    QVariantList& params) {
    const QString s = TrimmedStatement(select);
    switch (d) {
        case SqlDialect::SQLite:
        case SqlDialect::MySql:
            params << QVariant(qint64(count)) << QVariant(offset);
            return s + " LIMIT ? OFFSET ?";
        case SqlDialect::Firebird:
            params << QVariant(offset + 1) << QVariant(offset + count);
            return s + " ROWS ? TO ?";
        case SqlDialect::MsSql: {
            params << QVariant(offset) << QVariant(qint64(count));
            const QString order = TrailingOrderBy(s) >= 0 ? QString() : " ORDER BY (SELECT NULL)";
            return s + order + " OFFSET ? ROWS FETCH NEXT ? ROWS ONLY";
        }
        case SqlDialect::Odbc:
            return s;
    }
    return s;
}

QString WithoutTrailingOrderBy(const QString& select) {
    const QString s = TrimmedStatement(select);
    const int at = TrailingOrderBy(s);
    return at < 0 ? s : s.left(at).trimmed();
}

namespace {

// Walks the statement outside its quoted texts, telling each character other than a bracket with
// the depth of the brackets around it; the function answers the index to go on from.
void WalkOutsideQuotes(const QString& s, const std::function<int(int at, int depth)>& visit) {
    int depth = 0;
    QChar quote;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == '\'' || c == '"' || c == '`') {
            quote = c;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        } else {
            i = visit(i, depth);
        }
    }
}

// The words of the statement's outer level (outside quotes and brackets), in upper case, each
// with its position.
QList<std::pair<QString, int>> OuterWords(const QString& s) {
    QList<std::pair<QString, int>> words;
    WalkOutsideQuotes(s, [&](int i, int depth) {
        const QChar c = s.at(i);
        if (depth != 0 || !(c.isLetter() || c == '_') ||
            (i > 0 && (s.at(i - 1).isLetterOrNumber() || s.at(i - 1) == '_')))
            return i;
        int end = i;
        while (end < s.size() && (s.at(end).isLetterOrNumber() || s.at(end) == '_' || s.at(end) == '$'))
            ++end;
        words.append({s.mid(i, end - i).toUpper(), i});
        return end - 1;
    });
    return words;
}

// The select list's columns, split at the commas of its outer level.
QStringList OuterColumns(const QString& list) {
    QStringList out;
    int start = 0;
    WalkOutsideQuotes(list, [&](int i, int depth) {
        if (depth == 0 && list.at(i) == ',') {
            out << list.mid(start, i - start);
            start = i + 1;
        }
        return i;
    });
    out << list.mid(start);
    return out;
}

QString CountedSelectOf(const QString& select) {
    const QString s = WithoutTrailingOrderBy(select);
    const QList<std::pair<QString, int>> words = OuterWords(s);
    if (words.size() < 2 || words[0].first != "SELECT") return s;
    int from = -1;
    for (int k = 1; k < words.size(); ++k) {
        const QString& w = words[k].first;
        // The selected values decide the rows: kept apart, grouped or joined to another result.
        if (w == "GROUP" || w == "HAVING" || w == "UNION" || w == "INTERSECT" || w == "EXCEPT" ||
            w == "WINDOW")
            return s;
        if (from < 0 && w == "FROM") from = words[k].second;
    }
    if (from < 0) return s;
    // A keyword before the columns (DISTINCT, a row limit) decides the rows.
    const QString second = words[1].first;
    if (second == "DISTINCT" || second == "ALL" || second == "TOP" || second == "FIRST" ||
        second == "SKIP")
        return s;
    const int start = words[0].second + 6;
    // A column of the table, one renamed, or a value of one row read by a subquery: none changes
    // the rows. A name given to a column may be used by the conditions: then the list is kept.
    static const QRegularExpression plain(
        QStringLiteral("^\\s*(?:[A-Za-z_][A-Za-z0-9_$]*\\s*\\.\\s*)?(?:\\*|[A-Za-z_][A-Za-z0-9_$]*)\\s*$"));
    static const QRegularExpression renamed(
        QStringLiteral("^\\s*(?:[A-Za-z_][A-Za-z0-9_$]*\\s*\\.\\s*)?[A-Za-z_][A-Za-z0-9_$]*\\s+(?:AS\\s+)?"
                       "([A-Za-z_][A-Za-z0-9_$]*)\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression subquery(
        QStringLiteral("^\\s*\\(\\s*SELECT\\b.*\\)\\s*(?:AS\\s+)?([A-Za-z_][A-Za-z0-9_$]*)\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QString rest = s.mid(from);
    for (const QString& column : OuterColumns(s.mid(start, from - start))) {
        if (plain.match(column).hasMatch()) continue;
        QRegularExpressionMatch m = renamed.match(column);
        if (!m.hasMatch()) m = subquery.match(column);
        if (!m.hasMatch()) return s;
        const QRegularExpression used("\\b" + QRegularExpression::escape(m.captured(1)) + "\\b",
                                      QRegularExpression::CaseInsensitiveOption);
        if (rest.contains(used)) return s;
    }
    return s.left(start) + " 1 AS n " + s.mid(from);
}

// A list's statement as it is read again at every search, count and page of the list (the same
// text with other values bound): its counted form, where that form's "1 AS n" stands (-1 when it
// reads its columns) and its trailing ORDER BY ("" when none), made once per text while the text
// is among the last few in use.
struct TParsedSelect {
    QString counted;
    qsizetype countedAt = -1;
    QString order;
};

thread_local qint64 parsedSelects = 0;

TParsedSelect ParsedSelect(const QString& select) {
    thread_local QHash<QString, TParsedSelect> parsed;
    if (const auto it = parsed.constFind(select); it != parsed.cend()) return *it;
    TParsedSelect p;
    p.counted = CountedSelectOf(select);
    p.countedAt = p.counted.indexOf(" 1 AS n ");
    const QString s = TrimmedStatement(select);
    if (const int order = TrailingOrderBy(s); order >= 0) p.order = s.mid(order);
    ++parsedSelects;
    if (parsed.size() >= 32) parsed.clear();
    parsed.insert(select, p);
    return p;
}

}  // namespace

QString CountedSelect(const QString& select) { return ParsedSelect(select).counted; }

qint64 ParsedSelectCount() { return parsedSelects; }

// --- Searching as the user types ----------------------------------------------------------------

QString StartsWithCI(const QString& column, const QString& text, QVariantList& params, int tag) {
    if (text.isEmpty()) return {};
    switch (DialectOfTag(tag)) {
        case SqlDialect::SQLite:
            return PrefixRangeSql("UPPER(" + column + ")", text.toUpper(), params);
        case SqlDialect::Firebird:
            params << text.toUpper();
            return "UPPER(" + column + ") STARTING WITH ?";
        case SqlDialect::MySql:
            params << LikePattern(text, LikeMode::StartsWith);
            return column + " LIKE ? ESCAPE '!'";
        case SqlDialect::MsSql:
        case SqlDialect::Odbc:
            break;
    }
    params << LikePattern(text, LikeMode::StartsWith);
    return LikeCI(column);
}

QString PrefixRangeEnd(const QString& prefix) {
    // Every text beginning with the prefix sorts from the prefix up to the prefix followed by the
    // highest character.
    const char32_t highest = 0x10FFFF;
    return prefix + QString::fromUcs4(&highest, 1);
}

QList<std::pair<QString, QVariantList>> SeekTerms(const QList<TOrderKey>& keys,
                                                  const QVariantList& values, const QString& id,
                                                  TSeek seek, bool nullsApart) {
    QList<std::pair<QString, QVariantList>> terms;
    QString ties;
    QVariantList tieParams;
    for (int i = 0; i < keys.size(); ++i) {
        const QString& c = keys[i].column;
        const QVariant v = values.value(i);
        const bool null = v.isNull() || !v.isValid();
        // Before: smaller ascending, larger descending; after and from: the other side.
        const bool smaller = (seek == TSeek::Before) != keys[i].desc;
        if (null) {
            if (!smaller) terms << std::pair{ties + c + " IS NOT NULL", tieParams};
        } else if (smaller && nullsApart) {
            terms << std::pair{ties + c + " IS NULL", tieParams};
            terms << std::pair{ties + c + " < ?", QVariantList(tieParams) << v};
        } else {
            const QString beyond = smaller ? "(" + c + " IS NULL OR " + c + " < ?)" : c + " > ?";
            terms << std::pair{ties + beyond, QVariantList(tieParams) << v};
        }
        ties += null ? c + " IS NULL AND " : c + " = ? AND ";
        if (!null) tieParams << v;
    }
    const char* op = seek == TSeek::Before ? "<" : seek == TSeek::From ? ">=" : ">";
    terms << std::pair{ties + "ID " + op + " ?", QVariantList(tieParams) << id};
    return terms;
}

QString SeekCondition(const QList<TOrderKey>& keys, const QVariantList& values, const QString& id,
                      TSeek seek, QVariantList* params) {
    QStringList terms;
    for (const auto& [term, termValues] : SeekTerms(keys, values, id, seek)) {
        terms << "(" + term + ")";
        *params << termValues;
    }
    return "(" + terms.join(" OR ") + ")";
}

QString RangedRows(const QString& select, const QVariantList& params, const QList<TOrderKey>& keys,
                   const QVariantList& values, const QString& id, TSeek seek, const QString& order,
                   QVariantList& p) {
    QStringList parts;
    for (const auto& [term, termValues] : SeekTerms(keys, values, id, seek, true)) {
        parts << select + " AND " + term;
        p << params << termValues;
    }
    return parts.join(" UNION ALL ") + order;
}

QString RangedCount(const QString& select, const QVariantList& params,
                    const QList<TOrderKey>& keys, const QVariantList& values, const QString& id,
                    TSeek seek, QVariantList& p) {
    const QString from = select.mid(select.indexOf(" FROM "));
    QStringList counts;
    for (const auto& [term, termValues] : SeekTerms(keys, values, id, seek, true)) {
        counts << "(SELECT COUNT(*)" + from + " AND " + term + ")";
        p << params << termValues;
    }
    return "SELECT " + counts.join(" + ");
}

QString OrderByOf(const QList<TOrderKey>& keys, bool reversed) {
    QStringList terms;
    bool id = false;
    for (const TOrderKey& k : keys) {
        terms << k.column + (k.desc != reversed ? " DESC" : "");
        id = id || k.column == "ID";
    }
    if (!id) terms << QString("ID") + (reversed ? " DESC" : "");
    return " ORDER BY " + terms.join(", ");
}

QString LeastCaseVariant(const QString& text) {
    static const QString polish = QString::fromUtf8("ĄĆĘŁŃÓŚŹŻ");
    QString least;
    for (const QChar c : text.toUpper()) {
        if (c.unicode() >= 128 && !polish.contains(c)) break;
        least += c;
    }
    return least;
}

QString PrefixRangeSql(const QString& expr, const QString& prefix, QVariantList& params) {
    params << prefix << PrefixRangeEnd(prefix);
    return "(" + expr + " >= ? AND " + expr + " < ?)";
}

// --- Far rows of an ordered list ---------------------------------------------------------------

QString TOrderedList::Select() const {
    return "SELECT " + columns + " " + from + " ORDER BY " + orderField + ", " + idField;
}

TOrderedList OrderedListOf(const QString& select, const QVariantList& params) {
    const qsizetype fromAt = select.indexOf(" FROM ");
    const qsizetype orderAt = select.lastIndexOf(" ORDER BY ");
    const QStringList order = select.mid(orderAt + 10).split(',');
    TOrderedList list;
    list.columns = select.mid(7, fromAt - 7);  // after "SELECT "
    list.from = select.mid(fromAt + 1, orderAt - fromAt - 1);
    list.params = params;
    list.orderField = order.value(0).trimmed();
    list.idField = order.value(1, "ID").trimmed();
    return list;
}

namespace {

// Separate range counts, so that each stays within the index of the order.
class RangeCounter {
public:
    RangeCounter(const TOrderedList& list, int tag) : list_(list), tag_(tag) {}
    bool Add(const QString& condition, const QVariantList& values) {
        QVariantList params = list_.params;
        params << values;
        const QVariant v =
            QueryValue("SELECT COUNT(*) " + list_.from + " AND " + condition, params, tag_);
        if (!v.isValid()) return false;
        n_ += v.toLongLong();
        return true;
    }
    qint64 Count() const { return n_; }
    // The same on SQLite, telling also the state of the database the count read (data_version,
    // read in the same statement): version is set to it.
    bool AddAt(const QString& condition, const QVariantList& values, QString& version) {
        QVariantList params = list_.params;
        params << values;
        TDataSet ds(tag_);
        if (!OpenQuery(ds,
                       "SELECT COUNT(*), (SELECT data_version FROM pragma_data_version) " +
                           list_.from + " AND " + condition,
                       params) ||
            ds.Eof())
            return false;
        n_ += ds.Field(0).toLongLong();
        version = ds.Field(1).toString();
        return true;
    }

private:
    const TOrderedList& list_;
    int tag_;
    qint64 n_ = 0;
};

// The positions of a list's order values: values in their order, each with the number of rows
// before its first row. A count of the rows before a row starts from the nearest one at or before
// it and records the row's value (the first far row of a session is counted in one pass of the
// index, no position between read); read to the list's end, they lie at most PositionStep rows
// apart, and the rows before any row are then that number plus a count of at most a step of rows.
// They are kept while they stay true. SQLite only: its texts sort by their
// UTF-8 bytes (the order's columns are declared without a collation), which a comparison here
// repeats, and it tells cheaply whether anything was written since the positions were read (the
// connection's own changes and the commits of other connections).
constexpr qint64 PositionStep = 1024;
constexpr int KeptPositionLists = 8;

struct OrderPositions {
    QString list;      // the list's statement and values, as a text
    QString stamp;     // the database's state when read (other connections' commits)
    quint64 ownWrites = 0;  // this program's writes on the connection when read, or last checked
    QSet<QString> words;    // the identifiers of the list's statement, in upper case
    qint64 nulls = 0;  // rows of a null order value, first in the order
    std::vector<QByteArray> keys;
    std::vector<QString> values;
    std::vector<qint64> before;
    // Positions whose value's rows reach the next position (a run of one value longer than a
    // step): nothing to read between them.
    std::set<QByteArray> runs;
    bool usable = true;     // false when the order values are not all texts
    bool complete = false;  // read a step apart from the last position to the list's end
    // The list's tables (upper case) when each one's changes are counted, and the changes of
    // their rows and of the list's columns when the positions were read; -1 when not counted.
    QStringList counted;
    qint64 changes = -1;
    // The database's state at which the positions were found older than another connection's
    // commit (they may be off); "" while they are true.
    QString staleAt;
    // The rows of the whole list, -1 while not counted. It outlives the positions' being off
    // after a commit that changed the order column alone (which moves rows, but neither adds nor
    // removes any): the changes of the rows and of the other columns the list reads are then as
    // they were (members).
    qint64 total = -1;
    qint64 members = -1;
    QString orderOnly;  // the order column (upper case) when no condition of the list reads it
    // Positions of the list read before such a commit (off by the rows it moved, so never counted
    // from): where a row lies about, to tell from which end of the list its count is shorter.
    std::vector<QByteArray> hintKeys;
    std::vector<qint64> hintBefore;
    // The last move of rows (ListMovesTable) the positions hold for, -1 when none can be told;
    // after another connection's commit that moved rows of the order alone (in the list's table,
    // staying in the list), the positions are mended by the moves after it. Not once a commit
    // came while they were being read (they may hold for two states).
    qint64 lastMove = -1;
    bool mixed = false;
    // The positions kept in the database for the sessions after (ListPositionsTable): the list's
    // digest there; whether those kept are trusted (they hold for the changes and the last move
    // as there, mended by the moves since, oldest first: old and new value); whether they were
    // written from these.
    QString digest;
    bool stored = false;
    qint64 storedChanges = -1, storedMove = -1;
    std::vector<std::pair<QByteArray, QByteArray>> storedMoves;
    bool saved = false;
};

std::list<OrderPositions>& KeptPositions() {
    static std::list<OrderPositions> kept;
    return kept;
}

QString ListText(const TOrderedList& list, int tag) {
    QString t = QString::number(tag) + '\n' + list.from + '\n' + list.orderField + '\n' + list.idField;
    for (const QVariant& v : list.params)
        t += '\n' + QString::number(v.typeId()) + ':' + v.toString();
    return t;
}

// The state of the tag's database as other connections left it, or "" when it cannot be told.
QString DatabaseStamp(int tag) {
    if (DialectOfTag(tag) != SqlDialect::SQLite) return {};
    const quint64 generation = ConnectionGeneration(tag);
    if (generation == 0) return {};
    TDataSet ds(tag);
    if (!OpenQuery(ds, "SELECT data_version FROM pragma_data_version") || ds.Eof()) return {};
    return QString::number(generation) + ':' + ds.Field(0).toString();
}

// The identifiers of a statement's text, in upper case.
QSet<QString> WordsOf(const QString& text) {
    QSet<QString> words;
    static const QRegularExpression word("[A-Za-z_][A-Za-z0-9_$]*");
    for (auto it = word.globalMatch(text); it.hasNext();) words.insert(it.next().captured().toUpper());
    return words;
}

// The tables of the list's statement (upper case) when the changes of each one are counted (its
// triggers there for every column it has, and for its rows), else none.
QStringList CountedTables(const QSet<QString>& words, int tag) {
    TDataSet ds(tag);
    if (!OpenQuery(ds, "SELECT name, type FROM sqlite_master WHERE type IN ('table', 'view')"))
        return {};
    QStringList tables;
    for (; !ds.Eof(); ds.Next()) {
        const QString name = ds.Str("name");
        if (!words.contains(name.toUpper())) continue;
        if (ds.Str("type") != "table") return {};
        tables << name;
    }
    QStringList out;
    for (const QString& t : tables) {
        const QVariant missing = QueryValue(
            "SELECT (SELECT COUNT(*) FROM pragma_table_info(?)) + 2 - (SELECT COUNT(*) FROM "
            "sqlite_master WHERE type = 'trigger' AND name IN (SELECT ? || LOWER(name) FROM "
            "pragma_table_info(?) UNION ALL SELECT ? UNION ALL SELECT ?))",
            {t, ListChangeTriggerName(t, "x").chopped(1), t, ListChangeTriggerName(t, {}),
             ListChangeTriggerName(t, "-")},
            tag);
        if (!missing.isValid() || missing.toLongLong() != 0) return {};
        out << t.toUpper();
    }
    return out;
}

// The changes of the rows of the positions' tables and of the columns their list reads, counted
// so far (-1 when they cannot be read); with members, also those of the rows and the columns
// other than an order column read by no condition (p.orderOnly).
qint64 ChangesOf(const OrderPositions& p, int tag, qint64* members = nullptr) {
    if (members) *members = -1;
    if (p.counted.isEmpty()) return -1;
    QStringList marks;
    QVariantList params;
    for (const QString& t : p.counted) {
        marks << "?";
        params << t;
    }
    TDataSet ds(tag);
    if (!OpenQuery(ds, QString("SELECT KOLUMNA, N FROM ") + ListChangesTable + " WHERE TABELA IN (" +
                           marks.join(", ") + ")",
                   params))
        return -1;
    qint64 n = 0, m = 0;
    for (; !ds.Eof(); ds.Next()) {
        const QString column = ds.Str("KOLUMNA");
        if (column != "*" && !p.words.contains(column)) continue;
        const qint64 changes = ds.Field("N").toLongLong();
        n += changes;
        if (column != p.orderOnly) m += changes;
    }
    if (members) *members = m;
    return n;
}

// Whether this program's writes since the positions were read or last checked left them true: no
// row added to or removed from the list's table and no column of the list's statement set.
bool StillTrue(OrderPositions& p, int tag) {
    QList<TOwnWrite> writes;
    if (!OwnWritesSince(p.ownWrites, writes, tag)) return false;
    const quint64 now = p.ownWrites + quint64(writes.size());
    for (const TOwnWrite& w : writes) {
        if (w.table == "*") return false;  // rows changed outside the log
        if (!p.words.contains(w.table.toUpper())) continue;
        if (w.columns.isEmpty()) return false;
        for (const QString& c : w.columns)
            if (p.words.contains(c)) return false;
    }
    p.ownWrites = now;
    return true;
}

// The last move of rows recorded, 0 when none, -1 when they are not recorded.
qint64 LastMove(int tag) {
    const QVariant v =
        QueryValue(QString("SELECT COALESCE(MAX(NR), 0) FROM ") + ListMovesTable, {}, tag);
    return v.isValid() ? v.toLongLong() : -1;
}

// The change the move of a row of the order from one value to another makes to the rows before
// the first row of a value: one more when it moved from the value or after it to before it, one
// fewer the other way.
qint64 MoveDelta(const QByteArray& value, const QByteArray& from, const QByteArray& to) {
    if (to < value && from >= value) return 1;
    if (from < value && to >= value) return -1;
    return 0;
}

// The moves of rows recorded after the last one given that changed the positions' order, as many
// as the changes of what the list reads since (so none else changed: no row added or removed,
// no other column set), each of a row of the list's own table (the first of its FROM) with a
// value before and after. Moves of rows the list does not hold are left out. False when the
// changes were others, when more than a few rows moved, or when a commit came meanwhile.
bool MovesSince(const OrderPositions& p, const TOrderedList& list, qint64 since, qint64 changes,
                const QString& stamp, int tag,
                std::vector<std::pair<QByteArray, QByteArray>>& moves, qint64& last) {
    constexpr qint64 mendedAtMost = 64;
    const qint64 moved = changes - p.changes;
    if (p.orderOnly.isEmpty() || p.counted.isEmpty() || since < 0 || moved <= 0 ||
        moved > mendedAtMost)
        return false;
    const QString table = list.from.section(' ', 1, 1).toUpper();
    QStringList marks;
    QVariantList params{since, p.orderOnly};
    for (const QString& t : p.counted) {
        marks << "?";
        params << t;
    }
    TDataSet ds(tag);
    if (!OpenQuery(ds, QString("SELECT NR, TABELA, ID, STARA, NOWA FROM ") + ListMovesTable +
                           " WHERE NR > ? AND KOLUMNA = ? AND TABELA IN (" + marks.join(", ") +
                           ") ORDER BY NR",
                   params))
        return false;
    struct Move {
        QString id;
        QVariant from, to;
    };
    QList<Move> read;
    last = since;
    for (; !ds.Eof(); ds.Next()) {
        if (read.size() >= moved || ds.Str("TABELA") != table) return false;
        const QVariant from = ds.Field("STARA"), to = ds.Field("NOWA");
        if (from.isNull() || to.isNull() || from.typeId() != QMetaType::QString ||
            to.typeId() != QMetaType::QString)
            return false;
        read.append({ds.Str("ID"), from, to});
        last = ds.Field("NR").toLongLong();
    }
    ds.Close();
    if (read.size() != moved) return false;
    for (const Move& m : read) {
        QVariantList in = list.params;
        in << m.id;
        const QVariant n =
            QueryValue("SELECT COUNT(*) " + list.from + " AND " + list.idField + "=?", in, tag);
        if (!n.isValid()) return false;
        if (n.toLongLong() > 0) moves.emplace_back(m.from.toString().toUtf8(), m.to.toString().toUtf8());
    }
    return DatabaseStamp(tag) == stamp;
}

// Mends the positions by the moves of rows.
void ApplyMoves(OrderPositions& p, const std::vector<std::pair<QByteArray, QByteArray>>& moves) {
    for (const auto& [from, to] : moves)
        for (size_t i = 0; i < p.keys.size(); ++i) p.before[i] += MoveDelta(p.keys[i], from, to);
}

// Marks the positions as read in two states when another connection committed since they were
// found true.
void CheckUnmoved(OrderPositions& p, int tag) {
    if (DatabaseStamp(tag) != p.stamp) p.mixed = true;
}

// What a list's positions, dropped when found off, leave to those read next: the rows of the
// list while the changes of its members stay as counted, and where its rows lay.
struct CarriedTotal {
    QString list;
    qint64 total = -1;
    qint64 members = -1;
    std::vector<QByteArray> keys;
    std::vector<qint64> before;
};
CarriedTotal& Carried() {
    static CarriedTotal carried;
    return carried;
}

void DropPositions(std::list<OrderPositions>::iterator it) {
    CarriedTotal& c = Carried();
    c = {};
    if (it->total >= 0 && it->members >= 0) {
        c.list = it->list;
        c.total = it->total;
        c.members = it->members;
        c.keys = it->keys.empty() ? it->hintKeys : it->keys;
        c.before = it->keys.empty() ? it->hintBefore : it->before;
    }
    KeptPositions().erase(it);
}

// The list's positions while they are true. After another connection's commit they are read
// again, at once when reread is set; otherwise not before a later call finds the database as this
// one left it (while other stations keep committing, a reading of every position would be undone
// before the next locate, and costs more than counting the rows before one row), and countDirect
// tells the caller to count this time (stale then points to the positions found off, whose total
// holds while it is not -1).
OrderPositions* FindPositions(const TOrderedList& list, const QString& text,
                              const QString& stamp, int tag, bool reread = true,
                              bool* countDirect = nullptr,
                              const OrderPositions** stale = nullptr) {
    auto& kept = KeptPositions();
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        if (it->list != text) continue;
        // Only a commit of another connection to the same database (the connection kept) waits.
        const bool sameConnection =
            it->stamp.section(':', 0, 0) == stamp.section(':', 0, 0);
        // Another connection's commits that changed nothing the list reads leave it as it was;
        // those that changed the order column alone leave its total.
        if (it->stamp != stamp && sameConnection && it->changes >= 0) {
            qint64 members = -1;
            const qint64 changes = ChangesOf(*it, tag, &members);
            std::vector<std::pair<QByteArray, QByteArray>> moves;
            qint64 last = -1;
            if (changes == it->changes) {
                it->stamp = stamp;
                it->staleAt.clear();
            } else if (members < 0 || members != it->members) {
                it->total = -1;
            } else if (!it->mixed && changes >= 0 &&
                       MovesSince(*it, list, it->lastMove, changes, stamp, tag, moves, last)) {
                // Rows of the order moved alone: the positions mended, and those kept in the
                // database read with the same moves.
                ApplyMoves(*it, moves);
                it->storedMoves.insert(it->storedMoves.end(), moves.begin(), moves.end());
                it->changes = changes;
                it->lastMove = last;
                it->stamp = stamp;
                it->staleAt.clear();
            }
        }
        if (it->stamp != stamp && sameConnection && !reread && it->staleAt != stamp) {
            it->staleAt = stamp;
            if (countDirect) *countDirect = true;
            if (stale) *stale = &*it;
            return nullptr;
        }
        if (it->stamp != stamp || !StillTrue(*it, tag)) {
            DropPositions(it);
            return nullptr;
        }
        kept.splice(kept.begin(), kept, it);
        return &kept.front();
    }
    return nullptr;
}

// The list's order value of the first row that meets the condition (its values appended to the
// list's); ok false when the value is not a text or the query failed.
QString OrderValue(const TOrderedList& list, int tag, const QString& condition,
                   const QVariantList& values, bool& ok) {
    QVariantList params = list.params;
    params << values;
    const QVariant v = QueryValue("SELECT " + list.orderField + " " + list.from + " AND " +
                                      condition,
                                  params, tag);
    ok = v.isNull() || v.typeId() == QMetaType::QString;
    return v.toString();
}

// Reads the first position (the list's first order value) when none is read yet.
void ReadFirstPosition(OrderPositions& p, const TOrderedList& list, int tag) {
    if (!p.keys.empty() || p.complete) return;
    const QString& order = list.orderField;
    bool ok = true;
    const QString first =
        OrderValue(list, tag, order + " IS NOT NULL ORDER BY " + order + " LIMIT 1", {}, ok);
    if (!ok || first.isNull()) {
        p.usable = ok;
        p.complete = true;
        return;
    }
    p.keys.push_back(first.toUtf8());
    p.values.push_back(first);
    p.before.push_back(p.nulls);
}

// Records that the rows before the first row of the value (whether any row has it or not) are so
// many, in the order of the positions.
void AddPosition(OrderPositions& p, const QByteArray& key, const QString& value, qint64 before) {
    const auto it = std::lower_bound(p.keys.begin(), p.keys.end(), key);
    if (it != p.keys.end() && *it == key) return;
    const auto at = it - p.keys.begin();
    p.keys.insert(it, key);
    p.values.insert(p.values.begin() + at, value);
    p.before.insert(p.before.begin() + at, before);
}

// Reads the positions on to the list's end, from its first value, and between two positions
// further apart than a step (the value of a far row counted before the positions reached it);
// with a number of steps, at most so many (more tells whether some are left). False when a count
// failed.
bool ReadPositionsOn(OrderPositions& p, const TOrderedList& list, int tag, int steps = -1,
                     bool* more = nullptr) {
    const QString& order = list.orderField;
    bool ok = true;
    if (more) *more = false;
    ReadFirstPosition(p, list, tag);
    // A step of rows at a time: the value a step further (or the next value when a run of one
    // value is longer than the step) and the rows between counted, each in the order's index.
    // Every recorded value is the first row of its value.
    for (size_t i = 0; p.usable && i < p.keys.size();) {
        const bool last = i + 1 == p.keys.size();
        if (last ? p.complete
                 : p.before[i + 1] - p.before[i] <= PositionStep || p.runs.count(p.keys[i])) {
            ++i;
            continue;
        }
        if (steps >= 0 && steps-- == 0) {
            if (more) *more = true;
            break;
        }
        const QString previous = p.values[i];
        QString next = OrderValue(list, tag, order + ">=? ORDER BY " + order + " LIMIT 1 OFFSET ?",
                                  {previous, PositionStep}, ok);
        if (ok && next == previous)
            next = OrderValue(list, tag, order + ">? ORDER BY " + order + " LIMIT 1", {previous},
                              ok);
        if (!ok) {
            p.usable = false;
            p.complete = true;
            break;
        }
        const QByteArray key = next.toUtf8();
        if (next.isNull() || (!last && key >= p.keys[i + 1])) {
            // The list's end, or one run of a value from here to the next position.
            if (last) p.complete = true;
            else p.runs.insert(p.keys[i]);
            ++i;
            continue;
        }
        QVariantList params = list.params;
        params << previous << next;
        const QVariant between = QueryValue("SELECT COUNT(*) " + list.from + " AND " + order +
                                                ">=? AND " + order + "<?",
                                            params, tag);
        if (!between.isValid()) return false;
        AddPosition(p, key, next, p.before[i] + between.toLongLong());
        ++i;
    }
    return true;
}

// The list's digest in the positions kept in the database: of its statement and values (the
// connection's tag left out).
QString DigestOf(const QString& text) {
    const QString untagged = text.section('\n', 1);
    return QString::fromLatin1(
        QCryptographicHash::hash(untagged.toUtf8(), QCryptographicHash::Sha1).toHex());
}

// Whether the positions kept in the database for the list hold now (read by a station at the
// changes the positions count now, or mended by the moves since): then they are trusted, and the
// list's rows they hold taken.
void ReadStoredHeader(OrderPositions& p, const TOrderedList& list, const QString& stamp,
                      int tag) {
    p.digest = DigestOf(ListText(list, tag));
    TDataSet ds(tag);
    if (!OpenQuery(ds, QString("SELECT RAZEM, ZMIANY, RUCH FROM ") + ListPositionsTable +
                           " WHERE LISTA = ? LIMIT 1",
                   {p.digest}) ||
        ds.Eof())
        return;
    const qint64 total = ds.Field("RAZEM").toLongLong();
    const qint64 changes = ds.Field("ZMIANY").toLongLong();
    const qint64 move = ds.Field("RUCH").toLongLong();
    ds.Close();
    std::vector<std::pair<QByteArray, QByteArray>> moves;
    if (changes != p.changes) {
        // Mended by the moves since, counted from the changes they hold for.
        OrderPositions then;
        then.orderOnly = p.orderOnly;
        then.counted = p.counted;
        then.changes = changes;
        qint64 last = -1;
        if (changes > p.changes || !MovesSince(then, list, move, p.changes, stamp, tag, moves, last))
            return;
    }
    p.stored = true;
    p.storedChanges = changes;
    p.storedMove = move;
    p.storedMoves = std::move(moves);
    if (total >= 0) p.total = total;
}

// The nearest of the positions kept in the database at or before the value, mended by the moves
// since, added to the positions; false when there is none.
bool ReadStoredPosition(OrderPositions& p, const QByteArray& key, int tag) {
    if (!p.stored) return false;
    TDataSet ds(tag);
    if (!OpenQuery(ds, QString("SELECT KLUCZ, PRZED FROM ") + ListPositionsTable +
                           " WHERE LISTA = ? AND ZMIANY = ? AND RUCH = ? AND KLUCZ <= ? ORDER BY "
                           "KLUCZ DESC LIMIT 1",
                   {p.digest, p.storedChanges, p.storedMove, QString::fromUtf8(key)}) ||
        ds.Eof())
        return false;
    const QVariant value = ds.Field("KLUCZ");
    if (value.typeId() != QMetaType::QString) return false;
    const QByteArray k = value.toString().toUtf8();
    qint64 before = ds.Field("PRZED").toLongLong();
    ds.Close();
    for (const auto& [from, to] : p.storedMoves) before += MoveDelta(k, from, to);
    AddPosition(p, k, value.toString(), before);
    return true;
}

// Writes the positions read to the list's end to the database for the sessions after, in place
// of those kept there (once; nothing when a commit came while they were read, or when they
// cannot be written).
void StorePositions(OrderPositions& p, const TOrderedList& list, int tag) {
    if (p.saved || p.mixed || !p.complete || !p.usable || p.changes < 0 || p.lastMove < 0 ||
        p.digest.isEmpty())
        return;
    p.saved = true;
    if (p.total < 0 && !p.keys.empty()) {
        QVariantList params = list.params;
        params << p.values.back();
        const QVariant rest = QueryValue(
            "SELECT COUNT(*) " + list.from + " AND " + list.orderField + ">=?", params, tag);
        if (!rest.isValid()) return;
        p.total = p.before.back() + rest.toLongLong();
    }
    CheckUnmoved(p, tag);
    if (p.mixed) return;
    Transaction tx(tag);
    if (!tx.Started() ||
        !ExecSql(QString("DELETE FROM ") + ListPositionsTable + " WHERE LISTA = ?", {p.digest},
                 tag))
        return;
    const QString insert = QString("INSERT INTO ") + ListPositionsTable +
                           " (LISTA, KLUCZ, PRZED, RAZEM, ZMIANY, RUCH) VALUES (?, ?, ?, ?, ?, ?)";
    for (size_t i = 0; i < p.keys.size(); ++i)
        if (ExecSql(insert, {p.digest, p.values[i], p.before[i], p.total, p.changes, p.lastMove},
                    tag) != 1)
            return;
    if (!tx.Commit()) return;
    p.stored = true;
    p.storedChanges = p.changes;
    p.storedMove = p.lastMove;
    p.storedMoves.clear();
}

// Starts the list's positions (their first value only; ReadPositionsOn reads them on) and keeps
// them.
OrderPositions* StartPositions(const TOrderedList& list, int tag, const QString& text,
                               const QString& stamp) {
    OrderPositions p;
    p.list = text;
    p.stamp = stamp;
    p.ownWrites = OwnWriteCount(tag);
    p.words = WordsOf(list.from + ' ' + list.orderField + ' ' + list.idField);
    const QString order = list.orderField.toUpper();
    if (WordsOf(list.orderField) == QSet<QString>{order} && order != list.idField.toUpper() &&
        !WordsOf(list.from).contains(order))
        p.orderOnly = order;
    // The changes are read before the positions: a commit between the two is seen as a change.
    p.counted = CountedTables(p.words, tag);
    p.changes = ChangesOf(p, tag, &p.members);
    if (p.changes >= 0) p.lastMove = LastMove(tag);
    if (p.lastMove >= 0) ReadStoredHeader(p, list, stamp, tag);
    // The total of the list's positions dropped last holds while its members' changes do.
    CarriedTotal& carried = Carried();
    if (carried.list == text && p.members >= 0 && carried.members == p.members) {
        p.total = carried.total;
        p.hintKeys = std::move(carried.keys);
        p.hintBefore = std::move(carried.before);
    }
    carried = {};
    const QVariant nulls = QueryValue(
        "SELECT COUNT(*) " + list.from + " AND " + list.orderField + " IS NULL", list.params, tag);
    if (!nulls.isValid()) return nullptr;
    p.nulls = nulls.toLongLong();
    auto& kept = KeptPositions();
    kept.push_front(std::move(p));
    while (int(kept.size()) > KeptPositionLists) kept.pop_back();
    CheckUnmoved(kept.front(), tag);
    return &kept.front();
}

// The list's positions read to its end (or so many steps of them), or none when they cannot be
// had.
OrderPositions* PositionsToEnd(OrderPositions* p, const TOrderedList& list, int tag,
                               int steps = -1, bool* more = nullptr) {
    if (more) *more = false;
    // Those kept in the database bound every count to a step of rows already.
    if (!p || !p->usable || p->stored) return p;
    if (!ReadPositionsOn(*p, list, tag, steps, more)) {
        p->total = -1;
        KeptPositions().remove_if([p](const OrderPositions& k) { return &k == p; });
        return nullptr;
    }
    CheckUnmoved(*p, tag);
    if (!more || !*more) StorePositions(*p, list, tag);
    return p;
}

}  // namespace

QString ListMoveTriggerName(const QString& table, const QString& column) {
    return table.toLower() + "_zlr_" + column.toLower();
}

QString ListChangeTriggerName(const QString& table, const QString& column) {
    const QString t = table.toLower();
    if (column.isEmpty()) return t + "_zli";
    if (column == "-") return t + "_zld";
    return t + "_zlk_" + column.toLower();
}

void ForgetOrderedPositions() {
    KeptPositions().clear();
    Carried() = {};
}

namespace {
OrderPositions* PreparedPositions(const TOrderedList& list, int tag, int steps, bool* more) {
    const QString stamp = DatabaseStamp(tag);
    if (stamp.isEmpty()) return nullptr;
    const QString text = ListText(list, tag);
    OrderPositions* p = FindPositions(list, text, stamp, tag);
    if (!p) p = StartPositions(list, tag, text, stamp);
    return PositionsToEnd(p, list, tag, steps, more);
}
}  // namespace

bool PrepareOrderedPositions(const TOrderedList& list, int tag) {
    const OrderPositions* p = PreparedPositions(list, tag, -1, nullptr);
    return p && p->usable;
}

bool PrepareOrderedPositionsPart(const TOrderedList& list, int steps, int tag) {
    bool more = false;
    const OrderPositions* p = PreparedPositions(list, tag, steps, &more);
    return p && p->usable && more;
}

namespace {
// The rows before the nearest of the positions at or before the value, -1 when none is.
qint64 NearestBefore(const std::vector<QByteArray>& keys, const std::vector<qint64>& before,
                     const QByteArray& k) {
    const auto it = std::upper_bound(keys.begin(), keys.end(), k);
    return it == keys.begin() ? -1 : before[size_t(it - keys.begin()) - 1];
}
// Where the row of the value lies about, by the positions and those read before them.
qint64 RoughlyBefore(const OrderPositions& p, const QByteArray& k) {
    return std::max(NearestBefore(p.keys, p.before, k), NearestBefore(p.hintKeys, p.hintBefore, k));
}
// The rows before the value counted from the end of the list of so many rows: those of the value
// and after it taken from them. -1 when the count failed.
qint64 RowsBeforeValueFromEnd(const TOrderedList& list, const QVariant& key, qint64 total,
                              int tag, QString* version = nullptr) {
    RangeCounter rest(list, tag);
    if (version ? !rest.AddAt(list.orderField + ">=?", {key}, *version)
                : !rest.Add(list.orderField + ">=?", {key}))
        return -1;
    return total - rest.Count();
}
// Marks the positions as read in two states when a count for them read another state of the
// database than the one they were found true in.
void NoteCountedAt(OrderPositions& p, const QString& version) {
    if (version != p.stamp.section(':', 1)) p.mixed = true;
}
}  // namespace

qint64 OrderedRowsBefore(const TOrderedList& list, const QVariant& key, const QString& id,
                         int tag) {
    const QString& order = list.orderField;
    RangeCounter count(list, tag);
    if (key.isNull() || !key.isValid())
        return count.Add(order + " IS NULL AND " + list.idField + "<?", {id}) ? count.Count() : -1;
    // The rows before the row among those of its value, added to the rows before the value.
    const auto ties = [&](qint64 valueBefore) {
        RangeCounter same(list, tag);
        if (valueBefore < 0 || !same.Add(order + "=? AND " + list.idField + "<?", {key, id}))
            return qint64(-1);
        return valueBefore + same.Count();
    };
    // From the nearest known position at or before the value, when the positions are at hand.
    const QString stamp = key.typeId() == QMetaType::QString ? DatabaseStamp(tag) : QString();
    if (!stamp.isEmpty()) {
        const QString text = ListText(list, tag);
        bool countDirect = false;
        const OrderPositions* stale = nullptr;
        const QByteArray k = key.toString().toUtf8();
        OrderPositions* p = FindPositions(list, text, stamp, tag, false, &countDirect, &stale);
        if (!p && !countDirect) p = StartPositions(list, tag, text, stamp);
        if (p && p->usable) ReadFirstPosition(*p, list, tag);
        if (p && p->usable && p->stored) {
            // The nearest of those kept in the database when none known lies within a step.
            const auto near = std::upper_bound(p->keys.begin(), p->keys.end(), k);
            const size_t at = size_t(near - p->keys.begin());
            if (at == 0 || at == p->keys.size() || p->before[at] - p->before[at - 1] > PositionStep)
                ReadStoredPosition(*p, k, tag);
        }
        if (p && p->usable && !p->keys.empty()) {
            const auto it = std::upper_bound(p->keys.begin(), p->keys.end(), k);
            if (it != p->keys.begin()) {
                const size_t j = size_t(it - p->keys.begin()) - 1;
                const QString from = p->values[j];
                const qint64 base = p->before[j];
                // Counted from the end of the list when its rows are known and the row lies
                // nearer to it than to the position.
                const qint64 roughly = std::max(base, RoughlyBefore(*p, k));
                // After the last position of positions read to the list's end, the end is at most
                // a step of rows away as well (a rename mended into them leaves the row's place
                // there unknown).
                const bool afterLast = p->complete && j + 1 == p->keys.size() &&
                                       !p->runs.count(p->keys[j]);
                if (p->total >= 0 && (p->total - roughly < roughly - base || afterLast)) {
                    QString version;
                    const qint64 valueBefore =
                        RowsBeforeValueFromEnd(list, key, p->total, tag, &version);
                    if (valueBefore < 0) return -1;
                    AddPosition(*p, k, key.toString(), valueBefore);
                    NoteCountedAt(*p, version);
                    return ties(valueBefore);
                }
                // Counted from the nearest position before it, one pass of the order's index
                // however far that is (no position between is read); the value's own position
                // is kept for the counts after it.
                QString version;
                if (!count.AddAt(order + ">=? AND " + order + "<?", {from, key}, version))
                    return -1;
                const qint64 valueBefore = base + count.Count();
                AddPosition(*p, k, key.toString(), valueBefore);
                NoteCountedAt(*p, version);
                return ties(valueBefore);
            }
        }
        // Right after another station's commit that moved rows but added or removed none (the
        // order column changed alone), from the end of the list when the row lies nearer to it
        // by the positions found off.
        if (stale && stale->total >= 0) {
            const qint64 roughly = RoughlyBefore(*stale, k);
            if (roughly >= 0 && stale->total - roughly < roughly)
                return ties(RowsBeforeValueFromEnd(list, key, stale->total, tag));
        }
    }
    if (!count.Add(order + " IS NULL", {}) || !count.Add(order + "<?", {key}))
        return -1;
    return ties(count.Count());
}

qint64 OrderedRowCount(const TOrderedList& list, int tag) {
    const QString stamp = DatabaseStamp(tag);
    if (!stamp.isEmpty()) {
        const QString text = ListText(list, tag);
        bool countDirect = false;
        const OrderPositions* stale = nullptr;
        OrderPositions* p = FindPositions(list, text, stamp, tag, false, &countDirect, &stale);
        // Rows moved by another station's commit, none added or removed: as many as before.
        if (!p && stale && stale->total >= 0) return stale->total;
        if (!p && !countDirect) p = StartPositions(list, tag, text, stamp);
        if (p && p->total >= 0) return p->total;
        if (p && p->usable && p->complete) {
            // The rows after the last position (at most a step of rows, or a run of one value).
            if (p->keys.empty()) return p->total = p->nulls;
            const qint64 base = p->before.back();
            QVariantList params = list.params;
            params << p->values.back();
            const QVariant rest = QueryValue(
                "SELECT COUNT(*) " + list.from + " AND " + list.orderField + ">=?", params, tag);
            return rest.isValid() ? p->total = base + rest.toLongLong() : -1;
        }
        if (p) {
            // Positions not read to the end: one count, kept with them (the positions are read
            // on by the counts of far rows, or when idle).
            const QVariant n = QueryValue("SELECT COUNT(*) " + list.from, list.params, tag);
            return n.isValid() ? p->total = n.toLongLong() : -1;
        }
    }
    const QVariant n = QueryValue("SELECT COUNT(*) " + list.from, list.params, tag);
    return n.isValid() ? n.toLongLong() : -1;
}

namespace {
// The condition of the rows after (or, with orEqual, from) the row of the order value and ID.
QString RowsFrom(const TOrderedList& list, const QVariant& key, const QString& id, bool orEqual,
                 QVariantList& params) {
    const QString& order = list.orderField;
    const QString idOp = orEqual ? ">=?" : ">?";
    params << list.params;
    if (key.isNull() || !key.isValid()) {
        params << id;
        return "(" + order + " IS NOT NULL OR " + list.idField + idOp + ")";
    }
    // The range on the order column comes first, so that the engine seeks it in the order's
    // index even with the values bound; the ties are sorted out by their IDs.
    params << key << key << id;
    return "(" + order + ">=? AND (" + order + ">? OR " + list.idField + idOp + "))";
}
// The condition of the rows before the row of the order value and ID (those of an empty order
// value before a row that has one left out).
QString RowsUpTo(const TOrderedList& list, const QVariant& key, const QString& id,
                 QVariantList& params) {
    const QString& order = list.orderField;
    params << list.params;
    if (key.isNull() || !key.isValid()) {
        params << id;
        return "(" + order + " IS NULL AND " + list.idField + "<?)";
    }
    // The range on the order column first, as above.
    params << key << key << id;
    return "(" + order + "<=? AND (" + order + "<? OR " + list.idField + "<?))";
}
}  // namespace

int ShowOrderedRow(TSqlRowModel& model, const TOrderedList& list, const QVariant& key,
                   const QString& id) {
    const qint64 position = OrderedRowsBefore(list, key, id, model.Tag);
    if (position < 0) return -1;
    QVariantList pageParams;
    const QString from = RowsFrom(list, key, id, true, pageParams);
    const QString tail = " ORDER BY " + list.orderField + ", " + list.idField;
    const int row = model.ShowPosition(position, "SELECT " + list.columns + " " + list.from +
                                                     " AND " + from + tail,
                                       pageParams);
    model.RowsAfter = [list, tail](const TSqlRow& last, QVariantList& params) {
        const QString after =
            RowsFrom(list, last.Value(list.orderField), last.Str(list.idField), false, params);
        return "SELECT " + list.columns + " " + list.from + " AND " + after + tail;
    };
    model.RowsBefore = [list](const TSqlRow& first, QVariantList& params) {
        return "SELECT " + list.columns + " " + list.from + " AND " +
               RowsUpTo(list, first.Value(list.orderField), first.Str(list.idField), params) +
               " ORDER BY " + list.orderField + " DESC, " + list.idField + " DESC";
    };
    if (row >= 0 && model.Id(row) == id) return row;
    return model.RowOfId(id, model.rowCount());
}

int ShowFirstRowStartingWith(TSqlRowModel& model, const TOrderedList& list, const QString& text) {
    if (text.isEmpty()) return -1;
    const SqlDialect dialect = DialectOfTag(model.Tag);
    const QString& field = list.orderField;
    QVariantList firstParams = list.params;
    QString match;
    const QString least = dialect == SqlDialect::SQLite ? LeastCaseVariant(text) : QString();
    if (!least.isEmpty()) {
        match = " AND " + field + " >= ?";
        firstParams << least;
    }
    match += " AND " + LikeCI(field);
    firstParams << LikePattern(text, LikeMode::StartsWith);
    // The first value of the column that matches, then the first ID of that value: ordered by the
    // column alone, the engine stops at the first matching entry of its index (ordered by the ID
    // too, it would read on past it to know that no entry of the same value follows).
    TDataSet ds(model.Tag);
    const QString first = PagedSelect("SELECT " + field + " " + list.from + match + " ORDER BY " +
                                          field,
                                      dialect, 0, 1, firstParams);
    if (!OpenQuery(ds, first, firstParams) || ds.Eof()) return -1;
    const QVariant key = ds.Field(0);
    QVariantList idParams = list.params;
    idParams << key;
    const QString firstId = PagedSelect("SELECT " + list.idField + " " + list.from + " AND " +
                                            field + " = ? ORDER BY " + list.idField,
                                        dialect, 0, 1, idParams);
    if (!OpenQuery(ds, firstId, idParams) || ds.Eof()) return -1;
    const QString id = ds.Field(0).toString();
    ds.Close();
    return ShowOrderedRow(model, list, key, id);
}

namespace {

// The list's SELECT (up to its ORDER BY) without the index it names, and that index's hint; the
// SELECT as it is when it names none.
std::pair<QString, QString> WithoutIndexHint(const QString& select) {
    static const QString hint = QStringLiteral(" INDEXED BY ");
    const qsizetype at = select.indexOf(hint);
    if (at < 0) return {select, {}};
    qsizetype end = at + hint.size();
    while (end < select.size() && !select[end].isSpace()) ++end;
    return {select.left(at) + select.mid(end), select.mid(at, end - at)};
}

}  // namespace

TIndexedOrder IndexedOrderOf(const TSqlRowModel& model, const QList<TOrderKey>& keys) {
    const QString sql = model.Sql();
    const qsizetype fromAt = sql.indexOf(" FROM "), whereAt = sql.indexOf(" WHERE ", fromAt);
    const qsizetype orderAt = sql.lastIndexOf(" ORDER BY ");
    TIndexedOrder list;
    list.from = sql.mid(fromAt + 6, whereAt - fromAt - 6);
    list.where = sql.mid(whereAt + 7, orderAt - whereAt - 7);
    list.params = model.Params();
    list.keys = keys;
    list.tag = model.Tag;
    return list;
}

int ShowFirstMatch(TSqlRowModel& model, const QList<TOrderKey>& keys, const QString& field,
                   const QString& text, TKeptPositions* byOrderIndex) {
    const QString sql = model.Sql();
    const QVariantList params = model.Params();
    const int orderAt = int(sql.lastIndexOf(" ORDER BY "));
    if (orderAt < 0 || !sql.startsWith("SELECT ")) return -1;
    const QString where = sql.left(orderAt), order = sql.mid(orderAt);
    // A list read on SQLite down an index of its order (its FROM names it) is counted and read a
    // range of that index at a time; its first match is sought by the planner through the
    // field's own index, unless the order begins with the field.
    const bool sqlite = DialectOfTag(model.Tag) == SqlDialect::SQLite;
    const bool fieldFirst = !keys.isEmpty() && keys[0].column == field && !keys[0].desc;
    const auto [unhinted, hint] = WithoutIndexHint(where);
    const bool ranged = byOrderIndex != nullptr && sqlite && !hint.isEmpty();
    QVariantList firstParams = params;
    // Ordered by the field first, the rows before the least text that can match are passed by
    // (its index read from there).
    QString starts;
    const QString least = fieldFirst && sqlite ? LeastCaseVariant(text) : QString();
    if (!least.isEmpty()) {
        starts = field + " >= ? AND ";
        firstParams << least;
    }
    starts += StartsWithCI(field, text, firstParams, model.Tag);
    const QString firstWhere = ranged && !fieldFirst ? unhinted : where;
    TDataSet ds(model.Tag);
    if (!OpenQuery(ds, "SELECT TOP 1 " + firstWhere.mid(7) + " AND " + starts + order, firstParams) ||
        ds.Eof())
        return -1;
    QVariantList values;
    for (const TOrderKey& k : keys) values << ds.Field(k.column);
    const QString id = ds.Str("ID");
    ds.Close();
    qint64 before = -1;
    if (ranged) {
        before = byOrderIndex->RowsBefore(IndexedOrderOf(model, keys), values, id);
    } else {
        QVariantList countParams = params;
        const QVariant n = QueryValue("SELECT COUNT(*)" + where.mid(where.indexOf(" FROM ")) +
                                          " AND " +
                                          SeekCondition(keys, values, id, TSeek::Before, &countParams),
                                      countParams, model.Tag);
        if (n.isValid()) before = n.toLongLong();
    }
    if (before < 0) return -1;
    // The rows from it on, and after the last row read, by seeks on the order.
    auto rowsFrom = [keys, where, order, params, ranged](const QVariantList& v, const QString& rowId,
                                                         TSeek seek, QVariantList& p) {
        if (ranged) return RangedRows(where, params, keys, v, rowId, seek, order, p);
        p << params;
        return where + " AND " + SeekCondition(keys, v, rowId, seek, &p) + order;
    };
    QVariantList pageParams;
    const QString from = rowsFrom(values, id, TSeek::From, pageParams);
    const int row = model.ShowPosition(before, from, pageParams);
    model.RowsAfter = [keys, rowsFrom](const TSqlRow& last, QVariantList& p) {
        QVariantList v;
        for (const TOrderKey& k : keys) v << last.Value(k.column);
        return rowsFrom(v, last.Str("ID"), TSeek::After, p);
    };
    // The rows before the first one read, nearest first: the order reversed (nulls the smallest
    // values either way).
    const QString reversed = OrderByOf(keys, true);
    model.RowsBefore = [keys, where, params, reversed, ranged](const TSqlRow& first, QVariantList& p) {
        QVariantList v;
        for (const TOrderKey& k : keys) v << first.Value(k.column);
        if (ranged) return RangedRows(where, params, keys, v, first.Str("ID"), TSeek::Before, reversed, p);
        p << params;
        return where + " AND " + SeekCondition(keys, v, first.Str("ID"), TSeek::Before, &p) +
               reversed;
    };
    return row >= 0 && model.Id(row) == id ? row : model.RowOfId(id, model.rowCount());
}

// --- Rows --------------------------------------------------------------------------------------

QVariant TSqlRow::Value(const QString& field) const {
    const int i = shape_ ? shape_->IndexOf(field) : -1;
    if (i < 0 || !values_ || i >= values_->size()) return {};
    return values_->at(i);
}

QString TSqlRow::Str(const QString& field) const {
    const QVariant v = Value(field);
    return v.isNull() ? QString() : v.toString();
}

double TSqlRow::Float(const QString& field) const {
    const QVariant v = Value(field);
    bool ok = false;
    const double d = v.isNull() ? 0.0 : v.toDouble(&ok);
    return ok ? d : 0.0;
}

qint64 TSqlRow::Int(const QString& field) const { return qint64(std::llround(Float(field))); }

namespace {
// A value shown without a formatter: texts as stored, numbers with a decimal comma.
QString PlainText(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return {};
    switch (v.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float: {
            QString t = QString::number(v.toDouble(), 'g', 15);
            t.replace('.', ',');
            return t;
        }
        default:
            return v.toString();
    }
}
}  // namespace

// --- Model -------------------------------------------------------------------------------------

namespace {
// Whether the engine reads the statement's rows in its order, stopping where its row limit does
// (SQLite's plan sorts none of them): a count of its first rows then costs a pass of those rows,
// where a sorted list's would sort every row again. Answered once per statement and connection;
// false where it is not known (other engines, a plan that cannot be read).
bool ReadInOrder(const QString& select, const QVariantList& params, int tag) {
    if (select.isEmpty() || DialectOfTag(tag) != SqlDialect::SQLite) return false;
    static QHash<QString, bool> known;
    const QString key = QString::number(tag) + ':' + QString::number(ConnectionGeneration(tag)) +
                        ':' + select;
    if (const auto it = known.constFind(key); it != known.cend()) return *it;
    TDataSet plan(tag);
    bool inOrder = OpenQuery(plan, "EXPLAIN QUERY PLAN " + select, params) && !plan.Eof();
    for (; inOrder && !plan.Eof(); plan.Next())
        inOrder = !plan.Field(plan.FieldCount() - 1).toString().contains("TEMP B-TREE");
    if (known.size() > 1000) known.clear();
    known.insert(key, inOrder);
    return inOrder;
}

// The current row's values, in the order of the result's fields.
void ReadRow(const TDataSet& ds, int fields, QVector<QVariant>& values) {
    values.reserve(fields);
    for (int i = 0; i < fields; ++i) values.append(ds.Field(i));
}

// Two values read alike: of the same type, null or not alike (a null number holds 0), and equal.
bool SameValue(const QVariant& x, const QVariant& y) {
    if (x.metaType() != y.metaType() || x.isNull() != y.isNull()) return false;
    // Texts (most of what a query answers) compared directly, the rest as variants.
    return x.typeId() == QMetaType::QString ? *static_cast<const QString*>(x.constData()) ==
                                                  *static_cast<const QString*>(y.constData())
                                            : x == y;
}
// Two rows read with the same values: both read, each value alike.
bool SameValues(const QVector<QVariant>& a, const QVector<QVariant>& b) {
    if (a.isEmpty() || a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!SameValue(a[i], b[i])) return false;
    return true;
}

// A delegate that paints a cell from the model's answers for it alone.
bool PaintsFromAnswers(const QAbstractItemDelegate* d) {
    return !d || typeid(*d) == typeid(QStyledItemDelegate) ||
           typeid(*d) == typeid(TPlainTextDelegate) || typeid(*d) == typeid(TLinkDelegate);
}

// The roles a grid's delegates paint a cell from.
constexpr int PaintedRoles[] = {Qt::DisplayRole,    Qt::DecorationRole, Qt::FontRole,
                                Qt::TextAlignmentRole, Qt::BackgroundRole, Qt::ForegroundRole,
                                Qt::CheckStateRole};
}  // namespace

struct TSqlRowModel::Cursor {
    explicit Cursor(int tag) : ds(tag) {}
    TDataSet ds;
    qint64 position = 0;  // rows already read
};

TSqlRowModel::TSqlRowModel(QObject* parent)
    : QAbstractTableModel(parent), shape_(std::make_shared<TRowShape>()) {}

TSqlRowModel::~TSqlRowModel() = default;

void TSqlRowModel::SetIdField(const QString& field) { shape_->idField = field; }

void TSqlRowModel::SetColumns(QList<TColumn> columns) {
    beginResetModel();
    columns_ = std::move(columns);
    shown_.clear();
    answerSlots_.clear();
    int nextSlot = 1;
    for (const TColumn& c : columns_) answerSlots_ << (c.text || c.format ? nextSlot++ : -1);
    lookSlots_.clear();
    for (const TColumn& c : columns_) lookSlots_ << (c.look ? nextSlot++ : -1);
    answerCount_ = nextSlot;
    if (markedColumn_ >= columns_.size()) markedColumn_ = -1;
    endResetModel();
}

int TSqlRowModel::ColumnOfField(const QString& field) const {
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_[i].field.compare(field, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

void TSqlRowModel::ReadShape(const TDataSet& ds) {
    shape_->names.clear();
    shape_->index.clear();
    const QSqlRecord record = ds.Record();
    for (int i = 0; i < record.count(); ++i) {
        const QString n = record.fieldName(i);
        shape_->names << n;
        if (!shape_->index.contains(n.toUpper())) shape_->index.insert(n.toUpper(), i);
    }
}

bool TSqlRowModel::ReadRows(const QString& select, const QVariantList& params, int n,
                            QList<QVector<QVariant>>& out) {
    out.reserve(out.size() + std::min(n, PageSize));
    QStringList names;
    const bool unshaped = shape_->names.isEmpty();
    if (!ReadQueryRows(select, params, n, Tag, unshaped ? &names : nullptr, out)) return false;
    if (unshaped) {
        shape_->index.clear();
        for (int i = 0; i < names.size(); ++i)
            if (!shape_->index.contains(names[i].toUpper())) shape_->index.insert(names[i].toUpper(), i);
        shape_->names = std::move(names);
    }
    return true;
}

bool TSqlRowModel::ReadPage(qint64 offset, int n, QList<QVector<QVariant>>& out) {
    const SqlDialect d = DialectOfTag(Tag);
    ++fetches_;
    if (SupportsPageClause(d)) {
        QVariantList params = params_;
        return ReadRows(PagedSelect(sql_, d, offset, n, params), params, n, out);
    }
    // No page clause: one query stays open and is read on.
    if (!cursor_ || cursor_->position != offset) {
        cursor_ = std::make_unique<Cursor>(Tag);
        if (!OpenQuery(cursor_->ds, sql_, params_)) {
            cursor_.reset();
            return false;
        }
        for (; cursor_->position < offset && !cursor_->ds.Eof(); ++cursor_->position)
            cursor_->ds.Next();
    }
    TDataSet& ds = cursor_->ds;
    if (shape_->names.isEmpty()) ReadShape(ds);
    const int fields = int(shape_->names.size());
    out.reserve(out.size() + std::min(n, PageSize));
    for (int k = 0; k < n && !ds.Eof(); ++k, ++cursor_->position) {
        ReadRow(ds, fields, out.emplace_back());
        ds.Next();
    }
    return true;
}

void TSqlRowModel::KeepRowsInPlaceIn(QAbstractItemView* grid) { keptIn_ = grid; }

void TSqlRowModel::PaintedIn(QAbstractItemView* grid) {
    if (paintedIn_ == grid) return;
    paintedIn_ = grid;
    // The rows shown so far were shown with answers not kept.
    shown_.clear();
    if (grid) shown_.resize(rows_.size(), {.state = TShownAnswers::Unknown});
    FollowPaints();
}

void TSqlRowModel::FollowPaints() const {
    QWidget* viewport = paintedIn_ ? paintedIn_->viewport() : nullptr;
    if (paintedViewport_ == viewport) return;
    if (paintedViewport_) paintedViewport_->removeEventFilter(const_cast<TSqlRowModel*>(this));
    paintedViewport_ = viewport;
    // A grid on the screen already may have been painted: its rows are compared.
    paintedSinceShown_ = viewport && viewport->isVisible();
    if (viewport) viewport->installEventFilter(const_cast<TSqlRowModel*>(this));
}

bool TSqlRowModel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == paintedViewport_) {
        const QEvent::Type type = event->type();
        if (type == QEvent::Paint)
            paintedSinceShown_ = true;
        else if (type == QEvent::Show || type == QEvent::Hide)
            paintedSinceShown_ = false;
    }
    return QAbstractTableModel::eventFilter(watched, event);
}

bool TSqlRowModel::PaintsFromAnswers() const {
    const QAbstractItemView* grid = paintedIn_.data();
    if (!grid || grid->model() != this || !trovela::PaintsFromAnswers(grid->itemDelegate()))
        return false;
    // A grid not painted since it was shown is painted whole when it is: nothing to keep.
    FollowPaints();
    if (!paintedSinceShown_) return false;
    // A window not on the screen (being shown) is painted whole when it is: nothing to keep.
    const QWindow* window = grid->window()->windowHandle();
    if (!window || !window->isExposed()) return false;
    // A column's delegate of the window's own paints from the column's look.
    for (int c = 0; c < columns_.size(); ++c)
        if (!trovela::PaintsFromAnswers(grid->itemDelegateForColumn(c)) && !columns_[c].look)
            return false;
    return true;
}

QVariantList TSqlRowModel::AnswersOf(int row, const QVariantList& kept) const {
    QVariantList answers;
    if (typeid(*this) != typeid(TSqlRowModel)) {
        // A derived model may answer any role of its own.
        answers.reserve(columns_.size() * std::size(PaintedRoles));
        for (int c = 0; c < columns_.size(); ++c) {
            const QModelIndex at = index(row, c);
            for (int role : PaintedRoles) answers << data(at, role);
        }
        const TSqlRow r = Row(row);
        for (const TColumn& c : columns_)
            if (c.look) answers << c.look(r);
        return answers;
    }
    // Those of the cells shown alone.
    const TSqlRow r = Row(row);
    answers.resize(kept.size());
    if (!kept.isEmpty() && kept[0].isValid())
        answers[0] = RowBackground ? RowBackground(r) : QColor();
    for (int c = 0; c < columns_.size(); ++c) {
        const int slot = answerSlots_.value(c, -1);
        if (slot > 0 && slot < kept.size() && kept[slot].isValid()) answers[slot] = Text(r, c);
        const int look = lookSlots_.value(c, -1);
        if (look > 0 && look < kept.size() && kept[look].isValid())
            answers[look] = columns_[c].look(r);
    }
    return answers;
}

void TSqlRowModel::NoteAnswers(int row) const {
    if (shown_.size() <= row) shown_.resize(rows_.size());
    if (shown_[row].state != TShownAnswers::None) return;
    answering_ = true;
    QVariantList answers = AnswersOf(row);
    answering_ = false;
    // Asked again meanwhile (a derived model's data() reading another row's answers).
    if (shown_.size() <= row) shown_.resize(rows_.size());
    shown_[row] = {.state = TShownAnswers::Kept, .answers = std::move(answers)};
}

void TSqlRowModel::NoteAnswer(int row, int slot, const QVariant& answer) const {
    if (shown_.size() <= row) shown_.resize(rows_.size());
    TShownAnswers& shown = shown_[row];
    if (shown.state == TShownAnswers::Unknown) return;
    if (shown.state == TShownAnswers::None) {
        shown.state = TShownAnswers::Kept;
        shown.answers = QVariantList(answerCount_);
    }
    if (slot >= 0 && slot < shown.answers.size() && !shown.answers[slot].isValid())
        shown.answers[slot] = answer;
}

bool TSqlRowModel::GridIdle() const {
    const QAbstractItemView* grid = keptIn_.data();
    if (!grid || grid->model() != this) return false;
    const QItemSelectionModel* selection = grid->selectionModel();
    return selection && !selection->currentIndex().isValid() && !selection->hasSelection() &&
           grid->verticalScrollBar()->value() == 0;
}

bool TSqlRowModel::SetQuery(const QString& select, const QVariantList& params) {
    const bool ok = SetRows(select, params);
    emit RowsReplaced();
    return ok;
}

bool TSqlRowModel::SetRows(const QString& select, const QVariantList& params) {
    // In place: the old rows stay until the new ones are read, and only the rows the new result
    // has fewer or more are removed or inserted (no row count changed, no scroll bar either).
    // A grid kept in place while idle, or a list replaced for its reload, reads its rows as a
    // reset does.
    const bool replace = std::exchange(replaceNext_, false) && !deferFirstPage_;
    const auto [readOnId, readOnTo] = std::exchange(readOn_, {});
    const bool idle = !ReplaceRowsOnQuery && !deferFirstPage_ && (replace || GridIdle());
    const bool inPlace = (ReplaceRowsOnQuery && unread_ == 0) || idle;
    QList<QVector<QVariant>> old;
    QList<TShownAnswers> shown = std::move(shown_);
    shown_.clear();
    const QStringList oldNames = shape_->names;
    if (inPlace)
        old = std::move(rows_);
    else
        beginResetModel();
    rows_.clear();
    unread_ = 0;
    tailFrom_ = -1;
    ++queryNumber_;
    RowsAfter = nullptr;
    RowsBefore = nullptr;
    cursor_.reset();
    shape_->names.clear();
    shape_->index.clear();
    sql_ = select;
    params_ = params;
    fetches_ = 0;
    QList<QVector<QVariant>> page;
    if (deferFirstPage_ && !inPlace) {
        deferFirstPage_ = false;
        active_ = true;
        atEnd_ = false;
        endResetModel();
        return true;
    }
    deferFirstPage_ = false;
    if (!inPlace) {
        ReadFirstPage(page);
        rows_ = std::move(page);
        endResetModel();
        return active_;
    }
    if (idle) {
        ReadFirstPage(page);
    } else {
        active_ = ReadPage(0, PageSize, page);
        atEnd_ = !active_ || page.size() < PageSize;
        if (atEnd_) cursor_.reset();
    }
    const int before = int(old.size());
    // A row kept as it was (its values, and its callbacks' answers as when it was last shown)
    // is not reported changed where the grid paints from the model's answers alone.
    const bool compare = PaintsFromAnswers() && shape_->names == oldNames;
    // A reload standing on a row past the first page reads on to it now, as RowOfId would after,
    // so that the pages it reads again are compared instead of removed and inserted again; when
    // the row is not found there, they are left to RowOfId.
    if (!readOnId.isEmpty() && active_ && !atEnd_ && page.size() < readOnTo) {
        const qsizetype first = page.size();
        const int at = shape_->IndexOf(shape_->idField);
        bool found = false;
        bool ended = false;
        while (!found && !ended && page.size() < readOnTo && at >= 0) {
            const qsizetype from = page.size();
            if (!ReadPage(from, PageSize, page)) break;
            ended = page.size() - from < PageSize;
            for (qsizetype r = from; r < page.size() && !found; ++r)
                found = page[r].value(at).toString() == readOnId;
        }
        if (found) {
            atEnd_ = ended;
            if (atEnd_) cursor_.reset();
        } else {
            page.resize(first);
            cursor_.reset();
        }
    }
    const int now = int(page.size());
    const int kept = std::min(before, now);
    shown.resize(kept);
    // The rows of the first page left unread that are painted are read to be compared; the
    // others are not painted, and are read when shown.
    if (compare && tailFrom_ >= 0) {
        int first = -1, last = -1;
        for (int r = tailFrom_; r < kept; ++r)
            if (page[r].isEmpty() && shown[r].state == TShownAnswers::Kept) {
                if (first < 0) first = r;
                last = r;
            }
        QList<QVector<QVariant>> read;
        if (first >= 0 && ReadPage(first, last - first + 1, read))
            for (int k = 0; k < read.size() && first + k <= last; ++k) {
                page[first + k] = std::move(read[k]);
                --unread_;
            }
    }
    // Of each row kept, whether it changed, and for a row shown with this model's answers kept
    // whose values differ, which of its cells: one whose value, or whose answer as shown, differs
    // (a cell not shown, or a row whose background differs, taken as changed). Its other cells
    // show what they showed, and are not repainted.
    const bool byCells = compare && typeid(*this) == typeid(TSqlRowModel);
    std::vector<bool> changed(kept, true);
    std::vector<std::vector<bool>> cells(kept);  // empty: every cell as the row
    QList<int> plainFields;  // by column: the field a column without callbacks shows, or -1
    for (const TColumn& c : columns_)
        plainFields << (c.text || c.format || c.field.isEmpty() ? -1 : shape_->IndexOf(c.field));
    for (int r = 0; r < kept; ++r) {
        const bool unpainted = page[r].isEmpty() && shown[r].state == TShownAnswers::None;
        const bool same = SameValues(old[r], page[r]);
        changed[r] = !compare || (!unpainted && (!same || shown[r].state == TShownAnswers::Unknown));
        if (byCells && !same && shown[r].state == TShownAnswers::Kept && !old[r].isEmpty() &&
            old[r].size() == page[r].size()) {
            std::vector<bool>& cell = cells[r];
            cell.assign(columns_.size(), false);
            for (int c = 0; c < columns_.size(); ++c) {
                const int f = plainFields[c];
                cell[c] = f >= 0 && f < page[r].size() && !SameValue(old[r][f], page[r][f]);
            }
            continue;  // its answers compared below
        }
        if (changed[r]) shown[r] = {};
    }
    rows_ = std::move(old);
    if (now < before) {
        beginRemoveRows({}, now, before - 1);
        rows_.resize(now);
        endRemoveRows();
    }
    for (int r = 0; r < kept; ++r) rows_[r] = std::move(page[r]);
    shown_ = std::move(shown);
    if (compare) {
        answering_ = true;
        for (int r = 0; r < kept; ++r) {
            const bool byCell = !cells[r].empty();
            if ((changed[r] && !byCell) || shown_[r].state != TShownAnswers::Kept) continue;
            QVariantList& was = shown_[r].answers;
            if (!byCells) {
                if (AnswersOf(r, was) != was) {
                    changed[r] = true;
                    shown_[r] = {};
                }
                continue;
            }
            std::vector<bool>& cell = cells[r];
            if (!byCell) cell.assign(columns_.size(), false);
            // Each cell's answers as shown, asked only while some cell of the row is left the same;
            // then the row's background, which is the whole row's.
            const TSqlRow row = Row(r);
            const auto differs = [&](int slot, const std::function<QVariant()>& answer) {
                if (slot <= 0 || slot >= was.size()) return false;
                return was[slot].isValid() ? answer() != was[slot] : byCell;
            };
            bool any = false, every = true;
            for (int c = 0; c < columns_.size(); ++c) {
                if (!cell[c])
                    cell[c] = differs(answerSlots_.value(c, -1), [&] { return QVariant(Text(row, c)); }) ||
                              differs(lookSlots_.value(c, -1), [&] { return columns_[c].look(row); });
                any = any || cell[c];
                every = every && cell[c];
            }
            const bool whole =
                every || (was.value(0).isValid()
                              ? (RowBackground ? QVariant(RowBackground(row)) : QVariant(QColor())) != was[0]
                              : byCell);
            if (whole) {
                changed[r] = true;
                cell.clear();
                shown_[r] = {};
                continue;
            }
            changed[r] = any;
            // The answers of the cells to be repainted are kept anew as they are shown.
            for (int c = 0; c < columns_.size(); ++c)
                if (cell[c])
                    for (const int slot : {answerSlots_.value(c, -1), lookSlots_.value(c, -1)})
                        if (slot > 0 && slot < was.size()) was[slot] = QVariant();
        }
        answering_ = false;
    }
    if (now > before) {
        beginInsertRows({}, before, now - 1);
        for (int r = before; r < now; ++r) rows_.append(std::move(page[r]));
        endInsertRows();
    }
    if (!columns_.isEmpty()) {
        const int last = int(columns_.size()) - 1;
        for (int r = 0; r < kept;) {
            if (!changed[r]) {
                ++r;
                continue;
            }
            if (!cells[r].empty()) {
                // The runs of the row's changed cells.
                for (int c = 0; c <= last;) {
                    if (!cells[r][c]) {
                        ++c;
                        continue;
                    }
                    int end = c + 1;
                    while (end <= last && cells[r][end]) ++end;
                    emit dataChanged(index(r, c), index(r, end - 1));
                    c = end;
                }
                ++r;
                continue;
            }
            int end = r + 1;
            while (end < kept && changed[end] && cells[end].empty()) ++end;
            emit dataChanged(index(r, 0), index(end - 1, last));
            r = end;
        }
    }
    return active_;
}

bool TSqlRowModel::ShowFirstPage() {
    if (!rows_.isEmpty()) return true;
    if (sql_.isEmpty()) return false;
    unread_ = 0;
    cursor_.reset();
    QList<QVector<QVariant>> page;
    ReadFirstPage(page);
    if (!page.isEmpty()) {
        beginInsertRows({}, 0, int(page.size()) - 1);
        rows_ = std::move(page);
        endInsertRows();
    }
    return active_;
}

void TSqlRowModel::ReadFirstPage(QList<QVector<QVariant>>& page) {
    tailFrom_ = -1;
    // A plain ordered list (whose count reads no column) reads a screenful of its first page; the
    // rest of the page is counted, and read when shown or looked through.
    const int shown = std::clamp(FarPageSize, 1, PageSize);
    const bool screenful = shown < PageSize && SupportsPageClause(DialectOfTag(Tag)) &&
                           ReadInOrder(OrderedSelectOf("1 AS n"), params_, Tag);
    active_ = ReadPage(0, screenful ? shown : PageSize, page);
    qint64 known = page.size();
    if (active_ && screenful && page.size() == shown) {
        known = FirstPageCount();
        if (known < shown) {  // the count failed: the rest of the page read now
            active_ = ReadPage(shown, PageSize - shown, page);
            known = page.size();
        } else if (known > shown) {
            tailFrom_ = shown;
            unread_ += int(known - shown);
            page.resize(known);
        }
    }
    atEnd_ = !active_ || known < PageSize;
    if (atEnd_) cursor_.reset();
}

QString TSqlRowModel::OrderedSelectOf(const QString& column) const {
    const TParsedSelect p = ParsedSelect(sql_);
    if (p.countedAt < 0 || p.order.isEmpty()) return {};
    return p.counted.left(p.countedAt) + " " + column + p.counted.mid(p.countedAt + 7) + " " +
           p.order;
}

qint64 TSqlRowModel::FirstPageCount() const {
    const QString ordered = OrderedSelectOf("1 AS n");
    if (ordered.isEmpty()) return -1;
    QVariantList params = params_;
    const QVariant n = QueryValue(
        "SELECT COUNT(*) FROM (" + PagedSelect(ordered, DialectOfTag(Tag), 0, PageSize, params) +
            ") cnt",
        params, Tag);
    return n.isValid() ? n.toLongLong() : -1;
}

bool TSqlRowModel::TailIds(QStringList& ids) {
    const QString select = OrderedSelectOf(shape_->idField);
    const int end = TailEnd();
    if (tailFrom_ < 0 || select.isEmpty()) return false;
    // Of one table: an ID of a join may be ambiguous.
    for (const auto& word : OuterWords(select))
        if (word.first == "JOIN") return false;
    QVariantList params = params_;
    TDataSet ds(Tag);
    ++fetches_;
    if (!OpenQuery(ds, PagedSelect(select, DialectOfTag(Tag), tailFrom_, end - tailFrom_, params),
                   params))
        return false;
    for (; !ds.Eof(); ds.Next()) ids << ds.Field(0).toString();
    return true;
}

int TSqlRowModel::TailEnd() {
    if (tailFrom_ < 0) return -1;
    const int end = int(std::min<qsizetype>(rows_.size(), PageSize));
    bool unread = false;
    for (int r = tailFrom_; r < end && !unread; ++r) unread = rows_[r].isEmpty();
    if (!unread) tailFrom_ = -1;  // read meanwhile, as it was shown
    return unread ? end : -1;
}

void TSqlRowModel::ReadTail() {
    const int end = TailEnd();
    const int from = tailFrom_;
    tailFrom_ = -1;
    for (int r = from; from >= 0 && r < end; ++r)
        if (rows_[r].isEmpty()) ReadGap(r);
}

bool TSqlRowModel::Refresh() {
    if (sql_.isEmpty()) return false;
    return SetQuery(sql_, params_);
}

void TSqlRowModel::Clear() {
    beginResetModel();
    rows_.clear();
    shown_.clear();
    unread_ = 0;
    tailFrom_ = -1;
    ++queryNumber_;
    RowsAfter = nullptr;
    RowsBefore = nullptr;
    cursor_.reset();
    sql_.clear();
    params_.clear();
    active_ = false;
    atEnd_ = true;
    fetches_ = 0;
    deferFirstPage_ = false;
    replaceNext_ = false;
    endResetModel();
    emit RowsReplaced();
}

TSqlRow TSqlRowModel::Row(int row) const {
    if (row < 0 || row >= rows_.size()) return TSqlRow(shape_.get(), nullptr, -1);
    // A row left unread by ShowPosition is read when it is first asked for; the model itself is
    // never const where it is shown.
    if (rows_[row].isEmpty()) const_cast<TSqlRowModel*>(this)->ReadGap(row);
    return TSqlRow(shape_.get(), &rows_[row], row);
}

void TSqlRowModel::ReadGap(int row) {
    // Before a far row: the rows up to the next one read are sought backwards from it, as many as
    // are unread there (a page at most); fewer found (rows of an empty order value, first in the
    // order, are not sought) and they are counted off as below.
    if (RowsBefore && SupportsPageClause(DialectOfTag(Tag))) {
        const int far = std::clamp(FarPageSize, 1, PageSize);
        int next = row + 1;
        while (next < rows_.size() && rows_[next].isEmpty()) ++next;
        if (next < rows_.size() && next - row <= far) {
            int first = next;
            while (first > 0 && rows_[first - 1].isEmpty() && next - first < far) --first;
            const int n = next - first;
            QVariantList params;
            const QString select = RowsBefore(Row(next), params);
            QList<QVector<QVariant>> page;
            if (ReadSelect(select, params, n, page) && page.size() == n) {
                for (int k = 0; k < n; ++k) {
                    rows_[next - 1 - k] = std::move(page[k]);
                    --unread_;
                }
                return;
            }
        }
    }
    int start = row;
    while (start > 0 && rows_[start - 1].isEmpty() && row - start < PageSize / 2) --start;
    // Up to the end of the unread rows (a page at most).
    int end = row + 1;
    while (end < rows_.size() && rows_[end].isEmpty() && end - start < PageSize) ++end;
    QList<QVector<QVariant>> page;
    if (!ReadPage(start, end - start, page)) return;
    for (int k = 0; k < page.size() && start + k < rows_.size(); ++k)
        if (rows_[start + k].isEmpty()) {
            rows_[start + k] = std::move(page[k]);
            --unread_;
        }
}

int TSqlRowModel::ShowPosition(qint64 position, const QString& pageSelect,
                               const QVariantList& pageParams) {
    if (position < 0) return -1;
    const bool seek = !pageSelect.isEmpty() && SupportsPageClause(DialectOfTag(Tag));
    // A page sought from the row holds about a screenful; one counted off around it, a page.
    const int size = seek ? std::clamp(FarPageSize, 1, PageSize) : PageSize;
    if (position < rows_.size()) {
        // A row left unread by an earlier far row: its page is sought too, not counted off.
        if (seek && rows_[int(position)].isEmpty()) {
            QList<QVector<QVariant>> page;
            if (ReadSelect(pageSelect, pageParams, size, page))
                for (int k = 0; k < page.size() && position + k < rows_.size(); ++k)
                    if (rows_[int(position) + k].isEmpty()) {
                        rows_[int(position) + k] = std::move(page[k]);
                        --unread_;
                    }
        }
        Row(int(position));
        return int(position);
    }
    if (!canFetchMore({})) return -1;
    const qint64 start = seek ? position : std::max<qint64>(rows_.size(), position - PageSize / 2);
    QList<QVector<QVariant>> page;
    if (!(seek ? ReadSelect(pageSelect, pageParams, size, page) : ReadPage(start, size, page))) {
        atEnd_ = true;
        return -1;
    }
    if (page.size() < size) {
        atEnd_ = true;
        cursor_.reset();
    }
    if (page.isEmpty()) return -1;
    beginInsertRows({}, int(rows_.size()), int(start + page.size()) - 1);
    unread_ += int(start - rows_.size());
    rows_.resize(start);
    rows_.append(std::move(page));
    endInsertRows();
    return position < rows_.size() ? int(position) : -1;
}

QString TSqlRowModel::Id(int row) const { return Row(row).Id(); }

QVariant TSqlRowModel::Value(int row, const QString& field) const { return Row(row).Value(field); }

QString TSqlRowModel::Text(const TSqlRow& row, int column) const {
    if (column < 0 || column >= columns_.size()) return {};
    const TColumn& c = columns_[column];
    if (c.text) return c.text(row);
    const QVariant v = c.field.isEmpty() ? QVariant() : row.Value(c.field);
    if (c.format) return c.format(v);
    return PlainText(v);
}

QVariant TSqlRowModel::Look(int row, int column) const {
    if (row < 0 || row >= rows_.size() || column < 0 || column >= columns_.size() ||
        !columns_[column].look)
        return {};
    QVariant look = columns_[column].look(Row(row));
    // A derived model's looks are kept with its answers, as its cells are first shown.
    if (paintedIn_ && !answering_ && typeid(*this) == typeid(TSqlRowModel))
        NoteAnswer(row, lookSlots_.value(column, -1), look);
    return look;
}

QString TSqlRowModel::Text(int row, int column) const {
    if (row < 0 || row >= rows_.size()) return {};
    return Text(Row(row), column);
}

int TSqlRowModel::RowOfId(const QString& id, int fetchUpTo) {
    const int at = shape_->IndexOf(shape_->idField);
    int from = 0;
    for (;;) {
        if (at >= 0) {
            for (int r = from; r < rows_.size(); ++r) {
                if (r == tailFrom_) {
                    // The rest of the first page looked through by its IDs alone: its rows are
                    // read when shown, or here when the ID is among them (or the list changed
                    // meanwhile).
                    const int end = TailEnd();
                    QStringList ids;
                    if (TailIds(ids) && !ids.contains(id) && tailFrom_ + ids.size() == end) {
                        r = end - 1;
                        continue;
                    }
                    ReadTail();
                }
                if (!rows_[r].isEmpty() && rows_[r].at(at).toString() == id) return r;
            }
        }
        from = int(rows_.size());
        if (!canFetchMore({}) || (fetchUpTo >= 0 && rows_.size() >= fetchUpTo)) return -1;
        fetchMore({});
        if (rows_.size() == from) return -1;
    }
}

int TSqlRowModel::Locate(const QString& field, const QString& prefix, int fetchUpTo) {
    const int at = shape_->IndexOf(field);
    if (at < 0) return LocateIf([](const TSqlRow&) { return false; }, fetchUpTo);
    return LocateIf(
        [this, at, &prefix](const TSqlRow& row) {
            const QVariant& v = rows_[row.Index()].at(at);
            return !v.isNull() && v.toString().startsWith(prefix, Qt::CaseInsensitive);
        },
        fetchUpTo);
}

int TSqlRowModel::LocateIf(const std::function<bool(const TSqlRow&)>& accept, int fetchUpTo) {
    int from = 0;
    for (;;) {
        for (int r = from; r < rows_.size(); ++r) {
            if (r == tailFrom_) ReadTail();
            if (rows_[r].isEmpty()) return -1;  // a match may be among the unread rows
            if (accept(TSqlRow(shape_.get(), &rows_[r], r))) return r;
        }
        from = int(rows_.size());
        if (!canFetchMore({}) || (fetchUpTo >= 0 && rows_.size() >= fetchUpTo)) return -1;
        fetchMore({});
        if (rows_.size() == from) return -1;
    }
}

qint64 TSqlRowModel::TotalCount() const {
    if (sql_.isEmpty()) return -1;
    const QVariant v =
        QueryValue("SELECT COUNT(*) FROM (" + CountedSelect(sql_) + ") cnt", params_, Tag);
    if (!v.isValid()) return -1;
    return v.toLongLong();
}

qint64 TSqlRowModel::CountUpTo(qint64 limit) const {
    if (sql_.isEmpty()) return -1;
    const SqlDialect d = DialectOfTag(Tag);
    if (!SupportsPageClause(d)) return TotalCount();
    QVariantList params = params_;
    const QString limited = PagedSelect(CountedSelect(sql_), d, 0,
                                        int(std::min<qint64>(limit + 1, INT_MAX)), params);
    const QVariant v = QueryValue("SELECT COUNT(*) FROM (" + limited + ") cnt", params, Tag);
    if (!v.isValid()) return -1;
    return v.toLongLong();
}

void TSqlRowModel::CountAfterPaint(std::function<void(qint64)> show, qint64 cap,
                                   std::function<qint64()> count) {
    if (!show) return;
    // Every row known (some perhaps unread yet): the count is the model's.
    if (sql_.isEmpty() || atEnd_) {
        const qint64 n = sql_.isEmpty() ? 0 : rowCount();
        show(cap >= 0 && n > cap ? -1 : n);
        return;
    }
    const quint64 query = queryNumber_;
    QTimer::singleShot(0, this, [this, query, cap, show = std::move(show), count = std::move(count)] {
        if (query != queryNumber_) return;
        if (count) {
            const qint64 n = count();
            show(cap >= 0 && n > cap ? -1 : std::max<qint64>(n, 0));
            return;
        }
        if (cap < 0) {
            show(std::max<qint64>(TotalCount(), 0));
            return;
        }
        const qint64 n = CountUpTo(cap);
        show(n > cap ? -1 : std::max<qint64>(n, 0));
    });
}

QString TSqlRowModel::CountText(qint64 n) {
    return n < 0 ? QString(CountAboveCapText) : QString::number(n);
}

bool TSqlRowModel::ForEachRow(const std::function<bool(const TSqlRow&)>& f) const {
    if (sql_.isEmpty()) return false;
    TDataSet ds(Tag);
    if (!OpenQuery(ds, sql_, params_)) return false;
    TRowShape shape;
    shape.idField = shape_->idField;
    for (int i = 0; i < ds.FieldCount(); ++i) {
        const QString n = ds.FieldName(i);
        shape.names << n;
        if (!shape.index.contains(n.toUpper())) shape.index.insert(n.toUpper(), i);
    }
    QVector<QVariant> values(ds.FieldCount());
    for (; !ds.Eof(); ds.Next()) {
        for (int i = 0; i < values.size(); ++i) values[i] = ds.Field(i);
        if (!f(TSqlRow(&shape, &values, -1))) break;
    }
    return true;
}

TExportTable TSqlRowModel::ExportTable() const {
    TExportTable t;
    QList<int> cols;
    for (int c = 0; c < columns_.size(); ++c) {
        if (columns_[c].width <= 0 || columns_[c].html) continue;
        cols << c;
        t.captions << columns_[c].caption;
        t.alignments << columns_[c].align;
    }
    ForEachRow([&](const TSqlRow& row) {
        QStringList cells;
        cells.reserve(cols.size());
        for (int c : cols) cells << Text(row, c);
        t.rows << cells;
        return true;
    });
    return t;
}

void TSqlRowModel::SetMarkedColumn(int column) {
    if (column >= columns_.size()) column = -1;
    if (column == markedColumn_) return;
    markedColumn_ = column;
    if (!columns_.isEmpty()) {
        emit headerDataChanged(Qt::Horizontal, 0, int(columns_.size()) - 1);
        if (!rows_.isEmpty())
            emit dataChanged(index(0, 0), index(int(rows_.size()) - 1, int(columns_.size()) - 1),
                             {Qt::BackgroundRole});
    }
}

int TSqlRowModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int TSqlRowModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant TSqlRowModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size() || index.column() >= columns_.size())
        return {};
    // What the row's callbacks answer as it is shown (every cell shown asks for its text), kept
    // (PaintedIn): this model's as it answers them, a derived model's all at once.
    const bool note = (role == Qt::DisplayRole || role == Qt::BackgroundRole) && !answering_ &&
                      paintedIn_;
    const bool derived = note && typeid(*this) != typeid(TSqlRowModel);
    if (derived && role == Qt::DisplayRole) NoteAnswers(index.row());
    const TColumn& c = columns_[index.column()];
    switch (role) {
        case Qt::DisplayRole: {
            QString text = Text(index.row(), index.column());
            if (note && (c.text || c.format) && !derived)
                NoteAnswer(index.row(), answerSlots_.value(index.column(), -1), text);
            return text;
        }
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(c.align);
        case ValueRole:
            return c.field.isEmpty() ? QVariant() : Value(index.row(), c.field);
        case IdRole:
            return Id(index.row());
        case Qt::BackgroundRole: {
            const QColor colour = RowBackground ? RowBackground(Row(index.row())) : QColor();
            if (note && !derived) NoteAnswer(index.row(), 0, colour);
            if (colour.isValid()) return colour;
            if (index.column() == markedColumn_) return SortColumnColour;
            return {};
        }
        default:
            return {};
    }
}

QVariant TSqlRowModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columns_.size()) return {};
    if (role == Qt::DisplayRole) return columns_[section].caption;
    if (role == Qt::BackgroundRole && section == markedColumn_) return SortTitleColour;
    return {};
}

bool TSqlRowModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && active_ && !atEnd_;
}

bool TSqlRowModel::ReadSelect(const QString& select, const QVariantList& params, int n,
                              QList<QVector<QVariant>>& out) {
    ++fetches_;
    QVariantList bound = params;
    return ReadRows(PagedSelect(select, DialectOfTag(Tag), 0, n, bound), bound, n, out);
}

void TSqlRowModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent)) return;
    QList<QVector<QVariant>> page;
    // After a far row the next rows are sought after the last one read, not counted off; where
    // no seek can be made after it (an empty answer: its order value is null) they are counted off.
    QString select;
    QVariantList params;
    if (RowsAfter && unread_ > 0 && !rows_.isEmpty() && !rows_.last().isEmpty() &&
        SupportsPageClause(DialectOfTag(Tag)))
        select = RowsAfter(Row(int(rows_.size()) - 1), params);
    const bool ok = select.isEmpty() ? ReadPage(rows_.size(), PageSize, page)
                                     : ReadSelect(select, params, PageSize, page);
    if (!ok) {
        atEnd_ = true;
        return;
    }
    if (page.size() < PageSize) {
        atEnd_ = true;
        cursor_.reset();
    }
    if (page.isEmpty()) return;
    beginInsertRows({}, int(rows_.size()), int(rows_.size() + page.size()) - 1);
    rows_.append(std::move(page));
    endInsertRows();
}

}  // namespace trovela
