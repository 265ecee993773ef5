/*
 * Builds the exchange window in code and runs an exchange from it on the GUI thread. The fields
 * are filled from NetSettings on each show; saving writes them back, while connecting reads the
 * fields themselves, so unsaved edits already count. A run first opens the central session and
 * then hands RunReplication a set of callbacks that write status rows and problems and ask whether
 * to go on. Those callbacks process events, so clicks arrive in the middle of a run: running_
 * keeps a second run out and cancel_ carries the wish to stop.
 */
#include "exchange/replication/TFua2.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/Globals.h"
#include "core/Secrets.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/LinkTable.h"
#include "exchange/replication/RemoteExchange.h"
#include "shell/Tdane.h"

namespace trovela {

TFua2::TFua2(QWidget* parent) : QDialog(parent) {
    setObjectName("TFua2");
    setWindowTitle("Aktualizacja");
    resize(760, 560);
    auto* root = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    header->addWidget(new QLabel(" Wymiana danych przez internet", this), 1);
    Bkon = new QPushButton("   Zakończ", this);
    Bkon->setObjectName("Bkon");
    header->addWidget(Bkon);
    root->addLayout(header);

    PageC = new QTabWidget(this);
    PageC->setObjectName("PageC");
    root->addWidget(PageC, 1);

    // Settings.
    TabPar = new QWidget;
    {
        auto* l = new QVBoxLayout(TabPar);
        l->addWidget(new QLabel("Rodzaj synchronizacji", TabPar));
        CBwd = new QCheckBox("Wymiana danych", TabPar);
        CBwd->setObjectName("CBwd");
        l->addWidget(CBwd);
        l->addWidget(new QLabel("Wymienia dane między komputerami podłączonymi do internetu.", TabPar));
        l->addWidget(new QLabel("Parametry połączenia", TabPar));
        auto* user = new QGroupBox(" Parametry uzytkownika ", TabPar);
        auto* fu = new QFormLayout(user);
        Ek = new QLineEdit(user);
        Eh = new QLineEdit(user);
        Eh->setEchoMode(QLineEdit::Password);
        fu->addRow("Konto", Ek);
        fu->addRow("Hasło", Eh);
        auto* server = new QGroupBox(" Parametry serwera ", TabPar);
        auto* fs = new QFormLayout(server);
        Ehost = new QLineEdit(server);
        Enazw = new QLineEdit(server);
        Eport = new QLineEdit(server);
        fs->addRow("Serwer", Ehost);
        fs->addRow("Nazwa bazy", Enazw);
        fs->addRow("Port", Eport);
        l->addWidget(user);
        l->addWidget(server);
        Bzap = new QPushButton("Zapisz parametry", TabPar);
        Bzap->setObjectName("Bzap");
        l->addWidget(Bzap);
        l->addStretch();
        Ek->setObjectName("Ek");
        Eh->setObjectName("Eh");
        Ehost->setObjectName("Ehost");
        Enazw->setObjectName("Enazw");
        Eport->setObjectName("Eport");
    }
    // These three have no place in a layout and stay hidden; they only carry values. FormShow
    // fills them, BzapClick saves Enbaza and Ewww with the other settings, and
    // ConnectExchangeServer passes Eku, the user's alias, when it opens the session.
    Enbaza = new QLineEdit(this);
    Ewww = new QLineEdit(this);
    Eku = new QLineEdit(this);
    for (QLineEdit* e : {Enbaza, Ewww, Eku}) e->hide();

    // Status.
    TabWyk = new QWidget;
    {
        auto* l = new QVBoxLayout(TabWyk);
        LV = new QTreeWidget(TabWyk);
        LV->setObjectName("LV");
        LV->setHeaderLabels({"Etap", "Status", "Uwagi"});
        LV->setRootIsDecorated(false);
        LV->setColumnWidth(0, 200);
        LV->setColumnWidth(1, 200);
        LV->setColumnWidth(2, 250);
        l->addWidget(LV);
        Lszyfr = new QLabel(TabWyk);
        l->addWidget(Lszyfr);
    }

    // Control.
    TabRepl = new QWidget;
    {
        auto* l = new QVBoxLayout(TabRepl);
        SG = new TLinkTable(TabRepl);
        SG->setObjectName("SG");
        SG->SetColumns({{"Kartoteka", 220}, {"Czytanie", 160, true}, {"Wysyłanie", 160, true}});
        // Each row carries its own pair of codes inside the links. The click hands the code back,
        // so SGAnchorClick needs no row number and the order of the rows can change freely.
        for (const ReplicaControlRow& r : ReplicaControlRows())
            SG->AddRow({r.name, HtmlLink(r.pullCode, "Wczytaj ponownie"),
                        HtmlLink(r.pushCode, "Wyślij ponownie")});
        l->addWidget(SG, 1);
        HLRall = new TLinkLabel(HtmlLink("RALL", "Wczytaj wszystkie"), TabRepl);
        HLWall = new TLinkLabel(HtmlLink("WALL", "Wyslij wszystkie"), TabRepl);
        l->addWidget(HLRall);
        l->addWidget(HLWall);
    }

    // Problems.
    TabRap = new QWidget;
    {
        auto* l = new QVBoxLayout(TabRap);
        LVr = new QTreeWidget(TabRap);
        LVr->setObjectName("LVr");
        LVr->setHeaderLabels({"Uwagi"});
        LVr->setRootIsDecorated(false);
        LVr->setColumnWidth(0, 650);
        l->addWidget(LVr);
    }
    PageC->addTab(TabPar, " Ustawienia ");
    PageC->addTab(TabWyk, " Status wymiany danych  ");
    PageC->addTab(TabRepl, " Sterowanie ");
    PageC->addTab(TabRap, " Problemy  ");

    auto* bottom = new QHBoxLayout;
    // The two direction boxes have no text of their own; the link beside each is its caption, and
    // a click on it toggles the box. Both start ticked, and RunRemoteExchange reads them when the
    // run starts.
    CBin = new QCheckBox(this);
    Lin = new TLinkLabel(HtmlLink("IN", "Wczytanie danych"), this);
    CBout = new QCheckBox(this);
    Lout = new TLinkLabel(HtmlLink("OUT", "Wysłanie danych"), this);
    CBin->setChecked(true);
    CBout->setChecked(true);
    Bwyk = new QPushButton("Wymień dane", this);
    Bwyk->setObjectName("Bwyk");
    Bprz = new QPushButton("Przerwij", this);
    Bprz->setObjectName("Bprz");
    // Enabled only between the start and the end of BwykClick, as there is nothing to stop at
    // other times.
    Bprz->setEnabled(false);
    bottom->addWidget(CBin);
    bottom->addWidget(Lin);
    bottom->addWidget(CBout);
    bottom->addWidget(Lout);
    bottom->addStretch();
    bottom->addWidget(Bprz);
    bottom->addWidget(Bwyk);
    root->addLayout(bottom);

    connect(Bkon, &QPushButton::clicked, this, &TFua2::SBkonClick);
    connect(Bzap, &QPushButton::clicked, this, &TFua2::BzapClick);
    connect(Bwyk, &QPushButton::clicked, this, &TFua2::BwykClick);
    connect(Bprz, &QPushButton::clicked, this, &TFua2::BprzClick);
    connect(Lin, &TLinkLabel::LinkClicked, this, [this](const QString&) { LinClick(); });
    connect(Lout, &TLinkLabel::LinkClicked, this, [this](const QString&) { LoutClick(); });
    // The second argument of the signal is dropped: the code alone tells the kind of data and the
    // direction.
    connect(SG, &TLinkTable::LinkClicked, this,
            [this](const QString& code, int) { SGAnchorClick(code); });
    connect(HLRall, &TLinkLabel::LinkClicked, this, [this](const QString&) { HLRallAnchorClick(); });
    connect(HLWall, &TLinkLabel::LinkClicked, this, [this](const QString&) { HLWallAnchorClick(); });
    PageC->setCurrentWidget(TabPar);
}

TFua2::~TFua2() = default;

// Every show event refills the fields, so edits that were not saved are lost when the window is
// opened again.
void TFua2::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    FormShow();
}

