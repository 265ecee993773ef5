#pragma once
// Goods issues WZ after they are issued: the settlement of WZ lines back into stock on ZWZ
// documents, the deletion of a settlement and of a WZ, and the SELECTs of the WZ and ZWZ screens.
//
// The settled total of a WZ line is kept in its `ro`: for every live ZWZ line the WZ line named
// in `idpz` has the ZWZ line's quantity inside `ro`, and the goods card of the line's code and
// warehouse carries it as a receipt. `ro` never goes above the line's `il` nor below 0: the save
// raises it with a guarded relative UPDATE (so two workstations settling the same line cannot
// pass the issued quantity together) and the deletion lowers it by exactly what it had added.
#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>

#include "core/Kontrol.h"

namespace trovela {

// One entry of the to-settle list: the WZ line and the quantity to take back.
struct TSettlementEntry {
    QString lineId;  // spec ID of the WZ line
    QString nrWz;    // the WZ's number text
    QString kod, nazw;
    double q = 0;
    double cn = 0, cb = 0, cz = 0;
};

// The to-settle list: each WZ line stands in it at most once; choosing a line again replaces its
// quantity.
class TSettlementList {
  public:
    // Adds the entry or replaces the quantity of the line's entry. Answers the entry's index.
    int Put(const TSettlementEntry& e);
    void Remove(const QString& lineId);
    void Clear() { entries_.clear(); }
    bool Contains(const QString& lineId) const { return IndexOf(lineId) >= 0; }
    int IndexOf(const QString& lineId) const;
    const QList<TSettlementEntry>& Entries() const { return entries_; }
    int Size() const { return int(entries_.size()); }

  private:
    QList<TSettlementEntry> entries_;
};

struct TSettlementTotals {
    double net = 0, gross = 0, cost = 0, quantity = 0;
};
// Sum of round2(price × round3(q)) per entry; quantity the sum of round3(q).
TSettlementTotals SettlementTotals(const QList<TSettlementEntry>& entries);

// The header of a new ZWZ.
struct TSettlementHeader {
    QDate date = QDate::currentDate();
    QString rej = "ZWZ";
    int typedNr = 0;  // a number typed over the proposal; 0 none
    QString alias;
    QString note;
    QString nb = "N";  // "N" net, "B" gross price basis of the screen
};

struct TSettlementResult {
    bool ok = false;
    QString error;
    QString id;
    DocumentNumber number;
    explicit operator bool() const { return ok; }
};

// The quantity refusal of the settlement (a quantity below 0, or above what is left on the line).
inline const QString kWrongQuantityText = QStringLiteral("Niewłaściwa Ilość");

// Saves the settlement: the ZWZ header, one line per entry posted into stock as a receipt into
// the WZ line's warehouse at its purchase price, and every WZ line's `ro` raised, all in one
// transaction under the register's numbering lock. Refused whole (nothing written) when an entry
// names a line twice, a line that is no longer live or still the unsaved line of an issue being
// entered (leaving that issue would give its stock back once more), a quantity below 0 or one
// that would take `ro` above `il`, or a goods card that is missing.
TSettlementResult SaveSettlement(const TSettlementHeader& h, const QList<TSettlementEntry>& entries);

// Deletes a ZWZ: every live line's receipt reversed on its card and its quantity taken off the
// WZ line's `ro` (never below 0); rows never exchanged are removed, exchanged ones stay cancelled.
// One transaction.
struct TWzResult {
    bool ok = false;
    QString error;
    explicit operator bool() const { return ok; }
};
TWzResult DeleteSettlement(const QString& id);

// Deletes a WZ with every line's issue reversed (DeleteStockDocument), refused while any of its
// lines has a settled quantity: the settlements must be deleted first, so no ZWZ line is left
// naming a line that is gone and no quantity is taken back twice.
inline const QString kWzSettledText =
    QStringLiteral("Dokument ma rozliczone pozycje (ZWZ). Usuń najpierw rozliczenia.");
TWzResult DeleteIssueDocument(const QString& id);

// ---- the SELECTs of the screens ---------------------------------------------------------------

struct TWzQuery {
    QString sql;
    QVariantList params;
};

// The chooser of a client's WZ notes: live WZ of the period ("w Realizacji" every one,
// "Zrealizowane" those taken into a document), the client's alias as a prefix, the search text
// as a prefix of the order's column (0 number, 1 date, 2 client).
TWzQuery WzChooserQuery(const QDate& from, const QDate& to, bool allDates, bool realizedOnly,
                        const QString& alias, const QString& search, int order);

// The WZ lines of the settlement screen: live saved WZ lines of the period (by line date), the client,
// the search text contained in the tab's column (0 number, 1 code, 2 name), unsettled or settled.
TWzQuery SettlementLinesQuery(const QDate& from, const QDate& to, bool allDates, bool settled,
                              const QString& alias, const QString& search, int tab);

// The WZ documents to invoice: 0 not invoiced, 1 invoiced, 2 every one; only WZ documents in any
// case. The client exact, the search a prefix of the order's column (0 date, 1 number, 2 client).
TWzQuery WzInvoiceQuery(int status, const QString& alias, const QString& search, int order);

// The WZ list (kind "WZ") and the ZWZ list (kind "ZWZ") of a period: invoiced ones only with
// showInvoiced, the client exact, the driver (WZ), and documents holding a live line whose code
// is the goods text or whose name contains it. Tab 0 date (newest first), 1 number, 2 client.
TWzQuery IssueListQuery(const QString& kind, const QDate& from, const QDate& to, bool showInvoiced,
                        const QString& alias, const QString& driver, const QString& goods, int tab);

// The lines of a WZ or ZWZ as the lists show them (live lines of the kind and the "WZK" lines an
// invoice took over).
TWzQuery IssueLinesQuery(const QString& kind, const QString& id);

// The 21 columns of "Export (wg pozycji)" for the documents of a list SELECT; purchase prices
// only with the purchase-price right (otherwise the column stays empty).
QStringList IssueLinesExportCaptions();
QList<QStringList> IssueLinesExportRows(const QString& kind, const TWzQuery& list, bool purchasePrices);

}  // namespace trovela
