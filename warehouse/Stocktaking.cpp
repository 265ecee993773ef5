#include "warehouse/Stocktaking.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

#include "core/ColumnBounds.h"
#include "core/Dates.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Kontrol.h"
#include "core/Spreadsheet.h"
#include "core/StocktakingTabs.h"
#include "core/Values.h"

namespace trovela {

namespace {

const QString kT = QStringLiteral("T");

SqlDialect D() { return DialectOfTag(0); }

// A bound text in a select list or a concatenation (Firebird must be told its type).
QString BoundText() { return D() == SqlDialect::Firebird ? QString("CAST(? AS VARCHAR(80))") : QString("?"); }
QString IntText(const QString& expr) {
    return D() == SqlDialect::Firebird ? "CAST(" + expr + " AS VARCHAR(20))" : expr;
}
QString IntDiv(const QString& a, int b) {
    return D() == SqlDialect::MySql ? "(" + a + ") DIV " + QString::number(b)
                                    : "(" + a + ") / " + QString::number(b);
}
QString IntMod(const QString& a, int b) {
    return D() == SqlDialect::Firebird ? "MOD(" + a + ", " + QString::number(b) + ")"
                                       : "(" + a + ") % " + QString::number(b);
}
QString Left(const QString& expr, int n) {
    switch (D()) {
        case SqlDialect::Firebird: return "SUBSTRING(" + expr + " FROM 1 FOR " + QString::number(n) + ")";
        case SqlDialect::SQLite: return "SUBSTR(" + expr + ", 1, " + QString::number(n) + ")";
        default: return "SUBSTRING(" + expr + ", 1, " + QString::number(n) + ")";
    }
}

void Step(const TProgressFn& p, int percent) {
    if (p) p(percent);
}

bool Multi() { return MultiWarehouse == "T"; }

// ---- the header's counts of its lines --------------------------------------------------------------

// The tabs a line falls in besides every line's, by the letter of the header's count column.
struct TTabColumn {
    TStocktakingTab tab;
    char letter;
};
constexpr TTabColumn kTabColumns[] = {{TStocktakingTab::Surplus, 'N'},
                                      {TStocktakingTab::Shortage, 'B'},
                                      {TStocktakingTab::Agreeing, 'Z'}};

// The line's count column in its header, as an expression of the line's row: "IlNS" a counted
// surplus, "IlIP" a line of no tab (a quantity missing) not counted yet...
QString CountColumnSql() {
    return Concat({"'Il'", "COALESCE(Zakl, 'I')", "CASE WHEN Wsk = 'T' THEN 'S' ELSE 'P' END"});
}

// A bound quantity as an operand (Firebird must be told its type where nothing else tells it).
QString BoundNumber() { return D() == SqlDialect::Firebird ? QString("CAST(? AS DOUBLE PRECISION)") : QString("?"); }

// The SET of a write of a line's quantities: the counted one to sp and the book one to ka (SQL
// expressions; every "?" of them binds value, appended to params as often as the SET holds it),
// the line's tab first, from the quantities written: MariaDB sets the columns in their order, each
// from the values set before it, the other engines each from the row as it was.
QString QuantitiesSet(const QString& sp, const QString& ka, const QVariant& value, QVariantList& params) {
    QString set = "Zakl = " + StocktakingTabLetterSql(sp, ka);
    if (sp != "Sp") set += ", Sp = " + sp;
    if (ka != "Ka") set += ", Ka = " + ka;
    for (qsizetype i = set.count('?'); i > 0; --i) params << value;
    return set;
}
QString QuantitiesSet(const QString& sp, const QString& ka) {
    QVariantList none;
    return QuantitiesSet(sp, ka, {}, none);
}

// The header's count columns, each "Il" + its tab's letter + counted or not.
QStringList CountColumns() {
    QStringList out;
    for (const char tab : {'I', 'N', 'B', 'Z'})
        for (const char counted : {'S', 'P'}) out << QString("Il") + tab + counted;
    return out;
}

// Takes the header's row for the transaction (a server waits here for another station's writer of
// the same stocktaking until it ends), so that the lines and counts it reads next stay its own.
bool TakeHeader(const QString& id) {
    return ExecSql("UPDATE " + Tab("inwent") + " SET Wers = Wers WHERE ID = ? AND DoID = ?", {id, id}) == 1;
}

// The header's counts set from its live lines, in the writer's transaction (after TakeHeader).
bool RecountLines(const QString& id) {
    QStringList counts;
    const QString column = CountColumnSql();
    QVariantList params;
    for (const QString& c : CountColumns()) {
        counts << "COUNT(CASE WHEN " + column + " = ? THEN 1 END)";
        params << c;
    }
    TDataSet ds;
    params << id;
    if (!OpenQuery(ds, "SELECT " + counts.join(", ") + " FROM " + Tab("inwent") +
                           " WHERE DoID = ? AND ID <> DoID AND Anul <> 'T'",
                   params) ||
        ds.Eof())
        return false;
    Row values;
    for (int i = 0; i < CountColumns().size(); ++i) values.append({CountColumns()[i], ds.Field(i).toLongLong()});
    ds.Close();
    return UpdateRowById("inwent", values, id) == 1;
}

// The line's stocktaking and count column ("" for a cancelled line), read in the writer's
// transaction.
bool LineCountColumn(const QString& lineId, QString* doId, QString* column) {
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT DoID, Anul, " + CountColumnSql() + " FROM " + Tab("inwent") + " WHERE ID = ?",
                   {lineId}))
        return false;
    if (ds.Eof()) {
        doId->clear();
        column->clear();
        return true;
    }
    *doId = ds.Field(0).toString();
    *column = ds.Field(1).toString() == kT ? QString() : ds.Field(2).toString();
    return true;
}

