// The goods card a warehouse document's line moves, with one warehouse and with several, where
// the code has cards in more than one warehouse: the line, the document's save and its deletion
// of every kind, of a goods issue's settlement and of a kit assembly, on every engine.
#include <gtest/gtest.h>

#include <functional>

#include "core/Globals.h"
#include "core/Settings.h"
#include "core/tests/KontrolTest.h"
#include "core/tests/SaveFaults.h"
#include "warehouse/KitAssembly.h"
#include "warehouse/StockDocs.h"
#include "warehouse/WzSettlement.h"

namespace trovela {
namespace {

using test::S;

using Cards = test::CardsOfA;

class LineCardsTest : public test::KontrolDbTest {
  protected:
    void Lay(bool several, Cards cards) {
        test::CardSpec a;
        a.stan = 10;
        a.cz = 4;
        LayWarehouseCase(several, cards, {"towary", "spec", "dok"}, a);
    }
    // The card of A in the warehouse as "stock/issues/receipts", its name and purchase price; "-"
    // without one.
    std::string State(const QString& mag) {
        const test::CardState c = Card("A", mag);
        if (!c.found) return "-";
        const QString name =
            QueryValue("SELECT Nazw FROM " + Tab("towary") + " WHERE Kod = 'A' AND Mag = ?", {mag})
                .toString();
        return S(QString("%1/%2/%3 %4 at %5").arg(c.stan).arg(c.ro).arg(c.pz).arg(name).arg(c.cz));
    }
};

TStockDoc Doc(const QString& kind) {
    TStockDoc d;
    d.ID = "M." + kind;
    d.Typ = kind;
    d.Rej = kind;
    d.Dwy = QDate(2024, 3, 15);
    d.Alias = kind == "WZ" ? QString("KLIENT") : QString("1");
    d.BankS = "1";
    d.AlOdb = "2";
    return d;
}

TStockLine LineOfA(double il) {
    TStockLine l;
    l.Kod = "A";
    l.Nazw = "Towar A z dokumentu";
    l.JM = "szt";
    l.NVat = "23%";
    l.Vat = 23;
    l.il = il;
    l.Cz = 5;
    l.CN = 10;
    l.CB = 12.3;
    l.Mag = "1";
    l.Mag2 = "2";
    return l;
}

// A line of warehouse 1 moves warehouse 1's card; with one warehouse, where warehouse 1 holds no
// card of the code, the card found by the code (a receipt makes none then); the save keeps what
// the line moved and the deletion gives it back to the same card.
TEST_P(LineCardsTest, ALineMovesTheCardOfItsWarehouseWithOneWarehouseToo) {
    struct Case {
        const char* kind;
        bool several;
        Cards cards;
        const char* one;  // the cards after the line (and the save); nullptr: the line is refused
        const char* two;
        const char* oneBack;  // after the document's deletion
        const char* twoBack;
    };
    const char* kept = "10/0/0 Towar A at 4";
    const char* made = "2/0/2 Towar A z dokumentu at 5";
    const char* emptied = "0/0/0 Towar A z dokumentu at 5";
    const Case cases[] = {
        {"WZ", false, Cards::InOneAndTwo, "8/2/0 Towar A at 4", kept, kept, kept},
        {"WZ", false, Cards::OnlyInTwo, "-", "8/2/0 Towar A at 4", "-", kept},
        {"WZ", false, Cards::None, nullptr, nullptr, nullptr, nullptr},
        {"WZ", true, Cards::InOneAndTwo, "8/2/0 Towar A at 4", kept, kept, kept},
        {"WZ", true, Cards::OnlyInTwo, nullptr, nullptr, nullptr, nullptr},
        {"WZ", true, Cards::None, nullptr, nullptr, nullptr, nullptr},
        {"RW", false, Cards::InOneAndTwo, "8/2/0 Towar A at 4", kept, kept, kept},
        {"RW", false, Cards::OnlyInTwo, "-", "8/2/0 Towar A at 4", "-", kept},
        {"RW", false, Cards::None, nullptr, nullptr, nullptr, nullptr},
        {"RW", true, Cards::InOneAndTwo, "8/2/0 Towar A at 4", kept, kept, kept},
        {"RW", true, Cards::OnlyInTwo, nullptr, nullptr, nullptr, nullptr},
        // A receipt gives the card its purchase price.
        {"PW", false, Cards::InOneAndTwo, "12/0/2 Towar A at 5", kept, "10/0/0 Towar A at 5", kept},
        {"PW", false, Cards::OnlyInTwo, "-", "12/0/2 Towar A at 5", "-", "10/0/0 Towar A at 5"},
        {"PW", false, Cards::None, made, "-", emptied, "-"},
        {"PW", true, Cards::InOneAndTwo, "12/0/2 Towar A at 5", kept, "10/0/0 Towar A at 5", kept},
        {"PW", true, Cards::OnlyInTwo, made, kept, emptied, kept},
        {"PW", true, Cards::None, made, "-", emptied, "-"},
        // A transfer from warehouse 1 to 2: with one warehouse both rows move warehouse 1's card.
        {"MM", false, Cards::InOneAndTwo, "10/2/2 Towar A at 4", kept, kept, kept},
        {"MM", false, Cards::OnlyInTwo, nullptr, nullptr, nullptr, nullptr},
        {"MM", true, Cards::InOneAndTwo, "8/2/0 Towar A at 4", "12/0/2 Towar A at 4", kept, kept},
        {"MM", true, Cards::OnlyInTwo, nullptr, nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << ", " << (c.several ? "several" : "one")
                                        << " warehouse(s), cards " << int(c.cards));
        Lay(c.several, c.cards);
        const std::string one = State("1"), two = State("2");
        TStockDoc d = Doc(c.kind);
        if (d.Typ == "WZ") ASSERT_TRUE(WriteUnsavedHeader(d).ok) << S(LastExecError);
        TStockLine l = LineOfA(2);
        const TStockResult r = SaveStockLine(d, l);
        if (!c.one) {
            EXPECT_FALSE(r.ok);
            EXPECT_FALSE(r.error.isEmpty());
            EXPECT_EQ(State("1"), one);
            EXPECT_EQ(State("2"), two);
            continue;
        }
        ASSERT_TRUE(r.ok) << S(r.error);
        EXPECT_EQ(State("1"), c.one);
        EXPECT_EQ(State("2"), c.two);
        ASSERT_TRUE(SaveStockHeader(d).ok) << S(LastExecError);
        EXPECT_EQ(State("1"), c.one);
        EXPECT_EQ(State("2"), c.two);
        ASSERT_TRUE(DeleteStockDocument(d.ID).ok) << S(LastExecError);
        EXPECT_EQ(State("1"), c.oneBack);
        EXPECT_EQ(State("2"), c.twoBack);
    }
}

// With one warehouse and the code's card only in another warehouse (a transfer, which needs
// warehouse 1's card, with cards in both), the line's save, the document's save and its deletion
// broken at any statement change nothing, the card found by the code included.
TEST_P(LineCardsTest, SavesMovingACardFoundByTheCodeAreWholeAtEveryStatement) {
    for (const QString kind : {"WZ", "RW", "PW", "MM"}) {
        SCOPED_TRACE(S(kind));
        Lay(false, kind == "MM" ? Cards::InOneAndTwo : Cards::OnlyInTwo);
        if (kind == "WZ") {
            TStockDoc d = Doc(kind);
            ASSERT_TRUE(WriteUnsavedHeader(d).ok) << S(LastExecError);
        }
        TStockDoc kept;
        test::ExpectAtomicAtEveryStatement(
            [&] {
                TStockDoc d = Doc(kind);
                d.Exists = kind == "WZ";
                TStockLine l = LineOfA(2);
                const TStockResult r = SaveStockLine(d, l);
                if (r.ok) kept = d;
                return test::SaveOutcome{r.ok, r.error};
            },
            {"towary", "dok", "spec"});
        test::ExpectAtomicAtEveryStatement(
            [&] {
                TStockDoc d = kept;
                const TStockResult r = SaveStockHeader(d);
                return test::SaveOutcome{r.ok, r.error};
            },
            {"towary", "dok", "spec"});
        test::ExpectAtomicAtEveryStatement(
            [&] {
                const TStockResult r = DeleteStockDocument(kept.ID);
                return test::SaveOutcome{r.ok, r.error};
            },
            {"towary", "dok", "spec"});
        EXPECT_EQ(State("2"), kind == "PW" ? "10/0/0 Towar A at 5" : "10/0/0 Towar A at 4");
    }
}

// Goods taken back from a saved goods issue's line of warehouse 1 (a ZWZ settlement) go to the
// card the issue took them from, and its deletion takes them off that card again.
TEST_P(LineCardsTest, AGoodsIssueSettledGivesItsGoodsBackToTheCardItTookThemFrom) {
    struct Case {
        bool several;
        Cards cards;
        const char* one;  // the cards after 1 of the 2 issued is taken back
        const char* two;
    };
    const char* kept = "10/0/0 Towar A at 4";
    const Case cases[] = {
        {false, Cards::InOneAndTwo, "9/2/1 Towar A at 4", kept},
        {false, Cards::OnlyInTwo, "-", "9/2/1 Towar A at 4"},
        {true, Cards::InOneAndTwo, "9/2/1 Towar A at 4", kept},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.several ? "several" : "one")
                                        << " warehouse(s), cards " << int(c.cards));
        Lay(c.several, c.cards);
        TStockDoc d = Doc("WZ");
        ASSERT_TRUE(WriteUnsavedHeader(d).ok) << S(LastExecError);
        TStockLine l = LineOfA(2);
        ASSERT_TRUE(SaveStockLine(d, l).ok) << S(LastExecError);
        ASSERT_TRUE(SaveStockHeader(d).ok) << S(LastExecError);
        const std::string one = State("1"), two = State("2");
        TSettlementEntry e;
        e.lineId = l.ID;
        e.nrWz = d.NrR;
        e.kod = "A";
        e.nazw = "Towar A";
        e.q = 1;
        e.cn = 10;
        e.cb = 12.3;
        e.cz = 5;
        TSettlementHeader h;
        h.date = QDate(2024, 3, 20);
        h.alias = "KLIENT";
        const TSettlementResult settled = SaveSettlement(h, {e});
        ASSERT_TRUE(settled.ok) << S(settled.error);
        EXPECT_EQ(State("1"), c.one);
        EXPECT_EQ(State("2"), c.two);
        ASSERT_TRUE(DeleteSettlement(settled.id).ok) << S(LastExecError);
        EXPECT_EQ(State("1"), one);
        EXPECT_EQ(State("2"), two);
    }
}

