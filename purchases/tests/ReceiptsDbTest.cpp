// Goods receipts, purchase corrections and the purchase register on every engine, on the schema's
// own tables: the receipt's states towards the purchases with their stock, the pairs of a
// correction with their stock and VAT, the register's filters, sums and exports, and the deletes.
#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <functional>

#include "core/Dates.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/StatementLog.h"
#include "core/Values.h"
#include "core/tests/ExportFiles.h"
#include "core/tests/KontrolTest.h"
#include "core/tests/PlanReads.h"
#include "core/tests/SaveFaults.h"
#include "core/tests/Stations.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "database/Schema.h"
#include "printing/builders/SalesRegisterPrints.h"
#include "purchases/GoodsReceipt.h"
#include "purchases/PurchaseCorrection.h"
#include "purchases/PurchaseDraft.h"
#include "purchases/PurchaseInvoices.h"
#include "purchases/PurchaseRegister.h"
#include "purchases/PurchaseSave.h"

namespace trovela {
namespace {

using test::S;
using test::TestUi;

const QStringList kTables = {"zakupy", "spec", "towary", "dok", "klienci"};
const QString kT = "T";

// The IDs of the register's documents in the list's order, as the driver runs the list's own
// statement.
void ReadListedDocuments(const TRegisterFilter& f, QStringList& listed) {
    listed.clear();
    const TSqlText list = BuildPurchaseRegisterSql(f);
    QSqlQuery documents(DbOfTag(0));
    ASSERT_TRUE(documents.prepare(list.sql)) << S(documents.lastError().text());
    for (const QVariant& v : list.params) documents.addBindValue(v);
    ASSERT_TRUE(documents.exec()) << S(documents.lastError().text());
    while (documents.next()) listed << documents.value(documents.record().indexOf("ID")).toString();
    documents.finish();
}

// The firm's purchase prices of 4 decimals (ZAKD) while it lives.
struct FourDecimalPurchasePrices {
    const int saved = PurchasePriceDecimals;
    FourDecimalPurchasePrices() { PurchasePriceDecimals = 4; }
    ~FourDecimalPurchasePrices() { PurchasePriceDecimals = saved; }
};

class ReceiptsDbTest : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"defs", "towary", "spec", "zakupy", "klienci", "dok", "faktury", "uzytak",
                                     "platn", "platny", "rapkb"});
        if (HasFatalFailure()) return;
        test::ResetKontrolSession();
        kontrol_ = std::make_unique<TFkontrol>();
        Fkontrol = kontrol_.get();
        kontrol_->ComputerName = "KOMP1";
        TestUi().Reset();
    }
    void TearDown() override {
        Fkontrol = nullptr;
        kontrol_.reset();
        Settings().Clear();
        EngineTest::TearDown();
    }
    void AddCard(const QString& kod, const QString& tu = "T") {
        ASSERT_EQ(InsertRow("towary", {{"ID", "T." + kod}, {"Kod", kod}, {"Mag", QString("1")},
                                       {"Nazw", "Towar " + kod}, {"TU", tu}, {"Vat", 23.0},
                                       {"NVat", QString("23%")}, {"BO", 0.0}, {"PZ", 0.0},
                                       {"RO", 0.0}, {"STAN", 0.0}, {"Cz", 0.0}, {"CzB", 0.0},
                                       {"Akt", QString("N")}, {"Anul", QString("N")}, {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }
    // A line of the purchase: what its corrections may take back.
    void Bought(const QString& purchaseId, const QString& kod, double il) {
        ASSERT_EQ(InsertRow("spec", {{"ID", purchaseId + "." + kod}, {"IDf", purchaseId}, {"Typ", QString("ZAK")},
                                     {"Kod", kod}, {"Nazw", "Towar " + kod}, {"Mag", QString("1")}, {"il", il},
                                     {"Akt", kT}, {"Anul", QString("N")}, {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }
    // A correction, numbered KZK 1 of 2024, of a purchase P1 without lines.
    void NewCorrectionOfPurchase(TCorrectionHeader& h) {
        ASSERT_EQ(InsertRow("zakupy", {{"ID", QString("P1")}, {"Typ", QString("ZAK")}, {"NB", QString("N")},
                                       {"Akt", kT}, {"Anul", QString("N")}, {"Wers", 0}}),
                  1);
        ASSERT_TRUE(NewCorrectionOf("P1", h));
        h.Rej = "KZK";
        h.Nr = 1;
        h.Rok = "2024";
    }
    double Stan(const QString& kod) {
        return QueryValue("SELECT STAN FROM " + Tab("towary") + " WHERE Kod = ?", {kod}).toDouble();
    }
    double PZ(const QString& kod) {
        return QueryValue("SELECT PZ FROM " + Tab("towary") + " WHERE Kod = ?", {kod}).toDouble();
    }
    qint64 Count(const QString& table, const QString& where = "1 = 1", const QVariantList& p = {}) {
        return QueryValue("SELECT COUNT(*) FROM " + Tab(table) + " WHERE " + where, p).toLongLong();
    }
    static TPurchaseLine Line(const QString& kod, double il, double cn, const QString& vat = "23%") {
        TPurchaseLine l;
        l.Kod = kod;
        l.Nazw = "Towar " + kod;
        l.JM = "szt";
        l.il = il;
        l.CN = cn;
        l.NVat = vat;
        l.Vat = vat == "8%" ? 8 : 23;
        l.CB = RoundTo(2, cn * (1 + l.Vat / 100));
        l.Cz = cn;
        return l;
    }
    TReceiptHeader Receipt(const QString& id, int nr, const QString& nb = "N") {
        TReceiptHeader h;
        h.ID = id;
        h.Rej = "PZ";
        h.Nr = nr;
        h.Rok = "2024";
        h.Mc = "03";
        h.NrR = "PZ/" + QString::number(nr) + "/2024";
        h.Dwy = "20240310";
        h.Alias = "HURT";
        h.Nazw = "Hurtownia";
        h.NB = nb;
        return h;
    }
    void MakeReceipt(const QString& id, int nr, const QList<TPurchaseLine>& lines,
                     const QString& nb = "N") {
        TReceiptHeader h = Receipt(id, nr, nb);
        ASSERT_EQ(SaveReceiptHeader(h, true), QString());
        for (TPurchaseLine l : lines) ASSERT_TRUE(AddReceiptLine(h, l)) << S(LastExecError);
    }
    TPurchaseSave PurchaseInput(const QString& id, int nr) {
        TPurchaseSave s;
        s.header.ID = id;
        s.header.Typ = "ZAK";
        s.header.Rej = "ZAK";
        s.header.Nr = nr;
        s.header.Rok = "2024";
        s.header.Mc = "03";
        s.header.NrR = "ZAK/" + QString::number(nr) + "/2024";
        s.header.Dwy = "20240312";
        s.header.Dfa = "20240311";
        s.header.Tpl = "20240312";
        s.header.Fak = "FV " + QString::number(nr);
        s.header.Alias = "HURT";
        s.header.Nazw = "Hurtownia";
        s.openedNew = false;
        return s;
    }
    bool SaveP(const QString& id, int nr, bool neverSaved) {
        TPurchaseDraft d;
        d.Begin(id, !neverSaved);
        TPurchaseSave s = PurchaseInput(id, nr);
        s.neverSaved = neverSaved;
        const TPurchaseSaved r = SavePurchase(s, d);
        if (!r.ok) ADD_FAILURE() << S(r.error);
        return r.ok;
    }
    bool ListedNotInvoiced(const QString& id) {
        TReceiptFilter f{"20240101", "20241231", true};
        const TSqlText t = BuildReceiptListSql(f);
        TDataSet ds;
        EXPECT_TRUE(OpenQuery(ds, t.sql, t.params)) << S(LastExecError);
        for (; !ds.Eof(); ds.Next())
            if (ds.Str("ID") == id) return true;
        return false;
    }
    std::unique_ptr<TFkontrol> kontrol_;
};

// ---- receipts and purchases -------------------------------------------------------------------

TEST_P(ReceiptsDbTest, AReceiptGoesThroughItsStatesWithItsStockUntouched) {
    AddCard("A");
    AddCard("B");
    MakeReceipt("R1", 1, {Line("A", 5, 10), Line("B", 2, 4)});
    EXPECT_DOUBLE_EQ(Stan("A"), 5);
    EXPECT_DOUBLE_EQ(Stan("B"), 2);
    EXPECT_DOUBLE_EQ(QueryValue("SELECT Wart FROM " + Tab("dok") + " WHERE ID = 'R1'").toDouble(),
                     71.34);

    enum Step { AttachP1, SaveP1New, AttachP1Again, DetachInEditor, AttachP2, SaveP2Edit,
                DetachFromList, DeleteRefused, DetachInEditor2, Delete };
    struct Case {
        Step step;
        bool ok;
        ReceiptState state;
        QString owner, mark, rejVko;  // owner/mark of the lines; "-" for a deleted receipt
        bool notInvoiced;
    };
    const QList<Case> cases{
        {AttachP1, true, ReceiptState::Attached, "P1", "$", "P1", true},
        // A purchase saved the first time marks the receipt at once and confirms its lines.
        {SaveP1New, true, ReceiptState::Invoiced, "P1", "", "P1", false},
        {AttachP1Again, true, ReceiptState::Invoiced, "P1", "$", "P1", false},
        {DetachInEditor, true, ReceiptState::Standalone, "R1", "", "", true},
        {AttachP2, true, ReceiptState::Attached, "P2", "$", "P2", true},
        {SaveP2Edit, true, ReceiptState::Invoiced, "P2", "", "P2", false},
        // The list may not take the receipt from a saved purchase, nor delete it.
        {DetachFromList, false, ReceiptState::Invoiced, "P2", "", "P2", false},
        {DeleteRefused, false, ReceiptState::Invoiced, "P2", "", "P2", false},
        {DetachInEditor2, true, ReceiptState::Standalone, "R1", "", "", true},
        {Delete, true, ReceiptState::Standalone, "-", "", "", false},
    };
    ASSERT_TRUE(SaveP("P2", 2, true));
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.step));
        bool ok = true;
        switch (c.step) {
            case AttachP1:
            case AttachP1Again: ok = AttachGoodsReceipt("P1", "R1").ok; break;
            case AttachP2: ok = AttachGoodsReceipt("P2", "R1").ok; break;
            case SaveP1New: ok = SaveP("P1", 1, true); break;
            case SaveP2Edit: ok = SaveP("P2", 2, false); break;
            case DetachInEditor:
            case DetachInEditor2: ok = DetachGoodsReceipt("R1", false).ok; break;
            case DetachFromList: {
                const TReceiptResult r = DetachGoodsReceipt("R1", true);
                ok = r.ok;
                EXPECT_TRUE(r.text.contains("Usuń PZ z Fa")) << S(r.text);
                break;
            }
            case DeleteRefused: ok = DeleteReceipt("R1").ok; break;
            case Delete: ok = DeleteReceipt("R1").ok; break;
        }
        EXPECT_EQ(ok, c.ok);
        const TReceiptLink link = ReadReceiptLink("R1");
        if (c.owner == "-") {
            EXPECT_FALSE(link.found);
            EXPECT_EQ(Count("spec", "IDwz = 'R1'"), 0);
            EXPECT_DOUBLE_EQ(Stan("A"), 0);
            EXPECT_DOUBLE_EQ(Stan("B"), 0);
            continue;
        }
        ASSERT_TRUE(link.found);
        EXPECT_EQ(link.state(), c.state);
        EXPECT_EQ(link.RejVKO, c.rejVko);
        EXPECT_EQ(link.lineOwners, QStringList({c.owner, c.owner}));
        EXPECT_EQ(link.lineMarks, QStringList({c.mark, c.mark}));
        EXPECT_EQ(ListedNotInvoiced("R1"), c.notInvoiced);
        if (c.state == ReceiptState::Invoiced)
            EXPECT_EQ(link.NrK, c.owner == "P1" ? "ZAK/1/2024" : "ZAK/2/2024");
        // The goods are on stock once, through the receipt, whatever the state.
        EXPECT_DOUBLE_EQ(Stan("A"), 5);
        EXPECT_DOUBLE_EQ(Stan("B"), 2);
    }
}

TEST_P(ReceiptsDbTest, AReceiptInvoicedElsewhereIsNeverMoved) {
    AddCard("A");
    MakeReceipt("R1", 1, {Line("A", 5, 10)});
    MakeReceipt("R2", 2, {Line("A", 1, 10)});
    ASSERT_TRUE(AttachGoodsReceipt("P1", "R1").ok);
    ASSERT_TRUE(SaveP("P1", 1, true));
    // "-->Wszystkie" lists both; ticking both for purchase P2 takes only the free one.
    TReceiptFilter all{"20240101", "20241231", false};
    const TSqlText t = BuildReceiptListSql(all);
    TDataSet ds;
    ASSERT_TRUE(OpenQuery(ds, t.sql, t.params));
    QStringList ids;
    for (; !ds.Eof(); ds.Next()) ids << ds.Str("ID");
    EXPECT_EQ(ids.size(), 2);
    const QStringList before = test::TableSnapshot({"spec", "dok", "towary"});
    const TReceiptResult r = AttachGoodsReceipt("P2", "R1");
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.text.contains("ZAK/1/2024")) << S(r.text);
    EXPECT_EQ(test::TableSnapshot({"spec", "dok", "towary"}), before);
    EXPECT_TRUE(AttachGoodsReceipt("P2", "R2").ok);
    EXPECT_EQ(ReadReceiptLink("R1").lineOwners, QStringList{"P1"});
    EXPECT_EQ(ReadReceiptLink("R2").lineOwners, QStringList{"P2"});
    EXPECT_DOUBLE_EQ(Stan("A"), 6);
}

TEST_P(ReceiptsDbTest, DeletingAPurchaseReturnsItsReceiptsAndOnlyItsOwnStock) {
    AddCard("A");
    AddCard("B");
    MakeReceipt("R1", 1, {Line("A", 5, 10)});
    ASSERT_TRUE(AttachGoodsReceipt("P1", "R1").ok);
    // The purchase's own line, on stock through the purchase.
    TPurchaseDraft d;
    d.Begin("P1", false);
    TPurchaseLine own = Line("B", 3, 2);
    ASSERT_TRUE(d.AddLine(own)) << S(LastExecError);
    ASSERT_TRUE(SaveP("P1", 1, true));
    EXPECT_DOUBLE_EQ(Stan("B"), 3);
    test::ExpectAtomicAtEveryStatement(
        [&] {
            test::ArmFaultsHere();
            const TReceiptResult r = DeletePurchaseDocument("P1");
            test::DisarmFaultsHere();
            return test::SaveOutcome{r.ok, r.text};
        },
        kTables, true);
    EXPECT_EQ(Count("zakupy"), 0);
    EXPECT_DOUBLE_EQ(Stan("B"), 0);
    EXPECT_DOUBLE_EQ(Stan("A"), 5);
    const TReceiptLink link = ReadReceiptLink("R1");
    EXPECT_EQ(link.state(), ReceiptState::Standalone);
    EXPECT_EQ(link.lineOwners, QStringList{"R1"});
}

// A receipt's lines, as its editor and its link read them: those of the plain statement, in the
// ID's order, whatever the lines of other receipts, the cancelled ones and the order of writing.
TEST_P(ReceiptsDbTest, AReceiptsLinesAreThoseOfThePlainStatementInTheirIdsOrder) {
    struct LineRow {
        const char *id, *receipt, *owner, *anul;
    };
    const LineRow rows[] = {{"L.9", "R1", "P1", "N"}, {"L.10", "R1", "P2", "N"}, {"L.2", "R2", "P1", "N"},
                            {"L.1", "R1", "P3", "N"}, {"L.5", "R1", "P4", "T"}, {"L.3", "R10", "P5", "N"},
                            {"L.4", "", "P6", "N"},   {"L.11", "R1", "", "N"}};
    for (const LineRow& r : rows)
        ASSERT_EQ(InsertRow("spec", {{"ID", QString(r.id)}, {"IDwz", QString(r.receipt)}, {"IDf", QString(r.owner)},
                                     {"IDpar", QString("M") + r.id}, {"Kod", QString("A")}, {"il", 1.0},
                                     {"Anul", QString(r.anul)}, {"Wers", 0}}),
                  1)
            << S(LastExecError);
    for (const char* receipt : {"R1", "R2", "R10", "R3"}) {
        SCOPED_TRACE(receipt);
        ASSERT_EQ(InsertRow("dok", {{"ID", QString(receipt)}, {"Typ", QString("PZ")}, {"Anul", QString("N")},
                                    {"Wers", 0}}),
                  1)
            << S(LastExecError);
        QStringList plain, owners, marks;
        TDataSet ds;
        ASSERT_TRUE(OpenQuery(ds, "SELECT ID, IDf, IDpar FROM " + Tab("spec") + " WHERE IDwz = ? AND Anul <> ? ORDER BY ID",
                              {QString(receipt), QString("T")}))
            << S(LastExecError);
        for (; !ds.Eof(); ds.Next()) {
            plain << ds.Str("ID");
            owners << ds.Str("IDf");
            marks << ds.Str("IDpar");
        }
        if (QString(receipt) == "R1") EXPECT_EQ(plain, (QStringList{"L.1", "L.10", "L.11", "L.9"}));
        QList<TPurchaseLine> lines;
        ASSERT_TRUE(LoadReceiptLines(receipt, lines)) << S(LastExecError);
        QStringList read;
        for (const TPurchaseLine& l : lines) read << l.ID;
        EXPECT_EQ(read, plain);
        const TReceiptLink link = ReadReceiptLink(receipt);
        EXPECT_EQ(link.lineOwners, owners);
        EXPECT_EQ(link.lineMarks, marks);
    }
}

TEST_P(ReceiptsDbTest, DiscardingAPurchaseEditorLetsItsNewReceiptsGo) {
    AddCard("A");
    MakeReceipt("R1", 1, {Line("A", 5, 10)});
    TPurchaseDraft d;
    d.Begin("P1", false);
    ASSERT_TRUE(d.WriteDraftHeader(PurchaseInput("P1", 1).header));
    ASSERT_TRUE(AttachGoodsReceipt("P1", "R1").ok);
    ASSERT_TRUE(d.Discard()) << S(LastExecError);
    EXPECT_EQ(ReadReceiptLink("R1").state(), ReceiptState::Standalone);
    EXPECT_EQ(ReadReceiptLink("R1").lineOwners, QStringList{"R1"});
    EXPECT_DOUBLE_EQ(Stan("A"), 5);
}

TEST_P(ReceiptsDbTest, ReceiptLinesAndDeletesAreWholeAndReverseAtTheirOwnPrice) {
    AddCard("A");
    AddCard("S", "U");
    TReceiptHeader h = Receipt("R1", 1, "B");
    ASSERT_EQ(SaveReceiptHeader(h, true), QString());
    TPurchaseLine a = Line("A", 4, 10);
    test::ExpectAtomicAtEveryStatement(
        [&] {
            TPurchaseLine l = a;
            test::ArmFaultsHere();
            const bool ok = AddReceiptLine(h, l);
            test::DisarmFaultsHere();
            if (ok) a = l;
            return test::SaveOutcome{ok, ok ? QString() : LastExecError};
        },
        kTables, true);
    TPurchaseLine s = Line("S", 1, 100);
    s.TU = "U";
    ASSERT_TRUE(AddReceiptLine(h, s));
    EXPECT_DOUBLE_EQ(Stan("A"), 4);
    EXPECT_DOUBLE_EQ(Stan("S"), 0);
    // The number is taken by another receipt of the register.
    TReceiptHeader other = Receipt("R2", 1);
    EXPECT_EQ(SaveReceiptHeader(other, true), "Dokument z nr PZ/1/2024 jest już zapisany");
    // Removing the last goods line leaves the header with the service's value.
    ASSERT_TRUE(RemoveReceiptLine(h, a.ID));
    EXPECT_DOUBLE_EQ(Stan("A"), 0);
    EXPECT_DOUBLE_EQ(QueryValue("SELECT Wart FROM " + Tab("dok") + " WHERE ID = 'R1'").toDouble(), 123);
    TPurchaseLine again = Line("A", 2, 10);
    ASSERT_TRUE(AddReceiptLine(h, again));
    test::ExpectAtomicAtEveryStatement(
        [&] {
            test::ArmFaultsHere();
            const TReceiptResult r = DeleteReceipt("R1");
            test::DisarmFaultsHere();
            return test::SaveOutcome{r.ok, r.text};
        },
        kTables, true);
    EXPECT_EQ(Count("dok"), 0);
    EXPECT_EQ(Count("spec"), 0);
    EXPECT_DOUBLE_EQ(Stan("A"), 0);
    EXPECT_DOUBLE_EQ(PZ("A"), 0);
}

// ---- corrections ------------------------------------------------------------------------------

// A cancelled document keeps its number: every number check of the purchases refuses it.
TEST_P(ReceiptsDbTest, ACancelledDocumentKeepsItsNumberInEveryPurchaseNumberCheck) {
    for (auto [table, id, typ, rej] : {std::tuple{"zakupy", "X.ZAK", "ZAK", "ZAK"},
                                       std::tuple{"zakupy", "X.KZK", "KOR", "KZK"},
                                       std::tuple{"dok", "X.PZ", "PZ", "PZ"}})
        ASSERT_EQ(InsertRow(table, {{"ID", QString(id)}, {"Typ", QString(typ)}, {"Rej", QString(rej)},
                                    {"Nr", 1}, {"Rok", QString("2024")}, {"Mc", QString("03")},
                                    {"NrR", QString(rej) + "/1/2024"}, {"Dwy", QString("20240305")},
                                    {"Akt", QString("N")}, {"Anul", kT}, {"Wers", 3}}),
                  1)
            << S(LastExecError);
    TCorrectionHeader k;
    k.ID = "K.1";
    k.Rej = "KZK";
    k.Nr = 1;
    k.Rok = "2024";
    k.Mc = "03";
    k.NrR = "KZK/1/2024";
    k.Dwy = "20240315";
    k.Alias = "HURT";
    ASSERT_TRUE(WriteCorrectionDraftHeader(k)) << S(LastExecError);
    struct Case {
        const char* name;
        const char* rej;
        std::function<QString()> refusal;
    } cases[] = {
        {"purchase, neighbour check", "ZAK",
         [&] {
             TPurchaseSave s = PurchaseInput("Z.1", 1);
             s.neverSaved = true;
             QList<TNumberFinding> findings;
             EXPECT_TRUE(CheckPurchaseNumber(s, findings));
             return findings.isEmpty() || !findings[0].refusal ? QString() : findings[0].text;
         }},
        {"purchase, save", "ZAK",
         [&] {
             TPurchaseDraft d;
             d.Begin("Z.1", false);
             TPurchaseSave s = PurchaseInput("Z.1", 1);
             s.neverSaved = true;
             return SavePurchase(s, d).error;
         }},
        {"purchase correction", "KZK", [&] { return SaveCorrection(k, true); }},
        {"goods receipt", "PZ",
         [&] {
             TReceiptHeader h = Receipt("R1", 1);
             return SaveReceiptHeader(h, true);
         }},
    };
    for (const Case& c : cases)
        EXPECT_EQ(S(c.refusal()), S("Dokument z nr " + QString(c.rej) + "/1/2024 jest już zapisany"))
            << c.name;
    EXPECT_EQ(Count("zakupy", "Akt <> ? AND Anul = ?", {QString("$"), QString("N")}), 0);
    EXPECT_EQ(Count("dok", "ID = ?", {QString("R1")}), 0);
}

TEST_P(ReceiptsDbTest, CorrectionPairsMoveStockAndSumTheVatDifferencePerRate) {
    AddCard("A");
    AddCard("B");
    ASSERT_EQ(InsertRow("zakupy", {{"ID", QString("P1")}, {"Typ", QString("ZAK")},
                                   {"NrR", QString("ZAK/1/2024")}, {"Fak", QString("FV 1")},
                                   {"Alias", QString("HURT")}, {"NB", QString("N")},
                                   {"Wal", QString("PLN")}, {"Kurs", 1.0}, {"Akt", kT},
                                   {"Anul", QString("N")}, {"Wers", 0}}),
              1);
    Bought("P1", "A", 5);
    Bought("P1", "B", 5);
    TCorrectionHeader h;
    ASSERT_TRUE(NewCorrectionOf("P1", h)) << S(LastExecError);
    EXPECT_EQ(h.RejZZ, "ZAK/1/2024");
    EXPECT_EQ(h.NrK, "FV 1");
    h.Rej = "KZK";
    h.Nr = 1;
    h.Rok = "2024";
    h.Mc = "03";
    h.NrR = "KZK/1/2024";
    h.Dwy = "20240315";
    ASSERT_TRUE(WriteCorrectionDraftHeader(h));
    // A full return of 5 A at 10.00 net, 23 %.
    TPairSide was, should;
    TPurchaseLine a = Line("A", 5, 10);
    a.Mag = "1";
    PairFromPurchaseLine(a, "N", true, was, should);
    test::ExpectAtomicAtEveryStatement(
        [&] {
            test::ArmFaultsHere();
            const bool ok = AddCorrectionPair(h, was, should);
            test::DisarmFaultsHere();
            return test::SaveOutcome{ok, ok ? QString() : LastExecError};
        },
        kTables, true);
    EXPECT_DOUBLE_EQ(Stan("A"), -5);
    EXPECT_DOUBLE_EQ(PZ("A"), -5);
    QList<TPurchaseLine> lines;
    ASSERT_TRUE(LoadCorrectionLines(h.ID, lines));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].Typ, "KZM");
    EXPECT_DOUBLE_EQ(lines[0].il, -5);
    // Both rows carry the kind of their rate, as every other line does: 2 the basic one.
    EXPECT_EQ(Count("spec", "IDf = ? AND stVAT = 2", {h.ID}), 2);
    TCorrectionTotals t = ComputeCorrectionTotals(lines, "N");
    EXPECT_DOUBLE_EQ(t.net, -50);
    EXPECT_DOUBLE_EQ(t.V2, -11.5);
    EXPECT_DOUBLE_EQ(t.gross, -61.5);
    // B at 8 %: 3 instead of 5 at 20.00 → −2 on stock, −40 net and −3.20 VAT in its own rate.
    PairFromPurchaseLine(Line("B", 5, 20, "8%"), "N", false, was, should);
    should.il = 3;
    ASSERT_TRUE(AddCorrectionPair(h, was, should));
    EXPECT_DOUBLE_EQ(Stan("B"), -2);
    EXPECT_EQ(Count("spec", "IDf = ? AND Kod = 'B' AND stVAT = 1", {h.ID}), 2);
    ASSERT_TRUE(LoadCorrectionLines(h.ID, lines));
    t = ComputeCorrectionTotals(lines, "N");
    ASSERT_EQ(t.rates.size(), 2);
    EXPECT_DOUBLE_EQ(t.rates[1].net, -40);
    EXPECT_DOUBLE_EQ(t.rates[1].vat, -3.2);
    EXPECT_DOUBLE_EQ(t.N1, -40);
    EXPECT_DOUBLE_EQ(t.V1, -3.2);
    EXPECT_DOUBLE_EQ(t.gross, -104.7);
    // Gross basis takes the VAT out of the gross sum.
    const TCorrectionTotals g = ComputeCorrectionTotals(lines, "B");
    EXPECT_DOUBLE_EQ(g.rates[0].gross, -61.5);
    EXPECT_DOUBLE_EQ(g.rates[0].vat, -11.5);
    // The save writes the totals; the pairs are saved lines.
    test::ExpectAtomicAtEveryStatement(
        [&] {
            TCorrectionHeader c = h;
            test::ArmFaultsHere();
            const QString e = SaveCorrection(c, true);
            test::DisarmFaultsHere();
            return test::SaveOutcome{e.isEmpty(), e};
        },
        kTables, true);
    EXPECT_DOUBLE_EQ(QueryValue("SELECT Wart FROM " + Tab("zakupy") + " WHERE ID = ?", {h.ID}).toDouble(),
                     -104.7);
    EXPECT_EQ(Count("spec", "IDf = ? AND Akt = ?", {h.ID, QString("$")}), 0);
    // Deleting the first pair gives both postings back.
    ASSERT_TRUE(DeleteCorrectionPair(h.ID, lines[0].IDwz)) << S(LastExecError);
    EXPECT_DOUBLE_EQ(Stan("A"), 0);
    EXPECT_DOUBLE_EQ(Stan("B"), -2);
}

// A receipt and a purchase correction in forints keep the 100 units their rate is quoted for on
// the header and on every line, each write broken at every statement.
TEST_P(ReceiptsDbTest, ACurrencyReceiptAndCorrectionKeepTheUnitsOfTheirRateAtEveryStatement) {
    AddCard("A");
    TReceiptHeader r = Receipt("R1", 1);
    r.Wal = "HUF";
    r.Kurs = 1.0366;
    r.przel = 100;
    ASSERT_EQ(SaveReceiptHeader(r, true), QString());
    // 10 000 HUF a piece at 1.0366 for 100 forints: 103.66 PLN.
    TPurchaseLine a = Line("A", 2, 103.66);
    a.Wal = "HUF";
    a.Kurs = 1.0366;
    a.przel = 100;
    a.Cena = 10000;
    test::ExpectAtomicAtEveryStatement(
        [&] {
            TPurchaseLine l = a;
            test::ArmFaultsHere();
            const bool ok = AddReceiptLine(r, l);
            test::DisarmFaultsHere();
            return test::SaveOutcome{ok, ok ? QString() : LastExecError};
        },
        kTables, true);
    TReceiptHeader back;
    ASSERT_TRUE(LoadReceiptHeader("R1", back));
    EXPECT_EQ(back.przel, 100);
    EXPECT_EQ(Count("spec", "IDf = ? AND przel = ?", {QString("R1"), 100}), 1);

    ASSERT_EQ(InsertRow("zakupy", {{"ID", QString("P1")}, {"Typ", QString("ZAK")},
                                   {"NrR", QString("ZAK/1/2024")}, {"Fak", QString("FV 1")},
                                   {"Alias", QString("HURT")}, {"NB", QString("N")},
                                   {"Wal", QString("HUF")}, {"Kurs", 1.0366}, {"przel", 100},
                                   {"Akt", kT}, {"Anul", QString("N")}, {"Wers", 0}}),
              1);
    Bought("P1", "A", 2);
    TCorrectionHeader h;
    ASSERT_TRUE(NewCorrectionOf("P1", h)) << S(LastExecError);
    EXPECT_EQ(h.przel, 100);
    h.Rej = "KZK";
    h.Nr = 1;
    h.Rok = "2024";
    h.Mc = "03";
    h.NrR = "KZK/1/2024";
    h.Dwy = "20240315";
    ASSERT_TRUE(WriteCorrectionDraftHeader(h));
    TPairSide was, should;
    TPurchaseLine l = Line("A", 2, 103.66);
    l.Mag = "1";
    PairFromPurchaseLine(l, "N", true, was, should);
    test::ExpectAtomicAtEveryStatement(
        [&] {
            test::ArmFaultsHere();
            const bool ok = AddCorrectionPair(h, was, should);
            test::DisarmFaultsHere();
            return test::SaveOutcome{ok, ok ? QString() : LastExecError};
        },
        kTables, true);
    test::ExpectAtomicAtEveryStatement(
        [&] {
            TCorrectionHeader c = h;
            test::ArmFaultsHere();
            const QString e = SaveCorrection(c, true);
            test::DisarmFaultsHere();
            return test::SaveOutcome{e.isEmpty(), e};
        },
        kTables, true);
    TCorrectionHeader saved;
    ASSERT_TRUE(LoadCorrectionHeader(h.ID, saved));
    EXPECT_EQ(saved.przel, 100);
    EXPECT_EQ(Count("spec", "IDf = ? AND przel = ?", {h.ID, 100}), 2);
}

TEST_P(ReceiptsDbTest, SavingANewCorrectionRecordsItsPaymentByChannelAndSign) {
    AddCard("A");
    ASSERT_EQ(InsertRow("zakupy", {{"ID", QString("P1")}, {"Typ", QString("ZAK")}, {"NB", QString("N")},
                                   {"NrR", QString("ZAK/1/2024")}, {"Alias", QString("HURT")},
                                   {"Wal", QString("PLN")}, {"Kurs", 1.0}, {"Akt", kT},
                                   {"Anul", QString("N")}, {"Wers", 0}}),
              1);
    Bought("P1", "A", 1000);  // enough for every correction below
    const QStringList tables = kTables + QStringList{"platn", "platny", "rapkb", "defs"};
    struct Case {
        QString id;
        double il;      // "Winno Być" quantity of a line of 5 A at 10.00 + 23 %
        bool cash, bank;
        double proposed;
        QStringList kinds;  // prefixes of the payments written
        double zap;
    } cases[] = {
        {"K1", 0, true, false, -61.5, {"KP"}, -61.5},           // full return: cash back
        {"K2", 7, false, true, 24.6, {"BW"}, 24.6},             // more goods: bank payout
        {"K3", 0, true, true, -61.5, {}, 0},                    // both channels: refused
        {"K4", 0, true, false, 0, {}, 0},                       // nothing to pay
        {"K5", 0, false, false, -61.5, {}, 0},                  // no channel ticked
    };
    int nr = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        TCorrectionHeader h;
        ASSERT_TRUE(NewCorrectionOf("P1", h));
        h.ID = c.id;
        h.Rej = "KZK";
        h.Nr = ++nr;
        h.Rok = "2024";
        h.Mc = "03";
        h.NrR = "KZK/" + QString::number(nr) + "/2024";
        h.Dwy = "20240315";
        h.Fak = "KOR " + c.id;
        ASSERT_TRUE(WriteCorrectionDraftHeader(h));
        TPairSide was, should;
        TPurchaseLine a = Line("A", 5, 10);
        a.Mag = "1";
        PairFromPurchaseLine(a, "N", c.il == 0, was, should);
        should.il = c.il;
        ASSERT_TRUE(AddCorrectionPair(h, was, should)) << S(LastExecError);
        TCorrectionPayment pay{.cash = c.cash, .bank = c.bank, .amount = c.proposed,
                               .account = "11 2222", .bankName = "Bank"};
        if (c.cash && c.bank) {
            // The refund is booked once: a save asking for both channels writes nothing.
            const QStringList before = test::TableSnapshot(tables);
            TCorrectionHeader k = h;
            EXPECT_EQ(SaveCorrection(k, true, pay),
                      "Zapłatę korekty można zapisać w kasie albo w banku: zaznacz jedno z pól "
                      "Kasa, Bank");
            EXPECT_EQ(test::TableSnapshot(tables), before);
            EXPECT_EQ(Count("platny", "IDd = ?", {h.ID}), 0);
            continue;
        }
        test::ExpectAtomicAtEveryStatement(
            [&] {
                TCorrectionHeader k = h;
                test::ArmFaultsHere();
                const QString e = SaveCorrection(k, true, pay);
                test::DisarmFaultsHere();
                return test::SaveOutcome{e.isEmpty(), e};
            },
            tables, true);
        EXPECT_DOUBLE_EQ(QueryValue("SELECT Zap FROM " + Tab("zakupy") + " WHERE ID = ?", {h.ID}).toDouble(),
                         c.zap);
        QStringList kinds;
        TDataSet ds;
        ASSERT_TRUE(OpenQuery(ds, "SELECT p.ID, p.Wart, y.IDd FROM " + Tab("platn") + " p JOIN " +
                                      Tab("platny") + " y ON y.IDp = p.ID WHERE y.IDd = ? ORDER BY p.ID",
                              {h.ID}));
        for (; !ds.Eof(); ds.Next()) {
            kinds << ds.Field("ID").toString().left(2);
            EXPECT_DOUBLE_EQ(ds.Field("Wart").toDouble(), std::abs(c.proposed));
        }
        EXPECT_EQ(kinds, c.kinds);
    }
    // An edited correction keeps its payment and records none.
    TCorrectionHeader k;
    ASSERT_TRUE(LoadCorrectionHeader("K1", k));
    ASSERT_EQ(SaveCorrection(k, false, {.cash = true, .amount = 5}), QString());
    EXPECT_DOUBLE_EQ(QueryValue("SELECT Zap FROM " + Tab("zakupy") + " WHERE ID = 'K1'").toDouble(), -61.5);
    EXPECT_EQ(Count("platn"), 2);
}

