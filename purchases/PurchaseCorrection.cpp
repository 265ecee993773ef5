/*
 * Builds corrections of purchase invoices: a `zakupy` row of Typ "KZK" whose `spec` lines come in
 * pairs, the old state written with a minus (KZM) and the new state with a plus (KZP), so a plain
 * sum gives the difference. A header is prefilled from the purchase, then pairs are added or
 * removed, each in its own transaction that also moves the stock. Rows stay drafts (Akt "$") until
 * the save, which recomputes the totals from the stored lines, checks quantities and number, and
 * may post one payment. Discarding removes the drafts and reverses their stock, so a document is
 * closed by either a save or a discard.
 */
#include "purchases/PurchaseCorrection.h"

#include <cmath>

#include "payments/PaymentPosting.h"

#include <QHash>

#include "core/Dates.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/HomeCurrency.h"
#include "core/Values.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

// The same letter serves two columns with opposite effect: Akt "T" marks a row as saved, Anul "T"
// marks it as cancelled.
const QString kT = QStringLiteral("T");
// Akt value of a row not yet confirmed by a save. Other corrections do not count such documents,
// and DiscardCorrectionDrafts deletes by it.
const QString kDraft = QStringLiteral("$");

// With "M" numbers start again each month, so the number check in SaveCorrection must also compare
// Mc; with another value the year alone separates them.
bool Monthly() { return Settings().Text("UKREJZ", "R") == "M"; }

// The shared table decides when it is loaded; the fixed labels only serve without it. There a
// label outside the list counts as 0 percent.
double RatePercent(const QString& label) {
    if (dane) return dane->GetVatRatePercent(label);
    if (label == "23%") return 23;
    if (label == "8%") return 8;
    if (label == "22%") return 22;
    if (label == "7%") return 7;
    if (label == "5%") return 5;
    return 0;
}

// The kind picks the header columns the amounts go to: 0 to N0, 1 to N1 and V1, 2 to N2 and V2, 3
// to N3. Kinds 0 and 3 carry no VAT in ComputeCorrectionTotals.
int RateKind(const QString& label) {
    if (dane) return dane->GetVatRateKind(label);
    if (label == "8%" || label == "5%") return 1;
    if (label == "0%") return 0;
    if (label.compare("zw", Qt::CaseInsensitive) == 0) return 3;
    return 2;
}

// The line's posting: its own quantity (negative on a "Było" line) into receipts and stock.
bool PostPairLine(const TPurchaseLine& l, double factor) {
    // Only goods lines with a code touch the stock; services and uncoded lines succeed with
    // nothing posted, so callers need not sort them out.
    if (l.KA != "3" || l.Kod.isEmpty()) return true;
    // Factor +1 posts the line and -1 takes the posting back. A pair correcting 10 to 7 posts -10
    // and +7, leaving stock 3 lower; undoing it posts +10 and -7.
    const double q = RoundTo(3, l.il) * factor;
    if (q == 0) return true;
    if (!Fkontrol) {
        LastExecError = "Brak usług wspólnych";
        return false;
    }
    // The purchase price goes along only when a line is first written with a positive quantity,
    // that is for the new state of a pair. Outgoing quantities and every reversal pass 0 as the
    // price.
    const StockPosting p = Fkontrol->PostStockMovement(l.Mag, l.Kod, 0, q, 0, q,
                                                       q > 0 && factor > 0 ? VariantRoundPurchase(l.Cz) : 0, "KZK", "N");
    if (p.outcome == PostingOutcome::Failed) {
        LastExecError = p.Text;
        return false;
    }
    return true;
}

