/*
 * Prints a document's lines as a fiscal receipt on the printer chosen in the settings, or queues a
 * job when another station does the printing. PrintFiscalReceipt makes that choice; PrintHere
 * reads the lines, checks their rates, drives a TFiscalDriver through Begin, AddLine, SetExtraText
 * and End, and then marks the document. The tag F = "T" in the document's status records a printed
 * receipt and is tested before printing or queueing. Screens and queue share one TReceiptPrinter,
 * and with it the driver, the progress callback and the busy flag.
 */
#include "sales/fiscal/ReceiptPrinter.h"

#include <QDate>
#include <QProgressDialog>
#include <QVector>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Texts.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "sales/fiscal/Elzab.h"
#include "sales/fiscal/Posnet.h"
#include "sales/fiscal/TFDF.h"
#include "shell/Commands.h"
#include "shell/Startup.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

// Adapts TFDF to the driver interface. It holds only a reference, so the TFDF must outlive it.
// Begin, DailyReport and SetClock connect on demand, while AddLine and End rely on Begin having
// done so.
class SerialDriver : public TFiscalDriver {
  public:
    SerialDriver(TFDF& fdf, QString portName) : fdf_(fdf), portName_(std::move(portName)) {}
    bool Connect(QString* error) override {
        // An explicit port name wins; otherwise the setting is read at each connect, so a changed
        // port takes effect without a new driver.
        const QString device = portName_.isEmpty()
                                   ? FiscalPortDevice(FiscalPrinterPort, FiscalPrinterUsb == "T")
                                   : portName_;
        if (device.isEmpty()) {
            if (error) *error = "Drukarka fiskalna nie jest podłączona";
            return false;
        }
        const QStringList letters = FiscalLetterRateList();
        if (!fdf_.OpenPrinter(device, letters[0], letters[1], letters[2], letters[3],
                              letters[4])) {
            if (error) *error = fdf_.LastError;
            return false;
        }
        return true;
    }
    QString UniqueNumber() const override { return fdf_.UniqueNumber; }
    bool CheckRate(const QString& rateName, QString* error) override {
        // While the port is closed the letters come from the settings, so rates can be checked
        // without a printer.
        const QString letter = fdf_.IsOpen()
                                   ? fdf_.VatLetter(rateName)
                                   : TFDF::VatLetterOf(rateName, FiscalLetterRateList());
        if (!letter.isEmpty()) return true;
        if (error) *error = "Nie znaleziono stawki VAT " + rateName;
        return false;
    }
    bool Begin(const QString& number, QString* error) override {
        if (!fdf_.IsOpen() && !Connect(error)) return false;
        if (fdf_.BeginReceipt(number)) return true;
        if (error) *error = "Błąd rozpoczęcia transakcji: " + fdf_.LastError;
        return false;
    }
    bool AddLine(const TFiscalLine& l, QString* error) override {
        // The line number moves on only after an accepted line.
        if (fdf_.AddReceiptLine(fdf_.LineNumber, l.rateName, l.name, l.quantity, l.price)) {
            ++fdf_.LineNumber;
            return true;
        }
        if (error) *error = fdf_.LastError;
        return false;
    }
    void SetExtraText(const QString& text) override { extra_ = text; }
    bool End(bool paid, QString* error) override {
        // The text is taken out before the receipt is closed, so it serves one receipt only and
        // cannot reappear on the next, even when EndReceipt fails.
        const QString extra = std::exchange(extra_, QString());
        if (fdf_.EndReceipt(paid ? QString() : QString("0"), extra)) return true;
        if (error) *error = "Blad wydruku paragonu: " + fdf_.LastError;
        return false;
    }
    int NameLength() const override { return 28; }
    bool DailyReport(QString* error) override {
        if (!fdf_.IsOpen() && !Connect(error)) return false;
        if (fdf_.PrintDailyReport()) return true;
        if (error) *error = fdf_.LastError;
        return false;
    }
    bool SetClock(int hour, int minute, QString* error) override {
        if (!fdf_.IsOpen() && !Connect(error)) return false;
        if (fdf_.SetClock(hour, minute)) return true;
        if (error) *error = fdf_.LastError;
        return false;
    }
    void Disconnect() override { fdf_.ClosePort(); }

  private:
    TFDF& fdf_;
    QString portName_;
    QString extra_;
};

