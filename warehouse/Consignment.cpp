/*
 * Stores consignment contracts (dok rows of type KOM), the goods held under them (towary rows with
 * TU = M, linked through IDzam) and the price cuts of those goods. A contract's terms live in
 * columns of its own row and are copied to each good as a tag text, from which the reductions
 * later work. Saving a contract resolves the client, totals the goods and writes the header; goods
 * can be entered before that first save and get the contract number from it. Changes that touch
 * several rows run in one transaction, and errors come back through LastExecError. The list
 * functions only build SQL with its parameters, for others to run.
 */
#include "warehouse/Consignment.h"

#include <cmath>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Texts.h"
#include "core/Values.h"
#include "database/Schema.h"
#include "printing/builders/ConsignmentPrints.h"
#include "shell/Tdane.h"
#include "warehouse/StockNumbering.h"

namespace trovela {

namespace {

// Queries here test Anul <> this value. In SQL a NULL Anul fails that test too, so a new row must
// be written with N to be found again.
const QString kLive = "T";  // the Anul value of a cancelled row

QString Stored(const QDate& d) { return DateToStoredText(d); }

// Only the first eight characters are parsed, so a stored text that goes on after the day still
// reads. Empty or malformed text gives an invalid QDate, which callers test with isValid.
QDate FromStored(const QString& s) { return QDate::fromString(s.left(8), "yyyyMMdd"); }

// Copies the global error text, so call it straight after the failing statement, before another
// one can replace that text. The error pointer may be null.
bool Fail(QString* error) {
    if (error) *error = LastExecError;
    return false;
}

}  // namespace

// ---- Conditions

QString SafeTag(const QString& value, const QString& name) {
    QString v = value;
    // The ampersand goes first; replaced last, it would also escape the ampersands of the new
    // entities and turn < into &amp;lt;.
    v.replace('&', "&amp;").replace('<', "&lt;").replace('>', "&gt;");
    return MakeTag(v, name);
}

QString SafeTagValue(const QString& text, const QString& name) {
    QString v = GetTagValue(text, name);
    // Undoes SafeTag in reverse order, with the ampersand last. A value that was literally &lt; is
    // stored as &amp;lt; and comes back as &lt;; with the ampersand first it would wrongly become
    // <.
    v.replace("&lt;", "<").replace("&gt;", ">").replace("&amp;", "&");
    return v;
}

// Packs the terms into one text, kept both as the stored defaults and in Nazw2 of each good. PROW
// is the commission percent, KWYC the withdrawal cost percent, CZAS the duration in days, PDNI the
// days between reductions, PMAX the greatest number of reductions and PPRO the percent of one
// reduction.
QString ConsignmentTermsTag(const TConsignmentTerms& t) {
    return SafeTag(QString::number(t.prow), "PROW") + SafeTag(QString::number(t.kwyc), "KWYC") +
           SafeTag(QString::number(t.czas), "CZAS") + SafeTag(QString::number(t.pdni), "PDNI") +
           SafeTag(QString::number(t.pmax), "PMAX") + SafeTag(QString::number(t.ppro), "PPRO");
}

// Inverse of ConsignmentTermsTag. The values fill the struct by position, so their order here must
// follow the order of its fields.
TConsignmentTerms ConsignmentTermsFromTag(const QString& text) {
    const auto v = [&](const char* tag) { return VariantToInt(SafeTagValue(text, tag)); };
    return {v("PROW"), v("KWYC"), v("CZAS"), v("PDNI"), v("PMAX"), v("PPRO")};
}

// Also filled by position: reordering the fields of TConsignmentTerms without this list would swap
// terms silently, as they are all plain numbers.
TConsignmentTerms CurrentConsignmentDefaults() {
    return {ConsignmentCommissionPercent,     ConsignmentWithdrawalCostPercent,
            ConsignmentDurationDays,          ConsignmentReductionIntervalDays,
            ConsignmentMaxReductions,         ConsignmentReductionPercent};
}

// Replaces the KOMIS row of defs by deleting and inserting in one transaction, so a failed insert
// is not committed as a lost setting.
bool SaveConsignmentDefaults(const TConsignmentTerms& t, QString* error) {
    const QString text = ConsignmentTermsTag(t);
    {
        Transaction tx;
        if (!tx.Started()) return Fail(error);
        if (!ExecSql("DELETE FROM " + Tab("defs") + " WHERE Pole = ?", {QString("KOMIS")}) ||
            !InsertRow("defs", {{"ID", NewRecordId("KOMIS")}, {"Pole", QString("KOMIS")},
                                {"Pole2", QString("N")}, {"Nazw4", text}, {"N1", 0.0}, {"F1", 0.0},
                                {"Akt", QString("T")}, {"Anul", QString("N")}, {"Wers", 0}}) ||
            !tx.Commit())
            return Fail(error);
    }
    // The globals change only after the commit has succeeded; on failure the program keeps working
    // with the defaults it had.
    ConsignmentDefaultsText = text;
    ConsignmentCommissionPercent = t.prow;
    ConsignmentWithdrawalCostPercent = t.kwyc;
    ConsignmentDurationDays = t.czas;
    ConsignmentReductionIntervalDays = t.pdni;
    ConsignmentMaxReductions = t.pmax;
    ConsignmentReductionPercent = t.ppro;
    return true;
}

// ---- Prices and day counts

double ConsignorPriceOf(double salePrice, int commission) {
    // The sale price is rounded before the commission is taken and the result is rounded again.
    // With 9.99 and 15 percent, 9.99 * 85 / 100 = 8.4915, so the consignor gets 8.49.
    return RoundTo(2, RoundTo(2, salePrice) * (100 - commission) / 100.0);
}

// Works back from the consignor's share: 8.49 at 15 percent is 8.49 / 0.85 = 9.988, so 9.99. At
// 100 percent the divisor would be zero, and 0 is returned instead.
double SalePriceOf(double consignorPrice, int commission) {
    if (commission == 100) return 0;
    return RoundTo(2, RoundTo(2, consignorPrice) / ((100 - commission) / 100.0));
}

// Days remaining of the term, counted from the intake date dw. With CZAS 30 and goods taken in 10
// days ago the text is 20; after 40 days it is -10. An empty or unreadable date gives an empty
// text, not a zero.
QString ConsignmentDaysLeft(const QString& dw, const QString& terms, const QDate& today) {
    const QDate in = FromStored(dw);
    if (dw.trimmed().isEmpty() || !in.isValid()) return {};
    const int czas = VariantToInt(GetTagValue(terms, "CZAS"));
    return QString::number(czas - std::abs(int(in.daysTo(today))));
}

// Signed distance to the reduction date: 3 when it lies three days ahead, -3 when it passed three
// days ago. A missing or unreadable date gives 0, the same as a reduction due today.
int DaysToReduction(const QString& date, const QDate& today) {
    const QDate d = FromStored(date);
    if (date.trimmed().isEmpty() || !d.isValid()) return 0;
    const int n = std::abs(int(today.daysTo(d)));
    // The sign comes from comparing texts, which works because stored dates start with year, month
    // and day at fixed width.
    return date.left(8) < Stored(today) ? -n : n;
}

// An empty tpl means there is no end date to count to, and the result is empty. Otherwise the days
// since dwy are taken from the rounded duration; an unreadable dwy counts as no days passed, so
// the whole duration is shown.
QString ContractDaysLeft(const QVariant& tpl, const QString& dwy, double duration,
                         const QDate& today) {
    if (tpl.isNull() || tpl.toString().trimmed().isEmpty()) return {};
    const QDate from = FromStored(dwy);
    const int passed = from.isValid() ? std::abs(int(from.daysTo(today))) : 0;
    return QString::number(int(std::lround(duration)) - passed);
}

// ---- Contracts

QString ContractStatusWord(const QString& s) {
    // Only 3, 4 and 5 have words of their own; any other status, the empty one included, reads as
    // active. The three word functions and ContractStatusNumber share this fallback and must be
    // extended together.
    return s == "3" ? "zamknięta" : s == "4" ? "wycofana" : s == "5" ? "złomowana" : "czynna";
}
QString ContractStatusListWord(const QString& s) {
    return s == "3" ? "Zamknięte" : s == "4" ? "Wycofane" : s == "5" ? "Złomowane" : "Czynne";
}
// The accusative form, needed to complete the sentence "Zmiana statusu na ..." that
// ChangeContractStatus logs.
QString ContractStatusChangeWord(const QString& s) {
    return s == "3" ? "zamkniętą" : s == "4" ? "wycofaną" : s == "5" ? "złomowaną" : "czynną";
}
// Number kept in CzBO of the goods, which ConsignedGoodsQuery filters on; the contract itself
// keeps the status as text.
int ContractStatusNumber(const QString& s) {
    return s == "3" ? 3 : s == "4" ? 4 : s == "5" ? 5 : 1;
}

namespace {

// The consignor of the header: the picked client when it is live, else the live client of the
// typed name, else a new one. Runs inside the save's transaction.
bool ResolveConsignor(const TContractHeader& h, QString& clientId, QString& error) {
    clientId = h.clientId;
    if (!clientId.isEmpty()) {
        TDataSet byId;
        if (!OpenQuery(byId, "SELECT ID FROM " + Tab("klienci") + " WHERE ID = ? AND Anul <> ?",
                       {clientId, kLive})) {
            error = LastExecError;
            return false;
        }
        if (!byId.Eof()) return true;
        // The picked client is cancelled or gone, so its id is dropped and the search goes on by
        // name.
        clientId.clear();
    }
    // With no usable client and no name there is nothing to look up or create: this succeeds with
    // an empty clientId, and the contract is stored without a client.
    if (h.name.trimmed().isEmpty()) return true;
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT ID FROM " + Tab("klienci") + " WHERE Nazw = ? AND Anul <> ? ORDER BY ID",
                   {h.name, kLive})) {
        error = LastExecError;
        return false;
    }
    // Several live clients may share the name; ordering by ID makes the choice repeatable, the
    // lowest ID winning.
    if (!ds.Eof()) {
        clientId = ds.Str("ID");
        return true;
    }
    ds.Close();
    clientId = NewRecordId("K");
    Row r{{"ID", clientId},
          {"Rodz", QString("k")},
          {"Alias", FirstLine(h.name).left(50)},
          {"Nazw", h.name},
          {"REGPES", QString(h.firm ? "R" : "P")},
          {"Ulic", h.street},
          {"KodP", h.postal},
          {"Mias", h.town},
          {"Mail", h.mail},
          {"T1", h.phone},
          {"UZ", CurrentUserAlias},
          {"DZ", NowStampText()},
          {"Akt", QString("T")},
          {"Anul", QString("N")},
          {"Wers", 0}};
    // One typed number serves both kinds of client: a firm's goes to NIP, a person's to Reg.
    r << std::pair<QString, QVariant>(h.firm ? "NIP" : "Reg", h.idNumber);
    if (!InsertRow("klienci", r)) {
        error = LastExecError;
        return false;
    }
    return true;
}

