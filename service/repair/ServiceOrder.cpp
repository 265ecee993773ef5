/*
 * Loads, saves, deletes, lists and exports service orders, each a header row in dok with line rows
 * in spec. A save writes the header first and then lets WriteLines compare the given lines with
 * the stored ones, dropping, changing or inserting them. Stock postings and the marks on copied WZ
 * lines happen inside those line steps, so they belong to the same unit of work as the rows.
 * Helpers return false on failure and leave the text in the shared LastExecError, which the public
 * functions pass on. The list functions build SQL text and its parameters side by side, in the
 * same order.
 */
#include "service/repair/ServiceOrder.h"

#include <QHash>
#include <QSet>
#include <cmath>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/Texts.h"
#include "core/Values.h"
#include "core/forms/SqlRowModel.h"
#include "database/Schema.h"
#include "database/SearchIndex.h"
#include "printing/builders/ServiceOrderPrints.h"
#include "shell/Tdane.h"
#include "warehouse/StockNumbering.h"

namespace trovela {

namespace {

// The value is the mark of a cancelled row; bound to the "not equal" test it leaves the rows still
// in force.
const QString kLive = QStringLiteral("T");  // compared with Anul <> ?

// The result is false in every case, so a caller can report and leave in one statement. Without a
// text the one left by the failed call stands; error may be null when the failure is only passed
// up.
bool Fail(QString* error, const QString& text = {}) {
    if (!text.isEmpty()) LastExecError = text;
    if (error) *error = LastExecError;
    return false;
}

// 5 March 2024 becomes "20240305", so sorting the text sorts by date. An invalid date gives a null
// string, which the loader takes as "no date".
QString Stored(const QDate& d) { return d.isValid() ? d.toString("yyyyMMdd") : QString(); }

// One wording serves the check before the source is marked, the check after it, and the test for
// the same source twice in one order.
QString SourceChangedText(const QString& code) {
    return "Pozycja " + code +
           " dokumentu źródłowego została w międzyczasie zmieniona, usunięta lub zafakturowana";
}

// What a stored line took and how: goods taken off stock (a line of its own that is not marked
// as having moved none), or the units of a WZ line it copies.
struct TStoredLine {
    QString id, code, warehouse, source, ka, nrR, data;
    double qty = 0;
    double taken = 0;  // stock this line took (given back when it goes)
};

// Reads columns by name, so whatever is used here must also be in the column list of
// ReadStoredLines.
TStoredLine StoredLineFrom(const TDataSet& ds) {
    TStoredLine s;
    s.id = ds.Str("ID");
    s.code = ds.Str("Kod");
    // The same fallback as in InsertLine: goods are given back to the warehouse they were taken
    // from.
    s.warehouse = ds.Str("Mag").isEmpty() ? QString("1") : ds.Str("Mag");
    s.source = ds.Str("IDzr");
    s.ka = ds.Str("KA").trimmed();
    s.qty = VariantRound3(ds.Field("il"));
    // Two kinds of line count as having taken nothing: a copy (IDzr filled) and a line whose KA is
    // empty or "0". Otherwise il 5 with ilzr 2 gives taken 3.
    if (s.source.isEmpty() && s.ka != "0" && !s.ka.isEmpty())
        s.taken = RoundTo(3, s.qty - VariantRound3(ds.Field("ilzr")));
    return s;
}

// Moves stock of the code: q > 0 takes q off stock, q < 0 gives it back. A goods line whose card
// is gone cannot take its stock: refused.
bool PostTaken(const QString& warehouse, const QString& code, double q) {
    // Callers pass 0 for a line that moves nothing, so this is a success without a posting.
    if (q == 0 || code.isEmpty()) return true;
    if (!Fkontrol) return Fail(nullptr, "Brak usług wspólnych");
    const StockPosting p = Fkontrol->PostStockMovement(warehouse, code, 0, 0, q, -q, 0, "ZLEC", "N");
    // A missing card stops only a taking. On a give-back (q below 0) it is passed over, so a line
    // whose card has gone can still be dropped.
    if (p.outcome == PostingOutcome::Failed || (p.outcome == PostingOutcome::NotFound && q > 0)) {
        LastExecError = p.Text;
        return false;
    }
    return true;
}

// The copy takes the units of its WZ line: the line is marked as passed on (KA "0", Ro = il),
// only while it is live and not settled, invoiced or attached. Answers the source's KA and
// quantity.
bool TakeSource(const TServiceLine& l, QString& ka, double& qty) {
    TDataSet ds;
    // KA and il are read before the update overwrites KA; the copy stores the old KA, and
    // ReturnSource needs it to undo the marking.
    if (!OpenQuery(ds, "SELECT KA, il, Ro, Anul FROM " + Tab("spec") + " WHERE ID = ?", {l.sourceLine}))
        return false;
    if (ds.Eof() || ds.Str("Anul") == "T" || VariantRound3(ds.Field("Ro")) != 0)
        return Fail(nullptr, SourceChangedText(l.code));
    ka = ds.Str("KA").trimmed();
    qty = VariantRound3(ds.Field("il"));
    ds.Close();
    // The conditions just tested are repeated in the update, because another station may take the
    // line between the read and the write.
    if (ExecSql("UPDATE " + Tab("spec") +
                    " SET KA = '0', Ro = il, Akt = 'T' WHERE ID = ? AND Anul <> 'T' AND "
                    "COALESCE(Ro, 0) = 0",
                {l.sourceLine}) != 1)
        return false;
    // The 1 from ExecSql tells only that the statement ran. No row affected means the line changed
    // in between, and the save is refused.
    if (LastRowsAffected() == 0) return Fail(nullptr, SourceChangedText(l.code));
    return true;
}

// The copy gives its units back to its WZ line, unless an invoice has taken them from the copy.
bool ReturnSource(const TStoredLine& s) {
    // A source with KA "3" and il 4 was set to KA "0", Ro 4 when taken; returning it restores "3"
    // and 0. A copy whose own KA is "0" has passed its units on, so its source stays taken.
    if (s.source.isEmpty() || s.ka == "0") return true;
    return ExecSql("UPDATE " + Tab("spec") + " SET KA = ?, Ro = 0, Akt = 'T' WHERE ID = ?",
                   {s.ka.isEmpty() ? QVariant(QString()) : QVariant(s.ka), s.source}) == 1;
}

// Marks a line cancelled and removes it where no exchange carried it.
bool DropLine(const TStoredLine& s) {
    // What the line took is given back while its stored values are still at hand; if either step
    // fails, the row is left alone.
    if (!PostTaken(s.warehouse, s.code, -s.taken) || !ReturnSource(s)) return false;
    // The cancel mark comes first because the delete matches only rows with Wers 0; another row
    // stays behind, marked as cancelled and changed.
    return ExecSql("UPDATE " + Tab("spec") + " SET Anul = 'T', Akt = 'T' WHERE ID = ?", {s.id}) == 1 &&
           ExecSql("DELETE FROM " + Tab("spec") + " WHERE ID = ? AND Wers = 0", {s.id}) == 1;
}

// The columns shared by insert and change. ID, IDpz, Mag, IDzr, IDt and KA are absent, so a change
// leaves them as first stored. Alias and Data repeat the order's, so each save carries a new
// client or date to the lines it keeps.
Row LineColumns(const TServiceOrder& o, const TServiceLine& l, const QString& nrR) {
    return {{"NrR", nrR},
            {"Kod", VariantToStr(l.code)},
            {"Nazw", VariantToStr(l.name)},
            {"TU", l.tu},
            {"dwaz", l.kind == ServiceLineKind::Transport ? QString("T") : QString()},
            {"il", RoundTo(3, l.qty)},
            {"CN", l.net},
            {"CB", l.gross},
            {"Cena", l.price},
            {"Cz", RoundTo(2, l.purchase)},
            {"NB", l.priceBasis},
            {"JM", l.unit},
            {"NVat", l.vatLabel},
            {"VAT", l.vat},
            {"stVAT", l.vatKind},
            {"Alias", VariantToStr(o.alias)},
            {"Data", Stored(o.date)},
            {"Kat", QString()},
            {"UZ", CurrentUserAlias},
            {"LOK", LocationNumber},
            {"Akt", QString("T")}};
}

// Hands back in written the quantity really stored, which for a copy is the source's and not the
// one in l.
bool InsertLine(const TServiceOrder& o, const TServiceLine& l, const QString& nrR, double& written) {
    // A line may arrive with an ID given beforehand, as the copies from CopiesOfIssueLines do;
    // only a line without one gets a new ID here.
    Row r{{"ID", l.id.isEmpty() ? NewRecordId("Z") : l.id},
          {"Typ", QString("ZLEC")},
          {"PR", QString("R")},
          {"Poz", 1},
          {"IDpz", o.id},
          {"IDf", QString()},
          {"IDpar", QString()},
          {"Mag", l.warehouse.isEmpty() ? QString("1") : l.warehouse},
          {"Pkw", QString()},
          {"Gr", QString()},
          {"PrRab", 0.0},
          {"Waga", 0.0},
          {"Wal", QString("PLN")},
          {"Kurs", 1.0},
          {"przel", 1.0},
          {"Anul", QString("N")},
          {"Wers", 0}};
    if (!l.goodsId.isEmpty()) r << std::pair{QString("IDt"), QVariant(l.goodsId)};
    // "3" marks goods this line takes off stock and "0" a line that moves none; StoredLineFrom
    // later decides from this mark what to give back. For a copy, TakeSource replaces it with the
    // source's KA.
    QString ka = l.fromStock ? "3" : "0";
    double qty = l.qty;
    if (l.IsCopy()) {
        // The source is claimed before the row is inserted, so a refused source leaves no copy
        // behind it.
        if (!TakeSource(l, ka, qty)) return false;
        r << std::pair{QString("IDzr"), QVariant(l.sourceLine)}
          << std::pair{QString("rejpz"), QVariant(l.sourceNumber)};
    }
    r << std::pair{QString("KA"), QVariant(ka)};
    // A working copy carries the quantity to LineColumns, as l is constant: 2 typed against a
    // source of 5 is stored as 5.
    TServiceLine copy = l;
    copy.qty = qty;
    written = qty;
    r << LineColumns(o, copy, nrR);
    if (InsertRow("spec", r) != 1) return false;
    // Only a line of its own from stock posts a movement. A copy posts none, since it stands for
    // units of its WZ line.
    return l.fromStock && !l.IsCopy() ? PostTaken(copy.warehouse, copy.code, RoundTo(3, qty)) : true;
}

bool ChangeLine(const TServiceOrder& o, const TServiceLine& l, const TStoredLine& s,
                const QString& nrR, double& written) {
    TServiceLine c = l;
    if (l.IsCopy()) c.qty = s.qty;  // a copy carries the units of its source, no more, no less
    written = c.qty;
    // The old quantity goes back in full before the new one is taken, so a changed code and a
    // changed quantity follow one path. With 5 of A stored and 3 of B given, A gets 5 back and B
    // loses 3. The warehouse is the stored one both times, because a change does not rewrite Mag.
    if (!PostTaken(s.warehouse, s.code, -s.taken)) return false;
    if (UpdateRowById("spec", LineColumns(o, c, nrR), s.id) != 1) return false;
    // A line that took goods off stock takes them again by its new code and quantity; a line
    // that took none (made by hand, copied, or passed on to an invoice) takes none.
    return PostTaken(s.warehouse, c.code, s.taken != 0 ? RoundTo(3, c.qty) : 0);
}

// Reads all rows into memory before the callers start to change the same table. Rows are appended
// to out, so it should come in empty.
bool ReadStoredLines(const QString& orderId, QList<TStoredLine>& out) {
    TDataSet ds;
    QVariantList params;
    const QString sql = ServiceOrderLinesSql("ID, Kod, Mag, IDzr, KA, il, ilzr", "ID", orderId, params);
    if (!OpenQuery(ds, sql, params)) return false;
    for (; !ds.Eof(); ds.Next()) out << StoredLineFrom(ds);
    return true;
}

// The client the order names: by ID, else a live client of the alias, else a new one.
bool ResolveClient(const TServiceOrder& o, QString& clientId) {
    // An ID given with the order is kept as long as the alias is blank or belongs to a live
    // client. With a blank alias and no ID the order is saved without a client.
    clientId = o.clientId;
    if (o.alias.trimmed().isEmpty()) return true;
    {
        // The inner block ends the dataset's life before the insert below.
        TDataSet ds;
        if (!OpenQuery(ds, "SELECT ID FROM " + Tab("klienci") + " WHERE Alias = ? AND Anul <> ? ORDER BY ID",
                       {VariantToStr(o.alias), kLive}))
            return false;
        if (!ds.Eof()) {
            // If several live clients share the alias, the one with the lowest ID is used, and
            // only when the order named none.
            if (clientId.isEmpty()) clientId = ds.Str("ID");
            return true;
        }
    }
    // Reached whenever no live client bears the alias, also if the order came with an ID; the new
    // ID then takes its place.
    clientId = NewRecordId("K");
    // One typed number serves both kinds of client: it goes to NIP for a firm and to Reg for a
    // person.
    Row r{{"ID", clientId},
          {"Rodz", QString("o")},
          {"Alias", VariantToStr(o.alias)},
          {"Nazw", VariantToStrApos(o.name)},
          {"REGPES", IdKindCode(o.firm ? 0 : 1)},
          {o.firm ? "NIP" : "Reg", o.nip},
          {"Ulic", o.street},
          {"KodP", o.postal},
          {"Mias", o.town},
          {"Mail", o.mail},
          {"T1", o.phone},
          {"UZ", CurrentUserAlias},
          {"DZ", NowStampText()},
          {"Akt", QString("T")},
          {"Anul", QString("N")},
          {"Wers", 0}};
    return InsertRow("klienci", r) == 1;
}

// LoadServiceOrder reads these columns back, so the two must change together. Several hold
// something other than their name suggests: kraj the phone, BankS the hours, and Reg a flag, "0"
// for a firm and "1" for a person. An empty Tpl or Dpl is how a missing deadline or inspection is
// stored. Rej and Nr are not here, so saving again does not renumber. Wart is figured from the
// lines as given and may be corrected once they are stored.
Row HeaderEverySave(const TServiceOrder& o, const QString& clientId) {
    return {{"Dwy", Stored(o.date)},
            {"Tpl", o.withDeadline ? Stored(o.deadline) : QString()},
            {"BankS", VariantToStr(o.hours)},
            {"Dpl", o.inspected ? Stored(o.inspection) : QString()},
            {"Inf", DeviceTags(o.device)},
            {"Nazw2", ServiceSubjectText(o.device, o.subjectFlags).left(240)},
            {"IDk", clientId},
            {"Alias", VariantToStr(o.alias)},
            {"NIP", VariantToStr(o.nip)},
            {"NIPx", QString()},
            {"Nazw", VariantToStrApos(o.name)},
            {"KodP", o.postal},
            {"Mias", o.town},
            {"Ulic", o.street},
            {"Mail", o.mail},
            {"kraj", o.phone},
            {"Reg", o.firm ? QString("0") : QString("1")},
            {"WSK", o.priority ? QString("P") : QString()},
            {"Gr", VariantToStr(o.seller)},
            {"AlOdb", VariantToStr(o.sellerOrder)},
            {"Wart", ServiceTotals(o.lines).gross},
            {"Notk", RemarksTags(o.remarks)},
            {"osWy", o.signatory},
            {"OW", o.technician},
            {"NB", o.priceBasis},
            {"UZ", CurrentUserAlias},
            {"Akt", QString("T")}};
}

// The lines of the order against the stored ones; *written gets them with the quantities stored.
bool WriteLines(const TServiceOrder& o, const QString& nrR, QList<TServiceLine>* written) {
    // Lines are matched by ID. With A and B stored and B and C given, A is dropped, B changed and
    // C inserted.
    QList<TStoredLine> stored;
    if (!ReadStoredLines(o.id, stored)) return false;
    QHash<QString, int> byId;
    for (int i = 0; i < stored.size(); ++i) byId.insert(stored[i].id, i);
    // Holds IDs found on both sides. A given line whose ID is not among the stored ones is a new
    // line, not an error.
    QSet<QString> kept;
    for (const TServiceLine& l : o.lines)
        if (!l.id.isEmpty() && byId.contains(l.id)) kept.insert(l.id);
    // Dropped lines first, so that what they give back is there for the lines that take it.
    for (const TStoredLine& s : stored)
        if (!kept.contains(s.id) && !DropLine(s)) return false;
    // A WZ line may be copied once in an order. The test is made here because kept copies do not
    // pass through TakeSource, which would refuse a second taking. A source freed by a dropped
    // copy can be taken again in the same save.
    QSet<QString> sources;
    for (const TServiceLine& l : o.lines) {
        if (l.IsCopy()) {
            if (sources.contains(l.sourceLine)) return Fail(nullptr, SourceChangedText(l.code));
            sources.insert(l.sourceLine);
        }
        // ChangeLine and InsertLine set w.qty through their last argument, so the list handed back
        // carries the quantities stored, from which the order's value is then worked out.
        TServiceLine w = l;
        if (kept.contains(l.id)) {
            if (!ChangeLine(o, l, stored[byId.value(l.id)], nrR, w.qty)) return false;
        } else if (!InsertLine(o, l, nrR, w.qty)) {
            return false;
        }
        *written << w;
    }
    return true;
}

// Updates the entry the order points to, or adds one with a new ID, and hands the ID used back in
// deviceId.
bool RegisterDevice(const TServiceOrder& o, const QString& clientId, QString& deviceId) {
    const QStringList& cols = DeviceRegisterColumns();
    // These columns are written by both update and insert. Client, alias, model and date are only
    // in the insert, so a later save leaves them as first registered.
    Row every;
    for (int i = 0; i < kDeviceFieldCount; ++i) every << std::pair{cols[i], QVariant(o.device.fields.value(i))};
    QString opis;
    // Features are tagged as in DeviceTags: "C" and the feature's name form the tag around its
    // value.
    for (const auto& f : o.device.features) opis += MakeTag(f.second, "C" + f.first);
    every << std::pair{QString("Opis"), QVariant(opis)} << std::pair{QString("UZ"), QVariant(CurrentUserAlias)}
          << std::pair{QString("Akt"), QVariant(QString("T"))};
    if (!o.deviceId.isEmpty()) {
        // The entry may have gone since the order got its ID. A count of 0 leads on to the insert,
        // while an invalid result means the query failed and stops the save.
        const QVariant n =
            QueryValue("SELECT COUNT(*) FROM " + Tab("ewid") + " WHERE IDe = ?", {o.deviceId});
        if (!n.isValid()) return false;
        if (n.toLongLong() > 0) {
            deviceId = o.deviceId;
            return UpdateRows("ewid", every, "IDe = ?", {o.deviceId}) == 1;
        }
    }
    deviceId = NewRecordId("u");
    Row r{{"IDe", deviceId},
          {"Ro", QString("u")},
          {"IDzzs", clientId},
          {"Alias", VariantToStr(o.alias)},
          {"Co", VariantToStr(o.device.model).left(240)},
          {"Data", Stored(o.date)},
          {"Str6", QString()},
          {"Anul", QString("N")},
          {"Wers", 0}};
    r << every;
    return InsertRow("ewid", r) == 1;
}

}  // namespace

// ---- the device ------------------------------------------------------------------------------

const QStringList& DeviceFieldTags() {
    // This list, the caption keys and the register columns run in parallel: position i of each
    // belongs to fields[i], and each must have at least kDeviceFieldCount entries. The tags are
    // stored in Inf, so a renamed one would no longer find the values already saved.
    static const QStringList t{"MARK", "NR", "SN", "FN", "GW", "DZ", "RP"};
    return t;
}
const QStringList& DeviceCaptionKeys() {
    // Same order as the tags, but the first key is MA where the tag is MARK, so neither list can
    // stand in for the other.
    static const QStringList t{"MA", "NR", "SN", "FN", "GW", "DZ", "RP"};
    return t;
}
const QStringList& DeviceRegisterColumns() {
    // Str6 is skipped on purpose of position: the sixth field goes to Str7 and the seventh to
    // Pacz, while RegisterDevice sets Str6 to empty on insert.
    static const QStringList t{"Str1", "Str2", "Str3", "Str4", "Str5", "Str7", "Pacz"};
    return t;
}

// MakeTag takes the value first and the tag second. The two fixed texts are also what the export
// shows, not just flags.
QString DeviceTags(const TServiceDevice& d) {
    QString t = MakeTag(d.warranty ? "Gwarancyjna" : "Pogwarancyjna", "TYPN") +
                MakeTag(d.atClient ? "U klienta" : "Serwis", "MIEN") + MakeTag(d.model, "NAZW");
    for (int i = 0; i < kDeviceFieldCount; ++i) t += MakeTag(d.fields.value(i), DeviceFieldTags()[i]);
    for (const auto& f : d.features) t += MakeTag(f.second, "C" + f.first);
    return t;
}

// Only the first letter of the two fixed texts is tested: G for under warranty, U for at the
// client's. Any other start reads as false. Features come back only for the names given, in their
// order.
TServiceDevice DeviceFromTags(const QString& inf, const QStringList& featureNames) {
    TServiceDevice d;
    d.warranty = GetTagValue(inf, "TYPN").startsWith('G');
    d.atClient = GetTagValue(inf, "MIEN").startsWith('U');
    d.model = GetTagValue(inf, "NAZW");
    for (int i = 0; i < kDeviceFieldCount; ++i) d.fields[i] = GetTagValue(inf, DeviceFieldTags()[i]);
    for (const QString& n : featureNames) d.features << qMakePair(n, GetTagValue(inf, "C" + n));
    return d;
}

// Position 0 of flags stands for the model and 1 to 5 for the first five fields. "TTFFFF" with
// model X1 and first field Brand gives "X1 Brand ", with the trailing space. Flags shorter than
// six characters count as off beyond their end.
QString ServiceSubjectText(const TServiceDevice& d, const QString& flags) {
    const auto on = [&](int i) { return flags.mid(i, 1) == "T"; };
    QString t;
    if (on(0)) t += d.model + " ";
    for (int i = 0; i < 4; ++i)
        if (on(i + 1)) t += d.fields.value(i) + " ";
    if (on(5)) t += d.fields.value(4);
    return t;
}

QString ServiceSetting(const QString& tag) { return ServiceSettingTag(tag); }

QString DeviceModelCaption() { return ServiceSetting("MO"); }

// Position i labels fields[i], as the keys are in field order.
QStringList DeviceFieldCaptions() {
    QStringList c;
    for (const QString& k : DeviceCaptionKeys()) c << ServiceSetting(k);
    return c;
}

// Takes the entries of LVo with NrValue 0 and a name, each name once, in the order first met.
// Without dane the list is empty, and a device read with it has no features.
QStringList GoodsFeatureNames() {
    QStringList names;
    if (!dane) return names;
    for (const FeatureEntry& f : dane->LVo)
        if (f.NrValue() == 0 && !f.Nopc.isEmpty() && !names.contains(f.Nopc)) names << f.Nopc;
    return names;
}

// ---- remarks ---------------------------------------------------------------------------------

QString RemarksTags(const TServiceRemarks& r) {
    return MakeTag(r.note, "NO") + MakeTag(r.fault, "OP") + MakeTag(r.remarks, "UW") +
           MakeTag(r.equipment, "WY");
}

TServiceRemarks RemarksFromTags(const QString& notk) {
    // The values are filled by position, so they must follow the member order of TServiceRemarks:
    // note, fault, remarks, equipment.
    return {GetTagValue(notk, "NO"), GetTagValue(notk, "OP"), GetTagValue(notk, "UW"),
            GetTagValue(notk, "WY")};
}

// ---- lines -----------------------------------------------------------------------------------

ServiceLineKind LineKindOf(const QString& tu, const QString& dwaz) {
    // TU decides first: "T" is a part whatever dwaz holds. Only for the rest does a filled dwaz
    // mean transport, which is what LineColumns writes for that kind.
    if (tu == "T") return ServiceLineKind::Part;
    return dwaz.trimmed().isEmpty() ? ServiceLineKind::Labour : ServiceLineKind::Transport;
}

// The line's vat must be set beforehand, since the other price is derived from it. The typed price
// is rounded first: 99.999 on basis "B" gives gross and price 100.00, and net is worked out from
// 100.00. Any basis but "B" counts as "N".
void SetLinePrices(TServiceLine& l, double typedPrice, const QString& basis) {
    l.priceBasis = basis == "B" ? "B" : "N";
    if (l.priceBasis == "B") {
        l.gross = RoundTo(2, typedPrice);
        l.net = NetFromGross2(l.gross, l.vat);
        l.price = l.gross;
    } else {
        l.net = RoundTo(2, typedPrice);
        l.gross = GrossFromNet2(l.net, l.vat);
        l.price = l.net;
    }
}

// Both factors are rounded before they are multiplied, so the value agrees with the stored
// figures: 1.2344 at 100.00 counts as 1.234 and gives 123.40, not 123.44.
double LineNetValue(const TServiceLine& l) { return RoundTo(2, RoundTo(3, l.qty) * RoundTo(2, l.net)); }
double LineGrossValue(const TServiceLine& l) {
    return RoundTo(2, RoundTo(3, l.qty) * RoundTo(2, l.gross));
}

// Adds up rounded line values, gross apart from net, so gross is not recomputed from the net
// total. Rounding after each addition keeps binary remainders out of the sums, which
// SaveServiceOrder compares for equality.
TServiceTotals ServiceTotals(const QList<TServiceLine>& lines) {
    TServiceTotals t;
    for (const TServiceLine& l : lines) {
        t.net = RoundTo(2, t.net + LineNetValue(l));
        t.gross = RoundTo(2, t.gross + LineGrossValue(l));
    }
    return t;
}

// ---- the order -------------------------------------------------------------------------------

QString ServiceOrderLinesSql(const QString& columns, const QString& orderBy, const QString& orderId,
                             QVariantList& params) {
    // The order's ID reaches the query through params, while columns and orderBy go into the text
    // as they stand and so must come from code, not from typed input.
    return "SELECT * FROM " + DocumentLinesSql(columns, orderId, params) + " ORDER BY " + orderBy;
}

bool LoadServiceOrder(const QString& id, TServiceOrder& o, QString* error) {
    TDataSet ds;
    // The lookup is by ID alone, so a cancelled header still in the table is loaded too.
    if (!OpenQuery(ds, "SELECT * FROM " + Tab("dok") + " WHERE ID = ?", {id})) return Fail(error);
    if (ds.Eof()) return Fail(error, "Nie znaleziono zlecenia");
    // The caller's object is reset only once the header is found. Members not read below, deviceId
    // among them, go back to their defaults.
    o = TServiceOrder{};
    o.id = id;
    o.isNew = false;
    o.rej = ds.Str("Rej");
    o.nr = int(ds.Int("Nr"));
    o.nrR = ds.Str("NrR");
    o.date = StoredDateToDate(ds.Str("Dwy")).date();
    o.status = ds.Str("status");
    o.clientId = ds.Str("IDk");
    o.alias = ds.Str("Alias");
    o.name = VariantToStrApos(ds.Field("Nazw"));
    o.nip = ds.Str("NIP");
    o.postal = ds.Str("KodP");
    o.town = ds.Str("Mias");
    o.street = ds.Str("Ulic");
    o.mail = ds.Str("Mail");
    o.phone = ds.Str("kraj");
    o.firm = ds.Str("Reg") == "0";
    o.withDeadline = !ds.Str("Tpl").isEmpty();
    if (o.withDeadline) o.deadline = StoredDateToDate(ds.Str("Tpl")).date();
    o.hours = ds.Str("BankS");
    o.inspected = !ds.Str("Dpl").isEmpty();
    if (o.inspected) o.inspection = StoredDateToDate(ds.Str("Dpl")).date();
    o.priority = ds.Str("WSK") == "P";
    o.device = DeviceFromTags(ds.Str("Inf"), GoodsFeatureNames());
    o.remarks = RemarksFromTags(ds.Str("Notk"));
    o.seller = ds.Str("Gr");
    o.sellerOrder = ds.Str("AlOdb");
    o.signatory = ds.Str("osWy");
    o.technician = ds.Str("OW");
    // A header basis other than "N" reads as "B", whereas a line with an empty basis reads as "N"
    // further down.
    o.priceBasis = ds.Str("NB") == "N" ? "N" : "B";
    ds.Close();
    TDataSet ls;
    QVariantList params;
    if (!OpenQuery(ls, ServiceOrderLinesSql("*", "ID", id, params), params)) return Fail(error);
    for (; !ls.Eof(); ls.Next()) {
        TServiceLine l;
        l.id = ls.Str("ID");
        l.tu = ls.Str("TU") == "T" ? "T" : "U";
        l.kind = LineKindOf(ls.Str("TU"), ls.Str("dwaz"));
        l.code = ls.Str("Kod");
        l.name = ls.Str("Nazw");
        l.unit = ls.Str("JM");
        l.vatLabel = ls.Str("NVat");
        l.vat = ls.Float("VAT");
        l.vatKind = int(ls.Int("stVAT"));
        l.warehouse = ls.Str("Mag").isEmpty() ? QString("1") : ls.Str("Mag");
        l.goodsId = ls.Str("IDt");
        l.qty = VariantRound3(ls.Field("il"));
        l.net = VariantRound2(ls.Field("CN"));
        l.gross = VariantRound2(ls.Field("CB"));
        l.price = ls.Float("Cena");
        l.purchase = VariantRound2(ls.Field("Cz"));
        l.priceBasis = ls.Str("NB").isEmpty() ? QString("N") : ls.Str("NB");
        l.sourceLine = ls.Str("IDzr");
        l.sourceNumber = ls.Str("rejpz");
        // A copy can carry KA "3" taken over from its source, so the mark alone is not enough; the
        // line must also have no source.
        l.fromStock = l.sourceLine.isEmpty() && ls.Str("KA").trimmed() == "3";
        o.lines << l;
    }
    return true;
}

// An empty result means no objection: the alias is blank or free, the lookup failed, or the client
// found has exactly the same name.
QString AliasRefusal(const QString& alias, const QString& name) {
    if (alias.trimmed().isEmpty()) return {};
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT Nazw FROM " + Tab("klienci") + " WHERE Alias = ? AND Anul <> ?",
                   {VariantToStr(alias), kLive}) ||
        ds.Eof())
        return {};
    const QString other = VariantToStrApos(ds.Field("Nazw"));
    if (other == name) return {};
    return "Nazwa krótka " + alias + " należy do klienta " + other + "\r\r" + "Należy ją zmienić";
}

