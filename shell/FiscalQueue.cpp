/*
 * Prints the receipt jobs waiting in the table zrob, one per call of RunReceiptQueueTick. A job's
 * state lives in its row: a filled DataP or a filled Te keeps NextWaitingReceiptJob from returning
 * it, so the Mark functions decide whether a later tick meets the same job again. The printer
 * comes from one slot shared by the program, which SetQueuedReceiptPrinter has to fill before
 * anything can print.
 */
#include "shell/FiscalQueue.h"

#include "core/Db.h"
#include "shell/Commands.h"

namespace trovela {

namespace {

std::unique_ptr<TQueuedReceiptPrinter>& PrinterSlot() {
    static std::unique_ptr<TQueuedReceiptPrinter> printer;
    return printer;
}

// Width of zrob.Te, which keeps the error of a failed print.
constexpr int ErrorColumnSize = 50;

// Clears the busy flag however the tick ends.
struct BusyGuard {
    bool& flag;
    explicit BusyGuard(bool& f) : flag(f) { flag = true; }
    ~BusyGuard() { flag = false; }
};

}  // namespace

bool TQueuedReceiptPrinter::PrintDailyReport(QString* error) {
    if (error) *error = NotAvailableText("Raport Dobowy");
    return false;
}

bool TQueuedReceiptPrinter::CheckRates(const QStringList&, QString*) { return true; }

bool TQueuedReceiptPrinter::SetClock(int, int, QString* error) {
    if (error) *error = NotAvailableText("Ustaw");
    return false;
}

// Installing a printer destroys the previous one, so a pointer taken earlier from
// QueuedReceiptPrinter must not be used after this call.
void SetQueuedReceiptPrinter(std::unique_ptr<TQueuedReceiptPrinter> printer) {
    PrinterSlot() = std::move(printer);
}

TQueuedReceiptPrinter* QueuedReceiptPrinter() { return PrinterSlot().get(); }

std::optional<TReceiptJob> NextWaitingReceiptJob() {
    TDataSet q;
    if (!OpenQuery(q,
                   "SELECT TOP 1 ID, ID1 FROM " + Tab("zrob") +
                       " WHERE Co = ? AND (DataP IS NULL OR DataP = ?) AND (Te IS NULL OR Te = ?) "
                       "ORDER BY Data, ID",
                   {"DF", "", ""}))
        return std::nullopt;
    if (q.Eof()) return std::nullopt;
    return TReceiptJob{q.Str("ID"), q.Str("ID1")};
}

bool MarkReceiptJobPrinted(const QString& jobId, const QDate& day) {
    return UpdateRows("zrob", {{"DataP", day.toString("yyyyMMdd")}, {"Te", QString()}}, "ID = ?",
                      {jobId}) == 1;
}

bool MarkReceiptJobFailed(const QString& jobId, const QString& error) {
    // The text must not end up empty: with an empty Te the job would count as waiting and the next
    // tick would print it again.
    QString text = error.simplified();
    if (text.isEmpty()) text = "Błąd drukarki fiskalnej";
    return UpdateRows("zrob", {{"Te", text.left(ErrorColumnSize)}}, "ID = ?", {jobId}) == 1;
}

bool RetryReceiptJob(const QString& jobId) {
    return UpdateRows("zrob", {{"Te", QString("")}, {"DataP", QString("")}}, "ID = ?", {jobId}) == 1;
}

bool DropReceiptJob(const QString& jobId) {
    return ExecSql("DELETE FROM " + Tab("zrob") + " WHERE ID = ?", {jobId}) == 1;
}

bool RemoveOldReceiptJobs(const QDate& today) {
    // Days written as yyyyMMdd compare as text in calendar order. On 1 May the limit is 31 March:
    // a job printed that day stays, one printed on 30 March goes.
    const QString limit = today.addDays(-31).toString("yyyyMMdd");
    return ExecSql("DELETE FROM " + Tab("zrob") +
                       " WHERE DataP IS NOT NULL AND DataP <> ? AND DataP < ?",
                   {"", limit}) == 1;
}

ReceiptQueueOutcome RunReceiptQueueTick(bool& busy, const QDate& today) {
    if (busy) return ReceiptQueueOutcome::Busy;
    // Built only after the busy check; otherwise a refused tick would clear the flag of the one
    // still printing.
    const BusyGuard guard(busy);
    ReceiptQueueOutcome outcome = ReceiptQueueOutcome::NoJob;
    if (const std::optional<TReceiptJob> job = NextWaitingReceiptJob()) {
        TQueuedReceiptPrinter* printer = QueuedReceiptPrinter();
        if (!printer) {
            outcome = ReceiptQueueOutcome::NoPrinter;
        } else {
            TReceiptPrintResult r;
            // A thrown error becomes a failed result, so the job gets an error text instead of
            // staying eligible for the next tick.
            try {
                printer->ConnectFiscalPrinter();
                r = printer->PrintFiscalReceipt(job->documentId);
            } catch (const std::exception& e) {
                r = {false, QString::fromUtf8(e.what())};
            }
            if (r.printed) {
                MarkReceiptJobPrinted(job->id, today);
                outcome = ReceiptQueueOutcome::Printed;
            } else {
                MarkReceiptJobFailed(job->id, r.error);
                outcome = ReceiptQueueOutcome::Failed;
            }
        }
    }
    // Also reached when there was no job or no printer.
    RemoveOldReceiptJobs(today);
    return outcome;
}

}  // namespace trovela