// Totals sale price times current stock (STAN, not the received PZ) over the goods that are not
// cancelled. Each line is rounded before it is added, so the total equals the sum of the rounded
// lines: 3 at 19.99 and 1 at 5.00 give 59.97 + 5.00 = 64.97. False means the query failed, with
// the reason in LastExecError.
bool ItemsValue(const QString& docId, double& sum) {
    sum = 0;
    TDataSet ds;
    const TListQuery q = ContractItemsQuery(docId, "CB1, STAN");
    if (!OpenQuery(ds, q.sql, q.params)) return false;
    for (; !ds.Eof(); ds.Next())
        sum = RoundTo(2, sum + RoundTo(2, VariantRound2(ds.Field("CB1")) * VariantRound3(ds.Field("STAN"))));
    return true;
}

// Columns written on the first save and on every later one. Number, type and status are absent, so
// an edit cannot disturb them.
Row HeaderEveryRow(const TContractHeader& h, const QString& clientId, const QString& dsp,
                   double value) {
    // The next reduction is counted from the stored DSp when that is a readable date, otherwise
    // from the contract date. With PDNI 14 and no DSp, Dnext is 14 days after the contract date.
    // The end date Tpl counts from the contract date in either case.
    const QString base = FromStored(dsp).isValid() ? dsp.left(8) : Stored(h.date);
    return {{"IDk", clientId},
            {"Alias", FirstLine(h.name).left(50)},
            {"NIP", h.idNumber},
            {"NIPx", QString()},
            {"Nazw", h.name},
            {"KodP", h.postal},
            {"Mias", h.town},
            {"Ulic", h.street},
            {"Mail", h.mail},
            {"kraj", h.phone},
            {"Reg", QString(h.firm ? "R" : "P")},
            {"Wart", value},
            {"N0", double(h.terms.prow)},
            {"N1", double(h.terms.kwyc)},
            {"N2", double(h.terms.czas)},
            {"Tpl", Stored(h.date.addDays(h.terms.czas))},
            {"N3", double(h.terms.pdni)},
            {"Dnext", Stored(FromStored(base).addDays(h.terms.pdni))},
            {"N4", double(h.terms.pmax)},
            {"V1", double(h.terms.ppro)},
            {"Cen", 0},
            {"osWy", h.issuer},
            {"AdrDo", h.note.left(199)},
            {"UZ", CurrentUserAlias},
            {"Akt", QString("T")}};
}

}  // namespace