// True when a print station is named and this is not it; with no station named, each one prints
// for itself.
bool NetworkMode() { return !FiscalPrintStation.isEmpty() && IsFiscalPrintStation != "T"; }

// Clears the flag on every return path. It does not remember an earlier value, so PrintHere tests
// the flag before creating one.
struct Guard {
    bool& flag;
    explicit Guard(bool& f) : flag(f) { flag = true; }
    ~Guard() { flag = false; }
};

}  // namespace

// The list has five entries in the order A, B, C, D, G, and SerialDriver::Connect indexes 0 to 4
// without checking the size.
QStringList FiscalLetterRateList() {
    QStringList letters;
    for (const char* tag : {"A", "B", "C", "D", "G"}) letters << GetTagValue(FiscalLetterRates, tag);
    return letters;
}

// The answer for drivers that do not override it, such as TPosnetDriver: refusal with a message.
bool TFiscalDriver::DailyReport(QString* error) {
    if (error) *error = NotAvailableText("Raport Dobowy");
    return false;
}

bool TFiscalDriver::SetClock(int, int, QString* error) {
    if (error) *error = NotAvailableText("Ustaw");
    return false;
}

std::unique_ptr<TFiscalDriver> MakeSerialFiscalDriver(TFDF& fdf, const QString& portName) {
    return std::make_unique<SerialDriver>(fdf, portName);
}

void TReceiptPrinter::SetDriver(std::unique_ptr<TFiscalDriver> driver) {
    // A driver given here is used whatever printer type the settings name. Passing null clears
    // that mark, and Driver goes by the settings again.
    driver_ = std::move(driver);
    driverKind_ = driver_ ? QString("given") : QString();
}

TFiscalDriver* TReceiptPrinter::Driver() {
    // The driver is rebuilt only when the type setting differs from the one it was made for. The
    // old object is destroyed then, so a returned pointer must not be kept across such a change.
    if (driverKind_ == "given" || driverKind_ == FiscalPrinterType) return driver_.get();
    driverKind_ = FiscalPrinterType;
    if (FiscalPrinterType == "2")
        driver_ = MakeSerialFiscalDriver(EnsureFDF());
    else if (FiscalPrinterType == "1")
        driver_ = std::make_unique<TElzabDriver>();
    else
        driver_ = std::make_unique<TPosnetDriver>();
    return driver_.get();
}

bool TReceiptPrinter::ConnectFiscalPrinter(QString* error) {
    // The printer belongs to another station, so there is nothing to connect and callers see
    // success.
    if (NetworkMode()) return true;
    TFiscalDriver* d = Driver();
    if (!d) {
        if (error) *error = "Drukarka fiskalna tego rodzaju nie jest dostępna";
        return false;
    }
    return d->Connect(error);
}

bool TReceiptPrinter::CheckRates(const QStringList& rateNames, QString* error) {
    TFiscalDriver* d = Driver();
    if (!d) return true;  // the print says that no such printer exists
    // This is the milder check: TPosnetDriver lets every rate pass while it is not connected,
    // since its table comes from the printer. The first refusal ends the loop with its message.
    for (const QString& rate : rateNames)
        if (!d->CheckRateBeforeSave(rate, error)) return false;
    return true;
}

bool TReceiptPrinter::PrintDailyReport(QString* error) {
    TFiscalDriver* d = Driver();
    if (!d) {
        if (error) *error = "Drukarka fiskalna tego rodzaju nie jest dostępna";
        return false;
    }
    return d->DailyReport(error);
}

bool TReceiptPrinter::SetPrinterClock(int hour, int minute, QString* error) {
    TFiscalDriver* d = Driver();
    if (!d) {
        if (error) *error = "Drukarka fiskalna tego rodzaju nie jest dostępna";
        return false;
    }
    return d->SetClock(hour, minute, error);
}

void TReceiptPrinter::DisconnectPrinter() {
    if (TFiscalDriver* d = Driver()) d->Disconnect();
}

bool QueueReceiptJob(const QString& documentId) {
    // The job refers to the document by ID1 and does not store whether it was paid; QueuePrinter
    // works that out again when it prints.
    return InsertRow("zrob", {{"ID", NewRecordId("DF")},
                              {"Co", "DF"},
                              {"Data", QDate::currentDate().toString("yyyyMMdd")},
                              {"DataP", QString("")},
                              {"Nazw", "Paragon"},
                              {"ID1", documentId},
                              {"UZ", CurrentUserAlias}}) == 1;
}

