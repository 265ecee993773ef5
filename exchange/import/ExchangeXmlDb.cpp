/*
 * Moves rows between the firm's tables and an exchange file. The document export reads headers,
 * live lines, clients and goods in batches, writes them document by document and marks the
 * headers, while the card-file export streams one table. The import runs in one transaction:
 * Importer checks the root, gathers the records by kind and writes them batch by batch, then
 * cancels the document lines the file left out. Database errors are copied from LastExecError
 * right after the failing statement and end in the outcome's error text.
 */
#include "exchange/import/ExchangeXmlDb.h"

#include <QDateTime>
#include <QSet>
#include <cmath>

#include "core/ColumnBounds.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Values.h"
#include "database/Schema.h"
#include "exchange/import/ExchangeRecords.h"

namespace trovela {

namespace {

constexpr int ExportBatch = 200;
constexpr int MaxNotes = 100;

using Values = QHash<QString, QVariant>;

Values RowValues(const TDataSet& ds, QStringList* names) { return ExchangeRowValues(ds, names); }

// Three gives "?,?,?". Zero gives an empty text and with it an empty IN (), so every caller here
// passes a list that has at least one entry.
QString Marks(qsizetype n) {
    QString s;
    s.reserve(n * 2);
    for (qsizetype i = 0; i < n; ++i) s += i ? ",?" : "?";
    return s;
}

QVariantList Params(const QStringList& list) {
    QVariantList out;
    out.reserve(list.size());
    for (const QString& s : list) out << s;
    return out;
}

QString LineTable(XmlRecordKind header) {
    return header == XmlRecordKind::Order ? "zamsy" : "spec";
}

void WriteRecord(ExchangeFileWriter& w, const XmlKindDef& def, const Values& row) {
    w.Record("co", def.co, ExchangeXmlAttributes(def, row), ExchangeXmlElements(def, row));
}

// Gives a record as text instead of writing it, so that a client or goods row formatted once can
// be appended after several documents.
QString RecordText(const XmlKindDef& def, const Values& row) {
    return ExchangeFileWriter::RecordText("co", def.co, ExchangeXmlAttributes(def, row),
                                          ExchangeXmlElements(def, row));
}

bool StartWriter(ExchangeFileWriter& w, const QString& path, XmlExportOutcome& out) {
    QList<std::pair<QString, QString>> root;
    if (!ExchangeXmlRootAttributes(&root)) {
        out.error = LastExecError;
        return false;
    }
    if (w.Open(path, QDate::currentDate(), root)) return true;
    out.error = w.Error();
    return false;
}

// Closes an export in a fixed order: finish the file's content, commit the database, then commit
// the file. A write error in the first step returns before the export marks are committed, and a
// failed database commit cancels the file. tx is null for the card-file export, which changes no
// rows.
bool Finish(ExchangeFileWriter& w, Transaction* tx, XmlExportOutcome& out) {
    if (!w.Finish()) {
        out.error = w.Error();
        return false;
    }
    if (tx && !tx->Commit()) {
        out.error = LastExecError;
        w.Cancel();
        return false;
    }
    if (!w.Commit()) {
        out.error = w.Error();
        return false;
    }
    out.records = w.RecordsWritten();
    out.ok = true;
    return true;
}

// ---- import -------------------------------------------------------------------------------

// A change stamp as a number to compare: "yyyyMMddHHmmss"; a bare date counts as its day's start
// and is compared by the day only.
struct Stamp {
    QString day;   // yyyyMMdd
    QString time;  // HHmmss, "" for a bare date
};
// Drops everything but digits, so "2024-03-05 14:07:09" gives day 20240305 and time 140709. With 8
// to 13 digits only the day is kept, and with fewer the stamp is empty, which means unknown.
Stamp StampOf(const QString& text) {
    QString digits;
    for (QChar c : text)
        if (c.isDigit()) digits += c;
    if (digits.size() < 8) return {};
    return {digits.left(8), digits.size() >= 14 ? digits.mid(8, 6) : QString()};
}
// Answers true only when both stamps are known well enough to show the local one is later. An
// unknown day, or the same day with either time missing, gives false and lets the file's row be
// written. Plain text comparison works because the parts are digits of fixed width: on one day
// 140709 is later than 090000.
bool Later(const Stamp& local, const Stamp& file) {
    if (local.day.isEmpty() || file.day.isEmpty()) return false;
    if (local.day != file.day) return local.day > file.day;
    if (local.time.isEmpty() || file.time.isEmpty()) return false;
    return local.time > file.time;
}

// The value the column keeps, from the value read: a number into a text column as its shortest
// decimal text, into a whole-number column rounded; a text cut to the column's width.
QVariant StoredValue(const ColumnDef& c, const QVariant& v) {
    switch (c.type) {
        case ColType::Text:
        case ColType::Memo: {
            QString s;
            // Fifteen significant digits hide the noise of binary fractions: 0.1 + 0.2 becomes
            // "0.3", and 12.50 becomes "12.5".
            if (v.typeId() == QMetaType::Double) s = QString::number(v.toDouble(), 'g', 15);
            else s = v.toString();
            if (c.type == ColType::Text && c.size > 0 && s.size() > c.size) s.truncate(c.size);
            return s;
        }
        case ColType::Int:
            if (v.typeId() == QMetaType::Double) {
                // Halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3. The bound of
                // 9e18 lies below the largest qint64, about 9.22e18, so the cast is defined; a
                // greater, infinite or NaN value stays a double.
                const double d = std::round(v.toDouble());
                return std::isfinite(d) && std::fabs(d) < 9e18 ? QVariant(qint64(d)) : QVariant(d);
            }
            return v.typeId() == QMetaType::QString ? QVariant(VariantToInt(v)) : v;
        case ColType::Float:
            return v.typeId() == QMetaType::QString ? QVariant(VariantToFloat(v)) : v;
    }
    return v;
}

struct Pending {
    XmlRecordValues values;
    qint64 number = 0;
};

// Takes the file in the order Root, Take for each record, FlushAll. Records wait in one list per
// kind, so the rows of a batch are looked up together. A false answer stops the import: Fatal then
// has the reason, or is empty when the question in Root was declined. The options and the outcome
// are held by reference and must outlive it.
class Importer {
  public:
    Importer(const XmlImportOptions& o, XmlImportOutcome& out) : o_(o), out_(out) {}

