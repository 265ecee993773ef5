/*
 * Cuts text lines or sheet cells into rows of fields by the user's choice of columns, turns them
 * into full database records and appends these to kontrah or towar. ExchangeTextRows and
 * ExchangeSheetRows give rows of the same shape, so ImportExchangeCards treats both sources alike.
 * It plans all records first and opens the transaction only when no row had a problem; a failure
 * or a stop returns before Commit.
 */
#include "exchange/import/ExchangeCards.h"

#include <QDateTime>
#include <QFile>

#include "core/CodePages.h"
#include "core/ColumnBounds.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Spreadsheet.h"
#include "core/Values.h"

namespace trovela {

namespace {

// The order is the field order of the choice: index k here is index k in ticked and columns, and
// field k + 1 in the import.
const char* const ClientCaptions[ExchangeClientFields] = {
    "Nazwa skrócona", "Nazwa pełna", "Kod pocztowy", "Miejscowość", "Adres",
    "NIP",            "Telefon",     "Osoba",        "E-Mail",      "Obszar"};
const char* const GoodsCaptions[ExchangeGoodsFields] = {
    "Kod towaru",  "Nazwa pełna", "JM",          "VAT (liczba)", "VAT (nazwa)", "PKWiU", "Cena Netto",
    "Cena Brutto", "Cena zakupu", "Ilość",       "Grupa",        "Opis",        "Waluta"};

QString Cut(const QString& s, int n) { return VariantToStr(s).left(n); }

QString Problem(const CardSourceRow& row, int k, const ExchangeCardChoice& c, const QString& text) {
    const char* caption = c.goods ? GoodsCaptions[k] : ClientCaptions[k];
    return "Wiersz " + QString::number(row.number) + ", kolumna " + row.columns.value(k) + " (" +
           QString::fromUtf8(caption) + "): " + text;
}

// An empty field is a valid 0. The bounds are tested before parsing so that a number out of range
// gets its own message; either failure adds a problem and leaves *out at 0.
bool Number(const CardSourceRow& row, int k, const ExchangeCardChoice& c, double* out,
            QStringList* problems) {
    const QString t = row.values.value(k).trimmed();
    *out = 0;
    if (t.isEmpty()) return true;
    if (IsNumberBeyondBounds(t)) {
        *problems << Problem(row, k, c, "liczba „" + t + "” poza zakresem");
        return false;
    }
    const std::optional<double> d = ParseTypedNumber(t);
    if (!d) {
        *problems << Problem(row, k, c, "„" + t + "” nie jest liczbą");
        return false;
    }
    *out = *d;
    return true;
}

}  // namespace

// The quoted form is tried first; a line it declines is cut at each separator as it stands. Fields
// past the limit are dropped, not joined to the last one: "a;b;c;d" with limit 3 gives a, b and c.
QStringList SplitExchangeLine(const QString& line, QChar separator, int limit) {
    QStringList out;
    if (QuotedTextFields(line, separator, &out)) {
        // A separator at the end adds no field.
        if (line.endsWith(separator) && !out.isEmpty() && out.last().isEmpty()) out.removeLast();
        return out.mid(0, limit);
    }
    QString rest = line;
    while (!rest.isEmpty() && out.size() < limit) {
        const qsizetype p = rest.indexOf(separator);
        if (p < 0) {
            out << rest;
            break;
        }
        out << rest.left(p);
        rest = rest.mid(p + 1);
    }
    return out;
}

QList<CardSourceRow> ExchangeTextRows(const QStringList& lines, const ExchangeCardChoice& c) {
    QList<CardSourceRow> out;
    const int count = c.goods ? ExchangeGoodsFields : ExchangeClientFields;
    for (int n = 0; n < lines.size(); ++n) {
        if (lines[n].trimmed().isEmpty()) continue;
        const QStringList fields = SplitExchangeLine(lines[n], c.separator, count);
        CardSourceRow row;
        // Blank lines are counted though they give no row, so the number in a message is the
        // line's place in the file.
        row.number = n + 1;
        for (int k = 0; k < count; ++k) {
            const int p = VariantToInt(c.columns.value(k));
            // An unticked field, or a column number outside 1 to count, is unmapped and empty. A
            // number in range but past the end of a short line stays mapped: column 5 of "a;b"
            // gives an empty value.
            const bool use = c.ticked.value(k) && p >= 1 && p <= count;
            row.mapped << use;
            row.values << (use && p <= fields.size() ? fields[p - 1] : QString());
            row.columns << "nr " + QString::number(p);
        }
        out << row;
    }
    return out;
}

QList<CardSourceRow> ExchangeSheetRows(const SheetTable& sheet, const ExchangeCardChoice& c) {
    QList<CardSourceRow> out;
    const int count = c.goods ? ExchangeGoodsFields : ExchangeClientFields;
    for (int r = std::max(1, c.firstRow); r <= c.lastRow; ++r) {
        CardSourceRow row;
        row.number = r;
        for (int k = 0; k < count; ++k) {
            const int col = ColumnIndex(c.columns.value(k));
            const bool use = c.ticked.value(k) && col >= 0;
            row.mapped << use;
            // The last row comes from the choice and may lie past the end of the sheet, so a cell
            // is asked for only in rows the sheet has.
            row.values << (use && r <= sheet.RowCount() ? sheet.Cell(r - 1, col) : QString());
            row.columns << c.columns.value(k);
        }
        out << row;
    }
    return out;
}

bool ReadExchangeTextLines(const QString& path, QStringList* lines, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = "Nie znaleziono podanego pliku " + path;
        return false;
    }
    QString text = FromWindows1250(f.readAll());
    // The pairs go first: replacing the lone carriage returns before them would make two line ends
    // of each pair and shift the row numbers, the third line becoming the fifth.
    text.replace("\r\n", "\n").replace(u'\r', u'\n');
    *lines = text.split(u'\n');
    return true;
}

