#pragma once
// The lump-sum sales register ("Ryczałt - Zestawienie sprzedaży"): the sales of a month or a day
// by lump-sum rate, one basic rate or the goods' own rates, net or gross, only receipts on
// request; the totals, the spreadsheet export and the monthly and daily summaries.
#include <QDialog>

#include "registers/ledger/LumpSum.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace trovela {

class TLinkLabel;

class TFRejRycz : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString PeriodKind MEMBER PeriodKind)
  public:
    explicit TFRejRycz(QWidget* parent = nullptr);

    // "D" a day, anything else a month.
    QString PeriodKind = "M";

    QComboBox* CBsv = nullptr;
    QRadioButton *R1s = nullptr, *Rws = nullptr, *Rm = nullptr, *Rd = nullptr;
    QDateEdit *DTm = nullptr, *DTd = nullptr;
    QPushButton *Bflt = nullptr, *SBkon = nullptr;
    QCheckBox *CBpar = nullptr, *CBnet = nullptr;
    TLinkLabel* PanOp = nullptr;
    QGroupBox* GBw = nullptr;
    QLabel *SBr = nullptr, *SV = nullptr;
    QTableWidget* SG = nullptr;

    // The register last filled.
    TLumpSumRegister Shown;

    void FormShow();
    void RmClick();
    void FillRegister();
    void PanOpAnchorClick(const QString& code);
    void ExportToExcel();
    void PrintMonthlySummary();
    void PrintDailySummary();
    TLumpSumFilter Filter() const;

  protected:
    void showEvent(QShowEvent* e) override;

  public:
    // Closing writes the rate choice to Param.ini.
    void done(int result) override;

  private:
    QString lastRate_;
};

}  // namespace trovela