// A new contract is written by a callback that SaveMemberNumbered gives the number to; an existing
// one is updated in a transaction opened here and keeps its number. The result carries the client
// id and number, so the caller learns of a client created on the way.
TContractSaveResult SaveConsignmentContract(const TContractHeader& h, bool isNew) {
    TContractSaveResult r;
    QString error;
    if (isNew) {
        const TNumberingMember& m = NumberingMember("KOM");
        const NumberedSave s =
            SaveMemberNumbered(m, h.rej, h.date, h.nr, [&](const DocumentNumber& n) {
                // Cleared at the start so that a message from an earlier run of the callback
                // cannot outlive it.
                error.clear();
                QString clientId;
                double value = 0;
                if (!ResolveConsignor(h, clientId, error)) return false;
                if (!ItemsValue(h.id, value)) {
                    error = LastExecError;
                    return false;
                }
                Row row{{"ID", h.id},          {"Typ", QString("KOM")}, {"Anul", QString("N")},
                        {"Wers", 0},           {"Rej", n.Rej},          {"Nr", n.Nr},
                        {"Rok", n.Rok},        {"Mc", n.Mc},            {"NrR", n.NrR},
                        {"Dwy", Stored(h.date)}, {"status", QString("1")}, {"Zap", 0.0},
                        {"V2", 0.0},           {"LOK", LocationNumber}};
                // The empty dsp makes the contract date the base of the first reduction date.
                row << HeaderEveryRow(h, clientId, {}, value);
                // Goods entered before the first save carry the number the contract got.
                if (!InsertRow("dok", row) ||
                    !UpdateRows("towary", {{"Kat", n.NrR}}, "IDzam = ? AND TU = 'M'", {h.id})) {
                    error = LastExecError;
                    return false;
                }
                r.clientId = clientId;
                r.nrR = n.NrR;
                return true;
            });
        if (!s.ok) {
            // An error from inside the callback is the more precise one; the numbering's own
            // message is used when the callback set none.
            r.error = !error.isEmpty() ? error : s.error;
            // The callback may have set the id before the save failed, and a client created in it
            // must not be reported as stored.
            r.clientId.clear();
            return r;
        }
        r.ok = true;
        return r;
    }
    Transaction tx;
    TDataSet ds;
    if (!tx.Started() ||
        !OpenQuery(ds, "SELECT NrR, DSp FROM " + Tab("dok") + " WHERE ID = ?", {h.id})) {
        r.error = LastExecError;
        return r;
    }
    if (ds.Eof()) {
        r.error = "Nie znaleziono umowy";
        return r;
    }
    const QString dsp = ds.Str("DSp");
    r.nrR = ds.Str("NrR");
    ds.Close();
    QString clientId;
    double value = 0;
    if (!ResolveConsignor(h, clientId, error) || !ItemsValue(h.id, value) ||
        !UpdateRowById("dok", HeaderEveryRow(h, clientId, dsp, value), h.id) || !tx.Commit()) {
        // Only ResolveConsignor fills error; when the total, the update or the commit failed it is
        // empty and LastExecError has the reason.
        r.error = error.isEmpty() ? LastExecError : error;
        return r;
    }
    r.clientId = clientId;
    r.ok = true;
    return r;
}

