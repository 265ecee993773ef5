/*
 * Builds the SELECTs behind the lists of WZ and ZWZ documents, and saves and deletes ZWZ
 * settlements of WZ lines. The state that ties it together is Ro on a WZ line, the quantity
 * already settled: SaveSettlement raises it, DeleteSettlement lowers it, DeleteIssueDocument
 * refuses a WZ while a live line has any, and SettlementLinesQuery splits lines by it. A ZWZ line
 * points to its own document by IDwz and to the WZ line it settles by IDpz, which is how a
 * deletion finds what to give back. The query builders only return text with parameters in
 * placeholder order; of them only the export function runs its statement.
 */
#include "warehouse/WzSettlement.h"

#include <QSet>
#include <cmath>

#include "core/Dates.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Values.h"
#include "database/Schema.h"
#include "warehouse/StockDocs.h"
#include "warehouse/StockNumbering.h"

namespace trovela {

namespace {

// The mark for a set flag: compared with and written to Anul, and written to Akt on changed rows.
const QString kT = QStringLiteral("T");
// Quantities are kept to 3 decimals; comparisons allow half of the last place.
constexpr double kQtyEps = 0.0005;
// The goods-issue link is empty in most lines of a firm, so its statistics make a plain equality
// look like a read of every line; a closed range on the same value is looked up in its index.
const QString kIssueLines = QStringLiteral("IDwz >= ? AND IDwz <= ?");
// The issue's lines in their order (all of one link, so by ID): by the link first, so that an
// engine sorts the issue's lines found down the link's index instead of walking every line's key.
const QString kIssueLinesOrder = QStringLiteral(" ORDER BY IDwz, ID");

// Lets a step end with "return Fail(error)". A message already set is kept, so the database text
// fills in only where no more specific reason was given.
bool Fail(QString& error) {
    if (error.isEmpty()) error = LastExecError;
    return false;
}

// Posts the same movement to receipts and stock; both callers pass equal amounts, positive when a
// settlement is saved and negative when it is deleted. Without the control service the result is a
// failure with a text, so the caller stops instead of saving a document with no stock movement.
StockPosting Post(const QString& mag, const QString& kod, double receipts, double stock,
                  double price) {
    if (!Fkontrol) {
        StockPosting p;
        p.outcome = PostingOutcome::Failed;
        p.Text = "Brak usług kontrolnych";
        return p;
    }
    return Fkontrol->PostStockMovement(mag, kod, 0, receipts, 0, stock, price, QString(), "N");
}

// The period of a list: the date column between the two dates.
void Period(const QString& column, const QDate& from, const QDate& to, QString& sql,
            QVariantList& params) {
    // Both ends are inclusive. The condition and its two values are appended together, so a call
    // has to stand at the place in the building order where its placeholders belong. The column
    // name goes into the text unbound and must come from the code, not from input.
    sql += " AND " + column + " >= ? AND " + column + " <= ?";
    params << DateToStoredText(from) << DateToStoredText(to);
}

}  // namespace

// ---- the to-settle list -----------------------------------------------------------------------

int TSettlementList::IndexOf(const QString& lineId) const {
    // A linear search by the WZ line's ID; -1 means the line is not on the list.
    for (int i = 0; i < entries_.size(); ++i)
        if (entries_[i].lineId == lineId) return i;
    return -1;
}

// One WZ line keeps one entry: choosing a quantity again replaces the entry in its place rather
// than adding to it, so the row does not jump. The index returned is valid until an entry is
// removed.
int TSettlementList::Put(const TSettlementEntry& e) {
    const int i = IndexOf(e.lineId);
    if (i >= 0) {
        entries_[i] = e;
        return i;
    }
    entries_ << e;
    return int(entries_.size()) - 1;
}

void TSettlementList::Remove(const QString& lineId) {
    const int i = IndexOf(lineId);
    if (i >= 0) entries_.removeAt(i);
}

TSettlementTotals SettlementTotals(const QList<TSettlementEntry>& entries) {
    // Each entry is rounded to 2 decimals before it is added, so the totals equal the sum of the
    // line values. Three entries of 0.333 at 1.00 give 0.33 each and 0.99 together, not the 1.00
    // that rounding 0.999 at the end would give.
    TSettlementTotals t;
    for (const TSettlementEntry& e : entries) {
        const double q = VariantRound3(e.q);
        t.net += RoundTo(2, VariantRound2(e.cn) * q);
        t.gross += RoundTo(2, VariantRound2(e.cb) * q);
        t.cost += RoundTo(2, VariantRound2(e.cz) * q);
        t.quantity += q;
    }
    // The sums are rounded once more because adding doubles leaves small binary remainders.
    t.net = RoundTo(2, t.net);
    t.gross = RoundTo(2, t.gross);
    t.cost = RoundTo(2, t.cost);
    t.quantity = RoundTo(3, t.quantity);
    return t;
}

// ---- saving a settlement ------------------------------------------------------------------------

TSettlementResult SaveSettlement(const TSettlementHeader& h, const QList<TSettlementEntry>& entries) {
    // Checks the entries first, before a number is taken, then writes the header, and for each
    // entry raises Ro on the WZ line, inserts the ZWZ line and posts the stock. The first step
    // that fails ends the save with its message.
    TSettlementResult r;
    QSet<QString> seen;
    for (const TSettlementEntry& e : entries) {
        // SaveSettlement takes a plain list, so it checks for duplicates itself. Two entries for
        // one WZ line would each raise its Ro.
        if (seen.contains(e.lineId)) {
            r.error = "Pozycja " + e.kod + " z WZ " + e.nrWz + " jest już na liście do rozliczenia";
            return r;
        }
        seen.insert(e.lineId);
        // Only a negative quantity is refused here. A zero passes, and further down it gets a ZWZ
        // line without touching Ro on the WZ line.
        if (VariantRound3(e.q) < 0) {
            r.error = kWrongQuantityText;
            return r;
        }
    }
    const TSettlementTotals t = SettlementTotals(entries);
    const QString dateText = DateToStoredText(h.date);
    QString error;
    QString id;
    DocumentNumber number;
    const NumberedSave saved = SaveMemberNumbered(
        NumberingMember("ZWZ"), h.rej, h.date, h.typedNr, [&](const DocumentNumber& n) -> bool {
            // The error, the ID and the number are set afresh on each call of this function, so
            // the values read after the save belong to its last call and no message of an earlier
            // one remains.
            error.clear();
            id = NewRecordId("ZWZ");
            number = n;
            // The client's address, when the alias names a client.
            QString nazw, mias, ulic, nip, kodp;
            if (!h.alias.isEmpty()) {
                TDataSet k;
                if (!OpenQuery(k,
                               "SELECT TOP 1 Nazw, Mias, Ulic, NIP, KodP FROM " + Tab("klienci") +
                                   " WHERE Alias = ?",
                               {h.alias}))
                    return Fail(error);
                // An alias that is empty or finds no client leaves the address fields blank;
                // neither case stops the save.
                if (!k.Eof()) {
                    nazw = k.Str("Nazw");
                    mias = k.Str("Mias");
                    ulic = k.Str("Ulic");
                    nip = k.Str("NIP");
                    kodp = k.Str("KodP");
                }
            }
            // The totals go to columns whose names do not tell it: Wart holds the gross, Przedp
            // the net, WWart the quantity and Koszt the purchase cost. Wers starts at 0 here and
            // on the lines, which is the value DeleteSettlement looks for when it removes rows
            // physically. Any nb other than "B" is stored as "N".
            if (InsertRow("dok", {{"ID", id},
                                  {"Anul", QString("N")},
                                  {"Wers", 0},
                                  {"NrR", n.NrR},
                                  {"Dwy", dateText},
                                  {"Nr", n.Nr},
                                  {"Rej", h.rej},
                                  {"Rok", n.Rok},
                                  {"Mc", h.date.toString("MM")},
                                  {"Typ", QString("ZWZ")},
                                  {"Alias", h.alias},
                                  {"Nazw", nazw},
                                  {"Mias", mias},
                                  {"Ulic", ulic},
                                  {"NIP", nip},
                                  {"KodP", kodp},
                                  {"Nazw2", QString()},
                                  {"NB", h.nb == "B" ? QString("B") : QString("N")},
                                  {"PrRab", 0.0},
                                  {"Inf", h.note},
                                  {"Koszt", t.cost},
                                  {"Wart", RoundTo(2, t.gross)},
                                  {"Przedp", RoundTo(3, t.net)},
                                  {"WWart", RoundTo(3, t.quantity)},
                                  {"Wal", DomesticCurrency},
                                  {"Kurs", 1.0},
                                  {"UZ", CurrentUserAlias},
                                  {"LOK", LocationNumber},
                                  {"Akt", kT}}) != 1)
                return Fail(error);
            int poz = 0;
            for (const TSettlementEntry& e : entries) {
                const double q = VariantRound3(e.q);
                TDataSet w;
                // The WZ line is read again now, since it may have changed after the list was
                // loaded. Goods data and prices of the ZWZ line come from this row; the entry
                // gives the quantity, the line's ID and the WZ number. An annulled line or one
                // with "$" in Akt counts as not found.
                if (!OpenQuery(w,
                               "SELECT Mag, Kod, Nazw, JM, NVat, Gr, Kat, PKW, Wal, il, Ro, Cz, CN, CB, "
                               "VAT, stVAT, NrR FROM " +
                                   Tab("spec") + " WHERE ID = ? AND Typ = ? AND Anul <> ? AND COALESCE(Akt, '') <> ?",
                               {e.lineId, QString("WZ"), kT, QString("$")}))
                    return Fail(error);
                if (w.Eof()) {
                    error = "Nie znaleziono pozycji " + e.kod + " dokumentu WZ " + e.nrWz;
                    return false;
                }
                const double il = VariantRound3(w.Float("il"));
                const double ro = VariantRound3(w.Float("Ro"));
                // With 10 issued and 7.5 settled, 2.5 more gives 10 and passes, while 2.501 gives
                // 10.001, above 10.0005, and is refused. This check exists for its message, which
                // names the quantity left; the UPDATE below is what holds the limit when two users
                // save at once.
                if (q > 0 && ro + q > il + kQtyEps) {
                    error = kWrongQuantityText + ": " + w.Str("Kod") + " (WZ " + w.Str("NrR") +
                            ", pozostało " + FormatQuantity(RoundTo(3, il - ro)) + ")";
                    return false;
                }
                const QString mag = w.Str("Mag"), kod = w.Str("Kod");
                const double cz = VariantRound2(w.Float("Cz"));
                // The line is built in full while the dataset is still open, as its values are
                // read from there. IDf and IDwz both hold the new ZWZ document's ID, so the
                // lookups by IDwz find ZWZ lines just as they find WZ lines. IDpz keeps the
                // settled WZ line and must stay filled, or a deletion could not lower its Ro.
                const Row line{{"ID", NewRecordId("ZW")},
                               {"IDf", id},
                               {"IDwz", id},
                               {"IDpz", e.lineId},
                               {"rejpz", e.nrWz.isEmpty() ? w.Str("NrR") : e.nrWz},
                               {"PR", QString("P")},
                               {"TU", kT},
                               {"Typ", QString("ZWZ")},
                               {"Mag", mag},
                               {"Data", dateText},
                               {"NrR", n.NrR},
                               {"Poz", ++poz},
                               {"Kod", kod},
                               {"Nazw", w.Str("Nazw")},
                               {"JM", w.Str("JM")},
                               {"NVat", w.Str("NVat")},
                               {"Gr", w.Str("Gr")},
                               {"Kat", w.Str("Kat")},
                               {"PKW", w.Str("PKW")},
                               {"Wal", w.Str("Wal")},
                               {"il", q},
                               {"Cz", cz},
                               {"CN", VariantRound2(w.Float("CN"))},
                               {"CB", VariantRound2(w.Float("CB"))},
                               {"VAT", w.Float("VAT")},
                               {"stVAT", int(w.Int("stVAT"))},
                               {"Kurs", 1.0},
                               {"LOK", LocationNumber},
                               {"UZ", CurrentUserAlias},
                               {"Akt", kT},
                               {"Anul", QString("N")},
                               {"Wers", 0}};
                w.Close();
                // Raised only while it stays within the issued quantity, whoever settles the line
                // at the same moment.
                if (q > 0) {
                    // The limit is tested in the same statement that adds. If two users each
                    // settle 4 of a line with 10 issued and 6 settled, the first brings Ro to 10
                    // and the second matches no row, because 14 is above 10.0005.
                    if (ExecSql("UPDATE " + Tab("spec") +
                                    " SET Ro = COALESCE(Ro, 0) + ?, Akt = ? WHERE ID = ? AND Anul <> ? "
                                    "AND COALESCE(Akt, '') <> ? AND COALESCE(Ro, 0) + ? <= il + ?",
                                {q, kT, e.lineId, kT, QString("$"), q, kQtyEps}) != 1)
                        return Fail(error);
                    // A statement that matches no row still counts as executed, so the refusal
                    // shows only in the number of rows changed. It has to be read before another
                    // statement runs.
                    if (LastRowsAffected() != 1) {
                        error = kWrongQuantityText + ": " + kod;
                        return false;
                    }
                }
                if (InsertRow("spec", line) != 1) return Fail(error);
                // Settled goods go back on the card: receipts and stock both rise by q at the WZ
                // line's purchase price. DeleteSettlement posts the same figures negated.
                const StockPosting p = Post(mag, kod, q, q, cz);
                if (!p.Ok()) {
                    error = p.Text;
                    return false;
                }
            }
            return true;
        });
    if (!saved.ok) {
        // The message set by the steps above comes first; the numbering's own text is used when
        // none of them set one.
        r.error = !error.isEmpty() ? error : saved.error;
        return r;
    }
    r.ok = true;
    r.id = id;
    r.number = number;
    return r;
}

// ---- deleting -----------------------------------------------------------------------------------

TWzResult DeleteSettlement(const QString& id) {
    // Reverses SaveSettlement in one transaction: takes the stock back, lowers Ro on the WZ lines,
    // then annuls and removes the ZWZ lines and header.
    TWzResult r;
    QString error;
    Transaction tx;
    auto work = [&]() -> bool {
        TDataSet ds;
        if (!OpenQuery(ds,
                       "SELECT ID, Mag, Kod, il, Cz, IDpz FROM " + Tab("spec") +
                           " WHERE " + kIssueLines + " AND Typ = ? AND Anul <> ?" + kIssueLinesOrder,
                       {id, id, QString("ZWZ"), kT}))
            return Fail(error);
        struct L {
            QString mag, kod, wzLine;
            double q, cz;
        };
        QList<L> lines;
        // The lines are copied out and the dataset closed before anything is written, since the
        // loop below updates the same table.
        for (; !ds.Eof(); ds.Next())
            lines << L{ds.Str("Mag"), ds.Str("Kod"), ds.Str("IDpz"), VariantRound3(ds.Float("il")),
                       VariantRound2(ds.Float("Cz"))};
        ds.Close();
        // After the subtraction a second UPDATE sets to 0 whatever is under 0.0005, which covers
        // both a negative result and a rounding remainder: Ro of 2 lowered by 3 gives -1 and ends
        // as 0. Zero lines skip this, as they never raised Ro.
        for (const L& l : lines) {
            const StockPosting p = Post(l.mag, l.kod, -l.q, -l.q, l.cz);
            // A card deleted since carries nothing to take back.
            if (!p.Ok() && p.outcome != PostingOutcome::NotFound) {
                error = p.Text;
                return false;
            }
            // Lowered by what this line added, never below 0.
            if (!l.wzLine.isEmpty() && l.q > 0 &&
                (ExecSql("UPDATE " + Tab("spec") + " SET Ro = COALESCE(Ro, 0) - ?, Akt = ? WHERE ID = ?",
                         {l.q, kT, l.wzLine}) != 1 ||
                 ExecSql("UPDATE " + Tab("spec") + " SET Ro = 0 WHERE ID = ? AND Ro < ?",
                         {l.wzLine, kQtyEps}) != 1))
                return Fail(error);
        }
        // The text carries two placeholders, both for the document's ID, so each use passes the ID
        // twice before its own values.
        const QString where = kIssueLines + " AND Typ = 'ZWZ'";
        // Lines are first marked as annulled, then those with Wers 0 are deleted. Rows with
        // another Wers stay in the table as annulled, and the header below is treated the same
        // way.
        if (UpdateRows("spec", {{"Anul", kT}, {"Akt", kT}}, where + " AND Anul <> ?", {id, id, kT}) != 1)
            return Fail(error);
        if (ExecSql("DELETE FROM " + Tab("spec") + " WHERE " + where + " AND Wers = 0", {id, id}) != 1)
            return Fail(error);
        if (UpdateRowById("dok", {{"Anul", kT}, {"Akt", kT}}, id) != 1) return Fail(error);
        if (ExecSql("DELETE FROM " + Tab("dok") + " WHERE ID = ? AND Wers = 0", {id}) != 1)
            return Fail(error);
        return true;
    };
    // The order of the conditions matters: the work runs only in a started transaction, and the
    // commit is tried only when all of the work succeeded.
    if (!tx.Started() || !work() || !tx.Commit()) {
        tx.Rollback();
        r.error = error.isEmpty() ? LastExecError : error;
        return r;
    }
    r.ok = true;
    return r;
}

// Deletes a WZ unless some of it is settled. One live line with Ro above 0.0005 is enough to
// refuse, because its ZWZ line refers to it by IDpz; the settlement has to be deleted first. The
// count runs inside the transaction that also covers the deletion.
TWzResult DeleteIssueDocument(const QString& id) {
    TWzResult r;
    Transaction tx;
    if (!tx.Started()) {
        r.error = LastExecError;
        return r;
    }
    const QVariant settled = QueryValue("SELECT COUNT(*) FROM " + Tab("spec") +
                                            " WHERE " + kIssueLines + " AND Typ = ? AND Anul <> ? AND Ro > ?",
                                        {id, id, QString("WZ"), kT, kQtyEps});
    // An invalid value means that the count failed. It must not be read as 0, which would let the
    // deletion go on.
    if (!settled.isValid()) {
        r.error = LastExecError;
        return r;
    }
    if (settled.toLongLong() > 0) {
        r.error = kWzSettledText;
        return r;
    }
    const TStockResult d = DeleteStockDocument(id);
    if (!d.ok || !tx.Commit()) {
        tx.Rollback();
        r.error = d.ok ? LastExecError : d.error;
        return r;
    }
    r.ok = true;
    return r;
}

// ---- the SELECTs ----------------------------------------------------------------------------------

TWzQuery WzChooserQuery(const QDate& from, const QDate& to, bool allDates, bool realizedOnly,
                        const QString& alias, const QString& search, int order) {
    // The order picks both the sort and the column searched: 1 the date, 2 the client, anything
    // else the number. The alias and the search match from the start of the value. ID closes each
    // sort, so rows with equal keys keep a fixed order while the list is read by pages.
    TWzQuery q;
    q.sql = "SELECT ID, NrR, Nr, Dwy, Alias, Nazw, Wart, NrK, IDk, NB FROM " + Tab("dok") +
            " WHERE Typ = ? AND Anul <> ?";
    q.params << QString("WZ") << kT;
    // A document counts as realized when it has an invoice number; NULL and an empty string both
    // mean none.
    if (realizedOnly) q.sql += " AND NrK IS NOT NULL AND NrK <> ''";
    if (!allDates) Period("Dwy", from, to, q.sql, q.params);
    if (!alias.isEmpty()) {
        q.sql += " AND " + LikeCI("Alias");
        q.params << LikePattern(alias, LikeMode::StartsWith);
    }
    const QString col = order == 1 ? "Dwy" : order == 2 ? "Alias" : "NrR";
    if (!search.isEmpty()) {
        q.sql += " AND " + LikeCI(col);
        q.params << LikePattern(search, LikeMode::StartsWith);
    }
    q.sql += order == 1   ? " ORDER BY Dwy, NrR, Nr, ID"
             : order == 2 ? " ORDER BY Alias, NrR, ID"
                          : " ORDER BY NrR, ID";
    return q;
}

// Lists WZ lines by whether they are fully settled. The parameters follow the text: the type and
// marks, the alias pair, the search, then the dates, so moving a condition means moving its values
// too.
TWzQuery SettlementLinesQuery(const QDate& from, const QDate& to, bool allDates, bool settled,
                              const QString& alias, const QString& search, int tab) {
    TWzQuery q;
    // Akt goes through COALESCE because a comparison with NULL is not true in SQL, and lines with
    // no Akt would otherwise drop out.
    q.sql = "SELECT ID, NrR, Alias, Data, Kod, Nazw, CN, CB, Cz, il, Ro, Mag FROM " + Tab("spec") +
            " WHERE Typ = ? AND Anul <> ? AND COALESCE(Akt, '') <> ?";
    q.params << QString("WZ") << kT << QString("$");
    // A line with 10 issued and 4 settled is open, and so is one whose Ro was never filled; at 10
    // it moves to the settled ones.
    q.sql += settled ? " AND Ro >= il" : " AND (Ro IS NULL OR Ro < il)";
    if (!alias.isEmpty()) {
        // The client is matched exactly and on the document, not on the line, and an annulled
        // document brings no lines.
        q.sql += " AND IDwz IN (SELECT ID FROM " + Tab("dok") + " WHERE Alias = ? AND Anul <> ?)";
        q.params << alias << kT;
    }
    const QString col = tab == 1 ? "Kod" : tab == 2 ? "Nazw" : "NrR";
    if (!search.isEmpty()) {
        q.sql += " AND " + LikeCI(col);
        q.params << LikePattern(search, LikeMode::Contains);
    }
    if (!allDates) Period("Data", from, to, q.sql, q.params);
    q.sql += tab == 1 ? " ORDER BY Kod, Data DESC, ID" : tab == 2 ? " ORDER BY Nazw, ID" : " ORDER BY NrR, ID";
    return q;
}

// Status 0 gives documents without an invoice, 1 those with one, and another value both. The
// client must match exactly here, unlike in WzChooserQuery, which takes the beginning of an alias.
TWzQuery WzInvoiceQuery(int status, const QString& alias, const QString& search, int order) {
    TWzQuery q;
    q.sql = "SELECT ID, Dwy, NrR, Nr, Alias, Nazw, Mias, Ulic, Wart, NrK, DWyK, IDk, KwZat, NB FROM " +
            Tab("dok") + " WHERE Typ = ? AND Anul <> ?";
    q.params << QString("WZ") << kT;
    if (!alias.isEmpty()) {
        q.sql += " AND Alias = ?";
        q.params << alias;
    }
    const QString col = order == 1 ? "NrR" : order == 2 ? "Alias" : "Dwy";
    if (!search.isEmpty()) {
        q.sql += " AND " + LikeCI(col);
        q.params << LikePattern(search, LikeMode::StartsWith);
    }
    if (status == 0) q.sql += " AND (NrK IS NULL OR NrK = '')";
    else if (status == 1) q.sql += " AND NrK IS NOT NULL AND NrK <> ''";
    q.sql += order == 1   ? " ORDER BY NrR, ID"
             : order == 2 ? " ORDER BY Alias, NrR, ID"
                          : " ORDER BY Dwy, NrR, Nr, ID";
    return q;
}

TWzQuery IssueListQuery(const QString& kind, const QDate& from, const QDate& to, bool showInvoiced,
                        const QString& alias, const QString& driver, const QString& goods, int tab) {
    TWzQuery q;
    // The list, and its search that seeks on its order, read the kind down the index of the
    // tab's order (date, number, client), or the client's issues down the (kind, client) one,
    // whatever the statistics say: taken (ANALYZE), they make the not yet invoiced issues look
    // fewer read by their empty invoice number, and the year is sorted for every page and key.
    // The documents of a goods code come by their lines instead.
    const QString order = tab == 1 ? "NrR" : tab == 2 ? "Alias" : "Dwy";
    const QString hint = !goods.isEmpty()   ? QString()
                         : alias.isEmpty() ? IndexedBy("dok", {"Typ", order})
                                           : IndexedBy("dok", {"Typ", "Alias"});
    q.sql = "SELECT ID, RejPRO, Dwy, Nr, NrR, Alias, NrK, WWart, Wart, NB, WarDo, Koszt, PrRab, UZ, "
            "Inf FROM " +
            Tab("dok") + hint + " WHERE Typ = ? AND Anul <> ?";
    q.params << kind << kT;
    // The dates are bound in each case; this list has no variant without a period.
    Period("Dwy", from, to, q.sql, q.params);
    if (!showInvoiced) q.sql += " AND (NrK IS NULL OR NrK = '')";
    if (!alias.isEmpty()) {
        q.sql += " AND Alias = ?";
        q.params << alias;
    }
    // The driver is a filter of WZ only and is ignored for ZWZ.
    if (!driver.isEmpty() && kind == "WZ") {
        q.sql += " AND WarDo = ?";
        q.params << driver;
    }
    if (!goods.isEmpty()) {
        // Goods match by the exact code or by a part of the name. A document is listed once
        // however many of its lines match, as the lines are only tested by IN and not joined.
        q.sql += " AND ID IN (SELECT IDwz FROM " + Tab("spec") + " WHERE Anul <> ? AND (Kod = ? OR " +
                 LikeCI("Nazw") + "))";
        q.params << kT << goods << LikePattern(goods, LikeMode::Contains);
    }
    q.sql += tab == 1 ? " ORDER BY NrR, ID" : tab == 2 ? " ORDER BY Alias, ID" : " ORDER BY Dwy DESC, Nr DESC, ID DESC";
    return q;
}

// Gives the document's live lines of its kind together with its "WZK" lines, which are taken even
// when annulled. The inner brackets keep both alternatives tied to the one document.
TWzQuery IssueLinesQuery(const QString& kind, const QString& id) {
    TWzQuery q;
    q.sql = "SELECT ID, Typ, Mag, Kod, Nazw, JM, il, Cz, CN, CB, PrRab, NVat, VAT, Gr, Kat, PKW, "
            "rejpz, Ro FROM " +
            Tab("spec") +
            " WHERE " + kIssueLines + " AND ((Typ = ? AND Anul <> ?) OR Typ = ?)" + kIssueLinesOrder;
    q.params << id << id << kind << kT << QString("WZK");
    return q;
}

// The 21 captions stand in the order of the values in IssueLinesExportRows; a column added to one
// must be added to the other at the same place.
QStringList IssueLinesExportCaptions() {
    return {"Data", "Nr WZ", "Klient", "Kierowca, pojazd", "Faktura", "Mag", "Kod towaru / usługi",
            "Nazwa towaru / usługi", "JM", "ilość", "Cena zak. netto", "Cena sp. netto",
            "Cena sp. brutto", "Waluta", "Kurs", "Rabat", "VAT", "Grupa", "Nr Katalogowy", "PKWiU",
            "Wystawił"};
}

QList<QStringList> IssueLinesExportRows(const QString& kind, const TWzQuery& list,
                                        bool purchasePrices) {
    // One statement: the listed documents joined with their lines, in the list's order. The
    // list's documents come first, so that the engine reads their range, not every document down
    // the order's index.
    QString inner = list.sql;
    // The list's sort is cut off because the query becomes a subselect and the outer statement
    // sorts for itself, by date with the newest first, whichever tab the list was on. The last
    // occurrence is the right one, as each list query ends with its sort.
    const int orderAt = inner.lastIndexOf(" ORDER BY ");
    if (orderAt >= 0) inner.truncate(orderAt);
    const QString sql =
        "SELECT d.Dwy, d.NrR, d.Alias, d.WarDo, d.NrK, d.Wal, d.Kurs, d.UZ, s.Mag, s.Kod, s.Nazw, "
        "s.JM, s.il, s.Cz, s.CN, s.CB, s.PrRab, s.NVat, s.Gr, s.Kat, s.PKW FROM (SELECT ID FROM (" +
        inner + ") x) k JOIN " + Tab("dok") + " d ON d.ID = k.ID JOIN " + Tab("spec") +
        " s ON s.IDwz >= d.ID AND s.IDwz <= d.ID AND ((s.Typ = ? AND s.Anul <> 'T') OR s.Typ = 'WZK')"
        " ORDER BY d.Dwy DESC, d.Nr DESC, d.ID DESC, s.ID";
    // The list's values come first because its text, with its placeholders, stands before the line
    // type in the joined statement.
    QVariantList params = list.params;
    params << kind;
    QList<QStringList> rows;
    TDataSet ds;
    // A failed query returns the same empty result as a list without lines.
    if (!OpenQuery(ds, sql, params)) return rows;
    for (; !ds.Eof(); ds.Next()) {
        // Without the right to purchase prices the cell stays empty but is kept, so the later
        // values remain under their captions.
        rows << QStringList{ds.Str("Dwy"),
                            ds.Str("NrR"),
                            ds.Str("Alias"),
                            ds.Str("WarDo"),
                            ds.Str("NrK"),
                            ds.Str("Mag"),
                            ds.Str("Kod"),
                            ds.Str("Nazw"),
                            ds.Str("JM"),
                            VariantToCommaNumber(VariantRound3(ds.Float("il"))),
                            purchasePrices ? VariantToCommaNumber(VariantRound2(ds.Float("Cz"))) : QString(),
                            VariantToCommaNumber(VariantRound2(ds.Float("CN"))),
                            VariantToCommaNumber(VariantRound2(ds.Float("CB"))),
                            ds.Str("Wal"),
                            VariantToCommaNumber(RoundTo(4, ds.Float("Kurs"))),
                            VariantToCommaNumber(VariantRound2(ds.Float("PrRab"))),
                            ds.Str("NVat"),
                            ds.Str("Gr"),
                            ds.Str("Kat"),
                            ds.Str("PKW"),
                            ds.Str("UZ")};
    }
    return rows;
}

}  // namespace trovela
