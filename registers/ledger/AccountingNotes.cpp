/*
 * Stores accounting notes as pairs of rows, a `dok` row of kind NK and an `ewid` row that points
 * to it through `IDzzs`, and reads them back for editing, listing and summing. A number goes
 * through three stages: NextNoteNumber proposes it, NoteNumberCheck compares it with its
 * neighbours and asks the user, and SaveAccountingNote tests it once more inside the numbered save
 * before SaveInside writes the rows. The list and its totals share one query, as NoteSums cuts its
 * conditions out of the SQL that NoteListQuery built. Database failures are mostly reported
 * through the shared LastExecError, so it has to be read before another statement runs.
 */
#include "registers/ledger/AccountingNotes.h"

#include <QDateTime>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Texts.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

// Answers false so that a caller can return it directly. Without a text the message is
// LastExecError, and a null `error` drops the message.
bool Fail(QString* error, const QString& text = {}) {
    if (error) *error = text.isEmpty() ? LastExecError : text;
    return false;
}

// The neighbours of a number: up to three live notes of the register and period numbered at most
// n + 1, highest first.
struct TNeighbour {
    QString id, dwy, nrr;
    int nr = 0;
};
// An empty optional means the query failed, while an empty list means that no note stands at or
// below n + 1.
std::optional<QList<TNeighbour>> Neighbours(const TAccountingNote& n) {
    QString sql = "SELECT TOP 3 ID, Nr, NrR, DWy FROM " + Tab("dok") +
                  " WHERE Typ = 'NK' AND Rej = ? AND Nr <= ? AND Rok = ?";
    // For number 7 the limit is 8, so with no gaps the rows are 8, 7 and 6: the next note, the
    // holder of the number itself and the previous one. If 8 and 7 are free, the three rows are 6,
    // 5 and 4.
    QVariantList params{n.rej, n.nr + 1, n.rok};
    // With monthly numbering the same number occurs once in each month, so the month has to be
    // part of the comparison.
    if (FamilyNumbering("ZA").monthly) {
        sql += " AND Mc = ?";
        params << n.mc;
    }
    sql += " AND Anul <> 'T' ORDER BY Nr DESC";
    TDataSet ds;
    if (!OpenQuery(ds, sql, params)) return std::nullopt;
    QList<TNeighbour> out;
    for (; !ds.Eof(); ds.Next())
        out << TNeighbour{ds.Str("ID"), ds.Str("DWy"), ds.Str("NrR"), int(ds.Int("Nr"))};
    return out;
}

// The columns written on every save, whether or not the number may change. The amounts are rounded
// to two decimals here, so the row never holds finer fractions than the companion row.
Row EverySaveColumns(const TAccountingNote& n) {
    return {{"IDk", n.idk},          {"Alias", n.alias},
            {"NIP", VariantToStr(n.nip)}, {"NIPx", n.nipx},
            {"Nazw", n.nazw},        {"Kodp", VariantToStr(n.kodp)},
            {"Mias", VariantToStr(n.mias)}, {"Ulic", VariantToStr(n.ulic)},
            {"Wart", RoundTo(2, n.credit)}, {"Zap", RoundTo(2, n.debit)},
            {"Wal", n.wal},          {"Notk", VariantToStr(n.notk)},
            {"Inf", VariantToStr(n.inf)}, {"Fp", VariantToStr(n.fp)},
            {"Dni", n.dni},          {"Tpl", n.tpl},
            {"BankN", n.bankN},      {"Bank", n.bank},
            {"BankS", n.bankS},      {"UZ", CurrentUserAlias},
            {"LOK", LocationNumber}, {"Akt", QString("T")}};
}

// The issue date goes with the number: saving an existing note without `numbering` leaves the
// stored DWy as it was.
Row NumberingColumns(const TAccountingNote& n) {
    return {{"Rej", n.rej}, {"Nr", n.nr}, {"Rok", n.rok}, {"Mc", n.mc}, {"NrR", n.nrr}, {"DWy", n.dwy}};
}

