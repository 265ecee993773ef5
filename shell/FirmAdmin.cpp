/*
 * Creates, changes, opens and deletes firms, keeping each firm's row in `firmy` in step with the
 * tables that bear its prefix. An alias passes FirmPrefixProblem, is lower-cased into the prefix
 * and is then joined into table names, while values are bound. SaveFirm makes the tables before
 * the row, and DeleteFirmWithData drops the tables before the row, so a failure half way leaves
 * something that can be undone or repeated. Errors travel through the shared LastExecError, which
 * has to be copied before a further statement runs.
 */
#include "shell/FirmAdmin.h"

#include <QDateTime>
#include <QSet>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/System.h"
#include "core/Values.h"
#include "database/FirmSetup.h"
#include "database/LiveSchema.h"
#include "database/Schema.h"
#include "shell/Commands.h"
#include "shell/Startup.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

QString Trimmed(const QString& s) { return VariantToTrimmedStr(s); }

// The physical name of a per-firm table under a checked prefix.
QString FirmTable(const QString& prefix, const QString& table) {
    // Trimming and lower-casing make " Ab" and "ab" name the same table: with "defs" both give
    // "abdefs".
    return prefix.trimmed().toLower() + table;
}

// Appends a row to a table named in full (another firm's table).
bool InsertInto(const QString& physical, const Row& values) {
    // The three lists grow in the same loop, so the n-th mark, column and value belong together:
    // ID and Alias give "(ID, Alias) VALUES (?, ?)". Table and column names go into the text as
    // they are, so they must come from code or a checked prefix.
    QStringList cols, marks;
    QVariantList params;
    for (const auto& [col, value] : values) {
        cols << col;
        marks << "?";
        params << value;
    }
    return ExecSql("INSERT INTO " + physical + " (" + cols.join(", ") + ") VALUES (" +
                       marks.join(", ") + ")",
                   params) == 1;
}

// The columns of `firmy` the editors write, with their values.
Row FirmColumns(const TFirmData& d) {
    // ID, Alias, WersBaza, Anul and Wers are left out, and SaveFirm adds them for a new row only.
    // A change of a firm therefore never touches its alias, from which the table names are built.
    return {{"NS", d.NS},         {"Nazw", d.Nazw},     {"Nazw2", d.Nazw2},   {"KodP", d.KodP},
            {"Mias", d.Mias},     {"Ulic", d.Ulic},     {"MiasW", d.MiasW},   {"NIPVAT", d.NIPVAT},
            {"NIPx", d.NIPx},     {"NIP", d.NIP},       {"Reg", d.Reg},       {"T1", d.T1},
            {"T2", d.T2},         {"fax", d.Fax},       {"GG", d.GG},         {"Mail", d.Mail},
            {"WWW", d.WWW},       {"ODdz", d.ODdz},     {"ODKodP", d.ODKodP}, {"ODMias", d.ODMias},
            {"ODUlic", d.ODUlic}, {"ODT1", d.ODT1},     {"ODT2", d.ODT2},     {"NrWet", d.NrWet},
            {"Bank", d.Bank},     {"BankN", d.BankN},   {"Swift", d.Swift},   {"Akt", "T"}};
}

// The prefixes (lower case) of every firm kept in `firmy`, cancelled rows too; *ok false (error
// in LastExecError) when the read failed, also on a later row: a firm missing here would have its
// tables taken for those of the firm being deleted.
QStringList AllFirmPrefixes(bool* ok = nullptr) {
    QStringList out;
    TDataSet q;
    const bool read = OpenQuery(q, "SELECT Alias FROM firmy");
    if (ok) *ok = read;
    if (!read) return out;
    for (; !q.Eof(); q.Next()) {
        const QString p = q.Str("Alias").trimmed().toLower();
        // Aliases that differ only in letter case collapse into one prefix. A blank alias is
        // skipped, since an empty prefix would lay claim to table names without a prefix.
        if (!p.isEmpty() && !out.contains(p)) out << p;
    }
    if (q.Failed()) {
        if (ok) *ok = false;
        return {};
    }
    return out;
}

