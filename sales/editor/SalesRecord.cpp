/*
 * Converts sales documents between their stored columns and the structures the editor works on,
 * and writes the draft header. Reading goes from a query row or a map of kept values through one
 * shared template into a header or a line; writing goes back through SalesHeaderRow and
 * SalesLineRow, which round and normalise. The packed text columns WSK and Inf each have a maker
 * and a reader that must agree on positions or tags. WriteDraftHeader relies on the header column
 * table and on what the caller remembers of the previous write, so that a repeated write sends
 * just the columns that differ.
 */
#include "sales/editor/SalesRecord.h"

#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Texts.h"
#include "core/HomeCurrency.h"
#include "core/Values.h"

namespace trovela {

// ---- WSK -----------------------------------------------------------------------------------

QString MakeWsk(const TDocFlags& f, const QString& kind, bool atSave) {
    // Positions count from 1 and start as 'N'; 1, 2, 14, 15 and, at save, 16 keep it because
    // nothing below sets them. With only printDiscount and wdt on and no marker, a draft gets
    // "NNNNNNNTNNNNNNN".
    QString w(atSave ? 16 : 15, QChar('N'));
    auto set = [&](int pos, bool on) { w[pos - 1] = on ? QChar('T') : QChar('N'); };
    set(3, f.serviceWithoutQuantities);
    set(4, f.hideVat);
    set(5, !f.printDiscount);
    // Position 6 holds a character, not a T/N switch. A null or blank marker is stored as 'N',
    // which ReadWsk turns back into a null one, so 'N' itself cannot serve as a marker.
    w[5] = f.sourceMarker.isNull() || f.sourceMarker == ' ' ? QChar('N') : f.sourceMarker;
    set(7, f.transferForm);
    set(8, f.wdt);
    set(9, f.hideRate);
    set(10, f.showPln);
    set(11, atSave && kind == "PRO" && f.proformaHidePayment);
    set(12, f.vatSettlementText);
    set(13, f.outsideEu);
    return w;
}

TDocFlags ReadWsk(const QString& wsk) {
    // Positions past the end read as 'N', so a short or empty string is accepted and leaves those
    // switches at their 'N' meaning.
    auto at = [&](int pos) { return pos <= wsk.size() ? wsk[pos - 1] : QChar('N'); };
    TDocFlags f;
    f.serviceWithoutQuantities = at(3) == 'T';
    f.hideVat = at(4) == 'T';
    // Stored inverted: 'T' means the discount is not printed. An empty WSK therefore gives
    // printDiscount = true, while the other switches come out false.
    f.printDiscount = at(5) != 'T';
    f.sourceMarker = at(6) == 'N' ? QChar() : at(6);
    f.transferForm = at(7) == 'T';
    f.wdt = at(8) == 'T';
    f.hideRate = at(9) == 'T';
    f.showPln = at(10) == 'T';
    // MakeWsk sets this position only when saving a "PRO", so a string made for a draft reads back
    // as false even if the option was on.
    f.proformaHidePayment = at(11) == 'T';
    f.vatSettlementText = at(12) == 'T';
    f.outsideEu = at(13) == 'T';
    return f;
}

// ---- Inf -----------------------------------------------------------------------------------

QString MakeInf(const TDocOptions& o, const QString& kind, int language) {
    // "VRR" stores R as 1 whatever idKind holds; reading such a document back gives idKind 1.
    const bool vrr = kind == "VRR";
    QString s = MakeTag(QString::number(vrr ? 1 : o.idKind), "R") + MakeTag(o.mail, "EM");
    // The farmer's data is stored for "VRR" alone; on another kind, values left in these options
    // are dropped. The aRRminus tag is a constant that ReadInf does not bring back as an option.
    if (vrr)
        s += MakeTag(o.farmerBank, "nazwb") + MakeTag(o.farmerAccount, "nrb") +
             MakeTag("T", "aRRminus") + MakeTag(o.farmerIdCard, "dow") +
             MakeTag(o.farmerIdDate, "dn") + MakeTag(o.farmerIdIssuer, "prz") +
             MakeTag(o.farmerPurchaseDates, "dz");
    s += MakeTag(o.hiddenNote, "NW");
    // The kind is checked as well as the option, so a switch left on from a pro-forma does not
    // reach the Inf of another kind.
    if (o.proformaHidePayment && kind == "PRO") s += MakeTag("T", "UKRTP");
    if (vrr && o.promotionFund) s += MakeTag("T", "FUND");
    // Written as "N" too, unlike the flags around it, which are left out when off. ReadInf takes
    // "N" and a missing tag alike as false.
    if (vrr) s += MakeTag(o.roundToZloty ? "T" : "N", "FUND1Z");
    if (vrr && o.contractOver14) s += MakeTag("T", "RR14");
    // Needs a second language to be chosen: with language 0 the switch is not stored and reads
    // back as off.
    if (o.twoLanguages && language != 0) s += MakeTag("T", "J2");
    if (o.sumQuantities) s += MakeTag("T", "SI");
    if (o.daysFromReceipt) s += MakeTag("T", "DOT");
    if (o.noDueDate) s += MakeTag("T", "NOTER");
    s += MakeTag(o.plnAccount, "KBPLN");
    s += MakeTag(o.unitText, "SZT");
    if ((kind == "VKO" || kind == "RKO") && !o.finalVariant.isEmpty())
        s += MakeTag(o.finalVariant, "ROZLK");
    return s;
}

TDocOptions ReadInf(const QString& inf) {
    TDocOptions o;
    // Only an exact "T" turns an option on; a missing tag, "N" or other text leaves it off.
    auto flag = [&](const char* tag) { return GetTagValue(inf, tag) == "T"; };
    bool ok = false;
    const int r = GetTagValue(inf, "R").toInt(&ok);
    // Accepts 0, 1 and 2; a missing tag, a text that is no number or a value such as 5 falls back
    // to 0.
    o.idKind = ok && r >= 0 && r <= 2 ? r : 0;
    o.mail = GetTagValue(inf, "EM");
    o.farmerBank = GetTagValue(inf, "nazwb");
    o.farmerAccount = GetTagValue(inf, "nrb");
    o.farmerIdCard = GetTagValue(inf, "dow");
    o.farmerIdDate = GetTagValue(inf, "dn");
    o.farmerIdIssuer = GetTagValue(inf, "prz");
    o.farmerPurchaseDates = GetTagValue(inf, "dz");
    o.hiddenNote = GetTagValue(inf, "NW");
    o.proformaHidePayment = flag("UKRTP");
    o.promotionFund = flag("FUND");
    o.roundToZloty = flag("FUND1Z");
    o.contractOver14 = flag("RR14");
    o.twoLanguages = flag("J2");
    o.sumQuantities = flag("SI");
    o.daysFromReceipt = flag("DOT");
    o.noDueDate = flag("NOTER");
    o.plnAccount = GetTagValue(inf, "KBPLN");
    o.unitText = GetTagValue(inf, "SZT");
    // An empty unit text does not survive a round trip: it comes back as this default, also for
    // documents whose Inf lacks the tag.
    if (o.unitText.isEmpty()) o.unitText = "1 szt";
    o.finalVariant = GetTagValue(inf, "ROZLK");
    return o;
}

// ---- the records ---------------------------------------------------------------------------

QString SalesHeaderTable(const QString& kind) {
    // Header table for reading and writing alike: a kind mapped to the wrong table would make
    // LoadSalesDocument look up the ID where the document is not stored.
    return kind == "BUF" || kind == "VRR" ? QStringLiteral("dok") : QStringLiteral("faktury");
}

// Puts back into an edited line what the edit must not change: its key and place, number, date,
// currency with rate and units, and the IDzr and ilzr pair. Goods, quantity, prices and VAT keep
// their edited values. A new field belongs here if editing must leave it alone.
void KeepLineIdentity(TSalesLine& edited, const TSalesLine& was) {
    edited.ID = was.ID;
    edited.Poz = was.Poz;
    edited.Alias = was.Alias;
    edited.Data = was.Data;
    edited.NrR = was.NrR;
    edited.Wal = was.Wal;
    edited.Kurs = was.Kurs;
    edited.przel = was.przel;
    edited.IDzr = was.IDzr;
    edited.ilzr = was.ilzr;
}

// Copies what was sold, not where the line belongs: the ID, the document links, Poz, Typ, NB,
// currency and the IDzr and ilzr pair of the target stay as they are, so the caller must set them.
// Quantity and the CN, CB and Cz prices are rounded here, while Cena and Waga pass unrounded until
// SalesLineRow.
void CopySourceLineGoods(TSalesLine& l, const TSalesLine& s) {
    l.TU = s.TU;
    l.Data = s.Data;
    l.Kod = s.Kod;
    l.Nazw = s.Nazw;
    l.Mag = s.Mag;
    l.JM = s.JM;
    l.il = RoundTo(3, s.il);
    l.CN = RoundTo(2, s.CN);
    l.CB = RoundTo(2, s.CB);
    l.NVat = s.NVat;
    l.Vat = s.Vat;
    l.stVAT = s.stVAT;
    l.PrRab = s.PrRab;
    l.Cz = RoundTo(PurchasePriceDecimals, s.Cz);
    l.Cena = s.Cena;
    l.PKW = s.PKW;
    l.Kat = s.Kat;
    l.Gr = s.Gr;
    l.Waga = s.Waga;
    l.Op1 = s.Op1;
    l.Wa1 = s.Wa1;
}

// Quantity of the line that counts for stock: zero when KA is "0" or the kind's direction is
// negative, otherwise il less ilzr. With il 5 and ilzr 2 it is 3; the result is not held at zero,
// so il 2 and ilzr 5 give -3.
double LineStockQuantity(const TSalesLine& line) {
    if (line.KA == "0" || DocKindDirection(line.Typ) < 0) return 0;
    // Rounding both sides first makes them comparable at three places; the outer rounding removes
    // the binary residue of the subtraction, as in 0.3 - 0.1, which is slightly less than 0.2 in a
    // double.
    return RoundTo(3, RoundTo(3, line.il) - RoundTo(3, line.ilzr));
}

namespace {

// The header and the line read through one getter of column values: a data set's row, or the
// values kept in the edit journal.
template <class S, class F, class I>
TSalesHeader HeaderFrom(S s, F f, I i) {
    // Both sources share this list, so a column added here must exist in the table and in the kept
    // values. Being read does not make a column written: Defn, RejPar, Dpl, WWart and LOK, for
    // instance, are not in HeaderColumns.
    TSalesHeader h;
    h.ID = s("ID");
    h.Typ = s("Typ");
    h.IDk = s("IDk");
    h.AlOdb = s("AlOdb");
    h.Odb = s("Odb");
    h.BankN = s("BankN");
    h.Bank = s("Bank");
    h.BankS = s("BankS");
    h.Rej = s("Rej");
    h.Nr = i("Nr");
    h.Rok = s("Rok");
    h.Mc = s("Mc");
    h.NrR = s("NrR");
    h.Alias = s("Alias");
    h.Gr = s("Gr");
    h.NIPx = s("NIPx");
    h.NIP = s("NIP");
    h.Reg = s("Reg");
    h.Nazw = s("Nazw");
    h.Nazw2 = s("Nazw2");
    h.KodP = s("KodP");
    h.Mias = s("Mias");
    h.Ulic = s("Ulic");
    h.Mail = s("Mail");
    h.Kraj = s("Kraj");
    h.PrRab = f("PrRab");
    h.Rab = f("Rab");
    h.Cen = i("Cen");
    h.WarDo = s("WarDo");
    h.AdrDo = s("AdrDo");
    h.Dwy = s("Dwy");
    h.Dsp = s("Dsp");
    h.Tpl = s("Tpl");
    h.Dni = i("Dni");
    h.Fp = s("Fp");
    h.WSK = s("WSK");
    h.N0 = f("N0");
    h.N1 = f("N1");
    h.N2 = f("N2");
    h.N3 = f("N3");
    h.N4 = f("N4");
    h.V1 = f("V1");
    h.V2 = f("V2");
    h.V4 = f("V4");
    h.Wart = f("Wart");
    h.Zap = f("Zap");
    h.Koszt = f("Koszt");
    h.Przedp = f("Przedp");
    h.KoszVM = f("KoszVM");
    h.Drozl = s("Drozl");
    h.RejBOK = s("RejBOK");
    h.RejOF = s("RejOF");
    h.RejZS = s("RejZS");
    h.RejPRO = s("RejPRO");
    h.Notk = s("Notk");
    h.Zasob = s("Zasob");
    h.Dnext = s("Dnext");
    h.RejVKO = s("RejVKO");
    h.Inf = s("Inf");
    h.osWy = s("osWy");
    h.osOd = s("osOd");
    h.OW = s("OW");
    // Normalised on reading as well as on writing, so a stored value and the one about to be
    // written compare in the same form.
    h.Przel = RateUnits(f("Przel"));
    // Anything but "B", an empty value included, becomes "N", so later code meets just two price
    // bases in a loaded header.
    h.NB = s("NB") == "B" ? "B" : "N";
    h.Wal = s("Wal");
    h.Kurs = f("Kurs");
    h.Defni = i("Defni");
    h.Defn = s("Defn");
    h.RejPar = s("RejPar");
    h.Dpl = s("Dpl");
    h.WWart = f("WWart");
    h.LOK = i("LOK");
    h.UZ = s("UZ");
    h.Akt = s("Akt");
    h.Anul = s("Anul");
    h.Wers = i("Wers");
    return h;
}

// The names also serve as map keys, where case counts: the field Vat is read from "VAT", the
// spelling SalesLineRow writes. Unlike the header's, the line's NB is taken as stored.
template <class S, class F, class I>
TSalesLine LineFrom(S s, F f, I i) {
    TSalesLine l;
    l.ID = s("ID");
    l.IDf = s("IDf");
    l.IDwz = s("IDwz");
    l.IDpar = s("IDpar");
    l.NrR = s("NrR");
    l.Poz = i("Poz");
    l.Typ = s("Typ");
    l.PR = s("PR");
    l.TU = s("TU");
    l.Alias = s("Alias");
    l.Data = s("Data");
    l.Mag = s("Mag");
    l.Kod = s("Kod");
    l.Nazw = s("Nazw");
    l.JM = s("JM");
    l.il = f("il");
    l.CN = f("CN");
    l.CB = f("CB");
    l.NB = s("NB");
    l.PrRab = f("PrRab");
    l.Vat = f("VAT");
    l.NVat = s("NVat");
    l.stVAT = i("stVAT");
    l.Cena = f("Cena");
    l.Cz = f("Cz");
    l.PKW = s("PKW");
    l.Kat = s("Kat");
    l.Gr = s("Gr");
    l.Waga = f("Waga");
    l.Op1 = s("Op1");
    l.LOK = i("LOK");
    l.sn = s("sn");
    l.dwaz = s("dwaz");
    l.Wal = s("Wal");
    l.Kurs = f("Kurs");
    l.przel = RateUnits(f("przel"));
    l.UZ = s("UZ");
    l.KA = s("KA");
    l.Wa1 = s("Wa1");
    l.Op2 = s("Op2");
    l.Wa2 = s("Wa2");
    l.Akt = s("Akt");
    l.Anul = s("Anul");
    l.Wers = i("Wers");
    l.IDzr = s("IDzr");
    l.ilzr = f("ilzr");
    return l;
}

}  // namespace

// Reads the row the data set stands on and does not move it; the caller checks Eof first and
// advances itself.
TSalesHeader SalesHeaderFromRow(const TDataSet& ds) {
    return HeaderFrom([&](const char* c) { return ds.Str(c); },
                      [&](const char* c) { return ds.Float(c); },
                      [&](const char* c) { return int(ds.Int(c)); });
}
TSalesLine SalesLineFromRow(const TDataSet& ds) {
    return LineFrom([&](const char* c) { return ds.Str(c); },
                    [&](const char* c) { return ds.Float(c); },
                    [&](const char* c) { return int(ds.Int(c)); });
}
TSalesHeader SalesHeaderFromValues(const QVariantMap& v) {
    // A key missing from the map gives a null text or a zero rather than an error, so incomplete
    // values yield a partly empty header without notice.
    return HeaderFrom([&](const char* c) { return v.value(c).toString(); },
                      [&](const char* c) { return v.value(c).toDouble(); },
                      [&](const char* c) { return int(v.value(c).toLongLong()); });
}
TSalesLine SalesLineFromValues(const QVariantMap& v) {
    // Whole numbers pass through a 64-bit value and are then narrowed to int, as they are when
    // read from a data set.
    return LineFrom([&](const char* c) { return v.value(c).toString(); },
                    [&](const char* c) { return v.value(c).toDouble(); },
                    [&](const char* c) { return int(v.value(c).toLongLong()); });
}

// False has two meanings, a refused query or no such ID, and queryFailed tells them apart. The
// header is left untouched in both cases. Akt and Anul are not filtered, so drafts are found too.
bool LoadSalesHeader(const QString& table, const QString& id, TSalesHeader& header,
                     bool* queryFailed) {
    if (queryFailed) *queryFailed = false;
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT TOP 1 * FROM " + Tab(table) + " WHERE ID = ?", {id})) {
        if (queryFailed) *queryFailed = true;
        return false;
    }
    // Here queryFailed stays false: the query ran and the document does not exist.
    if (ds.Eof()) return false;
    header = SalesHeaderFromRow(ds);
    return true;
}

