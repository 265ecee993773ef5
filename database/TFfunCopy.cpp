/*
 * Copies one firm's data between the session's database and another one described in the window,
 * in either direction. OtherDatabase turns the fields into connection settings, OpenOther checks
 * them and opens them as the second connection, and BfirmyClick and BkopClick work through it.
 * Connection 0 is the session's database and 2 the other; IntoCurrent decides which is the source.
 * Whoever calls OpenOther with success must call CloseSecond on every way out.
 */
#include "database/TFfunCopy.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/DbCreate.h"
#include "core/Globals.h"
#include "core/Ui.h"
#include "core/UiHelpers.h"
#include "core/forms/EntryDialog.h"
#include "database/DbCopy.h"
#include "database/ProgressWindow.h"

namespace trovela {

namespace {
// Picked by the index of CBbaza, so the order must stay that of the items added in the
// constructor: file, MySQL, Firebird.
const QStringList kKinds{"", "MYDSN", "FBDSN"};

// Tells whether two settings name one database. Local files are compared by absolute path, so with
// "/dane" as the current folder "firma.db" equals "/dane/firma.db". Otherwise name, server, port
// and socket must all agree.
bool SameDatabase(const ConnectionSettings& a, const ConnectionSettings& b) {
    if (DialectOf(a.kind) != DialectOf(b.kind)) return false;
    if (a.server.isEmpty() && b.server.isEmpty() && a.socket.isEmpty() == b.socket.isEmpty() &&
        DialectOf(a.kind) != SqlDialect::MySql)
        return QFileInfo(a.database).absoluteFilePath() == QFileInfo(b.database).absoluteFilePath();
    return a.database == b.database && a.server == b.server && a.port == b.port &&
           a.socket == b.socket;
}
}  // namespace

TFfunCopy::TFfunCopy(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Kopiowanie baz danych");
    resize(640, 460);
    auto* body = new QVBoxLayout(this);
    Lbaza = new QLabel(this);
    Lbaza->setWordWrap(true);
    body->addWidget(Lbaza);
    auto* form = new QFormLayout;
    CBkier = new QComboBox(this);
    CBkier->addItems({"Z bieżącej bazy do bazy wskazanej", "Z bazy wskazanej do bieżącej bazy"});
    form->addRow("Kierunek kopiowania:", CBkier);
    CBbaza = new QComboBox(this);
    CBbaza->addItems({"Plik bazy danych (SQLite)", "MySQL / MariaDB", "Firebird"});
    form->addRow("Rodzaj bazy wskazanej:", CBbaza);
    auto* fileRow = new QHBoxLayout;
    Ebaza = new QLineEdit(this);
    MarkInputField(Ebaza);
    Bplik = new QPushButton("...", this);
    Bplik->setFixedWidth(32);
    fileRow->addWidget(Ebaza);
    fileRow->addWidget(Bplik);
    form->addRow("Plik lub nazwa bazy:", fileRow);
    Esrv = new QLineEdit(this);
    form->addRow("Serwer:", Esrv);
    Eport = new QLineEdit(this);
    InstallKeyFilter(Eport, KeyFilterKind::Integer);
    form->addRow("Port:", Eport);
    Esock = new QLineEdit(this);
    form->addRow("Gniazdo (MySQL):", Esock);
    Euser = new QLineEdit(this);
    form->addRow("Użytkownik:", Euser);
    Ehasl = new QLineEdit(this);
    Ehasl->setEchoMode(QLineEdit::Password);
    form->addRow("Hasło:", Ehasl);
    auto* firmRow = new QHBoxLayout;
    CBfirma = new QComboBox(this);
    CBfirma->setEditable(false);
    Bfirmy = new QPushButton("Pobierz listę firm", this);
    firmRow->addWidget(CBfirma, 1);
    firmRow->addWidget(Bfirmy);
    form->addRow("Firma:", firmRow);
    body->addLayout(form);
    Lstan = new QLabel(this);
    Lstan->setWordWrap(true);
    body->addWidget(Lstan);
    body->addStretch();
    auto* buttons = new QHBoxLayout;
    Bkop = new QPushButton("Kopiuj", this);
    Bkon = new QPushButton("Zamknij", this);
    buttons->addWidget(Bkop);
    buttons->addStretch();
    buttons->addWidget(Bkon);
    body->addLayout(buttons);

    connect(CBbaza, &QComboBox::currentIndexChanged, this, &TFfunCopy::CBbazaChange);
    // The firms listed belong to the source, and a change of direction changes the source, so the
    // old list no longer applies.
    connect(CBkier, &QComboBox::currentIndexChanged, this, [this] { CBfirma->clear(); });
    connect(Bplik, &QPushButton::clicked, this, &TFfunCopy::BplikClick);
    connect(Bfirmy, &QPushButton::clicked, this, &TFfunCopy::BfirmyClick);
    connect(Bkop, &QPushButton::clicked, this, &TFfunCopy::BkopClick);
    connect(Bkon, &QPushButton::clicked, this, &QDialog::reject);
    // The items were added before the signal was connected, so the fields are set for the first
    // kind by hand.
    CBbazaChange();
}

void TFfunCopy::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    QString t = "Bieżąca baza danych: ";
    t += DM1 && DM1->IsOpen() ? DM1->Engine + " " + DM1->Settings().database
                              : QString("brak połączenia");
    Lbaza->setText(t);
    // Offers the session's firm at once, without fetching a list; firms already listed stay when
    // the window is shown again.
    if (CBfirma->count() == 0 && !SessionFirmPrefix.isEmpty()) CBfirma->addItem(SessionFirmPrefix);
}

