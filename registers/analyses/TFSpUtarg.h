#pragma once
// Daily sales by item: the lines of the period's sales documents, document by document, with
// quantities, prices and values, the totals, the first and last number, the export and the
// printout.
#include "registers/analyses/AnalysisKit.h"
#include "registers/analyses/SalesAnalyses.h"

namespace trovela {

class TFSpUtarg : public TAnalysisWindow {
    Q_OBJECT
  public:
    explicit TFSpUtarg(QWidget* parent = nullptr);

    QComboBox *CBrej = nullptr, *CBok = nullptr;
    QDateEdit *DTod = nullptr, *DTdo = nullptr;
    QPushButton* Bpok = nullptr;
    QLabel *HLd = nullptr, *HLn = nullptr, *HLw = nullptr;
    TAnalysisGrid Result;

    void BpokClick();
    void CBokSelect(bool refresh);
    void PrintPreview();
    void OperationClick(const QString& code) override;

  protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace trovela
