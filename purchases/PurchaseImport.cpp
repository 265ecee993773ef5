/*
 * Turns a mapped spreadsheet or a fixed-width text file into TImportRow records, and writes such
 * records as purchase lines together with their goods cards. ReadSheetRows and ParseKamsoftLines
 * gather complaints row by row and empty their row list if there is one, so a caller has to look
 * at the errors before passing rows to WriteImportedRows. Cards are fetched in bulk by LoadCards
 * before the row loops start, and the write step adds the cards it creates to the same map. The
 * text of a failed database call is taken from the shared LastExecError, so it is read straight
 * after that call.
 */
#include "purchases/PurchaseImport.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QStringDecoder>

#include "core/CodePages.h"
#include "core/ColumnBounds.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Kontrol.h"
#include "core/Spreadsheet.h"
#include "core/Values.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {
double R2(double x) { return RoundTo(2, x); }
// Bound to "Anul <> ?", so this is the mark that shuts a card out: cards with Anul equal to "T"
// are not loaded.
const QString kLive = "T";

// A number cell: empty reads as `def`; a text that is no number is an error of the row.
bool ReadNumber(const QString& text, double def, double* out) {
    // On failure *out is left untouched, so callers set it to 0 first and can go on checking the
    // rest of the row after noting the complaint.
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        *out = def;
        return true;
    }
    const std::optional<double> v = ParseTypedNumber(t);
    if (!v) return false;
    *out = *v;
    return true;
}

// What a row would write that its columns cannot keep: its texts on the line and on the goods
// card, and the line's values (a quantity and a price each within bounds can still multiply
// beyond them). "" when it fits.
QString RowBoundsProblem(const TImportRow& r) {
    // The members refer to the row's own strings without copying them. The same text is tested
    // once per table because a line and a card keep it in separate columns, whose limits need not
    // agree.
    const struct {
        const char* table;
        const char* column;
        const QString& value;
    } texts[] = {{"spec", "Kod", r.code},  {"towary", "Kod", r.code},     {"towary", "Nazw", r.name},
                 {"spec", "Kat", r.catalogue}, {"towary", "Kat", r.catalogue}, {"spec", "JM", r.unit},
                 {"towary", "JM", r.unit}, {"spec", "NVat", r.vatLabel}, {"towary", "NVat", r.vatLabel},
                 {"spec", "Wal", r.currency}, {"towary", "Wal", r.currency}};
    for (const auto& t : texts)
        if (QString p = ColumnValueProblem(t.table, t.column, t.value); !p.isEmpty()) return p;
    // The quantity is rounded to 3 places first, as the line will store it, so the product tested
    // is that of the stored quantity.
    for (double price : {r.net, r.gross})
        if (QString p = NumberProblem(RoundTo(3, r.quantity) * price, "Wartość"); !p.isEmpty()) return p;
    return {};
}

// The row's complaint about a number field that does not read: beyond what a column keeps, or no
// number at all.
QString NumberComplaint(const QString& what, const QString& text) {
    // Meant for a text that ReadNumber has just refused: if it is not out of bounds, the remaining
    // reason is that it is no number.
    return what + " \"" + text + "\"" +
           (IsNumberBeyondBounds(text) ? " jest poza zakresem" : " nie jest liczbą");
}

// The part of a goods card that the import needs, held in memory so that rows can be completed or
// priced without a query per row.
struct CardInfo {
    QString id, kod, kat, nazw, wal, nvat, jm, pkw, roCN;
    double cn1 = 0, cb1 = 0, vat = 0;
    // Empty when the card's Vat is null, which lets CompleteVat tell a missing percent from a
    // stored 0.
    QString vatText;
    // Percent markups for the sale prices 1 to 3; the character of roCN at the same position can
    // exclude a price from recalculation.
    double na[3] = {0, 0, 0};
};

