#pragma once
// Purchase corrections: a `zakupy` row of kind "KZK" whose lines are pairs in `spec`, each pair a
// "Było" line (kind "KZM", the quantity as it was, stored negative) and a "Winno Być" line (kind
// "KZP", as it should be), sharing the pair key in IDwz. A pair moves stock when it is added: the
// "Było" goods lose their quantity from receipts and stock, the "Winno Być" goods gain theirs;
// deleting a pair gives both back. The totals and the VAT per rate are the differences.
//
// A new correction has a draft header (Akt "$", Anul "T") and draft pairs (Akt "$", the user in UZ)
// until it is saved; closing without a save discards both with their stock, so no pair outlives
// its header.
#include <QList>
#include <QString>

#include "purchases/GoodsReceipt.h"
#include "purchases/PurchaseRecord.h"

namespace trovela {

struct TCorrectionHeader {
    QString ID, Rej;
    int Nr = 0;
    QString Rok, Mc, NrR, Dwy;
    QString IDk, Alias, NIP, NIPx, Nazw, KodP, Mias, Ulic;
    QString Fak, DFa;    // the supplier's correction document
    QString NrK, DwyK;   // the supplier invoice corrected
    QString RejZZ;       // register number of the corrected purchase
    QString Defn = "zwrot towaru";
    int KursD = 0;       // days to pay
    QString DKursD, Tpl;
    QString NB = "N";
    QString Wal = "PLN";
    double Kurs = 1;
    int przel = 1;  // the units of the currency Kurs is quoted for (100 for HUF)
    double Zap = 0;
    // Totals, filled by the save from the pairs.
    double N0 = 0, N1 = 0, N2 = 0, N3 = 0, V1 = 0, V2 = 0, Wart = 0;
};

// The header of a new correction of the purchase: supplier, currency, basis and references
// copied. False when the purchase is not found.
bool NewCorrectionOf(const QString& purchaseId, TCorrectionHeader& h);
bool LoadCorrectionHeader(const QString& id, TCorrectionHeader& h, bool* saved = nullptr);
// The correction's live lines in pair order: pair key, then "Winno Być" before "Było".
bool LoadCorrectionLines(const QString& id, QList<TPurchaseLine>& lines);

// The draft header of a new correction: inserted when absent, updated while still a draft; a
// saved header is left alone (only the save writes it).
bool WriteCorrectionDraftHeader(const TCorrectionHeader& h);

// One side of a pair as the line dialog gives it: the unit price is net or gross by the basis.
struct TPairSide {
    QString Kod, Nazw, PKW, JM, NVat, Mag = "1", TU = "T", Kat;
    double il = 0;
    double price = 0;     // entered unit price (net with basis "N", gross with "B")
    double Cz = 0;        // purchase price of the stock posting
};
// Both sides from a line of the corrected purchase; a return ("zw") has 0 on the "Winno Być" side.
void PairFromPurchaseLine(const TPurchaseLine& line, const QString& basis, bool fullReturn,
                          TPairSide& was, TPairSide& shouldBe);

// Writes the pair (two draft rows) and posts its stock, in one transaction. The lines written
// come back in *written ("Było" first). False with LastExecError; nothing written.
bool AddCorrectionPair(const TCorrectionHeader& h, const TPairSide& was, const TPairSide& shouldBe,
                       QList<TPurchaseLine>* written = nullptr);
// Gives back both rows of the pair and removes them (cancelled where an exchange carried them).
bool DeleteCorrectionPair(const QString& correctionId, const QString& pairKey);

// The differences per VAT rate and the bucket columns of the header.
struct TCorrectionRateRow {
    QString NVat;
    int kind = 2;        // 0 zero rate, 1 preferential, 2 basic, 3 exempt, other kinds
    double rate = 0, net = 0, vat = 0, gross = 0;
};
struct TCorrectionTotals {
    QList<TCorrectionRateRow> rates;  // one per distinct label, in the order met
    double net = 0, vat = 0, gross = 0;
    double N0 = 0, N1 = 0, N2 = 0, N3 = 0, V1 = 0, V2 = 0;
};
// Basis "N": each line's net (price x quantity, 2 places) summed per rate, VAT from the sum;
// basis "B": gross summed, VAT taken out of it.
TCorrectionTotals ComputeCorrectionTotals(const QList<TPurchaseLine>& lines, const QString& basis);

// The payment of the difference recorded by the save of a new correction: "Kasa" or "Bank".
// A negative amount (the supplier gives money back) is a receipt of its absolute value, a
// positive one a payout. The two channels exclude each other: a save asking for both is refused.
struct TCorrectionPayment {
    bool cash = false, bank = false;
    double amount = 0;
    QString account, bankName;  // the firm's account of a bank payment
};

// The save: the number check (new corrections), then in one transaction the supplier card of an
// alias no card has (h.IDk becomes its ID; supplierNote is its note), the header with its totals
// as a saved row, every line of the correction saved with its number and date and, for a new
// correction, the payment (Zap := its amount). Empty on success, else the refusal or the
// database's error.
QString SaveCorrection(TCorrectionHeader& h, bool checkNumber, const TCorrectionPayment& pay = {},
                       const QString& supplierNote = {});

// Closing the editor without a save: the draft pairs of the correction give their stock back and
// go, and a draft header goes with them. One transaction.
bool DiscardCorrectionDrafts(const QString& correctionId);

}  // namespace trovela
