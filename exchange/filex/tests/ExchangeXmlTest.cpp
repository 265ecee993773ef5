// The exchange file between installations: each kind's elements and forms, documents written
// with their lines, clients and goods in the file's order, a round trip of every kind between two
// firms, the import's rules (the keeping boxes, edits newer than the file, stock, the goods
// identifier, missing elements, warehouses) and files that write nothing, broken at every
// statement on every engine.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "core/tests/KontrolTest.h"
#include "exchange/import/ExchangeXmlDb.h"
#include "exchange/import/tests/BrokenRead.h"

namespace trovela {
namespace {

using test::S;

// The tables whose contents the failure tests compare before and after a run. A table that exports
// or imports start to write must be added here, or a partial change in it would go unnoticed.
const QStringList Tables = {"faktury", "spec", "zakupy", "zams", "zamsy", "klienci", "towary"};

// A file that cannot be opened reads as empty bytes, so the checks that look for some text in it
// fail instead of crashing.
QByteArray FileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The records of a file as "co:key" in order.
QStringList Records(const QString& path) {
    QStringList out;
    QString error;
    EXPECT_TRUE(ReadExchangeFile(
        path,
        [&](const ExchangeFileRecord& r) {
            // Goods are named by code and warehouse because their records carry Kod and MAG as
            // attributes where the other kinds carry ID. Goods A of warehouse 2 gives
            // "towary:A/2", and invoice F.1 gives "faktury:F.1".
            const QString co = r.attributes.value("co");
            out << co + ":" +
                       (co == "towary" ? r.attributes.value("Kod") + "/" + r.attributes.value("MAG")
                                       : r.attributes.value("ID"));
            return true;
        },
        &error))
        << S(error);
    return out;
}

TEST(ExchangeXmlFormat, EachKindHasItsElementsInOrderAndForms) {
    // The number of elements each kind writes. Adding or dropping an element in a kind's
    // definition changes the file format and has to be matched here.
    const QList<std::pair<XmlRecordKind, int>> counts = {
        {XmlRecordKind::Sales, 78},    {XmlRecordKind::Line, 40},      {XmlRecordKind::Purchase, 54},
        {XmlRecordKind::Order, 67},    {XmlRecordKind::OrderLine, 27}, {XmlRecordKind::Client, 60},
        {XmlRecordKind::Goods, 60}};
    for (const auto& [kind, n] : counts)
        EXPECT_EQ(ExchangeXmlKind(kind).elements.size(), n) << S(ExchangeXmlKind(kind).co);
    const XmlKindDef& goods = ExchangeXmlKind(XmlRecordKind::Goods);
    // The row's keys are lower case while the elements come out in the file's own spelling, such
    // as CN1 and Nazw. The null warehouse, the absent cn2 and the quotes in the name are the edge
    // cases checked below.
    QHash<QString, QVariant> row{{"kod", "K1"}, {"mag", QVariant()}, {"cn1", 12.5},
                                 {"stan", 2.5}, {"nazw", "O'Brien \"A\""}};
    const auto attrs = ExchangeXmlAttributes(goods, row);
    // A null warehouse is written as 1 in the attribute but stays empty in the MAG element, so a
    // reader can still tell an unset warehouse from a real 1.
    EXPECT_EQ(S(attrs[1].first + "=" + attrs[1].second), "MAG=1");
    QHash<QString, QString> el;
    for (const auto& [k, v] : ExchangeXmlElements(goods, row)) el.insert(k, v);
    EXPECT_EQ(S(el["MAG"]), "");
    EXPECT_EQ(S(el["CN1"]), "12.50");
    // A price that the row lacks is still written, as zero with two decimals. Prices use a point,
    // whereas the stock below uses a comma and three decimals.
    EXPECT_EQ(S(el["CN2"]), "0.00");
    EXPECT_EQ(S(el["STAN"]), "2,500");
    // Both the apostrophe and the double quote turn into a backtick, so the original kind of quote
    // cannot be recovered on import.
    EXPECT_EQ(S(el["Nazw"]), "O`Brien `A`");
    QHash<QString, QString> line;
    for (const auto& [k, v] : ExchangeXmlElements(ExchangeXmlKind(XmlRecordKind::OrderLine),
                                                  {{"vat", 8.5}, {"kurs", QVariant()}}))
        line.insert(k, v);
    // VAT is written without padding, 8.5 and not 8.50, while a null rate is padded to four
    // decimals. A missing quantity gives "0,00", although a present one has three decimals, as
    // with "2,000" in the order exported further down.
    EXPECT_EQ(S(line["VAT"]), "8.5");
    EXPECT_EQ(S(line["kurs"]), "0.0000");
    EXPECT_EQ(S(line["il"]), "0,00");
    // The client's password never goes out.
    for (const auto& [k, v] :
         ExchangeXmlElements(ExchangeXmlKind(XmlRecordKind::Client), {{"hasl", "tajne"}}))
        if (k == "Hasl") EXPECT_EQ(S(v), "");
}

// Covers the step from raw record to column values without a database: the kind is matched
// regardless of case, quotes are replaced in the key as well as in texts, and numbers are parsed
// leniently.
TEST(ExchangeXmlFormat, ARecordIsReadByItsLowerCaseKindWithItsValues) {
    ExchangeFileRecord r;
    r.attributes = {{"co", "FAKTURY"}, {"ID", "F'1"}};
    // The comma, the point and the backtick all count as the decimal mark, so the three spellings
    // of 12.50 give the same number. Text that is no number, like "abc", and an empty element give
    // 0 and do not reject the record.
    r.elements = {{"Wart", "12,50"}, {"Zap", "12.50"}, {"Koszt", "12`50"}, {"Nr", ""},
                  {"Nazw", "Ala \"ma\""}, {"N0", "abc"}};
    const XmlRecordValues v = ExchangeXmlValuesOf(r);
    ASSERT_TRUE(v.def);
    EXPECT_EQ(S(v.def->table), "faktury");
    EXPECT_EQ(S(v.key), "F`1");
    QHash<QString, QVariant> m;
    for (const auto& [c, x] : v.values) m.insert(c, x);
    EXPECT_DOUBLE_EQ(m["Wart"].toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(m["Zap"].toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(m["Koszt"].toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(m["N0"].toDouble(), 0);
    EXPECT_EQ(m["Nr"].toInt(), 0);
    EXPECT_EQ(S(m["Nazw"].toString()), "Ala `ma`");
    // Missing elements read as empty and are written.
    EXPECT_TRUE(m.contains("Nazw2"));
    EXPECT_EQ(S(m["Nazw2"].toString()), "");
    // Case is ignored but blanks are not: a leading space makes the kind unknown, so the record
    // has no definition.
    r.attributes["co"] = " faktury";
    EXPECT_FALSE(ExchangeXmlValuesOf(r).def);
    // A known kind without its ID attribute is reported through hasKey, apart from the unknown
    // kind above, which has no definition at all.
    r.attributes = {{"co", "klienci"}};
    EXPECT_FALSE(ExchangeXmlValuesOf(r).hasKey);
}

// Gives every database test a firm with empty tables on each engine, a temporary folder for the
// files and short helpers for reading single values. The tests start from Seed when they need
// rows.
class ExchangeXmlDbTest : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The base SetUp may skip an engine or fail, and neither leaves this function by itself,
        // so it has to stop here before touching the database. The same holds after the tables are
        // created, since a fatal assertion returns from the function it stands in and not from its
        // caller.
        if (IsSkipped() || HasFatalFailure()) return;
        std::initializer_list<const char*> names = {"faktury", "spec", "zakupy", "zams",
                                                     "zamsy", "klienci", "towary", "firmy"};
        test::CreateFirmTestTables(names);
        if (HasFatalFailure()) return;
        MultiWarehouse = "N";
        // The tax number is what the imports below compare with the firmaNIP of a file. It is
        // stored with hyphens on purpose, while the test files write 5260001246.
        ASSERT_EQ(InsertRow("firmy", {{"ID", "FA"}, {"Alias", "firma"}, {"NS", "Firma A"},
                                      {"NIP", "526-000-12-46"}}),
                  1);
    }
    void TearDown() override {
        // The round-trip test switches the session to a second firm, so the prefix is set back
        // before the base class tears down. MultiWarehouse is reset for the same reason, as
        // several tests turn it to T.
        if (!IsSkipped()) SetSessionFirmPrefix("firma");
        MultiWarehouse = "N";
        EngineTest::TearDown();
    }
    QString Path(const QString& n) { return dir_.filePath(n); }
    // Exactly one row must be inserted, and the engine's message is shown if not. The assertion
    // ends this helper and not the calling test, so a failed seed can be followed by further
    // failures.
    static void Insert(const char* table, const Row& row) {
        ASSERT_EQ(InsertRow(table, row), 1) << table << ": " << S(LastExecError);
    }
    // Reads one column as text for a given key, by default the ID. Null and empty text both come
    // back as "", so checks against "" do not tell them apart.
    static QString Col(const char* table, const char* column, const QString& id,
                       const char* key = "ID") {
        return QueryValue(QString("SELECT ") + column + " FROM " + Tab(table) + " WHERE " + key +
                              " = ?",
                          {id})
            .toString();
    }
    static int Count(const char* table) {
        return QueryValue("SELECT COUNT(*) FROM " + Tab(table)).toInt();
    }
    // Fills the firm with rows chosen for their edge cases: a cancelled client, goods A in two
    // warehouses, goods B with no warehouse, a sale with five lines, a sale whose client does not
    // exist, a sale without lines, a purchase, and an order with one live and one cancelled line.
    // Akt is N on each document, so the T set by an export is visible. Tests rely on these exact
    // identifiers and counts.
    void Seed() {
        Insert("klienci", {{"ID", "K.1"}, {"Alias", "KOWAL"}, {"Nazw", "Kowalski i syn"},
                           {"Nazw2", "drugi"}, {"Hasl", "tajne"}, {"Ks", "klucze"}, {"Rab", 5.5},
                           {"Dni", 14}, {"DZ", "20260101120000"}, {"Anul", "N"}, {"Akt", "N"},
                           {"Wers", 3}});
        Insert("klienci", {{"ID", "K.X"}, {"Alias", "STARY"}, {"Anul", "T"}, {"Akt", "N"}});
        Insert("towary", {{"ID", "T.A1"}, {"Kod", "A"}, {"Mag", "1"}, {"Nazw", "Śruba"},
                          {"CN1", 10.0}, {"STAN", 7.0}, {"Vat", 23.0}, {"stVAT", 23}, {"Akt", "N"}});
        Insert("towary", {{"ID", "T.A2"}, {"Kod", "A"}, {"Mag", "2"}, {"Nazw", "Śruba"},
                          {"CN1", 10.0}, {"STAN", 3.0}, {"Akt", "N"}});
        Insert("towary", {{"ID", "T.B"}, {"Kod", "B"}, {"Mag", ""}, {"Nazw", "Nakrętka"},
                          {"CN1", 2.5}, {"Akt", "N"}});
        Insert("faktury", {{"ID", "F.1"}, {"Typ", "FV"}, {"IDk", "K.1"}, {"Rej", "FV"},
                           {"Nr", 1}, {"Rok", "2026"}, {"Mc", "12"}, {"NrR", "FV/1/12/2026"},
                           {"DWy", "20261214"}, {"Wart", 1234.5}, {"Kurs", 4.3215},
                           {"Notk", "a\nb"}, {"Anul", "N"}, {"Akt", "N"}, {"Wers", 2}});
        Insert("faktury", {{"ID", "F.2"}, {"IDk", "K.GONE"}, {"NrR", "FV/2"}, {"DWy", "20261214"},
                           {"Anul", "N"}, {"Akt", "N"}});
        Insert("faktury", {{"ID", "F.3"}, {"IDk", "K.1"}, {"NrR", "FV/3"}, {"DWy", "20261214"},
                           {"Anul", "N"}, {"Akt", "N"}});
        // Poz rises from 1 to 5 over S.1 to S.5. Code A appears twice, S.4 is cancelled and S.5
        // has no code, which together decide the lines and goods records expected of an export.
        int poz = 0;
        for (const auto& [id, code, anul] :
             QList<std::tuple<QString, QString, QString>>{{"S.1", "A", "N"}, {"S.2", "B", "N"},
                                                          {"S.3", "A", "N"}, {"S.4", "B", "T"},
                                                          {"S.5", "", "N"}})
            Insert("spec", {{"ID", id}, {"IDf", "F.1"}, {"Poz", ++poz}, {"Kod", code},
                            {"Mag", "1"}, {"il", 2.5}, {"CN", 10.0}, {"VAT", 23.0},
                            {"Anul", anul}, {"Akt", "N"}});
        // The date columns are filled with text, one of them empty, because the export turns these
        // four into numbers: 20261213 becomes 20261213.0000 and the empty one 0.0000.
        Insert("zakupy", {{"ID", "Z.1"}, {"IDk", "K.1"}, {"NrR", "FZ/1"}, {"Dwy", "20261214"},
                          {"Dkurs", "20261213"}, {"DKursD", ""}, {"DWyK", "20261201"},
                          {"NVAT3", "8"}, {"KursD", 4.1}, {"Wart", 50.0}, {"Anul", "N"},
                          {"Akt", "N"}});
        Insert("spec", {{"ID", "S.Z1"}, {"IDf", "Z.1"}, {"Poz", 1}, {"Kod", "B"}, {"il", 1.0},
                        {"Anul", "N"}});
        Insert("zams", {{"ID", "O.1"}, {"Ro", "z"}, {"Stan", 2}, {"IDk", "K.1"}, {"NrR", "ZS/1"},
                        {"DWy", "20261214"}, {"Wart", 99.99}, {"przel", 1}, {"Anul", "N"},
                        {"Akt", "N"}});
        Insert("zamsy", {{"ID", "O.1.1"}, {"IDf", "O.1"}, {"Poz", 1}, {"Kod", "A"},
                         {"NVat", "23"}, {"VAT", 23.0}, {"il", 2.0}, {"Cena", 12.5}, {"Anul", "N"}});
        Insert("zamsy", {{"ID", "O.1.2"}, {"IDf", "O.1"}, {"Poz", 2}, {"Kod", "B"},
                         {"Anul", "T"}});
    }
    QTemporaryDir dir_;
};

// Exports one file of each document kind and both card files from the seeded firm, then checks the
// order of records, the marks left on the documents and the exact text of single elements.
TEST_P(ExchangeXmlDbTest, DocumentsAreWrittenWithTheirLinesClientsAndGoodsAndMarked) {
    Seed();
    // The identifiers are deliberately out of order and include one that does not exist. The file
    // follows the order given, and the unknown one is counted as missing without failing the
    // export.
    const XmlExportOutcome o = ExportXmlDocuments(Path("f.xml"), XmlRecordKind::Sales,
                                                  {"F.2", "F.1", "F.GONE", "F.3"});
    ASSERT_TRUE(o.ok) << S(o.error);
    EXPECT_EQ(o.documents, 3);
    EXPECT_EQ(o.missing, 1);
    // Live lines in order; the client after the lines; goods per line with a code, every
    // warehouse, repeats kept; a client that is gone gives no record.
    EXPECT_EQ(S(Records(Path("f.xml")).join(" ")),
              "faktury:F.2 faktury:F.1 spec:S.1 spec:S.2 spec:S.3 spec:S.5 klienci:K.1 "
              "towary:A/1 towary:A/2 towary:B/1 towary:A/1 towary:A/2 faktury:F.3 klienci:K.1");
    // Three sales, four live lines, two client records and five goods records make 14. The goods
    // come from F.1: S.1 gives A in two warehouses, S.2 gives B once, S.3 gives A twice again, and
    // S.5 has no code and gives none.
    EXPECT_EQ(o.records, 14);
    for (const char* id : {"F.1", "F.2", "F.3"}) EXPECT_EQ(S(Col("faktury", "Akt", id)), "T");
    const QByteArray bytes = FileBytes(Path("f.xml"));
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"windows-1250\"?>"));
    EXPECT_TRUE(bytes.contains("<DOKUMENT wersja=\"2.00\" firma=\"Quilmoro\""));
    EXPECT_TRUE(bytes.contains("firmaNIP=\"526-000-12-46\""));
    EXPECT_TRUE(bytes.contains("<ZAPIS co=\"faktury\" ID=\"F.1\" NrR=\"FV/1/12/2026\"><ID>F.1</ID>"));
    EXPECT_TRUE(bytes.contains("<Wart>1234.50</Wart>"));
    EXPECT_TRUE(bytes.contains("<Kurs>4.3215</Kurs>"));
    EXPECT_TRUE(bytes.contains("<il>2,500</il>"));
    EXPECT_TRUE(bytes.contains("<Hasl/>"));
    // The password must be absent from the whole file, not just from its own element, which is
    // written empty.
    EXPECT_FALSE(bytes.contains("tajne"));
    EXPECT_TRUE(bytes.contains("<keys>klucze</keys>"));
    EXPECT_TRUE(bytes.contains(QString("Śruba").toUtf8()) == false);  // windows-1250, not UTF-8
    // Goods B is stored with an empty warehouse: the attribute says 1 and the element stays empty,
    // the same split as in the format test.
    EXPECT_TRUE(bytes.contains("<ZAPIS co=\"towary\" Kod=\"B\" MAG=\"1\"><ID>T.B</ID><MAG/>"));

