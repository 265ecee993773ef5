// Invoices made from documents that already moved their stock (a reservation, a receipt, goods
// issues, one by one or merged) on every engine: each unit leaves stock once. Stock equals what
// the saved documents and the open drafts moved after every step: opening, raising and lowering a
// copied line, deleting one, discarding (also the clean-up after a crash), the save broken at
// every statement, invoicing the source again (alone and from two stations at once) and deleting
// the invoiced source.
#include <gtest/gtest.h>

#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/tests/KontrolTest.h"
#include "core/tests/SaveFaults.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "database/FirmSetup.h"
#include "sales/editor/SalesDraft.h"
#include "sales/editor/SalesOpening.h"
#include "sales/editor/SalesSave.h"
#include "sales/lists/SalesRegisterOps.h"
#include "sales/recurring/DocumentLists.h"
#include "sales/recurring/tests/ReadInterruption.h"
#include "shell/Tdane.h"
#include "warehouse/WzSettlement.h"

namespace trovela {
namespace {

using test::S;
using test::TestUi;

// How the invoice is made: the editor's mode and the source document.
struct Source {
    const char* name;
    const char* mode;  // "BUF", "P", "WZ"
    const char* kind;  // of the source document
    const char* id;
    const char* nrR;
    bool merged = false;  // goods issues merged into summary lines
};

const Source kSources[] = {
    {"reservation", "BUF", "BUF", "R1", "BUF/1"},
    {"receipt", "P", "PAR", "P1", "PA/1"},
    {"goods issue", "WZ", "WZ", "W1", "WZ/1"},
    {"goods issue merged", "WZ", "WZ", "W1", "WZ/1", true},
};

class SourceLinesTest : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"defs", "towary", "spec", "faktury", "dok", "uzytak",
                                    "klienci", "uzyt", "opc", "firmy", "ewid", "dokedyc", "zams",
                                    "zamsy", "platn", "platny", "rapkb", "zrob", "dziennik"});
        if (HasFatalFailure()) return;
        ASSERT_TRUE(SeedDefaultDictionaries("firma")) << S(LastExecError);
        test::ResetKontrolSession();
        WarehouseEnabled = "T";
        MultiWarehouse = "N";
        CurrentUserAlias = "jan";
        kontrol_ = std::make_unique<TFkontrol>();
        Fkontrol = kontrol_.get();
        kontrol_->ComputerName = "KOMP1";
        dane = &session_;
        ASSERT_TRUE(session_.LoadSettings());
        TestUi().Reset();
    }
    void TearDown() override {
        dane = nullptr;
        Fkontrol = nullptr;
        kontrol_.reset();
        Settings().Clear();
        CurrentUserAlias = "jan";
        EngineTest::TearDown();
    }

    // The documents of the last case gone; 100 of A and of B bought.
    void Fresh() {
        for (const char* t : {"spec", "towary", "dok", "faktury", "klienci", "platn", "platny",
                              "dziennik", "dokedyc"})
            ASSERT_EQ(ExecSql("DELETE FROM " + Tab(t)), 1) << S(LastExecError);
        CurrentUserAlias = "jan";
        for (const char* kod : {"A", "B"})
            ASSERT_EQ(InsertRow("towary", {{"ID", QString("T.") + kod},
                                           {"Kod", QString(kod)},
                                           {"Nazw", QString("Towar ") + kod},
                                           {"Mag", QString("1")},
                                           {"TU", QString("T")},
                                           {"BO", 100.0},
                                           {"STAN", 100.0},
                                           {"Akt", QString("N")},
                                           {"Anul", QString("N")},
                                           {"Wers", 0}}),
                      1)
                << S(LastExecError);
    }

    // The saved source with its lines (of A and B unless given), their stock taken as its own
    // save took it.
    void AddSource(const Source& s, const QList<std::pair<const char*, double>>& lines = {
                                        {"A", 10.0}, {"B", 5.0}}) {
        const QString kind = s.kind, id = s.id;
        Row h{{"ID", id},      {"Typ", kind},          {"Rej", kind},          {"Nr", 1},
              {"Rok", QString("2024")}, {"Mc", QString("05")}, {"NrR", QString(s.nrR)},
              {"Alias", QString("ABC")}, {"NB", QString("N")}, {"Wal", QString("PLN")},
              {"Kurs", 1.0},   {"WSK", QString("NNNNNNNN")}, {"Akt", QString("T")},
              {"Anul", QString("N")}, {"Wers", 0}};
        ASSERT_EQ(InsertRow(kind == "PAR" ? "faktury" : "dok", h), 1) << S(LastExecError);
        int n = 0;
        for (const auto& [kod, il] : lines) {
            TSalesLine l;
            l.ID = id + "." + QString::number(++n);
            l.IDf = id;
            l.IDwz = kind == "WZ" ? id : QString();
            l.IDpar = kind == "PAR" ? id : QString();
            l.Poz = n;
            l.Typ = kind;
            l.Kod = kod;
            l.Nazw = QString("Towar ") + kod;
            l.il = il;
            l.CN = 10;
            l.CB = 12.3;
            l.Vat = 23;
            l.NVat = "23%";
            l.KA = "3";
            l.Akt = "T";
            ASSERT_EQ(InsertRow("spec", SalesLineRow(l)), 1) << S(LastExecError);
            ASSERT_EQ(ExecSql("UPDATE " + Tab("towary") + " SET STAN = STAN - ? WHERE Kod = ?",
                              {il, QString(kod)}),
                      1);
        }
    }
    double Stan(const QString& kod) {
        return QueryValue("SELECT STAN FROM " + Tab("towary") + " WHERE Kod = ?", {kod}).toDouble();
    }
    // The stock invariant: what the cards show is what was bought less what the live lines of
    // the saved documents and of the open drafts moved themselves.
    void ExpectStockIsWhatDocumentsMoved(const char* where) {
        for (const char* kod : {"A", "B"}) {
            const double moved =
                QueryValue("SELECT COALESCE(SUM(il - COALESCE(ilzr, 0)), 0) FROM " + Tab("spec") +
                               " WHERE Kod = ? AND Anul <> 'T' AND KA <> '0'",
                           {QString(kod)})
                    .toDouble();
            EXPECT_NEAR(Stan(kod), 100 - moved, 1e-9) << where << " " << kod;
        }
    }
    qint64 Count(const QString& table, const QString& where, const QVariantList& p = {}) {
        return QueryValue("SELECT COUNT(*) FROM " + Tab(table) + " WHERE " + where, p).toLongLong();
    }
    QVariant Col(const QString& column, const QString& id) {
        return QueryValue("SELECT " + column + " FROM " + Tab("spec") + " WHERE ID = ?", {id});
    }
    TOpenRequest Request(const Source& s) {
        TOpenRequest rq;
        rq.OpenMode = s.mode;
        rq.DocKind = "VAT";
        rq.ChosenPriceBasis = "N";
        if (QString(s.mode) == "WZ") {
            rq.SourceIDList = "<ID>" + QString(s.id) + "</ID>";
            rq.MergeLines = s.merged;
        } else {
            rq.SourceID = s.id;
            rq.SourceNrR = s.nrR;
        }
        return rq;
    }
    TSalesSaveRequest SaveRequest(const Source& s, const TOpenedDocument& o) {
        TSalesSaveRequest rq;
        rq.header = o.doc.header;
        rq.openMode = "N";
        rq.shownMode = s.mode;
        rq.sourceId = QString(s.mode) == "WZ" ? QString() : QString(s.id);
        rq.sourceNrR = s.nrR;
        rq.sourceIdList = QString(s.mode) == "WZ" ? "<ID>" + QString(s.id) + "</ID>" : QString();
        rq.mergedSourceLines = o.mergedSourceLines;
        return rq;
    }
    // The copied line of the goods in the opened document.
    TSalesLine CopyOf(const TOpenedDocument& o, const QString& kod) {
        for (const TSalesLine& l : o.doc.lines)
            if (l.Kod == kod) return l;
        ADD_FAILURE() << "no line of " << S(kod);
        return {};
    }
    // Deletes the invoiced source as its own list does; false when refused.
    bool DeleteSource(const Source& s) {
        const QString kind = s.kind;
        if (kind == "BUF") return DeleteReservation(s.id, s.nrR);
        if (kind == "PAR") return DeleteSalesDocument(QString(s.id), true).ok;
        return DeleteIssueDocument(s.id).ok;
    }

    std::unique_ptr<TFkontrol> kontrol_;
    Tdane session_;
};