// Builds one half of a pair in memory, as a draft; nothing is written here. Both halves must get
// the same pairKey, since IDwz is what LoadCorrectionLines and DeleteCorrectionPair join them by.
TPurchaseLine SideLine(const TCorrectionHeader& h, const TPairSide& s, const QString& kind,
                       const QString& pairKey, int poz, const QString& basis) {
    TPurchaseLine l;
    l.ID = NewRecordId(kind);
    l.IDf = h.ID;
    l.IDwz = pairKey;
    l.NrR = h.NrR;
    l.Poz = poz;
    l.Typ = kind;
    l.PR = "P";
    l.TU = s.TU.isEmpty() ? QString("T") : s.TU;
    l.Alias = h.Alias;
    l.Data = h.Dwy;
    l.Mag = s.Mag.isEmpty() ? QString("1") : s.Mag;
    l.Kod = s.Kod;
    l.Nazw = s.Nazw;
    l.JM = s.JM;
    l.PKW = s.PKW;
    l.Kat = s.Kat;
    l.NVat = s.NVat;
    const double rate = RatePercent(s.NVat);
    l.Vat = rate;
    l.stVAT = RateKind(s.NVat);
    const double q = RoundTo(3, s.il);
    // The sign is put on here, so both sides are given with plain quantities: 10 becomes -10 on
    // the KZM line and stays 10 on the KZP line.
    l.il = kind == "KZM" ? -q : q;
    // The price in the side is gross or net according to the basis, and the other one is derived
    // from it. At 23% a gross 6.15 gives net 5.00, and a net 5.00 gives gross 6.15.
    if (basis == "B") {
        l.CB = RoundTo(2, s.price);
        l.CN = NetFromGross2(l.CB, rate);
    } else {
        l.CN = RoundTo(2, s.price);
        l.CB = GrossFromNet2(l.CN, rate);
    }
    l.NB = basis;
    l.Cena = l.CN;
    l.Cz = VariantRoundPurchase(s.Cz);
    l.Wal = h.Wal;
    l.Kurs = h.Kurs;
    l.przel = RateUnits(h.przel);
    l.UZ = CurrentUserAlias;
    l.Akt = kDraft;
    l.Anul = "N";
    l.Wers = 0;
    l.LOK = LocationNumber;
    // KA "3" is the mark PostPairLine looks for. Goods without a code get "0" and so never reach
    // the stock.
    l.KA = l.TU == "T" && !l.Kod.isEmpty() ? "3" : l.TU == "U" ? "1" : "0";
    return l;
}

// The columns shared by the draft and the final save. ID, Akt, Anul and Zap are left to the
// callers, because their values depend on the step being done.
Row CorrectionRow(const TCorrectionHeader& h, bool withNumber) {
    Row r{{"Typ", QString("KZK")},
          {"IDk", h.IDk},
          {"Alias", h.Alias},
          {"NIP", h.NIP},
          {"NIPx", h.NIPx},
          {"Nazw", h.Nazw},
          {"KodP", h.KodP},
          {"Mias", h.Mias},
          {"Ulic", h.Ulic},
          {"KI", QString("K")},
          {"Dwy", h.Dwy},
          {"Fak", h.Fak},
          {"Dfa", h.DFa},
          {"NrK", h.NrK},
          {"DWyK", h.DwyK},
          {"RejZZ", h.RejZZ},
          {"Defn", h.Defn.left(50)},
          {"KursD", h.KursD},
          {"DKursD", h.DKursD},
          {"Tpl", h.Tpl},
          {"N0", h.N0},
          {"N1", h.N1},
          {"N2", h.N2},
          {"N3", h.N3},
          {"V1", h.V1},
          {"V2", h.V2},
          {"Wart", RoundTo(2, h.Wart)},
          {"NB", h.NB == "B" ? QString("B") : QString("N")},
          {"Wal", h.Wal},
          {"Kurs", RoundTo(4, h.Kurs)},
          {"przel", RateUnits(h.przel)},
          {"UZ", CurrentUserAlias}};
    // Without the number the five numbering columns are absent from the update, so the stored
    // number stays as it was.
    if (withNumber)
        r << Row{{"Rej", h.Rej}, {"Nr", h.Nr}, {"Rok", h.Rok}, {"Mc", h.Mc}, {"NrR", h.NrR}};
    return r;
}

void ApplyTotals(TCorrectionHeader& h, const TCorrectionTotals& t) {
    h.N0 = t.N0;
    h.N1 = t.N1;
    h.N2 = t.N2;
    h.N3 = t.N3;
    h.V1 = t.V1;
    h.V2 = t.V2;
    h.Wart = t.gross;
}

