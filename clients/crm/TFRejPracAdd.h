#pragma once
// TFRejPracAdd, a work log position ("Pozycja"): who did which activity on which day and how
// many times, with its value and units worked out from the activity.
#include "core/forms/EntryDialog.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;

namespace trovela {

class TLinkLabel;

class TFRejPracAdd : public TEntryDialog {
    Q_OBJECT
    Q_PROPERTY(QString OpenMode MEMBER OpenMode)
  public:
    explicit TFRejPracAdd(QWidget* parent = nullptr);

    QString OpenMode = "N";
    QDateEdit* DT = nullptr;
    QComboBox* CBkto = nullptr;
    QComboBox* CBcz = nullptr;
    QLineEdit* Eil = nullptr;
    QLabel* STc = nullptr;
    QLabel* STw = nullptr;
    QLabel* STj = nullptr;
    QLabel* STwj = nullptr;
    TLinkLabel* HLuz = nullptr;
    TLinkLabel* HLdp = nullptr;
    double Price = 0, Units = 0;

    void FillWorkers();
    void FillActivities();
    void ActivityChosen();
    void ComputeValues();
    void BzapClick() override;

  protected:
    void FormShow() override;
};

}  // namespace trovela
