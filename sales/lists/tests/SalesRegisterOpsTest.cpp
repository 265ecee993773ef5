// The register's own writes: deleting a document (its stock, the receipt issued from an invoice,
// internal invoices, loyalty points), the paid amount, the reservation from a pro-forma and the
// receipt from an invoice; each whole or not at all. And the register printout with its sums.
#include <gtest/gtest.h>

#include <QDateEdit>
#include <QTemporaryDir>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/Spreadsheet.h"
#include "core/Texts.h"
#include "core/Values.h"
#include "core/tests/ExportFiles.h"
#include "core/tests/SaveFaults.h"
#include "core/tests/Stations.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "payments/Register.h"
#include "payments/TFakZap.h"
#include "printing/builders/SalesPrints.h"
#include "printing/builders/SalesRegisterPrints.h"
#include "printing/preview/DocumentPrints.h"
#include "printing/preview/TFPreview.h"
#include "printing/preview/tests/PreviewTestKit.h"
#include "printing/report/Render.h"
#include "sales/lists/SalesRegisterExports.h"
#include "sales/lists/AgentSettlement.h"
#include "sales/corrections/CorrectionRecord.h"
#include "sales/editor/SalesRecord.h"
#include "sales/lists/SalesRegisterOps.h"
#include "sales/lists/TFfaktury.h"
#include "sales/lists/TFfaktRoz.h"
#include "sales/lists/TFfakturyMar.h"
#include "sales/lists/TFfakturyN.h"
#include "shell/FormFactory.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTableWidget>

namespace trovela::test {
// The print dialog as the register calls it.
class PrintDialogProbe : public QDialog {
    Q_OBJECT
public:
    // The arguments of the last call joined by bars, so one comparison checks them all with their
    // order.
    QString shown;
    // Q_INVOKABLE puts the method into the meta-object that the test registers with the form, so
    // it can be called by name on a plain QDialog.
    Q_INVOKABLE void ShowForDocument(const QString& kind, const QString& id, const QString& number,
                                     const QString& mail, const QString& alias,
                                     const QString& fiscalText) {
        shown = QStringList{kind, id, number, mail, alias, fiscalText}.join("|");
    }
};
}  // namespace trovela::test

namespace trovela {
namespace {

std::string S(const QString& s) { return s.toStdString(); }
// Clients and purchases belong here too, because deleting a document can change loyalty points and
// the purchases' links to internal invoices.
const QStringList kTables = {"faktury", "spec", "towary", "klienci", "zakupy", "dok", "defs", "ewid"};

// Gives each test an empty firm with stock keeping on, one warehouse, all rights granted and two
// cards. Tests add their documents with Doc and Line, which write plain rows and bypass the
// program's own saving.
class SalesRegisterOpsTest : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"faktury", "spec", "towary", "klienci", "zakupy", "dok", "defs", "ewid"});
        if (HasFatalFailure()) return;
        Settings().Clear();
        // These are globals of the program that a test may change, so they are set again before
        // each test.
        WarehouseEnabled = "T";
        MultiWarehouse = "N";
        CurrentUserAlias = "jan";
        kontrol_ = std::make_unique<TFkontrol>();
        Fkontrol = kontrol_.get();
        test::TestUi().Reset();
        RightS2 = RightS3 = RightS4 = "T";
        // The starting stock that the expected figures below count from: 10 of A and 20 of B.
        Card("A", 10);
        Card("B", 20);
    }
    // The statement hook goes first, so that it does not act on statements run by the teardown.
    // The test of dm_ covers a set-up that was skipped before a connection existed.
    void TearDown() override {
        SetStatementHook({});
        if (dm_) dm_->CloseSecond();
        Fkontrol = nullptr;
        kontrol_.reset();
        Settings().Clear();
        EngineTest::TearDown();
    }
    // The whole stock comes from PZ, with nothing opened, issued or reserved, so STAN agrees with
    // the card's other quantities.
    void Card(const QString& kod, double stan) {
        ASSERT_EQ(InsertRow("towary", {{"ID", "T." + kod}, {"Kod", kod}, {"Mag", QString("1")},
                                       {"Nazw", "Towar " + kod}, {"TU", QString("T")},
                                       {"STAN", stan}, {"RO", 0.0}, {"PZ", stan}, {"BO", 0.0},
                                       {"Rez", 0.0}, {"Akt", QString("N")}, {"Anul", QString("N")},
                                       {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }
    double Stock(const QString& kod) {
        return QueryValue("SELECT STAN FROM " + Tab("towary") + " WHERE Kod = ?", {kod}).toDouble();
    }
    // Writes a document of 10 March 2026 at 23 %. The VAT is the gross less the rounded net, so
    // both always add up: 50 gives 40.65 and 9.35. The register and the number come from nrR:
    // "FV/1/2026" gives FV and 1. A wers above 0 stands for a row already exchanged.
    void Doc(const QString& id, const QString& typ, const QString& nrR, double wart, int wers = 0,
             const QString& extraColumn = {}, const QString& extraValue = {}) {
        Row r{{"ID", id},          {"Typ", typ},           {"Rej", nrR.section('/', 0, 0)},
              {"NrR", nrR},        {"Nr", nrR.section('/', 1, 1).toInt()},
              {"Rok", QString("2026")}, {"Mc", QString("03")}, {"DWy", QString("20260310")},
              {"Wart", wart},      {"Zap", 0.0},           {"N2", RoundTo(2, wart / 1.23)},
              {"V2", RoundTo(2, wart - RoundTo(2, wart / 1.23))},
              {"Alias", QString("ALFA")}, {"Nazw", QString("Alfa")}, {"IDk", QString("K1")},
              {"WSK", QString("NNNN")}, {"Kurs", 1.0},     {"Tpl", QString("20991231")},
              {"Akt", QString("T")},
              {"Anul", QString("N")}, {"Wers", wers}};
        // The extra column replaces its default, since an INSERT naming one column twice would be
        // refused.
        if (!extraColumn.isEmpty()) {
            // After a removal the next pair moves into place i, so i steps back to look at it as
            // well.
            for (int i = 0; i < r.size(); ++i)
                if (r[i].first == extraColumn) r.removeAt(i--);
            r.append({extraColumn, extraValue});
        }
        ASSERT_EQ(InsertRow("faktury", r), 1) << S(LastExecError);
    }
    // Inserts the row alone and moves no stock: after a line of 3 A the card still says 10, and
    // giving the line back makes it 13. Prices are left out, so tests that need them set them with
    // an UPDATE.
    void Line(const QString& id, const QString& idf, const QString& typ, const QString& kod,
              double il, int wers = 0) {
        ASSERT_EQ(InsertRow("spec", {{"ID", id},        {"IDf", idf},  {"Typ", typ},
                                     {"Kod", kod},      {"Mag", QString("1")}, {"il", il},
                                     {"KA", QString("3")}, {"TU", QString("T")}, {"PR", QString("R")},
                                     {"Poz", 1},        {"Akt", QString("T")}, {"Anul", QString("N")},
                                     {"Wers", wers}}),
                  1)
            << S(LastExecError);
    }
    // The value comes back as text, so NULL and an empty text both compare equal to "".
    QString Value(const QString& table, const QString& column, const QString& id) {
        return QueryValue("SELECT " + column + " FROM " + Tab(table) + " WHERE ID = ?", {id}).toString();
    }
    qint64 Count(const QString& sql, const QVariantList& p = {}) {
        return QueryValue(sql, p).toLongLong();
    }
    std::unique_ptr<TFkontrol> kontrol_;
};

// "Pozostało do zapłaty" leaves the document owing the amount typed: its paid amount is its value
// to the grosz as the program rounds it (RoundTo: a half grosz goes up, whether the double is a
// little above it or a little below) less that amount, on every engine alike.
TEST_P(SalesRegisterOpsTest, TheAmountStillDueIsTheValueToTheGroszLessTheAmountTyped) {
    struct Case {
        const char* id;
        double wart, due;
    };
    // 0.125 is an exact half grosz and 2.675 is stored a little below one, yet both go up, to 0.13
    // and 2.68. With 1 still due, 8.325 counts as 8.33 and the paid amount becomes 7.33; with 0.5
    // due, 100.005 gives 99.51.
    const Case cases[] = {{"H1", 0.125, 0}, {"H2", 2.675, 0}, {"H3", 8.325, 1}, {"H4", 100.005, 0.5}};
    int nr = 0;
    for (const Case& c : cases) {
        Doc(c.id, "VAT", QString("FV/%1/2026").arg(++nr), c.wart);
        ASSERT_TRUE(SetSalesStillDue(c.id, c.due).ok) << S(LastExecError);
        const double zap = QueryValue("SELECT Zap FROM " + Tab("faktury") + " WHERE ID = ?", {QString(c.id)}).toDouble();
        // Recomputes what is owed from the stored amount, both sides rounded to the grosz, and not
        // from the result the operation reports.
        EXPECT_DOUBLE_EQ(RoundTo(2, RoundTo(2, c.wart) - RoundTo(2, zap)), c.due) << c.id << " paid " << zap;
    }
}

// F1 was never exchanged but one of its lines was; F2 was exchanged itself. A row with Wers 0
// disappears on deletion, while one with a higher Wers stays with Anul 'T'.
TEST_P(SalesRegisterOpsTest, DeleteGivesTheStockBackAndKeepsExchangedRowsAsCancelled) {
    Doc("F1", "VAT", "FV/1/2026", 123);
    Line("L1", "F1", "VAT", "A", 3);
    Line("L2", "F1", "VAT", "B", 2, 1);  // already exchanged
    Line("L3", "F1", "VAT", "A", 4);
    // L3 is cancelled before the document is deleted, so its 4 pieces must not come back.
    ASSERT_EQ(ExecSql("UPDATE " + Tab("spec") + " SET Anul = 'T' WHERE ID = 'L3'"), 1);
    Doc("F2", "VAT", "FV/2/2026", 50, 1);
    Line("L4", "F2", "VAT", "A", 1);
    test::ExpectAtomicAtEveryStatement(
        [&] {
            const TSalesOpResult r = DeleteSalesDocument("F1", true);
            return test::SaveOutcome{r.ok, r.error};
        },
        kTables);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM " + Tab("faktury") + " WHERE ID = 'F1'"), 0);
    // The one row left is L2, the exchanged line; L1 and L3 had Wers 0 and are gone.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM " + Tab("spec") + " WHERE IDf = 'F1'"), 1);
    EXPECT_EQ(S(Value("spec", "Anul", "L2")), "T");
    // 10 + 3 from L1 makes 13; had L3 counted as well it would be 17.
    EXPECT_NEAR(Stock("A"), 13, 1e-9) << "the cancelled line gave nothing back";
    EXPECT_NEAR(Stock("B"), 22, 1e-9);

    ASSERT_TRUE(DeleteSalesDocument("F2", true).ok);
    // The exchanged document stays as a cancelled row that is still marked Akt 'T'.
    EXPECT_EQ(S(Value("faktury", "Anul", "F2") + Value("faktury", "Akt", "F2")), "TT");
    EXPECT_NEAR(Stock("A"), 14, 1e-9);
}

// A correction's lines come in pairs, so its stock effect is the difference between them, and
// deleting it has to undo that difference and not add the quantities as for an invoice.
TEST_P(SalesRegisterOpsTest, DeletingACorrectionGivesItsPairsStockBackByTheCorrectionRule) {
    Doc("F1", "VAT", "FV/1/2026", 123);
    Line("L1", "F1", "VAT", "A", 3);
    TSalesLine corrected;
    // Loading the lines and taking the first one sit in one lambda, so that a failed load or an
    // empty list stops the test before lines[0] is read.
    ASSERT_TRUE([&] {
        QList<TSalesLine> lines;
        if (!LoadSalesLines("F1", "VAT", lines) || lines.isEmpty()) return false;
        corrected = lines[0];
        return true;
    }());
    // Line stores no prices, so they are given here: 3 × 12.30 = 36.90, the amount of the
    // correction below with its sign turned.
    corrected.CN = 10;
    corrected.CB = 12.3;
    Doc("K1", "KOR", "KOR/1/2026", -36.9);
    // A header in memory with the ID and number of the stored K1, so the pair added next belongs
    // to that row.
    TSalesHeader k;
    k.ID = "K1";
    k.NrR = "KOR/1/2026";
    k.Alias = "ALFA";
    k.Dwy = "20260310";
    // A return of the three: they come back on stock, and the deletion takes them off again.
    ASSERT_TRUE(AddSalesCorrectionPair(k, PairInputFromLine(corrected, "N", "zw"), "N").ok)
        << S(LastExecError);
    // The new pair is marked Akt 'T', as the lines of the other stored documents in these tests
    // are.
    ASSERT_EQ(ExecSql("UPDATE " + Tab("spec") + " SET Akt = 'T' WHERE IDf = 'K1'"), 1);
    EXPECT_NEAR(Stock("A"), 13, 1e-9);
    test::ExpectAtomicAtEveryStatement(
        [&] {
            const TSalesOpResult r = DeleteSalesDocument("K1", true);
            return test::SaveOutcome{r.ok, r.error};
        },
        kTables);
    // Back from 13 to 10, the stock before the return; the invoice's own line is untouched.
    EXPECT_NEAR(Stock("A"), 10, 1e-9);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM " + Tab("spec") + " WHERE IDf = 'K1'"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM " + Tab("faktury") + " WHERE ID = 'K1'"), 0);
}

// The receipt shares the invoice's lines instead of copying them: IDf keeps pointing at the
// invoice and IDpar points at the receipt. Deleting the receipt therefore has to clear the link,
// not remove the lines.
TEST_P(SalesRegisterOpsTest, ReceiptFromInvoiceAndItsDeletionLeaveTheInvoiceWhole) {
    Doc("F1", "VAT", "FV/1/2026", 123);
    // A forint invoice at 1.0366 for 100: the receipt keeps the units of the rate.
    ASSERT_EQ(UpdateRowById("faktury", {{"Wal", QString("HUF")}, {"Kurs", 1.0366}, {"przel", 100}},
                            "F1"),
              1);
    Line("L1", "F1", "VAT", "A", 3);
    Line("L2", "F1", "VAT", "B", 2);
    test::ExpectAtomicAtEveryStatement(
        [&] {
            // The date passed in decides the year and month of the number, hence PA/1/2026/03
            // below.
            const TSalesOpResult r = ReceiptFromInvoice("F1", "PA", QDate(2026, 3, 12));
            return test::SaveOutcome{r.ok, r.error};
        },
        kTables);
    // Found by its type, which works because this is the one receipt in the table.
    const QString receipt =
        QueryValue("SELECT ID FROM " + Tab("faktury") + " WHERE Typ = 'PAR'").toString();
    ASSERT_FALSE(receipt.isEmpty());
    EXPECT_EQ(S(Value("faktury", "NrR", receipt)), "PA/1/2026/03");
    // Each document carries the other's number in RejPAR: the receipt the invoice's, and the
    // invoice the receipt's.
    EXPECT_EQ(S(Value("faktury", "RejPAR", receipt)), "FV/1/2026");
    EXPECT_EQ(S(Value("faktury", "RejPAR", "F1")), "PA/1/2026/03");
    EXPECT_EQ(S(Value("faktury", "IDk", receipt)), "");
    // The T stands in the sixth place here; the receipt of a final invoice below has it in the
    // fifth.
    EXPECT_EQ(S(Value("faktury", "WSK", receipt)), "NNNNNTNNNN");
    // The receipt is paid in full although the invoice has nothing paid.
    EXPECT_DOUBLE_EQ(Value("faktury", "Zap", receipt).toDouble(), 123);
    EXPECT_EQ(Value("faktury", "przel", receipt).toInt(), 100);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM " + Tab("spec") + " WHERE IDpar = ?", {receipt}), 2);
    EXPECT_NEAR(Stock("A"), 10, 1e-9) << "the receipt takes no stock of its own";
    {
        // The register shows the invoice's lines under the receipt too.
        auto list = std::make_unique<TFfaktury>();
        // The documents are dated March 2026, so the range has to be set before BuildFilter reads
        // them.
        list->DTod->setDate(QDate(2026, 1, 1));
        list->DTdo->setDate(QDate(2026, 12, 31));
        list->BuildFilter();
        ASSERT_TRUE(list->LocateDocument(receipt));
        EXPECT_EQ(list->LinesModel->rowCount(), 2);
        ASSERT_TRUE(list->LocateDocument("F1"));
        EXPECT_EQ(list->LinesModel->rowCount(), 2);
    }

    // Deleting the receipt, lines included: the lines and their stock stay with the invoice.
    ASSERT_TRUE(DeleteSalesDocument(receipt, true).ok);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM " + Tab("spec") + " WHERE IDf = 'F1' AND Anul = 'N'"), 2);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM " + Tab("spec") + " WHERE IDpar = ?", {receipt}), 0);
    EXPECT_NEAR(Stock("A"), 10, 1e-9);
    EXPECT_NEAR(Stock("B"), 20, 1e-9);
    // The invoice's reference is cleared as well, so it does not name a receipt that is gone.
    EXPECT_EQ(S(Value("faktury", "RejPAR", "F1")), "");
}

