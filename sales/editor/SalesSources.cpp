/*
 * Turns the chosen source documents (an offer, orders, goods issues, a transport order, advance
 * invoices or purchase lines) into the header and lines of a new sale. BuildFromSource picks one
 * reader by mode; the reader fills the caller's header in place and collects lines in a
 * TSourceBuild. Each reader settles currency, rate and price basis in the header before it makes a
 * line, because NewLine copies them from there. A failed query sets ok to false and may leave the
 * header partly filled, so the caller must look at ok, and at found, before using either.
 */
#include "sales/editor/SalesSources.h"

#include <QHash>

#include "clients/ClientRecord.h"
#include "core/Dates.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "core/Texts.h"
#include "core/Ui.h"
#include "core/HomeCurrency.h"
#include "core/Values.h"
#include "dictionaries/ExchangeRates.h"
#include "sales/editor/SalesDraft.h"
#include "sales/editor/SalesTotals.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

// The callback lives in a static inside the function, so it exists from the first call on,
// whatever the order in which other files' statics are built. The reference lets the setter assign
// it and the reader call it.
std::function<TSourceChooser()>& ChooserReader() {
    static std::function<TSourceChooser()> reader;
    return reader;
}
std::function<TRebillRequest()>& RebillReader() {
    static std::function<TRebillRequest()> reader;
    return reader;
}

// Without the loaded dictionaries the answer is class 2, the one used below together with the
// basic rate.
int VatKind(const QString& label) { return dane ? dane->GetVatRateKind(label) : 2; }
// Without the dictionaries the percentage is read from the label itself: "8%" gives 8, and a label
// without a number, such as "zw", gives 0.
double VatPercent(const QString& label) {
    return dane ? dane->GetVatRatePercent(label) : QString(label).remove('%').toDouble();
}

// The live goods cards of the codes, one statement per block of codes: (code, warehouse) →
// values of the card; with one warehouse kept, the code alone.
struct TCard {
    QString Nazw, Mag, JM, NVat, TU, Kat, PKW, Gr;
    // For order lines Cz is the base of the minimum-margin check and STAN the stock the ordered
    // quantity is compared with. A card without these values counts as zero.
    double Vat = 0, Cz = 0, STAN = 0;
};
// The codes go in blocks of 200 to keep the number of placeholders in a statement bounded. An
// empty list runs no query and succeeds. False means a statement failed; cards may then already
// hold earlier blocks.
bool LoadCards(const QStringList& codes, QHash<QString, TCard>& cards, bool byWarehouse) {
    const int block = 200;
    for (int from = 0; from < codes.size(); from += block) {
        const QStringList part = codes.mid(from, block);
        QStringList marks;
        QVariantList params;
        for (const QString& c : part) {
            marks << "?";
            params << c;
        }
        // The value for Anul goes in last, because its placeholder stands after those of the IN
        // list.
        params << QString("T");
        TDataSet ds;
        if (!OpenQuery(ds,
                       "SELECT Kod, Mag, Nazw, JM, NVat, Vat, TU, Kat, Pkw, Gr, Cz, STAN FROM " +
                           Tab("towary") + " WHERE Kod IN (" + marks.join(",") +
                           ") AND Anul <> ?",
                       params))
            return false;
        for (; !ds.Eof(); ds.Next()) {
            TCard c;
            c.Nazw = ds.Str("Nazw");
            c.Mag = ds.Str("Mag");
            c.JM = ds.Str("JM");
            c.NVat = ds.Str("NVat");
            c.Vat = ds.Float("Vat");
            c.TU = ds.Str("TU");
            c.Kat = ds.Str("Kat");
            c.PKW = ds.Str("Pkw");
            c.Gr = ds.Str("Gr");
            c.Cz = ds.Float("Cz");
            c.STAN = ds.Float("STAN");
            // The separator keeps code and warehouse apart: "A1" with "2" and "A" with "12" would
            // otherwise give the same key. Callers must build their lookup key in the same way.
            const QString key = byWarehouse ? ds.Str("Kod") + '\x1f' + c.Mag : ds.Str("Kod");
            // The first row read for a key stays. Without warehouses in the key, a code held in
            // several of them is represented by just one card.
            if (!cards.contains(key)) cards.insert(key, c);
        }
    }
    return true;
}

// The client ID has priority; the alias is tried only when the ID is empty, not when the ID finds
// nothing. An unknown buyer leaves the header as it was, so callers set a fallback alias
// themselves.
void TakeBuyer(const QString& clientId, const QString& alias, TSalesHeader& h) {
    TClientRecord c;
    const bool found = !clientId.isEmpty() ? LoadClientRecord(clientId, c)
                                           : !alias.isEmpty() && LoadClientRecordByAlias(alias, c);
    if (!found) return;
    h.IDk = c.ID;
    h.Alias = c.Alias;
    h.NIP = c.NIP;
    h.NIPx = c.NIPx;
    h.Nazw = c.Nazw + c.Nazw2;
    h.KodP = c.KodP;
    h.Mias = c.Mias;
    h.Ulic = c.Ulic;
    h.Reg = c.Reg;
    h.Mail = c.Mail;
    h.Kraj = c.kraj;
}

