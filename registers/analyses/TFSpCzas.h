#pragma once
// The sales structure over time: a year's issued lines as a calendar of day totals of the chosen
// measure, with month totals, the year total, threshold colours, a chart by month or day and the
// lines of one day.
#include "registers/analyses/AnalysisKit.h"
#include "registers/analyses/SalesAnalyses.h"

class QCheckBox;
class QLineEdit;
class QTabBar;
class QTabWidget;

namespace trovela {

class TFSpCzas : public TAnalysisWindow {
    Q_OBJECT
  public:
    explicit TFSpCzas(QWidget* parent = nullptr);

    QDateEdit* DTr = nullptr;
    QLineEdit *Ekod = nullptr, *Enaz = nullptr, *EAlias = nullptr, *Emin = nullptr,
              *Emax = nullptr;
    QPushButton *BszT = nullptr, *BszK = nullptr, *Bflt = nullptr;
    QComboBox *CBgt = nullptr, *CBm = nullptr, *CBgk = nullptr, *CBuz = nullptr,
              *CBNB = nullptr, *CBwyk = nullptr;
    QCheckBox *CBbuf = nullptr, *CBmin = nullptr, *CBmax = nullptr;
    QTabBar* Page = nullptr;
    QTabWidget* PageO = nullptr;
    QLabel* SB = nullptr;
    QChartView* Ch = nullptr;
    TAnalysisTable* SGd = nullptr;
    QTimer* T1 = nullptr;
    TYearCells Cells;

    TSalesYearFilter Filter() const;
    void BfltClick();
    void LoadYear();
    void FillChart();
    void PaintThresholds();
    void ShowDay();

  protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace trovela