bool LoadSalesLines(const QString& docId, const QString& kind, QList<TSalesLine>& lines) {
    lines.clear();
    // A line may link to an invoice, a goods issue and a receipt at once, through separate
    // columns; the kind decides which of them is followed.
    const QString owner = kind == "WZ" ? "IDwz" : kind == "PAR" ? "IDpar" : "IDf";
    // The receipt and goods-issue links are empty in most lines: a closed range on the value is
    // looked up in their index where a plain equality would be planned as a read of every line.
    const QString where = owner == "IDf" ? "IDf = ?" : owner + " >= ? AND " + owner + " <= ?";
    // The order must match the placeholders: the ID once for IDf or twice for the range, then the
    // "T" for Anul. As SQL compares nulls, a line whose Anul is null is left out along with the
    // cancelled ones.
    QVariantList params{docId};
    if (owner != "IDf") params << docId;
    params << QString("T");
    TDataSet ds;
    if (!OpenQuery(ds,
                   "SELECT * FROM " + Tab("spec") + " WHERE " + where +
                       " AND Anul <> ? ORDER BY Poz, ID",
                   params))
        return false;
    for (; !ds.Eof(); ds.Next()) lines << SalesLineFromRow(ds);
    // The lines read before a failure are not the document's lines.
    if (ds.Failed()) {
        lines.clear();
        return false;
    }
    return true;
}