    bool Root(const ExchangeFileRoot& root) {
        // Set before any record is taken, since the flushes compare local change stamps with it.
        // Without the czas attribute it stays empty and no local row counts as newer.
        fileStamp_ = StampOf(root.attributes.value(XmlMomentAttribute));
        bool failed = false;
        const QString question = ExchangeXmlFirmQuestion(root, &failed);
        if (failed) {
            fatal_ = LastExecError;
            return false;
        }
        if (question.isEmpty()) return true;
        // Without a confirm callback a question counts as refused.
        if (o_.confirm && o_.confirm(question)) return true;
        out_.cancelled = true;
        return false;
    }

    // One record of the file; false stops the reading (failed statement, or a record without co).
    bool Take(const ExchangeFileRecord& rec) {
        ++out_.read;
        // A missing co ends the whole import, while an unknown co or a missing key drops just that
        // record.
        if (!rec.attributes.contains("co")) {
            fatal_ = "Zapis nr " + QString::number(rec.number) +
                     " nie ma atrybutu co: to nie jest plik wymiany danych.";
            return false;
        }
        XmlRecordValues v = ExchangeXmlValuesOf(rec);
        if (!v.def) {
            Drop(rec.number, "nieznany rodzaj zapisu \"" + rec.attributes.value("co") + "\"");
            return true;
        }
        if (!v.hasKey || v.key.isEmpty()) {
            Drop(rec.number, v.def->co + ": brak klucza zapisu");
            return true;
        }
        // Must come before v is moved into the batch. Noting the line now, not when it is written,
        // keeps a line whose values are refused later from being cancelled as left out.
        NoteDocumentPart(v);
        QList<Pending>& batch = pending_[int(v.def->kind)];
        batch.append({std::move(v), rec.number});
        if (batch.size() >= o_.batch) return Flush(batch.first().values.def->kind);
        return true;
    }

    bool FlushAll() {
        // Writes what is left of each kind, headers before lines. The cancelling waits for this,
        // because headers_ is complete only after the last batch.
        for (const XmlKindDef& d : ExchangeXmlKinds())
            if (!Flush(d.kind)) return false;
        return CancelLinesLeftOut("spec", headers_[0], fileLines_[0]) &&
               CancelLinesLeftOut("zamsy", headers_[1], fileLines_[1]);
    }

    QString Fatal() const { return fatal_; }

