// The pro-forma, reservation and export invoice lists and the recurring invoice definitions as the
// user clicks them, on a real firm's data set (TROVELA_BENCH_SCALE shrinks it) with a year of each
// kind added to the benchmark's own copy: 20,000 pro-formas (a tenth of the year's sales, a third
// of them realised), 5,000 reservations and 5,000 export invoices, each with its document's lines,
// and 2,000 recurring definitions of three lines each whose invoices are a tenth of the year's
// sales. Each click is timed from the event to the painted window: the opening (and the run's
// first, the window made too), the cursor one row down, a change of the order, a search typed key
// by key, and the definitions' detail tab; each beside the statements it ran, bare.
#include <benchmark/benchmark.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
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
#include "shell/FormFactory.h"
#include "shell/Tdane.h"
#include "sales/recurring/TFCyklF.h"
#include "sales/recurring/TFfakturyBu.h"
#include "sales/recurring/TFfakturyEx.h"
#include "sales/recurring/TFfakturyPro.h"

namespace trovela {
namespace {

// The documents of the lists made from the firm's sales documents, set-based: the n-th document
// (its number in its ID) gives a pro-forma when n % 10 is 0, a reservation when n % 40 is 1 and
// an export invoice when n % 40 is 2, each a copy of its header under an ID of its own with the
// copies of its lines; a definition takes the invoices with n % 10 = 3 as issued from it.
class DocListsFirm : public bench::TListBenchFirm {
  public:
    DocListsFirm() : scale_(bench::BenchScale::FromEnv()) {
        // The definitions' indexes as the schema has them (the data set may have been made before).
        if (!CreateFirmTables("firma")) std::abort();
        const QString f = Tab("faktury"), sp = Tab("spec"), dk = Tab("dok"), cy = Tab("fakturycyk");
        const QString n = "CAST(substr(ID, 3) AS INTEGER)", ln = "CAST(substr(IDf, 3) AS INTEGER)";
        const QString header =
            "Rok, Mc, DWy, DSp, Tpl, Wart, Zap, Alias, IDk, Akt, Anul, Wers, UZ";
        Transaction tx;
        const auto exec = [](const QString& sql, const QVariantList& params = {}) {
            bench::ExecOrAbort(sql, params);
        };
        // Pro-formas: every third realised into the invoice it was made from.
        exec("INSERT INTO " + f + " (ID, Typ, Rej, NrR, Nr, RejPRO, Wal, WWart, " + header +
             ") SELECT 'P' || ID, 'PRO', 'PRO', 'PRO/' || Nr || '/' || Rok || '/' || Mc, Nr, "
             "CASE WHEN (" + n + " / 10) % 3 = 0 THEN NrR ELSE '' END, 'PLN', 0, " + header +
             " FROM " + f + " WHERE Typ = 'VAT' AND " + n + " % 10 = 0");
        exec("INSERT INTO " + f + " (ID, Typ, Rej, NrR, Nr, Wal, Kurs, WWart, " + header +
             ") SELECT 'E' || ID, 'EXP', 'EX', 'EX/' || Nr || '/' || Rok || '/' || Mc, Nr, 'EUR', "
             "4.3215, Wart, " + header + " FROM " + f + " WHERE Typ = 'VAT' AND " + n +
             " % 40 = 2");
        exec("INSERT INTO " + dk +
             " (ID, Typ, Rej, Nr, Rok, Mc, NrR, Dwy, Alias, IDk, Wart, WSK, Notk, Akt, Anul, Wers)"
             " SELECT 'B' || ID, 'BUF', 'BUF', Nr, Rok, Mc, 'BUF/' || Nr || '/' || Rok || '/' || "
             "Mc, DWy, Alias, IDk, Wart, CASE WHEN Nr % 3 = 0 THEN 'TNNNNNNN' ELSE 'NNNNNNNN' END,"
             " 'Rezerwacja towaru dla klienta', 'T', 'N', 0 FROM " + f + " WHERE Typ = 'VAT' AND " +
             n + " % 40 = 1");
        for (const auto& [prefix, kind, cond] :
             {std::tuple{"P", "PRO", " % 10 = 0"}, std::tuple{"E", "EXP", " % 40 = 2"},
              std::tuple{"B", "BUF", " % 40 = 1"}})
            exec("INSERT INTO " + sp +
                 " (ID, IDf, Kod, Nazw, il, CN, CB, Mag, Typ, NVat, JM, Akt, Anul, Wers, UZ, VAT)"
                 " SELECT ? || ID, ? || IDf, Kod, Nazw, il, CN, CB, Mag, ?, NVat, JM, Akt, Anul,"
                 " Wers, UZ, VAT FROM " + sp + " WHERE IDf LIKE 'F.%' AND " + ln + cond,
                 {QString(prefix), QString(prefix), QString(kind)});
        // The definitions: one client each, monthly, due over the coming weeks; three lines.
        definitions = std::max(20, 2000 * scale_.clients / 20000);
        QSqlQuery def(DM1->Db()), line(DM1->Db());
        def.prepare("INSERT INTO " + cy +
                    " (ID, IDk, Nr, Alias, Inf, N0, Typ, Rej, NB, Dnext, Dpl, Drozl, Defni, Fp, "
                    "Dni, Wart, Rab, Akt, Anul, Wers) VALUES (?, '', 0, ?, ?, 0, 'VAT', 'FC', "
                    "'N', ?, ?, ?, ?, 'przelew', 14, ?, 0, 'T', 'N', 0)");
        line.prepare("INSERT INTO " + cy +
                     " (ID, IDk, Nr, Nazw, Inf, N0, N1, N2, BankN, Akt, Anul, Wers) VALUES (?, ?, "
                     "1, ?, ?, ?, ?, ?, '23%', 'T', 'N', 0)");
        const QDate today = QDate::currentDate();
        for (int d = 0; d < definitions; ++d) {
            const QString id = QString("FC.%1").arg(d);
            const QString alias = QString("KLIENT%1").arg((d * 7) % scale_.clients);
            double value = 0;
            for (int l = 0; l < 3; ++l) {
                const double net = 50 + (d * 13 + l * 7) % 400;
                value += net * 1.23;
                bench::ExecPreparedOrAbort(
                    line, {QString("FCL.%1.%2").arg(d).arg(l), id, QString("USL%1").arg(l),
                           "Abonament $MC$ / $ROK$ część " + QString::number(l + 1), 1 + l, net,
                           net * 1.23});
            }
            const QDate next = today.addDays(d % 60 - 10);
            bench::ExecPreparedOrAbort(
                def, {id, alias, alias, next.toString("yyyyMMdd"),
                      next.addMonths(-1).toString("yyyyMMdd"),
                      d % 10 == 0 ? next.addDays(-1).toString("yyyyMMdd") : QString(),
                      1 + d % 4, value});
        }
        exec("UPDATE " + f + " SET Defn = 'FC.' || ((" + n + " / 10) % ?) WHERE Typ = 'VAT' AND " +
                 n + " % 10 = 3",
             {definitions});
        if (!tx.Commit()) std::abort();
        StartSession();
    }
    int Proformas() const { return scale_.documents / 10; }
    int definitions = 0;

