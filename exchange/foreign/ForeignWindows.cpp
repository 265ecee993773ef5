/*
 * Builds three import dialogs and carries out the file imports started from the card-file import
 * window. The dialogs' imports run inside the click handler on the window's own thread: the import
 * calls a progress function, which moves the bar, lets waiting events through and reads the stop
 * flag. A click on "Przerwij" or an attempt to close the window sets that flag, so a run ends at
 * one of its progress steps. running_ and stop_ therefore have to be set before the import is
 * called, and running_ cleared after it. Outcomes pass through ShowRunEnd, and the client and
 * goods counts are refreshed after a success.
 */
#include "exchange/foreign/ForeignWindows.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

#include "core/Db.h"
#include "core/Ini.h"
#include "core/Kontrol.h"
#include "core/Ui.h"
#include "exchange/foreign/CrmImport.h"
#include "exchange/foreign/FakturkaImport.h"
#include "exchange/foreign/RafsoftFiles.h"
#include "exchange/import/TFImport.h"
#include "shell/Commands.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

QLabel* Heading(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName("Lh");
    QFont f = l->font();
    f.setPointSizeF(f.pointSizeF() * 1.4);
    f.setBold(true);
    l->setFont(f);
    return l;
}

QPushButton* Button(const QString& text, const char* name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

// The window's top row: the heading Lh and the closing button.
void AddHeadingRow(QWidget* parent, QVBoxLayout* body, const QString& text, const QString& endText,
                   const char* endName, QLabel** heading, QPushButton** end) {
    auto* top = new QHBoxLayout;
    *heading = Heading(text, parent);
    *end = Button(endText, endName, parent);
    // The stretch of 1 gives the heading all the spare width, which keeps the closing button at
    // the right edge.
    top->addWidget(*heading, 1);
    top->addWidget(*end);
    body->addLayout(top);
}

// The window's bottom row: the progress bar PBar and the button "Przerwij" that stops a run.
void AddProgressRow(QWidget* parent, QVBoxLayout* body, QProgressBar** bar, QPushButton** stop) {
    // The stop button starts disabled; a run enables it just before the import is called and
    // disables it again afterwards.
    auto* bottom = new QHBoxLayout;
    *bar = new QProgressBar(parent);
    (*bar)->setObjectName("PBar");
    (*bar)->setRange(0, 100);
    (*bar)->setValue(0);
    *stop = Button("Przerwij", "Bprz", parent);
    (*stop)->setEnabled(false);
    bottom->addWidget(*bar, 1);
    bottom->addWidget(*stop);
    body->addLayout(bottom);
}

// The progress of a run shown in the bar, the events handled; false once `stop` is set.
ForeignProgress BarProgress(QProgressBar* bar, const bool* stop) {
    // The function keeps bare pointers to the bar and the flag, so both must outlive the import
    // that calls it. The order matters: processEvents delivers a waiting click on "Przerwij",
    // whose handler sets the flag, and the flag is read after that. A click made while the bar
    // moves to 40 thus ends the run at 40, not one step later.
    return [bar, stop](int p) {
        bar->setValue(p);
        QApplication::processEvents();
        return !*stop;
    };
}

// Shows the end of a run in the bar: full when it went through, empty with its message when
// not. Answers whether it went through.
bool ShowRunEnd(QProgressBar* bar, const CardImportOutcome& r) {
    // A stopped run comes this way too, as its outcome is not ok; the caller then leaves out its
    // refreshing of counts and its closing notice.
    if (!r.ok) {
        bar->setValue(0);
        ShowNotice(r.Message());
        return false;
    }
    bar->setValue(100);
    return true;
}

// A window closed while it runs an import stops the run and stays open; answers true then.
bool StopInsteadOfClosing(bool running, bool* stop, QCloseEvent* event) {
    // With no run, false lets the caller hand the event on to QDialog. During a run the close
    // event arrives inside BarProgress's processEvents, so the flag set here is read as soon as
    // that call returns. The user has to close the window again once the run has ended.
    if (!running) return false;
    *stop = true;
    event->ignore();
    return true;
}

// One row of TFimpMIS. The texts are UTF-8 bytes, so they go through QString::fromUtf8 wherever
// they are used.
struct DbfLine {
    DbfKind kind;
    const char* label;
    const char* hint;
    const char* importText;
    const char* filter;  // the dialog's filter
};

// The order must follow the numeric values of DbfKind: Browse picks its filter with
// Lines[int(kind)], while the constructor goes through the rows 0 to 6 by position. A line moved
// here without the enum would open the wrong filter.
const DbfLine Lines[] = {
    {DbfKind::Clients, "Baza klientów", "( plik BANKADR.DBF )", "Importuj Klientów",
     "Plik Klientów (BANKADR.DBF bankadr.dbf)"},
    {DbfKind::Goods, "Baza towarów", "( plik MAG.DBF )", "Importuj Towary",
     "Plik Magazynu (MAG.DBF mag.dbf)"},
    {DbfKind::Services, "Baza usług", "( plik USL.DBF )", "Importuj Usługi",
     "Plik Magazynu usług (USL.DBF usl.dbf)"},
    {DbfKind::Invoices, "Baza faktur", "( plik FINDrr.DBF )", "Importuj Faktury",
     "Plik Faktur (FIND*.DBF find*.dbf)"},
    {DbfKind::Purchases, "Baza zakupów", "( plik ZAKINrr.DBF )", "Importuj Zakupy",
     "Plik Zakupów (ZAKIN*.DBF zakin*.dbf)"},
    {DbfKind::SalesLines, "Baza obrotów (sprzedaż)", "( plik FAKTVrr.DBF )",
     "Importuj Obroty (sp)", "Plik obrotów (FAKTV*.DBF faktv*.dbf)"},
    {DbfKind::PurchaseLines, "Baza obrotów (zakup)", "( plik ZAKrr.DBF )", "Importuj Obroty (za)",
     "Plik obrotów (ZAK*.DBF zak*.dbf)"},
};

}  // namespace