// Writes the status to the contract, its number to all goods of the contract and a ZMSTAT entry to
// ewid, in one transaction. Contract and goods are filtered by their own copies of the status, so
// changing one alone would make the two lists disagree. An empty contractId returns false without
// setting an error.
bool ChangeContractStatus(const QString& contractId, const QString& status, const QDate& today,
                          QString* error) {
    if (contractId.isEmpty()) return false;
    Transaction tx;
    TDataSet ds;
    if (!tx.Started() ||
        !OpenQuery(ds, "SELECT NrR, Alias FROM " + Tab("dok") + " WHERE ID = ?", {contractId}))
        return Fail(error);
    if (ds.Eof()) {
        if (error) *error = "Nie znaleziono umowy";
        return false;
    }
    const QString nrR = ds.Str("NrR"), alias = ds.Str("Alias");
    ds.Close();
    if (!UpdateRowById("dok", {{"Akt", QString("T")}, {"status", status}}, contractId) ||
        !UpdateRows("towary", {{"Akt", QString("T")}, {"CzBO", double(ContractStatusNumber(status))}},
                    "IDzam = ?", {contractId}) ||
        !InsertRow("ewid", {{"IDe", NewRecordId("KOM")},
                            {"IDzzs", QString()},
                            {"IDp", contractId},
                            {"Str1", nrR},
                            {"Alias", alias},
                            {"Ro", QString("ZMSTAT")},
                            {"Data", Stored(today)},
                            {"Okaz", "Zmiana statusu na " + ContractStatusChangeWord(status)},
                            {"UZ", CurrentUserAlias},
                            {"Akt", QString("T")},
                            {"Anul", QString("N")},
                            {"Wers", 0}}) ||
        !tx.Commit())
        return Fail(error);
    return true;
}

