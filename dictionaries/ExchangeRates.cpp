/*
 * Loads the bank's exchange rate tables into `kursy` and keeps the rates and currencies that are
 * entered by hand. DownloadRates fetches the index, picks table names with IsRateTableName and
 * IsTableWanted, and hands each pick to ImportRateTable, which saves the file, parses it and
 * stores its positions in one transaction. Downloaded and typed rates meet in UpsertRate, which
 * keeps to one live row per currency and day. A table that fails is reported and the run goes on
 * with the next one.
 */
#include "dictionaries/ExchangeRates.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Ini.h"
#include "core/Paths.h"
#include "core/Ui.h"
#include "core/HomeCurrency.h"
#include "core/Values.h"

namespace trovela {

namespace {

// Holds one placeholder, for which the callers bind "T" as the last value. The NULL test is needed
// because in SQL a comparison with NULL is not true, so rows with an unset Anul would drop out.
const QString kLive = "(Anul <> ? OR Anul IS NULL)";

// Size limits of the bank's files: the index lists a few years of tables, a table a few dozen
// currencies.
constexpr qint64 kMaxIndexBytes = 4LL << 20;
// Both limits are combined with the caller's own maxBytes by std::min, so they can lower it but
// not raise it.
constexpr qint64 kMaxTableBytes = 2LL << 20;

// Updates the live row of the currency and day with the values, or appends it with them.
bool UpsertRate(const QString& currency, const QString& date, const Row& values) {
    bool ok = false;
    const QString id = LiveRateRowId(currency, date, &ok);
    // A failed lookup also gives an empty id. Without this test it would be taken for a missing
    // row and a second row would be appended for the same day.
    if (!ok) return false;
    // Columns not named in values keep their content. That lets the mid rate of one table and the
    // buy and sale rates of another fill the same row, in either order.
    if (!id.isEmpty()) return UpdateRowById("kursy", values, id) == 1;
    Row row = {{"ID", NewRecordId("K")}, {"Data", date}, {"SW", currency}};
    // SW and Data are already in the row, so they are left out here to avoid naming a column twice
    // in the insert.
    for (const auto& v : values)
        if (v.first != "SW" && v.first != "Data") row.append(v);
    row.append(std::pair<QString, QVariant>("Anul", "N"));
    row.append(std::pair<QString, QVariant>("Wers", 0));
    return InsertRow("kursy", row) == 1;
}

// The decimal mark must be a comma: "4,0215" and "4" pass, while "4.0215", "-1" and an empty text
// do not.
bool IsRateText(const QString& text) {
    static const QRegularExpression re("^[0-9]+(,[0-9]+)?$");
    return re.match(text).hasMatch();
}

// "yyyy-mm-dd" → "yyyyMMdd" (characters 1-4, 6-7 and 9-10).
QString PublicationDate(const QString& text) {
    // Nothing is checked here: "2024-01-15" gives "20240115", and a text cut short gives fewer
    // than eight characters, which IsStoredDate refuses later.
    return text.mid(0, 4) + text.mid(5, 2) + text.mid(8, 2);
}

// Tests the calendar as well as the length, so "20240230" is refused.
bool IsStoredDate(const QString& date) {
    return date.size() == 8 && QDate::fromString(date, "yyyyMMdd").isValid();
}

// The empty piece after a final line break is dropped so that it does not count in the progress.
// Trimming also removes the carriage return of Windows line ends, which would keep a name from
// matching.
QStringList IndexLines(QByteArray body) {
    if (body.startsWith("\xEF\xBB\xBF")) body.remove(0, 3);
    QStringList lines = QString::fromUtf8(body).split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    for (QString& l : lines) l = l.trimmed();
    return lines;
}

QString TableAddress(const QString& server, const QString& name) {
    return server + "/kursy/xml/" + name + ".xml";
}

// Fetches, saves, reads and stores one table; false with the reason. Currencies whose units
// differ from the firm's are left out and named in *mismatches.
bool ImportRateTable(const RateDownload& run, const QString& name, QString* reason,
                     QStringList* mismatches) {
    // The first letter decides which rates are read and stored: "a" the mid rate, otherwise buy
    // and sale. The name must not be empty; DownloadRates passes names that IsRateTableName has
    // accepted.
    const QChar kind = name.at(0);
    HttpOptions options = run.http;
    options.maxBytes = std::min(options.maxBytes, kMaxTableBytes);
    QByteArray body;
    if (!HttpGet(TableAddress(run.server, name), &body, reason, options)) return false;
    QDir().mkpath(run.folder);
    const QString file = ConfinedPath(run.folder, name + ".XML");
    if (file.isEmpty()) {
        *reason = "niedozwolona nazwa pliku";
        return false;
    }
    // QSaveFile replaces the target at commit, so a write that fails leaves an earlier copy of the
    // file as it was.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(body) != body.size() || !out.commit()) {
        *reason = "nie można zapisać pliku " + QDir::toNativeSeparators(file);
        return false;
    }
    // A table that is refused or not stored does not stay among the bank's files.
    struct RemoveUnlessKept {
        QString file;
        bool keep = false;
        ~RemoveUnlessKept() {
            if (!keep) QFile::remove(file);
        }
    } copy{file};
    // in and tx are declared after copy and so are destroyed before it: the file is closed by the
    // time the destructor of copy removes it, which Windows requires.
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        *reason = "nie można odczytać pliku " + QDir::toNativeSeparators(file);
        return false;
    }
    RateTable table;
    // The whole table is checked before the transaction starts, so a faulty position near its end
    // leaves `kursy` untouched.
    if (!ParseRateTable(in.readAll(), kind, &table, reason)) return false;
    Transaction tx;
    if (!tx.Started()) {
        *reason = LastExecError;
        return false;
    }
    for (const RatePosition& p : table.positions) {
        // Tested before the units, so currencies the firm does not keep cause no mismatch text.
        if (!run.currencies.contains(p.code)) continue;
        // A currency without an entry counts as 1, and a zero or negative entry is raised to 1. If
        // the bank quotes for 100 and the firm has 1, the rate is left out, since storing it would
        // make it a hundred times too high.
        const int firmUnits = std::max(1, run.units.value(p.code, 1));
        if (p.units != firmUnits) {
            const QString what =
                QString("%1: bank podaje kurs za %2, w kartotece walut „za ile” %3")
                    .arg(p.code)
                    .arg(p.units)
                    .arg(firmUnits);
            // The same currency usually differs in each table of a run; the test keeps one line
            // for it in the final notice.
            if (!mismatches->contains(what)) mismatches->append(what);
            continue;
        }
        const bool stored = kind == 'a'
                                ? StoreMidRate(p.code, ParseRate4(p.mid), p.date, p.tableNumber)
                                : StoreBuySellRates(p.code, ParseRate4(p.buy), p.date,
                                                    p.tableNumber, ParseRate4(p.sale));
        if (!stored) {
            *reason = LastExecError;
            return false;
        }
    }
    if (!tx.Commit()) {
        *reason = LastExecError;
        return false;
    }
    // Set after the commit, so each earlier return leaves the file to be removed.
    copy.keep = true;
    return true;
}

}  // namespace