TServiceSave SaveServiceOrder(const TServiceOrder& o) {
    TServiceSave r;
    // The lambdas below fill these by reference; the IDs reach the result only at the end, so a
    // refused save reports neither.
    QString clientId, deviceId, error;
    bool brandAdded = false;
    // What both a new and a stored order write besides the header's own columns.
    const auto rest = [&](const QString& nrR) -> bool {
        QList<TServiceLine> written;
        // The header row must exist by now: the value is corrected through its ID.
        if (!WriteLines(o, nrR, &written)) return false;
        // A copy carries what its source holds at the save: the value follows the lines stored.
        const double value = ServiceTotals(written).gross;
        // If a copy was given as 2 at 10.00 but its source holds 5, the header was written with
        // 20.00 and is set to 50.00 here.
        if (value != ServiceTotals(o.lines).gross &&
            UpdateRowById("dok", {{"Wart", value}}, o.id) != 1)
            return false;
        if (o.registerDevice && !RegisterDevice(o, clientId, deviceId)) return false;
        // The first device field is the brand; a non-empty one is entered in the ZMA dictionary as
        // part of the same save.
        const QString brand = o.device.fields.value(0).trimmed();
        if (!brand.isEmpty() && Fkontrol &&
            !Fkontrol->EnsureDictionaryEntry("ZMA", brand, &brandAdded))
            return false;
        return true;
    };
    if (o.isNew) {
        // The numbering routine calls the work below with the number to use, so header and lines
        // are written under that number.
        const NumberedSave s = SaveMemberNumbered(
            NumberingMember("ZLEC"), o.rej, o.date, o.nr, [&](const DocumentNumber& n) {
                // Cleared on entry so that, if the work is run again, nothing is carried over from
                // a failed run.
                brandAdded = false;
                error.clear();
                if (!ResolveClient(o, clientId)) {
                    // The text is kept at once, because statements run after the failure could
                    // overwrite LastExecError.
                    error = LastExecError;
                    return false;
                }
                // The ID comes from the caller and must be set, since the lines point to it
                // through IDpz. Status "1" puts a new order on page 0 of the list.
                Row h{{"ID", o.id},        {"Typ", QString("ZLEC")}, {"Anul", QString("N")},
                      {"Wers", 0},         {"Rej", n.Rej},           {"Nr", n.Nr},
                      {"Rok", n.Rok},      {"Mc", n.Mc},             {"NrR", n.NrR},
                      {"status", QString("1")}, {"LOK", LocationNumber}};
                h << HeaderEverySave(o, clientId);
                if (InsertRow("dok", h) != 1) {
                    error = LastExecError;
                    return false;
                }
                r.nrR = n.NrR;
                if (rest(n.NrR)) return true;
                error = LastExecError;
                return false;
            });
        if (!s.ok) {
            // The refusal of a typed number, else what the work met, else the transaction's.
            r.error = s.error.startsWith("Dokument z nr") || error.isEmpty() ? s.error : error;
            if (r.error.isEmpty()) r.error = LastExecError;
            return r;
        }
    } else {
        Transaction tx;
        TDataSet ds;
        // The header's row is locked before anything is read: a station deleting the order
        // meanwhile is waited for, and the order is then found gone.
        if (!tx.Started() ||
            ExecSql("UPDATE " + Tab("dok") + " SET Akt = 'T' WHERE ID = ? AND Anul <> ?", {o.id, kLive}) != 1 ||
            !OpenQuery(ds, "SELECT NrR FROM " + Tab("dok") + " WHERE ID = ? AND Anul <> ?", {o.id, kLive})) {
            r.error = LastExecError;
            return r;
        }
        if (ds.Eof()) {
            r.error = "Nie znaleziono zlecenia";
            return r;
        }
        // The number comes from the stored row, not from o, so the lines keep the one the order
        // was saved under.
        r.nrR = ds.Str("NrR");
        ds.Close();
        // The client comes first because the header stores its ID, and the commit comes last; the
        // first failure skips all that follows.
        if (!ResolveClient(o, clientId) || UpdateRowById("dok", HeaderEverySave(o, clientId), o.id) != 1 ||
            !rest(r.nrR) || !tx.Commit()) {
            r.error = LastExecError;
            r.nrR.clear();
            return r;
        }
    }
    r.ok = true;
    r.clientId = clientId;
    r.deviceId = deviceId;
    r.brandAdded = brandAdded;
    // Only a save that went through gets here, so the settings are read again with the new brand
    // already stored.
    if (brandAdded && dane) dane->LoadSettings();
    return r;
}

