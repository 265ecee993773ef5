/*
 * Drives a fiscal printer through TPosnetLibrary and keeps the printer's rate table, open-receipt
 * flag and running total in the driver. A receipt goes through Begin, AddLine for each line and
 * End; Begin connects when needed, and the other two rely on the library it leaves loaded.
 * ReadInfo refreshes the table that VatIndex searches, so it runs on connecting and on both sides
 * of the receipt header. An int result other than 0 from the library is treated as failure.
 */
#include "sales/fiscal/Posnet.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>

#include "core/CodePages.h"
#include "core/Values.h"
#include "sales/fiscal/FiscalTransport.h"
#include "shell/Startup.h"
#include "shell/Tdane.h"

namespace trovela {

std::unique_ptr<TPosnetLibrary> LoadPosnetLibrary(bool usb, QString* error) {
    const QString suffix = usb ? " POSNET" : "";
    const QString path =
        QDir(QCoreApplication::applicationDirPath()).absoluteFilePath("ThermalServiceLibrary.dll");
    // The result is nullptr on both paths; only the message tells a missing file from one that
    // cannot be used.
    if (!QFileInfo(path).isFile()) {
        if (error) *error = "Brak biblioteki dla drukarki fiskalnej" + suffix;
        return nullptr;
    }
    // The maker's library exists for Windows only, where its records carry 32-bit pointers.
    if (error) *error = "Błąd inicjalizacji biblioteki dla drukarki fiskalnej" + suffix;
    return nullptr;
}

// Fifteen significant digits hide the binary tail of a double: 0.1 + 0.2 is written as 0.3, and
// 2.50 as 2.5. The text does not follow the system's locale.
QByteArray PosnetNumberText(double value) { return QByteArray::number(value, 'g', 15); }

TPosnetDriver::TPosnetDriver(std::unique_ptr<TPosnetLibrary> library)
    : library_(std::move(library)) {}

bool TPosnetDriver::Connect(QString* error) {
    const int port = FiscalPrinterPort.toInt();
    // Only a numeric setting is accepted here: a typed device such as "/dev/ttyUSB0" gives toInt 0
    // and is refused.
    if (port < 1 || port > 20) {
        if (error) *error = "Drukarka fiskalna nie jest podłączona";
        return false;
    }
    if (!Open("COM" + QString::number(port), FiscalPrinterUsb == "T", error)) return false;
    ReadInfo();
    // A receipt still open from before is cancelled, so that a new one can begin.
    if (TransactionOpenFlag) Cancel();
    return true;
}

bool TPosnetDriver::Open(const QString& port, bool usb, QString* error) {
    // Opening again closes the live port first but keeps the loaded library for reuse.
    if (Connected && library_) {
        library_->PortClose();
        Connected = false;
    }
    if (!library_) {
        library_ = LoadPosnetLibrary(usb, error);
        if (!library_) return false;
    }
    if (library_->PortOpen(port, usb) != 0) {
        if (error) *error = "Nie mogę zainicjalizować drukarki fiskalnej";
        return false;
    }
    PauseInEventLoop(100);
    std::array<quint8, 4> cash{};
    if (library_->CashRegisterStatus(cash) != 0) {
        if (error) *error = "Brak połączenia z drukarką fiskalną";
        library_->PortClose();
        return false;
    }
    if (const int r = library_->PrinterStatus(PrinterStatusBytes); r != 0) {
        if (error) *error = "Błąd Drukarki " + QString::number(r);
        library_->PortClose();
        return false;
    }
    library_->SetMode(3);
    Connected = true;
    if (PrinterStatusBytes[0] != 0 && PrinterStatusBytes[1] == 0 && PrinterStatusBytes[2] == 0)
        return true;
    if (error) *error = "Brak połączenia z drukarką fiskalną";
    return false;
}

void TPosnetDriver::ReadInfo() {
    const TPosnetInfo info = library_->ReadInfo();
    for (int i = 0; i < 7; ++i) {
        PtuActive[i] = !info.rates[i].contains('*') && !info.rates[i].trimmed().isEmpty();
        PtuRates[i] = PtuActive[i] ? VariantToFloat(info.rates[i]) : 0;
        Totals[i] = VariantToFloat(info.totals[i]);
    }
    TransactionOpenFlag = info.transactionOpen;
    UniqueNumberText = info.uniqueNumber;
}

// Example: with active letters A 23, B 8, C 0 and D 5, "5%" matches at i = 3 and gives 4, which
// AddLine turns into the letter D. "zw" is looked up as 100. Only whole numbers are parsed, so
// "7,5%" gives 0. When two letters have the same rate the later one wins, because the loop does
// not stop at a match.
int TPosnetDriver::VatIndex(const QString& rateName) const {
    QString r = rateName;
    r.remove('%');
    r = r.trimmed();
    if (r.toUpper() == "ZW") r = "100";
    bool ok = false;
    const int rate = r.toInt(&ok);
    int found = 0;
    if (ok)
        for (int i = 0; i < 7; ++i)
            if (PtuActive[i] && PtuRates[i] == rate) found = i + 1;
    if (found) return found;
    // Without a match, for instance before the table has been read, 23 and 8 are given the first
    // and second letter.
    if (r == "23") return 1;
    if (r == "8") return 2;
    return 0;
}

bool TPosnetDriver::CheckRate(const QString& rateName, QString* error) {
    if (VatIndex(rateName) != 0) return true;
    if (error) *error = "Nie znaleziono stawki VAT " + rateName;
    return false;
}

bool TPosnetDriver::Begin(const QString&, QString* error) {
    if (!Connected && !Connect(error)) return false;
    ReadInfo();
    ReceiptTotal = 0;
    LineNumber = 1;
    HeaderResult = library_->Header();
    if (HeaderResult != 0) {
        if (error) *error = "Błąd rozpoczęcia transakcji";
        return false;
    }
    // Read again so that TransactionOpenFlag reflects the receipt just begun.
    ReadInfo();
    return true;
}

bool TPosnetDriver::AddLine(const TFiscalLine& l, QString* error) {
    const int index = VatIndex(l.rateName);
    // CheckRate fails for the same reason and supplies the message.
    if (index == 0) return CheckRate(l.rateName, error);
    TPosnetLine line;
    line.number = LineNumber++;
    line.name = ToWindows1250(l.name);
    const double q = VariantRound3(l.quantity);
    const double c = VariantRound2(l.price);
    line.quantity = PosnetNumberText(q);
    line.price = PosnetNumberText(c);
    // The value comes from the rounded quantity and price: 1.333 at 2.99 is 3.98567 and becomes
    // 3.99. Summing these values makes the total sent by End agree with the lines the printer
    // received.
    const double value = VariantRound2(q * c);
    line.value = PosnetNumberText(value);
    line.letter = char('A' + index - 1);
    if (library_->Line(line) != 0) {
        if (error) *error = "Błąd pozycji paragonu";
        return false;
    }
    ReceiptTotal = VariantRound2(ReceiptTotal + value);
    return true;
}

bool TPosnetDriver::End(bool, QString* error) {
    if (library_->End(PosnetNumberText(ReceiptTotal)) == 0) return true;
    if (error) *error = "Blad wydruku paragonu";
    return false;
}

bool TPosnetDriver::Cancel() {
    if (library_) library_->Cancel(QByteArray(""), QByteArray(""));
    return true;
}

bool TPosnetDriver::SetClock(int hour, int minute, QString* error) {
    if (!library_) {
        library_ = LoadPosnetLibrary(FiscalPrinterUsb == "T", error);
        if (!library_) return false;
    }
    const QDate today = QDate::currentDate();
    TPosnetClock clock;
    clock.year = quint8(today.year() - 2000);
    clock.month = quint8(today.month());
    clock.day = quint8(today.day());
    clock.hour = quint8(hour);
    clock.minute = quint8(minute);
    clock.second = 0;
    if (const int n = library_->SetClock(clock); n != 0) {
        if (error)
            *error = "Wystąpił błąd ustawienia zegara nr " + QString::number(n) +
                     "\rZegar można ustawić tylko 1 raz po raporcie dobowym";
        return false;
    }
    return true;
}

void TPosnetDriver::Disconnect() {
    if (library_) library_->PortClose();
    Connected = false;
}

// A positive length in the settings wins over 40; PrintHere cuts the names by this answer.
int TPosnetDriver::NameLength() const { return ReceiptNameLength > 0 ? ReceiptNameLength : 40; }

}  // namespace trovela
