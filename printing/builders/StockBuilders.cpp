/*
 * Reads stock, consignment and price-list rows from the database, turns each into a string of
 * tags, and feeds these strings to report templates held by the preview window. The Build
 * functions do the reading, rounding and summing and touch no window; the Print functions call
 * them, fill the template's variables and memos, and hand over the records. PrepareReport has to
 * come after all of that, and a false result ends the print. A template stays in the preview after
 * its first use, so whatever one print sets in it is still there for the next.
 * InstallStockBuilders makes the three Print functions reachable through PrintBuilders().
 */
#include "printing/builders/StockBuilders.h"

#include <QDate>
#include <QMap>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Texts.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "printing/preview/DocumentPrints.h"
#include "printing/preview/PrintState.h"
#include "printing/preview/TFPreview.h"
#include "printing/report/TemplateFile.h"

// Stands outside the namespace because Q_INIT_RESOURCE declares an external function and cannot be
// used inside one.
static void InitBuilderResources() { Q_INIT_RESOURCE(builders); }

namespace trovela {

namespace {

// Money is rounded to 2 places and quantities to 3 at each step, not just at the end, so that a
// total agrees with the rounded rows it was added from.
double R2(double x) { return RoundTo(2, x); }
double R3(double x) { return RoundTo(3, x); }

// The builder's own template, put into the preview on first use.
report::TReport* BuilderTemplate(TFPreview& p, const QString& name) {
    // A template already in the preview is returned as it is, with the values of its last use; the
    // resource file is read just once.
    if (report::TReport* t = p.Template(name)) return t;
    InitBuilderResources();
    QString error;
    std::optional<report::TReport> t = report::LoadTemplateFile(":/builders/" + name + ".json", &error);
    if (!t) {
        ShowNotice(error);
        return nullptr;
    }
    // The preview gets a copy, and the pointer returned is to that copy; the local template ends
    // with this function.
    p.SetTemplate(name, *t);
    return p.Template(name);
}

}  // namespace

// The kind picks both the captions and the price column; each row's value is price times quantity,
// so 3 pieces at 2.50 add 7.50 to the sum. If the query fails there are no records, but the
// summary is still written, with zero sums.
StockSheetData BuildStockSheet(const QString& sql, const QVariantList& params, const QString& kind,
                               const QString& level) {
    StockSheetData out;
    // The level becomes part of a column name: kind "n" with level "2" reads CN2. An empty level
    // means level 1.
    const QString n = level.isEmpty() ? QString("1") : level;
    QString mce, mwa, msw = "[pwcz]";
    if (kind == "c") {
        mce = "Cena zakupu brutto ";
        mwa = "Wartość zakupu brutto";
    } else if (kind == "n") {
        mce = "cena sprzedaży netto";
        mwa = "Wartość sprzedaży netto";
        msw = "[pwn]";
    } else if (kind == "b") {
        mce = "cena sprzedaży brutto";
        mwa = "Wartość sprzedaży brutto";
        msw = "[pwb]";
    } else if (kind == "o") {
        mce = "cena zakupu BO";
        mwa = "Wartość BO";
    } else {
        mce = "Cena zakupu";
        mwa = "Wartość zakupu";
    }
    double sumQty = 0, sumValue = 0;
    QMap<QString, double> perRate;  // net value at level 1 per VAT label
    TDataSet ds;
    if (OpenQuery(ds, sql, params)) {
        BusyCursor busy;
        for (; !ds.Eof(); ds.Next()) {
            double qty = R3(ds.Float("STAN")), price = 0;
            if (kind == "c") {
                price = R2(ds.Float("CzB"));
                // A row with no gross purchase price stored gets one worked out from the net price
                // and the VAT rate.
                if (price == 0) price = GrossFromNet2(R2(ds.Float("Cz")), R2(ds.Float("Vat")));
            } else if (kind == "n") {
                price = R2(ds.Float("CN" + n));
            } else if (kind == "b") {
                price = R2(ds.Float("CB" + n));
            } else if (kind == "o") {
                price = R2(ds.Float("CzBO"));
                // The opening-balance sheet counts BO instead of the current stock, so the
                // quantity is replaced before value and sums are formed.
                qty = R3(ds.Float("BO"));
            } else {
                price = R2(ds.Float("Cz"));
            }
            const double value = R2(price * qty);
            sumQty = R3(sumQty + qty);
            sumValue = R2(sumValue + value);
            // The opening-balance sheet lists just goods with a positive quantity. A row skipped
            // here gets no record and no share in the sums by VAT rate; the totals above have
            // already taken it in.
            if (kind == "o" && !(qty > 0)) continue;
            QString nvat = ds.Str("NVat");
            // The percent sign is dropped so that "23%" and "23" fall under one key; it is put
            // back when the rates line is written.
            if (nvat.endsWith('%')) nvat.chop(1);
            // This sum uses the level 1 net sale price whatever the kind: 3 pieces with CN1 10.00
            // add 30.00 to their rate, even on a sheet at purchase prices.
            perRate[nvat] = R2(perRate.value(nvat) + R2(R2(ds.Float("CN1")) * qty));
            QString r;
            r = AppendTag(r, "nazw", ds.Str("Nazw"));
            r = AppendTag(r, "kod", ds.Str("Kod"));
            r = AppendTag(r, "il", FormatQuantity(qty));
            r = AppendTag(r, "jm", ds.Str("JM"));
            r = AppendTag(r, "cena", FormatAmount(price));
            r = AppendTag(r, "wart", FormatAmount(value));
            r = AppendTag(r, "cn", FormatAmount(R2(ds.Float("CN1"))));
            r = AppendTag(r, "cb", FormatAmount(R2(ds.Float("CB1"))));
            r = AppendTag(r, "jv", FormatAmount(ds.Float("Vat") / 100));
            r = AppendTag(r, "nvat", nvat);
            out.records << r;
        }
    }
    QString rates;
    // QMap gives its keys in text order, so "23" comes before "8".
    for (auto it = perRate.cbegin(); it != perRate.cend(); ++it)
        rates += (rates.isEmpty() ? "" : "   ") + it.key() + "%: " + FormatAmount(it.value());
    QString s;
    s = AppendTag(s, "sumawc", FormatAmount(sumValue));
    s = AppendTag(s, "sumi", FormatQuantity(sumQty));
    s = AppendTag(s, "data", kind == "o" ? QString("Bilans otwarcia")
                                         : "na dzień " + QLocale(QLocale::Polish).toString(QDate::currentDate(), "dd MMM yyyy"));
    s = AppendTag(s, "mce", mce);
    s = AppendTag(s, "mwa", mwa);
    s = AppendTag(s, "msw", msw);
    s = AppendTag(s, "rates", rates);
    out.summary = s;
    return out;
}

void PrintStockSheetBuilder(const QString& sql, const QVariantList& params, const QString& kind,
                            const QString& level, int preview) {
    PrintKind = "PRINT";
    const StockSheetData d = BuildStockSheet(sql, params, kind, level);
    TFPreview& p = EnsureFPreview();
    report::TReport* t = BuilderTemplate(p, "frxKartoteki");
    if (!t) return;
    // The variable msw is left out of this loop because it gets the line of VAT rates below, not
    // the summary's msw tag.
    for (const char* tag : {"sumawc", "sumi", "data", "mce", "mwa"})
        t->SetVariable(tag, GetTagValue(d.summary, tag));
    // the summary by VAT rate: the net sale values of the rows at each rate
    t->SetVariable("msw", "Wartość sprzedaży netto wg stawek VAT:   " + GetTagValue(d.summary, "rates"));
    t->SetMemoValue("Msprzedawca", p.BuildSellerBlock());
    p.LineRecords = d.records;
    // Records of the summary left in the preview by another document must not get into this one.
    p.SummaryRecords.clear();
    if (!p.PrepareReport("frxKartoteki")) return;
    // Just the value 1 opens the preview; with any other the sheet goes straight to PrintDocument.
    if (preview == 1)
        p.ShowPreview();
    else
        p.PrintDocument(1, 0, 0, 0, false);
}

// Each row is valued twice, at acquisition and at sale price: 3 pieces with CzB 12.50 and CB1
// 20.00 add 37.50 and 60.00. A failed query gives no records and zero totals.
ConsignmentSheetData BuildConsignmentStockSheet(const QString& sql, const QVariantList& params) {
    ConsignmentSheetData out;
    TDataSet ds;
    if (!OpenQuery(ds, sql, params)) return out;
    for (; !ds.Eof(); ds.Next()) {
        const double st = R3(ds.Float("STAN"));
        const double acq = R2(st * R2(ds.Float("CzB"))), sale = R2(st * R2(ds.Float("CB1")));
        out.quantity = R3(out.quantity + st);
        out.acquisition = R2(out.acquisition + acq);
        out.sale = R2(out.sale + sale);
        QString r;
        r = AppendTag(r, "nazw", ds.Str("Nazw"));
        r = AppendTag(r, "kod", ds.Str("Kod"));
        r = AppendTag(r, "uk", ds.Str("Kat"));
        r = AppendTag(r, "dp", StoredDateToLongText(ds.Str("Dw")));
        r = AppendTag(r, "ku", StoredDateToLongText(ds.Str("RoCN")));
        r = AppendTag(r, "stan", FormatQuantity(st));
        r = AppendTag(r, "jm", ds.Str("JM"));
        // The tag cn holds the acquisition price CzB here, while in the stock sheet the same tag
        // holds CN1; the two record formats are not interchangeable.
        r = AppendTag(r, "cn", FormatAmount(R2(ds.Float("CzB"))));
        r = AppendTag(r, "wn", FormatAmount(acq));
        r = AppendTag(r, "cs", FormatAmount(R2(ds.Float("CB1"))));
        r = AppendTag(r, "ws", FormatAmount(sale));
        out.records << r;
    }
    return out;
}

void PrintConsignmentStockSheetBuilder(const QString& sql, const QVariantList& params) {
    PrintKind = "PRINT";
    const ConsignmentSheetData d = BuildConsignmentStockSheet(sql, params);
    TFPreview& p = EnsureFPreview();
    report::TReport* t = BuilderTemplate(p, "frxKartKom");
    if (!t) return;
    t->SetMemoValue("Msprzedawca", p.FirmData().Nazw + "\r" + p.FirmData().Nazw2);
    t->SetMemoValue("Mdata", QLocale(QLocale::Polish).toString(QDate::currentDate(), "dd MMM yyyy"));
    t->SetMemoValue("Msi", FormatQuantity(d.quantity));
    // Both totals share one memo, acquisition on the first line and sale on the second.
    t->SetMemoValue("Msuma", FormatAmount(d.acquisition) + "\r" + FormatAmount(d.sale));
    p.LineRecords = d.records;
    if (!p.PrepareReport("frxKartKom")) return;
    p.ShowWithoutWaiting();
}

QStringList BuildPriceListRecords(const QString& id, const QString& options) {
    bool c1 = GetTagValue(options, "C1") == "T", c2 = GetTagValue(options, "C2") == "T",
         c3 = GetTagValue(options, "C3") == "T";
    // With no price column chosen the list falls back to the first one; otherwise the filter below
    // would drop every row.
    if (!c1 && !c2 && !c3) c1 = true;
    const bool opis = GetTagValue(options, "OPI") == "T";
    QStringList out;
    const QVariant nr = QueryValue("SELECT nr FROM " + Tab("cenniki") + " WHERE ID = ?", {id});
    // A placeholder cannot stand for a column name, so the order is picked from two fixed names:
    // nr 1 sorts by name, any other number by code.
    const QString order = VariantToInt(nr) == 1 ? "nazw" : "Kod";
    TDataSet ds;
    // COALESCE keeps rows whose anul is NULL, which a bare comparison with 'T' would drop. ID
    // settles the order of equal names or codes.
    if (!OpenQuery(ds, "SELECT * FROM " + Tab("cenniki") + " WHERE doid = ? AND COALESCE(anul, '') <> 'T' ORDER BY " +
                           order + ", ID",
                   {id}))
        return out;
    for (; !ds.Eof(); ds.Next()) {
        const double p1 = ds.Float("c1"), p2 = ds.Float("c2"), p3 = ds.Float("c3");
        // A row needs a non-zero price in at least one chosen column. With C1 and C2 chosen,
        // prices 0, 15, 0 keep the row and 0, 0, 15 drop it.
        if (!((c1 && p1 != 0) || (c2 && p2 != 0) || (c3 && p3 != 0))) continue;
        QString r;
        r = AppendTag(r, "nazw", opis ? ds.Str("nazw") + "\r" + ds.Str("Opis") : ds.Str("nazw"));
        r = AppendTag(r, "kod", ds.Str("Kod"));
        r = AppendTag(r, "jm", ds.Str("jm"));
        r = AppendTag(r, "wal", ds.Str("wal"));
        // All three prices go into the record, chosen or not; PrintPriceListBuilder hides the
        // columns that were not chosen.
        r = AppendTag(r, "cb", FormatAmount(p1));
        r = AppendTag(r, "cb2", FormatAmount(p2));
        r = AppendTag(r, "cb3", FormatAmount(p3));
        out << r;
    }
    return out;
}

void PrintPriceListBuilder(const QString& id, const QString& options) {
    PrintKind = "PRINT";
    PrintSourceKind = "CEN";
    TFPreview& p = EnsureFPreview();
    report::TReport* t = BuilderTemplate(p, "frxCennik");
    if (!t) return;
    bool c1 = GetTagValue(options, "C1") == "T", c2 = GetTagValue(options, "C2") == "T",
         c3 = GetTagValue(options, "C3") == "T";
    // Must stay the same rule as in BuildPriceListRecords, or the columns shown would not be those
    // by which the rows were picked.
    if (!c1 && !c2 && !c3) c1 = true;
    // The currency column depends on the sixth character of the option P; a shorter P gives an
    // empty string and hides it.
    const bool wal = GetTagValue(options, "P").mid(5, 1) == "T";
    TDataSet h;
    if (OpenQuery(h, "SELECT * FROM " + Tab("cenniki") + " WHERE ID = ?", {id}) && !h.Eof()) {
        p.DocumentNumber = h.Str("Kod");
        // Visibility is written on every print, true as well as false, because the kept template
        // would otherwise carry over a column hidden by the previous list.
        auto set = [&](const char* name, const QString& text, bool visible = true) {
            t->SetMemoValue(name, text);
            t->SetVisible(name, visible);
        };
        auto show = [&](const char* name, bool visible) { t->SetVisible(name, visible); };
        set("Mnazw", p.BuildSellerBlock());
        set("Mnc", h.Str("Kod"));
        set("MNB", h.Str("NB") == "B" ? "ceny brutto" : "ceny netto");
        set("Mcena", " Cena\r" + PriceLevel1Name, c1);
        set("Mcena2", " Cena\r" + PriceLevel2Name, c2);
        set("Mcena3", " Cena\r" + PriceLevel3Name, c3);
        // The cells follow the same flags as their captions above, so a column appears or
        // disappears whole.
        show("Dcena", c1);
        show("Dcena2", c2);
        show("Dcena3", c3);
        show("Mwal", wal);
        show("Dwal", wal);
        set("Muwag", h.Str("nazw"), !h.Str("nazw").isEmpty());
    }
    t->SetVariable("data", "z dn. " + QLocale(QLocale::Polish).toString(QDate::currentDate(), "dd MMM yyyy"));
    p.LineRecords = BuildPriceListRecords(id, options);
    if (!p.PrepareReport("frxCennik")) return;
    p.ShowWithoutWaiting();
}

// The slots take these functions directly, so a change to a parameter list here has to be made in
// PrintBuilders() too.
void InstallStockBuilders() {
    PrintBuilders().stockSheet = &PrintStockSheetBuilder;
    PrintBuilders().priceList = &PrintPriceListBuilder;
    PrintBuilders().consignmentStockSheet = &PrintConsignmentStockSheetBuilder;
}

}  // namespace trovela