bool DeleteServiceOrder(const QString& id, QString* error) {
    // An order without an ID was not stored, so there is nothing to undo.
    if (id.isEmpty()) return true;
    Transaction tx;
    // The header is marked first: its row's lock makes a second station deleting the order (or
    // saving it) wait, and then find it deleted, before it reads the lines to give back.
    if (!tx.Started() ||
        ExecSql("UPDATE " + Tab("dok") + " SET Anul = 'T', Akt = 'T' WHERE ID = ? AND Anul <> 'T'",
                {id}) != 1)
        return Fail(error);
    if (LastRowsAffected() == 0) return true;  // deleted meanwhile: its lines went with it
    QList<TStoredLine> stored;
    if (!ReadStoredLines(id, stored)) return Fail(error);
    // Each line gives back its stock or its source's units before the header goes; one failure
    // ends the whole deletion without a commit.
    for (const TStoredLine& s : stored)
        if (!DropLine(s)) return Fail(error);
    // As with the lines, only a header with Wers 0 is removed; another remains as a cancelled row.
    if (ExecSql("DELETE FROM " + Tab("dok") + " WHERE ID = ? AND Wers = 0", {id}) != 1 || !tx.Commit())
        return Fail(error);
    return true;
}

// Neither the status value nor the number of rows hit is checked, so an unknown ID counts as
// success. The list's pages ask for "1" to "3".
bool SetServiceOrderStatus(const QString& id, const QString& status, QString* error) {
    if (id.isEmpty()) return true;
    if (ExecSql("UPDATE " + Tab("dok") + " SET status = ?, Akt = 'T' WHERE ID = ?", {status, id}) != 1)
        return Fail(error);
    return true;
}

