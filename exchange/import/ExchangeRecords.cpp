/*
 * Copies rows of the four exchange tables into an exchange file and back. Exporting reads an
 * invoice, its lines, its payer and its goods, streams them to the writer and sets the invoice's
 * Akt to "T". Importing takes one record at a time from the reader, finds its definition by tab,
 * and inserts, overwrites or leaves the row with the record's key. The per-record imports answer
 * -1 for a failure with the message in *error, 0 for a row left alone, 1 for inserted and 2 for
 * overwritten. ExportInvoices and ImportExchangeFile each do their work in a single transaction.
 */
#include "exchange/import/ExchangeRecords.h"

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Values.h"

namespace trovela {

namespace {

// Caps the messages, not the count: with 130 failed records rowErrorCount reaches 130 while
// rowErrors keeps the first 100.
constexpr int MaxListedErrors = 100;

// The column names of the reads of an invoice's records, kept from one invoice to the next.
struct InvoiceColumns {
    // One list per table, because ExchangeRowValues refills a list only when the number of columns
    // differs. A list shared by two tables of equal width would put values under the wrong names.
    QStringList head, lines, client, goods;
};

bool SelectAll(TDataSet& ds, const char* table, const char* where, const QVariantList& params,
               const QString& order = {}) {
    // The table, condition and order become part of the SQL text, so they must come from the code;
    // values from data go through params.
    return OpenQuery(ds, "SELECT * FROM " + Tab(table) + " WHERE " + where + order, params);
}

// The key of the file's record.
QString RecordKey(const ExchangeRecordDef& def, const ExchangeFileRecord& rec, bool attribute) {
    // The window way takes the key from the ZAPIS attribute ID for its records; the card way takes
    // it from a child element, IDF for an invoice and ID for the rest.
    if (attribute) return VariantToStr(rec.attributes.value("ID"));
    return VariantToStr(rec.Element(def.kind == ExchangeRecordKind::Invoice ? "IDF" : "ID"));
}

// Values of the record's elements read the given way, one column once (the first element that
// names it).
Row ReadFields(const ExchangeRecordDef& def, const ExchangeFileRecord& rec, bool window) {
    Row row;
    QStringList seen;
    for (const ExchangeField& f : def.fields) {
        const ExchangeRead how = window ? f.windowRead : f.cardRead;
        if (how == ExchangeRead::None || how == ExchangeRead::Key) continue;
        if (seen.contains(QString(f.column), Qt::CaseInsensitive)) continue;
        seen << f.column;
        // An element absent from the record is read as empty text and still gets its column in the
        // row, for example 0 for an Int. Overwriting therefore resets such columns instead of
        // keeping their old values.
        row.append(Row::value_type{f.column, ExchangeReadValue(rec.Element(f.element), how)});
    }
    return row;
}

int Exists(const ExchangeRecordDef& def, const QString& key, QString* error) {
    const QVariant v = QueryValue("SELECT COUNT(*) FROM " + Tab(def.table) + " WHERE " +
                                      def.keyColumn + " = ?",
                                  {key});
    // COUNT(*) always yields a row, so an invalid value means the query failed, not that the key
    // is absent.
    if (!v.isValid()) {
        *error = LastExecError;
        return -1;
    }
    return v.toLongLong() > 0 ? 1 : 0;
}

// The row helpers refuse a value beyond its column with the column's message.
int Write(const ExchangeRecordDef& def, const QString& key, bool found, Row row, QString* error) {
    if (!found) {
        // ReadFields leaves the key out, so it is added for an insert only; an update uses it just
        // to find the row and never changes it.
        row.prepend({def.keyColumn, key});
        if (InsertRow(def.table, row) != 1) {
            *error = LastExecError;
            return -1;
        }
        return 1;
    }
    if (UpdateRows(def.table, row, QString(def.keyColumn) + " = ?", {key}) != 1) {
        *error = LastExecError;
        return -1;
    }
    return 2;
}

void SetState(Row& row, const char* akt, bool wers) {
    row.append(Row::value_type{"Akt", akt});
    if (wers) row.append(Row::value_type{"Wers", QVariant(0)});
}

}  // namespace

// ---- writing -------------------------------------------------------------------------------

QHash<QString, QVariant> ExchangeRowValues(const TDataSet& ds, QStringList* names) {
    const int n = ds.FieldCount();
    // The names are rebuilt only when the column count changes, starting from an empty list, so a
    // list must stay with one table's SELECT. They are lowercased, which is why callers look up
    // "idt" and "idplat".
    if (names->size() != n) {
        names->clear();
        for (int i = 0; i < n; ++i) *names << ds.FieldName(i).toLower();
    }
    QHash<QString, QVariant> out;
    out.reserve(n);
    for (int i = 0; i < n; ++i) out.insert(names->at(i), ds.Field(i));
    return out;
}

namespace {

// An unknown invoice is no error: it answers true with *found false and writes nothing. After a
// false answer the writer may already hold part of the invoice, so the caller must not commit it.
bool WriteInvoiceRecordsOf(ExchangeFileWriter& writer, const QString& invoiceId, QString* error,
                           bool* found, InvoiceColumns& columns) {
    if (found) *found = false;
    auto fail = [&] {
        if (error) *error = LastExecError;
        return false;
    };
    TDataSet head;
    if (!SelectAll(head, "Fakt", "IDf = ?", {invoiceId})) return fail();
    if (head.Eof()) return true;
    if (found) *found = true;
    const QHash<QString, QVariant> invoice = ExchangeRowValues(head, &columns.head);
    head.Close();
    writer.Record(ExchangeRecord(ExchangeRecordKind::Invoice), invoice);
    // The invoice's values were read before this update, so the record just written carries the
    // Akt from before the export.
    if (UpdateRows("Fakt", {{"Akt", "T"}}, "IDf = ?", {invoiceId}) != 1) return fail();

    QStringList goods;
    TDataSet lines;
    // COALESCE keeps lines whose Anul is null; a bare comparison with null is not true in SQL and
    // would drop them.
    if (!SelectAll(lines, "Faktspec", "IDf = ? AND COALESCE(Anul, '') <> 'T'", {invoiceId},
                   " ORDER BY Poz, ID"))
        return fail();
    const ExchangeRecordDef& lineDef = ExchangeRecord(ExchangeRecordKind::InvoiceLine);
    for (; !lines.Eof(); lines.Next()) {
        const QHash<QString, QVariant> line = ExchangeRowValues(lines, &columns.lines);
        writer.Record(lineDef, line);
        const QString goodsId = VariantToStr(line.value("idt"));
        if (!goodsId.isEmpty()) goods << goodsId;
    }
    // The loop also ends when fetching a row fails; without this check a cut-off list of lines
    // would pass for the whole invoice.
    if (lines.Failed()) return fail();
    lines.Close();

    TDataSet other;
    const QString payer = VariantToStr(invoice.value("idplat"));
    // A payer with no row in kontrah adds no record and does not fail the export.
    if (!SelectAll(other, "kontrah", "ID = ?", {payer})) return fail();
    for (; !other.Eof(); other.Next())
        writer.Record(ExchangeRecord(ExchangeRecordKind::Client), ExchangeRowValues(other, &columns.client));
    if (other.Failed()) return fail();
    other.Close();
    const ExchangeRecordDef& goodsDef = ExchangeRecord(ExchangeRecordKind::Goods);
    for (const QString& id : goods) {
        if (!SelectAll(other, "towar", "ID = ?", {id})) return fail();
        for (; !other.Eof(); other.Next()) writer.Record(goodsDef, ExchangeRowValues(other, &columns.goods));
        if (other.Failed()) return fail();
        other.Close();
    }
    return true;
}

}  // namespace

// Opens no transaction and neither opens nor commits the writer; these are left to the caller.
bool WriteInvoiceRecords(ExchangeFileWriter& writer, const QString& invoiceId, QString* error,
                         bool* found) {
    InvoiceColumns columns;
    return WriteInvoiceRecordsOf(writer, invoiceId, error, found, columns);
}

bool ExportInvoices(const QString& path, const QStringList& invoiceIds, QString* error,
                    int* missing, const std::function<bool(int, int)>& progress) {
    if (missing) *missing = 0;
    ExchangeFileWriter writer;
    if (!writer.Open(path)) {
        if (error) *error = writer.Error();
        return false;
    }
    Transaction tx;
    if (!tx.Started()) {
        if (error) *error = LastExecError;
        return false;
    }
    InvoiceColumns columns;
    for (int i = 0; i < invoiceIds.size(); ++i) {
        bool found = false;
        if (!WriteInvoiceRecordsOf(writer, invoiceIds[i], error, &found, columns)) return false;
        // An invoice not found is counted and the export goes on with the next one.
        if (!found && missing) ++*missing;
        // Reports after the 1st, 201st, 401st invoice and so on, and after the last: 450 invoices
        // give 1, 201, 401 and 450. A cancel is noticed only at these points.
        if (progress && (i % 200 == 0 || i + 1 == invoiceIds.size()) &&
            !progress(i + 1, int(invoiceIds.size()))) {
            if (error) *error = "Przerwano eksport; plik nie został zapisany";
            return false;
        }
    }
    // The file is complete before the marks are kept, and in place only once they are.
    if (!writer.Finish()) {
        if (error) *error = writer.Error();
        return false;
    }
    if (!tx.Commit()) {
        if (error) *error = LastExecError;
        return false;
    }
    // Finish has already written every byte, so only putting the file in place remains.
    if (!writer.Commit()) {
        if (error) *error = writer.Error();
        return false;
    }
    return true;
}

// ---- reading -------------------------------------------------------------------------------

int ImportRecordCardWay(const ExchangeRecordDef& def, const ExchangeFileRecord& rec,
                        bool overwrite, QString* error) {
    const QString key = RecordKey(def, rec, false);
    if (key.isEmpty()) {
        *error = "brak identyfikatora rekordu";
        return -1;
    }
    const int found = Exists(def, key, error);
    if (found < 0) return -1;
    if (found && !overwrite) return 0;
    Row row = ReadFields(def, rec, false);
    if (!found) {
        SetState(row, "T", true);
    } else {
        // An overwritten goods row keeps its Akt and Wers, and an overwritten invoice line gets
        // Akt "N", whereas newly inserted rows of every kind get "T".
        switch (def.kind) {
            case ExchangeRecordKind::Invoice:
            case ExchangeRecordKind::Client: SetState(row, "T", true); break;
            case ExchangeRecordKind::InvoiceLine: SetState(row, "N", true); break;
            case ExchangeRecordKind::Goods: break;
        }
    }
    return Write(def, key, found, row, error);
}

int ImportRecordWindowWay(const ExchangeRecordDef& def, const ExchangeFileRecord& rec,
                          bool overwrite, QString* error) {
    const QString key = RecordKey(def, rec, true);
    if (key.isEmpty()) {
        *error = "brak identyfikatora rekordu";
        return -1;
    }
    const int found = Exists(def, key, error);
    if (found < 0) return -1;
    if (found && !overwrite) return 0;
    Row row = ReadFields(def, rec, true);
    row.append(Row::value_type{"Wers", QVariant(0)});
    row.append(Row::value_type{"Akt", "T"});
    // For a column read as NotatSlash, "a/b/c" is inserted as "a|b/c", but an overwrite puts the
    // file's own "a/b/c" back here.
    if (found && def.kind == ExchangeRecordKind::Invoice) {
        // An invoice written again keeps its note as the file has it.
        for (auto& [column, value] : row)
            if (column == QLatin1String("Notat")) value = VariantToStr(rec.Element("NOTAT"));
    }
    return Write(def, key, found, row, error);
}

ExchangeImportOutcome ImportExchangeFile(const QString& path, ExchangeImportWay way,
                                         bool overwrite,
                                         const std::function<bool(qint64, qint64)>& progress,
                                         const ExchangeReadLimits& limits) {
    ExchangeImportOutcome out;
    Transaction tx;
    if (!tx.Started()) {
        out.error = LastExecError;
        return out;
    }
    bool cancelled = false;
    QString fatal;
    auto each = [&](const ExchangeFileRecord& rec) {
        ++out.records;
        const bool window = way == ExchangeImportWay::InvoiceWindow;
        const ExchangeRecordDef* def = ExchangeRecordOfTab(rec.tab, window);
        // Skipped records still count in out.records, and they do not stop the import.
        if (!def || (way == ExchangeImportWay::CardFiles && def->kind != ExchangeRecordKind::Client &&
                     def->kind != ExchangeRecordKind::Goods)) {
            ++out.skipped;
            return true;
        }
        QString error;
        int r;
        if (window && def->kind != ExchangeRecordKind::Goods) {
            r = ImportRecordWindowWay(*def, rec, overwrite, &error);
        } else {
            // Existing rows are replaced through this branch only for card files. Goods met in the
            // invoice window are added when new and otherwise left as they are, even with
            // overwrite set.
            const bool over = way == ExchangeImportWay::CardFiles && overwrite;
            r = ImportRecordCardWay(*def, rec, over, &error);
        }
        // Set before the result is looked at, so it names the last invoice in the file even when
        // its row was left unchanged or failed.
        if (def->kind == ExchangeRecordKind::Invoice)
            out.lastInvoiceId = window ? VariantToStr(rec.attributes.value("ID"))
                                       : VariantToStr(rec.Element("IDF"));
        if (r < 0) {
            const QString text = "Rekord " + QString::number(rec.number) + " (" + def->tab +
                                 "): Wystąpił błąd " + error;
            // In the window way a failed invoice or line ends the whole import, while a failed
            // client or goods card is only listed and reading continues.
            if (window && (def->kind == ExchangeRecordKind::Invoice ||
                           def->kind == ExchangeRecordKind::InvoiceLine)) {
                fatal = text;
                return false;
            }
            ++out.rowErrorCount;
            if (out.rowErrors.size() < MaxListedErrors) out.rowErrors << text;
            return true;
        }
        if (r == 0) ++out.unchanged;
        if (r == 1) ++out.inserted;
        if (r == 2) ++out.overwritten;
        if (r > 0 && (def->kind == ExchangeRecordKind::Client || def->kind == ExchangeRecordKind::Goods))
            ++out.counted;
        return true;
    };
    auto onProgress = [&](qint64 done, qint64 total) {
        // The progress callback cannot stop the reader itself. The flag makes eachChecked refuse
        // the next record, and the test after reading catches a cancel that came after the last
        // one.
        if (progress && !progress(done, total)) cancelled = true;
    };
    auto eachChecked = [&](const ExchangeFileRecord& rec) { return !cancelled && each(rec); };
    QString error;
    // A stop asked for by the callback also comes back as a reader error, so cancelled and fatal
    // are consulted before the reader's own message.
    if (!ReadExchangeFile(path, eachChecked, &error, limits, onProgress) || cancelled) {
        tx.Rollback();
        if (cancelled) out.error = "Przerwano import; nie zapisano żadnej pozycji";
        else if (!fatal.isEmpty()) out.error = fatal + "\nNie zapisano żadnej pozycji";
        else out.error = error + "\nNie zapisano żadnej pozycji";
        return out;
    }
    if (!tx.Commit()) {
        out.error = LastExecError + "\nNie zapisano żadnej pozycji";
        return out;
    }
    // Means the transaction was committed; rowErrors may still list records that failed. When ok
    // is false the counters can be above zero although nothing was kept.
    out.ok = true;
    return out;
}

}  // namespace trovela
