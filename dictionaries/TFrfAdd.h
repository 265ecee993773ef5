#pragma once
// The register dialog "Symbol dokumentu": adds or changes one document register ("RF" entry):
// its symbol, its document kind and the one user who issues in it.
#include <QMap>

#include "core/forms/EntryDialog.h"

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QRadioButton;

namespace trovela {

class TFrfAdd : public TEntryDialog {
    Q_OBJECT
    Q_PROPERTY(QString Mode MEMBER Mode)
    Q_PROPERTY(QString EntryId MEMBER EntryId)
public:
    explicit TFrfAdd(QWidget* parent = nullptr);

    QLineEdit* Enazw = nullptr;  // "Symbol dokumentu", at most 20 characters
    QComboBox* CBuz = nullptr;   // "Kto wystawia"
    QMap<QString, QRadioButton*> Radio;  // by document kind code

    // The kind chosen ("" when none) and choosing one ("" turns every kind off).
    QString ChosenKind() const;
    void ChooseKind(const QString& code);

    void BzapClick() override;

protected:
    void FormShow() override;

private:
    QButtonGroup* kinds_ = nullptr;
};

}  // namespace trovela
