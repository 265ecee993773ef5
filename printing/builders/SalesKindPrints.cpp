/*
 * Builds the printouts of bills, receipts, internal, export and farmer invoices, export packing
 * lists, customer statements, tax-free forms and HDI documents. A Prepare routine reads the
 * document and its lines, takes the report template, turns the lines into tagged text records,
 * fills memos and variables, installs a value callback for fields that need computing, and ends
 * with PrepareReport. It returns false when nothing can be printed. The Print wrappers hand such a
 * routine to PrintPrepared, or show the preview themselves. PrintKind, PrintLanguage and the
 * preview's fields outlive one print, so a routine sets them before it reads captions or fills the
 * report.
 */
#include "printing/builders/SalesKindPrints.h"
#include "printing/builders/PrintedLines.h"
#include "printing/builders/SalesPrints.h"

#include <QDate>
#include <QMap>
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
#include "printing/preview/DocumentPrints.h"
#include "printing/preview/PrintState.h"
#include "printing/preview/ReportBlocks.h"
#include "printing/preview/TFPreview.h"
#include "printing/preview/TemplateCatalogue.h"
#include "sales/editor/SalesRecord.h"
#include "sales/editor/SalesTotals.h"
#include "shell/Tdane.h"

// Q_INIT_RESOURCE declares an external function, so Qt requires it to be expanded outside any
// namespace. Moved into trovela, it would refer to a namespaced symbol that does not exist and the
// program would not link.
static void InitSalesKindTemplates() { Q_INIT_RESOURCE(sales_kind_templates); }

