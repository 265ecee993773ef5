#pragma once
// The list of the firm's consignment contracts with their state, consignor, value and day counts,
// the consignor and the goods of the current one; new and changed contracts, the agreement's
// printout and stored text, and the state changes, copied to the goods and recorded.
#include "core/forms/ListWindow.h"
#include "warehouse/Consignment.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;

namespace trovela {

class TLinkTable;

class TFumkom : public TListWindow {
    Q_OBJECT
  public:
    explicit TFumkom(QWidget* parent = nullptr);

    int SortKind = 1;
    QString LocateContractID;
    Q_PROPERTY(QString LocateContractID MEMBER LocateContractID)

    QLineEdit *Eszk = nullptr, *Ekod = nullptr;
    QComboBox *CBstan = nullptr, *CBkl = nullptr;
    QCheckBox *CBu = nullptr, *CBp = nullptr;
    QLabel* HLB = nullptr;
    TLinkTable* SG = nullptr;
    QMenu* pmStat = nullptr;

    void NewContract();
    void EditContract();
    void PrintContract();
    void EditContractText();
    // Asks, then changes the current contract's state ("1", "3", "4", "5").
    void ChangeStatus(const QString& status);
    void ShowCurrent();

  protected:
    void LoadList() override;
    void FormShow() override;
    void OperationClick(const QString& code) override;
    void ActionClick(const QString& code, const QString& id) override;
    void DefaultAction(const QString& id) override { EditContract(); }
    void AddClick() override { NewContract(); }
};

}  // namespace trovela
