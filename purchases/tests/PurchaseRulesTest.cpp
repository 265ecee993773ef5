// The rules of a purchase that need no database: the per-rate amounts from the lines and typed by
// hand, the tags of Notk, the sale prices from the purchase price, the unit converter and the
// fixed positions of the pharmacy delivery file.
#include <gtest/gtest.h>

#include "core/Globals.h"
#include "core/Values.h"
#include <QFile>
#include <QTemporaryDir>

#include "purchases/PurchaseImport.h"
#include "exchange/import/TFimpXL.h"
#include "purchases/PurchaseLine.h"
#include "purchases/PurchaseTotals.h"
#include "purchases/SalePrices.h"

namespace trovela {
namespace {

TPurchaseLine L(double il, double cn, double cb, double vat, int st, double cena = 0) {
    TPurchaseLine l;
    l.il = il;
    l.CN = cn;
    l.CB = cb;
    l.Vat = vat;
    l.stVAT = st;
    l.Cena = cena;
    return l;
}

TEST(PurchaseTotals, PerRateRowsFromTheLines) {
    struct Case {
        const char* name;
        QList<TPurchaseLine> lines;
        QString basis;
        TPurchaseAmounts want;
    };
    auto A = [](double n0, double n1, double v1, double n2, double v2, double n4, double v4) {
        TPurchaseAmounts a;
        a.N0 = n0;
        a.B0 = n0;
        a.N1 = n1;
        a.V1 = v1;
        a.B1 = RoundTo(2, n1 + v1);
        a.N2 = n2;
        a.V2 = v2;
        a.B2 = RoundTo(2, n2 + v2);
        a.N4 = n4;
        a.V4 = v4;
        a.B4 = RoundTo(2, n4 + v4);
        return a;
    };
    const Case cases[] = {
        {"net basis, two lines at 23", {L(1, 10, 12.3, 23, 2), L(1, 10, 12.3, 23, 2)}, "N",
         A(0, 0, 0, 20, 4.6, 0, 0)},
        {"gross basis, the same gross prices", {L(1, 10, 12.3, 23, 2), L(1, 10, 12.3, 23, 2)},
         "B", A(0, 0, 0, 20, 4.6, 0, 0)},
        {"zero and exempt share row 0", {L(2, 5, 5, 0, 0), L(1, 7.5, 7.5, 0, 3)}, "N",
         A(17.5, 0, 0, 0, 0, 0, 0)},
        // VAT per rate, not per line: three lines of 0.33 at 8 % give 0.08, not 3 × 0.03.
        {"VAT once per rate", {L(1, 0.33, 0.36, 8, 1), L(1, 0.33, 0.36, 8, 1), L(1, 0.33, 0.36, 8, 1)},
         "N", A(0, 0.99, 0.08, 0, 0, 0, 0)},
        // Class 4 holding two rates adds the VAT of each.
        {"fourth class with two rates", {L(1, 100, 105, 5, 4), L(1, 100, 107, 7, 4)}, "N",
         A(0, 0, 0, 0, 0, 200, 12)},
        {"mixed, quantities of three places", {L(1.5, 10, 12.3, 23, 2), L(3, 2, 2.16, 8, 1)},
         "N", A(0, 6, 0.48, 15, 3.45, 0, 0)},
        {"a line of quantity 0 adds nothing", {L(0, 10, 12.3, 23, 2)}, "N", A(0, 0, 0, 0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TPurchaseAmounts got = SumPurchaseLines(c.lines, c.basis);
        EXPECT_DOUBLE_EQ(got.N0, c.want.N0);
        EXPECT_DOUBLE_EQ(got.N1, c.want.N1);
        EXPECT_DOUBLE_EQ(got.V1, c.want.V1);
        EXPECT_DOUBLE_EQ(got.N2, c.want.N2);
        EXPECT_DOUBLE_EQ(got.V2, c.want.V2);
        EXPECT_DOUBLE_EQ(got.B2, c.want.B2);
        EXPECT_DOUBLE_EQ(got.N4, c.want.N4);
        EXPECT_DOUBLE_EQ(got.V4, c.want.V4);
    }
}

// The sums kept as lines are added one by one are, after every line, exactly (to the last bit)
// what summing all the lines again gives: for both bases, every class (a fourth rate, classes
// beyond 3), rates that round alike, lines of no quantity, returns, large and awkward amounts,
// and each number of decimals of the purchase and sale prices.
TEST(PurchaseTotals, SumsKeptLineByLineAreTheSumsOfAllTheLines) {
    const QList<TPurchaseLine> lines = {
        L(1, 10, 12.3, 23, 2, 10),        L(2.5, 3.333, 3.6, 8, 1, 3.333),
        L(0.333, 0.33, 0.36, 8, 1, 0.33), L(3, 5.55, 5.55, 0, 0, 1.17),
        L(1, 7.5, 7.5, 0, 3, 7.5),        L(4, 19.99, 20.99, 5, 4, 4.65),
        L(0, 99, 121.77, 23, 2, 99),      L(-1, 10, 12.3, 23, 2, 10),
        L(7, 1234567.891, 1518518.51, 23, 2, 287.1), L(1, 0.005, 0.01, 8.004, 1, 0.005),
        L(2, 4.4, 4.75, 7.996, 1, 4.4),   L(1.2345, 2.2, 2.31, 5, 6, 0.51),
        L(12, 0.07, 0.09, 23, 2, 0.07),   L(1, 66.66, 66.66, 0, 7, 15.5)};
    const int saleSaved = SalePriceDecimals, purchaseSaved = PurchasePriceDecimals;
    for (const int purchase : {2, 4})
        for (const int sale : {2, 4, 6})
            for (const QString basis : {"N", "B"}) {
                SCOPED_TRACE(std::to_string(purchase) + " " + std::to_string(sale) + " " +
                             basis.toStdString());
                PurchasePriceDecimals = purchase;
                SalePriceDecimals = sale;
                TPurchaseLineSums kept({}, basis);
                QList<TPurchaseLine> so;
                for (const TPurchaseLine& l : lines) {
                    kept.Add(l);
                    so << l;
                    SCOPED_TRACE(so.size());
                    ASSERT_TRUE(kept.For(so.size(), basis));
                    EXPECT_EQ(kept.Amounts(), SumPurchaseLines(so, basis));
                    EXPECT_EQ(kept.NetValue(), PurchaseLinesNetValue(so));
                    EXPECT_EQ(kept.Total(true), PurchaseLinesTotal(so, true));
                    EXPECT_EQ(kept.Total(false), PurchaseLinesTotal(so, false));
                    EXPECT_EQ(kept.ForeignValue(), PurchaseLinesForeignValue(so));
                }
                // Made for other lines, another basis or other decimals, they are made again.
                EXPECT_FALSE(kept.For(so.size() - 1, basis));
                EXPECT_FALSE(kept.For(so.size(), basis == "N" ? "B" : "N"));
                PurchasePriceDecimals = purchase == 2 ? 4 : 2;
                EXPECT_FALSE(kept.For(so.size(), basis));
            }
    SalePriceDecimals = saleSaved;
    PurchasePriceDecimals = purchaseSaved;
}

TEST(PurchaseTotals, RowsTypedByHandAndTheProposedPayment) {
    double vat = 0, other = 0;
    RateRowFromNet(100, 23, vat, other);
    EXPECT_DOUBLE_EQ(vat, 23);
    EXPECT_DOUBLE_EQ(other, 123);
    RateRowFromGross(100, 23, vat, other);
    EXPECT_DOUBLE_EQ(vat, 18.70);
    EXPECT_DOUBLE_EQ(other, 81.30);

    TPurchaseAmounts a;
    a.N2 = 100;
    a.V2 = 23;
    a.B2 = 123;
    EXPECT_DOUBLE_EQ(ProposedPayment(a, true, 0), 123);
    EXPECT_DOUBLE_EQ(ProposedPayment(a, false, 0), 100);
    EXPECT_DOUBLE_EQ(ProposedPayment(a, true, 14), 0);

    // The fourth row is stored in N3/V3 and read back from them.
    a.N4 = 50;
    a.V4 = 2.5;
    a.B4 = 52.5;
    TPurchaseHeader h;
    ApplyAmountsToHeader(a, h);
    EXPECT_DOUBLE_EQ(h.N3, 50);
    EXPECT_DOUBLE_EQ(h.V3, 2.5);
    EXPECT_DOUBLE_EQ(AmountsOfHeader(h).B4, 52.5);
}

TEST(PurchaseNotk, TagsWrittenInOrderAndReadBackWithTheLeftOverNote) {
    TPurchaseOptions o;
    o.note = "uwaga";
    o.farmer = true;
    o.idCard = "ABC 123";
    o.roundToZloty = true;
    o.nbpTable = "12/A/NBP/2024";
    o.fromLines = false;
    const QString notk = MakePurchaseNotk(o);
    EXPECT_TRUE(notk.startsWith("<N>uwaga</N><RR>T</RR><DOW>ABC 123</DOW>"));
    EXPECT_TRUE(notk.contains("<FUND1Z>T</FUND1Z><RR14>N</RR14><NBP>12/A/NBP/2024</NBP><POZ>N</POZ>"));
    EXPECT_FALSE(notk.contains("<FUND>"));
    const TPurchaseOptions back = ReadPurchaseNotk(notk + " dopisek");
    EXPECT_EQ(back.note, "uwaga dopisek");
    EXPECT_TRUE(back.farmer);
    EXPECT_EQ(back.idCard, "ABC 123");
    EXPECT_FALSE(back.fromLines);
    EXPECT_EQ(back.nbpTable, "12/A/NBP/2024");
    // A plain note written by an earlier quiet save: everything is the note, "Licz z pozycji" on.
    const TPurchaseOptions plain = ReadPurchaseNotk("tylko tekst");
    EXPECT_EQ(plain.note, "tylko tekst");
    EXPECT_TRUE(plain.fromLines);
}

TEST(SalePrices, EachTypedFieldAndThePurchasePriceChange) {
    TSaleRules r{23, 10, "N"};
    TSaleLevel l;
    l.margin = 100;
    l.net = 7;
    SaleMarginTyped(l, r);
    EXPECT_DOUBLE_EQ(l.net, 7);  // 100 % changes nothing
    l.markup = 0;
    SaleMarkupTyped(l, r);
    EXPECT_DOUBLE_EQ(l.net, 10);
    EXPECT_DOUBLE_EQ(l.gross, 12.3);
    l.margin = 20;
    SaleMarginTyped(l, r);
    EXPECT_DOUBLE_EQ(l.net, 12.5);
    EXPECT_DOUBLE_EQ(l.markup, 25);
    l.net = 0;
    SaleNetTyped(l, r);
    EXPECT_DOUBLE_EQ(l.profit, 0);  // not minus the cost
    // Gross basis: gross prices against the gross cost.
    TSaleRules g{23, 12.3, "B"};
    l.markup = 50;
    SaleMarkupTyped(l, g);
    EXPECT_DOUBLE_EQ(l.gross, 18.45);
    EXPECT_DOUBLE_EQ(l.net, 15);
    // A purchase price of 0: markup 0, margin 100 % for a positive price.
    TSaleLevel levels[3];
    levels[0].net = 10;
    SaleRecomputeMargins(levels, SaleDriver::None, 0);
    EXPECT_DOUBLE_EQ(levels[0].markup, 0);
    EXPECT_DOUBLE_EQ(levels[0].margin, 100);
    // With the markup driving, a new cost moves the prices only while they are to be replaced.
    levels[0].markup = 20;
    SalePurchasePriceChanged(levels, SaleDriver::Markup, false, r);
    EXPECT_DOUBLE_EQ(levels[0].net, 10);
    SalePurchasePriceChanged(levels, SaleDriver::Markup, true, r);
    EXPECT_DOUBLE_EQ(levels[0].net, 12);
}

// Purchase prices of 4 decimals: the sale prices and percentages are worked out from the cost as
// the purchase price field shows it, not from the cost cut to grosze; only the profit rule takes
// the net price to 2 decimals.
TEST(SalePrices, ACostOfFourDecimalsIsNotCutToGrosze) {
    const int saved = PurchasePriceDecimals;
    PurchasePriceDecimals = 4;
    struct Case {
        const char* what;
        int field;  // 0 net, 1 gross, 2 markup, 3 margin, 4 profit
        double typed;
        QString basis;
        double net, gross, markup, margin, profit;
    };
    // Cost 1.2346 (net basis) or 1.5185 (gross basis), VAT 23 %.
    const Case cases[] = {
        {"markup 10 %", 2, 10, "N", 1.36, 1.67, 10, 9.22, 0.13},
        {"margin 10 %", 3, 10, "N", 1.37, 1.69, 10.97, 10, 0.14},
        {"net typed", 0, 1.36, "N", 1.36, 1.67, 10.16, 9.22, 0.13},
        {"gross markup 10 %", 2, 10, "B", 1.36, 1.67, 10, 9.07, 0.15},
        {"profit 0.10", 4, 0.10, "N", 1.33, 1.64, 8.13, 7.52, 0.10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TSaleRules r{23, c.basis == "B" ? 1.5185 : 1.2346, c.basis};
        TSaleLevel l;
        switch (c.field) {
            case 0: l.net = c.typed; SaleNetTyped(l, r); break;
            case 1: l.gross = c.typed; SaleGrossTyped(l, r); break;
            case 2: l.markup = c.typed; SaleMarkupTyped(l, r); break;
            case 3: l.margin = c.typed; SaleMarginTyped(l, r); break;
            default: l.profit = c.typed; SaleProfitTyped(l, r, 1.2346); break;
        }
        EXPECT_DOUBLE_EQ(l.net, c.net);
        EXPECT_DOUBLE_EQ(l.gross, c.gross);
        EXPECT_DOUBLE_EQ(RoundTo(2, l.markup), c.markup);
        EXPECT_DOUBLE_EQ(RoundTo(2, l.margin), c.margin);
        EXPECT_DOUBLE_EQ(RoundTo(2, l.profit), c.profit);
    }
    // The margins follow the net prices against the net cost of 4 decimals.
    TSaleLevel levels[3];
    levels[0].net = 1.36;
    SaleRecomputeMargins(levels, SaleDriver::None, 1.2346);
    EXPECT_DOUBLE_EQ(levels[0].markup, 10.16);
    EXPECT_DOUBLE_EQ(levels[0].margin, 9.22);
    PurchasePriceDecimals = saved;
}

TEST(PurchaseLineRules, ConverterAndReciprocalRate) {
    double q = 0, p = 0;
    ASSERT_TRUE(ConvertInvoiceUnit(2, 12, 24, q, p));
    EXPECT_DOUBLE_EQ(q, 24);
    EXPECT_DOUBLE_EQ(p, 2);
    EXPECT_FALSE(ConvertInvoiceUnit(2, 0, 24, q, p));
    EXPECT_FALSE(ReciprocalRate(0).has_value());
    EXPECT_DOUBLE_EQ(*ReciprocalRate(4), 0.25);
    EXPECT_DOUBLE_EQ(*ReciprocalRate(3), 0.3333);
}

// A line of the delivery file with the fields at their positions.
QString Item(const QString& code, const QString& name, const QString& net, const QString& qty,
             const QString& vat, const QString& pkw, const QString& gross, const QString& basis) {
    QString line(200, ' ');
    auto put = [&](int from, const QString& text) { line.replace(from - 1, text.size(), text); };
    put(2, code);
    put(15, name);
    put(84, net);
    put(96, qty);
    put(106, vat);
    put(152, pkw);
    put(182, gross);
    put(194, basis);
    return line.left(194);
}

TEST(KamsoftFile, FixedPositionsAsATableOfCases) {
    QString header(100, ' ');
    header.replace(72, 16, "  FV/123/2024   ");
    struct Case {
        const char* name;
        QStringList lines;
        QString invoice;
        int items;
        QString code, itemName, lineNb;
        double net, qty, vat, gross, cena;
        QString pkw;
    };
    const QString full = Item("5901234567890", "Apap 50 tabl.", "10,00", "3", "8", "21.20.23.0",
                              "10,80", "N");
    const Case cases[] = {
        {"every field of a full line, net basis", {"-Da", header, "-KS", full}, "FV/123/2024", 1,
         "5901234567890", "Apap 50 tabl.", "N", 10, 3, 8, 10.8, 10, "21.20.23.0"},
        {"gross basis takes the gross price as Cena",
         {"-KS hdr", "x", "-KS", Item("A1", "Syrop", "10.00", "1,5", "8", "", "10.80", "B")}, "",
         1, "A1", "Syrop", "B", 10, 1.5, 8, 10.8, 10.8, ""},
        {"a short line: missing fields empty, numbers 0, basis gross",
         {"-KS", "-KS", QString(" K2").leftJustified(14, ' ') + "Krem"}, "", 1, "K2", "Krem", "", 0, 0, 0, 0, 0, ""},
        {"lines starting with a dot and lines without a name are skipped",
         {"x", "-KS", ".suma", Item("Z9", "", "1", "1", "8", "", "1", "N")}, "", 0},
        {"a -KS on the very first line does not count", {"-KS", full}, "", 0},
        {"no -KS: nothing", {"-Da", header, full}, "FV/123/2024", 0},
        {"-Da on the last line is ignored", {"x", "-KS", full, "-Da"}, "", 1, "5901234567890",
         "Apap 50 tabl.", "N", 10, 3, 8, 10.8, 10, "21.20.23.0"},
        {"two -KS: lines between and after are items", {"x", "-KS", full, "-KS", full}, "", 2,
         "5901234567890", "Apap 50 tabl.", "N", 10, 3, 8, 10.8, 10, "21.20.23.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TKamsoftFile f = ParseKamsoftLines(c.lines, "");
        EXPECT_TRUE(f.errors.isEmpty());
        EXPECT_EQ(f.invoiceNumber, c.invoice);
        ASSERT_EQ(f.items.size(), c.items);
        if (c.items == 0) continue;
        const TImportRow& r = f.items.first();
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.name, c.itemName);
        EXPECT_EQ(r.lineBasis, c.lineNb);
        EXPECT_DOUBLE_EQ(r.net, c.net);
        EXPECT_DOUBLE_EQ(r.quantity, c.qty);
        EXPECT_DOUBLE_EQ(r.vatPercent, c.vat);
        EXPECT_DOUBLE_EQ(r.gross, c.gross);
        EXPECT_DOUBLE_EQ(r.lineCena, c.cena);
        EXPECT_EQ(r.pkw, c.pkw);
        if (c.vat != 0) EXPECT_EQ(r.vatLabel, QString::number(c.vat) + "%");
        EXPECT_EQ(r.warehouse, "1");
    }
}

TEST(KamsoftFile, BadNumbersAreReportedByTheirLineAndNothingIsTaken) {
    const QStringList lines{"x", "-KS", Item("A", "Dobry", "1,00", "1", "8", "", "1,08", "N"),
                            Item("B", "Zły", "abc", "1", "8", "", "1,08", "N"),
                            Item("C", "Zły też", "1,00", "1.2.3", "8", "", "1,08", "N")};
    const TKamsoftFile f = ParseKamsoftLines(lines, "");
    ASSERT_EQ(f.errors.size(), 2);
    EXPECT_TRUE(f.errors[0].startsWith("Wiersz 4: cena netto"));
    EXPECT_TRUE(f.errors[1].startsWith("Wiersz 5: ilość"));
    EXPECT_TRUE(f.items.isEmpty());
}


TEST(ImportMapping, ChecksOfTheMappingDialogInTheirOrder) {
    QTemporaryDir dir;
    const QString xls = dir.filePath("dostawa.xls");
    QFile f(xls);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    struct Case {
        QString file;
        int toRow;
        QStringList letters;
        QString hint;
    } cases[] = {
        {"", 10, {"A"}, "Wskaż plik"},
        {xls, 1, {"A"}, "Podaj ile wierszy importować"},
        {dir.filePath("dostawa.doc"), 10, {"A"}, "To nie jest plik Excela"},
        {dir.filePath("brak.xls"), 10, {"A"}, "Nie znaleziono podanego pliku " + dir.filePath("brak.xls")},
        {xls, 10, {"", ""}, "Wskaż kolumny w pliku które odpowiadają polom"},
        {xls, 10, {"A", "1B"}, "Niepoprawna kolumna 1B"},
        {xls, 10, {"A", "", "C"}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(TFimpXL::CheckHint(c.file, c.toRow, c.letters), c.hint);
}

}  // namespace
}  // namespace trovela
