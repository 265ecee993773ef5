#pragma once
// Service (repair) orders: a `dok` header of kind "ZLEC" with the device under repair as tagged
// text in Inf and the remarks in notk, its lines in `spec` (IDpz the order): spare parts issued
// from stock, labour and transport that move none, and copies of goods issue (WZ) lines that
// take over the units the WZ issued. The client's device register lives in `ewid` rows "u".
//
// The editor keeps the order in a TServiceOrder and writes it with SaveServiceOrder: client,
// number, header, lines with their stock, the device registration and the brand, all in one
// transaction.
#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace trovela {

// ---- the device ------------------------------------------------------------------------------

// The seven device fields in the order of their rows: brand, registration, serial and factory
// number, warranty number, purchase date, year of production.
inline constexpr int kDeviceFieldCount = 7;
// Their tags in the order's Inf, their caption keys in the setting SERN and the `ewid` columns of
// the register.
const QStringList& DeviceFieldTags();      // MARK NR SN FN GW DZ RP
const QStringList& DeviceCaptionKeys();    // MA NR SN FN GW DZ RP
const QStringList& DeviceRegisterColumns();  // Str1 Str2 Str3 Str4 Str5 Str7 Pacz

struct TServiceDevice {
    bool warranty = false;  // "Gwarancyjna" (else "Pogwarancyjna")
    bool atClient = false;  // "U klienta" (else "Serwis")
    QString model;          // "Przedmiot naprawy"
    QStringList fields = QStringList(kDeviceFieldCount, QString());
    QList<QPair<QString, QString>> features;  // feature name, value
    bool operator==(const TServiceDevice&) const = default;
};

// The Inf text: TYPN, MIEN, NAZW, the seven fields, then "C" + name for every feature.
QString DeviceTags(const TServiceDevice& d);
// The device read back from an Inf text, with the features of the names given (values from the
// "C" tags).
TServiceDevice DeviceFromTags(const QString& inf, const QStringList& featureNames);
// The subject text of the order (Nazw2) by the six flags "T"/"N" of SERN tag SS: the model, then
// brand, registration, serial, factory number (each followed by a blank) and the warranty number.
QString ServiceSubjectText(const TServiceDevice& d, const QString& flags);

// A tag of the setting SERN, or its default.
QString ServiceSetting(const QString& tag);
// The captions of the model and of the seven device rows, from SERN.
QString DeviceModelCaption();
QStringList DeviceFieldCaptions();
// The names of the goods features (the loaded entries whose number is 0), in their order.
QStringList GoodsFeatureNames();

// ---- remarks ---------------------------------------------------------------------------------

struct TServiceRemarks {
    QString note;       // NO: the note of the bottom panel
    QString fault;      // OP: "Opis usterki"
    QString remarks;    // UW: "Uwagi / Zakres naprawy"
    QString equipment;  // WY: "Załączone wyposażenie"
    bool operator==(const TServiceRemarks&) const = default;
};
QString RemarksTags(const TServiceRemarks& r);
TServiceRemarks RemarksFromTags(const QString& notk);

// ---- lines -----------------------------------------------------------------------------------

enum class ServiceLineKind { Part, Labour, Transport };

struct TServiceLine {
    QString id;  // the `spec` ID; made when the line is added
    ServiceLineKind kind = ServiceLineKind::Labour;
    QString tu = "U";  // "T" spare part, "U" labour or transport (a card line keeps its card's)
    QString code, name, unit, vatLabel;
    double vat = 0;    // percent of the rate
    int vatKind = 2;   // stVAT
    QString warehouse = "1";
    QString goodsId;   // IDt: the goods card the line was taken from
    double qty = 1;
    double net = 0, gross = 0, price = 0;  // CN, CB, Cena
    double purchase = 0;                   // Cz
    QString priceBasis = "N";              // NB
    // A line taken from a goods card of TU "T" takes its quantity off stock at the save.
    bool fromStock = false;
    // A copy of a goods issue line: the source line's ID and its document's number. It moves no
    // stock: it takes over the units the WZ line issued, and gives them back when it goes.
    QString sourceLine, sourceNumber;
    bool IsCopy() const { return !sourceLine.isEmpty(); }
    bool operator==(const TServiceLine&) const = default;
};

// The kind of a line from its TU and dwaz.
ServiceLineKind LineKindOf(const QString& tu, const QString& dwaz);
// Prices of a line from the price typed and the VAT percent: gross basis "B" CB = p, CN from it;
// else CN = p, CB from it; Cena the price of the basis.
void SetLinePrices(TServiceLine& l, double typedPrice, const QString& basis);
// Line values as the grid and the printouts show them: round3(qty) × round2(price).
double LineNetValue(const TServiceLine& l);
double LineGrossValue(const TServiceLine& l);
struct TServiceTotals {
    double net = 0, gross = 0;
};
TServiceTotals ServiceTotals(const QList<TServiceLine>& lines);

