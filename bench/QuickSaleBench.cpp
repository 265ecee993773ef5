// The quick sale's and the line picker's hot paths on a real firm's data set (TROVELA_BENCH_SCALE
// shrinks it), each beside the bare SQL it needs: showing the quick sale screen (the leftover
// drafts, the register's next number, the draft header; no look-up list is loaded whole), a scan
// of a bar code becoming a line (the look-up, the price lists, the line with its stock and the
// header rewritten), a later bar code of several, the line picker shown on the 150,000 goods rows
// of three warehouses, its cursor run over the goods with the deliveries panel open, and its
// substitutes panel turned on at a card of a group of substitutes.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <memory>

#include "bench/FirmData.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/forms/SqlRowModel.h"
#include "database/FirmSetup.h"
#include "database/Schema.h"
#include "sales/editor/Register.h"
#include "sales/quick/Register.h"
#include "sales/quick/TFaktAddP.h"
#include "sales/quick/TFfaktLat.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {
namespace {

// The data set copied to a private file (the benchmarks write drafts), every goods card given two
// bar codes, and a session of the firm.
class QuickFirm {
  public:
    QuickFirm() : scale_(bench::BenchScale::FromEnv()) {
        QString error;
        const QString copy = bench::CopyBenchFirmTo(dir_.path());
        ConnectionSettings s;
        s.database = copy;
        if (!dm_.Open(s, &error)) std::abort();
        DM1 = &dm_;
        SetSessionFirmPrefix("firma");
        if (!CreateFirmTables("firma")) std::abort();
        Settings().Clear();
        CurrentUserAlias = "bench";
        kontrol_ = std::make_unique<TFkontrol>();
        Fkontrol = kontrol_.get();
        ExecSql("UPDATE firmatowary SET KK = '590' || Kod || ';77' || Kod");
        session_ = std::make_unique<Tdane>();
        dane = session_.get();
        session_->LoadSettings();
        session_->EnsureDocumentRegister("PAR", "PA");
        RegisterSalesEditorScreens();
        RegisterSalesQuickScreens();
        goods_ = scale_.goods;
        bench::AtBenchEnd([this] {
            DestroyForms();
            dane = nullptr;
            session_.reset();
            Fkontrol = nullptr;
            kontrol_.reset();
            dm_.Close();
            if (DM1 == &dm_) DM1 = nullptr;
        });
    }
    int Goods() const { return goods_; }
    QString Code(int i) const { return QString("%1").arg(1 + i % goods_, 6, 10, QChar('0')); }

