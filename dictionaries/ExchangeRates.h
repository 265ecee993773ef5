#pragma once
// Exchange rates: the rows of the shared table `kursy` (no firm prefix; one live row per currency
// and day, found by SW and Data, so that the mid rate of a table A and the buy and sell rates of a
// table C of the same day fill the same row) and their download from the central bank's published
// tables.
//
// The bank publishes an index file "/kursy/xml/dir.txt" with one table name per line, and each
// table as "/kursy/xml/" + name + ".xml". A name is the table letter, three digits, "z" and the
// publication date "yyMMdd" ("a001z240102"): character 1 the kind ("a" mid rates, "c" buy and sell
// rates), characters 6-7 the year, 6-11 the date. A line is used in an address or a file name only
// once it has that form.
#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "core/Http.h"

namespace trovela {

// ---- Rows of `kursy` ---------------------------------------------------------------------------

// The ID of the live row of the currency and day; "" when there is none. *ok false when the query
// failed (LastExecError).
QString LiveRateRowId(const QString& currency, const QString& date, bool* ok);

// A mid rate of a table A: the row of the day updated (Ks, SW, Tabl) or appended. Rates are
// stored rounded to four decimals.
bool StoreMidRate(const QString& currency, double rate, const QString& date,
                  const QString& tableNumber);
// Buy and sell rates of a table C: the row of the day updated (TablC, Kza, Ksp) or appended.
bool StoreBuySellRates(const QString& currency, double buyRate, const QString& date,
                       const QString& tableNumber, double saleRate);
// A rate typed by hand: Data, SW, Ks, Ksp, Tabl and TablC on the row of the day (Kza untouched).
bool SaveRateByHand(const QString& currency, const QString& date, double midRate, double saleRate,
                    const QString& tableA, const QString& tableC);

// True when the first live row of the day "20" + yyMMdd (any currency) has Ks, Ksp and Kza all
// different from 0.
bool HasCompleteRatesOn(const QString& yyMMdd);
// Data of the newest live row of any currency; "" when `kursy` has none.
QString NewestRateDate();

// ---- Currencies (the firm's "SW" entries of `defs`) -------------------------------------------

// Saves the currency of the symbol (upper case as typed): the live entry of that symbol changed,
// or a new one appended; with makeDefault it becomes the only default currency of sales,
// otherwise it is not the default. One transaction; the session is not reloaded.
bool SaveCurrency(const QString& symbol, const QString& name, int perUnits, bool makeDefault);

// The "za ile" of the firm's currency: the number of its units its rates are quoted for (100 for
// HUF and JPY); 1 for the home currency, a currency the firm does not keep, a "za ile" not set,
// and when the dictionary cannot be read. A document takes it with the rate it is given (`przel`).
int CurrencyUnits(const QString& symbol);

// ---- The bank's files --------------------------------------------------------------------------

// The address of the bank's server, a Param.ini setting (section PARAM, key KURSYNBP).
QString ExchangeRateServer();
inline constexpr char DefaultExchangeRateServer[] = "https://www.nbp.pl";

// True for a line of the index that names a table A or C: "a" or "c", three digits, "z", six
// digits.
bool IsRateTableName(const QString& line);

// The periods the download offers.
enum class RateLoadChoice {
    SinceLastLoad,  // "Od daty ostatniego wczytania"
    FromYearStart,  // "Od początku roku"
    FromDate,       // "Od dnia"
};
// Whether a table name is fetched: of this year and (since the last load) without complete rates
// on its day yet; from the year start every table of this year; from a date every table whose
// date "yyMMdd" is not before the date's.
bool IsTableWanted(const QString& name, RateLoadChoice choice, const QDate& today,
                   const QDate& fromDate);

// The rate texts of one currency of a table.
struct RatePosition {
    QString code;
    QString mid;          // kurs_sredni (table A)
    QString buy, sale;    // kurs_kupna, kurs_sprzedazy (table C)
    int units = 1;        // przelicznik: the units of the currency the rates are for
    QString tableNumber;  // the table number and date seen before the position
    QString date;         // "yyyyMMdd"
};
struct RateTable {
    QString number;  // numer_tabeli
    QString date;    // data_publikacji as "yyyyMMdd"
    QList<RatePosition> positions;
};
// Reads a table file ('a' or 'c'): the children of the document element in order, numer_tabeli
// and data_publikacji kept as last seen, one position per pozycja. A file that is not well-formed,
// a position without a readable date before it, without a code or with a rate that is not digits
// with a decimal comma, or with a przelicznik that is not a whole number above 0, refuses the
// whole table (false, *error says why). A position without przelicznik is for one unit.
bool ParseRateTable(const QByteArray& xml, QChar kind, RateTable* table, QString* error);

// One run of the download.
struct RateDownload {
    QString server;          // the bank's address, e.g. "https://www.nbp.pl"
    QStringList currencies;  // the symbols the firm keeps
    QHash<QString, int> units;  // the firm's "za ile" of each symbol (1 when missing)
    RateLoadChoice choice = RateLoadChoice::SinceLastLoad;
    QDate fromDate;  // for FromDate
    QDate today = QDate::currentDate();
    QString folder;  // where the copies of the tables go ("Pliki/Kursy" of the data folder)
    HttpOptions http;
    std::function<void(int percent)> progress;  // after every line of the index
};
struct RateDownloadResult {
    bool indexFetched = false;
    QStringList imported;  // the tables stored
    QStringList failed;    // the tables that could not be fetched, saved, read or stored
    // The currencies whose rates were not stored because the bank quotes them for another number
    // of units than the firm's "za ile": "HUF" + the bank's and the firm's units, once each.
    QStringList unitMismatches;
};
// Fetches the index, then every wanted table A and C in index order: the file saved as
// folder/name.XML, read, and the rates of the firm's currencies stored in one transaction. A
// table that fails shows "Błąd pobierania kursu " + its name and stores nothing; an index that
// cannot be fetched shows the failure with "Błąd pobierania kursów. Komputer musi być podłączonym
// do internetu" and nothing is written. A rate the bank quotes for another number of units
// (przelicznik) than the currency's "za ile" is not stored (it would be read per the wrong number
// of units); the other rates of the table are, and after the run one notice names each such
// currency with both numbers.
RateDownloadResult DownloadRates(const RateDownload& run);
// The notice of the currencies left out for their units; "" when there are none.
QString UnitMismatchNotice(const QStringList& mismatches);

}  // namespace trovela
