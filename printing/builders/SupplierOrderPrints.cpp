/*
 * Fills the frxZamDost template from one stored order and hands it to the preview. Preparation
 * loads the header and lines, sets the shared print state, builds one tagged record per line while
 * adding up the totals, writes the texts, and then switches fields on or off before the report is
 * prepared. A false answer means there is nothing to show, and the installed builder opens the
 * preview only on true.
 */
#include "printing/builders/SupplierOrderPrints.h"

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Texts.h"
#include "core/Values.h"
#include "orders/SupplierOrderRecord.h"
#include "printing/preview/DocumentPrints.h"
#include "printing/preview/PrintState.h"
#include "printing/preview/TFPreview.h"

// Q_INIT_RESOURCE has to be expanded outside any namespace, so this wrapper stands above trovela.
static void InitSupplierOrderTemplates() { Q_INIT_RESOURCE(supplier_order_templates); }

namespace trovela {

bool PrepareSupplierOrderPrint(TFPreview& p, const QString& id) {
    static const bool once = (InitSupplierOrderTemplates(), true);
    (void)once;
    TSupplierOrderHeader h;
    QList<TSupplierOrderLine> lines;
    if (id.isEmpty() || !LoadSupplierOrder(id, h, lines)) return false;
    const bool request = h.Ro == "ZO";
    PrintKind = "PRINT";
    PrintSourceKind = "ZAZ";
    PrintLanguage = ClampPrintLanguage(h.Defni);
    p.DocumentWord = request ? "Zapytanie ofertowe" : "Zamówienie";
    p.DocumentNumber = h.NrR;
    p.MailAddress = h.Mail;
    // The address stored with the order wins; the client's own is looked up only when that is
    // empty and a client ID exists. The fallback goes to MailAddress alone, as the supplier block
    // below prints h.Mail.
    if (p.MailAddress.isEmpty() && !h.IDk.isEmpty())
        p.MailAddress = QueryValue("SELECT mail FROM " + Tab("klienci") + " WHERE ID = ?", {h.IDk}).toString();
    const bool prices = h.Defn != "N";
    QStringList records;
    double net = 0, gross = 0;
    for (const auto& l : lines) {
        // Price to 2 places, quantity to 3, then the product to 2: 1.99 x 2.345 = 4.66655 gives
        // 4.67. The totals add these rounded values, so the gross sum agrees with the line values
        // on the page.
        const double wb = RoundTo(2, RoundTo(2, l.CB) * RoundTo(3, l.il));
        net += RoundTo(2, RoundTo(2, l.CN) * RoundTo(3, l.il));
        gross += wb;
        records << MakeTag(l.Nazw + (l.Kat.isEmpty() ? QString() : "\r" + l.Kat), "nazw") +
                       MakeTag(l.JM, "jm") + MakeTag(FormatQuantity(l.il), "il") +
                       MakeTag(FormatAmount(l.CN), "cn") + MakeTag(FormatAmount(l.CB), "cb") +
                       MakeTag(FormatAmount(wb), "wb") + MakeTag(l.NVat, "nvat");
    }
    report::TReport* r = p.Template("frxZamDost");
    if (!r) return false;
    p.LineRecords = records;
    // The preview object is shared between documents, so summary rows of an earlier one must not
    // stay behind.
    p.SummaryRecords.clear();
    r->SetMemoValue("LNag", request ? "Zapytanie ofertowe" : "Zamówienie do dostawcy");
    QString supplier = "<b>" + (h.Nazw.isEmpty() ? h.Alias : h.Nazw) + "</b>\r";
    if (!h.Ulic.trimmed().isEmpty()) supplier += h.Ulic.trimmed() + "\r";
    supplier += h.Kodp + " " + h.Mias;
    if (!h.kraj.isEmpty()) supplier += " " + h.kraj;
    if (!h.Mail.isEmpty()) supplier += "\remail : " + h.Mail;
    r->SetMemoValue("Mnazw", supplier);
    r->SetMemoValue("Mzamaw", p.BuildSellerContactBlock("B"));
    r->SetMemoValue("Mow", QString());
    const bool address = !h.AdrDo.trimmed().isEmpty();
    r->SetMemoValue("Madr", h.AdrDo);
    r->SetVisible("Madrk", address);
    r->SetVisible("Madr", address);
    r->SetVariable("nrzam", h.NrR);
    r->SetVariable("suma", FormatAmount(gross));
    r->SetVariable("sumar", QString());
    r->SetVariable("mias", p.IssuePlace());
    r->SetVariable("data", StoredDateToLongText(h.Dwy));
    r->SetVariable("SN", FormatAmount(net));
    // The tax is the difference of the two totals; rounding again removes the binary residue of
    // the subtraction.
    r->SetVariable("SV", FormatAmount(RoundTo(2, gross - net)));
    r->SetVariable("wal", h.Wal == "PLN" ? QString() : h.Wal);
    r->SetVariable("oswy", h.OsWy);
    r->SetMemoValue("MtrT", h.Tpl.isEmpty() ? QString() : "Termin realizacji");
    r->SetMemoValue("Mtr", h.Tpl.isEmpty() ? QString() : StoredDateToLongText(h.Tpl));
    r->SetMemoValue("Mop", h.DkursD.isEmpty() ? QString() : "Do zamówienia " + h.DkursD);
    // With Fp "przelew" and Dni 14 this ends in "przelew (14 dni)"; zero days leave the brackets
    // out.
    r->SetMemoValue("Mpl", "<B><I>Warunki płatności</I></B>\r" + h.Fp +
                               (h.Dni > 0 ? " (" + QString::number(h.Dni) + " dni)" : QString()));
    r->SetMemoValue("Muw", h.Notk);
    r->SetMemoValue("Mte", QString());
    r->SetMemoValue("Mtx", QString());
    auto show = [&](std::initializer_list<const char*> names, bool on) {
        for (const char* n : names) r->SetVisible(n, on);
    };
    show({"Mop"}, !h.DkursD.isEmpty());
    show({"Muw"}, !h.Notk.isEmpty());
    show({"Mpl"}, !h.Fp.isEmpty());
    show({"Mte", "Mtx", "Lrab", "Mrab", "Mrabn", "Drab", "Mzdj", "Pz"}, false);
    // The records and totals carry the prices in either case; only hiding these fields keeps them
    // off the page. A price field added to the template must be added here too.
    show({"Mcn", "Dcn", "Mcb", "Dcb", "Mw", "Mwb", "Msuma", "Lsuma", "Mvat", "Dvat", "Wvat", "Lvat",
          "Wnet", "Lnet"},
         prices);
    r->SetMemoText("Lpage", InvoicePrintText(PrintLanguage, 17));
    p.FillFooterTexts(*r, true);
    return p.PrepareReport("frxZamDost");
}

void InstallSupplierOrderPrints() {
    PrintBuilders().supplierOrder = [](const QString& id) {
        TFPreview& p = EnsureFPreview();
        if (PrepareSupplierOrderPrint(p, id)) p.ShowPreview();
    };
}

}  // namespace trovela
