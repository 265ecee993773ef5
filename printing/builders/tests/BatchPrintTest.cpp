// The batch printing and mailing window: its list of documents by date, register, number and
// client, and a run that prints each ticked document through its own builder, mails each client
// only its own printout, lists a failed mail and goes on, shows its progress and can be stopped.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTableWidget>
#include <QTemporaryDir>

#include "core/Globals.h"
#include "core/Settings.h"
#include "core/tests/KontrolTest.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "core/forms/LinkLabel.h"
#include "printing/builders/SalesKindPrints.h"
#include "printing/builders/SalesPrints.h"
#include "printing/builders/TFSerDrukFakt.h"
#include "printing/preview/DocumentPrints.h"
#include "printing/preview/PrintState.h"
#include "printing/preview/TFPreview.h"
#include "printing/preview/tests/PreviewTestKit.h"
#include "sales/recurring/tests/ReadInterruption.h"

namespace trovela {
namespace {

using test::S;
using test::TestUi;

// One call of the mail service. The text is the attached PDF's text, read while the call runs,
// with runs of whitespace folded to one space so that a test can look for words followed by a
// space.
struct SentMail {
    QString to, subject, attachment, text;
};

// The window under test runs against real tables, with the preview's print and mail services
// replaced by recorders: passes_ and sent_ hold what would have gone to the printer or the
// mailbox, and onSend_, failing_ and mailbox_ let a test steer a run.
class BatchPrint : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it is
        // checked here before the database is touched.
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"faktury", "spec", "klienci", "zamsy"});
        if (HasFatalFailure()) return;
        TestUi().Reset();
        // The handler answers the modal preview at once, so a run does not wait for a user.
        TestUi().modalHandlers["TFPreview"] = [](QDialog*) { return 0; };
        savedHome_ = qgetenv("TROVELA_HOME");
        // Settings and files kept under the home directory go to a temporary one for the test;
        // TearDown puts the saved value back.
        qputenv("TROVELA_HOME", home_.path().toUtf8());
        TFPreview& p = EnsureFPreview();
        p.Firm = test::SampleFirm();
        p.FirmLoaded = true;
        p.Services.print = [this](const report::TPreparedReport& pages, int copies) {
            passes_.push_back({pages, copies});
            return true;
        };
        p.Services.mailConfigured = [this] { return mailbox_; };
        p.Services.openMailSettings = [this] { ++settingsOpened_; };
        // Answers "OK" for a sent mail and an error text for the address in failing_. The mail is
        // recorded first, so sent_ also counts failed ones, and onSend_ gets a count that includes
        // the current mail.
        p.Services.sendMail = [this](const QString& to, const QString& subject, const QString&,
                                     const QString& attachments) {
            sent_.push_back({to, subject, attachments, test::PdfText(attachments).simplified()});
            if (onSend_) onSend_(int(sent_.size()));
            return to == failing_ ? QString("550 skrzynka nie istnieje") : QString("OK");
        };
        // The builders are shared by the whole program, so the sales document ones are emptied
        // before the two installers fill them again; clearing after would drop what they
        // registered.
        PrintBuilders().salesDocument.clear();
        InstallSalesPrints();
        InstallSalesKindPrints();
        f_ = std::make_unique<TFSerDrukFakt>();
        // The range is March 2024, which holds the default date of Invoice, 15 March.
        f_->DT1->setDate(QDate(2024, 3, 1));
        f_->DT2->setDate(QDate(2024, 3, 31));
    }
    // The preview outlives the fixture and its services capture this, so they are cleared here;
    // left in place, they would point to a destroyed object in the next test.
    void TearDown() override {
        TFPreview& p = EnsureFPreview();
        p.Services.print = nullptr;
        p.Services.mailConfigured = nullptr;
        p.Services.openMailSettings = nullptr;
        p.Services.sendMail = nullptr;
        f_.reset();
        qputenv("TROVELA_HOME", savedHome_);
        Settings().Clear();
        EngineTest::TearDown();
    }
    // Invoices name their client by Alias alone, so the alias given here must match the one given
    // to Invoice for the address to be found.
    void Client(const QString& alias, const QString& mail) {
        ASSERT_EQ(InsertRow("klienci", {{"ID", "K." + alias},
                                        {"Alias", alias},
                                        {"Nazw", "Firma " + alias},
                                        {"Mail", mail},
                                        {"Anul", QString("N")},
                                        {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }
    // Stores a header and one line that agree with each other: the quantity is nr and the gross
    // price 12.30, so number 3 is worth 36.90. The columns in extra override the defaults or are
    // added to them.
    void Invoice(const QString& id, int nr, const QString& alias, const QString& date = "20240315",
                 const QString& rej = "FV", const QString& typ = "VAT", const Row& extra = {}) {
        Row r{{"ID", id},
              {"Typ", typ},
              {"Rej", rej},
              {"Nr", nr},
              {"NrR", QString("%1/%2/2024").arg(rej).arg(nr)},
              {"DWy", date},
              {"DSp", date},
              {"Tpl", date},
              {"Alias", alias},
              {"Nazw", "Firma " + alias},
              {"Wart", 12.3 * nr},
              {"NB", QString("N")},
              {"Wal", QString("PLN")},
              {"Kurs", 1.0},
              {"Fp", QString("przelew")},
              {"WSK", QString("NNNNNNNNNNNNNNNN")},
              {"Akt", QString("T")},
              {"Anul", QString("N")},
              {"Wers", 0}};
        // A column already in the row gets its new value in place, through the reference, and only
        // an unknown one is appended; appending both would name a column twice in the INSERT.
        for (const auto& [c, v] : extra) {
            bool replaced = false;
            for (auto& [c0, v0] : r)
                if (c0 == c) v0 = v, replaced = true;
            if (!replaced) r << std::pair{c, v};
        }
        ASSERT_EQ(InsertRow("faktury", r), 1) << S(LastExecError);
        // The line's name carries the client's alias, so the text of a printout shows whose
        // document it is.
        ASSERT_EQ(InsertRow("spec", {{"ID", "L." + id},
                                     {"IDf", id},
                                     {"Typ", typ},
                                     {"Kod", QString("K1")},
                                     {"Nazw", "Towar dla " + alias},
                                     {"il", double(nr)},
                                     {"CN", 10.0},
                                     {"CB", 12.3},
                                     {"Vat", 23.0},
                                     {"stVAT", 2},
                                     {"NVat", QString("23%")},
                                     {"JM", QString("szt")},
                                     {"Akt", QString("T")},
                                     {"Anul", QString("N")},
                                     {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }
    // The document numbers in grid order, taken from column 1. Rows without an item there are
    // passed over, so the single blank row of an empty list gives an empty result.
    QStringList ListedNumbers() const {
        QStringList out;
        for (int r = 0; r < f_->SG->rowCount(); ++r)
            if (f_->SG->item(r, 1)) out << f_->SG->item(r, 1)->text();
        return out;
    }
    QTemporaryDir home_;
    QByteArray savedHome_;
    std::unique_ptr<TFSerDrukFakt> f_;
    std::vector<test::PrintedPass> passes_;
    std::vector<SentMail> sent_;
    // Called from inside the mail service with the number of mails so far, which lets a test act
    // in the middle of a run.
    std::function<void(int)> onSend_;
    QString failing_;
    bool mailbox_ = true;
    int settingsOpened_ = 0;
};

TEST_P(BatchPrint, ListsTheRangeByRegisterNumbersAndClient) {
    Client("ALFA", "alfa@example.com");
    Client("BETA", "");
    Invoice("F1", 1, "ALFA");
    Invoice("F2", 2, "BETA", "20240310");
    Invoice("F3", 3, "ALFA", "20240320", "FW");
    Invoice("F4", 4, "ALFA", "20240415");
    Invoice("F5", 5, "ALFA", "20240316", "FV", "VAT", {{"Anul", QString("T")}});
    f_->ListInvoices();
    // Ordered by date, register, number; other months and cancelled ones left out.
    EXPECT_EQ(ListedNumbers(), (QStringList{"FV/2/2024", "FV/1/2024", "FW/3/2024"}));
    EXPECT_EQ(S(f_->Lf->text()), "3");
    // Both counters show 3 right after listing, so the rows start ticked.
    EXPECT_EQ(S(f_->Lw->text()), "3");
    // Row 1 is F1: F2 is dated 10 March and comes before it, although its number is higher.
    EXPECT_EQ(S(f_->SG->item(1, 8)->text()), "alfa@example.com");
    EXPECT_EQ(S(f_->SG->item(1, 7)->text()), "12,30");
    EXPECT_TRUE(f_->SG->isColumnHidden(10));
    // A register, a number range (a text that is no number sets no bound) and a client.
    f_->CBrej->addItem("FV");
    // A combo box that is not editable takes only a text it already lists, which is why the item
    // is added first.
    f_->CBrej->setCurrentText("FV");
    // From 2 upwards within FV leaves out FV/1, and the register leaves out FW/3; the "x" must not
    // empty the list.
    f_->Eod->setText("2");
    f_->Edo->setText("x");
    f_->ListInvoices();
    EXPECT_EQ(ListedNumbers(), (QStringList{"FV/2/2024"}));
    // The first entry stands for no register filter, as the next listing holds both FV and FW
    // again.
    f_->CBrej->setCurrentIndex(0);
    f_->Eod->clear();
    f_->Edo->clear();
    f_->CBkl->addItem("ALFA");
    f_->CBkl->setCurrentText("ALFA");
    f_->ListInvoices();
    EXPECT_EQ(ListedNumbers(), (QStringList{"FV/1/2024", "FW/3/2024"}));
    // Ticking: one box off, then all on and all off.
    f_->SG->item(0, 0)->setCheckState(Qt::Unchecked);
    // Changing a box by itself updates the counter, with no new listing.
    EXPECT_EQ(S(f_->Lw->text()), "1");
    f_->Ltick->Click("Z");
    EXPECT_EQ(S(f_->Lw->text()), "2");
    f_->Ltick->Click("O");
    EXPECT_EQ(S(f_->Lw->text()), "0");
    EXPECT_TRUE(f_->TickedDocuments().isEmpty());
    // Nothing in range: one empty row, no box, both counters 0.
    f_->DT1->setDate(QDate(2023, 1, 1));
    f_->DT2->setDate(QDate(2023, 1, 31));
    f_->ListInvoices();
    EXPECT_EQ(f_->SG->rowCount(), 1);
    EXPECT_EQ(f_->SG->item(0, 0), nullptr);
    EXPECT_EQ(S(f_->Lf->text()), "0");
    EXPECT_EQ(S(f_->Lw->text()), "0");
    // With nothing ticked the run must end with a notice before it reaches the print service.
    f_->Loper->Click("o");
    EXPECT_TRUE(passes_.empty());
    EXPECT_EQ(S(TestUi().LastNotice()), "Nie zaznaczono żadnej faktury");
}

// The range is set before show(), because showing the window is what fills its fields and lists.
// No client cards are stored here, so an invoice is listed even without one.
TEST_P(BatchPrint, OpenedWithARangeListsItAtOnce) {
    Invoice("F5", 5, "ALFA");
    Invoice("F9", 9, "ALFA");
    Invoice("F12", 12, "ALFA");
    f_->CBrej->addItem("FV");
    f_->Register = "fv";
    f_->NumberFrom = "5";
    f_->NumberTo = "9";
    f_->ListAtOnce = "T";
    f_->show();
    EXPECT_EQ(S(f_->STrej->text()), "FV");
    EXPECT_EQ(S(f_->Eod->text()), "5");
    EXPECT_EQ(ListedNumbers(), (QStringList{"FV/5/2024", "FV/9/2024"}));
    // The request is used up by the first showing.
    EXPECT_TRUE(f_->ListAtOnce.isEmpty());
    f_->hide();
}

TEST_P(BatchPrint, PrintsOriginalsAndCopiesAndTheTransferFormAsChosen) {
    Invoice("F1", 1, "ALFA");
    // The T in the seventh place of WSK is what makes this invoice ask for the transfer form by
    // itself.
    Invoice("F2", 2, "BETA", "20240316", "FV", "VAT", {{"WSK", QString("NNNNNNTNNNNNNNNN")}});
    Invoice("R3", 3, "GAMMA", "20240317", "RA", "RAC");
    f_->ListInvoices();
    f_->Loper->Click("ok");
    // Three documents, each as an original followed by its copy, give six passes; the progress
    // below counts documents and so ends at 3.
    ASSERT_EQ(passes_.size(), 6u);
    EXPECT_EQ(S(passes_[0].Anywhere("Memo1")), "ORYGINAŁ");
    EXPECT_EQ(S(passes_[1].Anywhere("Memo1")), "KOPIA");
    EXPECT_EQ(f_->LastResult().printed, 3);
    EXPECT_TRUE(f_->LastResult().failures.isEmpty());
    EXPECT_EQ(S(f_->PanP->text()).find("3 / 3") != std::string::npos, true);
    EXPECT_EQ(f_->Progress->value(), 3);
    // With the transfer form ticked every VAT invoice carries it; unticked none does, even one
    // that asks for it. The bill never does.
    const auto slips = [&] {
        // One character for each pass: P where the pages hold Memo14, a dash where they do not.
        // "P-P---" therefore reads as the form on the originals of both VAT invoices, and none on
        // their copies or on the bill.
        QStringList kinds;
        for (const auto& pass : passes_) kinds << (pass.Anywhere("Memo14") == "<none>" ? "-" : "P");
        return kinds.join("");
    };
    EXPECT_EQ(S(slips()), "P-P---");
    // The recorder adds up over runs, so it is emptied before each new one.
    passes_.clear();
    f_->CBpp->setChecked(false);
    f_->Loper->Click("o");
    EXPECT_EQ(S(slips()), "---");
    EXPECT_EQ(S(TransferSlipOverride), "N");
    passes_.clear();
    f_->Loper->Click("k");
    ASSERT_EQ(passes_.size(), 3u);
    EXPECT_EQ(S(passes_[2].Anywhere("Memo1")), "KOPIA");
}

TEST_P(BatchPrint, MailsEachClientItsOwnPdfListsAFailureAndGoesOn) {
    const int n = 40;
    for (int i = 1; i <= n; ++i) {
        const QString alias = QString("K%1").arg(i);
        Client(alias, alias.toLower() + "@example.com");
        // The day is 1 + i % 28, from 01 to 28, so every date stays within March. It also mixes
        // the order: invoice 28 falls on the 1st and is listed before invoice 1.
        Invoice(QString("F%1").arg(i), i, alias, QString("202403%1").arg(1 + i % 28, 2, 10, QChar('0')));
    }
    Invoice("F99", 99, "NOMAIL");  // a client with no address: printed, never mailed
    failing_ = "k7@example.com";
    f_->ListInvoices();
    f_->Loper->Click("EMAI");
    ASSERT_EQ(int(sent_.size()), n);
    EXPECT_TRUE(passes_.empty());
    for (const SentMail& m : sent_) {
        SCOPED_TRACE(S(m.to));
        const QString alias = m.to.section('@', 0, 0).toUpper();
        const QString number = QString("FV/%1/2024").arg(alias.mid(1));
        EXPECT_EQ(S(m.subject), S("Faktura " + number));
        EXPECT_TRUE(m.attachment.endsWith(QString("dokument_FV_%1_2024.pdf").arg(alias.mid(1))));
        EXPECT_TRUE(m.text.contains(number));
        // The closing space keeps K1 from matching K10.
        EXPECT_TRUE(m.text.contains("Towar dla " + alias + " "));
        // No other client's document in it.
        EXPECT_EQ(m.text.count("/2024"), m.text.count(number));
    }
    EXPECT_EQ(f_->LastResult().mailed, n - 1);
    // Of 41 processed documents 39 are mailed and one fails; the one without an address is in
    // neither count.
    EXPECT_EQ(f_->LastResult().processed, n + 1);
    EXPECT_EQ(f_->LastResult().failures,
              (QStringList{"FV/7/2024: 550 skrzynka nie istnieje"}));
    EXPECT_TRUE(TestUi().LastNotice().contains("FV/7/2024: 550 skrzynka nie istnieje"));
}

// The lines of a mailed document read with a failure at every step of their rows: the document
// is mailed with all its lines, or not mailed and listed as failed with the engine's text shown,
// never mailed with the lines read before the failure as if they were all (an invoice and a bill).
TEST_P(BatchPrint, ADocumentWhoseLinesReadFailsPastItsFirstRowsIsNotMailed) {
    if (DM1->Dialect() != SqlDialect::SQLite) GTEST_SKIP() << "the reads are interrupted by SQLite";
    constexpr int kLines = 4;
    Client("ALFA", "alfa@example.com");
    const std::pair<const char*, const char*> kinds[] = {{"VAT", "FV"}, {"RAC", "RA"}};
    int nr = 0;
    for (const auto& [typ, rej] : kinds) {
        SCOPED_TRACE(typ);
        const QString id = QString("D.%1").arg(typ);
        Invoice(id, ++nr, "ALFA", "20240315", rej, typ);
        for (int i = 2; i <= kLines; ++i)
            ASSERT_EQ(InsertRow("spec", {{"ID", QString("L%1.%2").arg(i).arg(id)}, {"IDf", id},
                                         {"Typ", QString(typ)}, {"Poz", i}, {"Kod", QString("K%1").arg(i)},
                                         {"Nazw", QString("Pozycja numer %1").arg(i)}, {"il", 1.0},
                                         {"CN", 10.0}, {"CB", 12.3}, {"Vat", 23.0}, {"stVAT", 2},
                                         {"NVat", QString("23%")}, {"JM", QString("szt")},
                                         {"Akt", QString("T")}, {"Anul", QString("N")}, {"Wers", 0}}),
                      1)
                << S(LastExecError);
        const QString number = QString("%1/%2/2024").arg(rej).arg(nr);
        TBatchOptions o;
        o.mail = true;
        int n = 1;
        // Each round fails the read one step later, until a round finishes without being
        // interrupted. The limit of 3000 keeps the loop from running on forever if that never
        // comes.
        for (bool reachedEnd = false; !reachedEnd && n < 3000; ++n) {
            SCOPED_TRACE("step " + std::to_string(n));
            sent_.clear();
            TestUi().notices.clear();
            bool hit = false;
            TBatchResult r;
            {
                // The interruption lives only in this block, so hit is read before it ends and the
                // checks below run without it.
                test::TReadInterruption interruption(Tab("spec") + " WHERE IDf = ", n);
                r = RunInvoiceBatch({{typ, id, number, "alfa@example.com"}}, o);
                hit = interruption.Hit();
            }
            reachedEnd = !hit;
            // The one document must land in exactly one of the two results.
            ASSERT_EQ(r.mailed + r.failures.size(), 1);
            if (r.mailed == 1) {
                ASSERT_EQ(sent_.size(), 1u);
                for (int i = 2; i <= kLines; ++i)
                    EXPECT_TRUE(sent_[0].text.contains(QString("Pozycja numer %1").arg(i))) << S(sent_[0].text);
            } else {
                EXPECT_TRUE(sent_.empty());
                EXPECT_FALSE(TestUi().notices.isEmpty());
            }
        }
        EXPECT_GT(n, 20) << "the lines' read is interrupted past its first rows";
    }
}

TEST_P(BatchPrint, ARunStopsWhenCancelledAndANotConfiguredMailboxSendsNothing) {
    for (int i = 1; i <= 10; ++i) {
        Client(QString("K%1").arg(i), QString("k%1@example.com").arg(i));
        Invoice(QString("F%1").arg(i), i, QString("K%1").arg(i));
    }
    f_->ListInvoices();
    onSend_ = [this](int count) {
        // The stop is asked for while the fourth mail is being sent; that document is still
        // finished and counted, and the fifth is not started.
        if (count == 4) f_->CancelRun();
    };
    f_->Loper->Click("EMAI");
    EXPECT_EQ(int(sent_.size()), 4);
    EXPECT_TRUE(f_->LastResult().cancelled);
    EXPECT_EQ(f_->LastResult().processed, 4);
    EXPECT_TRUE(TestUi().LastNotice().startsWith("Przerwano po 4 z 10"));
    EXPECT_FALSE(f_->Running());
    // Printing with mail asked for but no mailbox: printed, nothing sent.
    sent_.clear();
    // Without this a later run could be cancelled by the old callback.
    onSend_ = nullptr;
    mailbox_ = false;
    f_->CBem->setChecked(true);
    f_->Loper->Click("o");
    EXPECT_EQ(passes_.size(), 10u);
    EXPECT_TRUE(sent_.empty());
    f_->Loper->Click("EMAI");
    // The count covers both runs, so the settings were opened once in all.
    EXPECT_EQ(settingsOpened_, 1);
    EXPECT_EQ(S(TestUi().LastNotice()),
              "Aby wysłać fakturę należy skonfigurować skrzynkę nadawczą e-Mail");
    EXPECT_TRUE(sent_.empty());
}

INSTANTIATE_TEST_SUITE_P(Engines, BatchPrint, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
