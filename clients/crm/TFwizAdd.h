/*
 * A caller drives the editor through its properties: it sets OpenMode, the IDs and the values of a
 * plan entry by name, then shows the dialog, which clears the client and plan values on closing.
 * The private members keep the producer and product lists in step while it is open.
 */
#pragma once
// TFwizAdd, the contact report editor ("Kontakt"): creates a contact of a representative with a
// client or opens one; a contact written by another user, or dated before 2000, is view only.
#include "core/forms/EntryDialog.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;

namespace trovela {

class TLinkLabel;

class TFwizAdd : public TEntryDialog {
    Q_OBJECT
    Q_PROPERTY(QString OpenMode MEMBER OpenMode)
    Q_PROPERTY(QString ContactID MEMBER ContactID)
    Q_PROPERTY(QString ClientID MEMBER ClientID)
    Q_PROPERTY(QString PlanID MEMBER PlanID)
    Q_PROPERTY(QString PlannedGoal MEMBER PlannedGoal)
    Q_PROPERTY(QString PlannedDate MEMBER PlannedDate)
    Q_PROPERTY(int ContactKindIndex MEMBER ContactKindIndex)
  public:
    explicit TFwizAdd(QWidget* parent = nullptr);

    // "N" starts a new contact and "V" blocks saving; other values open the stored contact for
    // change.
    QString OpenMode = "E";
    QString ContactID, ClientID, PlanID, PlannedGoal, PlannedDate;
    int ContactKindIndex = 0;

    QDateEdit* DTPdw = nullptr;
    QComboBox* CBco = nullptr;
    QLineEdit* Ealias = nullptr;
    QPushButton* Bwk = nullptr;
    QLineEdit* En = nullptr;
    QLineEdit* Ekp = nullptr;
    QLineEdit* Em = nullptr;
    QLineEdit* Eu = nullptr;
    QListWidget* CLBos = nullptr;
    TLinkLabel* HLos = nullptr;
    QPushButton* BosDod = nullptr;
    QComboBox* CBtg = nullptr;
    TLinkLabel* HLkur = nullptr;
    QPlainTextEdit* Mcel = nullptr;
    QPlainTextEdit* Mo = nullptr;
    QPlainTextEdit* M1 = nullptr;
    QCheckBox* CBnw = nullptr;
    QDateEdit* DTPnw = nullptr;
    QListWidget* CLBa = nullptr;
    QListWidget* CLB2 = nullptr;
    QListWidget* CLB3 = nullptr;
    QListWidget* CLB3w = nullptr;
    QCheckBox* CBww = nullptr;
    QComboBox* CBceg = nullptr;

    Q_INVOKABLE void ClearFields();
    void LoadContact();
    void LoadClient();
    void LoadPersons();
    bool CheckRequired();
    void ListProducts(const QString& producer);
    void SyncProducerTicks();
    void BzapClick() override;
    void BwkClick();
    void BosDodClick();
    void done(int result) override;

  protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void ProductTicked(QListWidgetItem* item);
    void ProducerTicked(QListWidgetItem* item);
    // Names of the chosen products of every producer, also of those not listed in CLB3 at the
    // moment.
    QStringList chosen_;
    // The alias last loaded or searched for; a different text in Ealias starts a new search.
    QString lastAlias_;
    // Set while code changes ticks, so that the itemChanged handlers stay quiet. It is no counter:
    // a method that sets it must not call another that does, or the inner one clears it too early.
    bool syncing_ = false;
};

}  // namespace trovela
