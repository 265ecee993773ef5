#pragma once
// The goods ranking: the best N goods or services of a period by value or quantity, grouped by
// code or name, valued at net or gross prices, with a totals row and a bar chart.
#include "registers/analyses/AnalysisKit.h"
#include "registers/analyses/SalesAnalyses.h"

class QRadioButton;
class QSpinBox;

namespace trovela {

class TFRankSp : public TAnalysisWindow {
    Q_OBJECT
  public:
    explicit TFRankSp(QWidget* parent = nullptr);

    QSpinBox* Eil = nullptr;
    QComboBox *CBo = nullptr, *CBidx = nullptr;
    QDateEdit *DTod = nullptr, *DTdo = nullptr;
    QRadioButton *Rn = nullptr, *Rk = nullptr, *Rcn = nullptr, *Rcb = nullptr;
    QPushButton* Bpok = nullptr;
    QLabel* Lkurs = nullptr;
    QChartView* Chart = nullptr;
    TGoodsRanking Result;

    TGoodsRankingOptions Options() const;
    void BpokClick();
    void CBoClick(bool refresh);
    void FillChart();
    void SGClickCell(int row, int column);
    void OperationClick(const QString& code) override;

  protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace trovela
