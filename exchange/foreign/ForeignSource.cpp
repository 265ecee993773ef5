/*
 * Carries an import's data from the second connection to the firm's tables. ReadSourceTable loads
 * a table into memory, LoadForeignKeys finds which target rows exist, WriteForeignPlans uses those
 * keys to choose between insert and update, and FinishForeignImport commits. The caller opens the
 * transaction and passes the same key map and outcome along. A progress callback that returns
 * false cancels the run at the next step.
 */
#include "exchange/foreign/ForeignSource.h"

#include <QFile>
#include <cstdio>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "core/CodePages.h"
#include "core/Globals.h"
#include "core/ColumnBounds.h"
#include "core/Kontrol.h"
#include "core/Values.h"
#include "exchange/import/CardImport.h"

namespace trovela {

bool ReadSourceTable(const QString& table, ForeignTable* out, QString* error, const QString& where,
                     const QString& orderBy) {
    *out = {};
    out->name = table;
    // Table and column names can't be bound as parameters and go into the SQL text, so they must
    // be plain identifiers.
    if (!IsSafeIdentifier(table, 64) || (!orderBy.isEmpty() && !IsSafeIdentifier(orderBy, 64))) {
        if (error) *error = "Niepoprawna nazwa tabeli " + table;
        return false;
    }
    QSqlDatabase db = DbOfTag(2);
    if (!db.isOpen()) {
        if (error) *error = "nie połączono";
        return false;
    }
    QSqlQuery q(db);
    q.setForwardOnly(true);
    QString sql = "SELECT * FROM " + table;
    if (!where.isEmpty()) sql += " WHERE " + where;
    if (!orderBy.isEmpty()) sql += " ORDER BY " + orderBy;
    if (!q.exec(sql)) {
        if (error) *error = "Nie można odczytać tabeli " + table + ": " + q.lastError().text();
        return false;
    }
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i) out->columns << rec.fieldName(i);
    int n = 0;
    while (q.next()) {
        QVariantList row;
        row.reserve(rec.count());
        for (int i = 0; i < rec.count(); ++i) row << q.value(i);
        out->rows << row;
        // Rows are numbered from 1 in the order read; messages name a row by this number.
        out->numbers << ++n;
    }
    // A read broken off after some rows is no whole table.
    if (q.lastError().isValid()) {
        if (error) *error = "Nie można odczytać tabeli " + table + ": " + q.lastError().text();
        *out = {};
        out->name = table;
        return false;
    }
    return true;
}

// Lets a caller tell a table that is absent from one that is there but failed to read. A closed
// connection counts as absent.
bool SourceHoldsTable(const QString& table) {
    const QSqlDatabase db = DbOfTag(2);
    if (!db.isOpen()) return false;
    for (const QString& name : db.tables(QSql::AllTables))
        if (name.compare(table, Qt::CaseInsensitive) == 0) return true;
    return false;
}

double MoneyTextToFloat(const QVariant& value) {
    if (value.isNull()) return 0;
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Int ||
        value.typeId() == QMetaType::LongLong)
        return value.toDouble();
    QString t = value.toString();
    // Strips the letters of "zł", so "12,50 zł" leaves "12,50" for VariantToFloat.
    t.remove(u'z').remove(QChar(0x0142));
    return VariantToFloat(t.trimmed());
}

bool LoadForeignKeys(const QString& sql, const QVariantList& params,
                     const std::function<QString(const TDataSet&)>& keyOf, ForeignKeys* keys,
                     QString* error) {
    TDataSet ds;
    if (!OpenQuery(ds, sql, params)) {
        if (error) *error = LastExecError;
        return false;
    }
    for (; !ds.Eof(); ds.Next()) {
        const QString key = keyOf(ds);
        // The query must select the row's ID as its first column. When several rows share a key,
        // the first one read keeps it, so the order of the query decides.
        if (!keys->contains(key)) keys->insert(key, ds.Field(0).toString());
    }
    if (ds.Failed()) {
        if (error) *error = LastExecError;
        return false;
    }
    return true;
}

bool ForeignStep(const ForeignProgress& progress, int done, int total, int from, int to) {
    if (!progress) return true;
    // Maps done/total onto from..to, rounding down: 200 of 800 between 10 and 32 gives 10 + 5 =
    // 15. The product is taken in 64 bits so large tables can't overflow it; an empty total goes
    // straight to the end.
    const int percent = total > 0 ? from + int((qint64(to - from) * done) / total) : to;
    return progress(percent);
}

CardImportOutcome ForeignCancelled() {
    // A new outcome, so counts gathered before the cancel are not reported as written.
    CardImportOutcome out;
    out.cancelled = true;
    out.error = "Przerwano import; nie zapisano żadnej pozycji";
    return out;
}

bool EnsureForeignDictionaryEntries(const QString& kind, const QSet<QString>& values,
                                    QString* error) {
    for (const QString& v : values) {
        // Blank values get no entry. Without Fkontrol nothing is added and the call still
        // succeeds.
        if (v.trimmed().isEmpty() || !Fkontrol) continue;
        if (!Fkontrol->EnsureDictionaryEntry(kind, v)) {
            *error = LastExecError;
            return false;
        }
    }
    return true;
}

CardImportOutcome FinishForeignImport(Transaction& tx, CardImportOutcome out,
                                      const ForeignProgress& progress) {
    // The 100 percent step comes before the commit, as this is the last moment a cancel can still
    // keep the data unwritten.
    if (!ForeignStep(progress, 1, 1, 0, 100)) return ForeignCancelled();
    if (!tx.Commit()) {
        out.error = "Wystąpił błąd " + LastExecError + "\nNie zapisano żadnej pozycji";
        return out;
    }
    out.ok = true;
    return out;
}

bool WriteForeignPlans(const QString& table, const QList<ForeignPlan>& plans, ForeignKeys& keys,
                       const QString& idColumn, CardImportOutcome* out,
                       const ForeignProgress& progress, int from, int to) {
    for (int i = 0; i < plans.size(); ++i) {
        // Asks at the first row and then every 200 rows, which bounds how long a cancel waits.
        if (i % 200 == 0 && !ForeignStep(progress, i, int(plans.size()), from, to)) {
            *out = ForeignCancelled();
            return false;
        }
        const ForeignPlan& p = plans[i];
        const auto found = keys.constFind(p.key);
        bool ok;
        if (found == keys.constEnd()) {
            ok = InsertRow(table, p.insert) == 1;
            QString id;
            for (const auto& [column, value] : p.insert)
                if (column.compare(idColumn, Qt::CaseInsensitive) == 0) id = value.toString();
            // Remembers the new row, so a later plan with the same key updates it instead of
            // inserting a second one.
            keys.insert(p.key, id);
            ++out->inserted;
        } else {
            // An update with no columns counts as done. Otherwise exactly one row must change, so
            // a row gone since the keys were loaded stops the import.
            ok = p.update.isEmpty() ||
                 UpdateRows(table, p.update, idColumn + " = ?", {found.value()}) == 1;
            ++out->updated;
        }
        if (!ok) {
            out->error = "Wystąpił błąd, wiersz " + QString::number(p.number) + ": " + LastExecError +
                         "\nNie zapisano żadnej pozycji";
            return false;
        }
    }
    return true;
}

}  // namespace trovela
