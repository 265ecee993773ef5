// The exchange file between installations at a real firm's size (TROVELA_BENCH_SCALE shrinks
// it), each timed as the exchange window's click runs it, wall clock, commits included:
// - the goods export (every row: 50,000 codes in 3 warehouses) and the client export, beside
//   their statements prepared once, read whole, and the same bytes written plainly;
// - the sales export of one day's documents with their lines, clients and goods (one query per
//   kind of row for each batch of documents);
// - the import of the goods and client files into an empty firm (170,000 records in batches, one
//   transaction per file), then again over the rows it made (every row looked up and updated),
//   beside the same goods rows inserted by one prepared statement in one transaction;
// - the import of the day's documents into that firm.
// The peak memory of the process is reported with each run: the files are streamed.
#include <benchmark/benchmark.h>

#include <QDate>
#include <QFile>
#include <QSaveFile>
#include <QSqlRecord>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "bench/FirmData.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "database/FirmSetup.h"
#include "database/Schema.h"
#include "exchange/import/ExchangeXmlDb.h"

namespace trovela {
namespace {

double PeakMegabytes() {
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

double MegabytesOf(const QString& path) { return QFile(path).size() / 1048576.0; }

class XmlFirm {
  public:
    XmlFirm() {
        bench::OpenBenchFirmCopy(dm_, dir_.path());
        if (!CreateFirmTables("firmb")) {
            std::fprintf(stderr, "second firm not made: %s\n", qPrintable(LastExecError));
            std::abort();
        }
        // The documents of one day, as the window lists them.
        TDataSet ds;
        if (!OpenQuery(ds, "SELECT ID FROM " + Tab("faktury") +
                               " WHERE DWy = '20260105' ORDER BY Rej, Mc DESC, Rok DESC, Nr"))
            std::abort();
        for (; !ds.Eof(); ds.Next()) dayIds << ds.Str("ID");
        bench::AtBenchEnd([this] {
            dm_.Close();
            if (DM1 == &dm_) DM1 = nullptr;
        });
    }
    QString Path(const QString& name) const { return dir_.filePath(name); }
    static void Use(const char* prefix) { SetSessionFirmPrefix(prefix); }
    QStringList dayIds;

  private:
    QTemporaryDir dir_;
    TDM1 dm_;
};

XmlFirm& Firm() {
    static XmlFirm firm;
    return firm;
}

void Export(benchmark::State& st, const QString& path, XmlRecordKind kind,
            const QStringList& ids = {}) {
    XmlFirm::Use("firma");
    for (auto _ : st) {
        const XmlExportOutcome o = ids.isEmpty() ? ExportXmlCardFile(path, kind)
                                                 : ExportXmlDocuments(path, kind, ids);
        if (!o.ok) {
            st.SkipWithError(qPrintable(o.error));
            return;
        }
        st.counters["records"] = double(o.records);
    }
    st.counters["file_MB"] = MegabytesOf(path);
    st.counters["peak_MB"] = PeakMegabytes();
}

void BM_XmlGoodsExport(benchmark::State& st) { Export(st, Firm().Path("towary.xml"), XmlRecordKind::Goods); }
BENCHMARK(BM_XmlGoodsExport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_XmlClientExport(benchmark::State& st) { Export(st, Firm().Path("klienci.xml"), XmlRecordKind::Client); }
BENCHMARK(BM_XmlClientExport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_XmlDaySalesExport(benchmark::State& st) {
    Export(st, Firm().Path("dzien.xml"), XmlRecordKind::Sales, Firm().dayIds);
    st.SetLabel(QString("%1 documents").arg(Firm().dayIds.size()).toStdString());
}
BENCHMARK(BM_XmlDaySalesExport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void EnsureFile(const QString& path, XmlRecordKind kind, const QStringList& ids = {}) {
    if (QFile::exists(path)) return;
    XmlFirm::Use("firma");
    const XmlExportOutcome o = ids.isEmpty() ? ExportXmlCardFile(path, kind)
                                             : ExportXmlDocuments(path, kind, ids);
    if (!o.ok) std::abort();
}

// The bare side of the card exports: the export's statements (the count of the rows, then every
// column of every row) prepared once and read whole, and the file's bytes (of the click's export,
// made before) written plainly to a file. Arg 0: the goods, 1: the clients.
void BM_BareCardExport(benchmark::State& st) {
    XmlFirm& f = Firm();
    const bool goods = st.range(0) == 0;
    const XmlRecordKind kind = goods ? XmlRecordKind::Goods : XmlRecordKind::Client;
    const QString file = f.Path(goods ? "towary.xml" : "klienci.xml");
    EnsureFile(file, kind);
    QByteArray bytes;
    {
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly)) std::abort();
        bytes = in.readAll();
    }
    XmlFirm::Use("firma");
    const QString table = Tab(ExchangeXmlKind(kind).table);
    QSqlQuery count(DM1->Db()), rows(DM1->Db());
    count.setForwardOnly(true);
    rows.setForwardOnly(true);
    count.prepare("SELECT COUNT(*) FROM " + table);
    rows.prepare("SELECT * FROM " + table);
    const QString path = f.Path("plain.xml");
    for (auto _ : st) {
        qint64 read = 0;
        count.exec();
        count.next();
        rows.exec();
        const int columns = rows.record().count();
        while (rows.next())
            for (int c = 0; c < columns; ++c) read += rows.value(c).isNull() ? 0 : 1;
        benchmark::DoNotOptimize(read);
        QSaveFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
            st.SkipWithError("the file was not written");
            return;
        }
    }
    st.SetLabel(goods ? "goods" : "clients");
    st.counters["file_MB"] = bytes.size() / 1048576.0;
}
BENCHMARK(BM_BareCardExport)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Arg 0: into the empty second firm; 1: again over the rows the first pass made.
void BM_XmlCardFilesImport(benchmark::State& st) {
    XmlFirm& f = Firm();
    EnsureFile(f.Path("towary.xml"), XmlRecordKind::Goods);
    EnsureFile(f.Path("klienci.xml"), XmlRecordKind::Client);
    XmlFirm::Use("firmb");
    if (st.range(0) == 0) {
        ExecSql("DELETE FROM " + Tab("towary"));
        ExecSql("DELETE FROM " + Tab("klienci"));
    }
    MultiWarehouse = "T";
    XmlImportOptions o;
    o.keepClients = o.keepGoods = false;
    o.confirm = [](const QString&) { return true; };
    for (auto _ : st) {
        qint64 written = 0, read = 0;
        for (const char* file : {"towary.xml", "klienci.xml"}) {
            const XmlImportOutcome r = ImportXmlFile(f.Path(file), o);
            if (!r.ok) {
                st.SkipWithError(qPrintable(r.error));
                return;
            }
            written += r.Written();
            read += r.read;
        }
        st.counters["records"] = double(read);
        st.counters["written"] = double(written);
    }
    MultiWarehouse = "N";
    st.SetLabel(st.range(0) ? "over the rows made" : "into an empty firm");
    st.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_XmlCardFilesImport)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The bare side: the goods rows of the file (every column the import writes) inserted by one
// prepared statement in one transaction.
void BM_BareGoodsInsert(benchmark::State& st) {
    XmlFirm::Use("firma");
    QList<QVariantList> rows;
    QStringList columns;
    {
        const TableDef* t = FindTable("towary");
        for (const XmlElement& e : ExchangeXmlKind(XmlRecordKind::Goods).elements)
            if (t->Column(e.column)) columns << t->Column(e.column)->name;
        TDataSet ds;
        OpenQuery(ds, "SELECT " + columns.join(", ") + " FROM " + Tab("towary"));
        for (; !ds.Eof(); ds.Next()) {
            QVariantList r;
            for (int i = 0; i < ds.FieldCount(); ++i) r << ds.Field(i);
            rows << r;
        }
    }
    XmlFirm::Use("firmb");
    ExecSql("DELETE FROM " + Tab("towary"));
    for (auto _ : st) {
        Transaction tx;
        QSqlQuery q(DM1->Db());
        QStringList marks;
        for (qsizetype i = 0; i < columns.size(); ++i) marks << "?";
        q.prepare("INSERT INTO " + Tab("towary") + " (" + columns.join(", ") + ", Akt, Wers) VALUES (" +
                  marks.join(", ") + ", 'T', 0)");
        for (const QVariantList& r : rows) {
            for (const QVariant& v : r) q.addBindValue(v);
            if (!q.exec()) {
                st.SkipWithError(qPrintable(q.lastError().text()));
                return;
            }
        }
        tx.Commit();
    }
    st.counters["rows"] = double(rows.size());
}
BENCHMARK(BM_BareGoodsInsert)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_XmlDaySalesImport(benchmark::State& st) {
    XmlFirm& f = Firm();
    EnsureFile(f.Path("dzien.xml"), XmlRecordKind::Sales, f.dayIds);
    XmlFirm::Use("firmb");
    ExecSql("DELETE FROM " + Tab("faktury"));
    ExecSql("DELETE FROM " + Tab("spec"));
    XmlImportOptions o;
    o.confirm = [](const QString&) { return true; };
    for (auto _ : st) {
        const XmlImportOutcome r = ImportXmlFile(f.Path("dzien.xml"), o);
        if (!r.ok) {
            st.SkipWithError(qPrintable(r.error));
            return;
        }
        st.counters["records"] = double(r.read);
        st.counters["written"] = double(r.Written());
    }
    st.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_XmlDaySalesImport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
}  // namespace trovela
