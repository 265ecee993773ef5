// The serial printer's frames and its exchange with the simulated printer.
#include <gtest/gtest.h>

#include <QDate>

#include "sales/fiscal/ReceiptPrinter.h"
#include "sales/fiscal/TFDF.h"
#include "sales/fiscal/tests/PrinterSimulator.h"

namespace trovela {
namespace {

QByteArray Hex(const QByteArray& bytes) { return bytes.toHex(' ').toUpper(); }

TEST(SerialFrames, WorkedFramesAndNumbers) {
    EXPECT_EQ(Hex(MakeFrame("0;0$h")), "1B 50 30 3B 30 24 68 38 38 1B 5C");
    EXPECT_EQ(Hex(MakeFrame("1$labc\r2\rA/3.50/7.00/")),
              "1B 50 31 24 6C 61 62 63 0D 32 0D 41 2F 33 2E 35 30 2F 37 2E 30 30 2F 42 42 1B 5C");
    EXPECT_EQ(Hex(MakeFrame("1;0$e01A\r7.00/7.00/")),
              "1B 50 31 3B 30 24 65 30 31 41 0D 37 2E 30 30 2F 37 2E 30 30 2F 43 39 1B 5C");
    EXPECT_EQ(FrameChecksum(QByteArray(1, char(0xF0))), "0F") << "two digits always";

    EXPECT_EQ(QuantityText(2), "2");
    EXPECT_EQ(QuantityText(2.5), "2.500");
    // The quantity is rounded to three places before its form is chosen, so 0.0004 becomes a whole
    // 0 and is printed without decimals.
    EXPECT_EQ(QuantityText(0.0004), "0");
    EXPECT_EQ(AmountText(3.5), "3.50");
    // ESC, CR and LF are dropped one by one; the P and the backslash that followed an ESC stay,
    // since without it they are plain text.
    EXPECT_EQ(PrinterText("Mleko\x1BP1/2\r\nl\x1B\\"), "MlekoP1/2l\\")
        << "no frame or escape characters";
}

TEST(SerialFrames, InformationReplyWithMissingFields) {
    TFDF fdf;
    fdf.ReadPrinterInfoReply("1#X/23/8/0/5/100/100/100/0/1/2/3/4/5/6/7/0/SN1\x1B\\");
    EXPECT_DOUBLE_EQ(fdf.PrinterValues[1], 23);
    EXPECT_DOUBLE_EQ(fdf.PrinterValues[2], 8);
    EXPECT_DOUBLE_EQ(fdf.PrinterValues[14], 7);
    EXPECT_EQ(fdf.UniqueNumber.toStdString(), "SN1");
    // The same object reads a second, shorter reply, so values left from the first one would show
    // up here. The last field is taken as the unique number, which makes 8 the number and leaves
    // PrinterValues[2] at 0.
    fdf.ReadPrinterInfoReply("1#X/23/8\x1B\\");
    EXPECT_DOUBLE_EQ(fdf.PrinterValues[1], 23);
    EXPECT_DOUBLE_EQ(fdf.PrinterValues[2], 0);
    EXPECT_DOUBLE_EQ(fdf.PrinterValues[8], 0);
    EXPECT_EQ(fdf.UniqueNumber.toStdString(), "8");
}

TEST(SerialFrames, VatLetters) {
    TFDF fdf;
    struct Case {
        const char* rate;
        const char* letter;
    };
    // Without letter rates of the settings.
    for (const Case& c :
         {Case{"23%", "A"}, Case{"8%", "B"}, Case{"0%", "C"}, Case{"zw", "Z"}, Case{"5%", ""}})
        EXPECT_EQ(fdf.VatLetter(c.rate).toStdString(), c.letter) << c.rate;
}

// Gives each test a printer already opened on the simulator's port, with the rates in the order
// that decides their letters: 5% stands fourth and so gets D.
class SerialPrinterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(sim.Ok());
        // Must come before OpenPrinter, which already exchanges frames with the printer.
        fdf.ReplyTimeoutMs = 800;
        ASSERT_TRUE(fdf.OpenPrinter(sim.PortName(), "23%", "8%", "0%", "5%", "zw"))
            << fdf.LastError.toStdString();
    }
    // Declared before fdf and therefore destroyed after it, so the simulated port outlives the
    // object that has it open.
    test::TPrinterSimulator sim;
    TFDF fdf;
};

