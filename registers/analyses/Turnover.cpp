/*
 * Builds the turnover queries, formats their rows for display and export, and corrects single
 * document lines. TurnoverFrom turns a filter into one FROM and WHERE text that the listing, the
 * sums, the count and the export share, so all four cover the same lines. Rounding is done twice
 * by the same pattern, in SQL for the sums and in C++ for single rows. Corrections that touch
 * stock read the line first, take its old movement back and write inside a transaction; they
 * return a success flag with a text for the user.
 */
#include "registers/analyses/Turnover.h"

#include <cmath>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/SqlRounding.h"
#include "core/Spreadsheet.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/SqlRowModel.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

// The sums count each line in whole units of its last decimal, rounded half away from zero as
// the grid rounds (RoundTo), and scale once at the end: the engines' own ROUND differs from the
// grid (MariaDB rounds a double half to even) and SQLite rounds through its text formatting,
// slowly for every line of a year.
QString Scale(int decimals) { return QString::number(qint64(std::pow(10, decimals))); }
QString Whole(const QString& nonNegative) { return WholeSql(nonNegative, DialectOfTag(0)); }
// Older SQLite builds have no SIGN, so the result is made from two comparisons: for -2.5 this is 0
// - 1 = -1, and for zero 0 - 0 = 0.
QString Sign(const QString& column) {
    return DialectOfTag(0) == SqlDialect::SQLite
               ? "((" + column + " > 0) - (" + column + " < 0))"
               : "SIGN(" + column + ")";
}
// Adding a half and cutting the fraction rounds to units. The extra 0.000001 rescues doubles lying
// just under a half: 1.005 * 100 is stored as 100.49999999999999, which becomes 101.000001 and
// gives 101, not 100.
QString AbsUnits(const QString& column, int decimals) {
    return Whole("ABS(" + column + ") * " + Scale(decimals) + " + 0.500001");
}
// Seventeen significant digits are enough to write a double into the SQL text without loss.
QString SumOfUnits(const QString& units, int decimals) {
    return "SUM(" + units + ") * " + QString::number(std::pow(10, -decimals), 'g', 17);
}
// |q| in thousandths times |p| in units of the price's decimals, rounded to the price's units.
QString LineValueSum(const QString& price, int decimals) {
    // The signs are multiplied in outside, so a negative line rounds like a positive one. For 1.5
    // at 2.35 the units are 1500 and 235; their product 352500 plus 500, divided by 1000, gives
    // 353, which is 3.53 after scaling.
    return SumOfUnits(Sign("il") + " * " + Sign(price) + " * " +
                          Whole("(" + AbsUnits("il", 3) + " * " + AbsUnits(price, decimals) +
                                " + 500) / 1000.0"),
                      decimals);
}
QString QuantitySum() { return SumOfUnits(Sign("il") + " * " + AbsUnits("il", 3), 3); }

// A text bound as such: an empty filter value compares with '' (a null one would match nothing).
QString Bound(const QString& s) { return s.isNull() ? QStringLiteral("") : s; }

// Quantity and price are each rounded before multiplying and the product once more, the same steps
// LineValueSum takes in SQL.
double SaleValue(const TSqlRow& r, const char* price) {
    return VariantRoundSale(VariantRound3(r.Value("il")) * VariantRoundSale(r.Value(price)));
}

double PurchaseValue(const TSqlRow& r) {
    return VariantRoundPurchase(VariantRound3(r.Value("il")) * VariantRoundPurchase(r.Value("Cz")));
}

}  // namespace

