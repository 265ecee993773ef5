#include "sales/recurring/DocumentLists.h"

#include <QSqlField>
#include <QSqlRecord>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Kontrol.h"
#include "core/HomeCurrency.h"
#include "core/Values.h"
#include "database/Schema.h"
#include "sales/editor/SalesDraft.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {
void AddAlias(const QString& alias, QString& sql, QVariantList& params) {
    if (alias.isEmpty()) return;
    sql += " AND Alias = ?";
    params << alias;
}

// The columns that the pro-forma and export lists show, order by and use (of the sales
// document's ninety), so that each row read carries only those.
const char* const kListColumns =
    "ID, Typ, WSK, DWy, Rej, Rok, Mc, Nr, NrR, Alias, IDk, Wart, WWart, Wal, Kurs, przel, Drozl, "
    "RejVKO, RejBOK, RejOF, RejZS, RejPRO, OW, UZ, Anul";

// Those of the reservations list (and of its note and issue), of the stock document's.
const char* const kReservationColumns =
    "ID, Typ, WSK, Dwy, Rej, Rok, Mc, Nr, NrR, Alias, IDk, NB, Notk, Wart, WWart, Wal, Dnext, "
    "RejPRO, RejBOK, RejOF, RejZS, OW, UZ, Anul";

// The register's order: by register, the newest number first.
const QList<TOrderKey> kByRegister = {{"Rej"}, {"Rok", true}, {"Mc", true}, {"Nr", true}, {"ID", true}};

// The list ordered by the keys (the ID ascending last unless a key names it).
void OrderBy(TDocListQuery& q, const QList<TOrderKey>& keys) {
    q.order = keys;
    q.sql += OrderByOf(keys);
}

// The client order: the alias, the newest document first.
const QList<TOrderKey> kByClient = {{"Alias"}, {"ID", true}};

// The index of a sales document kind's client order, named on SQLite, whose planner otherwise
// reads a typed client's first document by the upper-case alias index (every kind's documents of
// that beginning, sorted) and passes the rows before a far one by the kind's range.
QString ClientOrderIndex() { return IndexedBy("faktury", {"Typ", "Alias", "ID DESC", "Anul"}); }

// The documents of the client order from (or after) the row of the alias and ID, as one range of
// the order's index: the alias at least the row's, then the row's own alias from its ID down.
QString ClientRowsFrom(const QVariant& alias, const QString& id, bool orEqual, QVariantList& p) {
    const QString idOp = orEqual ? " <= ?" : " < ?";
    if (alias.isNull()) {
        p << id;
        return "(Alias IS NOT NULL OR ID" + idOp + ")";
    }
    p << alias << alias << id;
    return "(Alias >= ? AND (Alias > ? OR ID" + idOp + "))";
}
// Those before the row, nearest first read, as one range (the documents of no alias, first in
// the order, are left to the model, which counts them off).
QString ClientRowsBefore(const QVariant& alias, const QString& id, QVariantList& p) {
    if (alias.isNull()) {
        p << id;
        return "(Alias IS NULL AND ID > ?)";
    }
    p << alias << alias << id;
    return "(Alias <= ? AND (Alias < ? OR ID > ?))";
}
}  // namespace

