#include "printing/builders/SalesKindPrints.h"

#include <QMap>
#include <optional>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "core/Texts.h"
#include "core/Values.h"
#include "core/Words.h"
#include "printing/preview/DocumentPrints.h"
#include "printing/preview/PrintState.h"
#include "printing/preview/ReportBlocks.h"
#include "printing/preview/TemplateCatalogue.h"
#include "printing/preview/TFPreview.h"
#include "sales/editor/SalesRecord.h"
#include "sales/editor/SalesTotals.h"

static void InitSalesKindTemplates() { Q_INIT_RESOURCE(sales_kind_templates); }

namespace trovela {

namespace {

double R2(double x) { return RoundTo(2, x); }
double R3(double x) { return RoundTo(3, x); }

QString Tag(const QString& name, const QString& value) { return MakeTag(value, name); }

// A number as it is stored, with the decimal comma: 5 → "5", 2.5 → "2,5".
QString PlainNumber(double x) { return QString::number(x, 'g', 12).replace('.', ','); }

report::TReport* KindTemplate(TFPreview& p, const QString& name) {
    static const bool once = (InitSalesKindTemplates(), true);
    (void)once;
    return p.Template(name);
}

void FinishPrint(TFPreview& p, const TPrintRequest& r) {
    if (r.preview == 1) {
        p.ShowPreview();
        return;
    }
    if (r.originals < 0 || r.copies < 0 || r.duplicate < 0) return;
    if (r.originals + r.copies + r.duplicate == 0) return;
    p.PrintDocument(r.originals, r.copies, r.duplicate, 0, false);
}

// The header and the lines a printout lists: its own (IDf) and, by `also`, the lines of other
// documents that point to it. A draft lists all its lines, a saved document the live ones.
bool LoadDocument(const QString& id, TSalesHeader& h, QList<TSalesLine>& lines,
                  const QString& also) {
    if (id.trimmed().isEmpty() || !LoadSalesHeader("faktury", id, h)) return false;
    QVariantList params{h.ID};
    QString sql = "SELECT * FROM " + Tab("spec") + " WHERE (IDf = ?";
    if (!also.isEmpty()) {
        sql += " OR " + also + " = ?";
        params << h.ID;
    }
    sql += ")";
    if (h.Akt != "$") {
        sql += " AND Anul <> ?";
        params << QString("T");
    }
    TDataSet ds;
    if (!OpenQuery(ds, sql + " ORDER BY ID", params)) return false;
    for (; !ds.Eof(); ds.Next()) lines << SalesLineFromRow(ds);
    return true;
}

struct TLineValues {
    double net = 0, vat = 0, gross = 0;
};

// The values of one line on the price basis: that side from price × quantity, VAT from it.
TLineValues ValuesOf(const TSalesLine& l, const QString& nb) {
    TLineValues v;
    const int cls = VatClassOfLine(l.stVAT);
    const double rate = cls == 0 || cls == 3 ? 0 : l.Vat;
    const double q = R3(l.il);
    if (nb == "B") {
        v.gross = R2(RoundTo(SalePriceDecimals, l.CB) * q);
        v.vat = R2(v.gross * rate / (100 + rate));
        v.net = R2(v.gross - v.vat);
    } else {
        v.net = R2(RoundTo(SalePriceDecimals, l.CN) * q);
        v.vat = R2(v.net * rate / 100);
        v.gross = R2(v.net + v.vat);
    }
    return v;
}

// The line record of these printouts; the discount as given (plain or to 2 places).
QString LineRecord(const TSalesLine& l, const QString& nb, const QString& discount) {
    const TLineValues v = ValuesOf(l, nb);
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
    return Tag("N1", h.Nazw) + Tag("N2", h.Nazw2) + Tag("UL", h.Ulic) + Tag("KP", h.KodP) +
           Tag("MI", h.Mias) + Tag("NIP", h.NIP) + Tag("NIPX", h.NIPx) + Tag("REG", h.Reg) +
           Tag("REGPES", regCaption) + Tag("ON1", GetTagValue(h.Odb, "N1")) +
           Tag("OUL", GetTagValue(h.Odb, "UL")) + Tag("OKP", GetTagValue(h.Odb, "KP")) +
           Tag("OMI", GetTagValue(h.Odb, "MI")) + Tag("ONIP", GetTagValue(h.Odb, "NIP"));
}

QString RegisterCaption(const QString& inf) {
    const QString r = GetTagValue(inf, "R");
    return r == "1" ? QString("PESEL") : r == "2" ? QString("DOW. OS.") : QString("REGON");
}

// The mail address of the printout: the document's EM tag, else its own, then the client's.
void SetMailAddress(TFPreview& p, const TSalesHeader& h) {
    p.MailAddress = GetTagValue(h.Inf, "EM");
    if (p.MailAddress.isEmpty()) p.MailAddress = h.Mail;
    if (!h.IDk.isEmpty()) {
        const QString clientMail =
            QueryValue("SELECT Mail FROM " + Tab("klienci") + " WHERE ID = ?", {h.IDk}).toString();
        if (!clientMail.isEmpty()) p.MailAddress = clientMail;
    }
}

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

QString Entry(int n) { return InvoicePrintText(ClampPrintLanguage(PrintLanguage), n); }

QString Field(const report::TDataCursors& c, const char* dataset, const QString& name) {
    return c.Field(QString::fromLatin1(dataset), name);
}

bool OnRow(const report::TDataCursors& c, const char* dataset) {
    const int row = c.Row(QString::fromLatin1(dataset));
    return row >= 0 && row < c.Count(QString::fromLatin1(dataset));
}

// The VAT-rate rows' p-names from ArrayDS2.
std::optional<QString> SummaryField(const QString& n, const report::TDataCursors& c) {
    static const QStringList names = {"pwn", "pwv", "pwb", "pnvat"};
    if (!names.contains(n)) return std::nullopt;
    if (!OnRow(c, "ArrayDS2")) return QString();
    return Field(c, "ArrayDS2", n.mid(1));
}

// The firm's black print of the pass caption (the design's colour otherwise).
void BlackPrint(report::TReport& r, const QString& templateName, const QStringList& frames) {
    static QMap<QString, std::optional<report::TReport>> designs;
    const QString key = templateName.toLower();
    if (!designs.contains(key)) designs.insert(key, LoadPreviewTemplate(templateName));
    const report::TReport* design = designs[key] ? &*designs[key] : nullptr;
    const bool black = Settings().Text("DRUKBW") == "T";
    QStringList names = frames;
    names.prepend("Memo1");
    for (const QString& n : names) {
        report::TReportObject* o = r.FindObject(n);
        if (!o) continue;
        if (const report::TReportObject* d = design ? design->FindObject(n) : nullptr) {
            o->font.colour = d->font.colour;
            o->frame.colour = d->frame.colour;
        }
        if (!black) continue;
        if (n == "Memo1")
            o->font.colour = Qt::black;
        else
            o->frame.colour = Qt::black;
    }
}

// The title of a bill in the foreign languages.
QString BillTitle(int lang) {
    static const char* const titles[] = {"Rachunek", "Invoice", "Rechnung", "Facture", "Conto"};
    return QString::fromUtf8(titles[lang]);
}

}  // namespace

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
    if (lang < 0 || lang > 4) lang = 0;
    PrintLanguage = lang;
    p.DocumentWord = BillTitle(lang);
    const QString nb = h.NB == "B" ? "B" : "N";
    QStringList records;
    double discountSum = 0, quantitySum = 0;
    for (const TSalesLine& l : lines) {
        records << LineRecord(l, nb, PlainNumber(l.PrRab));
        discountSum += l.PrRab;
        quantitySum += R3(l.il);
    }
    const bool discount = discountSum > 0;
    BlackPrint(*r, "frxRachunek", {});
    // Captions.
    const QString br = "\r";
    r->SetMemoText("MRejFak", lang > 0 ? BillTitle(lang) : QString("[dokument]"));
    for (const auto& [memo, n] : std::initializer_list<std::pair<const char*, int>>{
             {"Memo2", 1},   {"Memo3", 2},  {"Memo4", 3},  {"Memo1", 4},     {"Memo10", 5},
             {"Modb", 6},    {"Mlp", 7},    {"Memo16", 8}, {"Memo17", 9},    {"Memo18", 10},
             {"Mcena", 11},  {"Memo12", 12}, {"Memo37", 13}, {"Memo41", 14}, {"MnrKonta", 15},
             {"Memo39", 17}})
        r->SetMemoText(memo, Entry(n));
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
    const bool saleDate = st.N1("FDSP") != 1;
    r->SetVisible("Memo3", saleDate);
    r->SetVisible("Memo6", saleDate);
    r->SetVariable("dokument", h.Typ == "RMA"   ? QString("Faktura VAT marża")
                               : h.Typ == "RZA" ? QString("Faktura VAT marża zaliczkowa")
                                                : QString("Rachunek"));
    const TDocOptions o = ReadInf(h.Inf);
    for (const char* n : {"MosL", "MosP", "Modb", "Modbiorca", "Mkonto", "MnrKonta"})
        r->SetVisible(n, true);
    r->SetVisible("Memo4", !o.noDueDate);
    r->SetVisible("Mterzap", !o.noDueDate);
    // The total and the parties.
    const double g = ComputeSalesTotals(lines, nb, "VAT").GrossTotal();
    const double z = R2(h.Zap);
    p.LineRecords = records;
    p.SummaryRecords.clear();
    r->SetMemoValue("Msprzedawca",
                    p.BuildSellerHeaderForLanguage(
                        "", Tag("BANKN", h.BankN) + Tag("BANK", h.Bank), QString::number(lang)));
    r->SetMemoValue("Modbiorca", p.BuildBuyerBlock(ClientTags(h, RegisterCaption(h.Inf))));
    for (const char* n : {"Mrab", "MDrab", "Srab"}) r->SetVisible(n, discount);
    // Paid and remaining.
    r->SetVisible("Mzap", z > 0 && st.Text("POZOFA") == "T");
    r->SetVariable("zaplacono", z > 0 ? FormatAmount(z) : QString("0"));
    r->SetVariable("dozaplaty", z > 0 ? FormatAmount(R2(g - z)) : QString("0"));
    const int days = h.Dni;
    const QString paidNote = R2(g - z) == 0 && days == 0 ? QString(" (zapłacono)") : QString();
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
    r->SetVariable("dni", o.noDueDate ? QString()
                                      : TFPreview::PaymentTermText(days, lang) + paidNote);
    r->SetVariable("SumWB", FormatAmount(g));
    r->SetVariable("wa", p.CurrencyText);
    r->SetVariable("wal", p.CurrencyText);
    const QString code = h.Wal.isEmpty() ? QString("PLN") : h.Wal;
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
    const bool bank = (days != 0 || st.N1("CENNET") == 1) &&
                      !(h.BankN.isEmpty() && h.Bank.isEmpty());
    r->SetMemoText("Mkonto", bank ? QString("<b>[BKnr]</b> [BKnazw]") : QString());
    r->SetVisible("Mkonto", bank);
    r->SetVisible("MnrKonta", bank);
    p.SetValueCallback("frxRachunek",
                       [](const QString& name, const report::TDataCursors& c)
                           -> std::optional<QString> {
                           const QString n = name.toLower();
                           if (n != "pkwiu" && n != "prrab") return std::nullopt;
                           if (!OnRow(c, "ArrayDS")) return QString();
                           if (n == "pkwiu") {
                               const QString code = Field(c, "ArrayDS", "pkwiu");
                               return code.isEmpty() ? QString() : "\r[" + code + "]";
                           }
                           return Field(c, "ArrayDS", "prrab") + "%\r" +
                                  Field(c, "ArrayDS", "cena0");
                       });
    return p.PrepareReport("frxRachunek");
}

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
        discountSum += R2(R3(l.il) * MarginAmount(R2(l.CB), R2(l.PrRab)));
    }
    const bool discount = R2(discountSum) > 0;
    r->page.marginLeft = 10;
    p.LineRecords = records;
    QString totals;
    p.SummaryRecords = BuildVatSummary(lines, nb, &totals);
    const TSalesTotals t = ComputeSalesTotals(lines, nb, "VAT");
    const double g = t.GrossTotal(), n = t.NetTotal(), v = t.VatTotal();
    r->SetMemoValue("Msprzedawca", p.BuildSellerHeader("", ""));
    r->SetMemoValue("Mfp", " " + h.Fp);
    r->SetVisible("Lnab", !h.AdrDo.isEmpty());
    r->SetVisible("Mnab", !h.AdrDo.isEmpty());
    r->SetMemoValue("Mnab", h.AdrDo);
    r->SetVisible("Mrab", discount);
    r->SetVisible("MDrab", discount);
    const bool net = st.Text("PANETDRU") == "T";
    r->SetVisible("Lnet", net);
    r->SetVisible("Dnet", net);
    r->SetMemoText("MRejFak", "Paragon");
    for (const auto& [memo, e] : std::initializer_list<std::pair<const char*, int>>{
             {"Memo2", 1}, {"Memo3", 2}, {"Memo1", 4},  {"Lsp", 5},    {"Lnab", 6},
             {"Mlp", 7},   {"Mnaz", 8},  {"Mil", 9},    {"Mjm", 10},   {"Mcena", 11},
             {"Mwart", 26}, {"Mraz", 13}, {"Mzap", 14}})
        r->SetMemoText(memo, Entry(e));
    r->SetMemoText("Lnet", Entry(11) + " net.");
    const QString wal = h.Wal.isEmpty() ? QString("PLN") : h.Wal;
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
    r->SetVariable("slownie", lang == 0 ? AmountInWords(wal, g)
                                        : AmountInDigitWords(lang, g) + " " + wal);
    r->SetVariable("uwagi", h.Notk);
    r->SetVisible("Muwagi", !h.Notk.isEmpty());
    p.FillFooterTexts(*r, true);
    p.SetValueCallback("frxParagon",
                       [](const QString& name, const report::TDataCursors& c)
                           -> std::optional<QString> {
                           const QString n = name.toLower();
                           if (auto s = SummaryField(n, c)) return s;
                           if (n != "nazw" && n != "prrab" && n != "opis") return std::nullopt;
                           if (!OnRow(c, "ArrayDS")) return QString();
                           if (n == "nazw") {
                               const QString code = Field(c, "ArrayDS", "pkwiu");
                               return Field(c, "ArrayDS", "nazw") +
                                      (code.isEmpty() ? QString() : "\r[PKWiU:" + code + "]");
                           }
                           if (n == "opis") {
                               const QString d = Field(c, "ArrayDS", "opis");
                               return d.isEmpty() ? QString() : "\r" + d;
                           }
                           return Field(c, "ArrayDS", "prrab") + "%\r" +
                                  Field(c, "ArrayDS", "cena0");
                       });
    return p.PrepareReport("frxParagon");
}