// Appends one value to p for each ? in the text, in the order the marks appear. Anyone adding a
// condition must keep both in step, and a caller with marks of its own ahead of this text must
// bind them first.
QString TurnoverFrom(const TTurnoverFilter& f, QVariantList& p) {
    QString from = Tab("spec") + " s";
    // The agent's clients' documents, each once, joined to their lines: the lines are found down
    // their document index (an IN of them has Firebird test every line of the firm).
    if (!f.agent.isEmpty()) {
        // DISTINCT is needed because two client records may share an alias, which would otherwise
        // double the lines. The subquery exposes its key only as DocID, so unqualified names such
        // as ID, Alias and Anul still refer to the lines. Its three values come first, since the
        // join stands before WHERE.
        from += " JOIN (SELECT DISTINCT f.ID AS DocID FROM " + Tab("klienci") + " c JOIN " + Tab("faktury") +
                " f ON f.Alias = c.Alias WHERE c.OW = ? AND c.Anul <> ? AND f.Anul <> ?) a ON s.IDf = a.DocID";
        p << f.agent << "T" << "T";
    }
    // Leaves out the lines that DeleteTurnoverLine has only marked with Anul = T.
    QStringList c{"Anul <> ?"};
    p << "T";
    if (!f.wholeRange) {
        c << "Data >= ? AND Data <= ?";
        p << DateToStoredText(f.from) << DateToStoredText(f.to);
    }
    if (!f.alias.isEmpty()) {
        c << "Alias = ?";
        p << f.alias;
    }
    if (!f.code.isEmpty()) {
        c << "Kod = ?";
        p << f.code;
    }
    // A flag switches this test on, not the text, so an empty group can be searched for; COALESCE
    // lets clients with a null Gr take part in it.
    if (f.byClientGroup) {
        c << "Alias IN (SELECT Alias FROM " + Tab("klienci") +
                 " WHERE Anul <> ? AND COALESCE(Gr, '') = ?)";
        p << "T" << Bound(f.clientGroup);
    }
    if (f.byGoodsGroup) {
        c << "Kod IN (SELECT Kod FROM " + Tab("towary") +
                 " WHERE Anul <> ? AND COALESCE(Gr, '') = ?)";
        p << "T" << Bound(f.goodsGroup);
    }
    if (!f.name.isEmpty()) {
        c << LikeCI("Nazw");
        p << LikePattern(f.name);
    }
    if (!f.warehouse.isEmpty()) {
        c << "Mag = ?";
        p << f.warehouse;
    }
    if (f.goodsKind == "Towary") c << "TU = 'T'";
    if (f.goodsKind == "Usługi") c << "TU = 'U'";
    // The parentheses matter: the conditions are joined with AND, which binds tighter than OR.
    if (f.goodsKind == "Koszty") c << "(TU = 'K' OR TU = 'I')";
    if (f.goodsKind == "Komis") c << "TU = 'M'";
    // The two arrow entries select by direction through PR; any other non-empty text is taken as
    // an exact document type.
    if (f.docKind == "->Przychodowe") {
        c << "PR = 'P'";
    } else if (f.docKind == "<-Rozchodowe") {
        c << "PR = 'R'";
    } else if (!f.docKind.isEmpty()) {
        c << "Typ = ?";
        p << f.docKind;
    }
    if (!f.registerSymbol.isEmpty()) {
        c << "NrR LIKE ? ESCAPE '!'";
        QString s = f.registerSymbol;
        // The escape sign itself must be doubled first, or the ones added for % and _ would be
        // doubled too. The symbol A_1! becomes A!_1!!% and matches as a plain prefix.
        s.replace("!", "!!").replace("%", "!%").replace("_", "!_");
        p << s + "%";
    }
    if (f.withoutProforma) c << "Typ <> 'PRO'";
    if (f.withoutInternal) c << "Typ NOT IN ('VZA', 'VWE')";
    return from + " WHERE " + c.join(" AND ");
}

// Each order ends with ID, so lines with equal keys keep a fixed sequence. An unknown index uses
// the first order, and s.* keeps the joined DocID out of the result.
QString TurnoverSelect(const TTurnoverFilter& f, int sortIndex, QVariantList& params) {
    static const QStringList orders{"Data DESC, Kod, ID", "NrR, ID", "Kod, Data DESC, NrR, ID",
                                    "Nazw, ID", "Alias, Data DESC, NrR DESC, ID"};
    QString nameOrder = orders.value(sortIndex, orders[0]);
    // A text blob (Firebird) is ordered through its leading characters.
    if (sortIndex == 3 && DialectOfTag(0) == SqlDialect::Firebird)
        nameOrder = "CAST(Nazw AS VARCHAR(255)), ID";
    return "SELECT s.* FROM " + TurnoverFrom(f, params) + " ORDER BY " + nameOrder;
}

// Entries run parallel to the orders in TurnoverSelect, with the same fallback to the first;
// change both together.
int TurnoverSortColumn(int sortIndex) {
    static const int columns[] = {1, 2, 4, 5, 6};
    return sortIndex >= 0 && sortIndex < 5 ? columns[sortIndex] : 1;
}

// Profit as a percentage of cost, with the sale value converted by the line's rate. Two pieces
// sold at 15 and bought at 10, with rate 1, give (30 - 20) * 100 / 20 = 50%. A zero cost gives 0%,
// and a loss is also shown as 0%. Lines with PR = P get an empty text.
QString TurnoverProfitability(const TSqlRow& r) {
    if (r.Str("PR") == "P") return {};
    double percent = 0;
    if (VariantRound2(r.Value("Cz")) != 0) {
        const double rate = RateOrOne(VariantRound2(r.Value("Kurs")));
        const double sales = SaleValue(r, "CN") * rate;
        const double cost = PurchaseValue(r);
        if (cost != 0) percent = (sales - cost) * 100 / cost;
    }
    if (percent < 0) percent = 0;
    return FormatGrouped1(percent) + "%";
}

