// The preview window: printing passes with their captions and colours, refusals, saving,
// mailing to a local SMTP server, labels that outlive their caller's list, page navigation.
#include <gtest/gtest.h>

#include <QDate>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include "core/Ini.h"
#include "core/Mail.h"
#include "core/Paths.h"
#include "core/tests/LocalServers.h"
#include "core/tests/ScriptedUi.h"
#include "printing/preview/tests/PreviewTestKit.h"

namespace trovela::test {
namespace {

// Gives each test a window with an invoice already prepared from frxFakVat, and a print service
// that records the passes instead of printing. Tests drive the window through its own actions and
// click handlers, then look at the recorded pages, at the pages still shown, or at the notices.
class PreviewWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        // Settings and print variables are global and outlive a test, so they are put back before
        // the window is created; otherwise a language or setting from an earlier test would change
        // the captions here.
        Settings().Clear();
        PrintLanguage = 0;
        PrintSourceKind.clear();
        AdvanceInvoiceWithOrderLines = "N";
        p = std::make_unique<TFPreview>();
        p->Firm = SampleFirm();
        p->FirmLoaded = true;
        // Each call is one pass with its number of copies. Returning true reports success to the
        // window, and no printer is needed.
        p->Services.print = [this](const report::TPreparedReport& r, int copies) {
            printed.push_back({r, copies});
            return true;
        };
        // The figures agree with each other: 100 × 2.5 and 50 × 5 make 500 net, and 23% of that is
        // 115 tax.
        FillInvoice(*p, {InvoiceLine("Śruba M6", 100, 2.5), InvoiceLine("Nakrętka", 50, 5)},
                    {SummaryLine("23%", 500, 115)});
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on
        // prepared pages being there.
        ASSERT_TRUE(p->PrepareReport("frxFakVat"));
    }
    // Stores a setting as a row with its text in nazw, the form in which the tests below switch
    // print options on.
    void Set(const char* key, const QString& nazw, int n1 = 0) {
        SettingRow r;
        r.nazw = nazw;
        r.n1 = n1;
        Settings().Set(key, r);
    }
    QString Shown(const QString& object) const {
        const auto* it = p->Prepared().pages.at(0).Find(object);
        return it ? it->Text() : QString("<none>");
    }
    std::unique_ptr<TFPreview> p;
    std::vector<PrintedPass> printed;
    QTemporaryDir dir;
};

// Languages 0 to 2 have captions of their own here, 7 gets the English ones, and 9 and -1 lie
// outside the range and print in Polish.
TEST_F(PreviewWindow, CopiesMenuPrintsEachPassWithTheCaptionOfTheLanguage) {
    const struct {
        int language;
        const char* original;
        const char* copy;
    } cases[] = {{0, "ORYGINAŁ", "KOPIA"}, {1, "ORIGINAL", "COPY"},  {2, "ORIGINAL", "KOPIE"},
                 {7, "ORIGINAL", "COPY"},  {9, "ORYGINAŁ", "KOPIA"}, {-1, "ORYGINAŁ", "KOPIA"}};
    for (const auto& c : cases) {
        printed.clear();
        PrintLanguage = c.language;
        p->Oryginakopia1->trigger();
        // The size is asserted before the passes are indexed, as reading printed[1] from a shorter
        // vector would be undefined.
        ASSERT_EQ(printed.size(), 2u) << c.language;
        EXPECT_EQ(printed[0].copies, 1);
        EXPECT_EQ(printed[0].Text(0, "Memo1"), QString::fromUtf8(c.original));
        EXPECT_EQ(printed[1].Text(0, "Memo1"), QString::fromUtf8(c.copy));
        EXPECT_EQ(Shown("Memo1"), QString::fromUtf8(c.copy)) << "the preview shows the last pass";
    }
    // The last case ran with -1, so this 0 was set by the window and is not left over from SetUp.
    EXPECT_EQ(PrintLanguage, 0);  // an out-of-range language was reset
    printed.clear();
    p->Orygina2->trigger();
    ASSERT_EQ(printed.size(), 2u);
    // Two copies are one pass with a count of 2, not two passes, so this menu entry still makes
    // two passes altogether.
    EXPECT_EQ(printed[1].copies, 2);
    printed.clear();
    p->Kopia1->trigger();
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].Text(0, "Memo1"), "KOPIA");
}

