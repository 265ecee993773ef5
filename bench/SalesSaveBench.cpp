// "20 lines by code, then Zapisz" of a VAT invoice paid in cash, on a real firm's data set
// (TROVELA_BENCH_SCALE shrinks or grows it), by the wall clock with every commit, through the real
// window: a new invoice opened in the sales editor for a buyer paying in cash (its own click, not
// timed here), then from the first key: 20 codes typed into the code field (through the code list
// while it is open, as the user's keys go), each with Enter and the line painted (the line, its
// stock on the card the look-up read and the draft header's totals in one draft commit), then Zapisz (the checks and the number,
// the payment dialog accepted, then the number taken under the register lock, the header made live,
// the lines made final, the buyer's card, the cash receipt with its allocation and report, and the
// paid amount, in one transaction), to the closed window. Beside the statements the same clicks
// run, prepared once; and both again once the desktop keeps its sums (their triggers on).
//
// TROVELA_BENCH_SQL=1 prints the statements the click runs (recorded on its first pass). Under
// callgrind with --collect-atstart=no only the click is counted (from the first key to the closed
// window), each pass on its own with --dump-after=*BM_SaveInvoice20LinesCash*.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QSqlError>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <optional>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif

#include "bench/FirmData.h"
#include "core/Db.h"
#include "core/DraftCommit.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/StatementLog.h"
#include "core/Ui.h"
#include "database/FirmSetup.h"
#include "payments/Register.h"
#include "payments/TFFaktZ.h"
#include "sales/editor/Register.h"
#include "sales/editor/SalesLineModel.h"
#include "sales/editor/TFfaktAddL.h"
#include "shell/DesktopQueries.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {
namespace {

constexpr int kLines = 20;

// The user at the desk: the payment dialog accepted as proposed (cash, the whole amount), the
// printout declined, every other question answered "Yes" (in the large firm the register holds
// documents dated after today: the save asks whether to go on), the last notice or question kept
// (it tells why a pass stopped).
class CashierUi final : public bench::TNobodyUi {
  protected:
    int Answer(const QString& text) override {
        lastNotice = text;
        return text.contains("wydrukować") ? mrNo : mrYes;
    }
    int ModalResult(QDialog* d) override {
        return qobject_cast<TFFaktZ*>(d) ? int(QDialog::Accepted) : int(QDialog::Rejected);
    }
};
CashierUi* g_ui = nullptr;
// The code list's showings since the window was made ready for the keys.
std::shared_ptr<int> g_listShown;

QString Code(int g) { return QString("%1").arg(g + 1, 6, 10, QChar('0')); }
// A goods card of the data set (every tenth is a service).
int GoodsNumber(int n, int goods) {
    int g = int((qint64(n) * 7919) % goods);
    if (g % 10 == 0) ++g;
    return g;
}

// A private copy of the firm (the cases write) with a session, the shared services, the sales
// editor's screens, a buyer with a valid tax number, the cash register and this month's report.
class SaveFirm {
  public:
    SaveFirm() : scale_(bench::BenchScale::FromEnv()) {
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
        if (!CreateFirmTables("firma")) std::abort();
        Settings().Clear();
        CurrentUserAlias = "bench";
        CurrentUserLevel = 5;
        WarehouseEnabled = "T";
        MultiWarehouse = "N";
        RightS3 = "T";
        RightC1 = "T";
        auto ui = std::make_unique<CashierUi>();
        g_ui = ui.get();
        SetUiBackend(std::move(ui));
        session_ = std::make_unique<Tdane>();
        dane = session_.get();
        session_->LoadSettings();
        kontrol_ = std::make_unique<TFkontrol>();
        Fkontrol = kontrol_.get();
        kontrol_->ComputerName = "BENCH";
        RegisterSalesEditorScreens();
        RegisterPaymentScreens();
        {
            Transaction tx;
            ExecSql("UPDATE " + Tab("klienci") + " SET NIP = ? WHERE ID = ?",
                    {QString("5260250274"), QString("K.1")});
            bench::AddCashDesk();
            tx.Commit();
        }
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
    TDM1 dm_;
    std::unique_ptr<Tdane> session_;
    std::unique_ptr<TFkontrol> kontrol_;
};

SaveFirm& Firm() {
    static SaveFirm firm;
    return firm;
}

void Paint(QWidget* w) { bench::ProcessAndPaint(w); }

// The keys go where the user's go: to the code list while it is open under the field (the list
// passes them on to the field, and closes at Enter first), else to the field.
void Key(QWidget* w, int key, const QString& text, bool release) {
    QWidget* to = QApplication::activePopupWidget() ? QApplication::activePopupWidget() : w;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(to, &press);
    if (!release) return;
    to = QApplication::activePopupWidget() ? QApplication::activePopupWidget() : w;
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(to, &up);
}
void Type(QWidget* w, const QString& text) {
    for (const QChar ch : text) Key(w, 0, QString(ch), true);
}
void Enter(QWidget* w) { Key(w, Qt::Key_Return, "\r", false); }

// A new invoice in the sales editor for the buyer, paid in cash at once, on its lines page, the
// entry adding at Enter (no stop at the name, price or quantity).
TFfaktAddL* OpenCashInvoice() {
    TFfaktAddL* ed = bench::ShowNewSalesInvoice("K.1");
    const int cash = ed->CBfp->findText("gotówka", Qt::MatchFixedString);
    if (cash >= 0)
        ed->CBfp->setCurrentIndex(cash);
    else
        ed->CBfp->setEditText("Gotówka");
    ed->Edni->setValue(0);
    ed->PageC->setCurrentWidget(ed->TabPoz);
    ed->CBstopN->setChecked(false);
    ed->CBstopC->setChecked(false);
    ed->CBstopI->setChecked(false);
    // The window as the user finds it before the first key: laid out to the end (each round of
    // layout requests posts the next one up the widget tree; the paint waits for them), painted,
    // and the active window with the keyboard focus in the code field, whose list opens under it
    // as the desktop shows a pop-up (without taking the window's activation).
    g_listShown = bench::ActivateForKeys(ed, ed->Ekod);
    return ed;
}

void BM_SaveInvoice20LinesCash(benchmark::State& st) {
    SaveFirm& f = Firm();
    bool dump = !qEnvironmentVariableIsEmpty("TROVELA_BENCH_SQL");
    static int n = 0;  // the benchmark runs this function more than once
    qint64 listShown = 0, cpu = 0;
    for (auto _ : st) {
        TFfaktAddL* ed = OpenCashInvoice();
        if (dump) RecordStatements(true);
        QElapsedTimer click;
        const qint64 cpuFrom = bench::ThreadCpuNs();
        CALLGRIND_TOGGLE_COLLECT;  // under callgrind --collect-atstart=no: the click alone
        click.start();
        for (int i = 0; i < kLines; ++i) {
            Type(ed->Ekod, Code(GoodsNumber(++n, f.Scale().goods)));
            Enter(ed->Ekod);
            Paint(ed);
        }
        const int lines = ed->Lines->rowCount();
        ed->Bzap->click();
        Paint(ed);
        st.SetIterationTime(double(click.nsecsElapsed()) / 1e9);
        CALLGRIND_TOGGLE_COLLECT;
        cpu += bench::ThreadCpuNs() - cpuFrom;
        listShown += *g_listShown;
        if (dump) {
            const QList<TRecordedStatement> all = RecordedStatements();
            RecordStatements(false);
            std::fprintf(stderr, "-- 20 lines then Zapisz: %d statements\n", int(all.size()));
            for (const TRecordedStatement& s : all) std::fprintf(stderr, "   %s\n", qPrintable(s.sql));
            dump = false;
        }
        if (lines != kLines || ed->isVisible()) {
            st.SkipWithError(qPrintable(QString("%1 lines, not saved: ").arg(lines) +
                                        g_ui->lastNotice));
            ed->hide();
            break;
        }
    }
    // As on the desktop, the code list opens once a line, at its first key, and closes at Enter.
    st.counters["lists"] = double(listShown) / double(qMax<qint64>(1, st.iterations()));
    // The window thread's CPU of the timed part, ms a pass (less shaken by a loaded machine).
    st.counters["cpu_ms"] = double(cpu) / 1e6 / double(qMax<qint64>(1, st.iterations()));
}
BENCHMARK(BM_SaveInvoice20LinesCash)->Unit(benchmark::kMillisecond)->UseManualTime();

// A key typed into the code field as the user types a code, by the wall clock: the code list
// opened under the field at the first key and narrowed at the next ones, the field and the list
// painted after each key (a pass types one code of six keys; its time is a key's). Between codes,
// outside the time, the list is closed with Escape and the field emptied; the editor is closed
// without saving at the end. No statement runs: a key's goal is its own.
void BM_TypeCodeKey(benchmark::State& st) {
    SaveFirm& f = Firm();
    static int n = 0;
    TFfaktAddL* ed = OpenCashInvoice();
    qint64 listShown = 0, cpu = 0, keys = 0;
    for (auto _ : st) {
        const QString code = Code(GoodsNumber(++n, f.Scale().goods));
        QElapsedTimer typing;
        const qint64 cpuFrom = bench::ThreadCpuNs();
        CALLGRIND_TOGGLE_COLLECT;
        typing.start();
        for (const QChar ch : code) {
            Key(ed->Ekod, 0, QString(ch), true);
            Paint(ed);
        }
        st.SetIterationTime(double(typing.nsecsElapsed()) / 1e9 / double(code.size()));
        CALLGRIND_TOGGLE_COLLECT;
        cpu += bench::ThreadCpuNs() - cpuFrom;
        keys += code.size();
        listShown += *g_listShown;
        *g_listShown = 0;
        Key(ed->Ekod, Qt::Key_Escape, "\x1b", false);
        ed->Ekod->clear();
        Paint(ed);
    }
    ed->Bkon->click();  // closed without saving (the question answered "Yes")
    Paint(ed);
    // The list opens once a code, at its first key.
    st.counters["lists"] = double(listShown) / double(qMax<qint64>(1, st.iterations()));
    st.counters["cpu_ms"] = double(cpu) / 1e6 / double(qMax<qint64>(1, keys));
}
BENCHMARK(BM_TypeCodeKey)->Unit(benchmark::kMillisecond)->UseManualTime();

// The statements the same clicks run, prepared once (the texts TROVELA_BENCH_SQL lists). Per line:
// the card by its code in the line's warehouse, its price list, the next position (at the first
// line only: the draft knows it then), the line, the stock of the card read, the draft header's changed columns (at the first line read
// first, and more of them: the editor's own columns of a new document; then the totals while it is
// the draft), one draft commit. Zapisz: the register's top number and its neighbours, the earlier payments; then in one
// transaction the counter lock, the top number again, the buyer and the draft looked for, the
// header written whole, the lines read and made final, the buyer's card, the header made live, its
// paid amount, the cash register, the payment's top number, the report, the client, the payment and
// its allocation, the report's receipts and balance, the remembered payment channel; one commit.
void BM_BareSaveInvoice20LinesCash(benchmark::State& st) {
    SaveFirm& f = Firm();
    QSqlDatabase db = DM1->Db();
    const QStringList headerColumns = {
        "Typ", "IDk", "AlOdb", "Odb", "BankN", "Bank", "BankS", "Rej", "Nr", "Rok", "Mc", "NrR",
        "Alias", "Gr", "NIPx", "NIP", "Reg", "Nazw", "Nazw2", "KodP", "Mias", "Ulic", "Mail",
        "Kraj", "PrRab", "Rab", "Cen", "WarDo", "AdrDo", "Dwy", "Dsp", "Tpl", "Dni", "Fp", "WSK",
        "N0", "N1", "N2", "N3", "N4", "V1", "V2", "V4", "Wart", "Zap", "Koszt", "Przedp", "KoszVM",
        "Drozl", "RejBOK", "RejOF", "RejZS", "RejPRO", "Notk", "Zasob", "Dnext", "RejVKO", "Inf",
        "osWy", "osOd", "OW", "Przel", "NB", "Wal", "Kurs", "Defni", "UZ"};
    auto set = [](const QStringList& columns) { return columns.join(" = ?, ") + " = ?"; };
    const QString goodsColumns =
        "Kod, Nazw, JM, NVat, TU, Pkw, Kat, Gr, lokm, Mag, Vat, Cz, CzB, STAN, Waga, WagaB, CN1, "
        "CN2, CN3, CN4, CB1, CB2, CB3, CB4, ID, OstR";
    QSqlQuery byCode(db), prices(db), poz(db), line(db), stock(db), there(db),
        firstHeader(db), draftHeader(db), top(db), neighbours(db), earlier(db), lock(db),
        counter(db), buyer(db), draft(db), header(db), lines(db), final(db), card(db), live(db),
        paid(db), regs(db), ptop(db), reportNr(db), client(db), pay(db), alloc(db), reportId(db),
        add(db), balance(db), channel(db), remember(db);
    auto prepare = [](QSqlQuery& q, const QString& sql) {
        q.setForwardOnly(true);
        if (!q.prepare(sql)) std::fprintf(stderr, "bare: %s\n", qPrintable(sql));
    };
    prepare(byCode, "SELECT " + goodsColumns +
                        " FROM firmatowary WHERE Kod = ? AND Anul <> ? AND Mag = ? LIMIT 1");
    prepare(prices, "SELECT alias, NB, c1, c2, c3 FROM firmacenniki WHERE Kod = ? AND anul <> ? AND "
                    "(doid <> ? OR doid IS NULL) AND c1 <> 0 ORDER BY id");
    prepare(poz, "SELECT MAX(Poz) FROM firmaspec WHERE IDf = ?");
    prepare(line, bench::DraftLineInsert());
    prepare(stock, "UPDATE firmatowary SET RO = COALESCE(RO, 0) + ?, STAN = COALESCE(STAN, 0) + ?, "
                   "OstR = ?, Akt = ? WHERE ID = ?");
    prepare(there, "SELECT " + headerColumns.join(", ") + " FROM firmafaktury WHERE ID = ?");
    prepare(firstHeader, "UPDATE firmafaktury SET WarDo = ?, AdrDo = ?, Fp = ?, N2 = ?, V2 = ?, "
                         "Wart = ?, Zap = ?, Koszt = ?, RejZS = ?, RejPRO = ?, Notk = ?, osOd = ? "
                         "WHERE ID = ?");
    prepare(draftHeader, "UPDATE firmafaktury SET N2 = ?, V2 = ?, Wart = ?, Zap = ?, Koszt = ? "
                         "WHERE ID = ? AND Akt = ?");
    prepare(top, "SELECT Nr FROM firmafaktury WHERE Rej = ? AND Rok = ? AND Mc = ? AND Akt <> ? "
                 "ORDER BY Nr DESC LIMIT 1");
    prepare(neighbours, "SELECT ID, Nr, DWy FROM firmafaktury WHERE Rej = ? AND Nr <= ? AND Rok = ? "
                        "AND Mc = ? AND Akt <> '$' ORDER BY Nr DESC LIMIT 3");
    prepare(earlier, "SELECT ID, NrR, Data, IDp FROM firmaplatny WHERE IDd = ? AND Anul <> ? ORDER "
                     "BY Data, ID LIMIT 1");
    prepare(lock, "UPDATE firmadefs SET N2 = COALESCE(N2, 0) + 1 WHERE ID = ?");
    prepare(counter, "INSERT OR IGNORE INTO firmadefs (ID, Pole, Pole2, Nazw, N2, Akt, Anul, Wers, "
                     "UZ) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    prepare(buyer, "SELECT COUNT(*) FROM firmaklienci WHERE Alias = ? OR ID = ?");
    prepare(draft, "SELECT COUNT(*) FROM firmafaktury WHERE ID = ? AND Akt = '$'");
    prepare(header, "UPDATE firmafaktury SET " +
                        set(QStringList(headerColumns) << "Dpl" << "Wers" << "Akt" << "Anul") +
                        " WHERE ID = ?");
    prepare(lines, "SELECT ID, IDzr, ilzr, Kod, Mag FROM firmaspec WHERE IDf = ? AND Akt = '$' AND "
                   "Anul <> 'T'");
    prepare(final, "UPDATE firmaspec SET Akt = 'T', NrR = ?, Alias = ?, Kurs = ?, przel = ?, Data = ? "
                   "WHERE IDf = ? AND Anul <> 'T'");
    prepare(card, "SELECT NIP, OsU, notk, Bank, BankN, RR FROM firmaklienci WHERE ID = ?");
    prepare(live, "UPDATE firmafaktury SET Akt = ? WHERE ID = ?");
    prepare(paid, "SELECT Zap, Wart FROM firmafaktury WHERE ID = ?");
    prepare(regs, "SELECT Nazw, Nazw2, Nazw3, Pole2 FROM firmadefs WHERE Pole = ? AND (Anul <> ? OR "
                  "Anul IS NULL) ORDER BY N1 DESC, Nazw");
    prepare(ptop, "SELECT Nr FROM firmaplatn WHERE Rej = ? AND Rok = ? AND Akt <> ? ORDER BY Nr DESC "
                  "LIMIT 1");
    prepare(reportNr, "SELECT NrR FROM firmarapkb WHERE KB = ? AND Data <= ? AND DataK >= ? AND "
                      "Anul <> ? ORDER BY Data DESC LIMIT 1");
    prepare(client, "SELECT ID, Nazw, Nazw2, Ulic, KodP, Mias, BankN FROM firmaklienci WHERE Alias = "
                    "? AND (Anul <> ? OR Anul IS NULL)");
    const QStringList payColumns = {"ID", "KB", "Ki", "NrR", "Rej", "Rok", "Mc", "Nr", "RapK",
                                    "LOK", "Anul", "Wers", "BankN", "Bank", "kBankN", "kBank",
                                    "Data", "IDk", "Alias", "Nazw", "Nazw2", "Ulic", "Kodp", "Mias",
                                    "RFp", "IDd", "RejD", "Fak", "Wart", "Wal", "Tytul", "Opis",
                                    "UZ", "Akt"};
    prepare(pay, "INSERT INTO firmaplatn (" + payColumns.join(", ") + ") VALUES (" +
                     bench::BoundMarks(int(payColumns.size())) + ")");
    prepare(alloc, "INSERT INTO firmaplatny (ID, IDp, Data, NrR, RFp, IDd, RejD, Fak, Wart, Wal, UZ, "
                   "LOK, Akt, Anul, Wers) VALUES (" + bench::BoundMarks(15) + ")");
    prepare(reportId, "SELECT ID FROM firmarapkb WHERE KB = ? AND Data <= ? AND DataK >= ? AND Anul "
                      "<> ? ORDER BY Data DESC LIMIT 1");
    prepare(add, "UPDATE firmarapkb SET Wp = COALESCE(Wp, 0) + ?, Akt = ? WHERE ID = ?");
    prepare(balance, "SELECT Sp, Wp, Wy FROM firmarapkb WHERE ID = ?");
    prepare(channel, "SELECT ID, Nazw, Nazw4 FROM firmadefs WHERE Pole = ? AND Anul <> ? ORDER BY N1 "
                     "DESC, Nazw, ID LIMIT 1");
    prepare(remember, "INSERT INTO firmadefs (ID, Pole, Pole2, Nazw, Nazw4, N1, F1, Akt, Anul, Wers, "
                      "UZ) VALUES (" + bench::BoundMarks(11) + ")");
    // Answers the first row's value of the column.
    auto run = [](QSqlQuery& q, const QVariantList& values, int column = 0) {
        for (int i = 0; i < values.size(); ++i) q.bindValue(i, values[i]);
        if (!q.exec()) std::fprintf(stderr, "bare: %s\n", qPrintable(q.lastError().text()));
        QVariant first;
        if (q.isSelect()) {
            const int fields = q.record().count();
            for (bool at = q.next(); at; at = q.next()) {
                if (!first.isValid()) first = q.value(column);
                for (int i = 0; i < fields; ++i) benchmark::DoNotOptimize(q.value(i));
            }
            q.finish();
        }
        return first;
    };
    auto values = [](int n, const QVariant& v) { return QVariantList(n, v); };
    const QString today = QDate::currentDate().toString("yyyyMMdd");
    const QString year = today.left(4), month = today.mid(4, 2);
    run(counter, {"NRLOCK.bare", "NRLOCK", "", "", 0, "N", "T", 0, "bench"});
    static int n = 0;  // the benchmark runs this function more than once
    for (auto _ : st) {
        const QString doc = NewRecordId("BB");
        InsertRow("faktury", {{"ID", doc}, {"Typ", QString("VAT")}, {"Akt", QString("$")},
                              {"Anul", QString("T")}, {"Wers", 0}, {"UZ", QString("bench")}});
        for (int i = 0; i < kLines; ++i) {
            const QString code = Code(GoodsNumber(++n + 11, f.Scale().goods));
            const QString cardId = run(byCode, {code, "T", "1"}, 24).toString();
            run(prices, {code, "T", "x"});
            DraftTransaction tx;
            const int p = i == 0 ? run(poz, {doc}).toInt() + 1 : i + 1;
            run(line, bench::DraftLineValues(doc, p, "VAT", code, {}, 1.0, 10.0, 12.3));
            run(stock, {1.0, -1.0, 0.0, "T", cardId});
            const double net = 10.0 * (i + 1), vat = 2.3 * (i + 1), gross = 12.3 * (i + 1);
            if (i == 0) {
                run(there, {doc});
                run(firstHeader,
                    {"", "", "Gotówka", net, vat, gross, gross, 0.0, "", "", "", "", doc});
            } else {
                run(draftHeader, {net, vat, gross, gross, 0.0, doc, "$"});
            }
            tx.Commit();
        }
        run(top, {"FV", year, month, "$"});
        run(neighbours, {"FV", 1000000, year, month});
        run(earlier, {doc, "T"});
        Transaction tx;
        run(lock, {"NRLOCK.bare"});
        const int nr = run(top, {"FV", year, month, "$"}).toInt() + 1;
        run(buyer, {"KLIENT1", "K.1"});
        run(draft, {doc});
        QVariantList h = values(int(headerColumns.size()) + 4, QString());
        h[0] = "VAT";
        h[1] = "K.1";
        h[8] = nr;
        h << doc;
        run(header, h);
        run(lines, {doc});
        const QString nrR = QString("FV/%1/%2/%3").arg(nr).arg(month, year);
        run(final, {nrR, "KLIENT1", 1.0, 1, today, doc});
        run(card, {"K.1"});
        run(live, {"T", doc});
        run(paid, {doc});
        run(regs, {"RF", "T"});
        const int pnr = run(ptop, {"KP", year, "$"}).toInt() + 1;
        const QString rapK = run(reportNr, {"K", today, today, "T"}).toString();
        run(client, {"KLIENT1", "T"});
        QVariantList pv = values(int(payColumns.size()), QString());
        const QString payment = NewRecordId("KP");
        pv[0] = payment;
        pv[7] = pnr;
        pv[8] = rapK;
        pv[25] = doc;
        pv[28] = 246.0;
        run(pay, pv);
        run(alloc, {NewRecordId("KP"), payment, today, "KP", "SP", doc, nrR, nrR, 246.0, "PLN",
                    "bench", 0, "T", "N", 0});
        const QString report = run(reportId, {"K", today, today, "T"}).toString();
        run(add, {246.0, "T", report});
        run(balance, {report});
        run(channel, {"PLATK", "T"});
        run(remember, {NewRecordId("DE"), "PLATB", "", "k", "", 0, 0.0, "T", "N", 0, "bench"});
        tx.Commit();
    }
}
BENCHMARK(BM_BareSaveInvoice20LinesCash)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same clicks and statements once the desktop keeps its sums (its first refresh made their
// triggers, which mark the days of every document, purchase and order written): what the marks
// add to the lines and the save.
void KeepDesktopSums() {
    static const bool kept = [] {
        Firm();
        if (!UpdateDesktopSums()) {
            std::fprintf(stderr, "the desktop's sums cannot be kept: %s\n", qPrintable(LastExecError));
            std::abort();
        }
        return true;
    }();
    (void)kept;
}
// The marks the triggers wrote per save (read before and after the run).
qint64 DesktopMarks() { return QueryValue("SELECT COUNT(*) FROM " + Tab("pulznaki")).toLongLong(); }
void BM_SaveInvoice20LinesCashKeptSums(benchmark::State& st) {
    KeepDesktopSums();
    const qint64 before = DesktopMarks();
    BM_SaveInvoice20LinesCash(st);
    st.counters["marks"] = double(DesktopMarks() - before) / double(qMax<qint64>(1, st.iterations()));
}
BENCHMARK(BM_SaveInvoice20LinesCashKeptSums)->Unit(benchmark::kMillisecond)->UseManualTime();
void BM_BareSaveInvoice20LinesCashKeptSums(benchmark::State& st) {
    KeepDesktopSums();
    BM_BareSaveInvoice20LinesCash(st);
}
BENCHMARK(BM_BareSaveInvoice20LinesCashKeptSums)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace trovela
