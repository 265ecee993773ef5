#pragma once
// TFaktAddP "Pozycje" ("Dodaj pozycje z Kartoteki"): the line picker of the sales document
// editor. The editor sets the public fields (and the level, currency, discount and price-list
// controls) and shows it; every goods confirmed in the line editor becomes a line of the
// document at once, with its stock (and its delivery when one was chosen); the lines panel shows,
// deletes and totals the document's lines. When the picker closes the editor reads its lines
// again.
//
// The goods list reads its rows a page at a time; the deliveries of the goods under the cursor
// are read once the cursor rests, and each goods once until a line of it changes.
#include <QDateTime>
#include <QDialog>
#include <QList>
#include <QString>

#include "sales/editor/SalesDraft.h"
#include "sales/quick/LinePicker.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class QTableView;
class QTableWidget;
class QTimer;
class QTreeWidget;

namespace trovela {

class TLinkLabel;
class TSqlRowModel;

class TFaktAddP : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString OpenMode MEMBER OpenMode)
    Q_PROPERTY(QString DocKind MEMBER DocKind)
    Q_PROPERTY(QString DocID MEMBER DocID)
    Q_PROPERTY(QString ClientAlias MEMBER ClientAlias)
    Q_PROPERTY(QString PriceBasis MEMBER PriceBasis)
    Q_PROPERTY(int DocLanguage MEMBER DocLanguage)
    Q_PROPERTY(bool Bilingual MEMBER Bilingual)
    Q_PROPERTY(bool ServiceInvoice MEMBER ServiceInvoice)
    Q_PROPERTY(bool ZeroVat MEMBER ZeroVat)
    Q_PROPERTY(QDateTime IssueDate MEMBER IssueDate)
    Q_PROPERTY(QDateTime SaleDate MEMBER SaleDate)
    Q_PROPERTY(double ExchangeRate MEMBER ExchangeRate)
    Q_PROPERTY(int ExchangeRateUnits MEMBER ExchangeRateUnits)
  public:
    explicit TFaktAddP(QWidget* parent = nullptr);
    ~TFaktAddP() override;

    QString OpenMode = "N", DocKind = "VAT", DocID, ClientAlias, PriceBasis = "N";
    int DocLanguage = 0;
    bool Bilingual = false, ServiceInvoice = false, ZeroVat = false;
    QDateTime IssueDate, SaleDate;
    double ExchangeRate = 1;
    int ExchangeRateUnits = 1;  // the units of the currency the rate is quoted for (100 for HUF)
    QString LastWarehouse, LastGroup, LastProducer;
    QList<TSalesLine> Lines;
    TSalesDraft Draft;
    TDeliveryCache Deliveries;
    TPickerTotals Totals;

    QLineEdit* Esz;
    QTabBar* PageSz;
    QCheckBox *CBgrd, *CBzer, *CBhz, *CBzamien, *CBnorab;
    QComboBox *CBgr, *CBpr, *CBm, *CBco, *CBrc;
    QLabel *STNB, *LWAL, *LKURS, *Lrab, *Lceni, *STzamien;
    QTreeWidget* TVg;
    QTableWidget* SGp;
    TLinkLabel* Lg;
    QWidget* PanG;
    QTableView* DBG;
    TSqlRowModel* Goods;
    QTableView* DBGz;
    TSqlRowModel* Substitutes;
    QWidget *PanPZ, *PanZamien;
    QTableWidget* LVPZ;
    QTableWidget* SG;
    QLabel *STn, *STv, *STb, *STr;
    QPushButton *Bdodt, *Bkon, *Btow, *BmagDod, *BMagKlon, *Bkompl;
    QTimer* cursorRest;

    void FormShow();
    void LoadGoodsList();
    void Search();
    void AddGoodsUnderCursor();
    void AddLineThroughEditor(const QString& goodsId, const QString& warehouse, double available,
                              double purchasePrice, const QString& deliveryId,
                              const QString& deliveryNr);
    void LoadLines();
    void FillLines();
    void RefreshAfterLineChange();
    void DeleteLine(int row);
    void LoadDeliveries();
    void ChooseDelivery(int row);
    void LoadSubstitutes();
    void SellSubstitute();
    void GoodsCard(const QString& mode);
    void AssembleKit();
    void CursorMoved();
    void ApplyGroupTree(bool on);
    void FillFeatureFilter();
    QStringList ChosenFeatures() const;

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

  private:
    bool HandleKey(QObject* watched, int key);
    QString CurrentId() const;
    int CurrentRow() const;
    void PutCursorOn(const QString& id, const QString& code = {});
    QList<TDelivery> shownDeliveries_;
};

}  // namespace trovela
