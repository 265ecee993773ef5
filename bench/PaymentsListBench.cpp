// The payments list on 300,000 payments of three years (TROVELA_BENCH_SCALE shrinks it): the
// first page of the whole period with the caption's count, the first page of one client, and a
// scroll to the 10,000th row, each on the list's paged model beside the bare query.
#include <benchmark/benchmark.h>

#include <QDate>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdio>

#include "bench/FirmData.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "core/forms/SqlRowModel.h"
#include "payments/TFplatn.h"

namespace trovela {
namespace {

constexpr int kLastYear = 2026;

class PaymentsListFirm {
  public:
    PaymentsListFirm() {
        const bench::BenchScale scale = bench::BenchScale::FromEnv();
        payments_ = qMax(3000, int(300000.0 * scale.documents / 200000.0));
        clients_ = scale.clients;
        QString error;
        const QString copy = bench::CopyBenchFirmTo(dir_.path());
        ConnectionSettings s;
        s.database = copy;
        if (!dm_.Open(s, &error)) {
            std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(copy), qPrintable(error));
            std::abort();
        }
        DM1 = &dm_;
        SetSessionFirmPrefix("firma");
        Settings().Clear();
        Seed();
        bench::AtBenchEnd([this] {
            dm_.Close();
            if (DM1 == &dm_) DM1 = nullptr;
        });
    }
    int payments() const { return payments_; }
    int clients() const { return clients_; }
    QString Alias(int i) const { return QString("KLIENT%1").arg(i % clients_); }

  private:
    void Seed() {
        QSqlDatabase db = DM1->Db();
        db.transaction();
        QSqlQuery pay(db);
        pay.prepare(
            "INSERT INTO firmaplatn (ID, KB, Ki, WP, NrR, Rej, Rok, Mc, Nr, RapK, Data, IDk, "
            "Alias, RFp, IDd, RejD, Fak, Wart, Wal, Tytul, Opis, Akt, Anul, Wers) VALUES (?, ?, "
            "?, '', ?, ?, ?, ?, ?, ?, ?, ?, ?, 'SP', ?, ?, ?, ?, 'PLN', ?, '', 'T', 'N', 0)");
        const char* kinds[] = {"KP", "BP", "VP", "KW", "BW"};
        const QDate start(kLastYear - 2, 1, 1);
        const int days = int(start.daysTo(QDate(kLastYear, 12, 31))) + 1;
        for (int i = 0; i < payments_; ++i) {
            const QString kind = kinds[i % 5];
            const QDate d = start.addDays(qint64(i) * days / payments_);
            pay.addBindValue(QString("%1.%2").arg(kind).arg(i));
            pay.addBindValue(kind.left(1));
            pay.addBindValue(kind.endsWith('P') ? QString("i") : QString("o"));
            pay.addBindValue(QString("%1/%2/%3").arg(kind).arg(i / 5 + 1).arg(d.year()));
            pay.addBindValue(kind);
            pay.addBindValue(QString::number(d.year()));
            pay.addBindValue(d.toString("MM"));
            pay.addBindValue(i / 5 + 1);
            pay.addBindValue(QString("R%1/%2/%3").arg(kind.left(1)).arg(d.month()).arg(d.year()));
            pay.addBindValue(d.toString("yyyyMMdd"));
            pay.addBindValue(QString("K.%1").arg(i % clients_));
            pay.addBindValue(Alias(i));
            pay.addBindValue(QString("D.%1").arg(i));
            pay.addBindValue(QString("FV/%1").arg(i));
            pay.addBindValue(QString("FV/%1").arg(i));
            pay.addBindValue(100.0 + i % 900);
            pay.addBindValue(QString("wpłata za FV/%1").arg(i));
            pay.exec();
        }
        db.commit();
        QSqlQuery(db).exec("ANALYZE");
    }

    int payments_ = 0, clients_ = 1;
    QTemporaryDir dir_;
    TDM1 dm_;
};

PaymentsListFirm& Firm() {
    static PaymentsListFirm firm;
    return firm;
}

PaymentsFilter WholePeriod() {
    PaymentsFilter f;
    f.from = "20000101";
    f.to = QString("%1").arg(kLastYear) + "1231";
    return f;
}

int ReadAll(QSqlQuery& q) {
    int n = 0;
    while (q.next()) {
        const int fields = q.record().count();
        for (int i = 0; i < fields; ++i) benchmark::DoNotOptimize(q.value(i));
        ++n;
    }
    return n;
}

QSqlQuery Bare(const QString& sql, const QVariantList& params) {
    QSqlQuery q(DM1->Db());
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const QVariant& v : params) q.addBindValue(v);
    q.exec();
    return q;
}

// The list as opened: its first page and the caption's count (capped).
void ModelFirstPage(benchmark::State& st, const PaymentsFilter& f) {
    Firm();
    QVariantList p;
    const QString sql = PaymentsListSql(f, &p);
    for (auto _ : st) {
        TSqlRowModel model;
        model.SetQuery(sql, p);
        benchmark::DoNotOptimize(model.rowCount());
        benchmark::DoNotOptimize(model.CountUpTo(CaptionCountCap));
    }
}

