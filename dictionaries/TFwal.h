#pragma once
// "Waluty i Kursy": the firm's currencies (its "SW" entries) and the exchange rates of each one
// (the shared table `kursy`), with the download of the central bank's tables. It is also the rate
// picker of the document editors:
//
//   TFwal* wal = EnsureFwal();
//   wal->RequestedCurrency = "EUR";          // selected when shown
//   wal->RequestedDate = "20240105";         // the document's date; cleared on close
//   if (ShowModal(wal) == mrOk) {
//       rate = wal->ChosenRate;              // "4.3215": "." decimal point, no grouping
//       date = wal->ChosenRateDate;          // "yyyyMMdd" of the chosen row
//       table = wal->ChosenTableNumber;      // table A for the mid rate, C for the sale rate
//       currency = wal->ChosenCurrency;
//       units = wal->ChosenUnits;            // the rate is for this many units ("za ile")
//   }
//
// A rate is quoted for the currency's "za ile" units (100 for HUF and JPY): an amount in the
// currency is ToHomeCurrency(amount, rate, units) in the home currency (core/Values.h), and a
// document keeps the units with its rate (`przel`).
//
// The out fields are emptied on every show and valid only after a result of mrOk.
#include <QDialog>

#include "core/Http.h"

class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QCheckBox;

namespace trovela {

class TLinkLabel;
class TLinkTable;

class TFwal : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString RequestedCurrency MEMBER RequestedCurrency)
    Q_PROPERTY(QString RequestedDate MEMBER RequestedDate)
    Q_PROPERTY(QString ChosenCurrency MEMBER ChosenCurrency)
    Q_PROPERTY(QString ChosenRate MEMBER ChosenRate)
    Q_PROPERTY(QString ChosenRateDate MEMBER ChosenRateDate)
    Q_PROPERTY(QString ChosenTableNumber MEMBER ChosenTableNumber)
    Q_PROPERTY(int ChosenUnits MEMBER ChosenUnits)
    Q_PROPERTY(QString ProgramFolder MEMBER ProgramFolder)
    // The same fields under the names some callers use.
    Q_PROPERTY(QString PreselectCurrency MEMBER RequestedCurrency)
    Q_PROPERTY(QString Currency MEMBER RequestedCurrency)
    Q_PROPERTY(QString PickCurrency MEMBER RequestedCurrency)
    Q_PROPERTY(QString RateDate MEMBER RequestedDate)
    Q_PROPERTY(QString PickDate MEMBER RequestedDate)
    Q_PROPERTY(QString PickedRate MEMBER ChosenRate)
    Q_PROPERTY(QString PickedRateDate MEMBER ChosenRateDate)
    Q_PROPERTY(QString ChosenTable MEMBER ChosenTableNumber)
    Q_PROPERTY(QString PickedTableNo MEMBER ChosenTableNumber)
  public:
    explicit TFwal(QWidget* parent = nullptr);

    QString RequestedCurrency;  // in: the currency to select when shown
    QString RequestedDate;      // in: the caller's document date, cleared on close
    QString ChosenCurrency;     // out
    QString ChosenRate;         // out: "." decimal point, no grouping
    QString ChosenRateDate;     // out: "yyyyMMdd"
    QString ChosenTableNumber;  // out: Tabl for the mid rate, TablC for the sale rate
    int ChosenUnits = 1;        // out: the units of the currency the rate is for ("za ile")
    QString ProgramFolder;      // the data folder, with its trailing "/"; the copies of the
                                // bank's tables go to its "Pliki/Kursy/"
    // Time-outs and limits of the download's requests.
    HttpOptions DownloadOptions;

    // The folder of the copies of the bank's tables.
    QString RateFilesFolder() const;

    // Components.
    QPushButton* Bwcz = nullptr;   // "  Wczytaj Kursy z NBP"
    QPushButton* Bkon = nullptr;   // "   Zakończ"
    QPushButton* Bwdod = nullptr;  // "Dodaj walutę"
    TLinkTable* LV = nullptr;      // "Symbol", "Nazwa", hidden "za", "AKCJA", hidden ID
    QLabel* Lwa = nullptr;         // the symbol of the selected currency
    QPushButton* Bkdod = nullptr;  // "Dodaj kurs z ręki"
    TLinkTable* LVk = nullptr;     // "Data", "Kurs średni", "Kurs sprz.", "Tabela A", "Tabela C",
                                   // "AKCJA", hidden ID and raw Data
    // The currency panel "Waluta".
    QGroupBox* PW = nullptr;
    QLineEdit* Es = nullptr;     // "Symbol"
    QLineEdit* En = nullptr;     // "Nazwa"
    QSpinBox* Ei = nullptr;      // "za ile"
    QCheckBox* CBdom = nullptr;  // "Domyślna waluta przy sprzedaży"
    QPushButton* BzapPW = nullptr;
    // The rate panel "Kursy ".
    QGroupBox* PK = nullptr;
    QDateEdit* DT = nullptr;    // "Data"
    QLineEdit* Ek = nullptr;    // "Kurs średni"
    QLineEdit* Eksp = nullptr;  // "Kurs sprz."
    QLineEdit* Et = nullptr;    // "Tabela" (table A)
    QLineEdit* Etc = nullptr;   // table C
    QPushButton* BzapKU = nullptr;
    // The download panel "Wczytanie kursów".
    QGroupBox* PCz = nullptr;
    QLabel* Ldat = nullptr;
    QRadioButton* R1 = nullptr;  // "Od daty ostatniego wczytania"
    QRadioButton* R2 = nullptr;  // "Od początku roku"
    QRadioButton* R3 = nullptr;  // "Od dnia"
    QDateEdit* DTod = nullptr;
    QPushButton* Bwczyt = nullptr;  // "Wczytaj"
    QProgressBar* PBar = nullptr;

    // The currency list from the session's cached "SW" entries.
    void LoadCurrencyList();
    // The rates of the currency, newest first.
    void LoadRates(const QString& currency);
    // The "za ile" of the currency in the list (1 when it is not there or not set).
    int UnitsOf(const QString& currency) const;

    // Handlers.
    void LVSelectItem(int row);
    void LVAnchorClick(const QString& code, int row);
    void BwdodClick();
    void BzapPWClick();
    void BkdodClick();
    void BzapKUClick();
    void LVkAnchorClick(const QString& code, int row);
    void LVkDblClick();
    void BwczClick();
    void BwczytClick();
    void LzPKClick();

    void done(int result) override;

  protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace trovela