// Inserts the default agreement text only when no live row exists, so a text already stored is
// kept and repeated calls add nothing.
bool EnsureAgreementText(QString* error) {
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT ID FROM " + Tab("defs") + " WHERE Pole = ? AND Anul <> ?",
                   {QString("TEKST.UKTX"), kLive}))
        return Fail(error);
    if (!ds.Eof()) return true;
    ds.Close();
    if (!InsertRow("defs", {{"ID", NewRecordId("UK")}, {"Pole", QString("TEKST.UKTX")},
                            {"Pole2", QString("tekst na umowie")}, {"Nazw4", ConsignmentTermsText},
                            {"Nazw", QString("T")}, {"Akt", QString("T")}, {"Anul", QString("N")},
                            {"Wers", 0}}))
        return Fail(error);
    return true;
}

// ---- Goods of a contract

namespace {

// Codes are unique per warehouse when MultiWarehouse is T, and across all warehouses otherwise.
// The result is in taken; a false return means the query failed and taken was not set.
bool CodeTaken(const QString& code, const QString& warehouse, bool& taken, QString& error) {
    QString sql = "SELECT ID FROM " + Tab("towary") + " WHERE Kod = ? AND Anul <> ?";
    QVariantList p{code, kLive};
    if (MultiWarehouse == "T") {
        sql += " AND Mag = ?";
        p << warehouse;
    }
    TDataSet ds;
    if (!OpenQuery(ds, sql, p)) {
        error = LastExecError;
        return false;
    }
    taken = !ds.Eof();
    return true;
}

}  // namespace

// c.docId must be the id the contract has or will be saved under, since IDzam is the only link.
// Before the first save numberText may not be known yet; SaveConsignmentContract then fills Kat.
// Received quantity and stock start equal because nothing has been issued.
TItemResult AddConsignmentItem(const TContractContext& c, const TItemInput& in) {
    TItemResult r;
    const QString mag = in.warehouse.isEmpty() ? QString("1") : in.warehouse;
    bool taken = false;
    if (!CodeTaken(in.code, mag, taken, r.error)) return r;
    if (taken) {
        r.error = "Jest już pozycja w kartotece komisu z kodem " + in.code;
        return r;
    }
    const double vat = VatPercentOfLabel(in.vatLabel);
    const double cb1 = RoundTo(2, in.salePrice), czb = RoundTo(2, in.consignorPrice);
    const double qty = RoundTo(3, in.quantity);
    r.id = NewRecordId("T");
    // Without the dane object the VAT kind falls back to 0.
    const int vatKind = dane ? dane->GetVatRateKind(in.vatLabel) : 0;
    if (!InsertRow("towary",
                   {{"ID", r.id},
                    {"IDzam", c.docId},
                    {"Kod", in.code},
                    {"Mag", mag},
                    {"Kat", c.numberText},
                    {"Nazw", in.name},
                    {"Alias", FirstLine(c.consignor).left(50)},
                    {"JM", in.unit},
                    {"TU", QString("M")},
                    {"lokm", in.location},
                    {"Gr", in.group},
                    {"Pr", QString()},
                    {"BO", 0.0},
                    {"RO", 0.0},
                    {"Rez", 0.0},
                    {"PZ", qty},
                    {"STAN", qty},
                    {"NVat", in.vatLabel},
                    {"Vat", vat},
                    {"stVAT", vatKind},
                    {"Wal", QString("PLN")},
                    {"NA", QString("N")},
                    {"WG", QString("N")},
                    {"iNET", QString("N")},
                    {"Opis", QString()},
                    {"CzBO", 1.0},
                    {"CB1", cb1},
                    {"CN1", NetFromGross2(cb1, vat)},
                    {"na1", double(c.terms.prow)},
                    {"CzB", czb},
                    {"Cz", NetFromGross2(czb, vat)},
                    {"Cd", czb},
                    {"CN2", 0.0},
                    {"CB2", 0.0},
                    {"CN3", 0.0},
                    {"CB3", 0.0},
                    {"na3", 0.0},
                    {"Dwaz", Stored(c.date.addDays(c.terms.pdni))},
                    {"DW", Stored(c.date)},
                    {"DZ", TodayText()},
                    {"RoCN", Stored(c.date.addDays(c.terms.czas))},
                    {"na2", 0.0},
                    {"Nazw2", ConsignmentTermsTag(c.terms)},
                    {"Akt", QString("T")},
                    {"Anul", QString("N")},
                    {"Wers", 0}})) {
        r.error = LastExecError;
        // The id was made before the insert; it is cleared so that a failed result does not name a
        // row that was not stored.
        r.id.clear();
        return r;
    }
    r.ok = true;
    return r;
}

