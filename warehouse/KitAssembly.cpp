/*
 * Books the assembly of a kit as three linked documents: an RW that takes the components off
 * stock, a PW that brings the finished kit in, and a KPL header that ties the two together. Saving
 * checks the input, rounds the amounts, then hands one callback to the numbering routine, which
 * writes RW, PW, the kit's card and KPL in that order. Deleting starts from the KPL header,
 * follows the two document IDs stored there and posts their lines with the signs reversed. Stock
 * changes go through the shared Fkontrol, and a posting's refusal text takes precedence over
 * database errors.
 */
#include "warehouse/KitAssembly.h"

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/KontrolStock.h"
#include "core/Settings.h"
#include "core/Values.h"
#include "warehouse/StockNumbering.h"

namespace trovela {

namespace {

const QString kT = QStringLiteral("T");
const QString kN = QStringLiteral("N");

// An empty warehouse means "1". Lines, headers, card lookup and postings take their warehouse
// through this, so that all of them address the same card.
QString Warehouse(const QString& mag) { return mag.isEmpty() ? QString("1") : mag; }

// Reads the rate out of its label: "23%" gives 23, while a label that is not a number gives 0, so
// that net and gross are then worked out at a zero rate.
double VatPercent(const QString& label) {
    const QString digits = QString(label).remove('%').trimmed();
    bool ok = false;
    const double v = digits.toDouble(&ok);
    return ok ? v : 0;
}

// Turns a posting's outcome into go or stop and keeps its text for the user. Saving passes
// refuseMissing as true, since a movement without a card would leave a document with no stock
// behind it; deleting passes false, so that a card gone since then does not block the reversal.
bool Posted(const StockPosting& p, bool refuseMissing, QString& error) {
    if (p.outcome == PostingOutcome::Failed || (refuseMissing && p.outcome == PostingOutcome::NotFound)) {
        error = p.Text;
        return false;
    }
    return true;
}

bool CancelWhere(const QString& table, const QString& column, const QString& id) {
    return UpdateRows(table, {{"Anul", kT}, {"Akt", kT}}, column + " = ?", {id}) == 1 &&
           ExecSql("DELETE FROM " + Tab(table) + " WHERE " + column + " = ? AND Wers = 0", {id}) == 1;
}

}  // namespace

// Rounds the running sums after each component. With 0.333 at 10.00 and 0.125 at 3.30 the purchase
// goes 3.33, then 3.7425, kept as 3.74. The quantity adds the components up whatever their units.
TKitTotals KitTotals(const TKitAssembly& a) {
    TKitTotals t;
    // Each component at its quantity's own 3 decimals, as its RW line takes it off stock.
    for (const TKitComponent& c : a.components) {
        const double q = VariantRound3(c.il);
        t.purchase = RoundTo(2, t.purchase + q * VariantRound2(c.Cz));
        // The sale total follows the price basis: gross prices for "B", net for any other value.
        t.sale = RoundTo(2, t.sale + q * VariantRound2(a.basis == "B" ? c.CB : c.CN));
        t.quantity = RoundTo(3, t.quantity + q);
    }
    return t;
}

// Returns the message of the first check that fails, or an empty string when the assembly may be
// saved; zero and negative quantities are refused.
QString CheckKitAssembly(const TKitAssembly& a) {
    if (a.components.isEmpty() || a.components.first().Kod.isEmpty()) return "Nie zapisano jeszcze pozycji";
    if (VariantToStr(a.Kod).trimmed().isEmpty()) return "Wprowadź kod towaru";
    if (a.Nazw.trimmed().isEmpty()) return "Wprowadź nazwę towaru";
    if (!(VariantToFloat(a.il) > 0)) return "Wprowadż ilość";
    return {};
}

TKitSaved SaveKitAssembly(const TKitAssembly& a) {
    TKitSaved result;
    result.error = CheckKitAssembly(a);
    if (!result.error.isEmpty()) return result;
    const QString date = DateToStoredText(a.date);
    const QString kitMag = Warehouse(a.Mag);
    const double kitQ = VariantRound3(a.il);
    const double kitCz = VariantRound2(a.Cz);
    const double rate = VatPercent(a.NVat);
    // The typed price is kept as it is on the side of its basis and only the other side is
    // computed: with "B" a price of 123.00 becomes CB and CN is derived from it, otherwise it
    // becomes CN and CB is derived.
    const double cn = a.basis == "B" ? NetFromGross2(VariantRound2(a.price), rate) : VariantRound2(a.price);
    const double cb = a.basis == "B" ? VariantRound2(a.price) : GrossFromNet2(VariantRound2(a.price), rate);
    const TKitTotals totals = KitTotals(a);
    QString error;

    // Writes a `dok` row from the columns the three documents share plus the extra ones of its
    // type.
    auto header = [&](const QString& id, const QString& typ, const DocumentNumber& n, const Row& extra) {
        Row row{{"ID", id},         {"NrR", n.NrR},         {"Dwy", date},   {"Nr", n.Nr},
                {"Rej", n.Rej},     {"Rok", n.Rok},         {"Mc", n.Mc},    {"Typ", typ},
                {"UZ", CurrentUserAlias}, {"LOK", LocationNumber}, {"Akt", kT}, {"Anul", kN},
                {"Wers", 0}};
        row << extra;
        return InsertRow("dok", row) == 1;
    };

    // Fills a local result and copies it out only after the last row is written, so a run that
    // stops halfway leaves the outer one without IDs or numbers.
    auto work = [&](const QList<DocumentNumber>&, StatementRunner& run) -> bool {
        error.clear();
        TKitSaved r;
        r.rwId = NewRecordId("RW");
        r.pwId = NewRecordId("PW");
        r.kplId = NewRecordId("KPL");
        r.rw = MemberNextNumber(run, NumberingMember("RW"), a.RwRej, a.date);
        if (r.rw.Nr == 0) return false;
        QString lastMag = "1";
        for (const TKitComponent& c : a.components) {
            const QString mag = Warehouse(c.Mag);
            lastMag = mag;
            const double q = VariantRound3(c.il);
            if (InsertRow("spec", {{"ID", NewRecordId("RW")}, {"IDf", r.rwId}, {"Typ", QString("RW")},
                                   {"TU", kT}, {"PR", QString("R")}, {"Mag", mag}, {"Data", date},
                                   {"NrR", r.rw.NrR}, {"Kod", c.Kod}, {"Nazw", c.Nazw}, {"il", q},
                                   {"Cz", VariantRound2(c.Cz)}, {"CN", VariantRound2(c.CN)},
                                   {"CB", VariantRound2(c.CB)}, {"JM", c.JM}, {"NVat", c.NVat},
                                   {"VAT", VatPercent(c.NVat)}, {"Kurs", 1.0}, {"LOK", LocationNumber},
                                   {"Akt", kT}, {"UZ", CurrentUserAlias}, {"Anul", kN}, {"Wers", 0}}) != 1)
                return false;
            // An issue passes q and then -q; DeleteKitAssembly passes the same two places with
            // opposite signs, so a change here must be mirrored there.
            if (!Posted(Fkontrol->PostStockMovement(mag, c.Kod, 0, 0, q, -q, 0, "", "N"), true, error))
                return false;
        }
        // The header comes after the lines because its Alias is the warehouse of the last
        // component.
        if (!header(r.rwId, "RW", r.rw,
                    {{"Alias", lastMag}, {"Wart", totals.quantity}, {"WartRodz", QString("I")}}))
            return false;

        r.pw = MemberNextNumber(run, NumberingMember("PW"), a.PwRej, a.date);
        if (r.pw.Nr == 0) return false;
        if (!header(r.pwId, "PW", r.pw,
                    {{"Alias", kitMag}, {"Wart", kitQ}, {"WartRodz", QString("I")}, {"WWart", kitQ},
                     {"V1", totals.purchase}}))
            return false;
        if (InsertRow("spec", {{"ID", NewRecordId("PW")}, {"IDf", r.pwId}, {"TU", kT}, {"PR", QString("P")},
                               {"Typ", QString("PW")}, {"Anul", kN}, {"Wers", 0}, {"Mag", kitMag},
                               {"Data", date}, {"NrR", r.pw.NrR}, {"Kod", a.Kod}, {"Nazw", a.Nazw},
                               {"il", kitQ}, {"Cz", kitCz}, {"CN", cn}, {"CB", cb}, {"JM", a.JM},
                               {"NVat", a.NVat}, {"VAT", rate}, {"Kurs", 1.0}, {"Wal", QString("PLN")},
                               {"UZ", CurrentUserAlias}, {"LOK", LocationNumber}, {"Akt", kT}}) != 1)
            return false;

        // The kit's card. An existing card keeps its group, other price levels and counters; its
        // purchase price is left to the posting's weighted average when the firm keeps one.
        TDataSet card;
        if (!OpenLineCard(card, "ID", a.Kod, kitMag)) return false;
        const bool average = Settings().Text("CSW", "N") == "T";
        if (card.Eof()) {
            card.Close();
            r.newKitCard = true;
            Row c{{"ID", NewRecordId("KPL")}, {"Kod", a.Kod}, {"Mag", kitMag}, {"Nazw", a.Nazw},
                  {"Gr", a.Gr}, {"TU", kT}, {"NVat", a.NVat}, {"Vat", rate}, {"JM", a.JM},
                  {"Obr", -1.0}, {"smin", -1.0}, {"smax", -1.0}, {"Pkw", a.Pkw}, {"Kat", a.Kat},
                  {"DW", date}, {"DZ", date}, {"Wal", QString("PLN")}, {"NA", kN},
                  {"Cz", kitCz}, {"CzB", GrossFromNet2(kitCz, rate)}, {"CN1", cn}, {"CB1", cb},
                  {"RoCN", QString("NNNN")}, {"iNET", kN}, {"Anul", kN}, {"Wers", 0}, {"Akt", kT}};
            // Stock and counters start at zero, also for a kit just made: the posting below adds
            // the quantity, and a card created with it would count it twice.
            for (const char* z : {"BO", "PZ", "RO", "STAN", "Rez", "CN2", "CN3", "CN4", "CB2", "CB3",
                                  "CB4", "Cd", "Waga", "WagaB"})
                c << std::pair{QString(z), QVariant(0.0)};
            if (InsertRow("towary", c) != 1) return false;
        } else {
            const QString id = card.Str("ID");
            card.Close();
            Row c{{"Nazw", a.Nazw}, {"CN1", cn},   {"CB1", cb},   {"NVat", a.NVat}, {"Vat", rate},
                  {"JM", a.JM},     {"DZ", date},  {"Pkw", a.Pkw}, {"Kat", a.Kat},  {"Akt", kT}};
            if (!average) c << std::pair{QString("Cz"), QVariant(kitCz)}
                            << std::pair{QString("CzB"), QVariant(GrossFromNet2(kitCz, rate))};
            if (UpdateRowById("towary", c, id) != 1) return false;
        }
        // Must follow the card's insert, as a missing card is refused here.
        if (!Posted(Fkontrol->PostStockMovement(kitMag, a.Kod, 0, kitQ, 0, kitQ, kitCz, "", "N"), true,
                    error))
            return false;

        r.kpl = MemberNextNumber(run, NumberingMember("KPL"), "KPL", a.date);
        if (r.kpl.Nr == 0) return false;
        // Bank and BankN hold the IDs of the PW and the RW. DeleteKitAssembly finds both documents
        // by them, so they must not be swapped.
        if (!header(r.kplId, "KPL", r.kpl,
                    {{"Alias", kitMag}, {"RejPAR", r.pw.NrR}, {"RejPRO", r.rw.NrR}, {"Bank", r.pwId},
                     {"BankN", r.rwId}, {"AlOdb", a.Kod}, {"Zap", kitQ}, {"Wart", totals.quantity},
                     {"WartRodz", QString("I")}}))
            return false;
        r.ok = true;
        result = r;
        return true;
    };

    QList<NumberRequest> requests;
    QStringList seen;
    // A register shared by documents is requested once: RW and PW both in "MAG" give two requests,
    // "MAG" and "KPL".
    for (const QString& rej : {a.RwRej, a.PwRej, QString("KPL")}) {
        if (seen.contains(rej)) continue;
        seen << rej;
        requests << NumberRequest{"dok", rej, a.date, "SP"};
    }
    SessionRunner run;
    const NumberedSave saved = SaveNumberedDocuments(run, requests, work);
    if (!saved.ok) {
        TKitSaved failed;
        // The most specific message wins: the posting's, then the numbering's, then the last
        // database error.
        failed.error = !error.isEmpty() ? error : !saved.error.isEmpty() ? saved.error : LastExecError;
        return failed;
    }
    return result;
}

// Looks only at a live KPL, so a second call for the same one reports that it was not found. The
// kit's card is not removed, even when the assembly created it.
bool DeleteKitAssembly(const QString& kplId, QString* errorOut) {
    QString error;
    TDataSet h;
    if (!OpenQuery(h, "SELECT Bank, BankN FROM " + Tab("dok") + " WHERE ID = ? AND Anul <> ?", {kplId, kT})) {
        if (errorOut) *errorOut = LastExecError;
        return false;
    }
    if (h.Eof()) {
        if (errorOut) *errorOut = "Nie znaleziono dokumentu";
        return false;
    }
    const QString pw = h.Str("Bank"), rw = h.Str("BankN");
    h.Close();
    Transaction tx;
    bool ok = tx.Started();
    // Components back on stock, the kit off stock.
    for (const auto& [doc, receipt] : {std::pair{rw, false}, std::pair{pw, true}}) {
        // After a failure the remaining document is passed over, and the rollback below undoes
        // what was done.
        if (!ok || doc.isEmpty()) continue;
        TDataSet ds;
        ok = OpenQuery(ds, "SELECT Mag, Kod, il FROM " + Tab("spec") + " WHERE IDf = ? AND Anul <> ?", {doc, kT});
        QList<std::tuple<QString, QString, double>> lines;
        // The lines are copied and the query closed before the first posting, so no read is open
        // while stock is written.
        for (; ok && !ds.Eof(); ds.Next())
            lines << std::tuple{ds.Str("Mag"), ds.Str("Kod"), VariantRound3(ds.Field("il"))};
        ds.Close();
        for (const auto& [mag, kod, q] : lines) {
            if (!ok) break;
            const StockPosting p = receipt ? Fkontrol->PostStockMovement(mag, kod, 0, -q, 0, -q, 0, "", "N")
                                           : Fkontrol->PostStockMovement(mag, kod, 0, 0, -q, q, 0, "", "N");
            ok = Posted(p, false, error);
        }
        ok = ok && CancelWhere("spec", "IDf", doc) && CancelWhere("dok", "ID", doc);
    }
    ok = ok && CancelWhere("dok", "ID", kplId);
    if (!ok || !tx.Commit()) {
        tx.Rollback();
        if (errorOut) *errorOut = error.isEmpty() ? LastExecError : error;
        return false;
    }
    return true;
}

}  // namespace trovela
