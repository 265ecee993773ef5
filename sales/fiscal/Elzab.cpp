/*
 * Prints receipts by turning each line into the whole-number record that the printer library
 * takes. TElzabDriver holds the library behind an interface and loads it on the first Open unless
 * one was given. A receipt goes through Begin, which connects if needed, then AddLine for each
 * item, then End. Rates become printer slots either through the letter rates taken at connection
 * or, when the first of them is empty, through the defaults in ElzabItem. The library's int calls
 * return 0 for success, and other codes become an error text and false.
 */
#include "sales/fiscal/Elzab.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <cmath>

#include "core/CodePages.h"
#include "core/Texts.h"
#include "core/Values.h"
#include "shell/Startup.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

// Forwards each call to a function pointer found by Load. The pointers are null until then and the
// calls do not test them, so an object may be used only after Load has returned true;
// LoadElzabLibrary hands out no other.
class ElzabDll : public TElzabLibrary {
  public:
    using InitFn = int (*)(int, int, int);
    using VoidFn = void (*)();
    using IntFn = int (*)();
    using ItemFn = int (*)(int, const char*, int, int, int, int, const char*, int, int*);
    using EndFn = int (*)(int);

    bool Load(const QString& path, QString* error) {
        lib_.setFileName(path);
        if (!lib_.load()) {
            if (error) *error = "Błąd inicjalizacji biblioteki dla drukarki fiskalnej ELZAB";
            return false;
        }
        init_ = reinterpret_cast<InitFn>(lib_.resolve("CommunicationInit"));
        end_ = reinterpret_cast<VoidFn>(lib_.resolve("CommunicationEnd"));
        erasePayments_ = reinterpret_cast<VoidFn>(lib_.resolve("ErasePayments"));
        eraseLines_ = reinterpret_cast<VoidFn>(lib_.resolve("EraseLines"));
        begin_ = reinterpret_cast<IntFn>(lib_.resolve("ReceiptBegin"));
        item_ = reinterpret_cast<ItemFn>(lib_.resolve("pReceiptItem"));
        receiptEnd_ = reinterpret_cast<EndFn>(lib_.resolve("ReceiptEnd"));
        // All seven functions must be found, so a library that lacks one is refused here and not
        // in the middle of a receipt.
        if (!init_ || !end_ || !erasePayments_ || !eraseLines_ || !begin_ || !item_ ||
            !receiptEnd_) {
            if (error) *error = "Błąd inicjalizacji biblioteki dla drukarki fiskalnej ELZAB";
            return false;
        }
        return true;
    }
    int CommunicationInit(int port, int rate, int timeout) override {
        return init_(port, rate, timeout);
    }
    void CommunicationEnd() override { end_(); }
    void ErasePayments() override { erasePayments_(); }
    void EraseLines() override { eraseLines_(); }
    int ReceiptBegin() override { return begin_(); }
    int ReceiptItem(int kind, const QByteArray& name, int slot, int discount, int quantity,
                    int precision, const QByteArray& unit, int priceGrosze, int* output) override {
        return item_(kind, name.constData(), slot, discount, quantity, precision, unit.constData(),
                     priceGrosze, output);
    }
    int ReceiptEnd(int discount) override { return receiptEnd_(discount); }

  private:
    QLibrary lib_;
    InitFn init_ = nullptr;
    VoidFn end_ = nullptr, erasePayments_ = nullptr, eraseLines_ = nullptr;
    IntFn begin_ = nullptr;
    ItemFn item_ = nullptr;
    EndFn receiptEnd_ = nullptr;
};

}  // namespace

std::unique_ptr<TElzabLibrary> LoadElzabLibrary(QString* error) {
    const QString path =
        QDir(QCoreApplication::applicationDirPath()).absoluteFilePath("elzabdr.dll");
    // Tested apart from loading, so that a missing file and a file that will not load give
    // different messages.
    if (!QFileInfo(path).isFile()) {
        if (error) *error = "Brak biblioteki dla drukarki fiskalnej ELZAB";
        return nullptr;
    }
    auto dll = std::make_unique<ElzabDll>();
    if (!dll->Load(path, error)) return nullptr;
    return dll;
}

TElzabItem ElzabItem(double quantity, double price, double vatRate) {
    TElzabItem item;
    // Without letter rates the printer's first two slots are known: the basic and the reduced
    // rate. Any other rate has no slot (0), so that it is never sold at the reduced rate.
    item.slot = vatRate == 23 ? 1 : vatRate == 8 ? 2 : 0;
    // Rounding comes before the whole-number test, so 2.0004 becomes 2 with precision 0, while
    // 0.75 goes on as 750 with precision 3.
    const double q = VariantRound3(quantity);
    if (q == std::floor(q)) {
        item.quantity = int(q);
        item.precision = 0;
    } else {
        item.quantity = int(std::llround(q * 1000));
        item.precision = 3;
    }
    // llround is needed because a product such as 0.29 * 100 falls just below 29 in binary, and a
    // plain cast would lose a grosz.
    item.priceGrosze = int(std::llround(VariantRound2(price) * 100));
    return item;
}

