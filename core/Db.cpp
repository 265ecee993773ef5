#include "core/Db.h"
#include "core/MonthSql.h"

#include <sqlite3.h>

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlResult>
#include <deque>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QUuid>

#include "core/ColumnBounds.h"
#include "core/QueryRows.h"
#include "core/DbLocks.h"
#include "core/DraftCommit.h"
#include "core/SqliteFunctions.h"
#include "core/Globals.h"
#include "core/StatementLog.h"
#include "core/Values.h"
#include "core/WalCheckpoint.h"
#include "core/WriteLog.h"

namespace trovela {

namespace {

QAtomicInt g_connectionCounter;

// A statement inside a transaction keeps the pages it changes in a journal of its own, to undo
// the statement alone; SQLite holds that journal in memory up to 64 KiB and past that writes it
// to a temporary file, created and deleted for each such statement. A document line touches a
// page of each of its table's indexes and passes that size: the journal stays in memory up to
// 124 KiB. Not 128 KiB or more: the library's file layer writes at most 128 KiB at once, and a
// journal held in memory past that fails its statement when it moves to the file ("database or
// disk is full"). Set before the library's first use (before main), as SQLite requires.
[[maybe_unused]] const bool g_statementJournalInMemory =
    sqlite3_config(SQLITE_CONFIG_STMTJRNL_SPILL, 124 << 10) == SQLITE_OK;
int g_lastRowsAffected = -1;
quint64 g_rollbacks = 0;

QString ErrorText(const QSqlError& e) { return DatabaseErrorText(e); }

struct TxState {
    int depth = 0;
    bool doomed = false;
    bool relaxedSync = false;  // the outer guard is a draft's: its commit was relaxed
};
TxState g_tx[2];
TxState& TxOf(int tag) { return g_tx[tag == 2 ? 1 : 0]; }

// --- Statement cache -----------------------------------------------------------------------------
// Idle prepared statements per connection (its driver), keyed by their SQL text. A statement is
// taken out of the cache while it is used, so it is never lent to two users at once: a reader
// nested in another reader of the same text gets a statement of its own. It goes back when its
// user is done, finished (its result set ended). Firebird keeps no cache: its driver binds a
// prepared statement to the transaction it first ran in.

// The engine's statement behind a prepared SQLite query; nullptr for another driver.
sqlite3_stmt* SqliteStatementOf(const QSqlQuery& q) {
    const QVariant v = q.result() ? q.result()->handle() : QVariant();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3_stmt*") != 0) return nullptr;
    return *static_cast<sqlite3_stmt* const*>(v.constData());
}

// Binds the value to the mark as the Qt driver binds it: a null value (a null text among them)
// as NULL, whole numbers and doubles as such, a date and time in ISO form with milliseconds,
// anything else as its text.
int BindSqliteValue(sqlite3_stmt* stmt, int mark, const QVariant& v) {
    const int type = v.typeId();
    if (type == QMetaType::QString) {  // the most common, read in place
        const QString& text = *static_cast<const QString*>(v.constData());
        if (text.isNull()) return sqlite3_bind_null(stmt, mark);
        const QByteArray utf8 = text.toUtf8();
        return sqlite3_bind_text(stmt, mark, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    if (v.isNull() ||
        (type == QMetaType::QByteArray && v.toByteArray().isNull()) ||
        (type == QMetaType::QDate && !v.toDate().isValid()) ||
        (type == QMetaType::QTime && !v.toTime().isValid()) ||
        (type == QMetaType::QDateTime && !v.toDateTime().isValid()))
        return sqlite3_bind_null(stmt, mark);
    switch (type) {
        case QMetaType::QByteArray: {
            const QByteArray bytes = v.toByteArray();
            return sqlite3_bind_blob(stmt, mark, bytes.constData(), int(bytes.size()),
                                     SQLITE_TRANSIENT);
        }
        case QMetaType::Int:
        case QMetaType::Bool:
            return sqlite3_bind_int(stmt, mark, v.toInt());
        case QMetaType::Double:
            return sqlite3_bind_double(stmt, mark, v.toDouble());
        case QMetaType::UInt:
        case QMetaType::LongLong:
            return sqlite3_bind_int64(stmt, mark, v.toLongLong());
        default: {
            const QString text = type == QMetaType::QDateTime
                                     ? v.toDateTime().toString(Qt::ISODateWithMs)
                                 : type == QMetaType::QTime ? v.toTime().toString(u"hh:mm:ss.zzz")
                                                            : v.toString();
            const QByteArray utf8 = text.toUtf8();
            return sqlite3_bind_text(stmt, mark, utf8.constData(), int(utf8.size()),
                                     SQLITE_TRANSIENT);
        }
    }
}

// Whether the UTF-8 bytes are the text itself, every character of it plain ASCII: a text read
// again whose bytes are those of the text made before is that text.
bool IsAsciiText(const QString& text, const char* utf8, int bytes) {
    if (text.isNull() || text.size() != bytes) return false;
    const QChar* u = text.constData();
    for (int k = 0; k < bytes; ++k)
        if (u[k].unicode() >= 0x80 || u[k].unicode() != static_cast<unsigned char>(utf8[k]))
            return false;
    return true;
}

// Plain ASCII bytes written over the text in place, when nobody else holds the text and it has
// room for them (a column whose values were read and let go, as a line's ID or code on each row):
// no text is made for them. False, the text untouched, otherwise.
bool OverwriteAsciiText(QString& text, const char* utf8, int bytes) {
    if (bytes <= 0 || !text.isDetached() || text.capacity() < bytes) return false;
    for (int k = 0; k < bytes; ++k)
        if (static_cast<unsigned char>(utf8[k]) >= 0x80) return false;
    text.resize(bytes);
    QChar* to = text.data();
    for (int k = 0; k < bytes; ++k) to[k] = QChar(static_cast<unsigned char>(utf8[k]));
    return true;
}

// The text of the UTF-8 bytes; plain ASCII is copied as it is, without the decoder's set-up.
QString DecodedText(const char* utf8, int bytes) {
    if (bytes <= 0) return QString::fromUtf8(utf8, bytes);
    for (int k = 0; k < bytes; ++k)
        if (static_cast<unsigned char>(utf8[k]) >= 0x80) return QString::fromUtf8(utf8, bytes);
    return QString::fromLatin1(utf8, bytes);
}

// The column's value of the current row as the Qt driver makes it: whole numbers as 64-bit, reals
// as doubles, NULL as a null text, a text as a text, a blob as its bytes (as a text when
// blobAsText, as a data set answers it). With last (the text the column gave before), a text of
// the same plain bytes as the one before is handed on as that text instead of being decoded and
// stored again (a document's number on each of its lines, a unit, a flag), and a new text becomes
// the column's last.
QVariant SqliteValue(sqlite3_stmt* stmt, int i, bool blobAsText, QString* last = nullptr) {
    switch (sqlite3_column_type(stmt, i)) {
        case SQLITE_INTEGER:
            return QVariant(qint64(sqlite3_column_int64(stmt, i)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(stmt, i));
        case SQLITE_NULL:
            return QVariant(QMetaType::fromType<QString>());
        case SQLITE_BLOB: {
            const char* bytes = static_cast<const char*>(sqlite3_column_blob(stmt, i));
            const int n = sqlite3_column_bytes(stmt, i);
            if (blobAsText) return QString::fromUtf8(bytes, n);
            return QByteArray(bytes, n);
        }
        default: {
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
            const int bytes = sqlite3_column_bytes(stmt, i);
            if (!last) return QString::fromUtf8(text, bytes);
            if (!IsAsciiText(*last, text, bytes) && !OverwriteAsciiText(*last, text, bytes))
                *last = DecodedText(text, bytes);
            return *last;
        }
    }
}

// The driver's own texts of its failures, in the program's language as the driver gives them.
QString SqliteDriverText(const char* text) {
    return QCoreApplication::translate("QSQLiteResult", text);
}

// Binds the values to the statement's marks in order, the statement reset; false with the driver's
// error text in *error.
bool BindSqlite(sqlite3_stmt* stmt, const QVariantList& values, QString* error) {
    sqlite3_reset(stmt);
    // Every mark is bound anew below: the earlier values need no clearing.
    if (sqlite3_bind_parameter_count(stmt) != values.size()) {
        *error = ErrorText(QSqlError(SqliteDriverText("Parameter count mismatch"), QString(),
                                     QSqlError::StatementError));
        return false;
    }
    for (int i = 0; i < values.size(); ++i) {
        const int rc = BindSqliteValue(stmt, i + 1, values.at(i));
        if (rc == SQLITE_OK) continue;
        *error = ErrorText(QSqlError(SqliteDriverText("Unable to bind parameters"),
                                     QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(stmt))),
                                     QSqlError::StatementError, QString::number(rc)));
        sqlite3_reset(stmt);
        return false;
    }
    return true;
}

// The error of a step that answered rc (neither a row nor the end), as the driver tells it; the
// statement is left reset.
QSqlError SqliteStepSqlError(sqlite3_stmt* stmt, int rc) {
    // A generic SQLITE_ERROR is told by the reset.
    const int code = rc == SQLITE_ERROR ? sqlite3_reset(stmt) : rc;
    const QString message = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(stmt)));
    sqlite3_reset(stmt);
    return QSqlError(SqliteDriverText("Unable to fetch row"), message, QSqlError::ConnectionError,
                     QString::number(code));
}

QString SqliteStepError(sqlite3_stmt* stmt, int rc) {
    return ErrorText(SqliteStepSqlError(stmt, rc));
}

// The field of a result column as the driver describes it: its name and table without quotes, the
// type its declared type names.
QSqlField SqliteField(sqlite3_stmt* stmt, int i) {
    const QString name = QString::fromUtf8(sqlite3_column_name(stmt, i)).remove(u'"');
    const QString table = QString::fromUtf8(sqlite3_column_table_name(stmt, i)).remove(u'"');
    const QString declared = QString::fromUtf8(sqlite3_column_decltype(stmt, i)).toLower();
    QMetaType type = QMetaType(QMetaType::UnknownType);
    if (!declared.isEmpty()) {
        if (declared == u"integer" || declared == u"int")
            type = QMetaType(QMetaType::Int);
        else if (declared == u"double" || declared == u"float" || declared == u"real" ||
                 declared.startsWith(u"numeric"))
            type = QMetaType(QMetaType::Double);
        else if (declared == u"blob")
            type = QMetaType(QMetaType::QByteArray);
        else if (declared == u"boolean" || declared == u"bool")
            type = QMetaType(QMetaType::Bool);
        else
            type = QMetaType(QMetaType::QString);
    }
    return QSqlField(name, type, table);
}

struct PooledStatement {
    explicit PooledStatement(const QSqlDatabase& db) : query(db) {}
    QSqlQuery query;
    quint64 generation = 0;
    // On SQLite the engine's statement, which the layer binds, runs and reads itself (the
    // driver's run would make its values' names, its columns' description and every column's
    // value at each run); nullptr on the other engines, which run it through the driver.
    sqlite3_stmt* stmt = nullptr;
    // The driver ran it since it was taken; a run of the layer's own failed.
    bool driverRan = false, failed = false;
    // Where it goes back to in the cache (the idle statements of its text).
    std::vector<std::unique_ptr<PooledStatement>>* home = nullptr;
    // The field names of its result, read at its first run (the cache is emptied on every
    // schema change, so they stay true while it is kept).
    QSqlRecord shape;
    bool shapeRead = false;
    // The columns' positions by the names its readers asked for.
    std::vector<std::pair<QString, int>> positions;
    // What a write of it changes, for the write log.
    std::optional<TOwnWrite> written;
    const QSqlRecord& Shape() {
        if (!shapeRead) {
            if (stmt) {
                shape.clear();
                for (int i = 0, n = sqlite3_column_count(stmt); i < n; ++i)
                    shape.append(SqliteField(stmt, i));
            } else {
                shape = query.record();
            }
            shapeRead = true;
        }
        return shape;
    }
};

using IdleStatements = std::vector<std::unique_ptr<PooledStatement>>;

struct QStringHasher {
    size_t operator()(const QString& s) const noexcept { return qHash(s); }
};

struct StatementPool {
    quint64 generation = 0;
    int idleCount = 0;
    std::unordered_map<QString, IdleStatements, QStringHasher> idle;
};

std::unordered_map<const QSqlDriver*, StatementPool> g_pools;
quint64 g_generation = 0;
constexpr int StatementPoolLimit = 300;  // idle statements per connection, all let go past it
constexpr size_t SameTextLimit = 4;      // idle statements of one text

void DropStatements(const QSqlDatabase& db) {
    if (db.driver()) g_pools.erase(db.driver());
}

// The statement's first word (letters only), compared without regard to case.
QStringView FirstWord(const QString& sql) {
    int i = 0;
    while (i < sql.size() && sql.at(i).isSpace()) ++i;
    int j = i;
    while (j < sql.size() && j - i < 16 && sql.at(j).isLetter()) ++j;
    return QStringView(sql).mid(i, j - i);
}
bool FirstWordIs(QStringView word, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (word.compare(QLatin1String(w), Qt::CaseInsensitive) == 0) return true;
    return false;
}


bool Caches(SqlDialect d) { return d != SqlDialect::Firebird; }

// A prepared statement of the text: an idle one of the cache, or a new one. nullptr with the error
// text in *error when the text cannot be prepared.
std::unique_ptr<PooledStatement> TakeStatement(const QSqlDatabase& db, SqlDialect d,
                                               const QString& sql, QString* error) {
    IdleStatements* same = nullptr;
    quint64 generation = 0;
    if (Caches(d)) {
        StatementPool& pool = g_pools[db.driver()];
        if (pool.generation == 0) pool.generation = ++g_generation;
        generation = pool.generation;
        same = &pool.idle[sql];
        if (!same->empty()) {
            std::unique_ptr<PooledStatement> st = std::move(same->back());
            same->pop_back();
            --pool.idleCount;
            return st;
        }
    }
    auto st = std::make_unique<PooledStatement>(db);
    st->query.setForwardOnly(true);
    if (!st->query.prepare(sql)) {
        if (error) *error = ErrorText(st->query.lastError());
        return nullptr;
    }
    if (d == SqlDialect::SQLite) st->stmt = SqliteStatementOf(st->query);
    st->generation = generation;
    st->home = same;
    return st;
}

}  // namespace

