/*
 * Takes a correction of a sales document from a draft header to a numbered save, and then handles
 * its payments, the buyer's history and changes of number. NewCorrectionHeader builds the draft,
 * WriteCorrectionHeader stores it together with its link to the corrected document, and
 * SaveSalesCorrection runs WriteCorrection, which recomputes the sums from the stored pairs and
 * posts the payment entered with a new correction. A later payment change moves the payment rows
 * and the header's Zap in one transaction, so the two stay equal. Refusals and database errors
 * share LastExecError: the inner steps return false, and the outer functions hand the text back,
 * with "OK" for success where they answer a string.
 */
#include "sales/corrections/CorrectionEditor.h"

#include <algorithm>
#include <QHash>
#include <cmath>
#include <iterator>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/DraftCommit.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Kontrol.h"
#include "core/Ui.h"
#include "core/HomeCurrency.h"
#include "core/Values.h"
#include "payments/PaymentPosting.h"
#include "sales/corrections/CorrectionRecord.h"
#include "sales/editor/SalesSave.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

// Lets a refusal travel the same way as a failed statement: the text waits in LastExecError until
// Done or SaveSalesCorrection picks it up after the false.
bool Fail(const QString& text) {
    LastExecError = text;
    return false;
}

// Any answer other than mrYes counts as a refusal.
bool Ask(const QString& text) { return AskYesNoDefaultNo(text) == mrYes; }

// The right to record payments of sales documents (the caller shows the refusal).
bool MayRecordPayments() { return HasRight(RightS3, "N"); }

// The correction's paid amount changed by diff (signed); Dpl the date, or empty at 0.
bool AddToPaid(const QString& docId, double diff, const QString& date, int tag = 0) {
    // The update takes the row's lock before the paid amount is read.
    if (UpdateRowById("faktury", {{"Akt", QString("T")}}, docId, tag) != 1) return false;
    TDataSet ds(tag);
    if (!OpenQuery(ds, "SELECT Zap FROM " + Tab("faktury") + " WHERE ID = ?", {docId}))
        return false;
    if (ds.Eof()) return Fail("Nie znaleziono dokumentu");
    // Both parts and their sum are rounded to cents, so the exact comparison with 0 below is
    // reliable: a stored -50.10 changed by 50.10 gives 0 and empties Dpl, while 100.00 changed by
    // -30.00 gives 70.00 and keeps the date.
    const double now = RoundTo(2, VariantRound2(ds.Field("Zap")) + RoundTo(2, diff));
    ds.Close();
    return UpdateRowById("faktury", {{"Zap", now}, {"Dpl", now == 0 ? QString() : date}}, docId,
                         tag) == 1;
}

// Ends the transaction and turns its outcome into the answer for the caller. The steps are passed
// as one expression, so they have already run, and stopped at the first failure, when ok arrives
// here.
QString Done(Transaction& tx, bool ok) {
    if (!ok) {
        // The text is copied before the rollback, so nothing the rollback does to LastExecError
        // can replace the real reason.
        const QString e = LastExecError.isEmpty() ? QString("Zmiany wycofano") : LastExecError;
        tx.Rollback();
        return e;
    }
    return tx.Commit() ? QString("OK") : LastExecError;
}

// The payment of a signed amount for the correction: a receipt above 0, a payout of the
// absolute value below 0.
PostedPayment PostSigned(const TSalesHeader& h, double amount, bool cash, const QString& account,
                         const QString& bankName, const QString& date) {
    DirectPayment p;
    // The number and the ID are taken from the header as it stands, so a new correction must have
    // its final NrR before it is paid.
    p.docNr = h.NrR;
    p.docId = h.ID;
    p.clientAlias = h.Alias;
    p.clientId = h.IDk;
    p.date = date;
    p.currency = h.Wal;
    p.account = cash ? QString() : account;
    p.bankName = cash ? QString() : bankName;
    p.titleNr = h.NrR;
    p.family = "SP";
    p.amount = RoundTo(2, std::abs(amount));
    // The sign picks the kind of posting and p.amount carries the size: -25.50 in cash becomes a
    // cash payout of 25.50. Zero would fall through to a payout, so callers filter it out first.
    if (amount > 0) return cash ? PostCashReceipt(p) : PostBankReceipt(p);
    return cash ? PostCashPayout(p) : PostBankPayout(p);
}

// The header's columns RewriteSalesCorrectionSums writes from the pairs.
bool IsSumColumn(const QString& column) {
    // This list has to match what the sums' rewrite stores. A column missing here looks changed
    // and is written again; a column too many has its real change taken for already stored and
    // lost.
    static const QStringList sums{"N0", "N1", "N2", "N3", "N4", "V1", "V2", "V4", "Wart", "Koszt"};
    return sums.contains(column);
}

// A column of the row by its place, as the data set's Str and Float read it by its name.
QString TextAt(const TDataSet& ds, int i) {
    const QVariant v = ds.Field(i);
    return v.isNull() ? QString() : v.toString();
}
double NumberAt(const TDataSet& ds, int i) {
    const QVariant v = ds.Field(i);
    // Null and text that is not a number both count as 0.
    if (v.isNull()) return 0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : 0;
}

}  // namespace

// ---- opening -----------------------------------------------------------------------------------