// The first live card of each value of the column, read in chunks of 500 values.
bool LoadCards(const QString& column, const QStringList& values, QHash<QString, CardInfo>& out,
               const QString& warehouse = {}) {
    // Going through a set drops repeated values and loses their order, which does no harm because
    // results are found by key. With no values the loop below does not run and the answer is true
    // with nothing added.
    QStringList unique = QSet<QString>(values.begin(), values.end()).values();
    // A value longer than the column names no card (and some engines refuse to compare it).
    const std::optional<TColumnType> type = ColumnTypeOf("towary", column);
    if (type && type->kind == TColumnKind::Text && type->size > 0)
        unique.removeIf([&](const QString& v) { return v.size() > type->size; });
    // 1201 distinct values, for example, take three queries, of 500, 500 and 201 values.
    for (int from = 0; from < unique.size(); from += 500) {
        const QStringList chunk = unique.mid(from, 500);
        QStringList marks;
        // Parameters are positional: the Anul mark first, then the chunk's values, then the
        // warehouse if given. Any new condition has to add its parameter in the same order as its
        // question mark.
        QVariantList params{kLive};
        for (const QString& v : chunk) {
            marks << "?";
            params << v;
        }
        QString sql = "SELECT ID, Kod, Kat, Nazw, Wal, Vat, NVat, JM, Pkw, CN1, CB1, na1, na2, na3, "
                      "RoCN FROM " + Tab("towary") + " WHERE Anul <> ? AND " + column + " IN (" +
                      marks.join(',') + ")";
        if (!warehouse.isEmpty()) {
            sql += " AND Mag = ?";
            params << warehouse;
        }
        TDataSet ds;
        if (!OpenQuery(ds, sql + " ORDER BY ID", params)) return false;
        for (; !ds.Eof(); ds.Next()) {
            const QString key = ds.Str(column);
            // Rows arrive ordered by ID, so among cards sharing a value the one with the lowest ID
            // is kept and later ones are passed over.
            if (out.contains(key)) continue;
            CardInfo c;
            c.id = ds.Str("ID");
            c.kod = ds.Str("Kod");
            c.kat = ds.Str("Kat");
            c.nazw = ds.Str("Nazw");
            c.wal = ds.Str("Wal");
            c.vat = ds.Float("Vat");
            c.vatText = ds.Field("Vat").isNull() ? QString() : QString::number(c.vat);
            c.nvat = ds.Str("NVat");
            c.jm = ds.Str("JM");
            c.pkw = ds.Str("Pkw");
            c.cn1 = ds.Float("CN1");
            c.cb1 = ds.Float("CB1");
            c.na[0] = ds.Float("na1");
            c.na[1] = ds.Float("na2");
            c.na[2] = ds.Float("na3");
            c.roCN = ds.Str("RoCN");
            out.insert(key, c);
        }
    }
    return true;
}

// Step 5 of a row: the VAT percent and label completed from each other.
void CompleteVat(QString& percent, QString& label) {
    // With both missing, the basic rate and its label are taken. ReadSheetRows calls this after
    // the card has filled its gaps, so a VAT value on the card comes before this default.
    if (percent.isEmpty() && label.isEmpty()) {
        percent = QString::number(VatRateBasic);
        label = VatLabelBasic;
    } else if (percent.isEmpty() && label == VatLabelBasic) {
        percent = QString::number(VatRateBasic);
    } else if (percent.isEmpty() && label == VatLabelPreferential) {
        // This branch and the one above it need an empty percent; a percent that was given is not
        // replaced because of these two labels.
        percent = QString::number(VatRatePreferential);
    } else if (label.toUpper() == "NP" || label.toUpper() == "ZW") {
        // Overrides even a percent that was given. It matters when the percent column is not
        // mapped: the percent then arrives as the default "23", and a label "zw" must still bring
        // it to 0.
        percent = "0";
    } else if (!percent.isEmpty() && label.isEmpty()) {
        // A percent of "8" with no label gives the label "8%".
        label = percent + "%";
    }
}

}  // namespace