QList<TServiceLine> CopiesOfIssueLines(const QStringList& issueIds, const QString& priceBasis,
                                       QStringList* refused, bool* ok) {
    // Only reads: no WZ line is claimed here. TakeSource tests each again at the save, and may
    // refuse one that was free at this point.
    QList<TServiceLine> out;
    if (ok) *ok = true;
    for (const QString& id : issueIds) {
        TDataSet ds;
        if (!OpenQuery(ds,
                       "SELECT s.*, d.NrR AS DokNr FROM " + Tab("spec") + " s JOIN " + Tab("dok") +
                           " d ON d.ID = s.IDwz WHERE s.IDwz = ? AND s.Anul <> ? ORDER BY s.ID",
                       {id, kLive})) {
            // The lines gathered from earlier documents are still returned, so the caller must
            // look at ok before using them.
            if (ok) *ok = false;
            return out;
        }
        for (; !ds.Eof(); ds.Next()) {
            // A non-zero Ro means the units are already passed on. The line is named in refused by
            // code and document number, and the rest are still copied.
            if (VariantRound3(ds.Field("Ro")) != 0) {
                if (refused) *refused << ds.Str("Kod") + " (" + ds.Str("DokNr") + ")";
                continue;
            }
            TServiceLine l;
            // The ID is given now, before the line is stored; WriteLines finds it unknown and
            // therefore inserts the line.
            l.id = NewRecordId("Z");
            l.sourceLine = ds.Str("ID");
            l.sourceNumber = ds.Str("DokNr");
            l.tu = ds.Str("TU") == "T" ? "T" : "U";
            l.kind = LineKindOf(l.tu, ds.Str("dwaz"));
            l.code = ds.Str("Kod");
            l.name = ds.Str("Nazw");
            l.unit = ds.Str("JM");
            l.vatLabel = ds.Str("NVat");
            l.vat = ds.Float("VAT");
            l.vatKind = int(ds.Int("stVAT"));
            l.warehouse = ds.Str("Mag").isEmpty() ? QString("1") : ds.Str("Mag");
            l.goodsId = ds.Str("IDt");
            l.qty = VariantRound3(ds.Field("il"));
            l.net = VariantRound2(ds.Field("CN"));
            l.gross = VariantRound2(ds.Field("CB"));
            // Both prices are taken over as stored, not derived anew; the basis only picks which
            // of them is shown as the price.
            l.price = priceBasis == "B" ? l.gross : l.net;
            l.priceBasis = priceBasis;
            l.purchase = VariantRound2(ds.Field("Cz"));
            out << l;
        }
    }
    return out;
}

