#pragma once
// Sales by day: one row per issue date with the number of documents and their net and gross
// values, a totals row, the export and the daily sales printout.
#include <functional>

#include "registers/analyses/AnalysisKit.h"
#include "registers/analyses/SalesAnalyses.h"

class QCheckBox;

namespace trovela {

// The daily sales printouts of the preview (rows and summary as tagged texts, show flag 1: the
// preview); the printing folder's by default, an empty one shows the notice of a missing printout.
struct TDailySalesPrinting {
    std::function<void(const QStringList&, const QString&, int)> byDay, byItem;
};
TDailySalesPrinting& DailySalesPrinting();

// The tagged rows and summary of the printouts from the grids' texts (the totals row left out).
QStringList DailySalesPrintRows(const TAnalysisGrid& grid);
QString DailySalesPrintSummary(const TAnalysisGrid& grid, const QDate& from, const QDate& to);
QStringList DailyItemsPrintRows(const TAnalysisGrid& grid);
QString DailyItemsPrintSummary(const TAnalysisGrid& grid, const QDate& from);

class TFAnSpDz : public TAnalysisWindow {
    Q_OBJECT
  public:
    explicit TFAnSpDz(QWidget* parent = nullptr);

    QComboBox* CBrej = nullptr;
    QDateEdit *DTod = nullptr, *DTdo = nullptr;
    QCheckBox* CBff = nullptr;
    QPushButton* Bpok = nullptr;
    TAnalysisGrid Result;

    void BpokClick();
    void PrintPreview();
    void OperationClick(const QString& code) override;

  protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace trovela
