#include "exchange/sync/SyncRun.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include "core/Globals.h"
#include "core/Ini.h"
#include "core/Secrets.h"
#include "core/Texts.h"
#include "core/Values.h"
#include "database/FirmSetup.h"
#include "database/Schema.h"
#include "exchange/replication/RunLease.h"
#include "shell/Startup.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

constexpr int MobileTag = 0;
constexpr int CompanyTag = 2;

// The columns of the firm's row copied from the company database into the mobile one. The
// mailbox password (HaE) is not among them: it is stored under the office installation's own key,
// cannot be read here, and would replace the one entered on the mobile installation.
const QStringList& CopiedFirmColumns() {
    static const QStringList cols = {"NS",   "Nazw", "Nazw2", "Ulic", "KodP",  "Mias", "NIPx",
                                     "NIPVAT", "NIP", "Reg",  "T1",   "T2",    "fax",  "Mail",
                                     "WWW",  "GG",   "Bank",  "BankN", "Swift", "UzE",
                                     "SeE",  "AuE",  "AdE",   "PoE",  "SSLE"};
    return cols;
}

QString Html(const QString& s) { return s.toHtmlEscaped(); }

void Status(SyncSession& s, const QString& text, int image) {
    if (s.addStatus) s.addStatus(text, image);
}

bool Fail(SyncSession& s, const QString& error) {
    s.error = error;
    return false;
}

}  // namespace

QString SyncRulesTextOf(const SyncRuleLetters& r) {
    return MakeTag(r.KL, "KL") + MakeTag(r.TO, "TO") + MakeTag(r.DO, "DO");
}

SyncRuleLetters SyncRulesOf(const QString& text) {
    SyncRuleLetters r;
    for (const auto& [tag, target] :
         {std::pair{"KL", &r.KL}, std::pair{"TO", &r.TO}, std::pair{"DO", &r.DO}}) {
        const QString v = GetTagValue(text, tag);
        *target = v.isEmpty() ? QString("W") : v;
    }
    return r;
}

bool ReadOfficeDatabase(const QString& paramIni, OfficeDatabase* out, QString* notice,
                        const QString& typedPassword) {
    *out = {};
    if (paramIni.trimmed().isEmpty() || !QFileInfo(paramIni).isFile()) {
        *notice = "Nie znaleziono pliku parametrów bazy danych";
        return false;
    }
    const TIni ini(paramIni);
    // The passwords of the office file are in their stored form; they are read for the
    // connection only and never written anywhere.
    TConnectionKeys keys = ReadConnectionKeys(ini);
    const DatabaseKindCode kind = KindCodeOf(keys.BAZA);
    // A password stored under another installation's key reads as "" here.
    const bool odbcUser = kind == DatabaseKindCode::Odbc || kind == DatabaseKindCode::OlderMsSql;
    for (const auto& [key, value] :
         {std::pair{"DBHASL", &keys.DBHASL}, std::pair{"ODBCHA", &keys.ODBCHA}}) {
        const bool used = kind != DatabaseKindCode::Embedded && (key == QLatin1String("ODBCHA")) == odbcUser;
        const QString stored = ini.ReadString("PARAM", key);
        if (!used || !IsStoredPassword(stored) || !ReadPassword(stored).isEmpty()) continue;
        if (typedPassword.isEmpty()) {
            *notice = OfficePasswordUnreadable;
            return false;
        }
        *value = typedPassword;
    }
    const QString folder = QFileInfo(paramIni).absolutePath();
    if (kind == DatabaseKindCode::Embedded) {
        // The office's database file as it names it, else the default file beside its Param.ini.
        QString file = keys.PLIKBAZY.trimmed();
        if (file.isEmpty() || !QFileInfo(file).isFile())
            file = QDir(folder).filePath("trovela.db");
        if (!QFileInfo(file).isFile()) {
            *notice = "Nie znaleziono pliku bazy danych w folderze " + QDir::toNativeSeparators(folder);
            return false;
        }
        out->settings.kind = "";
        out->settings.database = file;
        out->engine = "A";
        return true;
    }
    if (kind == DatabaseKindCode::MySql || kind == DatabaseKindCode::Firebird) {
        const bool mysql = kind == DatabaseKindCode::MySql;
        // Firebird's embedded engine opens a file with no server.
        if (mysql && keys.SRV.trimmed().isEmpty()) {
            *notice = "Nie podano adresu serwera";
            return false;
        }
        if (keys.DBBAZA.trimmed().isEmpty()) {
            *notice = "Nie podano nazwy bazy";
            return false;
        }
        if (keys.DBUSER.trimmed().isEmpty()) {
            *notice = "Nie podano Użytkownika";
            return false;
        }
        if (keys.DBHASL.isEmpty() && (mysql || !keys.SRV.trimmed().isEmpty())) {
            *notice = "Nie podano Hasła";
            return false;
        }
        out->engine = mysql ? "M" : "F";
    } else {
        out->engine = "A";
    }
    out->settings = ConnectionSettingsOf(keys);
    return true;
}