// ---- Rows of `kursy` ---------------------------------------------------------------------------

QString LiveRateRowId(const QString& currency, const QString& date, bool* ok) {
    // ok must not be null. An empty answer means "no such row" only when *ok is true. Should
    // several live rows exist, the lowest ID is taken, so repeated calls update the same one.
    TDataSet ds;
    *ok = OpenQuery(ds,
                    "SELECT TOP 1 ID FROM " + Tab("kursy") + " WHERE SW = ? AND Data = ? AND " +
                        kLive + " ORDER BY ID",
                    {currency, date, "T"});
    return *ok && !ds.Eof() ? ds.Str("ID") : QString();
}

bool StoreMidRate(const QString& currency, double rate, const QString& date,
                  const QString& tableNumber) {
    return UpsertRate(
        currency, date,
        {{"Ks", VariantRound4(rate)}, {"SW", currency}, {"Tabl", tableNumber}, {"Akt", "T"}});
}

bool StoreBuySellRates(const QString& currency, double buyRate, const QString& date,
                       const QString& tableNumber, double saleRate) {
    // Ks and Tabl are not named, so a mid rate already stored for the day survives.
    return UpsertRate(currency, date,
                      {{"TablC", tableNumber},
                       {"Kza", VariantRound4(buyRate)},
                       {"Ksp", VariantRound4(saleRate)},
                       {"Akt", "T"}});
}

