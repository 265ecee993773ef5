#pragma once
// TFfakturyN "Sprzedaż": the second, simpler list of the issued sales documents: the register's
// filters without the goods filter, a client column of the user's choice, the sums in the home
// currency and a smaller set of operations.
#include "sales/lists/TFfaktury.h"

class QFrame;

namespace trovela {

class TFfakturyN : public TFfaktury {
    Q_OBJECT
public:
    explicit TFfakturyN(QWidget* parent = nullptr);

    QComboBox* CBklv = nullptr;  // the client column: alias, NIP, full name, town, post code
    QPushButton* Bope = nullptr;
    QFrame* PanS = nullptr;
    QLabel *STi = nullptr, *STn = nullptr, *STb = nullptr, *STin = nullptr, *STbn = nullptr,
           *STip = nullptr, *STbp = nullptr, *STV = nullptr;

    TSalesFilter Filter() const override;
    void ApplyPeriod(int index) override;
    // "Sumuj sprzedaż": the sums panel.
    void SumSales() override;
    // "F5 - Nowa faktura": the kind chooser TFWFakt.
    void NewDocumentN();
    // "Wpłata": the quick payment of the document (TFakZap): only its paid amount and date.
    void QuickPayment();

protected:
    void AddClick() override { NewDocumentN(); }
    void OperationClick(const QString& code) override;
    void DefaultAction(const QString& id) override;
};

QStringList SalesListPeriodItems();

}  // namespace trovela