// With weighted average prices and purchase prices of 4 decimals, the "Winno Być" goods enter
// stock at their own purchase price, not at that price cut to grosze.
TEST_P(ReceiptsDbTest, ACorrectionPairEntersStockAtItsPurchasePriceOfFourDecimals) {
    const FourDecimalPurchasePrices decimals;
    test::SetSetting("CSW", "T");
    AddCard("A");
    AddCard("B");
    TCorrectionHeader h;
    ASSERT_NO_FATAL_FAILURE(NewCorrectionOfPurchase(h));
    // A bought at 1.2346 comes back; B at 1.2346 goes on stock in its place.
    TPairSide was, should;
    PairFromPurchaseLine(Line("A", 2, 1.2346), "N", false, was, should);
    should.Kod = "B";
    should.Nazw = "Towar B";
    should.Cz = 1.2346;
    ASSERT_TRUE(AddCorrectionPair(h, was, should)) << S(LastExecError);
    EXPECT_DOUBLE_EQ(Stan("A"), -2);
    EXPECT_DOUBLE_EQ(Stan("B"), 2);
    EXPECT_DOUBLE_EQ(QueryValue("SELECT Cz FROM " + Tab("towary") + " WHERE Kod = 'B'").toDouble(),
                     1.2346);
}

TEST_P(ReceiptsDbTest, ClosingANewCorrectionLeavesNoOrphanPairs) {
    AddCard("A");
    TCorrectionHeader h;
    ASSERT_NO_FATAL_FAILURE(NewCorrectionOfPurchase(h));
    TPairSide was, should;
    PairFromPurchaseLine(Line("A", 2, 10), "N", true, was, should);
    ASSERT_TRUE(AddCorrectionPair(h, was, should));  // writes the draft header itself
    EXPECT_DOUBLE_EQ(Stan("A"), -2);
    test::ExpectAtomicAtEveryStatement(
        [&] {
            test::ArmFaultsHere();
            const bool ok = DiscardCorrectionDrafts(h.ID);
            test::DisarmFaultsHere();
            return test::SaveOutcome{ok, ok ? QString() : LastExecError};
        },
        kTables, true);
    EXPECT_EQ(Count("spec"), 0);
    EXPECT_EQ(Count("zakupy", "ID = ?", {h.ID}), 0);
    EXPECT_DOUBLE_EQ(Stan("A"), 0);
    EXPECT_DOUBLE_EQ(PZ("A"), 0);
}

