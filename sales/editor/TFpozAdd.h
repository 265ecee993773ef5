#pragma once
// TFpozAdd "Pozycja": the one line editor of the sales documents, the line picker, the goods
// issues and the quick sale. A caller obtains it through the form factory, calls ClearLine for a
// new line (or fills every control it uses for an edited one), sets the public fields, fills the
// line's controls and the price levels (CBceny, CBrc), shows it modally and, on result 1 only,
// reads the line back from the controls. The editor never writes the document line; the only
// rows it writes are a goods card ("Dopisz do Kartoteki"), a meter reading and the documents of
// a finished product put on stock.
#include <QDialog>
#include <QString>

#include "sales/editor/LineRules.h"
#include "sales/editor/SalesDraft.h"
#include "sales/editor/SalesRecord.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStandardItemModel;
class QTabWidget;
class QTableView;
class QWidget;

namespace trovela {

class TLinkLabel;

class TFpozAdd : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString OpenMode MEMBER OpenMode)
    Q_PROPERTY(QString DocKind MEMBER DocKind)
    Q_PROPERTY(QString PriceBasis MEMBER PriceBasis)
    Q_PROPERTY(QString ItemKind MEMBER ItemKind)
    Q_PROPERTY(QString ProductKind MEMBER ProductKind)
    Q_PROPERTY(QString ItemID MEMBER ItemID)
    Q_PROPERTY(QString ItemRef MEMBER ItemRef)
    Q_PROPERTY(QString ClientAlias MEMBER ClientAlias)
    Q_PROPERTY(double DocDiscount MEMBER DocDiscount)
    Q_PROPERTY(double StockLevel MEMBER StockLevel)
    Q_PROPERTY(double PreviousQuantity MEMBER PreviousQuantity)
    Q_PROPERTY(bool ServiceInvoice MEMBER ServiceInvoice)
    Q_PROPERTY(double OpeningPrice MEMBER OpeningPrice)
  public:
    explicit TFpozAdd(QWidget* parent = nullptr);
    ~TFpozAdd() override;

    // ---- the calling interface
    QString OpenMode = "N", DocKind, PriceBasis = "N", ItemKind = "U", ProductKind, ItemID,
            ItemRef, ClientAlias;
    double DocDiscount = 0, StockLevel = -1, PreviousQuantity = 0;
    bool ServiceInvoice = false;
    double OpeningPrice = 0;
    // What the editor wrote for the line besides it (a card, a meter reading, kit documents):
    // undone when the editor closes without result 1; a caller keeps them with its line and
    // undoes them when it discards the line (UndoLineSideRows). ClearLine starts it empty.
    TLineSideRows SideRows;

    // ---- the line's controls
    QLineEdit* Ekod;
    QPlainTextEdit* Mn;
    QLineEdit* Ei;
    QComboBox* CBjm;
    QLineEdit* Ec;
    QComboBox* CBsv;
    QCheckBox* CBrab;
    QLineEdit* Erab;
    QLineEdit* Ec0;
    QCheckBox* CBnoc0;
    QComboBox *CBm, *CBro, *CBgr, *CBrc, *CBceny;
    QLineEdit *Ez, *Ezn, *Erent;
    QLineEdit *Eku, *Ecd;
    QComboBox* CBwalc;
    QLineEdit* Ewyc;
    QLabel *STNBP, *STwal;
    QLineEdit *Epkw, *Ekat, *Elokm, *Ewaga, *EwagaB, *Ecz;
    QComboBox* CBwal;
    QLabel *STstan, *Lstan, *Lukri, *LcenaN, *STckli, *Lez, *Lrent;
    QLineEdit* Esn;
    QCheckBox* CBdw;
    QDateEdit* DTdw;
    QLineEdit *Eidarm, *EilArm;
    // ---- the rest of the form
    QCheckBox *CB1W, *CBz, *CBhc, *CBtnk, *CBckli;
    QComboBox* CBtyp;
    QPushButton *Bzap, *Bkon, *Bautonr, *BWG, *Bup, *Bdown, *Bhc, *Bhcd, *Dodwyl, *Bpokarm;
    QPushButton *BwstW, *BwstE;
    QLineEdit *ElastW, *EnowW, *ElastE, *EnowE;
    QLabel *LroznW, *LroznE;
    TLinkLabel *HLjm, *HLsv, *HLkur;
    QTabWidget* PageCen;
    QWidget *TabCeny, *TabSN, *TabTr, *TabNier, *TabArm;
    QTableView *SG, *SGsn, *SGarm;
    QStandardItemModel *History, *Serials, *Livestock;

    // ---- for the sales callers: the controls from a line (a change, mode "E") and the line the
    // controls hold after result 1 (prices in the basis, the purchase price net, the kind, the
    // serial number or livestock number); ID and owner columns are the caller's.
    void LoadLine(const TSalesLine& line);
    TSalesLine LineAsEntered() const;

    // ---- operations
    void ClearLine();
    // A new line of the given fields: as ClearLine, then LoadLine, each field set once.
    void NewLine(const TSalesLine& line);
    void FormShow();
    void ApplyServiceInvoiceMode();
    void DiscountFromPrices();
    void LoadSerialNumbers();
    void SaveMeterReading(const QString& meter);  // "w" water, "e" energy
    void BZapClick();
    void BkonClick();
    void CBrabClick();
    void CBnoc0Click();
    void CBhcClick();
    void CBckliClick();
    void CB1WClick();
    void CBzClick();
    void BautonrClick();
    void BWGClick();
    void DodwylClick();
    void HLkurClick();
    void PageCenChange();
    void BpokarmClick();
    void EiChange();
    void EiExit();
    // The price rules, run with the field the change came from.
    void PriceRule(PriceField changed, PriceField focus);

  protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

  private:
    void BuildLayout();
    // What ClearLine and NewLine start a line with besides its fields.
    void ClearLineState();
    void ShowHistory(const QList<QStringList>& rows);
    TLinePrices GatherPrices() const;
    void ShowPrices(const TLinePrices& p);
    PriceField FocusField() const;
    double VatRate() const;
    bool adjusting_ = false;
};

}  // namespace trovela
