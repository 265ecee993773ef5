/*
 * Edits one VAT rate entry of kind "SV". The constructor builds the fields and ties the text label
 * to the number as it is typed. FormShow then sets the starting values or, when Mode is "E", loads
 * the stored entry over them. BzapClick checks the fields, writes the entry, reloads the session
 * settings and closes.
 */
#include "dictionaries/TFsvAdd.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/NumberField.h"
#include "dictionaries/DictionaryRules.h"
#include "dictionaries/DictionaryStore.h"
#include "shell/Tdane.h"

namespace trovela {

TFsvAdd::TFsvAdd(QWidget* parent) : TEntryDialog(parent) {
    Enazw = AddLineEdit("Stawka jako tekst", 100);
    Enazw->setPlaceholderText("( np. 23%, ZW, NP )");
    auto* numberRow = new QWidget;
    auto* nl = new QHBoxLayout(numberRow);
    nl->setContentsMargins(0, 0, 0, 0);
    Mproc = new QLineEdit(numberRow);
    Mproc->setMaxLength(4);
    MakeNumberField(Mproc);
    nl->addWidget(Mproc);
    nl->addWidget(new QLabel("%", numberRow));
    AddRow("Stawka jako liczba", numberRow);
    auto* classes = AddRow({}, new QGroupBox("Rodzaj stawki"));
    auto* cl = new QVBoxLayout(classes);
    const char* examples[5] = {"0 %", "7, 8 %", "22, 23 %", "ZW, NP", "3, 5 %"};
    auto* group = new QButtonGroup(this);
    for (int i = 0; i < 5; ++i) {
        R[i] = new QRadioButton(VatClassName(i) + "   ( " + examples[i] + " )", classes);
        R[i]->setObjectName(QString("R%1").arg(i));
        // The button's id, its index in R and the class number saved in N1 are the same value, so
        // the order of the examples is part of the stored meaning.
        group->addButton(R[i], i);
        cl->addWidget(R[i]);
    }
    R[4]->setChecked(true);
    Lid = new QLabel(this);
    Lid->hide();
    Bkon->setText("   Zakończ");
    Bzap->setDefault(true);
    Bzap->setAutoDefault(true);
    SetTitle("Stawka VAT");
    Lh->setText("  Definiowanie stawek VAT");
    // textEdited fires for typing but not for setText, so loading an entry in FormShow keeps its
    // stored label. Typing a number replaces a label entered earlier.
    connect(Mproc, &QLineEdit::textEdited, this,
            [this](const QString& text) { Enazw->setText(VatLabelForNumber(text)); });
}

int TFsvAdd::ChosenClass() const {
    for (int i = 0; i < 5; ++i)
        if (R[i]->isChecked()) return i;
    return -1;
}

void TFsvAdd::FormShow() {
    setWindowTitle("Stawka VAT");
    Mproc->setText("0");
    MarkInputField(Enazw);
    Mproc->setFocus();
    Enazw->clear();
    if (Mode != "E") return;
    TDataSet ds;
    if (!ReadDefsEntry(*this, ds)) return;
    Enazw->setText(ds.Str("Nazw"));
    // The mapped class indexes R directly, so it has to stay within 0 to 4.
    R[VatClassOfStored(int(ds.Int("N1")))]->setChecked(true);
    Mproc->setText(VatNumberText(ds.Float("F1")));
    Lid->setText(DotNumber(ds.Float("F2")));
}

void TFsvAdd::BzapClick() {
    if (!RunChecks({{Mproc, [this] { return VatNumberHint(Mproc->text()); }},
                    NumberCheck(Mproc),
                    {Enazw, [this] { return VatLabelHint(Enazw->text()); }}}))
        return;
    const int cls = ChosenClass();
    if (cls < 0) {
        ShowNotice("Należy wybrać rodzaj stawki");
        return;
    }
    const Row values = {{"Nazw", Enazw->text()},
                        {"Nazw2", VatClassName(cls)},
                        {"N1", cls},
                        {"F1", VatRateOfNumber(Mproc->text())},
                        {"Akt", "T"}};
    if (!WriteDefsEntry(*this, "SV", values)) return;
    // The session settings are reloaded before closing, so the caller continues with the saved
    // rate in them.
    if (dane) dane->LoadSettings();
    CloseSaved();
}

}  // namespace trovela
