/*
 * Imports Rafsoft files: the price list into the goods, the client list into the clients and a
 * single invoice as a header in the sales register. The two lists go the same way: the bytes
 * become planned rows, the plans are checked, existing rows are found by key, and the plans are
 * written and committed in one transaction. Problems from reading and checking are gathered in the
 * outcome and end the import before the transaction is opened. The invoice needs no plans: it
 * updates the header of an earlier import or has Fkontrol number and save a new one.
 */
#include "exchange/foreign/RafsoftFiles.h"

#include "exchange/foreign/RafsoftText.h"

#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QStringDecoder>

#include "core/CodePages.h"
#include "core/Dates.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Kontrol.h"
#include "core/Values.h"

namespace trovela {

CardImportOutcome ImportRafsoftPriceList(const QByteArray& bytes, const ForeignProgress& progress) {
    CardImportOutcome out;
    QSet<QString> units, groups;
    QList<ForeignPlan> plans = RafsoftPricePlans(bytes, &out.problems, &units, &groups);
    // Reading the file counts as a single step, 1 of 1, which brings the bar to 30 per cent. A
    // stop here comes before the database is touched.
    if (!ForeignStep(progress, 1, 1, 0, 30)) return ForeignCancelled();
    CheckForeignPlans("towary", plans, &out.problems);
    if (!out.problems.isEmpty()) return out;
    Transaction tx;
    ForeignKeys keys;
    QString error;
    // The keys are the codes in upper case, so "ab1" and "AB1" are the same item. Rows with Anul
    // 'T' are left out and an empty Anul counts as 'N', so a cancelled item is never updated. A
    // transaction that did not start leaves the error empty, hence the fallback to LastExecError.
    if (!tx.Started() ||
        !LoadForeignKeys("SELECT ID, Kod FROM " + Tab("towary") +
                             " WHERE COALESCE(Anul, 'N') <> 'T' ORDER BY ID",
                         {}, [](const TDataSet& d) { return d.Str("Kod").toUpper(); }, &keys,
                         &error)) {
        out.error = "Wystąpił błąd " + (error.isEmpty() ? LastExecError : error);
        return out;
    }
    // The first insert pair is overwritten by position, so the planner must keep the ID column
    // there. Each plan gets an identifier, even one that will turn out to be an update.
    for (ForeignPlan& p : plans) p.insert[0].second = NewRecordId("TW");
    if (!WriteForeignPlans("towary", plans, keys, "ID", &out, progress, 30, 95)) return out;
    // The missing units and groups are added before the commit, so a failed entry returns with the
    // goods still uncommitted. The rows stop at 95 per cent to leave room for this step.
    if (!EnsureForeignDictionaryEntries("JM", units, &error) || !EnsureForeignDictionaryEntries("GT", groups, &error)) {
        out.error = "Wystąpił błąd " + error + "\nNie zapisano żadnej pozycji";
        return out;
    }
    return FinishForeignImport(tx, out, progress);
}

// ---- firmy.lst ---------------------------------------------------------------------------------

CardImportOutcome ImportRafsoftClients(const QByteArray& bytes, const ForeignProgress& progress) {
    CardImportOutcome out;
    QList<ForeignPlan> plans = RafsoftClientPlans(bytes, &out.problems);
    if (!ForeignStep(progress, 1, 1, 0, 30)) return ForeignCancelled();
    CheckForeignPlans("klienci", plans, &out.problems);
    if (!out.problems.isEmpty()) return out;
    Transaction tx;
    ForeignKeys keys;
    QString error;
    // Existing clients are matched by NIP and Alias together through RafsoftClientKey. The plans'
    // keys must be formed in the same way, or clients already there would be added again.
    const auto keyOf = [](const TDataSet& d) {
        return RafsoftClientKey(d.Str("NIP"), d.Str("Alias"));
    };
    if (!tx.Started() ||
        !LoadForeignKeys("SELECT ID, NIP, Alias FROM " + Tab("klienci") +
                             " WHERE COALESCE(Anul, 'N') <> 'T' ORDER BY ID",
                         {}, keyOf, &keys, &error)) {
        out.error = "Wystąpił błąd " + (error.isEmpty() ? LastExecError : error);
        return out;
    }
    for (ForeignPlan& p : plans) p.insert[0].second = NewRecordId("IMP");
    if (!WriteForeignPlans("klienci", plans, keys, "ID", &out, progress, 30, 100)) return out;
    // The rows took the bar up to 100, so the commit follows directly, with no further chance to
    // stop in between.
    if (!tx.Commit()) {
        out.error = "Wystąpił błąd " + LastExecError + "\nNie zapisano żadnej pozycji";
        return out;
    }
    out.ok = true;
    return out;
}

// ---- faktura.fkt -------------------------------------------------------------------------------

CardImportOutcome ImportRafsoftInvoice(const QByteArray& bytes) {
    CardImportOutcome out;
    QDate date;
    QString printed;
    if (!RafsoftInvoiceHeader(bytes, &date, &printed, &out.error)) return out;
    if (!Fkontrol) {
        out.error = "Brak połączenia z bazą danych";
        return out;
    }
    // A rerun finds the header this import wrote ("IMP.") by its printed number and keeps its
    // number in the register; an invoice of the firm's own that prints the same number is not it.
    QString found;
    {
        // The block closes the query before anything is written. If several headers match, the one
        // with the lowest ID is taken.
        TDataSet ds;
        if (!OpenQuery(ds, "SELECT ID FROM " + Tab("faktury") +
                               " WHERE Rej = 'FV' AND Typ = 'VAT' AND NrR = ? AND ID LIKE ?"
                               " AND COALESCE(Anul, 'N') <> 'T' ORDER BY ID",
                       {printed, QString("IMP.%")})) {
            out.error = "Wystąpił błąd " + LastExecError;
            return out;
        }
        if (!ds.Eof()) found = ds.Str("ID");
    }
    // These three columns are shared by both ways: a rerun updates just them, a new header gets
    // them along with its number.
    const Row values = {{"NrR", printed}, {"Akt", "T"}, {"UZ", VariantToStr(CurrentUserAlias)}};
    if (!found.isEmpty()) {
        // Anything but exactly one changed row is a failure, including a header that is no longer
        // there.
        if (UpdateRowById("faktury", values, found) != 1) {
            out.error = "Wystąpił błąd " + LastExecError;
            return out;
        }
        out.updated = 1;
        out.ok = true;
        return out;
    }
    // The register number comes from SaveNumberedDocument, which hands it to this function to be
    // put in the row. Its answer, true only for exactly one added row, tells the numbering whether
    // the document was saved.
    const NumberedSave s = Fkontrol->SaveNumberedDocument(
        "faktury", "FV", date, "SP", [&](const DocumentNumber& n) {
            Row row = {{"ID", NewRecordId("IMP")}, {"Typ", "VAT"}, {"Rej", n.Rej}, {"Nr", n.Nr},
                       {"Rok", n.Rok},  {"Mc", n.Mc},     {"Defn", ""},  {"Defni", 0},
                       {"NB", "N"},     {"LOK", LocationNumber}, {"przel", 1},
                       {"Anul", "N"},   {"Wers", 0}};
            return InsertRow("faktury", row + values) == 1;
        });
    if (!s) {
        out.error = "Wystąpił błąd " + s.error;
        return out;
    }
    out.inserted = 1;
    out.ok = true;
    return out;
}

}  // namespace trovela
