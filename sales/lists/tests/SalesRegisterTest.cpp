#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTableWidget>
#include <functional>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "core/StatementLog.h"
#include "core/Values.h"
#include "core/forms/SqlRowModel.h"
#include "core/tests/PlanReads.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "database/Schema.h"
#include "sales/lists/SalesRegisterQuery.h"
#include "sales/lists/TFfaktury.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela::test {
// The sales editor as the register sees it: the fields it sets before showing it.
class SalesEditorStandIn : public QDialog {
    Q_OBJECT
public:
    QString OpenMode, DocKind, DocID;
    Q_PROPERTY(QString OpenMode MEMBER OpenMode)
    Q_PROPERTY(QString DocKind MEMBER DocKind)
    Q_PROPERTY(QString DocID MEMBER DocID)
};
}  // namespace trovela::test

namespace trovela {
namespace {

struct TDoc {
    QString id, typ, rej, nrr, dwy;
    double wart, zap;
    QString tpl, dpl, alias, nazw, wal = "PLN", ow, anul = "N";
    int nr = 1;
};

class SalesRegisterTest : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"faktury", "spec", "klienci"});
        if (HasFatalFailure()) return;
        // clang-format off
        const QList<TDoc> docs = {
            {"F1", "VAT", "FV", "FV/1/2026", "20260105", 100, 100, "20260110", "20260109", "ALFA", "Alfa Sp. z o.o."},
            {"F2", "VAT", "FV", "FV/2/2026", "20260210", 250, 0, "20260220", "", "BETA", "Żółty Łabędź"},
            {"F3", "PRO", "PRO", "PRO/1/2026", "20260301", 80, 0, "20260310", "", "ALFA", "Alfa Sp. z o.o."},
            {"F4", "VZA", "FZ", "FZ/1/2026", "20260302", 90, 0, "20260101", "", "BETA", "Żółty Łabędź"},
            {"F5", "VAT", "FV", "FV/3/2026", "20260303", 100.5, 100.5, "20260305", "20260310", "GAMMA", "Gamma"},
            {"F6", "PAR", "PA", "PA/1/2026", "20260304", 40, 50, "20260304", "20260304", "GAMMA", "Gamma"},
            {"F7", "VAT", "FV", "FV/4/2026", "20260305", 100, 99.9995, "20260101", "", "ALFA", "Alfa Sp. z o.o."},
            {"F8", "VAT", "FV", "FV/5/2026", "20250305", 70, 0, "20250310", "", "ALFA", "Alfa"},
            {"F9", "VAT", "FV", "FV/6/2026", "20260306", 70, 0, "20260310", "", "ALFA", "Alfa", "PLN", "", "T"},
        };
        // clang-format on
        InsertDocs(docs, 1);
        if (HasFatalFailure()) return;
        ASSERT_EQ(InsertRow("spec", {{"ID", QString("S1")}, {"IDf", QString("F2")},
                                     {"Kod", QString("ABC1")}, {"Kat", QString("K-1")},
                                     {"Nazw", QString("Śruba stalowa")}, {"Anul", QString("N")}}),
                  1);
    }

    // The documents as headers of the register, numbered on from the first number.
    void InsertDocs(const QList<TDoc>& docs, int nr) {
        for (const TDoc& d : docs)
            ASSERT_EQ(InsertRow("faktury", {{"ID", d.id},     {"Typ", d.typ},   {"Rej", d.rej},
                                            {"NrR", d.nrr},   {"Nr", nr++},     {"Rok", d.dwy.left(4)},
                                            {"Mc", d.dwy.mid(4, 2)},            {"DWy", d.dwy},
                                            {"Wart", d.wart}, {"Zap", d.zap},   {"Tpl", d.tpl},
                                            {"Dpl", d.dpl},   {"Alias", d.alias}, {"Nazw", d.nazw},
                                            {"Wal", d.wal},   {"OW", d.ow},     {"Anul", d.anul},
                                            {"Wers", 0}}),
                      1)
                << LastExecError.toStdString();
    }

    QStringList Ids(const TSalesFilter& f) {
        const TSalesQuery q = BuildSalesRegisterSql(f);
        TSqlRowModel m;
        EXPECT_TRUE(m.SetQuery(q.sql, q.params)) << LastExecError.toStdString();
        QStringList ids;
        for (int r = 0; r < m.rowCount(); ++r) ids << m.Id(r);
        return ids;
    }
    // The documents the plain LIKE statements find (every document of the period and every line
    // tested), in the list's order.
    QStringList PlainIds(const TSalesFilter& f) {
        QStringList c{"Anul <> ?", "DWy >= ?", "DWy <= ?"};
        QVariantList p{QString("T"), f.from, f.to};
        if (!f.search.isEmpty()) {
            QStringList any;
            for (const QString& col : SalesSearchColumns()) {
                any << LikeCI(col);
                p << LikePattern(f.search);
            }
            c << "(" + any.join(" OR ") + ")";
        }
        if (!f.goods.isEmpty()) {
            const bool pattern = f.goods.contains('%');
            const QString match = pattern ? " LIKE ?" : " = ?";
            const QString value = pattern ? f.goods + "%" : f.goods;
            c << "ID IN (SELECT IDf FROM " + Tab("spec") + " WHERE (Kod" + match + " OR Kat" +
                     match + " OR " + LikeCI("Nazw") + ") AND Anul <> ?)";
            p << value << value << LikePattern(QString(f.goods).remove('%')) << QString("T");
        }
        TDataSet ds;
        EXPECT_TRUE(OpenQuery(ds,
                              "SELECT ID FROM " + Tab("faktury") + " WHERE " + c.join(" AND ") +
                                  " " + SalesOrderBy(f),
                              p))
            << LastExecError.toStdString();
        QStringList ids;
        for (; !ds.Eof(); ds.Next()) ids << ds.Str("ID");
        return ids;
    }
    void AddLine(const QString& id, const QString& doc, const QString& kod, const QString& kat,
                 const QString& name, const QString& anul = "N") {
        ASSERT_EQ(InsertRow("spec", {{"ID", id}, {"IDf", doc}, {"Kod", kod}, {"Kat", kat},
                                     {"Nazw", name}, {"Anul", anul}}),
                  1)
            << LastExecError.toStdString();
    }
    static TSalesFilter Search(const QString& text) {
        TSalesFilter f = Year();
        f.fromStart = false;
        f.search = text;
        return f;
    }
    static TSalesFilter Goods(const QString& goods) {
        TSalesFilter f = Year();
        f.goods = goods;
        return f;
    }
    static TSalesFilter Year() {
        TSalesFilter f;
        f.from = "20260101";
        f.to = "20261231";
        f.today = "20260315";
        return f;
    }
};