// Filled only for PR = R. Both products are rounded before subtracting, and a loss stays negative
// here, unlike in the percentage.
QString TurnoverProfit(const TSqlRow& r) {
    if (r.Str("PR") != "R") return {};
    const double q = VariantRound3(r.Value("il"));
    return FormatSalePrice(VariantRoundSale(q * VariantRoundSale(r.Value("CN"))) -
                           VariantRoundSale(q * VariantRoundSale(r.Value("Cz"))));
}

TSqlJob TurnoverSumsJob(const TTurnoverFilter& f) {
    QVariantList p;
    const QString from = TurnoverFrom(f, p);
    const int pd = PurchasePriceDecimals, sd = SalePriceDecimals;
    // TurnoverSumsFrom reads these columns by position, so quantity, purchase, net and gross must
    // keep their places 0 to 3.
    return {"SELECT " + QuantitySum() + ", " + LineValueSum("Cz", pd) + ", " +
                LineValueSum("CN", sd) + ", " + LineValueSum("CB", sd) + ", COUNT(ID) FROM " + from,
            p};
}

TSqlJob TurnoverCountJob(const TTurnoverFilter& f) {
    QVariantList p;
    // Values in braces are evaluated left to right, so TurnoverFrom has filled p before p is
    // copied into the job.
    return {"SELECT COUNT(*) FROM " + TurnoverFrom(f, p), p};
}

TTurnoverSums TurnoverSumsFrom(const TSqlRows& rows, bool maySeePurchase) {
    TTurnoverSums s;
    if (rows.isEmpty()) return s;
    const QVector<QVariant>& r = rows.first();
    s.quantity = VariantRound3(r.value(0));
    // Without the right to see purchase prices the field keeps its default, although the query did
    // compute the sum.
    if (maySeePurchase) s.purchase = VariantRoundPurchase(r.value(1));
    s.net = VariantRoundSale(r.value(2));
    s.gross = VariantRoundSale(r.value(3));
    return s;
}

// The order must match TurnoverExportRow, and the text column numbers in WriteTurnoverExport refer
// to it.
QStringList TurnoverExportHeader() {
    return {"Typ",         "Data",        "Kod towaru",  "Nazwa towaru",
            "Rejestr",     "Klient",      "ilość",       "Cena netto sp.",
            "Cena brutto sp.", "Waluta",  "Rentowność",  "Zysk",
            "Cena zakupu", "Wartość w cenach zakupu", "Cena dewizowa", "Waluta",
            "VAT",         "Magazyn",     "Operator"};
}

// Without c1 all four cost and profit cells stay empty. With it, lines other than issues still
// show their cost, but no profit or profitability.
QStringList TurnoverExportRow(const TSqlRow& r, bool c1) {
    const bool issue = r.Str("PR") == "R";
    const double q = VariantRound3(r.Value("il"));
    const double cz = VariantRoundPurchase(r.Value("Cz"));
    const double cn = VariantRound2(r.Value("CN"));
    QString profitability, profit, cost, costValue;
    if (issue && c1) {
        profitability = VariantToCommaNumber(ProfitPercent("R", cz, cn, VariantRound4(r.Value("Kurs"))));
        profit = VariantToCommaNumber(RoundTo(2, (cn - cz) * q));
    }
    if (c1) {
        cost = VariantToCommaNumber(cz);
        costValue = VariantToCommaNumber(RoundTo(2, q * cz));
    }
    return {r.Str("Typ"),
            StoredDateToLongText(r.Str("Data")),
            " " + r.Str("Kod"),
            r.Str("Nazw"),
            r.Str("NrR"),
            r.Str("Alias"),
            VariantToCommaNumber(q),
            VariantToCommaNumber(cn),
            VariantToCommaNumber(VariantRound2(r.Value("CB"))),
            r.Str("Wal"),
            profitability,
            profit,
            cost,
            costValue,
            VariantToCommaNumber(VariantRound2(r.Value("Cena"))),
            r.Str("Wal"),
            r.Str("NVat"),
            r.Str("Mag"),
            r.Str("UZ")};
}

