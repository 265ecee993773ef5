// The list of farmer VAT RR invoices (TFfakturyRR) on a real firm: a year of VAT RR invoices from
// 2,000 farmers (a tenth as many as the firm has sales documents, TROVELA_BENCH_SCALE shrinks it)
// with three lines each, among a year of the firm's goods issues and receipts in the same table,
// as the user clicks it, from the event to the painted window: opened (again, and for the first
// time of a run), the cursor moved one row down, a farmer's alias and an invoice's number typed in
// the search box; each beside the statements it ran, bare.
#include <benchmark/benchmark.h>

#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>

#include "bench/FirmData.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/forms/SqlRowModel.h"
#include "registers/ledger/TFfakturyRR.h"
#include "shell/FormFactory.h"

namespace trovela {
namespace {

constexpr int kLinesPerInvoice = 3;
constexpr int kFarmers = 2000;

// A private copy of the firm with its year of VAT RR invoices (`dok` of kind VRR, numbered in the
// register RR month by month, each to one of the farmers, its lines in `spec` under the invoice's
// ID as the purchase they were issued from keeps them) and, in the same table, twice as many goods
// issues and receipts of the year.
class FarmerFirm {
  public:
    FarmerFirm() : scale_(bench::BenchScale::FromEnv()) {
        bench::OpenBenchFirmCopy(dm_, dir_.path());
        CurrentUserAlias = "bench";
        CurrentUserLevel = 5;
        SetUiBackend(std::make_unique<bench::TNobodyUi>());
        kontrol_ = std::make_unique<TFkontrol>();
        Fkontrol = kontrol_.get();
        Transaction tx;
        QSqlQuery doc(DM1->Db()), line(DM1->Db()), farmer(DM1->Db());
        doc.prepare("INSERT INTO " + Tab("dok") +
                    " (ID, Typ, Rej, Nr, Rok, Mc, NrR, Dwy, Alias, IDk, Wart, RejZS, RejPRO, UZ,"
                    " Akt, Anul, Wers) VALUES (?, ?, ?, ?, '2026', ?, ?, ?, ?, ?, ?, ?, ?, 'bench',"
                    " 'T', 'N', 0)");
        line.prepare("INSERT INTO " + Tab("spec") +
                     " (ID, IDf, Typ, PR, TU, Kod, Nazw, JM, Mag, il, CN, CB, NVat, Akt, Anul, "
                     "Wers) VALUES (?, ?, 'ZAK', 'P', 'T', ?, ?, 'kg', '1', ?, ?, ?, '7%', 'T', "
                     "'N', 0)");
        farmer.prepare("INSERT INTO " + Tab("klienci") +
                       " (ID, Alias, Nazw, Mias, T1, Fp, Dni, Rab, Akt, Anul, Wers, UZ) VALUES (?, "
                       "?, ?, 'Wieś', '600 100 200', 'Przelew', 14, 0, 'T', 'N', 0, 'bench')");
        const auto run = &bench::ExecPreparedOrAbort;
        for (int f = 0; f < Farmers(); ++f)
            run(farmer, {QString("R.%1").arg(f), FarmerAlias(f), QString("Gospodarstwo rolne %1").arg(f)});
        const int invoices = Invoices();
        for (int d = 0; d < invoices; ++d) {
            const int month = 1 + (d * 12) / invoices;
            const QString mc = QString("%1").arg(month, 2, 10, QChar('0'));
            const int nr = d - ((month - 1) * invoices + 11) / 12 + 1;
            const QString date = "2026" + mc + QString("%1").arg(1 + d % 28, 2, 10, QChar('0'));
            const QString id = QString("VRR.%1").arg(d);
            const int f = (d * 7919) % Farmers();
            double total = 0;
            for (int l = 0; l < kLinesPerInvoice; ++l) {
                const int g = (d * 13 + l * 1009) % scale_.goods;
                const double q = 100 + (d + l) % 400;
                const double price = 1 + ((d * 31 + l * 7) % 300) / 100.0;
                total += q * price * 1.07;
                run(line, {QString("VRS.%1.%2").arg(d).arg(l), id,
                           QString("%1").arg(g + 1, 6, 10, QChar('0')), QString("Towar %1").arg(g),
                           q, price, price * 1.07});
            }
            run(doc, {id, "VRR", "RR", nr, mc, QString("RR/%1/%2/2026").arg(nr).arg(mc), date,
                      FarmerAlias(f), QString("R.%1").arg(f), total, QString("ZAK/%1/2026").arg(d + 1),
                      d % 5 == 0 ? QString("ZAK/%1/2026").arg(d + 1) : QString()});
        }
        // The goods issues and receipts of the year that share the table.
        for (int d = 0; d < 2 * invoices; ++d) {
            const int month = 1 + (d * 12) / (2 * invoices);
            const QString mc = QString("%1").arg(month, 2, 10, QChar('0'));
            const QString kind = d % 2 == 0 ? "WZ" : "PZ";
            run(doc, {QString("%1.%2").arg(kind).arg(d), kind, kind, d / 2 + 1, mc,
                      QString("%1/%2/2026").arg(kind).arg(d / 2 + 1),
                      "2026" + mc + QString("%1").arg(1 + d % 28, 2, 10, QChar('0')),
                      QString("KLIENT%1").arg(d % scale_.clients), QString("K.%1").arg(d % scale_.clients),
                      100.0, QString(), QString()});
        }
        tx.Commit();
        bench::CloseFirmCopyAtBenchEnd(dm_, kontrol_);
    }
    int Invoices() const { return std::max(60, scale_.documents / 10); }
    int Farmers() const { return std::max(20, int(qint64(kFarmers) * scale_.documents / 200000)); }
    static QString FarmerAlias(int f) { return QString("ROLNIK%1").arg(f); }