bool SaveRateByHand(const QString& currency, const QString& date, double midRate, double saleRate,
                    const QString& tableA, const QString& tableC) {
    // Kza is not among the values, so a buy rate loaded from the bank stays as it is when the row
    // exists.
    return UpsertRate(currency, date,
                      {{"Data", date},
                       {"SW", currency},
                       {"Ks", VariantRound4(midRate)},
                       {"Ksp", VariantRound4(saleRate)},
                       {"Tabl", tableA},
                       {"TablC", tableC},
                       {"Akt", "T"}});
}

// Takes the day as in a table name: "240115" is looked up as "20240115". The live row with the
// lowest ID answers for the day, and all three rates must be non-zero, so a day with just the mid
// rate is incomplete. A failed query also counts as incomplete, which makes the table wanted
// again.
bool HasCompleteRatesOn(const QString& yyMMdd) {
    TDataSet ds;
    if (!OpenQuery(ds,
                   "SELECT TOP 1 Ks, Ksp, Kza FROM " + Tab("kursy") + " WHERE Data = ? AND " +
                       kLive + " ORDER BY ID",
                   {"20" + yyMMdd, "T"}) ||
        ds.Eof())
        return false;
    return ds.Float("Ks") != 0 && ds.Float("Ksp") != 0 && ds.Float("Kza") != 0;
}

