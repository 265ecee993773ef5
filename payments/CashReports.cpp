/*
 * Numbers, saves, recounts and deletes the rows of `rapkb`, one per report. A new report goes
 * through WriteNewReport, which gets its number from NextReportNumber while the register's counter
 * lock is held and starts with zero totals. CountReportPayments sums the payments in `platn` into
 * those totals and ties them to the report by its shown number, not by its ID. Reports with Anul
 * "T" count neither for numbering nor for balances. Dates are "yyyyMMdd" texts, cut by position
 * and compared as text.
 */
#include "payments/CashReports.h"

#include <QDate>
#include <cmath>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/Ui.h"
#include "core/Values.h"

namespace trovela {

namespace {

double R2(double v) { return std::round(v * 100.0) / 100.0; }

// A bare Fail() takes its text from LastExecError, so it belongs right after the database call
// that failed.
ReportResult Fail(const QString& error = {}) {
    ReportResult r;
    r.error = error.isEmpty() ? LastExecError : error;
    return r;
}

// Card reports number by year; cash and bank ones as the payments do.
QString FamilyOf(const QString& channel) { return channel == "V" ? "WY" : "KP"; }

bool Monthly(const QString& channel) {
    return channel != "V" && Settings().Text("UKREJKP").trimmed() == "M";
}

}  // namespace

QString ReportRegisterKind(const QString& channel) {
    if (channel == "B") return "RB";
    if (channel == "V") return "RV";
    return "RK";
}

// Rounding each part first keeps fractions below a cent from adding up: 0.004 + 0.004 - 0 gives
// 0.00, where rounding only the sum would give 0.01.
double ReportClosingBalance(double sp, double wp, double wy) { return R2(R2(sp) + R2(wp) - R2(wy)); }

// Card reports, and the others while Fkontrol is not set, get the plain form: "A", 7 and
// "20240315" give "A/7/2024". Otherwise the template gets month "03" and year "2024".
QString FormatReportNumber(const QString& channel, const QString& rej, int nr,
                           const QString& date) {
    const QString n = QString::number(nr);
    if (channel == "V" || !Fkontrol) return rej + "/" + n + "/" + date.left(4);
    return Fkontrol->FormatPaymentNumber(rej, n, date.mid(4, 2), date.left(4));
}

// Takes the highest live number plus one and fills no gaps: 1, 2 and 5 give 6, but with 5
// cancelled the next is 3. Outside the register's lock the answer is only a proposal, so
// WriteNewReport asks again under the lock.
ReportNumber NextReportNumber(const QString& channel, const QString& rej, const QString& date,
                              int tag) {
    QString sql = "SELECT MAX(Nr) FROM " + Tab("rapkb") + " WHERE Rej = ? AND Rok = ? AND KB = ?";
    QVariantList p{rej, date.left(4), channel};
    if (Monthly(channel)) {
        sql += " AND Mc = ?";
        p << date.mid(4, 2);
    }
    sql += " AND Anul <> ?";
    p << QString("T");
    ReportNumber n;
    TDataSet ds(tag);
    // The alias N is needed because the value is read by that name.
    if (!OpenQuery(ds, sql.replace("SELECT MAX(Nr)", "SELECT MAX(Nr) AS N"), p)) return n;
    n.ok = true;
    n.nr = int(ds.Eof() ? 0 : ds.Float("N")) + 1;
    n.nrR = FormatReportNumber(channel, rej, n.nr, date);
    return n;
}

LastReport LatestReport(const QString& channel, const QString& rej, int tag) {
    LastReport r;
    TDataSet ds(tag);
    // Card reports rank by year and number, the others by end date. found stays false for an empty
    // register and for a failed query alike.
    const QString order = channel == "V" ? "Rok DESC, Nr DESC" : "DataK DESC";
    if (!OpenQuery(ds,
                   "SELECT TOP 1 ID, NrR, DataK, Sp, Wp, Wy FROM " + Tab("rapkb") +
                       " WHERE KB = ? AND Rej = ? AND Anul <> ? ORDER BY " + order,
                   {channel, rej, QString("T")}) ||
        ds.Eof())
        return r;
    r.found = true;
    r.id = ds.Str("ID");
    r.nrR = ds.Str("NrR");
    r.dataK = ds.Str("DataK");
    r.sp = ds.Float("Sp");
    r.wp = ds.Float("Wp");
    r.wy = ds.Float("Wy");
    return r;
}

// Looks at cash reports of all registers together, as there is no condition on Rej. Of reports
// begun on the same day, the one ending later wins. Only *failed tells a failed read from a true
// 0.
double CashInHandOn(const QString& date, bool* failed, int tag) {
    if (failed) *failed = false;
    TDataSet ds(tag);
    if (!OpenQuery(ds,
                   "SELECT TOP 1 Sp, Wp, Wy FROM " + Tab("rapkb") +
                       " WHERE KB = ? AND Data <= ? AND Anul <> ? ORDER BY Data DESC, DataK DESC",
                   {QString("K"), date, QString("T")})) {
        if (failed) *failed = true;
        return 0;
    }
    if (ds.Eof()) return 0;
    return ReportClosingBalance(ds.Float("Sp"), ds.Float("Wp"), ds.Float("Wy"));
}

namespace {

// Writes a new report under the lock; the number is checked against the next one there.
ReportResult WriteNewReport(const ReportEntry& e, bool outOfSequence, bool closeOpen,
                            const QString& idPrefix, int tag) {
    // Checked before the lock is taken, since year and month are later cut out of this text by
    // position.
    const QDate date = QDate::fromString(e.dateFrom, "yyyyMMdd");
    if (!date.isValid()) return Fail("Niepoprawna data raportu " + e.dateFrom);
    if (e.rej.isEmpty()) return Fail("Wybierz rejestr dokumentu");
    if (!Fkontrol) return Fail("Brak usług wspólnych programu");
    ReportResult out;
    const QString id = NewRecordId(idPrefix);
    bool refused = false;
    // Runs inside SaveNumberedDocument and ignores the number offered there, because reports count
    // their own in `rapkb`. The refused flag tells an unanswered question from a database failure;
    // both return false.
    auto work = [&](const DocumentNumber&) -> bool {
        const ReportNumber next = NextReportNumber(e.channel, e.rej, e.dateFrom, tag);
        if (!next.ok) return false;
        out.nextNr = next.nr;
        int nr = e.nr > 0 ? e.nr : next.nr;
        // With 8 due and 12 typed, the save stops with the question and nextNr 8. Repeated with
        // outOfSequence it stores 12, and the next proposal is 13.
        if (nr != next.nr && !outOfSequence) {
            refused = true;
            out.question = "Nr raportu nie jest numerem kolejnym\r\rNumer kolejny to " + e.rej +
                           "/" + QString::number(next.nr) + "/" + e.dateFrom.left(4) +
                           "\r\rczy zapisać dokument z tym numerem ?";
            return false;
        }
        const QString nrR = FormatReportNumber(e.channel, e.rej, nr, e.dateFrom);
        // Must come before the insert: the new cash report is also stored with "o", so a later
        // update would close it together with the old ones.
        if (closeOpen && !ExecSql("UPDATE " + Tab("rapkb") +
                                      " SET Wsk = ?, Akt = ? WHERE KB = ? AND Rej = ? AND Wsk = ?",
                                  {QString("z"), QString("T"), e.channel, e.rej, QString("o")},
                                  tag))
            return false;
        if (InsertRow("rapkb",
                      {{"ID", id},
                       {"Data", e.dateFrom},
                       {"DataK", e.dateTo.isEmpty() ? e.dateFrom : e.dateTo},
                       {"KB", e.channel},
                       {"Wsk", e.channel == "K" ? QString("o") : e.wsk.left(5)},
                       {"NrR", nrR},
                       {"Rej", e.rej},
                       {"Nr", nr},
                       {"Rok", e.dateFrom.left(4)},
                       {"Mc", e.channel == "V" ? QString() : e.dateFrom.mid(4, 2)},
                       {"Str1", e.account},
                       {"Sp", R2(e.sp)},
                       {"Wp", 0.0},
                       {"Wy", 0.0},
                       {"UZ", CurrentUserAlias},
                       {"Lok", LocationNumber},
                       {"Akt", QString("T")},
                       {"Anul", QString("N")},
                       {"Wers", 0}},
                      tag) != 1)
            return false;
        out.nrR = nrR;
        return true;
    };
    // The register's counter lock of the reports table keeps two workstations from taking the
    // same report number.
    const NumberedSave s =
        Fkontrol->SaveNumberedDocument("rapkb", e.rej, date, FamilyOf(e.channel), work, tag);
    if (refused) {
        ReportResult q;
        q.question = out.question;
        q.nextNr = out.nextNr;
        return q;
    }
    if (!s.ok) return Fail(s.error);
    out.ok = true;
    out.id = id;
    return out;
}

}  // namespace

// Without the right the result comes back with ok false and no text.
ReportResult SaveNewReport(const ReportEntry& e, bool outOfSequence, int tag) {
    if (!HasRight(RightKA2)) return {};
    return WriteNewReport(e, outOfSequence, e.channel == "K", "RK", tag);
}

// nr stays 0, so the next number is taken and the question cannot arise. The opening balance is 0
// as well, not the closing balance of the report it closes.
ReportResult StartNewCashReport(const QString& rej, int tag) {
    ReportEntry e;
    e.channel = "K";
    e.rej = rej;
    e.dateFrom = e.dateTo = QDate::currentDate().toString("yyyyMMdd");
    return WriteNewReport(e, false, true, "R", tag);
}

// Register, number and totals stay as stored. For cash, Wsk is left alone because it holds the
// open or closed state, "o" or "z".
ReportResult SaveChangedReport(const ReportEntry& e, int tag) {
    if (!HasRight(RightKA3)) return {};
    Row values{{"Data", e.dateFrom}, {"DataK", e.dateTo}, {"Sp", R2(e.sp)}, {"Akt", QString("T")}};
    if (e.channel != "K") {
        values << std::pair{QString("Wsk"), QVariant(e.wsk.left(5))};
        values << std::pair{QString("Str1"), QVariant(e.account)};
    }
    // The update below goes by ID alone and would change a cancelled report too, so a live row is
    // looked for first.
    const QVariant n = QueryValue(
        "SELECT COUNT(*) FROM " + Tab("rapkb") + " WHERE ID = ? AND Anul <> ?", {e.id, QString("T")});
    if (!n.isValid()) return Fail();
    if (n.toLongLong() == 0) {
        ReportResult r;
        r.notice = "Nie znaleziono dokumentu";
        return r;
    }
    if (UpdateRowById("rapkb", values, e.id, tag) != 1) return Fail();
    ReportResult out;
    out.ok = true;
    out.id = e.id;
    return out;
}

// One transaction covers the sums, the bindings and the totals, so they cannot drift apart
// halfway. Payments that already carry the number are skipped; NULL needs its own test there
// because <> does not match it.
ReportResult CountReportPayments(const QString& reportId, int tag) {
    Transaction tx(tag);
    if (!tx.Started()) return Fail();
    TDataSet ds(tag);
    if (!OpenQuery(ds,
                   "SELECT KB, NrR, Data, DataK, Wp, Wy FROM " + Tab("rapkb") +
                       " WHERE ID = ? AND Anul <> ?",
                   {reportId, QString("T")}))
        return Fail();
    if (ds.Eof()) {
        ReportResult r;
        r.notice = "Nie znaleziono dokumentu";
        return r;
    }
    const QString kb = ds.Str("KB"), nrR = ds.Str("NrR"), from = ds.Str("Data"),
                  to = ds.Str("DataK");
    const double wp0 = R2(ds.Float("Wp")), wy0 = R2(ds.Float("Wy"));
    ds.Close();
    double wp = 0, wy = 0;
    if (!OpenQuery(ds,
                   "SELECT Ki, SUM(ROUND(Wart, 2)) AS S FROM " + Tab("platn") +
                       " WHERE KB = ? AND Data >= ? AND Data <= ? AND Anul <> ? GROUP BY Ki",
                   {kb, from, to, QString("T")}))
        return Fail();
    for (; !ds.Eof(); ds.Next()) (ds.Str("Ki") == "i" ? wp : wy) += ds.Float("S");
    ds.Close();
    wp = R2(wp);
    wy = R2(wy);
    // The period's payments belong to the report; its payments outside the period leave it.
    if (!ExecSql("UPDATE " + Tab("platn") +
                     " SET RapK = ?, Akt = ? WHERE KB = ? AND Data >= ? AND Data <= ? AND "
                     "Anul <> ? AND (RapK <> ? OR RapK IS NULL)",
                 {nrR, QString("T"), kb, from, to, QString("T"), nrR}, tag) ||
        !ExecSql("UPDATE " + Tab("platn") +
                     " SET RapK = ?, Akt = ? WHERE KB = ? AND RapK = ? AND (Data < ? OR Data > ?) "
                     "AND Anul <> ?",
                 {QString(), QString("T"), kb, nrR, from, to, QString("T")}, tag))
        return Fail();
    QStringList notices;
    // Both sides are rounded to cents, so a real change is at least about 0.01 and passes the
    // limit, while binary noise does not. Without a change the report row is not written, but the
    // new bindings are still committed.
    if (std::fabs(wp - wp0) > 0.0099) notices << "zmieniono wpłaty";
    if (std::fabs(wy - wy0) > 0.0099) notices << "zmieniono wypłaty";
    if (!notices.isEmpty() &&
        UpdateRowById("rapkb", {{"Wp", wp}, {"Wy", wy}, {"Akt", QString("T")}}, reportId, tag) != 1)
        return Fail();
    if (!tx.Commit()) return Fail();
    ReportResult out;
    out.ok = true;
    out.id = reportId;
    out.nrR = nrR;
    out.notice = notices.join("\r");
    return out;
}

// Cancels first, then deletes the row only if Wers is 0 or NULL: with Wers 3 it stays as
// cancelled. `platn` is not touched, so payments go on naming the report.
ReportResult DeleteReport(const QString& reportId, int tag) {
    if (!HasRight(RightKA3)) return {};
    Transaction tx(tag);
    if (!tx.Started()) return Fail();
    if (!ExecSql("UPDATE " + Tab("rapkb") + " SET Anul = ?, Akt = ? WHERE ID = ?",
                 {QString("T"), QString("T"), reportId}, tag) ||
        !ExecSql("DELETE FROM " + Tab("rapkb") + " WHERE ID = ? AND COALESCE(Wers, 0) = 0",
                 {reportId}, tag))
        return Fail();
    if (!tx.Commit()) return Fail();
    ReportResult out;
    out.ok = true;
    out.id = reportId;
    return out;
}

}  // namespace trovela
