#pragma once
// Data access: the data module TDM1 (object DM1) owning the connections, the data set used by every
// form, and the query helpers. Every value reaches SQL as a bound parameter; table names go through
// Tab(), which puts the firm prefix in front.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <utility>
#include <vector>

namespace trovela {

// The finer dialect behind the engine letter.
enum class SqlDialect { SQLite, Odbc, MsSql, MySql, Firebird };

// How to reach a database. Kind is the DatabaseKind of Param.ini: "" the embedded SQLite file,
// "DSN" an ODBC data source, "MSDSN" SQL Server through ODBC, "MYDSN" MySQL/MariaDB, "FBDSN"
// Firebird (an empty server opens the file through the embedded engine).
struct ConnectionSettings {
    QString kind;
    QString server;
    int port = 0;
    QString database;  // file, database name, or ODBC data source / connection string
    QString user;
    QString password;
    QString socket;  // MySQL unix socket (tests, local servers)
};

QString EngineLetterOf(const QString& kind);
SqlDialect DialectOf(const QString& kind);

class TDM1 {
public:
    TDM1();
    ~TDM1();
    TDM1(const TDM1&) = delete;
    TDM1& operator=(const TDM1&) = delete;

    // Opens the main connection; sets DbEngine. Answers false with the error text in *error.
    bool Open(const ConnectionSettings& s, QString* error = nullptr);
    void Close();
    bool IsOpen() const;
    QSqlDatabase Db() const;
    SqlDialect Dialect() const { return dialect_; }
    const ConnectionSettings& Settings() const { return settings_; }

    // The second connection (synchronisation with another installation).
    bool OpenSecond(const ConnectionSettings& s, QString* error = nullptr);
    void CloseSecond();
    QSqlDatabase Db2() const;
    SqlDialect Dialect2() const { return dialect2_; }

    // Public text naming the engine of the open connection.
    QString Engine;

    // Keep-alive: a trivial statement; answers false when the connection is gone.
    bool Ping();

private:
    static bool OpenConnection(const QString& name, const ConnectionSettings& s, SqlDialect d,
                               QString* error);
    QString name_, name2_;
    SqlDialect dialect_ = SqlDialect::SQLite;
    SqlDialect dialect2_ = SqlDialect::SQLite;
    ConnectionSettings settings_;
    bool open_ = false, open2_ = false;
};

// The one data module of the run (created by main, or by a test fixture).
inline TDM1* DM1 = nullptr;

// A query's rows, read forward. Tag chooses the connection: 2 the second connection, any other
// value the main one.
class TDataSet {
public:
    explicit TDataSet(int tag = 0) : Tag(tag) {}
    int Tag;

    bool Active() const { return active_; }
    bool Eof() const { return !active_ || eof_; }
    // The rows ended because the engine could not give the next one (LastExecError tells why),
    // not at their end.
    bool Failed() const { return failed_; }
    void Next();
    void Close();
    int FieldCount() const;
    QString FieldName(int i) const;
    bool HasField(const QString& name) const;