// ---- TFimpMIS ----------------------------------------------------------------------------------

TFimpMIS::TFimpMIS(QWidget* parent) : QDialog(parent) {
    setObjectName("TFimpMIS");
    setWindowTitle("Import danych");
    auto* body = new QVBoxLayout(this);
    AddHeadingRow(this, body, "Import z programu Faktury-biuro", "Zakończ", "Bkon", &Lh, &Bkon);
    auto* grid = new QGridLayout;
    // These arrays hold the addresses of the member pointers, so the loop below can fill the
    // members themselves. All six arrays run parallel to Lines: index 2, for example, gives the
    // services line with Eus, BwUs and BiUs.
    QLineEdit** edits[] = {&Ekl, &Eto, &Eus, &Efa, &Eza, &Eos, &Eoz};
    QPushButton** browse[] = {&BwKL, &BwTo, &BwUs, &BwFa, &BwZa, &Bwos, &Bwoz};
    QPushButton** imports[] = {&BiKli, &BiTo, &BiUs, &BiFa, &BiZa, &Bispec, &Bispecz};
    const char* editNames[] = {"Ekl", "Eto", "Eus", "Efa", "Eza", "Eos", "Eoz"};
    const char* browseNames[] = {"BwKL", "BwTo", "BwUs", "BwFa", "BwZa", "Bwos", "Bwoz"};
    const char* importNames[] = {"BiKli", "BiTo", "BiUs", "BiFa", "BiZa", "Bispec", "Bispecz"};
    for (int i = 0; i < 7; ++i) {
        const DbfLine& line = Lines[i];
        grid->addWidget(new QLabel(QString::fromUtf8(line.label), this), i, 0);
        *edits[i] = new QLineEdit(this);
        (*edits[i])->setObjectName(editNames[i]);
        (*edits[i])->setMinimumWidth(260);
        grid->addWidget(*edits[i], i, 1);
        *browse[i] = Button("...", browseNames[i], this);
        grid->addWidget(*browse[i], i, 2);
        *imports[i] = Button(QString::fromUtf8(line.importText), importNames[i], this);
        grid->addWidget(*imports[i], i, 3);
        grid->addWidget(new QLabel(QString::fromUtf8(line.hint), this), i, 4);
        // The kind is copied so that each button's handler keeps its own value after the loop has
        // gone on.
        const DbfKind kind = line.kind;
        connect(*browse[i], &QPushButton::clicked, this, [this, kind] { Browse(kind); });
        connect(*imports[i], &QPushButton::clicked, this, [this, kind] { Run(kind); });
    }
    body->addLayout(grid);
    auto* code = new QHBoxLayout;
    code->addWidget(new QLabel("Kodowanie", this));
    Cbkod = new QComboBox(this);
    Cbkod->setObjectName("Cbkod");
    // The order of the entries counts, not their text: Run takes index 0 as Mazovia and any other
    // index as Latin2.
    Cbkod->addItems({"Mazowia", "Latin2"});
    Cbkod->setCurrentIndex(0);
    code->addWidget(Cbkod);
    code->addStretch(1);
    body->addLayout(code);
    AddProgressRow(this, body, &PBar, &Bprz);
    connect(Bkon, &QPushButton::clicked, this, &QDialog::close);
    connect(Bprz, &QPushButton::clicked, this, [this] { stop_ = true; });
}

