// Address labels and loyalty cards: the entries of the chosen clients, the labels window's
// choosing rules, and the printed sheet as PDF text with the label geometry of the report engine.
#include <gtest/gtest.h>

#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>

#include "clients/Register.h"
#include "clients/labels/AddressLabels.h"
#include "clients/labels/TFetykiety.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Texts.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "printing/preview/DocumentPrints.h"
#include "printing/preview/TFPreview.h"
#include "printing/preview/tests/PreviewTestKit.h"
#include "printing/report/Render.h"
#include "shell/FormFactory.h"

namespace trovela {
namespace {

using test::TestUi;

std::string S(const QString& s) { return s.toStdString(); }

// The alias feeds the id and the name, so entries made from two clients can be told apart by name.
// An empty card gives a client without a card number, which the refusal case below needs.
TLabelClient Client(const QString& alias, const QString& card = "0100001") {
    TLabelClient c;
    c.id = "ID" + alias;
    c.alias = alias;
    c.name = "Firma " + alias + " Sp. z o.o.";
    c.person = "Jan Nowak";
    c.street = "ul. Polna 1";
    c.postalCode = "20-001";
    c.town = "Lublin";
    c.card = card;
    c.discount = "5,5";
    return c;
}

TEST(AddressLabelEntriesTest, BlankPlacesLabelsAndCards) {
    // The last argument is the first place to print on, counted from 1. Starting at place 4 puts
    // three empty entries in front, so two clients give 3 + 2 = 5 entries, with client a at index
    // 3 and client b at index 4.
    const TLabelEntries labels = AddressLabelEntries({Client("a"), Client("b")}, false, 4);
    ASSERT_EQ(labels.entries.size(), 5);
    EXPECT_TRUE(labels.entries[2].isEmpty());
    EXPECT_EQ(S(GetTagValue(labels.entries[3], "nazw")), "Firma a Sp. z o.o.");
    EXPECT_EQ(S(GetTagValue(labels.entries[3], "kod")), "20-001");
    EXPECT_EQ(S(GetTagValue(labels.entries[4], "cbar")), "N");
    const TLabelEntries cards = AddressLabelEntries({Client("a")}, true, 1);
    ASSERT_EQ(cards.entries.size(), 1);
    EXPECT_EQ(S(GetTagValue(cards.entries[0], "adres")), "Nr: 0100001    Rabat: 5,5%");
    // The bar code text is the card number padded with zeros to twelve digits, 000000100001, plus
    // an EAN-13 check digit. The two ones stand at weights 1 and 3, their sum is 4, and 6 brings
    // it up to 10.
    EXPECT_EQ(S(GetTagValue(cards.entries[0], "kod")), "0000001000016");
    EXPECT_EQ(S(GetTagValue(cards.entries[0], "cbar")), "T");
    // One client without a card number refuses the whole run: client a has a number, yet no entry
    // comes back for it either.
    const TLabelEntries refused = AddressLabelEntries({Client("a"), Client("b", "")}, true, 1);
    EXPECT_TRUE(refused.entries.isEmpty());
    EXPECT_EQ(S(refused.error), "Nie nadano numeru klienta");
}

TEST(AddressLabelEntriesTest, SettingsFileKeepsTheSheetInItsRanges) {
    QTemporaryDir dir;
    const QString file = dir.filePath("a.ust");
    TAddressLabelSettings s;
    s.columns = 4;
    s.rows = 9;
    s.labelMargin = 7;
    s.font = "DejaVu Sans";
    ASSERT_TRUE(s.Save(file));
    TAddressLabelSettings back;
    back.Load(file);
    EXPECT_EQ(back.columns, 4);
    EXPECT_EQ(back.rows, 9);
    EXPECT_EQ(back.labelMargin, 7);
    EXPECT_EQ(S(back.font), "DejaVu Sans");
    {
        // The block ends the life of this QSettings object before the next Load, because its
        // destructor writes the pending values to the file.
        QSettings ini(file, QSettings::IniFormat);
        ini.setValue("USTAW/ilK", 99);
        ini.setValue("USTAW/ilW", "x");
    }
    back.Load(file);
    // The stored 99 is brought down to 20, while the unreadable "x" leaves rows at 9, the value
    // this object already held from the first Load.
    EXPECT_EQ(back.columns, 20);
    EXPECT_EQ(back.rows, 9);
}

class LabelsOnEngine : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A skip or a fatal failure returns only from the function it happens in, so the state of
        // the base SetUp has to be asked for before going on without tables.
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"klienci", "firmy", "defs"});
        if (HasFatalFailure()) return;
        // The labels window keeps its settings file in the program folder. Pointing that at the
        // temporary folder lets the test look for etykiety.ust there.
        ProgramFolder = dir.path() + "/";
        RegisterClientScreens();
        // The clients differ where the test needs it: beta alone has a correspondence street, and
        // gamma alone has no card number.
        for (const char* a : {"alfa", "beta", "gamma"})
            ASSERT_TRUE(InsertRow("klienci", {{"ID", QString("K") + a},
                                              {"Alias", QString(a)},
                                              {"Nazw", QString("Firma ") + a},
                                              {"Nazw2", QString("S.A.")},
                                              {"osoba", QString("Anna Nowak")},
                                              {"Ulic", QString("ul. Długa 5")},
                                              {"KodP", QString("30-001")},
                                              {"Mias", QString("Kraków")},
                                              {"KAdr", QString("T")},
                                              {"KUlic", QString(a) == "beta" ? "ul. Krótka 2" : ""},
                                              {"KKodP", QString("31-002")},
                                              {"KMias", QString("Wieliczka")},
                                              {"ksk", QString(a) == "gamma" ? "" : "0100007"},
                                              {"Rab", 10.0},
                                              {"Anul", QString("N")},
                                              {"Wers", 0}}));
    }
    void TearDown() override {
        // The forms go before the base class takes down its part. The temporary folder is a
        // member, so it still exists here and is removed with the fixture object.
        DestroyForms();
        EngineTest::TearDown();
    }
    QTemporaryDir dir;
};