// ---- register ---------------------------------------------------------------------------------

// The receipts list names its index on SQLite, so that its statistics (taken here) do not turn it
// to another reading: every order, with and without a supplier, not invoiced or all, lists the
// rows the plain statement lists, in its order, on every engine.
TEST_P(ReceiptsDbTest, TheListReadByItsNamedIndexListsWhatItsPlainStatementLists) {
    {
        Transaction tx;
        for (int n = 0; n < 40; ++n) {
            const QVariant nrK = n % 4 == 0 ? QVariant(QString("FZ/%1").arg(n)) : n % 4 == 1 ? QVariant() : QVariant(QString(""));
            ASSERT_EQ(InsertRow("dok", {{"ID", QString("P%1").arg(n, 2, 10, QChar('0'))}, {"Typ", n % 5 == 4 ? QString("WZ") : QString("PZ")},
                                        {"NrR", QString("PZ/%1/03").arg(n % 13)}, {"Nr", n % 13},
                                        {"Dwy", QString("202403%1").arg(1 + n % 9, 2, 10, QChar('0'))},
                                        {"Alias", QString("KLI%1").arg(n % 3)}, {"Nazw", QString("Dostawca %1").arg(n % 7)},
                                        {"RejWZ", n % 2 ? QVariant(QString("ZAK/%1").arg(n % 6)) : QVariant()},
                                        {"NrK", nrK}, {"Wart", 1.0 * n},
                                        {"Anul", n == 9 ? kT : QString("N")}, {"Wers", 0}}),
                      1)
                << S(LastExecError);
        }
        ASSERT_TRUE(tx.Commit());
    }
    if (DialectOfTag(0) == SqlDialect::SQLite) ASSERT_EQ(ExecSql("ANALYZE"), 1) << S(LastExecError);
    for (int order = 1; order <= 4; ++order)
        for (const QString& alias : {QString(), QString("KLI1")}) {
            TReceiptFilter f;
            f.from = "20240302";
            f.to = "20240308";
            f.notInvoicedOnly = order % 2 == 1;
            f.alias = alias;
            f.order = order;
            const TSqlText t = BuildReceiptListSql(f);
            test::ExpectSameRowsAsWithoutIndexName(t.sql, t.params, QString("PZ order %1 %2").arg(order).arg(alias));
        }
}

