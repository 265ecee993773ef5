#pragma once
// TFfaktAddL "Dokument": the one editor of every sales document kind. A caller obtains it through
// the form factory, writes the public fields of its request (OpenMode, DocKind and the fields of
// the mode), shows it modally and takes the result 1 as "saved"; every other way of closing
// answers the cancel result. Each show rebuilds the form (OpenSalesDocument); a new document is a
// draft from then on. Closing without saving asks when there is something to lose and undoes
// this editor's drafts as a whole.
#include <QDate>
#include <QDialog>
#include <QHash>
#include <QString>
#include <optional>

#include "sales/editor/MarginCosts.h"
#include "sales/editor/SalesBuyer.h"
#include "sales/editor/SalesImport.h"
#include "sales/editor/SalesDraft.h"
#include "sales/editor/SalesOpening.h"
#include "sales/editor/SalesSave.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QProgressBar;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStandardItemModel;
class QTabWidget;
class QTableView;
class QWidget;

namespace trovela {

class TLinkLabel;
class TSalesLineModel;

class TFfaktAddL : public QDialog {
    Q_OBJECT
  public:
    explicit TFfaktAddL(QWidget* parent = nullptr);
    ~TFfaktAddL() override;

    // ---- public fields of the calling interface
    QString OpenMode, DocKind, DocID, ClientID, SourceID, SourceIDList, CloneNrR, CloneKind,
        SourceNrR, PriceBasis, ChosenPriceBasis, FinalInvoiceVariant, FromServiceOrder,
        ServiceOrderNoSpec, ServiceOrderText;
    double AdvancePercent = 0, AdvanceAmount = 0;
    bool MergeLines = false;
    Q_PROPERTY(QString OpenMode MEMBER OpenMode)
    Q_PROPERTY(QString DocKind MEMBER DocKind)
    Q_PROPERTY(QString DocID MEMBER DocID)
    Q_PROPERTY(QString ClientID MEMBER ClientID)
    Q_PROPERTY(QString SourceID MEMBER SourceID)
    Q_PROPERTY(QString SourceIDList MEMBER SourceIDList)
    Q_PROPERTY(QString CloneNrR MEMBER CloneNrR)
    Q_PROPERTY(QString CloneKind MEMBER CloneKind)
    Q_PROPERTY(QString SourceNrR MEMBER SourceNrR)
    Q_PROPERTY(QString PriceBasis MEMBER PriceBasis)
    Q_PROPERTY(QString ChosenPriceBasis MEMBER ChosenPriceBasis)
    Q_PROPERTY(QString FinalInvoiceVariant MEMBER FinalInvoiceVariant)
    Q_PROPERTY(QString FromServiceOrder MEMBER FromServiceOrder)
    Q_PROPERTY(QString ServiceOrderNoSpec MEMBER ServiceOrderNoSpec)
    Q_PROPERTY(QString ServiceOrderText MEMBER ServiceOrderText)
    Q_PROPERTY(double AdvancePercent MEMBER AdvancePercent)
    Q_PROPERTY(double AdvanceAmount MEMBER AdvanceAmount)
    Q_PROPERTY(bool MergeLines MEMBER MergeLines)

    // ---- state shared by the editor's routines
    QString ShownMode;
    QString HeaderTable() const;
    QString DocYear, DocMonth;
    QString BuyerMail, BuyerCountry;
    QString ShownAlias, ShownNip, LookupAlias, LookupNip, ShownBuyerNote;
    double PaidAtOpen = 0;
    // The units the rate of the document is quoted for (`przel`, 100 for HUF): those of the rate
    // picked or of the document opened while its currency stays, else the currency's "za ile".
    QString RateUnitsCurrency;
    int RateUnitsKept = 1;
    int DocumentRateUnits() const;
    TSalesDraft Draft;
    // The header as last gathered; the lines live in the grid's model (Lines) once shown.
    TSalesDocument Document;
    TWrittenDraftHeader WrittenHeader;  // the draft header as this editor last wrote it