TEST_P(LabelsOnEngine, ChoosingRepeatingAndPrintingLabelsAndCards) {
    auto* w = EnsureForm<TFetykiety>();
    ASSERT_TRUE(w);
    // The preset has to be in place before show, which turns it into the first chosen client.
    w->PresetClientID = "Kbeta";
    w->show();
    ASSERT_EQ(w->Chosen.size(), 1);
    EXPECT_EQ(S(w->Chosen[0].street), "ul. Krótka 2");  // the correspondence address
    // Ticking again adds nothing; another client is added; unticking removes it.
    w->SetTicked("Kbeta", true);
    w->SetTicked("Kalfa", true);
    ASSERT_EQ(w->Chosen.size(), 2);
    EXPECT_EQ(S(w->Chosen[1].street), "ul. Długa 5");  // no correspondence street
    // Repeating works on a single chosen client. With two chosen it gives a notice and asks for no
    // number, so the answer is queued only for the second call.
    w->RepeatChosen();
    EXPECT_EQ(S(TestUi().LastNotice()), "Należy wybrać jednego klienta");
    w->SetTicked("Kalfa", false);
    TestUi().inputAnswers.push_back(QString("18"));
    w->RepeatChosen();
    // The number entered is the total, not an addition: the one client becomes 18 entries, not 19.
    EXPECT_EQ(w->Chosen.size(), 18);

    // The printout: 3 x 6 labels from the fourth place, two sheets.
    w->SDrukOd->setValue(4);
    w->Print(false);
    const auto& p = EnsureFPreview().Prepared();
    ASSERT_EQ(p.PageCount(), 2);
    const auto labels = p.pages[0].FindAll("Metykieta");
    ASSERT_EQ(labels.size(), 18u);
    // A skipped place still has its label object on the page, just without text, which is why
    // index 3 is the first printed one.
    EXPECT_EQ(S(labels[0]->Text().trimmed()), "");
    EXPECT_EQ(S(labels[3]->Text()), "Firma beta S.A.\nAnna Nowak\nul. Krótka 2\n31-002 Wieliczka");
    // The step between columns is the A4 width less 20 mm of margins, shared by three: 190 / 3,
    // about 63.33 mm. Index 3 opens the second row, so its step down is 277 / 6, about 46.17 mm.
    EXPECT_NEAR(labels[1]->rect.left() - labels[0]->rect.left(), (210.0 - 20) / 3, 1e-6);
    EXPECT_NEAR(labels[3]->rect.top() - labels[0]->rect.top(), (297.0 - 20) / 6, 1e-6);
    EXPECT_EQ(p.pages[1].FindAll("Metykieta").size(), 3u);
    const QString pdf = dir.filePath("labels.pdf");
    ASSERT_TRUE(report::WritePdf(p, pdf));
    const QString text = test::PdfText(pdf);
    EXPECT_TRUE(text.contains("Firma beta S.A.")) << S(text);
    EXPECT_TRUE(text.contains("31-002 Wieliczka"));

    // Loyalty cards need a card number.
    w->ClearChosen(true);
    // Back to the first place, so that the card sheet below starts with the card itself and not
    // with three blanks.
    w->SDrukOd->setValue(1);
    w->SetTicked("Kgamma", true);
    w->Print(true);
    EXPECT_EQ(S(TestUi().LastNotice()), "Nie nadano numeru klienta");
    w->ClearChosen(true);
    w->SetTicked("Kalfa", true);
    w->Print(true);
    const auto& c = EnsureFPreview().Prepared();
    ASSERT_EQ(c.PageCount(), 1);
    // The database holds the discount as the number 10.0, and the card shows it without decimals.
    EXPECT_EQ(S(c.pages[0].Find("Metykieta")->Text()),
              "Karta Stałego Klienta\n\nNr: 0100007    Rabat: 10%");
    EXPECT_EQ(c.pages[0].FindAll("Bcode").size(), 1u);
    ASSERT_TRUE(report::WritePdf(c, pdf));
    const QString cardText = test::PdfText(pdf);
    EXPECT_TRUE(cardText.contains("Karta Stałego Klienta"));
    EXPECT_TRUE(cardText.contains("Rabat: 10%"));
    w->hide();  // the settings are kept in the program folder's file
    w->done(0);
    EXPECT_TRUE(QFile::exists(dir.filePath("etykiety.ust")));
    // The preset is dropped on closing, so it cannot choose the same client again at the next
    // opening.
    EXPECT_TRUE(w->PresetClientID.isEmpty());
    EnsureFPreview().hide();
}

INSTANTIATE_TEST_SUITE_P(Labels, LabelsOnEngine, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
