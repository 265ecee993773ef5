/*
 * Gives payment tests a database state they can build by row and check by column. Setup creates
 * the tables and one client, the Add helpers insert further rows, the test runs the payment code,
 * and the readers fetch single values back by ID. The payment code reaches the shared-services
 * object through the global Fkontrol, which is valid only between SetUp and TearDown. A derived
 * fixture that overrides either one has to call it here too: SetUp first, TearDown last.
 */
#pragma once
// The fixture of the payment tests: a fresh database of each engine with the tables a payment
// touches, the session of a plain firm, a shared-services object, one client and one invoice.
#include <gtest/gtest.h>

#include <memory>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/tests/KontrolTest.h"
#include "core/tests/SaveFaults.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"

namespace trovela::test {

class PaymentDbTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A skip or fatal assertion leaves only the function it occurs in, so the flags are
        // checked before touching a database that may not be open.
        if (IsSkipped() || HasFatalFailure()) return;
        CreateFirmTestTables({"defs", "klienci", "faktury", "zakupy", "platn", "platny", "rapkb"});
        if (HasFatalFailure()) return;
        ResetKontrolSession();
        kontrol_ = std::make_unique<TFkontrol>();
        Fkontrol = kontrol_.get();
        TestUi().Reset();
        // The trailing space matters: postings are expected to carry both parts joined, "Firma ABC
        // sp. z o.o.".
        AddClient("K1", "ABC", "Firma ", "ABC sp. z o.o.");
    }
    void TearDown() override {
        // The global only borrows the object, so it is cleared before the owner destroys it.
        Fkontrol = nullptr;
        kontrol_.reset();
        // Settings outlive a single test; one set for numbering, such as UKREJKP, must not reach
        // the next.
        Settings().Clear();
        EngineTest::TearDown();
    }
    void AddClient(const QString& id, const QString& alias, const QString& nazw,
                   const QString& nazw2) {
        ASSERT_EQ(InsertRow("klienci", {{"ID", id},
                                        {"Alias", alias},
                                        {"Nazw", nazw},
                                        {"Nazw2", nazw2},
                                        {"Ulic", QString("Polna 1")},
                                        {"kodP", QString("00-001")},
                                        {"Mias", QString("Łódź")},
                                        {"BankN", QString("11 2222")},
                                        {"Akt", QString("T")},
                                        {"Anul", QString("N")},
                                        {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }
    // A non-zero zap also fills Dpl with 20240301, while zero leaves it empty.
    void AddInvoice(const QString& id, const QString& nrR, double wart, double zap = 0,
                    const QString& typ = "VAT") {
        ASSERT_EQ(InsertRow("faktury", {{"ID", id},
                                        {"Typ", typ},
                                        {"NrR", nrR},
                                        {"Wart", wart},
                                        {"Zap", zap},
                                        {"Dpl", QString(zap ? "20240301" : "")},
                                        {"Wal", QString("PLN")},
                                        {"Alias", QString("ABC")},
                                        {"IDk", QString("K1")},
                                        {"Akt", QString("T")},
                                        {"Anul", QString("N")},
                                        {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }
    // Rej is the number up to its first slash, so "RK/1/2024" gives "RK". The amounts start at
    // zero, so Report later shows just what the postings added.
    void AddReport(const QString& id, const QString& kb, const QString& nrR, const QString& from,
                   const QString& to, const QString& wsk = "o") {
        ASSERT_EQ(InsertRow("rapkb", {{"ID", id},
                                      {"KB", kb},
                                      {"NrR", nrR},
                                      {"Rej", nrR.section('/', 0, 0)},
                                      {"Data", from},
                                      {"DataK", to},
                                      {"Wsk", wsk},
                                      {"Sp", 0.0},
                                      {"Wp", 0.0},
                                      {"Wy", 0.0},
                                      {"Akt", QString("T")},
                                      {"Anul", QString("N")},
                                      {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }
    // One column of the row of the table with the ID.
    QVariant Col(const QString& table, const QString& column, const QString& id) {
        // Only the ID is bound; table and column become part of the SQL text, so pass fixed names.
        return QueryValue("SELECT " + column + " FROM " + Tab(table) + " WHERE ID = ?", {id});
    }
    QString Txt(const QString& table, const QString& column, const QString& id) {
        // A null value converts to an empty string, so expecting "" does not tell NULL from empty
        // text.
        return Col(table, column, id).toString();
    }
    double Num(const QString& table, const QString& column, const QString& id) {
        return Col(table, column, id).toDouble();
    }
    qint64 Count(const QString& table, const QString& where = "1 = 1", const QVariantList& p = {}) {
        // The default condition keeps the WHERE clause valid when counting the whole table; values
        // for each ? go in p, in order.
        return QueryValue("SELECT COUNT(*) FROM " + Tab(table) + " WHERE " + where, p).toLongLong();
    }
    // Receipts and payouts of the channel's report of that number.
    std::pair<double, double> Report(const QString& kb, const QString& nrR) {
        TDataSet ds;
        // EXPECT is used because a fatal ASSERT cannot return from a function with a result.
        EXPECT_TRUE(OpenQuery(
            ds, "SELECT Wp, Wy FROM " + Tab("rapkb") + " WHERE KB = ? AND NrR = ?", {kb, nrR}));
        // The -999 pair marks a missing report, distinct from an existing one without payments,
        // which gives 0 and 0.
        if (ds.Eof()) return {-999, -999};
        return {ds.Float("Wp"), ds.Float("Wy")};
    }
    std::unique_ptr<TFkontrol> kontrol_;
};

}  // namespace trovela::test
