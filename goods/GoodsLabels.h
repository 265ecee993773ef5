#pragma once
// Goods labels: the label settings file (".ust", an ini file, section USTAWT), the numbering of
// the places of a sheet (down the first column, then down the next), the label entries built
// from the chosen goods, and their order for the report, which fills a sheet across the rows.
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

namespace trovela {

inline const QStringList& LabelBarcodeKinds() {
    static const QStringList k = {"EAN13", "EAN8", "EAN128A", "EAN128B", "EAN128C"};
    return k;
}

struct LabelSettings {
    int columns = 3, rows = 6, topBottom = 10, leftRight = 10, labelMargin = 10, fontSize = 10;
    QString font;              // FontToText; empty keeps the window's font
    bool barcode = false;      // KK
    QString barcodeKind = "EAN13";
    int barcodeSource = 0;     // 0 "z Kodu towaru", 1 "z Kodu Kreskowego"
};

// Reads the section: missing or non-numeric integers read as 0 and every integer is brought into
// its range (columns and rows 1..20, margins 0..50, font size 1..20); an unknown barcode kind
// reads as "EAN128A"; a source out of range as 0. Nothing happens for an empty name.
LabelSettings LoadLabelSettings(const QString& file, const LabelSettings& current = {});
// Writes only the section's keys; other sections and keys of the file stay.
bool SaveLabelSettings(const QString& file, const LabelSettings& s);
// The name a "Zapisz" dialog's answer is saved under: ".ust" added unless it already ends so.
QString LabelSettingsFileName(const QString& chosen);

// The number of the place at row r, column c (0-based) of a sheet with `rows` rows.
int LabelPlaceNumber(int row, int column, int rows);

// One chosen goods item.
struct ChosenGoodsItem {
    QString kod, nazw, vat, net, gross, kat, kk;  // prices as shown (amount texts)
};

struct LabelRequest {
    int startLabel = 1;
    int copies = 1;
    bool gross = true;
    bool barcode = false;
    QString barcodeKind = "EAN13";
    int barcodeSource = 0;
};

// The entries in sheet order: start − 1 blanks, then `copies` entries per item.
QStringList GoodsLabelEntries(const QList<ChosenGoodsItem>& items, const LabelRequest& r);

// The entries rearranged page by page from the sheet's order (down the columns) into the
// report's order (across the rows), blanks filling the places left.
QStringList LabelsInReportOrder(const QStringList& sheetOrder, int columns, int rows);

}  // namespace trovela