// Empty parts give no line, so the memo has between zero and four lines and no blank ones in the
// middle.
QString NamedReceiptMemo(const QString& person, const QString& nazw, const QString& nazw2,
                         const QString& kodP, const QString& mias, const QString& ulic) {
    QStringList lines;
    if (!person.isEmpty()) lines << person;
    if (!nazw.isEmpty()) lines << nazw + " " + nazw2;
    if (!kodP.isEmpty() || !mias.isEmpty()) lines << kodP + " " + mias;
    if (!ulic.isEmpty()) lines << ulic;
    return lines.join("\n");
}

// Copies the terms the header holds at this moment. Changing the header's currency, rate, price
// basis or date afterwards does not reach lines already made, so the header must be settled first.
TSalesLine NewLine(const TSalesHeader& h, const QString& kind) {
    TSalesLine l;
    l.Typ = kind;
    l.Alias = h.Alias;
    l.Data = h.Dwy;
    l.NB = h.NB;
    l.Wal = h.Wal;
    l.Kurs = h.Kurs;
    l.przel = h.Przel;
    l.NrR = "$";
    return l;
}

// The service line of the chooser's transport code, when it has a live card.
bool TransportLine(const TSourceChooser& ch, const TSalesHeader& h, const QString& kind,
                   TSourceBuild& out) {
    // No transport asked for is a success without a line, and so is a code without a live card
    // further down. Only a failed query answers false.
    if (!ch.transport || ch.transportCode.isEmpty() || ch.transportAmount <= 0) return true;
    QHash<QString, TCard> cards;
    if (!LoadCards({ch.transportCode}, cards, false)) return false;
    if (!cards.contains(ch.transportCode)) return true;
    const TCard& c = cards[ch.transportCode];
    TSalesLine l = NewLine(h, kind);
    l.Kod = ch.transportCode;
    l.Nazw = c.Nazw;
    l.Mag = c.Mag;
    l.JM = c.JM;
    l.NVat = c.NVat;
    l.Vat = c.Vat;
    l.stVAT = VatKind(c.NVat);
    l.Cz = RoundTo(2, c.Cz);
    l.TU = "U";
    l.il = 1;
    const double rate = RoundTo(1, c.Vat);
    // The typed amount is taken as net or gross according to the document's price basis, and the
    // other side is calculated from it. The card's own selling price plays no part.
    if (h.NB == "N") {
        l.CN = RoundTo(2, ch.transportAmount);
        l.CB = GrossFromNet2(l.CN, rate);
        l.Cena = l.CN;
    } else {
        l.CB = RoundTo(2, ch.transportAmount);
        l.CN = NetFromGross2(l.CB, rate);
        l.Cena = l.CB;
    }
    out.lines << TSourceLine{l, true};
    return true;
}

// ---- offers and orders -----------------------------------------------------------------------