TElzabDriver::TElzabDriver(std::unique_ptr<TElzabLibrary> library) : library_(std::move(library)) {}

bool TElzabDriver::Connect(QString* error) {
    return Open(FiscalPrinterPort.toInt(), FiscalLetterRateList(), error);
}

void TElzabDriver::Close() {
    if (library_) library_->CommunicationEnd();
}

// An open connection is closed first, so calling this again reconnects with the new port and
// rates. The letter rates are replaced only once the library has accepted the port.
bool TElzabDriver::Open(int port, const QStringList& letterRates, QString* error) {
    if (Connected) {
        Close();
        Connected = false;
    }
    if (!library_) {
        library_ = LoadElzabLibrary(error);
        if (!library_) return false;
    }
    if (library_->CommunicationInit(port, 9600, 5) != 0) {
        if (error) *error = "Nie mogę zainicjalizować drukarki fiskalnej";
        return false;
    }
    letterRates_ = letterRates;
    Connected = true;
    return true;
}

namespace {
int SlotOf(const QString& rateName, const QStringList& letterRates) {
    static const int slotOf[] = {1, 2, 3, 4, 7};
    const QString r = rateName.trimmed().toUpper();
    // The position in the list picks the slot, so a match at index 4 gives 7, not 5. value()
    // yields an empty string past the end of a short list, and empty entries are skipped so that
    // an empty rate name cannot match an unset letter.
    for (int i = 0; i < 5; ++i)
        if (!letterRates.value(i).isEmpty() && letterRates.value(i).trimmed().toUpper() == r)
            return slotOf[i];
    return 0;
}
}  // namespace

int TElzabDriver::VatSlot(const QString& rateName) const { return SlotOf(rateName, letterRates_); }

bool TElzabDriver::CheckRate(const QString& rateName, QString* error) {
    // Before the connection the settings' letter rates are the ones it will take. Without letter
    // rates the default slots hold: 1 for 23 %, 2 for 8 %, and no other rate.
    const QStringList letters = Connected ? letterRates_ : FiscalLetterRateList();
    if (letters.value(0).isEmpty()) {
        QString r = rateName;
        r.remove('%');
        bool numeric = false;
        // A name such as "8,0%" is read as 8 and gets slot 2, while a name that is not a number,
        // such as "zw", is refused when there are no letter rates.
        const double rate = r.trimmed().replace(',', '.').toDouble(&numeric);
        if (numeric && ElzabItem(1, 0, rate).slot != 0) return true;
    } else if (SlotOf(rateName, letters) != 0) {
        return true;
    }
    if (error) *error = "Nie znaleziono stawki VAT " + rateName;
    return false;
}

bool TElzabDriver::Begin(const QString&, QString* error) {
    if (!Connected && !Connect(error)) return false;
    // Payments and lines left in the library from an earlier receipt are dropped before the new
    // one starts.
    library_->ErasePayments();
    library_->EraseLines();
    const int r = library_->ReceiptBegin();
    if (r == 0) return true;
    if (error) *error = "Błąd rozpoczęcia transakcji (" + QString::number(r) + ")";
    return false;
}

bool TElzabDriver::AddLine(const TFiscalLine& line, QString* error) {
    TElzabItem item = ElzabItem(line.quantity, line.price, line.rate);
    // ElzabItem has already set the default slot from the numeric rate; with letter rates in use,
    // the slot found by the rate's name replaces it, even when that is 0. A slot of 0 is refused
    // before anything is sent.
    if (!letterRates_.value(0).isEmpty()) item.slot = VatSlot(line.rateName);
    if (item.slot == 0) {
        if (error) *error = "Nie znaleziono stawki VAT " + line.rateName;
        return false;
    }
    int output = 0;
    const int r =
        library_->ReceiptItem(1, ToWindows1250(line.name), item.slot, 0, item.quantity,
                              item.precision, ToWindows1250(line.unit), item.priceGrosze, &output);
    if (r == 0) return true;
    if (error) *error = "Błąd pozycji paragonu (" + QString::number(r) + ")";
    return false;
}

// The paid flag is not used, and the receipt is closed with a discount of 0.
bool TElzabDriver::End(bool, QString* error) {
    const int r = library_->ReceiptEnd(0);
    if (r == 0) return true;
    if (error) *error = "Blad wydruku paragonu (" + QString::number(r) + ")";
    return false;
}

}  // namespace trovela
