/*
 * Converts a purchase between its database rows and the structures the editor works on. Headers
 * are read by PurchaseHeaderFromRow and turned back into columns by PurchaseHeaderRow, both of
 * which force NB, KI and przel into their permitted values. The options travel in the single text
 * Notk as tags, so MakePurchaseNotk and ReadPurchaseNotk must agree on every tag name. The header
 * carries Notk undecoded, and the caller packs and unpacks it.
 */
#include "purchases/PurchaseRecord.h"

#include "core/Globals.h"
#include "core/Texts.h"
#include "core/HomeCurrency.h"
#include "core/Values.h"

namespace trovela {

QString MakePurchaseNotk(const TPurchaseOptions& o) {
    QString s = MakeTag(o.note, "N");
    // The farmer's details are written only for a farmer purchase, so saving with the option off
    // drops them from the text and the next read finds them empty.
    if (o.farmer) {
        s += "<RR>T</RR>";
        s += MakeTag(o.idCard, "DOW") + MakeTag(o.idDate, "DN") + MakeTag(o.idIssuer, "PRZ") +
             MakeTag(o.bankName, "NAZWB") + MakeTag(o.bankAccount, "NRB") +
             MakeTag(o.purchaseDates, "DZ");
        if (o.promotionFund) s += "<FUND>T</FUND>";
        s += MakeFlagTag(o.roundToZloty, "FUND1Z") + MakeFlagTag(o.contractOver14, "RR14");
    }
    s += MakeTag(o.nbpTable, "NBP") + MakeFlagTag(o.fromLines, "POZ") +
         MakeFlagTag(o.incidentalCost, "KP11") + MakeFlagTag(o.notCounted, "KPN");
    return s;
}

TPurchaseOptions ReadPurchaseNotk(const QString& notk) {
    TPurchaseOptions o;
    // Tags are taken out of this working copy one by one, so what remains at the end is the text
    // that belongs to none of them.
    QString rest = notk;
    const QString note = TakeTagValue(rest, "N");
    o.farmer = TakeTagValue(rest, "RR") == "T";
    o.idCard = TakeTagValue(rest, "DOW");
    o.idDate = TakeTagValue(rest, "DN");
    o.idIssuer = TakeTagValue(rest, "PRZ");
    o.bankName = TakeTagValue(rest, "NAZWB");
    o.bankAccount = TakeTagValue(rest, "NRB");
    o.purchaseDates = TakeTagValue(rest, "DZ");
    o.promotionFund = TakeTagValue(rest, "FUND") == "T";
    o.roundToZloty = TakeTagValue(rest, "FUND1Z") == "T";
    o.contractOver14 = TakeTagValue(rest, "RR14") == "T";
    o.nbpTable = TakeTagValue(rest, "NBP");
    // Anything but an explicit "N" turns this option on, while the other flags need an explicit
    // "T".
    o.fromLines = TakeTagValue(rest, "POZ") != "N";
    o.incidentalCost = TakeTagValue(rest, "KP11") == "T";
    o.notCounted = TakeTagValue(rest, "KPN") == "T";
    // Text outside the known tags is added to the note instead of being lost; the next write puts
    // it inside the N tag.
    o.note = note + rest;
    return o;
}

// The data set must stand on a row, and the query has to select all the columns named here;
// LoadPurchaseHeader does so with SELECT *.
TPurchaseHeader PurchaseHeaderFromRow(const TDataSet& ds) {
    TPurchaseHeader h;
    auto s = [&](const char* c) { return ds.Str(c); };
    auto f = [&](const char* c) { return ds.Float(c); };
    h.ID = s("ID");
    h.Typ = s("Typ");
    const QString ki = s("KI").trimmed();
    // Empty and "0" give 0, "1" gives 1, and any other text, such as "7", gives 2.
    // PurchaseHeaderRow likewise writes numbers outside 0 to 2 as 2.
    h.KI = ki.isEmpty() || ki == "0" ? 0 : ki == "1" ? 1 : 2;
    h.IDk = s("IDk");
    h.Alias = s("Alias");
    h.NIP = s("NIP");
    h.NIPx = s("NIPx");
    h.Nazw = s("Nazw");
    h.Nazw2 = s("Nazw2");
    h.KodP = s("Kodp");
    h.Mias = s("Mias");
    h.Ulic = s("Ulic");
    h.Rej = s("Rej");
    h.Nr = int(ds.Int("Nr"));
    h.Rok = s("Rok");
    h.Mc = s("Mc");
    h.NrR = s("NrR");
    h.Dwy = s("Dwy");
    h.Fak = s("Fak");
    h.Dfa = s("Dfa");
    h.Tpl = s("Tpl");
    h.Dpl = s("Dpl");
    h.DKursD = s("DKursD");
    h.NB = s("NB") == "B" ? "B" : "N";
    h.N0 = f("N0");
    h.N1 = f("N1");
    h.N2 = f("N2");
    h.N3 = f("N3");
    h.V1 = f("V1");
    h.V2 = f("V2");
    h.V3 = f("V3");
    h.NVAT3 = s("NVAT3");
    h.VAT3 = f("VAT3");
    h.Clo = f("Clo");
    h.Wart = f("Wart");
    h.Zap = f("Zap");
    h.Wal = s("Wal");
    h.Kurs = f("Kurs");
    h.przel = RateUnits(f("przel"));
    h.Dkurs = s("Dkurs");
    h.KursD = f("KursD");
    h.RejZZ = s("RejZZ");
    h.Defn = s("Defn");
    h.Kosz = s("kosz");
    h.Notk = s("Notk");
    h.UZ = s("UZ");
    h.LOK = int(ds.Int("LOK"));
    h.Akt = s("Akt");
    h.Anul = s("Anul");
    h.Wers = int(ds.Int("Wers"));
    return h;
}

// False covers both a failed query and a missing purchase, and only queryFailed tells them apart.
// In either case h keeps its former content.
bool LoadPurchaseHeader(const QString& id, TPurchaseHeader& h, bool* queryFailed) {
    if (queryFailed) *queryFailed = false;
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT * FROM " + Tab("zakupy") + " WHERE ID = ?", {id})) {
        if (queryFailed) *queryFailed = true;
        return false;
    }
    if (ds.Eof()) return false;
    h = PurchaseHeaderFromRow(ds);
    return true;
}

