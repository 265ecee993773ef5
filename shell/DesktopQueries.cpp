#include "shell/DesktopQueries.h"

#include <QCoreApplication>
#include <QHash>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSemaphore>
#include <QSet>
#include <QUuid>
#include <atomic>
#include <QThread>
#include <memory>
#include <unordered_map>

#include "core/SqliteFunctions.h"
#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/DbLocks.h"
#include "core/Texts.h"
#include "core/HomeCurrency.h"
#include "core/SqlRounding.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/SqlRowModel.h"
#include "database/Schema.h"
#include "database/Triggers.h"

namespace trovela {

namespace {

QString Ymd(const QDate& d) { return d.toString("yyyyMMdd"); }

QString H(const QString& s) { return HtmlText(s); }

}  // namespace

// ---- Running statements ------------------------------------------------------------------------

namespace {

struct TextHash {
    size_t operator()(const QString& s) const noexcept { return qHash(s); }
};
using TPreparedJobs = std::unordered_map<QString, std::unique_ptr<QSqlQuery>, TextHash>;

// The statements run in order on the connection; with a cache, each prepared once and kept there
// (a statement that fails to prepare is not kept).
QList<TSqlRows> RunJobsOn(const QSqlDatabase& db, const QList<TSqlJob>& jobs, QString* error,
                          TPreparedJobs* cache) {
    QList<TSqlRows> out;
    for (const TSqlJob& job : jobs) {
        TSqlRows rows;
        if (!job.sql.isEmpty() && db.isOpen()) {
            std::unique_ptr<QSqlQuery> own;
            QSqlQuery* q = nullptr;
            bool ok = true;
            if (cache) {
                std::unique_ptr<QSqlQuery>& kept = (*cache)[job.sql];
                if (!kept) {
                    kept = std::make_unique<QSqlQuery>(db);
                    kept->setForwardOnly(true);
                    if (!kept->prepare(job.sql)) {
                        own = std::move(kept);
                        cache->erase(job.sql);
                        ok = false;
                    }
                }
                q = kept ? kept.get() : own.get();
            } else {
                own = std::make_unique<QSqlQuery>(db);
                own->setForwardOnly(true);
                q = own.get();
                ok = q->prepare(job.sql);
            }
            if (ok)
                for (int i = 0; i < job.params.size(); ++i) q->bindValue(i, job.params[i]);
            ok = ok && q->exec();
            if (!ok) {
                if (error) *error = q->lastError().text();
            } else if (!job.write) {
                const int n = q->record().count();
                while (q->next()) {
                    QVector<QVariant> row(n);
                    for (int i = 0; i < n; ++i) row[i] = q->value(i);
                    rows << row;
                }
            }
            q->finish();  // a kept SELECT holds no read of the database between batches
        }
        out << rows;
    }
    return out;
}

}  // namespace

QList<TSqlRows> RunSqlJobs(const QString& connectionName, const QList<TSqlJob>& jobs,
                           QString* error) {
    return RunJobsOn(QSqlDatabase::database(connectionName, false), jobs, error, nullptr);
}

struct TKeptStatements::Kept {
    TPreparedJobs prepared;
};

TKeptStatements::TKeptStatements() : kept_(std::make_unique<Kept>()) {}
TKeptStatements::~TKeptStatements() = default;

QList<TSqlRows> TKeptStatements::Run(const QString& connectionName, const QList<TSqlJob>& jobs,
                                     QString* error) {
    const QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    if (db.driverName() == "QIBASE") return RunJobsOn(db, jobs, error, nullptr);
    if (kept_->prepared.size() + size_t(jobs.size()) > size_t(KeptAtMost)) Clear();
    return RunJobsOn(db, jobs, error, &kept_->prepared);
}

void TKeptStatements::Clear() { kept_->prepared.clear(); }

int TKeptStatements::Count() const { return int(kept_->prepared.size()); }

// A clone of the main connection, opened when a batch first needs it and again after the main
// connection was opened anew or its schema changed (its generation), or after a statement failed
// (a server connection lost). Firebird keeps no statements: its driver binds a prepared statement
// to the transaction it first ran in.
struct TBackgroundQueries::Worker {
    QString name;
    quint64 generation = 0;
    TPreparedJobs prepared;

    void Drop() {
        prepared.clear();
        if (!QSqlDatabase::contains(name)) return;
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }

    // The connection, opened when there is none; false when it cannot be.
    bool Open(const QString& main) {
        if (QSqlDatabase::contains(name)) return true;
        QSqlDatabase db = QSqlDatabase::cloneDatabase(main, name);
        if (!db.open()) {
            Drop();
            return false;
        }
        if (db.driverName() == "QMYSQL") QSqlQuery(db).exec("SET NAMES utf8mb4");
        InstallSqliteFunctions(db);
        return true;
    }

    QList<TSqlRows> Run(const QString& main, quint64 mainGeneration, const QList<TSqlJob>& jobs) {
        if (mainGeneration != generation) Drop();
        generation = mainGeneration;
        const bool kept = QSqlDatabase::contains(name);
        QList<TSqlRows> rows;
        // A kept connection that fails (a server that closed it while it was idle) is opened
        // anew and the batch run again on it, once.
        for (bool fresh = !kept;; fresh = true) {
            if (!Open(main)) return {};
            const QSqlDatabase db = QSqlDatabase::database(name, false);
            const bool keep = db.driverName() != "QIBASE";
            QString error;
            rows = RunJobsOn(db, jobs, &error, keep ? &prepared : nullptr);
            if (error.isEmpty()) return rows;
            Drop();
            if (fresh) return rows;
        }
    }
};

struct TBackgroundQueries::Lane {
    Worker worker;
    QThread thread;
    QObject* inThread = nullptr;  // the thread's object the batches are posted to