// The receipt of a final invoice: one line per rate with a gross amount, the free rate's net from
// its gross; with every amount 0 a header worth 0 and no lines.
TEST_P(SalesRegisterOpsTest, ReceiptFromFinalInvoiceWritesALinePerRate) {
    Doc("K1", "VKO", "FK/1/2026", 228);
    ASSERT_EQ(UpdateRowById("faktury", {{"Wal", QString("HUF")}, {"Kurs", 1.0366}, {"przel", 100}},
                            "K1"),
              1);
    // The N fields take gross amounts here: 123 with 23 of VAT and 105 with 5, together the
    // invoice's 228. What is stored is the net, 123 - 23 = 100 and 105 - 5 = 100.
    TFinalReceipt e;
    e.N2 = 123;
    e.V2 = 23;
    e.N4 = 105;
    e.V4 = 5;
    e.Mt = " Fakt. Koncowa FK/1/2026 ";
    test::ExpectAtomicAtEveryStatement(
        [&] {
            const TSalesOpResult r = ReceiptFromFinalInvoice("K1", "PA", QDate(2026, 3, 20), e);
            return test::SaveOutcome{r.ok, r.error};
        },
        kTables);
    // Read while there is one receipt; the call with zero amounts further down adds another.
    const QString id = QueryValue("SELECT ID FROM " + Tab("faktury") + " WHERE Typ = 'PAR'").toString();
    ASSERT_FALSE(id.isEmpty());
    EXPECT_DOUBLE_EQ(Value("faktury", "Wart", id).toDouble(), 228);
    EXPECT_DOUBLE_EQ(Value("faktury", "Zap", id).toDouble(), 228);
    EXPECT_EQ(Value("faktury", "przel", id).toInt(), 100);  // the units of the invoice's rate
    EXPECT_DOUBLE_EQ(Value("faktury", "N4", id).toDouble(), 100);
    EXPECT_EQ(S(Value("faktury", "WSK", id)), "NNNNTNNNNN");
    EXPECT_EQ(S(Value("faktury", "RejPAR", "K1")), S(Value("faktury", "NrR", id)));
    TDataSet ds;
    // These lines belong to no invoice, so IDf is empty and IDpar alone ties them to the receipt.
    // Sorting by stVat puts the 23 % line, 2, before the 5 % line, 4.
    ASSERT_TRUE(OpenQuery(ds, "SELECT CN, NVat, Vat, stVat, IDf FROM " + Tab("spec") +
                                  " WHERE IDpar = ? ORDER BY stVat", {id}));
    QStringList lines;
    for (; !ds.Eof(); ds.Next())
        lines << QString("%1 %2 %3 %4 [%5]").arg(ds.Float("CN")).arg(ds.Str("NVat")).arg(ds.Float("Vat"))
                     .arg(ds.Int("stVat")).arg(ds.Str("IDf"));
    EXPECT_EQ(S(lines.join("|")), "100 23% 23 2 []|100 5% 5 4 []");

    // With all amounts at their default of 0 the text is still required, so Mt gets one character
    // here and is emptied for the refusal below.
    TFinalReceipt none;
    none.Mt = "x";
    const TSalesOpResult empty = ReceiptFromFinalInvoice("K1", "PA", QDate(2026, 3, 21), none);
    ASSERT_TRUE(empty.ok) << S(empty.error);
    EXPECT_DOUBLE_EQ(Value("faktury", "Wart", empty.ID).toDouble(), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM " + Tab("spec") + " WHERE IDpar = ?", {empty.ID}), 0);
    none.Mt.clear();
    EXPECT_EQ(S(ReceiptFromFinalInvoice("K1", "PA", QDate(2026, 3, 21), none).error),
              "Należy wpisać treść pozycji paragonu");
}

// The Tax-Free form: issued again it changes its own header and lines, a line added to the invoice
// since gets a new one numbered from 1 in that run.
TEST_P(SalesRegisterOpsTest, TaxFreeFormIsWrittenOnceAndChanged) {
    // The first run issues the form with one line. The second, after a line was added and the
    // address changed, must update what exists and add what is missing, without a second header.
    Doc("F1", "VAT", "FV/1/2026", 246);
    Line("L1", "F1", "VAT", "A", 2);
    // The form takes its figures from the line's prices and VAT, which Line leaves out.
    ASSERT_EQ(ExecSql("UPDATE " + Tab("spec") + " SET CN = 100, CB = 123, Vat = 23, NVat = '23%', "
                      "Nazw = 'Towar A' WHERE ID = 'L1'"),
              1);
    const TTraveller t{"Smith", "John", "1 High St", "UK", "P123", "London"};
    test::ExpectAtomicAtEveryStatement(
        [&] {
            const TSalesOpResult r = IssueTaxFree("F1", t);
            return test::SaveOutcome{r.ok, r.error};
        },
        kTables);
    // Added without prices, so its form line is expected with an amount of 0 and a quantity of 1.
    Line("L2", "F1", "VAT", "B", 1);
    // Differs from the first traveller in the street alone, so AdrDo shows whether the header was
    // changed.
    const TTraveller t2{"Smith", "John", "2 High St", "UK", "P123", "London"};
    ASSERT_TRUE(IssueTaxFree("F1", t2).ok);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM " + Tab("dok") + " WHERE Typ = 'TF'"), 1);
    EXPECT_EQ(S(QueryValue("SELECT AdrDo FROM " + Tab("dok") + " WHERE Typ = 'TF'").toString()), "2 High St");
    TDataSet ds;
    ASSERT_TRUE(OpenQuery(ds, "SELECT RejWZ, Nr, Wart, N1 FROM " + Tab("dok") + " WHERE Typ = 'TFP' ORDER BY RejWZ"));
    QStringList lines;
    for (; !ds.Eof(); ds.Next())
        lines << QString("%1 %2 %3 %4").arg(ds.Str("RejWZ")).arg(ds.Int("Nr")).arg(ds.Float("Wart")).arg(ds.Float("N1"));
    // For each line: the invoice line's ID, its number, the VAT and the quantity. Both have number
    // 1, because L1 was numbered in the first run and L2 in the second.
    EXPECT_EQ(S(lines.join("|")), "L1 1 23 2|L2 1 0 1");
}

TEST_P(SalesRegisterOpsTest, DeleteReleasesInternalPurchasesAndTakesBackLoyaltyPoints) {
    // The points depend on these two settings; the factor is written with a decimal comma, and 80
    // × 0.5 = 40.
    SettingRow ksk;
    ksk.nazw = "T";
    Settings().Set("KSK", ksk);
    SettingRow factor;
    factor.nazw = "0,5";
    Settings().Set("PKTROZL", factor);
    // The ID is the IDk that Doc gives its documents, which leads the deletion to this client.
    ASSERT_EQ(InsertRow("klienci", {{"ID", QString("K1")}, {"Alias", QString("ALFA")}, {"pkt", 100.0},
                                    {"Anul", QString("N")}, {"Wers", 0}}),
              1);
    // The purchase refers to the internal invoice by its number, so RejVWE has to match the number
    // of W1 below.
    ASSERT_EQ(InsertRow("zakupy", {{"ID", QString("Z1")}, {"NrR", QString("ZA/1")},
                                   {"RejVWE", QString("FW/1/2026")}, {"Anul", QString("N")}, {"Wers", 0}}),
              1);
    Doc("W1", "VWE", "FW/1/2026", 80);   // 40 points: the client keeps 60
    Doc("F9", "VAT", "FV/9/2026", 200);  // 100 points: not fewer than 60, nothing taken
    ASSERT_TRUE(DeleteSalesDocument("W1", true).ok) << S(LastExecError);
    EXPECT_EQ(S(Value("zakupy", "RejVWE", "Z1")), "");
    EXPECT_DOUBLE_EQ(Value("klienci", "pkt", "K1").toDouble(), 60);
    // The points would be 200 × 0.5 = 100, more than the 60 the client has, so the balance stays
    // as it is and does not go below zero.
    ASSERT_TRUE(DeleteSalesDocument("F9", true).ok);
    EXPECT_DOUBLE_EQ(Value("klienci", "pkt", "K1").toDouble(), 60);
}

// The conversion writes a BUF document with its own copies of the lines, takes their quantities
// off the stock and notes its number on the pro-forma; that note is what refuses a second
// conversion.
TEST_P(SalesRegisterOpsTest, ReservationFromProformaOnceWithItsStock) {
    Doc("P1", "PRO", "PRO/1/2026", 246);
    ASSERT_EQ(UpdateRowById("faktury", {{"Wal", QString("HUF")}, {"Kurs", 1.0366}, {"przel", 100}},
                            "P1"),
              1);
    // A quantity with a fraction shows that the stock is not moved in whole pieces: 10 - 2.5 =
    // 7.5.
    Line("L1", "P1", "PRO", "A", 2.5);
    Line("L2", "P1", "PRO", "B", 1);
    test::ExpectAtomicAtEveryStatement(
        [&] {
            const TSalesOpResult r = ReservationFromProforma("P1");
            return test::SaveOutcome{r.ok, r.error};
        },
        kTables);
    const QDate today = QDate::currentDate();
    // The reservation is numbered by the day it is made, not by the pro-forma's date in March.
    const QString nr = "BUF/1/" + today.toString("yyyy") + "/" + today.toString("MM");
    EXPECT_EQ(S(Value("faktury", "RejPRO", "P1")), S(nr));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM " + Tab("dok") + " WHERE NrR = ? AND RejPRO = ? AND Typ = 'BUF'",
                    {nr, QString("PRO/1/2026")}),
              1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM " + Tab("dok") + " WHERE NrR = ? AND Przel = 100", {nr}), 1);
    // The copied lines carry the reservation's number and type; the pro-forma's own lines are not
    // counted here.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM " + Tab("spec") + " WHERE NrR = ? AND Typ = 'BUF'", {nr}), 2);
    EXPECT_NEAR(Stock("A"), 7.5, 1e-9);
    EXPECT_NEAR(Stock("B"), 19, 1e-9);
    // A second conversion would reserve the goods twice.
    const TSalesOpResult again = ReservationFromProforma("P1");
    EXPECT_FALSE(again.ok);
    EXPECT_EQ(S(again.error), S("Z tej pro-formy wystawiono już dokument " + nr));
    // Still one document: the refused second call left no header behind.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM " + Tab("dok")), 1);
    EXPECT_NEAR(Stock("A"), 7.5, 1e-9);
}

