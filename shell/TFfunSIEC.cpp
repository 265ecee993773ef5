/*
 * Lets the user choose, test and store the database connection. SetKeys and Keys translate between
 * the input fields and a TConnectionKeys, the form in which the settings are read from and written
 * to the ini. Testing and saving both start from Keys(), so they work on the same values, but
 * neither triggers the other. The selected kind decides through CBbazaChange which fields can be
 * edited, and shownFile_ carries the file field's text from one showing to the next.
 */
#include "shell/TFfunSIEC.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/DbCreate.h"
#include "core/Globals.h"
#include "core/Ini.h"
#include "core/Ui.h"

namespace trovela {

TFfunSIEC::TFfunSIEC(QWidget* parent) : TEntryDialog(parent) {
    SetTitle("Wybór bazy danych");
    CBbaza = AddCombo("Rodzaj bazy:");
    CBbaza->setObjectName("CBbaza");
    CBbaza->addItems({"Lokalna baza danych na tym komputerze", "Źródło danych ODBC (DSN)",
                      "Microsoft SQL Server", "MySQL / MariaDB", "Firebird",
                      "Microsoft SQL Server (starszy układ)"});

    auto* fileRow = new QWidget;
    auto* fileLayout = new QHBoxLayout(fileRow);
    fileLayout->setContentsMargins(0, 0, 0, 0);
    Ebl = new QLineEdit(fileRow);
    Ebl->setObjectName("Ebl");
    Bbl = new QPushButton("...", fileRow);
    Bbl->setObjectName("Bbl");
    Bbl->setAutoDefault(false);
    fileLayout->addWidget(Ebl, 1);
    fileLayout->addWidget(Bbl);
    AddRow("Plik bazy danych:", fileRow);

    Esrv = AddLineEdit("Serwer:");
    Eport = AddLineEdit("Port:", 6);
    Ebaza = AddLineEdit("Baza danych:");
    Euser = AddLineEdit("Użytkownik:");
    Ehasl = AddLineEdit("Hasło:");
    Esrvbaza = AddLineEdit("Baza danych (starszy układ):");
    Eodbc = AddLineEdit("Źródło danych ODBC:");
    Eodbcba = AddLineEdit("Katalog ODBC:");
    Eodbcuz = AddLineEdit("Użytkownik ODBC:");
    Eodbcha = AddLineEdit("Hasło ODBC:");
    for (QLineEdit* e : {Ehasl, Eodbcha}) e->setEchoMode(QLineEdit::Password);
    const std::pair<QLineEdit*, const char*> names[] = {
        {Esrv, "Esrv"},       {Eport, "Eport"},       {Ebaza, "Ebaza"}, {Euser, "Euser"},
        {Ehasl, "Ehasl"},     {Esrvbaza, "Esrvbaza"}, {Eodbc, "Eodbc"}, {Eodbcba, "Eodbcba"},
        {Eodbcuz, "Eodbcuz"}, {Eodbcha, "Eodbcha"}};
    for (const auto& [edit, name] : names) edit->setObjectName(name);

    Lstan = AddRow({}, new QLabel);
    Lstan->setObjectName("Lstan");
    Lstan->setWordWrap(true);

    Btest = new QPushButton("Testuj połączenie", this);
    Btest->setObjectName("Btest");
    Btest->setAutoDefault(false);
    ButtonBar->insertWidget(1, Btest);

    connect(CBbaza, &QComboBox::currentIndexChanged, this, [this] { CBbazaChange(); });
    connect(Bbl, &QPushButton::clicked, this, [this] { BblClick(); });
    connect(Btest, &QPushButton::clicked, this, [this] { BtestClick(); });
    // addItems selected the first entry before the signal was connected, so the enabled states are
    // set here by hand.
    CBbazaChange();
}

// Decided anew at each use, so a caller may set Ini after construction, before the dialog is
// shown.
TIni& TFfunSIEC::IniFile() const { return Ini ? *Ini : LMDIni(); }

DatabaseKindCode TFfunSIEC::Kind() const {
    // Without a selection the index is -1, which counts as 0. The cast relies on the combo entries
    // keeping the order of the enum.
    return static_cast<DatabaseKindCode>(std::max(0, CBbaza->currentIndex()));
}

// Ebl is compared with the text noted at the last showing or closing: equal text is a leftover and
// gives way to the ini, different text came from the caller. A preset must be put back after
// SetKeys, which overwrites the field. An emptied field counts as no preset.
void TFfunSIEC::FormShow() {
    // A file the caller has put into Ebl since the last showing stays.
    const QString preset = Ebl->text() != shownFile_ ? Ebl->text() : QString();
    SetKeys(ReadConnectionKeys(IniFile()));
    if (!preset.isEmpty()) Ebl->setText(preset);
    shownFile_ = Ebl->text();
    Lstan->clear();
    for (QWidget* w : {static_cast<QWidget*>(CBbaza), static_cast<QWidget*>(Ebl)})
        MarkInputField(w);
    CBbaza->setFocus();
}

void TFfunSIEC::SetKeys(const TConnectionKeys& k) {
    const DatabaseKindCode code = KindCodeOf(k.BAZA);
    // The text is kept as it was read, so that Keys() can hand it to KindText when this kind is
    // saved again.
    if (code == DatabaseKindCode::OlderMsSql) olderKindText_ = k.BAZA.trimmed();
    CBbaza->setCurrentIndex(static_cast<int>(code));
    Ebl->setText(QDir::toNativeSeparators(LocalDatabaseFile(k)));
    Esrv->setText(k.SRV);
    Eport->setText(k.DBPORT);
    Ebaza->setText(k.DBBAZA);
    Euser->setText(k.DBUSER);
    Ehasl->setText(k.DBHASL);
    Esrvbaza->setText(k.SRVBAZA);
    Eodbc->setText(k.ODBCNAZ);
    Eodbcba->setText(k.ODBCBA);
    Eodbcuz->setText(k.ODBCUZ);
    Eodbcha->setText(k.ODBCHA);
    // currentIndexChanged is not emitted when the new index equals the old one, so the handler is
    // called here for that case.
    CBbazaChange();
}

TConnectionKeys TFfunSIEC::Keys() const {
    TConnectionKeys k;
    k.BAZA = KindText(Kind(), olderKindText_);
    k.PLIKBAZY = QDir::fromNativeSeparators(Ebl->text().trimmed());
    k.SRV = Esrv->text().trimmed();
    k.DBPORT = Eport->text().trimmed();
    k.DBBAZA = Ebaza->text().trimmed();
    k.DBUSER = Euser->text().trimmed();
    // Passwords are not trimmed, since a space at either end may belong to them.
    k.DBHASL = Ehasl->text();
    k.SRVBAZA = Esrvbaza->text().trimmed();
    k.ODBCNAZ = Eodbc->text().trimmed();
    k.ODBCBA = Eodbcba->text().trimmed();
    k.ODBCUZ = Eodbcuz->text().trimmed();
    k.ODBCHA = Eodbcha->text();
    return k;
}

// Disabled fields keep their text and Keys() still reads them, so switching the kind back and
// forth loses no entry. The older SQL Server kind uses Esrv and Esrvbaza together with the account
// fields of ODBC.
void TFfunSIEC::CBbazaChange() {
    const DatabaseKindCode code = Kind();
    const bool file = code == DatabaseKindCode::Embedded;
    const bool odbc = code == DatabaseKindCode::Odbc;
    const bool server = code == DatabaseKindCode::MsSql || code == DatabaseKindCode::MySql ||
                        code == DatabaseKindCode::Firebird;
    const bool older = code == DatabaseKindCode::OlderMsSql;
    Ebl->setEnabled(file);
    Bbl->setEnabled(file);
    for (QLineEdit* e : {Eport, Ebaza, Euser, Ehasl}) e->setEnabled(server);
    Esrv->setEnabled(server || older);
    Esrvbaza->setEnabled(older);
    for (QLineEdit* e : {Eodbc, Eodbcba}) e->setEnabled(odbc);
    for (QLineEdit* e : {Eodbcuz, Eodbcha}) e->setEnabled(odbc || older);
    Lstan->clear();
}

void TFfunSIEC::BblClick() {
    const QString f = Ui().SaveFileName("Plik bazy danych", Ebl->text(),
                                        "Baza danych (*.db);;Wszystkie pliki (*)");
    if (!f.isEmpty()) Ebl->setText(QDir::toNativeSeparators(f));
}

bool TFfunSIEC::BtestClick() {
    TConnectionKeys keys = Keys();
    const DatabaseKindCode code = Kind();
    const ConnectionSettings s = ConnectionSettingsOf(keys);
    if (code == DatabaseKindCode::Embedded) {
        const QFileInfo fi(s.database);
        if (s.database.isEmpty()) {
            MH("Podaj plik bazy danych", Ebl);
            return false;
        }
        if (!fi.exists()) {
            // A folder that exists is only asked whether it is writable. A missing one is created
            // on the spot, so the test itself can leave a new folder behind; if mkpath fails, the
            // answer is false.
            const bool writable =
                QFileInfo(fi.absolutePath()).isWritable() ||
                (!QFileInfo::exists(fi.absolutePath()) && QDir().mkpath(fi.absolutePath()));
            Lstan->setText(writable ? "Plik bazy danych zostanie utworzony przy starcie programu."
                                    : "Brak dostępu do folderu " + fi.absolutePath());
            if (!writable) ShowNotice(Lstan->text());
            return writable;
        }
    }
    // DbEngine is global. Its value is noted before the probe opens and put back once the probe is
    // gone, so the test does not change the engine the rest of the program sees.
    const QString engineBefore = DbEngine;
    auto restore = [&] { DbEngine = engineBefore; };
    BusyCursorOn();
    QString error;
    bool ok = false;
    {
        TDM1 probe;
        ok = probe.Open(s, &error);
        // Creation is offered for these two kinds only. After Yes a second Open decides the
        // result; if CreateDatabase fails, its message replaces the first one, and after No the
        // first error is reported. The busy cursor is switched off while the question waits.
        if (!ok && (code == DatabaseKindCode::MySql || code == DatabaseKindCode::Firebird)) {
            BusyCursorOff();
            const int answer = AskYesNoDefaultNo("Nie można połączyć się z bazą danych.\n\n" +
                                                 error + "\n\nCzy utworzyć nową bazę danych ?");
            BusyCursorOn();
            QString createError;
            if (answer == mrYes) {
                if (CreateDatabase(s, &createError))
                    ok = probe.Open(s, &error);
                else
                    error = createError;
            }
        }
        probe.Close();
    }
    restore();
    BusyCursorOff();
    if (ok) {
        Lstan->setText("Połączenie z bazą danych działa poprawnie.");
        ShowNotice(Lstan->text());
    } else {
        Lstan->setText("Nie można połączyć się z bazą danych.");
        ShowNotice("Nie można połączyć się z bazą danych.\n\n" + error);
    }
    return ok;
}

// A missing file name or a failed write leaves the dialog open with its entries; CloseSaved is
// reached only after the keys are stored.
void TFfunSIEC::BzapClick() {
    const TConnectionKeys k = Keys();
    if (Kind() == DatabaseKindCode::Embedded && k.PLIKBAZY.isEmpty()) {
        MH("Podaj plik bazy danych", Ebl);
        return;
    }
    if (!WriteConnectionKeys(IniFile(), k)) {
        ShowNotice(
            "Nie zapisano ustawień bazy danych: hasła nie mogą zostać zaszyfrowane "
            "(brak dostępu do pliku klucza w folderze ustawień).");
        return;
    }
    ShowNotice(
        "Zapisano ustawienia bazy danych.\nZostaną użyte przy następnym uruchomieniu "
        "programu.");
    CloseSaved();
}

// accept() and reject() of QDialog both end here, so the text is noted on cancel too. Otherwise a
// path typed and then cancelled would look like a caller's preset at the next showing.
void TFfunSIEC::done(int result) {
    shownFile_ = Ebl->text();
    TEntryDialog::done(result);
}

}  // namespace trovela