void FromOfferOrOrder(const TSourceRequest& rq, TSalesHeader& h, TSourceBuild& out) {
    // Reads the source lines first and the header second. A missing header returns with found
    // still false and ok untouched, which the caller can tell apart from a failed query.
    const bool order = rq.mode == "ZAMS";
    const QString what = order ? "zamówienia " : "oferty ";
    struct SrcLine {
        QString Kod, Nazw, Mag, JM, NVat;
        double il, CN, CB, Vat, PrRab, Cz, Cena;
        int Poz;
    };
    // Several orders chosen together make one document: the lines of each in the chosen order,
    // the header from the first (SourceID).
    QStringList sources{rq.sourceId};
    // An advance invoice is made from the first order alone. Otherwise the list is added without
    // duplicates: sourceId 7 with "<ID>7</ID><ID>9</ID>" gives 7, 9.
    if (order && rq.kind != "VZA") {
        QString list = rq.sourceIdList;
        while (!list.trimmed().isEmpty()) {
            const QString id = CutTextBetween(list, "<ID>", "</ID>");
            // Leftover text without an ID tag ends the reading here; the loop condition alone
            // would keep going round on it.
            if (id.isEmpty()) break;
            if (!sources.contains(id)) sources << id;
        }
    }
    QList<SrcLine> lines;
    for (const QString& sourceId : sources) {
        TDataSet ds;
        if (!OpenQuery(ds,
                       "SELECT * FROM " + Tab("zamsy") + " WHERE IDf = ? AND Anul <> ? ORDER BY " +
                           (order ? "ID" : "Poz, ID"),
                       {sourceId, QString("T")})) {
            out.ok = false;
            return;
        }
        for (; !ds.Eof(); ds.Next())
            lines << SrcLine{ds.Str("Kod"),    ds.Str("Nazw"),  ds.Str("Mag"), ds.Str("JM"),
                             ds.Str("NVat"),   ds.Float("il"),  ds.Float("CN"), ds.Float("CB"),
                             ds.Float("VAT"),  ds.Float("PrRab"), ds.Float("Cz"),
                             ds.Float("Cena"), int(ds.Int("Poz"))};
        // The lines read before a failure are not the source's lines.
        if (ds.Failed()) {
            out.ok = false;
            return;
        }
    }
    // Lines still at the rates of before 2011 are named, nothing is changed.
    for (const SrcLine& l : lines)
        if (l.NVat == "22%" || l.NVat == "7%")
            ShowNotice("UWAGA wykryto stawkę 22% lub 7% w pozycji " + what + "\n\n" + l.Nazw);
    TDataSet src;
    if (!OpenQuery(src, "SELECT * FROM " + Tab("zams") + " WHERE ID = ?", {rq.sourceId})) {
        out.ok = false;
        return;
    }
    if (src.Eof()) return;
    out.found = true;
    h.IDk = src.Str("IDk");
    h.Alias = src.Str("Alias");
    if (order && h.Alias.isEmpty()) h.Alias = src.Str("Os");
    h.NIP = src.Str("NIP");
    if (order) h.NIPx = src.Str("NIPx");
    h.Nazw = (src.Str("Nazw") + " " + src.Str("Nazw2")).trimmed();
    h.KodP = src.Str("KodP");
    h.Mias = src.Str("Mias");
    h.Ulic = src.Str("Ulic");
    h.Mail = src.Str("Mail");
    h.Kraj = src.Str("Kraj");
    // Anything other than "B" in the source counts as net prices.
    h.NB = src.Str("NB") == "B" ? "B" : "N";
    h.OW = src.Str("OW");
    h.Cen = 0;
    h.PrRab = RoundTo(2, src.Float("PrRab"));
    h.Wal = src.Str("Wal").isEmpty() ? QString("PLN") : src.Str("Wal");
    // A stored rate of 0 means none was given; 1 takes its place so that amounts keep their value.
    h.Kurs = src.Float("Kurs") == 0 ? 1 : RoundTo(4, src.Float("Kurs"));
    h.Przel = RateUnits(src.Float("przel"));
    h.RejOF = rq.sourceNrR;
    if (order) h.RejZS = src.Str("NrR");
    out.paidInFull = rq.chooser.paidInFull;
    if (rq.kind == "PAR")
        h.AdrDo = NamedReceiptMemo(src.Str("Os"), src.Str("Nazw"), src.Str("Nazw2"),
                                   src.Str("KodP"), src.Str("Mias"), src.Str("Ulic"));
    // The total and the number are taken now because src is closed just below and the advance
    // branch still needs them.
    const double wart = RoundTo(2, src.Float("Wart"));
    const QString nrR = src.Str("NrR");
    src.Close();

    // An advance invoice gets one service line for the advance and returns before any goods are
    // copied, so the stock and margin checks do not concern it.
    if (rq.kind == "VZA") {
        if (order) {
            // The basis must change before NewLine copies it into the line and before Cena is
            // chosen between net and gross.
            h.NB = "B";
            if (dane)
                for (const DictionaryEntry& e : dane->LV)
                    if (e.Pole == "FP" && e.Nazw.compare("gotówka", Qt::CaseInsensitive) == 0)
                        h.Fp = e.Nazw;
        }
        const TAdvancePrices p =
            AdvanceLinePrices(order, h.NB, wart, rq.advancePercent, rq.advanceAmount);
        TSalesLine l = NewLine(h, "VZA");
        l.TU = "U";
        l.Kod = "zaliczka";
        const QString about = order ? "(dotyczy zam " + h.RejZS + ")" : "(dotyczy oferty " + nrR + ")";
        l.Nazw = rq.advancePercent > 0
                     ? "Zaliczka " + FormatAmount(rq.advancePercent) + "% " + about
                     : "Zaliczka " + about;
        l.Mag = "1";
        l.JM = "szt";
        l.il = 1;
        l.CN = p.CN;
        l.CB = p.CB;
        l.NVat = VatLabelBasic;
        l.Vat = VatRateBasic;
        // Class 2 belongs with the basic label and rate set just above; the three have to change
        // together.
        l.stVAT = 2;
        l.Cena = h.NB == "B" ? l.CB : l.CN;
        out.lines << TSourceLine{l, false};
        return;
    }

    const bool multi = MultiWarehouse == "T";
    QStringList codes;
    for (const SrcLine& l : lines)
        if (!l.Kod.isEmpty()) codes << l.Kod;
    QHash<QString, TCard> cards;
    if (!LoadCards(codes, cards, multi)) {
        out.ok = false;
        return;
    }
    // Stock is checked for orders only, and only with the warehouse and the UJ setting both
    // switched on. Offers keep their quantities.
    const bool stockCheck = order && WarehouseEnabled == "T" && Settings().Text("UJ") == "T";
    // Zero switches the margin check off, which is also how offers avoid it.
    const double minMargin = order ? Settings().F1("MINMA") : 0;
    for (const SrcLine& s : lines) {
        TSalesLine l = NewLine(h, rq.kind);
        l.Kod = s.Kod;
        l.Nazw = s.Nazw;
        // A warehouse picked in the chooser replaces the one of the source line. It must be set
        // before the card key is built, so that price and stock come from the warehouse the goods
        // will leave.
        l.Mag = multi && !rq.chooser.warehouse.isEmpty() ? rq.chooser.warehouse : s.Mag;
        l.JM = s.JM;
        l.il = RoundTo(3, s.il);
        l.CN = RoundTo(2, s.CN);
        l.CB = RoundTo(2, s.CB);
        l.NVat = s.NVat;
        l.Vat = s.Vat;
        l.stVAT = VatKind(s.NVat);
        l.PrRab = RoundTo(2, s.PrRab);
        l.Cz = RoundTo(2, s.Cz);
        l.Cena = s.Cena;
        // Has to match the key LoadCards built for the same value of multi. A line whose card is
        // not found keeps the values of the source and skips the stock and margin checks.
        const QString key = multi ? s.Kod + '\x1f' + l.Mag : s.Kod;
        if (cards.contains(key)) {
            const TCard& c = cards[key];
            l.Cz = RoundTo(2, c.Cz);
            l.Kat = c.Kat;
            l.PKW = c.PKW;
            l.Gr = c.Gr;
            // Only "T" on the card makes the line goods; an empty or other value makes it a
            // service.
            l.TU = c.TU == "T" ? "T" : "U";
            // The tolerance is just under one thousandth, the smallest step of a quantity, so
            // floating-point noise raises no notice. With 5 in stock, 5.001 ordered is cut to 5,
            // while 5 passes. With nothing in stock the quantity becomes 0 and the line is dropped
            // below.
            if (stockCheck && c.TU == "T" && l.il > RoundTo(3, c.STAN) + 0.0009) {
                ShowNotice("Brak takiej ilości towaru na magazynie " + s.Kod + "\n" + s.Nazw +
                           "\n\nDostępne jest tylko " + FormatQuantity(c.STAN) +
                           "  zamówiono " + FormatQuantity(l.il));
                l.il = RoundTo(3, c.STAN);
            }
            if (minMargin > 0) {
                // The floor is a net price: a Cz of 10.00 with a margin of 15 gives 11.50, so a
                // net price of 11.49 is refused and 11.50 accepted. Documents in gross prices are
                // compared with the gross of this floor.
                const double floor = RoundTo(2, RoundTo(2, l.Cz) * (minMargin / 100 + 1));
                if (h.NB == "N" && l.CN < floor) {
                    ShowNotice("Nie można sprzedać poniżej marży minimalnej\n\nW pozycji " +
                               s.Nazw + " nie zostanie dodana ");
                    // The zero is the signal to the test at the end of the loop, which then leaves
                    // the line out.
                    l.il = 0;
                } else if (h.NB != "N" && l.CB < GrossFromNet2(floor, RoundTo(1, l.Vat))) {
                    ShowNotice("Nie można sprzedać poniżej marży minimalnej\n\nPozycja " +
                               s.Nazw + " nie zostanie dodana");
                    l.il = 0;
                }
            }
        }
        if (order && l.il == 0) continue;  // an order line with nothing left is not taken
        out.lines << TSourceLine{l, true};
    }
    // The transport line goes in after the goods. If its query fails, the goods lines stay in the
    // result but ok is false.
    if (!TransportLine(rq.chooser, h, rq.kind, out)) out.ok = false;
}