// Each action adds a single pass to the list, so index 0 belongs to the first action and 1 to the
// second. The date is followed by the caption that the duplicate stands for.
TEST_F(PreviewWindow, DuplicatesCarryTodayAndTheCaptionTheyStandFor) {
    const QString today = QDate::currentDate().toString("dd.MM.yyyy");
    p->Duplikat1->trigger();
    p->DuplikatKopia1->trigger();
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_EQ(printed[0].Text(0, "Memo1"), "DUPLIKAT wyst. " + today + "  ORYGINAŁ");
    EXPECT_EQ(printed[1].Text(0, "Memo1"), "DUPLIKAT wyst. " + today + "  KOPIA");
    EXPECT_EQ(printed[1].copies, 1);
}

// The first count asks for originals and the second for copies, and the last argument turns on the
// plain style. One call covers both, so the copy shows whether the plain style leaks into the pass
// after it.
TEST_F(PreviewWindow, DotMatrixMakesOnlyTheOriginalsPassPlain) {
    p->PrintDocument(1, 1, 0, 0, true);
    ASSERT_EQ(printed.size(), 2u);
    const auto& plain = printed[0].pages.pages[0];
    EXPECT_TRUE(plain.Find("Memo1")->Text().trimmed().isEmpty());
    EXPECT_EQ(plain.Find("MWN")->font.size, 8);
    EXPECT_FALSE(plain.Find("MWN")->font.bold);
    // Bold text in this object comes from markup inside the text, so it sits in the single runs
    // and the object's font would not reveal it. Each run of each line has to be checked.
    for (const auto& line : plain.Find("Modbiorca")->lines)
        for (const auto& run : line.runs) EXPECT_FALSE(run.bold) << run.text.toStdString();
    // The same objects are bold again and the caption is back, so the plain style was applied to
    // the first pass and not kept in the report.
    const auto& copy = printed[1].pages.pages[0];
    EXPECT_EQ(copy.Find("Memo1")->Text(), "KOPIA");
    EXPECT_TRUE(copy.Find("MWN")->font.bold);
    EXPECT_TRUE(copy.Find("Modbiorca")->lines[0].runs[0].bold);
}

// NAGLBIALE whitens the box in both passes, whereas KOPKOL and NAGKOL colour the copy and leave
// the original grey. Colours may be numbers with red in the lowest byte, so $0000FF00 is green, or
// names such as clAqua.
TEST_F(PreviewWindow, NumberBoxTakesTheColourOfEachPass) {
    const QColor grey(0xE8, 0xE8, 0xE8);
    const struct {
        const char* key;
        const char* value;
        QColor original, copy;
    } cases[] = {{"", "", grey, grey},
                 {"NAGLBIALE", "T", Qt::white, Qt::white},
                 {"KOPKOL", "$000000FF", grey, QColor(0xFF, 0, 0)},
                 {"NAGKOL", "$0000FF00", grey, QColor(0, 0xFF, 0)},
                 {"KOPKOL", "clAqua", grey, QColor(0, 0xFF, 0xFF)},
                 {"KOPKOL", "nijaki", grey, grey}};  // unreadable: the box stays as it was
    for (const auto& c : cases) {
        // Each case must start without settings, or the white box of the second case would carry
        // over into those after it. An empty key stands for the case with no setting at all.
        Settings().Clear();
        if (*c.key) Set(c.key, c.value);
        printed.clear();
        p->Oryginakopia1->trigger();
        ASSERT_EQ(printed.size(), 2u);
        EXPECT_EQ(printed[0].pages.pages[0].Find("Mnr")->fill, c.original) << c.key << c.value;
        EXPECT_EQ(printed[1].pages.pages[0].Find("Mnr")->fill, c.copy) << c.key << c.value;
    }
}

