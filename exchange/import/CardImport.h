#pragma once
// The card-file imports of goods (towary) and clients (klienci) from a spreadsheet (.xls, .xlsx,
// CSV read by column letters) or a delimited text file (fields by position).
//
// An import runs in three steps: the file is read into rows of values by the column map; every
// row is checked and the rows that are wrong are named ("Wiersz N: …" with the column); only when
// no row is wrong are the cards written, all in one transaction, with progress and a way to stop
// (a stopped import writes nothing). A card whose key is already in the card file (goods: the
// code, per warehouse when the firm keeps several; clients: the tax id, else the short name) is
// updated with what the file gives; its stock, receipts, issues and reservations are never
// touched.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace trovela {

struct SheetTable;

// ---- column maps -----------------------------------------------------------------------------

// One row of the mapping dialog: its label (with the red star of the required fields) and the
// column letter or field position proposed.
struct CardMapRow {
    QString label;
    QString preset;
};
// The goods maps: 27 rows for a spreadsheet, 25 for a text file; the clients' maps: 21 each.
const QList<CardMapRow>& GoodsSheetMap();
const QList<CardMapRow>& GoodsTextMap();
const QList<CardMapRow>& ClientSheetMap();
const QList<CardMapRow>& ClientTextMap();
// The red star in front of the label of a required field.
inline constexpr const char* RequiredMark = "<FONT COLOR=\"#FF6666\">*</FONT> ";

// The map as stored in Param.ini: the cell of row n (from 1) in a tag named n.
QString StoredCardMap(const QStringList& cells);
// The cells restored from the stored text, `rows` of them; nothing stored keeps the presets.
QStringList RestoredCardMap(const QString& stored, const QList<CardMapRow>& map);

// ---- reading the file --------------------------------------------------------------------------

// What the mapping dialog gave.
struct CardImportChoice {
    bool text = false;           // a delimited text file (positions) or a spreadsheet (letters)
    QStringList cells;           // the map's cells, row 1 first
    int firstRow = 1, lastRow = 1;  // spreadsheet rows read, from 1, both included
    QChar separator = u';';
    QString ignore = "\"";       // removed from every text line before it is cut
    bool skipFirstLine = false;  // text: the first line holds titles
    bool recode = false;         // texts recoded from the DOS Mazovia code page
    QString kind = "T";          // goods: "T" goods, "U" service; clients: "o" buyer, "d" supplier
    QString warehouse;           // goods: for rows that give none ("" gives "1")
    QString group;               // goods: for rows that give none
    bool smallBusiness = false;  // clients: the address in the Small Business layout in the city
};

// One row of the file: its number as the user sees it (spreadsheet row, text line) and a value
// per map row (an empty value for a row not mapped; `mapped` tells them apart).
struct CardSourceRow {
    int number = 0;
    QStringList values;
    QList<bool> mapped;
    QStringList columns;  // the column letter or position of each map row, for the messages
};

// The rows of a sheet by the map's column letters.
QList<CardSourceRow> SheetRows(const SheetTable& sheet, const CardImportChoice& c);
// The lines of a text file cut at the separator, at most `maxFields` fields; blank lines are left
// out. False with the reason when the file cannot be read.
bool TextRows(const QString& path, const CardImportChoice& c, int maxFields,
              QList<CardSourceRow>* rows, QString* error);
// The same from text already read (tests).
QList<CardSourceRow> TextRowsOf(const QStringList& lines, const CardImportChoice& c, int maxFields);

// The fields of a text line whose quoted fields hold the separator, as spreadsheet programs write
// a text with the separator in it: a field that begins with a double quote runs to its closing
// quote ("" inside it is one quote), and a separator at the end of the line gives a last empty
// field. False, and nothing in *fields, when no quoted field holds the separator or the quotes do
// not close that way: such a line is cut at every separator as it stands.
bool QuotedTextFields(const QString& line, QChar separator, QStringList* fields);

// ---- goods -------------------------------------------------------------------------------------

// VAT of a card from the rate text R and the label text L.
struct GoodsVat {
    double rate = 0;
    QString label;             // NVat, at most 10 characters
    std::optional<int> klass;  // stVAT, none for a rate of no class
};
GoodsVat DeriveGoodsVat(const QString& rateText, const QString& labelText);

// A net and gross price completed from each other at the rate; a price that is 0 is unknown.
// Answers nothing for a pair where both are 0 (the card keeps its prices).
struct PricePair {
    std::optional<double> net, gross;
};
PricePair CompletePrices(double net, double gross, double rate);

// ---- the imports -------------------------------------------------------------------------------

struct CardImportOutcome {
    bool ok = false;
    bool cancelled = false;
    QStringList problems;  // "Wiersz N: …" of the rows that are wrong (nothing is written then)
    QString error;         // a failure of the file or the database (nothing is written then)
    int inserted = 0, updated = 0;
    // Rows left out on purpose (the import went on without them), each with its reason.
    QStringList skipped;
    int Written() const { return inserted + updated; }
    // The text shown at the end.
    QString Message() const;
};

// Progress of an import (0..100); answers false to stop it.
using CardImportProgress = std::function<bool(int percent)>;

CardImportOutcome ImportGoodsRows(const QList<CardSourceRow>& rows, const CardImportChoice& c,
                                  const CardImportProgress& progress = {});
// `writing` is told the full name of each client as it is written.
CardImportOutcome ImportClientRows(const QList<CardSourceRow>& rows, const CardImportChoice& c,
                                   const CardImportProgress& progress = {},
                                   const std::function<void(const QString&)>& writing = {});

// The Small Business split of a city value: street, postal code and city.
struct SmallBusinessCityParts {
    QString street, postalCode, city;
};
SmallBusinessCityParts SplitSmallBusinessCity(const QString& city);

}  // namespace trovela
