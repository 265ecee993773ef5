// Goods labels: the sheet numbered down the columns and printed so, the settings file read with
// its values clamped, the entries' barcode and price texts, and the printed labels' text.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextStream>

#include "core/Texts.h"
#include "goods/GoodsLabels.h"
#include "goods/TFetykietyT.h"
#include "goods/tests/GoodsListFixture.h"
#include "printing/preview/TFPreview.h"
#include "shell/FormFactory.h"

namespace trovela {
namespace {

using test::S;

// The fields are filled by position: code, name, VAT rate, net price, gross price, an empty text,
// then kk, which becomes the barcode when the request's barcodeSource is 1.
ChosenGoodsItem Item(const QString& kod, const QString& kk = "5901234123457") {
    return {kod, "Nazwa " + kod, "23%", "10,00", "12,30", "", kk};
}

TEST(GoodsLabels, SheetOrderAndReportOrder) {
    // 3 columns × 6 rows: places numbered down the first column, then the next
    EXPECT_EQ(LabelPlaceNumber(0, 0, 6), 1);
    // The arguments are row, column and rows per column, both indexes from zero, so a place is
    // column × rows + row + 1: 0 × 6 + 5 + 1 = 6 here, and 1 × 6 + 0 + 1 = 7 for the top of the
    // next column.
    EXPECT_EQ(LabelPlaceNumber(5, 0, 6), 6);
    EXPECT_EQ(LabelPlaceNumber(0, 1, 6), 7);
    LabelRequest r;
    // Starting at the fifth label puts four empty entries in front, so three goods give 4 + 3 = 7
    // entries and K1 sits at index 4.
    r.startLabel = 5;
    const QStringList sheet = GoodsLabelEntries({Item("K1"), Item("K2"), Item("K3")}, r);
    ASSERT_EQ(sheet.size(), 7);
    EXPECT_EQ(GetTagValue(sheet[4], "kod"), "K1");  // the fifth place of the first column
    const QStringList report = LabelsInReportOrder(sheet, 3, 6);
    // across the rows: row 0 holds places 1, 7, 13; the third label (place 7) opens column 2
    ASSERT_GE(report.size(), 13);
    EXPECT_EQ(GetTagValue(report[1], "kod"), "K3");
    // A report index is row × 3 + column. Place 5 is row 4 of column 0, so K1 moves from index 4
    // to 4 × 3 = 12; K2 at place 6 moves to 15.
    EXPECT_EQ(GetTagValue(report[12], "kod"), "K1");
    EXPECT_EQ(GetTagValue(report[15], "kod"), "K2");
    EXPECT_TRUE(report[0].isEmpty());
    // two pages: the second starts again at its first place
    QStringList many;
    // A page holds 3 × 6 = 18 labels, so 20 spill two onto a second page.
    for (int i = 1; i <= 20; ++i) many << MakeTag(QString::number(i), "kod");
    const QStringList two = LabelsInReportOrder(many, 3, 6);
    EXPECT_EQ(GetTagValue(two[1], "kod"), "7");
    EXPECT_EQ(GetTagValue(two[18], "kod"), "19");
    // The second page begins at index 18 and label 20 is the second row of its first column: 18 +
    // 1 × 3 = 21.
    EXPECT_EQ(GetTagValue(two[21], "kod"), "20");
}

TEST(GoodsLabels, EntriesByKindAndCopies) {
    LabelRequest r;
    r.copies = 3;
    r.barcode = true;
    r.barcodeKind = "EAN8";
    const QStringList e = GoodsLabelEntries({Item("AB12"), Item("123")}, r);
    // Copies of one item stand together: entries 0 to 2 are AB12 and 3 to 5 are 123, which is why
    // index 3 below reads the second item.
    ASSERT_EQ(e.size(), 6);
    EXPECT_EQ(GetTagValue(e[0], "barkod"), "");  // letters: no EAN-8
    EXPECT_EQ(GetTagValue(e[3], "barkod"), "123");
    EXPECT_EQ(GetTagValue(e[0], "cena"), "<b>12,30</b> zł");
    EXPECT_EQ(GetTagValue(e[0], "nvat"), "VAT 23%   Cena netto 10,00");
    r.barcodeKind = "EAN128A";
    r.barcodeSource = 1;
    // With the gross price switched off and a barcode on, the large price text is empty and both
    // prices move into the VAT line; without a barcode that line goes back to the rate and one
    // price.
    r.gross = false;
    const QStringList f = GoodsLabelEntries({Item("AB12")}, r);
    EXPECT_EQ(GetTagValue(f[0], "barkod"), "5901234123457");
    EXPECT_EQ(GetTagValue(f[0], "cena"), "");
    EXPECT_EQ(GetTagValue(f[0], "nvat"), "Cena brutto <b>12,30</b> zł  netto 10,00");
    r.barcode = false;
    EXPECT_EQ(GetTagValue(GoodsLabelEntries({Item("AB12")}, r)[0], "nvat"), "VAT 23%   Cena brutto 12,30");
}

TEST(GoodsLabels, SettingsFile) {
    QTemporaryDir dir;
    const QString file = dir.filePath("x.ust");
    {
        // The inner block closes the file before LoadLabelSettings opens it by name, so the whole
        // text is on disk by then.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QTextStream(&f) << "[INNE]\nklucz=1\n[USTAWT]\nilK=25\nilW=abc\nSMTB=-3\nEAN=QR\nKKZ=5\nKK=T\n";
    }
    LabelSettings s = LoadLabelSettings(file);
    // A number above its range is cut to the upper bound, 25 columns to 20, while a text that is
    // no number gives the lowest value, as the rows show.
    EXPECT_EQ(s.columns, 20);
    EXPECT_EQ(s.rows, 1);
    EXPECT_EQ(s.topBottom, 0);
    EXPECT_EQ(s.leftRight, 0);  // missing: the lowest value
    EXPECT_EQ(s.fontSize, 1);
    // An unknown barcode kind is replaced by EAN128A; saving EAN8 below shows that a known kind
    // survives the round trip.
    EXPECT_EQ(s.barcodeKind, "EAN128A");
    EXPECT_EQ(s.barcodeSource, 0);
    EXPECT_TRUE(s.barcode);
    s.barcodeKind = "EAN8";
    ASSERT_TRUE(SaveLabelSettings(file, s));
    EXPECT_EQ(LoadLabelSettings(file).barcodeKind, "EAN8");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(f.readAll()).contains("klucz=1"));  // other sections stay
    EXPECT_EQ(LabelSettingsFileName("a"), "a.ust");
    EXPECT_EQ(LabelSettingsFileName("a.ust"), "a.ust");
    // The ending is compared with case, so ".UST" does not count as present and ".ust" is added
    // after it.
    EXPECT_EQ(LabelSettingsFileName("a.UST"), "a.UST.ust");
}

QString PdfText(const QString& pdf) {
    QProcess p;
    // The -layout option keeps the text where it stands on the page, which the row and column
    // comparisons of the sheet test depend on; "-" sends it to standard output. If the tool cannot
    // run, the result is empty and the search for KOD1 fails.
    p.start("pdftotext", {"-layout", pdf, "-"});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

class LabelsScreenTest : public test::GoodsFirmTest {};

TEST_P(LabelsScreenTest, PrintedSheet) {
    if (GetParam() != test::Engine::SQLite) GTEST_SKIP() << "the screen runs on one engine";
    QTemporaryDir dir;
    // The window's settings file is looked for under this folder at the end of the test, so it
    // points into the temporary directory.
    ProgramFolder = dir.path() + "/";
    for (int i = 1; i <= 3; ++i)
        AddGoods({.id = QString("G%1").arg(i), .kod = QString("KOD%1").arg(i), .nazw = QString("Towar nr %1").arg(i),
                  .stan = 1, .cn1 = 10.0 * i, .cb1 = 12.3 * i});
    RegisterGoodsStockScreens();
    auto* f = EnsureForm<TFetykietyT>();
    f->show();
    ASSERT_EQ(f->SGt->rowCount(), 3);
    EXPECT_EQ(f->SG->item(4, 0)->text(), "5");
    EXPECT_EQ(f->SG->item(0, 1)->text(), "7");
    f->SDrukOd->setValue(5);
    f->LinksAnchorClick("Z");
    ASSERT_EQ(f->Chosen().size(), 3);
    f->Print();
    TFPreview& p = EnsureFPreview();
    // The file name is queued before the click because the export asks for it while the click is
    // being handled.
    test::TestUi().fileAnswers.push_back(dir.filePath("labels.pdf"));
    p.ZapiszdoplikuPDFClick();
    const QStringList lines = PdfText(dir.filePath("labels.pdf")).split('\n');
    // the third label heads the second column, above the first label in the first column
    int l1 = -1, l3 = -1;
    for (int i = 0; i < lines.size(); ++i) {
        // The line index stands for the height on the page and the position within the line for
        // the column. KOD1 is at place 5 (row 4, column 0) and KOD3 at place 7 (row 0, column 1),
        // so KOD3 must come on an earlier line and further right.
        if (lines[i].contains("KOD1")) l1 = i;
        if (lines[i].contains("KOD3")) l3 = i;
    }
    ASSERT_GE(l1, 0) << S(lines.join('\n'));
    ASSERT_GE(l3, 0);
    EXPECT_LT(l3, l1);
    EXPECT_GT(lines[l3].indexOf("KOD3"), lines[l1].indexOf("KOD1"));
    EXPECT_TRUE(lines.join('\n').contains("cena brutto"));
    // The net price 20,00 belongs to the second item, 10.0 × 2; the pattern allows several spaces
    // because the extracted layout may widen the gap.
    EXPECT_TRUE(lines.join('\n').contains(QRegularExpression("VAT 23% +Cena netto 20,00")))
        << S(lines.join('\n'));
    p.hide();
    f->reject();
    EXPECT_TRUE(QFile::exists(dir.filePath("etykietyT.ust")));
    UnregisterForm("TFetykietyT");
}

INSTANTIATE_TEST_SUITE_P(Engines, LabelsScreenTest, ::testing::Values(test::Engine::SQLite),
                         test::EngineNamer());

}  // namespace
}  // namespace trovela
