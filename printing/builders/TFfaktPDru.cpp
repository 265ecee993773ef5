/*
 * Runs the dialog that prints, exports and mails one sales document. ShowForDocument or
 * SendDocumentByMail first records the document's ID and the shared PrintKind; PrintWithCopies
 * then settles the kind and hands the ID to PrintByKind. The PDF, JPEG and mail paths reach it
 * through Prepare and afterwards read the pages from the one preview window behind EnsureFPreview,
 * so those pages may be used only once Prepare has returned true. The receipt, cash voucher,
 * warehouse sheet and transfer order bypass that path and work from the document's or voucher's
 * ID.
 */
#include "printing/builders/TFfaktPDru.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ini.h"
#include "core/Mail.h"
#include "core/Settings.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "printing/builders/InvoiceWzPrints.h"
#include "printing/builders/SalesKindPrints.h"
#include "printing/builders/SalesLineExports.h"
#include "printing/builders/SalesPrints.h"
#include "printing/preview/DocumentPrints.h"
#include "printing/preview/PreviewFiles.h"
#include "printing/preview/PrintState.h"
#include "printing/preview/TFPreview.h"
#include "sales/editor/SalesOpening.h"
#include "sales/fiscal/ReceiptPrinter.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

// The button has no parent yet; the layout it is added to hands it to the dialog, which then owns
// it.
QPushButton* Button(const QString& name, const QString& text) {
    auto* b = new QPushButton(text);
    b->setObjectName(name);
    return b;
}

// The title comes from the prepared report, so a builder must have filled the preview before this
// is called.
report::TPdfInfo DocumentPdfInfo(TFPreview& p, const QString& subject) {
    report::TPdfInfo info;
    info.title = p.Prepared().title;
    info.author = p.FirmData().Nazw;
    info.subject = subject;
    info.creator = p.PrintSettings().CreatorText;
    return info;
}

// An installed service decides alone. Without one, both a server and a sender address are needed;
// either of them empty counts as not configured.
bool MailConfigured(TFPreview& p) {
    if (p.Services.mailConfigured) return p.Services.mailConfigured();
    const MailAccount a = FirmMailAccount();
    return !a.server.isEmpty() && !a.senderAddress.isEmpty();
}

}  // namespace

QString DocumentMailBody(const QString& comment) {
    QString body = MailBody(EnsureFPreview().FirmData());
    if (comment.trimmed().isEmpty()) return body;
    QString block = "<BR>";
    // Each typed line is escaped and ends in its own break, because HTML would otherwise run the
    // lines together and read a typed less-than sign as markup.
    for (const QString& line : comment.split('\n'))
        block += "<FONT size=2 face=Arial color=blue>" + line.toHtmlEscaped() + "</FONT><BR>";
    block += "<BR>";
    // This must match the end of MailBody character for character. When it does, the comment goes
    // in before the closing rule and tags; when it does not, the comment simply follows the whole
    // body.
    const QString tail = "<HR style=color:green></BODY></HTML>";
    if (body.endsWith(tail)) return body.left(body.size() - tail.size()) + block + tail;
    return body + block;
}