// The same action is triggered twice on the same unsaved document. First it is refused with a
// notice and nothing is printed; then DRFZAP allows it, so the setting is read at each print and
// not once when the window opens.
TEST_F(PreviewWindow, UnsavedDocumentPrintsOnlyWhenTheSettingAllowsIt) {
    p->UnsavedDraft = "T";
    p->Orygina1->trigger();
    EXPECT_TRUE(printed.empty());
    EXPECT_EQ(TestUi().LastNotice(), kUnsavedPrintNotice);
    Set("DRFZAP", "T");
    p->Orygina1->trigger();
    EXPECT_EQ(printed.size(), 1u);
}

// With all counts at zero the call still prepares the report, which the first item in Memo23
// shows, but it makes no pass. The empty list of notices shows that this is not treated as a
// refusal.
TEST_F(PreviewWindow, NoCountsOnlyPreparesAgain) {
    p->PrintDocument(0, 0, 0, 0, false);
    EXPECT_TRUE(printed.empty());
    EXPECT_EQ(p->Prepared().PageCount(), 1);
    EXPECT_EQ(Shown("Memo23"), "Śruba M6");
    EXPECT_TRUE(TestUi().notices.isEmpty());
}

TEST_F(PreviewWindow, AKindWithoutItsPrintoutNeverReusesTheShownReport) {
    // RZA and RKO do have templates in the catalogue and BUF has none. All three must be refused,
    // although the window still holds the invoice prepared in SetUp.
    for (const char* kind : {"RZA", "RKO", "BUF"}) {
        // Notices are counted for each kind, so the list has to be empty at the start of every
        // round.
        TestUi().Reset();
        PrintKind = kind;
        p->PrintDocument(1, 1, 0, 0, false);
        p->SaveAsPdf("O");
        p->SaveAsJpg("K");
        p->ZapiszdoplikuPDFClick();
        p->Za1Click();
        // An address is ready for the mail dialog, yet the log must show no input: the refusal has
        // to come before the question.
        TestUi().inputAnswers.push_back(QString("klient@example.com"));
        p->BmailClick();
        EXPECT_TRUE(printed.empty()) << kind;
        // Six calls above, six equal notices: one for the print, the two variant saves, the plain
        // PDF, the HTML file and the mail.
        EXPECT_EQ(TestUi().notices, QStringList(6, NoPrintoutNotice(kind))) << kind;
        EXPECT_FALSE(TestUi().log.join('|').contains("save file")) << kind;
        EXPECT_FALSE(TestUi().log.join('|').contains("input")) << kind;
    }
}

// Builds the template in the test: the transfer form is a child band hung below Child1 of a copy
// of frxFakVat. The window should print that band with the original and drop it from the copy.
TEST_F(PreviewWindow, TransferFormPrintsUnderTheOriginalOnly) {
    report::TReport withForm = *p->Template("frxFakVat");
    withForm.FindBand("Child1")->child = "Child2";
    report::TBand form;
    form.kind = report::BandKind::Child;
    form.name = "Child2";
    form.height = 95;
    report::TReportObject account;
    account.name = "Memo14";
    account.text = "Przelew na [nr_konta1]";
    account.width = 100;
    account.height = 5;
    form.objects.push_back(account);
    withForm.bands.push_back(form);
    // The bracketed name in the text of Memo14 is replaced by this value during preparation, which
    // gives "Przelew na 12 3456".
    withForm.SetVariable("nr_konta1", "12 3456");
    // The template has to be handed over before PrepareReport asks for it by name.
    p->SetTemplate("frxFakVatP", withForm);
    PrintKind = "VATP";
    ASSERT_TRUE(p->PrepareReport("frxFakVatP"));
    p->Oryginakopia1->trigger();
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_EQ(printed[0].Anywhere("Memo14"), "Przelew na 12 3456");
    EXPECT_EQ(printed[1].Anywhere("Memo14"), "<none>");
}

