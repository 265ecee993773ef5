/*
 * Turns the text of the step table into SQL for the engine of the older database and runs it
 * there, step by step. The table is parsed once into steps; each statement becomes zero or more
 * SQL strings, while a "code" entry runs a named routine that reads and rewrites rows. The stored
 * version decides where an upgrade starts, and it moves forward as steps finish, so the steps must
 * stay in ascending order. A failing statement is recorded in the report and passed over; a
 * routine that reports a failed read ends its step or the whole upgrade. The base layout uses the
 * same notation and the same translation.
 */
#include "exchange/migration/LegacySchema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSqlError>

#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Ini.h"
#include "core/Texts.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "shell/Startup.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

// The older tables at version 70, in the notation of the step table.
const char* const kBaseLayout = R"LAYOUT(
create konfigl ID varchar(50), N2 int, Log varchar(10), DrStopka varchar(250), PathM varchar(100), PathT varchar(100)
create defs ID varchar(50), Pole varchar(50), Pole2 varchar(50), Nazw varchar(50), Nazw2 varchar(100), N1 int, N2 int, F1 float, F2 float, IDz varchar(20), Akt char(1), Anul char(1), Wers int
create fakt IDf varchar(50), Typ varchar(10), IDplat varchar(50), Alias varchar(50), NIP varchar(50), Nr int, Rej varchar(50), Rok varchar(50), Mc varchar(20), NrR varchar(50), DWys varchar(50), DSp varchar(50), RZap varchar(50), Dni int, DZap varchar(50), status varchar(50), N0 float, N1 float, N2 float, N3 float, N4 float, V1 float, V2 float, V3 float, Wart float, Zap float, WZ float, Rab float, PrRab float, Cen int, Notat varchar(250), Owyst varchar(50), oOdbi varchar(100), BKnazw varchar(100), BKnr varchar(100), NrRK varchar(50), DWysK varchar(50), WSK varchar(10), Akt char(1), Anul char(1), Wers int
create faktspec ID varchar(50), IDf varchar(50), TypD varchar(10), NrR varchar(50), Poz int, Data varchar(20), IDt varchar(50), Kod varchar(50), Nazw varchar(100), NazwB varchar(100), PKWiU varchar(50), JM varchar(10), il float, ilb float, CN float, CB float, CNB float, CBB float, Cena float, Cz float, NVat varchar(10), VAT float, PrRab float, Akt char(1), Anul char(1), Wers int
create firma ID varchar(50), Alias varchar(50), Hasl varchar(50), Nazw varchar(100), Nazw2 varchar(150), Ul varchar(50), KodP varchar(10), Mias varchar(50), NIP varchar(20), Regon varchar(20), t1 varchar(50), t2 varchar(50), fax varchar(50), mail varchar(50), WWW varchar(50), GG varchar(50), bank varchar(100), nrkon varchar(50), Upo varchar(50), Hpo varchar(50), Spo varchar(50), Apo varchar(10), Adrpo varchar(50), lfirmanet varchar(50), ODdz varchar(1), ODKodP varchar(10), ODMias varchar(50), ODUl varchar(50)
create kontakty ID varchar(50), IDk varchar(50), Nazw varchar(100), T1 varchar(50), Mail varchar(50), Akt char(1), Anul char(1), Wers int
create kontrah ID varchar(50), IDz varchar(50), Aliask varchar(50), Hasl varchar(50), Nazw varchar(150), Nazw2 varchar(150), Ul varchar(50), KodP varchar(10), Mias varchar(50), NIP varchar(20), Regon varchar(20), Oup varchar(50), t1 varchar(50), t2 varchar(50), mail varchar(50), WWW varchar(50), bank varchar(100), nrkon varchar(50), Ceg varchar(50), IDplat varchar(50), GK varchar(50), Cen varchar(50), Fp varchar(50), Dni int, Obr float, Zal float, Rab float, DZ varchar(20), Akt char(1), Anul char(1), Wers int
create kursywalut ID varchar(50), Data varchar(20), Wal varchar(5), Kurs float
create notatki ID varchar(50), IDk varchar(50), tekst varchar(250), rem varchar(250), data varchar(10)
create styp ID varchar(50), Nazw varchar(50)
create towar ID varchar(50), Kod varchar(50), Nazw varchar(100), Vat float, NVat varchar(10), JM varchar(10), Cz float, Cd float, CN1 float, CN2 float, CN3 float, CN4 float, CB1 float, CB2 float, CB3 float, CB4 float, Pkw varchar(50), Kat varchar(50), Dost varchar(100), Gr varchar(50), Typ varchar(1), Wal varchar(5), Opis varchar(250), Akt char(1), Anul char(1), Wers int
create uzyt ID varchar(50), Alias varchar(50), Hasl varchar(100), imie varchar(50), nazw varchar(50), Akt char(1), Anul char(1), Wers int
)LAYOUT";

