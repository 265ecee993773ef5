/*
 * Moves numbers between the line edits of a goods card and a PriceSheet. Typing reaches the
 * callback given to ConnectTyped; Read, PriceTyped and Write can then turn it into new texts for
 * the other fields. PriceFields holds plain pointers to widgets owned elsewhere, so the widgets
 * must outlive its use.
 */
#include "goods/PriceFields.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>

#include "core/Values.h"
#include "core/forms/NumberField.h"

namespace trovela {

namespace goods_card {

QString Fixed(double value, int decimals) {
    // Rounding with RoundTo first makes the text agree with the price arithmetic, so
    // QString::number only has to lay out the digits. It writes "." in every locale, which is then
    // replaced: 1234.5 with 2 decimals gives "1234,50".
    return QString::number(RoundTo(decimals, value), 'f', decimals).replace('.', ',');
}

double Number(const QLineEdit* field) { return field ? VariantToFloat(field->text()) : 0; }

void ShowFromStart(QPlainTextEdit* box) {
    if (!box) return;
    box->moveCursor(QTextCursor::Start);
    box->horizontalScrollBar()->setValue(0);
    box->verticalScrollBar()->setValue(0);
    box->ensureCursorVisible();
}

void ShowFromStart(QLineEdit* box) {
    if (box) box->setCursorPosition(0);
}

}  // namespace goods_card

using goods_card::Fixed;
using goods_card::Number;

// The references to arrays make the compiler accept exactly four edits per column; a shorter array
// does not compile.
PriceFields PriceFields::Of(QLineEdit* purchaseNet, QLineEdit* purchaseGross,
                            QLineEdit* const (&net)[4], QLineEdit* const (&gross)[4],
                            QLineEdit* const (&markup)[4], QLineEdit* const (&margin)[4],
                            QLineEdit* const (&profit)[4], QCheckBox* byMarkup,
                            QCheckBox* byMargin) {
    PriceFields f;
    f.purchaseNet = purchaseNet;
    f.purchaseGross = purchaseGross;
    for (int k = 0; k < 4; ++k) {
        f.net[k] = net[k];
        f.gross[k] = gross[k];
        f.markup[k] = markup[k];
        f.margin[k] = margin[k];
        f.profit[k] = profit[k];
    }
    f.byMarkup = byMarkup;
    f.byMargin = byMargin;
    return f;
}

PriceDriver PriceFields::Driver() const {
    // Both ticks must point to check boxes by now; they are used without a null check.
    return byMarkup->isChecked()   ? PriceDriver::Markup
           : byMargin->isChecked() ? PriceDriver::Margin
                                   : PriceDriver::Prices;
}

PriceSheet PriceFields::Read() const {
    PriceSheet s;
    s.purchaseNet = Number(purchaseNet);
    s.purchaseGross = Number(purchaseGross);
    // The values follow the order of the members in PriceLevel: net, gross, markup, margin,
    // profit. Reordering that struct would silently swap the columns here.
    for (int k = 0; k < 4; ++k)
        s.level[k] = {Number(net[k]), Number(gross[k]), Number(markup[k]), Number(margin[k]),
                      Number(profit[k])};
    return s;
}

// Passing nullptr as `typed` leaves no field out, for example when a whole sheet is shown.
void PriceFields::Write(const PriceSheet& s, QWidget* typed, int purchaseDecimals) const {
    auto put = [typed](QLineEdit* e, double value, int decimals) {
        const QString text = Fixed(value, decimals);
        // setText emits textChanged but not textEdited, so these writes do not come back through
        // ConnectTyped. Leaving equal texts alone also keeps the cursor and undo history of those
        // fields.
        if (e != typed && e->text() != text) e->setText(text);
    };
    // purchaseDecimals should be the value used in PriceRules; with 4, a price of 10.5 shows as
    // "10,5000".
    put(purchaseNet, s.purchaseNet, purchaseDecimals);
    put(purchaseGross, s.purchaseGross, purchaseDecimals);
    for (int k = 0; k < 4; ++k) {
        put(net[k], s.level[k].net, 2);
        put(gross[k], s.level[k].gross, 2);
        put(markup[k], s.level[k].markup, 2);
        put(margin[k], s.level[k].margin, 2);
        put(profit[k], s.level[k].profit, 2);
    }
}

QList<QLineEdit*> PriceFields::Edits() const {
    QList<QLineEdit*> all{purchaseNet, purchaseGross};
    for (int k = 0; k < 4; ++k) all << net[k] << gross[k] << markup[k] << margin[k] << profit[k];
    return all;
}

void PriceFields::MakeNumberFields() const {
    for (QLineEdit* e : Edits()) MakeNumberField(e);
}

// The level is used as an index without a check, so sale fields need 0 to 3.
QLineEdit* PriceFields::Field(SheetField field, int level) const {
    switch (field) {
        case SheetField::PurchaseNet:
            return purchaseNet;
        case SheetField::PurchaseGross:
            return purchaseGross;
        case SheetField::Net:
            return net[level];
        case SheetField::Gross:
            return gross[level];
        case SheetField::Markup:
            return markup[level];
        case SheetField::Margin:
            return margin[level];
        case SheetField::Profit:
            return profit[level];
    }
    return nullptr;
}

void PriceFields::ConnectTyped(QObject* context,
                               const std::function<void(SheetField, int)>& typed) const {
    // textEdited fires for the user's typing and not for setText. The inner lambda holds its own
    // copy of `typed`, because the caller's function may be gone when the signal arrives. The
    // connection ends when `context` is destroyed.
    auto on = [&](QLineEdit* e, SheetField f, int level) {
        QObject::connect(e, &QLineEdit::textEdited, context,
                         [typed, f, level] { typed(f, level); });
    };
    // Purchase fields have no level, so 0 is passed only to fill the argument.
    on(purchaseNet, SheetField::PurchaseNet, 0);
    on(purchaseGross, SheetField::PurchaseGross, 0);
    for (int k = 0; k < 4; ++k) {
        on(net[k], SheetField::Net, k);
        on(gross[k], SheetField::Gross, k);
        on(markup[k], SheetField::Markup, k);
        on(margin[k], SheetField::Margin, k);
        on(profit[k], SheetField::Profit, k);
    }
}

}  // namespace trovela
