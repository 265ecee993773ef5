#include "core/SqliteFunctions.h"

#include <sqlite3.h>

#include <QByteArray>
#include <QSqlDriver>
#include <QString>
#include <QVariant>
#include <cmath>

#include "core/SqlRounding.h"
#include "core/Values.h"

namespace trovela {

namespace {

// SQLite's own upper() and lower() know only ASCII letters; these replace them with Unicode-aware
// ones so that a search finds "ŻÓŁĆ" from "żółć" as on the server engines.
void SqliteCase(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool upper) {
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int len = sqlite3_value_bytes(argv[0]);
    // Plain ASCII (most codes and many names) is changed in place, without a round trip through
    // UTF-16.
    int i = 0;
    while (i < len && static_cast<unsigned char>(text[i]) < 0x80) ++i;
    if (i == len) {
        QByteArray out(text, len);
        for (char& c : out) {
            if (upper && c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
            if (!upper && c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        }
        sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
        return;
    }
    const QString s = QString::fromUtf8(text, len);
    const QByteArray out = (upper ? s.toUpper() : s.toLower()).toUtf8();
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}
void SqliteUpper(sqlite3_context* c, int n, sqlite3_value** v) { SqliteCase(c, n, v, true); }
void SqliteLower(sqlite3_context* c, int n, sqlite3_value** v) { SqliteCase(c, n, v, false); }

// round_half_up(x, decimals): RoundTo(decimals, x); a null x gives null.
void SqliteRoundHalfUp(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (argc != 2 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_double(ctx, RoundTo(sqlite3_value_int(argv[1]), sqlite3_value_double(argv[0])));
}

// round_units(x, decimals): RoundTo(decimals, x) as a whole number of the last place.
void SqliteRoundUnits(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (argc != 2 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const int decimals = sqlite3_value_int(argv[1]);
    sqlite3_result_int64(
        ctx, sqlite3_int64(std::llround(RoundTo(decimals, sqlite3_value_double(argv[0])) * RoundingScale(decimals))));
}

// line_grosze(price, quantity, priceDecimals): RoundTo(2, RoundTo(priceDecimals, price) ×
// RoundTo(3, quantity)) in grosze; a null price or quantity counts as 0.
void SqliteLineGrosze(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (argc != 3) {
        sqlite3_result_null(ctx);
        return;
    }
    const double price = RoundTo(sqlite3_value_int(argv[2]), sqlite3_value_double(argv[0]));
    const double quantity = RoundTo(3, sqlite3_value_double(argv[1]));
    sqlite3_result_int64(ctx, sqlite3_int64(std::llround(RoundTo(2, price * quantity) * 100.0)));
}

}  // namespace

sqlite3* SqliteHandleOf(const QSqlDatabase& db) {
    if (!db.isValid() || !db.driver()) return nullptr;
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
}

void InstallSqliteFunctions(QSqlDatabase& db) {
    sqlite3* handle = SqliteHandleOf(db);
    if (!handle) return;
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function(handle, "upper", 1, flags, nullptr, SqliteUpper, nullptr, nullptr);
    sqlite3_create_function(handle, "lower", 1, flags, nullptr, SqliteLower, nullptr, nullptr);
    sqlite3_create_function(handle, "round_half_up", 2, flags, nullptr, SqliteRoundHalfUp, nullptr, nullptr);
    sqlite3_create_function(handle, "round_units", 2, flags, nullptr, SqliteRoundUnits, nullptr, nullptr);
    sqlite3_create_function(handle, "line_grosze", 3, flags, nullptr, SqliteLineGrosze, nullptr, nullptr);
}

}  // namespace trovela
