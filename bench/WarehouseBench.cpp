// The warehouse documents on a real firm: the PW, RW, MM and kit assembly lists over 160,000
// `dok` rows (a month's first page and its count), the goods picker of the editors per keystroke
// over 150,000 goods cards (50,000 goods in 3 warehouses), and the deletion of a 1,000-line
// document with the undo of every line's stock; each beside the bare SQL it needs. Then the list
// of goods issues (TFdWZ) over a year of 50,000 WZ documents with 8 lines each, as the user clicks
// it, from the event to the painted window: opened (again, and for the first time of a run), the
// cursor moved one row down, a key typed in its search box; the PW, RW, MM and KPL lists opened
// and their cursor moved the same way; and the goods issue editor opened for a new issue; each
// beside the statements it ran, bare; the MM list opened in the register's and the operator's
// orders. A goods issue of 20 lines in its window: a line added (its code typed in the goods
// search, Enter, the line editor shown and answered) and the whole issue from its opening to the
// committed save, beside the statements they ran, run bare. Last, the goods issues and receipts
// lists and the PW, RW, MM and KPL lists opened, and a key typed in the issues' search, on the
// firm with its statistics taken (ANALYZE). Under callgrind with --collect-atstart=no the goods
// issue's cases count their clicks alone (a line; the issue from its opening to the save).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDialog>
#include <QSet>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#define CALLGRIND_DUMP_STATS_AT(name)
#define RUNNING_ON_VALGRIND 0
#endif

#include "bench/FirmData.h"
#include "core/Db.h"
#include "core/DraftCommit.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/forms/SqlRowModel.h"
#include "core/StatementLog.h"
#include "purchases/TFdPZ.h"
#include "purchases/TFdPZAdd.h"
#include "sales/editor/Register.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"
#include "warehouse/Register.h"
#include "warehouse/GoodsPicker.h"
#include "warehouse/StockDocs.h"
#include "warehouse/StockList.h"
#include "warehouse/TFdKPL.h"
#include "warehouse/TFdMM.h"
#include "warehouse/TFdPW.h"
#include "warehouse/TFdRW.h"
#include "warehouse/TFdWZAdd.h"
#include "warehouse/WzScreens.h"

namespace trovela {
namespace {

const char* const kKinds[] = {"PW", "RW", "MM", "KPL", "WZ"};

constexpr int kWzLines = 8;

// The numbers of a year's documents of a kind, spread evenly over its months and their days and
// numbered anew each month: number, month, date and the full number of the d-th of them.
struct YearSlot {
    int nr;
    QString mc, date, nrR;
};
class YearNumbering {
  public:
    YearNumbering(const QString& kind, int count) : kind_(kind), count_(count) {}
    YearSlot Next(int d) {
        const int month = 1 + (d * 12) / count_;
        const int nr = ++perMonth_[month];
        const QString mc = QString("%1").arg(month, 2, 10, QChar('0'));
        const QString day = QString("%1").arg(1 + (nr * 28) / (count_ / 12 + 1), 2, 10, QChar('0'));
        return {nr, mc, "2026" + mc + day, QString("%1/%2/%3/2026").arg(kind_).arg(nr).arg(mc)};
    }