// What a correction may take back: per goods code (or name) the corrected purchase's quantity,
// with every saved correction of it and this correction's own live pairs, may not fall below
// nothing. Checked for the codes this correction lowers; nothing is checked when the corrected
// purchase is not found once by its register number. Inside the caller's transaction: the
// purchase's row is taken first (nothing of it changes), so that of two stations correcting it
// at once the second waits and then counts what the first took back. `refusal` empty when
// allowed; false with LastExecError when the database could not be read.
bool CheckReturnedQuantities(const QString& correctionId, const QString& rejZZ, QString& refusal) {
    refusal.clear();
    // A correction without a register number of its purchase has nothing to be measured against
    // and is allowed.
    if (rejZZ.trimmed().isEmpty()) return true;
    TDataSet ds;
    if (!OpenQuery(ds,
                   "SELECT ID FROM " + Tab("zakupy") +
                       " WHERE NrR = ? AND Typ <> ? AND Anul <> ? AND Akt <> ? AND ID <> ?",
                   {rejZZ, QString("KZK"), kT, kDraft, correctionId}))
        return false;
    if (ds.Eof()) return true;
    const QString purchaseId = ds.Str("ID");
    ds.Next();
    // Two purchases with the same register number make the base ambiguous, so the check is skipped
    // rather than made against the wrong one.
    if (!ds.Eof()) return true;
    ds.Close();
    // Setting Akt to itself changes no data but makes the database lock the row until the caller's
    // transaction ends. It must come before the quantities are read, or both stations could count
    // the same remainder.
    if (!ExecSql("UPDATE " + Tab("zakupy") + " SET Akt = Akt WHERE ID = ?", {purchaseId})) return false;
    TCorrectionQuantities q;
    const QString pairs = "s.Typ IN ('KZM', 'KZP')";
    // First the purchase's own live lines, whatever their Typ; the two queries after it add only
    // correction pairs.
    if (!OpenQuery(ds, "SELECT s.Kod, s.Nazw, s.il FROM " + Tab("spec") + " s WHERE s.IDf = ? AND s.Anul <> ?",
                   {purchaseId, kT}))
        return false;
    for (; !ds.Eof(); ds.Next()) q.Hold(ds.Str("Kod"), ds.Str("Nazw"), VariantRound3(ds.Field("il")));
    // Then the pairs of the other saved corrections of the same purchase. Drafts of other stations
    // are left out here, which is why the check is repeated when a correction is saved.
    if (!OpenQuery(ds,
                   "SELECT s.Kod, s.Nazw, s.il FROM " + Tab("spec") + " s JOIN " + Tab("zakupy") +
                       " z ON z.ID = s.IDf WHERE z.Typ = ? AND z.RejZZ = ? AND z.ID <> ? AND z.Anul <> ? "
                       "AND z.Akt <> ? AND s.Anul <> ? AND " + pairs,
                   {QString("KZK"), rejZZ, correctionId, kT, kDraft, kT}))
        return false;
    for (; !ds.Eof(); ds.Next()) q.Hold(ds.Str("Kod"), ds.Str("Nazw"), VariantRound3(ds.Field("il")));
    if (!OpenQuery(ds, "SELECT s.Kod, s.Nazw, s.il FROM " + Tab("spec") + " s WHERE s.IDf = ? AND s.Anul <> ? AND " + pairs,
                   {correctionId, kT}))
        return false;
    // This correction's own pairs count as quantity held and are also noted as the change it
    // makes. With 10 bought, 2 returned by a saved correction and a pair of -10 and +7 here, 5
    // remain.
    for (; !ds.Eof(); ds.Next()) {
        const double il = VariantRound3(ds.Field("il"));
        q.Hold(ds.Str("Kod"), ds.Str("Nazw"), il);
        q.Lower(ds.Str("Kod"), ds.Str("Nazw"), il);
    }
    refusal = q.Refusal();
    return true;
}

}  // namespace

// Fills the header from the purchase in memory only; an ID already set is kept. The texts and
// rates are copied, so later edits of the purchase do not reach the correction.
bool NewCorrectionOf(const QString& purchaseId, TCorrectionHeader& h) {
    TPurchaseHeader p;
    if (!LoadPurchaseHeader(purchaseId, p)) {
        if (LastExecError.isEmpty()) LastExecError = "Nie znaleziono dokumentu";
        return false;
    }
    if (h.ID.isEmpty()) h.ID = NewRecordId("K");
    h.IDk = p.IDk;
    h.Alias = p.Alias;
    h.NIP = p.NIP;
    h.NIPx = p.NIPx;
    h.Nazw = (p.Nazw + " " + p.Nazw2).trimmed();
    h.KodP = p.KodP;
    h.Mias = p.Mias;
    h.Ulic = p.Ulic;
    // The purchase's own register number goes to RejZZ, the key CheckReturnedQuantities finds the
    // purchase by, while the supplier's invoice number goes to NrK. Swapping them would silently
    // switch the quantity check off.
    h.RejZZ = p.NrR;
    h.NrK = p.Fak;
    h.DwyK = p.Dfa;
    h.NB = p.NB == "B" ? "B" : "N";
    h.Wal = p.Wal;
    h.Kurs = p.Kurs == 0 ? 1 : p.Kurs;
    h.przel = RateUnits(p.przel);
    h.Defn = "zwrot towaru";
    return true;
}