// The rights text of the older program's administrator: each of its 26 tags "T".
QString FullRightsText() {
    static const char* const tags[] = {"TowU", "TowZ", "TowO", "SloO", "SloZ", "SloU", "KonU",
                                       "KonZ", "KonO", "WymO", "ZesO", "NarO", "NarZ", "ZesZ",
                                       "WymZ", "ZesU", "NarU", "DokU", "DokZ", "DokO", "UupO",
                                       "UupZ", "UupU", "DanO", "DanZ", "DanU"};
    QString out;
    // MakeTag takes the value first and the tag name second, the same order as in FooterRebuild.
    for (const char* t : tags) out += MakeTag("T", QString::fromLatin1(t));
    return out;
}

// With fixed 1, "fakt IDf varchar(50), Typ varchar(10)" gives "fakt", "IDf varchar(50)" and "Typ
// varchar(10)". The list has at least `fixed` entries, empty ones where words run out. A type must
// not hold a comma of its own, since it would be cut in two there.
QStringList SplitArgs(const QString& rest, int fixed) {
    // The first `fixed` words, then the rest split at ", ".
    QStringList out;
    QString r = rest;
    for (int i = 0; i < fixed; ++i) {
        const int sp = r.indexOf(' ');
        out << (sp < 0 ? r : r.left(sp));
        r = sp < 0 ? QString() : r.mid(sp + 1);
    }
    if (!r.isEmpty()) {
        for (const QString& part : r.split(',')) out << part.trimmed();
    }
    return out;
}

// Expects the line without its step number, beginning with the operation. The operation decides
// how the rest is cut up, and LegacyStatementSql later reads the arguments by position.
LegacyStatement ParseLine(int step, const QString& line) {
    LegacyStatement s;
    s.step = step;
    const int sp = line.indexOf(' ');
    s.op = line.left(sp);
    const QString rest = line.mid(sp + 1);
    // The rest stays one argument here, because the spaces and commas of an SQL statement belong
    // to it.
    if (s.op == "sql" || s.op == "code")
        s.args << rest;
    else if (s.op == "create")
        s.args = SplitArgs(rest, 1);
    else if (s.op == "index")
        s.args = SplitArgs(rest, 2);
    else
        s.args = rest.split(' ', Qt::SkipEmptyParts);
    return s;
}

// Each line is "number operation arguments". Neighbouring lines with the same number form one
// step: "209 code Registers209" gives step 209 with one statement whose argument is Registers209.
// Lines of one step must stand together, as a number that comes back after another one opens a
// second step.
QList<LegacyStep> ParseTable(const char* text) {
    QList<LegacyStep> steps;
    const QStringList lines = QString::fromUtf8(text).split('\n', Qt::SkipEmptyParts);
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty()) continue;
        const int sp = line.indexOf(' ');
        const int n = line.left(sp).toInt();
        if (steps.isEmpty() || steps.last().number != n) {
            LegacyStep st;
            st.number = n;
            // These steps hold reads that may fail without stopping the upgrade:
            // UpgradeLegacyDatabase then drops the rest of the step and goes on to the next.
            st.trapped = n == 209 || n == 328 || n == 339 || n == 348 || n == 360 || n == 404;
            // Steps 209 and 404 leave the version at the number stored before them. Until a later
            // step stores a higher one they run again at the next upgrade, so what they do has to
            // bear repeating.
            st.storesVersion = n != 209 && n != 404;
            steps << st;
        }
        steps.last().statements << ParseLine(n, line.mid(sp + 1));
    }
    return steps;
}

// The name is wrapped as it stands with nothing escaped, so it must not contain the quoting
// character of the dialect.
QString Quote(const QString& name, SqlDialect d) {
    switch (d) {
        case SqlDialect::MySql: return "`" + name + "`";
        case SqlDialect::MsSql:
        case SqlDialect::Odbc: return "[" + name + "]";
        default: return "\"" + name + "\"";
    }
}

// Table names in lower case: MySQL on a case-sensitive file system would take `Faktspec` and
// `faktspec` for two tables, which the older program never meant.
QString TableName(const QString& name, SqlDialect d) { return Quote(name.toLower(), d); }