TEST_F(PreviewWindow, SavesWriteTheChosenFileAndVariantsChangeTheCaption) {
    const QString today = QDate::currentDate().toString("dd.MM.yyyy");
    TestUi().fileAnswers.push_back(dir.filePath("dup"));
    p->SaveAsPdf("D");
    // The answer had no extension, and the save adds it in capitals. The spelling matters on file
    // systems that tell case apart.
    ASSERT_TRUE(QFile::exists(dir.filePath("dup.PDF")));
    // Saved duplicates write the word "wystawiono" in full, while printed ones shorten it to
    // "wyst.".
    EXPECT_TRUE(PdfText(dir.filePath("dup.PDF")).contains("DUPLIKAT wystawiono " + today));
    EXPECT_EQ(Shown("Memo1"), "DUPLIKAT wystawiono " + today);

    TestUi().fileAnswers.push_back(QString());
    p->SaveAsJpg("K");  // cancelled: nothing written, the variant stays shown
    EXPECT_EQ(Shown("Memo1"), "KOPIA");
    // Lists the folder instead of testing for one name, so a file written under any name after the
    // cancel would be noticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"dup.PDF"}));

    TestUi().fileAnswers.push_back(dir.filePath("plain.jpg"));
    p->Sapiszjakoplikijpg1Click();
    EXPECT_FALSE(QImage(dir.filePath("plain.jpg")).isNull());
    TestUi().fileAnswers.push_back(dir.filePath("page.html"));
    p->Za1Click();
    QFile html(dir.filePath("page.html"));
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(html.readAll());
    // Brackets and a sum in the client's name come out as typed: data is not evaluated the way the
    // template's own fields are.
    EXPECT_TRUE(text.contains("Klient [nazw] 1+1"));
    EXPECT_TRUE(text.contains("Nakrętka"));
    EXPECT_TRUE(TestUi().log.contains("save file: Zapisz dokument do pliku HTML"));
}

// Runs the whole way from the button to a real SMTP exchange. The mail service hands its arguments
// to SendMailWithAttachments with an account that points to the local server, so recipient,
// subject and attachment are checked as the server received them.
TEST_F(PreviewWindow, MailSendsThePdfToTheSmtpServer) {
    LocalSmtpServer server;
    ASSERT_GT(server.Port(), 0);
    p->Services.mailConfigured = [] { return true; };
    p->Services.sendMail = [&](const QString& to, const QString& subject, const QString& html,
                               const QString& files) {
        MailAccount a;
        a.server = "127.0.0.1";
        a.port = server.Port();
        a.authenticate = false;
        a.senderAddress = "biuro@zebatka.pl";
        a.connectTimeoutMs = 5000;
        a.timeoutMs = 10000;
        return SendMailWithAttachments(a, to, subject, html, files);
    };
    // This address is just a proposal for the dialog. The answer queued below replaces it, and the
    // server must see that one recipient alone.
    p->MailAddress = "propozycja@example.com";
    TestUi().inputAnswers.push_back(QString("klient@example.com"));
    p->BmailClick();
    EXPECT_EQ(TestUi().LastNotice(), "Wysłano eMail");
    const auto mails = server.Mails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].rcptTo, QList<QByteArray>({"klient@example.com"}));
    EXPECT_TRUE(mails[0].data.contains("Faktura FV/12/2024"));
    EXPECT_TRUE(mails[0].data.contains("dokument_FV_12_2024.pdf"));
    const QString attachment = QDir(DataPath("Exp")).filePath("dokument_FV_12_2024.pdf");
    // The attachment is still in the "Exp" folder after the mail has gone, and its text shows that
    // it holds the invoice.
    EXPECT_TRUE(PdfText(attachment).contains("Śruba M6"));
}

