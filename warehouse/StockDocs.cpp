/*
 * Keeps stock documents (WZ, RW, PW, MM) and their lines in the tables dok and spec in step with
 * the stock on the goods cards. A change runs as one piece of work in RunDocWork: the stored
 * line's movement is undone, the new one posted, the line row written, and the header written
 * last, because its totals are summed from the line rows in the database. When the work fails, the
 * transaction is rolled back and the caller's document is put back as it was. A WZ can live as a
 * draft, marked "$" in Akt and unnumbered, until SaveStockHeader numbers it; the other kinds are
 * numbered and saved with their first line or header.
 */
#include "warehouse/StockDocs.h"

#include <algorithm>

#include "core/ColumnBounds.h"
#include "core/Dates.h"
#include "core/DraftCommit.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Kontrol.h"
#include "core/KontrolStock.h"
#include "core/Settings.h"
#include "core/HomeCurrency.h"
#include "core/Values.h"
#include "warehouse/StockNumbering.h"

namespace trovela {

namespace {

// The stored yes and no of the flag columns such as Anul and Akt; a draft WZ has "$" in Akt
// instead.
const QString kT = QStringLiteral("T");
const QString kN = QStringLiteral("N");

// An empty warehouse code means warehouse 1. Postings and stored lines both go through this, so
// that a later undo, which reads the warehouse from the line, reaches the card the movement was
// made on.
QString Warehouse(const QString& mag) { return mag.isEmpty() ? QString("1") : mag; }

// The posting of one change. A missing card is refused: for a new movement with the posting's
// text, for an undo (`undo`) with a text saying the stock cannot be given back, so that a change
// or a deletion never goes on with stock it could not correct.
bool Post(const QString& mag, const QString& kod, double receipts, double issues, double stock,
          double price, bool undo, QString& error) {
    // Without the shared services no stock can be moved, so the work is refused here instead of
    // storing a line without its movement.
    if (!Fkontrol) {
        error = "Brak usług wspólnych";
        return false;
    }
    const StockPosting p =
        Fkontrol->PostStockMovement(Warehouse(mag), kod, 0, receipts, issues, stock, price, "", "N");
    if (p.outcome == PostingOutcome::Failed) {
        error = p.Text;
        return false;
    }
    // An undo gets its own text, because the user then has to know that the old quantity could not
    // be given back and that nothing was saved.
    if (p.outcome == PostingOutcome::NotFound) {
        error = undo ? UndoMissingCardText(kod, Warehouse(mag)) : p.Text;
        return false;
    }
    return true;
}

// The movement of a line of the kind: +1 the line's quantity goes in, −1 it goes out.
bool PostLine(const QString& lineType, const QString& mag, const QString& kod, double q,
              double price, bool undo, QString& error) {
    // An undo repeats the same movement with the sign turned instead of posting the opposite kind.
    // Undoing an issue of 5 posts issues −5 and stock +5, so the card's issue total falls back too
    // and no receipt appears.
    const double s = undo ? -1 : 1;
    const double il = VariantRound3(q);
    // Receipts raise stock, and PW and MMP are the two receiving types; other types fall through
    // to the issue below. The price goes along for a PW alone, while the receiving half of a
    // transfer posts 0.
    if (lineType == "PW" || lineType == "MMP")
        return Post(mag, kod, s * il, 0, s * il, lineType == "PW" ? VariantRound2(price) : 0, undo,
                    error);
    return Post(mag, kod, 0, s * il, -s * il, 0, undo, error);
}

// Keeps a message already set by a deeper step and falls back to the last database error
// otherwise. It returns false so that callers can end with "== 1 || Fail(error)", where 1 is the
// success result of the write functions.
bool Fail(QString& error) {
    if (error.isEmpty()) error = LastExecError;
    return false;
}

// A goods issue line keeps in Ro what ZWZ documents have taken back of it: the line may not go
// below that, nor away while it holds any, or the same goods would come back twice. Read after
// the line's own update in the same transaction, so that a settlement saved meanwhile is seen
// and one saved later finds the new quantity.
bool WithinSettled(const QString& lineId, bool removed, QString& error) {
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT Kod, il, Ro FROM " + Tab("spec") + " WHERE ID = ?", {lineId}))
        return Fail(error);
    // A line that is no longer there holds no settled quantity, so nothing stands in the way.
    if (ds.Eof()) return true;
    const double settled = VariantRound3(ds.Float("Ro"));
    const double limit = removed ? 0 : VariantRound3(ds.Float("il"));
    // The margin is half of the third decimal, so that floating-point noise does not refuse an
    // equal quantity. With 4 settled, a line cut to 4 passes and one cut to 3.999 is refused; for
    // a removal the limit is 0, so 0.001 settled is enough to refuse.
    if (settled <= limit + 0.0005) return true;
    error = removed ? "Pozycja " + ds.Str("Kod") + " ma rozliczoną ilość " + FormatQuantity(settled) +
                          " (ZWZ). Usuń najpierw rozliczenia."
                    : "Ilość pozycji " + ds.Str("Kod") + " nie może być mniejsza od ilości rozliczonej (ZWZ) " +
                          FormatQuantity(settled);
    return false;
}

// The goods-issue link is empty in most lines of a firm, so its statistics make a plain equality
// look like a read of every line; a closed range on the same value is looked up in its index.
const QString kIssueLines = QStringLiteral("IDwz >= ? AND IDwz <= ?");
// The issue's lines in their order (all of one link, so by ID): by the link first, so that an
// engine sorts the issue's lines found down the link's index instead of walking every line's key.
const QString kIssueLinesOrder = QStringLiteral(" ORDER BY IDwz, ID");

// The lines of a document as its header counts them, with the document's values for the marks.
QString LinesWhere(const QString& docKind) {
    // A WZ line has an empty IDf and is tied to its document through IDwz; the lines of the other
    // kinds are found by IDf. The type is part of the condition, so an MM is counted by its
    // outgoing rows and not twice.
    return docKind == "WZ" ? kIssueLines + " AND Typ = ?" : QString("IDf = ? AND Typ = ?");
}
// Must match the placeholders of LinesWhere in number and order: the closed range on IDwz takes
// the document's ID twice. The line type is not included, so callers append it themselves.
QVariantList LinesParams(const QString& docKind, const QString& docId) {
    return docKind == "WZ" ? QVariantList{docId, docId} : QVariantList{docId};
}

// Gives one entry per line as the user sees it. For an MM that is the outgoing MMM row, with the
// receiving row reached through PairID and the target warehouse in Mag2.
bool ReadLines(const QString& docId, const QString& docKind, QList<TStockLine>& out) {
    TDataSet ds;
    // Cancelled rows may still be in the table, so they are filtered out here. The order by ID is
    // the one InsertStockLineInOrder relies on.
    if (!OpenQuery(ds,
                   "SELECT * FROM " + Tab("spec") + " WHERE " + LinesWhere(docKind) +
                       " AND Anul <> ? ORDER BY ID",
                   LinesParams(docKind, docId) + QVariantList{StockLineType(docKind), kT}))
        return false;
    for (; !ds.Eof(); ds.Next()) {
        TStockLine l;
        l.ID = ds.Str("ID");
        // IDwz is the pair link in an MM alone; in a WZ line it is the document's ID and in an RW
        // line an ID of its own, so it is not passed on as a pair for those.
        l.PairID = docKind == "MM" ? ds.Str("IDwz") : QString();
        l.Kod = ds.Str("Kod");
        l.Nazw = ds.Str("Nazw");
        l.JM = ds.Str("JM");
        l.Kat = ds.Str("Kat");
        l.Pkw = ds.Str("PKW");
        l.Gr = ds.Str("Gr");
        l.NVat = ds.Str("NVat");
        l.Wa2 = ds.Str("Wa2");
        l.sn = ds.Str("sn");
        l.dwaz = ds.Str("dwaz");
        l.Mag = ds.Str("Mag");
        l.Mag2 = docKind == "MM" ? ds.Str("IDpar") : QString();
        l.TU = ds.Str("TU");
        l.Akt = ds.Str("Akt");
        l.il = ds.Float("il");
        l.Cz = ds.Float("Cz");
        l.CN = ds.Float("CN");
        l.CB = ds.Float("CB");
        l.Cena = ds.Float("Cena");
        l.PrRab = ds.Float("PrRab");
        l.Vat = ds.Float("VAT");
        l.stVAT = int(ds.Int("stVAT"));
        out << l;
    }
    return true;
}

// The PW line's goods card: made when the code has none (in the warehouse, with several); an
// existing card takes the line's purchase price unless weighted averages keep it.
bool EnsureReceiptCard(const TStockLine& l, QString& error) {
    TDataSet ds;
    if (!OpenLineCard(ds, "ID", l.Kod, l.Mag)) return Fail(error);
    const double cz = VariantRound2(l.Cz);
    const double czb = GrossFromNet2(cz, l.Vat);
    if (!ds.Eof()) {
        const QString id = ds.Str("ID");
        ds.Close();
        // With weighted averages on (CSW = "T") the card is left as it is; writing the line's
        // price here would overwrite the average.
        if (Settings().Text("CSW", "N") == "T") return true;
        // The net and gross purchase prices are written together, so that the two on the card stay
        // a pair, and Akt is set to "T" as well.
        return UpdateRowById("towary", {{"Cz", cz}, {"CzB", czb}, {"Akt", kT}}, id) == 1 ||
               Fail(error);
    }
    ds.Close();
    const QString today = TodayText();
    // The new card is described entirely from the line. Its warehouse goes through the same
    // default as the posting, otherwise the movement that follows would not find the card.
    Row card{{"ID", NewRecordId("TPW")},
             {"TU", kT},
             {"iNET", kN},
             {"Kod", l.Kod},
             {"Mag", Warehouse(l.Mag)},
             {"Gr", l.Gr},
             {"Nazw", l.Nazw},
             {"NVat", l.NVat},
             {"Vat", l.Vat},
             {"stVAT", l.stVAT},
             {"Kat", l.Kat},
             {"Pkw", l.Pkw},
             {"JM", l.JM},
             {"Wal", Settings().Text("WALKRAJ", "PLN")},
             {"Cz", cz},
             {"CzB", czb},
             {"CN1", VariantRound2(l.CN)},
             {"CB1", VariantRound2(l.CB)}};
    // The stock columns start at 0 because the receipt is posted right after the card is made.
    // Putting the line's quantity in here would count it twice.
    for (const char* zero : {"Cd", "na1", "CN2", "CB2", "na2", "CN3", "CB3", "na3", "CN4", "CB4",
                             "na4", "BO", "PZ", "RO", "STAN", "Rez", "Waga", "WagaB"})
        card << std::pair{QString(zero), QVariant(0.0)};
    card << std::pair{QString("RoCN"), QVariant("NNNN")} << std::pair{QString("smin"), QVariant(-1.0)}
         << std::pair{QString("smax"), QVariant(-1.0)} << std::pair{QString("DW"), QVariant(today)}
         << std::pair{QString("DZ"), QVariant(today)} << std::pair{QString("Akt"), QVariant(kT)}
         << std::pair{QString("Anul"), QVariant(kN)} << std::pair{QString("Wers"), QVariant(0)};
    return InsertRow("towary", card) == 1 || Fail(error);
}

// The MM target warehouse's card of the code: made when missing, its description and prices
// taken from the source warehouse's card. No source card: the line is refused.
bool EnsureTargetCard(const QString& source, const QString& kod, const QString& target,
                      const QString& dateText, QString& error) {
    TDataSet src;
    if (!OpenQuery(src,
                   "SELECT TOP 1 * FROM " + Tab("towary") + " WHERE Kod = ? AND Mag = ? AND Anul <> ?",
                   {kod, source, kT}))
        return Fail(error);
    // The source card is required even when the target card exists, since the target's values are
    // read from it.
    if (src.Eof()) {
        error = "Nie znaleziono kartoteki " + source + kod;
        return false;
    }
    // The quantity columns BO, PZ, RO, STAN and Rez are left out on purpose of this list: it is
    // also written over an existing target card, whose own stock must survive. A column added here
    // is overwritten in the target warehouse by later transfers of the code.
    static const char* const copied[] = {
        "TU",  "NA",  "WG",  "iNET", "Gr",  "Nazw", "NVat", "Vat",  "stVAT", "JM",   "Pr",
        "Wal", "Walw", "Cz", "CzB",  "Cd",  "Kat",  "Pkw",  "zID",  "CN1",   "CN2",  "CN3",
        "CN4", "CB1", "CB2", "CB3",  "CB4", "na1",  "na2",  "na3",  "na4",   "RoCN", "smin",
        "smax", "Opis", "Waga", "WagaB", "Op1", "Wa1", "Op2", "Wa2"};
    Row values;
    // The values are taken out of the data set before it is closed; the rest of the function works
    // from this copy.
    for (const char* c : copied) values << std::pair{QString(c), src.Field(c)};
    src.Close();
    values << std::pair{QString("DZ"), QVariant(dateText)} << std::pair{QString("Akt"), QVariant(kT)};
    TDataSet tgt;
    if (!OpenQuery(tgt,
                   "SELECT TOP 1 ID FROM " + Tab("towary") + " WHERE Kod = ? AND Mag = ? AND Anul <> ?",
                   {kod, target, kT}))
        return Fail(error);
    // An existing target card is refreshed as well as a missing one made, so its prices and
    // description follow the source after a transfer line is saved.
    if (!tgt.Eof()) {
        const QString id = tgt.Str("ID");
        tgt.Close();
        return UpdateRowById("towary", values, id) == 1 || Fail(error);
    }
    tgt.Close();
    // Quantities begin at 0 and the MMP posting that follows brings the goods in. The card must
    // therefore be made before that posting, which refuses a missing card.
    Row card{{"ID", NewRecordId("TMM")}, {"Kod", kod},        {"Mag", target},
             {"BO", 0.0},                {"PZ", 0.0},         {"RO", 0.0},
             {"STAN", 0.0},              {"Rez", 0.0},        {"DW", dateText},
             {"OstR", QString()},        {"Anul", kN},        {"Wers", 0}};
    card << values;
    return InsertRow("towary", card) == 1 || Fail(error);
}

// The header row's own columns by kind, with the totals of its lines in the database.
bool HeaderValues(const TStockDoc& doc, bool saved, Row& row, QString& error) {
    // The totals need only the quantities and prices of the lines.
    QList<TStockLine> lines;
    {
        // The totals are read back from the rows and not from a list in memory, so the line
        // changes of the same transaction must be written before the header is.
        TDataSet ds;
        if (!OpenQuery(ds,
                       "SELECT il, Cz, CN, CB FROM " + Tab("spec") + " WHERE " +
                           LinesWhere(doc.Typ) + " AND Anul <> ?",
                       LinesParams(doc.Typ, doc.ID) + QVariantList{StockLineType(doc.Typ), kT}))
            return Fail(error);
        for (; !ds.Eof(); ds.Next()) {
            TStockLine l;
            l.il = ds.Field(0).toDouble();
            l.Cz = ds.Field(1).toDouble();
            l.CN = ds.Field(2).toDouble();
            l.CB = ds.Field(3).toDouble();
            lines << l;
        }
    }
    // The basis decides whether the value is summed from net or gross prices; the purchase total
    // and the quantity do not depend on it.
    const TStockTotals t = StockTotals(lines, doc.NB);
    // "$" in Akt marks the header of a draft. LoadStockDoc derives Saved from this column, so both
    // sides must use the same mark.
    row << std::pair{QString("Typ"), QVariant(doc.Typ)}
        << std::pair{QString("Inf"), QVariant(doc.Inf)}
        << std::pair{QString("UZ"), QVariant(CurrentUserAlias)}
        << std::pair{QString("LOK"), QVariant(LocationNumber)}
        << std::pair{QString("Akt"), QVariant(saved ? kT : QString("$"))};
    if (doc.Typ == "WZ") {
        // The whole name goes into Nazw and Nazw2 is emptied, because loading joins the two
        // columns. If the old Nazw2 stayed, its text would be appended again at the next load.
        row << std::pair{QString("BankS"), QVariant(Warehouse(doc.BankS))}
            << std::pair{QString("Alias"), QVariant(doc.Alias)}
            << std::pair{QString("Nazw"), QVariant(doc.Nazw)}
            << std::pair{QString("Nazw2"), QVariant(QString())}
            << std::pair{QString("KodP"), QVariant(doc.KodP)}
            << std::pair{QString("Mias"), QVariant(doc.Mias)}
            << std::pair{QString("Ulic"), QVariant(doc.Ulic)}
            << std::pair{QString("NB"), QVariant(doc.NB == "B" ? QString("B") : kN)}
            << std::pair{QString("PrRab"), QVariant(VariantRound2(doc.PrRab))}
            << std::pair{QString("Koszt"), QVariant(VariantRound2(t.purchase))}
            << std::pair{QString("Wart"), QVariant(VariantRound2(t.value))}
            << std::pair{QString("WartRodz"), QVariant(QString("W"))}
            << std::pair{QString("WWart"), QVariant(VariantRound3(t.quantity))};
        // These columns are written with the final save only; while the WZ is a draft, changes to
        // them live in the document in memory.
        if (saved)
            row << std::pair{QString("NIP"), QVariant(doc.NIP)}
                << std::pair{QString("status"), QVariant(doc.status)}
                << std::pair{QString("Wal"), QVariant(doc.Wal)}
                << std::pair{QString("Kurs"), QVariant(VariantRound4(doc.Kurs))}
                << std::pair{QString("Przel"), QVariant(RateUnits(doc.Przel))}
                << std::pair{QString("Defni"), QVariant(doc.Defni)}
                << std::pair{QString("WarDo"), QVariant(doc.WarDo)}
                << std::pair{QString("AdrDo"), QVariant(doc.AdrDo)};
        return true;
    }
    // For these kinds Alias holds a warehouse code, so the empty value gets the same default as in
    // the lines. The date is written here at each header write, while a WZ gets its date together
    // with its number.
    row << std::pair{QString("Alias"), QVariant(Warehouse(doc.Alias))}
        << std::pair{QString("Dwy"), QVariant(DateToStoredText(doc.Dwy))};
    if (doc.Typ == "MM") row << std::pair{QString("AlOdb"), QVariant(doc.AlOdb)};
    // Wart of these kinds is the total quantity; a PW also keeps it in WWart beside its value V1,
    // so that the lists read both whichever screen wrote the receipt.
    row << std::pair{QString("Wart"), QVariant(VariantRound2(t.quantity))}
        << std::pair{QString("WartRodz"), QVariant(QString("I"))};
    // The two quantity columns differ in precision: a total of 2.126 is stored as 2.13 in Wart and
    // as 2.126 in WWart.
    if (doc.Typ == "PW")
        row << std::pair{QString("V1"), QVariant(VariantRound2(t.purchase))}
            << std::pair{QString("WWart"), QVariant(VariantRound3(t.quantity))};
    return true;
}

// The header's columns a write sends: the totals, and the others whose values differ from what the
// document last wrote (all of them when it has written nothing yet).
Row ChangedColumns(const Row& row, const Row& written) {
    if (written.isEmpty()) return row;
    Row changed;
    for (const auto& column : row) {
        // The totals are sent whether or not they differ. As HeaderValues always adds Wart, the
        // update is never left without a column.
        const bool total = column.first == "Koszt" || column.first == "Wart" ||
                           column.first == "WWart" || column.first == "V1";
        // The comparison is on the pair of name and value, so a column known under another value
        // counts as changed.
        if (total || !written.contains(column)) changed << column;
    }
    return changed;
}

// What the document now knows it wrote: the row's values over those written before.
void Remember(Row& written, const Row& row) {
    // Each name must be kept once. If both an old and a new value of Inf stayed in the list,
    // changing the text back to the old one would look like no change and would not be written.
    for (const auto& column : row) {
        const auto at = std::find_if(written.begin(), written.end(),
                                     [&](const auto& w) { return w.first == column.first; });
        if (at == written.end())
            written << column;
        else
            at->second = column.second;
    }
}

// Changes the caller's document before anything is committed; RunDocWork puts the old number back
// when the save fails.
void ApplyNumber(TStockDoc& doc, const DocumentNumber& n) {
    doc.Rej = n.Rej;
    doc.Nr = n.Nr;
    doc.NrR = n.NrR;
    doc.Rok = n.Rok;
    doc.Mc = n.Mc;
}

// Writes the header (numbered when `n` is given) and, for a saved document, brings the lines to
// its number and date.
bool WriteHeader(TStockDoc& doc, const DocumentNumber* n, bool saved, QString& error,
                 bool syncLines = false) {
    // A document written before is updated at once; only one not yet written is looked for.
    bool there = doc.Exists;
    if (!there) {
        const QVariant count =
            QueryValue("SELECT COUNT(*) FROM " + Tab("dok") + " WHERE ID = ?", {doc.ID});
        if (!count.isValid()) return Fail(error);
        there = count.toLongLong() > 0;
    }
    Row row;
    // The number columns are sent only when a number was just given, so that saving a line or a
    // note cannot disturb the number of a stored document.
    if (n) {
        ApplyNumber(doc, *n);
        row << std::pair{QString("NrR"), QVariant(doc.NrR)} << std::pair{QString("Nr"), QVariant(doc.Nr)}
            << std::pair{QString("Rej"), QVariant(doc.Rej)} << std::pair{QString("Rok"), QVariant(doc.Rok)}
            << std::pair{QString("Mc"), QVariant(doc.Mc)};
        // The issue date of a WZ is fixed at the moment of numbering. Later header writes leave it
        // out, and the line update below reads it back from the table.
        if (doc.Typ == "WZ") row << std::pair{QString("Dwy"), QVariant(DateToStoredText(doc.Dwy))};
    }
    // Adds the remaining columns and the totals, which is why it comes after the number has been
    // applied and after the lines have been written.
    if (!HeaderValues(doc, saved, row, error)) return false;
    if (there) {
        // The update reports success even when no row was touched, so the row count has to be
        // asked separately.
        if (UpdateRowById("dok", ChangedColumns(row, doc.Written), doc.ID) != 1) return Fail(error);
        // No row changed: unchanged values (a server counts only changed rows), or the header gone
        // meanwhile (removed by the leftover-draft clean-up), which is written anew.
        if (LastRowsAffected() == 0) {
            const QVariant count =
                QueryValue("SELECT COUNT(*) FROM " + Tab("dok") + " WHERE ID = ?", {doc.ID});
            if (!count.isValid()) return Fail(error);
            there = count.toLongLong() > 0;
        }
    }
    // Reached both for a new document and for one whose header row has vanished. The insert sends
    // the complete row, not the changed columns, because nothing of the earlier values is in the
    // table any more.
    if (!there) {
        Row insert{{"ID", doc.ID}, {"Anul", kN}, {"Wers", 0}};
        insert << row;
        if (InsertRow("dok", insert) != 1) return Fail(error);
    }
    doc.Exists = true;
    // A freshly inserted row holds just what was sent now. Keeping the older memory would make
    // later writes skip columns that the new row does not have.
    if (!there) doc.Written.clear();
    Remember(doc.Written, row);
    // A draft stops here, so its lines keep their "$" mark until the document is saved.
    if (!saved) return true;
    doc.Saved = true;
    if (!syncLines) return true;
    QString date = DateToStoredText(doc.Dwy);
    if (doc.Typ == "WZ") {  // a saved goods issue keeps its issue date
        const QVariant stored = QueryValue("SELECT Dwy FROM " + Tab("dok") + " WHERE ID = ?", {doc.ID});
        if (!stored.isValid()) return Fail(error);
        date = stored.toString();
    }
    // This takes the draft lines of a WZ out of their "$" state and gives them the number,
    // customer alias and date of the header.
    if (doc.Typ == "WZ")
        return UpdateRows("spec",
                          {{"Akt", kT}, {"Alias", doc.Alias}, {"NrR", doc.NrR}, {"Data", date}},
                          kIssueLines + " AND Typ = ?", {doc.ID, doc.ID, QString("WZ")}) == 1 ||
               Fail(error);
    // The type is not in the condition, so both halves of an MM line, MMM and MMP, get the new
    // number and date.
    return UpdateRows("spec", {{"NrR", doc.NrR}, {"Data", date}, {"Akt", kT}}, "IDf = ?", {doc.ID}) == 1 ||
           Fail(error);
}

// Runs the work in one transaction; a document that has no number yet (`numberNow`) is numbered
// under its register's lock first and the number handed to the work.
TStockResult RunDocWork(TStockDoc& doc, bool numberNow,
                        const std::function<bool(const DocumentNumber*, QString&)>& work) {
    TStockResult r;
    QString error;
    // The work changes the document as it goes: number, Exists, Saved and the memory of written
    // columns. After a rollback these would claim things the database does not hold, so the copy
    // is put back on each failure path.
    const TStockDoc before = doc;
    if (numberNow) {
        const NumberedSave s = SaveMemberNumbered(
            NumberingMember(doc.Typ), doc.Rej, doc.Dwy, doc.TypedNr,
            [&](const DocumentNumber& n) {
                // A run starts from the untouched document and an empty error, so nothing from an
                // earlier attempt with another number is carried over.
                doc = before;
                error.clear();
                return work(&n, error);
            });
        if (!s.ok) {
            doc = before;
            // The message of the work itself says more than the numbering's, so it goes first.
            r.error = !error.isEmpty() ? error : s.error;
            return r;
        }
        r.ok = true;
        return r;
    }
    // The lines of a goods issue not yet saved are its draft, with the stock they hold: their
    // commit is a draft's, which reaches the disk with the issue's save.
    const auto run = [&](auto& tx) {
        // The order matters: the work runs only in a started transaction, and the commit is tried
        // only when the work succeeded. A failed commit takes the same way out as failed work.
        if (!tx.Started() || !work(nullptr, error) || !tx.Commit()) {
            tx.Rollback();
            doc = before;
            r.error = error.isEmpty() ? LastExecError : error;
            return r;
        }
        r.ok = true;
        return r;
    };
    if (doc.Typ == "WZ" && !doc.Saved) {
        DraftTransaction tx;
        return run(tx);
    }
    Transaction tx;
    return run(tx);
}

// The line marked cancelled, and removed for good when no exchange has carried it yet;
// `stillAllowed`, when given, is asked in between (the row then held by this transaction).
bool CancelRow(const QString& id, QString& error,
               const std::function<bool()>& stillAllowed = nullptr) {
    if (UpdateRowById("spec", {{"Akt", kT}, {"Anul", kT}}, id) != 1) return Fail(error);
    // Has to stand between the update and the delete: the check reads the row, and after the
    // delete it would find none and agree to everything.
    if (stillAllowed && !stillAllowed()) return false;
    // A row with another Wers stays in the table marked as cancelled, and the reads here leave it
    // out through Anul.
    if (ExecSql("DELETE FROM " + Tab("spec") + " WHERE ID = ? AND Wers = 0", {id}) != 1)
        return Fail(error);
    return true;
}

// The columns shared by inserting and updating a line. What identifies a row (ID, Typ, the links,
// Anul, Wers) is left to the insert, so an update cannot change it; Akt is set by the callers
// because it depends on the draft state.
Row LineColumns(const TStockDoc& doc, const TStockLine& l, const QString& dateText) {
    // All lines of a WZ come from the one warehouse in the header's BankS; the other kinds name it
    // per line. The quantity is rounded exactly as PostLine rounds it, so 1.2346 is both posted
    // and stored as 1.235 and a later undo gives back the same amount.
    Row r{{"Mag", Warehouse(doc.Typ == "WZ" ? doc.BankS : l.Mag)},
          {"Data", dateText},
          {"NrR", doc.NrR},
          {"Kod", l.Kod},
          {"Nazw", l.Nazw},
          {"JM", l.JM},
          {"il", VariantRound3(l.il)},
          {"Cz", VariantRound2(l.Cz)},
          {"Kurs", 1.0},
          {"LOK", LocationNumber},
          {"UZ", CurrentUserAlias}};
    // A transfer has no sale price: CN repeats the purchase price, and the VAT and gross columns
    // are not written.
    if (doc.Typ == "MM") {
        r << std::pair{QString("CN"), QVariant(VariantRound2(l.Cz))};
        return r;
    }
    r << std::pair{QString("CN"), QVariant(VariantRound2(l.CN))}
      << std::pair{QString("CB"), QVariant(VariantRound2(l.CB))}
      << std::pair{QString("NVat"), QVariant(l.NVat)} << std::pair{QString("VAT"), QVariant(l.Vat)}
      << std::pair{QString("stVAT"), QVariant(l.stVAT)} << std::pair{QString("Wa2"), QVariant(l.Wa2)}
      << std::pair{QString("Kat"), QVariant(l.Kat)}
      << std::pair{QString("PKW"), QVariant(l.Pkw)};
    if (doc.Typ == "PW" || doc.Typ == "WZ")
        r << std::pair{QString("sn"), QVariant(l.sn)}
          << std::pair{QString("dwaz"), QVariant(l.dwaz)};
    if (doc.Typ == "PW") r << std::pair{QString("Gr"), QVariant(l.Gr)};
    // Cena is the price before the discount and CN and CB the prices after it. All three are
    // stored, so that ApplyDocumentDiscount can start again from Cena.
    if (doc.Typ == "WZ")
        r << std::pair{QString("Cena"), QVariant(VariantRound2(l.Cena))}
          << std::pair{QString("PrRab"), QVariant(VariantRound2(l.PrRab))}
          << std::pair{QString("NB"), QVariant(doc.NB == "B" ? QString("B") : kN)}
          << std::pair{QString("Alias"), QVariant(doc.Alias)}
          << std::pair{QString("Wal"), QVariant("PLN")} << std::pair{QString("przel"), QVariant(1.0)}
          << std::pair{QString("KA"), QVariant("3")};
    return r;
}

}  // namespace

// An MM line is stored as two rows, MMM going out and MMP coming in. The outgoing one stands for
// the line when lines are read, counted and summed.
QString StockLineType(const QString& docKind) { return docKind == "MM" ? QString("MMM") : docKind; }

QString MissingCardText(const QString& code, const QString& warehouse) {
    return "Nie znaleziono w Kartotece pozycji o kodzie " + code + " w magazynie " + Warehouse(warehouse);
}

// Post gives this text when an undo meets a missing card.
QString UndoMissingCardText(const QString& code, const QString& warehouse) {
    return MissingCardText(code, warehouse) +
           ": nie można cofnąć ruchu tej pozycji na stanie, zmiany nie zapisano";
}

// Returns the first problem found, or an empty text when the header can be written. The save
// functions ask it before opening a transaction, so a refusal leaves the database untouched.
QString StockDocProblem(const TStockDoc& doc) {
    QString p = DateProblem(doc.Dwy, "Data wystawienia");
    if (p.isEmpty()) p = NumberProblem(doc.PrRab, "Rabat");
    if (p.isEmpty()) p = NumberProblem(doc.Kurs, "Kurs");
    for (const auto& [column, value] :
         Row{{"Nazw", doc.Nazw}, {"KodP", doc.KodP}, {"Mias", doc.Mias}, {"Ulic", doc.Ulic},
             {"NIP", doc.NIP}, {"Alias", doc.Alias}, {"AlOdb", doc.AlOdb}, {"WarDo", doc.WarDo},
             {"AdrDo", doc.AdrDo}, {"Inf", doc.Inf}}) {
        // Tested at the top of the loop, so a problem with the date or a number is not replaced by
        // a later one from the text columns.
        if (!p.isEmpty()) break;
        // The names in the list are the columns of dok the values are stored in, since the check
        // is made per column.
        p = ColumnValueProblem("dok", column, value);
    }
    return p;
}

QString StockLineProblem(const TStockLine& l) {
    // The label is the name the user sees in the message, paired here with the value it belongs
    // to.
    const std::pair<double, const char*> numbers[] = {
        {l.il, "Ilość"},       {l.Cz, "Cena zakupu"}, {l.CN, "Cena netto"}, {l.CB, "Cena brutto"},
        {l.Cena, "Cena"},      {l.PrRab, "Rabat"},    {l.Vat, "Stawka VAT"}};
    for (const auto& [v, label] : numbers)
        if (const QString p = NumberProblem(v, label); !p.isEmpty()) return p;
    // The value of the line must fit as well (a quantity and a price each within bounds can
    // still multiply beyond them).
    for (double price : {l.Cz, l.CN, l.CB, l.Cena})
        if (const QString p = NumberProblem(VariantRound3(l.il) * VariantRound2(price), "Wartość");
            !p.isEmpty())
            return p;
    // Mag2 is checked under IDpar because that is the column the target warehouse of a transfer is
    // stored in.
    return RowValuesProblem("spec", {{"Kod", l.Kod}, {"Nazw", l.Nazw}, {"JM", l.JM}, {"Kat", l.Kat},
                                     {"PKW", l.Pkw}, {"Gr", l.Gr}, {"NVat", l.NVat}, {"Wa2", l.Wa2},
                                     {"sn", l.sn}, {"dwaz", l.dwaz}, {"Mag", l.Mag},
                                     {"IDpar", l.Mag2}});
}

// Sums the lines with rounding after every step, not once at the end, so the order and number of
// lines can matter. Three lines of 0.333 at 1.01 give 0.34, 0.68 and 1.02, while the unrounded sum
// 1.00899 would give 1.01.
TStockTotals StockTotals(const QList<TStockLine>& lines, const QString& basis) {
    TStockTotals t;
    for (const TStockLine& l : lines) {
        const double q = VariantRound3(l.il);
        t.quantity = RoundTo(3, t.quantity + q);
        t.purchase = RoundTo(2, t.purchase + VariantRound2(l.Cz) * q);
        // A basis other than "B" counts as net, the same reading as where NB is stored.
        t.value = RoundTo(2, t.value + VariantRound2(basis == "B" ? l.CB : l.CN) * q);
    }
    return t;
}

// False covers a failed query, an unknown ID and a cancelled document, and in these cases the
// caller's document is untouched. If reading the lines is what fails, the header has already been
// filled in.
bool LoadStockDoc(const QString& id, TStockDoc& doc, QList<TStockLine>* lines) {
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT * FROM " + Tab("dok") + " WHERE ID = ? AND Anul <> ?", {id, kT}) ||
        ds.Eof())
        return false;
    // Starting from a fresh document drops the memory of written columns, so the first header
    // write after a load sends them all.
    doc = TStockDoc{};
    doc.ID = ds.Str("ID");
    doc.Typ = ds.Str("Typ");
    doc.Rej = ds.Str("Rej");
    doc.Nr = int(ds.Int("Nr"));
    doc.NrR = ds.Str("NrR");
    doc.Rok = ds.Str("Rok");
    doc.Mc = ds.Str("Mc");
    doc.Dwy = StoredDateToDate(ds.Str("Dwy")).date();
    // A stored date that cannot be read becomes today's, so the editor has a valid date to work
    // with.
    if (!doc.Dwy.isValid()) doc.Dwy = QDate::currentDate();
    doc.Alias = ds.Str("Alias");
    doc.AlOdb = ds.Str("AlOdb");
    doc.BankS = ds.Str("BankS");
    // The trim removes the joining space when Nazw2 is empty, which it is once this code has
    // written the header.
    doc.Nazw = (ds.Str("Nazw") + " " + ds.Str("Nazw2")).trimmed();
    doc.KodP = ds.Str("KodP");
    doc.Mias = ds.Str("Mias");
    doc.Ulic = ds.Str("Ulic");
    doc.NIP = ds.Str("NIP");
    doc.NB = ds.Str("NB") == "B" ? "B" : "N";
    doc.Inf = ds.Str("Inf");
    doc.WarDo = ds.Str("WarDo");
    doc.AdrDo = ds.Str("AdrDo");
    doc.Wal = ds.Str("Wal").isEmpty() ? QString("PLN") : ds.Str("Wal");
    doc.status = ds.Str("status");
    doc.PrRab = ds.Float("PrRab");
    doc.Kurs = RateOrOne(ds.Float("Kurs"));
    doc.Przel = RateUnits(ds.Float("Przel"));
    doc.Defni = int(ds.Int("Defni"));
    doc.Exists = true;
    // Whatever is not marked as a draft counts as saved, an empty Akt included.
    doc.Saved = ds.Str("Akt") != "$";
    ds.Close();
    if (lines) {
        lines->clear();
        if (!ReadLines(doc.ID, doc.Typ, *lines)) return false;
    }
    return true;
}