// Rewrites the good from the input and the contract's present terms, replacing the terms copied at
// intake. Code, warehouse and VAT label are not changed, so the net prices are worked out from the
// stored label and not from the input.
TItemResult ChangeConsignmentItem(const TContractContext& c, const QString& itemId,
                                  const TItemInput& in) {
    TItemResult r;
    Transaction tx;
    TDataSet ds;
    if (!tx.Started() || !OpenQuery(ds, "SELECT RO, NVat, JM2 FROM " + Tab("towary") + " WHERE ID = ?",
                                    {itemId})) {
        r.error = LastExecError;
        return r;
    }
    // Returns with ok false and an empty error, which lets the caller tell a missing row from a
    // failed statement.
    if (ds.Eof()) return r;  // gone: nothing to store
    const double ro = VariantRound3(ds.Field("RO"));
    const double vat = VatPercentOfLabel(ds.Str("NVat"));
    const QString jm2 = ds.Str("JM2");
    ds.Close();
    // JM2 holds the day of the last reduction, written by ApplyReduction. Counting from it keeps
    // an edit from pulling the next one back: reduced on day 20 with an interval of 14, the good
    // is due on day 34, not on day 14.
    const QDate base = FromStored(jm2).isValid() ? FromStored(jm2) : c.date;
    const double cb1 = RoundTo(2, in.salePrice), czb = RoundTo(2, in.consignorPrice);
    const double pz = RoundTo(3, in.quantity);
    // Stock is the new received quantity less what was issued (RO): 6 received with 2 issued
    // leaves 4.
    if (!UpdateRowById("towary",
                       {{"Nazw", in.name},
                        {"JM", in.unit},
                        {"Gr", in.group},
                        {"PZ", pz},
                        {"STAN", RoundTo(3, pz - ro)},
                        {"CB1", cb1},
                        {"CN1", NetFromGross2(cb1, vat)},
                        {"na1", double(c.terms.prow)},
                        {"CzB", czb},
                        {"Cz", NetFromGross2(czb, vat)},
                        {"Dwaz", Stored(base.addDays(c.terms.pdni))},
                        {"DW", Stored(c.date)},
                        {"DZ", TodayText()},
                        {"RoCN", Stored(c.date.addDays(c.terms.czas))},
                        {"Nazw2", ConsignmentTermsTag(c.terms)},
                        {"UZ", CurrentUserAlias},
                        {"Akt", QString("T")}},
                       itemId) ||
        !tx.Commit()) {
        r.error = LastExecError;
        return r;
    }
    r.ok = true;
    r.id = itemId;
    return r;
}

// Marks the good cancelled, then removes the row altogether if its Wers is 0. A row with another
// Wers stays, hidden by the Anul tests of the queries.
bool DeleteConsignmentItem(const QString& itemId, QString* error) {
    Transaction tx;
    if (!tx.Started() ||
        !UpdateRowById("towary", {{"Anul", QString("T")}, {"Akt", QString("T")}}, itemId) ||
        !ExecSql("DELETE FROM " + Tab("towary") + " WHERE ID = ? AND Wers = 0", {itemId}) ||
        !tx.Commit())
        return Fail(error);
    return true;
}

// A failed query gives 0, just like a contract without goods; use ItemsValue where the difference
// matters.
double ContractItemsValue(const QString& docId) {
    double sum = 0;
    return ItemsValue(docId, sum) ? sum : 0;
}

bool StoreContractValue(const QString& docId, double value) {
    return UpdateRowById("dok", {{"Wart", value}, {"Akt", QString("T")}}, docId) != 0;
}

// Proposes the next free number among live, all-digit codes of exactly this length. Equal length
// makes the descending text order a numeric one, so the first row is the highest: with length 5
// and 00041 the result is 00042. No such code, or a failed query, gives 00001. Nothing is
// reserved; AddConsignmentItem checks the code again.
QString NextConsignmentCode(int length) {
    const int n = std::max(1, length);
    QVariantList p;
    const QString sql = "SELECT Kod FROM " + Tab("towary") + " WHERE " + DigitsOnly("Kod") +
                        " AND CHAR_LENGTH(Kod) = ? AND Anul <> ? ORDER BY Kod DESC";
    QString s = sql;
    // SQLite names the function LENGTH.
    if (DM1 && DM1->Dialect() == SqlDialect::SQLite) s.replace("CHAR_LENGTH(", "LENGTH(");
    TDataSet ds;
    // mid(7) cuts off the leading "SELECT " so that TOP 1 can be put in; the text above must keep
    // beginning with exactly that.
    if (!OpenQuery(ds, "SELECT TOP 1 " + s.mid(7), {n, kLive}) || ds.Eof())
        return PadZeros("1", n);
    return PadZeros(QString::number(VariantToInt(ds.Str("Kod")) + 1), n);
}

