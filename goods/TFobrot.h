#pragma once
// "Stany i Obroty wg FIFO": the FIFO turnover of the selected goods item (SGd) and of every
// listed item, in detail (SGw) and as a summary (SGws). With "Koryguj koszt dok. sprzedaży"
// ticked every computation writes the FIFO cost into the issue lines it matched.
#include "goods/StockViewForm.h"

class QLabel;

namespace trovela {

class TFobrot : public TStockViewForm {
    Q_OBJECT

public:
    explicit TFobrot(QWidget* parent = nullptr);

    Q_INVOKABLE void AnalyseSelectedItem();
    Q_INVOKABLE void AnalyseAllItems();
    void AdvPanel1AnchorClick(const QString& anchor);

    QTableWidget* SGd = nullptr;
    QTableWidget* SGw = nullptr;
    QTableWidget* SGws = nullptr;
    QCheckBox* CBkorWZ = nullptr;
    QLabel* AdvPanel1 = nullptr;
    QPushButton* Bodsw = nullptr;
    QPushButton* BallXLS = nullptr;
    QPushButton* Bods = nullptr;
    QPushButton* BallsXLS = nullptr;

protected:
    void ShowCurrentItem() override { AnalyseSelectedItem(); }
};

}  // namespace trovela
