/*
 * Builds the serial printer's commands, sends them through the transport and takes the answers
 * apart. OpenPrinter comes first, since it opens the port and sets the rates that give lines their
 * VAT letters. A receipt then runs through BeginReceipt, AddReceiptLine for each line and
 * EndReceipt, which share ReceiptTotal. Commands go through SendAndWait and status requests
 * through QueryByte; both overwrite Reply and hold the same busy flag while they wait.
 */
#include "sales/fiscal/TFDF.h"

#include <QDate>

#include "core/CodePages.h"
#include "core/Globals.h"
#include "core/Values.h"

namespace trovela {

namespace {
constexpr char Esc = 0x1B;
const QByteArray FrameEnd = QByteArray(1, Esc) + '\\';

// Drops the flag on every way out of the scope, so that an early return cannot leave the printer
// refusing commands for good.
struct Busy {
    bool& flag;
    explicit Busy(bool& f) : flag(f) { flag = true; }
    ~Busy() { flag = false; }
};
}  // namespace

// Covers the body alone, without the ESC "P" in front. For "0#r" the bytes 30, 23 and 72 hex turn
// FF into 9E; a sum below 10 hex gets a leading zero.
QByteArray FrameChecksum(const QByteArray& body) {
    unsigned char sum = 0xFF;
    for (char c : body) sum ^= static_cast<unsigned char>(c);
    return QByteArray::number(sum, 16).toUpper().rightJustified(2, '0');
}

QByteArray MakeFrame(const QByteArray& body) {
    return QByteArray(1, Esc) + 'P' + body + FrameChecksum(body) + FrameEnd;
}

QByteArray PrinterText(const QString& text) {
    QByteArray out;
    for (char c : ToWindows1250(text)) {
        // Where char is signed, Polish letters (above 0x7F in Windows-1250) would compare as
        // negative without the cast and be dropped as control characters.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) continue;
        out += c;
    }
    return out;
}

QByteArray QuantityText(double quantity) {
    const double q = VariantRound3(quantity);
    if (q == static_cast<double>(static_cast<qint64>(q)))
        return QByteArray::number(static_cast<qint64>(q));
    return QByteArray::number(q, 'f', 3);
}

QByteArray AmountText(double amount) { return QByteArray::number(VariantRound2(amount), 'f', 2); }

TFDF::TFDF(std::unique_ptr<TFiscalTransport> transport)
    : transport_(transport ? std::move(transport) : std::make_unique<TSerialTransport>()) {}

bool TFDF::IsOpen() const { return transport_->IsOpen(); }

bool TFDF::SendAndWait(const QByteArray& body) {
    if (busy_) {
        LastError = "Drukarka fiskalna wykonuje poprzednie polecenie";
        return false;
    }
    const Busy guard(busy_);
    Frame = MakeFrame(body);
    Reply = transport_->Exchange(
        Frame, [](const QByteArray& r) { return r.endsWith('\\'); }, ReplyTimeoutMs);
    if (!Reply.endsWith('\\')) {
        LastError = "Drukarka fiskalna nie odpowiada";
        return false;
    }
    // An error reply carries "#E" and the printer's error code.
    const int slash = Reply.indexOf('/');
    // The search stops at the first slash, so that "#E" in a later field is not taken for an
    // error. A head ending in "#E4" reports code 4.
    const QByteArray head = slash < 0 ? Reply.chopped(2) : Reply.left(slash);
    const int e = head.indexOf("#E");
    if (e >= 0) {
        LastError = "Błąd drukarki fiskalnej " + QString::fromLatin1(head.mid(e + 2));
        return false;
    }
    return true;
}

// Answers the first byte as 0 to 255, or -1 when busy or when nothing came; the unsigned cast
// keeps a byte of 0xFF apart from that -1.
int TFDF::QueryByte(char request) {
    if (busy_) return -1;
    const Busy guard(busy_);
    Reply = transport_->Exchange(
        QByteArray(1, request), [](const QByteArray& r) { return !r.isEmpty(); }, ReplyTimeoutMs);
    if (Reply.isEmpty()) return -1;
    return static_cast<unsigned char>(Reply.at(0));
}

bool TFDF::QueryStatus() {
    const int b = QueryByte(0x10);
    if (b < 0) {
        Online = FiscalMode = TransactionOpen = false;
        return false;
    }
    Online = (b & 0x04) != 0;
    return Online;
}

// True means that the printer answered, whatever the flags say: 0x0A sets both FiscalMode and
// TransactionOpen, 0x00 clears both.
bool TFDF::QueryState() {
    const int b = QueryByte(0x05);
    if (b < 0) {
        Online = FiscalMode = TransactionOpen = false;
        return false;
    }
    FiscalMode = (b & 0x08) != 0;
    TransactionOpen = (b & 0x02) != 0;
    return true;
}

void TFDF::ReadPrinterInfoReply(const QByteArray& reply) {
    QByteArray rest = reply;
    if (rest.endsWith(FrameEnd)) rest.chop(2);
    auto field = [&rest]() {
        const int p = rest.indexOf('/');
        if (p < 0) return QByteArray();
        QByteArray f = rest.left(p);
        rest = rest.mid(p + 1);
        return f;
    };
    // Fields are taken by position: a skipped head, seven rates, a skipped field, seven
    // totalizers, one more skipped field, then the unique number as the rest.
    field();
    for (int i = 1; i <= 7; ++i) PrinterValues[i] = VariantToFloat(QString::fromLatin1(field()));
    field();
    for (int i = 8; i <= 14; ++i) PrinterValues[i] = VariantToFloat(QString::fromLatin1(field()));
    field();
    UniqueNumber = FromWindows1250(rest);
}

bool TFDF::OpenPrinter(const QString& port, const QString& a, const QString& b, const QString& c,
                       const QString& d, const QString& g) {
    ClosePort();
    QString error;
    if (!transport_->Open(port, &error)) {
        LastError = "Nie mogę zainicjalizować drukarki fiskalnej\r" + error;
        return false;
    }
    if (!QueryStatus()) {
        LastError = "Drukarka fiskalna nie jest gotowa";
        return false;
    }
    // From here on a failure does not stop the opening. A refused command still leaves its text in
    // LastError, so read that only after a false result.
    QueryState();
    SendAndWait("3#e");
    if (SendAndWait("22#s")) ReadPrinterInfoReply(Reply);
    letterRates_ = {a, b, c, d, g};
    return true;
}

void TFDF::ClosePort() { transport_->Close(); }

bool TFDF::BeginReceipt(const QString& number) {
    LineNumber = 1;
    ReceiptTotal = 0;
    if (number.isEmpty()) return SendAndWait("0;0$h");
    return SendAndWait("0;1$h#" + PrinterText(number) + '\r');
}

QString TFDF::VatLetter(const QString& rateName) const { return VatLetterOf(rateName, letterRates_); }

QString TFDF::VatLetterOf(const QString& rateName, const QStringList& letterRates) {
    const QString r = rateName.trimmed().toUpper();
    // The first rate alone chooses the mode. Once it is set the default letters no longer apply:
    // with "23%" and "8%" given and the rest empty, "8%" gives B but "0%" gives no letter.
    if (!letterRates.value(0).isEmpty()) {
        static const char* letters[] = {"A", "B", "C", "D", "Z"};
        for (int i = 0; i < 5; ++i)
            if (!letterRates.value(i).isEmpty() && letterRates.value(i).trimmed().toUpper() == r)
                return letters[i];
        return {};
    }
    if (r == VatLabelBasic.toUpper()) return "A";
    if (r == VatLabelPreferential.toUpper()) return "B";
    if (r == "0%") return "C";
    if (r == "ZW") return "Z";
    return {};
}

bool TFDF::AddReceiptLine(int line, const QString& rateName, const QString& name, double quantity,
                          double price) {
    const QString letter = VatLetter(rateName);
    if (letter.isEmpty()) {
        LastError = "Nie znaleziono stawki VAT " + rateName;
        return false;
    }
    const double value = VariantRound2(quantity * price);
    QByteArray body = QByteArray::number(line) + "$l" + PrinterText(name) + '\r' +
                      QuantityText(quantity) + '\r' + letter.toLatin1() + '/' + AmountText(price) +
                      '/' + AmountText(value) + '/';
    if (!SendAndWait(body)) return false;
    // Added after the printer took the line, so that the sum EndReceipt sends matches the accepted
    // lines. Quantity 2.5 at 3.50 adds 8.75, the rounded value that was sent.
    ReceiptTotal = VariantRound2(ReceiptTotal + value);
    return true;
}

bool TFDF::EndReceipt(const QString& paidSwitch, const QString& extraText) {
    QByteArray body = extraText.isEmpty() ? QByteArray("1;0$e01A\r")
                                          : "1;0;1;0$e01A\r" + PrinterText(extraText) + '\r';
    // The amount paid goes first, then the total: for 12.50 the switch "0" sends 0.00/12.50/, any
    // other value 12.50/12.50/.
    body +=
        AmountText(paidSwitch == "0" ? 0.0 : ReceiptTotal) + '/' + AmountText(ReceiptTotal) + '/';
    return SendAndWait(body);
}

bool TFDF::PrintDailyReport() { return SendAndWait("0#r"); }

bool TFDF::SetClock(int hour, int minute) {
    const QDate t = QDate::currentDate();
    return SendAndWait(QByteArray::number(t.year() % 100) + ';' + QByteArray::number(t.month()) +
                       ';' + QByteArray::number(t.day()) + ';' + QByteArray::number(hour) + ';' +
                       QByteArray::number(minute) + ";0$c");
}

bool TFDF::SendP3d() { return SendAndWait("3$d"); }

// One object serves all callers, so they share its open port, letter rates, running total and busy
// flag.
TFDF& EnsureFDF() {
    static TFDF fdf;
    return fdf;
}

}  // namespace trovela
