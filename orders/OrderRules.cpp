/*
 * Works out the money, checks and texts of offer and order lines without touching a widget. Lines
 * go through a filter and are copied into the sales documents' own line type, so
 * ComputeSalesTotals does the summing. Prices, discounts and line values are plain functions of
 * their arguments, while the currency rate and the next goods code are read from the database.
 */
#include "orders/OrderRules.h"

#include <cmath>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {
double R2(double x) { return RoundTo(2, x); }
double R3(double x) { return RoundTo(3, x); }
}  // namespace

// The session's dictionary decides when there is one. The fixed table below serves runs without a
// session, where a label it doesn't know, such as "23%" or an empty text, falls to kind 2.
int VatKindOfLabel(const QString& label) {
    if (dane) return dane->GetVatRateKind(label);
    if (label == "22%" || label == "7%") return 4;
    if (label == "8%") return 1;
    if (label.startsWith("0")) return 0;
    if (label.compare("ZW", Qt::CaseInsensitive) == 0) return 3;
    return 2;
}

double TOrderTotals::GrossBeforeDiscount() const { return R2(gross + discount); }

TOrderTotals ComputeOrderTotals(const QList<TOrderLine>& lines, const QString& basis,
                                OrderKind kind) {
    QList<TSalesLine> counted;
    counted.reserve(lines.size());
    for (const TOrderLine& l : lines) {
        if (!l.Counted(kind)) continue;
        TSalesLine s;
        s.il = l.il;
        s.CN = l.CN;
        s.CB = l.CB;
        s.Cz = l.Cz;
        s.PrRab = l.PrRab;
        s.Vat = l.VAT;
        s.NVat = l.NVat;
        s.stVAT = VatKindOfLabel(l.NVat);
        counted << s;
    }
    TOrderTotals t;
    // Any basis other than "B" is taken as "N", so an empty or unknown basis is summed from net
    // prices.
    t.detail = ComputeSalesTotals(counted, basis == "B" ? "B" : "N", "ZAM");
    t.net = t.detail.NetTotal();
    t.vat = t.detail.VatTotal();
    t.gross = t.detail.GrossTotal();
    t.discount = t.detail.discountTotal;
    return t;
}

// Equal currencies return the price untouched, whatever the rates. Otherwise the path runs through
// the home currency: 10 at rate 4.3 is 43 at home, and a document rate of 4 makes that 10.75. The
// result isn't rounded here.
double CardPriceInDocument(double price, const QString& cardCurrency, double cardRate,
                           const QString& docCurrency, double docRate, double cardUnits,
                           double docUnits) {
    const QString home = DomesticCurrency.isEmpty() ? QString("PLN") : DomesticCurrency;
    const QString card = cardCurrency.trimmed().isEmpty() ? home : cardCurrency.trimmed();
    const QString doc = docCurrency.trimmed().isEmpty() ? home : docCurrency.trimmed();
    if (card.compare(doc, Qt::CaseInsensitive) == 0) return price;
    const double inHome = card.compare(home, Qt::CaseInsensitive) == 0
                              ? price
                              : ToHomeCurrency(price, cardRate, cardUnits);
    if (doc.compare(home, Qt::CaseInsensitive) == 0) return inHome;
    return inHome / RatePerUnit(docRate, docUnits);
}

double LatestCurrencyRate(const QString& currency) {
    if (currency.trimmed().isEmpty() ||
        currency.compare(DomesticCurrency.isEmpty() ? "PLN" : DomesticCurrency,
                         Qt::CaseInsensitive) == 0)
        return 1;
    // Rows with a rate of 0 or less are passed over, so an older positive rate wins over a newer
    // empty one.
    const QVariant v =
        QueryValue("SELECT TOP 1 Ks FROM " + Tab("kursy") +
                       " WHERE SW = ? AND Anul <> ? AND Ks > 0 ORDER BY Data DESC",
                   {currency.trimmed(), QString("T")});
    return v.isValid() && !v.isNull() ? RateOrOne(v.toDouble()) : 1;
}