// A failed read gives an empty list, just as a document without lines does. ReturnStockLine calls
// ReadLines itself because it has to tell the two apart.
QList<TStockLine> LoadStockLines(const QString& id, const QString& docKind) {
    QList<TStockLine> l;
    ReadLines(id, docKind, l);
    return l;
}

// Builds the line as the insert in SaveStockLine stores it and ReadLines would return it, without
// asking the database. It must follow LineColumns: a column stored for a kind there has to be set
// for the same kind here, with the same rounding.
TStockLine StoredNewStockLine(const TStockDoc& doc, const TStockLine& line) {
    const bool mm = doc.Typ == "MM", wz = doc.Typ == "WZ";
    TStockLine r;
    r.ID = line.ID;
    r.PairID = mm ? line.PairID : QString();
    r.Kod = line.Kod;
    r.Nazw = line.Nazw;
    r.JM = line.JM;
    r.Mag = Warehouse(wz ? doc.BankS : line.Mag);
    r.Mag2 = mm ? line.Mag2 : QString();
    r.TU = line.TU.isEmpty() ? kT : line.TU;
    // A new WZ line begins as a draft line; the other kinds are in force at once.
    r.Akt = wz ? QString("$") : kT;
    r.il = VariantRound3(line.il);
    r.Cz = VariantRound2(line.Cz);
    // Mirrors the early return in LineColumns, so the fields not stored for a transfer keep their
    // defaults.
    if (mm) {
        r.CN = r.Cz;
        return r;
    }
    r.CN = VariantRound2(line.CN);
    r.CB = VariantRound2(line.CB);
    r.NVat = line.NVat;
    r.Vat = line.Vat;
    r.stVAT = line.stVAT;
    r.Wa2 = line.Wa2;
    r.Kat = line.Kat;
    r.Pkw = line.Pkw;
    // Serial number and remark fields are kept for PW and WZ; an RW line drops them, as its row
    // does not get them either.
    if (doc.Typ == "PW" || wz) {
        r.sn = line.sn;
        r.dwaz = line.dwaz;
    }
    if (doc.Typ == "PW") r.Gr = line.Gr;
    if (wz) {
        r.Cena = VariantRound2(line.Cena);
        r.PrRab = VariantRound2(line.PrRab);
    }
    return r;
}