// The header's counts moved from the line's column before a write to its column after it (a
// header that keeps no counts keeps none).
bool MoveLineCount(const QString& id, const QString& before, const QString& after) {
    if (before == after) return true;
    QStringList sets;
    for (const auto& [c, by] : {std::pair{before, "- 1"}, std::pair{after, "+ 1"}})
        if (CountColumns().contains(c)) sets << c + " = " + c + " " + by;
    return ExecSql("UPDATE " + Tab("inwent") + " SET " + sets.join(", ") + " WHERE ID = ? AND DoID = ?",
                   {id, id}) == 1;
}

}  // namespace

char StocktakingTabLetter(TStocktakingTab tab) {
    for (const TTabColumn& c : kTabColumns)
        if (c.tab == tab) return c.letter;
    return 0;
}

QString StocktakingTabCondition(TStocktakingTab tab) {
    const char letter = StocktakingTabLetter(tab);
    return letter ? QString(" AND Zakl = '") + letter + "'" : QString();
}

bool RecountStocktakingLines(const QString& id) {
    // The lines' tabs first, where they are not those of their quantities (lines written by hand).
    Transaction tx;
    return tx.Started() && TakeHeader(id) && ExecSql(StocktakingTabsSetSql(Tab("inwent")) + " AND DoID = ?", {id}) == 1 &&
           RecountLines(id) && tx.Commit();
}

qint64 KeptLineCount(const QString& id, TStocktakingTab tab, bool withCounted) {
    QStringList columns;
    for (const QString& c : CountColumns()) {
        const bool ofTab = tab == TStocktakingTab::All ||
                           std::any_of(std::begin(kTabColumns), std::end(kTabColumns), [&](const TTabColumn& t) {
                               return t.tab == tab && c[2] == QChar(t.letter);
                           });
        if (ofTab && (withCounted || c.endsWith('P'))) columns << c;
    }
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT " + columns.join(", ") + " FROM " + Tab("inwent") + " WHERE ID = ? AND DoID = ?",
                   {id, id}) ||
        ds.Eof())
        return -1;
    qint64 n = 0;
    for (int i = 0; i < columns.size(); ++i) {
        if (ds.Field(i).isNull()) return -1;
        n += ds.Field(i).toLongLong();
    }
    return n;
}

QString StocktakingHeadersCondition(QVariantList& params) {
    // Past this many the list of IDs would outgrow what an engine takes in one IN.
    constexpr int kMostIds = 500;
    QVariantList ids;
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT TOP 1 DoID FROM " + Tab("inwent") + " WHERE DoID IS NOT NULL ORDER BY DoID"))
        return {};
    const QString next = "SELECT TOP 1 DoID FROM " + Tab("inwent") + " WHERE DoID > ? ORDER BY DoID";
    while (!ds.Eof()) {
        if (ids.size() == kMostIds) return "ID = DoID";
        ids << ds.Field(0);
        ds.Close();
        if (!OpenQuery(ds, next, {ids.last()})) return {};
    }
    if (ids.isEmpty()) return "ID = DoID AND 1 = 0";
    params << ids;
    return "ID = DoID AND ID IN (" + QStringList(ids.size(), "?").join(", ") + ")";
}

// ---- start --------------------------------------------------------------------------------------

