#pragma once
// The deposit and rental register: items left with the firm (tyres between seasons) or lent out,
// each an `ewid` row of kind "dep" numbered in `iz`, in deposit (`Kier` "1") or returned ("2"),
// with the agreed and later the actual return date in `IDw`. The record, its load and save (the
// number taken under the register's lock), the return, the state change, the deletion and the
// register's query. Every action is one transaction.
#include <QDate>
#include <QString>
#include <QVariantList>
#include <optional>

namespace trovela {

struct TDepositItem {
    QString ide;       // "DEP" key
    int nr = 0;        // iz
    QString date;      // Data, acceptance "yyyyMMdd"
    QString returnDate;  // IDw "yyyyMMdd" or ""
    QString state = "1";
    QString clientId;  // IDzzs
    QString alias, name, mail, phone, town, street, postal;  // Alias, Co, Str1..Str5
    QString item;      // Okaz
    qint64 quantity = 4;
    double cost = 0;
    QString regNo, location, info;  // Nr, IDp, Str6
};

// The longest deposited item's text kept (`Okaz`).
inline constexpr int DepositItemLength = 240;

// The number the next item gets: the highest live number + 1, 1 for the first.
int NextDepositNumber();
// The item, or nothing (LastExecError empty when it does not exist).
std::optional<TDepositItem> LoadDeposit(const QString& ide);

struct TDepositSaveResult {
    bool ok = false;
    QString error;
    int nr = 0;
};
// The first check that fails, as the hint to show, or "": the item is required; the quantity and
// cost within what the columns keep; the texts within their columns.
QString DepositProblem(const TDepositItem& d);
// Saves the item: a new one in deposit with today's date and the next free number (taken under
// the register's lock, so two stations never share one); an edit keeps number, date and state.
TDepositSaveResult SaveDeposit(const TDepositItem& d, bool isNew, const QDate& today);

// The return: returned, with the return date in place of the agreed one.
bool ReturnDeposit(const QString& ide, const QDate& date, QString* error = nullptr);
// "1" in deposit or "2" returned; the dates stay.
bool SetDepositState(const QString& ide, const QString& state, QString* error = nullptr);
// Marked deleted, and removed when never exchanged.
bool DeleteDeposit(const QString& ide, QString* error = nullptr);

// ---- The register

struct TDepositFilter {
    int tab = 4;         // 0 "Nr", 1 "Przedmiot", 2 "Nr rejestrac.", 3 "Klient", 4 "Telefon"
    int searchMode = 0;  // 0 quick positioning, 1 ends with, 2 anywhere
    QString text;
    QString client;      // "" every client
    int state = 1;       // 0 all, 1 in deposit, 2 returned
    bool overdueOnly = false;
};
struct TDepositQuery {
    QString sql;
    QVariantList params;
    // Its table and condition (" FROM ... WHERE ...") with their values.
    QString fromWhere;
    QVariantList whereParams;
    // Its rows as the caption's count and the sums read them, with the order they are read in
    // (" ORDER BY ..." or ""): the same rows, read through the search's trigrams where those
    // read fewer (see TInOrderRows).
    QString countFromWhere, countOrder;
    QVariantList countParams;
};
// The column of a tab ("iz", "Okaz", "Nr", "Alias", "Str2").
QString DepositTabColumn(int tab);
// The register's rows: live items of the client and state, searched (modes 1 and 2, only when
// there is a text), ordered by the tab's column, each with the fields the register window shows
// (its columns and the details below it).
TDepositQuery DepositListQuery(const TDepositFilter& f, const QDate& today);
// The register's rows counted up to cap + 1 (the caption's count), -1 when the statement failed.
qint64 DepositListCount(const TDepositQuery& q, qint64 cap);
// Overdue: a full return date earlier than today.
bool IsDepositOverdue(const QString& returnDate, const QDate& today);
// Whole days from the acceptance date to today, without sign; "" without a date.
QString DepositDays(const QString& date, const QDate& today);
// The sums of the register's rows: items, pieces and cost. With a cap of rows (0 and more) no more
// than cap + 1 rows are read: above the cap the items are -1 and nothing is summed.
struct TDepositSums {
    qint64 items = 0;
    double pieces = 0, cost = 0;
};
std::optional<TDepositSums> DepositListSums(const TDepositFilter& f, const QDate& today, qint64 cap = -1);
// The same of the rows of the register's query (its condition sought once for both).
std::optional<TDepositSums> DepositListSums(const TDepositQuery& q, qint64 cap = -1);

}  // namespace trovela
