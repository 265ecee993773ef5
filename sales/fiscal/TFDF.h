#pragma once
// The serial fiscal printer ("INNOVA", printer kind "2"): command frames ESC "P" body checksum
// ESC "\", where the checksum is two upper-case hex digits of 0xFF XOR every body byte, and the
// single-byte status requests DLE and ENQ. One command at a time; a command asked for while an
// earlier one waits for its reply is refused.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>

#include "sales/fiscal/FiscalTransport.h"

namespace trovela {

// The frame pieces, also used by the device simulator of the tests.
QByteArray FrameChecksum(const QByteArray& body);
QByteArray MakeFrame(const QByteArray& body);
// A text as the printer may take it: Windows-1250 bytes without control characters (ESC, CR,
// LF and the rest below 0x20), so that no text ends a field or the frame.
QByteArray PrinterText(const QString& text);
// 2 -> "2", 2.5 -> "2.500".
QByteArray QuantityText(double quantity);
// 3.5 -> "3.50".
QByteArray AmountText(double amount);

class TFDF {
  public:
    explicit TFDF(std::unique_ptr<TFiscalTransport> transport = nullptr);

    QByteArray Frame;
    QByteArray Reply;
    bool Online = false;
    bool FiscalMode = false;
    bool TransactionOpen = false;
    std::array<double, 15> PrinterValues{};  // 1-7 rates of A-G, 8-14 totalizers
    QString UniqueNumber;
    int LineNumber = 1;
    double ReceiptTotal = 0;
    QString LastError;  // why the last command failed
    int ReplyTimeoutMs = 120000;

    bool OpenPrinter(const QString& port, const QString& a, const QString& b, const QString& c,
                     const QString& d, const QString& g);
    void ClosePort();
    bool BeginReceipt(const QString& number);
    // False when the rate has no letter (nothing is sent) or the printer refused the line.
    bool AddReceiptLine(int line, const QString& rateName, const QString& name, double quantity,
                        double price);
    // True only when the printer confirmed the end.
    bool EndReceipt(const QString& paidSwitch, const QString& extraText);
    bool PrintDailyReport();
    bool SetClock(int hour, int minute);
    bool SendP3d();
    bool IsOpen() const;

    // The letter of the VAT rate name; empty when the printer has no letter for it.
    QString VatLetter(const QString& rateName) const;
    // The same for the letter rates A, B, C, D, G given (all empty: the default letters).
    static QString VatLetterOf(const QString& rateName, const QStringList& letterRates);
    // Parses the reply of the information request.
    void ReadPrinterInfoReply(const QByteArray& reply);

  private:
    bool SendAndWait(const QByteArray& body);
    int QueryByte(char request);
    bool QueryStatus();
    bool QueryState();
    std::unique_ptr<TFiscalTransport> transport_;
    QStringList letterRates_;  // A, B, C, D, G
    bool busy_ = false;
};

// The serial printer of the run (made on first use).
TFDF& EnsureFDF();

}  // namespace trovela