TFfaktPDru::TFfaktPDru(QWidget* parent) : QDialog(parent) {
    setObjectName("FfaktPDru");
    setWindowTitle("Wydruk");
    auto* root = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(" Wydruk,  Eksport dokumentu,  Wysłanie pocztą eMail"), 1);
    top->addWidget(Bust = Button("Bust", "Ustawienia wydruku"));
    top->addWidget(SBkon = Button("SBkon", "   Zakończ"));
    root->addLayout(top);

    auto* grid = new QGridLayout;
    root->addLayout(grid);

    auto* print = new QGroupBox("Wydruk faktury");
    auto* pl = new QVBoxLayout(print);
    pl->addWidget(new QLabel("Drukuj"));
    // The braced list creates the buttons, stores each in its member and fixes their order from
    // top to bottom.
    for (QPushButton* b :
         {BDruORGKOP = Button("BDruORGKOP", "1 Oryginał + 1 Kopia"),
         BdruORG2KOP = Button("BdruORG2KOP", "1 Oryginał + 2 Kopie"),
         BDruORG = Button("BDruORG", "1 Oryginał"), BDruKOP = Button("BDruKOP", "1 Kopia"),
         BDruDUPL = Button("BDruDUPL", "Duplikat"),
         Biglowa = Button("Biglowa", "Drukarka igłowa (bez oryginału i kopii)"),
         BspecEX = Button("BspecEX", "Specyfikacja exportowa")})
        pl->addWidget(b);
    grid->addWidget(print, 0, 0, 2, 1);

    auto* exp = new QGroupBox("Eksportuj");
    auto* el = new QVBoxLayout(exp);
    for (QPushButton* b :
         {BexPDF = Button("BexPDF", "Do pliku PDF"), BexJPG = Button("BexJPG", "Do pliku JPG"),
         Bzxml = Button("Bzxml", "Do pliku XML"), Bzkc = Button("Bzkc", "Specyfikacja Morvask")})
        el->addWidget(b);
    grid->addWidget(exp, 0, 1);

    auto* mail = new QGroupBox("Wyślij pocztą eMail");
    auto* ml = new QGridLayout(mail);
    ml->addWidget(new QLabel("Na adres"), 0, 0);
    ml->addWidget(Edo = new QLineEdit, 0, 1);
    Edo->setObjectName("Edo");
    ml->addWidget(new QLabel("Temat"), 1, 0);
    ml->addWidget(Ete = new QLineEdit, 1, 1);
    Ete->setObjectName("Ete");
    ml->addWidget(new QLabel("Komentarz"), 2, 0);
    ml->addWidget(Mk = new QPlainTextEdit, 2, 1);
    Mk->setObjectName("Mk");
    Mk->setMaximumHeight(70);
    ml->addWidget(new QLabel("Dokument zostanie wysłany jako załącznik w formacie"), 3, 0, 1, 2);
    auto* formats = new QHBoxLayout;
    formats->addWidget(Rpdf = new QRadioButton("PDF"));
    formats->addWidget(Rjpg = new QRadioButton("JPG"));
    Rpdf->setObjectName("Rpdf");
    Rjpg->setObjectName("Rjpg");
    // The two format buttons exclude each other because they share the group box as parent. Send
    // tests only Rjpg, so PDF is the default also when a document is mailed without showing the
    // dialog.
    Rpdf->setChecked(true);
    formats->addStretch(1);
    formats->addWidget(Bsend = Button("Bsend", "Wyślij"));
    ml->addLayout(formats, 4, 0, 1, 2);
    grid->addWidget(mail, 1, 1);

    auto* after = new QGroupBox("Drukuj po fakturze");
    auto* al = new QGridLayout(after);
    al->addWidget(CBKP = new QCheckBox("Druk KP ( po fakturze )"), 0, 0);
    CBKP->setObjectName("CBKP");
    al->addWidget(BdruKP = Button("BdruKP", "Drukuj KP"), 0, 1);
    al->addWidget(new QLabel("WZ"), 1, 0);
    al->addWidget(Cwz = new QComboBox, 2, 0);
    Cwz->setObjectName("Cwz");
    // The position in this list is the price mode itself: it is stored as CENWZ and passed to the
    // warehouse sheet. Reordering the items would change the meaning of settings already saved.
    Cwz->addItems(
        {"bez ceny", "w cenie zakupu", "w cenie netto", "w cenie brutto", "cena netto i brutto"});
    al->addWidget(Bwz = Button("Bwz", "Drukuj WZ"), 2, 1);
    al->addWidget(new QLabel("Polecenie Przelewu"), 3, 0);
    al->addWidget(Bpolecp = Button("Bpolecp", "Drukuj"), 3, 1);
    grid->addWidget(after, 0, 2);

    auto* fisc = new QGroupBox("Fiskalizacja");
    auto* fl = new QGridLayout(fisc);
    fl->addWidget(Lrejpar = new QLabel("(niefiskalizowany)"), 0, 0, 1, 2);
    fl->addWidget(new QLabel("Paragon"), 1, 0);
    fl->addWidget(CBrpar = new QComboBox, 1, 1);
    CBrpar->setObjectName("CBrpar");
    fl->addWidget(Bfisk = Button("Bfisk", "Fiskalizuj"), 2, 1);
    auto* ex = new QGroupBox("Eksport");
    auto* xl = new QVBoxLayout(ex);
    xl->addWidget(Bwyc = Button("Bwyc", "Fakturę wycenioną w PLN  ( Export )"));
    fl->addWidget(ex, 3, 0, 1, 2);
    grid->addWidget(fisc, 1, 2);

    root->addWidget(La = new QLabel);
    La->setObjectName("La");
    // Alias and address are shown as typed; by default a label guesses whether its text is rich
    // text.
    La->setTextFormat(Qt::PlainText);

    // A stored mode outside 0 to 4 falls back to the first entry, so 3 selects "w cenie brutto"
    // while 7 or -1 selects "bez ceny".
    const int cwz = int(VariantToInt(Settings().Text("CENWZ")));
    Cwz->setCurrentIndex(cwz >= 0 && cwz <= 4 ? cwz : 0);

    connect(SBkon, &QPushButton::clicked, this, [this] { close(); });
    connect(Bust, &QPushButton::clicked, this, [this] { BustClick(); });
    // The numbers are originals, copies and duplicates in that order, so 1, 2, 0 asks for one
    // original and two copies.
    connect(BDruORGKOP, &QPushButton::clicked, this, [this] { PrintButton(1, 1, 0, false); });
    connect(BdruORG2KOP, &QPushButton::clicked, this, [this] { PrintButton(1, 2, 0, false); });
    connect(BDruORG, &QPushButton::clicked, this, [this] { PrintButton(1, 0, 0, false); });
    connect(BDruKOP, &QPushButton::clicked, this, [this] { PrintButton(0, 1, 0, false); });
    connect(BDruDUPL, &QPushButton::clicked, this, [this] { PrintButton(0, 0, 1, false); });
    connect(Biglowa, &QPushButton::clicked, this, [this] { PrintButton(1, 0, 0, true); });
    connect(BexPDF, &QPushButton::clicked, this, [this] { ExportToPdf(); });
    connect(BexJPG, &QPushButton::clicked, this, [this] { BexJPGClick(); });
    connect(Bsend, &QPushButton::clicked, this, [this] { BsendClick(); });
    // textEdited reports typing only, not setText, so code that fills Edo has to call EdoKeyUp
    // itself.
    connect(Edo, &QLineEdit::textEdited, this, [this] { EdoKeyUp(); });
    connect(BdruKP, &QPushButton::clicked, this, [this] { DrukujKP(); });
    connect(Bwz, &QPushButton::clicked, this, [this] { BwzClick(); });
    // The order is requested as "FAK", the kind under which PrintTransferOrderNow reads a row of
    // faktury.
    connect(Bpolecp, &QPushButton::clicked, this, [this] {
        if (DocID.isEmpty()) return ShowNotice("Nie znaleziono dokumentu");
        PrintTransferOrder(DocID, "FAK");
    });
    connect(Bfisk, &QPushButton::clicked, this, [this] { BfiskClick(); });
    connect(Bwyc, &QPushButton::clicked, this, [this] {
        if (DocID.isEmpty()) return ShowNotice("Nie znaleziono dokumentu");
        // This is the shared print kind, which PrintWithCopies reads as well unless DocKind is
        // "RR".
        PrintKind = "EXWYC";
        PrintExportInvoiceInPln(DocID, {0, 1, 0, 1});
    });
    connect(Bzxml, &QPushButton::clicked, this, [this] { ExportSalesLinesToXml(DocID); });
    connect(Bzkc, &QPushButton::clicked, this, [this] { ExportSalesLinesToMorvask(DocID); });
    connect(BspecEX, &QPushButton::clicked, this, [this] {
        if (DocID.isEmpty()) return ShowNotice("Nie znaleziono dokumentu");
        PrintExportSpecification(DocID, {0, 1, 0, 1});
    });
}