TStocktakingResult StartStocktaking(const TStocktakingStart& s, const TProgressFn& progress) {
    TStocktakingResult r;
    const QString mag = s.mag.isEmpty() ? QString("1") : s.mag;
    const QString date = DateToStoredText(s.date);
    Step(progress, 0);
    Transaction tx;
    if (!tx.Started()) {
        r.error = LastExecError;
        return r;
    }
    auto fail = [&](const QString& e = {}) {
        tx.Rollback();
        r.error = e.isEmpty() ? LastExecError : e;
        return r;
    };
    QVariantList sp;
    const QString headers = StocktakingHeadersCondition(sp);
    if (headers.isEmpty()) return fail();
    QString started = "SELECT COUNT(*) FROM " + Tab("inwent") + " WHERE " + headers +
                      " AND Anul <> ? AND Data = ?";
    sp << kT << date;
    if (Multi()) {
        started += " AND Mag = ?";
        sp << mag;
    }
    const QVariant n = QueryValue(started, sp);
    if (!n.isValid()) return fail();
    if (n.toLongLong() > 0) return fail(kStocktakingStartedText);

    const QString id = NewRecordId(CurrentUserAlias.left(8));
    if (InsertRow("inwent", {{"ID", id}, {"DoID", id}, {"Data", date}, {"Mag", mag}, {"Ark", 0},
                             {"Poz", 0}, {"Kod", QString("RO")}, {"Nazw", s.name.left(250)},
                             {"JM", QString()}, {"Ka", 0.0}, {"Sp", 0.0}, {"Ce", 0.0},
                             {"IDd", QString()}, {"Rej", QString()}, {"Akt", kT},
                             {"Anul", QString("N")}, {"Wers", 0}, {"UZ", CurrentUserAlias}}) != 1)
        return fail();
    Step(progress, 10);

    // The goods in the sheets' order, numbered 1, 2, … by one window function.
    QVariantList params;
    const QString order = s.byName ? "t.Nazw, t.Kod, t.ID" : "t.Kod, t.ID";
    QString qty;
    if (s.fromDated) {
        qty = "COALESCE((SELECT MAX(dz.ST) FROM " + Tab("towarydz") +
              " dz WHERE dz.Kod = t.Kod AND dz.Data = ?" + (Multi() ? " AND dz.Mag = t.Mag" : "") +
              "), 0)";
        params << s.datedDate;
    } else {
        qty = "COALESCE(t.STAN, 0)";
    }
    const QString price = s.salePrice ? "COALESCE(t.CN1, 0)" : "COALESCE(t.Cz, 0)";
    // Each line keeps the warehouse of its card, so that the close moves that card and no other
    // card of the code (with one warehouse a code may still have cards in several).
    QString goods = "SELECT t.Kod, t.Nazw, t.Gr, t.JM, COALESCE(t.Mag, '') AS m, " + qty + " AS q, " + price +
                    " AS c, ROW_NUMBER() OVER (ORDER BY " + order + ") AS rn FROM " +
                    Tab("towary") + " t WHERE t.Anul <> ? AND t.TU = ?";
    params << kT << kT;
    if (Multi()) {
        goods += " AND t.Mag = ?";
        params << mag;
    }
    QVariantList all{id, id, date, CurrentUserAlias};
    all << params;
    const QString insert =
        "INSERT INTO " + Tab("inwent") +
        " (ID, DoID, Wsk, Ark, Poz, Data, Mag, Kod, Nazw, Gr, JM, Ka, Sp, Zakl, Ce, IDd, Rej, Akt, Anul, "
        "Wers, UZ) SELECT " +
        Concat({"'I.'", BoundText(), "'.'", IntText("g.rn")}) + ", " + BoundText() + ", '', " +
        IntDiv("g.rn - 1", StocktakingSheetSize) + " + 1, " + IntMod("g.rn - 1", StocktakingSheetSize) +
        " + 1, " + BoundText() + ", g.m, g.Kod, " + Left("g.Nazw", 250) +
        ", g.Gr, g.JM, ROUND(g.q, 3), 0, " + StocktakingTabLetterSql("0", "ROUND(g.q, 3)") +
        ", ROUND(g.c, 2), '', '', 'T', 'N', 0, " + BoundText() +
        " FROM (" + goods + ") g";
    if (ExecSql(insert, all) != 1) return fail();
    r.lines = LastRowsAffected();
    if (!RecountLines(id)) return fail();
    Step(progress, 90);
    if (!tx.Commit()) return fail();
    Step(progress, 100);
    r.ok = true;
    r.id = id;
    return r;
}

// ---- counting -----------------------------------------------------------------------------------

bool EditStocktakingLine(const QString& lineId, TCountEdit edit, double value) {
    if (const QString p = NumberProblem(value, edit == TCountEdit::SetPrice ? "Cena" : "Ilość"); !p.isEmpty()) {
        LastExecError = p;
        return false;
    }
    QString set;
    QVariantList p;
    switch (edit) {
        case TCountEdit::SetCounted: set = QuantitiesSet(BoundNumber(), "Ka", VariantRound3(value), p); break;
        case TCountEdit::SetBook: set = QuantitiesSet("Sp", BoundNumber(), VariantRound3(value), p); break;
        case TCountEdit::AddCounted:
            set = QuantitiesSet("ROUND(COALESCE(Sp, 0), 3) + " + BoundNumber(), "Ka", VariantRound3(value), p);
            break;
        case TCountEdit::SetPrice: set = "Ce = ?"; p << VariantRound2(value); break;
    }
    p << lineId;
    // The line's header taken first, then the line moved from its count to its new one.
    const QVariant doId = QueryValue("SELECT DoID FROM " + Tab("inwent") + " WHERE ID = ? AND ID <> DoID", {lineId});
    if (!doId.isValid()) return false;
    Transaction tx;
    QString header, before, after;
    // A line found is written whether its values change or not (MySQL counts only the rows it
    // changed: the same count typed again is no failure).
    if (!tx.Started() || !TakeHeader(doId.toString()) || !LineCountColumn(lineId, &header, &before) ||
        header.isEmpty() ||
        ExecSql("UPDATE " + Tab("inwent") + " SET " + set + ", Wsk = 'T', Akt = 'T' WHERE ID = ? AND ID <> DoID", p) != 1)
        return false;
    return LineCountColumn(lineId, &header, &after) && MoveLineCount(header, before, after) && tx.Commit();
}

