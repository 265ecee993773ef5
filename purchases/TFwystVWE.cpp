/*
 * Asks for the register and the date of an invoice to be issued from a purchase, with extra
 * options when IssueKind is "RR". The widgets are built once, and a showing sets them anew from
 * IssueKind and PurchaseNote, so the caller fills both fields before it shows the dialog. After
 * acceptance the caller reads the choices straight from the widgets; nothing is stored here.
 */
#include "purchases/TFwystVWE.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Texts.h"
#include "core/Ui.h"
#include "shell/Tdane.h"

namespace trovela {

TFwystVWE::TFwystVWE(QWidget* parent) : QDialog(parent) {
    setObjectName("TFwystVWE");
    setWindowTitle("Wystaw");
    auto* v = new QVBoxLayout(this);
    Ltk = new QLabel(this);
    Ltk->setObjectName("Ltk");
    v->addWidget(Ltk);
    auto* g = new QGridLayout;
    g->addWidget(new QLabel("W rejestrze", this), 0, 0);
    CBrvwe = new QComboBox(this);
    CBrvwe->setObjectName("CBrvwe");
    g->addWidget(CBrvwe, 0, 1);
    g->addWidget(new QLabel("Z datą", this), 1, 0);
    DT = new QDateEdit(QDate::currentDate(), this);
    DT->setObjectName("DT");
    g->addWidget(DT, 1, 1);
    v->addLayout(g);
    Opcje = new QGroupBox(" Opcje", this);
    auto* o = new QVBoxLayout(Opcje);
    CBfundRR = new QCheckBox("Fundusz promocji prod. r-s.", Opcje);
    CBfundRR->setObjectName("CBfundRR");
    CBfund1z = new QCheckBox("Zaokrąglać do 1zł", Opcje);
    CBfund1z->setObjectName("CBfund1z");
    CBrr14 = new QCheckBox("Umowa > 14dni", Opcje);
    CBrr14->setObjectName("CBrr14");
    for (QCheckBox* c : {CBfundRR, CBfund1z, CBrr14}) o->addWidget(c);
    v->addWidget(Opcje);
    auto* b = new QHBoxLayout;
    auto* Bzap = new QPushButton("F12 - Wystaw", this);
    Bzap->setObjectName("Bzap");
    auto* Bkon = new QPushButton("   Zakończ", this);
    Bkon->setObjectName("Bkon");
    b->addWidget(Bzap);
    b->addWidget(Bkon);
    v->addLayout(b);
    // An empty register keeps the dialog open with a notice, so an accepted dialog has a register
    // text to issue with.
    connect(Bzap, &QPushButton::clicked, this, [this] {
        if (CBrvwe->currentText().isEmpty()) return ShowNotice("Trzeba wybrać rejstr faktury");
        accept();
    });
    connect(Bkon, &QPushButton::clicked, this, [this] { reject(); });
}

void TFwystVWE::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    const bool rr = IssueKind == "RR";
    Opcje->setVisible(rr);
    // An option is ticked when its tag in the purchase's note is exactly "T". The boxes are set
    // for an internal invoice too, where their group is hidden.
    CBfundRR->setChecked(GetTagValue(PurchaseNote, "FUND") == "T");
    CBfund1z->setChecked(GetTagValue(PurchaseNote, "FUND1Z") == "T");
    CBrr14->setChecked(GetTagValue(PurchaseNote, "RR14") == "T");
    Ltk->setText(rr ? "<b>Faktura VAT RR</b>" : "<b>Faktura VAT wewnętrzna</b>");
    CBrvwe->clear();
    if (dane) dane->FillRegisterCombo(CBrvwe, rr ? "VRR" : "VWE");
    // When the fill chose nothing, the first register is taken. With an empty list the text stays
    // empty and F12 refuses.
    if (CBrvwe->currentIndex() < 0 && CBrvwe->count() > 0) CBrvwe->setCurrentIndex(0);
    DT->setDate(QDate::currentDate());
}

}  // namespace trovela
