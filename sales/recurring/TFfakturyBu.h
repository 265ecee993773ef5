#pragma once
// TFfakturyBu "Rezerwacje": the sales reservations (`dok` of kind BUF), with the issue of a
// document from one and the date on which an invoice should be issued.
#include "sales/recurring/DocListWindow.h"

class QCheckBox;
class QDateEdit;

namespace trovela {

class TFfakturyBu : public TDocListWindow {
    Q_OBJECT
public:
    explicit TFfakturyBu(QWidget* parent = nullptr);

    QCheckBox* Cgo = nullptr;  // "W trakcie"
    QCheckBox* Cok = nullptr;  // "Zrealizowane"
    QDateEdit* DT = nullptr;   // the reminder date

    Q_INVOKABLE void IssueFromReservation();
    void DeleteCurrent();
    void SetIssueReminder();

protected:
    void LoadList() override;
    void OperationClick(const QString& code) override;
    void EditCurrent() override { EditRow(true); }
};

}  // namespace trovela