QString ImportFieldCaption(int f) {
    static const char* captions[ImpFieldCount] = {
        "Kod towaru", "Nr katalogowy", "Nazwa towaru", "Rodzaj (<b>T</b>,U)",
        "Dodać do kartoteki (<b>T</b>,N)", "Ilość", "Cena ZAKUPU NETTO", "Cena ZAKUPU BRUTTO",
        "Waluta", "Zmienić cenę sprz. (<b>T</b>,N)", "VAT (0, 8, <b>23</b>)  ",
        "Nazwa VAT (\"zw\", \"23%\")", "JM.   (szt)", "PKWiU"};
    // A field number outside 0 to ImpFieldCount - 1 gives an empty string, so the array is not
    // read out of range.
    return f >= 0 && f < ImpFieldCount ? QString::fromUtf8(captions[f]) : QString();
}

QString ImportFieldPresetColumn(int f) {
    switch (f) {
        case ImpCode: return "A";
        case ImpName: return "C";
        case ImpQuantity: return "F";
        case ImpNet: return "G";
        default: return {};
    }
}

double ImportVatPercent(const QString& label) {
    // The session's dictionary decides when there is one. Without it the percent is taken from the
    // label itself: "23%" loses its sign and reads as 23.
    if (dane) return dane->GetVatRatePercent(label);
    QString t = label;
    t.remove('%');
    return VariantToFloat(t);
}

int ImportVatKind(const QString& label) {
    if (dane) return dane->GetVatRateKind(label);
    // Without a session the three rate labels must match exactly, while "ZW" and "NP" are accepted
    // in either letter case. Other labels fall into class 4.
    if (label == VatLabelBasic) return 2;
    if (label == VatLabelPreferential) return 1;
    if (label == VatLabelZero) return 0;
    if (label.toUpper() == "ZW" || label.toUpper() == "NP") return 3;
    return 4;
}