void TFua2::FormShow() {
    Ek->setText(NetSettings.NETKONTO);
    Eh->setText(NetSettings.NETHASLO);
    Ehost->setText(NetSettings.NETHOST);
    Eport->setText(NetSettings.NETPORT);
    Enbaza->setText(NetSettings.NETBAZA);
    Enazw->setText(NetSettings.NETNAZWBAZA);
    Ewww->setText(NetSettings.NETWWW);
    CBwd->setChecked(true);
    Bwyk->setEnabled(true);
    Eku->setText(CurrentUserAlias);
}

// Saves the fields in two stages: first the settings rows, then NetSettings in memory. The second
// stage is reached only when each row was stored, so a refused save leaves the values in memory as
// they were.
void TFua2::BzapClick() {
    if (!dane) return;
    // The password is kept under this installation's own key; its row stays on the installation.
    const QString storedPassword = StorePassword(Eh->text());
    // An empty result for a password that is not empty means it could not be stored. The check
    // stands before the first SaveSetting, so the notice that nothing was saved holds. An empty
    // password passes and is saved as empty.
    if (!Eh->text().isEmpty() && storedPassword.isEmpty()) {
        ShowNotice("Nie można bezpiecznie zapisać hasła: brak klucza szyfrowania w folderze "
                   "ustawień programu. Niczego nie zapisano.");
        return;
    }
    BusyCursor busy;
    // NETHASLO gets the stored form of the password, not the typed one. USIEC is "WD" with the box
    // ticked and empty without it.
    const QList<std::pair<QString, QString>> keys = {
        {"NETKONTO", Ek->text()},         {"NETHASLO", storedPassword},
        {"NETHOST", Ehost->text()},       {"NETWWW", Ewww->text()},
        {"NETPORT", Eport->text()},       {"NETBAZA", Enbaza->text()},
        {"NETNAZWBAZA", Enazw->text()},   {"USIEC", CBwd->isChecked() ? "WD" : ""}};
    for (const auto& [key, text] : keys)
        if (!dane->SaveSetting(key, text)) return;
    NetSettings.NETKONTO = Ek->text();
    // Memory keeps the typed password, unlike the settings row, because FormShow puts this value
    // back into the field and the login takes it from there.
    NetSettings.NETHASLO = Eh->text();
    NetSettings.NETHOST = Ehost->text();
    NetSettings.NETWWW = Ewww->text();
    NetSettings.NETPORT = Eport->text();
    NetSettings.NETBAZA = Enbaza->text();
    NetSettings.NETNAZWBAZA = Enazw->text();
    NetSettings.USIEC = CBwd->isChecked() ? "WD" : "";
}

