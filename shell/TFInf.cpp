/*
 * Builds a small fixed-size about dialog whose version line stays empty until it is shown. The
 * constructor lays out the labels and the button; each show started by the program then copies
 * ProgramVersionText into Lver, so the dialog has the version known at that moment.
 */
#include "shell/TFInf.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "core/Globals.h"

namespace trovela {

TFInf::TFInf(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Informacja");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    auto* column = new QVBoxLayout(this);
    auto* heading = new QLabel("O programie", this);
    QFont f = heading->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.4);
    heading->setFont(f);
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    auto* name = new QLabel("Trovela", this);
    name->setAlignment(Qt::AlignCenter);
    column->addWidget(name);
    Lver = new QLabel(this);
    Lver->setObjectName("Lver");
    Lver->setAlignment(Qt::AlignCenter);
    column->addWidget(Lver);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Bkon = new QPushButton("   Zakończ", this);
    Bkon->setObjectName("Bkon");
    buttons->addWidget(Bkon);
    column->addLayout(buttons);
    connect(Bkon, &QPushButton::clicked, this, [this] { BkonClick(); });
    resize(320, 160);
}

void TFInf::FormShow() { Lver->setText("ver " + ProgramVersionText); }

void TFInf::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for example on a restore after minimising,
    // and needs no new text.
    if (!event->spontaneous()) FormShow();
}

}  // namespace trovela
