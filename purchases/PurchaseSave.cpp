/*
 * Takes a purchase from the editor's form to the database in stages. The form check and the number
 * check only read and report, and SavePurchase calls neither of them, so the caller runs them
 * first and acts on what they return. NumberToBeChecked then decides inside SavePurchase whether
 * the number is tested again and whether the save goes through the register's counter lock. The
 * writing sits in one lambda that either path runs, with errors passed on through the shared
 * LastExecError. The draft is finished only after the save has succeeded.
 */
#include "purchases/PurchaseSave.h"

#include "core/Dates.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/Texts.h"
#include "core/Values.h"
#include "purchases/PurchaseTotals.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {
double R2(double x) { return RoundTo(2, x); }
// With "M" in the setting, numbers are unique within a month, so both number queries add the Mc
// condition; they must agree, or one would refuse what the other accepts.
bool Monthly() { return Settings().Text("UKREJZ", "R") == "M"; }
}  // namespace

// The checks stop at the first failure, so their order decides which hint the user sees. An empty
// control and text mean that all passed.
TSaveHint CheckPurchaseForSave(const TPurchaseSave& s) {
    const TPurchaseHeader& h = s.header;
    if (h.Alias.trimmed().isEmpty()) return {"Ealias", "Wprowadź klienta"};
    if (h.Fak.trimmed().isEmpty() && !s.options.farmer) return {"EFa", "Wpisz nr faktury"};
    // The rate is compared after rounding to 4 decimals, so 1.00004 still counts as 1 and 1.0001
    // does not.
    if (h.Domestic() && RoundTo(4, h.Kurs) != 1)
        return {"Rkik", "Ustawiono Rodzaj faktury Krajowa i podano kurs <> 1"};
    // Dates are compared as text, which gives calendar order only while they are stored year
    // first, as yyyyMMdd. An empty Dfa skips both date checks.
    if (!h.Dfa.isEmpty() && h.Dfa > h.Dwy)
        return {"DTfa", "Data Wystawienia jest póżniejsza niż data otzymania"};
    if (!h.Dfa.isEmpty() && !h.Tpl.isEmpty() && h.Dfa > h.Tpl)
        return {"DTpl", "Data Wystawienia jest póżniejsza niż Termin zapłaty"};
    return {};
}

bool NumberToBeChecked(const TPurchaseSave& s) {
    return s.neverSaved || s.header.NrR != s.loadedNrR || s.header.Dwy != s.loadedDwy;
}

static QString DuplicateText(const TPurchaseHeader& h) {
    return "Dokument z nr " + h.Rej + "/" + QString::number(h.Nr) + "/" + h.Rok +
           " jest już zapisany";
}

// Reads up to three rows downwards from Nr + 1: for number 7 without gaps these are 8, 7 and 6,
// that is the next, the same and the previous document. Where 8 is not used yet, the rows are 7, 6
// and 5, so two earlier documents may each raise a question. False means only that the query
// failed; a refusal is returned in the findings with true.
bool CheckPurchaseNumber(const TPurchaseSave& s, QList<TNumberFinding>& findings,
                         bool detailedLaterText) {
    findings.clear();
    const TPurchaseHeader& h = s.header;
    // A cancelled document keeps its number and its date.
    QString sql = "SELECT TOP 3 ID, Nr, NrR, Dwy FROM " + Tab("zakupy") +
                  " WHERE Akt <> ? AND Rej = ? AND Rok = ? AND Nr <= ?";
    QVariantList params{QString("$"), h.Rej, h.Rok, h.Nr + 1};
    if (Monthly()) {
        sql += " AND Mc = ?";
        params << h.Mc;
    }
    TDataSet ds;
    if (!OpenQuery(ds, sql + " ORDER BY Nr DESC", params)) return false;
    // Only the day part of the entry date is compared with the neighbours.
    const QString date = h.Dwy.left(8);
    for (; !ds.Eof(); ds.Next()) {
        const int nr = int(ds.Int("Nr"));
        const QString dwy = ds.Str("Dwy");
        if (nr > h.Nr && dwy < date && !detailedLaterText) {
            findings << TNumberFinding{
                false,
                "Data wystawienia jest póżniejsza niż data wystawienia dokumentu z poprzednim "
                "numerem.\r Czy mimo to chcesz zapisać ?"};
        } else if (nr > h.Nr && dwy < date) {
            findings << TNumberFinding{
                false,
                "Data wystawienia jest póżniejsza niż data wystawienia dokumentu z poprzednim "
                "numerem.\r\r Ten dokument to " +
                    ds.Str("NrR") + "  z numerem=" + QString::number(nr) +
                    "  z datą=" + StoredDateToLongText(dwy) + "\r\r Czy mimo to chcesz zapisać ?"};
        } else if (nr == h.Nr && ds.Str("ID") != h.ID) {
            findings << TNumberFinding{true, DuplicateText(h)};
        } else if (nr < h.Nr && dwy > date) {
            findings << TNumberFinding{false,
                                       "Data wystawienia jest wcześniejsza niż data wystawienia "
                                       "poprzedniego dokumentu.\r Czy mimo to chcesz zapisać ?"};
        }
    }
    return true;
}