TSalesHeader NewCorrectionHeader(const TSalesHeader& c, const QString& kind, const QString& docId,
                                 const QDate& today) {
    // Fields not assigned below, such as the number, the sums and the paid amount, keep the
    // defaults of TSalesHeader, so the corrected document's own values do not leak into the
    // correction.
    TSalesHeader h;
    h.ID = docId;
    h.Typ = kind;
    h.IDk = c.IDk;
    h.AlOdb = c.AlOdb;
    h.Odb = c.Odb;
    h.Alias = c.Alias;
    h.NIPx = c.NIPx;
    h.NIP = c.NIP;
    h.Reg = c.Reg;
    // Both name parts go into Nazw and Nazw2 stays empty, which matches WriteCorrection clearing
    // Nazw2 at the save. The trim removes the joining space when either part is empty.
    h.Nazw = (c.Nazw + " " + c.Nazw2).trimmed();
    h.KodP = c.KodP;
    h.Mias = c.Mias;
    h.Ulic = c.Ulic;
    h.Mail = c.Mail;
    h.Inf = c.Inf;
    h.NB = c.NB == "B" ? QStringLiteral("B") : QStringLiteral("N");
    h.Wal = c.Wal.isEmpty() ? QStringLiteral("PLN") : c.Wal;
    // A rate of 0 means none was stored and becomes 1, so amounts in the home currency are not
    // multiplied by zero.
    h.Kurs = c.Kurs == 0 ? 1 : RoundTo(4, c.Kurs);
    h.Fp = c.Fp;
    h.Dni = c.Dni;
    h.Dwy = DateToStoredText(today);
    h.Dsp = h.Dwy;
    // The corrected document's payment term is counted again from today: with Dni 14 the
    // correction falls due two weeks after its own issue.
    h.Tpl = DateToStoredText(today.addDays(c.Dni));
    h.WSK = "NNNNNNNNNN";
    h.Przel = RateUnits(c.Przel);
    h.UZ = CurrentUserAlias;
    // The mark '$' is what the searches for corrected documents, earlier corrections and the
    // buyer's history leave out. WriteCorrection replaces it with 'T', and Anul with 'N', when the
    // correction is saved.
    h.Akt = "$";
    h.Anul = "T";
    return h;
}

bool WriteCorrectionHeader(const TSalesHeader& h0, const TCorrectedRef& ref, bool withNumber,
                           int tag, TCorrectionHeaderWritten* written, bool fromStored) {
    Q_UNUSED(tag);
    TSalesHeader h = h0;
    h.UZ = CurrentUserAlias;
    h.AdrDo = h.AdrDo.left(150);
    // The number is cut before it is compared, so one longer than 50 characters equals what the
    // last write stored and is not taken for a change each time.
    const TCorrectedRef stored{ref.NrK.left(50), ref.DwyK};
    // What was remembered counts only for the same document and only if no rollback has happened
    // since, because a rollback may have undone the very write it describes.
    const bool known = written && fromStored && written->id == h.ID &&
                       written->rollbacks == RollbacksSoFar();
    const bool refKnown = known && written->ref.NrK == stored.NrK && written->ref.DwyK == stored.DwyK;
    // The sums depend on whether prices are net or gross, so a change of NB makes them stale even
    // when no pair has changed.
    const bool sumsKnown = known && written->basis == h.NB;
    // a new correction's draft header: the columns changed since the last write of the row read
    // as stored; else the stored row is read and compared
    TWrittenDraftHeader draft = written && fromStored ? written->draft : TWrittenDraftHeader{};
    TWrittenDraftHeader* const since = written && withNumber ? &draft : nullptr;
    // The pairs' writes since have rewritten the sums; h carries them as stored, so they are
    // not written again as changes.
    if (since && !draft.values.isEmpty()) {
        // The remembered columns and the new ones are matched by place, with the name checked as
        // well, so a difference in the column list cannot move a sum into another column.
        const Row now = SalesHeaderRow(h, withNumber, false);
        for (int i = 0; i < draft.values.size() && i < now.size(); ++i)
            if (draft.values[i].first == now[i].first && IsSumColumn(now[i].first))
                draft.values[i].second = now[i].second;
        // Nothing to write (the draft's columns as stored, its link and its sums known): no
        // transaction begun and committed for it.
        const bool draftKnown = draft.id == h.ID && draft.rollbacks == RollbacksSoFar() &&
                                draft.header && draft.withNumber == withNumber && !draft.withPaid;
        // The sizes are compared before std::equal, which reads as many remembered values as now
        // has and would run past their end if there were fewer.
        if (refKnown && sumsKnown && draftKnown && now.size() == draft.values.size() &&
            std::equal(now.begin(), now.end(), draft.values.begin(), [](const auto& a, const auto& b) {
                return a.first == b.first && SameStoredValue(b.second, a.second);
            })) {
            draft.header = h;
            draft.user = CurrentUserAlias;
            *written = {h.ID, stored, h.NB, RollbacksSoFar(), draft};
            return true;
        }
    }
    // The memory is emptied before the attempt and filled again only after a commit. If the write
    // fails, the next call therefore assumes nothing and writes everything.
    if (written) *written = {};
    auto write = [&] {
        // The order matters: the sums' rewrite receives only the ID, so a changed NB has to be in
        // the row before it runs. The link and the sums are skipped when the last write is known
        // to have left them right.
        return WriteDraftHeader("faktury", h, withNumber, false, since) &&
               (refKnown ||
                UpdateRowById("faktury", {{"NrK", stored.NrK}, {"DWyK", stored.DwyK}}, h.ID) == 1) &&
               (sumsKnown || RewriteSalesCorrectionSums(h.ID));
    };
    // A new correction's header is a draft until its save commits; a saved one's is written as
    // a save.
    bool ok = false;
    if (withNumber) {
        DraftTransaction tx;
        ok = tx.Started() && write() && tx.Commit();
    } else {
        Transaction tx;
        ok = tx.Started() && write() && tx.Commit();
    }
    if (ok && written) *written = {h.ID, stored, h.NB, RollbacksSoFar(), draft};
    return ok;
}