    Lane() {
        static std::atomic<quint64> made{0};
        worker.name = QString("trovela-desktop-%1").arg(++made);
        inThread = new QObject;
        inThread->moveToThread(&thread);
        thread.start();
    }
    ~Lane() {
        // After the batches posted before: the connection closed on its own thread.
        QMetaObject::invokeMethod(inThread, [this] { worker.Drop(); }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
        delete inThread;
    }
};

TBackgroundQueries::TBackgroundQueries(QObject* parent)
    : QObject(parent), batchDone_(std::make_unique<QSemaphore>()) {}

TBackgroundQueries::~TBackgroundQueries() {
    lanes_.clear();  // every thread ended before the semaphore its batches release goes
}

TBackgroundQueries::Lane& TBackgroundQueries::LaneOf(int channel) {
    std::unique_ptr<Lane>& lane = lanes_[channel];
    if (!lane) lane = std::make_unique<Lane>();
    return *lane;
}

bool TBackgroundQueries::CanRunInBackground() {
    if (!DM1 || !DM1->IsOpen()) return false;
    const QSqlDatabase db = DbOfTag(0);
    if (db.driverName() == "QSQLITE") {
        const QString file = db.databaseName();
        if (file.isEmpty() || file == ":memory:" || file.contains("mode=memory")) return false;
    }
    return true;
}

void TBackgroundQueries::Run(int channel, QList<TSqlJob> jobs, Done done) {
    const quint64 serial = ++serial_;
    latest_[channel] = serial;
    const QString main = DbOfTag(0).connectionName();
    if (!Background || !CanRunInBackground()) {
        done(RunSqlJobs(main, jobs));
        return;
    }
    ++pending_;
    const quint64 generation = ConnectionGeneration(0);
    Lane& lane = LaneOf(channel);
    QMetaObject::invokeMethod(
        lane.inThread,
        [this, &lane, main, generation, jobs = std::move(jobs), serial, channel,
         done = std::move(done)] {
            QList<TSqlRows> rows = lane.worker.Run(main, generation, jobs);
            QMetaObject::invokeMethod(
                this,
                [this, rows = std::move(rows), serial, channel, done] {
                    --pending_;
                    if (latest_.value(channel) == serial) done(rows);
                },
                Qt::QueuedConnection);
            batchDone_->release();
        },
        Qt::QueuedConnection);
}

void TBackgroundQueries::WaitForIdle() {
    // A batch's permit tells that its rows are posted back; permits of batches whose rows the
    // event loop took in already only make one more round.
    while (pending_ > 0) {
        batchDone_->tryAcquire(1, 100);
        QCoreApplication::sendPostedEvents(this);
    }
}

// ---- Due events ----------------------------------------------------------------------------------

namespace {

// The customer payments the desktop counts: an unpaid rest above a grosz, neither pro-forma,
// internal nor VAT RR invoices, not cancelled.
const QString CustomerDue = "Wart > (Zap + 0.01) AND Typ NOT IN (?, ?, ?) AND Anul <> ?";
const QVariantList CustomerDueParams{"PRO", "VWE", "VRR", "T"};
// The purchases to pay and the customer orders in progress.
const QString SupplierDue = "Wart > (Zap + 0.01) AND Anul <> ?";
const QVariantList SupplierDueParams{"T"};
const QString OrderDue = "Ro = ? AND Stan = 1 AND Anul <> ?";
const QVariantList OrderDueParams{"z", "T"};
// The payment calendar's documents of a due day: those unpaid (the sums of the desktop's
// payments due are kept among them), their count and the rest to pay, and of the purchases those
// unpaid by less than a grosz, whose paid amounts the calendar settles.
const QString DueCalendarSales = "Anul <> ? AND Wart > COALESCE(Zap, 0) AND Typ NOT IN (?, ?, ?)";
const QVariantList DueCalendarSalesParams{"T", "PRO", "VWE", "VRR"};
const QString DueCalendarPurchases = "Anul <> ? AND Wart > COALESCE(Zap, 0)";
const QVariantList DueCalendarPurchasesParams{"T"};
QString DueCalendarSums(int tag) { return "COUNT(*), SUM(" + DueRestSql(tag) + ")"; }

}  // namespace

QString DueRestSql(int tag) {
    const SqlDialect d = DialectOfTag(tag);
    return "(" + RoundedSql("Wart", 2, d) + " - " + RoundedSql("COALESCE(Zap, 0)", 2, d) + ")";
}

QString PaidToTheGroszSql(int tag) { return "ABS" + DueRestSql(tag) + " < 0.001"; }

QList<TSqlJob> DesktopEventJobs(const TDesktopViewer& v, bool fromSums) {
    const QString week = Ymd(v.today.addDays(7));
    QList<TSqlJob> jobs;
    if (fromSums)
        jobs << TSqlJob{"SELECT ID, N AS il FROM " + Tab("pulsumt") + " WHERE ID <= ? AND N > ?",
                        {week, 0}};
    else
        jobs << TSqlJob{"SELECT Tpl, COUNT(*) AS il FROM " + Tab("faktury") + " WHERE " +
                            CustomerDue + " AND Tpl <= ? GROUP BY Tpl",
                        CustomerDueParams + QVariantList{week}};
    // The kept counts of a day, with a count above zero.
    const auto kept = [&](const char* sums) {
        return TSqlJob{"SELECT ID, N AS il FROM " + Tab(sums) + " WHERE ID <= ? AND N > ?",
                       {week, 0}};
    };
    if (fromSums)
        jobs << kept("pulsumz");
    else
        jobs << TSqlJob{"SELECT Tpl, COUNT(*) AS il FROM " + Tab("zakupy") + " WHERE " +
                            SupplierDue + " AND Tpl <= ? GROUP BY Tpl",
                        SupplierDueParams + QVariantList{week}};
    jobs << TSqlJob{"SELECT DatO, COUNT(ID) AS il FROM " + Tab("kom") +
                        " WHERE DatO <= ? AND Anul <> ? AND Ro = ? GROUP BY DatO",
                    {week + "0000", "T", ""}};
    QString needs = "SELECT Data, COUNT(IDe) AS il FROM " + Tab("ewid") +
                    " WHERE Ro = ? AND N1 = 0 AND Data <= ? AND Anul <> ?";
    QVariantList needParams{"potrzeba", week, "T"};
    if (v.level <= 2) {
        needs += " AND (IDo = ? OR IDo = ? OR IDo IS NULL)";
        needParams << v.alias << "";
    }
    jobs << TSqlJob{needs + " GROUP BY Data", needParams};
    jobs << TSqlJob{"SELECT Dnext, COUNT(ID) AS il FROM " + Tab("fakturycyk") +
                        " WHERE Dnext <= ? AND Anul <> ? GROUP BY Dnext",
                    {week, "T"}};
    // The key is never NULL: counting rows lets the count run in the state's index alone.
    if (fromSums)
        jobs << kept("pulsumo");
    else
        jobs << TSqlJob{"SELECT Data, COUNT(*) AS il FROM " + Tab("zams") + " WHERE Data <= ? AND " +
                            OrderDue + " GROUP BY Data",
                        QVariantList{week} + OrderDueParams};
    return jobs;
}

TDesktopEventCounts DesktopEventCountsFrom(const QList<TSqlRows>& rows, const QDate& today) {
    TDesktopEventCounts c;
    const QString t = Ymd(today);
    for (int k = 0; k < EvKindCount && k < rows.size(); ++k)
        for (const QVector<QVariant>& r : rows[k]) {
            if (r.size() < 2 || r[0].isNull()) continue;
            const QString date = r[0].toString().left(8);
            (date <= t ? c.overdue : c.upcoming)[k] += r[1].toInt();
        }
    return c;
}

TSqlJob NormaliseReceiptLinksJob() {
    // Sought in the index of the link's upper form, where the NULL links stand together at its
    // start (MariaDB indexes the link itself): a refresh reads no document that has a link. On
    // SQLite the index is named, as the statistics, which see one value, would read the table.
    const QString unset =
        DialectOfTag(0) == SqlDialect::MySql ? "RejPAR IS NULL" : "UPPER(RejPAR) IS NULL";
    return {"UPDATE " + Tab("faktury") + IndexedBy("faktury", {"UPPER(RejPAR)"}) +
                " SET RejPAR = ? WHERE " + unset,
            {""},
            true};
}

QString EventCountCell(int count) {
    if (count > 0)
        return "( <a href=\"P\"><FONT COLOR=\"#FF0000\">" + QString::number(count) +
               "</FONT></a> )";
    return "( <FONT COLOR=\"#0000FF\">0</FONT> )";
}

TEventDetailQuery EventDetailQuery(int row, int column, const TDesktopViewer& v) {
    const QString t = Ymd(v.today), week = Ymd(v.today.addDays(7));
    TEventDetailQuery q;
    q.row = row;
    // The date condition of the clicked column on the date column (with a suffix for times).
    auto period = [&](const QString& col, const QString& suffix) {
        if (column == 1) {
            q.params << t + suffix;
            return " AND " + col + " <= ?";
        }
        if (column == 2) {
            q.params << t + suffix << week + suffix;
            return " AND " + col + " > ? AND " + col + " <= ?";
        }
        q.params << week + suffix;
        return " AND " + col + " <= ?";
    };
    switch (row) {
        case 1:
            q.params = CustomerDueParams;
            q.sql = "SELECT * FROM " + Tab("faktury") + " WHERE " + CustomerDue +
                    period("Tpl", "") + " ORDER BY Tpl, ID";
            break;
        case 2:
            q.params = {"T"};
            q.sql = "SELECT * FROM " + Tab("zakupy") + " WHERE Wart > (Zap + 0.01) AND Anul <> ?" +
                    period("Tpl", "") + " ORDER BY Tpl, ID";
            break;
        case 3:
            q.params = {"", "T"};
            q.sql = "SELECT * FROM " + Tab("kom") + " WHERE (Ro = ? OR Ro IS NULL) AND Anul <> ?" +
                    period("DatO", "2400") + " ORDER BY DatO, ID";
            break;
        case 4: {
            q.params = {"potrzeba", "T"};
            QString user;
            if (v.level <= 2) user = " AND (IDo = ? OR IDo = ? OR IDo IS NULL)";
            q.sql = "SELECT * FROM " + Tab("ewid") + " WHERE Ro = ? AND N1 = 0 AND Anul <> ?";
            q.sql += period("Data", "");
            if (!user.isEmpty()) q.params << v.alias << "";
            q.sql += user + " ORDER BY Data, IDe";
            break;
        }
        case 5:
            q.params = {"T"};
            q.sql = "SELECT * FROM " + Tab("fakturycyk") + " WHERE Anul <> ?" +
                    period("Dnext", "") + " ORDER BY Dnext, ID";
            break;
        case 7:
            q.params = {"z", "T"};
            q.sql = "SELECT * FROM " + Tab("zams") + " WHERE Ro = ? AND Stan = 1 AND Anul <> ?" +
                    period("Data", "") + " ORDER BY Data, ID";
            break;
        default:
            break;
    }
    return q;
}

namespace {

QString LongDate(const QString& stored) { return StoredDateToLongText(stored.left(8)); }

QString Rest(const TFieldOf& f) {
    return FormatAmount(VariantRound2(f("Wart")) - VariantRound2(f("Zap")));
}

}  // namespace

QString EventDetailLine(int row, const TFieldOf& f,
                        const QDate& today) {
    const QString t = Ymd(today);
    switch (row) {
        case 1: {
            const bool late = f("Tpl").toString() <= t;
            const QString colour = late ? "#FF0000" : "#0000FF";
            return "<a href=\"VKLI\">" + PictureTag(21) + "</a><b>" + H(f("Alias").toString()) + "</b> " +
                   "<a href=\"VFAK\">" + PictureTag(29) + "</a> " + H(f("NrR").toString()) +
                   "  (<FONT COLOR=\"" + colour + "\"><b>" + Rest(f) + "</b></FONT> " +
                   H(f("Wal").toString()) + (late ? ")" : " )");
        }
        case 2: {
            const QString colour = f("Tpl").toString() <= t ? "#FF0000" : "#0000FF";
            return PictureTag(21) + " <b>" + H(f("Alias").toString()) + "</b>  " + PictureTag(29) + " " +
                   H(f("Fak").toString()) + "   ( <FONT COLOR=\"" + colour + "\"><b>" + Rest(f) +
                   "</b></FONT> " + H(f("Wal").toString()) + " )";
        }
        case 3:
            return PictureTag(22) + " <b>" + H(f("AlN").toString()) + "</b>  " + LongDate(f("DatO").toString()) +
                   "  <FONT COLOR=\"#0000FF\">" + H(f("Tekst").toString()) + "</FONT>";
        case 4:
            return PictureTag(21) + " <b>" + H(f("IDp").toString()) + "</b>  " + LongDate(f("Data").toString()) +
                   "  <FONT COLOR=\"#0000FF\">" + H(f("Str1").toString()) + "</FONT>";
        case 5: {
            const bool late = f("Dnext").toString() <= t;
            return PictureTag(30) + " <b>" + H(f("Alias").toString()) + "</b>  " + LongDate(f("Dnext").toString()) +
                   "  " + DaysUntilText(f("Dnext").toString(), today) +
                   " dni    ( <FONT COLOR=\"#FF0000\"><b>" + FormatAmount(f("Wart")) +
                   (late ? "</b></FONT> PLN )" : "</b> PLN )");
        }
        case 7:
            return PictureTag(30) + " <b>" + H(f("Alias").toString()) + "</b>  " + LongDate(f("Data").toString()) +
                   "  ( <b>" + FormatAmount(VariantRound2(f("Wart"))) + "</b> " + H(f("Wal").toString()) +
                   " )";
        default:
            return {};
    }
}

QString EventDetailClientCard(const TFieldOf& f) {
    return PictureTag(21) + "<b><FONT COLOR=\"#000099\">" + H(f("Alias").toString()) +
           "</FONT></b><BR><BR> " + H(f("Nazw").toString()) + "<BR>" + H(f("Nazw2").toString()) + "<BR><BR>" +
           H(f("Mias").toString()) + "<BR>" + H(f("Ulic").toString()) + "<BR>" + H(f("Mail").toString());
}

QString EventDetailDocumentCard(const TFieldOf& f) {
    return PictureTag(29) + H(DocKindName(f("Rej").toString())) + "<BR>     <b><FONT COLOR=\"#000099\">" +
           H(f("NrR").toString()) + "</FONT></b><BR><BR>" + "Data wystawienia: <b>" + LongDate(f("DWy").toString()) +
           "</b><BR>Termin płatności:  <b>" + LongDate(f("Tpl").toString()) + "</b><BR>Płatność: <b>" +
           H(f("Fp").toString()) + " (" + H(f("Dni").toString()) + ")</b><BR><BR>" + "Rabat: <b>" + H(f("PrRab").toString()) +
           "%</b><BR><BR>Wartość:  <b>" + FormatAmount(f("Wart")) + "</b> " + H(f("Wal").toString()) +
           "<BR><BR>Zapłacono:<b>" + FormatAmount(f("Zap")) + "</b>";
}

QString EventDetailAction(int row) {
    switch (row) {
        case 4: return "POT";
        case 5: return "CYKL";
        case 7: return "ZAMS";
        default: return {};
    }
}

QString DaysUntilText(const QString& stored, const QDate& today) {
    if (stored.size() != 8) return {};
    const QDate d = QDate::fromString(stored, "yyyyMMdd");
    if (!d.isValid()) return {};
    return QString::number(today.daysTo(d));
}

// ---- Sales chart ---------------------------------------------------------------------------------

namespace {

// The documents the chart sums: neither internal, advance nor pro-forma invoices, not cancelled,
// and not those issued for receipts (counted as their receipts).
const QString Charted =
    "Typ NOT IN (?, ?, ?) AND Anul <> ? AND (RejPAR = ? OR RejPAR IS NULL OR Typ = ?)";
const QVariantList ChartedParams{"VWE", "VZA", "PRO", "T", "", "PAR"};

}  // namespace

TSqlJob SalesChartJob(const QDate& month, bool fromSums) {
    const QString ym = month.toString("yyyyMM");
    if (fromSums)
        return {"SELECT ID, WA AS wa, ZA AS za FROM " + Tab("pulsums") +
                    " WHERE ID >= ? AND ID <= ? ORDER BY ID",
                {ym + "01", ym + "31"}};
    const QString k = RatePerUnitSql("Kurs", "przel");
    return {"SELECT DSp, SUM(Wart * " + k + ") AS wa, SUM(Zap * " + k + ") AS za FROM " +
                Tab("faktury") + " WHERE DSp >= ? AND DSp <= ? AND " + Charted +
                " GROUP BY DSp ORDER BY DSp",
            QVariantList{ym + "01", ym + "31"} + ChartedParams};
}

TSalesMonth SalesMonthFrom(const TSqlRows& rows) {
    TSalesMonth m{};
    for (const QVector<QVariant>& r : rows) {
        if (r.size() < 3) continue;
        const int day = r[0].toString().mid(6, 2).toInt();
        if (day < 1 || day > 31) continue;
        TSalesDay& d = m[day - 1];
        d.value += r[1].toDouble();
        d.paid += r[2].toDouble();
        d.unpaid = VariantRound2(d.value - d.paid);
    }
    return m;
}

QString SalesChartTitle(const QDate& month) {
    const QLocale pl(QLocale::Polish, QLocale::Poland);
    return "Wykres sprzedaży na mc: " + pl.standaloneMonthName(month.month()) + " " +
           QString::number(month.year());
}

// ---- Easy-mode list ------------------------------------------------------------------------------

namespace {

// The payment state's condition of the easy list (" AND ..." or nothing) and its values.
QString PaymentCondition(int payment, const QDate& today, QVariantList& params) {
    const QString notAdvance = " AND Typ NOT IN (?, ?, ?)";
    const QVariantList advance{"PRO", "VZA", "RZA"};
    switch (payment) {
        case 1: params << "PRO"; return " AND ((Wart = Zap) OR (Typ = ?))";
        case 2: params << advance; return " AND (Wart > Zap)" + notAdvance;
        case 3: params << Ymd(today) << advance; return " AND (Wart > Zap) AND (Tpl < ?)" + notAdvance;
        case 4: params << advance; return " AND (Wart = Zap) AND (Tpl < Dpl)" + notAdvance;
        default: return {};
    }
}

// The column of the kept sums that counts the payment state's documents of a day. The overdue
// ones, which depend on today, are the unpaid ones less those not due yet (NotDueYet).
QString KeptCount(int payment) {
    switch (payment) {
        case 1: return "NZ";
        case 2:
        case 3: return "NN";
        case 4: return "NP";
        default: return "N";
    }
}

// The unpaid documents of the period (" AND ..." on the issue day, its values appended after)
// not due yet on the day, and those of no due day, counted negative beside the kept sums'
// columns: two ranges of the due day's index, read in it alone (SQLite is told the index: its
// plan would read the whole period down the issue day's).
QString NotDueYet(const QString& where, const QVariantList& periodParams, const QDate& today,
                  QVariantList& params) {
    QVariantList unpaid;
    const QString pay = PaymentCondition(2, today, unpaid);
    const QString select = "SELECT -COUNT(*) AS il, 0 AS wa, 0 AS za FROM " + Tab("faktury") +
                           IndexedBy("faktury", {"Tpl", "Wart", "Zap", "Typ", "Anul", "DWy"}) +
                           " WHERE Anul <> ?" + pay;
    params << "T" << unpaid << Ymd(today) << periodParams << "T" << unpaid << periodParams;
    return select + " AND Tpl >= ?" + where + " UNION ALL " + select + " AND Tpl IS NULL" + where;
}

// The count and the totals of the easy list over documents: the payment state's condition picks
// the counted ones, the totals leave out internal and pro-forma invoices and those issued for
// receipts. Of the documents of the condition (" AND ..." after the cancelled mark).
QString EasySummarySelect(const QString& pay, const QString& where) {
    const QString k = RatePerUnitSql("Kurs", "przel");
    const QString totalled = "Typ <> ? AND Typ <> ? AND (RejPAR = ? OR RejPAR IS NULL)";
    return (pay.isEmpty() ? QString("SELECT COUNT(*) AS il")
                          : "SELECT COUNT(CASE WHEN " + pay.mid(5) + " THEN 1 END) AS il") +
           ", SUM(CASE WHEN " + totalled + " THEN Wart * " + k + " END) AS wa, SUM(CASE WHEN " +
           totalled + " THEN Zap * " + k + " END) AS za FROM " + Tab("faktury") +
           " WHERE Anul <> ?" + where;
}
const QVariantList TotalledParams{"VWE", "PRO", ""};

}  // namespace

TEasyListQuery EasyListQuery(int sortOrder, int period, int payment, const QDate& today,
                             bool fromSums) {
    QString where, kept;
    QVariantList periodParams;
    switch (period) {
        case 0: where = " AND DWy = ?"; periodParams << Ymd(today); break;
        case 1: where = " AND DWy = ?"; periodParams << Ymd(today.addDays(-1)); break;
        case 2: where = " AND DWy >= ?"; periodParams << Ymd(today.addDays(-7)); break;
        case 3: where = " AND DWy >= ?"; periodParams << Ymd(today.addDays(-30)); break;
        case 4:
            where = " AND DWy >= ? AND DWy <= ?";
            periodParams << Ymd(QDate(today.year(), today.month(), 1))
                         << Ymd(QDate(today.year(), today.month(), today.daysInMonth()));
            break;
        case 5:
            where = " AND DWy >= ? AND DWy <= ?";
            periodParams << Ymd(QDate(today.year(), 1, 1)) << Ymd(QDate(today.year(), 12, 31));
            break;
        default: break;
    }
    QVariantList payParams;
    const QString pay = PaymentCondition(payment, today, payParams);
    static const char* orders[] = {" ORDER BY DWy DESC, Nr DESC, ID DESC",
                                   " ORDER BY Rej, Rok DESC, Mc DESC, Nr DESC, ID DESC",
                                   " ORDER BY Alias, ID DESC", " ORDER BY NIP, ID"};
    TEasyListQuery q;
    q.list = "SELECT ID, DWy, NrR, Alias, NIP, Wart, Zap, Tpl, Fp, Dni, IDk, Typ, Rej, Nr FROM " +
             Tab("faktury") + " WHERE Anul <> ?" + where + pay +
             orders[sortOrder >= 0 && sortOrder < 4 ? sortOrder : 0];
    q.listParams << "T" << periodParams << payParams;
    const QString count = fromSums ? KeptCount(payment) : QString();
    if (count.isEmpty()) {
        q.summary = EasySummarySelect(pay, where);
        q.summaryParams << payParams << TotalledParams << TotalledParams << "T" << periodParams;
        return q;
    }
    // The kept sums of the period's days (a day is the ID, compared as the issue day is); the
    // whole history adds the documents without an issue day, which no day keeps. The overdue
    // state counts the unpaid ones and takes off those not due yet (over the whole history the
    // documents without an issue day are counted unpaid too, and those of them not due yet taken
    // off with the rest).
    const bool overdue = payment == 3;
    const QString days =
        where.isEmpty() ? QString() : " WHERE" + QString(where).replace("DWy", "ID").mid(4);
    if (period != 6 && !overdue) {
        q.summary = "SELECT SUM(" + count + ") AS il, SUM(WA) AS wa, SUM(ZA) AS za FROM " +
                    Tab("pulsumw") + days;
        q.summaryParams << periodParams;
        return q;
    }
    q.summary = "SELECT SUM(il) AS il, SUM(wa) AS wa, SUM(za) AS za FROM (SELECT " + count +
                " AS il, WA AS wa, ZA AS za FROM " + Tab("pulsumw") + days;
    q.summaryParams << periodParams;
    if (period == 6) {
        QVariantList unpaid;
        const QString counted = overdue ? PaymentCondition(2, today, unpaid) : pay;
        q.summary += " UNION ALL " + EasySummarySelect(counted, " AND DWy IS NULL");
        q.summaryParams << (overdue ? unpaid : payParams) << TotalledParams << TotalledParams << "T";
    }
    if (overdue) q.summary += " UNION ALL " + NotDueYet(where, periodParams, today, q.summaryParams);
    q.summary += ") s";
    return q;
}

// ---- Kept sums -----------------------------------------------------------------------------------

namespace {

// Whether the sums may be kept: looked up once for a firm on the
// connection as it stands (its generation).
bool SumsReady(int tag) {
    const QString marks = Tab("pulznaki");
    static QHash<QString, quint64> ready;
    const QString key = DbOfTag(tag).connectionName() + "/" + marks;
    const quint64 generation = ConnectionGeneration(tag);
    if (ready.value(key) == generation && generation != 0) return true;
    bool there = false;
    if (!MakeDaySumsTriggers(SessionFirmPrefix, tag, &there) || !there) return false;
    ready[key] = generation;
    return true;
}

}  // namespace

bool UpdateDesktopSums(int tag) {
    if (InTransaction(tag) || !SumsReady(tag)) return false;
    const QString marks = Tab("pulznaki");
    // Up to date when the only mark not taken is the one of sums that hold every day.
    TDataSet open(tag);
    if (!OpenQuery(open, "SELECT COUNT(*), COUNT(CASE WHEN ID = ? THEN 1 END) FROM " + marks +
                             " WHERE Stan = ?",
                   {"#", ""}))
        return false;
    if (open.Field(0).toInt() == 1 && open.Field(1).toInt() == 1) return true;
    open.Close();
    const QString reading = QUuid::createUuid().toString(QUuid::WithoutBraces);
    Transaction tr(tag);
    if (!tr.Started()) return false;
    // The marks written so far are this reading's; those written meanwhile stay for the next.
    if (!ExecSql("UPDATE " + marks + " SET Stan = ? WHERE Stan = ? AND Ro <> ?", {reading, "", "#"},
                 tag))
        return false;
    const bool whole = QueryValue("SELECT COUNT(*) FROM " + marks + " WHERE ID = ?", {"#"}, tag).toInt() == 0;
    // The days counted again: the marked ones, or every day when the sums are counted anew.
    const QString marked = " IN (SELECT Dz FROM " + marks + " WHERE Stan = ? AND Ro = ?)";
    // Each kind of day: its sums' table, the documents, the day's column, the sums' columns and
    // what the documents give for them, the documents counted, and the values of both.
    struct Kept {
        const char* kind;
        const char* sums;
        const char* docs;
        const char* day;
        QString columns, select, where;
        QVariantList params;
    };
    QVariantList paid, unpaid, late;
    const QString k = RatePerUnitSql("Kurs", "przel");
    const QString totalled = "Typ <> ? AND Typ <> ? AND (RejPAR = ? OR RejPAR IS NULL)";
    const QString paidWhen = PaymentCondition(1, {}, paid).mid(5);
    const QString unpaidWhen = PaymentCondition(2, {}, unpaid).mid(5);
    const QString lateWhen = PaymentCondition(4, {}, late).mid(5);
    const QList<Kept> kept{
        {"W", "pulsumw", "faktury", "DWy", "N, NZ, NN, NP, WA, ZA",
         "COUNT(*), COUNT(CASE WHEN " + paidWhen + " THEN 1 END), COUNT(CASE WHEN " + unpaidWhen +
             " THEN 1 END), COUNT(CASE WHEN " + lateWhen + " THEN 1 END), SUM(CASE WHEN " +
             totalled + " THEN Wart * " + k + " END), SUM(CASE WHEN " + totalled + " THEN Zap * " +
             k + " END)",
         "Anul <> ?", paid + unpaid + late + TotalledParams + TotalledParams + QVariantList{"T"}},
        {"T", "pulsumt", "faktury", "Tpl", "N, DN, DS", "COUNT(CASE WHEN Wart > (Zap + 0.01) THEN 1 END), " + DueCalendarSums(tag),
         DueCalendarSales, DueCalendarSalesParams},
        {"S", "pulsums", "faktury", "DSp", "WA, ZA",
         "SUM(Wart * " + k + "), SUM(Zap * " + k + ")", Charted, ChartedParams},
        {"Z", "pulsumz", "zakupy", "Tpl", "N, DN, DS, NU",
         "COUNT(CASE WHEN Wart > (Zap + 0.01) THEN 1 END), " + DueCalendarSums(tag) + ", COUNT(CASE WHEN " +
             PaidToTheGroszSql(tag) + " THEN 1 END)",
         DueCalendarPurchases, DueCalendarPurchasesParams},
        {"O", "pulsumo", "zams", "Data", "N", "COUNT(*)", OrderDue, OrderDueParams},
    };
    for (const Kept& c : kept) {
        const QString sums = Tab(c.sums), day = c.day;
        if (!(whole ? ExecSql("DELETE FROM " + sums, {}, tag)
                    : ExecSql("DELETE FROM " + sums + " WHERE ID" + marked, {reading, c.kind}, tag)))
            return false;
        QVariantList p = c.params;
        const QString days = whole ? " AND " + day + " IS NOT NULL" : " AND " + day + marked;
        if (!whole) p << reading << c.kind;
        if (!ExecSql("INSERT INTO " + sums + " (ID, " + c.columns + ") SELECT " + day + ", " +
                         c.select + " FROM " + Tab(c.docs) + " WHERE " + c.where + days +
                         " GROUP BY " + day,
                     p, tag))
            return false;
    }
    if (whole && !ExecSql("INSERT INTO " + marks + " (ID, Ro, Dz, Stan) VALUES (?, ?, ?, ?)",
                          {"#", "#", "", ""}, tag))
        return false;
    return ExecSql("DELETE FROM " + marks + " WHERE Stan = ?", {reading}, tag) && tr.Commit();
}

// ---- Calendar ------------------------------------------------------------------------------------

QDate WeekMonday(const QDate& date) { return date.addDays(1 - date.dayOfWeek()); }

namespace {

// " AND <column> = ?" with the alias, or nothing for all users.
QString OperatorFilter(const QString& alias, QVariantList& params, const char* column = "UZ") {
    if (alias.isEmpty()) return {};
    params << alias;
    return QString(" AND %1 = ?").arg(column);
}

TSqlJob WeekCount(const QString& select, const QString& table, const QString& extra,
                  QVariantList extraParams, const QString& dateCol, const QDate& monday,
                  const QString& alias, bool filtered, const QString& group) {
    QVariantList p = std::move(extraParams);
    p << Ymd(monday);
    QString sql = select + " FROM " + Tab(table) + " WHERE " + extra + dateCol + " >= ?";
    if (filtered) sql += OperatorFilter(alias, p);
    sql += " AND " + dateCol + " <= ? AND Anul <> ? GROUP BY " + group;
    p << Ymd(monday.addDays(6)) << "T";
    return {sql, p};
}

}  // namespace

QList<TSqlJob> CalendarWeekJobs(const QDate& monday, const QString& alias, bool showContacts) {
    QList<TSqlJob> j;
    j << WeekCount("SELECT Data, COUNT(ID) AS il", "plmc", "", {}, "Data", monday, alias, true,
                   "Data");
    if (showContacts)
        j << WeekCount("SELECT data, COUNT(id) AS il", "bok", "", {}, "data", monday, alias, true,
                       "data");
    else
        j << TSqlJob{};
    j << WeekCount("SELECT Data, Str1, COUNT(IDe) AS il", "ewid", "Ro = ? AND N1 = 0 AND ",
                   {"potrzeba"}, "Data", monday, alias, true, "Data, Str1");
    j << WeekCount("SELECT DWy, COUNT(ID) AS il", "faktury", "", {}, "DWy", monday, alias, true,
                   "DWy");
    j << WeekCount("SELECT Dnext, COUNT(ID) AS il", "fakturycyk", "", {}, "Dnext", monday, alias,
                   false, "Dnext");
    j << WeekCount("SELECT Data, COUNT(IDe) AS il", "ewid", "Ro = ? AND N4 = 0 AND ", {"Pak"},
                   "Data", monday, alias, true, "Data");
    j << WeekCount("SELECT Tpl, COUNT(*) AS il", "faktury", "Wart > Zap AND ", {}, "Tpl", monday,
                   alias, false, "Tpl");
    return j;
}

std::array<QString, 7> CalendarWeekTexts(const QDate& monday, const QList<TSqlRows>& rows) {
    std::array<QString, 7> days;
    for (int job = 0; job < rows.size() && job < 7; ++job)
        for (const QVector<QVariant>& r : rows[job]) {
            if (r.isEmpty()) continue;
            const QDate d = QDate::fromString(r[0].toString().left(8), "yyyyMMdd");
            const int i = monday.daysTo(d);
            if (!d.isValid() || i < 0 || i > 6) continue;
            const QString il = r.value(r.size() - 1).toString();
            switch (job) {
                case 0: days[i] += PictureTag(30) + " Zaplanowano wizyt (" + il + ")<BR><BR>"; break;
                case 1: days[i] += PictureTag(29) + " Liczba kontaktów (" + il + ")<BR><BR>"; break;
                case 2: days[i] += PictureTag(70) + " " + H(r.value(1).toString()) + "<BR>"; break;
                case 3: days[i] += PictureTag(29) + " Faktury (" + il + ")<BR>"; break;
                case 4: days[i] += PictureTag(29) + " Faktury Cykliczne (" + il + ")<BR>"; break;
                case 5: days[i] += PictureTag(29) + " Zamówienia (" + il + ")<BR>"; break;
                case 6: days[i] += PictureTag(29) + " Płatności (" + il + ")<BR>"; break;
            }
        }
    return days;
}

namespace {

// A day's section of the detail list shows at most this many lines.
constexpr int DaySectionLines = 500;

TSqlJob DayPage(TSqlJob job) {
    job.sql = PagedSelect(job.sql, DialectOfTag(0), 0, DaySectionLines, job.params);
    return job;
}

}  // namespace

QList<TSqlJob> CalendarDayJobs(const QDate& day, const QString& alias, bool showContacts) {
    const QString d = Ymd(day);
    QList<TSqlJob> j;
    auto job = [&](const QString& cols, const QString& table, const QString& cond,
                   QVariantList p, const char* user = "UZ") {
        QString sql = "SELECT " + cols + " FROM " + Tab(table) + " WHERE " + cond;
        sql += OperatorFilter(alias, p, user);
        p << "T";
        sql += " AND Anul <> ? ORDER BY ID";
        j << DayPage({sql, p});
    };
    job("Alias, Mias, Ulic, Os, Tem", "plmc", "Data = ?", {d});
    if (showContacts)
        job("Ro, alias, data, Tem, opis, id AS ID", "bok", "data = ?", {d}, "uz");
    else
        j << TSqlJob{};
    QVariantList p{"potrzeba"};
    QString sql = "SELECT Alias, Data, Str1, Opis FROM " + Tab("ewid") + " WHERE Ro = ?";
    sql += OperatorFilter(alias, p);
    sql += " AND N1 = 0 AND Data = ? AND Anul <> ? ORDER BY IDe";
    p << d << "T";
    j << DayPage({sql, p});
    job("Alias, Mias, Ulic, NrR, Wart, Wal", "faktury", "DWy = ?", {d});
    job("ID", "fakturycyk", "Dnext = ?", {d});
    job("Alias, Mias, Ulic, NrR, Wart, Zap, Wal", "faktury", "Tpl = ? AND Wart > Zap", {d});
    return j;
}

QStringList CalendarDayLines(const QList<TSqlRows>& rows) {
    QStringList lines;
    auto s = [](const QVector<QVariant>& r, int i) { return H(r.value(i).toString()); };
    static const QHash<QString, int> contactPictures{{"ww", 49}, {"wt", 50}, {"wm", 4}, {"ws", 19}};
    for (int job = 0; job < rows.size(); ++job)
        for (const QVector<QVariant>& r : rows[job]) switch (job) {
                case 0:
                    lines << PictureTag(30) + " <b>" + s(r, 0) + "</b>   " + s(r, 1) + " " +
                                 s(r, 2) + "<BR>" + PictureTag(14) + " " + s(r, 3) +
                                 "<BR><FONT COLOR=\"#0000FF\">" + s(r, 4) + "</FONT>";
                    break;
                case 1:
                    lines << PictureTag(contactPictures.value(r.value(0).toString(), 29)) +
                                 " Kontakt  <b>" + s(r, 1) + "</b> " +
                                 LongDate(r.value(2).toString()) +
                                 "<BR>   <FONT COLOR=\"#0000FF\">" + s(r, 3) + "<BR>   " +
                                 s(r, 4) + "</FONT><BR>";
                    break;
                case 2:
                    lines << PictureTag(70) + " Potrzeba " + s(r, 0) + "  " +
                                 LongDate(r.value(1).toString()) + " <FONT COLOR=\"#0000FF\">" +
                                 s(r, 2) + "<BR>" + s(r, 3) + "</FONT>";
                    break;
                case 3:
                    lines << PictureTag(21) + " <b>" + s(r, 0) + "</b>   " + s(r, 1) + " " +
                                 s(r, 2) + "<BR>" + PictureTag(29) + " " + s(r, 3) +
                                 "   ( wart. <FONT COLOR=\"#0000FF\"><b>" +
                                 FormatAmount(r.value(4)) + "</b></FONT> " + s(r, 5) + " )";
                    break;
                case 4: lines << PictureTag(29) + " Faktura Cykliczna<BR>"; break;
                case 5:
                    lines << PictureTag(21) + " <b>" + s(r, 0) + "</b> " + s(r, 1) + " " +
                                 s(r, 2) + "<BR>" + PictureTag(29) + " " + s(r, 3) +
                                 "  ( do zapł. <FONT COLOR=\"#FF0000\"><B>" +
                                 FormatAmount(VariantRound2(r.value(4)) -
                                              VariantRound2(r.value(5))) +
                                 "</B></FONT> " + s(r, 6) + " )";
                    break;
            }
    return lines;
}

}  // namespace trovela
