/*
 * Turns four kinds of source into sales lines held in memory: templates, rows of zamsy, goods
 * issues and spreadsheet rows; it also stores the templates themselves, as a card in towary with
 * its lines in ewid. The builders write nothing to the database: they return lines with notices or
 * an error, and the caller decides what to add. Each line starts from the document context.
 * Template and sheet lines then take goods data from a card and finally prices, an order that
 * matters because pricing reads the VAT label. Zamsy and goods issue lines keep the values of
 * their source, and issue lines also carry the link to it.
 */
#include "sales/editor/SalesImport.h"

#include "sales/editor/SalesDraft.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Spreadsheet.h"
#include "core/Values.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

// Without the global dane object the kind falls back to 2, the same value a new template card gets
// as its stVAT.
int VatKind(const QString& label) { return dane ? dane->GetVatRateKind(label) : 2; }
double VatPercent(const QString& label) {
    return dane ? dane->GetVatRatePercent(label) : QString(label).remove('%').toDouble();
}

// The part of a goods card the builders need, copied out of the query so that one lookup table
// serves all lines. CN[0] to CN[3] hold the columns CN1 to CN4, and CB likewise, so an index is
// one less than its column number.
struct TImportedCard {
    QString Kod, Nazw, Mag, JM, NVat, TU, Kat, PKW, Gr;
    double Cz = 0, STAN = 0;
    double CN[4] = {0, 0, 0, 0}, CB[4] = {0, 0, 0, 0};
};

// The live goods cards whose column (Kod or Kat) is one of the values, a block of values per
// statement; the first card of each key (value, and warehouse when `byWarehouse`) is kept.
bool LoadCards(const QString& column, const QStringList& values, bool byWarehouse,
               QHash<QString, TImportedCard>& cards) {
    // Each value becomes one bound parameter, so the block size limits the parameters of a
    // statement: 650 different codes are read as 300, 300 and 50. An empty list runs no query and
    // succeeds with no cards. The column name goes into the SQL text itself and must therefore be
    // a fixed name from the code, as both callers' "Kod" and "Kat" are, not input.
    const int block = 300;
    QStringList unique = QStringList(values);
    unique.removeDuplicates();
    for (int from = 0; from < unique.size(); from += block) {
        const QStringList part = unique.mid(from, block);
        QStringList marks;
        QVariantList p;
        for (const QString& v : part) {
            marks << "?";
            p << v;
        }
        TDataSet ds;
        if (!OpenQuery(ds,
                       "SELECT Kod, Nazw, Mag, JM, NVat, TU, Kat, Pkw, Gr, Cz, STAN, CN1, CN2, CN3, "
                       "CN4, CB1, CB2, CB3, CB4 FROM " +
                           Tab("towary") + " WHERE " + column + " IN (" + marks.join(",") +
                           ") AND Anul <> 'T' ORDER BY ID",
                       p))
            return false;
        for (; !ds.Eof(); ds.Next()) {
            TImportedCard c;
            c.Kod = ds.Str("Kod");
            c.Nazw = ds.Str("Nazw");
            c.Mag = ds.Str("Mag");
            c.JM = ds.Str("JM");
            c.NVat = ds.Str("NVat");
            c.TU = ds.Str("TU");
            c.Kat = ds.Str("Kat");
            c.PKW = ds.Str("Pkw");
            c.Gr = ds.Str("Gr");
            c.Cz = ds.Float("Cz");
            c.STAN = ds.Float("STAN");
            for (int i = 0; i < 4; ++i) {
                c.CN[i] = ds.Float("CN" + QString::number(i + 1));
                c.CB[i] = ds.Float("CB" + QString::number(i + 1));
            }
            const QString v = column == "Kat" ? c.Kat : c.Kod;
            // This key has to be composed exactly as Key() does it, or the builders' lookups miss.
            // The separator keeps pairs apart that would otherwise run together, such as "AB" with
            // "1" and "A" with "B1".
            const QString key = byWarehouse ? v + '\x1f' + c.Mag : v;
            // Rows come in ID order, so among cards sharing a key the one with the lowest ID wins.
            // Without the warehouse in the key, that is one card per code whatever its Mag.
            if (!cards.contains(key)) cards.insert(key, c);
        }
    }
    return true;
}