// ---- Price reduction

double ReducedPrice(double price, int percent) {
    // Rounds the price first and the result again: 19.99 less 15 percent is 16.9915, so 16.99.
    return RoundTo(2, (100 - percent) / 100.0 * RoundTo(2, price));
}

// Reads only and stores nothing. Interval, limit and percent come from the good's own terms in
// Nazw2, not from the current defaults. found stays false for an empty id, a failed query or a
// missing row. The reductions done and the limit are both returned but not compared here.
TReductionProposal ProposeReduction(const QString& itemId) {
    TReductionProposal p;
    TDataSet ds;
    if (itemId.isEmpty() ||
        !OpenQuery(ds, "SELECT ID, Nazw, Kat, CB1, CzB, na2, Nazw2 FROM " + Tab("towary") +
                           " WHERE ID = ?",
                   {itemId}) ||
        ds.Eof())
        return p;
    p.found = true;
    p.itemId = itemId;
    p.name = ds.Str("Nazw");
    p.contractNumber = ds.Str("Kat");
    p.done = int(VariantRound0(ds.Field("na2")));
    const QString terms = ds.Str("Nazw2");
    p.interval = VariantToInt(SafeTagValue(terms, "PDNI"));
    p.limit = VariantToInt(SafeTagValue(terms, "PMAX"));
    p.percent = int(VariantRound0(SafeTagValue(terms, "PPRO")));
    p.before = VariantRound2(ds.Field("CB1"));
    p.consignorBefore = VariantRound2(ds.Field("CzB"));
    p.after = ReducedPrice(p.before, p.percent);
    p.consignorAfter = ReducedPrice(p.consignorBefore, p.percent);
    return p;
}

// Takes the new prices as given, since they may differ from the proposal, but reads the count and
// current price again inside the transaction. The log entry and the changed good are committed
// together.
bool ApplyReduction(const TReductionProposal& p, const QString& percentText, double after,
                    double consignorAfter, const QDate& today, QString* error) {
    Transaction tx;
    TDataSet ds;
    if (!tx.Started() ||
        !OpenQuery(ds, "SELECT IDzam, Kat, CB1, CB2, na2, NVat, Nazw2 FROM " + Tab("towary") + " WHERE ID = ?",
                   {p.itemId}))
        return Fail(error);
    if (ds.Eof()) {
        if (error) *error = "Nie znaleziono towaru";
        return false;
    }
    const int number = int(VariantRound0(ds.Field("na2"))) + 1;
    const double cb1 = VariantRound2(ds.Field("CB1")), cb2 = VariantRound2(ds.Field("CB2"));
    const double vat = VatPercentOfLabel(ds.Str("NVat"));
    const int interval = VariantToInt(SafeTagValue(ds.Str("Nazw2"), "PDNI"));
    const QString contract = ds.Str("IDzam"), kat = ds.Str("Kat");
    ds.Close();
    const double newCb1 = RoundTo(2, after);
    // CB2 keeps the price before this reduction, JM2 the day of it, and Dwaz moves on by the
    // good's own interval.
    Row item{{"na2", double(number)},
             {"CB2", cb1},
             {"CB1", newCb1},
             {"CN1", NetFromGross2(newCb1, vat)},
             {"CzB", RoundTo(2, consignorAfter)},
             {"JM2", Stored(today)},
             {"Dwaz", Stored(today.addDays(interval))},
             {"Akt", QString("T")}};
    // CB2 is still 0 before the first reduction, so CB3 catches the original price once. From 100
    // to 90 and then 81: first CB3 = 100, CB2 = 100, CB1 = 90; then CB2 = 90, CB1 = 81, and CB3
    // stays 100.
    if (cb2 == 0) item << std::pair<QString, QVariant>("CB3", cb1);
    if (!InsertRow("ewid", {{"IDe", NewRecordId("PRZEC")},
                            {"IDzzs", p.itemId},
                            {"IDp", contract},
                            {"Str1", kat},
                            {"Ro", QString("PRZEC")},
                            {"Data", Stored(today)},
                            {"Okaz", "Przecena nr " + QString::number(number)},
                            {"iz", number},
                            {"Str2", percentText.left(50)},
                            {"Ce", RoundTo(2, p.before)},
                            {"Str3", FormatAmount(newCb1)},
                            {"UZ", CurrentUserAlias},
                            {"Akt", QString("T")},
                            {"Anul", QString("N")},
                            {"Wers", 0}}) ||
        !UpdateRowById("towary", item, p.itemId) || !tx.Commit())
        return Fail(error);
    return true;
}

