// Service orders on a real firm (TROVELA_BENCH_SCALE shrinks it): as many service orders as the
// year's documents beside the firm's data, the list's first page of the active orders and of every
// order, a keystroke in its number and client searches, and the save of an order of 50 lines (25
// spare parts off stock, 25 labour lines) with its number check; each timed by the wall clock
// from the click to the painted or committed result, beside the same SQL prepared once.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabBar>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <optional>

#include "bench/FirmData.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/Ui.h"
#include "core/forms/SqlRowModel.h"
#include "service/repair/ServiceOrder.h"
#include "service/repair/TFzlec.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"
#include "warehouse/StockNumbering.h"

namespace trovela {
namespace {

class QuietUi final : public bench::TNobodyUi {
  protected:
    int Answer(const QString&) override { return mrYes; }
};

QString Code(int g) { return QString("%1").arg(g + 1, 6, 10, QChar('0')); }
int GoodsNumber(int n, int goods) {
    int g = (n * 7919) % goods;
    if (g % 10 == 0) ++g;
    return g;
}

class ServiceFirm {
  public:
    ServiceFirm() : scale_(bench::BenchScale::FromEnv()) {
        bench::OpenBenchFirmCopy(dm_, dir_.path());
        CurrentUserAlias = "bench";
        WarehouseEnabled = "T";
        MultiWarehouse = "N";
        RightS3 = RightS4 = "T";
        SetUiBackend(std::make_unique<QuietUi>());
        session_ = std::make_unique<Tdane>();
        dane = session_.get();
        session_->LoadSettings();
        kontrol_ = std::make_unique<TFkontrol>();
        Fkontrol = kontrol_.get();
        Transaction tx;
        QSqlQuery q(DM1->Db());
        q.prepare("INSERT INTO " + Tab("dok") +
                  " (ID, Typ, Rej, Nr, Rok, Mc, NrR, Dwy, Tpl, status, Alias, Nazw, Mias, Ulic, Nazw2, AlOdb, Gr, "
                  "OW, Inf, Wart, Akt, Anul, Wers) VALUES (?, 'ZLEC', 'Z', ?, '2026', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                  "?, ?, '<TYPN>Pogwarancyjna</TYPN><MIEN>Serwis</MIEN>', 100, 'T', 'N', 0)");
        const int orders = scale_.documents;
        for (int i = 0; i < orders; ++i) {
            const int month = i * 12 / orders + 1;
            const QString mc = QString("%1").arg(month, 2, 10, QChar('0'));
            const int c = (i * 7919) % std::max(1, scale_.clients);
            const QVariantList v{QString("ZS.%1").arg(i), i + 1, mc, QString("Z/%1/2026/%2").arg(i + 1).arg(mc),
                                 "2026" + mc + QString("%1").arg(i % 28 + 1, 2, 10, QChar('0')),
                                 "2026" + mc + "28", QString::number(i % 10 < 7 ? 1 : i % 10 < 9 ? 2 : 3),
                                 QString("KLI%1").arg(c), QString("Klient %1 Kowalski").arg(c, 5, 10, QChar('0')),
                                 QString("Miasto %1").arg(c % 300), QString("ul. Długa %1").arg(c % 90),
                                 QString("Pralka %1").arg(i % 997), QString("ZO/%1").arg(i), QString("Sprzedawca %1").arg(i % 7),
                                 QString("Serwisant %1").arg(i % 5)};
            for (int k = 0; k < v.size(); ++k) q.bindValue(k, v[k]);
            if (!q.exec()) {
                std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
                std::abort();
            }
        }
        tx.Commit();
        bench::AtBenchEnd([this] {
            list_.reset();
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
    TFzlec& List() {
        if (!list_) {
            list_ = std::make_unique<TFzlec>();
            list_->show();
            QApplication::processEvents();
        }
        return *list_;
    }

  private:
    bench::BenchScale scale_;
    QTemporaryDir dir_;
    TDM1 dm_;
    std::unique_ptr<Tdane> session_;
    std::unique_ptr<TFkontrol> kontrol_;
    std::unique_ptr<TFzlec> list_;
};

ServiceFirm& Firm() {
    static ServiceFirm firm;
    return firm;
}

void Paint(QWidget* w) {
    QApplication::processEvents();
    w->repaint();
}

const char* const kPages[] = {"active orders", "every order"};

void BM_ClickServiceListPage(benchmark::State& st) {
    TFzlec& l = Firm().List();
    const int page = st.range(0) == 0 ? 0 : 3;
    l.PageSz->setCurrentIndex(0);
    l.Esz->clear();
    l.PageO->setCurrentIndex(page);
    for (auto _ : st) {
        l.Refresh();  // what the click on the page's tab runs
        Paint(&l);
    }
    st.SetLabel(kPages[st.range(0)]);
}
BENCHMARK(BM_ClickServiceListPage)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareServiceListPage(benchmark::State& st) {
    Firm();
    TServiceListFilter f;
    f.page = st.range(0) == 0 ? 0 : 3;
    const TServiceListQuery q = ServiceListQuery(f);
    bench::RunBareFirstPage(st, q.sql, q.params, 200, kPages[st.range(0)]);
}
BENCHMARK(BM_BareServiceListPage)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

const char* const kSearches[] = {"number", "client"};
QString Typed(int kind, int n) {
    return kind == 0 ? QString("Z/%1").arg(n % 900 + 100) : QString("Klient %1").arg(n % 900 + 100, 5, 10, QChar('0'));
}

void BM_ClickServiceListKeystroke(benchmark::State& st) {
    TFzlec& l = Firm().List();
    const int kind = int(st.range(0));
    l.PageO->setCurrentIndex(3);
    l.PageSz->setCurrentIndex(kind == 0 ? 0 : 3);
    int n = 0;
    for (auto _ : st) {
        l.Esz->setText(Typed(kind, ++n));
        l.ApplySearch();
        Paint(&l);
    }
    st.SetLabel(kSearches[kind]);
}
BENCHMARK(BM_ClickServiceListKeystroke)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareServiceListKeystroke(benchmark::State& st) {
    Firm();
    const int kind = int(st.range(0));
    TServiceListFilter f;
    f.page = 3;
    f.tab = kind == 0 ? 0 : 3;
    f.search = Typed(kind, 7);
    const TServiceListQuery q = ServiceListQuery(f);
    bench::RunBareFirstPage(st, q.sql, q.params, 200, kSearches[kind]);
}
BENCHMARK(BM_BareServiceListKeystroke)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- the save of an order of 50 lines --------------------------------------------------------

TServiceOrder Order50(int n, int goods) {
    TServiceOrder o;
    o.id = QString("BZL.%1").arg(n);
    o.rej = "Z";
    o.date = QDate(2026, 6, 15);
    o.alias = "KLI1";
    o.name = "Klient 00001 Kowalski";
    o.device.model = "Pralka";
    o.priceBasis = "B";
    for (int i = 0; i < 50; ++i) {
        TServiceLine l;
        l.id = QString("%1.%2").arg(o.id).arg(i);
        const bool part = i % 2 == 0;
        l.kind = part ? ServiceLineKind::Part : ServiceLineKind::Labour;
        l.tu = part ? "T" : "U";
        l.fromStock = part;
        l.code = part ? Code(GoodsNumber(n * 25 + i, goods)) : QString();
        l.name = part ? "Część" : "Robocizna";
        l.unit = "szt";
        l.vatLabel = "23%";
        l.vat = 23;
        l.qty = 1;
        SetLinePrices(l, 12.3, "B");
        o.lines << l;
    }
    return o;
}

void BM_ClickSaveServiceOrder50Lines(benchmark::State& st) {
    ServiceFirm& f = Firm();
    static int n = 0;
    for (auto _ : st) {
        const TServiceOrder o = Order50(++n, f.Scale().goods);
        if (!NumberSequenceCheck(NumberingMember("ZLEC"), o.rej, 1, "2026", "06", "20260615", o.id, true)) {}
        const TServiceSave s = SaveServiceOrder(o);
        if (!s.ok) {
            st.SkipWithError(qPrintable(s.error));
            break;
        }
    }
}
BENCHMARK(BM_ClickSaveServiceOrder50Lines)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same statements prepared once: the number check's neighbours, the register lock, the top
// number, the client, the header, the stored lines, per spare part its card and stock and per line
// its row; one commit.
void BM_BareSaveServiceOrder50Lines(benchmark::State& st) {
    ServiceFirm& f = Firm();
    QSqlDatabase db = DM1->Db();
    QSqlQuery check(db), lock(db), top(db), client(db), header(db), stored(db), card(db), post(db), line(db);
    for (QSqlQuery* q : {&check, &top, &client, &stored, &card}) q->setForwardOnly(true);
    check.prepare("SELECT ID, Nr, Dwy, NrR FROM firmadok WHERE Typ = ? AND Rej = ? AND Rok = ? AND Mc = ? AND "
                  "Nr <= ? ORDER BY Nr DESC LIMIT 3");
    lock.prepare("UPDATE firmadefs SET N2 = COALESCE(N2, 0) + 1 WHERE ID = ?");
    top.prepare("SELECT MAX(Nr) FROM firmadok WHERE Typ = ? AND Rej = ? AND Rok = ? AND Mc = ?");
    client.prepare("SELECT ID FROM firmaklienci WHERE Alias = ? AND Anul <> ? ORDER BY ID");
    header.prepare("INSERT INTO firmadok (ID, Typ, Rej, Nr, Rok, Mc, NrR, Dwy, Alias, Nazw, Inf, Notk, Wart, "
                   "status, Akt, Anul, Wers) VALUES (?, 'ZLEC', 'Z', ?, '2026', '06', ?, '20260615', 'KLI1', ?, ?, "
                   "?, ?, '1', 'T', 'N', 0)");
    stored.prepare("SELECT ID, Kod, Mag, IDzr, KA, il, ilzr FROM firmaspec WHERE (IDpz = ? OR IDwz = ?) AND "
                   "Anul <> ? ORDER BY ID");
    card.prepare("SELECT ID, TU, OstR FROM firmatowary WHERE Kod = ? AND Anul <> ? LIMIT 1");
    post.prepare("UPDATE firmatowary SET RO = COALESCE(RO, 0) + ?, STAN = COALESCE(STAN, 0) + ?, OstR = ?, "
                 "Akt = ? WHERE ID = ?");
    line.prepare("INSERT INTO firmaspec (ID, Typ, PR, Poz, IDpz, Mag, KA, NrR, Kod, Nazw, TU, il, CN, CB, Cena, NB, "
                 "JM, NVat, VAT, stVAT, Alias, Data, UZ, Akt, Anul, Wers) VALUES (?, 'ZLEC', 'R', 1, ?, '1', ?, ?, "
                 "?, ?, ?, 1, 10, 12.3, 12.3, 'B', 'szt', '23%', 23, 2, 'KLI1', '20260615', 'bench', 'T', 'N', 0)");
    InsertRow("defs", {{"ID", QString("NRLOCK.bareZL")}, {"Pole", QString("NRLOCK")}, {"N2", 0},
                       {"Akt", QString("N")}, {"Anul", QString("T")}, {"Wers", 0}});
    const auto run = [](QSqlQuery& q, const QVariantList& v) {
        for (int i = 0; i < v.size(); ++i) q.bindValue(i, v[i]);
        q.exec();
        while (q.next()) {
        }
        q.finish();
    };
    static int n = 0;
    for (auto _ : st) {
        const QString id = QString("BBZL.%1").arg(++n);
        run(check, {"ZLEC", "Z", "2026", "06", 2});
        db.transaction();
        run(lock, {"NRLOCK.bareZL"});
        top.bindValue(0, "ZLEC");
        top.bindValue(1, "Z");
        top.bindValue(2, "2026");
        top.bindValue(3, "06");
        top.exec();
        const int nr = top.next() ? top.value(0).toInt() + 1 : 1;
        top.finish();
        run(client, {"KLI1", "T"});
        run(header, {id, nr, QString("Z/%1/2026/06").arg(nr), "Klient 00001 Kowalski",
                     "<TYPN>Pogwarancyjna</TYPN><MIEN>Serwis</MIEN><NAZW>Pralka</NAZW>", "<NO></NO>", 615.0});
        run(stored, {id, id, "T"});
        for (int i = 0; i < 50; ++i) {
            const bool part = i % 2 == 0;
            const QString code = part ? Code(GoodsNumber(n * 25 + i + 3, f.Scale().goods)) : QString();
            run(line, {QString("%1.%2").arg(id).arg(i), id, part ? "3" : "0", QString("Z/%1/2026/06").arg(nr), code,
                       part ? "Część" : "Robocizna", part ? "T" : "U"});
            if (!part) continue;
            card.bindValue(0, code);
            card.bindValue(1, "T");
            card.exec();
            const QString cardId = card.next() ? card.value(0).toString() : QString();
            card.finish();
            run(post, {1.0, -1.0, "20260615", "T", cardId});
        }
        db.commit();
    }
}
BENCHMARK(BM_BareSaveServiceOrder50Lines)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace trovela
