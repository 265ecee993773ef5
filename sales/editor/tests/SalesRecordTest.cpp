// The sales document without a database: the flag text and the option tags read, written and
// read again; the totals of hand-computed documents; the columns of the line grid.
#include <gtest/gtest.h>

#include "core/Globals.h"
#include "core/Values.h"
#include "sales/editor/SalesLineModel.h"
#include "sales/editor/SalesRecord.h"
#include "sales/editor/SalesTotals.h"

namespace trovela {
namespace {

std::string S(const QString& s) { return s.toStdString(); }

// ---- WSK and Inf --------------------------------------------------------------------------------

TEST(SalesFlags, WskReadWriteRead) {
    struct Case {
        const char* stored;
        const char* kind;
        const char* draft;  // written by the draft writer (15 characters)
        const char* saved;  // written by the save (16 characters)
    } cases[] = {
        // nothing set; position 5 "N" means the discount is printed
        {"NNNNNNNNNNNNNNN", "VAT", "NNNNNNNNNNNNNNN", "NNNNNNNNNNNNNNNN"},
        // position 5 "T": the discount is not printed, and stays so
        {"NNNNTNNNNNNNNNN", "VAT", "NNNNTNNNNNNNNNN", "NNNNTNNNNNNNNNNN"},
        // every writable position; position 11 comes only from the save, and only for "PRO"
        {"TTTTTBTTTTTTTTTT", "PRO", "NNTTTBTTTTNTTNN", "NNTTTBTTTTTTTNNN"},
        {"TTTTTBTTTTTTTTTT", "VAT", "NNTTTBTTTTNTTNN", "NNTTTBTTTTNTTNNN"},
        // source marker of goods issues; a short text reads as "N" beyond its end
        {"NNTNNW", "VAT", "NNTNNWNNNNNNNNN", "NNTNNWNNNNNNNNNN"},
        {"", "RAC", "NNNNNNNNNNNNNNN", "NNNNNNNNNNNNNNNN"},
    };
    for (const Case& c : cases) {
        const TDocFlags f = ReadWsk(c.stored);
        EXPECT_EQ(S(MakeWsk(f, c.kind, false)), c.draft) << c.stored;
        EXPECT_EQ(S(MakeWsk(f, c.kind, true)), c.saved) << c.stored;
        // Read again: the flags the writer keeps survive.
        const TDocFlags again = ReadWsk(MakeWsk(f, c.kind, true));
        EXPECT_EQ(again.printDiscount, f.printDiscount) << c.stored;
        EXPECT_EQ(again.sourceMarker, f.sourceMarker) << c.stored;
        EXPECT_EQ(again.outsideEu, f.outsideEu) << c.stored;
        EXPECT_EQ(again.wdt, f.wdt) << c.stored;
    }
    EXPECT_FALSE(ReadWsk("NNNNTNNNNNNNNNN").printDiscount);
    EXPECT_TRUE(ReadWsk("NNNNNNNNNNNNNNN").printDiscount);
}

TEST(SalesFlags, InfReadWriteRead) {
    struct Case {
        const char* kind;
        int language;
        const char* stored;
        const char* written;
    } cases[] = {
        // R, EM, NW, KBPLN and SZT are always there; "1 szt" is the default unit text
        {"VAT", 0, "", "<R>0</R><EM></EM><NW></NW><KBPLN></KBPLN><SZT>1 szt</SZT>"},
        // readers ignore the case of the tag names; the writer writes them as listed, in order
        {"PRO", 0,
         "<szt>2 kg</szt><noter>T</noter><ukrtp>T</ukrtp><r>2</r><em>a@b.pl</em><dot>T</dot>"
         "<si>T</si><kbpln>PL61</kbpln><nw>x</nw>",
         "<R>2</R><EM>a@b.pl</EM><NW>x</NW><UKRTP>T</UKRTP><SI>T</SI><DOT>T</DOT>"
         "<NOTER>T</NOTER><KBPLN>PL61</KBPLN><SZT>2 kg</SZT>"},
        // UKRTP only on a pro-forma; J2 only with a language other than Polish
        {"VAT", 0, "<UKRTP>T</UKRTP><J2>T</J2>",
         "<R>0</R><EM></EM><NW></NW><KBPLN></KBPLN><SZT>1 szt</SZT>"},
        {"VAT", 1, "<J2>T</J2>",
         "<R>0</R><EM></EM><NW></NW><J2>T</J2><KBPLN></KBPLN><SZT>1 szt</SZT>"},
        // a farmer invoice: R is 1, the farmer's data, FUND1Z always
        {"VRR", 0, "<nazwb>Bank</nazwb><nrb>12</nrb><dow>AB1</dow><FUND>T</FUND><RR14>T</RR14>",
         "<R>1</R><EM></EM><nazwb>Bank</nazwb><nrb>12</nrb><aRRminus>T</aRRminus><dow>AB1</dow>"
         "<dn></dn><prz></prz><dz></dz><NW></NW><FUND>T</FUND><FUND1Z>N</FUND1Z><RR14>T</RR14>"
         "<KBPLN></KBPLN><SZT>1 szt</SZT>"},
        // the final-invoice variant only on "VKO" and "RKO"
        {"VKO", 0, "<ROZLK>R</ROZLK>",
         "<R>0</R><EM></EM><NW></NW><KBPLN></KBPLN><SZT>1 szt</SZT><ROZLK>R</ROZLK>"},
        {"VAT", 0, "<ROZLK>R</ROZLK><R>7</R>",
         "<R>0</R><EM></EM><NW></NW><KBPLN></KBPLN><SZT>1 szt</SZT>"},
    };
    for (const Case& c : cases) {
        const QString written = MakeInf(ReadInf(c.stored), c.kind, c.language);
        EXPECT_EQ(S(written), c.written) << c.kind << " " << c.stored;
        EXPECT_EQ(S(MakeInf(ReadInf(written), c.kind, c.language)), c.written) << c.stored;
    }
}

// ---- totals -------------------------------------------------------------------------------------

TSalesLine L(double il, double cn, double cb, double vat, int cls, double rab = 0, double cz = 0) {
    TSalesLine l;
    l.il = il;
    l.CN = cn;
    l.CB = cb;
    l.Vat = vat;
    l.stVAT = cls;
    l.PrRab = rab;
    l.Cz = cz;
    return l;
}

TEST(SalesTotals, HandComputedDocuments) {
    SalePriceDecimals = 2;
    PurchasePriceDecimals = 2;
    struct Case {
        const char* name;
        QList<TSalesLine> lines;
        const char* basis;
        const char* kind;
        double n[5], v1, v2, v4, gross;
    } cases[] = {
        {"VAT of the class total, not of each line",
         {L(1, 0.10, 0.12, 23, 2), L(1, 0.10, 0.12, 23, 2), L(1, 0.10, 0.12, 23, 2)},
         "N",
         "VAT",
         {0, 0, 0.30, 0, 0},
         0,
         0.07,
         0,
         0.37},
        {"gross basis",
         {L(1, 10.00, 10.80, 8, 1)},
         "B",
         "VAT",
         {0, 10.00, 0, 0, 0},
         0.80,
         0,
         0,
         10.80},
        // two rates in class 4: 5 % of 100 and 7 % of 200, never 7 % of 300
        {"two rates in one class, net",
         {L(1, 100, 105, 5, 4), L(2, 100, 107, 7, 4)},
         "N",
         "VAT",
         {0, 0, 0, 0, 300},
         0,
         0,
         19,
         319},
        {"an old and a new rate of the basic class",
         {L(1, 100, 122, 22, 2), L(1, 100, 123, 23, 2)},
         "N",
         "VAT",
         {0, 0, 200, 0, 0},
         0,
         45,
         0,
         245},
        {"two rates in one class, gross",
         {L(1, 100, 105, 5, 4), L(1, 100, 107, 7, 4)},
         "B",
         "VAT",
         {0, 0, 0, 0, 200},
         0,
         0,
         12,
         212},
        // zero rate, exempt and not subject: no VAT, gross = net
        {"zero, exempt and NP",
         {L(1, 50, 50, 0, 0), L(1, 30, 30, 0, 3), L(1, 20, 20, 0, 4), L(1, 100, 123, 23, 2)},
         "N",
         "VAT",
         {50, 0, 100, 30, 20},
         0,
         23,
         0,
         223},
        {"an exempt line with a rate carries no VAT",
         {L(1, 30, 30, 23, 3)},
         "B",
         "VAT",
         {0, 0, 0, 30, 0},
         0,
         0,
         0,
         30},
        // a 10 % discount of 100,00 gross: 90,00 gross, 73,17 net
        {"discounted lines",
         {L(2, 73.17, 90.00, 23, 2, 10)},
         "N",
         "VAT",
         {0, 0, 146.34, 0, 0},
         0,
         33.66,
         0,
         180.00},
        {"discounted lines, gross",
         {L(2, 73.17, 90.00, 23, 2, 10)},
         "B",
         "VAT",
         {0, 0, 146.34, 0, 0},
         0,
         33.66,
         0,
         180.00},
        {"no lines", {}, "N", "VAT", {0, 0, 0, 0, 0}, 0, 0, 0, 0},
        // prices and quantities rounded before multiplying
        {"rounding of prices and quantities",
         {L(1.2345, 9.999, 12.30, 23, 2)},
         "N",
         "VAT",
         {0, 0, 12.35, 0, 0},
         0,
         2.84,
         0,
         15.19},
    };
    for (const Case& c : cases) {
        const TSalesTotals t = ComputeSalesTotals(c.lines, c.basis, c.kind);
        for (int k = 0; k < 5; ++k) EXPECT_DOUBLE_EQ(t.net[k], c.n[k]) << c.name << " N" << k;
        EXPECT_DOUBLE_EQ(t.vat[1], c.v1) << c.name;
        EXPECT_DOUBLE_EQ(t.vat[2], c.v2) << c.name;
        EXPECT_DOUBLE_EQ(t.vat[4], c.v4) << c.name;
        EXPECT_DOUBLE_EQ(t.vat[0] + t.vat[3], 0) << c.name;
        EXPECT_DOUBLE_EQ(t.GrossTotal(), c.gross) << c.name;
        EXPECT_DOUBLE_EQ(t.NetTotal() + t.VatTotal(), t.GrossTotal()) << c.name;
    }
}

TEST(SalesTotals, DiscountCostAdvancesAndCurrency) {
    SalePriceDecimals = 2;
    PurchasePriceDecimals = 2;
    // Discount amount from the discounted gross price: 90 × 100 / 90 − 90 = 10 per unit.
    EXPECT_DOUBLE_EQ(ComputeSalesTotals({L(2, 73.17, 90, 23, 2, 10)}, "N", "VAT").discountTotal,
                     20);
    for (double rab : {0.0, 100.0})
        EXPECT_DOUBLE_EQ(ComputeSalesTotals({L(2, 10, 12.3, 23, 2, rab)}, "N", "VAT").discountTotal,
                         0)
            << rab;
    // Cost of the lines at the purchase-price places; none for pro-formas and advances.
    const QList<TSalesLine> costed = {L(2, 20, 24.6, 23, 2, 0, 10.555), L(1, 5, 6.15, 23, 2, 0, 1)};
    EXPECT_DOUBLE_EQ(ComputeSalesTotals(costed, "N", "VAT").costTotal, 22.12);
    for (const char* kind : {"PRO", "VZA"})
        EXPECT_DOUBLE_EQ(ComputeSalesTotals(costed, "N", kind).costTotal, 0) << kind;
    // A final invoice: the deducted advance (quantity −1) adds to the advances, not to the cost;
    // a settlement invoice has neither.
    const QList<TSalesLine> final = {L(1, 100, 123, 23, 2, 0, 60), L(-1, 40, 49.2, 23, 2, 0, 0)};
    const TSalesTotals k = ComputeSalesTotals(final, "N", "VKO");
    EXPECT_DOUBLE_EQ(k.costTotal, 60);
    EXPECT_DOUBLE_EQ(k.advanceNet, 40);
    EXPECT_DOUBLE_EQ(k.advanceGross, 49.2);
    EXPECT_DOUBLE_EQ(k.net[2], 60);
    const TSalesTotals r = ComputeSalesTotals(final, "N", "VKO", "R");
    EXPECT_DOUBLE_EQ(r.costTotal + r.advanceNet + r.advanceGross, 0);
    // A currency document: the values in PLN at its rate, per rate.
    const TSalesTotals eur =
        ComputeSalesTotals({L(1, 100, 123, 23, 2), L(1, 10, 10.8, 8, 1)}, "N", "EXP", {}, 4.3215);
    EXPECT_DOUBLE_EQ(eur.GrossTotal(), 133.8);
    EXPECT_DOUBLE_EQ(eur.plnNet, RoundTo(2, 432.15 + 43.22));
    EXPECT_DOUBLE_EQ(eur.plnVat, RoundTo(2, 99.39 + 3.46));
    EXPECT_DOUBLE_EQ(eur.plnGross, RoundTo(2, 432.15 + 43.22 + 99.39 + 3.46));
    // The rate is quoted for the currency's units: HUF and JPY per 100; none or 0 is one unit.
    struct RateCase {
        const char* what;
        double rate, units, net, plnNet, plnVat, plnGross;
    };
    for (const RateCase& c : {RateCase{"EUR", 4.3210, 1, 200, 864.20, 198.77, 1062.97},
                              RateCase{"HUF", 1.0366, 100, 10000, 103.66, 23.84, 127.50},
                              RateCase{"JPY", 2.7123, 100, 50000, 1356.15, 311.91, 1668.06},
                              RateCase{"old row", 4.3210, 0, 200, 864.20, 198.77, 1062.97}}) {
        const TSalesTotals t = ComputeSalesTotals({L(1, c.net, RoundTo(2, c.net * 1.23), 23, 2)},
                                                  "N", "VAT", {}, c.rate, c.units);
        EXPECT_DOUBLE_EQ(t.plnNet, c.plnNet) << c.what;
        EXPECT_DOUBLE_EQ(t.plnVat, c.plnVat) << c.what;
        EXPECT_DOUBLE_EQ(t.plnGross, c.plnGross) << c.what;
        TSalesHeader d;
        d.Kurs = c.rate;
        d.Przel = c.units;
        d.Wal = c.what;
        EXPECT_DOUBLE_EQ(DocumentInPln(d, t.GrossTotal()), c.plnGross) << c.what;
    }
    // The header takes the class columns and the gross total.
    TSalesHeader h;
    h.Typ = "VKO";
    ApplyTotalsToHeader(k, {}, h);
    EXPECT_DOUBLE_EQ(h.N2, 60);
    EXPECT_DOUBLE_EQ(h.V2, k.vat[2]);
    EXPECT_DOUBLE_EQ(h.Wart, k.GrossTotal());
    EXPECT_DOUBLE_EQ(h.Przedp, 40);
}

// ---- the line grid ------------------------------------------------------------------------------

TEST(SalesLineGrid, ColumnsOfALine) {
    SalePriceDecimals = 2;
    PurchasePriceDecimals = 2;
    TSalesLineModel m;
    TSalesLine a = L(1.5, 10, 12.3, 23, 2, 5, 7);
    a.ID = "S1";
    a.Kod = "K1";
    a.Nazw = "Młotek\ndrugi wiersz";
    a.JM = "szt";
    a.NVat = "23%";
    a.sn = "SN9";
    a.dwaz = "20251231";
    a.Mag = "";
    a.TU = "T";
    a.Op2 = "-1";
    TSalesLine b = a;
    b.ID = "S2";
    b.Kod.clear();
    b.sn = "PL123";
    b.dwaz = "$7";
    m.SetLines({a, b});
    EXPECT_EQ(m.columnCount(), 33);
    EXPECT_EQ(m.rowCount(), 2);
    EXPECT_EQ(S(m.CellText(0, TSalesLineModel::ColPoz)), "1");
    EXPECT_EQ(S(m.CellText(1, TSalesLineModel::ColPoz)), "2");
    EXPECT_EQ(S(m.CellText(0, TSalesLineModel::ColName)), "K1        (S/N SN9 )\nMłotek");
    // A line without a code shows only the first line of its name.
    EXPECT_EQ(S(m.CellText(1, TSalesLineModel::ColName)), "Młotek");
    EXPECT_EQ(m.CellText(0, TSalesLineModel::ColQuantity), FormatQuantity(1.5));
    EXPECT_EQ(m.CellText(0, TSalesLineModel::ColValue), FormatAmount(15));  // net basis
    m.SetPriceBasis("B");
    EXPECT_EQ(m.CellText(0, TSalesLineModel::ColValue), FormatAmount(18.45));
    EXPECT_EQ(m.CellText(0, TSalesLineModel::ColVatRate), FormatGrouped1(23));
    EXPECT_EQ(S(m.CellText(0, TSalesLineModel::ColVatClass)), "2");
    EXPECT_EQ(S(m.CellText(0, TSalesLineModel::ColLineId)), "S1");
    EXPECT_EQ(S(m.CellText(0, TSalesLineModel::ColWarehouse)), "1");  // empty warehouse
    EXPECT_EQ(S(m.CellText(0, TSalesLineModel::ColFullName)), "Młotek\ndrugi wiersz");
    // sn and dwaz: a serial number with its expiry, or a livestock number with its head count
    EXPECT_EQ(S(m.CellText(0, TSalesLineModel::ColSerial)), "SN9");
    EXPECT_EQ(S(m.CellText(0, TSalesLineModel::ColExpiry)), "20251231");
    EXPECT_EQ(S(m.CellText(0, TSalesLineModel::ColLivestock)), "");
    EXPECT_EQ(S(m.CellText(1, TSalesLineModel::ColSerial)), "");
    EXPECT_EQ(S(m.CellText(1, TSalesLineModel::ColLivestock)), "PL123");
    EXPECT_EQ(S(m.CellText(1, TSalesLineModel::ColHeadCount)), "$7");
    // the quantity over the stock is marked
    EXPECT_TRUE(m.data(m.index(0, TSalesLineModel::ColQuantity), Qt::BackgroundRole).isValid());
    EXPECT_FALSE(m.data(m.index(0, TSalesLineModel::ColUnit), Qt::BackgroundRole).isValid());
    // "Rozl" only in mode "NK" on a negative line
    EXPECT_FALSE(m.CellText(0, TSalesLineModel::ColActions).contains("Rozl"));
    m.SetOpenMode("NK");
    b.il = -1;
    m.ReplaceLine(b);
    EXPECT_TRUE(m.CellText(1, TSalesLineModel::ColActions).contains("Rozl"));
    EXPECT_FALSE(m.CellText(0, TSalesLineModel::ColActions).contains("Rozl"));
    // removing a line renumbers the rest
    m.RemoveLine("S1");
    EXPECT_EQ(m.rowCount(), 1);
    EXPECT_EQ(S(m.CellText(0, TSalesLineModel::ColPoz)), "1");
    EXPECT_EQ(S(m.CellText(0, TSalesLineModel::ColLineId)), "S2");
    // HTML of the links escapes the data
    a.Kod = "<b>";
    m.SetLines({a});
    EXPECT_TRUE(m.data(m.index(0, 1), TSalesLineModel::HtmlRole).toString().contains("&lt;b&gt;"));
}

}  // namespace
}  // namespace trovela
