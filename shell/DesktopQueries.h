#pragma once
// What the main window's desktop reads: the due events of the start page, the month's sales
// chart, the easy-mode document list and the calendar week. Each is one or a few grouped,
// indexed statements built here as text with bound values (table names with the firm prefix of
// the moment they are built), and plain functions that turn their rows into what the desktop
// shows, so they are tested and measured without widgets.
//
// The statements of a refresh run in the background on a connection of their own
// (TBackgroundQueries), so the window stays responsive while 200,000 documents are summed; the
// rows come back to the window's thread. A database that a second connection cannot see (an
// in-memory SQLite file of a test) runs them at once on the main connection.
#include <QDate>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVector>
#include <array>
#include <functional>
#include <map>
#include <memory>

#include "core/forms/ImageList.h"  // the start page's pictures: DesktopPicture, PictureTag

class QSemaphore;
class QThread;

namespace trovela {

// ---- Statements and their rows -------------------------------------------------------------------

struct TSqlJob {
    QString sql;
    QVariantList params;
    bool write = false;  // a statement without rows (ExecSql)
};
using TSqlRows = QList<QVector<QVariant>>;

// Runs the statements in order on the given connection; rows of each (empty for a write). A
// failing statement leaves its rows empty and its text in *error (the others still run).
QList<TSqlRows> RunSqlJobs(const QString& connectionName, const QList<TSqlJob>& jobs,
                           QString* error = nullptr);

// Statements kept prepared on one connection from batch to batch, as the main connection keeps
// its own: each text is prepared at its first run there and bound and run again at the next. Used
// on the connection's thread only; Clear before the connection closes. Firebird keeps none: its
// driver binds a prepared statement to the transaction it first ran in.
class TKeptStatements {
  public:
    TKeptStatements();
    ~TKeptStatements();
    TKeptStatements(const TKeptStatements&) = delete;
    TKeptStatements& operator=(const TKeptStatements&) = delete;
    // As RunSqlJobs, with the statements kept.
    QList<TSqlRows> Run(const QString& connectionName, const QList<TSqlJob>& jobs,
                        QString* error = nullptr);
    void Clear();
    // The statements kept (at most KeptAtMost: past it they are dropped and kept anew).
    int Count() const;
    static constexpr int KeptAtMost = 200;

  private:
    struct Kept;
    std::unique_ptr<Kept> kept_;
};

// Runs statement batches off the window's thread. Each channel (the events, the chart, the
// calendar) runs its batches one after another on a thread and connection of its own, made at its
// first batch, beside the other channels' (the chart is read while the events are counted), and
// keeps only its latest batch: rows of an older batch that come back late are dropped.
class TBackgroundQueries : public QObject {
    Q_OBJECT
  public:
    explicit TBackgroundQueries(QObject* parent = nullptr);
    ~TBackgroundQueries() override;  // waits for the running batch

    using Done = std::function<void(const QList<TSqlRows>&)>;
    // Runs the batch of the channel; done runs in this object's thread with the rows.
    void Run(int channel, QList<TSqlJob> jobs, Done done);
    // Waits until every batch has come back and its done has run.
    void WaitForIdle();
    // False: every batch runs at once on the main connection (the default for a database that
    // only the main connection sees).
    static bool CanRunInBackground();
    bool Background = true;

