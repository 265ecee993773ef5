/*
 * Builds the synchronisation window and drives a run from it. Connecting opens the company
 * database, fills the two firm lists and loads the rule letters into globals; starting a run
 * copies those letters and the window's fields into a session and calls RunSynchronisation on the
 * GUI thread. The run's progress callback pumps events, so clicks arrive while the run is still on
 * the stack. The flag running_ therefore guards the handlers that could disturb it, and cancel_
 * carries the stop request back.
 */
#include "exchange/sync/TFsync.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/Globals.h"
#include "core/Ini.h"
#include "core/Kontrol.h"
#include "core/Ui.h"
#include "shell/FormFactory.h"
#include "shell/Startup.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

void Paint(QWidget* w, const char* colour) {
    w->setStyleSheet(QString("background-color: %1;").arg(QLatin1String(colour)));
}

// Green marks the step to take next or a live connection, grey a step that is done or not yet
// possible; LightRed stands on the save button until the parameters are saved.
constexpr const char* Green = "#80e080";
constexpr const char* Grey = "#c0c0c0";
constexpr const char* LightRed = "#ffb0b0";

QPushButton* Button(const QString& text, const char* name) {
    auto* b = new QPushButton(text);
    b->setObjectName(name);
    return b;
}

}  // namespace

TFsync::TFsync(QWidget* parent) : QDialog(parent) {
    setObjectName("TFsync");
    setWindowTitle(
        "Synchronizacja między bazą firmową (na komputerze) a programem mobilnym  (na USB).");
    auto* top = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    top->addLayout(g);
    int row = 0;
    g->addWidget(new QLabel("parametry bazy  (na komputerze) :"), row, 0);
    Ep = new QLineEdit;
    Ep->setObjectName("Ep");
    g->addWidget(Ep, row, 1);
    Bsz = Button("szukaj", "Bsz");
    g->addWidget(Bsz, row++, 2);
    g->addWidget(new QLabel("hasło bazy (gdy nie można go odczytać z pliku) :"), row, 0);
    Ehas = new QLineEdit;
    Ehas->setObjectName("Ehas");
    Ehas->setEchoMode(QLineEdit::Password);
    g->addWidget(Ehas, row++, 1, 1, 2);
    g->addWidget(new QLabel("firma do synchronizacji :"), row, 0);
    CBfir = new QComboBox;
    CBfir->setObjectName("CBfir");
    g->addWidget(CBfir, row++, 1, 1, 2);
    // Hidden twin of CBfir: row i holds the alias of the firm named in row i there, so the two
    // lists must be filled and cleared together. It is in no layout, hence the explicit parent
    // that owns it.
    CBfira = new QComboBox(this);
    CBfira->setObjectName("CBfira");
    CBfira->hide();
    g->addWidget(new QLabel("informacja o bazie :"), row, 0);
    Lfirma = new QLabel;
    Lfirma->setObjectName("Lfirma");
    Lfirma->setTextFormat(Qt::RichText);
    g->addWidget(Lfirma, row++, 1, 1, 2);
    RSw = new QRadioButton("Synchronizować wszystko");
    RSw->setObjectName("RSw");
    RSdef = new QRadioButton("Synchronizować według ustalonych przez administratora zasad");
    RSdef->setObjectName("RSdef");
    g->addWidget(RSw, row++, 0, 1, 3);
    g->addWidget(RSdef, row++, 0, 1, 3);
    Bdef = Button("Ustal zasady", "Bdef");
    Bopc = Button("Opcje synchronizacji", "Bopc");
    auto* rules = new QHBoxLayout;
    rules->addWidget(Bdef);
    rules->addWidget(Bopc);
    g->addLayout(rules, row++, 0, 1, 3);
    g->addWidget(new QLabel("Użytkownik"), row, 0);
    Eu = new QLineEdit;
    Eu->setObjectName("Eu");
    g->addWidget(Eu, row++, 1, 1, 2);
    CBsufix = new QCheckBox("Dodawać do nr symbol :");
    CBsufix->setObjectName("CBsufix");
    Esuf = new QLineEdit("AA");
    Esuf->setObjectName("Esuf");
    Esuf->setMaxLength(10);
    g->addWidget(CBsufix, row, 0);
    g->addWidget(Esuf, row++, 1, 1, 2);
    HL1 = new QLabel(
        "Symbol zostanie dodany do numerów dokumentów wystawionych w programie na USB");
    HL1->setObjectName("HL1");
    Lnfa = new QLabel;
    Lnfa->setObjectName("Lnfa");
    Lnfa->setTextFormat(Qt::RichText);
    g->addWidget(HL1, row++, 0, 1, 3);
    g->addWidget(Lnfa, row++, 0, 1, 3);
    g->addWidget(new QLabel("firma :"), row, 0);
    Lf = new QLabel;
    Lf->setObjectName("Lf");
    g->addWidget(Lf, row++, 1, 1, 2);
    g->addWidget(new QLabel("data ostatniej synchronizacji :"), row, 0);
    Ld = new QLabel;
    Ld->setObjectName("Ld");
    g->addWidget(Ld, row++, 1, 1, 2);
    CBk = new QCheckBox("Komputer");
    CBk->setObjectName("CBk");
    CBs = new QCheckBox("USB");
    CBs->setObjectName("CBs");
    for (QCheckBox* c : {CBk, CBs}) c->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* sides = new QHBoxLayout;
    sides->addWidget(CBk);
    sides->addWidget(CBs);
    PanP = new QFrame;
    PanP->setObjectName("PanP");
    PanP->setFixedSize(16, 16);
    sides->addWidget(PanP);
    g->addLayout(sides, row++, 0, 1, 3);
    LVi = new QListWidget;
    LVi->setObjectName("LVi");
    top->addWidget(LVi, 1);
    CP = new QProgressBar;
    CP->setObjectName("CP");
    CP->setRange(0, 50);
    top->addWidget(CP);
    auto* buttons = new QHBoxLayout;
    Bpol = Button("1. Połącz", "Bpol");
    Bsync = Button("2. Synchronizuj", "Bsync");
    Bprz = Button("Przerwij", "Bprz");
    Bprz->setEnabled(false);
    Bpar = Button("Zapisz parametry", "Bpar");
    Bkon = Button("Zakończ", "Bkon");
    for (QPushButton* b : {Bpol, Bsync, Bprz, Bpar, Bkon}) buttons->addWidget(b);
    top->addLayout(buttons);

    connect(Bsz, &QPushButton::clicked, this, [this] { BszClick(); });
    connect(Bpol, &QPushButton::clicked, this, [this] { BpolClick(); });
    connect(Bsync, &QPushButton::clicked, this, [this] { BsyncClick(); });
    connect(Bpar, &QPushButton::clicked, this, [this] { BparClick(); });
    connect(Bdef, &QPushButton::clicked, this, [this] { BopcClick(); });
    connect(Bopc, &QPushButton::clicked, this, [this] { BopcClick(); });
    connect(Bprz, &QPushButton::clicked, this, [this] { BprzClick(); });
    connect(Bkon, &QPushButton::clicked, this, [this] { close(); });
    // The activated signal comes from the user's choice alone, not from setCurrentIndex, which is
    // why BpolClick calls ShowFirmInfo itself.
    connect(CBfir, &QComboBox::activated, this, [this] { CBfirChange(); });
    connect(Esuf, &QLineEdit::textChanged, this, [this] { EsufChange(); });

    // Creation: the parameters of the installation's own Param.ini.
    TIni& ini = LMDIni();
    Ep->setText(ini.ReadString("PARAM", "SYNCINI"));
    Eu->setText(SyncUserAlias);
    Ld->setText(ini.ReadString("PARAM", "SYNCLAST", "..."));
    // Both suffix globals must be set before ApplyDocumentSuffixRules, and DocumentNumberSuffix is
    // read for the field only after it.
    DocumentSuffixSetting = ini.ReadString("PARAM", "SUFIX");
    DocumentSuffixOff = ini.ReadString("PARAM", "NOSUFIX");
    ApplyDocumentSuffixRules();
    // The setting is negative: "N" means no suffix, and any other value, the empty one included,
    // leaves the box ticked.
    CBsufix->setChecked(DocumentSuffixOff != "N");
    Esuf->setText(DocumentNumberSuffix);
    // Called by hand because textChanged stays silent when the new text equals the old: the field
    // was created with "AA", so a suffix of "AA" would leave the sample number blank.
    EsufChange();
    Lf->setText(ini.ReadString("PARAM", "SYNCFIR"));
}