TEST_P(SalesRegisterTest, PeriodListsLiveDocumentsNewestFirst) {
    EXPECT_EQ(Ids(Year()), QStringList({"F7", "F6", "F5", "F4", "F3", "F2", "F1"}));
    TSalesFilter f = Year();
    f.from = "20250101";
    f.to = "20250331";
    EXPECT_EQ(Ids(f), QStringList({"F8"}));
}

TEST_P(SalesRegisterTest, PaymentStates) {
    const struct {
        int pay;
        QStringList ids;
    } cases[] = {
        {1, {"F5", "F3", "F1"}},  // paid and every pro-forma; a near-miss is not paid
        {2, {"F2"}},                     // 99.9995 of 100 is within the margin
        {3, {"F7", "F2"}},  // due before today, not paid to the last grosz
        {4, {"F5"}},
        {5, {"F6"}},
    };
    for (const auto& c : cases) {
        TSalesFilter f = Year();
        f.pay = c.pay;
        EXPECT_EQ(Ids(f), c.ids) << "pay state " << c.pay;
    }
}

// The overdue page lists the documents due before today whatever their issue date: those issued
// from today on count when due before their issue or with no due date, merged into the register's
// order day by day with the older ones, in the list and in the whole rows alike.
TEST_P(SalesRegisterTest, OverduePageListsWhatIsDueBeforeTodayWhateverItsIssueDate) {
    // clang-format off
    const QList<TDoc> later = {
        {"G1", "VAT", "FV", "FV/11/2026", "20260316", 60, 0, "20260310", "", "ALFA", "Alfa"},
        {"G2", "VAT", "FV", "FV/12/2026", "20260315", 60, 10, "", "", "ALFA", "Alfa"},
        {"G3", "VAT", "FV", "FV/13/2026", "20260320", 60, 0, "20260401", "", "ALFA", "Alfa"},
        {"G4", "VAT", "FV", "FV/14/2026", "20260316", 60, 60, "20260301", "", "ALFA", "Alfa"},
        {"G5", "PRO", "PRO", "PRO/2/2026", "20260317", 60, 0, "20260301", "", "ALFA", "Alfa"},
        {"G6", "VAT", "FA", "FA/1/2026", "20260316", 60, 0, "20260314", "", "ALFA", "Alfa"},
        {"G7", "VAT", "FV", "FV/15/2026", "20260314", 60, 0, "20260314", "", "ALFA", "Alfa"},
        {"G8", "VAT", "FV", "FV/16/2026", "20260316", 60, 0, "20260301", "", "ALFA", "Alfa", "PLN", "", "T"},
        {"G9", "VAT", "FV", "FV/17/2026", "20260316", 60, 0, "20260310", "", "ALFA", "Alfa"},
        {"G10", "RAC", "FV", "FV/18/2026", "20260318", 60, 0, "20260101", "", "ALFA", "Alfa"},
    };
    // clang-format on
    InsertDocs(later, 11);
    if (HasFatalFailure()) return;
    struct Case {
        const char* from;
        const char* to;
        int kind;
        QStringList ids;
    };
    const QList<Case> cases = {
        {"20260101", "20261231", 0, {"G10", "G6", "G9", "G1", "G2", "G7", "F7", "F2"}},
        {"20260101", "20261231", 1, {"G6", "G9", "G1", "G2", "G7", "F7", "F2"}},
        {"20260316", "20261231", 0, {"G10", "G6", "G9", "G1"}},
        {"20260101", "20260315", 0, {"G2", "G7", "F7", "F2"}},
        {"20260101", "20260314", 0, {"G7", "F7", "F2"}},
        {"20260401", "20261231", 0, {}},
    };
    for (const Case& c : cases) {
        TSalesFilter f = Year();
        f.pay = 3;
        f.from = c.from;
        f.to = c.to;
        f.kind = c.kind;
        SCOPED_TRACE(std::string(c.from) + " " + c.to + " " + std::to_string(c.kind));
        EXPECT_EQ(Ids(f), c.ids);
        const TSalesQuery l = BuildSalesRegisterListSql(f);
        TSqlRowModel listed;
        ASSERT_TRUE(listed.SetQuery(l.sql, l.params)) << LastExecError.toStdString();
        QStringList ids;
        for (int r = 0; r < listed.rowCount(); ++r) ids << listed.Id(r);
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(listed.CountUpTo(CaptionCountCap), c.ids.size());
    }
}

TEST_P(SalesRegisterTest, RegisterKindClientGoodsAndAgent) {
    TSalesFilter f = Year();
    f.rej = "FV";
    EXPECT_EQ(Ids(f), QStringList({"F7", "F5", "F2", "F1"}));
    f = Year();
    f.kind = 5;  // advance invoices
    EXPECT_EQ(Ids(f), QStringList({"F4"}));
    f.kind = 2;
    EXPECT_EQ(Ids(f), QStringList({"F3"}));
    f = Year();
    f.alias = "GAMMA";
    EXPECT_EQ(Ids(f), QStringList({"F6", "F5"}));
    for (const QString goods : {"ABC1", "K-1", "AB%", "śruba"}) {
        f = Year();
        f.goods = goods;
        EXPECT_EQ(Ids(f), QStringList({"F2"})) << goods.toStdString();
    }
    EXPECT_EQ(SalesRegisters(), QStringList({"FV", "FZ", "PA", "PRO"}));
}

