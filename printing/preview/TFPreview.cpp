/*
 * Drives the print preview window: it keeps filled report templates, turns them and the tagged
 * record lists into pages, and shows, prints, saves or mails those pages. A printout sets
 * PrintKind, the template and the record lists, then calls PrepareReport, and after that
 * ShowPreview or ShowWithoutWaiting. PrepareReport takes a snapshot of the lists, so later passes
 * (original, copy, duplicate) lay out the same data again with another caption and number-box
 * colour. The pages carry the kind and template they were made for, and most print and save
 * commands refuse them when PrintKind has moved on. The window is one shared instance, so changes
 * to a held template last into later printouts.
 */
#include "printing/preview/TFPreview.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDate>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/Globals.h"
#include "core/Ini.h"
#include "core/Mail.h"
#include "core/Texts.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "printing/preview/PreviewFiles.h"
#include "printing/preview/PrintState.h"
#include "printing/preview/TemplateCatalogue.h"
#include "printing/report/HtmlWriter.h"
#include "printing/report/Render.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"

namespace trovela {

using report::TReport;

namespace {
// The settings window on its mail page, where the sending account is set up.
void OpenMailSettingsPage() {
    QDialog* f = EnsureFParam();
    if (!f) {
        ShowNotice(NotAvailableText("TFParam"));
        return;
    }
    // The start page has to be set before ShowModal, which returns when the window is already
    // closed.
    SetField(f, "StartPage", "Email");
    ShowModal(f);
}
}  // namespace

QString NoPrintoutNotice(const QString& kind) { return "Brak wzoru wydruku dla dokumentu " + kind; }

namespace {

// The number box's last choice: used when white headings are off and no colour text that applies
// to the pass is set.
const QColor kHeaderGrey(0xE8, 0xE8, 0xE8);

// The colour of a setting's colour text: nullopt for an empty text (not set), an invalid colour
// for a text that does not convert.
std::optional<QColor> SettingColour(const QString& text) {
    // The two failures differ for callers: nullopt sends them on to the next setting, while an
    // invalid colour ends the search and leaves the box unchanged.
    if (text.trimmed().isEmpty()) return std::nullopt;
    bool ok = false;
    const QColor c = TextToColour(text, &ok);
    return ok ? c : QColor();
}

// The fill of the number box for a pass; an invalid colour leaves the box as it is.
QColor CopyPassColour(const TPrintSettings& s) {
    // The order of the tests is the priority: KOPKOL, then white headings, then NAGKOL, then grey.
    // With KOPKOL empty, NAGLBIALE "T" and NAGKOL set, the box is white. A KOPKOL that does not
    // convert still counts as set, so its invalid colour is returned and the later settings are
    // not tried.
    if (auto k = SettingColour(s.KOPKOL)) return *k;
    if (s.NAGLBIALE == "T") return Qt::white;
    if (auto n = SettingColour(s.NAGKOL)) return *n;
    return kHeaderGrey;
}

// Originals ignore both colour texts, so their box is either white or grey.
QColor OriginalPassColour(const TPrintSettings& s) {
    return s.NAGLBIALE == "T" ? QColor(Qt::white) : kHeaderGrey;
}

// Same priority as CopyPassColour but without KOPKOL, because that setting belongs to copies and
// this sheet repeats the original.
QColor DuplicateOfOriginalColour(const TPrintSettings& s) {
    if (s.NAGLBIALE == "T") return Qt::white;
    if (auto n = SettingColour(s.NAGKOL)) return *n;
    return kHeaderGrey;
}

void SetNumberBoxFill(TReport& r, const QColor& c) {
    // Returning here keeps the fill the template already has, which may come from an earlier pass,
    // since the passes share one template.
    if (!c.isValid()) return;
    if (auto* o = r.FindObject("Mnr")) o->fill = c;
}

// A sheet for a dot-matrix printer: small plain fonts, no bold markers in the blocks.
void MakePlain(TReport& r) {
    // Objects the template lacks are skipped, so one list of names serves different layouts. With
    // styleOff false the size changes and bold, italic and underline stay.
    const auto plain = [&](const char* name, double size, bool styleOff) {
        if (auto* o = r.FindObject(QLatin1String(name))) {
            o->font.size = size;
            if (styleOff) o->font.bold = o->font.italic = o->font.underline = false;
        }
    };
    for (const char* n : {"Memo49", "Mkonto", "Memo36", "Memo37", "Memo10", "Memo9"})
        plain(n, 9, true);
    plain("Memo23", 9, false);
    for (const char* n : {"MWN", "MWV", "MWB"}) plain(n, 8, true);
    // Matches "<b>" and "</b>" in either case. Bold inside these blocks is written as markup in
    // the text, so clearing the font's bold flag would not remove it.
    static const QRegularExpression bold("</?b>", QRegularExpression::CaseInsensitiveOption);
    for (const char* n : {"Msprzedawca", "Modbiorca", "Memo45", "Memo46", "Mzap"})
        if (auto* o = r.FindObject(QLatin1String(n))) o->text.remove(bold);
}

report::TFontSpec FontSpecOf(const QFont& f) {
    report::TFontSpec s;
    s.family = f.family().isEmpty() ? "Arial" : f.family();
    // Qt reports a point size of -1 for a font whose size was given in pixels; such a font prints
    // at 10 points.
    s.size = f.pointSizeF() > 0 ? f.pointSizeF() : 10;
    s.bold = f.bold();
    s.italic = f.italic();
    s.underline = f.underline();
    return s;
}

}  // namespace

// ---- construction --------------------------------------------------------------------------

TFPreview::TFPreview(QWidget* parent) : QDialog(parent), printer_(QPrinter::HighResolution) {
    setObjectName("FPreview");
    setWindowTitle("Podgląd");
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    PanTop = new QWidget(this);
    PanTop->setObjectName("PanTop");
    auto* top = new QHBoxLayout(PanTop);
    Bkon = new QPushButton("   Zamknij", PanTop);
    Bkon->setObjectName("Bkon");
    Bdru = new QToolButton(PanTop);
    Bdru->setObjectName("Bdru");
    Bdru->setText("Drukuj");
    Bsave = new QToolButton(PanTop);
    Bsave->setObjectName("Bsave");
    Bsave->setText("  Zapisz jako...");
    Bmail = new QPushButton(" Wyślij e-Mailem", PanTop);
    Bmail->setObjectName("Bmail");
    Bust = new QPushButton("Ustawienia\r\n  drukarki", PanTop);
    Bust->setObjectName("Bust");
    BustWydr = new QPushButton("Ustawienia\r\nwydruku", PanTop);
    BustWydr->setObjectName("BustWydr");

    PD2 = new QWidget(PanTop);
    PD2->setObjectName("PD2");
    auto* counter = new QHBoxLayout(PD2);
    counter->setContentsMargins(0, 0, 0, 0);
    L1 = new QLabel("Strony", PD2);
    SBL = new QToolButton(PD2);
    SBL->setObjectName("SBL");
    SBL->setArrowType(Qt::LeftArrow);
    Estr = new QLineEdit("1", PD2);
    Estr->setObjectName("Estr");
    Estr->setMaximumWidth(50);
    Lstr = new QLabel("/ 1", PD2);
    SBP = new QToolButton(PD2);
    SBP->setObjectName("SBP");
    SBP->setArrowType(Qt::RightArrow);
    Zoom = new QComboBox(PD2);
    Zoom->setObjectName("Zoom");
    // The item data is read by the handler connected below: a positive number is a scale factor,
    // -1 fits the page width and -2 fits the whole page.
    Zoom->addItem("50%", 0.5);
    Zoom->addItem("75%", 0.75);
    Zoom->addItem("100%", 1.0);
    Zoom->addItem("150%", 1.5);
    Zoom->addItem("200%", 2.0);
    Zoom->addItem("Szerokość strony", -1.0);
    Zoom->addItem("Cała strona", -2.0);
    // Entry 5 is the page-width one. It is selected before the signal is connected, so the handler
    // does not run during construction.
    Zoom->setCurrentIndex(5);
    for (QWidget* w : std::initializer_list<QWidget*>{L1, SBL, Estr, Lstr, SBP, Zoom})
        counter->addWidget(w);

    for (QWidget* w : std::initializer_list<QWidget*>{Bkon, Bdru, Bsave, Bmail, Bust, BustWydr})
        top->addWidget(w);
    top->addStretch();
    top->addWidget(PD2);
    root->addWidget(PanTop);

    frxPreview = new TReportView(this);
    frxPreview->setObjectName("frxPreview");
    root->addWidget(frxPreview, 1);

    pmDru = new QMenu(this);
    pmDru->setObjectName("pmDru");
    // o and c are numbers of sheets, while d is a kind: 0 for no duplicate, 1 for a duplicate of
    // the original, 2 for a duplicate of the copy. The handler captures the values by copy,
    // because the parameters are gone by the time the entry is clicked.
    const auto copiesItem = [this](const char* name, const QString& text, int o, int c, int d,
                                   bool dot) {
        QAction* a = pmDru->addAction(text);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, [=, this] { PrintDocument(o, c, d, 0, dot); });
        return a;
    };
    Oryginakopia1 = copiesItem("Oryginakopia1", "1 Oryginał + 1 Kopia", 1, 1, 0, false);
    Orygina2 = copiesItem("Orygina2", "1 Oryginał + 2 Kopie", 1, 2, 0, false);
    Orygina1 = copiesItem("Orygina1", "1 Oryginał", 1, 0, 0, false);
    Kopia1 = copiesItem("Kopia1", "1 Kopia", 0, 1, 0, false);
    pmDru->addSeparator()->setObjectName("N2");
    Duplikat1 = copiesItem("Duplikat1", "Duplikat  ( Oryginał )", 0, 0, 1, false);
    DuplikatKopia1 = copiesItem("DuplikatKopia1", "Duplikat  ( Kopia )", 0, 0, 2, false);
    pmDru->addSeparator()->setObjectName("N3");
    // Counts as one original; the last argument replaces the caption with a blank and, for kind
    // "VAT", prints a plain-font version.
    SkadankaDrukarkaigowa1 =
        copiesItem("SkadankaDrukarkaigowa1", "Składanka ( Drukarka igłowa ) bez oryginał/kopia", 1,
                   0, 0, true);

