// What the user waits for after a click or a key, on a real firm's data set (TROVELA_BENCH_SCALE
// shrinks it): each case timed by the wall clock from the event to the painted or committed result,
// commits included, beside the same SQL prepared once on the same connection. The goods issue of
// 20 lines and its save, by its routines and in its window; the sales register opened and its cursor moved (the document's lines
// below it); the goods register's keystroke, far locate (also right after another station's
// write) and its reload after a far locate; a new sales document opened for a buyer.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDateEdit>
#include <QDate>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

#include "bench/FirmData.h"
#include "bench/ListClicks.h"
#include "core/SqliteFunctions.h"
#include "core/Db.h"
#include "core/DraftCommit.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/StatementLog.h"
#include "core/Ui.h"
#include "core/forms/SqlRowModel.h"
#include "database/FirmSetup.h"
#include "goods/GoodsListQuery.h"
#include "goods/Register.h"
#include "goods/TFtowar.h"
#include "sales/editor/Register.h"
#include "sales/editor/TFfaktAddL.h"
#include "sales/lists/SalesRegisterQuery.h"
#include "sales/lists/TFfaktury.h"
#include "shell/FormFactory.h"
#include "shell/SessionLists.h"
#include "shell/Tdane.h"
#include "warehouse/GoodsPicker.h"
#include "warehouse/Register.h"
#include "warehouse/StockDocs.h"
#include "warehouse/TFdWZAdd.h"

namespace trovela {
namespace {

// Nobody at the screen: notices are dropped, questions answered "No", nothing else shown
// modally but the line editor of a goods issue, which is answered as the user does: shown and
// painted, the quantity typed over the proposed one, F12.
class QuietUi final : public bench::TNobodyUi {
  protected:
    int ModalResult(QDialog* d) override { return bench::AnswerLineEditor(d, "1"); }
};

// A private copy of the firm (the cases write), with a session, the shared services and the
// screens the cases open.
class ClickFirm {
  public:
    ClickFirm() : scale_(bench::BenchScale::FromEnv()) {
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
        // The indexes as the schema has them (the data set may have been made before some).
        if (!CreateFirmTables("firma")) std::abort();
        Settings().Clear();
        CurrentUserAlias = "bench";
        CurrentUserLevel = 5;
        WarehouseEnabled = "T";
        MultiWarehouse = "N";
        auto ui = std::make_unique<QuietUi>();
        ui_ = ui.get();
        SetUiBackend(std::move(ui));
        session_ = std::make_unique<Tdane>();
        dane = session_.get();
        session_->LoadSettings();
        kontrol_ = std::make_unique<TFkontrol>();
        Fkontrol = kontrol_.get();
        RegisterGoodsRegisterScreens();
        bench::AtBenchEnd([this] {
            DestroyForms();
            Fkontrol = nullptr;
            kontrol_.reset();
            dane = nullptr;
            session_.reset();
            if (QSqlDatabase::contains("bench_other_station")) {
                QSqlDatabase::database("bench_other_station").close();
                QSqlDatabase::removeDatabase("bench_other_station");
            }
            dm_.Close();
            if (DM1 == &dm_) DM1 = nullptr;
        });
    }
    const bench::BenchScale& Scale() const { return scale_; }
    // What the last notice or question said.
    QString LastNotice() const { return ui_->lastNotice; }
    // A second workstation on the same database.
    QSqlDatabase OtherStation() {
        if (QSqlDatabase::contains("bench_other_station"))
            return QSqlDatabase::database("bench_other_station");
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "bench_other_station");
        db.setDatabaseName(file_);
        db.setConnectOptions("QSQLITE_BUSY_TIMEOUT=10000");
        db.open();
        // The program's own functions, as every station has them (its indexes use its upper()).
        InstallSqliteFunctions(db);
        return db;
    }

