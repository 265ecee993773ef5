/*
 * Asks for the outside carrier of a transport order and the value agreed with it. A carrier comes
 * either from a short name typed into Ealias or from the client search, and both ways end in
 * LoadCarrier, which copies the card into the public Carrier fields and the label. lastAlias_
 * remembers the short name last looked up, so that leaving the field unchanged does not query
 * again. The button and F12 both pass through BwystClick, which accepts only after its checks;
 * saving is left to the code that opened the dialog.
 */
#include "service/transport/TFzlecTWys.h"

#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "clients/ClientRecord.h"
#include "core/Kontrol.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/EntryDialog.h"
#include "core/forms/LinkLabel.h"
#include "service/transport/TransportOrder.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {

TFzlecTWys::TFzlecTWys(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Wystaw");
    auto* g = new QGridLayout(this);
    g->addWidget(new QLabel("<b> Wystaw Zlecenie</b>"), 0, 0, 1, 4);
    HL = new QLabel;
    HL->setObjectName("HL");
    HL->setTextFormat(Qt::RichText);
    g->addWidget(new QLabel("Dotyczy"), 1, 0);
    g->addWidget(HL, 1, 1, 1, 3);
    Ealias = new QLineEdit;
    Ealias->setObjectName("Ealias");
    Bszkli = new QPushButton("F3 - Szukaj");
    Bszkli->setObjectName("Bszkli");
    g->addWidget(new QLabel("Przewożnik"), 2, 0);
    g->addWidget(Ealias, 2, 1, 1, 2);
    g->addWidget(Bszkli, 2, 3);
    La = new QLabel;
    La->setObjectName("La");
    La->setTextFormat(Qt::PlainText);
    g->addWidget(La, 3, 1, 1, 3);
    Ewa = new QLineEdit;
    Ewa->setObjectName("Ewa");
    CBwal = new QComboBox;
    CBwal->setObjectName("CBwal");
    auto* sw = new TLinkLabel;
    sw->setObjectName("LdodWAL");
    sw->setText(HtmlLink("SW", "SW"));
    g->addWidget(new QLabel("Wartość"), 4, 0);
    g->addWidget(Ewa, 4, 1);
    g->addWidget(CBwal, 4, 2);
    g->addWidget(sw, 4, 3);
    Bwyst = new QPushButton("F12- Wystaw");
    Bwyst->setObjectName("Bwyst");
    Bkon = new QPushButton("   Zamknij");
    Bkon->setObjectName("Bkon");
    g->addWidget(Bwyst, 5, 2);
    g->addWidget(Bkon, 5, 3);
    if (dane) dane->FillDictionaryCombo(CBwal, "SW");
    AttachAutoComplete(Ealias, &TFkontrol::SLal);
    connect(Bwyst, &QPushButton::clicked, this, [this] { BwystClick(); });
    connect(Bkon, &QPushButton::clicked, this, [this] { reject(); });
    connect(Ealias, &QLineEdit::editingFinished, this, [this] {
        // editingFinished comes on Enter and again on loss of focus, so only a changed text is
        // looked up. The name is remembered before the lookup, so one that finds nothing is not
        // sought again either.
        if (Ealias->text() != lastAlias_) {
            lastAlias_ = Ealias->text();
            LoadCarrier(Ealias->text());
        }
    });
    connect(Bszkli, &QPushButton::clicked, this, [this] {
        QDialog* f = EnsureForm("TFKliNW");
        if (!f) return ShowNotice(NotAvailableText("VKLIN"));
        if (ShowModal(f) != QDialog::Accepted) return;
        CarrierID = ChosenClientID;
        // Setting the text in code does not raise editingFinished, hence the direct call of
        // LoadCarrier. Updating lastAlias_ as well spares a second lookup when the field is next
        // left.
        Ealias->setText(ChosenClientAlias);
        lastAlias_ = ChosenClientAlias;
        LoadCarrier(ChosenClientAlias);
    });
    connect(sw, &TLinkLabel::LinkClicked, this, [this] {
        QDialog* f = EnsureForm("TFwal");
        if (!f) return ShowNotice(NotAvailableText("WAL"));
        ShowModal(f);
        // Taken before the refill empties the selection, so that the chosen currency can be set
        // again by its text.
        const QString current = CBwal->currentText();
        if (dane) dane->FillDictionaryCombo(CBwal, "SW");
        SetComboText(CBwal, current);
    });
}

void TFzlecTWys::Clear() {
    CarrierID.clear();
    CarrierName.clear();
    CarrierCity.clear();
    CarrierPostalCode.clear();
    CarrierStreet.clear();
    CarrierPhones.clear();
    La->clear();
    Ealias->clear();
    // Forgotten together with the field, or typing the same short name again would count as
    // unchanged and load no carrier. The value and currency are not cleared here.
    lastAlias_.clear();
}

void TFzlecTWys::LoadCarrier(const QString& alias) {
    const std::optional<TTransportCarrier> c = FindCarrier(alias);
    if (!c) return;
    CarrierID = c->id;
    CarrierName = c->name;
    CarrierCity = c->city;
    CarrierPostalCode = c->postal;
    CarrierStreet = c->street;
    CarrierPhones = c->phones;
    // Name and city are joined by three spaces; the label is set to plain text, so markup
    // characters in a name show as they are.
    La->setText(c->name + "   " + c->city);
}

void TFzlecTWys::BwystClick() {
    if (Ealias->text().isEmpty()) return ShowNotice("Należy podać przewożnika");
    // Tests whether a number was read, not how large it is: "0" passes, while text that cannot be
    // parsed keeps the dialog open.
    if (!ParseTypedNumber(Ewa->text())) return MH("Nieprawidłowa wartość", Ewa);
    accept();
}

void TFzlecTWys::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F12) return BwystClick();
    // Goes through the button's click, so F3 does nothing while Bszkli is disabled.
    if (e->key() == Qt::Key_F3) return Bszkli->click();
    QDialog::keyPressEvent(e);
}

}  // namespace trovela
