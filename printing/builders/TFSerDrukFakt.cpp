/*
 * Prints and mails a ticked selection of invoices in one run. ListInvoices fills the grid from the
 * filters, TickedDocuments turns ticked rows into documents, and Run passes them to
 * RunInvoiceBatch, which knows nothing of the window and reports back through a callback. The
 * builder prepares each document in the one shared preview, and mailing reads those same pages, so
 * it has to happen before the next document is prepared. The callback also lets window events
 * through, which is how a cancel gets in between two documents, while running_ keeps a second run
 * from starting.
 */
#include "printing/builders/TFSerDrukFakt.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Mail.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/NumberField.h"
#include "printing/builders/SalesPrints.h"
#include "printing/builders/TFfaktPDru.h"
#include "printing/preview/PreviewFiles.h"
#include "printing/preview/PrintState.h"
#include "printing/preview/TFPreview.h"
#include "printing/report/Render.h"
#include "shell/FormFactory.h"
#include "shell/TFOS.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

// Grid columns. The order must match the header labels and the widths in the constructor, eleven
// of each. cKind and cId are hidden but carry what the builder needs to find the document.
enum Column { cTick, cNr, cDate, cClient, cFull, cCity, cAddress, cValue, cMail, cKind, cId };

// A service hook, when set, decides alone. Otherwise the firm's account needs both a server and a
// sender address to count as configured.
bool MailConfigured(TFPreview& p) {
    if (p.Services.mailConfigured) return p.Services.mailConfigured();
    const MailAccount a = FirmMailAccount();
    return !a.server.isEmpty() && !a.senderAddress.isEmpty();
}

// The prepared printout of the document in hand, written to its own attachment and sent to its
// own address. The answer is kMailOk or the reason it was not sent.
QString MailPrepared(TFPreview& p, const TBatchDocument& d) {
    const QString subject = "Faktura " + d.number;
    // The document number names the attachment; the ID stands in when the number is empty.
    const QString file = MailAttachmentPath(d.number.isEmpty() ? d.id : d.number);
    report::TPdfInfo info;
    info.title = p.Prepared().title;
    info.author = p.FirmData().Nazw;
    info.subject = subject;
    info.creator = p.PrintSettings().CreatorText;
    QString error;
    // When the PDF cannot be written, its error text becomes the answer and no mail is attempted,
    // so the caller lists it like a failed mail.
    if (!report::WritePdf(p.Prepared(), file, info, &error)) return error;
    const QString body = DocumentMailBody(QString());
    return p.Services.sendMail ? p.Services.sendMail(d.mail, subject, body, file)
                               : SendMailWithAttachments(d.mail, subject, body, file);
}

}  // namespace

// Handles one document completely before the next. processed counts failed documents too, while
// printed and mailed count successes only. A document whose printout succeeded but whose mail
// failed is therefore counted in printed and also listed in failures. An empty list returns all
// zeros without calling progress.
TBatchResult RunInvoiceBatch(const QList<TBatchDocument>& documents, const TBatchOptions& options,
                             const std::function<bool(int, int)>& progress) {
    TBatchResult result;
    TFPreview& p = EnsureFPreview();
    const int total = int(documents.size());
    const bool print = options.originals > 0 || options.copies > 0;
    for (const TBatchDocument& d : documents) {
        PrintKind = d.kind;
        // The override must be in place before the builder runs, because it prepares the pages
        // inside PrintByKind. It goes back to "N" right afterwards, so the batch's choice does not
        // reach later prints; the mail below uses pages already prepared.
        TransferSlipOverride = options.transferSlip ? "T" : "X";
        // The builder prepares this document's own pages, and prints them when asked to.
        const int done = PrintByKind(d.kind, d.id, {options.originals, options.copies, 0, 0, false});
        TransferSlipOverride = "N";
        ++result.processed;
        // Only 1 means that a printout was prepared. 0 is reported as a document not found, and
        // any other answer as a kind without a printout.
        if (done != 1) {
            result.failures << d.number + ": " +
                                   (done == 0 ? QString("Nie znaleziono dokumentu")
                                              : NoPrintoutNotice(d.kind));
        } else if (p.UnsavedDraft == "T") {
            // An unsaved document is neither printed nor sent.
            result.failures << d.number + ": " + kUnsavedPrintNotice.section('\r', 0, 0);
        } else {
            // A run that only mails has zero originals and copies, so printed stays 0 although the
            // pages were prepared.
            if (print) ++result.printed;
            // A document without an address is passed over silently and is not a failure.
            if (options.mail && !d.mail.trimmed().isEmpty()) {
                const QString sent = MailPrepared(p, d);
                if (sent == kMailOk)
                    ++result.mailed;
                else
                    result.failures << d.number + ": " + sent;
            }
        }
        if (progress && !progress(result.processed, total)) {
            // Stopping after document 3 of 10 counts as cancelled; a stop asked for during the
            // last one does not, as nothing was left out.
            result.cancelled = result.processed < total;
            break;
        }
    }
    return result;
}