TEST_P(SourceLinesTest, EachUnitOfTheSourceLeavesStockOnce) {
    for (const Source& s : kSources) {
        SCOPED_TRACE(s.name);
        Fresh();
        AddSource(s);
        if (HasFatalFailure()) return;
        TSalesDraft draft;
        const TOpenedDocument o = OpenSalesDocument(Request(s), draft);
        ASSERT_TRUE(o.ok) << S(LastExecError);
        ASSERT_EQ(o.doc.lines.size(), 2);
        // The copies move nothing: the source took the goods.
        EXPECT_EQ(Stan("A"), 90);
        EXPECT_EQ(Stan("B"), 95);
        ExpectStockIsWhatDocumentsMoved("opened");

        // Raised by 2, only the 2 are taken; lowered to 7, the 3 come back.
        TSalesLine a = CopyOf(o, "A");
        a.il = 12;
        ASSERT_TRUE(draft.ChangeLine(a)) << S(LastExecError);
        EXPECT_EQ(Stan("A"), 88);
        a.il = 7;
        ASSERT_TRUE(draft.ChangeLine(a)) << S(LastExecError);
        EXPECT_EQ(Stan("A"), 93);
        ExpectStockIsWhatDocumentsMoved("changed");
        // The copy of B goes: it gives back nothing, the source still holds its units.
        ASSERT_TRUE(draft.DeleteLine(CopyOf(o, "B").ID)) << S(LastExecError);
        EXPECT_EQ(Stan("B"), 95);
        ExpectStockIsWhatDocumentsMoved("deleted");

        const TSalesSaveRequest rq = SaveRequest(s, o);
        test::ExpectAtomicAtEveryStatement(
            [&] {
                const TSalesSaveResult r = SaveSalesDocument(rq);
                return test::SaveOutcome{r.ok, r.error};
            },
            {"spec", "towary", "dok", "faktury", "defs", "klienci", "platn", "platny"});
        draft.Finish();
        // 7 of A sold once: the invoice carries them, the source's line none and is invoiced.
        EXPECT_EQ(Stan("A"), 93);
        const QString src = QString(s.id) + ".1";
        EXPECT_EQ(S(Col("KA", src).toString()), "0");
        EXPECT_DOUBLE_EQ(Col("Ro", src).toDouble(), 10);
        EXPECT_DOUBLE_EQ(Col("ilzr", a.ID).toDouble(), 0);
        EXPECT_EQ(S(Col("Akt", a.ID).toString()), "T");
        // B: a reservation is used up by the invoice, its 5 come back; a receipt and a goods
        // issue sold them themselves.
        EXPECT_EQ(Stan("B"), QString(s.kind) == "BUF" ? 100 : 95);
        ExpectStockIsWhatDocumentsMoved("saved");

        // Invoiced again: refused before anything is written.
        const qint64 documents = Count("faktury", "1 = 1");
        TSalesDraft again;
        const TOpenedDocument o2 = OpenSalesDocument(Request(s), again);
        EXPECT_FALSE(o2.ok);
        EXPECT_EQ(S(LastExecError), S(SourceInvoicedText(s.nrR)));
        EXPECT_EQ(Count("faktury", "1 = 1"), documents);
        EXPECT_EQ(Count("spec", "Akt = '$'"), 0);
        EXPECT_EQ(Stan("A"), 93);

        // The invoiced source deleted gives back nothing it sold (a goods issue is refused).
        EXPECT_EQ(DeleteSource(s), QString(s.kind) != "WZ") << S(LastExecError);
        EXPECT_EQ(Stan("A"), 93);
        // B: the reservation gave it back at the save, the deleted receipt gives back its own
        // sale, the goods issue keeps it.
        EXPECT_EQ(Stan("B"), QString(s.kind) == "WZ" ? 95 : 100);
        ExpectStockIsWhatDocumentsMoved("source deleted");
    }
}

