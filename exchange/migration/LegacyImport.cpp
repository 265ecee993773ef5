/*
 * Copies live rows of an older database into the current firm's tables, one area at a time. A
 * TableImport describes a copy; RunTableImport walks the older rows in pages, maps the columns,
 * lets a hook compute the rest and updates or inserts by ID, so a repeated run refreshes rows
 * instead of doubling them. Reservations and the repair of client aliases have loops of their own.
 * ImportLegacyFirm creates or opens the firm the other imports write to, so it comes first;
 * RepairClientLinks works on rows already in the target. A data import that fails or is cancelled
 * is not committed.
 */
#include "exchange/migration/LegacyImport.h"

#include <QDate>
#include <QHash>
#include <QRandomGenerator>
#include <QSet>
#include <optional>

#include "core/Db.h"
#include "core/Dates.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Ini.h"
#include "core/Secrets.h"
#include "core/Texts.h"
#include "core/Values.h"
#include "database/FirmSetup.h"
#include "database/Schema.h"
#include "shell/FirmAdmin.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

// Queries given this tag read the older database. The writes and their look-ups go without it, and
// the transactions are opened on tag 0, so the older data is read outside them.
constexpr int kLegacyTag = 2;
// Serves both as the TOP of a page query and as the test for the last page. The two uses must stay
// equal, or a walk would end early or ask for needless pages.
constexpr int kPageSize = 2000;

// ---- Reading the older rows -----------------------------------------------------------------

// The current row of an older row set, its columns found by name once per page.
class OlderRow {
public:
    // Builds the name index from the open result set. The object keeps a reference to ds and reads
    // whatever row ds stands on, so one OlderRow serves a whole page while the caller moves on
    // with ds.Next(), and it must not outlive ds. Names are stored in lower case, which makes
    // "Kodp" find a column called KodP.
    explicit OlderRow(const TDataSet& ds) : ds_(ds) {
        for (int i = 0; i < ds.FieldCount(); ++i) index_.insert(ds.FieldName(i).toLower(), i);
    }
    bool Has(const QString& column) const { return index_.contains(column.toLower()); }
    // A column the result set lacks gives a null QVariant, not an error, and so does a null cell.
    // Where the difference matters, as with columns that came with a later layout, ask Has first.
    QVariant Value(const QString& column) const {
        const auto it = index_.constFind(column.toLower());
        return it == index_.cend() ? QVariant() : ds_.Field(*it);
    }
    QString Text(const QString& column) const { return VariantToStr(Value(column)); }
    int Whole(const QString& column) const { return VariantToInt(Value(column)); }
    double Number(const QString& column) const { return VariantToFloat(Value(column)); }

private:
    const TDataSet& ds_;
    QHash<QString, int> index_;
};

// Walks the live rows of an older table in pages ordered by the key (and a first order column
// when given), calling fn for each; fn answers false to stop. Answers false when a page cannot be
// read after the first (the older database went away), with the error in LastExecError.
bool WalkOlderRows(const QString& table, const QString& key, const QString& condition,
                   const QString& orderColumn, const std::function<bool(const OlderRow&)>& fn,
                   bool* stopped = nullptr) {
    // Cleared at the start, so the caller can tell the two cases of a true answer apart: true with
    // stopped set means fn ended the walk, true without it means the rows ran out.
    if (stopped) *stopped = false;
    // In SQL a null Anul makes the comparison unknown, so such a row is left out just like one
    // marked 'T'. CountOlderRows uses the same test, which keeps its total in step with the walk.
    const QString where = "Anul<>'T'" + (condition.isEmpty() ? QString() : " AND " + condition);
    // Null order values are turned into empty text. Otherwise the > and = tests of the following
    // page would be unknown for them, and rows beyond a page border would be lost.
    const QString order =
        orderColumn.isEmpty() ? QString() : "COALESCE(" + orderColumn + ",'')";
    QString lastKey, lastOrder;
    bool first = true;
    for (;;) {
        QString sql = "SELECT TOP " + QString::number(kPageSize) + " * FROM " + table +
                      " WHERE " + where + " AND " + key + " IS NOT NULL";
        QVariantList params;
        if (!first) {
            if (order.isEmpty()) {
                sql += " AND " + key + ">?";
                params << lastKey;
            } else {
                // Continues after the last row seen rather than by an offset. If a page ended at
                // order "A" and key "17", the next one takes rows with order above "A", or with
                // order "A" and a key above "17". The key breaks ties, so rows sharing an order
                // value are neither repeated nor dropped at a page border.
                sql += " AND (" + order + ">? OR (" + order + "=? AND " + key + ">?))";
                params << lastOrder << lastOrder << lastKey;
            }
        }
        sql += " ORDER BY " + (order.isEmpty() ? key : order + ", " + key);
        TDataSet ds(kLegacyTag);
        if (!OpenQuery(ds, sql, params)) return false;
        first = false;
        if (ds.Eof()) return true;
        const OlderRow row(ds);
        int n = 0;
        for (; !ds.Eof(); ds.Next(), ++n) {
            // The position is noted before fn runs and copied out of the data set, as ds is gone
            // when the next page is asked for.
            lastKey = row.Value(key).toString();
            if (!order.isEmpty()) lastOrder = row.Value(orderColumn).toString();
            if (!fn(row)) {
                if (stopped) *stopped = true;
                return true;
            }
        }
        // A page broken off after some rows is no last page.
        if (ds.Failed()) return false;
        // A short page is the last one. With exactly 4000 rows the second page is still full, so a
        // third query runs, comes back empty and ends the walk at the Eof test above.
        if (n < kPageSize) return true;
    }
}

// The live rows of the older table; -1 when they cannot be counted.
int CountOlderRows(const QString& table, const QString& condition) {
    // Used as the total for the progress callback before the walk starts. -1 keeps a failed count
    // apart from an empty table, which answers 0.
    const QVariant v = QueryValue("SELECT COUNT(*) FROM " + table + " WHERE Anul<>'T'" +
                                      (condition.isEmpty() ? QString() : " AND " + condition),
                                  {}, kLegacyTag);
    return v.isValid() ? v.toInt() : -1;
}

