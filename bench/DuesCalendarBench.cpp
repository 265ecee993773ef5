// The payment calendar ("Wpłaty, zapłaty", TFZapl) on a real firm's data set (200,000 sales
// documents of a year, a third of them unpaid; TROVELA_BENCH_SCALE shrinks or grows it) with a
// year of purchases added to a private copy (one for every ten sales documents, a third of them
// unpaid): its opening, timed by the wall clock from the show to the painted window (the sums of
// every period of sales and purchases, the first period's documents listed), beside the
// statements the opening ran prepared once.
#include <benchmark/benchmark.h>

#include <QDate>
#include <QSqlQuery>
#include <QTableWidget>

#include "bench/FirmData.h"
#include "core/Db.h"
#include "receivables/TFZapl.h"

namespace trovela {
namespace {

class CalendarFirm {
  public:
    CalendarFirm() : scale_(bench::BenchScale::FromEnv()) {
        Seed();
        copy_.StartSession();
    }
    int purchases = 0;

  private:
    void Seed() {
        purchases = qMax(200, scale_.documents / 10);
        QSqlDatabase db = DM1->Db();
        db.transaction();
        QSqlQuery q(db);
        q.prepare("INSERT INTO firmazakupy (ID, Fak, NrR, Dwy, Tpl, Wart, Zap, Alias, IDk, Wal, "
                  "Akt, Anul, Wers) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'PLN', 'N', 'N', 0)");
        const QDate first = QDate::currentDate().addDays(-364);
        for (int i = 0; i < purchases; ++i) {
            const QDate issued = first.addDays(qint64(i) * 365 / purchases);
            const double value = 100 + (i * 37) % 9000;
            const int c = (i * 7919) % scale_.clients;
            bench::ExecPreparedOrAbort(
                q, {QString("ZAK.%1").arg(i), QString("FZ/%1").arg(i), QString("ZK/%1").arg(i),
                    issued.toString("yyyyMMdd"), issued.addDays(14 + i % 30).toString("yyyyMMdd"),
                    value, i % 3 == 0 ? 0.0 : value, QString("KLIENT%1").arg(c),
                    QString("K.%1").arg(c)});
        }
        db.commit();
        QSqlQuery(db).exec("ANALYZE");
    }

    bench::TBenchFirmCopy copy_;
    bench::BenchScale scale_;
};

CalendarFirm& Firm() {
    static CalendarFirm* firm = [] {
        auto* f = new CalendarFirm;
        bench::AtBenchEnd([f] { delete f; });
        return f;
    }();
    return *firm;
}

// The calendar made once for the run and opened once before (the sums first counted then).
TFZapl* Calendar() {
    static TFZapl* w = [] {
        Firm();
        auto* made = new TFZapl;
        bench::AtBenchEnd([made] { delete made; });
        made->show();
        bench::ProcessAndPaint(made);
        made->hide();
        return made;
    }();
    return w;
}

// The row of all shows both sums.
QString SumsFault(QWidget* w) {
    auto* grid = static_cast<TFZapl*>(w)->SG;
    return grid->item(11, 1) && !grid->item(11, 1)->text().isEmpty() && grid->item(11, 2) &&
                   !grid->item(11, 2)->text().isEmpty()
               ? QString()
               : "the row of all shows no sums";
}

// The calendar opened again: the sums of every period, the first period's documents, the paint.
void BM_CalendarOpen(benchmark::State& st) {
    TFZapl* w = Calendar();
    bench::RunCheckedWindowOpens(st, w, [w] { w->show(); }, SumsFault);
    st.counters["purchases"] = double(Firm().purchases);
}
BENCHMARK(BM_CalendarOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareCalendarOpen(benchmark::State& st) {
    bench::RunBareWindowOpens(st, Calendar());
}
BENCHMARK(BM_BareCalendarOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace trovela