quint64 ConnectionGeneration(int tag) {
    const QSqlDatabase db = DbOfTag(tag);
    if (!db.isValid() || !db.isOpen() || !db.driver()) return 0;
    StatementPool& pool = g_pools[db.driver()];
    if (pool.generation == 0) pool.generation = ++g_generation;
    return pool.generation;
}

namespace {

// Ends the statement's result set and keeps it for the next user of its text, unless it failed,
// the cache was emptied since it was taken, or enough of its text are kept already.
void GiveBack(std::unique_ptr<PooledStatement> st) {
    if (!st) return;
    bool failed = st->failed;
    if (st->driverRan) {
        failed = failed || st->query.lastError().isValid();
        st->query.finish();
        st->driverRan = false;
    }
    if (st->stmt) sqlite3_reset(st->stmt);
    if (failed || st->generation == 0 || !st->home) return;
    const auto it = g_pools.find(st->query.driver());
    if (it == g_pools.end() || it->second.generation != st->generation) return;
    StatementPool& pool = it->second;
    IdleStatements& same = *st->home;
    if (same.size() >= SameTextLimit) return;
    if (pool.idleCount >= StatementPoolLimit) {
        // Full: the idle statements make room for those in use now, which are prepared again
        // only after as many other texts (the texts' places stay, as statements lent out go back
        // to them).
        for (auto& [text, idle] : pool.idle) idle.clear();
        pool.idleCount = 0;
    }
    same.push_back(std::move(st));
    ++pool.idleCount;
}

// The rows of a lent statement as a data set reads them; the statement goes back to the cache
// when the data set lets go of it. The field names are read once. On SQLite the rows are the
// engine's statement's own, its first row stepped to already (firstStep the step's answer), each
// value made when it is read.
class LentResult final : public QSqlResult {
public:
    LentResult(std::unique_ptr<PooledStatement> st, int firstStep)
        : QSqlResult(st->query.driver()), st_(std::move(st)), stmt_(st_->stmt),
          shape_(st_->Shape()), pending_(firstStep) {
        QSqlResult::setForwardOnly(true);
        if (stmt_) {
            columns_ = sqlite3_column_count(stmt_);
            lastTexts_.resize(std::size_t(columns_));
            setSelect(columns_ > 0);
            setActive(true);
            if (pending_ != SQLITE_ROW) Finish();
        } else {
            setSelect(st_->query.isSelect());
            setActive(st_->query.isActive());
        }
        setAt(QSql::BeforeFirstRow);
    }
    ~LentResult() override { GiveBack(std::move(st_)); }
    const QSqlRecord& Shape() const { return shape_; }
    std::vector<std::pair<QString, int>>& Positions() { return st_->positions; }
    QVariant handle() const override { return st_->query.result()->handle(); }

protected:
    QVariant data(int i) override {
        if (!stmt_) return st_->query.value(i);
        if (i < 0 || i >= columns_ || done_) return {};
        return SqliteValue(stmt_, i, false, &lastTexts_[std::size_t(i)]);
    }
    bool isNull(int i) override {
        if (!stmt_) return st_->query.isNull(i);
        return i < 0 || i >= columns_ || done_ || sqlite3_column_type(stmt_, i) == SQLITE_NULL;
    }
    bool reset(const QString&) override { return false; }
    bool fetch(int i) override { return i == at() + 1 && fetchNext(); }
    bool fetchNext() override {
        if (stmt_ ? NextRow() : st_->query.next()) {
            setAt(at() < 0 ? 0 : at() + 1);
            return true;
        }
        // A row the engine could not give ends the rows with its error, for the reader to tell
        // from their end.
        if (!stmt_ && st_->query.lastError().isValid()) setLastError(st_->query.lastError());
        setAt(QSql::AfterLastRow);
        return false;
    }
    bool fetchFirst() override { return at() == QSql::BeforeFirstRow && fetchNext(); }
    bool fetchLast() override { return false; }
    bool fetchPrevious() override { return false; }
    int size() override { return stmt_ ? -1 : st_->query.size(); }
    int numRowsAffected() override {
        return stmt_ ? sqlite3_changes(sqlite3_db_handle(stmt_)) : st_->query.numRowsAffected();
    }
    QSqlRecord record() const override { return shape_; }
    QVariant lastInsertId() const override {
        if (!stmt_) return st_->query.lastInsertId();
        const qint64 id = sqlite3_last_insert_rowid(sqlite3_db_handle(stmt_));
        return id ? QVariant(id) : QVariant();
    }
    void detachFromResultSet() override {
        if (stmt_)
            Finish();
        else
            st_->query.finish();
    }

private:
    // The engine's next row: the one stepped to at the run first; none after the last.
    bool NextRow() {
        if (done_) return false;
        int rc = pending_;
        pending_ = 0;
        if (rc == 0) rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) {
            st_->failed = true;
            setLastError(SqliteStepSqlError(stmt_, rc));
        }
        Finish();
        return false;
    }
    // The result set ended: the statement reset, so that it holds no read of the database.
    void Finish() {
        done_ = true;
        pending_ = 0;
        sqlite3_reset(stmt_);
    }
    std::unique_ptr<PooledStatement> st_;
    sqlite3_stmt* stmt_;
    QSqlRecord shape_;
    int columns_ = 0;
    // The text each column gave last (SqliteValue).
    std::vector<QString> lastTexts_;
    int pending_;
    bool done_ = false;
};