  private:
    // A document's header in the file comes with every live line it has at the source, so the
    // lines of that header that the file does not carry are lines removed or cancelled there.
    // Index 0: sales and purchase documents with their lines in spec; 1: orders with zamsy.
    static int DocumentSide(XmlRecordKind k) {
        switch (k) {
            case XmlRecordKind::Sales:
            case XmlRecordKind::Purchase:
            case XmlRecordKind::Line: return 0;
            case XmlRecordKind::Order:
            case XmlRecordKind::OrderLine: return 1;
            default: return -1;
        }
    }
    void NoteDocumentPart(const XmlRecordValues& v) {
        const XmlRecordKind k = v.def->kind;
        if (k == XmlRecordKind::Line || k == XmlRecordKind::OrderLine)
            fileLines_[DocumentSide(k)].insert(v.key);
    }
    // Collects the headers that were inserted or updated, each once. A dropped header is not among
    // them, so the lines it has in the table stay as they are. FlushRows calls this for clients
    // and lines too, and the test below passes them over.
    void NoteHeaderWritten(XmlRecordKind k, const QString& id) {
        const int side = DocumentSide(k);
        if (side >= 0 && k != XmlRecordKind::Line && k != XmlRecordKind::OrderLine &&
            !headers_[side].contains(id))
            headers_[side] << id;
    }
    // Marks cancelled the live lines of the written headers that the file does not carry.
    bool CancelLinesLeftOut(const QString& table, const QStringList& headers,
                            const QSet<QString>& inFile) {
        // With live lines L1, L2 and L3 under a header in the table and L1 and L3 in the file,
        // only L2 gets Anul "T". Lines just imported are in the file's set and so are not touched.
        // COALESCE makes a NULL mark count as live.
        for (qsizetype start = 0; start < headers.size(); start += 200) {
            const QStringList chunk = headers.mid(start, 200);
            QStringList stale;
            TDataSet ds;
            if (!OpenQuery(ds, "SELECT ID FROM " + Tab(table) + " WHERE IDf IN (" +
                                   Marks(chunk.size()) + ") AND COALESCE(Anul, '') <> 'T'",
                           Params(chunk)))
                return Failed();
            for (; !ds.Eof(); ds.Next())
                if (!inFile.contains(ds.Str("ID"))) stale << ds.Str("ID");
            if (ds.Failed()) return Failed();
            ds.Close();
            for (qsizetype at = 0; at < stale.size(); at += 200) {
                const QStringList part = stale.mid(at, 200);
                if (UpdateRows(table, {{"Anul", "T"}, {"Akt", "T"}, {"Wers", 0}},
                               "ID IN (" + Marks(part.size()) + ")", Params(part)) != 1)
                    return Failed();
                out_.cancelledLines += part.size();
            }
        }
        return true;
    }

    void Drop(qint64 number, const QString& why) {
        ++out_.dropped;
        Note(number, why);
    }
    void Note(qint64 number, const QString& why) {
        if (out_.notes.size() < MaxNotes)
            out_.notes << "Zapis nr " + QString::number(number) + ": " + why;
    }
    // Call it straight after the failing statement, as another statement may replace
    // LastExecError. It answers false so that callers can return it directly.
    bool Failed() {
        fatal_ = LastExecError;
        return false;
    }

    // The columns of the kind's read values in their order (nullptr: a column this installation
    // does not keep), looked up once per kind.
    const QList<const ColumnDef*>& ColumnsOf(const XmlKindDef& def, const TableDef& table) {
        // An empty list means not looked up yet. A column the table lacks stays as nullptr rather
        // than being skipped, or the columns after it would be paired with the wrong values.
        QList<const ColumnDef*>& cols = columns_[int(def.kind)];
        if (cols.isEmpty())
            for (const XmlElement& e : def.elements)
                if (e.read != ExchangeRead::None) cols << table.Column(e.column);
        return cols;
    }

    // The record's columns as the table keeps them, or the reason no column takes them.
    bool Columns(const XmlKindDef& def, const TableDef& table, const XmlRecordValues& v, Row* row,
                 QString* why) {
        const QList<const ColumnDef*>& cols = ColumnsOf(def, table);
        // Room for five more: Akt and Wers below, and ID, Kod and Mag, which FlushGoods puts in
        // front.
        row->reserve(v.values.size() + 5);
        for (qsizetype i = 0; i < v.values.size() && i < cols.size(); ++i)
            if (const ColumnDef* c = cols[i]) {
                QVariant value = StoredValue(*c, v.values[i].second);
                // A record without its cancelled mark is a live row: an empty mark would drop it
                // from every list, none of which takes a NULL for "not cancelled".
                if (c->name.compare("Anul", Qt::CaseInsensitive) == 0 &&
                    (value.isNull() || value.toString().trimmed().isEmpty()))
                    value = QString("N");
                row->append(Row::value_type{c->name, value});
            }
        row->append(Row::value_type{"Akt", "T"});
        row->append(Row::value_type{"Wers", 0});
        *why = RowValuesProblem(def.table, *row);
        return why->isEmpty();
    }