bool LoadCorrectedRef(const QString& correctionId, TCorrectedRef& ref, int tag) {
    ref = {};
    TDataSet ds(tag);
    if (!OpenQuery(ds, "SELECT NrK, DWyK FROM " + Tab("faktury") + " WHERE ID = ?",
                   {correctionId}))
        return false;
    // A missing row is not an error: the reference stays empty, which CheckCorrectionQuantities
    // reads as having no corrected document.
    if (ds.Eof()) return true;
    ref.NrK = ds.Str("NrK");
    ref.DwyK = ds.Str("DWyK");
    return true;
}

bool LoadCorrectedLines(const QString& docId, const QString& nrR, QList<TSalesLine>& lines,
                        int tag, const QString* knownKind) {
    lines.clear();
    auto read = [&](const QString& where, const QVariantList& p, QList<TSalesLine>& out) {
        return ReadSpecLines(where + " AND Anul <> 'T'", p, "ID", out, tag);
    };
    // Without an ID the lines are found by the printed number they carry; with neither, the list
    // is empty and the call still succeeds.
    if (docId.isEmpty()) return nrR.isEmpty() || read("NrR = ?", {nrR}, lines);
    // A receipt keeps its lines by IDpar, every other document by IDf. Each is read by its own
    // index (one condition with OR reads the whole table on some engines), then merged in the
    // order of ID.
    const QVariant kind =
        knownKind ? QVariant(*knownKind)
                  : QueryValue("SELECT Typ FROM " + Tab("faktury") + " WHERE ID = ?", {docId}, tag);
    QList<TSalesLine> own, receipt;
    if (!read("IDf = ?", {docId}, own)) return false;
    // A line that has this document in both IDf and IDpar was already read above, so it is left
    // out here. The IS NULL test is needed because in SQL a null IDf compared with <> is not true
    // and the line would be dropped.
    if (kind.toString() == "PAR" &&
        !read("IDpar = ? AND (IDf IS NULL OR IDf <> ?)", {docId, docId}, receipt))
        return false;
    lines.reserve(own.size() + receipt.size());
    // std::merge needs both lists sorted by ID already, which the order passed to ReadSpecLines
    // provides: own lines A and C with receipt line B give A, B, C.
    std::merge(own.begin(), own.end(), receipt.begin(), receipt.end(), std::back_inserter(lines),
               [](const TSalesLine& a, const TSalesLine& b) { return a.ID < b.ID; });
    return true;
}

