/*
 * Carries a quick sale from goods look-up to a saved document. FindQuickGoods finds a card,
 * QuickLinePrice prices it, CheckQuickLine validates the entry and MakeQuickLine turns it into a
 * TSalesLine. CheckQuickSave then asks its questions and settles the number, and SaveQuickSale
 * reads the stored lines back, builds the header from them and hands both to SaveSalesDocument.
 * The lines must therefore be in the database under the document's ID before the save. Document
 * kinds pass through QuickKind in most steps, so an unknown kind is treated as "VAT".
 */
#include "sales/quick/QuickSale.h"

#include <QRegularExpression>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/Texts.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/SqlRowModel.h"
#include "sales/editor/LineRules.h"
#include "sales/editor/SalesSave.h"
#include "shell/Startup.h"
#include "shell/Tdane.h"

namespace trovela {

// ---- the kinds -------------------------------------------------------------------------------

QString QuickKind(const QString& kind) {
    static const QStringList kinds{"PAR", "RAC", "VAT", "VMP", "RMA", "PRO"};
    return kinds.contains(kind) ? kind : QString("VAT");
}

QString QuickKindTitle(const QString& kind) {
    const QString k = QuickKind(kind);
    if (k == "PAR") return "Paragon";
    if (k == "RAC") return "Rachunek";
    if (k == "VMP") return "Faktura VAT MP";
    if (k == "RMA") return "Faktura VAT Marża";
    if (k == "PRO") return "Faktura Pro-Forma";
    return "Faktura VAT";
}

// VAT and VMP share the register "FV"; the other kinds have one of their own.
QString QuickDefaultRegister(const QString& kind) {
    const QString k = QuickKind(kind);
    if (k == "PAR") return "PA";
    if (k == "RAC") return "RA";
    if (k == "RMA") return "FM";
    if (k == "PRO") return "PRO";
    return "FV";
}

// VMP and PRO count as net here, together with VAT.
bool QuickKindIsGross(const QString& kind) {
    const QString k = QuickKind(kind);
    return k == "PAR" || k == "RAC" || k == "RMA";
}

// ---- goods look-up ---------------------------------------------------------------------------

namespace {

TQuickGoods QuickGoodsFromRow(const TDataSet& ds) {
    TQuickGoods g;
    // Assigns the TEntryGoods part of g in one go; ID and Rez belong to the derived type and are
    // filled separately.
    static_cast<TEntryGoods&>(g) = EntryGoodsFromRow(ds);
    g.ID = ds.Str("ID");
    g.Rez = RoundTo(3, ds.Float("Rez"));
    return g;
}

}  // namespace

// Tries a list of searches from exact to loose and takes the first row found. False alone means no
// match or blank text; failed tells a database error apart from these. goods is left untouched
// unless the result is true.
bool FindQuickGoods(const QString& by, const QString& text, const QString& warehouse,
                    TQuickGoods& goods, bool* failed) {
    if (failed) *failed = false;
    // A name loses its trailing white space only, so leading blanks take part in the search; a
    // code is trimmed on both sides.
    const QString t =
        by == "n" ? QString(text).remove(QRegularExpression("\\s+$")) : text.trimmed();
    if (t.isEmpty()) return false;
    const QString columns =
        "ID, Kod, Nazw, JM, NVat, TU, Pkw, Kat, Gr, lokm, Mag, Vat, Cz, CzB, STAN, Rez, Waga, "
        "WagaB, CN1, CN2, CN3, CN4, CB1, CB2, CB3, CB4";
    QString filter = " AND Anul <> ?";
    // These values are appended after those of each step, which matches the filter standing after
    // s.where in the SQL.
    QVariantList tail{QString("T")};
    if (!warehouse.isEmpty()) {
        filter += " AND Mag = ?";
        tail << warehouse;
    }
    struct Step {
        QString where;
        QVariantList values;
    };
    QList<Step> steps;
    if (by == "k") {
        // The first bar code of several as a range of the index: from "code;" up to "code<"
        // (the character after ";"), which every engine seeks, where a LIKE may read the table.
        const QString e = EscapeLikeText(t);
        // Order gives priority: a card whose Kod equals the text wins over one that has it as a
        // bar code. For "123", a KK of "123;456" is found by the third step, since it lies between
        // "123;" and "123<". The last step uses the escaped text, so wildcard characters in it are
        // matched literally.
        steps = {{"Kod = ?", {t}},
                 // Written as a range: many cards carry no bar code, and statistics that say so
                 // must not turn the seek of one into a read of the table.
                 {"KK >= ? AND KK <= ?", {t, t}},
                 {"KK >= ? AND KK < ?", {t + ";", t + "<"}},
                 // A later bar code of several: read only when no seek found the code.
                 {"(KK LIKE ? ESCAPE '!' OR KK LIKE ? ESCAPE '!')",
                  {"%;" + e, "%;" + e + ";%"}}};
    } else {
        // An exact name is tried first; otherwise a longer name sharing the same beginning could
        // be picked instead.
        QVariantList p;
        const QString starts = StartsWithCI("Nazw", t, p);
        steps = {{"Nazw = ?", {t}}, {starts, p}};
    }
    for (const Step& s : steps) {
        TDataSet ds;
        QVariantList params = s.values;
        params << tail;
        // The ORDER BY makes TOP 1 repeatable when several cards match: the lowest name, then ID,
        // for a name search and the lowest ID for a code.
        if (!OpenQuery(ds,
                       "SELECT TOP 1 " + columns + " FROM " + Tab("towary") + " WHERE " + s.where +
                           filter + (by == "n" ? " ORDER BY Nazw, ID" : " ORDER BY ID"),
                       params)) {
            if (failed) *failed = true;
            return false;
        }
        if (!ds.Eof()) {
            goods = QuickGoodsFromRow(ds);
            return true;
        }
    }
    return false;
}

// ---- the price of a quick line ---------------------------------------------------------------

TQuickPrice QuickLinePrice(const TEntryGoods& g, const TQuickPriceQuery& q) {
    TQuickPrice out;
    // A level outside 0 to 3 falls back to the first price, which also keeps the array index in
    // range.
    const int level = q.level >= 0 && q.level <= 3 ? q.level : 0;
    double ec = RoundTo(SalePriceDecimals, q.basis == "B" ? g.CB[level] : g.CN[level]);
    // With a discount the price is first cut to 2 places; without one it keeps SalePriceDecimals.
    // A discount that rounds to 0.00 counts as none.
    if (RoundTo(2, q.discount) != 0) ec = ApplyDiscount2(RoundTo(2, ec), q.discount);
    // The price lists have one price here: c1 (the level of ClientListPrice that reads it).
    const TListPrice lp = ClientListPrice(q.priceList, q.buyerAlias, 0, q.basis, g.Vat,
                                          RoundTo(SalePriceDecimals, ec));
    out.price = lp.price;
    out.hint = ListPriceHint(lp, q.buyerAlias);
    return out;
}

// Tests the kind as given. QuickKind would turn a kind starting with "EX" into "VAT" and the 0%
// label would be lost.
QString QuickVatLabel(const QString& kind, const QString& cardLabel) {
    return kind.startsWith("EX") ? QString("0%") : cardLabel;
}

// ---- a quick line ----------------------------------------------------------------------------

TQuickLineCheck CheckQuickLine(TQuickEntry& e, const TQuickLineSettings& s) {
    // The first rule broken ends the check, so the order of the tests is the order in which the
    // user meets the notices. An empty result at the end means the line may be added.
    auto stop = [](const QString& notice, QuickFocus focus) {
        return TQuickLineCheck{notice, focus};
    };
    if (s.minMargin > 0) {
        // The cost is taken on the same basis as the price, gross or net. With a minimum margin of
        // 20 and a cost of 50 the least price is 60.00, and exactly 60.00 passes.
        const double least =
            RoundTo(2, (s.minMargin / 100 + 1) * (s.basis == "B" ? e.costGross : e.cost));
        if (RoundTo(2, e.price) < least)
            return stop("Nie można sprzedać poniżej marży minimalnej, minimum to " +
                            FormatAmount(least),
                        QuickFocus::None);
    }
    if (e.name.trimmed().isEmpty())
        return stop("Należy wprowadzić nazwę towaru / usługi", QuickFocus::NameOrCode);
    // Written into the entry itself, so the caller gets the default label too. The VAT stop
    // further down is reached only when VatLabelBasic is empty as well.
    if (e.vatLabel.isEmpty()) e.vatLabel = VatLabelBasic;
    if (e.quantity <= 0) return stop("Należy wprowadzić ilość", QuickFocus::Quantity);
    if (e.unit.isEmpty()) return stop("Należy wprowadzić Jednostki Miary", QuickFocus::Unit);
    if (e.price <= 0) return stop("Należy wprowadzić cenę", QuickFocus::Price);
    if (e.vatLabel.isEmpty()) return stop("Należy wprowadzić Stawkę VAT", QuickFocus::Vat);
    // A stock of -1 or less turns this test off, as does a service or either of the two stock
    // settings being off. Selling exactly the whole stock is allowed.
    if (e.stock > -1 && e.isGoods && s.stockKept && s.noNegativeStock &&
        RoundTo(3, e.quantity) > e.stock)
        return stop("Brak takiej ilości towaru na magazynie\r\rDostępne jest tylko " +
                        FormatQuantity(e.stock),
                    QuickFocus::None);
    return {};
}

TSalesLine MakeQuickLine(const TQuickEntry& e, const TQuickLineContext& c) {
    TSalesLine l;
    l.NrR = c.nrR;
    l.PR = "R";
    // A line without a code has no card behind it and is entered as a service.
    l.TU = e.code.trimmed().isEmpty() ? "U" : "T";
    l.Alias = c.buyerAlias;
    l.Data = c.saleDate.toString("yyyyMMdd");
    // Without several warehouses, or with none given, the line goes to warehouse "1".
    l.Mag = MultiWarehouse == "T" && !e.warehouse.isEmpty() ? e.warehouse : QString("1");
    l.Kod = e.code.trimmed();
    l.Nazw = e.name;
    l.JM = e.unit;
    l.il = RoundTo(3, e.quantity);
    l.NB = c.basis;
    // The typed price belongs to the document's basis and is kept as entered; the other one is
    // derived from it. On a net basis, 100 with 23% VAT gives a CN of 100 and a CB of 123.
    if (c.basis == "B") {
        l.CB = RoundTo(SalePriceDecimals, e.price);
        l.CN = NetFromGrossSale(l.CB, c.vatRate);
    } else {
        l.CN = RoundTo(SalePriceDecimals, e.price);
        l.CB = GrossFromNetSale(l.CN, c.vatRate);
    }
    l.PrRab = RoundTo(2, c.discount);
    l.Vat = c.vatRate;
    l.NVat = e.vatLabel;
    l.stVAT = c.vatClass;
    // Needs CB or CN and PrRab already set, so it has to stay below them.
    l.Cena = PriceFromMargin(c.basis == "B" ? l.CB : l.CN, l.PrRab);
    l.Cz = RoundTo(2, e.cost);
    l.PKW = e.pkw;
    l.Kat = e.catalogueNo;
    l.Gr = e.group;
    l.Wa2 = e.location;
    // Quick lines are in the home currency, hence a rate and a multiplier of 1. QuickSalesHeader
    // sets the same on the document.
    l.Wal = DomesticCurrency;
    l.Kurs = 1;
    l.przel = 1;
    return l;
}

// ---- the header ------------------------------------------------------------------------------

TSalesHeader QuickSalesHeader(const TQuickHeader& q, const QList<TSalesLine>& lines) {
    TSalesHeader h;
    const QString kind = QuickKind(q.kind);
    const bool receipt = kind == "PAR";
    h.ID = q.docId;
    h.Typ = kind;
    h.IDk = q.clientId;
    h.BankN = q.bankAccount;
    h.Bank = GetTagValue(q.bankTagged, "B");
    h.BankS = GetTagValue(q.bankTagged, "S");
    h.Rej = q.rej;
    h.Nr = q.nr;
    h.Rok = q.year;
    h.Mc = q.month;
    h.NrR = q.nrR;
    h.Alias = q.alias;
    // Applied to h.Alias alone: the address text below is built from q.alias, so "PARAGON" does
    // not show up there.
    if (receipt && h.Alias.trimmed().isEmpty()) h.Alias = "PARAGON";
    h.Gr = q.group;
    // A receipt leaves the buyer's columns empty; what was typed about the buyer survives in
    // AdrDo, one part per line.
    if (!receipt) {
        h.NIP = q.nip;
        h.NIPx = q.nipx;
        h.Nazw = q.name;
        h.KodP = q.kodP;
        h.Mias = q.mias;
        h.Ulic = q.ulic;
        h.Mail = q.mail;
        h.Kraj = q.country;
        h.Notk = q.note;
    }
    h.PrRab = RoundTo(2, q.discount);
    h.Rab = RoundTo(2, q.discount);
    h.Cen = q.level;
    h.Reg = q.reg;
    if (receipt) {
        h.AdrDo = QStringList{q.alias, q.name, q.kodP + " " + q.mias, q.ulic}.join("\n");
    } else {
        // The delivery address is cut to its first 150 characters.
        h.AdrDo = q.deliveryAddress.left(150);
    }
    h.Dwy = q.issueDate.toString("yyyyMMdd");
    h.Dsp = q.saleDate.toString("yyyyMMdd");
    h.Tpl = q.dueDate.toString("yyyyMMdd");
    h.Dni = q.days;
    h.Fp = q.paymentForm;
    TDocFlags f;
    f.printDiscount = q.printDiscount;
    f.transferForm = q.transferForm;
    h.WSK = MakeWsk(f, kind, false);
    const TSalesTotals t = ComputeSalesTotals(lines, q.basis, kind);
    ApplyTotalsToHeader(t, {}, h);
    // Has to come after ApplyTotalsToHeader, so that a pro forma ends with no cost whatever the
    // totals bring.
    if (kind == "PRO") h.Koszt = 0;
    // The amount kept, not the amount handed over: 100.00 received with 12.50 change gives 87.50.
    h.Zap = RoundTo(2, RoundTo(2, q.received) - RoundTo(2, q.change));
    h.Zasob = q.resource;
    h.Inf = MakeTag(QString::number(q.idKind), "R") + MakeTag(q.mail, "EM");
    h.osOd = q.receiver;
    h.osWy = q.signer;
    h.NB = q.basis;
    h.Wal = DomesticCurrency;
    h.Kurs = 1;
    h.Przel = 1;
    h.LOK = LocationNumber;
    h.UZ = CurrentUserAlias;
    return h;
}

// Both amounts are rounded before they are compared, so a difference below a grosz can't produce
// change. Paying too little gives 0, not a negative amount: 87.50 due and 100 received gives
// 12.50, 87.50 due and 50 received gives 0.
double QuickChange(double toPay, double received) {
    const double t = RoundTo(2, toPay), p = RoundTo(2, received);
    return p > t ? RoundTo(2, p - t) : 0.0;
}

// ---- the save --------------------------------------------------------------------------------

namespace {
bool Ask(const QString& text) { return AskYesNoDefaultNo(text) == mrYes; }
}  // namespace

// May show questions to the user, so it belongs before the save and not inside a transaction. Each
// early return hands back r without ok being set; ok becomes true only after the last check.
TQuickCheckResult CheckQuickSave(const TQuickSaveChecks& c) {
    TQuickCheckResult r;
    const QString kind = QuickKind(c.kind);
    const bool buyerFree = kind == "PAR" || kind == "RAC";
    if (c.nip.isEmpty() && !buyerFree && c.idKind == 0 &&
        !Ask("Czy zapisać fakturę mimo braku NIPu klienta ?"))
        return r;
    // A "PL" prefix has the number checked for every kind, receipts included. With an empty prefix
    // the check applies only to kinds other than PAR and RAC and to idKind 0; any other prefix
    // skips it.
    if ((c.nipx == "PL" || (c.nipx.isEmpty() && !buyerFree && c.idKind == 0)) &&
        !IsValidNip(c.nip) && !Ask("Czy zapisać fakturę mimo niepoprawnego NIPu klienta ?"))
        return r;
    if (kind != "PAR") {
        // required and texts run in parallel: the entry at one index and its message at the same
        // index belong together. The first blank one is reported through hintAt and hintText,
        // without a question.
        const std::pair<QString, const char*> required[] = {
            {c.name, "En1"}, {c.mias, "Emi"}, {c.ulic, "Eul"}, {c.paymentForm, "CBfp"}};
        const char* texts[] = {"Wprowadź nazwę odbiorcy", "Wprowadź miejscowość odbiorcy",
                               "Wprowadź adres odbiorcy", "Wprowadź formę płatności"};
        for (int i = 0; i < 4; ++i)
            if (required[i].first.trimmed().isEmpty()) {
                r.hintAt = required[i].second;
                r.hintText = texts[i];
                return r;
            }
    }
    r.number = c.typedNr;
    if (c.nextNr != c.typedNr) {
        // Take 15 typed and 17 next. On a network database, unless pytnrfa is "T", 17 is used
        // without asking. Otherwise the user is asked, and a yes keeps 15 and clears
        // followRegister.
        if (c.networkDatabase && c.pytnrfa != "T") {
            r.number = c.nextNr;
        } else {
            if (!Ask("Nr dokumentu nie jest numerem kolejnym\r\rNumer kolejny to " + c.rej + "/" +
                     QString::number(c.nextNr) + "\r\r" + "Czy zapisać z numerem " + c.rej + "/" +
                     QString::number(c.typedNr) + " ?"))
                return r;
            r.followRegister = false;
        }
    }
    // The neighbours of the number: dates in order, the number not taken.
    if (!SalesNumberNeighboursAllowed("faktury", c.rej, r.number, c.issueDate, c.docId)) return r;
    r.ok = true;
    return r;
}

TSalesSaveResult SaveQuickSale(const TQuickSave& s) {
    TSalesSaveRequest rq;
    // A working copy, because kind and alias are adjusted below while s stays as passed. Both
    // adjustments come before QuickSalesHeader, which copies them into the header, and the payment
    // takes its alias from there.
    TQuickHeader q = s.header;
    q.kind = QuickKind(q.kind);
    // A buyer typed without a short name is kept under the tax id.
    if (q.kind != "PAR" && q.alias.trimmed().isEmpty()) q.alias = q.nip;
    // The document is built from the lines as stored, so totals and header agree with the
    // database; a failed read returns its error before anything is saved.
    if (!LoadSalesLines(q.docId, q.kind, rq.lines)) {
        TSalesSaveResult out;
        out.error = LastExecError;
        return out;
    }
    rq.header = QuickSalesHeader(q, rq.lines);
    rq.openMode = "N";
    rq.shownMode = "N";
    rq.followRegister = s.followRegister;
    rq.typedNr = s.typedNr;
    rq.signer = q.signer;
    rq.clientResource = q.resource;
    rq.receiver = q.receiver;
    rq.buyerNote = s.buyerNote;
    const double paid = rq.header.Zap;
    // A payment is attached only with a channel chosen, money received and something left after
    // the change. A pro forma gets none, though its Zap is still filled.
    if (!s.channel.isEmpty() && q.kind != "PRO" && RoundTo(2, q.received) > 0 && paid > 0) {
        ConfirmedPayment c;
        c.channel = s.channel;
        c.now = paid;
        c.date = rq.header.Dwy;
        c.currency = DomesticCurrency;
        c.clientAlias = rq.header.Alias;
        c.clientId = rq.header.IDk;
        // Channel "k" carries no account or bank name.
        if (s.channel != "k") {
            c.account = q.bankAccount;
            c.bankName = s.bankName;
        }
        rq.payment = c;
    }
    return SaveSalesDocument(rq);
}

QString NextNumericGoodsCode(int width) {
    width = std::clamp(width, 1, 20);
    // The codes of that many digits sort between "0…0" and "9…9"; longer ones among them are
    // passed over by NextNumericCode.
    TDataSet ds;
    // Reads from the highest code down, so 200 rows are enough to hold the top of the range even
    // in a large table. A failed read returns an empty string.
    if (!OpenQuery(ds,
                   "SELECT TOP 200 Kod FROM " + Tab("towary") + " WHERE Kod >= ? AND Kod <= ? AND " +
                       DigitsOnly("Kod") + " AND Anul <> 'T' ORDER BY Kod DESC",
                   {QString(width, '0'), QString(width, '9')}))
        return {};
    QStringList codes;
    for (; !ds.Eof(); ds.Next()) codes << ds.Str("Kod");
    return NextNumericCode(codes, width);
}

bool QuickReceiptApplies(const QString& kind, bool fiscalise, bool posnetConnected) {
    if (QuickKind(kind) != "PAR") return false;
    // A configured station decides alone: the fiscalise flag and the local printer are not looked
    // at. Without one, the flag is needed together with a printer type above 0 or a connected
    // Posnet; a type that isn't a number reads as 0.
    if (!FiscalPrintStation.isEmpty()) return true;
    return fiscalise && (FiscalPrinterType.toInt() > 0 || posnetConnected);
}

}  // namespace trovela