// Lets the window draw between the steps of a run. It also delivers waiting clicks, so the
// handlers of this class can run inside any call of it.
void TFua2::Repaint() { QApplication::processEvents(); }

// The new row becomes current_, the row that later status and notes texts go to; a stage must
// therefore add its row before it reports.
QTreeWidgetItem* TFua2::AddStatusRow(const QString& stage, const QString& status) {
    current_ = new QTreeWidgetItem(LV, {stage, status, QString()});
    current_->setForeground(2, Qt::blue);
    LV->scrollToItem(current_);
    Repaint();
    return current_;
}

void TFua2::AddProblem(const QString& text) { new QTreeWidgetItem(LVr, {text}); }

// Opens the central session from the fields and returns true only when the account was accepted.
// With an empty account it leaves before the status list is cleared, so the rows of the previous
// run stay visible.
bool TFua2::ConnectExchangeServer() {
    if (Ek->text().isEmpty()) {
        ShowNotice("Wypełnij dane");
        return false;
    }
    LV->clear();
    // clear() deletes the items, so the pointer to the last row must go with them before anything
    // writes through it.
    current_ = nullptr;
    AddStatusRow("Połączenie", "łącze się z serwerem...");
    CentralTarget target{Ehost->text(), VariantToInt(Eport->text()), Enazw->text(), Ek->text(),
                         Eh->text()};
    const CentralSession s = OpenCentralSession(central_, target, Eku->text());
    switch (s.outcome) {
        case CentralLogin::Failed:
            ShowNotice("Błąd połączenia " + s.error);
            return false;
        case CentralLogin::Refused:
            current_->setText(1, "Błąd autoryzacji");
            ShowNotice("Niewłaściwe konto lub hasło użytkownika");
            return false;
        case CentralLogin::NoAccount:
            current_->setText(1, "Błąd autoryzacji - Brak konta");
            ShowNotice("Nie znaleziono konta firmy " + Ek->text());
            return false;
        case CentralLogin::Connected: break;
    }
    // Set only after a successful login; RunRemoteExchange passes this number on, so it has to run
    // after this method. For session 57 and schema version 30 the row below reads "[57 / 30 ]".
    ExchangeSessionNumber = s.session;
    current_->setText(1, QString("Konto autoryzowane  [%1 / %2 ]").arg(s.session).arg(s.schemaVersion));
    current_->setText(2, Ehost->text());
    // Encryption is asked about first, since the cipher and the certificate matter only for an
    // encrypted connection.
    Lszyfr->setText(!central_.Encrypted() ? QString("Uwaga: połączenie z serwerem nie jest szyfrowane")
                    : central_.Verified()
                        ? "Połączenie szyfrowane (" + central_.Cipher() + ")"
                        : "Połączenie szyfrowane (" + central_.Cipher() +
                              "), certyfikat serwera nie został potwierdzony");
    Repaint();
    return true;
}

