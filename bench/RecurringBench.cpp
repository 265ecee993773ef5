// Also the pro-forma, reservation and export lists on the same data set, with a tenth of its
// documents made pro-formas, a twentieth export invoices and 20,000 reservations: the first page
// of each order and the caption's count on the lazy model, beside the bare first page.
//
// The issue of recurring invoices for a client group of 2,000 clients (fewer at a smaller
// TROVELA_BENCH_SCALE) with 5 lines each, on a real firm's data set: the group read in one
// statement, the clients in a few, then one transaction per invoice with its number under the
// register lock, the header, the lines and the journal row; beside the bare statements the same
// batch needs. Each pass issues a new period of the definition, so nothing is passed by.
#include <benchmark/benchmark.h>

#include <QDate>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "bench/FirmData.h"
#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/StatementLog.h"
#include "core/Values.h"
#include "database/FirmSetup.h"
#include "core/forms/SqlRowModel.h"
#include "sales/recurring/DocumentLists.h"
#include "sales/recurring/RecurringIssue.h"
#include "shell/Tdane.h"

namespace trovela {
namespace {

constexpr int kLines = 5;

class RecurringFirm {
  public:
    RecurringFirm() : scale_(bench::BenchScale::FromEnv()) {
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
        session_ = std::make_unique<Tdane>();
        dane = session_.get();
        group = std::min(2000, scale_.clients);
        // The first clients make the group; the definition has five lines.
        if (!ExecSql("UPDATE " + Tab("klienci") + " SET Gr = 'CYKL' WHERE ID IN (SELECT ID FROM " +
                     Tab("klienci") + " ORDER BY ID LIMIT ?)",
                     {group}))
            std::abort();
        header.ID = "FC.BENCH";
        header.Typ = "VAT";
        header.Rej = "FC";
        header.NB = "N";
        header.recipients = {"<CYKL>"};
        header.Dnext = "20270101";
        header.Defni = 1;
        header.Fp = "przelew";
        header.Dni = 14;
        header.osWy = "bench";
        if (!SaveDefinitionHeader(header, true)) std::abort();
        for (int i = 0; i < kLines; ++i) {
            TRecurringLine l;
            l.Nazw = QString("USL%1").arg(i);
            l.Inf = "Abonament $MC$ / $ROK$ część " + QString::number(i + 1);
            l.qty = 1 + i;
            l.net = 10 + i;
            l.gross = GrossFromNetSale(l.net, i % 2 ? 8 : 23);
            l.rate = i % 2 ? 8 : 23;
            l.vatLabel = i % 2 ? "8%" : "23%";
            l.vatKind = i % 2 ? 1 : 2;
            l.unit = "szt";
            if (SaveDefinitionLine(l, header.ID).isEmpty()) std::abort();
        }
        // The documents of the lists, set-based.
        if (!ExecSql("UPDATE " + Tab("faktury") + " SET Typ = 'PRO', Rej = 'PRO' WHERE Nr % 10 = 0") ||
            !ExecSql("UPDATE " + Tab("faktury") +
                     " SET Typ = 'EXP', Rej = 'EX', Kurs = 4.3215, Wal = 'EUR' WHERE Nr % 20 = 5") ||
            !ExecSql("UPDATE " + Tab("faktury") +
                     " SET RejPRO = NrR WHERE Typ = 'PRO' AND Nr % 30 = 0") ||
            !ExecSql("INSERT INTO " + Tab("dok") +
                     " (ID, Typ, Rej, Nr, Rok, Mc, NrR, Dwy, Alias, IDk, Wart, WSK, Akt, Anul, "
                     "Wers) SELECT " + Concat({"'B.'", "ID"}) + ", 'BUF', 'BUF', Nr, Rok, Mc, NrR, "
                     "DWy, Alias, IDk, Wart, CASE WHEN Nr % 3 = 0 THEN 'TNNNNNNN' ELSE "
                     "'NNNNNNNN' END, 'T', 'N', 0 FROM " + Tab("faktury") + " WHERE Nr % 10 = 1"))
            std::abort();
        bench::AtBenchEnd([this] {
            dane = nullptr;
            session_.reset();
            kontrol_.reset();
            dm_.Close();
            if (DM1 == &dm_) DM1 = nullptr;
        });
    }

