#include "goods/GoodsRegisterQuery.h"

#include <QSet>
#include <algorithm>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/forms/SqlRowModel.h"
#include "database/SearchIndex.h"

namespace trovela {

namespace {

// Whether the text's upper case begins a field's upper case exactly when the text begins the field:
// digits and the ASCII signs, which no other character stands for in upper case (checked once
// against every character that has a case).
bool Caseless(const QString& text) {
    static const QSet<char32_t> plain = [] {
        QSet<char32_t> out;
        for (char32_t c = 0x20; c < 0x7F; ++c)
            if (!QChar::isLetter(c)) out.insert(c);
        for (char32_t c = 0; c < 0x20000; ++c) {
            if (c >= 0xD800 && c < 0xE000) continue;
            const QList<uint> upper = QString::fromUcs4(&c, 1).toUpper().toUcs4();
            if (upper.size() == 1 && upper.front() == c) continue;
            for (const uint u : upper) out.remove(char32_t(u));
        }
        return out;
    }();
    for (const uint c : text.toUcs4())
        if (!plain.contains(char32_t(c))) return false;
    return true;
}

// "Begins with" on a column: on SQLite a caseless text is a range of the column itself, which the
// list's order (the column's own index) reads in order; otherwise the column's search form.
QString BeginsWith(const QString& column, const QString& text, QVariantList& p) {
    if (DialectOfTag(0) == SqlDialect::SQLite && Caseless(text)) return PrefixRangeSql(column, text, p);
    return StartsWithCI(column, text, p);
}

}  // namespace

const QStringList& GoodsRegisterTabs() {
    static const QStringList tabs = {"Wszystkie  ",       "Towary  ",         "Usługi  ",
                                     "Koszty  ",          "Komis  ",          " Wyroby gotowe  ",
                                     " Wzorce faktur  ", "Nieaktywne  "};
    return tabs;
}

QStringList GoodsRegisterSearchPages(const QString& catalogueCaption) {
    return {"Kod towaru  ", "Nazwa  ", catalogueCaption};
}

QString GoodsRegisterOrderField(int searchPage) {
    switch (searchPage) {
        case 1: return "Nazw";
        case 2: return "Kat";
        default: return "Kod";
    }
}

QStringList GoodsRegisterLocateFields(int searchPage) {
    switch (searchPage) {
        case 1: return {"Nazw"};
        case 2: return {"Kat"};
        default: return {"Kod", "Kat", "KK"};
    }
}

const QString& GoodsRegisterColumns() {
    static const QString columns =
        "ID, TU, WG, NA, Kod, Nazw, Mag, STAN, Rez, Obr, UZ, CN1, CN2, CN3, CN4, CB1, CB2, CB3, "
        "CB4, Wal, Walw, Kat, KK, Gr, NVat, Vat, stVAT, JM, Pr, Pkw, Cz, CzB, CzBO, NRy, Cd, Dwaz, "
        "smin, smax, BO, PZ, RO, Zd, sn, lokm, IDzam, Anul";
    return columns;
}

GoodsListSql BuildGoodsRegisterSql(const GoodsRegisterFilter& f) {
    GoodsListSql s;
    s.columns = GoodsRegisterColumns();
    QString where;
    QVariantList& p = s.params;
    // The kind tab comes first.
    switch (f.tab) {
        case 1:
            where = "(TU=?) AND ((WG=?) OR (WG=?) OR (WG IS NULL))";
            p << "T" << "" << "N";
            break;
        case 2: where = "(TU=?)"; p << "U"; break;
        case 3: where = "(TU=?)"; p << "K"; break;
        case 4: where = "(TU=?)"; p << "M"; break;
        case 5: where = "(WG=?)"; p << "W"; break;
        case 6: where = "(WG=?)"; p << "S"; break;
        case 7:
            where = "((NA=?) OR (NA=?) OR (NA IS NULL))";
            p << "T" << "";
            break;
        default: where = "(TU<>?)"; p << "X"; break;
    }
    if (!f.group.isEmpty()) { where += " AND Gr=?"; p << f.group; }
    if (!f.producer.isEmpty()) { where += " AND Pr=?"; p << f.producer; }
    if (!f.warehouse.isEmpty()) { where += " AND Mag=?"; p << f.warehouse; }
    if (f.stockOn) {
        const QString op = f.stockOperator == "=" || f.stockOperator == "<" ? f.stockOperator : ">";
        where += " AND (STAN " + op + " ?)";
        p << f.stockValue;
    }
    if (f.belowMinimum) { where += " AND ((STAN < smin) AND (smin<>?))"; p << -1; }
    if (f.aboveMaximum) { where += " AND ((STAN > smax) AND (smax<>?))"; p << -1; }
    where += " AND Anul<>?";
    p << "T";
    if (f.activeOnly && f.tab != 7) {
        where += " AND NA<>?";
        p << "T";
    }
    for (int i = 0; i < std::min<int>(3, f.features.size()); ++i) {
        const QString& value = f.features[i];
        if (value.isEmpty() || value.startsWith("-->")) continue;
        const QString name = f.featureNames.value(i);
        where += " AND Kod IN (SELECT Kod FROM " + Tab("opc") + " WHERE Nr=? AND Nwar=? AND Anul<>?" +
                 (name.isEmpty() ? QString() : QString(" AND Nopc=?")) + ")";
        p << -2 << value << "T";
        if (!name.isEmpty()) p << name;
    }
    if (f.searchMode == 2 || f.searchMode == 3) {
        const bool starts = f.searchMode == 2;
        const QString pattern =
            LikePattern(f.searchText, starts ? LikeMode::StartsWith : LikeMode::Contains);
        // "Begins with" on a code or catalogue number seeks the field's search form, "contains"
        // the trigram index.
        const auto onField = [&](const QString& column) {
            if (starts && !f.searchText.isEmpty()) return BeginsWith(column, f.searchText, p);
            if (!starts) return ContainsCI("towary", column, f.searchText, p);
            p << pattern;
            return LikeCI(column);
        };
        switch (f.searchPage) {
            case 1:
                if (starts) {
                    where += " AND (" + LikeCI("Nazw") + " OR " + LikeCI("Opis") + ")";
                    p << pattern << pattern;
                } else {
                    where += " AND " + ContainsCI("towary", {"Nazw", "Opis"}, f.searchText, p);
                }
                break;
            case 2:
                where += " AND " + onField("Kat");
                break;
            default: {
                // The barcode only where a card has it: on SQLite the alternative keeps the
                // code's range from being read in the list's order, every card tested instead.
                // Most cards may have no barcode: SQLite's statistics then tell it that one
                // stands for most cards, while a typed one is held by a few.
                const bool barcode =
                    DialectOfTag(0) != SqlDialect::SQLite || f.searchText.isEmpty() ||
                    QueryValue("SELECT TOP 1 ID FROM " + Tab("towary") +
                                   " WHERE likelihood(KK=?, 0.0001)",
                               {f.searchText})
                        .isValid();
                const QString code = onField("Kod");
                if (barcode) {
                    where += " AND (" + code + " OR KK=?)";
                    p << f.searchText;
                } else {
                    where += " AND " + code;
                }
                break;
            }
        }
    }
    s.from = "FROM " + Tab("towary") + " WHERE " + where;
    s.orderField = GoodsRegisterOrderField(f.searchPage);
    return s;
}

}  // namespace trovela