// The field names of a data set's query without copying its current row.
QSqlRecord ShapeOf(const QSqlQuery& q) {
    if (const auto* lent = dynamic_cast<const LentResult*>(q.result())) return lent->Shape();
    return q.record();
}

// The test hook and the statements counted since it was set.
std::function<bool(int)> g_statementHook;
int g_statements = 0;
bool g_inHook = false;
bool InjectedFault() {
    if (!g_statementHook || g_inHook) return false;
    const int n = ++g_statements;
    g_inHook = true;
    const bool fail = g_statementHook(n);
    g_inHook = false;
    if (fail) LastExecError = QString("Błąd testowy: instrukcja %1 odrzucona").arg(n);
    return fail;
}

// --- Statement recording ----------------------------------------------------------------------

bool g_recording = false;
QList<TRecordedStatement> g_recorded;
QSet<QString> g_recordedTexts;

bool g_recordingRuns = false;
QList<TRecordedStatement> g_recordedRuns;

void Record(const QString& sql, const QVariantList& params) {
    if (g_recordingRuns) g_recordedRuns << TRecordedStatement{sql, params};
    if (!g_recording || g_recordedTexts.contains(sql)) return;
    g_recordedTexts.insert(sql);
    g_recorded << TRecordedStatement{sql, params};
}

// --- Write log ------------------------------------------------------------------------------------

constexpr size_t WriteLogLimit = 4096;

struct WriteLog {
    quint64 count = 0;
    std::deque<TOwnWrite> kept;  // the last ones, up to count
    qint64 changesAfter = 0;     // the connection's changed rows after the last logged write
    const QSqlDriver* driver = nullptr;
};
WriteLog g_writeLog[2];
WriteLog& WriteLogOf(int tag) { return g_writeLog[tag == 2 ? 1 : 0]; }


// The identifier at the position (letters, digits, "_", "$"), after blanks.
QString IdentifierAt(const QString& sql, int& i) {
    while (i < sql.size() && sql.at(i).isSpace()) ++i;
    const int from = i;
    while (i < sql.size() && (sql.at(i).isLetterOrNumber() || sql.at(i) == '_' || sql.at(i) == '$'))
        ++i;
    return sql.mid(from, i - from);
}

// The table and set columns of an INSERT, UPDATE or DELETE; an UPDATE not understood counts as
// rows changed.
TOwnWrite DescribeWrite(const QString& sql, QStringView first) {
    TOwnWrite w;
    int i = int(sql.indexOf(first.toString(), 0, Qt::CaseInsensitive)) + int(first.size());
    QString word = IdentifierAt(sql, i);
    if (word.compare("INTO", Qt::CaseInsensitive) == 0 || word.compare("FROM", Qt::CaseInsensitive) == 0)
        word = IdentifierAt(sql, i);
    w.table = word.toLower();
    if (first.compare(QLatin1String("UPDATE"), Qt::CaseInsensitive) != 0) return w;
    if (IdentifierAt(sql, i).compare("SET", Qt::CaseInsensitive) != 0) return w;
    // "a = ..., b = COALESCE(b, 0) + ?, ..." up to the WHERE of the outer level.
    QStringList columns;
    int depth = 0;
    bool expectColumn = true;
    while (i < sql.size()) {
        if (expectColumn) {
            const QString c = IdentifierAt(sql, i);
            if (c.isEmpty()) return w;
            columns << c.toUpper();
            expectColumn = false;
            continue;
        }
        const QChar ch = sql.at(i);
        if (ch == '\'') {  // a literal: to its end
            ++i;
            while (i < sql.size() && sql.at(i) != '\'') ++i;
        } else if (ch == '(') {
            ++depth;
        } else if (ch == ')') {
            --depth;
        } else if (ch == ',' && depth == 0) {
            expectColumn = true;
        } else if (depth == 0 && ch.isLetter() &&
                   QStringView(sql).mid(i, 5).compare(QLatin1String("WHERE"), Qt::CaseInsensitive) == 0 &&
                   (i == 0 || !sql.at(i - 1).isLetterOrNumber())) {
            break;
        }
        ++i;
    }
    w.columns = columns;
    return w;
}