// Reads drafts and saved rows alike, and cancelled ones too. `saved` is optional and is set only
// on success, so a caller must not read it after false.
bool LoadCorrectionHeader(const QString& id, TCorrectionHeader& h, bool* saved) {
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT * FROM " + Tab("zakupy") + " WHERE ID = ?", {id})) return false;
    if (ds.Eof()) {
        LastExecError = "Nie znaleziono dokumentu";
        return false;
    }
    h.ID = ds.Str("ID");
    h.Rej = ds.Str("Rej");
    h.Nr = int(ds.Int("Nr"));
    h.Rok = ds.Str("Rok");
    h.Mc = ds.Str("Mc");
    h.NrR = ds.Str("NrR");
    h.Dwy = ds.Str("Dwy");
    h.IDk = ds.Str("IDk");
    h.Alias = ds.Str("Alias");
    h.NIP = ds.Str("NIP");
    h.NIPx = ds.Str("NIPx");
    h.Nazw = ds.Str("Nazw");
    h.KodP = ds.Str("KodP");
    h.Mias = ds.Str("Mias");
    h.Ulic = ds.Str("Ulic");
    h.Fak = ds.Str("Fak");
    h.DFa = ds.Str("Dfa");
    h.NrK = ds.Str("NrK");
    h.DwyK = ds.Str("DWyK");
    h.RejZZ = ds.Str("RejZZ");
    h.Defn = ds.Str("Defn");
    h.KursD = int(ds.Int("KursD"));
    h.DKursD = ds.Str("DKursD");
    h.Tpl = ds.Str("Tpl");
    h.NB = ds.Str("NB") == "B" ? "B" : "N";
    h.Wal = ds.Str("Wal");
    h.Kurs = ds.Float("Kurs");
    h.przel = RateUnits(ds.Float("przel"));
    h.Zap = ds.Float("Zap");
    h.N0 = ds.Float("N0");
    h.N1 = ds.Float("N1");
    h.N2 = ds.Float("N2");
    h.N3 = ds.Float("N3");
    h.V1 = ds.Float("V1");
    h.V2 = ds.Float("V2");
    h.Wart = ds.Float("Wart");
    if (saved) *saved = ds.Str("Akt") != kDraft;
    return true;
}

bool LoadCorrectionLines(const QString& id, QList<TPurchaseLine>& lines) {
    lines.clear();
    TDataSet ds;
    // IDwz right after Poz keeps the two rows of a pair next to each other, which the swap below
    // relies on. Typ DESC brings KZP before KZM, the reverse of what is shown.
    if (!OpenQuery(ds, "SELECT * FROM " + Tab("spec") +
                           " WHERE IDf = ? AND Anul <> ? ORDER BY Poz, IDwz, Typ DESC, ID",
                   {id, kT}))
        return false;
    QList<TPurchaseLine> all;
    for (; !ds.Eof(); ds.Next()) all << SalesLineFromRow(ds);
    // "Było" first within each pair, as the editor shows them.
    for (int i = 0; i + 1 < all.size(); ++i)
        if (all[i].IDwz == all[i + 1].IDwz && all[i].Typ == "KZP" && all[i + 1].Typ == "KZM") {
            // After a swap the index steps over the second row too, so the next comparison starts
            // at the following pair.
            std::swap(all[i], all[i + 1]);
            ++i;
        }
    lines = all;
    return true;
}

