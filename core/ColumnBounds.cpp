/*
 * Checks values against column types and fixed limits before they are stored, and answers with a
 * Polish message or an empty string. The types come from one process-wide lookup function; each
 * installation raises a generation number, by which holders of earlier fetched types can tell that
 * theirs are out of date. Row checks skip Nulls, find the type of each column and hand the value
 * to the check for its kind, stopping at the first problem. The checks of single numbers, texts
 * and dates need no lookup and can be called alone. Two further functions judge typed text: one
 * recognises numbers that are too large, the other reads dates.
 */
#include "core/ColumnBounds.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace trovela {

namespace {

// A function-local static is built at its first use, so a lookup installed while other static
// objects are still being initialised finds it ready.
ColumnTypeLookup& Lookup() {
    static ColumnTypeLookup lookup;
    return lookup;
}
quint64 g_lookupGeneration = 1;

// Characters as the engines count them (a character outside the basic plane is one).
qsizetype Characters(const QString& s) {
    // A character outside the basic plane takes two code units, and its low surrogate is not
    // counted: "a" followed by one emoji has size 3 and counts as 2.
    qsizetype n = s.size();
    for (QChar c : s)
        if (c.isLowSurrogate()) --n;
    return n;
}

QString Quoted(const QString& label) { return "\"" + label + "\""; }

// Looks at the variant's type, not its content: a text "12" and a bool both answer false here, and
// NumberOf treats them separately.
bool IsNumberVariant(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::ULong:
            return true;
        default:
            return false;
    }
}

bool IsNull(const QVariant& v) { return !v.isValid() || v.isNull(); }

// The number a numeric column is given: a number as it is, a text read in the C form the drivers
// send ("12.5", also "12,5"); nothing for a text that is no number (the engine judges it).
std::optional<double> NumberOf(const QVariant& v) {
    if (IsNumberVariant(v)) return v.toDouble();
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? 1.0 : 0.0;
    QString t = v.toString().trimmed();
    if (t.isEmpty()) return std::nullopt;
    // Each comma becomes a dot, so "12,5" reads as 12.5, while "1,234.5" turns into "1.234.5",
    // fails to parse and gives nothing.
    t.replace(u',', u'.');
    bool ok = false;
    const double d = t.toDouble(&ok);  // takes "nan" and "inf" too: refused below
    if (!ok) return std::nullopt;
    return d;
}

}  // namespace

// The generation rises even when the same or an empty lookup is installed. Types fetched before
// with ColumnTypesOf are not updated, so whoever keeps them must compare generations and fetch
// again.
void SetColumnTypeLookup(ColumnTypeLookup lookup) {
    Lookup() = std::move(lookup);
    ++g_lookupGeneration;
}

quint64 ColumnTypesGeneration() { return g_lookupGeneration; }

// An unknown column still gets an (empty) entry, which keeps positions equal to those of the
// columns, as RowValuesProblemOfTypes requires.
ColumnTypes ColumnTypesOf(const QString& table, const QStringList& columns) {
    ColumnTypes types;
    types.reserve(size_t(columns.size()));
    for (const QString& c : columns) types.push_back(ColumnTypeOf(table, c));
    return types;
}

std::optional<TColumnType> ColumnTypeOf(const QString& table, const QString& column) {
    // Calling an empty std::function throws std::bad_function_call, hence the test first.
    if (!Lookup()) return std::nullopt;
    return Lookup()(table, column);
}

