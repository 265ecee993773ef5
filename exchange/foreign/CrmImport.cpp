/*
 * Copies companies, persons, visits, tenders and tender packages from a CRM data source into the
 * program's own tables, and prepares the connections to that source and to a second server. The
 * kind chosen by the caller selects the source table, target table, key columns and column
 * mapping, which have to agree with each other. An import reads and checks the whole source before
 * it opens a transaction, so a bad row stops it before anything is written. User names, the
 * password and the driver name come from one section of the settings file.
 */
#include "exchange/foreign/CrmImport.h"

#include <QRegularExpression>

#include "core/Globals.h"
#include "core/Ini.h"
#include "core/Secrets.h"
#include "core/Ui.h"
#include "core/Values.h"

namespace trovela {

namespace {

constexpr const char* kSection = "INSTALACJA";

// An entry that exists but is empty counts as missing, so clearing it in the settings brings the
// default back.
QString Setting(const char* key, const QString& def) {
    const QString v = LMDIni().ReadString(kSection, QString::fromLatin1(key));
    return v.isEmpty() ? def : v;
}

bool PlainServerName(const QString& s) {
    // A host name with an optional instance after one backslash: "SRV-1\SQL_2" passes. A semicolon
    // would start a new part of the connection string and is refused; so is a comma, which rules
    // out "srv,1433".
    static const QRegularExpression ok("^[A-Za-z0-9._-]{1,100}(\\\\[A-Za-z0-9_$-]{1,50})?$");
    return ok.match(s).hasMatch();
}

// One target column and where its value comes from. An empty source selects the fixed value, which
// is stored as it is, without regard to type.
struct Mapping {
    QString target;
    QString source;  // "" for a fixed value
    QVariant fixed;
    char type = 't';  // 't' text, 'i' whole number, 'n' number
};

// For columns with the same name on both sides. The type applies to the whole list, so a numeric
// column has to be added separately or corrected afterwards.
QList<Mapping> Same(const QStringList& names, char type = 't') {
    QList<Mapping> out;
    for (const QString& n : names) out << Mapping{n, n, {}, type};
    return out;
}

Mapping Fixed(const char* target, const QVariant& value) { return {target, "", value, 't'}; }

// The lists are static, so the returned reference stays valid and each list is built once. The
// key, Anul and Wers are absent on purpose: ImportCrmTable adds them to the row itself.
const QList<Mapping>& MappingOf(CrmKind kind) {
    // A source column may feed several targets, as DZ does for LastW and DZ. Targets without a
    // source get an explicit blank, zero or letter.
    static const QList<Mapping> companies = {
        {"Alias", "Aliasf"}, {"Nazw", "Nazf"}, {"Nazw2", "Nazf2"}, {"Gr", "Rod"}, {"Ceg", "Ceg"},
        {"Ulic", "Ulicf"}, {"kodP", "Kodpf"}, {"Mias", "Miasf"}, Fixed("KAdr", "N"),
        Fixed("KUlic", ""), Fixed("KKodP", ""), Fixed("KMias", ""), {"T1", "T1f"},
        {"T2", "T2f"}, {"mail", "Emaif"}, Fixed("GG", ""), Fixed("WWW", ""), {"NIP", "NIP"},
        Fixed("NIPx", ""), Fixed("Reg", ""), {"LastW", "DZ"}, Fixed("Datnw", ""),
        Fixed("OsU", ""), Fixed("Osoba", ""), Fixed("Bank", ""), Fixed("BankN", ""),
        Fixed("Hasl", ""), Fixed("Rodz", "o"), Fixed("REGPES", "0"), Fixed("RR", ""),
        Fixed("Cen", 0), Fixed("Fp", ""), Fixed("Dni", 0), {"notk", "Notat"}, Fixed("Rab", 0),
        Fixed("ksk", ""), Fixed("pkt", 0), Fixed("Kat", ""), Fixed("AdrD", ""), {"DZ", "DZ"},
        // The column "keys" is a reserved word of the server engines: the source's Ceg2 is not kept.
        Fixed("UZ", ""), Fixed("Atry", "A"), Fixed("Akt", "T")};
    // Mind the crossed names: the target Alias is filled from Aliask, while the target Aliask is
    // filled from Aliasf.
    static const QList<Mapping> persons = {
        {"Alias", "Aliask"}, {"IDk", "IDf"}, {"Imie", "Imik"}, {"Nazw", "Nazk"}, {"Ulic", "Ulik"},
        {"KodP", "Kodk"}, {"Mias", "Miak"}, {"T1", "T1"}, {"T2", "T2"}, {"Mail", "Emai"},
        Fixed("GG", ""), Fixed("Gr", ""), {"Gro", "Klir"}, {"Sta", "Sta"}, {"Spe", "Spe"},
        {"Odd", "Odd"}, {"Ceg", "Ceg"}, Fixed("Opis", ""), Fixed("Dom", "N"), {"UZ", "Oper"},
        {"Aliask", "Aliasf"}, Fixed("Akt", "T")};
    static const QList<Mapping> visits = [] {
        QList<Mapping> m = Same({"IDo", "IDu", "IDf", "Aliask", "Aliasf", "zID", "Dwiz", "Dzap"});
        // The source column Ceg fills three targets of a visit: Ceg, Imik and Nazk.
        m << Fixed("Rodz", "w") << Mapping{"Ktor", "Ktor"} << Mapping{"Czas", "Czas", {}, 'i'};
        m += Same({"Opis", "Profi", "Ceg"});
        m << Mapping{"Imik", "Ceg"} << Mapping{"Nazk", "Ceg"} << Mapping{"Ulic", "Ulicf"}
          << Fixed("Kodp", "") << Mapping{"Mias", "Miasf"} << Fixed("Gr", "")
          << Mapping{"Gro", "Klir"};
        m += Same({"Sta", "Spe", "Odd", "Kat", "Pot", "IDt", "IDt2", "IDt3", "IDt4", "Typa",
                   "Typa2", "Typa3", "Typa4", "Prep", "Prep2", "Prep3", "Prep4", "Wska", "Wska2",
                   "Wska3", "Wska4", "Datc", "Datnw", "Odgo", "Dogo", "Frek", "NA", "IDpl",
                   "Ceg2", "Cel"});
        // Same() added Frek as text; it is switched to a whole number in place, which keeps its
        // position among the columns.
        for (Mapping& x : m)
            if (x.target == "Frek") x.type = 'i';
        m << Mapping{"UZ", "Aliaso"} << Fixed("Akt", "T");
        return m;
    }();
    static const QList<Mapping> tenders = [] {
        // The list is broken up wherever a number interrupts the text columns. An amount moved
        // into a Same() call would be stored as text.
        QList<Mapping> m = {Mapping{"Nr", "Nr", {}, 'i'}};
        m += Same({"Stat", "Ceg", "Napr", "IDpr", "Nao", "IDo", "Nah", "IDh", "Naf", "IDf", "zIDf",
                   "Dog", "Dspc", "Dot", "Dpy", "Dum", "Dzum", "DnPl", "DnDo", "Doo", "Dpp", "Dakc",
                   "Forma", "Kryt", "Notat"});
        m << Mapping{"WaUm", "WaUm", {}, 'n'};
        m += Same({"StCen", "Prob"});
        m << Mapping{"WaPr", "WaPr", {}, 'n'};
        m += Same({"ST01", "ST02", "Dal", "Dza", "Um", "Ces", "Nie"});
        m << Mapping{"WW", "WW", {}, 'n'} << Mapping{"WP", "WP", {}, 'n'} << Mapping{"NrUm", "NrUm"}
          << Mapping{"WazPr", "WazPr", {}, 'n'} << Fixed("Akt", "T");
        return m;
    }();
    static const QList<Mapping> packages = [] {
        QList<Mapping> m = {Mapping{"Nr", "Nr", {}, 'i'}};
        m += Same({"Poz", "IDo", "Nazw", "IDt", "Nazt"});
        m << Mapping{"GR", "Gr"} << Mapping{"Wart", "Wart", {}, 'n'};
        m += Same({"Firm", "FiWy", "Nah", "IDh", "Ceg", "Flt"});
        m << Fixed("Akt", "T");
        return m;
    }();
    switch (kind) {
        case CrmKind::Companies: return companies;
        case CrmKind::Persons: return persons;
        case CrmKind::Visits: return visits;
        case CrmKind::Tenders: return tenders;
        case CrmKind::TenderPackages: return packages;
    }
    // Reached only by a value outside the enum; the switch has no default, so a compiler can warn
    // when a new kind is not handled.
    return companies;
}

// The key column of the source and of the target.
std::pair<QString, QString> KeyOf(CrmKind kind) {
    // Companies are the one kind whose key changes its name, from IDf to ID. Visits keep IDw; the
    // default serves persons, tenders and packages.
    switch (kind) {
        case CrmKind::Companies: return {"IDf", "ID"};
        case CrmKind::Visits: return {"IDw", "IDw"};
        default: return {"ID", "ID"};
    }
}

}  // namespace

QString CrmUser() { return Setting("CRMUZ", "sa"); }

QString CrmPassword() {
    // Without a stored entry the password is empty and ReadPassword is not called.
    if (!LMDIni().ValueExists(kSection, "CRMHASL")) return {};
    return ReadPassword(LMDIni().ReadString(kSection, "CRMHASL"));
}

bool SetCrmPassword(const QString& password) {
    const QString stored = StorePassword(password);
    // An empty result for a non-empty password means that it could not be stored. The old entry
    // then stays, instead of being overwritten with a blank. An empty password is allowed through.
    if (!password.isEmpty() && stored.isEmpty()) return false;
    LMDIni().WriteString(kSection, "CRMHASL", stored);
    return true;
}

bool IsPlainSourceName(const QString& name) {
    // The name goes into "DSN=" unquoted, so semicolons, equals signs and braces are refused.
    // "Firma 2" passes; a leading space does not, which is why OpenCrmSource trims before it asks.
    static const QRegularExpression ok("^[A-Za-z0-9_.-][A-Za-z0-9 _.-]{0,63}$");
    return ok.match(name).hasMatch();
}

// On failure the reason is in *error, so the pointer must not be null. The source is opened as the
// second connection of DM1, which therefore has to exist already.
bool OpenCrmSource(const QString& dsn, QString* error) {
    const QString name = dsn.trimmed();
    if (!IsPlainSourceName(name)) {
        *error = "Niepoprawna nazwa źródła danych: " + dsn;
        return false;
    }
    if (!DM1) {
        *error = "Brak połączenia z bazą danych";
        return false;
    }
    ConnectionSettings s;
    s.kind = "DSN";
    s.database = "DSN=" + name;
    s.user = CrmUser();
    s.password = CrmPassword();
    return DM1->OpenSecond(s, error);
}

QString CrmSourceTable(CrmKind kind) {
    switch (kind) {
        case CrmKind::Companies: return "firm";
        case CrmKind::Persons: return "klient";
        case CrmKind::Visits: return "vWizyty";
        case CrmKind::Tenders: return "Przet";
        case CrmKind::TenderPackages: return "PrzetPak";
    }
    return {};
}

// Has to stay in step with CrmSourceTable and KeyOf: a new kind needs an entry in each, and a
// mapping too.
QString CrmTargetTable(CrmKind kind) {
    switch (kind) {
        case CrmKind::Companies: return "klienci";
        case CrmKind::Persons: return "osoby";
        case CrmKind::Visits: return "wizyty";
        case CrmKind::Tenders: return "przet";
        case CrmKind::TenderPackages: return "przetpak";
    }
    return {};
}

// Works in stages: read, check the columns, build a plan for each row, check the plans, then write
// in one transaction. out.ok is set only after the commit; before that the caller finds the reason
// in out.error or out.problems.
CardImportOutcome ImportCrmTable(CrmKind kind, const ForeignProgress& progress) {
    CardImportOutcome out;
    ForeignTable t;
    QString error;
    // A row whose Anul is empty is no cancelled row: it is read as well.
    if (!ReadSourceTable(CrmSourceTable(kind), &t, &error, "Anul IS NULL OR Anul <> 'T'")) {
        out.error = error;
        return out;
    }
    const QList<Mapping>& map = MappingOf(kind);
    QStringList wanted;
    const auto [sourceKey, targetKey] = KeyOf(kind);
    wanted << sourceKey;
    for (const Mapping& m : map)
        if (!m.source.isEmpty()) wanted << m.source;
    // A source used twice, such as DZ, would otherwise be named twice in the message about missing
    // columns.
    wanted.removeDuplicates();
    if (const QStringList missing = t.Missing(wanted); !missing.isEmpty()) {
        out.error = "W tabeli " + t.name + " brak kolumn: " + missing.join(", ") +
                    "\nNie zapisano żadnej pozycji";
        return out;
    }
    const QString target = CrmTargetTable(kind);
    QList<ForeignPlan> plans;
    QHash<QString, int> seen;
    for (int r = 0; r < t.rows.size(); ++r) {
        // Asks for progress at rows 0, 1000, 2000 and so on. Reading fills the first 20 percent of
        // the bar and writing the rest. A cancel here comes before any transaction has begun.
        if (r % 1000 == 0 && !ForeignStep(progress, r, int(t.rows.size()), 0, 20))
            return ForeignCancelled();
        const QString key = VariantToStr(t.Value(r, sourceKey));
        const QString where = "Wiersz " + QString::number(t.numbers[r]);
        // The trim serves this test alone; the key itself keeps its spaces.
        if (key.trimmed().isEmpty()) {
            out.problems << where + ": brak klucza " + sourceKey;
            continue;
        }
        // The first row number is kept so that the message can name both rows: key K7 in rows 5
        // and 9 is reported for row 9 with a reference to row 5. Checking goes on, so one run
        // lists the faults of the whole table.
        if (seen.contains(key)) {
            out.problems << where + ": klucz " + key + " powtarza się (wiersz " +
                                QString::number(seen.value(key)) + ")";
            continue;
        }
        seen.insert(key, t.numbers[r]);
        Row v;
        v.reserve(map.size());
        for (const Mapping& m : map) {
            if (m.source.isEmpty()) {
                v.append({m.target, m.fixed});
                continue;
            }
            const QVariant x = t.Value(r, m.source);
            if (m.type == 'i') v.append({m.target, VariantToInt(x)});
            else if (m.type == 'n') v.append({m.target, VariantToFloat(x)});
            else v.append({m.target, VariantToStr(x)});
        }
        // Each plan carries two rows: the mapped columns joined with the key, Anul 'N' and Wers 0,
        // and the mapped columns alone.
        plans << ForeignPlan{t.numbers[r], key,
                             MergeRows({{targetKey, key}, {"Anul", "N"}, {"Wers", 0}}, v), v};
    }
    CheckForeignPlans(target, plans, &out.problems);
    // One problem stops the whole import, even if the other rows are good. out.error stays empty
    // in this case; the messages are in out.problems.
    if (!out.problems.isEmpty()) return out;
    // The existing keys are read inside the same transaction that writes. A return from here on
    // leaves it without a commit.
    Transaction tx;
    ForeignKeys keys;
    if (!tx.Started() ||
        !LoadForeignKeys("SELECT " + targetKey + " FROM " + Tab(target), {},
                         [](const TDataSet& d) { return d.Field(0).toString(); }, &keys, &error)) {
        // error is still empty if the transaction did not start; the text then comes from
        // LastExecError.
        out.error = "Wystąpił błąd " + (error.isEmpty() ? LastExecError : error);
        return out;
    }
    // WriteForeignPlans receives out and reports its own failure there, so nothing is added here.
    if (!WriteForeignPlans(target, plans, keys, targetKey, &out, progress, 20, 100)) return out;
    if (!tx.Commit()) {
        out.error = "Wystąpił błąd " + LastExecError + "\nNie zapisano żadnej pozycji";
        return out;
    }
    out.ok = true;
    return out;
}

bool ClearCrmTable(const QString& table, QString* error) {
    // A "no" to the question also returns false, with *error left empty. That is how a caller
    // tells a refusal by the user from a failure.
    error->clear();
    // The table name becomes part of the SQL text, so only these two names are let through.
    if (table != "klienci" && table != "osoby") {
        *error = "Nieznana kartoteka " + table;
        return false;
    }
    if (RightKL3 != "T") {
        *error = "Brak uprawnień do usuwania kontrahentów";
        return false;
    }
    const QVariant count = QueryValue("SELECT COUNT(*) FROM " + Tab(table));
    // An invalid value means that the query failed, which differs from a count of 0; an empty
    // table still leads to the question.
    if (!count.isValid()) {
        *error = "Wystąpił błąd " + LastExecError;
        return false;
    }
    const QString question = table == "klienci" ? "Usunąć wszystkich klientów z kartoteki ?"
                                                : "Usunąć wszystkie osoby z kartoteki ?";
    if (AskYesNoDefaultNo(question + "\nZostanie usuniętych pozycji: " +
                          QString::number(count.toLongLong())) != mrYes)
        return false;
    Transaction tx;
    // The chain stops at the first failure, so the commit is reached only after the DELETE has
    // succeeded.
    if (!tx.Started() || ExecSql("DELETE FROM " + Tab(table)) != 1 || !tx.Commit()) {
        *error = "Wystąpił błąd " + LastExecError + "\nNie usunięto żadnej pozycji";
        return false;
    }
    return true;
}

// Only builds the settings and opens nothing. *settings is not touched until the three names have
// passed, so a refusal leaves the caller's old values in place.
bool WaproConnection(const QString& server, const QString& database, const QString& user,
                     const QString& password, ConnectionSettings* settings, QString* error) {
    const QString s = server.trimmed(), d = database.trimmed();
    if (!PlainServerName(s)) {
        *error = "Niepoprawna nazwa serwera: " + server;
        return false;
    }
    if (!IsSafeIdentifier(d, 128)) {
        *error = "Niepoprawna nazwa bazy: " + database;
        return false;
    }
    const QString driver = Setting("WPSTEROWNIK", "FreeTDS");
    static const QRegularExpression plainDriver("^[A-Za-z0-9 ._-]{1,64}$");
    // The driver name stands between braces in the connection string, so a closing brace in it
    // would end the name early.
    if (!plainDriver.match(driver).hasMatch()) {
        *error = "Niepoprawna nazwa sterownika: " + driver;
        return false;
    }
    *settings = {};
    settings->kind = "MSDSN";
    // For server "srv\A", database "firma" and no driver setting this gives
    // DRIVER={FreeTDS};SERVER=srv\A;DATABASE=firma. User and password travel in their own fields.
    settings->database = "DRIVER={" + driver + "};SERVER=" + s + ";DATABASE=" + d;
    settings->user = user;
    settings->password = password;
    return true;
}

QString WaproUser() { return Setting("WPUZ", "sa"); }

}  // namespace trovela