void Append(WriteLog& log, TOwnWrite w, sqlite3* h) {
    log.kept.push_back(std::move(w));
    if (log.kept.size() > WriteLogLimit) log.kept.pop_front();
    ++log.count;
    log.changesAfter = sqlite3_total_changes64(h);
}

// The connection's log, with rows changed outside it since its last write logged as a write of
// every table ("*").
WriteLog* CurrentLog(const QSqlDatabase& db, int tag, sqlite3** handle) {
    sqlite3* h = SqliteHandleOf(db);
    if (!h) return nullptr;
    WriteLog& log = WriteLogOf(tag);
    if (log.driver != db.driver()) log = WriteLog{0, {}, 0, db.driver()};
    if (sqlite3_total_changes64(h) != log.changesAfter) Append(log, {"*", {}}, h);
    if (handle) *handle = h;
    return &log;
}

// After a data-changing statement that ExecSql ran (CurrentLog having been called before it, so
// that rows changed outside the log are told apart), what it changed (DescribeWrite).
void LogWrite(const QSqlDatabase& db, int tag, const TOwnWrite& written) {
    sqlite3* h = SqliteHandleOf(db);
    WriteLog& log = WriteLogOf(tag);
    if (h && log.driver == db.driver()) Append(log, written, h);
}

}  // namespace

void RecordStatements(bool on) {
    g_recording = on;
    if (!on) return;
    g_recorded.clear();
    g_recordedTexts.clear();
}

QList<TRecordedStatement> RecordedStatements() { return g_recorded; }

void RecordStatementRuns(bool on) {
    g_recordingRuns = on;
    if (on) g_recordedRuns.clear();
}

QList<TRecordedStatement> RecordedStatementRuns() { return g_recordedRuns; }

quint64 OwnWriteCount(int tag) {
    WriteLog* log = CurrentLog(DbOfTag(tag), tag, nullptr);
    return log ? log->count : 0;
}

bool OwnWritesSince(quint64 count, QList<TOwnWrite>& out, int tag) {
    out.clear();
    WriteLog* log = CurrentLog(DbOfTag(tag), tag, nullptr);
    if (!log || count > log->count || log->count - count > log->kept.size()) return false;
    for (size_t k = log->kept.size() - size_t(log->count - count); k < log->kept.size(); ++k)
        out << log->kept[k];
    return true;
}



QString DatabaseErrorText(const QSqlError& e) {
    QString t = e.text().trimmed();
    if (t.isEmpty()) t = e.databaseText().trimmed();
    if (t.isEmpty()) t = e.driverText().trimmed();
    // SQLite's busy answers (SQLITE_BUSY and SQLITE_LOCKED with their extended codes), given
    // only after the busy timeout ran out or where waiting could not help.
    const QString db = e.databaseText();
    if (db.contains(QLatin1String("database is locked"), Qt::CaseInsensitive) ||
        db.contains(QLatin1String("database table is locked"), Qt::CaseInsensitive))
        return QString::fromUtf8(kDatabaseBusyText) + " (" + t + ")";
    return t;
}

bool BeginTransaction(QSqlDatabase& db, SqlDialect d, QString* error) {
    if (d != SqlDialect::SQLite) {
        if (db.transaction()) return true;
        if (error) *error = DatabaseErrorText(db.lastError());
        return false;
    }
    // The driver's own BEGIN is deferred: the write lock is asked for at the first write, when
    // the transaction already reads a state another workstation may have changed, and SQLite
    // then refuses at once instead of waiting. BEGIN IMMEDIATE waits for the lock (busy timeout).
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("BEGIN IMMEDIATE"))) return true;
    if (error) *error = DatabaseErrorText(q.lastError());
    return false;
}

QString EngineLetterOf(const QString& kind) {
    const QString k = kind.trimmed().toUpper();
    if (k == "MYDSN") return "M";
    if (k == "FBDSN") return "F";
    return "A";
}

SqlDialect DialectOf(const QString& kind) {
    const QString k = kind.trimmed().toUpper();
    if (k == "MYDSN") return SqlDialect::MySql;
    if (k == "FBDSN") return SqlDialect::Firebird;
    if (k == "MSDSN") return SqlDialect::MsSql;
    if (k == "DSN") return SqlDialect::Odbc;
    return SqlDialect::SQLite;
}

TDM1::TDM1() {
    const int n = g_connectionCounter.fetchAndAddRelaxed(1);
    name_ = QString("trovela_main_%1").arg(n);
    name2_ = QString("trovela_second_%1").arg(n);
}

TDM1::~TDM1() {
    Close();
    CloseSecond();
}

bool TDM1::OpenConnection(const QString& name, const ConnectionSettings& s, SqlDialect d,
                          QString* error) {
    QString driver;
    switch (d) {
        case SqlDialect::SQLite: driver = "QSQLITE"; break;
        case SqlDialect::Odbc:
        case SqlDialect::MsSql: driver = "QODBC"; break;
        case SqlDialect::MySql: driver = "QMYSQL"; break;
        case SqlDialect::Firebird: driver = "QIBASE"; break;
    }
    if (!QSqlDatabase::isDriverAvailable(driver)) {
        if (error) *error = QString("Brak sterownika bazy danych %1").arg(driver);
        return false;
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, name);
        QStringList options;
        switch (d) {
            case SqlDialect::SQLite:
                db.setDatabaseName(s.database);
                options << "QSQLITE_BUSY_TIMEOUT=10000";
                break;
            case SqlDialect::Odbc:
            case SqlDialect::MsSql:
                db.setDatabaseName(s.database);
                db.setUserName(s.user);
                db.setPassword(s.password);
                break;
            case SqlDialect::MySql:
                db.setHostName(s.server.isEmpty() ? QString("localhost") : s.server);
                if (s.port > 0) db.setPort(s.port);
                db.setDatabaseName(s.database);
                db.setUserName(s.user);
                db.setPassword(s.password);
                if (!s.socket.isEmpty()) options << "UNIX_SOCKET=" + s.socket;
                options << "MYSQL_OPT_CONNECT_TIMEOUT=10";
                break;
            case SqlDialect::Firebird:
                db.setHostName(s.server);
                if (s.port > 0) db.setPort(s.port);
                db.setDatabaseName(s.database);
                db.setUserName(s.user.isEmpty() ? QString("SYSDBA") : s.user);
                db.setPassword(s.password);
                break;
        }
        db.setConnectOptions(options.join(';'));
        if (!db.open()) {
            if (error) *error = ErrorText(db.lastError());
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            return false;
        }
        if (d == SqlDialect::SQLite) {
            InstallSqliteFunctions(db);
            QSqlQuery q(db);
            q.exec("PRAGMA journal_mode=WAL");
            q.exec("PRAGMA synchronous=FULL");
            StartBackgroundCheckpoints(db);
        } else if (d == SqlDialect::MySql) {
            QSqlQuery q(db);
            q.exec("SET NAMES utf8mb4");
            // Every statement sees what other workstations have committed, as the numbering and
            // stock routines expect.
            q.exec("SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED");
        }
    }
    return true;
}