bool ReceiptLeftUnpaid(const QString& documentId) {
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT Wart, Zap FROM " + Tab("faktury") + " WHERE ID = ?", {documentId}) ||
        ds.Eof())
        return false;
    // Both amounts are rounded to two places first, so 99.999 paid against 100.00 does not count
    // as unpaid. A missing document or a failed query has already answered false.
    return RoundTo(2, ds.Float("Zap")) < RoundTo(2, ds.Float("Wart"));
}

bool ReceiptAlreadyPrinted(const QString& documentId) {
    const QString status =
        QueryValue("SELECT status FROM " + Tab("faktury") + " WHERE ID = ?", {documentId})
            .toString();
    return GetTagValue(status, "F") == "T";
}

TFiscalReceiptResult TReceiptPrinter::PrintFiscalReceipt(const QString& documentId, bool unpaid,
                                                   const QString& extraText) {
    if (NetworkMode()) {
        // PrintHere makes this test itself, but the queued path does not pass through it.
        if (ReceiptAlreadyPrinted(documentId))
            return {ReceiptOutcome::Failed, "Paragon tego dokumentu został już wydrukowany"};
        if (!QueueReceiptJob(documentId)) return {ReceiptOutcome::Failed, LastExecError};
        return {ReceiptOutcome::Queued, {}};
    }
    return PrintHere(documentId, unpaid, extraText);
}

TFiscalReceiptResult TReceiptPrinter::PrintHere(const QString& documentId, bool unpaid,
                                          const QString& extraText) {
    // The pauses between lines let the event loop run, so another click can arrive here in the
    // middle of a receipt. It is refused before a Guard exists, because the Guard's destructor
    // would clear the flag of the print still in progress.
    if (printing_) return {ReceiptOutcome::Failed, "Trwa wydruk poprzedniego paragonu"};
    const Guard guard(printing_);
    TFiscalDriver* d = Driver();
    if (!d) return {ReceiptOutcome::Failed, "Brak połączenia z drukarką fiskalną"};

    TDataSet head;
    if (!OpenQuery(head, "SELECT NrR, status FROM " + Tab("faktury") + " WHERE ID = ?",
                   {documentId}))
        return {ReceiptOutcome::Failed, LastExecError};
    // Lines without a header row are printed all the same; there is then nothing to mark.
    const bool hasHeader = !head.Eof();
    const QString number = hasHeader ? head.Str("NrR") : QString();
    const QString status = hasHeader ? head.Str("status") : QString();
    if (GetTagValue(status, "F") == "T")
        return {ReceiptOutcome::Failed, "Paragon tego dokumentu został już wydrukowany"};

    TDataSet q;
    // Receipt lines refer to their document by IDpar and invoice lines by IDf, so either kind of
    // document id finds its lines.
    if (!OpenQuery(q,
                   "SELECT Nazw, Kod, il, CB, NVat, VAT, JM FROM " + Tab("spec") +
                       " WHERE (IDpar = ? OR IDf = ?) AND (Anul IS NULL OR Anul <> ?) ORDER BY "
                       "Poz, ID",
                   {documentId, documentId, "T"}))
        return {ReceiptOutcome::Failed, LastExecError};
    QVector<TFiscalLine> lines;
    const int nameLength = d->NameLength();
    for (; !q.Eof(); q.Next()) {
        TFiscalLine l;
        const QString source = ReceiptNameSource == 1 ? q.Str("Kod") : q.Str("Nazw");
        l.name = ReceiptNamePrefix + StripDiacritics(source.left(nameLength));
        l.rateName = q.Str("NVat");
        l.rate = q.Float("VAT");
        l.quantity = VariantRound3(q.Float("il"));
        l.price = VariantRound2(q.Float("CB"));
        l.unit = q.Str("JM");
        lines << l;
    }
    // The lines read before a failure are not the receipt: nothing of it reaches the printer.
    if (q.Failed()) return {ReceiptOutcome::Failed, LastExecError};
    if (lines.isEmpty()) return {ReceiptOutcome::Failed, "Nie znaleziono pozycji paragonu"};
    QString error;
    // Every rate is checked before the receipt begins: nothing reaches the printer at a wrong
    // letter.
    for (const TFiscalLine& l : lines)
        if (!d->CheckRate(l.rateName, &error)) return {ReceiptOutcome::Failed, error};

    if (!d->Begin(number, &error)) return {ReceiptOutcome::Failed, error};
    for (int i = 0; i < lines.size(); ++i) {
        if (!d->AddLine(lines[i], &error)) return {ReceiptOutcome::Failed, error};
        // Reports lines already accepted, so the first call is 1 of the total.
        if (Progress) Progress(i + 1, int(lines.size()));
        PauseInEventLoop(LinePauseMs);
    }
    PauseInEventLoop(LinePauseMs);
    // Set only after all lines went through, so a receipt that fails earlier leaves no text behind
    // for the next one.
    d->SetExtraText(extraText);
    if (!d->End(!unpaid, &error)) return {ReceiptOutcome::Failed, error};

    // Failed does not mean here that nothing was printed: the receipt is out and only the mark is
    // missing, which is why the message says both.
    if (hasHeader && UpdateRows("faktury", {{"status", AppendTag(status, "F", "T")}, {"Akt", "T"}},
                                "ID = ?", {documentId}) != 1)
        return {ReceiptOutcome::Failed,
                "Paragon wydrukowany, ale dokument nie został oznaczony: " + LastExecError};
    return {ReceiptOutcome::Printed, {}};
}