void BareFirstPage(benchmark::State& st, const PaymentsFilter& f) {
    Firm();
    QVariantList p;
    const QString sql = PaymentsListSql(f, &p);
    const QString where = sql.section(" FROM ", 1).section(" ORDER BY ", 0, 0);
    for (auto _ : st) {
        QSqlQuery page = Bare(sql + " LIMIT 200", p);
        benchmark::DoNotOptimize(ReadAll(page));
        QSqlQuery count =
            Bare("SELECT COUNT(*) FROM (SELECT 1 FROM " + where + " LIMIT 1001) c", p);
        count.next();
        benchmark::DoNotOptimize(count.value(0));
    }
}

void BM_PaymentsListWholePeriod(benchmark::State& st) { ModelFirstPage(st, WholePeriod()); }
BENCHMARK(BM_PaymentsListWholePeriod)->Unit(benchmark::kMillisecond);
void BM_PaymentsListWholePeriodBare(benchmark::State& st) { BareFirstPage(st, WholePeriod()); }
BENCHMARK(BM_PaymentsListWholePeriodBare)->Unit(benchmark::kMillisecond);

PaymentsFilter OneClient() {
    PaymentsFilter f = WholePeriod();
    f.alias = Firm().Alias(7);
    return f;
}
void BM_PaymentsListOneClient(benchmark::State& st) { ModelFirstPage(st, OneClient()); }
BENCHMARK(BM_PaymentsListOneClient)->Unit(benchmark::kMillisecond);
void BM_PaymentsListOneClientBare(benchmark::State& st) { BareFirstPage(st, OneClient()); }
BENCHMARK(BM_PaymentsListOneClientBare)->Unit(benchmark::kMillisecond);

// Scrolling down to the 10,000th row a page at a time, as the grid asks for them.
void BM_PaymentsListScroll(benchmark::State& st) {
    Firm();
    QVariantList p;
    const QString sql = PaymentsListSql(WholePeriod(), &p);
    const int rows = qMin(10000, Firm().payments());
    for (auto _ : st) {
        TSqlRowModel model;
        model.SetQuery(sql, p);
        while (model.rowCount() < rows && model.canFetchMore({})) model.fetchMore({});
        benchmark::DoNotOptimize(model.Text(rows - 1, 4));
    }
}
BENCHMARK(BM_PaymentsListScroll)->Unit(benchmark::kMillisecond);

// The same scroll on the list's own model, which reads each further page by a seek.
void BM_PaymentsListScrollSeek(benchmark::State& st) {
    Firm();
    const int rows = qMin(10000, Firm().payments());
    for (auto _ : st) {
        TPaymentsRowModel model;
        model.SetFilter(WholePeriod());
        while (model.rowCount() < rows && model.canFetchMore({})) model.fetchMore({});
        benchmark::DoNotOptimize(model.Text(rows - 1, 4));
    }
}
BENCHMARK(BM_PaymentsListScrollSeek)->Unit(benchmark::kMillisecond);

void BM_PaymentsListScrollBare(benchmark::State& st) {
    Firm();
    QVariantList p;
    const QString sql = PaymentsListSql(WholePeriod(), &p);
    const int rows = qMin(10000, Firm().payments());
    for (auto _ : st) {
        QSqlQuery q = Bare(sql + QString(" LIMIT %1").arg(rows), p);
        benchmark::DoNotOptimize(ReadAll(q));
    }
}
BENCHMARK(BM_PaymentsListScrollBare)->Unit(benchmark::kMillisecond);

// The search on the client page moving to a client far down the list: the first match, the
// count of the rows before it and the page from it on by a seek.
PaymentsFilter ByClient() {
    PaymentsFilter f = WholePeriod();
    f.order = 3;
    return f;
}
QString FarClient() { return Firm().Alias(Firm().clients() * 9 / 10); }

void BM_PaymentsListSearchFar(benchmark::State& st) {
    Firm();
    const QString typed = FarClient();
    for (auto _ : st) {
        TPaymentsRowModel model;
        model.SetFilter(ByClient());
        benchmark::DoNotOptimize(model.LocatePrefix(typed));
    }
}
BENCHMARK(BM_PaymentsListSearchFar)->Unit(benchmark::kMillisecond);

void BM_PaymentsListSearchFarBare(benchmark::State& st) {
    Firm();
    QVariantList p;
    const QString sql = PaymentsListSql(ByClient(), &p);
    const QString head = sql.section(" ORDER BY ", 0, 0);
    const QString where = head.section(" FROM ", 1);
    const QString typed = FarClient();
    for (auto _ : st) {
        QSqlQuery page = Bare(sql + " LIMIT 200", p);
        benchmark::DoNotOptimize(ReadAll(page));
        QVariantList fp = p;
        fp << typed + "%";
        QSqlQuery first = Bare(head + " AND Alias LIKE ? ORDER BY Alias, ID LIMIT 1", fp);
        first.next();
        const QVariant alias = first.value("Alias"), id = first.value("ID");
        QVariantList cp = p;
        cp << alias << alias << id;
        QSqlQuery count = Bare(
            "SELECT COUNT(*) FROM " + where + " AND (Alias < ? OR (Alias = ? AND ID < ?))", cp);
        count.next();
        benchmark::DoNotOptimize(count.value(0));
        QSqlQuery from = Bare(head +
                                  " AND (Alias > ? OR (Alias = ? AND ID >= ?)) ORDER BY Alias, "
                                  "ID LIMIT 200",
                              cp);
        benchmark::DoNotOptimize(ReadAll(from));
    }
}
BENCHMARK(BM_PaymentsListSearchFarBare)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace trovela
