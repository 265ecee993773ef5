#pragma once
// TFdPZAdd "PZ": the editor of one goods receipt. Lines are written at once with their stock (the
// quick-add panel "Dopisz do PZ", removal); the header is written with the first line and by the
// save; leaving the editor keeps what was written.
#include <QDialog>

#include "core/forms/SqlRowModel.h"
#include "purchases/GoodsReceipt.h"

class QCheckBox;
class QComboBox;
class QTreeWidget;
class QTableView;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;

namespace trovela {

class TSqlRowModel;

class TFdPZAdd : public QDialog {
    Q_OBJECT
public:
    explicit TFdPZAdd(QWidget* parent = nullptr);

    QString OpenMode = "N", DocID;
    Q_PROPERTY(QString OpenMode MEMBER OpenMode)
    Q_PROPERTY(QString DocID MEMBER DocID)
    QString SupplierID, LoadedNumber, LoadedDate, DocYear, DocMonth;

    QComboBox* CBr = nullptr;
    QSpinBox* Enr = nullptr;
    QDateEdit* DTwy = nullptr;
    QLabel* STnrr = nullptr;
    QLineEdit* Ealias = nullptr;
    QLineEdit* ENIP = nullptr;
    QPlainTextEdit* Mnazw = nullptr;
    QLineEdit* Efa = nullptr;
    QLineEdit* Eza = nullptr;
    QComboBox* CBNB = nullptr;
    QComboBox* CBwal = nullptr;
    QLineEdit* Ekur = nullptr;
    QRadioButton* Rkik = nullptr;
    QRadioButton* Rkiu = nullptr;
    QRadioButton* Rkii = nullptr;
    QPlainTextEdit* M1 = nullptr;
    QWidget* PanSS = nullptr;
    // The goods catalogue panel (F7): search by code, name or catalogue number, double click or
    // Enter adds the goods through the line editor.
    QWidget* PanKa = nullptr;
    QLineEdit *Esz = nullptr, *Eszn = nullptr, *Eszu = nullptr;
    QCheckBox* CB0 = nullptr;
    // The catalogue's filters: kind, group (also by the group tree), producer, warehouse.
    QComboBox* CBro = nullptr;
    QComboBox* CBgr = nullptr;
    QComboBox* CBpr = nullptr;
    QComboBox* CBm = nullptr;
    QCheckBox* CBgrd = nullptr;
    QTreeWidget* TVg = nullptr;
    QTableView* DBGk = nullptr;
    TSqlRowModel* Goods = nullptr;
    int GoodsListOrder = 1;  // 1 code, 2 name, 3 catalogue number
    void ToggleCatalogue();
    void RefreshGoodsList();
    // The catalogue's SELECT in parts (its order by GoodsListOrder), for the list and its locate.
    TOrderedList GoodsList() const;
    // Moves to the first row whose code (or, in the catalogue-number order, number) begins with
    // the typed text.
    void LocateGoods();
    void AddLineFromCatalogue();
    // The catalogue's price of a goods row: its purchase price on the receipt's basis, in the
    // receipt's currency.
    QString GoodsPriceText(const TSqlRow& row) const;
    void ShowCatalogueCard();
    QLineEdit* Ekod = nullptr;
    QLineEdit* Enaz = nullptr;
    QLineEdit* Eil = nullptr;
    QComboBox* CBJM = nullptr;
    QLineEdit* Ec = nullptr;
    QComboBox* CBsv = nullptr;
    QTableWidget* SG = nullptr;
    QLabel* STPZ = nullptr;
    QLabel* STb = nullptr;
    QPushButton* Bzap = nullptr;

    void NewDocument();
    void LoadDocument();
    void ProposeNumber();
    void LoadLines();
    // The save (F12): false when refused or failed (the editor stays open).
    bool Save(bool closing);
    void QuickAdd();
    void RemoveSelectedLine();
    // The line editor: a new line by hand (F6) or the selected line changed ("Zmień"); the
    // receipt is saved afterwards, without closing.
    void OpenLineEditor(bool change, const QString& presetCode = {}, const QString& presetWarehouse = {});

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    TReceiptHeader FromScreen() const;
    // The units the rate is quoted for (`przel`, 100 for HUF): those of the receipt opened while
    // its currency stays, else the currency's "za ile".
    int RateUnitsValue() const;
    QString rateUnitsCurrency_;
    int rateUnitsKept_ = 1;
    void LookupSupplier();
    void ShowSupplier(const QString& id);
    bool shown_ = false;
};

}  // namespace trovela
