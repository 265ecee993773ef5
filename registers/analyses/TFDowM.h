#pragma once
// The turnover window: the live document lines of a period under twelve filters, paged from one
// ordered statement, with profitability and profit per line, the sums as one grouped statement on
// a connection of its own, the export in one pass, and the corrections of the current line.
#include "core/forms/ListWindow.h"
#include "registers/analyses/Turnover.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace trovela {

class TAnalysisRunner;
class TLinkLabel;

class TFDowM : public TListWindow {
    Q_OBJECT
  public:
    explicit TFDowM(QWidget* parent = nullptr);

    QLineEdit *Etow = nullptr, *En = nullptr, *EAlias = nullptr, *E1 = nullptr, *Ekod = nullptr;
    QPushButton *BszT = nullptr, *BszK = nullptr, *Bflt = nullptr, *Bsum = nullptr,
                *Bope = nullptr, *Bkliakt = nullptr, *Bzam = nullptr;
    QComboBox *CBgk = nullptr, *CBgt = nullptr, *CBro = nullptr, *CBrej = nullptr,
              *CBTyp = nullptr, *CBakw = nullptr, *CBm = nullptr, *CBok = nullptr,
              *CBidx = nullptr, *CBNB = nullptr;
    QCheckBox *ChPRO = nullptr, *ChVZA = nullptr;
    QDateEdit *DTod = nullptr, *DTdo = nullptr;
    QLabel *HLB = nullptr, *Si = nullptr, *Sz = nullptr, *Sn = nullptr, *Sb = nullptr,
           *Lz = nullptr, *Lna = nullptr;
    TLinkLabel* Lzam = nullptr;
    QPlainTextEdit* Mn = nullptr;
    QGroupBox *PanFiltr = nullptr, *PanZ = nullptr;
    QString STco;  // the operation that opened the change panel
    TAnalysisRunner* Runner = nullptr;
    TAnalysisRunner* Counter = nullptr;  // the count of the listed lines for the caption

    TTurnoverFilter Filter() const;
    void RefreshTurnover();
    void CBokClick(bool refresh);
    void SumClick();
    void ExportTurnover();
    void PanOpAnchorClick(const QString& code);
    void BzamClick();
    void DeleteLine();
    void BkliaktClick();
    void ShowDetail();
    TTurnoverSums Sums;

  protected:
    void LoadList() override;
    void FormShow() override;
    void OperationClick(const QString& code) override { PanOpAnchorClick(code); }
    void DefaultAction(const QString& id) override;

  private:
    void AfterCorrection(const TLineCorrection& r, const QString& id);
    void ShowSums(const TTurnoverSums& s);
};

}  // namespace trovela
