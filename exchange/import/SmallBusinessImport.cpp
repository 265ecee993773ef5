/*
 * Turns sheet rows into invoice headers in two passes that the caller runs in turn.
 * SmallBusinessInvoiceRows reads and checks the cells into plain structs, faulty rows included;
 * ImportSmallBusinessInvoices refuses the whole list if a struct carries a problem, then looks up
 * each number and inserts or updates within one transaction. Both share one progress scale:
 * reading takes 0 to 30, the lookup 30 to 60 and the writing 60 to 100. The caller has to check
 * the cancelled flag in between, since a stopped read gives an empty list and an empty list
 * imports as a success.
 */
#include "exchange/import/SmallBusinessImport.h"

#include <QDate>
#include <QHash>

#include "core/ColumnBounds.h"
#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Texts.h"
#include "core/Values.h"
#include "exchange/import/ExcelApplication.h"

namespace trovela {

namespace {

// Maps done out of total onto the stretch from..to of the progress scale: 500 of 1000 rows in the
// stretch 30 to 60 reports 45. The multiplication comes before the integer division, because done
// / total alone would stay 0 until the end. A total of 0 reports the end of the stretch. Without a
// callback the work goes on; false means the callback asked to stop.
bool Step(const CardImportProgress& progress, qsizetype done, qsizetype total, int from, int to) {
    if (!progress) return true;
    return progress(total > 0 ? from + int((qint64(to - from) * done) / total) : to);
}

CardImportOutcome Cancelled() {
    CardImportOutcome out;
    out.cancelled = true;
    out.error = "Przerwano import; nie zapisano żadnej pozycji";
    return out;
}

QString Cut(const QString& s, int n) { return s.left(n); }

// The header's columns from the row, in the order the table gives them.
Row HeaderColumns(const SmallBusinessInvoiceRow& r) {
    // Year and month are cut from registered, which therefore has to be in stored form: 20240305
    // gives Rok 2024 and Mc 03. The issue date fills both DWy and DSp, and zero days select
    // gotówka, other numbers przelew. IDk takes the tax number without dashes, while Alias and NIP
    // keep them. ID, Anul and Wers are not in this list: an insert adds them, and an update leaves
    // the stored ones as they are.
    const SmallBusinessCityParts a = SplitSmallBusinessAddress(r.address);
    return {{"Typ", "VAT"},
            {"IDk", Cut(RemoveChar(r.nip, u'-'), 80)},
            {"BankN", ""},
            {"Bank", ""},
            {"BankS", ""},
            {"Rej", "FV"},
            {"Nr", 1},
            {"Rok", r.registered.left(4)},
            {"Mc", r.registered.mid(4, 2)},
            {"NrR", Cut(r.nr, 50)},
            {"Alias", Cut(r.nip, 50)},
            {"Gr", ""},
            {"NIPx", ""},
            {"NIP", Cut(r.nip, 50)},
            {"Nazw", Cut(r.name, 200)},
            {"Nazw2", ""},
            {"Kodp", Cut(a.postalCode, 50)},
            {"Mias", Cut(a.city, 50)},
            {"Ulic", Cut(a.street, 50)},
            {"Mail", ""},
            {"Kraj", ""},
            {"PrRab", 0.0},
            {"Rab", 0.0},
            {"Cen", 0},
            {"Reg", ""},
            {"DWy", r.issued},
            {"DSp", r.issued},
            {"Tpl", r.due},
            {"Dni", r.days},
            {"Fp", r.days != 0 ? QStringLiteral("przelew") : QString::fromUtf8("gotówka")},
            {"WSK", "NNNNNNNNNN"},
            {"N0", 0.0},
            {"N1", 0.0},
            {"N2", r.net},
            {"N3", 0.0},
            {"N4", 0.0},
            {"V1", 0.0},
            {"V2", r.vat},
            {"V4", 0.0},
            {"Wart", r.gross},
            {"Zap", r.gross},
            {"Koszt", 0.0},
            {"zasob", ""},
            {"Notk", ""},
            {"OsWy", ""},
            {"OsOd", ""},
            {"OW", Cut(r.agent, 50)},
            {"NB", "N"},
            {"Wal", "PLN"},
            {"Kurs", 1.0},
            {"przel", 1.0},
            {"UZ", CurrentUserAlias}};
}

}  // namespace

// Works back from the first dash: in "Polna 5 00-950 Opole" it is the 11th character, so p is 11,
// the street is the first 8 characters "Polna 5 ", the code the next 6, "00-950", and the town the
// rest, " Opole". A dash earlier in the street is taken for the one in the postal code.
SmallBusinessCityParts SplitSmallBusinessAddress(const QString& address) {
    SmallBusinessCityParts a;
    const qsizetype p = address.indexOf(u'-') + 1;  // from 1, 0 when none
    // p is 0 without a dash, and 1 or 2 when fewer than two characters stand before it; p - 3
    // would then be negative and could not serve as a position.
    if (p < 3) {
        a.city = address.left(50);
        return a;
    }
    a.street = address.left(p - 3);
    a.postalCode = address.mid(p - 3, 6);
    a.city = address.mid(p + 3);
    return a;
}

QList<SmallBusinessInvoiceRow> SmallBusinessInvoiceRows(const ExcelApplication& sheet, int first,
                                                        int last,
                                                        const CardImportProgress& progress,
                                                        bool* cancelled) {
    if (cancelled) *cancelled = false;
    QList<SmallBusinessInvoiceRow> out;
    first = std::max(1, first);
    // Rows past the sheet's last filled row are empty and left out anyway.
    last = std::min(last, sheet.LastRow());
    for (int row = first; row <= last; ++row) {
        // Asked at the first row and then every 1000 rows. A stop drops the rows read so far, so
        // only the cancelled flag tells it from a range with nothing in it.
        if ((row - first) % 1000 == 0 && !Step(progress, row - first, last - first + 1, 0, 30)) {
            if (cancelled) *cancelled = true;
            return {};
        }
        const QString n = QString::number(row);
        auto text = [&](const char* column) { return VariantToStr(sheet.Text(column + n)); };
        SmallBusinessInvoiceRow r;
        r.number = row;
        r.nr = text("B");
        r.name = text("E");
        r.address = text("F");
        r.nip = text("G");
        r.agent = text("D");
        // Dashes are taken out before parsing, so 2024-03-05 is checked as 20240305, and an error
        // message quotes the text in that shape too.
        const QString issued = RemoveChar(sheet.DateText("I" + n), u'-');
        const QString registered = RemoveChar(sheet.DateText("J" + n), u'-');
        const QString daysText = sheet.Text("N" + n).trimmed();
        const QString amounts[3] = {sheet.Text("O" + n).trimmed(), sheet.Text("P" + n).trimmed(),
                                    sheet.Text("Q" + n).trimmed()};
        bool empty = r.nr.trimmed().isEmpty() && r.name.trimmed().isEmpty() &&
                     r.address.trimmed().isEmpty() && r.nip.trimmed().isEmpty() &&
                     r.agent.trimmed().isEmpty() && issued.trimmed().isEmpty() &&
                     registered.trimmed().isEmpty() && daysText.isEmpty();
        // A lone amount is enough to keep the row, which then fails on its missing number instead
        // of being passed over silently.
        for (const QString& a : amounts) empty = empty && a.isEmpty();
        if (empty) continue;
        auto problem = [&](const char* column, const QString& label, const QString& what) {
            r.problems << "Wiersz " + n + ", kolumna " + column + " (" + label + "): " + what;
        };
        if (r.nr.trimmed().isEmpty()) problem("B", "Nr faktury", "numer faktury musi być wypełniony");
        const struct {
            const char* column;
            const char* label;
            const QString& text;
            QString* out;
        } dates[] = {{"I", "Data wystawienia", issued, &r.issued},
                     {"J", "Data rejestru", registered, &r.registered}};
        // The field is filled through its pointer only when the text parses, so after a failure it
        // stays empty and the row carries a problem.
        for (const auto& d : dates) {
            const std::optional<QDate> date = ParseDateText(d.text.trimmed());
            if (!date) problem(d.column, QString::fromUtf8(d.label),
                               "„" + d.text + "” nie jest datą");
            else *d.out = DateToStoredText(*date);
        }
        // An empty cell counts as 0 days, which makes the payment term equal to the register date.
        // Whole numbers from 0 to 9999 pass; 14,5 would be refused by the floor comparison.
        const std::optional<double> days = daysText.isEmpty() ? std::optional<double>(0)
                                                              : ParseTypedNumber(daysText);
        if (!days || *days < 0 || *days > 9999 || *days != std::floor(*days))
            problem("N", QString::fromUtf8("Dni (termin płatności)"),
                    "„" + daysText + "” nie jest liczbą dni");
        else r.days = int(*days);
        const struct {
            const char* column;
            const char* label;
            double* out;
        } sums[] = {{"O", "Wartość Brutto", &r.gross},
                    {"P", "Wartość Netto", &r.net},
                    {"Q", "Wartość VAT", &r.vat}};
        for (int k = 0; k < 3; ++k) {
            const QString& t = amounts[k];
            const QString label = QString::fromUtf8(sums[k].label);
            // An empty amount is no error and leaves the field at 0.
            if (t.isEmpty()) continue;
            // Tested ahead of the parsing so that a number too large gets its own message and not
            // the one for text that is no number.
            if (IsNumberBeyondBounds(t)) {
                problem(sums[k].column, label, "liczba „" + t + "” poza zakresem");
                continue;
            }
            const std::optional<double> v = ParseTypedNumber(t);
            if (!v) {
                problem(sums[k].column, label, "„" + t + "” nie jest liczbą");
                continue;
            }
            *sums[k].out = RoundTo(2, *v);
            if (const QString p = NumberProblem(*sums[k].out, label); !p.isEmpty())
                r.problems << "Wiersz " + n + ", kolumna " + sums[k].column + ": " + p;
        }
        // Needs both a parsed register date and valid days, hence the wait until the row has no
        // problem: 20240125 with 14 days gives 20240208. In a faulty row due stays empty, which
        // does no harm to the import because such a row stops it.
        if (!r.registered.isEmpty() && r.problems.isEmpty())
            r.due = DateToStoredText(StoredDateToDate(r.registered).date().addDays(r.days));
        // Faulty rows go into the list as well, so that the import can report the problems of the
        // whole range at once.
        out << r;
    }
    return out;
}

CardImportOutcome ImportSmallBusinessInvoices(const QList<SmallBusinessInvoiceRow>& rows,
                                              const CardImportProgress& progress) {
    CardImportOutcome out;
    QHash<QString, int> firstRow;
    for (const SmallBusinessInvoiceRow& r : rows) {
        out.problems << r.problems;
        // Compared at the length stored in NrR, and the lookup below cuts the same way. Two
        // numbers that differ only after the 50th character are therefore duplicates; the three
        // cuts have to stay equal.
        const QString key = Cut(r.nr, 50);
        // A row with problems of its own is not reported as a repeat, which also keeps several
        // empty numbers from being called duplicates. Its number is still remembered, so a later
        // correct row with the same number is reported against it.
        if (r.problems.isEmpty() && firstRow.contains(key))
            out.problems << "Wiersz " + QString::number(r.number) + ", kolumna B (Nr faktury): "
                            "numer " + r.nr + " powtarza się (wiersz " +
                                QString::number(firstRow.value(key)) + ")";
        if (!firstRow.contains(key)) firstRow.insert(key, r.number);
    }
    // Returned before the transaction starts, so a faulty sheet costs no statement in the
    // database.
    if (!out.problems.isEmpty()) return out;

    Transaction tx;
    if (!tx.Started()) {
        out.error = "Wystąpił błąd " + LastExecError;
        return out;
    }
    // The header each row updates: one an earlier run of this import wrote (an "IM" invoice of
    // the register FV); a number held by any other document is refused.
    QList<QString> existing;
    TDataSet ds;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // Returning here or at a later failure leaves the transaction without its Commit, which is
        // what keeps the import all or nothing.
        if (i % 500 == 0 && !Step(progress, i, rows.size(), 30, 60)) return Cancelled();
        const SmallBusinessInvoiceRow& r = rows[i];
        // There is no condition on Anul, so a cancelled document holds its number too. The order
        // by ID makes the choice repeatable when several headers of this import share a number:
        // the first one is updated.
        if (!OpenQuery(ds, "SELECT ID, Typ, Rej FROM " + Tab("faktury") + " WHERE NrR = ? ORDER BY ID",
                       {Cut(r.nr, 50)})) {
            out.error = "Wystąpił błąd " + LastExecError + "\nNie zapisano żadnej pozycji";
            return out;
        }
        QString own;
        bool other = false;
        for (; !ds.Eof(); ds.Next()) {
            // "IM." only: the invoices written from another program's invoice file ("IMP.")
            // are numbered in the firm's register and are the firm's own.
            const bool ours = ds.Str("ID").startsWith("IM.") && ds.Str("Typ") == "VAT" &&
                              ds.Str("Rej") == "FV";
            if (ours && own.isEmpty()) own = ds.Str("ID");
            else if (!ours) other = true;
        }
        // A read that breaks off ends the loop just as the last record does. Without this test an
        // existing header could be missed and inserted a second time.
        if (ds.Failed()) {
            out.error = "Wystąpił błąd " + LastExecError + "\nNie zapisano żadnej pozycji";
            return out;
        }
        // Another document blocks the number only when no header of this import holds it; with one
        // present, the row goes on to update that header.
        if (other && own.isEmpty())
            out.problems << "Wiersz " + QString::number(r.number) + ", kolumna B (Nr faktury): "
                            "numer " + r.nr + " ma już inny dokument w programie";
        // Added for refused rows too, so that existing[i] always belongs to rows[i] in the writing
        // loop.
        existing << own;
    }
    if (!out.problems.isEmpty()) return out;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i % 200 == 0 && !Step(progress, i, rows.size(), 60, 100)) return Cancelled();
        const SmallBusinessInvoiceRow& r = rows[i];
        Row columns = HeaderColumns(r);
        bool ok;
        // An empty entry means the lookup found no header to update. The result must be exactly
        // one row written; a count of 0 is treated as a failure as much as an error is.
        if (existing[i].isEmpty()) {
            columns.prepend(Row::value_type{"Wers", 0});
            columns.prepend(Row::value_type{"Anul", "N"});
            columns.prepend(Row::value_type{"ID", NewRecordId("IM")});
            ok = InsertRow("faktury", columns) == 1;
            ++out.inserted;
        } else {
            ok = UpdateRowById("faktury", columns, existing[i]) == 1;
            ++out.updated;
        }
        if (!ok) {
            // A fresh outcome is returned because out already counts rows as inserted or updated
            // that will not be kept.
            CardImportOutcome failed;
            failed.error = "Wystąpił błąd, wiersz=" + QString::number(r.number) + "  nr=" + r.nr +
                           "   " + LastExecError + "\nNie zapisano żadnej pozycji";
            return failed;
        }
    }
    // The last chance to stop: it reports 100 while the headers are still uncommitted.
    if (!Step(progress, 1, 1, 60, 100)) return Cancelled();
    if (!tx.Commit()) {
        CardImportOutcome failed;
        failed.error = "Wystąpił błąd " + LastExecError + "\nNie zapisano żadnej pozycji";
        return failed;
    }
    out.ok = true;
    return out;
}

}  // namespace trovela