// "varchar(50)" becomes VARCHAR(50) on MySQL and SQLite and NVARCHAR(50) on SQL Server, where the
// N prefix makes the column hold Unicode text. A type that no branch knows is returned unchanged,
// in its own letter case.
QString TypeSql(const QString& type, SqlDialect d) {
    const QString t = type.toLower();
    static const QRegularExpression sized("^(varchar|char)\\((\\d+)\\)$");
    const auto m = sized.match(t);
    // "varchar(0)" also fits the sized pattern, so the long types have to be handled before it;
    // otherwise it would become a column of length zero.
    const bool isLong = t == "note" || t == "memo" || t == "text" || t == "varchar(0)";
    if (isLong) {
        switch (d) {
            case SqlDialect::MySql: return "LONGTEXT";
            case SqlDialect::MsSql:
            case SqlDialect::Odbc: return "NVARCHAR(MAX)";
            default: return "TEXT";
        }
    }
    if (m.hasMatch()) {
        const QString kind = m.captured(1) == "char" ? "CHAR" : "VARCHAR";
        const QString prefix = (d == SqlDialect::MsSql || d == SqlDialect::Odbc) ? "N" : "";
        return prefix + kind + "(" + m.captured(2) + ")";
    }
    if (t == "int") return d == SqlDialect::SQLite ? "INTEGER" : "INT";
    if (t == "float") {
        switch (d) {
            case SqlDialect::MySql: return "DOUBLE";
            case SqlDialect::SQLite: return "REAL";
            default: return "FLOAT";
        }
    }
    return type;
}

// "ID varchar(50) notnull" gives a quoted ID, the type in the dialect and NOT NULL. Only the exact
// third word "notnull" counts; other extra words are dropped.
QString ColumnSql(const QString& def, SqlDialect d) {
    // "name type[ notnull]"
    const QStringList w = def.split(' ', Qt::SkipEmptyParts);
    QString out = Quote(w.value(0), d) + " " + TypeSql(w.value(1), d);
    if (w.size() > 2 && w[2] == "notnull") out += " NOT NULL";
    return out;
}

}  // namespace

const QList<LegacyStep>& LegacySteps() {
    // Parsed at the first call and kept until the program ends, so the reference handed out stays
    // valid.
    static const QList<LegacyStep> steps = ParseTable(kLegacyStepTable);
    return steps;
}

// An empty list means that there is nothing to execute, which is also the answer for "code" and
// for an unknown operation. Apart from the table name and the text of "sql", arguments are read by
// index without a check, so a line must carry all that its operation needs.
QStringList LegacyStatementSql(const LegacyStatement& s, SqlDialect d) {
    const QStringList& a = s.args;
    const QString alter = "ALTER TABLE " + TableName(a.value(0), d);
    if (s.op == "sql") return {a.value(0)};
    // ADD without the word COLUMN is the form that SQL Server, MySQL and SQLite all accept.
    if (s.op == "add") return {alter + " ADD " + Quote(a[1], d) + " " + TypeSql(a[2], d)};
    if (s.op == "drop") return {alter + " DROP COLUMN " + Quote(a[1], d)};
    if (s.op == "to" || s.op == "to!") {
        switch (d) {
            case SqlDialect::SQLite: return {};
            case SqlDialect::MySql:
                return {alter + " MODIFY " + Quote(a[1], d) + " " + TypeSql(a[2], d)};
            default: return {alter + " ALTER COLUMN " + Quote(a[1], d) + " " + TypeSql(a[2], d)};
        }
    }
    // The values travel through a temporary column: copied out, the old column dropped, created
    // again with the new type, and copied back. The order matters, because the old column may go
    // only after the first copy and the temporary one only after the second. The column is new
    // afterwards, so it no longer keeps its old place in the table.
    if (s.op == "retype") {
        const QString t = TableName(a[0], d), c = Quote(a[1], d), tmp = Quote(a[3], d);
        const QString type = TypeSql(a[2], d);
        return {alter + " ADD " + tmp + " " + type,
                "UPDATE " + t + " SET " + tmp + "=" + c,
                alter + " DROP COLUMN " + c,
                alter + " ADD " + c + " " + type,
                "UPDATE " + t + " SET " + c + "=" + tmp,
                alter + " DROP COLUMN " + tmp};
    }
    if (s.op == "create") {
        QStringList cols;
        for (int i = 1; i < a.size(); ++i) cols << ColumnSql(a[i], d);
        return {"CREATE TABLE " + TableName(a[0], d) + " (" + cols.join(", ") + ")"};
    }
    // The columns start at the third argument. "DWys DESC" is split so that only DWys is quoted
    // and DESC stays a keyword. For index Nr on table Fakt the name is fakt_Nr on SQLite and Nr
    // elsewhere.
    if (s.op == "index") {
        QStringList cols;
        for (int i = 2; i < a.size(); ++i) {
            const QStringList w = a[i].split(' ', Qt::SkipEmptyParts);
            cols << Quote(w.value(0), d) + (w.size() > 1 ? " " + w[1] : QString());
        }
        // SQLite keeps index names per database, the older engines per table.
        const QString name = d == SqlDialect::SQLite ? a[1].toLower() + "_" + a[0] : a[0];
        return {"CREATE INDEX " + Quote(name, d) + " ON " + TableName(a[1], d) + " (" +
                cols.join(", ") + ")"};
    }
    return {};
}

