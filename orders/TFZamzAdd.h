#pragma once
// TFZamzAdd: the editor of an order to a supplier ("ZAZ") or a request for quotation ("ZO").
// The header, the lines kept in memory until the save writes them with the header in one
// transaction, the goods cards beside them with the reorder analysis, and the order assembled
// from chosen offers or customer orders (mode "ZAMS").
#include <QDialog>
#include <QList>

#include "orders/SupplierOrderRecord.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTableView;
class QTableWidget;

namespace trovela {

class TSqlRowModel;

class TFZamzAdd : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString OpenMode MEMBER OpenMode)
    Q_PROPERTY(QString OrderKind MEMBER OrderKind)
    Q_PROPERTY(QString OrderId MEMBER OrderId)
    Q_PROPERTY(QString SourceIDList MEMBER SourceIDList)
    Q_PROPERTY(bool Saved MEMBER Saved)
public:
    explicit TFZamzAdd(QWidget* parent = nullptr);

    QString OpenMode = "N", OrderKind = "ZAZ", OrderId, SourceIDList;
    bool Saved = false;

    QLabel* Lab1 = nullptr;
    QComboBox* CBrej = nullptr;
    QLineEdit* Enr = nullptr;
    QLabel* LNrR = nullptr;
    QDateEdit* DTwy = nullptr;
    QDateEdit* DTpl = nullptr;
    QLineEdit* Ealias = nullptr;
    QLineEdit* Email = nullptr;
    QComboBox* CBfp = nullptr;
    QLineEdit* Edni = nullptr;
    QComboBox* CBos = nullptr;
    QComboBox* CBwal = nullptr;
    QLineEdit* Ekurs = nullptr;
    QComboBox* CBnb = nullptr;
    QCheckBox* CBbc = nullptr;
    QComboBox* CBjez = nullptr;
    QLineEdit* EdoZam = nullptr;
    QPlainTextEdit* Madr = nullptr;
    QPlainTextEdit* Mnotk = nullptr;
    QTableWidget* SGl = nullptr;
    QLabel* Lsum = nullptr;
    QLineEdit* Ekod = nullptr;
    QLineEdit* Enazw = nullptr;
    QLineEdit* Eil = nullptr;
    QLineEdit* Ecena = nullptr;
    QLineEdit* Evat = nullptr;
    QPushButton* Bdod = nullptr;
    QPushButton* Busu = nullptr;
    QLineEdit* Eszt = nullptr;
    QTableView* DBGt = nullptr;
    TSqlRowModel* Goods = nullptr;
    QSpinBox* Eob = nullptr;
    QPushButton* Banal = nullptr;
    QCheckBox* CBnisk = nullptr;
    QPushButton* BzapZ = nullptr;
    QPushButton* Bdru = nullptr;
    QPushButton* Bkon = nullptr;

    QList<TSupplierOrderLine> Lines;

    // Opens the editor for OpenMode: a new order, the stored one (OrderId), or one assembled from
    // the offers / orders of SourceIDList.
    void NewOrder();
    void FillGrid();
    void FilterGoods();
    void AddLine();
    void DeleteLine();
    void PickGoods(int row);
    void AnalyseSales();
    // final: the button's save (supplier needed, sources marked, editor closed).
    bool Save(bool final);
    QString GoodsSoldCell(double obr, double stan) const;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void reject() override;

private:
    TSupplierOrderHeader header_;
    void ProposeNumber();
    int proposed_ = 0;
    QStringList sources_;
    bool dirty_ = false;
};

}  // namespace trovela