    pmSave = new QMenu(this);
    pmSave->setObjectName("pmSave");
    pmSave2 = new QMenu(this);
    pmSave2->setObjectName("pmSave2");
    const auto saveItem = [this](QMenu* m, const char* name, const QString& text,
                                 std::function<void()> f) {
        QAction* a = m->addAction(text);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, f);
        return a;
    };
    ZapiszdoplikuPDF = saveItem(pmSave, "ZapiszdoplikuPDF", "Zapisz do pliku .PDF",
                                [this] { ZapiszdoplikuPDFClick(); });
    Sapiszjakoplikijpg1 = saveItem(pmSave, "Sapiszjakoplikijpg1", "Zapisz do pliku .JPG",
                                   [this] { Sapiszjakoplikijpg1Click(); });
    Za1 = saveItem(pmSave, "Za1", "Zapisz do pliku .HTML", [this] { Za1Click(); });
    // The entries of pmSave2 pass a letter that SetVariantCaption turns into a caption: O
    // original, K copy, D duplicate. The entries of pmSave save the pages as they stand.
    MenuItem3 = saveItem(pmSave2, "MenuItem3", "Zapisz do pliku PDF - Oryginał",
                         [this] { SaveAsPdf("O"); });
    ZapiszdoplikuPDFKopia1 = saveItem(pmSave2, "ZapiszdoplikuPDFKopia1",
                                      "Zapisz do pliku PDF - Kopia", [this] { SaveAsPdf("K"); });
    ZapiszdoplikuPDF1 = saveItem(pmSave2, "ZapiszdoplikuPDF1", "Zapisz do pliku PDF - Duplikat",
                                 [this] { SaveAsPdf("D"); });
    pmSave2->addSeparator()->setObjectName("N1");
    ZapiszDoPDFORYG = saveItem(pmSave2, "ZapiszDoPDFORYG", "Zapisz do pliku JPG - Oryginał",
                               [this] { SaveAsJpg("O"); });
    ZapiszdoplikuJPGKopia1 = saveItem(pmSave2, "ZapiszdoplikuJPGKopia1",
                                      "Zapisz do pliku JPG - Kopia", [this] { SaveAsJpg("K"); });
    ZapiszdoplikuJPGDuplikat1 =
        saveItem(pmSave2, "ZapiszdoplikuJPGDuplikat1", "Zapisz do pliku JPG - Duplikat",
                 [this] { SaveAsJpg("D"); });

    connect(Bkon, &QPushButton::clicked, this, [this] { BkonClick(); });
    connect(Bdru, &QToolButton::clicked, this, [this] { BdruClick(); });
    connect(Bsave, &QToolButton::clicked, this, [this] { BsaveClick(); });
    connect(Bmail, &QPushButton::clicked, this, [this] { BmailClick(); });
    connect(Bust, &QPushButton::clicked, this, [this] { BustClick(); });
    connect(BustWydr, &QPushButton::clicked, this, [this] { BustWydrClick(); });
    connect(SBL, &QToolButton::clicked, this, [this] { SBLClick(); });
    connect(SBP, &QToolButton::clicked, this, [this] { SBPClick(); });
    // The field counts pages from 1 and the view from 0, so typing 3 asks for page 2 of the view.
    connect(Estr, &QLineEdit::returnPressed, this,
            [this] { frxPreview->SetCurrentPage(Estr->text().toInt() - 1); });
    connect(Zoom, &QComboBox::currentIndexChanged, this, [this] {
        const double z = Zoom->currentData().toDouble();
        // Comparing doubles with == is sound here, because the values are the same literals that
        // were stored as item data and no arithmetic touches them.
        if (z == -1.0)
            frxPreview->ZoomToWidth();
        else if (z == -2.0)
            frxPreview->ZoomToPage();
        else
            frxPreview->SetZoom(z);
    });
    connect(frxPreview, &TReportView::PageChanged, this,
            [this](int page, int count) { UpdateCounter(page, count); });

    WithTransferSlip = false;
    resize(1000, 800);
}