// ---- goods issues, service and transport orders ---------------------------------------------

void FromIssues(const TSourceRequest& rq, TSalesHeader& h, TDocFlags& flags, TSourceBuild& out) {
    const bool transport = rq.mode == "ZLT";
    // Lines are merged only for plain goods issues. A service order keeps its lines one by one,
    // and a transport order has a single line made from tags.
    const bool merge = !transport && rq.mergeLines && rq.fromServiceOrder != "T";
    const bool multi = MultiWarehouse == "T";
    // A single source is wrapped in the same tags as a list, so one loop serves both.
    QString list = rq.sourceIdList.isEmpty() && !rq.sourceId.isEmpty()
                       ? "<ID>" + rq.sourceId + "</ID>"
                       : rq.sourceIdList;
    // Cleared once before the loop, because the goods issues then add their numbers to it.
    h.Notk.clear();
    QHash<QString, int> mergedAt;  // goods (and warehouse) → its line in out.lines
    while (!list.isEmpty()) {
        const QString id = CutTextBetween(list, "<ID>", "</ID>");
        if (id.isEmpty()) continue;
        TDataSet src;
        if (!OpenQuery(src, "SELECT * FROM " + Tab("dok") + " WHERE ID = ?", {id})) {
            out.ok = false;
            return;
        }
        if (src.Eof()) continue;
        out.found = true;
        // The invoice number as it stands now is kept under the source's ID, so that the save can
        // notice an issue invoiced by someone else in the meantime.
        if (!transport) out.seenInvoices.insert(id, src.Str("NrK"));
        // With several sources the buyer and the other header fields are written again for each
        // one found, so those of the last remain.
        TakeBuyer(src.Str("IDk"), src.Str("Alias"), h);
        // No buyer card was found, so at least the alias written on the source document is kept.
        if (h.IDk.isEmpty()) h.Alias = src.Str("Alias");
        flags.sourceMarker = 'W';
        // Without a choice by the user these documents use gross prices, unlike offers and orders,
        // which bring their own basis.
        h.NB = rq.chosenPriceBasis.isEmpty() ? QString("B") : rq.chosenPriceBasis;
        h.OW = src.Str("OW");
        h.osOd = src.Str("osOd");
        if (transport) {
            if (!src.Str("RejPAR").isEmpty()) h.Notk = "Zamówienie " + src.Str("RejPAR");
            // In transport mode this field carries tagged values for the invoice line; for goods
            // issues and service orders the same field is only compared with "bs" further down.
            const QString& p = rq.serviceOrderNoSpec;
            h.Kurs = RoundTo(4, GetTagValue(p, "KU").replace(',', '.').toDouble());
            if (h.Kurs == 0) h.Kurs = 1;
            if (!GetTagValue(p, "WAL").isEmpty()) h.Wal = GetTagValue(p, "WAL");
            h.Przel = CurrencyUnits(h.Wal);
            h.Drozl = GetTagValue(p, "DKU");
            h.RejVKO = GetTagValue(p, "NBP");
            if (rq.kind == "EXP") {
                flags.wdt = true;
                flags.hideVat = true;
            }
            TSalesLine l = NewLine(h, rq.kind);
            l.Alias = src.Str("Alias");
            l.Nazw = GetTagValue(p, "POZ");
            l.TU = "U";
            l.Mag = "1";
            l.JM = "szt";
            l.il = 1;
            l.NVat = GetTagValue(p, "SV");
            l.Vat = VatPercent(l.NVat);
            l.stVAT = VatKind(l.NVat);
            l.CN = RoundTo(2, GetTagValue(p, "WA").replace(',', '.').toDouble());
            l.CB = GrossFromNet2(l.CN, l.Vat);
            l.Cena = h.NB == "B" ? l.CB : l.CN;
            l.PKW = GetTagValue(p, "PKW");
            out.lines << TSourceLine{l, true};
            // A transport order is complete with this one line; the invoiced check and the line
            // reading below are for the other sources.
            continue;
        }
        // Each number goes in front of those already there, so sources A and B give "B A".
        h.Notk = src.Str("NrR") + " " + h.Notk;
        if (rq.fromServiceOrder == "T") h.Notk += " " + rq.serviceOrderText;
        h.RejBOK = src.Str("RejBOK");
        h.RejZS.clear();
        h.RejOF = src.Str("RejOF");
        h.RejPRO = src.Str("RejPRO");
        const QString nrR = src.Str("NrR");
        src.Close();
        // Goods issues already invoiced are not invoiced again.
        const std::optional<bool> taken =
            merge ? SourceLinesTaken("IDwz = ?", {id}) : DocumentLinesTaken(id);
        // An empty answer means the query failed, which is different from a false one, meaning
        // that nothing is taken yet.
        if (!taken) {
            out.ok = false;
            return;
        }
        if (*taken) {
            // No statement has failed here, so the reason is put where the caller finds database
            // errors too. One invoiced source stops the whole build, even when the others are
            // free.
            LastExecError = SourceInvoicedText(nrR);
            out.ok = false;
            return;
        }
        TDataSet ds;
        QVariantList lineParams;
        const QString lineSql =
            merge ? "SELECT * FROM " + Tab("spec") + " WHERE IDwz = ? AND Anul <> ? ORDER BY ID"
                  : "SELECT * FROM " + DocumentLinesSql("*", id, lineParams) + " ORDER BY ID";
        // Set only when merging; otherwise DocumentLinesSql has already filled the parameters to
        // suit its own conditions.
        if (merge) lineParams = {id, QString("T")};
        if (!OpenQuery(ds, lineSql, lineParams)) {
            out.ok = false;
            return;
        }
        for (; !ds.Eof(); ds.Next()) {
            const TSalesLine s = SalesLineFromRow(ds);
            // With "bs" the header and its note are still taken from the source, but none of its
            // lines.
            if (!merge && rq.serviceOrderNoSpec == "bs") continue;
            TSalesLine l = NewLine(h, rq.kind);
            CopySourceLineGoods(l, s);
            l.Waga = RoundTo(3, s.Waga);
            l.Kurs = RoundTo(4, s.Kurs == 0 ? 1 : s.Kurs);
            l.przel = s.przel;
            // The goods left the warehouse with the issue: the copy carries the issue's units and
            // moves only what it gets more.
            l.ilzr = SourceLineUnits(s);
            if (merge) {
                // Noted before the merging below, so that a source line folded into another is
                // still among those the save takes.
                out.mergedSourceLines << s.ID;
                const QString key = multi ? s.Kod + '\x1f' + s.Mag : s.Kod;
                // The map outlives the loop over sources, so equal goods meet across issues: 2
                // pieces on one and 3 on another give a single line of 5, with the issued units
                // added up as well. Price and name stay those of the first line.
                if (mergedAt.contains(key)) {
                    TSalesLine& m = out.lines[mergedAt[key]].line;
                    m.il = RoundTo(3, RoundTo(3, m.il) + l.il);
                    m.ilzr = RoundTo(3, RoundTo(3, m.ilzr) + l.ilzr);
                    continue;
                }
                // The size before the append is the index the new line will get, so this must come
                // before it is added.
                mergedAt.insert(key, int(out.lines.size()));
            } else {
                // Only an unmerged line can point to its source line; a merged one may stand for
                // several.
                l.IDzr = s.ID;
                l.sn = s.sn;
                l.dwaz = s.dwaz;
            }
            // Only an issue takes what the goods issue did not.
            out.lines << TSourceLine{l, DocKindDirection(rq.kind) == 1};
        }
        // The lines read before a failure are not the issue's lines.
        if (ds.Failed()) {
            out.ok = false;
            return;
        }
    }
}