    // Purchases: four date columns in number forms; orders: VAT short, live lines only.
    ASSERT_TRUE(ExportXmlDocuments(Path("z.xml"), XmlRecordKind::Purchase, {"Z.1"}).ok);
    const QByteArray z = FileBytes(Path("z.xml"));
    EXPECT_TRUE(z.contains("<DKurs>20261213.0000</DKurs>"));
    EXPECT_TRUE(z.contains("<DKursD>0.0000</DKursD>"));
    EXPECT_TRUE(z.contains("<DWyK>20261201.00</DWyK>"));
    ASSERT_TRUE(ExportXmlDocuments(Path("o.xml"), XmlRecordKind::Order, {"O.1"}).ok);
    // An order's record is named zamowienia although its table is zams. The cancelled line O.1.2
    // is left out, and goods B with it, since no live line refers to that code.
    EXPECT_EQ(S(Records(Path("o.xml")).join(" ")),
              "zamowienia:O.1 zamsy:O.1.1 klienci:K.1 towary:A/1 towary:A/2");
    EXPECT_TRUE(FileBytes(Path("o.xml")).contains("<VAT>23</VAT><NVAT>23</NVAT><il>2,000</il>"));
    EXPECT_EQ(S(Col("zams", "Akt", "O.1")), "T");