// Any false answer makes the whole save fail. Only a taken number fills `r.error`; after a
// database failure it stays empty and SaveAccountingNote puts the session's error there.
bool SaveInside(TAccountingNote& n, bool isNew, bool numbering, const QString& loadedNumber,
                TNoteSave& r) {
    // The number held meanwhile by another note of the register and period.
    if (numbering) {
        QString sql = "SELECT COUNT(*) FROM " + Tab("dok") +
                      " WHERE Typ = 'NK' AND Rej = ? AND Nr = ? AND Rok = ? AND Anul <> 'T' AND ID <> ?";
        // The note's own ID is excluded, so saving it again under its present number does not
        // count as a duplicate.
        QVariantList params{n.rej, n.nr, n.rok, n.id};
        if (FamilyNumbering("ZA").monthly) {
            sql += " AND Mc = ?";
            params << n.mc;
        }
        const QVariant taken = QueryValue(sql, params);
        // COUNT always yields a row, so an invalid value can only mean a failed query, not zero.
        if (!taken.isValid()) return false;
        if (taken.toLongLong() > 0) {
            r.error = NoteDuplicateText(n.rej, n.nr, n.rok);
            return false;
        }
    }
    // A client card for an alias no client row has.
    if (!n.alias.isEmpty()) {
        const QVariant known = QueryValue("SELECT COUNT(*) FROM " + Tab("klienci") + " WHERE Alias = ?",
                                          {VariantToStr(n.alias)});
        if (!known.isValid()) return false;
        if (known.toLongLong() == 0) {
            const QString id = NewRecordId("KL");
            if (!InsertRow("klienci", {{"ID", id}, {"Rodz", QString("d")}, {"Alias", VariantToStr(n.alias)},
                                       {"NIP", VariantToStr(n.nip)}, {"Nazw", VariantToStr(n.nazw)},
                                       {"Nazw2", QString()}, {"Mail", QString()}, {"T1", QString()},
                                       {"T2", QString()}, {"Tk", QString()}, {"www", QString()},
                                       {"Reg", QString()}, {"OsU", QString()}, {"Bank", QString()},
                                       {"BankN", QString()}, {"notk", QString()}, {"Fp", QString()},
                                       {"RR", QString()}, {"Stat", 0}, {"Dni", 0}, {"Wers", 0},
                                       {"UZ", CurrentUserAlias}, {"DZ", NowStampText()},
                                       {"Akt", QString("T")}, {"Anul", QString("N")}}))
                return false;
            // Has to precede EverySaveColumns, which copies `idk` into the note row; set later,
            // the note would be stored without the link to its new client card.
            n.idk = id;
            r.clientAdded = true;
        }
    }
    // The note row.
    const QVariant exists = QueryValue("SELECT COUNT(*) FROM " + Tab("dok") + " WHERE ID = ?", {n.id});
    if (!exists.isValid()) return false;
    Row row = EverySaveColumns(n);
    // Whether to insert is decided by the row's presence in the table, not by `isNew`. A row about
    // to be inserted gets its number and date even when `numbering` is false.
    if (numbering || exists.toLongLong() == 0) row << NumberingColumns(n);
    if (exists.toLongLong() == 0) {
        row << std::pair<QString, QVariant>{"ID", n.id} << std::pair<QString, QVariant>{"Typ", QString("NK")}
            << std::pair<QString, QVariant>{"Anul", QString("N")} << std::pair<QString, QVariant>{"Wers", 0};
        if (!InsertRow("dok", row)) return false;
    } else if (!UpdateRows("dok", row, "ID = ?", {n.id})) {
        return false;
    }
    // The journal is written only when `dane` exists; if it does, a failed entry fails the save as
    // well.
    if (!isNew && dane && !dane->WriteJournal(n.id, "NK", "E", "")) return false;
    // The companion row.
    Row comp{{"Okaz", VariantToStr(n.inf).left(240)}, {"Akt", QString("T")}};
    // Tested after rounding, so an amount such as 0.004 counts as zero and adds nothing.
    if (RoundTo(2, n.credit) != 0) comp << Row{{"Ce", RoundTo(2, n.credit)}, {"Co", QString("uznanie")}};
    if (RoundTo(2, n.debit) != 0) comp << Row{{"Ce", RoundTo(2, n.debit)}, {"Co", QString("obciążenie")}};
    // The debit wins: the last value of a column counts.
    Row merged;
    // Each column ends up in the statement once, at its first place and with its last value. With
    // credit 100 and debit 40 the list holds Ce 100, "uznanie", Ce 40, "obciążenie", and is folded
    // to Ce 40 with Co "obciążenie".
    for (const auto& [col, value] : comp) {
        bool replaced = false;
        for (auto& [c, v] : merged)
            if (c == col) {
                v = value;
                replaced = true;
            }
        if (!replaced) merged.append({col, value});
    }
    const QVariant companion = QueryValue("SELECT COUNT(*) FROM " + Tab("ewid") + " WHERE IDzzs = ?", {n.id});
    if (!companion.isValid()) return false;
    if (companion.toLongLong() == 0) {
        // The key, the link to the note, the date and the number are set only on insertion; on an
        // existing companion the date and number are brought up to date further down.
        merged << Row{{"IDe", NewRecordId("NK")}, {"IDzzs", n.id}, {"Anul", QString("N")}, {"Wers", 0},
                      {"Ro", QString("NK")}, {"Data", n.dwy}, {"Str1", n.nrr}};
        if (!InsertRow("ewid", merged)) return false;
    } else if (!UpdateRows("ewid", merged, "IDzzs = ?", {n.id})) {
        return false;
    }
    if (!isNew) {
        if (n.nrr != loadedNumber &&
            !UpdateRows("ewid", {{"Str1", n.nrr}, {"Data", n.dwy}, {"Akt", QString("T")}}, "IDzzs = ?", {n.id}))
            return false;
        // Catches a changed date under an unchanged number. NULL is tested separately because
        // `Data <> ?` is not true for it, and rows that already have the date are left untouched.
        if (!UpdateRows("ewid", {{"Data", n.dwy}, {"Akt", QString("T")}},
                        "IDzzs = ? AND (Data IS NULL OR Data <> ?)", {n.id, n.dwy}))
            return false;
    }
    return true;
}

}  // namespace

