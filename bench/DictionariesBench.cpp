// The dictionaries' hot paths: the interest of 2,000 documents over about 1,000 days each (beside
// walking the days one by one), and the change of VAT rates over the real firm's goods and
// recurring-invoice rows, on the firm's copy (beside the bare UPDATE statements of the same
// changes).
#include <benchmark/benchmark.h>

#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTabWidget>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <memory>

#include "bench/FirmData.h"
#include "bench/ListClicks.h"
#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "database/FirmSetup.h"
#include "dictionaries/Interest.h"
#include "dictionaries/TFkalOds.h"
#include "dictionaries/VatChange.h"

namespace trovela {
namespace {

// ---- Interest ----------------------------------------------------------------------------------

// Two rate tables as the session holds them: the statutory rates and a contractual table that
// changes every two months over eight years.
QList<DictionaryEntry> RateCache() {
    QList<DictionaryEntry> cache;
    auto add = [&](const QString& kind, const QDate& start, double rate) {
        DictionaryEntry e;
        e.Pole = kind;
        e.Nazw = DateToStoredText(start);
        e.F1 = QString::number(rate);
        cache << e;
    };
    add("ODUS", QDate(2005, 10, 15), 11.5);
    add("ODUS", QDate(2008, 12, 15), 13);
    for (int i = 0; i < 48; ++i)
        add("ODUM", QDate(2018, 1, 1).addMonths(2 * i), 8 + (i % 7) * 0.75);
    std::sort(cache.begin(), cache.end(),
              [](const DictionaryEntry& a, const DictionaryEntry& b) { return a.Nazw < b.Nazw; });
    return cache;
}

struct Document {
    QString due, paid;
    double amount;
};

QList<Document> Documents() {
    QList<Document> docs;
    const QDate first(2019, 1, 1);
    for (int i = 0; i < 2000; ++i) {
        const QDate due = first.addDays(i % 600);
        docs << Document{DateToStoredText(due), DateToStoredText(due.addDays(900 + i % 200)),
                         100.0 + i * 3.17};
    }
    return docs;
}

void BM_CalcInterest2000Documents(benchmark::State& st) {
    const QList<DictionaryEntry> cache = RateCache();
    const QList<Document> docs = Documents();
    for (auto _ : st) {
        double sum = 0;
        for (const Document& d : docs) sum += CalcInterest(cache, "ODUM", d.due, d.paid, d.amount);
        benchmark::DoNotOptimize(sum);
    }
    st.SetItemsProcessed(st.iterations() * docs.size());
}
BENCHMARK(BM_CalcInterest2000Documents)->Unit(benchmark::kMillisecond);

// The same interest by giving every day to its period one at a time.
void BM_DayByDay2000Documents(benchmark::State& st) {
    const QList<DictionaryEntry> cache = RateCache();
    const QList<Document> docs = Documents();
    for (auto _ : st) {
        double sum = 0;
        for (const Document& d : docs) {
            QList<RatePeriod> periods = RatePeriodsOf(cache, "ODUM");
            const QDate to = StoredDateToDate(d.paid).date();
            for (QDate day = StoredDateToDate(d.due).date().addDays(1); day <= to;
                 day = day.addDays(1)) {
                const QString text = DateToStoredText(day);
                for (RatePeriod& p : periods)
                    if (p.start < text) {
                        ++p.days;
                        break;
                    }
            }
            sum += InterestOfPeriods(periods, d.amount);
        }
        benchmark::DoNotOptimize(sum);
    }
    st.SetItemsProcessed(st.iterations() * docs.size());
}
BENCHMARK(BM_DayByDay2000Documents)->Unit(benchmark::kMillisecond);

// ---- VAT change --------------------------------------------------------------------------------

bool Run(const QString& sql) {
    QSqlQuery q(DM1->Db());
    if (q.exec(sql)) return true;
    LastExecError = q.lastError().text();
    return false;
}

// The firm's private copy, where the changes are written (never the shared data set), with the
// schema's indexes (the data set may have been made before some), each written by the changes.
class VatFirm : public bench::TListBenchFirm {
  public:
    VatFirm() {
        if (!CreateFirmTables("firma")) std::abort();
        StartSession();
    }
};

// On the firm's copy, inside an outer transaction that is rolled back at the end, the firm's
// goods are given the rates of before the change (22 %, every tenth 7 %) and net prices, and
// 2,000 recurring definitions of five lines each are added; every measured run goes back to that
// state through a savepoint, outside the measured time.
class VatScene {
  public:
    explicit VatScene(benchmark::State& st) {
        bench::FirmOnce<VatFirm>();
        tx_ = std::make_unique<Transaction>();
        const QString goods = Tab("towary"), recurring = Tab("fakturycyk");
        bool ok = tx_->Started() &&
                  Run("UPDATE " + goods +
                      " SET VAT = 22, NVAT = '22%', CN1 = Cz * 1.3, "
                      "CN2 = Cz * 1.2, CN3 = Cz * 1.1, CN4 = Cz") &&
                  Run("UPDATE " + goods + " SET VAT = 7, NVAT = '7%' WHERE Kod LIKE '%0'");
        QSqlQuery ins(DM1->Db());
        ok = ok && ins.prepare("INSERT INTO " + recurring +
                               " (ID, IDk, Nr, N0, N1, N2, V1, BankN, Wart, Akt, Anul, Wers) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, 'N', 'N', 0)");
        for (int h = 0; ok && h < 2000; ++h) {
            const QString header = QString("CYK.%1").arg(h);
            for (int nr = 0; ok && nr <= 5; ++nr) {
                const double net = 10 + (h * 7 + nr) % 500 / 4.0;
                const double rate = nr % 3 == 0 ? 7 : 22;
                ins.addBindValue(nr == 0 ? header : QString("%1.%2").arg(header).arg(nr));
                ins.addBindValue(nr == 0 ? QString("KLI.%1").arg(h) : header);
                ins.addBindValue(nr);
                ins.addBindValue(nr == 0 ? 0.0 : 1.0 + nr);
                ins.addBindValue(nr == 0 ? 0.0 : net);
                ins.addBindValue(nr == 0 ? 0.0 : net * (1 + rate / 100));
                ins.addBindValue(nr == 0 ? 0.0 : rate);
                ins.addBindValue(QString::number(rate) + "%");
                ok = ins.exec();
                if (!ok) LastExecError = ins.lastError().text();
            }
        }
        ok = ok && Run("SAVEPOINT vatbench");
        if (!ok) {
            st.SkipWithError(LastExecError.toUtf8().constData());
            tx_.reset();
            return;
        }
        ready_ = true;
    }
    ~VatScene() { tx_.reset(); }  // rolled back
    bool Ready() const { return ready_; }
    bool Reset() { return Run("ROLLBACK TO SAVEPOINT vatbench"); }