QString ColumnLabel(const QString& column) {
    static const QHash<QString, QString> labels = {
        {"nazw", "Nazwa"},           {"nazw2", "Nazwa (cd.)"},     {"kod", "Kod"},
        {"il", "Ilość"},             {"cn", "Cena netto"},         {"cb", "Cena brutto"},
        {"cz", "Cena zakupu"},       {"czb", "Cena zakupu brutto"}, {"cena", "Cena"},
        {"wart", "Wartość"},         {"wwart", "Wartość"},         {"koszt", "Koszt"},
        {"zap", "Zapłacono"},        {"ka", "Stan księgowy"},      {"sp", "Stan spisany"},
        {"ce", "Cena"},              {"kat", "Nr katalogowy"},     {"alias", "Alias"},
        {"ulic", "Ulica"},           {"mias", "Miejscowość"},      {"kodp", "Kod pocztowy"},
        {"nip", "NIP"},              {"jm", "Jednostka miary"},    {"pkw", "PKWiU"},
        {"prrab", "Rabat"},          {"rab", "Rabat"},             {"vat", "Stawka VAT"},
        {"kurs", "Kurs"},            {"stan", "Stan"},             {"bo", "Bilans otwarcia"},
        {"pz", "Przychód"},          {"ro", "Rozchód"},            {"rez", "Rezerwacja"},
        {"cn1", "Cena netto 1"},     {"cn2", "Cena netto 2"},      {"cn3", "Cena netto 3"},
        {"cn4", "Cena netto 4"},     {"cb1", "Cena brutto 1"},     {"cb2", "Cena brutto 2"},
        {"cb3", "Cena brutto 3"},    {"cb4", "Cena brutto 4"},     {"waga", "Waga"},
        {"nrr", "Numer"},            {"nr", "Numer"},              {"dwy", "Data wystawienia"},
        {"dsp", "Data sprzedaży"},   {"tpl", "Termin płatności"},  {"data", "Data"},
        {"sn", "Numer seryjny"},     {"nopc", "Nazwa cechy"},      {"nwar", "Wartość cechy"},
        {"tem", "Temat"},            {"opis", "Opis"},             {"notk", "Notatka"},
        {"mail", "E-mail"},          {"t1", "Telefon"},            {"fp", "Forma płatności"},
    };
    // The keys are lower case, so a new entry must be too, or it would never be found. An
    // unlabelled column comes back in its original spelling.
    return labels.value(column.toLower(), column);
}

QString NumberProblem(double value, const QString& label) {
    // Has to come before the range test: every comparison with NaN is false, so NaN would pass the
    // one below.
    if (!std::isfinite(value)) return "W polu " + Quoted(label) + " nie ma poprawnej liczby";
    if (std::fabs(value) > MaxStoredNumber)
        return "Liczba w polu " + Quoted(label) +
               " jest poza zakresem (od -999 999 999 999,999 do 999 999 999 999,999)";
    return {};
}

// The parameter is 64 bits wide so that a value outside the 32-bit range arrives intact and can be
// refused.
QString WholeNumberProblem(qint64 value, const QString& label) {
    if (value < MinStoredWhole || value > MaxStoredWhole)
        return "Liczba w polu " + Quoted(label) +
               " jest poza zakresem (od -2 147 483 648 do 2 147 483 647)";
    return {};
}

QString TextLengthProblem(const QString& text, int size, const QString& label) {
    // No more characters than code units: most texts need no count.
    if (size <= 0 || text.size() <= size) return {};
    // Here the code units exceed the size, but the characters may not: 41 units holding one
    // surrogate pair are 40 characters and fit a column of 40.
    const qsizetype n = Characters(text);
    if (size <= 0 || n <= size) return {};
    return "Za długi tekst w polu " + Quoted(label) + ": " + QString::number(n) +
           " znaków, najwyżej " + QString::number(size);
}

QString DateProblem(const QDate& date, const QString& label) {
    if (!date.isValid() || date.year() < MinStoredYear || date.year() > MaxStoredYear)
        return "Niepoprawna data w polu " + Quoted(label);
    return {};
}

QString StoredDateProblem(const QString& stored, const QString& label) {
    const QString t = stored.trimmed();
    if (t.isEmpty()) return {};
    bool digits = t.size() >= 8;
    // isDigit also accepts digits of other scripts; the limit of 128 leaves only 0 to 9.
    // Characters after the eighth are not looked at.
    for (int i = 0; digits && i < 8; ++i) digits = t[i].isDigit() && t[i].unicode() < 128;
    if (!digits) return "Niepoprawna data w polu " + Quoted(label) + ": " + t;
    const QDate d(t.left(4).toInt(), t.mid(4, 2).toInt(), t.mid(6, 2).toInt());
    // DateProblem serves only as a yes or no; the message is built here to show the date itself:
    // "20260231" is reported as 31.02.2026.
    if (!DateProblem(d, label).isEmpty())
        return "Niepoprawna data w polu " + Quoted(label) + ": " + t.mid(6, 2) + "." + t.mid(4, 2) +
               "." + t.left(4);
    return {};
}

