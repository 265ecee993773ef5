#include "registers/ledger/Ledger.h"

#include <QDate>
#include <cmath>

#include "core/ColumnBounds.h"
#include "core/Db.h"
#include "core/MonthSql.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Texts.h"
#include "core/Values.h"
#include "core/forms/SqlRowModel.h"

namespace trovela {

namespace {

bool Fail(QString* error, const QString& text = {}) {
    if (error) *error = text.isEmpty() ? LastExecError : text;
    return false;
}

qint64 Grosze(double v) { return qint64(std::llround(RoundTo(2, v) * 100.0)); }

// The columns every write of an entry sets.
Row ContentRow(const TLedgerEntry& e) {
    Row r{{"Ro", kLedgerKind},
          {"Data", e.date},
          {"ik", e.ik},
          {"iz", e.iz},
          {"Fakt", VariantToStr(e.fakt)},
          {"Alias", VariantToStr(e.alias)},
          {"Opis", LedgerContractorText(VariantToStr(e.name), VariantToStr(e.address))},
          {"Co", VariantToStr(e.co)},
          {"Okaz", VariantToStr(e.remarks)}};
    for (int i = 0; i < 7; ++i)
        r.append({"Str" + QString::number(i + 1), LedgerAmountText(e.amounts[size_t(i)])});
    return r;
}

// GetTagValue of the contractor's tags, their texts made once: a month reads thousands.
QString ContractorTag(const QString& opis, const QString& open, const QString& close) {
    const qsizetype o = opis.indexOf(open, 0, Qt::CaseInsensitive);
    if (o < 0) return {};
    const qsizetype value = o + open.size();
    const qsizetype c = opis.indexOf(close, value, Qt::CaseInsensitive);
    return c < 0 ? QString() : opis.mid(value, c - value);
}

// The entry of the current row of a select of kEntryColumns, its fields by their places; the
// amounts also in grosze.
TLedgerEntry EntryOf(const TDataSet& ds, std::array<qint64, 7>& grosze) {
    const auto str = [&ds](int i) {
        const QVariant v = ds.Field(i);
        return v.isNull() ? QString() : v.toString();
    };
    TLedgerEntry e;
    e.ide = str(0);
    e.sourceId = str(1);
    e.date = str(2);
    e.ik = VariantToInt(ds.Field(3));
    e.iz = VariantToInt(ds.Field(4));
    e.fakt = str(5);
    e.alias = str(6);
    static const QString nameOpen = "<N>", nameClose = "</N>", addressOpen = "<A>", addressClose = "</A>";
    const QString opis = str(7);
    e.name = ContractorTag(opis, nameOpen, nameClose);
    e.address = ContractorTag(opis, addressOpen, addressClose);
    e.co = str(8);
    for (size_t i = 0; i < 7; ++i) {
        grosze[i] = LedgerAmountGrosze(ds.Field(9 + int(i)));
        e.amounts[i] = double(grosze[i]) / 100.0;
    }
    e.remarks = str(16);
    return e;
}
TLedgerEntry EntryOf(const TDataSet& ds) {
    std::array<qint64, 7> grosze{};
    return EntryOf(ds, grosze);
}

const QString kEntryColumns =
    "IDe, IDzzs, Data, ik, iz, Fakt, Alias, Opis, Co, Str1, Str2, Str3, Str4, Str5, Str6, Str7, "
    "Okaz";

// The month's live entries: the condition, its values appended to params.
QString LiveInMonth(const QString& month, QVariantList& params) {
    params << kLedgerKind;
    const QString inMonth = StoredMonthSql("Data", month, params);
    params << QString("T");
    return "Ro = ? AND " + inMonth + " AND Anul <> ?";
}

// The month's live entries in ledger order.
QString MonthEntriesSelect(const QString& month, QVariantList& params) {
    return "SELECT " + kEntryColumns + " FROM " + Tab("ewid") + " WHERE " + LiveInMonth(month, params) +
           " ORDER BY Data, ik, IDe";
}

// The nine columns of sums of the seven stored amounts in grosze.
TLedgerColumns ColumnsOfGrosze(const std::array<qint64, 7>& g) {
    const std::array<qint64, 9> c{g[0], g[1], g[0] + g[1], g[2], g[3], g[4], g[5], g[4] + g[5], g[6]};
    TLedgerColumns out{};
    for (size_t i = 0; i < c.size(); ++i) out[i] = double(c[i]) / 100.0;
    return out;
}

// A stored amount in grosze as the engine reads it, where its text is the one the program writes
// (an optional sign, digits, a point and two decimals; "0.00" at once); null for any other form
// (an older row's display text, an empty text), which LedgerAmountGrosze reads. The patterns
// hold no question mark, which a driver would take for a value's place, and Firebird's has its
// sign in brackets (a bare one is no pattern there).
QString PlainAmountGroszeSql(const QString& c) {
    switch (DialectOfTag(0)) {
        case SqlDialect::SQLite:
            // Digits, a point and two decimals: a digit (after the sign) first, ".dd" last and
            // no other character than a digit between them.
            return "(CASE WHEN " + c + " = '0.00' THEN 0 WHEN " + c + " GLOB '[0-9]*.[0-9][0-9]' AND " + c +
                   " NOT GLOB '?*[^0-9]*???' OR " + c + " GLOB '-[0-9]*.[0-9][0-9]' AND " + c +
                   " NOT GLOB '??*[^0-9]*???' THEN ROUND(" + c + " * 100) END)";
        case SqlDialect::MySql:
            return "(CASE WHEN " + c + " = '0.00' THEN 0 WHEN " + c + " REGEXP '^-{0,1}[0-9]{1,13}[.][0-9]{2}$' THEN CAST(" +
                   c + " AS DECIMAL(18, 2)) * 100 END)";
        case SqlDialect::Firebird:
            return "(CASE WHEN " + c + " = '0.00' THEN 0 WHEN " + c + " SIMILAR TO '[-]{0,1}[0-9]{1,13}[.][0-9]{2}' THEN CAST(" +
                   c + " AS DECIMAL(18, 2)) * 100 END)";
        case SqlDialect::MsSql:
        case SqlDialect::Odbc:
            break;
    }
    return "(CASE WHEN 1 = 0 THEN 0 END)";
}

}  // namespace

const QStringList& LedgerKindNames() {
    static const QStringList names{"Przychód", "Remanent (pocz)", "Zakup", "Remanent (końc)",
                                   "Wydatek"};
    return names;
}

double TLedgerEntry::Revenue() const { return RoundTo(2, amounts[0] + amounts[1]); }
double TLedgerEntry::Expenses() const { return RoundTo(2, amounts[4] + amounts[5]); }

QString LedgerAmountText(double value) {
    // Most of an entry's seven amounts are nothing.
    static const QString zero = SqlFixed2b(0.0);
    const double v = RoundTo(2, value);
    return v == 0 ? zero : SqlFixed2b(v);
}

namespace {

// The plain stored form "-1234.5" / "1234.50" read digit by digit into grosze; false for any
// other form (an older row's display text, a number held as such), read the general way.
bool PlainAmountGrosze(const QVariant& stored, qint64& grosze) {
    if (stored.typeId() != QMetaType::QString) return false;
    const QString text = stored.toString();
    const QChar* c = text.constData();
    const QChar* end = c + text.size();
    const bool negative = c != end && *c == u'-';
    if (negative) ++c;
    qint64 whole = 0;
    int digits = 0;
    for (; c != end && c->isDigit() && c->unicode() < 128; ++c, ++digits) whole = whole * 10 + (c->unicode() - '0');
    if (digits == 0 || digits > 15) return false;
    int cents = 0, decimals = 0;
    if (c != end && *c == u'.') {
        for (++c; c != end && c->unicode() >= '0' && c->unicode() <= '9' && decimals < 2; ++c, ++decimals)
            cents = cents * 10 + (c->unicode() - '0');
        if (decimals == 0) return false;
        if (decimals == 1) cents *= 10;
    }
    if (c != end) return false;
    grosze = (whole * 100 + cents) * (negative ? -1 : 1);
    return true;
}

}  // namespace

double LedgerAmountValue(const QVariant& stored) {
    qint64 grosze = 0;
    if (PlainAmountGrosze(stored, grosze)) return double(grosze) / 100.0;
    return VariantRound2(stored);
}

qint64 LedgerAmountGrosze(const QVariant& stored) {
    qint64 grosze = 0;
    if (PlainAmountGrosze(stored, grosze)) return grosze;
    return Grosze(VariantRound2(stored));
}

QString LedgerContractorText(const QString& name, const QString& address) {
    return MakeTag(name, "N") + MakeTag(address, "A");
}

TLedgerColumns LedgerColumnsOf(const TLedgerEntry& e) {
    const auto& a = e.amounts;
    return {a[0], a[1], e.Revenue(), a[2], a[3], a[4], a[5], e.Expenses(), a[6]};
}

std::optional<TLedgerMonth> LoadLedgerMonth(const QString& month) {
    TDataSet ds;
    QVariantList params;
    if (!OpenQuery(ds, MonthEntriesSelect(month, params), params)) return std::nullopt;
    TLedgerMonth m;
    m.entries.reserve(1024);
    std::array<qint64, 7> sums{}, g{};
    for (; !ds.Eof(); ds.Next()) {
        m.entries << EntryOf(ds, g);
        for (size_t i = 0; i < g.size(); ++i) sums[i] += g[i];
    }
    m.totals = ColumnsOfGrosze(sums);
    return m;
}

bool TLedgerMonthPages::Open(const QString& month) {
    month_ = month;
    count_ = 0;
    totals_ = {};
    pages_.clear();
    // The count and the sums in one read of the month (the entries' index carries the amounts);
    // an amount of another stored form is left to the rows read after it.
    QStringList grosze, counted, summed;
    for (int i = 1; i <= 7; ++i) grosze << PlainAmountGroszeSql("Str" + QString::number(i));
    QVariantList params;
    const QString from = " FROM " + Tab("ewid") + " WHERE " + LiveInMonth(month, params);
    QStringList amounts = grosze;
    QString source = from;
    if (DialectOfTag(0) == SqlDialect::SQLite) {
        // Each amount's form tested once a row: the month's rows come from a sub-select that
        // SQLite runs beside the sums instead of merging it into them (LIMIT -1), where the
        // merged form tests every amount twice, for its count and for its sum.
        QStringList read;
        for (qsizetype i = 0; i < grosze.size(); ++i) {
            amounts[i] = "g" + QString::number(i + 1);
            read << grosze[i] + " AS " + amounts[i];
        }
        source = " FROM (SELECT " + read.join(", ") + from + " LIMIT -1 OFFSET 0) m";
    }
    for (const QString& a : amounts) {
        counted << "COUNT(" + a + ")";
        summed << "SUM(" + a + ")";
    }
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT COUNT(*), " + counted.join(", ") + ", " + summed.join(", ") + source, params) ||
        ds.Eof())
        return false;
    const int count = int(VariantToInt(ds.Field(0)));
    std::array<qint64, 7> sums{};
    bool otherForms = false;
    for (size_t i = 0; i < sums.size(); ++i) {
        otherForms = otherForms || VariantToInt(ds.Field(1 + int(i))) < count;
        sums[i] = std::llround(VariantToFloat(ds.Field(8 + int(i))));
    }
    ds.Close();
    if (otherForms) {
        QStringList unread;
        for (const QString& g : grosze) unread << g + " IS NULL";
        if (!OpenQuery(ds, "SELECT Str1, Str2, Str3, Str4, Str5, Str6, Str7, " + grosze.join(", ") + from +
                               " AND (" + unread.join(" OR ") + ")",
                       params))
            return false;
        for (; !ds.Eof(); ds.Next())
            for (size_t i = 0; i < sums.size(); ++i)
                if (ds.Field(7 + int(i)).isNull()) sums[i] += LedgerAmountGrosze(ds.Field(int(i)));
    }
    count_ = count;
    totals_ = ColumnsOfGrosze(sums);
    return true;
}