// Inserts the draft header or refreshes it; it opens no transaction itself. A header already saved
// is left untouched and the answer is still true, so adding a pair to a saved correction does not
// overwrite it.
bool WriteCorrectionDraftHeader(const TCorrectionHeader& h) {
    const QVariant state = QueryValue("SELECT Akt FROM " + Tab("zakupy") + " WHERE ID = ?", {h.ID});
    // No value can mean no such row or a failed query; only the error text tells them apart.
    // Without this test a failed read would go on to an insert.
    if (!state.isValid() && !LastExecError.isEmpty()) return false;
    Row values = CorrectionRow(h, true);
    if (!state.isValid()) {
        values.prepend({"ID", h.ID});
        // A draft is also stored as cancelled, so that queries for live documents pass it by;
        // SaveCorrection sets Anul to "N".
        values << Row{{"Akt", kDraft}, {"Anul", kT}, {"Wers", 0}, {"Lok", LocationNumber}};
        return InsertRow("zakupy", values) == 1;
    }
    if (state.toString() != kDraft) return true;
    return UpdateRowById("zakupy", values, h.ID) == 1;
}

// Prefills both sides of a pair from a purchase line; nothing is stored. For a full return the new
// quantity is 0: a line of 10 becomes -10 and 0, and the zero line is written but posts no stock.
void PairFromPurchaseLine(const TPurchaseLine& line, const QString& basis, bool fullReturn,
                          TPairSide& was, TPairSide& shouldBe) {
    was.Kod = line.Kod;
    was.Nazw = line.Nazw;
    was.PKW = line.PKW;
    was.JM = line.JM;
    was.NVat = line.NVat;
    was.Mag = line.Mag.isEmpty() ? QString("1") : line.Mag;
    was.TU = line.TU;
    was.Kat = line.Kat;
    was.il = RoundTo(3, line.il);
    was.price = RoundTo(2, basis == "B" ? line.CB : line.CN);
    // A line without a purchase price falls back on its net price, so the stock posting still has
    // a value to use.
    was.Cz = RoundTo(2, line.Cz != 0 ? line.Cz : line.CN);
    shouldBe = was;
    if (fullReturn) shouldBe.il = 0;
}

// Header, both lines and their stock postings stand or fall together. `written` is filled only
// after the commit, so the caller never shows lines that were not stored.
bool AddCorrectionPair(const TCorrectionHeader& h, const TPairSide& was, const TPairSide& shouldBe,
                       QList<TPurchaseLine>* written) {
    Transaction tx;
    if (!tx.Started()) return false;
    const QVariant exists = QueryValue("SELECT COUNT(*) FROM " + Tab("zakupy") + " WHERE ID = ?", {h.ID});
    if (!exists.isValid()) return false;
    if (exists.toLongLong() == 0 && !WriteCorrectionDraftHeader(h)) return false;
    const QVariant pairs = QueryValue(
        "SELECT COUNT(*) FROM " + Tab("spec") + " WHERE IDf = ? AND Typ = ?", {h.ID, QString("KZM")});
    if (!pairs.isValid()) return false;
    // Poz is counted from 0 by the KZM rows present, one per pair: with two pairs stored the new
    // one gets 2. Both halves share it and so sort together.
    const int poz = int(pairs.toLongLong());
    const QString pairKey = NewRecordId("PARA");
    const TPurchaseLine w = SideLine(h, was, "KZM", pairKey, poz, h.NB);
    const TPurchaseLine s = SideLine(h, shouldBe, "KZP", pairKey, poz, h.NB);
    for (const TPurchaseLine& l : {w, s})
        if (InsertRow("spec", SalesLineRow(l)) != 1 || !PostPairLine(l, +1)) return false;
    // no more taken back than the corrected purchase still holds
    QString refusal;
    // The check must follow the inserts, because it reads this correction's pairs from the table;
    // before them the new pair would not be counted. A refusal leaves ahead of the commit, so the
    // postings just made do not stay.
    if (!CheckReturnedQuantities(h.ID, h.RejZZ, refusal)) return false;
    if (!refusal.isEmpty()) {
        LastExecError = refusal;
        return false;
    }
    if (!tx.Commit()) return false;
    if (written) *written = {w, s};
    return true;
}

