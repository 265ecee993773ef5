/*
 * Turns a TRegisterFilter into SQL over the purchase documents, runs it for the sums and the
 * exports, and carries out the few writes on a single purchase. The list, searched list, sums and
 * whole-register exports start from RegisterWhere, so they agree on which documents are listed;
 * the lists and those exports also take their order from RegisterOrderBy. Conditions travel as
 * text with question marks plus a list of values, and whoever adds a mark must put its value at
 * the same place in the list. The writes go straight to the tables: deletion and payment recording
 * each run in their own transaction, and the two smaller payment edits are single statements.
 */
#include "purchases/PurchaseRegister.h"

#include <algorithm>

#include <QDate>
#include <QHash>

#include "core/Dates.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/SqlRounding.h"
#include "core/Values.h"
#include "core/forms/SqlRowModel.h"
#include "database/Schema.h"
#include "database/SearchIndex.h"
#include "purchases/PurchaseDraft.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

// The value of Anul on a cancelled row, bound wherever live rows are selected; the updates below
// also write it to Akt.
const QString kT = QStringLiteral("T");

// The day that due dates are measured against. A day set in the filter wins over the clock, which
// keeps the overdue filter and the overdue sum on the same day.
QString Today(const TRegisterFilter& f) {
    return f.today.isEmpty() ? DateToStoredText(QDate::currentDate()) : f.today;
}

// For the export that builds its cells as texts; the exports that read through TExportRow add
// their numbers as numbers.
QString Num(double v) { return VariantToCommaNumber(v); }

// The text after a space, made at once (a cell the sheet keeps as a text, however it reads).
QString Spaced(const QString& text) {
    // The buffer starts uninitialized, so every position must be written: index 0 gets the space
    // and the copy fills the rest. An empty text gives a single space.
    QString spaced(text.size() + 1, Qt::Uninitialized);
    QChar* to = spaced.data();
    to[0] = u' ';
    std::copy(text.cbegin(), text.cend(), to + 1);
    return spaced;
}

// The fields of an export's rows by their place in the result, found once for all the rows; a
// month of a register is thousands of them.
class TExportRow {
  public:
    // Keeps a reference, so the dataset must outlive this object. Field values come from the
    // dataset's current row, so one instance serves the whole loop while Next() moves on.
    explicit TExportRow(const TDataSet& ds) : ds_(ds) {}
    // Ignores case, so a column is found however the database spells it. The first match wins,
    // which is why joined columns that could share a name with one of z.* need an alias of their
    // own. A name that is not in the result gives -1, which the readers below accept.
    int At(const QString& name) const {
        for (int i = 0; i < ds_.FieldCount(); ++i)
            if (ds_.FieldName(i).compare(name, Qt::CaseInsensitive) == 0) return i;
        return -1;
    }
    // A missing field (-1) and a NULL both read as an empty text.
    QString Str(int at) const {
        const QVariant v = at < 0 ? QVariant() : ds_.Field(at);
        return v.isNull() ? QString() : v.toString();
    }
    // A missing field, a NULL and a text that is no number all read as 0, so a sum over no lines
    // needs no special case in the exports.
    double Float(int at) const {
        const QVariant v = at < 0 ? QVariant() : ds_.Field(at);
        bool ok = false;
        const double d = v.isNull() ? 0 : v.toDouble(&ok);
        return ok ? d : 0;
    }
    // A stored date as StoredDateToLongText shows it; a month's rows share a few dates.
    QString Date(int at) {
        // The stored text is the key of the cache, so each distinct date is converted once per
        // export, and the empty date is cached like any other.
        const QString stored = Str(at);
        auto it = dates_.constFind(stored);
        if (it == dates_.cend()) it = dates_.insert(stored, StoredDateToLongText(stored));
        return it.value();
    }

  private:
    const TDataSet& ds_;
    QHash<QString, QString> dates_;
};

}  // namespace

