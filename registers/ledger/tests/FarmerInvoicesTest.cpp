// The farmer VAT RR invoice list on every engine: the live VRR documents by sort and client with
// the current invoice's lines, and the deletion: refused to a restricted user, otherwise in one
// transaction with the invoice's lines and their stock, kept cancelled once exchanged.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/tests/KontrolTest.h"
#include "core/tests/SaveFaults.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "registers/ledger/FarmerInvoices.h"
#include "registers/ledger/TFfakturyRR.h"

namespace trovela {
namespace {

using test::S;
using test::TestUi;

class FarmerInvoicesTest : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"defs", "dok", "spec", "towary", "klienci"});
        if (HasFatalFailure()) return;
        test::ResetKontrolSession();
        kontrol_ = std::make_unique<TFkontrol>();
        Fkontrol = kontrol_.get();
        TestUi().Reset();
        RestrictedUser = false;
        WarehouseEnabled = "T";
        ASSERT_EQ(InsertRow("towary", {{"ID", QString("T.1")}, {"Kod", QString("ZBOZE")}, {"MAG", QString("1")},
                                       {"TU", QString("T")}, {"STAN", 10.0}, {"PZ", 10.0}, {"BO", 0.0},
                                       {"RO", 0.0}, {"Anul", QString("N")}, {"Wers", 0}}),
                  1)
            << S(LastExecError);
        ASSERT_EQ(InsertRow("klienci", {{"ID", QString("K.1")}, {"Alias", QString("ROLNIK")}, {"mail", QString("r@x.pl")},
                                        {"T1", QString("600")}, {"Fp", QString("gotówka")}, {"Dni", 7},
                                        {"Anul", QString("N")}, {"Wers", 0}}),
                  1);
    }
    void TearDown() override {
        Fkontrol = nullptr;
        kontrol_.reset();
        Settings().Clear();
        RestrictedUser = false;
        EngineTest::TearDown();
    }
    void Invoice(const QString& id, const QString& dwy, int nr, const QString& alias, int wers = 0,
                 const QString& anul = "N") {
        ASSERT_EQ(InsertRow("dok", {{"ID", id}, {"Typ", QString("VRR")}, {"DWy", dwy}, {"Rej", QString("RR")},
                                    {"Rok", dwy.left(4)}, {"Mc", dwy.mid(4, 2)}, {"Nr", nr},
                                    {"NrR", "RR/" + QString::number(nr)}, {"Alias", alias}, {"IDk", QString("K.1")},
                                    {"Wart", 100.0 * nr}, {"Anul", anul}, {"Wers", wers}}),
                  1)
            << S(LastExecError);
    }
    void Line(const QString& id, const QString& idf, double il, int wers = 0) {
        ASSERT_EQ(InsertRow("spec", {{"ID", id}, {"IDf", idf}, {"Typ", QString("VRR")}, {"TU", QString("T")},
                                     {"Kod", QString("ZBOZE")}, {"Mag", QString("1")}, {"il", il}, {"CN", 2.0},
                                     {"KA", QString("1")}, {"Anul", QString("N")}, {"Wers", wers}}),
                  1)
            << S(LastExecError);
    }
    double Stock() { return QueryValue("SELECT STAN FROM " + Tab("towary") + " WHERE ID = 'T.1'").toDouble(); }
    std::unique_ptr<TFkontrol> kontrol_;
};

TEST_P(FarmerInvoicesTest, TheListShowsLiveInvoicesByItsSortAndClientWithTheirLines) {
    Invoice("R1", "20240301", 1, "ROLNIK");
    Invoice("R2", "20240305", 2, "KOWAL");
    Invoice("R3", "20240310", 3, "ROLNIK", 0, "T");
    Line("S1", "R1", 4);
    TFfakturyRR w;
    w.show();
    ASSERT_EQ(w.Model->rowCount(), 2);
    EXPECT_EQ(S(w.Model->Id(0)), "R2");
    EXPECT_EQ(S(w.windowTitle()), "Faktury VAT RR [2]");
    // The client title sorts by client.
    emit w.DBG->horizontalHeader()->sectionClicked(2);
    EXPECT_EQ(w.CBidx->currentIndex(), 2);
    EXPECT_EQ(S(w.Model->Id(0)), "R2");  // KOWAL before ROLNIK
    w.EAlias->setText("ROLNIK");
    w.Refresh();
    ASSERT_EQ(w.Model->rowCount(), 1);
    w.SelectRow(0);
    w.LoadLines();
    EXPECT_EQ(w.Lines->rowCount(), 1);
    w.ShowClientNote();
    EXPECT_TRUE(w.LBnot->text().contains("mailto:r@x.pl"));
    EXPECT_TRUE(w.LBnot->text().contains("Płatność <b>gotówka(7)</b>"));
}

