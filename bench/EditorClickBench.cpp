// What the user waits for in the document editors, on a real firm's data set
// (TROVELA_BENCH_SCALE shrinks or grows it): each case timed by the wall clock from the first key
// or the click to the painted or committed result, commits included, through the real windows,
// beside the same SQL prepared once on the same connection. A sales line added by its code and by
// its barcode (the keys typed into the editor's code field, then Enter); a purchase of 20 lines
// typed by code, then Zapisz; a correction returning every line of an invoice, then Zapisz.
//
// TROVELA_BENCH_SQL=1 prints the statements each case runs (recorded on its first pass);
// TROVELA_BENCH_PHASES=1 prints the purchase's time per step of the click, per pass.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "bench/FirmData.h"
#include "core/Db.h"
#include "core/DraftCommit.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/StatementLog.h"
#include "core/Ui.h"
#include "core/forms/LinkLabel.h"
#include "database/FirmSetup.h"
#include "purchases/Register.h"
#include "purchases/TFzakAdd.h"
#include "sales/corrections/Register.h"
#include "sales/corrections/TFfaktAddK.h"
#include "sales/editor/Register.h"
#include "sales/editor/SalesLineModel.h"
#include "sales/editor/TFfaktAddL.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {
namespace {

// Nobody at the screen: notices are kept (the last one tells why a case stopped), questions
// answered "No", nothing shown modally; only the save's question about the issue date against the
// register's neighbours is answered "Yes" (the large firm's register holds documents dated after
// today, as a firm that issues ahead has).
class QuietEditorUi final : public bench::TNobodyUi {
  protected:
    int Answer(const QString& text) override {
        return text.startsWith("Data wystawienia jest ") ? mrYes : mrNo;
    }
};
QuietEditorUi* g_ui = nullptr;

QString Code(int g) { return QString("%1").arg(g + 1, 6, 10, QChar('0')); }
// The card's barcode (every card of the data set gets one).
QString Barcode(int g) { return "5900000" + Code(g); }
// A goods card of the data set (every tenth is a service).
int GoodsNumber(int n, int goods) {
    int g = int((qint64(n) * 7919) % goods);
    if (g % 10 == 0) ++g;
    return g;
}

// A private copy of the firm (the cases write) with a session, the shared services, the editors'
// screens, every card's barcode, the cash register and this month's cash report.
class EditorClickFirm {
  public:
    EditorClickFirm() : scale_(bench::BenchScale::FromEnv()) {
        QString error;
        file_ = bench::CopyBenchFirmTo(dir_.path());
        ConnectionSettings s;
        s.database = file_;
        if (!dm_.Open(s, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            std::abort();
        }
        DM1 = &dm_;
        SetSessionFirmPrefix("firma");
        if (!CreateFirmTables("firma")) std::abort();
        Settings().Clear();
        CurrentUserAlias = "bench";
        CurrentUserLevel = 5;
        WarehouseEnabled = "T";
        MultiWarehouse = "N";
        RightS3 = "T";
        RightC1 = "T";
        RightZ3 = "T";
        auto ui = std::make_unique<QuietEditorUi>();
        g_ui = ui.get();
        SetUiBackend(std::move(ui));
        session_ = std::make_unique<Tdane>();
        dane = session_.get();
        session_->LoadSettings();
        kontrol_ = std::make_unique<TFkontrol>();
        Fkontrol = kontrol_.get();
        kontrol_->ComputerName = "BENCH";
        RegisterSalesEditorScreens();
        RegisterPurchaseScreens();
        RegisterCorrectionScreens();
        {
            Transaction tx;
            ExecSql("UPDATE " + Tab("towary") + " SET KK = '5900000' || Kod");
            // The sales editor's buyer with a valid tax number (the save asks of any other).
            ExecSql("UPDATE " + Tab("klienci") + " SET NIP = '5260250274' WHERE ID = 'K.1'");
            // The buyer's particulars on the invoices, as a saved invoice has them.
            ExecSql("UPDATE " + Tab("faktury") +
                    " SET NIP = '5260250274', Nazw = 'Firma Handlowa Sp. z o.o.', KodP = "
                    "'00-001', Mias = 'Warszawa', Ulic = 'Długa 1', Fp = 'przelew'");
            bench::AddCashDesk();
            tx.Commit();
        }
        ExecSql("ANALYZE");
        bench::AtBenchEnd([this] {
            DestroyForms();
            Fkontrol = nullptr;
            kontrol_.reset();
            dane = nullptr;
            session_.reset();
            dm_.Close();
            if (DM1 == &dm_) DM1 = nullptr;
        });
    }
    const bench::BenchScale& Scale() const { return scale_; }

  private:
    bench::BenchScale scale_;
    QTemporaryDir dir_;
    QString file_;
    TDM1 dm_;
    std::unique_ptr<Tdane> session_;
    std::unique_ptr<TFkontrol> kontrol_;
};

EditorClickFirm& Firm() {
    static EditorClickFirm firm;
    return firm;
}

// The event loop's pending work: what the key or click scheduled, and the paint.
void Paint(QWidget* w) { bench::ProcessAndPaint(w); }

void Type(QWidget* w, const QString& text) { bench::TypeKeys(w, text); }
void Enter(QWidget* w) { bench::PressEnter(w); }

// With TROVELA_BENCH_SQL set, the statements of a case's first pass are printed.
class StatementDump {
  public:
    explicit StatementDump(const char* name)
        : name_(name), on_(!qEnvironmentVariableIsEmpty("TROVELA_BENCH_SQL")) {
        if (on_) RecordStatements(true);
    }
    void Done() {
        if (!on_) return;
        on_ = false;
        const QList<TRecordedStatement> all = RecordedStatements();
        RecordStatements(false);
        std::fprintf(stderr, "-- %s: %d statements\n", name_, int(all.size()));
        for (const TRecordedStatement& s : all) std::fprintf(stderr, "   %s\n", qPrintable(s.sql));
    }