TEST_P(SalesRegisterOpsTest, ReservationFromProformaCopiesLiveLinesAndKeepsStockOnlyWhereKept) {
    // The same conversion as the pro-forma list's: a cancelled line stays behind, and a firm
    // that keeps no stock moves none.
    Doc("P1", "PRO", "PRO/1/2026", 246);
    Line("L1", "P1", "PRO", "A", 2);
    Line("L2", "P1", "PRO", "B", 5);
    ASSERT_EQ(ExecSql("UPDATE " + Tab("spec") + " SET Anul = 'T' WHERE ID = 'L2'"), 1);
    // Switched off after the rows are written, so the conversion itself is what meets a firm
    // without stock keeping.
    WarehouseEnabled = "N";
    const TSalesOpResult r = ReservationFromProforma("P1");
    ASSERT_TRUE(r.ok) << S(r.error);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM " + Tab("spec") + " WHERE IDf = ?", {r.ID}), 1);
    // The copy has KA '0' where the pro-forma's line has '3', so the line itself records that it
    // moved no stock.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM " + Tab("spec") + " WHERE IDf = ? AND Kod = 'A' AND "
                    "Anul = 'N' AND KA = '0'",
                    {r.ID}),
              1);
    EXPECT_NEAR(Stock("A"), 10, 1e-9);
    EXPECT_NEAR(Stock("B"), 20, 1e-9);
    WarehouseEnabled = "T";
}

