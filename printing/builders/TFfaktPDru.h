#pragma once
// TFfaktPDru ("Wydruk"): the print and send dialog of a saved sales document. It prints the
// document as originals, copies, a duplicate or on a dot-matrix printer through the builder of
// its kind, exports the prepared printout to PDF or JPEG and mails it as an attachment. The
// dialog fills no template itself: the builder prepares the printout in the preview window and
// the exports and the mail take those pages.
#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QDate;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace trovela {

class TFfaktPDru : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString DocKind MEMBER DocKind)
    Q_PROPERTY(QString DocID MEMBER DocID)
    Q_PROPERTY(QString DocNumber MEMBER DocNumber)
    Q_PROPERTY(QString MailAddress MEMBER MailAddress)
    Q_PROPERTY(QString CashVoucherID MEMBER CashVoucherID)
  public:
    explicit TFfaktPDru(QWidget* parent = nullptr);

    QString DocKind, DocID, DocNumber, MailAddress, CashVoucherID;
    QString MailNoticeShown = "N";

    // Fills the dialog for the document and shows it modally.
    Q_INVOKABLE void ShowForDocument(const QString& kind, const QString& id, const QString& number,
                                     const QString& mail, const QString& alias,
                                     const QString& fiscalText);
    // Sends the document by mail without showing the dialog and without the success notice.
    Q_INVOKABLE void SendDocumentByMail(const QString& kind, const QString& id,
                                        const QString& address, const QString& subject,
                                        const QString& comment);
    // Prints DocID through the builder of PrintKind, without preview; with no counts it only
    // prepares the printout in the preview window. False when no builder prints the kind.
    Q_INVOKABLE bool PrintWithCopies(int originals, int copies, int duplicate, bool dotMatrix);
    Q_INVOKABLE void ExportToPdf();
    Q_INVOKABLE void DrukujKP();

    void BexJPGClick();
    void BsendClick();
    // Prints the invoice's warehouse sheet at the price mode chosen in Cwz, kept as CENWZ.
    void BwzClick();
    // "Fiskalizuj": the receipt of the VAT invoice in the register chosen in CBrpar, written
    // with its links, then printed on the fiscal printer (or queued for the print station).
    void BfiskClick();
    // The receipt of an invoice as the sales register issues it (installed with the register's
    // screens): true with the receipt's ID and number, or false with the error to show.
    using TReceiptIssue = std::function<bool(const QString& invoiceId, const QString& receiptRegister,
                                             const QDate& date, QString& receiptId,
                                             QString& receiptNumber, QString& error)>;
    inline static TReceiptIssue IssueReceipt;
    void BustClick();
    void EdoKeyUp();

    QPushButton *Bust, *SBkon;
    QPushButton *BDruORGKOP, *BdruORG2KOP, *BDruORG, *BDruKOP, *BDruDUPL, *Biglowa, *BspecEX;
    QPushButton *BexPDF, *BexJPG, *Bzxml, *Bzkc;
    QLineEdit *Edo, *Ete;
    QPlainTextEdit* Mk;
    QRadioButton *Rpdf, *Rjpg;
    QPushButton* Bsend;
    QCheckBox* CBKP;
    QPushButton *BdruKP, *Bwz, *Bpolecp, *Bfisk, *Bwyc;
    QComboBox *Cwz, *CBrpar;
    QLabel *Lrejpar, *La;

  protected:
    void closeEvent(QCloseEvent* e) override;

  private:
    void PrintButton(int originals, int copies, int duplicate, bool dotMatrix);
    bool Send(bool notify);
    // The prepared printout of DocID, or false after the notice that there is none.
    bool Prepare();
};

// The HTML body of a mailed document: the firm's block and the comment, every value escaped.
QString DocumentMailBody(const QString& comment);

void RegisterSalesPrintScreens();

}  // namespace trovela