// ---- advance invoices ------------------------------------------------------------------------

void FromAdvances(const TSourceRequest& rq, TSalesHeader& h, TSourceBuild& out) {
    // Each advance adds one negative line per VAT rate it still has to settle. The buyer, currency
    // and rate are taken even from an advance with nothing left, while the basis, references and
    // notes come only from those that deduct something.
    QString list = rq.sourceIdList;
    QStringList notes;
    while (!list.isEmpty()) {
        const QString id = CutTextBetween(list, "<ID>", "</ID>");
        if (id.isEmpty()) continue;
        TDataSet src;
        if (!OpenQuery(src, "SELECT * FROM " + Tab("faktury") + " WHERE ID = ?", {id})) {
            out.ok = false;
            return;
        }
        if (src.Eof()) continue;
        out.found = true;
        const TSalesHeader a = SalesHeaderFromRow(src);
        src.Close();
        if (!a.IDk.isEmpty()) TakeBuyer(a.IDk, QString(), h);
        h.Wal = a.Wal.isEmpty() ? QString("PLN") : a.Wal;
        h.Kurs = a.Kurs == 0 ? 1 : RoundTo(4, a.Kurs);
        h.Przel = a.Przel;
        TAdvanceInvoice inv;
        // These sums are the fallback for an advance whose rates cannot be got from its lines. No
        // VAT is copied for N0 and N3, as AdvanceDeductions enters them with zero VAT.
        inv.N0 = a.N0;
        inv.N1 = a.N1;
        inv.N2 = a.N2;
        inv.N3 = a.N3;
        inv.N4 = a.N4;
        inv.V1 = a.V1;
        inv.V2 = a.V2;
        inv.V4 = a.V4;
        inv.Wart = a.Wart;
        inv.WWart = a.WWart;
        {
            QList<TSalesLine> lines;
            if (!LoadSalesLines(id, a.Typ, lines)) {
                out.ok = false;
                return;
            }
            // The advance's own price basis is used here, not the new document's, so that the
            // totals come out as they were invoiced.
            inv.rates = AdvanceRates(lines, a.NB);
        }
        const QList<TAdvanceDeduction> deductions = AdvanceDeductions(inv);
        if (deductions.isEmpty()) continue;
        h.NB = rq.chosenPriceBasis.isEmpty() ? QString("B") : rq.chosenPriceBasis;
        h.RejBOK = a.RejBOK;
        h.RejZS = a.RejZS;
        h.RejOF = a.RejOF;
        h.RejPRO = a.RejPRO;
        h.OW = a.OW;
        h.osOd = a.osOd;
        for (const TAdvanceDeduction& d : deductions) {
            notes << a.NrR;
            TSalesLine l = NewLine(h, rq.kind);
            l.Kod = a.NrR;
            l.Nazw = "Rozliczenie faktury zaliczkowej nr " + a.NrR + "\r" + " z dnia " +
                     StoredDateToLongText(a.Dwy);
            l.Alias = a.Alias;
            l.TU = "U";
            l.Kurs = h.Kurs;
            l.przel = h.Przel;
            l.Wal = h.Wal;
            l.Mag = "1";
            l.JM = "szt";
            // The prices stay positive and the quantity carries the sign: a deduction of 300.00
            // becomes -1 times 300.00.
            l.il = -1;
            l.NVat = d.NVat;
            l.Vat = d.Vat;
            l.stVAT = d.stVAT;
            l.CN = d.CN;
            l.CB = d.CB;
            l.Cena = h.NB == "B" ? l.CB : l.CN;
            l.Cz = RoundTo(2, a.Koszt);
            out.lines << TSourceLine{l, false};
        }
    }
    if (!notes.isEmpty()) h.Notk = notes.join("\n");
}