bool PrepareInternalInvoicePrint(TFPreview& p, const QString& id) {
    TSalesHeader h;
    QList<TSalesLine> lines;
    if (!LoadDocument(id, h, lines, QString())) return false;
    report::TReport* r = KindTemplate(p, "frxFakWew");
    if (!r) return false;
    StartPrint(p, h);
    // Polish only.
    PrintLanguage = 0;
    p.DocumentWord = "Faktura";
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
    r->SetVariable("wa", "PLN");
    r->SetVariable("wal", p.CurrencyText);
    const TSalesTotals t = ComputeSalesTotals(lines, nb, "VAT");
    const double g = t.GrossTotal(), n = t.NetTotal(), v = t.VatTotal();
    // The supplier under "Dostawca", the firm itself under "Nabywca".
    r->SetMemoValue("Msprzedawca", p.BuildBuyerBlock(ClientTags(h, "REGON")));
    r->SetMemoValue("Modbiorca", p.BuildSellerHeader("", ""));
    r->SetMemoValue("Mopi", h.Notk);
    const QString rate = "<b>" + h.Wal + "</b> = <b>" + FormatGrouped4(RoundTo(4, h.Kurs)) + "</b>" +
                         (h.Drozl.isEmpty()
                              ? QString()
                              : " z dnia <b>" + StoredDateToLongText(h.Drozl) + "</b>") +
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
    r->SetMemoValue("Mvsl", "( słownie " + AmountInWords("PLN", v) + " )");
    LoadReportPicture(*r, "Plogo", p.PrintSettings());
    p.FillFooterTexts(*r, true);
    p.SetValueCallback("frxFakWew",
                       [](const QString& name, const report::TDataCursors& c) {
                           return SummaryField(name.toLower(), c);
                       });
    return p.PrepareReport("frxFakWew");
}