namespace {

// A change of the stocktaking's lines by one statement, its counts taken again in the same
// transaction.
bool WriteLinesAndRecount(const QString& id, const QString& sql) {
    Transaction tx;
    return tx.Started() && TakeHeader(id) && ExecSql(sql, {id}) == 1 && RecountLines(id) && tx.Commit();
}

}  // namespace

bool AutoFillCounts(const QString& id) {
    return WriteLinesAndRecount(id, "UPDATE " + Tab("inwent") + " SET " + QuantitiesSet("Ka", "Ka") +
                                        ", Wsk = 'T', Akt = 'T' WHERE DoID = ? AND ID <> DoID AND Ka > 0");
}

bool ClearCounts(const QString& id) {
    return WriteLinesAndRecount(id, "UPDATE " + Tab("inwent") + " SET " + QuantitiesSet("0", "Ka") +
                                        ", Wsk = '', Akt = 'T' WHERE DoID = ? AND ID <> DoID");
}

bool DeleteStocktaking(const QString& id) {
    Transaction tx;
    if (!tx.Started() ||
        ExecSql("UPDATE " + Tab("inwent") + " SET Anul = 'T', Akt = 'T' WHERE DoID = ?", {id}) != 1 ||
        ExecSql("DELETE FROM " + Tab("inwent") + " WHERE DoID = ? AND Wers = 0", {id}) != 1 ||
        !tx.Commit()) {
        tx.Rollback();
        return false;
    }
    return true;
}

bool ChangeStocktakingDate(const QString& id, const QDate& date) {
    return ExecSql("UPDATE " + Tab("inwent") + " SET Data = ?, Akt = 'T' WHERE ID = ? AND DoID = ?",
                   {DateToStoredText(date), id, id}) == 1;
}

std::pair<int, int> NextSheetPlace(const QString& id) {
    TDataSet ds;
    if (!OpenQuery(ds,
                   "SELECT TOP 1 Ark, Poz FROM " + Tab("inwent") +
                       " WHERE DoID = ? AND Anul <> 'T' ORDER BY Ark DESC, Poz DESC",
                   {id}) ||
        ds.Eof())
        return {0, 1};
    const int ark = int(ds.Int("Ark")), poz = int(ds.Int("Poz"));
    if (poz >= StocktakingSheetSize) return {ark + 1, 1};
    return {ark, poz + 1};
}

TStocktakingResult AddStocktakingLine(const QString& id, const QString& kod, double counted) {
    TStocktakingResult r;
    if (const QString p = NumberProblem(counted, "Ilość"); !p.isEmpty()) {
        r.error = p;
        return r;
    }
    TDataSet h;
    if (!OpenQuery(h, "SELECT Data, Mag FROM " + Tab("inwent") + " WHERE ID = ? AND DoID = ?", {id, id}) ||
        h.Eof()) {
        r.error = "Nie wybrano inwentaryzacji";
        return r;
    }
    const QString data = h.Str("Data"), headerMag = h.Str("Mag");
    h.Close();
    // The card of the code (in the stocktaking's warehouse, with several); the line keeps the
    // card's warehouse, so that the close moves that card.
    TDataSet g;
    QString sql = "SELECT TOP 1 Nazw, JM, Cz, Mag FROM " + Tab("towary") + " WHERE Kod = ? AND Anul <> 'T'";
    QVariantList params{kod};
    if (Multi()) {
        sql += " AND Mag = ?";
        params << (headerMag.isEmpty() ? QString("1") : headerMag);
    }
    if (!OpenQuery(g, sql, params)) {
        r.error = LastExecError;
        return r;
    }
    if (g.Eof()) {
        r.error = "Nie znaleziono pozycji w kartotece towarów";
        return r;
    }
    Transaction tx;
    if (!tx.Started() || !TakeHeader(id)) {
        r.error = LastExecError;
        return r;
    }
    const auto [ark, poz] = NextSheetPlace(id);
    r.id = NewRecordId("I");
    QString header, added;
    if (InsertRow("inwent", {{"ID", r.id}, {"DoID", id}, {"Wsk", QString()}, {"Data", data},
                             {"Mag", g.Str("Mag")}, {"Ark", ark == 0 ? 1 : ark}, {"Poz", poz},
                             {"Kod", kod}, {"Nazw", g.Str("Nazw").left(250)}, {"JM", g.Str("JM")},
                             {"Ka", 0.0}, {"Sp", VariantRound3(counted)},
                             {"Ce", VariantRound2(g.Float("Cz"))}, {"IDd", QString()},
                             {"Rej", QString()}, {"Akt", kT}, {"Anul", QString("N")}, {"Wers", 0},
                             {"UZ", CurrentUserAlias}}) != 1 ||
        ExecSql("UPDATE " + Tab("inwent") + " SET " + QuantitiesSet("Sp", "Ka") + " WHERE ID = ?", {r.id}) != 1 ||
        !LineCountColumn(r.id, &header, &added) || !MoveLineCount(id, {}, added) || !tx.Commit()) {
        r.error = LastExecError;
        r.id.clear();
        return r;
    }
    r.ok = true;
    return r;
}