// ---- a purchase passed on --------------------------------------------------------------------

void FromPurchase(const TSourceRequest& rq, TSalesHeader& h, TSourceBuild& out) {
    // The header comes from the request, then from the client's card when there is one. Found is
    // set at once, since there is no source document to look up.
    const TRebillRequest& r = rq.rebill;
    out.found = true;
    h.IDk = r.clientId;
    h.Alias = r.alias;
    h.NIP = r.nip;
    h.Dni = 0;
    if (dane)
        for (const DictionaryEntry& e : dane->LV)
            if (e.Pole == "FP") {
                // The first payment form of the dictionary is only a default; the client's own
                // form, when filled in, replaces it below.
                h.Fp = e.Nazw;
                break;
            }
    TClientRecord c;
    if (!r.clientId.isEmpty() && LoadClientRecord(r.clientId, c)) {
        h.Nazw = (c.Nazw + " " + c.Nazw2).trimmed();
        h.KodP = c.KodP;
        h.Mias = c.Mias;
        h.Ulic = c.Ulic;
        h.Mail = c.Mail;
        h.Kraj = c.kraj;
        h.Reg = c.Reg;
        h.NIPx = c.NIPx;
        if (!c.Fp.isEmpty()) h.Fp = c.Fp;
        h.Dni = c.Dni;
    }
    // The prices passed on are net amounts in PLN, so basis and currency are fixed here before the
    // lines copy them.
    h.NB = "N";
    h.Cen = 0;
    h.PrRab = 0;
    h.Wal = "PLN";
    h.Kurs = 1;
    h.Przel = 1;
    for (const TRebillLine& rl : r.lines) {
        TDataSet ds;
        if (!OpenQuery(ds, "SELECT * FROM " + Tab("spec") + " WHERE ID = ?", {rl.purchaseLineId})) {
            out.ok = false;
            return;
        }
        if (ds.Eof()) {
            // A missing purchase line is reported and passed over; the remaining ones are still
            // taken. A failed query, in contrast, ends the build.
            ShowNotice("Nie znaleziono pozycji zakupu");
            continue;
        }
        const TSalesLine p = SalesLineFromRow(ds);
        TSalesLine l = NewLine(h, rq.kind);
        l.Kod = p.Kod;
        l.Nazw = p.Nazw;
        l.Mag = p.Mag;
        l.JM = p.JM;
        l.TU = p.TU.isEmpty() ? QString("T") : p.TU;
        l.il = RoundTo(3, p.il);
        // The net price is the one given in the request, not that of the purchase. The gross is
        // then calculated at the purchase line's VAT rate.
        l.CN = RoundTo(2, rl.net);
        l.CB = GrossFromNet2(l.CN, p.Vat);
        l.NVat = p.NVat;
        l.Vat = p.Vat;
        l.stVAT = VatKind(p.NVat);
        l.PrRab = RoundTo(2, p.PrRab);
        l.Cz = RoundTo(2, p.Cz);
        l.Kurs = 1;
        l.Wal = "PLN";
        l.Cena = l.CN;
        out.lines << TSourceLine{l, true};
    }
}

}  // namespace