QList<SyncFirm> CompanyFirms() {
    QList<SyncFirm> firms;
    TDataSet ds(CompanyTag);
    if (!OpenQuery(ds, "SELECT NS, Alias FROM firmy ORDER BY NS")) return firms;
    for (; !ds.Eof(); ds.Next()) firms.append({ds.Str("NS"), ds.Str("Alias")});
    return firms;
}

QString CompanyFirmInfo(const QString& alias) {
    TDataSet ds(CompanyTag);
    if (!OpenQuery(ds, "SELECT Nazw, Mias, Ulic, NIP FROM firmy WHERE Alias = ?", {alias}) ||
        ds.Eof())
        return {};
    return Html(ds.Str("Nazw")) + "<BR>" + Html(ds.Str("Mias")) + " " + Html(ds.Str("Ulic")) +
           "<BR>" + Html(ds.Str("NIP"));
}

bool CompanyFirmRules(const QString& alias, SyncRuleLetters* out) {
    if (!FirmPrefixProblem(alias).isEmpty()) return false;
    TDataSet ds(CompanyTag);
    if (!OpenQuery(ds,
                   "SELECT Nazw FROM " + alias.toLower() +
                       "defs WHERE Pole = 'SYNCDEF' AND Anul <> 'T'") ||
        ds.Eof())
        return false;
    *out = SyncRulesOf(ds.Str("Nazw"));
    return true;
}

qint64 TakeSessionNumbers(const QString& alias) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        Transaction tx(CompanyTag);
        if (!tx.Started()) return 0;
        const QVariant last = QueryValue("SELECT MAX(ID) FROM " + Tab("logfirmy"), {}, CompanyTag);
        if (!LastExecError.isEmpty() && !last.isValid()) return 0;
        const qint64 n = (last.isNull() ? 0 : last.toLongLong()) + 1;
        bool ok = true;
        for (qint64 id : {n, n + 1})
            ok = ok && InsertRow("logfirmy",
                                 {{"ID", id},
                                  {"Data", QDate::currentDate().toString("yyyyMMdd")},
                                  {"Firma", alias},
                                  {"Uz", CurrentUserAlias},
                                  {"akt", "N"},
                                  {"anul", "N"},
                                  {"wers", id}},
                                 CompanyTag) == 1;
        // Another station took the number first (the log's key is unique): take the next one.
        if (ok && tx.Commit()) return n;
    }
    return 0;
}

