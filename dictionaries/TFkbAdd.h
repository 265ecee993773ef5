#pragma once
// The bank account dialog "Konto bankowe": bank name, account number and SWIFT of one "KB" entry.
#include "core/forms/EntryDialog.h"

class QLineEdit;

namespace trovela {

class TFkbAdd : public TEntryDialog {
    Q_OBJECT
    Q_PROPERTY(QString Mode MEMBER Mode)
    Q_PROPERTY(QString EntryId MEMBER EntryId)
public:
    explicit TFkbAdd(QWidget* parent = nullptr);

    QLineEdit* Enazw = nullptr;  // "Nazwa banku"
    QLineEdit* Enr = nullptr;    // "Nr konta"
    QLineEdit* Es = nullptr;     // "SWIFT"

    void BzapClick() override;

protected:
    void FormShow() override;
};

}  // namespace trovela
