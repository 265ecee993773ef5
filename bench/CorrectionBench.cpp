// The correction editor's line work on a real firm's data set (TROVELA_BENCH_SCALE shrinks it),
// each beside the bare SQL it needs: reading a correction's 200 pairs back in pair order with
// their totals (what the editor does after every change), rewriting the stored header's sums,
// adding the 201st pair (two rows, their stock, the sums), returning all 200 lines at once, and
// reading the corrected document's lines by its identifier. Then the editor's clicks through its
// window, each from the click to the painted or committed result beside its statements run bare
// (recorded from the window, bench::TRecordedClicks): a correction of a 20-line invoice opened, a
// line returned ("Zwrot"), a line's quantity corrected through the pair dialog ("Koryguj"), every
// line returned ("Zwrot wszystkich") and saved, and a correction of a saved correction opened,
// every line returned and saved.
//
// Under callgrind with --collect-atstart=no only the openings and the clicks of the lines' pairs
// are counted (from the click to the painted window or pairs, the pair dialog's showing included).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QSqlQuery>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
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
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/SqlRowModel.h"
#include "database/FirmSetup.h"
#include "purchases/PurchaseCorrection.h"
#include "purchases/TFKorPoz.h"
#include "purchases/TFfaktAddKZ.h"
#include "sales/corrections/CorrectionEditor.h"
#include "sales/corrections/CorrectionRecord.h"
#include "sales/corrections/Register.h"
#include "sales/corrections/TFfaktAddK.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {
namespace {

constexpr int kPairs = 200;
constexpr int kInvoiceLines = 20;
constexpr int kInvoices20 = 40;

// Nobody at the screen: questions answered "No" but the save's about the issue date against the
// register's neighbours ("Yes": the firm's register holds documents dated after today); the pair
// dialog ("Koryguj") answered as the user does: shown and painted, its "should be" quantity typed
// over (quantityTyped), F12. The window it was shown over is active again once it is hidden, as a
// window manager makes it (the offscreen platform leaves no window active after a dialog hidden,
// so that each later showing of the dialog and the window under it were painted as inactive,
// their activations left out of the click).
class CorrectionUi final : public bench::TNobodyUi {
  public:
    QString quantityTyped;

  protected:
    int Answer(const QString& text) override {
        return text.startsWith("Data wystawienia jest ") ? mrYes : mrNo;
    }
    int ModalResult(QDialog* d) override {
        auto* pair = qobject_cast<purchasing::TFKorPoz*>(d);
        if (!pair) return 0;
        pair->setResult(0);
        QWidget* under = QApplication::activeWindow();
        pair->show();
        bench::ProcessAndPaint(pair);
        pair->Eil2->setFocus();
        pair->Eil2->selectAll();
        bench::TypeKeys(pair->Eil2, quantityTyped);
        pair->Bzap->click();
        const int answer = pair->result();
        pair->hide();
        if (under) under->activateWindow();
        return answer;
    }
};
CorrectionUi* g_ui = nullptr;

// A private copy of the firm (the benchmarks write pairs), a corrected invoice of 200 lines and
// a provisional correction with a pair for each; for the window's clicks a session, the editor's
// screens and invoices of 20 lines (each two of the firm's invoices' lines under one header, the
// buyer's particulars as a saved invoice has them, its client the first one's).
class CorrectionFirm {
  public:
    CorrectionFirm() {
        QString error;
        const QString copy = bench::CopyBenchFirmTo(dir_.path());
        ConnectionSettings s;
        s.database = copy;
        if (!dm_.Open(s, &error)) std::abort();
        DM1 = &dm_;
        SetSessionFirmPrefix("firma");
        if (!CreateFirmTables("firma")) {
            std::fprintf(stderr, "tables not completed: %s\n", qPrintable(LastExecError));
            std::abort();
        }
        Settings().Clear();
        CurrentUserAlias = "bench";
        CurrentUserLevel = 5;
        WarehouseEnabled = "T";
        MultiWarehouse = "N";
        RightS3 = "T";
        auto ui = std::make_unique<CorrectionUi>();
        g_ui = ui.get();
        SetUiBackend(std::move(ui));
        kontrol_ = std::make_unique<TFkontrol>();
        Fkontrol = kontrol_.get();
        kontrol_->ComputerName = "BENCH";
        RegisterCorrectionScreens();
        if (!IsFormRegistered("TFKorPoz")) RegisterForm<purchasing::TFKorPoz>();
        if (!IsFormRegistered("TFfaktAddKZ")) RegisterForm<TFfaktAddKZ>();
        AddInvoicesOf20Lines();
        session_ = std::make_unique<Tdane>();
        dane = session_.get();
        session_->LoadSettings();
        for (int i = 0; i < kPairs; ++i) {
            TSalesLine l = Line(i);
            l.ID = QString("BENCHV.L%1").arg(i, 4, 10, QChar('0'));
            l.IDf = "BENCHV";
            l.Typ = "VAT";
            l.Akt = "T";
            if (InsertRow("spec", SalesLineRow(l)) != 1) std::abort();
            corrected << l;
        }
        header.ID = "BENCHK";
        header.Typ = "KOR";
        header.Rej = "FK";
        header.NrR = "FK/1/2024";
        header.Dwy = "20240510";
        if (!WriteCorrectionHeader(header, {"FV/1/2024", "20240501"}, true)) std::abort();
        for (int i = 0; i < kPairs; ++i)
            if (!AddSalesCorrectionPair(header, PairInputFromLine(corrected[i], "N", "zw"), "N").ok)
                std::abort();
        bench::AtBenchEnd([this] {
            DestroyForms();
            kontrol_->DiscardUnsavedDocuments(false, "faktury");
            Fkontrol = nullptr;
            kontrol_.reset();
            dane = nullptr;
            session_.reset();
            dm_.Close();
            if (DM1 == &dm_) DM1 = nullptr;
        });
    }
    static TSalesLine Line(int i) {
        TSalesLine l;
        l.Kod = QString("%1").arg(2 + (i % 40) * 10, 6, 10, QChar('0'));
        l.Nazw = "Towar " + l.Kod;
        l.Mag = "1";
        l.JM = "szt";
        l.il = 3;
        l.CN = 10;
        l.CB = 12.3;
        l.Vat = 23;
        l.NVat = "23%";
        return l;
    }
    // The n-th invoice of 20 lines (round and round).
    static QString Invoice20(int n) { return QString("B20.%1").arg(n % kInvoices20); }
    // The n-th purchase of 20 lines (round and round).
    static QString Purchase20(int n) { return QString("PZ20.%1").arg(n % kInvoices20); }
    TSalesHeader header;
    QList<TSalesLine> corrected;

