#pragma once
// The VAT registers' readings, without widgets: the domestic sales and purchase registers split by
// VAT rate across the rate change of 1 January 2011, the export, farmer VAT RR, internal invoice,
// margin-scheme and import registers, and the advance and final invoice statements. Each reading
// is a few set-based statements (the documents, and where needed all their lines at once), and
// keeps the documents' statement so that the printout reads the same rows again.
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "printing/builders/VatRegisterPrints.h"

namespace trovela {

// VAT-rate classes of the registers.
enum TVatClass : int {
    kVatZero = 0,
    kVatPreferential = 1,
    kVatBasic = 2,
    kVatExempt = 3,
    kVatOther = 4,
    kVatOldBasic = 5,
    kVatOldPreferential = 6,
};
// The class of a rate label for a period ending on periodEnd ("yyyyMMdd"): up to "20101231"
// "22%" basic and "7%" preferential; after it "23%" basic, "8%" preferential, "22%" old basic and
// "7%" old preferential; "0%" zero, "ZW" (any case) exempt, anything else other. Blanks around the
// label do not count.
int VatRateClass(const QString& label, const QString& periodEnd);
bool AfterRateChange(const QString& periodEnd);
// The labels of the pre-2011 basic and preferential rates ("22%", "7%" unless the firm's setting
// names others).
QString VatLabelBasicOld();
QString VatLabelPreferentialOld();

// The amounts of one document or of a period by class, in the home currency. The zero and exempt
// classes have no VAT.
struct TVatAmounts {
    double net[7] = {};
    double vat[7] = {};
    double Net() const;
    double Vat() const;
    void Add(const TVatAmounts& o);
};

// One line of a document as the rule below takes it (quantity, prices and rate already rounded).
struct TVatLine {
    int poz = 0;
    double il = 0, cn = 0, cb = 0, vat = 0;
    QString label;
};

// The labels of the groups that carry one (basic, preferential, other, old basic, old
// preferential), kept from document to document within one reading.
struct TGroupLabels {
    QString label[7];
};

// A document's amounts worked out from its lines: per line net price × quantity (net method) or
// gross price × quantity (gross method) rounded to the grosz into the group of its class; then
// each group's VAT from the sum of its lines at each of their rates (a group of several rates adds
// the VAT of each), net = gross − VAT in the gross method; everything × k rounded to the grosz. With mergeExempt (purchases) the exempt class
// belongs to the other group. The registers' readings sum their lines to the same figures as they
// read them, without keeping them.
TVatAmounts RecomputeDocument(QList<TVatLine> lines, bool netMethod, double k, const QString& periodEnd,
                              bool mergeExempt, TGroupLabels& labels);

// The sales register.
struct TSalesVatFilter {
    QDate from, to;
    int choice = 0;  // 0 "Faktury VAT", 1 "Korekta sprzedaży", 2 "Sprzedaż Paragonowa", 3 "Rachunki",
                     // 4 "Wszystkie dokumenty"
    QString fp, rej, wys, ak, op;  // empty: no condition
    bool fromLines = false;        // every document from its lines, whatever the period's labels
};
struct TSalesVatRow {
    QString id, nrR, alias, nip, name, dwy, uz, osWy, wal, fp, nrK, dwyK;
    double wart = 0, k = 1;
    TVatAmounts a;
};
}  // namespace trovela
// Only texts and numbers: a growing list of rows moves them as plain memory.
Q_DECLARE_TYPEINFO(trovela::TSalesVatRow, Q_RELOCATABLE_TYPE);
namespace trovela {
struct TSalesVatRegister {
    TRegisterSql query;
    int kindMode = 0;      // 0, 1, 2, 3 or 5 as the printout takes it
    bool recompute = false;
    QList<TSalesVatRow> rows;
    TVatAmounts totals;
    TGroupLabels labels;   // the labels of the other, old basic and old preferential groups
    QString stawka[8];     // the "Stawka" of the summary rows 1..7 after the reading
};
// The statement of the period's distinct rate labels (the lines of every kind), which the domestic
// registers read first.
TRegisterSql VatPeriodLabelsSql(const QDate& from, const QDate& to);

// The kind mode of the printout for a choice.
int SalesKindMode(int choice);
bool ReadSalesVatRegister(const TSalesVatFilter& f, TSalesVatRegister& out);
// The statements of the reading: the period's rate labels, the documents' whole rows (the
// printout's), the columns the screen shows, and those it shows when it works the documents out of
// their lines (the header's sums left out).
struct TSalesVatStatements {
    TRegisterSql labels, whole, documents, documentsFromLines;
};
TSalesVatStatements SalesVatRegisterStatements(const TSalesVatFilter& f);
// A document whose lines a register sums when it works the documents out of their lines: its key,
// and whether its lines are summed at their net prices (the net method).
struct TRegisterDocument {
    QString id;
    bool net = false;
};
// The statement summing by document, rate label and rate the lines of the register's documents as
// its documents' statement gave them (run when the register is worked out of the lines).
TRegisterSql SalesVatLineGroupsSql(const TSalesVatFilter& f, const QList<TRegisterDocument>& documents);

// The purchase register.
struct TPurchaseVatFilter {
    QDate from, to;
    QString rej;
    bool purchases = true, corrections = true;
};
struct TPurchaseVatRow {
    QString id, nrR, dwy, fak, dfa, alias, nip, name, address, otherLabel;
    double k = 1;
    TVatAmounts a;
};
}  // namespace trovela
// Only texts and numbers: a growing list of rows moves them as plain memory.
Q_DECLARE_TYPEINFO(trovela::TPurchaseVatRow, Q_RELOCATABLE_TYPE);
namespace trovela {
struct TPurchaseVatRegister {
    TRegisterSql query, shown;  // the whole rows (the printout's) and the screen's columns of them
    bool recompute = false;
    QList<TPurchaseVatRow> rows;
    TVatAmounts totals;
    QString otherLabel;    // the other-rate label last met
    QString stawka[7];     // the "Stawka" of the summary rows 1..6
    bool showOldBasic = false, showOldPreferential = false;
};
bool ReadPurchaseVatRegister(const TPurchaseVatFilter& f, TPurchaseVatRegister& out);
// The third-rate label of the month: the first NVAT3 of the month's live domestic purchases.
QString PurchaseThirdRateLabel(const QDate& month);

// The export sales register of a month.
struct TVatExportRow {
    QString nrR, dsp, alias, nip, name, address, wal;
    double wart = 0, kurs = 0, valued = 0;
};
struct TVatExportRegister {
    TRegisterSql query, shown;  // the whole rows (the printout's) and the screen's columns of them
    QList<TVatExportRow> rows;
    double currencyTotal = 0, valuedTotal = 0;
};
bool ReadExportRegister(const QDate& month, const QString& rej, TVatExportRegister& out);

// The farmer VAT RR register: the faktury rows, then the dok rows.
struct TVatFarmerRow {
    QString nrR, alias, nip, name, address, dsp, fp;
    double wart = 0, net = 0, vat = 0;
};
struct TVatFarmerRegister {
    TRegisterSql invoices, stockDocs;            // the whole rows (the printout's)
    TRegisterSql shownInvoices, shownStockDocs;  // the screen's columns of them
    QList<TVatFarmerRow> rows;
    double net = 0, vat = 0;
};
bool ReadFarmerRegister(const QDate& from, const QDate& to, TVatFarmerRegister& out);

// The internal invoice register. thirdRate: the firm's reduced rate (0: none); the class-4
// amounts count in the rows and the totals alike.
struct TVatInternalRow {
    QString nrR, alias, nip, name, address, dsp, uz, osWy;
    double wart = 0, n[5] = {}, v1 = 0, v2 = 0, v4 = 0;
    double Net() const { return n[0] + n[1] + n[2] + n[3] + n[4]; }
    double Vat() const { return v1 + v2 + v4; }
};
struct TVatInternalRegister {
    TRegisterSql query, shown;  // the whole rows (the printout's) and the screen's columns of them
    QList<TVatInternalRow> rows;
    double n[5] = {}, v1 = 0, v2 = 0, v4 = 0;
    double Net() const { return n[0] + n[1] + n[2] + n[3] + n[4]; }
    double Vat() const { return v1 + v2 + v4; }
};
bool ReadInternalRegister(const QDate& from, const QDate& to, TVatInternalRegister& out);
// The percentage of the firm's reduced rate: the VAT-rate entry that is neither the basic nor the
// preferential rate nor 0; 0 when there is none.
int InternalThirdRate();

// The margin-scheme register.
struct TVatMarginRow {
    QString nrR, alias, nip, name, address, dwy, rate, rejPar, uz, osWy;
    double wart = 0, cost = 0, vat = 0;
    double Margin() const { return wart - cost; }
};
struct TVatMarginRegister {
    TRegisterSql query, shown;  // the whole rows (the printout's) and the screen's columns of them
    QList<TVatMarginRow> rows;
    double wart = 0, cost = 0, margin = 0, vat = 0;
};
bool ReadMarginRegister(const QDate& from, const QDate& to, const QString& rej, TVatMarginRegister& out);

// The intra-EU and import purchase register of a month: kind 1 WNT, 2 import.
struct TVatImportRow {
    QString nrR, dfa, rejVwe, fak, dwy, alias, nip, name, address, wal;
    double wart = 0, kurs = 0, home = 0;
    bool missingRate = false;
};
struct TVatImportRegister {
    TRegisterSql query, shown;  // the whole rows (the printout's) and the screen's columns of them
    QList<TVatImportRow> rows;
    double currencyTotal = 0, homeTotal = 0;
    QStringList missingRates;  // the numbers of the documents without a rate
};
bool ReadImportRegister(const QDate& month, const QString& rej, int kind, TVatImportRegister& out);

// The statement of advance invoices.
struct TVatAdvanceRow {
    QString nrR, dwy, alias, name, wal, rejVko, rejZs, ow;
    double wart = 0, gross = 0, net = 0;
};
struct TVatAdvanceStatement {
    QList<TVatAdvanceRow> rows;
    double currency = 0, gross = 0, net = 0;
};
// onlyUnsettled: the advances no final invoice settled yet (RejVKO empty).
bool ReadAdvanceStatement(const QDate& from, const QDate& to, bool onlyUnsettled, const QString& alias,
                          TVatAdvanceStatement& out);
TRegisterSql AdvanceStatementSql(const QDate& from, const QDate& to, bool onlyUnsettled, const QString& alias);
// The aliases of the live advance invoices.
QStringList AdvanceInvoiceClients();

// The statement of final invoices.
struct TVatFinalRow {
    QString nrR, dwy, alias, name, wal, ow;
    QStringList advances;
    double wart = 0, gross = 0, net = 0, transaction = 0, advance = 0, advanceHome = 0;
};
struct TVatFinalStatement {
    QList<TVatFinalRow> rows;
    double currency = 0, gross = 0, net = 0, transaction = 0, advance = 0, advanceHome = 0;
    // The statements the reading ran (no advances' statement without an invoice).
    TRegisterSql invoicesSql, advancesSql;
};
// Lines count by the sign of their quantity: above 0 the transaction, below 0 the advances
// deducted; a quantity of 0 counts nowhere.
bool ReadFinalStatement(const QDate& from, const QDate& to, const QString& alias, TVatFinalStatement& out);
// Its statements: the invoices with the sums of their lines by the quantity's sign (Pos, Neg:
// grosze), and the advances settled by the invoices of the numbers (those it read).
TRegisterSql FinalInvoicesSql(const QDate& from, const QDate& to, const QString& alias);
TRegisterSql FinalAdvancesSql(const QDate& from, const QDate& to, const QString& alias, const QStringList& numbers);

// The deletion of a register's row (a tax-free form of `dok` by ID, a livestock entry of `ewid`
// by IDe): marked cancelled, and removed for good when it was never exchanged (Wers 0); in one
// transaction. False with LastExecError.
bool CancelRegisterRow(const QString& table, const QString& key, const QString& id);

// "dd.MM.yyyy" of a stored "yyyyMMdd".
QString DottedDate(const QString& stored);

}  // namespace trovela
