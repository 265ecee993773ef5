#pragma once
// The regularity of customer purchases: every live client with the number of its documents in
// each of the last twelve months, the clients who bought lately hidden on request, and the
// documents and contacts of the selected client.
#include "registers/analyses/AnalysisKit.h"
#include "registers/analyses/SalesAnalyses.h"

class QCheckBox;

namespace trovela {

class TFAnFreq : public TAnalysisWindow {
    Q_OBJECT
  public:
    explicit TFAnFreq(QWidget* parent = nullptr);

    QComboBox *CBgk = nullptr, *CBak = nullptr, *CBim = nullptr;
    QPushButton *Bflt = nullptr, *Bf = nullptr;
    QCheckBox* CBdat = nullptr;
    QLabel* HLB = nullptr;
    TAnalysisTable* SGd = nullptr;
    QTimer* T1 = nullptr;
    QStringList MonthKeys;

    void BfltClick();
    void LoadClients();
    void ShowClient();
    void BfClick();

  protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace trovela