bool TDM1::Open(const ConnectionSettings& s, QString* error) {
    Close();
    dialect_ = DialectOf(s.kind);
    if (!OpenConnection(name_, s, dialect_, error)) return false;
    settings_ = s;
    open_ = true;
    DbEngine = EngineLetterOf(s.kind);
    switch (dialect_) {
        case SqlDialect::SQLite: Engine = "SQLite"; break;
        case SqlDialect::Odbc: Engine = "ODBC"; break;
        case SqlDialect::MsSql: Engine = "SQL Server"; break;
        case SqlDialect::MySql: Engine = "MySQL"; break;
        case SqlDialect::Firebird: Engine = "Firebird"; break;
    }
    TxOf(0) = {};
    return true;
}

void TDM1::Close() {
    if (!open_) return;
    {
        QSqlDatabase db = QSqlDatabase::database(name_, false);
        StopBackgroundCheckpoints(db);
        DropStatements(db);
        if (db.isOpen()) db.close();
    }
    QSqlDatabase::removeDatabase(name_);
    open_ = false;
    TxOf(0) = {};
}

bool TDM1::IsOpen() const { return open_ && QSqlDatabase::database(name_, false).isOpen(); }

QSqlDatabase TDM1::Db() const { return QSqlDatabase::database(name_, false); }

bool TDM1::OpenSecond(const ConnectionSettings& s, QString* error) {
    CloseSecond();
    dialect2_ = DialectOf(s.kind);
    if (!OpenConnection(name2_, s, dialect2_, error)) return false;
    open2_ = true;
    SecondDbEngine = EngineLetterOf(s.kind);
    TxOf(2) = {};
    return true;
}

void TDM1::CloseSecond() {
    if (!open2_) return;
    {
        QSqlDatabase db = QSqlDatabase::database(name2_, false);
        StopBackgroundCheckpoints(db);
        DropStatements(db);
        if (db.isOpen()) db.close();
    }
    QSqlDatabase::removeDatabase(name2_);
    open2_ = false;
    TxOf(2) = {};
}

QSqlDatabase TDM1::Db2() const { return QSqlDatabase::database(name2_, false); }

bool TDM1::Ping() {
    if (!IsOpen()) return false;
    QSqlQuery q(Db());
    const QString sql = dialect_ == SqlDialect::Firebird ? "SELECT 1 FROM RDB$DATABASE"
                                                         : "SELECT 1";
    return q.exec(sql);
}

// ---------------------------------------------------------------------------------------------

SqlDialect DialectOfTag(int tag) {
    if (!DM1) return SqlDialect::SQLite;
    return tag == 2 ? DM1->Dialect2() : DM1->Dialect();
}

QSqlDatabase DbOfTag(int tag) {
    if (!DM1) return QSqlDatabase();
    return tag == 2 ? DM1->Db2() : DM1->Db();
}

void TDataSet::Next() {
    if (!active_ || eof_) return;
    eof_ = !query_.next();
    if (eof_ && query_.lastError().isValid()) {
        failed_ = true;
        LastExecError = ErrorText(query_.lastError());
    }
}

void TDataSet::Close() {
    query_.finish();
    query_ = QSqlQuery();
    active_ = false;
    eof_ = true;
    failed_ = false;
    positions_.clear();
    kept_ = nullptr;
}

int TDataSet::FieldCount() const { return active_ ? ShapeOf(query_).count() : 0; }

QString TDataSet::FieldName(int i) const { return ShapeOf(query_).fieldName(i); }

bool TDataSet::HasField(const QString& name) const { return active_ && Position(name) >= 0; }

// The position of the named column (found as the record finds it, ignoring case); -1 when the
// result set has none. A name asked for before, by this data set or by any reader of its cached
// statement, is not looked for again among the columns.
int TDataSet::Position(const QString& name) const {
    auto& positions = kept_ ? *kept_ : positions_;
    for (const auto& [asked, at] : positions)
        if (asked == name) return at;
    const int at = ShapeOf(query_).indexOf(name);
    if (positions.size() < 64) positions.emplace_back(name, at);
    return at;
}

QVariant TDataSet::Field(const QString& name) const {
    if (!active_ || eof_) return {};
    const int i = Position(name);
    if (i < 0) return {};
    return Field(i);
}

QVariant TDataSet::Field(int i) const {
    if (!active_ || eof_) return {};
    QVariant v = query_.value(i);
    // Long texts come back from some drivers as bytes.
    if (v.typeId() == QMetaType::QByteArray) return QString::fromUtf8(v.toByteArray());
    return v;
}

QString TDataSet::Str(const QString& name) const {
    const QVariant v = Field(name);
    if (v.isNull()) return {};
    return v.toString();
}

double TDataSet::Float(const QString& name) const {
    const QVariant v = Field(name);
    if (v.isNull()) return 0;
    bool ok = false;
    double d = v.toDouble(&ok);
    return ok ? d : 0;
}

qint64 TDataSet::Int(const QString& name) const {
    const QVariant v = Field(name);
    if (v.isNull()) return 0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? qint64(std::llround(d)) : 0;
}

namespace {
void Bind(QSqlQuery& q, const QVariantList& params) {
    for (int i = 0; i < params.size(); ++i) q.bindValue(i, params.at(i));
}

QVariant NormaliseParam(const QVariant& v) {
    // An unset QVariant binds as NULL text.
    if (!v.isValid()) return QVariant(QMetaType::fromType<QString>());
    return v;
}
}  // namespace

namespace {
// Firebird's refusal, at a read's first row, of a bound text longer than the column it is
// compared with (SQLCODE -802, "string right truncation"). Such a text names no row: the read
// answers none, as the other engines do.
bool ComparedTextTooLong(const QSqlError& e, SqlDialect d) {
    return d == SqlDialect::Firebird && e.nativeErrorCode() == QLatin1String("-802") &&
           e.databaseText().contains(QLatin1String("string right truncation"));
}

// The statement of the text (its TOP rewritten) for a run of a SELECT on the tag's connection,
// from the statement cache, its values made ready to bind in bound and the run recorded; nullptr
// with the error text in LastExecError when the connection is not open, the test hook refuses it
// or it cannot be prepared.
std::unique_ptr<PooledStatement> SelectToRun(const QString& sql, const QVariantList& params,
                                             int tag, QVariantList& bound) {
    QSqlDatabase db = DbOfTag(tag);
    if (!db.isOpen()) {
        LastExecError = "Brak połączenia z bazą danych";
        return nullptr;
    }
    if (InjectedFault()) return nullptr;
    bound.reserve(params.size());
    for (const QVariant& p : params) bound << NormaliseParam(p);
    const SqlDialect d = DialectOfTag(tag);
    const QString text = RewriteTopClause(sql, d);
    if (tag != 2) Record(text, bound);
    return TakeStatement(db, d, text, &LastExecError);
}
}  // namespace

bool OpenQuery(TDataSet& ds, const QString& sql, const QVariantList& params) {
    ds.Close();
    if (AppClosing == "T") return false;
    QVariantList bound;
    std::unique_ptr<PooledStatement> st = SelectToRun(sql, params, ds.Tag, bound);
    if (!st) return false;
    int firstStep = 0;
    if (sqlite3_stmt* stmt = st->stmt) {
        if (!BindSqlite(stmt, bound, &LastExecError)) return false;
        firstStep = sqlite3_step(stmt);
        if (firstStep != SQLITE_ROW && firstStep != SQLITE_DONE) {
            LastExecError = SqliteStepError(stmt, firstStep);
            return false;
        }
    } else {
        QSqlQuery& q = st->query;
        Bind(q, bound);
        st->driverRan = true;
        if (!q.exec()) {
            LastExecError = ErrorText(q.lastError());
            return false;
        }
    }
    auto* lent = new LentResult(std::move(st), firstStep);
    ds.kept_ = &lent->Positions();
    ds.query_ = QSqlQuery(lent);
    ds.active_ = true;
    ds.eof_ = !ds.query_.next();
    if (ds.eof_ && ds.query_.lastError().isValid() &&
        !ComparedTextTooLong(ds.query_.lastError(), DialectOfTag(ds.Tag))) {
        // Some engines run the statement as its first row is fetched (Firebird): a failure
        // there is the query's.
        LastExecError = ErrorText(ds.query_.lastError());
        ds.Close();
        return false;
    }
    LastExecError.clear();
    return true;
}

