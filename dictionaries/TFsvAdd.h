#pragma once
// The VAT rate dialog: adds or changes one "SV" entry (label, number, class).
#include "core/forms/EntryDialog.h"

class QLabel;
class QLineEdit;
class QRadioButton;

namespace trovela {

class TFsvAdd : public TEntryDialog {
    Q_OBJECT
    Q_PROPERTY(QString Mode MEMBER Mode)
    Q_PROPERTY(QString EntryId MEMBER EntryId)
public:
    explicit TFsvAdd(QWidget* parent = nullptr);

    QLineEdit* Enazw = nullptr;  // "Stawka jako tekst"
    QLineEdit* Mproc = nullptr;  // "Stawka jako liczba", at most 4 characters
    QRadioButton* R[5] = {};     // classes 0-4
    QLabel* Lid = nullptr;       // the shop's id of the rate (hidden)

    // The class chosen, -1 when none.
    int ChosenClass() const;

    void BzapClick() override;

protected:
    void FormShow() override;
};

}  // namespace trovela
