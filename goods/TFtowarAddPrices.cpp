// The goods card: the price fields and the stock fields, between the controls and the price
// arithmetic. Every handler here runs for the user's typing only (textEdited, activated): values
// written by code start none of them.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "core/Globals.h"
#include "core/Values.h"
#include "goods/TFtowarAdd.h"
#include "shell/Tdane.h"

namespace trovela {

using goods_card::Fixed;
using goods_card::Number;

double TFtowarAdd::VatRate() const {
    return dane ? dane->GetVatRatePercent(CBsv->currentText().trimmed()) : 0;
}

PriceFields TFtowarAdd::PriceFieldsOf() const {
    return PriceFields::Of(Ec, EcB, En, Eb, Ena, Em, Ez, CBlicz, CBlma);
}

PriceRules TFtowarAdd::CurrentPriceRules() const {
    PriceRules r;
    r.vatRate = VatRate();
    r.purchaseDecimals = PurchasePriceDecimals;
    r.driver = PriceFieldsOf().Driver();
    return r;
}

PriceSheet TFtowarAdd::ReadPriceSheet() const {
    PriceSheet s = PriceFieldsOf().Read();
    s.currencyPrice = Number(Ecd);
    return s;
}

void TFtowarAdd::SetPurchaseText(QLineEdit* e, double value) {
    e->setText(Fixed(value, PurchasePriceDecimals));
}

// Writes every computed field but the one being typed (its text stays as the user typed it) and
// the currency price (never derived).
void TFtowarAdd::WritePriceSheet(const PriceSheet& s, QWidget* typed) {
    PriceFieldsOf().Write(s, typed, PurchasePriceDecimals);
}

void TFtowarAdd::PriceFieldTyped(SheetField field, int level) {
    if (loading_) return;
    PriceSheet s = ReadPriceSheet();
    PriceTyped(s, field, level, CurrentPriceRules());
    WritePriceSheet(s, PriceFieldsOf().Field(field, level));
}

void TFtowarAdd::CBsvChosen() {
    if (loading_) return;
    PriceSheet s = ReadPriceSheet();
    VatRateChosen(s, CurrentPriceRules());
    WritePriceSheet(s, nullptr);
}

void TFtowarAdd::ApplyNewCardPriceDefaults() {
    const QString mode = dane ? dane->Text("MARZAK").trimmed().toUpper() : QString();
    const PriceDriver driver = mode == "T"   ? PriceDriver::Markup
                               : mode == "M" ? PriceDriver::Margin
                                             : PriceDriver::Prices;
    CBlicz->setChecked(driver == PriceDriver::Markup);
    CBlma->setChecked(driver == PriceDriver::Margin);
    if (driver == PriceDriver::Prices) return;
    const double percents[3] = {dane->F1("MARZAK"), dane->F1("MARZAK2"), dane->F1("MARZAK3")};
    PriceSheet s = ReadPriceSheet();
    ApplyNewCardPercentages(s, driver, percents);
    for (int k = 0; k < 4; ++k) {
        QLineEdit* e = driver == PriceDriver::Markup ? Ena[k] : Em[k];
        e->setText(Fixed(driver == PriceDriver::Markup ? s.level[k].markup : s.level[k].margin, 2));
    }
}

void TFtowarAdd::ConnectPriceFields() {
    PriceFieldsOf().ConnectTyped(this,
                                 [this](SheetField f, int level) { PriceFieldTyped(f, level); });
    // A label chosen in CBsv; the lump-sum rate and the hidden second VAT combo change no price.
    connect(CBsv, &QComboBox::activated, this, [this](int) { CBsvChosen(); });
}

// ---- Stock fields ----------------------------------------------------------------------------

void TFtowarAdd::RecalculateStock() {
    const double bo = RoundTo(3, Number(EBO)), pz = RoundTo(3, Number(EPZ)),
                 ro = RoundTo(3, Number(ERO));
    STst->setText(FormatQuantity(RoundTo(3, bo + pz - ro)));
    const bool opening = bo != 0;
    LcBO->setVisible(opening);
    EcBO->setVisible(opening);
}

void TFtowarAdd::ConnectStockFields() {
    for (QLineEdit* e : {EBO, EPZ, ERO})
        connect(e, &QLineEdit::textEdited, this, [this] {
            stockTyped_ = true;
            RecalculateStock();
        });
    connect(EREZ, &QLineEdit::textEdited, this, [this] { rezTyped_ = true; });
    connect(EcBO, &QLineEdit::textEdited, this, [this] { czboTyped_ = true; });
}

}  // namespace trovela
