// Invoicing a transport order through the sales editor's opening and save on every engine: one
// service line of the order's value at its rate, the order marked invoiced in the same
// transaction, and never twice when two stations invoice it at once.
#include <gtest/gtest.h>

#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/Texts.h"
#include "core/tests/KontrolTest.h"
#include "core/tests/SaveFaults.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "database/FirmSetup.h"
#include "sales/editor/SalesDraft.h"
#include "sales/editor/SalesOpening.h"
#include "sales/editor/SalesSave.h"
#include "service/transport/TransportOrder.h"
#include "shell/Tdane.h"

namespace trovela {
namespace {

using test::S;
using test::TestUi;

// Drives one stored order, ZT.1, through the sales editor: Open builds the request and the draft,
// SaveRequest turns the opened document into a save, and Order and Invoices read the outcome back
// from the database. The invoice number a station saw at the start travels twice, in the opening
// tags and in the save request, and the save compares it with the order's NrK. The tests differ
// mainly in which number they pass and in how openings and saves interleave.
class TransportInvoiceTest : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so it has
        // to be tested here before touching the database.
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"defs", "towary", "spec", "faktury", "dok", "uzytak", "klienci", "uzyt",
                                    "opc", "firmy", "ewid", "dokedyc", "zams", "zamsy", "platn", "platny",
                                    "rapkb", "zrob", "dziennik", "kursy"});
        if (HasFatalFailure()) return;
        ASSERT_TRUE(SeedDefaultDictionaries("firma")) << S(LastExecError);
        test::ResetKontrolSession();
        CurrentUserAlias = "jan";
        // Fkontrol and dane are plain global pointers into this fixture, set before LoadSettings
        // and the order's save run.
        kontrol_ = std::make_unique<TFkontrol>();
        Fkontrol = kontrol_.get();
        kontrol_->ComputerName = "KOMP1";
        dane = &session_;
        ASSERT_TRUE(session_.LoadSettings());
        TestUi().Reset();
        // The card's ID is the ClientID that Open passes, and its Alias matches the order's client
        // below.
        ASSERT_EQ(InsertRow("klienci", {{"ID", QString("K.ZL")}, {"Alias", QString("ZLC")},
                                        {"Nazw", QString("Zleceniodawca")}, {"Anul", QString("N")}, {"Wers", 0}}),
                  1);
        // The sender is left empty, so saving the order adds no client card; nr stays 0 and takes
        // the next number.
        TTransportOrder o;
        o.id = "ZT.1";
        o.date = QDate(2024, 3, 14);
        o.value = 1000;
        o.currency = "EUR";
        o.clientOrderNo = "ZS/5";
        o.client.alias = "ZLC";
        o.route = "Kraków(PL)  Berlin(DE)";
        ASSERT_TRUE(SaveTransportOrder(o, true).ok);
    }
    void TearDown() override {
        // The globals are cleared before the object behind Fkontrol is destroyed, so neither is
        // left dangling for the next test.
        dane = nullptr;
        Fkontrol = nullptr;
        kontrol_.reset();
        Settings().Clear();
        EngineTest::TearDown();
    }
    // The sales editor opened on the order as the list opens it, with the invoice number the
    // order had when this station began.
    TOpenedDocument Open(TSalesDraft& draft, const QString& seenNrK) {
        TOpenRequest rq;
        rq.OpenMode = "ZLT";
        rq.DocKind = "VAT";
        rq.ClientID = "K.ZL";
        rq.SourceIDList = "<ID>ZT.1</ID>";
        rq.ChosenPriceBasis = "N";
        rq.FromServiceOrder = "ZT.1";
        // The values fill TTransportInvoiceLine by position: the empty text is pkwiu, "0%" the VAT
        // rate and "1000,00" the order's value in EUR. Inserting a field in that struct would
        // shift them silently.
        rq.ServiceOrderNoSpec = TransportInvoiceTags({TransportInvoiceLine("Kraków(PL)  Berlin(DE)"), "4,3215",
                                                      "20240313", "EUR", "51/A/NBP/2024", "", "0%", "1000,00",
                                                      seenNrK});
        return OpenSalesDocument(rq, draft);
    }
    // openMode is "N" although the document was opened as "ZLT", which goes in shownMode. Pass the
    // same seenNrK as to Open, since it is what the save checks.
    TSalesSaveRequest SaveRequest(const TOpenedDocument& o, const QString& seenNrK) {
        TSalesSaveRequest rq;
        rq.header = o.doc.header;
        rq.lines = o.doc.lines;
        rq.openMode = "N";
        rq.shownMode = "ZLT";
        rq.sourceIdList = "<ID>ZT.1</ID>";
        rq.fromServiceOrder = "ZT.1";
        rq.transportSeenInvoice = seenNrK;
        return rq;
    }
    // Queries afresh on each call, so it shows what is stored after a save or a refusal. The
    // column name is joined into the SQL, so pass literals only.
    QVariant Order(const QString& column) {
        return QueryValue("SELECT " + column + " FROM " + Tab("dok") + " WHERE ID = 'ZT.1'");
    }
    qint64 Invoices() {
        return QueryValue("SELECT COUNT(*) FROM " + Tab("faktury") + " WHERE Akt = 'T'").toLongLong();
    }
    std::unique_ptr<TFkontrol> kontrol_;
    Tdane session_;
};

