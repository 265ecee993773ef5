#pragma once
// TFplanAdd, the daily plan ("Plan dzienny"): the plan entries of one day, and the entry being
// added or changed: the client, the persons to meet, the hour and the goal.
#include "core/forms/EntryDialog.h"

class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTimeEdit;

namespace trovela {

class TLinkLabel;
class TLinkTable;

class TFplanAdd : public TEntryDialog {
    Q_OBJECT
    Q_PROPERTY(QString OpenMode MEMBER OpenMode)
    Q_PROPERTY(QString PlanID MEMBER PlanID)
    Q_PROPERTY(QString ClientID MEMBER ClientID)
    Q_PROPERTY(QString ClientAlias MEMBER ClientAlias)
    Q_PROPERTY(QString Date MEMBER Date)
  public:
    explicit TFplanAdd(QWidget* parent = nullptr);

    QString OpenMode = "N";
    QString PlanID, ClientID, ClientAlias;
    QString Date;  // a day to show first (yyyyMMdd); empty: the one shown last

    QLabel* Lpoz = nullptr;
    QLabel* Ldat = nullptr;
    QComboBox* CBp = nullptr;
    QCalendarWidget* MC = nullptr;
    QCheckBox* CBgo = nullptr;
    QTimeEdit* DTP = nullptr;
    QLineEdit* Ealias = nullptr;
    QPushButton* Bwk = nullptr;
    QLineEdit* En = nullptr;
    QLineEdit* Ekp = nullptr;
    QLineEdit* Em = nullptr;
    QLineEdit* Eu = nullptr;
    QPlainTextEdit* M1 = nullptr;
    QRadioButton* Rw = nullptr;
    QRadioButton* Rt = nullptr;
    QListWidget* CLBos = nullptr;
    TLinkLabel* HLos = nullptr;
    QPushButton* BosDod = nullptr;
    TLinkTable* SG = nullptr;

    Q_INVOKABLE void FillDay();
    void NewPlan();
    void LoadPlan();
    void LoadClient(const QString& alias);
    void LoadPersons();
    void BzapClick() override;
    void BwkClick();
    void BosDodClick();
    void GridLink(const QString& code, int row);
    void done(int result) override;

  protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QString lastAlias_;
};

}  // namespace trovela
