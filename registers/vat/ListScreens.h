#pragma once
// The smaller registers: the tax-free forms (TFTaxF), the livestock agency register (TFARM) and
// the serial numbers with their sales (TFSN).
#include "registers/vat/RegisterWindow.h"

class QCheckBox;
class QLineEdit;
class QTabBar;

namespace trovela {

class TFTaxF : public TVatRegisterWindow {
    Q_OBJECT
  public:
    explicit TFTaxF(QWidget* parent = nullptr);
    QLineEdit *Ealias = nullptr, *Enazw = nullptr;
    QCheckBox* CBTFn = nullptr;
    QStringList Ids;  // the ID of every listed form, by row

    void BuildRegister() override;  // LoadList
    void PanOpAnchorClick(const QString& code) override;
    void IssueForms();
    void EditTraveller();
    void DeleteForm();
    void PrintForm();
    QString CurrentId() const;

  protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent* e) override;
};

class TFARM : public TVatRegisterWindow {
    Q_OBJECT
  public:
    explicit TFARM(QWidget* parent = nullptr);
    QTabBar* PageC = nullptr;
    QLineEdit *Ealias = nullptr, *Ealiasd = nullptr, *Esn = nullptr;
    QStringList Ids;  // the IDe of every listed entry, by row

    void BuildRegister() override;  // LoadList
    void PanOpAnchorClick(const QString& code) override;
    void DeleteEntry();
    QString CurrentId() const;

  protected:
    void keyPressEvent(QKeyEvent* e) override;
};

class TFSN : public TVatRegisterWindow {
    Q_OBJECT
  public:
    explicit TFSN(QWidget* parent = nullptr);
    QLineEdit *Esn = nullptr, *Ekod = nullptr, *Ealias = nullptr, *Ealiasd = nullptr;
    QTableWidget* SGd = nullptr;  // the sales of the current serial number

    void BuildRegister() override;  // LoadSerialNumbers
    void PanOpAnchorClick(const QString& code) override;
    void ShowSalesOfSerialNumber();
    // The list written to the .xlsx file at path (the export link asks for the file first).
    bool WriteList(const QString& path, QString* error = nullptr);

  protected:
    void keyPressEvent(QKeyEvent* e) override;
};

}  // namespace trovela