int ShowFirstClientMatch(TSqlRowModel& model, const QString& text) {
    const QString sql = model.Sql();
    const QVariantList params = model.Params();
    const qsizetype orderAt = sql.lastIndexOf(" ORDER BY ");
    const qsizetype fromAt = sql.indexOf(" FROM ");
    if (text.isEmpty() || orderAt < 0 || fromAt < 0 || !sql.startsWith("SELECT ")) return -1;
    const QString head = sql.left(orderAt), order = sql.mid(orderAt);
    const QString from = head.mid(fromAt + 1);
    // The first client that matches: on SQLite its index read from the least text that can.
    QVariantList firstParams = params;
    QString starts;
    const QString least =
        DialectOfTag(model.Tag) == SqlDialect::SQLite ? LeastCaseVariant(text) : QString();
    if (!least.isEmpty()) {
        starts = "Alias >= ? AND ";
        firstParams << least;
    }
    starts += StartsWithCI("Alias", text, firstParams, model.Tag);
    TDataSet ds(model.Tag);
    if (!OpenQuery(ds, "SELECT TOP 1 Alias, ID " + from + " AND " + starts + OrderByOf(kByClient),
                   firstParams) ||
        ds.Eof())
        return -1;
    const QVariant alias = ds.Field(0);
    const QString id = ds.Field(1).toString();
    ds.Close();
    // The rows before it: those of a lesser alias (from the nearest kept position of the list's
    // aliases), then those of its alias and a later ID.
    qint64 before = -1;
    if (alias.isNull()) {
        QVariantList p = params;
        p << id;
        const QVariant n = QueryValue("SELECT COUNT(*) " + from + " AND Alias IS NULL AND ID > ?",
                                      p, model.Tag);
        if (n.isValid()) before = n.toLongLong();
    } else {
        TOrderedList list;
        list.columns = "Alias, ID";
        list.from = from;
        list.params = params;
        list.orderField = "Alias";
        const qint64 lesser = OrderedRowsBefore(list, alias, QString(), model.Tag);
        QVariantList p = params;
        p << alias << id;
        const QVariant same = QueryValue("SELECT COUNT(*) " + from + " AND Alias = ? AND ID > ?",
                                         p, model.Tag);
        if (lesser >= 0 && same.isValid()) before = lesser + same.toLongLong();
    }
    if (before < 0) return -1;
    QVariantList pageParams = params;
    const QString page = head + " AND " + ClientRowsFrom(alias, id, true, pageParams) + order;
    const int row = model.ShowPosition(before, page, pageParams);
    model.RowsAfter = [head, order, params](const TSqlRow& last, QVariantList& p) {
        p << params;
        return head + " AND " + ClientRowsFrom(last.Value("Alias"), last.Str("ID"), false, p) +
               order;
    };
    const QString reversed = OrderByOf(kByClient, true);
    model.RowsBefore = [head, reversed, params](const TSqlRow& first, QVariantList& p) {
        p << params;
        return head + " AND " + ClientRowsBefore(first.Value("Alias"), first.Str("ID"), p) +
               reversed;
    };
    return row >= 0 && model.Id(row) == id ? row : model.RowOfId(id, model.rowCount());
}

TDocListQuery ProformaListSql(const QString& alias, bool withRealised, int order) {
    TDocListQuery q;
    q.sql = QString("SELECT ") + kListColumns + " FROM " + Tab("faktury") +
            (order == 2 ? ClientOrderIndex() : QString()) + " WHERE Typ = 'PRO'";
    if (!withRealised) q.sql += " AND (RejPRO = '' OR RejPRO IS NULL)";
    q.sql += " AND Anul <> 'T'";
    AddAlias(alias, q.sql, q.params);
    switch (order) {
        case 1: OrderBy(q, kByRegister); break;
        case 2: OrderBy(q, kByClient); break;
        case 3: OrderBy(q, {{"RejPRO"}}); break;
        default: OrderBy(q, {{"DWy", true}, {"ID", true}}); break;
    }
    return q;
}

TDocListQuery ReservationListSql(const QString& alias, bool inProgress, bool realised, int order) {
    TDocListQuery q;
    q.sql = QString("SELECT ") + kReservationColumns + " FROM " + Tab("dok") + " WHERE Typ = 'BUF'";
    if (inProgress && !realised) q.sql += " AND WSK LIKE 'N%'";
    else if (!inProgress && realised) q.sql += " AND WSK LIKE 'T%'";
    else if (!inProgress && !realised) q.sql += " AND WSK LIKE 'X%'";
    q.sql += " AND Anul <> 'T'";
    AddAlias(alias, q.sql, q.params);
    switch (order) {
        case 1: OrderBy(q, kByRegister); break;
        case 2: OrderBy(q, QList<TOrderKey>{{"Alias"}} + kByRegister); break;
        case 3: OrderBy(q, {{"Wart", true}, {"ID", true}}); break;
        default: OrderBy(q, {{"Dwy", true}, {"NrR", true}, {"ID", true}}); break;
    }
    return q;
}