    bool Flush(XmlRecordKind kind) {
        QList<Pending>& batch = pending_[int(kind)];
        if (batch.isEmpty()) return true;
        const XmlKindDef& def = ExchangeXmlKind(kind);
        const TableDef* table = FindTable(def.table);
        if (!table) {
            fatal_ = "Brak tabeli " + def.table;
            return false;
        }
        const bool ok = kind == XmlRecordKind::Goods ? FlushGoods(def, *table, batch)
                                                     : FlushRows(def, *table, batch);
        batch.clear();
        return ok;
    }

    // Writes documents, lines and clients by ID: a known ID is updated, a new one inserted. Only
    // clients can be kept as they are, through keepClients or a later local change; for documents
    // and lines the file wins.
    bool FlushRows(const XmlKindDef& def, const TableDef& table, const QList<Pending>& batch) {
        const bool client = def.kind == XmlRecordKind::Client;
        QStringList keys;
        for (const Pending& p : batch)
            if (!keys.contains(p.values.key)) keys << p.values.key;
        QHash<QString, QString> present;  // ID -> change stamp
        TDataSet ds;
        if (!OpenQuery(ds, QString("SELECT ID") + (client ? ", DZ" : "") + " FROM " +
                               Tab(def.table) + " WHERE ID IN (" + Marks(keys.size()) + ")",
                       Params(keys)))
            return Failed();
        for (; !ds.Eof(); ds.Next()) present.insert(ds.Str("ID"), client ? ds.Str("DZ") : "");
        if (ds.Failed()) return Failed();
        ds.Close();
        for (const Pending& p : batch) {
            const XmlRecordValues& v = p.values;
            const auto found = present.constFind(v.key);
            if (found != present.constEnd() && client) {
                if (o_.keepClients) {
                    ++out_.kept;
                    continue;
                }
                if (Later(StampOf(*found), fileStamp_)) {
                    ++out_.keptNewer;
                    Note(p.number, "klient " + v.key + " zmieniony tutaj po utworzeniu pliku; "
                                   "zostawiono zmiany tej stacji");
                    continue;
                }
            }
            Row row;
            QString why;
            if (!Columns(def, table, v, &row, &why)) {
                Drop(p.number, def.co + " " + v.key + ": " + why);
                continue;
            }
            if (found != present.constEnd()) {
                if (UpdateRows(def.table, row, "ID = ?", {v.key}) != 1) return Failed();
                ++out_.updated;
            } else {
                row.prepend(Row::value_type{"ID", v.key});
                if (InsertRow(def.table, row) != 1) return Failed();
                // A second record with this key in the batch then finds the row instead of being
                // inserted again. The empty stamp keeps the row from counting as a newer local
                // change.
                present.insert(v.key, QString());
                ++out_.inserted;
            }
            NoteHeaderWritten(def.kind, v.key);
        }
        return true;
    }

    struct GoodsRow {
        QString id, mag, stamp;
    };