void SetSourceChooserReader(std::function<TSourceChooser()> reader) {
    ChooserReader() = std::move(reader);
}
// Before a reader is installed the answer is an empty chooser, which makes the builders fall back
// on the source's own values.
TSourceChooser ReadSourceChooser() { return ChooserReader() ? ChooserReader()() : TSourceChooser{}; }
void SetRebillReader(std::function<TRebillRequest()> reader) { RebillReader() = std::move(reader); }
TRebillRequest ReadRebill() { return RebillReader() ? RebillReader()() : TRebillRequest{}; }

// A purchase passed on shares "OF" with offers. Modes not named here, advance invoices among them,
// get "F".
QString SourceDocumentPrefix(const QString& mode) {
    if (mode == "OF" || mode == "REFA") return "OF";
    if (mode == "ZAMS") return "ZS";
    if (mode == "WZ") return "S";
    if (mode == "ZLT") return "ZTR";
    return "F";
}

// The percentage is taken from the gross total: 30% of 1234.56 is 370.368, rounded to 370.37. When
// an amount is given as well, it replaces that result. With neither, both prices stay at their
// defaults.
TAdvancePrices AdvanceLinePrices(bool fromOrder, const QString& priceBasis, double sourceGross,
                                 double percent, double amount) {
    const double wart = RoundTo(2, sourceGross);
    double value = 0;
    bool any = false;
    if (percent > 0) {
        value = RoundTo(2, wart * percent / 100);
        any = true;
    }
    if (amount > 0) {
        value = RoundTo(2, amount);
        any = true;
    }
    TAdvancePrices p;
    if (!any) return p;
    Q_UNUSED(fromOrder);
    Q_UNUSED(priceBasis);
    p.CB = value;
    // The net is always derived from the gross at the basic rate, whatever the rates of the
    // source, in line with the label the advance line is given.
    p.CN = NetFromGross2(value, VatRateBasic);
    return p;
}