bool CheckCorrectionQuantities(const QString& correctionId, const QList<TSalesLine>* added,
                               QString& refusal, int tag, const QList<TSalesLine>* own,
                               const TCorrectedRef* knownRef) {
    // Two outcomes are kept apart: false means that reading failed, while true with a text in
    // refusal means that the correction takes back too much. Callers have to test both.
    refusal.clear();
    TCorrectedRef ref;
    if (knownRef) ref = *knownRef;
    else if (!LoadCorrectedRef(correctionId, ref, tag))
        return false;
    const QString nrK = ref.NrK, dwyK = ref.DwyK;
    // A correction without a corrected invoice has nothing to be measured against, so it passes.
    if (nrK.trimmed().isEmpty()) return true;
    TDataSet ds(tag);
    // the corrected document by its number and issue date; two of them cannot be told apart
    if (!OpenQuery(ds,
                   "SELECT ID, Typ FROM " + Tab("faktury") +
                       " WHERE NrR = ? AND Dwy = ? AND ID <> ? AND Anul <> 'T' AND Akt <> '$'",
                   {nrK, dwyK, correctionId}))
        return false;
    if (ds.Eof()) return true;
    // ID and Typ are taken before Next, which moves off the row only to see whether a second
    // document matches.
    const QString correctedId = ds.Str("ID"), correctedKind = ds.Str("Typ");
    ds.Next();
    // With two matches, or a corrected document that is itself of a kind starting with K, such as
    // KOR, the quantities are not compared and the correction passes.
    if (!ds.Eof() || correctedKind.startsWith('K')) return true;
    ds.Close();
    // The corrected document's row is taken first (nothing of it changes): of two stations
    // correcting it at once, the second waits here and then counts what the first took back.
    if (!ExecSql("UPDATE " + Tab("faktury") + " SET Akt = Akt WHERE ID = ?", {correctedId}, tag))
        return false;
    TCorrectionQuantities q;
    // The corrected lines' goods and quantities alone, the rows LoadCorrectedLines reads (a
    // receipt's by IDpar as well) in its order of ID (the first name of a goods is the one told).
    struct Held {
        QString id, kod, nazw;
        double il;
    };
    QList<Held> byIdf, byIdpar;
    const auto readHeld = [&](const QString& where, const QVariantList& p, QList<Held>& out) {
        if (!OpenQuery(ds, "SELECT ID, Kod, Nazw, il FROM " + Tab("spec") + " WHERE " + where +
                               " AND Anul <> 'T' ORDER BY ID",
                       p))
            return false;
        // The places follow the column list of the SELECT above: 0 is ID, 1 Kod, 2 Nazw and 3 il.
        // A change to that list has to be repeated here.
        for (; !ds.Eof(); ds.Next())
            out << Held{TextAt(ds, 0), TextAt(ds, 1), TextAt(ds, 2), NumberAt(ds, 3)};
        ds.Close();
        return true;
    };
    if (!readHeld("IDf = ?", {correctedId}, byIdf)) return false;
    if (correctedKind == "PAR" &&
        !readHeld("IDpar = ? AND (IDf IS NULL OR IDf <> ?)", {correctedId, correctedId}, byIdpar))
        return false;
    QList<Held> held;
    std::merge(byIdf.begin(), byIdf.end(), byIdpar.begin(), byIdpar.end(), std::back_inserter(held),
               [](const Held& a, const Held& b) { return a.id < b.id; });
    for (const Held& l : held) q.Hold(l.kod, l.nazw, l.il);
    // the saved corrections of the same document, then this one's own pairs; the corrections
    // are sought by a closed range on the corrected number, which its index serves whatever the
    // statistics say (nearly every document has no corrected number: they make a plain equality
    // look like a read of them all)
    if (!OpenQuery(ds,
                   "SELECT s.Kod, s.Nazw, s.il FROM " + Tab("spec") + " s JOIN " + Tab("faktury") +
                       " f ON f.ID = s.IDf WHERE f.NrK >= ? AND f.NrK <= ? AND f.DWyK = ? AND "
                       "f.ID <> ? AND f.Anul <> 'T' AND f.Akt <> '$' AND s.Anul <> 'T' AND "
                       "s.Typ IN ('KSP', 'KSM')",
                   {nrK, nrK, dwyK, correctionId}))
        return false;
    // This correction is excluded by its ID in the query because its pairs are added from own
    // below; otherwise they would count twice.
    for (; !ds.Eof(); ds.Next()) q.Hold(TextAt(ds, 0), TextAt(ds, 1), VariantRound3(ds.Field(2)));
    ds.Close();
    QList<TSalesLine> read;
    // A caller that has already read the pairs passes them in; only without them are they read
    // here.
    if (!own) {
        if (!LoadSalesCorrectionLines(correctionId, read, tag)) return false;
        own = &read;
    }
    for (const TSalesLine& l : *own) q.Hold(l.Kod, l.Nazw, l.il);
    // Hold received the whole picture, that is the original lines, the earlier corrections and
    // this one's pairs. Lower gets just the lines under test: the newly added ones or, at the
    // save, where added is null, all of this correction's.
    for (const TSalesLine& l : added ? *added : *own) q.Lower(l.Kod, l.Nazw, l.il);
    refusal = q.Refusal();
    return true;
}

// ---- the save ----------------------------------------------------------------------------------

TCorrectionCheckResult CheckCorrectionSave(const TCorrectionChecks& c) {
    // An early return leaves ok unset and so stops the save. A question answered with no and a
    // missing field end the same way, but the latter also names the field and the hint to show at
    // it.
    TCorrectionCheckResult r;
    if (c.pairCount == 0) {
        ShowNotice("Nie wprowadzono jeszcze pozycji do dokumentu");
        return r;
    }
    if (c.nip.isEmpty() && !c.naturalPerson &&
        !Ask("Czy zapisać fakturę mimo braku NIPu klienta ?"))
        return r;
    // The prefix PL forces the test even for a natural person. With no prefix it is made only for
    // a buyer who is not one and a kind other than KPA, and any other prefix, such as DE, skips
    // it.
    const bool testNip =
        c.nipPrefix == "PL" || (c.nipPrefix.isEmpty() && c.kind != "KPA" && !c.naturalPerson);
    if (testNip && !IsValidNip(c.nip) &&
        !Ask("Czy zapisać fakturę mimo niepoprawnego NIPu klienta ?"))
        return r;
    if (c.kind == "KOR" || c.kind == "KRR") {
        const std::pair<QString, QString> required[] = {
            {c.buyerName, "En1"}, {c.postalCode, "Ekp"}, {c.town, "Emi"}, {c.street, "Eul"},
            {c.paymentForm, "CBfp"}};
        const char* texts[] = {"Wprowadź nazwę odbiorcy", "Wprowadź kod pocztowy odbiorcy",
                               "Wprowadź miejscowość odbiorcy", "Wprowadź adres odbiorcy",
                               "Wprowadź formę płatności"};
        // The two arrays run in parallel, field i with text i, and the count 5 belongs to both.
        // The first field that is empty or only spaces ends the check.
        for (int i = 0; i < 5; ++i) {
            if (required[i].first.trimmed().isEmpty()) {
                r.hintAt = required[i].second;
                r.hintText = QString::fromUtf8(texts[i]);
                return r;
            }
        }
    }
    // A correction saved before keeps its number, so the questions about numbering below concern
    // new ones only.
    if (c.openMode != "N") {
        r.ok = true;
        return r;
    }
    // If the register's next number is 18 and 25 was typed, a yes clears followRegister, and
    // SaveSalesCorrection then uses 25 instead of the number it is given.
    if (c.nextNr != c.typedNr) {
        if (!Ask("Nr dokumentu nie jest numerem kolejnym czy zapisać z tym numerem ?\r\rNumer "
                 "kolejny to " +
                 c.rej + "/" + QString::number(c.nextNr)))
            return r;
        r.followRegister = false;
    }
    if (!SalesNumberNeighboursAllowed("faktury", c.rej, c.typedNr, c.issueDate, c.docId))
        return r;
    r.ok = true;
    return r;
}