// The clause ends in the document's ID in every case, so documents with equal sort values keep a
// fixed order from one read to the next. ExportLineSpecification relies on this too: it appends
// the line's ID after the clause and needs all lines of one document next to each other. An alias
// is needed as soon as a joined table also has a column such as ID.
QString RegisterOrderBy(int sort, const QString& alias) {
    const QString a = alias.isEmpty() ? QString() : alias + ".";
    switch (sort) {
        case 0: return "ORDER BY " + a + "Rej, " + a + "Rok DESC, " + a + "Nr DESC, " + a + "ID";
        case 2: return "ORDER BY " + a + "Fak, " + a + "ID";
        case 3: return "ORDER BY " + a + "Dfa DESC, " + a + "ID DESC";
        case 4: return "ORDER BY " + a + "Alias, " + a + "Dfa DESC, " + a + "ID";
        case 5: return "ORDER BY " + a + "Wart DESC, " + a + "ID";
        case 6: return "ORDER BY " + a + "Tpl DESC, " + a + "ID";
        case 7: return "ORDER BY " + a + "RejBOK, " + a + "ID";
        case 8: return "ORDER BY " + a + "RejZZ, " + a + "ID";
        default: return "ORDER BY " + a + "Dwy DESC, " + a + "Nr DESC, " + a + "ID DESC";
    }
}

// Conditions and values are collected side by side, and each value must be appended in the order
// its question mark appears in the text. Callers that put marks before this clause must put their
// values before these, and marks after it need values after these.
TSqlText RegisterWhere(const TRegisterFilter& f, const QString& alias) {
    const QString a = alias.isEmpty() ? QString() : alias + ".";
    TSqlText t;
    // The period applies to the issue date only when the list is sorted by it; every other sort
    // filters on the entry date. Changing the sort can therefore change which documents are
    // listed: one issued on 30 January and entered on 2 February is a January document under sort
    // 3 and a February one otherwise.
    const QString dateColumn = a + (f.sort == 3 ? "Dfa" : "Dwy");
    QStringList c{dateColumn + " >= ?", dateColumn + " <= ?"};
    t.params = {f.from, f.to};
    switch (f.pay) {
        case PayState::Paid:
            // Amounts are compared to the grosz, never as floating values.
            c << "ABS(" + a + "Wart - " + a + "Zap) < 0.005";
            break;
        // The same margin as in RegisterRowUnpaid, so keep the two alike. A document paid above
        // its value, say 105 against 100, falls under neither Paid nor Unpaid.
        case PayState::Unpaid: c << a + "Wart > " + a + "Zap + 0.001"; break;
        case PayState::Overdue:
            // Dates are stored as "yyyyMMdd", so comparing them as text puts them in calendar
            // order.
            c << a + "Wart > " + a + "Zap + 0.001" << a + "Tpl < ?";
            t.params << Today(f);
            break;
        case PayState::Any: break;
    }
    if (!f.rej.isEmpty()) {
        c << a + "Rej = ?";
        t.params << f.rej;
    }
    if (!f.alias.isEmpty()) {
        c << a + "Alias = ?";
        t.params << f.alias;
    }
    if (!f.clientGroup.isEmpty()) {
        c << a + "IDk IN (SELECT ID FROM " + Tab("klienci") + " WHERE Gr = ? AND Anul <> ?)";
        t.params << f.clientGroup << kT;
    }
    // A cost kind that begins with a minus is not looked up by name: this branch asks about the
    // cost field in general, leaving out rows where it is NULL. Any other non-empty kind must
    // match exactly.
    if (f.costKind.startsWith('-')) {
        c << a + "Kosz IS NOT NULL" << a + "Kosz <> ?";
        t.params << QString("");
    } else if (!f.costKind.isEmpty()) {
        c << a + "Kosz = ?";
        t.params << f.costKind;
    }
    // The documents of the lines of the goods code, the catalogue code or the name, each sought
    // by its own index instead of every line read.
    if (!f.goods.isEmpty()) c << a + "ID IN (" + DocumentsOfGoodsSql(f.goods, t.params) + ")";
    // The value search counts only under the sort by value, so text left in it has no effect on
    // other sorts. Text that does not parse as a number adds no condition. For 250 the list holds
    // documents from 250.00 up to 250.99.
    if (f.sort == 5 && !f.valueSearch.trimmed().isEmpty()) {
        if (const auto parsed = ParseTypedNumber(f.valueSearch.trimmed())) {
            const double v = *parsed;
            c << a + "Wart >= ?" << a + "Wart < ?";
            t.params << v << v + 1;
        }
    }
    c << a + "Anul <> ?";
    t.params << kT;
    t.sql = c.join(" AND ");
    return t;
}

