// The lists' work on every engine: supplier orders saved with their lines in one transaction,
// numbered and refused on a duplicate number; lines from offers and orders without cancelled
// ones; the reorder analysis; the state change, clone and payment flag of the lists; shipments
// with their courier sheet.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/Spreadsheet.h"
#include "core/Values.h"
#include "core/tests/PlanReads.h"
#include "core/tests/SaveFaults.h"
#include "database/Schema.h"
#include "orders/OrderListOps.h"
#include "core/Paths.h"
#include "orders/SupplierOrderRecord.h"
#include "orders/TFwybOZ.h"
#include "orders/tests/OrdersFixture.h"
#include "sales/recurring/tests/ReadInterruption.h"

namespace trovela::test {
namespace {

class OrderLists : public OrdersTest {
  public:
    void SetUp() override {
        OrdersTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        CreateFirmTestTables({"zamz", "zamzy", "dok"});
        CurrentFirmName = "Firma Testowa";
        CurrentUserAlias = "ADM";
    }
    // A saved customer order (or offer) with lines of the codes, quantity 2, price 10 net.
    TOrderHeader Saved(OrderKind kind, const QString& id, const QStringList& codes) {
        TOrderHeader h = Draft(kind, id);
        for (const auto& c : codes) {
            TOrderLine l = Line(id, c, 2, 10);
            EXPECT_TRUE(WriteOrderLine(kind, l)) << S(LastExecError);
        }
        const TOrderSaveResult r = Save(kind, h);
        EXPECT_TRUE(r) << S(r.message);
        return r.header;
    }
    TSupplierOrderSave Request(const QString& id) {
        TSupplierOrderSave s;
        s.header.ID = id;
        s.header.Rej = "ZZ";
        s.header.Alias = "DOST";
        s.header.Dwy = QDate::currentDate().toString("yyyyMMdd");
        TSupplierOrderLine a;
        a.Kod = "A";
        a.il = 3;
        a.CN = 10;
        a.CB = 12.3;
        TSupplierOrderLine b = a;
        b.Kod = "B";
        b.il = 1.5;
        s.lines = {a, b};
        return s;
    }
    void AddSupplier() {
        ASSERT_EQ(InsertRow("klienci", {{"ID", "K.D"}, {"Alias", "DOST"}, {"Nazw", "Dostawca"},
                                        {"Nazw2", "S.A."}, {"Mias", "Kraków"}, {"Anul", "N"},
                                        {"Wers", 0}}),
                  1);
    }
};

TEST_P(OrderLists, SupplierOrderIsSavedWholeNumberedAndCheckedForDuplicates) {
    AddSupplier();
    ExpectAtomicAtEveryStatement(
        [&] {
            const TSupplierOrderResult r = SaveSupplierOrder(Request("Z.1"));
            return SaveOutcome{r.ok, r.message};
        },
        {"zamz", "zamzy"});
    TSupplierOrderHeader h;
    QList<TSupplierOrderLine> lines;
    ASSERT_TRUE(LoadSupplierOrder("Z.1", h, lines));
    EXPECT_EQ(h.Nr, 1);
    EXPECT_EQ(h.Typ, "1");
    EXPECT_EQ(h.Nazw, "Dostawca S.A.");
    EXPECT_DOUBLE_EQ(h.Wart, RoundTo(2, 3 * 12.3 + 1.5 * 12.3));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(Count("zamzy", "IDf = ? AND NrR = ?", {"Z.1", h.NrR}), 2);

    // Saving again keeps the number and replaces the lines.
    TSupplierOrderSave again = Request("Z.1");
    again.header = h;
    again.isNew = false;
    again.stamp = SupplierOrderStamp("Z.1").value_or(QString());
    again.lines = lines;
    again.lines.removeLast();
    ASSERT_TRUE(SaveSupplierOrder(again));
    EXPECT_EQ(Count("zamzy", "IDf = ?", {"Z.1"}), 1);

    // The next order takes number 2; a typed number already used is refused.
    TSupplierOrderResult second = SaveSupplierOrder(Request("Z.2"));
    ASSERT_TRUE(second) << S(second.message);
    EXPECT_EQ(second.header.Nr, 2);
    TSupplierOrderSave dup = Request("Z.3");
    dup.numberByHand = true;
    dup.header.Nr = 2;
    dup.header.Rok = h.Rok;
    dup.header.Mc = h.Mc;
    dup.header.NrR = second.header.NrR;
    const TSupplierOrderResult refused = SaveSupplierOrder(dup);
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.message, "Jest już zamówienie z numerem " + second.header.NrR);
    EXPECT_EQ(Count("zamz", "ID = ?", {"Z.3"}), 0);
    // A cancelled order keeps its number: neither typed nor proposed again.
    ASSERT_EQ(UpdateRowById("zamz", {{"Anul", QString("T")}}, "Z.2"), 1);
    EXPECT_EQ(SaveSupplierOrder(dup).message, "Jest już zamówienie z numerem " + second.header.NrR);
    TSupplierOrderResult third = SaveSupplierOrder(Request("Z.6"));
    ASSERT_TRUE(third) << S(third.message);
    EXPECT_EQ(third.header.Nr, 3);

