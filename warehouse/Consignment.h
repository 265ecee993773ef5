#pragma once
// Consignment sales: the firm's consignment defaults, the contracts (`dok` rows of kind "KOM")
// with their consignors, the consigned goods (`towary` rows of TU "M" whose IDzam is the
// contract), state changes of a contract and price reductions of an item, with their history in
// `ewid`. Every routine that writes more than one row does it in one transaction.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include "shell/Tdane.h"

namespace trovela {

// ---- Conditions

// The six conditions of a contract, in the order of their tags.
struct TConsignmentTerms {
    int prow = 25;  // PROW commission, percent
    int kwyc = 5;   // KWYC withdrawal cost, percent
    int czas = 90;  // CZAS duration, days
    int pdni = 30;  // PDNI days between price reductions
    int pmax = 2;   // PMAX reductions made without a question
    int ppro = 10;  // PPRO percent of one reduction
    bool operator==(const TConsignmentTerms&) const = default;
};

// A tagged value whose "&", "<" and ">" are written as entities, so that no value can close or
// open a tag; and its reading back.
QString SafeTag(const QString& value, const QString& name);
QString SafeTagValue(const QString& text, const QString& name);

// The conditions as tagged text (PROW, KWYC, CZAS, PDNI, PMAX, PPRO, no separators), and back (a
// missing tag reads as 0).
QString ConsignmentTermsTag(const TConsignmentTerms& t);
TConsignmentTerms ConsignmentTermsFromTag(const QString& text);

// The firm's defaults as the session holds them (loaded with the firm's settings).
TConsignmentTerms CurrentConsignmentDefaults();
// Stores the defaults in the firm's "KOMIS" setting (one live row) and makes them the session's.
bool SaveConsignmentDefaults(const TConsignmentTerms& t, QString* error = nullptr);

// ---- Prices and day counts

// The price due to the consignor from the sale price and the commission, and back (0 at 100 %).
double ConsignorPriceOf(double salePrice, int commission);
double SalePriceOf(double consignorPrice, int commission);

// "Dni Kon" of an item: CZAS of its terms less the whole days since it came in; "" without DW.
QString ConsignmentDaysLeft(const QString& dw, const QString& terms, const QDate& today);
// "Dni Prz." / "Dni do przeceny": days between the date and today, negative when the date is
// past; 0 for an empty date.
int DaysToReduction(const QString& date, const QDate& today);
// "Dni do końca" of a contract: its duration less the days since its date; "" without an end.
QString ContractDaysLeft(const QVariant& tpl, const QString& dwy, double duration,
                         const QDate& today);

// ---- Contracts

// The state words of a contract status ("1", "3", "4", "5"): the editor's word ("czynna"), the
// list's ("Czynne") and the history's ("czynną").
QString ContractStatusWord(const QString& status);
QString ContractStatusListWord(const QString& status);
QString ContractStatusChangeWord(const QString& status);
// The editor's state number: 3, 4 and 5 as they are, anything else 1.
int ContractStatusNumber(const QString& status);

struct TContractHeader {
    QString id;  // the contract's `dok` ID, made by the editor ("Z" key)
    QString rej = "UMK";
    int nr = 0;  // typed number; 0 takes the next one
    QDate date;
    QString clientId;  // the consignor picked, "" when typed only
    bool firm = false; // "Firma" (else a natural person)
    QString name, idNumber, postal, town, street, mail, phone;
    TConsignmentTerms terms;
    QString issuer;  // "Wystawił (a)"
    QString note;    // "" for the placeholder
};

struct TContractSaveResult {
    bool ok = false;
    QString error;
    QString clientId;  // the consignor the contract names
    QString nrR;       // the contract's number text
};

// Saves the contract: the consignor found by ID among the live clients (else by name among the
// live clients, else created with Rodz "k"), and the header, numbered under the register's lock
// when new, all in one transaction. Existing contracts keep their number and date.
TContractSaveResult SaveConsignmentContract(const TContractHeader& h, bool isNew);

// Sets the contract's state and the state of all its goods and writes the "ZMSTAT" history row,
// in one transaction: the history row exists only when the change was made.
bool ChangeContractStatus(const QString& contractId, const QString& status, const QDate& today,
                          QString* error = nullptr);

// Creates the firm's agreement text "TEKST.UKTX" with the default terms when there is none.
bool EnsureAgreementText(QString* error = nullptr);

// ---- Goods of a contract

struct TContractContext {
    QString docId;
    QString numberText;  // contract number as shown
    QDate date;
    QString consignor;   // consignor's name
    TConsignmentTerms terms;
};

struct TItemInput {
    QString code, name, unit, group, location, vatLabel, warehouse = "1";
    double salePrice = 0, consignorPrice = 0, quantity = 1;
};

struct TItemResult {
    bool ok = false;
    QString error;
    QString id;
};

// Adds a consigned item: refused when a live goods row has the code (in the warehouse when goods
// are kept per warehouse). The item is its own card and stock: no movement is posted.
TItemResult AddConsignmentItem(const TContractContext& c, const TItemInput& in);
// Changes an item's name, unit, group, prices, quantity and terms; the code, warehouse, location
// and rate stay. An item that no longer exists is not written.
TItemResult ChangeConsignmentItem(const TContractContext& c, const QString& itemId,
                                  const TItemInput& in);
// Deletes an item: marked cancelled, and removed when no exchange carried it (Wers 0).
bool DeleteConsignmentItem(const QString& itemId, QString* error = nullptr);
// The sale value of the live goods of a contract; and its storing in the header's Wart.
double ContractItemsValue(const QString& docId);
bool StoreContractValue(const QString& docId, double value);
// The code AutoNumer proposes: the highest all-digit code of the length + 1, padded with "0".
QString NextConsignmentCode(int length);

// ---- Price reduction

struct TReductionProposal {
    bool found = false;
    QString itemId, name, contractNumber;
    int done = 0;      // reductions made so far (na2)
    int limit = 0;     // PMAX
    int interval = 0;  // PDNI
    int percent = 0;   // PPRO
    double before = 0, after = 0, consignorBefore = 0, consignorAfter = 0;
};
TReductionProposal ProposeReduction(const QString& itemId);
// The prices after a reduction by the percent.
double ReducedPrice(double price, int percent);
// Writes the reduction (the item's prices, counter and dates, its net price at its own rate) and
// its "PRZEC" history row in one transaction.
bool ApplyReduction(const TReductionProposal& p, const QString& percentText, double after,
                    double consignorAfter, const QDate& today, QString* error = nullptr);

// ---- Lists

struct TListQuery {
    QString sql;
    QVariantList params;
};
struct TGoodsFilter {
    QString group, consignor, name;
    bool overContract = false, overReduction = false, withStock = true;
    int state = 1;  // 0 all, 1, 3, 4, 5
    int sort = 1;   // 1 name, 2 code, 5 consignor, 6 contract number
};
TListQuery ConsignedGoodsQuery(const TGoodsFilter& f, const QDate& today);
struct TContractFilter {
    QString consignor, goodsCode;
    bool overContract = false, overReduction = false;
    int state = 1;  // 0 all, 1, 3, 4, 5
    int sort = 1;   // 1 register, year, number; 2 consignor
};
TListQuery ContractListQuery(const TContractFilter& f, const QDate& today);
// The live goods of a contract (the columns given), by ID: down the contract's index, whatever
// the table's statistics say.
TListQuery ContractItemsQuery(const QString& contractId, const QString& columns);

}  // namespace trovela
