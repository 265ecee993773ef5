/*
 * Divides a settlement amount among invoices and stores the finished settlement. The save first
 * refuses bad input without asking for a number, then does its reading and writing in a function
 * handed to Fkontrol->SaveNumberedDocument. That function reads the invoices afresh, marks each as
 * settled, adds its line and finally writes the document row and the journal entry. Returning
 * false at any step refuses the whole save, and the captured `error` carries the text for the user
 * out of it.
 */
#include "sales/lists/AgentSettlement.h"

#include <QHash>
#include <QSet>
#include <algorithm>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Kontrol.h"
#include "core/Values.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {
const QString kT = "T";
const QString kKind = "ROZLFS";
const QString kRegister = "ROZ";

// What the save needs of an invoice as the database holds it now; value is the gross already
// multiplied by the invoice's rate.
struct InvoiceRow {
    QString nrR, dwy;
    double value = 0;
};
}  // namespace

// Works out each share by itself, then corrects the total. With method 0, rate 10, three bases of
// 33.33 and amount 10.00, each share is 3.33, the sum is 9.99, and the first share becomes 3.34.
QList<double> SplitSettlementAmount(int method, double amount, const QList<double>& bases,
                                    const QList<qint64>& points, double rate) {
    rate = RoundTo(2, rate);
    // The lists may differ in length: value(i) past the end gives 0, so a missing base or point
    // count earns nothing.
    const int n = int(std::max(bases.size(), points.size()));
    QList<double> shares;
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        double share = 0;
        if (method == 0) share = RoundTo(2, RoundTo(2, bases.value(i)) * rate / 100);
        else if (method == 1) share = rate;
        else share = RoundTo(2, double(points.value(i)) * rate);
        shares << share;
        sum += share;
    }
    // With no shares max_element would return end(), which must not be written through. Among
    // equal shares it picks the first.
    if (!shares.isEmpty()) {
        // The rounding remainder goes to the largest share, never to an invoice that earned nothing.
        const auto largest = std::max_element(shares.begin(), shares.end());
        *largest = RoundTo(2, *largest + RoundTo(2, amount - sum));
    }
    return shares;
}