// ---- close --------------------------------------------------------------------------------------

namespace {

// One closing document: PW (surpluses, receipts) or RW (shortages, issues).
struct TCloseDoc {
    bool pw;
    QString rej, id, nrR;
    int lines = 0;
};

QString DiffCondition(bool pw) {
    return pw ? "ROUND(i.Sp, 3) > ROUND(i.Ka, 3)" : "ROUND(i.Sp, 3) < ROUND(i.Ka, 3)";
}

// One statement moving the goods cards by the document's lines grouped by code and warehouse:
// each line moves the card it was counted for, never every card of its code.
bool PostCloseDoc(const TCloseDoc& d) {
    const QString t = Tab("towary");
    const QString g = "(SELECT Kod, COALESCE(Mag, '') AS m, SUM(il) AS q FROM " + Tab("spec") +
                      " WHERE IDf = ? GROUP BY Kod, COALESCE(Mag, ''))";
    const QString today = TodayText();
    const QString cardCond = "Anul <> 'T' AND TU IN ('T', 'M') AND COALESCE(Mag, '') = g.m";
    const auto sets = [&](const QString& c, const QString& q) {
        return d.pw ? c + "PZ = COALESCE(" + c + "PZ, 0) + " + q + ", " + c + "STAN = COALESCE(" + c + "STAN, 0) + " + q
                    : c + "RO = COALESCE(" + c + "RO, 0) + " + q + ", " + c + "STAN = COALESCE(" + c + "STAN, 0) - " + q +
                          ", " + c + "OstR = CASE WHEN " + c + "OstR IS NULL OR " + c + "OstR < " + BoundText() + " THEN " +
                          BoundText() + " ELSE " + c + "OstR END";
    };
    QString sql;
    QVariantList params;
    switch (D()) {
        case SqlDialect::MySql:
            sql = "UPDATE " + t + " t JOIN " + g + " g ON t.Kod = g.Kod SET " + sets("t.", "g.q") + ", t.Akt = 'T' WHERE " +
                  QString(cardCond).replace("Anul", "t.Anul").replace("TU", "t.TU").replace("(Mag", "(t.Mag");
            params << d.id;
            if (!d.pw) params << today << today;
            break;
        case SqlDialect::Firebird:
            sql = "MERGE INTO " + t + " t USING " + g + " g ON t.Kod = g.Kod AND " +
                  QString(cardCond).replace("Anul", "t.Anul").replace("TU", "t.TU").replace("(Mag", "(t.Mag") +
                  " WHEN MATCHED THEN UPDATE SET " + sets("", "g.q") + ", Akt = 'T'";
            params << d.id;
            if (!d.pw) params << today << today;
            break;
        default:
            sql = "UPDATE " + t + " SET " + sets("", "g.q") + ", Akt = 'T' FROM " + g + " g WHERE " + t + ".Kod = g.Kod AND " +
                  QString(cardCond).replace("Anul", t + ".Anul").replace("TU", t + ".TU").replace("(Mag", "(" + t + ".Mag");
            if (!d.pw) params << today << today;
            params << d.id;
            break;
    }
    return ExecSql(sql, params) == 1;
}

bool WriteCloseDoc(TCloseDoc& d, const QString& id, const QString& date, const QString& name,
                   QString& error) {
    const QString kind = d.pw ? "PW" : "RW";
    const QString lines = " FROM " + Tab("inwent") + " i WHERE i.DoID = ? AND i.ID <> i.DoID AND i.Anul <> 'T' AND " +
                          DiffCondition(d.pw);
    // The number: the next of the register in the stocktaking's year, whatever the kind or month;
    // a cancelled document keeps its number.
    const QString year = date.left(4), month = date.mid(4, 2);
    const QVariant top = QueryValue(
        "SELECT MAX(Nr) FROM " + Tab("dok") + " WHERE Rej = ? AND Rok = ?", {d.rej, year});
    if (!top.isValid() && !LastExecError.isEmpty()) return false;
    const int nr = top.isNull() ? 1 : int(top.toLongLong()) + 1;
    const QString nrR = Fkontrol ? Fkontrol->FormatDocumentNumber(d.rej, QString::number(nr), QString(), year)
                                 : FillNumberTemplate(FamilyNumbering("SP").pattern, d.rej, QString::number(nr), QString(), year);
    const QString docId = NewRecordId(kind);
    // The lines first: one INSERT … SELECT, numbered in sheet order; each line's ID is the
    // document's ID and the stocktaking line's, so the stocktaking lines find theirs again. With
    // no line of the kind there is no document (the lines are not counted beforehand).
    const QString insert =
        "INSERT INTO " + Tab("spec") +
        " (ID, IDf, NrR, Poz, TU, PR, Typ, Alias, Data, Kod, Mag, Nazw, JM, il, CN, CB, VAT, NVat, "
        "Cena, Cz, Wal, UZ, Akt, Anul, Wers) SELECT " +
        Concat({BoundText(), "'.'", "i.ID"}) + ", " + BoundText() + ", " + BoundText() +
        ", ROW_NUMBER() OVER (ORDER BY i.Ark, i.Poz, i.ID), 'T', '" + (d.pw ? "P" : "R") + "', '" +
        kind + "', i.ID, " + BoundText() +
        ", i.Kod, i.Mag, i.Nazw, i.JM, ABS(ROUND(i.Sp, 3) - ROUND(i.Ka, 3)), 0, 0, 0, '', "
        "ROUND(i.Ce, 2), ROUND(i.Ce, 2), 'PLN', " +
        BoundText() + ", 'T', 'N', 0" + lines;
    if (ExecSql(insert, {docId, docId, nrR, date, CurrentUserAlias, id}) != 1) return false;
    d.lines = LastRowsAffected();
    if (d.lines <= 0) {
        d.lines = 0;
        return true;
    }
    d.id = docId;
    d.nrR = nrR;
    // The value: the sum of round2(round2(price) × quantity) of its lines.
    const QVariant total = QueryValue(
        "SELECT SUM(ROUND(ROUND(Cz, 2) * il, 2)) FROM " + Tab("spec") + " WHERE IDf = ?", {d.id});
    if (!total.isValid() && !LastExecError.isEmpty()) return false;
    const double w = RoundTo(2, total.toDouble());
    Row header{{"ID", d.id},          {"Typ", kind},       {"Rej", d.rej},         {"Nr", nr},
               {"Rok", year},         {"Mc", month},       {"NrR", d.nrR},         {"Dwy", date},
               {"Wart", w},           {"WartRodz", QString("W")}, {"Koszt", w},        {"Notk", QString()},    {"NIP", QString()},
               {"IDk", id},           {"Alias", QString("Inwentaryzacja")},        {"Nazw", name},
               {"UZ", CurrentUserAlias}, {"Akt", kT},      {"Anul", QString("N")}, {"Wers", 0}};
    if (!d.pw) header << std::pair<QString, QVariant>{"NB", QString("N")}
                      << std::pair<QString, QVariant>{"Wal", QString("PLN")}
                      << std::pair<QString, QVariant>{"Kurs", 1.0};
    if (InsertRow("dok", header) != 1) return false;
    // The goods cards move by the lines' quantities (no price: the purchase prices stay): one
    // update joined with the lines grouped by code, the cards those of the stocktaking's
    // warehouse.
    if (!PostCloseDoc(d)) return false;
    // The stocktaking lines keep the document's number and their line's ID.
    if (ExecSql("UPDATE " + Tab("inwent") + " SET Rej = ?, IDd = " + Concat({BoundText(), "'.'", "ID"}) +
                    ", Akt = 'T' WHERE DoID = ? AND ID <> DoID AND Anul <> 'T' AND " +
                    QString(DiffCondition(d.pw)).replace("i.", ""),
                {d.nrR, d.id, id}) != 1)
        return false;
    return true;
}

}  // namespace

