// The imports from other programs at a real firm's size (TROVELA_BENCH_SCALE shrinks it): 20,000
// clients and 50,000 goods from the dBase files of another program (read, checked whole, written
// in one transaction; first new, then again over the rows they made), 100,000 sales lines from its
// yearly turnover file, and 100,000 visits from the customer-relations database on the second
// connection; each beside a bulk insert of the same rows by one prepared statement.
#include <benchmark/benchmark.h>

#include <shapefil.h>

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "bench/FirmData.h"
#include "core/CodePages.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "database/FirmSetup.h"
#include "exchange/foreign/CrmImport.h"
#include "exchange/foreign/DbfImport.h"

namespace trovela {
namespace {

// One column of a dBase file. The type is the dBase letter (C text, N number, D date, L logical),
// the width counts bytes in the record, and decimals matter for N. A dBase column name holds at
// most 10 characters, which NAZWA_CALA and STALYUPUST use up.
struct Field {
    const char* name;
    char type;
    int width, decimals;
};

// A dBase file of `rows` records, each made by `value(row, field)`.
void WriteDbf(const QString& path, const QList<Field>& fields, int rows,
              const std::function<QVariant(int, int)>& value) {
    // shapelib gives the file it creates the lower-case extension .dbf, so the file is made under
    // a name that already ends so and then renamed to the exact one, which the imports open as
    // BANKADR.DBF even where file names are case-sensitive.
    const QString made = path + ".made.dbf";
    DBFHandle h = DBFCreate(QFile::encodeName(made).constData());
    if (!h) std::abort();
    for (const Field& f : fields) DBFAddNativeFieldType(h, f.name, f.type, f.width, f.decimals);
    // Records are written in rising order because shapelib appends a record only directly after
    // the last one.
    for (int r = 0; r < rows; ++r)
        for (int i = 0; i < fields.size(); ++i) {
            const QVariant v = value(r, i);
            // Text goes out in the Mazovia code page, the one RunDbf names to ImportDbfFile; the
            // two must change together, or "Łódź" would be read back as other letters.
            if (fields[i].type == 'N') DBFWriteDoubleAttribute(h, r, i, v.toDouble());
            else DBFWriteStringAttribute(h, r, i, ToMazovia(v.toString()).constData());
        }
    // Closing writes out the record still buffered and the header with the final record count, so
    // it must come before the rename.
    DBFClose(h);
    // QFile::rename does not replace an existing file, so one left at the target is removed first.
    QFile::remove(path);
    if (!QFile::rename(made, path)) std::abort();
}

// The data shared by the import and the bare benchmarks: a writable copy of the firm, the dBase
// files and the visits database beside it in one temporary folder, and the services the imports
// use. Building it is slow, so Firm() makes it once, and each benchmark deletes the rows of its
// own kind before it starts.
class ForeignFirm {
  public:
    ForeignFirm() {
        const bench::BenchScale scale = bench::BenchScale::FromEnv();
        goods = scale.goods;
        clients = scale.clients;
        // Lines and visits follow the goods count: 25,000 goods give a share of 0.5 and 50,000 of
        // each. The floor of 10 keeps a tiny scale from making empty files, as 4 goods would give
        // 8.
        const double share = scale.goods / 50000.0;
        lines = std::max(10, int(100000 * share));
        visits = std::max(10, int(100000 * share));
        bench::OpenBenchFirmCopy(dm_, dir_.path());
        // The copy may lack tables the imports write to, so they are completed under the prefix it
        // was opened with.
        if (!CreateFirmTables("firma")) {
            std::fprintf(stderr, "tables not completed: %s\n", qPrintable(LastExecError));
            std::abort();
        }
        CurrentUserAlias = "bench";
        kontrol_ = std::make_unique<TFkontrol>();
        // Fkontrol is a plain global pointer; kontrol_ keeps the ownership, so the global has to
        // be cleared before the object goes.
        Fkontrol = kontrol_.get();
        WriteFiles();
        // Registered to run while the application still exists, as this object is a static and its
        // destructor would come later. The second connection closes first, the global is cleared
        // before the services it points to are destroyed, and the firm's connection closes last.
        // DM1 is reset only if it still points here, since another benchmark may have put its own
        // in place.
        bench::AtBenchEnd([this] {
            dm_.CloseSecond();
            Fkontrol = nullptr;
            kontrol_.reset();
            dm_.Close();
            if (DM1 == &dm_) DM1 = nullptr;
        });
    }
    QString Path(const QString& name) const { return dir_.filePath(name); }
    // The row counts of the files made; a run passes only when the import reports exactly as many
    // rows written.
    int goods = 0, clients = 0, lines = 0, visits = 0;

