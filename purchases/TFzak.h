#pragma once
// TFzak "Zakupy": the purchase register. Lists the purchase documents and corrections by period,
// register, supplier, goods, client group, payment state and cost kind, sums them per currency,
// exports them, and starts the operations on a purchase.
#include "core/forms/ListWindow.h"
#include "purchases/PurchaseRegister.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QMenu;
class QTableView;
class QTableWidget;

namespace trovela {

class TFzak : public TListWindow {
    Q_OBJECT
public:
    explicit TFzak(QWidget* parent = nullptr);

    QComboBox* CBidx = nullptr;
    QLineEdit* EAlias = nullptr;
    QLineEdit* Etow = nullptr;
    QComboBox* CBrej = nullptr;
    QComboBox* CBg = nullptr;
    QComboBox* CBzap = nullptr;
    QComboBox* CBko = nullptr;
    QComboBox* CBok = nullptr;
    QDateEdit* DTod = nullptr;
    QDateEdit* DTdo = nullptr;
    QTabWidget* PageO = nullptr;
    QTableView* DBGs = nullptr;
    TSqlRowModel* LinesModel = nullptr;
    QTableView* DBGp = nullptr;
    TSqlRowModel* PaymentsModel = nullptr;
    QTableWidget* SGs = nullptr;
    QPlainTextEdit* M1 = nullptr;

    TRegisterFilter Filter() const;
    void ApplyPeriod(int index);

    void NewPurchase();
    void NewReceipt();
    void EditDocument();
    void DeleteDocument();
    void NewCorrection();
    // "Zmień kwotę DO ZAPŁATY": the payment dialog (TFakZap) for the purchase; its amount and
    // date are noted on the invoice.
    void RecordPaymentOnInvoice();
    // "Exportuj PZ (cena zak)" / "Exportuj PZ (ceny sp.)": the current purchase's lines as "PZ.xls".
    void ExportCurrentPurchase(bool salePrices);
    // A payout of the purchase: the cash (KW) or bank (BW) payment editor when this build has
    // it, else a direct payout of the typed amount.
    void PayByCash();
    void PayByBank();
    void Compensate();
    void Reinvoice();
    void ShowSupplierCard();
    QMenu* pm = nullptr;     // the grid's popup menu
    QMenu* pmZap = nullptr;  // "Wprowadź Zapłatę"
    QMenu* pmOpc = nullptr;  // the "Opcje" button
    void ChangeAmountDue();
    void ClearPaymentDate();
    void Sum();
    void PrintReceipt();
    void PrintRegister();
    // "FV RR" / "FV Wewn. WNT" and their "drukuj" links.
    void Issue(bool farmer);
    void PrintIssued(bool farmer);

protected:
    void LoadList() override;
    void FormShow() override;
    void OperationClick(const QString& code) override;
    void DefaultAction(const QString& id) override { EditDocument(); }
    void AddClick() override { NewPurchase(); }
    void ExportClick() override;

private:
    void Pay(bool bank);
    // The register number of a live correction of the purchase numbered nrR; "" when none.
    QString CorrectionOf(const QString& nrR) const;
    void ShowDetail();
    void Export(const TExportTable& table, const QString& file);
    bool dictionariesFilled_ = false;
};

}  // namespace trovela