TFsync::~TFsync() = default;

void TFsync::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    FormShow();
}

// Resets the colours and the connection mark at each show. During a run it does nothing, since
// dropping connected_ and hiding the bar would then misstate what is going on.
void TFsync::FormShow() {
    if (running_) return;
    SetConnected(false);
    Paint(Bpol, Green);
    Paint(Bsync, Grey);
    Paint(Bpar, LightRed);
    CP->hide();
    CBs->setChecked(SynchronisedFirm);
    CBk->setChecked(!SynchronisedFirm);
    ShowRules();
}

// Mirrors the global rule letters: only W, W, W counts as everything, so W, U, W selects RSdef.
// The two radio buttons share a parent and exclude each other, so the order of the calls does not
// matter. On a mobile copy RSdef and Bdef are disabled.
void TFsync::ShowRules() {
    const bool all = SyncRuleKL == "W" && SyncRuleTO == "W" && SyncRuleDO == "W";
    RSw->setChecked(all);
    RSdef->setChecked(!all);
    RSdef->setEnabled(!SynchronisedFirm);
    Bdef->setEnabled(!SynchronisedFirm);
}

void TFsync::SetConnected(bool on) {
    connected_ = on;
    Paint(PanP, on ? Green : Grey);
}

void TFsync::CloseCompany() {
    if (DM1) DM1->CloseSecond();
    SetConnected(false);
}