namespace {

// What the statements and routines of one step share. It holds references to the caller's
// environment and report, so it must not outlive the step. `error` is set by Fail alone; failed
// statements go to the report instead.
struct StepRun {
    int tag;
    const LegacyUpgradeEnvironment& env;
    LegacyUpgradeReport& report;
    QString error;

    // A failure is noted in the report and does not set `error`, so a routine that ignores the
    // answer simply carries on.
    bool Exec(const QString& sql, const QVariantList& params = {}) {
        if (ExecSql(sql, params, tag)) return true;
        report.failedStatements << sql + ": " + LastExecError;
        return false;
    }
    // A count that cannot be read is taken as none, as the older program's select did.
    qint64 Count(const QString& sql, const QVariantList& params = {}) {
        // A missing table therefore counts as 0 rows, and a routine that inserts when nothing is
        // found will try its INSERT, whose failure is then recorded.
        const QVariant v = QueryValue(sql, params, tag);
        return v.isValid() ? v.toLongLong() : 0;
    }
    // Answers false so that a routine can end with "return r.Fail(...)". The text reaches the
    // report only when the step is not trapped.
    bool Fail(const QString& text) {
        error = text;
        return false;
    }
    // The value goes through `dane` and not to the older database on connection `tag`. With no
    // firm open it is only listed among the failed statements, and the step continues.
    void Setting(const QString& key, const QString& text, const QString& n1, const QString& f1) {
        if (!dane || SessionFirmPrefix.isEmpty()) {
            report.failedStatements << "setting " + key + ": no open firm";
            return;
        }
        dane->SaveSetting(key, text, n1, f1, false);
    }
};

// `matchColumn` is pasted into the SQL, so it must be a fixed column name from the code and never
// data; the code itself is bound. The answer is true even when the INSERT fails, because Exec has
// already recorded that.
bool InsertRegisterWhenMissing(StepRun& r, const QString& matchColumn, const QString& code,
                               const QString& idPrefix, const QString& nazw,
                               const QString& nazw2, const QString& anul, const QString& akt,
                               bool withPole2) {
    // The count takes rows whatever their Anul, so a register marked as deleted is not added a
    // second time.
    if (r.Count("SELECT COUNT(*) FROM defs WHERE Pole='RF' AND " + matchColumn + "=?", {code}) >
        0)
        return true;
    if (withPole2)
        r.Exec("INSERT INTO defs (ID, Pole, Pole2, Nazw, Nazw2, Anul, Akt, Wers) VALUES "
               "(?, 'RF', 'N', ?, ?, ?, ?, 0)",
               {NewRecordId(idPrefix), nazw, nazw2, anul, akt});
    else
        r.Exec("INSERT INTO defs (ID, Pole, Nazw, Nazw2, Anul, Akt, Wers) VALUES "
               "(?, 'RF', ?, ?, ?, ?, 0)",
               {NewRecordId(idPrefix), nazw, nazw2, anul, akt});
    return true;
}

// A file of the folder whose name matches without regard to letter case, or "".
QString FileInFolder(const QString& folder, const QString& name) {
    // An empty path would make QDir list the working directory of the program, and files from
    // there would be taken for the older ones.
    if (folder.isEmpty()) return {};
    const QDir dir(folder);
    for (const QString& f : dir.entryList(QDir::Files))
        if (f.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(f);
    return {};
}

// In the stored footer the tags NP, TE, AF and EM hold a "T" flag; here the flag gives way to the
// text itself. A TE tag holding T becomes the firm's T1 and T2 joined by a space, and any other
// value leaves the tag empty. DR, LOGO and TEXT keep their content.
bool FooterRebuild(StepRun& r) {
    TDataSet q(r.tag);
    if (!OpenQuery(q, "SELECT * FROM konfigl") || q.Eof()) return true;
    if (!q.HasField("DrStopka")) return r.Fail("Brak kolumny DrStopka w tabeli konfigl");
    if (q.Field("DrStopka").isNull()) return true;  // no footer to rebuild
    const QString text = q.Str("DrStopka");
    q.Close();
    // The texts come from the firm record of the current program, not from the older table
    // `firma`, so that record must be loaded before the upgrade runs.
    const TFirmRecord& f = CurrentFirmRecord;
    // Each joined pair is cut to 50 characters, the space between the two parts included.
    auto two = [](const QString& a, const QString& b) { return (a + " " + b).left(50); };
    auto part = [&](const QString& tag, const QString& value) {
        return MakeTag(value, tag);
    };
    auto flagged = [&](const QString& tag, const QString& a, const QString& b) {
        return TextBetween(text, "<" + tag + ">", "</" + tag + ">") == "T" ? two(a, b) : QString();
    };
    const QString out =
        part("DR", TextBetween(text, "<DR>", "</DR>")) + part("NP", flagged("NP", f.Nazw, f.Nazw2)) +
        part("TE", flagged("TE", f.T1, f.T2)) + part("AF", flagged("AF", f.Ulic, f.Mias)) +
        part("EM", flagged("EM", f.Mail, f.GG)) +
        part("LOGO", TextBetween(text, "<LOGO>", "</LOGO>")) +
        part("TEXT", TextBetween(text, "<TEXT>", "</TEXT>"));
    r.Exec("UPDATE konfigl SET DrStopka=?", {out});
    return true;
}

// True means the routine ran through, also when it had nothing to do or a statement failed. False
// means that an expected column is missing or the name is unknown, and the caller then ends the
// step or the upgrade.
bool RunRoutine(StepRun& r, const QString& name) {
    if (name == "AdminFullRights") {
        // Prawa and UP are not in the base layout of `uzyt`, so the statements that add them have
        // to run before this routine.
        r.Exec("UPDATE uzyt SET Prawa=?, UP='5' WHERE Alias='admin'", {FullRightsText()});
    } else if (name == "Registers142") {
        for (const char* c : {"ZAT", "ZAU"}) {
            const QString code = QString::fromLatin1(c);
            InsertRegisterWhenMissing(r, "Nazw", code, code, code, code, "N", "T", false);
        }
    } else if (name == "Register149") {
        InsertRegisterWhenMissing(r, "Nazw", "RKA", "RKA", "RK", "RKA", "T", "N", false);
    } else if (name == "InterestRates") {
        static const struct {
            const char* id;
            int from;
            double rate;
        } rates[] = {{"OD1", 20051015, 11.50}, {"OD2", 20050110, 13.50}, {"OD3", 20030925, 12.25},
                     {"OD4", 20030201, 13},    {"OD5", 20020725, 16},    {"OD6", 20011215, 20},
                     {"OD7", 20001101, 30}};
        for (const auto& row : rates) {
            const QString id = QString::fromLatin1(row.id);
            // Each row is looked up by its fixed ID, so a database that already has OD1 gets only
            // OD2 to OD7, and its own OD1 keeps its values.
            if (r.Count("SELECT COUNT(*) FROM defs WHERE ID=?", {id}) > 0) continue;
            r.Exec("INSERT INTO defs (ID, Pole, Pole2, Nazw, Nazw2, N1, F1) VALUES "
                   "(?, 'OD', 'N', 'N', 'N', ?, ?)",
                   {id, row.from, row.rate});
        }
    } else if (name == "Warehouse154") {
        if (r.Count("SELECT COUNT(*) FROM defs WHERE Pole='MG'") == 0)
            r.Exec("INSERT INTO defs (ID, Pole, Nazw, Nazw2, Anul, Akt, Wers) VALUES "
                   "(?, 'MG', '1', 'magazyn', 'T', 'N', 0)",
                   {NewRecordId("MG")});
    } else if (name == "FooterRebuild") {
        return FooterRebuild(r);
    } else if (name == "Sv6") {
        // The search goes by N1 and not by ID, so a rate of 6 stored under another identifier also
        // prevents the insert.
        if (r.Count("SELECT COUNT(*) FROM defs WHERE Pole='SV' AND N1=6") == 0)
            r.Exec("INSERT INTO defs (ID, N1, Anul, Akt, Nazw, Pole, Wers, Pole2) VALUES "
                   "('SV6', 6, 'N', 'N', '6%', 'SV', 0, 'N')");
    } else if (name == "Registers209") {
        // The match is on Nazw2, so a register whose Nazw has been changed still counts as
        // present. PRO takes the identifier prefix RF; the others use their own code.
        for (const char* c : {"PRO", "BP", "BW", "KP", "KW"}) {
            const QString code = QString::fromLatin1(c);
            InsertRegisterWhenMissing(r, "Nazw2", code, code == "PRO" ? "RF" : code, code, code,
                                      "N", "T", true);
        }
    } else if (name == "Firmy225") {
        // The row in `firmy` is added without looking for an existing one, so the stored version
        // is what keeps a second run from adding another.
        TDataSet q(r.tag);
        if (!OpenQuery(q, "SELECT * FROM firma") || q.Eof()) return true;
        if (!q.HasField("Alias")) return r.Fail("Brak kolumny alias w tabeli firma");
        const QString alias = q.Str("Alias");
        q.Close();
        r.Exec("INSERT INTO firmy (IDf, alias, def, haslo, Akt, Anul, Wers) VALUES "
               "(?, ?, 'T', '', 'T', 'N', 0)",
               {NewRecordId("FIRMA"), alias});
    } else if (name == "SettingsFileCopy") {
        // An existing fakt.ini in any letter case wins, and nothing is copied over it. With an
        // empty folder both searches find nothing and the routine does nothing.
        if (FileInFolder(r.env.folder, "fakt.ini").isEmpty()) {
            const QString source = FileInFolder(r.env.folder, "faktura.ini");
            if (!source.isEmpty()) QFile::copy(source, QDir(r.env.folder).filePath("Fakt.ini"));
        }
    } else if (name == "ParamIniKeys") {
        // The older program's Param.INI beside its database; it is read, never rewritten.
        const QString file = FileInFolder(r.env.folder, "param.ini");
        if (!file.isEmpty()) {
            const TIni ini(file);
            for (const char* k : {"NRKAT", "MAG", "KPKW"}) {
                const QString key = QString::fromLatin1(k);
                // "XX" stands for a key that is absent, so that absent keys do not overwrite a
                // setting; a key whose value really is XX is passed over too.
                const QString value = ini.ReadString("PARAM", key, "XX");
                if (value != "XX") r.Setting(key, value, {}, {});
            }
        }
    } else if (name == "DropEmptyZamz") {
        // Count is not used here because it turns an unreadable count into 0, which would lead to
        // the DROP. The tables go only when the count was read and is 0; zamzspec follows zamz
        // without a count of its own.
        const QVariant n = QueryValue("SELECT COUNT(*) FROM zamz", {}, r.tag);
        if (n.isValid() && n.toLongLong() == 0) {
            r.Exec("DROP TABLE zamz");
            r.Exec("DROP TABLE zamzspec");
        }
    } else if (name == "CzyLog") {
        // The check reads the older `defs`, while the value is written through Setting to the open
        // firm.
        if (r.Count("SELECT COUNT(*) FROM defs WHERE Pole='CZYLOG' AND Anul<>'T'") > 0)
            return true;
        TDataSet q(r.tag);
        if (!OpenQuery(q, "SELECT * FROM konfigl") || q.Eof()) return true;
        if (!q.HasField("Log")) return r.Fail("Brak kolumny Log w tabeli konfigl");
        if (q.Field("Log").isNull()) return true;  // nothing to carry over
        const QString value = q.Str("Log");
        q.Close();
        r.Setting("CZYLOG", value, "0", "0");
    } else if (name == "ReceiptLines") {
        // First the lines that point to their own document: IDf A with NrR 5 and IDt 5 gets IDd A.
        // Next come the lines whose IDt names another number: NrR 6 with IDt 5 gets the IDf of the
        // `fakt` row whose NrR is 5. A line with IDd filled by the first statement is not picked
        // up by the query.
        r.Exec("UPDATE faktspec SET IDd=IDf WHERE (IDd IS NULL OR IDd='') AND TypD='PAR' AND "
               "IDt=NrR");
        // The pairs are collected and the query closed before the updates, since these change the
        // very column the query selects by.
        QList<std::pair<QString, QString>> pairs;
        TDataSet q(r.tag);
        if (OpenQuery(q, "SELECT s.IDf AS line_doc, f.IDf AS receipt FROM faktspec s INNER JOIN "
                         "fakt f ON f.NrR=s.IDt WHERE (s.IDd IS NULL OR s.IDd='') AND "
                         "s.TypD='PAR' AND s.IDt<>s.NrR AND s.Anul<>'T'"))
            for (; !q.Eof(); q.Next()) pairs << std::pair{q.Str("line_doc"), q.Str("receipt")};
        q.Close();
        for (const auto& [doc, receipt] : pairs)
            r.Exec("UPDATE faktspec SET IDd=? WHERE IDf=?", {receipt, doc});
    } else if (name == "WarehouseLines") {
        // MM is missing from this list but present in the query below, so MM lines are linked only
        // through `dokm`.
        r.Exec("UPDATE faktspec SET IDd=IDf WHERE (IDd IS NULL OR IDd='') AND TypD IN "
               "('WZ','PW','RW') AND IDt=NrR");
        // The first round matches IDt with the document number, the second with its identifier.
        // The second query runs after the first updates and takes only lines still without IDd, so
        // a match by number takes precedence. Lines whose Anul is NULL are left out as well,
        // because the comparison with 'T' is then not true.
        for (const char* join : {"d.NrR=s.IDt", "d.IDf=s.IDt"}) {
            QList<std::pair<QString, QString>> pairs;
            TDataSet q(r.tag);
            if (OpenQuery(q, QString("SELECT s.ID AS line_id, d.IDf AS doc FROM faktspec s INNER "
                                     "JOIN dokm d ON d.Typ=s.TypD AND %1 WHERE (s.IDd IS NULL OR "
                                     "s.IDd='') AND s.TypD IN ('WZ','PW','RW','MM') AND "
                                     "s.IDt<>s.NrR AND s.Anul<>'T'")
                                 .arg(QString::fromLatin1(join))))
                for (; !q.Eof(); q.Next()) pairs << std::pair{q.Str("line_id"), q.Str("doc")};
            q.Close();
            for (const auto& [line, doc] : pairs)
                r.Exec("UPDATE faktspec SET IDd=? WHERE ID=?", {doc, line});
        }
    } else if (name == "Bok") {
        r.Setting("BOK", "T", "0", "0");
    } else if (name == "NetSettings") {
        r.Setting("NETPORT", "3306", {}, {});
        r.Setting("NETBAZA", "fakt_", {}, {});
    } else if (name == "AdrpoToNet") {
        TDataSet q(r.tag);
        if (!OpenQuery(q, "SELECT * FROM firma") || q.Eof()) return true;
        if (!q.HasField("Adrpo")) return r.Fail("Brak kolumny Adrpo w tabeli firma");
        const QString a = q.Str("Adrpo");
        q.Close();
        // Values shorter than two characters or containing "@" are not carried over. The UPDATE
        // has no condition, so every row of `firma` receives the value read from the first.
        if (a.length() >= 2 && !a.contains('@')) r.Exec("UPDATE firma SET lfirmanet=?", {a});
    } else if (name == "DropEmptyRezerw") {
        const QVariant n = QueryValue("SELECT COUNT(*) FROM rezerw", {}, r.tag);
        if (n.isValid() && n.toLongLong() == 0) r.Exec("DROP TABLE rezerw");
    } else {
        // A name in the step table without a branch here is treated as a failed read, so a new
        // routine needs both its line in the table and its branch.
        return r.Fail("Nieznany krok aktualizacji: " + name);
    }
    return true;
}

}  // namespace

// A query that fails, for example because `konfigl` does not exist, also answers 70 with hasRow
// false. The version alone therefore does not show whether this is an older database;
// IsLegacyDatabase does.
int ReadLegacyVersion(int tag, bool* hasRow) {
    TDataSet q(tag);
    const bool any = OpenQuery(q, "SELECT * FROM konfigl") && !q.Eof();
    if (hasRow) *hasRow = any;
    if (!any) return LegacyNoRowVersion;
    return VariantToInt(q.Field("N2"));
}

bool UpgradeLegacyDatabase(int version, const LegacyUpgradeEnvironment& env,
                           LegacyUpgradeReport* report, int tag, int lastStep) {
    LegacyUpgradeReport local;
    LegacyUpgradeReport& rep = report ? *report : local;
    // Only the two versions are set anew. The lists of a report that was used before are added to,
    // so a fresh report is needed for a clean account.
    rep.fromVersion = rep.toVersion = version;
    const SqlDialect d = DialectOfTag(tag);
    for (const LegacyStep& step : LegacySteps()) {
        // With version 153 and lastStep 209 the steps numbered 154 to 209 run. The break relies on
        // ascending numbers: a smaller number placed after a larger one would never be reached.
        if (version >= step.number) continue;
        if (step.number > lastStep) break;
        StepRun run{tag, env, rep, {}};
        // On SQLite (the working copy) a step is one transaction: its statements and its version
        // are kept together, and the file is written once per step.
        // (The failures the steps expect must not undo the step, so the connection's own
        // transaction is used, not the guard that gives up on the first failing statement.)
        QSqlDatabase db = DbOfTag(tag);
        // If the transaction cannot be started, tx is false and the step runs without one, as on
        // the server engines, where this loop opens none.
        const bool tx = d == SqlDialect::SQLite && db.transaction();
        bool ended = false;
        for (const LegacyStatement& s : step.statements) {
            if (s.op == "code") {
                if (!RunRoutine(run, s.args.value(0))) {
                    // Leaving the loop without `ended` skips the remaining statements, yet the
                    // step still counts as run and stores its version if it is one that does.
                    if (step.trapped) break;
                    ended = true;
                    break;
                }
                continue;
            }
            for (const QString& sql : LegacyStatementSql(s, d)) {
                // Only a failing "to!" is shown to the user, and even then the step goes on. On
                // SQLite it produces no statements, so no notice can appear there.
                if (!run.Exec(sql) && s.op == "to!") {
                    rep.notices << LastExecError;
                    ShowNotice(LastExecError);
                }
            }
        }
        // The version is not raised, so the next upgrade starts this step again from its first
        // statement, including those already kept.
        if (ended) {
            if (tx) db.commit();  // what the step did before the failing read stays, as on a server
            rep.error = run.error;
            return false;
        }
        if (step.storesVersion) {
            // Written before the commit, so on SQLite the new version and the changes of the step
            // are stored together or not at all.
            run.Exec("UPDATE konfigl SET N2=?", {step.number});
            rep.toVersion = step.number;
        }
        if (tx && !db.commit()) {
            rep.error = db.lastError().text();
            return false;
        }
        rep.stepsRun << step.number;
    }
    return true;
}

bool RunLegacyUpgrade(const LegacyUpgradeEnvironment& env, LegacyUpgradeReport* report, int tag) {
    bool hasRow = false;
    const int version = ReadLegacyVersion(tag, &hasRow);
    // The version is kept by an UPDATE without a condition, which changes nothing in an empty
    // table; the row must exist before the first step runs.
    if (!hasRow && version < LegacyLastVersion)
        ExecSql("INSERT INTO konfigl (N2) VALUES (?)", {version}, tag);
    return UpgradeLegacyDatabase(version, env, report, tag);
}

// Stops at the first table that cannot be created and leaves the earlier ones in place; another
// call skips those and continues. An existing table is recognised by name only, so its columns are
// neither compared nor completed.
bool CreateLegacyBaseTables(int tag, QString* error) {
    const SqlDialect d = DialectOfTag(tag);
    const QSqlDatabase db = DbOfTag(tag);
    QStringList existing;
    for (const QString& t : db.tables()) existing << t.toLower();
    for (const QString& raw : QString::fromUtf8(kBaseLayout).split('\n', Qt::SkipEmptyParts)) {
        // Layout lines carry no step number, so the whole line goes to ParseLine, with 0 as a
        // filler for the step.
        const LegacyStatement st = ParseLine(0, raw.trimmed());
        if (existing.contains(st.args.value(0).toLower())) continue;
        for (const QString& sql : LegacyStatementSql(st, d))
            if (!ExecSql(sql, {}, tag)) {
                if (error) *error = sql + ": " + LastExecError;
                return false;
            }
    }
    return true;
}

QStringList LegacyBaseTableNames() {
    QStringList out;
    // In "create defs ID varchar(50), ..." the table is the second word, which is section 1 when
    // counting from 0.
    for (const QString& line : QString::fromUtf8(kBaseLayout).split('\n', Qt::SkipEmptyParts))
        out << line.section(' ', 1, 1);
    return out;
}

bool IsLegacyDatabase(int tag) {
    for (const QString& t : DbOfTag(tag).tables())
        if (t.compare("konfigl", Qt::CaseInsensitive) == 0) return true;
    return false;
}

}  // namespace trovela