  private:
    // A channel's thread keeps its connection open from batch to batch, with the batches'
    // statements prepared once; used on that thread only.
    struct Worker;
    struct Lane;
    Lane& LaneOf(int channel);
    std::map<int, std::unique_ptr<Lane>> lanes_;
    std::unique_ptr<QSemaphore> batchDone_;
    QHash<int, quint64> latest_;
    quint64 serial_ = 0;
    int pending_ = 0;
};

// ---- Due events of the start page -----------------------------------------------------------------

// The six counted kinds of the event grid, in its row order.
enum DesktopEventKind {
    EvCustomerPayments,
    EvSupplierPayments,
    EvReminders,
    EvClientNeeds,
    EvRecurringInvoices,
    EvCustomerOrders,
    EvKindCount
};

struct TDesktopEventCounts {
    std::array<int, EvKindCount> overdue{};
    std::array<int, EvKindCount> upcoming{};
};

// The user the counts are made for: a level 2 or lower sees only the needs assigned to him or to
// nobody.
struct TDesktopViewer {
    QDate today = QDate::currentDate();
    int level = 5;
    QString alias;
};

// The six grouped counting statements (date text, count), in kind order; with fromSums the
// customer and supplier payments and the customer orders are read from the kept sums
// (UpdateDesktopSums).
QList<TSqlJob> DesktopEventJobs(const TDesktopViewer& viewer, bool fromSums = false);
// The counters from their rows: a date up to today is overdue, a later one upcoming.
TDesktopEventCounts DesktopEventCountsFrom(const QList<TSqlRows>& rows, const QDate& today);
// The one set-based statement that gives receipt links left empty as NULL the empty text.
TSqlJob NormaliseReceiptLinksJob();

// A count cell of the grid: a link for a count above zero, else the blue zero.
QString EventCountCell(int count);

// The detail list behind a cell of the grid (row 1-based as in the grid; column 0 both lists,
// 1 the overdue list, 2 the upcoming one): the SELECT in due order (overdue lines first) and its
// bound values; an empty SELECT for the rows without a list.
struct TEventDetailQuery {
    QString sql;
    QVariantList params;
    int row = 0;
};
TEventDetailQuery EventDetailQuery(int row, int column, const TDesktopViewer& viewer);
using TFieldOf = std::function<QVariant(const char*)>;
// The visible line of a detail row (fields by name), and its hidden values: the client and
// document cards (row 1) or the action code ("POT", "CYKL", "ZAMS").
QString EventDetailLine(int row, const TFieldOf& field,
                        const QDate& today);
QString EventDetailClientCard(const TFieldOf& field);
QString EventDetailDocumentCard(const TFieldOf& field);
QString EventDetailAction(int row);

// Whole days from today to a "yyyyMMdd" date (negative when before); "" for another text.
QString DaysUntilText(const QString& stored, const QDate& today = QDate::currentDate());

// ---- Sales chart ---------------------------------------------------------------------------------

struct TSalesDay {
    double value = 0;   // documents' value in the home currency
    double paid = 0;    // paid part
    double unpaid = 0;  // value minus paid
};
using TSalesMonth = std::array<TSalesDay, 31>;

// One grouped statement over the month of the date (sale date DSp): per day the value and the paid
// amount in the home currency, without pro-forma, internal and advance invoices, cancelled rows,
// and invoices issued for receipts (counted as their receipts).
// With fromSums the days are read from the kept sums (UpdateDesktopSums).
TSqlJob SalesChartJob(const QDate& month, bool fromSums = false);
TSalesMonth SalesMonthFrom(const TSqlRows& rows);
// "Wykres sprzedaży na mc: " and the month as "MMMM yyyy" (Polish).
QString SalesChartTitle(const QDate& month);

// ---- Easy-mode document list ---------------------------------------------------------------------

// The list's SELECT for the sort order (0 date, 1 number, 2 client, 3 tax id), the period (0 today
// ... 6 from the beginning) and the payment state (0 all ... 5), in an order the paged model can
// follow; and one row of the list's count and the period's totals (il, wa, za: the payment state
// counts, the totals are of the whole period).
struct TEasyListQuery {
    QString list;
    QVariantList listParams;
    QString summary;
    QVariantList summaryParams;
};
// With fromSums the count and the totals are read from the kept sums (UpdateDesktopSums), save
// the overdue state's count, which depends on today.
TEasyListQuery EasyListQuery(int sortOrder, int period, int payment,
                             const QDate& today = QDate::currentDate(), bool fromSums = false);

// ---- Kept sums of the sales documents ------------------------------------------------------------

// The desktop's sums kept per day (of the sales documents by issue day the easy list's counts and
// totals, by due day the payments due, by the day of sale the chart; the purchases to pay by due
// day, the customer orders in progress by their day) brought up to date on the tag's connection,
// in one transaction: the days whose sums any station's write changed since the last reading
// (marked by triggers on the documents, MakeDaySumsTriggers) are counted again, every day at the
// first reading or after a trigger was missing. The triggers are made when missing. False when the
// sums may not be read (no tables, a server user without the right to make triggers and no
// triggers there, a transaction open on the connection, a failure): the statements then read the
// documents.
bool UpdateDesktopSums(int tag = 0);

// A document's rest to pay to the grosz as the program rounds it (RoundTo on every engine: the
// value less the paid amount, each rounded, none paid counting as 0), as the statements of the
// tag's engine write it; and the condition that the two are equal to the grosz (paid up to a
// rounding difference). The due calendar sums and settles by them.
QString DueRestSql(int tag = 0);
QString PaidToTheGroszSql(int tag = 0);

// ---- Calendar week -------------------------------------------------------------------------------

// The Monday of the ISO week of the date.
QDate WeekMonday(const QDate& date);
// The seven grouped statements of the week grid in their order; the operator filter (an alias, or
// "" for all) restricts those that the week grid filters. With showContacts false the contacts
// statement is left out (an empty job).
QList<TSqlJob> CalendarWeekJobs(const QDate& monday, const QString& operatorAlias,
                                bool showContacts);
// The activity text of each weekday (Monday first) from the rows of the seven statements.
std::array<QString, 7> CalendarWeekTexts(const QDate& monday, const QList<TSqlRows>& rows);
// The statements of one day's detail list in their order (operator filter on each).
QList<TSqlJob> CalendarDayJobs(const QDate& day, const QString& operatorAlias, bool showContacts);
// The lines of the day's detail list from the rows of those statements.
QStringList CalendarDayLines(const QList<TSqlRows>& rows);

}  // namespace trovela
