#pragma once
// "Stan na Dzień": the stock of every goods item at the end of a chosen day, computed on request
// ("Wylicz") into a dated snapshot of `towarydz`, shown, filtered by quantity, searched and
// exported.
#include <QDialog>
#include <QList>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableView;

namespace trovela {

class TFStanDz : public QDialog {
    Q_OBJECT

public:
    explicit TFStanDz(QWidget* parent = nullptr);

    Q_INVOKABLE void ComputeStockAtDate();
    // Shows the snapshot of the day chosen in CBda with the "Pokaż" filter.
    Q_INVOKABLE void ShowSnapshot();
    void FillDays();
    void OperationsAnchorClick(const QString& anchor);
    void BkaVClick();
    void EszChange();

    QDateEdit* DT = nullptr;
    QCheckBox* CBtow = nullptr;
    QLabel* Operacje = nullptr;
    QLabel* Sn = nullptr;
    QComboBox* CBda = nullptr;
    QStringList days;  // CBda2: the days of CBda as "yyyyMMdd"
    QCheckBox* CBzer = nullptr;
    QComboBox* CBwm = nullptr;
    QSpinBox* Ewm = nullptr;
    QPushButton* Bflt = nullptr;
    QPushButton* BkaV = nullptr;
    QLineEdit* Esz = nullptr;
    QComboBox* CBidx = nullptr;
    QCheckBox* CBpocz = nullptr;
    QTableView* DBG = nullptr;
    class TTextRowsModel* DBGModel = nullptr;
    // The shown snapshot's rows: code, name, warehouse and the three display texts.
    QList<QStringList> Rows;
    QProgressBar* PBar = nullptr;
    QPushButton* Bkon = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace trovela
