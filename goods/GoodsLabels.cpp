/*
 * Keeps label settings in an ini file and turns chosen goods into the entries of a label report.
 * GoodsLabelEntries builds a flat list in sheet order, with blanks for the places already used,
 * and LabelsInReportOrder then rearranges that list for a report that fills rows first. Both must
 * work with the same numbering as LabelPlaceNumber, down each column in turn. An empty string
 * stands for a blank place throughout.
 */
#include "goods/GoodsLabels.h"

#include <QFileInfo>
#include <QSettings>
#include <algorithm>

#include "core/Texts.h"
#include "core/Values.h"

namespace trovela {

namespace {
const QString kSection = "USTAWT";

// The fallback 0 is clamped as well, so the result can be the lower bound: for columns (1..20)
// "abc" gives 1 and "35" gives 20.
int ReadInt(const QSettings& s, const QString& key, int lo, int hi) {
    bool ok = false;
    const int v = s.value(kSection + "/" + key).toString().trimmed().toInt(&ok);
    return std::clamp(ok ? v : 0, lo, hi);
}
}  // namespace

LabelSettings LoadLabelSettings(const QString& file, const LabelSettings& current) {
    LabelSettings out = current;
    if (file.isEmpty()) return out;
    QSettings s(file, QSettings::IniFormat);
    out.columns = ReadInt(s, "ilK", 1, 20);
    out.rows = ReadInt(s, "ilW", 1, 20);
    out.topBottom = ReadInt(s, "SMTB", 0, 50);
    out.leftRight = ReadInt(s, "SMLR", 0, 50);
    out.labelMargin = ReadInt(s, "SMT", 0, 50);
    out.fontSize = ReadInt(s, "Efont", 1, 20);
    const QString font = s.value(kSection + "/Font").toString();
    // Unlike the integers, a font that does not start with '<' leaves the one from `current` in
    // place.
    if (font.startsWith('<')) out.font = font;
    out.barcode = s.value(kSection + "/KK").toString() == "T";
    const QString kind = s.value(kSection + "/EAN").toString();
    out.barcodeKind = "EAN128A";
    // The match ignores case but stores the list's own spelling, because GoodsLabelEntries
    // compares the kind case-sensitively.
    for (const QString& k : LabelBarcodeKinds())
        if (k.compare(kind, Qt::CaseInsensitive) == 0) out.barcodeKind = k;
    bool ok = false;
    const int src = s.value(kSection + "/KKZ").toString().toInt(&ok);
    out.barcodeSource = ok && (src == 0 || src == 1) ? src : 0;
    return out;
}

bool SaveLabelSettings(const QString& file, const LabelSettings& x) {
    if (file.isEmpty()) return false;
    QSettings s(file, QSettings::IniFormat);
    s.beginGroup(kSection);
    s.setValue("ilK", QString::number(x.columns));
    s.setValue("ilW", QString::number(x.rows));
    s.setValue("SMTB", QString::number(x.topBottom));
    s.setValue("SMLR", QString::number(x.leftRight));
    s.setValue("SMT", QString::number(x.labelMargin));
    s.setValue("Efont", QString::number(x.fontSize));
    s.setValue("Font", x.font);
    s.setValue("KK", x.barcode ? "T" : "N");
    s.setValue("EAN", x.barcodeKind);
    s.setValue("KKZ", QString::number(x.barcodeSource));
    s.endGroup();
    // QSettings may delay writing, so the file is synced before the status is read; otherwise a
    // write error could go unnoticed.
    s.sync();
    return s.status() == QSettings::NoError;
}

QString LabelSettingsFileName(const QString& chosen) {
    return chosen.endsWith(".ust") ? chosen : chosen + ".ust";
}

// With 6 rows, row 2 of column 1 is 1 * 6 + 2 + 1 = place 9.
int LabelPlaceNumber(int row, int column, int rows) { return column * rows + row + 1; }

QStringList GoodsLabelEntries(const QList<ChosenGoodsItem>& items, const LabelRequest& r) {
    QStringList out;
    // A start label of 3 adds two blanks; 1 or less adds none.
    for (int i = 1; i < r.startLabel; ++i) out << QString();
    const int copies = std::max(1, r.copies);
    const bool ean128 = r.barcodeKind.startsWith("EAN128");
    for (const ChosenGoodsItem& it : items) {
        QString code = r.barcodeSource == 1 ? it.kk : it.kod;
        // EAN13 and EAN8 take digits only, so an item with any other character in its code gets a
        // label without a barcode. This has to precede the price layout, which depends on whether
        // a code is left.
        if ((r.barcodeKind == "EAN13" || r.barcodeKind == "EAN8") && HasNonDigit(code)) code.clear();
        if (!r.barcode) code.clear();
        const QString vat = "VAT " + VariantToStr(it.vat);
        const QString net = VariantToStr(it.net), gross = VariantToStr(it.gross);
        QString cena, nazc1, nvat;
        // With an EAN128 code both prices go into the single nvat line, whatever r.gross says, and
        // cena and nazc1 stay empty.
        if (ean128 && !code.isEmpty()) {
            nvat = ("Cena brutto <b>" + gross + "</b> zł  netto " + net).trimmed();
        } else if (r.gross) {
            cena = "<b>" + gross + "</b> zł";
            nazc1 = "cena brutto";
            nvat = vat + "   Cena netto " + net;
        } else {
            cena = "<b>" + net + "</b> zł";
            nazc1 = "cena netto";
            nvat = vat + "   Cena brutto " + gross;
        }
        QString e;
        e = AppendTag(e, "kod", VariantToStr(it.kod));
        e = AppendTag(e, "barkod", VariantToStr(code));
        e = AppendTag(e, "nazw", VariantToStr(it.nazw.left(70)));
        e = AppendTag(e, "cena", cena);
        e = AppendTag(e, "nazc1", nazc1);
        e = AppendTag(e, "nvat", nvat);
        e = AppendTag(e, "cn", net);
        e = AppendTag(e, "cb", gross);
        e = AppendTag(e, "cbar", "T");
        for (int c = 0; c < copies; ++c) out << e;
    }
    return out;
}

// For 2 columns and 3 rows, the entries A B C D become A D B blank C: place 4 is the top of the
// second column.
QStringList LabelsInReportOrder(const QStringList& sheetOrder, int columns, int rows) {
    columns = std::max(1, columns);
    rows = std::max(1, rows);
    const int perPage = columns * rows;
    QStringList out;
    for (int page = 0; page * perPage < sheetOrder.size(); ++page) {
        // Columns fill first, so a last page with at least `rows` labels uses every row; with
        // fewer, only that many rows are used.
        const int left = int(sheetOrder.size()) - page * perPage;
        // the last page stops after the row of its last label
        const int usedRows = left >= perPage ? rows : std::min(rows, left);
        for (int r = 0; r < usedRows; ++r)
            for (int c = 0; c < columns; ++c) {
                // The same numbering as LabelPlaceNumber, but counted from 0 and shifted by the
                // full pages before.
                const int at = page * perPage + c * rows + r;
                out << (at < sheetOrder.size() ? sheetOrder[at] : QString());
            }
    }
    while (!out.isEmpty() && out.last().isEmpty()) out.removeLast();
    return out;
}

}  // namespace trovela
