#pragma once
// TFSerDrukFakt ("Seryjne drukowanie faktur"): prints and mails many sales documents in one run.
// The user lists the documents of a date range, a register, a number range and a client, ticks
// the rows wanted and prints them (originals, copies or both) or mails each to its client. Every
// document goes through the builder of its kind, as the print dialog prints it; a mailed document
// carries only its own printout. A run shows its progress, can be cancelled between documents,
// and goes on after a failed mail, which it lists at the end.
#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace trovela {

class TLinkLabel;

// One document of a run: kind, faktury ID, number and the address to mail it to.
struct TBatchDocument {
    QString kind, id, number, mail;
};

struct TBatchOptions {
    int originals = 0, copies = 0;
    bool mail = false;          // mail each document that has an address
    bool transferSlip = true;   // VAT invoices with the transfer form ("T") or without ("X")
};

struct TBatchResult {
    int processed = 0;          // documents handled before the end or the cancel
    int printed = 0, mailed = 0;
    QStringList failures;       // "number: reason", one per document that failed
    bool cancelled = false;
};

// Runs the documents in order. `progress` is told (done, total) after each document and answers
// false to stop the run. The mail goes through the preview's mail service when it is set, else
// through the firm's account.
TBatchResult RunInvoiceBatch(const QList<TBatchDocument>& documents, const TBatchOptions& options,
                             const std::function<bool(int done, int total)>& progress = {});

class TFSerDrukFakt : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString Register MEMBER Register)
    Q_PROPERTY(QString NumberFrom MEMBER NumberFrom)
    Q_PROPERTY(QString NumberTo MEMBER NumberTo)
    Q_PROPERTY(QString ListAtOnce MEMBER ListAtOnce)
  public:
    explicit TFSerDrukFakt(QWidget* parent = nullptr);

    QString Register, NumberFrom, NumberTo, ListAtOnce;

    // The documents of the chosen range, one ticked row each.
    Q_INVOKABLE void ListInvoices();
    // Prints the ticked rows: originals and copies of each.
    Q_INVOKABLE void PrintTicked(int originals, int copies);
    // Mails the ticked rows that have an address.
    Q_INVOKABLE void MailTicked();
    // Asks the running batch to stop after the document in hand.
    void CancelRun() { cancelRequested_ = true; }
    bool Running() const { return running_; }
    // The rows as a run takes them: ticked ones, in grid order.
    QList<TBatchDocument> TickedDocuments() const;
    const TBatchResult& LastResult() const { return last_; }

    QDateEdit *DT1, *DT2;
    QComboBox *CBrej, *CBkl;
    QLabel* STrej;
    QLineEdit *Eod, *Edo;
    QPushButton *BpokDa, *Bkon, *Bprzerwij;
    QLabel *Lf, *Lw, *PanP;
    QProgressBar* Progress;
    TLinkLabel *Ltick, *Loper;
    QCheckBox *CBem, *CBpp;
    QTableWidget* SG;

  protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

  private:
    void LoperClick(const QString& code);
    void TickAll(bool ticked);
    void CountTicked();
    void FillClients();
    TBatchResult Run(const TBatchOptions& options);
    bool cancelRequested_ = false;
    bool running_ = false;
    TBatchResult last_;
};

void RegisterBatchPrintScreens();

}  // namespace trovela