// Reads and writes row by row, so the lines are not collected in a list here first. On failure it
// returns false and fills error if the caller passed one.
bool WriteTurnoverExport(const TTurnoverFilter& f, const QString& path, bool c1, QString* error) {
    SpreadsheetWriter out(path);
    out.AddSheet("Obroty");
    const QStringList header = TurnoverExportHeader();
    CellStyle bold;
    bold.bold = true;
    for (int c = 0; c < header.size(); ++c) out.WriteText(0, c, header[c], bold);
    TSqlRowModel model;
    QVariantList params;
    model.SetColumns({{.field = "ID"}});
    const QString sql = TurnoverSelect(f, 0, params);
    if (!model.SetQuery(sql, params)) {
        if (error) *error = LastExecError;
        return false;
    }
    int row = 1;
    // The texts that stay texts: the code (a blank first), the names and numbers of documents.
    static const QList<int> textColumns{0, 1, 2, 3, 4, 5, 9, 15, 16, 17, 18};
    const bool read = model.ForEachRow([&](const TSqlRow& line) {
        const QStringList cells = TurnoverExportRow(line, c1);
        for (int c = 0; c < cells.size(); ++c) {
            // Skipping empty texts leaves withheld costs blank; otherwise they would go through
            // the number conversion below.
            if (cells[c].isEmpty()) continue;
            if (textColumns.contains(c))
                out.WriteText(row, c, cells[c]);
            else
                out.WriteNumber(row, c, VariantToFloat(cells[c]));
        }
        ++row;
        return true;
    });
    if (!read) {
        if (error) *error = LastExecError;
        return false;
    }
    out.FitColumns();
    if (!out.Close()) {
        if (error) *error = out.Error();
        return false;
    }
    return true;
}

// ---- Corrections -------------------------------------------------------------------------------

namespace {

// The values of a line as they were before a correction. found stays false both when the query
// fails and when no such line exists.
struct TLineRow {
    bool found = false;
    QString kod, mag, typ, pr, nrr;
    double il = 0;
    int wers = 0;
};

TLineRow ReadLine(const QString& id) {
    TLineRow l;
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT Kod, Mag, Typ, PR, NrR, il, Wers FROM " + Tab("spec") +
                           " WHERE ID = ?",
                   {id}) ||
        ds.Eof())
        return l;
    l.found = true;
    l.kod = ds.Str("Kod");
    l.mag = ds.Str("Mag");
    l.typ = ds.Str("Typ");
    l.pr = ds.Str("PR");
    l.nrr = ds.Str("NrR");
    l.il = VariantRound3(ds.Field("il"));
    l.wers = int(ds.Int("Wers"));
    return l;
}

// The line's movement on a card, applied (sign 1) or taken back (sign -1). A kind without stock
// effect moves nothing; a missing card is no failure (the line may be of a card long gone).
bool MoveLineStock(const TLineRow& l, const QString& code, const QString& mag, int sign,
                   QString* error) {
    if (DocKindDirection(l.typ) < 0 || !Fkontrol) return true;
    // Taking a movement back posts the same quantity negated. For an issue of 5 and sign -1, q is
    // -5: the outgoing amount is -5 and the stock change +5. For a receipt of 5 both the incoming
    // amount and the change are -5.
    const double q = sign * l.il;
    const bool receipt = l.pr == "P";
    const StockPosting s = Fkontrol->PostStockMovement(mag, code, 0, receipt ? q : 0,
                                                       receipt ? 0 : q, receipt ? q : -q, 0, "");
    if (s.outcome == PostingOutcome::Failed) {
        *error = s.Text;
        return false;
    }
    return true;
}

TLineCorrection Failed(const QString& text) { return {false, text}; }

// Moves a line to another card by changing either its code or its warehouse; the other one stays
// as read. An unchanged value succeeds without writing.
TLineCorrection MoveLine(const QString& id, const QString& column, const QString& value) {
    const TLineRow l = ReadLine(id);
    if (!l.found) return Failed("Nie znaleziono pozycji");
    const QString newCode = column == "Kod" ? value : l.kod;
    const QString newMag = column == "Mag" ? value : l.mag;
    if (newCode == l.kod && newMag == l.mag) return {true, {}};
    Transaction tx;
    QString error;
    // The order counts: the old card gets its quantity back, the new card takes it, then the line
    // is rewritten. The first failing step skips the rest, including Commit.
    if (!tx.Started() || !MoveLineStock(l, l.kod, l.mag, -1, &error) ||
        !MoveLineStock(l, newCode, newMag, 1, &error) ||
        UpdateRowById("spec", {{column, value}, {"Akt", QString("T")}}, id) != 1 || !tx.Commit())
        return Failed(error.isEmpty() ? LastExecError : error);
    return {true, {}};
}

}  // namespace