// ---- the list --------------------------------------------------------------------------------

TServiceListQuery ServiceListQuery(const TServiceListFilter& f) {
    TServiceListQuery q;
    // Each condition added below appends its value to q.params at the same moment, which keeps
    // placeholders and values in step.
    QString where = " WHERE Typ = 'ZLEC' AND Anul <> 'T'";
    // Pages 0 to 2 stand for status "1" to "3"; any other page number leaves the status open.
    if (f.page >= 0 && f.page <= 2) {
        where += " AND status = ?";
        q.params << QString::number(f.page + 1);
    }
    if (!f.technician.isEmpty()) {
        where += " AND OW = ?";
        q.params << f.technician;
    }
    if (!f.seller.isEmpty()) {
        where += " AND Gr = ?";
        q.params << f.seller;
    }
    const QString t = f.search.trimmed();
    QString order;
    // The tab picks both the column searched and the sort order. ID ends each order, so rows with
    // equal keys keep a fixed place. A blank search adds no condition but still sorts.
    switch (f.tab) {
        case 1:
            if (!t.isEmpty()) where += " AND " + StartsWithCI("AlOdb", t, q.params);
            order = " ORDER BY AlOdb, ID";
            break;
        case 2:
            if (!t.isEmpty()) where += " AND " + ContainsCI("dok_zl", "Nazw2", t, q.params);
            order = " ORDER BY Nazw2, ID";
            break;
        case 3:
            if (!t.isEmpty()) where += " AND " + ContainsCI("dok_zl", {"Nazw", "Mias", "Ulic"}, t, q.params);
            order = " ORDER BY Nazw, ID";
            break;
        default:
            if (!t.isEmpty()) where += " AND " + StartsWithCI("NrR", t, q.params);
            order = " ORDER BY Dwy DESC, Nr DESC, ID DESC";
            break;
    }
    // WithListFields and ServiceListPageQuery recognise this text by its beginning and rewrite it,
    // so a change to its start must be made there too.
    q.sql = "SELECT * FROM " + SearchedTable("dok", where) + where + order;
    return q;
}