TEST_P(SalesRegisterTest, SearchAndOrder) {
    TSalesFilter f = Year();
    f.fromStart = false;
    f.search = "żółty";  // Polish letters in another case
    EXPECT_EQ(Ids(f), QStringList({"F4", "F2"}));
    f.search = "FV/3";
    EXPECT_EQ(Ids(f), QStringList({"F5"}));
    f = Year();
    f.key = 4;
    f.search = "100";  // 100 <= value < 101, highest first
    EXPECT_EQ(Ids(f), QStringList({"F5", "F1", "F7"}));
    f = Year();
    f.key = 2;
    EXPECT_EQ(Ids(f), QStringList({"F7", "F3", "F1", "F4", "F2", "F6", "F5"}));
    f.key = 1;
    EXPECT_EQ(Ids(f).first(), "F7");
}

// The search over the seven columns and the goods filter find exactly the documents of the plain
// LIKE, in the list's order, whichever way the engine narrows them.
TEST_P(SalesRegisterTest, TextSearchAndGoodsFilterFindWhatThePlainLikeFinds) {
    const struct {
        const char *id, *column, *value;
    } values[] = {
        {"F1", "NIP", "526-000-12-34"},       {"F1", "Mail", "biuro_alfa@firma.pl"},
        {"F5", "Mail", "biuroxalfa@firma.pl"}, {"F5", "Ulic", "ul. Długa 100% 7"},
        {"F7", "Ulic", "ul. Długa 100 7"},     {"F3", "Mias", "Łódź"},
        {"F7", "Nazw2", "Oddział \"Północ\""},
    };
    for (const auto& v : values)
        ASSERT_EQ(UpdateRowById("faktury", {{v.column, QString::fromUtf8(v.value)}}, v.id), 1)
            << LastExecError.toStdString();
    AddLine("S2", "F5", "XYZ9", "K-2", "Wkręt ocynkowany 4_5");
    AddLine("S3", "F7", "ABC1", "", "Śruba nierdzewna", "T");  // cancelled
    AddLine("S4", "F1", "ABX2", "K-1", "abc def bcd cde");     // every trigram of "abcdef"
    AddLine("S5", "F3", "Q1", "", "Klej abcdef");
    AddLine("S6", "F6", "Q2", "", "Wkręt 4x5");
    AddLine("S7", "F4", "Q3", "", "Kabel \"XLR\" 3m OR NEAR(a*)");
    if (HasFatalFailure()) return;

    const struct {
        const char* search;
        const char* goods;
        QStringList ids;
    } cases[] = {
        {"żółty", nullptr, {"F4", "F2"}},
        {"ŁABĘDŹ", nullptr, {"F4", "F2"}},
        {"alfa", nullptr, {"F7", "F5", "F3", "F1"}},  // names and mails
        {"sp. z o.o.", nullptr, {"F7", "F3", "F1"}},  // a text most documents hold
        {"0% 7", nullptr, {"F5"}},                    // "%" typed is literal
        {"o_a", nullptr, {"F1"}},                     // so is "_"
        {"\"półn", nullptr, {"F7"}},
        {"ó", nullptr, {"F7", "F4", "F3", "F2"}},     // texts shorter than a trigram
        {"łó", nullptr, {"F3"}},
        {"000-12", nullptr, {"F1"}},                  // the NIP
        {"FV/3", nullptr, {"F5"}},                    // the number
        {"brak takiego", nullptr, {}},
        {nullptr, "ABC1", {"F2"}},  // a goods code; the cancelled line's document stays out
        {nullptr, "XYZ9", {"F5"}},
        {nullptr, "K-1", {"F2", "F1"}},            // a catalogue code
        {nullptr, "AB%", {"F4", "F3", "F2", "F1"}},  // codes that begin so, names that hold it
        {nullptr, "śruba", {"F2"}},
        {nullptr, "OCYNK", {"F5"}},
        {nullptr, "abcdef", {"F3"}},  // a name with every trigram of the text is not enough
        {nullptr, "4_5", {"F5"}},
        {nullptr, "kl", {"F3"}},
        {nullptr, "nierdzewna", {}},
        {nullptr, "\"xlr\" 3", {"F4"}},  // quotes and the index's operators are literal
        {nullptr, "OR NEAR(a*", {"F4"}},
    };
    for (const auto& c : cases) {
        const TSalesFilter f = c.search ? Search(QString::fromUtf8(c.search))
                                        : Goods(QString::fromUtf8(c.goods));
        const std::string what = c.search ? c.search : c.goods;
        EXPECT_EQ(Ids(f), c.ids) << what;
        EXPECT_EQ(Ids(f), PlainIds(f)) << what;
    }
}

// The indexes follow every write of a document and of a line.
TEST_P(SalesRegisterTest, SearchesFollowTheWritesOfDocumentsAndLines) {
    AddLine("S2", "F5", "XYZ9", "", "Wkręt ocynkowany");
    if (HasFatalFailure()) return;
    EXPECT_EQ(Ids(Goods("ocynk")), QStringList{"F5"});
    ASSERT_EQ(UpdateRowById("spec", {{"Nazw", QString("Wkręt mosiężny")}}, "S2"), 1);
    EXPECT_EQ(Ids(Goods("ocynk")), QStringList{});
    EXPECT_EQ(Ids(Goods("mosięż")), QStringList{"F5"});
    ASSERT_EQ(ExecSql("DELETE FROM " + Tab("spec") + " WHERE ID = ?", {QString("S2")}), 1);
    EXPECT_EQ(Ids(Goods("mosięż")), QStringList{});

    ASSERT_EQ(UpdateRowById("faktury", {{"Nazw", QString("Zielony Ogród")}}, "F6"), 1);
    EXPECT_EQ(Ids(Search("ogród")), QStringList{"F6"});
    EXPECT_EQ(Ids(Search("gamma")), QStringList{"F5"});
    ASSERT_EQ(ExecSql("DELETE FROM " + Tab("faktury") + " WHERE ID = ?", {QString("F6")}), 1);
    EXPECT_EQ(Ids(Search("ogród")), QStringList{});
    ASSERT_EQ(InsertRow("faktury", {{"ID", QString("F10")}, {"Typ", QString("VAT")},
                                    {"DWy", QString("20260401")}, {"NrR", QString("FV/77/2026")},
                                    {"Mias", QString("Ogrodzieniec")}, {"Anul", QString("N")},
                                    {"Wers", 0}}),
              1);
    EXPECT_EQ(Ids(Search("ogr")), QStringList{"F10"});
    EXPECT_EQ(Ids(Search("fv/77")), QStringList{"F10"});
}

