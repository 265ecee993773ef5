#pragma once
// " Zapisanie płatności": how much of one sales document is paid now, on which date and through
// which channel (cash, bank, payment card, or not posted). The dialog reads the document's
// earlier allocations and writes nothing but the remembered no-posting choice; the caller records
// what was confirmed (PaymentAtSave.h, RecordConfirmedPayment).
//
//   auto* f = EnsureForm<TFFaktZ>();
//   f->DocID = id; f->DocNrR = nrR; f->DocValue = value; f->PaidAmount = zap; f->Channel = "k"; ...
//   f->PrepareDialog();
//   if (ShowModal(f) == QDialog::Accepted) RecordConfirmedPayment(f->Confirmed(...));
#include <QString>
#include <optional>

#include "core/forms/EntryDialog.h"
#include "payments/PaymentAtSave.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace trovela {

class TFFaktZ : public TEntryDialog {
    Q_OBJECT
    Q_PROPERTY(QString OpenMode MEMBER OpenMode)
    Q_PROPERTY(QString Channel MEMBER Channel)
    Q_PROPERTY(QString ClientAlias MEMBER ClientAlias)
    Q_PROPERTY(QString DocNrR MEMBER DocNrR)
    Q_PROPERTY(QString DocID MEMBER DocID)
    Q_PROPERTY(QString ClientName MEMBER ClientName)
    Q_PROPERTY(QString ClientStreet MEMBER ClientStreet)
    Q_PROPERTY(QString ClientCity MEMBER ClientCity)
    Q_PROPERTY(QString ClientAccount MEMBER ClientAccount)
    Q_PROPERTY(double DocValue MEMBER DocValue)
    Q_PROPERTY(double PaidAmount MEMBER PaidAmount)
    Q_PROPERTY(QString AllocationID MEMBER AllocationID)
    Q_PROPERTY(QString NoPosting MEMBER NoPosting)

  public:
    explicit TFFaktZ(QWidget* parent = nullptr);

    // Written by the caller before PrepareDialog.
    QString OpenMode, Channel, ClientAlias, DocNrR, DocID;
    QString ClientName, ClientStreet, ClientCity, ClientAccount;
    double DocValue = 0, PaidAmount = 0;
    // Kept by the dialog: the first earlier allocation; the remembered no-posting choice.
    QString AllocationID, NoPosting;

    Q_INVOKABLE void PrepareDialog();

    // The results after an accepted show: date "yyyyMMdd", payment now, earlier payments (both
    // rounded to 2 decimals), the chosen channel letter ("k", "b", "v", "n", or "" when none is
    // chosen), the account and its bank.
    QString PaymentDate() const;
    double PaymentNow() const;
    double EarlierPayments() const;
    QString ChosenChannel() const;
    QString ChosenAccount() const;
    QString ChosenBank() const;
    // The confirmed payment for RecordConfirmedPayment; the caller adds the document's kind,
    // client key and currency.
    // The alias is the one the dialog was prepared with.
    ConfirmedPayment Confirmed() const;

    // Components.
    QDateEdit* DTP;
    QLineEdit *Ewar, *EpopZap, *Ezap;
    QLabel *Lpl, *Lres, *Ldoz, *Lbank, *Lalias, *Lklient;
    QPushButton *Bcal, *Bpp, *Bcn, *Bca, *Bcm, *Bcb, *Bcr;
    QRadioButton *Rk, *Rb, *Rv, *Rn;
    QComboBox* CBkb;
    QLineEdit *En, *Ea, *Em, *Ekb, *Enrr;

    void BzapClick() override;
    void BcalClick();
    void BppClick();
    void RecomputeAmounts();

  protected:
    void FormShow() override;

  public:
    void done(int result) override;

  private:
    void ShowAccountControls(bool shown);
    void UpdateBankName();
    void CopyLine(QLineEdit* line);
    QString preparedAlias_;
};

// The dialog for one document, as the sales editor and the sales register use it: its fields
// filled, prepared and shown. The confirmed payment, with the document's kind, client key and
// currency, for RecordConfirmedPayment; nothing when the user closed it without saving.
struct PaymentDialogInput {
    QString openMode = "N", channel = "k";
    QString docId, docNr, docKind, currency;
    QString clientAlias, clientId, clientName, clientStreet, clientCity, clientAccount;
    double value = 0, paid = 0;
};
std::optional<ConfirmedPayment> AskPaymentAtSave(const PaymentDialogInput& in);

}  // namespace trovela
