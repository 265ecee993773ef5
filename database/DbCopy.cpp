/*
 * Copies one firm's rows between two open database connections and checks the counts as it goes.
 * CopyFirmData makes the target tables, reads which tables and columns really exist on both sides,
 * opens a transaction on each connection and then drives a Copier through the firm's row, its own
 * tables and the shared exchange rates. The Copier carries the error, the cancel flag and the
 * table position between steps; its methods answer false on failure, and one lambda turns that
 * into a rollback of both sides. Creating tables has to come before the transactions, and reading
 * the live schema after the creation.
 */
#include "database/DbCopy.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>

#include "core/Db.h"
#include "core/Globals.h"
#include "database/Ddl.h"
#include "database/FirmSetup.h"
#include "database/LiveSchema.h"
#include "database/Schema.h"

namespace trovela {

namespace {

QString ErrorOf(const QSqlQuery& q) {
    QString t = q.lastError().text().trimmed();
    if (t.isEmpty()) t = q.lastError().databaseText().trimmed();
    return t;
}

// A value read from the source as the target's column of the schema type takes it; NULL stays
// NULL of that type.
QVariant Converted(const QVariant& v, ColType type) {
    // An invalid value stands for NULL.
    switch (type) {
        case ColType::Text:
        case ColType::Memo:
            if (v.isNull()) return QVariant(QMetaType::fromType<QString>());
            // Text that a driver delivers as bytes is decoded as UTF-8.
            if (v.typeId() == QMetaType::QByteArray) return QString::fromUtf8(v.toByteArray());
            return v.toString();
        case ColType::Int: {
            if (v.isNull()) return QVariant(QMetaType::fromType<qlonglong>());
            bool ok = false;
            const qlonglong i = v.toLongLong(&ok);
            if (ok) return i;
            // Reached when the value does not parse as a whole number: the text "12.6" goes
            // through 12.6 and becomes 13, and text that is no number at all becomes 0.
            return qlonglong(std::llround(v.toDouble()));
        }
        case ColType::Float:
            if (v.isNull()) return QVariant(QMetaType::fromType<double>());
            return v.toDouble();
    }
    return v;
}

// One ordered list feeds both the SELECT and the INSERT, so position i means the same column on
// both sides even where the dialects spell its name differently.
struct Columns {
    QList<ColumnDef> defs;
    QString Select(SqlDialect d) const {
        QStringList n;
        for (const ColumnDef& c : defs) n << DdlName(c.name, d);
        return n.join(", ");
    }
};

// Keeps the schema's column order, whatever the order in either database. With ID, A and B in the
// schema and B absent from the source, the result is ID, A, and the target fills B with its
// default or NULL. Both table pointers must be non-null.
Columns CommonColumns(const TableDef& def, const LiveTable* a, const LiveTable* b) {
    Columns c;
    for (const ColumnDef& col : def.columns)
        if (a->Column(col.name) && b->Column(col.name)) c.defs << col;
    return c;
}

// Works inside transactions that its user has opened and never commits or rolls back itself. Any
// method that answers false has set the error text first.
class Copier {
  public:
    Copier(int sourceTag, int targetTag, const DbCopyProgress& progress)
        : src_(DbOfTag(sourceTag)),
          dst_(DbOfTag(targetTag)),
          sd_(DialectOfTag(sourceTag)),
          td_(DialectOfTag(targetTag)),
          progress_(progress) {}

    QString error;
    bool cancelled = false;
    // Maintained by CopyFirmData and merely passed on by Tick. With 30 per-firm tables the count
    // is 32: firmy has index 0, the firm's tables 1 to 30, and kursy 31.
    int tableIndex = 0, tableCount = 0;

