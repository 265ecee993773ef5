// The receipt printer on every engine: documents of the schema's own tables printed on the
// simulated serial printer, queued for the print station and worked off by the queue.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTabBar>
#include <tuple>
#include <utility>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Texts.h"
#include "core/Ui.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "sales/editor/SalesSave.h"
#include "sales/fiscal/Elzab.h"
#include "sales/fiscal/FiscalPanel.h"
#include "sales/fiscal/FiscalTransport.h"
#include "sales/fiscal/MarginReceipt.h"
#include "sales/fiscal/Posnet.h"
#include "sales/fiscal/ReceiptPrinter.h"
#include "sales/fiscal/TFDF.h"
#include "sales/fiscal/TFdfs.h"
#include "sales/fiscal/TFfiskMar.h"
#include "sales/fiscal/tests/PrinterSimulator.h"
#include "sales/lists/SalesRegisterOps.h"
#include "sales/recurring/tests/ReadInterruption.h"
#include "shell/FiscalQueue.h"
#include "shell/Startup.h"
#include "shell/Tdane.h"

namespace trovela {
namespace {

using Fault = test::TPrinterSimulator::Fault;

class ReceiptPrinterTest : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"faktury", "spec", "zrob", "defs"});
        ASSERT_TRUE(sim.Ok());
        fdf = std::make_unique<TFDF>();
        fdf->ReplyTimeoutMs = 800;
        printer.SetDriver(MakeSerialFiscalDriver(*fdf, sim.PortName()));
        printer.LinePauseMs = 1;
        FiscalLetterRates.clear();
        FiscalPrintStation.clear();
        IsFiscalPrintStation = "N";
        ReceiptNamePrefix.clear();
        ReceiptNameSource = 0;
    }
    void TearDown() override {
        SetQueuedReceiptPrinter(nullptr);
        ReceiptPrinter().SetDriver(nullptr);
        FiscalPrintStation.clear();
        IsFiscalPrintStation = "N";
        EngineTest::TearDown();
    }
    struct Line {
        const char* name;
        const char* rate;
        double qty;
        double price;
    };
    void Document(const QString& id, const QList<Line>& lines, const QString& status = {}) {
        ASSERT_EQ(InsertRow("faktury", {{"ID", id},
                                        {"Typ", "PAR"},
                                        {"NrR", "PAR/7/2024"},
                                        {"status", status},
                                        {"Akt", "N"}}),
                  1)
            << LastExecError.toStdString();
        int poz = 0;
        for (const Line& l : lines)
            ASSERT_EQ(InsertRow("spec", {{"ID", id + "-" + QString::number(++poz)},
                                         {"IDpar", id},
                                         {"Poz", poz},
                                         {"Nazw", QString::fromUtf8(l.name)},
                                         {"Kod", "K" + QString::number(poz)},
                                         {"NVat", l.rate},
                                         {"il", l.qty},
                                         {"CB", l.price},
                                         {"Anul", "N"}}),
                      1);
    }
    QString Status(const QString& id) {
        return QueryValue("SELECT status FROM firmafaktury WHERE ID = ?", {id}).toString();
    }
    test::TPrinterSimulator sim;
    std::unique_ptr<TFDF> fdf;
    TReceiptPrinter printer;
};

TEST_P(ReceiptPrinterTest, MixedRatesPrintedMarkedAndNeverTwice) {
    Document("d1",
             {{"Chleb żytni", "23%", 2, 3.5}, {"Sok\x1B/P", "8%", 1, 4}, {"Usługa", "zw", 1, 10}},
             "<X>1</X>");
    QList<int> progress;
    printer.Progress = [&](int done, int all) { progress << done << all; };
    const TFiscalReceiptResult r = printer.PrintFiscalReceipt("d1");
    ASSERT_EQ(r.outcome, ReceiptOutcome::Printed) << r.error.toStdString();
    EXPECT_EQ(progress, (QList<int>{1, 3, 2, 3, 3, 3}));
    QList<QByteArray> bodies = sim.Bodies();
    ASSERT_GE(bodies.size(), 5);
    bodies = bodies.mid(bodies.size() - 5);
    EXPECT_EQ(bodies,
              (QList<QByteArray>{"0;1$h#PAR/7/2024\r", "1$lChleb zytni\r2\rA/3.50/7.00/",
                                 "2$lSok/P\r1\rB/4.00/4.00/", "3$lUsluga\r1\rZ/10.00/10.00/",
                                 "1;0$e01A\r21.00/21.00/"}));
    EXPECT_EQ(GetTagValue(Status("d1"), "F").toStdString(), "T");
    EXPECT_EQ(GetTagValue(Status("d1"), "X").toStdString(), "1");

    sim.ClearBodies();
    ReceiptPrinter().SetDriver(MakeSerialFiscalDriver(*fdf, sim.PortName()));
    const TFiscalReceiptResult again = PrintFiscalReceiptShowingProgress("d1");
    EXPECT_EQ(test::TestUi().LastNotice().toStdString(),
              "Paragon tego dokumentu został już wydrukowany");
    EXPECT_EQ(again.outcome, ReceiptOutcome::Failed);
    EXPECT_EQ(again.error.toStdString(), "Paragon tego dokumentu został już wydrukowany");
    EXPECT_TRUE(sim.Bodies().isEmpty());
}