TEST_P(ReceiptsDbTest, TheRegisterFiltersSumsAndExportsTheListedDocuments) {
    struct Doc {
        QString id, wal;
        double wart, zap;
        QString tpl, kosz;
    };
    const QList<Doc> docs{
        {"Z1", "PLN", 0.1 + 0.2, 0.3, "20240301", ""},     // paid, compared to the grosz
        {"Z2", "PLN", 100, 40, "20240301", "Biuro"},       // overdue 60
        {"Z3", "PLN", 50, 0, "20240901", ""},              // unpaid, not yet due
        {"Z4", "EUR", 10, 12, "20240301", "Auto"},         // overpaid
        {"Z5", "", 7, 0, "20240301", ""},                  // no currency
    };
    for (const Doc& d : docs)
        ASSERT_EQ(InsertRow("zakupy", {{"ID", d.id}, {"Typ", QString("ZAK")}, {"Rej", QString("ZAK")},
                                       {"NrR", "ZAK/" + d.id}, {"Fak", "0" + d.id},
                                       {"Dwy", QString("20240310")}, {"Dfa", QString("20240309")},
                                       {"Alias", QString("HURT")}, {"Wart", d.wart}, {"Zap", d.zap},
                                       {"Wal", d.wal}, {"Kurs", 0.0}, {"Tpl", d.tpl}, {"Kosz", d.kosz},
                                       {"Akt", kT}, {"Anul", QString("N")}, {"Wers", 0}}),
                  1)
            << S(LastExecError);
    TPurchaseLine l = Line("A", 2, 5);
    l.ID = "L1";
    l.IDf = "Z2";
    l.Kat = "KAT-9";
    ASSERT_EQ(InsertRow("spec", SalesLineRow(l)), 1) << S(LastExecError);
    TPurchaseLine other = Line("B", 1, 7);
    other.ID = "L3";
    other.IDf = "Z3";
    other.Nazw = "Usługi";  // none of the goods the filters seek
    ASSERT_EQ(InsertRow("spec", SalesLineRow(other)), 1) << S(LastExecError);

    TRegisterFilter f;
    f.from = "20240101";
    f.to = "20241231";
    f.today = "20240601";
    auto ids = [&](const TRegisterFilter& g) {
        const TSqlText t = BuildPurchaseRegisterSql(g);
        TDataSet ds;
        EXPECT_TRUE(OpenQuery(ds, t.sql, t.params)) << S(LastExecError);
        QStringList out;
        for (; !ds.Eof(); ds.Next()) out << ds.Str("ID");
        out.sort();
        return out;
    };
    struct FilterCase {
        std::function<void(TRegisterFilter&)> set;
        QStringList expected;
    };
    const QList<FilterCase> filters{
        {[](TRegisterFilter&) {}, {"Z1", "Z2", "Z3", "Z4", "Z5"}},
        {[](TRegisterFilter& g) { g.pay = PayState::Paid; }, {"Z1"}},
        {[](TRegisterFilter& g) { g.pay = PayState::Unpaid; }, {"Z2", "Z3", "Z5"}},
        {[](TRegisterFilter& g) { g.pay = PayState::Overdue; }, {"Z2", "Z5"}},
        {[](TRegisterFilter& g) { g.costKind = "-Dowolna kosztowa"; }, {"Z2", "Z4"}},
        {[](TRegisterFilter& g) { g.costKind = "Auto"; }, {"Z4"}},
        {[](TRegisterFilter& g) { g.goods = "A"; }, {"Z2"}},
        {[](TRegisterFilter& g) { g.goods = "KAT%"; }, {"Z2"}},
        {[](TRegisterFilter& g) { g.goods = "towar"; }, {"Z2"}},
        {[](TRegisterFilter& g) { g.sort = 5; g.valueSearch = "50"; }, {"Z3"}},
        {[](TRegisterFilter& g) { g.to = "20240309"; }, QStringList{}},
        {[](TRegisterFilter& g) { g.sort = 3; g.to = "20240309"; }, {"Z1", "Z2", "Z3", "Z4", "Z5"}},
    };
    for (int i = 0; i < filters.size(); ++i) {
        TRegisterFilter g = f;
        filters[i].set(g);
        EXPECT_EQ(ids(g), filters[i].expected) << i;
    }

    QList<TRegisterSum> sums;
    ASSERT_TRUE(PurchaseRegisterSums(f, sums)) << S(LastExecError);
    ASSERT_EQ(sums.size(), 3);
    EXPECT_EQ(sums[0].Wal, "PLN");
    EXPECT_EQ(sums[0].count, 3);
    EXPECT_DOUBLE_EQ(sums[0].value, 150.3);
    EXPECT_DOUBLE_EQ(sums[0].due, 110);
    EXPECT_DOUBLE_EQ(sums[0].overdue, 60);
    QHash<QString, TRegisterSum> by;
    for (const TRegisterSum& s : sums) by.insert(s.Wal, s);
    EXPECT_DOUBLE_EQ(by["EUR"].due, -2);     // an overpayment lowers the unpaid sum
    EXPECT_DOUBLE_EQ(by["EUR"].overdue, 0);
    EXPECT_EQ(by[""].count, 1);

    TExportTable list;
    ASSERT_TRUE(ExportPurchaseList(f, list)) << S(LastExecError);
    ASSERT_EQ(list.rows.size(), 5);
    for (const QStringList& r : list.rows) {
        EXPECT_EQ(r[8], "1");          // a rate of 0 exports as 1
        EXPECT_EQ(r[9], r[5]);
        EXPECT_TRUE(r[2].startsWith("'0"));
        if (r[1] == "ZAK/Z2") EXPECT_EQ(r[20], "10");
    }
    TExportTable spec;
    TRegisterFilter two = f;
    two.costKind = "-";
    ASSERT_TRUE(ExportLineSpecification(two, {}, spec)) << S(LastExecError);
    // Z2 with its line and "Razem", Z4 without lines with its "Razem" at zero.
    QStringList firsts;
    for (const QStringList& r : spec.rows) firsts << (r.isEmpty() ? QString() : r[0]);
    EXPECT_EQ(firsts.count("Razem"), 2);
    bool found = false;
    for (const QStringList& r : spec.rows)
        if (!r.isEmpty() && r[4] == " A") {
            found = true;
            EXPECT_EQ(r[6], " KAT-9");
            EXPECT_EQ(r[11], "10");
        }
    EXPECT_TRUE(found);
    // Every document's lines carry that document's own numbers, whatever document came before.
    TExportTable all;
    ASSERT_TRUE(ExportLineSpecification(f, {}, all)) << S(LastExecError);
    QStringList owners;
    for (const QStringList& r : all.rows)
        if (r.size() > 4 && (r[4] == " A" || r[4] == " B")) {
            const QString id = r[4] == " A" ? "Z2" : "Z3";
            owners << id;
            EXPECT_EQ(S(r[1]), S(" 0" + id));
            EXPECT_EQ(S(r[3]), S(" ZAK/" + id));
            EXPECT_EQ(S(r[0]), S(StoredDateToLongText("20240309")));
            EXPECT_EQ(S(r[2]), S(StoredDateToLongText("20240310")));
        }
    owners.sort();
    EXPECT_EQ(owners, QStringList({"Z2", "Z3"}));
    // Their files hold the cells of their texts, the numbers handed on as numbers.
    test::ExpectTheFileOfItsTexts(list.captions, list.rows, "Zakupy.xlsx");
    test::ExpectTheFileOfItsTexts(all.captions, all.rows, "SpecyfikacjePZ.xlsx");
}