    // The card files: every row, cancelled ones too; nothing changes in the database.
    ASSERT_TRUE(ExportXmlCardFile(Path("k.xml"), XmlRecordKind::Client).ok);
    QStringList clients = Records(Path("k.xml"));
    // Sorted before comparing, so the check does not depend on the order in which the engine
    // returns the clients.
    clients.sort();
    EXPECT_EQ(S(clients.join(" ")), "klienci:K.1 klienci:K.X");
    ASSERT_TRUE(ExportXmlCardFile(Path("t.xml"), XmlRecordKind::Goods).ok);
    EXPECT_EQ(Records(Path("t.xml")).size(), 3);
    EXPECT_EQ(S(Col("klienci", "Akt", "K.1")), "N");
}

TEST_P(ExchangeXmlDbTest, ACancelledOrBrokenExportWritesNoFileAndMarksNothing) {
    Seed();
    // A progress callback that returns false cancels the export. That has to be told apart from an
    // error, so both ok and cancelled are checked.
    const XmlExportOutcome o = ExportXmlDocuments(Path("c.xml"), XmlRecordKind::Sales, {"F.1"},
                                                  [](qint64, qint64) { return false; });
    EXPECT_FALSE(o.ok);
    EXPECT_TRUE(o.cancelled);
    EXPECT_FALSE(QFile::exists(Path("c.xml")));
    EXPECT_EQ(S(Col("faktury", "Akt", "F.1")), "N");
    test::ExpectAtomicAtEveryStatement(
        [&] {
            // Removed at the start of each run, because a file left by an earlier run would make
            // the existence check below meaningless.
            QFile::remove(Path("b.xml"));
            const XmlExportOutcome r =
                ExportXmlDocuments(Path("b.xml"), XmlRecordKind::Sales, {"F.1", "F.3"});
            // The file and the marks belong together: a failed run may leave neither. A file
            // without marks would be sent again, and marks without a file would hide documents
            // that never left.
            if (!r.ok) EXPECT_FALSE(QFile::exists(Path("b.xml")));
            return test::SaveOutcome{r.ok, r.error};
        },
        Tables);
    // Shows that the sequence of broken runs ended in one that completed and marked the documents.
    EXPECT_EQ(S(Col("faktury", "Akt", "F.3")), "T");
}

// The rows of a table without the row-state columns the import sets, one text per row, sorted.
QStringList Rows(const char* table, const QStringList& skip = {}) {
    // Turns a whole table into comparable text, so that two firms can be checked for equal content
    // whatever order the engine returns. Column names are lowered first because engines may report
    // them in different case.
    TDataSet ds;
    EXPECT_TRUE(OpenQuery(ds, "SELECT * FROM " + Tab(table))) << S(LastExecError);
    QStringList out;
    for (; !ds.Eof(); ds.Next()) {
        QStringList cells;
        for (int i = 0; i < ds.FieldCount(); ++i) {
            const QString name = ds.FieldName(i).toLower();
            if (name == "akt" || name == "wers" || skip.contains(name)) continue;
            // An empty element reads as 0 in a number column: null and 0 are alike here.
            const QVariant v = ds.Field(i);
            QString text = v.isNull() ? QString() : v.toString();
            bool isNumber = false;
            const double d = text.toDouble(&isNumber);
            // Numbers are brought to one form with four decimals, so 12.5 and 12.50 both become
            // "12.5000", also when they sit in a text column. Zero becomes empty text, which makes
            // it equal to null and to an empty string.
            if (isNumber && !text.isEmpty()) text = d == 0 ? QString() : QString::number(d, 'f', 4);
            cells << name + "=" + text;
        }
        out << cells.join("|");
    }
    out.sort();
    return out;
}

// Exports everything from the first firm, creates a second one with empty tables, imports the
// files there and compares the rows of each table. Columns that cannot match are left out of the
// comparison on both sides.
TEST_P(ExchangeXmlDbTest, EveryKindComesBackAsTheSameRowsInAnotherFirm) {
    Seed();
    // The files have to be written before the deletions below, while the source still holds its
    // cancelled lines, so that the export itself is what leaves them out.
    ASSERT_TRUE(ExportXmlDocuments(Path("f.xml"), XmlRecordKind::Sales, {"F.1", "F.2", "F.3"}).ok);
    ASSERT_TRUE(ExportXmlDocuments(Path("z.xml"), XmlRecordKind::Purchase, {"Z.1"}).ok);
    ASSERT_TRUE(ExportXmlDocuments(Path("o.xml"), XmlRecordKind::Order, {"O.1"}).ok);
    ASSERT_TRUE(ExportXmlCardFile(Path("k.xml"), XmlRecordKind::Client).ok);
    ASSERT_TRUE(ExportXmlCardFile(Path("t.xml"), XmlRecordKind::Goods).ok);
    // What the other firm can receive: the lines cancelled at the source stay there.
    ASSERT_EQ(ExecSql("DELETE FROM " + Tab("spec") + " WHERE Anul = 'T'"), 1);
    ASSERT_EQ(ExecSql("DELETE FROM " + Tab("zamsy") + " WHERE Anul = 'T'"), 1);
    // Taken after the cancelled lines are gone and before the session changes firm, as Tab would
    // name the second firm's tables from then on.
    std::map<QString, QStringList> before;
    // Columns the file does not carry, the password, and stock (posted from lines).
    const QStringList notCarried = {"hasl", "stan", "bo", "pz", "ro", "rez", "mail", "kraj",
                                    "keys", "kosz", "przel", "ilzr", "idzr", "tem", "kolo",
                                    "log", "nid", "atry", "dataL", "iwez", "idno", "sn"};
    for (const char* t : {"faktury", "spec", "zakupy", "zams", "zamsy", "klienci", "towary"})
        before[t] = Rows(t, notCarried);

    test::CreateFirmTestTables({"faktury", "spec", "zakupy", "zams", "zamsy", "klienci", "towary"},
                               "firmb");
    // The same tax number as the first firm but without hyphens, and a different name. The import
    // must accept this as the same owner without asking.
    ASSERT_EQ(InsertRow("firmy", {{"ID", "FB"}, {"Alias", "firmb"}, {"NS", "Firma A - oddział"},
                                  {"NIP", "5260001246"}}),
              1);
    ASSERT_TRUE(SetSessionFirmPrefix("firmb"));
    XmlImportOptions opt;
    opt.confirm = [](const QString& q) {
        // Any question fails the test, and the answer false also stops the import, so a comparison
        // of tax numbers that minded the hyphens would show at once.
        ADD_FAILURE() << "asked: " << S(q);
        return false;
    };
    opt.batch = 2;  // several batches of every kind
    // With several warehouses, goods A of warehouses 1 and 2 are matched as separate rows. With N
    // the code alone would decide, and the second A would overwrite the first.
    MultiWarehouse = "T";
    qint64 written = 0;
    for (const char* f : {"t.xml", "k.xml", "f.xml", "z.xml", "o.xml"}) {
        const XmlImportOutcome r = ImportXmlFile(Path(f), opt);
        ASSERT_TRUE(r.ok) << f << ": " << S(r.error);
        EXPECT_EQ(r.dropped, 0) << f << S(r.notes.join("\n"));
        written += r.Written();
    }
    EXPECT_GT(written, 10);
    for (const char* t : {"faktury", "spec", "zakupy", "zams", "zamsy", "klienci", "towary"}) {
        QStringList rows = Rows(t, notCarried);
        EXPECT_EQ(S(rows.join("\n")), S(before[t].join("\n"))) << t;
    }
    EXPECT_EQ(S(Col("faktury", "Akt", "F.1")), "T");
    // The source row has Wers 2, but the imported one starts at 0 and is marked T. This is why
    // Rows leaves both columns out.
    EXPECT_EQ(Col("faktury", "Wers", "F.1").toInt(), 0);
    EXPECT_EQ(S(Col("klienci", "Hasl", "K.1")), "");
    EXPECT_EQ(S(Col("faktury", "Notk", "F.1")), "a\nb");
    // The goods kept the file's identifiers; stock is not taken from a record.
    EXPECT_EQ(S(Col("towary", "Mag", "T.A2")), "2");
    // The source holds 7 of these goods, and the new row starts at 0.
    EXPECT_EQ(Col("towary", "STAN", "T.A1").toDouble(), 0);
}

// Adds what the import tests need: small files built from record text, and an import whose
// question is recorded and answered as the test wishes.
class ImportRules : public ExchangeXmlDbTest {
  protected:
    // Writes the records between the declaration and a root element into in.xml, overwriting the
    // file of an earlier call, so an earlier path then points to the new content. The default root
    // carries this firm's tax number and a creation time of 12:00 on 20261214. Text goes out as
    // Latin-1, so the values checked afterwards stick to plain letters.
    QString Xml(const QString& records, const QString& root =
                                            "<DOKUMENT wersja=\"2.00\" firma=\"Quilmoro\" "
                                            "firmaNIP=\"5260001246\" czas=\"20261214120000\">") {
        const QString path = Path("in.xml");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(("<?xml version=\"1.0\" encoding=\"windows-1250\"?>" + root + records +
                 (root.startsWith("<DOKUMENT") ? "</DOKUMENT>" : "</X>"))
                    .toLatin1());
        return path;
    }
    // keep sets both boxes, for clients and for goods. The question goes into asked_, which lets a
    // test check whether the import asked as well as how it went on.
    XmlImportOutcome Import(const QString& path, bool keep = false, bool answer = false) {
        XmlImportOptions o;
        o.keepClients = o.keepGoods = keep;
        o.confirm = [this, answer](const QString& q) {
            asked_ << q;
            return answer;
        };
        return ImportXmlFile(path, o);
    }
    QStringList asked_;
};

// Runs the same two records three times: with the boxes set, without them, and after a local edit.
// The client is matched by ID and the goods by code and warehouse, so the T.NEW in the file must
// not create a row.
TEST_P(ImportRules, ExistingRowsFollowTheBoxesAndNewerLocalEditsStay) {
    Seed();
    const QString rec =
        "<ZAPIS co=\"klienci\" ID=\"K.1\"><Alias>NOWY</Alias><Nazw>Z pliku</Nazw>"
        "<DZ>20261214110000</DZ><Hasl>zly</Hasl></ZAPIS>"
        "<ZAPIS co=\"towary\" Kod=\"A\" MAG=\"1\"><ID>T.NEW</ID><Kod>A</Kod><Nazw>Z pliku</Nazw>"
        "<STAN>99</STAN><CN1>11,00</CN1></ZAPIS>";
    XmlImportOutcome r = Import(Xml(rec), true);
    ASSERT_TRUE(r.ok) << S(r.error);
    // With the boxes set, existing rows are counted as kept and not even their Akt mark changes.
    EXPECT_EQ(r.kept, 2);
    EXPECT_EQ(r.Written(), 0);
    EXPECT_EQ(S(Col("klienci", "Nazw", "K.1")), "Kowalski i syn");
    EXPECT_EQ(S(Col("klienci", "Akt", "K.1")), "N");
    r = Import(Xml(rec), false);
    ASSERT_TRUE(r.ok) << S(r.error);
    // Elements missing from the record clear their columns: Dni goes from 14 to 0, and Nazw2 and
    // Ks become empty. The password and the stock are the exceptions, although the file gives
    // values for both.
    EXPECT_EQ(r.updated, 2);
    // Every listed column written (a missing one cleared), the password and the stock kept, the
    // goods row keeps its identifier, code and warehouse.
    EXPECT_EQ(S(Col("klienci", "Nazw", "K.1")), "Z pliku");
    EXPECT_EQ(S(Col("klienci", "Nazw2", "K.1")), "");
    EXPECT_EQ(Col("klienci", "Dni", "K.1").toInt(), 0);
    EXPECT_EQ(S(Col("klienci", "Hasl", "K.1")), "tajne");
    EXPECT_EQ(S(Col("klienci", "Ks", "K.1")), "");
    EXPECT_EQ(S(Col("towary", "Nazw", "T.A1")), "Z pliku");
    EXPECT_DOUBLE_EQ(Col("towary", "CN1", "T.A1").toDouble(), 11.0);
    EXPECT_DOUBLE_EQ(Col("towary", "STAN", "T.A1").toDouble(), 7.0);
    // Still the three seeded goods rows, so the record updated T.A1 and added nothing.
    EXPECT_EQ(Count("towary"), 3);
    // A client changed here after the file was written keeps the change and is reported.
    ASSERT_EQ(UpdateRows("klienci", {{"Nazw", "Zmiana tutaj"}, {"DZ", "20261214130000"}}, "ID = ?",
                         {"K.1"}),
              1);
    r = Import(Xml(rec), false);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.keptNewer, 1);
    EXPECT_EQ(S(Col("klienci", "Nazw", "K.1")), "Zmiana tutaj");
    EXPECT_TRUE(XmlImportSummary(r).contains("zmieniony tutaj po utworzeniu pliku"));
    EXPECT_TRUE(XmlImportSummary(r).startsWith("Zakończono import danych."));
}

