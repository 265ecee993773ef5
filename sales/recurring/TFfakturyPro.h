#pragma once
// TFfakturyPro "Faktury Pro-Forma": the firm's pro-forma invoices; from here they are issued, changed,
// deleted, printed and turned into another sales document or into a reservation.
#include "sales/recurring/DocListWindow.h"

class QCheckBox;
class QDateEdit;

namespace trovela {

class TFfakturyPro : public TDocListWindow {
    Q_OBJECT
public:
    explicit TFfakturyPro(QWidget* parent = nullptr);

    QCheckBox* Cok = nullptr;  // "Zrealizowane"

    // The pro-forma made into another sales document through the editor.
    Q_INVOKABLE void ConvertToDocument(const QString& kind);
    // The pro-forma made into a reservation.
    Q_INVOKABLE void ConvertToReservation();
    void DeleteCurrent();

protected:
    void LoadList() override;
    void OperationClick(const QString& code) override;
};

}  // namespace trovela
