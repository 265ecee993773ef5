#pragma once
// The monthly sales analysis: gross, net, cost and profit per month over a range of months of a
// year, for all clients, one client or one group, with a chart and a formatted worksheet.
#include "registers/analyses/AnalysisKit.h"
#include "registers/analyses/SalesAnalyses.h"

class QRadioButton;

namespace trovela {

class TFAnaliSP : public TAnalysisWindow {
    Q_OBJECT
  public:
    explicit TFAnaliSP(QWidget* parent = nullptr);

    QComboBox *CBMod = nullptr, *CBMdo = nullptr, *CBrok = nullptr, *CBal = nullptr,
              *CBgr = nullptr;
    QRadioButton *R1 = nullptr, *R2 = nullptr;
    QPushButton *SBpok = nullptr, *SBDru = nullptr;
    QChartView* Chart1 = nullptr;
    TMonthlySales Result;

    int Year() const;
    void SBpokClick();
    void FillChart();
    bool ExportToExcel();
    void OperationClick(const QString& code) override;

  protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace trovela