// The sums per currency count each document's value and paid amount to the grosz as the program
// rounds them (RoundTo: a half grosz, whether the double is a little above it or a little below,
// goes up), and the list's export values each document's lines by their purchase prices of 4
// decimals rounded so to the grosz, on every engine alike; on SQLite a month's sums read the
// index of the period alone.
TEST_P(ReceiptsDbTest, TheRegisterSumsAndListValuesRoundAsTheProgramDoesAndTheSumsReadTheIndex) {
    struct Doc {
        QString id;
        double wart, zap;
        QString tpl;
    };
    const QList<Doc> docs{
        {"H1", 0.125, 0, "20240301"},      // an exact half grosz
        {"H2", 2.675, 1.005, "20240301"},  // doubles just below their halves
        {"H3", 8.325, 0.145, "20240901"},  // not due yet
        {"H4", 1.115, 1.115, "20240301"},  // paid
    };
    double value = 0, due = 0, overdue = 0;
    const FourDecimalPurchasePrices decimals;
    for (const Doc& d : docs) {
        ASSERT_EQ(InsertRow("zakupy", {{"ID", d.id}, {"Typ", QString("ZAK")}, {"Rej", QString("ZAK")},
                                       {"NrR", "ZAK/" + d.id}, {"Dwy", QString("20240310")}, {"Wart", d.wart},
                                       {"Zap", d.zap}, {"Wal", QString("PLN")}, {"Tpl", d.tpl},
                                       {"Akt", kT}, {"Anul", QString("N")}, {"Wers", 0}}),
                  1)
            << S(LastExecError);
        const double left = RoundTo(2, d.wart) - RoundTo(2, d.zap);
        value += RoundTo(2, d.wart);
        due += left;
        if (left > 0.001 && d.tpl < "20240601") overdue += left;
        // two lines of purchase prices of 4 decimals, the document's value and paid amount
        TPurchaseLine l = Line("A", 1, d.wart);
        l.ID = d.id + ".1";
        l.IDf = d.id;
        ASSERT_EQ(InsertRow("spec", SalesLineRow(l)), 1) << S(LastExecError);
        l = Line("B", 2, d.zap);
        l.ID = d.id + ".2";
        l.IDf = d.id;
        ASSERT_EQ(InsertRow("spec", SalesLineRow(l)), 1) << S(LastExecError);
    }
    TRegisterFilter f;
    f.from = "20240301";
    f.to = "20240331";
    f.today = "20240601";
    QList<TRegisterSum> sums;
    RecordStatements(true);
    ASSERT_TRUE(PurchaseRegisterSums(f, sums)) << S(LastExecError);
    const QList<TRecordedStatement> ran = RecordedStatements();
    RecordStatements(false);
    ASSERT_EQ(sums.size(), 1);
    EXPECT_EQ(sums[0].count, 4);
    EXPECT_DOUBLE_EQ(sums[0].value, RoundTo(2, value));      // 0.13 + 2.68 + 8.33 + 1.12
    EXPECT_DOUBLE_EQ(sums[0].due, RoundTo(2, due));          // 0.13 + 1.67 + 8.18 + 0
    EXPECT_DOUBLE_EQ(sums[0].overdue, RoundTo(2, overdue));  // 0.13 + 1.67
    TExportTable list;
    ASSERT_TRUE(ExportPurchaseList(f, list)) << S(LastExecError);
    QHash<QString, QString> values;  // "Wartość PZ" by the register number
    for (const QStringList& r : list.rows) values.insert(r[1], r[20]);
    for (const Doc& d : docs)
        EXPECT_EQ(S(values.value("ZAK/" + d.id)),
                  S(VariantToCommaNumber(RoundTo(2, RoundTo(2, d.wart) + RoundTo(2, d.zap) * 2))))
            << S(d.id);

    if (engine() != test::Engine::SQLite) return;
    const QString period = LiveIndexName("zakupy", {"Dwy", "Anul", "Wal", "Wart", "Zap", "Tpl"});
    ASSERT_FALSE(period.isEmpty());
    ASSERT_EQ(ran.size(), 1);
    const std::optional<QStringList> steps = test::SqlitePlanSteps(ran[0]);
    ASSERT_TRUE(steps) << S(ran[0].sql);
    EXPECT_TRUE(steps->join("\n").contains("COVERING INDEX " + period)) << S(steps->join("\n"));
}