// An invoice saved from a reservation with a read of the save failing at every step of its rows:
// of the copies taking their source lines over (all three kept), or of the reservation's lines no
// copy took (both of B deleted from the invoice, their 8 to come back). The save fails and moves
// nothing, or is done in full, never with the rows read before the failure as if they were all.
TEST_P(SourceLinesTest, ASaveWhoseReadOfTheSourceLinesFailsPastTheirFirstRowsMovesNothing) {
    if (DM1->Dialect() != SqlDialect::SQLite) GTEST_SKIP() << "the reads are interrupted by SQLite";
    const Source& s = kSources[0];
    ASSERT_EQ(QString(s.kind), "BUF");
    const struct {
        const char* read;
        const char* target;
        bool dropB;
    } reads[] = {{"the copies", "SELECT ID, IDzr, ilzr, Kod, Mag FROM", false},
                 {"the reservation's rest", "COALESCE(KA, '') <> '0'", true}};
    for (const auto& r : reads) {
        int n = 1;
        for (bool reachedEnd = false; !reachedEnd && n < 3000; ++n) {
            SCOPED_TRACE(std::string(r.read) + ", step " + std::to_string(n));
            Fresh();
            AddSource(s, {{"A", 10.0}, {"B", 5.0}, {"B", 3.0}});
            if (HasFatalFailure()) return;
            TSalesDraft draft;
            const TOpenedDocument o = OpenSalesDocument(Request(s), draft);
            ASSERT_TRUE(o.ok) << S(LastExecError);
            ASSERT_EQ(o.doc.lines.size(), 3);
            if (r.dropB)
                for (const TSalesLine& l : o.doc.lines)
                    if (l.Kod == "B") ASSERT_TRUE(draft.DeleteLine(l.ID)) << S(LastExecError);
            const TSalesSaveRequest rq = SaveRequest(s, o);
            TSalesSaveResult saved;
            {
                test::TReadInterruption interruption(r.target, n);
                saved = SaveSalesDocument(rq);
                reachedEnd = !interruption.Hit();
            }
            ExpectStockIsWhatDocumentsMoved(r.read);
            EXPECT_EQ(Count("faktury", "Akt = 'T'"), saved.ok ? 1 : 0);
            EXPECT_EQ(Stan("A"), 90);
            EXPECT_EQ(Stan("B"), saved.ok && r.dropB ? 100 : 92);
            if (saved.ok) {
                EXPECT_EQ(Count("spec", "Akt = '$'"), 0);
                EXPECT_EQ(Count("spec", "IDf = ? AND KA <> '0'", {QString(s.id)}), 0);
                draft.Finish();
            } else {
                ASSERT_TRUE(draft.Discard()) << S(LastExecError);
            }
        }
        EXPECT_GT(n, 20) << r.read << ": the read is interrupted past its first rows";
    }
}

