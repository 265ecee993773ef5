/*
 * Stores tenders, packages and products, builds the queries of the tender and package lists, and
 * writes those lists to spreadsheets. A tender's number Nr, not its ID, ties przet, przetpak and
 * przetProd together, so renumbering has to move the dependent rows. A package has no row of its
 * own: it is the set of przetpak rows with the same Nr and Poz, one for each bid. The lists and
 * sums leave out rows with Anul = 'T'. The list functions return SQL and append its parameters in
 * the order of the question marks; the export functions run such a pair.
 */
#include "clients/tenders/Tenders.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSqlRecord>

#include "core/Dates.h"
#include "database/Ddl.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Paths.h"
#include "core/Spreadsheet.h"
#include "core/Values.h"

namespace trovela {

namespace {

// Text in this form sorts like the dates themselves, which lets the list filters compare stored
// dates with <, > and BETWEEN: 5 March 2024 becomes "20240305".
QString Stored(const QDate& d) { return d.toString("yyyyMMdd"); }

QString PolishDate(const QDate& d) { return QLocale(QLocale::Polish).toString(d, "dd MMMM yyyy"); }

CellStyle HeadingStyle() {
    CellStyle s;
    s.fill = ColorFromBgr(0xF0CAA6);
    s.border = true;
    return s;
}

// A column's text of the data set's row by the column's place (-1: none), Null as "".
QString TextAt(const TDataSet& ds, int i) {
    const QVariant v = i < 0 ? QVariant() : ds.Field(i);
    return v.isNull() ? QString() : v.toString();
}

// The places of the columns the facility's name is made of, found once for the many rows.
struct TFacilityColumns {
    explicit TFacilityColumns(const QSqlRecord& shape)
        : client(shape.indexOf("kID")),
          tender(shape.indexOf("Naf")),
          name(shape.indexOf("kNazw")),
          name2(shape.indexOf("kNazw2")) {}
    int client, tender, name, name2;
};

// The facility's name as the exports write it: the client's full name, else the tender's.
QString FacilityName(const TDataSet& ds, const TFacilityColumns& c) {
    if (TextAt(ds, c.client).isEmpty()) return TextAt(ds, c.tender);
    return TextAt(ds, c.name) + " " + TextAt(ds, c.name2);
}

// The day of a stored date ("yyyyMMdd", or "yyyyMM" for the month's first), an invalid date for
// an empty or unreadable text; read from the text's digits, as an export reads it for every row.
QDate StoredDate(const QString& s) {
    // "202403" becomes "20240301", and of a longer text only the first eight characters count. The
    // loop admits digits only; "20240230" passes it, but QDate is invalid for such a day.
    QString t = s.trimmed();
    if (t.size() == 6) t += QStringLiteral("01");
    if (t.size() < 8) return QDate();
    for (int i = 0; i < 8; ++i)
        if (t[i] < u'0' || t[i] > u'9') return QDate();
    const QStringView v(t);
    return QDate(v.mid(0, 4).toInt(), v.mid(4, 2).toInt(), v.mid(6, 2).toInt());
}

bool Exec(const QString& sql, const QVariantList& params) { return ExecSql(sql, params) == 1; }

}  // namespace

const QStringList& OwnTenderCompanies() {
    // PackageSums binds exactly two of these names, so a longer list needs another question mark
    // there as well.
    static const QStringList names = {"DORVEL", "TUMA"};
    return names;
}

const QStringList& TenderProducers() {
    static const QStringList names = [] {
        QStringList n;
        for (int i = 1; i <= 16; ++i) n << QString("Producent %1").arg(i);
        return n;
    }();
    return names;
}

const QStringList& TenderForms() {
    static const QStringList forms = {"Przetarg nieograniczony", "Przetarg ograniczony",
                                      "Zapytanie o cenę", "Negocjacja z zachowaniem konkurencji",
                                      "Z wolnej ręki", "Specyfikacja"};
    return forms;
}

// Only the winning bid of a package counts, the row where Firm equals FiWy. With bids of 100 by
// the winner and 120 by another firm, the package adds 100 to all, and to won only if the winner
// is one of the own companies. An aggregate without GROUP BY returns one row even when nothing
// matches, so a tender without packages still gets ok = true.
TPackageSums PackageSums(qint64 nr) {
    TPackageSums s;
    TDataSet ds;
    s.ok = false;
    if (!OpenQuery(ds,
                   "SELECT SUM(CASE WHEN Firm IN (?, ?) THEN Wart ELSE 0 END) AS won, "
                   "SUM(Wart) AS ile FROM " +
                       Tab("przetpak") + " WHERE Nr = ? AND Anul <> 'T' AND Firm = FiWy",
                   {OwnTenderCompanies()[0], OwnTenderCompanies()[1], nr}) ||
        ds.Eof())
        return s;
    s.ok = true;
    s.won = RoundTo(2, ds.Float("won"));
    s.all = RoundTo(2, ds.Float("ile"));
    return s;
}

bool StorePackageSums(qint64 nr, const TPackageSums& sums) {
    return UpdateRows("przet", {{"WW", sums.won}, {"WP", sums.all}}, "Nr = ?", {nr}) == 1;
}

// Cancelled tenders count too, so the highest number isn't given out a second time while its row
// exists. An empty table starts at 1.
qint64 NextTenderNumber() {
    const QVariant v = QueryValue("SELECT MAX(Nr) FROM " + Tab("przet"));
    return v.isNull() ? 1 : v.toLongLong() + 1;
}

// Inserts for an empty id, otherwise updates that row. The order matters: packages and products
// move to a changed number first, the sums are taken next, and the tender is written last. A
// failure returns before Commit with the error text set.
TTenderOutcome SaveTender(const QString& id, qint64 nr, const Row& columns) {
    TTenderOutcome out;
    Transaction t;
    if (!id.isEmpty()) {
        TDataSet ds;
        if (!OpenQuery(ds, "SELECT Nr FROM " + Tab("przet") + " WHERE ID = ?", {id})) {
            out.error = LastExecError;
            return out;
        }
        if (ds.Eof()) {
            out.error = "Nie znaleziono pozycji";
            return out;
        }
        const qint64 old = ds.Int("Nr");
        ds.Close();
        if (old != nr) {
            // The packages and products go with the tender, unless another tender keeps the number.
            const QVariant others = QueryValue("SELECT COUNT(*) FROM " + Tab("przet") +
                                                   " WHERE Nr = ? AND ID <> ? AND Anul <> 'T'",
                                               {old, id});
            if (!others.isValid()) {
                out.error = LastExecError;
                return out;
            }
            if (others.toLongLong() == 0 &&
                (!Exec("UPDATE " + Tab("przetpak") + " SET Nr = ?, Akt = 'T' WHERE Nr = ?",
                       {nr, old}) ||
                 !Exec("UPDATE " + Tab("przetProd") + " SET Nr = ?, Akt = 'T' WHERE Nr = ?",
                       {nr, old}))) {
                out.error = LastExecError;
                return out;
            }
        }
    }
    // Taken under the new number after the move: when tender 2024010 becomes 2024012, its packages
    // are counted only because they already carry 2024012.
    const TPackageSums sums = PackageSums(nr);
    if (!sums.ok) {
        out.error = LastExecError;
        return out;
    }
    // columns is appended between the names set here, so it should not repeat Nr, WW, WP, Akt,
    // Anul or UZ. Anul = 'N' also brings a cancelled tender back when it is saved.
    Row row = {{"Nr", nr}};
    row += columns;
    row += Row{{"WW", sums.won}, {"WP", sums.all}, {"Akt", QString("T")}, {"Anul", QString("N")},
               {"UZ", CurrentUserAlias}};
    if (id.isEmpty()) {
        out.id = NewRecordId(CurrentUserAlias);
        Row insert = {{"ID", out.id}};
        insert += row;
        insert.append({"Wers", 0});
        if (!InsertRow("przet", insert)) {
            out.error = LastExecError;
            return out;
        }
    } else {
        out.id = id;
        if (!UpdateRowById("przet", row, id)) {
            out.error = LastExecError;
            return out;
        }
    }
    if (!t.Commit()) {
        out.error = LastExecError;
        return out;
    }
    out.ok = true;
    return out;
}

// The two conditions split the rows between them: one with Wers 3 is kept and marked with Anul =
// 'T', one with Wers 0 or Null is deleted. Both tables share one transaction, and a failed
// statement returns before Commit.
bool DeleteTenderByNumber(qint64 nr) {
    Transaction t;
    for (const char* table : {"przet", "przetpak"}) {
        if (!Exec("UPDATE " + Tab(table) +
                      " SET Akt = 'T', Anul = 'T' WHERE Nr = ? AND COALESCE(Wers, 0) <> 0",
                  {nr}) ||
            !Exec("DELETE FROM " + Tab(table) + " WHERE Nr = ? AND COALESCE(Wers, 0) = 0", {nr}))
            return false;
    }
    return t.Commit();
}

// The DELETE has to run first. It removes the row if Akt = 'T'; otherwise the row is kept and
// marked. In the other order the UPDATE would set Akt = 'T' and the DELETE would then remove the
// row in either case. Called from SavePackage, this opens a transaction inside that one.
bool DeletePackageRow(const QString& id) {
    Transaction t;
    if (!Exec("DELETE FROM " + Tab("przetpak") + " WHERE ID = ? AND Akt = 'T'", {id}) ||
        !Exec("UPDATE " + Tab("przetpak") + " SET Akt = 'T', Anul = 'T' WHERE ID = ?", {id}))
        return false;
    return t.Commit();
}

// rowId may be any bid of the package: its Nr and Poz lead to the others, and its own columns
// supply the name, person, area, filter and winner. False means a failed query or a missing row,
// and p may be partly filled by then.
bool LoadPackage(const QString& rowId, TPackage& p) {
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT * FROM " + Tab("przetpak") + " WHERE ID = ?", {rowId}) || ds.Eof())
        return false;
    p.rowId = rowId;
    p.nr = ds.Int("Nr");
    p.poz = ds.Str("Poz");
    p.name = ds.Str("Nazw");
    p.person = ds.Str("Nah");
    p.personId = ds.Str("IDh");
    p.area = ds.Str("Ceg");
    p.filter = ds.Str("Flt");
    p.winner = ds.Str("FiWy");
    ds.Close();
    p.bids.clear();
    if (!OpenQuery(ds,
                   "SELECT ID, Firm, Wart FROM " + Tab("przetpak") +
                       " WHERE Nr = ? AND Poz = ? AND Anul <> 'T' ORDER BY Firm, ID",
                   {p.nr, p.poz}))
        return false;
    for (; !ds.Eof(); ds.Next()) p.bids << TPackageBid{ds.Str("ID"), ds.Str("Firm"), ds.Float("Wart")};
    return true;
}

QString SavePackage(const TPackage& p) {
    Transaction t;
    // The rows the package had: those of firms no longer bidding go.
    QStringList kept;
    // If the table has bids A, B and C, and p brings A, C and one without an ID, then B is
    // deleted, A and C are updated, and the new one is inserted.
    for (const TPackageBid& b : p.bids)
        if (!b.id.isEmpty()) kept << b.id;
    if (!p.rowId.isEmpty()) {
        TPackage old;
        // The old bids are found through the stored Nr and Poz, so this has to come before the
        // updates, which may change Poz.
        if (!LoadPackage(p.rowId, old)) return LastExecError.isEmpty() ? "Nie znaleziono pozycji"
                                                                       : LastExecError;
        for (const TPackageBid& b : old.bids)
            if (!kept.contains(b.id) && !DeletePackageRow(b.id)) return LastExecError;
    }
    for (const TPackageBid& b : p.bids) {
        // The package's own data is repeated in each bid's row, as LoadPackage may read it from
        // any of them.
        const Row values = {{"Nr", p.nr},          {"Poz", p.poz},        {"Nazw", p.name},
                            {"Wart", b.value},     {"Firm", b.firm},      {"FiWy", p.winner},
                            {"Nah", p.person},     {"IDh", p.personId},   {"Ceg", p.area},
                            {"Flt", p.filter},     {"Akt", QString("T")}, {"Anul", QString("N")},
                            {"UZ", CurrentUserAlias}};
        if (b.id.isEmpty()) {
            Row insert = {{"ID", NewRecordId(CurrentUserAlias)}};
            insert += values;
            insert.append({"Wers", 0});
            if (!InsertRow("przetpak", insert)) return LastExecError;
        } else if (!UpdateRowById("przetpak", values, b.id)) {
            return LastExecError;
        }
    }
    if (!t.Commit()) return LastExecError;
    return {};
}

bool AppendTenderProducts(qint64 nr, const QList<TTenderProduct>& products) {
    // "real" is a reserved word on the server engines.
    const QString real = DdlName("real", DM1 ? DM1->Dialect() : SqlDialect::SQLite);
    const QString sql = "INSERT INTO " + Tab("przetProd") + " (ID, Nr, Kod, Nazw, il, ce, " + real +
                        ", Akt, Anul, Wers, UZ) VALUES (?, ?, ?, ?, ?, ?, ?, 'T', 'N', 0, ?)";
    Transaction t;
    // Products are only added: the same code sent twice gives two rows. One failed insert returns
    // before Commit.
    for (const TTenderProduct& p : products)
        if (!ExecSql(sql, {NewRecordId(CurrentUserAlias), nr, p.code, p.name, p.quantity, p.price,
                           0.0, CurrentUserAlias}))
            return false;
    return t.Commit();
}

// ---- lists ------------------------------------------------------------------------------------

qint64 TenderNumberFloor(const QString& text) {
    // Fills the typed digits up to a four-digit lower bound: "12" gives 1200, and "12345" is cut
    // to 1234. A text that isn't a number gives 0, which excludes no positive number.
    bool ok = false;
    const qint64 n = (text + "0000").left(4).toLongLong(&ok);
    return ok ? n : 0;
}

QString TenderDateShown(const QVariant& stored) {
    if (stored.isNull()) return {};
    // The eight spaces give short texts full slices below: "20240305" becomes "05-03-2024", and
    // "202403" gets a blank day before "-03-2024".
    const QString s = (stored.toString() + QString(8, ' '));
    return s.mid(6, 2) + "-" + s.mid(4, 2) + "-" + s.left(4);
}

// Icon 0 goes by the status alone, 1 means the end day is reached, 2 that it is at most 122 days
// ahead, and 3 that it is later or unreadable. On 1 January 2024 the limit is 2 May 2024, so 3 May
// gives 3. The test for 1 comes first because a past day would meet the test for 2 as well.
int TenderStatusIcon(const QString& stat, const QString& dzum, const QDate& today) {
    if (stat.trimmed() == "1") return 0;
    const QDate end = StoredDate(dzum);
    // "Now" is later than the end day's start from that day on.
    if (end.isValid() && today >= end) return 1;
    if (end.isValid() && today.addDays(122) >= end) return 2;
    return 3;
}

QString ProducerPattern(int producer) {
    // An underscore in LIKE stands for exactly one character, so the T is tested at one position,
    // counted from 0. Producer 2 gives two underscores, T, thirteen underscores and %. An index
    // out of range leaves no T, and the pattern then accepts any text of at least 16 characters.
    QString p(TenderProducers().size(), '_');
    if (producer >= 0 && producer < p.size()) p[producer] = 'T';
    return p + "%";
}

// Each condition adds its question marks and its parameters together, which keeps both in the same
// order; a new condition has to do the same.
QString TenderListSelect(const TTenderFilter& f, QVariantList& params) {
    static const char* const columns[] = {"Stat", "Nr",  "Naf", "Dot", "Dum", "Dzum",
                                          "WW",   "WP",  "Nao", "Napr", "Nah", "Ceg"};
    // Index 0 and anything above 11 fall back to Nr, so the array is never read outside its
    // bounds.
    const int sort = f.sortColumn >= 2 && f.sortColumn <= 11 ? f.sortColumn : 1;
    const QString col = QString("t.") + columns[sort];
    QString where;
    const QString search = f.search;
    if (!search.isEmpty()) {
        // The sorted column decides how the text is read. Nr, WW and WP take a lower bound, Dum
        // has to equal the stored text, and the rest match from the start, so "202405" under Dzum
        // finds the end days of May 2024. An unreadable amount counts as 0.
        if (sort == 1) {
            where += " AND t.Nr >= ?";
            params << TenderNumberFloor(search);
        } else if (sort == 4) {
            where += " AND t.Dum = ?";
            params << search;
        } else if (sort == 6 || sort == 7) {
            where += " AND " + col + " >= ?";
            params << ParseTypedNumber(search).value_or(0);
        } else {
            where += " AND " + LikeCI(col);
            params << LikePattern(search, LikeMode::StartsWith);
        }
    }
    if (!f.facility.isEmpty()) {
        where += " AND t.Naf = ?";
        params << f.facility;
    }
    for (const QString& p : f.producers) {
        where += " AND " + LikeCI("t.zIDf");
        params << LikePattern(p, LikeMode::Contains);
    }
    if (!f.area.isEmpty()) {
        where += " AND t.Ceg = ?";
        params << f.area;
    }
    // The same 122 days as in TenderStatusIcon, but a tender ending today is included here, while
    // the icon already treats it as ended.
    if (f.endsWithin4Months) {
        where += " AND t.Dzum >= ? AND t.Dzum <= ?";
        params << Stored(f.today) << Stored(f.today.addDays(122));
    }
    // A tender with an empty end date counts as running; one that ends today doesn't.
    if (f.notEnded) {
        where += " AND (t.Dzum = '' OR t.Dzum > ?)";
        params << Stored(f.today);
    }
    if (f.won) where += " AND t.WW > 0";
    if (f.notBidding) where += " AND t.Nie = 'T'";
    // Only these three operators can enter the SQL; any other text, an empty one included, means
    // >.
    auto compare = [](const QString& c) {
        const QString t = c.trimmed();
        return t == "<" ? QString(" < ") : t == "=" ? QString(" = ") : QString(" > ");
    };
    if (f.signedDateOn) {
        where += " AND t.Dum" + compare(f.signedCompare) + "?";
        params << Stored(f.signedDate);
    }
    if (f.endDateOn) {
        where += " AND t.Dzum" + compare(f.endCompare) + "?";
        params << Stored(f.endDate);
    }
    if (f.valueOn) {
        where += QString(" AND ") + (f.valueOfWins ? "t.WW" : "t.WaUm") + " BETWEEN ? AND ?";
        params << f.valueFrom << f.valueTo;
    }
    const QString order = sort == 1 ? QString(" ORDER BY t.Nr DESC, t.ID")
                                    : " ORDER BY " + col + ", t.Nr DESC, t.ID";
    return "SELECT t.*, k.ID AS kID, k.Nazw AS kNazw, k.Nazw2 AS kNazw2, k.Mias AS kMias, "
           "k.Ulic AS kUlic, k.Ceg AS kCeg FROM " +
           Tab("przet") + " t LEFT JOIN " + Tab("klienci") +
           " k ON k.ID = t.IDf WHERE t.Anul <> 'T'" + where + order;
}

QString PackageListSelect(const TPackageFilter& f, QVariantList& params) {
    static const QStringList sorts = {"Nr", "Naf", "Dum", "Dzum", "Nazw", "Wart", "Firm", "FiWy",
                                      "Ceg"};
    // The sort name is pasted into the SQL, so just names from this list pass, and anything else
    // sorts by Nr. The three tender columns need the alias t, the others p.
    const QString sort = sorts.contains(f.sortField) ? f.sortField : "Nr";
    const QString owner = QStringList({"Naf", "Dum", "Dzum"}).contains(sort) ? "t." : "p.";
    const QString col = owner + sort;
    QString where;
    auto equal = [&](const QString& column, const QString& value) {
        if (value.isEmpty()) return;
        where += " AND " + column + " = ?";
        params << value;
    };
    equal("t.Naf", f.facility);
    equal("t.Nao", f.representative);
    equal("t.Napr", f.dzp);
    equal("t.Nah", f.dh);
    equal("p.Ceg", f.area);
    equal("p.Flt", f.filter);
    // A negative index means any producer. Like the other conditions on t, this one drops packages
    // without a live tender, as their tender columns are Null.
    if (f.producer >= 0) {
        where += " AND t.ST02 LIKE ?";
        params << ProducerPattern(f.producer);
    }
    if (!f.winnerStart.isEmpty()) {
        where += " AND " + LikeCI("p.FiWy");
        params << LikePattern(f.winnerStart, LikeMode::StartsWith);
    }
    if (!f.nameStart.isEmpty()) {
        where += " AND " + LikeCI("p.Nazw");
        params << LikePattern(f.nameStart, LikeMode::StartsWith);
    }
    if (f.onlyWon) where += " AND t.WW > 0";
    if (f.openingOn) {
        where += " AND t.Dot BETWEEN ? AND ?";
        params << Stored(f.openingFrom) << Stored(f.openingTo);
    }
    if (f.endOn) {
        where += " AND t.Dza BETWEEN ? AND ?";
        params << Stored(f.endFrom) << Stored(f.endTo);
    }
    if (!f.search.isEmpty()) {
        if (sort == "Nr") {
            where += " AND p.Nr >= ?";
            params << TenderNumberFloor(f.search);
        } else if (sort == "Wart") {
            where += " AND p.Wart >= ?";
            params << ParseTypedNumber(f.search).value_or(0);
        } else {
            where += " AND " + LikeCI(col);
            params << LikePattern(f.search, LikeMode::StartsWith);
        }
    }
    const QString order = sort == "Nr" ? QString(" ORDER BY p.Nr DESC, p.Poz, p.ID")
                                       : " ORDER BY " + col + ", p.Nr DESC, p.Poz, p.ID";
    // The test of t.Anul stands in the ON part, so a package of a cancelled tender stays in the
    // list with empty tender columns; in WHERE it would drop out. If two live tenders share a
    // number, its packages appear once for each.
    return "SELECT p.ID, p.Nr, p.Poz, p.Nazw, p.Wart, p.Firm, p.FiWy, p.Ceg, p.Flt, p.Nah, p.IDh, "
           "t.Stat, t.Nie, t.Naf, t.IDf, t.Dot, t.Dum, t.Dzum, t.Dza, t.Nao, t.Napr, t.WW, t.ST02, "
           "k.ID AS kID, k.Nazw AS kNazw, k.Nazw2 AS kNazw2, k.Mias AS kMias, k.Ulic AS kUlic, "
           "k.Ceg AS kCeg FROM " +
           Tab("przetpak") + " p LEFT JOIN " + Tab("przet") +
           " t ON t.Nr = p.Nr AND t.Anul <> 'T' LEFT JOIN " + Tab("klienci") +
           " k ON k.ID = t.IDf WHERE p.Anul <> 'T'" + where + order;
}

// select has to supply the columns that TenderListSelect returns. Headings stand in row 1 and data
// starts in row 2; cells is matched to heads by position, so both have to change together. Dates
// go out as the stored text. Success returns an empty text.
QString ExportTenders(const QString& select, const QVariantList& params, const QString& path,
                      const QDate& today) {
    SpreadsheetWriter w(path);
    w.AddSheet("Przetargi");
    w.WriteText(0, 0, PolishDate(today));
    const QStringList heads = {"Nr przetargu",      "Placówka ID",      "Placówka Nazwa",
                               "Placówka Miejscowość", "Placówka Adres", "Data otwarcia",
                               "Data podpisania",   "Data zakończenia", "Wartość umowy",
                               "Wartość pakietów",  "Wartość wygranych", "Przedstawiciel",
                               "D.Z.P.",            "D. Handlowy",      "Obszar"};
    for (int c = 0; c < heads.size(); ++c) w.WriteText(1, c, heads[c], HeadingStyle());
    TDataSet ds;
    if (!OpenQuery(ds, select, params)) return LastExecError;
    const TFacilityColumns facility(ds.Record());
    int row = 2;
    for (; !ds.Eof(); ds.Next(), ++row) {
        const QStringList cells = {ds.Str("Nr"),         ds.Str("IDf"),
                                   FacilityName(ds, facility), ds.Str("kMias"),
                                   ds.Str("kUlic"),      ds.Str("Dot"),
                                   ds.Str("Dum"),        ds.Str("Dzum"),
                                   SqlFixedDisplay(ds.Field("WaUm")),
                                   SqlFixedDisplay(ds.Field("WP")),
                                   SqlFixedDisplay(ds.Field("WW")),
                                   ds.Str("Nao"),        ds.Str("Napr"),
                                   ds.Str("Nah"),        ds.Str("kCeg")};
        for (int c = 0; c < cells.size(); ++c) w.WriteText(row, c, cells[c]);
    }
    // A read that failed on a later row leaves no workbook of the rows before it.
    if (ds.Failed()) return LastExecError;
    return w.Close() ? QString() : w.Error();
}

// Unlike ExportTenders, this writes the signing and end dates as date cells: "202405" becomes 1
// May 2024, and an unreadable date leaves its cell empty. The column numbers in the loop have to
// follow the order of heads.
QString ExportPackages(const QString& select, const QVariantList& params, const QString& path,
                       const QDate& today) {
    SpreadsheetWriter w(path);
    w.AddSheet("Pakiety");
    w.WriteText(0, 0, " :   " + PolishDate(today));
    const QStringList heads = {"Nr przetargu / Poz", "Placówka ID",      "Placówka Nazwa",
                               "Placówka Miejscowość", "Placówka Adres", "Data podpisania",
                               "Data zakończenia",  "Wartość pakietu",  "Firma startująca",
                               "Firma wygrywająca", "Przedstawiciel",   "D.Z.P.",
                               "D. Handlowy",       "Obszar"};
    for (int c = 0; c < heads.size(); ++c) w.WriteText(1, c, heads[c], HeadingStyle());
    TDataSet ds;
    if (!OpenQuery(ds, select, params)) return LastExecError;
    // The columns by their places, found once for the many rows.
    const QSqlRecord shape = ds.Record();
    const TFacilityColumns facility(shape);
    const auto at = [&shape](const char* name) { return shape.indexOf(QString::fromLatin1(name)); };
    const int nr = at("Nr"), poz = at("Poz"), idf = at("IDf"), kMias = at("kMias"),
              kUlic = at("kUlic"), dum = at("Dum"), dzum = at("Dzum"), wart = at("Wart"),
              firm = at("Firm"), fiwy = at("FiWy"), nao = at("Nao"), napr = at("Napr"),
              nah = at("Nah"), kCeg = at("kCeg");
    const auto text = [&ds](int i) { return TextAt(ds, i); };
    int row = 2;
    for (; !ds.Eof(); ds.Next(), ++row) {
        w.WriteText(row, 0, text(nr) + " / " + text(poz));
        w.WriteText(row, 1, text(idf));
        w.WriteText(row, 2, FacilityName(ds, facility));
        w.WriteText(row, 3, text(kMias));
        w.WriteText(row, 4, text(kUlic));
        const QDate signedOn = StoredDate(text(dum)), endsOn = StoredDate(text(dzum));
        if (signedOn.isValid()) w.WriteDate(row, 5, signedOn);
        if (endsOn.isValid()) w.WriteDate(row, 6, endsOn);
        w.WriteText(row, 7, SqlFixedDisplay(wart < 0 ? QVariant() : ds.Field(wart)));
        w.WriteText(row, 8, text(firm));
        w.WriteText(row, 9, text(fiwy));
        w.WriteText(row, 10, text(nao));
        w.WriteText(row, 11, text(napr));
        w.WriteText(row, 12, text(nah));
        w.WriteText(row, 13, text(kCeg));
    }
    if (ds.Failed()) return LastExecError;
    return w.Close() ? QString() : w.Error();
}

QString NewExportPath(const QString& stem) {
    const QString folder = EnsureDataFolder("Exp");
    // The stem "Pakiety" on 5 March 2024 at 14:15:02 gives "Pakiety_20240305_141502.xlsx"; the
    // time keeps exports of different seconds apart.
    return QDir(folder).filePath(stem + "_" +
                                 QDateTime::currentDateTime().toString("yyyyMMdd_HHmmss") + ".xlsx");
}

TFilterName PackageNameOfFilter(const QString& filter) {
    if (filter.isEmpty()) return {{}, "Nie ma zdefiniowanego filtru"};
    // The name is what follows the first dot: "12.Opatrunki.A" gives "Opatrunki.A", and "12."
    // gives an empty name without an error.
    const int dot = filter.indexOf('.');
    if (dot < 0) return {{}, "Zła nazwa filtru"};
    return {filter.mid(dot + 1), {}};
}

bool RenamePackagesOfFilter(const QString& filter) {
    const TFilterName n = PackageNameOfFilter(filter);
    // A filter that gives no name is refused before any row changes; a caller gets the reason from
    // PackageNameOfFilter.
    if (!n.error.isEmpty()) return false;
    return UpdateRows("przetpak", {{"Nazw", n.name}, {"Akt", QString("T")}},
                      "Flt = ? AND (Nazw <> ? OR Nazw IS NULL)", {filter, filter}) == 1;
}

}  // namespace trovela