// Lines cancelled with "T" are left out. Label and rate must both agree for two lines to share a
// group, since the same label may have had different rates over time.
QList<TAdvanceRate> AdvanceRates(const QList<TSalesLine>& lines, const QString& priceBasis) {
    // One group of lines per label and rate, in the order they first appear; each group's
    // totals come from the one VAT summary of the documents.
    QList<TAdvanceRate> out;
    QList<QList<TSalesLine>> groups;
    for (const TSalesLine& l : lines) {
        if (l.Anul == "T") continue;
        int at = -1;
        for (int i = 0; i < out.size(); ++i)
            if (out[i].NVat == l.NVat && SameAmount(out[i].Vat, l.Vat)) at = i;
        if (at < 0) {
            TAdvanceRate r;
            r.NVat = l.NVat;
            r.Vat = l.Vat;
            r.stVAT = VatClassOfLine(l.stVAT);
            // A class taxed at a rate no longer in force is settled as another rate.
            if ((r.stVAT == 2 && !SameAmount(r.Vat, VatRateBasic)) ||
                (r.stVAT == 1 && !SameAmount(r.Vat, VatRatePreferential)))
                r.stVAT = 4;
            out << r;
            groups << QList<TSalesLine>{};
            // out and groups grow together, so one index serves both until the totals are
            // calculated.
            at = int(out.size()) - 1;
        }
        groups[at] << l;
    }
    for (int i = 0; i < out.size(); ++i) {
        const TSalesTotals t = ComputeSalesTotals(groups[i], priceBasis, "VZA");
        out[i].net = RoundTo(2, t.NetTotal());
        out[i].vat = RoundTo(2, t.VatTotal());
        out[i].gross = RoundTo(2, t.GrossTotal());
    }
    // Rates whose lines add up to nothing deduct nothing.
    for (int i = int(out.size()) - 1; i >= 0; --i)
        if (SameAmount(out[i].gross, 0) && SameAmount(out[i].net, 0)) out.removeAt(i);
    return out;
}

// Splits what is still unsettled of an advance over its VAT rates, in proportion to their gross
// amounts. An empty result means that nothing is left to deduct.
QList<TAdvanceDeduction> AdvanceDeductions(const TAdvanceInvoice& a) {
    QList<TAdvanceRate> rates = a.rates;
    if (rates.isEmpty()) {
        // Used when the lines gave no rates: the sums stored in the header take their place. A
        // rate with a net of zero or less is not added.
        auto add = [&rates](const QString& label, double rate, int cls, double net, double vat) {
            if (net <= 0) return;
            rates << TAdvanceRate{label, rate, cls, RoundTo(2, net), RoundTo(2, vat),
                                  RoundTo(2, net + vat)};
        };
        add(VatLabelBasic, VatRateBasic, 2, a.N2, a.V2);
        add(VatLabelPreferential, VatRatePreferential, 1, a.N1, a.V1);
        add("0%", 0, 0, a.N0, 0);
        add("zw", 0, 3, a.N3, 0);
        add(a.otherLabel, a.otherRate, 4, a.N4, a.V4);
    }
    QList<TAdvanceDeduction> out;
    double total = 0;
    for (const TAdvanceRate& r : rates) total = RoundTo(2, total + r.gross);
    const double wart = RoundTo(2, a.Wart);
    const double settled = RoundTo(2, a.WWart);
    // Nothing is left to settle: a settled advance is never deducted again.
    if (settled > 0 && settled + 0.0049 >= wart) return out;
    // An untouched advance is deducted with exactly the amounts it was invoiced with; only a
    // partly settled one needs splitting and new rounding.
    const bool whole = SameAmount(settled, 0);
    const double rest = RoundTo(2, wart - settled);
    double given = 0;
    for (int i = 0; i < rates.size(); ++i) {
        const TAdvanceRate& r = rates[i];
        TAdvanceDeduction d;
        d.NVat = r.NVat;
        d.Vat = r.Vat;
        d.stVAT = r.stVAT;
        if (whole) {
            d.CN = r.net;
            d.CB = r.gross;
        } else {
            // The last rate takes the remainder, so the parts add up to the rest exactly. With 300
            // invoiced at three rates of 100 and 200 settled, the rest of 100 splits into 33.33,
            // 33.33 and 33.34.
            const bool last = i == rates.size() - 1;
            d.CB = last ? RoundTo(2, rest - given)
                        : (total == 0 ? 0 : RoundTo(2, rest * r.gross / total));
            given = RoundTo(2, given + d.CB);
            // A share equal to the full gross keeps the invoiced net, avoiding a difference from
            // calculating it again. At a zero rate net and gross are the same.
            d.CN = SameAmount(d.CB, r.gross) ? r.net
                   : r.Vat == 0             ? d.CB
                                            : NetFromGross2(d.CB, r.Vat);
        }
        if (SameAmount(d.CB, 0) && SameAmount(d.CN, 0)) continue;
        out << d;
    }
    return out;
}

// A mode not listed here leaves the header and flags alone and returns only the prefix.
TSourceBuild BuildFromSource(const TSourceRequest& rq, TSalesHeader& h, TDocFlags& flags) {
    TSourceBuild out;
    out.idPrefix = SourceDocumentPrefix(rq.mode);
    if (rq.mode == "OF" || rq.mode == "ZAMS")
        FromOfferOrOrder(rq, h, out);
    else if (rq.mode == "WZ" || rq.mode == "ZLT")
        FromIssues(rq, h, flags, out);
    else if (rq.mode == "NK")
        FromAdvances(rq, h, out);
    else if (rq.mode == "REFA")
        FromPurchase(rq, h, out);
    return out;
}

}  // namespace trovela