// Walks the register's operations through their refusals and then through their working paths on
// the same list. Deleting F1 comes last, because the steps before it still need the document.
TEST_P(SalesRegisterOpsTest, RegisterOperationsCheckTheirRightsAndKinds) {
    Doc("F1", "VAT", "FV/1/2026", 100);
    Doc("P1", "PRO", "PRO/1/2026", 50);
    Doc("K1", "KOR", "FK/1/2026", -20);
    auto list = std::make_unique<TFfaktury>();
    list->DTod->setDate(QDate(2026, 1, 1));
    list->DTdo->setDate(QDate(2026, 12, 31));
    list->BuildFilter();
    auto& ui = test::TestUi();
    const QString refused = "Nie posiadasz odpowienich uprawnień.";
    struct Case {
        // The right to take away for the case, or null where the kind of the document is what
        // refuses the operation.
        QString doc, code, *right;
        QString notice;
    };
    const QList<Case> cases = {
        {"F1", "FUSUN", &RightS4, refused},
        {"F1", "ZMNR", &RightS3, refused},
        {"F1", "PARAGFISK", &RightS3, refused},
        {"F1", "FAKTPARAG", &RightS3, refused},
        {"F1", "KLON", &RightS2, refused},
        {"P1", "FAKTPARAG", nullptr, "Wskaż fakturę"},
        {"F1", "PARAGFAKT", nullptr, "Wskaż paragon"},
        {"K1", "KOR", nullptr, "Nie można korygować faktury korygującej"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(S(c.code + " " + c.doc));
        ui.Reset();
        ASSERT_TRUE(list->LocateDocument(c.doc));
        // Taken away for this call alone, so the next case again starts with all the rights.
        if (c.right) *c.right = "N";
        list->APoperacjeAnchorClick(c.code);
        if (c.right) *c.right = "T";
        EXPECT_EQ(S(ui.LastNotice()), S(c.notice));
        // A refused operation must stop before it asks the user anything.
        EXPECT_TRUE(ui.questions.isEmpty());
    }
    ui.Reset();
    ASSERT_TRUE(list->LocateDocument("P1"));
    RightS2 = "N";
    list->ReservationFromProforma();
    RightS2 = "T";
    EXPECT_EQ(S(ui.LastNotice()), S(refused));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM " + Tab("dok")), 0);

    // The amount still due: 0 pays the document in full; the list shows it at once.
    ui.Reset();
    ASSERT_TRUE(list->LocateDocument("F1"));
    // Nothing left to pay means that the whole value of 100 is paid.
    ui.inputAnswers.push_back(QString("0"));
    list->ChangeStillDue();
    EXPECT_DOUBLE_EQ(Value("faktury", "Zap", "F1").toDouble(), 100);
    // A text that is no number must not be read as 0 or clear the payment; the paid amount stays
    // at 100.
    ui.inputAnswers.push_back(QString("abc"));
    list->ChangeStillDue();
    EXPECT_DOUBLE_EQ(Value("faktury", "Zap", "F1").toDouble(), 100);

    // The print dialog takes the address of the document, else of its client.
    test::PrintDialogProbe* probe = nullptr;
    // The factory notes the dialog it creates in a local variable captured by reference, so the
    // form has to be unregistered before this test ends.
    RegisterForm("TFfaktPDru", [&]() -> QDialog* { return probe = new test::PrintDialogProbe; },
                 &test::PrintDialogProbe::staticMetaObject);
    ASSERT_EQ(InsertRow("klienci", {{"ID", QString("K1")}, {"mail", QString("biuro@alfa.pl")},
                                    {"Anul", QString("N")}, {"Wers", 0}}),
              1);
    ASSERT_TRUE(list->LocateDocument("F1"));
    list->OpenPrintDialog();
    ASSERT_TRUE(probe);
    // The client's address is used because the document has none of its own; the empty last part
    // is the fiscal text.
    EXPECT_EQ(S(probe->shown), "VAT|F1|FV/1/2026|biuro@alfa.pl|ALFA|");
    // The document's own address is kept in Inf inside an EM tag and goes before the client's.
    ASSERT_EQ(ExecSql("UPDATE " + Tab("faktury") + " SET Inf = ? WHERE ID = 'F1'",
                      {MakeTag("jan@alfa.pl", "EM")}),
              1);
    // The list holds the rows it has read, so it is built again before it can see the changed Inf.
    list->BuildFilter();
    ASSERT_TRUE(list->LocateDocument("F1"));
    list->OpenPrintDialog();
    EXPECT_EQ(S(probe->shown), "VAT|F1|FV/1/2026|jan@alfa.pl|ALFA|");
    UnregisterForm("TFfaktPDru");

    // Deleting asks first; No keeps the document.
    ui.Reset();
    // The first answer is No and the second Yes; between them the row must still be there.
    ui.Answer({mrNo});
    list->DeleteDocument();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM " + Tab("faktury") + " WHERE ID = 'F1'"), 1);
    ui.Answer({mrYes});
    list->DeleteDocument();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM " + Tab("faktury") + " WHERE ID = 'F1'"), 0);
    // The list must not stay on the deleted document, or the next operation would work on an ID
    // that no longer exists.
    EXPECT_NE(list->CurrentId(), "F1");
}

// The register printout: each row's net and VAT per rate in the home currency, totals that add
// up, the reduced rate's columns shown when a document has such sales.
TEST_P(SalesRegisterOpsTest, RegisterPrintoutSumsEveryRateAndExportsThem) {
    // Doc fills the 23 % columns alone, so this test writes its own rows with amounts in several
    // rates. The gross is summed from the parts, which makes net and VAT add up to it by
    // construction.
    auto doc = [&](const QString& id, const QString& nr, double n2, double v2, double n1, double v1,
                   double n4, double v4, double n0, double n3, double kurs) {
        const double wart = n2 + v2 + n1 + v1 + n4 + v4 + n0 + n3;
        ASSERT_EQ(InsertRow("faktury", {{"ID", id}, {"Typ", QString("VAT")}, {"NrR", nr},
                                        {"Rej", QString("FV")}, {"Nr", nr.section('/', 1, 1).toInt()},
                                        {"DWy", QString("20260310")}, {"Wart", wart}, {"N0", n0},
                                        {"N1", n1}, {"N2", n2}, {"N3", n3}, {"N4", n4}, {"V1", v1},
                                        {"V2", v2}, {"V4", v4}, {"Kurs", kurs}, {"Nazw", QString("Alfa")},
                                        {"KodP", QString("00-001")}, {"Mias", QString("Wrocław")},
                                        {"Ulic", QString("Długa 1")}, {"Anul", QString("N")},
                                        {"Wers", 0}}),
                  1)
            << S(LastExecError);
    };
    doc("F1", "FV/1", 100, 23, 50, 4, 0, 0, 10, 5, 1);   // 192.00
    doc("F2", "FV/2", 10, 2.3, 0, 0, 20, 1.2, 0, 0, 4.5);  // 33.50 EUR × 4.5 = 150.75
    TSalesRegisterPrint in;
    // The order is part of the query, since the checks below expect FV/1 in the first line and
    // FV/2 in the second.
    in.sql = "SELECT * FROM " + Tab("faktury") + " WHERE Anul <> ? ORDER BY Rej, Nr";
    in.params = {QString("T")};
    in.period = "01 sty 2026 - 31 gru 2026";
    TSalesRegisterPrintout p;
    ASSERT_TRUE(ComputeSalesRegisterPrintout(in, p)) << S(LastExecError);
    // The reduced rate appears because FV/2 has sales at it; FV/1 has none.
    EXPECT_TRUE(p.showThird) << "the reduced-rate sales of FV/2 are printed";
    EXPECT_EQ(p.thirdRate, int(VatRateReduced));
    // gross, exempt, net 8 %, VAT 8 %, net 23 %, VAT 23 %, zero, net reduced, VAT reduced
    const double want[9] = {192 + 150.75, 5, 50, 4, 100 + 45, 23 + 10.35, 10, 90, 5.4};
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(p.sums[i], want[i], 1e-9) << i;
    ASSERT_EQ(p.lines.size(), 2);
    EXPECT_TRUE(p.lines[1].contains("150,75")) << S(p.lines[1]);

    QTemporaryDir dir;
    const QString path = dir.filePath("rejestr.xlsx");
    QString error;
    ASSERT_TRUE(WriteSalesRegisterSpreadsheet(in, path, &error)) << S(error);
    const SpreadsheetData x = ReadXlsx(path);
    ASSERT_TRUE(x.ok()) << S(x.error);
    const SheetTable* t = x.Sheet(0);
    ASSERT_TRUE(t);
    // The captions, two documents and the totals row.
    ASSERT_EQ(t->RowCount(), 4);
    const QStringList caps = t->rows[0];
    // The columns are found by their captions, so adding or moving one does not shift the checks.
    // A missing caption gives -1, which the asserts on gross and the reduced net catch.
    const int gross = int(caps.indexOf("Wartość Brutto")), sn = int(caps.indexOf("Razem Netto")),
              sv = int(caps.indexOf("Razem VAT")), n3 = int(caps.indexOf("Netto 6%"));
    ASSERT_GE(gross, 0);
    ASSERT_GE(n3, 0);
    EXPECT_EQ(S(t->Cell(3, 0)), "RAZEM:");
    // A cell that holds no number reads as -1, a value none of the expected sums has.
    auto num = [&](int r, int c) { return ParseTypedNumber(t->Cell(r, c)).value_or(-1); };
    EXPECT_NEAR(num(3, gross), 342.75, 1e-9);
    EXPECT_NEAR(num(3, n3), 90, 1e-9);
    EXPECT_NEAR(num(3, sn) + num(3, sv), num(3, gross), 1e-9) << "net and VAT make the gross";
    // Row 2 is FV/2: (10 + 20) × 4.5 = 135 net over both of its rates.
    EXPECT_NEAR(num(2, sn), 135, 1e-9);

    // The printout with every rate's columns: each caption and figure lies on the page, within
    // its right margin.
    InstallSalesRegisterPrints();
    TFPreview& preview = EnsureFPreview();
    // The firm's data is set by hand and marked as loaded, so the heading does not depend on
    // settings the test has not stored.
    preview.Firm = test::SampleFirm();
    preview.FirmLoaded = true;
    PrintSalesRegister(in);
    const QString pdf = dir.filePath("rejestr.pdf");
    ASSERT_TRUE(report::WritePdf(preview.Prepared(), pdf));
    const std::vector<test::PdfWord> placed = test::PdfWords(pdf);
    ASSERT_FALSE(placed.empty());
    // PDF measures in points, 72 to the inch: 8 / 25.4 × 72 is about 22.7.
    const double margin = 8 / 25.4 * 72;  // the 8 mm margins, in points
    QStringList words;
    for (const test::PdfWord& w : placed) {
        words << w.text;
        // Half a point is allowed for the rounding of glyph positions; a column that does not fit
        // fails here with the word that sticks out.
        EXPECT_LE(w.xMax, w.pageWidth - margin + 0.5) << S(w.text) << " leaves the page";
        EXPECT_GE(w.xMin, margin - 0.5) << S(w.text);
    }
    const QString text = words.join(' ');
    test::ExpectTextsInOrder(text, {"Sprzedaż VAT", "za okres 01 sty 2026 - 31 gru 2026"});
    for (const char* caption : {"Numer faktury", "data wys.", "Nazwa klienta", "NIP", "Adres",
                                "Wartość Brutto", "Netto 6%", "VAT 6%", "Netto 0%", "Netto zw.",
                                "Razem Netto", "Razem VAT", "RAZEM:"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(caption))) << caption;
    // Each document's figures stand on its own line: the number, its gross value and its VAT.
    const struct {
        const char* number;
        const char* gross;
        // VAT over all rates: FV/1 has 23 + 4 = 27.00, FV/2 has 10.35 + 5.40 = 15.75, and together
        // they make 42.75.
        const char* vat;
    } rows[] = {{"FV/1", "192,00", "27,00"}, {"FV/2", "150,75", "15,75"}, {"RAZEM:", "342,75", "42,75"}};
    for (const auto& r : rows) {
        const test::PdfWord* number = test::FindWord(placed, r.number);
        ASSERT_NE(number, nullptr) << r.number;
        for (const char* figure : {r.gross, r.vat}) {
            const test::PdfWord* w = test::FindWord(placed, figure);
            ASSERT_NE(w, nullptr) << figure;
            // Words of one printed line share nearly the same top edge, so two points tell the
            // line from its neighbours.
            EXPECT_NEAR(w->yMin, number->yMin, 2.0) << r.number << " " << figure;
            EXPECT_GT(w->xMin, number->xMax) << r.number << " " << figure;
        }
    }
}

// The exports: the listed documents with or without their costs, and the lines of each document
// with its purchase value and an empty row after it, the lines of a receipt made from an invoice
// included.
TEST_P(SalesRegisterOpsTest, ExportsListTheDocumentsAndTheirLines) {
    // F1 costs 80 against a net of 123 / 1.23 = 100, so the profit expected below is 20.
    Doc("F1", "VAT", "FV/1/2026", 123, 0, "Koszt", "80");
    Doc("F2", "VAT", "FV/2/2026", 50);
    Doc("P1", "PAR", "PA/1/2026", 123);
    Line("L1", "F1", "VAT", "A", 3);
    Line("L2", "F1", "VAT", "B", 2);
    // IDpar links both lines to the receipt P1, which has no lines of its own; the specification
    // must list them under both documents.
    ASSERT_EQ(ExecSql("UPDATE " + Tab("spec") + " SET Cz = 10.5, CN = 20, CB = 24.6, Nazw = 'Śruba', "
                      "IDpar = 'P1' WHERE ID IN ('L1', 'L2')"),
              1);
    // A different purchase price for each line shows that the value is summed line by line.
    ASSERT_EQ(ExecSql("UPDATE " + Tab("spec") + " SET Cz = 1.25 WHERE ID = 'L2'"), 1);
    TSalesFilter f;
    f.from = "20260101";
    f.to = "20261231";
    f.key = 1;  // by register: FV/2, FV/1, PA/1
    TExportTable list;
    ASSERT_TRUE(SalesListExportTable(f, true, list)) << S(LastExecError);
    ASSERT_EQ(list.captions.size(), 23);
    ASSERT_EQ(list.rows.size(), 3);
    const QStringList& f1 = list.rows[1];
    // The number is exported with a leading space, here and in the specification.
    EXPECT_EQ(S(f1[2]), " FV/1/2026");
    EXPECT_EQ(S(f1[18]), "100");  // net
    EXPECT_EQ(S(f1[19]), "80");
    EXPECT_EQ(S(f1[20]), "20");
    TExportTable noCosts;
    ASSERT_TRUE(SalesListExportTable(f, false, noCosts));
    // The three cost columns are joined, so one comparison shows that none of them gives a cost
    // away.
    EXPECT_EQ(S(noCosts.rows[1][19] + noCosts.rows[1][20] + noCosts.rows[1][21]), "");

    TExportTable spec;
    ASSERT_TRUE(SalesLineSpecificationTable(f, spec)) << S(LastExecError);
    // Shortens each row to one mark: "-" for a row without cells, "?" for an empty first cell, the
    // first cell where the second is empty, else the second cell. The joined marks show the order
    // of lines, totals and gaps.
    QStringList firsts;
    for (const QStringList& r : spec.rows) firsts << (r.isEmpty() ? QString("-") : r[0].isEmpty() ? QString("?") : r.value(1).isEmpty() ? r[0] : r[1]);
    // FV/2 without lines, FV/1 with two, the receipt with the same two
    EXPECT_EQ(S(firsts.join(",")),
              "Razem,-, FV/1/2026, FV/1/2026,Razem,-, PA/1/2026, PA/1/2026,Razem,-");
    EXPECT_EQ(S(spec.rows[4][6]), "34"); // 10.5 × 3 + 1.25 × 2
    EXPECT_EQ(S(spec.rows[0][6]), "0");
    // Their files hold the cells of their texts, the numbers handed on as numbers.
    test::ExpectTheFileOfItsTexts(list.captions, list.rows, "Faktury.xlsx");
    test::ExpectTheFileOfItsTexts(spec.captions, spec.rows, "SpecyfikacjeFV.xlsx");
}

// A margin invoice's costs: the total on the invoice follows every entry added, changed and
// deleted, each change whole or not at all.
TEST_P(SalesRegisterOpsTest, MarginCostsMoveTheInvoicesTotalTogether) {
    // KoszVM starts at 0 so that the total stands on the invoice from the beginning; Doc does not
    // write that column by itself.
    Doc("M1", "RMA", "FM/1/2026", 1230, 0, "KoszVM", "0");
    test::ExpectAtomicAtEveryStatement(
        [&] {
            // An empty entry ID adds a new entry; the later call with an ID changes that entry.
            const TMarginCostResult r = SaveMarginCost("M1", {}, "Auto", "UK/1", "20260301", 100);
            return test::SaveOutcome{r.ok, r.error};
        },
        kTables);
    // Read while this is the one entry in the table; the later steps change and delete it by this
    // ID.
    const QString ide = QueryValue("SELECT IDe FROM " + Tab("ewid")).toString();
    EXPECT_DOUBLE_EQ(Value("faktury", "KoszVM", "M1").toDouble(), 100);
    test::ExpectAtomicAtEveryStatement(
        [&] {
            // The total follows the new amount, 80, and does not become 100 + 80.
            const TMarginCostResult r = SaveMarginCost("M1", ide, "Auto", "UK/1", "20260301", 80);
            return test::SaveOutcome{r.ok, r.error};
        },
        kTables);
    EXPECT_DOUBLE_EQ(Value("faktury", "KoszVM", "M1").toDouble(), 80);
    // A second entry: 80 + 50.5 = 130.5. Deleting the first one then leaves 50.5.
    ASSERT_TRUE(SaveMarginCost("M1", {}, "Naprawa", "FV/9", "20260302", 50.5).ok);
    EXPECT_DOUBLE_EQ(Value("faktury", "KoszVM", "M1").toDouble(), 130.5);
    test::ExpectAtomicAtEveryStatement(
        [&] {
            const TMarginCostResult r = DeleteMarginCost(ide);
            return test::SaveOutcome{r.ok, r.error};
        },
        kTables);
    EXPECT_DOUBLE_EQ(Value("faktury", "KoszVM", "M1").toDouble(), 50.5);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM " + Tab("ewid") + " WHERE IDe = ?", {ide}), 0);
    // The ID belongs to an entry deleted above. Saving it must be refused and not bring the entry
    // back, so the total keeps its 50.5.
    const TMarginCostResult gone = SaveMarginCost("M1", ide, "Auto", "UK/1", "20260301", 10);
    EXPECT_FALSE(gone.ok);
    EXPECT_DOUBLE_EQ(Value("faktury", "KoszVM", "M1").toDouble(), 50.5);

    auto list = std::make_unique<TFfakturyMar>();
    list->DTod->setDate(QDate(2026, 1, 1));
    list->DTDo->setDate(QDate(2026, 12, 31));
    list->BuildFilter();
    ASSERT_TRUE(list->LocateDocument("M1"));
    list->LoadCosts();
    // The deleted entry is not listed; the repair is the one left.
    ASSERT_EQ(list->SG->rowCount(), 1);
    EXPECT_EQ(S(list->SG->item(0, 4)->text()), "50,50");
}

// Two workstations changing or deleting one cost entry at the same moment: whichever comes
// second, the invoice's costs stay the sum of its live entries.
TEST_P(SalesRegisterOpsTest, TwoStationsOnOneMarginCostKeepTheInvoicesTotalTrue) {
    // An SQLite file takes one writer at a time; a station waiting for the other's row gives up
    // after a second here.
    if (GetParam() != test::Engine::MySql) GTEST_SKIP() << "one station waits for the other";
    QString error;
    // The second connection plays the other workstation; operations take its tag, 2, as their last
    // argument.
    ASSERT_TRUE(dm_->OpenSecond(db_->Settings(), &error)) << S(error);
    // Both stations run in one thread. The first cannot finish while the second waits for its
    // lock, so the wait has to end by itself and soon.
    ASSERT_EQ(ExecSql("SET SESSION innodb_lock_wait_timeout = 1", {}, 2), 1) << S(LastExecError);
    struct Case {
        const char* name;
        double mine, other;  // the new amount, 0 deleting the entry
    };
    int n = 0;
    for (const Case& c : {Case{"both delete", 0, 0}, Case{"both change", 80, 90},
                          Case{"a change while the other deletes", 80, 0},
                          Case{"a deletion while the other changes", 0, 90}}) {
        // Each pass lets the other station in one statement later, so each point of the operation
        // is tried as the moment of the clash.
        for (int at = 1;; ++at) {
            SCOPED_TRACE(testing::Message() << c.name << ", the other station at statement " << at);
            // A fresh invoice for each pass, so an earlier clash leaves nothing behind in this
            // one's sums.
            const QString doc = "M" + QString::number(++n);
            Doc(doc, "RMA", "FM/" + QString::number(n) + "/2026", 1230, 0, "KoszVM", "0");
            // An entry neither station touches: with both deleting, the right total is 7, which a
            // total simply set to 0 would miss.
            ASSERT_TRUE(SaveMarginCost(doc, {}, "Stały", "UK/0", "20260301", 7).ok);
            ASSERT_TRUE(SaveMarginCost(doc, {}, "Auto", "UK/1", "20260301", 100).ok);
            const QString ide = QueryValue("SELECT IDe FROM " + Tab("ewid") +
                                               " WHERE IDzzs = ? AND Opis = 'Auto'",
                                           {doc})
                                    .toString();
            // An amount of 0 stands for a deletion; the tag chooses the connection, 0 for this
            // station and 2 for the other.
            auto run = [&](double amount, int tag) {
                return amount == 0 ? DeleteMarginCost(ide, tag)
                                   : SaveMarginCost(doc, ide, "Auto", "UK/1", "20260301", amount,
                                                    tag);
            };
            bool otherRan = false;
            // The hook is called from inside the first station's operation, so the other one runs
            // to its end between two statements of an open transaction.
            SetStatementHook([&](int statement) {
                if (statement == at) {
                    otherRan = true;
                    run(c.other, 2);
                }
                return false;
            });
            run(c.mine, 0);
            // Taken off before the checks, or their own queries would be counted and could start
            // the other station.
            SetStatementHook({});
            // Which station won is left open; what has to hold is that the invoice's total equals
            // the entries that are not cancelled. COALESCE turns a sum over no rows into 0.
            const double live =
                QueryValue("SELECT COALESCE(SUM(Ce), 0) FROM " + Tab("ewid") +
                               " WHERE IDzzs = ? AND Anul <> 'T'",
                           {doc})
                    .toDouble();
            EXPECT_DOUBLE_EQ(Value("faktury", "KoszVM", doc).toDouble(), live);
            // The hook did not fire, so the operation has fewer statements than this number and
            // all its points have been tried.
            if (!otherRan) break;
        }
    }
}

// The agents' settlement: the worksheet sums the ticked invoices at their rates (the profit
// without it) and their points; a stored settlement deleted frees its invoices, whole or not at all.
TEST_P(SalesRegisterOpsTest, AgentSettlementSumsTicksAndDeletesWhole) {
    struct Case {
        int method;
        double base;
        int invoices;
        qint64 points;
        double rate, want;
    };
    // Per invoice 5 × 12.50 = 62.50 and 6 × 12.50 = 75, ten percent of 2000 = 200, and seven
    // points at 1.50 = 10.50.
    for (const Case& c : {Case{1, 0, 5, 0, 12.5, 62.5}, Case{1, 0, 6, 0, 12.5, 75},
                          Case{0, 2000, 1, 0, 10, 200}, Case{2, 0, 1, 7, 1.5, 10.5}})
        EXPECT_DOUBLE_EQ(AgentSettlementAmount(c.method, c.base, c.invoices, c.points, c.rate), c.want);

    const QDate today = QDate::currentDate();
    // The worksheet lists paid invoices, and its dates are left at their defaults here, so each
    // invoice is paid in full and dated today. A cost of 10 gives the profit something to
    // subtract.
    auto paid = [&](const QString& id, const QString& nr, double wart, const QString& kurs) {
        Doc(id, "VAT", nr, wart, 0, "Kurs", kurs);
        ASSERT_EQ(ExecSql("UPDATE " + Tab("faktury") + " SET Zap = Wart, DWy = ?, Koszt = 10 WHERE ID = ?",
                          {DateToStoredText(today), id}),
                  1);
    };
    paid("F1", "FV/1/2026", 123, "1");
    paid("F2", "FV/2/2026", 246, "4.5");
    // Two points a piece: the 3 pieces of A on F2 make the 6 points expected below.
    ASSERT_EQ(ExecSql("UPDATE " + Tab("towary") + " SET pkt = 2 WHERE Kod = 'A'"), 1);
    Line("L1", "F2", "VAT", "A", 3);
    Line("L2", "F2", "VAT", "ZZZ", 5);  // no card: no points
    auto sheet = std::make_unique<TFfaktRozAdd>();
    sheet->ReadInvoices();
    ASSERT_EQ(sheet->SG->rowCount(), 3);
    // The test does not rely on the order of the sheet's rows; it looks for F2 by its number in
    // column 2.
    int f2 = sheet->SG->item(0, 2)->text() == "FV/2/2026" ? 0 : 1;
    sheet->TickRow(f2, true);
    EXPECT_EQ(S(sheet->SG->item(f2, 8)->text()), "6");
    EXPECT_EQ(S(sheet->Sw->text()), S(FormatAmount(900)));  // net 200 × 4.5
    sheet->CBco->setCurrentIndex(2);
    sheet->Recompute();
    EXPECT_EQ(S(sheet->Sw->text()), S(FormatAmount(190)));  // profit 200 − 10, at no rate
    sheet->Rpk->setChecked(true);
    sheet->BliczClick();
    EXPECT_DOUBLE_EQ(sheet->Amount, 6);

    // The settlement is written by hand: the document, its line for F1 and the mark on F1, the
    // three places a deletion has to undo.
    ASSERT_EQ(InsertRow("dok", {{"ID", QString("R1")}, {"Typ", QString("ROZLFS")}, {"NrR", QString("ROZ/1")},
                                {"Dwy", DateToStoredText(today)}, {"Wart", 50.0}, {"Anul", QString("N")},
                                {"Wers", 0}}),
              1);
    ASSERT_EQ(InsertRow("ewid", {{"IDe", QString("E1")}, {"IDzzs", QString("R1")}, {"Ro", QString("ROZLFS")},
                                 {"Str4", QString("F1")}, {"Ce", 50.0}, {"Anul", QString("N")}, {"Wers", 1}}),
              1);
    ASSERT_EQ(ExecSql("UPDATE " + Tab("faktury") + " SET KwZat = 50 WHERE ID = 'F1'"), 1);
    test::ExpectAtomicAtEveryStatement(
        [&] {
            const TAgentSettlementResult r = DeleteAgentSettlement("R1");
            return test::SaveOutcome{r.ok, r.error};
        },
        kTables);
    EXPECT_DOUBLE_EQ(Value("faktury", "KwZat", "F1").toDouble(), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM " + Tab("dok") + " WHERE ID = 'R1'"), 0);
    // The document had Wers 0 and is gone, while its line had Wers 1 and stays as cancelled.
    EXPECT_EQ(S(QueryValue("SELECT Anul FROM " + Tab("ewid") + " WHERE IDe = 'E1'").toString()), "T");
}

// The second list: its sums in the home currency count a receipt and not the invoice made from it,
// nor pro-formas and advance invoices; its delete asks no more than whether to delete.
TEST_P(SalesRegisterOpsTest, SecondListSumsInTheHomeCurrencyAndDeletes) {
    // Three of the six documents count: F1 with 123, F2 with 450 and the receipt P1 with 61.5. F3
    // is left out because RejPAR names its receipt; a RejPRO, as on P1, does not leave a document
    // out.
    Doc("F1", "VAT", "FV/1/2026", 123);
    Doc("F2", "VAT", "FV/2/2026", 100, 0, "Kurs", "4.5");   // 450 at its rate
    Doc("F3", "VAT", "FV/3/2026", 61.5, 0, "RejPAR", "PA/1/2026");  // made from the receipt
    Doc("P1", "PAR", "PA/1/2026", 61.5, 0, "RejPRO", "PRO/7/2026");  // counted
    Doc("P2", "PRO", "PRO/1/2026", 1000);
    Doc("Z1", "VZA", "FZ/1/2026", 500);
    // The part payment leaves 123 - 23 = 100 to pay, and the date puts it past its term; the other
    // documents keep Doc's term in 2099.
    ASSERT_EQ(ExecSql("UPDATE " + Tab("faktury") + " SET Zap = 23, Tpl = '20260101' WHERE ID = 'F1'"), 1);
    Line("L1", "F1", "VAT", "A", 3);
    auto list = std::make_unique<TFfakturyN>();
    list->DTod->setDate(QDate(2026, 1, 1));
    list->DTdo->setDate(QDate(2026, 12, 31));
    list->BuildFilter();
    list->SumSales();
    EXPECT_EQ(S(list->STi->text()), "3");
    EXPECT_EQ(S(list->STb->text()), S(FormatAmount(123 + 450 + 61.5)));
    // Still unpaid: 100 of F1 and the whole of F2 and P1.
    EXPECT_EQ(S(list->STbn->text()), S(FormatAmount(100 + 450 + 61.5)));
    // The overdue sum holds F1 alone, and the count below says 1.
    EXPECT_EQ(S(list->STbp->text()), S(FormatAmount(100)));
    EXPECT_EQ(S(list->STip->text()), "1");

    auto& ui = test::TestUi();
    ui.Reset();
    ASSERT_TRUE(list->LocateDocument("F1"));
    RightS2 = "N";
    list->APoperacjeAnchorClick("NOWA");
    RightS2 = "T";
    EXPECT_EQ(S(ui.LastNotice()), "Nie posiadasz odpowienich uprawnień.");
    ui.Reset();
    // F3 has a receipt's number on it, a case where a further question could come up; this list
    // must ask just once.
    ASSERT_TRUE(list->LocateDocument("F3"));
    ui.Answer({mrYes});
    list->APoperacjeAnchorClick("FUSUN");
    EXPECT_EQ(ui.questions.size(), 1) << S(ui.questions.join("|"));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM " + Tab("faktury") + " WHERE ID = 'F3'"), 0);
}

// The register previews its document (Enter, a double click and "Podgląd wydruku") through the
// printout of its kind; the second list's "Wpłata" is the quick payment: the dialog proposes the
// rest, the document's paid amount and date change, and no payment document is written.
TEST_P(SalesRegisterOpsTest, RegisterPreviewsAndTheSecondListPaysQuickly) {
    // The payment tables are not part of the fixture; they are created so that the test can show
    // they stay empty.
    test::CreateFirmTestTables({"platn", "platny"});
    ASSERT_FALSE(HasFatalFailure());
    Doc("F1", "VAT", "FV/1/2026", 1000);
    Line("L1", "F1", "VAT", "A", 2);
    // 400 of the 1000 is paid already, so the payment dialog has a rest to propose; the name and
    // address appear in its text box.
    ASSERT_EQ(ExecSql("UPDATE " + Tab("faktury") + " SET Zap = 400, Nazw2 = 'Sp. z o.o.', "
                      "KodP = '00-950', Mias = 'Warszawa', Ulic = 'Polna 1' WHERE ID = 'F1'"),
              1);
    ASSERT_EQ(ExecSql("UPDATE " + Tab("spec") + " SET Nazw = 'Śruba M6', CN = 10, CB = 12.3, "
                      "Vat = 23, stVAT = 2, NVat = '23%' WHERE ID = 'L1'"),
              1);
    auto& ui = test::TestUi();
    ui.Reset();
    // Emptied first, so that the printouts used below are those that InstallSalesPrints puts in.
    PrintBuilders().salesDocument.clear();
    InstallSalesPrints();
    TFPreview& preview = EnsureFPreview();
    preview.Firm = test::SampleFirm();
    preview.FirmLoaded = true;
    QStringList previews;
    // Stands in for the preview window: it collects the text of the prepared pages and returns at
    // once. Spaces are simplified because a page is made of many separate text items.
    ui.modalHandlers["TFPreview"] = [&](QDialog*) {
        const report::TPreparedReport& pages = EnsureFPreview().Prepared();
        QString text;
        for (const auto& page : pages.pages)
            for (const auto& item : page.items) text += item.Text() + " ";
        previews << text.simplified();
        return 0;
    };
    auto list = std::make_unique<TFfaktury>();
    list->DTod->setDate(QDate(2026, 1, 1));
    list->DTdo->setDate(QDate(2026, 12, 31));
    list->BuildFilter();
    ASSERT_TRUE(list->LocateDocument("F1"));
    // The four ways to the preview follow: the method itself, the menu's action, Enter in the
    // table and a double click. Each must add one entry to previews.
    list->PreviewDocument();
    // The action is taken by its place in the menu, so its caption is checked before it is
    // triggered.
    ASSERT_EQ(S(list->pmDruk->actions().at(1)->text()), "Podgląd wydruku");
    list->pmDruk->actions().at(1)->trigger();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // sendEvent delivers the key at once, so the preview has run before the next line.
    QApplication::sendEvent(list->DBG, &enter);
    emit list->DBG->doubleClicked(list->DBG->model()->index(list->CurrentRow(), 0));
    EXPECT_TRUE(ui.notices.isEmpty()) << S(ui.notices.join("|"));
    ASSERT_EQ(previews.size(), 4);
    for (const QString& text : previews) {
        EXPECT_TRUE(text.contains("FV/1/2026")) << S(text);
        EXPECT_TRUE(text.contains("Śruba M6")) << S(text);
    }

    RegisterPaymentScreens();
    auto second = std::make_unique<TFfakturyN>();
    second->DTod->setDate(QDate(2026, 1, 1));
    second->DTdo->setDate(QDate(2026, 12, 31));
    second->BuildFilter();
    ASSERT_TRUE(second->LocateDocument("F1"));
    QStringList seen;
    // Sets the handler for the dialog and then starts the payment. The handler notes the fields as
    // proposed, types the amount and notes the rest again; seen therefore grows by two for each
    // dialog opened.
    auto pay = [&](const QString& typed) {
        ui.modalHandlers["TFakZap"] = [&, typed](QDialog* d) {
            // The handler is registered under this dialog's class name, which is what makes the
            // cast hold.
            auto* z = static_cast<TFakZap*>(d);
            seen << z->Lwa->text() + "|" + z->Lwp->text() + "|" + z->Ekw->text() + "|" +
                        z->Lzo->text() + "|" + z->M1->toPlainText().replace('\n', '/');
            z->Ekw->setText(typed);
            seen << z->Lzo->text();
            return int(QDialog::Accepted);
        };
        second->APoperacjeAnchorClick("FZAPLATA");
    };
    pay("100,00");
    // No entries would mean the dialog never opened; the notices and the dialogs shown then tell
    // why.
    ASSERT_EQ(seen.size(), 2) << S(ui.notices.join("|")) << " shown: " << S(ui.modalsShown.join("|"));
    // Value 1000, paid 400, proposed payment 600 and a rest of 0, then the client's name and
    // address with line breaks turned into slashes.
    EXPECT_EQ(S(seen[0]), S(QString("1") + ThousandsSeparator + "000,00|400,00|600,00|0,00|Alfa/Sp. z o.o./00-950 Warszawa/Polna 1"));
    // With 100 typed, 600 - 100 = 500 is left, and the dialog shows it before it is accepted.
    EXPECT_EQ(S(seen[1]), "500,00");
    EXPECT_DOUBLE_EQ(Value("faktury", "Zap", "F1").toDouble(), 500);
    EXPECT_EQ(S(Value("faktury", "Dpl", "F1")), S(QDate::currentDate().toString("yyyyMMdd")));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM " + Tab("platn")), 0) << "no payment document";
    EXPECT_EQ(Count("SELECT COUNT(*) FROM " + Tab("platny")), 0);
    EXPECT_EQ(S(second->CurrentId()), "F1");
    // The list's own data must show the new amount without being built again by the test.
    EXPECT_DOUBLE_EQ(second->Model->Value(second->CurrentRow(), "Zap").toDouble(), 500);
    // Paying back everything brings the paid amount to 0 and clears the date.
    ui.modalHandlers["TFakZap"] = [](QDialog* d) {
        // The button closes the dialog with its own result, which is handed back as the answer of
        // the modal call.
        static_cast<TFakZap*>(d)->BcofClick();
        return d->result();
    };
    second->APoperacjeAnchorClick("FZAPLATA");
    EXPECT_DOUBLE_EQ(Value("faktury", "Zap", "F1").toDouble(), 0);
    EXPECT_EQ(S(Value("faktury", "Dpl", "F1")), "");
    // Without the right to record payments nothing opens.
    RightS3 = "N";
    // The count of dialogs shown must not grow; a notice alone would not prove that nothing
    // opened.
    const int shown = int(ui.modalsShown.size());
    second->APoperacjeAnchorClick("FZAPLATA");
    RightS3 = "T";
    EXPECT_EQ(int(ui.modalsShown.size()), shown);
}

// Every list of the register counts a currency document in PLN at its rate for the units the rate
// is quoted for (100 for HUF and JPY): the list's sums, the register printout, the export's
// profitability, the agents' worksheet and a stored agents' settlement.
TEST_P(SalesRegisterOpsTest, CurrencyDocumentsCountInPlnForTheUnitsOfTheirRateInEveryList) {
    // Puts the global back when the test ends, also when an ASSERT leaves it early; the old value
    // is taken when the object is created.
    struct Restore {
        int decimals = PurchasePriceDecimals;
        ~Restore() { PurchasePriceDecimals = decimals; }
    } restore;
    PurchasePriceDecimals = 4;  // the agents' sheet reads the rates to these places
    struct Case {
        const char* id;
        const char* nr;
        const char* wal;
        double wart, kurs;
        int przel;
        double net, vat, gross;  // in PLN, each converted and rounded to the grosz
    };
    // 23 % in the currency: net = gross / 1.23 to the grosz, the VAT the rest.
    const Case cases[] = {
        {"F1", "FV/1/2026", "PLN", 123, 1, 1, 100, 23, 123},
        // 81.30 + 18.70 EUR at 4.5000
        {"F2", "FV/2/2026", "EUR", 100, 4.5, 1, 365.85, 84.15, 450},
        // 8 130.08 + 1 869.92 HUF at 1.0366 for 100
        {"F3", "FV/3/2026", "HUF", 10000, 1.0366, 100, 84.28, 19.38, 103.66},
        // 40 650.41 + 9 349.59 JPY at 2.7123 for 100
        {"F4", "FV/4/2026", "JPY", 50000, 2.7123, 100, 1102.56, 253.59, 1356.15},
    };
    // The totals are sums of amounts already rounded per document: net 1652.69, VAT 380.12 and
    // gross 2032.81. Converting a total of unrounded values could differ by a grosz.
    double net = 0, vat = 0, gross = 0;
    for (const Case& c : cases) {
        // Doc splits the amount in its own currency, and the lists convert the parts: 10 000 HUF
        // has a net of 8130.08, and 8130.08 × 1.0366 / 100 = 84.28.
        Doc(c.id, "VAT", c.nr, c.wart);
        ASSERT_EQ(UpdateRowById("faktury", {{"Wal", QString(c.wal)}, {"Kurs", c.kurs},
                                            {"przel", c.przel}}, c.id),
                  1);
        net += c.net;
        vat += c.vat;
        gross += c.gross;
    }
    // A cost of 10 PLN against the forints' 84.28 PLN net: a markup of 743 %.
    ASSERT_EQ(UpdateRowById("faktury", {{"Koszt", 10.0}}, "F3"), 1);

    auto list = std::make_unique<TFfakturyN>();
    list->DTod->setDate(QDate(2026, 1, 1));
    list->DTdo->setDate(QDate(2026, 12, 31));
    list->BuildFilter();
    list->SumSales();
    EXPECT_EQ(S(list->STn->text()), S(FormatAmount(net)));
    EXPECT_EQ(S(list->STb->text()), S(FormatAmount(gross)));
    // Nothing is paid yet, so the unpaid sum equals the gross. This check has to stay before the
    // update that pays the documents.
    EXPECT_EQ(S(list->STbn->text()), S(FormatAmount(gross)));

    TSalesRegisterPrint in;
    in.sql = "SELECT * FROM " + Tab("faktury") + " WHERE Anul <> ? ORDER BY Rej, Nr";
    in.params = {QString("T")};
    in.period = "2026";
    TSalesRegisterPrintout p;
    ASSERT_TRUE(ComputeSalesRegisterPrintout(in, p)) << S(LastExecError);
    // The places in sums are those of the printout's columns: 0 the gross, 4 the net at 23 % and 5
    // its VAT.
    EXPECT_NEAR(p.sums[0], gross, 1e-9);
    EXPECT_NEAR(p.sums[4], net, 1e-9);
    EXPECT_NEAR(p.sums[5], vat, 1e-9);
    ASSERT_EQ(p.lines.size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(p.lines[i].contains(FormatAmount(cases[i].gross))) << S(p.lines[i]);

    TSalesFilter f;
    f.from = "20260101";
    f.to = "20261231";
    TExportTable exported;
    ASSERT_TRUE(SalesListExportTable(f, true, exported)) << S(LastExecError);
    // Guards the check in the loop: without the forint row the loop would pass having compared
    // nothing.
    bool found = false;
    for (const QStringList& r : exported.rows)
        if (r.value(2) == " FV/3/2026") {
            found = true;
            // (84.28 - 10) / 10 = 7.428, shown as whole percent. Dividing the forints without the
            // 100 units would give a far larger figure.
            EXPECT_EQ(S(r.value(21)), "743%");
        }
    EXPECT_TRUE(found);

    // The worksheet lists paid invoices.
    ASSERT_TRUE(ExecSql("UPDATE " + Tab("faktury") + " SET Zap = Wart"));
    auto sheet = std::make_unique<TFfaktRozAdd>();
    sheet->DTod->setDate(QDate(2026, 1, 1));
    sheet->DTdo->setDate(QDate(2026, 12, 31));
    sheet->ReadInvoices();
    // Four invoices and the totals row, which is row 4.
    ASSERT_EQ(sheet->SG->rowCount(), 5);
    // The rows are matched by their number, so the sheet's order does not matter; the totals row
    // is left out of the loop.
    for (int r = 0; r < 4; ++r)
        for (const Case& c : cases)
            if (sheet->SG->item(r, 2)->text() == c.nr) {
                EXPECT_EQ(S(sheet->SG->item(r, 5)->text()), S(FormatAmount(c.net))) << c.nr;
                EXPECT_EQ(S(sheet->SG->item(r, 6)->text()), S(FormatAmount(c.gross))) << c.nr;
            }
    EXPECT_EQ(S(sheet->SG->item(4, 5)->text()), S(FormatAmount(net)));
    EXPECT_EQ(S(sheet->SG->item(4, 6)->text()), S(FormatAmount(gross)));

    // The stored settlement keeps each invoice's gross in PLN and their sum.
    TAgentSettlement s;
    s.id = "R9";
    s.date = QDate(2026, 3, 31);
    s.agent = "AG";
    // The amount is the sum of the two shares, 5 + 15.
    s.amount = 20;
    s.invoices = {{"F3", 5}, {"F4", 15}};
    const TAgentSettlementSave saved = SaveAgentSettlement(s);
    ASSERT_TRUE(saved.ok) << S(saved.error);
    // The text is stored with a decimal point and without separators, unlike the amounts shown on
    // screen.
    EXPECT_EQ(S(QueryValue("SELECT Str2 FROM " + Tab("ewid") + " WHERE Str4 = 'F3'").toString()),
              "103.66");
    EXPECT_EQ(S(QueryValue("SELECT Str2 FROM " + Tab("ewid") + " WHERE Str4 = 'F4'").toString()),
              "1356.15");
    // 103.66 + 1356.15 = 1459.81, the same rounded amounts that the settlement's lines keep.
    EXPECT_NEAR(Value("dok", "Koszt", "R9").toDouble(), 103.66 + 1356.15, 1e-9);
}

TEST_P(SalesRegisterOpsTest, TheMarginListShowsAForintInvoiceInPlnForTheUnitsOfItsRate) {
    struct Restore {
        int decimals = PurchasePriceDecimals;
        ~Restore() { PurchasePriceDecimals = decimals; }
    } restore;
    PurchasePriceDecimals = 4;  // the list reads the rates to these places
    // 10 000 HUF at 1.0366 for 100 forints: 103.66 PLN, 53.66 over its 50.00 of costs.
    Doc("M1", "RMA", "FM/1/2026", 10000, 0, "KoszVM", "50");
    ASSERT_EQ(UpdateRowById("faktury", {{"Wal", QString("HUF")}, {"Kurs", 1.0366}, {"przel", 100}},
                            "M1"),
              1);
    auto list = std::make_unique<TFfakturyMar>();
    list->DTod->setDate(QDate(2026, 1, 1));
    list->DTDo->setDate(QDate(2026, 12, 31));
    list->BuildFilter();
    ASSERT_TRUE(list->LocateDocument("M1"));
    const int row = list->CurrentRow();
    ASSERT_GE(row, 0);
    // The column is looked up by its field, so the check does not depend on the order of the
    // list's columns.
    EXPECT_EQ(S(list->Model->data(list->Model->index(row, list->Model->ColumnOfField("Wart")))
                    .toString()),
              "103,66");
    // The N3 column shows the gross less the costs here, 103.66 - 50.00, and not the value stored
    // in the row.
    EXPECT_EQ(S(list->Model->data(list->Model->index(row, list->Model->ColumnOfField("N3")))
                    .toString()),
              "53,66");
}

INSTANTIATE_TEST_SUITE_P(Engines, SalesRegisterOpsTest, test::AllEngines(), test::EngineNamer());

// ---- stations in processes of their own, at the same moment -------------------------------------

// Run as a child process: one workstation deleting the document ID from the register at the
// agreed moment. Exit code 0 deleted, 3 refused.
TEST(SalesRegisterStations, DISABLED_DeletingStation) {
    test::StationSession station;
    if (HasFatalFailure()) return;
    // A new process has not run the fixture's SetUp, so the globals that decide about stock are
    // set here, before the wait, to keep the start itself short.
    WarehouseEnabled = "T";
    MultiWarehouse = "N";
    station.WaitForStart();
    const TSalesOpResult r = DeleteSalesDocument(station.Value("ID"), true);
    // The parent reads the exit code and the text; a refusal hands on the error, which the parent
    // checks.
    test::ReportStation(r.ok, r.ok ? QString("deleted") : r.error);
}

// A suite of its own over the same fixture, so it can run on a different set of engines; the base
// suite's tests are not repeated for it.
class SalesRegisterStationsTest : public SalesRegisterOpsTest {};

// Four stations delete one correction, and then its invoice, at the same moment: the goods move
// once each time, and only one station is told it deleted the document.
TEST_P(SalesRegisterStationsTest, StationsDeletingOneDocumentAtOnceMoveItsStockOnce) {
    Doc("F1", "VAT", "FV/1/2026", 123);
    Line("L1", "F1", "VAT", "A", 3);
    Line("L2", "F1", "VAT", "B", 2);
    QList<TSalesLine> lines;
    ASSERT_TRUE(LoadSalesLines("F1", "VAT", lines) && !lines.isEmpty());
    // Prepared as in the test of one deleted correction: a return of the 3 A, so the stock stands
    // at 13 before the stations start.
    TSalesLine corrected = lines[0];
    corrected.CN = 10;
    corrected.CB = 12.3;
    Doc("K1", "KOR", "KOR/1/2026", -36.9);
    TSalesHeader k;
    k.ID = "K1";
    k.NrR = "KOR/1/2026";
    k.Alias = "ALFA";
    k.Dwy = "20260310";
    ASSERT_TRUE(AddSalesCorrectionPair(k, PairInputFromLine(corrected, "N", "zw"), "N").ok)
        << S(LastExecError);
    ASSERT_EQ(ExecSql("UPDATE " + Tab("spec") + " SET Akt = 'T' WHERE IDf = 'K1'"), 1);
    ASSERT_NEAR(Stock("A"), 13, 1e-9);

    // Starts four processes with the same ID and counts those that report a deletion. On the
    // server each loser must also say that the document was not found, which shows that it waited
    // and did not fail for another reason.
    auto deleteAtOnce = [&](const QString& id) {
        SCOPED_TRACE(S(id));
        const QList<test::StationOutcome> outcomes =
            test::RunStations(db_->Settings(), "SalesRegisterStations.DISABLED_DeletingStation",
                              QList<QMap<QString, QString>>(4, {{"ID", id}}));
        int deleted = 0;
        for (const test::StationOutcome& o : outcomes) {
            // On a server the later stations wait for the first and find the document gone; an
            // SQLite file may refuse them the write itself while the first holds it.
            if (o.exitCode == 0)
                ++deleted;
            else if (GetParam() == test::Engine::MySql) {
                EXPECT_TRUE(o.output.contains("Nie znaleziono dokumentu")) << o.output.right(2000).constData();
            }
        }
        // Exactly one: none would mean that the stations blocked each other, and two that the
        // goods moved twice.
        EXPECT_EQ(deleted, 1);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM " + Tab("faktury") + " WHERE ID = ?", {id}), 0);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM " + Tab("spec") + " WHERE IDf = ?", {id}), 0);
    };
    // The correction goes first and takes its 3 pieces off again, 13 to 10; the invoice then gives
    // back its own 3 A and 2 B. A second deletion slipping through would show as 7 or 16 of A.
    deleteAtOnce("K1");
    EXPECT_NEAR(Stock("A"), 10, 1e-9);
    deleteAtOnce("F1");
    EXPECT_NEAR(Stock("A"), 13, 1e-9);
    EXPECT_NEAR(Stock("B"), 22, 1e-9);
}

// Processes of their own share a server database and an SQLite file (an embedded Firebird file
// belongs to one process).
INSTANTIATE_TEST_SUITE_P(Shared, SalesRegisterStationsTest,
                         ::testing::Values(test::Engine::SQLite, test::Engine::MySql),
                         test::EngineNamer());

}  // namespace
}  // namespace trovela

#include "SalesRegisterOpsTest.moc"