void PrintBill(const QString& id, const TPrintRequest& request) {
    TFPreview& p = EnsureFPreview();
    if (PrepareBillPrint(p, id)) FinishPrint(p, request);
}

void PrintReceipt(const QString& id, const TPrintRequest& request) {
    TFPreview& p = EnsureFPreview();
    if (PrepareReceiptPrint(p, id)) FinishPrint(p, request);
}

void PrintInternalInvoice(const QString& id, const TPrintRequest& request) {
    TFPreview& p = EnsureFPreview();
    if (PrepareInternalInvoicePrint(p, id)) FinishPrint(p, request);
}

TPrepareRoutine SalesKindPreparer(const QString& kind) {
    if (kind == "RAC" || kind == "RMA" || kind == "RZA") return PrepareBillPrint;
    if (kind == "PAR") return PrepareReceiptPrint;
    if (kind == "VWE") return PrepareInternalInvoicePrint;
    return nullptr;
}

void InstallSalesKindPrints() {
    auto& b = PrintBuilders().salesDocument;
    b["frxrachunek"] = [](const QString& id) { PrintBill(id, {}); };
    b["frxparagon"] = [](const QString& id) { PrintReceipt(id, {}); };
    b["frxfakwew"] = [](const QString& id) { PrintInternalInvoice(id, {}); };
}

}  // namespace trovela