// Enables the fields that the chosen kind uses. A plain file needs no server data, the socket is
// for MySQL alone, and Firebird keeps both the server fields and the file button, as its database
// is a file that may lie on a server.
void TFfunCopy::CBbazaChange() {
    const bool server = CBbaza->currentIndex() != 0;
    Esrv->setEnabled(server);
    Eport->setEnabled(server);
    Euser->setEnabled(server);
    Ehasl->setEnabled(server);
    Esock->setEnabled(CBbaza->currentIndex() == 1);
    Bplik->setEnabled(CBbaza->currentIndex() != 1);
}

void TFfunCopy::BplikClick() {
    const QString f = Ui().SaveFileName("Plik bazy danych", Ebaza->text(),
                                        "Bazy danych (*.db *.fdb);;Wszystkie (*)");
    if (!f.isEmpty()) Ebaza->setText(f);
}

bool TFfunCopy::IntoCurrent() const { return CBkier->currentIndex() == 1; }

// The result may be used only if error is empty afterwards; on a mistake the settings come back
// partly filled. Fields of another kind are not read, so a server typed before switching to a file
// has no effect.
ConnectionSettings TFfunCopy::OtherDatabase(QString* error) const {
    ConnectionSettings s;
    error->clear();
    s.kind = kKinds.value(CBbaza->currentIndex());
    s.database = Ebaza->text().trimmed();
    if (s.database.isEmpty()) {
        *error = "Podaj plik lub nazwę bazy danych";
        return s;
    }
    if (CBbaza->currentIndex() != 0) {
        s.server = Esrv->text().trimmed();
        s.user = Euser->text().trimmed();
        // Not trimmed, unlike the other fields, because spaces can be part of a password.
        s.password = Ehasl->text();
        if (!Eport->text().trimmed().isEmpty()) {
            bool ok = false;
            // An empty field skips this and leaves the default port. Otherwise 1 to 65535 is
            // accepted: "0" and "70000" are refused.
            s.port = Eport->text().trimmed().toInt(&ok);
            if (!ok || s.port <= 0 || s.port > 65535) *error = "Niepoprawny numer portu";
        }
    }
    if (CBbaza->currentIndex() == 1) {
        s.socket = Esock->text().trimmed();
        // Asked of MySQL only, where the field holds a name; for the other kinds it may be a path,
        // whose slashes and dots are normal.
        if (!IsSafeIdentifier(s.database, 64)) *error = "Niedozwolona nazwa bazy danych";
    }
    return s;
}