TEST_P(TransportInvoiceTest, TheInvoiceCarriesTheOrderAndMarksItInTheSameTransaction) {
    TSalesDraft draft;
    const TOpenedDocument o = Open(draft, "");
    ASSERT_TRUE(o.ok) << S(LastExecError);
    ASSERT_EQ(o.doc.lines.size(), 1);
    EXPECT_EQ(S(o.doc.lines[0].Nazw), "Usługa transportowa na trasie Kraków(PL)  Berlin(DE)");
    // The price stays in the order's currency: 1000 EUR, not 4321.50 after applying the rate of
    // 4.3215.
    EXPECT_DOUBLE_EQ(o.doc.lines[0].CN, 1000);
    EXPECT_EQ(S(o.doc.header.Wal), "EUR");
    EXPECT_DOUBLE_EQ(o.doc.header.Kurs, 4.3215);
    // The number comes from the order's clientOrderNo, set in SetUp.
    EXPECT_EQ(S(o.doc.header.Notk), "Zamówienie ZS/5");
    const TSalesSaveRequest rq = SaveRequest(o, "");
    // The same request is saved again on each run, so a failed run that left an invoice or an NrK
    // behind would spoil the later ones; the count of 1 below confirms that only one took effect.
    test::ExpectAtomicAtEveryStatement(
        [&] {
            const TSalesSaveResult r = SaveSalesDocument(rq);
            return test::SaveOutcome{r.ok, r.error};
        },
        {"faktury", "spec", "dok", "platn", "platny", "klienci", "defs"});
    draft.Finish();
    EXPECT_EQ(Invoices(), 1);
    EXPECT_FALSE(Order("NrK").toString().isEmpty());
    EXPECT_EQ(S(Order("status").toString()), "2");
    EXPECT_EQ(S(Order("NrK").toString()),
              S(QueryValue("SELECT NrR FROM " + Tab("faktury") + " WHERE Akt = 'T'").toString()));
}

// Both documents are opened before either is saved, so both stations hold an empty seen number.
// Switching CurrentUserAlias stands for the second station within one process.
TEST_P(TransportInvoiceTest, TwoStationsInvoicingOneOrderMakeOneInvoice) {
    TSalesDraft first, second;
    CurrentUserAlias = "jan";
    const TOpenedDocument o1 = Open(first, "");
    ASSERT_TRUE(o1.ok) << S(LastExecError);
    CurrentUserAlias = "ewa";
    const TOpenedDocument o2 = Open(second, "");
    ASSERT_TRUE(o2.ok) << S(LastExecError);
    const TSalesSaveResult r1 = SaveSalesDocument(SaveRequest(o1, ""));
    ASSERT_TRUE(r1.ok) << S(r1.error);
    first.Finish();
    const QString nrK = Order("NrK").toString();
    // The first save has filled NrK, so the empty number sent here no longer matches and the save
    // is refused.
    const TSalesSaveResult r2 = SaveSalesDocument(SaveRequest(o2, ""));
    EXPECT_FALSE(r2.ok);
    EXPECT_EQ(S(r2.error), "Do zlecenia wystawiono już fakturę");
    // A refused save leaves the draft to its owner, so it is discarded here, while a successful
    // one is ended with Finish.
    ASSERT_TRUE(second.Discard()) << S(LastExecError);
    EXPECT_EQ(Invoices(), 1);
    EXPECT_EQ(S(Order("NrK").toString()), S(nrK));

    // Invoiced again on purpose (the list asked first): the number seen then is the one stored.
    CurrentUserAlias = "jan";
    TSalesDraft again;
    const TOpenedDocument o3 = Open(again, nrK);
    ASSERT_TRUE(o3.ok) << S(LastExecError);
    const TSalesSaveResult r3 = SaveSalesDocument(SaveRequest(o3, nrK));
    ASSERT_TRUE(r3.ok) << S(r3.error);
    again.Finish();
    EXPECT_EQ(Invoices(), 2);
    // NrK now holds the newer invoice's number, though both invoices remain.
    EXPECT_NE(S(Order("NrK").toString()), S(nrK));
}

INSTANTIATE_TEST_SUITE_P(Engines, TransportInvoiceTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
