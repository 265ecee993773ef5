// The shared report blocks, the footer and picture helpers, and the names the preview builds
// for its files and mails.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include "core/Paths.h"
#include "printing/preview/PreviewFiles.h"
#include "printing/preview/TemplateCatalogue.h"
#include "printing/preview/tests/PreviewTestKit.h"

namespace trovela::test {
namespace {

const QString CR = "\r";

// One firm record is changed step by step, so each expectation depends on the assignments above
// it. Lines within a block are separated by "\r", and the exact comparisons also pin down the
// blanks.
TEST(SellerBlocks, FollowTheFirmsDataAndTheLanguageRule) {
    TFirmPrintData f = SampleFirm();
    TPrintSettings s;
    EXPECT_EQ(SellerBlock(f), "Hurtownia Zębatka\rSpółka z o.o.\rKraków  ul. Długa 5");
    // The branch code picks the label: "H" gives "Hurtownia:" here, and "T" gives "Oddział:" in
    // the next test. The branch follows the head office after an empty line.
    f.ODDz = "H";
    f.ODMias = "Tarnów";
    f.ODUlic = "Boczna 1";
    EXPECT_EQ(SellerBlock(f),
              "Hurtownia Zębatka\rSpółka z o.o.\rKraków  ul. Długa 5\r\r"
              "<B>Hurtownia:</B>\rTarnów  Boczna 1");
    // The branch's town and street stay filled in. The blocks below still show no branch, so an
    // empty code alone is enough to leave it out.
    f.ODDz.clear();
    EXPECT_EQ(SellerNameBlock(f), "Hurtownia Zębatka\rSpółka z o.o.");
    EXPECT_EQ(SellerNipBlock(f),
              "Hurtownia Zębatka\r<b>Spółka z o.o.</b>\rul. Długa 5\r"
              "30-001 Kraków\rNIP 677-00-11-222");
    // With no country prefix the number keeps the hyphens it is stored with. With "PL" and a
    // foreign language, below, it is printed as PL6770011222.
    EXPECT_EQ(SellerHeader(f, "", "", 0),
              "<B>Hurtownia Zębatka</B>\r<B>Spółka z o.o.</B>\rul. Długa 5\r30-001 Kraków\r"
              "NIP 677-00-11-222  REGON 123456789\rtel : 12 345 67 89");
    // German: no label, no "-" in the number; French "TVA".
    EXPECT_TRUE(SellerHeader(f, "PL", "", 2).contains("\rPL6770011222  REGON"));
    // These three lines differ in the fifth argument: "N" leaves the REGON out and "T" adds it
    // after the tax number. SellerHeader has no such switch and prints the REGON in its own right.
    EXPECT_TRUE(SellerHeaderForLanguage(f, s, "PL", "", "N", 3).contains("\rTVA PL6770011222"));
    EXPECT_FALSE(SellerHeaderForLanguage(f, s, "PL", "", "N", 3).contains("REGON"));
    EXPECT_TRUE(SellerHeaderForLanguage(f, s, "PL", "", "T", 3).contains("  REGON 123456789"));
    // A firm without a real tax number prints no tax line anywhere.
    f.NIP = "0000000000";
    for (const QString& block : {SellerNipBlock(f), SellerHeader(f, "", "", 0),
                                 SellerHeaderForLanguage(f, s, "", "", "N", 0)})
        EXPECT_FALSE(block.contains("0000000000")) << block.toStdString();
    // The non-VAT payer: the language header leaves the number out, the plain header keeps it.
    f.NIP = "6770011222";
    // The real number has to be back in the record at this point, or the missing tax line would be
    // due to the zeros and not to NonVatPayer.
    s.NonVatPayer = true;
    EXPECT_FALSE(SellerHeaderForLanguage(f, s, "", "", "N", 0).contains("6770011222"));
    EXPECT_TRUE(SellerHeader(f, "", "", 0).contains("NIP 6770011222"));
}

// Covers the optional lines that follow the address. Most checks use endsWith, so they fix the
// order of the last lines and also that nothing comes after them.
TEST(SellerBlocks, BankContactAndBranchLines) {
    TFirmPrintData f = SampleFirm();
    f.fax = "12 000";
    const QString bank =
        Tagged({{"BANK", "11 2222 3333"}, {"BANKN", "Bank Pekao"}, {"SWIFT", "PKOPPLPW"}});
    // The fax joins the line of the telephone. The bank comes out as name, account and SWIFT,
    // whatever the order of the tags in the record, where the account stands first.
    EXPECT_TRUE(SellerHeader(f, "", bank, 0)
                    .endsWith("  fax : 12 000\r<b>Bank Pekao</b>\r11 2222 3333\rSWIFT : PKOPPLPW"));
    TPrintSettings s;
    // T1, EM and KB are switches that "T" turns on, for the telephone, mail and bank lines. GIOS
    // is different: its value is itself the text printed on the last line.
    s.WYSTDANE = Tagged({{"T1", "T"}, {"EM", "T"}, {"KB", "T"}, {"GIOS", "BDO 000123"}});
    EXPECT_TRUE(SellerHeaderForLanguage(f, s, "", bank, "N", 0)
                    .endsWith("\rtel: 12 345 67 89   fax: 12 000\remail: biuro@zebatka.pl\r"
                              "bank : Bank Pekao\r           11 2222 3333  SWIFT PKOPPLPW\r"
                              "BDO 000123"));
    // The whole setting is replaced, so the mail and bank switches are gone as well, not just the
    // telephone.
    s.WYSTDANE = Tagged({{"T1", "N"}});
    EXPECT_FALSE(SellerHeaderForLanguage(f, s, "", bank, "N", 0).contains("tel"));
    f.WWW = "zebatka.pl";
    f.DefaultBankAccount = "99 1111";
    f.ODDz = "T";
    f.ODUlic = "Krótka 3";
    f.ODKodP = "33-100";
    f.ODMias = "Tarnów";
    f.ODT1 = "14 111";
    // The second argument decides about the bank line: "B" prints the firm's default account and
    // "A", below, omits it. The trailing blank after the branch's telephone belongs to the
    // expected text.
    EXPECT_TRUE(SellerContactBlock(f, "B").contains(
        "\rwww  : <FONT COLOR=\"#0000FF\">zebatka.pl</FONT>\rbank : 99 1111\r<B>Oddział:</B>\r"
        "ul. Krótka 3\r33-100 Tarnów\rtel/fax : 14 111 "));
    EXPECT_FALSE(SellerContactBlock(f, "A").contains("bank :"));
    // The same branch is laid out differently by the two functions. SellerHeader puts an empty
    // line before it and prints "Krótka 3", whereas SellerContactBlock has no empty line and
    // prints "ul. Krótka 3". Code shared between them would have to keep both forms.
    EXPECT_TRUE(SellerHeader(f, "", "", 0)
                    .endsWith("\r\r<B>Oddział:</B>\rKrótka 3\r33-100 Tarnów\rtel/fax : 14 111 "));
}

// A name holding markup and a bracketed field must reach the paper literally. The angle brackets
// and the ampersand are escaped, while "[nazw]" passes through unchanged and is not replaced by a
// value.
TEST(SellerBlocks, FirmDataIsPrintedAsItIsStored) {
    TFirmPrintData f = SampleFirm();
    f.Nazw = "Firma <b>[nazw]</b> & Syn";
    const QString block = SellerHeader(f, "", "", 0);
    EXPECT_TRUE(block.startsWith("<B>Firma &lt;b&gt;[nazw]&lt;/b&gt; &amp; Syn</B>"));
    // The block separates its lines with "\r" but the stripped text is cut at "\n", so StripMarkup
    // has to convert the line ends as well as turn the entities back into characters. Section 0 is
    // then the first line, the name.
    EXPECT_EQ(report::StripMarkup(block).section('\n', 0, 0), "Firma <b>[nazw]</b> & Syn");
}

// Client records are strings of tagged fields, so a record can be extended by appending more tags.
// The tests below do this to add a delivery address and a recipient.
TEST(BuyerBlocks, BuildTheClientRecordIntoItsBlock) {
    const TFirmPrintData f = SampleFirm();
    TPrintSettings s;
    QString mail;
    const QString client = Tagged({{"N1", "Jan Nowak"},
                                   {"UL", "Polna 1"},
                                   {"KP", "00-950"},
                                   {"MI", "Warszawa"},
                                   {"KRAJ", "Polska"},
                                   {"NIP", "111"},
                                   {"NIPX", "PL"},
                                   {"REG", "999"},
                                   {"REGPES", "REGON"},
                                   {"MAIL", "jan@nowak.pl"}});
    // The prefix in NIPX is joined to the number, giving PL111, and REGPES supplies the label in
    // front of the value of REG.
    EXPECT_EQ(BuyerBlock(f, s, client, 0, &mail),
              "<B>Jan Nowak</B>\rPolna 1\r00-950 Warszawa Polska\rNIP PL111    REGON 999");
    // The mail address does not appear in the block; it is handed back through the last argument.
    // A caller that has no use for it passes nullptr, as the calls below do.
    EXPECT_EQ(mail, "jan@nowak.pl");
    // No tax number but a REGON: the REGON on a line of its own.
    const QString person = Tagged({{"N1", "Anna"},
                                   {"KP", "20-001"},
                                   {"MI", "Lublin"},
                                   {"REG", "80010112345"},
                                   {"REGPES", "PESEL"}});
    // The missing street produces no line at all, but the missing country leaves its blank behind,
    // hence "Lublin " before the line end. The label PESEL comes from REGPES.
    EXPECT_EQ(BuyerBlock(f, s, person, 0, nullptr),
              "<B>Anna</B>\r20-001 Lublin \rPESEL 80010112345");
    // The envelope window: three empty lines and a blank when there is no delivery address.
    s.OPISFA = 1;
    EXPECT_TRUE(BuyerBlock(f, s, person, 0, nullptr).endsWith("80010112345\r\r\r "));
    EXPECT_TRUE(BuyerBlock(f, s, person + Tagged({{"ADRDO", "Magazyn 2"}}), 0, nullptr)
                    .endsWith("\r\r<B>Adres dostawy</B>\rMagazyn 2"));
    // Back to 0, as the exact comparison below has no room for the envelope lines that OPISFA 1
    // adds at the end.
    s.OPISFA = 0;
    s.WYSTDANE = Tagged({{"KLNR", "T"}, {"KLTEL", "T"}});
    s.KBNAB = "T";
    const QString full = client + Tagged({{"ON1", "Odbiorca Sp."},
                                          {"OKP", "30-002"},
                                          {"OMI", "Kraków"},
                                          {"ONIP", "222"},
                                          {"NRKL", "K-7"},
                                          {"TELKL", "601"},
                                          {"OBANK", "12 34"},
                                          {"OBANKN", "mBank"}});
    // Fixes the order of the optional parts: the buyer's bank account, the recipient after an
    // empty line, the client number, then the telephone. The last two end with a line break of
    // their own, so an empty line stands between them and one break closes the block.
    EXPECT_EQ(BuyerBlock(f, s, full, 0, nullptr),
              "<B>Jan Nowak</B>\rPolna 1\r00-950 Warszawa Polska\rNIP PL111    REGON 999"
              "\r<FONT COLOR=\"#000066\">12 34\rmBank</FONT>"
              "\r\r<B>Odbiorca</B>\rOdbiorca Sp.\r30-002 Kraków\rNIP  222"
              "\r<FONT COLOR=\"#666666\">Nr klienta</FONT> ( <B>K-7</B> )\r"
              "\r<FONT COLOR=\"#666666\">tel.</FONT> ( <B>601</B> )\r");
    // The language form: German without a label, REGON only when asked for.
    EXPECT_TRUE(BuyerBlockForLanguage(f, s, client, "N", 2, nullptr).contains("\rPL111\r"));
    EXPECT_TRUE(
        BuyerBlockForLanguage(f, s, client, "T", 1, nullptr).contains("VAT PL111  REGON 999"));
    // The language form prints the client number without the parentheses that BuyerBlock puts
    // around it.
    EXPECT_TRUE(BuyerBlockForLanguage(f, s, full, "N", 0, nullptr)
                    .contains("Nr klienta</FONT> <B>K-7</B>\r"));
}

// IssuePlace takes the first filled field of MiasW, ODMias and Mias. The test fills them from the
// weakest to the strongest, so each new value has to win over those already set.
TEST(SharedTexts, PlaceTermAndCaptions) {
    TFirmPrintData f;
    f.Mias = "Kraków";
    EXPECT_EQ(IssuePlace(f), "Kraków");
    f.ODMias = "Tarnów";
    EXPECT_EQ(IssuePlace(f), "Tarnów");
    f.MiasW = "Bochnia";
    EXPECT_EQ(IssuePlace(f), "Bochnia");
    EXPECT_EQ(PaymentTermText(14, 0), "(14 dni)");
    EXPECT_EQ(PaymentTermText(30, 1), "(30 days)");
    // Zero and negative terms give an empty text, not "(0 dni)".
    EXPECT_EQ(PaymentTermText(0, 0), "");
    EXPECT_EQ(PaymentTermText(-3, 0), "");
    EXPECT_EQ(OriginalCaption(4), "ORIGINALE");
    EXPECT_EQ(CopyCaption(3), "COPIE");
    EXPECT_EQ(InvoicePrintText(5, 36), "Odbiorca");  // no text of its own: the Polish one
    EXPECT_EQ(BranchCaption("K"), "Adres Korespondencyjny");
    // An unknown branch code gives an empty caption and does not fall back to another label.
    EXPECT_EQ(BranchCaption("X"), "");
}

// Each test gets its own freshly read frxFakVat, so objects moved or hidden by one test do not
// affect the next. The optional is read without a check, so that template must be built into the
// test program.
class TemplateHelpers : public ::testing::Test {
  protected:
    void SetUp() override { r = *LoadPreviewTemplate("frxFakVat"); }
    report::TReport r;
    TPrintSettings s;
};

// The tags count from S0 and the report variables from stopka1, so S0 goes to stopka1 and S4 to
// stopka5.
TEST_F(TemplateHelpers, FooterLinesFollowTheFooterSettings) {
    TFirmPrintData f = SampleFirm();
    s.STOPKA = Tagged({{"ST", "T"},
                       {"LN", "T"},
                       {"LNK", "$000000FF"},
                       {"S0", "Linia 0"},
                       {"S1", "Linia 1"},
                       {"S4", "Linia 4"}});
    FillFooterTexts(r, true, s, f);
    EXPECT_EQ(r.Variable("stopka1"), "Linia 0");
    EXPECT_EQ(r.Variable("stopka5"), "Linia 4");
    EXPECT_TRUE(r.FindObject("memo8")->visible);
    // The colour text has red in its lowest byte: $000000FF is pure red, not blue.
    EXPECT_EQ(r.FindObject("memo8")->frame.colour, QColor(0xFF, 0, 0));
    s.STOPKA += Tagged({{"AKT", "T"}});
    FillFooterTexts(r, true, s, f);
    EXPECT_EQ(r.Variable("stopka2"), "Hurtownia Zębatka");
    EXPECT_EQ(r.Variable("stopka3"), "30-001 Kraków ul. Długa 5");
    EXPECT_EQ(r.Variable("stopka4"), "tel./fax 12 345 67 89 ");
    // Footer on, but not wanted by the printout: empty lines, no line.
    FillFooterTexts(r, false, s, f);
    // The same report was filled twice before, so this also shows that old lines are wiped and not
    // merely left unset.
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(r.Variable("stopka" + QString::number(i)), "");
    EXPECT_FALSE(r.FindObject("memo8")->visible);
}

// The picture settings hold bare file names that are looked up in the "Pliki" folder of the data
// path, so the folder and the stamp file are made first.
TEST_F(TemplateHelpers, PicturesAndTheRoomTheyTake) {
    QDir().mkpath(DataPath("Pliki"));
    QImage stamp(40, 40, QImage::Format_RGB32);
    stamp.fill(Qt::red);
    ASSERT_TRUE(stamp.save(DataPath("Pliki/stamp.png")));
    s.PIECZ = "stamp.png";
    LoadStampPicture(r, "", "", s);
    // Positions are kept in millimetres and compared here in pixels at 96 dots per inch: 20 mm is
    // 20 × 96 / 25.4 = 75.59, and 25 mm is 94.49.
    EXPECT_NEAR(report::MmToPixels(r.FindObject("Piecz")->height), 75.59, 0.01);
    EXPECT_NEAR(report::MmToPixels(r.FindObject("Memo45")->top), 94.49, 0.01);
    EXPECT_NEAR(report::MmToPixels(r.FindObject("Memo46")->top), 94.49, 0.01);
    EXPECT_FALSE(r.FindObject("Piecz")->picture.isNull());
    EXPECT_FALSE(r.FindObject("PieczP")->visible);
    // "P" moves the stamp to the second picture object, PieczP, and hides Piecz, the reverse of
    // the state checked just above.
    s.WYSTFA = "P";
    s.StampSize = 30;
    LoadStampPicture(r, "Memo46", "NieMa", s);
    // With a stamp size of 30 the caption starts at 31 mm, where the first call had put it at 25
    // mm.
    EXPECT_NEAR(r.FindObject("Memo46")->top, 31, 1e-9);
    EXPECT_TRUE(r.FindObject("PieczP")->visible);
    EXPECT_FALSE(r.FindObject("Piecz")->visible);
    // A logo whose file is missing stays visible and empty.
    s.LOGO = "brak.png";
    LoadReportPicture(r, "Plogo", s);
    EXPECT_TRUE(r.FindObject("Plogo")->visible);
    EXPECT_TRUE(r.FindObject("Plogo")->picture.isNull());
    s.LOGO.clear();
    LoadReportPicture(r, "Plogo", s);
    // An empty setting hides the picture object, unlike a name whose file cannot be found, which
    // leaves it visible.
    EXPECT_FALSE(r.FindObject("Plogo")->visible);
    // A certificate makes the footer 2 cm taller and moves its lines down.
    s.CERT = "stamp.png";
    LayoutFooterBand(r, "PicCert", s);
    // These values are plain millimetres that went through no pixel conversion, so the tolerance
    // can be far tighter than the 0.01 used above.
    EXPECT_NEAR(r.FindBand("stopka")->height, 35, 1e-9);
    EXPECT_NEAR(r.FindObject("S3")->top, 31, 1e-9);
    EXPECT_FALSE(r.FindObject("PicCert")->picture.isNull());
    // A file name that leaves the folder is not read.
    s.LOGO = "../stamp.png";
    report::TReport fresh = *LoadPreviewTemplate("frxFakVat");
    LoadReportPicture(fresh, "Plogo", s);
    EXPECT_TRUE(fresh.FindObject("Plogo")->picture.isNull());
}

// The slashes of one number are treated in three ways: dropped for the variant saves, turned into
// blanks for HTML, and into underscores for the mail attachment.
TEST(PreviewFileNames, NamesBuiltFromTheDocumentNumber) {
    EXPECT_EQ(VariantSaveFileName("FV/12/2024"), "FV122024");
    EXPECT_EQ(HtmlSaveFileName("FV/12/2024"), "FV 12 2024");
    EXPECT_EQ(QFileInfo(MailAttachmentPath("FV/12/2024")).fileName(), "dokument_FV_12_2024.pdf");
    EXPECT_EQ(QFileInfo(MailAttachmentPath("FV/12/2024")).absolutePath(),
              QFileInfo(DataPath("Exp")).absoluteFilePath());
    EXPECT_EQ(PlainSaveFileName("OF", "5/2024"), "Oferta 52024");
    EXPECT_EQ(PlainSaveFileName("ZAS", "7/2024"), "Zamówienie 72024");
    // Without a known kind the number is ignored too and the name is just "Plik".
    EXPECT_EQ(PlainSaveFileName("", "7/2024"), "Plik");
    // Numbers that try to leave the folder stay in it.
    for (const char* bad : {"../../etc/passwd", "..\\..\\x", "a:b*?<>|", "\n"}) {
        // The inputs cover parent folders with both kinds of slash, characters that Windows
        // forbids in file names, and a bare line break. The attachment must stay directly in "Exp"
        // and keep its prefix in each case.
        const QString path = MailAttachmentPath(bad);
        EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(DataPath("Exp")).absoluteFilePath())
            << bad;
        EXPECT_TRUE(QFileInfo(path).fileName().startsWith("dokument_")) << bad;
    }
    EXPECT_FALSE(VariantSaveFileName("../x").contains('/'));
    EXPECT_EQ(MailDocumentWord("", ""), "Faktura");
    EXPECT_EQ(MailDocumentWord("Invoice", ""), "Invoice");
    // The kind in the second argument wins over the word in the first; with both empty the word is
    // "Faktura".
    EXPECT_EQ(MailDocumentWord("Invoice", "CEN"), "Cennik");
    EXPECT_EQ(MailDocumentWord("", "WEZ"), "Wezwanie do zapłaty");
    EXPECT_TRUE(UsesVariantSaveMenu("VAT"));
    EXPECT_TRUE(UsesVariantSaveMenu("EXSPEC"));
    EXPECT_TRUE(UsesVariantSaveMenu("RZA"));
    // The kinds refused here, a list and a goods issue, get the plain save menu instead.
    EXPECT_FALSE(UsesVariantSaveMenu("PRINT"));
    EXPECT_FALSE(UsesVariantSaveMenu("WZ"));
}

// The firm's name goes into HTML that a mail program will render, so its markup has to arrive as
// visible text.
TEST(PreviewFileNames, MailBodyEscapesTheFirmsData) {
    TFirmPrintData f = SampleFirm();
    f.Nazw = "<script>x</script> & Co";
    f.GG = "123";
    const QString body = MailBody(f);
    EXPECT_TRUE(
        body.startsWith("<HTML><BODY><FONT size=5 face=Arial>Dokument wygenerowany "
                        "elektronicznie</FONT><HR style=color:green><BR>"));
    EXPECT_TRUE(
        body.contains("<FONT size=2 face=Arial>&lt;script&gt;x&lt;/script&gt; &amp; Co"
                      "</FONT><BR>"));
    // Looks at the whole body, so the raw name turning up in some other line would be caught as
    // well.
    EXPECT_FALSE(body.contains("<script>"));
    EXPECT_TRUE(body.contains("<FONT size=2 face=Arial>Komunikator: 123</FONT><BR>"));
    EXPECT_TRUE(body.contains("<FONT size=2 face=Arial>eMail: biuro@zebatka.pl</FONT><BR>"));
    EXPECT_TRUE(body.endsWith("<HR style=color:green></BODY></HTML>"));
}

}  // namespace
}  // namespace trovela::test