TSqlText BuildPurchaseRegisterSql(const TRegisterFilter& f) {
    TSqlText w = RegisterWhere(f);
    w.sql = "SELECT * FROM " + Tab("zakupy") + " WHERE " + w.sql + " " + RegisterOrderBy(f.sort);
    return w;
}

// Holds every column RegisterOrderBy sorts by and the three that the typed search narrows on. A
// window operation that needs another field of the row must have it added here, since the searched
// list selects nothing else.
const char* const kRegisterListFields =
    "ID, Typ, Rej, Rok, Mc, Nr, NrR, Dwy, Fak, Dfa, Alias, IDk, Wart, Zap, Wal, Kurs, przel, Tpl, "
    "Dpl, Kosz, DKursD, RejBOK, RejZZ, KI, Defn, Notk, RejVWE, NB, Nazw, Nazw2, Kodp, Mias, Ulic";

TSqlText BuildSearchedRegisterSql(const TRegisterFilter& f, const QString& text) {
    TSqlText t = RegisterWhere(f);
    // A page of the window reads only what it shows and its operations take, so that the key of
    // a search or a move of the cursor converts no other field of the rows read.
    t.sql = QString("SELECT ") + kRegisterListFields + " FROM " + Tab("zakupy") + " WHERE " + t.sql +
            " " + RegisterOrderBy(f.sort);
    // Only the sorts by register number, invoice number and supplier have a column to search; any
    // other sort leaves this empty and the list comes back without narrowing.
    const QString column = f.sort == 0 ? "NrR" : f.sort == 2 ? "Fak" : f.sort == 4 ? "Alias" : "";
    if (text.isEmpty() || column.isEmpty()) return t;
    // The search values are appended after those of the filter because the text is inserted at the
    // very end of the WHERE clause, just before ORDER BY.
    QString narrow = " AND " + StartsWithCI(column, text, t.params);
    QString hint;
    // On the embedded database the list sorted by the column it searches (invoice number,
    // supplier) takes one of two paths, by how many purchases begin with the text: a few (up to
    // kFewMatches, counted in the upper-case index alone) are read by that index and sorted; many
    // are read in the list's order down the column's own index from the least text that can
    // match, so that the first page comes without every match sorted.
    if (DialectOfTag(0) == SqlDialect::SQLite && (f.sort == 2 || f.sort == 4)) {
        constexpr int kFewMatches = 1000;
        const QString upperIndex = LiveIndexName("zakupy", {"UPPER(" + column + ")"});
        if (!upperIndex.isEmpty()) {
            // The probe has its own value list; its values must not reach t.params, which belongs
            // to the list statement.
            QVariantList p;
            const QString range = PrefixRangeSql("UPPER(" + column + ")", text.toUpper(), p);
            // Counting stops at 1001 rows, so the probe stays cheap for a short text that matches
            // a great many purchases. A result of 1001 only says "more than 1000" and selects the
            // second path.
            p << kFewMatches + 1;
            const QVariant n = QueryValue("SELECT COUNT(*) FROM (SELECT 1 FROM " + Tab("zakupy") +
                                              " INDEXED BY " + upperIndex + " WHERE " + range +
                                              " LIMIT ?) c",
                                          p);
            if (n.isValid() && n.toInt() <= kFewMatches) {
                hint = " INDEXED BY " + upperIndex;
            } else if (n.isValid()) {
                // The lower bound only gives the plain index a place to start; the condition that
                // ignores case is still in the statement and decides which rows match. Without a
                // bound or a live index no hint is set, and the database picks its own plan.
                const QString lead = LeastCaseVariant(text);
                const QString plainIndex = LiveIndexName("zakupy", {column});
                if (!lead.isEmpty() && !plainIndex.isEmpty()) {
                    narrow += " AND " + column + " >= ?";
                    t.params << lead;
                    hint = " INDEXED BY " + plainIndex;
                }
            }
        }
    }
    // The last ORDER BY is the list's own, so a subquery inside the filter cannot attract the
    // insertion.
    t.sql.insert(t.sql.lastIndexOf(" ORDER BY "), narrow);
    if (!hint.isEmpty()) {
        // The hint has to stand right after the table name. The first match is the list's own
        // FROM, because only field names come before it.
        const QString from = "FROM " + Tab("zakupy") + " WHERE";
        t.sql.replace(t.sql.indexOf(from), from.size(), "FROM " + Tab("zakupy") + hint + " WHERE");
    }
    return t;
}