  private:
    std::unique_ptr<Transaction> tx_;
    bool ready_ = false;
};

void BM_VatChangeFirm(benchmark::State& st) {
    VatScene scene(st);
    if (!scene.Ready()) return;
    VatChangeRequest r;
    r.oldBasic = 22;
    r.oldPreferential = 7;
    r.oldReduced = 6;
    r.prices = VatPriceBasis::Gross;
    for (auto _ : st) {
        QElapsedTimer click;
        click.start();
        const bool changed = RunVatChange(r);
        st.SetIterationTime(double(click.nsecsElapsed()) / 1e9);
        if (!changed) st.SkipWithError(LastExecError.toUtf8().constData());
        scene.Reset();
    }
}
BENCHMARK(BM_VatChangeFirm)->Unit(benchmark::kMillisecond)->UseManualTime();

// The same changes as the plainest statements: no rounding as the program rounds, no
// transaction of their own.
void BM_VatChangeBareUpdates(benchmark::State& st) {
    VatScene scene(st);
    if (!scene.Ready()) return;
    const QString goods = Tab("towary"), recurring = Tab("fakturycyk"), defs = Tab("defs");
    const QStringList statements = {
        "UPDATE " + defs + " SET F1 = 23, Nazw = '23%' WHERE Pole = 'SV' AND N1 = 2",
        "UPDATE " + defs + " SET F1 = 8, Nazw = '8%' WHERE Pole = 'SV' AND N1 = 1",
        "UPDATE " + defs + " SET F1 = 5, Nazw = '5%' WHERE Pole = 'SV' AND N1 = 4",
        "UPDATE " + goods + " SET VAT = 23, NVAT = '23%', Akt = 'T' WHERE VAT = 22",
        "UPDATE " + goods + " SET VAT = 8, NVAT = '8%', Akt = 'T' WHERE VAT = 7",
        "UPDATE " + goods + " SET VAT = 5, NVAT = '5%', Akt = 'T' WHERE VAT = 6",
        "UPDATE " + recurring + " SET V1 = 23, BankN = '23%' WHERE Nr > 0 AND V1 = 22",
        "UPDATE " + recurring + " SET V1 = 8, BankN = '8%' WHERE Nr > 0 AND V1 = 7",
        "UPDATE " + recurring + " SET V1 = 5, BankN = '5%' WHERE Nr > 0 AND V1 = 6",
        "UPDATE " + goods +
            " SET CB1 = ROUND(CN1 * (1 + VAT / 100), 2), "
            "CB2 = ROUND(CN2 * (1 + VAT / 100), 2), CB3 = ROUND(CN3 * (1 + VAT / 100), 2), "
            "CB4 = ROUND(CN4 * (1 + VAT / 100), 2), Akt = 'T' WHERE Anul <> 'T'",
        "UPDATE " + recurring + " SET N2 = ROUND(N1 * (1 + V1 / 100), 2) WHERE Nr > 0",
        "UPDATE " + recurring + " SET Wart = (SELECT SUM(l.N0 * l.N2) FROM " + recurring +
            " l WHERE l.IDk = " + recurring + ".ID) WHERE Nr = 0",
    };
    for (auto _ : st) {
        QElapsedTimer click;
        click.start();
        for (const QString& sql : statements)
            if (!Run(sql)) st.SkipWithError(LastExecError.toUtf8().constData());
        st.SetIterationTime(double(click.nsecsElapsed()) / 1e9);
        scene.Reset();
    }
}
BENCHMARK(BM_VatChangeBareUpdates)->Unit(benchmark::kMillisecond)->UseManualTime();

// ---- The interest calculator ---------------------------------------------------------------

// The calculator "Odsetki" on the firm's copy, on its page of the documents ("Licz z
// dokumentów"): the window opened and its client list dropped down (the firm's clients read and
// sorted, once a window), then, in a window kept, the interest of the client with the most sales
// documents counted from them ("Pokaż faktury i wylicz odsetki"), each beside its statements bare.
void OpenOnDocuments(TFkalOds& w) {
    w.Pages->setCurrentIndex(1);
    w.show();
    w.CBkl->showPopup();
    w.CBkl->hidePopup();
}

void BM_ClickInterestClientList(benchmark::State& st) {
    bench::FirmOnce<VatFirm>();
    int clients = 0;
    for (auto _ : st) {
        TFkalOds w;
        OpenOnDocuments(w);
        bench::ProcessAndPaint(&w);
        clients = w.CBkl->count();
    }
    st.counters["clients"] = clients;
}
BENCHMARK(BM_ClickInterestClientList)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_BareInterestClientList(benchmark::State& st) {
    bench::FirmOnce<VatFirm>();
    TFkalOds w;
    bench::RunBareClicks(st, bench::StatementsOfClicks(&w, {[&w] { OpenOnDocuments(w); }}));
}
BENCHMARK(BM_BareInterestClientList)->Unit(benchmark::kMillisecond)->UseRealTime();

// The window kept with its client list read and the client of the most sales documents chosen.
TFkalOds* InterestOfBusiestClient() {
    bench::FirmOnce<VatFirm>();
    static TFkalOds* w = [] {
        auto* made = new TFkalOds;
        bench::AtBenchEnd([made] { delete made; });
        OpenOnDocuments(*made);
        const QString alias = QueryValue("SELECT Alias FROM " + Tab("faktury") +
                                         " GROUP BY Alias ORDER BY COUNT(*) DESC LIMIT 1")
                                  .toString();
        made->CBkl->setCurrentIndex(made->CBkl->findText(alias));
        return made;
    }();
    return w;
}
void BM_ClickInterestOfClientDocuments(benchmark::State& st) {
    TFkalOds* w = InterestOfBusiestClient();
    for (auto _ : st) {
        w->Bdok->click();
        bench::ProcessAndPaint(w);
    }
    st.SetLabel(w->CBkl->currentText().toStdString());
}
BENCHMARK(BM_ClickInterestOfClientDocuments)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_BareInterestOfClientDocuments(benchmark::State& st) {
    TFkalOds* w = InterestOfBusiestClient();
    bench::RunBareClicks(st, bench::StatementsOfClicks(w, {[w] { w->Bdok->click(); }}));
}
BENCHMARK(BM_BareInterestOfClientDocuments)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace trovela
