#pragma once
// The service order editor ("Zlecenie"): number and register, the client, the repair (deadline,
// priority, inspection, fault, remarks, equipment), the device under repair with the client's
// device register, the lines (spare parts from the goods card or by hand, labour, transport,
// lines copied from the client's goods issues) with a goods picker, and the two printouts.
//
// The order is kept on the screen until it is saved: the save writes header, lines with their
// stock, the device registration and the brand in one transaction (SaveServiceOrder).
#include <QDialog>
#include <QList>

#include "service/repair/ServiceOrder.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;
class QWidget;

namespace trovela {

class TGoodsPicker;
class TLinkLabel;
class TLinkTable;
class TSqlRow;

class TFzlecAdd : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString OpenMode MEMBER OpenMode)
    Q_PROPERTY(QString DocID MEMBER DocID)
  public:
    explicit TFzlecAdd(QWidget* parent = nullptr);

    // Set by the caller: "N" new, "E" edit with DocID the order's ID.
    QString OpenMode = "N";
    QString DocID;
    // Working fields.
    QString ClientID, PriceBasis = "N", DeviceID, DeviceTags, NumberYear, NumberMonth,
        LoadedNumber;
    double GrossTotal = 0, NetTotal = 0;
    // The lines as the order holds them until it is saved.
    QList<TServiceLine> Lines;
    // "Dodaj " asked for the device to be registered with the next save.
    bool DeviceToRegister = false;

    // Top panel.
    QComboBox* CBr = nullptr;
    QSpinBox* Enr = nullptr;
    QDateEdit* DTwy = nullptr;
    QLabel* STnrr = nullptr;
    QComboBox *CBou = nullptr, *CBse = nullptr;
    QPushButton* Bkon = nullptr;
    // Client panel.
    QGroupBox* PanK = nullptr;
    QLineEdit* Ealias = nullptr;
    QLabel* Lnazw = nullptr;
    QPlainTextEdit* Mn = nullptr;
    QCheckBox* Cop = nullptr;  // "Firma"
    QLineEdit *Enip = nullptr, *Ekp = nullptr, *Emi = nullptr, *Eul = nullptr, *Eem = nullptr,
              *Et1 = nullptr, *Ealiasz = nullptr, *Ezle = nullptr;
    QPushButton *Bszkli = nullptr, *Bedykli = nullptr, *Bdodkli = nullptr, *BwybZl = nullptr;
    // Repair panel.
    QCheckBox *Cz = nullptr, *CBprio = nullptr, *CBprz = nullptr;
    QDateEdit *DTt = nullptr, *DTprz = nullptr;
    QLineEdit* Ego = nullptr;
    QPlainTextEdit *Mo = nullptr, *Mu = nullptr, *Mw = nullptr;
    // Device panel.
    QRadioButton *Rgwa = nullptr, *Rpog = nullptr, *Rfi = nullptr, *Rkl = nullptr;
    QLabel* Lmod = nullptr;
    QPlainTextEdit* Mp = nullptr;
    QTableWidget* SGs = nullptr;  // the seven device fields
    QTableWidget* SGp = nullptr;  // the features
    QComboBox* CBurz = nullptr;
    QStringList CBurzID;  // the IDe of each device listed, "" for the first item
    QComboBox* CBzma = nullptr;  // the brand list
    QPushButton *Bdodurz = nullptr, *Bwyburz = nullptr;
    // Lines.
    TLinkTable* SG = nullptr;
    QPushButton *BdodP = nullptr, *BdodK = nullptr, *Bimp = nullptr;
    QComboBox *CBNB = nullptr, *CBrc = nullptr;
    QWidget* PanKa = nullptr;  // the goods picker panel
    TGoodsPicker* Picker = nullptr;
    // Bottom.
    QLabel *STw = nullptr, *STwN = nullptr;
    QPlainTextEdit* M1 = nullptr;
    QPushButton *Bzap = nullptr, *Bzlepot = nullptr, *AdvGlassButton2 = nullptr;

    // The save: with fromButton the form closes after it. Answers whether the order was saved.
    bool BzapClick(bool fromButton);
    void BkonClick();
    int NextNumber();
    void LoadClient(const QString& kind, const QString& value);
    void ClearDevice();
    void LoadClientDevices();
    void FillFeatures(const QString& tags);
    void ShowLines();
    void FillGoodsList();
    void BdodPClick();
    void AddLineFromCard();
    void ChangeLine(int row);
    void DeleteLine(int row);
    void BimpClick();
    void BdodurzClick();
    void BwyburzClick();
    void BdodKClick();
    void PrintAcceptance();
    void PrintAfterRepair();
    // The price levels offered: the four names, and "Zakupu" only with the purchase-price right.
    QStringList PriceLevels() const;
    QString GoodsPriceText(const TSqlRow& r) const;
    // The order as the screen holds it.
    TServiceOrder Gather() const;

  protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

  private:
    void ShowClientRow(const class TDataSet& ds);
    void ShowOrder(const TServiceOrder& o);
    void Renumber();
    bool Dirty() const;
    QString Fingerprint() const;
    TServiceDevice DeviceOnScreen() const;
    void ShowDevice(const TServiceDevice& d);
    void AddDictionaryEntry(const QString& kind, QComboBox* combo);
    int proposedNr_ = 0;
    QString lastAlias_, lastNip_, saved_;
};

}  // namespace trovela
