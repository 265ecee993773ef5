/*
 * Two ways close this dialog: Bkon rejects it, while Bwyb and a double click share BwybClick,
 * which takes the caption of the selected line and accepts.
 */
#include "goods/TFwyb.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace trovela {

TFwyb::TFwyb(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Wybierz");
    resize(304, 522);
    auto* body = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    Bkon = new QPushButton("Zamknij", this);
    Bkon->setObjectName("Bkon");
    top->addStretch(1);
    top->addWidget(Bkon);
    body->addLayout(top);
    auto* strip = new QHBoxLayout;
    Bwyb = new QPushButton("Wybierz", this);
    Bwyb->setObjectName("Bwyb");
    strip->addWidget(Bwyb);
    strip->addStretch(1);
    body->addLayout(strip);
    LV = new QListWidget(this);
    LV->setObjectName("LV");
    body->addWidget(LV, 1);
    connect(Bkon, &QPushButton::clicked, this, &QDialog::reject);
    connect(Bwyb, &QPushButton::clicked, this, &TFwyb::BwybClick);
    connect(LV, &QListWidget::itemDoubleClicked, this, [this] { BwybClick(); });
}

void TFwyb::ClearItems() { LV->clear(); }

void TFwyb::AddItem(const QString& caption) { LV->addItem(caption); }

void TFwyb::BwybClick() {
    // With no line selected the dialog stays open and ChosenText is untouched.
    const QList<QListWidgetItem*> selected = LV->selectedItems();
    QListWidgetItem* item = selected.isEmpty() ? nullptr : selected.first();
    if (!item) return;
    ChosenText = item->text();
    // 1 equals QDialog::Accepted. ChosenText is set first, because done ends the modal loop and
    // the caller may read the caption straight after.
    done(1);
}

}  // namespace trovela
