/*
 * Makes, lists, restores and mails archives of the open database. The folder field drives the
 * list: FillList reads the cabinet files there and keeps each full path in its row, and
 * SelectedArchive hands that path to restoring and mailing. BarcClick and BodtClick share MakeOne,
 * since a restore first archives the current data and goes no further if that fails. The
 * connection in DM1 is shared with the rest of the program, and a Firebird restore closes it and
 * opens it again.
 */
#include "database/TFarc.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Mail.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/EntryDialog.h"
#include "database/Archive.h"
#include "database/ProgressWindow.h"

namespace trovela {

namespace {
QString DatabaseText() {
    if (!DM1 || !DM1->IsOpen()) return "Brak połączenia z bazą danych";
    const ConnectionSettings& s = DM1->Settings();
    QString t = "Baza danych: " + DM1->Engine + " " + s.database;
    if (!s.server.isEmpty()) t += " (serwer " + s.server + ")";
    return t;
}
}  // namespace

// Builds the controls and connects them, but reads no folder; the database text and the list are
// filled in showEvent.
TFarc::TFarc(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Obsługa archiwum");
    resize(720, 480);
    auto* body = new QVBoxLayout(this);
    Lbaza = new QLabel(this);
    Lbaza->setWordWrap(true);
    body->addWidget(Lbaza);

    auto* form = new QFormLayout;
    auto* folderRow = new QHBoxLayout;
    Efolder = new QLineEdit(this);
    MarkInputField(Efolder);
    Bfolder = new QPushButton("...", this);
    Bfolder->setFixedWidth(32);
    folderRow->addWidget(Efolder);
    folderRow->addWidget(Bfolder);
    form->addRow("Folder archiwum:", folderRow);
    body->addLayout(form);

    LVarc = new QTreeWidget(this);
    LVarc->setHeaderLabels({"Plik", "Data", "Rozmiar"});
    LVarc->setRootIsDecorated(false);
    LVarc->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    body->addWidget(LVarc, 1);

    auto* actions = new QHBoxLayout;
    Barc = new QPushButton("Wykonaj archiwum", this);
    Bodt = new QPushButton("Odtwórz z archiwum", this);
    actions->addWidget(Barc);
    actions->addWidget(Bodt);
    actions->addStretch();
    body->addLayout(actions);

    auto* mailRow = new QHBoxLayout;
    mailRow->addWidget(new QLabel("Adres e-mail:", this));
    Email = new QLineEdit(this);
    Bmail = new QPushButton("Wyślij e-mailem", this);
    mailRow->addWidget(Email, 1);
    mailRow->addWidget(Bmail);
    body->addLayout(mailRow);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    Bkon = new QPushButton("Zamknij", this);
    bottom->addWidget(Bkon);
    body->addLayout(bottom);

    connect(Bfolder, &QPushButton::clicked, this, &TFarc::BfolderClick);
    connect(Barc, &QPushButton::clicked, this, &TFarc::BarcClick);
    connect(Bodt, &QPushButton::clicked, this, &TFarc::BodtClick);
    connect(Bmail, &QPushButton::clicked, this, &TFarc::BmailClick);
    connect(Bkon, &QPushButton::clicked, this, &QDialog::reject);
    // A folder typed by hand refreshes the list when Enter is pressed or the field loses focus,
    // not at each letter.
    connect(Efolder, &QLineEdit::editingFinished, this, &TFarc::FillList);
}

// Runs each time the window is shown, so the database text and the list are current. The default
// folder is set only into an empty field, which keeps a folder the user chose earlier.
void TFarc::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Lbaza->setText(DatabaseText());
    if (Efolder->text().trimmed().isEmpty()) Efolder->setText(ArchiveFolder());
    FillList();
}

// Clears the list before checking the folder, so an empty or missing folder leaves no rows of the
// previous one to restore or mail.
void TFarc::FillList() {
    LVarc->clear();
    const QDir dir(Efolder->text().trimmed());
    if (Efolder->text().trimmed().isEmpty() || !dir.exists()) return;
    // QDir::Time puts the latest modified file first, which the selection of the top row below
    // relies on.
    for (const QFileInfo& fi : dir.entryInfoList({"*.cab"}, QDir::Files, QDir::Time)) {
        auto* item = new QTreeWidgetItem(LVarc);
        item->setText(0, fi.fileName());
        item->setText(1, fi.lastModified().toString("dd.MM.yyyy HH:mm"));
        // Bytes to megabytes of 1024 * 1024: a file of 5242880 bytes shows as 5 MB.
        item->setText(2, FormatAmount(fi.size() / 1048576.0) + " MB");
        // The visible text is only the file name; the full path kept here still leads to the file
        // if the folder field is edited afterwards.
        item->setData(0, Qt::UserRole, fi.absoluteFilePath());
    }
    // A refill moves the selection to the newest archive, so a caller that needs the user's choice
    // must read it before calling FillList.
    if (LVarc->topLevelItemCount() > 0) LVarc->setCurrentItem(LVarc->topLevelItem(0));
}

// An empty text means that no row is chosen; the callers test for it before doing anything else.
QString TFarc::SelectedArchive() const {
    const QTreeWidgetItem* item = LVarc->currentItem();
    return item ? item->data(0, Qt::UserRole).toString() : QString();
}