TEST_P(ReceiptPrinterTest, NotMarkedUnlessTheEndIsConfirmed) {
    Document("d2", {{"Chleb", "23%", 1, 3}});
    for (Fault f : {Fault::PaperOut, Fault::NoAnswer}) {
        sim.FailOn(f, "1;0$e");
        const TFiscalReceiptResult r = printer.PrintFiscalReceipt("d2");
        EXPECT_EQ(r.outcome, ReceiptOutcome::Failed);
        EXPECT_TRUE(r.error.startsWith("Blad wydruku paragonu")) << r.error.toStdString();
        EXPECT_EQ(GetTagValue(Status("d2"), "F").toStdString(), "");
    }
    // A line the printer refuses stops the receipt before its end.
    sim.ClearBodies();
    sim.FailOn(Fault::WrongVatTable, "1$l");
    EXPECT_EQ(printer.PrintFiscalReceipt("d2").outcome, ReceiptOutcome::Failed);
    for (const QByteArray& b : sim.Bodies()) EXPECT_FALSE(b.startsWith("1;0$e"));
    EXPECT_EQ(GetTagValue(Status("d2"), "F").toStdString(), "");
}

// A receipt whose read of its lines fails at every step of their rows: it is printed whole (its
// three lines, its total) or fails with nothing sent to the printer and the document left
// unmarked, never printed and marked with the lines read before the failure.
TEST_P(ReceiptPrinterTest, AReadOfTheLinesFailingPastTheirFirstRowsPrintsNothing) {
    if (DM1->Dialect() != SqlDialect::SQLite) GTEST_SKIP() << "the reads are interrupted by SQLite";
    int n = 1;
    for (bool reachedEnd = false; !reachedEnd && n < 3000; ++n) {
        SCOPED_TRACE("step " + std::to_string(n));
        const QString id = QString("r%1").arg(n);
        Document(id, {{"Chleb", "23%", 2, 3.5}, {"Sok", "8%", 1, 4}, {"Usługa", "zw", 1, 10}});
        sim.ClearBodies();
        TFiscalReceiptResult r;
        {
            test::TReadInterruption interruption("ORDER BY Poz, ID", n);
            r = printer.PrintFiscalReceipt(id);
            reachedEnd = !interruption.Hit();
        }
        const QList<QByteArray> bodies = sim.Bodies();
        const bool printed = r.outcome == ReceiptOutcome::Printed;
        EXPECT_EQ(GetTagValue(Status(id), "F").toStdString(), printed ? "T" : "");
        if (printed) {
            ASSERT_FALSE(bodies.isEmpty());
            EXPECT_TRUE(bodies.last().startsWith("1;0$e01A\r21.00/21.00/")) << bodies.last().constData();
        } else {
            for (const QByteArray& b : bodies) EXPECT_FALSE(b.contains("$h")) << b.constData();
        }
    }
    EXPECT_GT(n, 20) << "the lines' read is interrupted past its first rows";
}

TEST_P(ReceiptPrinterTest, UnknownRateAndNoLinesSendNothing) {
    Document("d3", {{"Chleb", "23%", 1, 3}, {"Jaja", "5%", 1, 1}});
    Document("empty", {});
    sim.ClearBodies();
    TFiscalReceiptResult r = printer.PrintFiscalReceipt("d3");
    EXPECT_EQ(r.outcome, ReceiptOutcome::Failed);
    EXPECT_EQ(r.error.toStdString(), "Nie znaleziono stawki VAT 5%");
    r = printer.PrintFiscalReceipt("empty");
    EXPECT_EQ(r.error.toStdString(), "Nie znaleziono pozycji paragonu");
    for (const QByteArray& b : sim.Bodies()) EXPECT_FALSE(b.contains("$h")) << b.constData();
}