namespace trovela {

namespace {

// RoundTo takes the number of places first. Money goes through R2 and quantities and weights
// through R3, mostly before they are multiplied, so that a printed product can be checked from the
// printed factors: 2.5 times 2.40 gives 6.00.
double R2(double x) { return RoundTo(2, x); }
double R3(double x) { return RoundTo(3, x); }

// The arguments are turned round: the name comes first here, while MakeTag wants the value first.
// Both are QString, so a swapped call would still compile and write a wrong record.
QString Tag(const QString& name, const QString& value) { return MakeTag(value, name); }

// A number as it is stored, with the decimal comma: 5 → "5", 2.5 → "2,5".
QString PlainNumber(double x) { return QString::number(x, 'g', 12).replace('.', ','); }

// Gives the named template with the resources of these printouts registered beforehand. The result
// can be null, and the Prepare routines test it before they touch the report.
report::TReport* KindTemplate(TFPreview& p, const QString& name) {
    // The comma expression runs the registration and yields true. As the initialiser of a static
    // local it runs once, at the first call, and therefore before the first Template lookup made
    // from here.
    static const bool once = (InitSalesKindTemplates(), true);
    (void)once;
    return p.Template(name);
}

// These printouts have no dot-matrix pass.
void PrintPlain(TPrepareRoutine prepare, const QString& id, const TPrintRequest& request) {
    // The request is const and belongs to the caller, so the flag is cleared on a copy. The other
    // settings of the request go through unchanged.
    TPrintRequest plain = request;
    plain.dotMatrix = false;
    PrintPrepared(prepare, id, plain);
}

// The header and the lines a printout lists: its own (IDf) and, by `also`, the lines of other
// documents that point to it. A draft lists all its lines, a saved document the live ones.
bool LoadDocument(const QString& id, TSalesHeader& h, QList<TSalesLine>& lines,
                  const QString& also) {
    // A blank ID is refused before the database is asked. The header is read from "faktury", so
    // documents kept in "dok" need their own loading, as PrepareFarmer and the tax-free form do.
    if (id.trimmed().isEmpty() || !LoadSalesHeader("faktury", id, h)) return false;
    QVariantList params;
    const QString live = h.Akt != "$" ? QString(" AND Anul <> 'T'") : QString();
    // The lines naming the document read down their own index, apart from its own.
    const QString sql = also.isEmpty()
                            ? "SELECT * FROM " + Tab("spec") + " WHERE IDf = ?" + live + " ORDER BY ID"
                            : "SELECT * FROM " + OwnAndNamingLinesSql(h.ID, also, live, live, params) +
                                  " ORDER BY ID";
    // The plain query has one placeholder, filled here. The combined query has its params handled
    // through OwnAndNamingLinesSql, so adding the ID in that case too would leave one value too
    // many.
    if (also.isEmpty()) params << h.ID;
    TDataSet ds;
    // Lines read only in part would print, and be mailed, as the whole document.
    if (!OpenQuery(ds, sql, params)) return ShowReadFailure();
    for (; !ds.Eof(); ds.Next()) lines << SalesLineFromRow(ds);
    // A read error can end the loop just as the last row does, so Failed() is asked once more
    // after it. The caller then gets the failure's result instead of a short list of lines.
    return !ds.Failed() || ShowReadFailure();
}

// The line record of these printouts; the discount as given (plain or to 2 places).
QString LineRecord(const TSalesLine& l, const QString& nb, const QString& discount) {
    // Net, VAT and gross come from the shared calculation for the basis nb ("N" net, "B" gross),
    // while the unit prices are the line's own. The callbacks later read the tags back by name,
    // for example cena0 under the discount percentage, so renaming a tag here means changing them
    // and the templates too.
    const TPrintedLineValues v = PrintedLineValues(l, nb);
    return Tag("nazw", l.Nazw) + Tag("pkwiu", l.PKW) + Tag("kod", l.Kod) + Tag("nrkat", l.Kat) +
           Tag("il", FormatQuantity(R3(l.il))) + Tag("jm", l.JM) +
           Tag("cn", FormatAmount(R2(l.CN))) + Tag("cb", FormatAmount(R2(l.CB))) +
           Tag("nvat", l.NVat) + Tag("prrab", discount) + Tag("wn", FormatAmount(v.net)) +
           Tag("wv", FormatAmount(v.vat)) + Tag("wb", FormatAmount(v.gross)) +
           Tag("cena0", FormatAmount(R2(l.Cena)));
}

// The buyer's tags of the blocks: name, address, tax number, register number and its caption,
// and the recipient.
QString ClientTags(const TSalesHeader& h, const QString& regCaption) {
    // The recipient is held in Odb as a tagged text that uses the same names as the buyer (N1, UL,
    // KP, MI, NIP). Here they get a leading O, so that both parties fit into one text without
    // hiding each other.
    return Tag("N1", h.Nazw) + Tag("N2", h.Nazw2) + Tag("UL", h.Ulic) + Tag("KP", h.KodP) +
           Tag("MI", h.Mias) + Tag("NIP", h.NIP) + Tag("NIPX", h.NIPx) + Tag("REG", h.Reg) +
           Tag("REGPES", regCaption) + Tag("ON1", GetTagValue(h.Odb, "N1")) +
           Tag("OUL", GetTagValue(h.Odb, "UL")) + Tag("OKP", GetTagValue(h.Odb, "KP")) +
           Tag("OMI", GetTagValue(h.Odb, "MI")) + Tag("ONIP", GetTagValue(h.Odb, "NIP"));
}

// The R tag of the options picks the caption of the register number: "1" gives PESEL and "2" gives
// DOW. OS. Any other value, a missing tag included, gives REGON.
QString RegisterCaption(const QString& inf) {
    const QString r = GetTagValue(inf, "R");
    return r == "1" ? QString("PESEL") : r == "2" ? QString("DOW. OS.") : QString("REGON");
}

// The mail address of the printout: the document's EM tag, else its own, then the client's.
void SetMailAddress(TFPreview& p, const TSalesHeader& h) {
    // The assignment comes first so that an address left by an earlier print is overwritten even
    // when this document has none.
    p.MailAddress = GetTagValue(h.Inf, "EM");
    if (p.MailAddress.isEmpty()) p.MailAddress = h.Mail;
    if (!h.IDk.isEmpty()) {
        // The client row is asked last and wins: an address found there replaces the EM tag or the
        // document's own. With no client ID, or an empty address in the row, the one chosen above
        // stays.
        const QString clientMail =
            QueryValue("SELECT Mail FROM " + Tab("klienci") + " WHERE ID = ?", {h.IDk}).toString();
        if (!clientMail.isEmpty()) p.MailAddress = clientMail;
    }
}

// Resets the shared print state for a new document, so that slips, advance records or a source
// kind from an earlier printout do not carry over. It sets PrintKind to the type of the row; a
// routine that prints under another kind has to assign it after this call.
void StartPrint(TFPreview& p, const TSalesHeader& h) {
    PrintKind = h.Typ;
    PrintSourceKind.clear();
    AdvanceInvoiceWithOrderLines = "N";
    p.WithTransferSlip = false;
    p.UnsavedDraft = h.Akt == "$" ? "T" : QString();
    p.DocumentNumber = h.NrR;
    p.AdvanceLineRecords.clear();
    p.AdvanceSummaryRecords.clear();
    SetMailAddress(p, h);
}

// Reads the caption in whatever language PrintLanguage holds at the moment of the call. A Prepare
// routine must therefore set PrintLanguage before its first caption, or the text comes out in the
// language of the print before.
QString Entry(int n) { return InvoicePrintText(ClampPrintLanguage(PrintLanguage), n); }

// Dataset names are written as plain literals in the callbacks; this turns them into QString.
// "ArrayDS" holds the line records and "ArrayDS2" the VAT-rate rows.
QString Field(const report::TDataCursors& c, const char* dataset, const QString& name) {
    return c.Field(QString::fromLatin1(dataset), name);
}

// Tells whether the dataset stands on an existing record: with 3 records the rows 0 to 2 pass,
// while -1 and 3 do not. The callbacks ask this first and print an empty text when it fails.
bool OnRow(const report::TDataCursors& c, const char* dataset) {
    const int row = c.Row(QString::fromLatin1(dataset));
    return row >= 0 && row < c.Count(QString::fromLatin1(dataset));
}

// The VAT-rate rows' p-names from ArrayDS2.
std::optional<QString> SummaryField(const QString& n, const report::TDataCursors& c) {
    // The two kinds of empty answer differ. No value means the name is not one of these four, and
    // the caller may go on looking; an empty string means the name is known but there is no row to
    // read.
    static const QStringList names = {"pwn", "pwv", "pwb", "pnvat"};
    if (!names.contains(n)) return std::nullopt;
    if (!OnRow(c, "ArrayDS2")) return QString();
    // The leading p is cut off to get the record's field name: "pwn" reads "wn" and "pnvat" reads
    // "nvat". The prefix keeps these names apart from the line fields, which are called the same.
    return Field(c, "ArrayDS2", n.mid(1));
}

// The firm's black print of the pass caption (the design's colour otherwise).
void BlackPrint(report::TReport& r, const QString& templateName, const QStringList& frames) {
    // Keeps an untouched copy of each design, because the colours are changed on the report object
    // itself. Without the copy, a black print could not be turned back to colour after DRUKBW is
    // switched off.
    static QMap<QString, std::optional<report::TReport>> designs;
    const QString key = templateName.toLower();
    // A template that fails to load is stored as an empty entry, so it is not loaded again at the
    // next print. The design pointer is then null, and the restoring step is skipped.
    if (!designs.contains(key)) designs.insert(key, LoadPreviewTemplate(templateName));
    const report::TReport* design = designs[key] ? &*designs[key] : nullptr;
    const bool black = Settings().Text("DRUKBW") == "T";
    QStringList names = frames;
    names.prepend("Memo1");
    // Each object first gets its design colours back and is blackened afterwards when DRUKBW is
    // "T". The order matters: the restore must run for colour prints as well, since an earlier
    // black print may have changed the same object.
    for (const QString& n : names) {
        report::TReportObject* o = r.FindObject(n);
        if (!o) continue;
        if (const report::TReportObject* d = design ? design->FindObject(n) : nullptr) {
            o->font.colour = d->font.colour;
            o->frame.colour = d->frame.colour;
        }
        if (!black) continue;
        // Memo1 carries the caption text, so its letters turn black. For the frames named by the
        // caller the border is changed, and their text keeps its design colour.
        if (n == "Memo1")
            o->font.colour = Qt::black;
        else
            o->frame.colour = Qt::black;
    }
}

// The title of a bill in the foreign languages.
QString BillTitle(int lang) {
    // The index is not checked here. It must lie between 0 and 4, which PrepareBillPrint ensures
    // before calling; a new title also needs the limit there raised.
    static const char* const titles[] = {"Rachunek", "Invoice", "Rechnung", "Facture", "Conto"};
    return QString::fromUtf8(titles[lang]);
}

}  // namespace

// Fills "frxRachunek" from the bill's own lines and from those of other documents that name it in
// IDwz. Loading and the template lookup come before StartPrint, so a failure there leaves the
// shared print state as it was.
bool PrepareBillPrint(TFPreview& p, const QString& id) {
    TSalesHeader h;
    QList<TSalesLine> lines;
    if (!LoadDocument(id, h, lines, "IDwz")) return false;
    report::TReport* r = KindTemplate(p, "frxRachunek");
    if (!r) return false;
    StartPrint(p, h);
    const FirmSettings& st = Settings();
    // Polish, English, German, French or Italian; the other languages print Polish.
    int lang = ClampPrintLanguage(h.Defni);
    // The bill has titles for the languages 0 to 4 only. A language of 6, for instance, falls back
    // to 0, and because PrintLanguage takes the corrected value the captions from Entry turn
    // Polish together with the title.
    if (lang < 0 || lang > 4) lang = 0;
    PrintLanguage = lang;
    p.DocumentWord = BillTitle(lang);
    // Only an exact "B" means prices on the gross basis; an empty or any other value counts as
    // net. The same nb goes to the line records and to the total, which keeps the two in
    // agreement.
    const QString nb = h.NB == "B" ? "B" : "N";
    QStringList records;
    double discountSum = 0, quantitySum = 0;
    for (const TSalesLine& l : lines) {
        records << LineRecord(l, nb, PlainNumber(l.PrRab));
        // The sum of percentages has no meaning as a figure and is not printed. It only answers
        // whether the discount columns are shown: lines with 0, 5 and 10 give 15, which is above
        // 0.
        discountSum += l.PrRab;
        quantitySum += R3(l.il);
    }
    const bool discount = discountSum > 0;
    BlackPrint(*r, "frxRachunek", {});
    // Captions.
    const QString br = "\r";
    // In Polish the title stays a reference to the variable dokument, which is set further down
    // from the type: RMA, RZA or a plain bill. In the other languages the translated word is
    // written straight into the memo.
    r->SetMemoText("MRejFak", lang > 0 ? BillTitle(lang) : QString("[dokument]"));
    for (const auto& [memo, n] :
         std::initializer_list<std::pair<const char*, int>>{{"Memo2", 1},
                                                            {"Memo3", 2},
                                                            {"Memo4", 3},
                                                            {"Memo1", 4},
                                                            {"Memo10", 5},
                                                            {"Modb", 6},
                                                            {"Mlp", 7},
                                                            {"Memo16", 8},
                                                            {"Memo17", 9},
                                                            {"Memo18", 10},
                                                            {"Mcena", 11},
                                                            {"Memo12", 12},
                                                            {"Memo37", 13},
                                                            {"Memo41", 14},
                                                            {"MnrKonta", 15},
                                                            {"Memo39", 17}})
        r->SetMemoText(memo, Entry(n));
    // The signature captions hold references to owyst and oodbi, not the names themselves. The
    // names arrive later as variables, so exchanging the two texts moves caption and name
    // together.
    QString left, right;
    if (lang > 0) {
        r->SetMemoText("Memo42", QString());
        r->SetMemoText("Memo43", Entry(29));
        left = Entry(16) + br + "<b>[owyst]</b>";
        right = Entry(21) + br + "<b>[oodbi]</b>";
    } else {
        r->SetMemoText("Memo42", "Słownie :");
        r->SetMemoText("Memo43", "Sposób zapłaty :");
        left = "Wystawił(a)" + br + "<b>[owyst]</b>";
        right = "Odebrał(a)" + br + "<b>[oodbi]</b>";
        // The issuer signs on the right.
        if (st.Text("WYSTFA") == "P") std::swap(left, right);
    }
    r->SetMemoText("MosL", left);
    r->SetMemoText("MosP", right);
    // With FDSP at 1 the sale date is left out, so its caption Memo3 and its value Memo6 are
    // switched together. They are set in both directions, because an earlier print may have left
    // them hidden.
    const bool saleDate = st.N1("FDSP") != 1;
    r->SetVisible("Memo3", saleDate);
    r->SetVisible("Memo6", saleDate);
    r->SetVariable("dokument", h.Typ == "RMA"   ? QString("Faktura VAT marża")
                               : h.Typ == "RZA" ? QString("Faktura VAT marża zaliczkowa")
                                                : QString("Rachunek"));
    const TDocOptions o = ReadInf(h.Inf);
    // Brings back objects that the report may still have hidden. For Mkonto and MnrKonta this is
    // not the final state; the bank test near the end decides about them.
    for (const char* n : {"MosL", "MosP", "Modb", "Modbiorca", "Mkonto", "MnrKonta"})
        r->SetVisible(n, true);
    r->SetVisible("Memo4", !o.noDueDate);
    r->SetVisible("Mterzap", !o.noDueDate);
    // The total and the parties.
    const double g = ComputeSalesTotals(lines, nb, "VAT").GrossTotal();
    // The gross total g is computed from the listed lines, including those that came in through
    // IDwz, so it agrees with the table above it. The paid amount z is the one stored in the
    // header.
    const double z = R2(h.Zap);
    p.LineRecords = records;
    p.SummaryRecords.clear();
    r->SetMemoValue("Msprzedawca",
                    p.BuildSellerHeaderForLanguage("", Tag("BANKN", h.BankN) + Tag("BANK", h.Bank),
                                                   QString::number(lang)));
    r->SetMemoValue("Modbiorca", p.BuildBuyerBlock(ClientTags(h, RegisterCaption(h.Inf))));
    for (const char* n : {"Mrab", "MDrab", "Srab"}) r->SetVisible(n, discount);
    // Paid and remaining.
    r->SetVisible("Mzap", z > 0 && st.Text("POZOFA") == "T");
    // With nothing paid both variables are a plain "0". Otherwise they hold the paid sum and the
    // remainder: a total of 100.00 with 30.00 paid gives 30.00 and 70.00.
    r->SetVariable("zaplacono", z > 0 ? FormatAmount(z) : QString("0"));
    r->SetVariable("dozaplaty", z > 0 ? FormatAmount(R2(g - z)) : QString("0"));
    const int days = h.Dni;
    // The note needs both conditions: the remainder is exactly 0 after rounding to 2 places, and
    // the term is 0 days. A fully paid bill with a 14-day term prints its term without the note.
    const QString paidNote = R2(g - z) == 0 && days == 0 ? QString(" (zapłacono)") : QString();
    // Polish prints show "zł" for PLN or for an empty currency, the other languages show the code
    // PLN. The text must be settled before the variables wa, wal and slownie are filled from it.
    p.CurrencyText = lang == 0 ? (h.Wal.isEmpty() || h.Wal == "PLN" ? QString("zł") : h.Wal)
                               : (h.Wal.isEmpty() ? QString("PLN") : h.Wal);
    r->SetVariable("typdok", OriginalCaption(lang));
    r->SetVariable("NB", nb);
    r->SetVariable("miasto", p.IssuePlace());
    r->SetVariable("datawyst", StoredDateToText(h.Dwy, "."));
    r->SetVariable("datazapl", StoredDateToText(h.Tpl, "."));
    r->SetVariable("datasprz", FormatStoredDate(h.Dsp, VariantToInt(st.Text("FDSP")), "."));
    r->SetVariable("nrrej", h.NrR);
    r->SetVariable("Rzap", h.Fp);
    // Without a due date the whole text is empty, the paid note included. Otherwise the note
    // follows the wording of the term in the print language.
    r->SetVariable("dni",
                   o.noDueDate ? QString() : TFPreview::PaymentTermText(days, lang) + paidNote);
    r->SetVariable("SumWB", FormatAmount(g));
    r->SetVariable("wa", p.CurrencyText);
    r->SetVariable("wal", p.CurrencyText);
    const QString code = h.Wal.isEmpty() ? QString("PLN") : h.Wal;
    // Polish spells the amount out with the currency taken from its code, so it gets "PLN" and not
    // "zł". The other languages spell single digits, and the currency text is added by hand.
    r->SetVariable("slownie", lang == 0 ? AmountInWords(code, g)
                                        : AmountInDigitWords(lang, g) + " " + p.CurrencyText);
    r->SetVariable("BKnr", h.BankN);
    r->SetVariable("BKnazw", h.Bank);
    r->SetVariable("owyst", h.osWy);
    r->SetVariable("oodbi", h.osOd);
    r->SetVariable("uwagi", h.Notk);
    // The quantity total on request, the remarks when there are any.
    r->SetMemoValue("Sil", FormatQuantity(R3(quantitySum)));
    r->SetVisible("Lil", o.sumQuantities);
    r->SetVisible("Sil", o.sumQuantities);
    r->SetVisible("Muwagi", !h.Notk.isEmpty());
    const TPrintSettings ps = p.PrintSettings();
    LoadReportPicture(*r, "Plogo", ps);
    p.LoadCertificatePicture(*r, "PicCert");
    p.LoadStampPicture(*r, "MosL", "MosP");
    p.FillFooterTexts(*r, true);
    // Bank lines: with a payment term, or always when the firm asks; never when both are empty.
    const bool bank =
        (days != 0 || st.N1("CENNET") == 1) && !(h.BankN.isEmpty() && h.Bank.isEmpty());
    r->SetMemoText("Mkonto", bank ? QString("<b>[BKnr]</b> [BKnazw]") : QString());
    r->SetVisible("Mkonto", bank);
    r->SetVisible("MnrKonta", bank);
    // The callback answers two fields the records hold in raw form: the PKWiU code gets brackets
    // on its own line, and the discount gets a percent sign with cena0 below it. For any other
    // name it returns no value, which means the callback does not claim it.
    p.SetValueCallback(
        "frxRachunek",
        [](const QString& name, const report::TDataCursors& c) -> std::optional<QString> {
            const QString n = name.toLower();
            if (n != "pkwiu" && n != "prrab") return std::nullopt;
            if (!OnRow(c, "ArrayDS")) return QString();
            if (n == "pkwiu") {
                const QString code = Field(c, "ArrayDS", "pkwiu");
                return code.isEmpty() ? QString() : "\r[" + code + "]";
            }
            return Field(c, "ArrayDS", "prrab") + "%\r" + Field(c, "ArrayDS", "cena0");
        });
    return p.PrepareReport("frxRachunek");
}

// Fills "frxParagon" from the receipt's own lines and from those that name it in IDpar. Unlike the
// bill it keeps any language ClampPrintLanguage allows, and it also builds the VAT-rate rows that
// SummaryField reads.
bool PrepareReceiptPrint(TFPreview& p, const QString& id) {
    TSalesHeader h;
    QList<TSalesLine> lines;
    if (!LoadDocument(id, h, lines, "IDpar")) return false;
    report::TReport* r = KindTemplate(p, "frxParagon");
    if (!r) return false;
    StartPrint(p, h);
    PrintLanguage = ClampPrintLanguage(h.Defni);
    const int lang = ClampPrintLanguage(PrintLanguage);
    p.DocumentWord = "Paragon";
    const FirmSettings& st = Settings();
    const QString nb = h.NB == "B" ? "B" : "N";
    QStringList records;
    double discountSum = 0;
    for (const TSalesLine& l : lines) {
        records << LineRecord(l, nb, FormatAmount(R2(l.PrRab)));
        // Here the discount is measured in money, quantity times the amount from MarginAmount,
        // whereas the bill adds up percentages. A line with a quantity of 0 therefore adds
        // nothing, whatever its percentage.
        discountSum += R2(R3(l.il) * MarginAmount(R2(l.CB), R2(l.PrRab)));
    }
    // The sum is rounded before the test, so tiny remainders of floating-point arithmetic do not
    // bring up the discount column.
    const bool discount = R2(discountSum) > 0;
    r->page.marginLeft = 10;
    p.LineRecords = records;
    QString totals;
    p.SummaryRecords = BuildVatSummary(lines, nb, &totals);
    const TSalesTotals t = ComputeSalesTotals(lines, nb, "VAT");
    // All three totals come from one calculation over the same lines and the same basis as the
    // records, so net, VAT and gross belong together.
    const double g = t.GrossTotal(), n = t.NetTotal(), v = t.VatTotal();
    r->SetMemoValue("Msprzedawca", p.BuildSellerHeader("", ""));
    r->SetMemoValue("Mfp", " " + h.Fp);
    r->SetVisible("Lnab", !h.AdrDo.isEmpty());
    r->SetVisible("Mnab", !h.AdrDo.isEmpty());
    r->SetMemoValue("Mnab", h.AdrDo);
    r->SetVisible("Mrab", discount);
    r->SetVisible("MDrab", discount);
    // PANETDRU switches the caption Lnet and its value Dnet as a pair. The caption text itself is
    // made further down from the price caption, with " net." added.
    const bool net = st.Text("PANETDRU") == "T";
    r->SetVisible("Lnet", net);
    r->SetVisible("Dnet", net);
    r->SetMemoText("MRejFak", "Paragon");
    for (const auto& [memo, e] : std::initializer_list<std::pair<const char*, int>>{{"Memo2", 1},
                                                                                    {"Memo3", 2},
                                                                                    {"Memo1", 4},
                                                                                    {"Lsp", 5},
                                                                                    {"Lnab", 6},
                                                                                    {"Mlp", 7},
                                                                                    {"Mnaz", 8},
                                                                                    {"Mil", 9},
                                                                                    {"Mjm", 10},
                                                                                    {"Mcena", 11},
                                                                                    {"Mwart", 26},
                                                                                    {"Mraz", 13},
                                                                                    {"Mzap", 14}})
        r->SetMemoText(memo, Entry(e));
    r->SetMemoText("Lnet", Entry(11) + " net.");
    const QString wal = h.Wal.isEmpty() ? QString("PLN") : h.Wal;
    // "zł" is used only when the print is in Polish and the currency is PLN; PLN in another
    // language keeps its code. The amount in words below uses wal, the code, since AmountInWords
    // is given the currency by code.
    p.CurrencyText = lang == 0 && wal == "PLN" ? QString("zł") : wal;
    r->SetVariable("typdok", OriginalCaption(lang));
    r->SetVariable("miasto", p.IssuePlace());
    r->SetVariable("datawyst", StoredDateToText(h.Dwy, "."));
    r->SetVariable("datasprz", FormatStoredDate(h.Dsp, VariantToInt(st.Text("FDSP")), "."));
    r->SetVariable("wal", p.CurrencyText);
    r->SetVariable("nrrej", h.NrR);
    r->SetVariable("SumWB", FormatAmount(g));
    r->SetVariable("SumWN", FormatAmount(n));
    r->SetVariable("SumWV", FormatAmount(v));
    r->SetVariable("slownie",
                   lang == 0 ? AmountInWords(wal, g) : AmountInDigitWords(lang, g) + " " + wal);
    r->SetVariable("uwagi", h.Notk);
    r->SetVisible("Muwagi", !h.Notk.isEmpty());
    p.FillFooterTexts(*r, true);
    p.SetValueCallback(
        "frxParagon",
        [](const QString& name, const report::TDataCursors& c) -> std::optional<QString> {
            const QString n = name.toLower();
            // The summary names are tried first. An empty string counts as an answer here, because
            // the test is whether the optional holds a value, so "pwn" without a row prints blank
            // and does not fall through to the line fields.
            if (auto s = SummaryField(n, c)) return s;
            if (n != "nazw" && n != "prrab" && n != "opis") return std::nullopt;
            if (!OnRow(c, "ArrayDS")) return QString();
            // The name field is extended and not just passed on: the PKWiU code follows on a new
            // line in brackets when the line has one. This relies on the record keeping name and
            // code in separate tags.
            if (n == "nazw") {
                const QString code = Field(c, "ArrayDS", "pkwiu");
                return Field(c, "ArrayDS", "nazw") +
                       (code.isEmpty() ? QString() : "\r[PKWiU:" + code + "]");
            }
            if (n == "opis") {
                const QString d = Field(c, "ArrayDS", "opis");
                return d.isEmpty() ? QString() : "\r" + d;
            }
            return Field(c, "ArrayDS", "prrab") + "%\r" + Field(c, "ArrayDS", "cena0");
        });
    return p.PrepareReport("frxParagon");
}

// Fills "frxFakWew" for an acquisition that the firm documents itself. The parties change places
// compared with a sale: the header's client is printed as the supplier, and the firm is built into
// the buyer's memo.
bool PrepareInternalInvoicePrint(TFPreview& p, const QString& id) {
    TSalesHeader h;
    QList<TSalesLine> lines;
    // The empty third argument limits the list to the document's own lines; no other document's
    // lines are brought in.
    if (!LoadDocument(id, h, lines, QString())) return false;
    report::TReport* r = KindTemplate(p, "frxFakWew");
    if (!r) return false;
    StartPrint(p, h);
    // Polish only.
    PrintLanguage = 0;
    p.DocumentWord = "Faktura";
    // The frames are named by the caller because templates differ in which objects carry the pass
    // colour. Memo1 need not be listed, as BlackPrint adds it itself.
    BlackPrint(*r, "frxFakWew", {"MRejFak", "Memo9", "Memo10", "Memo8"});
    const QString nb = h.NB == "B" ? "B" : "N";
    QStringList records;
    for (const TSalesLine& l : lines) {
        QString rec = LineRecord(l, nb, FormatAmount(R2(l.PrRab)));
        rec += Tag("cenw", FormatAmount(R2(l.Cena)));
        records << rec;
    }
    p.LineRecords = records;
    p.SummaryRecords = BuildVatSummary(lines, nb, nullptr);
    p.CurrencyText = h.Wal.isEmpty() || h.Wal == "PLN" ? QString("zł") : h.Wal;
    r->SetVariable("NB", nb);
    // Two currencies are on the form: wa is fixed at PLN, while wal follows the document. The
    // amounts in words below are also spelled in PLN.
    r->SetVariable("wa", "PLN");
    r->SetVariable("wal", p.CurrencyText);
    const TSalesTotals t = ComputeSalesTotals(lines, nb, "VAT");
    const double g = t.GrossTotal(), n = t.NetTotal(), v = t.VatTotal();
    // The supplier under "Dostawca", the firm itself under "Nabywca".
    r->SetMemoValue("Msprzedawca", p.BuildBuyerBlock(ClientTags(h, "REGON")));
    r->SetMemoValue("Modbiorca", p.BuildSellerHeader("", ""));
    r->SetMemoValue("Mopi", h.Notk);
    // When the rate is quoted for a single unit, the currency code stands alone; otherwise
    // RateQuotedFor supplies the left side, so the reader sees how many units the rate covers.
    // Date and table are added only when stored, so the text has no dangling "z dnia" or "tabela".
    const QString rate =
        "<b>" + (RateUnits(h.Przel) == 1 ? h.Wal : RateQuotedFor(h)) + "</b> = <b>" +
        FormatGrouped4(RoundTo(4, h.Kurs)) + "</b>" +
        (h.Drozl.isEmpty() ? QString() : " z dnia <b>" + StoredDateToLongText(h.Drozl) + "</b>") +
        (h.Defn.isEmpty() ? QString() : " tabela <b>" + h.Defn + "</b>");
    r->SetMemoText("Mkurs", rate);
    // The supplier's invoice date as issued, the acquisition (Zasob) as the sale date.
    const QString acquired = h.Zasob.isEmpty() ? h.Dsp : h.Zasob;
    r->SetVariable("datawyst", StoredDateToText(h.Dsp, "."));
    r->SetVariable("datasprz",
                   FormatStoredDate(acquired, VariantToInt(Settings().Text("FDSP")), "."));
    r->SetVariable("nrrej", h.NrR);
    r->SetVariable("SumWN", FormatAmount(n));
    r->SetVariable("SumWB", FormatAmount(g));
    r->SetVariable("SumWV", FormatAmount(v));
    r->SetVariable("slownie", AmountInWords("PLN", g));
    r->SetVariable("owyst", h.osWy);
    // The VAT is spelled out separately from the gross amount above. Both come from the same
    // totals as the figures in SumWV and SumWB.
    r->SetMemoValue("Mvsl", "( słownie " + AmountInWords("PLN", v) + " )");
    LoadReportPicture(*r, "Plogo", p.PrintSettings());
    p.FillFooterTexts(*r, true);
    p.SetValueCallback("frxFakWew", [](const QString& name, const report::TDataCursors& c) {
        return SummaryField(name.toLower(), c);
    });
    return p.PrepareReport("frxFakWew");
}

namespace {

// An entry of the captions table, or its Polish text where the table has none.
QString EntryOr(int n, const char* polish) {
    // The fallback is Polish in whatever language the document prints, since the captions table is
    // the only source of translations. It is meant for entries that some languages may lack, such
    // as the weights and the delivery terms.
    const QString t = Entry(n);
    return t.isEmpty() ? QString::fromUtf8(polish) : t;
}

// The document word of an export invoice in the print language.
QString ExportWord(int lang) {
    // The list is read with the clamped language as its index, so it must have a word for every
    // value ClampPrintLanguage can return. Widening that range without adding words here would
    // read past the end of the array.
    static const char* const words[] = {"Faktura",        "Invoice",       "Rechnung",
                                        "Facture",        "Fattura",       "Rechnung",
                                        "IVA en factura", "Fakturu s DPH", "Faktúru s DPH"};
    return QString::fromUtf8(words[ClampPrintLanguage(lang)]);
}

// An export document as LoadExport leaves it, used by both the invoice and the packing list. The
// sums are texts because the weights may come from the document's own tags as typed, not from a
// calculation.
struct TExportDocument {
    TSalesHeader h;
    QList<TSalesLine> lines;
    QString net, gross, quantity;  // weight and quantity sums as printed
    bool discount = false;
};

// An export document's lines with their weights: net (`Waga`) and gross (`Op1`) per unit.
bool LoadExport(const QString& id, TExportDocument& d) {
    // Only the document's own lines count. The sums are built in local numbers and formatted once
    // at the end, so d gets its weights only after the loading has succeeded.
    if (!LoadDocument(id, d.h, d.lines, QString())) return false;
    double net = 0, gross = 0, quantity = 0;
    for (const TSalesLine& l : d.lines) {
        // Unit weight and quantity are rounded to 3 places, and so is their product, before it is
        // added. With 2.5 units, a net weight of 1.25 and a gross weight of 1.3, the line adds
        // 3.125 net and 3.25 gross. Op1 is stored as text and has to be converted first.
        net += R3(R3(l.il) * R3(l.Waga));
        gross += R3(R3(l.il) * R3(VariantToFloat(l.Op1)));
        quantity += R3(l.il);
        // Any percentage other than 0 counts, a negative one too. This differs from the bill,
        // where the sum of the percentages must be above 0.
        if (l.PrRab != 0) d.discount = true;
    }
    d.net = FormatQuantity(R3(net));
    d.gross = FormatQuantity(R3(gross));
    d.quantity = FormatQuantity(R3(quantity));
    // Lines without weights leave the document's own (Inf N and B).
    if (R3(net) == 0) d.net = GetTagValue(d.h.Inf, "N");
    // Net and gross fall back separately, so a document can take its net weight from the lines and
    // its gross weight from the B tag. The zero test works on the rounded number, because the
    // formatted text is no longer fit for comparing.
    if (R3(gross) == 0) d.gross = GetTagValue(d.h.Inf, "B");
    return true;
}

// Positions count from 1, so position 9 reads index 8. A text that is too short reads as not set,
// which lets older or empty flag texts through without a range error; a position below 1 must not
// be passed.
bool Flag(const QString& wsk, int position) {
    return wsk.size() >= position && wsk.at(position - 1) == QLatin1Char('T');
}

// The conversion note of a currency invoice: the rate to 4 places, its date and table, the PLN
// total; none at a rate of 1 or when the document hides the rate.
QString ConversionNote(const TSalesHeader& h) {
    // A rate of 1 is skipped only when it is quoted for one unit. A rate of 1 for 100 units is a
    // real conversion and is printed. The ninth flag of WSK suppresses the note even when a rate
    // exists.
    if ((h.Kurs == 1 && RateUnits(h.Przel) == 1) || h.Kurs <= 0 || Flag(h.WSK, 9)) return {};
    return "Przeliczono po kursie  <b>" + RateQuotedFor(h) + "</b> = <b>" +
           FormatGrouped4(RoundTo(4, h.Kurs)) + "</b>  z dn. <b>" + StoredDateToLongText(h.Drozl) +
           "</b>  tabela <b>" + h.RejVKO + "</b>  ( Razem <b>" +
           FormatAmount(DocumentInPln(h, h.Wart)) + "</b> PLN )";
}

QString ExportClientTags(const TSalesHeader& h) {
    // The second name is dropped when the first already contains it, so that "Alfa Beta" with the
    // second name "Beta" is not printed as "Alfa Beta Beta". Compared with ClientTags, the country
    // and the delivery address are added and the register number itself is left out.
    const QString n2 = !h.Nazw2.isEmpty() && h.Nazw.contains(h.Nazw2) ? QString() : h.Nazw2;
    return Tag("N1", h.Nazw) + Tag("N2", n2) + Tag("KRAJ", h.Kraj) + Tag("UL", h.Ulic) +
           Tag("KP", h.KodP) + Tag("MI", h.Mias) + Tag("NIP", h.NIP) + Tag("NIPX", h.NIPx) +
           Tag("REGPES", "REGON") + Tag("ON1", GetTagValue(h.Odb, "N1")) +
           Tag("OUL", GetTagValue(h.Odb, "UL")) + Tag("OKP", GetTagValue(h.Odb, "KP")) +
           Tag("OMI", GetTagValue(h.Odb, "MI")) + Tag("ONIP", GetTagValue(h.Odb, "NIP")) +
           Tag("ADRDO", h.AdrDo);
}

// The parties of an export printout, exchanged when the firm prints itself on the right.
void ExportParties(TFPreview& p, report::TReport& r, const TSalesHeader& h, bool hints) {
    // Builds both party blocks and puts them into the left and right memos with matching captions.
    // Entry is used for the captions, so PrintLanguage must be set before this is called. With
    // hints on, "T" is passed to both block builders and a Polish word follows each caption.
    const QString j2 = hints ? QString("T") : QString("N");
    // An export print needs a country prefix before the tax number, so "PL" is used when the firm
    // has none stored; a prefix of blanks counts as none.
    const QString prefix =
        p.FirmData().NIPx.trimmed().isEmpty() ? QString("PL") : p.FirmData().NIPx.trimmed();
    const QString bank = Tag("BANK", h.Bank) + Tag("BANKN", h.BankN) + Tag("SWIFT", h.BankS);
    const QString seller = p.BuildSellerHeaderForLanguage(prefix, bank, j2);
    const QString buyer = p.BuildBuyerBlockForLanguage(ExportClientTags(h), j2);
    const auto hint = [&](const char* t) { return hints ? QString::fromUtf8(t) : QString(); };
    QString sellerCaption = Entry(5) + hint(" (Sprzedawca)");
    QString buyerCaption = Entry(6) + hint(" (Nabywca)");
    // The memo names stand for places on the page, not for roles. When WYSTFA is 1, Msprzedawca
    // receives the buyer and Modbiorca the firm, and the captions Memo10 and Memo9 must be
    // exchanged in the same way or each block would stand under the wrong heading.
    const bool swap = Settings().N1("WYSTFA") == 1;
    r.SetMemoText("Memo10", swap ? buyerCaption : sellerCaption);
    r.SetMemoText("Memo9", swap ? sellerCaption : buyerCaption);
    r.SetMemoValue("Msprzedawca", swap ? buyer : seller);
    r.SetMemoValue("Modbiorca", swap ? seller : buyer);
}

// The catalogue number before a line's name, unless the firm prints none.
std::optional<QString> CatalogueNumber(const report::TDataCursors& c) {
    // Always gives a value, empty when the line has no number or NRKATDRU is "N". The caption
    // comes from NRKAT or a default: number 123 gives "(Nr katalogowy: 123)" and a line break, so
    // the name starts on the next line.
    const QString kat = Field(c, "ArrayDS", "nrkat");
    if (kat.isEmpty() || Settings().Text("NRKATDRU") == "N") return QString();
    const QString caption =
        Settings().Text("NRKAT").isEmpty() ? QString("Nr katalogowy") : Settings().Text("NRKAT");
    return "(" + caption + ": " + kat + ")\r";
}

}  // namespace

// Fills "frxFakEX" for an export invoice, with Polish hints beside the foreign captions when the
// J2 tag is "T". Amounts are on the net basis, and the WSK flags decide which columns and notes
// appear.
bool PrepareExportInvoicePrint(TFPreview& p, const QString& id) {
    TExportDocument d;
    if (!LoadExport(id, d)) return false;
    const TSalesHeader& h = d.h;
    report::TReport* r = KindTemplate(p, "frxFakEX");
    if (!r) return false;
    // This sets PrintKind to the row's type, so the export kind has to be assigned after it. In
    // the other order an invoice of a non-export type would lose its "EXU".
    StartPrint(p, h);
    // "EXP" and "EXU" print as themselves, any other flagged invoice as an "EXU".
    PrintKind = h.Typ.startsWith('E') ? h.Typ : QString("EXU");
    PrintLanguage = ClampPrintLanguage(h.Defni);
    const int lang = ClampPrintLanguage(PrintLanguage);
    p.DocumentWord = ExportWord(lang);
    const bool hints = GetTagValue(h.Inf, "J2") == "T";
    // With hints off this yields an empty text, so the captions below can be written as one
    // expression for both cases. The hints are Polish in any print language.
    const auto hint = [&](const char* t) { return hints ? QString::fromUtf8(t) : QString(); };
    const FirmSettings& st = Settings();
    // Captions.
    QString title = (lang == 0 ? EntryOr(45, "Faktura") : ExportWord(lang)) + hint(" (Faktura)");
    // A proforma uses the same template; it is told apart by this addition to the title.
    if (h.Typ == "PRO") title += " PROFORMA";
    r->SetMemoText("MRejFak", title);
    // The SZT tag names the quantity a price refers to. "100 szt" is added to the price caption,
    // while an empty tag or "1 szt" adds nothing, as a price for one piece needs no remark.
    const QString unit = GetTagValue(h.Inf, "SZT");
    const QString br = "\r";
    r->SetMemoText("Memo2", Entry(1));
    r->SetMemoText("Memo3", hint("(Data sprzedaży) ") + Entry(2));
    r->SetMemoText("Memo4", hint("(Termin płatności) ") + Entry(3));
    r->SetMemoText("Memo1", Entry(4));
    r->SetMemoText("Memo15", Entry(7));
    r->SetMemoText("Memo16", Entry(8) + hint(" (Nazwa towaru/usługi)"));
    r->SetMemoText("Memo17", Entry(9) + (hints ? br + "(ilość)" : QString()));
    r->SetMemoText("Memo18", Entry(10) + (hints ? br + "(JM)" : QString()));
    r->SetMemoText("Mcena", Entry(11) + (hints ? br + "(Cena)" : QString()) +
                                (unit.isEmpty() || unit == "1 szt" ? QString() : " " + unit));
    r->SetMemoText("Memo11", Entry(23));
    r->SetMemoText("Memo12", Entry(12) + (hints ? br + "(Wartość)" : QString()));
    r->SetMemoText("Memo37", hint("(Razem) ") + Entry(13));
    r->SetMemoText("Memo41", hint("(Do zapłaty) ") + Entry(14));
    r->SetMemoText("MNrKonta", hint("(Konto) ") + Entry(15));
    r->SetMemoText("Memo45", Entry(16) + hint(" (Sprzedawca <podpis>)"));
    r->SetMemoText("Memo20", hint("(Strona) ") + Entry(17));
    r->SetMemoText("Lwardost", EntryOr(18, "Warunki dostawy :"));
    r->SetMemoText("Memo46", Entry(21) + hint(" (Nabywca <podpis>)"));
    r->SetMemoText("Msposob", hint("(Zapłata) ") + Entry(29));
    r->SetMemoText("Lwaga", EntryOr(32, "Waga netto kg"));
    r->SetMemoText("Lwagab", EntryOr(33, "Waga brutto"));
    r->SetMemoText("Mrab", Entry(40));
    r->SetMemoText("Mzap", Entry(44));
    // The twelfth flag prints caption 42. With hints on its Polish wording is added in brackets,
    // taken from language 0 of the same table; otherwise the memo is emptied so no earlier text
    // remains.
    const bool reverseCharge = Flag(h.WSK, 12);
    r->SetMemoValue("Minf",
                    reverseCharge
                        ? Entry(42) + (hints ? " (" + InvoicePrintText(0, 42) + ")" : QString())
                        : QString());
    // Captions with a hint are longer, so the letters shrink from 9 to 7. The size is assigned in
    // both cases, otherwise a bilingual print would leave small letters for the next one.
    for (const char* n : {"Memo41", "Msposob", "MNrKonta"})
        if (report::TReportObject* o = r->FindObject(n)) o->font.size = hints ? 7 : 9;
    if (report::TReportObject* o = r->FindObject("Mkonto")) o->font.size = 9;
    ExportParties(p, *r, h, hints);
    BlackPrint(*r, "frxFakEX", {"MRejFak", "Memo9", "Memo10", "Memo8"});
    const bool saleDate = st.N1("FDSP") != 1;
    r->SetVisible("Memo3", saleDate);
    r->SetVisible("Memo6", saleDate);
    // The column needs a line with a discount and can still be hidden by the fifth flag. The
    // caption and the value are switched together.
    const bool discount = d.discount && !Flag(h.WSK, 5);
    r->SetVisible("Mrab", discount);
    r->SetVisible("MDrab", discount);
    // The lines on the net basis; the total is their net sum.
    QStringList records;
    // The basis is fixed at "N" and the header's NB is not consulted. The total below must use the
    // same "N", or it would not match the sum of the lines.
    for (const TSalesLine& l : d.lines) {
        QString rec = LineRecord(l, "N", PlainNumber(l.PrRab));
        records << rec;
    }
    p.LineRecords = records;
    p.SummaryRecords.clear();
    // The net total is taken as the invoice amount: the remainder, the sum in words and Suma all
    // rest on it.
    const double total = ComputeSalesTotals(d.lines, "N", "VAT").NetTotal();
    const QString wal = h.Wal.isEmpty() ? QString("PLN") : h.Wal;
    p.CurrencyText = wal;
    r->SetVariable("wa", wal);
    r->SetMemoValue("Mzam", h.RejZS);
    r->SetVariable("typdok", OriginalCaption(lang));
    r->SetVariable("miasto", p.IssuePlace());
    r->SetVariable("datawyst", StoredDateToText(h.Dwy, "."));
    r->SetVariable("datazapl", StoredDateToText(h.Tpl, "."));
    r->SetVariable("datazap2", StoredDateToText(h.Tpl, "."));
    r->SetVariable("datasprz", FormatStoredDate(h.Dsp, VariantToInt(st.Text("FDSP")), "."));
    r->SetVariable("nrrej", h.NrR);
    r->SetVariable("Suma", FormatAmount(total));
    // Paid and left to pay.
    const double paid = R2(h.Zap);
    // Both sides are rounded before and after subtracting, so the comparison with 0 below is made
    // on whole hundredths: 250.00 less 100.00 leaves 150.00.
    const double rest = R2(R2(total) - paid);
    // A remainder above 0 is shown by itself, while a settled or overpaid invoice shows it only if
    // POZOFA is "T". NPOZOFA at "T" overrides both, so it hides even an open remainder.
    const bool restShown = (rest > 0 || st.Text("POZOFA") == "T") && st.Text("NPOZOFA") != "T";
    r->SetVisible("Mzap", restShown);
    r->SetVariable("zaplacono", restShown ? FormatAmount(paid) : QString("0"));
    r->SetVariable("dozaplaty", restShown ? FormatAmount(rest) : QString("0"));
    r->SetMemoValue("Mkonto", h.BankN);
    r->SetMemoValue("MkontoBa",
                    h.Bank + (h.BankS.isEmpty() ? QString() : "  Swift: <b>" + h.BankS + "</b>"));
    r->SetVariable("owyst", h.osWy);
    const QString note = ConversionNote(h);
    r->SetMemoValue("Mkurs", note);
    // The memo is emptied and hidden when ConversionNote returns nothing, which covers a rate of
    // 1, a missing rate and a suppressed one.
    r->SetVisible("Mkurs", !note.isEmpty());
    // Weights.
    r->SetMemoValue("Mwaga", FormatQuantity(VariantToFloat(d.net)));
    r->SetMemoValue("Mwagab", FormatQuantity(VariantToFloat(d.gross)));
    // One weight above 0 is enough to show all four objects, unless SUMIL is "N". The captions and
    // values share the test so that neither stands alone.
    const bool weights =
        (VariantToFloat(d.net) > 0 || VariantToFloat(d.gross) > 0) && st.Text("SUMIL") != "N";
    for (const char* n : {"Lwaga", "Mwaga", "Lwagab", "Mwagab"}) r->SetVisible(n, weights);
    r->SetVariable("uwagi", h.Notk);
    r->SetVisible("Uwagi", !h.Notk.isEmpty());
    r->SetVariable("rzap", h.Fp);
    // The term is left out when the due date lies before the issue date. The stored dates are
    // compared as texts, which gives the right order only for a year-first form.
    r->SetVariable("dni", h.Dwy <= h.Tpl ? TFPreview::PaymentTermText(h.Dni, lang) : QString());
    r->SetVariable("wardost", h.WarDo);
    r->SetVisible("Lwardost", !h.WarDo.isEmpty());
    // The amount in words, digit by digit; none in German.
    const QString words = st.Text("EXSLOW", "T");
    r->SetMemoText("Lslow", lang == 0 && words == "T" ? QString("Słownie :") : QString());
    r->SetVisible("Mslow", words == "T");
    // Two conditions empty the memo: the setting, and the language 2, for which no digit words are
    // printed. The visibility above depends on the setting alone, so in language 2 the memo is
    // there but blank.
    r->SetMemoValue("Mslow", words == "T" && lang != 2 ? AmountInDigitWords(lang, total) + " " + wal
                                                       : QString());
    // The later test wins: with both flags set, the text of flag 13 replaces that of flag 8. With
    // neither set the memo is cleared.
    QString line;
    if (Flag(h.WSK, 8)) line = "Wewnątrzwspólnotowa Dostawa Towarów (WDT)";
    if (Flag(h.WSK, 13)) line = "Faktura Exportowa";
    r->SetMemoValue("Mwdt", line);
    // These two flags work in reverse: "T" hides. Flag 4 removes Memo11 and Memo13, flag 3 removes
    // the four objects of quantity and unit, and a WSK too short to hold them leaves everything
    // visible.
    const bool vat = !Flag(h.WSK, 4), quantities = !Flag(h.WSK, 3);
    r->SetVisible("Memo11", vat);
    r->SetVisible("Memo13", vat);
    for (const char* n : {"Memo17", "Memo18", "Memo24", "Memo25"}) r->SetVisible(n, quantities);
    LoadReportPicture(*r, "Plogo", p.PrintSettings());
    p.LoadStampPicture(*r, "Memo45", "Memo46");
    p.FillFooterTexts(*r, true);
    p.LoadCertificatePicture(*r, "PicCert");
    // Adds the catalogue number and the discount to the line fields. The discount was stored with
    // PlainNumber, so 5 appears as "5%" and not with two decimals, with cena0 on the next line.
    p.SetValueCallback(
        "frxFakEX",
        [](const QString& name, const report::TDataCursors& c) -> std::optional<QString> {
            const QString n = name.toLower();
            if (n != "nrkat" && n != "prrab") return std::nullopt;
            if (!OnRow(c, "ArrayDS")) return QString();
            if (n == "nrkat") return CatalogueNumber(c);
            return Field(c, "ArrayDS", "prrab") + "%\r" + Field(c, "ArrayDS", "cena0");
        });
    return p.PrepareReport("frxFakEX");
}

// Fills "frxEXSpec", the packing list of an export document, from the same loaded data as the
// invoice. It lists quantities and weights; no prices or payment data are set as variables here.
bool PrepareExportSpecificationPrint(TFPreview& p, const QString& id) {
    TExportDocument d;
    if (!LoadExport(id, d)) return false;
    const TSalesHeader& h = d.h;
    report::TReport* r = KindTemplate(p, "frxEXSpec");
    if (!r) return false;
    StartPrint(p, h);
    // Assigned after StartPrint, which has just put the document's own type there. "EXSPEC" is
    // also the name under which SalesKindPreparer finds this routine.
    PrintKind = "EXSPEC";
    PrintLanguage = ClampPrintLanguage(h.Defni);
    const int lang = ClampPrintLanguage(PrintLanguage);
    const bool hints = GetTagValue(h.Inf, "J2") == "T";
    const auto hint = [&](const char* t) { return hints ? QString::fromUtf8(t) : QString(); };
    // Must follow the setting of PrintLanguage above, because EntryOr reads the caption through
    // it. The same word then serves as the title and as the preview's document word.
    const QString word = EntryOr(47, "Specyfikacja do faktury");
    p.DocumentWord = word;
    const QString br = "\r";
    r->SetMemoText("MRejFak", word + hint(" (Specyfikacja do faktury)"));
    r->SetMemoText("Memo2", Entry(1));
    r->SetMemoText("Memo3", hint("(Data sprzedaży) ") + Entry(2));
    r->SetMemoText("Memo1", Entry(4));
    r->SetMemoText("Mlp", Entry(7));
    r->SetMemoText("Mnaz", Entry(8) + hint(" (Nazwa towaru/usługi)"));
    r->SetMemoText("Mil", Entry(9) + (hints ? br + "(ilość)" : QString()));
    r->SetMemoText("Mjm", Entry(10) + (hints ? br + "(JM)" : QString()));
    r->SetMemoText("Mwn", EntryOr(32, "Waga netto kg") + (hints ? br + "(Waga Netto)" : QString()));
    r->SetMemoText("Mwb", EntryOr(33, "Waga brutto") + (hints ? br + "(Waga Brutto)" : QString()));
    r->SetMemoText("Mraz", hint("(Razem) ") + Entry(13));
    r->SetMemoText("Memo20", hint("(Strona) ") + Entry(17));
    ExportParties(p, *r, h, hints);
    QStringList records;
    for (const TSalesLine& l : d.lines) {
        TSalesLine shown = l;
        // The discount is passed empty because the list shows none. The tags wagb and wagn are
        // added for the whole line: 4 units of 0.75 gross and 0.7 net give 3 and 2.8.
        records << LineRecord(shown, "N", QString()) +
                       Tag("wagb", FormatQuantity(R3(R3(VariantToFloat(l.Op1)) * R3(l.il)))) +
                       Tag("wagn", FormatQuantity(R3(R3(l.Waga) * R3(l.il))));
    }
    p.LineRecords = records;
    p.SummaryRecords.clear();
    r->SetVariable("typdok", OriginalCaption(lang));
    r->SetVariable("miasto", p.IssuePlace());
    r->SetVariable("nrrej", h.NrR);
    r->SetMemoValue("Memo5", StoredDateToText(h.Dwy, "."));
    r->SetMemoValue("Memo6", FormatStoredDate(h.Dsp, VariantToInt(Settings().Text("FDSP")), "."));
    // The packing list prints its own sums, never the document's weights.
    double net = 0, gross = 0;
    // Repeats the sums of LoadExport because d.net and d.gross may have been replaced by the tags
    // N and B. These totals must equal the column above them, even when that is 0.
    for (const TSalesLine& l : d.lines) {
        net += R3(R3(l.il) * R3(l.Waga));
        gross += R3(R3(l.il) * R3(VariantToFloat(l.Op1)));
    }
    r->SetMemoValue("Mwaga", FormatQuantity(R3(net)));
    r->SetMemoValue("Mwagab", FormatQuantity(R3(gross)));
    // The quantity can be taken from LoadExport as it is, since it has no fallback to the
    // document's tags.
    r->SetMemoValue("Msil", d.quantity);
    r->SetMemoValue("Minf", h.Notk);
    r->SetVisible("Minf", !h.Notk.isEmpty());
    LoadReportPicture(*r, "Plogo", p.PrintSettings());
    p.FillFooterTexts(*r, true);
    p.SetValueCallback(
        "frxEXSpec",
        [](const QString& name, const report::TDataCursors& c) -> std::optional<QString> {
            if (name.toLower() != "nrkat") return std::nullopt;
            if (!OnRow(c, "ArrayDS")) return QString();
            return CatalogueNumber(c);
        });
    return p.PrepareReport("frxEXSpec");
}

void PrintExportInvoice(const QString& id, const TPrintRequest& request) {
    PrintPlain(PrepareExportInvoicePrint, id, request);
}

void PrintExportSpecification(const QString& id, const TPrintRequest& request) {
    PrintPlain(PrepareExportSpecificationPrint, id, request);
}

namespace {

// The firm as the buyer of a farmer invoice: name, address, tax and farm numbers, the branch.
QString FirmBuyerBlock(const TFirmPrintData& f) {
    // The lines are built as one text, and empty parts are skipped together with their line break,
    // so no blank rows appear. The postcode and town are always written. A branch is added after
    // an empty row when ODDz is "T" or "H", under the caption BranchCaption gives for that letter.
    QString s = f.Nazw + "\r";
    if (!f.Nazw2.isEmpty()) s += f.Nazw2 + "\r";
    if (!f.Ulic.isEmpty()) s += f.Ulic + "\r";
    s += f.KodP + ", " + f.Mias;
    if (!f.NIP.isEmpty()) s += "\rNIP " + f.NIP;
    if (!f.Reg.isEmpty()) s += "  REGON " + f.Reg;
    if (!f.NrWET.isEmpty()) s += "\rNR GOSP. " + f.NrWET;
    if (f.ODDz == "T" || f.ODDz == "H")
        s += "\r\r" + BranchCaption(f.ODDz) + ": \r" + f.ODUlic + "\r" + f.ODKodP + " " + f.ODMias;
    return s;
}

// The lump-sum farmer as the seller: name, address, tax, PESEL and farm numbers.
QString FarmerBlock(const TSalesHeader& h, const QString& farm) {
    // For a farmer the register number field Reg holds the personal number, hence the PESEL label.
    // The farm number is not in a header field; the caller takes it from the NG tag and passes it
    // in.
    QString s = h.Nazw + " " + h.Nazw2;
    if (!h.Ulic.isEmpty()) s += "\r" + h.Ulic;
    s += "\r" + h.KodP + " " + h.Mias + "\r";
    if (!h.NIP.isEmpty()) s += "NIP " + h.NIP + "  ";
    if (!h.Reg.isEmpty()) s += "PESEL " + h.Reg;
    if (!farm.isEmpty()) s += "\rNR GOSP. " + farm;
    return s;
}

// Shared by both farmer invoices; the table decides where the header is read, "faktury" or "dok",
// while the lines always come from "spec". It sets the print state itself in place of StartPrint,
// since the kind is "VRR" whatever type the row carries.
bool PrepareFarmer(TFPreview& p, const QString& table, const QString& id) {
    PrintKind = "VRR";
    TSalesHeader h;
    QList<TSalesLine> lines;
    if (id.trimmed().isEmpty() || !LoadSalesHeader(table, id, h)) return false;
    {
        QVariantList params{h.ID};
        QString sql = "SELECT * FROM " + Tab("spec") + " WHERE IDf = ?";
        // The comma keeps the condition and its parameter in one statement, so both are added or
        // neither is. A saved document leaves out cancelled lines, a draft lists them all.
        if (h.Akt != "$") sql += " AND Anul <> ?", params << QString("T");
        TDataSet ds;
        if (!OpenQuery(ds, sql + " ORDER BY ID", params)) return false;
        for (; !ds.Eof(); ds.Next()) lines << SalesLineFromRow(ds);
    }
    report::TReport* r = KindTemplate(p, "frxFakRR");
    if (!r) return false;
    PrintSourceKind.clear();
    AdvanceInvoiceWithOrderLines = "N";
    p.WithTransferSlip = false;
    p.DocumentWord = "Faktura VAT RR";
    p.AdvanceLineRecords.clear();
    p.AdvanceSummaryRecords.clear();
    // The tags of the document's options, exact case as written by the editor.
    QString inf = h.Inf;
    // A copy is handed to TakeTagValue, so that h.Inf stays as loaded for the lookup of NG further
    // down.
    const QString bank = TakeTagValue(inf, "nazwb"), account = TakeTagValue(inf, "nrb");
    const QString docNo = TakeTagValue(inf, "dow"), docDate = TakeTagValue(inf, "dn");
    const QString docBy = TakeTagValue(inf, "prz"), saleText = TakeTagValue(inf, "dz");
    const QString placement = TakeTagValue(inf, "aRRminus"), fund = TakeTagValue(inf, "FUND");
    const QString fund1z = TakeTagValue(inf, "FUND1Z"), rr14 = TakeTagValue(inf, "RR14");
    const QString farm = GetTagValue(h.Inf, "NG");
    QStringList records;
    for (const TSalesLine& l : lines) {
        // The line values are worked out here and not by PrintedLineValues: each rounded price is
        // multiplied by the rounded quantity. With 3.5 units at 2.40 net the line shows 8.40. The
        // gross value comes from the gross price, so it is not net plus tax.
        const double q = R3(l.il), cn = R2(l.CN), cb = R2(l.CB);
        records << Tag("nazw", l.Nazw) + Tag("il", FormatQuantity(q)) + Tag("jm", l.JM) +
                       Tag("cn", FormatAmount(cn)) + Tag("wn", FormatAmount(R2(cn * q))) +
                       Tag("wb", FormatAmount(R2(cb * q))) + Tag("pod", PlainNumber(l.Vat)) +
                       Tag("pkwiu", l.PKW);
    }
    p.LineRecords = records;
    BlackPrint(*r, "frxFakRR", {"Memo911", "Memo10", "Memo13", "Memo1"});
    // BlackPrint changes only the frames of the listed objects and the letters of Memo1. The
    // letters of Memo9 therefore need this separate step.
    if (Settings().Text("DRUKBW") == "T")
        if (report::TReportObject* o = r->FindObject("Memo9")) o->font.colour = Qt::black;
    // The farmer on the left under the seller's caption, the firm on the right; "N" the other way.
    const QString farmer = FarmerBlock(h, farm), firm = FirmBuyerBlock(p.FirmData());
    const bool swapped = placement == "N";
    // The form holds each party twice, the second time under the same name with "_2". Both copies
    // are filled in one pass so that they cannot differ.
    for (const char* suffix : {"", "_2"}) {
        r->SetMemoValue(QString("Modbiorca") + suffix, swapped ? firm : farmer);
        r->SetMemoValue(QString("Msprzedawca") + suffix, swapped ? farmer : firm);
    }
    // The totals rest on the sums stored in the header, not on the lines. A row of "dok" also
    // counts N0 and N3, while one of "faktury" uses N1, N2 and N4.
    const double net = table == "dok" ? R2(h.N0) + R2(h.N1) + R2(h.N2) + R2(h.N3) + R2(h.N4)
                                      : R2(h.N1) + R2(h.N2) + R2(h.N4);
    const double refund = R2(h.V1) + R2(h.V2) + R2(h.V4);
    const double gross = R2(R2(net) + R2(refund));
    const int days = h.Dni;
    r->SetVariable("typdok", OriginalCaption(0));
    r->SetVariable("miasto", p.IssuePlace());
    r->SetVariable("datawyst", StoredDateToText(h.Dwy, "."));
    // The dz tag is free text and is printed as it stands; only without it is the stored sale date
    // formatted.
    r->SetVariable("datasprz",
                   saleText.isEmpty()
                       ? FormatStoredDate(h.Dsp, VariantToInt(Settings().Text("FDSP")), ".")
                       : saleText);
    r->SetVariable("datazapl", StoredDateToText(h.Tpl, "."));
    r->SetVariable("nabywca", firm);
    r->SetVariable("doknr", docNo);
    r->SetVariable("dokdn", docDate);
    r->SetVariable("dokwyd", docBy);
    const QString farmerLine = h.Nazw + " " + h.Nazw2 + " " + h.KodP + " " + h.Mias + " " + h.Ulic;
    r->SetVariable("danerol", farmerLine);
    r->SetVariable("nrrej", h.NrR);
    p.DocumentNumber = h.NrR;
    r->SetVariable("Rzap", h.Fp);
    r->SetVariable("rzap", h.Fp);
    // Kept in a variable because the same wording is used again in the agreement text below.
    const QString term = TFPreview::PaymentTermText(days, 0);
    r->SetVariable("dni", term);
    r->SetVariable("swn", FormatAmount(R2(net)));
    r->SetVariable("swv", FormatAmount(R2(refund)));
    // The promotion fund: 0.1 % of the net total in whole złoty, rounded again unless "N".
    double contribution = R2(std::round(R2(net)) / 1000);
    const bool rounded = fund1z != "N";
    if (rounded) contribution = std::round(contribution);
    r->SetVariable("wafund", FormatAmount(contribution) + " zł");
    double toPay = gross;
    // Only FUND "T" takes the contribution off, and toPay changes only when it was rounded: gross
    // 1070.00 less 1.00 leaves 1069.00. With FUND1Z at "N" the objects Mn1, Mnal and Mn2 are
    // hidden and toPay stays the gross.
    if (fund == "T") {
        r->SetMemoValue("Mfund", FormatAmount(contribution));
        r->SetMemoValue("Mnal", FormatAmount(R2(gross - contribution)));
        r->SetMemoValue("M1z", rounded ? QString("(zaokr. do 1zł)") : QString());
        if (rounded) toPay = R2(gross - contribution);
        for (const char* n : {"Mn1", "Mnal", "Mn2"}) r->SetVisible(n, rounded);
    } else {
        for (const char* n : {"Mfund", "Mnal", "M1z"}) r->SetMemoValue(n, QString());
        // The captions are shown again with empty values, undoing what a print with an unrounded
        // contribution may have hidden.
        for (const char* n : {"Mn1", "Mnal", "Mn2"}) r->SetVisible(n, true);
    }
    r->SetVisible("Mfundi", fund == "T");
    r->SetVariable("owyst", h.osWy);
    r->SetVariable("oodbi", h.osOd);
    r->SetVariable("uwagi", h.Notk);
    // The rate of the totals: that of the lines.
    const QString rate = lines.isEmpty() ? QString() : PlainNumber(lines.first().Vat);
    r->SetMemoValue("Memo31", rate + "%");
    // A refund is due only on a transfer with a term.
    const bool refundDue = h.Fp.toLower() == "przelew" && days != 0 && refund > 0;
    r->SetVariable("sbr", refundDue ? FormatAmount(gross) : QString());
    r->SetVariable("brakzwrotu", refundDue ? QString() : FormatAmount(gross));
    r->SetVariable("nalez", FormatAmount(gross));
    // The figure and the words both use toPay, so they agree also after the contribution has been
    // deducted. The variable nalez above keeps the full gross.
    r->SetVariable("dozaplaty", FormatAmount(toPay) + " zł");
    r->SetVariable("slownie", AmountInWords("PLN", toPay));
    r->SetVariable("bank", bank);
    r->SetVariable("nrkonta", account);
    r->SetVisible("Mbank", days > 0 && !bank.isEmpty());
    // RR14 decides whether Child1 is printed. The agreement text in Mum is filled in either case,
    // so it always belongs to the current invoice.
    r->SetVisible("Child1", rr14 == "T");
    r->SetMemoValue(
        "Mum",
        "Umowa o przedłużeniu terminu płatności Sporządzona do faktury VAT RR wystawionej dnia " +
            StoredDateToText(h.Dwy, ".") + " nr " + h.NrR +
            " dla ww. rolnika ryczałtowego.\rStrony umowy wymienione we wstępie ustaliły, że "
            "płatność za powyższą fakturę VAT RR nastąpi przelewem na rachunek bankowy wyżej "
            "wskazanego rolnika ryczałtowego w terminie. " +
            term + " tj do dnia:" + StoredDateToText(h.Tpl, "."));
    LoadReportPicture(*r, "Plogo", p.PrintSettings());
    p.LoadStampPicture(*r, "Memo46", "Memo45");
    // The rate is stored under "pod", but the form asks for it as "podatek", so the callback
    // translates the name and adds the percent sign. The PKWiU code gets its own line when there
    // is one.
    p.SetValueCallback(
        "frxFakRR",
        [](const QString& name, const report::TDataCursors& c) -> std::optional<QString> {
            const QString n = name.toLower();
            if (n != "pkwiu" && n != "podatek") return std::nullopt;
            if (!OnRow(c, "ArrayDS")) return QString();
            if (n == "podatek") return " " + Field(c, "ArrayDS", "pod") + "% ";
            const QString code = Field(c, "ArrayDS", "pkwiu");
            return code.isEmpty() ? QString() : "\r[ PKWiU " + code + " ]";
        });
    return p.PrepareReport("frxFakRR");
}

}  // namespace

// A prepare routine takes only the preview and an ID, so the table cannot be passed along. This
// function and the next one fix it, which gives the registry two routines over the same code.
bool PrepareFarmerInvoicePrint(TFPreview& p, const QString& id) {
    return PrepareFarmer(p, "faktury", id);
}

bool PrepareFarmerInvoiceFromStockPrint(TFPreview& p, const QString& id) {
    return PrepareFarmer(p, "dok", id);
}

void PrintFarmerInvoice(const QString& id, const TPrintRequest& request) {
    PrintPlain(PrepareFarmerInvoicePrint, id, request);
}

void PrintFarmerInvoiceFromStock(const QString& id, const TPrintRequest& request) {
    PrintPlain(PrepareFarmerInvoiceFromStockPrint, id, request);
}

// Lists a client's invoices between two dates, inclusive, and adds them up by payment state. The
// client ID is used when given, otherwise the alias. The three switches choose which states are
// listed, and only "T" turns one on.
bool PrepareCustomerStatementPrint(TFPreview& p, const QString& clientId, const QString& alias,
                                   const QString& overdue, const QString& unpaid,
                                   const QString& paid, const QString& from, const QString& to) {
    if (clientId.trimmed().isEmpty() && alias.trimmed().isEmpty()) return false;
    const QString today = TodayText();
    QString sql = "SELECT NrR, DWy, Fp, Dni, Tpl, Dpl, Wart, Zap FROM " + Tab("faktury") +
                  " WHERE " + (clientId.isEmpty() ? "Alias = ?" : "IDk = ?") +
                  " AND DWy >= ? AND DWy <= ? AND Typ <> ? AND Typ <> ? AND Anul <> ?"
                  " ORDER BY Rej, Rok, Mc, Nr";
    TDataSet ds;
    // The values must stand in the order of the question marks: client, both dates, the two types
    // left out, and the cancelled mark. The first one has to follow the same isEmpty test that
    // chose the column in the query.
    if (!OpenQuery(ds, sql,
                   {clientId.isEmpty() ? alias : clientId, from, to, QString("PRO"), QString("VZA"),
                    QString("T")}))
        return false;
    QStringList records;
    double sumUnpaid = 0, sumOverdue = 0, sumPaid = 0, sumDue = 0, sumValue = 0;
    for (; !ds.Eof(); ds.Next()) {
        const double value = R2(ds.Float("Wart")), zap = R2(ds.Float("Zap"));
        const double due = R2(value - zap);
        const QString tpl = ds.Str("Tpl");
        // An invoice is open while its value exceeds the payments, so an overpaid one counts as
        // settled. It is overdue only when the due date is before today; one due today is still
        // state 1. A value of 100.00 with 40.00 paid and a due date of yesterday gives state 2 and
        // 60.00 due.
        const int status = value > zap ? (tpl < today ? 2 : 1) : 0;
        QString info;
        // A state that is not wanted reaches the final else and is skipped before anything is
        // added, so the sums cover just the listed rows. Paid invoices add their full value, open
        // ones only what is still due.
        if (status == 0 && paid == "T")
            info = "zapłacona", sumPaid += value;
        else if (status == 1 && unpaid == "T")
            info = "niezapł.", sumUnpaid += due;
        else if (status == 2 && overdue == "T")
            info = "<B>Przeterm.</B>", sumOverdue += due;
        else
            continue;
        sumDue += due;
        sumValue += value;
        records << Tag("rej", ds.Str("NrR")) + Tag("datawyst", ds.Str("DWy")) +
                       Tag("platnosc", ds.Str("Fp")) + Tag("dni", ds.Str("Dni")) + Tag("tpl", tpl) +
                       Tag("dpl", ds.Str("Dpl")) + Tag("wart", FormatAmount(value)) +
                       Tag("dozap", FormatAmount(due)) +
                       Tag("dnipo", DaysAfterDue(tpl, ds.Str("Dpl"))) + Tag("info", info);
    }
    // This test comes before the template and the print state are touched. An empty statement
    // therefore shows the notice and leaves the preview's contents alone.
    if (records.isEmpty()) {
        ShowNotice("Brak dokumentów do wydrukowania");
        return false;
    }
    report::TReport* r = KindTemplate(p, "frxFakKontrah");
    if (!r) return false;
    PrintKind = "PRINT";
    PrintSourceKind.clear();
    p.UnsavedDraft.clear();
    p.WithTransferSlip = false;
    p.DocumentWord = "Zestawienie faktur";
    p.DocumentNumber.clear();
    p.LineRecords = records;
    p.SummaryRecords.clear();
    p.AdvanceLineRecords.clear();
    p.AdvanceSummaryRecords.clear();
    QString id = clientId;
    // The buyer's block is built from an ID, so a statement requested by alias has to look the ID
    // up first, among clients that are not cancelled.
    if (id.isEmpty())
        id = QueryValue("SELECT ID FROM " + Tab("klienci") + " WHERE Alias = ? AND Anul <> ?",
                        {alias, QString("T")})
                 .toString();
    r->SetMemoValue("Modbiorca", p.BuildBuyerBlockFromClient(id));
    // The sums are those of the firm's books, in złoty, whatever the printout before left.
    p.CurrencyText = "zł";
    const QString wal = p.CurrencyText;
    r->SetVariable("data", QDate::currentDate().toString("dd.MM.yyyy"));
    r->SetVariable("sum_niezap", FormatAmount(R2(sumUnpaid)));
    r->SetVariable("sum_przet", FormatAmount(R2(sumOverdue)));
    r->SetVariable("sum_zap", FormatAmount(R2(sumPaid)));
    r->SetVariable("sumdozap", FormatAmount(R2(sumDue)));
    r->SetVariable("sumwart", FormatAmount(R2(sumValue)));
    r->SetVariable("alias", CurrentFirmName);
    r->SetVariable("wal", wal);
    // Only the sums that are not zero, overdue first.
    QStringList captions, values;
    // Captions and values are collected in step and joined with line breaks into two memos side by
    // side. Skipping a zero sum drops the line from both lists, so each value stays level with its
    // caption.
    for (const auto& [caption, sum] : {std::pair{"Wartość przeterminowanych:", sumOverdue},
                                       std::pair{"Wartość niezapłaconych:", sumUnpaid},
                                       std::pair{"Wartość zapłaconych:", sumPaid}})
        if (R2(sum) != 0)
            captions << QString::fromUtf8(caption),
                values << "<B>" + FormatAmount(R2(sum)) + "</B> " + wal;
    r->SetMemoValue("Mprzet1", captions.join('\r'));
    r->SetMemoValue("Mprzet2", values.join('\r'));
    p.FillFooterTexts(*r, true);
    // The records keep the dates as stored, because the preparation needs them in that form for
    // the days after due; they become readable only here. The template asks for the state as
    // "rodz", while the record calls it "info".
    p.SetValueCallback(
        "frxFakKontrah",
        [](const QString& name, const report::TDataCursors& c) -> std::optional<QString> {
            const QString n = name.toLower();
            if (n != "datawyst" && n != "tpl" && n != "rodz" && n != "dpl") return std::nullopt;
            if (!OnRow(c, "ArrayDS")) return QString();
            if (n == "rodz") return Field(c, "ArrayDS", "info");
            // The payment date is printed only for settled invoices. The test compares with the
            // word written into "info" during the preparation, so changing that word there means
            // changing it here too.
            if (n == "dpl")
                return Field(c, "ArrayDS", "info") == "zapłacona"
                           ? StoredDateToLongText(Field(c, "ArrayDS", "dpl"))
                           : QString();
            return StoredDateToLongText(Field(c, "ArrayDS", n));
        });
    return p.PrepareReport("frxFakKontrah");
}

void PrintCustomerStatementOf(const QString& clientId, const QString& alias, const QString& overdue,
                              const QString& unpaid, const QString& paid, const QString& from,
                              const QString& to, const QString& title, const QString& mailTo) {
    TFPreview& p = EnsureFPreview();
    // When there is nothing to show, the window is not opened and its title stays unchanged. The
    // title and the mail address are set after the preparation and only when given.
    if (!PrepareCustomerStatementPrint(p, clientId, alias, overdue, unpaid, paid, from, to)) return;
    if (!title.isEmpty()) p.setWindowTitle(title);
    if (!mailTo.isEmpty()) p.MailAddress = mailTo;
    p.ShowPreview();
}

// Fills "frxTaxFree" from the table "dok", where both the form and its items are kept: an item is
// a row whose IDk holds the form's ID. There is no line table involved, so columns of "dok" serve
// other purposes in an item row.
bool PrepareTaxFreeFormPrint(TFPreview& p, const QString& id, bool withoutBackground) {
    TDataSet h;
    if (id.trimmed().isEmpty() ||
        !OpenQuery(h, "SELECT * FROM " + Tab("dok") + " WHERE ID = ?", {id}) || h.Eof())
        return false;
    report::TReport* r = KindTemplate(p, "frxTaxFree");
    if (!r) return false;
    PrintKind = "PRINT";
    p.UnsavedDraft.clear();
    p.DocumentNumber = h.Str("NrR");
    QVariantList params{h.Str("ID")};
    QString sql = "SELECT * FROM " + Tab("dok") + " WHERE IDk = ?";
    // A saved form skips cancelled items, an unsaved one lists them all, the same rule the
    // invoices follow for their lines.
    if (h.Str("Akt") != "$") sql += " AND Anul <> ?", params << QString("T");
    TDataSet it;
    if (!OpenQuery(it, sql + " ORDER BY Nazw", params)) return false;
    QStringList records;
    double vatSum = 0, grossSum = 0;
    // The item number becomes part of every tag, as in il1 and il2, because the form has separate
    // variables for each row. In an item, N1 is the quantity, V1 the price without VAT, V2 the
    // price for the full value and Wart the VAT: 3 pieces at V2 12.30 make 36.90.
    for (int i = 1; !it.Eof(); it.Next(), ++i) {
        const QString k = QString::number(i);
        const double gross = R2(R3(it.Float("N1")) * R2(it.Float("V2")));
        const double vat = R2(it.Float("Wart"));
        records << Tag("nr" + k, it.Str("Nr")) + Tag("nazw" + k, it.Str("Nazw")) +
                       Tag("symbol" + k, "Kod") + Tag("jm" + k, it.Str("Alias")) +
                       Tag("il" + k, FormatQuantity(it.Float("N1"))) +
                       Tag("cn" + k, FormatAmount(it.Float("V1"))) +
                       Tag("wbezvat" + k, FormatAmount(R2(it.Float("N1") * it.Float("V1")))) +
                       Tag("prvat" + k, it.Str("AlOdb")) + Tag("vat" + k, FormatAmount(vat)) +
                       Tag("war" + k, FormatAmount(gross));
        vatSum += vat;
        grossSum += gross;
    }
    p.LineRecords = records;
    vatSum = R2(vatSum);
    r->SetVariable("nrdok", h.Str("NrR"));
    r->SetVariable("nazw", h.Str("Nazw"));
    r->SetVariable("imie", h.Str("Nazw2"));
    r->SetVariable("panstwo", h.Str("Kraj"));
    r->SetVariable("adres", h.Str("AdrDo"));
    // Seven rows on the form: the first seven items, the others left out.
    static const char* const stems[] = {"nr", "nazw",    "symbol", "jm",  "il",
                                        "cn", "wbezvat", "prvat",  "vat", "war"};
    // All 70 variables are set on every print, 10 for each of the 7 rows. Rows without an item
    // read from an empty record, which clears what an earlier form may have left.
    for (int k = 1; k <= 7; ++k) {
        const QString rec = k <= records.size() ? records.at(k - 1) : QString();
        for (const char* stem : stems) {
            const QString name = QString::fromLatin1(stem) + QString::number(k);
            r->SetVariable(name, GetTagValue(rec, name));
        }
    }
    r->SetVariable("dwys", StoredDateToText(h.Str("DWy"), "."));
    r->SetVariable("miasto", p.FirmData().Mias);
    r->SetVariable("totalvat", FormatAmount(vatSum));
    r->SetVariable("totalwart", FormatAmount(R2(grossSum)));
    // Splits the VAT into złoty and grosze for two separate boxes. The small addition keeps a
    // whole amount held just below its value from dropping by one, and llround does the same for
    // the fraction: 45.07 gives 45 and 7.
    const qint64 whole = qint64(std::floor(vatSum + 1e-9));
    r->SetVariable("totalvat1", QString::number(whole));
    r->SetVariable("totalvat2", FormatGrouped1(std::llround((vatSum - double(whole)) * 100)));
    r->SetVariable("totalslownie", AmountInWords("PLN", vatSum));
    // Set in both directions, so a print without the background does not affect the next one that
    // wants it.
    r->SetVisible("Picture1", !withoutBackground);
    return p.PrepareReport("frxTaxFree");
}

void PrintTaxFreeForm(const QString& id, bool withoutBackground) {
    TFPreview& p = EnsureFPreview();
    // The form goes straight to the preview window, without a print request, and nothing opens
    // when the preparation fails.
    if (PrepareTaxFreeFormPrint(p, id, withoutBackground)) p.ShowPreview();
}

// Fills "frxHDI" with the names of the lines and one total quantity for the document. Cancelled
// lines are left out here even for a draft, and the lines follow their position and not just their
// ID.
bool PrepareHdiDocumentPrint(TFPreview& p, const QString& id) {
    PrintKind = "PRINT";
    TSalesHeader h;
    if (id.trimmed().isEmpty() || !LoadSalesHeader("faktury", id, h)) return false;
    TDataSet ds;
    if (!OpenQuery(ds,
                   "SELECT Nazw, il, JM FROM " + Tab("spec") +
                       " WHERE IDf = ? AND Anul <> ? ORDER BY Poz, ID",
                   {h.ID, QString("T")}))
        return false;
    report::TReport* r = KindTemplate(p, "frxHDI");
    if (!r) return false;
    p.UnsavedDraft.clear();
    QStringList records;
    double quantity = 0;
    QString unit;
    for (; !ds.Eof(); ds.Next()) {
        quantity += R3(ds.Float("il"));
        // One unit is printed beside the total, and it is the unit of the last line read. The
        // total is meaningful when the lines share a unit; without lines the unit is empty and the
        // quantity 0.
        unit = ds.Str("JM");
        records << Tag("nazw", ds.Str("Nazw"));
    }
    p.LineRecords = records;
    p.SummaryRecords.clear();
    p.DocumentNumber = h.NrR;
    r->SetMemoValue("Msprzedawca", p.BuildSellerVetBlock());
    r->SetMemoValue("Mrej", h.NrR);
    r->SetVariable("miasto", p.IssuePlace());
    r->SetVariable("ilosc", FormatQuantity(R3(quantity)));
    r->SetVariable("jm", unit);
    return p.PrepareReport("frxHDI");
}

void PrintHdiDocument(const QString& id, const TPrintRequest& request) {
    PrintPlain(PrepareHdiDocumentPrint, id, request);
}

// Fills "frxFakEXU", a currency invoice valued in PLN. It needs a rate above 0 and works from the
// stored prices; the conversion is done for the print alone.
bool PrepareExportInvoiceInPlnPrint(TFPreview& p, const QString& id) {
    TSalesHeader h;
    bool readFailed = false;
    if (id.trimmed().isEmpty()) return false;
    // The extra argument separates a database error from an ID that does not exist. Only the error
    // brings up a message; an unknown ID just ends the print.
    if (!LoadSalesHeader("faktury", id, h, &readFailed)) {
        if (readFailed) ShowNotice(LastExecError);
        return false;
    }
    // Not valued at a rate yet.
    if (!(h.Kurs > 0)) {
        ShowNotice("Wyceń fakturę !");
        return false;
    }
    report::TReport* r = KindTemplate(p, "frxFakEXU");
    if (!r) return false;
    QVariantList params{h.ID};
    QString sql = "SELECT * FROM " + Tab("spec") + " WHERE IDf = ?";
    if (h.Akt != "$") sql += " AND Anul <> ?", params << QString("T");
    TDataSet ds;
    if (!OpenQuery(ds, sql + " ORDER BY ID", params)) {
        ShowNotice(LastExecError);
        return false;
    }
    // Every line is valued at the invoice's rate; the print writes nothing back.
    const double rate = RoundTo(4, h.Kurs);
    QStringList records;
    for (; !ds.Eof(); ds.Next()) {
        const TSalesLine l = SalesLineFromRow(ds);
        // In this record "cb" does not hold the line's gross price but its net price converted to
        // PLN, next to the currency price in "cn". The callback below relies on this meaning.
        records << Tag("nazw", l.Nazw) + Tag("wal", l.Wal) + Tag("jm", l.JM) + Tag("nvat", l.NVat) +
                       Tag("kod", l.Kod) + Tag("cn", FormatAmount(l.CN)) +
                       Tag("il", FormatQuantity(l.il)) +
                       Tag("cb", FormatAmount(DocumentInPln(h, l.CN))) + Tag("nrkat", l.Kat);
    }
    // Here PrintKind is also an input: a caller that has set "EXWYCVM" beforehand gets the version
    // without the VAT column. That is why StartPrint is not used, as it would overwrite the
    // choice. Any other value becomes "EXWYC".
    if (PrintKind != "EXWYC" && PrintKind != "EXWYCVM") PrintKind = "EXWYC";
    p.DocumentWord = "Faktura";
    p.DocumentNumber = h.NrR;
    p.LineRecords = records;
    p.SummaryRecords.clear();
    p.AdvanceLineRecords.clear();
    p.AdvanceSummaryRecords.clear();
    const QString bank = Tag("BANK", h.Bank) + Tag("BANKN", h.BankN);
    r->SetMemoValue("Msprzedawca", p.BuildSellerHeader(p.FirmData().NIPx, bank));
    r->SetMemoValue("Modbiorca", p.BuildBuyerBlock(ClientTags(h, "REGON")));
    BlackPrint(*r, "frxFakEXU", {"MRejFak", "Memo9", "Memo10", "Memo8"});
    // Read after the correction above, so PrintKind can only be one of the two kinds by now.
    const bool vat = PrintKind == "EXWYC";
    r->SetVisible("Mvat", vat);
    r->SetVisible("Dvat", vat);
    r->SetVariable("typdok", "ORYGINAŁ");
    r->SetVariable("miasto", p.IssuePlace());
    r->SetVariable("datawyst", StoredDateToText(h.Dwy, "."));
    r->SetVariable("datazapl", StoredDateToText(h.Tpl, "."));
    r->SetVariable("datazap2", StoredDateToText(h.Tpl, "."));
    r->SetVariable("datasprz", FormatStoredDate(h.Dsp, VariantToInt(Settings().Text("FDSP")), "."));
    r->SetVariable("nrrej", h.NrR);
    r->SetVariable("swift", DefaultBankSwift);
    r->SetVariable("wal", h.Wal);
    r->SetVariable("waluta", h.Wal);
    // Both totals start from the value stored in the header: once as it is in the document's
    // currency and once converted. They are not added up from the lines.
    r->SetVariable("wartDEW", FormatAmount(h.Wart));
    r->SetVariable("wartPLN", FormatAmount(DocumentInPln(h, h.Wart)));
    r->SetVariable("kurs", FormatGrouped4(rate));
    r->SetVariable("kursdnia", StoredDateToText(h.Drozl, "."));
    r->SetVariable("tnbp", h.RejVKO);
    r->SetVariable("owyst", h.osWy);
    r->SetVariable("uwagi", h.Notk);
    r->SetVisible("Uwagi", !h.Notk.isEmpty());
    LoadReportPicture(*r, "Plogo", p.PrintSettings());
    p.FillFooterTexts(*r, true);
    p.SetValueCallback(
        "frxFakEXU",
        [](const QString& name, const report::TDataCursors& c) -> std::optional<QString> {
            const QString n = name.toLower();
            if (n != "nazw" && n != "wn" && n != "wb") return std::nullopt;
            if (!OnRow(c, "ArrayDS")) return QString();
            // The quantity was written into the record as formatted text and has to be turned back
            // into a number. With 3 units, cn 10.00 and cb 42.50, the field wn gives 30.00 and wb
            // gives 127.50, in currency and in PLN.
            const double q = R3(VariantToFloat(Field(c, "ArrayDS", "il")));
            if (n == "wn")
                return FormatAmount(R2(R2(VariantToFloat(Field(c, "ArrayDS", "cn"))) * q));
            if (n == "wb")
                return FormatAmount(R2(R2(VariantToFloat(Field(c, "ArrayDS", "cb"))) * q));
            // Reached only for "nazw", since the other two names have returned by now. The
            // catalogue number follows the name on a new line, in square brackets.
            const QString kat = Field(c, "ArrayDS", "nrkat");
            const QString caption = Settings().Text("NRKAT").isEmpty() ? QString("Nr katalogowy")
                                                                       : Settings().Text("NRKAT");
            return Field(c, "ArrayDS", "nazw") +
                   (kat.isEmpty() ? QString() : "\r[" + caption + ": " + kat + "]");
        });
    return p.PrepareReport("frxFakEXU");
}

void PrintExportInvoiceInPln(const QString& id, const TPrintRequest& request) {
    PrintPlain(PrepareExportInvoiceInPlnPrint, id, request);
}

void PrintBill(const QString& id, const TPrintRequest& request) {
    PrintPlain(PrepareBillPrint, id, request);
}

void PrintReceipt(const QString& id, const TPrintRequest& request) {
    PrintPlain(PrepareReceiptPrint, id, request);
}

void PrintInternalInvoice(const QString& id, const TPrintRequest& request) {
    PrintPlain(PrepareInternalInvoicePrint, id, request);
}

// Finds the prepare routine for a document kind. "VRR" and "RR" lead to the same form but read
// different tables, and both valuation kinds share one routine that looks at PrintKind itself. An
// unknown kind gives an empty routine, so the result has to be tested before it is called.
TPrepareRoutine SalesKindPreparer(const QString& kind) {
    if (kind == "RAC" || kind == "RMA" || kind == "RZA") return PrepareBillPrint;
    if (kind == "PAR") return PrepareReceiptPrint;
    if (kind == "VWE") return PrepareInternalInvoicePrint;
    if (kind == "EXP" || kind == "EXU") return PrepareExportInvoicePrint;
    if (kind == "EXSPEC") return PrepareExportSpecificationPrint;
    if (kind == "VRR") return PrepareFarmerInvoicePrint;
    // The farmer invoice kept with the stock documents, as the sales editor names it.
    if (kind == "RR") return PrepareFarmerInvoiceFromStockPrint;
    if (kind == "EXWYC" || kind == "EXWYCVM") return PrepareExportInvoiceInPlnPrint;
    return nullptr;
}

// Puts these printouts into the shared registry, through which other code reaches them without
// including this one. The entries are plain assignments, so a second run writes the same ones
// again.
void InstallSalesKindPrints() {
    PrintBuilders().customerStatement = PrintCustomerStatementOf;
    PrintBuilders().taxFreeForm = [](const QString& id, bool withoutBackground) {
        PrintTaxFreeForm(id, withoutBackground);
    };
    PrintBuilders().hdiDocument = [](const QString& id) { PrintHdiDocument(id, {1, 0, 0, 1}); };
    // The keys are template names in lower case, so a lookup has to use lower case too. Each entry
    // takes only an ID and prints with a default request.
    auto& b = PrintBuilders().salesDocument;
    b["frxrachunek"] = [](const QString& id) { PrintBill(id, {}); };
    b["frxparagon"] = [](const QString& id) { PrintReceipt(id, {}); };
    b["frxfakwew"] = [](const QString& id) { PrintInternalInvoice(id, {}); };
    b["frxfakex"] = [](const QString& id) { PrintExportInvoice(id, {}); };
    b["frxexspec"] = [](const QString& id) { PrintExportSpecification(id, {}); };
    b["frxfakrr"] = [](const QString& id) { PrintFarmerInvoice(id, {}); };
    PrintBuilders().farmerInvoiceFromStock = [](const QString& id) {
        PrintFarmerInvoiceFromStock(id, {});
    };
}

}  // namespace trovela