TEST_P(SalesRegisterTest, SumsPerCurrencyLeaveOutProFormasAndInvoicesOfReceipts) {
    const struct {
        const char *id, *typ, *wal, *dwy, *tpl, *rejpar;
        double wart, zap, n0;
    } docs[] = {
        {"S1", "VAT", "PLN", "20270110", "20270120", "PA/9", 50, 0, 40.65},
        {"S2", "VAT", "EUR", "20270201", "20270210", "", 200, 50, 162.6},
        {"S3", "PAR", "PLN", "20270105", "20270105", "", 30, 30, 24.39},
        {"S4", "PRO", "PLN", "20270106", "20270110", "", 99, 0, 80.49},
        {"S5", "VAT", "PLN", "20270107", "20270401", "", 60, 0, 48.78},
    };
    for (const auto& d : docs)
        ASSERT_EQ(InsertRow("faktury", {{"ID", QString(d.id)}, {"Typ", QString(d.typ)},
                                        {"Wal", QString(d.wal)}, {"DWy", QString(d.dwy)},
                                        {"Tpl", QString(d.tpl)}, {"RejPAR", QString(d.rejpar)},
                                        {"Wart", d.wart}, {"Zap", d.zap}, {"N0", d.n0},
                                        {"Anul", QString("N")}, {"Wers", 0}}),
                  1);
    TSalesFilter f;
    f.from = "20270101";
    f.to = "20271231";
    f.today = "20270315";
    QList<TSalesSum> sums;
    ASSERT_TRUE(SalesRegisterSums(f, sums)) << LastExecError.toStdString();
    ASSERT_EQ(sums.size(), 2);
    EXPECT_EQ(sums[0].Wal, "PLN");
    EXPECT_EQ(sums[0].count, 2);
    EXPECT_NEAR(sums[0].net, 73.17, 0.001);
    EXPECT_NEAR(sums[0].value, 90, 0.001);
    EXPECT_NEAR(sums[0].unpaid, 60, 0.001);
    EXPECT_NEAR(sums[0].overdue, 0, 0.001);
    EXPECT_EQ(sums[1].Wal, "EUR");
    EXPECT_EQ(sums[1].count, 1);
    EXPECT_NEAR(sums[1].net, 162.6, 0.001);
    EXPECT_NEAR(sums[1].unpaid, 150, 0.001);
    EXPECT_NEAR(sums[1].overdue, 150, 0.001);
}

// Both lists' sums count each document's amounts to the grosz as the program rounds them
// (RoundTo: a half grosz goes up, whether the double is a little above it or a little below), and
// the easy list's its value in złoty rounded again after the rate, on every engine alike.
TEST_P(SalesRegisterTest, SumsRoundEachDocumentAsTheProgramDoes) {
    struct Doc {
        const char *id, *wal, *tpl;
        double wart, zap, n0, n1, kurs, przel;
    };
    // clang-format off
    const Doc docs[] = {
        {"H1", "PLN", "20270201", 0.125, 0,     0.105, 0.015, 0,      0},  // exact halves, overdue
        {"H2", "PLN", "20270201", 2.675, 1.005, 2.175, 0.005, 0,      0},  // just below their halves
        {"H3", "PLN", "20270901", 8.325, 0.145, 6.765, 0,     0,      0},  // not due yet
        {"H4", "PLN", "20270201", 1.115, 1.115, 0.905, 0,     0,      0},  // paid
        {"E1", "EUR", "20270201", 1,     0,     0.815, 0,     4.125,  1},  // 4.125 zł
        {"E2", "EUR", "20270901", 2,     1,     1.625, 0,     1.3375, 1},  // 2.675 zł, 1.3375 zł due
        {"E3", "HUF", "20270201", 100,   0,     81.3,  0,     1.225,  100},  // 1.225 zł
    };
    // clang-format on
    QMap<QString, TSalesSum> perCurrency;
    TSalesListSum easy;
    const QString today = "20270601";
    for (const Doc& d : docs) {
        ASSERT_EQ(InsertRow("faktury", {{"ID", QString(d.id)}, {"Typ", QString("VAT")},
                                        {"Wal", QString(d.wal)}, {"DWy", QString("20270115")},
                                        {"Tpl", QString(d.tpl)}, {"RejPAR", QString("")},
                                        {"Wart", d.wart}, {"Zap", d.zap}, {"N0", d.n0},
                                        {"N1", d.n1}, {"Kurs", d.kurs}, {"przel", d.przel},
                                        {"Anul", QString("N")}, {"Wers", 0}}),
                  1)
            << LastExecError.toStdString();
        // The rows as the program rounds them.
        const double unpaid = RoundTo(2, d.wart) - RoundTo(2, d.zap);
        TSalesSum& s = perCurrency[d.wal];
        s.count += 1;
        s.net += RoundTo(2, d.n0 + d.n1);
        s.value += RoundTo(2, d.wart);
        s.unpaid += unpaid;
        if (unpaid > 0 && d.tpl < today) s.overdue += unpaid;
        const double k = RatePerUnit(d.kurs, d.przel);
        easy.count += 1;
        easy.net += RoundTo(2, (RoundTo(2, d.n0) + RoundTo(2, d.n1)) * k);
        easy.gross += RoundTo(2, RoundTo(2, d.wart) * k);
        easy.unpaid += RoundTo(2, unpaid * k);
        easy.unpaidCount += unpaid > 0;
        if (unpaid > 0 && d.tpl < today) {
            easy.overdue += RoundTo(2, unpaid * k);
            easy.overdueCount += 1;
        }
    }
    TSalesFilter f;
    f.from = "20270101";
    f.to = "20271231";
    f.today = today;
    QList<TSalesSum> sums;
    ASSERT_TRUE(SalesRegisterSums(f, sums)) << LastExecError.toStdString();
    ASSERT_EQ(sums.size(), 3);
    for (const TSalesSum& s : sums) {
        SCOPED_TRACE(s.Wal.toStdString());
        ASSERT_TRUE(perCurrency.contains(s.Wal));
        const TSalesSum& want = perCurrency[s.Wal];
        EXPECT_EQ(s.count, want.count);
        EXPECT_DOUBLE_EQ(RoundTo(2, s.net), RoundTo(2, want.net));  // PLN: 0.12 + 2.18 + 6.77 + 0.91
        EXPECT_DOUBLE_EQ(RoundTo(2, s.value), RoundTo(2, want.value));  // PLN: 0.13 + 2.68 + 8.33 + 1.12
        EXPECT_DOUBLE_EQ(RoundTo(2, s.unpaid), RoundTo(2, want.unpaid));  // PLN: 0.13 + 1.67 + 8.18
        EXPECT_DOUBLE_EQ(RoundTo(2, s.overdue), RoundTo(2, want.overdue));  // PLN: 0.13 + 1.67
    }
    TSalesListSum got;
    ASSERT_TRUE(SalesListSums(f, got)) << LastExecError.toStdString();
    EXPECT_EQ(got.count, easy.count);
    EXPECT_DOUBLE_EQ(got.net, RoundTo(2, easy.net));
    EXPECT_DOUBLE_EQ(got.gross, RoundTo(2, easy.gross));  // 4.13 zł, 2.68 zł, 1.23 zł of the foreign ones
    EXPECT_DOUBLE_EQ(got.unpaid, RoundTo(2, easy.unpaid));
    EXPECT_EQ(got.unpaidCount, easy.unpaidCount);
    EXPECT_DOUBLE_EQ(got.overdue, RoundTo(2, easy.overdue));
    EXPECT_EQ(got.overdueCount, easy.overdueCount);
}

