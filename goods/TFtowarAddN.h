#pragma once
// TFtowarAddN "Towar / Usługa": the simplified card of one goods row, opened by the goods and
// services list (and the goods pickers) through the form factory:
//
//   QDialog* card = EnsureFtowarAddN();
//   SetField(card, "OpenMode", "E");  // "N" new, "K" new from RecordID, "E" change RecordID
//   SetField(card, "RecordID", id);
//   if (ShowModal(card) == 1) id = Field(card, "RecordID").toString();
//
// Name, code, VAT rate, unit, group, producer, catalogue number, PKWiU, the purchase price and
// four sale price levels (goods/PriceArithmetic.h with 2-decimal purchase prices), currency,
// weights, one option, a picture and two flags; no warehouse, stock or recipe (those stay with the
// full card). The save (SaveSimpleGoods) writes the row, a changed code everywhere it is stored,
// the goods counter and the journal in one transaction.
#include <QString>

#include "core/forms/EntryDialog.h"
#include "goods/PriceArithmetic.h"
#include "goods/PriceFields.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace trovela {

class TLinkLabel;

// What the simplified card saves: the fields as the card shows them.
struct SimpleGoodsCard {
    QString mode = "N";  // "N", "K" or "E"
    QString recordId;    // the row (E), the source row (K), the new row's ID (N)
    QString loadedCode;  // the code the card loaded (E)
    QString warehouse;   // Mag of the loaded row ("" for a new one)
    QString code, name, kind, vatLabel, unit, group, producer, catalogue, pkwiu, currency;
    QString option, optionValue;
    bool inactive = false, online = false;
    PriceDriver driver = PriceDriver::Prices;
    double purchaseNet = 0, purchaseGross = 0;
    double net[4] = {}, gross[4] = {};
    double driving[4] = {};  // the markups (markup mode) or margins (margin mode)
    double weight = 0, weightGross = 0;
    QString picture;  // a picture chosen while a new card was open ("" none)
};

struct SimpleGoodsSave {
    bool ok = false;
    QString notice;    // why nothing was saved (a refusal or the database's error)
    QString recordId;  // the saved row
    explicit operator bool() const { return ok; }
};

// Saves the card. A new or cloned card whose code a live row already has is refused ("Towar z
// kodem " + code + " jest już w kartotece"). In one transaction: a code changed in mode E moves
// to the new code in every table that stores it (RenameGoodsCode, refused when another row of the
// warehouse has the new code), the row is written (a new row for modes N and K, or when the row
// of mode E is gone; a clone gets a new ID), the goods counter (tag "itow" of INFO, the other
// tags kept) follows a new row, and a change is journaled. Any failure leaves everything as it
// was. The caller asks whether the code may change before.
SimpleGoodsSave SaveSimpleGoods(const SimpleGoodsCard& card);

class TFtowarAddN : public TEntryDialog {
    Q_OBJECT
    Q_PROPERTY(QString OpenMode MEMBER Mode)
    Q_PROPERTY(QString RecordID MEMBER EntryId)

  public:
    explicit TFtowarAddN(QWidget* parent = nullptr);
    ~TFtowarAddN() override;

    // The public fields (the entry dialog's Mode and EntryId).
    QString& OpenMode = Mode;
    QString& RecordID = EntryId;
    // The picture chosen while the card is open (a file name in the photo folder).
    QString PictureName;

    // ---- Operations
    Q_INVOKABLE void LoadGoods();
    Q_INVOKABLE void ProposeNextCode();
    void ApplyPurchaseRight();
    void CBroClick();
    void LoadFeatureCombo();
    void ShowPicture(const QString& name);
    void BdodZdClick();
    void BczZdClick();
    // A dictionary link: "SV", "JM", "GT", "PR", "OPC".
    void LinkClick(const QString& kind);
    // The arrows: the next (1) or previous (-1) row of the full goods list.
    void StepInGoodsList(int delta);
    // What typing a price field does; the VAT label chosen.
    void PriceFieldTyped(SheetField field, int level);
    void CBsvChosen();
    // The percentages of levels 1 to 3 from the prices.
    void RecalcPercentages();
    void BzapClick() override;
    // The card's fields as the save takes them.
    SimpleGoodsCard Gather() const;

    // ---- Components
    QLabel* STal = nullptr;        // the code as loaded (mode E)
    QLabel* STDZ = nullptr;        // "Data wprow. / zmiany"
    QPushButton* Bzap2 = nullptr;  // "Zapisz" (Bzap is "F12 - Zapisz")
    QPushButton *BUP = nullptr, *BDN = nullptr;
    QPlainTextEdit* Enazw = nullptr;
    QComboBox *CBsv = nullptr, *CBjm = nullptr, *CBro = nullptr, *CBgr = nullptr, *CBpr = nullptr;
    QLineEdit *Epkw = nullptr, *Ekod = nullptr, *Ekat = nullptr;
    QCheckBox* CBkod = nullptr;  // "Kod towaru"
    QLabel* Lkat = nullptr;      // the catalogue number's caption (NRKAT)
    QLabel* Lc = nullptr;        // "Cena zakupu (koszt)" / "Cena komitenta"
    QLabel *LcN = nullptr, *LcB = nullptr, *Lnetto = nullptr, *Lzysk = nullptr;
    QLineEdit *Ec = nullptr, *EcB = nullptr;
    QLabel* Lcl[4] = {};  // the price-level names
    QLineEdit* En[4] = {};
    QLineEdit* Eb[4] = {};
    QLineEdit* Ena[4] = {};
    QLineEdit* Em[4] = {};
    QLineEdit* Ez[4] = {};
    QCheckBox *CBlicz = nullptr, *CBlma = nullptr;  // "Licz z narzutu", "Licz z marży"
    QComboBox* CBwal = nullptr;
    QLabel* ImZD = nullptr;
    QPushButton *BdodZd = nullptr, *BczZd = nullptr;
    QCheckBox *CBNET = nullptr, *CBNA = nullptr;
    QComboBox *CBop1 = nullptr, *CBwa1 = nullptr;
    QLineEdit *Ewaga = nullptr, *EwagaB = nullptr;
    TLinkLabel *Ldsv = nullptr, *Ldjm = nullptr, *Ldgr = nullptr, *Ldpr = nullptr, *Ldop = nullptr;

    // The kinds of CBro: "Towar" T, "Usługa" U, "Koszt" K, "Komis" M.
    static const QStringList& KindCodes();

  protected:
    void FormShow() override;

  private:
    PriceFields PriceFieldsOf() const;
    PriceRules CurrentPriceRules() const;
    PriceSheet ReadPriceSheet() const;
    void WritePriceSheet(const PriceSheet& sheet, QWidget* typed);
    void ResetForLoad();
    QString loadedCode_, loadedWarehouse_;
    bool loading_ = false;
};

}  // namespace trovela