  private:
    const char* name_;
    bool on_;
};

int ReadAll(QSqlQuery& q) {
    int n = 0;
    const int fields = q.record().count();
    while (q.next()) {
        for (int i = 0; i < fields; ++i) benchmark::DoNotOptimize(q.value(i));
        ++n;
    }
    q.finish();
    return n;
}
void Run(QSqlQuery& q, const QVariantList& values) {
    for (int i = 0; i < values.size(); ++i) q.bindValue(i, values[i]);
    if (!q.exec()) std::fprintf(stderr, "bare: %s\n", qPrintable(q.lastQuery()));
    if (q.isSelect()) ReadAll(q);
}

// ---- a sales line by code or by barcode -----------------------------------------------------

constexpr int kLinesPerDocument = 20;

// A new invoice in the sales editor for a buyer paying by transfer, on its lines page, the entry
// adding at Enter (no stop at the name, price or quantity).
TFfaktAddL* OpenSalesEditor() {
    TFfaktAddL* ed = bench::ShowNewSalesInvoice("K.1");
    // Paid by transfer in 14 days: the save asks no payment.
    const int transfer = ed->CBfp->findText("przelew", Qt::MatchContains);
    if (transfer >= 0)
        ed->CBfp->setCurrentIndex(transfer);
    else if (ed->CBfp->isEditable())
        ed->CBfp->setEditText("przelew");
    else
        ed->CBfp->addItem("przelew");
    if (ed->CBfp->currentText().isEmpty()) ed->CBfp->setCurrentIndex(ed->CBfp->count() - 1);
    ed->Edni->setValue(14);
    ed->PageC->setCurrentWidget(ed->TabPoz);
    ed->CBstopN->setChecked(false);
    ed->CBstopC->setChecked(false);
    ed->CBstopI->setChecked(false);
    // The active window, the keys' focus in the code field, whose list opens under it as the
    // desktop shows a pop-up.
    bench::ActivateForKeys(ed, ed->Ekod);
    return ed;
}

using bench::ClickCommit;
using bench::RunBareRecordedClicks;

// A line typed by its code (or barcode) and Enter, until it is in the grid and painted; every
// 20 lines the invoice is saved with F-12 and a new one opened (those clicks are not this one's:
// the time is taken by hand around the line).
void SalesLine(benchmark::State& st, bool byBarcode) {
    EditorClickFirm& f = Firm();
    TFfaktAddL* ed = OpenSalesEditor();
    StatementDump dump(byBarcode ? "sales line by barcode" : "sales line by code");
    static int n = 0;
    for (auto _ : st) {
        if (ed->Lines->rowCount() >= kLinesPerDocument) {
            ed->Bzap->click();
            Paint(ed);
            if (ed->isVisible()) {
                st.SkipWithError(qPrintable("not saved: " + g_ui->lastNotice));
                break;
            }
            ed = OpenSalesEditor();
        }
        const int before = ed->Lines->rowCount();
        const int g = GoodsNumber(++n, f.Scale().goods);
        QElapsedTimer click;
        click.start();
        Type(ed->Ekod, byBarcode ? Barcode(g) : Code(g));
        Enter(ed->Ekod);
        Paint(ed);
        st.SetIterationTime(double(click.nsecsElapsed()) / 1e9);
        dump.Done();
        if (ed->Lines->rowCount() != before + 1) {
            st.SkipWithError(qPrintable("no line added: " + g_ui->lastNotice));
            break;
        }
    }
    ed->Bzap->click();
    Paint(ed);
}
void BM_ClickSalesLineByCode(benchmark::State& st) { SalesLine(st, false); }
BENCHMARK(BM_ClickSalesLineByCode)->Unit(benchmark::kMillisecond)->UseManualTime();
void BM_ClickSalesLineByBarcode(benchmark::State& st) { SalesLine(st, true); }
BENCHMARK(BM_ClickSalesLineByBarcode)->Unit(benchmark::kMillisecond)->UseManualTime();

// The line's statements as the editor ran them (recorded from the lines after the first of an
// invoice, which alone reads the next position and writes the draft header's own columns), each
// prepared once, each line's ID made anew, one draft's commit each: the card by its code (by
// barcode: the code missed first, then the barcode), its price list, the line, the card's stock,
// the draft header's totals. The rows the passes added go after the last, outside the time, and
// the invoice is saved with its own lines.
void SalesLineBare(benchmark::State& st, bool byBarcode) {
    EditorClickFirm& f = Firm();
    TFfaktAddL* ed = OpenSalesEditor();
    static int n = 0;
    auto line = [&] {
        const int g = GoodsNumber(++n + 3, f.Scale().goods);
        Type(ed->Ekod, byBarcode ? Barcode(g) : Code(g));
        Enter(ed->Ekod);
    };
    line();
    Paint(ed);
    QList<std::function<void()>> lines;
    for (int i = 1; i < kLinesPerDocument; ++i) lines << line;
    const QList<QList<TRecordedStatement>> recorded = bench::StatementsOfClicks(ed, lines);
    if (ed->Lines->rowCount() != kLinesPerDocument) {
        st.SkipWithError(qPrintable("lines not added: " + g_ui->lastNotice));
        return;
    }
    RunBareRecordedClicks(st, recorded, QList<ClickCommit>(recorded.size(), ClickCommit::Draft),
                          1);
    // Each pass's line: the recorded line's ID with a suffix.
    for (const TSalesLine& l : ed->Lines->Lines())
        ExecSql("DELETE FROM " + Tab("spec") + " WHERE ID > ? AND ID < ?", {l.ID + ".", l.ID + "/"});
    ed->Bzap->click();
    Paint(ed);
    if (ed->isVisible()) st.SkipWithError(qPrintable("not saved: " + g_ui->lastNotice));
}
void BM_BareSalesLineByCode(benchmark::State& st) { SalesLineBare(st, false); }
BENCHMARK(BM_BareSalesLineByCode)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_BareSalesLineByBarcode(benchmark::State& st) { SalesLineBare(st, true); }
BENCHMARK(BM_BareSalesLineByBarcode)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- the purchase ----------------------------------------------------------------------------

// The time of each step of a click, summed over its passes (the timer of the case runs on).
class PhaseTimes {
  public:
    explicit PhaseTimes(const char* name)
        : name_(name), on_(!qEnvironmentVariableIsEmpty("TROVELA_BENCH_PHASES")) {}
    ~PhaseTimes() {
        if (!on_ || passes_ == 0) return;
        std::fprintf(stderr, "-- %s, per pass:\n", name_);
        for (const auto& [step, ns] : steps_)
            std::fprintf(stderr, "   %-24s %7.2f ms\n", step, ns / 1e6 / passes_);
    }
    void Pass() {
        ++passes_;
        timer_.start();
    }
    // The time since the last step (or the pass's start) goes to this step.
    void Step(const char* step) {
        if (!on_) return;
        const qint64 ns = timer_.nsecsElapsed();
        timer_.start();
        for (auto& [name, sum] : steps_)
            if (std::strcmp(name, step) == 0) {
                sum += ns;
                return;
            }
        steps_.push_back({step, double(ns)});
    }