TEST_P(SalesRegisterTest, EditOpensTheDocumentInItsEditorOnlyWithTheRight) {
    test::TestUi().Reset();
    RegisterForm("TFfaktAddL", [] { return new test::SalesEditorStandIn; },
                 &test::SalesEditorStandIn::staticMetaObject);
    auto list = std::make_unique<TFfaktury>();
    list->CBok->setCurrentIndex(6);
    list->ApplyPeriod(6);
    list->BuildFilter();
    ASSERT_TRUE(list->LocateDocument("F2"));
    list->SumSales();  // every live document but the pro-forma, all in PLN
    ASSERT_EQ(list->SGs->rowCount(), 1);
    EXPECT_EQ(list->SGs->item(0, 0)->text(), "7");
    EXPECT_EQ(list->SGs->item(0, 5)->text(), "PLN");
    QString shown;
    test::TestUi().modalHandlers["TFfaktAddL"] = [&](QDialog* d) {
        auto* e = static_cast<test::SalesEditorStandIn*>(d);
        shown = e->OpenMode + "|" + e->DocKind + "|" + e->DocID;
        return int(QDialog::Accepted);
    };
    RightS3 = "N";
    list->EditDocument();
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(test::TestUi().LastNotice(), "Nie posiadasz odpowienich uprawnień.");
    RightS3 = "T";
    list->EditDocument();
    EXPECT_EQ(shown, "E|VAT|F2");
    EXPECT_EQ(list->CurrentId(), "F2") << "the list stays on the edited document";
    list.reset();
    UnregisterForm("TFfaktAddL");
}

// Below a document: its own lines and the lines made over to it as a receipt, each once (a
// receipt's own lines name it in both), cancelled ones left out.
TEST_P(SalesRegisterTest, LinesBelowADocumentAreItsOwnAndThoseMadeOverToItOnce) {
    const auto line = [](const QString& id, const QVariant& idf, const QVariant& idpar,
                         const QString& anul) {
        ASSERT_EQ(InsertRow("spec", {{"ID", id}, {"IDf", idf}, {"IDpar", idpar}, {"Kod", QString("A")},
                                     {"Anul", anul}}),
                  1)
            << LastExecError.toStdString();
    };
    line("R1", "F6", "F6", "N");         // the receipt's own line
    line("R2", "F5", "F6", "N");         // an invoice's line made over to the receipt
    line("R3", "F6", "F6", "T");         // cancelled
    line("R4", QVariant(), "F6", "N");   // made over, without an owner of its own
    line("I1", "F5", QVariant(), "N");   // the invoice's own line
    auto list = std::make_unique<TFfaktury>();
    list->CBok->setCurrentIndex(6);
    list->ApplyPeriod(6);
    list->BuildFilter();
    const auto shown = [&] {
        QStringList ids;
        while (list->LinesModel->canFetchMore({})) list->LinesModel->fetchMore({});
        for (int r = 0; r < list->LinesModel->rowCount(); ++r) ids << list->LinesModel->Id(r);
        return ids;
    };
    // The grid, whose rows each document replaces in place, shows what the same lines loaded
    // afresh show: every cell's text, the rows in the view.
    const auto asFresh = [&](const QString& id) {
        TSqlRowModel fresh;
        fresh.SetColumns(list->LinesModel->Columns());
        ASSERT_TRUE(fresh.SetQuery(list->LinesModel->Sql(), list->LinesModel->Params()));
        ASSERT_EQ(list->LinesModel->rowCount(), fresh.rowCount()) << id.toStdString();
        EXPECT_EQ(list->DBGs->verticalHeader()->count(), fresh.rowCount()) << id.toStdString();
        for (int r = 0; r < fresh.rowCount(); ++r)
            for (int c = 0; c < fresh.columnCount(); ++c)
                EXPECT_EQ(list->DBGs->model()->index(r, c).data().toString(), fresh.Text(r, c))
                    << id.toStdString() << " " << r << " " << c;
    };
    ASSERT_TRUE(list->LocateDocument("F6"));
    EXPECT_EQ(shown(), QStringList({"R1", "R2", "R4"}));
    asFresh("F6");
    ASSERT_TRUE(list->LocateDocument("F5"));
    EXPECT_EQ(shown(), QStringList({"I1", "R2"}));
    asFresh("F5");
    ASSERT_TRUE(list->LocateDocument("F6"));
    EXPECT_EQ(shown(), QStringList({"R1", "R2", "R4"}));
    asFresh("F6 again");
    ASSERT_TRUE(list->LocateDocument("F7"));
    EXPECT_EQ(shown(), QStringList());
    asFresh("F7");
}