// Price and percent are each rounded to 2 decimals before multiplying: 19.99 at 12.5 % is 19.99 ×
// 0.875 = 17.49125, returned as 17.49.
double DiscountedPrice(double price, double percent) {
    return R2(R2(price) * DiscountFactor(R2(percent)));
}

double DiscountPercentOf(double priceBefore, double price) {
    // Testing the rounded values also keeps a price before discount such as 0.004 from becoming
    // the divisor. A price above the earlier one gives a negative percent: 80 to 100 is -25.
    if (R2(priceBefore) == 0 || R2(price) == 0) return 0;
    return R2((priceBefore - price) / priceBefore * 100);
}

// The first failing check wins, so the order of the tests is the order in which the user is sent
// through the fields. A line that passes returns the default result, with an empty hint and field
// -1.
TOrderLineCheck CheckLine(OrderKind kind, const QString& name, double quantity, double price,
                     const QString& unit, const QString& vat, bool toCardFile,
                     const QString& code) {
    if (name.trimmed().isEmpty()) return {"Należy wprowadzić nazwę towaru, usługi", 0};
    if (quantity == 0) return {"Należy wprowadzić ilość towaru, usługi", 1};
    if (price == 0)
        return {kind == OrderKind::Order ? "Należy wprowadzić cenę towaru, usługi"
                                         : "Należy wprowadzić ceną towaru, usługi",
                2};
    if (unit.trimmed().isEmpty()) return {"Należy wybrać jednostkę miary", 3};
    if (vat.trimmed().isEmpty()) return {"Należy wybrać stawkę VAT", 4};
    if (kind == OrderKind::Order && toCardFile && code.trimmed().isEmpty())
        return {"Jeżeli towar, usługa ma zostać zapisany do kartoteki należy nadać mu Kod", 5};
    return {};
}

QString NextFreeGoodsCode(int length) {
    // At most 18 digits, so the code always fits in a qint64; other lengths fall back to 4.
    const int n = length > 0 && length < 19 ? length : 4;
    const QString limit(n, '9');
    // Codes of exactly n digits, on every engine: the digits-only condition and the length.
    const SqlDialect d = DM1 ? DM1->Dialect() : SqlDialect::SQLite;
    const QString len = d == SqlDialect::SQLite   ? "LENGTH(Kod)"
                        : d == SqlDialect::MsSql || d == SqlDialect::Odbc ? "LEN(Kod)"
                                                                           : "CHAR_LENGTH(Kod)";
    // Among codes of equal length text order is number order, so the first row descending is the
    // highest code. The all-nines code is left out because adding 1 to it would need another
    // digit. Gaps below the highest code aren't filled.
    const QString q = "SELECT TOP 1 Kod FROM " + Tab("towary") + " WHERE Anul <> ? AND " +
                      DigitsOnly("Kod") + " AND " + len + " = ? AND Kod < ? ORDER BY Kod DESC";
    const QVariant top = QueryValue(q, {QString("T"), n, limit});
    const qint64 next = (top.isValid() && !top.isNull() ? top.toString().toLongLong() : 0) + 1;
    return QString::number(next).rightJustified(n, '0');
}

QString LineNameHtml(const TOrderLine& l) {
    QString s;
    if (!l.Kod.isEmpty()) s += "<b>" + HtmlText(l.Kod) + "</b><br>";
    // The breaks are put in after HtmlText has run, so the tags added here don't go through it.
    s += HtmlText(l.Nazw).replace("\n", "<br>");
    if (!l.Opis.isEmpty()) s += "<br><br>" + HtmlText(l.Opis).replace("\n", "<br>");
    return s;
}

double LineValue(const TOrderLine& l) { return R2(R3(l.il) * R2(l.CB)); }

double LineDiscountAmount(const TOrderLine& l) {
    const double v = LineValue(l);
    // The percent is taken to one decimal here, so 12.34 counts as 12.3, while DiscountedPrice
    // keeps two.
    return MarginAmount(v, RoundTo(1, l.PrRab));
}

}  // namespace trovela