const TLedgerEntry* TLedgerMonthPages::Entry(int row) {
    if (row < 0 || row >= count_) return nullptr;
    const int page = row / kPageRows;
    auto it = pages_.find(page);
    if (it == pages_.end()) {
        QList<TLedgerEntry> entries;
        QVariantList params;
        const SqlDialect d = DialectOfTag(0);
        const qint64 first = qint64(page) * kPageRows;
        const QString sql = PagedSelect(MonthEntriesSelect(month_, params), d, first, kPageRows, params);
        TDataSet ds;
        if (OpenQuery(ds, sql, params)) {
            // A source without a page clause answers the whole month: its page is passed to.
            for (qint64 skipped = 0; !SupportsPageClause(d) && skipped < first && !ds.Eof(); ++skipped) ds.Next();
            entries.reserve(kPageRows);
            for (; !ds.Eof() && entries.size() < kPageRows; ds.Next()) entries << EntryOf(ds);
        }
        it = pages_.insert(page, std::move(entries));
    }
    const int at = row % kPageRows;
    return at < it->size() ? &(*it)[at] : nullptr;
}

std::optional<TLedgerEntry> LoadLedgerEntry(const QString& ide) {
    LastExecError.clear();
    if (ide.isEmpty()) return std::nullopt;
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT " + kEntryColumns + " FROM " + Tab("ewid") +
                           " WHERE IDe = ? AND Ro = ?",
                   {ide, kLedgerKind}) ||
        ds.Eof())
        return std::nullopt;
    return EntryOf(ds);
}