// An older database of an earlier layout may lack a table: its import then has nothing to do.
bool OlderTableExists(const QString& table) {
    // The table list comes from the database driver, whose spelling of names can differ in case
    // from the one used here.
    for (const QString& t : DbOfTag(kLegacyTag).tables())
        if (t.compare(table, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// ---- Writing the target rows ----------------------------------------------------------------

// Column/value pairs, one per column (a later value replaces an earlier one).
class Values {
public:
    // The first Set of a column fixes its place and spelling in the row, and a later one replaces
    // just the value, whatever the case of the name. Hooks rely on this to override what
    // MapColumns wrote; a plain append would put the column into the SQL statement twice.
    void Set(const QString& column, const QVariant& value) {
        const QString k = column.toLower();
        const auto it = pos_.constFind(k);
        if (it != pos_.cend()) {
            row_[*it].second = value;
            return;
        }
        pos_.insert(k, row_.size());
        row_ << std::pair<QString, QVariant>(column, value);
    }
    bool Contains(const QString& column) const { return pos_.contains(column.toLower()); }
    QVariant Get(const QString& column) const {
        const auto it = pos_.constFind(column.toLower());
        return it == pos_.cend() ? QVariant() : row_[*it].second;
    }
    // Handed out for changing values in place. Adding, removing or reordering pairs through it
    // would leave pos_ pointing at the wrong entries, so new columns have to go through Set.
    Row& row() { return row_; }

private:
    Row row_;
    QHash<QString, int> pos_;
};

// A value fitted to its column: texts cut to the column's width, numbers for number columns.
QVariant Fit(const TableDef* table, const QString& column, const QVariant& v) {
    // Without a table definition, or for a column it does not know, the value passes unchanged.
    // Nulls become 0 in number columns and empty text elsewhere, so a known column does not
    // receive null. A text of 8 characters for a column of size 6 keeps its first 6; a size of 0
    // means no cutting. Fitting a value twice gives the same result.
    const ColumnDef* c = table ? table->Column(column) : nullptr;
    if (!c) return v;
    if (c->type == ColType::Int) return v.isNull() ? QVariant(0) : QVariant(qint64(VariantToInt(v)));
    if (c->type == ColType::Float) return v.isNull() ? QVariant(0.0) : QVariant(VariantToFloat(v));
    if (c->type == ColType::Text) {
        const QString s = v.toString();
        return c->size > 0 && s.size() > c->size ? QVariant(s.left(c->size)) : QVariant(s);
    }
    return v.isNull() ? QVariant(QString()) : v;
}

// What a row that cannot be imported does to the run: Skip counts it and goes on, Notice also
// keeps its error text for the user, and Stop ends the import, whose transaction is then given up.
enum class OnRowError { Skip, Notice, Stop };

// One column of a mapping. Kinds: 't' text, 'w' whole, 'n' number, 'e' empty text, 'f' the fixed
// value. `ifPresent`: read only when the older row set has the column, else not written.
struct Col {
    const char* target;
    const char* source;
    char kind;
    bool ifPresent = false;
    QVariant fixed = {};
};
// Short makers for the mapping tables below. Written with one name, a column is read from the
// older column of the same name; with two, the first is the target and the second the source. The
// pointers are stored as they are, so string literals are expected.
Col T(const char* t, const char* s = nullptr) { return {t, s ? s : t, 't'}; }
Col W(const char* t, const char* s = nullptr) { return {t, s ? s : t, 'w'}; }
Col N(const char* t, const char* s = nullptr) { return {t, s ? s : t, 'n'}; }
Col E(const char* t) { return {t, t, 'e'}; }
// A fixed value does not look at the older row at all, so its source name is just a filler.
Col F(const char* t, const QVariant& v) { return {t, t, 'f', false, v}; }
// Wraps another maker. Without it a column missing from the older row set is an error for the row;
// with it the target column is simply not written, which on an update leaves its present value
// alone.
Col P(Col c) {
    c.ifPresent = true;
    return c;
}
// The row-state columns as the older row has them.
QList<Col> RowState() { return {T("Akt"), T("Anul"), W("Wers")}; }

// The description of one copy, carried out by RunTableImport. For a row the columns are mapped
// first, then extra runs and may override them, then findExisting may name the target row, and
// onAppend takes part if nothing was found. The hooks are called during the run, so anything they
// capture by reference must live until RunTableImport returns.
struct TableImport {
    QString olderTable;
    QString olderKey;
    QString condition;    // besides Anul<>'T'
    QString orderColumn;  // walked in this order first (then the key)
    QString target;
    QList<Col> columns;
    // Computed columns; answers false with *error when the row cannot be imported.
    std::function<bool(const OlderRow&, Values&, QString* error)> extra;
    // Columns written only when the row is appended.
    std::function<void(const OlderRow&, Values&)> onAppend;
    // The target row's ID when the row is found by other columns (dictionaries); "" none.
    std::function<QString(const OlderRow&)> findExisting;
    OnRowError onError = OnRowError::Stop;
};

// Writes rows of one target table and keeps the counters of the caller's result. Two of them can
// share a result, as the headers and lines of reservations do, and their counts then add up.
struct LegacyImporter {
    LegacyImportResult& result;
    const TableDef* table = nullptr;
    QString target;

    // Writes one row: found by key, else appended. False with *error when it cannot be written.
    bool Write(const QString& key, Values& v, const std::function<void(Values&)>& onAppend,
               const QString& existingId, QString* error) {
        // Values are fitted in place first, so update and insert get the same cut texts and
        // numbers. With an existingId the row is known to be there and is updated under that ID;
        // otherwise the older key serves as the ID and a count decides between update and insert.
        for (auto& [column, value] : v.row()) value = Fit(table, column, value);
        const QString id = existingId.isEmpty() ? key : existingId;
        const QVariant found = existingId.isEmpty()
                                   ? QueryValue("SELECT COUNT(*) FROM " + Tab(target) +
                                                    " WHERE ID=?",
                                                {id})
                                   : QVariant(1);
        // An invalid count means the query failed. Taking it for zero would try to insert a row
        // that may well exist.
        if (!found.isValid()) {
            *error = LastExecError;
            return false;
        }
        int ok = 0;
        if (found.toInt() > 0) {
            ok = UpdateRowById(target, v.row(), id);
        } else {
            // A new row is built in layers, the later ones winning: ID and the state defaults,
            // then the onAppend columns, then the mapped ones. An older Wers of 5 thus replaces
            // the 0 set here, while a mapping without Wers still gives the new row a value.
            Values full;
            full.Set("ID", key);
            full.Set("Anul", "N");
            full.Set("Wers", 0);
            if (onAppend) onAppend(full);
            for (const auto& [column, value] : v.row()) full.Set(column, value);
            // Fitted once more because the ID, the defaults and the onAppend values have not been
            // through Fit yet.
            for (auto& [column, value] : full.row()) value = Fit(table, column, value);
            ok = InsertRow(target, full.row());
            if (ok) ++result.appended;
        }
        if (!ok) {
            *error = LastExecError;
            return false;
        }
        ++result.written;
        return true;
    }
};

// Fills v from the older row by the kind letter. Empty and fixed columns are settled before the
// look-up, since they need no source. The first required column that is missing ends the mapping
// with an error, and the policy of the import then decides what becomes of the row.
bool MapColumns(const QList<Col>& columns, const OlderRow& r, Values& v, QString* error) {
    for (const Col& c : columns) {
        const QString source = QString::fromLatin1(c.source);
        const QString target = QString::fromLatin1(c.target);
        if (c.kind == 'e') {
            v.Set(target, QString());
            continue;
        }
        if (c.kind == 'f') {
            v.Set(target, c.fixed);
            continue;
        }
        if (!r.Has(source)) {
            if (c.ifPresent) continue;
            *error = "Brak kolumny " + source + " w danych poprzedniej wersji";
            return false;
        }
        switch (c.kind) {
            case 'w': v.Set(target, r.Whole(source)); break;
            case 'n': v.Set(target, r.Number(source)); break;
            default: v.Set(target, r.Text(source)); break;
        }
    }
    return true;
}

// Runs one table import in its own transaction (or inside the caller's when `joined`).
LegacyImportResult RunTableImport(const TableImport& spec, const LegacyProgress& progress,
                                  LegacyImportResult* into = nullptr) {
    // With `into` the counters, notices and outcome go to the caller's result, so several imports
    // can report as one. The caller then owns the transaction as well and has to check result.ok()
    // before it starts the next import or commits.
    LegacyImportResult local;
    LegacyImportResult& result = into ? *into : local;
    // A missing table leaves the result as it came in, so a joined import can still go on to its
    // next table.
    if (!OlderTableExists(spec.olderTable)) return result;
    const int total = CountOlderRows(spec.olderTable, spec.condition);
    if (total < 0) {
        result.outcome = ImportOutcome::Failed;
        result.error = LastExecError;
        return result;
    }
    // The definition of the target table is looked up once here and used by Fit for the rows that
    // follow.
    LegacyImporter writer{result, FindTable(spec.target), spec.target};
    std::optional<Transaction> tx;
    // Opened after the checks above, so a missing table or a failed count returns without having
    // started a transaction.
    if (!into) tx.emplace(0);
    int done = 0;
    bool cancelled = false, failed = false;
    bool stopped = false;
    const bool read = WalkOlderRows(
        spec.olderTable, spec.olderKey, spec.condition, spec.orderColumn,
        [&](const OlderRow& r) {
            ++result.rows;
            Values v;
            QString error;
            bool ok = MapColumns(spec.columns, r, v, &error);
            if (ok && spec.extra) ok = spec.extra(r, v, &error);
            if (ok) {
                const QString existing = spec.findExisting ? spec.findExisting(r) : QString();
                std::function<void(Values&)> append;
                // Binds the current older row, so that Write can run the hook without knowing
                // about older rows. The binding is used up within this call, while r is still
                // valid.
                if (spec.onAppend) append = [&](Values& x) { spec.onAppend(r, x); };
                // The older key becomes the ID of the new row. Tables that refer to one another by
                // these keys stay linked, and a second import finds the rows it wrote before.
                ok = writer.Write(r.Text(spec.olderKey), v, append, existing, &error);
            }
            if (!ok) {
                // The error is stored before the walk is left, and `failed` keeps the check after
                // the walk from replacing it with LastExecError, which may be empty for an error
                // found by MapColumns or a hook.
                if (spec.onError == OnRowError::Stop) {
                    result.error = error;
                    failed = true;
                    return false;
                }
                ++result.skipped;
                if (spec.onError == OnRowError::Notice) result.notices << error;
            }
            // Skipped rows count here too, otherwise the progress would not reach the total.
            ++done;
            // An empty callback is allowed. When one is given, a false answer asks to cancel,
            // which ends the walk after the current row.
            if (progress && !progress(done, total)) {
                cancelled = true;
                return false;
            }
            return true;
        },
        &stopped);
    if (!read && !failed) {
        result.error = LastExecError;
        failed = true;
    }
    // Both ends undo the rows of this run, but the counters stay as they were, so after a rollback
    // `written` tells how far the run came and not what is stored. A joined run leaves the end of
    // the transaction to its caller.
    if (failed || cancelled) {
        result.outcome = failed ? ImportOutcome::Failed : ImportOutcome::Cancelled;
        if (tx) tx->Rollback();
        return result;
    }
    if (tx && !tx->Commit()) {
        result.outcome = ImportOutcome::Failed;
        result.error = LastExecError;
    }
    return result;
}

// ---- Older look-ups -------------------------------------------------------------------------

struct OlderClient {
    QString Nazw, Nazw2, Kodp, Mias, Ul, NIP, NIPpref;
};

// The older clients by ID (the fallback of invoices, the suppliers of purchases), cancelled ones
// too: the older program looked them up by ID alone. False when they cannot be read.
bool LoadOlderClients(QHash<QString, OlderClient>* out) {
    // No client table is no failure: the map stays empty, and the look-ups in it find nothing.
    if (!OlderTableExists("kontrah")) return true;
    TDataSet ds(kLegacyTag);
    if (!OpenQuery(ds, "SELECT ID, Nazw, Nazw2, KodP, Mias, Ul, NIP, NIPpref FROM kontrah"))
        return false;
    // The values below are listed in the order of the OlderClient fields, as they are matched by
    // position. Changing one list means changing the other.
    const OlderRow r(ds);
    for (; !ds.Eof(); ds.Next())
        out->insert(r.Text("ID"), {r.Text("Nazw"), r.Text("Nazw2"), r.Text("Kodp"),
                                   r.Text("Mias"), r.Text("Ul"), r.Text("NIP"),
                                   r.Text("NIPpref")});
    return !ds.Failed();
}

// To be called straight after the failed read, because LastExecError is shared and a further
// statement could replace it.
LegacyImportResult ReadFailure() {
    LegacyImportResult r;
    r.outcome = ImportOutcome::Failed;
    r.error = LastExecError;
    return r;
}

// Rows without a warehouse, or from a layout that lacks the column, go to warehouse "1".
QString MagOrOne(const OlderRow& r) {
    const QString m = r.Text("Mag");
    return m.isEmpty() ? QString("1") : m;
}

// VAT rate class of an older line: 2 at 22 %, 1 at 7 %, 0 for "0%", 3 exempt or outside.
int OlderVatClass(double rate, const QString& label) {
    // The rate is tested before the label, so a line at 22 gets class 2 whatever its label says. A
    // rate of 23 or 8 with a label other than those listed ends as 4.
    if (rate == 22) return 2;
    if (rate == 7) return 1;
    if (label == "0%") return 0;
    if (label == "NP" || label == "zw" || label == "ZW") return 3;
    return 4;
}

// Asks the loaded firm data when there is any. With dane null the fixed answers apply: 1 for "8%",
// 4 for "22%" and "7%", 2 for the rest.
int VatRateKindOf(const QString& label) {
    if (dane) return dane->GetVatRateKind(label);
    if (label == "8%") return 1;
    if (label == "22%" || label == "7%") return 4;
    return 2;
}

// Without the firm data the percentage is read from the label itself: "23%" gives 23, and a label
// that is no number, such as "zw", gives 0.
double VatRatePercentOf(const QString& label) {
    if (dane) return dane->GetVatRatePercent(label);
    QString l = label;
    l.remove('%');
    bool ok = false;
    const double v = l.toDouble(&ok);
    return ok ? v : 0;
}

}  // namespace

// ---- Card files, dictionaries, users ----------------------------------------------------------

LegacyPriceLevels ReadLegacyPriceLevels() {
    // The names start out empty and stay so when the query fails. ImportLegacyClients then matches
    // no name and gives the clients level 0, so a failed read here does not stop an import.
    LegacyPriceLevels levels;
    TDataSet ds(kLegacyTag);
    if (!OpenQuery(ds, "SELECT * FROM defs WHERE ID LIKE 'CS%' AND Anul<>'T'")) return levels;
    for (; !ds.Eof(); ds.Next()) {
        const QString id = ds.Str("ID");
        // CS1 to CS4 fill places 0 to 3. The LIKE pattern also lets longer IDs such as CS12
        // through, and the exact comparison drops them.
        for (int i = 0; i < 4; ++i)
            if (id == "CS" + QString::number(i + 1)) levels.names[i] = VariantToStr(ds.Field("Nazw"));
    }
    return levels;
}

// Takes the price level names from ReadLegacyPriceLevels, because the older row holds a name where
// the new one holds a number. A client that cannot be written is counted as skipped without a
// notice. Most address and discount columns of later layouts are wrapped in P, so older layouts
// import without them.
LegacyImportResult ImportLegacyClients(const LegacyPriceLevels& levels,
                                       const LegacyProgress& progress) {
    TableImport s;
    s.olderTable = "kontrah";
    s.olderKey = "ID";
    s.target = "klienci";
    s.onError = OnRowError::Skip;
    s.columns = {T("IDz"),        T("Nazw"),      T("Nazw2"),     T("Ulic", "Ul"),
                 T("kodP"),       T("Mias"),      T("NIP"),       T("Reg", "Regon"),
                 T("OsU", "Oup"), T("T1", "t1"),  T("T2", "t2"),  E("Tk"),
                 T("mail"),       T("WWW"),       T("notk", "notatk"),
                 T("Bank", "bank"),              T("BankN", "nrkon"),
                 T("Ceg"),        F("Stat", 0),   T("IDplat"),    T("Gr", "GK"),
                 T("Fp"),         W("Dni"),       N("Obr"),       N("Zal"),
                 N("Rab"),        T("DZ"),        T("Alias", "Aliask"),
                 P(T("Osoba", "osoba")),         P(N("Wasp", "Wsp")),
                 P(N("Obsp", "Osp")),            P(N("Waza", "Wza")),
                 P(N("Zaza", "Zza")),            P(N("Zasp", "Zsp")),
                 P(T("KMias", "MiasK")),         P(T("KUlic", "UlK")),
                 P(T("KKodP", "KodPK")),         P(T("GG")),
                 P(T("KAdr", "AdrK")),           P(T("UZ")),
                 P(T("RR")),      F("Rodz", "o"), F("REGPES", "0"),
                 E("Datnw"),      E("LastW"),     P(T("ksk")),    P(W("pkt")),
                 P(T("Kat")),     P(T("Ks", "ke")),               E("refer"),
                 F("jez", 0),     P(T("AdrD", "AdrDost")),        E("Zglo"),
                 E("DZr")};
    s.columns << RowState();
    // The names are captured by value, so the hook does not depend on the caller's object.
    s.extra = [levels](const OlderRow& r, Values& v, QString* error) {
        // The tax-number prefix only from row sets of the versions that know the second address.
        if (r.Has("MiasK") && r.Has("NIPpref")) v.Set("NIPx", r.Text("NIPpref"));
        // The price level by its name; a client without one gets the basic level.
        const QString cen = r.Text("Cen");
        // Level numbers are one above the place of the name: a Cen equal to names[1] gives 2. The
        // test for empty text is needed, as an unnamed level would otherwise match a client that
        // has no level. Of two levels with the same name the later one wins.
        int level = 0;
        for (int i = 0; i < 4; ++i)
            if (!cen.isEmpty() && cen == levels.names[i]) level = i + 1;
        v.Set("Cen", level);
        // The shop password is kept only in the encrypted form.
        const QString hasl = r.Text("Hasl");
        const QString stored = hasl.isEmpty() ? QString() : StorePassword(hasl);
        // An empty result for a password that is not empty means the encryption failed. The row is
        // refused rather than stored with the password silently gone.
        if (!hasl.isEmpty() && stored.isEmpty()) {
            *error = "Nie można zaszyfrować hasła klienta";
            return false;
        }
        v.Set("Hasl", stored);
        return true;
    };
    return RunTableImport(s, progress);
}

// A plain column copy without hooks. Goods that fail are skipped with their error among the
// notices, so the user can see what is missing while the rest comes in.
LegacyImportResult ImportLegacyGoods(const LegacyProgress& progress) {
    TableImport s;
    s.olderTable = "towar";
    s.olderKey = "ID";
    s.target = "towary";
    s.onError = OnRowError::Notice;
    s.columns = {T("Mag", "MAG"), T("Kod"), T("Nazw"), N("Vat"), T("NVat"), T("JM"), E("Alias"),
                 F("RoCN", "NNNN"), N("Cz"), N("CzB"), N("Cd"), N("CN1"), N("CN2"), N("CN3"),
                 N("CN4"), N("CB1"), N("CB2"), N("CB3"), N("CB4"), T("Pkw"), T("Kat"),
                 T("Pr", "Dost"), T("Gr"), T("TU", "Typ"), E("WG"), E("NA"), T("Wal"), E("Walw"),
                 N("BO"), N("PZ"), N("RO"), N("STAN"), F("Rez", 0), T("OstR"),
                 T("iNET", "isNET"), F("Obr", 0), F("smin", -1), F("smax", -1), F("Waga", 0),
                 E("Dwaz"), P(T("Op1")), P(T("Op2")), P(T("Wa1")), P(T("Wa2")), T("zID"),
                 T("Opis"), T("Zd", "PathZd"), E("UZ"), E("DW"), E("DZ"), T("AktZd")};
    s.columns << RowState();
    return RunTableImport(s, progress);
}

// Runs with the default policy Stop: one entry that cannot be written gives up the whole tree. The
// entries refer to one another by ID, and a tree with gaps would leave branches without a parent.
LegacyImportResult ImportLegacyGroupTree(const LegacyProgress& progress) {
    TableImport s;
    s.olderTable = "struk";
    s.olderKey = "ID";
    s.target = "grd";
    s.columns = {T("IDd"), W("Nr"),     T("Typ"),  T("Nazw"),     T("ID1"),
                 T("ID2"), T("ID3"),    E("ID4"),  F("Akt", "T"), T("Anul"),
                 W("Wers")};
    return RunTableImport(s, progress);
}

LegacyImportResult ImportLegacyDictionaries(const LegacyProgress& progress) {
    TableImport s;
    s.olderTable = "defs";
    s.olderKey = "ID";
    // The VAT rates and the currencies stay as the firm has them.
    s.condition = "(Pole IS NULL OR Pole NOT IN ('SV','SW'))";
    s.target = "defs";
    s.onError = OnRowError::Skip;
    s.columns = {T("Pole"), T("Pole2"), T("Nazw3"), P(T("Nazw4")), W("N1"), W("N2"),
                 N("F1"),   N("F2"),    P(T("Wsk"))};
    s.columns << RowState();
    s.extra = [](const OlderRow& r, Values& v, QString*) {
        // Bank accounts: the older program kept the number in Nazw2 and the bank in Nazw.
        const bool bank = r.Text("Pole") == "KB";
        v.Set("Nazw", r.Text(bank ? "Nazw2" : "Nazw"));
        v.Set("Nazw2", r.Text(bank ? "Nazw" : "Nazw2"));
        return true;
    };
    // The firm already has dictionary entries with IDs of its own. An entry with the older row's
    // Pole and Nazw is updated under its present ID instead of being added a second time. An empty
    // answer sends Write on to the look-up by the older key.
    s.findExisting = [](const OlderRow& r) {
        return QueryValue("SELECT ID FROM " + Tab("defs") + " WHERE Pole=? AND Nazw=?",
                          {r.Text("Pole"), r.Text("Nazw")})
            .toString();
    };
    return RunTableImport(s, progress);
}

// Turns the older password field into what the new table stores. Empty stays empty and a value
// that is already a hash is kept; hashing it again would make the password unusable. `carried` may
// be null and becomes false when the old password could not be taken over.
QString LegacyUserPassword(const QString& older, bool* carried) {
    if (carried) *carried = true;
    if (older.isEmpty()) return {};
    if (IsPasswordHash(older)) return older;
    bool printable = true;
    // isPrint also accepts a blank, hence the separate test for spaces. One character that fails,
    // or more than 64 characters, means the field is not taken for a readable password.
    for (const QChar c : older)
        if (!c.isPrint() || c.isSpace()) printable = false;
    if (printable && older.size() <= 64) return HashPassword(older);
    if (carried) *carried = false;
    // Eight numbers of 4 bytes fill the 32 bytes exactly. The random text is hashed and then
    // forgotten, so nobody can log in with it until a new password is set.
    QByteArray secret(32, 0);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(secret.data()), 8);
    return HashPassword(QString::fromLatin1(secret.toBase64()));
}

LegacyImportResult ImportLegacyUsers(const LegacyProgress& progress) {
    TableImport s;
    s.olderTable = "uzyt";
    s.olderKey = "ID";
    s.target = "uzyt";
    s.columns = {T("Alias"),          T("Imie", "imie"), T("Nazw", "nazw"), T("Prawa"),
                 T("NA"),             T("TU"),           P(T("Mail")),      P(T("T1")),
                 P(T("GG")),          P(T("Ul")),        P(T("Mi")),        P(T("Ko")),
                 P(T("Prof")),        P(T("AliasD"))};
    s.columns << RowState();
    // The result is made here and passed in, because the hook adds names to usersNeedingPassword
    // while the run is going on. A result local to RunTableImport would be out of its reach, and
    // passing one in means this function has to open and commit the transaction.
    LegacyImportResult result;
    s.extra = [&result](const OlderRow& r, Values& v, QString*) {
        bool carried = true;
        v.Set("Hasl", LegacyUserPassword(r.Text("Hasl"), &carried));
        if (!carried) result.usersNeedingPassword << r.Text("Alias");
        // The level: the older digits 1..5 as they are, anything else an operator.
        const QString up = r.Text("UP").trimmed();
        // Exactly one digit from 1 to 5 passes. An empty field, "7" and "12" all become "2".
        v.Set("UP", up.size() == 1 && up[0] >= '1' && up[0] <= '5' ? up : QString("2"));
        return true;
    };
    std::optional<Transaction> tx;
    tx.emplace(0);
    RunTableImport(s, progress, &result);
    if (result.ok() && !tx->Commit()) {
        result.outcome = ImportOutcome::Failed;
        result.error = LastExecError;
    }
    return result;
}

// ---- Documents ------------------------------------------------------------------------------

LegacyImportResult ImportLegacyInvoices(const LegacyProgress& progress) {
    // Loaded before the walk, so the fallback below needs no query per invoice. If the clients
    // cannot be read the import does not start, since invoices without a name would otherwise end
    // up with an empty one unnoticed.
    QHash<QString, OlderClient> clients;
    if (!LoadOlderClients(&clients)) return ReadFailure();
    TableImport s;
    s.olderTable = "fakt";
    s.olderKey = "IDf";
    s.target = "faktury";
    s.columns = {T("Typ"),          T("IDk", "IDplat"), E("RejWZ"),        E("RejPAR"),
                 T("Alias"),        E("Gr"),            W("Nr"),           T("Rej"),
                 T("Rok"),          T("Mc"),            T("NrR"),          T("DWy", "DWys"),
                 T("DSp"),          T("Fp", "RZap"),    W("Dni"),          T("Tpl", "Dzap"),
                 P(T("Dpl", "Dplat")),                  N("N0"),           N("N1"),
                 N("N2"),           N("N3"),            N("N4"),           N("V1"),
                 N("V2"),           N("V4", "V3"),      N("Wart"),         N("Zap"),
                 F("Przedp", 0),    N("Koszt", "WZ"),   T("NB"),           N("Rab"),
                 N("PrRab"),        W("Cen"),           T("status"),       T("Notk", "Notat"),
                 T("OsWy", "Owyst"),                    T("OsOd", "oOdbi"),
                 T("Bank", "BKnazw"),                   T("BankN", "BKnr"),
                 T("NrK", "NrRK"),  T("DWyK", "DwysK"), T("WSK"),          N("WWart"),
                 T("Wal"),          N("Kurs"),          W("przel"),        T("NIPx", "NIPpref"),
                 T("NIP"),          E("Reg"),           E("Nazw2"),        T("Inf", "kNazw2"),
                 T("Kodp", "kKodp"),                    T("Mias", "kMias"),
                 T("Ulic", "kUl"),  T("AdrK", "Adrk"),  P(T("Dnext")),     E("RejBOK"),
                 E("RejOF"),        P(T("RejZS", "Zam")),                  E("RejPRO"),
                 P(T("Defn", "QOR_kod")),               P(W("Defni", "QOR_il_lic")),
                 P(T("Drozl")),     P(T("zasob")),      P(N("kwzat")),     T("OW"),
                 P(W("LOK")),       P(T("UZ"))};
    s.columns << RowState();
    s.extra = [&clients](const OlderRow& r, Values& v, QString*) {
        // One older field holds both parts of the name as tagged values. They are joined with a
        // blank here, while the warehouse documents keep them in two columns.
        const QString tagged = r.Text("kNazw");
        const QString first = GetTagValue(tagged, "1");
        v.Set("Nazw", first + " " + GetTagValue(tagged, "2"));
        // Without a first part the name and address come from the client card that IDplat points
        // to. These calls replace the address columns already mapped from the invoice. If the
        // client is unknown as well, the mapped address stays.
        if (first.isEmpty()) {
            const auto it = clients.constFind(r.Text("IDplat"));
            if (it != clients.cend()) {
                v.Set("Nazw", it->Nazw + " " + it->Nazw2);
                v.Set("Nazw2", QString());
                v.Set("Kodp", it->Kodp);
                v.Set("Mias", it->Mias);
                v.Set("Ulic", it->Ul);
            }
        }
        return true;
    };
    return RunTableImport(s, progress);
}

// Lines are imported apart from their invoices, in a transaction of their own, and keep the older
// IDf as the link. A line that fails is left out with a notice.
LegacyImportResult ImportLegacyInvoiceLines(const LegacyProgress& progress) {
    TableImport s;
    s.olderTable = "faktspec";
    s.olderKey = "ID";
    s.target = "spec";
    s.onError = OnRowError::Notice;
    s.columns = {T("Typ", "TypD"), T("NrR"),          W("Poz"),         T("IDf"),
                 T("Data"),        T("Kod"),          T("Nazw"),        T("JM"),
                 N("il"),          N("CN"),           N("CB"),          N("Cena"),
                 N("Cz"),          T("NVat"),         N("VAT"),         N("PrRab"),
                 E("Alias"),       T("PKW", "PKWiU"), T("Kat"),         E("Gr"),
                 T("Wal"),         P(N("Kurs", "kurs")),                P(W("przel")),
                 P(T("KA")),       P(T("Op1")),       P(T("Op2")),      P(T("Wa1")),
                 P(T("Wa2")),      P(W("LOK")),       P(T("UZ"))};
    s.columns << RowState();
    s.extra = [](const OlderRow& r, Values& v, QString*) {
        const QString kind = r.Text("TypD");
        // A kind beginning with Z gives "P", the rest "R". The document ID goes to IDpar for kind
        // PAR and to IDwz for kind WZ, and other kinds leave both empty. RepairClientLinks later
        // follows these two columns.
        v.Set("PR", kind.startsWith('Z') ? "P" : "R");
        v.Set("IDpar", kind == "PAR" ? r.Text("IDf") : QString());
        v.Set("IDwz", kind == "WZ" ? r.Text("IDf") : QString());
        v.Set("Mag", MagOrOne(r));
        // The row does not say which price was the basis, so it is found by comparison. With CN
        // 100 and CB 123, a Cena of 123 gives "B" and a Cena of 100 gives "N". Where net and gross
        // are equal, as at a rate of 0, the answer is "B".
        v.Set("NB", r.Number("Cena") == r.Number("CB") ? "B" : "N");
        v.Set("stVAT", OlderVatClass(r.Number("VAT"), r.Text("NVAT")));
        return true;
    };
    return RunTableImport(s, progress);
}

// Much like the invoices, but without the fallback to the client cards: what the document holds is
// taken as it is. The default policy applies, so one document that cannot be written undoes the
// run.
LegacyImportResult ImportLegacyWarehouseDocuments(const LegacyProgress& progress) {
    TableImport s;
    s.olderTable = "dokm";
    s.olderKey = "IDf";
    s.target = "dok";
    s.columns = {T("Typ"),          T("IDk", "IDplat"), E("RejPAR"),       E("RejWZ"),
                 E("RejBOK"),       E("RejOF"),         T("RejZS", "Zam"), E("RejPRO"),
                 T("Alias"),        E("AlOdb"),         E("Odb"),          E("Gr"),
                 W("Nr"),           T("Rej"),           T("Rok"),          T("Mc"),
                 T("NrR"),          T("Dwy", "DWys"),   T("DSp"),          T("Fp", "RZap"),
                 W("Dni"),          E("Tpl"),           E("Dpl"),          N("N0"),
                 N("N1"),           N("N2"),            N("N3"),           N("N4"),
                 N("V1"),           N("V2"),            N("V4", "V3"),     N("Wart"),
                 N("Zap"),          F("Przedp", 0),     N("Koszt", "WZ"),  T("NB"),
                 N("Rab"),          N("PrRab"),         T("status"),       T("Bank", "BKnazw"),
                 T("BankN", "BKnr"),                    E("BankS"),        T("NrK", "NrRK"),
                 T("DWyK", "DwysK"),                    T("WSK"),          N("WWart"),
                 T("Wal"),          N("Kurs"),          W("Przel", "przel"),
                 T("NIPx", "NIPpref"),                  T("NIP"),          E("Reg"),
                 T("KodP", "kKodp"),                    T("Mias", "kMias"),
                 T("Ulic", "kUl"),  T("AdrK", "Adrk"),  P(T("Dnext")),     W("Cen"),
                 E("WarDo"),        E("AdrDo"),         P(T("Defn", "QOR_kod")),
                 P(W("Defni", "QOR_il_lic")),           P(T("Drozl")),     P(T("Zasob", "zasob")),
                 P(N("KwZat", "kwzat")),                T("Inf", "kNazw2"),
                 T("Notk", "Notat"),                    T("osWy", "Owyst"),
                 T("osOd", "oOdbi"),                    P(T("OW")),        T("UZ"),
                 F("LOK", 0)};
    s.columns << RowState();
    // The tagged name is split over two columns, so the mapping above sends kNazw2 to Inf and has
    // no entry for Nazw2.
    s.extra = [](const OlderRow& r, Values& v, QString*) {
        const QString tagged = r.Text("kNazw");
        v.Set("Nazw", GetTagValue(tagged, "1"));
        v.Set("Nazw2", GetTagValue(tagged, "2"));
        return true;
    };
    return RunTableImport(s, progress);
}

// The supplier's name and address are taken from the older client table by IDdost and not from the
// purchase, which is why the column list has no entries for them.
LegacyImportResult ImportLegacyPurchases(const LegacyProgress& progress) {
    QHash<QString, OlderClient> suppliers;
    if (!LoadOlderClients(&suppliers)) return ReadFailure();
    TableImport s;
    s.olderTable = "zak";
    s.olderKey = "IDz";
    s.target = "zakupy";
    s.columns = {T("Typ"),          T("KI"),            T("IDk", "IDdost"), T("Alias"),
                 W("Nr"),           T("Rej"),           T("Rok"),           T("Mc"),
                 T("NrR"),          T("Dwy", "Dot"),    T("Fak"),           T("Dfa", "Dwys"),
                 T("Tpl", "Dzap"),  P(T("Dpl", "Dplat")),                   T("NB"),
                 N("N0"),           N("N1"),            N("N2"),            N("N3"),
                 N("V1"),           N("V2"),            N("V3"),            P(T("NVAT3")),
                 P(N("VAT3")),      P(N("Clo", "clo")), N("Wart", "KwFak"), N("Zap"),
                 N("Rozl"),         T("Wal"),           N("Kurs"),          T("Dkurs", "DKurs"),
                 F("KursD", 0),     E("DkursD"),        T("NrK", "NrRK"),   T("DWyK", "DwysK"),
                 E("RejBOK"),       T("RejZZ", "Zam"),  P(T("RejVWE", "VWE")),
                 E("AdrK"),         P(T("Defn", "QOR_kod")),                F("Defni", 0),
                 T("Notk", "Notat"),                    E("OW"),            T("UZ"),
                 F("LOK", 0)};
    s.columns << RowState();
    s.extra = [&suppliers](const OlderRow& r, Values& v, QString*) {
        // An unknown ID gives an OlderClient with empty fields, so the name and address are then
        // written as empty text.
        const OlderClient sup = suppliers.value(r.Text("IDdost"));
        v.Set("Nazw", sup.Nazw);
        v.Set("Nazw2", sup.Nazw2);
        v.Set("Kodp", sup.Kodp);
        v.Set("Mias", sup.Mias);
        v.Set("Ulic", sup.Ul);
        // Layouts with this column keep the tax number in the purchase itself. That one comes
        // first, and the supplier's card fills in whichever part is empty. For layouts without it
        // neither column is written.
        if (r.Has("NIPprefd")) {
            const QString pref = r.Text("NIPprefd");
            const QString nip = r.Has("NIPd") ? r.Text("NIPd") : QString();
            v.Set("NIPx", pref.isEmpty() ? sup.NIPpref : pref);
            v.Set("NIP", nip.isEmpty() ? sup.NIP : nip);
        }
        return true;
    };
    return RunTableImport(s, progress);
}

// Brings two older tables into the same target table: definitions from cyklf, then their lines
// from cyklfp. In the target a line is told from a definition by Nr 1 instead of 0 and points to
// its definition by IDk. Both copies share one transaction, so definitions do not come in without
// their lines.
LegacyImportResult ImportLegacyRecurringInvoices(const LegacyProgress& progress) {
    // The price basis of each definition, for its lines.
    QHash<QString, QString> basis;
    if (OlderTableExists("cyklf") && !WalkOlderRows("cyklf", "ID", {}, {}, [&](const OlderRow& r) {
            basis.insert(r.Text("ID"), r.Text("NB"));
            return true;
        }))
        return ReadFailure();
    TableImport d;
    d.olderTable = "cyklf";
    d.olderKey = "ID";
    d.target = "fakturycyk";
    d.columns = {T("Typ", "RF"),   E("IDk"),            T("Rej", "REJ"),   T("Fp", "RZap"),
                 W("Dni"),         T("Dnext", "nasW"),  T("Dpl", "popW"),  N("Wart"),
                 T("NB"),          N("Rab"),            T("Bank", "BKnazw"),
                 T("BankN", "BKnr"),                    T("Inf", "Klient"), F("Defni", 2),
                 T("OsWy", "oWyst"),                    F("Akt", "T"),     T("Anul"),
                 W("Wers")};
    // Set on insert only, so importing again leaves the Nr of a definition that is already there
    // unchanged.
    d.onAppend = [](const OlderRow&, Values& v) { v.Set("Nr", 0); };
    TableImport l;
    l.olderTable = "cyklfp";
    l.olderKey = "IDp";
    l.target = "fakturycyk";
    l.columns = {E("Typ"),          T("Nazw", "Kod"),    T("Inf", "Nazw"),  E("Gr"),
                 T("Bank", "JM"),   T("BankN", "NVAT"),  T("BankS", "PKW"), N("V1", "VAT"),
                 F("N4", 0)};
    l.columns << RowState();
    // The older ID of the line's definition becomes its IDk. This works because the definitions
    // were written under their older IDs.
    l.onAppend = [](const OlderRow& r, Values& v) {
        v.Set("IDk", r.Text("ID"));
        v.Set("Nr", 1);
    };
    l.extra = [&basis](const OlderRow& r, Values& v, QString*) {
        const double price = VariantRound2(r.Value("Ce"));
        const double rate = r.Number("VAT");
        // A line whose definition is not in the map counts as net. At a rate of 23, a net price of
        // 100 is stored as N1 100 and N2 123; a gross price of 123 gives the same pair, with N1
        // now the computed one.
        const bool net = basis.value(r.Text("ID"), "N") == "N";
        v.Set("N0", VariantRound3(r.Value("il")));
        v.Set("N1", net ? price : NetFromGross2(price, rate));
        v.Set("N2", net ? GrossFromNet2(price, rate) : price);
        v.Set("V2", VatRateKindOf(r.Text("NVAT")));
        return true;
    };
    LegacyImportResult result;
    Transaction tx(0);
    RunTableImport(d, progress, &result);
    // The lines run only after a clean pass over the definitions. A cancel or failure there skips
    // both this step and the commit.
    if (result.ok()) RunTableImport(l, progress, &result);
    if (result.ok() && !tx.Commit()) {
        result.outcome = ImportOutcome::Failed;
        result.error = LastExecError;
    }
    return result;
}

// A one-to-one copy without hooks. Wal is written empty because it is not read from the older
// table, and a row that fails stops the run.
LegacyImportResult ImportLegacyTransfers(const LegacyProgress& progress) {
    TableImport s;
    s.olderTable = "przel";
    s.olderKey = "ID";
    s.target = "przelewy";
    s.columns = {T("Kier"),         T("Typ"),          T("IDk"),          T("Data"),
                 T("O1"),           T("O2"),           T("Ko", "Konto"),  N("Wart"),
                 E("Wal"),          T("Z1"),           T("Z2"),           T("Kz", "Kontz"),
                 T("Tyt"),          T("Tyt2"),         T("UZ"),           W("LOK")};
    s.columns << RowState();
    return RunTableImport(s, progress);
}

// Imports the offers and then their lines under one transaction and one result. The policies
// differ: an offer that fails gives up everything, while a line that fails is skipped with a
// notice. The progress callback counts twice from the start, once for each table with that table's
// total.
LegacyImportResult ImportLegacyOffers(const LegacyProgress& progress) {
    TableImport o;
    o.olderTable = "ofer";
    o.olderKey = "IDf";
    o.target = "zams";
    o.columns = {F("Ro", "o"),      T("Stan"),          T("IDk", "IDodb"), T("Alias"),
                 T("NIP"),          W("Nr"),            T("Rej"),          T("Rok"),
                 T("Mc"),           T("NrR"),           T("DWy", "DWys"),  T("Data", "DWys"),
                 N("N0"),           N("Wart"),          T("NB"),           N("WWart"),
                 N("N0r"),          N("Wartr"),         T("Wal"),          N("Kurs"),
                 F("przel", 1),     E("Nazw2"),         T("Os", "kNazw2"), T("KodP", "kKodP"),
                 T("Mias", "kMias"),                    T("Ulic", "kUl"),  T("T1"),
                 T("Mail"),         N("PrRab"),         T("Fak"),          T("DFak"),
                 E("Prz"),          T("Opis"),          T("Term"),         T("Plat"),
                 E("Notk"),         T("Tekst"),         F("isV", "TTT"),   T("OW", "Owyst"),
                 T("UZ", "Owyst")};
    o.columns << RowState();
    // The two tagged parts are put together without a blank, unlike in the invoices.
    o.extra = [](const OlderRow& r, Values& v, QString*) {
        const QString tagged = r.Text("kNazw");
        v.Set("Nazw", GetTagValue(tagged, "1") + GetTagValue(tagged, "2"));
        return true;
    };
    TableImport l;
    l.olderTable = "oferspec";
    l.olderKey = "ID";
    l.target = "zamsy";
    l.onError = OnRowError::Notice;
    // Lines are given PLN at a rate of 1 as fixed values, independent of the currency of their
    // offer.
    l.columns = {F("Ro", "o"),      T("Rodz"),          T("NrR"),          W("Poz"),
                 T("IDf"),          T("Kod"),           T("Nazw"),         T("JM"),
                 N("il"),           N("CN"),            N("CB"),           N("Cz"),
                 N("Cena"),         T("NVat"),          N("VAT"),          N("PrRab"),
                 F("Wal", "PLN"),   F("Kurs", 1),       T("Opis"),         E("UZ")};
    l.columns << RowState();
    l.extra = [](const OlderRow& r, Values& v, QString*) {
        v.Set("Mag", MagOrOne(r));
        return true;
    };
    LegacyImportResult result;
    Transaction tx(0);
    RunTableImport(o, progress, &result);
    // Reached only when the offers went through, as the lines refer to them by IDf.
    if (result.ok()) RunTableImport(l, progress, &result);
    if (result.ok() && !tx.Commit()) {
        result.outcome = ImportOutcome::Failed;
        result.error = LastExecError;
    }
    return result;
}

// ---- Reservations ---------------------------------------------------------------------------

LegacyImportResult ImportLegacyReservations(const LegacyProgress& progress) {
    LegacyImportResult result;
    if (!OlderTableExists("rezerw")) return result;
    // In this table headers and lines lie together. A header has 'x' in DoID, and a line has the
    // ID of its header there. The total thus counts reservations and not their lines.
    const int total = CountOlderRows("rezerw", "DoID='x'");
    if (total < 0) {
        result.outcome = ImportOutcome::Failed;
        result.error = LastExecError;
        return result;
    }
    Transaction tx(0);
    const TableDef* dokDef = FindTable("dok");
    const TableDef* specDef = FindTable("spec");
    // Both writers share the result, so `written` and `appended` cover headers and lines, while
    // `rows` is raised once per reservation.
    LegacyImporter headers{result, dokDef, "dok"};
    LegacyImporter lines{result, specDef, "spec"};
    int done = 0;
    bool failed = false, cancelled = false;
    // Walked by Kod, the date stamp, so new numbers are given out in order of time. Written for
    // each reservation in turn: the number, the header, then its lines.
    const bool read = WalkOlderRows("rezerw", "ID", "DoID='x'", "Kod", [&](const OlderRow& r) {
        ++result.rows;
        const QString id = r.Text("ID");
        const QString stamp = r.Text("Kod");
        const QDateTime when = StoredDateToDate(stamp);
        const QDate date = when.date();
        // The month is cut from the stamp as text: one that begins 20090314 gives year 2009 and
        // month 03. A stamp that is no date puts the reservation in year "0000", which has a
        // number sequence of its own.
        const QString year = date.isValid() ? QString::number(date.year()) : QString("0000");
        const QString month = stamp.mid(4, 2);
        // A reservation imported before keeps its number; a new one takes the next free one.
        int number = 0;
        TDataSet prior;
        if (!OpenQuery(prior, "SELECT Nr, Rok FROM " + Tab("dok") + " WHERE ID=? AND Rej='BUF'",
                       {id})) {
            result.error = LastExecError;
            failed = true;
            return false;
        }
        // The old number counts only within the same year. If the stamp now belongs to another
        // year, the number could already be in use there, so a new one is drawn.
        if (!prior.Eof() && prior.Str("Rok") == year) number = int(prior.Int("Nr"));
        prior.Close();
        if (number == 0) {
            TDataSet top;
            if (!OpenQuery(top, "SELECT MAX(Nr) AS m FROM " + Tab("dok") +
                                    " WHERE Rej='BUF' AND Rok=?",
                           {year})) {
                result.error = LastExecError;
                failed = true;
                return false;
            }
            // Headers written earlier in this run are in the table already, so the maximum
            // includes them. If 7 is the highest number in 2009, this reservation becomes
            // BUF/8/2009/03 and the next new one gets 9.
            number = int(top.Int("m")) + 1;
        }
        const QString nrr = "BUF/" + QString::number(number) + "/" + year + "/" + month;
        // Gross value of the reservation: its CB, or the price column of layouts without it.
        const QVariant grossValue = r.Has("CB") ? r.Value("CB") : r.Value("ce");
        const double gross = VariantToFloat(grossValue);
        Values v;
        const QString dateText = DateToStoredText(date);
        v.Set("Typ", "BUF");
        v.Set("IDk", QString());
        v.Set("RejWZ", QString());
        v.Set("RejPAR", QString());
        v.Set("Alias", r.Text("Alias"));
        v.Set("Gr", QString());
        v.Set("Nr", number);
        v.Set("Rej", "BUF");
        v.Set("Rok", year);
        v.Set("Mc", month);
        v.Set("NrR", nrr);
        v.Set("Dwy", dateText);
        v.Set("DSp", dateText);
        v.Set("Fp", "przelew");
        v.Set("Dni", 14);
        v.Set("Tpl", DateToStoredText(date.addDays(14)));
        v.Set("Dpl", QString());
        for (const char* c : {"N0", "N1", "N3", "N4", "V1", "V4", "Zap", "Przedp", "Rab", "PrRab",
                              "Cen", "Defni"})
            v.Set(QString::fromLatin1(c), 0);
        // The older row has one gross amount, so net and VAT are both worked out from it at the
        // basic rate. The fields for other rates were set to zero above.
        v.Set("N2", NetFromGross2(gross, VatRateBasic));
        v.Set("V2", VatFromGross(gross, VatRateBasic));
        v.Set("Wart", VariantRound2(gross));
        v.Set("WWart", VariantRound2(gross));
        v.Set("Koszt", VariantRound2(r.Value("cz")));
        v.Set("NB", "B");
        for (const char* c : {"status", "Notk", "osWy", "osOd", "Bank", "BankN", "NIPx", "NIP",
                              "Reg", "Nazw2", "Inf", "KodP", "Mias", "Ulic", "AdrK", "RejBOK",
                              "RejOF", "RejPRO", "OW", "UZ"})
            v.Set(QString::fromLatin1(c), QString());
        v.Set("WSK", "NNNNNNNN");
        v.Set("Wal", "PLN");
        v.Set("Kurs", 1);
        v.Set("Przel", 1);
        v.Set("Nazw", r.Text("Alias"));
        v.Set("Akt", r.Text("Akt"));
        v.Set("Anul", r.Text("Anul"));
        v.Set("Wers", r.Whole("Wers"));
        QString error;
        // A header that cannot be written ends the import, as its lines would have nothing to
        // belong to. The hook and the existing ID are empty: the row is found by its own ID.
        if (!headers.Write(id, v, {}, {}, &error)) {
            result.error = error;
            failed = true;
            return false;
        }
        // Its lines, with the header's number and client.
        TDataSet ls(kLegacyTag);
        // The lines are gathered first and written after the older set is closed. If reading
        // breaks off halfway, the run fails before a line of this reservation has been written.
        QList<Values> lineRows;
        QStringList lineIds;
        if (!OpenQuery(ls, "SELECT * FROM rezerw WHERE DoID=? AND Anul<>'T'", {id})) {
            result.error = LastExecError;
            failed = true;
            return false;
        }
        {
            // The braces end the life of this object before ls is closed, since it refers to ls.
            const OlderRow l(ls);
            for (; !ls.Eof(); ls.Next()) {
                Values x;
                // The gross unit price: CB, or the price column of layouts without it.
                const QVariant gross = l.Has("CB") ? l.Value("CB") : l.Value("ce");
                const double cb = VariantRound2(gross);
                const QString label = l.Text("NVat");
                double rate = VatRatePercentOf(label);
                // compare() answers 0 for equal texts, so the last test means "not zw". A rate of
                // 0 is believed for labels that start with 0 and for zw in either case; for
                // others, such as an empty label, the basic rate is used.
                if (rate <= 0 && !label.startsWith('0') && label.compare("zw", Qt::CaseInsensitive))
                    rate = VatRateBasic;
                x.Set("Typ", "BUF");
                x.Set("PR", "R");
                x.Set("TU", "T");
                x.Set("NrR", nrr);
                x.Set("Poz", 1);
                x.Set("IDf", id);
                x.Set("IDpar", QString());
                x.Set("IDwz", QString());
                x.Set("Data", dateText);
                x.Set("Mag", MagOrOne(l));
                x.Set("Kod", l.Text("Kod"));
                x.Set("Nazw", l.Text("Nazw"));
                x.Set("JM", l.Text("JM"));
                x.Set("il", l.Number("il"));
                // The net price comes from the gross price rounded to 2 decimals, so the two
                // stored prices fit together, whereas Cena keeps the older price without rounding.
                x.Set("CN", NetFromGross2(cb, rate));
                x.Set("CB", cb);
                x.Set("Cena", VariantToFloat(gross));
                x.Set("Cz", l.Number("Cz"));
                x.Set("NB", "B");
                x.Set("NVat", label);
                x.Set("VAT", rate);
                x.Set("stVAT", VatRateKindOf(label));
                x.Set("PrRab", 0);
                x.Set("Alias", r.Text("Alias"));
                x.Set("PKW", QString());
                x.Set("Kat", QString());
                x.Set("Gr", QString());
                x.Set("Wal", "PLN");
                x.Set("Kurs", 1);
                x.Set("przel", 1);
                x.Set("KA", QString());
                x.Set("UZ", QString());
                // The state columns come from the header r, not from the line l, so a reservation
                // and its lines agree in them.
                x.Set("Akt", r.Text("Akt"));
                x.Set("Anul", r.Text("Anul"));
                x.Set("Wers", r.Whole("Wers"));
                lineRows << x;
                lineIds << l.Text("ID");
            }
        }
        if (ls.Failed()) {
            result.error = LastExecError;
            failed = true;
            return false;
        }
        ls.Close();
        for (int i = 0; i < lineRows.size(); ++i) {
            // One bad line does not stop the run: it is skipped with a notice and the reservation
            // stays without it.
            if (!lines.Write(lineIds[i], lineRows[i], {}, {}, &error)) {
                ++result.skipped;
                result.notices << error;
            }
        }
        ++done;
        if (progress && !progress(done, total)) {
            cancelled = true;
            return false;
        }
        return true;
    });
    if (!read && !failed) {
        failed = true;
        result.error = LastExecError;
    }
    if (failed || cancelled) {
        result.outcome = failed ? ImportOutcome::Failed : ImportOutcome::Cancelled;
        tx.Rollback();
        return result;
    }
    if (!tx.Commit()) {
        result.outcome = ImportOutcome::Failed;
        result.error = LastExecError;
    }
    return result;
}

// ---- Relinking ------------------------------------------------------------------------------

namespace {

struct SalesHeader {
    QString Alias, IDk;
};
struct ClientCard {
    QString Alias, NIP, Gr, Nazw, Nazw2, Ulic, Mias, KodP;
};

// Walks a current table in pages by a key column (first by an order column when given).
bool WalkCurrentRows(const QString& table, const QString& columns, const QString& orderColumn,
                     const std::function<bool(const TDataSet&)>& fn) {
    // Pages in the same way as WalkOlderRows, but over the current firm's tables, with ID as the
    // key. `columns` must name ID and the order column, because both are read from the result to
    // find the next page. True is also the answer when fn stops the walk, so a caller that stops
    // has to remember why.
    QString lastOrder, lastId;
    bool first = true;
    for (;;) {
        QString sql = "SELECT TOP " + QString::number(kPageSize) + " " + columns + " FROM " +
                      Tab(table) + " WHERE Anul<>'T'";
        QVariantList params;
        const QString order = orderColumn.isEmpty() ? QString() : "COALESCE(" + orderColumn + ",'')";
        if (!first) {
            if (order.isEmpty()) {
                sql += " AND ID>?";
                params << lastId;
            } else {
                sql += " AND (" + order + ">? OR (" + order + "=? AND ID>?))";
                params << lastOrder << lastOrder << lastId;
            }
        }
        sql += " ORDER BY " + (order.isEmpty() ? QString("ID") : order + ", ID");
        TDataSet ds;
        if (!OpenQuery(ds, sql, params)) return false;
        first = false;
        int n = 0;
        // fn may update the rows it is given as long as it leaves ID and the order column alone.
        // Changing those would move rows across the page border, to be met twice or not at all.
        for (; !ds.Eof(); ds.Next(), ++n) {
            lastId = ds.Str("ID");
            if (!orderColumn.isEmpty()) lastOrder = ds.Str(orderColumn);
            if (!fn(ds)) return true;
        }
        if (ds.Failed()) return false;
        if (n < kPageSize) return true;
    }
}

}  // namespace

// Gives document lines the client alias of the document they belong to. The aliases of invoices,
// warehouse documents, purchases and client cards are read into maps first, then the lines are
// walked once, so the look-ups need no queries of their own. It reads and writes the current
// tables, so the documents and clients must have been imported before.
LegacyImportResult RepairClientLinks(const LegacyProgress& progress) {
    LegacyImportResult result;
    QHash<QString, SalesHeader> sales;
    QHash<QString, QString> warehouse, purchases;
    QHash<QString, ClientCard> clients;
    bool ok = WalkCurrentRows("faktury", "ID, Alias, IDk", {}, [&](const TDataSet& d) {
        sales.insert(d.Str("ID"), {VariantToStr(d.Field("Alias")), VariantToStr(d.Field("IDk"))});
        return true;
    });
    // Once a walk has failed, the following ones are skipped, so LastExecError still belongs to
    // the failed one when it is read below.
    ok = ok && WalkCurrentRows("dok", "ID, Alias", {}, [&](const TDataSet& d) {
        warehouse.insert(d.Str("ID"), VariantToStr(d.Field("Alias")));
        return true;
    });
    ok = ok && WalkCurrentRows("zakupy", "ID, Alias", {}, [&](const TDataSet& d) {
        purchases.insert(d.Str("ID"), VariantToStr(d.Field("Alias")));
        return true;
    });
    ok = ok && WalkCurrentRows("klienci", "ID, Alias, NIP, Gr, Nazw, Nazw2, Ulic, Mias, KodP", {},
                               [&](const TDataSet& d) {
                                   clients.insert(d.Str("ID"),
                                                  {VariantToStr(d.Field("Alias")),
                                                   VariantToStr(d.Field("NIP")),
                                                   VariantToStr(d.Field("Gr")),
                                                   VariantToStr(d.Field("Nazw")),
                                                   VariantToStr(d.Field("Nazw2")),
                                                   VariantToStr(d.Field("Ulic")),
                                                   VariantToStr(d.Field("Mias")),
                                                   VariantToStr(d.Field("KodP"))});
                                   return true;
                               });
    if (!ok) {
        result.outcome = ImportOutcome::Failed;
        result.error = LastExecError;
        return result;
    }
    const QVariant count = QueryValue("SELECT COUNT(*) FROM " + Tab("spec") + " WHERE Anul<>'T'");
    if (!count.isValid()) {
        result.outcome = ImportOutcome::Failed;
        result.error = LastExecError;
        return result;
    }
    const int total = count.toInt();
    Transaction tx(0);
    int done = 0;
    bool failed = false, cancelled = false;
    // Walked by IDf, so the lines of one document come one after another. The update below changes
    // Alias alone and does not disturb the paging. The steps run in a fixed order and a later one
    // overrides an earlier: a line whose invoice says "B" and whose IDwz document says "C" ends
    // with "C".
    ok = WalkCurrentRows("spec", "ID, IDf, Typ, IDpar, IDwz, Alias", "IDf", [&](const TDataSet& d) {
        ++result.rows;
        const QString idf = VariantToStr(d.Field("IDf"));
        const QString kind = VariantToStr(d.Field("Typ"));
        const QString original = VariantToStr(d.Field("Alias"));
        QString alias = original;
        bool write = false;
        const bool purchase = kind.startsWith("ZA");
        // Purchases are left out here and looked up in their own map further down. An empty alias
        // in the invoice is no reason to wipe the one in the line.
        if (!idf.isEmpty() && !purchase) {
            const auto it = sales.constFind(idf);
            if (it != sales.cend() && !it->Alias.isEmpty() && it->Alias != alias) {
                alias = it->Alias;
                write = true;
            }
        }
        // A receipt line goes one step further: from IDpar to the invoice row, and from its IDk to
        // the client card, whose alias wins over the one in the invoice. When the two differ, the
        // invoice row gets the card's name, address and tax number too.
        if (kind == "PAR") {
            const auto it = sales.find(VariantToStr(d.Field("IDpar")));
            if (it != sales.end() && !it->IDk.isEmpty()) {
                const auto c = clients.constFind(it->IDk);
                if (c != clients.cend()) {
                    alias = c->Alias;
                    write = true;
                    if (it->Alias != c->Alias) {
                        if (UpdateRowById("faktury",
                                          {{"Alias", c->Alias}, {"NIP", c->NIP}, {"Gr", c->Gr},
                                           {"Nazw", c->Nazw}, {"Nazw2", c->Nazw2},
                                           {"Ulic", c->Ulic}, {"Mias", c->Mias},
                                           {"KodP", c->KodP}},
                                          it.key()) != 1) {
                            failed = true;
                            return false;
                        }
                        // The map is corrected along with the table, so the next lines of the same
                        // receipt see equal aliases and do not update the invoice again. This is
                        // why find is used here and not constFind.
                        it->Alias = c->Alias;
                    }
                }
            }
        }
        if (!idf.isEmpty() && purchase) {
            const auto it = purchases.constFind(idf);
            if (it != purchases.cend() && !it->isEmpty() && *it != alias) {
                alias = *it;
                write = true;
            }
        }
        const QString idwz = VariantToStr(d.Field("IDwz"));
        // Comes last, so for a line with a known warehouse document the alias of that document
        // decides.
        if (!idwz.isEmpty() && !purchase) {
            const auto it = warehouse.constFind(idwz);
            if (it != warehouse.cend() && !it->isEmpty() && *it != alias) {
                alias = *it;
                write = true;
            }
        }
        // Receipt lines are written again even when equal; the others only when they change.
        if (write && (alias != original || kind == "PAR")) {
            // One row has to change exactly. Any other count is taken as a failure and undoes the
            // repair.
            if (UpdateRowById("spec", {{"Alias", alias}}, d.Str("ID")) != 1) {
                failed = true;
                return false;
            }
            ++result.written;
        }
        ++done;
        if (progress && !progress(done, total)) {
            cancelled = true;
            return false;
        }
        return true;
    });
    // Without a failure noted by the callback, a false answer means a page could not be read.
    if (!ok && !failed) failed = true;
    if (failed || cancelled) {
        result.outcome = failed ? ImportOutcome::Failed : ImportOutcome::Cancelled;
        // The error text is copied before Rollback, the next database call. A cancelled run
        // reports none.
        result.error = failed ? LastExecError : QString();
        tx.Rollback();
        return result;
    }
    if (!tx.Commit()) {
        result.outcome = ImportOutcome::Failed;
        result.error = LastExecError;
    }
    return result;
}

// ---- The firm -------------------------------------------------------------------------------

namespace {

// A table prefix made from the older alias that no firm uses yet.
QString FreeFirmPrefix(const QString& olderAlias) {
    // Starts from at most 6 characters of the alias. A prefix has to begin with a letter, so a
    // base such as "123abc" becomes "f123ab", and an empty one becomes "f".
    QString base = MakeCode(olderAlias).left(6).toLower();
    if (base.isEmpty() || !base[0].isLetter()) base = ("f" + base).left(6);
    auto taken = [](const QString& p) {
        return QueryValue("SELECT COUNT(*) FROM firmy WHERE LOWER(Alias)=?", {p}).toInt() > 0;
    };
    QString prefix = base;
    // While a candidate is refused or in use, a new one is made from the first 4 characters and 2
    // random hex digits: "sklepx" may turn into "sklea3". This keeps the length at 6 or less.
    for (int i = 0; i < 100 && (!FirmPrefixProblem(prefix).isEmpty() || taken(prefix)); ++i)
        prefix = (base.left(4) + RandomHexSuffix().left(2)).toLower();
    return prefix;
}

}  // namespace

// Has three ways. A firm that already bears the older alias is just opened; else the firm chosen
// by the user is overwritten with the older data; else a new firm with a prefix of its own is
// added. The last two then go on to create the tables and open the firm. *message is set on
// success as well, with the next step for the user.
bool ImportLegacyFirm(const QString& chosenFirm, QString* message) {
    TDataSet older(kLegacyTag);
    if (!OpenQuery(older, "SELECT * FROM firma") || older.Eof()) {
        *message = "Nie znaleziono danych firmy";
        return false;
    }
    const OlderRow r(older);
    const QString olderAlias = r.Text("Alias");
    TDataSet found;
    // Looks for a firm whose NS is the older alias. NS is written below, so a second run for the
    // same older database ends here.
    if (OpenQuery(found, "SELECT TOP 1 * FROM firmy WHERE NS=? AND Anul<>'T'", {olderAlias}) &&
        !found.Eof()) {
        const QString alias = VariantToTrimmedStr(found.Field("Alias"));
        found.Close();
        QString why;
        if (!OpenFirmInSession(alias, &why)) {
            *message = why;
            return false;
        }
        *message = "Jest już zapisana firma " + olderAlias + " Można przejść do Kroku 3.";
        return true;
    }
    found.Close();
    TDataSet chosen;
    QString id, prefix;
    bool existing = false;
    if (OpenQuery(chosen, "SELECT TOP 1 * FROM firmy WHERE NS=? AND Anul<>'T'",
                  {VariantToStr(chosenFirm)}) &&
        !chosen.Eof()) {
        id = chosen.Str("ID");
        // An existing firm keeps its prefix, since its tables are named by it. A new one here
        // would cut the firm off from its data.
        prefix = VariantToTrimmedStr(chosen.Field("Alias")).toLower();
        existing = true;
    }
    chosen.Close();
    if (!existing) {
        id = NewRecordId("V");
        prefix = FreeFirmPrefix(olderAlias);
    }
    const QString mailbox = r.Text("Hpo");
    const QString storedMailbox = mailbox.isEmpty() ? QString() : StorePassword(mailbox);
    // Checked before anything is written, so a failed encryption leaves the list of firms as it
    // was.
    if (!mailbox.isEmpty() && storedMailbox.isEmpty()) {
        *message = "Nie można zaszyfrować hasła poczty";
        return false;
    }
    Values v;
    v.Set("NS", olderAlias);
    v.Set("Dom", QString());
    v.Set("Alias", prefix);
    v.Set("Nazw", r.Text("Nazw"));
    v.Set("Nazw2", r.Text("Nazw2"));
    v.Set("Ulic", r.Text("Ul"));
    v.Set("KodP", r.Text("kodP"));
    v.Set("Mias", r.Text("Mias"));
    v.Set("NIPx", r.Has("NIPpref") ? r.Text("NIPpref") : QString());
    v.Set("NIPVAT", "N");
    v.Set("NIP", r.Text("nip"));
    v.Set("Reg", r.Text("regon"));
    for (const char* c : {"t1", "t2", "fax", "mail", "WWW", "GG"})
        v.Set(QString::fromLatin1(c), r.Text(QString::fromLatin1(c)));
    v.Set("Bank", r.Text("bank"));
    v.Set("BankN", r.Text("nrkon"));
    v.Set("Swift", r.Has("Swift") ? r.Text("Swift") : QString());
    v.Set("UzE", r.Text("Upo"));
    v.Set("HaE", storedMailbox);
    v.Set("SeE", r.Text("Spo"));
    v.Set("AuE", r.Text("Apo"));
    v.Set("AdE", r.Text("Adrpo"));
    v.Set("PoE", 25);
    v.Set("SSLE", "N");
    v.Set("ODdz", r.Text("ODdz"));
    v.Set("ODKodP", r.Text("ODKodP"));
    v.Set("ODMias", r.Text("ODMias"));
    v.Set("ODUlic", r.Text("ODUl"));
    v.Set("ODT1", QString());
    v.Set("ODT2", QString());
    v.Set("MiasW", r.Has("MiasW") ? r.Text("MiasW") : QString());
    v.Set("NrWet", QString());
    v.Set("Akt", "T");
    v.Set("Anul", "N");
    v.Set("Wers", 0);
    // The older row is no longer needed, and r must not be used from here on.
    older.Close();
    const TableDef* firmy = FindTable("firmy");
    for (auto& [column, value] : v.row()) value = Fit(firmy, column, value);
    {
        Transaction tx(0);
        int ok = 0;
        if (existing) {
            ok = UpdateRowById("firmy", v.row(), id);
        } else {
            // The ID goes first and only into a new row. An existing firm is found by its ID and
            // keeps its Hasl and WersBaza, which are set in this branch alone.
            Values full;
            full.Set("ID", id);
            for (const auto& [column, value] : v.row()) full.Set(column, value);
            // The firm's password is not carried over: the older form is the password itself.
            full.Set("Hasl", QString());
            full.Set("WersBaza", 1);
            ok = InsertRow("firmy", full.row());
        }
        // Commit runs only after a successful write, and the block ends the transaction before the
        // tables are made.
        if (!ok || !tx.Commit()) {
            *message = LastExecError;
            return false;
        }
    }
    // The order matters: the tables must exist before the dictionaries are filled and the schema
    // is upgraded. The || stops at the first step that fails, and because the stored version is
    // read as part of the last step, it is asked for after the first two are done.
    if (!CreateFirmTables(prefix) || !SeedDefaultDictionaries(prefix) ||
        !UpgradeFirmTables(StoredSchemaVersion(prefix), prefix)) {
        *message = LastExecError;
        return false;
    }
    QString why;
    if (!OpenFirmInSession(prefix, &why)) {
        *message = why;
        return false;
    }
    // Written once the firm has opened, so a failure above leaves the former entry in place.
    LMDIni().WriteString("PARAM", "FIRMA", SessionFirmPrefix);
    *message = "Zaimportowano - Przejdź do kroku 3-go (Importuj wszystkie dane)";
    return true;
}

}  // namespace trovela
