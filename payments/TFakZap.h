#pragma once
// "Wpłaty": the quick entry of what has been paid on one document, without a payment document.
// The caller fills the controls (PrepareSalesDocument does it for a sales document), shows the
// dialog modally and, when it was saved, adds the payment now to the document's paid amount
// (RecordQuickPayment). It can also undo everything paid so far and print a transfer order.
#include <QString>

#include "core/forms/EntryDialog.h"

class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace trovela {

class TFakZap : public TEntryDialog {
    Q_OBJECT
    Q_PROPERTY(QString DocID MEMBER DocID)
    Q_PROPERTY(QString TransferKind MEMBER TransferKind)

  public:
    explicit TFakZap(QWidget* parent = nullptr);

    QString DocID;
    QString TransferKind = "ZAPFAK";  // "ZAPFAK" a sales document, "ZAPZAK" a purchase

    // Fills the controls from the sales document: number, the correction issued to it, value,
    // currency, paid so far, the rest proposed as the payment now and the client lines. False
    // (with the notice) when the document cannot be read.
    Q_INVOKABLE bool PrepareSalesDocument(const QString& id);

    // The results after an accepted show.
    double PaymentNow() const;
    QString PaymentDate() const;  // "yyyyMMdd"

    QLabel *Lfv, *Lk, *Lwa, *Lwal, *Lwp, *Lzo;
    QLineEdit *Enr, *Ekw;
    QPlainTextEdit* M1;
    QDateEdit* DTP;
    QPushButton *Bcof, *Bpp;

    void BzapClick() override;
    void BcofClick();
    void BppClick();
    void RecomputeRest();

  protected:
    void FormShow() override;

  public:
    void done(int result) override;
};

// The quick payment of a sales document from a list: the dialog prepared for it, shown, and on a
// save the payment recorded. Answers whether something was recorded; a failure is shown.
bool PaySalesDocumentQuickly(const QString& docId);

}  // namespace trovela