TEST_P(ReceiptPrinterTest, RatesWithoutALetterAreRefusedBeforeThePrinterIsConnected) {
    // Asked before a receipt is saved: the letter rates of the settings decide, nothing is sent;
    // the POSNET printer's own table is known only once it is connected.
    struct Case {
        const char* kind;
        const char* letters;
        const char* rate;
        bool taken;
    };
    const char* custom = "<A>23%</A><B>8%</B><C>5%</C><D>0%</D><G>ZW</G>";
    const Case cases[] = {{"serial", "", "23%", true},      {"serial", "", "8%", true},
                          {"serial", "", "0%", true},       {"serial", "", "zw", true},
                          {"serial", "", "5%", false},      {"serial", custom, "5%", true},
                          {"serial", custom, "NP", false},  {"elzab", "", "5%", false},
                          {"elzab", custom, "5%", true},    {"elzab", custom, "7%", false},
                          {"posnet", "", "5%", true}};
    sim.ClearBodies();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.letters + " " + c.rate);
        FiscalLetterRates = c.letters;
        const QString kind = c.kind;
        printer.SetDriver(kind == "serial"  ? MakeSerialFiscalDriver(*fdf, sim.PortName())
                          : kind == "elzab" ? std::unique_ptr<TFiscalDriver>(new TElzabDriver)
                                            : std::unique_ptr<TFiscalDriver>(new TPosnetDriver));
        QString error;
        EXPECT_EQ(printer.CheckRates({"23%", c.rate}, &error), c.taken);
        EXPECT_EQ(error.toStdString(),
                  c.taken ? "" : "Nie znaleziono stawki VAT " + std::string(c.rate));
    }
    EXPECT_TRUE(sim.Bodies().isEmpty());
    FiscalLetterRates.clear();
}

TEST_P(ReceiptPrinterTest, QueuedOnAWorkstationPrintedByThePrintStation) {
    Document("d4", {{"Chleb", "23%", 1, 3}});
    Document("d5", {{"Mleko", "23%", 1, 2}});
    FiscalPrintStation = "KASA";
    IsFiscalPrintStation = "N";
    CurrentUserAlias = "jan";
    sim.ClearBodies();
    ASSERT_EQ(printer.PrintFiscalReceipt("d4").outcome, ReceiptOutcome::Queued);
    ASSERT_EQ(printer.PrintFiscalReceipt("d5").outcome, ReceiptOutcome::Queued);
    EXPECT_TRUE(sim.Bodies().isEmpty());
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM firmazrob WHERE Co = 'DF' AND DataP = '' AND "
                         "Nazw = 'Paragon' AND UZ = 'jan'")
                  .toInt(),
              2);
    EXPECT_EQ(GetTagValue(Status("d4"), "F").toStdString(), "");

    // The print station.
    IsFiscalPrintStation = "T";
    ReceiptPrinter().SetDriver(MakeSerialFiscalDriver(*fdf, sim.PortName()));
    ReceiptPrinter().LinePauseMs = 1;
    RegisterFiscalPrinting();
    bool busy = false;
    const QDate today = QDate::currentDate();
    sim.FailOn(Fault::PaperOut, "1;0$e");
    EXPECT_EQ(RunReceiptQueueTick(busy, today), ReceiptQueueOutcome::Failed);
    EXPECT_EQ(RunReceiptQueueTick(busy, today), ReceiptQueueOutcome::Printed);
    EXPECT_EQ(RunReceiptQueueTick(busy, today), ReceiptQueueOutcome::NoJob)
        << "a failed job waits for the user, it is not printed again by the timer";
    const QString failed = QueryValue("SELECT ID FROM firmazrob WHERE Te <> ''").toString();
    ASSERT_FALSE(failed.isEmpty());
    EXPECT_EQ(
        QueryValue("SELECT Te FROM firmazrob WHERE ID = ?", {failed}).toString().toStdString(),
        "Blad wydruku paragonu: Błąd drukarki fiskalnej 3");
    ASSERT_TRUE(RetryReceiptJob(failed));
    // The timer ticks while the lines are sent: it neither re-enters the queue nor the printer.
    QList<int> reentry;
    ReceiptPrinter().Progress = [&](int, int) {
        reentry << int(RunReceiptQueueTick(busy, today));
        reentry << int(ReceiptPrinter().PrintHere("d4").outcome);
    };
    EXPECT_EQ(RunReceiptQueueTick(busy, today), ReceiptQueueOutcome::Printed);
    ReceiptPrinter().Progress = nullptr;
    EXPECT_EQ(reentry, (QList<int>{int(ReceiptQueueOutcome::Busy), int(ReceiptOutcome::Failed)}));
    EXPECT_EQ(GetTagValue(Status("d4"), "F").toStdString(), "T");
    EXPECT_EQ(GetTagValue(Status("d5"), "F").toStdString(), "T");
    ReceiptPrinter().SetDriver(nullptr);
}