// The margin absorbs the residue of binary fractions: 100.00 against 99.99 is unpaid, while two
// amounts that differ only in a far decimal place are not.
bool RegisterRowUnpaid(double wart, double zap) { return wart > zap + 0.001; }

bool RegisterRowOverdue(double wart, double zap, const QString& tpl, const QString& today) {
    return RegisterRowUnpaid(wart, zap) && tpl < today;
}

// Works on the stored text of the origin; "0", an empty value and any unknown code are all shown
// as domestic.
QString PurchaseOriginText(const QString& KI) {
    if (KI == "1") return "UE";
    if (KI == "2") return "Import";
    if (KI == "3") return "Walutowa";
    return "Kraj";
}

QString PlainNoteText(const QString& notk) { return ReadPurchaseNotk(notk).note; }

bool PurchaseRegisterSums(const TRegisterFilter& f, QList<TRegisterSum>& sums) {
    sums.clear();
    // Seeded before the query, so the domestic row comes first and exists even when nothing is
    // listed. The same row is then found and filled in the loop instead of being added a second
    // time.
    sums << TRegisterSum{DomesticCurrency};
    TSqlText w = RegisterWhere(f);
    // Each document's value and paid amount to the grosz as the list shows them (RoundTo, on
    // every engine alike); on SQLite the program's own rounding, not the text formatting of
    // ROUND, which took most of the time of a month's sums.
    const SqlDialect d = DialectOfTag(0);
    const QString wart = RoundedSql("Wart", 2, d), zap = RoundedSql("Zap", 2, d);
    const QString due = "(" + wart + " - " + zap + ")";
    TDataSet ds;
    // The day comes first because its question mark stands in the SELECT list, ahead of those in
    // the WHERE clause. A document of 100 with 40 paid and its due date passed adds 100 to the
    // value, 60 to the due sum and 60 to the overdue sum; an overpaid one lowers the due sum but
    // never the overdue one.
    QVariantList params{Today(f)};
    params << w.params;
    if (!OpenQuery(ds,
                   "SELECT Wal, COUNT(*) AS N, SUM(" + wart + ") AS W, SUM(" + due +
                       ") AS D, SUM(CASE WHEN " + due + " > 0.001 AND Tpl < ? THEN " + due +
                       " ELSE 0 END) AS P FROM " + Tab("zakupy") + " WHERE " + w.sql +
                       " GROUP BY Wal ORDER BY Wal",
                   params))
        return false;
    for (; !ds.Eof(); ds.Next()) {
        const QString wal = ds.Str("Wal");
        // Looked up anew for each result row, since appending to the list can move its elements
        // and leave an older pointer dangling.
        TRegisterSum* row = nullptr;
        for (TRegisterSum& s : sums)
            if (s.Wal == wal) row = &s;
        if (!row) {
            sums << TRegisterSum{wal};
            row = &sums.last();
        }
        row->count += int(ds.Int("N"));
        row->value = RoundTo(2, row->value + ds.Float("W"));
        row->due = RoundTo(2, row->due + ds.Float("D"));
        row->overdue = RoundTo(2, row->overdue + ds.Float("P"));
    }
    return true;
}

