// The purchase register on a year of a real firm's purchases (200,000 documents with 15 lines each,
// TROVELA_BENCH_SCALE shrinks it), each case beside the bare SQL it needs: the first page of the
// list, the page under the goods and payment filters, the value search, the sums per currency in
// one statement, and the two exports of a month's list (one statement each, no query per row).
// Then the window (TFzak) as the user clicks it, from the event to the painted window: opened
// (again, and for the first time of a run), the cursor moved one row down, a key typed in its
// search box, the year's sums asked for ("Sumuj"); and each export the window offers, from the click to the written file (the list, the
// lines' breakdown, the current purchase's lines at purchase and at sale prices, the sums);
// each beside the statements it ran, bare. Beside them the other register whose table goes to a
// spreadsheet the same way: the sales register of a month of the firm's invoices, from its
// statements to the written file. Under callgrind with --collect-atstart=no only the export
// clicks are counted.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <malloc.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif

#include "bench/FirmData.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/ListWindow.h"
#include "core/forms/SqlRowModel.h"
#include "database/FirmSetup.h"
#include "printing/builders/SalesRegisterPrints.h"
#include "purchases/PurchaseRegister.h"
#include "purchases/TFzak.h"
#include "sales/lists/SalesRegisterQuery.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {
namespace {

constexpr int kLinesPerPurchase = 15;

// Nobody at the screen, but the save dialog of an export answers the proposed file's name in the
// benchmark's own folder, as a user who accepts it.
class TExportingUi : public bench::TNobodyUi {
  public:
    explicit TExportingUi(QString folder) : folder_(std::move(folder)) {}
    QString SaveFileName(const QString&, const QString& proposed, const QString&) override {
        return folder_ + "/" + QFileInfo(proposed).fileName();
    }

  private:
    QString folder_;
};

class RegisterFirm {
  public:
    RegisterFirm() : scale_(bench::BenchScale::FromEnv()) {
        QString error;
        const QString copy = bench::CopyBenchFirmTo(dir_.path());
        ConnectionSettings s;
        s.database = copy;
        if (!dm_.Open(s, &error)) std::abort();
        DM1 = &dm_;
        SetSessionFirmPrefix("firma");
        // The indexes as the schema has them (the data set may have been made before some).
        if (!CreateFirmTables("firma")) std::abort();
        Settings().Clear();
        CurrentUserAlias = "bench";
        CurrentUserLevel = 5;
        SetUiBackend(std::make_unique<TExportingUi>(files_.path()));
        // The lists' exports write the spreadsheet file after the save dialog, as the program's
        // export service installs them.
        ListExporter = [](const TExportTable& table, const QString& file) {
            ExportTableToExcel(table, file);
        };
        session_ = std::make_unique<Tdane>();
        dane = session_.get();
        session_->LoadSettings();
        kontrol_ = std::make_unique<TFkontrol>();
        Fkontrol = kontrol_.get();
        Fill(scale_);
        bench::AtBenchEnd([this] {
            DestroyForms();
            Fkontrol = nullptr;
            kontrol_.reset();
            ListExporter = nullptr;
            dane = nullptr;
            session_.reset();
            dm_.Close();
            if (DM1 == &dm_) DM1 = nullptr;
        });
    }

