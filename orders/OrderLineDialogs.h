#pragma once
// The line dialogs of the offer and order editor: TFZamsPoz "Pozycja" (customer order) and
// TFofPoz "Pozycja oferty" (offer). A dialog takes one line (goods code, name, quantity, unit, VAT
// rate, warehouse, prices, discount, picture), fills it from the goods card, works the price
// after discount and the discount percent out of each other, checks it on "F12 - Zapisz" and
// closes with OK; the editor then writes the line (Line()). The order dialog can also write a new
// goods card from the line and shows the recent sale prices of the goods.
#include <QDialog>
#include <QStringList>

#include "orders/OrderRecord.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace trovela {

class TOrderLineDialog : public QDialog {
    Q_OBJECT
  public:
    // ---- public fields
    QString OpenMode = "N", LineID, PriceBasis = "N", PhotoFile, CurrencyCode = "PLN",
            ExchangeRateText = "1", ClientAlias;
    int ExchangeRateUnits = 1;  // the units of the currency the rate is quoted for (100 for HUF)
    int PriceLevelIndex = 0;
    double DefaultDiscount = 0;
    Q_PROPERTY(QString OpenMode MEMBER OpenMode)
    Q_PROPERTY(QString LineID MEMBER LineID)
    Q_PROPERTY(QString PriceBasis MEMBER PriceBasis)
    Q_PROPERTY(QString PhotoFile MEMBER PhotoFile)
    Q_PROPERTY(int PriceLevelIndex MEMBER PriceLevelIndex)

    OrderKind Kind() const { return kind_; }
    // Fills the dictionary combos (VAT rates, units, warehouses and, for orders, groups,
    // currencies, producers).
    Q_INVOKABLE void FillCombos();
    // Prepares a new line: empty fields, quantity 1 (offer 0), zero prices.
    Q_INVOKABLE void ClearLine();
    // Fills the line from the live goods card of the code in Ekod (and warehouse).
    bool LoadGoodsCard();
    // Fills the line from a goods card row: prices of every level in the document's currency.
    void FillFromCard(const QString& goodsId, double documentDiscount, const QString& docCurrency,
                      double docRate);
    // The line as the dialog holds it (prices on PriceBasis, VAT from the label).
    TOrderLine Line() const;
    void ShowLineValue();

    void BZapClick();
    void BkonClick() { reject(); }

    // Components.
    QLabel* Lh;
    QLineEdit* Ekod;
    QPlainTextEdit* Mn;
    QPlainTextEdit* Mo = nullptr;  // offer
    QLineEdit *Ei, *Ec, *Ec0, *Erab;
    QComboBox *CBjm, *CBsv, *CBm, *CBrc;
    QLabel *LNB, *Lc0, *LCBm;
    QLabel* STstan = nullptr;  // order
    QLabel* STwal = nullptr;
    QLineEdit* Ez = nullptr;     // order: cost on the basis
    QLineEdit* Ezn = nullptr;    // order: purchase price, net (hidden)
    QLineEdit* Erent = nullptr;  // order: profitability
    QCheckBox* CBrab = nullptr;  // order
    QCheckBox* CBz = nullptr;    // order: "Dopisz do kartoteki"
    QComboBox *CBtyp = nullptr, *CBgr = nullptr, *CBpr = nullptr, *CBwal = nullptr;
    QLineEdit *Ecz = nullptr, *Ewaga = nullptr, *Epkw = nullptr, *Ekat = nullptr;
    QPushButton* BautoN = nullptr;
    QCheckBox* CBhc = nullptr;  // order: price history
    QCheckBox* CBnab = nullptr;  // order: only this buyer's prices
    QCheckBox* CB1W = nullptr;   // order: "1 linijka"
    QCheckBox* CBkat = nullptr;  // order: the catalogue number shown
    QTableWidget* SGh = nullptr;
    QRadioButton *R1 = nullptr, *R3 = nullptr;  // offer
    QCheckBox* CBukr = nullptr;                 // offer
    QPushButton* Bsz = nullptr;                 // offer
    QLabel* LPhoto;
    QPushButton *Bdzd, *Buzd, *Bpzd, *Bzap, *Bkon;
    QStringList CBceny;  // the bare prices of CBrc's entries
    double PurchasePrice = 0;  // offer: the line's purchase price
    QString LineKind = "A";    // offer
    bool NewLineReset = true;  // offer

  protected:
    TOrderLineDialog(OrderKind kind, QWidget* parent);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void done(int r) override;

  private:
    void FormShow();
    void LoadExistingLine();
    void PriceLevelChosen(int index);
    void Ec0Change();
    void ErabChange();
    void EcChange();
    void ShowProfit();
    void PriceHistory();
    bool WriteNewGoodsCard();
    void AddPicture();
    void ShowPhoto(const QString& file);
    void SearchGoods();
    OrderKind kind_;
    QString lastLookupCode_;
    double cardVat_ = 0;
    double cardCzB_ = 0;
};

class TFZamsPoz : public TOrderLineDialog {
    Q_OBJECT
    Q_PROPERTY(QString CurrencyCode MEMBER CurrencyCode)
    Q_PROPERTY(QString ExchangeRateText MEMBER ExchangeRateText)
    Q_PROPERTY(QString ClientAlias MEMBER ClientAlias)
    Q_PROPERTY(double DefaultDiscount MEMBER DefaultDiscount)
  public:
    explicit TFZamsPoz(QWidget* parent = nullptr) : TOrderLineDialog(OrderKind::Order, parent) {}
};

class TFofPoz : public TOrderLineDialog {
    Q_OBJECT
    Q_PROPERTY(QString LineKind MEMBER LineKind)
    Q_PROPERTY(bool NewLineReset MEMBER NewLineReset)
    Q_PROPERTY(double PurchasePrice MEMBER PurchasePrice)
  public:
    explicit TFofPoz(QWidget* parent = nullptr) : TOrderLineDialog(OrderKind::Offer, parent) {}
};

}  // namespace trovela