TEST_F(SerialPrinterTest, MixedRatesReceiptEndToEnd) {
    EXPECT_EQ(fdf.UniqueNumber.toStdString(), "ABC12345678");
    EXPECT_TRUE(fdf.Online);
    EXPECT_TRUE(fdf.FiscalMode);
    EXPECT_FALSE(fdf.TransactionOpen);
    EXPECT_DOUBLE_EQ(fdf.PrinterValues[4], 5);
    // Opening alone sends these two frames; they are cleared next so that the later comparison
    // holds the receipt's frames only.
    EXPECT_EQ(sim.Bodies(), (QList<QByteArray>{"3#e", "22#s"}));
    sim.ClearBodies();

    EXPECT_TRUE(fdf.BeginReceipt("12"));
    EXPECT_TRUE(fdf.AddReceiptLine(1, "23%", "Chleb", 2, 3.5));
    // 2.5 x 1.99 is 4.975, sent as 4.98; with 7.00 and 10.00 this gives the 21.98 of the closing
    // frame.
    EXPECT_TRUE(fdf.AddReceiptLine(2, "5%", "Mleko", 2.5, 1.99));
    EXPECT_TRUE(fdf.AddReceiptLine(3, "ZW", "Usluga", 1, 10));
    // The refused line must leave the receipt usable: it adds nothing to the total, and EndReceipt
    // still succeeds.
    EXPECT_FALSE(fdf.AddReceiptLine(4, "7%", "Nic", 1, 1)) << "no letter, nothing sent";
    EXPECT_EQ(fdf.LastError.toStdString(), "Nie znaleziono stawki VAT 7%");
    EXPECT_TRUE(fdf.EndReceipt("", ""));
    EXPECT_DOUBLE_EQ(fdf.ReceiptTotal, 21.98);
    EXPECT_EQ(sim.Bodies(),
              (QList<QByteArray>{"0;1$h#12\r", "1$lChleb\r2\rA/3.50/7.00/",
                                 "2$lMleko\r2.500\rD/1.99/4.98/", "3$lUsluga\r1\rZ/10.00/10.00/",
                                 "1;0$e01A\r21.98/21.98/"}));
    EXPECT_EQ(sim.BadChecksums(), 0);

    // Unpaid (payment term) and with an extra text; a header without a number.
    sim.ClearBodies();
    EXPECT_TRUE(fdf.BeginReceipt(""));
    EXPECT_TRUE(fdf.AddReceiptLine(1, "8%", "Sok", 1, 4));
    // The paid amount "0" goes out as 0.00 before the total, while an empty one above was sent as
    // the full total. The total of 4.00 also shows that BeginReceipt starts again from zero.
    EXPECT_TRUE(fdf.EndReceipt("0", "Dziekujemy"));
    EXPECT_EQ(sim.Bodies(), (QList<QByteArray>{"0;0$h", "1$lSok\r1\rB/4.00/4.00/",
                                               "1;0;1;0$e01A\rDziekujemy\r0.00/4.00/"}));
}

TEST_F(SerialPrinterTest, PrinterFaultsAreFailures) {
    struct Case {
        test::TPrinterSimulator::Fault fault;
        const char* error;
    };
    for (const Case& c :
         {Case{test::TPrinterSimulator::Fault::PaperOut, "Błąd drukarki fiskalnej 3"},
          Case{test::TPrinterSimulator::Fault::WrongVatTable, "Błąd drukarki fiskalnej 17"},
          Case{test::TPrinterSimulator::Fault::NoAnswer, "Drukarka fiskalna nie odpowiada"}}) {
        ASSERT_TRUE(fdf.BeginReceipt(""));
        ASSERT_TRUE(fdf.AddReceiptLine(1, "23%", "Chleb", 1, 3));
        // The text matches the start of the closing frame only, so the header and the line pass
        // and EndReceipt meets the fault. The next round begins a new receipt on the same
        // connection, which checks that a failed close does not block it.
        sim.FailOn(c.fault, "1;0$e");
        EXPECT_FALSE(fdf.EndReceipt("", ""));
        EXPECT_EQ(fdf.LastError.toStdString(), c.error);
    }
}

// The driver works on the fixture's fdf, not on a connection of its own, which is why Disconnect
// is checked through fdf.IsOpen().
TEST_F(SerialPrinterTest, DailyReportClockAndDisconnectOfTheSettingsPage) {
    std::unique_ptr<TFiscalDriver> d = MakeSerialFiscalDriver(fdf, sim.PortName());
    sim.ClearBodies();
    QString error;
    EXPECT_TRUE(d->DailyReport(&error)) << error.toStdString();
    EXPECT_TRUE(d->SetClock(7, 5, &error)) << error.toStdString();
    const QDate t = QDate::currentDate();
    // The clock frame carries a two-digit year and unpadded numbers, with seconds 0: 9 March 2025
    // would give "25;3;9;7;5;0$c".
    EXPECT_EQ(sim.Bodies(), (QList<QByteArray>{"0#r", QString("%1;%2;%3;7;5;0$c")
                                                          .arg(t.year() % 100)
                                                          .arg(t.month())
                                                          .arg(t.day())
                                                          .toLatin1()}));
    sim.FailOn(test::TPrinterSimulator::Fault::PaperOut, "0#r");
    EXPECT_FALSE(d->DailyReport(&error));
    EXPECT_EQ(error.toStdString(), "Błąd drukarki fiskalnej 3");
    d->Disconnect();
    EXPECT_FALSE(fdf.IsOpen());
}

TEST(SerialPrinter, PortThatDoesNotOpenIsReported) {
    TFDF fdf;
    EXPECT_FALSE(fdf.OpenPrinter("/nonexistent/port", "", "", "", "", ""));
    // Only the start of the message is compared, so any detail after it may vary.
    EXPECT_TRUE(fdf.LastError.startsWith("Nie mogę zainicjalizować drukarki fiskalnej"));
}

}  // namespace
}  // namespace trovela
