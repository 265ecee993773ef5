#include "goods/GoodsListQuery.h"

#include <QStringList>
#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/Texts.h"
#include "core/forms/SqlRowModel.h"
#include "database/SearchIndex.h"

namespace trovela {

const QStringList& GoodsListTabs() {
    static const QStringList tabs = {"Wszystkie", "Towary", "Usługi", "Koszty", "Komis"};
    return tabs;
}

const QStringList& GoodsSearchModes() {
    static const QStringList modes = {"Kodu lub Nr katalog.", "Nazwy", "Nr katalogowego", "Grupy",
                                      "Producenta"};
    return modes;
}

namespace {
// The field of the search modes "Kodu lub Nr katalog.", "Nazwy", "Nr katalogowego" and "Grupy";
// the fallback for any other mode.
QString ModeField(int searchMode, const QString& fallback) {
    switch (searchMode) {
        case 0:
            return "Kod";
        case 1:
            return "Nazw";
        case 2:
            return "Kat";
        case 3:
            return "Gr";
        default:
            return fallback;
    }
}
}  // namespace

const QString& GoodsListColumns() {
    static const QString columns =
        "ID, TU, Kod, Nazw, Mag, STAN, Rez, CN1, CN2, CN3, CN4, CB1, CB2, CB3, CB4, Wal, Kat, Gr, "
        "NVat, JM, Cz, CzB, Pkw, CzBO, Pr, Cd, NA, IDzam";
    return columns;
}

QString GoodsListOrderField(int searchMode, const QString& previous) {
    return ModeField(searchMode, previous.isEmpty() ? QString("Nazw") : previous);
}

int GoodsListSortColumn(int searchMode) {
    switch (searchMode) {
        case 0:
            return 1;
        case 1:
            return 2;
        case 2:
            return 8;
        case 3:
            return 9;
        default:
            return -1;
    }
}

QStringList GoodsLocateFields(int searchMode) {
    switch (searchMode) {
        case 0:
            return {"Kod", "Kat"};
        case 1:
            return {"Nazw"};
        case 2:
            return {"Kat"};
        case 3:
            return {"Gr"};
        default:
            return {"Pr"};
    }
}

namespace {
// The field the contains-search of a mode filters on.
QString ContainsField(int searchMode) { return ModeField(searchMode, "Pr"); }
// The kind of a tab; "" for "Wszystkie".
QString TabKind(int tab) {
    switch (tab) {
        case 1:
            return "T";
        case 2:
            return "U";
        case 3:
            return "K";
        case 4:
            return "M";
        default:
            return {};
    }
}
}  // namespace

GoodsListSql BuildGoodsListSql(const GoodsListFilter& f, const QString& previousOrder) {
    GoodsListSql q;
    q.columns = GoodsListColumns();
    q.orderField = GoodsListOrderField(f.searchMode, previousOrder);
    const QString kind = TabKind(f.tab);
    QString where;
    if (kind.isEmpty()) {
        where = "TU<>?";
        q.params << QString("X");
    } else {
        where = "TU=?";
        q.params << kind;
    }
    if (!f.group.isEmpty()) {
        where += " AND Gr=?";
        q.params << f.group;
    }
    where += " AND Anul<>?";
    q.params << QString("T");
    if (!kind.isEmpty() && !f.showInactive) {
        where += " AND (NA<>? OR NA IS NULL)";
        q.params << QString("T");
    }
    if (!f.fromStart && !f.searchText.isEmpty()) {
        where += " AND " + ContainsCI("towary", ContainsField(f.searchMode), f.searchText, q.params);
    }
    q.from = "FROM " + Tab("towary") + " WHERE " + where;
    return q;
}

namespace {

// The texts whose upper case (SQLite's UPPER, Unicode-aware, one character at a time) begins with
// a typed text, against the binary order of SQLite's texts (by code point): the smallest text
// beginning as one of them that sorts after a given text. With it the first matching row of a
// list ordered by the field is found by a few seeks on the list's order, instead of reading and
// sorting every row of the upper-case range (a tenth of the list for a digit typed).
class UpperPrefixSeek {
  public:
    explicit UpperPrefixSeek(const QString& text) {
        const QList<uint> u = text.toUpper().toUcs4();
        typed_.assign(u.begin(), u.end());
    }

    // Whether the text begins, in upper case, with the typed text.
    bool Matches(const std::u32string& s) const {
        std::set<size_t> at{0};
        for (const char32_t c : s) {
            if (Accepted(at)) return true;
            at = Step(at, c);
            if (at.empty()) return false;
        }
        return Accepted(at);
    }

