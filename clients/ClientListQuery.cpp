/*
 * Builds the SQL behind the client lists, finds a client's row in a list loaded page by page, and
 * turns row values into the texts the grids and summaries show. A filter becomes a TClientQuery
 * whose condition text and parameters grow together; the same query then loads the list and,
 * through ClientOrderedList, tells where a row stands in it. Finding works in two steps: the order
 * key and ID are read first, then ShowOrderedRow brings that row into the model. The last part
 * passes the chosen client on and starts the printouts through hooks that may be unset.
 */
#include "clients/ClientListQuery.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <algorithm>

#include "clients/ClientRecord.h"
#include "core/Dates.h"
#include "core/Db.h"
#include "core/Settings.h"
#include "core/Texts.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/SqlRowModel.h"
#include "database/Schema.h"
#include "database/SearchIndex.h"
#include "shell/FormFactory.h"
#include "shell/TFOS.h"
#include "shell/Tdane.h"

namespace trovela {

// ---- Columns and search settings ----------------------------------------------------------------

QString ClientListColumns() {
    // Holds the fields that the summaries below read and the columns the lists are ordered by. One
    // taken out here would be missing from the rows loaded through Select().
    return "ID, Alias, Nazw, Nazw2, NIP, NIPx, Mias, Ulic, KodP, Ceg, Gr, Kat, Fp, Dni, Rab, Cen, "
           "OW, T1, T2, Tk, Mail, Blok, osoba, LastW, pkt, KAdr, KUlic, KKodP, KMias, notk, Rodz";
}

QString ClientSearchColumn(ClientSearchField field) {
    switch (field) {
        case ClientSearchField::Alias:
            return "Alias";
        case ClientSearchField::Name:
            return "Nazw";
        case ClientSearchField::NIP:
            return "NIP";
        case ClientSearchField::City:
            return "Mias";
        case ClientSearchField::Street:
            return "Ulic";
    }
    // Reached only by a value outside the enum.
    return "Alias";
}

int ClientSearchMode(ClientSearchField field) {
    // The client fields follow the three goods fields in SZ.
    const int digit = 3 + int(field);
    if (dane) return dane->SearchMode(digit);
    const QString sz = Settings().Text("SZ", "13113222");
    const QChar c = digit < sz.size() ? sz.at(digit) : QChar('1');
    return c == '2' ? 2 : c == '3' ? 3 : 1;
}

bool ClientSearchOnEnter() {
    return (dane ? dane->Text("ENTER") : Settings().Text("ENTER", "N")) == "T";
}

// ---- Conditions and queries ---------------------------------------------------------------------

void TClientQuery::Add(const QString& condition, const QVariantList& values) {
    // An empty condition adds nothing, so callers may pass one on unchecked. The text added below
    // starts with AND, so where must already hold a WHERE clause; the brackets keep an OR inside
    // the condition from reaching its neighbours.
    if (condition.isEmpty()) return;
    where += " AND (" + condition + ") ";
    // Values are appended in the order of their placeholders; conditions added in another order
    // would bind to the wrong columns unless the values move with them.
    params += values;
}

// The ID settles the order of clients with equal names, so a row has one definite place in the
// list, which paging and row finding rely on.
QString TClientQuery::OrderBy() const { return " ORDER BY " + orderColumn + ", ID"; }

QString TClientQuery::Select() const { return Select(ClientListColumns()); }

QString TClientQuery::Select(const QString& columns) const {
    // The index hint has to stand between the table name and the WHERE clause.
    return "SELECT " + columns + " FROM " + Tab("klienci") + indexedBy + where + OrderBy();
}

TSqlCondition ClientSearchCondition(const QString& column, const QString& text, int mode) {
    // Mode 1 filters nothing: the empty condition leaves the list whole.
    if (mode != 2 && mode != 3) return {};
    if (mode == 2 && !text.isEmpty()) {
        TSqlCondition c;
        c.sql = StartsWithCI(column, text, c.params);
        return c;
    }
    TSqlCondition c;
    if (mode == 3) {
        c.sql = ContainsCI("klienci", column, text, c.params);
        return c;
    }
    // Only mode 2 with an empty text gets this far.
    return {LikeCI(column), {LikePattern(text, LikeMode::StartsWith)}};
}

QString ClientKindOfTab(int tab) {
    switch (tab) {
        case 1:
            return "o";
        case 2:
            return "d";
        case 3:
            return "k";
        case 4:
            return "r";
        default:
            // The first tab, like an unknown one, gives an empty kind, which AddEquals takes as no
            // filter.
            return {};
    }
}

namespace {
void AddEquals(TClientQuery& q, const QString& column, const QString& value) {
    // An empty value means that the filter is off; it does not look for clients whose field is
    // empty. The column name goes into the SQL as it is, so it has to come from code, while the
    // value is bound.
    if (!value.isEmpty()) q.Add(column + " = ?", {value});
}

// On the embedded database a list searched from the start of its order column alone (no other
// filter), when more than kFewMatches clients begin with the text (counted in the column's
// upper-case index alone), is read in its order down the column's own index from the least text
// that can match, so that its first page comes without every match sorted; fewer are left to the
// engine's choice (read by the upper-case index and sorted).
void SeekOrderIndexForMany(TClientQuery& q, const QString& text) {
    if (text.isEmpty() || DialectOfTag(0) != SqlDialect::SQLite) return;
    constexpr int kFewMatches = 1000;
    const QString& column = q.orderColumn;
    const QString upperIndex = LiveIndexName("klienci", {"UPPER(" + column + ")"});
    const QString plainIndex = LiveIndexName("klienci", {column, "ID"});
    const QString lead = LeastCaseVariant(text);
    // SQLite refuses a statement whose INDEXED BY names an index it cannot use, so both names must
    // be known before either is written into the SQL.
    if (upperIndex.isEmpty() || plainIndex.isEmpty() || lead.isEmpty()) return;
    QVariantList p;
    const QString range = PrefixRangeSql("UPPER(" + column + ")", text.toUpper(), p);
    // The count needs no more than one row past the limit: with 50000 matches it stops at 1001,
    // which is enough to go on, while exactly 1000 still counts as few.
    p << kFewMatches + 1;
    const QVariant n = QueryValue("SELECT COUNT(*) FROM (SELECT 1 FROM " + Tab("klienci") +
                                      " INDEXED BY " + upperIndex + " WHERE " + range +
                                      " LIMIT ?) c",
                                  p);
    if (!n.isValid() || n.toInt() <= kFewMatches) return;
    // Only gives the index a place to start; the condition already in the query still decides what
    // matches. In binary order "AB" comes before "Ab", "aB" and "ab", so for "ab" a start there
    // loses no spelling.
    q.Add(column + " >= ?", {lead});
    q.indexedBy = " INDEXED BY " + plainIndex;
}
}  // namespace

TClientQuery ClientListQuery(const TClientListFilter& f) {
    TClientQuery q;
    q.orderColumn = ClientSearchColumn(f.field);
    AddEquals(q, "Rodz", f.kind);
    AddEquals(q, "Gr", f.group);
    AddEquals(q, "OW", f.agent);
    AddEquals(q, "Ceg", f.area);
    if (!f.keywords.trimmed().isEmpty()) {
        TSqlCondition keywords;
        keywords.sql = ContainsCI("klienci", "Ks", f.keywords.trimmed(), keywords.params);
        q.Add(keywords);
    }
    AddEquals(q, "Mias", f.town);
    // Each filter above binds a value, so an empty parameter list means that none is set. This
    // must be read before the search condition adds values of its own.
    const bool searchAlone = q.params.isEmpty();
    q.Add(ClientSearchCondition(q.orderColumn, f.text, f.mode));
    // Only a search from the start of the column has a least matching text to seek to; a match in
    // the middle can stand anywhere in the index.
    if (f.mode == 2 && searchAlone) SeekOrderIndexForMany(q, f.text);
    return q;
}

QString ShortListColumn(int field) {
    static const char* const columns[] = {"Alias", "Nazw", "NIP", "Mias",
                                          "Ulic",  "Ceg",  "Gr",  "Kat"};
    // Out-of-range numbers go to the nearest end: -1 gives Alias and 9 gives Kat. The order of the
    // array is the meaning of the number.
    return columns[std::clamp(field, 0, 7)];
}

TSqlCondition ShortListSearchCondition(const QString& text) {
    TSqlCondition c;
    // The same text is looked for in several columns, so the search does not depend on the column
    // the list is ordered by.
    c.sql = ContainsCI("klienci", {"Nazw", "Nazw2", "Ulic", "NIP", "Mail"}, text,
                       c.params);
    return c;
}

TClientQuery ShortClientListQuery(const TShortClientListFilter& f) {
    TClientQuery q;
    q.orderColumn = ShortListColumn(f.field);
    AddEquals(q, "Rodz", f.kind);
    // With fromStart the text adds no condition and the list stays whole.
    if (!f.fromStart && !f.text.isEmpty()) q.Add(ShortListSearchCondition(f.text));
    AddEquals(q, "Gr", f.group);
    AddEquals(q, "Mias", f.town);
    return q;
}

QString PickerOrderColumn(int tab) {
    static const char* const columns[] = {"Nazw", "Alias", "NIP", "Mias", "Ulic", "Gr"};
    return columns[std::clamp(tab, 0, 5)];
}

TClientQuery ClientPickerQuery(int tab, const QString& group) {
    TClientQuery q;
    q.orderColumn = PickerOrderColumn(tab);
    AddEquals(q, "Gr", group);
    return q;
}

TSqlCondition PickerSearchCondition(int tab, const QString& text) {
    struct Rule {
        const char* column;
        LikeMode mode;
    };
    // The rules follow the tab order of PickerOrderColumn. The last tab is the one where the two
    // differ: its list is ordered by Gr but searched in notk.
    static const Rule rules[] = {{"Nazw", LikeMode::Contains},  {"Alias", LikeMode::StartsWith},
                                 {"NIP", LikeMode::StartsWith}, {"Mias", LikeMode::StartsWith},
                                 {"Ulic", LikeMode::Contains},  {"notk", LikeMode::Contains}};
    const Rule& r = rules[std::clamp(tab, 0, 5)];
    if (r.mode == LikeMode::StartsWith && !text.isEmpty()) {
        TSqlCondition c;
        c.sql = StartsWithCI(r.column, text, c.params);
        return c;
    }
    if (r.mode == LikeMode::Contains) {
        TSqlCondition c;
        c.sql = ContainsCI("klienci", r.column, text, c.params);
        return c;
    }
    // Reached only by a starts-with rule with an empty text.
    return {LikeCI(r.column), {LikePattern(text, r.mode)}};
}

// ---- Finding a row of a lazy list ---------------------------------------------------------------

TOrderedList ClientOrderedList(const TClientQuery& q) {
    // Must describe the same rows in the same order as q.Select(), or a position worked out from
    // it would point to another client in the grid. The conditions and their parameters are
    // therefore taken over together.
    TOrderedList list;
    list.columns = ClientListColumns();
    list.from = "FROM " + Tab("klienci") + q.where;
    list.params = q.params;
    list.orderField = q.orderColumn;
    return list;
}

bool FirstMatchingClient(const TSqlRowModel* model, const TClientQuery& q,
                         const TSqlCondition& match,
                         const std::function<bool(const QString&)>& accept, QVariant& key,
                         QString& id) {
    if (!model) return false;
    // The match narrows a copy, so the list's own query stays as it was.
    TClientQuery m = q;
    m.Add(match);
    TDataSet ds(model->Tag);
    // Without accept the first row in order is the answer, so one row is enough. With it the rows
    // are read until accept takes one, because the database cannot apply that test.
    const QString top = accept ? QString() : QStringLiteral("TOP 1 ");
    if (!OpenQuery(
            ds,
            "SELECT " + top + m.orderColumn + ", ID FROM " + Tab("klienci") + m.where + m.OrderBy(),
            m.params))
        return false;
    for (; !ds.Eof(); ds.Next()) {
        const QVariant v = ds.Field(0);
        // A null key is shown to accept as an empty text but is handed on as null.
        if (accept && !accept(v.isNull() ? QString() : v.toString())) continue;
        key = v;
        id = ds.Str("ID");
        return true;
    }
    return false;
}

int ShowFirstMatchingClient(TSqlRowModel* model, const TClientQuery& q, const TSqlCondition& match,
                            const std::function<bool(const QString&)>& accept) {
    QVariant key;
    QString id;
    if (!FirstMatchingClient(model, q, match, accept, key, id)) return -1;
    // The match only found the client. Its place is counted in the list of q, without the match,
    // since that is what the grid shows.
    return ShowOrderedRow(*model, ClientOrderedList(q), key, id);
}

int ShowClientRow(TSqlRowModel* model, const TClientQuery& q, const QString& id) {
    if (!model || id.isEmpty()) return -1;
    const int loaded = model->RowOfId(id, model->rowCount());
    // Once the model is at its end, a client not among the loaded rows is not in the list, and the
    // -1 is final. Otherwise the client may stand on a later page and its key is needed.
    if (loaded >= 0 || model->AtEnd()) return loaded;
    TDataSet ds(model->Tag);
    QVariantList params = q.params;
    params << id;
    // The list's own conditions are kept, so a client that the current filter leaves out answers
    // -1 instead of a place it does not have. The extra ID goes last, after the parameters of
    // those conditions.
    if (!OpenQuery(ds,
                   "SELECT " + q.orderColumn + " FROM " + Tab("klienci") + q.where + " AND ID = ?",
                   params) ||
        ds.Eof())
        return -1;
    const QVariant key = ds.Field(0);
    // The cursor is closed before ShowOrderedRow starts its own reading.
    ds.Close();
    return ShowOrderedRow(*model, ClientOrderedList(q), key, id);
}

QString ClientVanishedText() { return "Wybranego klienta nie ma już w kartotece."; }

// ---- Display rules ------------------------------------------------------------------------------

QString ClientDiscountText(const QVariant& rab) {
    // A discount never entered stays blank, while a stored 0 is shown with its percent sign.
    if (rab.isNull() || !rab.isValid()) return {};
    return FormatAmount(rab) + "%";
}

QString ClientPriceLevelText(const QVariant& cen) {
    const int level = VariantToInt(cen);
    if (level == 0) return {};
    // Levels outside 1 to 4 are shown as level 1, so both 7 and -1 get its name; 0 has already
    // left as blank.
    return PriceLevelName(level >= 1 && level <= 4 ? level : 1);
}

QString SalesDelayText(const QVariant& wart, const QVariant& zap, const QString& tpl,
                       const QString& dpl, const QDateTime& now) {
    if (VariantRound2(wart) == VariantRound2(zap)) return {};
    // A missing due date counts as today. An unpaid document without one therefore shows "0",
    // because the empty text also sorts before today's date below.
    const QDate due = tpl.trimmed().isEmpty() ? now.date() : StoredDateToDate(tpl).date();
    // Due 20240110 and paid 20240115 gives "5". Comparing the texts is enough to tell which is
    // later, as both are written year first.
    if (dpl.size() == 8 && dpl > tpl) {
        const QDate paid = StoredDateToDate(dpl).date();
        if (!due.isValid() || !paid.isValid()) return {};
        return QString::number(due.daysTo(paid));
    }
    // A payment date that is not later than the due date, or not 8 characters long, means no delay
    // to show. Past this line the document has no payment date and the delay runs up to now.
    if (!dpl.isEmpty()) return {};
    if (tpl < now.date().toString("yyyyMMdd")) {
        if (!due.isValid()) return {};
        return QString::number(due.daysTo(now.date()));
    }
    return {};
}

namespace {
// The net values turned into the home currency by the rate per one unit of the currency.
QString ProfitabilityText(const QVariant& koszt, const QVariantList& nets, double ratePerUnit) {
    const double cost = VariantRound2(koszt);
    // A document without a cost shows "0%", while one whose net rounds to zero stays blank, as
    // there is nothing to divide by. Net 100 and cost 75 at rate 1 give 25 percent; a cost of 120
    // gives -20.
    if (cost == 0.0) return "0%";
    double net = 0;
    for (const QVariant& n : nets) net += VariantRound2(n);
    net *= ratePerUnit;
    if (RoundTo(2, net) == 0.0) return {};
    return FormatGrouped0((net - cost) * 100.0 / net) + "%";
}
}  // namespace

QString SalesProfitabilityText(const QVariant& koszt, const QVariantList& nets,
                               const QVariant& kurs) {
    // Here the rate is taken as quoted for one unit of the currency; the overload for a row also
    // takes the number of units into account.
    return ProfitabilityText(koszt, nets, RateOrOne(VariantToFloat(kurs)));
}

QString SalesProfitabilityText(const TSqlRow& row) {
    // The document's rate is quoted for przel units of its currency (100 for HUF).
    return ProfitabilityText(
        row.Value("Koszt"),
        {row.Value("N0"), row.Value("N1"), row.Value("N2"), row.Value("N3"), row.Value("N4")},
        RatePerUnit(VariantToFloat(row.Value("Kurs")), VariantToFloat(row.Value("przel"))));
}

QString ClientSalesSelect() {
    // The parameter is the client's Alias, not its ID. The newest documents come first, and the ID
    // orders those of one day.
    return "SELECT * FROM " + Tab("faktury") +
           " WHERE Alias = ? AND Anul<>'T' ORDER BY Dwy DESC, ID DESC";
}

QString ClientPurchasesSelect() {
    return "SELECT * FROM " + Tab("zakupy") +
           " WHERE Alias = ? AND Anul<>'T' ORDER BY Dwy DESC, ID DESC";
}

namespace {

QString DateCell(const QVariant& v) { return StoredDateToText(VariantToStr(v), "."); }
QString AmountCell(const QVariant& v) { return FormatAmount(v); }
// Needs two fields of the row, so its columns are given as .text, which gets the whole row, and
// not as .format, which gets one value. An overpaid document gives a negative amount.
QString ToPay(const TSqlRow& row) {
    return FormatAmount(VariantToFloat(row.Value("Wart")) - VariantToFloat(row.Value("Zap")));
}
constexpr Qt::Alignment Right = Qt::AlignRight | Qt::AlignVCenter;

}  // namespace

// A column switched off stays in the list with width 0, so the columns after it keep their
// numbers; ApplyGridColumns then hides it.
QList<TColumn> ClientSalesColumns(bool showDays, bool showProfitability) {
    return {
        {.field = "Dwy", .caption = "Data wyst.", .width = 75, .format = DateCell},
        {.field = "NrR", .caption = "Rejestr", .width = 110},
        {.field = "Wart", .caption = "Wartość", .width = 80, .align = Right, .format = AmountCell},
        {.caption = "DO ZAPŁATY", .width = 80, .align = Right, .text = ToPay},
        {.field = "Tpl", .caption = "Termin Zapł.", .width = 75, .format = DateCell},
        {.field = "Dpl", .caption = "Data Zapł.", .width = 75, .format = DateCell},
        {.caption = "Zwłoka",
         .width = 50,
         .align = Right,
         .text =
             [](const TSqlRow& row) {
                 return SalesDelayText(row.Value("Wart"), row.Value("Zap"), row.Str("Tpl"),
                                       row.Str("Dpl"), QDateTime::currentDateTime());
             }},
        {.field = "Fp", .caption = "Płatność", .width = 80},
        {.field = "Dni", .caption = "Dni", .width = showDays ? 35 : 0, .align = Right},
        {.field = "PrRab",
         .caption = "Rab%",
         .width = 50,
         .align = Right,
         .format = [](const QVariant& v) { return FormatAmount(v) + "%"; }},
        {.field = "Koszt",
         .caption = "Rentown.%",
         .width = showProfitability ? 70 : 0,
         .align = Right,
         .text = [](const TSqlRow& row) { return SalesProfitabilityText(row); }},
        {.field = "Typ", .caption = "Typ", .width = 40},
        {.field = "RejBok", .caption = "Nr Sprawy", .width = 80},
    };
}

QList<TColumn> ClientPurchaseColumns() {
    return {
        {.field = "Dfa", .caption = "Wystawiona", .width = 75, .format = DateCell},
        {.field = "fak", .caption = "Faktura", .width = 110},
        {.field = "Dwy", .caption = "Data rejest.", .width = 75, .format = DateCell},
        {.field = "NrR", .caption = "Rejestr", .width = 110},
        {.field = "Wart", .caption = "Wartość", .width = 80, .align = Right, .format = AmountCell},
        {.caption = "DO ZAPŁATY", .width = 80, .align = Right, .text = ToPay},
        {.field = "Tpl", .caption = "Termin Zapł.", .width = 75, .format = DateCell},
        {.field = "Dpl", .caption = "Data Zapł.", .width = 75, .format = DateCell},
        {.field = "Fp", .caption = "Płatność", .width = 80},
    };
}

void ApplyGridColumns(QTableView* view, const QList<TColumn>& columns) {
    for (int c = 0; c < columns.size(); ++c) {
        // Columns are matched by position, so the list must be the one the view's model was given.
        // Hidden is set both ways, which lets a later call bring a column back.
        view->setColumnHidden(c, columns[c].width <= 0);
        if (columns[c].width > 0) view->setColumnWidth(c, columns[c].width);
    }
}

namespace {

// The summaries are shown as rich text, so row values pass through HtmlText before they are placed
// between tags.
QString H(const TSqlRow& row, const char* field) { return HtmlText(row.Str(field)); }

QString MailLine(const TSqlRow& row) {
    return "<IMG src=\"idx:4\"> <A href=\"mailto:" + H(row, "Mail") + "\">" + H(row, "Mail") +
           "</A>";
}

QString PhoneLine(const QString& phone) {
    return "<IMG src=\"idx:50\"> <b>" + HtmlText(phone) + "</b>";
}

QString DiscountLine(const TSqlRow& row) {
    const double rab = VariantToFloat(row.Value("Rab"));
    // Only a discount other than 0 is coloured; the percent sign stays outside the coloured part.
    const QString discount = rab != 0.0 ? "<FONT COLOR=\"#990000\">" +
                                              HtmlText(FormatAmount(row.Value("Rab"))) + "</FONT>%"
                                        : QString("0%");
    return "Rabat <b>" + discount + "</b> " +
           HtmlText(PriceLevelName(VariantToInt(row.Value("Cen"))));
}

QString Number(const TSqlRow& row, const char* field) {
    return HtmlText(VariantToStr(row.Value(field)));
}

}  // namespace

QStringList ClientSummaryLines(const TSqlRow& row, ClientSummaryStyle style) {
    const bool full = style == ClientSummaryStyle::FullList;
    QStringList lines;
    lines << MailLine(row);
    if (full) {
        // The full list shows whichever of the three numbers are filled in. The other style below
        // always has a line for T1, even an empty one, and never shows Tk.
        for (const char* phone : {"T1", "T2", "Tk"})
            if (!row.Str(phone).isEmpty()) lines << PhoneLine(row.Str(phone));
    } else {
        lines << PhoneLine(row.Str("T1"));
        if (!row.Str("T2").isEmpty()) lines << PhoneLine(row.Str("T2"));
    }
    if (!row.Str("osoba").isEmpty()) lines << "<IMG src=\"idx:21\"> " + H(row, "osoba");
    lines << "Ost. kontakt <b>" + HtmlText(StoredDateToLongText(row.Str("LastW"))) + "</b>";
    if (full)
        lines << "Płatność <b>" + H(row, "Fp") + " (" + Number(row, "Dni") + " dni)</b>";
    else
        lines << "Płatność <b>" + H(row, "Fp") + " (" + Number(row, "Dni") + ")</b>";
    lines << DiscountLine(row);
    // Points are left out when there are none, so the number of lines varies from client to client
    // and a line cannot be found by its position.
    if (VariantToFloat(row.Value("pkt")) != 0.0)
        lines << "Punkty <b>" + Number(row, "pkt") + "</b>";
    lines << "Grupa <b>" + H(row, "Gr") + "</b>"
          << "Akwizytor <b>" + H(row, "OW") + "</b>"
          << "Obszar <b>" + H(row, "Ceg") + "</b>";
    // The second address appears only in the full list, and only for clients marked with KAdr "T".
    if (full && row.Str("KAdr") == "T") {
        lines << "<FONT COLOR=\"#666666\">" + H(row, "KUlic") + "</FONT></b>";
        lines << "<FONT COLOR=\"#666666\">" + H(row, "KKodP") + " " + H(row, "KMias") +
                     "</FONT></b>";
    }
    lines << "<FONT COLOR=\"#000099\">" + H(row, "notk") + "</FONT>";
    return lines;
}

QString ClientPickerSummary(const TSqlRow& row) {
    // Uses the same line builders as ClientSummaryLines but joins the lines itself, and leaves out
    // the last contact, the points and the second address.
    QString s = MailLine(row) + "<BR>";
    s += PhoneLine(row.Str("T1")) + "<BR>";
    if (!row.Str("T2").isEmpty()) s += PhoneLine(row.Str("T2")) + "<BR>";
    if (!row.Str("osoba").isEmpty()) s += "<IMG src=\"idx:21\"> " + H(row, "osoba") + "<BR>";
    s += "Płatność <b>" + H(row, "Fp") + " (" + Number(row, "Dni") + ")</b><BR>";
    s += DiscountLine(row) + "<BR>";
    s += "Grupa <b>" + H(row, "Gr") + "</b><BR>";
    s += "Akwizytor <b>" + H(row, "OW") + "</b><BR>";
    s += "Obszar <b>" + H(row, "Ceg") + "</b><BR>";
    s += "<FONT COLOR=\"#000099\">" + H(row, "notk") + "</FONT>";
    return s;
}

// ---- Chooser values -----------------------------------------------------------------------------

void SetChosenClientFromChooser(const TClientRecord& r, ClientChooser chooser) {
    // Both values are saved first because SetChosenClientFromRecord may overwrite them; the cases
    // below put back what their chooser must leave untouched.
    const QString salesRep = ChosenClientSalesRep;
    const QString daysFromReceipt = ChosenClientDaysFromReceipt;
    SetChosenClientFromRecord(r);
    switch (chooser) {
        case ClientChooser::List:
            return;
        case ClientChooser::Picker:
            // The two name parts become one and the second is cleared, so that it is not shown
            // twice. "ABC" and "DEF" give "ABCDEF" here and "ABC DEF" for the short list, which
            // also keeps the earlier sales agent.
            ChosenClientName = r.Nazw + r.Nazw2;
            ChosenClientName2.clear();
            ChosenClientDaysFromReceipt = daysFromReceipt;
            return;
        case ClientChooser::ShortList:
            ChosenClientName = r.Nazw + " " + r.Nazw2;
            ChosenClientName2.clear();
            ChosenClientSalesRep = salesRep;
            ChosenClientDaysFromReceipt = daysFromReceipt;
            return;
    }
}

// ---- Printouts ----------------------------------------------------------------------------------

QString PrintoutNotAvailableText() {
    return "Ten wydruk nie jest jeszcze dostępny w tej wersji programu.";
}

void PrintClientStatement(const QString& title, const QString& id, const QString& alias) {
    QDialog* options = EnsureFDrukFakKontrah();
    // Checked before the options are shown, so the user does not fill them in for a printout that
    // cannot run.
    if (!options || !ClientListPrinting.PrintCustomerStatement) {
        ShowNotice(PrintoutNotAvailableText());
        return;
    }
    if (auto* la = options->findChild<QLabel*>("La")) la->setText(title);
    if (ShowModal(options) != QDialog::Accepted) return;
    auto flag = [&](const char* name) {
        auto* box = options->findChild<QCheckBox*>(name);
        // The options are found by object name. A missing box counts as unticked, and a missing
        // date field below gives today, so renaming a control in the form changes the printout
        // without an error.
        return box && box->isChecked() ? QString("T") : QString("N");
    };
    auto date = [&](const char* name) {
        auto* d = options->findChild<QDateEdit*>(name);
        return d ? DateToStoredText(d->date()) : TodayText();
    };
    ClientListPrinting.PrintCustomerStatement(id, alias, flag("CBP"), flag("CBN"), flag("CBZ"),
                                              date("DTFod"), date("DTFDo"));
}

void RunMainCommand(const QString& code, const QString& argument) {
    if (!FOS) return;
    // The argument is set before the command runs, so that the command can find it there.
    FOS->CommandArgument = argument;
    FOS->RunCommand(code);
}

}  // namespace trovela
