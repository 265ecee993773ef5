// The ELZAB driver's records against a stand-in of the maker's library.
#include <gtest/gtest.h>

#include "core/Texts.h"
#include "sales/fiscal/Elzab.h"

namespace trovela {
namespace {

// Records the library calls as text; a non-zero answer planted for one call.
class FakeElzab : public TElzabLibrary {
  public:
    QStringList& calls;
    int initAnswer = 0, beginAnswer = 0, endAnswer = 0;
    explicit FakeElzab(QStringList& c) : calls(c) {}
    int CommunicationInit(int port, int rate, int timeout) override {
        calls << QString("init %1 %2 %3").arg(port).arg(rate).arg(timeout);
        return initAnswer;
    }
    void CommunicationEnd() override { calls << "end"; }
    void ErasePayments() override { calls << "erasePayments"; }
    void EraseLines() override { calls << "eraseLines"; }
    int ReceiptBegin() override {
        calls << "begin";
        return beginAnswer;
    }
    int ReceiptItem(int kind, const QByteArray& name, int slot, int discount, int quantity,
                    int precision, const QByteArray& unit, int price, int* output) override {
        EXPECT_EQ(*output, 0);
        calls << QString("item %1 %2 %3 %4 %5 %6 %7 %8")
                     .arg(kind)
                     .arg(QString::fromLatin1(name))
                     .arg(slot)
                     .arg(discount)
                     .arg(quantity)
                     .arg(precision)
                     .arg(QString::fromLatin1(unit))
                     .arg(price);
        return 0;
    }
    int ReceiptEnd(int discount) override {
        calls << QString("receiptEnd %1").arg(discount);
        return endAnswer;
    }
};

TEST(Elzab, ItemRecords) {
    struct Case {
        double qty, price, vat;
        int slot, quantity, precision, grosze;
    };
    for (const Case& c : {Case{1.5, 12.34, 23, 1, 1500, 3, 1234}, Case{2, 0.1, 8, 2, 2, 0, 10},
                          Case{0.333, 1.005, 0, 0, 333, 3, 101}, Case{1, 5, 5, 0, 1, 0, 500}}) {
        const TElzabItem i = ElzabItem(c.qty, c.price, c.vat);
        EXPECT_EQ(i.slot, c.slot);
        EXPECT_EQ(i.quantity, c.quantity);
        EXPECT_EQ(i.precision, c.precision);
        EXPECT_EQ(i.priceGrosze, c.grosze) << c.price;
    }
}

TEST(Elzab, MixedRatesReceiptThroughTheLibrary) {
    QStringList calls;
    auto lib = std::make_unique<FakeElzab>(calls);
    FakeElzab* fake = lib.get();
    TElzabDriver d(std::move(lib));
    QString error;
    ASSERT_TRUE(d.Open(3, {"23%", "8%", "0%", "5%", "ZW"}, &error));
    EXPECT_EQ(d.VatSlot("zw"), 7);
    EXPECT_EQ(d.VatSlot("7%"), 0);
    EXPECT_FALSE(d.CheckRate("7%", &error));
    EXPECT_EQ(error.toStdString(), "Nie znaleziono stawki VAT 7%");
    ASSERT_TRUE(d.Begin("", &error));
    ASSERT_TRUE(d.AddLine({.name = "Chleb",
                           .rateName = "23%",
                           .rate = 23,
                           .quantity = 1.5,
                           .price = 12.34,
                           .unit = "kg"},
                          &error));
    ASSERT_TRUE(d.AddLine(
        {.name = "Usluga", .rateName = "zw", .rate = 0, .quantity = 1, .price = 10, .unit = "szt"},
        &error));
    ASSERT_TRUE(d.End(true, &error));
    EXPECT_EQ(calls, (QStringList{"init 3 9600 5", "erasePayments", "eraseLines", "begin",
                                  "item 1 Chleb 1 0 1500 3 kg 1234",
                                  "item 1 Usluga 7 0 1 0 szt 1000", "receiptEnd 0"}));
    // A second open ends the communication first; a refused end is a failure.
    ASSERT_TRUE(d.Open(3, {}, &error));
    EXPECT_EQ(calls.at(calls.size() - 2), "end");
    fake->endAnswer = 5;
    EXPECT_FALSE(d.End(true, &error));
    fake->beginAnswer = 2;
    EXPECT_FALSE(d.Begin("", &error));
    fake->initAnswer = 1;
    EXPECT_FALSE(d.Open(3, {}, &error));
    EXPECT_EQ(error.toStdString(), "Nie mogę zainicjalizować drukarki fiskalnej");
}

// Without letter rates of the settings only the basic and the reduced rate have a slot: an
// exempt, 0 % or 5 % line is refused before anything reaches the printer, never sold at 8 %.
TEST(Elzab, WithoutLetterRatesOnlyTheTwoDefaultSlots) {
    struct Case {
        const char* rateName;
        double rate;
        int slot;  // 0: refused
    };
    const Case cases[] = {{"23%", 23, 1}, {"8%", 8, 2}, {"0%", 0, 0},
                          {"ZW", 0, 0},   {"5%", 5, 0}, {"7%", 7, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rateName);
        QStringList calls;
        TElzabDriver d(std::make_unique<FakeElzab>(calls));
        QString error;
        EXPECT_EQ(d.CheckRate(c.rateName, &error), c.slot != 0);
        ASSERT_TRUE(d.Open(3, {}, &error));
        EXPECT_EQ(d.CheckRate(c.rateName, &error), c.slot != 0);
        ASSERT_TRUE(d.Begin("", &error));
        calls.clear();
        error.clear();
        EXPECT_EQ(d.AddLine({.name = "Towar",
                             .rateName = c.rateName,
                             .rate = c.rate,
                             .quantity = 1,
                             .price = 10,
                             .unit = "szt"},
                            &error),
                  c.slot != 0);
        if (c.slot != 0) {
            EXPECT_EQ(calls, QStringList{QString("item 1 Towar %1 0 1 0 szt 1000").arg(c.slot)});
        } else {
            EXPECT_TRUE(calls.isEmpty()) << calls.join("|").toStdString();
            EXPECT_EQ(error.toStdString(), "Nie znaleziono stawki VAT " + std::string(c.rateName));
        }
    }
}

TEST(Elzab, LibraryOnlyFromTheProgramFolder) {
    QString error;
    EXPECT_EQ(LoadElzabLibrary(&error), nullptr);
    EXPECT_EQ(error.toStdString(), "Brak biblioteki dla drukarki fiskalnej ELZAB");
}

}  // namespace
}  // namespace trovela