TFPreview::~TFPreview() = default;

TFPreview& EnsureFPreview() {
    // Created on the first call, which must come after the QApplication exists. The pointer is
    // never deleted, so no widget is destroyed during static clean-up after the application object
    // has gone.
    static TFPreview* instance = new TFPreview();
    return *instance;
}

// ---- state -------------------------------------------------------------------------------

const TFirmPrintData& TFPreview::FirmData() {
    // Read on first use and then kept for the blocks, the mail text and the PDF author. An empty
    // result is kept as well, as the flag is set whatever was read.
    if (!FirmLoaded) {
        Firm = CurrentFirmPrintData();
        FirmLoaded = true;
    }
    return Firm;
}

// Read again on each call, unlike the firm's data, so a changed setting applies to the next
// printout without reopening the window.
TPrintSettings TFPreview::PrintSettings() const { return TPrintSettings::FromFirmSettings(); }

TReport* TFPreview::Template(const QString& name) {
    // Lower case makes "frxEtykiety" and "FRXETYKIETY" one entry. The pointer returned leads into
    // the held template, so a caller's edits stay for later printouts. A template that fails to
    // load is not remembered, and the next call tries again.
    const QString key = name.toLower();
    auto it = templates_.find(key);
    if (it != templates_.end()) return &it->second.report;
    auto loaded = LoadPreviewTemplate(name);
    if (!loaded) return nullptr;
    TemplateSlot slot;
    slot.report = std::move(*loaded);
    return &templates_.emplace(key, std::move(slot)).first->second.report;
}

void TFPreview::SetTemplate(const QString& name, TReport report) {
    // A name the report brings with it is kept; the lookup key is still the name given here. Only
    // the report in the slot is replaced, so a callback or rule set earlier for this name stays in
    // force.
    if (report.name.isEmpty()) report.name = name;
    templates_[name.toLower()].report = std::move(report);
}

void TFPreview::SetValueCallback(const QString& templateName, ValueCallback callback) {
    // Template() runs first so that the slot holds a loaded report. Indexing the map directly for
    // an unknown name would create an empty report, which later lookups would take for a real
    // template. For an unknown name the callback is dropped.
    if (Template(templateName)) templates_[templateName.toLower()].callback = std::move(callback);
}

void TFPreview::SetBeforePrint(const QString& templateName, BeforePrint rule) {
    // Guarded by Template() for the same reason as the value callback; a rule set again replaces
    // the previous one.
    if (Template(templateName)) templates_[templateName.toLower()].rule = std::move(rule);
}

report::TReportData TFPreview::DataFor(const QString& templateName) const {
    report::TReportData d;
    // Stands in for the lists that PrepareReport has not filled yet, so the four dataset names the
    // templates refer to are always registered.
    const auto empty = std::make_shared<const report::TRecordSet>();
    d.SetDataset("ArrayDS", lines_ ? lines_ : empty);
    d.SetDataset("ArrayDS2", summary_ ? summary_ : empty);
    d.SetDataset("ArrayKDS", advanceLines_ ? advanceLines_ : empty);
    d.SetDataset("ArrayKDS2", advanceSummary_ ? advanceSummary_ : empty);
    // Looks the slot up without loading anything, which keeps this method const; a template
    // without a slot gets data but no callback and no rule.
    auto it = templates_.find(templateName.toLower());
    if (it != templates_.end()) {
        d.getValue = it->second.callback;
        d.beforePrint = it->second.rule;
    }
    return d;
}

report::TPreparedReport TFPreview::PrepareCopy(const QString& templateName,
                                               const TReport& filled) const {
    // The name serves to find the callback and rule, while the layout comes from `filled`, which
    // may be an altered copy of the held template. The data is the snapshot of the last
    // PrepareReport, so record lists changed since then have no effect.
    return report::Prepare(filled, DataFor(templateName));
}

void TFPreview::Show(report::TPreparedReport prepared, const QString& templateName) {
    prepared_ = std::move(prepared);
    preparedTemplate_ = templateName;
    // The view is handed the address of the member, so prepared_ must already hold the new pages,
    // and the call is repeated each time they are replaced.
    frxPreview->SetReport(&prepared_);
}

