/*
 * Lets the user pick which Symfonia field receives the goods code and which price slot receives
 * each price level. The widgets themselves are the only state: TFImport::ExportDocumentsToSymfonia
 * looks this form up by name and reads the radio buttons and combo boxes directly. The export
 * button closes the dialog and starts that operation on the import window.
 */
#include "exchange/import/TFExpSymfTOWopcje.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "shell/FormFactory.h"

namespace trovela {

namespace {

QPushButton* Button(QWidget* parent, const QString& name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    // Push buttons in a QDialog are auto-default unless told otherwise, so Enter could press one
    // of them unasked.
    b->setAutoDefault(false);
    return b;
}

}  // namespace

TFExpSymfTOWopcje::TFExpSymfTOWopcje(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Opcje eksportu dokumentów do Symfonii");
    auto* body = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("<b>Trovela</b>", this), 0, 0);
    grid->addWidget(new QLabel("<b>Symfonia</b>", this), 0, 2);
    grid->addWidget(new QLabel("Kod towaru", this), 1, 0);
    grid->addWidget(new QLabel("=", this), 1, 1);
    RBkod = new QRadioButton("Kod towaru", this);
    RBkod->setObjectName("RBkod");
    RBkod->setChecked(true);
    RBkk = new QRadioButton("Kod paskowy", this);
    RBkk->setObjectName("RBkk");
    grid->addWidget(RBkod, 1, 2);
    grid->addWidget(RBkk, 2, 2);
    const char* levels[] = {"Cena Podstawowa", "Cena Detaliczna", "Cena Hurtowa", "Cena Walutowa"};
    QComboBox** combos[] = {&CBa, &CBb, &CBc, &CBd};
    const char* names[] = {"CBa", "CBb", "CBc", "CBd"};
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(new QLabel(QString::fromUtf8(levels[i]), this), 3 + i, 0);
        grid->addWidget(new QLabel("Cena", this), 3 + i, 1);
        auto* c = new QComboBox(this);
        c->setObjectName(names[i]);
        c->addItems({"A", "B", "C", "D"});
        // The export reads currentIndex as the slot number, so the order A to D must stay. For i =
        // 2 "Cena Hurtowa" stands in grid row 5 and starts at "C", index 2.
        c->setCurrentIndex(i);
        grid->addWidget(c, 3 + i, 2);
        *combos[i] = c;
    }
    body->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    Bimp = Button(this, "Bimp", "Eksportuj");
    SBkon = Button(this, "SBkon", "Zakończ");
    buttons->addWidget(Bimp);
    buttons->addWidget(SBkon);
    body->addLayout(buttons);
    connect(Bimp, &QPushButton::clicked, this, &TFExpSymfTOWopcje::BimpClick);
    connect(SBkon, &QPushButton::clicked, this, &TFExpSymfTOWopcje::SBkonClick);
}

// The choices are read after close(), so the form has to outlive its closing.
void TFExpSymfTOWopcje::BimpClick() {
    close();
    if (QDialog* w = EnsureForm("TFImport")) {
        w->show();
        w->raise();
        CallMethod(w, "ExportDocumentsToSymfonia");
    }
}

void TFExpSymfTOWopcje::SBkonClick() { close(); }

}  // namespace trovela