// The three records cover an identifier that is free, one that is empty and one already used by
// other goods. The same file is read twice, first with one warehouse and then with several.
TEST_P(ImportRules, GoodsAreFoundByCodeAndWarehouseAndNewOnesTakeTheFilesIdentifier) {
    Seed();
    const QString recs =
        "<ZAPIS co=\"towary\" Kod=\"A\" MAG=\"3\"><ID>T.A3</ID><Kod>A</Kod><MAG>3</MAG>"
        "<Nazw>Trzeci</Nazw><STAN>5</STAN></ZAPIS>"
        "<ZAPIS co=\"towary\" Kod=\"C\" MAG=\"1\"><ID/><Kod>C</Kod><MAG/><Nazw>Bez ID</Nazw></ZAPIS>"
        "<ZAPIS co=\"towary\" Kod=\"D\" MAG=\"1\"><ID>T.B</ID><Kod>D</Kod><Nazw>ID zajęte</Nazw></ZAPIS>";
    MultiWarehouse = "N";
    XmlImportOutcome r = Import(Xml(recs));
    ASSERT_TRUE(r.ok) << S(r.error);
    // One warehouse: code A found (its first row updated); C and D new.
    EXPECT_EQ(r.updated, 1);
    EXPECT_EQ(r.inserted, 2);
    // Warehouse 3 of the record is ignored here, and the row of warehouse 1 takes the new name.
    EXPECT_EQ(S(Col("towary", "Nazw", "T.A1")), "Trzeci");
    // An empty identifier is replaced by a generated one starting with "xml.". Goods D get a new
    // one too, because T.B already belongs to goods B.
    EXPECT_TRUE(Col("towary", "ID", "C", "Kod").startsWith("xml."));
    EXPECT_EQ(S(Col("towary", "Mag", "C", "Kod")), "");
    EXPECT_NE(S(Col("towary", "ID", "D", "Kod")), "T.B");
    EXPECT_DOUBLE_EQ(QueryValue("SELECT STAN FROM " + Tab("towary") + " WHERE Kod = 'C'").toDouble(), 0);
    // Now the warehouse counts as well. Goods A exist in 1 and 2 but not in 3, so the record
    // becomes a new row and takes T.A3 from the file. Its stock starts at 0 and not at the 5 in
    // the record.
    MultiWarehouse = "T";
    r = Import(Xml(recs));
    ASSERT_TRUE(r.ok) << S(r.error);
    EXPECT_EQ(S(Col("towary", "Kod", "T.A3")), "A");
    EXPECT_EQ(S(Col("towary", "Mag", "T.A3")), "3");
    EXPECT_DOUBLE_EQ(Col("towary", "STAN", "T.A3").toDouble(), 0);
}