    // The smallest text after r (which does not match) that begins as a matching text does; none
    // when no matching text sorts after r. Every matching text after r sorts at or after it.
    std::optional<std::u32string> NextAfter(const std::u32string& r) const {
        std::vector<std::set<size_t>> states{{0}};
        for (const char32_t c : r) {
            std::set<size_t> next = Step(states.back(), c);
            if (next.empty()) break;
            states.push_back(std::move(next));
        }
        // The longest live prefix of r first (r extended), then a greater character at the
        // deepest place possible.
        if (states.size() == r.size() + 1)
            if (auto rest = Completion(states.back())) return r + *rest;
        for (size_t i = std::min(states.size(), r.size() + 1); i-- > 0;) {
            if (i >= r.size()) continue;
            for (const char32_t y : Candidates(states[i])) {
                if (y <= r[i]) continue;
                const std::set<size_t> next = Step(states[i], y);
                if (next.empty()) continue;
                if (auto rest = Completion(next)) return r.substr(0, i) + y + *rest;
            }
        }
        return std::nullopt;
    }

  private:
    // Every character whose upper case is not itself, by the first character of its upper case.
    static const std::multimap<char32_t, std::pair<char32_t, std::u32string>>& Changed() {
        static const auto table = [] {
            std::multimap<char32_t, std::pair<char32_t, std::u32string>> t;
            // Case mappings exist in the first two planes only.
            for (char32_t c = 0; c < 0x20000; ++c) {
                if (c >= 0xD800 && c < 0xE000) continue;
                const QList<uint> u = QString::fromUcs4(&c, 1).toUpper().toUcs4();
                if (u.size() == 1 && u.front() == c) continue;
                if (u.isEmpty()) continue;
                t.emplace(char32_t(u.front()), std::make_pair(c, std::u32string(u.begin(), u.end())));
            }
            return t;
        }();
        return table;
    }
    bool Accepted(const std::set<size_t>& at) const {
        return !at.empty() && *at.rbegin() >= typed_.size();
    }
    // The places in the typed text after the character, from the places before it; a character
    // whose upper case runs past the typed text's end completes it.
    std::set<size_t> Step(const std::set<size_t>& at, char32_t c) const {
        std::set<size_t> out;
        for (const size_t j : at) {
            if (j >= typed_.size()) {
                out.insert(j);
                continue;
            }
            std::u32string upper;
            bool found = false;
            const auto range = Changed().equal_range(typed_[j]);
            for (auto it = range.first; it != range.second && !found; ++it)
                if (it->second.first == c) {
                    upper = it->second.second;
                    found = true;
                }
            if (!found) {
                // Not in the table: the character is its own upper case.
                if (c == typed_[j] && !IsChanged(c)) out.insert(j + 1);
                continue;
            }
            const size_t n = std::min(upper.size(), typed_.size() - j);
            if (upper.compare(0, n, typed_, j, n) == 0) out.insert(j + upper.size());
        }
        return out;
    }
    static bool IsChanged(char32_t c) {
        const QList<uint> u = QString::fromUcs4(&c, 1).toUpper().toUcs4();
        return !(u.size() == 1 && u.front() == c);
    }
    // The characters that may follow at the places, in ascending order.
    std::vector<char32_t> Candidates(const std::set<size_t>& at) const {
        std::set<char32_t> out;
        for (const size_t j : at) {
            if (j >= typed_.size()) continue;
            if (!IsChanged(typed_[j])) out.insert(typed_[j]);
            const auto range = Changed().equal_range(typed_[j]);
            for (auto it = range.first; it != range.second; ++it) out.insert(it->second.first);
        }
        return {out.begin(), out.end()};
    }
    // The smallest continuation from the places that completes the typed text.
    std::optional<std::u32string> Completion(std::set<size_t> at) const {
        std::u32string out;
        while (!Accepted(at)) {
            bool moved = false;
            for (const char32_t y : Candidates(at)) {
                std::set<size_t> next = Step(at, y);
                if (next.empty()) continue;
                out += y;
                at = std::move(next);
                moved = true;
                break;
            }
            if (!moved || out.size() > typed_.size()) return std::nullopt;
        }
        return out;
    }

