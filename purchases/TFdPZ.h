#pragma once
// TFdPZ "Dokumenty PZ": the goods receipts of a period with their lines; new, change, delete,
// detach from a purchase invoice and print.
#include "core/forms/ListWindow.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QTableView;

namespace trovela {

class TFdPZ : public TListWindow {
    Q_OBJECT
public:
    explicit TFdPZ(QWidget* parent = nullptr);

    QDateEdit* DTod = nullptr;
    QDateEdit* DTdo = nullptr;
    QComboBox* CBs = nullptr;
    QComboBox* CBkl = nullptr;
    QLineEdit* Eszk = nullptr;
    QPlainTextEdit* Mnot = nullptr;
    QTableView* DBGs = nullptr;
    TSqlRowModel* Lines = nullptr;
    int ListOrder = 1;

    void NewReceipt();
    void EditReceipt();
    void DeleteReceipt();
    void DetachFromInvoice();
    void PrintReceipt();

protected:
    void LoadList() override;
    void OperationClick(const QString& code) override;
    void DefaultAction(const QString& id) override { EditReceipt(); }
    void AddClick() override { NewReceipt(); }

private:
    void ShowCurrent();
};

}  // namespace trovela