// Builds the window by hand. Object names repeat the member names, and the signals are connected
// last, so filling the lists above does not set off any handler.
TFSerDrukFakt::TFSerDrukFakt(QWidget* parent) : QDialog(parent) {
    setObjectName("FSerDrukFakt");
    setWindowTitle("Seryjne drukowanie faktur");
    resize(1300, 700);
    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(
        new QLabel(" Seryjne drukowanie faktur, rozsyłanie e-Maili, poleceń przelewu"), 1);
    top->addWidget(Bkon = new QPushButton("   Zakończ"));
    Bkon->setObjectName("Bkon");
    root->addLayout(top);

    auto* body = new QHBoxLayout;
    root->addLayout(body, 1);

    // The operations on the left.
    auto* ops = new QGroupBox(" Drukuj :");
    auto* ol = new QVBoxLayout(ops);
    ol->addWidget(Loper = new TLinkLabel(
                      HtmlLink("ok", "Oryginał + Kopia") + "<br>" + HtmlLink("o", "Oryginał") +
                      "<br>" + HtmlLink("k", "Kopia") + "<br><br>" +
                      HtmlLink("EMAI", "Wyślij eMaile") + "<br><br>" +
                      HtmlLink("KLI", "Kartoteka klientów")));
    Loper->setObjectName("Loper");
    ol->addWidget(CBem = new QCheckBox("Wysłac eMailem do klienta"));
    CBem->setObjectName("CBem");
    ol->addWidget(CBpp = new QCheckBox("Faktura z poleceniem przelewu"));
    CBpp->setObjectName("CBpp");
    CBpp->setChecked(true);
    ol->addWidget(PanP = new QLabel("<b>Faktura :</b> <font color=\"#FF8000\">0 / 0</font>"));
    PanP->setObjectName("PanP");
    ol->addWidget(Progress = new QProgressBar);
    Progress->setObjectName("Progress");
    // A range of 0 to 0 would make Qt show an endless busy bar, so the idle bar gets a maximum of
    // 1.
    Progress->setRange(0, 1);
    Progress->setValue(0);
    ol->addWidget(Bprzerwij = new QPushButton("Przerwij"));
    Bprzerwij->setObjectName("Bprzerwij");
    Bprzerwij->setEnabled(false);
    ol->addStretch(1);
    ops->setFixedWidth(220);
    body->addWidget(ops);

    auto* right = new QVBoxLayout;
    body->addLayout(right, 1);
    auto* range = new QGroupBox(" Zakres faktur ");
    auto* rl = new QGridLayout(range);
    rl->addWidget(new QLabel("Od :"), 0, 0);
    rl->addWidget(DT1 = new QDateEdit(QDate::currentDate()), 0, 1);
    rl->addWidget(new QLabel("Do :"), 1, 0);
    rl->addWidget(DT2 = new QDateEdit(QDate::currentDate()), 1, 1);
    for (QDateEdit* d : {DT1, DT2}) d->setDisplayFormat("dd MMM yyyy"), d->setCalendarPopup(true);
    DT1->setObjectName("DT1");
    DT2->setObjectName("DT2");
    rl->addWidget(new QLabel("Rejestr:"), 0, 2);
    rl->addWidget(CBrej = new QComboBox, 0, 3);
    CBrej->setObjectName("CBrej");
    rl->addWidget(STrej = new QLabel, 1, 3);
    STrej->setObjectName("STrej");
    rl->addWidget(new QLabel("Numer:"), 0, 4);
    auto* numbers = new QHBoxLayout;
    numbers->addWidget(new QLabel("/"));
    numbers->addWidget(Eod = new QLineEdit);
    numbers->addWidget(new QLabel("/"));
    numbers->addWidget(Edo = new QLineEdit);
    Eod->setObjectName("Eod");
    Edo->setObjectName("Edo");
    MakeNumberField(Eod, true);
    MakeNumberField(Edo, true);
    rl->addLayout(numbers, 0, 5);
    rl->addWidget(new QLabel("Klient"), 1, 4);
    rl->addWidget(CBkl = new QComboBox, 1, 5);
    CBkl->setObjectName("CBkl");
    CBkl->addItem("-->Wszyscy");
    rl->addWidget(BpokDa = new QPushButton("Pokaż faktury"), 0, 6, 2, 1);
    BpokDa->setObjectName("BpokDa");
    auto* counts = new QGroupBox(" Liczba faktur ");
    auto* cl = new QHBoxLayout(counts);
    cl->addWidget(Lf = new QLabel("0"));
    cl->addWidget(new QLabel("wszystkich"));
    cl->addWidget(Lw = new QLabel("0"));
    cl->addWidget(new QLabel("wybranych"));
    Lf->setObjectName("Lf");
    Lw->setObjectName("Lw");
    rl->addWidget(counts, 0, 7, 2, 1);
    right->addWidget(range);
    right->addWidget(Ltick = new TLinkLabel(HtmlLink("Z", "zaznacz") + " / " +
                                            HtmlLink("O", "odznacz") + " wszystkie"));
    Ltick->setObjectName("Ltick");
    SG = new QTableWidget(1, 11);
    SG->setObjectName("SG");
    SG->setHorizontalHeaderLabels({"", "Nr Rejestru", "Data", "Klient", "Nazwa pelna", "Miasto",
                                   "Adres", "Wartosc", "Adres eMail", "", ""});
    // A width of 0 marks a hidden column.
    const int widths[11] = {18, 100, 70, 190, 0, 160, 0, 70, 120, 0, 0};
    for (int c = 0; c < 11; ++c) {
        if (widths[c] == 0)
            SG->setColumnHidden(c, true);
        else
            SG->setColumnWidth(c, widths[c]);
    }
    SG->verticalHeader()->setVisible(false);
    SG->setEditTriggers(QAbstractItemView::NoEditTriggers);
    right->addWidget(SG, 1);

    for (QWidget* w : {static_cast<QWidget*>(CBrej), static_cast<QWidget*>(Eod),
                       static_cast<QWidget*>(Edo)}) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Base, InputFieldColour);
        w->setPalette(pal);
    }
    // The registers of the invoice kinds, bills, pro-formas and receipts.
    CBrej->addItem(QString());
    QStringList registers;
    if (dane)
        for (const DictionaryEntry& e : dane->LV)
            if (e.Pole == "RF" && (e.Nazw2.startsWith('V') || e.Nazw2 == "RAC" ||
                                   e.Nazw2 == "PRO" || e.Nazw2 == "PAR"))
                registers << e.Nazw;
    registers.sort();
    CBrej->addItems(registers);

    connect(Bkon, &QPushButton::clicked, this, [this] { close(); });
    connect(BpokDa, &QPushButton::clicked, this, [this] { ListInvoices(); });
    connect(Bprzerwij, &QPushButton::clicked, this, [this] { CancelRun(); });
    connect(CBrej, &QComboBox::currentTextChanged, this, [this](const QString& t) {
        STrej->setText(t);
    });
    connect(Loper, &TLinkLabel::LinkClicked, this, [this](const QString& c) { LoperClick(c); });
    connect(Ltick, &TLinkLabel::LinkClicked, this,
            [this](const QString& c) { TickAll(c == "Z"); });
    // Only a change in the tick column can alter the number of selected rows.
    connect(SG, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (item->column() == cTick) CountTicked();
    });
}