// The call returns only when the dialog is closed. CashVoucherID is not among the parameters: it
// has to be set before the call, and closing the dialog clears it again.
void TFfaktPDru::ShowForDocument(const QString& kind, const QString& id, const QString& number,
                                 const QString& mail, const QString& alias,
                                 const QString& fiscalText) {
    DocKind = kind;
    DocNumber = number;
    // Only "PAR" and "RAC" have a name of their own; the other kinds are called an invoice. Kind
    // "PAR" with number 12 gives the subject "Paragon 12".
    Ete->setText((kind == "PAR" ? "Paragon " : kind == "RAC" ? "Rachunek " : "Faktura ") + number);
    Bwyc->setVisible(kind == "EXP");
    Bfisk->setEnabled(kind == "VAT");
    Lrejpar->setText(fiscalText.isEmpty() ? QString("(niefiskalizowany)") : fiscalText);
    const TRegisterChoice registers = SalesRegisters("PAR");
    CBrpar->clear();
    CBrpar->addItems(registers.symbols);
    // With no receipt register the index is -1 and the current text stays empty, which BfiskClick
    // answers by asking for a register.
    CBrpar->setCurrentIndex(registers.symbols.isEmpty() ? -1 : 0);
    PrintKind = kind;
    DocID = id;
    MailAddress = mail;
    Edo->setText(mail);
    Mk->clear();
    // Filling Edo above did not trigger the check, so the send button would keep the state left by
    // the previous document.
    EdoKeyUp();
    La->setText(alias + "   " + number + (mail.isEmpty() ? QString() : "   " + mail));
    ShowModal(this);
}