namespace {
// The fields of an order the list window shows (its columns, marks, colours and the boxes below
// it), of a document's some ninety, so that a page reads and the engine sets up no others.
const char kServiceListFields[] =
    "ID, NrR, Dwy, Nr, status, WSK, Inf, Bank, BankN, AlOdb, Gr, Nazw2, Tpl, Nazw, Mias, Ulic, Wart, OW, NrK, "
    "DWyK, Dpl, Mail, Reg, kraj, Notk";

// The query reading the list window's fields alone.
TServiceListQuery WithListFields(TServiceListQuery q) {
    // Position 8 is the space after the star, so the names take the star's place and " FROM"
    // follows directly. A text with another beginning is returned as it is.
    if (q.sql.startsWith(QLatin1String("SELECT * ")))
        q.sql = QLatin1String("SELECT ") + QLatin1String(kServiceListFields) + q.sql.mid(8);
    return q;
}
}  // namespace

TServiceListQuery ServiceListPageQuery(const TServiceListFilter& f) {
    TServiceListQuery q = ServiceListQuery(f);
    const QString typed = f.search.trimmed();
    // The steps below concern only a number typed on the first tab with SQLite. They change how
    // the engine finds the rows, not which rows it finds.
    if (f.tab != 0 || typed.isEmpty() || DialectOfTag(0) != SqlDialect::SQLite) return WithListFields(q);
    const QString hint = IndexedBy("dok", {"UPPER(NrR)"});
    if (hint.isEmpty()) return WithListFields(q);
    // Up to so many numbers of the prefix are sorted sooner than the list's order is walked for
    // them; more fill a page soon in that order (its index carries the number).
    const int few = 2000;
    QVariantList params;
    // Only the number's prefix is counted, without the filters for status, technician or seller:
    // the count measures how much would have to be sorted, not how long the list is.
    const QString range = StartsWithCI("NrR", typed, params);
    // The limit's placeholder stands after those of the prefix, so its value is appended last.
    // Counting stops at 2001, which is enough to know there are more than 2000.
    params << few + 1;
    const QVariant n = QueryValue("SELECT COUNT(*) FROM (SELECT 1 AS n FROM " + Tab("dok") + hint + " WHERE " +
                                      range + " LIMIT ?) c",
                                  params);
    // A failed count is no error for the list; it merely goes without the hint.
    if (!n.isValid() || n.toLongLong() > few) return WithListFields(q);
    const QString from = "SELECT * FROM " + Tab("dok") + " ";
    // The hint is put right after the table's name, and the rest resumes at the space that ends
    // from. If SearchedTable named something other than the plain table, the text does not match
    // and stays without a hint.
    if (q.sql.startsWith(from)) q.sql = from.trimmed() + hint + q.sql.mid(from.size() - 1);
    return WithListFields(q);
}

}  // namespace trovela