bool ExportPurchaseList(const TRegisterFilter& f, TExportTable& table) {
    table = {};
    table.captions = {"Data rejestr.", "Rejestr", "Nr faktury", "Z dnia", "Klient", "Wartość",
                      "Do zapłaty", "Wal", "Kurs", "Wartość x Kurs", "Termin zapł.",
                      "Data płatności", "Forma płat.", "Nazwa pełna klienta", "Adres",
                      "Kod pocz. Miejscowość", "Nr konta", "Bank", "Operator", "Notatka",
                      "Wartość PZ", "Koszt", "Zamówienie", "BOK Sprawa", "FV Wewnętrzna"};
    TSqlText w = RegisterWhere(f, "z");
    // This value is for the lines subquery in the SELECT list, so it goes ahead of the filter's
    // values.
    QVariantList params{kT};
    params << w.params;
    // Each line's price to the grosz and quantity to the thousandth as the program rounds them
    // (RoundTo, on every engine alike).
    const SqlDialect d = DialectOfTag(0);
    TDataSet ds;
    if (!OpenQuery(ds,
                   "SELECT z.*, k.BankN AS KBankN, k.Bank AS KBank, (SELECT SUM(" +
                       RoundedSql("s.Cz", 2, d) + " * " + RoundedSql("s.il", 3, d) + ") FROM " +
                       Tab("spec") +
                       " s WHERE s.IDf = z.ID AND s.Anul <> ?) AS WPZ FROM " + Tab("zakupy") +
                       " z LEFT JOIN " + Tab("klienci") + " k ON k.ID = z.IDk WHERE " + w.sql +
                       " " + RegisterOrderBy(f.sort, "z"),
                   params))
        return false;
    TExportRow row(ds);
    const int fDwy = row.At("Dwy"), fNrR = row.At("NrR"), fFak = row.At("Fak"),
              fDfa = row.At("Dfa"), fAlias = row.At("Alias"), fWart = row.At("Wart"),
              fZap = row.At("Zap"), fWal = row.At("Wal"), fKurs = row.At("Kurs"),
              fPrzel = row.At("przel"), fTpl = row.At("Tpl"), fDpl = row.At("Dpl"),
              fDKursD = row.At("DKursD"), fNazw = row.At("Nazw"), fUlic = row.At("Ulic"),
              fKodP = row.At("KodP"), fMias = row.At("Mias"), fKBankN = row.At("KBankN"),
              fKBank = row.At("KBank"), fUZ = row.At("UZ"), fNotk = row.At("Notk"),
              fWPZ = row.At("WPZ"), fKosz = row.At("Kosz"), fRejZZ = row.At("RejZZ"),
              fRejBOK = row.At("RejBOK"), fRejVWE = row.At("RejVWE");
    TExportRows& rows = table.rows;
    for (; !ds.Eof(); ds.Next()) {
        const double wart = RoundTo(2, row.Float(fWart));
        const double zap = RoundTo(2, row.Float(fZap));
        double kurs = RoundTo(4, row.Float(fKurs));
        // A missing or zero rate counts as 1, so the value in home currency is not wiped out. The
        // rate column shows this 1 as well.
        if (kurs == 0) kurs = 1;
        rows.AddText(row.Date(fDwy));
        rows.AddText(row.Str(fNrR));
        // The apostrophe is part of the cell's text, so an invoice number made of digits alone is
        // not a bare number.
        rows.AddText("'" + row.Str(fFak));
        rows.AddText(row.Date(fDfa));
        rows.AddText(row.Str(fAlias));
        rows.AddNumber(wart);
        rows.AddNumber(RoundTo(2, wart - zap));
        rows.AddText(row.Str(fWal));
        rows.AddNumber(kurs);
        rows.AddNumber(RoundTo(2, ToHomeCurrency(wart, kurs, row.Float(fPrzel))));
        rows.AddText(row.Date(fTpl));
        rows.AddText(row.Date(fDpl));
        rows.AddText(row.Str(fDKursD));
        rows.AddText(row.Str(fNazw));
        rows.AddText(row.Str(fUlic));
        rows.AddText(row.Str(fKodP) + " " + row.Str(fMias));
        rows.AddText(row.Str(fKBankN));
        rows.AddText(row.Str(fKBank));
        rows.AddText(row.Str(fUZ));
        rows.AddText(row.Str(fNotk));
        rows.AddNumber(RoundTo(2, row.Float(fWPZ)));
        rows.AddText(row.Str(fKosz));
        rows.AddText(row.Str(fRejZZ));
        rows.AddText(row.Str(fRejBOK));
        rows.AddText(row.Str(fRejVWE));
        rows.EndRow();
    }
    // An export with no documents still gets one empty row under its captions.
    if (rows.isEmpty()) rows.EndRow();
    return true;
}