// The lines' breakdown of the register, in every order of the list: the file holds, document
// after document in the list's own order, the document's live lines by their ID and its "Razem"
// row after them, as the list's statement read by the driver itself and the lines as they were
// written give them; a document without lines or with cancelled lines only has its "Razem" at
// zero, a line without a code, catalogue code or unit its cells empty after the leading space.
// The texts of one column from line to line: the same, the same but for one letter's case or its
// Polish letter, longer or shorter, empty, missing, with quotes, '<' and a tag, and very long.
TEST_P(ReceiptsDbTest, TheLinesBreakdownIsTheFileOfTheListedDocumentsLinesInEveryOrder) {
    struct Doc {
        QString id, dwy, dfa, fak, alias;
        int nr;
        double wart;
    };
    const QList<Doc> docs{
        {"Z1", "20240310", "20240309", "FV 1", "HURT", 3, 50},
        {"Z2", "20240310", "20240308", "FV 2", "ALFA", 1, 70},  // the same day as Z1
        {"Z3", "20240302", "20240302", "FV 3", "BETA", 2, 10},  // without lines
        {"Z4", "20240305", "20240310", "FV 4", "HURT", 4, 90},  // its line cancelled
        {"Z5", "20240320", "20240301", "FV \"5\" <i>", "ALFA", 5, 20},
    };
    for (const Doc& d : docs)
        ASSERT_EQ(InsertRow("zakupy", {{"ID", d.id}, {"Typ", QString("ZAK")}, {"Rej", QString("ZAK")},
                                       {"Nr", d.nr}, {"NrR", "ZAK/" + d.id}, {"Fak", d.fak},
                                       {"Dwy", d.dwy}, {"Dfa", d.dfa}, {"Tpl", d.dwy},
                                       {"Alias", d.alias}, {"Wart", d.wart}, {"Zap", 0.0},
                                       {"Wal", QString("PLN")}, {"Kurs", 1.0}, {"RejBOK", d.alias},
                                       {"RejZZ", d.fak}, {"Akt", kT}, {"Anul", QString("N")},
                                       {"Wers", 0}}),
                  1)
            << S(LastExecError);
    struct LineRow {
        QString id, idf;
        QVariant kod, kat, jm;
        double il, cn, cb;
        QString anul = "N";
        QVariant nazw = {};  // none: "Towar " and the line's ID
    };
    const QString longName = QString("Zażółć gęślą jaźń \"długo\" < ").repeated(40);
    const QList<LineRow> lines{
        {"L9", "Z1", "A", "KA", "kg", 1.2345, 10.005, 12.3},  // listed after L16 (text order)
        {"L10", "Z1", "B", "KB", "szt", 2, 5, 6.15},
        {"L11", "Z1", "B", "KB", "szt", 1, 1, 1.23, "N", QString("Śruba \"M8\"")},
        {"L12", "Z1", "b", "KĄ", "sztuk", 1, 1, 1.23, "N", QString("Śruba \"M8\"")},
        {"L13", "Z1", "b", "KĄ", "Szt", 1, 1, 1.23, "N", QString("Sruba \"M8\"")},
        {"L14", "Z1", "", "", "", 1, 1, 1.23, "N", QString("")},
        {"L15", "Z1", "", "", "", 1, 1, 1.23, "N", QString("a < b")},
        {"L16", "Z1", "Ż", "KA", "szt", 1, 1, 1.23, "N", "<b>" + longName + "</b>"},
        {"L2", "Z2", {}, {}, {}, 3, 1.11, 1.37},              // without code, catalogue code, unit
        {"L4", "Z4", "C", "KC", "szt", 1, 9, 11.07, "T"},     // cancelled
        {"L5", "Z5", "A", "KA", "szt", -1, 5, 6.15, "N", longName},  // a return
        {"L6", "Z5", "D", "", "", 0.0005, 1000, 1230, "N", longName},
    };
    auto nameOf = [](const LineRow& l) {
        return l.nazw.isValid() ? l.nazw.toString() : "Towar " + l.id;
    };
    for (const LineRow& l : lines)
        ASSERT_EQ(InsertRow("spec", {{"ID", l.id}, {"IDf", l.idf}, {"Kod", l.kod}, {"Kat", l.kat},
                                     {"JM", l.jm}, {"Nazw", nameOf(l)}, {"il", l.il},
                                     {"CN", l.cn}, {"CB", l.cb}, {"Typ", QString("ZAK")},
                                     {"Akt", kT}, {"Anul", l.anul}, {"Wers", 0}}),
                  1)
            << S(LastExecError);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (int sort = 0; sort <= 8; ++sort) {
        SCOPED_TRACE(sort);
        TRegisterFilter f;
        f.from = "20240301";
        f.to = "20240331";
        f.sort = sort;
        TExportTable exported;
        ASSERT_TRUE(ExportLineSpecification(f, "Katalog", exported)) << S(LastExecError);
        // The same from the list's own statement, read by the driver, and the lines written.
        TExportRows expected;
        QStringList listed;
        ASSERT_NO_FATAL_FAILURE(ReadListedDocuments(f, listed));
        for (const QString& id : listed) {
            const auto d = std::find_if(docs.begin(), docs.end(),
                                        [&](const Doc& x) { return x.id == id; });
            ASSERT_NE(d, docs.end()) << S(id);
            QList<LineRow> own;
            for (const LineRow& l : lines)
                if (l.idf == id && l.anul != "T") own << l;
            std::sort(own.begin(), own.end(),
                      [](const LineRow& a, const LineRow& b) { return a.id < b.id; });
            double net = 0, gross = 0;
            for (const LineRow& l : own) {
                const double q = RoundTo(3, l.il);
                const double cn = RoundTo(2, l.cn), cb = RoundTo(2, l.cb);
                net += RoundTo(2, cn * q);
                gross += RoundTo(2, cb * q);
                expected.AddText(StoredDateToLongText(d->dfa));
                expected.AddText(" " + d->fak);
                expected.AddText(StoredDateToLongText(d->dwy));
                expected.AddText(" ZAK/" + d->id);
                expected.AddText(" " + l.kod.toString());
                expected.AddText(nameOf(l));
                expected.AddText(" " + l.kat.toString());
                expected.AddNumber(q);
                expected.AddText(l.jm.toString());
                expected.AddNumber(cn);
                expected.AddNumber(cb);
                expected.AddNumber(RoundTo(2, cn * q));
                expected.AddNumber(RoundTo(2, cb * q));
                expected.EndRow();
            }
            expected.AddText("Razem");
            expected.AddEmpty(10);
            expected.AddNumber(RoundTo(2, net));
            expected.AddNumber(RoundTo(2, gross));
            expected.EndRow();
            expected.AddEmpty(13);
            expected.EndRow();
        }
        ASSERT_EQ(listed.size(), 5);
        ASSERT_EQ(exported.captions.value(6), "Katalog");
        QString error;
        // Of one name in two folders (the name goes into the file).
        ASSERT_TRUE(QDir(dir.path()).mkpath("got") && QDir(dir.path()).mkpath("want"));
        const QString got = dir.filePath("got/SpecyfikacjePZ.xlsx"),
                      want = dir.filePath("want/SpecyfikacjePZ.xlsx");
        ASSERT_TRUE(WriteTextTableToSpreadsheet(exported.captions, exported.rows, got, true, &error))
            << S(error);
        ASSERT_TRUE(WriteTextTableToSpreadsheet(exported.captions, expected, want, true, &error))
            << S(error);
        EXPECT_EQ(exported.rows.Texts(), expected.Texts());
        EXPECT_TRUE(test::FileBeforeItsTime(got) == test::FileBeforeItsTime(want));
    }
}

// The lines' breakdown as the user gets its file, in every order of the list: the parts of the
// workbook the export writes are, byte for byte, the parts the spreadsheet library writes of the
// same cells (each text a text, each amount a number in the format of its decimals, the columns
// fitted to their longest line), the cells made here from the rows inserted: dates at a month's
// and a year's end, texts with Polish letters, quotes, '&', '<', control characters, a tab and a
// line break, empty and of about 1,100 characters; quantities and amounts negative, zero, of
// three decimals and with grosze, a document without lines and a cancelled line left out.
TEST_P(ReceiptsDbTest, TheLinesBreakdownFileIsTheWorkbookTheLibraryWritesOfItsCellsInEveryOrder) {
    struct Doc {
        QString id, dwy, dfa, fak, nrR, dwyShown, dfaShown;
        int nr;
        double wart;
    };
    const QList<Doc> docs{
        {"Y1", "20240131", "20240131", "FV \"1\"/01 & 2<3", "ZAK/1/2024", "31 sty 2024",
         "31 sty 2024", 1, 30},
        {"Y2", "20241231", "20240229", "Faktura żółć", "ZAK/2/2024", "31 gru 2024", "29 lut 2024",
         2, 70},
        {"Y3", "20240229", "20241231", "", "ZAK/3/2024", "29 lut 2024", "31 gru 2024", 3, 10},
        {"Y4", "20240630", "20240630", "FV 4", "ZAK/4/2024", "30 cze 2024", "30 cze 2024", 4, 90},
    };
    for (const Doc& d : docs)
        ASSERT_EQ(InsertRow("zakupy", {{"ID", d.id}, {"Typ", QString("ZAK")}, {"Rej", QString("ZAK")},
                                       {"Nr", d.nr}, {"NrR", d.nrR}, {"Fak", d.fak}, {"Dwy", d.dwy},
                                       {"Dfa", d.dfa}, {"Tpl", d.dwy}, {"Alias", "D" + d.id},
                                       {"Wart", d.wart}, {"Zap", 0.0}, {"Wal", QString("PLN")},
                                       {"Kurs", 1.0}, {"RejBOK", d.fak}, {"RejZZ", d.nrR},
                                       {"Akt", kT}, {"Anul", QString("N")}, {"Wers", 0}}),
                  1)
            << S(LastExecError);
    struct LineRow {
        QString id, idf, kod, kat, jm, nazw;
        double il, cn, cb, vn, vb;  // the line's values as the export makes them
        QString anul = "N";
    };
    const QString longName = QString("Długi opis ąęśćżźńół \"i\" & a < b; ").repeated(32);
    ASSERT_GE(longName.size(), 1050);
    ASSERT_LE(longName.size(), 1150);
    const QList<LineRow> lines{
        {"A1", "Y1", "ŻÓŁW-1", "KAT&1", "szt", "Zażółć gęślą jaźń \"cudzysłów\" & a < b", 2, 12.34,
         15.18, 24.68, 30.36},
        {"A2", "Y1", "", "", "", "", 1.235, 4, 4.92, 4.94, 6.08},
        {"A3", "Y1", "KOD 3", "K3", "kg", "linia pierwsza\nlinia druga\tz tabulatorem", 0.5, 0, 0,
         0, 0},
        {"B1", "Y2", "B", "KB", "szt", longName, 3, 0.01, 0.01, 0.03, 0.03},
        {"B2", "Y2", "C", "KC", "szt", QString("Sterujące\x01znaki\x1f i \r powrót"), 1, 999999.99,
         1229999.99, 999999.99, 1229999.99},
        {"D1", "Y4", "A", "KA", "szt", "Zwrot", -2, 12.34, 15.18, -24.68, -30.36},
        {"D2", "Y4", "E", "KE", "szt", "Anulowana", 1, 5, 6.15, 5, 6.15, "T"},
    };
    for (const LineRow& l : lines)
        ASSERT_EQ(InsertRow("spec", {{"ID", l.id}, {"IDf", l.idf}, {"Kod", l.kod}, {"Kat", l.kat},
                                     {"JM", l.jm}, {"Nazw", l.nazw}, {"il", l.il}, {"CN", l.cn},
                                     {"CB", l.cb}, {"Typ", QString("ZAK")}, {"Akt", kT},
                                     {"Anul", l.anul}, {"Wers", 0}}),
                  1)
            << S(LastExecError);
    const QStringList captions{"Data wyst.", "Nr Faktury", "Data rejestracji", "Nr Rejestru",
                               "Kod towaru", "Nazwa towaru", "Nr katalogowy", "Ilość", "JM",
                               "Cena zakupu netto", "Cena zakupu brutto", "Wartość zakupu netto",
                               "Wartość zakupu brutto"};
    // A number as the list shows it: up to three decimals after a comma.
    const auto shown = [](double v) {
        QString s = QString::number(v, 'f', 3);
        while (s.endsWith('0')) s.chop(1);
        if (s.endsWith('.')) s.chop(1);
        return s == "-0" ? QString("0") : s.replace('.', ',');
    };
    const auto cents = [](double v) { return std::round(v * 100) / 100; };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (int sort = 0; sort <= 8; ++sort) {
        SCOPED_TRACE(sort);
        TRegisterFilter f;
        f.from = "20240101";
        f.to = "20241231";
        f.sort = sort;
        // The documents in the list's order, as the driver runs the list's own statement.
        QStringList listed;
        ASSERT_NO_FATAL_FAILURE(ReadListedDocuments(f, listed));
        ASSERT_EQ(listed.size(), docs.size());

        // The export as the window's click writes it, into the file the save dialog answers.
        ASSERT_TRUE(QDir(dir.path()).mkpath(QString("got%1").arg(sort)) &&
                    QDir(dir.path()).mkpath(QString("want%1").arg(sort)));
        const QString got = dir.filePath(QString("got%1/SpecyfikacjePZ.xlsx").arg(sort));
        const QString want = dir.filePath(QString("want%1/SpecyfikacjePZ.xlsx").arg(sort));
        TExportTable exported;
        ASSERT_TRUE(ExportLineSpecification(f, "Nr katalogowy", exported)) << S(LastExecError);
        TestUi().fileAnswers = {got};
        ASSERT_TRUE(ExportTableToExcel(exported, "SpecyfikacjePZ.xls"));

        // The same cells written by the library.
        lxw_workbook* wb = workbook_new(QFile::encodeName(want).constData());
        ASSERT_TRUE(wb);
        lxw_worksheet* ws = workbook_add_worksheet(wb, "SpecyfikacjePZ");
        QHash<int, lxw_format*> formats;  // by decimals, made as first used
        QList<double> widths(captions.size(), 0);
        const auto widen = [&](int column, const QString& text) {
            int longest = 0;
            for (const QString& line : text.split('\n')) longest = std::max(longest, int(line.size()));
            if (longest > 0)
                widths[column] = std::max(widths[column], std::clamp(longest + 2.0, 3.0, 100.0));
        };
        int row = 0;
        const auto text = [&](int column, const QString& t) {
            if (t.isEmpty()) return;
            worksheet_write_string(ws, lxw_row_t(row), lxw_col_t(column), t.toUtf8().constData(),
                                   nullptr);
            widen(column, t);
        };
        const auto number = [&](int column, double v) {
            const QString s = shown(v);
            const int comma = int(s.indexOf(','));
            const int decimals = comma < 0 ? 0 : int(s.size()) - comma - 1;
            if (!formats.contains(decimals)) {
                lxw_format* fmt = workbook_add_format(wb);
                format_set_num_format(
                    fmt, (decimals ? "0." + QString(decimals, '0') : QString("0")).toUtf8().constData());
                formats.insert(decimals, fmt);
            }
            worksheet_write_number(ws, lxw_row_t(row), lxw_col_t(column), v, formats[decimals]);
            widen(column, s);
        };
        for (int c = 0; c < captions.size(); ++c) text(c, captions[c]);
        for (const QString& id : listed) {
            const auto d = std::find_if(docs.begin(), docs.end(), [&](const Doc& x) { return x.id == id; });
            ASSERT_NE(d, docs.end()) << S(id);
            double net = 0, gross = 0;
            for (const LineRow& l : lines) {
                if (l.idf != id || l.anul == "T") continue;
                ++row;
                text(0, d->dfaShown);
                text(1, " " + d->fak);
                text(2, d->dwyShown);
                text(3, " " + d->nrR);
                text(4, " " + l.kod);
                text(5, l.nazw);
                text(6, " " + l.kat);
                number(7, l.il);
                text(8, l.jm);
                number(9, l.cn);
                number(10, l.cb);
                number(11, l.vn);
                number(12, l.vb);
                net += l.vn;
                gross += l.vb;
            }
            ++row;
            text(0, "Razem");
            number(11, cents(net));
            number(12, cents(gross));
            ++row;  // the empty row after each document
        }
        for (int c = 0; c < widths.size(); ++c)
            if (widths[c] > 0) worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), widths[c], nullptr);
        ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);

        const auto written = test::PartsBesideTheTime(got);
        const auto expected = test::PartsBesideTheTime(want);
        ASSERT_EQ(written.size(), expected.size());
        ASSERT_GE(written.size(), 9);
        for (int i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(S(written[i].first), S(expected[i].first));
            EXPECT_TRUE(written[i].second == expected[i].second)
                << S(expected[i].first) << "\n" << written[i].second.left(3000).toStdString()
                << "\n" << expected[i].second.left(3000).toStdString();
        }
    }
}

