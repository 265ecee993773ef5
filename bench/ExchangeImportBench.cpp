// The card-file imports and the invoice exchange at a real firm's size (TROVELA_BENCH_SCALE
// shrinks it): 50,000 goods and 20,000 clients imported from CSV, .xlsx and text files (read,
// checked whole, written in one transaction; first into an empty card file, then again over the
// cards they made), beside a bulk insert of the same rows; and a year of invoices (200,000
// headers, 1,000,000 lines) written into an exchange file (beside the export's statements
// prepared once and the same bytes written plainly) and read back into empty exchange tables,
// beside the same rows inserted by prepared statements. The peak memory of the process
// is reported with each run: the file is streamed, never held whole.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QSaveFile>
#include <QSqlRecord>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "bench/FirmData.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/Spreadsheet.h"
#include "database/FirmSetup.h"
#include "exchange/import/CardImport.h"
#include "exchange/import/ExchangeRecords.h"

namespace trovela {
namespace {

// The peak resident memory of the process in megabytes.
double PeakMegabytes() {
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

class ImportFirm {
  public:
    ImportFirm() {
        const bench::BenchScale scale = bench::BenchScale::FromEnv();
        goods = scale.goods;
        clients = scale.clients;
        invoices = scale.documents;
        lines = scale.documents * 5;
        bench::OpenBenchFirmCopy(dm_, dir_.path());
        if (!CreateFirmTables("firma")) {
            std::fprintf(stderr, "tables not completed: %s\n", qPrintable(LastExecError));
            std::abort();
        }
        CurrentUserAlias = "bench";
        kontrol_ = std::make_unique<TFkontrol>();
        Fkontrol = kontrol_.get();
        WriteFiles();
        FillExchangeTables();
        bench::AtBenchEnd([this] {
            Fkontrol = nullptr;
            kontrol_.reset();
            dm_.Close();
            if (DM1 == &dm_) DM1 = nullptr;
        });
    }
    QString Path(const QString& name) const { return dir_.filePath(name); }
    int goods = 0, clients = 0, invoices = 0, lines = 0;
    QStringList invoiceIds;

  private:
    static QString GoodsLine(int i) {
        return QString("IMP%1;Towar importowany %1;%2;%3;%4,50;%5")
            .arg(i, 6, 10, QChar('0'))
            .arg(i % 3 + 1)
            .arg(i % 2 ? "23" : "8")
            .arg(10 + i % 90)
            .arg(i % 50);
    }
    void WriteFiles() {
        QString csv, clientText;
        SpreadsheetWriter w(Path("towary.xlsx"));
        for (int i = 0; i < goods; ++i) {
            csv += GoodsLine(i) + "\n";
            const QStringList f = GoodsLine(i).split(';');
            for (int c = 0; c < f.size(); ++c) w.WriteText(i, c, f[c]);
        }
        if (!w.Close()) std::abort();
        for (int i = 0; i < clients; ++i)
            clientText += QString("%1;KLI%2;Klient importowany %2 sp. z o.o.;ul. Długa %3;Kraków;30-%4\n")
                              .arg(1000000000LL + i * 7)
                              .arg(i, 6, 10, QChar('0'))
                              .arg(i % 200)
                              .arg(i % 1000, 3, 10, QChar('0'));
        for (const auto& [name, text] : {std::pair{"towary.csv", csv}, {"towary.txt", csv},
                                         {"klienci.txt", clientText}}) {
            QFile f(Path(name));
            if (!f.open(QIODevice::WriteOnly)) std::abort();
            f.write(text.toUtf8());
        }
    }
    void FillExchangeTables() {
        Transaction tx;
        QSqlQuery h(DM1->Db()), l(DM1->Db());
        h.prepare("INSERT INTO " + Tab("Fakt") +
                  " (IDf, IDplat, NrR, Rej, Nr, Rok, Mc, DWys, N1, V1, Wart, Notat, Anul, Akt, Wers)"
                  " VALUES (?, ?, ?, 'FV', ?, '2026', ?, ?, ?, ?, ?, 'a/b', 'N', 'N', 0)");
        l.prepare("INSERT INTO " + Tab("Faktspec") +
                  " (ID, IDf, Poz, IDt, Kod, Nazw, il, JM, Cn, Cb, Vat, NVat, Anul, Akt, Wers)"
                  " VALUES (?, ?, ?, ?, ?, 'Towar z faktury', ?, 'szt', ?, ?, 23, '23%', 'N', 'N', 0)");
        const int perInvoice = std::max(1, lines / std::max(1, invoices));
        for (int i = 0; i < invoices; ++i) {
            const QString id = QString("F.%1").arg(i);
            invoiceIds << id;
            h.addBindValue(id);
            h.addBindValue(QString("K.%1").arg(i % std::max(1, clients)));
            h.addBindValue(QString("FV/%1/2026").arg(i + 1));
            h.addBindValue(i + 1);
            h.addBindValue(QString("%1").arg(i % 12 + 1, 2, 10, QChar('0')));
            h.addBindValue(QString("2026%1%2").arg(i % 12 + 1, 2, 10, QChar('0')).arg(i % 28 + 1, 2, 10, QChar('0')));
            h.addBindValue(100.0 + i % 1000);
            h.addBindValue(23.0);
            h.addBindValue(123.0 + i % 1000);
            if (!h.exec()) std::abort();
            for (int p = 0; p < perInvoice; ++p) {
                l.addBindValue(QString("S.%1.%2").arg(i).arg(p));
                l.addBindValue(id);
                l.addBindValue(p + 1);
                l.addBindValue("");
                l.addBindValue(QString("K%1").arg((i + p) % 5000));
                l.addBindValue(1.0 + p);
                l.addBindValue(10.0 + p);
                l.addBindValue(12.3 + p);
                if (!l.exec()) std::abort();
            }
        }
        if (!tx.Commit()) std::abort();
    }
    QTemporaryDir dir_;
    TDM1 dm_;
    std::unique_ptr<TFkontrol> kontrol_;
};

ImportFirm& Firm() {
    static ImportFirm firm;
    return firm;
}

CardImportChoice GoodsChoice(bool text) {
    CardImportChoice c;
    c.text = text;
    const QList<CardMapRow>& map = text ? GoodsTextMap() : GoodsSheetMap();
    for (int i = 0; i < map.size(); ++i) c.cells << QString();
    if (text) {
        c.cells[0] = "1", c.cells[1] = "2", c.cells[3] = "3", c.cells[5] = "4", c.cells[8] = "5",
        c.cells[12] = "6";
    } else {
        c.cells[0] = "A", c.cells[1] = "B", c.cells[2] = "C", c.cells[4] = "D", c.cells[7] = "E",
        c.cells[11] = "F";
        c.firstRow = 1;
        c.lastRow = 10000000;
    }
    return c;
}

void ClearImported(const char* table) {
    ExecSql(QString("DELETE FROM ") + Tab(table) + " WHERE ID LIKE 'IMP.%'");
}

// The user's click: the file read, every row checked, the cards written and committed. Range 0:
// the file (0 CSV, 1 .xlsx, 2 text); range 1: 0 into an empty card file, 1 again over the cards.
void BM_GoodsImport(benchmark::State& st) {
    ImportFirm& f = Firm();
    const int kind = int(st.range(0));
    const bool again = st.range(1) == 1;
    const QString path = f.Path(kind == 0 ? "towary.csv" : kind == 1 ? "towary.xlsx" : "towary.txt");
    const CardImportChoice c = GoodsChoice(kind == 2);
    auto run = [&] {
        QList<CardSourceRow> rows;
        if (kind == 2) {
            QString error;
            TextRows(path, c, 31, &rows, &error);
        } else {
            SpreadsheetReadOptions o;
            o.onlySheet = 0;
            const SpreadsheetData d = ReadSpreadsheet(path, o);
            if (d.Sheet(0)) rows = SheetRows(*d.Sheet(0), c);
        }
        return ImportGoodsRows(rows, c);
    };
    ClearImported("towary");
    if (again) run();
    for (auto _ : st) {
        const CardImportOutcome r = run();
        if (!r.ok || r.Written() != f.goods) {
            st.SkipWithError(qPrintable(r.Message()));
            break;
        }
    }
    st.SetLabel(QString("%1 %2, %3 goods").arg(kind == 0 ? "csv" : kind == 1 ? "xlsx" : "text",
                                               again ? "rerun" : "new").arg(f.goods).toStdString());
    st.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_GoodsImport)
    ->Args({0, 0})->Args({1, 0})->Args({2, 0})->Args({2, 1})
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The bare side: the same goods rows inserted by one prepared statement in one transaction.
void BM_BareGoodsInsert(benchmark::State& st) {
    ImportFirm& f = Firm();
    ClearImported("towary");
    for (auto _ : st) {
        Transaction tx;
        QSqlQuery q(DM1->Db());
        q.prepare("INSERT INTO " + Tab("towary") +
                  " (ID, Kod, Nazw, Mag, Vat, CN1, CB1, STAN, BO, JM, Anul, Akt, Wers) VALUES "
                  "(?, ?, ?, ?, ?, ?, ?, ?, ?, 'szt', 'N', 'T', 0)");
        for (int i = 0; i < f.goods; ++i) {
            q.addBindValue(QString("IMP.%1").arg(i));
            q.addBindValue(QString("IMP%1").arg(i, 6, 10, QChar('0')));
            q.addBindValue(QString("Towar importowany %1").arg(i));
            q.addBindValue(QString::number(i % 3 + 1));
            q.addBindValue(i % 2 ? 23 : 8);
            q.addBindValue(10.5 + i % 90);
            q.addBindValue(12.9 + i % 90);
            q.addBindValue(double(i % 50));
            q.addBindValue(double(i % 50));
            q.exec();
        }
        tx.Commit();
    }
    st.SetLabel(QString("%1 goods").arg(f.goods).toStdString());
}
BENCHMARK(BM_BareGoodsInsert)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_ClientImport(benchmark::State& st) {
    ImportFirm& f = Firm();
    CardImportChoice c;
    c.text = true;
    c.cells = QStringList(ClientTextMap().size(), QString());
    c.cells[0] = "1", c.cells[1] = "2", c.cells[2] = "3", c.cells[3] = "4", c.cells[4] = "5",
    c.cells[5] = "6";
    const bool again = st.range(0) == 1;
    auto run = [&] {
        QList<CardSourceRow> rows;
        QString error;
        TextRows(f.Path("klienci.txt"), c, 29, &rows, &error);
        return ImportClientRows(rows, c);
    };
    ClearImported("klienci");
    if (again) run();
    for (auto _ : st) {
        const CardImportOutcome r = run();
        if (!r.ok || r.Written() != f.clients) {
            st.SkipWithError(qPrintable(r.Message()));
            break;
        }
    }
    st.SetLabel(QString("text %1, %2 clients").arg(again ? "rerun" : "new").arg(f.clients).toStdString());
}
BENCHMARK(BM_ClientImport)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// A year of invoices written into one exchange file (the export window's click), then read back
// into empty exchange tables (the import window's click).
void BM_ExchangeYearExport(benchmark::State& st) {
    ImportFirm& f = Firm();
    for (auto _ : st) {
        QString error;
        if (!ExportInvoices(f.Path("rok.xml"), f.invoiceIds, &error)) {
            st.SkipWithError(qPrintable(error));
            break;
        }
    }
    st.SetLabel(QString("%1 invoices, %2 lines, %3 MB file")
                    .arg(f.invoices).arg(f.lines)
                    .arg(QFile(f.Path("rok.xml")).size() / 1048576.0, 0, 'f', 1)
                    .toStdString());
    st.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_ExchangeYearExport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The bare side of the export: its statements prepared once (each invoice read and marked, its
// live lines, its payer and the goods of each line read with every column), in one transaction,
// and the file's bytes (of the click's export, made before) written plainly to a file.
void BM_BareExchangeExport(benchmark::State& st) {
    ImportFirm& f = Firm();
    if (!QFile::exists(f.Path("rok.xml"))) {
        QString error;
        ExportInvoices(f.Path("rok.xml"), f.invoiceIds, &error);
    }
    QByteArray bytes;
    {
        QFile in(f.Path("rok.xml"));
        if (!in.open(QIODevice::ReadOnly)) std::abort();
        bytes = in.readAll();
    }
    QSqlDatabase db = DM1->Db();
    QSqlQuery head(db), mark(db), lines(db), payer(db), goods(db);
    for (QSqlQuery* q : {&head, &lines, &payer, &goods}) q->setForwardOnly(true);
    head.prepare("SELECT * FROM " + Tab("Fakt") + " WHERE IDf = ?");
    mark.prepare("UPDATE " + Tab("Fakt") + " SET Akt = 'T' WHERE IDf = ?");
    lines.prepare("SELECT * FROM " + Tab("Faktspec") + " WHERE IDf = ? AND COALESCE(Anul, '') <> 'T' ORDER BY Poz, ID");
    payer.prepare("SELECT * FROM " + Tab("kontrah") + " WHERE ID = ?");
    goods.prepare("SELECT * FROM " + Tab("towar") + " WHERE ID = ?");
    // Every column of every row of the statement run for the key; *named gets the rows' values of
    // the named column.
    auto readAll = [](QSqlQuery& q, const QVariant& key, const char* column = nullptr,
                      QStringList* named = nullptr) {
        q.bindValue(0, key);
        q.exec();
        const int columns = q.record().count();
        const int at = column ? q.record().indexOf(column) : -1;
        qint64 n = 0;
        while (q.next()) {
            for (int c = 0; c < columns; ++c) n += q.value(c).isNull() ? 0 : 1;
            if (named && at >= 0) *named << q.value(at).toString();
        }
        return n;
    };
    for (auto _ : st) {
        Transaction tx;
        qint64 read = 0;
        for (const QString& id : f.invoiceIds) {
            QStringList payers, goodsIds;
            read += readAll(head, id, "IDplat", &payers);
            mark.bindValue(0, id);
            mark.exec();
            read += readAll(lines, id, "IDt", &goodsIds);
            read += readAll(payer, payers.value(0));
            for (const QString& g : goodsIds)
                if (!g.isEmpty()) read += readAll(goods, g);
        }
        benchmark::DoNotOptimize(read);
        QSaveFile out(f.Path("plain.xml"));
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit() ||
            !tx.Commit()) {
            st.SkipWithError("the file was not written");
            return;
        }
    }
    st.SetLabel(QString("%1 invoices, %2 lines").arg(f.invoices).arg(f.lines).toStdString());
}
BENCHMARK(BM_BareExchangeExport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_ExchangeYearImport(benchmark::State& st) {
    ImportFirm& f = Firm();
    if (!QFile::exists(f.Path("rok.xml"))) {
        QString error;
        ExportInvoices(f.Path("rok.xml"), f.invoiceIds, &error);
    }
    // One pass (registered so) into empty exchange tables, emptied before the clock starts.
    ExecSql("DELETE FROM " + Tab("Fakt"));
    ExecSql("DELETE FROM " + Tab("Faktspec"));
    for (auto _ : st) {
        const ExchangeImportOutcome r =
            ImportExchangeFile(f.Path("rok.xml"), ExchangeImportWay::InvoiceWindow, false);
        if (!r.ok || r.inserted != f.invoices + qint64(f.invoices) * std::max(1, f.lines / std::max(1, f.invoices))) {
            st.SkipWithError(qPrintable(r.error));
            break;
        }
    }
    st.SetLabel(QString("%1 invoices, %2 lines").arg(f.invoices).arg(f.lines).toStdString());
    st.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_ExchangeYearImport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The bare side of the import: the same rows inserted by prepared statements in one transaction.
void BM_BareExchangeInsert(benchmark::State& st) {
    ImportFirm& f = Firm();
    const int perInvoice = std::max(1, f.lines / std::max(1, f.invoices));
    // One pass (registered so) into empty exchange tables, emptied before the clock starts.
    ExecSql("DELETE FROM " + Tab("Fakt"));
    ExecSql("DELETE FROM " + Tab("Faktspec"));
    for (auto _ : st) {
        Transaction tx;
        QSqlQuery h(DM1->Db()), l(DM1->Db());
        h.prepare("INSERT INTO " + Tab("Fakt") + " (IDf, NrR, Nr, Wart, Notat, Akt, Wers) VALUES (?, ?, ?, ?, ?, 'T', 0)");
        l.prepare("INSERT INTO " + Tab("Faktspec") + " (ID, IDf, Poz, il, Cn, Akt, Wers) VALUES (?, ?, ?, ?, ?, 'T', 0)");
        for (int i = 0; i < f.invoices; ++i) {
            h.addBindValue(f.invoiceIds[i]);
            h.addBindValue(QString("FV/%1/2026").arg(i + 1));
            h.addBindValue(i + 1);
            h.addBindValue(123.0);
            h.addBindValue("a|b");
            h.exec();
            for (int p = 0; p < perInvoice; ++p) {
                l.addBindValue(QString("S.%1.%2").arg(i).arg(p));
                l.addBindValue(f.invoiceIds[i]);
                l.addBindValue(p + 1);
                l.addBindValue(1.0 + p);
                l.addBindValue(10.0);
                l.exec();
            }
        }
        tx.Commit();
    }
    st.SetLabel(QString("%1 invoices, %2 lines").arg(f.invoices).arg(f.lines).toStdString());
}
BENCHMARK(BM_BareExchangeInsert)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
}  // namespace trovela