TEST_P(FarmerInvoicesTest, TheSearchRespectsCaseAndAnInvoiceMadeFromADocumentCarriesItsMark) {
    Invoice("R1", "20240301", 1, "ROLNIK");
    Invoice("R2", "20240305", 2, "Rolnik");
    Invoice("R3", "20240310", 3, "rolnik");
    ASSERT_EQ(ExecSql("UPDATE " + Tab("dok") + " SET RejPRO = 'P.1' WHERE ID = 'R2'"), 1);
    TFfakturyRR w;
    w.show();
    w.CBidx->setCurrentIndex(2);  // by client; the engines order the three names differently
    w.Refresh();
    struct Case {
        const char* typed;
        const char* id;
    };
    // A text no alias begins with as typed leaves the current row where it was.
    for (const Case& c : {Case{"Rol", "R2"}, Case{"rol", "R3"}, Case{"ROL", "R1"}, Case{"rOL", "R1"}}) {
        w.Esz->setText(c.typed);
        w.ApplySearch();
        EXPECT_EQ(S(w.CurrentId()), c.id) << c.typed;
    }
    // The mark is a picture in the first column, not a colour of the row.
    w.Esz->clear();
    w.ApplySearch();
    for (int r = 0; r < w.Model->rowCount(); ++r) {
        const QModelIndex at = w.Model->index(r, 0);
        const bool made = w.Model->Id(r) == "R2";
        EXPECT_EQ(HasDocumentMark(at), made) << r;
        EXPECT_FALSE(HasDocumentMark(w.Model->index(r, 1)));
        EXPECT_NE(w.DBG->itemDelegateForColumn(0), nullptr);
        EXPECT_FALSE(w.Model->data(w.Model->index(r, 1), Qt::BackgroundRole).isValid());
    }
}

