#pragma once
// TFzakAdd "Zakup": the editor of a purchase invoice. A caller sets OpenMode ("N" new, "E" edit
// DocID), shows it modally and takes 1 as "saved". The purchase is a draft while it is entered
// (TPurchaseDraft): its lines take their stock as they are written, the save turns everything
// into saved rows in one transaction with the payout, and closing without saving (after the
// question) undoes this editor's drafts.
#include <QList>
#include <QString>

#include "core/forms/EntryDialog.h"
#include "purchases/PurchaseDraft.h"
#include "purchases/PurchasePayment.h"
#include "purchases/PurchaseSave.h"
#include "purchases/PurchaseTotals.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;
class QTableWidget;
class QTimer;
class QTreeWidget;
class QWidget;

namespace trovela {

struct TClientRecord;
class TSqlRowModel;

class TFzakAdd : public TEntryDialog {
    Q_OBJECT
  public:
    explicit TFzakAdd(QWidget* parent = nullptr);

    QString OpenMode = "N", ShownMode = "N", DocID, DocKind, DocNumber, SupplierID,
            PriceBasis = "N";
    double LinesTotal = 0;
    Q_PROPERTY(QString OpenMode MEMBER OpenMode)
    Q_PROPERTY(QString ShownMode MEMBER ShownMode)
    Q_PROPERTY(QString DocID MEMBER DocID)
    Q_PROPERTY(QString DocKind MEMBER DocKind)
    Q_PROPERTY(QString DocNumber MEMBER DocNumber)
    Q_PROPERTY(QString SupplierID MEMBER SupplierID)
    Q_PROPERTY(QString PriceBasis MEMBER PriceBasis)
    Q_PROPERTY(double LinesTotal MEMBER LinesTotal)

    Q_INVOKABLE void ResetForNewPurchase();
    Q_INVOKABLE void LoadPurchase();
    Q_INVOKABLE int ProposeNumber();
    Q_INVOKABLE void LoadLines();
    // A line just written: its row alone added to the grid (the whole grid reloaded when it does
    // not sort last).
    void AppendLine(const QString& lineId);
    void AppendLine(const TPurchaseLine& line);  // as the save wrote it
    Q_INVOKABLE void SumLines();
    Q_INVOKABLE void RefreshHeaderTotals();
    Q_INVOKABLE bool WriteHeaderQuietly();
    void LookupSupplier(const QString& how);
    void OpenLineEditor(const QString& presetCode = {}, const QString& presetWarehouse = {},
                        const QString& lineId = {});
    void BzapClick() override;
    void done(int result) override;

    // The header as the form shows it, and the whole save request.
    TPurchaseHeader HeaderFromForm() const;
    TPurchaseSave SaveRequest() const;
    const QList<TPurchaseLine>& Lines() const { return lines_; }
    TPurchaseDraft& Draft() { return draft_; }

    // Components (names of the design).
    QTabWidget* PageC;
    QComboBox *CBr, *CBfp, *CBNB, *CBwal, *Csv0, *Csv1, *Csv2, *Csv4, *CBko, *CBgk;
    QLineEdit *Enr, *ENIP, *Enipx, *Ealias, *En1, *Ekp, *Emi, *Eul, *EFa, *Edni, *Ekur, *ENBP,
        *Eclo, *Erab, *Ezam, *Edef, *Egosp, *Erdow, *Erdn, *Erprz, *Erba, *Ernr, *Erdz;
    QLineEdit *N0, *B0, *N1, *V1, *B1, *N2, *V2, *B2, *N4, *V4, *B4;
    QLineEdit *EKwF, *Ewpln, *Ezap, *Ewzap;
    QLabel *STnrr, *STPZ, *STb, *STwal, *STNB, *Lwdozap, *Lbank, *Lpanel;
    QDateEdit *DTwy, *DTfa, *DTpl, *DTkur;
    QRadioButton *Rkik, *Rkiu, *Rkii, *Rwk, *Rwb;
    QCheckBox *CBpozy, *CBpozy2, *CBkp, *CBbank, *CBRR, *CBfundRR, *CBfund1z, *CBrr14, *CBzk,
        *CKP11, *CKPn;
    QPlainTextEdit* M1;
    QPushButton *Bszkli, *Bedykli, *Bdodkli, *Bkurs, *Brab, *BpozR, *Bkart, *Bss, *Bimp, *BzmPoz,
        *BusPoz, *BPZ = nullptr, *BPZdru, *BdruEty, *BwZap, *BwZm, *BwUs, *Bwzazp, *Bn;
    QTableWidget *SG, *SGww;
    // Goods catalogue panel.
    QWidget* PanKa;
    QComboBox *PageSz, *CBro, *CBgr, *CBpr, *CBma;
    QLineEdit* Esz;
    QTableView* DBG;
    QPushButton *CZamKa, *BkaV;
    QCheckBox* CBgrd;
    QTreeWidget* TVg;
    Q_INVOKABLE void QueryCatalogue();
    // Quick entry.
    QWidget* PanSs;
    QLineEdit *Ekod, *Enazw, *Ec, *Ei;
    QComboBox *CBsv, *CBJM, *CBm, *CBwb;
    QPushButton *BDods, *BzamkSS;

  protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    // The grid and the payment page as lines_ and payments_ hold them (Load... reads them first).
    void ShowLines();
    void ShowPaymentPage();
    void ShowLineRow(int row);
    void ShowLinesTotals();
    void PrintGoodsLabels();
    void FillSupplierFromClient(const TClientRecord& c);
    void ApplyOrigin();
    void ApplyPriceBasis();
    void ApplyFarmer();
    void RefreshPanel();
    // Whether "->" (the payment made the value) can be pressed: only when they differ.
    void ShowPayButton();
    // While held, a change of the value or the payment sets the button once, at the release.
    class THoldPayButton {
      public:
        explicit THoldPayButton(TFzakAdd* f);
        ~THoldPayButton();
        THoldPayButton(const THoldPayButton&) = delete;
        THoldPayButton& operator=(const THoldPayButton&) = delete;

      private:
        TFzakAdd* f_;
    };
    int payHeld_ = 0;
    bool payToldWhileHeld_ = false;
    // What the panel showed last, made from (RefreshPanel).
    struct TPanelKey {
        int origin = 0;
        QString alias;
        int lines = 0;
        double total = 0;
        bool pristine = false, noSupplier = false, saved = false, noPayments = false;
        bool operator==(const TPanelKey&) const = default;
    };
    TPanelKey panelKey_;
    bool panelShown_ = false;
    void RateRowTyped(int row, bool net);
    // A new purchase's "Zapłata" as its payment form and term propose it.
    bool PaysNow() const;
    void ProposePayment();
    double RateOf(const QComboBox* c) const;
    double RateValue() const;
    // The units the rate is quoted for (`przel`, 100 for HUF): those of the rate picked or of the
    // purchase opened while its currency stays, else the currency's "za ile".
    int RateUnitsValue() const;
    QString rateUnitsCurrency_;
    int rateUnitsKept_ = 1;
    // A rate other than one PLN for one unit: the foreign-currency rows are shown.
    bool ForeignRate() const;
    void LoadPaymentPage();
    void AddQuickLine();
    void LookupQuickCode();
    void DeleteSelectedLine();
    // "Import z PZ": receipts chosen in TFdokPZW are attached to the purchase.
    void ImportReceipts();
    // "Usuń PZ z Fa": the receipt of the line and all its lines go back to stand alone.
    void DetachReceiptOfLine(int row);
    void PushDiscount();
    void ImportSpreadsheet();
    void ImportKamsoft();
    void FinishImport(const struct TImportResult& r);
    bool Pristine() const;
    bool CheckRights() const;
    int SelectedLine() const;

    void ChooseCatalogueRow(int row);
    TSqlRowModel* catalogue_ = nullptr;
    QTimer* searchTimer_ = nullptr;
    TPurchaseDraft draft_;
    QList<TPurchaseLine> lines_;
    // The sums of lines_, kept as lines are added (made again when the lines are read anew).
    const TPurchaseLineSums& LineSums();
    TPurchaseLineSums sums_;
    bool sumsStale_ = true;
    QList<TPaymentRow> payments_;
    QString loadedNrR_, loadedDwy_, year_, month_, lastNip_, lastAlias_, lastQuickCode_;
    QString quickKind_ = "T", quickKat_, quickGr_, quickPkw_, quickPr_;
    double foreignValue_ = 0;
    bool loading_ = false, changed_ = false;
    bool headerWritten_ = false;  // the draft header is in the database (since the opening)
};

}  // namespace trovela