// Works in two passes: the first collects cell texts and the keys to look up, the second completes
// each row from its card and derives prices and VAT. A bad row is still processed to its end, so
// one run reports the complaints of the whole sheet.
TImportResult ReadSheetRows(const SheetTable& sheet, const TSheetMapping& m,
                            QList<TImportRow>& rows) {
    TImportResult res;
    rows.clear();
    struct Raw {
        int r;
        QString v[ImpFieldCount];
    };
    QList<Raw> raws;
    // Indexed by ImportField, so its order must follow the enum. These values stand in for
    // unmapped columns; an empty cell of a mapped column stays empty and can be filled from the
    // card. An unmapped unit therefore gives "szt" at once, while an empty mapped one takes the
    // card's unit first.
    static const char* defaults[ImpFieldCount] = {"", "", "", "T", "T", "0", "", "",
                                                  "", "T", "23", "", "szt", ""};
    for (int r = m.firstRow; r <= m.lastRow; ++r) {
        // This concerns row 1 of the sheet, not the first row of the chosen range: with firstRow =
        // 5 nothing is skipped.
        if (r == 1 && m.skipFirstRow) continue;
        Raw raw;
        raw.r = r;
        for (int f = 0; f < ImpFieldCount; ++f) {
            const QString col = m.columns[f].trimmed();
            // Mapping rows count from 1 and Cell is asked from 0, hence r - 1.
            raw.v[f] = col.isEmpty() ? QString::fromUtf8(defaults[f])
                                     : sheet.Cell(r - 1, col);
        }
        // An unmapped currency column takes DomesticCurrency, while an empty cell in a mapped
        // column is left for the card's currency to fill.
        if (m.columns[ImpCurrency].trimmed().isEmpty()) raw.v[ImpCurrency] = DomesticCurrency;
        raw.v[ImpVatLabel] = raw.v[ImpVatLabel].trimmed();
        // With neither a code nor a catalogue number the row cannot name goods, so it is passed
        // over without a complaint, as blank rows are.
        if (raw.v[ImpCode].trimmed().isEmpty() && raw.v[ImpCatalogue].trimmed().isEmpty()) continue;
        raws << raw;
    }
    // The goods cards of the codes, and of the catalogue numbers of rows without a code.
    QStringList codes, cats;
    for (const Raw& raw : raws) {
        // The code has priority: a row that has one is not looked up by its catalogue number, even
        // if the code matches no card.
        if (!raw.v[ImpCode].trimmed().isEmpty()) codes << raw.v[ImpCode].trimmed();
        else cats << raw.v[ImpCatalogue].trimmed();
    }
    QHash<QString, CardInfo> byCode, byCat;
    // No warehouse is passed, so the completing card may come from any warehouse; the lowest ID
    // wins.
    if (!LoadCards("Kod", codes, byCode) || !LoadCards("Kat", cats, byCat)) {
        res.errors << LastExecError;
        return res;
    }
    const QString warehouse = m.warehouse.isEmpty() ? QString("1") : m.warehouse;
    for (const Raw& raw : raws) {
        TImportRow row;
        row.rowNumber = raw.r;
        row.warehouse = warehouse;
        row.code = raw.v[ImpCode].trimmed();
        row.catalogue = raw.v[ImpCatalogue].trimmed();
        row.name = raw.v[ImpName];
        // Anything other than "N", including an empty cell, means the goods go to the card file.
        row.addToCard = raw.v[ImpAddToCard].trimmed().toUpper() != "N";
        row.currency = raw.v[ImpCurrency].trimmed();
        QString percent = raw.v[ImpVatPercent].trimmed();
        QString label = raw.v[ImpVatLabel];
        row.unit = raw.v[ImpUnit].trimmed();
        row.pkw = raw.v[ImpPkw];
        const QString prefix = "Wiersz " + QString::number(raw.r) + ": ";
        double q = 0, net = 0, gross = 0;
        if (!ReadNumber(raw.v[ImpQuantity], 0, &q))
            res.errors << prefix + NumberComplaint("ilość", raw.v[ImpQuantity]);
        if (!ReadNumber(raw.v[ImpNet], 0, &net))
            res.errors << prefix + NumberComplaint("cena netto", raw.v[ImpNet]);
        if (!ReadNumber(raw.v[ImpGross], 0, &gross))
            res.errors << prefix + NumberComplaint("cena brutto", raw.v[ImpGross]);
        // Rounding comes before the comparisons with 0, so a price of 0.004 counts as no price and
        // can be replaced by the card's.
        net = R2(net);
        gross = R2(gross);
        // Points into byCode or byCat, which are not added to after loading, so the pointer holds
        // for the whole row.
        const CardInfo* card = nullptr;
        if (!row.code.isEmpty()) card = byCode.contains(row.code) ? &byCode[row.code] : nullptr;
        else card = byCat.contains(row.catalogue) ? &byCat[row.catalogue] : nullptr;
        if (card) {
            if (row.code.isEmpty()) row.code = card->kod;
            if (row.catalogue.isEmpty()) row.catalogue = card->kat;
            if (row.name.isEmpty()) row.name = card->nazw;
            // The card's prices are used only if both prices are missing; with one of them present
            // the other is derived from it below.
            if (net == 0 && gross == 0) {
                net = R2(card->cn1);
                gross = R2(card->cb1);
            }
            if (row.currency.isEmpty()) row.currency = card->wal;
            if (percent.isEmpty()) percent = card->vatText;
            if (label.isEmpty()) label = card->nvat;
            if (row.unit.isEmpty()) row.unit = card->jm;
            if (row.pkw.isEmpty()) row.pkw = card->pkw;
        }
        // The code must not stay empty if there is a catalogue number, because WriteImportedRows
        // finds and creates cards by code.
        if (row.code.isEmpty()) row.code = row.catalogue;
        if (row.name.isEmpty()) row.name = row.code + row.catalogue;
        if (row.unit.isEmpty()) row.unit = "szt";
        CompleteVat(percent, label);
        double rate = 0;
        if (!ReadNumber(percent, 0, &rate))
            res.errors << prefix + NumberComplaint("stawka VAT", percent);
        row.vatPercent = RoundTo(1, rate);
        row.vatLabel = label;
        row.vatKind = ImportVatKind(label);
        // A net price takes precedence: with net 10 and gross 15 in the sheet, the 15 is dropped
        // and the gross is worked out again from 10 and the rate. Without a net price the gross is
        // the starting point. cardBasis records the choice for the later markup of sale prices.
        if (net != 0) {
            row.net = net;
            row.gross = GrossFromNet2(net, row.vatPercent);
            row.cardBasis = "N";
        } else {
            row.gross = gross;
            row.net = NetFromGross2(gross, row.vatPercent);
            row.cardBasis = "B";
        }
        row.quantity = RoundTo(3, q);
        // The sheet gives no basis of its own, so lineBasis stays empty and the line will take the
        // document's, while its price here is the net one.
        row.lineCena = row.net;
        // Checked last, because texts filled from the card and derived prices have to fit as well
        // as those typed in the sheet.
        if (const QString p = RowBoundsProblem(row); !p.isEmpty()) res.errors << prefix + p;
        rows << row;
    }
    res.ok = res.errors.isEmpty();
    // One complaint empties the list, so a partly valid sheet cannot be written by mistake.
    if (!res.ok) rows.clear();
    return res;
}