  private:
    void Fill(const bench::BenchScale& scale) {
        const int docs = scale.documents;
        Transaction tx;
        QSqlQuery z(DM1->Db()), l(DM1->Db());
        z.prepare("INSERT INTO " + Tab("zakupy") +
                  " (ID, Typ, Rej, Nr, Rok, Mc, NrR, Dwy, Dfa, Tpl, Fak, Alias, IDk, Wart, Zap, Wal,"
                  " Kurs, Kosz, NB, KI, Akt, Anul, Wers) VALUES (?, 'ZAK', 'ZAK', ?, '2026', ?, ?, ?,"
                  " ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, 'N', '0', 'T', 'N', 0)");
        l.prepare("INSERT INTO " + Tab("spec") +
                  " (ID, IDf, Kod, Kat, Nazw, il, CN, CB, Cz, Mag, Typ, NVat, JM, KA, Akt, Anul, "
                  "Wers) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, '1', 'ZAK', '23%', 'szt', '3', 'T', "
                  "'N', 0)");
        for (int d = 0; d < docs; ++d) {
            const int month = 1 + (d * 12) / docs;
            const QString mc = QString("%1").arg(month, 2, 10, QChar('0'));
            const QString date = "2026" + mc + QString("%1").arg(1 + d % 28, 2, 10, QChar('0'));
            const QString id = QString("Z.%1").arg(d);
            double total = 0;
            for (int i = 0; i < kLinesPerPurchase; ++i) {
                const int g = (d * 7 + i * 13) % scale.goods;
                const double q = 1 + (d + i) % 9;
                const double price = 1 + ((d * 31 + i) % 5000) / 10.0;
                total += q * price * 1.23;
                const QString code = QString("%1").arg(g + 1, 6, 10, QChar('0'));
                for (const QVariant& v :
                     QVariantList{QString("ZS.%1.%2").arg(d).arg(i), id, code, "K" + code,
                                  QString("Towar %1").arg(g), q, price, price * 1.23, price})
                    l.addBindValue(v);
                if (!l.exec()) std::abort();
            }
            const double wart = RoundTo(2, total);
            const double zap = d % 3 == 0 ? wart : d % 3 == 1 ? 0 : RoundTo(2, wart / 2);
            for (const QVariant& v :
                 QVariantList{id, d + 1, mc, QString("ZAK/%1/2026").arg(d + 1), date, date, date,
                              QString("FV %1").arg(d), QString("KLIENT%1").arg(d % scale.clients),
                              QString("K.%1").arg(d % scale.clients), wart, zap,
                              d % 50 == 0 ? "EUR" : "PLN", d % 7 == 0 ? "Biuro" : ""})
                z.addBindValue(v);
            if (!z.exec()) std::abort();
        }
        tx.Commit();
    }
    bench::BenchScale scale_;
    QTemporaryDir dir_;
    // The exports' folder, named apart from the bench programs' own temporary folders.
    QTemporaryDir files_{QDir::tempPath() + "/trovela-purchase-exports-XXXXXX"};
    TDM1 dm_;
    std::unique_ptr<Tdane> session_;
    std::unique_ptr<TFkontrol> kontrol_;