  private:
    bench::BenchScale scale_;
};

DocListsFirm& Firm() { return bench::FirmOnce<DocListsFirm>(); }

template <class Window>
Window* Shown() {
    Firm();
    return bench::KeptListWindow<Window>();
}

// The clicks of each list; the search of the pro-forma and export lists typed in the client order
// (the client of the document three quarters down the list).
TROVELA_LIST_WINDOW_CLICKS(ProformaList, TFfakturyPro, 150)
TROVELA_LIST_WINDOW_ORDERS(ProformaList, TFfakturyPro)
TROVELA_LIST_WINDOW_SEARCH(ProformaList, TFfakturyPro, 2, "Alias")
TROVELA_LIST_WINDOW_CLICKS(RecurringList, TFCyklF, 150)
TROVELA_LIST_WINDOW_ORDERS(RecurringList, TFCyklF)
TROVELA_LIST_WINDOW_CLICKS(ReservationList, TFfakturyBu, 150)
TROVELA_LIST_WINDOW_ORDERS(ReservationList, TFfakturyBu)
TROVELA_LIST_WINDOW_CLICKS(ExportList, TFfakturyEx, 150)
TROVELA_LIST_WINDOW_ORDERS(ExportList, TFfakturyEx)
TROVELA_LIST_WINDOW_SEARCH(ExportList, TFfakturyEx, 2, "Alias")

// The definitions' detail tab switched between their lines and the invoices issued from them
// (of the two months before and the month after today): the page's rows read, the paint.
TROVELA_LIST_WINDOW_TABS(RecurringList, TFCyklF, PageC)

// The cursor one row down on the issued invoices' tab: the invoices of each definition read.
void BM_ClickRecurringListIssuedCursorDown(benchmark::State& st) {
    TFCyklF* w = Shown<TFCyklF>();
    w->PageC->setCurrentIndex(1);
    bench::RunCursorMoves(st, w, w->DBG);
    w->PageC->setCurrentIndex(0);
}
BENCHMARK(BM_ClickRecurringListIssuedCursorDown)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareRecurringListIssuedCursorDown(benchmark::State& st) {
    TFCyklF* w = Shown<TFCyklF>();
    w->PageC->setCurrentIndex(1);
    bench::RunBareCursorMoves(st, w, w->DBG);
    w->PageC->setCurrentIndex(0);
}
BENCHMARK(BM_BareRecurringListIssuedCursorDown)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace trovela
