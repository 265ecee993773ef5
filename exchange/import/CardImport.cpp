/*
 * Turns the rows of a spreadsheet or a separated text file into goods cards in towary and clients
 * in klienci. SheetRows and TextRows bring either source into the same CardSourceRow form by the
 * user's column map, and ImportGoodsRows or ImportClientRows go on from there. Both importers
 * first check the whole file and plan the rows to write, then write the plans in one transaction,
 * updating a live card found by its key and inserting the others. A single problem in the check
 * ends the import before the transaction starts. Every exit before Commit counts on the
 * Transaction undoing what was written.
 */
#include "exchange/import/CardImport.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QStringDecoder>

#include "core/CodePages.h"
#include "core/ColumnBounds.h"
#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Kontrol.h"
#include "core/Spreadsheet.h"
#include "core/Texts.h"
#include "core/Values.h"

namespace trovela {

namespace {

// ByField takes the tags and a leading asterisk off the label again before it is used in a
// message.
QString Req(const char* label) { return QString(RequiredMark) + QString::fromUtf8(label); }

// The fields of a goods row, whatever the map.
enum GoodsField {
    // These values index the lists in FieldValues, so GoodsFieldCount has to stay last: it gives
    // their length.
    GCode, GName, GNameCont, GWarehouse, GUnit, GVatRate, GVatLabel, GPkwiu, GSaleNet1,
    GSaleGross1, GBuyNet, GBuyGross, GStock, GProducer, GCatalogue, GGroup, GDescription,
    GCurrency, GSaleNet2, GSaleGross2, GSaleNet3, GSaleGross3, GSaleNet4, GSaleGross4,
    GForeignPrice, GName2, GBarcode, GoodsFieldCount
};
// The field of each row of the spreadsheet map and of the text map.
const GoodsField SheetGoodsFields[] = {
    GCode,     GName,       GWarehouse,  GUnit,       GVatRate,    GVatLabel,   GPkwiu,
    GSaleNet1, GSaleGross1, GBuyNet,     GBuyGross,   GStock,      GProducer,   GCatalogue,
    GGroup,    GDescription, GCurrency,  GSaleNet2,   GSaleGross2, GSaleNet3,   GSaleGross3,
    GSaleNet4, GSaleGross4, GForeignPrice, GNameCont, GName2,      GBarcode};
// Entry r belongs to row r of GoodsTextMap, so the two must be changed together. The order differs
// from the spreadsheet's, where the third row is GWarehouse and not GNameCont. GName2 and GBarcode
// have no row here and stay unmapped for text files.
const GoodsField TextGoodsFields[] = {
    GCode,       GName,       GNameCont,   GWarehouse,  GUnit,     GVatRate,    GVatLabel,
    GPkwiu,      GSaleNet1,   GSaleGross1, GBuyNet,     GBuyGross, GStock,      GProducer,
    GCatalogue,  GGroup,      GDescription, GCurrency,  GSaleNet2, GSaleGross2, GSaleNet3,
    GSaleGross3, GSaleNet4,   GSaleGross4, GForeignPrice};

// As with the goods, the values are list indexes and the count must stay last.
enum ClientField {
    CNip, CShort, CFull, CFullCont, CFullCont2, CStreet, CCity, CPostal, CRegon, CPhone, CFax,
    CMobile, CWww, CMail, CBank, CAccount, CArea, CGroup, CPerson, CDiscount, CPayForm, CDays,
    CAgent, CNote, ClientFieldCount
};
// Follows ClientSheetMap row by row. CFullCont2, CWww and CDiscount are missing here, so a
// spreadsheet leaves those fields empty and unmapped.
const ClientField SheetClientFields[] = {CNip,   CShort,  CFull,   CFullCont, CStreet, CCity,
                                         CPostal, CRegon,  CPhone,  CFax,      CMobile, CMail,
                                         CBank,  CAccount, CArea,   CGroup,    CPerson, CPayForm,
                                         CDays,  CAgent,  CNote};
// Follows ClientTextMap row by row. CGroup, CAgent and CNote are missing, so a text file adds
// nothing to the dictionaries of client groups and agents.
const ClientField TextClientFields[] = {CNip,     CShort,   CFull,    CStreet,    CCity,
                                        CPostal,  CRegon,   CPhone,   CFax,       CMobile,
                                        CWww,     CMail,    CBank,    CAccount,   CArea,
                                        CPerson,  CFullCont, CFullCont2, CDiscount, CPayForm,
                                        CDays};

// The values of a source row by field.
struct FieldValues {
    // The four lists run in parallel, with one entry for each field of the enum.
    QStringList value;
    // True when the user gave the field a column, even if the cell is empty. It separates "not in
    // this file" from "empty in this file", which decides what an update may overwrite.
    QList<bool> mapped;
    QStringList column;  // the letter or position, for the messages
    QStringList label;
    QString Get(int f) const { return value.value(f); }
    bool Mapped(int f) const { return mapped.value(f); }
};

// Moves the values from the order of the map to the order of the enum. In the spreadsheet map the
// third row is the warehouse, so its value at index 2 goes to index 3, GWarehouse. N comes from
// the table passed in, so the loop covers exactly its rows.
template <class Field, size_t N>
FieldValues ByField(const CardSourceRow& row, const Field (&fields)[N], int count,
                    const QList<CardMapRow>& map) {
    FieldValues v;
    // Every field gets an entry first, because the loop below writes by index and the table may
    // not name all the fields.
    for (int i = 0; i < count; ++i) {
        v.value << QString();
        v.mapped << false;
        v.column << QString();
        v.label << QString();
    }
    for (size_t r = 0; r < N; ++r) {
        const int f = fields[r];
        v.value[f] = row.values.value(int(r));
        v.mapped[f] = row.mapped.value(int(r));
        v.column[f] = row.columns.value(int(r));
        v.label[f] = StripHtmlTags(map.value(int(r)).label).trimmed();
        if (v.label[f].startsWith(u'*')) v.label[f] = v.label[f].mid(1).trimmed();
    }
    return v;
}

// Gives for example "Wiersz 7, kolumna H (Cena sprz. NETTO (1)): ..."; the column or the label is
// left out when there is none.
QString RowProblem(int number, const FieldValues& v, int f, const QString& text) {
    QString where = "Wiersz " + QString::number(number);
    if (!v.column.value(f).isEmpty()) where += ", kolumna " + v.column.value(f);
    if (!v.label.value(f).isEmpty()) where += " (" + v.label.value(f) + ")";
    return where + ": " + text;
}

// A number of the file: empty gives 0; a text that is no number, or beyond what a column keeps,
// is a problem.
bool ReadNumber(const FieldValues& v, int f, int number, double* out, QStringList* problems,
                bool mayBeNegative = false) {
    const QString t = v.Get(f).trimmed();
    *out = 0;
    if (t.isEmpty()) return true;
    // Asked before parsing, so that a number that is too large is reported as out of range and not
    // as text that is no number.
    if (IsNumberBeyondBounds(t)) {
        *problems << RowProblem(number, v, f, "liczba „" + t + "” poza zakresem");
        return false;
    }
    const std::optional<double> d = ParseTypedNumber(t);
    if (!d) {
        *problems << RowProblem(number, v, f, "„" + t + "” nie jest liczbą");
        return false;
    }
    // ImportGoodsRows allows a negative value for the stock only; prices and the clients' discount
    // must be 0 or more.
    if (!mayBeNegative && *d < 0) {
        *problems << RowProblem(number, v, f, "wartość nie może być ujemna");
        return false;
    }
    *out = *d;
    return true;
}

QString Cut(const QString& s, int n) { return VariantToStr(s).left(n); }

QString Recoded(const QString& s, bool recode) { return recode ? DosTextToAnsi(s) : s; }

// Fifteen significant digits without trailing zeros: 23.0 becomes "23", the form DeriveGoodsVat
// compares with and puts before the percent sign.
QString NumberText(double d) { return QString::number(d, 'g', 15); }

// Keys of the live cards: goods by code (and warehouse), clients by tax id and short name.
QString GoodsKey(const QString& code, const QString& warehouse) {
    // The separator keeps code "A1" in warehouse "2" apart from code "A" in warehouse "12", which
    // would both read "A12" if simply joined. With a single warehouse the code alone is the key.
    return MultiWarehouse == "T" ? code + QChar(0x1F) + warehouse : code;
}
// Leaves only letters and digits, in capitals, so "526-000-12-46" and "5260001246" are the same
// client. A text of punctuation alone gives an empty key, which counts as no tax number.
QString NipKey(const QString& nip) {
    QString out;
    for (QChar c : nip)
        if (c.isLetterOrNumber()) out += c.toUpper();
    return out;
}

// What the write pass needs of a card already stored: its ID for the update, and its rate to
// complete prices when the file gives no VAT.
struct GoodsCard {
    QString id;
    double vat = 0;
};

// False means that the user has cancelled. The percentage is spread between from and to: 200 of
// 400 done between 30 and 100 gives 30 + 70 * 200 / 400 = 65. A total of 0 reports the end of the
// range, which avoids dividing by zero, and the 64-bit product cannot overflow for large files.
bool Step(const CardImportProgress& progress, int done, int total, int from, int to) {
    if (!progress) return true;
    const int percent = total > 0 ? from + int((qint64(to - from) * done) / total) : to;
    return progress(percent);
}

// Starts from an empty outcome, so neither counts nor problems gathered so far are reported after
// a cancel.
CardImportOutcome Cancelled() {
    CardImportOutcome out;
    out.cancelled = true;
    out.error = "Przerwano import; nie zapisano żadnej pozycji";
    return out;
}

// Blank values are passed over and the first failure stops the rest. Without a Fkontrol nothing is
// entered and the result is still true, so the cards can be imported without the dictionaries.
bool EnsureEntries(const QString& kind, const QSet<QString>& values, QString* error) {
    for (const QString& v : values) {
        if (v.trimmed().isEmpty()) continue;
        bool ok = Fkontrol ? Fkontrol->EnsureDictionaryEntry(kind, v) : true;
        if (!ok) {
            *error = LastExecError;
            return false;
        }
    }
    return true;
}

}  // namespace

// ---- maps --------------------------------------------------------------------------------------

const QList<CardMapRow>& GoodsSheetMap() {
    // The order of the rows is shared with SheetGoodsFields and with the stored maps, which number
    // the cells by position. A row put in the middle would shift the meaning of settings already
    // saved.
    static const QList<CardMapRow> map = {
        {Req("Kod towaru"), "A"},
        {Req("Nazwa towaru"), "B"},
        {"Nr magazynu", "C"},
        {"Jednostka miary", "D"},
        {"VAT (0, 8, 23) - jako liczba", "E"},
        {"Nazwa VAT (\"zw\", \"23%\") - jako znaki", ""},
        {"PKWiU", "G"},
        {"Cena sprz. NETTO (1)", "H"},
        {"Cena sprz. BRUTTO (1)", "I"},
        {"Cena ZAKUPU NETTO", "J"},
        {"Cena ZAKUPU BRUTTO", "K"},
        {QString::fromUtf8("Ilość na magazynie"), "L"},
        {"Producent", ""},
        {"Nr katalogowy", ""},
        {"Grupa towarowa", ""},
        {"Opis towaru", ""},
        {"Waluta", ""},
        {"Cena sprz. NETTO (2)", ""},
        {"Cena sprz. BRUTTO (2)", ""},
        {"Cena sprz. NETTO (3)", ""},
        {"Cena sprz. BRUTTO (3)", ""},
        {"Cena sprz. NETTO (4)", ""},
        {"Cena sprz. BRUTTO (4)", ""},
        {"Cena dewizowa", ""},
        {"Nazwa (cd)", ""},
        {QString::fromUtf8("Nazwa w 2-im języku"), ""},
        {"Kod kreskowy", ""},
    };
    return map;
}

const QList<CardMapRow>& GoodsTextMap() {
    // The presets here are field positions counted from 1, not column letters as in the
    // spreadsheet map.
    static const QList<CardMapRow> map = {
        {"Kod towaru", "1"},
        {"Nazwa towaru", "2"},
        {"Nazwa towaru (cd)", ""},
        {"Nr magazynu", ""},
        {"Jednostka miary", ""},
        {"VAT (0, 8, 23) - jako liczba", ""},
        {"Nazwa VAT (\"zw\", \"23%\") -jako nazwa", ""},
        {"PKWiU", ""},
        {"Cena SPRZ. NETTO (1)", ""},
        {"Cena SPRZ. BRUTTO (1)", ""},
        {"Cena ZAKUPU NETTO", ""},
        {"Cena ZAKUPU BRUTTO", ""},
        {QString::fromUtf8("Ilość na magazynie"), ""},
        {"Producent", ""},
        {"Nr katalogowy", ""},
        {"Grupa towarowa", ""},
        {"Opis towaru", ""},
        {"Waluta", ""},
        {"Cena NETTO (2)", ""},
        {"Cena BRUTTO (2)", ""},
        {"Cena NETTO (3)", ""},
        {"Cena BRUTTO (3)", ""},
        {"Cena NETTO (4)", ""},
        {"Cena BRUTTO (4)", ""},
        {"Cena dewizowa", ""},
    };
    return map;
}

const QList<CardMapRow>& ClientSheetMap() {
    static const QList<CardMapRow> map = {
        {"NIP", "A"},
        {Req("Nazwa skrócona"), "B"},
        {Req("Nazwa pelna"), "C"},
        {"Nazwa pelna (cd.)", ""},
        {"Ulica", "E"},
        {"Miasto", "F"},
        {"Kod pocztowy", "G"},
        {"Regon", ""},
        {"Telefon", ""},
        {"Fax", ""},
        {"Telefon kom.", ""},
        {"E-mail", ""},
        {"Bank", ""},
        {"Nr konta", ""},
        {"Obszar", ""},
        {"Grupa", ""},
        {"Osoba", ""},
        {QString::fromUtf8("Forma płatności"), ""},
        {"Liczba dni", ""},
        {"Akwizytor", ""},
        {"Notatka", ""},
    };
    return map;
}

const QList<CardMapRow>& ClientTextMap() {
    // The two rows with the same label are the second and third parts of the full name; only their
    // place in the list tells them apart, as CFullCont and CFullCont2.
    static const QList<CardMapRow> map = {
        {"NIP", "1"},
        {QString::fromUtf8("Nazwa krótka"), "2"},
        {QString::fromUtf8("Nazwa pełna"), "3"},
        {"Ulica", "5"},
        {"Miasto", "6"},
        {"Kod pocztowy", "7"},
        {"Regon", ""},
        {"Telefon", ""},
        {"Fax", ""},
        {"Telefon kom.", ""},
        {"WWW", ""},
        {"E-mail", ""},
        {"Bank", ""},
        {"Nr konta", ""},
        {"Obszar", ""},
        {"Osoba kontaktowa", ""},
        {QString::fromUtf8("Nazwa pełna (cd.)"), ""},
        {QString::fromUtf8("Nazwa pełna (cd.)"), ""},
        {"Rabat", ""},
        {QString::fromUtf8("Forma płatności"), ""},
        {"Dni", ""},
    };
    return map;
}

// Cells are tagged by position from 1, so the cells "A" and "C" are kept under the names 1 and 2.
// Empty cells are passed to MakeTag as well.
QString StoredCardMap(const QStringList& cells) {
    QString out;
    for (int i = 0; i < cells.size(); ++i) out += MakeTag(cells[i], QString::number(i + 1));
    return out;
}

// The presets apply only when nothing at all is stored. Once a map has been saved, a cell the user
// cleared comes back empty and not with its preset.
QStringList RestoredCardMap(const QString& stored, const QList<CardMapRow>& map) {
    QStringList out;
    QString s = stored;
    for (int i = 0; i < map.size(); ++i)
        out << (stored.isEmpty() ? map[i].preset : TakeTagValue(s, QString::number(i + 1)));
    return out;
}

// ---- reading -----------------------------------------------------------------------------------

QList<CardSourceRow> SheetRows(const SheetTable& sheet, const CardImportChoice& c) {
    QList<CardSourceRow> out;
    QList<int> columns;
    // A blank cell becomes -1, which marks the field as unmapped below.
    for (const QString& cell : c.cells) columns << (cell.trimmed().isEmpty() ? -1 : ColumnIndex(cell.trimmed()));
    // firstRow and lastRow count from 1 and are both included. A first row below 1 is raised to 1,
    // and a last row past the sheet ends at its last row. The sheet itself is read from 0, hence r
    // - 1, while row.number keeps the number the user sees.
    for (int r = std::max(1, c.firstRow); r <= c.lastRow && r <= sheet.RowCount(); ++r) {
        CardSourceRow row;
        row.number = r;
        bool any = false;
        for (int i = 0; i < c.cells.size(); ++i) {
            const bool mapped = columns[i] >= 0;
            const QString v = mapped ? sheet.Cell(r - 1, columns[i]) : QString();
            any = any || !v.trimmed().isEmpty();
            row.values << v;
            row.mapped << mapped;
            row.columns << (mapped ? c.cells[i].trimmed().toUpper() : QString());
        }
        // A row with no value in any mapped column is no card: it is left out.
        if (any) out << row;
    }
    return out;
}

// Splits a line whose quotes matter, such as A1;"Śruba; M8";5 with a semicolon as separator, into
// A1, Śruba; M8 and 5. False tells TextRowsOf to split the line plainly, and then the caller's
// list is left untouched.
bool QuotedTextFields(const QString& line, QChar separator, QStringList* fields) {
    QStringList out;
    bool separatorInside = false;
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (true) {
        QString field;
        if (i < n && line[i] == u'"') {
            ++i;
            bool closed = false;
            while (i < n) {
                if (line[i] == u'"') {
                    // Two quotes inside a quoted field stand for one quote and do not close it.
                    if (i + 1 < n && line[i + 1] == u'"') {
                        field += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                if (line[i] == separator) separatorInside = true;
                field += line[i++];
            }
            // A quote that is not closed, or text between the closing quote and the next
            // separator, means that the quotes are not field marks, so the line goes to the plain
            // split.
            if (!closed || (i < n && line[i] != separator)) return false;
        } else {
            while (i < n && line[i] != separator) field += line[i++];
        }
        out << field;
        if (i >= n) break;
        ++i;  // the separator
        // A separator at the very end opens one more, empty field: "A;" has two fields, as a plain
        // split would give.
        if (i == n) {
            out << QString();
            break;
        }
    }
    // With no separator inside quotes a plain split finds the same borders, so such lines are left
    // to it.
    if (!separatorInside) return false;
    *fields = out;
    return true;
}


QList<CardSourceRow> TextRowsOf(const QStringList& lines, const CardImportChoice& c, int maxFields) {
    QList<CardSourceRow> out;
    QList<int> positions;
    for (const QString& cell : c.cells) {
        const QString t = cell.trimmed();
        positions << (t.isEmpty() ? -1 : VariantToInt(t));
    }
    // The text to ignore is first removed just as typed. If it is one character with spaces around
    // it, that character alone is also removed from the fields further down.
    const QString ign1 = c.ignore.trimmed().size() == 1 ? c.ignore.trimmed() : QString();
    for (int n = 0; n < lines.size(); ++n) {
        if (n == 0 && c.skipFirstLine) continue;
        QString line = lines[n];
        if (line.trimmed().isEmpty()) continue;
        QStringList fields;
        if (QuotedTextFields(line, c.separator, &fields)) {
            for (QString& f : fields) {
                f.remove(u'"');
                if (!c.ignore.isEmpty()) f.remove(c.ignore);
            }
        } else {
            line.remove(u'"');
            if (!c.ignore.isEmpty()) line.remove(c.ignore);
            fields = line.split(c.separator);
        }
        // Fields past the limit are dropped, so a map position beyond it reads as empty.
        if (fields.size() > maxFields) fields = fields.mid(0, maxFields);
        if (!ign1.isEmpty())
            for (QString& f : fields) f.remove(ign1);
        CardSourceRow row;
        // Counts the header and the blank lines too, so the number matches the line in a text
        // editor.
        row.number = n + 1;
        bool any = false;
        for (int i = 0; i < positions.size(); ++i) {
            const int p = positions[i];
            row.mapped << (p != -1);
            // Positions count from 1. A line with too few fields gives an empty value, but the
            // field still counts as mapped.
            row.values << (p >= 1 && p <= fields.size() ? fields[p - 1] : QString());
            row.columns << (p != -1 ? "pole " + c.cells[i].trimmed() : QString());
            any = any || !row.values.last().trimmed().isEmpty();
        }
        // A line with no value in any mapped field is no card: it is left out.
        if (any) out << row;
    }
    return out;
}

bool TextRows(const QString& path, const CardImportChoice& c, int maxFields,
              QList<CardSourceRow>* rows, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = "Nie znaleziono podanego pliku " + path;
        return false;
    }
    const QByteArray bytes = f.readAll();
    // UTF-8 when the file is valid UTF-8, else the Central European Windows code page.
    QString text;
    QStringDecoder utf8(QStringDecoder::Utf8);
    text = utf8.decode(bytes);
    if (utf8.hasError()) text = FromWindows1250(bytes);
    // A byte order mark left in place would become part of the first cell.
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    // The pairs are replaced before the single carriage returns; the other way round each CR LF
    // would turn into two line breaks and the line numbers in the messages would be wrong.
    text.replace("\r\n", "\n").replace(u'\r', u'\n');
    *rows = TextRowsOf(text.split(u'\n'), c, maxFields);
    return true;
}

// ---- goods -------------------------------------------------------------------------------------

GoodsVat DeriveGoodsVat(const QString& rateText, const QString& labelText) {
    // Fills in whichever of rate and label is missing, and the order of the steps matters. An
    // empty rate with the label "zw" gives rate 0 and class 0; rate "8" without a label gives "8%"
    // and class 1. With both empty, or with an unknown label alone, the basic rate is used; an
    // unknown label is kept as given.
    QString r = rateText.trimmed(), l = labelText.trimmed();
    if (r.isEmpty() && l == VatLabelBasic) r = NumberText(VatRateBasic);
    if (r.isEmpty() && l == VatLabelPreferential) r = NumberText(VatRatePreferential);
    if (r.isEmpty() && (l.toUpper() == "NP" || l.toUpper() == "ZW")) r = "0";
    if (r.isEmpty()) r = NumberText(VatRateBasic);
    if (l.isEmpty()) l = r + "%";
    GoodsVat v;
    const double r1 = VariantRound1(r);
    // A rate keeps one decimal only when it has a fraction: 5.5 stays 5.5, while 23 is stored
    // whole.
    v.rate = r1 != std::trunc(r1) ? r1 : VariantRound0(r);
    v.label = l.left(10);
    // Compares the text of the rate. Any other rate, such as 5, leaves the class unset, and then
    // the importer writes no stVAT.
    if (r == "22" || r == "23") v.klass = 2;
    else if (r == "7" || r == "8") v.klass = 1;
    else if (r == "0") v.klass = 0;
    return v;
}

// Works out the missing one of a pair: net 100 at 23 percent gets gross 123. Two given prices are
// both kept, even if they do not agree with the rate. Two zeros leave both unset, so AddPrices
// adds no column and a stored price is not overwritten with 0.
PricePair CompletePrices(double net, double gross, double rate) {
    PricePair p;
    if (net > 0) p.net = net;
    if (gross > 0) p.gross = gross;
    if (net > 0 && gross == 0) p.gross = GrossFromNet2(net, rate);
    if (net == 0 && gross > 0) p.net = NetFromGross2(gross, rate);
    return p;
}

// Problems come before an error, and an error before the count. Lists stop at 30 entries: of 45
// problems the first 30 are shown, followed by "… i 15 innych".
QString CardImportOutcome::Message() const {
    if (!problems.isEmpty()) {
        QStringList shown = problems.mid(0, 30);
        if (problems.size() > 30)
            shown << "… i " + QString::number(problems.size() - 30) + " innych";
        return "Nie zaimportowano żadnej pozycji, w pliku są błędy:\n" + shown.join("\n");
    }
    if (!error.isEmpty()) return error;
    QString text = "Wczytano " + QString::number(Written()) + " pozycji";
    if (!skipped.isEmpty()) {
        QStringList shown = skipped.mid(0, 30);
        if (skipped.size() > 30)
            shown << "… i " + QString::number(skipped.size() - 30) + " innych";
        text += "\nPominięto " + QString::number(skipped.size()) + ":\n" + shown.join("\n");
    }
    return text;
}

namespace {

// What the check leaves for the write pass. Both the new card and the update are prepared, because
// only the write pass reads the stored cards and knows which one applies.
struct GoodsRowPlan {
    int number = 0;
    QString key;
    Row insert;  // a new card
    Row update;  // a found card, without prices (completed with the card's own rate)
    QString code, warehouse;
    bool vatMapped = false;
    double vat = 0;  // derived from the file
    double prices[5][2] = {};  // purchase, sale 1..4: net, gross
};

// The rows stand in the same order as GoodsRowPlan::prices and as priceFields in ImportGoodsRows;
// the three must be changed together.
const char* const PriceColumns[5][2] = {
    {"Cz", "CzB"}, {"CN1", "CB1"}, {"CN2", "CB2"}, {"CN3", "CB3"}, {"CN4", "CB4"}};

// Kept apart from the rest of the row because the rate can differ: a found card may complete its
// prices with its own stored rate.
void AddPrices(Row& row, const GoodsRowPlan& p, double rate) {
    for (int k = 0; k < 5; ++k) {
        const PricePair pair = CompletePrices(p.prices[k][0], p.prices[k][1], rate);
        if (pair.net) row.append(Row::value_type{PriceColumns[k][0], *pair.net});
        if (pair.gross) row.append(Row::value_type{PriceColumns[k][1], *pair.gross});
    }
}

}  // namespace

// The check reports as many problems as it can, since a bad row is noted and skipped while the
// loop goes on. Only a file without problems reaches the transaction. Progress runs from 0 to 30
// percent during the check and from 30 to 100 while writing.
CardImportOutcome ImportGoodsRows(const QList<CardSourceRow>& rows, const CardImportChoice& c,
                                  const CardImportProgress& progress) {
    CardImportOutcome out;
    const QList<CardMapRow>& map = c.text ? GoodsTextMap() : GoodsSheetMap();
    const QString today = DateToStoredText(QDate::currentDate());
    QList<GoodsRowPlan> plans;
    // Maps a key to the row that used it first, so that a repeated code can be reported with the
    // row it repeats.
    QHash<QString, int> firstRowOfKey;
    QSet<QString> warehouses, units, producers, groups;
    // 1. Every row checked before anything is written.
    for (int i = 0; i < rows.size(); ++i) {
        if (i % 500 == 0 && !Step(progress, i, int(rows.size()), 0, 30)) return Cancelled();
        const CardSourceRow& src = rows[i];
        const FieldValues v = c.text ? ByField(src, TextGoodsFields, GoodsFieldCount, map)
                                     : ByField(src, SheetGoodsFields, GoodsFieldCount, map);
        const int n = src.number;
        // Recoding is offered for spreadsheets only, because the text reader has already chosen
        // the encoding of the whole file.
        auto rec = [&](int f) {
            return c.text ? v.Get(f) : Recoded(v.Get(f), c.recode);
        };
        GoodsRowPlan p;
        p.number = n;
        p.code = VariantToStr(rec(GCode)).trimmed();
        if (p.code.isEmpty()) {
            out.problems << RowProblem(n, v, GCode, "Kod towaru musi być wypełniony");
            continue;
        }
        // An unmapped name takes the code; a mapped but blank one becomes "IMPORT". Both go to new
        // cards only, as the update takes the name just when the file really gives one.
        QString name = v.Mapped(GName) ? rec(GName) : p.code;
        if (name.trimmed().isEmpty()) name = "IMPORT";
        const QString cont = rec(GNameCont);
        QString wh = v.Get(GWarehouse).trimmed();
        // Remembers whether the file itself named a warehouse. The default set below is used for
        // the key and for a new card, but it is not written to a found one.
        const bool whGiven = v.Mapped(GWarehouse) && !wh.isEmpty();
        if (wh.isEmpty()) wh = c.warehouse.trimmed().isEmpty() ? QString("1") : c.warehouse.trimmed();
        p.warehouse = Cut(wh, 20);
        QString unit = v.Get(GUnit).trimmed();
        const bool unitGiven = v.Mapped(GUnit) && !unit.isEmpty();
        if (unit.isEmpty()) unit = "szt";
        const QString rateText = v.Get(GVatRate).trimmed();
        if (!rateText.isEmpty() && !ParseTypedNumber(rateText)) {
            out.problems << RowProblem(n, v, GVatRate, "stawka VAT „" + rateText + "” nie jest liczbą");
            continue;
        }
        const GoodsVat vat = DeriveGoodsVat(rateText, v.Get(GVatLabel));
        p.vat = vat.rate;
        // A mapped VAT column with an empty cell does not count, so a found card then keeps its
        // rate, label and class.
        p.vatMapped = (v.Mapped(GVatRate) && !rateText.isEmpty()) ||
                      (v.Mapped(GVatLabel) && !v.Get(GVatLabel).trimmed().isEmpty());
        const int priceFields[5][2] = {{GBuyNet, GBuyGross},
                                       {GSaleNet1, GSaleGross1},
                                       {GSaleNet2, GSaleGross2},
                                       {GSaleNet3, GSaleGross3},
                                       {GSaleNet4, GSaleGross4}};
        bool numbersOk = true;
        for (int k = 0; k < 5; ++k)
            for (int j = 0; j < 2; ++j) {
                double d = 0;
                // ReadNumber stands on the left of && so that it runs even after an earlier
                // failure, and every bad price of the row is reported at once.
                numbersOk = ReadNumber(v, priceFields[k][j], n, &d, &out.problems) && numbersOk;
                p.prices[k][j] = RoundTo(2, d);
            }
        double stock = 0, foreign = 0;
        numbersOk = ReadNumber(v, GStock, n, &stock, &out.problems, true) && numbersOk;
        numbersOk = ReadNumber(v, GForeignPrice, n, &foreign, &out.problems) && numbersOk;
        if (!numbersOk) continue;
        stock = RoundTo(3, stock);
        foreign = RoundTo(2, foreign);
        QString currency = v.Get(GCurrency).trimmed();
        const bool currencyGiven = v.Mapped(GCurrency);
        if (currency.isEmpty()) currency = "PLN";
        QString group = rec(GGroup).trimmed();
        // The group chosen in the window is used only when the file has no group column. An empty
        // cell in a mapped column does not fall back to it.
        if (!v.Mapped(GGroup)) group = c.group.trimmed();
        const QString producer = rec(GProducer).trimmed(), catalogue = rec(GCatalogue).trimmed();
        const QString pkwiu = v.Get(GPkwiu).trimmed(), description = rec(GDescription);
        const QString name2 = rec(GName2), barcode = rec(GBarcode).trimmed();

        p.key = GoodsKey(p.code, p.warehouse);
        // Two rows for the same card are refused, since the second would otherwise overwrite the
        // first or create the card twice.
        if (firstRowOfKey.contains(p.key)) {
            out.problems << RowProblem(n, v, GCode,
                                       "kod " + p.code + " powtarza się (wiersz " +
                                           QString::number(firstRowOfKey.value(p.key)) + ")");
            continue;
        }
        firstRowOfKey.insert(p.key, n);

        // The parts are cut separately, so the joined name can reach 300 characters.
        const QString fullName = Cut(name, 150) + Cut(cont, 150);
        Row& ins = p.insert;
        // ID must stay the first entry, because the trial row and the write pass both fill it in
        // by index 0. The stock of the file becomes both the opening balance BO and the current
        // STAN.
        ins = {{"ID", QString()},  // given when written
               {"Anul", "N"},       {"Wers", 0},          {"TU", c.kind == "U" ? "U" : "T"},
               {"Alias", ""},       {"RoCN", "NNNN"},     {"BO", stock},
               {"STAN", stock},     {"PZ", 0},            {"RO", 0},
               {"Rez", 0},          {"Obr", 0},           {"Waga", 0},
               {"smin", -1},        {"smax", -1},         {"CzBO", p.prices[0][0]},
               {"OstR", ""},        {"Dwaz", ""},         {"WG", ""},
               {"Walw", ""},        {"Zd", ""},           {"iNET", "N"},
               {"AktZd", "N"},      {"NA", "N"},          {"UZ", CurrentUserAlias},
               {"DW", today},       {"DZ", today},        {"Vat", vat.rate},
               {"NVat", vat.label}, {"Kod", p.code},      {"Nazw", fullName},
               {"Opis", Cut(description, 250)},           {"Mag", p.warehouse},
               {"JM", Cut(unit, 10)},
               {"Cd", foreign > 0 ? foreign : 0.0},       {"Wal", Cut(currency, 3)},
               {"Akt", "T"}};
        if (vat.klass) ins.append(Row::value_type{"stVAT", *vat.klass});
        if (!name2.trimmed().isEmpty()) ins.append(Row::value_type{"Nazw2", Cut(name2, 249)});
        if (!pkwiu.isEmpty()) ins.append(Row::value_type{"Pkw", Cut(pkwiu, 50)});
        if (!catalogue.isEmpty()) ins.append(Row::value_type{"Kat", Cut(catalogue, 50)});
        if (!producer.isEmpty()) ins.append(Row::value_type{"Pr", Cut(producer, 50)});
        if (!group.isEmpty()) ins.append(Row::value_type{"Gr", Cut(group, 50)});
        if (!barcode.isEmpty()) ins.append(Row::value_type{"KK", Cut(barcode, 50)});

        Row& up = p.update;
        // Holds only what may change on a stored card. BO and STAN are left out on purpose:
        // importing the file again must not reset stock that has moved since.
        up = {{"UZ", CurrentUserAlias}, {"DZ", today}, {"Akt", "T"}};
        if (v.Mapped(GName) && !rec(GName).trimmed().isEmpty()) up.append(Row::value_type{"Nazw", fullName});
        if (!name2.trimmed().isEmpty()) up.append(Row::value_type{"Nazw2", Cut(name2, 249)});
        if (!description.trimmed().isEmpty()) up.append(Row::value_type{"Opis", Cut(description, 250)});
        if (whGiven) up.append(Row::value_type{"Mag", p.warehouse});
        if (unitGiven) up.append(Row::value_type{"JM", Cut(unit, 10)});
        // These two columns follow the map alone: an empty cell in a mapped column writes 0 as the
        // foreign price, and "PLN" as the currency.
        if (v.Mapped(GForeignPrice)) up.append(Row::value_type{"Cd", foreign > 0 ? foreign : 0.0});
        if (currencyGiven) up.append(Row::value_type{"Wal", Cut(currency, 3)});
        if (p.vatMapped) {
            up.append(Row::value_type{"Vat", vat.rate});
            up.append(Row::value_type{"NVat", vat.label});
            if (vat.klass) up.append(Row::value_type{"stVAT", *vat.klass});
        }
        if (!pkwiu.isEmpty()) up.append(Row::value_type{"Pkw", Cut(pkwiu, 50)});
        if (!catalogue.isEmpty()) up.append(Row::value_type{"Kat", Cut(catalogue, 50)});
        if (!producer.isEmpty()) up.append(Row::value_type{"Pr", Cut(producer, 50)});
        if (!group.isEmpty()) up.append(Row::value_type{"Gr", Cut(group, 50)});
        if (!barcode.isEmpty()) up.append(Row::value_type{"KK", Cut(barcode, 50)});

        // A trial of the whole row as it would be inserted, prices included, so that a value the
        // table cannot hold is found before writing. The "x" stands in for the ID, which is
        // created only in the write pass. Rows that will turn out to be updates pass the same
        // test.
        Row withPrices = ins;
        AddPrices(withPrices, p, vat.rate);
        withPrices[0].second = "x";
        if (const QString problem = RowValuesProblem("towary", withPrices); !problem.isEmpty()) {
            out.problems << "Wiersz " + QString::number(n) + ": " + problem;
            continue;
        }
        // Collected only from rows that passed, and as sets, so that each name goes to its
        // dictionary once.
        warehouses << p.warehouse;
        units << Cut(unit, 10);
        producers << Cut(producer, 50);
        groups << Cut(group, 50);
        plans << p;
    }
    // Returns before any transaction exists, so a file with one bad row changes nothing.
    if (!out.problems.isEmpty()) return out;

    // 2. The cards written in one transaction.
    Transaction tx;
    if (!tx.Started()) {
        out.error = "Wystąpił błąd " + LastExecError;
        return out;
    }
    QHash<QString, GoodsCard> cards;
    {
        TDataSet ds;
        // COALESCE makes a NULL in Anul count as a live card. The order by ID, with the first card
        // of a key winning below, makes the choice among stored duplicates the same on every run.
        if (!OpenQuery(ds, "SELECT ID, Kod, Mag, Vat FROM " + Tab("towary") +
                               " WHERE COALESCE(Anul, '') <> 'T' ORDER BY ID")) {
            out.error = "Wystąpił błąd " + LastExecError;
            return out;
        }
        for (; !ds.Eof(); ds.Next()) {
            const QString key = GoodsKey(ds.Str("Kod"), ds.Str("Mag"));
            if (!cards.contains(key)) cards.insert(key, {ds.Str("ID"), ds.Float("Vat")});
        }
        // A failed read can end the loop just as the last record does. Going on with half a list
        // would make stored cards look new and insert them again.
        if (ds.Failed()) {
            out.error = "Wystąpił błąd " + LastExecError + "\nNie zapisano żadnej pozycji";
            return out;
        }
    }
    // The counts are kept apart from out, so that a failure on the way returns an outcome without
    // them.
    CardImportOutcome written;
    for (int i = 0; i < plans.size(); ++i) {
        if (i % 200 == 0 && !Step(progress, i, int(plans.size()), 30, 100)) return Cancelled();
        GoodsRowPlan& p = plans[i];
        const auto it = cards.constFind(p.key);
        bool ok;
        if (it == cards.constEnd()) {
            Row row = p.insert;
            row[0].second = NewRecordId("IMP");
            AddPrices(row, p, p.vat);
            ok = InsertRow("towary", row) == 1;
            ++written.inserted;
        } else {
            Row row = p.update;
            // Uses the card's own rate when the file gives no VAT: for a card at 8 percent a net
            // price of 100 gets gross 108, whatever default rate was derived for the row.
            AddPrices(row, p, p.vatMapped ? p.vat : it->vat);
            ok = UpdateRowById("towary", row, it->id) == 1;
            ++written.updated;
        }
        if (!ok) {
            out.error = "Wystąpił błąd, wiersz=" + QString::number(p.number) + "  kod=" + p.code +
                        "   " + LastExecError + "\nNie zapisano żadnej pozycji";
            return out;
        }
    }
    QString error;
    // The entries are made inside the same transaction, so a failure here takes the cards back
    // too, and a failed card leaves no new dictionary entries.
    if (!EnsureEntries("MG", warehouses, &error) || !EnsureEntries("JM", units, &error) ||
        !EnsureEntries("PR", producers, &error) || !EnsureEntries("GT", groups, &error)) {
        out.error = "Wystąpił błąd " + error + "\nNie zapisano żadnej pozycji";
        return out;
    }
    // The last chance to cancel. It reports 100 percent before the commit, because afterwards
    // nothing could be undone.
    if (!Step(progress, 1, 1, 30, 100)) return Cancelled();
    if (!tx.Commit()) {
        out.error = "Wystąpił błąd " + LastExecError + "\nNie zapisano żadnej pozycji";
        return out;
    }
    written.ok = true;
    return written;
}

// ---- clients -----------------------------------------------------------------------------------

SmallBusinessCityParts SplitSmallBusinessCity(const QString& city) {
    // Takes the first dash as the one in a postal code and cuts around it. In "Długa 5 00-001
    // Warszawa" the dash is at index 10, so p is 11: the first 8 characters give the street, the
    // next 6 the code "00-001", and the rest the city.
    SmallBusinessCityParts a;
    const qsizetype p = city.indexOf(u'-') + 1;  // from 1, 0 when none
    // No dash, or fewer than two characters before it, leaves no room for a postal code, so the
    // whole text is taken as the city.
    if (p <= 2) {
        a.city = city.left(50);
        return a;
    }
    a.street = city.left(p - 3).trimmed();
    a.postalCode = city.mid(p - 3, 6).trimmed();
    a.city = city.mid(p + 3).trimmed();
    return a;
}

// Follows the same two passes as the goods. A client is recognised by tax number, or by short name
// when the row has none. The writing callback gets the full name just before each client is
// written.
CardImportOutcome ImportClientRows(const QList<CardSourceRow>& rows, const CardImportChoice& c,
                                   const CardImportProgress& progress,
                                   const std::function<void(const QString&)>& writing) {
    CardImportOutcome out;
    const QList<CardMapRow>& map = c.text ? ClientTextMap() : ClientSheetMap();
    // Taken once, so all the clients of one import carry the same time.
    const QString stamp = QDateTime::currentDateTime().toString("yyyyMMddHHmm");
    struct Plan {
        int number;
        QString nipKey, aliasKey;
        QString fullName;
        Row insert, update;
    };
    QList<Plan> plans;
    QHash<QString, int> seen;
    QSet<QString> areas, clientGroups, agents;
    for (int i = 0; i < rows.size(); ++i) {
        if (i % 500 == 0 && !Step(progress, i, int(rows.size()), 0, 30)) return Cancelled();
        const CardSourceRow& src = rows[i];
        const FieldValues v = c.text ? ByField(src, TextClientFields, ClientFieldCount, map)
                                     : ByField(src, SheetClientFields, ClientFieldCount, map);
        const int n = src.number;
        auto rec = [&](int f) { return c.text ? v.Get(f) : Recoded(v.Get(f), c.recode); };
        const QString nip = v.Get(CNip).trimmed();
        QString shortName = v.Mapped(CShort) ? rec(CShort).trimmed() : nip;
        if (shortName.isEmpty()) shortName = "IMPORT";
        QString fullName = v.Mapped(CFull) ? rec(CFull).trimmed() : nip;
        if (fullName.isEmpty()) fullName = "IMPORT";
        QString street = rec(CStreet).trimmed(), city = rec(CCity).trimmed();
        QString postal = v.Get(CPostal).trimmed();
        // Here the city column holds the whole address, so the parts cut from it replace whatever
        // street and postal code the row gave.
        if (c.smallBusiness && (v.Mapped(CCity))) {
            const SmallBusinessCityParts a = SplitSmallBusinessCity(city);
            street = a.street;
            postal = a.postalCode;
            city = a.city;
        }
        const QString daysText = v.Get(CDays).trimmed();
        // An empty cell means 0 days, while a text that is no whole number gives no value and is
        // refused together with anything outside 0 to 9999.
        const std::optional<qint64> days = daysText.isEmpty() ? std::optional<qint64>(0)
                                                              : ParseTypedWhole(daysText);
        if (!days || *days < 0 || *days > 9999) {
            out.problems << RowProblem(n, v, CDays, "liczba dni „" + daysText + "” nie jest liczbą dni");
            continue;
        }
        double discount = 0;
        if (!ReadNumber(v, CDiscount, n, &discount, &out.problems)) continue;
        // A text file joins its three parts and cuts the result to 150. A spreadsheet cuts each of
        // its two parts, so the name can reach 300.
        const QString nameJoined =
            c.text ? Cut(fullName + v.Get(CFullCont) + v.Get(CFullCont2), 150)
                   : Cut(fullName, 150) + Cut(rec(CFullCont), 150);
        Plan p;
        p.number = n;
        p.fullName = nameJoined;
        p.nipKey = NipKey(nip);
        p.aliasKey = Cut(shortName, 50).toUpper();
        // The prefixes keep a short name "123" from being taken for the tax number 123. Two rows
        // with different tax numbers may share a short name; without tax numbers the same name
        // twice is a repeat.
        const QString key = p.nipKey.isEmpty() ? "A:" + p.aliasKey : "N:" + p.nipKey;
        if (seen.contains(key)) {
            out.problems << RowProblem(n, v, p.nipKey.isEmpty() ? CShort : CNip,
                                       "kontrahent " + (p.nipKey.isEmpty() ? shortName : nip) +
                                           " powtarza się (wiersz " +
                                           QString::number(seen.value(key)) + ")");
            continue;
        }
        seen.insert(key, n);
        // The columns a file gives, the same for a new and a found client.
        Row given;
        auto give = [&](int f, const char* column, const QVariant& value) {
            // Depends on the map and not on the cell, so an empty cell in a mapped column clears
            // that column on a found client.
            if (v.Mapped(f)) given.append(Row::value_type{column, value});
        };
        give(CStreet, "Ulic", Cut(street, 50));
        give(CCity, "Mias", Cut(city, 50));
        give(CPostal, "kodP", Cut(postal, c.text ? 6 : 20));
        // Street and postal code cut from the city have to be written even without columns of
        // their own. With such columns they were already added above, and a second entry would
        // name the column twice.
        if (c.smallBusiness && v.Mapped(CCity)) {
            if (!v.Mapped(CStreet)) given.append(Row::value_type{"Ulic", Cut(street, 50)});
            if (!v.Mapped(CPostal)) given.append(Row::value_type{"kodP", Cut(postal, c.text ? 6 : 20)});
        }
        give(CNip, "NIP", Cut(nip, 30));
        give(CRegon, "Reg", Cut(v.Get(CRegon), 30));
        give(CPhone, "T1", Cut(v.Get(CPhone), 50));
        give(CFax, "T2", Cut(v.Get(CFax), 50));
        give(CMobile, "Tk", Cut(v.Get(CMobile), 50));
        give(CMail, "mail", Cut(v.Get(CMail), 50));
        give(CWww, "WWW", Cut(v.Get(CWww), 50));
        give(CBank, "Bank", Cut(rec(CBank), 50));
        give(CAccount, "BankN", Cut(v.Get(CAccount), 50));
        give(CArea, "Ceg", Cut(v.Get(CArea), 50));
        give(CGroup, "Gr", VariantToStr(rec(CGroup)));
        give(CPerson, "Osoba", Cut(rec(CPerson), 50));
        give(CPayForm, "Fp", VariantToStr(v.Get(CPayForm)));
        give(CDays, "Dni", int(*days));
        give(CDiscount, "Rab", discount);
        give(CAgent, "OW", VariantToStr(rec(CAgent)));
        give(CNote, "notk", VariantToStr(rec(CNote)));

        p.insert = {{"ID", QString()},
                    {"Alias", Cut(shortName, 50)},
                    {"Nazw", nameJoined},
                    {"Nazw2", ""},
                    {"Rodz", c.kind == "d" ? "d" : "o"},
                    {"REGPES", "0"},
                    {"jez", 0},
                    {"Datnw", ""},
                    {"LastW", ""},
                    {"refer", ""},
                    {"DZ", stamp},
                    {"Akt", "T"},
                    {"Anul", "N"},
                    {"Wers", 0}};
        if (!c.text) p.insert.append(Row::value_type{"Stat", QVariant(0)});
        else p.insert += Row{{"AdrD", ""}, {"Zglo", ""}, {"DZr", ""}};
        // Compared in lower case, so a column already among the fixed ones is not added again
        // under another spelling.
        QStringList inInsert;
        for (const auto& [column, value] : p.insert) inInsert << column.toLower();
        for (const auto& kv : given)
            if (!inInsert.contains(kv.first.toLower())) p.insert.append(kv);
        // Gives a new client a plain value in the columns the file does not map, so that they are
        // not left without one. A found client is not touched by these defaults.
        for (const auto& [column, def] :
             {std::pair{"Ulic", QVariant("")}, {"Mias", QVariant("")}, {"kodP", QVariant("")},
              {"NIP", QVariant("")}, {"Dni", QVariant(0)}, {"Rab", QVariant(0.0)}}) {
            bool has = false;
            for (const auto& kv : p.insert) has = has || kv.first.compare(column, Qt::CaseInsensitive) == 0;
            if (!has) p.insert.append(Row::value_type{column, def});
        }
        p.update = given;
        if (v.Mapped(CShort) && !rec(CShort).trimmed().isEmpty())
            p.update.append(Row::value_type{"Alias", Cut(shortName, 50)});
        if (v.Mapped(CFull) && !rec(CFull).trimmed().isEmpty()) p.update.append(Row::value_type{"Nazw", nameJoined});
        p.update += Row{{"DZ", stamp}, {"Akt", "T"}};
        // The row is tried as an insert with a placeholder ID, as for the goods.
        Row probe = p.insert;
        probe[0].second = "x";
        if (const QString problem = RowValuesProblem("klienci", probe); !problem.isEmpty()) {
            out.problems << "Wiersz " + QString::number(n) + ": " + problem;
            continue;
        }
        if (v.Mapped(CArea)) areas << Cut(v.Get(CArea), 50);
        if (v.Mapped(CGroup)) clientGroups << VariantToStr(rec(CGroup));
        if (v.Mapped(CAgent)) agents << VariantToStr(rec(CAgent));
        plans << p;
    }
    if (!out.problems.isEmpty()) return out;

    Transaction tx;
    if (!tx.Started()) {
        out.error = "Wystąpił błąd " + LastExecError;
        return out;
    }
    QHash<QString, QString> byNip, byAlias;
    {
        TDataSet ds;
        if (!OpenQuery(ds, "SELECT ID, NIP, Alias FROM " + Tab("klienci") +
                               " WHERE COALESCE(Anul, '') <> 'T' ORDER BY ID")) {
            out.error = "Wystąpił błąd " + LastExecError;
            return out;
        }
        for (; !ds.Eof(); ds.Next()) {
            // Of several live clients with the same key the one with the lowest ID is kept, thanks
            // to the order of the query. An empty tax number is not entered, as it would match
            // unrelated clients.
            const QString nk = NipKey(ds.Str("NIP"));
            if (!nk.isEmpty() && !byNip.contains(nk)) byNip.insert(nk, ds.Str("ID"));
            const QString ak = ds.Str("Alias").toUpper();
            if (!byAlias.contains(ak)) byAlias.insert(ak, ds.Str("ID"));
        }
        if (ds.Failed()) {
            out.error = "Wystąpił błąd " + LastExecError + "\nNie zapisano żadnej pozycji";
            return out;
        }
    }
    CardImportOutcome written;
    for (int i = 0; i < plans.size(); ++i) {
        if (i % 200 == 0 && !Step(progress, i, int(plans.size()), 30, 100)) return Cancelled();
        const Plan& p = plans[i];
        if (writing) writing(p.fullName);
        // Only one of the two lookups is made. A row whose tax number is not stored becomes a new
        // client, even if a client with the same short name exists. An empty ID means not found.
        const QString id = p.nipKey.isEmpty() ? byAlias.value(p.aliasKey) : byNip.value(p.nipKey);
        bool ok;
        if (id.isEmpty()) {
            Row row = p.insert;
            row[0].second = NewRecordId("IMP");
            ok = InsertRow("klienci", row) == 1;
            ++written.inserted;
        } else {
            ok = UpdateRowById("klienci", p.update, id) == 1;
            ++written.updated;
        }
        if (!ok) {
            out.error = "Wystąpił błąd, wiersz=" + QString::number(p.number) + "   " +
                        LastExecError + "\nNie zapisano żadnej pozycji";
            return out;
        }
    }
    QString error;
    // Runs after the clients but before the commit, so that clients and dictionary entries are
    // stored together or not at all.
    if (!EnsureEntries("OB", areas, &error) || !EnsureEntries("GK", clientGroups, &error) ||
        !EnsureEntries("AK", agents, &error)) {
        out.error = "Wystąpił błąd " + error + "\nNie zapisano żadnej pozycji";
        return out;
    }
    if (!Step(progress, 1, 1, 30, 100)) return Cancelled();
    if (!tx.Commit()) {
        out.error = "Wystąpił błąd " + LastExecError + "\nNie zapisano żadnej pozycji";
        return out;
    }
    written.ok = true;
    return written;
}

}  // namespace trovela