namespace {

// The supplier card of a new alias; *id gets the card's ID (or stays when the alias is known).
bool EnsureSupplierCard(const TSupplierBlock& b, QString* id, bool* created) {
    *created = false;
    // A blank alias is no error: no card is made and *id keeps the caller's value.
    if (b.Alias.trimmed().isEmpty()) return true;
    const QVariant n =
        QueryValue("SELECT COUNT(*) FROM " + Tab("klienci") + " WHERE Alias = ?", {b.Alias});
    // An invalid value means the count could not be read. Treating it as zero could create a
    // second card for a known alias.
    if (!n.isValid()) return false;
    // A known alias leaves its card as it is, so changed address or bank fields in the block are
    // not written to it.
    if (n.toLongLong() > 0) return true;
    const QString newId = NewRecordId("KL");
    if (InsertRow("klienci",
                  {{"ID", newId},
                   {"Rodz", QString("d")},
                   {"Alias", b.Alias},
                   {"NIP", b.NIP},
                   {"NIPx", b.NIPx},
                   {"Nazw", b.Nazw},
                   {"Nazw2", QString()},
                   {"Ulic", b.Ulic},
                   {"KodP", b.KodP},
                   {"Mias", b.Mias},
                   {"mail", QString()},
                   {"T1", QString()},
                   {"T2", QString()},
                   {"Tk", QString()},
                   {"WWW", QString()},
                   {"Reg", QString()},
                   {"OsU", QString()},
                   {"notk", QString()},
                   {"Stat", 0},
                   {"Cen", 0},
                   {"Gr", b.Gr},
                   {"Bank", b.Bank},
                   {"BankN", b.BankN},
                   {"refer", b.refer},
                   {"RR", MakeTag(b.dow, "DOW") + MakeTag(b.dn, "DN") + MakeTag(b.prz, "PRZ")},
                   {"Fp", b.Fp},
                   {"Dni", b.Dni},
                   {"UZ", CurrentUserAlias},
                   {"DZ", NowStampText()},
                   {"Akt", QString("T")},
                   {"Anul", QString("N")},
                   {"Wers", 0}}) != 1)
        return false;
    *id = newId;
    *created = true;
    return true;
}

}  // namespace