bool TFPreview::PrepareReport(const QString& templateName) {
    TReport* t = Template(templateName);
    // On failure the earlier pages and their kind stay as they were; CurrentPagesUsable then turns
    // them down if PrintKind has changed.
    if (!t) return false;
    const auto records = [](const QStringList& list) {
        return std::make_shared<const report::TRecordSet>(
            report::TRecordSet::FromTaggedRecords(list));
    };
    // The four snapshots have to be made before PrepareCopy, which reads them through DataFor.
    // They are shared and constant, so the later passes reuse them without converting the records
    // again.
    lines_ = records(LineRecords);
    summary_ = records(SummaryRecords);
    advanceLines_ = records(AdvanceLineRecords);
    advanceSummary_ = records(AdvanceSummaryRecords);
    Show(PrepareCopy(templateName, *t), templateName);
    // Marks the pages with the kind they were made for; the print, save and mail commands compare
    // it with PrintKind.
    preparedKind_ = PrintKind;
    return true;
}

int TFPreview::ShowPreview() {
    // Has to run before the modal loop starts: it sets the print button's menu and the page
    // counter from PrintKind and the prepared pages.
    FormShow();
    return ShowModal(this);
}

void TFPreview::ShowWithoutWaiting() {
    FormShow();
    show();
    // The shared window may already be open behind another one, and show() alone would leave it
    // there.
    raise();
}

void TFPreview::UpdateCounter(int page, int count) {
    // Takes the page number as the user sees it, counted from 1.
    Estr->setText(QString::number(page));
    Lstr->setText("/ " + QString::number(count));
}

bool TFPreview::CurrentPagesUsable() {
    // PrintKind can change while the window still holds old pages. After pages were prepared as
    // "WZ" and PrintKind was set to "MM" without a new PrepareReport, this refuses to print the
    // old document under the new kind.
    if (prepared_.Empty() || preparedKind_ != PrintKind) {
        ShowNotice(NoPrintoutNotice(PrintKind));
        return false;
    }
    return true;
}

// Gives the template for the current kind, and only if the pages on show were made from that
// template for that kind; otherwise it shows a notice and returns null. Callers change the
// template and lay it out again, which makes sense only while its texts belong to the current
// document. *name is written even when the result is null.
TReport* TFPreview::TemplateOfKind(QString* name) {
    *name = TemplateForPrintKind(PrintKind, AdvanceInvoiceWithOrderLines == "T");
    TReport* t = name->isEmpty() ? nullptr : Template(*name);
    if (!t || preparedTemplate_.compare(*name, Qt::CaseInsensitive) != 0 ||
        preparedKind_ != PrintKind) {
        ShowNotice(NoPrintoutNotice(PrintKind));
        return nullptr;
    }
    return t;
}

bool TFPreview::Print(const report::TPreparedReport& pages, int copies) {
    // A print service, when set, takes the place of the real printer. A failure of either is
    // reported here, so callers need no notice of their own.
    const bool ok = Services.print ? Services.print(pages, copies)
                                   : report::PrintReport(pages, printer_, copies);
    if (!ok) ShowNotice("Nie udało się wydrukować dokumentu na drukarce " + printer_.printerName());
    return ok;
}

// ---- printing ----------------------------------------------------------------------------

void TFPreview::PrintDocument(int originals, int copies, int duplicate, int, bool dotMatrix) {
    const TPrintSettings st = PrintSettings();
    // An unsaved draft is stopped before anything is changed or sent, unless DRFZAP allows it.
    if (UnsavedDraft == "T" && st.DRFZAP != "T") {
        ShowNotice(kUnsavedPrintNotice);
        return;
    }
    // The clamped language is stored back, so the captions below and any block built later use the
    // same value.
    PrintLanguage = ClampPrintLanguage(PrintLanguage);
    if (PrintKind == "PRZELEW") {
        if (Services.printTransferForm)
            Services.printTransferForm();
        else
            ShowNotice(NoPrintoutNotice("FrxPrzelew"));
        return;
    }
    QCoreApplication::processEvents();
    const bool invoiceKind = PrintKind.startsWith('V') || PrintKind == "PRO";
    // These kinds print the pages exactly as prepared, once, whatever counts were asked for.
    // Half-page invoices belong here too, so the caption and colour passes below do not touch
    // them.
    if (PrintKind == "PRINT" || PrintKind == "WZ" || PrintKind == "MM" ||
        (invoiceKind && HalfPage)) {
        if (!CurrentPagesUsable()) return;
        Print(prepared_, 1);
        frxPreview->update();
        QCoreApplication::processEvents();
        return;
    }
    // Laid out afresh from the held template and printed once; the requested counts and captions
    // are not used.
    if (PrintKind == "INWARK" || PrintKind == "INW") {
        QString name;
        if (TReport* t = TemplateOfKind(&name)) Print(PrepareCopy(name, *t), 1);
        return;
    }
    QString name;
    TReport* t = TemplateOfKind(&name);
    if (!t) return;
    const int lang = PrintLanguage;
    const bool hidesTransferForm = PrintKind == "VAT" || PrintKind == "PRO" || PrintKind == "VATP";
    BusyCursor busy;
    // The passes share one template, and each sets its own caption and box colour before laying
    // out its pages. The entry "1 Oryginał + 2 Kopie" runs this pass with 1 and the next with 2.
    if (originals > 0) {
        t->SetVariable("typdok", dotMatrix ? " " : OriginalCaption(lang));
        SetNumberBoxFill(*t, OriginalPassColour(st));
        // MakePlain works on a copy, so the held template keeps its fonts for the preview and
        // later printouts.
        TReport pass = *t;
        if (dotMatrix && PrintKind == "VAT") MakePlain(pass);
        Print(PrepareCopy(name, pass), originals);
    }
    if (copies > 0) {
        t->SetVariable("typdok", CopyCaption(lang));
        SetNumberBoxFill(*t, CopyPassColour(st));
        // Comes after the originals pass, so within one call the originals are laid out before the
        // band is hidden. Templates without this band are left alone.
        if (hidesTransferForm && t->FindBand("Child2")) t->SetVisible("Child2", false);
        Print(PrepareCopy(name, *t), copies);
    }
    if (duplicate > 0) {
        // `duplicate` chooses a kind, not a number of sheets: 1 repeats the original's caption and
        // 2 the copy's, each after the word DUPLIKAT and today's date. One sheet is printed in
        // both cases.
        const QString caption = duplicate == 1 ? OriginalCaption(lang) : CopyCaption(lang);
        t->SetVariable("typdok", "DUPLIKAT wyst. " + QDate::currentDate().toString("dd.MM.yyyy") +
                                     "  " + caption);
        SetNumberBoxFill(*t, duplicate == 1 ? DuplicateOfOriginalColour(st) : CopyPassColour(st));
        if (hidesTransferForm && t->FindBand("Child2")) t->SetVisible("Child2", false);
        Print(PrepareCopy(name, *t), 1);
    }
    // The preview shows the last caption printed.
    Show(PrepareCopy(name, *t), name);
    QCoreApplication::processEvents();
}