TReceiptPrinter& ReceiptPrinter() {
    static TReceiptPrinter printer;
    return printer;
}

TFiscalReceiptResult PrintFiscalReceiptShowingProgress(const QString& documentId, bool unpaid,
                                                 const QString& extraText, QWidget* parent) {
    TReceiptPrinter& printer = ReceiptPrinter();
    // The range 0 to 0 shows a busy bar until the first line sets the total, and the null button
    // text leaves out the Cancel button.
    QProgressDialog progress("Drukowanie paragonu", QString(), 0, 0, parent);
    progress.setObjectName("PrintProgress");
    progress.setWindowTitle("Drukarka fiskalna");
    progress.setMinimumDuration(0);
    // Otherwise the dialog would hide itself at the last line, while the receipt is still being
    // closed.
    progress.setAutoClose(false);
    const auto saved = printer.Progress;
    printer.Progress = [&](int done, int all) {
        progress.setMaximum(all);
        progress.setValue(done);
        progress.setLabelText(QString("Drukowanie paragonu: pozycja %1 z %2").arg(done).arg(all));
        if (saved) saved(done, all);
    };
    const TFiscalReceiptResult r = printer.PrintFiscalReceipt(documentId, unpaid, extraText);
    // The callback refers to the local dialog and to saved, so it must be replaced before this
    // function returns.
    printer.Progress = saved;
    progress.close();
    if (r.outcome == ReceiptOutcome::Failed) ShowNotice(r.error);
    return r;
}

namespace {
class QueuePrinter : public TQueuedReceiptPrinter {
  public:
    // Nothing is needed here for TPosnetDriver and the serial driver, which connect in Begin.
    void ConnectFiscalPrinter() override {}
    TReceiptPrintResult PrintFiscalReceipt(const QString& documentId) override {
        // PrintHere is called directly because PrintFiscalReceipt would queue the job again in
        // network mode.
        const TFiscalReceiptResult r =
            ReceiptPrinter().PrintHere(documentId, ReceiptLeftUnpaid(documentId));
        return {r.outcome == ReceiptOutcome::Printed, r.error};
    }
    bool PrintDailyReport(QString* error) override {
        return ReceiptPrinter().PrintDailyReport(error);
    }
    bool SetClock(int hour, int minute, QString* error) override {
        return ReceiptPrinter().SetPrinterClock(hour, minute, error);
    }
    bool CheckRates(const QStringList& rateNames, QString* error) override {
        return ReceiptPrinter().CheckRates(rateNames, error);
    }
    void Disconnect() override { ReceiptPrinter().DisconnectPrinter(); }
};
}  // namespace

// Hands the queue its printer and the ownership of it; the object itself keeps no state and works
// through ReceiptPrinter().
void RegisterFiscalPrinting() { SetQueuedReceiptPrinter(std::make_unique<QueuePrinter>()); }

}  // namespace trovela
