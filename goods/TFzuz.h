#pragma once
// "Zużycie składników na Wyrób Gotowy": the consumption of a finished product's components for
// a quantity, whether the stock covers it and its value at purchase prices; "Wprowadź na Stan"
// puts the product on stock and takes the components off (the shared assembly posting).
#include <QDialog>

#include "goods/ComponentConsumption.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace trovela {

class TFzuz : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString ProductId MEMBER ProductId)
    Q_PROPERTY(QString ProductCode MEMBER ProductCode)
    Q_PROPERTY(QString ProductName MEMBER ProductName)
    Q_PROPERTY(QString ProductWarehouse MEMBER ProductWarehouse)
    Q_PROPERTY(QString ProductUnit MEMBER ProductUnit)
    Q_PROPERTY(QString ProductVatSymbol MEMBER ProductVatSymbol)
    Q_PROPERTY(QString GoodsId MEMBER ProductId)
    Q_PROPERTY(QString GoodsCode MEMBER ProductCode)
    Q_PROPERTY(QString GoodsName MEMBER ProductName)
    Q_PROPERTY(QString Warehouse MEMBER ProductWarehouse)
    Q_PROPERTY(QString Unit MEMBER ProductUnit)
    Q_PROPERTY(QString VatLabel MEMBER ProductVatSymbol)

public:
    explicit TFzuz(QWidget* parent = nullptr);
    QString ProductId, ProductCode, ProductName, ProductWarehouse, ProductUnit, ProductVatSymbol;

    Q_INVOKABLE void Compute();
    Q_INVOKABLE void BwprClick();
    void BszClick();
    const Consumption& Last() const { return last_; }

    QLineEdit* Ekod = nullptr;
    QPushButton* Bsz = nullptr;
    QLabel* Mn = nullptr;
    QComboBox* CBm = nullptr;
    QLineEdit* Ei = nullptr;
    QLabel* STjm = nullptr;
    QLineEdit* Ecz_pw = nullptr;
    QLabel* Lcz_pw = nullptr;
    QComboBox* CBsv = nullptr;
    QPushButton* Bwpr = nullptr;
    QComboBox* CBmz = nullptr;
    QTableWidget* SG = nullptr;
    QComboBox* CBr_r = nullptr;
    QComboBox* CBr_p = nullptr;
    QDateEdit* DTwy = nullptr;
    QPushButton* Bex = nullptr;
    QPushButton* Bkon = nullptr;
    QPushButton* Bwyl = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Consumption last_;
};

}  // namespace trovela