// The supplierId and paymentId of the result count only when ok is true, because a run that fails
// late may already have filled them.
TPurchaseSaved SavePurchase(const TPurchaseSave& s, TPurchaseDraft& draft) {
    TPurchaseSaved out;
    TPurchaseHeader h = s.header;
    h.Notk = MakePurchaseNotk(s.options);
    h.LOK = LocationNumber;
    const bool withNumber = NumberToBeChecked(s);
    // Payment at entry depends on openedNew, not on neverSaved; for other purchases Zap and Dpl
    // stay as the header brought them.
    const bool payAtEntry = s.openedNew;
    double pay = R2(s.payAmount);
    if (payAtEntry) {
        // Paid at once in full without a term, unless the form is a transfer the bank pays.
        if (PaidAtEntry(h.DKursD, s.termDays)) pay = R2(h.Wart);
        h.Zap = pay;
        // The payment date is set only for a full, non-zero payment: with Wart 123.00, a payment
        // of 123.00 takes Tpl, while 50.00 leaves Dpl empty.
        h.Dpl = pay != 0 && pay == R2(h.Wart) ? h.Tpl : QString();
    }
    // Without an argument the text comes from LastExecError, so every false return in the lambda
    // relies on that variable describing the failure.
    auto fail = [&](const QString& e = {}) {
        out.ok = false;
        out.error = e.isEmpty() ? LastExecError : e;
        return out;
    };

    // Everything in one transaction; it may run again from the start (see below), so it keeps
    // nothing from a run before.
    bool created = false;
    // Kept apart from h because each run overwrites h.IDk. A repeated run must start from the
    // form's supplier, not from the ID of a card that was rolled back.
    const QString typedSupplier = h.IDk;
    auto write = [&]() -> bool {
        created = false;
        out.paymentId.clear();
        QString supplierId = typedSupplier;
        if (!EnsureSupplierCard(s.supplier, &supplierId, &created)) return false;
        h.IDk = supplierId;
        out.supplierId = supplierId;

        if (withNumber) {
            // A cancelled document keeps its number.
            QString sql = "SELECT COUNT(*) FROM " + Tab("zakupy") +
                          " WHERE Akt <> ? AND Rej = ? AND Rok = ? AND Nr = ? AND ID <> ?";
            // The purchase's own ID is left out of the count, so saving it again with only a new
            // date does not collide with itself.
            QVariantList params{QString("$"), h.Rej, h.Rok, h.Nr, h.ID};
            if (Monthly()) {
                sql += " AND Mc = ?";
                params << h.Mc;
            }
            const QVariant taken = QueryValue(sql, params);
            if (!taken.isValid()) return false;
            if (taken.toLongLong() > 0) {
                // No statement has failed here, so the refusal is put into LastExecError by hand
                // to reach the user the same way as a database error.
                LastExecError = DuplicateText(h);
                return false;
            }
        }

        // The table decides between insert and update, not neverSaved. ID and the starting Wers
        // are added only for an insert; an update passes the ID as the key and leaves Wers out.
        const QVariant exists = QueryValue("SELECT COUNT(*) FROM " + Tab("zakupy") + " WHERE ID = ?", {h.ID});
        if (!exists.isValid()) return false;
        Row values = PurchaseHeaderRow(h, withNumber, payAtEntry);
        values << Row{{"Akt", QString("T")}, {"Anul", QString("N")}};
        if (exists.toLongLong() == 0) {
            values.prepend({"ID", h.ID});
            values << Row{{"Wers", 0}};
            if (InsertRow("zakupy", values) != 1) return false;
        } else if (UpdateRowById("zakupy", values, h.ID) != 1) {
            return false;
        }

        // The lines: drafts become saved lines and keep the purchase's number, date and supplier.
        const QString lineNumber = h.Fak.trimmed().isEmpty() ? h.NrR : h.Fak;
        const QString spec = Tab("spec");
        struct Step {
            QString sql;
            QVariantList params;
        };
        // The order matters. IDwz is filled first where it is NULL, because the later statements
        // select lines with "IDwz = ?", and in SQL that never matches NULL. Lines with another
        // IDwz keep their own number, date and alias.
        QList<Step> steps{
            {"UPDATE " + spec + " SET IDwz = ? WHERE IDf = ? AND IDwz IS NULL", {QString(), h.ID}},
            {"UPDATE " + spec + " SET Akt = ? WHERE IDf = ? AND Akt = ?",
             {QString("T"), h.ID, QString("$")}}};
        if (withNumber)
            steps << Step{"UPDATE " + spec + " SET NrR = ?, Data = ?, Akt = ? WHERE IDf = ? AND IDwz = ?",
                          {lineNumber, h.Dwy, QString("T"), h.ID, QString()}};
        // The IS NULL tests are needed because "<>" is not true for NULL, so lines without a date
        // or alias would be missed. Lines with "$" in IDpar get the number even when the header's
        // number was not checked, and the mark is cleared in the same statement.
        steps << Step{"UPDATE " + spec + " SET Data = ?, Akt = ? WHERE IDf = ? AND IDwz = ? AND "
                      "(Data IS NULL OR Data <> ?)",
                      {h.Dwy, QString("T"), h.ID, QString(), h.Dwy}}
              << Step{"UPDATE " + spec + " SET NrR = ?, IDpar = ?, Akt = ? WHERE IDf = ? AND IDpar = ?",
                      {lineNumber, QString(), QString("T"), h.ID, QString("$")}}
              << Step{"UPDATE " + spec + " SET Alias = ?, Akt = ? WHERE IDf = ? AND IDwz = ? AND "
                      "(Alias IS NULL OR Alias <> ?)",
                      {h.Alias, QString("T"), h.ID, QString(), h.Alias}}
              << Step{"UPDATE " + Tab("dok") + " SET NrK = ?, Akt = ? WHERE RejVKO = ?",
                      {h.NrR, QString("T"), h.ID}};
        for (const Step& st : steps)
            if (ExecSql(st.sql, st.params) != 1) return false;

        // Without dane the save goes on with no journal entry; with it, a failed entry stops the
        // whole save.
        if (dane && !dane->WriteJournal(h.ID, "ZAK", "E", s.journalText)) return false;

        // The payout is posted inside the same transaction, so it cannot outlive a purchase that
        // failed. Zero and negative amounts post nothing, though Zap still holds the amount.
        if (payAtEntry && s.channel != PayChannel::None && pay > 0) {
            TPayout p;
            p.channel = s.channel;
            p.docNrR = h.NrR;
            p.docId = h.ID;
            p.amount = pay;
            p.title = h.Fak;
            p.currency = h.Wal;
            p.date = h.Dwy.left(8);
            // Taken from this run's supplier, so a payout to a new supplier points at the card
            // just created.
            p.clientId = supplierId;
            p.clientAlias = h.Alias;
            p.account = s.bankAccount;
            p.bankName = s.bankName;
            out.paymentId = PostPurchasePayout(p);
            if (out.paymentId.isEmpty()) return false;
        }
        return true;
    };
    if (withNumber && Fkontrol) {
        // A number checked under the register's counter lock: two workstations saving the same
        // number at once, the second one waits for the first and then finds it taken.
        const QDate date = QDate::fromString(h.Dwy.left(8), "yyyyMMdd");
        const NumberedSave saved = Fkontrol->SaveNumberedDocument(
            "zakupy", h.Rej, date, "ZA", [&](const DocumentNumber&) { return write(); });
        if (!saved) return fail(saved.error);
    } else {
        Transaction tx;
        // The conditions run left to right: nothing is written unless the transaction has started,
        // and the commit is reached only when write returned true.
        if (!tx.Started() || !write() || !tx.Commit()) return fail();
    }
    // Done after the save has succeeded, so the lists never show a client whose card was rolled
    // back.
    if (created && Fkontrol) Fkontrol->AddClientToLists(h.Alias, h.NIP);
    draft.Finish();
    out.ok = true;
    return out;
}

}  // namespace trovela