// The first pass builds and checks the records and reports progress from 0 up to 30, the second
// inserts them and goes on from 30: at record 200 of 1000 it reports 44. A wrong row does not end
// the first pass, so the user gets the problems of all rows at once; they are returned in
// problems, with error left empty and ok false.
CardImportOutcome ImportExchangeCards(const QList<CardSourceRow>& rows, const ExchangeCardChoice& c,
                                      const CardImportProgress& progress) {
    CardImportOutcome out;
    const QString stamp = QDateTime::currentDateTime().toString("yyyyMMddHHmm");
    const char* table = c.goods ? "towar" : "kontrah";
    QList<Row> planned;
    for (int i = 0; i < rows.size(); ++i) {
        const CardSourceRow& r = rows[i];
        if (i % 500 == 0 && progress && !progress(int(30LL * i / std::max<qsizetype>(1, rows.size())))) {
            out.cancelled = true;
            out.error = "Przerwano import; nie zapisano żadnej pozycji";
            return out;
        }
        // Counts fields from 1, while ticked and Problem count from 0: f(4) is the VAT rate,
        // reported as field 3.
        auto f = [&](int k) { return r.values.value(k - 1); };
        Row row;
        if (!c.goods) {
            // The tax id stands in only when the short name is not ticked. A ticked but empty
            // short name gives "IMPORT", even if the row has a tax id.
            QString alias = c.ticked.value(0) ? f(1) : f(6);
            alias = VariantToStr(alias);
            if (alias.isEmpty()) alias = "IMPORT";
            row = {{"ID", QString()},     {"Aliask", alias},        {"Nazw", Cut(f(2), 150)},
                   {"Nazw2", ""},         {"Ul", Cut(f(5), 50)},    {"KodP", Cut(f(3), 6)},
                   {"Mias", Cut(f(4), 50)}, {"t1", Cut(f(7), 50)},  {"t1o", ""},
                   {"t2o", ""},           {"osoba", Cut(f(8), 50)}, {"Mail", Cut(f(9), 50)},
                   {"Ceg", Cut(f(10), 50)}, {"NIP", Cut(f(6), 30)}, {"Regon", ""},
                   {"Oup", ""},           {"Bank", ""},             {"NrKon", ""},
                   {"Notatk", ""},        {"Gk", ""},               {"Kc", ""},
                   {"Cen", ""},           {"Fp", ""},               {"Atry", "N"},
                   {"LimitK", 0.0},       {"Rab", 0.0},             {"Dni", 0},
                   {"RabT", "x"},         {"WskNot", "N"},          {"DZ", stamp},
                   {"Akt", "T"},          {"Anul", "N"},            {"Wers", 0}};
        } else {
            QString vat = f(4).trimmed();
            // A row without a rate counts as 22, and if it has no label either, the label becomes
            // "22%".
            if (vat.isEmpty()) vat = "22";
            const std::optional<qint64> rate = ParseTypedWhole(vat);
            if (!rate || *rate < 0 || *rate > 100) {
                out.problems << Problem(r, 3, c, "stawka VAT „" + vat + "” nie jest liczbą całkowitą");
                continue;
            }
            QString label = f(5);
            if (label.trimmed().isEmpty()) label = vat + "%";
            double net = 0, gross = 0, cost = 0, qty = 0;
            bool ok = Number(r, 6, c, &net, &out.problems);
            // Number stands before "&& ok" so that it runs even after an earlier failure; the
            // other way round, only the first wrong amount of a row would be reported.
            ok = Number(r, 7, c, &gross, &out.problems) && ok;
            ok = Number(r, 8, c, &cost, &out.problems) && ok;
            ok = Number(r, 9, c, &qty, &out.problems) && ok;
            if (!ok) continue;
            row = {{"ID", QString()},
                   {"Kod", VariantToStr(f(1))},
                   {"Nazw", Cut(f(2), 150)},
                   {"JM", Cut(f(3), 10)},
                   {"Vat", int(*rate)},
                   {"NVat", Cut(label, c.text ? 50 : 10)},
                   {"Pkw", Cut(f(6), 50)},
                   {"CN1", RoundTo(2, net)},
                   {"CB1", RoundTo(2, gross)},
                   {"Cz", RoundTo(2, cost)},
                   {"STAN", RoundTo(2, qty)},
                   {"BO", RoundTo(2, qty)},
                   {"Gr", Cut(f(11), 50)},
                   {"Opis", Cut(f(12), 250)},
                   {"Wal", Cut(f(13), 3)},
                   {"Atry", "N"},
                   {"Typ", "T"},
                   {"Akt", "T"},
                   {"Anul", "N"},
                   {"Wers", 0}};
        }
        Row probe = row;
        // The real ID is made only at the insert, so a copy with a filler is checked. ID has to
        // stay the first pair of both records, since it is set by position here and in the insert
        // loop.
        probe[0].second = "x";
        if (const QString p = RowValuesProblem(table, probe); !p.isEmpty()) {
            out.problems << "Wiersz " + QString::number(r.number) + ": " + p;
            continue;
        }
        planned << row;
    }
    if (!out.problems.isEmpty()) return out;
    // From here on each early return leaves tx without a Commit, so the records inserted so far
    // are not kept.
    Transaction tx;
    if (!tx.Started()) {
        out.error = "Wystąpił błąd " + LastExecError;
        return out;
    }
    for (int i = 0; i < planned.size(); ++i) {
        if (i % 200 == 0 && progress &&
            !progress(30 + int(70LL * i / std::max<qsizetype>(1, planned.size())))) {
            out.cancelled = true;
            out.error = "Przerwano import; nie zapisano żadnej pozycji";
            return out;
        }
        Row row = planned[i];
        row[0].second = NewRecordId("IMP");
        if (InsertRow(table, row) != 1) {
            out.error = "Wystąpił błąd " + LastExecError + "\nNie zapisano żadnej pozycji";
            return out;
        }
    }
    if (!tx.Commit()) {
        out.error = "Wystąpił błąd " + LastExecError + "\nNie zapisano żadnej pozycji";
        return out;
    }
    out.ok = true;
    out.inserted = int(planned.size());
    return out;
}

int ExchangeTableRows(const QString& table) {
    const QVariant v = QueryValue("SELECT COUNT(*) FROM " + Tab(table));
    return v.isValid() ? v.toInt() : -1;
}

bool ClearExchangeTable(const QString& table, QString* error) {
    if (ExecSql("DELETE FROM " + Tab(table)) != 1) {
        if (error) *error = LastExecError;
        return false;
    }
    return true;
}

}  // namespace trovela
