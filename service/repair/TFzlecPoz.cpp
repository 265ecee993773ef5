/*
 * Modal dialog for entering or changing one line of a service order: its kind, code, name,
 * quantity with unit, price and VAT rate. The kind, PriceBasis, the name and the price list have
 * to be in place before the dialog is shown, because showEvent takes the price label and the
 * starting focus from them. Saving goes through BzapClick, which accepts the dialog only when its
 * checks pass; nothing is stored here, and the values stay in the widgets, with Quantity and Price
 * giving the numbers rounded.
 */
#include "service/repair/TFzlecPoz.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <cmath>

#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/NamedWidgets.h"
#include "core/forms/NumberField.h"
#include "shell/Tdane.h"

namespace trovela {

using named::Named;

TFzlecPoz::TFzlecPoz(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Pozycja zlecenia");
    auto* g = new QGridLayout(this);
    Rc = Named(new QRadioButton("Część zamienna"), "Rc");
    Rr = Named(new QRadioButton("Robocizna"), "Rr");
    Rt = Named(new QRadioButton("Transport"), "Rt");
    // Labour is the starting kind and matches the first text of Lkod; the buttons exclude one
    // another because they share a parent.
    Rr->setChecked(true);
    auto* kinds = new QHBoxLayout;
    kinds->addWidget(Rc);
    kinds->addWidget(Rr);
    kinds->addWidget(Rt);
    g->addLayout(kinds, 0, 0, 1, 4);
    Lkod = Named(new QLabel("Kod usługi"), "Lkod");
    Ekod = named::Edit(this, "Ekod");
    Ekod->setMaxLength(50);
    g->addWidget(Lkod, 1, 0);
    g->addWidget(Ekod, 1, 1, 1, 3);
    Mn = Named(new QPlainTextEdit, "Mn");
    Mn->setMaximumHeight(60);
    g->addWidget(new QLabel("Nazwa"), 2, 0);
    g->addWidget(Mn, 2, 1, 1, 3);
    Ei = named::Edit(this, "Ei");
    MakeNumberField(Ei);
    Ei->setAlignment(Qt::AlignRight);
    UPup = Named(new QToolButton, "UPup");
    UPup->setArrowType(Qt::UpArrow);
    UPdown = Named(new QToolButton, "UPdown");
    UPdown->setArrowType(Qt::DownArrow);
    auto* q = new QHBoxLayout;
    q->addWidget(Ei, 1);
    q->addWidget(UPup);
    q->addWidget(UPdown);
    CBjm = Named(new QComboBox, "CBjm");
    CBjm->setEditable(true);
    g->addWidget(new QLabel("Ilość"), 3, 0);
    g->addLayout(q, 3, 1);
    g->addWidget(new QLabel("JM"), 3, 2);
    g->addWidget(CBjm, 3, 3);
    Lcena = Named(new QLabel("Cena netto"), "Lcena");
    Ec = named::Edit(this, "Ec");
    MakeNumberField(Ec);
    Ec->setAlignment(Qt::AlignRight);
    CBsv = Named(new QComboBox, "CBsv");
    g->addWidget(Lcena, 4, 0);
    g->addWidget(Ec, 4, 1);
    g->addWidget(new QLabel("VAT"), 4, 2);
    g->addWidget(CBsv, 4, 3);
    CBrc = Named(new QComboBox, "CBrc");
    g->addWidget(new QLabel("Wg ceny"), 5, 0);
    g->addWidget(CBrc, 5, 1, 1, 3);
    Bzap = named::Button(this, "Bzap", "F12 - Zapisz");
    Bkon = named::Button(this, "Bkon", "   Zakończ");
    auto* b = new QHBoxLayout;
    b->addStretch(1);
    b->addWidget(Bzap);
    b->addWidget(Bkon);
    g->addLayout(b, 6, 0, 1, 4);

    // Watching Rc alone is enough: the label only tells parts from the rest, so a switch between
    // Rr and Rt leaves it unchanged.
    connect(Rc, &QRadioButton::toggled, this, [this] { KindChanged(); });
    connect(Bzap, &QPushButton::clicked, this, [this] { BzapClick(); });
    connect(Bkon, &QPushButton::clicked, this, [this] { reject(); });
    connect(UPup, &QToolButton::clicked, this, [this] { SetQuantity(Quantity() + 1); });
    // There is no lower stop: from 1 the arrow goes to 0 and then -1. BzapClick refuses 0 but lets
    // negative quantities through.
    connect(UPdown, &QToolButton::clicked, this, [this] { SetQuantity(Quantity() - 1); });
    // activated fires only on the user's own choice, so SetPriceList can select a level without
    // overwriting the price in Ec. An amount that doesn't parse gives 0.
    connect(CBrc, &QComboBox::activated, this, [this](int i) {
        if (i >= 0 && i < PriceAmounts.size())
            Ec->setText(FormatAmount(RoundTo(2, ParseTypedNumber(PriceAmounts[i]).value_or(0))));
    });
    Ekod->installEventFilter(this);
    Ei->installEventFilter(this);
    Ec->installEventFilter(this);
    if (dane) {
        dane->FillVatRateCombo(CBsv);
        dane->FillDictionaryCombo(CBjm, "JM");
    }
    // Covers both a null dane and an empty rate list.
    if (CBsv->count() == 0) CBsv->addItems({"23%", "8%", "5%", "0%", "zw"});
}

// names and amounts are matched by position, so they must be in the same order. An index out of
// range leaves the combo's own selection.
void TFzlecPoz::SetPriceList(const QStringList& names, const QStringList& amounts, int index) {
    CBrc->clear();
    CBrc->addItems(names);
    PriceAmounts = amounts;
    if (index >= 0 && index < CBrc->count()) CBrc->setCurrentIndex(index);
}

void TFzlecPoz::SetQuantity(double q) {
    q = RoundTo(3, q);
    Ei->setText(q == std::floor(q) ? QString::number(qint64(q)) : FormatQuantity(q));
}

double TFzlecPoz::Quantity() const { return RoundTo(3, FieldNumber(Ei)); }
double TFzlecPoz::Price() const { return RoundTo(2, FieldNumber(Ec)); }

void TFzlecPoz::KindChanged() { Lkod->setText(Rc->isChecked() ? "Kod towaru" : "Kod usługi"); }

void TFzlecPoz::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    KindChanged();
    Lcena->setText(PriceBasis == "B" ? "Cena brutto" : "Cena netto");
    const bool named = !Mn->toPlainText().trimmed().isEmpty();
    if (!named) Mn->setFocus();
    else if (Rc->isChecked()) Ei->setFocus();
    else Ec->setFocus();
}