// With byWarehouse false the warehouse is ignored and the value alone finds the card. The flag
// must be the one given to LoadCards for the same table.
QString Key(const QString& value, const QString& warehouse, bool byWarehouse) {
    return byWarehouse ? value + '\x1f' + warehouse : value;
}

// The common start of every built line: only what comes from the document is set. Goods, quantity,
// warehouse and prices are still to be filled in by the builder.
TSalesLine NewLine(const TLineContext& ctx) {
    TSalesLine l;
    l.Typ = ctx.kind;
    l.NrR = ctx.number;
    l.Alias = ctx.alias;
    l.Data = ctx.date;
    l.NB = ctx.priceBasis;
    l.Wal = ctx.currency;
    // A rate of 0 counts as not given and becomes 1; others keep four decimals, so 4.32567 is
    // stored as 4.3257.
    l.Kurs = RoundTo(4, ctx.rate == 0 ? 1 : ctx.rate);
    l.przel = 1;
    return l;
}

// Net and gross of a price in the document's basis, at the label's rate.
void SetPrices(TSalesLine& l, double price, const QString& basis) {
    // The label in l.NVat must be set before this call, because both the rate and the kind are
    // derived from it here.
    l.Vat = VatPercent(l.NVat);
    l.stVAT = VatKind(l.NVat);
    // The price is rounded first and the other side computed from the rounded value: with basis
    // "N", 10.004 gives CN 10.00, and CB is worked out from 10.00. Any basis other than "N" is
    // treated as gross. Cena repeats the side that was given.
    if (basis == "N") {
        l.CN = RoundTo(2, price);
        l.CB = GrossFromNet2(l.CN, l.Vat);
        l.Cena = l.CN;
    } else {
        l.CB = RoundTo(2, price);
        l.CN = NetFromGross2(l.CB, l.Vat);
        l.Cena = l.CB;
    }
}

// Copies the goods data but neither warehouse nor sale price: the caller sets Mag itself and calls
// SetPrices afterwards, which needs the NVat copied here. A card without TU is taken as goods,
// "T".
void FromCard(TSalesLine& l, const TImportedCard& c) {
    l.Kod = c.Kod;
    l.Nazw = c.Nazw;
    l.JM = c.JM;
    l.NVat = c.NVat;
    l.TU = c.TU.isEmpty() ? QString("T") : c.TU;
    l.Cz = RoundTo(2, c.Cz);
    l.Kat = c.Kat;
    l.PKW = c.PKW;
    l.Gr = c.Gr;
}

}  // namespace

// ---- templates ------------------------------------------------------------------------------

bool LoadTemplates(QList<TTemplate>& out) {
    // Cleared before the query, so after a failure the list is empty rather than holding an
    // earlier result.
    out.clear();
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT ID, Kod, Nazw FROM " + Tab("towary") +
                           " WHERE WG = 'S' AND Anul <> 'T' ORDER BY Kod, ID"))
        return false;
    for (; !ds.Eof(); ds.Next()) out << TTemplate{ds.Str("ID"), ds.Str("Kod"), ds.Str("Nazw")};
    return true;
}

// In these ewid rows IDp is the goods code, Ce the quantity and Str1 the warehouse, as
// SaveLinesAsTemplate writes them. The lines come back sorted by code, not in the order of the
// document they were saved from.
bool LoadTemplateLines(const QString& templateId, QList<TTemplateLine>& out) {
    out.clear();
    TDataSet ds;
    if (!OpenQuery(ds,
                   "SELECT IDe, IDp, Okaz, Ce, Str1 FROM " + Tab("ewid") +
                       " WHERE IDzzs = ? AND Ro = 'wzor' AND Anul <> 'T' ORDER BY IDp, IDe",
                   {templateId}))
        return false;
    for (; !ds.Eof(); ds.Next())
        out << TTemplateLine{ds.Str("IDe"), ds.Str("IDp"), ds.Str("Okaz"), ds.Str("Str1"),
                             ds.Float("Ce")};
    return true;
}