void TFPreview::SelectPrinter() {
    const QString wanted = LMDIni().ReadString("PARAM", "DRUKARKA", "N");
    // "N" is also the default when the entry is missing and means that no printer was chosen. A
    // stored printer that is no longer installed falls through to the system default, while the
    // stored name stays in the settings.
    if (!wanted.isEmpty() && wanted != "N" &&
        QPrinterInfo::availablePrinterNames().contains(wanted)) {
        printer_.setPrinterName(wanted);
        setWindowTitle("Podgląd wydruku  [ " + wanted + " ]");
        return;
    }
    const QString def = QPrinterInfo::defaultPrinterName();
    if (!def.isEmpty() && printer_.printerName() != def) printer_.setPrinterName(def);
}

// ---- saving and mailing ------------------------------------------------------------------

report::TPdfInfo TFPreview::PdfInfo(const QString& subject) const {
    report::TPdfInfo info;
    info.title = prepared_.title;
    // FirmData fills its cache on first use and so is not const; the cast lets this const method
    // use it.
    info.author = const_cast<TFPreview*>(this)->FirmData().Nazw;
    info.subject = subject;
    info.creator = PrintSettings().CreatorText;
    return info;
}

QString TFPreview::AskSaveFile(const QString& title, const QString& filter,
                               const QString& extension, const QString& proposed) {
    QString file = Ui().SaveFileName(title, proposed, filter);
    // An empty name means the user cancelled, and callers stop without a notice. A name typed
    // without an extension gets one, so "umowa" becomes "umowa.PDF", while "umowa.pdf" stays as
    // typed.
    if (file.isEmpty()) return {};
    if (QFileInfo(file).suffix().isEmpty()) file += extension;
    return file;
}

void TFPreview::SetVariantCaption(TReport& r, const QString& variant) {
    // Clamped for this call only; PrintLanguage itself keeps its value. A variant other than O, K
    // or D leaves the caption as it was.
    const int lang = ClampPrintLanguage(PrintLanguage);
    if (variant == "O")
        r.SetVariable("typdok", OriginalCaption(lang));
    else if (variant == "K")
        r.SetVariable("typdok", CopyCaption(lang));
    else if (variant == "D")
        r.SetVariable("typdok",
                      "DUPLIKAT wystawiono " + QDate::currentDate().toString("dd.MM.yyyy"));
}

void TFPreview::ZapiszdoplikuPDFClick() {
    // Saves the pages on show without laying them out again, so the file carries the caption
    // currently in the preview.
    if (!CurrentPagesUsable()) return;
    const QString file = AskSaveFile("Zapisz dokument do pliku PDF", "Plik PDF (*.PDF)", ".PDF",
                                     PlainSaveFileName(PrintSourceKind, DocumentNumber));
    if (file.isEmpty()) return;
    QString error;
    if (!report::WritePdf(prepared_, file, PdfInfo("export PDF"), &error)) ShowNotice(error);
}

void TFPreview::Sapiszjakoplikijpg1Click() {
    if (!CurrentPagesUsable()) return;
    const QString file = AskSaveFile("Zapisz dokument do pliku JPG", "Plik jpg (*.JPG)", ".JPG",
                                     PlainSaveFileName(PrintSourceKind, DocumentNumber));
    if (file.isEmpty()) return;
    // WriteImages returns the list of files written, and an empty list is taken as failure.
    if (report::WriteImages(prepared_, file).isEmpty())
        ShowNotice("Nie można zapisać pliku " + file);
}

void TFPreview::Za1Click() {
    if (!CurrentPagesUsable()) return;
    const QString file = AskSaveFile("Zapisz dokument do pliku HTML", "Plik HTML (*.HTML)", ".HTML",
                                     HtmlSaveFileName(DocumentNumber));
    if (file.isEmpty()) return;
    if (!report::WriteHtml(prepared_, file)) ShowNotice("Nie można zapisać pliku " + file);
}

void TFPreview::SaveAsPdf(const QString& variant) {
    QString name;
    TReport* t = TemplateOfKind(&name);
    if (!t) return;
    SetVariantCaption(*t, variant);
    // The pages are laid out with the new caption before the file name is asked for, because
    // WritePdf writes prepared_. The preview therefore shows the chosen variant even if the user
    // then cancels.
    Show(PrepareCopy(name, *t), name);
    const QString file = AskSaveFile("Zapisz dokument do pliku PDF", "Plik PDF (*.PDF)", ".PDF",
                                     VariantSaveFileName(DocumentNumber));
    if (file.isEmpty()) return;
    QString error;
    if (!report::WritePdf(prepared_, file, PdfInfo("dokument " + DocumentNumber), &error))
        ShowNotice(error);
}

