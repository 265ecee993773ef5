#include "sales/editor/SalesDraft.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <tuple>
#include <algorithm>
#include <cmath>
#include <optional>

#include "core/DraftCommit.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Settings.h"
#include "core/StockWithin.h"
#include "core/Values.h"

namespace trovela {

DocumentNumber ProposeSalesNumber(const QString& kind, const QString& rej, const QDate& issueDate) {
    SessionRunner run;
    return ComputeNextNumber(run, SalesHeaderTable(kind), rej, issueDate, "SP");
}

bool PostLineStock(const TSalesLine& line, double factor, PostingOutcome* outcome,
                   bool checkStock, const TPostingCard* card) {
    if (outcome) *outcome = PostingOutcome::Skipped;
    const double q = LineStockQuantity(line) * factor;
    if (q == 0 || line.Kod.isEmpty()) return true;
    if (!Fkontrol) {
        LastExecError = "Brak usług wspólnych";
        return false;
    }
    // Where the settings forbid selling below stock, the posting itself refuses a goods line
    // the card cannot cover at this moment (another station may have sold it since the line
    // editor read the stock).
    const bool withinStock = checkStock && factor > 0 && line.TU == "T" &&
                             WarehouseEnabled == "T" && Settings().Text("UJ") == "T";
    // With one warehouse the line's stock is its own warehouse's card's (warehouse "1"), as the
    // line says, not a card left in another warehouse; where its warehouse holds no card of the
    // code the posting finds one by the code alone.
    TPostingCard own;
    if ((!card || card->id.isEmpty()) && MultiWarehouse != "T" &&
        DocKindDirection(line.Typ) >= 0) {
        TDataSet ds;
        if (!OpenQuery(ds,
                       "SELECT TOP 1 ID, TU, OstR FROM " + Tab("towary") +
                           " WHERE Kod = ? AND Mag = ? AND Anul <> ?",
                       {line.Kod, line.Mag.isEmpty() ? QString("1") : line.Mag, QString("T")}))
            return false;
        if (!ds.Eof()) {
            own = {ds.Str("ID"), ds.Str("TU"), ds.Str("OstR"), {}};
            card = &own;
        }
    }
    const bool given = card && !card->id.isEmpty();
    const StockPosting p =
        withinStock
            ? given ? PostStockMovementToCardWithinStock(*card, line.Mag, line.Kod, q, -q, line.Typ)
                    : PostStockMovementWithinStock(line.Mag, line.Kod, q, -q, line.Typ)
        : given ? PostStockMovementToCard(*card, line.Mag, line.Kod, 0, 0, q, -q, 0, line.Typ, "N")
                : Fkontrol->PostStockMovement(line.Mag, line.Kod, 0, 0, q, -q, 0, line.Typ, "N");
    if (outcome) *outcome = p.outcome;
    // A goods line whose card is gone cannot take its stock: it is refused, not kept unposted.
    if (p.outcome == PostingOutcome::Failed ||
        (p.outcome == PostingOutcome::NotFound && factor > 0 && line.TU == "T")) {
        LastExecError = p.Text;
        return false;
    }
    return true;
}

// ---- lines copied from documents that moved their stock -------------------------------------

double SourceLineUnits(const TSalesLine& source) {
    return DocKindDirection(source.Typ) == 1 ? LineStockQuantity(source) : 0;
}

std::optional<bool> SourceLinesTaken(const QString& where, const QVariantList& params) {
    const QVariant n = QueryValue("SELECT COUNT(*) FROM " + Tab("spec") + " WHERE (" + where +
                                      ") AND Anul <> 'T' AND COALESCE(Ro, 0) <> 0",
                                  params);
    if (!n.isValid()) return std::nullopt;
    return n.toLongLong() > 0;
}

std::optional<bool> DocumentLinesTaken(const QString& documentId) {
    QVariantList params;
    const QVariant n = QueryValue("SELECT COUNT(*) FROM " + DocumentLinesSql("Ro", documentId, params) +
                                      " WHERE COALESCE(Ro, 0) <> 0",
                                  params);
    if (!n.isValid()) return std::nullopt;
    return n.toLongLong() > 0;
}

QString SourceInvoicedText(const QString& nrR) {
    return "Z dokumentu " + nrR + " wystawiono już fakturę";
}

namespace {

constexpr double kUnitEps = 0.0005;

QString SourceChangedText(const QString& kod) {
    return "Pozycja " + kod +
           " dokumentu źródłowego została w międzyczasie zmieniona, usunięta lub zafakturowana";
}

// The source line passes its units to the copy and is marked as invoiced, only while it is
// live, not taken and carries exactly `units` (the changed row counted, so the lock of the row
// decides between two stations). A line of no quantity has nothing to pass or mark.
bool TakeLine(const QString& sourceId, double units, const QString& kod) {
    const bool hand = units != 0;
    QString sql = "UPDATE " + Tab("spec") + " SET " + (hand ? "KA = '0', " : "") +
                  "Ro = il, Akt = 'T' WHERE ID = ? AND Anul <> 'T' AND COALESCE(Ro, 0) = 0";
    QVariantList p{sourceId};
    if (hand) {
        sql += " AND COALESCE(KA, '') <> '0' AND ABS(il - COALESCE(ilzr, 0) - ?) < ?";
        p << units << kUnitEps;
    }
    if (ExecSql(sql, p) != 1) return false;
    if (LastRowsAffected() == 1) return true;
    if (!hand) {
        // A row left as it was (some engines count only changed rows): a live line of no
        // quantity, nothing to take.
        TDataSet ds;
        if (!OpenQuery(ds, "SELECT il, Ro FROM " + Tab("spec") + " WHERE ID = ? AND Anul <> 'T'",
                       {sourceId}))
            return false;
        if (!ds.Eof() && std::abs(ds.Float("il")) < kUnitEps && std::abs(ds.Float("Ro")) < kUnitEps)
            return true;
    }
    LastExecError = SourceChangedText(kod);
    return false;
}

}  // namespace

bool TakeSourceLines(const TSourceTaking& t) {
    if (DocKindDirection(t.kind) != 1) return true;
    struct Copy {
        QString id, source, kod, mag;
        double units;
    };
    QList<Copy> copies;
    {
        TDataSet ds;
        if (!OpenQuery(ds,
                       "SELECT ID, IDzr, ilzr, Kod, Mag FROM " + Tab("spec") +
                           " WHERE IDf = ? AND Akt = '$' AND Anul <> 'T'",
                       {t.docId}))
            return false;
        for (; !ds.Eof(); ds.Next()) {
            const Copy c{ds.Str("ID"), ds.Str("IDzr"), ds.Str("Kod"), ds.Str("Mag"),
                         VariantRound3(ds.Field("ilzr"))};
            if (!c.source.isEmpty() || c.units != 0) copies << c;
        }
        // The copies not read would leave their sources untaken (and a reservation's rest
        // given back in their place).
        if (ds.Failed()) return false;
    }
    // Merged copies stand for several lines of the same goods: their units, goods by goods.
    QHash<QString, double> merged;
    const bool multi = MultiWarehouse == "T";
    auto key = [multi](const QString& kod, const QString& mag) {
        return multi ? kod + QChar(0x1f) + mag : kod;
    };
    for (const Copy& c : copies) {
        if (!c.source.isEmpty()) {
            if (!TakeLine(c.source, c.units, c.kod)) return false;
        } else {
            merged[key(c.kod, c.mag)] += c.units;
        }
    }
    if (!t.mergedLines.isEmpty()) {
        struct Source {
            QString id, kod, mag;
            double units;
        };
        QList<Source> sources;
        QHash<QString, double> carried;
        for (const QString& id : t.mergedLines) {
            TDataSet ds;
            if (!OpenQuery(ds, "SELECT * FROM " + Tab("spec") + " WHERE ID = ?", {id})) return false;
            if (ds.Eof()) {
                LastExecError = SourceChangedText(QString());
                return false;
            }
            const TSalesLine l = SalesLineFromRow(ds);
            sources << Source{l.ID, l.Kod, l.Mag, SourceLineUnits(l)};
            carried[key(l.Kod, l.Mag)] += SourceLineUnits(l);
        }
        // Each source hands its units over where its merged copy carries them (a copy that
        // moves no stock leaves them with the source: it is only marked).
        for (const Source& s : sources) {
            const QString k = key(s.kod, s.mag);
            const bool hand = RoundTo(3, merged.value(k)) != 0;
            if (hand && std::abs(RoundTo(3, merged.value(k)) - RoundTo(3, carried.value(k))) > kUnitEps) {
                LastExecError = SourceChangedText(s.kod);
                return false;
            }
            if (!TakeLine(s.id, hand ? s.units : 0, s.kod)) return false;
        }
        for (auto it = merged.begin(); it != merged.end(); ++it)
            if (RoundTo(3, it.value()) != 0 && !carried.contains(it.key())) {
                LastExecError = SourceChangedText(it.key().section(QChar(0x1f), 0, 0));
                return false;
            }
    } else if (!merged.isEmpty()) {
        for (auto it = merged.begin(); it != merged.end(); ++it)
            if (RoundTo(3, it.value()) != 0) {
                LastExecError = SourceChangedText(it.key().section(QChar(0x1f), 0, 0));
                return false;
            }
    }
    // The copies carry their whole quantity now.
    for (const Copy& c : copies)
        if (c.units != 0 && UpdateRowById("spec", {{"ilzr", 0.0}}, c.id) != 1) return false;
    // A reservation is used up: what no copy took comes back.
    if (!t.reservationId.isEmpty()) {
        QList<TSalesLine> rest;
        {
            TDataSet ds;
            if (!OpenQuery(ds,
                           "SELECT * FROM " + Tab("spec") +
                               " WHERE IDf = ? AND Anul <> 'T' AND COALESCE(KA, '') <> '0'",
                           {t.reservationId}))
                return false;
            for (; !ds.Eof(); ds.Next()) rest << SalesLineFromRow(ds);
            // The stock of the lines not read would not come back.
            if (ds.Failed()) return false;
        }
        for (const TSalesLine& l : rest)
            if (!PostLineStock(l, -1) ||
                UpdateRowById("spec", {{"KA", QString("0")}, {"Akt", QString("T")}}, l.ID) != 1)
                return false;
    }
    return true;
}

namespace {

QString RowText(const Row& row) {
    QJsonObject o;
    for (const auto& [column, value] : row) o.insert(column, QJsonValue::fromVariant(value));
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

QVariantMap RowValues(const QString& text) {
    return QJsonDocument::fromJson(text.toUtf8()).object().toVariantMap();
}

QString ThisComputer() { return Fkontrol ? Fkontrol->ComputerName : ThisComputerName; }

bool WriteJournalRow(const QString& docId, const QString& table, const QString& rowId, int poz,
                     const Row& values) {
    return InsertRow("dokedyc", {{"ID", NewRecordId("E")},
                                 {"IDd", docId},
                                 {"Tab", table},
                                 {"IDr", rowId},
                                 {"Poz", poz},
                                 {"Dane", RowText(values)},
                                 {"Komp", ThisComputer()},
                                 {"UZ", CurrentUserAlias},
                                 {"Akt", QString("N")},
                                 {"Anul", QString("N")},
                                 {"Wers", 0}}) == 1;
}

}  // namespace

void TLineSideRows::Add(const TLineSideRows& more) {
    if (!more.cardId.isEmpty()) cardId = more.cardId;
    if (meterId.isEmpty() && !more.meterId.isEmpty()) {
        meterId = more.meterId;
        meterCreated = more.meterCreated;
        meterData = more.meterData;
        meterWater = more.meterWater;
        meterEnergy = more.meterEnergy;
    }
    kitDocs << more.kitDocs;
}

bool UndoLineSideRows(const TLineSideRows& rows) {
    if (rows.Empty()) return true;
    Transaction tx;
    if (!tx.Started()) return false;
    for (const QString& doc : rows.kitDocs) {
        TDataSet ds;
        if (!OpenQuery(ds, "SELECT Typ, Kod, Mag, il FROM " + Tab("spec") + " WHERE IDf = ?",
                       {doc}))
            return false;
        QList<std::tuple<QString, QString, QString, double>> lines;
        for (; !ds.Eof(); ds.Next())
            lines << std::tuple{ds.Str("Typ"), ds.Str("Kod"), ds.Str("Mag"), ds.Float("il")};
        // The kit's lines go whole: the stock of the lines not read would not come back.
        if (ds.Failed()) return false;
        ds.Close();
        for (const auto& [typ, kod, mag, il] : lines) {
            if (kod.isEmpty() || il == 0) continue;
            const QString set = typ == "PW" ? "PZ = COALESCE(PZ, 0) - ?, STAN = COALESCE(STAN, 0) - ?"
                                            : "RO = COALESCE(RO, 0) - ?, STAN = COALESCE(STAN, 0) + ?";
            if (ExecSql("UPDATE " + Tab("towary") + " SET " + set +
                            " WHERE Kod = ? AND Mag = ? AND Anul <> ?",
                        {il, il, kod, mag, QString("T")}) != 1)
                return false;
        }
        if (ExecSql("DELETE FROM " + Tab("spec") + " WHERE IDf = ?", {doc}) != 1 ||
            ExecSql("DELETE FROM " + Tab("dok") + " WHERE ID = ?", {doc}) != 1)
            return false;
    }
    if (!rows.cardId.isEmpty() &&
        ExecSql("DELETE FROM " + Tab("towary") + " WHERE ID = ?", {rows.cardId}) != 1)
        return false;
    if (!rows.meterId.isEmpty()) {
        const int done =
            rows.meterCreated
                ? ExecSql("DELETE FROM " + Tab("ewid") + " WHERE IDe = ?", {rows.meterId})
                : ExecSql("UPDATE " + Tab("ewid") + " SET Data = ?, Str1 = ?, Str2 = ? WHERE IDe = ?",
                          {rows.meterData, rows.meterWater, rows.meterEnergy, rows.meterId});
        if (done != 1) return false;
    }
    return tx.Commit();
}

bool DropEditJournal(const QString& docId) {
    return ExecSql("DELETE FROM " + Tab("dokedyc") + " WHERE IDd = ?", {docId}) == 1;
}

int RecoverUnfinishedEdits() {
    if (Fkontrol && Fkontrol->UserHasOtherSession()) return 0;
    struct Kept {
        QString table;
        TSalesDocument doc;
        bool header = false;
    };
    QMap<QString, Kept> kept;
    {
        TDataSet ds;
        if (!OpenQuery(ds,
                       "SELECT IDd, Tab, IDr, Poz, Dane FROM " + Tab("dokedyc") +
                           " WHERE UZ = ? ORDER BY IDd, Poz",
                       {CurrentUserAlias}))
            return -1;
        for (; !ds.Eof(); ds.Next()) {
            Kept& k = kept[ds.Str("IDd")];
            const QVariantMap values = RowValues(ds.Str("Dane"));
            if (ds.Str("Tab") == "spec") {
                k.doc.lines << SalesLineFromValues(values);
            } else {
                k.table = ds.Str("Tab");
                k.doc.header = SalesHeaderFromValues(values);
                k.header = true;
            }
        }
    }
    int restored = 0;
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        if (!it->header) {  // an incomplete journal cannot be undone: it only goes
            if (!DropEditJournal(it.key())) return -1;
            continue;
        }
        TSalesDraft d;
        d.docId_ = it.key();
        d.kind_ = it->doc.header.Typ;
        d.saved_ = true;
        d.original_ = it->doc;
        if (!d.Discard()) return -1;
        ++restored;
    }
    return restored;
}

void TSalesDraft::Begin(const QString& docId, const QString& kind, bool savedDocument) {
    docId_ = docId;
    kind_ = kind;
    saved_ = savedDocument;
    original_ = {};
    lastPoz_ = 0;
    topRead_ = false;
}

bool TSalesDraft::KeepOriginal(const TSalesDocument& original) {
    original_ = original;
    for (const TSalesLine& l : original.lines) lastPoz_ = std::max(lastPoz_, l.Poz);
    // The journal is a draft's commit: the engine's log keeps the commits in their order, so a
    // change of the document written after it is never on the disk without it (a power cut takes
    // the last commits, never an earlier one alone), and the next save's commit takes it along.
    DraftTransaction tx;
    if (!tx.Started() || !DropEditJournal(docId_)) return false;
    Row header = SalesHeaderRow(original.header, true, true);
    header.prepend({"ID", original.header.ID});
    for (auto& column : header)
        if (column.first == "UZ") column.second = original.header.UZ;
    if (!WriteJournalRow(docId_, Table(), docId_, 0, header)) return false;
    int poz = 0;
    for (const TSalesLine& l : original.lines)
        if (!WriteJournalRow(docId_, "spec", l.ID, ++poz, SalesLineRow(l))) return false;
    return tx.Commit();
}

bool TSalesDraft::AddLine(TSalesLine& line, bool takeStock, const TPostingCard* card) {
    return AddLineAt(line, takeStock, true, card);
}

bool TSalesDraft::AddLines(QList<TSalesLine>& lines, bool takeStock) {
    if (!Active()) {
        LastExecError = "Brak dokumentu";
        return false;
    }
    const int poz = lastPoz_;
    const bool topRead = topRead_;
    const PostingOutcome posting = lastPosting_;
    Transaction tx;
    bool ok = tx.Started();
    for (int i = 0; ok && i < lines.size(); ++i) ok = AddLineAt(lines[i], takeStock, i == 0);
    if (ok && tx.Commit()) return true;
    // Nothing was written: the positions and the posting are as before.
    tx.Rollback();
    lastPoz_ = poz;
    topRead_ = topRead;
    lastPosting_ = posting;
    return false;
}

bool TSalesDraft::AddLineAt(TSalesLine& line, bool takeStock, bool readTop,
                            const TPostingCard* card) {
    if (!Active()) {
        LastExecError = "Brak dokumentu";
        return false;
    }
    // The next position after every line of the document, whoever wrote it: one indexed look-up
    // per owner column (an OR of them would read every line of the firm). Read once per draft:
    // every line written after it is this draft's own, and a deleted line never lowers the
    // position kept.
    int top = 0;
    if (readTop && !topRead_) {
        QStringList owners{"IDf"};
        if (kind_ == "PAR") owners << "IDpar";
        if (kind_ == "WZ") owners << "IDwz";
        for (const QString& owner : owners) {
            // The receipt and goods-issue links are empty in most lines, so their statistics
            // make a plain equality look like a read of every line; a closed range on the same
            // value is looked up in the index.
            const QString where =
                owner == "IDf" ? owner + " = ?" : owner + " >= ? AND " + owner + " <= ?";
            QVariantList params{docId_};
            if (owner != "IDf") params << docId_;
            const QVariant v =
                QueryValue("SELECT MAX(Poz) FROM " + Tab("spec") + " WHERE " + where, params);
            if (!v.isValid()) return false;  // MAX answers one row: invalid means the query failed
            top = std::max(top, int(v.toLongLong()));
        }
        topRead_ = true;
    }
    lastPoz_ = std::max(lastPoz_, top) + 1;
    line.ID = NewRecordId("S");
    line.IDf = docId_;
    line.IDwz = kind_ == "WZ" ? docId_ : QString();
    line.IDpar = kind_ == "PAR" ? docId_ : QString();
    line.Poz = lastPoz_;
    line.Typ = kind_;
    line.UZ = CurrentUserAlias;
    line.Akt = "$";
    line.Anul = "N";
    line.Wers = 0;
    line.LOK = LocationNumber;
    if (line.Mag.isEmpty()) line.Mag = "1";
    line.KA = !takeStock || WarehouseEnabled != "T" ? "0" : line.TU == "T" ? "3" : "1";
    // Units carried by source lines (one, or several merged into this copy) only where this line
    // moves issued stock itself; a copy that moves none leaves the source's units with the source.
    if (line.KA == "0" || DocKindDirection(kind_) != 1) line.ilzr = 0;
    line.ilzr = RoundTo(3, line.ilzr);
    Transaction tx;
    if (!tx.Started()) return false;
    if (InsertRow("spec", SalesLineRow(line)) != 1 ||
        !PostLineStock(line, +1, &lastPosting_, true, card))
        return false;
    return tx.Commit();
}

bool TSalesDraft::ChangeLine(const TSalesLine& line) {
    Transaction tx;
    if (!tx.Started()) return false;
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT * FROM " + Tab("spec") + " WHERE ID = ?", {line.ID})) return false;
    if (ds.Eof()) {
        LastExecError = "Nie znaleziono pozycji";
        return false;
    }
    const TSalesLine stored = SalesLineFromRow(ds);
    ds.Close();
    TSalesLine changed = line;
    changed.IDf = stored.IDf;
    changed.IDwz = stored.IDwz;
    changed.IDpar = stored.IDpar;
    changed.Typ = stored.Typ;
    changed.UZ = stored.UZ;
    changed.Anul = stored.Anul;
    changed.Wers = stored.Wers;
    changed.Akt = stored.Akt == "N" ? QString("T") : stored.Akt;
    // A line keeps whether it moves stock; a goods line that does is "3" again.
    changed.KA = stored.KA == "0" ? QString("0") : changed.TU == "T" ? "3" : "1";
    // A copy keeps the units its source carries while it stays the same goods in the same
    // warehouse; other goods make it a line of its own (the source keeps its units).
    if (changed.Kod == stored.Kod && changed.Mag == stored.Mag) {
        changed.IDzr = stored.IDzr;
        changed.ilzr = stored.ilzr;
    } else {
        changed.IDzr.clear();
        changed.ilzr = 0;
    }
    Row values = SalesLineRow(changed);
    values.removeFirst();  // the ID stays
    // A change that takes no more of the same card than the line held (a new price, a smaller
    // quantity) is never refused for the stock.
    const bool takesMore = changed.Kod != stored.Kod || changed.Mag != stored.Mag ||
                           LineStockQuantity(changed) > LineStockQuantity(stored);
    if (!PostLineStock(stored, -1) || UpdateRowById("spec", values, line.ID) != 1 ||
        !PostLineStock(changed, +1, &lastPosting_, takesMore))
        return false;
    return tx.Commit();
}

bool TSalesDraft::DeleteLine(const QString& lineId) {
    Transaction tx;
    if (!tx.Started()) return false;
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT * FROM " + Tab("spec") + " WHERE ID = ?", {lineId})) return false;
    if (ds.Eof()) {
        LastExecError = "Nie znaleziono pozycji";
        return false;
    }
    const TSalesLine stored = SalesLineFromRow(ds);
    ds.Close();
    if (!PostLineStock(stored, -1) ||
        UpdateRowById("spec", {{"Akt", QString("T")}, {"Anul", QString("T")}}, lineId) != 1 ||
        ExecSql("DELETE FROM " + Tab("spec") + " WHERE ID = ? AND Wers = 0", {lineId}) != 1)
        return false;
    return tx.Commit();
}

bool TSalesDraft::Discard() {
    if (!Active()) return true;
    // A document never saved leaves only drafts behind: their removal is a draft's commit, as
    // their writes were (what a power cut keeps of them the leftover-draft clean-up removes). A
    // saved document's rows are put back as a save writes them.
    std::optional<DraftTransaction> draftTx;
    std::optional<Transaction> saveTx;
    if (saved_)
        saveTx.emplace();
    else
        draftTx.emplace();
    if (!(saved_ ? saveTx->Started() : draftTx->Started())) return false;
    // The draft lines of this editor: added here, still in the "$" state.
    QList<TSalesLine> drafts;
    {
        // One indexed read per owner column (an OR over them, with the receipt link empty in
        // most lines, reads every line of the firm).
        QSet<QString> seen;
        const QList<std::pair<QString, QVariantList>> reads{
            {"IDf IN (?, ?, ?)", {docId_, "$" + docId_, "$K" + docId_}},
            {"IDpar >= ? AND IDpar <= ?", {docId_, docId_}}};
        for (const auto& [where, values] : reads) {
            TDataSet ds;
            QVariantList params = values;
            params << QString("$") << CurrentUserAlias;
            if (!OpenQuery(ds,
                           "SELECT * FROM " + Tab("spec") + " WHERE " + where +
                               " AND Akt = ? AND UZ = ?",
                           params))
                return false;
            for (; !ds.Eof(); ds.Next())
                if (!seen.contains(ds.Str("ID"))) {
                    seen.insert(ds.Str("ID"));
                    drafts << SalesLineFromRow(ds);
                }
            // The draft lines not read would stay in the document with their stock taken.
            if (ds.Failed()) return false;
        }
    }
    QHash<QString, const TSalesLine*> originals;
    for (const TSalesLine& l : original_.lines) originals.insert(l.ID, &l);
    for (const TSalesLine& l : drafts) {
        if (originals.contains(l.ID)) continue;  // a saved line: restored below
        if (!PostLineStock(l, -1) ||
            ExecSql("DELETE FROM " + Tab("spec") + " WHERE ID = ?", {l.ID}) != 1)
            return false;
    }
    if (!saved_) {
        // A document never saved takes the purchase costs noted on its margin page with it.
        if (ExecSql("DELETE FROM " + Tab(Table()) + " WHERE ID = ? AND Akt = ?",
                    {docId_, QString("$")}) != 1 ||
            ExecSql("DELETE FROM " + Tab("ewid") + " WHERE IDzzs = ?", {docId_}) != 1)
            return false;
    } else {
        // Every original line as it was: the current row's stock back, the original's taken.
        for (const TSalesLine& o : original_.lines) {
            TDataSet ds;
            if (!OpenQuery(ds, "SELECT * FROM " + Tab("spec") + " WHERE ID = ?", {o.ID}))
                return false;
            if (!ds.Eof()) {
                const TSalesLine now = SalesLineFromRow(ds);
                ds.Close();
                Row values = SalesLineRow(o);
                values.removeFirst();
                if (!PostLineStock(now, -1) || UpdateRowById("spec", values, o.ID) != 1)
                    return false;
            } else {
                ds.Close();
                if (InsertRow("spec", SalesLineRow(o)) != 1) return false;
            }
            if (!PostLineStock(o, +1)) return false;
        }
        Row header = SalesHeaderRow(original_.header, true, true);
        for (auto& column : header)
            if (column.first == "UZ") column.second = original_.header.UZ;
        if (UpdateRowById(Table(), header, docId_) != 1 || !DropEditJournal(docId_)) return false;
    }
    if (!(saved_ ? saveTx->Commit() : draftTx->Commit())) return false;
    Reset();
    return true;
}

void TSalesDraft::Finish() {
    // A failure leaves the journal behind: the next opening puts back rows that are the saved
    // ones anyway.
    if (saved_ && !docId_.isEmpty()) DropEditJournal(docId_);
    Reset();
}

void TSalesDraft::Reset() {
    docId_.clear();
    kind_.clear();
    saved_ = false;
    original_ = {};
    lastPoz_ = 0;
    topRead_ = false;
}

}  // namespace trovela