TAgentSettlementSave SaveAgentSettlement(const TAgentSettlement& s) {
    if (s.invoices.isEmpty()) return {false, "Nie zaznaczono faktur do rozliczenia.", {}};
    if (!Fkontrol) return {false, "Numeracja dokumentów jest niedostępna.", {}};
    QStringList ids;
    // Rounding comes before the test, so a share of 0.004 counts as 0 and is refused.
    for (const TSettledInvoice& inv : s.invoices) {
        // KwZat 0 means not settled: an invoice with no share would stay free and be settled twice.
        if (RoundTo(2, inv.amount) <= 0) return {false, "Udział faktury w rozliczeniu musi być większy od zera.", {}};
        ids << inv.id;
    }
    // Ids must be unique for the later count to work: the query returns a repeated id once, so
    // found would be smaller than ids and the invoice would be reported as missing.
    if (QSet<QString>(ids.begin(), ids.end()).size() != ids.size())
        return {false, "Faktura występuje w rozliczeniu więcej niż raz.", {}};
    QString number, error;
    const NumberedSave saved = Fkontrol->SaveNumberedDocument(
        "dok", kRegister, s.date, "SP", [&](const DocumentNumber& n) {
            // Cleared on entry so that a run of this function cannot report the text of an earlier
            // one.
            error.clear();
            // The invoices as they are now, in one query.
            QString marks;
            // One placeholder per id, bound in the same order; three ids give "?, ?, ?".
            QVariantList p;
            for (const QString& id : ids) {
                marks += marks.isEmpty() ? "?" : ", ?";
                p << id;
            }
            TDataSet ds;
            if (!OpenQuery(ds, "SELECT ID, NrR, DWy, Wart, Kurs, przel, KwZat, Anul FROM " + Tab("faktury") +
                                   " WHERE ID IN (" + marks + ")",
                           p))
                return false;
            QHash<QString, InvoiceRow> found;
            for (; !ds.Eof(); ds.Next()) {
                // A cancelled invoice is left out of found, so the count check below refuses it
                // just like a missing one.
                if (ds.Str("Anul") == kT) continue;
                if (ds.Float("KwZat") > 0) {
                    error = "Faktura " + ds.Str("NrR") + " jest już rozliczona.";
                    LastExecError = error;
                    return false;
                }
                const double rate = RatePerUnit(RoundTo(PurchasePriceDecimals, ds.Float("Kurs")), ds.Float("przel"));
                found.insert(ds.Str("ID"), {ds.Str("NrR"), ds.Str("DWy"), RoundTo(2, ds.Float("Wart") * rate)});
            }
            ds.Close();
            // Past this check every id has its row in found, which the lookup by found[inv.id]
            // relies on; for an unknown id it would quietly insert an empty row.
            if (found.size() != ids.size()) {
                error = "Nie znaleziono faktury do rozliczenia.";
                LastExecError = error;
                return false;
            }
            const QString rok = s.date.toString("yyyy"), mc = s.date.toString("MM");
            // Formatted here because the sequence number is known only inside this function; month
            // and year come from the settlement's date, not from today.
            number = Fkontrol->FormatDocumentNumber(kRegister, QString::number(n.Nr), mc, rok);
            double value = 0;
            for (const TSettledInvoice& inv : s.invoices) {
                const InvoiceRow& row = found[inv.id];
                value += row.value;
                // Another workstation may settle the invoice between the reading and this.
                if (!ExecSql("UPDATE " + Tab("faktury") +
                                 " SET KwZat = ?, Akt = ? WHERE ID = ? AND (KwZat = 0 OR KwZat IS NULL)",
                             {RoundTo(2, inv.amount), kT, inv.id}))
                    return false;
                // The UPDATE repeats the "not settled" condition, so no changed row means that
                // someone else was first. Returning false also gives up the invoices marked
                // earlier in this loop.
                if (LastRowsAffected() == 0) {
                    error = "Faktura " + row.nrR + " jest już rozliczona.";
                    LastExecError = error;
                    return false;
                }
                // The line keeps its own copy of the invoice's number, date and value; IDzzs ties
                // it to the settlement and Str4 to the invoice.
                if (!InsertRow("ewid", {{"IDe", NewRecordId("E")}, {"IDzzs", s.id}, {"Ro", kKind},
                                        {"IDp", row.nrR}, {"Str1", row.nrR}, {"Str3", row.dwy},
                                        {"Str2", QString::number(row.value, 'f', 2)}, {"Str4", inv.id},
                                        {"Ce", RoundTo(2, inv.amount)}, {"Data", DateToStoredText(s.date)},
                                        {"Alias", s.agent}, {"UZ", CurrentUserAlias}, {"Akt", kT},
                                        {"Anul", QString("N")}, {"Wers", 0}}))
                    return false;
            }
            // Written after the loop because Koszt is the sum collected there. Success needs
            // exactly one inserted row and, when dane exists, a journal entry; otherwise the
            // settlement fails as a whole.
            return InsertRow("dok", {{"ID", s.id}, {"Typ", kKind}, {"Rej", kRegister}, {"Nr", n.Nr},
                                     {"Rok", rok}, {"Mc", mc}, {"NrR", number},
                                     {"Dwy", DateToStoredText(s.date)}, {"Alias", s.agent},
                                     {"UZ", s.representative}, {"AlOdb", s.rej},
                                     {"Koszt", RoundTo(2, value)}, {"Wart", RoundTo(2, s.amount)},
                                     {"Zap", 0.0}, {"Dpl", QString()}, {"LOK", LocationNumber},
                                     {"Akt", kT}, {"Anul", QString("N")}, {"Wers", 0}}) == 1 &&
                   (!dane || dane->WriteJournal(s.id, "ROFS", "D", number));
        });
    // The text set inside the function names the invoice or the cause, so it goes before the
    // general error of the numbering.
    if (!saved.ok) return {false, error.isEmpty() ? saved.error : error, {}};
    return {true, {}, number};
}

}  // namespace trovela