QString FixedField(const QString& line, int from, int to) {
    if (from > line.size()) return {};
    // Both ends are included: 73 to 88 gives 16 characters starting at index 72. A line that ends
    // sooner gives a shorter text.
    return line.mid(from - 1, to - from + 1);
}

// Goes through the lines once, with start as a switch: until a "-KS" line has been met, lines are
// not read as items. Errors are gathered over the whole file, and if there are any the items are
// dropped while the invoice number and hasItems are kept.
TKamsoftFile ParseKamsoftLines(const QStringList& lines, const QString& warehouse) {
    TKamsoftFile f;
    int start = -1;
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line.startsWith("-Da")) {
            // The number stands in the line after the header, so a header on the last line leaves
            // it unchanged; a later "-Da" header replaces an earlier number.
            if (i + 1 < lines.size()) f.invoiceNumber = FixedField(lines[i + 1], 73, 88).trimmed();
            continue;
        }
        if (line.startsWith("-KS")) {
            // A marker on the very first line does not open the item section.
            if (i > 0) {
                start = i;
                f.hasItems = true;
            }
            continue;
        }
        if (start < 0 || line.startsWith(".")) continue;
        TImportRow row;
        row.rowNumber = i + 1;
        row.code = FixedField(line, 2, 14).trimmed();
        // Only trailing spaces are cut, so leading ones stay in the name. A line whose name field
        // is blank is not an item and is skipped before its numbers are read.
        QString name = FixedField(line, 15, 71);
        while (name.endsWith(' ')) name.chop(1);
        row.name = name;
        if (row.name.isEmpty()) continue;
        const QString prefix = "Wiersz " + QString::number(i + 1) + ": ";
        // A blank field reads as 0. An unreadable one adds a complaint and also gives 0, so the
        // other fields of the line are still checked.
        auto number = [&](int from, int to, const char* what, int decimals) {
            const QString t = FixedField(line, from, to).trimmed();
            double v = 0;
            if (!ReadNumber(t, 0, &v)) f.errors << prefix + NumberComplaint(what, t);
            return RoundTo(decimals, v);
        };
        row.net = number(84, 95, "cena netto", 2);
        row.quantity = number(96, 105, "ilość", 3);
        const QString vat = FixedField(line, 106, 109).trimmed();
        row.vatPercent = number(106, 109, "stawka VAT", 1);
        row.pkw = FixedField(line, 152, 168).trimmed();
        row.gross = number(182, 193, "cena brutto", 2);
        const QString basis = FixedField(line, 194, 194);
        row.lineBasis = basis;
        row.cardBasis = basis == "N" ? "N" : basis;
        // The line's price follows its basis mark: net for "N", gross for anything else.
        row.lineCena = basis == "N" ? row.net : row.gross;
        row.vatLabel = vat + "%";
        row.vatKind = ImportVatKind(row.vatLabel);
        row.unit = "szt";
        row.currency = "PLN";
        row.warehouse = warehouse.isEmpty() ? QString("1") : warehouse;
        if (const QString p = RowBoundsProblem(row); !p.isEmpty()) f.errors << prefix + p;
        f.items << row;
    }
    if (!f.errors.isEmpty()) f.items.clear();
    return f;
}