TEST_P(ReceiptsDbTest, PaymentsNotedOnTheInvoiceKeepThePaidDateInStep) {
    ASSERT_EQ(InsertRow("zakupy", {{"ID", QString("Z1")}, {"Typ", QString("ZAK")}, {"Wart", 100.0},
                                   {"Zap", 0.0}, {"Akt", kT}, {"Anul", QString("N")}, {"Wers", 0}}),
              1);
    auto col = [&](const QString& c) {
        return QueryValue("SELECT " + c + " FROM " + Tab("zakupy") + " WHERE ID = 'Z1'");
    };
    test::ExpectAtomicAtEveryStatement(
        [&] {
            const bool ok = RecordPaymentOnInvoice("Z1", 100, "20240305");
            return test::SaveOutcome{ok, ok ? QString() : LastExecError};
        },
        {"zakupy"});
    EXPECT_DOUBLE_EQ(col("Zap").toDouble(), 100);
    EXPECT_EQ(col("Dpl").toString(), "20240305");
    ASSERT_TRUE(RecordPaymentOnInvoice("Z1", -100, "20240306"));
    EXPECT_DOUBLE_EQ(col("Zap").toDouble(), 0);
    EXPECT_EQ(col("Dpl").toString(), "");
    ASSERT_TRUE(SetAmountStillDue("Z1", 0));
    EXPECT_DOUBLE_EQ(col("Zap").toDouble(), 100);
}


// ---- farmer and internal invoices -------------------------------------------------------------

TEST_P(ReceiptsDbTest, FarmerAndInternalInvoicesFromAPurchase) {
    AddCard("A");
    ASSERT_EQ(InsertRow("zakupy", {{"ID", QString("P1")}, {"Typ", QString("ZAK")}, {"NrR", QString("ZAK/1/2024")},
                                   {"Alias", QString("ROLNIK")}, {"Nazw", QString("Jan")}, {"Nazw2", QString("Kowalski")},
                                   {"Dwy", QString("20240310")}, {"Tpl", QString("20240320")},
                                   {"Dfa", QString("20240309")},
                                   {"N0", 1.0}, {"N1", 100.0}, {"N2", 50.0}, {"N3", 10.0}, {"V1", 8.0},
                                   {"V2", 11.5}, {"V3", 0.5}, {"Wart", 181.0}, {"Zap", 0.0}, {"Kurs", 1.0},
                                   {"NB", QString("N")}, {"Wal", QString("PLN")},
                                   {"Notk", QString("<DOW>AB123</DOW><NRB>1234</NRB><NBP>T1</NBP>")},
                                   {"Akt", kT}, {"Anul", QString("N")}, {"Wers", 0}}),
              1);
    TPurchaseLine l = Line("A", 2, 50);
    l.ID = "L1";
    l.IDf = "P1";
    l.Akt = kT;
    ASSERT_EQ(InsertRow("spec", SalesLineRow(l)), 1);
    const QDate date(2024, 3, 15);
    TFarmerOptions o;
    o.roundToZloty = true;
    for (int round = 1; round <= 2; ++round) {
        test::ExpectAtomicAtEveryStatement(
            [&] {
                test::ArmFaultsHere();
                const TIssued r = IssueFarmerInvoice("P1", "RR", date, o);
                test::DisarmFaultsHere();
                return test::SaveOutcome{r.ok, r.error};
            },
            {"zakupy", "dok", "defs"}, true);
        // Issued again, the farmer invoice takes the place of the first one under the same key.
        EXPECT_EQ(Count("dok", "ID = 'P1'"), 1);
        EXPECT_EQ(QueryValue("SELECT Nr FROM " + Tab("dok") + " WHERE ID = 'P1'").toInt(), round);
    }
    TDataSet d;
    ASSERT_TRUE(OpenQuery(d, "SELECT * FROM " + Tab("dok") + " WHERE ID = 'P1'"));
    EXPECT_EQ(d.Str("Typ"), "VRR");
    EXPECT_DOUBLE_EQ(d.Float("N4"), 111);  // N0 + N1 + N3: the basic rate is left out
    EXPECT_DOUBLE_EQ(d.Float("V4"), 8.5);
    EXPECT_EQ(d.Str("Dni").toInt(), 10);
    EXPECT_EQ(d.Str("Inf"), "<R>1</R><NG>Kowalski</NG><dow>AB123</dow><dn></dn><prz></prz><nazwb></nazwb>"
                            "<nrb>1234</nrb><dz></dz><FUND1Z>T</FUND1Z><RR14>N</RR14>");
    EXPECT_EQ(QueryValue("SELECT Fak FROM " + Tab("zakupy") + " WHERE ID = 'P1'").toString(), d.Str("NrR"));

    // An acquisition in forints at 1.0366 for 100: the internal invoice keeps the units.
    ASSERT_EQ(UpdateRowById("zakupy", {{"Wal", QString("HUF")}, {"Kurs", 1.0366}, {"przel", 100}},
                            "P1"),
              1);
    const TIssued first = IssueInternalInvoice("P1", "WEW", date);
    ASSERT_TRUE(first.ok) << S(first.error);
    test::ExpectAtomicAtEveryStatement(
        [&] {
            test::ArmFaultsHere();
            const TIssued r = IssueInternalInvoice("P1", "WEW", date);
            test::DisarmFaultsHere();
            return test::SaveOutcome{r.ok, r.error};
        },
        {"zakupy", "faktury", "spec", "defs", "towary"}, true);
    EXPECT_EQ(Count("faktury", "Typ = 'VWE'"), 2);
    TDataSet f;
    ASSERT_TRUE(OpenQuery(f, "SELECT * FROM " + Tab("faktury") + " WHERE Nr = 2"));
    ASSERT_FALSE(f.Eof());
    EXPECT_DOUBLE_EQ(f.Float("Wart"), 181);
    EXPECT_EQ(f.Str("Defn"), "T1");
    EXPECT_EQ(int(f.Float("Przel")), 100);
    EXPECT_EQ(Count("spec", "IDf = ? AND przel = 1", {f.Str("ID")}), Count("spec", "IDf = ?", {f.Str("ID")}));
    EXPECT_EQ(QueryValue("SELECT RejVWE FROM " + Tab("zakupy") + " WHERE ID = 'P1'").toString(), f.Str("NrR"));
    EXPECT_EQ(Count("spec", "IDf = ? AND Typ = 'VWE' AND PR = 'I'", {f.Str("ID")}), 1);
    EXPECT_DOUBLE_EQ(Stan("A"), 0);  // no stock moves
}