TEST_P(SourceLinesTest, ADiscardedCopyGivesBackOnlyWhatItTook) {
    for (const Source& s : kSources) {
        for (bool crash : {false, true}) {
            SCOPED_TRACE(std::string(s.name) + (crash ? ", crash" : ""));
            Fresh();
            AddSource(s);
            if (HasFatalFailure()) return;
            const QString before = test::TableSnapshot({"spec", "dok"}).join("\n");
            TSalesDraft draft;
            const TOpenedDocument o = OpenSalesDocument(Request(s), draft);
            ASSERT_TRUE(o.ok) << S(LastExecError);
            TSalesLine a = CopyOf(o, "A");
            a.il = 12;
            ASSERT_TRUE(draft.ChangeLine(a)) << S(LastExecError);
            TSalesLine b = CopyOf(o, "B");
            b.il = 1;
            ASSERT_TRUE(draft.ChangeLine(b)) << S(LastExecError);
            EXPECT_EQ(Stan("A"), 88);
            EXPECT_EQ(Stan("B"), 99);
            if (crash) {
                // The clean-up of the next opening after the editor never closed.
                EXPECT_TRUE(Fkontrol->DiscardUnsavedSalesDocuments(false, "faktury").ok);
            } else {
                ASSERT_TRUE(draft.Discard()) << S(LastExecError);
            }
            EXPECT_EQ(Stan("A"), 90);
            EXPECT_EQ(Stan("B"), 95);
            EXPECT_EQ(Count("spec", "Akt = '$'"), 0);
            EXPECT_EQ(S(test::TableSnapshot({"spec", "dok"}).join("\n")), S(before));
            ExpectStockIsWhatDocumentsMoved("discarded");
        }
    }
}

TEST_P(SourceLinesTest, TwoStationsInvoicingOneSourceSellItsUnitsOnce) {
    for (const Source& s : kSources) {
        SCOPED_TRACE(s.name);
        Fresh();
        AddSource(s);
        if (HasFatalFailure()) return;
        // Two users' editors open on the same source at once.
        TSalesDraft first, second;
        CurrentUserAlias = "jan";
        const TOpenedDocument o1 = OpenSalesDocument(Request(s), first);
        ASSERT_TRUE(o1.ok) << S(LastExecError);
        CurrentUserAlias = "ewa";
        const TOpenedDocument o2 = OpenSalesDocument(Request(s), second);
        ASSERT_TRUE(o2.ok) << S(LastExecError);
        const TSalesSaveResult r1 = SaveSalesDocument(SaveRequest(s, o1));
        ASSERT_TRUE(r1.ok) << S(r1.error);
        const TSalesSaveResult r2 = SaveSalesDocument(SaveRequest(s, o2));
        EXPECT_FALSE(r2.ok);
        EXPECT_TRUE(r2.error.contains("dokumentu źródłowego")) << S(r2.error);
        ASSERT_TRUE(second.Discard()) << S(LastExecError);
        // 10 of A and 5 of B on one invoice, taken once.
        EXPECT_EQ(Stan("A"), 90);
        EXPECT_EQ(Stan("B"), 95);
        EXPECT_EQ(Count("faktury", "Akt = 'T' AND Typ = 'VAT'"), 1);
        EXPECT_EQ(QueryValue("SELECT SUM(il) FROM " + Tab("spec") + " WHERE Kod = 'A' AND Typ = 'VAT'")
                      .toDouble(),
                  10);
        ExpectStockIsWhatDocumentsMoved("two stations");
        CurrentUserAlias = "jan";
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, SourceLinesTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
