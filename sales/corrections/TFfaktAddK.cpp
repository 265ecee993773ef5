#include "sales/corrections/TFfaktAddK.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/Ui.h"
#include "sales/corrections/CorrectionRecord.h"
#include "shell/Commands.h"

namespace trovela {

TFfaktAddK::TFfaktAddK(QWidget* parent) : QDialog(parent) {
    setObjectName("FfaktAddK");
    setWindowTitle("Korekta");
    resize(1280, 700);
    auto* root = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    L1 = new QLabel("Faktura Korygująca VAT", this);
    L1->setObjectName("L1");
    QFont f = L1->font();
    f.setBold(true);
    L1->setFont(f);
    top->addWidget(L1);
    top->addStretch();
    SBkon = new QPushButton("   Zakończ", this);
    SBkon->setObjectName("SBkon");
    connect(SBkon, &QPushButton::clicked, this, &QDialog::reject);
    top->addWidget(SBkon);
    root->addLayout(top);

    PageC = new QTabWidget(this);
    PageC->setObjectName("PageC");
    for (const char* name : {"Tab1", "TabPoz", "TabW"}) {
        auto* page = new QWidget(PageC);
        page->setObjectName(name);
        PageC->addTab(page, {});
    }
    root->addWidget(PageC, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel("Netto", this));
    STn = new QLabel("0,00", this);
    STn->setObjectName("STn");
    bottom->addWidget(STn);
    bottom->addWidget(new QLabel("Brutto", this));
    STb = new QLabel("0,00", this);
    STb->setObjectName("STb");
    bottom->addWidget(STb);
    bottom->addStretch();
    Bdru = new QPushButton("F11 - Podgląd", this);
    Bdru->setObjectName("Bdru");
    Bzap = new QPushButton("F12 - Zapisz", this);
    Bzap->setObjectName("Bzap");
    connect(Bdru, &QPushButton::clicked, this, [this] { NotYet("Podgląd korekty"); });
    connect(Bzap, &QPushButton::clicked, this, [this] { NotYet("Zapis korekty"); });
    bottom->addWidget(Bdru);
    bottom->addWidget(Bzap);
    root->addLayout(bottom);
}

void TFfaktAddK::NotYet(const QString& what) { ShowNotice(NotAvailableText(what)); }

void TFfaktAddK::FormShow() {
    if (OpenMode.isEmpty()) OpenMode = "N";
    PageC->setTabText(0, " 1. Nagłówek korekty ");
    PageC->setTabText(1, " 2. Pozycje korekty ");
    PageC->setTabText(2, " Wpłaty i Historia");
    PageC->setCurrentIndex(0);
    const TCorrectionKind k = CorrectionKindFor(CorrectedKind, DocKind);
    DocKind = k.kind;
    if (!k.title.isEmpty()) {
        L1->setText(k.title);
        PriceMode = "B";
    }
    STn->setText("0,00");
    STb->setText("0,00");
}

void TFfaktAddK::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!e->spontaneous()) FormShow();
}

void TFfaktAddK::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_PageUp: PageC->setCurrentIndex(0); return;
    case Qt::Key_PageDown: PageC->setCurrentIndex(1); return;
    case Qt::Key_F11: Bdru->click(); return;
    case Qt::Key_F12: Bzap->click(); return;
    default: QDialog::keyPressEvent(e);
    }
}

}  // namespace trovela
