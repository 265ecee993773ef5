#pragma once
// The ELZAB fiscal printer (printer kind "1"), driven through the maker's library. The library's
// calls sit behind TElzabLibrary; the one of the run loads "elzabdr.dll" from the program's own
// folder by its full path, never by a bare file name that the system would look up elsewhere.
#include <QString>
#include <QStringList>
#include <memory>

#include "sales/fiscal/ReceiptPrinter.h"

namespace trovela {

class TElzabLibrary {
  public:
    virtual ~TElzabLibrary() = default;
    virtual int CommunicationInit(int port, int rate, int timeout) = 0;
    virtual void CommunicationEnd() = 0;
    virtual void ErasePayments() = 0;
    virtual void EraseLines() = 0;
    virtual int ReceiptBegin() = 0;
    virtual int ReceiptItem(int kind, const QByteArray& name, int slot, int discount, int quantity,
                            int precision, const QByteArray& unit, int priceGrosze,
                            int* output) = 0;
    virtual int ReceiptEnd(int discount) = 0;
};

// The library in the program's folder; nullptr with the reason when it is missing or lacks one
// of the calls.
std::unique_ptr<TElzabLibrary> LoadElzabLibrary(QString* error);

// The item record of a receipt line.
struct TElzabItem {
    int slot = 1;
    int quantity = 0;
    int precision = 0;
    int priceGrosze = 0;
};
// 1.5 -> 1500 with precision 3; 2 -> 2 with precision 0; 12.34 zł -> 1234 grosze. The slot is the
// default one of the rate: 1 at 23 %, 2 at 8 %, 0 (none) for any other.
TElzabItem ElzabItem(double quantity, double price, double vatRate);

class TElzabDriver : public TFiscalDriver {
  public:
    // Without a library given, the one of the program's folder is loaded on connecting.
    explicit TElzabDriver(std::unique_ptr<TElzabLibrary> library = nullptr);
    bool Connect(QString* error) override;
    bool Open(int port, const QStringList& letterRates, QString* error);
    void Close();
    void Disconnect() override { Close(); }
    QString UniqueNumber() const override { return {}; }
    bool CheckRate(const QString& rateName, QString* error) override;
    bool Begin(const QString& documentNumber, QString* error) override;
    bool AddLine(const TFiscalLine& line, QString* error) override;
    bool End(bool paid, QString* error) override;
    int NameLength() const override { return 28; }
    // Slot 1, 2, 3, 4 or 7 of the letter rates A, B, C, D, G; 0 when none matches.
    int VatSlot(const QString& rateName) const;
    bool Connected = false;

  private:
    std::unique_ptr<TElzabLibrary> library_;
    QStringList letterRates_;
};

}  // namespace trovela