QString NoteFullNumber(const QString& rej, int nr, const QString& month, const QString& year) {
    return FillNumberTemplate(FamilyNumbering("ZA").pattern, rej, QString::number(nr), month, year);
}

DocumentNumber NextNoteNumber(const QString& rej, const QDate& date) {
    DocumentNumber d;
    d.Rej = rej;
    d.Rok = date.toString("yyyy");
    d.Mc = date.toString("MM");
    const NumberingFamily fam = FamilyNumbering("ZA");
    QString sql = "SELECT TOP 1 Nr FROM " + Tab("dok") + " WHERE Typ = 'NK' AND Anul <> 'T' AND Rok = ?";
    QVariantList params{d.Rok};
    if (fam.monthly) {
        sql += " AND Mc = ?";
        params << d.Mc;
    }
    // Without <REJ> in the pattern the registers share one sequence, since equal numbers from two
    // registers would give the same full number.
    if (fam.pattern.contains("<REJ>")) {
        sql += " AND Rej = ?";
        params << rej;
    }
    sql += " ORDER BY Nr DESC";
    TDataSet ds;
    // The register, year and month are already filled in on this return, but no full number is
    // made.
    if (!OpenQuery(ds, sql, params)) return d;
    // Only the highest live number counts: 41 gives 42 even when 17 is free, and an empty year or
    // month starts at 1. If 42 was the last note and was cancelled, 42 is proposed again.
    d.Nr = (ds.Eof() ? 0 : VariantToInt(ds.Field("Nr"))) + 1;
    d.NrR = NoteFullNumber(rej, d.Nr, d.Mc, d.Rok);
    return d;
}

std::optional<TAccountingNote> LoadAccountingNote(const QString& id) {
    // Cleared first, so that an older failure is not taken for the reason when the note simply
    // does not exist.
    LastExecError.clear();
    if (id.isEmpty()) return std::nullopt;
    TDataSet ds;
    // The cancelled mark is not tested, so a cancelled note that still has its row is loaded too.
    if (!OpenQuery(ds, "SELECT * FROM " + Tab("dok") + " WHERE ID = ?", {id}) || ds.Eof()) return std::nullopt;
    TAccountingNote n;
    n.id = ds.Str("ID");
    n.rej = ds.Str("Rej");
    n.nr = int(ds.Int("Nr"));
    n.rok = ds.Str("Rok");
    n.mc = ds.Str("Mc");
    n.nrr = ds.Str("NrR");
    n.dwy = ds.Str("DWy");
    n.idk = ds.Str("IDk");
    n.alias = ds.Str("Alias");
    n.nip = ds.Str("NIP");
    n.nipx = ds.Str("NIPx");
    n.nazw = ds.Str("Nazw");
    n.kodp = ds.Str("Kodp");
    n.mias = ds.Str("Mias");
    n.ulic = ds.Str("Ulic");
    n.credit = VariantRound2(ds.Field("Wart"));
    n.debit = VariantRound2(ds.Field("Zap"));
    n.wal = ds.Str("Wal");
    n.notk = ds.Str("Notk");
    n.inf = ds.Str("Inf");
    n.fp = ds.Str("Fp");
    n.dni = int(ds.Int("Dni"));
    n.tpl = ds.Str("Tpl");
    n.bankN = ds.Str("BankN");
    n.bank = ds.Str("Bank");
    n.bankS = ds.Str("BankS");
    return n;
}

