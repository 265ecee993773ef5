// The contacts list on a representative team's year: 100,000 contact reports (at full scale;
// TROVELA_BENCH_SCALE shrinks them with the documents) by 20 representatives over 365 days. The
// list as shown (its first page and the caption's count) for a coordinator and for one
// representative, and a search by person, each beside the bare SQL of the same rows.
#include <benchmark/benchmark.h>

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdio>

#include "bench/FirmData.h"
#include "clients/crm/CrmRecords.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "core/forms/SqlRowModel.h"

namespace trovela {
namespace {

// Fills a private copy of the bench firm with generated contacts, then times the contacts list
// through the row model and as plain prepared queries. Both sides build their SQL with
// ContactListSelect from the same filter, so each pair differs only in how the rows are read. The
// fixture must exist before any statement is built or run, as the queries go through the global
// DM1; both list routines therefore call Firm() first, outside the timed loop.
class ContactFirm {
  public:
    ContactFirm() : scale_(bench::BenchScale::FromEnv()) {
        bench::OpenBenchFirmCopy(dm_, dir_.path());
        CurrentUserAlias = "rep1";
        contacts_ = std::max(100, scale_.documents / 2);  // 100,000 at full scale
        Transaction t;
        ExecSql("DELETE FROM " + Tab("bok"));
        // Every column derives from the row number, so each run gets the same rows. Row 7301 goes
        // to rep1 (7301 % 20 = 1) with type 'wt' (7301 % 4 = 1) and date 20250102 (7301 % 365 =
        // 1). As 4 divides 20, each representative has contacts of a single type.
        ExecSql(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
            "INSERT INTO " +
                Tab("bok") +
                " (ID, IDk, UZ, Ro, Data, Alias, Nazw, Mias, Ulic, Oss, s1s, s2s, s3s, Opis, "
                "Akt, Anul, Wers) SELECT 'W' || i, 'K' || (i % 5000), 'rep' || (i % 20), "
                "CASE i % 4 WHEN 0 THEN 'ww' WHEN 1 THEN 'wt' WHEN 2 THEN 'wm' ELSE 'ws' END, "
                "strftime('%Y%m%d', '2025-01-01', '+' || (i % 365) || ' days'), "
                "'KLIENT' || (i % 5000), 'Firma ' || (i % 5000), 'Miasto ' || (i % 300), "
                "'Ulica ' || (i % 700), 'Nowak' || (i % 900) || ' Jan;', 'Prezentacja;', "
                "'Producent ' || (i % 16) || ';', 'Produkt ' || (i % 200) || ';', "
                "'Rozmowa o dostawach', 'T', 'N', 0 FROM n",
            {contacts_});
        if (!t.Commit()) {
            std::fprintf(stderr, "cannot fill the contacts: %s\n", qPrintable(LastExecError));
            std::abort();
        }
        // DM1 is cleared only while it still points to this object's module, since other
        // benchmarks may have put their own there.
        bench::AtBenchEnd([this] {
            dm_.Close();
            if (DM1 == &dm_) DM1 = nullptr;
        });
    }
    int contacts() const { return contacts_; }

  private:
    bench::BenchScale scale_;
    QTemporaryDir dir_;
    TDM1 dm_;
    int contacts_ = 0;
};

// Built on the first call, so the fill runs once and later benchmarks share its rows.
ContactFirm& Firm() {
    static ContactFirm f;
    return f;
}

// The range spans all 365 generated dates, so the dates exclude no row; the level alone separates
// the coordinator's list from the representative's.
TContactFilter Year(int level) {
    TContactFilter f;
    f.From = QDate(2025, 1, 1);
    f.To = QDate(2025, 12, 31);
    f.UserLevel = level;
    f.UserAlias = "rep1";
    return f;
}

// Reads every value of every row, so the cost of fetching the columns is part of the bare time.
int ReadAll(QSqlQuery& q) {
    int rows = 0;
    const int fields = q.record().count();
    while (q.next()) {
        for (int i = 0; i < fields; ++i) benchmark::DoNotOptimize(q.value(i));
        ++rows;
    }
    return rows;
}

// Values are bound by position, so params must follow the order of the placeholders in sql.
QSqlQuery Bare(const QString& sql, const QVariantList& params) {
    QSqlQuery q(DM1->Db());
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const QVariant& v : params) q.addBindValue(v);
    q.exec();
    return q;
}

void ListAsShown(benchmark::State& st, const TContactFilter& f) {
    Firm();
    QVariantList params;
    const QString select = ContactListSelect(f, params);
    for (auto _ : st) {
        // A new model each round, so no rows held by the previous one shorten the reading.
        TSqlRowModel model;
        model.SetQuery(select, params);
        benchmark::DoNotOptimize(model.TotalCount());
        benchmark::DoNotOptimize(model.rowCount());
    }
    st.counters["contacts"] = Firm().contacts();
}

void ListBare(benchmark::State& st, const TContactFilter& f) {
    Firm();
    QVariantList params;
    const QString select = ContactListSelect(f, params);
    // Cuts out the condition with its leading space, ready to follow the table name: "... WHERE a
    // = ? ORDER BY b" gives " WHERE a = ?". The count binds the same params, so every placeholder
    // of the select has to lie within this part.
    const QString where = select.mid(select.indexOf(" WHERE "),
                                     select.indexOf(" ORDER BY ") - select.indexOf(" WHERE "));
    const QString table = Tab("bok");
    for (auto _ : st) {
        QSqlQuery page = Bare(select + " LIMIT 200", params);
        benchmark::DoNotOptimize(ReadAll(page));
        QSqlQuery count = Bare("SELECT COUNT(*) FROM " + table + where, params);
        // COUNT(*) without grouping yields one row even when nothing matches, so a single step
        // reaches the value.
        count.next();
        benchmark::DoNotOptimize(count.value(0));
    }
}

void BM_ContactListCoordinator(benchmark::State& st) { ListAsShown(st, Year(3)); }
BENCHMARK(BM_ContactListCoordinator)->Unit(benchmark::kMillisecond);
void BM_ContactListCoordinatorBare(benchmark::State& st) { ListBare(st, Year(3)); }
BENCHMARK(BM_ContactListCoordinatorBare)->Unit(benchmark::kMillisecond);

void BM_ContactListRepresentative(benchmark::State& st) { ListAsShown(st, Year(2)); }
BENCHMARK(BM_ContactListRepresentative)->Unit(benchmark::kMillisecond);
void BM_ContactListRepresentativeBare(benchmark::State& st) { ListBare(st, Year(2)); }
BENCHMARK(BM_ContactListRepresentativeBare)->Unit(benchmark::kMillisecond);

TContactFilter PersonSearch() {
    TContactFilter f = Year(3);
    f.SearchColumn = 4;
    // Apart from case, 11 of the 900 generated names begin with this text: Nowak12 and Nowak120 to
    // Nowak129.
    f.SearchText = "nowak12";
    return f;
}
void BM_ContactListPersonSearch(benchmark::State& st) { ListAsShown(st, PersonSearch()); }
BENCHMARK(BM_ContactListPersonSearch)->Unit(benchmark::kMillisecond);
void BM_ContactListPersonSearchBare(benchmark::State& st) { ListBare(st, PersonSearch()); }
BENCHMARK(BM_ContactListPersonSearchBare)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace trovela
