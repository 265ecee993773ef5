#pragma once
// TFfaktury "Sprzedaż": the sales register. Lists the issued sales documents by period, register,
// client, agent, client group, goods, kind and payment state, searches and sorts them, and starts
// the operations on a document.
#include <optional>

#include "core/forms/IndexedOrder.h"
#include "core/forms/ListWindow.h"
#include "printing/preview/DocumentPrints.h"
#include "sales/lists/SalesRegisterQuery.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QMenu;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;
class QTableView;
class QTimer;

namespace trovela {

class TFfaktury : public TListWindow {
    Q_OBJECT
public:
    explicit TFfaktury(QWidget* parent = nullptr);

    // "F" the ordinary register, "W" looking an invoice up (a double click answers OK).
    QString OpenMode = "F";
    Q_PROPERTY(QString OpenMode MEMBER OpenMode)
    Q_PROPERTY(QString ListMode MEMBER OpenMode)

    QComboBox* CBidx = nullptr;
    QCheckBox* CBpo = nullptr;
    QComboBox* CBok = nullptr;
    QDateEdit* DTod = nullptr;
    QDateEdit* DTdo = nullptr;
    QComboBox* CBrej = nullptr;
    QComboBox* CBzap = nullptr;
    QComboBox* CBtyp = nullptr;
    QLineEdit* EAlias = nullptr;
    QComboBox* CBak = nullptr;
    QComboBox* CBgk = nullptr;
    QLineEdit* Etow = nullptr;
    QPushButton* Bflt = nullptr;
    QPushButton* Bsum = nullptr;
    QPushButton* Bdru = nullptr;
    QPlainTextEdit* M1 = nullptr;
    QTableWidget* SGs = nullptr;  // the sums per currency
    QTabWidget* PCs = nullptr;    // the lines and the payments of the current document
    QTableView *DBGs = nullptr, *DBGp = nullptr;
    TSqlRowModel *LinesModel = nullptr, *PaymentsModel = nullptr;

    virtual TSalesFilter Filter() const;
    virtual void ApplyPeriod(int index);
    // Rebuilds the list from the filters.
    Q_INVOKABLE void BuildFilter() { Refresh(); }
    // Positions the list on the document.
    Q_INVOKABLE bool LocateDocument(const QString& id) { return SelectId(id); }

    // "F5 - Nowa faktura": the kind chooser, then the list again.
    void NewDocument();
    // "Zmień": the document in its editor, then the list again on the same row.
    void EditDocument();
    // "Sumuj": the sums of the listed documents per currency into SGs.
    Q_INVOKABLE virtual void SumSales();

    // A link of the operations panel or a menu item by its code.
    Q_INVOKABLE void APoperacjeAnchorClick(const QString& code) { OperationClick(code); }
    // The operations on the selected document.
    // "K" the clone, "KP" a pro-forma into a document of the kind.
    Q_INVOKABLE void CloneDocument(const QString& mode, const QString& kind = {});
    void ChangeNumber();
    void DeleteDocument();
    void EnterPayment();
    void ChangeStillDue();
    void ClearPaymentDate();
    void FiscaliseReceipt();
    void CorrectDocument();
    void CashPayment(bool bank);
    // "Drukuj Faktury Klienta": the statement of the row's client through its options.
    void PrintClientInvoices();
    void PaymentDemand(bool interestNote);
    void ShowClientCard();
    void OpenPrintDialog();
    // Enter, a double click and "Podgląd wydruku": the current document's printout in the
    // preview.
    void PreviewDocument();
    // The conversions: a pro-forma into a reservation, the receipt of an invoice (the panel
    // PanFP, then BwysFPClick), an invoice from a receipt.
    void ReservationFromProforma();
    void ReceiptFromInvoice();
    void BwysFPClick();
    void InvoiceFromReceipt();
    // "Tax-Free": the traveller's data, then the form written.
    void IssueTaxFree();
    // The printout of the listed documents, and their export.
    void PrintRegister();
    void ExportRegister();
    TSalesRegisterPrint RegisterPrint() const;

    // Deleting a document linked to another asks whether its lines go too.
    bool AskLinkedLines = true;

    QMenu *pmPRO = nullptr, *pmZap = nullptr, *pmDruk = nullptr, *pmWind = nullptr,
          *pmSum = nullptr;
    QPushButton *Bdozap = nullptr, *BdatZ = nullptr;
    // "Wystawienie Paragonu z Faktury".
    QFrame* PanFP = nullptr;
    QLabel* LFP = nullptr;
    QComboBox* CBrpar = nullptr;
    QDateEdit* DTpar = nullptr;
    QCheckBox* CBfisk = nullptr;
    QPushButton *BwysFP = nullptr, *Lzfp = nullptr;
    // "Wystawienie Paragonu z Faktury VAT Końcowej".
    QFrame* PanFPK = nullptr;
    QLabel* LFPK = nullptr;
    QComboBox* CBrpark = nullptr;
    QDateEdit* DTpark = nullptr;
    QLineEdit *N2 = nullptr, *V2 = nullptr, *N1 = nullptr, *V1 = nullptr, *Eproc = nullptr,
              *N4 = nullptr, *V4 = nullptr, *N0 = nullptr, *N3 = nullptr;  // number fields
    QPlainTextEdit* Mt = nullptr;
    QCheckBox* CBfiskK = nullptr;
    QPushButton *BwysFPK = nullptr, *HTMLabel1 = nullptr;
    void BwysFPKClick();

protected:
    void AddClick() override { NewDocument(); }
    void LoadList() override;
    void FormShow() override;
    void OperationClick(const QString& code) override;
    void DefaultAction(const QString& id) override;

private:
    void SearchChanged();
    void FillRegisters();
    void ShowRow();
    void BuildOperations();
    void LoadDetail();
    // The selected row's values; false (nothing to do) without one.
    std::optional<TSqlRow> Selected(QString& id) const;
    void Reposition(const QString& id);
    // Fills the receipt panels' register boxes once after each show.
    void ListReceiptRegisters();
    bool receiptRegistersListed_ = false;
    QString invoiceForReceipt_;
    int rowsShown_ = 0;  // ShowRow's runs, so that one reload shows its row once
    // The positions of the list read down its order's index (every so many rows), read when the
    // user stops on the list, so that a far document found by the search counts at most a step of
    // entries; each reload a run of its own.
    void ReadPositionsWhenIdle(quint64 run);
    TKeptPositions positions_;
    QTimer* positionsTimer_ = nullptr;
    quint64 listRun_ = 0;
    bool byOrderIndex_ = false;  // the list as read last runs down its order's index
};

}  // namespace trovela