  private:
    // Makes the four sources. The case numbers in the lambdas below are positions in the field
    // list above them, so inserting or moving a field means renumbering the cases.
    void WriteFiles() {
        const QList<Field> clientFields = {
            {"ID", 'C', 10, 0},      {"NAZWA", 'C', 40, 0},   {"NAZWA_CALA", 'C', 60, 0},
            {"NAZWA_CD", 'C', 40, 0}, {"SYMBOL", 'C', 10, 0}, {"ADRES", 'C', 40, 0},
            {"KOD_P", 'C', 6, 0},    {"MIASTO", 'C', 30, 0},  {"TELEFON", 'C', 20, 0},
            {"FAX", 'C', 20, 0},     {"EMAIL1", 'C', 40, 0},  {"EMAIL2", 'C', 40, 0},
            {"WWW", 'C', 40, 0},     {"NIP", 'C', 13, 0},     {"REGON", 'C', 14, 0},
            {"PODP_ODB", 'C', 30, 0}, {"BANK", 'C', 30, 0},   {"BANK_CD", 'C', 30, 0},
            {"NR_RACH", 'C', 40, 0}, {"UWAGI", 'C', 40, 0},   {"UWAGI_CD", 'C', 40, 0},
            {"UWAGI_CD2", 'C', 40, 0}, {"STALYUPUST", 'N', 6, 2}};
        // Named cases are 7 MIASTO, 13 NIP and 22 STALYUPUST; the other columns get a filler "x",
        // so that they are not empty.
        WriteDbf(Path("BANKADR.DBF"), clientFields, clients, [](int r, int f) -> QVariant {
            switch (f) {
                case 0: return QString("D%1").arg(r);
                // Rows 3 and 5003 both give "Klient 3 sp. z o.o." under the different IDs D3 and
                // D5003. At 20,000 clients each such name occurs four times; below 5,001 none
                // repeats.
                case 1: return QString("Klient %1 sp. z o.o.").arg(r % 5000);  // aliases meet
                case 2: return QString("Klient importowany %1 spółka z o.o.").arg(r);
                case 7: return "Łódź";
                // The LL suffix is needed, as the ten-digit number does not fit 32 bits. Adding
                // the row keeps it different for each client: row 7 gives 5260000007.
                case 13: return QString::number(5260000000LL + r);
                case 22: return double(r % 10);
                default: return "x";
            }
        });
        const QList<Field> goodsFields = {
            {"IND", 'C', 10, 0},      {"NAZWA", 'C', 40, 0},    {"SYMBOL", 'C', 10, 0},
            {"PV", 'N', 3, 0},        {"JM", 'C', 5, 0},        {"CENA_ZAK", 'N', 12, 2},
            {"CENA1", 'N', 12, 2},    {"CENA1B", 'N', 12, 2},   {"CENA2", 'N', 12, 2},
            {"CENA2B", 'N', 12, 2},   {"CENA3", 'N', 12, 2},    {"CENA3B", 'N', 12, 2},
            {"ZAPAS", 'N', 12, 3},    {"ZAPAS_MIN", 'N', 12, 3}, {"SWW", 'C', 20, 0}};
        WriteDbf(Path("MAG.DBF"), goodsFields, goods, [](int r, int f) -> QVariant {
            switch (f) {
                // Padded to six digits: row 42 gives DBF000042, nine characters in a column of
                // ten. The sales lines below build their codes the same way.
                case 0: return QString("DBF%1").arg(r, 6, 10, QChar('0'));
                case 1: return QString("Towar z pliku %1").arg(r);
                case 3: return r % 2 ? 23 : 8;
                case 4: return "szt";
                case 5: case 6: case 8: case 10: return 10.0 + r % 90;
                case 7: case 9: case 11: return 12.3 + r % 90;
                case 12: return double(r % 50);
                case 13: return double(r % 3);
                default: return "";
            }
        });
        const QList<Field> lineFields = {
            {"IND", 'C', 10, 0},    {"NR_FAKT", 'C', 20, 0}, {"DATA_W", 'D', 8, 0},
            {"NAZWA", 'C', 40, 0},  {"JM", 'C', 5, 0},       {"PV", 'N', 3, 0},
            {"CBRUTTO", 'L', 1, 0}, {"SWW", 'C', 10, 0},     {"SYMBOL", 'C', 10, 0},
            {"ILOSC", 'N', 12, 3},  {"CENA", 'N', 12, 2},    {"CENA_ZAK", 'N', 12, 2}};
        WriteDbf(Path("FAKTV26.DBF"), lineFields, lines, [](int r, int f) -> QVariant {
            switch (f) {
                // The codes run round the first 5,000 goods of MAG.DBF: row 5003 sells DBF000003.
                case 0: return QString("DBF%1").arg(r % 5000, 6, 10, QChar('0'));
                // Ten lines make an invoice: rows 0 to 9 belong to 1/2026, row 5003 to 501/2026.
                case 1: return QString("%1/2026").arg(r / 10 + 1);
                case 2: return "20260514";
                case 3: return "Towar z faktury";
                case 4: return r % 7 ? "szt" : "kg";
                // Every seventh line, from row 0 on, has a unit other than the "szt" of the goods
                // file.
                case 5: return 23;
                case 6: return r % 2 ? "F" : "T";
                case 9: return 1.0 + r % 5;
                case 10: return 10.0 + r % 90;
                case 11: return 7.0;
                default: return "";
            }
        });
        // The customer-relations database: a SQLite file on the second connection.
        ConnectionSettings crm;
        crm.database = Path("crm.sqlite");
        QString error;
        if (!dm_.OpenSecond(crm, &error)) std::abort();
        QSqlQuery q(dm_.Db2());
        const QStringList columns = {
            "IDw",  "IDo",   "IDu",   "IDf",   "Aliask", "Aliasf", "zID",   "Dwiz",  "Dzap", "Ktor",
            "Czas", "Opis",  "Profi", "Ceg",   "Ulicf",  "Miasf",  "Klir",  "Sta",   "Spe",  "Odd",
            "Kat",  "Pot",   "IDt",   "IDt2",  "IDt3",   "IDt4",   "Typa",  "Typa2", "Typa3", "Typa4",
            "Prep", "Prep2", "Prep3", "Prep4", "Wska",   "Wska2",  "Wska3", "Wska4", "Datc", "Datnw",
            "Odgo", "Dogo",  "Frek",  "NA",    "IDpl",   "Ceg2",   "Cel",   "Aliaso", "Anul"};
        // The join puts the type after each name but the last, which gets it from the closing
        // text: "IDw TEXT, IDo TEXT, ... Anul TEXT".
        if (!q.exec("CREATE TABLE vWizyty (" + columns.join(" TEXT, ") + " TEXT)")) std::abort();
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i) marks << "?";
        // One transaction for the whole fill; without it SQLite would commit after every row.
        dm_.Db2().transaction();
        // No columns are named here, so the values must be bound in the order of the CREATE TABLE,
        // which the loop over the same list ensures.
        q.prepare("INSERT INTO vWizyty VALUES (" + marks.join(", ") + ")");
        for (int r = 0; r < visits; ++r) {
            for (int c = 0; c < columns.size(); ++c) {
                const QString& n = columns[c];
                // Row 123 gets IDw "W123", Czas and Frek "33" (123 % 90) and "23" (123 % 100) in
                // the columns without a rule of their own. The prefix W is what BM_CrmVisits
                // clears by.
                q.addBindValue(n == "IDw" ? QString("W%1").arg(r)
                               : n == "Czas" || n == "Frek" ? QString::number(r % 90)
                               : n == "Anul" ? QString("N")
                               : n == "Dwiz" ? QString("202605141200")
                                             : QString::number(r % 100));
            }
            if (!q.exec()) std::abort();
        }
        dm_.Db2().commit();
    }
    // Declared first so that it is destroyed last: the folder is removed after the connections to
    // the files in it are gone.
    QTemporaryDir dir_;
    TDM1 dm_;
    std::unique_ptr<TFkontrol> kontrol_;
};

// Built at the first call, which the benchmarks make before their timed loop, so the copying and
// file writing are not measured.
ForeignFirm& Firm() {
    static ForeignFirm firm;
    return firm;
}

// Deletes the rows of one benchmark by the pattern of their IDs, leaving the others in the table.
// Both texts go into the SQL as they are, so pass literals.
void Clear(const char* table, const char* where) {
    ExecSql(QString("DELETE FROM ") + Tab(table) + " WHERE " + where);
}

// The user's click: the file read, every row checked, the rows written and committed. Range 0:
// 0 into an empty table, 1 again over the rows the first run made.
void RunDbf(benchmark::State& st, DbfKind kind, const char* file, int expected, const char* table,
            const char* where) {
    ForeignFirm& f = Firm();
    const bool again = st.range(0) == 1;
    auto run = [&] { return ImportDbfFile(kind, f.Path(file), DosCodePage::Mazovia); };
    // Done before the timed loop: rows of an earlier run would turn the "new" case into a rewrite.
    // For the rerun, one untimed import then puts the rows back.
    Clear(table, where);
    if (again) run();
    for (auto _ : st) {
        const CardImportOutcome r = run();
        // The count is checked as well as the success, so an import that left out rows cannot pass
        // as a fast one. The same count is expected of the rerun, where existing rows are written
        // again.
        if (!r.ok || r.Written() != expected) {
            st.SkipWithError(qPrintable(r.Message()));
            break;
        }
    }
    st.SetLabel(QString("%1, %2 rows").arg(again ? "rerun" : "new").arg(expected).toStdString());
}

void BM_DbfClients(benchmark::State& st) {
    // The file's ID is looked for in IDz. The pattern also takes in the "DB" rows of
    // BM_BareClientInsert, which fills IDz too.
    RunDbf(st, DbfKind::Clients, "BANKADR.DBF", Firm().clients, "klienci", "IDz LIKE 'D%'");
}
// Arg 0 is the new import and Arg 1 the rerun. A single iteration is essential: the rows are
// cleared once before the loop, so a second pass of the "new" case would meet the rows of the
// first. Real time includes the waiting for the disk.
BENCHMARK(BM_DbfClients)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_DbfGoods(benchmark::State& st) {
    RunDbf(st, DbfKind::Goods, "MAG.DBF", Firm().goods, "towary", "ID LIKE 'DBF%'");
}
BENCHMARK(BM_DbfGoods)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_DbfSalesLines(benchmark::State& st) {
    // The file has no ID column for its lines, so the rows to clear are known by the "IM." their
    // IDs start with in the table.
    RunDbf(st, DbfKind::SalesLines, "FAKTV26.DBF", Firm().lines, "spec", "ID LIKE 'IM.%'");
}
BENCHMARK(BM_DbfSalesLines)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_CrmVisits(benchmark::State& st) {
    // Needed for more than the count: the first call also opens the second connection, from which
    // the visits are read.
    ForeignFirm& f = Firm();
    const bool again = st.range(0) == 1;
    Clear("wizyty", "IDw LIKE 'W%'");
    if (again) ImportCrmTable(CrmKind::Visits);
    for (auto _ : st) {
        const CardImportOutcome r = ImportCrmTable(CrmKind::Visits);
        if (!r.ok || r.Written() != f.visits) {
            st.SkipWithError(qPrintable(r.Message()));
            break;
        }
    }
    st.SetLabel(QString("%1, %2 visits").arg(again ? "rerun" : "new").arg(f.visits).toStdString());
}
BENCHMARK(BM_CrmVisits)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The bare sides: the same number of rows into the same table by one prepared statement in one
// transaction.
void Bare(benchmark::State& st, const char* table, const QString& insert, int rows,
          const std::function<void(QSqlQuery&, int)>& bind, const char* where) {
    // The rows are cleared before the run and not after it, so they stay in the table until the
    // next one. Each bare benchmark has an ID prefix of its own for this.
    Clear(table, where);
    for (auto _ : st) {
        // The transaction, the prepare and the commit are inside the timed pass, as the import's
        // click also covers its commit.
        Transaction tx;
        QSqlQuery q(DM1->Db());
        q.prepare("INSERT INTO " + Tab(table) + " " + insert);
        for (int i = 0; i < rows; ++i) {
            // bind must add one value for each "?" of the insert, in the same order; the literals
            // in the statement take none.
            bind(q, i);
            q.exec();
        }
        tx.Commit();
    }
    st.SetLabel(QString("%1 rows").arg(rows).toStdString());
}

void BM_BareClientInsert(benchmark::State& st) {
    // Six marks, six values: the same "DB" text serves as ID and IDz, and the town and the three
    // flags at the end are fixed in the statement.
    Bare(st, "klienci", "(ID, IDz, Alias, Nazw, Mias, NIP, Rab, Anul, Akt, Wers) VALUES (?, ?, ?, ?, 'Łódź', ?, ?, 'N', 'T', 0)",
         Firm().clients, [](QSqlQuery& q, int i) {
             q.addBindValue(QString("DB%1").arg(i));
             q.addBindValue(QString("DB%1").arg(i));
             q.addBindValue(QString("Klient %1").arg(i));
             q.addBindValue(QString("Klient importowany %1").arg(i));
             q.addBindValue(QString::number(5260000000LL + i));
             q.addBindValue(double(i % 10));
         }, "ID LIKE 'DB%'");
}
BENCHMARK(BM_BareClientInsert)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_BareGoodsInsert(benchmark::State& st) {
    Bare(st, "towary", "(ID, Kod, Nazw, Mag, Vat, NVat, CN1, CB1, STAN, BO, JM, Anul, Akt, Wers) VALUES (?, ?, ?, '1', 23, '23%', ?, ?, ?, ?, 'szt', 'N', 'T', 0)",
         Firm().goods, [](QSqlQuery& q, int i) {
             q.addBindValue(QString("BARE%1").arg(i));
             q.addBindValue(QString("BARE%1").arg(i));
             q.addBindValue(QString("Towar z pliku %1").arg(i));
             q.addBindValue(10.0 + i % 90);
             q.addBindValue(12.3 + i % 90);
             // STAN and BO get the same quantity, so row 57 has 7 in both.
             q.addBindValue(double(i % 50));
             q.addBindValue(double(i % 50));
         }, "ID LIKE 'BARE%'");
}
BENCHMARK(BM_BareGoodsInsert)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_BareLineInsert(benchmark::State& st) {
    Bare(st, "spec", "(ID, NrR, Poz, Typ, PR, Kod, Nazw, il, CN, CB, Cena, VAT, NVat, Anul, Akt, Wers) VALUES (?, ?, ?, 'VAT', 'R', ?, 'Towar z faktury', ?, ?, ?, ?, 23, '23%', 'N', 'T', 0)",
         Firm().lines, [](QSqlQuery& q, int i) {
             q.addBindValue(QString("BARE.%1").arg(i));
             // Invoices of ten lines as in the sales file: row 25 is position 6 of 3/2026, with
             // quantity 1, CN 35 and CB 37.3.
             q.addBindValue(QString("%1/2026").arg(i / 10 + 1));
             q.addBindValue(i % 10 + 1);
             q.addBindValue(QString("DBF%1").arg(i % 5000));
             q.addBindValue(1.0 + i % 5);
             q.addBindValue(10.0 + i % 90);
             q.addBindValue(12.3 + i % 90);
             q.addBindValue(10.0 + i % 90);
         }, "ID LIKE 'BARE.%'");
}
BENCHMARK(BM_BareLineInsert)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_BareVisitInsert(benchmark::State& st) {
    // Every column the visit import writes.
    const QStringList columns = {
        "IDw",  "Anul", "Wers",  "IDo",   "IDu",   "IDf",   "Aliask", "Aliasf", "zID",   "Dwiz",
        "Dzap", "Rodz", "Ktor",  "Czas",  "Opis",  "Profi", "Ceg",    "Imik",   "Nazk",  "Ulic",
        "Kodp", "Mias", "Gr",    "Gro",   "Sta",   "Spe",   "Odd",    "Kat",    "Pot",   "IDt",
        "IDt2", "IDt3", "IDt4",  "Typa",  "Typa2", "Typa3", "Typa4",  "Prep",   "Prep2", "Prep3",
        "Prep4", "Wska", "Wska2", "Wska3", "Wska4", "Datc", "Datnw",  "Odgo",   "Dogo",  "Frek",
        "NA",   "IDpl", "Ceg2",  "Cel",   "UZ",    "Akt"};
    QStringList marks;
    // The marks are counted from the list, so a column added there needs no other change unless
    // its value needs a rule below.
    for (int i = 0; i < columns.size(); ++i) marks << "?";
    Bare(st, "wizyty", "(" + columns.join(", ") + ") VALUES (" + marks.join(", ") + ")",
         Firm().visits, [&columns](QSqlQuery& q, int i) {
             // The QVariant around each value gives the branches one common type, as numbers and
             // texts are mixed. Row 95 gets IDw "BW95", the number 5 in Wers, Czas and Frek, and
             // the text "95" in the columns without a rule. "BW" keeps these rows out of the 'W%'
             // that BM_CrmVisits clears.
             for (const QString& c : columns)
                 q.addBindValue(c == "IDw" ? QVariant(QString("BW%1").arg(i))
                                : c == "Wers" || c == "Czas" || c == "Frek" ? QVariant(i % 90)
                                : c == "Anul" ? QVariant("N")
                                : c == "Akt" ? QVariant("T")
                                             : QVariant(QString::number(i % 100)));
         }, "IDw LIKE 'BW%'");
}
BENCHMARK(BM_BareVisitInsert)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
}  // namespace trovela