// Send reads address, subject and comment from the widgets, so they are filled here just as a user
// would fill them.
void TFfaktPDru::SendDocumentByMail(const QString& kind, const QString& id, const QString& address,
                                    const QString& subject, const QString& comment) {
    PrintKind = kind;
    DocID = id;
    Edo->setText(address);
    Ete->setText(subject);
    Mk->setPlainText(comment);
    Send(false);
}

// Works out the kind, then lets PrintByKind do the rest. DocKind "RR" wins even when PrintKind
// says "VRR"; otherwise PrintKind is taken, and DocKind steps in only while PrintKind is empty.
bool TFfaktPDru::PrintWithCopies(int originals, int copies, int duplicate, bool dotMatrix) {
    BusyCursor busy;
    // A farmer invoice kept with the stock documents goes by the dialog's own kind: its printout
    // leaves the print kind at "VRR", which names the invoice kept in the sales register.
    const QString kind = DocKind == "RR" || PrintKind.isEmpty() ? DocKind : PrintKind;
    // Only 1 counts as success. A 0 brings the notice, and other values return false without one.
    const int done = PrintByKind(kind, DocID, {originals, copies, duplicate, 0, dotMatrix});
    if (done == 0) ShowNotice("Nie znaleziono dokumentu");
    return done == 1;
}

// Running the builder anew before each export or mail makes sure that the preview holds this
// document and not whatever was prepared there last.
bool TFfaktPDru::Prepare() { return PrintWithCopies(0, 0, 0, false); }

// A ticked box adds the cash voucher after the document's own pages, whatever PrintWithCopies
// returned.
void TFfaktPDru::PrintButton(int originals, int copies, int duplicate, bool dotMatrix) {
    PrintWithCopies(originals, copies, duplicate, dotMatrix);
    if (CBKP->isChecked()) DrukujKP();
}

// An empty ID means that no voucher belongs to this showing of the dialog, so the user is sent to
// the payments list. The ID survives printing, which lets the voucher be printed again until the
// dialog closes.
void TFfaktPDru::DrukujKP() {
    if (CashVoucherID.isEmpty()) {
        ShowNotice(
            "KP było już wystawione ponowne oddrukowanie proszę zrobić z funkcji "
            "Przeglądaj Płatności");
        return;
    }
    PrintCashVoucher(CashVoucherID, true);
}