bool ReadTextLines(const QString& path, QStringList& lines, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = "Nie można otworzyć pliku " + path;
        return false;
    }
    const QByteArray bytes = file.readAll();
    // The bytes are tried as UTF-8 first because text in windows-1250 seldom passes: its "ł" is
    // the single byte B3, which is invalid UTF-8 after a plain letter. The whole file is then
    // decoded again, not just the bad part.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) text = FromWindows1250(bytes);
    // A carriage return left at the end would count as a character when fields are cut by
    // position.
    text.replace("\r\n", "\n");
    lines = text.split('\n');
    // A closing line break makes split return one more, empty entry: "a\nb\n" gives three and two
    // are kept. An empty file gives no lines.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return true;
}

// Prepares cards and lines in memory, then opens the transaction, makes sure of the dictionary
// entries and hands the lines to the draft along with a callback that stores the card of each
// line. A failure returns before the commit, with ok still false.
TImportResult WriteImportedRows(const QList<TImportRow>& rows, const TImportTarget& t,
                                TPurchaseDraft& draft) {
    TImportResult res;
    if (!Fkontrol) {
        res.errors << "Brak usług wspólnych";
        return res;
    }
    // The cards of the codes, read once; new cards join the map as they are made.
    QStringList codes;
    for (const TImportRow& r : rows) codes << r.code;
    QHash<QString, CardInfo> cards;
    const bool multi = MultiWarehouse == "T";
    if (!multi) {
        if (!LoadCards("Kod", codes, cards)) {
            res.errors << LastExecError;
            return res;
        }
    } else {
        // With several warehouses the same code may stand on a different card in each, so the
        // codes are looked up warehouse by warehouse.
        QHash<QString, QStringList> perWarehouse;
        for (const TImportRow& r : rows) perWarehouse[r.warehouse] << r.code;
        for (auto it = perWarehouse.begin(); it != perWarehouse.end(); ++it) {
            QHash<QString, CardInfo> one;
            if (!LoadCards("Kod", it.value(), one, it.key())) {
                res.errors << LastExecError;
                return res;
            }
            // The separator keeps joined keys apart: without it warehouse "1" with code "23" and
            // warehouse "12" with code "3" would both be "123". The key lambda below must build
            // the same form.
            for (auto c = one.begin(); c != one.end(); ++c) cards.insert(it.key() + '\x1f' + c.key(), c.value());
        }
    }
    auto key = [&](const TImportRow& r) { return multi ? r.warehouse + '\x1f' + r.code : r.code; };

    QList<TPurchaseLine> lines;
    lines.reserve(rows.size());
    // One line is made per row in the same order; the store callback depends on that to pair them
    // again.
    for (const TImportRow& r : rows) {
        TPurchaseLine l;
        l.ID = NewRecordId("IMPZ");
        l.NrR = t.nrR;
        l.Typ = t.docKind;
        l.TU = "T";
        l.Alias = t.supplierAlias;
        l.Data = t.docDate;
        l.Mag = r.warehouse.isEmpty() ? QString("1") : r.warehouse;
        l.Kod = r.code;
        l.Nazw = r.name;
        l.Kat = r.catalogue;
        l.JM = r.unit;
        l.il = RoundTo(3, r.quantity);
        l.Vat = r.vatPercent;
        l.NVat = r.vatLabel;
        l.stVAT = r.vatKind;
        l.CN = R2(r.net);
        l.CB = R2(r.gross);
        l.Cz = R2(r.net);
        l.Cena = R2(r.lineCena);
        l.NB = r.lineBasis.isEmpty() ? t.basis : r.lineBasis;
        // RowBoundsProblem does not test this text, so it is cut to 30 characters here.
        l.PKW = r.pkw.left(30);
        l.Wal = r.currency;
        l.Kurs = 1;
        l.przel = 1;
        lines << l;
    }
    int index = 0;
    auto store = [&](const TPurchaseLine& l) {
        // Rows are matched to lines by counting calls, so AddLines has to call this once per line
        // and in list order. The count moves on before the test below, so a row that leaves the
        // card file alone does not shift the following ones.
        const TImportRow& r = rows[index++];
        if (!r.addToCard) return true;
        const QString k = key(r);
        auto it = cards.find(k);
        if (it == cards.end()) {
            CardInfo c;
            c.id = NewRecordId("T");
            c.roCN = "NNNN";
            if (InsertRow("towary", {{"ID", c.id},        {"Kod", l.Kod},
                                     {"Kat", l.Kat},      {"Nazw", l.Nazw},
                                     {"Mag", l.Mag},      {"Alias", t.supplierAlias},
                                     {"Gr", QString()},   {"Pr", QString()},
                                     {"TU", QString("T")}, {"BO", 0.0},
                                     {"PZ", 0.0},         {"RO", 0.0},
                                     {"Rez", 0.0},        {"STAN", 0.0},
                                     {"iNET", QString("N")}, {"Opis", QString()},
                                     {"Vat", r.vatPercent}, {"NVat", r.vatLabel},
                                     {"stVAT", r.vatKind}, {"JM", r.unit},
                                     {"Wal", r.currency}, {"NA", QString("N")},
                                     {"WG", QString("N")}, {"Cz", R2(r.net)},
                                     {"CzB", R2(r.gross)}, {"Cd", R2(r.net)},
                                     {"CN1", R2(r.net)},  {"CB1", R2(r.gross)},
                                     {"RoCN", c.roCN},    {"Akt", QString("T")},
                                     {"Anul", QString("N")}, {"Wers", 0}}) != 1)
                return false;
            // A later row with the same code finds this entry and updates the new card instead of
            // inserting a second one. Its markups are 0 here, so that update leaves CN1 and CB1 as
            // the first row set them.
            cards.insert(k, c);
            Fkontrol->AddGoodsToLists(l.Kod, l.Nazw, l.Kat);
            return true;
        }
        const CardInfo& c = it.value();
        Row set{{"Cz", R2(r.net)}, {"CzB", R2(r.gross)}, {"Cd", R2(r.net)}};
        for (int k2 = 0; k2 < 3; ++k2) {
            const double na = R2(c.na[k2]);
            // A price without a markup, or with "M" at its position in RoCN, keeps its value.
            // "NMNN" holds back the second price only.
            if (na == 0 || c.roCN.mid(k2, 1) == "M") continue;
            double cn, cb;
            // The markup is applied to the side the row was priced from, and the other side
            // follows by VAT. A net of 10.00 with a markup of 25 gives CN 12.50; on a gross basis
            // 20.00 gives CB 25.00.
            if (r.cardBasis == "N") {
                cn = R2((na / 100 + 1) * R2(r.net));
                cb = GrossFromNet2(cn, r.vatPercent);
            } else {
                cb = R2((na / 100 + 1) * R2(r.gross));
                cn = NetFromGross2(cb, r.vatPercent);
            }
            const QString n = QString::number(k2 + 1);
            set << Row{{"CN" + n, cn}, {"CB" + n, cb}};
        }
        set << Row{{"Wal", r.currency}, {"Akt", QString("T")}};
        // Exactly one card must change; a card gone since it was loaded counts as a failure.
        return UpdateRowById("towary", set, c.id) == 1;
    };
    Transaction tx;
    if (!tx.Started()) {
        res.errors << LastExecError;
        return res;
    }
    // Sets make each unit and warehouse go to the dictionary once, however many rows share it. An
    // empty warehouse becomes "1", just as on the lines.
    QSet<QString> units, warehouses;
    for (const TImportRow& r : rows) {
        units.insert(r.unit);
        warehouses.insert(r.warehouse.isEmpty() ? QString("1") : r.warehouse);
    }
    for (const QString& u : units)
        if (!u.trimmed().isEmpty() && !Fkontrol->EnsureDictionaryEntry("JM", u)) {
            res.errors << LastExecError;
            return res;
        }
    for (const QString& w : warehouses)
        if (!Fkontrol->EnsureDictionaryEntry("MG", w)) {
            res.errors << LastExecError;
            return res;
        }
    // Commit is reached only if the lines and their cards were all accepted.
    if (!draft.AddLines(lines, store) || !tx.Commit()) {
        res.errors << LastExecError;
        return res;
    }
    res.ok = true;
    res.written = int(lines.size());
    return res;
}

}  // namespace trovela