// The replacement service captures the result by reference, so the test can change the server's
// answer between two mails. The collected subjects count how many mails were really attempted.
TEST_F(PreviewWindow, MailFailuresAndRefusals) {
    QStringList subjects;
    QString result = "OK";
    p->Services.mailConfigured = [] { return true; };
    p->Services.sendMail = [&](const QString&, const QString& subject, const QString&,
                               const QString&) {
        subjects << subject;
        return result;
    };
    // An offer: its own word, and the marker is gone after the mail.
    PrintSourceKind = "OF";
    TestUi().inputAnswers.push_back(QString("a@b.pl"));
    p->BmailClick();
    EXPECT_EQ(subjects.value(0), "Oferta FV/12/2024");
    // Were the marker kept, the next document would be mailed as an offer too.
    EXPECT_TRUE(PrintSourceKind.isEmpty());
    // A server that refuses.
    result = "550 odmowa";
    TestUi().inputAnswers.push_back(QString("a@b.pl"));
    p->BmailClick();
    EXPECT_EQ(TestUi().LastNotice(), "Problem z wysłaniem eMaila");
    // A refused mail leaves the PDF in place, so the document is not lost with it.
    EXPECT_TRUE(QFile::exists(QDir(DataPath("Exp")).filePath("dokument_FV_12_2024.pdf")));
    // Cancelled or empty address: nothing is sent.
    TestUi().inputAnswers.push_back(std::nullopt);
    p->BmailClick();
    TestUi().inputAnswers.push_back(QString("  "));
    p->BmailClick();
    // Two attempts so far, the offer and the refused mail. The cancelled dialog and the address
    // made of blanks added none.
    EXPECT_EQ(subjects.size(), 2);
    // No mail account: the notice, the settings, then nothing.
    int settingsShown = 0;
    p->Services.mailConfigured = [] { return false; };
    p->Services.openMailSettings = [&] { ++settingsShown; };
    TestUi().Reset();
    p->BmailClick();
    EXPECT_EQ(TestUi().notices,
              QStringList({"Aby wysłać dokument należy skonfigurować skrzynkę nadawczą eMail"}));
    // The account is still missing after the settings were shown, so the click ends there, without
    // asking for an address or sending.
    EXPECT_EQ(settingsShown, 1);
    EXPECT_TRUE(TestUi().log.filter("input").isEmpty());
    EXPECT_EQ(subjects.size(), 2);
}

TEST_F(PreviewWindow, LabelRecordsLiveAsLongAsTheWindowShowsThem) {
    {
        QStringList records;
        for (int i = 1; i <= 4; ++i)
            records << Tagged({{"nazw", "Odbiorca " + QString::number(i)},
                               {"imie", "Anna"},
                               {"adres", "ul. Krótka 2"},
                               {"kod", "20-001"},
                               {"mias", "Lublin"}});
        p->PrintAddressLabels(records, 2, 5, 10, 10, 2, QFont("Arial", 10), true, false);
    }  // the caller's list is gone
    // Empties the window's own list as well, so the text found in the PDF can come only from the
    // pages prepared earlier.
    p->LineRecords.clear();
    EXPECT_TRUE(p->isVisible());
    EXPECT_FALSE(p->isModal());
    TestUi().fileAnswers.push_back(dir.filePath("labels.pdf"));
    p->ZapiszdoplikuPDFClick();  // prepares nothing new: exports the pages shown
    TestUi().RejectModal("QPageSetupDialog");
    p->BustWydrClick();          // the page dialog (cancelled by the script) keeps them
    const QString text = PdfText(dir.filePath("labels.pdf"));
    EXPECT_TRUE(text.contains("Odbiorca 1"));
    EXPECT_TRUE(text.contains("Odbiorca 4"));
    EXPECT_TRUE(text.contains("20-001 Lublin"));
    // Printing the labels prints the pages shown.
    p->BdruClick();
    ASSERT_EQ(printed.size(), 1u);
    // Four records give four label objects on the first page, found under one name because the
    // labels share it.
    EXPECT_EQ(printed[0].pages.pages[0].FindAll("Metykieta").size(), 4u);
    // Printing labels showed the window without blocking the test, so it has to be hidden again
    // here.
    p->hide();
}