// The list must already be sorted by ID. The line goes behind those with a smaller or equal ID,
// and the returned index is its row: B put between A and C gives 1, and an empty list gives 0.
int InsertStockLineInOrder(QList<TStockLine>& lines, const TStockLine& line) {
    const auto at = std::upper_bound(lines.begin(), lines.end(), line,
                                     [](const TStockLine& a, const TStockLine& b) { return a.ID < b.ID; });
    const int row = int(at - lines.begin());
    lines.insert(row, line);
    return row;
}

// Adds a line when its ID is empty and changes the stored one otherwise. On success the line
// carries its new ID and, for an MM, the ID of the receiving row; on failure both line and
// document are as they were.
TStockResult SaveStockLine(TStockDoc& doc, TStockLine& line) {
    const QString type = StockLineType(doc.Typ);
    if (QString p = StockDocProblem(doc); !p.isEmpty()) return {false, p};
    if (QString p = StockLineProblem(line); !p.isEmpty()) return {false, p};
    // A quantity of 0 is refused for a new line only. A stored line may fall to 0, which is what a
    // full return through ReturnStockLine leaves.
    if (VariantRound3(line.il) == 0 && line.ID.isEmpty()) return {false, "Podaj ilość"};
    if (doc.Typ == "MM") {
        if (line.Mag.isEmpty()) return {false, "Należy wskazać magazyn z którego przesuwamy towar"};
        if (line.Mag2.isEmpty()) return {false, "Należy wskazać magazyn do którego przesuwamy towar"};
        // With equal warehouses the goods would leave and enter the same card.
        if (line.Mag == line.Mag2) return {false, "Oba magazyny są takie same"};
    }
    const TStockLine before = line;
    // The first line of an RW, PW or MM creates the document, so the number is taken at that
    // moment. A WZ waits for SaveStockHeader and leaves no gap in the numbers when its draft is
    // dropped.
    const bool numberNow = !doc.Exists && doc.Typ != "WZ";
    TStockResult r = RunDocWork(doc, numberNow, [&](const DocumentNumber* n, QString& error) {
        // The work fills in new IDs. If it is run again, an ID left from the run before would make
        // the new line look like a stored one.
        line = before;
        // Applied before the line columns are built, because the line row carries the document
        // number NrR as well.
        if (n) ApplyNumber(doc, *n);
        const QString dateText = DateToStoredText(doc.Dwy);
        // The stored line: its movement is undone first.
        bool exists = false;
        // The undo uses the stored warehouse, code and quantity, not the ones in the line, which
        // are already the new ones. An RW line changed from 5 to 3 posts issues −5 and then +3,
        // and a changed code gives the goods back to the old card.
        if (!line.ID.isEmpty()) {
            TDataSet old;
            if (!OpenQuery(old, "SELECT Mag, Kod, il, Cz, IDwz, TU FROM " + Tab("spec") + " WHERE ID = ?",
                           {line.ID}))
                return Fail(error);
            exists = !old.Eof();
            if (!exists) {
                error = "Nie znaleziono pozycji " + type;
                return false;
            }
            // Lines with TU "U" are services and move no stock; the stored flag decides for the
            // undo and the new flag for the new movement.
            if (old.Str("TU") != "U" && !PostLine(type, old.Str("Mag"), old.Str("Kod"), old.Float("il"), old.Float("Cz"), true,
                          error))
                return false;
            // The stored link is trusted over the caller's, as the receiving row is found and
            // updated by it.
            if (doc.Typ == "MM") line.PairID = old.Str("IDwz");
            old.Close();
            // A transfer has a second movement to undo, the receipt in the old target warehouse,
            // which is read from the MMP row since the line may name a new target.
            if (doc.Typ == "MM") {
                TDataSet rec;
                if (!OpenQuery(rec, "SELECT Mag, Kod, il FROM " + Tab("spec") + " WHERE ID = ?",
                               {line.PairID}))
                    return Fail(error);
                if (rec.Eof()) {
                    error = "Nie znaleziono pozycji MMP";
                    return false;
                }
                if (!PostLine("MMP", rec.Str("Mag"), rec.Str("Kod"), rec.Float("il"), 0, true, error))
                    return false;
            }
        }
        // The new movement.
        const QString mag = Warehouse(doc.Typ == "WZ" ? doc.BankS : line.Mag);
        // Comes before the posting, which refuses a missing card. It is done for a new PW line
        // only, so editing a stored line neither makes a card nor changes its purchase price.
        if (doc.Typ == "PW" && !exists && !EnsureReceiptCard(line, error)) return false;
        // Runs for changed lines too, because the edit may have picked another target warehouse or
        // code.
        if (doc.Typ == "MM" && !EnsureTargetCard(mag, line.Kod, line.Mag2, dateText, error))
            return false;
        if (line.TU != "U" && !PostLine(type, mag, line.Kod, line.il, line.Cz, false, error))
            return false;
        // The receiving half goes into the target warehouse with the same quantity, so the sum
        // over both warehouses is unchanged.
        if (doc.Typ == "MM" && !PostLine("MMP", line.Mag2, line.Kod, line.il, 0, false, error))
            return false;

        Row cols = LineColumns(doc, line, dateText);
        // IDpar holds the opposite warehouse: the target in the outgoing row, the source in the
        // receiving one.
        if (doc.Typ == "MM") cols << std::pair{QString("IDpar"), QVariant(line.Mag2)};
        if (!exists) {
            line.ID = NewRecordId(doc.Typ == "WZ" ? "PWZ" : doc.Typ == "RW" ? "PRW"
                                                        : doc.Typ == "PW"   ? "PPW"
                                                                            : "PMM");
            // The receiving row's ID doubles as the link: both rows of the pair have it in IDwz.
            if (doc.Typ == "MM") line.PairID = NewRecordId("PARA");
            // IDf stays empty for a WZ line, whose document ID goes into IDwz; LinesWhere depends
            // on this. Wers 0 is what later lets a cancelled row be deleted.
            Row ins{{"ID", line.ID},
                    {"IDf", doc.Typ == "WZ" ? QString() : doc.ID},
                    {"IDwz", doc.Typ == "WZ"   ? doc.ID
                             : doc.Typ == "RW" ? NewRecordId("RW")
                             : doc.Typ == "MM" ? line.PairID
                                               : QString()},
                    {"Typ", type},
                    {"PR", doc.Typ == "PW" ? QString("P") : QString("R")},
                    {"TU", line.TU.isEmpty() ? kT : line.TU},
                    {"Akt", doc.Typ == "WZ" ? QString("$") : kT},
                    {"Anul", kN},
                    {"Wers", 0}};
            ins << cols;
            if (InsertRow("spec", ins) != 1) return Fail(error);
        } else {
            // Akt of a WZ line is left alone here, so a draft line remains a draft until the
            // document is saved.
            if (doc.Typ != "WZ") cols << std::pair{QString("Akt"), QVariant(kT)};
            if (UpdateRowById("spec", cols, line.ID) != 1) return Fail(error);
            // Asked after the update, so the limit compared with the settled quantity is the new
            // one.
            if (doc.Typ == "WZ" && !WithinSettled(line.ID, false, error)) return false;
        }
        if (doc.Typ == "MM") {
            Row rc = LineColumns(doc, line, dateText);
            // The columns are built from the outgoing line and differ in the warehouse, which is
            // replaced by the target here.
            for (auto& [c, v] : rc)
                if (c == "Mag") v = line.Mag2;
            rc << std::pair{QString("IDpar"), QVariant(mag)};
            if (!exists) {
                Row ins{{"ID", line.PairID}, {"IDf", doc.ID}, {"IDwz", line.PairID},
                        {"Typ", QString("MMP")}, {"PR", QString("P")}, {"TU", kT},
                        {"Akt", kT}, {"Anul", kN}, {"Wers", 0}};
                ins << rc;
                if (InsertRow("spec", ins) != 1) return Fail(error);
            } else if (UpdateRowById("spec", rc, line.PairID) != 1) {
                return Fail(error);
            }
        }
        // The header follows: a WZ stays as it is (unsaved or saved), the others are saved.
        return WriteHeader(doc, n, doc.Typ == "WZ" ? doc.Saved : true, error);
    });
    // The work writes IDs into the line, and after a rollback they would point to rows that do not
    // exist.
    if (!r.ok) line = before;
    return r;
}

