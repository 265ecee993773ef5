#pragma once
// The goods weight analysis (recycling): the quantities of a period's lines per code or name with
// their net and gross weights from the goods cards, a totals row and the export.
#include "registers/analyses/AnalysisKit.h"
#include "registers/analyses/SalesAnalyses.h"

namespace trovela {

class TFAnalKGO : public TAnalysisWindow {
    Q_OBJECT
  public:
    explicit TFAnalKGO(QWidget* parent = nullptr);

    QComboBox* CBwg = nullptr;
    QDateEdit *DTod = nullptr, *DTdo = nullptr;
    QPushButton* Bpok = nullptr;
    TAnalysisGrid Result;

    void BpokClick();
    void OperationClick(const QString& code) override;

  protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace trovela