    // ---- components
    QLabel* L1;
    QComboBox* CBr;
    QSpinBox* Enr;
    QLabel* STnrr;
    QDateEdit* DTwy;
    QComboBox* CBou;
    QComboBox* CBak;
    QPushButton* Bkon;
    QTabWidget* PageC;
    QWidget* Tab1;
    QWidget* TabPoz;
    // buyer
    QLineEdit *Ealias, *ENIP, *Enipx, *En1, *Ekp, *Emi, *Eul, *Ereg;
    QComboBox* CBrp;
    QPushButton *Bszkli, *Bdodkli, *Bedykli;
    // buyer pages: payer, receiver, delivery address, flat-rate farmer
    QTabWidget* PageCno;
    QWidget *TabPL, *TabOD, *TabAD, *TabRR;
    QCheckBox* ChOdb;
    QPushButton* BszOdb;
    QCheckBox* CBof;
    QLabel *imBlok, *Lceni, *Lceni2;
    QPlainTextEdit* Mk;
    QComboBox* CBzasob;
    TLinkLabel* HLzasob;
    QLineEdit *Ealo, *Enipo, *En1o, *Ekpo, *Emio, *Eulo;
    QPlainTextEdit* Mad;
    QLineEdit *Erdow, *Erdn, *Erprz, *Erba, *Ernr, *Erdz;
    QCheckBox *CBfundRR, *CBfund1z, *CBrr14;
    QPushButton* Broln;
    // payment
    QComboBox* CBfp;
    QSpinBox* Edni;
    QDateEdit* DTpl;
    QCheckBox *CHLdot, *CBdni, *CBDS;
    QDateEdit* DTsp;
    QComboBox* CBkb;
    QLabel *Lba, *Lswift;
    // notes and advanced
    QPlainTextEdit* Mn;
    TLinkLabel *Lslow, *HLnot;
    QDoubleSpinBox *Erab, *Erabp;
    QCheckBox* CBrab2;
    QLineEdit *Ezam, *Edef, *Eodeb, *Epro, *Eszt;
    QComboBox* CBdo;
    QCheckBox *CBprotp, *CBprzel, *CBukri, *CBsumil, *CBrab;
    QComboBox *CBjez, *CBwal, *CBkbPLN;
    QDoubleSpinBox* Ekur;
    QDateEdit* DTwyc;
    QLineEdit* ENBP;
    QCheckBox *CBwalkraj, *CBexp, *CBwdtf, *CB2jez, *CBvat0, *CBwdt, *CBnoKurs, *CBwdtu;
    // lines page
    QTableView* SG;
    TSalesLineModel* Lines;
    QComboBox *CBNB, *CBrc;
    QPushButton *BpozR, *BPozK, *BpozImp;
    // the import menu of "F7 - Import z ..." and the template button the form keeps hidden
    QMenu* pmImp;
    QAction *Importujzoferty1, *Importujzzamwie1, *ImportujzWZ1, *ImportujzeZleceserwisowych1,
        *mWzor, *mimpEX, *mZapWzor;
    QPushButton* Bwzor;
    // the spreadsheet import panel
    QWidget* Panimp;
    QLineEdit *Epl, *Eimp1, *Eimp2, *Eimp3, *Eimp4, *Eimp5, *Eiw1, *Eiw2;
    QPushButton *Bpl, *Bimp;
    QCheckBox *CBstan, *CBreka;
    QProgressBar* PBar;
    TLinkLabel* HTMLabel5;
    // the offers and orders whose lines were imported (the save realises them)
    QStringList ImportedOffers, ImportedOrders;
    // quick line entry
    QWidget* PanSz;
    QLineEdit* Ekod;
    QComboBox* nCB;
    QPlainTextEdit* Enazw;
    QLineEdit *Ec, *Ei;
    QComboBox *CBsv, *CBJM, *CBm;
    QPushButton *BDods, *ImHlp;
    QCheckBox *CBstopN, *CBstopC, *CBstopI;
    QLabel *Lcens, *STTU;
    QCheckBox* CB1W;
    // page links
    QPushButton *BPar, *Bparlo, *Bexpo;
    // the fields the goods look-up fills for the add
    double EntryCostNet = 0, EntryCostGross = 0, EntryPriceBeforeDiscount = 0,
           EntryProposedPrice = 0, EntryStock = -1, EntryWeightNet = 0, EntryWeightGross = 0,
           EntryVatRate = 0;
    bool EntryIsGoods = false;
    QString EntryPkwiu, EntryCatalogueNo, EntryGroup, EntryStorageLocation, LastLookedUpCode;
    double LastEntryQuantity = 0;
    // receipt panel (kind "PAR")
    QWidget* PanPAR;
    QDateEdit *DTwypa, *DTsppa, *DTwycp;
    QComboBox *CBfppa, *CBwalp, *CBjezp;
    QDoubleSpinBox* Ekurp;
    QLineEdit *ENBPp, *Edefp;
    QCheckBox* CBzap;
    QCheckBox* CBfi;  // "Fiskalizować"
    QPlainTextEdit* Mpaim;
    TLinkLabel* LslowP;
    QPushButton* BszkliP;  // "..." the buyer of a receipt
    // margin page (kind "RMA")
    QWidget* TabM;
    QTableView* SGm;
    QCheckBox* CBkoVM;
    QComboBox* CBsvm;
    QPushButton* BkosztM;  // "Dodaj koszt"
    TLinkLabel* PanMarOp;
    QLineEdit *Ek, *Ef, *Ewm;
    QDateEdit* DTm;
    QLabel *SmWa, *SmKo, *SmMa, *SmVAT;
    QStandardItemModel* MarginGrid;
    QList<TMarginCost> MarginCostRows;
    // payments and history page
    QWidget* TabW;
    QWidget* PanWp;
    QTableView *SGww, *SGh, *SGhp;
    QStandardItemModel *History, *HistoryLines;
    QCheckBox *CBnf, *CBzal;
    QLabel *STwaf, *STnza, *STzal, *Lzalicz;
    QPushButton* Bhist;  // the next page of the history
    // the payments of a saved document: the rest to pay, a receipt to record, the list
    QLabel *Lwdozap, *LbankW;
    QDoubleSpinBox* Ewzap;
    QRadioButton *Rwk, *Rwb;
    QComboBox* CBwb;
    QPushButton* BwZap;
    QStandardItemModel* Payments;
    // footer
    QLabel *STb, *STn, *STwab;
    QDoubleSpinBox* Ezap;
    QCheckBox *CBKP, *CBbank, *CBvisa;
    QPushButton *BzapPl, *Bzap, *Bdru;