  private:
    bench::BenchScale scale_;
    QTemporaryDir dir_;
    TDM1 dm_;
    std::unique_ptr<TFkontrol> kontrol_;
    std::unique_ptr<Tdane> session_;
    int goods_ = 0;
};

QuickFirm& Firm() {
    static QuickFirm firm;
    return firm;
}

void RunBare(QSqlQuery& q, const QString& sql, const QVariantList& params) {
    q.prepare(sql);
    for (const QVariant& v : params) q.addBindValue(v);
    q.exec();
    while (q.next()) benchmark::DoNotOptimize(q.value(0));
}

TFfaktLat* QuickScreen() {
    auto* f = qobject_cast<TFfaktLat*>(EnsureForm("TFfaktLat"));
    if (!f) std::abort();
    return f;
}

void BM_QuickSaleShow(benchmark::State& st) {
    Firm();
    TFfaktLat* f = QuickScreen();
    for (auto _ : st) {
        f->DocKind = "PAR";
        f->OpenMode = "N";
        f->show();
        benchmark::DoNotOptimize(f->Enr->value());
        f->BkonClick();  // no line: the draft header goes without a question
    }
}
BENCHMARK(BM_QuickSaleShow)->Unit(benchmark::kMillisecond);

void BM_BareQuickSaleShow(benchmark::State& st) {
    Firm();
    QSqlQuery q(DM1->Db());
    q.setForwardOnly(true);
    const QDate d = QDate::currentDate();
    for (auto _ : st) {
        RunBare(q, "SELECT COUNT(*) FROM firmafaktury WHERE Akt = ? AND UZ = ?", {"$", "bench"});
        RunBare(q, "SELECT * FROM firmadefs WHERE Pole = 'TEKST.FANO' AND Anul <> 'T' AND Nazw = "
                   "'T' LIMIT 1",
                {});
        RunBare(q,
                "SELECT Nr FROM firmafaktury WHERE Rej = ? AND Rok = ? AND Mc = ? AND Akt <> ? "
                "ORDER BY Nr DESC LIMIT 1",
                {"PA", d.toString("yyyy"), d.toString("MM"), "$"});
        RunBare(q, "INSERT INTO firmafaktury (ID, Typ, Akt, Anul, Wers, UZ) VALUES (?, ?, ?, ?, ?, ?)",
                {"BARE", "PAR", "$", "T", 0, "bench"});
        RunBare(q, "DELETE FROM firmafaktury WHERE ID = ?", {"BARE"});
    }
}
BENCHMARK(BM_BareQuickSaleShow)->Unit(benchmark::kMillisecond);

// A scanned code and Enter, timed from the key to the line; the line is taken away again after.
void RunScans(benchmark::State& st, bool laterBarcode, const char* kind = "PAR") {
    QuickFirm& firm = Firm();
    TFfaktLat* f = QuickScreen();
    f->DocKind = kind;
    f->OpenMode = "N";
    f->show();
    int i = 0;
    for (auto _ : st) {
        const QString code = firm.Code(i++ * 7919);
        QElapsedTimer click;
        click.start();
        f->Ekod->setText((laterBarcode ? "77" : "590") + code);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(f->Ekod, &enter);
        st.SetIterationTime(double(click.nsecsElapsed()) / 1e9);
        if (f->Lines.size() != 1) {
            st.SkipWithError("no line");
            break;
        }
        f->Draft.DeleteLine(f->Lines.last().ID);
        f->Lines.clear();
    }
    f->BkonClick();
}

void BM_QuickSaleScanToLine(benchmark::State& st) { RunScans(st, false); }
BENCHMARK(BM_QuickSaleScanToLine)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_QuickSaleScanLaterBarcode(benchmark::State& st) { RunScans(st, true); }
BENCHMARK(BM_QuickSaleScanLaterBarcode)->Unit(benchmark::kMillisecond)->UseManualTime();

// The same on an invoice, whose lines are found by their document alone.
void BM_QuickSaleScanToInvoiceLine(benchmark::State& st) { RunScans(st, false, "VAT"); }
BENCHMARK(BM_QuickSaleScanToInvoiceLine)->Unit(benchmark::kMillisecond)->UseManualTime();

// The statements of one scan as the screen runs them: the code and the bar codes looked up, the
// price lists of the code, the line and its card's stock in one transaction, the header read and
// its sums rewritten. The line's position is read once per draft (the first scan), so not here.
void RunBareScan(benchmark::State& st, bool laterBarcode, bool receipt = true) {
    QuickFirm& firm = Firm();
    QSqlQuery q(DM1->Db());
    q.setForwardOnly(true);
    const QString goods =
        "SELECT ID, Kod, Nazw, JM, NVat, TU, Pkw, Kat, Gr, lokm, Mag, Vat, Cz, CzB, STAN, Rez, "
        "Waga, WagaB, CN1, CN2, CN3, CN4, CB1, CB2, CB3, CB4 FROM firmatowary WHERE ";
    int i = 0;
    for (auto _ : st) {
        const QString code = firm.Code(i++ * 7919);
        QElapsedTimer click;
        click.start();
        const QString typed = (laterBarcode ? "77" : "590") + code;
        RunBare(q, goods + "Kod = ? AND Anul <> ? ORDER BY ID LIMIT 1", {typed, "T"});
        RunBare(q, goods + "KK >= ? AND KK <= ? AND Anul <> ? ORDER BY ID LIMIT 1",
                {typed, typed, "T"});
        RunBare(q, goods + "KK >= ? AND KK < ? AND Anul <> ? ORDER BY ID LIMIT 1",
                {typed + ";", typed + "<", "T"});
        if (laterBarcode)
            RunBare(q,
                    goods + "(KK LIKE ? ESCAPE '!' OR KK LIKE ? ESCAPE '!') AND Anul <> ? "
                            "ORDER BY ID LIMIT 1",
                    {"%;" + typed, "%;" + typed + ";%", "T"});
        RunBare(q, "SELECT alias, NB, c1, c2, c3 FROM firmacenniki WHERE Kod = ? AND anul <> ? "
                   "AND (doid <> ? OR doid IS NULL) AND c1 <> 0 ORDER BY id",
                {code, "T", "x"});
        q.exec("BEGIN");
        RunBare(q, "INSERT INTO firmaspec (ID, IDf, IDpar, Kod, il, CB, Akt, Anul, Wers, UZ) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {"BARE", "BARE", receipt ? "BARE" : "", code, 1, 10.0, "$", "N", 0, "bench"});
        q.prepare("SELECT ID, TU, OstR FROM firmatowary WHERE Kod = ? AND Mag = ? AND Anul <> ? "
                  "LIMIT 1");
        for (const QVariant& v : QVariantList{code, "1", "T"}) q.addBindValue(v);
        q.exec();
        const QVariant card = q.next() ? q.value(0) : QVariant();
        RunBare(q, "UPDATE firmatowary SET RO = COALESCE(RO, 0) + ?, STAN = COALESCE(STAN, 0) + ?, "
                   "OstR = ?, Akt = ? WHERE ID = ?",
                {1, -1, "20260101", "T", card});
        q.exec("COMMIT");
        RunBare(q, "SELECT * FROM firmafaktury WHERE ID = ?", {"BARE"});
        RunBare(q, "UPDATE firmafaktury SET N2 = ?, V2 = ?, Wart = ?, Zap = ?, Koszt = ? WHERE ID = ?",
                {8.13, 1.87, 10.0, 0.0, 0.0, "BARE"});
        st.SetIterationTime(double(click.nsecsElapsed()) / 1e9);
        RunBare(q, "DELETE FROM firmaspec WHERE ID = ?", {"BARE"});
        RunBare(q, "UPDATE firmatowary SET RO = RO - 1, STAN = STAN + 1 WHERE ID = ?", {card});
    }
}

void BM_BareScanToLine(benchmark::State& st) { RunBareScan(st, false); }
BENCHMARK(BM_BareScanToLine)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_BareScanLaterBarcode(benchmark::State& st) { RunBareScan(st, true); }
BENCHMARK(BM_BareScanLaterBarcode)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_BareScanToInvoiceLine(benchmark::State& st) { RunBareScan(st, false, false); }
BENCHMARK(BM_BareScanToInvoiceLine)->Unit(benchmark::kMillisecond)->UseManualTime();

// ---- the line picker ---------------------------------------------------------------------------

TFaktAddP* Picker() {
    auto* p = qobject_cast<TFaktAddP*>(EnsureForm("TFaktAddP"));
    if (!p) std::abort();
    p->DocID = "F.100";
    p->DocKind = "VAT";
    p->PriceBasis = "N";
    return p;
}

void BM_LinePickerShow(benchmark::State& st) {
    Firm();
    TFaktAddP* p = Picker();
    for (auto _ : st) {
        p->show();
        benchmark::DoNotOptimize(p->Goods->rowCount());
        p->hide();
    }
    st.SetLabel("goods rows of every warehouse, the document's lines");
}
BENCHMARK(BM_LinePickerShow)->Unit(benchmark::kMillisecond);

void BM_BareLinePickerShow(benchmark::State& st) {
    Firm();
    QSqlQuery q(DM1->Db());
    q.setForwardOnly(true);
    for (auto _ : st) {
        RunBare(q, "SELECT * FROM firmatowary WHERE Anul <> 'T' AND (NA <> 'T' OR NA IS NULL) "
                   "ORDER BY Kod, ID LIMIT 200 OFFSET 0",
                {});
        RunBare(q, "SELECT * FROM firmaspec WHERE IDf = ? AND Anul <> 'T' ORDER BY Poz, ID",
                {"F.100"});
    }
}
BENCHMARK(BM_BareLinePickerShow)->Unit(benchmark::kMillisecond);

// The cursor run down 100 goods with the deliveries panel open, then resting on the last.
void BM_LinePickerCursorRun(benchmark::State& st) {
    Firm();
    TFaktAddP* p = Picker();
    p->CBhz->setChecked(true);
    p->show();
    for (auto _ : st) {
        for (int r = 0; r < 100 && r < p->Goods->rowCount(); ++r) p->DBG->selectRow(r);
        p->LoadDeliveries();  // what the resting cursor does
        p->Deliveries.Clear();
    }
    p->hide();
}
BENCHMARK(BM_LinePickerCursorRun)->Unit(benchmark::kMillisecond);

void BM_BareDeliveriesOfOneGoods(benchmark::State& st) {
    Firm();
    QSqlQuery q(DM1->Db());
    q.setForwardOnly(true);
    for (auto _ : st)
        RunBare(q, "SELECT ID, NrR, Data, Alias, sn, dwaz, Cz, VAT, il, Ro FROM firmaspec WHERE "
                   "Kod = ? AND PR = 'P' AND Anul <> 'T' ORDER BY Data DESC, ID DESC",
                {"000100"});
}
BENCHMARK(BM_BareDeliveriesOfOneGoods)->Unit(benchmark::kMillisecond);

// The substitutes panel open, the cursor come to rest on a card of a group of substitutes (three
// codes in every warehouse, the cursor between two cards of the group): the cards of its group
// read into the panel.
constexpr const char* kSubstituteGroup = "Z.BENCH";

void GiveThreeCodesAGroupOfSubstitutes() {
    if (ExecSql("UPDATE firmatowary SET IDzam = ? WHERE Kod IN ('000001', '000002', '000003')",
                {QString(kSubstituteGroup)}) != 1)
        std::abort();
}

void BM_LinePickerSubstitutes(benchmark::State& st) {
    Firm();
    GiveThreeCodesAGroupOfSubstitutes();
    TFaktAddP* p = Picker();
    p->CBzamien->setChecked(true);
    p->show();
    int i = 0;
    for (auto _ : st) {
        p->DBG->selectRow(i++ % 2);
        p->LoadSubstitutes();  // what the resting cursor does
        if (p->Substitutes->rowCount() == 0) {
            st.SkipWithError("no substitutes");
            break;
        }
    }
    p->hide();
}
BENCHMARK(BM_LinePickerSubstitutes)->Unit(benchmark::kMillisecond);

void BM_BareLinePickerSubstitutes(benchmark::State& st) {
    Firm();
    GiveThreeCodesAGroupOfSubstitutes();
    QSqlQuery q(DM1->Db());
    q.setForwardOnly(true);
    const QString sql = "SELECT * FROM firmatowary" + IndexedBy("towary", {"IDzam"}) +
                        " WHERE IDzam = ? AND Anul <> 'T' AND Kod <> ? ORDER BY IDzam, Kod, ID "
                        "LIMIT 200 OFFSET 0";
    for (auto _ : st) RunBare(q, sql, {kSubstituteGroup, "000001"});
}
BENCHMARK(BM_BareLinePickerSubstitutes)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace trovela