// The header must come first, since its own Typ picks the link column for the lines; the kind
// passed in chooses the table and stands in for an empty Typ. If the lines fail, the header is
// already filled, so on false the caller must not use doc.
bool LoadSalesDocument(const QString& id, const QString& kind, TSalesDocument& doc) {
    return LoadSalesHeader(SalesHeaderTable(kind), id, doc.header) &&
           LoadSalesLines(id, doc.header.Typ.isEmpty() ? kind : doc.header.Typ, doc.lines);
}

// ---- writing -------------------------------------------------------------------------------

namespace {

// The header columns the draft writer sets, in the order of the header table: each a field of
// the header as it is written (a text upper-cased or cut, an amount rounded, the rate's units
// made whole, the user of the session).
enum class HeaderPart { Always, Number, Paid };
// How a value is changed on its way to the database; the header in memory keeps the unchanged one.
enum class HeaderForm { Plain, Upper, First150, Round2, Round4, RateUnits, SessionUser };
// One of the three member pointers is set and tells the column's type. The exception is UZ, which
// has none and takes its value from the SessionUser form, so code must check the form before
// following text.
struct THeaderColumn {
    QString name;
    HeaderPart part = HeaderPart::Always;
    HeaderForm form = HeaderForm::Plain;
    QString TSalesHeader::*text = nullptr;
    int TSalesHeader::*whole = nullptr;
    double TSalesHeader::*real = nullptr;
};

THeaderColumn Text(const char* name, QString TSalesHeader::*field,
                   HeaderForm form = HeaderForm::Plain, HeaderPart part = HeaderPart::Always) {
    return {QString::fromLatin1(name), part, form, field, nullptr, nullptr};
}
THeaderColumn Whole(const char* name, int TSalesHeader::*field,
                    HeaderPart part = HeaderPart::Always) {
    return {QString::fromLatin1(name), part, HeaderForm::Plain, nullptr, field, nullptr};
}
THeaderColumn Real(const char* name, double TSalesHeader::*field,
                   HeaderForm form = HeaderForm::Plain, HeaderPart part = HeaderPart::Always) {
    return {QString::fromLatin1(name), part, form, nullptr, nullptr, field};
}

// The single list behind the row, the comparison and the draft writer. Its order matters:
// WriteDraftHeader matches remembered values to columns by position. A field missing here is never
// sent by the draft writer.
const QList<THeaderColumn>& HeaderColumns() {
    using H = TSalesHeader;
    constexpr HeaderForm plain = HeaderForm::Plain, round2 = HeaderForm::Round2;
    constexpr HeaderPart number = HeaderPart::Number;
    // Built once, on first use, and shared by later calls, since the header is rewritten often
    // during editing.
    static const QList<THeaderColumn> columns = {
        Text("Typ", &H::Typ),
        Text("IDk", &H::IDk),
        Text("AlOdb", &H::AlOdb),
        Text("Odb", &H::Odb),
        Text("BankN", &H::BankN),
        Text("Bank", &H::Bank),
        Text("BankS", &H::BankS),
        Text("Rej", &H::Rej, plain, number),
        Whole("Nr", &H::Nr, number),
        Text("Rok", &H::Rok, plain, number),
        Text("Mc", &H::Mc, plain, number),
        Text("NrR", &H::NrR, plain, number),
        Text("Alias", &H::Alias),
        Text("Gr", &H::Gr),
        Text("NIPx", &H::NIPx, HeaderForm::Upper),
        Text("NIP", &H::NIP),
        Text("Reg", &H::Reg),
        Text("Nazw", &H::Nazw),
        Text("Nazw2", &H::Nazw2),
        Text("KodP", &H::KodP),
        Text("Mias", &H::Mias),
        Text("Ulic", &H::Ulic),
        Text("Mail", &H::Mail),
        Text("Kraj", &H::Kraj),
        Real("PrRab", &H::PrRab, round2),
        Real("Rab", &H::Rab, round2),
        Whole("Cen", &H::Cen),
        Text("WarDo", &H::WarDo),
        Text("AdrDo", &H::AdrDo, HeaderForm::First150),
        Text("Dwy", &H::Dwy),
        Text("Dsp", &H::Dsp),
        Text("Tpl", &H::Tpl),
        Whole("Dni", &H::Dni),
        Text("Fp", &H::Fp),
        Text("WSK", &H::WSK),
        Real("N0", &H::N0),
        Real("N1", &H::N1),
        Real("N2", &H::N2),
        Real("N3", &H::N3),
        Real("N4", &H::N4),
        Real("V1", &H::V1),
        Real("V2", &H::V2),
        Real("V4", &H::V4),
        Real("Wart", &H::Wart, round2),
        Real("Zap", &H::Zap, round2, HeaderPart::Paid),
        Real("Koszt", &H::Koszt, round2),
        Real("Przedp", &H::Przedp, round2),
        Real("KoszVM", &H::KoszVM, round2),
        Text("Drozl", &H::Drozl),
        Text("RejBOK", &H::RejBOK),
        Text("RejOF", &H::RejOF),
        Text("RejZS", &H::RejZS),
        Text("RejPRO", &H::RejPRO),
        Text("Notk", &H::Notk),
        Text("Zasob", &H::Zasob),
        Text("Dnext", &H::Dnext),
        Text("RejVKO", &H::RejVKO),
        Text("Inf", &H::Inf),
        Text("osWy", &H::osWy),
        Text("osOd", &H::osOd),
        Text("OW", &H::OW),
        Real("Przel", &H::Przel, HeaderForm::RateUnits),
        Text("NB", &H::NB),
        Text("Wal", &H::Wal),
        Real("Kurs", &H::Kurs, HeaderForm::Round4),
        Whole("Defni", &H::Defni),
        Text("UZ", nullptr, HeaderForm::SessionUser)};
    return columns;
}

// Skipped columns shift the positions of those after them: without the number columns Alias is at
// index 7, with them at 12. Remembered values are therefore usable only with the same two
// switches.
bool Writes(const THeaderColumn& c, bool withNumber, bool withPaid) {
    return c.part == HeaderPart::Always || (c.part == HeaderPart::Number && withNumber) ||
           (c.part == HeaderPart::Paid && withPaid);
}

QString TextOf(const THeaderColumn& c, const TSalesHeader& h, const QString& user) {
    switch (c.form) {
        case HeaderForm::Upper: return (h.*c.text).toUpper();
        case HeaderForm::First150: return (h.*c.text).left(150);
        // Must not reach the default branch, because the column's text pointer is null.
        case HeaderForm::SessionUser: return user;
        default: return h.*c.text;
    }
}
double RealOf(const THeaderColumn& c, const TSalesHeader& h) {
    switch (c.form) {
        case HeaderForm::Round2: return RoundTo(2, h.*c.real);
        case HeaderForm::Round4: return RoundTo(4, h.*c.real);
        default: return h.*c.real;
    }
}

// The column's value as written: a text, a whole number or an amount.
QVariant ValueOf(const THeaderColumn& c, const TSalesHeader& h, const QString& user) {
    if (c.whole) return h.*c.whole;
    // Checked before the plain amount, since this column has its real pointer set too and RealOf
    // would return it without making the units whole.
    if (c.form == HeaderForm::RateUnits) return RateUnits(h.*c.real);
    if (c.real) return RealOf(c, h);
    return TextOf(c, h, user);
}

// Whether the column's value written for `a` is the one for `b`, as the stored values compare
// (a null text is not an empty one), without making either value.
bool SameValue(const THeaderColumn& c, const TSalesHeader& a, const QString& userA,
               const TSalesHeader& b, const QString& userB) {
    if (c.whole) return a.*c.whole == b.*c.whole;
    if (c.form == HeaderForm::RateUnits) return RateUnits(a.*c.real) == RateUnits(b.*c.real);
    if (c.real) return RealOf(c, a) == RealOf(c, b);
    // Most columns end here and compare by reference, without copying a text.
    if (c.form == HeaderForm::Plain) {
        const QString &x = a.*c.text, &y = b.*c.text;
        return x.isNull() == y.isNull() && x == y;
    }
    // The other forms compare as written: a change of AdrDo beyond its 150th character, or of
    // letter case in NIPx, counts as no change. UZ differs once another user is logged in.
    const QString x = TextOf(c, a, userA), y = TextOf(c, b, userB);
    return x.isNull() == y.isNull() && x == y;
}

}  // namespace

