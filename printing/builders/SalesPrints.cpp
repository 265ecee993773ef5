/*
 * Builds the printouts of VAT, advance, pro-forma, final and correction invoices. Each preparing
 * routine loads the header and lines, sets the shared print state, turns lines into tagged text
 * records, recomputes the totals from the lines and fills a template held by the preview window,
 * which then lays out the pages. The print state comes first, because captions, amounts in words
 * and the currency text depend on it. Templates outlive a printout, so whatever one document
 * changes has to be set again for the next. Showing or printing is a separate step, taken only
 * after a successful preparation.
 */
#include "printing/builders/SalesPrints.h"

#include <QMap>
#include <algorithm>
#include <cmath>
#include <optional>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "core/Texts.h"
#include "core/Ui.h"
#include "core/HomeCurrency.h"
#include "core/Values.h"
#include "core/Words.h"
#include "printing/builders/SalesKindPrints.h"
#include "printing/preview/DocumentPrints.h"
#include "printing/preview/PrintState.h"
#include "printing/preview/TemplateCatalogue.h"
#include "printing/preview/TFPreview.h"
#include "sales/editor/SalesRecord.h"
#include "sales/editor/SalesTotals.h"
#include "shell/Tdane.h"

// Kept outside the namespace because Qt's resource macro declares a global function and does not
// link properly when used inside one.
static void InitSalesTemplates() { Q_INIT_RESOURCE(sales_templates); }