    // ---- operations
    void FormShow();
    // The footer's totals counted from the grid's lines, or as counted already.
    void RefreshTotals();
    void ShowTotals(const TSalesTotals& totals);
    // F6, "Dodaj z kartoteki": the line picker, then the document's lines read again.
    void BPozKClick();
    // The header from the controls (number, dates, terms, flags, options).
    TSalesHeader GatherHeader() const;
    // Recomputes the totals and writes the draft header.
    bool WriteDraftHeaderNow();
    int ProposeNextNumber();
    void UpdatePaymentDate();
    void BkonClick();
    // The save: the checks, the payment dialog, the write in one transaction, then the fiscal
    // receipt, the print question and closing with 1. withSender: started by the button (the
    // payment dialog then opens only when something is paid on the document).
    void BzapClick(bool withSender = false);
    void BzapPlClick();
    // The preview of the document as it stands (the header written as a draft first).
    void BdruClick();
    // The receipt dialog of a saved margin-scheme invoice (after the save).
    void ShowMarginReceipt(const QString& docId, const QString& number, double margin);
    // Preview of the settlement annex of the edited margin-scheme invoice.
    void PrintMarginAnnex();
    void PanMarOpAnchorClick(const QString& code);
    // The footer's channel boxes (at most one ticked), the paid amount's colour, "Zapłacono".
    void KeepOnePaymentChannel(QCheckBox* ticked);
    void CBKPClick();
    void CBbankClick();
    void CBvisaClick();
    void EzapChange();
    void CBzapClick();
    // The payments page of a saved document: the list, a receipt recorded at once, an
    // allocation changed ("Z") or removed ("U").
    void FillPaymentsList(const QString& docId);
    void BwZapClick();
    void SGwwAnchorClick(int row, const QString& code);
    // The cash receipt posted by the last save (for its voucher print).
    QString CashReceiptID;
    // Handlers of the header fields.
    void CBrChange();
    void EnrChange();
    void DTwyChange(bool byUser);
    // fromTotals: run by the totals, which keep an amount the user typed in "Wpłata".
    void EdniChange(bool fromTotals = false);
    void DTplChange();
    void CBkbClick();
    void CBNBChange();
    void CBwdtfClick();
    void CBexpClick();
    void CBwdtClick();
    void B1xkursClick();
    void DTwypaChange();
    void CBwalpClick();
    void ChOdbClick();
    void BrolnClick();
    void ErabChange();
    void ErabpChange();
    void CBrab2Click();
    // The links beside the dictionary combos, the rates and the discount ("FP", "OU", "KB",
    // "WD", "AK", "SW", "KU", "KUP", "LICZRAB") and of the invoice note ("R", "W").
    void LslowAnchorClick(const QString& code);
    void HLnotAnchorClick(const QString& code);
    void LoadDefaultInvoiceNote();
    // The header discount applied to every line (asking first, line by line where a line has a
    // discount of its own); the lines are rewritten as drafts with their stock.
    void RecalcDocumentDiscount();
    // Shows the panels of the kind and the mode.
    void UpdateSidePanels();
    // The lines: one typed in the line editor, a grid row changed through it, a row deleted,
    // the links of the actions column.
    void BpozRClick();
    void ChangeLine(int row);
    void DeleteLine(int row);
    void SGAnchorClick(int row, const QString& code);
    // The buyer: looked up by tax number ("N") or alias ("A"), a card loaded (by tax number, by
    // alias, or by identifier), put into the controls; searched, added and changed in the card
    // file; the receiver searched; the buyer's resources, note and history.
    void LookUpBuyer(const QString& kind);
    void LoadBuyer(const QString& id, const QString& alias, const QString& mode,
                   const QString& id2, const QString& nip);
    void ApplyBuyer(const TBuyerFields& b);
    void ClearBuyer();
    void BszkliClick();
    void BszOdbClick();
    void BszkliPClick();
    void BdodkliClick();
    void BedykliClick();
    void CBofClick();
    void CBrpChange();
    void EkpChange();
    void EkpoChange();
    void HLzasobAnchorClick();
    void LoadBuyerResources(const QString& id);
    void LoadBuyerNote(const QString& id, const QString& alias);
    void LoadBuyerHistory(const QString& id, bool nextPage = false);
    void SGhClickCell(int row);
    // The remembered switches (each click stores its firm setting) and the page links.
    void CBprzelClick();
    void CBrabClick();
    void CBsumilClick();
    void CBDSClick();
    void CBfund1zClick();
    void CBstopCClick();
    void CBstopIClick();
    void CBstopNClick();
    void CB1WClick();
    void BParClick();
    void BparloClick();
    void BexpoClick();
    void MkChange();
    void MnChange();
    // Quick line entry: the goods of the code ("k") or the name ("n") into the entry row (false
    // when none), and the add of the entry row as a line. Given `heldName` (and `heldPrice`), the
    // lookup answers the line's name (and price text) there instead of writing it into the name
    // (price) field; the add given them takes them from there and writes them into the fields only
    // where the line is not added (a line added at once leaves the fields as it found them).
    // Where the goods or the buyer's price lists cannot be read the lookup says why and answers
    // false with `readFailed` set, the entry row as it was (the card's own price may not be the
    // buyer's); nothing was found then only as far as the reads went.
    bool LookUpEntryGoods(const QString& by, QString* heldName = nullptr,
                          QString* heldPrice = nullptr, bool* readFailed = nullptr);
    void DDodsClick(const QString* heldName = nullptr, const QString* heldPrice = nullptr);
    void EkodLookupSelect(const QString& code);
    void nCBSelect(const QString& name);
    // The warehouse of a line the entry row adds: the one chosen with several warehouses, else
    // (none chosen, or the firm keeps one) warehouse "1".
    QString EntryWarehouse() const;