// The ID is not in the row; callers pass it as the key or add it themselves. UZ is the current
// user, not the one held in the header.
Row SalesHeaderRow(const TSalesHeader& h, bool withNumber, bool withPaid) {
    Row r;
    r.reserve(HeaderColumns().size());
    for (const THeaderColumn& c : HeaderColumns())
        if (Writes(c, withNumber, withPaid)) r << std::pair{c.name, ValueOf(c, h, CurrentUserAlias)};
    return r;
}

// The whole line with its ID, ready to be stored. An empty Mag becomes "1" and an empty UZ the
// current user, though a UZ already present is kept, unlike in the header. Amounts are rounded on
// the way out only, so the line in memory may hold more decimals than the stored one.
Row SalesLineRow(const TSalesLine& l) {
    return Row{{QStringLiteral("ID"), l.ID},
               {QStringLiteral("IDf"), l.IDf},
               {QStringLiteral("IDwz"), l.IDwz},
               {QStringLiteral("IDpar"), l.IDpar},
               {QStringLiteral("NrR"), l.NrR},
               {QStringLiteral("Poz"), l.Poz},
               {QStringLiteral("Typ"), l.Typ},
               {QStringLiteral("PR"), l.PR},
               {QStringLiteral("TU"), l.TU},
               {QStringLiteral("Alias"), l.Alias},
               {QStringLiteral("Data"), l.Data},
               {QStringLiteral("Mag"), l.Mag.isEmpty() ? QString("1") : l.Mag},
               {QStringLiteral("Kod"), l.Kod},
               {QStringLiteral("Nazw"), l.Nazw},
               {QStringLiteral("JM"), l.JM},
               {QStringLiteral("il"), RoundTo(3, l.il)},
               {QStringLiteral("CN"), RoundTo(SalePriceDecimals, l.CN)},
               {QStringLiteral("CB"), RoundTo(SalePriceDecimals, l.CB)},
               {QStringLiteral("NB"), l.NB},
               {QStringLiteral("PrRab"), RoundTo(2, l.PrRab)},
               {QStringLiteral("VAT"), l.Vat},
               {QStringLiteral("NVat"), l.NVat},
               {QStringLiteral("stVAT"), l.stVAT},
               {QStringLiteral("Cena"), RoundTo(SalePriceDecimals, l.Cena)},
               {QStringLiteral("Cz"), RoundTo(PurchasePriceDecimals, l.Cz)},
               {QStringLiteral("PKW"), l.PKW},
               {QStringLiteral("Kat"), l.Kat},
               {QStringLiteral("Gr"), l.Gr},
               {QStringLiteral("Waga"), RoundTo(3, l.Waga)},
               {QStringLiteral("Op1"), l.Op1},
               {QStringLiteral("LOK"), l.LOK},
               {QStringLiteral("sn"), l.sn},
               {QStringLiteral("dwaz"), l.dwaz},
               {QStringLiteral("Wal"), l.Wal},
               {QStringLiteral("Kurs"), RoundTo(4, l.Kurs)},
               {QStringLiteral("przel"), RateUnits(l.przel)},
               {QStringLiteral("UZ"), l.UZ.isEmpty() ? CurrentUserAlias : l.UZ},
               {QStringLiteral("KA"), l.KA},
               {QStringLiteral("Wa1"), l.Wa1},
               {QStringLiteral("Op2"), l.Op2},
               {QStringLiteral("Wa2"), l.Wa2},
               {QStringLiteral("Akt"), l.Akt},
               {QStringLiteral("Anul"), l.Anul},
               {QStringLiteral("Wers"), l.Wers},
               {QStringLiteral("IDzr"), l.IDzr},
               {QStringLiteral("ilzr"), RoundTo(3, l.ilzr)}};
}

