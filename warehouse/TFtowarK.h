#pragma once
// The card file of consigned goods: every item a consignment contract brought in, with its
// contract, consignor, terms, price history and state; new contracts, the item's card, the stock
// sheet, the sale of an item and its price reduction start here.
#include "core/forms/ListWindow.h"
#include "warehouse/Consignment.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace trovela {

class TLinkTable;

class TFtowarK : public TListWindow {
    Q_OBJECT
    Q_PROPERTY(QString LocateItemID MEMBER LocateItemID)
  public:
    explicit TFtowarK(QWidget* parent = nullptr);

    int SortKind = 1;
    QString LocateItemID;
    TListQuery ListQuery;

    QLineEdit *Eszk = nullptr, *Eszu = nullptr, *Eszn = nullptr;
    QComboBox *CBstan = nullptr, *CBkl = nullptr, *CBg = nullptr;
    QCheckBox *CB0 = nullptr, *CBu = nullptr, *CBp = nullptr;
    QLabel *HLB = nullptr, *HLU = nullptr, *STroz = nullptr;
    TLinkTable* SGo = nullptr;

    void NewContract();
    void ShowItemCard();
    void PrintStockSheetOfList();
    void SellItem(const QString& kind);
    void ReduceItemPrice();
    void ShowCurrent();

  protected:
    void LoadList() override;
    void FormShow() override;
    void OperationClick(const QString& code) override;
    void ActionClick(const QString& code, const QString& id) override;
    void DefaultAction(const QString& id) override { ShowItemCard(); }
    void AddClick() override { NewContract(); }
};

}  // namespace trovela
