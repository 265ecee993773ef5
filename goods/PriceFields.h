#pragma once
// The price fields of the goods cards (the full card and the simplified one) between their line
// edits and the price arithmetic: the purchase prices, the four sale levels and the two ticks that
// choose what drives the prices.
#include <QList>
#include <QString>
#include <functional>

#include "goods/PriceArithmetic.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QObject;
class QWidget;

namespace trovela {

// Number texts of the card's fields.
namespace goods_card {
// The value with exactly that many decimals and "," ("13,00"), no digit groups.
QString Fixed(double value, int decimals);
// The field's text as a number (0 when it is none).
double Number(const QLineEdit* field);
// Puts the cursor at the start of a loaded text and scrolls there, so that a name box shows the
// beginning of the name whatever the previous card left scrolled into view.
void ShowFromStart(QPlainTextEdit* box);
void ShowFromStart(QLineEdit* box);
}  // namespace goods_card

struct PriceFields {
    QLineEdit* purchaseNet = nullptr;    // Ec
    QLineEdit* purchaseGross = nullptr;  // EcB
    QLineEdit* net[4] = {};              // En
    QLineEdit* gross[4] = {};            // Eb
    QLineEdit* markup[4] = {};           // Ena
    QLineEdit* margin[4] = {};           // Em
    QLineEdit* profit[4] = {};           // Ez
    QCheckBox* byMarkup = nullptr;       // "Licz z narzutu"
    QCheckBox* byMargin = nullptr;       // "Licz z marży"

    // The fields of a card, in its order: Ec, EcB, En, Eb, Ena, Em, Ez, CBlicz, CBlma.
    static PriceFields Of(QLineEdit* purchaseNet, QLineEdit* purchaseGross,
                          QLineEdit* const (&net)[4], QLineEdit* const (&gross)[4],
                          QLineEdit* const (&markup)[4], QLineEdit* const (&margin)[4],
                          QLineEdit* const (&profit)[4], QCheckBox* byMarkup, QCheckBox* byMargin);

    // Markup when its tick is set, else margin when that one is, else the prices.
    PriceDriver Driver() const;
    // The fields' numbers; the currency price is left 0.
    PriceSheet Read() const;
    // Writes every field but the typed one (its text stays as the user typed it) whose text
    // differs: the purchase prices with purchaseDecimals, the rest with 2.
    void Write(const PriceSheet& sheet, QWidget* typed, int purchaseDecimals) const;
    // The line edit of the field at the level (0 to 3; not used for the purchase fields).
    QLineEdit* Field(SheetField field, int level) const;
    // Every line edit of the block, in its order (purchase prices, then level by level).
    QList<QLineEdit*> Edits() const;
    // Makes every edit of the block a number field (core/forms/NumberField.h).
    void MakeNumberFields() const;
    // The user's typing into any of the fields calls typed(field, level), within context.
    void ConnectTyped(QObject* context, const std::function<void(SheetField, int)>& typed) const;
};

}  // namespace trovela
