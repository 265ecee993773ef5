#pragma once
// Recording a month's sales documents and purchases in the revenue and expense ledger: which
// documents belong to the month, the count and list of those with no live entry, the columns an
// entry takes from its document, and the recording pass ("Wczytaj").
//
// The pass is one transaction under the month's lock, so two workstations recording the same
// month at once wait for each other and never write two entries for one document. It reads the
// month's documents, their cost lines and their existing entries in a few set-based queries and
// writes only what differs:
// - a document without an entry gets a new one;
// - a document whose entries are all cancelled gets its cancelled entry back, live;
// - a document whose live entry was recorded from different figures (the document changed since)
//   is recorded again over that entry, once;
// - a document whose live entry holds what it would be recorded with is left alone, so a second
//   run changes nothing, and an entry changed by hand stays as the user left it while its document
//   does not change.
// What an entry was recorded from is kept as a fingerprint in its `IDp`. A live entry without one
// (made before the fingerprint was kept) is left alone.
#include <QList>
#include <QString>
#include <array>
#include <optional>

#include "registers/ledger/Ledger.h"

namespace trovela {

// A sales document as the ledger reads it (`faktury`).
struct TLedgerSale {
    QString id, typ, dwy, rej, nrr, alias, nazw, ulic, kodp, mias, notk;
    int nr = 0;
    std::array<double, 5> net{};  // N0..N4
    double kurs = 0, przedp = 0, koszVM = 0;
    double przel = 0;  // the currency units Kurs is quoted for (100 for HUF); below 1 counts as 1
};
// A purchase as the ledger reads it (`zakupy`), with the sum of its cost lines.
struct TLedgerPurchase {
    QString id, typ, dwy, rej, fak, alias, nazw, ulic, kodp, mias, notk;
    QString kosz;  // the cost-kind text; a single blank marks a cost purchase without a kind
    int nr = 0;
    std::array<double, 4> net{};  // N0..N3, in the purchase's currency
    double costLines = 0;         // lines of type "I" or "K": Σ round2(round3(il) × round2(cn))
    double kurs = 0, przel = 0;   // the purchase's rate and the units it is quoted for
};

// Revenue of a sales document: Σ round2(N0..N4) × RateOrOne(round4(Kurs)) / units, rounded to 2;
// a final invoice ("VKO") adds its advances, a margin invoice ("RMA") takes off its cost.
double LedgerSaleRevenue(const TLedgerSale& s);

// The expense columns of a purchase.
struct TLedgerPurchaseColumns {
    QString co = "Zakup";
    double col10 = 0, col11 = 0, col13 = 0;
};
// The net N0..N3 (each rounded, their sum brought to the home currency at the purchase's rate as
// the sales are, and its cost lines likewise) goes to column 10; a cost purchase (kosz not empty) takes its
// cost-kind text as the description and moves the net to column 13, or with KP11 "T" (a side cost
// of purchase) to column 11. The cost lines of a goods purchase with a positive net then move out
// of column 10 into column 11, at most the net, so that the entry never holds more than the
// purchase.
TLedgerPurchaseColumns LedgerPurchaseColumns(const TLedgerPurchase& p);
// The purchase's note marks: KPN "T" keeps it out of the ledger, KP11 "T" a side cost.
bool LedgerPurchaseSkipped(const TLedgerPurchase& p);

// The entries the documents are recorded as (without key, ik and source id for purchases 0).
TLedgerEntry LedgerEntryOfSale(const TLedgerSale& s);
TLedgerEntry LedgerEntryOfPurchase(const TLedgerPurchase& p);
// The fingerprint of what an entry was recorded with.
QString LedgerRecordedFingerprint(const TLedgerEntry& e);

// The month's ("yyyyMM") documents not yet in the ledger: the count and the list. Purchases marked
// KPN are counted and listed (the recording passes them by).
std::optional<int> CountUnrecordedDocuments(const QString& month);
struct TUnrecordedDocument {
    QString kind;  // "Sprzed." or "Zakup"
    QString number, date, alias, note, id;
    double value = 0;
};
std::optional<QList<TUnrecordedDocument>> ListUnrecordedDocuments(const QString& month);

// What a recording pass did.
struct TLedgerRecording {
    bool ok = false;
    QString error;
    int added = 0, revived = 0, rerecorded = 0, unchanged = 0, skipped = 0;
    int Written() const { return added + revived + rerecorded; }
};
// Records the month ("yyyyMM"); `today` dates the lock's period only.
TLedgerRecording RecordLedgerMonth(const QString& month);

}  // namespace trovela

// Their members move as their bytes do, so that a month of documents grows without copying each one.
Q_DECLARE_TYPEINFO(trovela::TLedgerSale, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(trovela::TLedgerPurchase, Q_RELOCATABLE_TYPE);