void TFfaktPDru::BwzClick() {
    const int mode = Cwz->currentIndex();
    // The comparison is made on text, so an empty setting differs from mode 0 and "0" is written
    // for it.
    if (QString::number(mode) != Settings().Text("CENWZ")) {
        if (dane)
            dane->SaveSetting("CENWZ", QString::number(mode), QString::number(mode));
        else
        {
            // Without the dane module the row is put into the settings directly. It carries the
            // mode twice: mode 2 gives the text "2" in nazw and the number 2 in n1.
            SettingRow row;
            row.id = "CENWZ";
            row.nazw = QString::number(mode);
            row.n1 = mode;
            Settings().Set("CENWZ", row);
        }
    }
    // The check stands after the saving, so the chosen price mode is remembered even when there is
    // no document to print.
    if (DocID.isEmpty()) return ShowNotice("Nie znaleziono dokumentu");
    // The invoice's own warehouse sheet: its goods at the chosen prices.
    PrintInvoiceWarehouseSpecification(DocID, mode, 1);
}

// The right, the invoice, an earlier receipt, the register and the installed IssueReceipt are
// checked in turn, and all of that happens before anything is written.
void TFfaktPDru::BfiskClick() {
    // A receipt made from the invoice changes the invoice: the right the register asks for it.
    if (!HasRight(RightS3)) return;
    TDataSet ds;
    if (DocID.isEmpty() ||
        !OpenQuery(ds, "SELECT NrR, RejPAR FROM " + Tab("faktury") + " WHERE ID = ?", {DocID}) ||
        ds.Eof())
        return ShowNotice("Nie znaleziono faktury");
    // Both values are copied out first, so that the query can be closed before the question box
    // waits for the user.
    const QString invoice = ds.Str("NrR"), earlier = ds.Str("RejPAR");
    ds.Close();
    if (!earlier.isEmpty() &&
        AskYesNoDefaultNo("Z faktury wystawiono już paragon " + earlier + "\rCzy wystawić ponownie ?") !=
            mrYes)
        return;
    if (CBrpar->currentText().isEmpty()) return ShowNotice("Należy wybrać rejestr Paragonu");
    // IssueReceipt may be unset, and calling an empty std::function throws.
    if (!IssueReceipt) return ShowNotice(NotAvailableText("PAR"));
    // The receipt, its lines' links and the invoice's back-link are written together; only then
    // is the receipt printed (or queued for the print station).
    QString receiptId, receiptNumber, error;
    if (!IssueReceipt(DocID, CBrpar->currentText(), QDate::currentDate(), receiptId, receiptNumber,
                      error))
        return ShowErrorBox("Błąd", error);
    Lrejpar->setText(receiptNumber);
    // The receipt already exists here and its number is on the dialog. A printer that cannot be
    // reached therefore stops only the printing, not the issue.
    if (!ReceiptPrinter().ConnectFiscalPrinter(&error)) return ShowNotice(error);
    PrintFiscalReceiptShowingProgress(receiptId, false, receiptNumber + " do " + invoice, this);
}

// The printout is prepared before a file name is asked for, so a missing document ends the export
// without a pointless question. A cancelled file dialog gives an empty name and ends it silently.
void TFfaktPDru::ExportToPdf() {
    if (!Prepare()) return;
    QString file = Ui().SaveFileName("Zapisz dokument do pliku PDF", QString(), "Plik pdf (*.PDF)");
    if (file.isEmpty()) return;
    // Only a name without a suffix gets one: "faktura" becomes "faktura.pdf", while "faktura.PDF"
    // stays as it is.
    if (QFileInfo(file).suffix().isEmpty()) file += ".pdf";
    TFPreview& p = EnsureFPreview();
    QString error;
    if (!report::WritePdf(p.Prepared(), file, DocumentPdfInfo(p, "Dokument " + DocNumber), &error))
        ShowNotice(error);
}