TEST_F(PreviewWindow, PageCounterFollowsTheNavigation) {
    QStringList lines;
    // 150 items are enough for more than two pages, which the jump to page 3 below depends on.
    for (int i = 1; i <= 150; ++i) lines << InvoiceLine("Poz " + QString::number(i), 1, 1);
    FillInvoice(*p, lines, {});
    ASSERT_TRUE(p->PrepareReport("frxFakVat"));
    const int pages = p->Prepared().PageCount();
    ASSERT_GT(pages, 2);
    EXPECT_EQ(p->Estr->text(), "1");
    EXPECT_EQ(p->Lstr->text(), "/ " + QString::number(pages));
    p->SBPClick();
    EXPECT_EQ(p->Estr->text(), "2");
    p->SBLClick();
    // The first click goes from page 2 back to 1 and the second has nowhere to go: the counter
    // stays at 1 and does not drop to 0.
    p->SBLClick();
    EXPECT_EQ(p->Estr->text(), "1");
    p->Estr->setText("3");
    // Setting the text does not emit returnPressed, so the signal is sent by hand. The box counts
    // from 1 and CurrentPage from 0, so typing 3 leads to page 2.
    emit p->Estr->returnPressed();
    EXPECT_EQ(p->frxPreview->CurrentPage(), 2);
    p->Zoom->setCurrentIndex(p->Zoom->findText("200%"));
    EXPECT_DOUBLE_EQ(p->frxPreview->Zoom(), 2.0);
    const int wide = p->frxPreview->widget()->width();
    p->Zoom->setCurrentIndex(p->Zoom->findText("100%"));
    // The pages widget has to shrink with the zoom, which shows that the pages were laid out again
    // and not just the number changed.
    EXPECT_LT(p->frxPreview->widget()->width(), wide);
    EXPECT_EQ(p->frxPreview->CurrentPage(), 2);  // zooming keeps the page
}

TEST_F(PreviewWindow, ShowingAndClosingSetTheWindowUp) {
    // The saved printer is one that is not installed. The title must then name something else than
    // the stored text.
    LMDIni().WriteString("PARAM", "DRUKARKA", "Drukarka której nie ma");
    p->FormShow();
    EXPECT_TRUE(p->windowTitle().startsWith("Podgląd wydruku  [ "));
    EXPECT_FALSE(p->windowTitle().contains("której nie ma"));
    EXPECT_EQ(p->Bdru->menu(), p->pmDru);  // a document offers the copies menu
    PrintKind = "PRINT";
    p->FormShow();
    // The menu set for the invoice a moment ago has to be taken off again, as a list is printed
    // directly.
    EXPECT_EQ(p->Bdru->menu(), nullptr);
    p->BsaveClick();
    // The menu is chosen at the click from the current kind, in line with UsesVariantSaveMenu:
    // PRINT gets the plain one, EXSPEC the one with variants. Each menu is hidden after its check
    // because the click opens it.
    EXPECT_EQ(p->Bsave->menu(), p->pmSave);
    p->pmSave->hide();
    PrintKind = "EXSPEC";
    p->BsaveClick();
    EXPECT_EQ(p->Bsave->menu(), p->pmSave2);
    p->pmSave2->hide();
    p->CurrencyText = "EUR";
    p->UnsavedDraft = "T";
    // Closing is allowed even with an unsaved draft. It also puts the currency back to "zł" and
    // clears the draft mark, so neither carries over to the next document.
    EXPECT_TRUE(p->FormCloseQuery());
    EXPECT_EQ(p->CurrencyText, "zł");
    EXPECT_TRUE(p->UnsavedDraft.isEmpty());
}

}  // namespace
}  // namespace trovela::test