// Shows a sample invoice number for the suffix being typed. Without Fkontrol it falls back to a
// plain pattern: suffix AA in 2025 gives FVAA/1/2025. The number is escaped because Lnfa renders
// rich text and the suffix is free input.
void TFsync::EsufChange() {
    const QDate today = QDate::currentDate();
    const QString number =
        Fkontrol ? Fkontrol->FormatDocumentNumberYearly("FV" + Esuf->text(), "1",
                                                        today.toString("MM"),
                                                        today.toString("yyyy"))
                 : "FV" + Esuf->text() + "/1/" + today.toString("yyyy");
    Lnfa->setText("Nr faktury będzie miał postać <b><FONT color=\"#FF8040\">" +
                  number.toHtmlEscaped() + "</FONT></b>");
}

void TFsync::BszClick() {
    const QString file = Ui().OpenFileName("Parametry", QFileInfo(Ep->text()).absolutePath(),
                                           "Parametry (Param.ini)");
    if (!file.isEmpty()) Ep->setText(file);
}

void TFsync::AddStatusLine(const QString& caption, int image) {
    auto* item = new QListWidgetItem(caption);
    item->setData(Qt::UserRole, image);
    LVi->addItem(item);
    LVi->scrollToBottom();
}

void TFsync::ReplaceLastStatusLine(const QString& caption, int image) {
    if (LVi->count() == 0) return;
    QListWidgetItem* item = LVi->item(LVi->count() - 1);
    item->setText(caption);
    item->setData(Qt::UserRole, image);
}

int TFsync::StatusImage(int row) const {
    const QListWidgetItem* item = LVi->item(row);
    return item ? item->data(Qt::UserRole).toInt() : -1;
}

void TFsync::BpolClick() {
    if (running_) return;
    LVi->clear();
    OfficeDatabase office;
    QString notice;
    if (!QFileInfo(Ep->text()).isFile()) {
        ShowNotice("Nie znaleziono pliku parametrów bazy danych");
        return;
    }
    BusyCursorOn();
    CBfir->clear();
    CBfira->clear();
    Lfirma->clear();
    // The old connection goes before the new file is read, so a failed attempt ends with no
    // connection and empty firm lists rather than with the previous company's.
    CloseCompany();
    if (!ReadOfficeDatabase(Ep->text(), &office, &notice, Ehas->text())) {
        BusyCursorOff();
        ShowNotice(notice);
        return;
    }
    QString error;
    if (!DM1 || !DM1->OpenSecond(office.settings, &error)) {
        BusyCursorOff();
        AddStatusLine("Błąd połączenia z bazą\r" + error, 34);
        return;
    }
    engine_ = office.engine;
    SetConnected(true);
    AddStatusLine("Połączono z bazą na komputerze", 32);
    Paint(Bpol, Grey);
    Paint(Bsync, Green);
    for (const SyncFirm& f : CompanyFirms()) {
        CBfir->addItem(f.name);
        CBfira->addItem(f.alias);
    }
    int chosen = -1;
    const QString wanted = LMDIni().ReadString("PARAM", "SYNCFIR");
    // The firm saved in SYNCFIR is tried first, the current firm second, ignoring case. With
    // SYNCFIR "Alfa" and a list of "Beta", "ALFA", chosen becomes 1 and the second name is
    // skipped. If neither is found, -1 leaves no firm selected.
    for (const QString& name : {wanted, CurrentFirmName}) {
        if (chosen >= 0 || name.isEmpty()) continue;
        for (int i = 0; i < CBfir->count(); ++i)
            if (CBfir->itemText(i).compare(name, Qt::CaseInsensitive) == 0) {
                chosen = i;
                break;
            }
    }
    CBfir->setCurrentIndex(chosen);
    ShowFirmInfo();
    SyncRuleLetters rules;
    if (chosen >= 0 && CompanyFirmRules(CBfira->itemText(chosen), &rules)) {
        SyncRuleKL = rules.KL;
        SyncRuleTO = rules.TO;
        SyncRuleDO = rules.DO;
    }
    ShowRules();
    BusyCursorOff();
}

void TFsync::ShowFirmInfo() {
    const int i = CBfir->currentIndex();
    if (i < 0 || i >= CBfira->count()) return;
    CBfira->setCurrentIndex(i);
    Lfirma->setText(CompanyFirmInfo(CBfira->itemText(i)));
}

void TFsync::CBfirChange() { ShowFirmInfo(); }