QString LedgerEntryProblem(const TLedgerEntry& e) {
    if (const QString p = StoredDateProblem(e.date, "Data"); !p.isEmpty() || e.date.size() != 8)
        return p.isEmpty() ? QString("Data: niepoprawna data") : p;
    static const char* labels[] = {"Kolumna 7", "Kolumna 8", "Kolumna 10", "Kolumna 11",
                                   "Kolumna 12", "Kolumna 13", "Kolumna 15"};
    for (int i = 0; i < 7; ++i)
        if (const QString p = NumberProblem(e.amounts[size_t(i)], labels[i]); !p.isEmpty())
            return p;
    return RowValuesProblem("ewid", ContentRow(e));
}

bool AddLedgerEntry(TLedgerEntry& e, QString* error) {
    if (const QString p = LedgerEntryProblem(e); !p.isEmpty()) return Fail(error, p);
    if (e.ide.isEmpty()) e.ide = NewRecordId("K");
    Row row{{"IDe", e.ide}, {"IDzzs", e.sourceId}, {"Akt", QString("T")},
            {"Anul", QString("N")}, {"Wers", 0}, {"UZ", CurrentUserAlias}};
    row << ContentRow(e);
    if (!InsertRow("ewid", row)) return Fail(error);
    return true;
}

bool ChangeLedgerEntry(const TLedgerEntry& e, QString* error) {
    if (const QString p = LedgerEntryProblem(e); !p.isEmpty()) return Fail(error, p);
    Row row = ContentRow(e);
    row << std::pair<QString, QVariant>{"Akt", QString("T")}
        << std::pair<QString, QVariant>{"Anul", QString("N")}
        << std::pair<QString, QVariant>{"Wers", 0};
    // Found first: the engines differ in what they count as a changed row.
    Transaction tx;
    if (!tx.Started()) return Fail(error);
    const QVariant n = QueryValue("SELECT COUNT(*) FROM " + Tab("ewid") + " WHERE IDe = ? AND Ro = ?",
                                  {e.ide, kLedgerKind});
    if (!n.isValid()) return Fail(error);
    if (n.toLongLong() == 0) return Fail(error, "Nie znaleziono pozycji");
    if (!UpdateRows("ewid", row, "IDe = ? AND Ro = ?", {e.ide, kLedgerKind}) || !tx.Commit())
        return Fail(error);
    return true;
}