// The enum value is used as an index without a check, so the array needs an entry for each
// DbfKind, in the same order as the constructor's arrays. ImportButtonOf works under the same
// rule.
QLineEdit* TFimpMIS::EditOf(DbfKind kind) const {
    QLineEdit* const edits[] = {Ekl, Eto, Eus, Efa, Eza, Eos, Eoz};
    return edits[int(kind)];
}

QPushButton* TFimpMIS::ImportButtonOf(DbfKind kind) const {
    QPushButton* const b[] = {BiKli, BiTo, BiUs, BiFa, BiZa, Bispec, Bispecz};
    return b[int(kind)];
}

void TFimpMIS::Browse(DbfKind kind) {
    const QString path = Ui().OpenFileName("Otwórz", EditOf(kind)->text(),
                                           QString::fromUtf8(Lines[int(kind)].filter));
    // An empty answer from the dialog leaves the path already in the box as it was.
    if (!path.isEmpty()) EditOf(kind)->setText(path);
}

void TFimpMIS::Run(DbfKind kind) {
    // The progress function handles events in the middle of a run, so a second call can get here
    // before the first has returned; it is turned away before it touches the flags or the bar.
    if (running_) return;
    QLineEdit* edit = EditOf(kind);
    // A path of blanks counts as no path. The hint is shown at the box, and neither the flags nor
    // the buttons have been changed yet.
    if (edit->text().trimmed().isEmpty()) {
        Ui().Hint("Wskaż bazę", edit);
        return;
    }
    running_ = true;
    // The flag stays true after a stopped run. Without this reset the next import would be stopped
    // at its first progress step.
    stop_ = false;
    // One run at a time: the other imports wait until this one ends.
    for (int i = 0; i < 7; ++i) ImportButtonOf(DbfKind(i))->setEnabled(false);
    Bprz->setEnabled(true);
    PBar->setValue(0);
    BusyCursorOn();
    const DosCodePage cp = Cbkod->currentIndex() == 0 ? DosCodePage::Mazovia : DosCodePage::Latin2;
    const CardImportOutcome r =
        ImportDbfFile(kind, edit->text().trimmed(), cp, BarProgress(PBar, &stop_));
    // The cursor, the buttons and running_ are put back before the outcome is looked at, so
    // success, failure and a stop leave the window in the same usable state, and a later close is
    // no longer taken for a stop.
    BusyCursorOff();
    for (int i = 0; i < 7; ++i) ImportButtonOf(DbfKind(i))->setEnabled(true);
    Bprz->setEnabled(false);
    running_ = false;
    if (!ShowRunEnd(PBar, r)) return;
    // Goods and services share one count, clients have their own; the other four kinds refresh
    // neither.
    if (kind == DbfKind::Clients) UpdateClientCount();
    if (kind == DbfKind::Goods || kind == DbfKind::Services) UpdateGoodsCount();
    QString done = "Zakończono";
    // Skipped rows do not make the run a failure, but they are named, 30 at most. With 34 skipped
    // the notice lists the first 30 and ends with "… i 4 innych"; with exactly 30 that last line
    // is left out.
    if (!r.skipped.isEmpty()) {
        done += "\nPominięto " + QString::number(r.skipped.size()) + ":\n" + r.skipped.mid(0, 30).join("\n");
        if (r.skipped.size() > 30)
            done += "\n… i " + QString::number(r.skipped.size() - 30) + " innych";
    }
    ShowNotice(done);
}