void TFfaktPDru::BexJPGClick() {
    if (!Prepare()) return;
    QString file = Ui().SaveFileName("Zapisz dokument do pliku JPG", QString(), "Plik jpg (*.JPG)");
    if (file.isEmpty()) return;
    if (QFileInfo(file).suffix().isEmpty()) file += ".JPG";
    // WriteImages returns the files it wrote, so an empty list is the sign of failure.
    if (report::WriteImages(EnsureFPreview().Prepared(), file).isEmpty())
        ShowNotice("Nie można zapisać pliku " + file);
}

// Only the length counts: one character keeps the button disabled, two enable it.
void TFfaktPDru::EdoKeyUp() { Bsend->setEnabled(Edo->text().size() >= 2); }

void TFfaktPDru::BsendClick() { Send(true); }

// Prepares the pages, makes sure an account is configured, writes the attachment and sends it.
// True is returned only when the mail result is kMailOk.
bool TFfaktPDru::Send(bool notify) {
    if (!Prepare()) return false;
    TFPreview& p = EnsureFPreview();
    if (!MailConfigured(p)) {
        // The notice and the settings screen come up once for each dialog object. Later attempts
        // without an account fail quietly, so sending several documents in a row does not stop at
        // the same message.
        if (MailNoticeShown == "T") return false;
        ShowNotice("Aby wysłać fakturę należy skonfigurować skrzynkę nadawczą eMail");
        MailNoticeShown = "T";
        if (p.Services.openMailSettings) {
            p.Services.openMailSettings();
        } else if (QDialog* f = EnsureFParam()) {
            SetField(f, "StartPage", "Email");
            ShowModal(f);
        }
        // The account is checked again after the settings were shown; if it is complete now, the
        // same call goes on and sends the mail.
        if (!MailConfigured(p)) return false;
    }
    const QString address = Edo->text().trimmed();
    const QString subject = Ete->text();
    const QString body = DocumentMailBody(Mk->toPlainText());
    // The attachment goes into the export folder under a name made safe from the number.
    QString file = MailAttachmentPath(DocNumber.isEmpty() ? p.DocumentNumber : DocNumber);
    QStringList written;
    if (Rjpg->isChecked()) {
        // The last four characters are exchanged, which turns "12.pdf" into "12.jpg".
        file = file.left(file.size() - 4) + ".jpg";
        written = report::WriteImages(p.Prepared(), file);
    } else {
        QString error;
        if (report::WritePdf(p.Prepared(), file, DocumentPdfInfo(p, subject), &error))
            written << file;
        else
            ShowNotice(error);
    }
    if (written.isEmpty()) return false;
    // An installed service replaces the built-in sender. Both receive the written files as one
    // string joined with semicolons, since the image export returns a list.
    const QString result = p.Services.sendMail
                               ? p.Services.sendMail(address, subject, body, written.join(';'))
                               : SendMailWithAttachments(address, subject, body, written.join(';'));
    if (result == kMailOk) {
        // notify silences only the success message; a failed sending is reported either way.
        if (notify) ShowNotice("Wysłano e-mail");
        return true;
    }
    ShowNotice("Bląd podczas wysyłania " + result);
    return false;
}

void TFfaktPDru::BustClick() {
    BusyCursor busy;
    TFPreview& p = EnsureFPreview();
    // The dialog works on the preview's own printer object, so an accepted choice applies to later
    // prints at once. The printer's name also goes to the ini file, which a cancelled dialog
    // leaves untouched.
    QPrintDialog dialog(&p.Printer(), this);
    dialog.setObjectName("QPrintDialog");
    if (ShowModal(&dialog) != QDialog::Accepted) return;
    LMDIni().WriteString("PRINT", "DEFAULT_PRINT", p.Printer().printerName());
}

void TFfaktPDru::closeEvent(QCloseEvent* e) {
    // The voucher belongs to one showing only; if it were kept, the KP button would offer it for
    // the next document.
    CashVoucherID.clear();
    QDialog::closeEvent(e);
}

void RegisterSalesPrintScreens() {
    RegisterForm<TFfaktPDru>();
    InstallSalesPrints();
}

}  // namespace trovela
