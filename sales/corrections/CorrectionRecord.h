#pragma once
// A sales correction as plain records: an ordinary sales header in `faktury` whose Typ is the
// correction kind, and its lines in `spec` as pairs of rows. For every corrected line one row
// states the line as it was (Typ "KSP", quantity stored negated) and one states it as it should
// be (Typ "KSM"); both carry the pair identifier in IDwz and the pair's zero-based position in
// Poz. Pairs are read back ordered by IDwz, then Typ descending, so the "was" row comes first.
//
// Stock: a correction row of quantity il moves stock like an issue of il (stock −il, issued
// +il). The "was" row carries −q and gives the old quantity back; the "should be" row takes the
// new one. Deleting a pair or discarding the draft reverses both rows by the same rule.
//
// The totals are the sum over both rows of every pair, so they are the differences the
// correction makes, per VAT rate (a correction that lowers the value has negative totals).
#include <QList>
#include <QString>

#include "sales/editor/SalesRecord.h"
#include "sales/editor/SalesTotals.h"

namespace trovela {

struct TCorrectionHeaderWritten;

// ---- kinds -----------------------------------------------------------------------------------

struct TCorrectionKind {
    QString kind;   // the correction's Typ
    QString title;  // the editor's title; empty: keep the current one
};
// The correction kind of a corrected document's kind ("VAT" → "KOR", "RAC" → "KRR", "RMA" →
// "KMA", "PAR" → "KPA"). Any other corrected kind keeps the requested kind ("KOR" when empty)
// with no title. A correction kind given as the requested kind gets its title too.
TCorrectionKind CorrectionKindFor(const QString& correctedKind, const QString& requestedKind);
// Whether a document of this kind may be corrected (corrections themselves may not).
bool CanBeCorrected(const QString& kind);
inline const QString CannotCorrectCorrectionText =
    QStringLiteral("Nie można korygować faktury korygującej");

// ---- pairs -----------------------------------------------------------------------------------

// One side of a pair as the line dialog gives it: the goods, the quantity (positive, as the user
// sees it), the price of the basis and the VAT label with its rate and class.
struct TCorrectionSide {
    QString Kod, Nazw, JM = "szt", PKW;
    double il = 0;
    double price = 0;  // gross with price basis "B", else net
    QString NVat = "23%";
    double Vat = 23;
    int stVAT = 2;
    double Cz = 0;  // purchase price
};

struct TCorrectionPairInput {
    TCorrectionSide was, shouldBe;
    QString TU = "T";  // goods kind of the corrected line ("T" for a line from outside the list)
    QString Mag;       // warehouse; empty is "1"
    QString Kat;
};

// A line the way the correction is made: "zw" (return: the "should be" quantity 0), "cz"
// (percentage return: the "should be" price is the percent of the price, the quantity stays),
// anything else the line as it stands on both sides.
TCorrectionPairInput PairInputFromLine(const TSalesLine& corrected, const QString& priceMode,
                                       const QString& mode = {}, double percent = 100);

// The rate and class a label is summed with: a label "22%" while the basic label is no longer
// "22%", or "7%" while the preferential one is no longer "7%", counts at 22 or 7 in class 4
// (lines of the period before the rate change); any other keeps its own rate and class.
void ApplyOldRateRule(const QString& label, double& rate, int& vatClass);

// The two spec rows of a pair of the correction (header: ID, NrR, Alias, Dwy, Wal, Kurs), with
// the pair identifier and position; ID of the rows from NewRecordId ("KSP", "KSM").
QList<TSalesLine> MakePairLines(const TSalesHeader& header, const TCorrectionPairInput& input,
                                const QString& priceMode, const QString& pairId, int position);

struct TPairResult {
    bool ok = false;
    QString pairId;
    QString message;  // the database's error, or the refusal text
    // On success, the correction's live rows as the change left them (read in its transaction
    // for the sums, ordered as LoadSalesCorrectionLines orders them): the editor shows them
    // without reading them again.
    QList<TSalesLine> lines;
};

// A correction's live rows as the caller last had them from a write of its pairs or a read of
// them (a TPairResult's lines, LoadSalesCorrectionLines), and RollbacksSoFar() just after.
struct TStoredPairRows {
    QString id;
    QList<TSalesLine> lines;
    quint64 rollbacks = 0;
};

// Writes both rows of a new pair (provisional: Akt "$") and moves their stock, in one
// transaction; the position is the number of the correction's live pairs so far. Adding and
// deleting a pair also rewrite the sums of the stored header (N0..N4, V1, V2, V4, Wart, Koszt)
// from its pairs, in the same transaction. stored, when given, is what the caller last wrote of
// the header (WriteCorrectionHeader): while it is the header's and no rollback since may have
// taken it back, its price basis and link are not read again. rows, when given, are the
// correction's rows as the caller last had them: while they are the header's and no rollback
// since may have taken a write back, they are not counted for the position, and a pair added
// after the last of them (by its identifier, in any of the engines' orders) reads back only its
// own two rows and hands them on after those; else every row is read.
TPairResult AddSalesCorrectionPair(const TSalesHeader& header, const TCorrectionPairInput& input,
                                   const QString& priceMode, int tag = 0,
                                   const TCorrectionHeaderWritten* stored = nullptr,
                                   const TStoredPairRows* rows = nullptr);
// Several pairs at once (a return of every line), in their order, in one transaction with one
// rewrite of the sums; pairId is the last pair's.
TPairResult AddSalesCorrectionPairs(const TSalesHeader& header,
                                    const QList<TCorrectionPairInput>& inputs,
                                    const QString& priceMode, int tag = 0,
                                    const TCorrectionHeaderWritten* stored = nullptr,
                                    const TStoredPairRows* rows = nullptr);

inline const QString PartnerNotFoundText = QStringLiteral("Nie znaleziono pozycji KSM");
// Deletes the pair (both rows found first: without its "should be" row nothing changes and the
// answer is PartnerNotFoundText): reverses the stock of both rows, marks them Akt "T", Anul "T"
// and deletes those with Wers 0; then renumbers the remaining pairs (Poz) of the correction. One
// transaction.
TPairResult DeleteSalesCorrectionPair(const QString& correctionId, const QString& pairId, int tag = 0);

// Deletes the whole correction (a hook for the sales register): every live row gives its stock
// back by the correction rule; rows and header are marked Akt "T", Anul "T" and removed when no
// exchange carried them (Wers 0). Payments are left to the caller. One transaction; false with
// LastExecError ("Nie znaleziono dokumentu" for a missing header).
bool DeleteSalesCorrection(const QString& correctionId, int tag = 0);

// Rewrites the stored header's sums from the correction's live rows (joins the caller's
// transaction); lines, when given, gets the rows read. False with LastExecError.
bool RewriteSalesCorrectionSums(const QString& correctionId, int tag = 0,
                                QList<TSalesLine>* lines = nullptr);
// The same from the correction's live rows as the caller has just read them in its transaction;
// basis, when given, is the header's price basis as stored (else it is read).
bool WriteSalesCorrectionSums(const QString& correctionId, const QList<TSalesLine>& lines,
                              int tag = 0, const QString* basis = nullptr);

// The live rows of the correction, ordered by IDwz, then Typ descending.
bool LoadSalesCorrectionLines(const QString& correctionId, QList<TSalesLine>& lines, int tag = 0);

// The rows of `spec` where the condition holds (its values bound in order), in the order given
// ("" none), appended to lines whole, as SalesLineFromRow reads each of SELECT *: their columns
// named once and read by their places. False with LastExecError.
bool ReadSpecLines(const QString& where, const QVariantList& params, const QString& orderBy,
                   QList<TSalesLine>& lines, int tag = 0);

// ---- totals ----------------------------------------------------------------------------------

// The differences of the correction per rate and class (the old-rate rule applied to each
// row's label), and the purchase cost difference.
TSalesTotals ComputeSalesCorrectionTotals(const QList<TSalesLine>& lines, const QString& priceMode);
// The totals into the header (N0..N4, V1, V2, V4, Wart, Koszt).
void ApplySalesCorrectionTotals(const TSalesTotals& totals, TSalesHeader& header);

}  // namespace trovela
