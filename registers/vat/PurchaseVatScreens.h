#pragma once
// The purchase registers (TFRejZak by VAT rate, TFRejZakWNT intra-EU acquisitions and imports)
// and the statements of advance and final invoices (TFRejVZA, TFRejVKO).
#include "registers/vat/RegisterWindow.h"
#include "registers/vat/VatRegisters.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace trovela {

class TFRejZak : public TVatRegisterWindow {
    Q_OBJECT
  public:
    explicit TFRejZak(QWidget* parent = nullptr);
    QDateEdit *DTm = nullptr, *DTod = nullptr, *DTdo = nullptr;
    QPushButton *Bpop = nullptr, *Bnex = nullptr;
    QComboBox* CBrej = nullptr;
    QCheckBox *CBz = nullptr, *CBk = nullptr;
    QTableWidget* SGs = nullptr;
    QLabel* Hs = nullptr;
    TPurchaseVatRegister Last;
    QString ThirdRateLabel;  // the month's NVAT3 read when the window was shown

    void BuildRegister() override;
    void PanOpAnchorClick(const QString& code) override;
    void DTmChange();
    void BpopClick();
    void BnexClick();
    void ExportToExcel();
    void PrintRegister();

  protected:
    void FormShow() override;
};

class TFRejZakWNT : public TVatRegisterWindow {
    Q_OBJECT
  public:
    explicit TFRejZakWNT(QWidget* parent = nullptr);
    QDateEdit* DTm = nullptr;
    QComboBox* CBrej = nullptr;
    QRadioButton *R1 = nullptr, *R2 = nullptr;
    QLabel* Ssum = nullptr;
    TVatImportRegister Last;

    void BuildRegister() override;
    void PanOpAnchorClick(const QString& code) override;
    void ExportToExcel();
    void PrintRegister();
};

class TFRejVZA : public TVatRegisterWindow {
    Q_OBJECT
  public:
    explicit TFRejVZA(QWidget* parent = nullptr);
    QDateEdit *DT1 = nullptr, *DT2 = nullptr;
    QCheckBox* Chnr = nullptr;
    QComboBox* CBkl = nullptr;

    void BuildRegister() override;
    void PanOpAnchorClick(const QString& code) override;
    // Refills the client list with the clients of the advance invoices unless one is chosen.
    void CBkliDropDown();

  protected:
    void FormShow() override;
};

class TFRejVKO : public TVatRegisterWindow {
    Q_OBJECT
  public:
    explicit TFRejVKO(QWidget* parent = nullptr);
    QDateEdit *DTod = nullptr, *DTdo = nullptr;
    QComboBox* CBok = nullptr;
    QLineEdit* EAlias = nullptr;

    void BuildRegister() override;
    void PanOpAnchorClick(const QString& code) override;
    // The period shortcut of an index; read with the flag.
    void CBokSelect(int index, bool read = true);
};

// "MMMM yyyy" with the month's name in the nominative ("styczeń 2011").
QString MonthYearText(const QDate& month);

}  // namespace trovela
