#pragma once
// The revenue and expense ledger: one `ewid` row of kind "KPIR" per entry, one calendar month at a
// time. The entry record, its load, add, change and deletion, the month's entries in ledger order
// with the column totals, and the deletion of a month.
//
// The seven amounts (ledger columns 7, 8, 10, 11, 12, 13 and 15 in `Str1`..`Str7`) are written as
// plain numbers ("1234.50": two decimals, a point, no digit groups) and read back with any form an
// older row may hold ("1 234,50" with a no-break space as the display wrote it). Totals are summed
// in whole grosze, never from display texts.
#include <QHash>
#include <QList>
#include <QString>
#include <QtCore/qtypeinfo.h>
#include <array>
#include <optional>

namespace trovela {

inline const QString kLedgerKind = QStringLiteral("KPIR");

// Entry kinds (`iz`), the items of the editor's kind list.
enum LedgerEntryKind { LedgerRevenue = 0, LedgerOpeningStock = 1, LedgerPurchase = 2,
                       LedgerClosingStock = 3, LedgerExpense = 4 };
const QStringList& LedgerKindNames();

struct TLedgerEntry {
    QString ide;       // IDe, "K" key
    QString sourceId;  // IDzzs: the sales document or purchase; "" for an entry typed by hand
    QString date;      // Data "yyyyMMdd"
    int ik = 0;        // order within the date
    int iz = 0;        // LedgerEntryKind
    QString fakt;      // evidence number (column 3)
    QString alias;     // contractor's short name
    QString name;      // tag N of Opis (column 4)
    QString address;   // tag A of Opis (column 5)
    QString co;        // description (column 6)
    // Str1..Str7: columns 7, 8, 10, 11, 12, 13, 15.
    std::array<double, 7> amounts{};
    QString remarks;   // Okaz (column 16)

    double Revenue() const;   // column 9 = 7 + 8
    double Expenses() const;  // column 14 = 12 + 13
};

// The stored form of an amount and its reading (any stored form, rounded to 2 decimals), also in
// whole grosze.
QString LedgerAmountText(double value);
double LedgerAmountValue(const QVariant& stored);
qint64 LedgerAmountGrosze(const QVariant& stored);
// `Opis` of the contractor: MakeTag(name, "N") + MakeTag(address, "A").
QString LedgerContractorText(const QString& name, const QString& address);

// The ledger's nine amount columns as shown: 7, 8, 9, 10, 11, 12, 13, 14, 15.
using TLedgerColumns = std::array<double, 9>;
TLedgerColumns LedgerColumnsOf(const TLedgerEntry& e);

struct TLedgerMonth {
    QList<TLedgerEntry> entries;  // the live entries in the order Data, ik (then IDe)
    TLedgerColumns totals{};      // sums of the columns over the entries, in grosze exactly
};
// The month ("yyyyMM") of live entries; nothing when the query failed (LastExecError).
std::optional<TLedgerMonth> LoadLedgerMonth(const QString& month);

// The month's live entries as the ledger window shows them, read a page at a time: their number
// and the column totals from one aggregate read of the month, each page of entries in the order
// Data, ik, IDe when a row of it is first asked for. The same entries and totals as
// LoadLedgerMonth.
class TLedgerMonthPages {
  public:
    static constexpr int kPageRows = 200;
    // The month ("yyyyMM"): its count and totals read, no page yet; false when a query failed
    // (LastExecError), the month then empty.
    bool Open(const QString& month);
    int Count() const { return count_; }
    const TLedgerColumns& Totals() const { return totals_; }
    // The entry of the row (0 the month's first), its page read when first asked; null beyond the
    // month or when the page could not be read (a page shorter than the count, changed meanwhile,
    // leaves its last rows null).
    const TLedgerEntry* Entry(int row);

  private:
    QString month_;
    int count_ = 0;
    TLedgerColumns totals_{};
    QHash<int, QList<TLedgerEntry>> pages_;
};

// The entry (live or not); nothing when it is gone or the query failed (LastExecError "" when gone).
std::optional<TLedgerEntry> LoadLedgerEntry(const QString& ide);

// The first problem of an entry's values for its columns, or "": a real date, amounts within what
// the columns keep, texts within their columns.
QString LedgerEntryProblem(const TLedgerEntry& e);

// Appends the entry typed by hand (a new "K" key when ide is empty; Akt "T", Anul "N", Wers 0).
bool AddLedgerEntry(TLedgerEntry& e, QString* error = nullptr);
// Rewrites the entry's fields (its key and source stay; Akt "T", Anul "N", Wers 0). An entry
// removed meanwhile: false with "Nie znaleziono pozycji".
bool ChangeLedgerEntry(const TLedgerEntry& e, QString* error = nullptr);
// Cancelled (Akt and Anul "T"), and removed for good when never exchanged; one transaction.
bool DeleteLedgerEntry(const QString& ide, QString* error = nullptr);
// Every live entry of the month cancelled (Akt and Anul "T", so that the exchange carries the
// cancellation), then the cancelled entries of the month never exchanged removed; one transaction.
bool DeleteLedgerMonth(const QString& month, QString* error = nullptr);

}  // namespace trovela

// Its members move as their bytes do, so that a month of entries grows without copying each one.
Q_DECLARE_TYPEINFO(trovela::TLedgerEntry, Q_RELOCATABLE_TYPE);