// Gives the stored movement back, cancels the row, does the same for the receiving half of a
// transfer, and then writes the header, whose totals no longer include the line.
TStockResult RemoveStockLine(TStockDoc& doc, const QString& lineId) {
    const QString type = StockLineType(doc.Typ);
    return RunDocWork(doc, false, [&](const DocumentNumber*, QString& error) {
        TDataSet old;
        if (!OpenQuery(old, "SELECT Mag, Kod, il, Cz, IDwz, TU FROM " + Tab("spec") + " WHERE ID = ?",
                       {lineId}))
            return Fail(error);
        if (old.Eof()) {
            error = "Nie znaleziono pozycji " + type;
            return false;
        }
        // Read before the data set is closed; it is used as a pair link for an MM only.
        const QString pair = old.Str("IDwz");
        if (old.Str("TU") != "U" && !PostLine(type, old.Str("Mag"), old.Str("Kod"), old.Float("il"), old.Float("Cz"), true, error))
            return false;
        old.Close();
        // Passed to CancelRow instead of being called here, so that the settled quantity is read
        // while this transaction already holds the row.
        const auto settledKept = [&] { return doc.Typ != "WZ" || WithinSettled(lineId, true, error); };
        if (!CancelRow(lineId, error, settledKept)) return false;
        if (doc.Typ == "MM" && !pair.isEmpty()) {
            TDataSet rec;
            if (!OpenQuery(rec, "SELECT Mag, Kod, il FROM " + Tab("spec") + " WHERE ID = ?", {pair}))
                return Fail(error);
            // A receiving row that is missing does not stop the removal: there is then no movement
            // recorded to undo.
            if (!rec.Eof()) {
                if (!PostLine("MMP", rec.Str("Mag"), rec.Str("Kod"), rec.Float("il"), 0, true, error))
                    return false;
                rec.Close();
                if (!CancelRow(pair, error)) return false;
            }
        }
        return WriteHeader(doc, nullptr, doc.Typ == "WZ" ? doc.Saved : true, error);
    });
}