void TFimpMIS::closeEvent(QCloseEvent* event) {
    if (StopInsteadOfClosing(running_, &stop_, event)) return;
    QDialog::closeEvent(event);
}

// ---- TFimpWP -----------------------------------------------------------------------------------

TFimpWP::TFimpWP(QWidget* parent) : QDialog(parent) {
    setObjectName("TFimpWP");
    setWindowTitle("Import z WAPRO");
    auto* body = new QVBoxLayout(this);
    Lh = Heading("Import z WAPRO", this);
    body->addWidget(Lh);
    auto* grid = new QGridLayout;
    // Adds one labelled box in the given grid row and returns it, so that the caller can keep it
    // in its member.
    auto edit = [&](const char* label, const char* name, int row) {
        grid->addWidget(new QLabel(QString::fromUtf8(label), this), row, 0);
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        grid->addWidget(e, row, 1);
        return e;
    };
    Es = edit("Nazwa serwera", "Es", 0);
    Eu = edit("Login", "Eu", 1);
    Eh = edit("Hasło", "Eh", 2);
    Eb = edit("Nazwa bazy", "Eb", 3);
    Eu->setText(WaproUser());
    Eh->setEchoMode(QLineEdit::Password);
    body->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    AdvGlassButton1 = Button("Połącz", "AdvGlassButton1", this);
    BiKli = Button("Import Klientów", "BiKli", this);
    BiKli->setEnabled(false);
    AdvGlassButton2 = Button("Wyczyść klientów", "AdvGlassButton2", this);
    Bkon = Button("Zakończ", "Bkon", this);
    for (QPushButton* b : {AdvGlassButton1, BiKli, AdvGlassButton2, Bkon}) buttons->addWidget(b);
    body->addLayout(buttons);
    connect(AdvGlassButton1, &QPushButton::clicked, this, &TFimpWP::AdvGlassButton1Click);
    connect(BiKli, &QPushButton::clicked, this, [] { ShowNotice("Funkcja w przygotowaniu"); });
    connect(AdvGlassButton2, &QPushButton::clicked, this,
            [] { ShowNotice(NotAvailableText("TFimpWP.AdvGlassButton2")); });
    connect(Bkon, &QPushButton::clicked, this, &QDialog::close);
}

void TFimpWP::AdvGlassButton1Click() {
    ConnectionSettings s;
    QString error;
    // The settings are put together from the four boxes first; if that fails, its error is shown
    // and no connection is tried.
    if (!WaproConnection(Es->text(), Eb->text(), Eu->text(), Eh->text(), &s, &error)) {
        ShowNotice(error);
        return;
    }
    if (!DM1) {
        ShowNotice("Brak połączenia z bazą danych");
        return;
    }
    BusyCursorOn();
    // The second connection is opened just to see whether it can be, and closed again at once
    // whatever the answer. The error text is held in a local string, so it can still be shown
    // after the closing.
    const bool ok = DM1->OpenSecond(s, &error);
    DM1->CloseSecond();
    BusyCursorOff();
    if (!ok) {
        ShowNotice("nie połączono\n" + error);
        return;
    }
    // The connection works; the import of the WAPRO clients is not part of this program yet.
    ShowNotice("Funkcja w przygotowaniu");
}

// ---- TFimpkar ----------------------------------------------------------------------------------

