#pragma once
// "Stany i Obroty": the stock and turnover of goods up to a date, valued by a running weighted
// average purchase price, for the selected item (SGd), all listed items line by line (SGw) and
// as a summary (SGws). With "Koryguj cenę dokumentów rozchodowych i Kartoteki Magazynowej"
// ticked, the single-item view writes the average into the issue lines and the card.
#include "goods/StockViewForm.h"

namespace trovela {

class TFobrotCW : public TStockViewForm {
    Q_OBJECT

public:
    explicit TFobrotCW(QWidget* parent = nullptr);

    Q_INVOKABLE void ShowItemTurnover();
    Q_INVOKABLE void ShowAllTurnover();
    void CBnozClick();

    QTableWidget* SGd = nullptr;
    QTableWidget* SGw = nullptr;
    QTableWidget* SGws = nullptr;
    QCheckBox* CBkorWZ = nullptr;
    QCheckBox* CBnoz = nullptr;
    QPushButton* BexPoz = nullptr;
    QPushButton* Bodsw = nullptr;
    QPushButton* BallXLS = nullptr;
    QPushButton* AdvGlassButton2 = nullptr;
    QPushButton* BallsXLS = nullptr;

protected:
    void ShowCurrentItem() override { ShowItemTurnover(); }

private:
    // Writes the opening row and one row per line of the replay from `row` on; answers the next
    // free row.
    int WriteReplayRows(QTableWidget* grid, int row, const StockCard& card, const AverageReplay& r);
};

}  // namespace trovela