// The sales editor's receipt goes through the one receipt printer: a receipt saved without
// "Zapłacono" (nothing paid on it) closes with nothing paid, a paid one with its total.
TEST_P(ReceiptPrinterTest, EditorsReceiptClosesPaidOnlyWhenPaid) {
    ReceiptPrinter().SetDriver(MakeSerialFiscalDriver(*fdf, sim.PortName()));
    ReceiptPrinter().LinePauseMs = 1;
    RegisterFiscalPrinting();
    struct Case {
        const char* id;
        double zap;
        QByteArray end;
    };
    for (const Case& c : {Case{"u1", 0, "1;0$e01A\r0.00/7.00/"}, Case{"p1", 7, "1;0$e01A\r7.00/7.00/"},
                          Case{"h1", 3.5, "1;0$e01A\r0.00/7.00/"}}) {
        Document(c.id, {{"Chleb", "23%", 2, 3.5}});
        ASSERT_EQ(UpdateRowById("faktury", {{"Wart", 7.0}, {"Zap", c.zap}}, c.id), 1);
        QString error;
        EXPECT_TRUE(SalesFiscalService().PrintReceipt(c.id, &error)) << error.toStdString();
        EXPECT_EQ(sim.Bodies().last(), c.end) << c.id;
        EXPECT_EQ(GetTagValue(Status(c.id), "F").toStdString(), "T");
    }
    ReceiptPrinter().SetDriver(nullptr);
}

// The serial printer's device: a numbered port (a serial port, or with the USB setting a USB
// adapter), a device path typed in the settings as it is, nothing for "not connected"; a receipt
// prints on a typed device.
TEST_P(ReceiptPrinterTest, PrinterOnAUsbAdapterOrATypedDevice) {
    struct Case {
        const char* port;
        bool usb;
        const char* device;
    };
    for (const Case& c : {Case{"0", false, ""}, Case{"", false, ""}, Case{"21", false, ""},
                          Case{"1", false, "/dev/ttyS0"}, Case{"3", false, "/dev/ttyS2"},
                          Case{"3", true, "/dev/ttyUSB2"}, Case{"/dev/ttyACM0", false, "/dev/ttyACM0"},
                          Case{" /dev/ttyUSB1 ", true, "/dev/ttyUSB1"}, Case{"drukarka", false, ""}})
        EXPECT_EQ(FiscalPortDevice(c.port, c.usb).toStdString(), c.device) << c.port;
    const QString savedPort = FiscalPrinterPort;
    FiscalPrinterPort = sim.PortName();  // the device of the pseudo-terminal, typed as a path
    ReceiptPrinter().SetDriver(MakeSerialFiscalDriver(*fdf));
    ReceiptPrinter().LinePauseMs = 1;
    Document("t1", {{"Chleb", "23%", 2, 3.5}});
    const TFiscalReceiptResult r = ReceiptPrinter().PrintFiscalReceipt("t1");
    EXPECT_EQ(r.outcome, ReceiptOutcome::Printed) << r.error.toStdString();
    EXPECT_EQ(sim.Bodies().last(), "1;0$e01A\r7.00/7.00/");
    TFiscalPanel panel;
    panel.ConnectFiscalPrinter();
    EXPECT_TRUE(panel.CBfi->isChecked());
    EXPECT_EQ(panel.CBport->currentText(), sim.PortName());
    EXPECT_EQ(panel.STfi->text().toStdString(), "SN: ABC12345678");
    FiscalPrinterPort = savedPort;
    ReceiptPrinter().SetDriver(nullptr);
}