TFimpkar::TFimpkar(QWidget* parent) : QDialog(parent) {
    setObjectName("TFimpkar");
    setWindowTitle("Import");
    // The opener is static and shared by all windows of this class. It gets its default only while
    // it is empty, so one set before the window is built stays in force.
    if (!OpenSource) OpenSource = OpenCrmSource;
    auto* body = new QVBoxLayout(this);
    AddHeadingRow(this, body, "Import kartotek", "   Zakończ", "SBkon", &Lh, &SBkon);
    body->addWidget(new QLabel("Import z innych programów", this));
    auto* dsn = new QHBoxLayout;
    dsn->addWidget(new QLabel("DSN =", this));
    Ebaza = new QLineEdit(this);
    Ebaza->setObjectName("Ebaza");
    Ebaza->setText(LMDIni().ReadString("INSTALACJA", "CRMDSN", "crm"));
    dsn->addWidget(Ebaza, 1);
    body->addLayout(dsn);
    // Makes a label with a single link. Its anchor is the text that linkActivated passes to
    // LcrmAnchorClick, so each anchor given here must be spelt exactly as it is compared there.
    auto link = [&](const char* anchor, const char* text, const char* name) {
        auto* l = new QLabel(QString("<a href=\"%1\">%2</a>").arg(anchor, QString::fromUtf8(text)), this);
        l->setObjectName(name);
        l->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        connect(l, &QLabel::linkActivated, this, &TFimpkar::LcrmAnchorClick);
        body->addWidget(l);
        return l;
    };
    Lcrm = link("CRMKL", "1. CRM Raport - Klienci", "Lcrm");
    HTMLabel2 = link("CRMOS", "2. CRM Raport - Osoby", "HTMLabel2");
    HTMLabel3 = link("CRMWI", "3. CRM Raport - Wizyty", "HTMLabel3");
    HTMLabel4 = link("CRMPRZ", "4. CRM Raport - Przetargi", "HTMLabel4");
    body->addWidget(new QLabel("Narzędzia", this));
    HTMLabel1 = link("UKL", "Wyczyść Kartotekę Klientów", "HTMLabel1");
    HTMLabel5 = link("UOS", "Wyczyść Kartotekę Osób", "HTMLabel5");
    AddProgressRow(this, body, &PBar, &Bprz);
    connect(SBkon, &QPushButton::clicked, this, &QDialog::close);
    connect(Bprz, &QPushButton::clicked, this, [this] { stop_ = true; });
}

// Answers true only when the import went through, which LcrmAnchorClick uses to decide about a
// following import. A source that cannot be opened ends the call before running_ is set, so there
// is no run state to put back.
bool TFimpkar::RunImport(int kind) {
    QString error;
    PBar->setValue(0);
    if (!OpenSource || !OpenSource(Ebaza->text(), &error)) {
        ShowNotice(error.isEmpty() ? QString("nie połączono") : error);
        return false;
    }
    running_ = true;
    stop_ = false;
    Bprz->setEnabled(true);
    BusyCursorOn();
    const CardImportOutcome r = ImportCrmTable(CrmKind(kind), BarProgress(PBar, &stop_));
    BusyCursorOff();
    Bprz->setEnabled(false);
    running_ = false;
    // The second connection is closed after success, failure and a stop alike, before any notice
    // about the result. Each call therefore opens the source anew.
    if (DM1) DM1->CloseSecond();
    if (!ShowRunEnd(PBar, r)) return false;
    if (kind == int(CrmKind::Companies)) UpdateClientCount();
    ShowNotice("Wykonane");
    return true;
}

void TFimpkar::LcrmAnchorClick(const QString& anchor) {
    // The links stay enabled during a run, so this test is what keeps a click handled in the
    // middle of an import from starting another one or clearing a table.
    if (running_) return;
    if (anchor == "CRMKL") RunImport(int(CrmKind::Companies));
    else if (anchor == "CRMOS") RunImport(int(CrmKind::Persons));
    else if (anchor == "CRMWI") RunImport(int(CrmKind::Visits));
    else if (anchor == "CRMPRZ") {
        // The packages follow only when the tenders went through. They are a run of their own,
        // with its own connection and its own "Wykonane", so a full pass shows that notice twice.
        if (RunImport(int(CrmKind::Tenders))) RunImport(int(CrmKind::TenderPackages));
    } else if (anchor == "UKL" || anchor == "UOS") {
        QString error;
        // A false answer with an empty error is passed over in silence; a notice appears only on
        // success or when there is an error text.
        if (ClearCrmTable(anchor == "UKL" ? "klienci" : "osoby", &error)) {
            if (anchor == "UKL") UpdateClientCount();
            ShowNotice("Wykonane");
        } else if (!error.isEmpty()) {
            ShowNotice(error);
        }
    }
}