    // Lines from elsewhere: the import menu, offers / orders / goods issues / service orders
    // picked in the documents chooser ("o", "z", "wz", "zlec"), a template, a spreadsheet, and
    // the document's lines kept as a new template.
    void BpozImpClick();
    void ImportFromDocuments(const QString& chooserKind);
    void Importujzoferty1Click() { ImportFromDocuments("o"); }
    void Importujzzamwie1Click() { ImportFromDocuments("z"); }
    void ImportujzWZ1Click() { ImportFromDocuments("wz"); }
    void ImportujzeZleceserwisowych1Click() { ImportFromDocuments("zlec"); }
    void BwzorClick();
    void mWzorClick() { BwzorClick(); }
    void mZapWzorClick();
    void mimpEXClick();
    void HTMLabel5Click();
    void BplClick();
    void BimpClick();
    // What a line taken from elsewhere gets from the document.
    TLineContext LineContext() const;
    // The lines added to the draft in one transaction and to the grid; the totals and the
    // draft header follow. False (nothing added) with the database's text shown.
    bool AddLinesNow(QList<TSalesLine>& lines, bool takeStock);
    // The margin-scheme page: the costs and the summary reloaded, a cost added, a cost row's
    // links ("U" deletes it), the VAT of the margin for the chosen rate.
    void LoadMarginCosts();
    void AddMarginCost();
    void SGmAnchorClick(int row, const QString& code);
    void CBsvmClick();

