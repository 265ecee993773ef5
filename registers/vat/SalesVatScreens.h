#pragma once
// The sales registers: the domestic VAT sales register by rate (TFRejSp), the export register
// (TFRejSpEx), the farmer VAT RR register (TFRejSpRR), the internal invoice register (TFRejSpWew)
// and the margin-scheme register (TFRejMarza).
#include "registers/vat/RegisterWindow.h"
#include "registers/vat/VatRegisters.h"

class QLabel;
class QMenu;
class QRadioButton;

namespace trovela {

class TFRejSp : public TVatRegisterWindow {
    Q_OBJECT
  public:
    explicit TFRejSp(QWidget* parent = nullptr);

    QDateEdit *DTm = nullptr, *DTod = nullptr, *DTdo = nullptr;
    QPushButton *Bpop = nullptr, *Bnex = nullptr;
    QRadioButton *R1 = nullptr, *R2 = nullptr, *R3 = nullptr, *Rrach = nullptr, *R4 = nullptr;
    QComboBox *CBfp = nullptr, *CBrej = nullptr, *CBwys = nullptr, *CBak = nullptr, *CBop = nullptr;
    QTableWidget* SGs = nullptr;
    QLabel* Hs = nullptr;
    QMenu* pmSG = nullptr;
    TSalesVatRegister Last;  // the last reading (its statement is printed)
    int ThirdRate = 0;

    void BuildRegister() override;
    void PanOpAnchorClick(const QString& code) override;
    void DTmChange();
    void BpopClick();
    void BnexClick();
    void Expo();
    void Druk();
    void SGDblClick();
    // The check box of a summary row (rows 3-7 can be changed).
    void SGsCheckBoxClick(int row, bool checked);
    bool SummaryChecked(int row) const;
    int Choice() const;

  protected:
    void FormShow() override;
};

class TFRejSpEx : public TVatRegisterWindow {
    Q_OBJECT
  public:
    explicit TFRejSpEx(QWidget* parent = nullptr);
    QDateEdit* DTm = nullptr;
    QComboBox* CBrej = nullptr;
    QLabel *Sw = nullptr, *SN = nullptr;
    TVatExportRegister Last;

    void BuildRegister() override;
    void PanOpAnchorClick(const QString& code) override;
    void Expo();
    void Druk();
};

class TFRejSpRR : public TVatRegisterWindow {
    Q_OBJECT
  public:
    explicit TFRejSpRR(QWidget* parent = nullptr);
    QDateEdit *DTod = nullptr, *DTdo = nullptr;
    QLabel *SBr = nullptr, *SN = nullptr, *SV = nullptr;
    TVatFarmerRegister Last;

    void BuildRegister() override;
    void PanOpAnchorClick(const QString& code) override;
    void SBexClick();
    void SBdruClick();
};

class TFRejSpWew : public TVatRegisterWindow {
    Q_OBJECT
  public:
    explicit TFRejSpWew(QWidget* parent = nullptr);
    QDateEdit *DTod = nullptr, *DTdo = nullptr;
    QLabel *SBr = nullptr, *SN = nullptr, *SV = nullptr;
    TVatInternalRegister Last;
    int ThirdRate = 0;

    void BuildRegister() override;
    void PanOpAnchorClick(const QString& code) override;
    void Expo();
    void Druk();

  protected:
    void FormShow() override;
};

class TFRejMarza : public TVatRegisterWindow {
    Q_OBJECT
  public:
    explicit TFRejMarza(QWidget* parent = nullptr);
    QDateEdit *DTod = nullptr, *DTdo = nullptr;
    QComboBox* CBrej = nullptr;
    QLabel *SBr = nullptr, *sVa = nullptr, *SNe = nullptr, *SMa = nullptr;
    TVatMarginRegister Last;

    void BuildRegister() override;
    void PanOpAnchorClick(const QString& code) override;
    void Expo();
    void Druk();
};

// The period text of the printouts: "dd MMM yyyy - dd MMM yyyy".
QString RegisterPeriodText(const QDate& from, const QDate& to);

}  // namespace trovela
