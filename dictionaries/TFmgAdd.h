#pragma once
// The warehouse dialog "Magazyn": symbol and name of one "MG" entry.
#include "core/forms/EntryDialog.h"

class QLineEdit;

namespace trovela {

class TFmgAdd : public TEntryDialog {
    Q_OBJECT
    Q_PROPERTY(QString Mode MEMBER Mode)
    Q_PROPERTY(QString EntryId MEMBER EntryId)
public:
    explicit TFmgAdd(QWidget* parent = nullptr);

    QLineEdit* Esy = nullptr;  // "Magazyn", at most 15 characters
    QLineEdit* Ena = nullptr;  // "Nazwa", at most 50

    void BzapClick() override;

protected:
    void FormShow() override;
};

}  // namespace trovela