namespace {

bool WriteDictionaries(const TCorrectionSaveRequest& rq, TCorrectionSaveResult& out) {
    // The account is added only when the caller asks for the check and no default bank name is
    // set, and then only if no entry that is not cancelled already has this name.
    if (rq.checkBankDefault && DefaultBankName.isEmpty() &&
        !rq.bankAccount.isEmpty()) {
        const QVariant n = QueryValue("SELECT COUNT(*) FROM " + Tab("defs") +
                                          " WHERE Pole = 'KB' AND Nazw = ? AND Anul <> 'T'",
                                      {rq.bankAccount});
        // An invalid value means that the query failed, which must not be mistaken for a count of
        // 0 and lead to an insert.
        if (!n.isValid()) return false;
        if (n.toLongLong() == 0 && InsertRow("defs", {{"ID", NewRecordId("DE")},
                                                      {"Pole", QString("KB")},
                                                      {"Pole2", QString("T")},
                                                      {"Nazw", rq.bankAccount},
                                                      {"Nazw2", QString()},
                                                      {"Akt", QString("T")},
                                                      {"Anul", QString("N")},
                                                      {"Wers", 0}}) != 1)
            return false;
    }
    if (!rq.signer.isEmpty()) {
        const QVariant n = QueryValue("SELECT COUNT(*) FROM " + Tab("defs") +
                                          " WHERE Pole = 'OU' AND Nazw = ? AND Anul <> 'T'",
                                      {rq.signer});
        if (!n.isValid()) return false;
        // Reported to the caller so it can tell that the signer is new; SaveSalesCorrection resets
        // it when a numbered save fails.
        out.signerAdded = n.toLongLong() == 0;
        if (out.signerAdded && InsertRow("defs", {{"ID", NewRecordId("DE")},
                                                  {"Pole", QString("OU")},
                                                  {"Pole2", QString("T")},
                                                  {"Nazw", rq.signer},
                                                  {"Nazw2", QString()},
                                                  {"Nazw3", QString("T")},
                                                  {"Akt", QString("T")},
                                                  {"Anul", QString("N")},
                                                  {"Wers", 0}}) != 1)
            return false;
    }
    return true;
}

// Takes the header by reference because a newly added client's ID has to reach the header row that
// WriteCorrection stores afterwards.
bool WriteClient(const TCorrectionSaveRequest& rq, TSalesHeader& h) {
    if (!h.Alias.isEmpty()) {
        // The search has no condition on Anul, so a cancelled client with this alias also prevents
        // a second one from being added.
        const QVariant n =
            QueryValue("SELECT COUNT(*) FROM " + Tab("klienci") + " WHERE Alias = ?", {h.Alias});
        if (!n.isValid()) return false;
        if (n.toLongLong() == 0) {
            h.IDk = NewRecordId("DE");
            if (InsertRow("klienci", {{"ID", h.IDk},
                                      {"Rodz", QString("o")},
                                      {"Alias", h.Alias},
                                      {"NIP", h.NIP},
                                      {"NIPx", h.NIPx},
                                      {"Nazw", h.Nazw},
                                      {"Nazw2", QString()},
                                      {"Ulic", h.Ulic},
                                      {"kodP", h.KodP},
                                      {"Mias", h.Mias},
                                      {"Mail", ReadInf(h.Inf).mail},
                                      {"Reg", h.Reg},
                                      {"Bank", QString()},
                                      {"BankN", QString()},
                                      {"notk", rq.clientNote},
                                      {"Stat", 0},
                                      {"Cen", 0},
                                      {"Fp", h.Fp},
                                      {"Dni", h.Dni},
                                      {"RR", QString()},
                                      {"UZ", CurrentUserAlias},
                                      {"DZ", NowStampText()},
                                      {"Akt", QString("T")},
                                      {"Anul", QString("N")},
                                      {"Wers", 0}}) != 1)
                return false;
            return true;
        }
    }
    // Without a client ID there is no row to update, and the correction is saved with the buyer's
    // data in its header alone.
    if (h.IDk.isEmpty()) return true;
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT NIP FROM " + Tab("klienci") + " WHERE ID = ?", {h.IDk}))
        return false;
    // The client is touched only when the NIP really differs; a client row that no longer exists
    // does not stop the save.
    if (ds.Eof() || ds.Str("NIP") == h.NIP) return true;
    ds.Close();
    return UpdateRowById("klienci", {{"NIP", h.NIP}, {"Akt", QString("T")}}, h.IDk) == 1;
}

// The header is a copy, changed freely along the way, and out.header receives it only at the end.
// The order is fixed by what each step needs: the client's ID and the sums before the header row,
// the header and its lines before the payment.
bool WriteCorrection(const TCorrectionSaveRequest& rq, TSalesHeader h, TCorrectionSaveResult& out) {
    out.header = {};
    out.paymentId.clear();
    out.signerAdded = false;
    const bool isNew = rq.openMode == "N";
    if (!WriteDictionaries(rq, out) || !WriteClient(rq, h)) return false;
    const QVariant found =
        QueryValue("SELECT COUNT(*) FROM " + Tab("faktury") + " WHERE ID = ?", {h.ID});
    if (!found.isValid()) return false;
    // The row must exist already as a draft, because the save below only updates it and never
    // inserts.
    if (found.toLongLong() == 0) return Fail("Nie znaleziono dokumentu");
    // The stored pairs read once: for the check and the sums.
    QList<TSalesLine> lines;
    // Reading the stored pairs, not values from the request, makes the saved sums agree with the
    // lines whatever the dialog last showed.
    if (!LoadSalesCorrectionLines(h.ID, lines)) return false;
    // no more taken back than the corrected document still holds
    QString refusal;
    if (!CheckCorrectionQuantities(h.ID, nullptr, refusal, 0, &lines,
                                   rq.storedRef ? &*rq.storedRef : nullptr))
        return false;
    if (!refusal.isEmpty()) return Fail(refusal);
    // the sums of the stored pairs
    ApplySalesCorrectionTotals(ComputeSalesCorrectionTotals(lines, h.NB), h);
    h.Nazw2.clear();
    h.Defn.clear();
    h.PrRab = h.Rab = 0;
    h.Cen = 0;
    h.Kurs = RoundTo(4, h.Kurs);
    h.Przel = RateUnits(h.Przel);
    h.LOK = LocationNumber;
    h.UZ = CurrentUserAlias;
    if (isNew) {
        h.Zap = RoundTo(2, rq.payNow);
        // This has to follow the totals, which set Wart. A correction worth -120.00 with -120.00
        // paid out now is settled, and today becomes its payment date unless one was given; with
        // -50.00 the date stays as it came.
        if (RoundTo(2, h.Zap) == RoundTo(2, h.Wart) && h.Dpl.isEmpty())
            h.Dpl = DateToStoredText(QDate::currentDate());
    }
    // The number and the paid amount are written for a new correction only. On a later save both
    // stay as stored, since Zap may have been changed meanwhile by the payment functions below.
    Row row = SalesHeaderRow(h, isNew, isNew);
    row << Row{{"Dpl", h.Dpl}, {"Akt", QString("T")}, {"Anul", QString("N")}, {"Wers", 0}};
    if (UpdateRowById("faktury", row, h.ID) != 1) return false;
    // Without a reference in the request the stored link to the corrected document is left alone.
    if (rq.ref && UpdateRowById("faktury", {{"NrK", rq.ref->NrK.left(50)}, {"DWyK", rq.ref->DwyK}},
                                h.ID) != 1)
        return false;
    // The lines repeat the document's number, date and alias, and LoadCorrectedLines can search by
    // that number, so they have to follow the header at each save.
    if (ExecSql("UPDATE " + Tab("spec") +
                    " SET Akt = 'T', NrR = ?, Data = ?, Alias = ? WHERE IDf = ? AND Anul <> 'T'",
                {h.NrR, h.Dwy, h.Alias, h.ID}) != 1)
        return false;
    if (isNew && RoundTo(2, rq.payNow) != 0 && (rq.cash || rq.bank)) {
        const PostedPayment p =
            PostSigned(h, rq.payNow, rq.cash, rq.account, rq.bankName, h.Dwy);
        if (!p) return Fail(p.error);
        out.paymentId = p.id;
    }
    out.header = h;
    return true;
}

}  // namespace