void TFPreview::SaveAsJpg(const QString& variant) {
    QString name;
    TReport* t = TemplateOfKind(&name);
    if (!t) return;
    SetVariantCaption(*t, variant);
    // As in SaveAsPdf, the variant has to be in prepared_ before the images are written.
    Show(PrepareCopy(name, *t), name);
    const QString file = AskSaveFile("Zapisz dokument do pliku JPG", "Plik jpg (*.JPG)", ".JPG",
                                     VariantSaveFileName(DocumentNumber));
    if (file.isEmpty()) return;
    if (report::WriteImages(prepared_, file).isEmpty())
        ShowNotice("Nie można zapisać pliku " + file);
}

void TFPreview::BmailClick() {
    if (!CurrentPagesUsable()) return;
    // A function and not a stored answer, because it is asked again after the settings window
    // closes. Without a service it requires a server, sender address, user and password, all
    // filled in.
    const auto configured = [this] {
        if (Services.mailConfigured) return Services.mailConfigured();
        const MailAccount a = FirmMailAccount();
        return !a.server.isEmpty() && !a.senderAddress.isEmpty() && !a.user.isEmpty() &&
               !a.password.isEmpty();
    };
    if (!configured()) {
        ShowNotice("Aby wysłać dokument należy skonfigurować skrzynkę nadawczą eMail");
        if (Services.openMailSettings)
            Services.openMailSettings();
        else
            OpenMailSettingsPage();
        if (!configured()) return;
    }
    // MailAddress, filled while the buyer block is built, is the proposed address. Cancelling and
    // leaving only spaces both end the command.
    const auto answer = InputBox("Adres eMail adresata", "Wprowadź adres", MailAddress);
    if (!answer || answer->trimmed().isEmpty()) return;
    const QString address = answer->trimmed();
    // The word must be worked out before PrintSourceKind is cleared on the next line, as it
    // depends on it.
    const QString word = MailDocumentWord(DocumentWord, PrintSourceKind);
    PrintSourceKind.clear();
    const QString subject = word + " " + DocumentNumber;
    const QString body = MailBody(FirmData());
    BusyCursor busy;
    // The sender takes the path of a file, so the PDF is written to disk first; if that fails,
    // nothing is sent.
    const QString file = MailAttachmentPath(DocumentNumber);
    QString error;
    if (!report::WritePdf(prepared_, file, PdfInfo(subject), &error)) {
        ShowNotice(error);
        return;
    }
    const QString result = Services.sendMail
                               ? Services.sendMail(address, subject, body, file)
                               : SendMailWithAttachments(address, subject, body, file);
    // "OK" is the one result that counts as sent; any other text brings up the problem notice.
    ShowNotice(result == "OK" ? "Wysłano eMail" : "Problem z wysłaniem eMaila");
}

// ---- labels ------------------------------------------------------------------------------

void TFPreview::PrintAddressLabels(const QStringList& records, int columns, int rowsPerPage,
                                   int topBottomMargin, int leftRightMargin, int textGap,
                                   const QFont& font, bool frame, bool barcodes) {
    // Set before PrepareReport, which stamps the pages with it. "PRINT" also means the pages print
    // as prepared, without original and copy passes.
    PrintKind = "PRINT";
    LineRecords = records;
    TReport* t = Template("frxEtykiety");
    if (!t) {
        ShowNotice(NoPrintoutNotice("frxEtykiety"));
        return;
    }
    // Both numbers are divisors below, so anything under 1 becomes 1.
    columns = std::max(1, columns);
    rowsPerPage = std::max(1, rowsPerPage);
    t->page.marginTop = t->page.marginBottom = topBottomMargin;
    t->page.marginLeft = t->page.marginRight = leftRightMargin;
    report::TBand* band = t->FindBand("BandEtykiety");
    report::TReportObject* label = t->FindObject("Metykieta");
    report::TReportObject* code = t->FindObject("Bcode");
    if (!band || !label) return;
    band->columns = columns;
    // The height left between the margins is shared equally by the rows: a page 297 mm high with
    // margins of 10 and 7 rows gives (297 - 20) / 7, about 39.6 mm. The width is shared by the
    // columns in the same way.
    const double h = (t->page.height - 2.0 * topBottomMargin) / rowsPerPage;
    const double w = t->page.PrintableWidth() / columns;
    label->font = FontSpecOf(font);
    label->frame.SetAll(frame);
    label->gap = textGap;
    label->left = 0;
    label->top = 0;
    label->width = w;
    label->height = h;
    band->height = h;
    // The label text uses <B> tags, which would print as plain characters without markup.
    label->markup = true;
    // With bar codes, [kod] goes into Bcode and the last line of text is dropped. Both branches
    // set the text, alignment and visibility in full, because the held template still carries the
    // choices of the previous run.
    if (barcodes) {
        label->text = "<B>[nazw]</B>\r[imie]\r[adres]";
        label->hAlign = report::HAlign::Center;
        if (code) {
            code->left = 0;
            code->width = w;
            code->hAlign = report::HAlign::Center;
            code->visible = true;
            code->text = "[kod]";
        }
    } else {
        label->text = "<B>[nazw]</B>\r[imie]\r[adres]\r[kod] [mias]";
        label->hAlign = report::HAlign::Left;
        if (code) {
            code->visible = false;
            code->text.clear();
        }
    }
    // The bar code prints on the labels whose record asks for it.
    SetBeforePrint("frxEtykiety",
                   [](const report::TBand&, std::vector<report::TReportObject>& objects,
                      const report::TDataCursors& c) {
                       // The rule can hide the code but not switch it on, so a code turned off for
                       // the whole printout stays off even where cbar is "T".
                       for (auto& o : objects)
                           if (o.name == "Bcode" && o.visible)
                               o.visible = c.Field("ArrayDS", "cbar") == "T";
                   });
    // Comes last: the pages are laid out from the template and rule as they are at this moment.
    PrepareReport("frxEtykiety");
    ShowWithoutWaiting();
}