TEST_P(ReceiptPrinterTest, QueueWindowShowsTheErrorAndPrintsAgainOrDrops) {
    for (const char* id : {"j1", "j2"})
        ASSERT_EQ(InsertRow("zrob", {{"ID", id},
                                     {"Co", "DF"},
                                     {"Data", "20240501"},
                                     {"DataP", QString("")},
                                     {"ID1", "none"},
                                     {"Te", "Brak papieru"}}),
                  1);
    ASSERT_EQ(InsertRow("zrob", {{"ID", "other"}, {"Co", "XX"}, {"Data", "20240501"}}), 1);
    TFdfs w;
    w.show();
    ASSERT_EQ(w.Model->rowCount(), 2);
    EXPECT_EQ(w.Model->Row(0).Str("Te").toStdString(), "Brak papieru");
    EXPECT_EQ(w.Model->Row(0).Str("NrR").toStdString(), "") << "the receipt no longer exists";
    w.SelectId("j1");
    test::TestUi().yesNoAnswers = {mrYes};
    w.PanOAnchorClick("ZMO");
    EXPECT_EQ(QueryValue("SELECT Te FROM firmazrob WHERE ID = 'j1'").toString().toStdString(), "");
    w.SelectId("j2");
    test::TestUi().yesNoAnswers = {mrNo};
    w.PanOAnchorClick("USU");
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM firmazrob").toInt(), 3);
    test::TestUi().yesNoAnswers = {mrYes};
    w.PanOAnchorClick("USU");
    test::TestUi().yesNoAnswers = {mrYes};
    w.PanOAnchorClick("CZYSC");
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM firmazrob").toInt(), 1) << "other jobs stay";
    w.TabC->setCurrentIndex(1);
    EXPECT_EQ(w.Model->rowCount(), 0);
}

