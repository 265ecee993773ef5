#pragma once
// The list of the firm's transport orders by state, with a search per page, the details of the
// current order and its operations: new, change, delete, the CMR note and the order printout,
// invoicing through the sales editor, the change of state, the hand-over to an outside carrier
// and a payment.
#include <QDate>
#include <QVariant>
#include <functional>

#include "core/forms/ListWindow.h"

class QLabel;
class QMenu;
class QTabBar;

namespace trovela {

class TFzlecT : public TListWindow {
    Q_OBJECT
  public:
    explicit TFzlecT(QWidget* parent = nullptr);

    QTabBar *TabC = nullptr, *PageSz = nullptr;
    QLabel *Lnad = nullptr, *Lodb = nullptr, *Llad = nullptr, *Ltr = nullptr, *Lzl = nullptr;
    TLinkLabel* PanZ = nullptr;  // "Zlecenie spedycji..."
    QMenu* pmStat = nullptr;
    // The day the payment colours count to: today, asked again at each use, so a list left open
    // past midnight colours to the new day.
    std::function<QDate()> Today = [] { return QDate::currentDate(); };

    void NewOrder();
    void EditOrder();
    void DeleteOrder();
    void PrintCmr();
    void PrintOrder();
    void InvoiceOrder();
    void IssueToCarrier();
    void RecordPayment();
    void ChangeStatus(const QString& status);
    void ShowDetails();
    void PanOAnchorClick(const QString& code);

  protected:
    void LoadList() override;
    void OperationClick(const QString& code) override { PanOAnchorClick(code); }
    void ActionClick(const QString& code, const QString& id) override;
    void DefaultAction(const QString& id) override { EditOrder(); }
    void AddClick() override { NewOrder(); }

  private:
    // The order's fields the boxes below the list were last shown from (none when empty).
    QVariantList detailsFrom_;
};

}  // namespace trovela
