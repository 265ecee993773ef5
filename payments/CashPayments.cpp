/*
 * Records incoming and outgoing payments and keeps the records they touch in step: the payment in
 * platn, its allocations in platny, the paid totals of the settled documents and the day's report
 * in rapkb. Money moves through ApplyDocumentPayment and AddToReportTotals with a signed amount,
 * so undoing a payment is the same call with a minus sign. A new payment is written by a callback
 * handed to SaveNumberedDocument, which supplies the number. Changing, deleting or removing an
 * allocation opens a Transaction, locks the row, reads what is stored, and only then writes and
 * commits. PaymentResult carries back an error, a notice or a field hint.
 */
#include "payments/CashPayments.h"

#include <QDate>
#include <cmath>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Kontrol.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "payments/PaymentPosting.h"

namespace trovela {

namespace {

// Rounds to two decimals, halves away from zero: 12.346 becomes 1234.6, then 1235, then 12.35.
// Amounts pass through here before they are stored or summed, so that binary fractions do not pile
// up in the totals.
double R2(double v) { return std::round(v * 100.0) / 100.0; }

// An empty text stands for the last database error, which is why a failed step is returned as
// Fail({}).
PaymentResult Fail(const QString& error) {
    PaymentResult r;
    r.error = error.isEmpty() ? LastExecError : error;
    return r;
}
PaymentResult Notice(const QString& notice) {
    PaymentResult r;
    r.notice = notice;
    return r;
}
PaymentResult Hint(const QString& hint, const QString& field) {
    PaymentResult r;
    r.hint = hint;
    r.field = field;
    return r;
}

// The day whose report takes the payment.
QString ReportDate(const PaymentEntry& e) {
    // A receipt date counts only when it has the eight characters of yyyyMMdd; an empty or partial
    // one falls back to the payment's own date. LoadStoredPayment applies the same rule to the
    // stored Inf, and the two must agree, or a change would take the amount back from the wrong
    // day's report.
    return e.receiptDate.size() == 8 ? e.receiptDate : e.date;
}

// The editor's choice wins; without one, the direction decides between sales (SP) for money coming
// in and purchases (ZA) for the rest. FamilyTable later turns the code into a table.
QString FamilyOf(const PaymentEntry& e) {
    if (!e.family.isEmpty()) return e.family;
    return PaymentDirection(e.kind) == "i" ? "SP" : "ZA";
}

// The client's ID as the payment stores it: the one live card of the alias, else the card of the
// ID the editor kept, but only while that card still carries the alias typed; otherwise none, so
// that an earlier client's key never reaches a payment made out to another one.
bool ResolveClientId(const PaymentEntry& e, QString* id, int tag) {
    // False is returned only when the query fails. An alias that leads to no usable card still
    // returns true with an empty ID, so callers must not read an empty ID as an error.
    id->clear();
    if (e.alias.isEmpty()) return true;
    TDataSet ds(tag);
    if (!OpenQuery(ds,
                   "SELECT ID FROM " + Tab("klienci") + " WHERE Alias = ? AND Anul <> ?",
                   {e.alias, QString("T")}))
        return false;
    if (!ds.Eof()) {
        const QString first = ds.Str("ID");
        // Stepping to a second row tells a unique alias from a shared one. With two live cards
        // under the same alias neither is picked here, and the ID kept by the editor decides.
        ds.Next();
        if (ds.Eof()) {
            *id = first;
            return true;
        }
    }
    ds.Close();
    if (e.clientId.isEmpty()) return true;
    const QVariant alias =
        QueryValue("SELECT Alias FROM " + Tab("klienci") + " WHERE ID = ?", {e.clientId}, tag);
    // The alias is not empty at this point, so a card that was not found gives an empty text that
    // cannot match, and the ID stays empty.
    if (alias.toString() == e.alias) *id = e.clientId;
    return true;
}

// The document a typed number names: a receipt's sales document by NrR, a payout's purchase by
// the supplier's number.
bool FindDocumentByNumber(const QString& direction, const QString& number, QString* id, int tag) {
    // Several live documents can bear the same number; ordering by ID makes the pick repeatable,
    // the lowest ID winning.
    const QString sql =
        direction == "i"
            ? "SELECT TOP 1 ID FROM " + Tab("faktury") + " WHERE NrR = ? AND Anul <> ? ORDER BY ID"
            : "SELECT TOP 1 ID FROM " + Tab("zakupy") + " WHERE Fak = ? AND Anul <> ? ORDER BY ID";
    TDataSet ds(tag);
    if (!OpenQuery(ds, sql, {number, QString("T")})) return false;
    // With no match the caller's ID is left as it was and the result is still true, so a payment
    // may name a number that belongs to no document on file.
    if (!ds.Eof()) *id = ds.Str("ID");
    return true;
}

// Cancelled payments free their number, and the payment being saved is left out of the count so
// that it never collides with itself.
bool NumberTaken(const QString& nrR, const QString& exceptId, int tag) {
    const QVariant n = QueryValue("SELECT COUNT(*) FROM " + Tab("platn") +
                                      " WHERE NrR = ? AND Anul <> ? AND ID <> ?",
                                  {nrR, QString("T"), exceptId}, tag);
    return n.toLongLong() > 0;
}

// Dates are yyyyMMdd, so left(4) is the year and mid(4, 2) the month. For VP the register "K1",
// number 7 and date 20240315 give "K1/7/2024"; other kinds pass the month "03" as well and leave
// the pattern to Fkontrol, which must not be null for them.
QString FormatNumberFor(const QString& kind, const QString& rej, int nr, const QString& date) {
    if (kind == "VP") return rej + "/" + QString::number(nr) + "/" + date.left(4);
    return Fkontrol->FormatPaymentNumber(rej, QString::number(nr), date.mid(4, 2), date.left(4));
}

// The amount's report: the one named by the editor when it still lives, else the bound one.
bool ReportFor(const QString& channel, const QString& date, const QString& named, QString* nrR,
               int tag) {
    if (!named.isEmpty()) {
        const QVariant n = QueryValue("SELECT COUNT(*) FROM " + Tab("rapkb") +
                                          " WHERE KB = ? AND NrR = ? AND Anul <> ?",
                                      {channel, named, QString("T")}, tag);
        // An invalid value means that the count could not be read, which is different from a count
        // of zero: the first stops the save, the second goes on to bind a report by date.
        if (!n.isValid()) return false;
        if (n.toLongLong() > 0) {
            *nrR = named;
            return true;
        }
    }
    return BindPaymentReport(channel, date, nrR, tag);
}

bool InsertAllocation(const QString& paymentId, const QString& kind, const PaymentEntry& e,
                      const QString& nrR, const QString& family, const QString& docId,
                      const QString& docNr, double amount, int tag) {
    // The row and the document's paid total belong together: the total is raised only after the
    // row went in, and both use the same rounded amount, so that taking the row's Wart back later
    // restores the total exactly.
    return InsertRow("platny",
                     {{"ID", NewRecordId("P")},
                      {"IDp", paymentId},
                      {"Data", e.date},
                      {"NrR", nrR},
                      {"RFp", family},
                      {"IDd", docId},
                      {"RejD", docNr},
                      {"Fak", docNr},
                      {"Wart", R2(amount)},
                      {"Wal", e.currency},
                      {"UZ", CurrentUserAlias},
                      {"LOK", LocationNumber},
                      {"Akt", QString("T")},
                      {"Anul", QString("N")},
                      {"Wers", 0}},
                     tag) == 1 &&
           ApplyDocumentPayment(family, docId, e.date, R2(amount), tag);
}

// Marks the rows cancelled, then removes those never exchanged.
bool RemoveRows(const QString& table, const QString& where, const QVariantList& params, int tag) {
    // The first two values fill Anul and Akt in the SET part, so the parameters of the caller's
    // condition must follow them. The condition is joined to others with AND, so one containing OR
    // would need its own brackets.
    QVariantList p{QString("T"), QString("T")};
    p << params;
    if (!ExecSql("UPDATE " + Tab(table) + " SET Anul = ?, Akt = ? WHERE " + where, p, tag))
        return false;
    QVariantList d{QString("T")};
    d << params;
    // A row whose Wers is not zero survives the delete as a cancelled one, and the reads here skip
    // it through their Anul test. A null Wers counts as zero.
    return ExecSql("DELETE FROM " + Tab(table) + " WHERE Anul = ? AND COALESCE(Wers, 0) = 0 AND " +
                       where,
                   d, tag) == 1;
}

// Takes the row's lock before it is read, so that a second station changing or deleting the same
// row waits for this one and then reads what it left. Nothing is said when the row is gone: the
// read after it finds none.
bool LockRow(const QString& table, const QString& id, int tag) {
    // Call it inside an open transaction: the lock comes from the write itself and has to last
    // until the commit to cover the read and the updates that follow.
    return UpdateRowById(table, {{"Akt", QString("T")}}, id, tag) == 1;
}

// The payment as it stands in the database before a change. Its old channel, direction, report,
// day and amount are what has to be taken back from the totals, whatever the editor now shows.
struct StoredPayment {
    bool found = false;
    QString id, kb, ki, nrR, rej, date, reportDate, rapK, family, docId, bankN, bank;
    int nr = 0;
    double wart = 0;
};

bool LoadStoredPayment(const QString& id, StoredPayment* p, int tag) {
    TDataSet ds(tag);
    if (!OpenQuery(ds,
                   "SELECT ID, KB, Ki, NrR, Rej, Nr, Data, RapK, RFp, IDd, Wart, BankN, Bank, Inf FROM " +
                       Tab("platn") + " WHERE ID = ? AND Anul <> ?",
                   {id, QString("T")}))
        return false;
    // A missing or cancelled payment is not a failure: the result is true and found stays false,
    // so callers must test both.
    if (ds.Eof()) return true;
    p->found = true;
    p->id = ds.Str("ID");
    p->kb = ds.Str("KB");
    p->ki = ds.Str("Ki");
    p->nrR = ds.Str("NrR");
    p->rej = ds.Str("Rej");
    p->nr = int(ds.Float("Nr"));
    p->date = ds.Str("Data");
    // Inf holds the receipt date written by the save; the day is worked out again here just as
    // ReportDate does it for an entry.
    p->reportDate = ds.Str("Inf").size() == 8 ? ds.Str("Inf") : p->date;
    p->rapK = ds.Str("RapK");
    p->family = ds.Str("RFp");
    p->docId = ds.Str("IDd");
    p->wart = R2(ds.Float("Wart"));
    p->bankN = ds.Str("BankN");
    p->bank = ds.Str("Bank");
    return true;
}

struct StoredAllocation {
    QString id, idp, docId, family;
    double wart = 0;
    // The family of the allocated document: its own, else the payment's (a compensation settles
    // sales and purchases under one payment).
    QString FamilyOr(const QString& paymentFamily) const {
        return family.isEmpty() ? paymentFamily : family;
    }
};

// Appends the live allocations that meet the condition. The Anul value goes last because its
// placeholder stands after the caller's; an empty list with a true result means that there are
// none.
bool LoadAllocations(const QString& where, const QVariantList& params,
                     QList<StoredAllocation>* out, int tag) {
    TDataSet ds(tag);
    QVariantList p = params;
    p << QString("T");
    if (!OpenQuery(ds,
                   "SELECT ID, IDp, IDd, RFp, Wart FROM " + Tab("platny") + " WHERE " + where +
                       " AND Anul <> ? ORDER BY ID",
                   p))
        return false;
    for (; !ds.Eof(); ds.Next())
        out->append({ds.Str("ID"), ds.Str("IDp"), ds.Str("IDd"), ds.Str("RFp"), R2(ds.Float("Wart"))});
    return true;
}

}  // namespace

// Maps a family code to the table holding its documents; ZS and OF share one. An empty result
// marks a family with no paid total to keep, and ApplyDocumentPayment then has nothing to do.
QString FamilyTable(const QString& family) {
    if (family == "SP") return "faktury";
    if (family == "ZA") return "zakupy";
    if (family == "ZS" || family == "OF") return "zams";
    return {};
}

// Adds a signed amount to the document's Zap and brings its payment date Dpl into line. A payment
// without a document, or of a family without a table, succeeds untouched, so callers need no check
// of their own.
bool ApplyDocumentPayment(const QString& family, const QString& docId, const QString& date,
                          double delta, int tag) {
    const QString table = FamilyTable(family);
    if (table.isEmpty() || docId.isEmpty()) return true;
    const QString t = Tab(table);
    // The sum is made inside the UPDATE rather than from a value read earlier, so that two
    // stations paying the same document do not overwrite each other's amount.
    if (!ExecSql("UPDATE " + t + " SET Zap = ROUND(COALESCE(Zap, 0) + ?, 2), Akt = ? WHERE ID = ?",
                 {R2(delta), QString("T"), docId}, tag))
        return false;
    // Half of the smallest stored step is allowed as slack, so a rounding remainder does not keep
    // a settled document open: with Wart 100, a Zap of 99.995 or more counts as paid.
    const QString paid = "ABS(COALESCE(Zap, 0)) >= ABS(COALESCE(Wart, 0)) - 0.005";
    // The payment date is the day the document became paid in full: money paid over a document
    // already paid leaves its day (unless it has none).
    const QString paidBefore =
        "ABS(COALESCE(Zap, 0) - ?) >= ABS(COALESCE(Wart, 0)) - 0.005 AND COALESCE(Dpl, '') <> ''";
    // Zap already includes the new amount here, so the state before is found by subtracting it.
    // With Wart 100 and Zap 60, paying 40 gives 100 now and 60 before, so Dpl gets the date;
    // paying 10 more gives 110 now and 100 before, so Dpl stays. The amount is the third parameter
    // because its placeholder comes last. Negative amounts skip this step, so the date passed when
    // taking money back is never stored.
    if (delta > 0 && !ExecSql("UPDATE " + t + " SET Dpl = ? WHERE ID = ? AND " + paid +
                                  " AND NOT (" + paidBefore + ")",
                              {date, docId, R2(delta)}, tag))
        return false;
    // Clears the date whenever the document is short of full payment. Taking 40 back from a
    // settled 100 leaves 60, and Dpl becomes empty.
    return ExecSql("UPDATE " + t + " SET Dpl = ? WHERE ID = ? AND NOT (" + paid + ")",
                   {QString(), docId}, tag) == 1;
}

bool AddToReportTotals(const QString& channel, const QString& reportNrR, const QString& direction,
                       double amount, const QString& date, int tag) {
    // No report number, or no report found for that day, means that there is no total to keep, and
    // the payment goes on without one.
    if (reportNrR.isEmpty()) return true;
    // One report takes the amount, even when reports of several months share the number.
    QString id;
    if (!CashReportOfDay(channel, reportNrR, date, &id, tag)) return false;
    if (id.isEmpty()) return true;
    // The direction picks the column and the sign of the amount only adds or takes away. A payout
    // of 30 adds 30 to Wy, and undoing it passes -30 with the same direction, so that it leaves Wy
    // and does not enter Wp.
    const QString column = direction == "i" ? "Wp" : "Wy";
    return ExecSql("UPDATE " + Tab("rapkb") + " SET " + column + " = ROUND(COALESCE(" + column +
                       ", 0) + ?, 2), Akt = ? WHERE ID = ?",
                   {R2(amount), QString("T"), id}, tag) == 1;
}

// Stops at the first gap, so the order of the tests sets which hint is given first. The amount is
// only tested against zero; a negative one passes.
PaymentResult CheckPaymentEntry(const PaymentEntry& e) {
    if (e.rej.trimmed().isEmpty()) return Hint(NoRegisterHint, "CBr");
    if (e.alias.trimmed().isEmpty()) return Hint(NoClientHint, "Ealias");
    if (SameAmount(e.amount, 0)) return Hint(NoAmountHint, "Ew");
    if (e.title.trimmed().isEmpty()) return Hint(NoTitleHint, "Etyt");
    PaymentResult ok;
    ok.ok = true;
    return ok;
}

PaymentResult SaveNewPayment(const PaymentEntry& in, int tag) {
    PaymentResult check = CheckPaymentEntry(in);
    if (!check) return check;
    const QString kb = PaymentChannel(in.kind), ki = PaymentDirection(in.kind);
    if (kb.isEmpty()) return Fail("Nieznany rodzaj płatności " + in.kind);
    const QDate date = QDate::fromString(in.date, "yyyyMMdd");
    if (!date.isValid()) return Fail("Niepoprawna data płatności " + in.date);
    // Both the numbering and the number pattern go through Fkontrol, so the save stops here,
    // before anything is written.
    if (!Fkontrol) return Fail("Brak usług wspólnych programu");
    PaymentEntry e = in;
    e.amount = R2(e.amount);
    e.family = FamilyOf(e);
    double allocated = 0;
    // Each part is rounded as it will be stored, so the sum compared with the payment is the one
    // that ends up in the rows: 40.10 and 59.90 match a payment of 100.00.
    for (const auto& a : e.allocations) allocated += R2(a.amount);
    // Several documents must add up to the amount paid; one document may take a part of it or
    // more than its due.
    if (e.allocations.size() > 1 && !SameAmount(allocated, e.amount))
        return Notice("Wybrano Płatność z kilku faktur\r\rWartość tych faktur nie jest zgodna z "
                      "kwotą wpłaty");
    // A payment needs a ticked document or a typed number; only an advance may go without both.
    if (e.allocations.isEmpty() && e.fak.trimmed().isEmpty() && !e.advance)
        return Hint(NoDocumentHint, "Edok");
    // The lookup runs only when nothing was ticked and the editor gave no document ID. If it finds
    // nothing, docId stays empty and the payment is stored with the typed number but without an
    // allocation.
    if (e.allocations.isEmpty() && !e.fak.isEmpty() && e.docId.isEmpty() &&
        !FindDocumentByNumber(ki, e.fak, &e.docId, tag))
        return Fail({});
    if (e.rejD.isEmpty()) e.rejD = e.fak;

    PaymentResult out;
    // The ID is drawn before the number, because the allocations refer to the payment by it and
    // the check for a taken number has to exclude it.
    const QString id = NewRecordId("P");
    const QString family = in.kind == "VP" ? QString("WY") : QString("KP");
    // Writes the payment under the number it is handed. It returns false at the first step that
    // fails, and it fills out by reference, so the number, the report and any notice chosen inside
    // reach the caller.
    auto work = [&](const DocumentNumber& n) -> bool {
        int nr = n.Nr;
        QString nrR = n.NrR;
        if (in.kind == "VP") nrR = FormatNumberFor(in.kind, e.rej, nr, e.date);
        // The number shown stays unless another payment has it by now.
        if (e.nr > 0 && e.nr != n.Nr) {
            const QString shown = FormatNumberFor(in.kind, e.rej, e.nr, e.date);
            if (NumberTaken(shown, id, tag)) {
                out.notice = "Jest już płatność z nr " + shown + " Program nada kolejny numer";
            } else {
                nr = e.nr;
                nrR = shown;
            }
        }
        QString clientId;
        if (!ResolveClientId(e, &clientId, tag)) return false;
        QString rapK;
        // The report has to be known before the insert, since the payment stores its number in
        // RapK, and a later change or deletion finds the total to correct through it.
        if (!ReportFor(kb, ReportDate(e), e.reportNrR, &rapK, tag)) return false;
        const bool single = e.allocations.isEmpty();
        // IDd is filled only when nothing was ticked; ticked documents are linked through the
        // platny rows alone. Mc stays empty for VP, whose numbers carry no month. Tytul and Opis
        // are cut to 99 and 249 characters.
        if (InsertRow("platn",
                      {{"ID", id},
                       {"KB", kb},
                       {"Ki", ki},
                       {"NrR", nrR},
                       {"Rej", e.rej},
                       {"Rok", e.date.left(4)},
                       {"Mc", in.kind == "VP" ? QString() : e.date.mid(4, 2)},
                       {"Nr", nr},
                       {"RapK", rapK},
                       {"LOK", LocationNumber},
                       {"Anul", QString("N")},
                       {"Wers", 0},
                       {"BankN", e.bankN},
                       {"Bank", e.bank},
                       {"kBankN", e.kBankN},
                       {"kBank", e.kBank},
                       {"Data", e.date},
                       {"IDk", clientId},
                       {"Alias", e.alias},
                       {"Nazw", e.nazw},
                       {"Nazw2", QString()},
                       {"Ulic", e.ulic},
                       {"Kodp", e.kodp},
                       {"Mias", e.mias},
                       {"RFp", e.family},
                       {"IDd", single ? e.docId : QString()},
                       {"RejD", e.rejD},
                       {"Fak", e.fak},
                       {"Wart", e.amount},
                       {"Wal", e.currency},
                       {"Tytul", e.title.left(99)},
                       {"Opis", e.opis.left(249)},
                       {"Inf", e.receiptDate},
                       {"WP", QString(e.advance ? "Z" : "")},
                       {"UZ", CurrentUserAlias},
                       {"Akt", QString("T")}},
                      tag) != 1)
            return false;
        if (e.allocations.size() == 1) {
            // One document ticked: it gets the whole amount, a part or an over-payment alike.
            const auto& a = e.allocations.first();
            if (!InsertAllocation(id, in.kind, e, nrR, e.family, a.docId, a.docNr, e.amount, tag))
                return false;
        } else if (e.allocations.size() > 1) {
            // The parts were checked against the payment's amount above, so what the documents
            // receive adds up to what the report receives.
            for (const auto& a : e.allocations)
                if (!InsertAllocation(id, in.kind, e, nrR, e.family, a.docId, a.docNr, a.amount,
                                      tag))
                    return false;
        } else if (!e.docId.isEmpty()) {
            if (!InsertAllocation(id, in.kind, e, nrR, e.family, e.docId, e.rejD, e.amount, tag))
                return false;
        }
        // Uses the same channel and day as the choice of the report, so that the amount lands in
        // the report whose number the payment has just stored.
        if (!AddToReportTotals(kb, rapK, ki, e.amount, ReportDate(e), tag)) return false;
        out.nrR = nrR;
        out.rapK = rapK;
        return true;
    };
    const NumberedSave s = Fkontrol->SaveNumberedDocument("platn", e.rej, date, family, work, tag);
    if (!s.ok) {
        PaymentResult f = Fail(s.error);
        return f;
    }
    out.ok = true;
    out.id = id;
    return out;
}

PaymentResult SaveChangedPayment(const QString& paymentId, const PaymentEntry& in, int tag) {
    // Without the right the result is a notice with no text, and nothing has been read or locked
    // yet.
    if (!HasRight(RightKA3)) return Notice({});
    PaymentResult check = CheckPaymentEntry(in);
    if (!check) return check;
    const QString kb = PaymentChannel(in.kind), ki = PaymentDirection(in.kind);
    if (kb.isEmpty()) return Fail("Nieznany rodzaj płatności " + in.kind);
    if (!QDate::fromString(in.date, "yyyyMMdd").isValid())
        return Fail("Niepoprawna data płatności " + in.date);
    PaymentEntry e = in;
    e.amount = R2(e.amount);
    Transaction tx(tag);
    // Lock first, read second: the old amount is subtracted below, and a value read before the
    // lock could already have been changed by another station.
    if (!tx.Started() || !LockRow("platn", paymentId, tag)) return Fail({});
    StoredPayment old;
    if (!LoadStoredPayment(paymentId, &old, tag)) return Fail({});
    if (!old.found) return Notice("Nie znaleziono Płatności");
    QList<StoredAllocation> allocations;
    if (!LoadAllocations("IDp = ?", {paymentId}, &allocations, tag)) return Fail({});
    // With several allocations a new total could not be shared out among the documents without
    // knowing the parts, so the amount is frozen and only the other details may change.
    const bool descriptionsOnly = allocations.size() > 1;
    if (descriptionsOnly && !SameAmount(e.amount, old.wart))
        return Notice("nie mozna zmieniać wartości");
    // A number moved by hand must be free.
    int nr = old.nr;
    QString nrR = old.nrR;
    // Either a new number or a new register calls for a new full number: moving 7 from K1 to K2
    // gives another NrR although Nr stays 7. A zero number, or a change of date alone, keeps the
    // stored one.
    if (e.nr > 0 && (e.nr != old.nr || e.rej != old.rej)) {
        nr = e.nr;
        nrR = Fkontrol ? FormatNumberFor(in.kind, e.rej, nr, e.date) : old.nrR;
        if (NumberTaken(nrR, paymentId, tag))
            return Notice("Jest już płatność z nr " + nrR + " Program nada kolejny numer");
    }
    QString clientId;
    if (!ResolveClientId(e, &clientId, tag)) return Fail({});
    const QString family = e.family.isEmpty() ? old.family : e.family;
    const QString reportDate = ReportDate(e);
    // The report totals depend on the amount, the day, the channel and the direction alone; a
    // corrected title or address leaves them as they are.
    const bool moved = !SameAmount(e.amount, old.wart) || reportDate != old.reportDate ||
                       kb != old.kb || ki != old.ki;
    QString rapK = old.rapK;
    if (moved) {
        // The old amount leaves by its old channel, direction and day before the new one enters.
        // Changing 100 on 1 March to 120 on 5 March takes 100 from the first report and adds 120
        // to the second; on the same day the one report loses 100 and gains 120.
        if (!AddToReportTotals(old.kb, old.rapK, old.ki, -old.wart, old.reportDate, tag))
            return Fail({});
        // The same day keeps its report; another date or channel takes the report of the new
        // date, and the payment follows its amount there.
        if (reportDate != old.reportDate || kb != old.kb || rapK.isEmpty())
            if (!BindPaymentReport(kb, reportDate, &rapK, tag)) return Fail({});
        if (!AddToReportTotals(kb, rapK, ki, e.amount, reportDate, tag)) return Fail({});
    }
    // BankN and Bank are kept or replaced as a pair, decided by BankN alone, so that an account
    // never ends up beside the other one's bank.
    if (UpdateRowById("platn",
                      {{"KB", kb},
                       {"Ki", ki},
                       {"NrR", nrR},
                       {"Rej", e.rej},
                       {"Rok", e.date.left(4)},
                       {"Mc", in.kind == "VP" ? QString() : e.date.mid(4, 2)},
                       {"Nr", nr},
                       {"RapK", rapK},
                       {"LOK", LocationNumber},
                       {"BankN", e.bankN.isEmpty() ? old.bankN : e.bankN},
                       {"Bank", e.bankN.isEmpty() ? old.bank : e.bank},
                       {"kBankN", e.kBankN},
                       {"Data", e.date},
                       {"IDk", clientId},
                       {"Alias", e.alias},
                       {"Nazw", e.nazw},
                       {"Ulic", e.ulic},
                       {"Kodp", e.kodp},
                       {"Mias", e.mias},
                       {"RFp", family},
                       {"Fak", e.fak},
                       {"Wart", e.amount},
                       {"Wal", e.currency},
                       {"Tytul", e.title.left(99)},
                       {"Opis", e.opis.left(249)},
                       {"Inf", e.receiptDate},
                       {"WP", QString(e.advance ? "Z" : "")},
                       {"UZ", CurrentUserAlias},
                       {"Akt", QString("T")}},
                      paymentId, tag) != 1)
        return Fail({});
    // Carries the shared details over to every allocation. Wart and Fak are written only when
    // there is at most one, because with several each row has its own amount and document number.
    for (const auto& a : allocations) {
        Row values{{"Data", e.date}, {"NrR", nrR},        {"RFp", family},
                   {"Wal", e.currency}, {"UZ", CurrentUserAlias}, {"LOK", LocationNumber},
                   {"Akt", QString("T")}};
        if (!descriptionsOnly) {
            values << std::pair{QString("Wart"), QVariant(e.amount)};
            values << std::pair{QString("Fak"), QVariant(e.fak)};
        }
        if (UpdateRowById("platny", values, a.id, tag) != 1) return Fail({});
        // Only the difference goes to the document: an allocation of 100 raised to 130 adds 30 to
        // Zap, and one lowered to 80 adds -20, which may reopen the document.
        if (!descriptionsOnly && !SameAmount(e.amount, a.wart) &&
            !ApplyDocumentPayment(family, a.docId, e.date, e.amount - a.wart, tag))
            return Fail({});
    }
    if (!tx.Commit()) return Fail({});
    PaymentResult out;
    out.ok = true;
    out.id = paymentId;
    out.nrR = nrR;
    out.rapK = rapK;
    return out;
}

// Takes the money back from the documents and the report, then removes the allocations and the
// payment, all in one transaction, so that no total can keep an amount whose payment is gone.
PaymentResult DeletePayment(const QString& paymentId, int tag) {
    if (!HasRight(RightKA3)) return Notice({});
    Transaction tx(tag);
    if (!tx.Started() || !LockRow("platn", paymentId, tag)) return Fail({});
    StoredPayment p;
    if (!LoadStoredPayment(paymentId, &p, tag)) return Fail({});
    if (!p.found) return Notice(PaymentNotFound);
    // Every allocation is read before the first is taken back.
    QList<StoredAllocation> allocations;
    if (!LoadAllocations("IDp = ?", {paymentId}, &allocations, tag)) return Fail({});
    // The amounts come from the stored rows and not from the payment's total, so each document
    // gives back exactly what its own allocation put in.
    for (const auto& a : allocations)
        if (!ApplyDocumentPayment(a.FamilyOr(p.family), a.docId, p.date, -a.wart, tag))
            return Fail({});
    if (!AddToReportTotals(p.kb, p.rapK, p.ki, -p.wart, p.reportDate, tag)) return Fail({});
    // A payment without allocations, such as an advance, skips this step and goes straight to its
    // own row.
    if (!allocations.isEmpty() && !RemoveRows("platny", "IDp = ?", {paymentId}, tag))
        return Fail({});
    if (!RemoveRows("platn", "ID = ?", {paymentId}, tag)) return Fail({});
    if (!tx.Commit()) return Fail({});
    PaymentResult out;
    out.ok = true;
    out.id = paymentId;
    return out;
}

// Takes one document out of a payment and lowers the payment by that part. With 100 split into 60
// and 40, removing the 40 leaves a payment of 60, and both the document's Zap and the day's report
// drop by 40. The payment row itself stays, even when its last allocation goes.
PaymentResult RemovePaymentAllocation(const QString& allocationId, int tag) {
    if (!HasRight(RightKA3)) return Notice({});
    Transaction tx(tag);
    if (!tx.Started() || !LockRow("platny", allocationId, tag)) return Fail({});
    QList<StoredAllocation> allocations;
    if (!LoadAllocations("ID = ?", {allocationId}, &allocations, tag)) return Fail({});
    if (allocations.isEmpty()) return Notice(PaymentNotFound);
    // The allocation has to be read first, as it is the only link to the payment that must be
    // locked next.
    const StoredAllocation a = allocations.first();
    // The payment too: a deletion of the whole payment waits for this removal, or this one for it.
    if (!LockRow("platn", a.idp, tag)) return Fail({});
    // Read after the payment's lock, so the amount lowered below is the current one even if
    // another station has just removed a different allocation.
    StoredPayment p;
    if (!LoadStoredPayment(a.idp, &p, tag)) return Fail({});
    if (!p.found) return Notice(PaymentNotFound);
    if (!RemoveRows("platny", "ID = ?", {allocationId}, tag)) return Fail({});
    if (UpdateRowById("platn", {{"Wart", R2(p.wart - a.wart)}, {"Akt", QString("T")}}, p.id, tag) !=
        1)
        return Fail({});
    if (!ApplyDocumentPayment(a.FamilyOr(p.family), a.docId, p.date, -a.wart, tag))
        return Fail({});
    // Only the removed part leaves the report; the rest of the payment remains in it under the
    // same number and day.
    if (!AddToReportTotals(p.kb, p.rapK, p.ki, -a.wart, p.reportDate, tag)) return Fail({});
    if (!tx.Commit()) return Fail({});
    PaymentResult out;
    out.ok = true;
    out.id = p.id;
    return out;
}

}  // namespace trovela