    // The batch of the pass: a period (and issue date) of its own.
    TIssueBatch Batch(int pass) {
        const QDate day = QDate(2027, 1, 1).addDays(pass);
        TIssueBatch b;
        b.definitionId = header.ID;
        b.period = DateToStoredText(day);
        b.Typ = header.Typ;
        b.Rej = header.Rej;
        b.NB = header.NB;
        b.Fp = header.Fp;
        b.saleDate = b.issueDate = day;
        b.dueDate = day.addDays(14);
        b.nextDate = day.addDays(1);
        b.days = 14;
        b.issuer = "bench";
        if (!PlanRecipients(header, false, b.recipients)) std::abort();
        if (!LoadTemplateLines(header.ID, day, day, b.lines)) std::abort();
        return b;
    }

    int group = 0;
    TRecurringHeader header;

  private:
    bench::BenchScale scale_;
    QTemporaryDir dir_;
    TDM1 dm_;
    std::unique_ptr<TFkontrol> kontrol_;
    std::unique_ptr<Tdane> session_;
};

RecurringFirm& Firm() {
    static RecurringFirm firm;
    return firm;
}

void BM_IssueRecurringGroup(benchmark::State& st) {
    RecurringFirm& f = Firm();
    static int pass = 0;  // the benchmark runs this function more than once
    double issuing = 0;   // seconds of the issues alone, wall clock
    for (auto _ : st) {
        const TIssueBatch b = f.Batch(++pass);
        QElapsedTimer click;
        click.start();
        const TIssueResult r = IssueRecurringInvoices(b);
        const double seconds = double(click.nsecsElapsed()) / 1e9;
        st.SetIterationTime(seconds);
        issuing += seconds;
        if (!r.ok || r.issued != f.group) {
            st.SkipWithError(qPrintable("issue failed: " + r.error));
            break;
        }
    }
    st.counters["invoices"] = f.group;
    // Seconds per invoice, as the inverted rate showed it, but of the measured wall time.
    if (st.iterations() > 0 && f.group > 0)
        st.counters["per_invoice_us"] = issuing / (double(f.group) * double(st.iterations()));
}
BENCHMARK(BM_IssueRecurringGroup)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

// The same batch as bare statements: the group's clients in one read, then per invoice one
// transaction with the counter lock, the register's top number, five lines, the header and the
// journal row.
void BM_BareIssueRecurringGroup(benchmark::State& st) {
    RecurringFirm& f = Firm();
    QSqlDatabase db = DM1->Db();
    QSqlQuery clients(db), lock(db), top(db), line(db), head(db), journal(db);
    clients.setForwardOnly(true);
    top.setForwardOnly(true);
    clients.prepare(
        "SELECT ID, Alias, Nazw, Nazw2, kodP, Mias, Ulic, NIP, NIPx, Gr FROM firmaklienci "
        "WHERE Gr = 'CYKL' AND Anul <> 'T' ORDER BY Alias, ID");
    lock.prepare("UPDATE firmadefs SET N2 = COALESCE(N2, 0) + 1 WHERE ID = ?");
    // A cancelled document keeps its number: the register's top counts it.
    top.prepare(
        "SELECT Nr FROM firmafaktury WHERE Rej = ? AND Rok = ? AND Mc = ? AND Akt <> ? ORDER BY "
        "Nr DESC LIMIT 1");
    line.prepare(
        "INSERT INTO firmaspec (ID, IDf, Typ, TU, PR, NrR, Poz, Data, Alias, Op2, Kod, Nazw, JM, "
        "NB, il, CN, CB, Cz, NVat, VAT, stVAT, PrRab, LOK, Wal, Kurs, UZ, KA, Akt, Anul, Wers) "
        "VALUES (?, ?, 'VAT', 'U', 'R', ?, ?, ?, ?, ?, ?, ?, 'szt', 'N', ?, ?, ?, 0, ?, ?, ?, 0, "
        "0, 'PLN', 1, 'bench', '0', 'T', 'N', 0)");
    head.prepare(
        "INSERT INTO firmafaktury (ID, Typ, IDk, Gr, Alias, Rej, Nr, Rok, Mc, NrR, NIP, NIPx, "
        "DWy, DSp, Tpl, Dni, Fp, WSK, N1, V1, N2, V2, Wart, Zap, RejOF, Dnext, OsWy, NB, UZ, "
        "Nazw, Nazw2, Kodp, Mias, Ulic, Wal, Kurs, przel, Akt, Anul, Wers) VALUES (?, 'VAT', ?, "
        "?, ?, 'FB', ?, ?, ?, ?, ?, ?, ?, ?, ?, 14, 'przelew', 'NNNNNNNNNN', ?, ?, ?, ?, ?, 0, "
        "?, ?, 'bench', 'N', 'bench', ?, ?, ?, ?, ?, 'PLN', 1, 1, 'T', 'N', 0)");
    journal.prepare(
        "INSERT INTO firmadziennik (ID, Data, Typ, Oper, UZ, Opis, Wers, Anul, Akt) VALUES (?, ?, "
        "'FAK', 'D', 'bench', 'FB', 0, 'N', 'T')");
    InsertRow("defs", {{"ID", QString("NRLOCK.bareFC")},
                       {"Pole", QString("NRLOCK")},
                       {"N2", 0},
                       {"Akt", QString("N")},
                       {"Anul", QString("T")},
                       {"Wers", 0}});
    static int pass = 0;
    for (auto _ : st) {
        const QDate day = QDate(2028, 1, 1).addDays(++pass);
        const QString d = DateToStoredText(day), rok = day.toString("yyyy"),
                      mc = day.toString("MM");
        clients.exec();
        struct C {
            QVariant id, alias, nazw, nazw2, kodp, mias, ulic, nip, nipx, gr;
        };
        QList<C> group;
        while (clients.next())
            group << C{clients.value(0), clients.value(1), clients.value(2), clients.value(3),
                       clients.value(4), clients.value(5), clients.value(6), clients.value(7),
                       clients.value(8), clients.value(9)};
        clients.finish();
        for (const C& c : group) {
            db.transaction();
            lock.addBindValue(QString("NRLOCK.bareFC"));
            lock.exec();
            for (const QVariant& v : QVariantList{"FB", rok, mc, "$"}) top.addBindValue(v);
            top.exec();
            const int nr = top.next() ? top.value(0).toInt() + 1 : 1;
            top.finish();
            const QString nrR = QString("FB/%1/%2/%3").arg(nr).arg(rok, mc);
            const QString id = NewRecordId("WFC");
            for (int i = 0; i < kLines; ++i) {
                const double q = 1 + i, n = 10 + i, rate = i % 2 ? 8 : 23;
                for (const QVariant& v :
                     QVariantList{NewRecordId("PFC"), id, nrR, i + 1, d, c.alias, "PD", "USL",
                                  "Abonament", q, n, GrossFromNetSale(n, rate),
                                  QString(i % 2 ? "8%" : "23%"), rate, i % 2 ? 1 : 2})
                    line.addBindValue(v);
                line.exec();
            }
            for (const QVariant& v :
                 QVariantList{id, c.id, c.gr, c.alias, nr, rok, mc, nrR, c.nip, c.nipx, d, d,
                              DateToStoredText(day.addDays(14)), 24.0, 1.92, 130.0, 29.9, 185.82,
                              "FC.BENCH", d, c.nazw, c.nazw2, c.kodp, c.mias, c.ulic})
                head.addBindValue(v);
            head.exec();
            journal.addBindValue(NewRecordId("DZ"));
            journal.addBindValue(d + "_120000");
            journal.exec();
            db.commit();
        }
    }
    st.counters["invoices"] = f.group;
}
BENCHMARK(BM_BareIssueRecurringGroup)->Unit(benchmark::kMillisecond)->Iterations(3);

// The lists: (list, order) as the benchmark's arguments; 0 pro-formas with the realised ones,
// 1 pro-formas not realised, 2 reservations in progress, 3 all reservations, 4 export invoices.
TDocListQuery ListQuery(int list, int order) {
    switch (list) {
        case 0: return ProformaListSql("", true, order);
        case 1: return ProformaListSql("", false, order);
        case 2: return ReservationListSql("", true, false, order);
        case 3: return ReservationListSql("", true, true, order);
        default: return ExportListSql("", order % 3);
    }
}

// The list as the list windows show it: its first page and the caption's count.
void ShowDocumentList(const TDocListQuery& q) {
    TSqlRowModel model;
    model.SetQuery(q.sql, q.params);
    benchmark::DoNotOptimize(model.rowCount({}));
    benchmark::DoNotOptimize(model.CountUpTo(CaptionCountCap));
}

void BM_DocumentListFirstPage(benchmark::State& st) {
    Firm();
    const TDocListQuery q = ListQuery(int(st.range(0)), int(st.range(1)));
    for (auto _ : st) ShowDocumentList(q);
}
BENCHMARK(BM_DocumentListFirstPage)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMillisecond);

// The statements the list ran (its first page and the caption's count), each prepared once.
void BM_BareDocumentListFirstPage(benchmark::State& st) {
    Firm();
    const TDocListQuery q = ListQuery(int(st.range(0)), int(st.range(1)));
    RecordStatementRuns(true);
    ShowDocumentList(q);
    const QList<TRecordedStatement> statements = RecordedStatementRuns();
    RecordStatementRuns(false);
    bench::RunBareClicks(st, {statements});
    st.SetLabel("bare");
}
BENCHMARK(BM_BareDocumentListFirstPage)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace trovela