void TFarc::BfolderClick() {
    const QString d = Ui().DirectoryName("Folder archiwum", Efolder->text());
    if (d.isEmpty()) return;
    Efolder->setText(d);
    FillList();
}

// Returns the path of the new archive, or an empty text with the reason in error. It leaves the
// list and LastArchive alone, so the caller refreshes what it needs.
QString TFarc::MakeOne(QString* error) {
    if (!DM1 || !DM1->IsOpen()) {
        *error = "Brak połączenia z bazą danych";
        return {};
    }
    QString folder = Efolder->text().trimmed();
    if (folder.isEmpty()) folder = ArchiveFolder();
    // mkpath also succeeds when the folder is already there, so false means a real failure.
    if (!QDir().mkpath(folder)) {
        *error = "Nie można utworzyć folderu " + folder;
        return {};
    }
    // Never over an archive kept already (two made within a second).
    const QString stem = "Archiwum_" + QDateTime::currentDateTime().toString("yyyyMMdd_HHmmss");
    QString file = QDir(folder).filePath(stem + ".cab");
    // The first name has no number; if it is taken, the endings _2, _3 and so on are tried until
    // one is free.
    for (int n = 2; QFileInfo::exists(file); ++n)
        file = QDir(folder).filePath(QString("%1_%2.cab").arg(stem).arg(n));
    TProgressWindow progress(this, "Archiwizacja danych");
    progress.Step("Kopiowanie bazy danych", 0);
    const ArchiveResult r =
        MakeArchive(DM1->Settings(), file, [&](int pct) { return progress.Step(pct); });
    if (!r.ok) {
        *error = r.error;
        return {};
    }
    return file;
}

void TFarc::BarcClick() {
    QString error;
    BusyCursor busy;
    const QString file = MakeOne(&error);
    if (file.isEmpty()) {
        ShowNotice("Nie wykonano archiwum." + QString("\n\n") + error);
        return;
    }
    LastArchive = file;
    FillList();
    ShowNotice("Archiwum zapisano w pliku " + file);
}

void TFarc::BodtClick() {
    const QString file = SelectedArchive();
    if (file.isEmpty()) {
        ShowNotice("Wybierz archiwum z listy");
        return;
    }
    if (!DM1 || !DM1->IsOpen()) {
        ShowNotice("Brak połączenia z bazą danych");
        return;
    }
    // Read before the question, so that a file that cannot be read as an archive is refused before
    // the user decides and before any data are touched.
    const ArchiveInfo info = ReadArchiveInfo(file);
    if (!info.ok) {
        ShowNotice(info.error);
        return;
    }
    // The stored text is turned into a readable date for the question; a text of another form
    // gives an empty one.
    const QString when =
        QDateTime::fromString(info.created, "yyyyMMddHHmm").toString("dd.MM.yyyy HH:mm");
    if (AskYesNoDefaultNo("Odtworzenie archiwum z dnia " + when +
                          " zastąpi wszystkie dane bieżącej bazy danych.\n\nCzy odtworzyć dane "
                          "z archiwum ?") != mrYes)
        return;
    // The data as they are go to an archive first, so that a mistaken restore can be undone.
    QString error;
    const QString safety = MakeOne(&error);
    if (safety.isEmpty()) {
        ShowNotice("Nie wykonano archiwum bieżących danych, odtwarzanie przerwano." +
                   QString("\n\n") + error);
        return;
    }
    // A copy taken while the connection is still open; both the restore and the reopening below
    // work from it.
    const ConnectionSettings settings = DM1->Settings();
    // The engine that replaces the database file wants nobody attached to it.
    const bool reopen = DialectOf(settings.kind) == SqlDialect::Firebird;
    if (reopen) DM1->Close();
    ArchiveResult r;
    {
        BusyCursor busy;
        r = RestoreArchive(file, settings);
    }
    // The connection is opened again after a failed restore too, as the rest of the program goes
    // on using DM1.
    if (reopen) {
        QString openError;
        if (!DM1->Open(settings, &openError)) r.error += "\n" + openError;
    }
    // Refilled whatever the outcome, because the archive of the previous data is now in the
    // folder. Both messages below name that file, so the user can go back to it.
    FillList();
    if (!r.ok) {
        ShowNotice("Nie odtworzono danych z archiwum." + QString("\n\n") + r.error +
                   "\n\nArchiwum danych sprzed próby: " + safety);
        return;
    }
    ShowNotice("Dane odtworzono z archiwum " + QFileInfo(file).fileName() +
               ".\n\nArchiwum danych sprzed odtworzenia: " + safety +
               "\n\nUruchom program ponownie.");
}

void TFarc::BmailClick() {
    const QString file = SelectedArchive();
    if (file.isEmpty()) {
        ShowNotice("Wybierz archiwum z listy");
        return;
    }
    // The address is checked before the mailing starts; the message is given together with the
    // field it concerns.
    if (SplitMailAddresses(Email->text()).isEmpty()) {
        MH(kMailNoAddress, Email);
        return;
    }
    QString result;
    {
        BusyCursor busy;
        // The answer is a text: kMailOk means sent, and anything else is shown to the user as the
        // reason.
        result = MailArchive(file, Email->text());
    }
    if (result == kMailOk)
        ShowNotice("Archiwum wysłano na adres " + Email->text().trimmed());
    else
        ShowNotice("Nie wysłano archiwum." + QString("\n\n") + result);
}

}  // namespace trovela