    std::u32string typed_;
};

std::u32string Ucs4(const QString& s) {
    const QList<uint> u = s.toUcs4();
    return std::u32string(u.begin(), u.end());
}

// SQLite's own test of the field against StartsWithCI: its upper case from the upper-case prefix
// up to the prefix followed by the highest character, compared by their UTF-8 bytes.
bool StartsWithOnSqlite(const QString& value, const QString& text) {
    const QByteArray upper = value.toUpper().toUtf8();
    const QByteArray from = text.toUpper().toUtf8();
    const QByteArray to = PrefixRangeEnd(text.toUpper()).toUtf8();
    return upper >= from && upper < to;
}

// Seeks on the list's order of the first row whose order field begins with the text; the
// number of seeks is bounded (the caller reads the match from the upper-case range beyond it).
constexpr int kMaxPrefixSeeks = 24;
enum class SeekAnswer { Found, None, GaveUp };
SeekAnswer FirstByOrderSeeks(const GoodsListSql& list, const QString& text, int tag,
                             QVariant& key, QString& id) {
    const UpperPrefixSeek seek(text);
    const QString& order = list.orderField;
    const QString select = "SELECT TOP 1 " + order + ", ID " + list.from + " AND " + order +
                           " >= ? ORDER BY " + order + ", ID";
    const std::optional<std::u32string> first = seek.NextAfter({});
    if (!first) return SeekAnswer::None;
    std::u32string from = *first;
    for (int n = 0; n < kMaxPrefixSeeks; ++n) {
        QVariantList params = list.params;
        params << QString::fromUcs4(from.data(), qsizetype(from.size()));
        TDataSet ds(tag);
        if (!OpenQuery(ds, select, params)) return SeekAnswer::GaveUp;
        if (ds.Eof()) return SeekAnswer::None;
        const QVariant value = ds.Field(0);
        if (value.typeId() != QMetaType::QString) return SeekAnswer::GaveUp;
        const QString found = value.toString();
        const std::u32string r = Ucs4(found);
        const bool matches = seek.Matches(r);
        // Where this reading of the upper case and SQLite's own disagree, the range decides.
        if (matches != StartsWithOnSqlite(found, text)) return SeekAnswer::GaveUp;
        if (matches) {
            key = value;
            id = ds.Field(1).toString();
            return SeekAnswer::Found;
        }
        const std::optional<std::u32string> next = seek.NextAfter(r);
        if (!next) return SeekAnswer::None;
        if (*next <= r) return SeekAnswer::GaveUp;
        from = *next;
    }
    return SeekAnswer::GaveUp;
}

}  // namespace

int LocateInList(TSqlRowModel& model, const GoodsListSql& list, const QString& field,
                 const QString& text) {
    if (text.isEmpty()) return -1;
    const int r = model.Locate(field, text, model.rowCount());
    if (r >= 0 || model.AtEnd()) return r;
    const QString order = list.orderField;
    // On SQLite, with the list ordered by the field, by seeks on the order.
    if (DialectOfTag(model.Tag) == SqlDialect::SQLite &&
        order.compare(field, Qt::CaseInsensitive) == 0) {
        QVariant key;
        QString id;
        switch (FirstByOrderSeeks(list, text, model.Tag, key, id)) {
            case SeekAnswer::Found: return ShowOrderedRow(model, list, key, id);
            case SeekAnswer::None: return -1;
            case SeekAnswer::GaveUp: break;
        }
    }
    // The first match in the list's order, sought on the field's search form.
    TDataSet ds(model.Tag);
    QVariantList params = list.params;
    const QString starts = StartsWithCI(field, text, params, model.Tag);
    if (!OpenQuery(ds,
                   "SELECT TOP 1 " + order + ", ID " + list.from + " AND " + starts +
                       " ORDER BY " + order + ", ID",
                   params))
        return -1;
    if (ds.Eof()) return -1;
    const QVariant key = ds.Field(0);
    const QString id = ds.Field(1).toString();
    ds.Close();
    return ShowOrderedRow(model, list, key, id);
}

int LocateIdInList(TSqlRowModel& model, const GoodsListSql& list, const QString& id) {
    if (id.isEmpty()) return -1;
    const int r = model.RowOfId(id, model.rowCount());
    if (r >= 0 || model.AtEnd()) return r;
    TDataSet ds(model.Tag);
    QVariantList params = list.params;
    params << id;
    if (!OpenQuery(ds, "SELECT " + list.orderField + " " + list.from + " AND ID=?", params))
        return -1;
    if (ds.Eof()) return -1;
    const QVariant key = ds.Field(0);
    ds.Close();
    return ShowOrderedRow(model, list, key, id);
}

bool StoreGoodsCount(int tag) {
    const QVariant n =
        QueryValue("SELECT COUNT(*) FROM " + Tab("towary") + " WHERE Anul<>?", {QString("T")}, tag);
    if (!n.isValid()) return false;
    GoodsCount = int(n.toLongLong());
    return SetInfoTags({{"itow", QString::number(GoodsCount)}}, tag);
}

}  // namespace trovela