// Tries the short way first, sending the differences from the remembered write, and falls back to
// a comparison with the stored row, then to an insert. The caller keeps `written` between calls
// and should pass the same object for the same draft; a null pointer means the long way each time.
bool WriteDraftHeader(const QString& table, const TSalesHeader& h, bool withNumber, bool withPaid,
                      TWrittenDraftHeader* written) {
    // Each line writes the draft header again: only its changed columns (the totals, mostly),
    // found by the header's fields; the values are made of those alone.
    if (written && written->id == h.ID && written->rollbacks == RollbacksSoFar() &&
        written->header && written->withNumber == withNumber && written->withPaid == withPaid) {
        // The old and new values run in parallel, and `at` holds the position of each in
        // written->values, so that the memory can be updated afterwards.
        Row before, now;
        QList<qsizetype> at;
        qsizetype i = 0;
        bool sameColumns = true;
        for (const THeaderColumn& c : HeaderColumns()) {
            if (!Writes(c, withNumber, withPaid)) continue;
            // The remembered row must have the same columns in the same places; otherwise the
            // differences would be taken from the wrong values, so the short way is given up.
            if (i >= written->values.size() || written->values[i].first != c.name) {
                sameColumns = false;
                break;
            }
            if (!SameValue(c, *written->header, written->user, h, CurrentUserAlias)) {
                before << written->values[i];
                now << std::pair{c.name, ValueOf(c, h, CurrentUserAlias)};
                at << i;
            }
            ++i;
        }
        if (sameColumns && i == written->values.size()) {
            // Receives the remembered values beside the new ones. Only a result of 1 counts as
            // written; 0 falls through to the long way, and a negative one is a failure.
            const int done = UpdateDraftColumnsSince(table, before, now, h.ID);
            if (done < 0) {
                *written = {};
                return false;
            }
            if (done == 1) {
                // The memory must follow each successful write, header and user included;
                // otherwise the next call would compare with values no longer stored.
                for (qsizetype k = 0; k < at.size(); ++k) written->values[at[k]] = now[k];
                written->header = h;
                written->user = CurrentUserAlias;
                return true;
            }
        }
    }
    Row r = SalesHeaderRow(h, withNumber, withPaid);
    // Forgotten before the write, so that a failure below leaves nothing for the next call to rely
    // on.
    if (written) *written = {};
    // The read of the stored columns tells whether the header is there; one not found is written
    // whole.
    const int there = UpdateChangedColumns(table, r, h.ID);
    if (there < 0) return false;
    if (there == 0) {
        // Works on a copy: r must stay without the ID and the three extra columns, because its
        // positions have to match HeaderColumns when it is remembered below. Akt "$" and Anul "T"
        // are set only at the insert, so later updates do not touch them.
        Row whole = r;
        whole.prepend({"ID", h.ID});
        whole << Row{{"Akt", QString("$")}, {"Anul", QString("T")}, {"Wers", 0}};
        if (InsertRow(table, whole) != 1) return false;
    }
    // The rollback count is taken after the write. If it has grown by the next call, this write
    // may have been undone, and the long way is used.
    if (written) *written = {h.ID, r, RollbacksSoFar(), h, withNumber, withPaid, CurrentUserAlias};
    return true;
}

}  // namespace trovela