// The fields are checked as numbers before they are read. The tests use rounded values, so a
// quantity of 0.0004 counts as 0 and is refused, and a price of 0.004 brings up the zero-price
// question, where anything but Yes keeps the dialog open.
void TFzlecPoz::BzapClick() {
    if (!CheckNumberFields({Ei, Ec})) return;
    if (Mn->toPlainText().trimmed().isEmpty()) return MH("Wpisz nazwę", Mn);
    if (Quantity() == 0) return MH("Podaj ilość", Ei);
    if (std::abs(Quantity()) > 999999999.0) return MH("Podaj ilość", Ei);
    if (std::abs(Price()) > 9999999999.0) return MH(NumberFieldHint, Ec);
    if (Price() == 0 && AskYesNoDefaultNo("Zapisać z ceną = 0 ") != mrYes) return;
    accept();
}

// Enter is swallowed here because QDialog would otherwise click its default button.
void TFzlecPoz::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_F12: return BzapClick();
        case Qt::Key_Escape: return reject();
        case Qt::Key_Return:
        case Qt::Key_Enter: return;
        default: QDialog::keyPressEvent(e);
    }
}

// Enter moves from code to name and from quantity to price, or to Bzap when the price is hidden;
// in the price field it saves. Returning true keeps the key from the field and the dialog.
bool TFzlecPoz::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == Ekod) Mn->setFocus();
            else if (watched == Ei) (Ec->isVisible() ? static_cast<QWidget*>(Ec) : Bzap)->setFocus();
            else if (watched == Ec) BzapClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace trovela