TEST_P(ReceiptPrinterTest, MarginReceiptAtTheDocumentsRate) {
    TFkontrol kontrol;
    Fkontrol = &kontrol;
    ReceiptPrinter().SetDriver(MakeSerialFiscalDriver(*fdf, sim.PortName()));
    ReceiptPrinter().LinePauseMs = 1;
    ASSERT_EQ(InsertRow("faktury", {{"ID", "inv"},
                                    {"Typ", "RMA"},
                                    {"NrR", "RMA/3/2024"},
                                    {"Wart", 1000.0},
                                    {"Alias", "KLIENT"}}),
              1);
    ASSERT_EQ(InsertRow("spec", {{"ID", "inv-1"}, {"IDf", "inv"}, {"Poz", 1}, {"NVat", "8%"}}), 1);
    EXPECT_EQ(MarginInvoiceRate("inv").toStdString(), "8%");
    {
        TFfiskMar dialog;
        dialog.Prepare("inv", "RMA/3/2024", 200);
        EXPECT_EQ(dialog.CBsv->currentText().toStdString(), "8%") << "the invoice's own rate";
        EXPECT_EQ(dialog.V2->text().toStdString(), "14.81");
    }
    {
        // The receipt registers by their plain symbols, whoever's they are, in list order.
        Tdane session;
        session.LV = {
            {.Nazw = "FV", .Nazw2 = "VAT", .Pole = "RF"},
            {.Nazw = "PAR", .Nazw2 = "PAR", .Pole = "RF"},
            {.Nazw = "PA2", .Nazw2 = "PAR,RAC", .Pole2 = "T", .Pole = "RF", .Nazw3 = "INNY"}};
        Tdane* const saved = std::exchange(dane, &session);
        const QString suffix = std::exchange(DocumentNumberSuffix, QString("/S"));
        TFfiskMar dialog;
        dialog.show();
        QStringList items;
        for (int i = 0; i < dialog.CBrpar->count(); ++i) items << dialog.CBrpar->itemText(i);
        EXPECT_EQ(items.join(" ").toStdString(), "PAR PA2");
        EXPECT_EQ(dialog.CBrpar->currentText().toStdString(), "PAR");
        dialog.hide();
        DocumentNumberSuffix = suffix;
        dane = saved;
    }
    EXPECT_EQ(IssueMarginReceipt({.invoiceId = "inv",
                                  .issueDate = QDate(2024, 5, 20),
                                  .marginGross = 200,
                                  .text = "Marza"})
                  .error.toStdString(),
              "Należy wybrać rejestr Paragonu");

    struct Case {
        const char* rate;
        double n0, n1, n2, v1, v2;
    };
    for (const Case& c : {Case{"23%", 800, 0, 162.60, 0, 37.40},
                          Case{"8%", 800, 185.19, 0, 14.81, 0}, Case{"0%", 1000, 0, 0, 0, 0}}) {
        UpdateRowById("faktury", {{"RejPAR", ""}}, "inv");
        const TMarginReceiptResult r = IssueMarginReceipt({.invoiceId = "inv",
                                                           .receiptRegister = "PAR",
                                                           .issueDate = QDate(2024, 5, 20),
                                                           .marginGross = 200,
                                                           .rateLabel = c.rate,
                                                           .text = "Marza",
                                                           .fiscalize = true});
        ASSERT_TRUE(r.written) << r.error.toStdString();
        EXPECT_EQ(r.print.outcome, ReceiptOutcome::Printed) << r.print.error.toStdString();
        TDataSet h;
        ASSERT_TRUE(OpenQuery(h, "SELECT * FROM firmafaktury WHERE ID = ?", {r.receiptId}));
        EXPECT_NEAR(h.Float("N0"), c.n0, 0.005) << c.rate;
        EXPECT_NEAR(h.Float("N1"), c.n1, 0.005) << c.rate;
        EXPECT_NEAR(h.Float("N2"), c.n2, 0.005) << c.rate;
        EXPECT_NEAR(h.Float("V1"), c.v1, 0.005) << c.rate;
        EXPECT_NEAR(h.Float("V2"), c.v2, 0.005) << c.rate;
        EXPECT_EQ(QueryValue("SELECT RejPAR FROM firmafaktury WHERE ID = 'inv'").toString(),
                  r.receiptNumber);
        const QByteArray end = sim.Bodies().last();
        EXPECT_EQ(end, "1;0;1;0$e01A\r" + r.receiptNumber.toLatin1() +
                           " do RMA/3/2024\r1000.00/1000.00/");
    }
    EXPECT_TRUE(sim.Bodies().contains("2$lFV Marza RMA/3/2024\r1\rC/800.00/800.00/"));
    // The reduced rate, and any other rate of the invoice, goes out at that rate (the class 4
    // sums), never untaxed.
    const QString letters = std::exchange(FiscalLetterRates, QString("<A>23%</A><B>8%</B><C>0%</C><D>5%</D><G>zw</G>"));
    for (const auto& [label, net, vat] : {std::tuple{"5%", 190.48, 9.52}, std::tuple{"6%", 188.68, 11.32}}) {
        if (QString(label) == "6%")
            FiscalLetterRates = "<A>23%</A><B>8%</B><C>0%</C><D>6%</D><G>zw</G>";
        // The printer connected again takes the letters of the settings.
        fdf->ClosePort();
        ReceiptPrinter().SetDriver(MakeSerialFiscalDriver(*fdf, sim.PortName()));
        ASSERT_TRUE(ReceiptPrinter().ConnectFiscalPrinter());
        UpdateRowById("faktury", {{"RejPAR", ""}}, "inv");
        const TMarginReceiptResult r = IssueMarginReceipt({.invoiceId = "inv",
                                                           .receiptRegister = "PAR",
                                                           .issueDate = QDate(2024, 5, 21),
                                                           .marginGross = 200,
                                                           .rateLabel = label,
                                                           .text = "Marza",
                                                           .fiscalize = true});
        ASSERT_TRUE(r.written) << r.error.toStdString();
        EXPECT_EQ(r.print.outcome, ReceiptOutcome::Printed) << r.print.error.toStdString();
        TDataSet h;
        ASSERT_TRUE(OpenQuery(h, "SELECT * FROM firmafaktury WHERE ID = ?", {r.receiptId}));
        EXPECT_NEAR(h.Float("N4"), net, 0.005) << label;
        EXPECT_NEAR(h.Float("V4"), vat, 0.005) << label;
        EXPECT_NEAR(h.Float("N0"), 800, 0.005) << label;
        EXPECT_NEAR(h.Float("N2") + h.Float("V2") + h.Float("N1") + h.Float("V1"), 0, 0.005) << label;
        EXPECT_TRUE(sim.Bodies().contains("1$lMarza\r1\rD/200.00/200.00/")) << label;
        EXPECT_NEAR(MarginVat(200, label), vat, 0.005) << label;
    }
    ASSERT_EQ(InsertRow("faktury", {{"ID", "inv5"}, {"Typ", "RMA"}, {"NrR", "RMA/4/2024"}, {"Wart", 300.0}}), 1);
    ASSERT_EQ(InsertRow("spec", {{"ID", "inv5-1"}, {"IDf", "inv5"}, {"Poz", 1}, {"NVat", "5%"}}), 1);
    {
        TFfiskMar dialog;
        dialog.Prepare("inv5", "RMA/4/2024", 100);
        EXPECT_EQ(dialog.CBsv->currentText().toStdString(), "5%") << "the invoice's own rate is offered";
        EXPECT_EQ(dialog.V2->text().toStdString(), "4.76");
    }
    FiscalLetterRates = letters;
    Fkontrol = nullptr;
}

