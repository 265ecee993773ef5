/*
 * Asks for a price reduction, given either as a percentage or as the new price. Editing Epr
 * recalculates both reduced prices, while editing Ecp recalculates only the percentage. Nothing is
 * stored here: the dialog merely accepts once the three editable fields pass the number check, and
 * the values stay in its public fields.
 */
#include "warehouse/TFpa.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Values.h"
#include "core/forms/NumberField.h"
#include "warehouse/Consignment.h"

namespace trovela {

TFpa::TFpa(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Operacje");
    auto* body = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel("Operacje"), 1);
    auto* Bkon = new QPushButton("   Zamknij");
    Bkon->setObjectName("Bkon");
    top->addWidget(Bkon);
    body->addLayout(top);
    HL = new QLabel("Przecena");
    HL->setObjectName("HL");
    body->addWidget(HL);
    auto* g = new QGridLayout;
    const auto field = [](const QString& name, bool whole, bool editable) {
        auto* e = new QLineEdit;
        e->setObjectName(name);
        e->setAlignment(Qt::AlignRight);
        MakeNumberField(e, whole);
        e->setReadOnly(!editable);
        return e;
    };
    Epr = field("Epr", true, true);
    Ec = field("Ec", false, false);
    Ecp = field("Ecp", false, true);
    Ecz = field("Ecz", false, false);
    Eczp = field("Eczp", false, true);
    g->addWidget(new QLabel("Cena nabycia"), 0, 2);
    g->addWidget(new QLabel("Procent przeceny %"), 1, 0, Qt::AlignRight);
    g->addWidget(Epr, 1, 1);
    g->addWidget(new QLabel("Cena przed przeceną"), 2, 0, Qt::AlignRight);
    g->addWidget(Ec, 2, 1);
    g->addWidget(Ecz, 2, 2);
    g->addWidget(new QLabel("Cena po przecenie"), 3, 0, Qt::AlignRight);
    g->addWidget(Ecp, 3, 1);
    g->addWidget(Eczp, 3, 2);
    body->addLayout(g);
    auto* Bzap = new QPushButton("Przeceń");
    Bzap->setObjectName("Bzap");
    // Enter thus carries out the reduction; Bkon gives up auto-default so that it does not take
    // over that role.
    Bzap->setDefault(true);
    Bkon->setAutoDefault(false);
    body->addWidget(Bzap);
    La = new QLabel;
    La->setObjectName("La");
    body->addWidget(La);
    connect(Bkon, &QPushButton::clicked, this, &QDialog::reject);
    connect(Bzap, &QPushButton::clicked, this, [this] {
        if (CheckNumberFields({Epr, Ecp, Eczp})) accept();
    });
    // textEdited reports only the user's typing, not setText, so the two handlers can write into
    // each other's field without calling one another in a loop.
    connect(Epr, &QLineEdit::textEdited, this, [this] { EprChange(); });
    connect(Ecp, &QLineEdit::textEdited, this, [this] { EcpChange(); });
}

// Both results start from the read-only prices before the reduction, so trying several percentages
// in turn does not add them up.
void TFpa::EprChange() {
    const int p = int(VariantRound0(FieldNumber(Epr)));
    Ecp->setText(FormatAmount(ReducedPrice(FieldNumber(Ec), p)));
    Eczp->setText(FormatAmount(ReducedPrice(FieldNumber(Ecz), p)));
}

void TFpa::EcpChange() {
    const double before = RoundTo(2, FieldNumber(Ec));
    // A zero starting price has no percentage and would be divided by below.
    if (before == 0) return;
    // From 200,00 down to 150,00 gives 100 - 150 * 100 / 200 = 25. The percentage is rounded to a
    // whole number while the typed price stays: 80,00 to 50,50 gives 36,875, shown as 37.
    Epr->setText(QString::number(std::lround(100 - RoundTo(2, FieldNumber(Ecp)) * 100 / before)));
}

}  // namespace trovela
