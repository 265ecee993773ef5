#pragma once
// "Zmiana Cen": the goods cards with their purchase price and four sale price levels, filtered by
// group, producer, warehouse and kind; the ticked levels of every listed card recalculated from
// the purchase price by a markup, a margin or an amount ("Przelicz pozycje"), and the four prices
// of one card set by hand in the item price panel PanC.
#include <QDialog>
#include <QList>

#include "goods/BulkPriceChange.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;

namespace trovela {

class TFcenniktow : public QDialog {
    Q_OBJECT

public:
    explicit TFcenniktow(QWidget* parent = nullptr);

    // One listed card as the grid shows it.
    struct Card {
        QString id, kod, nazw, gr;
        double cz = 0, vat = 0, cn[4] = {}, cb[4] = {};
    };

    Q_INVOKABLE void LoadGoodsList();
    Q_INVOKABLE void BprzelWClick();
    Q_INVOKABLE void BcenaClick();
    void PanelOpAnchorClick(const QString& anchor);
    void EszChange();
    bool Gross() const;
    const QList<Card>& Cards() const { return cards_; }

    // Price panel: per level the percent kind changed, the percent typed, the save.
    void PercentKindChanged(int level);
    void PercentTyped(int level);
    void SaveLevel(int level);
    void BzpanClick();

    QLabel* Ltk = nullptr;
    QPushButton* Bkon = nullptr;
    QLabel* PanelOp = nullptr;
    QCheckBox* CB[4] = {};
    QComboBox* CBgr = nullptr;
    QComboBox* CBpr = nullptr;
    QComboBox* CBm = nullptr;
    QComboBox* CBrodz = nullptr;
    QCheckBox* CBpok = nullptr;
    QComboBox* CBNM = nullptr;
    QRadioButton* Rna = nullptr;
    QRadioButton* Rma = nullptr;
    QRadioButton* Rkw = nullptr;
    QLineEdit* Enap = nullptr;
    QLineEdit* Emap = nullptr;
    QLineEdit* Ekw = nullptr;
    QPushButton* BprzelW = nullptr;
    QLineEdit* Esz = nullptr;
    QComboBox* CBidx = nullptr;
    QComboBox* CBNB = nullptr;
    QTableView* DBG = nullptr;
    class TTextRowsModel* DBGModel = nullptr;

    QFrame* PanC = nullptr;
    QLabel* STkod = nullptr;
    QLabel* Lnt = nullptr;
    QLabel* STcz = nullptr;
    QLabel* Lnb = nullptr;
    QLabel* Lc[4] = {};
    QComboBox* CBn[4] = {};
    QLineEdit* En[4] = {};
    QLineEdit* Ece[4] = {};
    QLabel* Lce[4] = {};
    QPushButton* Bzce[4] = {};
    QPushButton* Bzpan = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString CellText(int row, int column) const;
    QColor CellColour(int row, int column) const;
    void ColourRule();
    QList<Card> cards_;
    int panelRow_ = -1;
    bool loading_ = false;
};

}  // namespace trovela