  private:
    bench::BenchScale scale_;
    QTemporaryDir dir_;
    QString file_;
    QuietUi* ui_ = nullptr;
    TDM1 dm_;
    std::unique_ptr<Tdane> session_;
    std::unique_ptr<TFkontrol> kontrol_;
};

ClickFirm& Firm() {
    static ClickFirm firm;
    return firm;
}

// The event loop's pending work: what the click scheduled, and the paint.
void Paint(QWidget* w) { bench::ProcessAndPaint(w); }

QString Code(int g) { return QString("%1").arg(g + 1, 6, 10, QChar('0')); }
// A goods card of the data set (every tenth is a service).
int GoodsNumber(int n, int goods) {
    int g = (n * 7919) % goods;
    if (g % 10 == 0) ++g;
    return g;
}

// ---- the goods issue -------------------------------------------------------------------------

void BM_ClickGoodsIssue20LinesThenSave(benchmark::State& st) {
    ClickFirm& f = Firm();
    static int n = 0;
    bench::TStatementCount count;
    for (auto _ : st) {
        TStockDoc d;
        d.ID = QString("BWZ.%1").arg(++n);
        d.Typ = "WZ";
        d.Rej = "WZ";
        d.Alias = "KLIENT1";
        d.BankS = "1";
        if (!WriteUnsavedHeader(d)) {
            st.SkipWithError(qPrintable(LastExecError));
            break;
        }
        for (int i = 0; i < 20; ++i) {
            TStockLine l;
            l.Kod = Code(GoodsNumber(n * 20 + i, f.Scale().goods));
            l.Nazw = "Towar";
            l.JM = "szt";
            l.NVat = "23%";
            l.Vat = 23;
            l.il = 1;
            l.Cz = 5;
            l.CN = 10;
            l.CB = 12.3;
            const TStockResult r = SaveStockLine(d, l);
            if (!r) {
                st.SkipWithError(qPrintable(r.error));
                return;
            }
        }
        const TStockResult r = SaveStockHeader(d);
        if (!r) {
            st.SkipWithError(qPrintable(r.error));
            break;
        }
    }
    count.Report(st);
}
BENCHMARK(BM_ClickGoodsIssue20LinesThenSave)->Unit(benchmark::kMillisecond)->UseRealTime();

// Per line: the card, its stock, the line, the lines read back for the header's totals, the
// header's totals, one commit (a draft's, as the program's unsaved issue); then the save: the
// register lock, its top number read twice, the header's number, state, totals and saved columns,
// its stored date, the lines made saved, one commit.
void BM_BareGoodsIssue20LinesThenSave(benchmark::State& st) {
    ClickFirm& f = Firm();
    QSqlDatabase db = DM1->Db();
    QSqlQuery card(db), post(db), line(db), totals(db), header(db), lock(db), top(db), highest(db),
        saveHeader(db), stored(db), saveLines(db), newHeader(db);
    for (QSqlQuery* q : {&card, &totals, &top, &highest, &stored}) q->setForwardOnly(true);
    stored.prepare("SELECT Dwy FROM firmadok WHERE ID = ?");
    newHeader.prepare("INSERT INTO firmadok (ID, Typ, Rej, Alias, BankS, UZ, Akt, Anul, Wers) "
                      "VALUES (?, 'WZ', 'WZ', 'KLIENT1', '1', 'bench', '$', 'N', 0)");
    card.prepare("SELECT ID, TU, OstR FROM firmatowary WHERE Kod = ? AND Anul <> ? LIMIT 1");
    post.prepare("UPDATE firmatowary SET RO = COALESCE(RO, 0) + ?, STAN = COALESCE(STAN, 0) + ?, "
                 "OstR = ?, Akt = ? WHERE ID = ?");
    // The line with every value the program writes, the totals' quantities and prices, the
    // header's values.
    line.prepare("INSERT INTO firmaspec (ID, IDf, IDwz, Typ, PR, TU, Akt, Anul, Wers, Mag, Data, "
                 "NrR, Kod, Nazw, JM, il, Cz, Kurs, LOK, UZ, CN, CB, NVat, VAT, stVAT, Wa2, Kat, "
                 "PKW, sn, dwaz, Cena, PrRab, NB, Alias, Wal, przel, KA) VALUES (?, '', ?, 'WZ', "
                 "'R', 'T', '$', 'N', 0, '1', ?, '', ?, 'Towar', 'szt', 1, 5, 1, '1', 'bench', 10, "
                 "12.3, '23%', 23, 0, '', '', '', '', '', 0, 0, 'N', 'KLIENT1', 'PLN', 1, '3')");
    totals.prepare("SELECT il, Cz, CN, CB FROM firmaspec WHERE IDwz >= ? AND IDwz <= ? AND Typ = ? "
                   "AND Anul <> ?");
    header.prepare("UPDATE firmadok SET Koszt = ?, Wart = ?, WWart = ? WHERE ID = ?");
    lock.prepare("UPDATE firmadefs SET N2 = COALESCE(N2, 0) + 1 WHERE ID = ?");
    // A cancelled document keeps its number: the register's top counts it.
    top.prepare("SELECT Nr FROM firmadok WHERE Rej = ? AND Rok = ? AND Mc = ? AND Akt <> ? ORDER BY "
                "Nr DESC LIMIT 1");
    highest.prepare("SELECT Nr FROM firmadok WHERE Rej = ? AND Rok = ? AND Mc = ? AND Akt <> ? "
                    "ORDER BY Nr DESC LIMIT 1");
    saveHeader.prepare("UPDATE firmadok SET NrR = ?, Nr = ?, Akt = 'T', Koszt = ?, Wart = ?, WWart = ?, "
                       "NIP = '', status = 'N', Wal = 'PLN', Kurs = 1, Przel = 1, Defni = 0, WarDo = '', "
                       "AdrDo = '' WHERE ID = ?");
    saveLines.prepare("UPDATE firmaspec SET Akt = ?, Alias = ?, NrR = ?, Data = ? WHERE IDwz >= ? "
                      "AND IDwz <= ? AND Typ = ?");
    InsertRow("defs", {{"ID", QString("NRLOCK.bareWZ")}, {"Pole", QString("NRLOCK")}, {"N2", 0},
                       {"Akt", QString("N")}, {"Anul", QString("T")}, {"Wers", 0}});
    static int n = 0;
    for (auto _ : st) {
        const QString id = QString("BBWZ.%1").arg(++n);
        {
            DraftTransaction tx;
            newHeader.addBindValue(id);
            newHeader.exec();
            tx.Commit();
        }
        QStringList cards;
        for (int i = 0; i < 20; ++i) {
            DraftTransaction tx;
            card.addBindValue(Code(GoodsNumber(n * 20 + i + 7, f.Scale().goods)));
            card.addBindValue(QString("T"));
            card.exec();
            card.next();
            cards << card.value(0).toString();
            card.finish();
            for (const QVariant& v : QVariantList{1.0, -1.0, 0.0, QString("T"), cards.last()})
                post.addBindValue(v);
            post.exec();
            line.addBindValue(QString("%1.%2").arg(id).arg(i));
            line.addBindValue(id);
            line.addBindValue(QString("20260615"));
            line.addBindValue(Code(i));
            line.exec();
            for (const QVariant& v : QVariantList{id, id, QString("WZ"), QString("T")})
                totals.addBindValue(v);
            totals.exec();
            double sum = 0, cost = 0, quantity = 0;
            while (totals.next()) {
                quantity += totals.value(0).toDouble();
                cost += totals.value(1).toDouble();
                sum += totals.value(2).toDouble();
            }
            header.addBindValue(cost);
            header.addBindValue(sum);
            header.addBindValue(quantity);
            header.addBindValue(id);
            header.exec();
            tx.Commit();
        }
        Transaction save;
        lock.addBindValue(QString("NRLOCK.bareWZ"));
        lock.exec();
        for (const QVariant& v : QVariantList{"WZ", "2026", "06", "$"}) top.addBindValue(v);
        top.exec();
        const int nr = top.next() ? top.value(0).toInt() + 1 : 1;
        top.finish();
        for (const QVariant& v : QVariantList{"WZ", "2026", "06", "$"}) highest.addBindValue(v);
        highest.exec();
        highest.next();
        highest.finish();
        for (const QVariant& v : QVariantList{QString("WZ/%1").arg(nr), nr, 100.0, 200.0, 20.0, id})
            saveHeader.addBindValue(v);
        saveHeader.exec();
        stored.addBindValue(id);
        stored.exec();
        stored.next();
        stored.finish();
        for (const QVariant& v : QVariantList{QString("T"), QString("KLIENT1"),
                                              QString("WZ/%1").arg(nr), QString("20260615"), id, id,
                                              QString("WZ")})
            saveLines.addBindValue(v);
        saveLines.exec();
        save.Commit();
    }
}
BENCHMARK(BM_BareGoodsIssue20LinesThenSave)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same goods issue in its window, from the first click to the committed save: a new WZ opened
// (F5 on the list), the client's alias typed, then 20 lines, each its code typed in the goods
// search, Enter, the line editor shown, the quantity typed, F12; then Zapisz (and "No" to the
// printout), the window closed. Its bare side is the routines' (above): the same writes and
// commits; the window's own reads (the goods search's page, the card for the line editor, the lines
// read back) are not in it.
void BM_ClickGoodsIssueWindow20LinesThenSave(benchmark::State& st) {
    ClickFirm& f = Firm();
    RegisterWarehouseScreens();
    RegisterSalesEditorScreens();
    // The session's lists of aliases and codes under the fields, as the session reads them once.
    if (Fkontrol->SLal.isEmpty()) Fkontrol->LoadAutoCompleteLists();
    static int n = 0;
    bench::TStatementCount count;
    for (auto _ : st) {
        ++n;
        auto* ed = EnsureForm<TFdWZAdd>();
        ed->OpenMode = "N";
        ed->show();
        Paint(ed);
        ed->Ealias->setFocus();
        bench::TypeKeys(ed->Ealias, "KLIENT1");
        bench::PressEnter(ed->Ealias);
        for (int i = 0; i < 20; ++i) {
            ed->Picker->Esz->setFocus();
            ed->Picker->Esz->clear();
            bench::TypeKeys(ed->Picker->Esz, Code(GoodsNumber(n * 20 + i + 11, f.Scale().goods)));
            bench::PressEnter(ed->Picker->Esz);
            Paint(ed);
        }
        if (ed->Lines.size() != 20) {
            st.SkipWithError(qPrintable(QString("%1 lines: ").arg(ed->Lines.size()) + f.LastNotice()));
            break;
        }
        ed->Bzap->click();
        Paint(ed);
        if (ed->isVisible()) {
            st.SkipWithError(qPrintable("not saved: " + f.LastNotice()));
            ed->hide();
            break;
        }
    }
    count.Report(st);
}
BENCHMARK(BM_ClickGoodsIssueWindow20LinesThenSave)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- the sales register ----------------------------------------------------------------------

// Opening the register as the program does it again and again: the window (made once for the
// run) shown, its year's first page, the current document's lines, the paint, the caption's
// count.
void BM_ClickSalesRegisterOpen(benchmark::State& st) {
    Firm();
    auto list = std::make_unique<TFfaktury>();
    list->DTod->setDate(QDate(2026, 1, 1));
    list->DTdo->setDate(QDate(2026, 12, 31));
    bench::TStatementCount count;
    for (auto _ : st) {
        list->show();  // loads the list (the register's FormShow)
        Paint(list.get());
        benchmark::DoNotOptimize(list->LinesModel->rowCount());
        list->hide();
    }
    count.Report(st);
}
BENCHMARK(BM_ClickSalesRegisterOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first opening of the run: the window made as well.
void BM_ClickSalesRegisterFirstOpen(benchmark::State& st) {
    Firm();
    bench::TStatementCount count;
    for (auto _ : st) {
        auto list = std::make_unique<TFfaktury>();
        list->DTod->setDate(QDate(2026, 1, 1));
        list->DTdo->setDate(QDate(2026, 12, 31));
        list->show();
        Paint(list.get());
        benchmark::DoNotOptimize(list->LinesModel->rowCount());
        list->hide();
    }
    count.Report(st);
}
BENCHMARK(BM_ClickSalesRegisterFirstOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

// The register's statements as the program runs them: the registers' drop-down, the year's first
// page, the caption's count (capped), the current document's lines.
// The page reads the columns the grid shows and the operations use; the count none.
const char* kRegisters = "SELECT DISTINCT Rej FROM firmafaktury WHERE Anul <> ? ORDER BY Rej";
QString RegisterPage() {
    return "SELECT " + SalesRegisterListColumns().join(", ") +
           " FROM firmafaktury WHERE Anul <> ? AND DWy >= ? AND DWy <= ? ORDER BY DWy DESC, Rej, "
           "Nr DESC, ID LIMIT ? OFFSET ?";
}
const char* kRegisterCount =
    "SELECT COUNT(*) FROM (SELECT 1 AS n FROM firmafaktury WHERE Anul <> ? AND DWy >= ? AND DWy "
    "<= ? LIMIT ? OFFSET ?) cnt";
const char* kLinesOf =
    "SELECT * FROM (SELECT ID, Kod, Nazw, JM, il, CN, NVat, CB, PrRab, sn FROM firmaspec WHERE "
    "IDf = ? AND Anul <> ? UNION ALL SELECT ID, Kod, Nazw, JM, il, CN, NVat, CB, PrRab, sn FROM "
    "firmaspec WHERE IDpar >= ? AND IDpar <= ? AND (IDf IS NULL OR IDf <> ?) AND Anul <> ?) l "
    "ORDER BY ID LIMIT ? OFFSET ?";

void Bind(QSqlQuery& q, const QVariantList& values) {
    for (int i = 0; i < values.size(); ++i) q.bindValue(i, values[i]);
}
QVariantList LinesParams(const QString& id) { return {id, "T", id, id, id, "T", 200, 0}; }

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

void BM_BareSalesRegisterOpen(benchmark::State& st) {
    Firm();
    QSqlQuery registers(DM1->Db()), page(DM1->Db()), count(DM1->Db()), lines(DM1->Db());
    for (QSqlQuery* q : {&registers, &page, &count, &lines}) q->setForwardOnly(true);
    registers.prepare(kRegisters);
    page.prepare(RegisterPage());
    count.prepare(kRegisterCount);
    lines.prepare(kLinesOf);
    for (auto _ : st) {
        Bind(registers, {"T"});
        registers.exec();
        ReadAll(registers);
        Bind(page, {"T", "20260101", "20261231", 200, 0});
        page.exec();
        QString first;
        if (page.next()) first = page.value("ID").toString();
        ReadAll(page);
        Bind(lines, LinesParams(first));
        lines.exec();
        ReadAll(lines);
        Bind(count, {"T", "20260101", "20261231", int(CaptionCountCap) + 1, 0});
        count.exec();
        benchmark::DoNotOptimize(ReadAll(count));
    }
}
BENCHMARK(BM_BareSalesRegisterOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

// The cursor one row down (and back up at the page's end): the document's lines read below it.
void BM_ClickSalesRegisterCursorDown(benchmark::State& st) {
    Firm();
    auto list = std::make_unique<TFfaktury>();
    list->DTod->setDate(QDate(2026, 1, 1));
    list->DTdo->setDate(QDate(2026, 12, 31));
    list->show();
    list->BuildFilter();
    Paint(list.get());
    list->DBG->setFocus();
    int step = 0;
    for (auto _ : st) {
        const bool down = (step++ / 150) % 2 == 0;
        QKeyEvent key(QEvent::KeyPress, down ? Qt::Key_Down : Qt::Key_Up, Qt::NoModifier);
        QApplication::sendEvent(list->DBG, &key);
        Paint(list.get());
        benchmark::DoNotOptimize(list->LinesModel->rowCount());
    }
    list->hide();
}
BENCHMARK(BM_ClickSalesRegisterCursorDown)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareSalesRegisterCursorDown(benchmark::State& st) {
    Firm();
    QSqlQuery lines(DM1->Db());
    lines.setForwardOnly(true);
    lines.prepare(kLinesOf);
    int d = 0;
    for (auto _ : st) {
        const QString id = QString("F.%1").arg(d++ % 1000);
        Bind(lines, LinesParams(id));
        lines.exec();
        benchmark::DoNotOptimize(ReadAll(lines));
    }
}
BENCHMARK(BM_BareSalesRegisterCursorDown)->Unit(benchmark::kMillisecond)->UseRealTime();

// The register's search typed key by key from the start of the field, as the window opens it, in
// the number order and in the client order: the cursor on the first document of the year whose
// number (client) begins with the text typed, that of the document three quarters down the list;
// its lines, the paint. The window made once for the run.
struct TRegisterSearch {
    int order;
    const char* field;
};
const TRegisterSearch kRegisterSearches[] = {{1, "NrR"}, {2, "Alias"}};

TFfaktury* SearchedRegister() {
    static TFfaktury* list = [] {
        Firm();
        auto* w = new TFfaktury;
        bench::AtBenchEnd([w] { delete w; });
        w->DTod->setDate(QDate(2026, 1, 1));
        w->DTdo->setDate(QDate(2026, 12, 31));
        w->show();
        w->BuildFilter();
        Paint(w);
        return w;
    }();
    return list;
}

void BM_ClickSalesRegisterKeystroke(benchmark::State& st) {
    const TRegisterSearch& s = kRegisterSearches[st.range(0)];
    bench::RunSearchKeys(st, SearchedRegister(), s.order, s.field);
}
BENCHMARK(BM_ClickSalesRegisterKeystroke)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_BareSalesRegisterKeystroke(benchmark::State& st) {
    const TRegisterSearch& s = kRegisterSearches[st.range(0)];
    bench::RunBareSearchKeys(st, SearchedRegister(), s.order, s.field);
}
BENCHMARK(BM_BareSalesRegisterKeystroke)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

// An order picked from the date order (the register's own): the period's first page in that
// order, the current document's lines, the paint, the caption's count. Back to the date order
// between the rounds, as the register opens. The orders: 1 the number, 2 the client, 3 the tax
// number, 4 the value, 5 the due date, 6 the payment date, 7 the defined field.
void BM_ClickSalesRegisterOrder(benchmark::State& st) {
    TFfaktury* w = SearchedRegister();
    const int order = int(st.range(0));
    for (auto _ : st) {
        bench::PickOrder(w, 0);
        Paint(w);
        QElapsedTimer click;
        click.start();
        bench::PickOrder(w, order);
        Paint(w);
        st.SetIterationTime(double(click.nsecsElapsed()) / 1e9);
    }
    bench::PickOrder(w, 0);
    Paint(w);
}
BENCHMARK(BM_ClickSalesRegisterOrder)->DenseRange(1, 7)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_BareSalesRegisterOrder(benchmark::State& st) {
    TFfaktury* w = SearchedRegister();
    const int order = int(st.range(0));
    bench::PickOrder(w, 0);
    Paint(w);
    const auto recorded = bench::StatementsOfClicks(w, {[w, order] { bench::PickOrder(w, order); }});
    bench::PickOrder(w, 0);
    Paint(w);
    bench::RunBareClicks(st, recorded);
}
BENCHMARK(BM_BareSalesRegisterOrder)->DenseRange(1, 7)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- the goods register ----------------------------------------------------------------------

// The register with its name page locating the typed name (the search mode of the page set so),
// where far rows are found.
TFtowar* GoodsRegister() {
    Firm();
    dane->SetUserSettingOverride("SZ", "11113222");
    auto* w = EnsureForm<TFtowar>();
    if (!w->isVisible()) {
        w->show();
        w->PageSz->setCurrentIndex(1);  // the name page
        Paint(w);
    }
    return w;
}

// A key typed in the search box, as the user types a name: the locate (or the filter the page's
// mode asks for) and the paint.
void BM_ClickGoodsRegisterKeystroke(benchmark::State& st) {
    TFtowar* w = GoodsRegister();
    const QString typed = "Towar 4711";
    int at = 0;
    bench::TStatementCount count;
    for (auto _ : st) {
        if (at == typed.size()) {
            w->Esz->clear();
            at = 0;
        }
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, typed.mid(at++, 1));
        QApplication::sendEvent(w->Esz, &key);
        Paint(w);
        benchmark::DoNotOptimize(w->CurrentRow());
    }
    count.Report(st);
    w->Esz->clear();
}
BENCHMARK(BM_ClickGoodsRegisterKeystroke)->Unit(benchmark::kMillisecond)->UseRealTime();

// The statements each key of the name runs in the window, bare.
void BM_BareGoodsRegisterKeystroke(benchmark::State& st) {
    TFtowar* w = GoodsRegister();
    const QString typed = "Towar 4711";
    w->Esz->clear();
    Paint(w);
    QList<std::function<void()>> keys;
    for (int at = 0; at < typed.size(); ++at)
        keys << [w, key = typed.mid(at, 1)] {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, key);
            QApplication::sendEvent(w->Esz, &press);
        };
    const QList<QList<TRecordedStatement>> recorded = bench::StatementsOfClicks(w, keys);
    w->Esz->clear();
    Paint(w);
    bench::RunBareClicks(st, recorded);
}
BENCHMARK(BM_BareGoodsRegisterKeystroke)->Unit(benchmark::kMillisecond)->UseRealTime();

// Names of far rows of the name page: cards whose number starts as 4712, 3917, 4488 and 2999 do
// on the full firm's 50,000.
QStringList FarNames(int goods) {
    QStringList out;
    for (const int n : {4712, 3917, 4488, 2999})
        out << "Towar " + QString::number(qint64(n) * goods / 50000);
    return out;
}

// A far row located by its name (Enter in the search box), warm, and right after another
// workstation committed a change: of a card's stock (which the list's order and conditions do not
// read) or of a card's name (which moves the list's rows). That write is the other station's, not
// the click's: the benchmark after it is timed by hand from the key to the painted list. The
// change must change the row: SQLite commits nothing for a row written with the values it has.
enum class OtherWrite { None, Stock, Name };
void FarLocate(benchmark::State& st, OtherWrite write) {
    TFtowar* w = GoodsRegister();
    QSqlQuery other(Firm().OtherStation());
    other.prepare(write == OtherWrite::Name
                      ? "UPDATE firmatowary SET Nazw = CASE WHEN Nazw LIKE '% x' THEN "
                        "SUBSTR(Nazw, 1, LENGTH(Nazw) - 2) ELSE Nazw || ' x' END WHERE ID = ?"
                      : "UPDATE firmatowary SET STAN = COALESCE(STAN, 0) + 1 WHERE ID = ?");
    const QStringList far = FarNames(Firm().Scale().goods);
    int n = 0;
    bench::TStatementCount count;
    for (auto _ : st) {
        if (write != OtherWrite::None) {
            other.addBindValue(QString("T.%1.1").arg(n));
            if (!other.exec() || other.numRowsAffected() != 1) {
                st.SkipWithError(qPrintable("the other station wrote nothing: " +
                                            other.lastError().text()));
                break;
            }
        }
        QElapsedTimer click;
        click.start();
        w->Esz->setText(far[n++ % far.size()]);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(w->Esz, &enter);
        Paint(w);
        benchmark::DoNotOptimize(w->CurrentRow());
        if (write != OtherWrite::None) st.SetIterationTime(double(click.nsecsElapsed()) / 1e9);
    }
    count.Report(st);
    st.counters["row"] = w->CurrentRow();
    w->Esz->clear();
}
void BM_ClickGoodsRegisterFarLocate(benchmark::State& st) { FarLocate(st, OtherWrite::None); }
BENCHMARK(BM_ClickGoodsRegisterFarLocate)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_ClickGoodsRegisterFarLocateAfterOtherWrite(benchmark::State& st) {
    FarLocate(st, OtherWrite::Stock);
}
BENCHMARK(BM_ClickGoodsRegisterFarLocateAfterOtherWrite)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
void BM_ClickGoodsRegisterFarLocateAfterOtherRename(benchmark::State& st) {
    FarLocate(st, OtherWrite::Name);
}
BENCHMARK(BM_ClickGoodsRegisterFarLocateAfterOtherRename)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// The statements each far name's Enter runs in the window, bare.
void BM_BareGoodsRegisterFarLocate(benchmark::State& st) {
    TFtowar* w = GoodsRegister();
    QList<std::function<void()>> clicks;
    for (const QString& name : FarNames(Firm().Scale().goods))
        clicks << [w, name] {
            w->Esz->setText(name);
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(w->Esz, &enter);
        };
    const QList<QList<TRecordedStatement>> recorded = bench::StatementsOfClicks(w, clicks);
    w->Esz->clear();
    Paint(w);
    bench::RunBareClicks(st, recorded);
}
BENCHMARK(BM_BareGoodsRegisterFarLocate)->Unit(benchmark::kMillisecond)->UseRealTime();

// The register reloaded (after a card was changed, a filter ticked) with the cursor on a far row:
// the first page, the row found again and its page read, the paint.
void BM_ClickGoodsRegisterRefreshAtFarRow(benchmark::State& st) {
    TFtowar* w = GoodsRegister();
    w->Esz->setText(FarNames(Firm().Scale().goods).first());
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w->Esz, &enter);
    w->Esz->clear();
    Paint(w);
    const QString id = w->CurrentId();
    bench::TStatementCount count;
    for (auto _ : st) {
        w->RefreshList();
        Paint(w);
        if (w->CurrentId() != id) {
            st.SkipWithError("the row was not kept");
            break;
        }
    }
    count.Report(st);
    st.counters["row"] = w->CurrentRow();
}
BENCHMARK(BM_ClickGoodsRegisterRefreshAtFarRow)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- the sales editor ------------------------------------------------------------------------

// A new invoice for a buyer, as the register's "new" click opens it once the editor has been open
// in the session: the window shown with the leftover drafts of the user looked for, the buyer,
// the register's next number and the draft header, to the painted window. It is closed again
// (the draft discarded) outside the timed interval: that is the next click's. The session's first
// open, which also makes the window, is opened and closed before the passes (it would otherwise
// stand alone in a short run); BM_ClickFirstOpenNewSalesDocument times it.
void BM_ClickOpenNewSalesDocument(benchmark::State& st) {
    Firm();
    RegisterSalesEditorScreens();
    {
        TFfaktAddL* first = bench::ShowNewSalesInvoice("K.1");
        first->Bkon->click();
        Paint(first);
    }
    bench::TStatementCount count;
    for (auto _ : st) {
        QElapsedTimer click;
        click.start();
        TFfaktAddL* ed = bench::ShowNewSalesInvoice("K.1");
        st.SetIterationTime(double(click.nsecsElapsed()) / 1e9);
        if (!ed->Draft.Active()) {
            st.SkipWithError(qPrintable(LastExecError));
            break;
        }
        ed->Bkon->click();
        Paint(ed);
    }
    count.Report(st);
}
BENCHMARK(BM_ClickOpenNewSalesDocument)->Unit(benchmark::kMillisecond)->UseManualTime();

// The first new invoice of the day: the editor made and shown for the first time in the session,
// to the painted window. The session has read the lists of the code and name fields (every goods
// code and name of the firm, every client's alias and tax number) on its own connection as the
// program started; the editor sorts the names for its list. Each pass needs a session of its own
// (the first open is only first once), so the session's start stands in the pass but outside the
// manually timed interval: the user waits for it at the program's start, not at the click.
void BM_ClickFirstOpenNewSalesDocument(benchmark::State& st) {
    Firm();
    RegisterSalesEditorScreens();
    TFkontrol* const kept = Fkontrol;
    for (auto _ : st) {
        DestroyForms();
        auto fresh = std::make_unique<TFkontrol>();
        Fkontrol = fresh.get();
        dane->LoadSession();
        WaitForSessionLists(*dane);
        QElapsedTimer click;
        click.start();
        TFfaktAddL* ed = bench::ShowNewSalesInvoice("K.1");
        st.SetIterationTime(double(click.nsecsElapsed()) / 1e9);
        const bool opened = ed->Draft.Active();
        ed->Bkon->click();
        Paint(ed);
        DestroyForms();
        Fkontrol = kept;
        if (!opened) {
            st.SkipWithError(qPrintable(LastExecError));
            break;
        }
    }
}
BENCHMARK(BM_ClickFirstOpenNewSalesDocument)->Unit(benchmark::kMillisecond)->UseManualTime();

// The statements the opening runs (TROVELA_BENCH_SQL lists them), prepared once: the station's
// computer, the user's unfinished edits, the leftover drafts (headers, lines), the buyer, the
// register's next number, the draft header looked for and written, the default note, the buyer's
// resources, balance and history. The draft is removed again outside the timed interval.
void BM_BareOpenNewSalesDocument(benchmark::State& st) {
    Firm();
    QSqlDatabase db = DM1->Db();
    const QStringList headerColumns = {
        "ID", "Typ", "IDk", "AlOdb", "Odb", "BankN", "Bank", "BankS", "Rej", "Nr", "Rok", "Mc",
        "NrR", "Alias", "Gr", "NIPx", "NIP", "Reg", "Nazw", "Nazw2", "KodP", "Mias", "Ulic",
        "Mail", "Kraj", "PrRab", "Rab", "Cen", "WarDo", "AdrDo", "Dwy", "Dsp", "Tpl", "Dni", "Fp",
        "WSK", "N0", "N1", "N2", "N3", "N4", "V1", "V2", "V4", "Wart", "Zap", "Koszt", "Przedp",
        "KoszVM", "Drozl", "RejBOK", "RejOF", "RejZS", "RejPRO", "Notk", "Zasob", "Dnext",
        "RejVKO", "Inf", "osWy", "osOd", "OW", "Przel", "NB", "Wal", "Kurs", "Defni", "UZ", "Akt",
        "Anul", "Wers"};
    QStringList marks;
    for (int i = 0; i < headerColumns.size(); ++i) marks << "?";
    QSqlQuery station(db), edits(db), heads(db), lines(db), buyer(db), top(db), there(db), add(db),
        note(db), resources(db), balance(db), history(db), drop(db);
    for (QSqlQuery* q : {&station, &edits, &heads, &lines, &buyer, &top, &there, &note, &resources,
                         &balance, &history})
        q->setForwardOnly(true);
    station.prepare("SELECT Komp FROM firmauzytak WHERE Alias = ? AND Anul <> ?");
    edits.prepare("SELECT IDd, Tab, IDr, Poz, Dane FROM firmadokedyc WHERE UZ = ? ORDER BY IDd, Poz");
    heads.prepare("SELECT ID, NrR FROM firmafaktury WHERE UZ = ? AND Akt >= ? AND Akt <= ?");
    lines.prepare("SELECT ID, Kod, Mag, Typ, PR, il, ilzr, KA FROM firmaspec WHERE UZ = ? AND "
                  "Akt >= ? AND Akt <= ?");
    buyer.prepare("SELECT * FROM firmaklienci WHERE ID = ?");
    // A cancelled document keeps its number: the register's top counts it.
    top.prepare("SELECT Nr FROM firmafaktury WHERE Rej = ? AND Rok = ? AND Mc = ? AND Akt <> ? "
                "ORDER BY Nr DESC LIMIT 1");
    there.prepare("SELECT COUNT(*) FROM firmafaktury WHERE ID = ?");
    add.prepare("INSERT INTO firmafaktury (" + headerColumns.join(", ") + ") VALUES (" +
                marks.join(", ") + ")");
    note.prepare("SELECT Nazw4 FROM firmadefs WHERE Pole = ? AND Nazw = ? AND Anul <> ? LIMIT 1");
    resources.prepare("SELECT Co FROM firmaewid WHERE IDu = ? AND Anul <> ?");
    balance.prepare(
        "SELECT SUM(Wart), SUM(Wart - Zap), SUM(CASE WHEN Tpl < ? AND Wart - Zap > 0.01 THEN Wart "
        "- Zap ELSE 0 END), SUM(CASE WHEN Typ = ? AND (RejVKO IS NULL OR RejVKO = ?) THEN 1 ELSE "
        "0 END) FROM firmafaktury WHERE IDk = ? AND Anul <> ? AND Akt <> ? AND Typ <> ? AND Typ "
        "<> ?");
    history.prepare("SELECT ID, NrR, Dwy, Tpl, Typ, RejVKO, Wart, Zap FROM firmafaktury WHERE IDk = "
                    "? AND Anul <> ? AND Akt <> ? AND Typ <> ? AND Typ <> ? ORDER BY Dwy DESC, ID "
                    "DESC LIMIT 101");
    drop.prepare("DELETE FROM firmafaktury WHERE ID = ?");
    auto run = [](QSqlQuery& q, const QVariantList& values) {
        for (int i = 0; i < values.size(); ++i) q.bindValue(i, values[i]);
        q.exec();
        if (q.isSelect()) ReadAll(q);
    };
    const QDate today = QDate::currentDate();
    const QString day = today.toString("yyyyMMdd");
    for (auto _ : st) {
        QElapsedTimer click;
        click.start();
        run(station, {"bench", "T"});
        run(edits, {"bench"});
        run(heads, {"bench", "$", "$"});
        run(lines, {"bench", "$", "$"});
        run(buyer, {"K.1"});
        run(top, {"FV", today.toString("yyyy"), today.toString("MM"), "$"});
        run(there, {"BARE"});
        QVariantList h(headerColumns.size(), QString());
        h[0] = "BARE";
        h[1] = "VAT";
        h[2] = "K.1";
        h[h.size() - 3] = "$";
        h[h.size() - 2] = "T";
        h[h.size() - 1] = 0;
        run(add, h);
        run(note, {"NF", "VAT", "T"});
        run(resources, {"K.1", "T"});
        run(balance, {day, "VZA", "", "K.1", "T", "$", "PRO", "BUF"});
        run(history, {"K.1", "T", "$", "PRO", "BUF"});
        st.SetIterationTime(double(click.nsecsElapsed()) / 1e9);
        run(drop, {"BARE"});
    }
}
BENCHMARK(BM_BareOpenNewSalesDocument)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
}  // namespace trovela