  public:
    const bench::BenchScale& Scale() const { return scale_; }
    // The folder the exports write their files to (made again when something cleared it during
    // the long set-up).
    QString Files() const {
        QDir().mkpath(files_.path());
        return files_.path();
    }
};

RegisterFirm& Firm() {
    static RegisterFirm firm;
    return firm;
}

TRegisterFilter Year() {
    TRegisterFilter f;
    f.from = "20260101";
    f.to = "20261231";
    f.today = "20260701";
    return f;
}

TRegisterFilter Month() {
    TRegisterFilter f = Year();
    f.to = "20260131";
    return f;
}

// The list's first page as the window loads it: the paged model and its first rows.
void ModelFirstPage(benchmark::State& st, const TRegisterFilter& f) {
    Firm();
    const TSqlText t = BuildPurchaseRegisterSql(f);
    for (auto _ : st) {
        TSqlRowModel model;
        model.SetQuery(t.sql, t.params);
        benchmark::DoNotOptimize(model.rowCount({}));
    }
}

void BareFirstPage(benchmark::State& st, const TRegisterFilter& f, const char* label) {
    Firm();
    const TSqlText t = BuildPurchaseRegisterSql(f);
    bench::RunBareFirstPage(st, t.sql, t.params, 200, label);
}

TRegisterFilter Filtered() {
    TRegisterFilter f = Year();
    f.pay = PayState::Overdue;
    f.goods = "000123";
    return f;
}

TRegisterFilter ValueSearch() {
    TRegisterFilter f = Year();
    f.sort = 5;
    f.valueSearch = "1500";
    return f;
}

void BM_RegisterFirstPage(benchmark::State& st) { ModelFirstPage(st, Year()); }
BENCHMARK(BM_RegisterFirstPage)->Unit(benchmark::kMillisecond);
void BM_BareRegisterFirstPage(benchmark::State& st) { BareFirstPage(st, Year(), "bare"); }
BENCHMARK(BM_BareRegisterFirstPage)->Unit(benchmark::kMillisecond);

void BM_RegisterFilteredPage(benchmark::State& st) { ModelFirstPage(st, Filtered()); }
BENCHMARK(BM_RegisterFilteredPage)->Unit(benchmark::kMillisecond);
void BM_BareRegisterFilteredPage(benchmark::State& st) { BareFirstPage(st, Filtered(), "bare"); }
BENCHMARK(BM_BareRegisterFilteredPage)->Unit(benchmark::kMillisecond);

void BM_RegisterValueSearch(benchmark::State& st) { ModelFirstPage(st, ValueSearch()); }
BENCHMARK(BM_RegisterValueSearch)->Unit(benchmark::kMillisecond);
void BM_BareRegisterValueSearch(benchmark::State& st) { BareFirstPage(st, ValueSearch(), "bare"); }
BENCHMARK(BM_BareRegisterValueSearch)->Unit(benchmark::kMillisecond);

void BM_RegisterSums(benchmark::State& st) {
    Firm();
    for (auto _ : st) {
        QList<TRegisterSum> sums;
        if (!PurchaseRegisterSums(Year(), sums)) st.SkipWithError(qPrintable(LastExecError));
        benchmark::DoNotOptimize(sums.size());
    }
}
BENCHMARK(BM_RegisterSums)->Unit(benchmark::kMillisecond);

void BM_BareRegisterSums(benchmark::State& st) {
    Firm();
    for (auto _ : st) {
        QSqlQuery q(DM1->Db());
        q.exec("SELECT Wal, COUNT(*), SUM(Wart), SUM(Wart - Zap) FROM " + Tab("zakupy") +
               " WHERE Dwy >= '20260101' AND Dwy <= '20261231' AND Anul <> 'T' GROUP BY Wal");
        int n = 0;
        while (q.next()) ++n;
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_BareRegisterSums)->Unit(benchmark::kMillisecond);

void BM_ExportList(benchmark::State& st) {
    Firm();
    for (auto _ : st) {
        TExportTable t;
        if (!ExportPurchaseList(Month(), t)) st.SkipWithError(qPrintable(LastExecError));
        benchmark::DoNotOptimize(t.rows.size());
    }
}
BENCHMARK(BM_ExportList)->Unit(benchmark::kMillisecond);

void BM_BareExportList(benchmark::State& st) {
    Firm();
    for (auto _ : st) {
        QSqlQuery q(DM1->Db());
        q.setForwardOnly(true);
        q.exec("SELECT z.*, k.Bank, (SELECT SUM(s.Cz * s.il) FROM " + Tab("spec") +
               " s WHERE s.IDf = z.ID) FROM " + Tab("zakupy") + " z LEFT JOIN " + Tab("klienci") +
               " k ON k.ID = z.IDk WHERE z.Dwy >= '20260101' AND z.Dwy <= '20260131'");
        int n = 0;
        while (q.next()) ++n;
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_BareExportList)->Unit(benchmark::kMillisecond);

void BM_ExportLineSpecification(benchmark::State& st) {
    Firm();
    for (auto _ : st) {
        TExportTable t;
        if (!ExportLineSpecification(Month(), {}, t)) st.SkipWithError(qPrintable(LastExecError));
        benchmark::DoNotOptimize(t.rows.size());
    }
}
BENCHMARK(BM_ExportLineSpecification)->Unit(benchmark::kMillisecond);

void BM_BareExportLineSpecification(benchmark::State& st) {
    Firm();
    for (auto _ : st) {
        QSqlQuery q(DM1->Db());
        q.setForwardOnly(true);
        q.exec("SELECT z.ID, z.Fak, s.Kod, s.il, s.CN, s.CB FROM " + Tab("zakupy") +
               " z LEFT JOIN " + Tab("spec") +
               " s ON s.IDf = z.ID WHERE z.Dwy >= '20260101' AND z.Dwy <= '20260131' ORDER BY "
               "z.Dwy DESC, z.ID, s.ID");
        int n = 0;
        while (q.next()) ++n;
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_BareExportLineSpecification)->Unit(benchmark::kMillisecond);

// ---- the window as the user clicks it ----------------------------------------------------------

// The register's window set to the year of the data set (the period a user picks for it), its
// documents newest first as the window opens.
std::unique_ptr<TFzak> YearWindow() {
    auto w = std::make_unique<TFzak>();
    w->DTod->setDate(QDate(2026, 1, 1));
    w->DTdo->setDate(QDate(2026, 12, 31));
    return w;
}

// Opening the register again (the window made once for the run): shown, the year's first page,
// the current document's lines and payments below it, the paint, the caption's count.
void BM_ClickPurchaseRegisterOpen(benchmark::State& st) {
    Firm();
    bench::RunWindowOpens(st, YearWindow().get());
}
BENCHMARK(BM_ClickPurchaseRegisterOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BarePurchaseRegisterOpen(benchmark::State& st) {
    Firm();
    bench::RunBareWindowOpens(st, YearWindow().get());
}
BENCHMARK(BM_BarePurchaseRegisterOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first opening of a run: the window made as well (its registers' and dictionaries' lists
// filled).
void BM_ClickPurchaseRegisterFirstOpen(benchmark::State& st) {
    Firm();
    bench::RunFirstOpens(st, [] { return std::unique_ptr<QWidget>(YearWindow()); });
}
BENCHMARK(BM_ClickPurchaseRegisterFirstOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BarePurchaseRegisterFirstOpen(benchmark::State& st) {
    Firm();
    bench::RunBareFirstOpens(st, [] { return std::unique_ptr<QWidget>(YearWindow()); });
}
BENCHMARK(BM_BarePurchaseRegisterFirstOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

// The window of the cursor cases, open on the year with the focus in the grid.
TFzak* OpenRegister() {
    Firm();
    static TFzak* w = [] {
        TFzak* z = YearWindow().release();
        bench::AtBenchEnd([z] { delete z; });
        return z;
    }();
    if (!w->isVisible()) {
        w->show();
        bench::ProcessAndPaint(w);
    }
    w->DBG->setFocus();
    return w;
}

// The cursor one row down (and back up at the end of the page): the document's lines and
// payments read below it, the paint.
void BM_ClickPurchaseRegisterCursorDown(benchmark::State& st) {
    TFzak* w = OpenRegister();
    bench::RunCursorMoves(st, w, w->DBG);
}
BENCHMARK(BM_ClickPurchaseRegisterCursorDown)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BarePurchaseRegisterCursorDown(benchmark::State& st) {
    TFzak* w = OpenRegister();
    bench::RunBareCursorMoves(st, w, w->DBG);
}
BENCHMARK(BM_BarePurchaseRegisterCursorDown)->Unit(benchmark::kMillisecond)->UseRealTime();

// A supplier's alias typed in the search box of the list sorted by supplier, key by key: the
// list narrowed to the suppliers whose alias begins with the text (the search's pause left out,
// as the timer's end runs it), the paint. The register of a firm with 20,000 suppliers.
QString TypedSupplier() {
    return "KLIENT" + QString::number(qint64(4711) * Firm().Scale().clients / 20000);
}

TFzak* RegisterBySupplier() {
    TFzak* w = OpenRegister();
    if (w->CBidx->currentIndex() != 4) {
        w->CBidx->setCurrentIndex(4);
        w->Refresh();
        bench::ProcessAndPaint(w);
    }
    return w;
}

void TypeSearchKey(TFzak* w, const QString& key) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, key);
    QApplication::sendEvent(w->Esz, &press);
    w->ApplySearch();
}

void ClearSearch(TFzak* w) {
    w->Esz->clear();
    w->ApplySearch();
    bench::ProcessAndPaint(w);
}

void BM_ClickPurchaseRegisterKeystroke(benchmark::State& st) {
    TFzak* w = RegisterBySupplier();
    const QString typed = TypedSupplier();
    ClearSearch(w);
    int at = 0;
    for (auto _ : st) {
        if (at == typed.size()) {
            w->Esz->clear();
            at = 0;
        }
        TypeSearchKey(w, typed.mid(at++, 1));
        bench::ProcessAndPaint(w);
        benchmark::DoNotOptimize(w->CurrentRow());
    }
    st.SetLabel(w->windowTitle().toStdString());
    ClearSearch(w);
}
BENCHMARK(BM_ClickPurchaseRegisterKeystroke)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BarePurchaseRegisterKeystroke(benchmark::State& st) {
    TFzak* w = RegisterBySupplier();
    const QString typed = TypedSupplier();
    ClearSearch(w);
    QList<std::function<void()>> keys;
    for (int at = 0; at < typed.size(); ++at)
        keys << [w, key = typed.mid(at, 1)] { TypeSearchKey(w, key); };
    const auto recorded = bench::StatementsOfClicks(w, keys);
    ClearSearch(w);
    bench::RunBareClicks(st, recorded);
}
BENCHMARK(BM_BarePurchaseRegisterKeystroke)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- the window's exports, from the click to the written file -----------------------------------

// The register's window set to the first month of the data set (a year's lines are more than a
// sheet holds), shown once with the cursor on its first purchase.
TFzak* MonthRegister() {
    Firm();
    static TFzak* w = [] {
        auto* z = new TFzak;
        z->DTod->setDate(QDate(2026, 1, 1));
        z->DTdo->setDate(QDate(2026, 1, 31));
        z->show();
        bench::ProcessAndPaint(z);
        z->DBG->setFocus();
        bench::AtBenchEnd([z] { delete z; });
        return z;
    }();
    return w;
}

struct TExportCase {
    const char* label;
    const char* file;  // as the save dialog proposes it, an .xlsx
    std::function<void(TFzak*)> click;
};

void ClickButton(TFzak* w, const char* name) {
    if (auto* b = w->findChild<QPushButton*>(name)) b->click();
}

// "Sumuj": the sums per currency of the year the window lists, written into the sums' page and
// shown, the paint.
void BM_ClickPurchaseRegisterSum(benchmark::State& st) {
    TFzak* w = OpenRegister();
    for (auto _ : st) {
        ClickButton(w, "Bsum");
        bench::ProcessAndPaint(w);
    }
}
BENCHMARK(BM_ClickPurchaseRegisterSum)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BarePurchaseRegisterSum(benchmark::State& st) {
    TFzak* w = OpenRegister();
    bench::RunBareClicks(st, bench::StatementsOfClicks(w, {[w] { ClickButton(w, "Bsum"); }}));
}
BENCHMARK(BM_BarePurchaseRegisterSum)->Unit(benchmark::kMillisecond)->UseRealTime();

const TExportCase kExports[] = {
    {"Zakupy: the month's list", "Zakupy.xlsx", [](TFzak* w) { w->Aoper->Click("EXP"); }},
    {"SpecyfikacjePZ: the month's lines", "SpecyfikacjePZ.xlsx",
     [](TFzak* w) { w->Aoper->Click("EXPPZ"); }},
    {"PZ: the purchase's lines at purchase prices", "PZ.xlsx",
     [](TFzak* w) { ClickButton(w, "BexPZ"); }},
    {"PZ: the purchase's lines at sale prices", "PZ.xlsx",
     [](TFzak* w) { ClickButton(w, "BexPZsp"); }},
    {"Sumazakupow: the month's sums", "Sumazakupow.xlsx",
     [](TFzak* w) { ClickButton(w, "ExpSum"); }},
};

// The process's resident memory now and its peak since the peak was last reset, in megabytes.
double StatusMb(const char* field) {
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(std::strlen(field))).trimmed().split(' ').value(0).toDouble() / 1024;
    return -1;
}

// The peak resident memory made the current resident memory (Linux's clear_refs).
void ResetPeakMemory() {
    QFile f("/proc/self/clear_refs");
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}

void BM_ClickPurchaseRegisterExport(benchmark::State& st) {
    TFzak* w = MonthRegister();
    const TExportCase& c = kExports[st.range(0)];
    const QString path = Firm().Files() + "/" + c.file;
    bench::TStatementCount count;
    for (auto _ : st) {
        QFile::remove(path);
        CALLGRIND_TOGGLE_COLLECT;  // under callgrind --collect-atstart=no: the click alone
        c.click(w);
        CALLGRIND_TOGGLE_COLLECT;
        if (!QFileInfo::exists(path)) {
            const auto* ui = dynamic_cast<const bench::TNobodyUi*>(&Ui());
            const QString why = ui ? ui->lastNotice : QString();
            st.SkipWithError(("the export wrote no file: " + why).toUtf8().constData());
            break;
        }
    }
    count.Report(st);
    st.SetLabel(QString("%1, %2 kB").arg(c.label).arg(QFileInfo(path).size() / 1024).toStdString());
}
BENCHMARK(BM_ClickPurchaseRegisterExport)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime();

// The most memory an export's click adds to what the process held before it, in megabytes
// (click_peak_mb): before each click the heap's free pages are handed back and the peak is reset,
// outside the timer; the peak is read after it.
void BM_PeakMemoryPurchaseRegisterExport(benchmark::State& st) {
    TFzak* w = MonthRegister();
    const TExportCase& c = kExports[st.range(0)];
    double peak = 0;
    for (auto _ : st) {
        st.PauseTiming();
        malloc_trim(0);
        ResetPeakMemory();
        const double before = StatusMb("VmRSS:");
        st.ResumeTiming();
        c.click(w);
        st.PauseTiming();
        peak = std::max(peak, StatusMb("VmHWM:") - before);
        st.ResumeTiming();
    }
    st.counters["click_peak_mb"] = peak;
    st.SetLabel(c.label);
}
BENCHMARK(BM_PeakMemoryPurchaseRegisterExport)
    ->DenseRange(0, 4)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_BarePurchaseRegisterExport(benchmark::State& st) {
    TFzak* w = MonthRegister();
    const TExportCase& c = kExports[st.range(0)];
    const auto recorded = bench::StatementsOfClicks(w, {[w, &c] { c.click(w); }});
    bench::RunBareClicks(st, recorded);
    st.SetLabel(c.label);
}
BENCHMARK(BM_BarePurchaseRegisterExport)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- the sales register's export --------------------------------------------------------------

// A month of the firm's invoices in register FV, as the sales register lists them.
TSalesRegisterPrint SalesMonth() {
    TSalesFilter f;
    f.rej = "FV";
    f.from = "20260301";
    f.to = "20260331";
    f.today = "20260701";
    const TSalesQuery q = BuildSalesRegisterSql(f);
    TSalesRegisterPrint in;
    in.sql = q.sql;
    in.params = q.params;
    return in;
}

void BM_SalesRegisterExport(benchmark::State& st) {
    Firm();
    const TSalesRegisterPrint in = SalesMonth();
    const QString path = Firm().Files() + "/Rejestr sprzedaży.xlsx";
    bench::TStatementCount count;
    for (auto _ : st) {
        QString error;
        if (!WriteSalesRegisterSpreadsheet(in, path, &error)) {
            st.SkipWithError(qPrintable(error));
            break;
        }
    }
    count.Report(st);
    st.SetLabel(QString("%1 kB").arg(QFileInfo(path).size() / 1024).toStdString());
}
BENCHMARK(BM_SalesRegisterExport)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareSalesRegisterExport(benchmark::State& st) {
    TFzak* w = MonthRegister();
    const TSalesRegisterPrint in = SalesMonth();
    const QString path = Firm().Files() + "/Rejestr sprzedaży.xlsx";
    const auto recorded = bench::StatementsOfClicks(
        w, {[&] { WriteSalesRegisterSpreadsheet(in, path, nullptr); }});
    bench::RunBareClicks(st, recorded);
}
BENCHMARK(BM_BareSalesRegisterExport)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace trovela
