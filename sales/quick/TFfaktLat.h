#pragma once
// TFfaktLat "Wystaw Łatwo": the cashier's screen that issues one new receipt, bill, VAT, VAT MP,
// margin or pro-forma invoice, keyboard first (a bar-code reader types a code and Enter). The
// document is a draft from the moment the screen shows: its header and each line are written at
// once (lines with their stock), F12 saves it in one transaction and prints the fiscal receipt
// after the commit; leaving without saving gives everything back.
//
// The look-up lists of codes, short names and tax ids are read as the user types (the first
// entries beginning with the text), never loaded whole.
#include <QDate>
#include <QDialog>
#include <QList>
#include <QString>

#include "sales/editor/SalesDraft.h"
#include "sales/quick/QuickSale.h"

class QCheckBox;
class QComboBox;
class QCompleter;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTableView;
class QTableWidget;
class QWidget;

namespace trovela {

class TLinkLabel;
class TSqlRowModel;
struct TBuyerFields;

class TFfaktLat : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString OpenMode MEMBER OpenMode)
    Q_PROPERTY(QString DocKind MEMBER DocKind)
    Q_PROPERTY(QString ClientID MEMBER ClientID)
    Q_PROPERTY(QString ConsignmentItemID MEMBER ConsignmentItemID)
  public:
    explicit TFfaktLat(QWidget* parent = nullptr);
    ~TFfaktLat() override;

    // ---- public fields
    QString OpenMode, DocKind = "VAT", ClientID, ConsignmentItemID;

    // ---- state
    QString DocID, PriceBasis = "N", NumberYear, NumberMonth, CashReceiptId;
    QString LastFoundNip, LastFoundAlias, PickedAlias, PickedNip, ClientMail, ClientCountry;
    QString LastLookupCode, LastLookupName, LookupCatalogueNo, LookupGroup, LookupLocation;
    double LookupStock = -1, LookupPurchasePrice = 0, LookupPurchasePriceGross = 0;
    double LookupRate = 0;
    bool LookupIsGoods = false;
    QString LastLineID;
    // The lines of the grid, in their order (the draft holds them in `spec`).
    QList<TSalesLine> Lines;
    TSalesDraft Draft;
    // Set when the receipt printer answered at opening (a receipt).
    bool PrinterConnected = false;

    // ---- header
    QLabel* Lco;
    QComboBox *CBr, *CBou, *CBfp, *CBkb, *CBNB, *CBrc;
    QSpinBox *Enr, *Edni;
    QLineEdit* Enrr;
    QDateEdit *DTwy, *DTsp, *DTpl;
    QCheckBox *CBDS, *CBfi, *CBprzel, *CBKP, *CBbank, *CBvisa;
    TLinkLabel *Ld1, *HTMLabel1, *HTMLabel2;
    // ---- buyer
    QLineEdit *Ealias, *ENIP, *Enipx, *Ereg, *En1, *Ekp, *Emi, *Eul, *Erab, *Eodeb;
    QComboBox *CBrp, *CBzasob;
    QCheckBox *CBof, *CBRab;
    QPushButton *Bszkli, *Bedykli, *Bdodkli;
    QPlainTextEdit *Mnk, *Mad, *Mn;
    QLabel* STgr;
    TLinkLabel *HLrab, *HLnot;
    // ---- quick-add panel
    QWidget* PanPozDod;
    QLineEdit *Ekod, *Enazw, *Ec, *Ei, *EPKW;
    QComboBox *CBJM, *CBsv, *CBmag;
    QCheckBox *CB1W, *CBkart, *CBstopC, *CBstopI;
    QPushButton *Bdods, *CukrSz, *BdodSz, *Bkart, *BdodR;
    QLabel* Lcena;
    // ---- goods list panel
    QWidget* PanK;
    QLineEdit* Esz;
    QComboBox *CBidx, *CBgt, *CBm;
    QCheckBox* CBzero;
    QPushButton* BukrK;
    QTableView* DBG;
    TSqlRowModel* Goods;
    // ---- lines, totals, footer
    QTableWidget* SG;
    QLabel *STb, *STre, *LkVM;
    QLineEdit *Ezap, *EkVM;
    QPushButton *Bdru, *Bzap, *Bkon;

    // ---- operations
    void FormShow();
    void FillRegisters();
    int NextNumber();
    void FormatNumber();
    void DTwyChange();
    void EdniChange();
    void CBNBChange();
    // buyer
    void LoadBuyer(const QString& id, const QString& alias, const QString& keyKind,
                   const QString& secondId, const QString& nip);
    void ShowBuyer(const TBuyerFields& b);
    void ClearBuyer();
    void FindBuyer(const QString& kind);
    void LoadClientResources(const QString& clientId);
    void BszkliClick();
    void BedykliClick();
    void BdodkliClick();
    // lines
    // The goods of the code ("k") or the name ("n") into the quick-add panel; false where the
    // buyer's price lists could not be read (said, the panel left as it was).
    bool LookupGoods(const QString& mode);
    void AfterCodeLookup();
    void BDodsClick();
    void FillLineRow(int row, const TSalesLine& line);
    void RefreshGrid();
    void RefreshAfterLineChange();
    void SGAnchorClick(int row, const QString& anchor);
    void EditLine(int row);
    void AddConsignmentItem(const QString& cardId);
    void EditConsignmentLine(int row);
    void AddLineThroughEditor(const QString& goodsId);
    void BdodRClick();
    void LoadGoodsList();
    void BkartClick();
    void DBGDblClick();
    void FocusNameOrCode();
    // totals
    void RecalcTotals();
    double ToPay() const { return toPay_; }
    void EzapChange();
    void HLrabAnchorClick();
    void PaymentBoxClick(QCheckBox* box);
    // the document
    bool WriteHeaderRow();
    TQuickHeader GatherHeader() const;
    void BdruClick();
    void BzapClick();
    void BkonClick();
    // notes and header links
    void LoadDefaultNote();
    void HLnotAnchorClick(const QString& anchor);
    void Ld1AnchorClick(const QString& anchor);
    void CBDSClick();

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

  private:
    void BuildLayout();
    void Connect();
    bool HandleKey(QObject* watched, int key);
    void FocusIfVisible(QWidget* w);
    void Suggest(QLineEdit* field, QCompleter* completer, const QString& sql);
    double totals_[5] = {0, 0, 0, 0, 0};
    double toPay_ = 0, cost_ = 0, acquisition_ = 0;
    bool saving_ = false, closingSaved_ = false;
    QString typedLookupText_;
    QCompleter *kodList_ = nullptr, *aliasList_ = nullptr, *nipList_ = nullptr;
};

}  // namespace trovela