QString NoteDuplicateText(const QString& rej, int nr, const QString& year) {
    return "Dokument z nr " + rej + "/" + QString::number(nr) + "/" + year + " jest już zapisany";
}

bool NoteNumberCheck(const TAccountingNote& n) {
    const auto rows = Neighbours(n);
    if (!rows) {
        ShowNotice(LastExecError);
        return false;
    }
    for (const TNeighbour& r : *rows) {
        // Dates are "yyyyMMdd" texts, so comparing them as texts gives calendar order. Saving
        // number 7 dated 20240310 asks here when number 8 is dated 20240305.
        if (r.nr > n.nr && r.dwy < n.dwy) {
            const QString q = "Data wystawienia jest póżniejsza niż data wystawienia dokumentu z "
                              "poprzednim numerem.\n\n Ten dokument to " + r.nrr + "  z numerem=" +
                              QString::number(r.nr) + "  z datą=" + StoredDateToLongText(r.dwy) +
                              "\n\n Czy mimo to chcesz zapisać ?";
            // Every answer other than yes stops the save. After a yes the loop goes on, so one
            // check can ask more than once.
            if (AskYesNoDefaultNo(q) != mrYes) return false;
        } else if (r.nr == n.nr && r.id != n.id) {
            ShowNotice(NoteDuplicateText(n.rej, n.nr, n.rok));
            return false;
        } else if (r.nr < n.nr && r.dwy > n.dwy) {
            if (AskYesNoDefaultNo("Data wystawienia jest wcześniejsza niż data wystawienia "
                                  "poprzedniego dokumentu.\n Czy mimo to chcesz zapisać ?") != mrYes)
                return false;
        }
    }
    return true;
}

TNoteSave SaveAccountingNote(TAccountingNote& n, bool isNew, bool numbering,
                             const QString& loadedNumber) {
    TNoteSave r;
    // Also rejects days that do not exist: "20240231" has the right shape but yields an invalid
    // date.
    const QDate date = QDate::fromString(n.dwy, "yyyyMMdd");
    if (!date.isValid()) {
        r.error = "Niepoprawna data wystawienia";
        return r;
    }
    TAccountingNote work = n;
    // Each run starts again from the caller's note, so a repeated run carries over neither the
    // client ID nor the error of the one before. The numbers handed to the body are ignored,
    // because the note keeps the number it came with.
    auto body = [&](const QList<DocumentNumber>&, StatementRunner&) -> bool {
        work = n;
        r.clientAdded = false;
        r.error.clear();
        return SaveInside(work, isNew, numbering, loadedNumber, r);
    };
    SessionRunner run;
    const NumberedSave s = SaveNumberedDocuments(run, {{"dok", n.rej, date, "ZA"}}, body);
    if (!s.ok) {
        // The duplicate text set by SaveInside takes precedence over the session's general error.
        if (r.error.isEmpty()) r.error = s.error;
        r.clientAdded = false;
        return r;
    }
    // The caller's note changes only after success; this is how the ID of a newly added client
    // card reaches it.
    n = work;
    r.ok = true;
    r.error.clear();
    return r;
}

bool DeleteAccountingNote(const QString& id, QString* error) {
    if (RestrictedUser) return Fail(error, "Nie masz uprawnień");
    // Answers false without setting `error`.
    if (id.isEmpty()) return false;
    Transaction tx;
    // Rows are first marked as cancelled, then those with Wers 0 are removed, so a row with
    // another Wers stays behind as cancelled. The chain stops at the first failure, and Commit is
    // reached only when all four statements succeeded.
    if (!tx.Started() ||
        !UpdateRows("dok", {{"Akt", QString("T")}, {"Anul", QString("T")}}, "ID = ?", {id}) ||
        !ExecSql("DELETE FROM " + Tab("dok") + " WHERE ID = ? AND Wers = 0", {id}) ||
        !UpdateRows("ewid", {{"Akt", QString("T")}, {"Anul", QString("T")}}, "IDzzs = ?", {id}) ||
        !ExecSql("DELETE FROM " + Tab("ewid") + " WHERE IDzzs = ? AND Wers = 0", {id}) || !tx.Commit())
        return Fail(error);
    return true;
}

