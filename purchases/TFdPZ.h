#pragma once
// TFdPZ "Dokumenty PZ": the goods receipts of a period with their lines; new, change, delete,
// detach from a purchase invoice and print.
#include "core/forms/ListWindow.h"
#include "purchases/GoodsReceipt.h"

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
    QLineEdit* Eszd = nullptr;  // the date order's edit, read only
    QLineEdit* Eszk = nullptr;
    QLineEdit* Eszu = nullptr;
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
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowCurrent();
    TReceiptFilter Filter() const;
    // The search of a typed edit: the cursor on the first row of the list whose column begins
    // with the text, the other search edits emptied.
    void SearchTyped(QLineEdit* edit, const QString& field);
    int FirstMatch(const QString& field, const QString& text);
    // A click on a search edit: the edits emptied, the list in the edit's order.
    void ChooseOrder(int order);
    bool clearing_ = false;
};

}  // namespace trovela
