// The receivables' lists as the user clicks them, on a real firm's data set (TROVELA_BENCH_SCALE
// shrinks it) with a year of each kind added to the benchmark's own copy: the settlements with
// customers over the year's 200,000 sales documents and with suppliers over 20,000 purchases from
// 2,000 of the clients, the compensations (5,000, each settling three documents, among the
// payments of the paid invoices), the payment demands (5,000) and the interest notes (3,000), each
// letter of three invoices. Each click is timed from the event to the painted window: the opening
// (and the run's first, the window made too), the cursor one row down, a change of the order and
// a search typed key by key, and the settlements' "Odśwież" and the switch between their two
// windows; each beside the statements it ran, bare.
#include <benchmark/benchmark.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

#include "bench/FirmData.h"
#include "bench/ListClicks.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/forms/SqlRowModel.h"
#include "database/FirmSetup.h"
#include "receivables/CompensationScreens.h"
#include "receivables/LetterScreens.h"
#include "receivables/SettlementScreens.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {
namespace {

using bench::ExecOrAbort;

// The firm's copy with: a payment of every paid sales document (the bank's, on its issue date);
// every tenth client a supplier too, its purchases those of a tenth of the sales documents, half
// of them paid; the compensations of the year, each of a client's two sales documents and one
// purchase, with its three allocations; the year's demands and notes, each of three of the
// client's invoices, dated over the year up to today.
class ReceivablesFirm : public bench::TListBenchFirm {
  public:
    ReceivablesFirm() : scale_(bench::BenchScale::FromEnv()) {
        // The letters' indexes as the schema has them (the data set may have been made before).
        if (!CreateFirmTables("firma")) std::abort();
        const QString f = Tab("faktury"), k = Tab("klienci"), z = Tab("zakupy"), p = Tab("platn"),
                      py = Tab("platny"), w = Tab("wind");
        const QString n = "CAST(substr(ID, 3) AS INTEGER)";
        Transaction tx;
        ExecOrAbort("INSERT INTO " + p +
             " (ID, KB, Ki, Rej, Rok, Mc, Nr, NrR, Alias, IDk, RFp, IDd, RejD, Wart, Data, Tytul, "
             "UZ, Akt, Anul, Wers) SELECT 'PB' || ID, 'B', 'p', 'WB', Rok, Mc, Nr, 'WB/' || Nr || "
             "'/' || Mc, Alias, IDk, 'S', ID, NrR, Zap, DWy, 'Zapłata za ' || NrR, 'bench', 'T', "
             "'N', 0 FROM " + f + " WHERE Zap > 0");
        ExecOrAbort("UPDATE " + k + " SET Rodz = 'd' WHERE CAST(substr(ID, 3) AS INTEGER) % 10 = 0");
        ExecOrAbort("INSERT INTO " + z +
             " (ID, Typ, Rej, Nr, Rok, Mc, NrR, Fak, Dwy, Dfa, Tpl, Wart, Zap, Wal, Alias, IDk, "
             "UZ, Akt, Anul, Wers) SELECT 'Z' || f.ID, 'VAT', 'FZ', f.Nr, f.Rok, f.Mc, 'FZ/' || "
             "f.Nr || '/' || f.Mc, 'F/' || f.Nr || '/' || f.Mc, f.DWy, f.DWy, f.Tpl, f.Wart, "
             "CASE WHEN f.Nr % 2 = 0 THEN f.Wart ELSE 0 END, 'PLN', k.Alias, k.ID, 'bench', 'T', "
             "'N', 0 FROM " + f + " f JOIN " + k + " k ON k.ID = 'K.' || ((CAST(substr(f.ID, 3) "
             "AS INTEGER) / 10 * 10) % " + QString::number(scale_.clients) + ") WHERE CAST(substr(f.ID,"
             " 3) AS INTEGER) % 10 = 7");
        compensations = std::max(50, scale_.documents / 40);
        demands = std::max(50, scale_.documents / 40);
        notes = std::max(30, scale_.documents * 3 / 200);
        const QDate today = QDate::currentDate();
        const QDate yearStart(today.year(), 1, 1);
        const int days = std::max<qint64>(1, yearStart.daysTo(today) + 1);
        QSqlQuery comp(DM1->Db()), alloc(DM1->Db()), letter(DM1->Db()), line(DM1->Db());
        comp.prepare("INSERT INTO " + p +
                     " (ID, KB, Ki, Rej, Rok, Mc, Nr, NrR, RapK, Alias, IDk, Nazw, RFp, Wart, "
                     "Data, Tytul, Opis, UZ, Akt, Anul, Wers) VALUES (?, 'M', 'x', 'KOMP', ?, ?, "
                     "?, ?, 'KOMP/1', ?, ?, ?, 'M', ?, ?, 'Kompensata należności i zobowiązań', "
                     "'Kompensata wzajemnych rozrachunków', 'bench', 'T', 'N', 0)");
        alloc.prepare("INSERT INTO " + py +
                      " (ID, IDd, IDp, NrR, Data, Wart, Wal, RFp, RejD, Fak, UZ, Akt, Anul, Wers)"
                      " VALUES (?, ?, ?, ?, ?, ?, 'PLN', ?, ?, ?, 'bench', 'T', 'N', 0)");
        letter.prepare("INSERT INTO " + w +
                       " (ID, DoID, Ro, NrR, Rej, Rok, Nr, Data, IDk, Alias, Nazw, Mias, Ulic, "
                       "KodP, Wart, Zap, Ods, Wal, UZ, Akt, Anul, Wers) VALUES (?, 'x', ?, ?, ?, "
                       "?, ?, ?, ?, ?, ?, 'Warszawa', 'Długa 1', '00-001', ?, 0, ?, 'PLN', "
                       "'bench', 'T', 'N', 0)");
        line.prepare("INSERT INTO " + w +
                     " (ID, DoID, Ro, IDf, Fak, DFak, Tpl, Data, IDk, Alias, Wart, Zap, Ods, Dni, "
                     "Wal, UZ, Akt, Anul, Wers) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, "
                     "'PLN', 'bench', 'T', 'N', 0)");
        const QString year = QString::number(today.year());
        for (int c = 0; c < compensations; ++c) {
            const int client = (c * 7919) % scale_.clients;
            const QString id = QString("KM.%1").arg(c), nrR = QString("KOMP/%1/%2").arg(c + 1).arg(year);
            const QString date = yearStart.addDays(c * days / compensations).toString("yyyyMMdd");
            const QString alias = QString("KLIENT%1").arg(client);
            bench::ExecPreparedOrAbort(comp, {id, year, date.mid(4, 2), c + 1, nrR, alias,
                                              QString("K.%1").arg(client),
                                              QString("Firma Handlowa %1 Sp. z o.o.").arg(client),
                                              300 + c % 700, date});
            for (int a = 0; a < 3; ++a)
                bench::ExecPreparedOrAbort(
                    alloc, {QString("KMA.%1.%2").arg(c).arg(a), QString("F.%1").arg(c * 3 + a), id,
                            nrR, date, 100 + (c + a) % 300, a == 2 ? "Z" : "S",
                            QString("FV/%1/%2").arg(c * 3 + a + 1).arg(year),
                            QString("F/%1/%2").arg(c + a + 1).arg(year)});
        }
        // Demands ("1", "2", "3" their grade) and notes ("n"), numbered in their registers.
        for (int l = 0; l < demands + notes; ++l) {
            const bool note = l >= demands;
            const int nr = note ? l - demands + 1 : l + 1;
            const int count = note ? notes : demands;
            const QString ro = note ? "n" : QString::number(1 + l % 3);
            const int client = (l * 4027) % scale_.clients;
            const QString alias = QString("KLIENT%1").arg(client), idk = QString("K.%1").arg(client);
            const QDate day = yearStart.addDays((nr - 1) * days / count);
            const QString date = day.toString("yyyyMMdd");
            const QString id = QString("WZ.%1").arg(l);
            double value = 0, interest = 0;
            for (int i = 0; i < 3; ++i) {
                const double v = 200 + (l * 7 + i * 13) % 900, o = v * 0.02;
                value += v;
                interest += o;
                const QDate issued = day.addDays(-60 - i * 10);
                bench::ExecPreparedOrAbort(
                    line, {QString("WZL.%1.%2").arg(l).arg(i), id, ro,
                           QString("F.%1").arg((l * 3 + i) % scale_.documents),
                           QString("FV/%1/%2").arg(l * 3 + i + 1).arg(year),
                           issued.toString("yyyyMMdd"), issued.addDays(14).toString("yyyyMMdd"),
                           date, idk, alias, v, o, 46 - i * 10});
            }
            const QString rej = note ? "NO" : "WZ";
            bench::ExecPreparedOrAbort(
                letter, {id, ro, QString("%1/%2/%3").arg(rej).arg(nr).arg(year), rej, year, nr,
                         date, idk, alias, QString("Firma Handlowa %1 Sp. z o.o.").arg(client),
                         value, interest});
        }
        if (!tx.Commit()) std::abort();
        StartSession();
    }
    int compensations = 0, demands = 0, notes = 0;