// Fills the client list on show and skips the query once the list holds more than two entries. If
// the query fails, only the "-->Wszyscy" entry remains and the next show tries again.
void TFSerDrukFakt::FillClients() {
    if (CBkl->count() > 2) return;
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT DISTINCT Alias FROM " + Tab("klienci") + " WHERE Anul <> ?",
                   {QString("T")}))
        return;
    QStringList aliases;
    for (; !ds.Eof(); ds.Next())
        if (!ds.Str("Alias").trimmed().isEmpty()) aliases << ds.Str("Alias");
    aliases.sort();
    CBkl->addItems(aliases);
}

// Copies the properties set by the caller into the filter fields at each show. The filters have to
// be in place before ListInvoices, which reads them from the fields and not from the properties.
void TFSerDrukFakt::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    FillClients();
    // MatchFixedString ignores case. A register that is not found selects the blank entry, and so
    // lists all registers.
    const int at = CBrej->findText(Register, Qt::MatchFixedString);
    CBrej->setCurrentIndex(at < 0 ? 0 : at);
    // Set directly as well, because the combo sends no signal when its index stays the same.
    STrej->setText(CBrej->currentText());
    Eod->setText(NumberFrom);
    Edo->setText(NumberTo);
    if (ListAtOnce == "T") {
        // Cleared first, so the request works once and a later show does not list again by itself.
        ListAtOnce.clear();
        ListInvoices();
    }
}