// The per-firm tables of another prefix that bear the name.
bool IsTableOfAnotherFirm(const QString& physical, const QString& prefix,
                          const QStringList& otherPrefixes) {
    // The prefix test only narrows the search; the comparison with the full name decides.
    // "abcdefs" starts with "ab", but it belongs to firm "ab" only if the schema has a table
    // "cdefs"; for firm "abc" the table "defs" is enough.
    for (const QString& other : otherPrefixes) {
        if (other == prefix || !physical.startsWith(other, Qt::CaseInsensitive)) continue;
        for (const TableDef* t : FirmTables())
            if (physical.compare(other + t->name, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

// Best effort for undoing a failed save: a DROP that fails neither stops the others nor is
// reported. The names go into the text unquoted, so pass only names built from a checked prefix.
void DropTables(const QStringList& physical) {
    for (const QString& name : physical) ExecSql("DROP TABLE " + name);
}

}  // namespace

// ---- Reading -----------------------------------------------------------------------------------

std::optional<TFirmData> ReadFirmData(const QString& alias) {
    TDataSet q;
    // In SQL NULL <> 'T' is not true, so rows without a cancel mark need the IS NULL branch to
    // count as live. If several live rows share the alias, the lowest ID wins. A failed query
    // gives nullopt just as a missing firm does.
    if (!OpenQuery(q,
                   "SELECT * FROM firmy WHERE LOWER(Alias) = ? AND (Anul <> ? OR Anul IS NULL) "
                   "ORDER BY ID",
                   {alias.trimmed().toLower(), "T"}) ||
        q.Eof())
        return std::nullopt;
    TFirmData d;
    d.ID = q.Str("ID");
    d.Alias = q.Str("Alias").trimmed();
    d.NS = q.Str("NS");
    d.Nazw = q.Str("Nazw");
    d.Nazw2 = q.Str("Nazw2");
    d.KodP = q.Str("KodP");
    d.Mias = q.Str("Mias");
    d.Ulic = q.Str("Ulic");
    d.MiasW = q.Str("MiasW");
    d.NIPVAT = q.Str("NIPVAT") == "V" ? "V" : "N";
    d.NIPx = q.Str("NIPx");
    d.NIP = q.Str("NIP");
    d.Reg = q.Str("Reg");
    d.T1 = q.Str("T1");
    d.T2 = q.Str("T2");
    d.Fax = q.Str("fax");
    d.GG = q.Str("GG");
    d.Mail = q.Str("Mail");
    d.WWW = q.Str("WWW");
    d.ODdz = q.Str("ODdz");
    d.ODKodP = q.Str("ODKodP");
    d.ODMias = q.Str("ODMias");
    d.ODUlic = q.Str("ODUlic");
    d.ODT1 = q.Str("ODT1");
    d.ODT2 = q.Str("ODT2");
    d.NrWet = q.Str("NrWet");
    d.Bank = q.Str("Bank");
    d.BankN = q.Str("BankN");
    d.Swift = q.Str("Swift");
    // A stored version below 1 is read as 1, the version SaveFirm gives a new row.
    d.WersBaza = std::max<qint64>(1, q.Int("WersBaza"));
    return d;
}

// ---- Checks ------------------------------------------------------------------------------------

std::optional<TFirmProblem> CheckFirmData(const TFirmData& d, bool noNip) {
    if (Trimmed(d.NS).isEmpty()) return TFirmProblem{FirmField::NS, "Wprowadź nazwę krótką"};
    if (Trimmed(d.Nazw).isEmpty()) return TFirmProblem{FirmField::Nazw, "Wprowadź nazwę pełną"};
    if (Trimmed(d.KodP).isEmpty())
        return TFirmProblem{FirmField::KodP, "Wprowadź kod pocztowy"};
    if (Trimmed(d.Ulic).isEmpty()) return TFirmProblem{FirmField::Ulic, "Wprowadź ulicę"};
    if (Trimmed(d.Mias).isEmpty()) return TFirmProblem{FirmField::Mias, "Wprowadź miejscowość"};
    if (!noNip) {
        const QString nip = Trimmed(d.NIP);
        if (nip.isEmpty()) return TFirmProblem{FirmField::NIP, "Wprowadź NIP"};
        const QString country = Trimmed(d.NIPx).toUpper();
        // The dashes are taken out of a copy, so "123-456-32-18" is tested as "1234563218" while
        // the data keep the number as typed. With another country code, such as "DE", it is enough
        // that the number is not empty.
        if ((country.isEmpty() || country == "PL") && !IsValidNip(QString(nip).remove('-')))
            return TFirmProblem{FirmField::NIP, "Podano nieprawidłowy NIP"};
    }
    if (const QString hint = FirmBankAccountHint(d.BankN); !hint.isEmpty())
        return TFirmProblem{FirmField::BankN, hint};
    return std::nullopt;
}

QString FirmBankAccountHint(const QString& account) {
    QString a = account;
    // The no-break space (0xA0) needs its own removal, because remove(' ') takes only the ordinary
    // one. An entry of nothing but blanks and dashes ends up empty and so counts as no account.
    a.remove(' ').remove('-').remove(QChar(0xA0));
    if (a.isEmpty() || IsValidIban(a)) return {};
    return "Podano nieprawidłowy numer konta";
}

QString NewFirmAlias(const QString& shortName) {
    // Nothing here looks into the database, so the alias may already be taken; NewFirmAliasProblem
    // and ConflictingFirm answer that.
    return MakeCode(shortName).left(MaxFirmPrefixLength());
}

QString NewFirmAliasProblem(const QString& alias) {
    const QString why = FirmPrefixProblem(alias);
    if (!why.isEmpty()) return why;
    const QString prefix = alias.trimmed().toLower();
    bool read = false;
    const QStringList prefixes = AllFirmPrefixes(&read);
    const auto readError = [] {
        // An empty text would mean that the alias is free, so a read error without a message of
        // its own gets a general one.
        return LastExecError.isEmpty() ? QString("Nie udało się odczytać listy firm") : LastExecError;
    };
    if (!read) return readError();
    {
        TDataSet q;
        if (!OpenQuery(q, "SELECT Alias, NS FROM firmy WHERE LOWER(Alias) = ?", {prefix}))
            return readError();
        for (; !q.Eof(); q.Next()) {
            const QString other = q.Str("Alias").trimmed();
            // Cancelled firms are compared too. "Ab" is refused beside a stored "AB", but an
            // identical "AB" passes here: a live firm with the same alias is for ConflictingFirm
            // to report.
            if (other != alias.trimmed())
                return "Symbol firmy \"" + alias.trimmed() +
                       "\" różni się tylko wielkością liter od symbolu firmy " + q.Str("NS") +
                       " (\"" + other + "\"). Obie firmy miałyby te same tabele.";
        }
        if (q.Failed()) return readError();
    }
    // A table of the new prefix must not be a table of another firm ("ab" + "cdefs" would be
    // "abc" + "defs").
    for (const TableDef* t : FirmTables()) {
        const QString name = prefix + t->name;
        for (const QString& other : prefixes) {
            if (other == prefix) continue;
            // The other prefixes are tried one at a time, so that the message can name the firm
            // that owns the table.
            if (IsTableOfAnotherFirm(name, prefix, {other}))
                return "Symbol firmy \"" + alias.trimmed() +
                       "\" nie może być użyty: tabela " + name + " należy do firmy o symbolu \"" +
                       other + "\".";
        }
    }
    return {};
}

std::optional<QString> ConflictingFirm(const QString& alias, const QString& shortName,
                                       const QString& exceptAlias, bool* ok) {
    // Set to false first, so that every early return reports a failed read. With nullopt the
    // caller must look at *ok before taking the alias and short name as free.
    if (ok) *ok = false;
    TDataSet q;
    if (!OpenQuery(q,
                   "SELECT Alias, NS FROM firmy WHERE (LOWER(Alias) = ? OR NS = ?) AND "
                   "(Anul <> ? OR Anul IS NULL) ORDER BY ID",
                   {alias.trimmed().toLower(), shortName, "T"}))
        return std::nullopt;
    for (; !q.Eof(); q.Next()) {
        // A firm being edited matches its own row; it is passed over and the search goes on, since
        // a second firm may still have the same short name.
        if (!exceptAlias.isEmpty() &&
            q.Str("Alias").trimmed().compare(exceptAlias.trimmed(), Qt::CaseInsensitive) == 0)
            continue;
        if (ok) *ok = true;
        return q.Str("NS");
    }
    // A failed fetch ends the loop just as the last row does; only Failed() tells them apart.
    if (ok) *ok = !q.Failed();
    return std::nullopt;
}

bool FirmTablesExist(const QString& prefix) {
    // False also stands for a refused prefix or a schema that could not be read, so it does not
    // prove that no tables are there. One table is enough for true, even a `logfirmy` that
    // DeleteFirmWithData left behind.
    if (!FirmPrefixProblem(prefix).isEmpty()) return false;
    QStringList names;
    for (const TableDef* t : FirmTables()) names << FirmTable(prefix, t->name);
    LiveSchema live;
    if (!live.Read(0, names)) return false;
    for (const QString& n : names)
        if (live.HasTable(n)) return true;
    return false;
}

// ---- Saving ------------------------------------------------------------------------------------

bool SaveFirmBankAccount(const QString& prefix, const QString& account, const QString& bank,
                         const QString& swift) {
    if (Trimmed(account).isEmpty()) return true;
    if (!FirmPrefixProblem(prefix).isEmpty()) return false;
    const QString defs = FirmTable(prefix, "defs");
    // The number is matched as text, exactly as given, so the same account with other spacing
    // becomes a new entry.
    const QVariant id =
        QueryValue("SELECT ID FROM " + defs +
                       " WHERE Pole = ? AND Nazw = ? AND (Anul <> ? OR Anul IS NULL) ORDER BY ID",
                   {"KB", account, "T"});
    // The old default mark has to go before the new one is set, or this statement would clear the
    // new one too. No transaction is opened here: call it inside one, as SaveFirm does, or a
    // failure after this step can leave the firm without a default account.
    if (!ExecSql("UPDATE " + defs + " SET Pole2 = ? WHERE Pole = ? AND Pole2 = ?", {"N", "KB", "T"}))
        return false;
    if (id.isValid())
        return ExecSql("UPDATE " + defs +
                           " SET Nazw2 = ?, Nazw3 = ?, Pole2 = ?, Akt = ? WHERE ID = ?",
                       {bank, swift, "T", "T", id}) == 1;
    return InsertInto(defs, {{"ID", NewRecordId("KB")},
                             {"Pole", "KB"},
                             {"Pole2", "T"},
                             {"Nazw", account},
                             {"Nazw2", bank},
                             {"Nazw3", swift},
                             {"N1", 0},
                             {"F1", 0},
                             {"Akt", "T"},
                             {"Anul", "N"},
                             {"Wers", 0}});
}

TFirmSaveResult SaveFirm(TFirmData& d, FirmSaveMode mode) {
    TFirmSaveResult r;
    d.Alias = d.Alias.trimmed();
    if (const QString why = FirmPrefixProblem(d.Alias); !why.isEmpty()) {
        r.error = why;
        return r;
    }
    const QString prefix = d.Alias.toLower();

    if (mode == FirmSaveMode::New) {
        // The tables first (DDL stands outside any transaction); what this save made goes again
        // when the firm's row cannot be written.
        SchemaReport made;
        // Drops only what this call created and what is a per-firm table of this prefix. Tables
        // that stood there before, left by a firm whose entry was removed, keep their data.
        auto undo = [&] {
            QSet<QString> firmTables;
            for (const TableDef* t : FirmTables())
                firmTables.insert(FirmTable(prefix, t->name).toLower());
            QStringList own;
            for (const QString& t : made.createdTables)
                if (firmTables.contains(t.toLower())) own << t;
            DropTables(own);
        };
        if (!CreateFirmTables(prefix, 0, &made) || !SeedDefaultDictionaries(prefix)) {
            // The error is copied before undo runs, because its DROP statements can replace
            // LastExecError.
            r.error = LastExecError;
            undo();
            return r;
        }
        d.ID = NewRecordId("A");
        d.WersBaza = 1;
        {
            Transaction tx;
            Row values = {{"ID", d.ID}, {"Alias", d.Alias}};
            values += FirmColumns(d);
            values += Row{{"WersBaza", 1}, {"Anul", "N"}, {"Wers", 0}};
            // Commit comes last in the chain, so it is reached only when both the row and the
            // account were written.
            const bool ok = tx.Started() && InsertInto("firmy", values) &&
                            SaveFirmBankAccount(prefix, d.BankN, d.Bank, d.Swift) && tx.Commit();
            if (!ok) {
                r.error = LastExecError;
                // The open transaction ends before the tables are dropped, since DDL is kept
                // outside transactions here.
                tx.Rollback();
                undo();
                return r;
            }
        }
    } else {
        Transaction tx;
        // Exactly one row must be hit: an ID that is not in `firmy` makes the save fail.
        const bool ok = tx.Started() && UpdateRowById("firmy", FirmColumns(d), d.ID) == 1 &&
                        SaveFirmBankAccount(prefix, d.BankN, d.Bank, d.Swift) && tx.Commit();
        if (!ok) {
            r.error = LastExecError;
            return r;
        }
        // The version the caller passed in may be out of date, so the upgrade below starts from
        // the one stored in the database.
        d.WersBaza = StoredSchemaVersion(prefix);
    }
    // From here on the firm is stored. A failing upgrade still returns saved true together with an
    // error text, so callers need to look at both.
    r.saved = true;
    if (!UpgradeFirmTables(d.WersBaza, prefix))
        r.error = "Nie udało się uaktualnić struktury bazy danych firmy " + d.NS + "\n\n" +
                  LastExecError;
    d.WersBaza = StoredSchemaVersion(prefix);
    return r;
}

bool OpenFirmInSession(const QString& alias, QString* error) {
    const std::optional<TFirmData> firm = ReadFirmData(alias);
    // The prefix is set before anything else, as the version, the upgrade and the firm's record
    // below are all read through SessionFirmPrefix.
    if (!firm || !SetSessionFirmPrefix(firm->Alias)) {
        if (error) *error = firm ? FirmPrefixProblem(firm->Alias) : "Nie znaleziono firmy";
        return false;
    }
    CurrentFirmName = firm->NS;
    LastFirmName = firm->NS;
    CurrentFirmDbVersion = StoredSchemaVersion(SessionFirmPrefix);
    if (CurrentFirmDbVersion < CurrentSchemaVersion) {
        // A failing upgrade does not stop the opening: the function goes on and returns true, with
        // the reason in *error. The version is then read again, so the session holds what the
        // tables really reached.
        if (!UpgradeFirmTables(CurrentFirmDbVersion, SessionFirmPrefix) && error)
            *error = "Nie udało się uaktualnić struktury bazy danych firmy " + firm->NS + "\n\n" +
                     LastExecError;
        CurrentFirmDbVersion = StoredSchemaVersion(SessionFirmPrefix);
    }
    if (dane) dane->LoadSession();
    if (const std::optional<TFirmRecord> f = ReadFirmRecord(SessionFirmPrefix)) {
        CurrentFirmRecord = *f;
        SynchronisedFirm = f->Hasl == "S";
        ApplyDocumentSuffixRules();
        PlaceOfIssue = f->IssuePlace();
        // The firm's own SWIFT is taken only while there is no default account, so it does not
        // replace the one that goes with such an account.
        if (DefaultBankAccount.isEmpty()) DefaultBankSwift = f->Swift;
    }
    return true;
}

// ---- Deleting ----------------------------------------------------------------------------------

QString FirmDeletionRefusal(const QString& alias, int liveFirmCount) {
    // Ask this before DeleteFirmWithData or RemoveFirmEntry, as neither checks rights, the number
    // of firms or the open firm. The caller counts the live firms.
    if (CurrentUserLevel < AdministratorLevel) return NoRightsText;
    if (liveFirmCount <= 1)
        return "Nie można usunąć firmy. Musi być co najmniej jedna. Proszę dodać nową firmę i "
               "dopiero wtedy usunąć wskazaną";
    if (alias.trimmed().toLower() == SessionFirmPrefix)
        return "Nie można usunąć firmy, która jest otwarta w programie. Proszę otworzyć inną "
               "firmę i dopiero wtedy usunąć wskazaną";
    return {};
}

int LiveSalesDocumentCount(const QString& prefix) {
    if (!FirmPrefixProblem(prefix).isEmpty()) return -1;
    const QVariant n = QueryValue("SELECT COUNT(*) FROM " + FirmTable(prefix, "faktury") +
                                      " WHERE Anul <> ? OR Anul IS NULL",
                                  {"T"});
    // An unreadable table gives -1 and not 0, so that it cannot pass for a firm without documents.
    return n.isValid() ? n.toInt() : -1;
}

QStringList FirmTablesToDrop(const QString& prefix, bool* ok) {
    QStringList out;
    if (ok) *ok = false;
    if (!FirmPrefixProblem(prefix).isEmpty()) return out;
    const QString p = prefix.trimmed().toLower();
    QStringList names;
    // `logfirmy` stays out of the list because DeleteFirmWithData writes its log row there after
    // the other tables are gone.
    for (const TableDef* t : FirmTables())
        if (t->name.compare("logfirmy", Qt::CaseInsensitive) != 0) names << FirmTable(p, t->name);
    LiveSchema live;
    if (!live.Read(0, names)) return out;
    bool read = false;
    const QStringList others = AllFirmPrefixes(&read);
    if (!read) return out;
    // Set only after both the schema and the firm list were read. An empty list with *ok true
    // therefore means that nothing is left to drop, and the deletion may go on to the firm's row.
    if (ok) *ok = true;
    for (const QString& n : names)
        if (live.HasTable(n) && !IsTableOfAnotherFirm(n, p, others)) out << n;
    return out;
}

// The tables are found by the alias and the row by the ID, and nothing here compares the two, so
// both must come from the same `firmy` row.
TFirmDeletion DeleteFirmWithData(const QString& id, const QString& alias) {
    TFirmDeletion r;
    if (!FirmPrefixProblem(alias).isEmpty()) {
        r.failures << FirmPrefixProblem(alias);
        return r;
    }
    const QString prefix = alias.trimmed().toLower();
    // What goes is decided while the firm is still listed, so that its own name counts as its.
    bool known = false;
    const QStringList tables = FirmTablesToDrop(prefix, &known);
    if (!known) {
        r.failures << LastExecError;
        return r;
    }
    // The tables first: while one of them stays, so does the firm's entry, and deleting it again
    // takes what is left.
    for (const QString& t : tables) {
        // Tables dropped in an earlier attempt are no longer in the live schema, so a repeated
        // deletion lists and drops only those that remained.
        if (ExecSql("DROP TABLE " + t) == 1)
            r.dropped << t;
        else
            r.failures << t + ": " + LastExecError;
    }
    if (!r.failures.isEmpty()) return r;
    r.rowDeleted = ExecSql("DELETE FROM firmy WHERE ID = ?", {id}) == 1;
    if (!r.rowDeleted) {
        r.failures << LastExecError;
        return r;
    }
    // Written only once the row is gone, so the log records finished deletions. The local time is
    // stored as 14 digits, year first, which makes text order the order of time.
    InsertInto(FirmTable(prefix, "logfirmy"),
               {{"ID", DeletedFirmLogId},
                {"Data", QDateTime::currentDateTime().toString("yyyyMMddHHmmss")},
                {"Firma", GetComputerNameText()},
                {"Uz", CurrentUserAlias},
                {"akt", "T"},
                {"anul", "N"},
                {"wers", 0}});
    return r;
}

bool RemoveFirmEntry(const QString& id) {
    // Afterwards AllFirmPrefixes no longer knows this prefix, while FirmTablesExist still finds
    // the tables left under it.
    return ExecSql("DELETE FROM firmy WHERE ID = ?", {id}) == 1;
}

}  // namespace trovela
