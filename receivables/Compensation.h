#pragma once
// Compensations: a client's receivables offset against the payables owed to the same party, kept
// as one payment of channel "M" in `platn` with one allocation in `platny` per settled document.
// These routines have no widgets: the editor TFPlatnMAdd and the list TFRapM call them.
#include <QList>
#include <QString>

namespace trovela {

// One document of either grid of the editor.
struct CompensationDoc {
    QString id;
    QString number;       // NrR of a sales document, Fak (the supplier's number) of a purchase
    QString date;         // Dwy as stored
    QString kind;         // Typ
    QString currency;     // Wal
    QString purchaseNrR;  // the purchase's own register number; "" for a sales document
    bool sales = true;    // faktury (true) or zakupy
    int sign = 1;         // 1 on its natural side, -1 for a correction shown on the other side
    double value = 0;     // |Wart|
    double due = 0;       // |Wart - Zap|
    double paid = 0;      // Zap
    QString amount;       // "ROZLICZENIE": empty when the document is not offset
    bool ticked = false;

    QString Family() const { return sales ? QStringLiteral("SP") : QStringLiteral("ZA"); }
    // The amount that moves the document's Zap: the offset rounded, times the sign.
    double SignedAmount() const;
};

struct CompensationGrids {
    QList<CompensationDoc> receivables;  // "Należności od Odbiorców"
    QList<CompensationDoc> payables;     // "Zobowiązania dla Dostawców"
};

// The documents the filters select: with onlyUnpaid those whose Wart differs from Zap, with
// onlyClient those of the alias. Sales documents above 0 and purchase corrections go to the
// receivables, purchases above 0 and sales corrections to the payables, each by issue date. The
// document `preselectId` comes ticked with its whole remaining amount. An empty alias lists
// nothing. False when a query failed.
bool LoadCompensationDocuments(const QString& alias, bool onlyUnpaid, bool onlyClient,
                               const QString& preselectId, CompensationGrids* out);

struct CompensationTotals {
    int si = 0, si2 = 0;      // counts of offset documents
    double su = 0, su2 = 0;   // the two sides' totals
    QString currency;         // of the first offset document
    bool mixedCurrencies = false;
    QString description;      // numbers of the offset documents, "" when none
};
CompensationTotals RecalculateCompensation(const CompensationGrids& grids);

// The next number of the register in the year: 1 + the highest Nr of the payments of any kind
// with that register and year (a cancelled payment keeps its number).
int ProposeCompensationNumber(const QString& rej, const QString& year, int tag = 0);
// "MP/7/2024": register, number and year plainly joined.
QString CompensationNumberText(const QString& rej, int nr, const QString& year);

// The compensation report covering the date ("yyyyMMdd"): the live `rapkb` row of channel "M"
// whose period holds it; else the latest report starting before the date, its end moved forward
// to the date; else a new report of that day. Never moves a report's end backwards. Answers the
// report's ID and number; false when a statement failed.
bool EnsureCompensationReport(const QString& date, QString* reportId, QString* reportNrR,
                              int tag = 0);

struct CompensationEntry {
    QString rej;
    int nr = 0;
    QString date;  // "yyyyMMdd"
    QString clientId, alias, name, postCode, city, street, email;
    QString description;
    CompensationGrids grids;
};

struct CompensationResult {
    bool ok = false;
    QString hint, field;  // a failed check and the editor's field it belongs to
    QString notice;       // a refusal told in a notice (number taken, mixed currencies)
    QString error;        // the database's error
    QString id, nrR;
    explicit operator bool() const { return ok; }
};

inline constexpr const char* MixedCurrenciesNotice = "Różne waluty dla wybranych dokumentów";

// Checks and writes a new compensation in one transaction: the `platn` row, one `platny` row
// per offset document (receivables first), every document's Zap (and Dpl, the compensation date,
// when it is paid in full), and the compensation's total on the report covering its date.
CompensationResult SaveCompensation(const CompensationEntry& entry, int tag = 0);

// Deletes a compensation (right RightKA3) in one transaction: every allocation's amount taken back
// from its document (a document paid no longer in full loses its Dpl; a document that no longer
// exists is skipped), the total taken out of its report, the rows marked cancelled and those
// never exchanged removed.
CompensationResult DeleteCompensation(const QString& id, int tag = 0);

}  // namespace trovela