// A kit assembly of kit A from one component, and of a kit from component A: the kit's card
// (its name and price and the kit put on it) and the component's taken off are those of the
// kit's warehouse 1, as a line's; the deletion gives back to the same cards.
TEST_P(LineCardsTest, AKitAssemblyMovesTheCardsOfItsWarehouseWithOneWarehouseToo) {
    struct Case {
        bool kitIsA;  // A is the kit; else its component
        bool several;
        Cards cards;
        const char* one;  // the cards after the assembly; nullptr: it is refused
        const char* two;
        const char* oneBack;  // after its deletion
        const char* twoBack;
    };
    const char* kept = "10/0/0 Towar A at 4";
    const Case cases[] = {
        {true, false, Cards::InOneAndTwo, "13/0/3 Zestaw at 8", kept, "10/0/0 Zestaw at 8", kept},
        {true, false, Cards::OnlyInTwo, "-", "13/0/3 Zestaw at 8", "-", "10/0/0 Zestaw at 8"},
        {true, false, Cards::None, "3/0/3 Zestaw at 8", "-", "0/0/0 Zestaw at 8", "-"},
        {true, true, Cards::InOneAndTwo, "13/0/3 Zestaw at 8", kept, "10/0/0 Zestaw at 8", kept},
        {true, true, Cards::OnlyInTwo, "3/0/3 Zestaw at 8", kept, "0/0/0 Zestaw at 8", kept},
        {false, false, Cards::InOneAndTwo, "8/2/0 Towar A at 4", kept, kept, kept},
        {false, false, Cards::OnlyInTwo, "-", "8/2/0 Towar A at 4", "-", kept},
        {false, false, Cards::None, nullptr, nullptr, nullptr, nullptr},
        {false, true, Cards::InOneAndTwo, "8/2/0 Towar A at 4", kept, kept, kept},
        {false, true, Cards::OnlyInTwo, nullptr, nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.kitIsA ? "kit" : "component") << ", "
                                        << (c.several ? "several" : "one")
                                        << " warehouse(s), cards " << int(c.cards));
        Lay(c.several, c.cards);
        test::CardSpec other;
        other.kod = c.kitIsA ? "C" : "KIT";
        other.stan = 100;
        AddCard(other);
        const std::string one = State("1"), two = State("2");
        TKitAssembly a;
        a.date = QDate(2024, 3, 15);
        a.components = {{c.kitIsA ? "C" : "A", "Część", "szt", "", "23%", "1", 2, 4, 15, 18.45}};
        a.Kod = c.kitIsA ? "A" : "KIT";
        a.Nazw = "Zestaw";
        a.Mag = "1";
        a.JM = "kpl";
        a.NVat = "23%";
        a.il = 3;
        a.price = 10;
        a.Cz = 8;
        const TKitSaved r = SaveKitAssembly(a);
        if (!c.one) {
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(State("1"), one);
            EXPECT_EQ(State("2"), two);
            continue;
        }
        ASSERT_TRUE(r.ok) << S(r.error);
        EXPECT_EQ(State("1"), c.one);
        EXPECT_EQ(State("2"), c.two);
        QString error;
        ASSERT_TRUE(DeleteKitAssembly(r.kplId, &error)) << S(error);
        EXPECT_EQ(State("1"), c.oneBack);
        EXPECT_EQ(State("2"), c.twoBack);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, LineCardsTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