    // The last opening (for the window and its tests).
    const TOpenedDocument& Opened() const { return opened_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  public:
    void reject() override;

  private:
    void BuildImportWidgets(QWidget* linesPage, class QVBoxLayout* lines);
    void BuildMarginWidgets();
    void ShowMarginSummary(const TMarginSummary& s);
    TMarginChange MarginChange() const;
    void ShowPrintDialog(const QString& docId, const QString& number, const QString& fiscalText);
    void BuildLayout();
    void ShowHeader();
    void NotAvailable(const QString& what);
    TOpenedDocument opened_;
    QList<THistoryRow> history_;
    QHash<QString, TLineSideRows> sideRows_;  // per line of this session
    void UndoSideRows(const QString& lineId);
    bool historyMore_ = false;
    bool closing_ = false;
    bool saving_ = false;
    bool paidTyped_ = false;   // "Wpłata" holds what the user typed, not the proposal
    bool codeChosen_ = false;  // the code list chose a code, its line not yet looked up
    // The goods card the last look-up of the entry row found, and its code: a line added at once
    // in the look-up's click takes its stock from this card without reading it again.
    TPostingCard entryCard_;
    QString entryCardCode_;
    QList<TDocPayment> payments_;
    // The goods names the name list was last filled from (the shared list as it was then): the
    // list is sorted and filled again only when the shared one has changed since.
    QStringList listedNames_;
    void FillNameList();
    // The header's Inf tags as last made, and what they were made from: the draft header is
    // gathered at every line, mostly with the options as they were.
    struct TMadeInf {
        TDocOptions options;
        QString kind;
        int language = -1;
        QString inf;
    };
    mutable std::optional<TMadeInf> madeInf_;
    // The stored texts ("yyyyMMdd") of the dates the header and its lines were last given, each
    // with its date: the header is gathered at every line, mostly with the dates as they were,
    // and a date is formatted again only once it has changed.
    struct TDateText {
        QDate date;
        QString text;
    };
    mutable QList<TDateText> dateTexts_;
    QString StoredDateText(const QDate& date) const;
};

}  // namespace trovela