    // No lines, or no supplier card on the final save: nothing is written.
    TSupplierOrderSave empty = Request("Z.4");
    empty.lines.clear();
    EXPECT_EQ(SaveSupplierOrder(empty).message, "Nie zapisano jeszcze pozycji");
    TSupplierOrderSave nobody = Request("Z.5");
    nobody.header.Alias = "NIKT";
    EXPECT_EQ(SaveSupplierOrder(nobody).message, "Nie wybrano dostawcy");
    EXPECT_EQ(Count("zamz", "ID IN ('Z.4', 'Z.5')"), 0);

    // The clone is numbered next, the state change writes Akt, the delete removes both tables.
    const TSupplierOrderResult clone = CloneSupplierOrder("Z.1");
    ASSERT_TRUE(clone) << S(clone.message);
    EXPECT_EQ(clone.header.Nr, 4);
    EXPECT_EQ(Count("zamzy", "IDf = ?", {clone.header.ID}), 1);
    ASSERT_TRUE(ExecSql("UPDATE " + Tab("zamz") + " SET Akt = 'N'"));
    ASSERT_TRUE(SetSupplierOrderState("Z.2", "3"));
    EXPECT_EQ(Count("zamz", "ID = ? AND Typ = '3' AND Akt = 'T'", {"Z.2"}), 1);
    ASSERT_TRUE(DeleteSupplierOrder("Z.2"));
    EXPECT_EQ(Count("zamz", "ID = ?", {"Z.2"}) + Count("zamzy", "IDf = ?", {"Z.2"}), 0);
}

TEST_P(OrderLists, ACurrencySupplierOrderKeepsTheUnitsOfItsRateAtEveryStatement) {
    AddSupplier();
    TSupplierOrderSave s = Request("Z.1");
    s.header.Wal = "HUF";
    s.header.Kurs = 1.0366;
    s.header.przel = 100;
    ExpectAtomicAtEveryStatement(
        [&] {
            const TSupplierOrderResult r = SaveSupplierOrder(s);
            return SaveOutcome{r.ok, r.message};
        },
        {"zamz", "zamzy"});
    TSupplierOrderHeader h;
    QList<TSupplierOrderLine> lines;
    ASSERT_TRUE(LoadSupplierOrder("Z.1", h, lines));
    EXPECT_EQ(h.przel, 100);
    EXPECT_EQ(lines.size(), 2);
    // An order written before the units were kept reads as quoted for one unit.
    ASSERT_TRUE(ExecSql("UPDATE " + Tab("zamz") + " SET przel = NULL WHERE ID = 'Z.1'"));
    ASSERT_TRUE(LoadSupplierOrder("Z.1", h, lines));
    EXPECT_EQ(h.przel, 1);
}

TEST_P(OrderLists, LinesFromOrdersSkipCancelledLinesMergeCodesAndMarkTheSources) {
    AddSupplier();
    AddCard("A");
    ASSERT_TRUE(ExecSql("UPDATE " + Tab("towary") + " SET Cz = 7.5, Kat = 'K-A', Wal = 'PLN'"));
    const TOrderHeader o1 = Saved(OrderKind::Order, "ZS.1", {"A", "X"});
    const TOrderHeader o2 = Saved(OrderKind::Order, "ZS.2", {"A", "C"});
    ASSERT_TRUE(ExecSql("UPDATE " + Tab("zamsy") + " SET Anul = 'T' WHERE IDf = 'ZS.2' AND Kod = 'C'"));
    ASSERT_TRUE(ExecSql("UPDATE " + Tab("zams") + " SET NB = 'N' WHERE ID = 'ZS.2'"));
    QStringList numbers;
    QString basis;
    const QList<TSupplierOrderLine> lines = LinesFromSources({"ZS.1", "ZS.2"}, &numbers, &basis);
    ASSERT_EQ(lines.size(), 2);  // A merged, X, and the cancelled C left out
    EXPECT_EQ(lines[0].Kod, "A");
    EXPECT_DOUBLE_EQ(lines[0].il, 4);
    EXPECT_DOUBLE_EQ(lines[0].CN, 7.5);
    EXPECT_EQ(lines[0].Kat, "K-A");
    EXPECT_EQ(lines[1].Kod, "X");
    EXPECT_DOUBLE_EQ(lines[1].CN, 0);
    EXPECT_EQ(lines[1].Wal, DomesticCurrency);
    EXPECT_EQ(numbers, QStringList({o1.NrR, o2.NrR}));
    EXPECT_EQ(basis, "N");

    TSupplierOrderSave s = Request("Z.9");
    s.lines = lines;
    s.sourceIds = {"ZS.1", "ZS.2"};
    const TSupplierOrderResult r = SaveSupplierOrder(s);
    ASSERT_TRUE(r) << S(r.message);
    EXPECT_EQ(Count("zams", "Stan = 3 AND Zam = ? AND Akt = 'T'", {r.header.NrR}), 2);
}

// The sources of a supplier order read with a failure at every step of their rows (their
// numbers, their lines, their goods cards): no lines and the failure told, or every line of both
// sources priced from its card, never an order of the rows read before the failure (lines
// missing, priced at 0, a source's number missing).
TEST_P(OrderLists, LinesFromSourcesReadFailingPastTheirFirstRowsGiveNone) {
    if (DM1->Dialect() != SqlDialect::SQLite) GTEST_SKIP() << "the reads are interrupted by SQLite";
    const QStringList codes{"A", "B", "C", "D"};
    for (const QString& kod : codes) AddCard(kod);
    ASSERT_TRUE(ExecSql("UPDATE " + Tab("towary") + " SET Cz = 7.5"));
    const QStringList sources{Saved(OrderKind::Order, "ZS.1", codes).ID,
                              Saved(OrderKind::Order, "ZS.2", {"E", "F", "G", "H"}).ID};
    for (const char* kod : {"E", "F", "G", "H"}) AddCard(kod);
    ASSERT_TRUE(ExecSql("UPDATE " + Tab("towary") + " SET Cz = 7.5"));
    for (const char* read : {"SELECT ID, NrR, NB FROM", "SELECT IDf, Kod, Nazw, JM, Mag, NVat",
                             "SELECT Kod, Mag, Cz, Vat, Kat, Wal FROM"}) {
        SCOPED_TRACE(read);
        int n = 1;
        for (bool reachedEnd = false; !reachedEnd && n < 3000; ++n) {
            SCOPED_TRACE("step " + std::to_string(n));
            QStringList numbers;
            QString basis;
            bool ok = false;
            QList<TSupplierOrderLine> lines;
            {
                TReadInterruption interruption(read, n);
                lines = LinesFromSources(sources, &numbers, &basis, &ok);
                reachedEnd = !interruption.Hit();
            }
            EXPECT_EQ(ok, reachedEnd);
            if (!ok) {
                EXPECT_TRUE(lines.isEmpty());
                continue;
            }
            ASSERT_EQ(lines.size(), 8);
            for (const TSupplierOrderLine& l : lines) EXPECT_DOUBLE_EQ(l.CN, 7.5) << S(l.Kod);
            EXPECT_EQ(numbers.size(), 2);
        }
        EXPECT_GT(n, 20) << "the read is interrupted past its first rows";
    }
}

TEST_P(OrderLists, ReorderAnalysisCountsSalesOfThePeriodOnly) {
    for (const char* k : {"A", "B", "C"}) AddCard(k);
    const QDate today(2026, 6, 30);
    struct L { const char* kod; double il; const char* typ; const char* pr; const char* data; const char* anul; };
    const L rows[] = {{"A", 10, "FV", "R", "20260620", "N"}, {"A", 20, nullptr, "R", "20260610", "N"},
                      {"A", 5, "PRO", "R", "20260620", "N"}, {"A", 5, "MMM", "R", "20260620", "N"},
                      {"A", 5, "FV", "R", "20260620", "T"}, {"A", 5, "PZ", "P", "20260620", "N"},
                      {"B", 9, "FV", "R", "20260401", "N"}};
    int i = 0;
    for (const auto& l : rows)
        ASSERT_EQ(InsertRow("spec", {{"ID", "S." + QString::number(++i)}, {"Kod", l.kod},
                                     {"Mag", "1"}, {"il", l.il},
                                     {"Typ", l.typ ? QVariant(l.typ) : QVariant()},
                                     {"PR", l.pr}, {"Data", l.data}, {"Anul", l.anul}, {"Wers", 0}}),
                  1)
            << S(LastExecError);
    const qint64 nullKinds = Count("spec", "Typ IS NULL");
    RecordStatements(true);
    ASSERT_TRUE(RunReorderAnalysis(60, today)) << S(LastExecError);
    const QList<TRecordedStatement> ran = RecordedStatements();
    RecordStatements(false);
    // On SQLite the sums of every card read the lines' card and period index alone, not each
    // line from the table.
    if (DM1->Dialect() == SqlDialect::SQLite) {
        const QString index = LiveIndexName("spec", {"Kod", "PR", "Data", "Anul", "Typ", "il"});
        ASSERT_FALSE(index.isEmpty());
        ASSERT_EQ(ran.size(), 1);
        const std::optional<QStringList> steps = test::SqlitePlanSteps(ran[0]);
        ASSERT_TRUE(steps) << S(ran[0].sql);
        EXPECT_TRUE(steps->join("\n").contains("COVERING INDEX " + index)) << S(steps->join("\n"));
    }
    auto obr = [&](const char* k) {
        return QueryValue("SELECT Obr FROM " + Tab("towary") + " WHERE Kod = ?", {k}).toDouble();
    };
    EXPECT_DOUBLE_EQ(obr("A"), 30);
    EXPECT_DOUBLE_EQ(obr("B"), -1);
    EXPECT_DOUBLE_EQ(obr("C"), -1);
    EXPECT_EQ(Count("spec", "Typ IS NULL"), nullKinds);  // spec is left as it was
    EXPECT_EQ(GoodsSoldText(30, 15, 60), FormatQuantity(30) + "\n30 dni");
    EXPECT_EQ(GoodsSoldText(30, 0, 60), FormatQuantity(30) + "\n0 dni");
    EXPECT_EQ(GoodsSoldText(-1, 5, 60), "");
}

TEST_P(OrderLists, StateCloneAndPaymentFlag) {
    const TOrderHeader a = Saved(OrderKind::Order, "ZS.1", {"A", "B"});
    ASSERT_TRUE(ExecSql("UPDATE " + Tab("zams") + " SET Akt = 'N', Fak = 'FV/1', Defn = 'W/1', Zap = 5, Wart = 50"));
    ASSERT_TRUE(SetOrderDocumentState("ZS.1", 4));
    EXPECT_EQ(Count("zams", "ID = 'ZS.1' AND Stan = 4 AND Akt = 'T'"), 1);

    // An offer in the same register counts for the clone's number, as in the editor.
    QString error;
    const QString id = CloneOrderDocument(OrderKind::Order, "ZS.1", &error);
    ASSERT_FALSE(id.isEmpty()) << S(error);
    TOrderHeader c;
    ASSERT_TRUE(LoadOrderHeader(id, c));
    EXPECT_EQ(c.Nr, a.Nr + 1);
    EXPECT_EQ(c.Stan, 1);
    EXPECT_EQ(c.Akt, "T");
    EXPECT_TRUE(c.Fak.isEmpty() && c.Defn.isEmpty());
    EXPECT_DOUBLE_EQ(c.Zap, 0);
    EXPECT_EQ(Count("zamsy", "IDf = ? AND NrR = ?", {id, c.NrR}), 2);
    // The editor's next proposal follows the clone.
    EXPECT_EQ(ProposeOrderNumber(OrderKind::Order, a.Rej, QDate::currentDate()).Nr, c.Nr + 1);

    // Partly paid: left alone; unpaid ↔ paid in full.
    double zap = 0;
    EXPECT_EQ(ToggleOrderPayment("ZS.1", &zap), PaymentToggle::PartlyPaid);
    EXPECT_DOUBLE_EQ(QueryValue("SELECT Zap FROM " + Tab("zams") + " WHERE ID = 'ZS.1'").toDouble(), 5);
    EXPECT_EQ(ToggleOrderPayment(id, &zap), PaymentToggle::Paid);
    EXPECT_DOUBLE_EQ(zap, RoundTo(2, c.Wart));
    EXPECT_EQ(ToggleOrderPayment(id, &zap), PaymentToggle::Unpaid);
    EXPECT_DOUBLE_EQ(zap, 0);
}

TEST_P(OrderLists, ShipmentCarriesItsOrdersAndWritesTheCourierSheet) {
    Saved(OrderKind::Order, "ZS.1", {"A"});
    Saved(OrderKind::Order, "ZS.2", {"B"});
    ASSERT_TRUE(ExecSql("UPDATE " + Tab("zams") + " SET Wart = 123.4, Zap = 23.4 WHERE ID = 'ZS.2'"));
    int nr = 0;
    const QString number = ProposeShipmentNumber(&nr);
    EXPECT_EQ(nr, 1);
    TShipmentRequest q;
    q.orderIds = {"ZS.1", "ZS.2", "ZS.gone"};
    q.number = number;
    q.waybill = "LP-77";
    q.weight = 12;
    q.parcels = 2;
    const TShipmentResult r = CreateShipment(q);
    ASSERT_TRUE(r) << S(r.message);
    EXPECT_EQ(r.orders, 2);
    EXPECT_EQ(Count("zams", "Defn = 'LP-77' AND Akt = 'T'"), 2);
    EXPECT_EQ(Count("dok", "Typ = 'WYS' AND NrR = ? AND NrK = 'LP-77' AND Nr = 1", {number}), 1);
    EXPECT_EQ(ShipmentOrderIds(number, "LP-77").size(), 2);
    ProposeShipmentNumber(&nr);
    EXPECT_EQ(nr, 2);

    const QList<QStringList> rows = CourierRows(ShipmentOrderIds(number, "LP-77"), 2, 12, "Części");
    ASSERT_EQ(rows.size(), 2);
    const QStringList& second = rows[1];
    EXPECT_EQ(second[13], "Firma Testowa");
    EXPECT_EQ(second[14], "100");    // what is left to pay
    EXPECT_EQ(second[15], "123.4");
    EXPECT_EQ(second[22], "1");      // one parcel of 6 kg each
    EXPECT_EQ(second[27], "6");

    EXPECT_EQ(ShipmentFileName("W/12/2026"), "wysylka_W_12_2026.xlsx");
    EXPECT_EQ(ShipmentFileName("../../etc/x"), "wysylka_______etc_x.xlsx");
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(ShipmentFileName(number));
    ASSERT_TRUE(WriteCourierSheet(path, rows, false));
    bool exists = false;
    EXPECT_FALSE(WriteCourierSheet(path, rows, false, &exists));  // nothing replaced unasked
    EXPECT_TRUE(exists);
    const SpreadsheetData sheet = ReadXlsx(path);
    ASSERT_TRUE(sheet.ok()) << S(sheet.error);

    // Deleting the shipment frees its orders and carries the change (Akt).
    ASSERT_TRUE(ExecSql("UPDATE " + Tab("zams") + " SET Akt = 'N'"));
    ASSERT_TRUE(DeleteShipment(r.id));
    EXPECT_EQ(Count("dok", "ID = ?", {r.id}), 0);
    EXPECT_EQ(Count("zams", "(Defn IS NULL OR Defn = '') AND Akt = 'T' AND ID IN ('ZS.1', 'ZS.2')"), 2);
}

// A shipment's orders read with a failure at every step of their rows (the list of its orders,
// or one order's row for the courier sheet): its deletion fails and changes nothing, its sheet
// is not written, or each is done for every order, never for the orders read before the failure
// (the others keeping the waybill of a deleted shipment, a sheet short of orders).
TEST_P(OrderLists, AShipmentsOrdersReadFailingPastTheirFirstRowsChangeNothing) {
    if (DM1->Dialect() != SqlDialect::SQLite) GTEST_SKIP() << "the reads are interrupted by SQLite";
    const QStringList ids{"ZS.1", "ZS.2", "ZS.3", "ZS.4"};
    for (const QString& id : ids) Saved(OrderKind::Order, id, {"A"});
    TShipmentRequest q;
    q.orderIds = ids;
    q.number = ProposeShipmentNumber();
    q.waybill = "LP-9";
    const TShipmentResult shipment = CreateShipment(q);
    ASSERT_TRUE(shipment) << S(shipment.message);
    const QString sheet = QDir(EnsureDataFolder("Exp")).filePath(ShipmentFileName(q.number));
    struct Case {
        const char* name;
        const char* read;  // the text of the statement interrupted (its values as :0, :1 …)
        std::function<bool()> run;
        std::function<void()> doneInFull;
    };
    const auto exportSheet = [&] { return ExportShipmentSheet(q.number, q.waybill, 1, 4, {}); };
    const auto sheetOfEveryOrder = [&] {
        const SpreadsheetData read = ReadXlsx(sheet);
        ASSERT_TRUE(read.ok()) << S(read.error);
        ASSERT_FALSE(read.sheets.isEmpty());
        EXPECT_EQ(read.sheets[0].RowCount(), 1 + int(ids.size()));
        QFile::remove(sheet);
    };
    const std::vector<Case> cases = {
        {"the sheet, the shipment's orders read", "(Defn = :0", exportSheet, sheetOfEveryOrder},
        {"the sheet, an order's row read", "Mail, Wart, Zap FROM", exportSheet, sheetOfEveryOrder},
        {"the shipment deleted", "(Defn = :0", [&] { return DeleteShipment(shipment.id); },
         [&] {
             EXPECT_EQ(Count("dok", "ID = ?", {shipment.id}), 0);
             EXPECT_EQ(Count("zams", "Defn = 'LP-9'"), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int n = 1;
        for (bool reachedEnd = false; !reachedEnd && n < 3000; ++n) {
            SCOPED_TRACE("step " + std::to_string(n));
            const QStringList before = TableSnapshot({"zams", "dok"});
            bool ok = false;
            {
                TReadInterruption interruption(c.read, n);
                ok = c.run();
                reachedEnd = !interruption.Hit();
            }
            if (ok) {
                c.doneInFull();
            } else {
                EXPECT_EQ(TableSnapshot({"zams", "dok"}), before);
                EXPECT_FALSE(QFile::exists(sheet));
            }
            if (!ok && reachedEnd) ADD_FAILURE() << "failed with every row read";
            if (ok != reachedEnd) break;
        }
        EXPECT_GT(n, 20) << "the orders' read is interrupted past its first rows";
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, OrderLists, AllEngines(), EngineNamer());

}  // namespace
}  // namespace trovela::test
