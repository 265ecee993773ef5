/*
 * Turns a price sheet into updates of existing goods cards in two stages. PriceRows reads the
 * chosen columns into plain rows, noting numbers out of range; ImportPriceRows refuses the list if
 * a row carries such a problem, otherwise matches rows to cards in memory and writes the changes
 * in one transaction. Both report to the same progress callback, the first over 0 to 30 percent
 * and the second over 30 to 100. Rows that match no card are listed rather than added, and
 * WriteNotLoadedLog can save such a list to disk.
 */
#include "exchange/import/PriceImport.h"

#include <QHash>
#include <QSaveFile>

#include "core/CodePages.h"
#include "core/ColumnBounds.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Texts.h"
#include "core/Values.h"
#include "exchange/import/ExcelApplication.h"

namespace trovela {

namespace {

// The values index both PriceSheetMap and the chosen cells, so the order here must follow the map.
// Price k (0 to 9) is field PFirstPrice + k, that is fields 6 to 15.
enum PriceField { PCode, PCatalogue, PBarcode, PName, PDescription, PWarehouse, PFirstPrice };

// Net and gross alternate: an even index is a net price and the next odd one its gross. The order
// must match the price rows of PriceSheetMap, because the same k indexes both.
const char* const PriceColumnNames[10] = {"Cz",  "CzB", "CN1", "CB1", "CN2",
                                          "CB2", "CN3", "CB3", "CN4", "CB4"};

// Maps done/total onto the from..to share of the bar: 500 of 1000 over 30 to 100 gives 30 + 35 =
// 65. A total of 0 reports the end of the share, and without a callback the work simply goes on.
// False means cancel.
bool Step(const CardImportProgress& progress, qsizetype done, qsizetype total, int from, int to) {
    if (!progress) return true;
    return progress(total > 0 ? from + int((qint64(to - from) * done) / total) : to);
}

PriceImportOutcome Cancelled() {
    PriceImportOutcome out;
    out.cancelled = true;
    out.error = "Przerwano import; nie zapisano żadnej pozycji";
    return out;
}

QString Label(int field) {
    QString l = StripHtmlTags(PriceSheetMap().value(field).label).trimmed();
    return l.startsWith(u'*') ? l.mid(1).trimmed() : l;
}

// A goods card as the import sees and changes it.
struct PriceCard {
    QString id, name, description;
    double vat = 0;
    double prices[10] = {};
};

// The separator keeps column and value apart, so equal texts in Kod and KK stay different keys.
// The warehouse takes part only when MultiWarehouse is "T"; otherwise cards of different
// warehouses share a key.
QString Key(const QString& column, const QString& value, const QString& warehouse) {
    QString k = column + QChar(0x1F) + value;
    if (MultiWarehouse == "T") k += QChar(0x1F) + warehouse;
    return k;
}

}  // namespace

// PriceRows takes only the number of rows and the labels from here; the column letters it reads
// come from the caller's choice.
const QList<CardMapRow>& PriceSheetMap() {
    static const QList<CardMapRow> map = {
        {"Kod towaru", "A"},
        {"Nr katalogowy", ""},
        {"Kod kreskowy", ""},
        {"Nazwa towaru", ""},
        {"Opis towaru", ""},
        {"Nr magazynu", ""},
        {"Cena ZAKUPU NETTO", "B"},
        {"Cena ZAKUPU BRUTTO", "C"},
        {"Cena sprz. NETTO (1)", "D"},
        {"Cena sprz. BRUTTO (1)", "E"},
        {"Cena sprz. NETTO (2)", ""},
        {"Cena sprz. BRUTTO (2)", ""},
        {"Cena sprz. NETTO (3)", ""},
        {"Cena sprz. BRUTTO (3)", ""},
        {"Cena sprz. NETTO (4)", ""},
        {"Cena sprz. BRUTTO (4)", ""},
    };
    return map;
}

QList<PriceSourceRow> PriceRows(const ExcelApplication& sheet, const PriceImportChoice& c,
                                const CardImportProgress& progress, bool* cancelled) {
    if (cancelled) *cancelled = false;
    QList<PriceSourceRow> out;
    QStringList columns;
    for (int f = 0; f < PriceSheetMap().size(); ++f) {
        // A letter that ColumnIndex rejects becomes an empty string, which the reading below
        // treats as a field not supplied.
        const QString col = c.cells.value(f).trimmed().toUpper();
        columns << (ColumnIndex(col) >= 0 ? col : QString());
    }
    // Rows past the sheet's last filled row hold nothing: each is read as empty cells.
    const int last = std::min(c.lastRow, std::max(c.firstRow - 1, sheet.LastRow()));
    // When the sheet ends before the first chosen row, last falls below first and the loop does
    // not run: first row 5 with 3 filled rows gives last = 4.
    const int first = std::max(1, c.firstRow);
    for (int r = first; r <= last; ++r) {
        if ((r - first) % 1000 == 0 && !Step(progress, r - first, last - first + 1, 0, 30)) {
            if (cancelled) *cancelled = true;
            return {};
        }
        PriceSourceRow row;
        row.number = r;
        const QString n = QString::number(r);
        auto text = [&](int f) { return columns[f].isEmpty() ? QString() : sheet.Text(columns[f] + n); };
        // Only the name, description and warehouse are recoded; the three keys are read as they
        // stand.
        auto plain = [&](int f) {
            const QString t = text(f);
            return c.recode ? DosTextToAnsi(t) : t;
        };
        row.code = VariantToStr(text(PCode));
        row.catalogue = VariantToStr(text(PCatalogue));
        row.barcode = VariantToStr(text(PBarcode));
        row.name = plain(PName);
        row.description = plain(PDescription);
        row.warehouse = plain(PWarehouse);
        for (int k = 0; k < 10; ++k) {
            const int f = PFirstPrice + k;
            if (columns[f].isEmpty()) continue;
            const QVariant v = sheet.Value(columns[f] + n);
            // A numeric cell skips this text test and has its range judged by NumberProblem after
            // rounding. A rejected price is noted with its row and column, and reading continues,
            // so one pass gathers the problems of the whole sheet.
            if (v.typeId() != QMetaType::Double && IsNumberBeyondBounds(v.toString().trimmed())) {
                row.problems << "Wiersz " + n + ", kolumna " + columns[f] + " (" + Label(f) +
                                    "): liczba „" + v.toString().trimmed() + "” poza zakresem";
                continue;
            }
            const double d = VariantRound2(v);
            if (const QString p = NumberProblem(d, Label(f)); !p.isEmpty()) {
                row.problems << "Wiersz " + n + ", kolumna " + columns[f] + ": " + p;
                continue;
            }
            // Only a price above 0 is given; 0, a negative price and a text that is no number
            // leave the card's price as it is.
            row.prices[k] = d > 0 ? d : 0;
        }
        out << row;
    }
    return out;
}

PriceImportOutcome ImportPriceRows(const QList<PriceSourceRow>& rows,
                                   const CardImportProgress& progress) {
    PriceImportOutcome out;
    // Checked before the transaction opens: a single bad number in one row stops the whole import,
    // and the problems are returned together.
    for (const PriceSourceRow& r : rows) out.problems << r.problems;
    if (!out.problems.isEmpty()) return out;

    Transaction tx;
    if (!tx.Started()) {
        out.error = "Wystąpił błąd " + LastExecError;
        return out;
    }
    // Every live card once, by each of its three keys; the first card (by ID) of a key wins.
    QList<PriceCard> cards;
    QHash<QString, int> byKey;
    {
        TDataSet ds;
        if (!OpenQuery(ds, "SELECT ID, Kod, Kat, KK, Mag, Nazw, Opis, Vat, Cz, CzB, CN1, CB1, CN2, "
                           "CB2, CN3, CB3, CN4, CB4 FROM " +
                               Tab("towary") + " WHERE COALESCE(Anul, '') <> 'T' ORDER BY ID")) {
            out.error = "Wystąpił błąd " + LastExecError;
            return out;
        }
        for (; !ds.Eof(); ds.Next()) {
            PriceCard card;
            card.id = ds.Str("ID");
            card.name = ds.Str("Nazw");
            card.description = ds.Str("Opis");
            card.vat = ds.Float("Vat");
            for (int k = 0; k < 10; ++k) card.prices[k] = ds.Float(PriceColumnNames[k]);
            // Keys hold positions in the list, not pointers, since the list may move its items
            // while it grows.
            const int index = int(cards.size());
            cards << card;
            const QString mag = ds.Str("Mag");
            for (const char* column : {"Kod", "Kat", "KK"}) {
                const QString value = ds.Str(column);
                const QString k = Key(column, value, mag);
                // Without the contains test, insert would replace the earlier card and the last
                // one would win.
                if (!value.isEmpty() && !byKey.contains(k)) byKey.insert(k, index);
            }
        }
        if (ds.Failed()) {
            out.error = "Wystąpił błąd " + LastExecError;
            return out;
        }
    }
    int loaded = 0;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i % 500 == 0 && !Step(progress, i, rows.size(), 30, 100)) return Cancelled();
        const PriceSourceRow& r = rows[i];
        QString column, value;
        // The first filled key decides alone. A row whose code is unknown is not tried again by
        // catalogue number or barcode.
        if (!r.code.isEmpty()) column = "Kod", value = r.code;
        else if (!r.catalogue.isEmpty()) column = "Kat", value = r.catalogue;
        else if (!r.barcode.isEmpty()) column = "KK", value = r.barcode;
        const auto found = column.isEmpty() ? byKey.constEnd()
                                            : byKey.constFind(Key(column, value, r.warehouse));
        if (found == byKey.constEnd()) {
            out.notLoaded << "Wiersz " + QString::number(r.number) + "  " + r.warehouse + "  " +
                                 r.name + "  " + r.description;
            continue;
        }
        // Changes go into the cached card too, so a later row for the same card is compared with
        // what this one has set.
        PriceCard& card = cards[*found];
        Row set;
        if (!r.name.isEmpty() && r.name != VariantToStr(card.name)) {
            card.name = VariantToStr(r.name).left(150);
            set.append(Row::value_type{"Nazw", card.name});
        }
        if (!r.description.isEmpty() && r.description != VariantToStr(card.description)) {
            card.description = VariantToStr(r.description);
            set.append(Row::value_type{"Opis", card.description});
        }
        double* p = card.prices;
        auto put = [&](int k, double value) {
            p[k] = value;
            set.append(Row::value_type{PriceColumnNames[k], value});
        };
        const double pn = r.prices[0], pg = r.prices[1];
        const double r1 = RoundTo(1, card.vat), r2 = RoundTo(2, card.vat);
        // Purchase prices given in the sheet are written only if they differ from the card's
        // rounded ones. When just one of the pair is given, the other is recomputed from it and
        // the card's VAT rate, even if the given one is unchanged.
        if (pn > 0 && pn != RoundTo(2, p[0])) put(0, pn);
        if (pg > 0 && pg != RoundTo(2, p[1])) put(1, pg);
        if (pn > 0 && pg == 0) put(1, GrossFromNet2(pn, r1));
        if (pn == 0 && pg > 0) put(0, NetFromGross2(pg, r1));
        for (int level = 0; level < 4; ++level) {
            // Level 2 gives kn = 6 and kg = 7, the columns CN3 and CB3. If both prices are given,
            // both are stored as they are, without checking one against the other.
            const int kn = 2 + 2 * level, kg = kn + 1;
            const double sn = r.prices[kn], sg = r.prices[kg];
            if (sn > 0) put(kn, sn);
            if (sg > 0) put(kg, sg);
            if (sg == 0 && sn > 0) put(kg, GrossFromNet2(sn, r2));
            if (sn == 0 && sg > 0) put(kn, NetFromGross2(sg, r2));
        }
        // Set for every matched row, so the update is never empty even when name, description and
        // prices bring nothing new.
        set.append(Row::value_type{"Akt", "T"});
        if (UpdateRowById("towary", set, card.id) != 1) {
            out.error = "Wystąpił błąd, wiersz=" + QString::number(r.number) + "  kod=" + r.code +
                        "   " + LastExecError + "\nNie zapisano żadnej pozycji";
            out.notLoaded.clear();
            return out;
        }
        // Counts rows, not cards: two rows for one card add 2. The outcome receives the number
        // only after the commit.
        ++loaded;
    }
    // The last chance to cancel; it reports 100 percent before the commit.
    if (!Step(progress, 1, 1, 30, 100)) return Cancelled();
    if (!tx.Commit()) {
        out.error = "Wystąpił błąd " + LastExecError + "\nNie zapisano żadnej pozycji";
        out.notLoaded.clear();
        return out;
    }
    out.updated = loaded;
    out.ok = true;
    return out;
}

// QSaveFile replaces the target only on commit, so a failed open or a short write leaves an
// earlier file at this path untouched. The error pointer may be null.
bool WriteNotLoadedLog(const QString& path, const QStringList& lines, QString* error) {
    QSaveFile f(path);
    QByteArray bytes;
    for (const QString& l : lines) bytes += ToWindows1250(l) + "\r\n";
    if (f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit()) return true;
    if (error) *error = f.errorString();
    return false;
}

}  // namespace trovela