TEST_P(ImportRules, FilesThatAreNotForThisFirmOrNotWellFormedWriteNothing) {
    Seed();
    const QString rec = "<ZAPIS co=\"faktury\" ID=\"F.NEW\"><Nazw>x</Nazw></ZAPIS>";
    const QStringList before = test::TableSnapshot(Tables);
    // asks tells whether the user must be questioned: a file of another firm or with another root
    // can be accepted by hand, while a malformed one is refused without a question.
    struct Case {
        const char* name;
        QString text;
        bool asks;
    };
    // In the encoding case the file claims UTF-8, but 0xB3 cannot begin a UTF-8 character. Its
    // literal is split before the d because a hex escape takes in every hex digit that follows, so
    // joined text would make one overlong escape. The last case leaves a file with nothing but the
    // declaration.
    const QList<Case> cases = {
        {"another firm", "<DOKUMENT wersja=\"2.00\" firmaNIP=\"111-111-11-11\">" + rec + "</DOKUMENT>", true},
        {"another root", "<X>" + rec + "</X>", true},
        {"not well-formed", "<DOKUMENT>" + rec + "<ZAPIS co=\"faktury\" ID=\"F.9\"></DOKUMENT>", false},
        {"entities", "<!DOCTYPE d [<!ENTITY e \"x\">]><DOKUMENT>" + rec + "<ZAPIS co=\"faktury\" ID=\"&e;\"/></DOKUMENT>", false},
        {"a record without co", "<DOKUMENT>" + rec + "<ZAPIS ID=\"F.8\"/></DOKUMENT>", false},
        {"wrong encoding", "<?xml version=\"1.0\" encoding=\"utf-8\"?><DOKUMENT>" + rec +
                               QString::fromLatin1("<ZAPIS co=\"faktury\" ID=\"F.9\"><Nazw>\xB3\xF3"
                                                   "d\xBC</Nazw></ZAPIS></DOKUMENT>"),
         false},
        {"no root", "", false},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so the count below belongs to this file alone.
        asked_.clear();
        QFile f(Path("bad.xml"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write((c.text.startsWith("<?xml") ? c.text
                                            : "<?xml version=\"1.0\" encoding=\"windows-1250\"?>" + c.text)
                    .toLatin1());
        // Closed explicitly, since the import opens the same file while f is still in scope and
        // buffered bytes might not be on disk yet.
        f.close();
        const XmlImportOutcome r = Import(Path("bad.xml"));
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_FALSE(r.error.isEmpty()) << c.name;
        EXPECT_EQ(asked_.size(), c.asks ? 1 : 0) << c.name;
        EXPECT_EQ(test::TableSnapshot(Tables), before) << c.name;
    }
    EXPECT_TRUE(asked_.isEmpty());
    // Answered yes, another firm's file is read.
    const XmlImportOutcome yes = Import(Xml(rec, "<DOKUMENT firmaNIP=\"111\">"), false, true);
    EXPECT_TRUE(yes.ok) << S(yes.error);
    EXPECT_EQ(S(Col("faktury", "Nazw", "F.NEW")), "x");
}

// One file mixes good, repeated, unknown, keyless and overflowing records. A record that cannot be
// used is dropped and counted, and the rest are still written.
TEST_P(ImportRules, CommentsAreSkippedAndEveryRecordIsCounted) {
    Seed();
    const XmlImportOutcome r = Import(Xml(
        "<!-- from the office -->"
        "<ZAPIS co=\"FAKTURY\" ID=\"F.1\"><Nazw>Nowa</Nazw><Wart>12,50</Wart></ZAPIS>\n  "
        "<ZAPIS co=\"faktury\" ID=\"F.1\"><Nazw>Druga</Nazw><Wart>1`5</Wart></ZAPIS>"
        "<ZAPIS co=\" faktury\" ID=\"F.7\"/><ZAPIS co=\"inne\" ID=\"F.7\"/>"
        "<ZAPIS co=\"spec\"><Nazw>bez klucza</Nazw></ZAPIS>"
        "<ZAPIS co=\"spec\" ID=\"S.NEW\"><IDf>F.NONE</IDf><Poz>x</Poz></ZAPIS>"
        "<ZAPIS co=\"zamowienia\" ID=\"O.1\"><Stan/><Przel>2,6</Przel></ZAPIS>"
        "<ZAPIS co=\"zakupy\" ID=\"Z.1\"><DKurs>20261213.0000</DKurs><DWyK/></ZAPIS>"
        "<ZAPIS co=\"faktury\" ID=\"F.BIG\"><Wart>1e30</Wart></ZAPIS>"));
    ASSERT_TRUE(r.ok) << S(r.error);
    EXPECT_EQ(r.read, 9);
    // Dropped are the kind with a leading space, the unknown kind, the line without an ID and the
    // sale with 1e30. Updated are F.1 twice, O.1 and Z.1, and inserted is S.NEW: 4 + 4 + 1 gives
    // the 9 read.
    EXPECT_EQ(r.dropped, 4);
    EXPECT_EQ(r.updated, 4);
    EXPECT_EQ(r.inserted, 1);
    // The later record of the same ID wins; a missing element clears the column.
    EXPECT_EQ(S(Col("faktury", "Nazw", "F.1")), "Druga");
    EXPECT_DOUBLE_EQ(Col("faktury", "Wart", "F.1").toDouble(), 1.5);
    EXPECT_EQ(S(Col("faktury", "NrR", "F.1")), "");
    EXPECT_EQ(S(Col("faktury", "Akt", "F.1")), "T");
    // Without its cancelled mark a record is live, listed as any other.
    EXPECT_EQ(S(Col("faktury", "Anul", "F.1")), "N");
    EXPECT_EQ(S(Col("spec", "Anul", "S.NEW")), "N");
    // The line's document does not exist in the firm, yet the line is stored as it came: the
    // import does not require the parent.
    EXPECT_EQ(S(Col("spec", "IDf", "S.NEW")), "F.NONE");
    EXPECT_EQ(Col("zams", "Stan", "O.1").toInt(), 0);
    // The column holds whole numbers, so 2,6 is rounded to 3 and not cut to 2.
    EXPECT_EQ(Col("zams", "przel", "O.1").toInt(), 3);
    // The number form of a date loses its decimals on the way back, so the value equals the one
    // the purchase had before. An empty DWyK is stored as 0.
    EXPECT_EQ(S(Col("zakupy", "Dkurs", "Z.1")), "20261213");
    EXPECT_EQ(S(Col("zakupy", "DWyK", "Z.1")), "0");
    // Still the three seeded sales, which confirms that F.BIG was not stored with a cut-off
    // amount.
    EXPECT_EQ(Count("faktury"), 3);
    const QString summary = XmlImportSummary(r);
    EXPECT_TRUE(summary.contains("Odczytano zapisów: 9")) << S(summary);
    EXPECT_TRUE(summary.contains("Zapisano: 5")) << S(summary);
    EXPECT_TRUE(summary.contains("Pominięto: 4")) << S(summary);
}

// The import must be all or nothing over the whole file, not per batch.
TEST_P(ImportRules, AnImportBrokenAtAnyStatementOrCancelledLeavesTheFirmAsItWas) {
    Seed();
    QString recs;
    // arg replaces each %1 in the text with the same number, so line S.N3 refers to sale F.N3.
    // With the three records added below the file has 13, which does not fit into one batch of 3.
    // Client K.1 and goods A exist already, so updates are interrupted as well as inserts.
    for (int i = 0; i < 5; ++i)
        recs += QString("<ZAPIS co=\"faktury\" ID=\"F.N%1\"><Nazw>n</Nazw></ZAPIS>"
                        "<ZAPIS co=\"spec\" ID=\"S.N%1\"><IDf>F.N%1</IDf></ZAPIS>")
                    .arg(i);
    recs += "<ZAPIS co=\"klienci\" ID=\"K.1\"><Nazw>n</Nazw></ZAPIS>"
            "<ZAPIS co=\"towary\" Kod=\"A\" MAG=\"1\"><ID>T.A1</ID><Nazw>n</Nazw></ZAPIS>"
            "<ZAPIS co=\"towary\" Kod=\"Q\" MAG=\"1\"><ID>T.Q</ID><Kod>Q</Kod></ZAPIS>";
    const QString path = Xml(recs);
    XmlImportOptions o;
    o.keepClients = o.keepGoods = false;
    o.batch = 3;
    o.progress = [](qint64, qint64) { return false; };
    const QStringList before = test::TableSnapshot(Tables);
    const XmlImportOutcome c = ImportXmlFile(path, o);
    EXPECT_FALSE(c.ok);
    EXPECT_TRUE(c.cancelled);
    EXPECT_EQ(test::TableSnapshot(Tables), before);
    // The cancelling callback has to go, or each of the following runs would stop as cancelled and
    // none could complete.
    o.progress = {};
    test::ExpectAtomicAtEveryStatement(
        [&] {
            const XmlImportOutcome r = ImportXmlFile(path, o);
            return test::SaveOutcome{r.ok, r.error};
        },
        Tables);
    // An update and an insert from the file are both present, so the last run went through.
    EXPECT_EQ(S(Col("towary", "Nazw", "T.A1")), "n");
    EXPECT_EQ(S(Col("spec", "IDf", "S.N4")), "F.N4");
}

// A document read again from a newer file keeps no line that its source removed since.
TEST_P(ImportRules, ADocumentReadAgainKeepsNoLineItsSourceNoLongerHas) {
    Seed();
    // The exports come before the extra lines are inserted, which is what makes S.OLD and O.1.OLD
    // unknown to the files.
    ASSERT_TRUE(ExportXmlDocuments(Path("f.xml"), XmlRecordKind::Sales, {"F.1"}).ok);
    ASSERT_TRUE(ExportXmlDocuments(Path("o.xml"), XmlRecordKind::Order, {"O.1"}).ok);
    // Here the documents still hold lines the source has removed since the last exchange.
    Insert("spec", {{"ID", "S.OLD"}, {"IDf", "F.1"}, {"Poz", 9}, {"Kod", "A"}, {"il", 4.0},
                    {"Anul", "N"}, {"Akt", "N"}});
    Insert("zamsy", {{"ID", "O.1.OLD"}, {"IDf", "O.1"}, {"Poz", 9}, {"Kod", "B"}, {"il", 1.0},
                     {"Anul", "N"}});
    // Lines of documents the files do not carry stay as they are.
    Insert("spec", {{"ID", "S.F3"}, {"IDf", "F.3"}, {"Poz", 1}, {"Kod", "A"}, {"Anul", "N"}});
    for (const char* f : {"f.xml", "o.xml"}) {
        const XmlImportOutcome r = Import(Path(f));
        ASSERT_TRUE(r.ok) << f << ": " << S(r.error);
        // One line per file: S.OLD for the sale and O.1.OLD for the order. S.4 is also absent from
        // the file but was cancelled already, so it is not counted again.
        EXPECT_EQ(r.cancelledLines, 1) << f;
        EXPECT_TRUE(XmlImportSummary(r).contains("Anulowano")) << S(XmlImportSummary(r));
    }
    EXPECT_EQ(S(Col("spec", "Anul", "S.OLD")), "T");
    // The cancelled line is also marked T, like the rows an import writes.
    EXPECT_EQ(S(Col("spec", "Akt", "S.OLD")), "T");
    EXPECT_EQ(S(Col("zamsy", "Anul", "O.1.OLD")), "T");
    // These are the lines carried by the file, plus S.Z1 and S.F3, whose documents are not in it.
    // The cancelling must stay within the documents being read.
    for (const char* id : {"S.1", "S.2", "S.3", "S.5", "S.Z1", "S.F3"})
        EXPECT_EQ(S(Col("spec", "Anul", id)), "N") << id;
    EXPECT_EQ(S(Col("spec", "Anul", "S.4")), "T");
    EXPECT_EQ(S(Col("zamsy", "Anul", "O.1.1")), "N");
    // Read once more: nothing further changes.
    const XmlImportOutcome again = Import(Path("f.xml"));
    ASSERT_TRUE(again.ok) << S(again.error);
    EXPECT_EQ(again.cancelledLines, 0);
}

// Each read of the exports and the imports broken off at every step of its rows (SQLite's
// progress handler): a broken run fails with the engine's text, writes no file and leaves the
// tables as they were; the first unbroken run is done. Never a file of the rows read before the
// break, nor an import deciding from them (a card found by its code taken for a new one, a line
// the file no longer has left live).
TEST_P(ImportRules, AReadBrokenOffPartwayWritesNoFileAndChangesNothing) {
    if (DM1->Dialect() != SqlDialect::SQLite) GTEST_SKIP() << "SQLite's progress handler breaks the read";
    Seed();
    ASSERT_TRUE(ExportXmlDocuments(Path("f.xml"), XmlRecordKind::Sales, {"F.1"}).ok);
    // A line the file no longer has, the last one its document's read meets.
    Insert("spec", {{"ID", "S.OLD"}, {"IDf", "F.1"}, {"Poz", 9}, {"Kod", "A"}, {"Anul", "N"}, {"Akt", "N"}});
    // Goods A of warehouse 2 exist as T.A2, and the record has no identifier of its own. If the
    // lookup by code and warehouse is cut short, they look new and a second row would appear.
    const QString goodsFile = Xml(
        "<ZAPIS co=\"towary\" Kod=\"A\" MAG=\"2\"><ID/><Kod>A</Kod><MAG>2</MAG><Nazw>n</Nazw></ZAPIS>");
    const QString out = Path("out.xml");
    auto exportGoods = [&] { return ExportXmlCardFile(out, XmlRecordKind::Goods); };
    auto exportSales = [&] { return ExportXmlDocuments(out, XmlRecordKind::Sales, {"F.1", "F.3"}); };
    // read is the opening text of the statement to break off, so it has to follow the wording of
    // the queries in the export and import code. A case has either an export to call or a file to
    // import.
    struct Case {
        QString read;
        std::function<XmlExportOutcome()> exported;
        QString imported;  // the file imported when there is no export
    };
    const QList<Case> cases = {
        {"SELECT * FROM " + Tab("towary"), exportGoods, {}},
        {"SELECT * FROM " + Tab("faktury") + " WHERE ID IN", exportSales, {}},
        {"SELECT * FROM " + Tab("spec") + " WHERE IDf IN", exportSales, {}},
        {"SELECT * FROM " + Tab("towary") + " WHERE Kod IN", exportSales, {}},
        {"SELECT ID, Kod, Mag, DZ FROM " + Tab("towary"), {}, goodsFile},
        {"SELECT ID FROM " + Tab("spec") + " WHERE IDf IN", {}, Path("f.xml")},
    };
    // Makes the warehouse part of the goods lookup, so the goods file has to find T.A2 and not the
    // first row with code A.
    MultiWarehouse = "T";
    for (const Case& c : cases)
        test::ExpectABrokenReadFails(
            c.read,
            [&] {
                // The file of a previous run is removed, so its presence after a broken run can
                // only mean that this run wrote it. For the imports it simply never exists.
                QFile::remove(out);
                if (c.exported) {
                    const XmlExportOutcome o = c.exported();
                    return test::SaveOutcome{o.ok, o.error};
                }
                const XmlImportOutcome r = Import(c.imported);
                return test::SaveOutcome{r.ok, r.error};
            },
            Tables, [&] { EXPECT_FALSE(QFile::exists(out)) << S(c.read); });
    EXPECT_EQ(S(Col("spec", "Anul", "S.OLD")), "T");
    // Still a single row for A in warehouse 2, after all the broken runs and the completed one.
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("towary") + " WHERE Kod = 'A' AND Mag = '2'").toInt(), 1);
}

// A parameterised suite runs nothing until it is instantiated. ImportRules derives from
// ExchangeXmlDbTest but counts as a suite of its own, so it needs its own line and does not repeat
// the tests of its base.
INSTANTIATE_TEST_SUITE_P(Engines, ExchangeXmlDbTest, test::AllEngines(), test::EngineNamer());
INSTANTIATE_TEST_SUITE_P(Engines, ImportRules, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
