// The correction editor's work on every engine: a table of corrections of the kinds met in a firm
// (quantity down, price down, return of all lines, a correction of a correction, a retail return,
// an export invoice) with their pairs, differences and stock through the save; the stock after a
// save, after deleting a saved correction's pairs and after a discarded draft; the save broken at
// every statement with a payout in cash and by bank; the checks; the number change.
#include <gtest/gtest.h>

#include <functional>

#include "sales/editor/SalesTotals.h"

#include <algorithm>

#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/Values.h"
#include "core/tests/KontrolTest.h"
#include "core/tests/SaveFaults.h"
#include "core/tests/Stations.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "sales/corrections/CorrectionEditor.h"
#include "sales/corrections/CorrectionRecord.h"
#include "shell/Tdane.h"

namespace trovela {
namespace {

using test::S;

struct Line {
    QString kod;
    double il, price;  // price of the document's basis
    QString label;
    double rate;
    int cls;
};

class CorrectionEditorTest : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"defs", "towary", "spec", "faktury", "uzytak", "klienci",
                                    "platn", "platny", "rapkb"});
        if (HasFatalFailure()) return;
        test::ResetKontrolSession();
        VatLabelPreferential = "8%";
        RightS3 = "T";
        DefaultBankAccount = "11 2222";
        kontrol_ = std::make_unique<TFkontrol>();
        Fkontrol = kontrol_.get();
        kontrol_->ComputerName = "KOMP1";
        test::TestUi().Reset();
        for (const char* k : {"A", "B", "C"}) AddCard(k, 100);
    }
    void TearDown() override {
        Fkontrol = nullptr;
        kontrol_.reset();
        Settings().Clear();
        RightS3.clear();
        DefaultBankAccount.clear();
        EngineTest::TearDown();
    }
    void AddCard(const QString& kod, double stan) {
        ASSERT_EQ(InsertRow("towary", {{"ID", "T." + kod},
                                       {"Kod", kod},
                                       {"Mag", QString("1")},
                                       {"Nazw", "Towar " + kod},
                                       {"TU", QString("T")},
                                       {"BO", stan},
                                       {"PZ", 0.0},
                                       {"RO", 0.0},
                                       {"STAN", stan},
                                       {"Akt", QString("N")},
                                       {"Anul", QString("N")},
                                       {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }
    double Stan(const QString& kod) {
        return QueryValue("SELECT STAN FROM " + Tab("towary") + " WHERE Kod = ?", {kod}).toDouble();
    }
    QVariant Col(const QString& table, const QString& col, const QString& id) {
        return QueryValue("SELECT " + col + " FROM " + Tab(table) + " WHERE ID = ?", {id});
    }
    qint64 Count(const QString& table, const QString& where, const QVariantList& p = {}) {
        return QueryValue("SELECT COUNT(*) FROM " + Tab(table) + " WHERE " + where, p)
            .toLongLong();
    }
    // A saved sales document with its lines (by IDpar for a receipt, else by IDf).
    void AddDocument(const QString& id, const QString& typ, const QString& nb,
                     const QList<Line>& lines) {
        TSalesHeader h;
        h.ID = id;
        h.Typ = typ;
        h.Rej = "FV";
        h.Nr = 1;
        h.Rok = "2024";
        h.Mc = "05";
        h.NrR = typ + "/1/2024";
        h.Alias = "ABC";
        h.IDk = "K1";
        h.Nazw = "ABC sp. z o.o.";
        h.NIP = "5260250274";
        h.KodP = "00-001";
        h.Mias = "Łódź";
        h.Ulic = "Polna 1";
        h.Fp = "gotówka";
        h.Dwy = "20240510";
        h.NB = nb;
        h.Akt = "T";
        h.Anul = "N";
        ASSERT_TRUE(WriteDraftHeader("faktury", h, true, false)) << S(LastExecError);
        ASSERT_EQ(UpdateRowById("faktury", {{"Akt", QString("T")}, {"Anul", QString("N")}}, id), 1);
        int n = 0;
        for (const Line& x : lines) {
            TSalesLine l;
            l.ID = id + ".L" + QString::number(++n);
            (typ == "PAR" ? l.IDpar : l.IDf) = id;
            l.Typ = typ;
            l.NrR = h.NrR;
            l.Kod = x.kod;
            l.Nazw = "Towar " + x.kod;
            l.JM = "szt";
            l.il = x.il;
            l.NB = nb;
            if (nb == "B") {
                l.CB = x.price;
                l.CN = NetFromGross2(x.price, x.rate);
            } else {
                l.CN = x.price;
                l.CB = GrossFromNet2(x.price, x.rate);
            }
            l.NVat = x.label;
            l.Vat = x.rate;
            l.stVAT = x.cls;
            l.Akt = "T";
            ASSERT_EQ(InsertRow("spec", SalesLineRow(l)), 1) << S(LastExecError);
        }
    }
    // A new correction of the document, as the editor prepares it: the provisional header,
    // then one pair per corrected line by the mode (or the new quantity/price given).
    struct Fix {
        QString mode;       // "zw" return, "" as given
        double qty = -1;    // >= 0: the "should be" quantity
        double price = -1;  // >= 0: the "should be" price
    };
    TSalesHeader Prepare(const QString& correctedId, const QString& docId,
                         const QList<Fix>& fixes) {
        TSalesHeader c;
        EXPECT_TRUE(LoadSalesHeader("faktury", correctedId, c));
        const TCorrectionKind k = CorrectionKindFor(c.Typ, {});
        TSalesHeader h = NewCorrectionHeader(c, k.kind, docId, QDate(2024, 6, 3));
        if (!k.title.isEmpty() && c.NB.isEmpty()) h.NB = "B";
        h.Rej = "FK";
        h.Nr = 1;
        h.Rok = "2024";
        h.Mc = "06";
        h.NrR = "FK/1/2024/06";
        EXPECT_TRUE(WriteCorrectionHeader(h, {c.NrR, c.Dwy}, true)) << S(LastExecError);
        QList<TSalesLine> lines;
        EXPECT_TRUE(LoadCorrectedLines(correctedId, {}, lines));
        if (!fixes.isEmpty()) EXPECT_EQ(lines.size(), fixes.size());
        for (int i = 0; i < lines.size() && i < fixes.size(); ++i) {
            TCorrectionPairInput in = PairInputFromLine(lines[i], h.NB, fixes[i].mode);
            if (fixes[i].qty >= 0) in.shouldBe.il = fixes[i].qty;
            if (fixes[i].price >= 0) in.shouldBe.price = fixes[i].price;
            const TPairResult r = AddSalesCorrectionPair(h, in, h.NB);
            EXPECT_TRUE(r.ok) << S(r.message);
        }
        return h;
    }
    TCorrectionSaveRequest Request(const TSalesHeader& h, double payNow = 0, bool cash = true) {
        TCorrectionSaveRequest rq;
        rq.header = h;
        rq.typedNr = 1;
        rq.payNow = payNow;
        rq.cash = cash;
        rq.bank = !cash;
        rq.account = "11 2222";
        rq.bankName = "Bank Polski";
        return rq;
    }
    std::unique_ptr<TFkontrol> kontrol_;
};

// The kinds of correction a firm makes: each row the corrected document, how its lines are
// corrected, and the hand-computed kind, differences and stock of goods A, B and C.
TEST_P(CorrectionEditorTest, TableOfCorrectionsThroughTheSave) {
    // the correction corrected in the fourth case: 5 of A down to 3 (stock +2)
    AddDocument("V0", "VAT", "N", {{"A", 5, 10, "23%", 23, 2}});
    const TSalesHeader first = Prepare("V0", "K0", {{"", 3}});
    ASSERT_TRUE(SaveSalesCorrection(Request(first)).ok);
    ASSERT_DOUBLE_EQ(Stan("A"), 102);
    struct Case {
        const char* name;
        QString typ, nb;
        QList<Line> lines;
        QList<Fix> fixes;
        QString kind;
        double net, vat, gross;
        double dA, dB, dC;  // stock changes
    };
    const QList<Case> cases = {
        {"quantity down", "VAT", "N", {{"A", 5, 10, "23%", 23, 2}}, {{"", 3}}, "KOR",
         -20, -4.60, -24.60, 2, 0, 0},
        {"price down", "VAT", "N", {{"B", 2, 100, "23%", 23, 2}}, {{"", -1, 90}}, "KOR",
         -20, -4.60, -24.60, 0, 0, 0},
        {"return of all lines", "VAT", "N",
         {{"A", 5, 10, "23%", 23, 2}, {"C", 2, 50, "8%", 8, 1}}, {{"zw"}, {"zw"}}, "KOR",
         -150, -19.50, -169.50, 5, 0, 2},
        // the earlier correction's rows are its lines: the "was" row −5, the "should be" row 3;
        // returning both takes back the 2 that the first one gave to stock
        {"correction of a correction", "", "", {}, {{"zw"}, {"zw"}}, "KOR",
         20, 4.60, 24.60, -2, 0, 0},
        {"retail return", "PAR", "B", {{"B", 2, 12.30, "23%", 23, 2}}, {{"zw"}}, "KPA",
         -20, -4.60, -24.60, 0, 2, 0},
        {"export invoice", "EXP", "N", {{"C", 4, 25, "0%", 0, 0}}, {{"", -1, 20}}, "KOR",
         -20, 0, -20, 0, 0, 0},
    };
    int n = 0, k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString doc = c.typ.isEmpty() ? QString("K0") : "D" + QString::number(++n);
        if (!c.typ.isEmpty()) AddDocument(doc, c.typ, c.nb, c.lines);
        const double a = Stan("A"), b = Stan("B"), cc = Stan("C");
        const QString id = "KX" + QString::number(++k);
        TSalesHeader h = Prepare(doc, id, c.fixes);
        EXPECT_EQ(S(h.Typ), S(c.kind));
        // the stock moves with the pairs, before the save
        EXPECT_NEAR(Stan("A") - a, c.dA, 1e-9);
        EXPECT_NEAR(Stan("B") - b, c.dB, 1e-9);
        EXPECT_NEAR(Stan("C") - cc, c.dC, 1e-9);
        TCorrectionSaveRequest rq = Request(h);
        const TCorrectionSaveResult s = SaveSalesCorrection(rq);
        ASSERT_TRUE(s.ok) << S(s.error);
        // the saved header carries the differences, and the save moved no stock
        EXPECT_NEAR(Col("faktury", "Wart", id).toDouble(), c.gross, 1e-9);
        EXPECT_NEAR(Col("faktury", "V1", id).toDouble() + Col("faktury", "V2", id).toDouble() +
                        Col("faktury", "V4", id).toDouble(),
                    c.vat, 1e-9);
        EXPECT_NEAR(Col("faktury", "N0", id).toDouble() + Col("faktury", "N1", id).toDouble() +
                        Col("faktury", "N2", id).toDouble() + Col("faktury", "N3", id).toDouble() +
                        Col("faktury", "N4", id).toDouble(),
                    c.net, 1e-9);
        EXPECT_EQ(S(Col("faktury", "Akt", id).toString()), "T");
        EXPECT_EQ(S(Col("faktury", "Anul", id).toString()), "N");
        EXPECT_EQ(S(Col("faktury", "NrK", id).toString()),
                  S(Col("faktury", "NrR", doc).toString()));
        EXPECT_EQ(Count("spec", "IDf = ? AND (Akt <> 'T' OR NrR <> ?)", {id, s.header.NrR}), 0);
        EXPECT_NEAR(Stan("A") - a, c.dA, 1e-9);
        EXPECT_NEAR(Stan("B") - b, c.dB, 1e-9);
        EXPECT_NEAR(Stan("C") - cc, c.dC, 1e-9);
        // the corrected document itself is never changed
        EXPECT_EQ(S(Col("faktury", "Akt", doc).toString()), "T");
    }
    // numbers follow the register: one per saved correction
    EXPECT_EQ(Count("faktury", "Rej = 'FK' AND Akt = 'T'"), 7);
    EXPECT_EQ(QueryValue("SELECT MAX(Nr) FROM " + Tab("faktury") + " WHERE Rej = 'FK'").toInt(), 7);
}

// What a retail return may take back of a receipt: the lines the return lists, those kept by
// IDpar and those kept by IDf alike, summed per goods code (2 of A by IDpar, 3 of A by IDf); each
// case the lines of A returned in turn into one correction and whether its last return is taken.
TEST_P(CorrectionEditorTest, AReceiptsLinesByBothLinksBoundWhatItsReturnTakesBack) {
    ASSERT_NO_FATAL_FAILURE(AddDocument("R1", "PAR", "B", {{"A", 2, 12.30, "23%", 23, 2}}));
    QList<TSalesLine> lines;
    ASSERT_TRUE(LoadCorrectedLines("R1", {}, lines));
    ASSERT_EQ(lines.size(), 1);
    TSalesLine byIdf = lines[0];
    byIdf.ID = "R1.L2";
    byIdf.IDf = "R1";
    byIdf.IDpar.clear();
    byIdf.il = 3;
    ASSERT_EQ(InsertRow("spec", SalesLineRow(byIdf)), 1) << S(LastExecError);
    ASSERT_TRUE(LoadCorrectedLines("R1", {}, lines));
    ASSERT_EQ(lines.size(), 2);
    struct Case {
        const char* name;
        QList<int> returned;  // the receipt's lines returned whole, in order
        bool allowed;
        double left;  // refused: what the refusal tells was left to take back
    };
    const Case cases[] = {
        {"each line once", {0, 1}, true, 0},
        {"the line kept by IDpar twice", {0, 0}, true, 0},
        {"the line kept by IDf twice", {1, 1}, false, 2},
        {"the line kept by IDpar three times", {0, 0, 0}, false, 1},
        {"both lines, then one again", {0, 1, 0}, false, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double before = Stan("A");
        const TSalesHeader h = Prepare("R1", "RZ" + QString::number(++n), {});
        TPairResult last;
        for (int i : c.returned)
            last = AddSalesCorrectionPair(h, PairInputFromLine(lines[i], "B", "zw"), "B");
        EXPECT_EQ(last.ok, c.allowed) << S(last.message);
        if (!c.allowed)
            EXPECT_EQ(S(last.message), S(ReturnAboveSoldText + "A " + FormatQuantity(c.left)));
        kontrol_->DiscardUnsavedDocuments(false, "faktury");
        EXPECT_DOUBLE_EQ(Stan("A"), before);
    }
}

TEST_P(CorrectionEditorTest, ACurrencyCorrectionKeepsTheUnitsOfTheCorrectedRate) {
    // A forint invoice at 1.0366 for 100 forints, a euro one at 4.3210 and an old one written
    // before the units were kept (0): the correction and its pairs take the invoice's units.
    struct Case {
        const char* wal;
        double kurs;
        double przel;
        int units;
        double pln;  // the correction's gross difference in PLN: -24.60 in the currency
    };
    int n = 0;
    for (const Case& c : {Case{"HUF", 1.0366, 100, 100, -0.26}, Case{"EUR", 4.321, 1, 1, -106.30},
                          Case{"EUR", 4.321, 0, 1, -106.30}}) {
        SCOPED_TRACE(std::string(c.wal) + " " + std::to_string(c.przel));
        const QString doc = "W" + QString::number(++n), id = "KW" + QString::number(n);
        AddDocument(doc, "VAT", "N", {{"A", 5, 10, "23%", 23, 2}});
        ASSERT_EQ(UpdateRowById("faktury", {{"Wal", QString(c.wal)}, {"Kurs", c.kurs},
                                            {"Przel", c.przel}}, doc),
                  1);
        const TSalesHeader h = Prepare(doc, id, {{"", 3}});
        EXPECT_EQ(h.Przel, c.units);
        // The save writes the header and its pairs: broken at every statement.
        test::ExpectAtomicAtEveryStatement(
            [&] {
                const TCorrectionSaveResult s = SaveSalesCorrection(Request(h));
                return test::SaveOutcome{s.ok, s.error};
            },
            {"faktury", "spec", "towary", "defs", "klienci", "platn", "platny", "rapkb"});
        EXPECT_EQ(Col("faktury", "Przel", id).toInt(), c.units);
        EXPECT_EQ(Count("spec", "IDf = ? AND przel = ?", {id, c.units}), 2);
        TSalesHeader saved;
        ASSERT_TRUE(LoadSalesHeader("faktury", id, saved));
        EXPECT_DOUBLE_EQ(saved.Wart, -24.60);
        EXPECT_DOUBLE_EQ(DocumentInPln(saved, saved.Wart), c.pln);
    }
}

// A correction takes back no more than the corrected invoice still holds after its earlier
// corrections: 5 of A sold, each case an attempt with the quantity already taken back by saved
// corrections and the stock it moves when allowed.
TEST_P(CorrectionEditorTest, NoMoreTakenBackThanTheInvoiceStillHolds) {
    struct Case {
        const char* name;
        QList<double> saved;  // "should be" quantities of A of the saved corrections, in order
        QList<double> draft;  // "should be" quantities of A of the new correction's pairs
        bool allowed;         // whether the new correction's last pair is taken
        double stan;          // stock of A at the end
    };
    const Case cases[] = {
        {"whole return of a line not corrected yet", {}, {0}, true, 105},
        {"a whole return after an earlier return of 2", {3}, {0}, false, 102},
        {"the line returned twice in one correction", {}, {0, 0}, false, 105},
        {"price lowered after a full return", {0}, {5}, true, 105},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // a document of its own number: the corrections find it by number and issue date
        const QString doc = "Q" + QString::number(++n);
        ASSERT_NO_FATAL_FAILURE(AddDocument(doc, "VAT", "N", {{"A", 5, 10, "23%", 23, 2}}));
        ASSERT_EQ(UpdateRowById("faktury", {{"NrR", "FV/" + doc + "/2024"}}, doc), 1);
        ASSERT_EQ(ExecSql("UPDATE " + Tab("spec") + " SET NrR = ? WHERE IDf = ?",
                          {"FV/" + doc + "/2024", doc}),
                  1);
        const double before = Stan("A");
        int k = 0;
        for (double q : c.saved) {
            const TSalesHeader h = Prepare(doc, doc + ".S" + QString::number(++k), {{"", q}});
            ASSERT_TRUE(SaveSalesCorrection(Request(h)).ok);
        }
        QList<TSalesLine> lines;
        ASSERT_TRUE(LoadCorrectedLines(doc, {}, lines));
        const TSalesHeader h = Prepare(doc, doc + ".N", {});
        TPairResult last;
        for (double q : c.draft) {
            TCorrectionPairInput in = PairInputFromLine(lines[0], "N");
            in.shouldBe.il = q;
            // the price lowered: the line's quantity stays
            if (q == 5) in.shouldBe.price = 9;
            last = AddSalesCorrectionPair(h, in, "N");
        }
        EXPECT_EQ(last.ok, c.allowed) << S(last.message);
        if (!c.allowed) EXPECT_TRUE(last.message.startsWith(ReturnAboveSoldText)) << S(last.message);
        EXPECT_NEAR(Stan("A") - before, c.stan - 100, 1e-9);
        kontrol_->DiscardUnsavedDocuments(false, "faktury");
        // the saved corrections' stock stays when the draft goes
        double kept = 0;
        for (double q : c.saved) kept += 5 - q;
        EXPECT_NEAR(Stan("A") - before, kept, 1e-9);
        // back to 100 for the next case
        ASSERT_EQ(UpdateRows("towary", {{"STAN", 100.0}}, "Kod = 'A'"), 1);
    }

    // Two workstations each return the whole line in a draft; the first saves, the second's save
    // is refused and leaves its draft as it was.
    ASSERT_NO_FATAL_FAILURE(AddDocument("Q9", "VAT", "N", {{"A", 5, 10, "23%", 23, 2}}));
    ASSERT_EQ(UpdateRowById("faktury", {{"NrR", QString("FV/Q9/2024")}}, "Q9"), 1);
    const TSalesHeader first = Prepare("Q9", "Q9.1", {{"zw"}});
    const TSalesHeader second = Prepare("Q9", "Q9.2", {{"zw"}});
    EXPECT_DOUBLE_EQ(Stan("A"), 110);
    ASSERT_TRUE(SaveSalesCorrection(Request(first)).ok);
    const TCorrectionSaveResult refused = SaveSalesCorrection(Request(second));
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.error.startsWith(ReturnAboveSoldText)) << S(refused.error);
    EXPECT_EQ(S(Col("faktury", "Akt", "Q9.2").toString()), "$");
    kontrol_->DiscardUnsavedDocuments(false, "faktury");
    EXPECT_DOUBLE_EQ(Stan("A"), 105);
}

TEST_P(CorrectionEditorTest, StockAfterSaveDeletionAndADiscardedDraft) {
    AddDocument("V1", "VAT", "N", {{"A", 5, 10, "23%", 23, 2}, {"B", 3, 10, "23%", 23, 2}});
    // a discarded draft gives everything back and leaves no row
    Prepare("V1", "K1", {{"zw"}, {"", 1}});
    EXPECT_DOUBLE_EQ(Stan("A"), 105);
    EXPECT_DOUBLE_EQ(Stan("B"), 102);
    kontrol_->DiscardUnsavedDocuments(false, "faktury");
    EXPECT_DOUBLE_EQ(Stan("A"), 100);
    EXPECT_DOUBLE_EQ(Stan("B"), 100);
    EXPECT_EQ(Count("faktury", "ID = 'K1'"), 0);
    EXPECT_EQ(Count("spec", "IDf = 'K1'"), 0);

    // saved: a later discard leaves the saved correction and its stock alone
    TSalesHeader h = Prepare("V1", "K2", {{"zw"}, {"", 1}});
    ASSERT_TRUE(SaveSalesCorrection(Request(h)).ok);
    kontrol_->DiscardUnsavedDocuments(false, "faktury");
    EXPECT_DOUBLE_EQ(Stan("A"), 105);
    EXPECT_DOUBLE_EQ(Stan("B"), 102);
    EXPECT_EQ(Count("spec", "IDf = 'K2'"), 4);

    // edited: a new pair not saved goes with its stock on closing; the saved ones stay
    TSalesHeader saved;
    ASSERT_TRUE(LoadSalesHeader("faktury", "K2", saved));
    QList<TSalesLine> corrected;
    ASSERT_TRUE(LoadCorrectedLines("V1", {}, corrected));
    // the saved correction left 1 of B on the invoice: that one goes back
    TCorrectionPairInput rest = PairInputFromLine(corrected[1], "N", "zw");
    rest.was.il = 1;
    ASSERT_TRUE(AddSalesCorrectionPair(saved, rest, "N").ok);
    EXPECT_DOUBLE_EQ(Stan("B"), 103);
    kontrol_->DiscardUnsavedDocuments(false, "faktury");
    EXPECT_DOUBLE_EQ(Stan("B"), 102);
    EXPECT_EQ(Count("spec", "IDf = 'K2'"), 4);
    EXPECT_EQ(Count("faktury", "ID = 'K2' AND Akt = 'T'"), 1);

    // deleting the saved correction's pairs gives its stock back and rewrites its sums
    QList<TSalesLine> pairs;
    ASSERT_TRUE(LoadSalesCorrectionLines("K2", pairs));
    ASSERT_EQ(pairs.size(), 4);
    ASSERT_TRUE(DeleteSalesCorrectionPair("K2", pairs[0].IDwz).ok);
    ASSERT_TRUE(DeleteSalesCorrectionPair("K2", pairs[2].IDwz).ok);
    EXPECT_DOUBLE_EQ(Stan("A"), 100);
    EXPECT_DOUBLE_EQ(Stan("B"), 100);
    EXPECT_DOUBLE_EQ(Col("faktury", "Wart", "K2").toDouble(), 0);
}

// A saved correction deleted as a whole: its stock comes back by the correction rule (a correction
// of a correction included), broken at every statement.
TEST_P(CorrectionEditorTest, DeletingASavedCorrectionGivesItsStockBack) {
    AddDocument("V1", "VAT", "N", {{"A", 5, 10, "23%", 23, 2}, {"B", 3, 10, "23%", 23, 2}});
    ASSERT_TRUE(SaveSalesCorrection(Request(Prepare("V1", "K1", {{"zw"}, {"", 1}}))).ok);
    ASSERT_TRUE(SaveSalesCorrection(Request(Prepare("K1", "K2", {{"zw"}, {"zw"}, {"zw"}, {"zw"}}))).ok);
    // the second undid the first
    EXPECT_DOUBLE_EQ(Stan("A"), 100);
    EXPECT_DOUBLE_EQ(Stan("B"), 100);
    test::ExpectAtomicAtEveryStatement(
        [&] {
            const bool ok = DeleteSalesCorrection("K1");
            return test::SaveOutcome{ok, ok ? QString() : LastExecError};
        },
        {"faktury", "spec", "towary"});
    // without the first, the second's return of it stands alone
    EXPECT_DOUBLE_EQ(Stan("A"), 95);
    EXPECT_DOUBLE_EQ(Stan("B"), 98);
    EXPECT_EQ(Count("spec", "IDf = 'K1'"), 0);
    EXPECT_EQ(Count("faktury", "ID = 'K1'"), 0);
    ASSERT_TRUE(DeleteSalesCorrection("K2"));
    EXPECT_DOUBLE_EQ(Stan("A"), 100);
    EXPECT_DOUBLE_EQ(Stan("B"), 100);
    EXPECT_FALSE(DeleteSalesCorrection("K2"));
}

// "Zwrot wszystkich": every line returned in one step, broken at every statement.
TEST_P(CorrectionEditorTest, ReturnOfAllLinesIsOneStep) {
    AddDocument("V1", "VAT", "N", {{"A", 5, 10, "23%", 23, 2}, {"B", 3, 10, "8%", 8, 1}});
    const TSalesHeader h = Prepare("V1", "K1", {});
    QList<TSalesLine> lines;
    ASSERT_TRUE(LoadCorrectedLines("V1", {}, lines));
    QList<TCorrectionPairInput> inputs;
    for (const TSalesLine& l : lines) inputs << PairInputFromLine(l, "N", "zw");
    TPairResult done;
    test::ExpectAtomicAtEveryStatement(
        [&] {
            const TPairResult r = AddSalesCorrectionPairs(h, inputs, "N");
            if (r.ok) done = r;
            // a refused or broken step hands the editor no rows
            else EXPECT_TRUE(r.lines.isEmpty());
            return test::SaveOutcome{r.ok, r.message};
        },
        {"spec", "towary", "faktury"});
    EXPECT_DOUBLE_EQ(Stan("A"), 105);
    EXPECT_DOUBLE_EQ(Stan("B"), 103);
    // -61.50 at 23 % and -32.40 at 8 %
    EXPECT_NEAR(Col("faktury", "Wart", "K1").toDouble(), -93.90, 1e-9);
    QList<TSalesLine> pairs;
    ASSERT_TRUE(LoadSalesCorrectionLines("K1", pairs));
    ASSERT_EQ(pairs.size(), 4);
    // the rows the editor is handed are those stored, in the stored order
    auto rows = [](const QList<TSalesLine>& of) {
        QStringList out;
        for (const TSalesLine& l : of)
            out << QString("%1 %2 %3 %4 %5").arg(l.ID, l.IDwz, l.Typ, l.Kod).arg(l.il);
        return out;
    };
    EXPECT_EQ(rows(done.lines), rows(pairs));
    QList<int> positions;
    for (const TSalesLine& l : pairs) positions << l.Poz;
    std::sort(positions.begin(), positions.end());
    EXPECT_EQ(positions, (QList<int>{0, 0, 1, 1}));
}

// The header written again by the editor that wrote it last, read back from the stored row with
// the editor's fields over it: whatever happened since (nothing, the street typed, a pair
// deleted, the corrected number changed, the price basis changed, a rollback), the stored header
// ends with the fields
// and link columns given and the sums of its stored pairs, and a write that changes nothing
// (nothing happened, or a pair deleted, which rewrote the sums) runs no statement, not even a
// commit; a row gone is written whole again with its link.
TEST_P(CorrectionEditorTest, HeaderWrittenAgainKeepsItsLinkAndTheSumsOfItsPairs) {
    AddDocument("V1", "VAT", "N", {{"A", 5, 10, "23%", 23, 2}, {"B", 3, 10, "8%", 8, 1}});
    const auto spoilSums = [](const QString& id) {
        ASSERT_EQ(UpdateRowById("faktury", {{"Wart", 999.0}}, id), 1);
    };
    struct Case {
        const char* name;
        std::function<void(const QString&, TSalesHeader&, TCorrectedRef&)> since;
        const char* nrK;
        double wart = -93.90;  // -61.50 at 23 % and -32.40 at 8 %
        bool writes = true;    // else the write runs no statement, not even a commit
    };
    const Case cases[] = {
        {"nothing", [](const QString&, TSalesHeader&, TCorrectedRef&) {}, "VAT/1/2024", -93.90,
         false},
        {"street", [](const QString&, TSalesHeader& h, TCorrectedRef&) { h.Ulic = "Leśna 2"; },
         "VAT/1/2024"},
        {"pair deleted",
         [](const QString& id, TSalesHeader&, TCorrectedRef&) {
             const QString pair = QueryValue("SELECT IDwz FROM " + Tab("spec") +
                                                 " WHERE IDf = ? AND Kod = 'A'",
                                             {id})
                                      .toString();
             const TPairResult r = DeleteSalesCorrectionPair(id, pair);
             ASSERT_TRUE(r.ok) << S(r.message);
         },
         "VAT/1/2024", -32.40, false},
        {"corrected number",
         [](const QString&, TSalesHeader&, TCorrectedRef& ref) { ref.NrK = "FV/9/2024"; },
         "FV/9/2024"},
        {"price basis",
         [&](const QString& id, TSalesHeader& h, TCorrectedRef&) {
             spoilSums(id);
             h.NB = "B";
         },
         "VAT/1/2024"},
        {"rollback",
         [&](const QString& id, TSalesHeader&, TCorrectedRef&) {
             spoilSums(id);
             Transaction tx;
             tx.Rollback();
         },
         "VAT/1/2024"},
    };
    // The editor's write: the stored row read, the editor's fields over it; statements, when
    // given, gets the count of the write's own statements (the read apart).
    const auto writeAgain = [](const QString& id, TCorrectionHeaderWritten& written,
                               const TCorrectedRef& ref, const TSalesHeader& changes,
                               int* statements = nullptr) {
        TSalesHeader h;
        const bool stored = LoadSalesHeader("faktury", id, h);
        h.ID = id;
        h.Typ = "KOR";
        if (!changes.NB.isEmpty()) h.NB = changes.NB;
        if (!changes.Ulic.isEmpty()) h.Ulic = changes.Ulic;
        bool ok = false;
        const int n = test::StatementsOf(
            [&] { ok = WriteCorrectionHeader(h, ref, true, 0, &written, stored); });
        if (statements) *statements = n;
        return ok;
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = "K" + QString::number(++n);
        Prepare("V1", id, {{"zw"}, {"zw"}});
        TCorrectedRef ref{"VAT/1/2024", "20240510"};
        TCorrectionHeaderWritten written;
        ASSERT_TRUE(writeAgain(id, written, ref, {})) << S(LastExecError);
        TSalesHeader changes;
        c.since(id, changes, ref);
        int statements = -1;
        ASSERT_TRUE(writeAgain(id, written, ref, changes, &statements)) << S(LastExecError);
        EXPECT_EQ(statements > 0, c.writes) << statements;
        EXPECT_EQ(S(Col("faktury", "Ulic", id).toString()),
                  changes.Ulic.isEmpty() ? "Polna 1" : S(changes.Ulic));
        EXPECT_EQ(S(Col("faktury", "NrK", id).toString()), c.nrK);
        EXPECT_EQ(S(Col("faktury", "DWyK", id).toString()), "20240510");
        EXPECT_NEAR(Col("faktury", "Wart", id).toDouble(), c.wart, 1e-9);
        EXPECT_EQ(Count("faktury", "ID = ? AND Akt = '$'", {id}), 1);
    }
    Prepare("V1", "K9", {});
    TCorrectionHeaderWritten written;
    ASSERT_TRUE(writeAgain("K9", written, {"VAT/1/2024", "20240510"}, {}));
    ASSERT_EQ(ExecSql("DELETE FROM " + Tab("faktury") + " WHERE ID = 'K9'"), 1);
    ASSERT_TRUE(writeAgain("K9", written, {"VAT/1/2024", "20240510"}, {})) << S(LastExecError);
    EXPECT_EQ(S(Col("faktury", "NrK", "K9").toString()), "VAT/1/2024");
    EXPECT_EQ(Count("faktury", "ID = 'K9' AND Akt = '$'"), 1);
}

// The save with a refund paid out at once, in cash and by bank: one transaction, broken at
// every statement; the payout's document, allocation and the correction's paid amount.
TEST_P(CorrectionEditorTest, SaveWithPayoutIsAtomicAtEveryStatement) {
    AddDocument("V1", "VAT", "N", {{"A", 5, 10, "23%", 23, 2}});
    AddDocument("V2", "VAT", "N", {{"B", 5, 10, "23%", 23, 2}});
    struct Case {
        QString corrected, id;
        bool cash;
        const char* kind;
        const char* kb;
    } cases[] = {{"V1", "K1", true, "KW", "K"}, {"V2", "K2", false, "BW", "B"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const TSalesHeader h = Prepare(c.corrected, c.id, {{"zw"}});
        TCorrectionSaveRequest rq = Request(h, -61.50, c.cash);
        rq.signer = "Anna Nowak";
        rq.header.Alias = "NOWY" + c.id;  // a buyer without a card gets one
        test::ExpectAtomicAtEveryStatement(
            [&] {
                const TCorrectionSaveResult r = SaveSalesCorrection(rq);
                return test::SaveOutcome{r.ok, r.error};
            },
            {"faktury", "spec", "towary", "defs", "klienci", "platn", "platny", "rapkb"});
        EXPECT_DOUBLE_EQ(Col("faktury", "Zap", c.id).toDouble(), -61.50);
        EXPECT_DOUBLE_EQ(Col("faktury", "Wart", c.id).toDouble(), -61.50);
        EXPECT_EQ(Count("platn", "IDd = ? AND KB = ? AND Ki = 'o' AND Wart = 61.5",
                        {c.id, QString(c.kb)}),
                  1);
        EXPECT_EQ(Count("platny", "IDd = ?", {c.id}), 1);
        EXPECT_EQ(Count("klienci", "Alias = ?", {"NOWY" + c.id}), 1);
        EXPECT_EQ(Count("defs", "Pole = 'OU' AND Nazw = 'Anna Nowak'"), 1);
        // the payout is listed with its sign
        QList<TDocPayment> pays;
        double sum = 0;
        ASSERT_TRUE(LoadCorrectionPayments(c.id, 0, pays, &sum));
        ASSERT_EQ(pays.size(), 1);
        EXPECT_DOUBLE_EQ(pays[0].amount, -61.50);
        EXPECT_DOUBLE_EQ(sum, -61.50);
    }
}

TEST_P(CorrectionEditorTest, PaymentsNeedTheRightAndKeepTheirSign) {
    AddDocument("V1", "VAT", "N", {{"A", 5, 10, "23%", 23, 2}});
    const TSalesHeader h = Prepare("V1", "K1", {{"zw"}});
    RightS3 = "N";
    test::TestUi().Reset();
    const TCorrectionSaveResult refused = SaveSalesCorrection(Request(h, -61.50));
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(S(Col("faktury", "Akt", "K1").toString()), "$");
    EXPECT_EQ(Count("platn", "IDd = 'K1'"), 0);
    // saved without a payment at once; the refund is recorded afterwards, then changed and removed
    RightS3 = "T";
    const TCorrectionSaveResult s = SaveSalesCorrection(Request(h, 0));
    ASSERT_TRUE(s.ok) << S(s.error);
    RightS3 = "N";
    EXPECT_NE(S(RecordCorrectionPayment(s.header, -61.50, true, {}, {}, "20240603")), "OK");
    RightS3 = "T";
    ASSERT_EQ(S(RecordCorrectionPayment(s.header, -61.50, true, {}, {}, "20240603")), "OK");
    EXPECT_DOUBLE_EQ(Col("faktury", "Zap", "K1").toDouble(), -61.50);
    QList<TDocPayment> pays;
    double sum = 0;
    ASSERT_TRUE(LoadCorrectionPayments("K1", 0, pays, &sum));
    ASSERT_EQ(pays.size(), 1);
    EXPECT_DOUBLE_EQ(pays[0].amount, -61.50);
    ASSERT_EQ(S(ChangeCorrectionPayment("K1", pays[0], -50, "20240604")), "OK");
    EXPECT_DOUBLE_EQ(Col("faktury", "Zap", "K1").toDouble(), -50);
    EXPECT_DOUBLE_EQ(Col("platn", "Wart", pays[0].paymentId).toDouble(), 50);
    ASSERT_TRUE(LoadCorrectionPayments("K1", 0, pays, &sum));
    ASSERT_EQ(S(DeleteCorrectionPayment("K1", pays[0])), "OK");
    EXPECT_DOUBLE_EQ(Col("faktury", "Zap", "K1").toDouble(), 0);
    EXPECT_EQ(S(Col("faktury", "Dpl", "K1").toString()), "");
    EXPECT_EQ(Count("platny", "IDd = 'K1'"), 0);
}

TEST_P(CorrectionEditorTest, ChecksOfTheSave) {
    AddDocument("V1", "VAT", "N", {{"A", 5, 10, "23%", 23, 2}});
    auto& ui = test::TestUi();
    TCorrectionChecks c;
    c.kind = "KOR";
    c.docId = "K1";
    c.pairCount = 1;
    c.nip = "5260250274";
    c.buyerName = "ABC";
    c.postalCode = "00-001";
    c.town = "Łódź";
    c.street = "Polna 1";
    c.paymentForm = "gotówka";
    c.rej = "FV";
    c.typedNr = 2;
    c.nextNr = 2;
    c.issueDate = QDate(2024, 5, 20);
    EXPECT_TRUE(CheckCorrectionSave(c).ok);
    // no pairs
    TCorrectionChecks none = c;
    none.pairCount = 0;
    ui.Reset();
    EXPECT_FALSE(CheckCorrectionSave(none).ok);
    EXPECT_EQ(ui.notices.size(), 1);
    // a "KOR" without a postal code stops at its field; a "KPA" without buyer data is saved
    // after the missing NIP is accepted
    TCorrectionChecks noCode = c;
    noCode.postalCode.clear();
    const TCorrectionCheckResult r = CheckCorrectionSave(noCode);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(S(r.hintAt), "Ekp");
    EXPECT_EQ(S(r.hintText), "Wprowadź kod pocztowy odbiorcy");
    TCorrectionChecks kpa;
    kpa.kind = "KPA";
    kpa.pairCount = 1;
    kpa.rej = "FK";
    kpa.typedNr = kpa.nextNr = 1;
    kpa.issueDate = c.issueDate;
    ui.Reset();
    ui.Answer({mrYes});
    EXPECT_TRUE(CheckCorrectionSave(kpa).ok);
    // the number of a saved document of the register is refused
    TCorrectionChecks taken = c;
    taken.typedNr = 1;
    ui.Reset();
    ui.Answer({mrYes});
    EXPECT_FALSE(CheckCorrectionSave(taken).ok);
    ASSERT_FALSE(ui.notices.empty());
    EXPECT_EQ(S(ui.notices.back()), "Dokument z nr FV/1/2024 jest już zapisany");
}

TEST_P(CorrectionEditorTest, NumberChangeIsUniqueInItsRegister) {
    AddDocument("V1", "VAT", "N", {{"A", 1, 10, "23%", 23, 2}});
    AddDocument("V2", "VAT", "N", {{"A", 1, 10, "23%", 23, 2}});
    ASSERT_EQ(UpdateRowById("faktury", {{"Nr", 2}, {"NrR", QString("FV/2/2024")}}, "V2"), 1);
    TNumberChange c;
    c.docId = "V2";
    c.printed = true;
    c.nrR = "VAT/1/2024";  // the printed number of V1
    c.parts = false;
    EXPECT_EQ(S(ChangeDocumentNumber(c)), S(NumberTakenText));
    c.nrR = "FV/7/2024";
    c.parts = true;
    c.rej = "FV";
    c.nr = 1;  // V1's number in the register and year
    c.period = QDate(2024, 5, 1);
    EXPECT_EQ(S(ChangeDocumentNumber(c)), S(NumberTakenText));
    EXPECT_EQ(S(Col("faktury", "NrR", "V2").toString()), "FV/2/2024");
    // a cancelled document keeps its number: neither its parts nor its printed number are free
    ASSERT_EQ(UpdateRowById("faktury", {{"Anul", QString("T")}}, "V1"), 1);
    EXPECT_EQ(S(ChangeDocumentNumber(c)), S(NumberTakenText));
    TNumberChange printed = c;
    printed.nrR = "VAT/1/2024";
    printed.parts = false;
    EXPECT_EQ(S(ChangeDocumentNumber(printed)), S(NumberTakenText));
    EXPECT_EQ(S(Col("faktury", "NrR", "V2").toString()), "FV/2/2024");
    // removed for good, it holds none
    ASSERT_EQ(ExecSql("DELETE FROM " + Tab("faktury") + " WHERE ID = ?", {QString("V1")}), 1);
    ASSERT_EQ(S(ChangeDocumentNumber(c)), "OK");
    EXPECT_EQ(S(Col("faktury", "NrR", "V2").toString()), "FV/7/2024");
    EXPECT_EQ(Col("faktury", "Nr", "V2").toInt(), 1);
    EXPECT_EQ(Count("spec", "IDf = 'V2' AND NrR = 'FV/7/2024'"), 1);
    // only the parts: the printed number stays
    c.printed = false;
    c.nr = 9;
    ASSERT_EQ(S(ChangeDocumentNumber(c)), "OK");
    EXPECT_EQ(S(Col("faktury", "NrR", "V2").toString()), "FV/7/2024");
    EXPECT_EQ(Col("faktury", "Nr", "V2").toInt(), 9);
    c.printed = true;
    c.nrR.clear();
    EXPECT_EQ(S(ChangeDocumentNumber(c)), "Należy podać nr faktury");
}

INSTANTIATE_TEST_SUITE_P(Engines, CorrectionEditorTest, test::AllEngines(), test::EngineNamer());

// ---- stations in processes of their own, at the same moment -------------------------------------

// Run as a child process: one workstation saving the correction draft ID at the agreed moment.
// Exit code 0 saved, 3 refused.
TEST(CorrectionStations, DISABLED_SavingStation) {
    test::StationSession station;
    if (HasFatalFailure()) return;
    VatLabelPreferential = "8%";
    RightS3 = "T";
    DefaultBankAccount = "11 2222";
    const QString id = station.Value("ID");
    station.Kontrol().ComputerName = "KOMP" + id;
    TCorrectionSaveRequest rq;
    ASSERT_TRUE(LoadSalesHeader("faktury", id, rq.header));
    // FOLLOW "T": numbered as the register's next one under its lock, else by its own number
    rq.followRegister = station.Value("FOLLOW") == "T";
    rq.typedNr = rq.header.Nr;
    rq.cash = true;
    rq.account = "11 2222";
    rq.bankName = "Bank Polski";
    station.WaitForStart();
    const TCorrectionSaveResult r = SaveSalesCorrection(rq);
    test::ReportStation(r.ok, r.ok ? QString("saved") : r.error);
}

class CorrectionStationsTest : public CorrectionEditorTest {};

// Two stations save corrections of two invoices in one register at the same moment, each taking
// the register's next number: no two saved get the same one (on a server both are saved).
TEST_P(CorrectionStationsTest, TwoCorrectionsSavedAtOnceInOneRegisterGetNumbersOfTheirOwn) {
    ASSERT_NO_FATAL_FAILURE(AddDocument("Q7", "VAT", "N", {{"A", 5, 10, "23%", 23, 2}}));
    ASSERT_NO_FATAL_FAILURE(AddDocument("Q8", "VAT", "N", {{"B", 2, 10, "23%", 23, 2}}));
    Prepare("Q7", "Q7.1", {{"zw"}});
    Prepare("Q8", "Q8.1", {{"zw"}});
    int saved = 0;
    for (const test::StationOutcome& o :
         test::RunStations(db_->Settings(), "CorrectionStations.DISABLED_SavingStation",
                           {{{"ID", "Q7.1"}, {"FOLLOW", "T"}}, {{"ID", "Q8.1"}, {"FOLLOW", "T"}}}))
        if (o.exitCode == 0) ++saved;
        else if (GetParam() == test::Engine::MySql)
            ADD_FAILURE() << o.output.right(2000).constData();
    EXPECT_GE(saved, 1);
    EXPECT_EQ(Count("faktury", "ID IN ('Q7.1', 'Q8.1') AND Akt = 'T'"), saved);
    EXPECT_EQ(QueryValue("SELECT COUNT(DISTINCT Nr) FROM " + Tab("faktury") +
                         " WHERE ID IN ('Q7.1', 'Q8.1') AND Akt = 'T'")
                  .toInt(),
              saved);
}

// Two stations each return the whole line of one invoice in a correction of their own (in two
// registers) and save at the same moment: one is saved, the other is refused and stays a draft.
TEST_P(CorrectionStationsTest, TwoCorrectionsSavedAtOnceNeverTakeBackMoreThanWasSold) {
    ASSERT_NO_FATAL_FAILURE(AddDocument("Q9", "VAT", "N", {{"A", 5, 10, "23%", 23, 2}}));
    Prepare("Q9", "Q9.1", {{"zw"}});
    Prepare("Q9", "Q9.2", {{"zw"}});
    ASSERT_EQ(UpdateRowById("faktury", {{"Rej", QString("FX")}, {"NrR", QString("FX/1/2024/06")}}, "Q9.2"), 1);
    int saved = 0;
    for (const test::StationOutcome& o :
         test::RunStations(db_->Settings(), "CorrectionStations.DISABLED_SavingStation",
                           {{{"ID", "Q9.1"}}, {{"ID", "Q9.2"}}})) {
        if (o.exitCode == 0) ++saved;
        // On a server the second waits for the first and counts what it took back; an SQLite
        // file may refuse it the write itself while the first holds it.
        else if (GetParam() == test::Engine::MySql)
            EXPECT_TRUE(o.output.contains(ReturnAboveSoldText.toUtf8())) << o.output.right(2000).constData();
    }
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(Count("faktury", "ID IN ('Q9.1', 'Q9.2') AND Akt <> '$'"), 1);
}

// Processes of their own share a server database and an SQLite file (an embedded Firebird file
// belongs to one process).
INSTANTIATE_TEST_SUITE_P(Shared, CorrectionStationsTest,
                         ::testing::Values(test::Engine::SQLite, test::Engine::MySql),
                         test::EngineNamer());

}  // namespace
}  // namespace trovela