// Takes both halves away and reverses their stock. The header's totals are not touched;
// SaveCorrection works them out again from the lines that remain.
bool DeleteCorrectionPair(const QString& correctionId, const QString& pairKey) {
    Transaction tx;
    if (!tx.Started()) return false;
    QList<TPurchaseLine> rows;
    {
        TDataSet ds;
        if (!OpenQuery(ds, "SELECT * FROM " + Tab("spec") +
                               " WHERE IDf = ? AND IDwz = ? AND Anul <> ? ORDER BY ID",
                       {correctionId, pairKey, kT}))
            return false;
        for (; !ds.Eof(); ds.Next()) rows << SalesLineFromRow(ds);
    }
    if (rows.isEmpty()) {
        LastExecError = "Nie znaleziono pozycji KZP";
        return false;
    }
    // Each row is first marked cancelled and then deleted only while Wers is 0; a row with another
    // Wers stays in the table as cancelled, and the readers here skip it.
    for (const TPurchaseLine& l : rows)
        if (!PostPairLine(l, -1) ||
            UpdateRowById("spec", {{"Akt", kT}, {"Anul", kT}}, l.ID) != 1 ||
            ExecSql("DELETE FROM " + Tab("spec") + " WHERE ID = ? AND Wers = 0", {l.ID}) != 1)
            return false;
    return tx.Commit();
}

// Sums the signed lines per VAT rate and works the tax out once on each sum, not per line. Net
// basis at 23%: -10 x 5.00 and +7 x 5.00 give net -15.00, VAT -3.45, gross -18.45. Unchanged pairs
// cancel out, and no lines give zeros.
TCorrectionTotals ComputeCorrectionTotals(const QList<TPurchaseLine>& lines, const QString& basis) {
    TCorrectionTotals t;
    QHash<QString, int> index;
    const bool gross = basis == "B";
    for (const TPurchaseLine& l : lines) {
        // The hash keeps a position in `rates`, not a pointer, because the list may move its
        // elements as it grows. Rows stay in the order their rates first appear.
        auto it = index.find(l.NVat);
        if (it == index.end()) {
            it = index.insert(l.NVat, int(t.rates.size()));
            t.rates << TCorrectionRateRow{l.NVat, RateKind(l.NVat), RatePercent(l.NVat)};
        }
        TCorrectionRateRow& r = t.rates[*it];
        const double q = RoundTo(3, l.il);
        if (gross)
            r.gross += RoundTo(2, RoundTo(2, l.CB) * q);
        else
            r.net += RoundTo(2, RoundTo(2, l.CN) * q);
    }
    for (TCorrectionRateRow& r : t.rates) {
        const bool taxed = r.kind != 0 && r.kind != 3;
        if (gross) {
            r.gross = RoundTo(2, r.gross);
            // On gross basis the tax is taken out of the sum: -18.45 x 23 / 123 gives -3.45, and
            // the net is what is left, -15.00. Net and VAT therefore add up exactly to the gross.
            r.vat = taxed ? RoundTo(2, r.rate / (r.rate + 100) * r.gross) : 0;
            r.net = RoundTo(2, r.gross - r.vat);
        } else {
            r.net = RoundTo(2, r.net);
            r.vat = taxed ? RoundTo(2, r.rate / 100 * r.net) : 0;
            r.gross = RoundTo(2, r.net + r.vat);
        }
        t.net += r.net;
        t.vat += r.vat;
        t.gross += r.gross;
        switch (r.kind) {
            case 0: t.N0 += r.net; break;
            case 1: t.N1 += r.net; t.V1 += r.vat; break;
            case 2: t.N2 += r.net; t.V2 += r.vat; break;
            case 3: t.N3 += r.net; break;
            default: break;  // other rates count in the totals only
        }
    }
    t.net = RoundTo(2, t.net);
    t.vat = RoundTo(2, t.vat);
    t.gross = RoundTo(2, t.gross);
    return t;
}

