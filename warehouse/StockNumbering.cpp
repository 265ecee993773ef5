/*
 * Gives warehouse documents their numbers: it finds the next one, checks a typed one against its
 * neighbours and saves under a lock. Each kind is described by a TNumberingMember, from which
 * MemberConditions builds the WHERE that delimits one number sequence; the next-number, duplicate
 * and neighbour queries all use it, so they agree on which documents count. NumberSequenceCheck
 * and ConsecutiveNumberQuestion talk to the user without holding the lock, so SaveMemberNumbered
 * works the number out again inside it before calling work.
 */
#include "warehouse/StockNumbering.h"

#include "core/Dates.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "core/Ui.h"

namespace trovela {

namespace {

// Fkontrol formats the number when it exists; otherwise the pattern of the "SP" numbering is
// filled in directly.
QString FormatNumber(const QString& rej, int nr, const QString& month, const QString& year) {
    if (Fkontrol) return Fkontrol->FormatDocumentNumber(rej, QString::number(nr), month, year);
    return FillNumberTemplate(FamilyNumbering("SP").pattern, rej, QString::number(nr), month, year);
}

// The member's conditions (after WHERE) and their values for the register, year and month.
QString MemberConditions(const TNumberingMember& m, const QString& rej, const QString& year,
                         const QString& month, QVariantList& params) {
    // Values are appended to params in the order of their placeholders, so callers pass an empty
    // list and add their own values afterwards. Each member yields at least one condition, which
    // lets callers go on with " AND ".
    QStringList where;
    if (m.table == "ewid") {
        where << "Ro = ?";
        params << QString("dep");
    }
    if (!m.typ.isEmpty()) {
        where << "Typ = ?";
        params << m.typ;
    }
    if (m.byRegister && m.table != "ewid") {
        where << "Rej = ?";
        params << rej;
    }
    if (m.withYear && m.table != "ewid") {
        where << "Rok = ?";
        params << year;
        // The month narrows the sequence only for monthly numbering; otherwise the numbers run on
        // through the year.
        if (MemberIsMonthly(m)) {
            where << "Mc = ?";
            params << month;
        }
    }
    if (!m.countDrafts) {
        where << "Akt <> ?";
        params << QString("$");
    }
    // A cancelled document keeps its number (and its date for the neighbour check).
    return where.join(" AND ");
}

QString NumberColumn(const TNumberingMember& m) { return m.table == "ewid" ? "iz" : "Nr"; }

// The fields of a number of the member for the register and date.
DocumentNumber NumberFor(const TNumberingMember& m, const QString& rej, const QDate& date, int nr) {
    DocumentNumber n;
    n.Rej = rej;
    n.Nr = nr;
    n.Rok = date.toString("yyyy");
    // The month is filled in for any member with a period setting, even when that setting makes
    // the numbering yearly. A day in March gives "03".
    n.Mc = m.periodSetting.isEmpty() ? QString() : date.toString("MM");
    if (m.table == "ewid")
        n.NrR = QString::number(nr);
    else
        n.NrR = FormatNumber(rej, nr, n.Mc, n.Rok);
    return n;
}

}  // namespace

// The list is built once and lives to the end of the program, so the returned reference stays
// valid. An unknown name gives the first member, PW.
const TNumberingMember& NumberingMember(const QString& name) {
    static const QList<TNumberingMember> members = [] {
        QList<TNumberingMember> l;
        auto add = [&l](const char* name, const char* typ, bool byRegister, bool drafts,
                        const char* period, bool withYear = true, const char* table = "dok") {
            TNumberingMember m;
            m.name = name;
            m.typ = typ;
            m.byRegister = byRegister;
            m.countDrafts = drafts;
            m.periodSetting = period;
            m.withYear = withYear;
            m.table = table;
            l << m;
        };
        // An empty type leaves Typ out of the conditions, so these kinds share one sequence per
        // register: after a PW with number 5, the next RW in that register and period gets 6.
        // Members with a type count only their own documents.
        add("PW", "", true, true, "UKREJ");
        add("MM", "", true, true, "UKREJ");
        add("RW", "", true, true, "UKREJ");
        add("KPL", "", true, true, "UKREJ");
        add("WZ", "", true, false, "UKREJ");
        add("ZWZ", "ZWZ", true, false, "UKREJ");
        add("KOM", "KOM", false, true, "UKREJZ");
        add("ZLEC", "ZLEC", true, true, "UKREJ");
        add("ZLT", "ZLT", false, true, "UKREJZ");
        add("INW", "", true, true, "");
        add("DEP", "", false, true, "", false, "ewid");
        return l;
    }();
    for (const TNumberingMember& m : members)
        if (m.name == name) return m;
    return members.first();
}

// Only the value "M" means monthly, whatever its case or surrounding spaces. When the setting is
// absent, UKREJZ counts by year and the others by month. A member without a setting or without a
// year is never monthly.
bool MemberIsMonthly(const TNumberingMember& m) {
    if (m.periodSetting.isEmpty() || !m.withYear) return false;
    const QString def = m.periodSetting == "UKREJZ" ? "R" : "M";
    return Settings().Text(m.periodSetting, def).trimmed().toUpper() == "M";
}

DocumentNumber MemberNextNumber(StatementRunner& run, const TNumberingMember& m,
                                const QString& rej, const QDate& date) {
    QVariantList params;
    const QString where =
        MemberConditions(m, rej, date.toString("yyyy"), date.toString("MM"), params);
    QVariant top;
    const QString col = NumberColumn(m);
    // The highest number as the first row down the register's number index: a maximum with the
    // drafts left out would read every document of the period.
    if (!run.Value("SELECT TOP 1 " + col + " FROM " + run.Table(m.table) + " WHERE " + where +
                       " ORDER BY " + col + " DESC",
                   params, &top)) {
        LastExecError = run.Error();
        // On a failed query only Rej is filled in; callers recognise the failure by Nr being 0.
        DocumentNumber failed;
        failed.Rej = rej;
        return failed;
    }
    // An empty sequence starts at 1. Gaps are not filled: with 1, 2 and 5 in use the next number
    // is 6.
    const int next = (top.isNull() || !top.isValid()) ? 1 : int(top.toLongLong()) + 1;
    return NumberFor(m, rej, date, next);
}

DocumentNumber MemberNextNumber(const TNumberingMember& m, const QString& rej, const QDate& date) {
    SessionRunner run;
    return MemberNextNumber(run, m, rej, date);
}

QString DuplicateNumberText(const QString& rej, int n, const QString& year) {
    return "Dokument z nr " + rej + "/" + QString::number(n) + "/" + year + " jest już zapisany";
}

// Reads downwards from n + 1, so for 8 the rows are normally 9, 8 and 7. A higher number with an
// earlier date, or a lower one with a later date, raises a question that the user may accept;
// equal dates pass. Number n on a document other than ownId is refused outright. Dates are
// compared as text, so dateText must be in the stored form.
bool NumberSequenceCheck(const TNumberingMember& m, const QString& rej, int n, const QString& year,
                         const QString& month, const QString& dateText, const QString& ownId,
                         bool detailedLaterText) {
    QVariantList params;
    QString where = MemberConditions(m, rej, year, month, params);
    where += " AND Nr <= ?";
    params << n + 1;
    TDataSet ds;
    if (!OpenQuery(ds,
                   "SELECT TOP 3 ID, Nr, Dwy, NrR FROM " + Tab(m.table) + " WHERE " + where +
                       " ORDER BY Nr DESC",
                   params)) {
        ShowNotice(LastExecError);
        return false;
    }
    for (; !ds.Eof(); ds.Next()) {
        const int nr = int(ds.Int("Nr"));
        const QString d = ds.Str("Dwy");
        if (nr > n && d < dateText) {
            QString q =
                "Data wystawienia jest póżniejsza niż data wystawienia dokumentu z poprzednim "
                "numerem.\r Czy mimo to chcesz zapisać ?";
            if (detailedLaterText)
                q = "Data wystawienia jest póżniejsza niż data wystawienia dokumentu z poprzednim "
                    "numerem.\r\r Ten dokument to " +
                    ds.Str("NrR") + "  z numerem=" + QString::number(nr) +
                    "  z datą=" + StoredDateToLongText(d) + "\r\r" + " Czy mimo to chcesz zapisać ?";
            if (AskYesNoDefaultNo(q) != mrYes) return false;
        } else if (nr == n && ds.Str("ID") != ownId) {
            ShowNotice(DuplicateNumberText(rej, n, year));
            return false;
        } else if (nr < n && d > dateText) {
            if (AskYesNoDefaultNo("Data wystawienia jest wcześniejsza niż data wystawienia "
                                  "poprzedniego dokumentu.\r Czy mimo to chcesz zapisać ?") !=
                mrYes)
                return false;
        }
    }
    return true;
}

bool ConsecutiveNumberQuestion(const TNumberingMember& m, const QString& rej, const QDate& date,
                               int n) {
    const DocumentNumber next = MemberNextNumber(m, rej, date);
    // A failed lookup asks nothing and lets the save go on, where SaveMemberNumbered looks the
    // number up again and stops if it fails there too.
    if (next.Nr == 0 || next.Nr == n) return true;
    return AskYesNoDefaultNo(
               "Nr dokumentu nie jest numerem kolejnym czy zapisać z tym numerem ?\r\rNumer "
               "kolejny to " +
               rej + "/" + QString::number(next.Nr)) == mrYes;
}

// A typedNr of 0 or less takes the next number. The numbers offered by SaveNumberedDocuments are
// ignored, because the member's own sequence decides.
NumberedSave SaveMemberNumbered(const TNumberingMember& m, const QString& rej, const QDate& date,
                                int typedNr,
                                const std::function<bool(const DocumentNumber&)>& work) {
    // The counter row of the shared numbering serialises the register; a register-less member
    // locks on its kind instead.
    const QString lockRej = m.byRegister ? rej : "#" + m.name;
    QString refusal;
    auto numbered = [&](const QList<DocumentNumber>&, StatementRunner& run) -> bool {
        refusal.clear();
        DocumentNumber n = MemberNextNumber(run, m, rej, date);
        if (n.Nr == 0) return false;
        // The next number is above every counted one and needs no check, but another typed number
        // must be free. With 8 next, 5 is accepted if it fills a gap and refused if taken; 12 is
        // accepted, and the sequence then goes on from 13.
        if (typedNr > 0 && typedNr != n.Nr) {
            QVariantList params;
            const QString where = MemberConditions(m, rej, n.Rok, date.toString("MM"), params) +
                                  " AND " + NumberColumn(m) + " = ?";
            params << typedNr;
            QVariant taken;
            if (!run.Value("SELECT COUNT(*) FROM " + run.Table(m.table) + " WHERE " + where,
                           params, &taken))
                return false;
            if (taken.toLongLong() > 0) {
                refusal = DuplicateNumberText(rej, typedNr, n.Rok);
                return false;
            }
            n = NumberFor(m, rej, date, typedNr);
        }
        return work(n);
    };
    SessionRunner run;
    NumberedSave saved =
        SaveNumberedDocuments(run, {{m.table, lockRej, date, "SP"}}, numbered);
    // The refusal replaces any general error so that the user learns which number is taken.
    // LastExecError is used only when nothing else explains the failure.
    if (!saved.ok && !refusal.isEmpty()) saved.error = refusal;
    if (!saved.ok && saved.error.isEmpty()) saved.error = LastExecError;
    return saved;
}

}  // namespace trovela