namespace {
// The problem of a value in a column of the type, told with the label.
QString ValueProblem(const std::optional<TColumnType>& type, const QVariant& value,
                     const QString& label) {
    if (!type) {
        // Not known: a number must still be a number.
        if (IsNumberVariant(value)) return NumberProblem(value.toDouble(), label);
        return {};
    }
    switch (type->kind) {
        case TColumnKind::Memo:
            return {};
        case TColumnKind::Text:
            return TextLengthProblem(value.toString(), type->size, label);
        case TColumnKind::Int: {
            const std::optional<double> d = NumberOf(value);
            if (!d) return {};
            // NaN would slip through both comparisons below, so values that are not finite are
            // reported first.
            if (!std::isfinite(*d)) return NumberProblem(*d, label);
            // The comparison is made in double, since a value such as 1e300 does not fit a qint64.
            // The message does not show the value, so the nearest whole number beyond the limit
            // stands in for it: 3e9 is passed on as 2147483648. A fraction within the range, such
            // as 2.5, is accepted.
            if (*d < double(MinStoredWhole) || *d > double(MaxStoredWhole))
                return WholeNumberProblem(*d < 0 ? MinStoredWhole - 1 : MaxStoredWhole + 1, label);
            return {};
        }
        case TColumnKind::Float: {
            const std::optional<double> d = NumberOf(value);
            return d ? NumberProblem(*d, label) : QString();
        }
    }
    return {};
}
}  // namespace

namespace {
// The problem of a value that is no Null in the column of the type.
QString TypedValueProblem(const std::optional<TColumnType>& type, const QString& column,
                          const QVariant& value) {
    // The column's label is looked for only to tell a problem (every value of every row written
    // is checked).
    if (ValueProblem(type, value, QString()).isEmpty()) return {};
    return ValueProblem(type, value, ColumnLabel(column));
}
}  // namespace

QString ColumnValueProblem(const QString& table, const QString& column, const QVariant& value) {
    // A Null passes in every column; whether the column allows one is not judged here.
    if (IsNull(value)) return {};
    return TypedValueProblem(ColumnTypeOf(table, column), column, value);
}

QString RowValuesProblem(const QString& table, const Row& values) {
    for (const auto& [column, value] : values) {
        const QString p = ColumnValueProblem(table, column, value);
        if (!p.isEmpty()) return p;
    }
    return {};
}

// Types are matched to values by position alone, so both must be in the same order. If types is
// shorter, at() throws std::out_of_range on the first non-Null value without an entry.
QString RowValuesProblemOfTypes(const Row& values, const ColumnTypes& types) {
    for (qsizetype i = 0; i < values.size(); ++i) {
        const auto& [column, value] = values[i];
        if (IsNull(value)) continue;
        const QString p = TypedValueProblem(types.at(size_t(i)), column, value);
        if (!p.isEmpty()) return p;
    }
    return {};
}

bool IsNumberBeyondBounds(const QString& text) {
    QString t = text.trimmed();
    // Spaces, no-break spaces and narrow no-break spaces are removed as thousands separators: "1
    // 000 000 000 000,5" becomes "1000000000000.5", which is over the limit.
    t.remove(u' ').remove(QChar(0x00A0)).remove(QChar(0x202F)).replace(u',', u'.');
    // Keeps out words such as "inf" and "nan". It does let a lone "-" or "." through, but the
    // conversion then fails with a finite 0 and the answer is false.
    static const QRegularExpression form("^-?[0-9]*(\\.[0-9]*)?([eE][-+]?[0-9]+)?$");
    if (t.isEmpty() || !form.match(t).hasMatch()) return false;
    bool ok = false;
    const double d = QLocale::c().toDouble(t, &ok);
    if (!ok) return !std::isfinite(d) && !std::isnan(d);  // an overflow gives ±inf and no ok
    return std::fabs(d) > MaxStoredNumber;
}

std::optional<QDate> ParseDateText(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    QDate d;
    // The whole text must fit a format, so "5.3.2026" is left to the second one. If none fits, d
    // stays invalid.
    for (const char* f : {"dd.MM.yyyy", "d.M.yyyy", "yyyy-MM-dd", "yyyyMMdd"}) {
        d = QDate::fromString(t, QString::fromLatin1(f));
        if (d.isValid()) break;
    }
    // Refuses both an unreadable date and a real one outside the permitted years, such as
    // 01.01.1899.
    if (!DateProblem(d, QString()).isEmpty()) return std::nullopt;
    return d;
}

}  // namespace trovela
