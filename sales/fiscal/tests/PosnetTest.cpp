// The POSNET driver's steps against a stand-in of the maker's library.
#include <gtest/gtest.h>

#include <QDate>

#include "sales/fiscal/Posnet.h"

namespace trovela {
namespace {

class FakePosnet : public TPosnetLibrary {
  public:
    QStringList& calls;
    std::array<quint8, 3> printer{1, 0, 0};
    int endAnswer = 0;
    TPosnetInfo info;
    explicit FakePosnet(QStringList& c) : calls(c) {
        info.rates = {"23.00", "8.00", "0.00", "5.00", "*", "100.00", "*"};
        info.uniqueNumber = "ABC123";
    }
    int PortOpen(const QString& port, bool usb) override {
        calls << "open " + port + (usb ? " usb" : "");
        return 0;
    }
    void PortClose() override { calls << "close"; }
    int CashRegisterStatus(std::array<quint8, 4>& s) override {
        s = {1, 0, 0, 0};
        return 0;
    }
    int PrinterStatus(std::array<quint8, 3>& s) override {
        s = printer;
        return 0;
    }
    void SetMode(int mode) override { calls << QString("mode %1").arg(mode); }
    TPosnetInfo ReadInfo() override { return info; }
    int Header() override {
        calls << "header";
        return 0;
    }
    int Line(const TPosnetLine& l) override {
        calls << QString("line %1 %2 %3 %4 %5 %6")
                     .arg(l.number)
                     .arg(QString::fromLatin1(l.name))
                     .arg(QString::fromLatin1(l.quantity))
                     .arg(QChar(l.letter))
                     .arg(QString::fromLatin1(l.price))
                     .arg(QString::fromLatin1(l.value));
        return 0;
    }
    int End(const QByteArray& total) override {
        calls << "end " + QString::fromLatin1(total);
        return endAnswer;
    }
    void Cancel(const QByteArray&, const QByteArray&) override { calls << "cancel"; }
    int clockAnswer = 0;
    int SetClock(const TPosnetClock& k) override {
        calls << QString("clock %1-%2-%3 %4:%5:%6")
                     .arg(k.year)
                     .arg(k.month)
                     .arg(k.day)
                     .arg(k.hour)
                     .arg(k.minute)
                     .arg(k.second);
        return clockAnswer;
    }
};

TEST(Posnet, MixedRatesReceiptAndIndexes) {
    QStringList calls;
    auto lib = std::make_unique<FakePosnet>(calls);
    FakePosnet* fake = lib.get();
    TPosnetDriver d(std::move(lib));
    QString error;
    ASSERT_TRUE(d.Open("COM1", false, &error)) << error.toStdString();
    d.ReadInfo();
    struct Case {
        const char* rate;
        int index;
    };
    for (const Case& c : {Case{"23%", 1}, Case{"23", 1}, Case{"zw", 6}, Case{"ZW%", 6},
                          Case{"5%", 4}, Case{"0%", 3}, Case{"7%", 0}})
        EXPECT_EQ(d.VatIndex(c.rate), c.index) << c.rate;
    EXPECT_FALSE(d.CheckRate("7%", &error));

    ASSERT_TRUE(d.Begin("", &error));
    ASSERT_TRUE(
        d.AddLine({.name = "Chleb", .rateName = "23%", .quantity = 2, .price = 3.5}, &error));
    ASSERT_TRUE(
        d.AddLine({.name = "Jaja", .rateName = "5%", .quantity = 0.5, .price = 1.99}, &error));
    ASSERT_TRUE(
        d.AddLine({.name = "Usluga", .rateName = "zw", .quantity = 1, .price = 10}, &error));
    ASSERT_TRUE(d.End(true, &error));
    EXPECT_EQ(calls,
              (QStringList{"open COM1", "mode 3", "header", "line 1 Chleb 2 A 3.5 7",
                           "line 2 Jaja 0.5 D 1.99 1", "line 3 Usluga 1 F 10 10", "end 18"}));
    fake->endAnswer = 3;
    EXPECT_FALSE(d.End(true, &error));

    // A printer status with a non-zero second byte answers false but stays connected; a second
    // open closes the port first.
    fake->printer = {1, 2, 0};
    calls.clear();
    EXPECT_FALSE(d.Open("COM1", true, &error));
    EXPECT_TRUE(d.Connected);
    EXPECT_EQ(calls, (QStringList{"close", "open COM1 usb", "mode 3"}));
}

// A letter the printer reports inactive ("*") or leaves without a rate never takes a line: a 0%
// line goes to the active letter at 0 or is refused, never to a letter the printer would refuse.
TEST(Posnet, InactiveLettersTakeNoLine) {
    struct Case {
        std::array<QString, 7> rates;
        const char* rate;
        int index;
    };
    const Case cases[] = {
        {{"23.00", "8.00", "0.00", "5.00", "*", "100.00", "*"}, "0%", 3},
        {{"23.00", "8.00", "5.00", "*", "*", "100.00", "*"}, "0%", 0},
        {{"23.00", "8.00", "5.00", "", "", "100.00", ""}, "0%", 0},
        {{"23.00", "8.00", "5.00", "*", "0.00", "100.00", "*"}, "0", 5},
        {{"23.00", "8.00", "5.00", "*", "*", "100.00", "*"}, "zw", 6},
        {{"*", "*", "*", "*", "*", "*", "*"}, "23%", 1},
    };
    for (const Case& c : cases) {
        QStringList calls;
        auto lib = std::make_unique<FakePosnet>(calls);
        lib->info.rates = c.rates;
        TPosnetDriver d(std::move(lib));
        QString error;
        ASSERT_TRUE(d.Open("COM1", false, &error)) << error.toStdString();
        d.ReadInfo();
        SCOPED_TRACE(c.rates[3].toStdString() + " " + c.rate);
        EXPECT_EQ(d.VatIndex(c.rate), c.index);
        EXPECT_EQ(d.CheckRate(c.rate, &error), c.index != 0);
        if (c.index == 0) {
            ASSERT_TRUE(d.Begin("", &error));
            calls.clear();
            EXPECT_FALSE(d.AddLine({.name = "Ksiazka", .rateName = c.rate, .quantity = 1,
                                    .price = 30},
                                   &error));
            EXPECT_EQ(error.toStdString(), "Nie znaleziono stawki VAT " + std::string(c.rate));
            EXPECT_TRUE(calls.isEmpty()) << calls.join("|").toStdString();
        }
    }
}

TEST(Posnet, ClockSetToTodayAndDisconnect) {
    QStringList calls;
    auto lib = std::make_unique<FakePosnet>(calls);
    FakePosnet* fake = lib.get();
    TPosnetDriver d(std::move(lib));
    QString error;
    const QDate t = QDate::currentDate();
    EXPECT_TRUE(d.SetClock(14, 30, &error));
    fake->clockAnswer = 7;
    EXPECT_FALSE(d.SetClock(14, 31, &error));
    EXPECT_EQ(error.toStdString(),
              "Wystąpił błąd ustawienia zegara nr 7\rZegar można ustawić tylko 1 raz po raporcie "
              "dobowym");
    d.Connected = true;
    d.Disconnect();
    EXPECT_FALSE(d.Connected);
    const QString day = QString("%1-%2-%3").arg(t.year() - 2000).arg(t.month()).arg(t.day());
    EXPECT_EQ(calls.join("|").toStdString(),
              ("clock " + day + " 14:30:0|clock " + day + " 14:31:0|close").toStdString());
}

TEST(Posnet, LibraryOnlyFromTheProgramFolder) {
    QString error;
    EXPECT_EQ(LoadPosnetLibrary(true, &error), nullptr);
    EXPECT_EQ(error.toStdString(), "Brak biblioteki dla drukarki fiskalnej POSNET");
}

}  // namespace
}  // namespace trovela