  private:
    bench::BenchScale scale_;
};

ReceivablesFirm& Firm() { return bench::FirmOnce<ReceivablesFirm>(); }

// The settlements search when the pause after the key ends: the pause is left out.
void NoPause(TSettlementScreen* w) { w->SearchDelayMs = 0; }
void NoPause(TLetterList*) {}
void NoPause(TFRapM*) {}

template <class Window>
Window* Shown() {
    Firm();
    Window* w = bench::KeptListWindow<Window>();
    NoPause(w);
    return w;
}

// The clicks of each list, and the search typed key by key in its order (that of the row three
// quarters down the list): the settlements and the interest notes by the client, the demands by
// their number (their "Klienta" order).
TROVELA_LIST_WINDOW_CLICKS(SettlementList, TFRoz, 150)
TROVELA_LIST_WINDOW_ORDERS(SettlementList, TFRoz)
TROVELA_LIST_WINDOW_SEARCH(SettlementList, TFRoz, 0, "Alias")
TROVELA_LIST_WINDOW_CLICKS(SupplierSettlementList, TFRozD, 150)
TROVELA_LIST_WINDOW_ORDERS(SupplierSettlementList, TFRozD)
TROVELA_LIST_WINDOW_SEARCH(SupplierSettlementList, TFRozD, 0, "Alias")
// The settlements opened again after another station recorded payments of 20 clients' invoices
// in one statement (its write and commit are part of the pass, on both sides): the opening counts
// those clients again. The statement pays or unpays the invoices in turn, so that every pass
// changes them.
constexpr int kPaidClients = 20;

std::function<void()> PaymentsThenOpen(TFRoz* w) {
    QStringList marks;
    QVariantList ids;
    for (int c = 0; c < kPaidClients; ++c) {
        marks << "?";
        ids << QString("F.%1").arg(c * 97);
    }
    const QString pay = "UPDATE " + Tab("faktury") +
                        " SET Zap = ROUND(Wart, 2) - COALESCE(Zap, 0) WHERE ID IN (" +
                        marks.join(", ") + ")";
    return [w, pay, ids] {
        ExecOrAbort(pay, ids);
        w->show();
        bench::ProcessAndPaint(w);
        w->hide();
    };
}

void BM_ClickSettlementListOpenAfterPayments(benchmark::State& st) {
    TFRoz* w = Shown<TFRoz>();
    w->hide();
    const std::function<void()> click = PaymentsThenOpen(w);
    click();
    for (auto _ : st) click();
    st.SetLabel(w->windowTitle().toStdString());
}
BENCHMARK(BM_ClickSettlementListOpenAfterPayments)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareSettlementListOpenAfterPayments(benchmark::State& st) {
    TFRoz* w = Shown<TFRoz>();
    w->hide();
    bench::RunBareClicks(st, bench::StatementsOfClicks(w, {PaymentsThenOpen(w)}));
}
BENCHMARK(BM_BareSettlementListOpenAfterPayments)->Unit(benchmark::kMillisecond)->UseRealTime();

// "Odśwież" answered Yes: the balances counted again with the interest due cleared, the state
// kept, the list read again and painted.
void BM_ClickSettlementRefresh(benchmark::State& st) {
    TFRoz* w = Shown<TFRoz>();
    w->RefreshBalancesNow();
    bench::ProcessAndPaint(w);
    for (auto _ : st) {
        w->RefreshBalancesNow();
        bench::ProcessAndPaint(w);
    }
}
BENCHMARK(BM_ClickSettlementRefresh)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareSettlementRefresh(benchmark::State& st) {
    TFRoz* w = Shown<TFRoz>();
    w->RefreshBalancesNow();
    bench::ProcessAndPaint(w);
    bench::RunBareClicks(st, bench::StatementsOfClicks(w, {[w] { w->RefreshBalancesNow(); }}));
}
BENCHMARK(BM_BareSettlementRefresh)->Unit(benchmark::kMillisecond)->UseRealTime();

// The switch between the settlements' sides: the suppliers' window opened after the customers'
// and back, each opening counting its side after the other side's count.
std::function<void()> SwitchSides(TFRoz* customers, TFRozD* suppliers) {
    auto toSuppliers = std::make_shared<bool>(true);
    return [customers, suppliers, toSuppliers] {
        TSettlementScreen* from = *toSuppliers ? static_cast<TSettlementScreen*>(customers) : suppliers;
        TSettlementScreen* to = *toSuppliers ? static_cast<TSettlementScreen*>(suppliers) : customers;
        from->hide();
        to->show();
        bench::ProcessAndPaint(to);
        *toSuppliers = !*toSuppliers;
    };
}

std::function<void()> SwitchingSides() {
    TFRoz* customers = Shown<TFRoz>();
    TFRozD* suppliers = Shown<TFRozD>();
    suppliers->hide();
    customers->show();
    bench::ProcessAndPaint(customers);
    const std::function<void()> click = SwitchSides(customers, suppliers);
    click();
    click();
    return click;
}

void BM_ClickSettlementSideSwitch(benchmark::State& st) {
    const std::function<void()> click = SwitchingSides();
    for (auto _ : st) click();
}
BENCHMARK(BM_ClickSettlementSideSwitch)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareSettlementSideSwitch(benchmark::State& st) {
    const std::function<void()> click = SwitchingSides();
    bench::RunBareClicks(st, bench::StatementsOfClicks(Shown<TFRoz>(), {click, click}));
}
BENCHMARK(BM_BareSettlementSideSwitch)->Unit(benchmark::kMillisecond)->UseRealTime();

TROVELA_LIST_WINDOW_CLICKS(CompensationList, TFRapM, 150)
TROVELA_LIST_WINDOW_CLICKS(DemandList, TFwezw, 150)
TROVELA_LIST_WINDOW_ORDERS(DemandList, TFwezw)
TROVELA_LIST_WINDOW_SEARCH(DemandList, TFwezw, 1, "NrR")
TROVELA_LIST_WINDOW_CLICKS(NoteList, TFno, 150)
TROVELA_LIST_WINDOW_ORDERS(NoteList, TFno)
TROVELA_LIST_WINDOW_SEARCH(NoteList, TFno, 2, "Alias")

}  // namespace
}  // namespace trovela
