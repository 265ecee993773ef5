// Documents: the users' unsaved drafts, the paid amounts of documents, the cash and bank reports
// and the allocations of payments.
#include <cmath>
#include <optional>

#include "core/Dates.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/Ui.h"
#include "core/Values.h"

namespace trovela {

namespace {

// The register of a payment channel's reports: the settings RK (cash), RB (bank) and RV (card);
// compensations keep theirs in "KOMP".
QString ReportRegister(const QString& channel) {
    // This channel answers before any setting is read, so no setting can rename its register.
    if (channel == "M") return "KOMP";
    // Every channel other than B and V lands on RK here, including one this function does not
    // know.
    const QString key = channel == "B" ? "RB" : channel == "V" ? "RV" : "RK";
    const QString rej = Settings().Text(key).trimmed();
    // A blank setting falls back to its own key, so the register name is never empty and can be
    // used in the Rej condition and in report numbers.
    return rej.isEmpty() ? key : rej;
}

}  // namespace

// ---- drafts ------------------------------------------------------------------------------------

namespace {

// Whether the user has a session row of another computer; nothing when it cannot be read.
std::optional<bool> OtherSessionOf(const QString& computer, int tag) {
    // Three outcomes: true at the first row of another computer, false when there is none, nullopt
    // when the query fails. Callers must not read nullopt as false, since that would let drafts be
    // deleted while another session may be using them.
    TDataSet ds(tag);
    if (!OpenQuery(ds, "SELECT Komp FROM " + Tab("uzytak") + " WHERE Alias = ? AND Anul <> ?",
                   {CurrentUserAlias, QString("T")}))
        return std::nullopt;
    // Computer names are compared as the network compares them, without regard to case.
    for (; !ds.Eof(); ds.Next())
        if (ds.Str("Komp").trimmed().compare(computer.trimmed(), Qt::CaseInsensitive) != 0)
            return true;
    // Also reached when the user has no session row at all, or several rows of this same computer.
    return false;
}

}  // namespace

// Folds the three outcomes of OtherSessionOf into two. DiscardUnsavedDocuments calls the helper
// itself because it has to tell a failed read, which it reports, from a real second session.
bool TFkontrol::UserHasOtherSession(int tag) const {
    // A session list that cannot be read keeps the drafts: they may be open elsewhere.
    return OtherSessionOf(ComputerName, tag).value_or(true);
}

// Works in two phases: first it reads the current user's draft headers and lines into memory, then
// it deletes them and reverses their stock in one transaction. Either all of it is committed or
// none.
DraftDiscard TFkontrol::DiscardUnsavedDocuments(bool warn, const QString& table, int tag) const {
    DraftDiscard result;
    // The table name is joined into the SQL text, where a bound parameter cannot stand, so it has
    // to pass this check before any statement is built.
    if (!IsSafeIdentifier(table)) {
        result.ok = false;
        LastExecError = "Niepoprawna nazwa tabeli " + table;
        ShowNotice(LastExecError);
        return result;
    }
    const std::optional<bool> otherSession = OtherSessionOf(ComputerName, tag);
    if (!otherSession) {
        result.ok = false;
        ShowNotice(LastExecError);
        return result;
    }
    // Another session stops the work without an error: no row is touched and the flag tells the
    // caller why the drafts remain.
    if (*otherSession) {
        result.keptForOtherSession = true;
        return result;
    }
    struct Header {
        QString id, nrR;
    };
    struct Line {
        QString id, kod, mag, typ, pr;
        // The net quantity to reverse, il less ilzr to three places. With il 10 and ilzr 12 it is
        // -2, and the reversal then runs the opposite way.
        double il;
        bool movedStock;
    };
    QList<Header> headers;
    QList<Line> lines;
    {
        // The inner scope ends the data set before the transaction begins; only the two lists
        // carry the rows onward.
        TDataSet ds(tag);
        // Nearly every row is saved ("T") and most firms have one or two operators, so the
        // statistics of the (Akt, UZ) indexes make an equality on both look like a read of the
        // whole table; a closed range on the draft mark is looked up in the index.
        const QString drafts = " WHERE UZ = ? AND Akt >= ? AND Akt <= ?";
        const QVariantList draftParams{CurrentUserAlias, QString("$"), QString("$")};
        if (!OpenQuery(ds, "SELECT ID, NrR FROM " + Tab(table) + drafts, draftParams)) {
            result.ok = false;
            ShowNotice(LastExecError);
            return result;
        }
        for (; !ds.Eof(); ds.Next()) headers << Header{ds.Str("ID"), ds.Str("NrR")};
        if (!OpenQuery(ds,
                       "SELECT ID, Kod, Mag, Typ, PR, il, ilzr, KA FROM " + Tab("spec") + drafts,
                       draftParams)) {
            result.ok = false;
            ShowNotice(LastExecError);
            return result;
        }
        for (; !ds.Eof(); ds.Next())
            // KA "0": a line that moved no stock. A copy of a source line moved only what it has
            // more than the units its source carries (ilzr), possibly less than nothing.
            lines << Line{ds.Str("ID"),
                          ds.Str("Kod"),
                          ds.Str("Mag"),
                          ds.Str("Typ"),
                          ds.Str("PR"),
                          RoundTo(3, VariantRound3(ds.Field("il")) - VariantRound3(ds.Field("ilzr"))),
                          ds.Str("KA") != "0"};
    }
    // One notice for each header, given before the transaction starts so that none of its locks
    // are held meanwhile. Lines are not announced.
    if (warn) {
        for (const Header& h : headers)
            ShowNotice("Nie zapisano dokumentu " + h.nrR + "\n\n" +
                       " Dokument zostanie usunięty a stany w kartotece przywrócone");
    }
    // Both lists must be empty to stop here. Lines are selected by user and draft mark, not by
    // header, so lines left without a header still have to be removed.
    if (headers.isEmpty() && lines.isEmpty()) return result;

    Transaction tx(tag);
    bool ok = tx.Started();
    for (int i = 0; ok && i < headers.size(); ++i)
        ok = ExecSql("DELETE FROM " + Tab(table) + " WHERE ID = ?", {headers[i].id}, tag) == 1;
    // Each line's stock is reversed before its row is deleted, and the first failure ends the
    // loop, leaving the rollback below to undo the earlier steps.
    for (int i = 0; ok && i < lines.size(); ++i) {
        const Line& l = lines[i];
        // A receipt line took goods in: give back its receipt; any other line its issue.
        const bool receipt = l.pr == "P" && l.typ != "VRR";
        // The signs undo the original movement. A receipt of 5 posts -5 as receipt and -5 to the
        // stock; an issue of 5 posts -5 as issue and +5 to the stock. A line with typ VRR is
        // reversed as an issue even when its PR is "P". Lines that moved nothing get an empty
        // posting and are just deleted.
        const StockPosting p =
            !l.movedStock || l.il == 0 ? StockPosting{}
            : receipt ? PostStockMovement(l.mag, l.kod, 0, -l.il, 0, -l.il, 0, l.typ, "N", tag)
                    : PostStockMovement(l.mag, l.kod, 0, 0, -l.il, l.il, 0, l.typ, "N", tag);
        // The posting's own text is copied to LastExecError because the notice after the rollback
        // shows that variable.
        if (p.outcome == PostingOutcome::Failed) {
            LastExecError = p.Text;
            ok = false;
            break;
        }
        ok = ExecSql("DELETE FROM " + Tab("spec") + " WHERE ID = ?", {l.id}, tag) == 1;
    }
    // Commit is tried only when every step succeeded; a failed step and a failed commit share the
    // same rollback and notice.
    if (!ok || !tx.Commit()) {
        tx.Rollback();
        result.ok = false;
        ShowNotice(LastExecError);
        return result;
    }
    // The counts are filled in only after the commit, so a failed run never reports documents as
    // removed.
    result.documents = int(headers.size());
    result.lines = int(lines.size());
    return result;
}

// ---- payments ----------------------------------------------------------------------------------

QString TFkontrol::AddDocumentPayment(const QString& family, const QString& documentId,
                                      const QString& date, double amount, int tag) {
    // The result is "OK" on success and an error text on failure, but an empty string for an
    // unknown family. Callers must compare with "OK" and not take an empty text for success.
    QString table;
    bool hasDpl = true;
    if (family == "SP") {
        table = "faktury";
    } else if (family == "ZA") {
        table = "zakupy";
    } else if (family == "ZS" || family == "OF") {
        table = "zams";
        // Orders and offers share this table, and no payment date is written for them.
        hasDpl = false;
    } else {
        return {};
    }
    Transaction tx(tag);
    if (!tx.Started()) return LastExecError;
    // The update takes the row's lock before the paid amount is read.
    if (UpdateRowById(table, {{"Akt", QString("T")}}, documentId, tag) != 1) return LastExecError;
    TDataSet ds(tag);
    if (!OpenQuery(ds, "SELECT Zap, Wart FROM " + Tab(table) + " WHERE ID = ?", {documentId}))
        return LastExecError;
    if (ds.Eof()) {
        tx.Rollback();
        return "Nie znaleziono dokumentu";
    }
    // The new sum is worked out here and not in SQL, so it is correct only while the row stays
    // locked from the first update to the commit.
    const double zap = VariantRound2(ds.Field("Zap")) + amount;
    const double wart = ds.Float("Wart");
    ds.Close();
    Row values{{"Zap", zap}, {"Akt", QString("T")}};
    // Both sides are rounded before the comparison, as sums of doubles seldom match exactly: 0.1 +
    // 0.2 against 0.3 would differ without it. The date is written only when the paid amount
    // equals the total.
    if (hasDpl && RoundTo(2, zap) == RoundTo(2, wart))
        values << std::pair{QString("Dpl"), QVariant(date)};
    if (UpdateRowById(table, values, documentId, tag) != 1 || !tx.Commit()) return LastExecError;
    DataChanged = true;
    return "OK";
}

// Finds the report to post to in three steps: one covering the date, else the register's latest,
// else a new one. The amount is then added to it in the same transaction.
bool TFkontrol::PostToCashReport(const QString& channelIn, const QString& direction,
                                 const QString& date, double amount, int tag) const {
    const QString channel = channelIn.isEmpty() ? QString("K") : channelIn;
    // Only "i" counts as incoming; any other direction is added to the outgoing column.
    const QString column = direction == "i" ? "Wp" : "Wy";
    const QString rej = ReportRegister(channel);
    Transaction tx(tag);
    if (!tx.Started()) return false;

    // The live report of the channel whose period covers the date.
    QString id;
    TDataSet ds(tag);
    if (!OpenQuery(
            ds,
            "SELECT TOP 1 ID FROM " + Tab("rapkb") +
                " WHERE KB = ? AND Data <= ? AND DataK >= ? AND Anul <> ? ORDER BY Data DESC",
            {channel, date, date, QString("T")}))
        return false;
    if (!ds.Eof()) id = ds.Str("ID");
    // Changes to the report's period are collected here and written by the same UPDATE as the
    // amount. For a report from 20240105 to 20240110, the date 20240115 moves DataK and 20240102
    // moves Data. Dates are year-first text, so comparing strings compares days.
    Row stretch;
    if (id.isEmpty()) {
        // Else the register's latest report, stretched to take the date.
        if (!OpenQuery(ds,
                       "SELECT TOP 1 ID, Data, DataK FROM " + Tab("rapkb") +
                           " WHERE KB = ? AND Rej = ? AND Anul <> ? ORDER BY Data DESC",
                       {channel, rej, QString("T")}))
            return false;
        if (!ds.Eof()) {
            id = ds.Str("ID");
            if (date < ds.Str("Data")) stretch << std::pair{QString("Data"), QVariant(date)};
            if (date > ds.Str("DataK")) stretch << std::pair{QString("DataK"), QVariant(date)};
        }
    }
    ds.Close();
    if (id.isEmpty()) {
        // Else a first report of the register.
        id = NewRecordId("R");
        // The new report starts with zero sums, so the UPDATE below treats it like a found one.
        // For register RK and date 20240315 its number is RK/1/2024 and its month 03.
        if (InsertRow("rapkb",
                      {{"ID", id},
                       {"KB", channel},
                       {"Data", date},
                       {"DataK", date},
                       {"Wsk", QString("o")},
                       {"NrR", rej + "/1/" + date.left(4)},
                       {"Rej", rej},
                       {"Nr", 1},
                       {"Rok", date.left(4)},
                       {"Mc", date.mid(4, 2)},
                       {"Sp", 0.0},
                       {"Wp", 0.0},
                       {"Wy", 0.0},
                       {"UZ", CurrentUserAlias},
                       {"Lok", LocationNumber},
                       {"Akt", QString("T")},
                       {"Anul", QString("N")},
                       {"Wers", 0}},
                      tag) != 1)
            return false;
    }
    // COALESCE is needed because NULL plus an amount stays NULL in SQL. The parameters are
    // positional: amount, mark, stretched dates in order, and the ID last.
    QStringList sets{QString("%1 = COALESCE(%1, 0) + ?").arg(column), "Akt = ?"};
    QVariantList params{amount, QString("T")};
    for (const auto& [c, v] : stretch) {
        sets << c + " = ?";
        params << v;
    }
    params << id;
    if (ExecSql("UPDATE " + Tab("rapkb") + " SET " + sets.join(", ") + " WHERE ID = ?", params,
                tag) != 1)
        return false;
    // Only channel K keeps a running balance. It is read back inside the transaction, so it
    // already includes this amount: Sp 100, Wp 50 and Wy 30 give 120.
    if (channel == "K") {
        if (!OpenQuery(ds, "SELECT Sp, Wp, Wy FROM " + Tab("rapkb") + " WHERE ID = ?", {id}))
            return false;
        const double balance = ds.Float("Sp") + ds.Float("Wp") - ds.Float("Wy");
        ds.Close();
        // The counter lives in memory, where a rollback does not reach it. The old value is put
        // back if saving or committing fails, so that memory and database agree.
        const double keep = CashOnHandCounter;
        CashOnHandCounter = RoundTo(0, balance);
        if (!SaveRecordCounters(tag)) {
            CashOnHandCounter = keep;
            return false;
        }
        if (!tx.Commit()) {
            CashOnHandCounter = keep;
            return false;
        }
        return true;
    }
    return tx.Commit();
}

// Applies only the difference, to the allocation, its payment and the payment's cash report alike.
// A change from 100 to 80 adds -20 to each of them.
bool TFkontrol::ChangeAllocatedPayment(const QString& allocationId, double oldAmount,
                                       double newAmount, int tag) const {
    const double diff = newAmount - oldAmount;
    Transaction tx(tag);
    if (!tx.Started()) return false;
    TDataSet ds(tag);
    if (!OpenQuery(ds, "SELECT IDp FROM " + Tab("platny") + " WHERE ID = ?", {allocationId}))
        return false;
    if (ds.Eof()) {
        LastExecError = "Nie znaleziono rozliczenia płatności";
        tx.Rollback();
        return false;
    }
    const QString paymentId = ds.Str("IDp");
    if (!OpenQuery(ds, "SELECT RapK, KB, Ki, Data, Inf FROM " + Tab("platn") + " WHERE ID = ?",
                   {paymentId}))
        return false;
    // An allocation whose payment row is gone is still changed; the payment and report steps are
    // then skipped.
    const bool hasPayment = !ds.Eof();
    const QString rapK = ds.Str("RapK"), kb = ds.Str("KB"), ki = ds.Str("Ki");
    // Inf is used as the day only when it has the eight characters of a date; otherwise Data
    // decides.
    const QString day = ds.Str("Inf").size() == 8 ? ds.Str("Inf") : ds.Str("Data");
    ds.Close();
    // Sums kept to the grosz: a payment taken down in several steps comes to 0, not to a residue.
    const QString add = "UPDATE %1 SET %2 = ROUND(COALESCE(%2, 0) + ?, 2), Akt = ? WHERE %3 = ?";
    if (ExecSql(add.arg(Tab("platny"), "Wart", "ID"), {diff, QString("T"), allocationId}, tag) != 1)
        return false;
    if (hasPayment) {
        if (ExecSql(add.arg(Tab("platn"), "Wart", "ID"), {diff, QString("T"), paymentId}, tag) != 1)
            return false;
        QString report;
        // False means the query failed and ends the work. An empty report means none was found,
        // which is no error: the other two sums are still changed.
        if (!rapK.isEmpty() && !CashReportOfDay(kb, rapK, day, &report, tag)) return false;
        if (!report.isEmpty() &&
            ExecSql(add.arg(Tab("rapkb"), ki == "i" ? "Wp" : "Wy", "ID"), {diff, QString("T"), report},
                    tag) != 1)
            return false;
    }
    return tx.Commit();
}

// Several live reports may carry the same number. One covering the day wins, then the one ending
// latest, with the ID as a fixed tie-break. With reports for days 1-10 and 11-20, day 5 picks the
// first and day 25 the second.
bool CashReportOfDay(const QString& channel, const QString& reportNrR, const QString& day,
                     QString* reportId, int tag) {
    // Cleared first, so that after a failure or an empty result the caller never sees an old ID.
    reportId->clear();
    TDataSet ds(tag);
    if (!OpenQuery(ds,
                   "SELECT TOP 1 ID FROM " + Tab("rapkb") +
                       " WHERE KB = ? AND NrR = ? AND Anul <> ? ORDER BY CASE WHEN Data <= ? AND "
                       "DataK >= ? THEN 0 ELSE 1 END, DataK DESC, ID",
                   {channel, reportNrR, QString("T"), day, day}))
        return false;
    if (!ds.Eof()) *reportId = ds.Str("ID");
    return true;
}

QString TFkontrol::DaysAfterDue(const QString& dueDate, const QString& endDate) const {
    // The namespace must be spelled out: the bare name would find this method again and recurse
    // without end.
    return trovela::DaysAfterDue(dueDate, endDate);
}


// ---- what a correction may take back ---------------------------------------------------------

QString TCorrectionQuantities::Key(const QString& kod, const QString& nazw) {
    // The prefixes keep a code from matching an equal name. Code " A1 " gives "K:A1"; with no
    // code, only the first line of the name counts, so later description lines do not split an
    // item.
    const QString k = kod.trimmed();
    return k.isEmpty() ? "N:" + nazw.section('\n', 0, 0).trimmed() : "K:" + k;
}

void TCorrectionQuantities::Hold(const QString& kod, const QString& nazw, double il) {
    const QString key = Key(kod, nazw);
    held_[key] += RoundTo(3, il);
    // The first label seen for a key is kept for the message; a name is shown whole here, although
    // its key uses only the first line.
    if (!shown_.contains(key)) shown_[key] = kod.trimmed().isEmpty() ? nazw.trimmed() : kod.trimmed();
}

void TCorrectionQuantities::Lower(const QString& kod, const QString& nazw, double il) {
    lowered_[Key(kod, nazw)] += RoundTo(3, il);
}

// Returns the message for the first item taken below zero, or an empty text when nothing stands in
// the way. Hold and Lower must have been called for all lines first, as the test works on sums per
// item.
QString TCorrectionQuantities::Refusal() const {
    for (auto it = lowered_.cbegin(); it != lowered_.cend(); ++it) {
        // Only items this correction lowers on balance are tested. Rounding first keeps a tiny
        // negative residue of the sums from counting as a reduction.
        if (RoundTo(3, it.value()) >= 0) continue;
        // A key never held yields 0 and is therefore not refused.
        const double left = RoundTo(3, held_.value(it.key()));
        if (left >= 0) continue;
        // Adding the reduction back gives the most that could be taken: lowered by 5 with -2 left,
        // the message shows -2 + 5 = 3.
        return ReturnAboveSoldText + shown_.value(it.key()) + " " +
               FormatQuantity(RoundTo(3, left - it.value()));
    }
    return {};
}

}  // namespace trovela
