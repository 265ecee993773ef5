#pragma once
// The fiscal receipt jobs of the network. A workstation that does not own the fiscal printer
// queues a job in `zrob` (Co "DF", ID1 the receipt document, DataP empty while it waits); the
// workstation named by the setting DFSIEC works the queue off, one job per tick of the main
// window's 30-second timer.
//
// The printing itself belongs to the fiscal printing of the sales documents, which installs its
// receipt printer here. Until one is installed a job is left waiting: it is never marked printed
// without having been printed. A print that fails leaves the job waiting with the error text in
// `Te`, and the timer leaves it alone from then on: a receipt that broke off in its middle may
// already be partly on paper, so only the user decides, in the queue window, to print it again
// (RetryReceiptJob) or to drop it (DropReceiptJob).
#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace trovela {

struct TReceiptPrintResult {
    bool printed = false;
    QString error;  // why it was not printed
};

// What the queue needs of the fiscal printing (the sales editor's ConnectFiscalPrinter and
// PrintFiscalReceipt, used without showing the editor).
class TQueuedReceiptPrinter {
  public:
    virtual ~TQueuedReceiptPrinter() = default;
    // Prepares the connection to this computer's fiscal printer.
    virtual void ConnectFiscalPrinter() = 0;
    // Prints the receipt of the sales document (its `faktury` ID) on this computer's printer.
    virtual TReceiptPrintResult PrintFiscalReceipt(const QString& documentId) = 0;
    // The operations of the settings' fiscal page on this computer's printer; false with the
    // reason (by default the "not available yet" notice).
    virtual bool PrintDailyReport(QString* error);
    virtual bool SetClock(int hour, int minute, QString* error);
    virtual void Disconnect() {}
    // Refuses, with the reason, receipt lines of rates the printer has no letter for; asked
    // before the receipt is saved (by default nothing is refused).
    virtual bool CheckRates(const QStringList& rateNames, QString* error);
};

// The receipt printer of the run; none until the fiscal printing installs one.
void SetQueuedReceiptPrinter(std::unique_ptr<TQueuedReceiptPrinter> printer);
TQueuedReceiptPrinter* QueuedReceiptPrinter();

struct TReceiptJob {
    QString id;          // zrob.ID
    QString documentId;  // zrob.ID1
};

// The job to print next: a waiting "DF" job (DataP empty or NULL) without an error, in the order
// of Data.
std::optional<TReceiptJob> NextWaitingReceiptJob();
// DataP := the day ("yyyyMMdd") and the error cleared.
bool MarkReceiptJobPrinted(const QString& jobId, const QDate& day);
// The job stays waiting with the error (as much as the column holds).
bool MarkReceiptJobFailed(const QString& jobId, const QString& error);
// The failed job back in the queue: the error cleared, DataP empty.
bool RetryReceiptJob(const QString& jobId);
// Removes the job from the queue.
bool DropReceiptJob(const QString& jobId);
// Deletes the printed jobs whose print day is more than 31 days before today; waiting jobs stay.
bool RemoveOldReceiptJobs(const QDate& today);

enum class ReceiptQueueOutcome { Busy, NoJob, NoPrinter, Printed, Failed };

// One tick of the print station: unless an earlier tick is still printing (busy), prints the next
// job through the installed printer, then removes the old printed jobs.
ReceiptQueueOutcome RunReceiptQueueTick(bool& busy, const QDate& today);

}  // namespace trovela