  private:
    QString kind_;
    int count_;
    QList<int> perMonth_ = QList<int>(13, 0);
};

// A private copy of the firm with its year of warehouse documents: of the four kinds PW, RW, MM
// and KPL in turn, 4 of 5 of as many `dok` rows as the firm has sales documents, the PW and RW
// with two lines each; and a quarter as many goods issues WZ as the firm has sales documents,
// each with its lines (kWzLines, in `spec` under the issue's ID in IDwz, as the issue editor
// writes them), to the firm's clients, every third invoiced, some with a driver; and a tenth as
// many goods receipts PZ from the firm's clients, with as many lines each (under the receipt's ID
// in IDwz, and in IDf as well once invoiced, as the receipt editor and the purchase write them),
// every third invoiced.
class WarehouseFirm {
  public:
    WarehouseFirm() : scale_(bench::BenchScale::FromEnv()) {
        QString error;
        const QString copy = bench::CopyBenchFirmTo(dir_.path());
        ConnectionSettings s;
        s.database = copy;
        if (!dm_.Open(s, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            std::abort();
        }
        DM1 = &dm_;
        SetSessionFirmPrefix("firma");
        Settings().Clear();
        MultiWarehouse = "T";
        CurrentUserAlias = "bench";
        CurrentUserLevel = 5;
        RightC1 = "T";
        SetUiBackend(std::make_unique<bench::TNobodyUi>());
        kontrol_ = std::make_unique<TFkontrol>();
        Fkontrol = kontrol_.get();
        Transaction tx;
        QSqlQuery doc(DM1->Db()), line(DM1->Db());
        doc.prepare("INSERT INTO " + Tab("dok") +
                    " (ID, Typ, Rej, Nr, Rok, Mc, NrR, Dwy, Alias, AlOdb, Wart, UZ, Akt, Anul, Wers)"
                    " VALUES (?, ?, ?, ?, '2026', ?, ?, ?, '1', '2', 2, 'bench', 'T', 'N', 0)");
        line.prepare("INSERT INTO " + Tab("spec") +
                     " (ID, IDf, Typ, PR, TU, Kod, Nazw, Mag, il, Cz, Akt, Anul, Wers)"
                     " VALUES (?, ?, ?, ?, 'T', ?, 'Towar', '1', 1, 5, 'T', 'N', 0)");
        const auto run = &bench::ExecPreparedOrAbort;
        for (int d = 0; d < scale_.documents; ++d) {
            const QString kind = kKinds[d % 5];
            if (kind == "WZ") continue;
            const int month = 1 + (d * 12) / scale_.documents;
            const QString mc = QString("%1").arg(month, 2, 10, QChar('0'));
            const QString id = QString("D.%1").arg(d);
            run(doc, {id, kind, kind, d / 5 + 1, mc, kind + "/" + QString::number(d / 5 + 1) + "/2026/" + mc,
                      "2026" + mc + QString("%1").arg(1 + d % 28, 2, 10, QChar('0'))});
            if (kind != "PW" && kind != "RW") continue;
            for (int l = 0; l < 2; ++l) {
                run(line, {QString("WS.%1.%2").arg(d).arg(l), id, kind, kind == "PW" ? "P" : "R",
                           QString("%1").arg(1 + (d + l) % scale_.goods, 6, 10, QChar('0'))});
            }
        }
        AddIssues();
        AddReceipts();
        tx.Commit();
        bench::CloseFirmCopyAtBenchEnd(dm_, kontrol_);
    }
    const bench::BenchScale& Scale() const { return scale_; }
    int Issues() const { return scale_.documents / 4; }
    int Receipts() const { return std::max(1, scale_.documents / 10); }

  private:
    void AddIssues() {
        QSqlQuery doc(DM1->Db()), line(DM1->Db());
        doc.prepare("INSERT INTO " + Tab("dok") +
                    " (ID, Typ, Rej, Nr, Rok, Mc, NrR, Dwy, Alias, IDk, NrK, WarDo, NB, PrRab, Wart,"
                    " WWart, Koszt, Wal, Kurs, Inf, UZ, BankS, Akt, Anul, Wers) VALUES (?, 'WZ', "
                    "'WZ', ?, '2026', ?, ?, ?, ?, ?, ?, ?, 'N', 0, ?, ?, ?, 'PLN', 1, ?, 'bench', "
                    "'1', 'T', 'N', 0)");
        line.prepare("INSERT INTO " + Tab("spec") +
                     " (ID, IDwz, Typ, PR, TU, Kod, Nazw, JM, Mag, Data, NrR, Alias, il, Cz, CN, CB,"
                     " NVat, VAT, PrRab, NB, Wal, Kurs, UZ, Ro, Akt, Anul, Wers) VALUES (?, ?, 'WZ',"
                     " 'R', 'T', ?, ?, 'szt', '1', ?, ?, ?, ?, ?, ?, ?, '23%', 23, 0, 'N', 'PLN', "
                     "1, 'bench', 0, 'T', 'N', 0)");
        const auto run = &bench::ExecPreparedOrAbort;
        const int issues = Issues();
        YearNumbering numbering("WZ", issues);
        for (int d = 0; d < issues; ++d) {
            const auto [nr, mc, date, nrR] = numbering.Next(d);
            const QString id = QString("W.%1").arg(d);
            const int client = (d * 7919) % scale_.clients;
            const QString alias = QString("KLIENT%1").arg(client);
            double net = 0, cost = 0, quantity = 0;
            for (int l = 0; l < kWzLines; ++l) {
                const int g = (d * 13 + l * 1009) % scale_.goods;
                const double q = 1 + (d + l) % 5;
                const double price = 2 + ((d * 31 + l * 7) % 2000) / 10.0;
                net += q * price;
                cost += q * price * 0.7;
                quantity += q;
                run(line, {QString("PWZ.%1.%2").arg(d).arg(l), id,
                           QString("%1").arg(g + 1, 6, 10, QChar('0')), QString("Towar %1").arg(g),
                           date, nrR, alias, q, price * 0.7, price, price * 1.23});
            }
            run(doc, {id, nr, mc, nrR, date, alias, QString("K.%1").arg(client),
                      d % 3 == 0 ? QString("FV/%1/2026").arg(d / 3 + 1) : QString(),
                      d % 4 == 0 ? QString("Kierowca %1").arg(d % 12) : QString(), net, quantity,
                      cost, d % 10 == 0 ? QString("Dostawa do magazynu klienta") : QString()});
        }
    }

    void AddReceipts() {
        QSqlQuery doc(DM1->Db()), line(DM1->Db());
        doc.prepare("INSERT INTO " + Tab("dok") +
                    " (ID, Typ, Rej, Nr, Rok, Mc, NrR, Dwy, Alias, IDk, Nazw, NrK, Wart, Notk, UZ,"
                    " Akt, Anul, Wers) VALUES (?, 'PZ', 'PZ', ?, '2026', ?, ?, ?, ?, ?, ?, ?, ?, ?,"
                    " 'bench', 'T', 'N', 0)");
        line.prepare("INSERT INTO " + Tab("spec") +
                     " (ID, IDwz, IDf, Typ, PR, TU, Kod, Nazw, JM, Mag, Data, NrR, Alias, il, Cz,"
                     " CB, Cena, NVat, VAT, Poz, UZ, Akt, Anul, Wers) VALUES (?, ?, ?, 'PZ', 'P',"
                     " 'T', ?, ?, 'szt', '1', ?, ?, ?, ?, ?, ?, 0, '23%', 23, ?, 'bench', 'T', 'N', 0)");
        const auto run = &bench::ExecPreparedOrAbort;
        const int receipts = Receipts();
        YearNumbering numbering("PZ", receipts);
        for (int d = 0; d < receipts; ++d) {
            const auto [nr, mc, date, nrR] = numbering.Next(d);
            const QString id = QString("PZ.%1").arg(d);
            const int client = (d * 4027) % scale_.clients;
            const QString alias = QString("KLIENT%1").arg(client);
            const bool invoiced = d % 3 == 0;
            double net = 0;
            for (int l = 0; l < kWzLines; ++l) {
                const int g = (d * 17 + l * 811) % scale_.goods;
                const double q = 1 + (d + l) % 7;
                const double price = 2 + ((d * 37 + l * 11) % 2000) / 10.0;
                net += q * price;
                run(line, {QString("PPZ.%1.%2").arg(d).arg(l), id, invoiced ? QVariant(id) : QVariant(),
                           QString("%1").arg(g + 1, 6, 10, QChar('0')), QString("Towar %1").arg(g),
                           date, nrR, alias, q, price, price * 1.23, l + 1});
            }
            run(doc, {id, nr, mc, nrR, date, alias, QString("K.%1").arg(client),
                      QString("Dostawca %1").arg(client),
                      invoiced ? QString("FZ/%1/2026").arg(d / 3 + 1) : QString(), net,
                      d % 10 == 0 ? QString("Towar przyjęty z uszkodzonym opakowaniem") : QString()});
        }
    }

    bench::BenchScale scale_;
    QTemporaryDir dir_;
    TDM1 dm_;
    std::unique_ptr<TFkontrol> kontrol_;
};

WarehouseFirm& Firm() {
    static WarehouseFirm firm;
    return firm;
}

TStockListQuery MonthOf(int kind) {
    return StockListQuery(kKinds[kind], QDate(2026, 6, 1), QDate(2026, 6, 30), false, {}, {}, {});
}

void BM_StockListFirstPage(benchmark::State& st) {
    Firm();
    const TStockListQuery q = MonthOf(int(st.range(0)));
    for (auto _ : st) {
        TSqlRowModel model;
        model.SetQuery(q.sql, q.params);
        benchmark::DoNotOptimize(model.rowCount());
    }
    st.SetLabel(kKinds[st.range(0)]);
}
BENCHMARK(BM_StockListFirstPage)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_BareStockListFirstPage(benchmark::State& st) {
    Firm();
    const TStockListQuery q = MonthOf(int(st.range(0)));
    bench::RunBareFirstPage(st, q.sql, q.params, 200, kKinds[st.range(0)]);
}
BENCHMARK(BM_BareStockListFirstPage)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The caption's count of a month, and of every document of the kind ("Od początku").
void BM_StockListCount(benchmark::State& st) {
    Firm();
    const TStockListQuery q =
        StockListQuery("PW", QDate(2026, 6, 1), QDate(2026, 6, 30), st.range(0) == 1, {}, {}, {});
    bench::RunModelCount(st, q.sql, q.params, st.range(0) == 1 ? "PW, all dates" : "PW, a month");
}
BENCHMARK(BM_StockListCount)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

// The goods picker as a code is typed, one keystroke after the other, in one warehouse.
const char* const kTyped[] = {"0", "00", "001", "0012", "00123"};

void BM_GoodsPickerKeystroke(benchmark::State& st) {
    Firm();
    const TGoodsQuery q = GoodsPickerQuery(kTyped[st.range(0)], 0, "1", true);
    for (auto _ : st) {
        TSqlRowModel model;
        model.SetQuery(q.sql, q.params);
        benchmark::DoNotOptimize(model.rowCount());
    }
    st.SetLabel(kTyped[st.range(0)]);
}
BENCHMARK(BM_GoodsPickerKeystroke)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

void BM_BareGoodsPickerKeystroke(benchmark::State& st) {
    Firm();
    const TGoodsQuery q = GoodsPickerQuery(kTyped[st.range(0)], 0, "1", true);
    bench::RunBareFirstPage(st, q.sql, q.params, 200, kTyped[st.range(0)]);
}
BENCHMARK(BM_BareGoodsPickerKeystroke)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// An RW of 1,000 lines over as many goods cards, written afresh (outside the measured interval)
// before each deletion.
QString MakeBigIssue(int run) {
    const QString id = QString("BIG.%1").arg(run);
    Transaction tx;
    ExecSql("INSERT INTO " + Tab("dok") +
                " (ID, Typ, Rej, Nr, Rok, Mc, Dwy, Alias, Akt, Anul, Wers) VALUES (?, 'RW', 'RWB', ?, "
                "'2026', '06', '20260615', '1', 'T', 'N', 0)",
            {id, run + 1});
    QSqlQuery line(DM1->Db());
    line.prepare("INSERT INTO " + Tab("spec") +
                 " (ID, IDf, Typ, PR, TU, Kod, Nazw, Mag, il, Cz, Akt, Anul, Wers) VALUES (?, ?, 'RW', "
                 "'R', 'T', ?, 'Towar', '1', 2, 5, 'T', 'N', 0)");
    const int goods = Firm().Scale().goods;
    for (int l = 0; l < 1000; ++l) {
        line.bindValue(0, QString("%1.L%2").arg(id).arg(l));
        line.bindValue(1, id);
        line.bindValue(2, QString("%1").arg(1 + (l * 7) % goods, 6, 10, QChar('0')));
        line.exec();
    }
    tx.Commit();
    return id;
}

void BM_DeleteThousandLineDocument(benchmark::State& st) {
    Firm();
    int run = 0;
    for (auto _ : st) {
        const QString id = MakeBigIssue(run++);
        QElapsedTimer click;
        click.start();
        const TStockResult r = DeleteStockDocument(id);
        st.SetIterationTime(double(click.nsecsElapsed()) / 1e9);
        if (!r.ok) st.SkipWithError(qPrintable(r.error));
    }
}
BENCHMARK(BM_DeleteThousandLineDocument)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

// The bare SQL of the same deletion: the lines read, one relative update per goods card, the
// lines and the header removed, in one transaction.
void BM_BareDeleteThousandLineDocument(benchmark::State& st) {
    Firm();
    int run = 100;
    for (auto _ : st) {
        const QString id = MakeBigIssue(run++);
        QElapsedTimer click;
        click.start();
        Transaction tx;
        QSqlQuery read(DM1->Db());
        read.prepare("SELECT Kod, Mag, il FROM " + Tab("spec") + " WHERE IDf = ? AND Anul <> 'T'");
        read.addBindValue(id);
        read.exec();
        QSqlQuery update(DM1->Db());
        update.prepare("UPDATE " + Tab("towary") +
                       " SET RO = RO - ?, STAN = STAN + ?, Akt = 'T' WHERE Kod = ? AND Mag = ?");
        while (read.next()) {
            update.bindValue(0, read.value(2));
            update.bindValue(1, read.value(2));
            update.bindValue(2, read.value(0));
            update.bindValue(3, read.value(1));
            update.exec();
        }
        ExecSql("DELETE FROM " + Tab("spec") + " WHERE IDf = ? AND Wers = 0", {id});
        ExecSql("DELETE FROM " + Tab("dok") + " WHERE ID = ? AND Wers = 0", {id});
        tx.Commit();
        st.SetIterationTime(double(click.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_BareDeleteThousandLineDocument)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

// ---- the list of goods issues as the user clicks it ----------------------------------------------

// The list of WZ documents, or of PZ documents, set to the year of the data set as the window
// opens: the issues not yet invoiced, or every receipt, newest first.
void SetYear(TFdWZ* w) {
    w->Period.DTod->setDate(QDate(2026, 1, 1));
    w->Period.DTdo->setDate(QDate(2026, 12, 31));
}
void SetYear(TFdPZ* w) {
    w->DTod->setDate(QDate(2026, 1, 1));
    w->DTdo->setDate(QDate(2026, 12, 31));
}
template <class Window>
std::unique_ptr<Window> YearList() {
    auto w = std::make_unique<Window>();
    SetYear(w.get());
    return w;
}

// Opening the list again (the window made once for the run): shown, the year's first page, the
// current document's lines (and its client, its note) below it, the paint, the caption's count.
template <class Window>
void ClickListOpen(benchmark::State& st) {
    Firm();
    bench::RunWindowOpens(st, YearList<Window>().get());
}
template <class Window>
void BareListOpen(benchmark::State& st) {
    Firm();
    bench::RunBareWindowOpens(st, YearList<Window>().get());
}

// The first opening of a run: the window made as well.
template <class Window>
void ClickListFirstOpen(benchmark::State& st) {
    Firm();
    bench::RunFirstOpens(st, [] { return std::unique_ptr<QWidget>(YearList<Window>()); });
}
template <class Window>
void BareListFirstOpen(benchmark::State& st) {
    Firm();
    bench::RunBareFirstOpens(st, [] { return std::unique_ptr<QWidget>(YearList<Window>()); });
}

// The list of the cursor and search cases, open on the year with the focus in the grid.
template <class Window>
Window* OpenList() {
    Firm();
    static Window* w = [] {
        Window* l = YearList<Window>().release();
        bench::AtBenchEnd([l] { delete l; });
        return l;
    }();
    if (!w->isVisible()) {
        w->show();
        bench::ProcessAndPaint(w);
    }
    w->DBG->setFocus();
    return w;
}

// The cursor one row down (and back up at the end of the page): the document's lines (and its
// client's card) and note below it, the paint.
template <class Window>
void ClickListCursorDown(benchmark::State& st) {
    Window* w = OpenList<Window>();
    bench::RunCursorMoves(st, w, w->DBG);
}
template <class Window>
void BareListCursorDown(benchmark::State& st) {
    Window* w = OpenList<Window>();
    bench::RunBareCursorMoves(st, w, w->DBG);
}

#define TROVELA_YEAR_LIST_CLICKS(Name, Window)                                                    \
    void BM_Click##Name##Open(benchmark::State& st) { ClickListOpen<Window>(st); }                \
    BENCHMARK(BM_Click##Name##Open)->Unit(benchmark::kMillisecond)->UseRealTime();                \
    void BM_Bare##Name##Open(benchmark::State& st) { BareListOpen<Window>(st); }                  \
    BENCHMARK(BM_Bare##Name##Open)->Unit(benchmark::kMillisecond)->UseRealTime();                 \
    void BM_Click##Name##FirstOpen(benchmark::State& st) { ClickListFirstOpen<Window>(st); }      \
    BENCHMARK(BM_Click##Name##FirstOpen)->Unit(benchmark::kMillisecond)->UseRealTime();           \
    void BM_Bare##Name##FirstOpen(benchmark::State& st) { BareListFirstOpen<Window>(st); }        \
    BENCHMARK(BM_Bare##Name##FirstOpen)->Unit(benchmark::kMillisecond)->UseRealTime();            \
    void BM_Click##Name##CursorDown(benchmark::State& st) { ClickListCursorDown<Window>(st); }    \
    BENCHMARK(BM_Click##Name##CursorDown)->Unit(benchmark::kMillisecond)->UseRealTime();          \
    void BM_Bare##Name##CursorDown(benchmark::State& st) { BareListCursorDown<Window>(st); }      \
    BENCHMARK(BM_Bare##Name##CursorDown)->Unit(benchmark::kMillisecond)->UseRealTime();

TROVELA_YEAR_LIST_CLICKS(IssueList, TFdWZ)
TROVELA_YEAR_LIST_CLICKS(ReceiptList, TFdPZ)

TFdWZ* OpenIssueList() { return OpenList<TFdWZ>(); }
TFdPZ* OpenReceiptList() { return OpenList<TFdPZ>(); }

// An issue's number typed in the search box of the number page, key by key: the cursor put on
// the first issue whose number begins with the text (the rows up to it read as needed), the
// paint. Number 1234 of June on the full firm (its numbers sort as texts: the row lies far down
// the list). Each number is typed into the list as it opens (its first page read, the search box
// empty): that reload is not the keys' work and is left out of the time, which runs from each
// key to its paint.
QString TypedIssueNumber() {
    const int nr = std::max(1, int(qint64(1234) * Firm().Issues() / 50000));
    return QString("WZ/%1/06").arg(nr);
}

TFdWZ* IssueListByNumber() {
    TFdWZ* w = OpenIssueList();
    if (w->PageSz->currentIndex() != 1) {
        w->PageSz->setCurrentIndex(1);  // reloads the list in the number's order
        bench::ProcessAndPaint(w);
    }
    return w;
}

void TypeSearchKey(TListWindow* w, const QString& key) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, key);
    QApplication::sendEvent(w->Esz, &press);
}

// The list as it opens on the number page: the search box empty, the first page read.
void ReloadByNumber(TFdWZ* w) {
    w->Esz->clear();
    w->SelectRow(0);  // the reload keeps the first row, reading no page around a far one
    w->Refresh();
    bench::ProcessAndPaint(w);
}

void ClickIssueListKeystroke(benchmark::State& st) {
    TFdWZ* w = IssueListByNumber();
    const QString typed = TypedIssueNumber();
    int at = typed.size();
    for (auto _ : st) {
        if (at == typed.size()) {
            ReloadByNumber(w);
            at = 0;
        }
        QElapsedTimer key;
        key.start();
        TypeSearchKey(w, typed.mid(at++, 1));
        bench::ProcessAndPaint(w);
        benchmark::DoNotOptimize(w->CurrentRow());
        st.SetIterationTime(double(key.nsecsElapsed()) / 1e9);
    }
    st.SetLabel(w->Model->Row(w->CurrentRow()).Str("NrR").toStdString());
    st.counters["row"] = w->CurrentRow();
    ReloadByNumber(w);
}
void BM_ClickIssueListKeystroke(benchmark::State& st) { ClickIssueListKeystroke(st); }
BENCHMARK(BM_ClickIssueListKeystroke)->Unit(benchmark::kMillisecond)->UseManualTime();

void BareIssueListKeystroke(benchmark::State& st) {
    TFdWZ* w = IssueListByNumber();
    const QString typed = TypedIssueNumber();
    ReloadByNumber(w);
    QList<std::function<void()>> keys;
    for (int at = 0; at < typed.size(); ++at)
        keys << [w, key = typed.mid(at, 1)] { TypeSearchKey(w, key); };
    const auto recorded = bench::StatementsOfClicks(w, keys);
    ReloadByNumber(w);
    bench::RunBareClicks(st, recorded);
}
void BM_BareIssueListKeystroke(benchmark::State& st) { BareIssueListKeystroke(st); }
BENCHMARK(BM_BareIssueListKeystroke)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- the PW, RW, MM and KPL lists as the user clicks them ------------------------------------

// The list of the kind (kKinds 0 to 3) set to the year of the data set, as the window opens.
std::unique_ptr<TStockList> YearStockList(int kind) {
    std::unique_ptr<TStockList> w;
    switch (kind) {
        case 0: w = std::make_unique<TFdPW>(); break;
        case 1: w = std::make_unique<TFdRW>(); break;
        case 2: w = std::make_unique<TFdMM>(); break;
        default: w = std::make_unique<TFdKPL>(); break;
    }
    w->DTod->setDate(QDate(2026, 1, 1));
    w->DTdo->setDate(QDate(2026, 12, 31));
    return w;
}

// Opening the list again (the window made once for the run): shown, the year's first page, the
// current document's lines below it, the paint, the caption's count.
void BM_ClickStockListOpen(benchmark::State& st) {
    Firm();
    bench::RunWindowOpens(st, YearStockList(int(st.range(0))).get());
}
BENCHMARK(BM_ClickStockListOpen)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareStockListOpen(benchmark::State& st) {
    Firm();
    bench::RunBareWindowOpens(st, YearStockList(int(st.range(0))).get());
}
BENCHMARK(BM_BareStockListOpen)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first opening of a run: the window made as well.
void BM_ClickStockListFirstOpen(benchmark::State& st) {
    Firm();
    const int kind = int(st.range(0));
    bench::RunFirstOpens(st, [kind] { return std::unique_ptr<QWidget>(YearStockList(kind)); });
}
BENCHMARK(BM_ClickStockListFirstOpen)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareStockListFirstOpen(benchmark::State& st) {
    Firm();
    const int kind = int(st.range(0));
    bench::RunBareFirstOpens(st, [kind] { return std::unique_ptr<QWidget>(YearStockList(kind)); });
}
BENCHMARK(BM_BareStockListFirstOpen)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The MM list in the register's order and in the operator's (CBidx 1 and 2), opened again.
std::unique_ptr<TStockList> OrderedTransferList(int order) {
    auto w = YearStockList(2);
    w->CBidx->setCurrentIndex(order);
    return w;
}
const char* const kTransferOrders[] = {"", "by register", "by operator"};

void BM_ClickTransferListOpenOrdered(benchmark::State& st) {
    Firm();
    bench::RunWindowOpens(st, OrderedTransferList(int(st.range(0))).get());
    st.SetLabel(kTransferOrders[st.range(0)]);
}
BENCHMARK(BM_ClickTransferListOpenOrdered)->DenseRange(1, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareTransferListOpenOrdered(benchmark::State& st) {
    Firm();
    bench::RunBareWindowOpens(st, OrderedTransferList(int(st.range(0))).get());
    st.SetLabel(kTransferOrders[st.range(0)]);
}
BENCHMARK(BM_BareTransferListOpenOrdered)->DenseRange(1, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The cursor one row down (and back up at the end of the page): the document's lines below it,
// the paint.
std::unique_ptr<TStockList> ShownStockList(int kind) {
    Firm();
    auto w = YearStockList(kind);
    w->show();
    bench::ProcessAndPaint(w.get());
    w->DBG->setFocus();
    return w;
}

void BM_ClickStockListCursorDown(benchmark::State& st) {
    auto w = ShownStockList(int(st.range(0)));
    bench::RunCursorMoves(st, w.get(), w->DBG);
}
BENCHMARK(BM_ClickStockListCursorDown)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareStockListCursorDown(benchmark::State& st) {
    auto w = ShownStockList(int(st.range(0)));
    bench::RunBareCursorMoves(st, w.get(), w->DBG);
}
BENCHMARK(BM_BareStockListCursorDown)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- the list of goods receipts as the user clicks it --------------------------------------------

// A receipt's number typed in the search box, key by key: the cursor put on the first receipt of
// the list (newest first) whose number begins with the text, the paint. Number 1234 of June on
// the full firm, below the second half of the year's receipts.
QString TypedReceiptNumber() {
    return QString("PZ/%1/06").arg(std::max(1, int(qint64(1234) * Firm().Receipts() / 20000)));
}

// The box emptied before each number, the list at its first row.
void EmptySearch(TFdPZ* w) {
    w->Esz->clear();
    w->SelectRow(0);
    bench::ProcessAndPaint(w);
}

void BM_ClickReceiptListKeystroke(benchmark::State& st) {
    TFdPZ* w = OpenReceiptList();
    bench::RunTypedKeys(
        st, w, w->Esz, TypedReceiptNumber(), [w] { EmptySearch(w); },
        [w] { return w->CurrentRow() < 0 ? QString() : w->Model->Row(w->CurrentRow()).Str("NrR"); },
        [w] { return w->CurrentRow(); });
}
BENCHMARK(BM_ClickReceiptListKeystroke)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_BareReceiptListKeystroke(benchmark::State& st) {
    TFdPZ* w = OpenReceiptList();
    bench::RunBareTypedKeys(st, w, w->Esz, TypedReceiptNumber(), [w] { EmptySearch(w); });
}
BENCHMARK(BM_BareReceiptListKeystroke)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- the goods issue and receipt editors -----------------------------------------------------

// A new goods issue, or receipt: the editor made and shown (its registers, warehouses,
// currencies, the next number), painted and closed, as F5 on the list opens it.
template <class Editor>
std::unique_ptr<QWidget> NewEditor() {
    auto ed = std::make_unique<Editor>();
    ed->OpenMode = "N";
    return ed;
}

template <class Editor>
void ClickEditorOpen(benchmark::State& st) {
    Firm();
    bench::RunFirstOpens(st, NewEditor<Editor>);
}
template <class Editor>
void BareEditorOpen(benchmark::State& st) {
    Firm();
    bench::RunBareFirstOpens(st, NewEditor<Editor>);
}

void BM_ClickIssueEditorOpen(benchmark::State& st) { ClickEditorOpen<TFdWZAdd>(st); }
BENCHMARK(BM_ClickIssueEditorOpen)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_BareIssueEditorOpen(benchmark::State& st) { BareEditorOpen<TFdWZAdd>(st); }
BENCHMARK(BM_BareIssueEditorOpen)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_ClickReceiptEditorOpen(benchmark::State& st) { ClickEditorOpen<TFdPZAdd>(st); }
BENCHMARK(BM_ClickReceiptEditorOpen)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_BareReceiptEditorOpen(benchmark::State& st) { BareEditorOpen<TFdPZAdd>(st); }
BENCHMARK(BM_BareReceiptEditorOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- a goods issue of 20 lines in its window ------------------------------------------------

constexpr int kIssueLines = 20;

// The person at the screen while a goods issue is entered: the line editor answered as the user
// does (shown and painted, the quantity typed over the proposed one, F12); every question "No",
// any other dialog closed; only the save's question about the issue date against the register's
// neighbours is answered "Yes" (the firm's register holds issues dated after today).
class IssueLineUi final : public bench::TNobodyUi {
  protected:
    int Answer(const QString& text) override {
        return text.startsWith("Data wystawienia jest ") ? mrYes : mrNo;
    }
    int ModalResult(QDialog* d) override { return bench::AnswerLineEditor(d, "2"); }
};

// The session the issue window runs in, for as long as a case lives: the firm's settings read as
// a session does (the dictionaries of the combos), the goods stock kept, the sales line editor's
// and the warehouse screens, the lists of aliases and codes under the fields, the user answering
// the line editor. The firm's cases before and after run without it.
class IssueSession {
  public:
    IssueSession() {
        Firm();
        static const bool registered = [] {
            RegisterSalesEditorScreens();
            RegisterWarehouseScreens();
            return true;
        }();
        (void)registered;
        warehouseWas_ = WarehouseEnabled;
        WarehouseEnabled = "T";
        auto ui = std::make_unique<IssueLineUi>();
        ui_ = ui.get();
        SetUiBackend(std::move(ui));
        session_ = std::make_unique<Tdane>();
        dane = session_.get();
        session_->LoadSettings();
        if (Fkontrol->SLal.isEmpty()) Fkontrol->LoadAutoCompleteLists();
    }
    ~IssueSession() {
        if (auto* ed = qobject_cast<TFdWZAdd*>(ExistingForm("TFdWZAdd"))) ed->hide();
        dane = nullptr;
        session_.reset();
        SetUiBackend(std::make_unique<bench::TNobodyUi>());
        WarehouseEnabled = warehouseWas_;
    }
    QString LastNotice() const { return ui_->lastNotice; }

  private:
    QString warehouseWas_;
    IssueLineUi* ui_ = nullptr;
    std::unique_ptr<Tdane> session_;
};

QString GoodsCode(int n) {
    const int goods = Firm().Scale().goods;
    return QString("%1").arg(1 + int((qint64(n) * 7919) % goods), 6, 10, QChar('0'));
}

// The clicks of one issue: a new WZ opened (F5 on the list), the client's alias typed with Enter;
// each line its code typed in the goods search, Enter, the line editor answered; Zapisz (and "No"
// to the printout), the window closed.
TFdWZAdd* OpenIssue() {
    auto* ed = EnsureForm<TFdWZAdd>();
    ed->OpenMode = "N";
    ed->show();
    bench::ProcessAndPaint(ed);
    ed->Ealias->setFocus();
    bench::TypeKeys(ed->Ealias, "KLIENT1");
    bench::PressEnter(ed->Ealias);
    bench::ProcessAndPaint(ed);
    return ed;
}
void AddIssueLine(TFdWZAdd* ed, int n) {
    ed->Picker->Esz->setFocus();
    ed->Picker->Esz->clear();
    bench::TypeKeys(ed->Picker->Esz, GoodsCode(n));
    bench::PressEnter(ed->Picker->Esz);
    bench::ProcessAndPaint(ed);
}
void SaveIssue(TFdWZAdd* ed) {
    ed->Bzap->click();
    bench::ProcessAndPaint(ed);
}

// What went wrong with the issue after its clicks, "" when nothing.
QString IssueFault(TFdWZAdd* ed, int lines, const IssueSession& s) {
    if (ed->Lines.size() != lines)
        return QString("%1 lines: ").arg(ed->Lines.size()) + s.LastNotice();
    return {};
}

// One line added to an open issue, from the code's first key to the line painted in the grid and
// its stock written (a draft's commit); each 20 lines the issue is saved and a new one opened,
// which are the other case's clicks and outside this one's time.
void BM_ClickIssueWindowLine(benchmark::State& st) {
    IssueSession s;
    static int n = 0;
    TFdWZAdd* ed = OpenIssue();
    bench::TStatementCount count;
    for (auto _ : st) {
        if (ed->Lines.size() == kIssueLines) {
            count.Pause();
            SaveIssue(ed);
            ed = OpenIssue();
            count.Resume();
        }
        const int before = int(ed->Lines.size());
        QElapsedTimer click;
        CALLGRIND_TOGGLE_COLLECT;  // under callgrind --collect-atstart=no: the line alone
        click.start();
        AddIssueLine(ed, ++n);
        st.SetIterationTime(double(click.nsecsElapsed()) / 1e9);
        CALLGRIND_TOGGLE_COLLECT;
        CALLGRIND_DUMP_STATS_AT(qPrintable(QString("line %1 of its issue").arg(before + 1)));
        if (const QString fault = IssueFault(ed, before + 1, s); !fault.isEmpty()) {
            st.SkipWithError(qPrintable(fault));
            break;
        }
    }
    count.Report(st);
    SaveIssue(ed);
}
BENCHMARK(BM_ClickIssueWindowLine)->Unit(benchmark::kMillisecond)->UseManualTime();
// Under callgrind (--collect-atstart=no) the lines of three issues, each line counted in its own
// dump ("line N of its issue"): the first lines of an issue beside the steady ones.
const bool countedLines = [] {
    if (!RUNNING_ON_VALGRIND) return false;
    benchmark::RegisterBenchmark("BM_CountIssueWindowLines", BM_ClickIssueWindowLine)
        ->Iterations(3 * kIssueLines)
        ->UseManualTime();
    return true;
}();

// The whole issue: opened, the client, 20 lines, Zapisz, from the first click to the committed
// save and the closed window.
void BM_ClickIssueWindow20LinesThenSave(benchmark::State& st) {
    IssueSession s;
    static int n = 100000;
    bench::TStatementCount count;
    for (auto _ : st) {
        CALLGRIND_TOGGLE_COLLECT;  // under callgrind --collect-atstart=no: the clicks alone
        TFdWZAdd* ed = OpenIssue();
        CALLGRIND_DUMP_STATS_AT("the issue opened");
        for (int i = 0; i < kIssueLines; ++i) AddIssueLine(ed, ++n);
        CALLGRIND_DUMP_STATS_AT("its lines");
        if (const QString fault = IssueFault(ed, kIssueLines, s); !fault.isEmpty()) {
            st.SkipWithError(qPrintable(fault));
            break;
        }
        SaveIssue(ed);
        CALLGRIND_TOGGLE_COLLECT;
        CALLGRIND_DUMP_STATS_AT("its save");
        if (ed->isVisible()) {
            st.SkipWithError(qPrintable("not saved: " + s.LastNotice()));
            break;
        }
    }
    count.Report(st);
}
BENCHMARK(BM_ClickIssueWindow20LinesThenSave)->Unit(benchmark::kMillisecond)->UseRealTime();
// Under callgrind (--collect-atstart=no) three issues, each counted in three dumps: its opening
// with the client, its lines, its save.
const bool countedIssues = [] {
    if (!RUNNING_ON_VALGRIND) return false;
    benchmark::RegisterBenchmark("BM_CountIssueWindow20LinesThenSave",
                                 BM_ClickIssueWindow20LinesThenSave)
        ->Iterations(3)
        ->UseRealTime();
    return true;
}();

// The bare side of the issue: the statements its clicks ran in one recorded issue (the opening
// with the client, each line, the save), each prepared once, run again with the header and the
// lines the issue made under new IDs each pass; a line's in one draft transaction as the window
// commits it, the opening's and the save's in one transaction each.
class BareIssue {
  public:
    BareIssue() {
        QList<std::function<void()>> clicks;
        TFdWZAdd* ed = nullptr;
        clicks << [&ed] { ed = OpenIssue(); };
        for (int i = 0; i < kIssueLines; ++i) clicks << [&ed, i] { AddIssueLine(ed, 500000 + i); };
        clicks << [&ed] { SaveIssue(ed); };
        clicks_ = bench::StatementsOfClicks(nullptr, clicks);
        for (const QList<TRecordedStatement>& c : clicks_)
            for (const TRecordedStatement& s : c)
                if (!s.params.isEmpty() && (s.sql.startsWith("INSERT INTO " + Tab("dok") + " ") ||
                                            s.sql.startsWith("INSERT INTO " + Tab("spec") + " ")))
                    made_ << s.params[0].toString();
        if (!qEnvironmentVariableIsEmpty("TROVELA_BENCH_SQL"))
            for (int c = 0; c < clicks_.size(); ++c)
                for (const TRecordedStatement& s : clicks_[c]) {
                    QStringList values;
                    for (const QVariant& v : s.params) values << v.toString();
                    std::fprintf(stderr, "  click %d: %s  [%s]\n", c, qPrintable(s.sql),
                                 qPrintable(values.join(", ")));
                }
    }
    int Clicks() const { return int(clicks_.size()); }
    // The click's statements (0 the opening, 1 to 20 the lines, 21 the save) with the records of
    // the pass.
    void Run(int click, int pass) {
        const bool line = click > 0 && click <= kIssueLines;
        const auto run = [&] {
            for (const TRecordedStatement& s : clicks_[click]) {
                QVariantList values = s.params;
                for (QVariant& v : values)
                    if (v.typeId() == QMetaType::QString && made_.contains(v.toString()))
                        v = v.toString() + "." + QString::number(pass);
                bare_.Run(s.sql, values);
            }
        };
        if (line) {
            DraftTransaction tx;
            run();
            tx.Commit();
        } else {
            Transaction tx;
            run();
            tx.Commit();
        }
    }
    qint64 Statements(int from, int to) const {
        qint64 n = 0;
        for (int c = from; c <= to; ++c) n += clicks_[c].size();
        return n;
    }

  private:
    QList<QList<TRecordedStatement>> clicks_;
    QSet<QString> made_;
    bench::TPreparedStatements bare_;
};

void BM_BareIssueWindowLine(benchmark::State& st) {
    IssueSession s;
    BareIssue bare;
    static int pass = 0;
    int click = 1;
    for (auto _ : st) {
        if (click > kIssueLines) {
            click = 1;
            ++pass;
        }
        bare.Run(click++, pass);
    }
    st.counters["statements"] = double(bare.Statements(1, kIssueLines)) / kIssueLines;
}
BENCHMARK(BM_BareIssueWindowLine)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareIssueWindow20LinesThenSave(benchmark::State& st) {
    IssueSession s;
    BareIssue bare;
    static int pass = 1000000;
    for (auto _ : st) {
        ++pass;
        for (int c = 0; c < bare.Clicks(); ++c) bare.Run(c, pass);
    }
    st.counters["statements"] = double(bare.Statements(0, bare.Clicks() - 1));
}
BENCHMARK(BM_BareIssueWindow20LinesThenSave)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- the goods issues and receipts lists on the firm with its statistics taken ---------------

// The engine's statistics of the firm's tables taken, as the database maintenance ("Konserwacja
// bazy") or any ANALYZE takes them; once, before the first of the cases below (they come last in
// the program, so that the cases above run on the firm without them).
void TakeStatistics() {
    Firm();
    static const bool taken = [] {
        if (ExecSql("ANALYZE") != 1) {
            std::fprintf(stderr, "ANALYZE: %s\n", qPrintable(LastExecError));
            std::abort();
        }
        return true;
    }();
    (void)taken;
}

void BM_ClickIssueListOpenAnalyzed(benchmark::State& st) {
    TakeStatistics();
    ClickListOpen<TFdWZ>(st);
}
BENCHMARK(BM_ClickIssueListOpenAnalyzed)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_BareIssueListOpenAnalyzed(benchmark::State& st) {
    TakeStatistics();
    BareListOpen<TFdWZ>(st);
}
BENCHMARK(BM_BareIssueListOpenAnalyzed)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ClickIssueListKeystrokeAnalyzed(benchmark::State& st) {
    TakeStatistics();
    ClickIssueListKeystroke(st);
}
BENCHMARK(BM_ClickIssueListKeystrokeAnalyzed)->Unit(benchmark::kMillisecond)->UseManualTime();
void BM_BareIssueListKeystrokeAnalyzed(benchmark::State& st) {
    TakeStatistics();
    BareIssueListKeystroke(st);
}
BENCHMARK(BM_BareIssueListKeystrokeAnalyzed)->Unit(benchmark::kMillisecond)->UseRealTime();

// The receipts not yet invoiced ("Niezafakturowane"), the list's other reading by the empty
// invoice number.
std::unique_ptr<TFdPZ> NotInvoicedReceipts() {
    auto w = YearList<TFdPZ>();
    w->CBs->setCurrentIndex(1);
    return w;
}
void BM_ClickReceiptListNotInvoicedOpenAnalyzed(benchmark::State& st) {
    TakeStatistics();
    bench::RunWindowOpens(st, NotInvoicedReceipts().get());
}
BENCHMARK(BM_ClickReceiptListNotInvoicedOpenAnalyzed)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_BareReceiptListNotInvoicedOpenAnalyzed(benchmark::State& st) {
    TakeStatistics();
    bench::RunBareWindowOpens(st, NotInvoicedReceipts().get());
}
BENCHMARK(BM_BareReceiptListNotInvoicedOpenAnalyzed)->Unit(benchmark::kMillisecond)->UseRealTime();

// The PW, RW, MM and KPL lists opened again.
void BM_ClickStockListOpenAnalyzed(benchmark::State& st) {
    TakeStatistics();
    bench::RunWindowOpens(st, YearStockList(int(st.range(0))).get());
}
BENCHMARK(BM_ClickStockListOpenAnalyzed)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_BareStockListOpenAnalyzed(benchmark::State& st) {
    TakeStatistics();
    bench::RunBareWindowOpens(st, YearStockList(int(st.range(0))).get());
}
BENCHMARK(BM_BareStockListOpenAnalyzed)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace trovela