// ---- Lists

TListQuery ConsignedGoodsQuery(const TGoodsFilter& f, const QDate& today) {
    // Parameters bind by position, so each condition must append its value in the same step as its
    // question mark.
    TListQuery q;
    // By code the page is read down the consigned kind's code index, whatever the statistics
    // say: they count the kinds as equally many, so the planner walked the code index of every
    // kind, past all the firm's own goods, to the few consigned ones.
    const QString hint = f.sort == 2 ? IndexedBy("towary", {"TU", "Kod", "ID"}) : QString();
    q.sql = "SELECT * FROM " + Tab("towary") + hint + " WHERE TU = 'M' AND Anul <> 'T'";
    if (!f.group.isEmpty()) {
        q.sql += " AND Gr = ?";
        q.params << f.group;
    }
    if (!f.consignor.isEmpty()) {
        q.sql += " AND Alias = ?";
        q.params << f.consignor;
    }
    // Strictly before today: a contract ending today is not yet over. The same holds for the
    // reduction date below.
    if (f.overContract) {
        q.sql += " AND RoCN < ?";
        q.params << Stored(today);
    }
    if (f.overReduction) {
        q.sql += " AND Dwaz < ?";
        q.params << Stored(today);
    }
    // Any other state means no filter. The value is passed as a number because CzBO is numeric,
    // unlike the contract's text status.
    if (f.state == 1 || f.state == 3 || f.state == 4 || f.state == 5) {
        q.sql += " AND CzBO = ?";
        q.params << double(f.state);
    }
    // The name pattern applies only while the list is sorted by name; under other sorts f.name is
    // ignored.
    if (f.sort == 1 && !f.name.isEmpty()) {
        q.sql += " AND " + LikeCI("Nazw");
        q.params << LikePattern(f.name);
    }
    if (f.withStock) q.sql += " AND STAN > 0";
    // ID closes each order so that rows with equal keys keep a fixed sequence.
    q.sql += f.sort == 2 ? " ORDER BY Kod, ID"
             : f.sort == 5 ? " ORDER BY Alias, ID"
             : f.sort == 6 ? " ORDER BY Kat, ID"
                           : " ORDER BY Nazw, ID";
    return q;
}

// columns is placed in the SQL as it stands, so it must be a plain column list; only the contract
// id is bound.
TListQuery ContractItemsQuery(const QString& contractId, const QString& columns) {
    // SQLite's statistics take the mostly empty link for one that every card shares and would
    // read every card in key order; ordered by the contract first (all of one, so by ID), so that
    // Firebird sorts the contract's goods instead of walking every card's key.
    return {"SELECT " + columns + " FROM " + Tab("towary") + IndexedBy("towary", {"IDzam"}) +
                " WHERE IDzam = ? AND Anul <> 'T' ORDER BY IDzam, ID",
            {contractId}};
}

TListQuery ContractListQuery(const TContractFilter& f, const QDate& today) {
    TListQuery q;
    q.sql = "SELECT * FROM " + Tab("dok") + " WHERE Typ = 'KOM'";
    if (f.overReduction) {
        q.sql += " AND Dnext < ?";
        q.params << Stored(today);
    }
    if (f.overContract) {
        q.sql += " AND Tpl < ?";
        q.params << Stored(today);
    }
    // Compares the full name in Nazw, whereas the goods list compares Alias, the name's first line
    // cut to 50 characters.
    if (!f.consignor.isEmpty()) {
        q.sql += " AND Nazw = ?";
        q.params << f.consignor;
    }
    if (f.state == 1 || f.state == 3 || f.state == 4 || f.state == 5) {
        q.sql += " AND status = ?";
        q.params << QString::number(f.state);
    }
    // Finds the contracts that have a good with exactly this code, through the goods' link IDzam.
    if (!f.goodsCode.isEmpty()) {
        q.sql += " AND ID IN (SELECT IDzam FROM " + Tab("towary") + " WHERE Kod = ?)";
        q.params << f.goodsCode;
    }
    q.sql += f.sort == 2 ? " ORDER BY Nazw, ID" : " ORDER BY Rej, Rok, Nr, ID";
    return q;
}

}  // namespace trovela