// Needs the session that ConnectExchangeServer opened. The callbacks hold this window and run
// holds a pointer to central_, so both must live until RunReplication returns.
void TFua2::RunRemoteExchange() {
    ReplicaRun run;
    run.central = &central_;
    run.session = ExchangeSessionNumber;
    run.account = Ek->text();
    run.installation = ReplicaInstallationId();
    run.userLevel = CurrentUserLevel;
    run.userRecordId = CurrentUserRecordId;
    run.userAlias = CurrentUserAlias;
    run.problem = [this](const QString& t) { AddProblem(t); };
    run.notice = [](const QString& t) { ShowNotice(t); };
    // Asked during the run: processing events first lets a click on "Przerwij" or an attempt to
    // close the window set cancel_ before it is read.
    run.keepGoing = [this]() {
        QApplication::processEvents();
        return !cancel_;
    };
    ReplicaStatusSink sink;
    sink.addRow = [this](const QString& stage, const QString& status) { AddStatusRow(stage, status); };
    sink.setStatus = [this](const QString& s) {
        // No row exists until the first AddStatusRow, hence the test. The notes callback below
        // does not repaint, so its text appears when events are next processed.
        if (current_) current_->setText(1, s);
        Repaint();
    };
    sink.setNotes = [this](const QString& s) {
        if (current_) current_->setText(2, s);
    };
    QString error;
    const ReplicaRunEnd end = RunReplication(run, CBin->isChecked(), CBout->isChecked(),
                                             CBwd->isChecked(), sink, &error);
    // The error text is shown only for Stopped; the last branch takes the remaining outcome, a run
    // the user broke off.
    if (end == ReplicaRunEnd::Finished) ShowNotice("Zakończono Aktualizację");
    else if (end == ReplicaRunEnd::Stopped)
        ShowNotice("Podczas wymiany danych wystąpił błąd " + error);
    else
        ShowNotice("Wymianę danych przerwano. Zakończone etapy zostały zapisane.");
}

void TFua2::BwykClick() {
    // One exchange at a time: the window keeps answering while it runs.
    if (running_) return;
    running_ = true;
    // Cleared before connecting and not after, so a stop asked for while the session is being
    // opened still holds when the passes begin.
    cancel_ = false;
    Bprz->setEnabled(true);
    PageC->setCurrentWidget(TabWyk);
    if (ConnectExchangeServer()) RunRemoteExchange();
    Bprz->setEnabled(false);
    running_ = false;
}

// Marks tables for the next exchange and carries nothing itself. ReplicaControlTables turns the
// code into table names and sets pull to the direction; "RALL" and "WALL" come through here as
// well, from the links under the grid. An empty list means the kind of data is not carried, and
// nothing is asked or marked.
void TFua2::SGAnchorClick(const QString& code) {
    bool pull = false;
    const QStringList tables = ReplicaControlTables(code, &pull);
    if (tables.isEmpty()) {
        ShowNotice("Ta kartoteka nie jest przenoszona przez wymianę danych.");
        return;
    }
    // The count is of the rows in this database. For a pull it is only a hint of the size, as the
    // server may hold another number, so the two questions are worded differently.
    const qint64 rows = ReplicaRowCount(tables);
    const QString question =
        pull ? QString("Przy następnej wymianie zostaną ponownie wczytane z serwera wszystkie "
                       "pozycje (w tej bazie jest ich %1). Kontynuować?")
                   .arg(FormatGrouped0(double(rows)))
             : QString("Przy następnej wymianie zostanie ponownie wysłanych %1 pozycji. Kontynuować?")
                   .arg(FormatGrouped0(double(rows)));
    if (AskYesNo(question) != mrYes) return;
    if (!MarkReplicaTables(tables, pull)) {
        ShowNotice(LastExecError);
        return;
    }
    if (code == "RALL") ShowNotice("Zaznaczono wszystkie pozycje do ponownego wczytania");
    else if (code == "WALL") ShowNotice("Zaznaczono wszystkie pozycje do ponownego wysłania");
    else ShowNotice(pull ? "Zaznaczono pozycjie do wczytania." : "Zaznaczono pozycjie do wysłania.");
}

void TFua2::LinClick() { CBin->setChecked(!CBin->isChecked()); }
void TFua2::LoutClick() { CBout->setChecked(!CBout->isChecked()); }

// During a run the window must stay, because the callbacks and the connection belong to it.
// Closing then only asks the run to stop, and the user closes again once it has ended.
void TFua2::closeEvent(QCloseEvent* e) {
    if (running_) {
        cancel_ = true;
        e->ignore();
        return;
    }
    central_.Close();
    QDialog::closeEvent(e);
}

// Escape reaches a dialog through reject() and not through closeEvent(), so the same guard is
// needed here; without it the connection would be closed under a running exchange.
void TFua2::reject() {
    if (running_) {
        cancel_ = true;
        return;
    }
    central_.Close();
    QDialog::reject();
}

}  // namespace trovela