// The search from the start of the field, typed key by key, puts the cursor on the first document
// of the list's order whose field begins with the text, ignoring case, however far down it lies:
// past the rows read and past the 5000th document, found by the database; the rows around it are
// the list's own. A text nothing begins with leaves the cursor where it was.
TEST_P(SalesRegisterTest, TheSearchFromTheStartFindsTheFirstMatchHoweverFarDown) {
    {
        Transaction tx;
        for (int n = 1; n <= 5100; ++n)
            ASSERT_EQ(InsertRow("faktury",
                                {{"ID", QString("D%1").arg(n)}, {"Typ", QString("VAT")},
                                 {"Rej", QString("FA")}, {"NrR", QString("FA/%1/2026").arg(n)},
                                 {"Nr", n}, {"Rok", QString("2026")},
                                 {"Mc", QString("%1").arg(1 + n % 12, 2, 10, QChar('0'))},
                                 {"DWy", QString("2026%1%2").arg(1 + n % 12, 2, 10, QChar('0'))
                                             .arg(1 + n % 28, 2, 10, QChar('0'))},
                                 {"Wart", 10.0}, {"Zap", 0.0},
                                 {"Alias", n == 4321 ? QString("ZETA") : QString("K%1").arg(n, 4, 10, QChar('0'))},
                                 {"NIP", QString("N%1").arg(n, 4, 10, QChar('0'))},
                                 {"Anul", QString("N")}, {"Wers", 0}}),
                      1)
                << LastExecError.toStdString();
        ASSERT_TRUE(tx.Commit());
    }
    auto list = std::make_unique<TFfaktury>();
    list->CBok->setCurrentIndex(6);
    list->ApplyPeriod(6);
    struct Case {
        int key;
        const char* typed;
    };
    const Case cases[] = {{2, "zeta"}, {2, "K4"},      {2, "alfa"}, {1, "FA/4999"},
                          {1, "fv/5"}, {2, "NIKT"},    {3, "n4999"}, {3, "X1"}};
    for (const Case& c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        list->CBidx->setCurrentIndex(c.key);
        list->Esz->clear();
        list->BuildFilter();
        list->SelectRow(0);
        const QString field = SalesLocateField(c.key);
        // The list's own statement read to its end: the first row whose field begins with the
        // text, and its neighbours.
        QStringList ids;
        int first = -1;
        TDataSet ds;
        ASSERT_TRUE(OpenQuery(ds, list->Model->Sql(), list->Model->Params())) << (LastExecError).toStdString();
        for (; !ds.Eof(); ds.Next()) {
            if (first < 0 && ds.Str(field).startsWith(typed, Qt::CaseInsensitive)) first = int(ids.size());
            ids << ds.Str("ID");
        }
        for (int k = 1; k <= typed.size(); ++k) list->Esz->setText(typed.left(k));
        if (first < 0) {
            EXPECT_EQ(list->CurrentRow(), 0) << c.typed;
            continue;
        }
        EXPECT_EQ(list->CurrentRow(), first) << c.typed;
        EXPECT_EQ((list->CurrentId()).toStdString(), (ids[first]).toStdString()) << c.typed;
        for (int r : {first - 1, first + 1})
            if (r >= 0 && r < ids.size()) {
                list->DBG->scrollTo(list->Model->index(r, 0));
                QApplication::processEvents();
                EXPECT_EQ(list->Model->Row(r).Str("ID").toStdString(), ids[r].toStdString()) << c.typed << " " << r;
            }
    }
    if (engine() != test::Engine::SQLite) return;
    // On the embedded database the statements of a far client (a far number) read the index of
    // the order with the period and the cancelled mark: the documents before it are counted in
    // that index a range at a time, the pages read from it, and no statement reads the period's
    // documents by their dates and sorts them. The first number that matches is sought in the
    // numbers' own index, its few documents sorted. The count before the far row reads at most a
    // step of entries from the list's positions, which the search reads down to it unless the
    // list was idle a moment before.
    struct Far {
        int key;
        const char* typed;
        const char* id;
        QStringList index;
    };
    const Far fars[] = {{2, "zeta", "D4321", {"Alias", "DWy", "Anul", "ID"}},
                        {1, "FA/4999", "D4999",
                         {"Rej", "Rok DESC", "Mc DESC", "Nr DESC", "ID", "DWy", "Anul", "Typ", "OW"}},
                        {3, "n4999", "D4999", {"NIP", "ID", "DWy", "Anul", "Typ", "OW"}}};
    const QString numbers = LiveIndexName("faktury", {"UPPER(NrR)"});
    ASSERT_FALSE(numbers.isEmpty());
    list->show();
    for (const Far& far : fars)
        for (const bool idle : {false, true}) {
            const QString index = LiveIndexName("faktury", far.index);
            ASSERT_FALSE(index.isEmpty()) << far.typed;
            list->CBidx->setCurrentIndex(far.key);
            list->Esz->clear();
            list->BuildFilter();
            list->SelectRow(0);
            if (idle) {
                QElapsedTimer waited;
                waited.start();
                while (waited.elapsed() < 500)
                    QApplication::processEvents(QEventLoop::AllEvents, 10);
            }
            RecordStatements(true);
            list->Esz->setText(far.typed);
            RecordStatements(false);
            EXPECT_EQ(list->CurrentId(), far.id);
            int counts = 0, read = 0;
            for (const TRecordedStatement& r : RecordedStatements()) {
                if (!r.sql.contains(Tab("faktury"))) continue;
                const std::optional<QStringList> steps = test::SqlitePlanSteps(r);
                ASSERT_TRUE(steps) << r.sql.toStdString();
                const QString plan = steps->join("\n");
                const bool byNumber = far.key == 1 && plan.contains(numbers);
                for (const QString& step : *steps)
                    if (step.contains(Tab("faktury")))
                        EXPECT_TRUE(step.contains(byNumber ? numbers : index))
                            << r.sql.toStdString() << "\n"
                            << plan.toStdString();
                if (!byNumber)
                    EXPECT_FALSE(plan.contains("TEMP B-TREE FOR ORDER BY"))
                        << r.sql.toStdString() << "\n"
                        << plan.toStdString();
                // positions read by the search itself unless the list was idle before it
                if (idle) EXPECT_FALSE(r.sql.endsWith(" LIMIT 1 OFFSET ?")) << r.sql.toStdString();
                if (r.sql.contains("COUNT(*)")) {
                    ++counts;
                    EXPECT_TRUE(r.sql.contains(" LIMIT ?)")) << r.sql.toStdString();
                }
                ++read;
            }
            EXPECT_GE(counts, 1) << far.typed;
            EXPECT_GE(read, 3) << far.typed;
        }
}

