/*
 * Loads and writes offers and customer orders, which share the table zams for headers (Ro "o" or
 * "z") and zamsy for lines. The writing functions work inside a Transaction, stop at the first
 * failed step and report success only after Commit; callers look in LastExecError for the reason
 * of a failure. A line's Rez and the reservation posted through Fkontrol have to move together, so
 * a hold is released before its line is changed or removed and is made again only after the line
 * is stored. A header starts as a draft with Akt "$", and SaveOrderDocument turns it into a
 * document with Akt "T" under its final number. Deletion has two forms: drafts are removed
 * outright, while other documents are marked with Anul "T" and removed only where Wers is 0.
 */
#include "orders/OrderRecord.h"

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Settings.h"
#include "core/Texts.h"
#include "core/HomeCurrency.h"
#include "core/Values.h"

namespace trovela {

namespace {

// Amounts, prices and discounts go to 2 places, quantities to 3 and Kurs to 4.
double R2(double x) { return RoundTo(2, x); }
double R3(double x) { return RoundTo(3, x); }
double R4(double x) { return RoundTo(4, x); }

// Flags counted as set only when they hold "T".
bool SetOnlyByT(int position, OrderKind kind) {
    // Positions count from 0. For an empty string an order therefore reads flags 0, 1 and 3 as
    // clear and flag 2 as set, while an offer reads flag 3 as set too.
    return position == 0 || position == 1 || (kind == OrderKind::Order && position == 3);
}

// Only the writer uses this count; ReadPrintFlags fills all seven flags for both kinds.
int FlagCount(OrderKind kind) { return kind == OrderKind::Offer ? 7 : 4; }

// Returns false so that a caller can end with "return Fail(...)". An empty text leaves the error
// already recorded in place.
bool Fail(const QString& text) {
    if (!text.isEmpty()) LastExecError = text;
    return false;
}

}  // namespace

// ---- print options ---------------------------------------------------------------------------

TPrintFlags ReadPrintFlags(const QString& isV, OrderKind kind) {
    // The string is a run of T/N letters followed by tags, so the flags are the letters before the
    // first '<'.
    TPrintFlags f;
    const int tag = isV.indexOf('<');
    const QString letters = tag < 0 ? isV : isV.left(tag);
    for (int i = 0; i < 7; ++i) {
        // A missing letter becomes a null character, which is neither "T" nor "N", so the rule of
        // SetOnlyByT decides the default. "TNT" of an offer gives set, clear, set, and then flags
        // 3 to 6 set.
        const QChar c = i < letters.size() ? letters.at(i) : QChar();
        f.flag[i] = SetOnlyByT(i, kind) ? c == 'T' : c != 'N';
    }
    const QString wy = GetTagValue(isV, "WY").trimmed(), sz = GetTagValue(isV, "SZ").trimmed();
    // Only an absent or blank tag falls back to 3.
    f.height = wy.isEmpty() ? 3 : VariantToFloat(wy);
    f.width = sz.isEmpty() ? 3 : VariantToFloat(sz);
    return f;
}

// The letters must come first and the tags after them, because the reader cuts at the first '<'.
// For an order flags 4 to 6 are not written, so they read back as set whatever they were.
QString MakePrintFlags(const TPrintFlags& f, OrderKind kind) {
    QString s;
    for (int i = 0; i < FlagCount(kind); ++i) s += f.flag[i] ? 'T' : 'N';
    return s + MakeTag(VariantToCommaNumber(f.height), "WY") +
           MakeTag(VariantToCommaNumber(f.width), "SZ");
}

// ---- records ---------------------------------------------------------------------------------

TOrderHeader OrderHeaderFromRow(const TDataSet& ds) {
    TOrderHeader h;
    h.ID = ds.Str("ID");
    h.Ro = ds.Str("Ro");
    h.Stan = int(ds.Int("Stan"));
    h.IDk = ds.Str("IDk");
    h.Alias = ds.Str("Alias");
    h.NIP = ds.Str("NIP");
    h.NIPx = ds.Str("NIPx");
    h.Reg = ds.Str("Reg");
    h.Rej = ds.Str("Rej");
    h.Nr = int(ds.Int("Nr"));
    h.Rok = ds.Str("Rok");
    h.Mc = ds.Str("Mc");
    h.NrR = ds.Str("NrR");
    h.DWy = ds.Str("DWy");
    h.Data = ds.Str("Data");
    h.N0 = ds.Float("N0");
    h.Wart = ds.Float("Wart");
    h.Wartr = ds.Float("Wartr");
    h.Zap = ds.Float("Zap");
    h.PrRab = ds.Float("PrRab");
    h.Kurs = ds.Float("Kurs");
    h.przel = RateUnits(ds.Float("przel"));
    // Any value but "B" counts as "N", the same rule HeaderColumns applies when writing.
    h.NB = ds.Str("NB") == "B" ? "B" : "N";
    h.Wal = ds.Str("Wal");
    h.Os = ds.Str("Os");
    h.Nazw = ds.Str("Nazw");
    h.Nazw2 = ds.Str("Nazw2");
    h.KodP = ds.Str("KodP");
    h.Mias = ds.Str("Mias");
    h.Ulic = ds.Str("Ulic");
    h.T1 = ds.Str("T1");
    h.Mail = ds.Str("Mail");
    h.Kraj = ds.Str("Kraj");
    h.Ceg = ds.Str("Ceg");
    h.Fak = ds.Str("Fak");
    h.DFak = ds.Str("DFak");
    h.Zam = ds.Str("Zam");
    h.DZam = ds.Str("DZam");
    h.Opis = ds.Str("Opis");
    h.Term = ds.Str("Term");
    h.Plat = ds.Str("Plat");
    h.Tekst = ds.Str("Tekst");
    h.Notk = ds.Str("Notk");
    h.UW = ds.Str("UW");
    h.Oswy = ds.Str("Oswy");
    h.OW = ds.Str("OW");
    h.WarDo = ds.Str("WarDo");
    h.AdrDo = ds.Str("AdrDo");
    h.Defn = ds.Str("Defn");
    h.isV = ds.Str("isV");
    h.Defni = int(ds.Int("Defni"));
    h.REGPES = int(ds.Int("REGPES"));
    h.UZ = ds.Str("UZ");
    h.Akt = ds.Str("Akt");
    h.Anul = ds.Str("Anul");
    h.LOK = int(ds.Int("LOK"));
    h.Wers = int(ds.Int("Wers"));
    return h;
}

TOrderLine OrderLineFromRow(const TDataSet& ds) {
    TOrderLine l;
    l.ID = ds.Str("ID");
    l.IDf = ds.Str("IDf");
    l.NrR = ds.Str("NrR");
    l.Poz = int(ds.Int("Poz"));
    l.Rodz = ds.Str("Rodz");
    l.Mag = ds.Str("Mag");
    l.Kod = ds.Str("Kod");
    l.Nazw = ds.Str("Nazw");
    l.JM = ds.Str("JM");
    l.il = ds.Float("il");
    l.CN = ds.Float("CN");
    l.CB = ds.Float("CB");
    l.Cz = ds.Float("Cz");
    l.Cena = ds.Float("Cena");
    l.PrRab = ds.Float("PrRab");
    l.VAT = ds.Float("VAT");
    l.Kurs = ds.Float("Kurs");
    l.NVat = ds.Str("NVat");
    // Taken as stored, unlike in the header; LineColumns brings it to "B" or "N" when the line is
    // written.
    l.NB = ds.Str("NB");
    l.Opis = ds.Str("Opis");
    l.Wal = ds.Str("Wal");
    l.zd = ds.Str("zd");
    l.Rez = ds.Float("Rez");
    l.UZ = ds.Str("UZ");
    l.Akt = ds.Str("Akt");
    l.Anul = ds.Str("Anul");
    l.Wers = int(ds.Int("Wers"));
    return l;
}

// An empty id, a failed query and an absent row all give false, and h is then left as it was.
bool LoadOrderHeader(const QString& id, TOrderHeader& h) {
    TDataSet ds;
    if (id.isEmpty() || !OpenQuery(ds, "SELECT * FROM " + Tab("zams") + " WHERE ID = ?", {id}) ||
        ds.Eof())
        return false;
    h = OrderHeaderFromRow(ds);
    return true;
}

// Cancelled lines are left out, and ID settles the order of lines sharing a Poz. The list is
// emptied first and may hold some of the lines when false is returned, so it is to be used only on
// true.
bool LoadOrderLines(const QString& docId, QList<TOrderLine>& lines) {
    lines.clear();
    TDataSet ds;
    if (!OpenQuery(ds,
                   "SELECT * FROM " + Tab("zamsy") +
                       " WHERE IDf = ? AND Anul <> ? ORDER BY Poz, ID",
                   {docId, QString("T")}))
        return false;
    for (; !ds.Eof(); ds.Next()) lines << OrderLineFromRow(ds);
    // Lines read in part are not the document's lines.
    return !ds.Failed();
}

// Does not filter on Anul, so a cancelled line is found as well. On false the caller's line is
// unchanged.
bool LoadOrderLine(const QString& lineId, TOrderLine& line) {
    TDataSet ds;
    if (lineId.isEmpty() ||
        !OpenQuery(ds, "SELECT * FROM " + Tab("zamsy") + " WHERE ID = ?", {lineId}) || ds.Eof())
        return false;
    line = OrderLineFromRow(ds);
    return true;
}

// Rounds the price first and derives the other side from the rounded value, so the stored pair
// agrees: 12.346 with basis "B" gives CB 12.35, and CN is worked out from 12.35. VAT must be set
// in the line beforehand; Cena and PrRab are not touched.
void SetLinePrice(TOrderLine& l, double price, const QString& basis) {
    const double p = R2(price);
    l.NB = basis == "B" ? "B" : "N";
    if (l.NB == "B") {
        l.CB = p;
        l.CN = NetFromGross2(p, l.VAT);
    } else {
        l.CN = p;
        l.CB = GrossFromNet2(p, l.VAT);
    }
}

// ---- numbering -------------------------------------------------------------------------------

DocumentNumber ProposeOrderNumber(OrderKind kind, const QString& rej, const QDate& date) {
    // Only a proposal: nothing holds this number for the caller. The number that counts is given
    // in SaveOrderDocument while the counter is locked.
    SessionRunner run;
    return ComputeNextNumber(run, "zams", rej, date, OrderFamily(kind));
}

QString FormatOrderNumberOf(OrderKind kind, const QString& rej, int nr, const QString& rok,
                            const QString& mc) {
    // The template takes the month before the year, the reverse of this function's own parameters.
    return FillNumberTemplate(FamilyNumbering(OrderFamily(kind)).pattern, rej,
                              QString::number(nr), mc, rok);
}

// ---- header ----------------------------------------------------------------------------------

namespace {

// Builds the columns common to inserting and updating a header. Without withNumber the kind,
// register and number columns are absent from the row, so an update cannot renumber a saved
// document.
Row HeaderColumns(const TOrderHeader& h, bool withNumber, PaidChange paid) {
    Row r;
    if (withNumber) {
        r << std::pair{QString("Ro"), QVariant(h.Ro)} << std::pair{QString("Rej"), QVariant(h.Rej)}
          << std::pair{QString("Nr"), QVariant(h.Nr)} << std::pair{QString("Rok"), QVariant(h.Rok)}
          << std::pair{QString("Mc"), QVariant(h.Mc)} << std::pair{QString("NrR"), QVariant(h.NrR)}
          << std::pair{QString("LOK"), QVariant(LocationNumber)};
    }
    auto add = [&](const char* c, const QVariant& v) { r << std::pair{QString(c), v}; };
    add("DWy", h.DWy);
    add("Os", h.Os);
    add("T1", h.T1);
    add("Mail", h.Mail);
    add("IDk", h.IDk);
    add("Alias", h.Alias);
    add("NIP", h.NIP);
    add("Nazw", h.Nazw);
    add("Nazw2", QString());
    add("KodP", h.KodP);
    add("Mias", h.Mias);
    add("Ulic", h.Ulic);
    add("Kraj", h.Kraj);
    add("Wart", R2(h.Wart));
    add("Wartr", R2(h.Wartr));
    add("N0", R2(h.N0));
    add("PrRab", RoundTo(1, h.PrRab));
    add("WarDo", h.WarDo);
    // Only the first 250 characters are stored; the record in memory keeps the whole text.
    add("AdrDo", h.AdrDo.left(250));
    add("NB", h.NB == "B" ? "B" : "N");
    add("Oswy", h.Oswy);
    add("OW", h.OW);
    add("Opis", h.Opis);
    add("Plat", h.Plat);
    add("Term", h.Term);
    add("Tekst", h.Tekst);
    add("UW", h.UW);
    add("Data", h.Data);
    add("Wal", h.Wal);
    add("Kurs", R4(h.Kurs));
    add("przel", RateUnits(h.przel));
    // A negative choice such as -1 is stored as 0.
    add("Defni", h.Defni < 0 ? 0 : h.Defni);
    add("isV", h.isV);
    add("UZ", CurrentUserAlias);
    // Columns written for orders only. For an offer they are not in the row, so an update leaves
    // them as they stand in the table.
    if (h.Ro == "z") {
        add("NIPx", h.NIPx);
        add("Reg", h.Reg);
        add("Ceg", h.Ceg);
        add("Notk", h.Notk);
        add("Defn", h.Defn);
        add("Fak", h.Fak);
        // Without a sales document number its date is cleared too. With a number the date is left
        // alone, since RealiseFromSalesDocument writes it.
        if (h.Fak.trimmed().isEmpty()) add("DFak", QString());
        // Keep leaves the paid amount out of the row. Otherwise it becomes the whole value or
        // nothing: with Wart 250.00, Paid stores 250.00 and the other choice stores 0.
        if (paid != PaidChange::Keep) add("Zap", paid == PaidChange::Paid ? R2(h.Wart) : 0.0);
    }
    return r;
}

// COUNT returns a value even when no row matches, so an invalid result means the read failed.
// *exists is set only when true is returned.
bool HeaderExists(const QString& id, bool* exists) {
    const QVariant n = QueryValue("SELECT COUNT(*) FROM " + Tab("zams") + " WHERE ID = ?", {id});
    if (!n.isValid()) return false;
    *exists = n.toLongLong() > 0;
    return true;
}

}  // namespace

bool WriteOrderHeader(const TOrderHeader& h, bool withNumber, PaidChange paid) {
    if (h.ID.isEmpty()) return Fail("Brak identyfikatora dokumentu");
    Transaction tx;
    bool exists = false;
    if (!tx.Started() || !HeaderExists(h.ID, &exists)) return false;
    if (!exists) {
        // A new row gets its number columns whatever withNumber says, and starts as a draft in
        // state 1 with Akt "$".
        Row r = HeaderColumns(h, true, paid);
        r << std::pair{QString("ID"), QVariant(h.ID)} << std::pair{QString("Stan"), QVariant(1)}
          << std::pair{QString("Akt"), QVariant(QString("$"))}
          << std::pair{QString("Anul"), QVariant(QString("N"))}
          << std::pair{QString("Wers"), QVariant(0)};
        // HeaderColumns has already added Zap for an order whose payment changes. This covers the
        // remaining cases, so the insert names the column exactly once.
        if (h.Ro != "z" || paid == PaidChange::Keep)
            r << std::pair{QString("Zap"), QVariant(h.Ro == "z" ? R2(h.Zap) : 0.0)};
        if (InsertRow("zams", r) != 1) return false;
    } else if (UpdateRowById("zams", HeaderColumns(h, withNumber, paid), h.ID) != 1) {
        return false;
    }
    return tx.Commit();
}

// ---- lines and reservations ------------------------------------------------------------------

bool ReservationsOn() {
    // Both the setting and the warehouse must be on; a setting that was never stored counts as
    // "N".
    return Settings().Text("REZ", "N") == "T" && WarehouseEnabled == "T";
}

namespace {

// Gives back what the line holds; its Rez becomes 0. The hold is taken off the line first, and
// only while the line still holds what was read: that statement locks the line, so of two
// stations releasing one line at once the second finds it released (or changed, and reads it
// again) and never gives the quantity back twice.
bool ReleaseHeld(const TOrderLine& line) {
    // Opens no transaction itself: callers must have one open, because Rez is cleared before the
    // stock posting and a failed posting must not leave it cleared. The copy is read again after
    // each lost attempt.
    TOrderLine stored = line;
    for (int attempt = 0; attempt < 5; ++attempt) {
        // Compared at the 3 places quantities are stored with, so a remainder such as 0.0004
        // counts as nothing held.
        if (RoundTo(3, stored.Rez) == 0) return true;
        if (!ExecSql("UPDATE " + Tab("zamsy") + " SET Rez = ? WHERE ID = ? AND Rez = ?",
                     {0.0, stored.ID, stored.Rez}))
            return false;
        // Must be asked before any other statement runs. Zero rows means that Rez no longer has
        // the value read, or that the line is gone.
        if (LastRowsAffected() != 0) {
            if (!Fkontrol) return true;
            // The release is a posting with the opposite sign: a line with Rez 5 posts -5. It uses
            // the stored warehouse and goods code, not those of an edited line, because the hold
            // was made on them.
            const StockPosting p = Fkontrol->PostReservation(stored.Mag, stored.Kod, -stored.Rez);
            return p.outcome != PostingOutcome::Failed || Fail(p.Text);
        }
        // Changed meanwhile: what it holds now is given back; a line gone holds nothing.
        LastExecError.clear();
        // The error text was cleared just above, so a failed load with no text means that the row
        // no longer exists, which counts as success.
        if (!LoadOrderLine(stored.ID, stored)) return LastExecError.isEmpty();
    }
    return Fail("Pozycję zmieniono na innym stanowisku, spróbuj ponownie");
}

// Reserves the quantity of a customer order line that holds nothing; records what was reserved.
// Only an active order reserves (a realised or rejected one has given its stock back).
bool ReserveLine(const TOrderLine& line) {
    const double q = R3(line.il);
    // With nothing to reserve the answer is true, so the line is still saved.
    if (!ReservationsOn() || !Fkontrol || q == 0 || line.Kod.isEmpty()) return true;
    const QVariant stan =
        QueryValue("SELECT Stan FROM " + Tab("zams") + " WHERE ID = ?", {line.IDf});
    if (!stan.isValid() && !LastExecError.isEmpty()) return false;
    // A null state counts as active. In a known state other than 1, for example 3 after
    // realisation, the line is saved without a reservation.
    if (stan.isValid() && !stan.isNull() && stan.toInt() != 1) return true;
    const StockPosting p = Fkontrol->PostReservation(line.Mag, line.Kod, q);
    if (p.outcome == PostingOutcome::Failed) return Fail(p.Text);
    if (!p.Posted()) return true;
    // Rez is recorded only after a real posting, because ReleaseHeld later gives back exactly this
    // figure.
    return UpdateRowById("zamsy", {{"Rez", q}}, line.ID) == 1;
}

// The next free position of the document's lines; 0 when it cannot be read.
int NextPosition(const QString& docId) {
    // Cleared first so that a text found after the query can only come from it; an empty document
    // and a failed read could not be told apart otherwise.
    LastExecError.clear();
    // Cancelled lines still in the table count too, so their positions are not given out again:
    // with positions 1, 2 and a cancelled 3 the next is 4. A document without lines starts at 1.
    const QVariant v = QueryValue("SELECT MAX(Poz) FROM " + Tab("zamsy") + " WHERE IDf = ?",
                                  {docId});
    if (!v.isValid() && !LastExecError.isEmpty()) return 0;
    return (v.isValid() && !v.isNull() ? v.toInt() : 0) + 1;
}

// Holds no ID, IDf, NrR or Rez, so updating a line through this row cannot move it to another
// document or overwrite what it holds in stock.
Row LineColumns(const TOrderLine& l, OrderKind kind) {
    Row r;
    auto add = [&](const char* c, const QVariant& v) { r << std::pair{QString(c), v}; };
    add("Poz", l.Poz);
    add("Kod", l.Kod);
    add("Nazw", l.Nazw);
    add("Mag", l.Mag.trimmed().isEmpty() ? QString("1") : l.Mag);
    add("JM", l.JM);
    add("il", R3(l.il));
    add("CN", R2(l.CN));
    add("CB", R2(l.CB));
    add("Cena", R2(l.Cena));
    add("Cz", R2(l.Cz));
    add("PrRab", R2(l.PrRab));
    add("NB", l.NB == "B" ? "B" : "N");
    add("NVat", l.NVat);
    add("VAT", l.VAT);
    add("zd", l.zd);
    add("UZ", CurrentUserAlias);
    add("Akt", QString("T"));
    if (kind == OrderKind::Offer) {
        // Any value but "A" is stored as "C". The difference matters later, since CopyOfferLines
        // takes only the "A" lines into an order.
        add("Rodz", l.Rodz == "A" ? "A" : "C");
        add("Opis", l.Opis);
    } else {
        add("Wal", l.Wal);
        add("Kurs", R4(l.Kurs));
    }
    return r;
}

}  // namespace

// Updates the line when its ID is found and otherwise inserts it under a new ID. The caller's
// record is replaced only after Commit, so a failed attempt leaves it without a made-up ID or
// position.
bool WriteOrderLine(OrderKind kind, TOrderLine& line) {
    Transaction tx;
    if (!tx.Started()) return false;
    TOrderLine stored;
    const bool exists = LoadOrderLine(line.ID, stored);
    if (!exists && !LastExecError.isEmpty() && !line.ID.isEmpty()) return false;
    TOrderLine l = line;
    if (exists) {
        // The old hold goes before the row is overwritten, because the goods, the warehouse or the
        // quantity may have changed. A line holding 5 and edited to 8 gives back 5 and then
        // reserves 8, not the difference.
        if (!ReleaseHeld(stored)) return false;
        // An edited line keeps its stored position, whatever the caller passed.
        l.Poz = stored.Poz;
        if (UpdateRowById("zamsy", LineColumns(l, kind), l.ID) != 1) return false;
    } else {
        l.ID = NewRecordId(kind == OrderKind::Offer ? "OF" : "ZS");
        l.Poz = NextPosition(l.IDf);
        if (l.Poz == 0) return false;
        Row r = LineColumns(l, kind);
        r << std::pair{QString("ID"), QVariant(l.ID)} << std::pair{QString("IDf"), QVariant(l.IDf)}
          << std::pair{QString("NrR"), QVariant(l.NrR)}
          << std::pair{QString("Ro"), QVariant(QString("o"))}
          << std::pair{QString("Rez"), QVariant(0.0)}
          << std::pair{QString("LOK"), QVariant(LocationNumber)}
          << std::pair{QString("Anul"), QVariant(QString("N"))}
          << std::pair{QString("Wers"), QVariant(0)};
        if (InsertRow("zamsy", r) != 1) return false;
    }
    // Comes after the row is written, since ReserveLine records Rez by the line's ID. Offers
    // reserve nothing.
    if (kind == OrderKind::Order && !ReserveLine(l)) return false;
    if (!tx.Commit()) return false;
    line = l;
    return true;
}

bool DeleteOrderLine(const QString& lineId) {
    Transaction tx;
    TOrderLine stored;
    if (!tx.Started() || !LoadOrderLine(lineId, stored)) return false;
    if (!ReleaseHeld(stored)) return false;
    // Marked as cancelled first, then removed only if Wers is 0; a line with another Wers stays in
    // the table as cancelled.
    if (UpdateRowById("zamsy", {{"Anul", QString("T")}, {"Akt", QString("T")}}, lineId) != 1)
        return false;
    if (!ExecSql("DELETE FROM " + Tab("zamsy") + " WHERE ID = ? AND Wers = 0", {lineId}))
        return false;
    return tx.Commit();
}

namespace {

bool ReleaseAllHeld(const QString& docId) {
    TDataSet ds;
    if (!OpenQuery(ds,
                   "SELECT * FROM " + Tab("zamsy") + " WHERE IDf = ? AND Rez <> 0",
                   {docId}))
        return false;
    // The lines are collected and the query closed before any release, because ReleaseHeld updates
    // the very rows being read. Cancelled lines that still hold stock are included.
    QList<TOrderLine> held;
    for (; !ds.Eof(); ds.Next()) held << OrderLineFromRow(ds);
    // The reservations of the lines not read would stay on their cards for good.
    if (ds.Failed()) return false;
    ds.Close();
    for (const TOrderLine& l : held)
        if (!ReleaseHeld(l)) return false;
    return true;
}

}  // namespace

bool ReleaseOrderReservations(const QString& docId) {
    Transaction tx;
    return tx.Started() && ReleaseAllHeld(docId) && tx.Commit();
}

bool RealiseFromSalesDocument(const QString& sourceMode, const QString& sourceId,
                              const QString& kind, const QString& number, const QString& date) {
    // These three kinds only leave their number and date on the source document; its state and
    // reservations stay as they are.
    const bool realises = kind != "PRO" && kind != "VZA" && kind != "RZA";
    Transaction tx;
    if (!tx.Started()) return false;
    Row r{{"Fak", number}, {"DFak", date}, {"Akt", QString("T")}};
    if (realises) r << std::pair{QString("Stan"), QVariant(3)};
    if (UpdateRowById("zams", r, sourceId) != 1) return false;
    // Only customer orders hold stock. The release shares the transaction with the state change,
    // so an order is not realised with its goods still reserved.
    if (sourceMode == "ZAMS" && realises && !ReleaseAllHeld(sourceId)) return false;
    return tx.Commit();
}

// Works from Cena, the price before discount, so a new percentage replaces the old one instead of
// adding to it: with Cena 100.00, going from 10 to 5 percent starts from 100.00 again.
bool ApplyDocumentDiscount(const QString& docId, double percent) {
    // The percentage is rounded before use, so the PrRab stored on the lines is the one the prices
    // were worked out with.
    const double d = R2(percent);
    const double f = DiscountFactor(d);
    Transaction tx;
    TDataSet ds;
    if (!tx.Started() ||
        !OpenQuery(ds, "SELECT ID, Cena, NB, VAT FROM " + Tab("zamsy") + " WHERE IDf = ?", {docId}))
        return false;
    struct Change {
        QString id;
        double cn, cb;
    };
    // New prices are gathered first and written after the query is closed, as the updates go to
    // the same table.
    QList<Change> changes;
    for (; !ds.Eof(); ds.Next()) {
        const double p = R2(ds.Float("Cena")), vat = ds.Float("VAT");
        Change c{ds.Str("ID"), 0, 0};
        // The discount goes on the side the line is priced by, gross for "B" and net otherwise;
        // the other side follows from the rounded result.
        if (ds.Str("NB") == "B") {
            c.cb = R2(f * p);
            c.cn = NetFromGross2(c.cb, vat);
        } else {
            c.cn = R2(f * p);
            c.cb = GrossFromNet2(c.cn, vat);
        }
        changes << c;
    }
    // The discount goes on every line or on none.
    if (ds.Failed()) return false;
    ds.Close();
    for (const Change& c : changes)
        if (UpdateRowById("zamsy",
                          {{"CN", c.cn}, {"CB", c.cb}, {"PrRab", d}, {"Akt", QString("T")}},
                          c.id) != 1)
            return false;
    return tx.Commit();
}

// Copies only the offer's "A" lines that are not cancelled, in their order. Each goes through
// WriteOrderLine and so reserves stock under the same rules as a line entered by hand.
bool CopyOfferLines(const QString& offerId, const QString& orderId, const QString& orderNrR) {
    Transaction tx;
    TDataSet ds;
    if (!tx.Started() ||
        !OpenQuery(ds,
                   "SELECT * FROM " + Tab("zamsy") +
                       " WHERE IDf = ? AND Rodz = ? AND Anul <> ? ORDER BY Poz, ID",
                   {offerId, QString("A"), QString("T")}))
        return false;
    QList<TOrderLine> lines;
    for (; !ds.Eof(); ds.Next()) lines << OrderLineFromRow(ds);
    // The offer's lines read in part are no order of the offer.
    if (ds.Failed()) return false;
    ds.Close();
    for (TOrderLine l : lines) {
        l.ID.clear();
        l.IDf = orderId;
        l.NrR = orderNrR;
        l.Opis.clear();
        l.Rodz.clear();
        l.Rez = 0;
        if (!WriteOrderLine(OrderKind::Order, l)) return false;
    }
    return tx.Commit();
}

// ---- drafts and deletion ---------------------------------------------------------------------

namespace {

bool DeleteDocumentRows(const QString& docId) {
    // The release must come first, since it finds the held quantities in the lines deleted next.
    // The chain stops at the first failure, and the rows go whatever their Wers.
    return ReleaseAllHeld(docId) &&
           ExecSql("DELETE FROM " + Tab("zamsy") + " WHERE IDf = ?", {docId}) &&
           ExecSql("DELETE FROM " + Tab("zams") + " WHERE ID = ?", {docId});
}

}  // namespace

// Removes the current user's unsaved documents of one kind, all of them or none.
TDraftDrop DeleteUserDrafts(OrderKind kind) {
    TDraftDrop r;
    // Another session of the same user may still be editing one of these drafts, and UZ alone
    // cannot tell whose it is, so nothing is deleted.
    if (Fkontrol && Fkontrol->UserHasOtherSession()) {
        r.keptForOtherSession = true;
        return r;
    }
    TDataSet ds;
    if (!OpenQuery(ds,
                   "SELECT ID FROM " + Tab("zams") + " WHERE Ro = ? AND Akt = ? AND UZ = ?",
                   {OrderRo(kind), QString("$"), CurrentUserAlias})) {
        r.ok = false;
        return r;
    }
    QStringList ids;
    for (; !ds.Eof(); ds.Next()) ids << ds.Str("ID");
    if (ds.Failed()) {
        r.ok = false;
        return r;
    }
    ds.Close();
    if (ids.isEmpty()) return r;
    Transaction tx;
    for (const QString& id : ids)
        if (!tx.Started() || !DeleteDocumentRows(id)) {
            r.ok = false;
            return r;
        }
    r.ok = tx.Commit();
    // The count is filled in only after Commit, so a failure does not report documents as dropped.
    if (r.ok) r.documents = int(ids.size());
    return r;
}

// Deletes the document for good and does not check for the draft mark, so the id must be that of a
// draft.
bool DropDraft(const QString& docId) {
    Transaction tx;
    return tx.Started() && DeleteDocumentRows(docId) && tx.Commit();
}

bool DeleteOrderDocument(const QString& docId) {
    Transaction tx;
    // Reservations are given back while the lines are still there to say what they hold.
    if (!tx.Started() || !ReleaseAllHeld(docId)) return false;
    const Row gone{{"Anul", QString("T")}, {"Akt", QString("T")}};
    if (UpdateRows("zamsy", gone, "IDf = ?", {docId}) == 0 || UpdateRowById("zams", gone, docId) != 1)
        return false;
    // Rows with Wers 0 are removed, lines before their header; the others stay, marked as
    // cancelled above.
    if (!ExecSql("DELETE FROM " + Tab("zamsy") + " WHERE IDf = ? AND Wers = 0", {docId}) ||
        !ExecSql("DELETE FROM " + Tab("zams") + " WHERE ID = ? AND Wers = 0", {docId}))
        return false;
    return tx.Commit();
}

// ---- save ------------------------------------------------------------------------------------

QString CheckOrderHeader(const TOrderHeader& h) {
    // Either a person or a firm is enough; only when both are blank is the document refused.
    if (h.Os.trimmed().isEmpty() && h.Nazw.trimmed().isEmpty())
        return "Wprowadź nazwisko osoby lub nazwę firmy do której kierujemy ofertę";
    return {};
}

QString DuplicateNumberText(OrderKind kind, const TOrderHeader& h) {
    // Gives an empty text when the number is free. A failed query returns its error text, so a
    // check that could not be made stops the save as well. Drafts and the document itself are not
    // counted as duplicates.
    QString sql = "SELECT TOP 1 NrR FROM " + Tab("zams") +
                  " WHERE Ro = ? AND Akt <> ? AND ID <> ? AND (NrR = ? OR (Rej = ? "
                  "AND Nr = ? AND Rok = ?";
    // A cancelled offer or order keeps its number.
    QVariantList p{OrderRo(kind), QString("$"), h.ID, h.NrR, h.Rej, h.Nr, h.Rok};
    // With monthly numbering the same Nr may recur in another month: number 5 of March does not
    // clash with 5 of April. The placeholder is the last one in the query, so its value can simply
    // be appended.
    if (FamilyNumbering(OrderFamily(kind)).monthly) {
        sql += " AND Mc = ?";
        p << h.Mc;
    }
    sql += "))";
    TDataSet ds;
    if (!OpenQuery(ds, sql, p)) return LastExecError;
    if (ds.Eof()) return {};
    return (kind == OrderKind::Order ? "Jest już zamówienie z numerem " : "Jest już oferta z numerem ") +
           ds.Str("NrR");
}

// Checks the header, then runs one shared body for new and edited documents. Until the save
// succeeds result.header is the header as requested; afterwards it carries the final number and
// state.
TOrderSaveResult SaveOrderDocument(const TOrderSaveRequest& request) {
    TOrderSaveResult result;
    result.header = request.header;
    result.message = CheckOrderHeader(request.header);
    if (!result.message.isEmpty()) return result;
    const OrderKind kind = request.kind;
    TOrderHeader h = request.header;
    h.Ro = OrderRo(kind);

    // The body of both branches, run inside the transaction of the caller. A false with a refusal
    // is a reason to show the user; a false without one leaves its reason in LastExecError.
    auto work = [&](TOrderHeader& doc, QString* refusal) -> bool {
        const QString dup = DuplicateNumberText(kind, doc);
        if (!dup.isEmpty()) {
            *refusal = dup;
            return false;
        }
        // Only a new document has its number columns written; an edited one keeps those in the
        // table.
        if (!WriteOrderHeader(doc, request.isNew, request.paid)) return false;
        // A new document starts active; an edited one keeps the state the lists gave it.
        Row saved{{"Akt", QString("T")}};
        if (request.isNew) saved << std::pair{QString("Stan"), QVariant(1)};
        if (UpdateRowById("zams", saved, doc.ID) != 1) return false;
        // The lines may have been written before the number was final, so all of them now take the
        // header's number.
        if (!ExecSql("UPDATE " + Tab("zamsy") + " SET Akt = ?, NrR = ?, LOK = ? WHERE IDf = ?",
                     {QString("T"), doc.NrR, LocationNumber, doc.ID}))
            return false;
        if (!request.sourceOfferId.isEmpty() && request.sourceOfferSeenOrder) {
            // Marked only while it holds the order number it had when the editor read it: two
            // stations making an order of one offer at once never both succeed.
            if (!ExecSql("UPDATE " + Tab("zams") +
                             " SET Stan = ?, Zam = ?, DZam = ?, Akt = ? WHERE ID = ? AND Ro = ? AND "
                             "COALESCE(Zam, '') = ?",
                         {3, doc.NrR, doc.DWy, QString("T"), request.sourceOfferId, QString("o"),
                          *request.sourceOfferSeenOrder}))
                return false;
            // Read at once, before the SELECT below. False means that the offer no longer holds
            // the order number seen by the editor.
            result.offerMarked = LastRowsAffected() > 0;
            if (!result.offerMarked) {
                TDataSet o;
                if (!OpenQuery(o, "SELECT Zam FROM " + Tab("zams") + " WHERE ID = ? AND Ro = ?",
                               {request.sourceOfferId, QString("o")}))
                    return false;
                // An offer already carrying this document's number is no conflict, and a vanished
                // offer does not stop the save. Any other number refuses the whole save, including
                // the header and lines written above.
                if (!o.Eof() && o.Str("Zam") != doc.NrR) {
                    *refusal = "Z oferty wystawiono już zamówienie " + o.Str("Zam");
                    return false;
                }
            }
        } else if (!request.sourceOfferId.isEmpty()) {
            // When the caller did not say which order number it had seen, the offer is marked
            // without that comparison.
            const int n = UpdateRows("zams",
                                     {{"Stan", 3}, {"Zam", doc.NrR}, {"DZam", doc.DWy},
                                      {"Akt", QString("T")}},
                                     "ID = ? AND Ro = ?", {request.sourceOfferId, QString("o")});
            // No row changed is an error only when an error text came with it; otherwise the order
            // is saved with the offer left unmarked.
            if (n == 0 && !LastExecError.isEmpty()) return false;
            result.offerMarked = LastRowsAffected() > 0;
        }
        return true;
    };

    QString refusal;
    if (request.isNew) {
        // A typed number too is checked and written under the register's counter lock: of two
        // stations saving the same number at once the second waits and then finds it taken.
        const QDate date = StoredDateToDate(h.DWy).date();
        // The date picks the period of the number; when DWy cannot be read as a date, today is
        // used.
        const NumberedSave s = Fkontrol ? Fkontrol->SaveNumberedDocument(
                                              "zams", h.Rej, date.isValid() ? date : QDate::currentDate(),
                                              OrderFamily(kind),
                                              [&](const DocumentNumber& n) {
                                                  // A typed number stays as entered, but the duplicate
                                                  // check in the body still applies to it. Otherwise
                                                  // the assigned number goes into h, which is also
                                                  // what the caller gets back.
                                                  if (!request.numberByHand) {
                                                      h.Nr = n.Nr;
                                                      h.Rok = n.Rok;
                                                      h.Mc = n.Mc;
                                                      h.NrR = n.NrR;
                                                  }
                                                  // Keeps a refusal from an earlier run of this
                                                  // callback from being reported for this one.
                                                  refusal.clear();
                                                  return work(h, &refusal);
                                              })
                                        : NumberedSave{};
        if (!s.ok) {
            result.message = !refusal.isEmpty() ? refusal : s.error;
            return result;
        }
    } else {
        Transaction tx;
        if (!tx.Started() || !work(h, &refusal) || !tx.Commit()) {
            result.message = !refusal.isEmpty() ? refusal : LastExecError;
            // A failure that left no text still gets a message to show.
            if (result.message.isEmpty()) result.message = "Nie zapisano dokumentu";
            return result;
        }
    }
    // Brings the returned header in line with what the body stored. For an edited document Stan
    // stays as the request had it.
    h.Akt = "T";
    if (request.isNew) h.Stan = 1;
    result.header = h;
    result.ok = true;
    return result;
}

}  // namespace trovela
