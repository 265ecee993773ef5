#pragma once
// The POSNET fiscal printer (printer kind "0"), driven through the maker's library. The
// library's calls sit behind TPosnetLibrary (its records given as fields); the one of the run is
// loaded from the program's own folder by its full path, never by a bare file name.
#include <QByteArray>
#include <QString>
#include <array>
#include <memory>

#include "sales/fiscal/ReceiptPrinter.h"

namespace trovela {

struct TPosnetInfo {
    bool transactionOpen = false;
    std::array<QString, 7> rates;  // A-G; a text with "*" marks an inactive letter
    std::array<QString, 7> totals;
    QString uniqueNumber;
};

struct TPosnetLine {
    quint8 number = 0;
    QByteArray name;
    QByteArray quantity, price, value;  // number texts with "."
    char letter = 'A';
};

// The printer's clock as the library takes it: year minus 2000, month, day, hour, minute, second.
struct TPosnetClock {
    quint8 year = 0, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

class TPosnetLibrary {
  public:
    virtual ~TPosnetLibrary() = default;
    virtual int PortOpen(const QString& port, bool usb) = 0;
    virtual void PortClose() = 0;
    virtual int CashRegisterStatus(std::array<quint8, 4>& status) = 0;
    virtual int PrinterStatus(std::array<quint8, 3>& status) = 0;
    virtual void SetMode(int mode) = 0;
    virtual TPosnetInfo ReadInfo() = 0;
    virtual int Header() = 0;
    virtual int Line(const TPosnetLine& line) = 0;
    virtual int End(const QByteArray& total) = 0;
    virtual void Cancel(const QByteArray& a, const QByteArray& b) = 0;
    // Sets the clock; 0 or the library's error number.
    virtual int SetClock(const TPosnetClock& clock) = 0;
};

// The library in the program's folder (on this system no such library exists: nullptr with the
// reason).
std::unique_ptr<TPosnetLibrary> LoadPosnetLibrary(bool usb, QString* error);

// A number as the printer's texts write it: general format, "." as the decimal point.
QByteArray PosnetNumberText(double value);

class TPosnetDriver : public TFiscalDriver {
  public:
    explicit TPosnetDriver(std::unique_ptr<TPosnetLibrary> library = nullptr);
    bool Connect(QString* error) override;
    bool Open(const QString& port, bool usb, QString* error);
    void ReadInfo();
    QString UniqueNumber() const override { return UniqueNumberText; }
    bool CheckRate(const QString& rateName, QString* error) override;
    // The printer's own rate table decides, read when it is connected.
    bool CheckRateBeforeSave(const QString& rateName, QString* error) override {
        return !Connected || CheckRate(rateName, error);
    }
    bool Begin(const QString& documentNumber, QString* error) override;
    bool AddLine(const TFiscalLine& line, QString* error) override;
    bool End(bool paid, QString* error) override;
    bool Cancel();
    // Sets the printer's clock to today and the hour and minute (second 0).
    bool SetClock(int hour, int minute, QString* error) override;
    // Closes the port of the library where one is loaded.
    void Disconnect() override;
    bool TransactionOpen() const override { return TransactionOpenFlag; }
    void CancelReceipt() override { Cancel(); }
    int NameLength() const override;
    // PTU index 1-7 of the rate name; 0 when the printer has no letter for it.
    int VatIndex(const QString& rateName) const;

    bool Connected = false;
    bool TransactionOpenFlag = false;
    std::array<double, 7> PtuRates{};
    // A letter the printer reports inactive ("*") or without a rate text takes no line, whatever
    // rate its 0 would match.
    std::array<bool, 7> PtuActive{};
    std::array<double, 7> Totals{};
    QString UniqueNumberText;
    quint8 LineNumber = 1;
    double ReceiptTotal = 0;
    int HeaderResult = 0;
    std::array<quint8, 3> PrinterStatusBytes{};

  private:
    std::unique_ptr<TPosnetLibrary> library_;
};

}  // namespace trovela
