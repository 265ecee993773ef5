#pragma once
// TFPotrzAdd, the client need editor ("Potrzeba klienta"): who needs what by when, the state of
// its realisation, who made it known and to whose attention.
#include "core/forms/EntryDialog.h"

class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace trovela {

class TFPotrzAdd : public TEntryDialog {
    Q_OBJECT
    Q_PROPERTY(QString OpenMode MEMBER OpenMode)
    Q_PROPERTY(QString NeedID MEMBER NeedID)
    Q_PROPERTY(QString ClientAlias MEMBER ClientAlias)
    Q_PROPERTY(QString ClientID MEMBER ClientID)
    Q_PROPERTY(QString Date MEMBER Date)
  public:
    explicit TFPotrzAdd(QWidget* parent = nullptr);

    QString OpenMode = "N";
    QString NeedID, ClientAlias, ClientID;
    QString Date;  // the day preset for a new need (yyyyMMdd); empty: today

    QLineEdit* Ealias = nullptr;
    QPushButton* Bwyb = nullptr;
    QLineEdit* En1 = nullptr;
    QLineEdit* Emi = nullptr;
    QLineEdit* Eul = nullptr;
    QLineEdit* Et = nullptr;
    QLineEdit* Ee = nullptr;
    QComboBox* CBceg = nullptr;
    QComboBox* CBstat = nullptr;
    QCalendarWidget* MC = nullptr;
    QComboBox* Cpot = nullptr;
    QPlainTextEdit* Mo = nullptr;
    QCheckBox* Cwaz = nullptr;
    QRadioButton* Rtr = nullptr;
    QRadioButton* Rsu = nullptr;
    QRadioButton* Rpo = nullptr;
    QRadioButton* Rkl = nullptr;
    QRadioButton* Rop = nullptr;
    QRadioButton* Rws = nullptr;
    QRadioButton* Rpr = nullptr;
    QRadioButton* Ropr = nullptr;
    QComboBox* CBop = nullptr;

    void LookupClientByAlias();
    void BwybClick();
    void BzapClick() override;

  protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void FillOperators();
    QString lastAlias_;
};

}  // namespace trovela