// Every order but the issue date's is read down its own index on the embedded database, with a
// register, a payment state, or a kind or an agent of many documents too; not where a period, a
// kind or an agent of few documents or (but in the client order by the alias) a client narrows the
// list: those are read by the planner's own choice, the index of that condition, never down the
// order's index past every document of the order.
TEST_P(SalesRegisterTest, TheOrdersIndexesAreNotReadWhereAFewDocumentsKindOrAgentNarrowsTheList) {
    if (engine() != test::Engine::SQLite) GTEST_SKIP() << "the embedded database's indexes";
    {
        // a thousand invoices of one agent: a kind and an agent of many documents
        Transaction tx;
        for (int n = 1; n <= 1000; ++n)
            ASSERT_EQ(InsertRow("faktury", {{"ID", QString("M%1").arg(n)},
                                            {"Typ", QString("VAT")},
                                            {"Rej", QString("FA")},
                                            {"Nr", n},
                                            {"Rok", QString("2026")},
                                            {"Mc", QString("03")},
                                            {"DWy", QString("20260310")},
                                            {"OW", QString("JAN")},
                                            {"Alias", QString("K%1").arg(n)},
                                            {"Wart", 1.0},
                                            {"Zap", 0.0},
                                            {"Anul", QString("N")},
                                            {"Wers", 0}}),
                      1)
                << LastExecError.toStdString();
        ASSERT_TRUE(tx.Commit());
    }
    struct Order {
        int key, klv;
        QStringList index;
    };
    const QStringList conditions{"DWy", "Anul", "Typ", "OW"};
    const Order orders[] = {
        {2, 0, {"Alias", "DWy", "Anul", "ID"}},
        {1, 0, {"Rej", "Rok DESC", "Mc DESC", "Nr DESC", "ID", "DWy", "Anul", "Typ", "OW"}},
        {2, 1, {"Nazw", "DWy DESC", "ID", "Anul", "Typ", "OW"}},
        {2, 2, {"Mias", "DWy DESC", "ID", "Anul", "Typ", "OW"}},
        {2, 3, {"Kodp", "DWy DESC", "ID", "Anul", "Typ", "OW"}},
        {3, 0, QStringList{"NIP", "ID"} + conditions},
        {4, 0, QStringList{"Wart DESC", "ID"} + conditions},
        {5, 0, QStringList{"Tpl DESC", "ID"} + conditions},
        {6, 0, QStringList{"Dpl DESC", "ID"} + conditions},
        {7, 0, QStringList{"Defn", "ID"} + conditions},
    };
    struct Case {
        const char* what;
        std::function<void(TSalesFilter&)> narrow;
        bool byAlias, others;  // the client order by the alias, and each other order, read down
                               // its index
    };
    const Case cases[] = {
        {"the period", [](TSalesFilter&) {}, true, true},
        {"a register", [](TSalesFilter& f) { f.rej = "FA"; }, true, true},
        {"a client", [](TSalesFilter& f) { f.alias = "ZETA"; }, true, false},
        {"a kind of few documents", [](TSalesFilter& f) { f.kind = 8; }, false, false},
        {"a kind of a pattern, few", [](TSalesFilter& f) { f.kind = 3; }, false, false},
        {"a kind of many documents", [](TSalesFilter& f) { f.kind = 1; }, true, true},
        {"a payment state", [](TSalesFilter& f) { f.pay = 2; }, true, true},
        {"an agent of few documents", [](TSalesFilter& f) { f.agent = "EWA"; }, false, false},
        {"an agent of many documents", [](TSalesFilter& f) { f.agent = "JAN"; }, true, true},
        {"a period of few documents", [](TSalesFilter& f) { f.from = f.to = "20260311"; }, false,
         false},
        {"the day of a thousand documents", [](TSalesFilter& f) { f.from = f.to = "20260310"; },
         true, true},
        {"a text sought anywhere", [](TSalesFilter& f) { f.fromStart = false, f.search = "M1"; },
         false, false},
    };
    for (const Order& o : orders) {
        const QString index = LiveIndexName("faktury", o.index);
        ASSERT_FALSE(index.isEmpty()) << o.index.join(", ").toStdString();
        for (const Case& c : cases) {
            TSalesFilter f = Year();
            f.key = o.key;
            f.klv = o.klv;
            c.narrow(f);
            const TSalesQuery q = BuildSalesRegisterListSql(f);
            const std::optional<QStringList> steps = test::SqlitePlanSteps({q.sql, q.params});
            ASSERT_TRUE(steps) << q.sql.toStdString();
            const QString plan = steps->join("\n");
            const bool expected = o.key == 2 && o.klv == 0 ? c.byAlias : c.others;
            // The value key's text is a range of the value, which the value's index serves
            // whatever the hint.
            if (o.key != 4 || f.fromStart)
                EXPECT_EQ(plan.contains(index), expected)
                    << c.what << " " << o.key << "/" << o.klv << "\n"
                    << plan.toStdString();
            EXPECT_EQ(q.byOrderIndex, expected) << c.what << " " << o.key << "/" << o.klv;
            // Read down the index, the period's documents are not sorted (the alias order sorts
            // each client's by their dates).
            if (expected)
                EXPECT_FALSE(plan.contains("USE TEMP B-TREE FOR ORDER BY"))
                    << c.what << "\n" << plan.toStdString();
        }
    }
}

