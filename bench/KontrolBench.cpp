// The shared services' hot paths on a real firm's data set (TROVELA_BENCH_SCALE shrinks it), each
// against the bare SQL statements it needs, measured in the same run: posting a line's stock to
// its goods card, proposing the next document number, and numbering + inserting a document under
// the register's lock.
#include <benchmark/benchmark.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <random>

#include "bench/FirmData.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Kontrol.h"
#include "core/Settings.h"

namespace trovela {
namespace {

constexpr int kYear = 2026;  // the year of the data set's documents

// The real firm's data set (bench/FirmData.h), copied to a private file for the run so that the
// postings and the numbered documents of these benchmarks leave the shared data set as it was.
class KontrolFirm {
  public:
    KontrolFirm() : scale_(bench::BenchScale::FromEnv()) {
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
        MultiWarehouse = "T";
        CurrentUserAlias = "bench";
        kontrol_ = std::make_unique<TFkontrol>();
        Fkontrol = kontrol_.get();
        bench::AtBenchEnd([this] {
            kontrol_.reset();
            dm_.Close();
            if (DM1 == &dm_) DM1 = nullptr;
        });
    }

    const bench::BenchScale& scale() const { return scale_; }
    TFkontrol& kontrol() { return *kontrol_; }
    // The code of a goods card (every tenth item of the data set is a service: skipped).
    QString GoodsCode(std::mt19937& rnd) const {
        int i = int(rnd() % scale_.goods);
        if (i % 10 == 0) ++i;
        return QString("%1").arg(i + 1, 6, 10, QChar('0'));
    }
    QString Warehouse(std::mt19937& rnd) const {
        return QString::number(1 + rnd() % scale_.warehouses);
    }