// Returns false as soon as a query fails, and the table may then already hold captions and some
// rows, so callers should use it only after true.
bool ExportPurchaseLines(const QString& id, bool salePrices, TExportTable& table) {
    table = {};
    table.captions = salePrices ? QStringList{"Kod towaru", "Nazwa Towaru", "VAT", "JM", "Ilość",
                                              "Cena netto", "Cena brutto"}
                                : QStringList{"Kod towaru", "Nazwa Towaru", "VAT", "JM", "Ilość",
                                              "Cena zakupu", "Wartość zakupu", "Cena dewizowa"};
    TDataSet ds;
    if (!OpenQuery(ds,
                   "SELECT Kod, Nazw, NVAT, JM, il, Cz, Cena, Mag FROM " + Tab("spec") +
                       " WHERE IDf = ? AND Anul <> ? ORDER BY ID",
                   {id, kT}))
        return false;
    // Reused for the card lookup of each line, so the sale price variant runs one extra query per
    // line.
    TDataSet card;
    for (; !ds.Eof(); ds.Next()) {
        const double q = RoundTo(3, ds.Float("il"));
        QStringList r{ds.Str("Kod"), ds.Str("Nazw"), ds.Str("NVAT"), ds.Str("JM"), Num(q)};
        if (salePrices) {
            double cn = 0, cb = 0;
            // The line's own warehouse card first, then any live card of the code.
            if (!OpenQuery(card,
                           "SELECT TOP 1 CN1, CB1 FROM " + Tab("towary") +
                               " WHERE Kod = ? AND Anul <> ? ORDER BY CASE WHEN Mag = ? THEN 0 "
                               "ELSE 1 END, ID",
                           {ds.Str("Kod"), kT, ds.Str("Mag")}))
                return false;
            if (!card.Eof()) {
                cn = RoundTo(2, card.Float("CN1"));
                cb = RoundTo(2, card.Float("CB1"));
            }
            card.Close();
            r << Num(cn) << Num(cb);
        } else {
            // Price and quantity are rounded before they are multiplied, so the value agrees with
            // the figures shown beside it: a price of 1.234 and a quantity of 3 give 1.23 and
            // 3.69, not 3.70.
            const double cz = RoundTo(2, ds.Float("Cz"));
            r << Num(cz) << Num(RoundTo(2, cz * q)) << Num(RoundTo(2, ds.Float("Cena")));
        }
        table.rows << r;
    }
    if (table.rows.isEmpty()) table.rows << QStringList();
    return true;
}

