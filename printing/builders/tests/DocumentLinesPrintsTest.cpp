// The printouts of documents whose lines are their own and those of other documents naming them
// (as their issue or their receipt): each prints both, read down their indexes also where the
// engine's statistics take the naming link for one every line shares (a firm whose lines name no
// such document).
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>
#include <vector>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/tests/KontrolTest.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "printing/builders/InvoiceWzPrints.h"
#include "printing/builders/PurchasePrints.h"
#include "printing/builders/SalesKindPrints.h"
#include "printing/builders/WarehousePrints.h"
#include "printing/builders/tests/PlanKit.h"
#include "printing/builders/tests/PrintoutFixture.h"
#include "printing/preview/TFPreview.h"
#include "printing/preview/tests/PreviewTestKit.h"
#include "sales/recurring/tests/ReadInterruption.h"

namespace trovela {
namespace {

using test::S;
using test::TestUi;

// A printout of a document with its own lines (unless ownTyp is nullptr) and lines naming it.
struct Printout {
    const char* name;
    const char* table;
    const char* typ;
    const char* ownTyp;  // nullptr: the printout prints only the lines naming it
    const char* naming;  // the column of the lines naming it
    const char* namedTyp;
    std::function<void(const QString&)> print;
};

const std::vector<Printout>& Printouts() {
    static const auto prepared = [](bool (*prepare)(TFPreview&, const QString&)) {
        return [prepare](const QString& id) { prepare(EnsureFPreview(), id); };
    };
    static const std::vector<Printout> printouts = {
        {"the invoice's warehouse sheet", "faktury", "VAT", "VAT", "IDwz", "WZ",
         [](const QString& id) { PrintInvoiceWarehouseSpecification(id, 0, 1); }},
        {"the reservation's warehouse sheet", "dok", "BUF", "BUF", "IDwz", "WZ",
         [](const QString& id) { PrintWarehouseSpecification(id, 0, 1); }},
        {"the goods issue", "dok", "WZ", nullptr, "IDwz", "WZ",
         [](const QString& id) { PrintGoodsIssue(id, 0, 1, 0, 1); }},
        {"the goods receipt", "dok", "PZ", "PZ", "IDwz", "PZ",
         [](const QString& id) { BuildGoodsReceipt(id, "PZ", 0); }},
        {"the bill", "faktury", "RACH", "RACH", "IDwz", "WZ", prepared(&PrepareBillPrint)},
        {"the receipt", "faktury", "PAR", "PAR", "IDpar", "PAR", prepared(&PrepareReceiptPrint)},
    };
    return printouts;
}

class DocumentLinesPrints : public test::PrintoutTest {
  protected:
    void SetUp() override {
        SetUpPrintouts({"defs", "dok", "faktury", "spec", "uzyt"});
        if (IsSkipped() || HasFatalFailure()) return;
        InstallInvoiceWzPrints();
        InstallWarehousePrints();
        InstallPurchasePrints();
        InstallSalesKindPrints();
    }
    void Line(const QString& id, const QString& idf, const QString& naming, const QString& namingColumn,
              const QString& typ, const QString& kod, const QString& anul = "N") {
        ASSERT_EQ(InsertRow("spec", {{"ID", id}, {"IDf", idf}, {"IDwz", namingColumn == "IDwz" ? naming : QString()},
                                     {"IDpar", namingColumn == "IDpar" ? naming : QString()}, {"Typ", typ}, {"Kod", kod},
                                     {"Nazw", "Towar " + kod}, {"il", 2.0}, {"Cz", 1.0}, {"CN", 3.0},
                                     {"CB", 3.69}, {"JM", QString("szt")}, {"NVat", QString("23%")},
                                     {"Mag", QString("1")}, {"TU", QString("T")}, {"Akt", QString("T")},
                                     {"Anul", anul}, {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }
    // The printout's document `id`: its own line, a line naming it and a cancelled one naming it.
    void Document(const Printout& c, const QString& id) {
        ASSERT_EQ(InsertRow(c.table, {{"ID", id}, {"Typ", QString(c.typ)}, {"NrR", "NR/" + id},
                                      {"DWy", QString("20240315")}, {"Nazw", QString("Klient")},
                                      {"NB", QString("N")}, {"Akt", QString("T")}, {"Anul", QString("N")},
                                      {"Wers", 0}}),
                  1)
            << S(LastExecError);
        if (c.ownTyp) Line(id + ".1", id, QString(), QString(), c.ownTyp, "WLASNY" + id);
        Line(id + ".2", QString(), id, c.naming, c.namedTyp, "WYDANY" + id);
        Line(id + ".3", QString(), id, c.naming, c.namedTyp, "USUNIETY" + id, "T");
    }
    // The pages the preview holds are those of the document's live lines (each document's codes
    // are its own).
    void ExpectItsLines(const Printout& c, const QString& id) {
        const QString pdf = test::PreviewPdfText(dir_);
        if (c.ownTyp) EXPECT_TRUE(pdf.contains("WLASNY" + id)) << S(pdf);
        EXPECT_TRUE(pdf.contains("WYDANY" + id)) << S(pdf);
        EXPECT_FALSE(pdf.contains("USUNIETY" + id));
        EXPECT_FALSE(pdf.contains("X1"));
    }
};

TEST_P(DocumentLinesPrints, OwnAndNamingLinesAreReadDownTheirIndexes) {
    {
        Transaction tx;
        for (int i = 0; i < 40; ++i)
            Line(QString("X%1").arg(i), QString("INNY%1").arg(i % 4), QString(), QString(), "VAT",
                 QString("X%1").arg(i));
        ASSERT_TRUE(tx.Commit());
    }
    int n = 0;
    for (const Printout& c : Printouts()) {
        SCOPED_TRACE(c.name);
        const QString id = QString("D%1").arg(++n);
        Document(c, id);
        test::StatisticsOfAFirmWithoutLinks("spec", {QString(c.naming) == "IDpar"
                                                         ? QStringList{"IDpar"}
                                                         : QStringList{"IDwz", "IDpz"}});
        if (HasFatalFailure()) return;
        EXPECT_GE(test::ExpectNoWholeReads(Tab("spec"), [&] { c.print(id); }), 1);
        ExpectItsLines(c, id);
    }
}

// The lines read with a failure at every step of their rows: the printout shows the engine's text
// and prepares nothing, or prints every live line, never the lines read before the failure as if
// they were all.
TEST_P(DocumentLinesPrints, ALinesReadFailingPastItsFirstRowsPrintsNothing) {
    if (DM1->Dialect() != SqlDialect::SQLite) GTEST_SKIP() << "the reads are interrupted by SQLite";
    int d = 0;
    for (const Printout& c : Printouts()) {
        SCOPED_TRACE(c.name);
        const QString id = QString("D%1").arg(++d);
        Document(c, id);
        if (HasFatalFailure()) return;
        int n = 1;
        for (bool reachedEnd = false; !reachedEnd && n < 3000; ++n) {
            SCOPED_TRACE("step " + std::to_string(n));
            TestUi().notices.clear();
            bool hit = false;
            {
                test::TReadInterruption interruption(Tab("spec"), n);
                c.print(id);
                hit = interruption.Hit();
            }
            reachedEnd = !hit;
            if (TestUi().notices.isEmpty()) ExpectItsLines(c, id);
        }
        EXPECT_GT(n, 20) << "the lines' read is interrupted past its first rows";
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, DocumentLinesPrints, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
