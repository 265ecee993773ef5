#pragma once
// One purchase line as the line editor gathers it, its checks, and its save: the `spec` row (a
// draft of the editor's purchase), the goods card (identity, purchase and sale prices,
// substitutes), the receipt on stock and the code's unit conversion, all in one transaction.
// Also the records kept under a line (serial numbers, farm-animal records) and the automatic
// goods code.
#include <QList>
#include <QString>

#include "purchases/PurchaseDraft.h"
#include "purchases/SalePrices.h"

namespace trovela {

struct TLineEntry {
    bool newLine = true;
    QString lineId;       // made by the caller for a new line (prefix "PZ")
    QString receiptId;    // a goods receipt's line: its receipt (IDf and IDwz)
    QString docKind;      // spec.Typ
    QString docDate;      // "yyyyMMdd"
    QString nrR;          // the document's number
    QString supplierAlias;
    QString basis = "N";  // the document's price basis
    QString currency = "PLN";
    double rate = 1;      // the document's exchange rate (0 or empty read as 1)
    int rateUnits = 1;    // the units of the currency the rate is quoted for (100 for HUF)
    QChar kind = 'T';     // 'T' goods, 'U' service, 'K' cost
    bool costToCard = false;  // a cost line kept in the goods file (CBKart)
    QString code, catalogue, name, unit, pkw, location, group, producer;
    QString warehouse;    // "" is "1"
    double quantity = 0;
    double price = 0;          // Ec: the home-currency price in the document's basis
    double foreignPrice = 0;   // Ecd
    bool foreignShown = false; // the foreign-currency row is shown (rate other than 1)
    QString vatLabel;
    double vatPercent = 0;
    int vatKind = 2;
    // The sale-price panel.
    TSaleLevel levels[3];
    SaleDriver driver = SaleDriver::None;
    bool replacePrices = true;        // "Zastąpić nowymi"
    bool keepPurchasePrice = false;   // "Nie zmieniać ceny zakupu"
    QString saleVatLabel;
    double saleVatPercent = 0;
    int saleVatKind = 2;
    QString saleCurrency = "PLN";
    // Substitutes: the goods named on the page, its group and ID as the page found them.
    QString substituteCode, substituteGroup, substituteId;
    // Unit conversion of the code.
    QString conversionUnit;
    double conversionFactor = 0;
    // Records (serial numbers, farm-animal records) may have been entered under the line while it
    // was open: the save makes them the stored line's. A line made and saved in one step has none.
    bool recordsEntered = true;

    bool MakesCard() const { return kind != 'K' || costToCard; }
};

// The first failing check in the order of the form: the hint text and the field it points at.
enum class LineField { None, Code, Name, Vat, Unit, Price, Quantity };
struct TLineHint {
    LineField field = LineField::None;
    QString text;
};
// The price check is a question ("Zapisać pomimo że cena jest = 0"): answered by priceZeroOk.
TLineHint CheckLineEntry(const TLineEntry& e, bool priceZeroOk);
inline constexpr char ZeroPriceQuestion[] = "Zapisać pomimo że cena jest = 0";

// The net and gross purchase prices of the entry (purchase-rounded).
void LinePurchasePrices(const TLineEntry& e, double& net, double& gross);
// The spec row of the entry.
TPurchaseLine LineOfEntry(const TLineEntry& e);

struct TLineSave {
    bool ok = false;
    QString error;
    QString newGoodsId;  // the card the line created, "" when none
    TPurchaseLine line;  // the line as its row was written (what reading it back gives)
};
// Saves the entry into the draft's purchase (a new line, or the stored line lineId).
TLineSave SavePurchaseLine(const TLineEntry& e, TPurchaseDraft& draft);

// ---- records of a line ----------------------------------------------------------------------

struct TSerialNumber {
    QString IDe, number, expiry;
};
// The hint of an empty number or code; else "" when the number is free. A number is taken when a
// live "SN" row holds it under this line or under any stored line; rows of lines that were never
// saved block nothing.
QString SerialNumberHint(const QString& number, const QString& code);
bool SerialNumberTaken(const QString& number, const QString& lineId, bool* failed = nullptr);
inline QString SerialTakenText(const QString& n) { return "Numer seryjny " + n + " jest już zapisany"; }
// Appends the record (ewid "SN"); false with LastExecError.
bool AddSerialNumber(const QString& lineId, const QString& number, const QString& code,
                     const QString& catalogue, const QString& name, const QString& supplierAlias,
                     const QString& expiry, const QString& nrR);
bool LoadSerialNumbers(const QString& lineId, QList<TSerialNumber>& out);
// Marks the record cancelled and removes it unless an exchange carried it.
bool DeleteLineRecord(const QString& IDe);
// The records of a line never saved (cancelled line editor).
bool DropRecordsOfUnsavedLine(const QString& lineId);

struct TFarmRecord {
    QString IDe, kind, id, sexOrCount, arrival;
};
// Cattle ('B') or pigs ('T'). The running number iz is taken per kind inside the insert's
// transaction. False with LastExecError.
bool AddFarmRecord(const QString& lineId, QChar kind, const QString& identifier, int headCount,
                   const QString& docDate, const QString& supplierAlias, const QString& arrival,
                   const QString& nrR, const QString& farmNumber, const QString& sex,
                   const QString& code, const QString& catalogue, const QString& name);
bool FarmIdentifierTaken(const QString& identifier, bool* failed = nullptr);
bool LoadFarmRecords(const QString& lineId, QList<TFarmRecord>& out);

// The code's unit conversion: factor 0 when there is none.
bool LoadUnitConversion(const QString& code, QString& unit, double& factor);
// Updates the code's live "PRZEL" row or appends one.
bool StoreUnitConversion(const QString& code, const QString& unit, double factor);
// The line's quantity and price from the invoice unit: quantity × factor and price / factor;
// false (nothing changes) when the factor or the quantity is 0.
bool ConvertInvoiceUnit(double invoiceQty, double factor, double invoicePrice, double& qty,
                        double& price);
// "1/x" of the converter: the reciprocal to 4 decimals; nothing (nullopt) for a rate of 0.
std::optional<double> ReciprocalRate(double rate);

// The next automatic code of n digits: one more than the highest live code of exactly n digits
// below n nines, "1" padded to n digits when there is none.
QString NextAutomaticCode(int n, bool* failed = nullptr);

}  // namespace trovela