// Takes part of a line back by saving it with the smaller quantity, so undo, posting, settlement
// check and header all go the usual way. Returning 4 of 10 undoes the 10 and posts 6.
TStockResult ReturnStockLine(TStockDoc& doc, const QString& lineId, double r) {
    QList<TStockLine> lines;
    // The quantity is read afresh from the table, so the return is measured against what is
    // stored.
    if (!ReadLines(doc.ID, doc.Typ, lines)) return {false, LastExecError};
    for (TStockLine& l : lines) {
        if (l.ID != lineId) continue;
        const double q = VariantRound3(l.il), back = VariantRound3(r);
        // Tested after rounding, so a return of 0.0004 counts as 0 and is refused.
        if (back <= 0) return {false, "Podaj ilość"};
        if (back > q) return {false, "Zwracana ilość jest większa od ilości na pozycji"};
        l.il = RoundTo(3, q - back);
        return SaveStockLine(doc, l);
    }
    return {false, "Nie znaleziono pozycji " + StockLineType(doc.Typ)};
}

// Reprices all lines and the header in one transaction. Quantities do not change, so no stock is
// posted.
TStockResult ApplyDocumentDiscount(TStockDoc& doc, double d) {
    if (QString p = NumberProblem(d, "Rabat"); !p.isEmpty()) return {false, p};
    if (QString p = StockDocProblem(doc); !p.isEmpty()) return {false, p};
    const double rab = VariantRound2(d);
    return RunDocWork(doc, false, [&](const DocumentNumber*, QString& error) {
        QList<TStockLine> lines;
        if (!ReadLines(doc.ID, doc.Typ, lines)) return Fail(error);
        for (const TStockLine& l : lines) {
            // Starts from Cena, which stays unchanged, so a second discount replaces the first
            // instead of being added on top of it.
            const double p = VariantRound2(DiscountFactor(rab) * VariantRound2(l.Cena));
            const bool gross = doc.NB == "B";
            // The discounted price is exact in the document's own basis, and the other price is
            // derived from it with the line's VAT rate.
            const double cn = gross ? NetFromGross2(p, l.Vat) : p;
            const double cb = gross ? p : GrossFromNet2(p, l.Vat);
            if (UpdateRowById("spec", {{"PrRab", rab}, {"CN", cn}, {"CB", cb}}, l.ID) != 1) return Fail(error);
        }
        // Set before the header is written, as HeaderValues takes the discount from the document.
        doc.PrRab = rab;
        return WriteHeader(doc, nullptr, doc.Saved, error);
    });
}

