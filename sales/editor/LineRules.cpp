/*
 * Keeps the linked figures of a document line in step while one of them is edited, and checks the
 * line before it is saved. The handlers share one TLinePrices and take the focused field, so that
 * a figure being typed drives the others and is not recalculated from them. Normally the price Ec
 * follows from Ec0 and the discount Erab; with deriveBefore set, Ec leads and Ec0 is worked back
 * from it. CheckLine, ExportWarning and NextNumericCode change nothing and answer from their
 * arguments.
 */
#include "sales/editor/LineRules.h"

#include "core/Globals.h"
#include "core/Texts.h"
#include "core/HomeCurrency.h"
#include "core/Values.h"

namespace trovela {

namespace {
double RS(double v) { return RoundTo(SalePriceDecimals, v); }
double RP(double v) { return RoundTo(PurchasePriceDecimals, v); }
double R2(double v) { return RoundTo(2, v); }
double R4(double v) { return RoundTo(4, v); }
double Profit(double cost, double price) { return ProfitPercent("R", cost, price, 1); }
// The price before a discount from the price after it: the inverse of taking the discount off.
double BeforeDiscount(double price, double percent) {
    // A discount of 100 has no inverse and would divide by zero, so the price itself is returned.
    // Otherwise 90 after 10 percent gives 100.
    return R2(percent) == 100 ? RS(price) : RS(RS(price) * 100 / (100 - R2(percent)));
}
}  // namespace

// An Ec0 of 100 with a discount of 10 gives an Ec of 90. The profit comes last because it needs
// the new Ec.
void PriceBeforeDiscountChanged(TLinePrices& p, PriceField focus) {
    const bool acts = focus == PriceField::BeforeDiscount || focus == PriceField::CurrencyPrice ||
                      focus == PriceField::Level;
    if (!acts || p.deriveBefore) return;
    if (!p.discount) {
        p.Ec = RS(p.Ec0);
        p.Erab = 0;
    } else {
        p.Ec = RS(RS(p.Ec0) * (1 - RS(p.Erab) / 100));
    }
    p.Erent = Profit(RP(p.Ez), RS(p.Ec));
}

void DiscountChanged(TLinePrices& p, PriceField focus) {
    if (focus != PriceField::Discount) return;
    if (p.deriveBefore) {
        p.Ec0 = BeforeDiscount(p.Ec, p.Erab);
        return;
    }
    // A line that has just a final price takes it as the starting point: Ec 50 with 10 percent
    // gives Ec0 50 and Ec 45. If both are zero, the discount is reset.
    if (RS(p.Ec0) == 0) p.Ec0 = RS(p.Ec);
    if (RS(p.Ec0) != 0)
        p.Ec = RS(RS(p.Ec0) * (1 - R2(p.Erab) / 100));
    else
        p.Erab = 0;
}

void PriceChanged(TLinePrices& p, PriceField focus) {
    // Placed before the focus test, so the profit is refreshed whichever field is being edited.
    p.Erent = Profit(RP(p.Ez), RS(p.Ec));
    if (focus != PriceField::Price) return;
    if (p.deriveBefore) {
        p.Ec0 = BeforeDiscount(p.Ec, p.Erab);
    } else if (!p.discount) {
        p.Ec0 = RS(p.Ec);
        p.Erab = 0;
    } else if (p.openingPrice != 0) {
        // With an opening price Ec0 is held and the discount gives way: 100 before and 80 typed
        // make 20, and 120 typed makes -20.
        if (RS(p.Ec) != 0 && RS(p.Ec0) != 0) p.Erab = RS((RS(p.Ec0) - RS(p.Ec)) / RS(p.Ec0) * 100);
    } else {
        // Without an opening price the discount is held and Ec0 gives way.
        p.Ec0 = BeforeDiscount(p.Ec, p.Erab);
    }
}

void DiscountFromPrices(TLinePrices& p) {
    if (RS(p.Ec) != 0 && p.Ec0 != 0) p.Erab = RS((RS(p.Ec0) - RS(p.Ec)) / RS(p.Ec0) * 100);
}

void PriceLevelChosen(TLinePrices& p) {
    if (p.levelPrices.isEmpty()) return;
    p.Ec0 = R2(VariantToFloat(p.levelPrices.value(p.level)));
    // Passing Level as the focus gets the call past that method's focus test, so Ec and the profit
    // follow the new Ec0.
    PriceBeforeDiscountChanged(p, PriceField::Level);
}

void CurrencyPriceChanged(TLinePrices& p, PriceField focus) {
    // The currency price enters with the four places its field shows.
    p.Ec0 = RS(R4(p.Eku) * R4(p.Ecd) / RateUnits(p.EkuUnits));
    // Ec0 is refreshed for any focus, but Ec follows just when the currency price itself is
    // edited.
    if (focus == PriceField::CurrencyPrice) PriceBeforeDiscountChanged(p, focus);
}

void CostChanged(TLinePrices& p, PriceField focus) {
    if (focus != PriceField::Cost) return;
    // With basis "B" the cost is gross, so the tax is taken out before it is kept as Ezn.
    p.Ezn = p.priceBasis == "B" ? NetFromGross2(R2(p.Ez), p.vatRate) : R2(p.Ez);
    p.Erent = Profit(R2(p.Ez), R2(p.Ec));
}

void ProfitChanged(TLinePrices& p, PriceField focus) {
    if (focus != PriceField::Profit) return;
    p.Ec = PriceFromProfitPercent(R2(p.Ez), R2(p.Erent), 1);
    // Must follow the new Ec, from which the discount is derived.
    DiscountFromPrices(p);
}

// The first rule that fails gives the answer, so the order of the tests decides which message the
// user sees.
TLineCheck CheckLine(const TLineToSave& l, const TLineCheckSettings& s, bool zeroPriceConfirmed) {
    const double q = RoundTo(3, l.quantity);
    if (s.minMargin > 0 && l.itemKind == "T") {
        const double cost = l.priceBasis == "N" ? R2(l.costNet) : R2(l.cost);
        // A cost of 10 with a margin of 15 makes 11.50 the lowest accepted price; 11.49 is
        // refused.
        const double least = R2(cost * (s.minMargin / 100 + 1));
        if (R2(l.price) < least)
            return {"Nie można sprzedać poniżej marży minimalnej " + FormatAmount(least),
                    CheckAt::Notice};
    }
    const bool stockRule = s.stockKept && l.goodsKind && s.noNegativeStock && l.docKind != "PRO" &&
                           l.stockLevel > -1;
    if (stockRule && l.openMode != "E" && q > RoundTo(3, l.stockLevel))
        return {"Brak takiej ilości towaru na magazynie", CheckAt::Notice};
    // An edited line's earlier quantity is added back: with 2 in stock and 3 on the line before,
    // up to 5 is accepted.
    if (stockRule && l.openMode == "E" && q > RoundTo(3, l.stockLevel + l.previousQuantity))
        return {"Brak takiej ilości towaru na magazynie", CheckAt::Notice};
    if (s.stockKept && l.code.trimmed().isEmpty() && l.goodsKind)
        return {"Włączono obsługę MAGAZYNU, Należy wprowadzić Kod towaru, usługi", CheckAt::Code};
    if (l.name.trimmed().isEmpty())
        return {"Należy wprowadzić nazwę towaru, usługi", CheckAt::Name};
    if (l.quantity == 0) return {"Należy wprowadzić ilość towaru, usługi", CheckAt::Quantity};
    // A question, not a refusal: a call with zeroPriceConfirmed set goes on to the unit, VAT and
    // code tests below.
    if (l.price == 0 && l.priceShown && !zeroPriceConfirmed)
        return {"Podano cenę = 0, Czy zapisać z taką ceną ?", CheckAt::Question};
    if (l.unit.trimmed().isEmpty()) return {"Należy wybrać jednostkę miary", CheckAt::Unit};
    if (l.vatLabel.trimmed().isEmpty() && l.vatShown)
        return {"Należy wybrać stawkę VAT", CheckAt::Vat};
    if (l.addToCatalogue && l.code.trimmed().isEmpty())
        return {"Jeżeli towar, usługa ma zostać zapisany do kartoteki należy nadać mu Kod",
                CheckAt::Code};
    return {};
}

QString ExportWarning(const TLineToSave& l) {
    return l.docKind == "EXP" && l.vatRate != 0
               ? QString("Przy fakturze eksportowej stawka VAT powinna być zerowa")
               : QString();
}

QString NextNumericCode(const QStringList& codes, int width) {
    if (width < 1) width = 4;
    const QString nines(width, '9');
    QString best;
    for (const QString& c : codes) {
        // Equal width lets plain text comparison find the highest number: "0007" and "0012" lead
        // to "0013".
        if (c.size() != width || c >= nines) continue;
        bool digits = true;
        // QChar::isDigit also accepts digits of other scripts, so the bound keeps to ASCII ones.
        for (QChar ch : c) digits = digits && ch.isDigit() && ch.unicode() < 128;
        if (digits && c > best) best = c;
    }
    if (best.isEmpty()) return PadZeros("1", width);
    return PadZeros(QString::number(best.toLongLong() + 1), width);
}

}  // namespace trovela