    // Matches goods by the Kod attribute, and also by warehouse when MultiWarehouse is "T"; the ID
    // in the file matters only for a new row. The rows that may match or clash are read first,
    // then each record is kept, updated, inserted or dropped against these lists.
    bool FlushGoods(const XmlKindDef& def, const TableDef& table, const QList<Pending>& batch) {
        QStringList codes, ids;
        for (const Pending& p : batch) {
            if (!codes.contains(p.values.key)) codes << p.values.key;
            // The element Kod may differ from the attribute, and a new row takes the element's
            // code, so rows of both codes are needed for the clash test.
            const QString code = p.values.goodsCode.isEmpty() ? p.values.key : p.values.goodsCode;
            if (!codes.contains(code)) codes << code;
            if (!p.values.goodsId.isEmpty() && !ids.contains(p.values.goodsId))
                ids << p.values.goodsId;
        }
        QHash<QString, QList<GoodsRow>> byCode;
        QSet<QString> takenIds;
        TDataSet ds;
        if (!OpenQuery(ds, "SELECT ID, Kod, Mag, DZ FROM " + Tab("towary") + " WHERE Kod IN (" +
                               Marks(codes.size()) + ") ORDER BY Kod, Mag, ID",
                       Params(codes)))
            return Failed();
        for (; !ds.Eof(); ds.Next()) {
            byCode[ds.Str("Kod")].append({ds.Str("ID"), ds.Str("Mag"), ds.Str("DZ")});
            takenIds.insert(ds.Str("ID"));
        }
        if (ds.Failed()) return Failed();
        ds.Close();
        // The first query finds only rows of the batch's codes; an identifier from the file may
        // already belong to goods with another code.
        if (!ids.isEmpty()) {
            if (!OpenQuery(ds, "SELECT ID FROM " + Tab("towary") + " WHERE ID IN (" +
                                   Marks(ids.size()) + ")",
                           Params(ids)))
                return Failed();
            for (; !ds.Eof(); ds.Next()) takenIds.insert(ds.Str("ID"));
            if (ds.Failed()) return Failed();
            ds.Close();
        }
        const bool multi = MultiWarehouse == "T";
        for (const Pending& p : batch) {
            const XmlRecordValues& v = p.values;
            // rows and found point into byCode. They must not be used after byCode[code] further
            // down, which can insert an entry and move the lists.
            QList<GoodsRow>& rows = byCode[v.key];
            // The attribute says "1" for a row kept without a warehouse.
            const GoodsRow* found = nullptr;
            for (const GoodsRow& r : rows)
                if (!multi || r.mag == v.warehouse) {
                    found = &r;
                    break;
                }
            // Tried second, so a row really kept in warehouse "1" wins over one with an empty
            // warehouse.
            if (!found && multi && v.warehouse == u"1")
                for (const GoodsRow& r : rows)
                    if (r.mag.isEmpty()) {
                        found = &r;
                        break;
                    }
            if (found) {
                if (o_.keepGoods) {
                    ++out_.kept;
                    continue;
                }
                if (Later(StampOf(found->stamp), fileStamp_)) {
                    ++out_.keptNewer;
                    Note(p.number, "towar " + v.key + " zmieniony tutaj po utworzeniu pliku; "
                                   "zostawiono zmiany tej stacji");
                    continue;
                }
            }
            Row row;
            QString why;
            if (!Columns(def, table, v, &row, &why)) {
                Drop(p.number, "towary " + v.key + ": " + why);
                continue;
            }
            if (found) {
                // The row keeps its identifier, code, warehouse and stock.
                if (UpdateRows("towary", row, "ID = ?", {found->id}) != 1) return Failed();
                ++out_.updated;
                continue;
            }
            const QString code = v.goodsCode.isEmpty() ? v.key : v.goodsCode;
            bool clash = false;
            // Possible when the element's code or warehouse differs from the attributes. With
            // attributes A and 1 but elements B and 2, no row of A may be found while a row of B
            // in warehouse 2 exists already; the record is then dropped.
            for (const GoodsRow& r : byCode[code]) clash = clash || r.mag == v.goodsWarehouse;
            if (clash) {
                Drop(p.number, "towar " + code + " w magazynie \"" + v.goodsWarehouse +
                                   "\" już jest w kartotece");
                continue;
            }
            QString id = v.goodsId;
            // The file's ID is used when it is free; otherwise a new one is made, so that it does
            // not collide with another goods row.
            if (id.isEmpty() || takenIds.contains(id)) id = NewRecordId("xml");
            row.prepend(Row::value_type{"Mag", v.goodsWarehouse});
            row.prepend(Row::value_type{"Kod", code});
            row.prepend(Row::value_type{"ID", id});
            // Checked again because Columns saw the row before ID, Kod and Mag were added.
            if (QString why2 = RowValuesProblem("towary", row); !why2.isEmpty()) {
                Drop(p.number, "towary " + v.key + ": " + why2);
                continue;
            }
            if (InsertRow("towary", row) != 1) return Failed();
            // Makes the new row visible to later records of the batch: the same code and warehouse
            // then finds it, and its ID counts as taken.
            takenIds.insert(id);
            byCode[code].append({id, v.goodsWarehouse, QString()});
            ++out_.inserted;
        }
        return true;
    }

    const XmlImportOptions& o_;
    XmlImportOutcome& out_;
    // Indexed by XmlRecordKind, so both arrays need as many places as the enum has values: seven.
    QList<Pending> pending_[7];
    QList<const ColumnDef*> columns_[7];
    Stamp fileStamp_;
    QString fatal_;
    QStringList headers_[2];     // the document headers written, by DocumentSide
    QSet<QString> fileLines_[2];  // the lines the file carries, by DocumentSide
};

// Makes tax numbers comparable: "PL 123-456-78-90" and "1234567890" give the same digits.
QString DigitsOf(const QString& s) {
    QString out;
    for (QChar c : s)
        if (c.isDigit()) out += c;
    return out;
}

struct OpenFirm {
    QString alias, nip, name;
};
// The open firm's row; false (LastExecError) when it cannot be read.
bool TheOpenFirm(OpenFirm* f) {
    *f = {SessionFirmPrefix, {}, CurrentFirmName};
    if (SessionFirmPrefix.isEmpty()) return true;
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT Alias, NIP, NS FROM firmy WHERE LOWER(Alias) = ?",
                   {SessionFirmPrefix.toLower()}))
        return false;
    if (!ds.Eof()) {
        f->alias = ds.Str("Alias");
        f->nip = ds.Str("NIP");
        if (!ds.Str("NS").trimmed().isEmpty()) f->name = ds.Str("NS");
    }
    return true;
}

}  // namespace