TDocListQuery ExportListSql(const QString& alias, int order) {
    TDocListQuery q;
    // Each kind is a range of the kind's indexes, read in the list's order: the two ranges are
    // merged instead of every export document sorted (a search or a seek adds its terms to the
    // outer condition, which the engine takes into both).
    const QString f = Tab("faktury") + (order == 2 ? ClientOrderIndex() : QString());
    q.sql = QString("SELECT * FROM (SELECT ") + kListColumns + " FROM " + f +
            " WHERE Typ = 'EXP' UNION ALL SELECT " + kListColumns + " FROM " + f +
            " WHERE Typ = 'EXU') x WHERE Anul <> 'T'";
    AddAlias(alias, q.sql, q.params);
    switch (order) {
        case 1: OrderBy(q, kByRegister); break;
        case 2: OrderBy(q, kByClient); break;
        default: OrderBy(q, {{"DWy", true}, {"NrR", true}, {"ID", true}}); break;
    }
    return q;
}

int ProformaOrderColumn(int order) {
    switch (order) {
        case 1: return 2;
        case 2: return 3;
        case 3: return 6;
        default: return 1;
    }
}

int ReservationOrderColumn(int order) { return std::clamp(order, 0, 3) + 1; }

TDocListQuery DocumentLinesSql(const QString& docId, bool onlyIdf) {
    if (onlyIdf)
        return {"SELECT * FROM " + Tab("spec") + " WHERE IDf = ? AND Anul <> 'T' ORDER BY ID",
                {docId}};
    // The goods issue link is empty in most lines of a firm, so its statistics make a plain
    // equality look like a read of every line (the OR then walks them all): a closed range on the
    // same value is looked up in its index.
    return {"SELECT * FROM " + Tab("spec") +
                " WHERE (IDf = ? OR (IDwz >= ? AND IDwz <= ?)) AND Anul <> 'T' ORDER BY ID",
            {docId, docId, docId}};
}

QString ProfitabilityText(double cz, double cn, double kurs, double units) {
    const double c = RoundTo(2, cz), n = RoundTo(2, cn), k = RoundTo(2, kurs);
    const double p = c != 0 ? (ToHomeCurrency(n, k, units) - c) * 100 / c : 0;
    return FormatGrouped0(p) + "%";
}

double ExportPlnValue(double wart, double kurs, double units) {
    if (RoundTo(4, kurs) == 0) return 0;
    return RoundTo(2, ToHomeCurrency(RoundTo(2, wart), RoundTo(4, kurs), RateUnits(units)));
}

namespace {
QString ProformaConvertedText(const QString& nrR) {
    return "Z tej pro-formy wystawiono już dokument " + nrR;
}
}  // namespace