// A new correction goes through Fkontrol, which supplies its number, while a saved one is
// rewritten in a plain transaction. In both cases a failure returns an empty header, so the caller
// cannot go on with values that were not stored.
TCorrectionSaveResult SaveSalesCorrection(const TCorrectionSaveRequest& rq) {
    TCorrectionSaveResult out;
    const bool isNew = rq.openMode == "N";
    const bool pays = isNew && RoundTo(2, rq.payNow) != 0 && (rq.cash || rq.bank);
    // The right is checked before a number is requested, so a refusal costs nothing and leaves no
    // half-finished save.
    if (pays && !MayRecordPayments()) {
        out.error = "Nie posiadasz odpowienich uprawnień.";
        return out;
    }
    if (!isNew) {
        Transaction tx;
        if (!tx.Started() || !WriteCorrection(rq, rq.header, out) || !tx.Commit()) {
            out.error = LastExecError;
            out.header = {};
            return out;
        }
        out.ok = true;
        return out;
    }
    if (!Fkontrol) {
        out.error = "Brak usług wspólnych programu";
        return out;
    }
    const QDate date = QDate::fromString(rq.header.Dwy.left(8), "yyyyMMdd");
    const NumberedSave s = Fkontrol->SaveNumberedDocument(
        "faktury", rq.header.Rej, date, "SP", [&](const DocumentNumber& n) {
            TSalesHeader h = rq.header;
            // The number is settled inside the callback, on a copy of the header, and NrR is built
            // from it before WriteCorrection copies it to the lines and the payment.
            h.Nr = rq.followRegister ? n.Nr : rq.typedNr;
            h.Rok = date.toString("yyyy");
            h.Mc = date.toString("MM");
            h.NrR = Fkontrol->FormatDocumentNumber(h.Rej, QString::number(h.Nr), h.Mc, h.Rok);
            // A typed number did not come from the register, so it has to be proved free here,
            // within the numbered save.
            if (!rq.followRegister &&
                !TypedSalesNumberFree("faktury", h.Rej, h.Nr, h.Rok, h.Mc, h.ID))
                return false;
            return WriteCorrection(rq, h, out);
        });
    out.ok = s.ok;
    if (!s.ok) {
        out.error = s.error.isEmpty() ? LastExecError : s.error;
        // The callback may have filled out before the numbered save failed as a whole, so its
        // results are withdrawn.
        out.header = {};
        out.paymentId.clear();
        out.signerAdded = false;
    }
    return out;
}

