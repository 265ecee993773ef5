// The online shop's goods pass and prices pass over 20,000 shop goods (TROVELA_BENCH_SCALE
// shrinks them) against the shop's tables on the MariaDB test server, the firm on SQLite: the
// whole pass of the click "Aktualizuj normalnie Produkty" for new products and for products
// already in the shop, and "Tylko wyślij stany i ceny", each from a state made before the clock
// starts, timed by the wall clock with its commits. Beside them the bare side: the same products
// written by a bulk insert (multi-row statements prepared once per batch size). Without the server
// (TROVELA_TEST_MYSQL_SOCKET/HOST unset) the benchmarks are skipped.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <memory>

#include "bench/FirmData.h"
#include "core/Db.h"
#include "core/DbCreate.h"
#include "core/Globals.h"
#include "database/Ddl.h"
#include "database/Schema.h"
#include "exchange/shop/ShopDb.h"
#include "exchange/shop/ShopPasses.h"
#include "exchange/shop/ShopSettings.h"
#include "exchange/shop/tests/ShopTables.h"

namespace trovela {
namespace {

// One instance serves all the shop benchmarks: the first to call Ready builds it, the later ones
// reuse it with whatever rows the previous one left. Each benchmark therefore brings the catalogue
// to its own starting state before its clock starts.
struct ShopBenchState {
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TDM1> dm;
    ConnectionSettings shopDatabase;
    TShopSettings settings;
    std::unique_ptr<TShopDb> shop;
    int goods = 0;
    // Once this is not empty, each later Ready skips its benchmark with the same text.
    QString error;
    // Set on entry to Make, not on success, so a failed set-up is not tried again by the next
    // benchmark.
    bool made = false;
};

// Built on first use and kept for the whole process, so the pointer handed out by Ready stays
// valid between benchmarks.
ShopBenchState& State() {
    static ShopBenchState s;
    return s;
}

// Two fifths of the scaled number of goods, but at least 100: 50,000 gives 20,000, 5,000 gives
// 2,000, and 100 would give 40 and is raised to 100. The LL keeps the product in 64 bits; 20,000
// times 200,000 would not fit in an int.
int ShopGoods() { return std::max(100, int(20000LL * bench::BenchScale::FromEnv().goods / 50000)); }

// Builds the shop's side first, then the firm's, and stops at the first failure with the reason
// left in s.error.
bool Make(ShopBenchState& s) {
    s.made = true;
    s.goods = ShopGoods();
    s.shopDatabase.kind = "MYDSN";
    s.shopDatabase.socket = qEnvironmentVariable("TROVELA_TEST_MYSQL_SOCKET");
    s.shopDatabase.server = qEnvironmentVariable("TROVELA_TEST_MYSQL_HOST");
    s.shopDatabase.port = qEnvironmentVariable("TROVELA_TEST_MYSQL_PORT").toInt();
    s.shopDatabase.user = qEnvironmentVariable("TROVELA_TEST_MYSQL_USER", "root");
    s.shopDatabase.password = qEnvironmentVariable("TROVELA_TEST_MYSQL_PASSWORD");
    // The process number in the name keeps two runs on one server out of each other's tables.
    s.shopDatabase.database = QString("trovela_bench_shop_%1").arg(QCoreApplication::applicationPid());
    // A socket or a host is enough. Testing this before CreateDatabase means nothing is contacted
    // when neither is set.
    if (s.shopDatabase.socket.isEmpty() && s.shopDatabase.server.isEmpty()) {
        s.error = "no MariaDB server";
        return false;
    }
    if (!CreateDatabase(s.shopDatabase, &s.error)) return false;
    s.settings.account = s.shopDatabase.user;
    s.settings.password = s.shopDatabase.password;
    // The socket wins when both are given, and travels in the server field behind the "unix:"
    // prefix.
    s.settings.server = s.shopDatabase.socket.isEmpty() ? s.shopDatabase.server : "unix:" + s.shopDatabase.socket;
    s.settings.port = QString::number(s.shopDatabase.port);
    s.settings.database = s.shopDatabase.database;
    s.settings.languageId = "2";
    s.shop = std::make_unique<TShopDb>();
    if (!s.shop->Open(s.settings, &s.error)) return false;
    // The comma expression stores the error first and then returns false.
    for (const QString& sql : test::ShopTableStatements())
        if (!s.shop->Exec(sql)) return s.error = s.shop->LastError, false;
    // The firm: its goods, groups and marks on SQLite.
    s.dir = std::make_unique<QTemporaryDir>();
    ConnectionSettings firm;
    firm.database = QDir(s.dir->path()).filePath("shop.db");
    s.dm = std::make_unique<TDM1>();
    if (!s.dm->Open(firm, &s.error)) return false;
    DM1 = s.dm.get();
    SetSessionFirmPrefix("firma");
    for (const char* table : {"towary", "defs", "wymznaki"})
        for (const QString& sql : CreateTableStatements(*FindTable(table), "firma", SqlDialect::SQLite))
            if (ExecSql(sql) != 1) return s.error = LastExecError, false;
    // The recursive query counts i from 0 to 19, which makes the groups 'Grupa 0' to 'Grupa 19'.
    // The goods count from 1 to s.goods and pick their group by i % 20, so each names an existing
    // one: good 45 falls in 'Grupa 5' with STAN 45 and CB1 57.3.
    if (ExecSql("INSERT INTO " + Tab("defs") +
                " (ID, Pole, Nazw, F1, Akt, Anul, Wers) WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL"
                " SELECT i + 1 FROM n WHERE i < 19) SELECT 'GT.' || i, 'GT', 'Grupa ' || i, 0, 'T', 'N', 0 FROM n") != 1 ||
        ExecSql("INSERT INTO " + Tab("towary") +
                " (ID, Kod, Mag, Nazw, Opis, Kat, Gr, NVat, Vat, STAN, CB1, Waga, iNET, Akt, Anul, Wers, nID)"
                " WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?)"
                " SELECT 'T' || i, 'K' || i, '1', 'Towar numer ' || i, 'Opis towaru ' || i, 'KAT' || i,"
                " 'Grupa ' || (i % 20), '23%', 23, i % 97, 12.3 + i % 100, 0.5, 'T', 'T', 'N', 0, 0 FROM n",
                {s.goods}) != 1)
        return s.error = LastExecError, false;
    // The lambda captures nothing and reaches the state through State(). The shop's connection is
    // closed before its database is dropped, and DM1 is cleared before its object is freed, but
    // only if it still points to that object.
    bench::AtBenchEnd([] {
        ShopBenchState& st = State();
        if (st.shop) st.shop->Close();
        st.shop.reset();
        DropDatabase(st.shopDatabase);
        if (st.dm) st.dm->Close();
        if (DM1 == st.dm.get()) DM1 = nullptr;
        st.dm.reset();
    });
    return true;
}

// Must be called first by every benchmark here. A null result means the benchmark is already
// marked as skipped, so the caller only has to return.
ShopBenchState* Ready(benchmark::State& st) {
    ShopBenchState& s = State();
    // The fallback text guarantees a non-empty error after a failed Make; the test below relies on
    // it.
    if (!s.made && !Make(s)) s.error = s.error.isEmpty() ? QString("cannot make the shop") : s.error;
    if (!s.error.isEmpty()) {
        st.SkipWithError(qPrintable(s.error));
        return nullptr;
    }
    // DM1 and the prefix are global, so they are set on each call rather than trusted to be as
    // Make left them.
    DM1 = s.dm.get();
    SetSessionFirmPrefix("firma");
    return &s;
}

// Resets both sides together: the shop's rows go, and the firm's goods and groups return to nID 0
// and F2 NULL, marked with AktK for sending. Emptying only the shop would leave the firm's values
// from the last pass. Stops at the first statement that fails.
bool EmptyShopCatalogue(ShopBenchState& s) {
    for (const char* t : {"product", "product_lang", "category_product", "category_lang", "category_group"})
        if (!s.shop->Exec(QString("DELETE FROM ps_") + t)) return false;
    // Category 1 stays; the bare insert names it as the default category of its products.
    return s.shop->Exec("DELETE FROM ps_category WHERE id_category <> 1") &&
           ExecSql("UPDATE " + Tab("towary") + " SET nID = 0, AktK = 'T'") == 1 &&
           ExecSql("UPDATE " + Tab("defs") + " SET F2 = NULL, AktK = 'T' WHERE Pole = 'GT'") == 1;
}

// Items are goods, so the rate shown is goods per second of the measured time: 2 iterations of
// 20,000 goods count as 40,000.
void Report(benchmark::State& st, const ShopBenchState& s) {
    st.SetItemsProcessed(int64_t(st.iterations()) * s.goods);
    st.counters["goods"] = s.goods;
}

// "Aktualizuj normalnie Produkty" when none of the goods is in the shop yet.
void BM_ShopSendNewGoods(benchmark::State& st) {
    ShopBenchState* s = Ready(st);
    if (!s) return;
    for (auto _ : st) {
        if (!EmptyShopCatalogue(*s)) return st.SkipWithError("cannot empty the shop");
        QElapsedTimer click;
        click.start();
        const TShopPassResult r = SendGoods(*s->shop, s->settings);
        st.SetIterationTime(double(click.nsecsElapsed()) / 1e9);
        // A pass that created fewer goods would look fast, so its time is rejected instead of
        // reported.
        if (!r.ok() || r.created != s->goods) return st.SkipWithError(qPrintable("pass failed: " + r.error));
    }
    Report(st, *s);
}
// Manual time leaves the emptying out of the result. The fixed count stops the library from
// repeating such long passes to fill its minimum time.
BENCHMARK(BM_ShopSendNewGoods)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// The shop holding every product once: sent by the goods pass into an empty catalogue when not.
bool ShopHoldsEveryProduct(ShopBenchState& s) {
    return s.shop->Value("SELECT COUNT(*) FROM ps_product").toInt() == s.goods ||
           (EmptyShopCatalogue(s) && SendGoods(*s.shop, s.settings).ok());
}

// The same pass when every product is in the shop and every card changed.
void BM_ShopSendChangedGoods(benchmark::State& st) {
    ShopBenchState* s = Ready(st);
    if (!s) return;
    if (!ShopHoldsEveryProduct(*s)) return st.SkipWithError("cannot fill the shop");
    for (auto _ : st) {
        // Raising CB1 gives each iteration values that differ from those already sent, and the
        // mark is set anew whatever the previous pass did with it.
        if (ExecSql("UPDATE " + Tab("towary") + " SET AktK = 'T', CB1 = CB1 + 1") != 1)
            return st.SkipWithError("cannot mark the goods");
        QElapsedTimer click;
        click.start();
        const TShopPassResult r = SendGoods(*s->shop, s->settings);
        st.SetIterationTime(double(click.nsecsElapsed()) / 1e9);
        // No created products shows that the pass found all of them in the shop and took the path
        // for existing ones.
        if (!r.ok() || r.sent != s->goods || r.created != 0)
            return st.SkipWithError(qPrintable("pass failed: " + r.error));
    }
    Report(st, *s);
}
BENCHMARK(BM_ShopSendChangedGoods)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// "Tylko wyślij stany i ceny" with every card changed.
void BM_ShopSendPricesAndStock(benchmark::State& st) {
    ShopBenchState* s = Ready(st);
    if (!s) return;
    if (!ShopHoldsEveryProduct(*s)) return st.SkipWithError("cannot fill the shop");
    for (auto _ : st) {
        if (ExecSql("UPDATE " + Tab("towary") + " SET AktK = 'T', STAN = STAN + 1") != 1)
            return st.SkipWithError("cannot mark the goods");
        QElapsedTimer click;
        click.start();
        const TShopPassResult r = SendPricesAndStock(*s->shop, s->settings, true);
        st.SetIterationTime(double(click.nsecsElapsed()) / 1e9);
        if (!r.ok() || r.sent != s->goods) return st.SkipWithError(qPrintable("pass failed: " + r.error));
    }
    Report(st, *s);
}
BENCHMARK(BM_ShopSendPricesAndStock)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// The bare side: the products and their names in both languages written by multi-row inserts of
// the pass's batch size, one transaction per batch, each statement prepared once.
void BM_ShopBareBulkInsert(benchmark::State& st) {
    ShopBenchState* s = Ready(st);
    if (!s) return;
    const int batch = kShopBatchSize;
    // Repeats one row's placeholders n times: "(?,?)" with n = 3 gives "(?,?),(?,?),(?,?)".
    auto rows = [](const QString& one, int n) {
        QString v;
        for (int i = 0; i < n; ++i) v += (i ? "," : "") + one;
        return v;
    };
    for (auto _ : st) {
        if (!EmptyShopCatalogue(*s)) return st.SkipWithError("cannot empty the shop");
        // The shop's own connection, so both sides are timed over the same session.
        QSqlDatabase db = s->shop->Db();
        QSqlQuery product(db), lang(db);
        QElapsedTimer click;
        click.start();
        int prepared = 0;
        for (int from = 0; from < s->goods; from += batch) {
            const int n = std::min(batch, s->goods - from);
            // Only a change of batch size prepares again. With a batch of 300, for example, 1,000
            // goods go as 300, 300, 300 and 100, which takes two preparations, both inside the
            // measured time.
            if (n != prepared) {
                product.prepare("INSERT INTO ps_product (id_product, id_supplier, id_manufacturer, id_tax,"
                                " id_category_default, id_color_default, ean13, location, quantity, price,"
                                " weight, active, indexed, reference, supplier_reference, date_add, date_upd)"
                                " VALUES " + rows("(?,0,0,1,1,0,'','',?,?,0.5,1,1,?,?,NOW(),NOW())", n));
                // Two rows for each product, one per language, hence 2 * n.
                lang.prepare("INSERT INTO ps_product_lang (id_product, id_lang, description,"
                             " description_short, name, meta_description, meta_keywords, meta_title,"
                             " link_rewrite) VALUES " + rows("(?,?,?,?,?,?,?,?,?)", 2 * n));
                prepared = n;
            }
            db.transaction();
            for (int i = 0; i < n; ++i) {
                // Ids run on from 1 across batches and are set here, so the name rows can refer to
                // them without asking the server.
                const int id = from + i + 1;
                // Binding is by position, so these five calls must keep the order of the question
                // marks: id, quantity, price, reference, supplier reference. Good 120 gets
                // quantity 23 and price 30. Each exec starts the positions over for the next
                // batch.
                product.addBindValue(id);
                product.addBindValue(id % 97);
                product.addBindValue(10.0 + id % 100);
                product.addBindValue("K" + QString::number(id));
                product.addBindValue("KAT" + QString::number(id));
                for (int l = 1; l <= 2; ++l) {
                    const QString name = "Towar numer " + QString::number(id);
                    // Nine values in the column order of ps_product_lang; a column added there
                    // needs its value at the same place here.
                    for (const QVariant& v : QVariantList{id, l, name, "K" + QString::number(id), name,
                                                          "K", "K", name, "K" + QString::number(id)})
                        lang.addBindValue(v);
                }
            }
            // The commit runs only when both inserts succeeded, and its cost belongs to the
            // measured time.
            if (!product.exec() || !lang.exec() || !db.commit())
                return st.SkipWithError(qPrintable(product.lastError().text() + lang.lastError().text()));
        }
        st.SetIterationTime(double(click.nsecsElapsed()) / 1e9);
    }
    Report(st, *s);
}
BENCHMARK(BM_ShopBareBulkInsert)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
}  // namespace trovela