// Returns an empty text on success, else the message to show. With checkNumber false it stores the
// contents but neither writes the number and Zap nor posts a payment. `h` is updated in place,
// totals included, even when the save is then refused.
QString SaveCorrection(TCorrectionHeader& h, bool checkNumber, const TCorrectionPayment& pay,
                       const QString& supplierNote) {
    const double paid = RoundTo(2, pay.amount);
    // Half a grosz is the threshold, so an amount that rounds to 0.00 posts nothing even with Kasa
    // or Bank ticked.
    const bool paying = checkNumber && (pay.cash || pay.bank) && std::abs(paid) >= 0.005;
    // One payment of the difference: through the cash desk or the bank, never both.
    if (paying && pay.cash && pay.bank)
        return "Zapłatę korekty można zapisać w kasie albo w banku: zaznacz jedno z pól Kasa, Bank";
    if (checkNumber) h.Zap = paying ? paid : 0;
    QList<TPurchaseLine> lines;
    // The totals come from the stored lines, not from the amounts the caller has in `h`, so the
    // header matches what AddCorrectionPair and DeleteCorrectionPair left in the table.
    if (!LoadCorrectionLines(h.ID, lines)) return LastExecError;
    ApplyTotals(h, ComputeCorrectionTotals(lines, h.NB));
    // Everything in one transaction; under the register's counter lock it may run again from the
    // start, so it keeps nothing from a run before.
    QString refusal;
    // Keeps the message and returns false, so a rule that says no ends the transaction the same
    // way as a database error. An empty `refusal` afterwards means LastExecError or the shared
    // service holds the reason.
    auto refuse = [&](const QString& text) {
        refusal = text;
        return false;
    };
    // The supplier's ID as it was before the first run. A repeated run starts from it, and not
    // from the ID of a card whose insert was undone with the previous run.
    const QString typedSupplier = h.IDk;
    auto write = [&]() -> bool {
        refusal.clear();
        const QVariant exists = QueryValue("SELECT COUNT(*) FROM " + Tab("zakupy") + " WHERE ID = ?", {h.ID});
        if (!exists.isValid()) return false;
        if (exists.toLongLong() == 0) return refuse("Nie znaleziono dokumentu");
        // no more taken back than the corrected purchase still holds after its saved corrections
        if (!CheckReturnedQuantities(h.ID, h.RejZZ, refusal)) return false;
        if (!refusal.isEmpty()) return false;
        QString supplierId = typedSupplier;
        // An alias without a card gets a new supplier card in the same transaction, so a refused
        // save leaves no stray card. When the alias already has one, the ID given in the header is
        // kept.
        if (!h.Alias.trimmed().isEmpty()) {
            const QVariant cards =
                QueryValue("SELECT COUNT(*) FROM " + Tab("klienci") + " WHERE Alias = ?", {h.Alias});
            if (!cards.isValid()) return false;
            if (cards.toLongLong() == 0) {
                supplierId = NewRecordId("DE");
                if (InsertRow("klienci", {{"ID", supplierId},
                                          {"Rodz", QString("o")},
                                          {"Alias", h.Alias},
                                          {"NIP", h.NIP},
                                          {"NIPx", h.NIPx},
                                          {"Nazw", h.Nazw},
                                          {"Ulic", h.Ulic},
                                          {"KodP", h.KodP},
                                          {"Mias", h.Mias},
                                          {"mail", QString()},
                                          {"T1", QString()},
                                          {"T2", QString()},
                                          {"Tk", QString()},
                                          {"WWW", QString()},
                                          {"Reg", QString()},
                                          {"Bank", QString()},
                                          {"BankN", QString()},
                                          {"notk", supplierNote},
                                          {"Stat", 0},
                                          {"Gr", QString()},
                                          {"Cen", 0},
                                          {"RR", QString()},
                                          {"UZ", CurrentUserAlias},
                                          {"DZ", NowStampText()},
                                          {"Akt", QString("T")},
                                          {"Anul", QString("N")},
                                          {"Wers", 0}}) != 1)
                    return false;
            }
        }
        h.IDk = supplierId;
        if (checkNumber) {
            // A cancelled document keeps its number.
            QString sql = "SELECT COUNT(*) FROM " + Tab("zakupy") +
                          " WHERE Akt <> ? AND Rej = ? AND Rok = ? AND Nr = ? AND ID <> ?";
            // The document's own ID is excluded, so saving it again under its own number is not
            // refused; drafts are excluded because their numbers are not yet taken.
            QVariantList params{kDraft, h.Rej, h.Rok, h.Nr, h.ID};
            if (Monthly()) {
                sql += " AND Mc = ?";
                params << h.Mc;
            }
            const QVariant taken = QueryValue(sql, params);
            if (!taken.isValid()) return false;
            if (taken.toLongLong() > 0)
                return refuse("Dokument z nr " + h.Rej + "/" + QString::number(h.Nr) + "/" + h.Rok +
                              " jest już zapisany");
        }
        Row values = CorrectionRow(h, checkNumber);
        if (checkNumber) values << Row{{"Zap", h.Zap}};
        // The step from draft to live document: Akt leaves "$" and Anul becomes "N". From here on
        // other corrections of the same purchase count its pairs.
        values << Row{{"Defni", 0}, {"Lok", LocationNumber}, {"Akt", kT}, {"Anul", QString("N")}};
        if (UpdateRowById("zakupy", values, h.ID) != 1) return false;
        // The lines lose the draft mark along with the header, or a later discard would delete
        // them and reverse their stock. Number, date and alias are written again because they may
        // have changed since the lines were added.
        if (ExecSql("UPDATE " + Tab("spec") + " SET Akt = ?, NrR = ?, Data = ?, Alias = ? WHERE IDf = ?",
                    {kT, h.NrR, h.Dwy, h.Alias, h.ID}) != 1)
            return false;
        if (paying) {
            DirectPayment p;
            p.docNr = h.NrR;
            p.docId = h.ID;
            p.clientAlias = h.Alias;
            p.clientId = h.IDk;
            p.date = h.Dwy;
            p.currency = h.Wal;
            p.titleNr = h.Fak;
            p.family = "ZA";
            p.amount = std::abs(paid);
            // The sign picks the direction and the posting gets the bare amount: -18.45 is 18.45
            // received back from the supplier, a positive amount is paid out.
            const bool receipt = paid < 0;
            if (pay.cash) {
                const PostedPayment r = receipt ? PostCashReceipt(p) : PostCashPayout(p);
                // An error text from the posting becomes the refusal; without one, plain false
                // lets LastExecError be reported. Either way the document is not saved without its
                // payment.
                if (!r) return r.error.isEmpty() ? false : refuse(r.error);
            }
            if (pay.bank) {
                p.account = pay.account;
                p.bankName = pay.bankName;
                const PostedPayment r = receipt ? PostBankReceipt(p) : PostBankPayout(p);
                if (!r) return r.error.isEmpty() ? false : refuse(r.error);
            }
        }
        return true;
    };
    if (checkNumber && Fkontrol) {
        // A number checked under the register's counter lock: two workstations saving the same
        // number at once, the second one waits for the first and then finds it taken.
        const QDate date = QDate::fromString(h.Dwy.left(8), "yyyyMMdd");
        // The number offered by the service is ignored: the one in `h` is kept and write() checks
        // it under the lock. An unreadable document date falls back on today.
        const NumberedSave saved = Fkontrol->SaveNumberedDocument(
            "zakupy", h.Rej, date.isValid() ? date : QDate::currentDate(), "ZA",
            [&](const DocumentNumber&) { return write(); });
        // The most specific reason comes first: a rule refused in write(), then the service's own
        // error, then the last database error.
        if (!saved) return !refusal.isEmpty() ? refusal : !saved.error.isEmpty() ? saved.error : LastExecError;
    } else {
        // Saves that do not check the number, or run without the shared service, need no counter
        // lock and use an ordinary transaction.
        Transaction tx;
        if (!tx.Started()) return LastExecError;
        if (!write()) return refusal.isEmpty() ? LastExecError : refusal;
        if (!tx.Commit()) return LastExecError;
    }
    return {};
}

// Undoes what was not saved. On a correction saved earlier only lines added since then go; its
// header and saved lines do not carry "$" and stay.
bool DiscardCorrectionDrafts(const QString& correctionId) {
    Transaction tx;
    if (!tx.Started()) return false;
    QList<TPurchaseLine> drafts;
    {
        TDataSet ds;
        if (!OpenQuery(ds, "SELECT * FROM " + Tab("spec") + " WHERE IDf = ? AND Akt = ?",
                       {correctionId, kDraft}))
            return false;
        for (; !ds.Eof(); ds.Next()) drafts << SalesLineFromRow(ds);
    }
    // A cancelled line is deleted without a posting, so its quantity is not given back to stock a
    // second time.
    for (const TPurchaseLine& l : drafts)
        if ((l.Anul != "T" && !PostPairLine(l, -1)) ||
            ExecSql("DELETE FROM " + Tab("spec") + " WHERE ID = ?", {l.ID}) != 1)
            return false;
    if (ExecSql("DELETE FROM " + Tab("zakupy") + " WHERE ID = ? AND Akt = ?",
                {correctionId, kDraft}) != 1)
        return false;
    return tx.Commit();
}

}  // namespace trovela