void TFimpkar::closeEvent(QCloseEvent* event) {
    if (StopInsteadOfClosing(running_, &stop_, event)) return;
    QDialog::closeEvent(event);
}

// ---- on the card-file import window ------------------------------------------------------------

namespace {

// Tells the user itself when the file cannot be opened, so callers just return on false. The whole
// file is held in memory.
bool ReadWhole(const QString& path, QByteArray* bytes) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        ShowNotice("Nie znaleziono podanego pliku " + path);
        return false;
    }
    *bytes = f.readAll();
    return true;
}

}  // namespace

// Chooses the import by the name of the operation and runs it on the window w. The progress
// function keeps the pointer to w, so the window must exist until the import returns. A name that
// matches no branch ends in the "not available" notice.
void RunForeignFileImport(TFImport* w, const QString& operation) {
    const auto progress = [w](int p) { return w->Progress(p); };
    if (operation == "ImportCennikDat" || operation == "ImportFirmyLst") {
        const bool goods = operation == "ImportCennikDat";
        w->Lh->setText(goods ? "Import kartoteki z programu Rafsoft Faktura VAT 2009 START"
                             : "Import kartoteki klientów z programu Rafsoft");
        w->Label1->setText(goods ? "z pliku" : "z pliku tekstowego");
        w->PBar->setValue(0);
        const QString path = Ui().OpenFileName(
            "Otwórz", {}, goods ? "Cennik.dat (Cennik.dat cennik.dat)" : "firmy.lst (firmy.lst)");
        // Choosing no file closes the window here, while the two operations further down leave it
        // open.
        if (path.isEmpty()) {
            w->close();
            return;
        }
        w->Label2->setText(path);
        QByteArray bytes;
        // The file is read before BeginRun, so returning on an unreadable file needs no matching
        // EndRun.
        if (!ReadWhole(path, &bytes)) return;
        w->BeginRun();
        const CardImportOutcome r =
            goods ? ImportRafsoftPriceList(bytes, progress) : ImportRafsoftClients(bytes, progress);
        w->EndRun();
        if (!ShowRunEnd(w->PBar, r)) return;
        // A price list ends without a notice once the count is refreshed. The client import
        // reloads the settings first, if dane exists, and then shows the outcome's message.
        if (goods) {
            UpdateGoodsCount();
            return;
        }
        if (dane) dane->LoadSettings();
        UpdateClientCount();
        ShowNotice(r.Message());
        return;
    }
    if (operation == "ImportFktFile") {
        const QString path = Ui().OpenFileName("Otwórz", {}, "faktura.fkt (faktura.fkt *.fkt)");
        if (path.isEmpty()) return;
        w->PBar->setValue(0);
        QByteArray bytes;
        if (!ReadWhole(path, &bytes)) return;
        // This import gets no progress function, so it runs without BeginRun and EndRun and cannot
        // be stopped. Success is silent; only a failure brings a notice.
        const CardImportOutcome r = ImportRafsoftInvoice(bytes);
        if (!r.ok) ShowNotice(r.Message());
        return;
    }
    if (operation == "ImportFakturkaMdb") {
        const QString path =
            Ui().OpenFileName("Otwórz", {}, "Baza danych WF-Fakturka (Fakturka.mdb fakturka.mdb)");
        if (path.isEmpty()) return;
        w->Label2->setText(path);
        w->BeginRun();
        QString error;
        CardImportOutcome r;
        // A failed opening is written into the outcome instead of returning at once, so it takes
        // the same way out as a finished import: the second connection is closed, EndRun is called
        // and ShowRunEnd shows the text.
        if (!OpenFakturkaFile(path, &error)) r.error = "nie połączono\n" + error;
        else r = ImportFakturkaTables(progress);
        if (DM1) DM1->CloseSecond();
        w->EndRun();
        if (!ShowRunEnd(w->PBar, r)) return;
        UpdateGoodsCount();
        UpdateClientCount();
        return;
    }
    ShowNotice(NotAvailableText(operation));
}

}  // namespace trovela
