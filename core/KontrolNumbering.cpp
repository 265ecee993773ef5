// Document numbering: templates, the families' settings, the next number of a register and the
// locked transaction that numbers and writes documents safely between workstations.
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <algorithm>

#include "core/DbLocks.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/Texts.h"

namespace trovela {

namespace {

QString ErrorText(const QSqlError& e) { return DatabaseErrorText(e); }

// Replaces the first occurrence only, as the templates have always been filled.
void ReplaceOnce(QString& s, const QString& token, const QString& value) {
    const int at = s.indexOf(token);
    if (at >= 0) s.replace(at, token.size(), value);
}

// Errors after which the whole transaction is worth running again: another workstation's update
// of the same row (Firebird), a deadlock, a lock that could not be had in time.
bool IsRetryable(const QString& error) {
    static const char* const marks[] = {"update conflicts with concurrent update",
                                        "deadlock",
                                        "lock conflict",
                                        "lock wait timeout",
                                        "try restarting transaction",
                                        "database is locked",
                                        "concurrent transaction"};
    for (const char* m : marks)
        if (error.contains(QLatin1String(m), Qt::CaseInsensitive)) return true;
    return false;
}

// Firebird answers every contended counter with an update conflict once the other workstation
// commits, so a busy register needs more than a few attempts; the pauses grow and are random so
// that the workstations fall out of step.
// A unique key refused the row: another workstation made it first.
bool IsDuplicateKey(const QString& error) {
    static const char* const marks[] = {"violation of PRIMARY or UNIQUE KEY", "duplicate",
                                        "unique constraint", "UNIQUE KEY"};
    for (const char* m : marks)
        if (error.contains(QLatin1String(m), Qt::CaseInsensitive)) return true;
    return false;
}

constexpr int kMaxAttempts = 30;
void PauseBeforeAttempt(int attempt) {
    QThread::msleep(QRandomGenerator::global()->bounded(5, 20 + 15 * std::min(attempt, 20)));
}

}  // namespace

// ---- templates and families --------------------------------------------------------------------

QString FillNumberTemplate(const QString& pattern, const QString& rej, const QString& nr,
                           const QString& month, const QString& year) {
    QString s = pattern;
    ReplaceOnce(s, "<REJ>", rej);
    ReplaceOnce(s, "<NR>", nr);
    for (int width = 2; width <= 6; ++width)
        ReplaceOnce(s, QString("<NR%1>").arg(width), PadZeros(nr, width));
    ReplaceOnce(s, "<ROK>", year);
    ReplaceOnce(s, "<R>", year.right(2));
    ReplaceOnce(s, "<MC>", month);
    if (s.endsWith('/') || s.endsWith('\\')) s.chop(1);
    return s;
}

NumberingFamily FamilyNumbering(const QString& family) {
    struct Def {
        const char* family;
        const char* period;
        const char* defaultPeriod;
        const char* pattern;
        const char* defaultPattern;
    };
    static const Def defs[] = {
        {"SP", "UKREJ", "M", "REJESTR", "<REJ>/<NR>/<ROK>/<MC>"},
        {"ZA", "UKREJZ", "R", "REJESTRZ", "<REJ>/<NR>/<ROK>"},
        {"OF", "UKREJO", "R", "REJESTRO", "<REJ>/<NR>/<ROK>"},
        {"ZS", "UKREJZA", "R", "REJESTRZA", "<REJ>/<NR>/<ROK>"},
        {"ZZ", "UKREJZA", "R", "REJESTRZA", "<REJ>/<NR>/<ROK>"},
        {"KP", "UKREJKP", "R", "REJESTRKP", "<REJ>/<NR>/<ROK>"},
    };
    NumberingFamily f;
    const QString fam = family.trimmed().toUpper();
    if (fam == "WY") {
        f.monthly = false;
        f.pattern = "<REJ>/<NR>/<ROK>";
        return f;
    }
    const Def* d = &defs[0];
    for (const Def& x : defs)
        if (fam == QLatin1String(x.family)) d = &x;
    f.monthly = Settings().Text(d->period, d->defaultPeriod).trimmed().toUpper() == "M";
    f.pattern = Settings().Text(d->pattern).trimmed();
    if (f.pattern.isEmpty()) f.pattern = QString::fromLatin1(d->defaultPattern);
    return f;
}

// ---- runners -----------------------------------------------------------------------------------

bool StatementRunner::Insert(const QString& table, const Row& values) {
    QStringList cols, marks;
    QVariantList params;
    for (const auto& [c, v] : values) {
        cols << c;
        marks << "?";
        params << v;
    }
    if (cols.isEmpty()) return false;
    return Exec("INSERT INTO " + Table(table) + " (" + cols.join(", ") + ") VALUES (" +
                    marks.join(", ") + ")",
                params);
}

SessionRunner::~SessionRunner() = default;

SqlDialect SessionRunner::Dialect() const { return DialectOfTag(tag_); }

QString SessionRunner::Table(const QString& name) const { return Tab(name); }

bool SessionRunner::Begin() {
    tx_ = std::make_unique<Transaction>(tag_);
    if (!tx_->Started()) {
        tx_.reset();
        return false;
    }
    return true;
}

bool SessionRunner::Commit() {
    if (!tx_) return false;
    const bool ok = tx_->Commit();
    tx_.reset();
    return ok;
}

void SessionRunner::Rollback() {
    if (!tx_) return;
    tx_->Rollback();
    tx_.reset();
}

bool SessionRunner::Exec(const QString& sql, const QVariantList& params, int* rows) {
    const bool ok = ExecSql(sql, params, tag_) == 1;
    if (rows) *rows = ok ? LastRowsAffected() : -1;
    return ok;
}

bool SessionRunner::Value(const QString& sql, const QVariantList& params, QVariant* value) {
    TDataSet ds(tag_);
    if (!OpenQuery(ds, sql, params)) return false;
    *value = ds.Eof() ? QVariant() : ds.Field(0);
    return true;
}

QString SessionRunner::Error() const { return LastExecError; }

ConnectionRunner::ConnectionRunner(QSqlDatabase db, SqlDialect dialect, QString prefix)
    : db_(std::move(db)), dialect_(dialect), prefix_(std::move(prefix)) {}

QString ConnectionRunner::Table(const QString& name) const {
    if (IsSharedTable(name)) return name;
    return prefix_ + name;
}

bool ConnectionRunner::Begin() {
    if (!BeginTransaction(db_, dialect_, &error_)) return false;
    inTx_ = true;
    return true;
}

bool ConnectionRunner::Commit() {
    if (!inTx_) return false;
    inTx_ = false;
    if (!db_.commit()) {
        error_ = ErrorText(db_.lastError());
        db_.rollback();
        return false;
    }
    return true;
}

void ConnectionRunner::Rollback() {
    if (!inTx_) return;
    inTx_ = false;
    db_.rollback();
}

bool ConnectionRunner::Exec(const QString& sql, const QVariantList& params, int* rows) {
    QSqlQuery q(db_);
    if (!q.prepare(RewriteTopClause(sql, dialect_))) {
        error_ = ErrorText(q.lastError());
        if (rows) *rows = -1;
        return false;
    }
    for (const QVariant& p : params)
        q.addBindValue(p.isValid() ? p : QVariant(QMetaType::fromType<QString>()));
    if (!q.exec()) {
        error_ = ErrorText(q.lastError());
        if (rows) *rows = -1;
        return false;
    }
    if (rows) *rows = q.numRowsAffected();
    error_.clear();
    return true;
}

bool ConnectionRunner::Value(const QString& sql, const QVariantList& params, QVariant* value) {
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    if (!q.prepare(RewriteTopClause(sql, dialect_))) {
        error_ = ErrorText(q.lastError());
        return false;
    }
    for (const QVariant& p : params)
        q.addBindValue(p.isValid() ? p : QVariant(QMetaType::fromType<QString>()));
    if (!q.exec()) {
        error_ = ErrorText(q.lastError());
        return false;
    }
    *value = q.next() ? q.value(0) : QVariant();
    error_.clear();
    return true;
}

// ---- next number -------------------------------------------------------------------------------

DocumentNumber ComputeNextNumber(StatementRunner& run, const QString& table, const QString& rej,
                                 const QDate& date, const QString& family) {
    const NumberingFamily fam = FamilyNumbering(family);
    DocumentNumber n;
    n.Rej = rej;
    n.Rok = date.toString("yyyy");
    n.Mc = date.toString("MM");
    if (!IsSafeIdentifier(table)) return n;  // Nr 0: no such register table
    QString sql = "SELECT TOP 1 Nr FROM " + run.Table(table) + " WHERE Rej = ? AND Rok = ?";
    QVariantList params{rej, n.Rok};
    if (fam.monthly) {
        sql += " AND Mc = ?";
        params << n.Mc;
    }
    // A cancelled document keeps its number: only drafts are passed by.
    sql += " AND Akt <> ? ORDER BY Nr DESC";
    params << QString("$");
    QVariant top;
    if (!run.Value(sql, params, &top)) return n;  // Nr 0: the query failed
    n.Nr = (top.isValid() && !top.isNull() ? int(top.toLongLong()) : 0) + 1;
    n.NrR = FillNumberTemplate(fam.pattern, rej, QString::number(n.Nr), n.Mc, n.Rok);
    return n;
}

QString NumberLockKey(const QString& table, const QString& rej, const QString& rok,
                      const QString& mc) {
    return table.toLower() + "." + rej + "." + rok + mc;
}

QString NumberLockId(const QString& key) { return kNumberLockPole + "." + key; }

namespace {

// Makes the missing counter row of the key inside the running transaction, so that it works the
// same inside a caller's own transaction. The statement leaves a row made meanwhile by another
// workstation alone where the engine can say so (a concurrent first number waits for the other's
// commit there); elsewhere a row made meanwhile fails the insert on its key and the transaction
// is run again.
bool CreateLockRow(StatementRunner& run, const QString& key) {
    const QString id = NumberLockId(key);
    const QString columns = " (ID, Pole, Pole2, Nazw, N2, Akt, Anul, Wers, UZ) VALUES "
                            "(?, ?, ?, ?, ?, ?, ?, ?, ?)";
    const QVariantList values{id, kNumberLockPole, key.left(50), QString("Numeracja"), 0.0,
                              QString("N"), QString("T"), 0, QString("")};
    switch (run.Dialect()) {
        case SqlDialect::SQLite:
            return run.Exec("INSERT OR IGNORE INTO " + run.Table("defs") + columns, values);
        case SqlDialect::MySql:
            return run.Exec("INSERT IGNORE INTO " + run.Table("defs") + columns, values);
        default: {
            QVariant n;
            if (!run.Value("SELECT COUNT(*) FROM " + run.Table("defs") + " WHERE ID = ?", {id},
                           &n))
                return false;
            return n.toLongLong() > 0 || run.Exec("INSERT INTO " + run.Table("defs") + columns, values);
        }
    }
}

// Whether a failed attempt may be run again: only when the transaction was this routine's own.
// Inside a caller's transaction the failure has already doomed the caller's work, and nothing
// more may be written in it.
bool MayRunAgain(StatementRunner& run) {
    auto* session = dynamic_cast<SessionRunner*>(&run);
    if (!session) return true;
    Transaction probe(session->tag());
    return probe.Commit();
}

}  // namespace

namespace {

// One transaction whose first statements take the lock rows of the keys, then the body; run again
// after a conflict with another workstation. The body fills result.numbers when it numbers.
NumberedSave RunUnderLockRows(StatementRunner& run, QStringList keys,
                              const std::function<bool(NumberedSave&, QString&)>& body) {
    NumberedSave result;
    // The lock rows in a fixed order, so that two workstations never wait on each other.
    keys.removeDuplicates();
    std::sort(keys.begin(), keys.end());

    for (int attempt = 1; attempt <= kMaxAttempts; ++attempt) {
        result.attempts = attempt;
        result.numbers.clear();
        QString error;
        bool ok = run.Begin();
        if (!ok) {
            error = run.Error();
            if (attempt < kMaxAttempts && IsRetryable(error) && MayRunAgain(run)) {
                PauseBeforeAttempt(attempt);
                continue;
            }
            result.error = error.isEmpty() ? QString("Nie można rozpocząć transakcji") : error;
            return result;
        }
        // The locks: the transaction's first statements. The register's first number of the
        // period makes its counter row first, in the same transaction.
        bool retryable = false;
        for (const QString& key : keys) {
            const QString sql =
                "UPDATE " + run.Table("defs") + " SET N2 = COALESCE(N2, 0) + 1 WHERE ID = ?";
            int rows = -1;
            ok = run.Exec(sql, {NumberLockId(key)}, &rows);
            if (ok && rows == 0) {
                ok = CreateLockRow(run, key);
                // Only the engines that check before they insert can collide with another
                // workstation making the same row; any other failure is the answer.
                retryable = !ok && run.Dialect() != SqlDialect::SQLite &&
                            run.Dialect() != SqlDialect::MySql && IsDuplicateKey(run.Error());
                if (ok) ok = run.Exec(sql, {NumberLockId(key)}, &rows);
                if (ok && rows != 1) {
                    ok = false;
                    error = "Nie można utworzyć licznika numeracji " + key;
                    break;
                }
            }
            if (!ok) {
                if (error.isEmpty()) error = run.Error();
                break;
            }
        }
        if (ok) ok = body(result, error);
        if (ok && !run.Commit()) {
            ok = false;
            error = run.Error();
        } else if (!ok) {
            run.Rollback();
        }
        if (ok) {
            result.ok = true;
            result.error.clear();
            return result;
        }
        if (error.isEmpty()) error = "Nie udało się nadać numeru dokumentu";
        if (attempt < kMaxAttempts && (retryable || IsRetryable(error)) && MayRunAgain(run)) {
            PauseBeforeAttempt(attempt);
            continue;
        }
        result.error = error;
        result.numbers.clear();
        return result;
    }
    result.numbers.clear();
    if (result.error.isEmpty()) result.error = "Nie udało się nadać numeru dokumentu";
    return result;
}

}  // namespace

NumberedSave SaveNumberedDocuments(StatementRunner& run, const QList<NumberRequest>& requests,
                                   const NumberedWork& work) {
    // The counter rows of the registers and periods asked for.
    QStringList keys;
    for (const NumberRequest& r : requests) {
        const NumberingFamily fam = FamilyNumbering(r.family);
        keys << NumberLockKey(r.table, r.Rej, r.date.toString("yyyy"),
                              fam.monthly ? r.date.toString("MM") : QString());
    }
    return RunUnderLockRows(run, keys, [&](NumberedSave& result, QString& error) {
        for (const NumberRequest& r : requests) {
            DocumentNumber n = ComputeNextNumber(run, r.table, r.Rej, r.date, r.family);
            if (n.Nr == 0) {
                error = run.Error();
                return false;
            }
            result.numbers << n;
        }
        if (work(result.numbers, run)) return true;
        error = run.Error();
        if (error.isEmpty()) error = LastExecError;
        if (error.isEmpty()) error = "Zmiany wycofano";
        return false;
    });
}

NumberedSave SaveUnderLocks(StatementRunner& run, const QStringList& keys,
                            const std::function<bool(StatementRunner&)>& work) {
    return RunUnderLockRows(run, keys, [&](NumberedSave&, QString& error) {
        if (work(run)) return true;
        error = run.Error();
        if (error.isEmpty()) error = LastExecError;
        if (error.isEmpty()) error = "Zmiany wycofano";
        return false;
    });
}

// ---- TFkontrol ---------------------------------------------------------------------------------

QString TFkontrol::FormatFamilyNumber(const QString& family, const QString& rej, const QString& nr,
                                      const QString& month, const QString& year) const {
    return FillNumberTemplate(FamilyNumbering(family).pattern, rej, nr, month, year);
}

QString TFkontrol::FormatDocumentNumber(const QString& rej, const QString& nr, const QString& month,
                                        const QString& year) const {
    return FormatFamilyNumber("SP", rej, nr, month, year);
}

QString TFkontrol::FormatDocumentNumberYearly(const QString& rej, const QString& nr,
                                              const QString& month, const QString& year) const {
    QString pattern = Settings().Text("REJESTR").trimmed();
    if (pattern.isEmpty()) pattern = "<REJ>/<NR>/<ROK>";
    return FillNumberTemplate(pattern, rej, nr, month, year);
}

QString TFkontrol::FormatPurchaseNumber(const QString& rej, const QString& nr, const QString& month,
                                        const QString& year) const {
    return FormatFamilyNumber("ZA", rej, nr, month, year);
}

QString TFkontrol::FormatOfferNumber(const QString& rej, const QString& nr, const QString& month,
                                     const QString& year) const {
    return FormatFamilyNumber("OF", rej, nr, month, year);
}

QString TFkontrol::FormatOrderNumber(const QString& rej, const QString& nr, const QString& month,
                                     const QString& year) const {
    return FormatFamilyNumber("ZS", rej, nr, month, year);
}

QString TFkontrol::FormatPaymentNumber(const QString& rej, const QString& nr, const QString& month,
                                       const QString& year) const {
    return FormatFamilyNumber("KP", rej, nr, month, year);
}

DocumentNumber TFkontrol::NextDocumentNumber(const QString& table, const QString& rej,
                                             const QDate& date, const QString& family, int tag) {
    SessionRunner run(tag);
    const DocumentNumber n = ComputeNextNumber(run, table, rej, date, family);
    DocYear = n.Rok;
    DocMonth = n.Mc;
    DocRegister = n.Rej;
    DocNumber = n.Nr;
    LastDocumentNumber = n.Nr > 0 ? QString::number(n.Nr) : QString();
    return n;
}

NumberedSave TFkontrol::SaveNumberedDocuments(const QList<NumberRequest>& requests,
                                              const NumberedWork& work, int tag) {
    SessionRunner run(tag);
    NumberedSave r = trovela::SaveNumberedDocuments(run, requests, work);
    if (!r.ok) {
        LastExecError = r.error;
    } else if (!r.numbers.isEmpty()) {
        const DocumentNumber& n = r.numbers.first();
        DocYear = n.Rok;
        DocMonth = n.Mc;
        DocRegister = n.Rej;
        DocNumber = n.Nr;
        LastDocumentNumber = QString::number(n.Nr);
    }
    return r;
}

NumberedSave TFkontrol::SaveNumberedDocument(const QString& table, const QString& rej,
                                             const QDate& date, const QString& family,
                                             const std::function<bool(const DocumentNumber&)>& work,
                                             int tag) {
    return SaveNumberedDocuments(
        {{table, rej, date, family}},
        [&](const QList<DocumentNumber>& numbers, StatementRunner&) {
            return work(numbers.first());
        },
        tag);
}

}  // namespace trovela