// ---- the order -------------------------------------------------------------------------------

struct TServiceOrder {
    QString id;       // the `dok` ID (made by the editor, "Z" key)
    bool isNew = true;
    // Numbering (new orders): register, the number typed or proposed, and the date.
    QString rej = "Z";
    int nr = 0;
    QDate date = QDate::currentDate();  // acceptance date Dwy
    QString nrR;                        // the number text (answered by the save)
    QString status = "1";
    // Client.
    QString clientId;
    QString alias, name, nip, postal, town, street, mail, phone;
    bool firm = false;  // "Firma": Reg "0", else "1"
    // Repair.
    bool withDeadline = false;
    QDate deadline;
    QString hours;  // BankS "godziny (od - do)"
    bool inspected = false;
    QDate inspection;
    bool priority = false;
    TServiceDevice device;
    TServiceRemarks remarks;
    QString subjectFlags = "TTTTTT";  // SERN SS
    QString seller, sellerOrder;      // Gr, AlOdb
    QString signatory, technician;    // OsWy, OW
    QString priceBasis = "N";         // NB
    QList<TServiceLine> lines;
    // The device registration asked for with "Dodaj " (written by the save): the register row's
    // IDe, "" for a new one.
    bool registerDevice = false;
    QString deviceId;
};

struct TServiceSave {
    bool ok = false;
    QString error;     // the database's message or the refusal
    QString nrR;       // the order's number text
    QString clientId;  // the client the order names (a new one made by the save)
    QString deviceId;  // the registered device
    bool brandAdded = false;
};

// The SELECT of the columns of an order's live lines in the order given: its own lines (IDpz the
// order) and those that name it as their document (IDwz), each part read by its own index, the
// values appended to params.
QString ServiceOrderLinesSql(const QString& columns, const QString& orderBy, const QString& orderId,
                             QVariantList& params);

// Reads an order with its live lines; false when there is none (error "Nie znaleziono
// zlecenia") or the query failed (the database's error).
bool LoadServiceOrder(const QString& id, TServiceOrder& order, QString* error = nullptr);

// The alias check of the save: an alias that names a live client of another name refuses with
// "Nazwa krótka … należy do klienta …". Answers the refusal or "".
QString AliasRefusal(const QString& alias, const QString& name);

// Saves the order in one transaction: the client (found by ID, else a live client of the alias,
// else made from the order's data), the header (a new order numbered under the register's lock
// with the number typed, refused when another order holds it), its lines (every line carries the
// header's number and date; added, changed and dropped lines move stock by what each took and
// takes, copies of WZ lines take the units over from their source and give them back), the
// device registration asked for and a brand new to the brand dictionary. Any failure rolls all
// back and answers the message. Number checks that ask the user run before (NumberSequenceCheck).
TServiceSave SaveServiceOrder(const TServiceOrder& order);

// Deletes an order: every live line gives back what it took (a goods line its stock, a copy its
// units to the WZ line), the lines and the header are marked cancelled and removed where no
// exchange carried them (Wers 0); one transaction.
bool DeleteServiceOrder(const QString& id, QString* error = nullptr);

// Sets the order's status ("1" active, "2" completed, "3" cancelled).
bool SetServiceOrderStatus(const QString& id, const QString& status, QString* error = nullptr);

// The copies of the live lines of goods issues (by their `dok` IDs, in order) as lines of an
// order: a line already settled, invoiced or attached elsewhere (Ro not 0) is left out and named
// in *refused. The lines keep their code, name, quantity, prices, unit, rate and warehouse.
QList<TServiceLine> CopiesOfIssueLines(const QStringList& issueIds, const QString& priceBasis,
                                       QStringList* refused = nullptr, bool* ok = nullptr);

// ---- the list --------------------------------------------------------------------------------

struct TServiceListFilter {
    int page = 0;  // 0 "Czynne", 1 "Zrealizowane", 2 "Skasowane", 3 "WSZYSTKIE"
    int tab = 0;   // 0 number, 1 outside order, 2 subject, 3 client
    QString search;
    QString technician, seller;  // "" all
};
struct TServiceListQuery {
    QString sql;
    QVariantList params;
};
// The SELECT of the list (values bound, the search literal and case-insensitive).
TServiceListQuery ServiceListQuery(const TServiceListFilter& f);

// The SELECT as the list reads it: ServiceListQuery's rows in its order with the fields the list
// window shows, a number's prefix that few documents hold sought in the number's search form
// (SQLite would read every order in the list's order for the few it finds).
TServiceListQuery ServiceListPageQuery(const TServiceListFilter& f);

// The spreadsheet of the list: every order the filter lists, in its order, with the number,
// dates, outside order, seller, client, value, invoice, technician and the device.
struct TExportTable;
bool ServiceListExport(const TServiceListFilter& f, TExportTable& out);

}  // namespace trovela
