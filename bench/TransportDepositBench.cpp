// Transport orders and the deposit register on a real firm's data set (TROVELA_BENCH_SCALE
// shrinks it): 100,000 transport orders among the year's 200,000 `dok` documents and 100,000
// deposit items. What the user waits for, by the wall clock, commits included: the transport
// order list opened and a keystroke in its number and cargo searches, the deposit register
// opened and a keystroke in its item search, and the save of a new order and of a new deposit
// item; each beside the same SQL prepared once on the same connection.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDate>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabBar>
#include <QTemporaryDir>
#include <cstdio>

#include "bench/FirmData.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/forms/SqlRowModel.h"
#include "service/deposits/Deposits.h"
#include "service/deposits/TFdep.h"
#include "service/transport/TFzlecT.h"
#include "service/transport/TransportOrder.h"

namespace trovela {
namespace {

const QDate kToday(2026, 6, 15);

class ServiceFirm {
  public:
    ServiceFirm() : scale_(bench::BenchScale::FromEnv()) {
        bench::OpenBenchFirmCopy(dm_, dir_.path());
        kontrol_ = std::make_unique<TFkontrol>();
        Fkontrol = kontrol_.get();
        const auto run = &bench::ExecPreparedOrAbort;
        Transaction tx;
        QSqlQuery order(DM1->Db()), item(DM1->Db());
        order.prepare("INSERT INTO " + Tab("dok") +
                      " (ID, Typ, Rej, Nr, Rok, Mc, NrR, Dwy, Alias, Odb, AlOdb, OW, RejPAR, RejPRO, RejZS,"
                      " Tpl, Dpl, Wart, Wal, Zap, WSK, Inf, status, Akt, Anul, Wers) VALUES (?, 'ZLT', 'ZLR',"
                      " ?, '2026', ?, ?, ?, ?, ?, ?, '', ?, ?, 'Kraków(PL)  Berlin(DE)', ?, ?, ?, 'EUR', ?, '',"
                      " ?, ?, 'T', 'N', 0)");
        item.prepare("INSERT INTO " + Tab("ewid") +
                     " (IDe, Ro, iz, Kier, Data, IDw, Alias, Co, Str2, Okaz, il, Ce, Nr, IDp, Akt, Anul, Wers)"
                     " VALUES (?, 'dep', ?, ?, ?, ?, ?, ?, ?, ?, 4, 80, ?, ?, 'T', 'N', 0)");
        orders_ = std::max(100, scale_.documents / 2);
        static const char* cargo[] = {"Palety", "Kartony", "Stal w kręgach", "Beczki", "Drewno"};
        for (int n = 0; n < orders_; ++n) {
            const int month = 1 + n % 12;
            const QString mc = QString("%1").arg(month, 2, 10, QChar('0'));
            const QString dwy = "2026" + mc + "10";
            const QString client = QString("Klient %1").arg(n % 2000, 4, 10, QChar('0'));
            const QString load = QString(cargo[n % 5]) + " " + QString::number(n % 97);
            run(order, {QString("ZLT.%1").arg(n), n + 1, mc, QString("ZLR/%1/2026").arg(n + 1), dwy,
                        QString("Nadawca %1").arg(n % 300), client, QString("Odb %1").arg(n % 700),
                        QString("ZAM/%1").arg(n), load, dwy, dwy, 1000.0 + n % 500, n % 3 == 0 ? 0.0 : 1000.0,
                        "<NZL>" + client + "</NZL><MZ>Kraków</MZ><MD>Berlin</MD><01>" + load + "</01>",
                        QString::number(1 + n % 3)});
        }
        items_ = std::max(100, scale_.documents / 2);
        for (int n = 0; n < items_; ++n)
            run(item, {QString("DEP.%1").arg(n), n + 1, n % 4 == 0 ? "2" : "1", "20260301",
                       n % 5 == 0 ? QString() : QString("2026%1").arg(1001 + n % 300), QString("KL%1").arg(n % 3000),
                       QString("Klient %1").arg(n % 3000),
                       n % 7 == 0 ? QVariant(QMetaType(QMetaType::QString)) : QVariant(QString("600 %1").arg(n % 9999)),
                       QString("Opony %1 %2").arg(n % 2 ? "zimowe" : "letnie").arg(n % 400), QString("KR %1").arg(n),
                       QString("R-%1").arg(n % 50)});
        tx.Commit();
        bench::AtBenchEnd([this] {
            kontrol_.reset();
            Fkontrol = nullptr;
            dm_.Close();
            if (DM1 == &dm_) DM1 = nullptr;
        });
    }
    int Orders() const { return orders_; }