namespace trovela {

bool ServiceListExport(const TServiceListFilter& f, TExportTable& out) {
    // Emptied first, so a failed query leaves captions but no rows from an earlier call.
    out = TExportTable{};
    out.captions = QStringList{"Nr Zlecenia", "Data", "Nr Zlec. obcego", "Sprzedawca", "Termin wykonania", "Klient",
                               "Nazwa pełna klienta", "Miejscowość", "Adres", "Wartość", "Faktura", "Serwisant",
                               "Przedmiot", "Naprawa", "Miejsce"};
    // These five captions complete the twenty columns, fifteen fixed and five from the settings;
    // each row below must have as many values in the same order.
    for (const char* k : {"NR", "SN", "FN", "GW", "DZ"}) out.captions << ServiceSetting(k);
    // Column 9, counted from 0, is the order's value, the only one aligned to the right.
    for (int i = 0; i < out.captions.size(); ++i)
        out.alignments << (i == 9 ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
    // The full query is used instead of the page one because the Alias read below is not among the
    // list window's fields.
    const TServiceListQuery q = ServiceListQuery(f);
    TDataSet ds;
    if (!OpenQuery(ds, q.sql, q.params)) return false;
    for (; !ds.Eof(); ds.Next()) {
        const QString inf = ds.Str("Inf");
        QStringList row{ds.Str("NrR"), StoredDateToLongText(ds.Str("Dwy")), ds.Str("AlOdb"), ds.Str("Gr"),
                        StoredDateToLongText(ds.Str("Tpl")), ds.Str("Alias"), ds.Str("Nazw"), ds.Str("Mias"),
                        ds.Str("Ulic"), VariantToCommaNumber(VariantRound2(ds.Field("Wart"))), ds.Str("NrK"),
                        ds.Str("OW")};
        // Eight values from the device tags follow the twelve from columns, which makes twenty,
        // one for each caption.
        for (const char* t : {"NAZW", "TYPN", "MIEN", "NR", "SN", "FN", "GW", "DZ"}) row << GetTagValue(inf, t);
        out.rows << row;
    }
    return true;
}

}  // namespace trovela
