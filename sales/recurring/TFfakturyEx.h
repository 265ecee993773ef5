#pragma once
// TFfakturyEx "Faktury Exportowe": the export invoices (EXP and EXU) with their value in PLN.
#include "sales/recurring/DocListWindow.h"

class QCheckBox;
class QDateEdit;

namespace trovela {

class TFfakturyEx : public TDocListWindow {
    Q_OBJECT
public:
    explicit TFfakturyEx(QWidget* parent = nullptr);

    void DeleteCurrent();

protected:
    void LoadList() override;
    void OperationClick(const QString& code) override;
};

}  // namespace trovela