// Lines come in Poz order, with ID settling equal positions so that the order is repeatable.
// Cancelled lines are left out, and a failed query leaves the list empty.
bool LoadPurchaseLines(const QString& id, QList<TPurchaseLine>& lines) {
    lines.clear();
    TDataSet ds;
    if (!OpenQuery(ds,
                   "SELECT * FROM " + Tab("spec") +
                       " WHERE IDf = ? AND Anul <> ? ORDER BY Poz, ID",
                   {id, QString("T")}))
        return false;
    for (; !ds.Eof(); ds.Next()) lines << SalesLineFromRow(ds);
    return true;
}

// The result has no ID, Anul, Akt or Wers, so an insert has to add what it needs of these. Without
// withNumber the register, number, period and issue date are left out and an update keeps the
// stored ones.
Row PurchaseHeaderRow(const TPurchaseHeader& h, bool withNumber, bool withPaid) {
    Row r{{"Typ", h.Typ}};
    if (withNumber)
        r << Row{{"Rej", h.Rej}, {"Nr", h.Nr}, {"Rok", h.Rok}, {"Mc", h.Mc}, {"NrR", h.NrR},
                 {"Dwy", h.Dwy}};
    // Two columns ignore the header: UZ takes the current user, not h.UZ, and Rozl is written as
    // 0.
    r << Row{{"IDk", h.IDk},
             {"Alias", h.Alias},
             {"NIP", h.NIP},
             {"NIPx", h.NIPx},
             {"Nazw", h.Nazw},
             {"Nazw2", h.Nazw2},
             {"Kodp", h.KodP},
             {"Mias", h.Mias},
             {"Ulic", h.Ulic},
             {"Fak", h.Fak},
             {"Dfa", h.Dfa},
             {"Tpl", h.Tpl},
             {"DKursD", h.DKursD},
             {"NB", h.NB == "B" ? "B" : "N"},
             {"N2", RoundTo(2, h.N2)},
             {"V2", RoundTo(2, h.V2)},
             {"N1", RoundTo(2, h.N1)},
             {"V1", RoundTo(2, h.V1)},
             {"N0", RoundTo(2, h.N0)},
             {"N3", RoundTo(2, h.N3)},
             {"V3", RoundTo(2, h.V3)},
             {"NVAT3", h.NVAT3},
             {"VAT3", h.VAT3},
             {"Wart", RoundTo(2, h.Wart)},
             {"Wal", h.Wal},
             {"Kurs", RoundTo(4, h.Kurs)},
             {"przel", RateUnits(h.przel)},
             {"Dkurs", h.Dkurs},
             {"Clo", RoundTo(2, h.Clo)},
             {"Rozl", 0.0},
             {"KI", QString::number(h.KI < 0 || h.KI > 2 ? 2 : h.KI)},
             {"RejZZ", h.RejZZ},
             {"Defn", h.Defn},
             {"kosz", h.Kosz},
             {"KursD", RoundTo(1, h.KursD)},
             {"Notk", h.Notk},
             {"UZ", CurrentUserAlias},
             {"LOK", h.LOK}};
    // Leaving these two out lets a save of the header keep the paid amount and date that the
    // payment functions maintain, instead of overwriting them with the values read when the editor
    // opened.
    if (withPaid) r << Row{{"Zap", RoundTo(2, h.Zap)}, {"Dpl", h.Dpl}};
    return r;
}

}  // namespace trovela