TNoteQuery NoteListQuery(const TNoteFilter& f, QString* order) {
    TNoteQuery q;
    QString where = " WHERE DWy >= ? AND DWy <= ? AND Typ = 'NK' AND Anul <> 'T'";
    // Parameters are bound by position, so they must be appended in the order of their question
    // marks: from, to, alias, search text.
    q.params << DateToStoredText(f.from) << DateToStoredText(f.to);
    if (!f.alias.isEmpty()) {
        where += " AND Alias = ?";
        q.params << VariantToStr(f.alias);
    }
    // The passed order survives only on the text tab with an empty search. Coming from the number
    // tab, the list stays on "NrR DESC, ID DESC" until something is typed; "Inf, ID" then remains
    // after the text is cleared.
    QString by = order && !order->isEmpty() ? *order : QString("DWy DESC, ID DESC");
    if (f.tab == 0) by = "DWy DESC, ID DESC";
    if (f.tab == 1) by = "NrR DESC, ID DESC";
    if (f.tab == 2 && !f.search.isEmpty()) {
        where += " AND " + LikeCI("Inf");
        q.params << LikePattern(VariantToStr(f.search), LikeMode::Contains);
        by = "Inf, ID";
    }
    if (order) *order = by;
    // NoteSums searches this text for its first " FROM " and last " ORDER BY ", so both must stay
    // in this form, with no question marks outside the WHERE part.
    q.sql = "SELECT ID, DWy, NrR, Nazw, Wart, Zap, Wal, WWart, Inf, Notk, Alias FROM " + Tab("dok") + where +
            " ORDER BY " + by;
    return q;
}

std::pair<QDate, QDate> NotePresetPeriod(int index, const QDate& today) {
    switch (index) {
        case 0: return {today, today};
        case 1: return {today.addDays(-1), today.addDays(-1)};
        // Both ends count, so this spans eight days: for 10 March it runs from 3 to 10 March. The
        // next preset spans 31 days in the same way.
        case 2: return {today.addDays(-7), today};
        case 3: return {today.addDays(-30), today};
        case 4: return {FirstDayOfMonth(today), LastDayOfMonth(today)};
        case 5: return {FirstDayOfYear(today), LastDayOfYear(today)};
        default: return {QDate(2000, 1, 1), LastDayOfYear(today)};
    }
}

std::optional<QList<TNoteSums>> NoteSums(const TNoteQuery& q, const QString& homeCurrency) {
    const int orderAt = q.sql.lastIndexOf(" ORDER BY ");
    // "SELECT ID FROM dok WHERE Typ = 'NK' ORDER BY ID" is cut to " FROM dok WHERE Typ = 'NK'".
    // The list's parameters fit unchanged because they all belong to the WHERE part.
    const QString from = q.sql.mid(q.sql.indexOf(" FROM "), orderAt - q.sql.indexOf(" FROM "));
    TDataSet ds;
    // COALESCE puts notes with a NULL currency and those with an empty one into the same group.
    if (!OpenQuery(ds, "SELECT COALESCE(Wal, '') AS Waluta, COUNT(*) AS n, SUM(Wart) AS u, SUM(Zap) AS o, "
                       "SUM(WWart) AS d" + from +
                           " GROUP BY COALESCE(Wal, '') ORDER BY COALESCE(Wal, '')",
                   q.params))
        return std::nullopt;
    // The home currency starts as a row of zeros and is overwritten if its group turns up. With
    // PLN as home and groups EUR and PLN, the result is PLN, then EUR.
    QList<TNoteSums> out{TNoteSums{homeCurrency}};
    for (; !ds.Eof(); ds.Next()) {
        const QString wal = ds.Str("Waluta");
        TNoteSums s{wal, ds.Int("n"), VariantRound2(ds.Field("u")), VariantRound2(ds.Field("o")),
                    VariantRound2(ds.Field("d"))};
        if (wal == homeCurrency)
            out[0] = s;
        else
            out << s;
    }
    return out;
}

}  // namespace trovela