    QVariant Field(const QString& name) const;
    QVariant Field(int i) const;
    QString Str(const QString& name) const;  // Null gives ""
    double Float(const QString& name) const;
    qint64 Int(const QString& name) const;
    QSqlRecord Record() const { return query_.record(); }

private:
    friend bool OpenQuery(TDataSet& ds, const QString& sql, const QVariantList& params);
    int Position(const QString& name) const;
    QSqlQuery query_;
    bool active_ = false, eof_ = true, failed_ = false;
    // The columns' positions by the names asked for, as the rows of a result set are read one
    // after another by the same names.
    mutable std::vector<std::pair<QString, int>> positions_;
    // Those of its cached statement, kept for the statement's every reader; nullptr when its query
    // is no cached statement's (positions_ then).
    std::vector<std::pair<QString, int>>* kept_ = nullptr;
};

SqlDialect DialectOfTag(int tag);
QSqlDatabase DbOfTag(int tag);
// A number that names the tag's connection as it stands: a new one after the connection was
// opened again or its schema changed (the prepared statements' cache is dropped then), never one
// given before. 0 when the connection is not open.
quint64 ConnectionGeneration(int tag = 0);

// Opens the data set on its connection with the row limit rewritten for the engine and the values
// bound in order to the "?" marks. A failure leaves the data set closed, keeps the error text in
// LastExecError and answers false. Does nothing (false) while the program is closing.
bool OpenQuery(TDataSet& ds, const QString& sql, const QVariantList& params = {});

// Runs one statement with bound values; answers 1 on success, 0 on failure (LastExecError).
int ExecSql(const QString& sql, const QVariantList& params = {}, int tag = 0);

// Number of rows the last ExecSql changed (-1 when unknown).
int LastRowsAffected();

// How many transactions have been rolled back (or have failed to commit) on any connection so far:
// what a caller remembers of rows it wrote holds only while this stays the same.
quint64 RollbacksSoFar();

// First column of the first row, or an invalid QVariant when there is none or the query failed.
QVariant QueryValue(const QString& sql, const QVariantList& params = {}, int tag = 0);

// A leading "TOP n" (within the first 15 characters) rewritten for the dialect: FIRST n on
// Firebird, LIMIT n at the end on SQLite and MySQL, kept on SQL Server and ODBC.
QString RewriteTopClause(const QString& sql, SqlDialect d);
QString RewriteTopClause(const QString& sql);

// The tables shared by every firm of the database (no firm prefix), in lower case.
const QStringList& SharedTableNames();
bool IsSharedTable(const QString& table);
// Table name with the firm prefix; the shared tables carry none. Identifiers come from code.
QString Tab(const QString& table);
// A prefix or identifier that comes from data must pass this before it is used in SQL.
bool IsSafeIdentifier(const QString& s, int maxLength = 40);
// Sets SessionFirmPrefix (lower case); refuses anything but a safe identifier.
bool SetSessionFirmPrefix(const QString& alias);

// Column/value pairs of the "append a row with ..." and "set ... on the row ..." shapes.
using Row = QList<std::pair<QString, QVariant>>;
// Appends a row to Tab(table); answers 1 or 0 as ExecSql.
int InsertRow(const QString& table, const Row& values, int tag = 0);
// Sets the values on the rows of Tab(table) matching the condition (with its bound values).
int UpdateRows(const QString& table, const Row& values, const QString& where,
               const QVariantList& whereParams = {}, int tag = 0);
// Sets the values on the row whose ID is given.
int UpdateRowById(const QString& table, const Row& values, const QVariant& id, int tag = 0);
// UpdateRowById writing only the columns whose stored value differs (SameStoredValue): the rest
// of the row and the indexes over it stay untouched, and the row ends as a write of every value
// leaves it. 1 when the row is there, 0 when it is not, -1 with LastExecError when the database
// refused.
int UpdateChangedColumns(const QString& table, const Row& values, const QVariant& id, int tag = 0);
// The same against the values a caller last wrote to a draft row instead of the stored row (no
// read): the columns of `values` that differ from `written` (the same columns in the same order)
// are written while the row is still a draft (Akt "$"). 1 when written or nothing changed, 0 when
// the row is not there or no longer a draft (nothing written), -1 with LastExecError when the
// database refused.
int UpdateDraftColumnsSince(const QString& table, const Row& written, const Row& values,
                            const QVariant& id, int tag = 0);

// Case-insensitive search that treats Polish letters alike on every engine: the condition
// "UPPER(column) LIKE ? ESCAPE '!'" and its bound pattern. The user's text is literal: "%" and
// "_" in it match themselves.
enum class LikeMode { Contains, StartsWith, Exact };
QString LikeCI(const QString& column);
QString LikePattern(const QString& userText, LikeMode mode = LikeMode::Contains);

// The live lines of `spec` a document holds, as a derived table "(...) l" of the columns: its
// own lines (IDpz the document) and those that name it as their document (IDwz), each part read
// by its own index; the values are appended to params. Most lines belong to no such document:
// SQLite's statistics then have a document's ID stand for most of the lines and it would read
// every line for "IDwz = ? OR IDpz = ?", so it is told that a document holds few.
QString DocumentLinesSql(const QString& columns, const QString& documentId, QVariantList& params,
                         int tag = 0);

// Condition true when the column holds only digits (at least one), on every engine.
QString DigitsOnly(const QString& column, int tag = 0);
// The expression cast to a whole number.
QString CastBigInt(const QString& expr, int tag = 0);
// Text concatenation of the expressions.
QString Concat(const QStringList& exprs, int tag = 0);

// Test hook, called before every statement (ExecSql, OpenQuery and what builds on them, each
// commit) with the statement's number since the hook was set; answering true makes the statement
// fail as if the database had refused it. Statements run by the hook itself are not counted.
// An empty hook (the default) disarms it.
void SetStatementHook(std::function<bool(int n)> hook);

// One transaction on a connection, rolled back unless committed. Nested guards join the outer
// transaction: only the outermost commits; a nested guard left without commit dooms the whole.
class Transaction {
public:
    explicit Transaction(int tag = 0);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    bool Started() const { return started_; }
    // Answers false (error in LastExecError) when the commit failed or the work was doomed.
    bool Commit();
    void Rollback();

private:
    int tag_;
    bool started_ = false, done_ = false, outer_ = false;
};

}  // namespace trovela