QString NewestRateDate() {
    // Dates stored as yyyyMMdd sort as text in calendar order, so MAX gives the latest. Without
    // live rows it gives NULL, which becomes an empty string.
    const QVariant v =
        QueryValue("SELECT MAX(Data) FROM " + Tab("kursy") + " WHERE " + kLive, {"T"});
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

// ---- Currencies --------------------------------------------------------------------------------

int CurrencyUnits(const QString& symbol) {
    // The home currency and a blank symbol are answered without a query. A failed query or an
    // unknown symbol also gives 1.
    if (symbol.trimmed().isEmpty() || symbol.compare(DomesticCurrency, Qt::CaseInsensitive) == 0)
        return 1;
    TDataSet ds;
    if (!OpenQuery(ds,
                   "SELECT TOP 1 N1 FROM " + Tab("defs") + " WHERE Pole = ? AND Nazw2 = ? AND " +
                       kLive + " ORDER BY ID",
                   {"SW", symbol.trimmed(), "T"}) ||
        ds.Eof())
        return 1;
    return RateUnits(ds.Float("N1"));
}

bool SaveCurrency(const QString& symbol, const QString& name, int perUnits, bool makeDefault) {
    const QString& code = symbol;
    Transaction tx;
    if (!tx.Started()) return false;
    TDataSet ds;
    if (!OpenQuery(ds,
                   "SELECT TOP 1 ID FROM " + Tab("defs") + " WHERE Pole = ? AND Nazw2 = ? AND " +
                       kLive + " ORDER BY ID",
                   {"SW", code, "T"}))
        return false;
    QString id = ds.Eof() ? QString() : ds.Str("ID");
    ds.Close();
    // A new currency first gets a bare row, so that the update below writes name, units and
    // default mark the same way for new and existing ones.
    if (id.isEmpty()) {
        id = NewRecordId("SW");
        if (InsertRow("defs", {{"ID", id},
                               {"Pole", "SW"},
                               {"Nazw2", code},
                               {"Pole2", "N"},
                               {"Anul", "N"},
                               {"Wers", 0}}) != 1)
            return false;
    }
    // Must run before the update of the chosen row, or it would clear the mark just set. The bound
    // values are Pole, Pole2 and the "T" of kLive, in that order.
    if (makeDefault && UpdateRows("defs", {{"Pole2", "N"}, {"Akt", "T"}},
                                  "Pole = ? AND Pole2 = ? AND " + kLive, {"SW", "T", "T"}) != 1)
        return false;
    // With makeDefault false Pole2 becomes "N", even on the row that was the default until now.
    if (UpdateRowById("defs",
                      {{"Nazw", name},
                       {"N1", perUnits},
                       {"Pole2", makeDefault ? "T" : "N"},
                       {"Akt", "T"}},
                      id) != 1)
        return false;
    return tx.Commit();
}

// ---- The bank's files --------------------------------------------------------------------------

QString ExchangeRateServer() {
    const QString s = LMDIni().ReadString("PARAM", "KURSYNBP").trimmed();
    return s.isEmpty() ? QString(DefaultExchangeRateServer) : s;
}

// Accepts names such as "a012z240115": the kind, three digits, "z" and the day as yyMMdd.
// IsTableWanted relies on these fixed positions, and other lines of the index are passed over.
bool IsRateTableName(const QString& line) {
    static const QRegularExpression re("^[ac][0-9]{3}z[0-9]{6}$");
    return re.match(line).hasMatch();
}

bool IsTableWanted(const QString& name, RateLoadChoice choice, const QDate& today,
                   const QDate& fromDate) {
    // For "a012z240115" the year is "24" and the date "240115".
    const QString year = name.mid(5, 2);
    const QString date = name.mid(5, 6);
    const QString thisYear = today.toString("yy");
    switch (choice) {
        case RateLoadChoice::SinceLastLoad:
            // Reads the database at the moment of asking, so tables stored earlier in the same run
            // count.
            return year == thisYear && !HasCompleteRatesOn(date);
        case RateLoadChoice::FromYearStart:
            return year == thisYear;
        case RateLoadChoice::FromDate:
            // Compares text: "240115" >= "231229" holds because year, month and day come in that
            // order with fixed widths. The start day itself is included.
            return date >= fromDate.toString("yyMMdd");
    }
    return false;
}

// Returns true only when the document was read to its end without an error. After false the table
// may already hold some positions and must not be used.
bool ParseRateTable(const QByteArray& xml, QChar kind, RateTable* table, QString* error) {
    *table = {};
    QXmlStreamReader r(xml);
    auto fail = [&](const QString& why) {
        *error = why;
        return false;
    };
    if (!r.readNextStartElement()) return fail("brak elementu głównego");
    while (r.readNextStartElement()) {
        const QStringView tag = r.name();
        if (tag == u"numer_tabeli") {
            table->number = r.readElementText(QXmlStreamReader::SkipChildElements);
        } else if (tag == u"data_publikacji") {
            table->date = PublicationDate(r.readElementText(QXmlStreamReader::SkipChildElements));
        } else if (tag == u"pozycja") {
            RatePosition p;
            QString unitsText = "1";
            // Number and date are copied from what has been read so far, so both elements have to
            // precede the positions. A position ahead of the date is refused below.
            p.tableNumber = table->number;
            p.date = table->date;
            while (r.readNextStartElement()) {
                const QStringView child = r.name();
                const QString text = r.readElementText(QXmlStreamReader::SkipChildElements);
                if (child == u"kod_waluty")
                    p.code = text;
                else if (child == u"kurs_sredni")
                    p.mid = text.trimmed();
                else if (child == u"kurs_kupna")
                    p.buy = text.trimmed();
                else if (child == u"kurs_sprzedazy")
                    p.sale = text.trimmed();
                else if (child == u"przelicznik")
                    unitsText = text.trimmed();
            }
            // Broken XML leaves the loop here, so it is reported with its line number below and
            // not as a missing code or rate.
            if (r.hasError()) break;
            if (!IsStoredDate(p.date)) return fail("pozycja bez daty publikacji tabeli");
            if (p.code.isEmpty()) return fail("pozycja bez kodu waluty");
            const bool ratesOk =
                kind == 'a' ? IsRateText(p.mid) : IsRateText(p.buy) && IsRateText(p.sale);
            if (!ratesOk) return fail("niewłaściwy kurs waluty " + p.code);
            static const QRegularExpression whole("^[0-9]{1,7}$");
            // Seven digits at most keep toInt within range. A text that is not a whole number
            // becomes 0 and is refused with a real "0"; a position without the element keeps "1".
            p.units = whole.match(unitsText).hasMatch() ? unitsText.toInt() : 0;
            if (p.units < 1) return fail("niewłaściwy przelicznik waluty " + p.code);
            table->positions.append(p);
        } else {
            r.skipCurrentElement();
        }
    }
    // readNextStartElement answers false both at the closing tag and on an error, so the two are
    // told apart here.
    if (!r.hasError()) {
        // Nothing may follow the document element but comments and blanks.
        while (!r.atEnd()) r.readNext();
    }
    if (r.hasError())
        return fail(QString("plik nie jest poprawną tabelą kursów (błąd XML w wierszu %1)")
                        .arg(r.lineNumber()));
    return true;
}

RateDownloadResult DownloadRates(const RateDownload& run) {
    RateDownloadResult result;
    QString server = run.server.trimmed();
    while (server.endsWith('/')) server.chop(1);
    // The copy carries the address without trailing slashes, because TableAddress adds its own.
    RateDownload job = run;
    job.server = server;

    HttpOptions options = run.http;
    options.maxBytes = std::min(options.maxBytes, kMaxIndexBytes);
    QByteArray index;
    QString error;
    if (!HttpGet(server + "/kursy/xml/dir.txt", &index, &error, options)) {
        ShowNotice(error + "\n\n" +
                   "Błąd pobierania kursów. Komputer musi być podłączonym do internetu");
        return result;
    }
    result.indexFetched = true;
    const QStringList lines = IndexLines(index);
    const int n = int(lines.size());
    for (int i = 0; i < n; ++i) {
        const QString& line = lines[i];
        if (IsRateTableName(line) && IsTableWanted(line, run.choice, run.today, run.fromDate)) {
            QString reason;
            // A failure affects this table alone: its name goes to failed, the reason is shown,
            // and the loop continues.
            if (ImportRateTable(job, line, &reason, &result.unitMismatches)) {
                result.imported << line;
            } else {
                result.failed << line;
                ShowNotice("Błąd pobierania kursu " + line + "\n\n" + reason);
            }
        }
        // Skipped lines count too, so three lines report 33, 67 and 100 whether or not they were
        // loaded. An empty index never gets here, so n is not zero.
        if (run.progress) run.progress(int(std::lround((i + 1) * 100.0 / n)));
    }
    // Shown once after the loop, with the mismatches of all tables together.
    if (!result.unitMismatches.isEmpty()) ShowNotice(UnitMismatchNotice(result.unitMismatches));
    return result;
}

QString UnitMismatchNotice(const QStringList& mismatches) {
    if (mismatches.isEmpty()) return {};
    return "Nie zapisano kursów walut, których bank nie podaje za tyle jednostek, ile ustawiono "
           "w polu „za ile” waluty:\n\n" +
           mismatches.join("\n") +
           "\n\nPopraw „za ile” tych walut i wczytaj kursy ponownie.";
}

}  // namespace trovela
