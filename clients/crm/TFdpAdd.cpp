/*
 * Takes the name, price and unit count of an activity, stores them with SaveActivity and reloads
 * the settings held by dane before closing.
 */
#include "clients/crm/TFdpAdd.h"

#include <QLineEdit>
#include <QPushButton>

#include "clients/crm/CrmRecords.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/NumberField.h"
#include "shell/Tdane.h"

namespace trovela {

TFdpAdd::TFdpAdd(QWidget* parent) : TEntryDialog(parent) {
    setObjectName("TFdpAdd");
    SetTitle("Definicja czynności");
    Bzap->setText("Zapisz");
    Bkon->setText("Anuluj");
    Bkon->setObjectName("Ban");
    En = AddLineEdit("Czynność", 100);
    En->setObjectName("En");
    MarkInputField(En);
    Epr = AddLineEdit("Cena (zł)");
    Epr->setObjectName("Epr");
    MakeNumberField(Epr);
    Ej = AddLineEdit("Liczba jedn.");
    Ej->setObjectName("Ej");
    MakeNumberField(Ej);
    // Enter in the name moves to the price; Enter in the price or the units saves.
    SetEnterOrder({En, Epr});
    connect(Ej, &QLineEdit::returnPressed, this, [this] { BzapClick(); });
}

// Every showing starts blank, so values from an earlier use of the dialog are not carried over.
void TFdpAdd::FormShow() {
    En->clear();
    Epr->setText(FormatAmount(0));
    Ej->setText("0,0");
    En->setFocus();
}

void TFdpAdd::BzapClick() {
    // The number check comes before FieldNumber reads the two fields; if it fails, nothing is
    // saved and the dialog stays open.
    if (!CheckNumberFields({Epr, Ej})) return;
    const TCrmOutcome o = SaveActivity(En->text(), FieldNumber(Epr), FieldNumber(Ej));
    if (!o.ok) {
        ShowNotice(o.error);
        return;
    }
    // Reloaded only after a successful save; dane may be null, in which case the step is skipped.
    if (dane) dane->LoadSettings();
    CloseSaved();
}

}  // namespace trovela
