#pragma once
// The smaller registers: the tax-free forms (TFTaxF), the livestock agency register (TFARM) and
// the serial numbers with their sales (TFSN).
#include "printing/builders/VatRegisterPrints.h"
#include "registers/vat/RegisterWindow.h"

class QCheckBox;
class QGroupBox;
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
    TRegisterSql Query;  // the statement of the last reading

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
    TRegisterSql Query;  // the statement of the last reading

    void BuildRegister() override;  // LoadList
    void PanOpAnchorClick(const QString& code) override;
    void DeleteEntry();
    // "F5 - Dodaj" (and F5): the entry panel for a new entry of the tab's kind; "Zmień" (and a
    // double click): the panel with the current entry. SaveEntry writes it (the list read again),
    // CancelEntry closes the panel.
    void AddEntry();
    void EditEntry();
    void SaveEntry();
    void CancelEntry();
    QString CurrentId() const;

    // The entry panel: the animal's number and sex (cattle) or quantity (pigs), the farmer and his
    // farm, the purchase and its day, the buyer, the sales invoice and the day of departure.
    QGroupBox* PanEd = nullptr;
    QLineEdit *Enr = nullptr, *Eido = nullptr, *Eplec = nullptr, *Eil = nullptr, *Erol = nullptr,
              *Egosp = nullptr, *Ezak = nullptr, *Enab = nullptr, *Efak = nullptr;
    QDateEdit *DTprz = nullptr, *DTub = nullptr;
    QCheckBox* CBub = nullptr;  // the animal has left (the departure day counts)
    QPushButton *BzapE = nullptr, *BanuE = nullptr;
    QString EditedId;          // "" for a new entry
    QString EditedKind = "B";  // "B" cattle, "T" pigs

  protected:
    void keyPressEvent(QKeyEvent* e) override;
};

class TFSN : public TVatRegisterWindow {
    Q_OBJECT
  public:
    explicit TFSN(QWidget* parent = nullptr);
    QLineEdit *Esn = nullptr, *Ekod = nullptr, *Ealias = nullptr, *Ealiasd = nullptr;
    QTableWidget* SGd = nullptr;  // the sales of the current serial number
    // The statements of the last reading: the serial numbers, and the sales of the current one.
    TRegisterSql Query, SalesQuery;

    void BuildRegister() override;  // LoadSerialNumbers
    void PanOpAnchorClick(const QString& code) override;
    void ShowSalesOfSerialNumber();
    // The list written to the .xlsx file at path (the export link asks for the file first).
    bool WriteList(const QString& path, QString* error = nullptr);

  protected:
    void keyPressEvent(QKeyEvent* e) override;
};

}  // namespace trovela
