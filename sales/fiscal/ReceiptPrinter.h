#pragma once
// The one receipt printer every caller uses: the sales editor's save, the quick sale screen,
// the margin receipt and the print station's queue. It queues the receipt for the print
// station in network mode, or prints it through the driver of the settings' printer kind and
// marks the document (tag F of `status` := "T", `Akt` := "T") only after the printer confirmed
// the end of the receipt. A document already marked is never printed again.
#include <QString>
#include <functional>
#include <memory>

#include "shell/FiscalQueue.h"

class QWidget;

namespace trovela {

// One line of a receipt as the drivers take it.
struct TFiscalLine {
    QString name;      // already cut, without Polish letters, with the prefix in front
    QString rateName;  // nvat
    double rate = 0;   // vat
    double quantity = 0;
    double price = 0;  // gross unit price
    QString unit;
};

// What a printer kind does; every call answers false with the reason in *error.
class TFiscalDriver {
  public:
    virtual ~TFiscalDriver() = default;
    virtual bool Connect(QString* error) = 0;
    virtual QString UniqueNumber() const = 0;
    // Refuses, before anything is sent, a rate the printer has no letter for.
    virtual bool CheckRate(const QString& rateName, QString* error) = 0;
    virtual bool Begin(const QString& documentNumber, QString* error) = 0;
    virtual bool AddLine(const TFiscalLine& line, QString* error) = 0;
    // True only when the printer confirmed the end of the receipt.
    virtual bool End(bool paid, QString* error) = 0;
    // A receipt left open in the printer (POSNET), and its cancelling.
    virtual bool TransactionOpen() const { return false; }
    virtual void CancelReceipt() {}
    // A text the printer prints in the end of the next receipt (the serial printer only).
    virtual void SetExtraText(const QString&) {}
    // Longest line name the printer takes.
    virtual int NameLength() const = 0;
    // The printer's own operations of the settings page; a kind without one answers false with
    // the reason.
    virtual bool DailyReport(QString* error);
    virtual bool SetClock(int hour, int minute, QString* error);
    // Ends the communication with the printer (the next print connects again).
    virtual void Disconnect() {}
};

// The serial printer ("2") driver; an empty port name takes the port of the settings.
std::unique_ptr<TFiscalDriver> MakeSerialFiscalDriver(class TFDF& fdf,
                                                      const QString& portName = {});

enum class ReceiptOutcome { Printed, Queued, Failed };
struct TFiscalReceiptResult {
    ReceiptOutcome outcome = ReceiptOutcome::Failed;
    QString error;
};

class TReceiptPrinter {
  public:
    // The driver of the settings' printer kind; tests put their own.
    void SetDriver(std::unique_ptr<TFiscalDriver> driver);
    TFiscalDriver* Driver();

    // Connects the printer of the settings (nothing in network mode on a workstation that is not
    // the print station). False with the reason when the printer does not answer.
    bool ConnectFiscalPrinter(QString* error = nullptr);
    // Queues or prints the receipt of the `faktury` row. unpaid: the payment term is not zero.
    // extraText: printed in the receipt's end where the printer can.
    TFiscalReceiptResult PrintFiscalReceipt(const QString& documentId, bool unpaid = false,
                                      const QString& extraText = {});
    // Prints on this computer's printer whatever the network settings say (the print station).
    TFiscalReceiptResult PrintHere(const QString& documentId, bool unpaid = false,
                             const QString& extraText = {});

    // The settings page's "Raport Dobowy", clock "Ustaw" and "Odłącz" on this computer's printer.
    bool PrintDailyReport(QString* error = nullptr);
    bool SetPrinterClock(int hour, int minute, QString* error = nullptr);
    void DisconnectPrinter();

    // Called after each line sent: lines done, lines in all.
    std::function<void(int, int)> Progress;
    int LinePauseMs = 300;

  private:
    std::unique_ptr<TFiscalDriver> driver_;
    QString driverKind_;  // the printer kind driver_ was made for; "given" when set from outside
    bool printing_ = false;
};

// The receipt printer of the run.
TReceiptPrinter& ReceiptPrinter();

// The screens' print: ReceiptPrinter().PrintFiscalReceipt with a progress window over the
// lines (the window keeps working between them) and the reason of a failure shown as a notice.
TFiscalReceiptResult PrintFiscalReceiptShowingProgress(const QString& documentId,
                                                       bool unpaid = false,
                                                       const QString& extraText = {},
                                                       QWidget* parent = nullptr);

// The queue job of a receipt to be printed by the print station.
bool QueueReceiptJob(const QString& documentId);
// True when less than the receipt's value is paid on it (a receipt saved without "Zapłacono"):
// the printer then closes it with nothing paid.
bool ReceiptLeftUnpaid(const QString& documentId);
// True when the document carries the fiscal mark.
bool ReceiptAlreadyPrinted(const QString& documentId);

// Installs the receipt printer as the print station's queue printer.
void RegisterFiscalPrinting();

}  // namespace trovela