  private:
    bench::BenchScale scale_;
    QTemporaryDir dir_;
    TDM1 dm_;
    std::unique_ptr<TFkontrol> kontrol_;
};

FarmerFirm& Firm() {
    static FarmerFirm firm;
    return firm;
}

std::unique_ptr<QWidget> NewList() { return std::make_unique<TFfakturyRR>(); }

// Opening the list again (the window made once for the run): shown, its first page, the current
// invoice's lines and its farmer's note below it, the paint, the caption's count.
void BM_ClickFarmerInvoicesOpen(benchmark::State& st) {
    Firm();
    TFfakturyRR w;
    bench::RunWindowOpens(st, &w);
}
BENCHMARK(BM_ClickFarmerInvoicesOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareFarmerInvoicesOpen(benchmark::State& st) {
    Firm();
    TFfakturyRR w;
    bench::RunBareWindowOpens(st, &w);
}
BENCHMARK(BM_BareFarmerInvoicesOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first opening of a run: the window made as well.
void BM_ClickFarmerInvoicesFirstOpen(benchmark::State& st) {
    Firm();
    bench::RunFirstOpens(st, NewList);
}
BENCHMARK(BM_ClickFarmerInvoicesFirstOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareFarmerInvoicesFirstOpen(benchmark::State& st) {
    Firm();
    bench::RunBareFirstOpens(st, NewList);
}
BENCHMARK(BM_BareFarmerInvoicesFirstOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

// The list of the cursor and search cases, open with the focus in the grid, in the sort.
TFfakturyRR* OpenList(int sort) {
    Firm();
    static TFfakturyRR* w = [] {
        auto* l = new TFfakturyRR;
        bench::AtBenchEnd([l] { delete l; });
        return l;
    }();
    if (!w->isVisible()) {
        w->show();
        bench::ProcessAndPaint(w);
    }
    if (w->CBidx->currentIndex() != sort) {
        w->Esz->clear();
        w->CBidx->setCurrentIndex(sort);
        w->Refresh();
        bench::ProcessAndPaint(w);
    }
    w->DBG->setFocus();
    return w;
}

// The cursor one row down (and back up at the end of the page): the invoice's lines and its
// farmer's note below it, the paint.
void BM_ClickFarmerInvoicesCursorDown(benchmark::State& st) {
    TFfakturyRR* w = OpenList(0);
    bench::RunCursorMoves(st, w, w->DBG);
}
BENCHMARK(BM_ClickFarmerInvoicesCursorDown)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareFarmerInvoicesCursorDown(benchmark::State& st) {
    TFfakturyRR* w = OpenList(0);
    bench::RunBareCursorMoves(st, w, w->DBG);
}
BENCHMARK(BM_BareFarmerInvoicesCursorDown)->Unit(benchmark::kMillisecond)->UseRealTime();

// The texts typed in the search box, key by key, each key timed from its event to the painted
// list with the cursor on the first invoice whose sort column begins with the text: a farmer's
// alias in the list by client (his invoices lie far down it), an invoice's number of October in
// the list by register.
struct TTypedCase {
    int sort;
    QString text;
    const char* field;
};
TTypedCase Typed(int which) {
    if (which == 0) return {2, FarmerFirm::FarmerAlias(std::max(1, Firm().Farmers() * 4711 / 10000)), "Alias"};
    return {1, QString("RR/%1/10").arg(std::max(1, Firm().Invoices() / 12 * 3 / 4)), "NrR"};
}

void EmptySearch(TFfakturyRR* w) {
    w->Esz->clear();
    w->SelectRow(0);
    bench::ProcessAndPaint(w);
}

void BM_ClickFarmerInvoicesKeystroke(benchmark::State& st) {
    const TTypedCase c = Typed(int(st.range(0)));
    TFfakturyRR* w = OpenList(c.sort);
    bench::RunTypedKeys(
        st, w, w->Esz, c.text, [w] { EmptySearch(w); },
        [w, &c] { return w->CurrentRow() < 0 ? QString() : w->Model->Row(w->CurrentRow()).Str(c.field); },
        [w] { return w->CurrentRow(); });
    st.SetLabel(c.text.toStdString());
}
BENCHMARK(BM_ClickFarmerInvoicesKeystroke)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_BareFarmerInvoicesKeystroke(benchmark::State& st) {
    const TTypedCase c = Typed(int(st.range(0)));
    TFfakturyRR* w = OpenList(c.sort);
    bench::RunBareTypedKeys(st, w, w->Esz, c.text, [w] { EmptySearch(w); });
    st.SetLabel(c.text.toStdString());
}
BENCHMARK(BM_BareFarmerInvoicesKeystroke)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace trovela