TReservationResult ConvertProformaToReservation(const QString& proformaId, const QDate& today,
                                                bool onlyOnce) {
    TReservationResult res;
    TDataSet src;
    if (!OpenQuery(src, "SELECT * FROM " + Tab("faktury") + " WHERE ID = ?", {proformaId})) {
        res.error = LastExecError;
        return res;
    }
    if (src.Eof()) {
        res.error = "Nie znaleziono dokumentu";
        return res;
    }
    if (onlyOnce && !src.Str("RejPRO").isEmpty()) {
        res.error = ProformaConvertedText(src.Str("RejPRO"));
        return res;
    }
    // The live lines, read before the transaction.
    QList<Row> lines;
    {
        TDataSet ds;
        if (!OpenQuery(ds,
                       "SELECT * FROM " + Tab("spec") +
                           " WHERE IDf = ? AND Anul <> 'T' ORDER BY Poz, ID",
                       {proformaId})) {
            res.error = LastExecError;
            return res;
        }
        for (; !ds.Eof(); ds.Next()) {
            Row r;
            const QSqlRecord rec = ds.Record();
            for (int i = 0; i < rec.count(); ++i) r << std::pair{rec.fieldName(i), rec.value(i)};
            lines << r;
        }
        // The lines read only in part are no reservation of the pro-forma.
        if (ds.Failed()) {
            res.error = LastExecError;
            return res;
        }
    }
    auto text = [&](const char* c) { return QVariant(src.Str(c)); };
    auto num = [&](const char* c, int places = 2) { return QVariant(RoundTo(places, src.Float(c))); };
    const bool keepStock = WarehouseEnabled == "T";

    SessionRunner run;
    const NumberedSave saved = SaveNumberedDocuments(
        run, {{"dok", "BUF", today, "SP"}},
        [&](const QList<DocumentNumber>& numbers, StatementRunner& st) {
            const DocumentNumber& nr = numbers.first();
            if (onlyOnce) {
                // Another workstation may have converted it meanwhile: the pro-forma's row is
                // locked first, then its link read.
                if (!st.Exec("UPDATE " + st.Table("faktury") + " SET Akt = 'T' WHERE ID = ?",
                             {proformaId}))
                    return false;
                QVariant done;
                if (!st.Value("SELECT RejPRO FROM " + st.Table("faktury") + " WHERE ID = ?",
                              {proformaId}, &done))
                    return false;
                if (!done.toString().isEmpty()) {
                    LastExecError = ProformaConvertedText(done.toString());
                    return false;
                }
            }
            res.id = NewRecordId("B");
            res.nrR = nr.NrR;
            Row h = {{"ID", res.id},         {"Rej", QString("BUF")}, {"Nr", nr.Nr},
                     {"Rok", nr.Rok},        {"Mc", nr.Mc},           {"NrR", nr.NrR},
                     {"Typ", QString("BUF")}};
            for (const char* c : {"Defn", "Alias", "IDk", "NIP", "NIPx", "Nazw", "Nazw2", "Kodp",
                                  "Mias", "Ulic", "Mail", "Kraj", "Notk", "AlOdb", "ODB", "BankN",
                                  "Bank", "BankS", "WarDo", "AdrDo", "Dwy", "Dsp", "Tpl",
                                  "Fp", "Dpl", "WSK", "Inf", "osOd", "osWy", "OW", "NB", "Wal"})
                h << std::pair<QString, QVariant>{c, text(c)};
            h << std::pair<QString, QVariant>{"Cen", int(src.Int("Cen"))};
            h << std::pair<QString, QVariant>{"RejPRO", text("NrR")}
              << std::pair<QString, QVariant>{"PrRab", num("PrRab")}
              << std::pair<QString, QVariant>{"Rab", num("Rab")}
              << std::pair<QString, QVariant>{"Dni", int(src.Int("Dni"))};
            for (const char* c : {"N0", "N1", "N2", "N3", "N4", "V1", "V2", "V4", "Wart", "Zap",
                                  "Koszt"})
                h << std::pair<QString, QVariant>{c, num(c)};
            h << std::pair<QString, QVariant>{"LOK", int(src.Int("LOK"))}
              << std::pair<QString, QVariant>{"Kurs", num("Kurs", 4)}
              << std::pair<QString, QVariant>{"Przel", RateUnits(src.Float("Przel"))}
              << std::pair<QString, QVariant>{"Defni", int(src.Int("Defni"))}
              << std::pair<QString, QVariant>{"Akt", QString("T")}
              << std::pair<QString, QVariant>{"Anul", QString("N")}
              << std::pair<QString, QVariant>{"Wers", 0}
              << std::pair<QString, QVariant>{"UZ", CurrentUserAlias};
            if (!st.Insert("dok", h)) return false;
            for (Row line : lines) {
                QString mag, kod;
                double il = 0;
                for (auto& [col, value] : line) {
                    const QString c = col.toUpper();
                    if (c == "ID") value = NewRecordId("B");
                    else if (c == "NRR") value = nr.NrR;
                    else if (c == "IDF") value = res.id;
                    else if (c == "TYP") value = QString("BUF");
                    else if (c == "AKT") value = QString("T");
                    else if (c == "ANUL") value = QString("N");
                    else if (c == "WERS") value = 0;
                    else if (c == "KA") value = keepStock ? QString("3") : QString("0");
                    if (c == "MAG") mag = value.toString();
                    if (c == "KOD") kod = value.toString();
                    if (c == "IL") il = RoundTo(3, value.toDouble());
                }
                if (!st.Insert("spec", line)) return false;
                if (keepStock && Fkontrol) {
                    const StockPosting p =
                        Fkontrol->PostStockMovement(mag, kod, 0, 0, il, -il, 0, "BUF", "N");
                    if (p.outcome == PostingOutcome::Failed) return false;
                }
            }
            return st.Exec("UPDATE " + st.Table("faktury") +
                               " SET RejPRO = ?, Akt = 'T' WHERE ID = ?",
                           {nr.NrR, proformaId});
        });
    if (!saved) {
        res.error = saved.error.isEmpty() ? LastExecError : saved.error;
        return res;
    }
    res.ok = true;
    return res;
}

