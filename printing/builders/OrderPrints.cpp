/*
 * Turns a stored offer or customer order into a filled report template in the preview window. Both
 * printouts take the same path: a shared opening loads the header and sets the global print state,
 * the lines become tagged records, the totals are computed, and then memos, variables and
 * visibility are set on the template before its pages are prepared. While the pages are being
 * prepared, two callbacks work out the name, discount and picture cells from the tags of the
 * current record, so a tag written for a line and the name read in a callback must agree. The
 * display flags read from the header decide which columns and totals appear.
 */
#include "printing/builders/OrderPrints.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "core/Texts.h"
#include "core/Values.h"
#include "orders/OrderRecord.h"
#include "orders/OrderRules.h"
#include "printing/preview/DocumentPrints.h"
#include "printing/preview/PrintState.h"
#include "printing/preview/TFPreview.h"

// Stands outside the namespace because Qt's Q_INIT_RESOURCE declares an external function and does
// not work inside one.
static void InitOrderTemplates() { Q_INIT_RESOURCE(orders_templates); }

namespace trovela {

namespace {

// Money is rounded to two places and quantities to three; the line values below depend on this
// pair.
double R2(double x) { return RoundTo(2, x); }
double R3(double x) { return RoundTo(3, x); }

// Takes the name first, the reverse of MakeTag, so that the long record expressions read as name
// and value.
QString Tag(const QString& name, const QString& value) { return MakeTag(value, name); }

// An amount in PLN prints without a currency mark; other currencies show their stored code.
QString CurrencyText(const QString& wal) { return wal == "PLN" ? QString() : wal; }

// The common opening of both printouts: header, print state, mail address.
bool OpenDocument(TFPreview& p, const QString& id, OrderKind kind, TOrderHeader& h) {
    // The static initialiser runs once, on the first document, and registers the template
    // resources before a template is asked for.
    static const bool once = (InitOrderTemplates(), true);
    (void)once;
    // Leaves before the print state is touched, so an empty or unknown ID does not disturb what
    // the window and the globals hold.
    if (id.isEmpty() || !LoadOrderHeader(id, h)) return false;
    PrintKind = "PRINT";
    PrintSourceKind = kind == OrderKind::Offer ? "OF" : "ZAS";
    p.DocumentWord = kind == OrderKind::Offer ? "Oferta" : "Zamówienie ";
    p.DocumentNumber = h.NrR;
    PrintLanguage = ClampPrintLanguage(h.Defni);
    p.MailAddress = h.Mail;
    // The address stored in the document wins; the klienci row is asked only when that is empty
    // and the document names a client.
    if (p.MailAddress.isEmpty() && !h.IDk.isEmpty())
        p.MailAddress =
            QueryValue("SELECT mail FROM " + Tab("klienci") + " WHERE ID = ?", {h.IDk}).toString();
    return true;
}

// The size belongs to the whole document but is repeated in each line record, because the picture
// callback sees nothing but the record at the cursor.
QString PicturesTags(const TPrintFlags& f) {
    return Tag("rozzd", VariantToCommaNumber(f.height)) +
           Tag("rozzds", VariantToCommaNumber(f.width));
}

// The name cell of a line with its option text and code; the discount cell.
std::optional<QString> LineValue(const QString& name, const report::TDataCursors& c,
                                 OrderKind kind) {
    // Returning nullopt means there is no special value for this name, while an empty string
    // blanks the cell. The row check covers calls made when the cursor is not on a line.
    const int row = c.Row("ArrayDS");
    if (row < 0 || row >= c.Count("ArrayDS")) return std::nullopt;
    const QString n = name.toLower();
    auto f = [&](const char* tag) { return c.Field("ArrayDS", tag); };
    if (n == "nazw") {
        QString s;
        const QString code = f("kod");
        if (kind == OrderKind::Offer) {
            // An offer line whose rodz is not A is an option. Its price, quantity and value are
            // written in red above the name, for example 12.30 x 2 = 24.60, and the separate cells
            // for them are blanked further down, so the figures do not look like part of the
            // offer's columns.
            if (f("rodz") != "A")
                s += "<b><FONT COLOR=\"#aa0000\">[ opcja  " + f("cb") + " x " + f("il") + f("jm") +
                     " = " + f("wb") + " ]</FONT></b>\r";
            if (!code.isEmpty() && Settings().Text("OFEKOD") == "T")
                s += "<b>" + code + "</b>\r";
        } else if (Settings().Text("ZAMKOD") == "T") {
            s += "<b>" + code + "</b>\r";
        }
        return s + f("nazw");
    }
    // The counterpart of the option text above: these figures already stand in the name cell.
    if (kind == OrderKind::Offer && f("rodz") != "A" &&
        (n == "il" || n == "jm" || n == "cn" || n == "cb" || n == "wb" || n == "nvat"))
        return QString();
    // The two documents carry the percentage under different tags, prrab for an offer and rab for
    // an order. A zero discount leaves the cell empty; otherwise the percentage is printed in
    // green with the Cena amount below it. An offer can also suppress the cell through israb,
    // which comes from its discount flag.
    if (n == "rab") {
        const QString pct = kind == OrderKind::Offer ? f("prrab") : f("rab");
        if (VariantToFloat(pct) == 0 || (kind == OrderKind::Offer && f("israb") == "N"))
            return QString();
        return "<FONT COLOR=\"#006600\">" + pct + "%</FONT>\r" + f("c0");
    }
    return std::nullopt;
}

// The goods picture of a line: its file from the photo folder, as high as the document's size in
// centimetres (a size outside its range prints 3 cm; an offer's 0 hides it).
void LinePicture(const report::TBand& band, std::vector<report::TReportObject>& objects,
                 const report::TDataCursors& c, OrderKind kind) {
    // The callback is given bands of other kinds as well; only those fed by the line records can
    // hold a goods picture.
    if (band.dataset != "ArrayDS") return;
    for (report::TReportObject& o : objects) {
        if (o.name != "Pz") continue;
        // Hidden first, so that each early return below leaves a line without a usable picture
        // blank rather than showing an older one.
        o.visible = false;
        const QString file = c.Field("ArrayDS", "zd");
        double size = RoundTo(1, VariantToFloat(c.Field("ArrayDS", "rozzd")));
        // The lower limit differs by document: a size of 0.5 is kept for an offer but becomes 3
        // for an order, 0 hides the picture in an offer but becomes 3 in an order, and 9 becomes 3
        // in both.
        if (size < (kind == OrderKind::Offer ? 0 : 1) || size > 8) size = 3;
        if (file.isEmpty() || size == 0) return;
        // Only the file name of the stored path is used, so the picture is looked up in the
        // current photo folder wherever it was when the line was saved.
        const QImage image(QDir(PhotoFolder).filePath(QFileInfo(file).fileName()));
        if (image.isNull()) return;
        o.picture = image;
        // Centimetres to the millimetres of the layout: a size of 3 gives a height of 30.
        o.height = size * 10;
        o.visible = true;
    }
}

// White headings when the firm asks for them (NAGLBIALE), the grey ones otherwise.
void HeadingFill(TFPreview& p, report::TReport& r, std::initializer_list<const char*> names) {
    // Either source is enough to turn the headings white. The colour is set in both cases, so a
    // template filled earlier does not keep the other one.
    const bool white = p.PrintSettings().NAGLBIALE == "T" || Settings().N1("NAGLBIALE") == 1;
    for (const char* n : names)
        if (report::TReportObject* o = r.FindObject(n))
            o->fill = white ? QColor(Qt::white) : QColor(0xF3, 0xF3, 0xF3);
}

// The page margins of the MARGIN setting (tags L, T, R, B in millimetres; 10 where missing).
void OrderMargins(report::TReport& r) {
    const QString tags = Settings().Memo("MARGIN", Settings().Text("MARGIN"));
    auto margin = [&](const char* tag) {
        // Zero, negative and unreadable values count as missing: L of 15 with T of 0 gives a left
        // margin of 15 and a top margin of 10. A margin of zero therefore cannot be set here.
        const double v = VariantToFloat(GetTagValue(tags, tag));
        return v > 0 ? v : 10.0;
    };
    r.page.marginLeft = margin("L");
    r.page.marginTop = margin("T");
    r.page.marginRight = margin("R");
    r.page.marginBottom = margin("B");
}

}  // namespace

bool PrepareOfferPrint(TFPreview& p, const QString& id) {
    TOrderHeader h;
    if (!OpenDocument(p, id, OrderKind::Offer, h)) return false;
    // For an offer the flags mean: 0 the VAT column, 1 the discount, 2 the CB price, 3 the OW
    // text, 4 the Mpodpo and Mkli fields, 5 the CN price, 6 the totals. The order printout below
    // reads the same indexes partly in another sense, so the two must not be mixed up.
    const TPrintFlags fl = ReadPrintFlags(h.isV, OrderKind::Offer);
    const bool* flag = fl.flag;
    QList<TOrderLine> lines;
    LoadOrderLines(h.ID, lines);
    QStringList records;
    bool pictures = false;
    for (const TOrderLine& l : lines) {
        // The value of a line follows the price that is shown, CB when flag 2 is set and CN
        // otherwise. Price and quantity are rounded before they are multiplied, and the product
        // once more: 9.99 x 1.255 is 12.53745 and prints as 12.54.
        const double price = flag[2] ? R2(l.CB) : R2(l.CN);
        records << Tag("nazw", l.Nazw + (l.Opis.isEmpty() ? QString() : "\r\r" + l.Opis)) +
                       Tag("prrab", FormatAmount(l.PrRab)) + Tag("jm", l.JM) +
                       Tag("rodz", l.Rodz) + Tag("kod", l.Kod) + Tag("il", FormatQuantity(l.il)) +
                       Tag("cn", FormatAmount(l.CN)) + Tag("cb", FormatAmount(l.CB)) +
                       Tag("c0", FormatAmount(l.Cena)) + Tag("nvat", l.NVat) +
                       Tag("zd", l.zd) + PicturesTags(fl) +
                       Tag("wb", FormatAmount(R2(price * R3(l.il)))) +
                       Tag("israb", flag[1] ? "T" : "N");
        if (!l.zd.isEmpty()) pictures = true;
    }
    // The totals come from the shared order rules and the header's NB, not from adding up the wb
    // values written above.
    const TOrderTotals t = ComputeOrderTotals(lines, h.NB, OrderKind::Offer);
    report::TReport* r = p.Template("frxOferta");
    if (!r) return false;
    p.LineRecords = records;
    p.SummaryRecords.clear();
    // Optional parts bring their own line break, so an empty country or street leaves no blank
    // line in the block.
    QString buyer = "<B>" + h.Nazw + (h.Nazw2.isEmpty() ? QString() : "\r" + h.Nazw2) + "</B>\r";
    if (!h.Kraj.isEmpty()) buyer += h.Kraj + "\r";
    if (!h.Ulic.isEmpty()) buyer += h.Ulic + "\r";
    buyer += h.KodP + " " + h.Mias;
    if (!h.NIP.isEmpty()) buyer += "\rNIP " + h.NIPx + h.NIP;
    r->SetMemoValue("Mzamaw", buyer);
    r->SetMemoValue("Mnazw", p.BuildSellerContactBlock(""));
    r->SetVariable("nrzam", h.NrR);
    r->SetVariable("wyst", h.Oswy);
    r->SetVariable("osob", h.Os);
    r->SetVariable("rabat", FormatAmount(t.discount));
    r->SetVariable("data", StoredDateToText(h.Data, "."));
    r->SetVariable("SV", FormatAmount(t.vat));
    r->SetVariable("SN", FormatAmount(t.net));
    r->SetVariable("suma", FormatAmount(t.gross));
    r->SetVariable("wal", CurrencyText(h.Wal));
    r->SetMemoValue("Mos", h.Os.isEmpty() ? QString() : "<B><I>Sz. P. " + h.Os + "</I></B>");
    r->SetMemoValue("Mop", h.Opis.isEmpty() ? QString() : h.Opis);
    // The heading is added even when the text is empty; the visibility calls below then hide the
    // whole memo, so a heading does not print alone.
    r->SetMemoValue("Mpl", "<b><i>Warunki płatności</i></b>\r" + h.Plat);
    r->SetMemoValue("Mte", "<B><i>Termin wykonania</i></B>\r" + h.Term);
    r->SetMemoValue("Muw", "<B><i>Uwagi</i></B>\r" + h.UW);
    r->SetMemoValue("Mtx", h.Tekst);
    r->SetMemoValue("Mow", flag[3] ? h.OW : QString());
    // Sets visibility both ways, so a part hidden for one document comes back for the next if the
    // template is kept.
    auto show = [&](std::initializer_list<const char*> names, bool on) {
        for (const char* n : names) r->SetVisible(n, on);
    };
    show({"Muw"}, !h.UW.isEmpty());
    show({"Mop"}, !h.Opis.isEmpty());
    show({"Mpl"}, !h.Plat.isEmpty());
    show({"Mte"}, !h.Term.isEmpty());
    show({"Mtx"}, !h.Tekst.isEmpty());
    // The discount column needs both the flag and a discount above zero in the document, so an
    // offer without one gets no empty column.
    show({"Lrab", "Mrab", "Mrabn", "Drab"}, t.discount > 0 && flag[1]);
    show({"Mpodpo", "Mkli"}, flag[4]);
    show({"Mcb", "Dcb"}, flag[2]);
    show({"Mcena", "Dcena"}, flag[5]);
    // The value column stays as long as one of the two price columns is shown; the totals further
    // need flag 6 as well as the price they belong to.
    show({"Mw", "Mwb"}, flag[5] || flag[2]);
    show({"Wnet", "Lnet"}, flag[6] && flag[5]);
    show({"Lvat", "Wvat"}, flag[6] && flag[0] && (flag[5] || flag[2]));
    show({"Msuma", "Lsuma"}, flag[6] && flag[2]);
    show({"Mvat", "Dvat"}, flag[0]);
    // The picture heading appears when at least one line names a file and the document's picture
    // height is not zero.
    show({"Mzdj"}, pictures && fl.height != 0);
    r->SetMemoText("Lpage", InvoicePrintText(PrintLanguage, 17));
    HeadingFill(p, *r, {"Mlp", "Mnaz", "Mrabn", "Mil", "Mcena", "Mvat", "Mcb", "Mw",
                        "Msuma", "Mzdj"});
    // Both callbacks run during PrepareReport and must be set before it. They capture nothing but
    // fix the document kind, as the callback signature does not carry it.
    p.SetBeforePrint("frxOferta", [](const report::TBand& b, std::vector<report::TReportObject>& o,
                                     const report::TDataCursors& c) {
        LinePicture(b, o, c, OrderKind::Offer);
    });
    p.SetValueCallback("frxOferta", [](const QString& n, const report::TDataCursors& c) {
        return LineValue(n, c, OrderKind::Offer);
    });
    p.FillFooterTexts(*r, true);
    return p.PrepareReport("frxOferta");
}

bool PrepareCustomerOrderPrint(TFPreview& p, const QString& id) {
    TOrderHeader h;
    if (!OpenDocument(p, id, OrderKind::Order, h)) return false;
    const TPrintFlags fl = ReadPrintFlags(h.isV, OrderKind::Order);
    const bool* flag = fl.flag;
    QList<TOrderLine> lines;
    LoadOrderLines(h.ID, lines);
    QStringList records;
    bool pictures = false;
    for (const TOrderLine& l : lines) {
        if (!l.zd.isEmpty()) pictures = true;
        // Differs from the offer's record: the value is taken from CB whatever the flags say, and
        // the discount goes under rab as a plain number instead of a formatted amount.
        records << Tag("nazw", l.Nazw) + Tag("jm", l.JM) + Tag("kod", l.Kod) +
                       Tag("il", FormatQuantity(l.il)) + Tag("cn", FormatAmount(l.CN)) +
                       Tag("cb", FormatAmount(l.CB)) + Tag("c0", FormatAmount(l.Cena)) +
                       Tag("wb", FormatAmount(R2(R2(l.CB) * R3(l.il)))) + Tag("nvat", l.NVat) +
                       Tag("zd", l.zd) + PicturesTags(fl) +
                       Tag("rab", VariantToSqlNumber(l.PrRab));
    }
    const TOrderTotals t = ComputeOrderTotals(lines, h.NB, OrderKind::Order);
    report::TReport* r = p.Template("frxZamowienie");
    if (!r) return false;
    p.LineRecords = records;
    p.SummaryRecords.clear();
    // Flag 3 chooses the title here, a confirmation or a plain order, whereas in an offer it
    // controls the OW text.
    r->SetMemoValue("LNag", flag[3] ? "Potwierdzenie zamówienia" : "Zamówienie");
    // An order without a company name is headed by the person in Os instead.
    QString buyer = "<b>" + (h.Nazw.isEmpty() ? h.Os : h.Nazw) +
                    (h.Nazw2.isEmpty() ? QString() : "\r" + h.Nazw2) + "</b>\r";
    if (!h.Ulic.trimmed().isEmpty()) buyer += h.Ulic.trimmed() + "\r";
    buyer += h.KodP + " " + h.Mias;
    if (!h.Kraj.isEmpty()) buyer += " " + h.Kraj;
    if (!h.Mail.isEmpty()) buyer += "\remail : <FONT COLOR=\"#0000FF\">" + h.Mail + "</FONT>";
    if (!h.T1.isEmpty()) buyer += "\rtel/fax : " + h.T1;
    r->SetMemoValue("Mzamaw", buyer);
    r->SetMemoValue("Mnazw", p.BuildSellerContactBlock("B"));
    r->SetMemoValue("Mow", h.OW);
    // A delivery address made of spaces counts as none and hides both the text and its caption.
    const bool address = !h.AdrDo.trimmed().isEmpty();
    r->SetMemoValue("Madr", h.AdrDo);
    r->SetVisible("Madrk", address);
    r->SetVisible("Madr", address);
    r->SetVariable("nrzam", h.NrR);
    r->SetVariable("suma", FormatAmount(t.gross));
    r->SetVariable("sumar", FormatAmount(t.discount));
    r->SetVariable("mias", p.IssuePlace());
    // In an order DWy is printed as the date of the document and Data as the completion date
    // further down, while the offer prints Data as its own date.
    r->SetVariable("data", StoredDateToLongText(h.DWy));
    r->SetVariable("SN", FormatAmount(t.net));
    r->SetVariable("SV", FormatAmount(t.vat));
    r->SetVariable("wal", CurrencyText(h.Wal));
    r->SetVariable("oswy", h.Oswy);
    r->SetMemoValue("MtrT", h.Data.isEmpty() ? QString() : "Termin realizacji");
    r->SetMemoValue("Mtr", h.Data.isEmpty() ? QString() : StoredDateToLongText(h.Data));
    r->SetMemoValue("Mop", h.Opis);
    r->SetMemoValue("Mpl", "<B><I>Warunki płatności</I></B>\r" + h.Plat);
    r->SetMemoValue("Mte", "<B><I>Termin wykonania</I></B>\r" + h.Term);
    r->SetMemoValue("Muw", h.UW);
    r->SetMemoValue("Mtx", h.Tekst);
    auto show = [&](std::initializer_list<const char*> names, bool on) {
        for (const char* n : names) r->SetVisible(n, on);
    };
    show({"Mop"}, !h.Opis.isEmpty());
    show({"Muw"}, !h.UW.isEmpty());
    show({"Mpl"}, !h.Plat.isEmpty());
    show({"Mte"}, !h.Term.isEmpty());
    show({"Mtx"}, !h.Tekst.isEmpty());
    // The net price needs the VAT flag as well as the price flag; the gross columns and the sum
    // need only the latter.
    show({"Mcn", "Dcn"}, flag[0] && flag[2]);
    show({"Mcb", "Dcb", "Mw", "Mwb", "Msuma", "Lsuma"}, flag[2]);
    show({"Mvat", "Dvat", "Wvat", "Lvat", "Wnet", "Lnet"}, flag[0]);
    show({"Lrab", "Mrab", "Mrabn", "Drab"}, flag[1] && t.discount > 0);
    // No size test as in the offer, because an order's picture size below 1 is replaced by 3 and
    // does not hide the picture.
    show({"Mzdj"}, pictures);
    r->SetMemoText("Lpage", InvoicePrintText(PrintLanguage, 17));
    HeadingFill(p, *r, {"Mlp", "Mzdj", "Mnaz", "Mrabn", "Mil", "Mcn", "Mvat", "Mcb", "Mw",
                        "Msuma"});
    // Only the order takes its page margins from the settings; the offer keeps those of its
    // template.
    OrderMargins(*r);
    p.SetBeforePrint("frxZamowienie",
                     [](const report::TBand& b, std::vector<report::TReportObject>& o,
                        const report::TDataCursors& c) { LinePicture(b, o, c, OrderKind::Order); });
    p.SetValueCallback("frxZamowienie", [](const QString& n, const report::TDataCursors& c) {
        return LineValue(n, c, OrderKind::Order);
    });
    p.FillFooterTexts(*r, true);
    return p.PrepareReport("frxZamowienie");
}

// The preview opens only when the preparation succeeded, so a missing document or template brings
// up no window.
void InstallOrderPrints() {
    PrintBuilders().offer = [](const QString& id) {
        TFPreview& p = EnsureFPreview();
        if (PrepareOfferPrint(p, id)) p.ShowPreview();
    };
    PrintBuilders().customerOrder = [](const QString& id) {
        TFPreview& p = EnsureFPreview();
        if (PrepareCustomerOrderPrint(p, id)) p.ShowPreview();
    };
}

}  // namespace trovela