namespace {
// The rows through a data set (the other engines).
bool ReadRowsOfDataSet(const QString& sql, const QVariantList& params, int maxRows, int tag,
                       QStringList* names, QList<QVector<QVariant>>& rows) {
    TDataSet ds(tag);
    if (!OpenQuery(ds, sql, params)) return false;
    const qsizetype before = rows.size();
    const QSqlRecord shape = ds.Record();
    if (names)
        for (int i = 0; i < shape.count(); ++i) *names << shape.fieldName(i);
    const int fields = shape.count();
    for (int k = 0; k < maxRows && !ds.Eof(); ++k, ds.Next()) {
        QVector<QVariant>& row = rows.emplace_back();
        row.reserve(fields);
        for (int i = 0; i < fields; ++i) row.append(ds.Field(i));
    }
    if (ds.Failed()) {
        rows.resize(before);
        return false;
    }
    return true;
}
}  // namespace

bool ReadQueryRows(const QString& sql, const QVariantList& params, int maxRows, int tag,
                   QStringList* names, QList<QVector<QVariant>>& rows) {
    if (DialectOfTag(tag) != SqlDialect::SQLite || AppClosing == "T" ||
        !SqliteHandleOf(DbOfTag(tag)))
        return ReadRowsOfDataSet(sql, params, maxRows, tag, names, rows);
    QVariantList bound;
    std::unique_ptr<PooledStatement> st = SelectToRun(sql, params, tag, bound);
    if (!st) return false;
    sqlite3_stmt* stmt = st->stmt;
    if (!stmt) {
        LastExecError = "Brak instrukcji bazy danych";
        return false;
    }
    // The statement is left reset, as the driver leaves a finished one: its next run, here or
    // through the driver, binds it anew.
    if (!BindSqlite(stmt, bound, &LastExecError)) return false;
    const int fields = sqlite3_column_count(stmt);
    const qsizetype before = rows.size();
    for (int k = 0; k < maxRows; ++k) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) {
            rows.resize(before);
            LastExecError = SqliteStepError(stmt, rc);
            return false;
        }
        QVector<QVariant>& row = rows.emplace_back();
        row.reserve(fields);
        for (int i = 0; i < fields; ++i) row.append(SqliteValue(stmt, i, true));
    }
    if (names)
        for (int i = 0; i < fields; ++i)
            *names << QString::fromUtf8(sqlite3_column_name(stmt, i)).remove(u'"');
    sqlite3_reset(stmt);
    GiveBack(std::move(st));
    LastExecError.clear();
    return true;
}

int ExecSql(const QString& sql, const QVariantList& params, int tag) {
    g_lastRowsAffected = -1;
    if (AppClosing == "T") return 0;
    QSqlDatabase db = DbOfTag(tag);
    if (!db.isOpen()) {
        LastExecError = "Brak połączenia z bazą danych";
        return 0;
    }
    if (InjectedFault()) {
        if (TxOf(tag).depth > 0) TxOf(tag).doomed = true;
        return 0;
    }
    QVariantList bound;
    bound.reserve(params.size());
    for (const QVariant& p : params) bound << NormaliseParam(p);
    const SqlDialect d = DialectOfTag(tag);
    const QStringView first = FirstWord(sql);
    const bool isDml = FirstWordIs(first, {"INSERT", "UPDATE", "DELETE"});
    if (!isDml && FirstWordIs(first, {"CREATE", "ALTER", "DROP", "RECREATE"})) DropStatements(db);
    if (bound.isEmpty() && !isDml) {
        // Schema changes and engine commands run as they are, unprepared.
        QSqlQuery plain(db);
        if (!plain.exec(RewriteTopClause(sql, d))) {
            LastExecError = ErrorText(plain.lastError());
            if (TxOf(tag).depth > 0) TxOf(tag).doomed = true;
            return 0;
        }
        LastExecError.clear();
        return 1;
    }
    if (tag != 2) Record(sql, bound);
    std::unique_ptr<PooledStatement> st = TakeStatement(db, d, sql, &LastExecError);
    if (!st) {
        if (TxOf(tag).depth > 0) TxOf(tag).doomed = true;
        return 0;
    }
    if (isDml) CurrentLog(db, tag, nullptr);
    bool ok;
    if (st->stmt && isDml) {
        // A write on SQLite: bound and stepped to its end on the engine's statement.
        ok = BindSqlite(st->stmt, bound, &LastExecError);
        if (ok) {
            const int rc = sqlite3_step(st->stmt);
            ok = rc == SQLITE_DONE || rc == SQLITE_ROW;
            if (ok)
                g_lastRowsAffected = sqlite3_changes(sqlite3_db_handle(st->stmt));
            else
                LastExecError = SqliteStepError(st->stmt, rc);
        }
    } else {
        Bind(st->query, bound);
        st->driverRan = true;
        ok = st->query.exec();
        if (!ok) LastExecError = ErrorText(st->query.lastError());
        if (ok && isDml) g_lastRowsAffected = st->query.numRowsAffected();
    }
    if (!ok) {
        if (TxOf(tag).depth > 0) TxOf(tag).doomed = true;
        return 0;
    }
    if (isDml) {
        if (!st->written) st->written = DescribeWrite(sql, first);
        LogWrite(db, tag, *st->written);
    }
    GiveBack(std::move(st));
    LastExecError.clear();
    return 1;
}

quint64 RollbacksSoFar() { return g_rollbacks; }

bool InTransaction(int tag) { return TxOf(tag).depth > 0; }

int LastRowsAffected() { return g_lastRowsAffected; }

QVariant QueryValue(const QString& sql, const QVariantList& params, int tag) {
    TDataSet ds(tag);
    if (!OpenQuery(ds, sql, params) || ds.Eof()) return {};
    return ds.Field(0);
}

namespace {
QString RewriteTop(const QString& sql, SqlDialect d);
}  // namespace

QString RewriteTopClause(const QString& sql, SqlDialect d) {
    if (d == SqlDialect::MsSql || d == SqlDialect::Odbc) return sql;
    // Only the head is looked at: a TOP beyond its first 15 characters is kept.
    const qsizetype at = QStringView(sql).left(20).indexOf(u" TOP ", 0, Qt::CaseInsensitive);
    if (at < 0 || at > 15) return sql;
    // The same texts come again and again (the statement cache keeps their statements): their
    // rewritten forms are kept per thread, the background connections having threads of their own.
    thread_local QHash<QString, QString> rewritten[2];
    auto& cache = rewritten[d == SqlDialect::Firebird ? 1 : 0];
    const auto it = cache.constFind(sql);
    if (it != cache.cend()) return *it;
    if (cache.size() >= 1000) cache.clear();
    const QString out = RewriteTop(sql, d);
    cache.insert(sql, out);
    return out;
}