bool ExportLineSpecification(const TRegisterFilter& f, const QString& catalogueCaption,
                             TExportTable& table) {
    table = {};
    table.captions = {"Data wyst.", "Nr Faktury", "Data rejestracji", "Nr Rejestru", "Kod towaru",
                      "Nazwa towaru",
                      catalogueCaption.isEmpty() ? QString("Nr katalogowy") : catalogueCaption,
                      "Ilość", "JM", "Cena zakupu netto", "Cena zakupu brutto",
                      "Wartość zakupu netto", "Wartość zakupu brutto"};
    TSqlText w = RegisterWhere(f, "z");
    // The first question mark is in the join condition. The check for live lines belongs there and
    // not in the WHERE clause: a purchase without live lines then still yields one row, with NULLs
    // for the line, instead of dropping out.
    QVariantList params{kT};
    params << w.params;
    TDataSet ds;
    if (!OpenQuery(ds,
                   "SELECT z.ID AS ZID, z.Dfa AS ZDfa, z.Fak AS ZFak, z.Dwy AS ZDwy, z.NrR AS ZNrR, "
                   "s.ID AS SID, s.Kod, s.Nazw, s.Kat, s.il, s.JM, s.CN, s.CB FROM " +
                       Tab("zakupy") + " z LEFT JOIN " + Tab("spec") +
                       " s ON s.IDf = z.ID AND s.Anul <> ? WHERE " + w.sql + " " +
                       RegisterOrderBy(f.sort, "z") + ", s.ID",
                   params))
        return false;
    TExportRows& rows = table.rows;
    QString current;
    double net = 0, gross = 0;
    // Ends the current document with its total row and a blank one. Each is 13 cells wide like the
    // captions: "Razem", ten empty cells, then the totals under the two value columns. The call
    // before the first document finds no current ID and writes nothing.
    auto closeDocument = [&] {
        if (current.isEmpty()) return;
        rows.AddText("Razem");
        rows.AddEmpty(10);
        rows.AddNumber(RoundTo(2, net));
        rows.AddNumber(RoundTo(2, gross));
        rows.EndRow();
        rows.AddEmpty(13);
        rows.EndRow();
    };
    TExportRow row(ds);
    const int fZID = row.At("ZID"), fSID = row.At("SID"), fDfa = row.At("ZDfa"),
              fFak = row.At("ZFak"), fDwy = row.At("ZDwy"), fNrR = row.At("ZNrR"),
              fKod = row.At("Kod"), fNazw = row.At("Nazw"), fKat = row.At("Kat"),
              fil = row.At("il"), fJM = row.At("JM"), fCN = row.At("CN"), fCB = row.At("CB");
    // The document's own cells, made once for all its lines.
    QString dfa, fak, dwy, nrR;
    for (; !ds.Eof(); ds.Next()) {
        const QString id = row.Str(fZID);
        // A new document is recognised by a change of ID, which works because the order keeps a
        // document's lines together. The previous one must be closed before its ID and totals are
        // overwritten.
        if (id != current) {
            closeDocument();
            current = id;
            net = gross = 0;
            dfa = row.Date(fDfa);
            fak = Spaced(row.Str(fFak));
            dwy = row.Date(fDwy);
            nrR = Spaced(row.Str(fNrR));
        }
        // The row of a purchase without lines: it opened the document above, so the purchase is
        // represented by a total row of zeros, but there is no line to print.
        if (row.Str(fSID).isEmpty()) continue;
        const double q = RoundTo(3, row.Float(fil));
        const double cn = RoundTo(2, row.Float(fCN)), cb = RoundTo(2, row.Float(fCB));
        const double vn = RoundTo(2, cn * q);
        const double vb = RoundTo(2, cb * q);
        // Adds up the rounded line values, so the total equals the sum of the printed column.
        // Lines of 3.69 and 1.25 give 4.94.
        net += vn;
        gross += vb;
        rows.AddText(dfa);
        rows.AddText(fak);
        rows.AddText(dwy);
        rows.AddText(nrR);
        rows.AddText(u" ", row.Str(fKod));
        rows.AddText(row.Str(fNazw));
        rows.AddText(u" ", row.Str(fKat));
        rows.AddNumber(q);
        rows.AddText(row.Str(fJM));
        rows.AddNumber(cn);
        rows.AddNumber(cb);
        rows.AddNumber(vn);
        rows.AddNumber(vb);
        rows.EndRow();
    }
    // The loop closes a document only when the next one starts, so the last one is closed here.
    closeDocument();
    if (rows.isEmpty()) rows.EndRow();
    return true;
}

// Amounts go out as formatted texts, one row per currency in the order of the sums, so the
// domestic currency stays on top.
TExportTable SumsTable(const QList<TRegisterSum>& sums) {
    TExportTable t;
    t.captions = {"Liczba", "Wartość", "Niezapłacone", "Po terminie", "Waluta"};
    for (const TRegisterSum& s : sums)
        t.rows << QStringList{QString::number(s.count), FormatAmount(s.value), FormatAmount(s.due),
                              FormatAmount(s.overdue), s.Wal};
    return t;
}

