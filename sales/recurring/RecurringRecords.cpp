/*
 * Keeps recurring invoice definitions in one table, where Nr tells the row kinds apart: 0 is a
 * definition's header, 1 one of its lines, 2 one recipient's own figures for a line. Rows of kinds
 * 1 and 2 point to the header through IDk, and kind 2 also to its line through NrR. The first
 * functions are rules without database access for dates, recipients, prices, totals and input
 * checks, and the loaders and writers below build on them. Saving or deleting a line also rewrites
 * the header's total in the same transaction, so the two change together.
 */
#include "sales/recurring/RecurringRecords.h"

#include <algorithm>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Values.h"

namespace trovela {

namespace {
const QString kTable = QStringLiteral("fakturycyk");

QString Today(const QString& today) {
    return today.isEmpty() ? DateToStoredText(QDate::currentDate()) : today;
}

// The table's columns change meaning with the row kind: on a line Bank holds the unit, BankN the
// VAT label and BankS the pkwiu text, while on a header Bank and BankN hold the bank and account.
// This mapping therefore suits line rows only. The changed field is not set here;
// LoadRecipientLines fills it.
TRecurringLine LineFromRow(const TDataSet& ds) {
    TRecurringLine l;
    l.ID = ds.Str("ID");
    l.IDk = ds.Str("IDk");
    l.Nazw = ds.Str("Nazw");
    l.Inf = ds.Str("Inf");
    l.Gr = ds.Str("Gr");
    l.qty = ds.Float("N0");
    l.net = ds.Float("N1");
    l.gross = ds.Float("N2");
    l.unit = ds.Str("Bank");
    l.vatLabel = ds.Str("BankN");
    l.pkwiu = ds.Str("BankS");
    l.rate = ds.Float("V1");
    l.vatKind = int(ds.Int("V2"));
    l.cost = ds.Float("N4");
    return l;
}
}  // namespace

// ---- rules -----------------------------------------------------------------------------------

QDate NextIssueDate(const QDate& from, int periodCode) {
    // The codes do not follow the length of the period: 4 is a year, 5 two months, 6 half a year.
    // addMonths clips to the end of a shorter month, so 31 January 2023 with code 2 gives 28
    // February 2023. Code 0 or an unknown one returns the date unchanged, so a caller looping
    // until the date moves on would never finish.
    switch (periodCode) {
        case 1: return from.addDays(7);
        case 2: return from.addMonths(1);
        case 3: return from.addMonths(3);
        case 4: return from.addMonths(12);
        case 5: return from.addMonths(2);
        case 6: return from.addMonths(6);
        default: return from;
    }
}

const QStringList& PeriodItems() {
    // The position in this list is the period code NextIssueDate switches on, for example index 5
    // is two months, so entries can't be reordered or inserted without changing that switch.
    static const QStringList items = {"",       "Co tydzień",    "Co miesiąc",   "Co kwartał",
                                      "Co rok", "Co 2 miesiące", "Co 6 miesięcy"};
    return items;
}

QString PeriodListText(int periodCode) {
    switch (periodCode) {
        case 1: return "co tydzień";
        case 2: return "co miesiąc";
        case 3: return "co kwartał";
        case 4: return "co rok";
        default: return {};
    }
}

bool DefinitionEnded(const QString& drozl, const QString& dnext) {
    // Comparing as text works because yyyyMMdd sorts in date order. The length test keeps an empty
    // end date from counting as ended. The end day itself still belongs to the definition:
    // 20240131 against a next date of 20240131 is not ended, against 20240229 it is.
    return drozl.size() == 8 && drozl < dnext;
}

QString DaysLeftText(const QString& dnext, const QString& drozl, const QDate& today) {
    if (dnext.isEmpty() || DefinitionEnded(drozl, dnext)) return {};
    const QDate d = QDate::fromString(dnext.left(8), "yyyyMMdd");
    if (!d.isValid()) return {};
    // Negative once the date has passed: a next date of 20240310 seen on 12 March 2024 gives "-2",
    // and the day itself gives "0".
    return QString::number(today.daysTo(d));
}

QStringList SplitRecipients(const QString& inf) {
    QStringList out;
    // Empty parts come from doubled or trailing separators: "B;;A;" becomes A, B. Duplicates are
    // kept.
    for (const QString& part : inf.split(';'))
        if (!part.isEmpty()) out << part;
    out.sort();
    return out;
}

void RecipientColumns(const QStringList& recipients, QString& alias, QString& inf) {
    // The reverse of SplitRecipients, so an entry must not contain a semicolon itself or it would
    // come back as two recipients.
    inf = recipients.join(';');
    // A single recipient is stored under its own name, several under the shared marker, and none
    // as empty text, which the next line puts in place of the marker.
    alias = recipients.size() == 1 ? recipients.first() : kRecipientList;
    if (recipients.isEmpty()) alias.clear();
}

bool IsGroupRecipient(const QString& entry) { return entry.startsWith('<'); }

QString GroupOfRecipient(const QString& entry) {
    // Drops the first and last character without looking at them, so "<Stali>" gives "Stali"; call
    // IsGroupRecipient first, or a plain alias loses its outer letters.
    return entry.size() >= 2 ? entry.mid(1, entry.size() - 2) : QString();
}

void PricesFromEntered(double entered, const QString& basis, double rate, double& net,
                       double& gross) {
    // Any basis other than "N" means the entered price is gross. The entered side is rounded
    // before the other is derived from it, so the pair matches the price that is kept and not the
    // raw input.
    if (basis == "N") {
        net = RoundTo(SalePriceDecimals, entered);
        gross = GrossFromNetSale(net, rate);
    } else {
        gross = RoundTo(SalePriceDecimals, entered);
        net = NetFromGrossSale(gross, rate);
    }
}

void DefinitionTotals(const QList<TRecurringLine>& lines, double& net, double& gross) {
    net = gross = 0;
    for (const TRecurringLine& l : lines) {
        const double q = RoundTo(3, l.qty);
        // Each line is rounded to two decimals before it is added, so the total equals the sum of
        // the line amounts. Three lines of 0.333 at 1.00 give 3 x 0.33 = 0.99, where rounding only
        // the sum of 0.999 would give 1.00.
        net += RoundTo(2, q * RoundTo(SalePriceDecimals, l.net));
        gross += RoundTo(2, q * RoundTo(SalePriceDecimals, l.gross));
    }
    // Adding doubles leaves small binary remainders even when each term was rounded, so the sums
    // are rounded once more.
    net = RoundTo(2, net);
    gross = RoundTo(2, gross);
}

std::optional<TRecurringHint> CheckDefinitionHeader(int kindIndex, const QString& rej,
                                                    int recipientCount, const QString& fp) {
    // The first failed check is the one returned, so the order of the tests decides which hint the
    // user sees. A negative index means that no kind is chosen.
    if (kindIndex < 0) return TRecurringHint{"Wybierz rodzaj faktury", "CBrf"};
    if (rej.isEmpty()) return TRecurringHint{"Wybierz rejestr faktury", "CBrej"};
    if (recipientCount == 0) return TRecurringHint{"Wybierz co najmniej jednego klienta", "LV"};
    if (fp.isEmpty()) return TRecurringHint{"Wybierz formę płatności", "CBfp"};
    return std::nullopt;
}

std::optional<TRecurringHint> CheckDefinitionLine(const QString& name, double qty, double price,
                                                  const QString& unit, const QString& vatLabel) {
    if (name.trimmed().isEmpty()) return TRecurringHint{"Podaj nazwę usługi", "M1"};
    // Quantity and price are tested after rounding, because a value that rounds away would be kept
    // as zero: 0.0004 becomes 0 and is refused.
    if (RoundTo(3, qty) == 0) return TRecurringHint{"Podaj ilość", "Ei"};
    if (RoundTo(SalePriceDecimals, price) == 0) return TRecurringHint{"Podaj cenę", "Ec"};
    if (unit.isEmpty()) return TRecurringHint{"Wybierz Jednostkę Miary", "CBJM"};
    if (vatLabel.isEmpty()) return TRecurringHint{"Wybierz Stawkę VAT", "CBsv"};
    return std::nullopt;
}

TDefinitionQuery DefinitionListSql(const QString& client, bool activeOnly, int dueState,
                                   int order, const QDate& today) {
    TDefinitionQuery q;
    q.sql = "SELECT * FROM " + Tab(kTable) + " WHERE Nr = 0";
    // The SQL counterpart of DefinitionEnded: a missing end date, empty or NULL, counts as still
    // running, and an end date equal to Dnext does too. Keep both in step.
    if (activeOnly) q.sql += " AND (Drozl = '' OR Drozl IS NULL OR Drozl >= Dnext)";
    if (!client.isEmpty()) {
        q.sql += " AND " + LikeCI("Alias");
        // Parameters are bound by position, so they must be appended in the order their
        // placeholders enter the text: the client pattern first, then the date.
        q.params << LikePattern(client);
    }
    const QString t = DateToStoredText(today);
    // 1 selects definitions due tomorrow, 2 due today, 3 overdue; any other value sets no date
    // condition.
    switch (dueState) {
        case 1: q.sql += " AND Dnext = ?"; q.params << DateToStoredText(today.addDays(1)); break;
        case 2: q.sql += " AND Dnext = ?"; q.params << t; break;
        case 3: q.sql += " AND Dnext < ?"; q.params << t; break;
        default: break;
    }
    // In SQL a NULL Anul would fail this test too and hide the row, which is why the inserts in
    // this code write 'N' explicitly.
    q.sql += " AND Anul <> 'T'";
    switch (order) {
        case 1: q.sql += " ORDER BY Dpl, ID"; break;
        case 2: q.sql += " ORDER BY Rej, ID"; break;
        case 3: q.sql += " ORDER BY Alias, ID"; break;
        default: q.sql += " ORDER BY Dnext DESC, ID DESC"; break;
    }
    return q;
}

// ---- reading -----------------------------------------------------------------------------------

bool LoadDefinitionHeader(const QString& id, TRecurringHeader& h, bool* failed) {
    if (failed) *failed = false;
    TDataSet ds;
    // The Nr condition keeps the ID of a line from being read as a header. A false result means
    // either no such row or a failed query, and only the failed flag tells them apart; h is left
    // untouched in both cases.
    if (!OpenQuery(ds, "SELECT * FROM " + Tab(kTable) + " WHERE ID = ? AND Nr = 0", {id})) {
        if (failed) *failed = true;
        return false;
    }
    if (ds.Eof()) return false;
    h.ID = ds.Str("ID");
    h.Typ = ds.Str("Typ");
    h.Rej = ds.Str("Rej");
    h.NB = ds.Str("NB");
    h.recipients = SplitRecipients(ds.Str("Inf"));
    h.lineMode = int(ds.Int("N0"));
    h.Dnext = ds.Str("Dnext");
    h.Drozl = ds.Str("Drozl");
    h.Defni = int(ds.Int("Defni"));
    h.Fp = ds.Str("Fp");
    h.Dni = int(ds.Int("Dni"));
    h.Rab = ds.Float("Rab");
    h.Bank = ds.Str("Bank");
    h.BankN = ds.Str("BankN");
    h.WSK = ds.Str("WSK");
    h.osWy = ds.Str("osWy");
    h.Notk = ds.Str("Notk");
    h.Wart = ds.Float("Wart");
    h.Dpl = ds.Str("Dpl");
    return true;
}

bool LoadDefinitionLines(const QString& definitionId, QList<TRecurringLine>& lines) {
    lines.clear();
    TDataSet ds;
    if (!OpenQuery(ds,
                   "SELECT * FROM " + Tab(kTable) +
                       " WHERE IDk = ? AND Nr = 1 AND Anul <> 'T' ORDER BY ID",
                   {definitionId}))
        return false;
    for (; !ds.Eof(); ds.Next()) lines << LineFromRow(ds);
    // The loop also ends when reading breaks off, so the data set is asked for a failure
    // afterwards. On false the list may hold only part of the lines and must not be used.
    return !ds.Failed();
}

bool LoadDefinitionLine(const QString& lineId, TRecurringLine& line) {
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT * FROM " + Tab(kTable) + " WHERE ID = ?", {lineId}) || ds.Eof())
        return false;
    line = LineFromRow(ds);
    return true;
}

bool LoadRecipientLines(const QString& definitionId, int lineMode, const QString& recipient,
                        QList<TRecurringLine>& lines) {
    if (!LoadDefinitionLines(definitionId, lines)) return false;
    // Only mode 1 has figures per recipient; in other modes the definition's lines apply to
    // everyone as they are.
    if (lineMode != 1) return true;
    TDataSet ds;
    if (!OpenQuery(ds,
                   "SELECT ID, NrR, N0, N1, N2, Dwy FROM " + Tab(kTable) +
                       " WHERE IDk = ? AND Nr = 2 AND Alias = ? AND Anul <> 'T' ORDER BY ID",
                   {definitionId, recipient}))
        return false;
    for (; !ds.Eof(); ds.Next()) {
        for (TRecurringLine& l : lines) {
            // A recipient row replaces quantity, prices and change date of the line it names, and
            // leaves texts, unit and VAT as on the line. With a line of 10 and a recipient row of
            // 12, this recipient gets 12 and others keep 10. A row whose line was not loaded
            // matches nothing and has no effect; if several name the same line, the last in ID
            // order wins.
            if (l.ID != ds.Str("NrR")) continue;
            l.qty = ds.Float("N0");
            l.net = ds.Float("N1");
            l.gross = ds.Float("N2");
            l.changed = ds.Str("Dwy");
        }
    }
    return !ds.Failed();
}

// ---- writing -----------------------------------------------------------------------------------

bool SaveDefinitionHeader(const TRecurringHeader& h, bool isNew) {
    QString alias, inf;
    RecipientColumns(h.recipients, alias, inf);
    Row values = {{"Rej", h.Rej},
                  {"Typ", h.Typ},
                  {"NB", h.NB},
                  {"Alias", alias},
                  {"Inf", inf},
                  {"Notk", h.Notk},
                  {"Dnext", h.Dnext},
                  {"Wart", RoundTo(2, h.Wart)},
                  {"Fp", h.Fp},
                  {"Dni", h.Dni},
                  {"Rab", RoundTo(2, h.Rab)},
                  {"Bank", h.Bank},
                  {"BankN", h.BankN},
                  {"osWy", h.osWy},
                  {"Defni", h.Defni},
                  {"Drozl", h.Drozl},
                  {"WSK", h.WSK},
                  {"UZ", CurrentUserAlias},
                  {"Akt", QString("T")}};
    // An update stops here, so the line mode and the other columns added below are set only when
    // the definition is created. The caller supplies h.ID in both cases, and h.Wart must be
    // current, since it overwrites the stored total.
    if (!isNew) return UpdateRowById(kTable, values, h.ID) == 1;
    values.prepend({"ID", h.ID});
    values << std::pair<QString, QVariant>{"Nr", 0}
           << std::pair<QString, QVariant>{"N0", h.lineMode}
           << std::pair<QString, QVariant>{"Dpl", QString()}
           << std::pair<QString, QVariant>{"Wers", 0}
           << std::pair<QString, QVariant>{"Anul", QString("N")};
    return InsertRow(kTable, values) == 1;
}

bool RewriteDefinitionValue(const QString& definitionId) {
    QList<TRecurringLine> lines;
    // Loads through LoadDefinitionLines so that annulled lines and recipient rows stay out of the
    // total. Callers run it after their own change and before the commit, so the new state is what
    // gets summed; with no lines left the total becomes 0.
    if (!LoadDefinitionLines(definitionId, lines)) return false;
    double net = 0, gross = 0;
    DefinitionTotals(lines, net, gross);
    return UpdateRows(kTable, {{"Wart", gross}, {"Akt", QString("T")}}, "ID = ? AND Nr = 0",
                      {definitionId}) == 1;
}

QString SaveDefinitionLine(const TRecurringLine& l, const QString& definitionId) {
    Transaction tx;
    if (!tx.Started()) return {};
    TRecurringLine existing;
    const bool exists = !l.ID.isEmpty() && LoadDefinitionLine(l.ID, existing);
    // An ID that finds no row is not reused: the line is inserted under a new one, so the caller
    // must go on with the returned ID. An empty return means that the save failed.
    const QString id = exists ? l.ID : NewRecordId("PD");
    const Row values = {{"Nazw", l.Nazw},
                        {"Inf", l.Inf},
                        {"Gr", l.Gr},
                        {"N0", RoundTo(3, l.qty)},
                        {"N1", l.net},
                        {"N2", l.gross},
                        {"Bank", l.unit},
                        {"BankN", l.vatLabel},
                        {"BankS", l.pkwiu.left(50)},
                        {"V1", l.rate},
                        {"V2", l.vatKind},
                        {"N4", RoundTo(2, l.cost)},
                        {"UZ", CurrentUserAlias},
                        {"Akt", QString("T")}};
    bool ok = false;
    if (exists) {
        ok = UpdateRowById(kTable, values, id) == 1;
    } else {
        // These columns are written on insert only. An existing line stays with its definition,
        // and definitionId then just selects the header to total again, so it must be the line's
        // own.
        Row row = {{"ID", id},       {"Nr", 1},   {"IDk", definitionId},
                   {"Anul", QString("N")}, {"Wers", 0}};
        row << values;
        ok = InsertRow(kTable, row) == 1;
    }
    if (!ok || !RewriteDefinitionValue(definitionId) || !tx.Commit()) return {};
    return id;
}

bool DeleteDefinitionLine(const QString& lineId, const QString& definitionId) {
    Transaction tx;
    if (!tx.Started()) return false;
    // The row is marked first and then removed only if Wers is 0. Any other row stays in the table
    // as annulled, where the Anul conditions of the loaders pass over it.
    if (!ExecSql("UPDATE " + Tab(kTable) + " SET Akt = 'T', Anul = 'T' WHERE ID = ?", {lineId}))
        return false;
    if (!ExecSql("DELETE FROM " + Tab(kTable) + " WHERE ID = ? AND Wers = 0", {lineId}))
        return false;
    return RewriteDefinitionValue(definitionId) && tx.Commit();
}

bool DeleteDefinition(const QString& definitionId) {
    // An empty ID would match every row whose ID or IDk is empty text.
    if (definitionId.isEmpty()) return false;
    return ExecSql("DELETE FROM " + Tab(kTable) + " WHERE ID = ? OR IDk = ?",
                   {definitionId, definitionId}) == 1;
}

bool SwapDefinitionAccounts(const QString& bank, const QString& account) {
    // Changes the headers of all definitions at once. The Nr condition is vital: on lines the same
    // two columns hold the unit and the VAT label, which would be overwritten without it.
    return UpdateRows(kTable,
                      {{"Bank", bank},
                       {"BankN", account},
                       {"Akt", QString("T")}},
                      "Nr = 0") == 1;
}

TRecipientChangeResult ChangeRecipientLine(const TRecipientChange& c) {
    TRecipientChangeResult r;
    if (c.recipient.isEmpty()) {
        r.error = kNoRecipientText;
        return r;
    }
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT * FROM " + Tab(kTable) + " WHERE ID = ?", {c.rowId})) {
        r.error = LastExecError;
        return r;
    }
    // A row that no longer exists gives ok false with an empty error, so callers must test ok and
    // not the error text.
    if (ds.Eof()) return r;
    const double rate = RoundTo(1, ds.Float("V1"));
    r.qty = RoundTo(3, ds.Float("N0"));
    r.net = RoundTo(SalePriceDecimals, ds.Float("N1"));
    r.gross = RoundTo(SalePriceDecimals, ds.Float("N2"));
    // Quantity and price are optional and start from the row's stored values, so changing just the
    // quantity keeps both prices. A new price sets net and gross together, using the VAT rate of
    // the row.
    if (c.qty) r.qty = RoundTo(3, *c.qty);
    if (c.price) PricesFromEntered(*c.price, c.basis, rate, r.net, r.gross);
    const QString today = Today(c.today);
    // Kind 2 means the recipient already has a row of its own, which is updated in place.
    // Otherwise rowId is the definition's line, which stays unchanged while a new recipient row is
    // added below. No search is made for an earlier one, so the caller must pass that row, with
    // kind 2, for later changes.
    if (c.rowKind == 2) {
        if (UpdateRowById(kTable,
                          {{"N0", r.qty},
                           {"N1", r.net},
                           {"N2", r.gross},
                           {"Dwy", today},
                           {"Akt", QString("T")}},
                          c.rowId) != 1) {
            r.error = LastExecError;
            return r;
        }
        r.rowId = c.rowId;
        r.ok = true;
        return r;
    }
    r.rowId = NewRecordId("PFC");
    if (InsertRow(kTable, {{"ID", r.rowId},
                           {"Nr", 2},
                           {"NrR", ds.Str("ID")},
                           {"IDk", ds.Str("IDk")},
                           {"N0", r.qty},
                           {"N1", r.net},
                           {"N2", r.gross},
                           {"N4", RoundTo(2, ds.Float("N4"))},
                           {"V1", RoundTo(2, ds.Float("V1"))},
                           {"V2", RoundTo(2, ds.Float("V2"))},
                           {"Alias", c.recipient},
                           {"Bank", ds.Str("Bank")},
                           {"BankN", ds.Str("BankN")},
                           {"Nazw", ds.Str("Nazw")},
                           {"Inf", ds.Str("Inf")},
                           {"Dwy", today},
                           {"UZ", CurrentUserAlias},
                           {"Akt", QString("T")},
                           {"Anul", QString("N")},
                           {"Wers", 0}}) != 1) {
        r.error = LastExecError;
        // The ID was assigned before the insert, so it is cleared to keep the caller from using a
        // row that was never written.
        r.rowId.clear();
        return r;
    }
    r.ok = true;
    return r;
}

}  // namespace trovela