bool ExchangeXmlRootAttributes(QList<std::pair<QString, QString>>* out) {
    OpenFirm f;
    if (!TheOpenFirm(&f)) return false;
    *out = {{XmlFirmAliasAttribute, f.alias},
            {XmlFirmNipAttribute, f.nip},
            {XmlFirmNameAttribute, f.name},
            {XmlMomentAttribute, QDateTime::currentDateTime().toString("yyyyMMddHHmmss")}};
    return true;
}

// Writes documents in the order of ids, each followed by its lines, its client and the goods of
// its lines. The headers' Akt marks are set in a transaction that only Finish commits, so a failed
// statement or a cancelled export returns before the marks are committed.
XmlExportOutcome ExportXmlDocuments(const QString& path, XmlRecordKind header,
                                    const QStringList& ids,
                                    const std::function<bool(qint64, qint64)>& progress) {
    XmlExportOutcome out;
    const XmlKindDef& headDef = ExchangeXmlKind(header);
    const XmlKindDef& lineDef = ExchangeXmlKind(header == XmlRecordKind::Order
                                                    ? XmlRecordKind::OrderLine
                                                    : XmlRecordKind::Line);
    const XmlKindDef& clientDef = ExchangeXmlKind(XmlRecordKind::Client);
    const XmlKindDef& goodsDef = ExchangeXmlKind(XmlRecordKind::Goods);
    ExchangeFileWriter w;
    if (!StartWriter(w, path, out)) return out;
    Transaction tx;
    if (!tx.Started()) {
        out.error = LastExecError;
        return out;
    }
    auto failed = [&] {
        out.error = LastExecError;
        w.Cancel();
        return out;
    };
    // The column names of each table's reads, found at its first read.
    QStringList headColumns, lineColumns, clientColumns, goodsColumns;
    for (qsizetype start = 0; start < ids.size(); start += ExportBatch) {
        QStringList chunk = ids.mid(start, ExportBatch);
        // The queries bind each identifier once, but the writing loop walks chunk, so a document
        // asked for twice is written twice, and a missing one is counted each time.
        QStringList distinct;
        for (const QString& id : chunk)
            if (!distinct.contains(id)) distinct << id;
        const QString in = " IN (" + Marks(distinct.size()) + ")";
        QHash<QString, Values> heads;
        TDataSet ds;
        if (!OpenQuery(ds, "SELECT * FROM " + Tab(headDef.table) + " WHERE ID" + in,
                       Params(distinct)))
            return failed();
        for (; !ds.Eof(); ds.Next()) {
            Values v = RowValues(ds, &headColumns);
            heads.insert(VariantToStr(v.value("id")), std::move(v));
        }
        if (ds.Failed()) return failed();
        ds.Close();
        QHash<QString, QList<Values>> lines;
        // Cancelled lines are left out, and the import relies on that: a line missing from the
        // file under a written header is cancelled there.
        if (!OpenQuery(ds, "SELECT * FROM " + Tab(LineTable(header)) + " WHERE IDf" + in +
                               " AND COALESCE(Anul, '') <> 'T' ORDER BY IDf, Poz, ID",
                       Params(distinct)))
            return failed();
        QStringList clientIds, codes;
        for (; !ds.Eof(); ds.Next()) {
            Values v = RowValues(ds, &lineColumns);
            const QString code = VariantToStr(v.value("kod"));
            if (!code.isEmpty() && !codes.contains(code)) codes << code;
            lines[VariantToStr(v.value("idf"))].append(std::move(v));
        }
        if (ds.Failed()) return failed();
        ds.Close();
        for (const Values& h : heads) {
            const QString k = VariantToStr(h.value("idk"));
            if (!k.isEmpty() && !clientIds.contains(k)) clientIds << k;
        }
        QHash<QString, QString> clients;  // ID -> record text
        if (!clientIds.isEmpty()) {
            if (!OpenQuery(ds, "SELECT * FROM " + Tab("klienci") + " WHERE ID IN (" +
                                   Marks(clientIds.size()) + ")",
                           Params(clientIds)))
                return failed();
            for (; !ds.Eof(); ds.Next()) {
                const Values v = RowValues(ds, &clientColumns);
                clients.insert(VariantToStr(v.value("id")), RecordText(clientDef, v));
            }
            if (ds.Failed()) return failed();
            ds.Close();
        }
        QHash<QString, QStringList> goods;  // Kod -> record texts, one per warehouse
        if (!codes.isEmpty()) {
            if (!OpenQuery(ds, "SELECT * FROM " + Tab("towary") + " WHERE Kod IN (" +
                                   Marks(codes.size()) + ") ORDER BY Kod, Mag, ID",
                           Params(codes)))
                return failed();
            for (; !ds.Eof(); ds.Next()) {
                const Values v = RowValues(ds, &goodsColumns);
                goods[VariantToStr(v.value("kod"))].append(RecordText(goodsDef, v));
            }
            if (ds.Failed()) return failed();
            ds.Close();
        }
        QStringList found;
        for (const QString& id : distinct)
            if (heads.contains(id)) found << id;
        if (!found.isEmpty() && UpdateRows(headDef.table, {{"Akt", "T"}},
                                           "ID IN (" + Marks(found.size()) + ")",
                                           Params(found)) != 1)
            return failed();
        for (const QString& id : chunk) {
            const auto h = heads.constFind(id);
            if (h == heads.constEnd()) {
                ++out.missing;
                continue;
            }
            ++out.documents;
            WriteRecord(w, headDef, *h);
            const QList<Values>& ls = lines.value(id);
            for (const Values& l : ls) WriteRecord(w, lineDef, l);
            const auto c = clients.constFind(VariantToStr(h->value("idk")));
            if (c != clients.constEnd()) w.RecordTextAppend(*c);
            // Goods follow for each line, with one record for every row that has the code,
            // whatever its warehouse. Two lines with the same code repeat these records.
            for (const Values& l : ls) {
                const QString code = VariantToStr(l.value("kod"));
                if (code.isEmpty()) continue;
                for (const QString& text : goods.value(code)) w.RecordTextAppend(text);
            }
        }
        // For 450 identifiers this reports 200, 400 and 450. A false answer returns before Finish,
        // so nothing is committed.
        if (progress && !progress(start + chunk.size(), ids.size())) {
            out.cancelled = true;
            out.error = "Przerwano eksport; plik nie został zapisany.";
            w.Cancel();
            return out;
        }
    }
    Finish(w, &tx, out);
    return out;
}