bool RunSynchronisation(const SyncRunRequest& r, SyncSession& s, bool* created) {
    if (created) *created = false;
    const QString prefixProblem = FirmPrefixProblem(r.alias);
    if (!prefixProblem.isEmpty()) return Fail(s, prefixProblem);

    // The company's firm row; a firm that is gone is not copied.
    TDataSet company(CompanyTag);
    if (!OpenQuery(company, "SELECT * FROM firmy WHERE Alias = ?", {r.alias}))
        return Fail(s, LastExecError);
    if (company.Eof())
        return Fail(s, "Nie znaleziono firmy " + r.name + " w bazie na komputerze");
    const int companyVersion = VariantToInt(company.Field("WersBaza"));
    Status(s, "Znaleziono bazę dla firmy - " + r.name, 23);

    // The firm's row in the mobile database.
    if (!CreateFirmyTable(MobileTag)) return Fail(s, LastExecError);
    TDataSet local(MobileTag);
    if (!OpenQuery(local, "SELECT ID FROM firmy WHERE Alias = ?", {r.alias}))
        return Fail(s, LastExecError);
    const bool isNew = local.Eof();
    const QString localId = isNew ? company.Str("ID") : local.Str("ID");
    local.Close();
    Row values;
    for (const QString& c : CopiedFirmColumns())
        values.append({c, c == "PoE" ? QVariant(VariantToInt(company.Field(c)))
                                     : QVariant(company.Str(c))});
    values << Row{{"Hasl", MobileCopyMark}, {"Akt", "T"}, {"Anul", "N"}, {"Wers", 0}};
    company.Close();
    if (isNew) {
        Status(s, "Założono bazę dla firmy - " + r.name, 23);
        values << Row{{"ID", localId}, {"Alias", r.alias}, {"WersBaza", 2}};
        if (InsertRow("firmy", values, MobileTag) != 1) return Fail(s, LastExecError);
        LMDIni().WriteString("PARAM", "FIRMA", r.name);
    } else if (UpdateRows("firmy", values, "ID = ?", {localId}, MobileTag) != 1) {
        return Fail(s, LastExecError);
    }
    if (created) *created = isNew;

    // The session follows the synchronised firm; its prefix is the alias in lower case.
    if (!SetSessionFirmPrefix(r.alias)) return Fail(s, FirmPrefixProblem(r.alias));
    CurrentFirmName = r.name;
    LastFirmName = r.name;

    // The firm's tables in the mobile database: made when new, brought up to date otherwise.
    if (isNew && !CreateFirmTables(SessionFirmPrefix, MobileTag)) return Fail(s, LastExecError);
    const int mobileVersion = isNew ? 2 : StoredSchemaVersion(SessionFirmPrefix, MobileTag);
    if (mobileVersion < CurrentSchemaVersion &&
        !UpgradeFirmTables(mobileVersion, SessionFirmPrefix, MobileTag))
        return Fail(s, LastExecError);

    LMDIni().WriteString("PARAM", "SYNCLAST",
                         QLocale(QLocale::Polish).toString(QDate::currentDate(), "dd MMM yyyy"));
    LMDIni().WriteString("PARAM", "SYNCFIR", r.name);

    // The company's tables at the program's version.
    if (companyVersion < CurrentSchemaVersion &&
        !UpgradeFirmTables(companyVersion, SessionFirmPrefix, CompanyTag))
        return Fail(s, LastExecError);

    // One synchronisation of the firm at a time: the numbers of a run that started earlier and
    // wrote later would lie below the marks that the other run's pulls have already passed, and
    // its rows would never reach that mobile.
    ExchangeRunLease lease("synchronizacja", CompanyTag);
    QString refusal;
    if (!lease.Take(&refusal)) return Fail(s, refusal);
    const auto outerProgress = s.progress;
    s.progress = [&lease, outerProgress](int position, qint64 done, qint64 total) {
        lease.Renew();
        return outerProgress ? outerProgress(position, done, total) : true;
    };
    struct RestoreProgress {
        SyncSession& s;
        std::function<bool(int, qint64, qint64)> keep;
        ~RestoreProgress() { s.progress = keep; }
    } restore{s, outerProgress};

    s.number = TakeSessionNumbers(r.alias);
    if (s.number <= 0) return Fail(s, LastExecError);
    Status(s, "Autoryzacja  [" + QString::number(s.number) + " / " +
                  QString::number(companyVersion) + " ]",
           32);
    if (!RunSyncPasses(s)) return false;
    Status(s, "*** Zakończono synchronizacje", 40);
    return true;
}

}  // namespace trovela
