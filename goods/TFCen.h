#pragma once
// "Cenniki": the client price lists, filtered by client, with the operations new list (F5),
// change of the header, delete, show (the editor TFcennik) and print; and the header dialog
// TFCenAdd "Nowy cennik".
#include <QDialog>
#include <QList>

#include "goods/PriceLists.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace trovela {

class TFCen : public QDialog {
    Q_OBJECT

public:
    explicit TFCen(QWidget* parent = nullptr);

    Q_INVOKABLE void LoadPriceLists();
    void APoperacjeAnchorClick(const QString& anchor);
    QString CurrentId() const;

    QTableWidget* DBG = nullptr;
    QPlainTextEdit* Mo = nullptr;
    QComboBox* Ewalias = nullptr;
    QPushButton* Bflt = nullptr;
    QLabel* APoperacje = nullptr;
    QPushButton* Bkon = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QList<PriceListHeader> lists_;
};

class TFCenAdd : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString OpenMode MEMBER OpenMode)
    Q_PROPERTY(QString PriceListID MEMBER PriceListID)

public:
    explicit TFCenAdd(QWidget* parent = nullptr);
    QString OpenMode;
    QString PriceListID;

    Q_INVOKABLE void BzapClick();

    QComboBox* Ealias = nullptr;
    QPushButton* Bnew = nullptr;
    QComboBox* CBNB = nullptr;
    QLineEdit* En = nullptr;
    QPlainTextEdit* Mopis = nullptr;
    QComboBox* CBidx = nullptr;
    QPushButton* Bzap = nullptr;
    QPushButton* Bkon = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

// The client aliases offered by the client edits, in order.
QStringList ClientAliases();

}  // namespace trovela