// Writes the fields to Param.ini and to the globals together, so the change holds in this session
// without a restart. The password in Ehas is left out, as it must not be stored.
void TFsync::BparClick() {
    TIni& ini = LMDIni();
    ini.WriteString("PARAM", "SYNCINI", Ep->text());
    SyncUserAlias = Eu->text();
    ini.WriteString("PARAM", "SYNCUZ", SyncUserAlias);
    ini.WriteString("PARAM", "SYNCFIR", CBfir->currentText());
    Lf->setText(CBfir->currentText());
    DocumentSuffixSetting = Esuf->text();
    ini.WriteString("PARAM", "SUFIX", DocumentSuffixSetting);
    DocumentSuffixOff = CBsufix->isChecked() ? QString() : QString("N");
    ini.WriteString("PARAM", "NOSUFIX", DocumentSuffixOff);
    ApplyDocumentSuffixRules();
    ini.Flush();
    ShowNotice("Zapisano");
    Paint(Bpar, Grey);
}

// Serves both Bdef and Bopc. The rules window writes the global letters when it saves, so the
// buttons here are refreshed after it.
void TFsync::BopcClick() {
    if (running_) return;
    if (QDialog* rules = EnsureForm("TFsyncDef")) ShowModal(rules);
    ShowRules();
}

void TFsync::BprzClick() {
    if (running_) cancel_ = true;
}

void TFsync::BsyncClick() {
    // A click that arrives while a run pumps events starts nothing.
    if (running_) return;
    if (!connected_) {
        MH("Przed synchronizacją należy połączyć się z bazą na komputerze", Bpol);
        return;
    }
    const int i = CBfir->currentIndex();
    if (i < 0 || i >= CBfira->count()) {
        MH("Należy wybrać firmę", CBfir);
        return;
    }
    // Set before the session starts, because from the first processEvents on, the handlers rely on
    // running_ to refuse a second run, a reconnect or a close.
    running_ = true;
    cancel_ = false;
    Bprz->setEnabled(true);
    for (QPushButton* b : {Bpol, Bsync, Bpar, Bdef, Bopc}) b->setEnabled(false);
    CP->setValue(0);

    SyncSession s;
    s.ruleKL = SyncRuleKL;
    s.ruleTO = SyncRuleTO;
    s.ruleDO = SyncRuleDO;
    s.user = CurrentUserAlias;
    s.usersAlias = Eu->text().trimmed();
    s.batchSize = BatchSize;
    s.addStatus = [this](const QString& c, int image) { AddStatusLine(c, image); };
    s.replaceStatus = [this](const QString& c, int image) { ReplaceLastStatusLine(c, image); };
    s.notice = [](const QString& text) { ShowNotice(text); };
    // processEvents keeps the window painting and lets a click on Bprz or a close set cancel_,
    // which is read only afterwards so the request counts at once. False tells the run to stop.
    s.progress = [this](int position, qint64, qint64) {
        CP->setVisible(true);
        CP->setValue(position);
        QCoreApplication::processEvents();
        return !cancel_;
    };
    // Alias first, name second. The texts are copied here because the firm list stays enabled and
    // could change while events are pumped.
    SyncRunRequest r{CBfira->itemText(i), CBfir->currentText()};
    const bool ok = RunSynchronisation(r, s);
    running_ = false;
    Bprz->setEnabled(false);
    // This enables Bdef even on a mobile copy; ShowRules must follow to disable it again there.
    for (QPushButton* b : {Bpol, Bsync, Bpar, Bdef, Bopc}) b->setEnabled(true);
    ShowRules();
    Lf->setText(r.name);
    // Three outcomes: success hides the bar, while a stop or an error leaves it as it was. The
    // cancelled flag is tested before the error text is used, so a stop the user asked for is not
    // reported as a failure.
    if (ok) {
        CP->hide();
        ShowNotice("Zakończono synchronizację");
    } else if (s.cancelled) {
        AddStatusLine("Przerwano synchronizację", 34);
        ShowNotice("Przerwano synchronizację. Następna synchronizacja dokończy przenoszenie danych.");
    } else {
        AddStatusLine("Błąd synchronizacji\r" + s.error, 34);
        ShowNotice("Błąd synchronizacji\n\n" + s.error);
    }
}

void TFsync::closeEvent(QCloseEvent* e) {
    if (running_) {
        // Closing asks the run to stop; the window closes once it has.
        cancel_ = true;
        e->ignore();
        return;
    }
    CloseCompany();
    QDialog::closeEvent(e);
}

// Escape reaches this method without a close event, so it needs the same guard.
// QDialog::closeEvent itself calls reject for a visible dialog, so on that path CloseCompany runs
// twice.
void TFsync::reject() {
    if (running_) {
        cancel_ = true;
        return;
    }
    CloseCompany();
    QDialog::reject();
}

}  // namespace trovela