TStocktakingCloseResult CloseStocktaking(const QString& id, const TStocktakingClose& c,
                                         const TProgressFn& progress) {
    TStocktakingCloseResult r;
    Step(progress, 0);
    TDataSet h;
    if (!OpenQuery(h, "SELECT Kod, Data, Nazw, Mag FROM " + Tab("inwent") + " WHERE ID = ? AND DoID = ? AND Anul <> 'T'",
                   {id, id})) {
        r.error = LastExecError;
        return r;
    }
    if (h.Eof()) {
        r.error = "Nie wybrano inwentaryzacji";
        return r;
    }
    if (h.Str("Kod") == "ZA") {
        r.error = kStocktakingClosedText;
        return r;
    }
    const QString date = h.Str("Data"), name = h.Str("Nazw");
    h.Close();
    QString error;
    TCloseDoc pw{true, c.regPW}, rw{false, c.regRW};
    auto work = [&]() -> bool {
        pw = TCloseDoc{true, c.regPW};
        rw = TCloseDoc{false, c.regRW};
        error.clear();
        // Closed once only: the header turns from open to closed first, so a second close (here
        // or on another workstation) finds nothing to turn and stops.
        if (ExecSql("UPDATE " + Tab("inwent") + " SET Kod = 'ZA', Akt = 'T' WHERE ID = ? AND DoID = ? AND Kod <> 'ZA'",
                    {id, id}) != 1)
            return false;
        if (LastRowsAffected() != 1) {
            error = kStocktakingClosedText;
            return false;
        }
        if (c.documents) {
            if (!WriteCloseDoc(pw, id, date, name, error)) return false;
            Step(progress, 50);
            if (!WriteCloseDoc(rw, id, date, name, error)) return false;
            Step(progress, 90);
        }
        return UpdateRowById("inwent", {{"IDd", pw.nrR}, {"Rej", rw.nrR}}, id) == 1;
    };
    if (!c.documents) {
        Transaction tx;
        if (!tx.Started() || !work() || !tx.Commit()) {
            tx.Rollback();
            r.error = error.isEmpty() ? LastExecError : error;
            return r;
        }
    } else {
        // The two registers' counters are locked for the whole close.
        const QDate d = StoredDateToDate(date).date();
        QList<NumberRequest> req{{"dok", c.regPW, d, "SP"}};
        if (c.regRW != c.regPW) req << NumberRequest{"dok", c.regRW, d, "SP"};
        SessionRunner run;
        const NumberedSave s = SaveNumberedDocuments(run, req, [&](const QList<DocumentNumber>&, StatementRunner&) {
            return work();
        });
        if (!s.ok) {
            r.error = !error.isEmpty() ? error : s.error.isEmpty() ? LastExecError : s.error;
            return r;
        }
    }
    Step(progress, 100);
    r.ok = true;
    r.pwId = pw.id;
    r.rwId = rw.id;
    r.pwNrR = pw.nrR;
    r.rwNrR = rw.nrR;
    r.pwLines = pw.lines;
    r.rwLines = rw.lines;
    return r;
}