void TFSerDrukFakt::closeEvent(QCloseEvent* e) {
    // Closing during a run stops it after the document in hand.
    if (running_) CancelRun();
    QDialog::closeEvent(e);
}

// Rebuilds the grid from the current filters. Conditions and their parameters are added in pairs,
// so the placeholders and params must keep the same order. Every row starts ticked, which makes
// the whole list the default selection.
void TFSerDrukFakt::ListInvoices() {
    BusyCursor busy;
    // Without the block each new cell in the tick column would start a recount of a half-filled
    // grid. It holds to the end of the method, so the count is refreshed explicitly there.
    QSignalBlocker block(SG);
    SG->setRowCount(0);
    // The test on k.Anul belongs in the join and not in WHERE: there it would drop invoices whose
    // client has no matching row, while here they stay listed with an empty address.
    QString sql = "SELECT f.ID, f.Typ, f.NrR, f.DWy, f.Alias, f.Nazw, f.Mias, f.Ulic, f.Wart,"
                  " k.Mail AS KMail FROM " +
                  Tab("faktury") + " f LEFT JOIN " + Tab("klienci") +
                  " k ON k.Alias = f.Alias AND k.Anul <> ? WHERE f.DWy >= ? AND f.DWy <= ?"
                  " AND f.Anul <> ?";
    // Both end dates are included. Written as yyyyMMdd, dates compare in calendar order even as
    // text.
    QVariantList params{QString("T"), DT1->date().toString("yyyyMMdd"),
                        DT2->date().toString("yyyyMMdd"), QString("T")};
    if (!CBrej->currentText().isEmpty()) {
        sql += " AND f.Rej = ?";
        params << CBrej->currentText();
    }
    // The arrow prefix marks the entry for all clients, which adds no condition.
    if (!CBkl->currentText().startsWith("-->")) {
        sql += " AND f.Alias = ?";
        params << CBkl->currentText();
    }
    // Number bounds: whole numbers only; any other text sets no bound.
    for (const auto& [edit, op] : {std::pair{Eod, ">="}, std::pair{Edo, "<="}}) {
        bool ok = false;
        const int n = edit->text().trimmed().toInt(&ok);
        if (!ok) continue;
        sql += QString(" AND f.Nr %1 ?").arg(op);
        params << n;
    }
    TDataSet ds;
    if (OpenQuery(ds, sql + " ORDER BY f.DWy, f.Rej, f.Nr", params)) {
        for (; !ds.Eof(); ds.Next()) {
            const int row = SG->rowCount();
            SG->insertRow(row);
            auto* tick = new QTableWidgetItem;
            tick->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
            tick->setCheckState(Qt::Checked);
            SG->setItem(row, cTick, tick);
            const auto cell = [&](int c, const QString& text) {
                auto* it = new QTableWidgetItem(text);
                it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
                SG->setItem(row, c, it);
                return it;
            };
            cell(cNr, ds.Str("NrR"));
            cell(cDate, StoredDateToLongText(ds.Str("DWy")));
            cell(cClient, ds.Str("Alias") + "\n" + ds.Str("Nazw"));
            cell(cFull, QString());
            cell(cCity, ds.Str("Mias") + "\n" + ds.Str("Ulic"));
            cell(cAddress, QString());
            cell(cValue, FormatAmount(ds.Float("Wart")))
                ->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            cell(cMail, ds.Str("KMail"));
            cell(cKind, ds.Str("Typ").trimmed());
            cell(cId, ds.Str("ID"));
        }
    }
    if (SG->rowCount() == 0) SG->setRowCount(1);  // one empty row without a box
    // The placeholder row has no ID cell, and that is how it is told from a real single result and
    // counted as 0.
    Lf->setText(QString::number(SG->item(0, cId) ? SG->rowCount() : 0));
    CountTicked();
}

// Reads the selection from the grid itself, so the hidden kind and ID cells must stay filled. The
// placeholder row has neither a box nor an ID and is skipped. The result holds copies of the texts
// and stays valid when the grid is listed again.
QList<TBatchDocument> TFSerDrukFakt::TickedDocuments() const {
    QList<TBatchDocument> out;
    for (int r = 0; r < SG->rowCount(); ++r) {
        const QTableWidgetItem* tick = SG->item(r, cTick);
        if (!tick || tick->checkState() != Qt::Checked || !SG->item(r, cId)) continue;
        out << TBatchDocument{SG->item(r, cKind)->text(), SG->item(r, cId)->text(),
                              SG->item(r, cNr)->text(), SG->item(r, cMail)->text()};
    }
    return out;
}

