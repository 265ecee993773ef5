#pragma once
// "Cennik": the lines of one client price list with their three prices: goods added from the
// goods picker, one line's prices set against the card, a percent or amount discount on every
// line, back to the card prices, recalculation by an exchange rate, the list's currency, the
// shown and printed columns, print and export. Every change is written at once.
#include <QDialog>
#include <QList>

#include "goods/PriceLists.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace trovela {

class TFcennik : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString PriceListID MEMBER PriceListID)
    Q_PROPERTY(QString ListOptions MEMBER ListOptions)

public:
    explicit TFcennik(QWidget* parent = nullptr);

    QString PriceListID;
    QString ListOptions;
    QString PriceBasis = "N";

    // Fills the opener's fields from the header.
    void Open(const PriceListHeader& h);
    Q_INVOKABLE void LoadLines();
    void PanelOpAnchorClick(const QString& anchor);
    void LineAnchorClick(const QString& lineId, const QString& anchor);
    void OpenPricePanel(int row);
    void BzceClick();
    void BprzelWClick();
    void BcenkClick();
    void BprzelKursClick();
    void B1xkursClick();
    void BwalClick();
    void CBNBClick();
    void SaveListOptions();
    QString OptionsText() const;
    void ApplyListOptions();
    QStringList LineIds() const;
    const QList<PriceListLine>& Lines() const { return lines_; }

    QLabel* STal = nullptr;
    QLabel* STna = nullptr;
    QLabel* STm = nullptr;
    QPushButton* Bkon = nullptr;
    QLineEdit* Esz = nullptr;
    QComboBox* CBidx = nullptr;
    QComboBox* CBNB = nullptr;
    QRadioButton* Rp = nullptr;
    QRadioButton* Rk = nullptr;
    QLineEdit* Enp = nullptr;
    QLineEdit* Enc = nullptr;
    QPushButton* BprzelW = nullptr;
    QPushButton* Bcenk = nullptr;
    QLabel* PanelOp = nullptr;
    QListWidget* LBox = nullptr;
    QLineEdit* Ekur = nullptr;
    QPushButton* B1xkurs = nullptr;
    QPushButton* BprzelKurs = nullptr;
    QComboBox* CBwal = nullptr;
    QPushButton* Bwal = nullptr;
    QTableWidget* SG = nullptr;

    QFrame* PanC = nullptr;
    QLabel* STkod = nullptr;
    QLabel* Lnt = nullptr;
    QLabel* Lcz = nullptr;
    QLabel* Lce[3] = {};
    QLineEdit* Era[3] = {};
    QLineEdit* Ece[3] = {};
    QPushButton* Bzce = nullptr;
    QLabel* Lz = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ShowColumns();
    QList<PriceListLine> lines_;
    int panelRow_ = -1;
    CardPrices panelCard_;
    bool loading_ = false;
};

}  // namespace trovela
