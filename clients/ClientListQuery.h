#pragma once
// The queries of the client lists (TFKontrah, TFKontrahN) and the client picker (TFKliNW), shared
// by the screens and the benchmarks: the columns they read, their conditions and orders, the
// search settings, the look-up of the first matching row of a lazily loaded list, the display
// rules of the grids and the summary panels, and the chooser values each list leaves.
//
// The lists never read the whole table: each is one ordered SELECT that a TSqlRowModel reads a
// page at a time. A search that moves the cursor instead of filtering finds its row with small
// queries (the first match in the list's order, then the indexed count of the rows before it) and
// reads the page from it on by a seek on the list's order.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>

#include "core/forms/SqlRowModel.h"

class QTableView;

namespace trovela {

struct TClientRecord;

// ---- Columns and search settings ----------------------------------------------------------------

// The columns of `klienci` the lists and the picker read: the grid columns, the summary panels
// and the filters. The shop password is never among them.
QString ClientListColumns();

// The searched field of the full list's search tabs, in tab order.
enum class ClientSearchField { Alias = 0, Name = 1, NIP = 2, City = 3, Street = 4 };
QString ClientSearchColumn(ClientSearchField field);
// The search mode of the field by the setting SZ (its digits 4 to 8): 1 the search box only moves
// the cursor, 2 the list holds the rows whose field begins with the text, 3 those that hold it
// anywhere. Defaults 1, 3, 2, 2, 2.
int ClientSearchMode(ClientSearchField field);
// The setting ENTER: "T" when the lists search only after Enter.
bool ClientSearchOnEnter();

// ---- Conditions and queries ---------------------------------------------------------------------

// A piece of SQL with its bound values.
struct TSqlCondition {
    QString sql;
    QVariantList params;
    bool IsEmpty() const { return sql.isEmpty(); }
};

// One list: its conditions on the live clients and its order (the column, then ID).
struct TClientQuery {
    QString where = " WHERE Anul<>'T' ";
    QVariantList params;
    QString orderColumn = "Alias";
    // The index the engine is told to read the clients by (" INDEXED BY ..."), or empty.
    QString indexedBy;