// ---- spreadsheet --------------------------------------------------------------------------------

QStringList StocktakingExportCaptions() {
    return {"Lp", "Arkusz", "Pozycja", "Kod towaru", "Nazwa", "Cena zakupu", "Stan księgowy",
            "Stan spisany", "Nadwyżka ", "Niedobór", "Wartość księgowa", "Wartość spisana",
            "Wartość nadwyżek", "Wartość niedoborów"};
}

QList<QStringList> StocktakingExportRows(const QString& id) {
    QList<QStringList> rows;
    TDataSet ds;
    if (!OpenQuery(ds,
                   "SELECT Ark, Poz, Kod, Nazw, Ce, Ka, Sp FROM " + Tab("inwent") +
                       " WHERE DoID = ? AND ID <> DoID AND Anul <> 'T' ORDER BY Ark, Poz, ID",
                   {id}))
        return rows;
    const auto num = [](double x) { return VariantToCommaNumber(x); };
    for (int lp = 0; !ds.Eof(); ds.Next(), ++lp) {
        const double ce = VariantRound2(ds.Float("Ce"));
        const double ka3 = VariantRound3(ds.Float("Ka")), sp3 = VariantRound3(ds.Float("Sp"));
        // Surpluses and shortages in the quantities' own 3 decimals.
        const double s = sp3 > ka3 ? RoundTo(3, sp3 - ka3) : 0;
        const double n = sp3 < ka3 ? RoundTo(3, ka3 - sp3) : 0;
        rows << QStringList{QString::number(lp), ds.Str("Ark"), ds.Str("Poz"), ds.Str("Kod"),
                            ds.Str("Nazw"), num(ce), num(ka3), num(sp3), num(s), num(n),
                            num(RoundTo(2, ce * ka3)), num(RoundTo(2, ce * sp3)),
                            num(RoundTo(2, s * ce)), num(RoundTo(2, n * ce))};
    }
    return rows;
}

QString CountProblem(const QString& text, double* value) {
    const QString t = text.trimmed();
    const auto complaint = [&](const char* what) { return "ilość \"" + t + "\" " + what; };
    double v = 0;
    // A number cell comes as the spreadsheet reader writes it: "1.125", "-0.5", "2000"; a typed
    // text as a person writes it ("1,125", "1 234,5").
    static const QRegularExpression cellForm("^-?[0-9]+(\\.[0-9]+)?$");
    if (cellForm.match(t).hasMatch()) {
        bool ok = false;
        v = QLocale::c().toDouble(t, &ok);
        if (!ok) return complaint(IsNumberBeyondBounds(t) ? "jest poza zakresem" : "nie jest liczbą");
    } else if (const std::optional<double> typed = ParseTypedNumber(t)) {
        v = *typed;
    } else {
        return complaint(IsNumberBeyondBounds(t) ? "jest poza zakresem" : "nie jest liczbą");
    }
    if (!NumberProblem(v, QString()).isEmpty()) return complaint("jest poza zakresem");
    if (value) *value = v;
    return {};
}

