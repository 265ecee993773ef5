#pragma once
// TFfakturyMar "Faktury VAT Marża": the margin and export invoices of a period with their purchase
// costs. The cost entries (`ewid` rows of the invoice) and the invoice's total of them (KoszVM)
// change together, in one transaction.
#include "core/forms/ListWindow.h"

class QDateEdit;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QTableWidget;

namespace trovela {

struct TMarginCostResult {
    bool ok = false;
    QString error;
};
// A new cost entry (ide empty) or the change of one; the invoice's KoszVM moves by the new amount
// less the old one, as stored. A vanished entry changes nothing and answers "Nie znaleziono
// pozycji". Tag chooses the connection (2 the second one).
TMarginCostResult SaveMarginCost(const QString& invoiceId, const QString& ide, const QString& opis,
                                 const QString& fakt, const QString& date, double amount,
                                 int tag = 0);
// The entry goes (kept as cancelled once exchanged) and its amount comes off KoszVM, once: an
// entry already gone answers "Nie znaleziono pozycji".
TMarginCostResult DeleteMarginCost(const QString& ide, int tag = 0);

class TFfakturyMar : public TListWindow {
    Q_OBJECT
public:
    explicit TFfakturyMar(QWidget* parent = nullptr);

    QComboBox* CBidx = nullptr;
    QDateEdit *DTod = nullptr, *DTDo = nullptr;
    QPushButton *Bflt = nullptr, *Bope = nullptr;
    QTableWidget* SG = nullptr;  // the invoice's cost entries
    QLabel* HLB = nullptr;       // the client
    // "Rozliczenie faktury ".
    QFrame* PanR = nullptr;
    QLabel* Lfa = nullptr;
    QLineEdit *Ek = nullptr, *Ef = nullptr;
    QDateEdit* DT = nullptr;
    QLineEdit* Ew = nullptr;  // a number field
    QPushButton *Bzap = nullptr, *HLzam = nullptr;

    Q_INVOKABLE void BuildFilter() { Refresh(); }
    Q_INVOKABLE bool LocateDocument(const QString& id) { return SelectId(id); }
    void AddCost();
    void ChangeCost(int costRow);
    void DeleteCost(int costRow);
    void BzapClick();
    void LoadCosts();

protected:
    void LoadList() override;
    void FormShow() override;
    void OperationClick(const QString& code) override;
    void DefaultAction(const QString& id) override;

private:
    QString mode_ = "N", costId_, costInvoice_;
};

}  // namespace trovela
