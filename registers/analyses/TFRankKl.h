#pragma once
// The customer ranking: the best N clients of a period by gross sales, with net sales, cost,
// profit, profitability and the amount due, a totals row and a bar chart.
#include "registers/analyses/AnalysisKit.h"
#include "registers/analyses/SalesAnalyses.h"

class QSpinBox;

namespace trovela {

class TFRankKl : public TAnalysisWindow {
    Q_OBJECT
  public:
    explicit TFRankKl(QWidget* parent = nullptr);

    QSpinBox* Eil = nullptr;
    QComboBox* CBo = nullptr;
    QDateEdit *DTod = nullptr, *DTdo = nullptr;
    QPushButton* Bpok = nullptr;
    QLabel* Lkurs = nullptr;  // documents without a rate, counted at 1
    QChartView* Chart = nullptr;
    TCustomerRanking Result;

    void BpokClick();
    void CBoClick(bool refresh);
    void FillChart();
    void ExportToExcel();
    void OperationClick(const QString& code) override;

  protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace trovela
