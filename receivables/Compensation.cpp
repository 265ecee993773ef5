/*
 * Offsets a client's receivables against payables and keeps the documents' paid amounts and the
 * channel "M" reports in step. Loading splits documents into two grids, the editor fills in
 * amounts as text, and RecalculateCompensation turns those texts into the totals that
 * SaveCompensation checks before it writes. Saving books every offset on its document and the
 * total on a report that EnsureCompensationReport finds, stretches or creates; DeleteCompensation
 * walks the stored allocations and books the opposite amounts. Each of the two runs in one
 * Transaction, with the caller's tag passed to every statement, and reports its outcome in a
 * CompensationResult whose filled text field says how to present a refusal.
 */
#include "receivables/Compensation.h"

#include <QDate>
#include <cmath>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Kontrol.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "shell/DesktopQueries.h"

namespace trovela {

namespace {

double R2(double v) { return VariantRound2(v); }

// Without an argument this takes LastExecError as it stands at the call, so it belongs directly
// after the failed statement. The fixed text covers a failure that left no message, so a failed
// result always has a non-empty error.
CompensationResult Fail(const QString& error = {}) {
    CompensationResult r;
    r.error = error.isEmpty() ? LastExecError : error;
    if (r.error.isEmpty()) r.error = "Błąd zapisu";
    return r;
}
CompensationResult Hint(const QString& text, const QString& field) {
    CompensationResult r;
    r.hint = text;
    r.field = field;
    return r;
}
CompensationResult Notice(const QString& text) {
    CompensationResult r;
    r.notice = text;
    return r;
}

// Appends to the grids without clearing them, so one call per table builds both. The table name
// also decides how a document is numbered and which side it lands on.
bool ReadDocs(const QString& table, const QString& alias, bool onlyUnpaid, bool onlyClient,
              const QString& preselectId, CompensationGrids* out) {
    const bool sales = table == "faktury";
    // The empty Fak column gives both tables the same result columns, so one loop can read either.
    QString sql = "SELECT ID, NrR, " + QString(sales ? "'' AS Fak" : "Fak") +
                  ", Dwy, Typ, Wal, Wart, COALESCE(Zap, 0) AS Zap FROM " + Tab(table) +
                  " WHERE Anul <> ?";
    // Values are bound by position: the cancelled mark comes first and the alias is added only
    // together with its placeholder.
    QVariantList p{QString("T")};
    if (onlyUnpaid) sql += " AND Wart <> COALESCE(Zap, 0)";
    if (onlyClient) {
        sql += " AND Alias = ?";
        p << alias;
    }
    sql += " ORDER BY Dwy, ID";
    TDataSet ds;
    if (!OpenQuery(ds, sql, p)) return false;
    for (; !ds.Eof(); ds.Next()) {
        CompensationDoc d;
        d.id = ds.Str("ID");
        d.sales = sales;
        d.number = sales ? ds.Str("NrR") : ds.Str("Fak");
        d.purchaseNrR = sales ? QString() : ds.Str("NrR");
        d.date = ds.Str("Dwy");
        d.kind = ds.Str("Typ");
        d.currency = ds.Str("Wal");
        const double wart = ds.Float("Wart"), zap = ds.Float("Zap");
        // The sign is judged after rounding, so a Wart that rounds to zero counts as not natural,
        // just like a negative one.
        const bool natural = R2(wart) > 0;
        // A correction is shown with positive figures and its direction is kept in sign. Wart -120
        // with Zap -20 gives sign -1, value 120 and due 100, while paid stays -20.
        d.sign = natural ? 1 : -1;
        d.value = natural ? wart : std::abs(wart);
        d.due = natural ? wart - zap : std::abs(wart - zap);
        d.paid = zap;
        if (!preselectId.isEmpty() && d.id == preselectId) {
            d.ticked = true;
            d.amount = FormatAmount(d.due);
        }
        // Sales documents on the receivables side, purchases on the payables side; a
        // correction goes to the other side.
        const bool receivable = sales == natural;
        (receivable ? out->receivables : out->payables).append(d);
    }
    return true;
}

// The report's number as the payments carry it in RapK.
QString ReportNumber(const QString& rej, const QString& nr, const QString& rok) {
    return rej + "/" + nr + "/" + rok;
}

}  // namespace

double CompensationDoc::SignedAmount() const {
    // An offset of 40 typed on a correction gives -40, which moves its negative Zap further
    // towards its negative Wart. On a natural document the same text gives 40.
    return R2(VariantToFloat(amount)) * R2(sign);
}

bool LoadCompensationDocuments(const QString& alias, bool onlyUnpaid, bool onlyClient,
                               const QString& preselectId, CompensationGrids* out) {
    *out = {};
    // No client is not an error: the caller gets true and two empty grids.
    if (alias.trimmed().isEmpty()) return true;
    // Sales are read first and a failure stops there. If only the purchases fail, the grids
    // already hold the sales documents, so their content counts only when the result is true.
    return ReadDocs("faktury", alias, onlyUnpaid, onlyClient, preselectId, out) &&
           ReadDocs("zakupy", alias, onlyUnpaid, onlyClient, preselectId, out);
}

CompensationTotals RecalculateCompensation(const CompensationGrids& grids) {
    CompensationTotals t;
    QString left, right;
    // Both calls share t, so the first offset document found, receivables before payables, sets
    // the currency that all later ones on either side are compared with.
    auto side = [&](const QList<CompensationDoc>& docs, double& su, int& si, QString& list) {
        for (const CompensationDoc& d : docs) {
            // The amount text alone decides whether a document takes part; ticked is not looked
            // at. A typed zero is still an entry, so it is counted and listed although it adds
            // nothing.
            if (d.amount.trimmed().isEmpty()) continue;
            // Rounding at every step keeps binary fractions from piling up, which matters because
            // the two sides are later compared for equality.
            su = R2(R2(su) + R2(VariantToFloat(d.amount)));
            list += d.number + "  ";
            ++si;
            if (t.currency.isEmpty())
                t.currency = d.currency;
            else if (d.currency != t.currency)
                t.mixedCurrencies = true;
        }
    };
    side(grids.receivables, t.su, t.si, left);
    side(grids.payables, t.su2, t.si2, right);
    // Each number carries two trailing spaces, so "A1" against "B2" gives "A1", four spaces, "B2"
    // and two spaces. With nothing offset the description stays empty instead of becoming bare
    // spaces.
    if (!(left + right).trimmed().isEmpty()) t.description = left + "  " + right;
    return t;
}

int ProposeCompensationNumber(const QString& rej, const QString& year, int tag) {
    // A cancelled payment keeps its number.
    const QVariant v = QueryValue(
        "SELECT MAX(Nr) FROM " + Tab("platn") + " WHERE Rej = ? AND Rok = ?", {rej, year}, tag);
    // With a highest Nr of 6 this proposes 7. It is only a proposal and reserves nothing;
    // SaveCompensation checks the number again inside its transaction.
    return v.isNull() ? 1 : v.toInt() + 1;
}

QString CompensationNumberText(const QString& rej, int nr, const QString& year) {
    return rej + "/" + QString::number(nr) + "/" + year;
}

bool EnsureCompensationReport(const QString& date, QString* reportId, QString* reportNrR,
                              int tag) {
    const QString t = Tab("rapkb");
    // One dataset serves up to three queries in turn, so it is closed before each reopening and
    // the values needed are copied out first.
    TDataSet ds(tag);
    if (!OpenQuery(ds,
                   "SELECT ID, Rej, Nr, Rok FROM " + t +
                       " WHERE KB = ? AND Anul <> ? AND Data <= ? AND DataK >= ? ORDER BY Data DESC, ID",
                   {QString("M"), QString("T"), date, date}))
        return false;
    // The dates are "yyyyMMdd" texts, whose text order is also date order. When several reports
    // cover the day, the one that starts last wins, and it is used unchanged.
    if (!ds.Eof()) {
        *reportId = ds.Str("ID");
        *reportNrR = ReportNumber(ds.Str("Rej"), ds.Str("Nr"), ds.Str("Rok"));
        return true;
    }
    ds.Close();
    // The latest report that starts before the date is stretched forward to it; a report that
    // starts after the date is never stretched back over it.
    if (!OpenQuery(ds,
                   "SELECT ID, Rej, Nr, Rok, DataK FROM " + t +
                       " WHERE KB = ? AND Anul <> ? AND Data <= ? ORDER BY DataK DESC, ID",
                   {QString("M"), QString("T"), date}))
        return false;
    if (!ds.Eof()) {
        *reportId = ds.Str("ID");
        *reportNrR = ReportNumber(ds.Str("Rej"), ds.Str("Nr"), ds.Str("Rok"));
        ds.Close();
        // Reaching this point means no report starting by the date also lasts until it, so writing
        // DataK can only lengthen the period: 20240301 to 20240310 becomes 20240301 to 20240315
        // for a compensation of 20240315. The outputs are already filled here, so they are valid
        // only if the update touches exactly one row.
        return UpdateRowById("rapkb", {{"DataK", date}, {"Akt", QString("T")}}, *reportId, tag) ==
               1;
    }
    ds.Close();
    const QString year = date.left(4);
    // A failed read must not number the report 1; a cancelled report keeps its number.
    if (!OpenQuery(ds, "SELECT MAX(Nr) AS N FROM " + t + " WHERE KB = ? AND Rej = ? AND Rok = ?",
                   {QString("M"), QString("KOMP"), year}))
        return false;
    const int nr = ds.Eof() ? 1 : int(ds.Int("N")) + 1;
    ds.Close();
    *reportId = NewRecordId("MB");
    *reportNrR = ReportNumber("KOMP", QString::number(nr), year);
    // The new report begins and ends on the compensation's day with zero totals; SaveCompensation
    // adds the amount to Wy afterwards, just as it does for a report that already existed.
    return InsertRow("rapkb",
                     {{"ID", *reportId},
                      {"Data", date},
                      {"DataK", date},
                      {"KB", QString("M")},
                      {"Wsk", QString("o")},
                      {"NrR", *reportNrR},
                      {"Rej", QString("KOMP")},
                      {"Nr", nr},
                      {"Rok", year},
                      {"Sp", 0.0},
                      {"Wp", 0.0},
                      {"Wy", 0.0},
                      {"UZ", CurrentUserAlias},
                      {"Lok", LocationNumber},
                      {"Akt", QString("T")},
                      {"Anul", QString("N")},
                      {"Wers", 0}},
                     tag) == 1;
}

// The checks that need no database run first, so a wrong entry is refused before a transaction is
// opened. After that every early return leaves without reaching Commit.
CompensationResult SaveCompensation(const CompensationEntry& e, int tag) {
    if (e.rej.trimmed().isEmpty()) return Hint("Wybierz rejestr dokumentu", "CBr");
    if (e.alias.trimmed().isEmpty()) return Hint("Wybierz klienta", "Ealias");
    const CompensationTotals t = RecalculateCompensation(e.grids);
    // Both sides must come to something: an offset needs a receivable and a payable. The sums use
    // the unsigned amounts, so a sales invoice of 100 can be met by a purchase of 60 plus a sales
    // correction of 40.
    if (R2(t.su) == 0 || R2(t.su2) == 0) return Hint("Wartość zerowa", "Su");
    if (R2(t.su) != R2(t.su2))
        return Hint("Wartość kompensaty musi być taka sama dla Należności i Zobowiązań", "Su");
    // Amounts of different currencies are never added up into one compensation.
    if (t.mixedCurrencies) return Notice(MixedCurrenciesNotice);
    // The year in the number and the report's period are cut from this text, so an impossible day
    // such as 20240231 must stop here.
    if (!QDate::fromString(e.date, "yyyyMMdd").isValid())
        return Fail("Niepoprawna data kompensaty " + e.date);
    if (!Fkontrol) return Fail("Brak usług programu");
    const QString year = e.date.left(4);
    const QString nrR = CompensationNumberText(e.rej, e.nr, year);

    Transaction tx(tag);
    if (!tx.Started()) return Fail();
    // A cancelled payment keeps its number.
    const QVariant taken =
        QueryValue("SELECT COUNT(*) FROM " + Tab("platn") + " WHERE NrR = ?", {nrR}, tag);
    // An invalid value means the count could not be read, which must not pass for "number is
    // free".
    if (!taken.isValid()) return Fail();
    if (taken.toInt() > 0) return Notice("Jest już płatność z nr " + nrR);
    QString reportId, reportNrR;
    // This may insert or lengthen a report, so it runs inside the transaction and belongs to the
    // same commit as the payment.
    if (!EnsureCompensationReport(e.date, &reportId, &reportNrR, tag)) return Fail();
    const QString id = NewRecordId("P");
    const QString description = e.description;
    // The payment must exist first because its ID links the allocations. RapK stores the report's
    // number, not its ID, and DeleteCompensation starts from that number to find the report. Wart
    // holds one side only: 100 against 100 is stored as 100. Tytul is at most 50 characters, 11 of
    // prefix and 39 of description.
    if (InsertRow("platn",
                  {{"ID", id},
                   {"KB", QString("M")},
                   {"Ki", QString("x")},
                   {"NrR", nrR},
                   {"Rej", e.rej},
                   {"Rok", year},
                   {"Nr", e.nr},
                   {"RapK", reportNrR},
                   {"Data", e.date},
                   {"IDk", e.clientId},
                   {"Alias", e.alias},
                   {"Nazw", e.name.left(200)},
                   {"Mias", e.city},
                   {"Ulic", e.street},
                   {"Kodp", e.postCode},
                   {"Nazw2", e.email},
                   {"RFp", QString("M")},
                   {"IDd", QString()},
                   {"RejD", QString()},
                   {"Fak", QString()},
                   {"Wart", R2(t.su)},
                   {"Wal", t.currency},
                   {"Tytul", "Kompensata " + description.left(39)},
                   {"Opis", description.left(249)},
                   {"UZ", CurrentUserAlias},
                   {"LOK", LocationNumber},
                   {"Akt", QString("T")},
                   {"Anul", QString("N")},
                   {"Wers", 0}},
                  tag) != 1)
        return Fail();
    // Skips the same blank amounts as RecalculateCompensation, so the rows written match the
    // totals that were checked. The prefix only goes into the new row's ID; the document's table
    // is told by Family().
    auto allocate = [&](const QList<CompensationDoc>& docs, const QString& prefix) {
        for (const CompensationDoc& d : docs) {
            if (d.amount.trimmed().isEmpty()) continue;
            // The row keeps the signed amount, so deletion can negate it without knowing which
            // grid the document was in.
            const double amount = d.SignedAmount();
            if (InsertRow("platny",
                          {{"ID", NewRecordId(prefix)},
                           {"IDp", id},
                           {"Data", d.date},
                           {"NrR", nrR},
                           {"RFp", d.Family()},
                           {"IDd", d.id},
                           {"RejD", d.purchaseNrR},
                           {"Fak", d.number},
                           {"Wart", amount},
                           {"Wal", t.currency},
                           {"UZ", CurrentUserAlias},
                           {"LOK", LocationNumber},
                           {"Akt", QString("T")},
                           {"Anul", QString("N")},
                           {"Wers", 0}},
                          tag) != 1)
                return false;
            // Paid in full on the compensation's own date.
            if (Fkontrol->AddDocumentPayment(d.Family(), d.id, e.date, amount, tag) != "OK")
                return false;
        }
        return true;
    };
    if (!allocate(e.grids.receivables, "N") || !allocate(e.grids.payables, "Z")) return Fail();
    // The report takes the compensation's total once, on the compensation's date.
    if (!ExecSql("UPDATE " + Tab("rapkb") + " SET Wy = COALESCE(Wy, 0) + ?, Akt = ? WHERE ID = ?",
                 {R2(t.su), QString("T"), reportId}, tag))
        return Fail();
    if (!tx.Commit()) return Fail();
    CompensationResult r;
    r.ok = true;
    r.id = id;
    r.nrR = nrR;
    return r;
}

CompensationResult DeleteCompensation(const QString& id, int tag) {
    // Lacking the right gives a result with ok false and all texts empty, so the caller has no
    // message to show.
    if (!HasRight(RightKA3)) return Notice({});
    if (!Fkontrol) return Fail("Brak usług programu");
    Transaction tx(tag);
    if (!tx.Started()) return Fail();
    TDataSet ds(tag);
    if (!OpenQuery(ds,
                   "SELECT Wart, RapK, Anul, Data, Inf FROM " + Tab("platn") + " WHERE ID = ? AND KB = ?",
                   {id, QString("M")}))
        return Fail();
    // An already cancelled compensation counts as not found, so a second deletion cannot take the
    // same amounts back twice.
    if (ds.Eof() || ds.Str("Anul") == "T") return Notice("Nie znaleziono kompensaty");
    const double total = R2(ds.Float("Wart"));
    const QString rapK = ds.Str("RapK");
    // An eight-character Inf takes precedence over the payment's own date as the day used to look
    // up the report.
    const QString day = ds.Str("Inf").size() == 8 ? ds.Str("Inf") : ds.Str("Data");
    ds.Close();
    struct Allocation {
        QString family, doc, date;
        double wart;
    };
    // All allocations are collected before any document changes, which frees the dataset and lets
    // a failed read stop the deletion while nothing has been altered yet.
    QList<Allocation> allocations;
    if (!OpenQuery(ds, "SELECT RFp, IDd, Data, Wart FROM " + Tab("platny") +
                           " WHERE IDp = ? AND Anul <> ? ORDER BY ID",
                   {id, QString("T")}))
        return Fail();
    for (; !ds.Eof(); ds.Next())
        allocations.append({ds.Str("RFp"), ds.Str("IDd"), ds.Str("Data"), ds.Float("Wart")});
    // A read that failed past its first allocations would take back only theirs.
    if (ds.Failed()) return Fail();
    ds.Close();
    for (const Allocation& a : allocations) {
        const QString table = a.family == "SP" ? "faktury" : a.family == "ZA" ? "zakupy" : "";
        // An allocation of any other family has no document table here, so it changes no paid
        // amount, but it is still cancelled with the rest below.
        if (table.isEmpty()) continue;
        const QVariant exists =
            QueryValue("SELECT COUNT(*) FROM " + Tab(table) + " WHERE ID = ?", {a.doc}, tag);
        if (!exists.isValid()) return Fail();
        if (exists.toInt() == 0) continue;  // a document gone meanwhile
        // Negating the stored amount reverses both directions: an allocation of 100 books -100,
        // and one of -40 on a correction books 40.
        if (Fkontrol->AddDocumentPayment(a.family, a.doc, a.date, -R2(a.wart), tag) != "OK")
            return Fail();
        // Runs after the amount is taken back, because the condition has to judge the document's
        // new state. A document that still counts as paid keeps its Dpl.
        if (!ExecSql("UPDATE " + Tab(table) +
                         " SET Dpl = ? WHERE ID = ? AND NOT " + PaidToTheGroszSql(tag),
                     {QString(), a.doc}, tag))
            return Fail();
    }
    QString report;
    if (!rapK.isEmpty() && !CashReportOfDay("M", rapK, day, &report, tag)) return Fail();
    // With no RapK, or no report found for it, the report total is left alone and the deletion
    // goes on.
    if (!report.isEmpty() &&
        !ExecSql("UPDATE " + Tab("rapkb") + " SET Wy = ROUND(COALESCE(Wy, 0) - ?, 2), Akt = ? WHERE ID = ?",
                 {total, QString("T"), report}, tag))
        return Fail();
    // Everything is marked cancelled first, then rows whose Wers is 0 or null are removed,
    // allocations before their payment. Rows with another Wers stay as cancelled and keep their
    // number taken. A removed payment frees its number: if 7 was the highest and 6 remains, 7 is
    // proposed again.
    if (!ExecSql("UPDATE " + Tab("platny") + " SET Anul = ?, Akt = ? WHERE IDp = ?",
                 {QString("T"), QString("T"), id}, tag) ||
        !ExecSql("UPDATE " + Tab("platn") + " SET Anul = ?, Akt = ? WHERE ID = ?",
                 {QString("T"), QString("T"), id}, tag) ||
        !ExecSql("DELETE FROM " + Tab("platny") + " WHERE IDp = ? AND COALESCE(Wers, 0) = 0", {id},
                 tag) ||
        !ExecSql("DELETE FROM " + Tab("platn") + " WHERE ID = ? AND COALESCE(Wers, 0) = 0", {id},
                 tag))
        return Fail();
    if (!tx.Commit()) return Fail();
    CompensationResult r;
    r.ok = true;
    r.id = id;
    return r;
}

}  // namespace trovela