namespace {
// Returns an empty string on success and otherwise the text to show. It opens no transaction of
// its own, so the check and the insert belong inside the caller's, as both callers have it.
QString InsertTemplate(const QString& name, QString* id) {
    const QString code = name.trimmed();
    // The count has no condition on Anul or WG: a code held by an ordinary goods card or by a
    // cancelled one also blocks the name.
    const QVariant used =
        QueryValue("SELECT COUNT(*) FROM " + Tab("towary") + " WHERE Kod = ?", {code});
    // An invalid value means the query failed. Read as a number it would be 0 and pass for a free
    // code.
    if (!used.isValid()) return LastExecError;
    if (used.toLongLong() > 0)
        return "Wzorzec zapisywany jest w Kartotece Towarów, jest już pozycja z kodem " + code;
    const QString newId = NewRecordId("WZOR");
    // WG "S" and Anul "N" are what make the card appear in LoadTemplates. TU "I" keeps it from
    // counting as goods, for which this code tests TU "T".
    if (InsertRow("towary", {{"ID", newId},
                             {"Kod", code},
                             {"Nazw", code},
                             {"TU", QString("I")},
                             {"WG", QString("S")},
                             {"JM", QString("szt")},
                             {"NVat", VatLabelBasic},
                             {"Vat", VatRateBasic},
                             {"stVAT", 2},
                             {"Mag", QString("1")},
                             {"Akt", QString("T")},
                             {"Anul", QString("N")},
                             {"Wers", 0}}) != 1)
        return LastExecError;
    if (id) *id = newId;
    return {};
}
}  // namespace

QString CreateTemplate(const QString& name, QString* id) {
    Transaction tx;
    if (!tx.Started()) return LastExecError;
    const QString refused = InsertTemplate(name, id);
    if (!refused.isEmpty()) return refused;
    return tx.Commit() ? QString() : LastExecError;
}

// Template lines refer to the card's ID, not its code, so they stay attached after the rename.
// True only when exactly one row was updated.
bool RenameTemplate(const QString& id, const QString& name) {
    return UpdateRowById("towary", {{"Kod", name.trimmed()}, {"Akt", QString("T")}},
                         id) == 1;
}

bool DeleteTemplate(const QString& id) {
    Transaction tx;
    if (!tx.Started()) return false;
    if (ExecSql("UPDATE " + Tab("towary") + " SET Anul = 'T', Akt = 'T' WHERE ID = ?", {id}) != 1 ||
        ExecSql("DELETE FROM " + Tab("towary") + " WHERE ID = ? AND Wers = 0", {id}) != 1 ||
        ExecSql("UPDATE " + Tab("ewid") + " SET Anul = 'T', Akt = 'T' WHERE IDzzs = ? AND Ro = 'wzor'",
                {id}) != 1 ||
        ExecSql("DELETE FROM " + Tab("ewid") + " WHERE IDzzs = ? AND Ro = 'wzor' AND Wers = 0",
                {id}) != 1)
        return false;
    return tx.Commit();
}

// Card and lines are written in one transaction, and any failed insert returns before the commit.
// The result is empty on success, otherwise the message to show.
QString SaveLinesAsTemplate(const QString& name, const QList<TSalesLine>& lines, QString* id) {
    Transaction tx;
    if (!tx.Started()) return LastExecError;
    QString newId;
    const QString refused = InsertTemplate(name, &newId);
    if (!refused.isEmpty()) return refused;
    for (const TSalesLine& l : lines) {
        // Only goods lines with a code and a positive quantity can be rebuilt from a card later;
        // others are skipped silently. If none qualifies, the template is still saved, without
        // lines.
        if (l.Kod.isEmpty() || l.TU != "T" || l.il <= 0) continue;
        if (InsertRow("ewid", {{"IDe", NewRecordId("WZ")},
                               {"IDzzs", newId},
                               {"Ro", QString("wzor")},
                               {"IDp", l.Kod},
                               {"Okaz", l.Nazw.left(240)},
                               {"Ce", RoundTo(3, l.il)},
                               {"Str1", l.Mag},
                               {"Akt", QString("T")},
                               {"Anul", QString("N")},
                               {"Wers", 0}}) != 1)
            return LastExecError;
    }
    if (!tx.Commit()) return LastExecError;
    // Handed out only after the commit succeeded, so the caller never receives the ID of a
    // template that was not saved.
    if (id) *id = newId;
    return {};
}