void TFPreview::PrintGoodsLabels(const QString& header, const QStringList& records, int columns,
                                 int rowsPerPage, int topBottomMargin, int leftRightMargin,
                                 int innerMargin, bool frame, bool barcodes, const QFont&) {
    PrintKind = "PRINT";
    LineRecords = records;
    TReport* t = Template("frxEtykietyT");
    if (!t) {
        ShowNotice(NoPrintoutNotice("frxEtykietyT"));
        return;
    }
    report::TReportObject* code = t->FindObject("Bcode");
    if (code) {
        const QString btyp = GetTagValue(header, "btyp").trimmed();
        static const report::BarcodeType kinds[] = {
            report::BarcodeType::Ean13, report::BarcodeType::Ean8, report::BarcodeType::Ean128A,
            report::BarcodeType::Ean128B, report::BarcodeType::Ean128C};
        bool ok = false;
        const int k = btyp.toInt(&ok);
        // btyp is an index into the table above, so "1" gives Ean8. Empty text, a non-number or a
        // value outside 0 to 4 leaves the type the template already has.
        if (ok && k >= 0 && k <= 4) code->barcodeType = kinds[k];
    }
    columns = std::max(1, columns);
    rowsPerPage = std::max(1, rowsPerPage);
    t->page.marginTop = t->page.marginBottom = topBottomMargin;
    t->page.marginLeft = t->page.marginRight = leftRightMargin;
    report::TBand* band = t->FindBand("BandEtykiety");
    if (!band) return;
    band->columns = columns;
    const double h = (t->page.height - 2.0 * topBottomMargin) / rowsPerPage;
    const double w = t->page.PrintableWidth() / columns;
    for (const char* n : {"Mna", "Mvat"})
        if (auto* o = t->FindObject(QLatin1String(n))) {
            o->frame.SetAll(frame);
            o->frame.width = 0.26;
        }
    const double m = innerMargin;
    for (const char* n : {"Mna", "Mnazw", "Mce", "Mvat"})
        if (auto* o = t->FindObject(QLatin1String(n))) {
            o->left = m;
            // The margin is taken off on both sides: a label 60 mm wide with a margin of 5 leaves
            // 50. The lower limit of 1 keeps the width positive when the margins use up the whole
            // label.
            o->width = std::max(1.0, w - 2 * m);
        }
    // Lines the right edge of these two up with the right edge of Mna, so it must follow the loop
    // that sizes Mna. With Mna at 5 and 50 wide, an object 20 wide starts at 5 + 50 - 20 = 35.
    if (auto* mna = t->FindObject("Mna"))
        for (const char* n : {"Mcena1", "Mnazc1"})
            if (auto* o = t->FindObject(QLatin1String(n)))
                o->left = mna->left + mna->width - o->width;
    if (code) code->left = m;
    band->height = h;
    if (code) {
        // Set in both cases, since the template may still carry the other choice from an earlier
        // run.
        code->visible = barcodes;
        code->text = barcodes ? "[barkod]" : QString();
    }
    SetBeforePrint(
        "frxEtykietyT", [](const report::TBand&, std::vector<report::TReportObject>& objects,
                           const report::TDataCursors& c) {
            // Unless the record's cbar is "T", the frames are drawn white, which makes them vanish
            // on white paper without changing the layout, and the fill of Mna turns white too.
            const bool keepColours = c.Field("ArrayDS", "cbar") == "T";
            const bool hasCode = !c.Field("ArrayDS", "barkod").trimmed().isEmpty();
            for (auto& o : objects) {
                // The code needs both the choice for the whole printout and a non-blank barkod in
                // the record; goods without one get a label without bars.
                if (o.name == "Bcode") o.visible = o.visible && hasCode;
                if (!keepColours && (o.name == "Mce" || o.name == "Mna" || o.name == "Mvat"))
                    o.frame.colour = Qt::white;
                if (!keepColours && o.name == "Mna") o.fill = Qt::white;
            }
        });
    PrepareReport("frxEtykietyT");
    ShowWithoutWaiting();
}

// ---- blocks ------------------------------------------------------------------------------

QString TFPreview::BuildSellerBlock() { return SellerBlock(FirmData()); }
QString TFPreview::BuildSellerNameBlock() { return SellerNameBlock(FirmData()); }
QString TFPreview::BuildSellerNipBlock() { return SellerNipBlock(FirmData()); }
QString TFPreview::BuildSellerHeader(const QString& taxPrefix, const QString& bankText) {
    // Clamps the language for this call and leaves PrintLanguage as it is.
    return SellerHeader(FirmData(), taxPrefix, bankText, ClampPrintLanguage(PrintLanguage));
}
QString TFPreview::BuildSellerHeaderForLanguage(const QString& taxPrefix, const QString& bankText,
                                                const QString& regonFlag) {
    return SellerHeaderForLanguage(FirmData(), PrintSettings(), taxPrefix, bankText, regonFlag,
                                   ClampPrintLanguage(PrintLanguage));
}
QString TFPreview::BuildSellerContactBlock(const QString& kind) {
    return SellerContactBlock(FirmData(), kind);
}
QString TFPreview::BuildSellerVetBlock() { return SellerVetBlock(FirmData()); }
QString TFPreview::BuildBuyerBlock(const QString& client) {
    // Building the block also stores the client's address in MailAddress, which BmailClick later
    // proposes to the user.
    return trovela::BuyerBlock(FirmData(), PrintSettings(), client, PrintLanguage, &MailAddress);
}
QString TFPreview::BuildBuyerBlockForLanguage(const QString& client, const QString& regonFlag) {
    return BuyerBlockForLanguage(FirmData(), PrintSettings(), client, regonFlag, PrintLanguage,
                                 &MailAddress);
}
QString TFPreview::BuildBuyerBlockFromClient(const QString& clientId) {
    return BuyerBlockFromClient(FirmData(), clientId, &MailAddress);
}
// The namespace has to be written out, because inside the class the member of the same name hides
// the free function. The wrappers below do it for the same reason.
QString TFPreview::IssuePlace() { return trovela::IssuePlace(FirmData()); }
QString TFPreview::PaymentTermText(int days, int language) {
    return trovela::PaymentTermText(days, language);
}
void TFPreview::FillFooterTexts(TReport& r, bool wanted) {
    trovela::FillFooterTexts(r, wanted, PrintSettings(), FirmData());
}
void TFPreview::LayoutFooterBand(TReport& r, const QString& pictureName) {
    trovela::LayoutFooterBand(r, pictureName, PrintSettings());
}
void TFPreview::LoadStampPicture(TReport& r, const QString& firstMemo, const QString& secondMemo) {
    trovela::LoadStampPicture(r, firstMemo, secondMemo, PrintSettings());
}
void TFPreview::LoadCertificatePicture(TReport& r, const QString& pictureName) {
    trovela::LoadCertificatePicture(r, pictureName, PrintSettings());
}