namespace trovela {

// A choice for one invoice print: "T" asks for the transfer form, "X" refuses it, and another
// value leaves the decision to the document's own flag. PrepareInvoicePrint puts it back to "N"
// once it has read it.
QString TransferSlipOverride = "N";

namespace {

double R2(double x) { return RoundTo(2, x); }
double R3(double x) { return RoundTo(3, x); }
double R4(double x) { return RoundTo(4, x); }

// Takes the name before the value, the reverse of MakeTag, so the long record expressions below
// read as name and value pairs.
QString Tag(const QString& name, const QString& value) { return MakeTag(value, name); }

// Positions count from 1, and a string too short for the position counts as not set. With "NNT",
// position 3 reads index 2 and gives true, while position 4 gives false without reading past the
// end.
bool WskSet(const QString& wsk, int position) {
    return wsk.size() >= position && wsk.at(position - 1) == QLatin1Char('T');
}

QString CurrencyWord(const QString& wal) {
    return wal.isEmpty() || wal == "PLN" ? QString("zł") : wal;
}

// One document as printed: its header, its lines and the columns the sales record leaves out.
struct TPrintedDocument {
    TSalesHeader h;
    QList<TSalesLine> lines;
    // The number and date of the document being corrected, read straight from the row. The
    // correction prints them in its reference line.
    QString nrK, dwyK;
};

// Header and lines of a `faktury` document; a draft (Akt "$") prints all its lines, a saved one
// only the live ones.
bool LoadPrintedDocument(const QString& id, TPrintedDocument& d, const QString& order) {
    // A blank ID is refused before the database is asked. On false the caller must leave the
    // template alone, since the header may not be filled.
    if (id.trimmed().isEmpty() || !LoadSalesHeader("faktury", id, d.h)) return false;
    const bool draft = d.h.Akt == "$";
    TDataSet ds;
    QVariantList params{d.h.ID};
    QString sql = "SELECT * FROM " + Tab("spec") + " WHERE IDf = ?";
    // The condition and its parameter are added together so that the placeholders and the values
    // stay in step.
    if (!draft) {
        sql += " AND Anul <> ?";
        params << QString("T");
    }
    // Lines read only in part would print, and be mailed, as the whole document.
    if (!OpenQuery(ds, sql + " ORDER BY " + order, params)) return ShowReadFailure();
    for (; !ds.Eof(); ds.Next()) d.lines << SalesLineFromRow(ds);
    // The loop ends the same way after the last row and after a broken fetch, so the failure has
    // to be asked for separately once it is over.
    if (ds.Failed()) return ShowReadFailure();
    TDataSet k;
    // A failure here is tolerated: both texts stay empty and the document still prints, as most of
    // the printouts do not use them.
    if (OpenQuery(k, "SELECT NrK, DWyK FROM " + Tab("faktury") + " WHERE ID = ?", {d.h.ID}) &&
        !k.Eof()) {
        d.nrK = k.Str("NrK");
        d.dwyK = k.Str("DWyK");
    }
    return true;
}

// The print state every sales printout sets before it fills its template.
void SetPrintState(TFPreview& p, const TSalesHeader& h) {
    // These are globals, so they have to be set for every document. Otherwise the language or the
    // advance flag of the previous printout would carry over. Callers that need a different kind,
    // such as the invoice with a transfer form, change it after this call.
    PrintKind = h.Typ;
    PrintSourceKind.clear();
    AdvanceInvoiceWithOrderLines = "N";
    PrintLanguage = ClampPrintLanguage(h.Defni);
    p.UnsavedDraft = h.Akt == "$" ? "T" : QString();
    p.DocumentWord = "Faktura ";
    p.DocumentNumber = h.NrR;
    // A Polish printout writes "zł" for the domestic currency, the others its code.
    p.CurrencyText =
        PrintLanguage == 0 ? CurrencyWord(h.Wal) : (h.Wal.isEmpty() ? QString("PLN") : h.Wal);
    // Later sources win: the EM tag is tried first, the header's address fills in when the tag is
    // empty, and a non-empty address on the client's card replaces both.
    p.MailAddress = GetTagValue(h.Inf, "EM");
    if (p.MailAddress.isEmpty()) p.MailAddress = h.Mail;
    if (!h.IDk.isEmpty()) {
        const QString clientMail =
            QueryValue("SELECT Mail FROM " + Tab("klienci") + " WHERE ID = ?", {h.IDk}).toString();
        if (!clientMail.isEmpty()) p.MailAddress = clientMail;
    }
}

// The tagged client record of the buyer blocks.
QString BuyerRecord(const TSalesHeader& h) {
    // The second name is dropped when the first already contains it, so "AB CD" with second name
    // "CD" does not print "CD" twice. The test for empty is needed because every string contains
    // the empty one.
    const QString n2 = !h.Nazw2.isEmpty() && h.Nazw.contains(h.Nazw2) ? QString() : h.Nazw2;
    const QString r = GetTagValue(h.Inf, "R");
    return Tag("N1", h.Nazw) + Tag("N2", n2) + Tag("KRAJ", h.Kraj) + Tag("UL", h.Ulic) +
           Tag("KP", h.KodP) + Tag("MI", h.Mias) + Tag("NIP", h.NIP) + Tag("NIPX", h.NIPx) +
           Tag("REG", h.Reg) +
           Tag("REGPES", r == "1"   ? "PESEL"
                         : r == "2" ? "DOW. OS."
                                    : "REGON") +
           Tag("ON1", GetTagValue(h.Odb, "N1")) + Tag("OUL", GetTagValue(h.Odb, "UL")) +
           Tag("OKP", GetTagValue(h.Odb, "KP")) + Tag("OMI", GetTagValue(h.Odb, "MI")) +
           Tag("ONIP", GetTagValue(h.Odb, "NIP")) + Tag("ADRDO", h.AdrDo);
}

// The amounts are worked out from quantity, price and rate by PrintedLineValues, not taken from
// stored values. The tag names must match the fields the templates ask for, so renaming one here
// blanks its column.
QString LineRecord(const TSalesLine& l, const QString& nb) {
    const TPrintedLineValues v = PrintedLineValues(l, nb);
    return Tag("nrkat", l.Kat.isEmpty() ? QString() : l.Kat + " ") + Tag("nazw", l.Nazw) +
           Tag("pkwiu", l.PKW.isEmpty() ? QString() : "\rPKWiU " + l.PKW) + Tag("kod", l.Kod) +
           Tag("il", FormatQuantity(R3(l.il))) + Tag("jm", l.JM) +
           Tag("prrab", l.PrRab == 0 ? QString() : FormatAmount(R2(l.PrRab)) + "%") +
           Tag("cena", FormatAmount(R2(l.Cena))) +
           Tag("cn", FormatAmount(RoundTo(SalePriceDecimals, l.CN))) +
           Tag("cb", FormatAmount(RoundTo(SalePriceDecimals, l.CB))) + Tag("nvat", l.NVat) +
           Tag("wn", FormatAmount(v.net)) + Tag("wv", FormatAmount(v.vat)) +
           Tag("wb", FormatAmount(v.gross));
}

// Order of the summary rows by VAT class: basic, preferential, zero, exempt, reduced.
int ClassOrder(int cls) {
    static const int order[5] = {2, 1, 0, 3, 4};
    for (int i = 0; i < 5; ++i)
        if (order[i] == cls) return i;
    return 5;
}

// The "wb" field is added up again from net and VAT so that the printed row agrees with itself,
// while "wcz" carries the gross amount as passed in.
QString SummaryRecord(const QString& label, double net, double vat, double gross) {
    return VariantToStr(Tag("wb", FormatAmount(R2(net + vat))) + Tag("wn", FormatAmount(net)) +
                        Tag("wv", FormatAmount(vat)) + Tag("nvat", label) +
                        Tag("wcz", FormatAmount(gross)));
}

// The value callback of the three invoice templates: the summary rows' p-names.
TFPreview::ValueCallback SummaryCallback() {
    return [](const QString& name, const report::TDataCursors& c) -> std::optional<QString> {
        // The template may write the names in either case, so they are compared in lower case.
        const QString n = name.toLower();
        static const QStringList names = {"pwn", "pwv", "pwb", "pnvat", "pwcz"};
        // No value means the name does not belong to the summary. An empty string, as returned
        // below for a row out of range, means it does and prints blank.
        if (!names.contains(n)) return std::nullopt;
        const int row = c.Row("ArrayDS2");
        if (row < 0 || row >= c.Count("ArrayDS2")) return QString();
        // Dropping the leading "p" gives the tag written by SummaryRecord, so "pwn" reads "wn" and
        // "pnvat" reads "nvat".
        return c.Field("ArrayDS2", n.mid(1));
    };
}

report::TReport* SalesTemplate(TFPreview& p, const QString& name) {
    // A function-local static is initialised once, so the embedded templates are registered on the
    // first request and before the first lookup.
    static const bool once = (InitSalesTemplates(), true);
    (void)once;
    return p.Template(name);
}

// A kind without its own wording prints plain "VAT", so a new kind that needs another title must
// be added here.
QString KindTitle(const QString& typ) {
    if (typ == "PRO") return "Pro-Forma";
    if (typ == "VWE") return "VAT Wewnętrzna";
    if (typ == "VMP") return "VAT MP";
    if (typ == "VZA") return "VAT zaliczkowa";
    if (typ == "VKO") return "VAT Końcowa";
    return "VAT";
}

// Reads the language from the global, so SetPrintState has to run before captions are asked for.
QString Entry(int n) { return InvoicePrintText(ClampPrintLanguage(PrintLanguage), n); }

// The captions of the invoice templates in the print language; a bilingual printout (Inf tag
// J2) adds the Polish hints to the foreign captions.
void InvoiceCaptions(report::TReport& r, const TSalesHeader& h) {
    const int lang = ClampPrintLanguage(PrintLanguage);
    const bool hints = lang > 0 && GetTagValue(h.Inf, "J2") == "T";
    // Gives the Polish text on a bilingual printout and an empty string otherwise, which lets one
    // expression serve both forms.
    auto hint = [&](const char* text) { return hints ? QString::fromUtf8(text) : QString(); };
    const QString br = "\r";
    if (lang > 0) {
        r.SetMemoText("MRejFak", h.Typ == "PRO" ? Entry(35) + hint(" (Faktura VAT)") + " PROFORMA"
                                                : Entry(0) + hint(" (Faktura VAT)"));
        r.SetMemoText("Memo2", Entry(1));
        r.SetMemoText("Memo3", hint("(Data sprzedaży) ") + Entry(2));
        r.SetMemoText("Memo4", hint("(Termin płatności) ") + Entry(3));
        r.SetMemoText("Memo1", Entry(4));
        r.SetMemoText("Memo10", Entry(5) + hint(" (Sprzedawca)"));
        r.SetMemoText("Memo9", Entry(6) + hint(" (Nabywca)"));
        r.SetMemoText("Mlp", Entry(7));
        r.SetMemoText("Memo16", Entry(8) + hint(" (Nazwa towaru/usługi)"));
        r.SetMemoText("Memo17", Entry(9) + (hints ? br + "(ilość)" : QString()));
        r.SetMemoText("Memo18", Entry(10) + (hints ? br + "(JM)" : QString()));
        r.SetMemoText("Mcena", Entry(11) + (hints ? br + "(Cena)" : QString()));
        r.SetMemoText("Memo12", Entry(12) + (hints ? br + "(Wart. Brutto)" : QString()));
        r.SetMemoText("Memo20", Entry(24) + (hints ? br + "(Wart. Netto)" : QString()));
        r.SetMemoText("Memo37", hint("(Razem) ") + Entry(13));
        r.SetMemoText("Memo41", hint("(Do zapłaty) ") + Entry(14));
        r.SetMemoText("MnrKonta", hint("(Konto) ") + Entry(15));
        r.SetMemoText("Memo39", hint("(Strona) ") + Entry(17));
        // The caption of the amount in words is Polish only. It is blanked here and written again
        // in the Polish branch, because the same template object serves both languages.
        r.SetMemoText("Memo42", QString());
        r.SetMemoText("Memo43", hint("(Zapłata) ") + Entry(29));
        r.SetMemoText("Memo46", Entry(16) + hint(" (Sprzedawca <podpis>)") + br + "<b>[owyst]</b>");
        r.SetMemoText("Memo45", Entry(21) + hint(" (Nabywca <podpis>)") + br + "<b>[oodbi]</b>");
        r.SetMemoText("Mrab", Entry(40) + ": ");
    } else {
        // The bracketed name is a template variable, filled from KindTitle by the calling routine.
        r.SetMemoText("MRejFak", "Faktura [rodzaj]");
        for (const auto& [memo, n] :
             std::initializer_list<std::pair<const char*, int>>{{"Memo2", 1},
                                                                {"Memo3", 2},
                                                                {"Memo4", 3},
                                                                {"Memo1", 4},
                                                                {"Memo10", 5},
                                                                {"Memo9", 6},
                                                                {"Mlp", 7},
                                                                {"Memo16", 8},
                                                                {"Memo17", 9},
                                                                {"Memo18", 10},
                                                                {"Memo12", 26},
                                                                {"Memo20", 24},
                                                                {"Memo37", 13},
                                                                {"Memo41", 14},
                                                                {"MnrKonta", 15},
                                                                {"Memo39", 17},
                                                                {"Memo21", 22},
                                                                {"Memo11", 23},
                                                                {"Memo43", 29}})
            r.SetMemoText(memo, Entry(n));
        r.SetMemoText("Memo46", "Osoba upoważniona do wystawiania faktur" + br + "<b>[owyst]</b>");
        r.SetMemoText("Memo45", "Osoba uprawniona do otrzymywania faktur" + br + "<b>[oodbi]</b>");
        r.SetMemoText("Memo42", "Słownie :");
        r.SetMemoText("Mrab", Entry(40) + " :");
        // The price column of the basis.
        const bool gross = h.NB == "B";
        r.SetMemoText("Mcena", gross ? "Cena brutto" : "Cena netto");
        r.SetMemoText("Dcena", gross ? "[cb]" : "[cn]");
        // An advance issued on or after its due date has been paid already, so the date there is
        // captioned as the day the money came in. A missing due date keeps the ordinary caption,
        // since the empty text would otherwise compare as earlier than any issue date.
        if (h.Typ == "VZA" && !h.Tpl.isEmpty() && h.Dwy >= h.Tpl)
            r.SetMemoText("Memo4", "data otrzymania zapłaty :");
    }
    if (lang > 0) {
        r.SetMemoText("Memo21", Entry(22));
        r.SetMemoText("Memo11", Entry(23));
        // The price cell takes the net price here whatever the basis, and this also clears a gross
        // or double price left by a Polish printout.
        r.SetMemoText("Dcena", "[cn]");
    }
    // Bilingual captions of the totals rows take a smaller font.
    for (const char* n : {"Memo41", "Memo43", "MnrKonta"})
        if (report::TReportObject* o = r.FindObject(n)) o->font.size = hints ? 7 : 9;
    // The amount to pay moves right to leave the bilingual caption one line.
    if (report::TReportObject* caption = r.FindObject("Memo41"))
        if (report::TReportObject* amount = r.FindObject("Memo49")) {
            // The right edge is measured first and kept, so only the left side of the amount
            // moves. With the caption going from 30 to 42, the amount starts 12 further right and
            // is 12 narrower. Since the new place comes from the caption and that fixed edge,
            // repeating the step changes nothing more.
            const double right = amount->left + amount->width;
            caption->width = hints ? 42 : 30;
            amount->left = caption->left + caption->width;
            amount->width = right - amount->left;
        }
    r.SetMemoText("Mzap", Entry(44));
    r.SetMemoText("Lil", Entry(9) + " :" + hint(" (ilość)"));
    r.SetMemoText("Lsrab", Entry(40) + " :");
    // On an advance invoice the sale date and its caption are hidden; other kinds show them again.
    r.SetVisible("Memo3", h.Typ != "VZA");
    r.SetVisible("Memo6", h.Typ != "VZA");
    // The reverse-charge note of a foreign printout for a buyer with a tax number.
    const QString note =
        lang > 0 && !h.NIP.isEmpty() && WskSet(h.WSK, 12)
            ? Entry(42) + (hints ? " (" + InvoicePrintText(0, 42) + ")" : QString()) + br
            : QString();
    r.SetMemoValue("Mopis", note);
}

// The conversion note of a currency document: 4-decimal rate, its date and table, the PLN total.
QString RateNote(const TSalesHeader& h) {
    if (h.Wal.isEmpty() || h.Wal == "PLN" || h.Kurs <= 0 ||
        (h.Kurs == 1 && RateUnits(h.Przel) == 1))
        return {};
    return "Przeliczono po kursie  <b>" + RateQuotedFor(h) + "</b> = <b>" +
           FormatGrouped4(R4(h.Kurs)) + "</b>  z dn. <b>" + StoredDateToLongText(h.Drozl) +
           "</b>  tabela <b>" + h.RejVKO + "</b>  ( Razem <b>" + FormatAmount(DocumentInPln(h, h.Wart)) +
           "</b> PLN )";
}

// Polish spells the amount with its currency, while the other languages spell it digit by digit
// and put the currency code after it. An empty currency counts as PLN in both.
QString InWords(const QString& wal, double amount) {
    const int lang = ClampPrintLanguage(PrintLanguage);
    return lang == 0
               ? AmountInWords(wal.isEmpty() ? QString("PLN") : wal, amount)
               : AmountInDigitWords(lang, amount) + " " + (wal.isEmpty() ? QString("PLN") : wal);
}

double QuantitySum(const QList<TSalesLine>& lines) {
    double q = 0;
    // Each quantity is rounded before it is added, so the total equals the sum of the printed
    // figures. Three lines of 0.3334 print as 0.333 each and add up to 0.999, where rounding only
    // the sum would give 1.
    for (const TSalesLine& l : lines) q += R3(l.il);
    return q;
}

// The parts every invoice template shares: parties, dates, payment, words, footer.
void FillCommon(TFPreview& p, report::TReport& r, const TSalesHeader& h, double toPay) {
    const int lang = ClampPrintLanguage(PrintLanguage);
    r.SetMemoValue("Msprzedawca", p.BuildSellerHeader("", ""));
    r.SetMemoValue("Modbiorca", p.BuildBuyerBlock(BuyerRecord(h)));
    r.SetVariable("typdok", OriginalCaption(lang));
    r.SetVariable("NB", h.NB == "B" ? "B" : "N");
    r.SetVariable("miasto", p.IssuePlace());
    r.SetVariable("wa", p.CurrencyText);
    r.SetVariable("nrrej", h.NrR);
    r.SetVariable("datawyst", StoredDateToText(h.Dwy, "."));
    r.SetVariable("datasprz", StoredDateToText(h.Dsp, "."));
    r.SetVariable("datazapl", StoredDateToText(h.Tpl, "."));
    r.SetVariable("rzap", h.Fp);
    r.SetVariable("Rzap", h.Fp);
    r.SetVariable("dni", TFPreview::PaymentTermText(h.Dni, lang));
    r.SetVariable("owyst", h.osWy);
    r.SetVariable("oodbi", h.osOd);
    r.SetVariable("uwagi", h.Notk);
    r.SetVariable("DoZap", FormatAmount(toPay));
    r.SetVariable("slownie", InWords(h.Wal, toPay));
    r.SetMemoValue("Mkonto", h.BankN);
    r.SetMemoValue("MkontoBa", h.Bank);
    p.FillFooterTexts(r, true);
}

}  // namespace

// Expects pages already prepared. A preview request ignores the copy counts. Otherwise one
// negative count cancels the whole print, and so do three zeros, without a message in either case.
void FinishSalesPrint(TFPreview& p, const TPrintRequest& r) {
    if (r.preview == 1) {
        p.ShowPreview();
        return;
    }
    if (r.originals < 0 || r.copies < 0 || r.duplicate < 0) return;
    if (r.originals + r.copies + r.duplicate == 0) return;
    p.PrintDocument(r.originals, r.copies, r.duplicate, 0, r.dotMatrix);
}

// The constant false lets a loader report the error and give up in one return statement.
bool ShowReadFailure() {
    ShowNotice(LastExecError);
    return false;
}

// The preview window is obtained first because the preparing routine fills its templates. When
// preparation fails, nothing is shown or printed, so the pages of an earlier document are not sent
// by mistake.
void PrintPrepared(bool (*prepare)(TFPreview&, const QString&), const QString& id,
                   const TPrintRequest& request) {
    TFPreview& p = EnsureFPreview();
    if (prepare(p, id)) FinishSalesPrint(p, request);
}

// Returns one record per VAT rate and, when a pointer is given, the tagged totals of the whole
// table. The pointer may be null. A correction differs only in the empty table, which gets a
// fourth row.
QStringList BuildVatSummary(const QList<TSalesLine>& lines, const QString& priceBasis,
                            QString* totals, bool correction) {
    const TSalesTotals t = ComputeSalesTotals(lines, priceBasis == "B" ? "B" : "N", "VAT");
    // The label of a rate is that of the last line in it.
    QMap<QPair<int, qint64>, QString> labels;
    for (const TSalesLine& l : lines) {
        const int cls = VatClassOfLine(l.stVAT);
        const double rate = cls == 0 || cls == 3 ? 0 : R2(l.Vat);
        // Rates are keyed in whole hundredths, so 23% in class 2 becomes {2, 2300}. An integer key
        // finds its entry even where two doubles for the same rate differ in the last bit. Classes
        // 0 and 3 are keyed at rate 0 whatever the line says.
        labels[{cls, std::llround(rate * 100)}] = l.NVat;
    }
    QList<TRateTotal> rates = t.rates;
    // The stable sort changes only the order of the classes; rates within one class keep the order
    // in which ComputeSalesTotals returned them.
    std::stable_sort(rates.begin(), rates.end(), [](const TRateTotal& a, const TRateTotal& b) {
        return ClassOrder(a.vatClass) < ClassOrder(b.vatClass);
    });
    QStringList out;
    double net = 0, vat = 0, gross = 0;
    for (const TRateTotal& r : rates) {
        // Added before the row may be skipped, so the totals also include a rate whose net value
        // comes to zero.
        net += r.net;
        vat += r.vat;
        gross += r.gross;
        // Lines that cancel out, such as 100.00 and -100.00 at one rate, leave no row of their
        // own.
        if (R2(r.net) == 0) continue;
        const QString label =
            r.vatClass == 0 ? VatLabelZero : labels.value({r.vatClass, std::llround(r.rate * 100)});
        out << SummaryRecord(label, R2(r.net), R2(r.vat), R2(r.gross));
    }
    // The table is not left without rows: the usual rates print with zeros.
    if (out.isEmpty()) {
        out << SummaryRecord(VatLabelBasic, 0, 0, 0) << SummaryRecord(VatLabelPreferential, 0, 0, 0)
            << SummaryRecord(VatLabelZero, 0, 0, 0);
        if (correction) out << SummaryRecord(VatLabelReduced, 0, 0, 0);
    }
    if (totals)
        *totals = Tag("wb", FormatAmount(R2(gross))) + Tag("wv", FormatAmount(R2(vat))) +
                  Tag("wn", FormatAmount(R2(net)));
    return out;
}

// The class of an order line's VAT label: the dictionary's kind when the session has it.
static int VatClassOfLabel(const QString& label) {
    if (dane) return VatClassOfLine(dane->GetVatRateKind(label));
    if (label == VatLabelZero) return 0;
    if (label.startsWith("zw", Qt::CaseInsensitive)) return 3;
    if (label == VatLabelPreferential) return 1;
    return 2;
}

// The lines of the customer order an advance invoice pays for, by the order's number.
static QList<TSalesLine> OrderLinesOf(const TSalesHeader& h) {
    QList<TSalesLine> out;
    if (h.Typ != "VZA" || h.RejZS.trimmed().isEmpty()) return out;
    TDataSet ds;
    QVariantList params{h.RejZS};
    QString sql = "SELECT Kod, Nazw, JM, il, CN, CB, NVat, VAT, PrRab, Cena FROM " + Tab("zamsy") +
                  " WHERE NrR = ?";
    // The same rule as for the invoice's own lines: a draft includes the cancelled rows, a saved
    // document leaves them out.
    if (h.Akt != "$") {
        sql += " AND Anul <> ?";
        params << QString("T");
    }
    if (!OpenQuery(ds, sql + " ORDER BY ID", params)) return out;
    for (; !ds.Eof(); ds.Next()) {
        TSalesLine l;
        l.Kod = ds.Str("Kod");
        l.Nazw = ds.Str("Nazw");
        l.JM = ds.Str("JM");
        l.il = ds.Float("il");
        l.CN = ds.Float("CN");
        l.CB = ds.Float("CB");
        l.NVat = ds.Str("NVat");
        l.Vat = ds.Float("VAT");
        l.PrRab = ds.Float("PrRab");
        l.Cena = ds.Float("Cena");
        // The query brings only the label and the percentage, so the class that the totals and the
        // summary group by is derived from the label.
        l.stVAT = VatClassOfLabel(l.NVat);
        out << l;
    }
    return out;
}

namespace {
// The bank transfer form under the invoice: the firm receives the amount left to pay from the
// buyer, the account number one character to a box.
void FillTransferSlip(TFPreview& p, report::TReport& r, const TSalesHeader& h, double amount) {
    // The band is switched on here because the form is printed only with this template and only
    // when it was asked for.
    r.SetVisible("Child2", true);
    QString boxes;
    // Each character is followed by a space and a space in the account stays a single one, so "12
    // 34" becomes "1 2  3 4" with a wider gap between the groups. The trailing space is trimmed
    // when the variable is set.
    for (const QChar c : h.BankN) boxes += c == ' ' ? QString(" ") : QString(c) + ' ';
    r.SetVariable("nr_konta1", h.BankN);
    r.SetVariable("nr_konta", boxes.trimmed());
    r.SetVariable("wartosc", FormatAmount(amount));
    // The firm is the receiver of the transfer and the buyer the payer, so the names run opposite
    // to the goods. Trimming removes the joining space when one part is empty.
    r.SetVariable("nazwa_odb1", (p.Firm.Nazw + " " + p.Firm.Nazw2).trimmed());
    r.SetVariable("nazwa_odb2", (p.Firm.Mias + " " + p.Firm.Ulic).trimmed());
    const QString buyerPlace = (h.Mias + " " + h.Ulic).trimmed();
    r.SetVariable("zlecn", h.Nazw);
    r.SetVariable("zleca", buyerPlace);
    r.SetVariable("nazwa_zlec1", (h.Nazw + " " + h.Nazw2).trimmed());
    r.SetVariable("nazwa_zlec2", buyerPlace);
    r.SetVariable("tytulem1", "Faktura nr " + h.NrR);
    r.SetVariable("tytulem2", "Termin płatności " + StoredDateToLongText(h.Tpl));
    r.SetVariable("przelew_wplata", AmountInWords("PLN", amount));
}

// The template as it was designed: the settings below start from it, since the preview keeps
// its templates between printouts.
const report::TReport* PristineTemplate(const QString& name) {
    static QMap<QString, std::optional<report::TReport>> cache;
    const QString key = name.toLower();
    if (!cache.contains(key)) cache.insert(key, LoadPreviewTemplate(name));
    const auto& t = cache[key];
    return t ? &*t : nullptr;
}

// A blank or unreadable colour gives the fallback, so a badly typed setting cannot stop a
// printout.
QColor SettingColourOr(const QString& text, const QColor& fallback) {
    if (text.trimmed().isEmpty()) return fallback;
    bool ok = false;
    const QColor c = TextToColour(text.trimmed(), &ok);
    return ok ? c : fallback;
}

// The firm's print settings on the VAT invoice: heading colours, black print, the sides of the
// parties and signatures, the sale date, the double price caption, the discount sum, the fixed
// note and the smaller figures of large totals.
void ApplyInvoiceSettings(report::TReport& r, const QString& templateName, const TSalesHeader& h,
                          const QList<TSalesLine>& lines, double net, bool withOrderLines) {
    const FirmSettings& st = Settings();
    const report::TReport* design = PristineTemplate(templateName);
    // Puts back colours, font, frame and growth from the design, but not text, position or
    // visibility, which the calling routine sets itself. It returns the object even without a
    // design, and nullptr when the template has no such object, so each use tests the result.
    const auto restore = [&](const char* name) -> report::TReportObject* {
        report::TReportObject* o = r.FindObject(name);
        if (!o || !design) return o;
        if (const report::TReportObject* d = design->FindObject(name)) {
            o->fill = d->fill;
            o->font = d->font;
            o->frame = d->frame;
            o->stretch = d->stretch;
            o->fitBand = d->fitBand;
        }
        return o;
    };
    static const char* const headings[] = {"Mlp",   "Memo16", "Memo17", "Memo18", "Mrab",
                                           "Mcena", "Memo20", "Memo21", "Memo11", "Memo12"};
    // Heading colours: white on request, else the light greys; then the firm's own colour.
    const bool white = st.Text("NAGLBIALE") == "T";
    const QColor light = white ? QColor(Qt::white) : QColor(0xF3, 0xF3, 0xF3);
    for (const char* n : headings)
        if (auto* o = restore(n)) o->fill = light;
    for (const char* n : {"MWN", "MWV", "MWB"})
        if (auto* o = restore(n)) o->fill = light;
    if (auto* o = restore("Mnr")) o->fill = white ? QColor(Qt::white) : QColor(0xE8, 0xE8, 0xE8);
    // The fallback is an invalid colour, which serves as "no colour of its own": the light fill
    // set above then stays. The totals cells keep the light fill in both cases.
    const QColor own = SettingColourOr(st.Text("NAGKOL"), QColor());
    if (own.isValid()) {
        for (const char* n : headings)
            if (auto* o = r.FindObject(n)) o->fill = own;
        if (auto* o = r.FindObject("Mnr")) o->fill = own;
    }
    // The copy caption's size, then black print.
    if (auto* o = restore("Memo1")) {
        const int size = st.N1("DRUKKOD");
        // Values 0, 1 and 2 give sizes 10, 12 and 14. With another value the designed size, just
        // restored, remains.
        if (size >= 0 && size <= 2) o->font.size = 10 + 2 * size;
    }
    // Restored before the test, so that switching black print off brings the designed frame
    // colours back.
    for (const char* n : {"MRejFak", "Memo9", "Memo10", "Memo8"}) restore(n);
    if (st.Text("DRUKBW") == "T") {
        if (auto* o = r.FindObject("Memo1")) o->font.colour = Qt::black;
        for (const char* n : {"MRejFak", "Memo9", "Memo10", "Memo8"})
            if (auto* o = r.FindObject(n)) o->frame.colour = Qt::black;
    }
    // The seller on the right and the buyer on the left.
    if (st.N1("WYSTFA") == 1) {
        const auto swap = [&](const char* a, const char* b) {
            report::TReportObject* x = r.FindObject(a);
            report::TReportObject* y = r.FindObject(b);
            if (!x || !y) return;
            // The literal mark travels with its text, since it belongs to the content and not to
            // the place. The swap works on texts written anew for each printout, so a second print
            // does not turn the parties back.
            std::swap(x->text, y->text);
            std::swap(x->literal, y->literal);
        };
        swap("Memo9", "Memo10");
        swap("Msprzedawca", "Modbiorca");
    }
    // The issuer signs on the right, in Polish whatever the language.
    if (st.Text("WYSTFA") == "P") {
        r.SetVisible("Memo45", true);
        r.SetMemoText("Memo46", "Osoba uprawniona do otrzymywania faktur\r<b>[oodbi]</b>");
        r.SetMemoText("Memo45", "Osoba upoważniona do wystawiania faktur\r<b>[owyst]</b>");
    }
    // The sale date in the firm's form, or none.
    r.SetVariable("datasprz", FormatStoredDate(h.Dsp, VariantToInt(st.Text("FDSP")), "."));
    if (h.Typ != "VZA" && st.N1("FDSP") == 1) {
        r.SetVisible("Memo3", false);
        r.SetVisible("Memo6", false);
    }
    // Only hides. PrepareInvoicePrint decides the visibility of these objects beforehand on each
    // printout, so they return when the setting is cleared.
    if (st.Text("NORABSU") == "T") {
        r.SetVisible("Lsrab", false);
        r.SetVisible("Msrab", false);
    }
    // The firm's fixed note (ISO) after the reverse-charge note; with ISOV only when a line is
    // not at the basic rate.
    const QString stopka = st.Memo("STOPKA").isEmpty() ? st.Text("STOPKA") : st.Memo("STOPKA");
    QString fixed = GetTagValue(stopka, "ISO") == "T" ? GetTagValue(stopka, "OPIS") : QString();
    const bool notBasic =
        std::any_of(lines.begin(), lines.end(), [](const TSalesLine& l) { return l.stVAT != 2; });
    if (GetTagValue(stopka, "ISOV") == "T" && !notBasic) fixed.clear();
    if (auto* o = restore("Mopis"); o && !fixed.isEmpty()) {
        // Appended, so the reverse-charge note written by InvoiceCaptions stays in front. Running
        // this twice without that call in between would print the note twice.
        o->text += fixed;
        const double size = VariantToFloat(GetTagValue(stopka, "STR"));
        o->font.size = size > 0 ? size : 9;
        o->font.colour = SettingColourOr(GetTagValue(stopka, "STK"), Qt::black);
    }
    // Large totals take smaller figures.
    if (!withOrderLines) {
        for (const char* n : {"Dvat", "Memo26", "Dcena", "MWV", "MWVPLN"}) restore(n);
        // The limit is compared with the net total in the document's currency and includes
        // 45000.00 itself: 44999.99 still prints at size 8. Totals below it return to the restored
        // sizes.
        const bool large = net >= 45000;
        for (const char* n : {"Dvat", "Dcena"})
            if (auto* o = r.FindObject(n)) o->font.size = large ? 7 : 8;
        if (large) {
            if (auto* o = r.FindObject("Memo26")) o->font.size = 7;
            for (const char* n : {"MWV", "MWVPLN"})
                if (auto* o = r.FindObject(n)) o->font.size = 6;
        }
    }
    // A gross invoice in Polish may print the net price under the gross one.
    if (ClampPrintLanguage(PrintLanguage) == 0 && h.NB == "B" && st.Text("CENNET") == "T") {
        r.SetMemoText("Mcena", "Cena brutto\rCena netto");
        r.SetMemoText("Dcena", "[cb]\r[cn]");
        if (auto* o = r.FindObject("Mcena")) o->font.size = 6;
        // The cell grows to both prices and the row with it.
        if (auto* o = r.FindObject("Dcena")) o->stretch = true, o->fitBand = false;
    }
}

}  // namespace

// Returns false when the document cannot be loaded or the template is absent; otherwise the result
// is that of the page preparation. Lines come in their printed position, with the ID deciding
// between equal positions.
bool PrepareInvoicePrint(TFPreview& p, const QString& id) {
    TPrintedDocument d;
    if (!LoadPrintedDocument(id, d, "Poz, ID")) return false;
    const TSalesHeader& h = d.h;
    // An intra-community supply or a sale outside the EU prints as an export invoice.
    if (WskSet(h.WSK, 8) || WskSet(h.WSK, 13)) return PrepareExportInvoicePrint(p, id);
    const QList<TSalesLine> order = OrderLinesOf(h);
    // A VAT invoice or a pro-forma may carry the bank transfer form under it.
    const QString slipChoice = TransferSlipOverride;
    // Cleared before the template is looked up, so a choice made for this invoice does not reach
    // the next one even if this print fails.
    TransferSlipOverride = "N";
    // "T" wins over the document's flag, "X" switches the form off despite it, and any other value
    // leaves flag 7 to decide.
    const bool slipWanted = slipChoice == "T" || (slipChoice != "X" && WskSet(h.WSK, 7));
    // Order lines and the transfer form exclude each other, because each needs its own template. A
    // kind other than VAT or PRO gets no form even when "T" was asked for.
    const bool slip = order.isEmpty() && slipWanted && (h.Typ == "VAT" || h.Typ == "PRO");
    const QString templateName =
        !order.isEmpty() ? "frxFaktZaliczkowa" : slip ? "frxFakVatP" : "frxFakVat";
    report::TReport* r = SalesTemplate(p, templateName);
    if (!r) return false;
    SetPrintState(p, h);
    p.WithTransferSlip = slip;
    // Set after SetPrintState, which would otherwise put back the plain kind from the header.
    if (slip) PrintKind = "VATP";
    AdvanceInvoiceWithOrderLines = order.isEmpty() ? "N" : "T";
    const QString nb = h.NB == "B" ? "B" : "N";
    QStringList records;
    bool discount = false;
    for (const TSalesLine& l : d.lines) {
        records << LineRecord(l, nb);
        if (l.PrRab != 0) discount = true;
    }
    // One discounted line is enough to show the columns, unless flag 5 keeps discounts off the
    // printout.
    discount = discount && !WskSet(h.WSK, 5);
    // The rate and its unit are passed so that the PLN totals used further down are worked out
    // together with the rest. The rate is cut to four places first, the same precision as in the
    // printed note.
    const TSalesTotals t = ComputeSalesTotals(d.lines, nb, h.Typ, {}, R4(h.Kurs), h.Przel);
    p.LineRecords = records;
    p.SummaryRecords = BuildVatSummary(d.lines, nb, nullptr);
    // Cleared because the preview object is reused, and the order lines of an earlier advance
    // invoice would otherwise still be there.
    p.AdvanceLineRecords.clear();
    for (const TSalesLine& l : order) p.AdvanceLineRecords << LineRecord(l, nb);
    p.AdvanceSummaryRecords = order.isEmpty() ? QStringList() : BuildVatSummary(order, nb, nullptr);
    if (!order.isEmpty()) {
        // The order is summed separately from the advance: this block shows what the whole order
        // is worth, while the invoice totals show only the part being paid now.
        const TSalesTotals to = ComputeSalesTotals(order, nb, "VAT");
        r->SetVariable("SumWN2", FormatAmount(to.NetTotal()));
        r->SetVariable("SumWV2", FormatAmount(to.VatTotal()));
        r->SetVariable("SumWB2", FormatAmount(to.GrossTotal()));
        r->SetVariable("slownie2", InWords(h.Wal, to.GrossTotal()));
        r->SetMemoText("Dcenap", nb == "B" ? "[cb]" : "[cn]");
    }
    const double gross = t.GrossTotal();
    const double paid = R2(h.Zap);
    const TDocOptions o = ReadInf(h.Inf);
    InvoiceCaptions(*r, h);
    r->SetVariable("rodzaj", KindTitle(h.Typ));
    r->SetVariable("nrrej2", h.NrR);
    FillCommon(p, *r, h, gross);
    // The paid and remaining line, while something is left to pay (never on a pro-forma).
    const double rest = R2(gross - paid);
    // A gross of 123.00 with 23.00 paid leaves 100.00, and the line is shown. Paid in full, it
    // appears only when POZOFA is "T". NPOZOFA set to "T" hides it in each case and so wins over
    // the other setting.
    const bool restShown = (rest > 0 || Settings().Text("POZOFA") == "T") && h.Typ != "PRO" &&
                           Settings().Text("NPOZOFA") != "T";
    r->SetVisible("Mzap", restShown);
    r->SetVariable("zaplacono", restShown ? FormatAmount(paid) : QString("0"));
    r->SetVariable("dozaplaty", restShown ? FormatAmount(rest) : QString("0"));
    // Blanks a caption that InvoiceCaptions has just written, so it must stay after that call.
    if (!o.plnAccount.isEmpty()) r->SetMemoText("Mzap", QString());
    // The payment term: days, due date and "paid"; none without a due date.
    const int lang = ClampPrintLanguage(PrintLanguage);
    const QString days = TFPreview::PaymentTermText(h.Dni, lang);
    QString term;
    // A due date earlier than the issue date gives no term at all. With 14 days the text holds the
    // days and the date; with 0 days the date is left out, and the word for "paid" follows only if
    // the payment equals the gross amount to the grosz.
    if (!(h.Dwy > h.Tpl && !h.Tpl.isEmpty()) && !o.noDueDate) {
        term =
            days + "  " + (h.Dni != 0 ? Entry(34) + StoredDateToText(h.Tpl, ".") : QString()) +
            "  " +
            (R2(gross) == paid && h.Dni == 0
                 ? "(" + QString(GetTagValue(h.Inf, "J2") == "T" && lang > 0 ? "zapłacono/" : "") +
                       Entry(43) + ")"
                 : QString());
    }
    // Overrides the term built above, also when the due date is switched off, because the period
    // then runs from a day not yet known.
    if (o.daysFromReceipt) term = days + " od daty otrzymania faktury";
    r->SetVariable("dni", term);
    r->SetVisible("Memo4", !o.noDueDate && !o.daysFromReceipt);
    r->SetVisible("Memo7", !o.noDueDate && !o.daysFromReceipt);
    r->SetVisible("Memo43", !o.proformaHidePayment);
    r->SetVisible("Memo36", !o.proformaHidePayment);
    // Bank lines: for a payment term, a pro-forma or when the firm always prints them; also for
    // a transfer due at once and whenever something is left to pay (a part paid in cash), so the
    // buyer always has the account to pay the rest to.
    const bool transfer = h.Fp.trimmed().startsWith("Przelew", Qt::CaseInsensitive);
    const bool bank = h.Dni != 0 || Settings().N1("CENNET") == 1 || h.Typ == "PRO" || transfer ||
                      (rest > 0 && h.Typ != "PRO");
    // Written again after FillCommon in order to add the Swift code, which appears only when there
    // is one.
    r->SetMemoValue("MkontoBa",
                    h.Bank + (h.BankS.isEmpty() ? QString() : "  Swift: <b>" + h.BankS + "</b>"));
    for (const char* n : {"Mkonto", "MkontoBa", "MnrKonta"}) r->SetVisible(n, bank);
    // A service invoice prints without quantity and unit.
    for (const char* n : {"Memo17", "Memo18", "Memo24", "Memo25"})
        r->SetVisible(n, !WskSet(h.WSK, 3));
    // The quantity total when the document asks for it.
    r->SetMemoValue("Sil", FormatQuantity(R3(QuantitySum(d.lines))));
    r->SetVisible("Lil", o.sumQuantities);
    r->SetVisible("Sil", o.sumQuantities);
    r->SetMemoValue("MWN", FormatAmount(t.NetTotal()));
    r->SetMemoValue("MWV", FormatAmount(t.VatTotal()));
    r->SetMemoValue("MWB", FormatAmount(gross));
    r->SetMemoValue("Msrab", discount ? FormatAmount(R2(t.discountTotal)) : QString());
    for (const char* n : {"Lsrab", "Msrab", "Mrab", "MDrab"}) r->SetVisible(n, discount);
    r->SetMemoValue("Mzam", h.RejZS.isEmpty() ? QString() : "Zamówienie : " + h.RejZS);
    r->SetMemoValue("Mwardo", h.WarDo.isEmpty() ? QString() : "Warunki dostawy : " + h.WarDo);
    // Needs flag 10 as well as a foreign currency; on a PLN document the second row of totals
    // would repeat the first.
    const bool inPln = WskSet(h.WSK, 10) && !h.Wal.isEmpty() && h.Wal != "PLN";
    for (const char* n : {"MRazPLN", "MWNPLN", "MPLN", "MWVPLN", "MWBPLN"}) r->SetVisible(n, inPln);
    r->SetMemoValue("MWNPLN", FormatAmount(t.plnNet));
    r->SetMemoValue("MWVPLN", FormatAmount(t.plnVat));
    r->SetMemoValue("MWBPLN", FormatAmount(t.plnGross));
    const QString note = RateNote(h);
    r->SetMemoValue("Mkurs", note);
    r->SetVisible("Mkurs", !note.isEmpty());
    // Placed after the visibility and text settings above, since the firm's choices have to have
    // the last word over them.
    ApplyInvoiceSettings(*r, templateName, h, d.lines, t.NetTotal(), !order.isEmpty());
    // The form asks for what is still owed, not for the invoice total, so a part already paid is
    // not transferred again.
    if (slip) FillTransferSlip(p, *r, h, R2(gross - paid));
    p.SetValueCallback(templateName, SummaryCallback());
    return p.PrepareReport(templateName);
}

// Shows the goods, the advances already invoiced and the difference. With goods of 1000.00 net and
// an advance of 300.00 net at 23%, the gross amounts are 1230.00 and 369.00, and 861.00 remains to
// be paid.
bool PrepareFinalInvoicePrint(TFPreview& p, const QString& id) {
    TPrintedDocument d;
    if (!LoadPrintedDocument(id, d, "ID")) return false;
    const TSalesHeader& h = d.h;
    report::TReport* r = SalesTemplate(p, "frxFaktKoncowa");
    if (!r) return false;
    SetPrintState(p, h);
    const QString nb = h.NB == "B" ? "B" : "N";
    // Lines with quantity -1 are the advances the invoice settles; the others are the goods.
    QList<TSalesLine> goods, advances, all;
    // The quantity is rounded first so that the comparison with -1 is exact even if the stored
    // number carries a tiny binary error.
    for (const TSalesLine& l : d.lines) (R3(l.il) == -1 ? advances : goods) << l;
    all = advances + goods;
    QStringList goodsRecords, advanceRecords;
    double discountSum = 0;
    for (const TSalesLine& l : goods) goodsRecords << LineRecord(l, nb), discountSum += l.PrRab;
    for (const TSalesLine& l : advances) {
        TSalesLine shown = l;
        // Only the copy is changed. The original keeps -1, so the advance prints as 300.00 yet
        // still lowers the sums computed from the full list.
        shown.il = 1;  // an advance prints its value, deducted in the remainder
        advanceRecords << LineRecord(shown, nb);
        discountSum += l.PrRab;
    }
    p.LineRecords = goodsRecords;
    p.SummaryRecords = BuildVatSummary(goods, nb, nullptr);
    p.AdvanceLineRecords = advanceRecords;
    // The second summary covers goods and advances together, so it shows the VAT of the remainder
    // by rate and not that of the advances alone.
    p.AdvanceSummaryRecords = BuildVatSummary(all, nb, nullptr);
    const TSalesTotals tg = ComputeSalesTotals(goods, nb, "VAT");
    const TSalesTotals ta = ComputeSalesTotals(advances, nb, "VAT");
    const TSalesTotals tr = ComputeSalesTotals(all, nb, "VAT");
    // "Do zapłaty" is the remainder after the advances, in words too; a payment made on it
    // prints on the paid line with what is left of it.
    const double remainder = R2(tr.GrossTotal()), paid = R2(h.Zap);
    FillCommon(p, *r, h, remainder);
    InvoiceCaptions(*r, h);
    // The value of the goods in words, before the advances are deducted; FillCommon has already
    // put the remainder into words under another name.
    r->SetVariable("slownietr", InWords(h.Wal, R2(tg.GrossTotal())));
    r->SetVisible("Mzap", paid > 0);
    r->SetVariable("zaplacono", paid > 0 ? FormatAmount(paid) : QString("0"));
    r->SetVariable("dozaplaty", paid > 0 ? FormatAmount(R2(remainder - paid)) : QString("0"));
    r->SetMemoText("Memo60", Entry(13));
    // InvoiceCaptions writes the "total" caption into this memo, so the replacement must follow
    // it. The total caption itself goes to Memo60, beside the goods.
    r->SetMemoText("Memo37", "Pozostało do zapłaty");
    r->SetVariable("rodzaj", KindTitle("VKO"));
    r->SetMemoValue("MWN", FormatAmount(tg.NetTotal()));
    r->SetMemoValue("MWV", FormatAmount(tg.VatTotal()));
    r->SetMemoValue("MWB", FormatAmount(tg.GrossTotal()));
    // The advance sums are negative because of the -1 quantity, so the sign is turned to print
    // them as positive amounts.
    r->SetMemoValue("MZN", FormatAmount(-ta.NetTotal()));
    r->SetMemoValue("MZV", FormatAmount(-ta.VatTotal()));
    r->SetMemoValue("MZB", FormatAmount(-ta.GrossTotal()));
    r->SetMemoValue("MRN", FormatAmount(tr.NetTotal()));
    r->SetMemoValue("MRV", FormatAmount(tr.VatTotal()));
    r->SetMemoValue("MRB", FormatAmount(tr.GrossTotal()));
    r->SetMemoValue("Mzam", h.RejZS.isEmpty() ? QString() : "Zamówienie : " + h.RejZS);
    // In PLN on request: the conversion note and the VAT of the invoice converted.
    QString note;
    if (WskSet(h.WSK, 10)) {
        // The VAT here comes from the amounts stored in the header, not from the recomputed lines.
        // Each is rounded before the addition, and the sum is converted afterwards.
        const double plnVat = h.Kurs > 0 ? DocumentInPln(h, R2(h.V1) + R2(h.V2) + R2(h.V4))
                                         : R2(R2(h.V1) + R2(h.V2) + R2(h.V4));
        note = RateNote(h);
        if (!note.isEmpty())
            note += "\rWartość podatku VAT = <b> " + FormatAmount(plnVat) + "</b> PLN";
    }
    r->SetMemoValue("Mkurs", note);
    r->SetVisible("Mkurs", !note.isEmpty());
    // All three bands go together, so an invoice without advances prints no empty advance table.
    for (const char* band : {"Zaliczki", "ZalData", "FooterZal"})
        r->SetVisible(band, !advances.isEmpty());
    // The sum of percentages serves only as a test for some discount. The amount printed is that
    // of the goods alone.
    const bool discount = discountSum > 0 && !WskSet(h.WSK, 5);
    r->SetMemoValue("Msrab", discount ? FormatAmount(R2(tg.discountTotal)) : QString());
    for (const char* n : {"Lsrab", "Msrab"}) r->SetVisible(n, discount);
    p.SetValueCallback("frxFaktKoncowa", SummaryCallback());
    return p.PrepareReport("frxFaktKoncowa");
}

namespace {

// The name column of the correction. Every printout starts from the designed columns; a bill
// without its VAT columns gives their room (net value, rate and VAT) to the name, and the columns
// between the name and the hidden ones move right by as much, so the table still lines up.
void CorrectionNameColumn(report::TReport& r, bool widen) {
    const report::TReport* design = PristineTemplate("frxFakKOR");
    if (!design) return;
    for (const char* band : {"PageH", "MasterData1", "Footer1"}) {
        report::TBand* b = r.FindBand(band);
        if (!b) continue;
        for (report::TReportObject& o : b->objects)
            if (const report::TReportObject* d = design->FindObject(o.name)) {
                // Going back to the design first keeps the widening from adding up over successive
                // printouts. Objects the design does not know stay where they are.
                o.left = d->left;
                o.width = d->width;
            }
    }
    if (!widen) return;
    double w = 0, hiddenLeft = 1e9;
    for (const char* n : {"Memo11", "Memo21", "Memo20"})
        if (const report::TReportObject* d = design->FindObject(n)) {
            w += d->width;
            // The leftmost hidden column marks where the moving cells have to end, whatever order
            // the three stand in.
            hiddenLeft = std::min(hiddenLeft, d->left);
        }
    if (w <= 0) return;
    // Positions are decimal fractions, so neighbouring edges that should coincide may differ
    // slightly; the margin keeps such cells in the selection.
    const double eps = 0.01;
    // With a name column from 10 to 60, hidden columns starting at 120 and 50 of freed width, the
    // name grows to 110, a cell at 60 moves to 110, and the last one ends at 170, where the hidden
    // columns ended.
    const auto shiftRow = [&](const char* band, const char* nameMemo) {
        report::TBand* b = r.FindBand(band);
        const report::TReportObject* d = design->FindObject(nameMemo);
        if (!b || !d) return;
        const double nameRight = d->left + d->width;
        for (report::TReportObject& o : b->objects) {
            if (o.name.compare(QLatin1String(nameMemo), Qt::CaseInsensitive) == 0) {
                o.width = d->width + w;
                continue;
            }
            // The cells of the same row between the name and the hidden columns.
            const bool sameRow = o.top < d->top + d->height - eps && o.top + o.height > d->top + eps;
            if (sameRow && o.left >= nameRight - eps && o.left + o.width <= hiddenLeft + eps)
                o.left += w;
        }
    };
    shiftRow("PageH", "Memo16");
    shiftRow("MasterData1", "Memo23");
    // The totals caption stays beside the gross total.
    if (report::TReportObject* o = r.FindObject("Memo37")) o->left += w;
}

// The correction's captions in the print language, its VAT columns (none on a bill, a margin
// invoice, a retail return or a correction without tax; on an export correction as the firm
// chooses) and the black print of the pass caption.
void CorrectionCaptionsAndColumns(report::TReport& r, const TSalesHeader& h, double g) {
    const int lang = ClampPrintLanguage(PrintLanguage);
    const QString br = "\r";
    for (const auto& [memo, n] : std::initializer_list<std::pair<const char*, int>>{
             {"Memo2", 1},   {"Memo3", 2},     {"Memo4", 3},    {"Memo10", 5},   {"Memo9", 6},    {"Mstb", 50},
             {"Mstw", 51},   {"Mstr", 52},     {"Mlp", 7},      {"Memo16", 8},   {"Memo17", 9},
             {"Memo18", 10}, {"Memo20", 24},   {"Memo12", 26},  {"Memo37", 13},  {"MnrKonta", 15},
             {"Memo39", 17}, {"Memo11", 23},   {"Memo21", 22},  {"Memo43", 29}})
        r.SetMemoText(memo, Entry(n));
    r.SetMemoText("Memo46", Entry(16) + br + "<b>[owyst]</b>");
    r.SetMemoText("Memo45", Entry(21) + br + "<b>[oodbi]</b>");
    const bool nb = h.Typ == "KRR" || h.Typ == "KMA" || h.Typ == "KPA" || h.NB == "B";
    r.SetMemoText("Mcena", lang > 0 ? Entry(11) : nb ? QString("Cena brutto") : QString("Cena netto"));
    r.SetVariable("SumWB", FormatAmount(g));
    if (lang > 0) {
        if (h.Typ != "KRR" && h.Typ != "KMA" && h.Typ != "KPA")
            r.SetMemoText("MRejFak", Entry(48));
        r.SetMemoText("Memo42", Entry(14));
        // Foreign printouts show the amount in figures here and Polish ones show it in words,
        // which is why Memo41 and Memo49 are visible only in Polish.
        r.SetMemoText("Memo35", " <b>[SumWB] [wa]</b>");
        r.SetMemoText("Ltyt", QString());
        // The sentence to the buyer is Polish only, but on a bill or a margin invoice.
        if (h.Typ != "KRR" && h.Typ != "KMA") r.SetMemoValue("Muzna2", QString());
    } else {
        r.SetMemoText("Memo42", "Słownie :");
        r.SetMemoText("Memo35", " [slownie]");
        r.SetMemoText("Ltyt", "Korekta tytułem :");
    }
    r.SetVisible("Memo41", lang == 0);
    r.SetVisible("Memo49", lang == 0);
    // The foreign text contains bold tags, which need markup to be interpreted.
    if (auto* o = r.FindObject("Memo35")) o->markup = true;
    // VAT columns.
    bool vat = !(h.Typ == "KRR" || h.Typ == "KMA" || h.Typ == "KPA") && !WskSet(h.WSK, 4);
    if (h.Typ == "KEX") {
        // The firm's setting can only keep the columns on an export correction; flag 4 or the kind
        // has already ruled them out elsewhere.
        vat = vat && Settings().Text("EXSV") == "T";
        r.SetMemoText("Memo12", vat ? QString("Wartość brutto") : QString("Wartość"));
        if (lang == 0) r.SetMemoText("Mcena", vat ? QString("Cena netto") : QString("Cena"));
    }
    r.SetVisible("stawkiVat", vat);
    for (const char* n : {"Memo20", "Memo21", "Memo11", "Mwnb", "Mnvb", "Mwvb", "Mwnw", "Mnvw",
                          "Mwvw", "Mwnr", "Mnvr", "Mwvr", "MWN", "Memo13", "MWV"})
        r.SetVisible(n, vat);
    // Called for every correction, not just for bills, since the call without widening is what
    // puts the columns back.
    CorrectionNameColumn(r, h.Typ == "KRR" && !vat);
    // Black print of the pass caption.
    if (auto* o = r.FindObject("Memo1")) {
        const report::TReport* design = PristineTemplate("frxFakKOR");
        // The designed font is restored before the colour is set, so the caption regains its
        // colour when black print is switched off.
        if (const report::TReportObject* d = design ? design->FindObject("Memo1") : nullptr)
            o->font = d->font;
        if (Settings().Text("DRUKBW") == "T") o->font.colour = Qt::black;
    }
}

}  // namespace

// Prints each corrected line as it was, as it should be and as the difference, and bases all
// totals on the differences. The order of the query matters: sorting by IDwz puts the two rows of
// a pair next to each other, which the pairing below relies on.
bool PrepareCorrectionInvoicePrint(TFPreview& p, const QString& id) {
    TPrintedDocument d;
    if (!LoadPrintedDocument(id, d, "IDwz, Typ DESC, ID")) return false;
    const TSalesHeader& h = d.h;
    report::TReport* r = SalesTemplate(p, "frxFakKOR");
    if (!r) return false;
    SetPrintState(p, h);
    // Bills, margin invoices and retail returns are reckoned from gross prices whatever the header
    // says.
    const QString nb = h.Typ == "KRR" || h.Typ == "KMA" || h.Typ == "KPA"
                           ? QString("B")
                           : (h.NB == "B" ? QString("B") : QString("N"));
    // Each corrected line is a pair sharing IDwz: "KSM" as it was, "KSP" as it should be. A pair
    // with one row missing prints that side empty, never the values of another pair.
    struct Pair {
        std::optional<TSalesLine> before, after;
    };
    QList<Pair> pairs;
    QString current;
    for (const TSalesLine& l : d.lines) {
        if (l.Typ != "KSM" && l.Typ != "KSP") continue;
        // A change of IDwz starts a new pair. Rows with an empty IDwz each get their own, because
        // an empty link does not show that two of them belong together.
        if (pairs.isEmpty() || l.IDwz != current || l.IDwz.isEmpty()) {
            pairs << Pair{};
            current = l.IDwz;
        }
        (l.Typ == "KSM" ? pairs.last().before : pairs.last().after) = l;
    }
    QStringList records;
    QList<TSalesLine> difference;
    for (const Pair& pr : pairs) {
        // A missing side becomes an empty line with zero values, so the differences can be
        // computed without special cases, while the printed cells of that side stay blank.
        const TSalesLine b = pr.before.value_or(TSalesLine{});
        const TSalesLine a = pr.after.value_or(TSalesLine{});
        const TPrintedLineValues vb = pr.before ? PrintedLineValues(b, nb) : TPrintedLineValues{};
        const TPrintedLineValues va = pr.after ? PrintedLineValues(a, nb) : TPrintedLineValues{};
        // The name and code come from the corrected row, so a changed name prints in its new form,
        // and from the old row only when there is no new one.
        const TSalesLine& named = pr.after ? a : b;
        // The suffix picks the columns: "b" gives "ilb" and "wnb" for the state before, and no
        // suffix gives "il" and "wn" for the state after.
        auto side = [&](const char* s, const TSalesLine& l, const TPrintedLineValues& v,
                        bool present) {
            const QString x = QString::fromLatin1(s);
            if (!present)
                return Tag("il" + x, "") + Tag("jm" + x, "") + Tag("cn" + x, "") +
                       Tag("nvat" + x, "") + Tag("wn" + x, "") + Tag("wv" + x, "") +
                       Tag("wb" + x, "");
            return Tag("il" + x, FormatQuantity(R3(l.il))) + Tag("jm" + x, l.JM) +
                   Tag("cn" + x,
                       FormatAmount(RoundTo(SalePriceDecimals, nb == "B" ? l.CB : l.CN))) +
                   Tag("nvat" + x, l.NVat) + Tag("wn" + x, FormatAmount(v.net)) +
                   Tag("wv" + x, FormatAmount(v.vat)) + Tag("wb" + x, FormatAmount(v.gross));
        };
        records << Tag("nazw", named.Nazw) + Tag("kod", named.Kod) +
                       side("b", b, vb, pr.before.has_value()) +
                       side("", a, va, pr.after.has_value()) +
                       Tag("ilr", FormatQuantity(R3(R3(a.il) - R3(b.il)))) +
                       Tag("wnr", FormatAmount(R2(va.net - vb.net))) +
                       Tag("wvr", FormatAmount(R2(va.vat - vb.vat))) +
                       Tag("wbr", FormatAmount(R2(va.gross - vb.gross)));
        if (pr.after) difference << a;
        if (pr.before) {
            TSalesLine neg = b;
            // Turning the quantity of the old row makes one ordinary list whose totals are new
            // minus old, so the usual totals and summary routines serve the correction too.
            neg.il = -R3(b.il);
            difference << neg;
        }
    }
    const TSalesTotals t = ComputeSalesTotals(difference, nb, "VAT");
    const double g = t.GrossTotal(), n = t.NetTotal(), v = t.VatTotal();
    p.LineRecords = records;
    p.SummaryRecords = BuildVatSummary(difference, nb, nullptr, true);
    p.AdvanceLineRecords.clear();
    p.AdvanceSummaryRecords.clear();
    // The amount to pay and its words carry no sign; whether it is a refund or a charge is told by
    // the sentence built below.
    FillCommon(p, *r, h, std::abs(g));
    const QString wa = p.CurrencyText;
    QString title = "Faktura Korygująca VAT", ref = "Do Faktury VAT Nr : ";
    if (h.Typ == "KRR") title = "Rachunek Korygujący", ref = "Do Rachunku Nr : ";
    if (h.Typ == "KMA") title = "Faktura Korygująca VAT Marża", ref = "Do Faktury VAT Marża Nr : ";
    if (h.Typ == "KPA") title = "Zwrot Detaliczny", ref = "Do Paragonu : ";
    r->SetMemoValue("MRejFak", title);
    r->SetMemoValue(
        "MrejFV", ref + "<b>" + d.nrK + "</b> z dnia <b>" + StoredDateToText(d.dwyK, ".") + "</b>");
    const QString sg = FormatAmount(std::abs(g));
    QString sentence;
    // Flag 1 selects the short wording, also on a retail return, which otherwise gets no sentence
    // about the amount. A negative difference means money back to the buyer in both wordings.
    if (WskSet(h.WSK, 1))
        sentence = (g < 0 ? "Do zwrotu  <b>" : "Do zapłaty <b>") + sg + " " + wa + "</b>";
    else if (h.Typ != "KPA") {
        sentence = (g < 0 ? "Uznajemy Państwa na kwotę <b>" : "Obciążamy Państwa na kwotę <b>") +
                   sg + " " + wa + "</b>";
        // The VAT part is named only when it changed and only on an ordinary correction; an empty
        // kind counts as one.
        if (v != 0 && (h.Typ == "KOR" || h.Typ.isEmpty()))
            sentence +=
                " w tym zmiana podatku VAT <b>" + FormatAmount(std::abs(v)) + " " + wa + "</b>";
    }
    // A currency correction names its rate, to four places.
    if (!h.Wal.isEmpty() && h.Wal != "PLN" && h.Kurs > 0 &&
        (h.Kurs != 1 || RateUnits(h.Przel) != 1))
        sentence += "   Kurs : <b>" + RateQuotedFor(h) + " = " + FormatGrouped4(R4(h.Kurs)) +
                    " PLN</b>";
    r->SetMemoValue("Muzna2", sentence);
    // Hidden only when both differences are zero, so a correction that moves value between net and
    // VAT still keeps its sentence.
    r->SetVisible("Muzna2", !(g == 0 && v == 0));
    r->SetVariable("tytulem", h.AdrDo);
    r->SetMemoValue("MWN", FormatAmount(n));
    r->SetMemoValue("MWV", FormatAmount(v));
    r->SetMemoValue("MWB", FormatAmount(g));
    CorrectionCaptionsAndColumns(*r, h, g);
    p.SetValueCallback("frxFakKOR", SummaryCallback());
    return p.PrepareReport("frxFakKOR");
}

void PrintInvoice(const QString& id, const TPrintRequest& request) {
    PrintPrepared(PrepareInvoicePrint, id, request);
}

void PrintFinalInvoice(const QString& id, const TPrintRequest& request) {
    PrintPrepared(PrepareFinalInvoicePrint, id, request);
}

void PrintCorrectionInvoice(const QString& id, const TPrintRequest& request) {
    PrintPrepared(PrepareCorrectionInvoicePrint, id, request);
}

// Returns 1 when the document was prepared and passed on, 0 when it could not be prepared, and -1
// when no printout exists for the kind.
int PrintByKind(const QString& kind, const QString& id, const TPrintRequest& request) {
    TFPreview& p = EnsureFPreview();
    TPrintRequest r = request;
    bool (*prepare)(TFPreview&, const QString&) = nullptr;
    // Tested before the general rule for kinds starting with "V", which would otherwise send "VKO"
    // to the ordinary invoice. "VRR" and "VWE" are excluded from that rule so that they reach
    // SalesKindPreparer.
    if (kind == "VKO" || kind == "RKO") {
        prepare = PrepareFinalInvoicePrint;
    } else if (kind == "KOR" || kind == "KMA" || kind == "KPA" || kind == "KRR" || kind == "KEX") {
        prepare = PrepareCorrectionInvoicePrint;
    } else if ((kind.startsWith('V') || kind == "PRO") && kind != "VRR" && kind != "VWE") {
        prepare = PrepareInvoicePrint;
        // Changes the local copy of the request, so the caller's own stays as it was.
        if (kind == "VZA") r.dotMatrix = false;
    } else if (TPrepareRoutine other = SalesKindPreparer(kind)) {
        prepare = other;
    }
    if (!prepare) {
        // The kind is recorded even without a printout, so the print state does not keep naming
        // the previous document.
        PrintKind = kind;
        ShowNotice(NoPrintoutNotice(kind));
        return -1;
    }
    if (!prepare(p, id)) return 0;
    FinishSalesPrint(p, r);
    return 1;
}

// Registers under lower-case template names, so lookups must use the same case. Each entry prints
// with a default request, and calling this again simply replaces the entries.
void InstallSalesPrints() {
    auto& b = PrintBuilders().salesDocument;
    b["frxfakvat"] = [](const QString& id) { PrintInvoice(id, {}); };
    b["frxfaktkoncowa"] = [](const QString& id) { PrintFinalInvoice(id, {}); };
    b["frxfakkor"] = [](const QString& id) { PrintCorrectionInvoice(id, {}); };
}

// Starts from the price of the basis, rounds it before multiplying, and gets the third amount from
// the other two, so net plus VAT equals gross on the printed line. Two pieces at 12.30 gross and
// 23% give 24.60, VAT 24.60 * 23 / 123 = 4.60 and net 20.00; two at 10.00 net give 20.00, 4.60 and
// 24.60.
TPrintedLineValues PrintedLineValues(const TSalesLine& l, const QString& nb) {
    TPrintedLineValues v;
    const int cls = VatClassOfLine(l.stVAT);
    // Classes 0 and 3 carry no tax, so a percentage left on such a line is ignored, as
    // BuildVatSummary does when it keys its labels.
    const double rate = cls == 0 || cls == 3 ? 0 : l.Vat;
    const double q = RoundTo(3, l.il);
    if (nb == "B") {
        v.gross = RoundTo(2, RoundTo(SalePriceDecimals, l.CB) * q);
        v.vat = RoundTo(2, v.gross * rate / (100 + rate));
        v.net = RoundTo(2, v.gross - v.vat);
    } else {
        v.net = RoundTo(2, RoundTo(SalePriceDecimals, l.CN) * q);
        v.vat = RoundTo(2, v.net * rate / 100);
        v.gross = RoundTo(2, v.net + v.vat);
    }
    return v;
}

}  // namespace trovela