// Every step up to Commit runs in one transaction, and each early return leaves it uncommitted, so
// stock, lines and header change together or not at all. An empty ID fails without a message; the
// other failures carry LastExecError.
TReceiptResult DeletePurchaseDocument(const QString& id) {
    if (id.isEmpty()) return {false, {}};
    TPurchaseHeader h;
    if (!LoadPurchaseHeader(id, h)) return {false, LastExecError};
    Transaction tx;
    if (!tx.Started()) return {false, LastExecError};
    // Written before anything is changed, with the register number from the header loaded above. A
    // correction, type "KZK", gets no row here.
    if (h.Typ != "KZK" && dane && !dane->WriteJournal(id, "ZAK", "U", h.NrR))
        return {false, LastExecError};
    // Receipts go back first: their lines keep the stock they took.
    if (!ReturnAllReceipts(id)) return {false, LastExecError};
    // Read only after the receipts have been detached, so that just the document's own lines
    // remain. They are copied out and the dataset goes out of scope before the stock postings
    // begin.
    QList<TPurchaseLine> lines;
    {
        TDataSet ds;
        if (!OpenQuery(ds, "SELECT * FROM " + Tab("spec") + " WHERE IDf = ? AND Anul <> ?", {id, kT}))
            return {false, LastExecError};
        for (; !ds.Eof(); ds.Next()) lines << SalesLineFromRow(ds);
    }
    for (TPurchaseLine l : lines) {
        if (h.Typ == "KZK") {
            // A pair gives back its own posting: the quantity as stored, negated.
            if (l.KA == "3" && !l.Kod.isEmpty() && Fkontrol) {
                // A stored quantity of -2.5 posts +2.5, and 4 posts -4. Zero needs no posting.
                const double q = -RoundTo(3, l.il);
                if (q != 0 &&
                    Fkontrol->PostStockMovement(l.Mag, l.Kod, 0, q, 0, q, 0, "KZK", "N").outcome ==
                        PostingOutcome::Failed)
                    return {false, LastExecError};
            }
        } else {
            // The line takes the header's price basis, with anything but "B" counting as net. The
            // loop variable is a copy, so this touches neither the list nor the stored line.
            l.NB = h.NB == "B" ? "B" : "N";
            if (!PostPurchaseLineStock(l, -1, false)) return {false, LastExecError};
        }
    }
    const QString spec = Tab("spec");
    // Cancels first and deletes second: rows with Wers = 0 disappear, while the others remain and
    // must already carry the cancelled mark. Lines are handled before the header, and the first
    // result other than 1 ends the chain without a commit.
    if (ExecSql("UPDATE " + spec + " SET Anul = ?, Akt = ? WHERE IDf = ? AND Anul <> ?",
                {kT, kT, id, kT}) != 1 ||
        ExecSql("DELETE FROM " + spec + " WHERE IDf = ? AND Wers = 0", {id}) != 1 ||
        UpdateRowById("zakupy", {{"Anul", kT}, {"Akt", kT}}, id) != 1 ||
        ExecSql("DELETE FROM " + Tab("zakupy") + " WHERE ID = ? AND Wers = 0", {id}) != 1)
        return {false, LastExecError};
    if (!tx.Commit()) return {false, LastExecError};
    return {true, {}};
}

// Works through the connection named by the tag, so the transaction, the locking update, the read
// and the final update must all get the same tag. False leaves the invoice uncommitted.
bool RecordPaymentOnInvoice(const QString& id, double amount, const QString& date, int tag) {
    Transaction tx(tag);
    if (!tx.Started()) return false;
    // The update takes the row's lock before the paid amount is read: a payment another station
    // records at the same time is added to, never written over.
    const int locked = UpdateRowById("zakupy", {{"Akt", kT}}, id, tag);
    // A result of 0 means that no row has this ID, so the message is set here; for any other
    // failure LastExecError is left as it is.
    if (locked == 0) LastExecError = "Nie znaleziono dokumentu";
    if (locked != 1) return false;
    TDataSet ds(tag);
    if (!OpenQuery(ds, "SELECT Zap FROM " + Tab("zakupy") + " WHERE ID = ?", {id})) return false;
    if (ds.Eof()) {
        LastExecError = "Nie znaleziono dokumentu";
        return false;
    }
    // Both parts are rounded before and after the addition, which makes the test against 0 below
    // dependable. With 100.00 paid, an amount of -100 gives exactly 0 and empties the payment
    // date, while -40 leaves 60.00 and stores the given date.
    const double zap = RoundTo(2, RoundTo(2, ds.Float("Zap")) + RoundTo(2, amount));
    ds.Close();
    return UpdateRowById("zakupy",
                         {{"Zap", zap}, {"Dpl", zap != 0 ? date : QString("")}, {"Akt", kT}}, id,
                         tag) == 1 &&
           tx.Commit();
}

bool SetAmountStillDue(const QString& id, double due) {
    // Worked out by the database from the stored value in one statement, so nothing is read
    // beforehand. With a value of 123.45 and 23.45 still due, the paid amount becomes 100.00. The
    // payment date is left alone.
    return ExecSql("UPDATE " + Tab("zakupy") + " SET Zap = ROUND(Wart, 2) - ?, Akt = ? WHERE ID = ?",
                   {RoundTo(2, due), kT, id}) == 1;
}

// Empties only the date; the paid amount stays, so the payment state of the row does not change.
bool ClearPaymentDate(const QString& id) {
    return UpdateRowById("zakupy", {{"Dpl", QString("")}, {"Akt", kT}}, id) == 1;
}

}  // namespace trovela