    // The condition is appended directly to the table name, so it must be empty or begin with a
    // space. Table names cannot be bound and become part of the SQL text; values belong in the
    // parameters.
    bool Count(QSqlDatabase& db, const QString& table, const QString& where,
               const QVariantList& params, qint64* n) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.prepare("SELECT COUNT(*) FROM " + table + where)) return Fail(q);
        for (const QVariant& p : params) q.addBindValue(p);
        if (!q.exec() || !q.next()) return Fail(q);
        *n = q.value(0).toLongLong();
        return true;
    }
    bool CountSource(const QString& table, const QString& where, const QVariantList& params,
                     qint64* n) {
        return Count(src_, table, where, params, n);
    }
    bool CountTarget(const QString& table, const QString& where, const QVariantList& params,
                     qint64* n) {
        return Count(dst_, table, where, params, n);
    }

    bool ExecTarget(const QString& sql, const QVariantList& params) {
        QSqlQuery q(dst_);
        if (!q.prepare(sql)) return Fail(q);
        for (const QVariant& p : params) q.addBindValue(p);
        if (!q.exec()) return Fail(q);
        return true;
    }

    // Copies the rows of the source table that match the condition; `skipKeys` leaves out rows
    // whose first column is among them. Answers the rows written in *rows.
    bool CopyRows(const QString& label, const QString& table, const Columns& cols,
                  const QString& where, const QVariantList& params, const QSet<QString>& skipKeys,
                  qint64* rows) {
        *rows = 0;
        QSqlQuery read(src_);
        // Rows are visited once in order, so the driver need not keep the whole result for moving
        // backwards. This has to be set before the query runs.
        read.setForwardOnly(true);
        if (!read.prepare("SELECT " + cols.Select(sd_) + " FROM " + table + where))
            return Fail(read);
        for (const QVariant& p : params) read.addBindValue(p);
        if (!read.exec()) return Fail(read);
        QStringList marks;
        for (int i = 0; i < cols.defs.size(); ++i) marks << "?";
        QSqlQuery write(dst_);
        // Prepared once and executed again for each row with fresh values bound by position.
        if (!write.prepare("INSERT INTO " + table + " (" + cols.Select(td_) + ") VALUES (" +
                           marks.join(", ") + ")"))
            return Fail(write);
        const int n = int(cols.defs.size());
        while (read.next()) {
            // The key is compared as text, since the set holds text, and is taken from column 0,
            // so a caller passing keys must make the key column the first one.
            if (!skipKeys.isEmpty() &&
                skipKeys.contains(Converted(read.value(0), ColType::Text).toString()))
                continue;
            // NULL asked of the query itself: some drivers give a NULL long text as an empty one.
            for (int i = 0; i < n; ++i)
                write.bindValue(
                    i, Converted(read.isNull(i) ? QVariant() : read.value(i), cols.defs[i].type));
            if (!write.exec()) {
                error = label + ": " + ErrorOf(write);
                return false;
            }
            // Skipped rows are not counted. Progress is reported after every 1000 rows written and
            // once at the end: 2500 rows give calls at 1000, 2000 and 2500, and an empty table
            // gives one call with 0.
            ++*rows;
            if (*rows % 1000 == 0 && !Tick(label, *rows)) return false;
        }
        // next() answers false at the end of the data and also when reading breaks off; without
        // this test a broken read would pass for a shorter table.
        if (read.lastError().isValid() && read.lastError().type() != QSqlError::NoError)
            return Fail(read);
        return Tick(label, *rows);
    }

    // The only place where a cancel is noticed, so a cancel takes effect at the next report and
    // not in the middle of a batch. Without a callback the copy simply goes on.
    bool Tick(const QString& label, qint64 rows) {
        if (progress_ && !progress_(label, rows, tableIndex, tableCount)) {
            cancelled = true;
            error = "Przerwano kopiowanie";
            return false;
        }
        return true;
    }

  private:
    // Answers false so that callers can return it directly, and guarantees a non-empty message
    // even when the driver supplies none.
    bool Fail(const QSqlQuery& q) {
        error = ErrorOf(q);
        if (error.isEmpty()) error = "Błąd bazy danych";
        return false;
    }
    QSqlDatabase src_, dst_;
    SqlDialect sd_, td_;
    // Held by reference, so the caller's callback must outlive the Copier.
    const DbCopyProgress& progress_;
};

}  // namespace

qint64 DbCopyResult::Rows() const {
    qint64 n = 0;
    for (const TableCopy& t : tables) n += t.rows;
    return n;
}

