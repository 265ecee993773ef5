#pragma once
// TFzakPoz "Pozycja": one line of a purchase (or of a goods receipt) entered or changed. The
// caller sets the public fields, shows it modally and takes the result 1 as "saved"; the saved
// line is a draft of the caller's purchase (Draft) with its goods card and stock.
#include <QString>

#include "core/forms/EntryDialog.h"
#include "purchases/PurchaseLine.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;

namespace trovela {

class TFzakPoz : public TEntryDialog {
    Q_OBJECT
  public:
    explicit TFzakPoz(QWidget* parent = nullptr);

    QString OpenMode = "N", DocID, ReceiptID, LineID, SupplierAlias, DocKind, DocDate,
            PriceBasis = "N", Currency = "PLN", ExchangeRate = "1", AutoCode, PresetCode,
            PresetWarehouse, FarmNumber, NewGoodsID, DocNumber;
    bool FarmerPurchase = false;
    int Origin = 0, Position = 1;
    int ExchangeRateUnits = 1;  // the units of the currency ExchangeRate is quoted for (100 for HUF)
    Q_PROPERTY(int ExchangeRateUnits MEMBER ExchangeRateUnits)
    Q_PROPERTY(QString OpenMode MEMBER OpenMode)
    Q_PROPERTY(QString DocID MEMBER DocID)
    Q_PROPERTY(QString ReceiptID MEMBER ReceiptID)
    Q_PROPERTY(QString LineID MEMBER LineID)
    Q_PROPERTY(QString SupplierAlias MEMBER SupplierAlias)
    Q_PROPERTY(QString DocKind MEMBER DocKind)
    Q_PROPERTY(QString DocDate MEMBER DocDate)
    Q_PROPERTY(QString PriceBasis MEMBER PriceBasis)
    Q_PROPERTY(QString Currency MEMBER Currency)
    Q_PROPERTY(QString ExchangeRate MEMBER ExchangeRate)
    Q_PROPERTY(QString AutoCode MEMBER AutoCode)
    Q_PROPERTY(QString PresetCode MEMBER PresetCode)
    Q_PROPERTY(QString PresetWarehouse MEMBER PresetWarehouse)
    Q_PROPERTY(QString FarmNumber MEMBER FarmNumber)
    Q_PROPERTY(QString NewGoodsID MEMBER NewGoodsID)
    Q_PROPERTY(QString DocNumber MEMBER DocNumber)
    Q_PROPERTY(bool FarmerPurchase MEMBER FarmerPurchase)
    Q_PROPERTY(int Origin MEMBER Origin)
    Q_PROPERTY(int Position MEMBER Position)
    // The purchase the line belongs to (the caller's draft); without one the line is written
    // as a draft line of DocID.
    TPurchaseDraft* Draft = nullptr;
    // The line as its save wrote it (kept after OK, for the caller's grid).
    TPurchaseLine SavedLine;

    void BzapClick() override;
    void done(int result) override;

    // Components.
    QRadioButton *Rtow, *Rusl, *Rinn;
    QCheckBox *CBKart, *CBlicz, *CBlma, *CBncz, *CBdw;
    QRadioButton *Rcs, *Rnc, *Rbyd, *Rtrz;
    QLineEdit *Ekod, *Ekat, *Enazw, *Eil, *Ec, *Ecd, *Epkw, *Elokm;
    QComboBox *CBjm, *CBsv, *CBm, *CBgr, *CBpr, *CBsvs, *CBwal, *CBjm2, *CBplec;
    QLabel *Lnew, *STcN, *STcB, *STku, *Lcd, *ST, *STw2, *STnrr;
    QPushButton *Bsz, *Bauto, *Bdsn, *BusSn, *BdARM, *BusArm, *B1xkurs, *BzamSz;
    QLineEdit *En[3], *Eb[3], *Ena[3], *Em[3], *Ez[3];
    QLineEdit *Esn, *Eewid, *Eozn, *Eit, *Eil2, *Ec2, *Eprzel, *Ekurs2, *Ekodz;
    QDateEdit *DTdw, *DTprz;
    QTableWidget *SGsn, *SGarm, *SGz;
    QTabWidget* PagesSide;
    // Page choice ("dostosuj") and the dictionary links.
    QPushButton *HLwybor, *BwyZap, *BwyRez, *Bdsv, *Bdjm, *Bdgr, *Bdpr;
    QWidget* PanWy;
    QCheckBox *CZAM, *CSN, *CPRZ, *CARM;
    void ApplyPanelChoice();

    // Operations other screens name.
    void LookUpGoods(const QString& catalogue = {});
    void SelectGoods(const QString& code, const QString& warehouse);

  protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    double Rate() const;
    // The home-currency value of one unit of the currency: Rate() for ExchangeRateUnits units.
    double PerUnit() const;
    bool ForeignRow() const;
    void RecalcPurchasePrice();
    void PriceFromCurrency();
    TSaleRules Rules() const;
    void ReadLevels(TSaleLevel l[3]) const;
    void ShowLevels(const TSaleLevel l[3]);
    void SaleFieldTyped(int level, int which);
    void RecomputeMargins();
    void ApplyNewCardDefaults();
    void KindChanged();
    void LoadSerialNumbersGrid();
    void LoadFarmGrid();
    void AddSerial();
    void AddFarm();
    void ConvertUnits();
    void LoadSubstituteOf();
    TLineEntry Gather() const;

    QString lookedUpCode_, lookedUpCat_, substituteGroup_, substituteId_;
    bool filling_ = false;
};

}  // namespace trovela
