/*
 * Issues two kinds of document from a stored purchase: a farmer invoice in "dok" and an internal
 * invoice in "faktury". Both functions read the purchase first and prepare the header values, then
 * pass SaveNumberedDocument a callback that adds the assigned number, writes the document and
 * records the number on the purchase. The callback returns false as soon as one write fails, and
 * the function then returns a failure instead of the half-filled result. Fkontrol must exist
 * before either is called, otherwise they stop with an error.
 */
#include "purchases/PurchaseInvoices.h"

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Kontrol.h"
#include "core/Texts.h"
#include "core/HomeCurrency.h"
#include "core/Values.h"
#include "sales/editor/SalesRecord.h"

namespace trovela {

namespace {

// Serves two columns: written to Akt, and compared with Anul to leave out lines marked "T".
const QString kT = QStringLiteral("T");

double R2(const TDataSet& ds, const char* c) { return RoundTo(2, ds.Float(c)); }

// An empty message means the last database error, so call it with {} directly after the failed
// call, before another one can change LastExecError.
TIssued Fail(const QString& e) { return {false, e.isEmpty() ? LastExecError : e, {}, {}}; }

}  // namespace

// The invoice takes the purchase's ID as its own key, which is how an earlier one is found and
// overwritten. The amounts are taken from the purchase header; its lines are neither read nor
// copied.
TIssued IssueFarmerInvoice(const QString& purchaseId, const QString& rej, const QDate& date,
                           const TFarmerOptions& o) {
    if (!Fkontrol) return Fail("Brak usług wspólnych");
    TDataSet p;
    if (!OpenQuery(p, "SELECT * FROM " + Tab("zakupy") + " WHERE ID = ?", {purchaseId})) return Fail({});
    if (p.Eof()) return Fail("Nie znaleziono dokumentu");
    const QString notk = p.Str("Notk");
    QString inf = "<R>1</R><NG>" + p.Str("Nazw2") + "</NG>";
    // The values are copied from the purchase's Notk under lower-case names, so "DOW" there
    // becomes "dow" in Inf.
    for (const char* tag : {"DOW", "DN", "PRZ", "NAZWB", "NRB", "DZ"})
        inf += MakeTag(GetTagValue(notk, tag), QString(tag).toLower());
    if (o.promotionFund) inf += "<FUND>T</FUND>";
    inf += MakeFlagTag(o.roundToZloty, "FUND1Z") + MakeFlagTag(o.contractOver14, "RR14");
    const QDateTime dwy = StoredDateToDate(p.Str("Dwy")), tpl = StoredDateToDate(p.Str("Tpl"));
    // Counted between the purchase's own two dates, not from the issue date passed in. The
    // absolute value makes the order irrelevant: 1 March and 15 March give 14 either way. An
    // unreadable date gives 0.
    const int days = dwy.isValid() && tpl.isValid() ? std::abs(int(dwy.daysTo(tpl))) : 0;
    const double wart = R2(p, "Wart");
    const QString stored = DateToStoredText(date);
    // The net and tax amounts are gathered into N4 and V4: N0 of 10, N1 of 20 and N3 of 5 give N4
    // of 35. N0 to N3, V1 and V2 are written as explicit zeros so that an update also clears what
    // an earlier invoice held there.
    Row values{{"Typ", QString("VRR")},
               {"IDk", p.Str("IDk")},
               {"Alias", p.Str("Alias")},
               {"NIP", p.Str("NIP")},
               {"Nazw", p.Str("Nazw")},
               {"KodP", p.Str("KodP")},
               {"Mias", p.Str("Mias")},
               {"Ulic", p.Str("Ulic")},
               {"Bank", GetTagValue(notk, "NAZWB")},
               {"BankN", GetTagValue(notk, "NRB")},
               {"Inf", inf},
               {"Defn", QString("")},
               {"Defni", 0},
               {"Dwy", stored},
               {"DSp", stored},
               {"Tpl", p.Str("Tpl")},
               {"Fp", p.Str("DKursD")},
               {"Dni", days},
               {"WSK", QString("NNNNNNNNNN")},
               {"N0", 0.0}, {"N1", 0.0}, {"N2", 0.0}, {"N3", 0.0}, {"V1", 0.0}, {"V2", 0.0},
               {"N4", R2(p, "N0") + R2(p, "N1") + R2(p, "N3")},
               {"V4", R2(p, "V1") + R2(p, "V3")},
               {"Wart", wart}, {"WWart", wart}, {"Koszt", wart},
               {"Zap", R2(p, "Zap")},
               {"RejZS", p.Str("NrR")},
               {"Notk", "Zakup " + p.Str("NrR")},
               {"osWy", QString("")}, {"osOd", QString("")}, {"OW", QString("")},
               {"NB", p.Str("NB")},
               {"Wal", p.Str("Wal")},
               {"Kurs", RoundTo(4, p.Float("Kurs"))},
               {"UZ", CurrentUserAlias},
               {"Przel", RateUnits(p.Float("przel"))},
               {"Anul", QString("N")}, {"Akt", kT}, {"Wers", 0}};
    TIssued out;
    const NumberedSave s = Fkontrol->SaveNumberedDocument("dok", rej, date, "SP", [&](const DocumentNumber& n) {
        // The number is added to a copy, since it is not known until the callback runs; the
        // prepared values stay unchanged.
        Row row = values;
        row << Row{{"Rej", n.Rej}, {"Nr", n.Nr}, {"Rok", n.Rok}, {"Mc", n.Mc}, {"NrR", n.NrR}};
        const QVariant exists =
            QueryValue("SELECT COUNT(*) FROM " + Tab("dok") + " WHERE ID = ?", {purchaseId});
        // An invalid value means the query failed. Without this test it would read as a count of 0
        // and lead to an insert.
        if (!exists.isValid()) return false;
        // The earlier farmer invoice of the purchase holds the key: the new one takes its place.
        const bool ok = exists.toLongLong() > 0
                            ? UpdateRowById("dok", row, purchaseId) == 1
                            : InsertRow("dok", Row{{"ID", purchaseId}} + row) == 1;
        // Set before the outcome is known, but harmless on failure, because Fail builds a fresh
        // result without it.
        out.NrR = n.NrR;
        // The purchase gets the number only if the invoice row itself was written.
        return ok && UpdateRowById("zakupy", {{"Fak", n.NrR}, {"Akt", kT}}, purchaseId) == 1;
    });
    if (!s.ok) return Fail(s.error);
    out.ok = true;
    out.id = purchaseId;
    return out;
}

// Writes a header under a new ID and then copies the purchase's lines to it. A purchase without
// lines still gets its header.
TIssued IssueInternalInvoice(const QString& purchaseId, const QString& rej, const QDate& date) {
    if (!Fkontrol) return Fail("Brak usług wspólnych");
    TDataSet p;
    if (!OpenQuery(p, "SELECT * FROM " + Tab("zakupy") + " WHERE ID = ?", {purchaseId})) return Fail({});
    if (p.Eof()) return Fail("Nie znaleziono dokumentu");
    const QString stored = DateToStoredText(date);
    const QString id = NewRecordId("VWE");
    // The total is built from the parts, each rounded to 2 places before adding, and not taken
    // from the purchase's Wart. With N1 of 100 and V1 of 23 as the only amounts it is 123, and it
    // goes into Wart, WWart, Zap and Koszt alike.
    const double sum = R2(p, "N0") + R2(p, "N1") + R2(p, "N2") + R2(p, "N3") + R2(p, "V1") +
                       R2(p, "V2") + R2(p, "V3");
    // The purchase's V3 lands in V4 here, while N0 to N3, V1 and V2 keep their places.
    Row values{{"ID", id},
               {"Typ", QString("VWE")},
               {"IDk", p.Str("IDk")},
               {"Alias", p.Str("Alias")},
               {"NIP", p.Str("NIP")},
               {"NIPx", p.Str("NIPx")},
               {"Nazw", p.Str("Nazw")},
               {"KodP", p.Str("KodP")},
               {"Mias", p.Str("Mias")},
               {"Ulic", p.Str("Ulic")},
               {"Bank", QString("")}, {"BankN", QString("")},
               {"Defn", GetTagValue(p.Str("Notk"), "NBP")},
               {"Defni", 0},
               {"Drozl", p.Str("Dkurs")},
               {"DWy", stored},
               {"DSp", p.Str("Dfa")},
               {"zasob", p.Str("Dwy")},
               {"Tpl", stored},
               {"Dni", 0},
               {"Fp", QString("Gotówka")},
               {"WSK", QString("NNNNNNNNNN")},
               {"N0", R2(p, "N0")}, {"V1", R2(p, "V1")},
               {"N1", p.Float("N1")}, {"N2", p.Float("N2")}, {"N3", p.Float("N3")}, {"V2", p.Float("V2")},
               {"N4", 0.0}, {"V4", p.Float("V3")},
               {"Wart", sum}, {"WWart", sum}, {"Zap", sum}, {"Koszt", sum},
               {"RejZS", p.Str("Fak")},
               {"Notk", "Do " + p.Str("Fak") + "   (" + p.Str("NrR") + ")"},
               {"osWy", QString("")}, {"osOd", QString("")}, {"OW", QString("")},
               {"NB", p.Str("NB")},
               {"Wal", p.Str("Wal")},
               {"Kurs", RoundTo(4, p.Float("Kurs"))},
               {"UZ", CurrentUserAlias},
               {"Przel", RateUnits(p.Float("przel"))},
               {"Anul", QString("N")}, {"Akt", kT}, {"Wers", 0}};
    const QString alias = p.Str("Alias");
    TIssued out;
    const NumberedSave s = Fkontrol->SaveNumberedDocument("faktury", rej, date, "SP", [&](const DocumentNumber& n) {
        Row row = values;
        row << Row{{"Rej", n.Rej}, {"Nr", n.Nr}, {"Rok", n.Rok}, {"Mc", n.Mc}, {"NrR", n.NrR}};
        if (InsertRow("faktury", row) != 1) return false;
        QList<TSalesLine> lines;
        {
            // The lines are read into a list in a block of their own, so the dataset is gone
            // before the inserts into the same table start.
            TDataSet ds;
            if (!OpenQuery(ds, "SELECT * FROM " + Tab("spec") + " WHERE IDf = ? AND Anul <> ? ORDER BY ID",
                           {purchaseId, kT}))
                return false;
            for (; !ds.Eof(); ds.Next()) lines << SalesLineFromRow(ds);
        }
        // Each line is taken by value, so the changes touch the copy alone. The new ID, number and
        // IDf tie it to the new invoice; keeping the old IDf would make it count among the
        // purchase's own lines the next time.
        for (TSalesLine l : lines) {
            l.ID = NewRecordId("VWE");
            l.NrR = n.NrR;
            l.IDf = id;
            l.Typ = "VWE";
            l.PR = "I";
            l.TU = "T";
            l.Alias = alias;
            // Both identifiers belong to the source line and must not be carried over to the copy.
            l.IDwz.clear();
            l.IDpar.clear();
            l.il = RoundTo(3, l.il);
            l.Vat = int(l.Vat);
            l.CN = RoundTo(2, l.CN);
            l.CB = RoundTo(2, l.CB);
            l.Cena = RoundTo(2, l.Cena);
            l.Cz = RoundTo(2, l.Cz);
            l.PrRab = 0;
            l.Kurs = 1;
            l.przel = 1;
            l.Wal = "PLN";
            l.Akt = kT;
            l.Anul = "N";
            l.Wers = 0;
            if (InsertRow("spec", SalesLineRow(l)) != 1) return false;
        }
        out.NrR = n.NrR;
        // Overwrites the number of an earlier internal invoice on the purchase; that invoice's own
        // rows are left as they are.
        return UpdateRowById("zakupy", {{"RejVWE", n.NrR}, {"Akt", kT}}, purchaseId) == 1;
    });
    if (!s.ok) return Fail(s.error);
    out.ok = true;
    // The caller gets the new invoice's ID, unlike the farmer invoice, where it equals the
    // purchase's.
    out.id = id;
    return out;
}

}  // namespace trovela
