#pragma once
// Sales and profitability: the live sales documents of a period with gross, due, net, cost,
// profit and profitability, a totals row over all currencies, one tab per currency and the sums
// per currency.
#include "registers/analyses/AnalysisKit.h"
#include "registers/analyses/SalesAnalyses.h"

class QCheckBox;
class QLineEdit;
class QTabBar;

namespace trovela {

class TFSpRent : public TAnalysisWindow {
    Q_OBJECT
  public:
    explicit TFSpRent(QWidget* parent = nullptr);

    QComboBox *CBok = nullptr, *CBrdat = nullptr, *CBsp = nullptr, *CBgk = nullptr,
              *CBr = nullptr, *CBuz = nullptr, *CBak = nullptr;
    QDateEdit *DTod = nullptr, *DTdo = nullptr;
    QLineEdit* EAlias = nullptr;
    QPushButton *BszK = nullptr, *Bflt = nullptr;
    QCheckBox *CBzapl = nullptr, *CBzyB = nullptr, *CBff = nullptr;
    TLinkLabel *HL = nullptr, *HLs = nullptr;
    QTabBar* PageO = nullptr;
    TAnalysisTable* SGs = nullptr;
    TSalesProfit Result;

    TSalesProfitFilter Filter() const;
    void LoadDocuments();
    void CBokClick(bool refresh);
    void EnsureCurrencyTab(const QString& code);
    void ShowCurrencyRows();
    void FillCurrencySummary();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void Show(const TSqlRows& rows, const TSalesProfitFilter& f);
    void FillUsers(QComboBox* combo, const char* column);
};

}  // namespace trovela