TStockResult SaveStockHeader(TStockDoc& doc) {
    if (QString p = StockDocProblem(doc); !p.isEmpty()) return {false, p};
    // A draft WZ already has a header row but no final number, so it is numbered here like a
    // document not yet written.
    bool numberNow = !doc.Exists || (doc.Typ == "WZ" && !doc.Saved);
    // An RW or MM moved into another period takes that period's next number.
    if (!numberNow && (doc.Typ == "RW" || doc.Typ == "MM") && doc.Saved) {
        const TNumberingMember& m = NumberingMember(doc.Typ);
        // The stored year and month are those of the number. In a monthly register a date moved
        // from 31 March to 1 April compares "04" with "03" and asks for a new number; in a yearly
        // one the same move keeps it.
        if (doc.Dwy.toString("yyyy") != doc.Rok ||
            (MemberIsMonthly(m) && doc.Dwy.toString("MM") != doc.Mc)) {
            numberNow = true;
            // A number typed for the old period has no claim in the new one, so the register's
            // next is taken.
            doc.TypedNr = 0;
        }
    }
    // The lines repeat the number and date of the header, so they are brought along in the same
    // transaction.
    return RunDocWork(doc, numberNow, [&](const DocumentNumber* n, QString& error) {
        return WriteHeader(doc, n, true, error, true);
    });
}