QList<TCountRow> ReadCountRows(const QString& path, int first, int last, const QString& codeColumn,
                               const QString& qtyColumn, const QString& magColumn, QString* error) {
    QList<TCountRow> rows;
    SpreadsheetReadOptions o;
    o.onlySheet = 0;
    o.decimalSeparator = QLatin1Char('.');
    const SpreadsheetData data = ReadSpreadsheet(path, o);
    if (!data.ok()) {
        if (error) *error = data.error;
        return rows;
    }
    const SheetTable* sheet = data.Sheet(0);
    if (!sheet) return rows;
    const QString cc = codeColumn.trimmed().toUpper(), qc = qtyColumn.trimmed().toUpper(),
                  mc = magColumn.trimmed().toUpper();
    for (int r = first; r <= last; ++r) {
        TCountRow c;
        c.row = r;
        c.kod = cc.isEmpty() ? QString() : sheet->Cell(r - 1, cc).trimmed();
        c.qty = qc.isEmpty() ? QString("0") : sheet->Cell(r - 1, qc).trimmed();
        c.mag = "1";
        if (Multi() && !mc.isEmpty()) {
            const QString m = sheet->Cell(r - 1, mc).trimmed();
            if (!m.isEmpty()) c.mag = m;
        }
        rows << c;
    }
    return rows;
}

TCountImportResult ImportCounts(const QString& id, const QList<TCountRow>& rows,
                                const TProgressFn& progress) {
    TCountImportResult r;
    Step(progress, 0);
    // The first line of each code (and warehouse), read once.
    QHash<QString, QString> lineOf;
    QHash<QString, double> countedOf;
    QHash<QString, QString> codeOf;
    {
        TDataSet ds;
        if (!OpenQuery(ds,
                       "SELECT ID, Kod, Mag, Sp FROM " + Tab("inwent") +
                           " WHERE DoID = ? AND Ark <> 0 AND Anul <> 'T' ORDER BY Ark, Poz, ID",
                       {id})) {
            r.error = LastExecError;
            return r;
        }
        for (; !ds.Eof(); ds.Next()) {
            const QString key = ds.Str("Kod") + (Multi() ? "\x1f" + ds.Str("Mag") : QString());
            if (!lineOf.contains(key)) {
                lineOf.insert(key, ds.Str("ID"));
                countedOf.insert(ds.Str("ID"), VariantRound3(ds.Float("Sp")));
                codeOf.insert(ds.Str("ID"), ds.Str("Kod"));
            }
        }
    }
    // The quantities per line, each rounded to 3 decimals as it is added.
    QHash<QString, double> add;
    QStringList order;
    for (const TCountRow& c : rows) {
        const QString key = c.kod + (Multi() ? "\x1f" + c.mag : QString());
        const QString line = c.kod.isEmpty() ? QString() : lineOf.value(key);
        if (line.isEmpty()) {
            r.notFound << "Nie znaleziono " + c.kod + "  na pozycji " + QString::number(c.row);
            continue;
        }
        double q = 0;
        if (!c.qty.isEmpty()) {
            const QString problem = CountProblem(c.qty, &q);
            if (!problem.isEmpty()) {
                ++r.unreadable;
                r.errors << "Wiersz " + QString::number(c.row) + ": " + problem;
                continue;
            }
        }
        if (!add.contains(line)) order << line;
        add[line] += VariantRound3(q);
        ++r.added;
    }
    // A line's count must stay what its column keeps once the rows are added.
    for (const QString& line : order)
        if (const QString p = NumberProblem(RoundTo(3, countedOf.value(line) + RoundTo(3, add.value(line))),
                                            "Stan spisany");
            !p.isEmpty())
            r.errors << "Towar " + codeOf.value(line) + ": " + p;
    // A row whose count cannot be read stops the import before anything is written.
    if (!r.errors.isEmpty()) {
        QStringList shown = r.errors.mid(0, 30);
        if (r.errors.size() > 30) shown << "… (" + QString::number(r.errors.size()) + ")";
        r.error = "Nie zaimportowano ilości, popraw plik:\r" + shown.join("\r");
        r.added = 0;
        return r;
    }
    Transaction tx;
    if (!tx.Started() || !TakeHeader(id)) {
        r.error = LastExecError;
        return r;
    }
    int done = 0;
    QVariantList marks;
    const QString sql = "UPDATE " + Tab("inwent") + " SET " +
                        QuantitiesSet("ROUND(COALESCE(Sp, 0), 3) + " + BoundNumber(), "Ka", 0.0, marks) +
                        ", Akt = 'T' WHERE ID = ?";
    for (const QString& line : order) {
        QVariantList p(marks.size(), RoundTo(3, add.value(line)));
        p << line;
        if (ExecSql(sql, p) != 1) {
            tx.Rollback();
            r.error = LastExecError;
            r.added = 0;
            return r;
        }
        if (++done % 500 == 0) Step(progress, int(done * 100 / order.size()));
    }
    if (!RecountLines(id) || !tx.Commit()) {
        r.error = LastExecError;
        r.added = 0;
        return r;
    }
    Step(progress, 100);
    r.ok = true;
    return r;
}

}  // namespace trovela