// Aliases differing only in letter case or outer spaces collapse into one entry, and those
// FirmPrefixProblem objects to are left out. A failed query also gives an empty list, so the
// result alone does not tell it from a database without firms.
QStringList FirmPrefixesOf(int tag) {
    QStringList out;
    TDataSet ds(tag);
    if (!OpenQuery(ds, "SELECT Alias FROM firmy ORDER BY Alias")) return out;
    for (; !ds.Eof(); ds.Next()) {
        const QString p = ds.Str("Alias").trimmed().toLower();
        if (FirmPrefixProblem(p).isEmpty() && !out.contains(p)) out << p;
    }
    return out;
}

DbCopyResult CopyFirmData(const QString& prefixIn, int sourceTag, int targetTag,
                          const DbCopyProgress& progress) {
    DbCopyResult r;
    const QString prefix = prefixIn.trimmed().toLower();
    // The prefix becomes part of table names in SQL text, where binding is impossible, so it is
    // checked before anything is built from it.
    if (const QString why = FirmPrefixProblem(prefix); !why.isEmpty()) {
        r.error = why;
        return r;
    }
    // Exactly one side must be tag 2, as the other tags count as the same side here: 0 and 2 pass,
    // while 0 and 1 or 2 and 2 are refused.
    if ((sourceTag == 2) == (targetTag == 2)) {
        r.error = "Baza źródłowa i docelowa muszą być różne";
        return r;
    }
    if (!DbOfTag(sourceTag).isOpen() || !DbOfTag(targetTag).isOpen()) {
        r.error = "Brak połączenia z bazą danych";
        return r;
    }
    // The target's tables from the schema, before its transaction (some engines commit DDL at
    // once); what exists is kept.
    if (!CreateFirmTables(prefix, targetTag)) {
        r.error = "Nie można utworzyć tabel w bazie docelowej: " + LastExecError;
        return r;
    }
    QStringList names{"firmy", "kursy"};
    for (const TableDef* t : FirmTables()) names << PhysicalTableName(*t, prefix);
    // Read after the tables were created, so the target's picture includes the new ones. The later
    // steps choose tables and columns from these two pictures and do not ask the databases again.
    LiveSchema ls, lt;
    if (!ls.Read(sourceTag, names) || !lt.Read(targetTag, names)) {
        r.error = LastExecError;
        return r;
    }
    if (!ls.HasTable("firmy")) {
        r.error = "Baza źródłowa nie zawiera listy firm";
        return r;
    }

    // One snapshot of the source where the engine gives one.
    if (DialectOfTag(sourceTag) == SqlDialect::MySql)
        ExecSql("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ", {}, sourceTag);
    // On MySQL the isolation level set just above applies to the next transaction only, so nothing
    // may come between them. Counting and reading then see the same rows even while others write
    // to the source.
    Transaction read(sourceTag);
    Transaction tx(targetTag);
    if (!read.Started() || !tx.Started()) {
        r.error = LastExecError;
        return r;
    }
    Copier c(sourceTag, targetTag, progress);
    const QList<const TableDef*> tables = FirmTables();
    c.tableCount = int(tables.size()) + 2;

    // Every failure after this point until the commit leaves through here. The table list is
    // cleared because the rollback undoes the rows it would report.
    auto fail = [&]() {
        r.error = c.error;
        r.cancelled = c.cancelled;
        r.tables.clear();
        tx.Rollback();
        read.Rollback();
        return r;
    };

    // The firm's row of the list of firms.
    {
        const TableDef* def = FindTable("firmy");
        const Columns cols = CommonColumns(*def, ls.Table("firmy"), lt.Table("firmy"));
        const QString where = " WHERE LOWER(Alias) = ?";
        qint64 inSource = 0, rows = 0, inTarget = 0;
        if (!c.CountSource("firmy", where, {prefix}, &inSource)) return fail();
        // A firm missing from the source stops the copy before anything is deleted in the target.
        if (inSource == 0) {
            c.error = "W bazie źródłowej nie ma firmy " + prefix;
            return fail();
        }
        if (!c.ExecTarget("DELETE FROM firmy" + where, {prefix}) ||
            !c.CopyRows("firmy", "firmy", cols, where, {prefix}, {}, &rows) ||
            !c.CountTarget("firmy", where, {prefix}, &inTarget))
            return fail();
        // Three numbers must agree: rows counted in the source, rows written, and rows found in
        // the target afterwards. The last one also shows rows that an INSERT accepted but the
        // table does not hold.
        if (rows != inSource || inTarget != inSource) {
            c.error = QString("firmy: skopiowano %1 z %2 wierszy").arg(inTarget).arg(inSource);
            return fail();
        }
        r.tables << TableCopy{"firmy", rows};
    }

    // The per-firm tables, each replaced as a whole.
    for (const TableDef* def : tables) {
        ++c.tableIndex;
        const QString phys = PhysicalTableName(*def, prefix);
        // Null when the source database lacks this table, for instance because its schema is
        // older. The target's table is then still emptied and listed with 0 rows, so no old rows
        // of the target survive.
        const LiveTable* st = ls.Table(phys);
        const LiveTable* tt = lt.Table(phys);
        if (!tt) {
            c.error = "Brak tabeli " + phys + " w bazie docelowej";
            return fail();
        }
        // No condition is needed, as the prefix in the physical name makes the whole table this
        // firm's.
        if (!c.ExecTarget("DELETE FROM " + phys, {})) return fail();
        qint64 rows = 0;
        if (st) {
            qint64 inSource = 0, inTarget = 0;
            if (!c.CountSource(phys, {}, {}, &inSource) ||
                !c.CopyRows(def->name, phys, CommonColumns(*def, st, tt), {}, {}, {}, &rows) ||
                !c.CountTarget(phys, {}, {}, &inTarget))
                return fail();
            if (rows != inSource || inTarget != inSource) {
                c.error = QString("%1: skopiowano %2 z %3 wierszy")
                              .arg(def->name)
                              .arg(inTarget)
                              .arg(inSource);
                return fail();
            }
        }
        r.tables << TableCopy{def->name, rows};
    }

    // Exchange rates the target does not have yet.
    ++c.tableIndex;
    // The rates are not tied to the firm's prefix, so the target's rows stay and win over source
    // rows with the same ID. When either side lacks the table the step is passed over and does not
    // appear in the result.
    if (ls.HasTable("kursy") && lt.HasTable("kursy")) {
        QSet<QString> have;
        {
            // The inner block ends the dataset before the INSERTs into the same table begin.
            TDataSet ds(targetTag);
            if (!OpenQuery(ds, "SELECT ID FROM kursy")) {
                c.error = LastExecError;
                return fail();
            }
            for (; !ds.Eof(); ds.Next()) have.insert(ds.Str("ID"));
        }
        const TableDef* def = FindTable("kursy");
        Columns cols = CommonColumns(*def, ls.Table("kursy"), lt.Table("kursy"));
        qint64 rows = 0;
        // CopyRows matches the skipped keys against the first selected column, so any other column
        // in front would compare the wrong values. An empty column list is caught here as well.
        if (cols.defs.isEmpty() || cols.defs.first().name.compare("ID", Qt::CaseInsensitive) != 0) {
            c.error = "kursy: brak kolumny ID";
            return fail();
        }
        if (!c.CopyRows("kursy", "kursy", cols, {}, {}, have.isEmpty() ? QSet<QString>{} : have,
                        &rows))
            return fail();
        // Only the added rates are counted: with 100 in the source and 90 of them already known,
        // this is 10. For the same reason the source and target counts are not compared here.
        r.tables << TableCopy{"kursy", rows};
    }

    // The error comes from the commit and not from the Copier, so the shared failure lambda does
    // not fit here.
    if (!tx.Commit()) {
        r.error = LastExecError;
        r.tables.clear();
        read.Rollback();
        return r;
    }
    // Nothing was written to the source, so the rollback merely ends its snapshot.
    read.Rollback();
    r.ok = true;
    return r;
}

}  // namespace trovela