// ---- payments of a saved correction -----------------------------------------------------------

bool LoadCorrectionPayments(const QString& correctionId, double headerPaid,
                            QList<TDocPayment>& out, double* sum, int tag) {
    out.clear();
    double total = 0;
    TDataSet ds(tag);
    if (!OpenQuery(ds,
                   "SELECT a.ID, a.IDp, a.NrR, a.Data, a.Wart, a.Wal, p.Ki FROM " +
                       Tab("platny") + " a LEFT JOIN " + Tab("platn") +
                       " p ON p.ID = a.IDp WHERE a.IDd = ? AND a.Anul <> 'T' ORDER BY a.Data, a.ID",
                   {correctionId}))
        return false;
    // a payment that is missing keeps the direction of the row before it ("o" for the first)
    QString direction = "o";
    for (; !ds.Eof(); ds.Next()) {
        if (!ds.Field("Ki").isNull() && !ds.Str("Ki").isEmpty()) direction = ds.Str("Ki");
        const double a = VariantRound2(ds.Field("Wart"));
        // Stored amounts are turned into signed ones: 40.00 with direction "o" becomes -40.00, a
        // payout. The change and the deletion of a payment rely on this sign to correct Zap.
        TDocPayment p{ds.Str("NrR"), ds.Str("Data"), ds.Str("ID"), ds.Str("Wal"), ds.Str("IDp"),
                      direction == "o" ? -a : a};
        total += p.amount;
        out << p;
    }
    // Without payment rows the paid amount in the header is the only figure there is, so it stands
    // in for the sum.
    if (sum) *sum = out.isEmpty() ? RoundTo(2, headerPaid) : RoundTo(2, total);
    return true;
}

QString RecordCorrectionPayment(const TSalesHeader& h, double amount, bool cash,
                                const QString& account, const QString& bankName,
                                const QString& date) {
    // Rounding comes before the test for zero, so 0.004 counts as nothing to record and answers
    // "OK" without a transaction.
    amount = RoundTo(2, amount);
    if (amount == 0) return "OK";
    if (!MayRecordPayments()) return "Nie posiadasz odpowienich uprawnień.";
    Transaction tx;
    if (!tx.Started()) return LastExecError;
    // A cash payment is posted on the document's issue date and a bank payment on the given date;
    // the header's Dpl takes the given date in both cases.
    const PostedPayment p = PostSigned(h, amount, cash, account, bankName,
                                       cash ? h.Dwy : date);
    if (!p) {
        LastExecError = p.error;
        return Done(tx, false);
    }
    return Done(tx, AddToPaid(h.ID, amount, date));
}

QString ChangeCorrectionPayment(const QString& correctionId, const TDocPayment& p,
                                double newAmount, const QString& date) {
    const double oldAmount = RoundTo(2, p.amount);
    newAmount = RoundTo(2, newAmount);
    if (newAmount == oldAmount) return "OK";
    if (!MayRecordPayments()) return "Nie posiadasz odpowienich uprawnień.";
    if (!Fkontrol) return "Brak usług wspólnych programu";
    Transaction tx;
    if (!tx.Started()) return LastExecError;
    // The join requires the payment itself as well as its allocation to this document, so an
    // allocation whose payment is gone is refused.
    const QVariant n = QueryValue("SELECT COUNT(*) FROM " + Tab("platny") + " a JOIN " +
                                      Tab("platn") + " p ON p.ID = a.IDp WHERE a.ID = ?",
                                  {p.id});
    if (!n.isValid()) return Done(tx, false);
    if (n.toLongLong() == 0) return Done(tx, Fail("Nie znaleziono dokumentu"));
    // The payment rows hold sizes without a sign, the header a signed amount. Changing -100.00 to
    // -80.00 passes 100.00 and 80.00 to the payment but adds +20.00 to Zap.
    return Done(tx, Fkontrol->ChangeAllocatedPayment(p.id, std::abs(oldAmount),
                                                     std::abs(newAmount)) &&
                        AddToPaid(correctionId, newAmount - oldAmount, date));
}

QString DeleteCorrectionPayment(const QString& correctionId, const TDocPayment& p) {
    if (!MayRecordPayments()) return "Nie posiadasz odpowienich uprawnień.";
    if (!Fkontrol) return "Brak usług wspólnych programu";
    Transaction tx;
    if (!tx.Started()) return LastExecError;
    const QVariant n = QueryValue("SELECT COUNT(*) FROM " + Tab("platny") + " a JOIN " +
                                      Tab("platn") + " p ON p.ID = a.IDp WHERE a.ID = ?",
                                  {p.id});
    if (!n.isValid()) return Done(tx, false);
    if (n.toLongLong() == 0) return Done(tx, Fail("Nie znaleziono dokumentu"));
    // The allocation is first brought down to 0 and marked cancelled, and only then deleted. The
    // payment goes only if its Wart is 0, so one that still holds an amount stays. Zap moves by
    // the opposite sign: removing -40.00 adds 40.00.
    const bool ok =
        Fkontrol->ChangeAllocatedPayment(p.id, std::abs(RoundTo(2, p.amount)), 0) &&
        UpdateRowById("platny", {{"Anul", QString("T")}, {"Akt", QString("T")}}, p.id) == 1 &&
        ExecSql("DELETE FROM " + Tab("platny") + " WHERE ID = ? AND Wers = 0", {p.id}) == 1 &&
        ExecSql("DELETE FROM " + Tab("platn") + " WHERE ID = ? AND Wers = 0 AND Wart = 0",
                {p.paymentId}) == 1 &&
        AddToPaid(correctionId, -RoundTo(2, p.amount), DateToStoredText(QDate::currentDate()));
    return Done(tx, ok);
}