TEST_P(ReceiptPrinterTest, InvoiceReceiptCopiesLinksAndPrints) {
    TFkontrol kontrol;
    Fkontrol = &kontrol;
    ReceiptPrinter().SetDriver(MakeSerialFiscalDriver(*fdf, sim.PortName()));
    ReceiptPrinter().LinePauseMs = 1;
    ASSERT_EQ(InsertRow("faktury", {{"ID", "fv"},
                                    {"Typ", "VAT"},
                                    {"NrR", "FV/9/2024"},
                                    {"Wart", 7.0},
                                    {"N2", 5.69},
                                    {"V2", 1.31},
                                    {"Nazw", "Klient"},
                                    {"WSK", "NNNNNNNNNN"}}),
              1);
    ASSERT_EQ(InsertRow("spec", {{"ID", "fv-1"},
                                 {"IDf", "fv"},
                                 {"Poz", 1},
                                 {"Nazw", "Chleb"},
                                 {"NVat", "23%"},
                                 {"il", 2},
                                 {"CB", 3.5},
                                 {"Anul", "N"}}),
              1);
    // The register's receipt of an invoice: the invoice's own lines printed, the end frame naming
    // both numbers.
    const TSalesOpResult r = ReceiptFromInvoice("fv", "PAR", QDate(2024, 5, 20));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const TFiscalReceiptResult printed = ReceiptPrinter().PrintFiscalReceipt(r.ID, false, r.NrR + " do FV/9/2024");
    EXPECT_EQ(printed.outcome, ReceiptOutcome::Printed) << printed.error.toStdString();
    EXPECT_EQ(QueryValue("SELECT RejPAR FROM firmafaktury WHERE ID = 'fv'").toString(), r.NrR);
    TDataSet h;
    ASSERT_TRUE(OpenQuery(h, "SELECT * FROM firmafaktury WHERE ID = ?", {r.ID}));
    EXPECT_EQ(h.Str("Nazw").toStdString(), "Klient");
    EXPECT_EQ(h.Str("RejPAR").toStdString(), "FV/9/2024");
    EXPECT_EQ(h.Str("WSK").toStdString(), "NNNNNTNNNN");
    EXPECT_NEAR(h.Float("Zap"), 7, 0.001);
    EXPECT_TRUE(sim.Bodies().contains("1$lChleb\r2\rA/3.50/7.00/")) << "the invoice's line";
    EXPECT_EQ(sim.Bodies().last(), "1;0;1;0$e01A\r" + r.NrR.toLatin1() + " do FV/9/2024\r7.00/7.00/");
    Fkontrol = nullptr;
}

TEST_P(ReceiptPrinterTest, FiscalPanelShowsTheConnection) {
    const QString savedPort = FiscalPrinterPort;
    FiscalPrinterPort = "1";
    ReceiptPrinter().SetDriver(MakeSerialFiscalDriver(*fdf, sim.PortName()));
    TFiscalPanel panel;
    panel.ConnectFiscalPrinter();
    EXPECT_EQ(panel.STfi->text().toStdString(), "SN: ABC12345678");
    EXPECT_TRUE(panel.CBfi->isChecked());
    FiscalPrintStation = "KASA";
    panel.ConnectFiscalPrinter();
    EXPECT_EQ(panel.STfi->text().toStdString(), " Druk sieciowy");
    FiscalPrinterPort = "0";
    FiscalPrintStation.clear();
    panel.ConnectFiscalPrinter();
    EXPECT_FALSE(panel.CBfi->isChecked());
    panel.BsprDFClick();
    EXPECT_EQ(test::TestUi().LastNotice().toStdString(), "Drukarka fiskalna nie jest podłączona");
    FiscalPrinterPort = savedPort;
}

INSTANTIATE_TEST_SUITE_P(Engines, ReceiptPrinterTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