namespace {
QString RewriteTop(const QString& sql, SqlDialect d) {
    static const QRegularExpression topRe(
        "^(\\s*SELECT\\s+)((?:DISTINCT\\s+)?)TOP\\s+(\\d+)\\s+",
        QRegularExpression::CaseInsensitiveOption);
    const auto m = topRe.match(sql);
    if (!m.hasMatch()) return sql;
    const QString select = m.captured(1), distinct = m.captured(2);
    const QString head = select + distinct;
    const QString n = m.captured(3);
    const QString rest = sql.mid(m.capturedEnd(0));
    // Firebird takes the row limit before DISTINCT: SELECT FIRST n DISTINCT ...
    if (d == SqlDialect::Firebird) return select + "FIRST " + n + " " + distinct + rest;
    QString body = rest;
    while (body.endsWith(' ') || body.endsWith(';')) body.chop(1);
    return head + body + " LIMIT " + n;
}
}  // namespace

QString RewriteTopClause(const QString& sql) { return RewriteTopClause(sql, DialectOfTag(0)); }

bool IsSafeIdentifier(const QString& s, int maxLength) {
    // A letter, then letters, digits and "_", all of them ASCII; nothing else anywhere.
    if (s.isEmpty() || s.size() > maxLength) return false;
    const auto letter = [](char16_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (!letter(s.at(0).unicode())) return false;
    for (const QChar ch : s) {
        const char16_t c = ch.unicode();
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '_') return false;
    }
    return true;
}

namespace {
// What the row helpers make once for a table and its columns in their order: the names' check, the
// columns' types for the values' check and the statement's text (an INSERT whole, an UPDATE up to
// its SET list's end, the read of the row by its ID), made again when the session's firm or the
// columns' types change.
enum class RowStatement { Insert, Update, ReadById };
struct RowShape {
    RowStatement kind = RowStatement::Insert;
    QString table, prefix;
    QStringList columns;
    quint64 typesGeneration = 0;
    bool safe = true;
    QString bad;  // the first name that is no identifier
    ColumnTypes types;
    QString text;
    QString where, textWhere;  // an UPDATE's last condition and its whole text
};

bool SameShape(const RowShape& shape, RowStatement kind, const QString& table, const Row& values) {
    if (shape.kind != kind || shape.columns.size() != values.size() || shape.table != table)
        return false;
    for (qsizetype i = 0; i < values.size(); ++i)
        if (shape.columns[i] != values[i].first) return false;
    return true;
}

QString ShapeText(RowStatement kind, const QString& table, const QStringList& columns) {
    switch (kind) {
        case RowStatement::Insert:
            return "INSERT INTO " + Tab(table) + " (" + columns.join(", ") + ") VALUES (" +
                   QStringList(columns.size(), QStringLiteral("?")).join(", ") + ")";
        case RowStatement::Update:
            return "UPDATE " + Tab(table) + " SET " + columns.join(" = ?, ") + " = ?";
        case RowStatement::ReadById:
            return "SELECT " + columns.join(", ") + " FROM " + Tab(table) + " WHERE ID = ?";
    }
    return {};
}

// The shape of the row's statement on the table, from those made before or made now.
RowShape& ShapeOfRow(RowStatement kind, const QString& table, const Row& values) {
    static std::unordered_multimap<size_t, RowShape> shapes;
    size_t h = qHash(table) * 31 + size_t(kind);
    for (const auto& [c, v] : values) h = h * 31 + qHash(c);
    auto [from, to] = shapes.equal_range(h);
    RowShape* shape = nullptr;
    for (auto it = from; it != to && !shape; ++it)
        if (SameShape(it->second, kind, table, values)) shape = &it->second;
    if (!shape) {
        if (shapes.size() >= 4000) shapes.clear();
        shape = &shapes.emplace(h, RowShape())->second;
        shape->kind = kind;
        shape->table = table;
        for (const auto& [c, v] : values) shape->columns << c;
        // A name that is no plain identifier never reaches SQL (checked in every build).
        shape->safe = IsSafeIdentifier(table);
        shape->bad = shape->safe ? QString() : table;
        for (const QString& c : shape->columns)
            if (shape->safe && !IsSafeIdentifier(c)) {
                shape->safe = false;
                shape->bad = c;
            }
    }
    if (shape->typesGeneration != ColumnTypesGeneration()) {
        shape->types = ColumnTypesOf(table, shape->columns);
        shape->typesGeneration = ColumnTypesGeneration();
    }
    if (shape->safe && (shape->text.isNull() || shape->prefix != SessionFirmPrefix)) {
        shape->prefix = SessionFirmPrefix;
        shape->text = ShapeText(kind, table, shape->columns);
        shape->where = shape->textWhere = QString();
    }
    return *shape;
}

// Refuses a row whose table or column name is no plain identifier, or holding a value its column
// cannot keep (too long a text, a number out of range or not finite), with the same message on
// every engine, before the engine sees it.
bool RefuseRow(const RowShape& shape, const Row& values, int tag) {
    if (shape.safe) {
        const QString problem = RowValuesProblemOfTypes(values, shape.types);
        if (problem.isEmpty()) return false;
        LastExecError = problem;
    } else {
        LastExecError = "Niedozwolona nazwa tabeli lub kolumny: " + shape.bad.simplified().left(60);
    }
    if (TxOf(tag).depth > 0) TxOf(tag).doomed = true;
    return true;
}

QVariantList ValuesOf(const Row& values) {
    QVariantList params;
    params.reserve(values.size());
    for (const auto& [c, v] : values) params << v;
    return params;
}
}  // namespace

bool SetSessionFirmPrefix(const QString& alias) {
    const QString p = alias.trimmed().toLower();
    if (!IsSafeIdentifier(p, 20)) return false;
    SessionFirmPrefix = p;
    return true;
}

const QStringList& SharedTableNames() {
    static const QStringList names = {"firmy", "kursy"};
    return names;
}

bool IsSharedTable(const QString& table) {
    return SharedTableNames().contains(table, Qt::CaseInsensitive);
}

QString Tab(const QString& table) {
    // A name that is no identifier never reaches SQL: the statement fails on the empty name.
    if (!IsSafeIdentifier(table)) {
        qWarning("Tab: niedozwolona nazwa tabeli");
        return QString();
    }
    if (IsSharedTable(table)) return table;
    return SessionFirmPrefix + table;
}

int InsertRow(const QString& table, const Row& values, int tag) {
    const RowShape& shape = ShapeOfRow(RowStatement::Insert, table, values);
    if (RefuseRow(shape, values, tag)) return 0;
    if (values.isEmpty()) return 0;
    const QString sql = shape.text;  // kept while it runs, whatever shapes it makes meanwhile
    return ExecSql(sql, ValuesOf(values), tag);
}

int UpdateRows(const QString& table, const Row& values, const QString& where,
               const QVariantList& whereParams, int tag) {
    RowShape& shape = ShapeOfRow(RowStatement::Update, table, values);
    if (RefuseRow(shape, values, tag)) return 0;
    if (values.isEmpty()) return 1;
    QVariantList params;
    params.reserve(values.size() + whereParams.size());
    for (const auto& [c, v] : values) params << v;
    params << whereParams;
    if (shape.textWhere.isNull() || shape.where != where) {
        shape.where = where;
        shape.textWhere = where.trimmed().isEmpty() ? shape.text : shape.text + " WHERE " + where;
    }
    const QString sql = shape.textWhere;
    return ExecSql(sql, params, tag);
}

int UpdateRowById(const QString& table, const Row& values, const QVariant& id, int tag) {
    return UpdateRows(table, values, "ID = ?", {id}, tag);
}

int UpdateChangedColumns(const QString& table, const Row& values, const QVariant& id, int tag) {
    const RowShape& shape = ShapeOfRow(RowStatement::ReadById, table, values);
    if (!shape.safe) {
        RefuseRow(shape, values, tag);
        return -1;
    }
    const QString sql = shape.text;
    TDataSet stored(tag);
    if (!OpenQuery(stored, sql, {id})) return -1;
    if (stored.Eof()) return 0;
    Row changed;
    for (int i = 0; i < values.size(); ++i)
        if (!SameStoredValue(stored.Field(i), values[i].second)) changed << values[i];
    stored.Close();
    if (changed.isEmpty()) return 1;
    return UpdateRowById(table, changed, id, tag) == 1 ? 1 : -1;
}

