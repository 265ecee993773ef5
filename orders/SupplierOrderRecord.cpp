/*
 * Builds, prices, reads, saves, clones and deletes supplier orders, each a header row in zamz with
 * its lines in zamzy. A save goes through SaveSupplierOrder: the supplier's data and the total are
 * put in the header, then one transaction checks the stamp and the number, writes the header, lets
 * WriteLines store the differences and marks the source orders. The stamp, a digest of the stored
 * rows, ties a load to its later save, so the caller has to hand back the one it got with the
 * order. The remaining functions turn customer orders and goods cards into priced lines and work
 * out turnover for reordering.
 */
#include "orders/SupplierOrderRecord.h"

#include <QCryptographicHash>
#include <QHash>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/HomeCurrency.h"
#include "core/Values.h"
#include "orders/OrderRules.h"

namespace trovela {

const char StaleSupplierOrderText[] =
    "Zamówienie zostało w międzyczasie zmienione na innym stanowisku - zmiany nie zostały "
    "zapisane. Otwórz je ponownie.";

namespace {

// Placeholders for an IN list: 3 gives "?, ?, ?". Zero gives an empty text and so an invalid "IN
// ()"; LinesFromSources returns early on no sources, and its loop over the codes does not run when
// there are none.
QString Marks(int n) {
    QStringList m;
    for (int i = 0; i < n; ++i) m << "?";
    return m.join(", ");
}

// The columns written by insert and update alike. ID, Typ, Ro, Anul, Wers and the number fields
// are left out on purpose of the update: SaveSupplierOrder adds them for a new row, so saving
// again cannot change them. Nazw2 is blanked because h.Nazw already holds both parts of the name.
// A rate of 0 is stored as 1, and any NB other than "B" as "N".
Row HeaderRow(const TSupplierOrderHeader& h) {
    return {{"Dwy", h.Dwy},          {"Tpl", h.Tpl},
            {"Wart", RoundTo(2, h.Wart)}, {"IDk", h.IDk},
            {"Alias", h.Alias},      {"Mail", h.Mail},
            {"Nazw", h.Nazw},        {"Nazw2", QString("")},
            {"Mias", h.Mias},        {"Ulic", h.Ulic},
            {"Kodp", h.Kodp},        {"kraj", h.kraj},
            {"Fp", h.Fp},            {"Dni", h.Dni},
            {"AdrDo", h.AdrDo.left(250)}, {"Notk", h.Notk.left(250)},
            {"Defn", h.Defn},        {"NB", h.NB == "B" ? "B" : "N"},
            {"DkursD", h.DkursD},    {"OsWy", h.OsWy},
            {"Wal", h.Wal},          {"Kurs", RoundTo(4, h.Kurs == 0 ? 1 : h.Kurs)},
            {"przel", RateUnits(h.przel)},
            {"Defni", h.Defni},      {"LOK", LocationNumber},
            {"UZ", CurrentUserAlias}, {"Akt", QString("T")}};
}

// An empty Mag is stored as "1" and an empty Wal as the header's currency. ID, IDf, Anul and Wers
// are missing here because an update must leave them as they are; WriteLines adds them for an
// insert.
Row LineRow(const TSupplierOrderHeader& h, const TSupplierOrderLine& l, int poz) {
    return {{"NrR", h.NrR},      {"Poz", poz},
            {"Kod", l.Kod},      {"Nazw", l.Nazw},
            {"Kat", l.Kat},      {"JM", l.JM},
            {"Mag", l.Mag.isEmpty() ? "1" : l.Mag},
            {"il", RoundTo(3, l.il)}, {"CN", RoundTo(2, l.CN)},
            {"CB", RoundTo(2, l.CB)}, {"Cz", RoundTo(2, l.Cz)},
            {"NB", l.NB},        {"NVat", l.NVat},
            {"VAT", l.VAT},      {"Wal", l.Wal.isEmpty() ? h.Wal : l.Wal},
            {"UZ", CurrentUserAlias}, {"Akt", QString("T")}};
}

// The stored line as the record reads it, beside its position, to tell a changed line.
struct StoredLine {
    // Poz and NrR are kept beside the line because ReadLine does not fill them: the first is
    // reused on update, the second shows that the order's number has changed since the line was
    // written.
    TSupplierOrderLine line;
    int poz = 0;
    QString nrr;
};

// Compares with the same defaults and roundings as LineRow, so a stored Mag "1" equals an empty
// one in the editor, and 2.0004 equals 2. A column added to LineRow must be added here too, or a
// change in that column alone would not be saved.
bool SameLine(const TSupplierOrderHeader& h, const StoredLine& a, const TSupplierOrderLine& b) {
    const auto& l = a.line;
    return a.nrr == h.NrR && l.Kod == b.Kod && l.Nazw == b.Nazw &&
           l.Kat == b.Kat && l.JM == b.JM && l.Mag == (b.Mag.isEmpty() ? "1" : b.Mag) &&
           l.NB == b.NB && l.NVat == b.NVat && l.Wal == (b.Wal.isEmpty() ? h.Wal : b.Wal) &&
           RoundTo(3, l.il) == RoundTo(3, b.il) && RoundTo(2, l.CN) == RoundTo(2, b.CN) &&
           RoundTo(2, l.CB) == RoundTo(2, b.CB) && RoundTo(2, l.Cz) == RoundTo(2, b.Cz) &&
           l.VAT == b.VAT;
}

TSupplierOrderLine ReadLine(const TDataSet& ls) {
    TSupplierOrderLine l;
    l.ID = ls.Str("ID");
    l.Kod = ls.Str("Kod");
    l.Nazw = ls.Str("Nazw");
    l.Kat = ls.Str("Kat");
    l.JM = ls.Str("JM");
    l.Mag = ls.Str("Mag");
    l.NB = ls.Str("NB");
    l.NVat = ls.Str("NVat");
    l.Wal = ls.Str("Wal");
    l.il = ls.Float("il");
    l.CN = ls.Float("CN");
    l.CB = ls.Float("CB");
    l.Cz = ls.Float("Cz");
    l.VAT = ls.Float("VAT");
    return l;
}

// The lines' changes against the live rows stored: unchanged lines are not written, a changed
// one is updated in place (its Wers kept), a new one appended, a removed one cancelled and
// deleted for good only while never exchanged.
bool WriteLines(const TSupplierOrderHeader& h, const QList<TSupplierOrderLine>& lines) {
    // Live rows by ID. Each one matched to an editor line is taken out, so what is left after the
    // loop are the removed lines.
    QHash<QString, StoredLine> stored;
    TDataSet ls;
    if (!OpenQuery(ls, "SELECT * FROM " + Tab("zamzy") + " WHERE IDf = ? AND Anul <> 'T'", {h.ID}))
        return false;
    // Lines are only appended in the editor: a stored line keeps its position, a new one
    // follows the last.
    int poz = 0;
    for (; !ls.Eof(); ls.Next()) {
        stored.insert(ls.Str("ID"), {ReadLine(ls), int(ls.Int("Poz")), ls.Str("NrR")});
        // The greatest position counts, not the number of rows: after removals has left 1, 2 and
        // 5, the next new line gets 6.
        poz = qMax(poz, int(ls.Int("Poz")));
    }
    // A stored line not read would be neither kept nor cancelled as the editor's lines say.
    if (ls.Failed()) return false;
    for (const auto& l : lines) {
        // A line with an ID that is not among the live rows is treated as new and keeps that ID;
        // this is how cloned lines and those from LinesFromSources, which get their IDs
        // beforehand, are inserted.
        const auto it = l.ID.isEmpty() ? stored.constEnd() : stored.constFind(l.ID);
        if (it != stored.constEnd()) {
            // The comparison and the position are taken before the remove below, which makes the
            // iterator invalid.
            const bool same = SameLine(h, *it, l);
            const int at = it->poz;
            stored.remove(l.ID);
            // Anything but exactly one updated row fails the whole save, so a line that has
            // vanished meanwhile is not silently lost.
            if (!same && UpdateRowById("zamzy", LineRow(h, l, at), l.ID) != 1) return false;
            continue;
        }
        Row row = LineRow(h, l, ++poz);
        row << std::pair{QString("ID"), QVariant(l.ID.isEmpty() ? NewRecordId("Z") : l.ID)}
            << std::pair{QString("IDf"), QVariant(h.ID)}
            << std::pair{QString("Anul"), QVariant("N")} << std::pair{QString("Wers"), QVariant(0)};
        if (!InsertRow("zamzy", row)) return false;
    }
    // The cancel comes before the delete: a row whose Wers is no longer 0 survives the delete and
    // must then stay behind marked as cancelled.
    for (auto it = stored.constBegin(); it != stored.constEnd(); ++it) {
        if (UpdateRowById("zamzy", {{"Anul", QString("T")}, {"Akt", QString("T")},
                                    {"UZ", CurrentUserAlias}},
                          it.key()) != 1 ||
            !ExecSql("DELETE FROM " + Tab("zamzy") + " WHERE ID = ? AND Wers = 0", {it.key()}))
            return false;
    }
    return true;
}

// Every value of the rows left in ds, each row after its kind's mark, into the digest: a value
// as its length and its text, a null as a length no text has (a row at a time). False when the
// rows ended in a failed read; *any set when there was a row.
bool DigestRows(TDataSet& ds, char kind, QCryptographicHash& digest, bool* any) {
    // The lengths keep neighbouring values apart: "ab", "c" and "a", "bc" join to the same text
    // but have lengths 2, 1 and 1, 2. A null has length -1 and an empty text 0, so a change
    // between the two is noticed. The caller sets *any to false first, as it is not reset here.
    const int columns = ds.FieldCount();
    QByteArray row;
    for (; !ds.Eof(); ds.Next()) {
        *any = true;
        row.clear();
        row += kind;
        for (int i = 0; i < columns; ++i) {
            const QVariant v = ds.Field(i);
            const QString text = v.isNull() ? QString() : v.toString();
            const qint32 length = v.isNull() ? -1 : qint32(text.size());
            row.append(reinterpret_cast<const char*>(&length), sizeof length);
            row.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        }
        digest.addData(row);
    }
    return !ds.Failed();
}

}  // namespace

// Works out a line's price from a goods card. The foreign price cd is taken as it stands, without
// the rate; the other kinds start from the net price cz. beforeRate keeps the amount before
// conversion: a net 100 at a rate of 4.3 for one unit gives beforeRate 100 and price 23.26.
TSupplierCardPrice SupplierCardPrice(SupplierPriceKind kind, double cz, double vat, double cd,
                                     const QString& cardCurrency, const QString& orderCurrency,
                                     double rate, int units) {
    TSupplierCardPrice p;
    if (kind == SupplierPriceKind::Foreign) {
        p.price = p.beforeRate = RoundTo(2, cd);
        return p;
    }
    const double net = RoundTo(2, cz);
    p.beforeRate = kind == SupplierPriceKind::Gross ? GrossFromNet2(net, RoundTo(2, vat)) : net;
    p.price = p.beforeRate;
    // A blank currency on either side means the home one, so a card without a currency and a home
    // currency order are not converted.
    const QString card = cardCurrency.trimmed().isEmpty() ? DomesticCurrency : cardCurrency.trimmed();
    const QString order = orderCurrency.trimmed().isEmpty() ? DomesticCurrency : orderCurrency.trimmed();
    // The rate is quoted for a number of units: 1.15 for 100 gives 0.0115 each, and 50 becomes
    // 4347.83. A rate of 0 would divide by zero, so the next line then leaves the price alone.
    const double perUnit = RoundTo(4, rate) / RateUnits(units);
    if (card != order && perUnit > 0 && perUnit != 1) p.price = RoundTo(2, p.beforeRate / perUnit);
    return p;
}

// The given price becomes one side of the line and the other is derived with line.VAT, so the VAT
// rate must be set before the call. The foreign kind takes the net branch.
void PriceSupplierLine(TSupplierOrderLine& line, double price, SupplierPriceKind kind) {
    line.Cz = RoundTo(2, price);
    if (kind == SupplierPriceKind::Gross) {
        line.NB = "B";
        line.CB = line.Cz;
        line.CN = NetFromGross2(line.CB, line.VAT);
    } else {
        line.NB = "N";
        line.CN = line.Cz;
        line.CB = GrossFromNet2(line.CN, line.VAT);
    }
}

// Makes sure a live goods card exists for the line's code, per warehouse when MultiWarehouse is
// "T". An existing card is left unchanged and counts as success; error is optional and is filled
// on failure.
bool WriteGoodsCardOfLine(const TSupplierOrderLine& l, const QString& producer,
                          const QString& group, QString* error) {
    const bool perWarehouse = MultiWarehouse == "T";
    const QString mag = l.Mag.isEmpty() ? QString("1") : l.Mag;
    QString sql = "SELECT COUNT(*) FROM " + Tab("towary") + " WHERE Kod = ? AND Anul <> 'T'";
    QVariantList p{l.Kod};
    if (perWarehouse) {
        sql += " AND Mag = ?";
        p << mag;
    }
    const QVariant n = QueryValue(sql, p);
    // An invalid value is a failed query, not a count of 0; taking it for 0 would insert a second
    // card for an existing code.
    if (!n.isValid()) {
        if (error) *error = LastExecError;
        return false;
    }
    if (n.toLongLong() > 0) return true;
    // The new card starts with zero stock and zero selling prices. The name is cut to 250
    // characters in Nazw but kept whole in Opis; Cd takes the line's entered price, while Cz and
    // CzB take its net and gross.
    const int ok = InsertRow(
        "towary", {{"ID", NewRecordId("Z")},  {"Kod", l.Kod},        {"Mag", mag},
                   {"Pr", producer},          {"Gr", group},         {"Kat", l.Kat},
                   {"Nazw", l.Nazw.left(250)}, {"Opis", l.Nazw},     {"Vat", l.VAT},
                   {"NVat", l.NVat},          {"stVAT", VatKindOfLabel(l.NVat)},
                   {"JM", l.JM},              {"Cd", RoundTo(2, l.Cz)},
                   {"Wal", l.Wal.isEmpty() ? DomesticCurrency : l.Wal},
                   {"Cz", RoundTo(2, l.CN)},  {"CzB", RoundTo(2, l.CB)},
                   {"CN1", 0.0}, {"CB1", 0.0}, {"CN2", 0.0}, {"CB2", 0.0},
                   {"CN3", 0.0}, {"CB3", 0.0}, {"CN4", 0.0}, {"CB4", 0.0},
                   {"BO", 0.0}, {"PZ", 0.0}, {"RO", 0.0}, {"STAN", 0.0}, {"REZ", 0.0},
                   {"smin", -1.0}, {"smax", -1.0}, {"TU", QString("T")}, {"NA", QString("N")},
                   {"iNET", QString("N")}, {"Pkw", QString()}, {"zID", QString()},
                   {"Waga", 0.0}, {"WagaB", 0.0}, {"op1", QString()}, {"wa1", QString()},
                   {"op2", QString()}, {"wa2", QString()}, {"Akt", QString("T")},
                   {"Anul", QString("N")}, {"Wers", 0}});
    if (!ok && error) *error = LastExecError.isEmpty() ? QString("Nie zapisano w kartotece") : LastExecError;
    return ok != 0;
}

// A digest of the rows' values, the lines in the order of their IDs: taken twice on one database
// it is the same until a row is written (the rows are not made into texts, sorted and joined at
// each save, 500 lines of 30 columns twice a save).
std::optional<QString> SupplierOrderStamp(const QString& id) {
    // The three results differ: nullopt is a failed read, an empty text means there are no rows
    // for this ID, and anything else is the digest.
    QCryptographicHash digest(QCryptographicHash::Md5);
    bool any = false;
    TDataSet hs;
    if (!OpenQuery(hs, "SELECT * FROM " + Tab("zamz") + " WHERE ID = ?", {id}) ||
        !DigestRows(hs, 'H', digest, &any))
        return std::nullopt;
    TDataSet ls;
    // Cancelled lines are included, so a line cancelled on another station changes the stamp as
    // well.
    if (!OpenQuery(ls, "SELECT * FROM " + Tab("zamzy") + " WHERE IDf = ? ORDER BY ID", {id}) ||
        !DigestRows(ls, 'L', digest, &any))
        return std::nullopt;
    if (!any) return QString();
    return QString::fromLatin1(digest.result().toHex());
}

// False covers both a missing order and a failed read. If the header is not found, h and lines are
// left untouched; if the lines fail, both may be partly filled and must not be used. The stamp is
// not taken here.
bool LoadSupplierOrder(const QString& id, TSupplierOrderHeader& h,
                       QList<TSupplierOrderLine>& lines) {
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT * FROM " + Tab("zamz") + " WHERE ID = ?", {id}) || ds.Eof())
        return false;
    h = {};
    h.ID = ds.Str("ID");
    h.Ro = ds.Str("Ro").isEmpty() ? "ZAZ" : ds.Str("Ro");
    h.Typ = ds.Str("Typ");
    h.IDk = ds.Str("IDk");
    h.Alias = ds.Str("Alias");
    h.Rej = ds.Str("Rej");
    h.Rok = ds.Str("Rok");
    h.Mc = ds.Str("Mc");
    h.NrR = ds.Str("NrR");
    h.Nr = int(ds.Int("Nr"));
    h.Dwy = ds.Str("Dwy");
    h.Tpl = ds.Str("Tpl");
    h.NB = ds.Str("NB");
    h.Wal = ds.Str("Wal");
    h.DkursD = ds.Str("DkursD");
    h.Defn = ds.Str("Defn");
    h.Notk = ds.Str("Notk");
    h.AdrDo = ds.Str("AdrDo");
    h.Mail = ds.Str("Mail");
    h.Fp = ds.Str("Fp");
    h.OsWy = ds.Str("OsWy");
    h.Nazw = ds.Str("Nazw");
    h.Kodp = ds.Str("Kodp");
    h.Mias = ds.Str("Mias");
    h.Ulic = ds.Str("Ulic");
    h.kraj = ds.Str("kraj");
    h.Dni = int(ds.Int("Dni"));
    h.Defni = int(ds.Int("Defni"));
    h.Wart = ds.Float("Wart");
    h.Kurs = ds.Float("Kurs");
    h.przel = RateUnits(ds.Float("przel"));
    lines.clear();
    TDataSet ls;
    if (!OpenQuery(ls, "SELECT * FROM " + Tab("zamzy") +
                           " WHERE IDf = ? AND Anul <> 'T' ORDER BY Poz, ID", {id}))
        return false;
    for (; !ls.Eof(); ls.Next()) lines << ReadLine(ls);
    // The lines read in part are not the order (its save would cancel the rest).
    return !ls.Failed();
}

// Quantity and gross price are rounded as LineRow stores them before they are multiplied, so the
// total agrees with the saved lines: 3 x 12.30 + 2.5 x 4.00 = 46.90.
double SupplierOrderTotal(const QList<TSupplierOrderLine>& lines) {
    double t = 0;
    for (const auto& l : lines) t += RoundTo(3, l.il) * RoundTo(2, l.CB);
    return RoundTo(2, t);
}

// A line with a code already in the list adds just its quantity, 2 and 3 becoming 5; the first
// line's price and other fields stay. Lines without a code are not merged, since an empty code
// does not identify an item.
void MergeSupplierLine(QList<TSupplierOrderLine>& lines, const TSupplierOrderLine& line) {
    for (auto& l : lines)
        if (!line.Kod.isEmpty() && l.Kod == line.Kod) {
            l.il = RoundTo(3, RoundTo(3, l.il) + RoundTo(3, line.il));
            return;
        }
    lines << line;
}

// Builds order lines from customer orders in zams, priced from the goods cards. An empty result
// alone does not tell failure from nothing to order: *ok does. numbers is appended to, and basis
// ends as that of the last source.
QList<TSupplierOrderLine> LinesFromSources(const QStringList& sourceIds, QStringList* numbers,
                                           QString* basis, bool* ok) {
    QList<TSupplierOrderLine> out;
    if (ok) *ok = true;
    if (sourceIds.isEmpty()) return out;
    // An order of the sources read in part (lines missing, priced at 0 without their card) is
    // not theirs: none is made.
    const auto failed = [ok] {
        if (ok) *ok = false;
        return QList<TSupplierOrderLine>();
    };
    QVariantList ids;
    for (const auto& s : sourceIds) ids << s;
    // The sources' numbers and price bases, in the chooser's order.
    QHash<QString, QPair<QString, QString>> head;
    TDataSet hs;
    if (!OpenQuery(hs, "SELECT ID, NrR, NB FROM " + Tab("zams") + " WHERE ID IN (" +
                           Marks(ids.size()) + ")", ids))
        return failed();
    for (; !hs.Eof(); hs.Next()) head.insert(hs.Str("ID"), {hs.Str("NrR"), hs.Str("NB")});
    if (hs.Failed()) return failed();
    // Their live lines (cancelled lines are never copied).
    struct Src { QString idf, kod, nazw, jm, mag, nvat; double il, vat; };
    QList<Src> src;
    QStringList codes;
    TDataSet ls;
    if (!OpenQuery(ls, "SELECT IDf, Kod, Nazw, JM, Mag, NVat, VAT, il FROM " + Tab("zamsy") +
                           " WHERE IDf IN (" + Marks(ids.size()) +
                           ") AND Anul <> 'T' ORDER BY Poz, ID", ids))
        return failed();
    for (; !ls.Eof(); ls.Next()) {
        src << Src{ls.Str("IDf"), ls.Str("Kod"), ls.Str("Nazw"), ls.Str("JM"), ls.Str("Mag"),
                   ls.Str("NVat"), ls.Float("il"), ls.Float("VAT")};
        if (!codes.contains(src.last().kod)) codes << src.last().kod;
    }
    if (ls.Failed()) return failed();
    // The goods cards of those codes, read once.
    const bool perWarehouse = Settings().Text("MAG2") == "T";
    struct Card { double cz, vat; QString kat, wal; };
    QHash<QString, Card> cards;
    // Codes are asked for in groups of at most 500 to bound the placeholders in one query: 1200
    // codes take three queries of 500, 500 and 200.
    for (int from = 0; from < codes.size(); from += 500) {
        QVariantList part;
        for (int i = from; i < qMin(codes.size(), from + 500); ++i) part << codes[i];
        TDataSet cs;
        if (!OpenQuery(cs, "SELECT Kod, Mag, Cz, Vat, Kat, Wal FROM " + Tab("towary") +
                               " WHERE Kod IN (" + Marks(part.size()) + ") ORDER BY Kod, Mag",
                       part))
            return failed();
        for (; !cs.Eof(); cs.Next()) {
            // The newline keeps code and warehouse apart in the joined key. Without warehouses the
            // key is the code alone, and the first card in Mag order is the one kept.
            const QString key = perWarehouse ? cs.Str("Kod") + "\n" + cs.Str("Mag") : cs.Str("Kod");
            if (!cards.contains(key))
                cards.insert(key, {cs.Float("Cz"), cs.Float("Vat"), cs.Str("Kat"), cs.Str("Wal")});
        }
        if (cs.Failed()) return failed();
    }
    // Going by sourceIds rather than by the query's rows gives the lines in the chosen order. A
    // source not found adds an empty number and no lines of its own unless its lines are still
    // stored.
    for (const auto& sid : sourceIds) {
        const auto h = head.value(sid);
        if (numbers) *numbers << h.first;
        const QString nb = h.second == "N" ? "N" : "B";
        if (basis) *basis = nb;
        for (const auto& s : src) {
            if (s.idf != sid) continue;
            TSupplierOrderLine l;
            l.ID = NewRecordId("ZAMS");
            l.Kod = s.kod;
            l.Nazw = s.nazw;
            l.JM = s.jm;
            l.Mag = s.mag;
            l.NVat = s.nvat;
            l.VAT = s.vat;
            l.NB = nb;
            l.il = RoundTo(3, s.il);
            const auto c = cards.constFind(perWarehouse ? s.kod + "\n" + s.mag : s.kod);
            if (c != cards.constEnd()) {
                l.CN = l.Cz = RoundTo(2, c->cz);
                l.CB = GrossFromNet2(l.CN, c->vat);
                l.Kat = c->kat;
                l.Wal = c->wal;
            } else {
                l.Wal = DomesticCurrency;
            }
            MergeSupplierLine(out, l);
        }
    }
    return out;
}

// Returns an empty text when the number is free. A failed query returns a text as well, so the
// save is refused rather than let through unchecked. The order's own ID is excluded, or saving it
// again would clash with itself.
QString SupplierDuplicateText(const TSupplierOrderHeader& h) {
    QString sql = "SELECT ID FROM " + Tab("zamz") +
                  " WHERE Akt <> '$' AND ID <> ? AND (NrR = ? OR (Rej = ? AND Nr = ? AND Rok = ?";
    QVariantList p{h.ID, h.NrR, h.Rej, h.Nr, h.Rok};
    // With monthly numbering the same Nr may recur in another month, so Mc joins the comparison.
    // Its value is bound last because its mark is last in the statement.
    if (FamilyNumbering("ZZ").monthly) {
        sql += " AND Mc = ?";
        p << h.Mc;
    }
    sql += "))";
    TDataSet ds;
    if (!OpenQuery(ds, sql, p)) return LastExecError.isEmpty() ? "Nie zapisano" : LastExecError;
    return ds.Eof() ? QString() : "Jest już zamówienie z numerem " + h.NrR;
}

// Validation and the supplier lookup run before any transaction; the stamp, number and write steps
// run inside one. On failure the result carries the header as it was received, without a newly
// assigned number.
TSupplierOrderResult SaveSupplierOrder(const TSupplierOrderSave& request) {
    TSupplierOrderResult r;
    TSupplierOrderHeader h = request.header;
    r.header = h;
    // A saved order may lose its last line (the removal is written); a new one needs one.
    if (request.lines.isEmpty() && request.isNew) {
        r.message = "Nie zapisano jeszcze pozycji";
        return r;
    }
    // The supplier's card data, copied at each save.
    h.IDk.clear();
    h.Nazw.clear();
    h.Mias.clear();
    h.Ulic.clear();
    h.Kodp.clear();
    h.kraj.clear();
    TDataSet ks;
    if (!OpenQuery(ks, "SELECT ID, Nazw, Nazw2, Mias, Ulic, KodP, Kraj FROM " + Tab("klienci") +
                           " WHERE Alias = ? AND Anul <> 'T'", {h.Alias})) {
        r.message = LastExecError.isEmpty() ? QString("Nie zapisano zamówienia") : LastExecError;
        return r;
    }
    // Without requireSupplier, an alias not found is accepted and the order is saved with its
    // supplier fields blank.
    if (!ks.Eof()) {
        h.IDk = ks.Str("ID");
        h.Nazw = (ks.Str("Nazw") + " " + ks.Str("Nazw2")).trimmed();
        h.Mias = ks.Str("Mias");
        h.Ulic = ks.Str("Ulic");
        h.Kodp = ks.Str("KodP");
        h.kraj = ks.Str("Kraj");
    } else if (request.requireSupplier) {
        r.message = "Nie wybrano dostawcy";
        return r;
    }
    if (h.ID.isEmpty()) h.ID = NewRecordId("Z");
    h.Wart = SupplierOrderTotal(request.lines);

    QString refusal, stamp;
    // Runs inside the transaction of whichever branch below calls it. It captures h by reference,
    // so it checks and writes the number put there just before. False means no commit; refusal is
    // filled when there is a reason to show, otherwise the database error is used.
    auto work = [&]() -> bool {
        refusal.clear();
        if (!request.isNew) {
            // The header row locked first, so that of two stations the second waits (or, on
            // Firebird, fails) here and then finds the order changed.
            if (!ExecSql("UPDATE " + Tab("zamz") + " SET Akt = Akt WHERE ID = ?", {h.ID}))
                return false;
            // The locking update writes Akt back to its own value, so it does not itself alter the
            // digest compared here.
            const auto now = SupplierOrderStamp(h.ID);
            if (!now) return false;
            if (*now != request.stamp) {
                refusal = StaleSupplierOrderText;
                return false;
            }
        }
        refusal = SupplierDuplicateText(h);
        if (!refusal.isEmpty()) return false;
        const QVariant count =
            QueryValue("SELECT COUNT(*) FROM " + Tab("zamz") + " WHERE ID = ?", {h.ID});
        if (!count.isValid()) return false;
        const int exists = count.toInt();
        if (exists != 0 && request.isNew) {
            // A second save of a new order (F12 twice) must not take the number again.
            refusal = "Zamówienie jest już zapisane";
            return false;
        }
        Row row = HeaderRow(h);
        // The number, register and starting state are written at insert only. Any other row count
        // than 1 on the update fails the save.
        if (exists == 0) {
            row << std::pair{QString("ID"), QVariant(h.ID)} << std::pair{QString("Typ"), QVariant("1")}
                << std::pair{QString("Ro"), QVariant(h.Ro)} << std::pair{QString("Anul"), QVariant("N")}
                << std::pair{QString("Wers"), QVariant(0)} << std::pair{QString("Rej"), QVariant(h.Rej)}
                << std::pair{QString("Rok"), QVariant(h.Rok)} << std::pair{QString("Mc"), QVariant(h.Mc)}
                << std::pair{QString("Nr"), QVariant(h.Nr)} << std::pair{QString("NrR"), QVariant(h.NrR)};
            if (!InsertRow("zamz", row)) return false;
        } else if (UpdateRowById("zamz", row, h.ID) != 1) {
            return false;
        }
        if (!WriteLines(h, request.lines)) return false;
        // The source orders get this order's number and date in the same transaction, so they are
        // not marked for an order that was not saved. A source row that no longer exists is passed
        // over; a database error stops the save.
        for (const auto& src : request.sourceIds)
            if (!UpdateRows("zams", {{"Stan", 3}, {"Zam", h.NrR}, {"DZam", h.Dwy},
                                     {"Akt", QString("T")}},
                            "ID = ?", {src}) &&
                !LastExecError.isEmpty())
                return false;
        // The stamp is taken after all writes, still inside the transaction. The caller needs it
        // for its next save, which would otherwise be refused as stale because of this one's
        // changes.
        const auto after = SupplierOrderStamp(h.ID);
        if (!after) return false;
        stamp = *after;
        return true;
    };

    // A new order takes its number from the register's counter when Fkontrol exists; an existing
    // one keeps its number and needs just a plain transaction.
    if (request.isNew && Fkontrol) {
        // A typed number too is checked and written under the register's counter lock.
        const QDate date = StoredDateToDate(h.Dwy).date();
        // The document's date is passed on for the numbering; an unreadable one is replaced by
        // today.
        const NumberedSave s = Fkontrol->SaveNumberedDocument(
            "zamz", h.Rej, date.isValid() ? date : QDate::currentDate(), "ZZ",
            [&](const DocumentNumber& n) {
                if (!request.numberByHand) {
                    h.Nr = n.Nr;
                    h.Rok = n.Rok;
                    h.Mc = n.Mc;
                    h.NrR = n.NrR;
                }
                return work();
            });
        if (!s.ok) {
            // The specific refusal goes before the general error, so the user learns of a taken
            // number or an already saved order.
            r.message = !refusal.isEmpty() ? refusal : s.error;
            if (r.message.isEmpty()) r.message = "Nie zapisano zamówienia";
            return r;
        }
    } else {
        Transaction tx;
        // The order of the tests matters: work runs only in a started transaction, and the commit
        // is reached only when work succeeded.
        if (!tx.Started() || !work() || !tx.Commit()) {
            r.message = !refusal.isEmpty() ? refusal : LastExecError;
            if (r.message.isEmpty()) r.message = "Nie zapisano zamówienia";
            return r;
        }
    }
    r.header = h;
    r.stamp = stamp;
    r.ok = true;
    return r;
}

// Writes without comparing stamps. As Typ is part of the digest, an editor opened before a change
// of state has its save refused as stale.
bool SetSupplierOrderState(const QString& id, const QString& typ) {
    return UpdateRowById("zamz", {{"Typ", typ}, {"Akt", QString("T")}}, id) == 1;
}

// Lines and header are cancelled, then rows with Wers 0 are deleted; others stay as cancelled. A
// failing step returns before the commit, so the header is not cancelled without its lines.
bool DeleteSupplierOrder(const QString& id) {
    Transaction tx;
    if (!tx.Started()) return false;
    if (!ExecSql("UPDATE " + Tab("zamzy") + " SET Anul = 'T', Akt = 'T' WHERE IDf = ?", {id}) ||
        !ExecSql("DELETE FROM " + Tab("zamzy") + " WHERE IDf = ? AND Wers = 0", {id}) ||
        !ExecSql("UPDATE " + Tab("zamz") + " SET Anul = 'T', Akt = 'T' WHERE ID = ?", {id}) ||
        !ExecSql("DELETE FROM " + Tab("zamz") + " WHERE ID = ? AND Wers = 0", {id}))
        return false;
    return tx.Commit();
}

// The copy gets a new ID, state "1", today's date and no Tpl. requireSupplier is off, so a
// supplier no longer on file does not prevent it.
TSupplierOrderResult CloneSupplierOrder(const QString& id) {
    TSupplierOrderHeader h;
    QList<TSupplierOrderLine> lines;
    if (!LoadSupplierOrder(id, h, lines)) return {false, "Nie znaleziono zamówienia", {}};
    h.ID = NewRecordId("ZZ");
    h.Typ = "1";
    h.Dwy = QDate::currentDate().toString("yyyyMMdd");
    h.Tpl.clear();
    // New line IDs keep the copy's rows apart from the source order's, which stay in the same
    // table.
    for (auto& l : lines) l.ID = NewRecordId("Z");
    TSupplierOrderSave s;
    s.header = h;
    s.lines = lines;
    s.requireSupplier = false;
    return SaveSupplierOrder(s);
}

// Stores in Obr the quantity of each card's code in spec since the start day; days below 1 count
// as 1. Dates are compared as yyyyMMdd texts, which sort in date order.
bool RunReorderAnalysis(int days, const QDate& today) {
    const QString from = today.addDays(-qMax(1, days)).toString("yyyyMMdd");
    const QString t = Tab("towary"), s = Tab("spec");
    const bool perWarehouse = Settings().Text("MAG2") == "T";
    // COALESCE on Typ keeps rows with a null Typ: null NOT IN (...) is not true in SQL and would
    // drop them from the sum.
    const QString sold = "(SELECT SUM(sp.il) FROM " + s + " sp WHERE sp.Kod = " + t + ".Kod" +
                         (perWarehouse ? " AND sp.Mag = " + t + ".Mag" : QString()) +
                         " AND sp.PR = 'R' AND sp.Data >= ? AND sp.Anul <> 'T'"
                         " AND COALESCE(sp.Typ, '') NOT IN ('MMM', 'PRO', 'VZA', 'VWE'))";
    // Both no rows and a sum of 0 end as -1: NULLIF turns 0 into null and COALESCE replaces it.
    // The single mark inside the subquery takes the start date.
    return ExecSql("UPDATE " + t + " SET Obr = COALESCE(NULLIF(" + sold + ", 0), -1)", {from}) == 1;
}

// A negative obr, such as the -1 of RunReorderAnalysis, shows nothing. Otherwise the second line
// tells how long the stock lasts at that pace: 50 in stock with 20 sold in 30 days gives 50 * 30 /
// 20 = 75 days. days must be the period obr was summed over, and 0 is caught before the division.
QString GoodsSoldText(double obr, double stan, int days) {
    if (obr < 0) return {};
    const qint64 lasts = obr == 0 ? 0 : qRound64(stan * days / obr);
    return FormatQuantity(obr) + "\n" + QString::number(lasts) + " dni";
}

}  // namespace trovela