// A correction takes back no more than the purchase still holds after its saved corrections: to
// the last unit, not one thousandth more; a draft of another correction does not count, nor one
// of another purchase.
TEST_P(ReceiptsDbTest, ACorrectionReturnsNoMoreThanThePurchaseStillHolds) {
    AddCard("A");
    for (const char* id : {"P1", "P2"})
        ASSERT_EQ(InsertRow("zakupy", {{"ID", QString(id)}, {"Typ", QString("ZAK")}, {"NB", QString("N")},
                                       {"NrR", "ZAK/" + QString(id) + "/2024"}, {"Alias", QString("HURT")},
                                       {"Akt", kT}, {"Anul", QString("N")}, {"Wers", 0}}),
                  1);
    Bought("P1", "A", 5);
    Bought("P2", "A", 100);
    int nr = 0;
    // A correction of the purchase with one pair: `was` of A down to `shouldBe`.
    auto correct = [&](const QString& purchase, double was, double shouldBe, bool save) {
        TCorrectionHeader h;
        EXPECT_TRUE(NewCorrectionOf(purchase, h));
        h.ID = "K" + QString::number(++nr);
        h.Rej = "KZK";
        h.Nr = nr;
        h.Rok = "2024";
        h.Mc = "03";
        h.NrR = "KZK/" + QString::number(nr) + "/2024";
        h.Dwy = "20240315";
        TPairSide w, sb;
        TPurchaseLine a = Line("A", was, 10);
        a.Mag = "1";
        PairFromPurchaseLine(a, "N", false, w, sb);
        sb.il = shouldBe;
        if (!AddCorrectionPair(h, w, sb)) return LastExecError;
        return save ? SaveCorrection(h, true) : QString();
    };
    const QString refused = ReturnAboveSoldText + "A ";
    EXPECT_EQ(S(correct("P1", 5, 3, true)), "");            // 2 back, 3 left
    EXPECT_EQ(S(correct("P1", 3, 3.5, true)), "");          // 0.5 more bought: 3.5 left
    EXPECT_EQ(S(correct("P1", 3.5, 0, false)), "");         // a draft of the whole rest
    EXPECT_EQ(S(correct("P1", 3.5, 0, true)), "");          // the draft above does not count
    EXPECT_EQ(S(correct("P1", 0.001, 0, false)), S(refused + FormatQuantity(0.0)));
    EXPECT_EQ(S(correct("P2", 100, 0, true)), "");          // another purchase's own goods
    EXPECT_DOUBLE_EQ(Stan("A"), -2 + 0.5 - 3.5 - 3.5 - 100);
    EXPECT_EQ(Count("spec", "IDf = ? AND Typ IN ('KZM', 'KZP')", {QString("K5")}), 0) << "refused pair";
    // Saving the draft now would take back the 3.5 a second time.
    TCorrectionHeader draft;
    ASSERT_TRUE(LoadCorrectionHeader("K3", draft));
    EXPECT_EQ(S(SaveCorrection(draft, true)), S(refused + FormatQuantity(0.0)));
    EXPECT_EQ(Count("zakupy", "ID = ? AND Akt = ?", {QString("K3"), QString("$")}), 1);
}

// Run as a child process: one workstation saving the purchase correction draft ID at the agreed
// moment. Exit code 0 saved, 3 refused.
TEST(PurchaseCorrectionStations, DISABLED_SavingStation) {
    test::StationSession station;
    if (HasFatalFailure()) return;
    const QString id = station.Value("ID");
    station.Kontrol().ComputerName = "KOMP" + id;
    TCorrectionHeader h;
    ASSERT_TRUE(LoadCorrectionHeader(id, h)) << S(LastExecError);
    station.WaitForStart();
    const QString refusal = SaveCorrection(h, true);
    test::ReportStation(refusal.isEmpty(), refusal.isEmpty() ? QString("saved") : refusal);
}

// Run as a child process: one workstation saving its new goods receipt ID as PZ/1/2024 at the
// agreed moment. Exit code 0 saved, 3 refused.
TEST(ReceiptStations, DISABLED_SavingStation) {
    test::StationSession station;
    if (HasFatalFailure()) return;
    TReceiptHeader h;
    h.ID = station.Value("ID");
    h.Rej = "PZ";
    h.Nr = 1;
    h.Rok = "2024";
    h.Mc = "03";
    h.NrR = "PZ/1/2024";
    h.Dwy = "20240310";
    h.Alias = "HURT";
    h.Nazw = "Hurtownia";
    h.NB = "N";
    station.WaitForStart();
    const QString refusal = SaveReceiptHeader(h, true);
    test::ReportStation(refusal.isEmpty(), refusal.isEmpty() ? QString("saved") : refusal);
}

class PurchaseDocumentStationsTest : public ReceiptsDbTest {};

// Four stations save a new goods receipt under the same number at the same moment: one is saved,
// the others are told the number is taken.
TEST_P(PurchaseDocumentStationsTest, StationsSavingOneReceiptNumberAtOnceNeverBothGetIt) {
    QList<QMap<QString, QString>> entries;
    for (int i = 1; i <= 4; ++i) entries << QMap<QString, QString>{{"ID", "R" + QString::number(i)}};
    int saved = 0;
    for (const test::StationOutcome& o : test::RunStations(db_->Settings(), "ReceiptStations.DISABLED_SavingStation", entries)) {
        if (o.exitCode == 0) ++saved;
        else if (GetParam() == test::Engine::MySql) {
            EXPECT_TRUE(o.output.contains("Dokument z nr PZ/1/2024 jest już zapisany")) << o.output.right(2000).constData();
        }
    }
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(Count("dok", "Typ = 'PZ' AND Nr = 1"), 1);
}

// Two stations each return the purchase's whole 5 of A in a correction of their own and save at
// the same moment: one is saved, the other is refused and stays a draft.
TEST_P(PurchaseDocumentStationsTest, TwoCorrectionsSavedAtOnceNeverReturnMoreThanWasBought) {
    AddCard("A");
    ASSERT_EQ(InsertRow("zakupy", {{"ID", QString("P1")}, {"Typ", QString("ZAK")}, {"NB", QString("N")},
                                   {"NrR", QString("ZAK/1/2024")}, {"Alias", QString("HURT")},
                                   {"Akt", kT}, {"Anul", QString("N")}, {"Wers", 0}}),
              1);
    Bought("P1", "A", 5);
    for (int n : {1, 2}) {
        TCorrectionHeader h;
        ASSERT_TRUE(NewCorrectionOf("P1", h));
        h.ID = "K" + QString::number(n);
        h.Rej = "KZK";
        h.Nr = n;
        h.Rok = "2024";
        h.Mc = "03";
        h.NrR = "KZK/" + QString::number(n) + "/2024";
        h.Dwy = "20240315";
        TPairSide w, sb;
        TPurchaseLine a = Line("A", 5, 10);
        a.Mag = "1";
        PairFromPurchaseLine(a, "N", true, w, sb);
        ASSERT_TRUE(AddCorrectionPair(h, w, sb)) << S(LastExecError);
    }
    QList<QMap<QString, QString>> entries;
    for (const char* id : {"K1", "K2"}) entries << QMap<QString, QString>{{"ID", id}};
    int saved = 0;
    for (const test::StationOutcome& o : test::RunStations(db_->Settings(), "PurchaseCorrectionStations.DISABLED_SavingStation", entries)) {
        if (o.exitCode == 0) ++saved;
        // On a server the second waits for the first and counts what it took back; an SQLite
        // file may refuse it the write itself while the first holds it.
        else if (GetParam() == test::Engine::MySql) {
            EXPECT_TRUE(o.output.contains(ReturnAboveSoldText.toUtf8())) << o.output.right(2000).constData();
        }
    }
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(Count("zakupy", "ID IN ('K1', 'K2') AND Akt <> '$'"), 1);
}

// Four stations save a correction (each of a purchase of its own) under the same number at the
// same moment: one is saved, the others are told the number is taken and keep their drafts.
TEST_P(PurchaseDocumentStationsTest, StationsSavingOneNumberAtOnceNeverBothGetIt) {
    AddCard("A");
    for (int n = 1; n <= 4; ++n) {
        const QString id = "P" + QString::number(n);
        ASSERT_EQ(InsertRow("zakupy", {{"ID", id}, {"Typ", QString("ZAK")}, {"NB", QString("N")},
                                       {"NrR", "ZAK/" + QString::number(n) + "/2024"}, {"Alias", QString("HURT")},
                                       {"Akt", kT}, {"Anul", QString("N")}, {"Wers", 0}}),
                  1);
        Bought(id, "A", 5);
    }
    QStringList ids;
    for (int n = 1; n <= 4; ++n) {
        TCorrectionHeader h;
        ASSERT_TRUE(NewCorrectionOf("P" + QString::number(n), h));
        h.ID = "K" + QString::number(n);
        h.Rej = "KZK";
        h.Nr = 1;
        h.Rok = "2024";
        h.Mc = "03";
        h.NrR = "KZK/1/2024";
        h.Dwy = "20240315";
        TPairSide w, sb;
        TPurchaseLine a = Line("A", 1, 10);
        a.Mag = "1";
        PairFromPurchaseLine(a, "N", true, w, sb);
        ASSERT_TRUE(AddCorrectionPair(h, w, sb)) << S(LastExecError);
        ids << h.ID;
    }
    QList<QMap<QString, QString>> entries;
    for (const QString& id : ids) entries << QMap<QString, QString>{{"ID", id}};
    int saved = 0;
    for (const test::StationOutcome& o : test::RunStations(db_->Settings(), "PurchaseCorrectionStations.DISABLED_SavingStation", entries)) {
        if (o.exitCode == 0) ++saved;
        else if (GetParam() == test::Engine::MySql) {
            EXPECT_TRUE(o.output.contains("Dokument z nr KZK/1/2024 jest już zapisany")) << o.output.right(2000).constData();
        }
    }
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(Count("zakupy", "Typ = 'KZK' AND Akt <> '$'"), 1);
}

// A second station noting a payment on the same purchase invoice inside the first one's open
// transaction, after that one read the invoice: both payments stay. On a server only (an SQLite
// file takes one writer at a time from the start of its transaction).
class PurchasePaymentRaceTest : public ReceiptsDbTest {};

TEST_P(PurchasePaymentRaceTest, TwoStationsNotingPaymentsOnOneInvoiceKeepBoth) {
    ASSERT_EQ(InsertRow("zakupy", {{"ID", QString("Z1")}, {"Typ", QString("ZAK")}, {"Wart", 100.0},
                                   {"Zap", 0.0}, {"Akt", kT}, {"Anul", QString("N")}, {"Wers", 0}}),
              1);
    QString error;
    ASSERT_TRUE(dm_->OpenSecond(db_->Settings(), &error)) << S(error);
    bool ok = false;
    {
        Transaction tx;
        ASSERT_TRUE(tx.Started()) << S(LastExecError);
        ASSERT_DOUBLE_EQ(
            QueryValue("SELECT Zap FROM " + Tab("zakupy") + " WHERE ID = 'Z1'").toDouble(), 0);
        ASSERT_TRUE(RecordPaymentOnInvoice("Z1", 30, "20240305", 2)) << S(LastExecError);
        ok = RecordPaymentOnInvoice("Z1", 40, "20240306") && tx.Commit();
    }
    dm_->CloseSecond();
    // Never the first station's 40 written over the other's 30.
    EXPECT_DOUBLE_EQ(
        QueryValue("SELECT Zap FROM " + Tab("zakupy") + " WHERE ID = 'Z1'").toDouble(),
        ok ? 70 : 30)
        << S(LastExecError);
    if (GetParam() == test::Engine::MySql) EXPECT_TRUE(ok) << S(LastExecError);
}

INSTANTIATE_TEST_SUITE_P(Engines, ReceiptsDbTest, test::AllEngines(), test::EngineNamer());
// Processes of their own share a server database and an SQLite file (an embedded Firebird file
// belongs to one process).
INSTANTIATE_TEST_SUITE_P(Shared, PurchaseDocumentStationsTest,
                         ::testing::Values(test::Engine::SQLite, test::Engine::MySql),
                         test::EngineNamer());
INSTANTIATE_TEST_SUITE_P(Servers, PurchasePaymentRaceTest,
                         ::testing::Values(test::Engine::MySql, test::Engine::Firebird),
                         test::EngineNamer());

}  // namespace
}  // namespace trovela