  private:
    const char* name_;
    bool on_;
    int passes_ = 0;
    QElapsedTimer timer_;
    std::vector<std::pair<const char*, double>> steps_;
};

// The purchase's clicks, each to its painted result: a new purchase opened, the supplier and its
// invoice number typed, the quick entry panel open (as the editor opens it again once the user has
// opened it, F8) on the lines page; each of its 20 lines typed by code in that panel (the code
// typed, Enter, the quantity, Enter); Zapisz. The keys go where the window system sends them (to
// the code list while it is shown). The n-th purchase takes goods and an invoice number of its own.
class PurchaseClicks {
  public:
    PurchaseClicks(int n, PhaseTimes* phases) : n_(n), phases_(phases) {}
    TFzakAdd* Editor() const { return ed_; }
    // Empty, or why the purchase did not go as the user's did.
    const QString& Fault() const { return fault_; }

    // The window shown (painted as well unless `only`).
    void Show(bool only = false) {
        ed_ = EnsureForm<TFzakAdd>();
        ed_->OpenMode = "N";
        ed_->show();
        Step("opening");
        if (only) return;
        Paint(ed_);
        Step("its first paint");
    }
    void Open() {
        Show();
        ed_->Ealias->setText("HURT");
        ed_->En1->setText("Hurtownia");
        ed_->EFa->setText(QString("FV %1/2026").arg(n_));
        if (ed_->PanSs->isHidden()) {
            QKeyEvent f8(QEvent::KeyPress, Qt::Key_F8, Qt::NoModifier);
            QApplication::sendEvent(ed_, &f8);
        }
        ed_->PageC->setCurrentIndex(1);
        if (ed_->PanSs->isHidden()) fault_ = "the quick entry panel did not open";
        Step("the header's fields");
    }
    void Line(int i) {
        const int g = GoodsNumber(n_ * kLinesPerDocument + i, Firm().Scale().goods);
        ed_->Ekod->setFocus();
        ed_->Ekod->clear();
        Type(ed_->Ekod, Code(g));
        Step("codes typed");
        Enter(ed_->Ekod);
        Step("codes' Enter");
        ed_->Ei->setText("2");
        Enter(ed_->Ei);
        Step("quantities' Enter");
        Paint(ed_);
        Step(i == 0 ? "the lines page painted" : "lines painted");
        if (fault_.isEmpty() && ed_->Lines().size() != i + 1)
            fault_ = QString("%1 lines: ").arg(ed_->Lines().size()) + g_ui->lastNotice;
    }
    void Save() {
        ed_->Bzap->click();
        Step("Zapisz");
        Paint(ed_);
        Step("its paint");
        if (fault_.isEmpty() && ed_->isVisible()) {
            fault_ = "not saved: " + g_ui->lastNotice;
            ed_->hide();
        }
    }
    // Each click as a step of its own (for the statements of each).
    QList<std::function<void()>> Steps() {
        QList<std::function<void()>> steps{[this] { Open(); }};
        for (int i = 0; i < kLinesPerDocument; ++i) steps << [this, i] { Line(i); };
        steps << [this] { Save(); };
        return steps;
    }