// Checks run from the cheapest on, and nothing is created or opened until the settings are
// complete and differ from the current database. A missing source file is reported here; a source
// on a server is left for OpenSecond to find.
bool TFfunCopy::OpenOther(QString* error) {
    if (!DM1 || !DM1->IsOpen()) {
        *error = "Brak połączenia z bazą danych";
        return false;
    }
    const ConnectionSettings s = OtherDatabase(error);
    if (!error->isEmpty()) return false;
    // The copy replaces the firm's data in the target, so source and target must not be the same
    // database. This stands before CreateDatabase, which is called for a target.
    if (SameDatabase(s, DM1->Settings())) {
        *error = "Wskazana baza jest bazą bieżącą";
        return false;
    }
    // The target of a copy is made when it does not exist; a source must exist.
    if (!IntoCurrent()) {
        if (!CreateDatabase(s, error)) return false;
    } else if (s.server.isEmpty() && DialectOf(s.kind) != SqlDialect::MySql &&
               !QFileInfo::exists(s.database)) {
        *error = "Nie znaleziono pliku " + s.database;
        return false;
    }
    return DM1->OpenSecond(s, error);
}

// Lists the firms of the source. When that is the current database the other one is not opened, so
// its fields may still be empty. The list is cleared first, and a failed connection leaves it
// empty.
void TFfunCopy::BfirmyClick() {
    QString error;
    CBfirma->clear();
    if (IntoCurrent()) {
        if (!OpenOther(&error)) {
            ShowNotice("Nie można połączyć się z bazą danych." + QString("\n\n") + error);
            return;
        }
        CBfirma->addItems(FirmPrefixesOf(2));
        DM1->CloseSecond();
    } else {
        CBfirma->addItems(FirmPrefixesOf(0));
    }
    if (CBfirma->count() == 0) ShowNotice("W bazie źródłowej nie ma żadnej firmy");
}

void TFfunCopy::BkopClick() {
    const QString firm = CBfirma->currentText().trimmed();
    if (firm.isEmpty()) {
        MH("Wybierz firmę", CBfirma);
        return;
    }
    QString error;
    if (!OpenOther(&error)) {
        ShowNotice("Nie można połączyć się z bazą danych." + QString("\n\n") + error);
        return;
    }
    const int source = IntoCurrent() ? 2 : 0;
    const int target = IntoCurrent() ? 0 : 2;
    // The question is asked only when the firm is already in the target; a firm new to it replaces
    // nothing and is copied at once.
    const bool targetHasFirm = FirmPrefixesOf(target).contains(firm);
    if (targetHasFirm &&
        AskYesNoDefaultNo("Dane firmy " + firm + " w bazie " +
                          (IntoCurrent() ? QString("bieżącej") : QString("wskazanej")) +
                          " zostaną zastąpione kopiowanymi danymi.\n\nCzy kopiować ?") != mrYes) {
        DM1->CloseSecond();
        // Refusing counts as an ordinary end: no message, but the second connection has been
        // closed.
        return;
    }
    DbCopyResult r;
    {
        TProgressWindow progress(this, "Kopiowanie bazy danych");
        r = CopyFirmData(
            firm, source, target, [&](const QString& table, qint64 rows, int i, int n) {
                // The share of tables as a percentage: i = 5 of n = 20 gives 25. With no tables it
                // is 0, which avoids a division by zero.
                return progress.Step(QString("Tabela %1: %2 wierszy").arg(table).arg(rows),
                                     n > 0 ? i * 100 / n : 0);
            });
    }
    // Closed before the result is examined, so success, failure and cancelling all leave only the
    // session's connection. The progress window is gone by now as well, since its block has ended.
    DM1->CloseSecond();
    if (!r.ok) {
        Lstan->setText("Nie skopiowano danych.");
        // A user who cancelled knows why the copy stopped, so the label alone says that nothing
        // was copied and no notice appears.
        if (!r.cancelled) ShowNotice("Nie skopiowano danych." + QString("\n\n") + r.error);
        return;
    }
    const QString t = QString("Skopiowano dane firmy %1: tabel %2, wierszy %3.")
                          .arg(firm)
                          .arg(r.tables.size())
                          .arg(r.Rows());
    Lstan->setText(t);
    // The open firm's data have been replaced under the session's cached settings.
    ShowNotice(IntoCurrent() ? t + "\n\nUruchom program ponownie." : t);
}

}  // namespace trovela