  private:
    bench::BenchScale scale_;
    QTemporaryDir dir_;
    TDM1 dm_;
    std::unique_ptr<TFkontrol> kontrol_;
    int orders_ = 0, items_ = 0;
};

ServiceFirm& Firm() {
    static ServiceFirm firm;
    return firm;
}

void Paint(QWidget* w) {
    w->repaint();
    QApplication::processEvents();
}

// ---- The transport order list

TFzlecT* TransportList() {
    Firm();
    static TFzlecT* w = [] {
        auto* l = new TFzlecT;
        l->TabC->setCurrentIndex(4);
        l->show();
        return l;
    }();
    return w;
}

void BM_ClickTransportListOpen(benchmark::State& st) {
    TFzlecT* w = TransportList();
    w->Esz->clear();
    w->ApplySearch();
    for (auto _ : st) {
        w->Refresh();
        Paint(w);
        benchmark::DoNotOptimize(w->Model->rowCount());
    }
}
BENCHMARK(BM_ClickTransportListOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareTransportListOpen(benchmark::State& st) {
    Firm();
    const TTransportListQuery q = TransportListQuery(4, 0, QString());
    bench::RunBareFirstPage(st, q.sql, q.params, 200, "every order, by number");
}
BENCHMARK(BM_BareTransportListOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

// One key typed in the search box and the list searched (the search's pause left out), on the
// number page (from the start) and the cargo page (anywhere in the cargo).
const char* const kPages[] = {"number", "cargo"};
const char* const kTyped[] = {"ZLR/4711", "kręgach 4"};

void BM_ClickTransportKeystroke(benchmark::State& st) {
    TFzlecT* w = TransportList();
    const int page = st.range(0) == 0 ? 0 : 3;
    w->PageSz->setCurrentIndex(page);
    const QString typed = kTyped[st.range(0)];
    int at = 0;
    for (auto _ : st) {
        if (at == typed.size()) at = 0;
        w->Esz->setText(typed.left(++at));
        w->ApplySearch();
        Paint(w);
        benchmark::DoNotOptimize(w->Model->rowCount());
    }
    w->Esz->clear();
    w->PageSz->setCurrentIndex(0);
    st.SetLabel(kPages[st.range(0)]);
}
BENCHMARK(BM_ClickTransportKeystroke)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareTransportKeystroke(benchmark::State& st) {
    Firm();
    const int page = st.range(0) == 0 ? 0 : 3;
    const QString typed = kTyped[st.range(0)];
    bench::TPreparedStatements sql;
    int at = 0;
    for (auto _ : st) {
        if (at == typed.size()) at = 0;
        const TTransportListQuery q = TransportListQuery(4, page, typed.left(++at));
        QVariantList params = q.params;
        sql.Run(PagedSelect(q.sql, DM1->Dialect(), 0, 200, params), params);
    }
    st.SetLabel(kPages[st.range(0)]);
}
BENCHMARK(BM_BareTransportKeystroke)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- The deposit register

TFdep* DepositRegister() {
    Firm();
    static TFdep* w = [] {
        auto* l = new TFdep;
        l->show();
        return l;
    }();
    return w;
}

void BM_ClickDepositRegisterOpen(benchmark::State& st) {
    TFdep* w = DepositRegister();
    for (auto _ : st) {
        w->Refresh();
        Paint(w);
        benchmark::DoNotOptimize(w->Model->rowCount());
    }
}
BENCHMARK(BM_ClickDepositRegisterOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareDepositRegisterOpen(benchmark::State& st) {
    Firm();
    const TDepositQuery q = DepositListQuery(TDepositFilter{}, kToday);
    bench::RunBareFirstPage(st, q.sql, q.params, 200, "in deposit, by telephone");
}
BENCHMARK(BM_BareDepositRegisterOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

// A key typed on the tab "Przedmiot" in the mode that filters anywhere in the item.
void BM_ClickDepositKeystroke(benchmark::State& st) {
    TFdep* w = DepositRegister();
    w->TabSZ->setCurrentIndex(1);
    const QString typed = "zimowe 17";
    int at = 0;
    for (auto _ : st) {
        if (at == typed.size()) at = 0;
        w->Esz->setText(typed.left(++at));
        Paint(w);
        benchmark::DoNotOptimize(w->Model->rowCount());
    }
    w->Esz->clear();
    w->TabSZ->setCurrentIndex(4);
}
BENCHMARK(BM_ClickDepositKeystroke)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareDepositKeystroke(benchmark::State& st) {
    Firm();
    const QString typed = "zimowe 17";
    bench::TPreparedStatements sql;
    int at = 0;
    for (auto _ : st) {
        if (at == typed.size()) at = 0;
        TDepositFilter f;
        f.tab = 1;
        f.searchMode = 2;
        f.text = typed.left(++at);
        const TDepositQuery q = DepositListQuery(f, kToday);
        QVariantList params = q.params;
        sql.Run(PagedSelect(q.sql, DM1->Dialect(), 0, 200, params), params);
    }
}
BENCHMARK(BM_BareDepositKeystroke)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- Saves (F12), commits included

void BM_ClickTransportOrderSave(benchmark::State& st) {
    Firm();
    for (auto _ : st) {
        TTransportOrder o;
        o.id = NewRecordId("ZTB");
        o.date = kToday;
        o.value = 1500;
        o.currency = "EUR";
        o.sender.alias = "Nadawca 7";
        o.client.alias = "Klient 0007";
        o.cargo = {{"Palety", "12", "840", "3", "plandeka", ""}};
        const TTransportSaveResult r = SaveTransportOrder(o, true);
        if (!r.ok) st.SkipWithError(qPrintable(r.error));
    }
}
BENCHMARK(BM_ClickTransportOrderSave)->Unit(benchmark::kMillisecond)->UseRealTime();

// The save's statements prepared once: the number (highest of the kind and year + 1), the sender
// looked up and the row inserted, committed.
void BM_BareTransportOrderSave(benchmark::State& st) {
    Firm();
    QSqlQuery top(DM1->Db()), sender(DM1->Db()), insert(DM1->Db());
    top.prepare("SELECT MAX(Nr) FROM " + Tab("dok") + " WHERE Typ = 'ZLT' AND Rok = '2026'");
    sender.prepare("SELECT ID FROM " + Tab("klienci") + " WHERE Alias = ? ORDER BY ID");
    insert.prepare("INSERT INTO " + Tab("dok") + " (ID, Typ, Rej, Nr, Rok, Mc, NrR, Dwy, Inf, Akt, Anul, Wers)"
                   " VALUES (?, 'ZLT', 'ZLR', ?, '2026', '06', ?, '20260615', ?, 'T', 'N', 0)");
    for (auto _ : st) {
        DM1->Db().transaction();
        top.exec();
        const int nr = top.next() ? top.value(0).toInt() + 1 : 1;
        top.finish();
        sender.addBindValue(QString("Nadawca 7"));
        sender.exec();
        while (sender.next()) {
        }
        insert.addBindValue(NewRecordId("ZTR"));
        insert.addBindValue(nr);
        insert.addBindValue(QString("ZLR/%1/2026").arg(nr));
        insert.addBindValue(QString("<01>Palety</01>"));
        insert.exec();
        DM1->Db().commit();
    }
}
BENCHMARK(BM_BareTransportOrderSave)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ClickDepositSave(benchmark::State& st) {
    Firm();
    for (auto _ : st) {
        TDepositItem d;
        d.ide = NewRecordId("DEPB");
        d.item = "Opony zimowe";
        d.alias = "KL7";
        const TDepositSaveResult r = SaveDeposit(d, true, kToday);
        if (!r.ok) st.SkipWithError(qPrintable(r.error));
    }
}
BENCHMARK(BM_ClickDepositSave)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareDepositSave(benchmark::State& st) {
    Firm();
    QSqlQuery top(DM1->Db()), insert(DM1->Db());
    top.prepare("SELECT MAX(iz) FROM " + Tab("ewid") + " WHERE Ro = 'dep'");
    insert.prepare("INSERT INTO " + Tab("ewid") + " (IDe, Ro, iz, Kier, Data, Okaz, Akt, Anul, Wers)"
                   " VALUES (?, 'dep', ?, '1', '20260615', 'Opony zimowe', 'T', 'N', 0)");
    for (auto _ : st) {
        DM1->Db().transaction();
        top.exec();
        const int nr = top.next() ? top.value(0).toInt() + 1 : 1;
        top.finish();
        insert.addBindValue(NewRecordId("DEPR"));
        insert.addBindValue(nr);
        insert.exec();
        DM1->Db().commit();
    }
}
BENCHMARK(BM_BareDepositSave)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace trovela