TLineCorrection ChangeLineCost(const QString& lineId, const QString& typed) {
    if (!HasRight(RightC1, "N")) return Failed("Brak uprawnień do cen zakupu");
    QString t = typed.trimmed();
    // A backtick is accepted as the decimal point, so 12`50 is parsed as 12.50.
    t.replace('`', '.');
    const std::optional<double> value = ParseTypedNumber(t);
    if (!value) return Failed("Podaj liczbę");
    if (!ReadLine(lineId).found) return Failed("Nie znaleziono pozycji");
    // Only the price changes; quantity and card stay the same, so no stock movement is posted.
    if (UpdateRowById("spec", {{"Cz", *value}, {"Akt", QString("T")}}, lineId) != 1)
        return Failed(LastExecError);
    return {true, {}};
}

TLineCorrection ChangeLineCode(const QString& lineId, const QString& newCode) {
    if (newCode.trimmed().isEmpty()) return Failed("Podaj kod towaru");
    return MoveLine(lineId, "Kod", newCode.trimmed());
}

TLineCorrection ChangeLineWarehouse(const QString& lineId, const QString& newWarehouse) {
    return MoveLine(lineId, "Mag", newWarehouse.trimmed());
}

// Counts with the same condition on Kod that ReplaceCodeEverywhere uses in the same four tables,
// cancelled rows included.
TCodeUse CodeUse(const QString& code) {
    auto count = [&](const char* table) {
        return int(VariantToFloat(
            QueryValue("SELECT COUNT(ID) FROM " + Tab(table) + " WHERE Kod = ?", {code})));
    };
    return {count("spec"), count("cenniki"), count("zamsy"), count("zamzy")};
}

QString CodeRenameQuestion(const QString& oldCode, const QString& newCode, const TCodeUse& u) {
    return "Zamienić kod " + oldCode + " na " + newCode + " ?\nZmienione zostaną: pozycje " +
           "dokumentów " + QString::number(u.lines) + ", pozycje cenników " +
           QString::number(u.prices) + ", pozycje zamówień od odbiorców " +
           QString::number(u.customerOrders) + ", pozycje zamówień do dostawców " +
           QString::number(u.supplierOrders) + ".\nKartoteka towarów pozostaje bez zmian.";
}

// Renames the code in all four tables under one transaction, so a failure midway commits none of
// them. Table towary is not changed and no stock is posted. A user without the right is refused
// with an empty text.
TLineCorrection ReplaceCodeEverywhere(const QString& oldCode, const QString& newCode) {
    if (!HasRight(RightK3, "T")) return Failed({});
    const QString to = newCode.trimmed();
    if (oldCode.isEmpty() || to.isEmpty()) return Failed("Podaj kod towaru");
    if (oldCode == to) return {true, {}};
    Transaction tx;
    if (!tx.Started()) return Failed(LastExecError);
    for (const char* table : {"spec", "cenniki", "zamsy", "zamzy"})
        if (!ExecSql("UPDATE " + Tab(table) + " SET Kod = ?, Akt = ? WHERE Kod = ?",
                     {to, "T", oldCode}))
            return Failed(LastExecError);
    if (!tx.Commit()) return Failed(LastExecError);
    return {true, {}};
}

// The line is read first because its number, quantity and card are needed for the journal and the
// stock reversal. Any failing step returns before Commit.
TLineCorrection DeleteTurnoverLine(const QString& lineId) {
    const TLineRow l = ReadLine(lineId);
    if (!l.found) return Failed("Nie znaleziono pozycji");
    Transaction tx;
    QString error;
    if (!tx.Started()) return Failed(LastExecError);
    if (dane && !dane->WriteJournal(lineId, "DOW", "U", l.nrr)) return Failed(LastExecError);
    if (!MoveLineStock(l, l.kod, l.mag, -1, &error)) return Failed(error);
    // A line with Wers 0 is removed for good; any other stays in the table with Anul = T, which
    // TurnoverFrom filters out. Either way exactly one row must be affected.
    const bool ok = l.wers == 0
                        ? ExecSql("DELETE FROM " + Tab("spec") + " WHERE ID = ?", {lineId}) == 1
                        : UpdateRowById("spec", {{"Anul", QString("T")}, {"Akt", QString("T")}},
                                        lineId) == 1;
    if (!ok || !tx.Commit()) return Failed(LastExecError);
    return {true, {}};
}

}  // namespace trovela