// Stores the header of a draft without taking a number. A document already saved goes through the
// ordinary header write and remains saved.
TStockResult WriteUnsavedHeader(TStockDoc& doc) {
    if (QString p = StockDocProblem(doc); !p.isEmpty()) return {false, p};
    return RunDocWork(doc, false, [&](const DocumentNumber*, QString& error) {
        if (doc.Saved) return WriteHeader(doc, nullptr, true, error);
        // Year and month come from the date because no numbering has set them yet; the number
        // columns take whatever the document holds.
        Row row{{"NrR", doc.NrR}, {"Nr", doc.Nr},   {"Rej", doc.Rej},
                {"Rok", doc.Dwy.toString("yyyy")}, {"Mc", doc.Dwy.toString("MM")},
                {"Dwy", DateToStoredText(doc.Dwy)}};
        QString err;
        if (!HeaderValues(doc, false, row, err)) {
            error = err;
            return false;
        }
        // The table is asked instead of relying on Exists, so a header row that has disappeared is
        // inserted again.
        const QVariant there = QueryValue("SELECT COUNT(*) FROM " + Tab("dok") + " WHERE ID = ?", {doc.ID});
        if (!there.isValid()) return Fail(error);
        if (there.toLongLong() == 0) {
            Row insert{{"ID", doc.ID}, {"Anul", kN}, {"Wers", 0}};
            insert << row;
            if (InsertRow("dok", insert) != 1) return Fail(error);
        } else if (UpdateRowById("dok", row, doc.ID) != 1) {
            return Fail(error);
        }
        doc.Exists = true;
        // The complete row was sent, so the memory of written columns starts over from it.
        doc.Written.clear();
        Remember(doc.Written, row);
        return true;
    });
}