  private:
    bench::BenchScale scale_;
    QTemporaryDir dir_;
    TDM1 dm_;
    std::unique_ptr<TFkontrol> kontrol_;
};

KontrolFirm& Firm() {
    static KontrolFirm firm;
    return firm;
}

// ---- stock posting -----------------------------------------------------------------------------

void BM_PostStockMovement_Issue(benchmark::State& st) {
    KontrolFirm& f = Firm();
    Settings().Clear();
    std::mt19937 rnd(1);
    for (auto _ : st) {
        const QString code = f.GoodsCode(rnd);
        const StockPosting p =
            f.kontrol().PostStockMovement(f.Warehouse(rnd), code, 0, 0, 1, -1, 0, "VAT");
        if (!p.Posted()) st.SkipWithError(qPrintable(p.Text));
    }
}
BENCHMARK(BM_PostStockMovement_Issue);

// The statements the issue needs: find the card, add to its counters.
void BM_BareStockMovement_Issue(benchmark::State& st) {
    KontrolFirm& f = Firm();
    std::mt19937 rnd(1);
    QSqlQuery find(DM1->Db()), update(DM1->Db());
    find.setForwardOnly(true);
    find.prepare(
        "SELECT ID, TU, OstR FROM firmatowary WHERE Kod = ? AND Anul <> ? AND Mag = ? LIMIT 1");
    update.prepare(
        "UPDATE firmatowary SET RO = COALESCE(RO, 0) + ?, STAN = COALESCE(STAN, 0) + ?, "
        "Akt = ? WHERE ID = ?");
    for (auto _ : st) {
        const QString code = f.GoodsCode(rnd);
        find.addBindValue(code);
        find.addBindValue(QString("T"));
        find.addBindValue(f.Warehouse(rnd));
        find.exec();
        if (!find.next()) st.SkipWithError("no card");
        const QString id = find.value(0).toString();
        find.finish();
        update.addBindValue(1.0);
        update.addBindValue(-1.0);
        update.addBindValue(QString("T"));
        update.addBindValue(id);
        update.exec();
    }
}
BENCHMARK(BM_BareStockMovement_Issue);

void BM_PostStockMovement_ReceiptWeightedAverage(benchmark::State& st) {
    KontrolFirm& f = Firm();
    Settings().Clear();
    SettingRow csw;
    csw.nazw = "T";
    Settings().Set("CSW", csw);
    std::mt19937 rnd(2);
    for (auto _ : st) {
        const QString code = f.GoodsCode(rnd);
        const StockPosting p = f.kontrol().PostStockMovement(f.Warehouse(rnd), code, 0, 2, 0, 2,
                                                             1 + (rnd() % 1000) / 100.0, "PZ", "N");
        if (!p.Posted()) st.SkipWithError(qPrintable(p.Text));
    }
    Settings().Clear();
}
BENCHMARK(BM_PostStockMovement_ReceiptWeightedAverage);

// The statements a receipt with the weighted average needs: find the card; in one transaction add
// to its counters, read the stock and prices back, write the new prices.
void BM_BareStockMovement_ReceiptWeightedAverage(benchmark::State& st) {
    KontrolFirm& f = Firm();
    std::mt19937 rnd(2);
    QSqlDatabase db = DM1->Db();
    QSqlQuery find(db), update(db), read(db), prices(db);
    find.setForwardOnly(true);
    read.setForwardOnly(true);
    find.prepare(
        "SELECT ID, TU, OstR FROM firmatowary WHERE Kod = ? AND Anul <> ? AND Mag = ? LIMIT 1");
    update.prepare(
        "UPDATE firmatowary SET PZ = COALESCE(PZ, 0) + ?, STAN = COALESCE(STAN, 0) + ?, "
        "Akt = ? WHERE ID = ?");
    read.prepare("SELECT STAN, Cz, CzB, Vat FROM firmatowary WHERE ID = ?");
    prices.prepare("UPDATE firmatowary SET Cz = ?, CzB = ? WHERE ID = ?");
    for (auto _ : st) {
        const QString code = f.GoodsCode(rnd);
        find.addBindValue(code);
        find.addBindValue(QString("T"));
        find.addBindValue(f.Warehouse(rnd));
        find.exec();
        find.next();
        const QString id = find.value(0).toString();
        find.finish();
        const double price = 1 + (rnd() % 1000) / 100.0;
        db.transaction();
        update.addBindValue(2.0);
        update.addBindValue(2.0);
        update.addBindValue(QString("T"));
        update.addBindValue(id);
        update.exec();
        read.addBindValue(id);
        read.exec();
        read.next();
        const double stan = read.value(0).toDouble() - 2, cz = read.value(1).toDouble();
        read.finish();
        const double avg = (std::abs(stan) * cz + 2 * price) / (std::abs(stan) + 2);
        prices.addBindValue(avg);
        prices.addBindValue(avg * 1.23);
        prices.addBindValue(id);
        prices.exec();
        db.commit();
    }
}
BENCHMARK(BM_BareStockMovement_ReceiptWeightedAverage);

// ---- numbering ---------------------------------------------------------------------------------

void BM_NextDocumentNumber(benchmark::State& st) {
    KontrolFirm& f = Firm();
    Settings().Clear();  // sales number per month
    std::mt19937 rnd(3);
    for (auto _ : st) {
        const QDate date(kYear, 1 + int(rnd() % 12), 1 + int(rnd() % 28));
        const DocumentNumber n = f.kontrol().NextDocumentNumber("faktury", "FV", date, "SP");
        if (n.Nr == 0) st.SkipWithError(qPrintable(LastExecError));
        benchmark::DoNotOptimize(n.NrR);
    }
}
BENCHMARK(BM_NextDocumentNumber);

// The statement the proposal needs: the register's highest live number of the month.
void BM_BareNextNumber(benchmark::State& st) {
    Firm();
    std::mt19937 rnd(3);
    QSqlQuery q(DM1->Db());
    q.setForwardOnly(true);
    q.prepare(
        "SELECT Nr FROM firmafaktury WHERE Rej = ? AND Rok = ? AND Mc = ? AND Akt <> ? ORDER BY "
        "Nr DESC LIMIT 1");
    for (auto _ : st) {
        const QDate date(kYear, 1 + int(rnd() % 12), 1 + int(rnd() % 28));
        q.addBindValue(QString("FV"));
        q.addBindValue(date.toString("yyyy"));
        q.addBindValue(date.toString("MM"));
        q.addBindValue(QString("$"));
        q.exec();
        const int nr = q.next() ? q.value(0).toInt() + 1 : 1;
        q.finish();
        benchmark::DoNotOptimize(QString("FV/%1/%2/%3").arg(nr).arg(date.year()).arg(date.month()));
    }
}
BENCHMARK(BM_BareNextNumber);

// Numbering and inserting a document under the register's lock, against the same insert after a
// bare "highest plus one" in one transaction (which is not safe between workstations).
void BM_SaveNumberedDocument(benchmark::State& st) {
    KontrolFirm& f = Firm();
    Settings().Clear();
    for (auto _ : st) {
        const QString id = NewRecordId("BN");
        const NumberedSave r = f.kontrol().SaveNumberedDocument(
            "faktury", "FB", QDate(kYear, 6, 15), "SP", [&](const DocumentNumber& n) {
                return InsertRow("faktury", {{"ID", id},
                                             {"Typ", QString("VAT")},
                                             {"Rej", n.Rej},
                                             {"Nr", n.Nr},
                                             {"Rok", n.Rok},
                                             {"Mc", n.Mc},
                                             {"NrR", n.NrR},
                                             {"Akt", QString("T")},
                                             {"Anul", QString("N")},
                                             {"Wers", 0}}) == 1;
            });
        if (!r) st.SkipWithError(qPrintable(r.error));
    }
}
BENCHMARK(BM_SaveNumberedDocument);

void BM_BareNumberAndInsert(benchmark::State& st) {
    Firm();
    QSqlDatabase db = DM1->Db();
    QSqlQuery top(db), insert(db);
    top.setForwardOnly(true);
    top.prepare(
        "SELECT Nr FROM firmafaktury WHERE Rej = ? AND Rok = ? AND Mc = ? AND Akt <> ? ORDER BY "
        "Nr DESC LIMIT 1");
    insert.prepare(
        "INSERT INTO firmafaktury (ID, Typ, Rej, Nr, Rok, Mc, NrR, Akt, Anul, Wers) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (auto _ : st) {
        db.transaction();
        top.addBindValue(QString("FC"));
        top.addBindValue(QString::number(kYear));
        top.addBindValue(QString("06"));
        top.addBindValue(QString("$"));
        top.exec();
        const int nr = top.next() ? top.value(0).toInt() + 1 : 1;
        top.finish();
        insert.addBindValue(NewRecordId("BB"));
        insert.addBindValue(QString("VAT"));
        insert.addBindValue(QString("FC"));
        insert.addBindValue(nr);
        insert.addBindValue(QString::number(kYear));
        insert.addBindValue(QString("06"));
        insert.addBindValue(QString("FC/%1/%2/06").arg(nr).arg(kYear));
        insert.addBindValue(QString("T"));
        insert.addBindValue(QString("N"));
        insert.addBindValue(0);
        insert.exec();
        db.commit();
    }
}
BENCHMARK(BM_BareNumberAndInsert);

}  // namespace
}  // namespace trovela
