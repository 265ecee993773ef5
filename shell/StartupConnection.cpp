// The connection keys of Param.ini, the connection they describe and the passwords of the
// installation.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/Ini.h"
#include "core/Paths.h"
#include "core/Secrets.h"
#include "shell/Startup.h"

namespace trovela {

namespace {

constexpr const char* Section = "PARAM";

QString Key(const TIni& ini, const char* key, const QString& def = {}) {
    return ini.ReadString(Section, key, def);
}

// A stored password of Param.ini; a missing key gives the default.
QString PasswordKey(const TIni& ini, const char* section, const char* key, const QString& def) {
    if (!ini.ValueExists(section, key)) return def;
    return ReadPassword(ini.ReadString(section, key));
}

// Reads from LMDIni(), whichever settings object the caller of ReadConnectionKeys passed in.
QString InstallationPassword(const char* key, const char* reference) {
    return PasswordKey(LMDIni(), InstallationSection, key, QString::fromUtf8(reference));
}

}  // namespace

// Any text that is neither blank nor one of the four names counts as OlderMsSql, so both "SQL" and
// a misspelt name end there. " mydsn " gives MySql, since blanks and letter case are dropped
// first.
DatabaseKindCode KindCodeOf(const QString& baza) {
    const QString k = baza.trimmed().toUpper();
    if (k.isEmpty()) return DatabaseKindCode::Embedded;
    if (k == "DSN") return DatabaseKindCode::Odbc;
    if (k == "MSDSN") return DatabaseKindCode::MsSql;
    if (k == "MYDSN") return DatabaseKindCode::MySql;
    if (k == "FBDSN") return DatabaseKindCode::Firebird;
    return DatabaseKindCode::OlderMsSql;
}

QString KindText(DatabaseKindCode code, const QString& olderText) {
    switch (code) {
        case DatabaseKindCode::Embedded:
            return {};
        case DatabaseKindCode::Odbc:
            return "DSN";
        case DatabaseKindCode::MsSql:
            return "MSDSN";
        case DatabaseKindCode::MySql:
            return "MYDSN";
        case DatabaseKindCode::Firebird:
            return "FBDSN";
        case DatabaseKindCode::OlderMsSql:
            // The old text is kept only when it reads back as OlderMsSql. With "MYDSN" as
            // olderText the result is "SQL", because writing "MYDSN" would turn the kind into
            // MySql at the next read.
            return KindCodeOf(olderText) == DatabaseKindCode::OlderMsSql ? olderText.trimmed()
                                                                         : QString("SQL");
    }
    return {};
}

QString DefaultServerPassword() { return InstallationPassword("DBHASL", "bodmeti"); }
QString DefaultOdbcPassword() { return InstallationPassword("ODBCHA", "vr$mopu"); }
QString AdminInitialPassword() { return InstallationPassword("ADMHASL", "tovek"); }

TConnectionKeys ReadConnectionKeys(const TIni& ini) {
    // The member initialisers of the struct supply the defaults: k.DBUSER is passed as its own
    // default, so a missing key leaves "root".
    TConnectionKeys k;
    k.DBUSER = Key(ini, "DBUSER", k.DBUSER);
    // Falls back in two steps: the key of section PARAM, then the installation's password, which
    // has a built-in value of its own.
    k.DBHASL = PasswordKey(ini, Section, "DBHASL", DefaultServerPassword());
    k.DBPORT = Key(ini, "DBPORT");
    k.DBBAZA = Key(ini, "DBBAZA");
    k.SRV = Key(ini, "SRV");
    k.SRVBAZA = Key(ini, "SRVBAZA", k.SRVBAZA);
    k.BAZA = Key(ini, "BAZA");
    k.ODBCNAZ = Key(ini, "ODBCNAZ", k.ODBCNAZ);
    k.ODBCBA = Key(ini, "ODBCBA", k.ODBCBA);
    k.ODBCUZ = Key(ini, "ODBCUZ", k.ODBCUZ);
    k.ODBCHA = PasswordKey(ini, Section, "ODBCHA", DefaultOdbcPassword());
    k.PLIKBAZY = Key(ini, "PLIKBAZY");
    return k;
}

bool WriteConnectionKeys(TIni& ini, const TConnectionKeys& k) {
    // Both passwords are converted before the first write, so a failure leaves the settings as
    // they were instead of half changed.
    const QString dbPassword = StorePassword(k.DBHASL);
    const QString odbcPassword = StorePassword(k.ODBCHA);
    // An empty result is a failure only for a password that was not empty; having no password is a
    // valid setting.
    if ((!k.DBHASL.isEmpty() && dbPassword.isEmpty()) ||
        (!k.ODBCHA.isEmpty() && odbcPassword.isEmpty()))
        return false;
    ini.WriteString(Section, "BAZA", k.BAZA);
    ini.WriteString(Section, "SRV", k.SRV);
    ini.WriteString(Section, "SRVBAZA", k.SRVBAZA);
    ini.WriteString(Section, "DBUSER", k.DBUSER);
    ini.WriteString(Section, "DBHASL", dbPassword);
    ini.WriteString(Section, "DBPORT", k.DBPORT);
    ini.WriteString(Section, "DBBAZA", k.DBBAZA);
    ini.WriteString(Section, "ODBCNAZ", k.ODBCNAZ);
    ini.WriteString(Section, "ODBCBA", k.ODBCBA);
    ini.WriteString(Section, "ODBCUZ", k.ODBCUZ);
    ini.WriteString(Section, "ODBCHA", odbcPassword);
    // The default path is not stored: the key is removed, and LocalDatabaseFile goes on working
    // the path out from DataFolder(). cleanPath makes spellings such as "dir/./trovela.db" and
    // "dir/trovela.db" compare equal.
    if (k.PLIKBAZY.trimmed().isEmpty() ||
        QDir::cleanPath(k.PLIKBAZY.trimmed()) == QDir::cleanPath(DefaultDatabaseFile()))
        ini.DeleteKey(Section, "PLIKBAZY");
    else
        ini.WriteString(Section, "PLIKBAZY", k.PLIKBAZY.trimmed());
    return true;
}

void ProtectPlainPasswords(TIni& ini) {
    // The settings file and the embedded database are the user's alone. Later writes of the
    // settings keep the mode of the file they replace; the database is made here (empty) before
    // the engine opens it, and its journal and write-ahead log take its mode.
    EnsureOwnerOnlyFile(ini.FileName());
    const TConnectionKeys connection = ReadConnectionKeys(ini);
    if (KindCodeOf(connection.BAZA) == DatabaseKindCode::Embedded) {
        const QString file = LocalDatabaseFile(connection);
        // The database file is handled only when its folder exists, so a path into a missing
        // folder is passed over. The side files below are restricted if present and not created.
        if (QFileInfo(QFileInfo(file).absolutePath()).isDir()) EnsureOwnerOnlyFile(file);
        for (const char* suffix : {"-wal", "-shm", "-journal"})
            if (QFile::exists(file + suffix)) RestrictToOwner(file + suffix);
    }
    struct Stored {
        const char* section;
        const char* key;
    };
    const Stored keys[] = {{Section, "DBHASL"},
                           {Section, "ODBCHA"},
                           {InstallationSection, "ADMHASL"},
                           {InstallationSection, "DBHASL"},
                           {InstallationSection, "ODBCHA"}};
    for (const Stored& k : keys) {
        // A missing key is left missing, so that the installation default goes on applying to it.
        if (!ini.ValueExists(k.section, k.key)) continue;
        const QString v = ini.ReadString(k.section, k.key);
        // Values already in the stored form are skipped, which makes a repeated run harmless to
        // them; converting one twice would give back the wrong password.
        if (v.isEmpty() || IsStoredPassword(v)) continue;
        const QString stored = StorePassword(v);
        // When the conversion fails the old value stays, since writing the empty result would lose
        // the password.
        if (!stored.isEmpty()) ini.WriteString(k.section, k.key, stored);
    }
}

QString DefaultDatabaseFile() { return QDir(DataFolder()).filePath("trovela.db"); }

QString LocalDatabaseFile(const TConnectionKeys& keys) {
    const QString f = keys.PLIKBAZY.trimmed();
    return f.isEmpty() ? DefaultDatabaseFile() : f;
}

// Takes the keys by reference because the older layout may extend k.SRV; the other kinds leave
// them unchanged.
ConnectionSettings ConnectionSettingsOf(TConnectionKeys& k) {
    ConnectionSettings s;
    // An empty or unreadable DBPORT gives 0, and the SQL Server text below then has no PORT part.
    const int port = k.DBPORT.trimmed().toInt();
    switch (KindCodeOf(k.BAZA)) {
        case DatabaseKindCode::Embedded:
            s.kind = "";
            s.database = LocalDatabaseFile(k);
            break;
        case DatabaseKindCode::Odbc:
            s.kind = "DSN";
            // With the default keys this is "DSN=quilmoro;DATABASE=baza".
            s.database = "DSN=" + k.ODBCNAZ + ";DATABASE=" + k.ODBCBA;
            s.user = k.ODBCUZ;
            s.password = k.ODBCHA;
            break;
        case DatabaseKindCode::MsSql:
        case DatabaseKindCode::OlderMsSql: {
            const bool older = KindCodeOf(k.BAZA) == DatabaseKindCode::OlderMsSql;
            // "BIURO" becomes "BIURO\quilmoro". A second call finds the backslash and adds
            // nothing, so the keys can be passed here repeatedly.
            if (older && !k.SRV.contains('\\')) k.SRV += "\\quilmoro";
            s.kind = "MSDSN";
            s.server = k.SRV;
            // The older layout addresses a named instance, so DBPORT is ignored there. It also
            // takes its database, user and password from SRVBAZA, ODBCUZ and ODBCHA, where the
            // newer one uses DBBAZA, DBUSER and DBHASL.
            s.port = older ? 0 : port;
            // For the newer layout with server "S1", port 1433 and database "firma" the text
            // begins "DRIVER={FreeTDS};SERVER=S1;PORT=1433;DATABASE=firma".
            s.database = "DRIVER={FreeTDS};SERVER=" + k.SRV +
                         (s.port > 0 ? ";PORT=" + QString::number(s.port) : QString()) +
                         ";DATABASE=" + (older ? k.SRVBAZA : k.DBBAZA) +
                         ";TDS_Version=7.4;ClientCharset=UTF-8";
            s.user = older ? k.ODBCUZ : k.DBUSER;
            s.password = older ? k.ODBCHA : k.DBHASL;
            break;
        }
        case DatabaseKindCode::MySql:
        case DatabaseKindCode::Firebird:
            s.kind = KindCodeOf(k.BAZA) == DatabaseKindCode::MySql ? "MYDSN" : "FBDSN";
            s.server = k.SRV;
            s.port = port;
            s.database = k.DBBAZA;
            s.user = k.DBUSER;
            s.password = k.DBHASL;
            break;
    }
    return s;
}

}  // namespace trovela