    // " AND (" + condition + ")" with its values.
    void Add(const QString& condition, const QVariantList& values = {});
    void Add(const TSqlCondition& c) { Add(c.sql, c.params); }
    QString OrderBy() const;  // " ORDER BY <column>, ID"
    // The whole SELECT over `klienci` (ClientListColumns() unless other columns are given).
    QString Select() const;
    QString Select(const QString& columns) const;
};

// The search condition of a search mode: 2 from the start, 3 anywhere, 1 none. The text is taken
// as stored texts are (apostrophes and double quotes as backquotes); letter case and Polish
// letters do not count. An empty text still gives the condition, so rows whose field is null
// stay out of a searching list.
TSqlCondition ClientSearchCondition(const QString& column, const QString& text, int mode);

// The full client list TFKontrah.
struct TClientListFilter {
    ClientSearchField field = ClientSearchField::Alias;  // the search tab: column and order
    int mode = 1;                                        // ClientSearchMode of the tab
    QString text;                                        // the search box
    QString kind;  // "o", "d", "k", "r" or "" for every kind (the kind tabs)
    // Filters; empty for "every" (the boxes' "-->" items).
    QString group, agent, area, town;
    QString keywords;  // the keyword box, trimmed
};
TClientQuery ClientListQuery(const TClientListFilter& f);
// The kind code of the full list's kind tab ("WSZYSCY", "Odbiorcy", "Dostawcy", "Komitenci",
// "Konkurencja").
QString ClientKindOfTab(int tab);

// The short client list TFKontrahN.
struct TShortClientListFilter {
    int field = 0;          // CBidx: 0 Alias, 1 Nazw, 2 NIP, 3 Mias, 4 Ulic, 5 Ceg, 6 Gr, 7 Kat
    bool fromStart = true;  // CBpo "Od początku pola"
    QString text;           // the search box
    QString kind;           // "", "o", "d", "k" (the kind tabs)
    QString group;          // "" for every group
    QString town;           // "" for every town
};
// The column each CBidx choice searches, locates and orders by.
QString ShortListColumn(int field);
TClientQuery ShortClientListQuery(const TShortClientListFilter& f);
// The five-field search of the short list: the text anywhere in the full name, its continuation,
// the street, the tax id or the e-mail address.
TSqlCondition ShortListSearchCondition(const QString& text);

// The client picker TFKliNW: every live client, of one group when given, in the order of the
// search tab ("Nazwa pełna  ", "Nazwa krótka  ", "NIP  ", "Miejsc.  ", "Adres  ", "W notatce  ").
QString PickerOrderColumn(int tab);
TClientQuery ClientPickerQuery(int tab, const QString& group);
// The search of a picker tab: the full name anywhere, the short name, the tax id and the town
// from the start, the street and the note anywhere; ignoring case.
TSqlCondition PickerSearchCondition(int tab, const QString& text);

// ---- Finding a row of a lazy list ---------------------------------------------------------------

// The list as an ordered SELECT of its columns (ClientListColumns()) in parts.
TOrderedList ClientOrderedList(const TClientQuery& q);
// The model holding the list's SELECT shows the first row that also satisfies the match (and
// passes `accept`), read with the page from it on by a seek on the list's order (the rows before
// it stay unread until shown). The row, or -1 when there is none.
int ShowFirstMatchingClient(TSqlRowModel* model, const TClientQuery& q, const TSqlCondition& match,
                            const std::function<bool(const QString&)>& accept = {});
// The order value and the ID of that first row (read on the model's connection); false when
// there is none or the query failed.
bool FirstMatchingClient(const TSqlRowModel* model, const TClientQuery& q,
                         const TSqlCondition& match,
                         const std::function<bool(const QString&)>& accept, QVariant& key,
                         QString& id);
// The same for the client of the ID; -1 when the list does not hold it.
int ShowClientRow(TSqlRowModel* model, const TClientQuery& q, const QString& id);
// The notice of a chosen row whose client has gone from the table meanwhile.
QString ClientVanishedText();

// ---- Display rules ------------------------------------------------------------------------------

// "Rab%": FormatAmount + "%"; nothing for a Null.
QString ClientDiscountText(const QVariant& rab);
// "Cena": the name of the level 1 to 4, nothing for 0 (and Null), level 1 for any other value.
QString ClientPriceLevelText(const QVariant& cen);

// The sales page of the lists.
// "Zwłoka": empty when the value and the paid amount (each rounded to 2 decimals) are equal;
// when the payment date has 8 characters and is later than the due date, the whole days between
// them; otherwise empty when a payment date is given; otherwise, when the due date is before
// today, the whole days from it to now (an empty due date reads as now: 0); otherwise empty.
QString SalesDelayText(const QVariant& wart, const QVariant& zap, const QString& tpl,
                       const QString& dpl, const QDateTime& now);
// "Rentown.%": with the cost (rounded to 2 decimals) not 0, (net − cost) × 100 / net with no
// decimals and "%", where net is the sum of the five net values (each rounded) times the rate
// (RateOrOne, four decimals); "0%" for a cost of 0; empty when the net is 0.
QString SalesProfitabilityText(const QVariant& koszt, const QVariantList& nets,
                               const QVariant& kurs);
// The row's "Rentown.%" (Koszt, N0..N4, Kurs per przel units of the currency).
QString SalesProfitabilityText(const TSqlRow& row);

// The sales and purchases pages of the lists: the SELECT (one "?" for the client's alias) and the
// columns. The days column is hidden for a restricted user, the profitability column for a user
// who may not see purchase prices.
QString ClientSalesSelect();
QString ClientPurchasesSelect();
QList<TColumn> ClientSalesColumns(bool showDays, bool showProfitability);
QList<TColumn> ClientPurchaseColumns();
// A grid over a row model: the columns' widths, the hidden ones (width 0).
void ApplyGridColumns(QTableView* view, const QList<TColumn>& columns);

// The summary panel of the current client (HTML lines). The full list shows every phone, the
// payment days with " dni", the loyalty points and the correspondence address; the short list
// always a first phone line, T2 when given, no mobile phone, the payment as "Fp (Dni)" and no
// correspondence address.
enum class ClientSummaryStyle { FullList, ShortList };
QStringList ClientSummaryLines(const TSqlRow& row, ClientSummaryStyle style);
// The picker's summary text of a row: one HTML text with "<BR>" line ends.
QString ClientPickerSummary(const TSqlRow& row);

// ---- Chooser values -----------------------------------------------------------------------------

// The three choosers write the chosen-client values (clients/ClientRecord.h) from the row they
// chose, each joining the two name parts its own way:
// - the client list: every value, the name Nazw, the second part one blank + Nazw2 when given;
// - the picker: the name Nazw immediately followed by Nazw2, the second part empty, the tag D
//   of RR not written;
// - the short list: the name Nazw + " " + Nazw2 (the blank also for an empty Nazw2), the second
//   part empty, neither the sales agent nor the tag D of RR written.
enum class ClientChooser { List, Picker, ShortList };
void SetChosenClientFromChooser(const TClientRecord& r, ClientChooser chooser);

// ---- Printouts the lists start ------------------------------------------------------------------

// Installed by the printing folder; an empty one tells the user the printout is not available.
struct TClientListPrinting {
    // The sales document in the preview (the document's ID).
    std::function<void(const QString& id)> PrintSalesDocument;
    // The receipt form of a document (ID, source table "dok", "zakupy" or "", option).
    std::function<void(const QString& id, const QString& source, int option)> PrintGoodsReceipt;
    // The client's invoice statement: ID (or ""), alias, overdue, unpaid, paid ("T"/"N"), from
    // and to ("yyyyMMdd").
    std::function<void(const QString& id, const QString& alias, const QString& overdue,
                       const QString& unpaid, const QString& paid, const QString& from,
                       const QString& to)>
        PrintCustomerStatement;
    // The bank transfer form of a source ("KHT": a client's ID).
    std::function<void(const QString& id, const QString& kind)> PrintTransferOrder;
};
inline TClientListPrinting ClientListPrinting;
// The notice shown for a printout that is not installed.
QString PrintoutNotAvailableText();

// The statement print of the lists and the short card: the options dialog TFDrukFakKontrah with
// the title, then PrintCustomerStatement with its choices. Nothing when the dialog is cancelled.
void PrintClientStatement(const QString& title, const QString& id, const QString& alias);

// Runs a command code of the main window with its argument (nothing without a main window).
void RunMainCommand(const QString& code, const QString& argument = {});

}  // namespace trovela