// Prices come from the cards as they are now, since a template stores only code, name, quantity
// and warehouse. The cards for all lines are loaded up front, then each line is matched by code
// and, with several warehouses, by warehouse.
TLinesBuild BuildTemplateLines(const QList<TTemplateLine>& lines, double multiplier,
                               double priceChange, const TLineContext& ctx) {
    TLinesBuild out;
    const bool multi = MultiWarehouse == "T";
    QStringList codes;
    for (const TTemplateLine& t : lines) codes << t.code;
    QHash<QString, TImportedCard> cards;
    if (!LoadCards("Kod", codes, multi, cards)) {
        out.ok = false;
        out.error = LastExecError;
        return out;
    }
    // priceChange is a percentage: 10 gives a factor of 1.1 and -5 gives 0.95. A card price of
    // 19.99 raised by 10 is 21.989 and ends as 21.99.
    const double factor = RoundTo(2, priceChange) / 100 + 1;
    // Levels 1 to 3 index the price arrays directly, so level 2 reads CN3 or CB3. Any other value
    // falls back to index 0, the first price, which also keeps the index within the four entries.
    const int level = ctx.priceLevel >= 1 && ctx.priceLevel <= 3 ? ctx.priceLevel : 0;
    for (const TTemplateLine& t : lines) {
        const QString mag = t.warehouse.isEmpty() ? QString("1") : t.warehouse;
        const auto it = cards.constFind(Key(t.code, mag, multi));
        // The first code without a card ends the loop: the lines built before it are returned
        // together with the notice, and the template's remaining lines are not tried.
        if (it == cards.constEnd()) {
            out.notices << "Nie znaleziono pozycji z definicji wzorca " + t.code + " w Kartotece";
            break;
        }
        TSalesLine l = NewLine(ctx);
        FromCard(l, *it);
        l.Kod = t.code;
        l.Nazw = it->Nazw;
        l.Mag = mag;
        // Both factors are rounded to three decimals before the product is rounded again: a
        // multiplier of 2.5 on a stored 1.2 gives 3.
        l.il = RoundTo(3, RoundTo(3, multiplier) * RoundTo(3, t.quantity));
        l.PrRab = 0;
        const double card =
            RoundTo(2, ctx.priceBasis == "N" ? it->CN[level] : it->CB[level]);
        SetPrices(l, RoundTo(2, card * factor), ctx.priceBasis);
        out.lines << l;
    }
    return out;
}

// ---- other documents ------------------------------------------------------------------------

