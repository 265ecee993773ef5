#pragma once
// "Platnosc": the editor of one payment (cash KP/KW; the bank editor TFPlatnBAdd is the same
// form for BP/BW with the accounts shown). A new payment settles one document ("Za fakturę  "),
// several documents of the client ("Za kilka faktur  ", the grid SG with its column "ZAPŁATA"),
// or none (an advance); a change rewrites one stored payment. The writing is CashPayments.h.
//
//   auto* f = EnsureForm<TFPlatnAdd>();
//   f->OpenMode = "N"; f->PaymentKind = "KP"; f->DocFamily = "SP"; f->DocID = id; f->DocNrR = nr;
//   if (ShowModal(f) == QDialog::Accepted) ... f->PaymentID is the saved payment ...
#include <QString>

#include "core/forms/EntryDialog.h"
#include "payments/CashPayments.h"
#include "payments/ClientAliasCombo.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;

namespace trovela {

class TLinkLabel;

class TFPlatnAdd : public TEntryDialog {
    Q_OBJECT
    Q_PROPERTY(QString OpenMode MEMBER OpenMode)
    Q_PROPERTY(QString PaymentKind MEMBER PaymentKind)
    Q_PROPERTY(QString DocFamily MEMBER DocFamily)
    Q_PROPERTY(QString DocID MEMBER DocID)
    Q_PROPERTY(QString DocNrR MEMBER DocNrR)
    Q_PROPERTY(QString PaymentID MEMBER PaymentID)
    Q_PROPERTY(QString ReportNrR MEMBER ReportNrR)

  public:
    explicit TFPlatnAdd(QWidget* parent = nullptr);

    // Written by the caller.
    QString OpenMode = "N", PaymentKind = "KP", DocFamily, DocID, DocNrR, PaymentID, ReportNrR;
    // Kept between events.
    QString ClientID, LoadedAlias, PaymentYear, PaymentMonth;
    bool DescriptionsOnly = false;

    // Grid columns.
    enum { ColTick = 0, ColNr, ColDate, ColValue, ColDue, ColTerm, ColPay, ColPaid, ColId, ColCur };

    // Components.
    QLabel *Ltk, *STnrr, *Lrap;
    QRadioButton *Ri, *Ro;
    QComboBox* CBr;
    QSpinBox* Enr;
    QDateEdit* DTwy;
    TClientAliasCombo* Ealias;
    QPushButton* Bszkli;
    QPlainTextEdit* En1;
    QLineEdit *Ekp, *Emi, *Eul, *Eko;
    QComboBox* Edok;
    QLineEdit *Eidd, *Erejd;
    QLabel* Panfa;
    QCheckBox* CBzal;
    QTableWidget* SG;
    QLabel *Si, *Sf, *Sz, *Su;
    QCheckBox* CBzap;
    QRadioButton *Rsp, *Rza;
    QPushButton* Bsz;
    QLabel* Lwp;
    QLineEdit* Ew;
    QComboBox* CBwal;
    QSpinBox* Epr;
    QLineEdit* Etyt;
    QPlainTextEdit* M1;
    TLinkLabel* HLnot;
    QComboBox* CBkon;
    QCheckBox* CBDrukKP;
    QDateEdit* DTw = nullptr;  // bank: "Data wpływu"
    QLineEdit* Ee = nullptr;   // bank: the client's e-mail, shown only, never saved

    // Routines.
    void ApplyPaymentKind();
    // The stored payment text marked as the default, into the description.
    void LoadDefaultDescription();
    // The description's links: "WCZ" reads a stored text, "ZAP" keeps the description as one.
    void HLnotAnchorClick(const QString& code);
    void SetupKind(const QString& kind);
    void ProposeNumber();
    void FindCashReport();
    void LoadClient(const QString& alias, const QString& id);
    void ListClientDocuments(const QString& clientId, const QString& docId, const QString& alias);
    void RecalcTotals();
    void SelectDocumentRow(int row);
    void SGCheckBoxClick(int row, bool ticked);
    void SGEditCellDone(int row, const QString& text);
    void BszClick();
    void BtytClick();
    void EprChange();
    void EaliasChosen();
    // The entry of the controls as the save writes it.
    PaymentEntry Entry() const;
    // The save: by the button (print, close) or by F12 (stays open, mode "Z").
    void Save(bool byKey);
    // A cash payout within the cash in hand, or one the user confirms beyond it.
    bool PayoutWithinCash(const PaymentEntry& e);
    void BzapClick() override { Save(false); }
    // Closing forgets what only this opening was for (document, report, client).
    void done(int result) override;

  protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;
    // Bank payments show the accounts and take the bank registers; card payments are receipts.
    virtual bool IsBank() const { return false; }
    virtual bool IsCard() const { return false; }
    QString KindOf(bool receipt) const;

  private:
    void ClearControls();
    void LoadPayment();
    void LoadDocument();
    void FillRegisters();
    void UpdateNumberText();
    void SetAmount(double amount);
    void TitleFromGrid();
    double RowNumber(int row, int col) const;
    QString Cell(int row, int col) const;
    double loadedAmount_ = 0;
    double percentBase_ = -1;
    bool filling_ = false;
};

// The bank payment editor: the same form for BP/BW, with the firm's and the client's accounts.
class TFPlatnBAdd : public TFPlatnAdd {
    Q_OBJECT
  public:
    explicit TFPlatnBAdd(QWidget* parent = nullptr);

  protected:
    bool IsBank() const override { return true; }
};

// The card payment editor: card receipts (VP), numbered by year.
class TFPlatnVAdd : public TFPlatnAdd {
    Q_OBJECT
  public:
    explicit TFPlatnVAdd(QWidget* parent = nullptr);

  protected:
    bool IsCard() const override { return true; }
};

}  // namespace trovela