// The window reads only the columns it uses: under every sort key and filter its list holds the
// rows of the whole-row statement in their order, each cell as the whole row shows it, and the
// operations still find their values (the receipt panel of a final invoice).
TEST_P(SalesRegisterTest, TheWindowsListShowsWhatTheWholeRowsShow) {
    ASSERT_EQ(InsertRow("faktury", {{"ID", QString("F10")},
                                    {"Typ", QString("VKO")},
                                    {"Rej", QString("FK")},
                                    {"NrR", QString("FK/1/2026")},
                                    {"Nr", 1},
                                    {"DWy", QString("20260307")},
                                    {"Wart", 123.0},
                                    {"Zap", 0.0},
                                    {"Alias", QString("BETA")},
                                    {"N2", 100.0},
                                    {"V2", 23.0},
                                    {"N0", 5.0},
                                    {"Notk", QString("uwaga")},
                                    {"Anul", QString("N")},
                                    {"Wers", 0}}),
              1)
        << LastExecError.toStdString();
    auto list = std::make_unique<TFfaktury>();
    const QList<TColumn> columns = list->Model->Columns();
    QList<TSalesFilter> filters;
    for (int key = 0; key < 8; ++key) {
        TSalesFilter f = Year();
        f.key = key;
        f.klv = key % 4;
        filters << f;
    }
    for (int pay = 1; pay <= 5; ++pay) {
        TSalesFilter f = Year();
        f.pay = pay;
        f.kind = pay % 2;
        filters << f;
    }
    filters << Goods("ABC1") << Search("Łabędź");
    for (const TSalesFilter& f : filters) {
        TSqlRowModel whole, listed;
        for (TSqlRowModel* m : {&whole, &listed}) m->SetColumns(columns);
        const TSalesQuery w = BuildSalesRegisterSql(f), l = BuildSalesRegisterListSql(f);
        ASSERT_TRUE(whole.SetQuery(w.sql, w.params)) << LastExecError.toStdString();
        ASSERT_TRUE(listed.SetQuery(l.sql, l.params)) << LastExecError.toStdString();
        ASSERT_EQ(listed.rowCount(), whole.rowCount()) << f.key;
        EXPECT_EQ(listed.CountUpTo(CaptionCountCap), whole.rowCount());
        for (int r = 0; r < whole.rowCount(); ++r) {
            EXPECT_EQ(listed.Id(r), whole.Id(r)) << f.key << " " << r;
            for (int c = 0; c < columns.size(); ++c)
                EXPECT_EQ(listed.Text(r, c), whole.Text(r, c)) << f.key << " " << r << " " << c;
            for (const QString& field : SalesRegisterListColumns())
                EXPECT_EQ(listed.Row(r).Str(field), whole.Row(r).Str(field)) << field.toStdString();
        }
    }
    // The receipt panels list the receipt registers of the dictionary, read again after the
    // window is shown again.
    Tdane session;
    Tdane* keptSession = dane;
    dane = &session;
    const auto reg = [&](const QString& name, const QString& kinds) {
        DictionaryEntry e;
        e.Pole = "RF";
        e.Nazw = name;
        e.Nazw2 = kinds;
        session.LV << e;
    };
    reg("FV", "VAT");
    reg("PA", "PAR");
    reg("PB", "PAR,VAT");
    const QString rights = RightS3;
    RightS3 = "T";
    list->CBok->setCurrentIndex(6);
    list->ApplyPeriod(6);
    list->show();
    ASSERT_TRUE(list->LocateDocument("F10"));
    EXPECT_EQ(list->M1->toPlainText(), "uwaga");
    list->ReceiptFromInvoice();
    EXPECT_EQ(list->LFPK->text(), "FK/1/2026");
    EXPECT_EQ(list->N2->text(), FormatAmount(123));
    EXPECT_EQ(list->V2->text(), FormatAmount(23));
    EXPECT_EQ(list->N0->text(), FormatAmount(5));
    const auto listed = [](QComboBox* c) {
        QStringList items;
        for (int i = 0; i < c->count(); ++i) items << c->itemText(i);
        return items;
    };
    const QStringList receipts{"PA" + DocumentNumberSuffix, "PB" + DocumentNumberSuffix};
    EXPECT_EQ(listed(list->CBrpark), receipts);
    EXPECT_EQ(listed(list->CBrpar), receipts);
    list->hide();
    session.LV.removeLast();
    list->show();
    ASSERT_TRUE(list->LocateDocument("F10"));
    list->ReceiptFromInvoice();
    EXPECT_EQ(listed(list->CBrpark), QStringList{"PA" + DocumentNumberSuffix});
    list->hide();
    list.reset();
    dane = keptSession;
    RightS3 = rights;
}

INSTANTIATE_TEST_SUITE_P(Engines, SalesRegisterTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela

#include "SalesRegisterTest.moc"