// ---- window ------------------------------------------------------------------------------

void TFPreview::FormShow() {
    // Static, so the stored printer is applied once per run, and a printer picked later in the
    // dialog is not overwritten on the next showing.
    static bool printerChosen = false;
    if (!printerChosen) {
        // The printer stored in the settings is applied once, on the first showing.
        printerChosen = true;
        SelectPrinter();
    }
    // Adds the maximised flag and keeps the other state bits.
    setWindowState(windowState() | Qt::WindowMaximized);
    if (CurrencyText.isEmpty()) CurrencyText = "zł";
    setWindowTitle("Podgląd wydruku  [ " + printer_.printerName() + " ]");
    frxPreview->setFocus();
    // For these kinds the button has no drop-down menu, because PrintDocument would ignore the
    // choice or, for "KZK", because copies are not offered here. The menu is set on each showing,
    // since the shared window changes kind between documents.
    const bool noCopies = PrintKind == "PRINT" || PrintKind == "WZ" || PrintKind == "KZK" ||
                          ((PrintKind.startsWith('V') || PrintKind == "PRO") && HalfPage);
    Bdru->setMenu(noCopies ? nullptr : pmDru);
    Bdru->setPopupMode(noCopies ? QToolButton::DelayedPopup : QToolButton::MenuButtonPopup);
    // The view counts from 0 and the field from 1; a view without pages shows 0 / 0.
    UpdateCounter(frxPreview->PageCount() ? frxPreview->CurrentPage() + 1 : 0,
                  frxPreview->PageCount());
}

bool TFPreview::FormCloseQuery() {
    // Puts back the values tied to one document, so the next one shown in this shared window does
    // not inherit its currency or draft mark. It does not refuse to close.
    CurrencyText = "zł";
    UnsavedDraft.clear();
    return true;
}

void TFPreview::closeEvent(QCloseEvent* e) {
    FormCloseQuery();
    QDialog::closeEvent(e);
}

void TFPreview::BkonClick() {
    // hide() sends no close event, so closeEvent would not do this reset. Running it twice changes
    // nothing.
    FormCloseQuery();
    if (isModal())
        reject();
    else
        hide();
}

void TFPreview::BdruClick() {
    if (PrintKind == "PRZELEW") {
        if (Services.printTransferForm)
            Services.printTransferForm();
        else
            ShowNotice(NoPrintoutNotice("FrxPrzelew"));
        return;
    }
    // These kinds print at once as a single original without asking. The prefix test covers both
    // "INW" and "INWARK".
    if (PrintKind == "PRINT" || PrintKind == "OPL" || PrintKind.left(3) == "INW") {
        PrintDocument(1, 0, 0, 0, false);
        return;
    }
    pmDru->popup(QCursor::pos());
}

void TFPreview::BsaveClick() {
    // Chosen on each click, because the kind may have changed since the last one. Kinds with
    // variants get the original, copy and duplicate entries.
    QMenu* m = UsesVariantSaveMenu(PrintKind) ? pmSave2 : pmSave;
    Bsave->setMenu(m);
    m->popup(QCursor::pos());
}

void TFPreview::BustClick() {
    BusyCursorOn();
    QPrintDialog dialog(&printer_, this);
    dialog.setWindowTitle("Ustawienia drukarki");
    // The busy cursor covers creating the dialog and is removed before the dialog waits for the
    // user.
    BusyCursorOff();
    if (ShowModal(&dialog) == QDialog::Accepted) {
        // SelectPrinter reads this entry on the first showing of the next run.
        LMDIni().WriteString("PARAM", "DRUKARKA", printer_.printerName());
        setWindowTitle("Podgląd wydruku  [ " + printer_.printerName() + " ]");
    }
}

void TFPreview::BustWydrClick() {
    TReport* t = preparedTemplate_.isEmpty() ? nullptr : Template(preparedTemplate_);
    if (!t) return;
    const auto& pg = t->page;
    // The size is given with the shorter side first and the orientation apart, because QPageLayout
    // turns the page itself. A page 297 wide and 210 high becomes size 210 x 297 with Landscape.
    // FuzzyMatch recognises a standard paper size despite small rounding differences.
    const QPageLayout before(
        QPageSize(QSizeF(std::min(pg.width, pg.height), std::max(pg.width, pg.height)),
                  QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch),
        pg.Landscape() ? QPageLayout::Landscape : QPageLayout::Portrait,
        QMarginsF(pg.marginLeft, pg.marginTop, pg.marginRight, pg.marginBottom),
        QPageLayout::Millimeter);
    // Done before the dialog is created, so that it opens with the template's page and not with
    // the printer's last one.
    printer_.setPageLayout(before);
    QPageSetupDialog dialog(&printer_, this);
    if (ShowModal(&dialog) != QDialog::Accepted) return;
    const QPageLayout after = printer_.pageLayout();
    if (after == before) return;
    // fullRect already allows for the orientation: 210 x 297 in landscape gives a width of 297,
    // which is how the template stores it.
    const QRectF full = after.fullRect(QPageLayout::Millimeter);
    const QMarginsF margins = after.margins(QPageLayout::Millimeter);
    // Written into the held template, so the new page also applies to later passes and printouts
    // from it.
    t->page.width = full.width();
    t->page.height = full.height();
    t->page.marginLeft = margins.left();
    t->page.marginTop = margins.top();
    t->page.marginRight = margins.right();
    t->page.marginBottom = margins.bottom();
    // Lays the same data out on the new page; the snapshots from PrepareReport are reused and no
    // records are read again.
    Show(PrepareCopy(preparedTemplate_, *t), preparedTemplate_);
}

void TFPreview::SBLClick() { frxPreview->PriorPage(); }
void TFPreview::SBPClick() { frxPreview->NextPage(); }

}  // namespace trovela