XmlExportOutcome ExportXmlCardFile(const QString& path, XmlRecordKind kind,
                                   const std::function<bool(qint64, qint64)>& progress) {
    XmlExportOutcome out;
    const XmlKindDef& def = ExchangeXmlKind(kind);
    const QVariant count = QueryValue("SELECT COUNT(*) FROM " + Tab(def.table));
    if (!count.isValid()) {
        out.error = LastExecError;
        return out;
    }
    ExchangeFileWriter w;
    if (!StartWriter(w, path, out)) return out;
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT * FROM " + Tab(def.table))) {
        out.error = LastExecError;
        w.Cancel();
        return out;
    }
    const qint64 total = count.toLongLong();
    qint64 done = 0;
    QStringList columns;
    for (; !ds.Eof(); ds.Next()) {
        WriteRecord(w, def, RowValues(ds, &columns));
        // done grows only when a progress callback is given, which is called at every thousandth
        // row: 2500 rows report 1000 and 2000, with no call at the end.
        if (progress && ++done % 1000 == 0 && !progress(done, total)) {
            out.cancelled = true;
            out.error = "Przerwano eksport; plik nie został zapisany.";
            w.Cancel();
            return out;
        }
    }
    // The loop can end because reading failed, not because the rows ran out; this check keeps a
    // partial file from being finished.
    if (ds.Failed()) {
        out.error = LastExecError;
        w.Cancel();
        return out;
    }
    ds.Close();
    Finish(w, nullptr, out);
    return out;
}