// ---- the buyer's history ---------------------------------------------------------------------

bool LoadClientHistory(const QString& clientId, bool unpaidOnly, const QDate& today, THistory& out,
                       int tag) {
    out = {};
    // A buyer who is not in the client list has no history, which is an empty result and not an
    // error.
    if (clientId.isEmpty()) return true;
    TDataSet ds(tag);
    QString sql = "SELECT ID, NrR, DWy, Tpl, Wart, Zap FROM " + Tab("faktury") +
                  " WHERE IDk = ? AND Anul <> 'T' AND Akt <> '$' AND Typ NOT IN ('PRO', 'VWE')";
    if (unpaidOnly) sql += " AND Wart > Zap";
    sql += " ORDER BY ID DESC";
    if (!OpenQuery(ds, sql, {clientId})) return false;
    const QString now = DateToStoredText(today);
    for (; !ds.Eof(); ds.Next()) {
        TCorrectionHistoryRow r;
        r.ID = ds.Str("ID");
        r.NrR = ds.Str("NrR");
        r.Dwy = ds.Str("DWy");
        r.Tpl = ds.Str("Tpl");
        r.value = VariantRound2(ds.Field("Wart"));
        r.toPay = RoundTo(2, r.value - VariantRound2(ds.Field("Zap")));
        // Stored dates compare as text because they begin with year, month and day. A document due
        // today is not overdue yet, nor is a remainder of one cent: 100.00 with 60.00 paid and due
        // yesterday gives 40.00 both to pay and overdue.
        r.overdue = r.Tpl.left(8) < now && r.toPay > 0.01 ? r.toPay : 0;
        out.value += r.value;
        out.toPay += r.toPay;
        out.overdue += r.overdue;
        out.rows << r;
    }
    // The sums are rounded once more because adding many rounded amounts can leave a binary
    // remainder.
    out.value = RoundTo(2, out.value);
    out.toPay = RoundTo(2, out.toPay);
    out.overdue = RoundTo(2, out.overdue);
    return true;
}

// ---- the number change -----------------------------------------------------------------------

QString ChangeDocumentNumber(const TNumberChange& c) {
    // The printed number and the number parts are changed independently: either can be requested
    // alone, and with neither there is nothing to do.
    if (c.printed && c.nrR.trimmed().isEmpty()) return "Należy podać nr faktury";
    if (!c.printed && !c.parts) return "OK";
    Transaction tx;
    if (!tx.Started()) return LastExecError;
    // A cancelled document keeps its number.
    if (c.printed) {
        const QVariant n =
            QueryValue("SELECT COUNT(*) FROM " + Tab("faktury") + " WHERE NrR = ? AND ID <> ?",
                       {c.nrR, c.docId});
        if (!n.isValid()) return Done(tx, false);
        if (n.toLongLong() > 0) return Done(tx, Fail(NumberTakenText));
    }
    const QString rok = c.period.toString("yyyy"), mc = c.period.toString("MM");
    if (c.parts) {
        // the number parts decide the numbering of later documents: another saved document of
        // the register may not hold them
        QString sql = "SELECT COUNT(*) FROM " + Tab("faktury") +
                      " WHERE Rej = ? AND Nr = ? AND Rok = ? AND ID <> ? AND Akt <> '$'";
        QVariantList p{c.rej, c.nr, rok, c.docId};
        // With monthly numbering the same number may return in another month, so the month joins
        // the condition; otherwise number 12 may be held only once in the register for the whole
        // year.
        if (FamilyNumbering("SP").monthly) {
            sql += " AND Mc = ?";
            p << mc;
        }
        const QVariant n = QueryValue(sql, p);
        if (!n.isValid()) return Done(tx, false);
        if (n.toLongLong() > 0) return Done(tx, Fail(NumberTakenText));
    }
    bool ok = true;
    // The printed number is repeated in the document's lines, so both are changed in the same
    // transaction and neither can keep the old one alone.
    if (c.printed)
        ok = UpdateRowById("faktury", {{"NrR", c.nrR}, {"Akt", QString("T")}}, c.docId) == 1 &&
             ExecSql("UPDATE " + Tab("spec") + " SET NrR = ?, Akt = 'T' WHERE IDf = ?",
                     {c.nrR, c.docId}) == 1;
    // The year and the month come from one period, so the stored parts always agree with those
    // just tested for being free.
    if (ok && c.parts)
        ok = UpdateRowById("faktury",
                           {{"Rej", c.rej}, {"Nr", c.nr}, {"Rok", rok}, {"Mc", mc},
                            {"Akt", QString("T")}},
                           c.docId) == 1;
    return Done(tx, ok);
}

}  // namespace trovela
