/*
 * Turns one entered purchase line into its spec row and carries out what its save touches.
 * CheckLineEntry vets the entry, LineOfEntry normalises it, and SavePurchaseLine gives the draft a
 * callback that claims the line's records, stores the unit conversion and then creates or updates
 * the goods card. The functions after it mostly read and write ewid rows, told apart by Ro: SN,
 * ARM and PRZEL. Serial and farm rows carry Akt "$" until a save turns them to "T", so an editor
 * that is cancelled has to call DropRecordsOfUnsavedLine to clear them.
 */
#include "purchases/PurchaseLine.h"

#include <QHash>
#include <QStringList>

#include "core/Dates.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Kontrol.h"
#include "core/KontrolStock.h"
#include "core/Settings.h"
#include "core/Texts.h"
#include "core/HomeCurrency.h"
#include "core/Values.h"
#include "sales/editor/SalesRecord.h"

namespace trovela {

namespace {
double R2(double x) { return RoundTo(2, x); }
double RP(double x) { return RoundTo(PurchasePriceDecimals, x); }
// In SQL a row whose Anul is NULL fails this comparison too and would drop out of the reads, so
// the inserts here write Anul as "N" explicitly.
const QString kLive = "T";  // compared as Anul <> "T"
}  // namespace

// Checks run in form order and stop at the first failure; a default hint with LineField::None
// means the entry passes. The code is demanded only when the entry makes a card, so a cost line
// kept out of the goods file may leave it empty.
TLineHint CheckLineEntry(const TLineEntry& e, bool priceZeroOk) {
    if (e.code.trimmed().isEmpty() && e.MakesCard())
        return {LineField::Code, "Wprowadź Kod towaru/usługi"};
    if (e.name.trimmed().isEmpty()) return {LineField::Name, "Wprowadź Nazwę towaru/usługi"};
    if (e.vatLabel.trimmed().isEmpty()) return {LineField::Vat, "Wprowadź Stawkę VAT"};
    if (e.unit.trimmed().isEmpty()) return {LineField::Unit, "Wprowadź Jednostkę Miary"};
    // The price is tested as it would be stored, so a tiny price that rounds to zero raises the
    // question too. The caller asks the user and calls again with priceZeroOk set.
    if (RP(e.price) == 0 && !priceZeroOk) return {LineField::Price, ZeroPriceQuestion};
    // Quantities keep 3 decimals: 0.0004 rounds to 0 and is refused, while a negative quantity
    // passes.
    if (RoundTo(3, e.quantity) == 0) return {LineField::Quantity, "Wprowadź Ilość"};
    return {};
}

// Basis "B" takes the entered price as gross; any other basis takes it as net. The entered side is
// rounded first and the other side is derived from that rounded figure, so the pair agrees with
// what is stored.
void LinePurchasePrices(const TLineEntry& e, double& net, double& gross) {
    if (e.basis == "B") {
        gross = RP(e.price);
        net = NetFromGrossPurchase(gross, e.vatPercent);
    } else {
        net = RP(e.price);
        gross = GrossFromNetPurchase(net, e.vatPercent);
    }
}

// Builds the row without touching the database. SavePurchaseLine passes the result to the draft,
// and the card update takes its code, warehouse and net and gross prices from it, so line and card
// share the same rounding.
TPurchaseLine LineOfEntry(const TLineEntry& e) {
    TPurchaseLine l;
    double net = 0, gross = 0;
    LinePurchasePrices(e, net, gross);
    l.ID = e.lineId;
    l.IDwz = e.receiptId;
    l.NrR = e.nrR;
    l.Typ = e.docKind;
    l.PR = "P";
    l.TU = QString(e.kind);
    l.Mag = e.warehouse.isEmpty() ? QString("1") : e.warehouse;
    l.Kod = e.code.trimmed();
    l.Kat = e.catalogue;
    l.Nazw = e.name;
    l.il = RoundTo(3, e.quantity);
    l.CN = net;
    l.CB = gross;
    // Cena is the price as entered, foreign when that row is shown, and may be gross; Cz below is
    // the net home price whatever the basis.
    l.Cena = RP(e.foreignShown ? e.foreignPrice : e.price);
    l.Cz = net;
    l.JM = e.unit;
    l.NVat = e.vatLabel;
    l.Vat = e.vatPercent;
    l.stVAT = e.vatKind;
    l.Alias = e.supplierAlias;
    l.Data = e.docDate;
    l.PKW = e.pkw.left(30);
    l.Gr = e.group;
    l.PrRab = 0;
    l.Wal = e.currency;
    l.przel = RateUnits(e.rateUnits);
    l.Waga = 0;
    // A rate of 0 means none was given and is stored as 1.
    l.Kurs = RoundTo(4, e.rate == 0 ? 1 : e.rate);
    l.Wa2 = e.location.left(30);
    l.NB = e.basis == "B" ? "B" : "N";
    return l;
}

namespace {

// The columns of the goods card a line's save may write (besides the purchase price and the
// substitutes' group, read with the card's identity).
const QStringList& CardColumnsOfLine() {
    // The order matters, because UpdateCardOfLine reads these columns by position. A column added
    // to its set of values must be listed here as well, Cz and IDzam excepted, or the comparison
    // with the stored card finds no value for it.
    static const QStringList columns = {"TU",  "Nazw", "Alias", "CzB", "Cd",  "Wal", "Gr",
                                        "Pr",  "Pkw",  "lokm",  "CN1", "CB1", "na1", "CN2",
                                        "CB2", "na2",  "CN3",   "CB3", "na3", "RoCN", "Akt"};
    return columns;
}

// The goods card of the line: created when absent, then given the line's identity, prices and
// substitutes. *card is the card as the line leaves it, for the line's stock, with the changes
// still to write (card->own).
bool UpdateCardOfLine(const TLineEntry& e, const TPurchaseLine& l, QString* newId,
                      TPostingCard* card) {
    // The card's identity with every column the line may write: the card is read once, and only
    // what changed is written.
    TDataSet ds;
    // The card is looked up by code and warehouse. Positions are relied on below: Field(1) is Cz,
    // Field(2) is IDzam, and the listed columns start at Field(4), after OstR.
    if (!OpenLineCard(ds, "ID, Cz, IDzam, OstR, " + CardColumnsOfLine().join(", "), l.Kod, l.Mag))
        return false;
    QString id;
    double cz = 0;
    QString group, ostR;
    QHash<QString, QVariant> stored;  // the card as read; empty for a card made here
    const double net = l.CN, gross = l.CB;
    const double cd = RP(e.foreignShown ? e.foreignPrice : e.price);
    if (ds.Eof()) {
        ds.Close();
        id = NewRecordId("T");
        // The stock figures start at zero, since the line's quantity is not added here. VAT comes
        // from the sale panel, not from the purchase line, whose rate may differ.
        Row card{{"ID", id},          {"Kod", l.Kod},          {"Mag", l.Mag},
                 {"Kat", l.Kat},      {"Nazw", l.Nazw},        {"Alias", e.supplierAlias},
                 {"Gr", e.group},     {"Pr", e.producer},      {"Anul", QString("N")},
                 {"Wers", 0},         {"BO", 0.0},             {"PZ", 0.0},
                 {"RO", 0.0},         {"Rez", 0.0},            {"STAN", 0.0},
                 {"Cz", net},         {"CzB", gross},          {"Cd", cd},
                 {"iNET", QString("N")}, {"Opis", QString()},  {"Vat", e.saleVatPercent},
                 {"NVat", e.saleVatLabel}, {"stVAT", e.saleVatKind}, {"JM", e.unit},
                 {"Wal", e.saleCurrency}, {"NA", QString("N")}, {"WG", QString("N")},
                 {"TU", QString(e.kind)}, {"Akt", QString("T")}};
        // Levels 0 to 2 become CN1 to CN3 and their companions. A new card gets them even when
        // replacePrices is off; when it is on, the later block sets them again.
        for (int i = 0; i < 3; ++i) {
            const QString n = QString::number(i + 1);
            card << Row{{"CN" + n, R2(e.levels[i].net)},
                        {"CB" + n, R2(e.levels[i].gross)},
                        {"na" + n, R2(e.levels[i].markup)}};
        }
        card << Row{{"RoCN", RoCNOfDriver(e.driver)}};
        if (InsertRow("towary", card) != 1) return false;
        *newId = id;
    } else {
        id = ds.Str("ID");
        cz = ds.Float("Cz");
        group = ds.Str("IDzam");
        ostR = ds.Str("OstR");
        stored.insert("Cz", ds.Field(1));
        stored.insert("IDzam", ds.Field(2));
        for (int i = 0; i < CardColumnsOfLine().size(); ++i)
            stored.insert(CardColumnsOfLine()[i], ds.Field(4 + i));
        ds.Close();
    }
    Row set{{"TU", QString(e.kind)}, {"Nazw", e.name}, {"Alias", e.supplierAlias}};
    // The wish to keep the purchase price counts only when the card has one: a stored Cz of 12.50
    // stays, a stored 0 is replaced by the new price.
    const bool keep = e.keepPurchasePrice && cz != 0;
    // With CSW at "T" a line leaves the purchase prices of an existing card alone; a new card
    // already got its prices in the insert.
    if (!keep && Settings().Text("CSW", "N") != "T")
        set << Row{{"Cz", net}, {"CzB", gross}, {"Cd", cd}};
    set << Row{{"Wal", e.saleCurrency}, {"Gr", e.group}, {"Pr", e.producer},
               {"Pkw", e.pkw}, {"lokm", e.location}};
    // Substitutes: the goods named on the page gets a group when it has none, and this card
    // joins the group unless it belongs to one already.
    QString subGroup = e.substituteGroup;
    if (!e.substituteId.isEmpty() && subGroup.isEmpty() && !e.substituteCode.isEmpty()) {
        subGroup = NewRecordId("ZAK");
        if (UpdateRows("towary", {{"IDzam", subGroup}, {"Akt", QString("T")}},
                       "Kod = ? AND Anul <> ?", {e.substituteCode, kLive}) != 1)
            return false;
        stored.clear();  // the card may be among those: read it again below
    }
    // group holds the value read before the update above. If that update covered this very card,
    // writing the same subGroup again does no harm.
    if (!subGroup.isEmpty() && !e.substituteCode.isEmpty() && group.isEmpty())
        set << Row{{"IDzam", subGroup}};
    // With replacePrices off, the sale prices, percentages and RoCN of an existing card stay as
    // they are.
    if (e.replacePrices) {
        for (int i = 0; i < 3; ++i) {
            const QString n = QString::number(i + 1);
            set << Row{{"CN" + n, R2(e.levels[i].net)},
                       {"CB" + n, R2(e.levels[i].gross)},
                       {"na" + n, SaleStoredPercent(e.levels[i], e.driver)}};
        }
        set << Row{{"RoCN", RoCNOfDriver(e.driver)}};
    }
    set << Row{{"Akt", QString("T")}};
    // Mostly the card keeps its name, supplier and group: only what changed is written, by the
    // caller (with the line's stock where it posts one).
    Row changed;
    // Nothing is held to compare with when the card was just made or the substitutes' update
    // cleared it. The values are then written here, and changed stays empty so the caller has
    // nothing left to write.
    if (stored.isEmpty()) {
        if (UpdateChangedColumns("towary", set, id) != 1) return false;
    } else {
        // Each value is compared with the one read at the start. If only the name differs, changed
        // holds just Nazw; if nothing differs, it stays empty and no update of the card is needed
        // for its own columns.
        for (const auto& [column, value] : set)
            if (!SameStoredValue(stored.value(column), value)) changed << std::pair{column, value};
    }
    // newId is filled only by the insert above, so an existing card is not added to the lists
    // again.
    if (!newId->isEmpty() && Fkontrol) Fkontrol->AddGoodsToLists(l.Kod, l.Nazw, l.Kat);
    *card = {id, QString(e.kind), ostR, changed};  // its TU is the line's kind now
    // True does not mean the card is fully written: whatever is in card->own still has to be
    // stored by the caller, in the same transaction.
    return true;
}

}  // namespace

// The entry is converted once, and both the new and the changed line go through the same work
// callback. The draft decides when the callback runs, and a false from it is the signal that the
// save must fail.
TLineSave SavePurchaseLine(const TLineEntry& e, TPurchaseDraft& draft) {
    TLineSave r;
    TPurchaseLine line = LineOfEntry(e);
    QString newId;
    auto work = [&](const TPurchaseLine& l, TPostingCard& card) {
        // newId lives outside the callback, so it is emptied on entry to keep a card ID from an
        // earlier run out of the result.
        newId.clear();
        // The records entered under the line while it was open belong to a stored line now.
        if (e.recordsEntered &&
            ExecSql("UPDATE " + Tab("ewid") + " SET Akt = ? WHERE IDzzs = ? AND Akt = ?",
                    {QString("T"), l.ID, QString("$")}) != 1)
            return false;
        // A factor of 0 means no conversion was entered. It leaves a stored conversion in place
        // and does not erase it.
        if (e.conversionFactor != 0 && !l.Kod.isEmpty() &&
            !StoreUnitConversion(l.Kod, e.conversionUnit, e.conversionFactor))
            return false;
        // A cost line kept out of the goods file ends here, with card still at its defaults and no
        // columns to write.
        if (!e.MakesCard()) return true;
        return UpdateCardOfLine(e, l, &newId, &card);
    };
    // A new line hands its card out through CardLineWork, so the pending columns can be written
    // together with the stock.
    r.ok = e.newLine ? draft.AddLine(line, CardLineWork(work))
                     : draft.ChangeLine(line, [&](const TPurchaseLine& l) {
                           // A changed line has no such hand-over, so the pending card columns are
                           // written right after work succeeds. An empty own skips the update,
                           // which covers both an unchanged card and a line without one.
                           TPostingCard card;
                           return work(l, card) &&
                                  (card.own.isEmpty() ||
                                   UpdateRowById("towary", card.own, card.id) == 1);
                       });
    // On failure newGoodsId stays empty even if a card had been inserted on the way, so the caller
    // does not pick up the ID of a card from a failed save.
    if (!r.ok) {
        r.error = LastExecError;
        return r;
    }
    r.newGoodsId = newId;
    // The row's values as written: the stored row holds them as they are (the texts within their
    // columns, the numbers as doubles).
    QVariantMap written;
    for (const auto& [column, value] : SalesLineRow(line)) written.insert(column, value);
    r.line = SalesLineFromValues(written);
    return r;
}

// ---- records ---------------------------------------------------------------------------------

QString SerialNumberHint(const QString& number, const QString& code) {
    if (number.trimmed().isEmpty()) return "Wprowadż numer seryjny";
    if (code.trimmed().isEmpty()) return "Przed wprowadzeniem należy wpisać kod towaru";
    return {};
}

bool SerialNumberTaken(const QString& number, const QString& lineId, bool* failed) {
    // The IDzzs = ? branch covers the line being edited, which may have no spec row yet; the
    // EXISTS branch covers the other lines.
    const QVariant n = QueryValue(
        "SELECT COUNT(*) FROM " + Tab("ewid") +
            " e WHERE e.Ro = ? AND e.IDo = ? AND e.Anul <> ? AND (e.IDzzs = ? OR EXISTS "
            "(SELECT 1 FROM " + Tab("spec") + " s WHERE s.ID = e.IDzzs AND s.Anul <> ?))",
        {QString("SN"), number, kLive, lineId, kLive});
    // A failed query yields 0 below and so looks like a free number. The caller has to look at
    // failed before relying on a false result.
    if (failed) *failed = !n.isValid();
    return n.toLongLong() > 0;
}

// Does not look for duplicates, so SerialNumberTaken has to be asked first. The row starts with
// Akt "$" and Wers 0, the two marks by which DropRecordsOfUnsavedLine finds it if the editor is
// cancelled.
bool AddSerialNumber(const QString& lineId, const QString& number, const QString& code,
                     const QString& catalogue, const QString& name, const QString& supplierAlias,
                     const QString& expiry, const QString& nrR) {
    return InsertRow("ewid", {{"IDe", NewRecordId("SN")},
                              {"IDzzs", lineId},
                              {"Ro", QString("SN")},
                              {"IDo", number},
                              {"IDp", code},
                              {"IDw", catalogue},
                              {"Okaz", name.left(240)},
                              {"Str1", supplierAlias},
                              {"Str2", expiry},
                              {"Str3", nrR},
                              {"Akt", QString("$")},
                              {"Anul", QString("N")},
                              {"Wers", 0}}) == 1;
}

bool LoadSerialNumbers(const QString& lineId, QList<TSerialNumber>& out) {
    out.clear();
    TDataSet ds;
    if (!OpenQuery(ds,
                   "SELECT IDe, IDo, Str2 FROM " + Tab("ewid") +
                       " WHERE IDzzs = ? AND Ro = ? AND Anul <> ? ORDER BY IDe",
                   {lineId, QString("SN"), kLive}))
        return false;
    for (; !ds.Eof(); ds.Next()) out << TSerialNumber{ds.Str("IDe"), ds.Str("IDo"), ds.Str("Str2")};
    return true;
}

bool DeleteLineRecord(const QString& IDe) {
    Transaction tx;
    if (!tx.Started()) return false;
    // The mark comes first and the delete second: a row with Wers other than 0 escapes the delete
    // and remains as a cancelled one. The shared transaction commits both steps together.
    if (ExecSql("UPDATE " + Tab("ewid") + " SET Anul = ?, Akt = ? WHERE IDe = ?",
                {QString("T"), QString("T"), IDe}) != 1 ||
        ExecSql("DELETE FROM " + Tab("ewid") + " WHERE IDe = ? AND Wers = 0", {IDe}) != 1)
        return false;
    return tx.Commit();
}

// Only rows still at "$" go. For a stored line opened again, that means the records added in this
// session, while those claimed by an earlier save have Akt "T" and stay.
bool DropRecordsOfUnsavedLine(const QString& lineId) {
    return ExecSql("DELETE FROM " + Tab("ewid") + " WHERE IDzzs = ? AND Akt = ? AND Wers = 0",
                   {lineId, QString("$")}) == 1;
}

// Unlike the serial number check, this counts live ARM rows without looking at their line, so a
// record under an unsaved line blocks the identifier too. As there, failed must be checked before
// a false is believed.
bool FarmIdentifierTaken(const QString& identifier, bool* failed) {
    const QVariant n = QueryValue(
        "SELECT COUNT(*) FROM " + Tab("ewid") + " WHERE Ro = ? AND IDo = ? AND Anul <> ?",
        {QString("ARM"), identifier, kLive});
    if (failed) *failed = !n.isValid();
    return n.toLongLong() > 0;
}

bool AddFarmRecord(const QString& lineId, QChar kind, const QString& identifier, int headCount,
                   const QString& docDate, const QString& supplierAlias, const QString& arrival,
                   const QString& nrR, const QString& farmNumber, const QString& sex,
                   const QString& code, const QString& catalogue, const QString& name) {
    Transaction tx;
    if (!tx.Started()) return false;
    // Cattle and pigs are numbered separately. With 7 as the highest live iz of the kind, the new
    // row gets 8; cancelled rows are not counted, so cancelling number 8 lets the next record take
    // it again.
    const QVariant top = QueryValue(
        "SELECT MAX(iz) FROM " + Tab("ewid") + " WHERE Ro = ? AND Co = ? AND Anul <> ?",
        {QString("ARM"), QString(kind), kLive});
    // An invalid value would convert to 0 and restart the numbering at 1, so the call ends here
    // instead.
    if (!top.isValid()) return false;
    // Sex is stored for cattle only; other kinds get an empty Str5, while the head count goes into
    // il for either kind.
    const bool cattle = kind == 'B';
    if (InsertRow("ewid", {{"IDe", NewRecordId("ARM")},
                           {"IDzzs", lineId},
                           {"Ro", QString("ARM")},
                           {"Co", QString(kind)},
                           {"iz", int(top.toLongLong()) + 1},
                           {"il", double(headCount)},
                           {"Data", docDate},
                           {"IDo", identifier},
                           {"Str1", supplierAlias},
                           {"Str2", arrival},
                           {"Str3", nrR},
                           {"Str4", farmNumber},
                           {"Str5", cattle ? sex : QString()},
                           {"IDp", code},
                           {"IDw", catalogue},
                           {"Okaz", name.left(240)},
                           {"Akt", QString("$")},
                           {"Anul", QString("N")},
                           {"Wers", 0}}) != 1)
        return false;
    return tx.Commit();
}

bool LoadFarmRecords(const QString& lineId, QList<TFarmRecord>& out) {
    out.clear();
    TDataSet ds;
    if (!OpenQuery(ds,
                   "SELECT IDe, Co, IDo, il, Str5, Str2 FROM " + Tab("ewid") +
                       " WHERE IDzzs = ? AND Ro = ? AND Anul <> ? ORDER BY iz",
                   {lineId, QString("ARM"), kLive}))
        return false;
    // One display field serves both kinds: pigs ("T") show the formatted head count, the rest show
    // the sex.
    for (; !ds.Eof(); ds.Next())
        out << TFarmRecord{ds.Str("IDe"), ds.Str("Co"), ds.Str("IDo"),
                           ds.Str("Co") == "T" ? FormatQuantity(ds.Field("il")) : ds.Str("Str5"),
                           ds.Str("Str2")};
    return true;
}

// Both outputs are reset first, so a code without a conversion gives true with factor 0; false
// means that the query failed.
bool LoadUnitConversion(const QString& code, QString& unit, double& factor) {
    unit.clear();
    factor = 0;
    TDataSet ds;
    if (!OpenQuery(ds,
                   "SELECT TOP 1 IDw, Ce FROM " + Tab("ewid") +
                       " WHERE Ro = ? AND IDo = ? AND Anul <> ?",
                   {QString("PRZEL"), code, kLive}))
        return false;
    if (!ds.Eof()) {
        unit = ds.Str("IDw");
        factor = RoundTo(4, ds.Float("Ce"));
    }
    return true;
}

// Looks for the code's live row and changes it in place, so repeated saves do not pile up rows. A
// factor of 0 is not refused here; SavePurchaseLine filters it out beforehand.
bool StoreUnitConversion(const QString& code, const QString& unit, double factor) {
    TDataSet ds;
    if (!OpenQuery(ds,
                   "SELECT TOP 1 IDe FROM " + Tab("ewid") + " WHERE Ro = ? AND IDo = ? AND Anul <> ?",
                   {QString("PRZEL"), code, kLive}))
        return false;
    if (!ds.Eof()) {
        const QString id = ds.Str("IDe");
        ds.Close();
        return ExecSql("UPDATE " + Tab("ewid") + " SET IDw = ?, Ce = ?, Akt = ? WHERE IDe = ?",
                       {unit, RoundTo(4, factor), QString("T"), id}) == 1;
    }
    ds.Close();
    return InsertRow("ewid", {{"IDe", NewRecordId("PRZEL")},
                              {"IDo", code},
                              {"Ro", QString("PRZEL")},
                              {"IDw", unit},
                              {"Ce", RoundTo(4, factor)},
                              {"Akt", QString("T")},
                              {"Anul", QString("N")},
                              {"Wers", 0}}) == 1;
}

// Five boxes at 24.00 with factor 12 become 60 pieces at 2.00, and the value stays 120.00. The
// rounded inputs are the ones used, so the result follows from the figures as displayed to their
// decimals.
bool ConvertInvoiceUnit(double invoiceQty, double factor, double invoicePrice, double& qty,
                        double& price) {
    const double f = RoundTo(4, factor);
    const double q = RoundTo(3, invoiceQty);
    // Testing after rounding also catches a factor such as 0.00004, which becomes 0 and would
    // otherwise be divided by.
    if (f == 0 || q == 0) return false;
    qty = RoundTo(3, q * f);
    price = RoundTo(PurchasePriceDecimals, RoundTo(2, invoicePrice) / f);
    return true;
}

// A rate of 4.25 gives 0.2353. A very large rate can round down to 0: 40000 gives 0.000025 and so
// 0.
std::optional<double> ReciprocalRate(double rate) {
    const double r = RoundTo(4, rate);
    if (r == 0) return std::nullopt;
    return RoundTo(4, 1 / r);
}

// Only proposes a code and reserves nothing, so two calls before a card is stored give the same
// answer. A length of 0 or less is read as 4.
QString NextAutomaticCode(int n, bool* failed) {
    if (failed) *failed = false;
    if (n <= 0) n = 4;
    // Leaving out the code made of nines keeps the increment within n digits: for n = 4 the
    // highest code found is 9998, which gives 9999.
    const QString nines = QString(n, '9');
    TDataSet ds;
    if (!OpenQuery(ds,
                   "SELECT Kod FROM " + Tab("towary") + " WHERE " + DigitsOnly("Kod") +
                       " AND Kod < ? AND Anul <> ? ORDER BY Kod DESC",
                   {nines, kLive})) {
        if (failed) *failed = true;
        return {};
    }
    // Codes sort as text, so other lengths are mixed in and skipped. With "998" and "0123" stored
    // and n = 4, "998" comes first but is too short, and "0123" gives "0124". Among digit strings
    // of equal length, text order is numeric order, so the first match is the highest.
    for (; !ds.Eof(); ds.Next()) {
        const QString kod = ds.Str("Kod");
        if (kod.size() == n) return PadZeros(QString::number(VariantToInt(kod) + 1), n);
    }
    return PadZeros("1", n);
}

}  // namespace trovela