// Answers the question to put to the user, or an empty text when nothing speaks against the file.
// An empty text with *failed true means the open firm's row could not be read, so the caller must
// look at both.
QString ExchangeXmlFirmQuestion(const ExchangeFileRoot& root, bool* failed) {
    if (failed) *failed = false;
    // A file without wersja passes as 2.00. This question comes before the firms are compared, so
    // a file that draws it is not asked about its firm as well.
    if (root.name != u"DOKUMENT" || root.attributes.value("wersja", "2.00") != u"2.00")
        return "Plik nie wygląda na plik wymiany danych (element główny " + root.name +
               ", wersja " + root.attributes.value("wersja") +
               ").\nCzy mimo to wczytać jego zapisy do otwartej firmy?";
    OpenFirm here;
    if (!TheOpenFirm(&here)) {
        if (failed) *failed = true;
        return {};
    }
    const QString fileNip = DigitsOf(root.attributes.value(XmlFirmNipAttribute));
    const QString fileName = root.attributes.value(XmlFirmNameAttribute).trimmed();
    const QString hereNip = DigitsOf(here.nip);
    bool other = false;
    // Tax numbers decide when both sides have one; otherwise the names are compared, ignoring case
    // and outer spaces. With neither pair complete no question is asked.
    if (!fileNip.isEmpty() && !hereNip.isEmpty()) other = fileNip != hereNip;
    else if (!fileName.isEmpty() && !here.name.trimmed().isEmpty())
        other = fileName.compare(here.name.trimmed(), Qt::CaseInsensitive) != 0;
    if (!other) return {};
    auto firm = [](const QString& name, const QString& nip) {
        return (name.isEmpty() ? QString("(bez nazwy)") : name) +
               (nip.isEmpty() ? QString() : " (NIP " + nip + ")");
    };
    return "Plik pochodzi z innej firmy: " +
           firm(fileName, root.attributes.value(XmlFirmNipAttribute)) +
           ".\nOtwarta jest firma " + firm(here.name.trimmed(), here.nip) +
           ".\nCzy wczytać zapisy tego pliku do otwartej firmy?";
}

XmlImportOutcome ImportXmlFile(const QString& path, const XmlImportOptions& options) {
    XmlImportOutcome out;
    // Started before the reading, because Take already writes full batches while the file is still
    // being read.
    Transaction tx;
    if (!tx.Started()) {
        out.error = LastExecError;
        return out;
    }
    Importer importer(options, out);
    bool cancelled = false;
    // The callback can only set the flag; the next record then stops the reading through each.
    auto onProgress = [&](qint64 done, qint64 total) {
        if (options.progress && !options.progress(done, total)) cancelled = true;
    };
    auto each = [&](const ExchangeFileRecord& rec) { return !cancelled && importer.Take(rec); };
    auto root = [&](const ExchangeFileRoot& r) { return importer.Root(r); };
    QString error;
    const bool read = ReadExchangeFile(path, each, &error, options.limits, onProgress, root);
    // cancelled is tested again, since it can be set after the last record. The remaining records
    // are written only once the whole file has been read without error.
    const bool ok = read && !cancelled && importer.FlushAll();
    // Undoes the batches already written and zeroes the counters of written rows to match. The
    // counts of read, kept and dropped records and the notes stay.
    auto nothing = [&](const QString& why) {
        tx.Rollback();
        out.error = why + "\nNie zapisano żadnej pozycji.";
        out.inserted = out.updated = out.cancelledLines = 0;
        return out;
    };
    if (!ok) {
        if (cancelled || out.cancelled) {
            out.cancelled = true;
            return nothing("Przerwano import.");
        }
        // When the importer stopped the reading it has the real reason; the reader's own error is
        // used when Fatal is empty, as with a malformed file.
        return nothing(importer.Fatal().isEmpty() ? error : importer.Fatal());
    }
    if (!tx.Commit()) return nothing(LastExecError);
    out.ok = true;
    return out;
}

// Lines about kept and cancelled rows appear only when their count is not zero; the number dropped
// is always shown.
QString XmlImportSummary(const XmlImportOutcome& o) {
    QString s = "Zakończono import danych.\nOdczytano zapisów: " + QString::number(o.read) +
                "\nZapisano: " + QString::number(o.Written()) + " (nowych " +
                QString::number(o.inserted) + ", zmienionych " + QString::number(o.updated) + ")";
    if (o.kept) s += "\nPozostawiono istniejących klientów i towarów: " + QString::number(o.kept);
    if (o.keptNewer)
        s += "\nPozostawiono zmienione tutaj po utworzeniu pliku: " + QString::number(o.keptNewer);
    if (o.cancelledLines)
        s += "\nAnulowano pozycje dokumentów usunięte w pliku źródłowym: " +
             QString::number(o.cancelledLines);
    s += "\nPominięto: " + QString::number(o.dropped);
    if (!o.notes.isEmpty()) s += "\n\n" + o.notes.join("\n");
    return s;
}

}  // namespace trovela