  private:
    // Invoice B20.n: the header of the firm's invoice F.(2n), the lines of F.(2n) and F.(2n+1).
    void AddInvoicesOf20Lines() {
        Transaction tx;
        for (int n = 0; n < kInvoices20; ++n) {
            TSalesHeader h;
            if (!LoadSalesHeader("faktury", QString("F.%1").arg(2 * n), h)) {
                std::fprintf(stderr, "no invoice F.%d: %s\n", 2 * n, qPrintable(LastExecError));
                std::abort();
            }
            h.ID = Invoice20(n);
            h.NrR = QString("FV/B20/%1").arg(n);
            h.NIP = "5260250274";
            h.Nazw = "Firma Handlowa Sp. z o.o.";
            h.KodP = "00-001";
            h.Mias = "Warszawa";
            h.Ulic = "Długa 1";
            h.Fp = "przelew";
            Row row{{"ID", h.ID}, {"Akt", QString("T")}, {"Anul", QString("N")}, {"Wers", 0}};
            row << SalesHeaderRow(h, true, true);
            if (InsertRow("faktury", row) != 1) std::abort();
            int line = 0;
            for (int part = 0; part < 2; ++part) {
                QList<TSalesLine> lines;
                if (!LoadCorrectedLines(QString("F.%1").arg(2 * n + part), {}, lines)) std::abort();
                for (TSalesLine l : lines) {
                    l.ID = QString("%1.L%2").arg(h.ID).arg(line++, 2, 10, QChar('0'));
                    l.IDf = h.ID;
                    l.NrR = h.NrR;
                    if (InsertRow("spec", SalesLineRow(l)) != 1) std::abort();
                }
            }
            if (line != kInvoiceLines) std::abort();
            AddPurchaseOf20Lines(n, h);
        }
        if (!tx.Commit()) std::abort();
    }
    // Purchase PZ20.n from the supplier of invoice B20.n (its header h), the same 20 lines of
    // goods bought at their net prices.
    static void AddPurchaseOf20Lines(int n, const TSalesHeader& h) {
        const QString id = Purchase20(n);
        const QString nrR = QString("ZAK/B20/%1").arg(n);
        const Row header{{"ID", id},           {"Typ", QString("ZAK")}, {"Rej", QString("ZAK")},
                         {"Nr", n + 1},        {"Rok", h.Dwy.left(4)},  {"Mc", h.Dwy.mid(4, 2)},
                         {"NrR", nrR},         {"Dwy", h.Dwy},          {"Dfa", h.Dwy},
                         {"Fak", QString("FV %1/B20").arg(n)},          {"Alias", h.Alias},
                         {"IDk", h.IDk},       {"NIP", h.NIP},          {"Nazw", h.Nazw},
                         {"KodP", h.KodP},     {"Mias", h.Mias},        {"Ulic", h.Ulic},
                         {"NB", QString("N")}, {"Wal", QString("PLN")}, {"Kurs", 1.0},
                         {"KI", QString("0")}, {"Akt", QString("T")},   {"Anul", QString("N")},
                         {"Wers", 0}};
        if (InsertRow("zakupy", header) != 1) std::abort();
        QList<TSalesLine> lines;
        if (!LoadCorrectedLines(Invoice20(n), {}, lines) || lines.size() != kInvoiceLines)
            std::abort();
        int line = 0;
        for (TSalesLine l : lines) {
            l.ID = QString("%1.L%2").arg(id).arg(line, 2, 10, QChar('0'));
            l.IDf = id;
            l.NrR = nrR;
            l.Poz = ++line;
            l.Typ = "ZAK";
            l.Cz = l.CN;
            if (InsertRow("spec", SalesLineRow(l)) != 1) std::abort();
        }
    }
    QTemporaryDir dir_;
    TDM1 dm_;
    std::unique_ptr<TFkontrol> kontrol_;
    std::unique_ptr<Tdane> session_;
};

CorrectionFirm& Firm() {
    static CorrectionFirm firm;
    return firm;
}

void RunBare(benchmark::State& st, const QString& sql, const QVariantList& params) {
    QSqlQuery q(DM1->Db());
    q.setForwardOnly(true);
    for (auto _ : st) {
        q.prepare(sql);
        for (const QVariant& v : params) q.addBindValue(v);
        if (!q.exec()) {
            st.SkipWithError("statement failed");
            break;
        }
        int n = 0;
        while (q.next()) {
            benchmark::DoNotOptimize(q.value(0));
            ++n;
        }
        benchmark::DoNotOptimize(n);
    }
}

void BM_LoadCorrectionPairsWithTotals(benchmark::State& st) {
    CorrectionFirm& f = Firm();
    for (auto _ : st) {
        QList<TSalesLine> lines;
        if (!LoadSalesCorrectionLines(f.header.ID, lines) || lines.size() != 2 * kPairs) {
            st.SkipWithError("pairs not read");
            break;
        }
        const TSalesTotals t = ComputeSalesCorrectionTotals(lines, "N");
        benchmark::DoNotOptimize(t.GrossTotal());
    }
}
BENCHMARK(BM_LoadCorrectionPairsWithTotals)->Unit(benchmark::kMillisecond);

void BM_BareLoadCorrectionPairs(benchmark::State& st) {
    Firm();
    RunBare(st, "SELECT * FROM firmaspec WHERE IDf = ? AND Anul <> 'T' ORDER BY IDwz, Typ DESC",
            {"BENCHK"});
}
BENCHMARK(BM_BareLoadCorrectionPairs)->Unit(benchmark::kMillisecond);

void BM_RewriteCorrectionSums(benchmark::State& st) {
    CorrectionFirm& f = Firm();
    for (auto _ : st) {
        Transaction tx;
        if (!RewriteSalesCorrectionSums(f.header.ID) || !tx.Commit()) {
            st.SkipWithError(qPrintable(LastExecError));
            break;
        }
    }
}
BENCHMARK(BM_RewriteCorrectionSums)->Unit(benchmark::kMillisecond);

void BM_Add201stPair(benchmark::State& st) {
    CorrectionFirm& f = Firm();
    const TCorrectionPairInput in = PairInputFromLine(f.corrected[7], "N", "zw");
    for (auto _ : st) {
        QElapsedTimer click;
        click.start();
        const TPairResult r = AddSalesCorrectionPair(f.header, in, "N");
        st.SetIterationTime(double(click.nsecsElapsed()) / 1e9);
        if (!r.ok) {
            st.SkipWithError(qPrintable(r.message));
            break;
        }
        DeleteSalesCorrectionPair(f.header.ID, r.pairId);  // the next pass adds the 201st again
    }
}
BENCHMARK(BM_Add201stPair)->Unit(benchmark::kMillisecond)->UseManualTime();

// "Zwrot wszystkich" of the 200-line invoice into a second correction: 400 rows, their stock and
// one rewrite of the sums.
void BM_ReturnAll200Lines(benchmark::State& st) {
    CorrectionFirm& f = Firm();
    TSalesHeader h = f.header;
    h.ID = "BENCHK2";
    if (!WriteCorrectionHeader(h, {"FV/1/2024", "20240501"}, true)) {
        st.SkipWithError(qPrintable(LastExecError));
        return;
    }
    QList<TCorrectionPairInput> inputs;
    for (const TSalesLine& l : f.corrected) inputs << PairInputFromLine(l, "N", "zw");
    for (auto _ : st) {
        QElapsedTimer click;
        click.start();
        const TPairResult r = AddSalesCorrectionPairs(h, inputs, "N");
        st.SetIterationTime(double(click.nsecsElapsed()) / 1e9);
        if (!r.ok) {
            st.SkipWithError(qPrintable(r.message));
            break;
        }
        // An empty second correction again for the next pass.
        DeleteSalesCorrection(h.ID);
        WriteCorrectionHeader(h, {"FV/1/2024", "20240501"}, true);
    }
}
BENCHMARK(BM_ReturnAll200Lines)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_LoadCorrectedLines(benchmark::State& st) {
    Firm();
    for (auto _ : st) {
        QList<TSalesLine> lines;
        if (!LoadCorrectedLines("BENCHV", {}, lines) || lines.size() != kPairs) {
            st.SkipWithError("lines not read");
            break;
        }
        benchmark::DoNotOptimize(lines.size());
    }
}
BENCHMARK(BM_LoadCorrectedLines)->Unit(benchmark::kMillisecond);

// The invoice's kind by its key, then its lines by the index on IDf.
void BM_BareLoadCorrectedLines(benchmark::State& st) {
    Firm();
    RunBare(st, "SELECT * FROM firmaspec WHERE IDf = ? AND Anul <> 'T' ORDER BY ID", {"BENCHV"});
}
BENCHMARK(BM_BareLoadCorrectedLines)->Unit(benchmark::kMillisecond);

// ---- the editor's clicks -------------------------------------------------------------------

using bench::ClickCommit;

// The editor opened for a new correction of the document, shown (to its paint by the caller).
TFfaktAddK* ShowNewCorrection(const QString& corrected, const QString& kind) {
    auto* ed = EnsureForm<TFfaktAddK>();
    ed->OpenMode = "N";
    ed->CorrectedID = corrected;
    ed->CorrectedKind = kind;
    ed->DocKind.clear();
    ed->show();
    return ed;
}
void Paint(QWidget* w) { bench::ProcessAndPaint(w); }

// The purchase correction editor opened for a new correction of the purchase, shown (to its
// paint by the caller).
TFfaktAddKZ* ShowNewPurchaseCorrection(const QString& purchase) {
    auto* k = EnsureForm<TFfaktAddKZ>();
    k->OpenMode = "N";
    k->CorrectedID = purchase;
    k->SupplierID.clear();
    k->show();
    return k;
}
// The corrected line's row chosen and an operation of the panel clicked: "ZWR1" its return,
// "WYB" the pair dialog with its values.
void PurchaseOperation(TFfaktAddKZ* k, int row, const QString& code) {
    k->DBG->selectRow(row);
    k->APoperacje->Click(code);
}

// The corrected line's row chosen and an operation of the panel clicked.
void Operation(TFfaktAddK* ed, int row, const QString& code) {
    ed->PageC->setCurrentIndex(1);
    ed->SGp->setCurrentCell(row, 1);
    ed->APoperacje->Click(code);
}

int g_opened = 0;  // corrections opened by any case, each of an invoice after the last one's

// A new correction of a document of 20 lines opened by `open` (of the next one), to its painted
// window (the provisional header written where the editor writes it, the corrected lines listed,
// `lines` of them); its closing, which discards it, is not timed.
void OpeningClicks(benchmark::State& st, const std::function<QDialog*()>& open,
                   const std::function<int()>& lines) {
    Firm();
    for (auto _ : st) {
        QElapsedTimer click;
        CALLGRIND_TOGGLE_COLLECT;  // under callgrind --collect-atstart=no: the opening alone
        click.start();
        QDialog* ed = open();
        Paint(ed);
        const qint64 took = click.nsecsElapsed();
        CALLGRIND_TOGGLE_COLLECT;
        st.SetIterationTime(double(took) / 1e9);
        const int listed = lines();
        ed->reject();
        Paint(ed);
        if (listed != kInvoiceLines) {
            st.SkipWithError(qPrintable(QString("%1 lines listed").arg(listed)));
            break;
        }
    }
}
// Its statements, recorded from an opening after one before it, committed as `commit`.
void OpeningBare(benchmark::State& st, const std::function<QDialog*()>& open, ClickCommit commit) {
    Firm();
    QDialog* ed = open();
    Paint(ed);
    ed->reject();
    const auto recorded = bench::StatementsOfClicks(ed, {[&open] { open(); }});
    ed->reject();
    Paint(ed);
    bench::RunBareRecordedClicks(st, recorded, {commit}, 1);
}
QDialog* OpenNextSalesCorrection() {
    return ShowNewCorrection(CorrectionFirm::Invoice20(++g_opened), "VAT");
}
QDialog* OpenNextPurchaseCorrection() {
    return ShowNewPurchaseCorrection(CorrectionFirm::Purchase20(++g_opened));
}
void BM_ClickCorrectionOpening20Lines(benchmark::State& st) {
    OpeningClicks(st, OpenNextSalesCorrection, [] { return EnsureForm<TFfaktAddK>()->SGp->rowCount(); });
}
BENCHMARK(BM_ClickCorrectionOpening20Lines)->Unit(benchmark::kMillisecond)->UseManualTime();
// The provisional header's write is a draft's commit.
void BM_BareCorrectionOpening20Lines(benchmark::State& st) {
    OpeningBare(st, OpenNextSalesCorrection, ClickCommit::Draft);
}
BENCHMARK(BM_BareCorrectionOpening20Lines)->Unit(benchmark::kMillisecond)->UseRealTime();
// The purchase correction's opening writes no header (its first pair does).
void BM_ClickPurchaseCorrectionOpening20Lines(benchmark::State& st) {
    OpeningClicks(st, OpenNextPurchaseCorrection,
                  [] { return EnsureForm<TFfaktAddKZ>()->Corrected->rowCount({}); });
}
BENCHMARK(BM_ClickPurchaseCorrectionOpening20Lines)->Unit(benchmark::kMillisecond)->UseManualTime();
void BM_BarePurchaseCorrectionOpening20Lines(benchmark::State& st) {
    OpeningBare(st, OpenNextPurchaseCorrection, ClickCommit::Draft);
}
BENCHMARK(BM_BarePurchaseCorrectionOpening20Lines)->Unit(benchmark::kMillisecond)->UseRealTime();

// A correction editor the lines' clicks are timed on: a new correction of the next document of
// 20 lines opened, shown and painted on the page of its corrected lines; a corrected line's
// operation clicked; the rows of pairs it shows; a corrected line's quantity; and, for the bare
// side, what makes provisional corrections as the opened one was written (empty when it was not
// read back), each call another one's identifier.
struct TCorrectionScreen {
    std::function<QDialog*()> openNext;
    std::function<void(int row, const QString& code)> operation;
    std::function<int()> pairRows;
    std::function<double(int row)> quantity;
    struct TCopies {
        QString opened;
        std::function<QString()> another;
    };
    std::function<TCopies()> provisionalCopies;
    // The saving's side: the correction's identifier, Zapisz clicked (the window closed, saved or
    // not; false when not), the saved correction deleted with what its pairs did to stock, and for
    // the bare side the corrections each round of the recorded opening's clicks writes into.
    std::function<QString()> docId;
    std::function<bool()> save;
    std::function<bool(const QString&)> deleteSaved;
    std::function<TCopies()> savedCopies;
};
TCorrectionScreen SalesCorrectionScreen();
TCorrectionScreen PurchaseCorrectionScreen();

// The lines of a correction of a 20-line document, one a click, each returned whole ("Zwrot")
// or its quantity lowered by one in the pair dialog ("Koryguj"), to the painted pairs; after the
// 20th line the correction is closed (discarded) and the next document's opened, outside the time.
void PairClicks(benchmark::State& st, const TCorrectionScreen& screen, const QString& code) {
    Firm();
    QDialog* ed = nullptr;
    int row = kInvoiceLines;
    for (auto _ : st) {
        if (row == kInvoiceLines) {
            if (ed) ed->reject();
            ed = screen.openNext();
            row = 0;
        }
        g_ui->quantityTyped = QString::number(qint64(screen.quantity(row)) - 1);
        const int pairs = screen.pairRows();
        QElapsedTimer click;
        CALLGRIND_TOGGLE_COLLECT;  // under callgrind --collect-atstart=no: the click alone
        click.start();
        screen.operation(row++, code);
        Paint(ed);
        const qint64 took = click.nsecsElapsed();
        CALLGRIND_TOGGLE_COLLECT;
        CALLGRIND_DUMP_STATS_AT(qPrintable(QString("pair %1 of its correction").arg(row)));
        st.SetIterationTime(double(took) / 1e9);
        if (screen.pairRows() != pairs + 2) {
            st.SkipWithError(qPrintable("no pair added: " + g_ui->lastNotice));
            break;
        }
    }
    if (ed) {
        ed->reject();
        Paint(ed);
    }
}
void BM_ClickCorrectionLineReturned(benchmark::State& st) {
    PairClicks(st, SalesCorrectionScreen(), "Z");
}
BENCHMARK(BM_ClickCorrectionLineReturned)->Unit(benchmark::kMillisecond)->UseManualTime();
void BM_ClickCorrectionQuantityChanged(benchmark::State& st) {
    PairClicks(st, SalesCorrectionScreen(), "W");
}
BENCHMARK(BM_ClickCorrectionQuantityChanged)->Unit(benchmark::kMillisecond)->UseManualTime();
void BM_ClickPurchaseCorrectionLineReturned(benchmark::State& st) {
    PairClicks(st, PurchaseCorrectionScreen(), "ZWR1");
}
BENCHMARK(BM_ClickPurchaseCorrectionLineReturned)->Unit(benchmark::kMillisecond)->UseManualTime();
void BM_ClickPurchaseCorrectionQuantityChanged(benchmark::State& st) {
    PairClicks(st, PurchaseCorrectionScreen(), "WYB");
}
BENCHMARK(BM_ClickPurchaseCorrectionQuantityChanged)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
// Under callgrind (--collect-atstart=no) the pairs of two corrections, each pair counted in its
// own dump ("pair N of its correction"): the first pairs beside the steady ones.
const bool countedPairs = [] {
    if (!RUNNING_ON_VALGRIND) return false;
    const struct {
        const char* name;
        TCorrectionScreen (*screen)();
        const char* code;
    } counted[] = {{"BM_CountCorrectionLinesReturned", SalesCorrectionScreen, "Z"},
                   {"BM_CountCorrectionQuantitiesChanged", SalesCorrectionScreen, "W"},
                   {"BM_CountPurchaseCorrectionLinesReturned", PurchaseCorrectionScreen, "ZWR1"},
                   {"BM_CountPurchaseCorrectionQuantitiesChanged", PurchaseCorrectionScreen, "WYB"}};
    for (const auto& c : counted)
        benchmark::RegisterBenchmark(c.name,
                                     [screen = c.screen, code = QString(c.code)](
                                         benchmark::State& st) { PairClicks(st, screen(), code); })
            ->Iterations(2 * kInvoiceLines)
            ->UseManualTime();
    return true;
}();

// The provisional correction the editor shows, as its opening wrote it (before the clicks to be
// recorded on it), and another one written as it was.
struct TOpenedCorrection {
    QString id;
    TSalesHeader header;
    TCorrectedRef ref;
    bool read = false;
    QString Another() {
        header.ID = NewRecordId("K");
        return WriteCorrectionHeader(header, ref, true) ? header.ID : QString();
    }
};
TOpenedCorrection OpenedCorrection(const TFfaktAddK* ed) {
    TOpenedCorrection c;
    c.id = ed->DocID;
    c.read = LoadSalesHeader("faktury", c.id, c.header) && LoadCorrectedRef(c.id, c.ref);
    return c;
}

TCorrectionScreen SalesCorrectionScreen() {
    Firm();
    TFfaktAddK* const ed = EnsureForm<TFfaktAddK>();
    TCorrectionScreen s;
    s.openNext = [ed] {
        ShowNewCorrection(CorrectionFirm::Invoice20(++g_opened), "VAT");
        Paint(ed);
        ed->PageC->setCurrentIndex(1);
        Paint(ed);
        return static_cast<QDialog*>(ed);
    };
    s.operation = [ed](int row, const QString& code) { Operation(ed, row, code); };
    s.pairRows = [ed] { return ed->SG->rowCount(); };
    s.quantity = [ed](int row) { return ed->CorrectedLines().value(row).il; };
    s.provisionalCopies = [ed] {
        auto opened = std::make_shared<TOpenedCorrection>(OpenedCorrection(ed));
        if (!opened->read) return TCorrectionScreen::TCopies{};
        return TCorrectionScreen::TCopies{opened->id, [opened] { return opened->Another(); }};
    };
    s.docId = [ed] { return ed->DocID; };
    s.save = [ed] {
        if (!ed->BzapClick()) {
            ed->reject();
            return false;
        }
        ed->accept();
        return true;
    };
    s.deleteSaved = [](const QString& id) { return DeleteSalesCorrection(id); };
    s.savedCopies = s.provisionalCopies;
    return s;
}

TCorrectionScreen PurchaseCorrectionScreen() {
    Firm();
    TFfaktAddKZ* const k = EnsureForm<TFfaktAddKZ>();
    TCorrectionScreen s;
    s.openNext = [k] {
        ShowNewPurchaseCorrection(CorrectionFirm::Purchase20(++g_opened));
        Paint(k);
        return static_cast<QDialog*>(k);
    };
    s.operation = [k](int row, const QString& code) { PurchaseOperation(k, row, code); };
    s.pairRows = [k] { return k->SG->rowCount(); };
    s.quantity = [k](int row) { return k->Corrected->Value(row, "il").toDouble(); };
    s.provisionalCopies = [k] {
        auto h = std::make_shared<TCorrectionHeader>();
        if (!LoadCorrectionHeader(k->DocID, *h)) return TCorrectionScreen::TCopies{};
        return TCorrectionScreen::TCopies{k->DocID, [h] {
                                              h->ID = NewRecordId("K");
                                              return WriteCorrectionDraftHeader(*h) ? h->ID
                                                                                   : QString();
                                          }};
    };
    s.docId = [k] { return k->DocID; };
    s.save = [k] {
        k->Bzap->click();
        if (!k->isVisible()) return true;
        k->reject();
        return false;
    };
    // a saved correction made a draft again, which its discarding takes with its stock
    s.deleteSaved = [](const QString& id) {
        Transaction tx;
        return ExecSql("UPDATE " + Tab("zakupy") + " SET Akt = ? WHERE ID = ?",
                       {QString("$"), id}) == 1 &&
               ExecSql("UPDATE " + Tab("spec") + " SET Akt = ? WHERE IDf = ?", {QString("$"), id}) >
                   0 &&
               DiscardCorrectionDrafts(id) && tx.Commit();
    };
    // the opening writes no header: the first pair's click writes it under the identifier given
    s.savedCopies = [k] {
        return TCorrectionScreen::TCopies{k->DocID, [] { return NewRecordId("K"); }};
    };
    return s;
}

// Clicks recorded on the opened correction run bare, perPass a pass, each round of them (every
// recorded click once) into a provisional correction of its own written as the opened one was
// (another, outside the time, empty when it could not be written): on the recorded one the rows
// of every round would pile up.
void RunBareIntoCorrectionsOfTheirOwn(benchmark::State& st, bench::TRecordedClicks& bare,
                                      const QString& openedId,
                                      const std::function<QString()>& another, int perPass) {
    qint64 statements = 0;
    int clicks = 0;
    QHash<QString, QString> replaced;
    for (auto _ : st) {
        if (clicks % bare.Count() == 0) {
            const QString id = another();
            if (id.isEmpty()) {
                st.SkipWithError(qPrintable(LastExecError));
                break;
            }
            replaced[openedId] = id;
        }
        clicks += perPass;
        QElapsedTimer click;
        click.start();
        statements += bare.Run(perPass, replaced);
        st.SetIterationTime(double(click.nsecsElapsed()) / 1e9);
    }
    st.counters["statements"] =
        benchmark::Counter(double(statements), benchmark::Counter::kAvgIterations);
}

// Their statements: those of the lines after the first of a correction, each a draft's commit,
// each round of them into a provisional correction of its own.
void PairClicksBare(benchmark::State& st, const TCorrectionScreen& screen, const QString& code) {
    Firm();
    QDialog* ed = screen.openNext();
    screen.operation(0, code);
    Paint(ed);
    QList<std::function<void()>> clicks;
    for (int row = 1; row < kInvoiceLines; ++row)
        clicks << [&screen, row, code] {
            g_ui->quantityTyped = QString::number(qint64(screen.quantity(row)) - 1);
            screen.operation(row, code);
        };
    TCorrectionScreen::TCopies copies = screen.provisionalCopies();
    const auto recorded = bench::StatementsOfClicks(ed, clicks);
    const bool added = screen.pairRows() == 2 * kInvoiceLines;
    ed->reject();
    Paint(ed);
    if (!copies.another || !added) {
        st.SkipWithError(qPrintable("pairs not added: " + g_ui->lastNotice));
        return;
    }
    QList<ClickCommit> commits;
    for (int i = 0; i < recorded.size(); ++i) commits << ClickCommit::Draft;
    bench::TRecordedClicks bare(recorded, commits);
    RunBareIntoCorrectionsOfTheirOwn(st, bare, copies.opened, copies.another, 1);
    for (const char* table : {"faktury", "zakupy"}) Fkontrol->DiscardUnsavedDocuments(false, table);
}
void BM_BareCorrectionLineReturned(benchmark::State& st) {
    PairClicksBare(st, SalesCorrectionScreen(), "Z");
}
BENCHMARK(BM_BareCorrectionLineReturned)->Unit(benchmark::kMillisecond)->UseManualTime();
void BM_BareCorrectionQuantityChanged(benchmark::State& st) {
    PairClicksBare(st, SalesCorrectionScreen(), "W");
}
BENCHMARK(BM_BareCorrectionQuantityChanged)->Unit(benchmark::kMillisecond)->UseManualTime();
void BM_BarePurchaseCorrectionLineReturned(benchmark::State& st) {
    PairClicksBare(st, PurchaseCorrectionScreen(), "ZWR1");
}
BENCHMARK(BM_BarePurchaseCorrectionLineReturned)->Unit(benchmark::kMillisecond)->UseManualTime();
void BM_BarePurchaseCorrectionQuantityChanged(benchmark::State& st) {
    PairClicksBare(st, PurchaseCorrectionScreen(), "WYB");
}
BENCHMARK(BM_BarePurchaseCorrectionQuantityChanged)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// Zapisz of the correction the editor shows (rows: the rows of pairs it should show), the window
// closed as saved.
std::function<void()> SavingClick(const TCorrectionScreen& screen, int rows, QString* fault) {
    return [&screen, rows, fault] {
        g_ui->lastNotice.clear();
        if (screen.pairRows() != rows) *fault = QString("%1 rows of pairs").arg(screen.pairRows());
        if (!screen.save()) *fault = "not saved: " + g_ui->lastNotice;
    };
}

// A new correction of a document of 20 lines (opened and painted outside the time): every line
// returned ("Zwrot wszystkich") and Zapisz, from the first click to the committed save; the saved
// correction deleted after it (outside the time), its document whole again for a later round.
QList<std::function<void()>> ReturnAllSavedClicks(const TCorrectionScreen& screen,
                                                  const QString& code, QString* fault) {
    return {[&screen, code] { screen.operation(0, code); },
            SavingClick(screen, 2 * kInvoiceLines, fault)};
}
void ReturnAllSaved(benchmark::State& st, const TCorrectionScreen& screen, const QString& code) {
    QString fault;
    for (auto _ : st) {
        QDialog* ed = screen.openNext();
        const QString made = screen.docId();
        QElapsedTimer click;
        click.start();
        for (const std::function<void()>& c : ReturnAllSavedClicks(screen, code, &fault)) {
            c();
            Paint(ed);
        }
        st.SetIterationTime(double(click.nsecsElapsed()) / 1e9);
        if (!fault.isEmpty()) {
            st.SkipWithError(qPrintable(fault));
            break;
        }
        // the document whole again for its next round (there are kInvoices20 of them)
        if (!screen.deleteSaved(made)) {
            st.SkipWithError(qPrintable(LastExecError));
            break;
        }
    }
}
// Their statements as the clicks ran them: the pairs a draft's commit, Zapisz one commit; each
// pass into a correction of its own (savedCopies).
void ReturnAllSavedBare(benchmark::State& st, const TCorrectionScreen& screen,
                        const QString& code) {
    QDialog* ed = screen.openNext();
    TCorrectionScreen::TCopies copies = screen.savedCopies();
    QString fault;
    const auto recorded = bench::StatementsOfClicks(ed, ReturnAllSavedClicks(screen, code, &fault));
    Paint(ed);
    if (!copies.another || !fault.isEmpty())
        return st.SkipWithError(qPrintable("not saved: " + fault));
    bench::TRecordedClicks bare(recorded, {ClickCommit::Draft, ClickCommit::Save});
    RunBareIntoCorrectionsOfTheirOwn(st, bare, copies.opened, copies.another, 2);
}
void BM_ClickCorrectionReturnAllSaved(benchmark::State& st) {
    ReturnAllSaved(st, SalesCorrectionScreen(), "ZWRX");
}
BENCHMARK(BM_ClickCorrectionReturnAllSaved)->Unit(benchmark::kMillisecond)->UseManualTime();
void BM_BareCorrectionReturnAllSaved(benchmark::State& st) {
    ReturnAllSavedBare(st, SalesCorrectionScreen(), "ZWRX");
}
BENCHMARK(BM_BareCorrectionReturnAllSaved)->Unit(benchmark::kMillisecond)->UseManualTime();
void BM_ClickPurchaseCorrectionReturnAllSaved(benchmark::State& st) {
    ReturnAllSaved(st, PurchaseCorrectionScreen(), "ZWRX");
}
BENCHMARK(BM_ClickPurchaseCorrectionReturnAllSaved)->Unit(benchmark::kMillisecond)->UseManualTime();
void BM_BarePurchaseCorrectionReturnAllSaved(benchmark::State& st) {
    ReturnAllSavedBare(st, PurchaseCorrectionScreen(), "ZWRX");
}
BENCHMARK(BM_BarePurchaseCorrectionReturnAllSaved)->Unit(benchmark::kMillisecond)->UseManualTime();

// A correction of a 20-line invoice saved once, its quantities lowered by one (Koryguj): the
// document the correction of a correction corrects.
QString SavedCorrection() {
    static const QString id = [] {
        TFfaktAddK* ed = ShowNewCorrection(CorrectionFirm::Invoice20(++g_opened), "VAT");
        Paint(ed);
        for (int row = 0; row < kInvoiceLines; ++row) {
            g_ui->quantityTyped = QString::number(qint64(ed->CorrectedLines().value(row).il) - 1);
            Operation(ed, row, "W");
        }
        const QString made = ed->DocID;
        const bool saved = ed->SG->rowCount() == 2 * kInvoiceLines && ed->BzapClick();
        if (saved) ed->accept();
        else ed->reject();
        Paint(ed);
        return saved ? made : QString();
    }();
    return id;
}

// A correction of the saved correction: opened, every line returned ("Zwrot wszystkich"),
// Zapisz; from the first click to the committed save.
QList<std::function<void()>> CorrectionOfCorrectionClicks(QString* fault) {
    return {[] { ShowNewCorrection(SavedCorrection(), "KOR"); },
            [] { Operation(EnsureForm<TFfaktAddK>(), 0, "ZWRX"); },
            [fault] {
                static const TCorrectionScreen sales = SalesCorrectionScreen();
                SavingClick(sales, 4 * kInvoiceLines, fault)();
            }};
}
void BM_ClickCorrectionOfACorrection(benchmark::State& st) {
    Firm();
    if (SavedCorrection().isEmpty()) return st.SkipWithError("no correction saved");
    QString fault;
    for (auto _ : st) {
        for (const std::function<void()>& click : CorrectionOfCorrectionClicks(&fault)) {
            click();
            Paint(EnsureForm<TFfaktAddK>());
        }
        if (!fault.isEmpty()) {
            st.SkipWithError(qPrintable(fault));
            break;
        }
    }
}
BENCHMARK(BM_ClickCorrectionOfACorrection)->Unit(benchmark::kMillisecond)->UseRealTime();
// Its statements as the editor ran them (after one before it): the opening's draft header, the
// pairs as a draft, Zapisz one commit.
void BM_BareCorrectionOfACorrection(benchmark::State& st) {
    Firm();
    if (SavedCorrection().isEmpty()) return st.SkipWithError("no correction saved");
    QString fault;
    for (const std::function<void()>& click : CorrectionOfCorrectionClicks(&fault)) {
        click();
        Paint(EnsureForm<TFfaktAddK>());
    }
    const auto recorded =
        bench::StatementsOfClicks(EnsureForm<TFfaktAddK>(), CorrectionOfCorrectionClicks(&fault));
    if (!fault.isEmpty()) return st.SkipWithError(qPrintable(fault));
    bench::RunBareRecordedClicks(st, recorded,
                                 {ClickCommit::Draft, ClickCommit::Draft, ClickCommit::Save},
                                 int(recorded.size()));
}
BENCHMARK(BM_BareCorrectionOfACorrection)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace trovela