int UpdateDraftColumnsSince(const QString& table, const Row& written, const Row& values,
                            const QVariant& id, int tag) {
    Row changed;
    for (int i = 0; i < values.size(); ++i)
        if (i >= written.size() || written[i].first != values[i].first ||
            !SameStoredValue(written[i].second, values[i].second))
            changed << values[i];
    if (changed.isEmpty()) return 1;
    if (UpdateRows(table, changed, "ID = ? AND Akt = ?", {id, QString("$")}, tag) != 1) return -1;
    return LastRowsAffected() == 1 ? 1 : 0;
}

QString LikeCI(const QString& column) { return "UPPER(" + column + ") LIKE ? ESCAPE '!'"; }

QString DocumentLinesSql(const QString& columns, const QString& documentId, QVariantList& params,
                         int tag) {
    const bool sqlite = DialectOfTag(tag) == SqlDialect::SQLite;
    const auto few = [sqlite](const QString& term) {
        return sqlite ? "likelihood(" + term + ", 0.0001)" : term;
    };
    const QString lines = "SELECT " + columns + " FROM " + Tab("spec") + " WHERE ";
    const QString live = QStringLiteral("T");
    params << documentId << live << documentId << documentId << live;
    return "(" + lines + few("IDpz = ?") + " AND Anul <> ? UNION ALL " + lines + few("IDwz = ?") +
           " AND (IDpz IS NULL OR IDpz <> ?) AND Anul <> ?) l";
}

QString LikePattern(const QString& userText, LikeMode mode) {
    QString p = userText.toUpper();
    p.replace("!", "!!");
    p.replace("%", "!%");
    p.replace("_", "!_");
    switch (mode) {
        case LikeMode::Contains: return "%" + p + "%";
        case LikeMode::StartsWith: return p + "%";
        case LikeMode::Exact: return p;
    }
    return p;
}

QString StoredMonthSql(const QString& column, const QString& month, QVariantList& params) {
    // Every stored date of the month lies from the bare month up to its day "99".
    const QString m = month.left(6);
    params << m + "%" << m << m + "99";
    return "(" + column + " LIKE ? AND " + column + " BETWEEN ? AND ?)";
}

QString DigitsOnly(const QString& column, int tag) {
    switch (DialectOfTag(tag)) {
        case SqlDialect::SQLite:
            return "(" + column + " <> '' AND " + column + " NOT GLOB '*[^0-9]*')";
        case SqlDialect::MySql: return "(" + column + " REGEXP '^[0-9]+$')";
        case SqlDialect::Firebird: return "(" + column + " SIMILAR TO '[0-9]+')";
        case SqlDialect::MsSql:
        case SqlDialect::Odbc:
            return "(" + column + " <> '' AND " + column + " NOT LIKE '%[^0-9]%')";
    }
    return "1=0";
}

QString CastBigInt(const QString& expr, int tag) {
    switch (DialectOfTag(tag)) {
        case SqlDialect::SQLite: return "CAST(" + expr + " AS INTEGER)";
        case SqlDialect::MySql: return "CAST(" + expr + " AS SIGNED)";
        default: return "CAST(" + expr + " AS BIGINT)";
    }
}

QString Concat(const QStringList& exprs, int tag) {
    const SqlDialect d = DialectOfTag(tag);
    if (d == SqlDialect::MySql) return "CONCAT(" + exprs.join(", ") + ")";
    if (d == SqlDialect::MsSql || d == SqlDialect::Odbc) return "(" + exprs.join(" + ") + ")";
    return "(" + exprs.join(" || ") + ")";
}

void SetStatementHook(std::function<bool(int)> hook) {
    g_statementHook = std::move(hook);
    g_statements = 0;
}

// ---------------------------------------------------------------------------------------------

namespace {
// SQLite commits reach the disk at synchronous FULL (the connection's own setting); a draft's
// commit runs at NORMAL, which in the write-ahead log keeps it safe from a killed program and
// syncs it with the next save's commit or the next checkpoint.
void SetCommitSync(const QSqlDatabase& db, int tag, bool full) {
    if (DialectOfTag(tag) != SqlDialect::SQLite) return;
    // Straight to SQLite: the setting is changed twice for each draft's commit.
    if (sqlite3* h = SqliteHandleOf(db))
        sqlite3_exec(h, full ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL", nullptr,
                     nullptr, nullptr);
}
// After the outer commit or rollback: the connection's own setting again.
void EndRelaxedSync(const QSqlDatabase& db, int tag, TxState& st) {
    if (!st.relaxedSync) return;
    st.relaxedSync = false;
    SetCommitSync(db, tag, true);
}
// A draft's outer transaction relaxes the commit before it begins.
bool RelaxNextCommit(int tag) {
    TxState& st = TxOf(tag);
    QSqlDatabase db = DbOfTag(tag);
    if (st.depth > 0 || !db.isOpen() || DialectOfTag(tag) != SqlDialect::SQLite) return false;
    SetCommitSync(db, tag, false);
    st.relaxedSync = true;
    return true;
}

}  // namespace

DraftTransaction::DraftTransaction(int tag) : tag_(tag), relaxed_(RelaxNextCommit(tag)), tx_(tag) {
    if (relaxed_ && !tx_.Started()) EndRelaxedSync(DbOfTag(tag_), tag_, TxOf(tag_));
}

DraftTransaction::~DraftTransaction() = default;

Transaction::Transaction(int tag) : tag_(tag) {
    TxState& st = TxOf(tag_);
    QSqlDatabase db = DbOfTag(tag_);
    if (!db.isOpen()) {
        LastExecError = "Brak połączenia z bazą danych";
        return;
    }
    if (st.depth == 0) {
        if (!BeginTransaction(db, DialectOfTag(tag_), &LastExecError)) {
            EndRelaxedSync(db, tag_, st);
            return;
        }
        st.doomed = false;
        outer_ = true;
    }
    ++st.depth;
    started_ = true;
}

Transaction::~Transaction() {
    if (started_ && !done_) Rollback();
}

bool Transaction::Commit() {
    if (!started_ || done_) return false;
    TxState& st = TxOf(tag_);
    done_ = true;
    --st.depth;
    if (!outer_) {
        if (st.doomed) ++g_rollbacks;
        return !st.doomed;
    }
    QSqlDatabase db = DbOfTag(tag_);
    if (st.doomed) {
        ++g_rollbacks;
        const QString keep = LastExecError;
        db.rollback();
        EndRelaxedSync(db, tag_, st);
        st.doomed = false;
        LastExecError = keep.isEmpty() ? QString("Zmiany wycofano") : keep;
        return false;
    }
    if (InjectedFault()) {
        ++g_rollbacks;
        db.rollback();
        EndRelaxedSync(db, tag_, st);
        return false;
    }
    if (!db.commit()) {
        ++g_rollbacks;
        LastExecError = ErrorText(db.lastError());
        db.rollback();
        EndRelaxedSync(db, tag_, st);
        return false;
    }
    EndRelaxedSync(db, tag_, st);
    return true;
}

void Transaction::Rollback() {
    if (!started_ || done_) return;
    TxState& st = TxOf(tag_);
    done_ = true;
    ++g_rollbacks;
    --st.depth;
    if (!outer_) {
        st.doomed = true;
        return;
    }
    const QString keep = LastExecError;
    QSqlDatabase db = DbOfTag(tag_);
    db.rollback();
    EndRelaxedSync(db, tag_, st);
    st.doomed = false;
    LastExecError = keep;
}

}  // namespace trovela