// A list longer than the caption's count and than its first pages: the caption counts up to the
// cap, and the search puts the cursor on the first invoice of the list's order whose sort field
// begins with the text as typed, far down it, as the plain statement read through orders them;
// some invoices lack their client or month, and are counted before a far invoice where the plain
// statement places them.
TEST_P(FarmerInvoicesTest, AFarInvoiceIsFoundInEveryOrderOfALongList) {
    {
        Transaction tx;
        for (int n = 0; n < 1050; ++n) {
            const QString dwy = QString("%1%2%3")
                                    .arg(2023 + n % 2)
                                    .arg(1 + n % 12, 2, 10, QChar('0'))
                                    .arg(1 + n % 28, 2, 10, QChar('0'));
            const QString alias = (n % 3 == 0 ? "Rolnik" : "ROLNIK") + QString::number(n % 41);
            ASSERT_EQ(InsertRow("dok", {{"ID", QString("R%1").arg(n, 4, 10, QChar('0'))},
                                        {"Typ", QString("VRR")}, {"DWy", dwy},
                                        {"Rej", n % 4 == 0 ? QString("RZ") : QString("RR")},
                                        {"Rok", dwy.left(4)},
                                        {"Mc", n % 89 == 3 ? QVariant() : QVariant(dwy.mid(4, 2))},
                                        {"Nr", n / 4 + 1},
                                        {"NrR", QString("%1/%2/%3").arg(n % 4 == 0 ? "RZ" : "RR").arg(n / 4 + 1).arg(dwy.left(4))},
                                        {"Alias", n % 97 == 5 ? QVariant() : QVariant(alias)},
                                        {"IDk", QString("K.1")}, {"Wart", 1.0 * n},
                                        {"Anul", QString("N")}, {"Wers", 0}}),
                      1)
                << S(LastExecError);
        }
        ASSERT_TRUE(tx.Commit());
    }
    // The lines of an invoice by either link.
    Line("S1", "R0007", 4);
    ASSERT_EQ(InsertRow("spec", {{"ID", QString("S2")}, {"IDwz", QString("R0007")}, {"Typ", QString("VRR")},
                                 {"Kod", QString("ZBOZE")}, {"il", 1.0}, {"Anul", QString("N")}, {"Wers", 0}}),
              1);
    TFfakturyRR w;
    w.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(S(w.windowTitle()), "Faktury VAT RR [ponad 1000]");
    // In the register order a register's letters match near the list's start ("R", "RR/2") or
    // only past the first thousand rows ("RZ/2", after every RR invoice).
    struct Case {
        int sort;
        const char* typed;
        bool near = false;
    };
    for (const Case& c : {Case{0, "202306"}, Case{0, "2023011"}, Case{1, "RR/1/2023"}, Case{1, "RZ/26"},
                          Case{1, "R", true}, Case{1, "RR/2", true}, Case{1, "RZ"}, Case{1, "RZ/2"},
                          Case{1, "r"}, Case{2, "Rolnik3"}, Case{2, "ROLNIK40"}, Case{2, "rolnik"}}) {
        w.Esz->clear();
        w.CBidx->setCurrentIndex(c.sort);
        w.Refresh();
        // The plain statement read through: the first row whose field begins with the text.
        const TFarmerInvoiceQuery q = FarmerInvoiceListQuery(c.sort, {});
        TDataSet ds;
        ASSERT_TRUE(OpenQuery(ds, q.sql, q.params)) << S(LastExecError);
        int expected = -1;
        QString id;
        for (int r = 0; !ds.Eof(); ds.Next(), ++r)
            if (expected < 0 && ds.Str(FarmerInvoiceSortField(c.sort)).startsWith(c.typed, Qt::CaseSensitive)) {
                expected = r;
                id = ds.Str("ID");
            }
        ds.Close();
        w.SelectRow(0);
        w.Esz->setText(c.typed);
        if (expected < 0) {
            EXPECT_EQ(w.CurrentRow(), 0) << c.typed;
            continue;
        }
        if (!c.near) {
            EXPECT_GT(expected, 200) << c.typed;  // beyond the first page
        }
        EXPECT_EQ(w.CurrentRow(), expected) << c.typed;
        EXPECT_EQ(S(w.CurrentId()), S(id)) << c.typed;
        if (id == "R0007") {
            w.LoadLines();
            EXPECT_EQ(w.Lines->rowCount(), 2);
        }
    }
    w.CBidx->setCurrentIndex(0);
    w.Esz->clear();
    w.Refresh();
    ASSERT_GE(w.Model->RowOfId("R0007"), 0);
    w.SelectRow(w.Model->RowOfId("R0007"));
    EXPECT_EQ(w.Lines->rowCount(), 2);
}

TEST_P(FarmerInvoicesTest, DeletingTakesTheLinesAndTheirStockInOneTransaction) {
    Invoice("R1", "20240301", 1, "ROLNIK");
    Line("S1", "R1", 4);
    Line("S2", "R1", 1, 2);  // exchanged already
    RestrictedUser = true;
    QString error;
    EXPECT_FALSE(DeleteFarmerInvoice("R1", &error));
    EXPECT_EQ(S(error), "Nie masz uprawnień");
    RestrictedUser = false;
    test::ExpectAtomicAtEveryStatement(
        [&] {
            QString e;
            const bool ok = DeleteFarmerInvoice("R1", &e);
            return test::SaveOutcome{ok, e};
        },
        {"dok", "spec", "towary"});
    EXPECT_DOUBLE_EQ(Stock(), 5);
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("dok")).toInt(), 0);
    EXPECT_EQ(S(QueryValue("SELECT Anul FROM " + Tab("spec") + " WHERE ID = 'S2'").toString()), "T");
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("spec")).toInt(), 1);
    // Exchanged: kept cancelled and out of the list.
    Invoice("R9", "20240301", 9, "ROLNIK", 4);
    TFfakturyRR w;
    w.show();
    ASSERT_EQ(w.Model->rowCount(), 1);
    w.SelectRow(0);
    TestUi().Answer({mrYes});
    w.DeleteInvoice();
    EXPECT_EQ(S(TestUi().questions.last()), "Usunąć fakturę RR/9 ?");
    EXPECT_EQ(S(QueryValue("SELECT Anul FROM " + Tab("dok") + " WHERE ID = 'R9'").toString()), "T");
    EXPECT_EQ(w.Model->rowCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, FarmerInvoicesTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
