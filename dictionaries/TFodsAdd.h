#pragma once
// The rate dialog "Odsetki": adds a rate to one of the interest tables or changes one. The rate
// list sets the mode ("N" add, "E" change), the table of its current tab and, to change, the
// rate's ID before showing it.
#include "core/forms/EntryDialog.h"

class QDateEdit;
class QLineEdit;
class QRadioButton;

namespace trovela {

class TFodsAdd : public TEntryDialog {
    Q_OBJECT
    Q_PROPERTY(QString OpenMode MEMBER Mode)
    Q_PROPERTY(QString RateKind MEMBER RateKind)
    Q_PROPERTY(QString RateID MEMBER EntryId)
  public:
    explicit TFodsAdd(QWidget* parent = nullptr);

    // "ODUS" or "ODUM": the table the dialog opens on; the save sets it from the radio buttons.
    QString RateKind = "ODUS";

    QDateEdit* DTod = nullptr;    // "Licz od dnia"
    QLineEdit* Epr = nullptr;     // "Procent"
    QRadioButton* Rus = nullptr;  // "Ustawowe"
    QRadioButton* Rum = nullptr;  // "Umowne"

    void BzapClick() override;

  protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace trovela