  private:
    void Step(const char* name) {
        if (phases_) phases_->Step(name);
    }
    int n_;
    PhaseTimes* phases_;
    TFzakAdd* ed_ = nullptr;
    QString fault_;
};

int g_purchases = 0;  // purchases entered by either side, each with goods of its own

// The purchase from the first click to the committed save.
void BM_ClickPurchase20LinesThenSave(benchmark::State& st) {
    Firm();
    StatementDump dump("purchase of 20 lines");
    PhaseTimes phases("purchase of 20 lines");
    for (auto _ : st) {
        phases.Pass();
        PurchaseClicks clicks(++g_purchases, &phases);
        for (const std::function<void()>& click : clicks.Steps()) click();
        dump.Done();
        if (!clicks.Fault().isEmpty()) {
            st.SkipWithError(qPrintable(clicks.Fault()));
            break;
        }
    }
}
BENCHMARK(BM_ClickPurchase20LinesThenSave)->Unit(benchmark::kMillisecond)->UseRealTime();

// The statements of a purchase's clicks as the editor ran them (recorded from a purchase entered
// after one before it, so that its supplier's card and the editor's lists are there), with the
// editor's commits: the opening reads, each line is one draft's commit, the save one commit.
void BM_BarePurchase20LinesThenSave(benchmark::State& st) {
    Firm();
    PurchaseClicks warm(++g_purchases, nullptr);
    for (const std::function<void()>& click : warm.Steps()) click();
    PurchaseClicks recorded(++g_purchases, nullptr);
    const QList<QList<TRecordedStatement>> clicks =
        bench::StatementsOfClicks(EnsureForm<TFzakAdd>(), recorded.Steps());
    if (!warm.Fault().isEmpty() || !recorded.Fault().isEmpty()) {
        st.SkipWithError(qPrintable(warm.Fault() + recorded.Fault()));
        return;
    }
    QList<ClickCommit> commits{ClickCommit::None};
    for (int i = 0; i < kLinesPerDocument; ++i) commits << ClickCommit::Draft;
    commits << ClickCommit::Save;
    RunBareRecordedClicks(st, clicks, commits, int(clicks.size()));
}
BENCHMARK(BM_BarePurchase20LinesThenSave)->Unit(benchmark::kMillisecond)->UseRealTime();

// A new purchase's window opened, to its first paint; then "Zakończ" with nothing entered, which
// closes it (the draft it may have left goes), to the editor gone. Each timed by hand.
void PurchaseNewOpening(benchmark::State& st, bool closing) {
    Firm();
    for (auto _ : st) {
        PurchaseClicks clicks(++g_purchases, nullptr);
        QElapsedTimer click;
        click.start();
        clicks.Show(true);
        Paint(clicks.Editor());
        if (closing) {
            click.start();
            clicks.Editor()->Bkon->click();
            Paint(clicks.Editor());
        }
        st.SetIterationTime(double(click.nsecsElapsed()) / 1e9);
        if (!closing) clicks.Editor()->Bkon->click();
        if (clicks.Editor()->isVisible()) {
            st.SkipWithError(qPrintable("the editor did not close: " + g_ui->lastNotice));
            break;
        }
    }
}
void BM_ClickPurchaseNewOpening(benchmark::State& st) { PurchaseNewOpening(st, false); }
BENCHMARK(BM_ClickPurchaseNewOpening)->Unit(benchmark::kMillisecond)->UseManualTime();
void BM_ClickPurchaseNewClosing(benchmark::State& st) { PurchaseNewOpening(st, true); }
BENCHMARK(BM_ClickPurchaseNewClosing)->Unit(benchmark::kMillisecond)->UseManualTime();

// Their statements: the opening's reads; the closing's, one draft's commit.
void PurchaseNewOpeningBare(benchmark::State& st, bool closing) {
    Firm();
    PurchaseClicks clicks(++g_purchases, nullptr);
    TFzakAdd* ed = EnsureForm<TFzakAdd>();
    const QList<QList<TRecordedStatement>> recorded = bench::StatementsOfClicks(
        ed, {[&] { clicks.Show(true); }, [&] { clicks.Editor()->Bkon->click(); }});
    if (ed->isVisible()) {
        st.SkipWithError("the editor did not close");
        return;
    }
    RunBareRecordedClicks(st, {recorded[closing ? 1 : 0]},
                          {closing ? ClickCommit::Draft : ClickCommit::None}, 1);
}
void BM_BarePurchaseNewOpening(benchmark::State& st) { PurchaseNewOpeningBare(st, false); }
BENCHMARK(BM_BarePurchaseNewOpening)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_BarePurchaseNewClosing(benchmark::State& st) { PurchaseNewOpeningBare(st, true); }
BENCHMARK(BM_BarePurchaseNewClosing)->Unit(benchmark::kMillisecond)->UseRealTime();

// A purchase of 20 lines saved once for the case (its ID), entered as the user does.
QString SavedPurchaseOf20Lines() {
    static const QString id = [] {
        PurchaseClicks clicks(++g_purchases, nullptr);
        clicks.Open();
        for (int i = 0; i < kLinesPerDocument; ++i) clicks.Line(i);
        const QString made = clicks.Editor()->DocID;
        clicks.Save();
        return clicks.Fault().isEmpty() ? made : QString();
    }();
    return id;
}

// The saved purchase opened from the register (mode "E"), to its first paint; its closing
// unchanged is not timed.
void OpenSavedPurchase(TFzakAdd* ed, const QString& id) {
    ed->OpenMode = "E";
    ed->DocID = id;
    ed->DocKind = "ZAK";
    ed->show();
}
void BM_ClickPurchaseSavedOpening(benchmark::State& st) {
    Firm();
    const QString id = SavedPurchaseOf20Lines();
    TFzakAdd* ed = EnsureForm<TFzakAdd>();
    for (auto _ : st) {
        QElapsedTimer click;
        click.start();
        OpenSavedPurchase(ed, id);
        Paint(ed);
        st.SetIterationTime(double(click.nsecsElapsed()) / 1e9);
        const int lines = int(ed->Lines().size());
        ed->reject();
        if (lines != kLinesPerDocument) {
            st.SkipWithError(qPrintable(QString("%1 lines shown").arg(lines)));
            break;
        }
    }
}
BENCHMARK(BM_ClickPurchaseSavedOpening)->Unit(benchmark::kMillisecond)->UseManualTime();
void BM_BarePurchaseSavedOpening(benchmark::State& st) {
    Firm();
    const QString id = SavedPurchaseOf20Lines();
    TFzakAdd* ed = EnsureForm<TFzakAdd>();
    const auto recorded = bench::StatementsOfClicks(ed, {[&] { OpenSavedPurchase(ed, id); }});
    ed->reject();
    bench::RunBareClicks(st, recorded);
}
BENCHMARK(BM_BarePurchaseSavedOpening)->Unit(benchmark::kMillisecond)->UseRealTime();

// A line typed by code in the quick entry panel of a new purchase (the code, Enter, the
// quantity, Enter), to the painted line; every 20 lines the purchase is saved and another one
// opened, outside the time.
void BM_ClickPurchaseLineByCode(benchmark::State& st) {
    Firm();
    std::optional<PurchaseClicks> clicks;
    int line = kLinesPerDocument;
    for (auto _ : st) {
        if (line == kLinesPerDocument) {
            if (clicks) clicks->Save();
            clicks.emplace(++g_purchases, nullptr);
            clicks->Open();
            Paint(clicks->Editor());
            line = 0;
        }
        QElapsedTimer click;
        click.start();
        clicks->Line(line++);
        st.SetIterationTime(double(click.nsecsElapsed()) / 1e9);
        if (!clicks->Fault().isEmpty()) {
            st.SkipWithError(qPrintable(clicks->Fault()));
            break;
        }
    }
    if (clicks) clicks->Save();
}
BENCHMARK(BM_ClickPurchaseLineByCode)->Unit(benchmark::kMillisecond)->UseManualTime();
// Its statements: those of the lines after the first (which writes the draft header) of a
// purchase, each line's ID made anew, one draft's commit each; the purchase is saved after.
void BM_BarePurchaseLineByCode(benchmark::State& st) {
    Firm();
    PurchaseClicks clicks(++g_purchases, nullptr);
    QList<std::function<void()>> lines;
    for (int i = 1; i < kLinesPerDocument; ++i) lines << [&clicks, i] { clicks.Line(i); };
    clicks.Open();
    clicks.Line(0);
    const auto recorded = bench::StatementsOfClicks(clicks.Editor(), lines);
    if (!clicks.Fault().isEmpty()) {
        st.SkipWithError(qPrintable(clicks.Fault()));
        return;
    }
    QList<ClickCommit> commits;
    for (int i = 0; i < recorded.size(); ++i) commits << ClickCommit::Draft;
    RunBareRecordedClicks(st, recorded, commits, 1);
    clicks.Save();
}
BENCHMARK(BM_BarePurchaseLineByCode)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- the correction --------------------------------------------------------------------------

// A correction of a saved invoice of ten lines: the editor opened for it, "return everything",
// Zapisz (paid back by transfer): from the first click to the committed save.
void BM_ClickCorrectionReturnAllThenSave(benchmark::State& st) {
    EditorClickFirm& f = Firm();
    StatementDump dump("correction returning every line");
    static int n = 0;
    for (auto _ : st) {
        auto* ed = EnsureForm<TFfaktAddK>();
        ed->OpenMode = "N";
        ed->CorrectedID = QString("F.%1").arg((qint64(++n) * 7907) % f.Scale().documents);
        ed->CorrectedKind = "VAT";
        ed->DocKind.clear();
        ed->show();
        Paint(ed);
        ed->APoperacje->Click("ZWRX");
        Paint(ed);
        g_ui->lastNotice.clear();
        if (!ed->BzapClick()) {
            st.SkipWithError(qPrintable("not saved: " + g_ui->lastNotice));
            ed->hide();
            break;
        }
        ed->accept();
        Paint(ed);
        dump.Done();
    }
}
BENCHMARK(BM_ClickCorrectionReturnAllThenSave)->Unit(benchmark::kMillisecond)->UseRealTime();

// The correction's statements as the editor ran them (recorded from a correction made after one
// before it, so that the editor's lists are read), with the editor's commits: the opening's draft
// header, "return everything" the lines' pairs with their stock as drafts, Zapisz one commit.
void BM_BareCorrectionReturnAllThenSave(benchmark::State& st) {
    EditorClickFirm& f = Firm();
    static int n = 0;
    TFfaktAddK* ed = nullptr;
    QString fault;
    auto steps = [&] {
        return QList<std::function<void()>>{
            [&] {
                ed = EnsureForm<TFfaktAddK>();
                ed->OpenMode = "N";
                ed->CorrectedID = QString("F.%1").arg((qint64(++n) * 7901) % f.Scale().documents);
                ed->CorrectedKind = "VAT";
                ed->DocKind.clear();
                ed->show();
            },
            [&] { ed->APoperacje->Click("ZWRX"); },
            [&] {
                g_ui->lastNotice.clear();
                if (!ed->BzapClick()) {
                    fault = "not saved: " + g_ui->lastNotice;
                    ed->hide();
                    return;
                }
                ed->accept();
            }};
    };
    for (const std::function<void()>& click : steps()) {
        click();
        Paint(ed);
    }
    const QList<QList<TRecordedStatement>> clicks = bench::StatementsOfClicks(EnsureForm<TFfaktAddK>(), steps());
    if (!fault.isEmpty()) {
        st.SkipWithError(qPrintable(fault));
        return;
    }
    RunBareRecordedClicks(st, clicks, {ClickCommit::Draft, ClickCommit::Draft, ClickCommit::Save},
                          int(clicks.size()));
}
BENCHMARK(BM_BareCorrectionReturnAllThenSave)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace trovela