TLinesBuild BuildOfferOrderLines(const QStringList& sourceIds, const TLineContext& ctx) {
    // Works in two passes: first the lines of all sources are read in the order of sourceIds, then
    // their cards are loaded together and matched. Lines reach the result only at the very end, so
    // a failure at any point returns none.
    TLinesBuild out;
    struct Src {
        TSalesLine line;
        double Cz;
    };
    QList<TSalesLine> lines;
    for (const QString& id : sourceIds) {
        TDataSet ds;
        if (!OpenQuery(ds,
                       "SELECT Kod, Nazw, JM, Mag, il, CN, CB, NVat, VAT, PrRab, Cz, Wal, Cena FROM " +
                           Tab("zamsy") + " WHERE IDf = ? AND Anul <> 'T' ORDER BY Poz, ID",
                       {id})) {
            out.ok = false;
            out.error = LastExecError;
            return out;
        }
        for (; !ds.Eof(); ds.Next()) {
            TSalesLine l = NewLine(ctx);
            l.Kod = ds.Str("Kod");
            l.Nazw = ds.Str("Nazw");
            l.JM = ds.Str("JM");
            l.Mag = ds.Str("Mag").isEmpty() ? QString("1") : ds.Str("Mag");
            l.TU = "T";
            l.il = RoundTo(3, ds.Float("il"));
            // Net and gross are both copied rather than one computed from the other, and SetPrices
            // is not called, so the agreed amounts of the source stay as they were.
            l.CN = RoundTo(2, ds.Float("CN"));
            l.CB = RoundTo(2, ds.Float("CB"));
            l.NVat = ds.Str("NVat");
            l.Vat = ds.Float("VAT");
            l.stVAT = VatKind(l.NVat);
            l.PrRab = RoundTo(2, ds.Float("PrRab"));
            l.Cz = RoundTo(2, ds.Float("Cz"));
            if (!ds.Str("Wal").isEmpty()) l.Wal = ds.Str("Wal");
            l.Cena = RoundTo(2, ds.Float("Cena"));
            lines << l;
        }
        // The lines read before a failure are not the source's lines.
        if (ds.Failed()) {
            out.ok = false;
            out.error = LastExecError;
            return out;
        }
    }
    const bool multi = MultiWarehouse == "T";
    QStringList codes;
    for (const TSalesLine& l : lines) codes << l.Kod;
    QHash<QString, TImportedCard> cards;
    if (!LoadCards("Kod", codes, multi, cards)) {
        out.ok = false;
        out.error = LastExecError;
        return out;
    }
    for (TSalesLine& l : lines) {
        const auto it = cards.constFind(Key(l.Kod, l.Mag, multi));
        // The card replaces only the purchase-side and catalogue fields; name, unit, VAT and
        // prices remain those of the source. A line without a card stays in the result with TU "T"
        // and its own Cz, and no notice is given.
        if (it != cards.constEnd()) {
            l.Cz = RoundTo(2, it->Cz);
            l.Kat = it->Kat;
            l.PKW = it->PKW;
            l.Gr = it->Gr;
            l.TU = it->TU == "T" ? "T" : "U";
        }
    }
    out.lines = lines;
    return out;
}

TIssueImport BuildIssueLines(const QStringList& sourceIds, const TLineContext& ctx,
                             bool withoutLines) {
    // Handles the sources one at a time: header data first, then the check for an earlier invoice,
    // then the lines. Client and links are overwritten by each source, so the last one found
    // decides them, while found and numbers collect all.
    TIssueImport out;
    for (const QString& id : sourceIds) {
        TDataSet src;
        if (!OpenQuery(src, "SELECT * FROM " + Tab("dok") + " WHERE ID = ?", {id})) {
            out.build.ok = false;
            out.build.error = LastExecError;
            return out;
        }
        // An ID with no row in dok is skipped without an error; the caller can tell by its absence
        // from found.
        if (src.Eof()) continue;
        out.found << id;
        out.seenInvoices.insert(id, src.Str("NrK"));
        out.numbers << src.Str("NrR");
        out.clientId = src.Str("IDk");
        out.clientAlias = src.Str("Alias");
        out.links.RejBOK = src.Str("RejBOK");
        out.links.RejOF = src.Str("RejOF");
        out.links.RejPRO = src.Str("RejPRO");
        out.links.OW = src.Str("OW");
        out.links.osOd = src.Str("osOd");
        // Copied before the query is closed, because the refusal text below still needs the
        // number.
        const QString nrR = src.Str("NrR");
        src.Close();
        // In this mode only header data is collected; the check for an earlier invoice is skipped
        // along with the lines.
        if (withoutLines) continue;
        // Goods issues already invoiced are not invoiced again.
        const std::optional<bool> taken = DocumentLinesTaken(id);
        // An empty optional means the query failed, a true value that a line is already invoiced;
        // both stop the import. Lines gathered from earlier sources are dropped as well, so one
        // invoiced issue refuses the whole set.
        if (!taken || *taken) {
            out.build.ok = false;
            out.build.error = taken ? SourceInvoicedText(nrR) : LastExecError;
            out.build.lines.clear();
            return out;
        }
        TDataSet ds;
        QVariantList lineParams;
        if (!OpenQuery(ds, "SELECT * FROM " + DocumentLinesSql("*", id, lineParams) + " ORDER BY Poz, ID",
                       lineParams)) {
            out.build.ok = false;
            out.build.error = LastExecError;
            return out;
        }
        for (; !ds.Eof(); ds.Next()) {
            const TSalesLine s = SalesLineFromRow(ds);
            TSalesLine l = NewLine(ctx);
            CopySourceLineGoods(l, s);
            l.sn = s.sn;
            l.dwaz = s.dwaz;
            // These two fields keep stock from being taken twice. If the source carries 5 units, a
            // copy of 5 moves nothing, one raised to 7 takes 2 more and one lowered to 3 gives 2
            // back. A source that moved no stock has 0 here, so its copy takes the full quantity.
            l.IDzr = s.ID;
            l.ilzr = SourceLineUnits(s);
            out.build.lines << l;
        }
        // The lines read before a failure are not the issue's lines.
        if (ds.Failed()) {
            out.build.ok = false;
            out.build.error = LastExecError;
            out.build.lines.clear();
            return out;
        }
    }
    return out;
}

