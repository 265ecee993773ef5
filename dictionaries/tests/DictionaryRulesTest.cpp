// The dictionaries' rules without the database: field checks, VAT numbers and labels, list texts,
// register kinds, the editor's kinds and the stored-text groups.
#include <gtest/gtest.h>

#include "core/forms/LinkLabel.h"
#include "dictionaries/DictionaryRules.h"

namespace trovela {
namespace {

std::string S(const QString& s) { return s.toStdString(); }

// Each case pairs a check with a value and the hint it must return; an empty hint means accepted.
// Spaces around a text do no harm, but a value of nothing except spaces or a tab counts as blank.
TEST(DictionaryRulesTest, FieldChecksRefuseOnlyBlankValues) {
    struct Case {
        QString (*check)(const QString&);
        QString value, hint;
    };
    const QList<Case> cases = {
        {NameHint, "  kg", ""},
        {NameHint, "   ", "Należy wprowadzić Nazwę"},
        {NameHint, "", "Należy wprowadzić Nazwę"},
        {VatNumberHint, " ", "Należy wprowadzić stawkę"},
        {VatLabelHint, "", "Należy wprowadzić stawkę"},
        {VatLabelHint, "ZW", ""},
        {RegisterSymbolHint, "  ", "Należy wprowadzić Symbol Rejestru"},
        {RegisterSymbolHint, " FV", ""},
        {WarehouseSymbolHint, "", "Należy wprowadzić Nr Magazynu"},
        {BankAccountHint, "\t", "Należy wprowadzić nr konta"},
        {BankAccountHint, "12 3456", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(S(c.check(c.value)), S(c.hint)) << S(c.value);
}

// The number is rounded while the label keeps the typed text: 5,55 is stored as 5.6, labelled
// 5,55% and shown again as 5,6. Comma and point are both read, the text shown uses a comma, and an
// empty field gives 0 with the label %.
TEST(DictionaryRulesTest, VatNumberIsStoredWithOneDecimalHalfUpAndTheLabelFollowsIt) {
    struct Case {
        QString typed;
        double stored;
        QString label, shownAgain;
    };
    const QList<Case> cases = {
        {"5,55", 5.6, "5,55%", "5,6"}, {"5", 5, "5%", "5"},       {"0,05", 0.1, "0,05%", "0,1"},
        {"23", 23, "23%", "23"},       {"8.25", 8.3, "8.25%", "8,3"}, {"", 0, "%", "0"},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(VatRateOfNumber(c.typed), c.stored) << S(c.typed);
        EXPECT_EQ(S(VatLabelForNumber(c.typed)), S(c.label));
        EXPECT_EQ(S(VatNumberText(c.stored)), S(c.shownAgain));
    }
    // A class written elsewhere (7) is shown, and saved, as the reduced class.
    for (auto [stored, shown] : {std::pair{0, 0}, {3, 3}, {4, 4}, {7, 4}, {-1, 4}})
        EXPECT_EQ(VatClassOfStored(stored), shown) << stored;
    EXPECT_EQ(S(VatClassName(4)), "Stawka obniżona");
    EXPECT_EQ(S(VatClassName(2)), "Stawka podstawowa");
}

// Empty stored texts give 7, 100 and 100, and the pair 100/100 goes with the box off. Stored 22
// and 7 turn it on; switching off and on again brings back 22/7.
TEST(DictionaryRulesTest, SpecialRatesShowDefaultsAndTheCheckBoxStoresFixedPairs) {
    SpecialVatRates s = SpecialVatRatesShown("", "", "");
    EXPECT_EQ(S(s.rr), "7");
    EXPECT_EQ(S(s.basic2010), "100");
    EXPECT_EQ(S(s.pref2010), "100");
    EXPECT_FALSE(s.show2010);
    s = SpecialVatRatesShown("6", "22", "7");
    EXPECT_TRUE(s.show2010);
    SwitchVatRates2010(s, false);
    EXPECT_EQ(S(s.basic2010 + "/" + s.pref2010), "100/100");
    SwitchVatRates2010(s, true);
    EXPECT_EQ(S(s.basic2010 + "/" + s.pref2010), "22/7");
}

// A group's caption leaves the shop id out when the middle argument is -1, even with id 12, and
// also when the id itself is 0; a producer with id 0 stays plain as well.
TEST(DictionaryRulesTest, ListCaptionsShowShopIdsOnlyWhereTheyApply) {
    EXPECT_EQ(S(GoodsGroupCaption("Napoje", -1, 12)), "Napoje");
    EXPECT_EQ(S(GoodsGroupCaption("Napoje", 0, 12)), "Napoje (12)");
    EXPECT_EQ(S(GoodsGroupCaption("Napoje", 0, 0)), "Napoje");
    EXPECT_EQ(S(ProducerCaption("Acme", 0)), "Acme");
    EXPECT_EQ(S(ProducerCaption("Acme", 7)), "Acme    ( net id : 7 )");
    EXPECT_EQ(S(VatClassCaption("Stawka zerowa", 3)), "Stawka zerowa    ( VAT id : 3 )");
    EXPECT_EQ(S(DotNumber(5.6)), "5.6");
    EXPECT_EQ(S(DotNumber(23)), "23");
}

TEST(DictionaryRulesTest, RegisterKindsChooseThePageAndTheShownName) {
    struct Case {
        QString code;
        bool sales;
        QString name;
    };
    // An unknown code such as XYZ is shown as itself and is not a sales kind.
    const QList<Case> cases = {
        {"VAT", true, "Faktura VAT"},   {"VMA", true, "Faktura VAT Marża"},
        {"EXU", true, "Faktura Exportowa (WDT)"}, {"PZ", false, "Dowód PZ"},
        {"MM", false, "MM"},            {"KZ", false, "Korekta Zakupu"},
        {"", false, ""},                {"XYZ", false, "XYZ"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsSalesRegisterKind(c.code), c.sales) << S(c.code);
        EXPECT_EQ(S(RegisterKindName(c.code)), S(c.name)) << S(c.code);
    }
    // Every kind of the dialog is laid out exactly once, with its own index.
    QStringList laidOut;
    for (const auto& [group, codes] : RegisterKindLayout()) {
        for (const QString& code : codes) {
            // Fatal, since the next line reads through the pointer found.
            ASSERT_TRUE(FindRegisterKind(code)) << S(code);
            EXPECT_EQ(S(FindRegisterKind(code)->group), S(group)) << S(code);
        }
        laidOut += codes;
    }
    EXPECT_EQ(laidOut.size(), RegisterKinds().size());
    // A kind's index is its position, so inserting one in the middle means renumbering those after
    // it.
    for (int i = 0; i < RegisterKinds().size(); ++i) EXPECT_EQ(RegisterKinds()[i].index, i);
    EXPECT_EQ(S(RegisterOwnerText("")), "WSZYSCY");
}

TEST(DictionaryRulesTest, EditorKindsCategoriesAndActions) {
    const QList<CategoryItem>& items = DictionaryCategories();
    // The checks below go by position, up to 25, so a list of another length has to stop the test
    // here.
    ASSERT_EQ(items.size(), 26);
    for (int heading : {0, 3, 11, 21}) EXPECT_TRUE(items[heading].kind.isEmpty()) << heading;
    EXPECT_EQ(S(items[13].kind), "RFP");
    EXPECT_EQ(S(items[25].caption), "Produkty promowane");
    EXPECT_EQ(S(DeleteQuestion(*FindDictionaryKind("GK"), "Hurt")),
              "Czy napewno usunąć grupę \n\nHurt ?");
    EXPECT_EQ(S(DeleteQuestion(*FindDictionaryKind("FP"), "Gotówka")),
              "Czy napewno usunąć formę płatności \n\nGotówka");
    EXPECT_FALSE(FindDictionaryKind("KC"));
    // Z, U and D before the kind stand for change, delete and make default. An entry that is
    // already the default loses its D link, and with the second argument false, as for GK, there
    // is none either.
    EXPECT_EQ(LinkCodes(DictionaryActionHtml("JM", true, false)),
              (QStringList{"ZJM", "UJM", "DJM"}));
    EXPECT_EQ(LinkCodes(DictionaryActionHtml("JM", true, true)), (QStringList{"ZJM", "UJM"}));
    EXPECT_TRUE(DictionaryActionHtml("JM", true, true).contains("domyślne"));
    EXPECT_EQ(LinkCodes(DictionaryActionHtml("GK", false, false)),
              (QStringList{"ZGK", "UGK"}));
    // Only the first letter is the action; the rest is the kind, however long.
    EXPECT_EQ(SplitActionCode("DRFP"), (std::pair<QString, QString>{"D", "RFP"}));
}

TEST(DictionaryRulesTest, StoredTextCategoriesFollowTheirHeadings) {
    const QList<StoredTextGroup>& c = StoredTextCategories();
    ASSERT_FALSE(c.isEmpty());
    EXPECT_TRUE(c[0].key.isEmpty());
    EXPECT_EQ(S(c[1].key), "TEKST.FAST");
    int listed = 0;
    for (const StoredTextGroup& g : c) {
        if (!g.key.isEmpty()) ++listed;
        EXPECT_NE(g.key, "TEKST.ZLUW");
    }
    // Headings have no key and are not counted, so the list offers two groups fewer than
    // StoredTextGroups holds.
    EXPECT_EQ(listed, StoredTextGroups().size() - 2);
}

}  // namespace
}  // namespace trovela