namespace {

// Marks the header of a document being deleted, first in its transaction: the row's lock makes a
// second station deleting it wait, and then find it gone ("Nie znaleziono dokumentu") before it
// reads the lines whose stock it would give back.
bool ClaimDeletion(const QString& table, const QString& id) {
    if (!ExecSql("UPDATE " + Tab(table) + " SET Anul = 'T', Akt = 'T' WHERE ID = ? AND Anul <> 'T'", {id}))
        return false;
    if (LastRowsAffected() > 0) return true;
    LastExecError = "Nie znaleziono dokumentu";
    return false;
}

}  // namespace

bool DeleteReservation(const QString& id, const QString& nrR) {
    Transaction tx;
    if (!tx.Started() || !ClaimDeletion("dok", id)) return false;
    TDataSet ds;
    if (!OpenQuery(ds,
                   "SELECT Mag, Kod, il, Typ, KA FROM " + Tab("spec") +
                       " WHERE IDf = ? AND Anul <> 'T'",
                   {id}))
        return false;
    struct L {
        QString mag, kod, typ;
        double il;
    };
    QList<L> back;
    if (WarehouseEnabled == "T")
        for (; !ds.Eof(); ds.Next())
            if (ds.Str("KA") != "0")
                back << L{ds.Str("Mag"), ds.Str("Kod"), ds.Str("Typ"), RoundTo(3, ds.Float("il"))};
    // The stock of the lines not read would not come back.
    if (ds.Failed()) return false;
    ds.Close();
    if (dane && !dane->WriteJournal(id, "BUF", "U", nrR)) return false;
    for (const L& l : back) {
        if (!Fkontrol) break;
        const StockPosting p =
            Fkontrol->PostStockMovement(l.mag, l.kod, 0, 0, -l.il, l.il, 0, l.typ, "N");
        if (p.outcome == PostingOutcome::Failed) {
            LastExecError = p.Text;
            return false;
        }
    }
    const QString spec = Tab("spec"), dok = Tab("dok");
    if (!ExecSql("UPDATE " + spec + " SET Anul = 'T', Akt = 'T' WHERE IDf = ?", {id}) ||
        !ExecSql("DELETE FROM " + spec + " WHERE IDf = ? AND Wers = 0", {id}) ||
        !ExecSql("DELETE FROM " + dok + " WHERE ID = ? AND Wers = 0", {id}))
        return false;
    return tx.Commit();
}

bool DeleteSalesDocument(const QString& id) {
    Transaction tx;
    if (!tx.Started() || !ClaimDeletion("faktury", id)) return false;
    const QString spec = Tab("spec"), fak = Tab("faktury");
    // An export invoice gives back the stock its live lines took (a pro-forma took none).
    if (WarehouseEnabled == "T") {
        QList<TSalesLine> lines;
        if (!LoadSalesLines(id, QString(), lines)) return false;
        for (const TSalesLine& l : lines)
            if (!PostLineStock(l, -1)) return false;
    }
    if (!ExecSql("UPDATE " + spec + " SET Anul = 'T', Akt = 'T' WHERE IDf = ?", {id}) ||
        !ExecSql("DELETE FROM " + spec + " WHERE IDf = ? AND Wers = 0", {id}) ||
        !ExecSql("DELETE FROM " + fak + " WHERE ID = ? AND Wers = 0", {id}))
        return false;
    return tx.Commit();
}

bool SetReservationReminder(const QString& id, const QDate& date) {
    return UpdateRowById("dok", {{"Dnext", DateToStoredText(date)}, {"Akt", QString("T")}}, id) ==
           1;
}

}  // namespace trovela