// ---- spreadsheets ---------------------------------------------------------------------------

TLinesBuild BuildSheetLines(const TSheetImport& in, const TLineContext& ctx) {
    TLinesBuild out;
    // Records the error, empties the lines and returns a copy of the result, so that a caller can
    // write it as a single return statement.
    auto refuse = [&out](const QString& text) {
        out.ok = false;
        out.error = text;
        out.lines.clear();
        return out;
    };
    struct Column {
        QString letters, label;
        int index = -1;
    };
    // The order is relied on below: 0 code, 1 catalogue number, 2 quantity, 3 price, 4 name.
    Column cols[5] = {{in.colCode, "Kod towaru"},
                      {in.colCatalogue, "Nr katalogowy"},
                      {in.colQuantity, "Ilość"},
                      {in.colPrice, "Cena"},
                      {in.colName, "Nazwa"}};
    for (Column& c : cols) {
        c.letters = c.letters.trimmed().toUpper();
        // A column left blank keeps index -1, which later reads as an empty cell; only letters
        // that cannot be resolved refuse the import.
        if (c.letters.isEmpty()) continue;
        c.index = ColumnIndex(c.letters);
        if (c.index < 0) return refuse("Niewłaściwa kolumna " + c.letters + " (" + c.label + ")");
    }
    if (!QFileInfo::exists(in.path)) return refuse("Nie znaleziono pliku");
    SpreadsheetReadOptions options;
    options.onlySheet = 0;
    const SpreadsheetData data = ReadSpreadsheet(in.path, options);
    if (!data.ok()) return refuse("Nie można importować z pliku " + in.path + "\n" + data.error);
    const SheetTable* sheet = data.Sheet(0);
    if (!sheet) return refuse("Nie można importować z pliku " + in.path + "\nBrak arkusza");

    // The whole range is read and checked before anything is matched.
    struct Row {
        int sheetRow;
        QString code, cat, name;
        double quantity = 0, price = 0;
        bool priceZero = true;  // no price given: the card's price
    };
    QList<Row> rows;
    auto cell = [&](int r, const Column& c) {
        // Row numbers are given as shown in a spreadsheet, from 1, while the table counts from 0:
        // row 2 is read at index 1. The column index is used as it is.
        return c.index < 0 ? QString() : sheet->Cell(r - 1, c.index).trimmed();
    };
    // Both ends are included: rows 2 to 10 are nine rows. A last row before the first gives an
    // empty result without an error.
    for (int r = in.firstRow; r <= in.lastRow; ++r) {
        Row row;
        row.sheetRow = r;
        row.code = cell(r, cols[0]);
        row.cat = cell(r, cols[1]);
        row.name = cell(r, cols[4]);
        for (int k : {2, 3}) {
            const QString text = cell(r, cols[k]);
            double v = 0;
            if (!text.isEmpty()) {
                const std::optional<double> n = ParseTypedNumber(text);
                // One cell that is not a number refuses the whole import, even in a row that would
                // later be skipped as blank. An empty quantity cell is not an error and counts as
                // 0.
                if (!n)
                    return refuse("Wiersz " + QString::number(r) + ", kolumna " + cols[k].letters +
                                  " (" + cols[k].label + "): \"" + text + "\" nie jest liczbą");
                v = *n;
            }
            if (k == 2) row.quantity = v;
            if (k == 3) {
                row.price = v;
                // A price column not set or a price of 0 takes the card's price; an empty cell
                // of a set column is a price of 0.
                row.priceZero = cols[3].index < 0 || (!text.isEmpty() && v == 0);
            }
        }
        rows << row;
    }

    const bool multi = MultiWarehouse == "T";
    const QString mag = ctx.warehouse.isEmpty() ? QString("1") : ctx.warehouse;
    QStringList codes, cats;
    for (const Row& r : rows) {
        // The code has priority, and the matching below follows the same rule: a row whose code is
        // not found is not tried again by its catalogue number.
        if (!r.code.isEmpty()) codes << r.code;
        else if (!r.cat.isEmpty()) cats << r.cat;
    }
    QHash<QString, TImportedCard> byCode, byCat;
    if (!LoadCards("Kod", codes, multi, byCode) || !LoadCards("Kat", cats, multi, byCat)) {
        out.ok = false;
        out.error = LastExecError;
        return out;
    }
    const int level = ctx.priceLevel >= 1 && ctx.priceLevel <= 3 ? ctx.priceLevel : 0;
    for (const Row& r : rows) {
        if (r.code.isEmpty() && r.cat.isEmpty() && r.name.isEmpty()) continue;  // a blank row
        // Points into byCode or byCat, so neither table may be changed while the loop runs.
        const TImportedCard* card = nullptr;
        if (!r.code.isEmpty()) {
            const auto it = byCode.constFind(Key(r.code, mag, multi));
            if (it != byCode.constEnd()) card = &*it;
        } else if (!r.cat.isEmpty()) {
            const auto it = byCat.constFind(Key(r.cat, mag, multi));
            if (it != byCat.constEnd()) card = &*it;
        }
        TSalesLine l = NewLine(ctx);
        l.Mag = mag;
        l.il = RoundTo(3, r.quantity);
        l.PrRab = 0;
        double price = 0;
        if (card) {
            // Both sides are rounded to two decimals, so a difference only in the third does not
            // count: 5.004 against a stock of 5 is not a shortage.
            const bool shortOfStock = RoundTo(2, r.quantity) > RoundTo(2, card->STAN);
            if (in.onlyInStock && shortOfStock) {
                out.shortages << "Brak na stanie " + r.code + " " + r.cat;
                continue;
            }
            FromCard(l, *card);
            if (shortOfStock) l.Op2 = "-1";  // the grid's stock-shortage mark
            price = r.priceZero ? RoundTo(2, ctx.priceBasis == "N" ? card->CN[level]
                                                                   : card->CB[level])
                                : RoundTo(2, r.price);
        } else {
            out.notices << "Nie znaleziono w kartotece kodu " + r.code + "  nr katalogowego " +
                               r.cat;
            // The notice is given even when the row is kept. Keeping it takes both the option and
            // a name, since without a card the name is all that describes the line.
            if (!in.allowUnknown || r.name.isEmpty()) continue;
            l.Kod = r.code;
            l.Kat = r.cat;
            l.Nazw = r.name;
            l.JM = "szt";
            l.NVat = VatLabelBasic;
            // With TU empty this is not a goods line, so the refusal of goods without a card in
            // PostLineStock does not apply to it, and SaveLinesAsTemplate leaves it out.
            l.TU.clear();
            l.Cz = 0;
            price = r.priceZero ? 0 : RoundTo(2, r.price);
        }
        // Comes last for both branches, as each of them has set NVat by now: from the card, or to
        // the basic label for an unknown row.
        SetPrices(l, price, ctx.priceBasis);
        out.lines << l;
    }
    return out;
}

}  // namespace trovela