// Counts through TickedDocuments, so the number shown is exactly what a run would take.
void TFSerDrukFakt::CountTicked() { Lw->setText(QString::number(TickedDocuments().size())); }

void TFSerDrukFakt::TickAll(bool ticked) {
    {
        // Blocked so that the rows are counted once at the end; otherwise 500 changed boxes would
        // each start a count over all 500 rows.
        QSignalBlocker block(SG);
        for (int r = 0; r < SG->rowCount(); ++r)
            if (QTableWidgetItem* t = SG->item(r, cTick))
                t->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
    CountTicked();
}

// Wraps the batch with the window's state: progress, the Przerwij button and the closing notice.
// Without a ticked row it shows a notice and resets the last result, so LastResult does not keep
// the figures of an earlier run.
TBatchResult TFSerDrukFakt::Run(const TBatchOptions& options) {
    // Taken before the run starts. Events are handled between documents, so the user may change
    // ticks or list again, and the batch still works through this list.
    const QList<TBatchDocument> docs = TickedDocuments();
    if (docs.isEmpty()) {
        ShowNotice("Nie zaznaczono żadnej faktury");
        last_ = TBatchResult{};
        return last_;
    }
    // Reset here, or a cancel from an earlier run would stop this one after its first document.
    cancelRequested_ = false;
    running_ = true;
    Bprzerwij->setEnabled(true);
    Progress->setRange(0, std::max(1, int(docs.size())));
    Progress->setValue(0);
    const auto show = [this](int done, int total) {
        PanP->setText(QString("<b>Faktura :</b> <font color=\"#FF8000\">%1 / %2</font>")
                          .arg(done)
                          .arg(total));
        Progress->setValue(done);
    };
    show(0, int(docs.size()));
    last_ = RunInvoiceBatch(docs, options, [&](int done, int total) {
        show(done, total);
        // Lets the click on Przerwij arrive and the progress repaint. The flag is read after this,
        // so a click handled here stops the run before the next document.
        QApplication::processEvents();
        return !cancelRequested_;
    });
    running_ = false;
    Bprzerwij->setEnabled(false);
    // Failed documents are listed once the run is over; the others went out.
    QString summary;
    if (last_.cancelled)
        summary = QString("Przerwano po %1 z %2 dokumentów.").arg(last_.processed).arg(docs.size());
    if (!last_.failures.isEmpty())
        summary += (summary.isEmpty() ? QString() : QString("\r")) +
                   "Nie udało się:\r" + last_.failures.join('\r');
    if (!summary.isEmpty()) ShowNotice(summary);
    return last_;
}

// Does nothing while a run is active, since its event handling could deliver a second click on the
// links.
void TFSerDrukFakt::PrintTicked(int originals, int copies) {
    if (running_) return;
    TBatchOptions o;
    o.originals = originals;
    o.copies = copies;
    o.transferSlip = CBpp->isChecked();
    // The mail box counts only when sending is configured; otherwise the ticked rows are just
    // printed.
    o.mail = CBem->isChecked() && MailConfigured(EnsureFPreview());
    Run(o);
}

// Mails without printing by leaving originals and copies at zero. If no account is configured, the
// settings are opened first.
void TFSerDrukFakt::MailTicked() {
    if (running_) return;
    TFPreview& p = EnsureFPreview();
    if (!MailConfigured(p)) {
        ShowNotice("Aby wysłać fakturę należy skonfigurować skrzynkę nadawczą e-Mail");
        if (p.Services.openMailSettings) {
            p.Services.openMailSettings();
        } else if (QDialog* f = EnsureFParam()) {
            SetField(f, "StartPage", "Email");
            ShowModal(f);
        }
        // Asked again because the settings may have been closed without completing the account.
        if (!MailConfigured(p)) return;
    }
    TBatchOptions o;
    o.mail = true;
    o.transferSlip = CBpp->isChecked();
    Run(o);
}

// The codes are those given to HtmlLink in the constructor, so both places must change together.
// The two numbers are originals and copies: "ok" prints one of each.
void TFSerDrukFakt::LoperClick(const QString& code) {
    if (code == "ok") return PrintTicked(1, 1);
    if (code == "o") return PrintTicked(1, 0);
    if (code == "k") return PrintTicked(0, 1);
    if (code == "EMAI") return MailTicked();
    // Without the main window object the click has no effect.
    if (code == "KLI" && FOS) return FOS->RunCommand("KLI");
}

void RegisterBatchPrintScreens() { RegisterForm<TFSerDrukFakt>(); }

}  // namespace trovela