TStockResult DeleteStockDocument(const QString& id) {
    TStockDoc doc;
    TDataSet h;
    // A cancelled document is not found, so its movements cannot be given back a second time.
    if (!OpenQuery(h, "SELECT Typ FROM " + Tab("dok") + " WHERE ID = ? AND Anul <> ?", {id, kT}))
        return {false, LastExecError};
    if (h.Eof()) return {false, "Nie znaleziono dokumentu"};
    doc.ID = id;
    doc.Typ = h.Str("Typ");
    h.Close();
    doc.Exists = true;
    return RunDocWork(doc, false, [&](const DocumentNumber*, QString& error) {
        const bool wz = doc.Typ == "WZ";
        TDataSet ds;
        // For kinds other than WZ the type is left out, so both halves of the MM lines are fetched
        // and undone.
        if (!OpenQuery(ds,
                       "SELECT ID, Typ, Mag, Kod, il, Cz, TU FROM " + Tab("spec") + " WHERE " +
                           (wz ? kIssueLines + " AND Typ = 'WZ'" : QString("IDf = ?")) +
                           " AND Anul <> ?" + (wz ? kIssueLinesOrder : QString(" ORDER BY ID")),
                       LinesParams(doc.Typ, id) + QVariantList{kT}))
            return Fail(error);
        // The rows are copied out first, so the data set is closed before the postings begin.
        struct L { QString typ, mag, kod; double il, cz; bool service; };
        QList<L> lines;
        for (; !ds.Eof(); ds.Next())
            lines << L{ds.Str("Typ"), ds.Str("Mag"), ds.Str("Kod"), ds.Float("il"), ds.Float("Cz"),
                       ds.Str("TU") == "U"};
        ds.Close();
        // PW and MMP are undone as receipts and the rest as issues, for which "RW" serves as the
        // common type. An MM line of 5 gives 5 back to the source and takes 5 from the target.
        for (const L& l : lines)
            if (!l.service && !PostLine(l.typ == "MMP" || l.typ == "PW" ? l.typ : QString("RW"), l.mag, l.kod, l.il,
                          l.cz, true, error))
                return false;
        const QString where = wz ? kIssueLines + " AND Typ = 'WZ'" : QString("IDf = ?");
        const QVariantList owner = LinesParams(doc.Typ, id);
        // Marked first and deleted after: rows with Wers 0 go for good, while the others remain as
        // cancelled.
        if (UpdateRows("spec", {{"Anul", kT}, {"Akt", kT}}, where + " AND Anul <> ?",
                       owner + QVariantList{kT}) != 1)
            return Fail(error);
        if (ExecSql("DELETE FROM " + Tab("spec") + " WHERE " + where + " AND Wers = 0", owner) != 1)
            return Fail(error);
        // The header follows the same two steps, after its lines.
        if (UpdateRowById("dok", {{"Anul", kT}, {"Akt", kT}}, id) != 1) return Fail(error);
        if (ExecSql("DELETE FROM " + Tab("dok") + " WHERE ID = ? AND Wers = 0", {id}) != 1)
            return Fail(error);
        return true;
    });
}

}  // namespace trovela
