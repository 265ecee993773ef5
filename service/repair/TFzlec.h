#pragma once
// The register of service orders ("Zlecenia serwisowe"): the orders by status page with a search
// by number, outside order, subject or client, the technician and seller filters, the client,
// details and lines of the current order, and the operations: new, change, delete, the three
// printouts, the status, the spreadsheet export and a VAT invoice, bill or receipt made from the
// order.
#include "core/forms/ListWindow.h"
#include "service/repair/ServiceOrder.h"

class QComboBox;
class QLabel;
class QMenu;
class QTabBar;

namespace trovela {

class TLinkTable;

class TFzlec : public TListWindow {
    Q_OBJECT
  public:
    explicit TFzlec(QWidget* parent = nullptr);

    QTabBar *PageO = nullptr, *PageSz = nullptr;
    QComboBox *CBse = nullptr, *CBsp = nullptr, *PL = nullptr;
    QLabel *Lprzed = nullptr, *HLB = nullptr, *HLU = nullptr;
    TLinkTable* SGo = nullptr;
    QMenu* pmStat = nullptr;

    TServiceListFilter Filter() const;
    void NewOrder();
    void EditOrder();
    void DeleteOrder();
    void ChangeStatus(const QString& status);
    void IssueDocument(const QString& kind);
    void ShowCurrent();
    void FillSellers();
    // The client box and the details box of a row, as HTML with every value escaped.
    static QString ClientBoxHtml(const TSqlRow& r);
    static QString DetailsHtml(const TSqlRow& r);

  protected:
    void LoadList() override;
    void FormShow() override;
    void OperationClick(const QString& code) override;
    void DefaultAction(const QString&) override { EditOrder(); }
    void AddClick() override { NewOrder(); }
};

}  // namespace trovela
