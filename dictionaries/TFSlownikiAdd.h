#pragma once
// The generic dictionary entry dialog: adds or changes one entry of a dictionary whose entry is a
// single name (units, payment forms, groups, producers, agents ...). The caller sets Mode,
// EntryId, Kind and Title; the dialog writes the `defs` row, reloads the session's dictionaries
// and closes with OK.
#include "core/forms/EntryDialog.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace trovela {

class TFSlownikiAdd : public TEntryDialog {
    Q_OBJECT
    Q_PROPERTY(QString Mode MEMBER Mode)
    Q_PROPERTY(QString EntryId MEMBER EntryId)
    Q_PROPERTY(QString Kind MEMBER Kind)
    Q_PROPERTY(QString Title MEMBER Title)
    Q_PROPERTY(QString SubKey MEMBER SubKey)
public:
    explicit TFSlownikiAdd(QWidget* parent = nullptr);

    QString Kind;    // Pole of the entry
    QString Title;   // caption and heading
    // Pole2 of a new entry; set back to "N" whenever the dialog closes.
    QString SubKey;

    QLineEdit* Enazw = nullptr;
    QGroupBox* GBi = nullptr;  // online shop: publish the group
    QLabel* Lid = nullptr;
    QRadioButton* Rit = nullptr;  // "Tak"
    QRadioButton* Rin = nullptr;  // "Nie"

    void BzapClick() override;
    void done(int result) override;

    // F1 written for the kind and the shop choice: 0 for a published goods group, else -1.
    static int ShopFlag(const QString& kind, bool publish);

protected:
    void FormShow() override;
};

}  // namespace trovela