bool DeleteLedgerEntry(const QString& ide, QString* error) {
    if (ide.isEmpty()) return false;
    Transaction tx;
    if (!tx.Started() ||
        !UpdateRows("ewid", {{"Akt", QString("T")}, {"Anul", QString("T")}}, "IDe = ? AND Ro = ?",
                    {ide, kLedgerKind}) ||
        !ExecSql("DELETE FROM " + Tab("ewid") + " WHERE IDe = ? AND Ro = ? AND Wers = 0",
                 {ide, kLedgerKind}) ||
        !tx.Commit())
        return Fail(error);
    return true;
}

bool DeleteLedgerMonth(const QString& month, QString* error) {
    QVariantList params{kLedgerKind};
    const QString inMonth = StoredMonthSql("Data", month, params);
    params << QString("T");
    Transaction tx;
    if (!tx.Started() ||
        !UpdateRows("ewid", {{"Akt", QString("T")}, {"Anul", QString("T")}},
                    "Ro = ? AND " + inMonth + " AND Anul <> ?", params) ||
        !ExecSql("DELETE FROM " + Tab("ewid") + " WHERE Ro = ? AND " + inMonth + " AND Anul = ? AND Wers = 0",
                 params) ||
        !tx.Commit())
        return Fail(error);
    return true;
}

}  // namespace trovela
