/*
 * Replays goods movements at a weighted average price and shows them as running stock, average and
 * value, for the current item or for the whole list. One shared routine writes the movement rows
 * for both views, so their ten columns must stay the same. Ticking CBkorWZ makes either run also
 * write corrections: the single view before it draws, the list view while the replays come in. The
 * summary grid is filled in the same pass as the detailed one, and its zero-stock rows are hidden
 * rather than left out, so the filter can change without a new run.
 */
#include "goods/TFobrotCW.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <map>

#include <QHeaderView>

#include "core/Dates.h"
#include "core/Globals.h"
#include "core/GridExport.h"
#include "core/Ui.h"
#include "core/Values.h"

namespace trovela {

namespace {

// The order is fixed by WriteReplayRows, which fills and colours the cells by index: 4 for
// receipts, 5 for issues, 7 for the closing stock.
const QStringList kTitles = {"Kod",          "Dokument", "Data",  "Stan początkowy",
                             "Przychód",     "Rozchód",  "Cena",  "Stan końcowy",
                             "Cena śr.w.",   "Wartość"};
const QColor kItemColour(0x99, 0xCC, 0xFF);   // $FFCC99 (BGR)
const QColor kTitleColour(0xDD, 0xDD, 0xDD);
const QColor kReceiptColour(0xCC, 0xFF, 0xCC);
const QColor kIssueColour(0xFF, 0xCC, 0xCC);  // $CCCCFF (BGR)
const QColor kStockColour(0xFF, 0xFF, 0xCC);  // $CCFFFF (BGR)

QString ItemTitle(const StockCard& c) {
    return "<b>" + c.kod + "</b>   " + c.nazw + "    ( " + c.gr + " )";
}

// A cell without an item is skipped, so the colour must be applied after the row's texts are set.
void Paint(QTableWidget* g, int row, int col, const QColor& colour) {
    if (QTableWidgetItem* it = g->item(row, col)) it->setBackground(colour);
}

void AlignRight(QTableWidget* g, int fromColumn) {
    for (int r = 0; r < g->rowCount(); ++r)
        for (int c = fromColumn; c < g->columnCount(); ++c)
            if (QTableWidgetItem* it = g->item(r, c)) it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

// bar is ignored here, so it does not matter whether a caller's argument is read before or after
// the nested AddGridPage call changes that variable.
QTableWidget* Grid(QWidget* bar, QTableWidget* grid, const char* name) {
    grid->setObjectName(name);
    Q_UNUSED(bar);
    return grid;
}

QPushButton* Button(QWidget* bar, const QString& text, const char* name) {
    auto* b = new QPushButton(text, bar);
    b->setObjectName(name);
    b->setAutoDefault(false);
    bar->layout()->addWidget(b);
    return b;
}

}  // namespace

TFobrotCW::TFobrotCW(QWidget* parent) : TStockViewForm("Stany i Obroty", "Stany i Obroty", parent) {
    setObjectName("TFobrotCW");
    QWidget* bar = nullptr;
    SGd = Grid(bar, AddGridPage("Obroty dla Zaznaczonej Pozycji  ", &bar), "SGd");
    // By this statement bar already points at the bar of the page just added, and the widgets up
    // to the next AddGridPage go there.
    CBkorWZ = new QCheckBox("Koryguj cenę dokumentów rozchodowych i Kartoteki Magazynowej", bar);
    CBkorWZ->setObjectName("CBkorWZ");
    bar->layout()->addWidget(CBkorWZ);
    BexPoz = Button(bar, "Eksportuj do Excel'a", "BexPoz");
    static_cast<QHBoxLayout*>(bar->layout())->addStretch(1);
    SGw = Grid(bar, AddGridPage("Obroty dla wszystkich Analitycznie  ", &bar), "SGw");
    Bodsw = Button(bar, "Pokaż pozycje", "Bodsw");
    BallXLS = Button(bar, "Eksportuj do Excel'a", "BallXLS");
    static_cast<QHBoxLayout*>(bar->layout())->addStretch(1);
    SGws = Grid(bar, AddGridPage("Obroty dla wszystkich Sumarycznie  ", &bar), "SGws");
    AdvGlassButton2 = Button(bar, "Pokaż pozycje", "AdvGlassButton2");
    BallsXLS = Button(bar, "Eksportuj do Excel'a", "BallsXLS");
    CBnoz = new QCheckBox("Pokaż tylko niezerowe", bar);
    CBnoz->setObjectName("CBnoz");
    bar->layout()->addWidget(CBnoz);
    static_cast<QHBoxLayout*>(bar->layout())->addStretch(1);
    SGws->setColumnCount(5);
    // Set once for the life of the form; the list run must therefore empty this grid with
    // clearContents, since clear() would remove the header texts too.
    SGws->setHorizontalHeaderLabels({"Kod", "Nazwa", "Stan", "Cena śr. ważona", "Wartość"});
    SGws->horizontalHeader()->setVisible(true);

    connect(Bodsw, &QPushButton::clicked, this, &TFobrotCW::ShowAllTurnover);
    connect(AdvGlassButton2, &QPushButton::clicked, this, &TFobrotCW::ShowAllTurnover);
    connect(CBnoz, &QCheckBox::clicked, this, &TFobrotCW::CBnozClick);
    connect(BexPoz, &QPushButton::clicked, this, [this] { ExportGrid(SGd, "Obroty"); });
    connect(BallXLS, &QPushButton::clicked, this, [this] {
        ExportGrid(SGw, "Obroty_wszystkie");
        SGw->setColumnWidth(0, 0);
        SGw->setColumnWidth(1, 0);
    });
    connect(BallsXLS, &QPushButton::clicked, this, [this] {
        // The file name carries the DTdo date with underscores between its parts.
        ExportGridToExcel(SGws, "Obroty_wszystkie_sum_" + DTdo->date().toString("yyyy_MM_dd") + ".xls",
                          1, 0, 0);
    });
}

// Writes the optional opening row and then one row per movement, starting at the given row, and
// returns the first row after them. With start row 2, an opening row and three movements fill rows
// 2 to 5 and the result is 6; with nothing to write the start row comes back unchanged.
int TFobrotCW::WriteReplayRows(QTableWidget* g, int row, const StockCard& card,
                               const AverageReplay& r) {
    if (r.HasOpeningRow()) {
        // The opening balance counts as a movement from zero: 10 pieces at 2.50 show stock 0
        // before, 10 after, average 2.50 and value 25.
        SetGridRow(g, row, {card.kod, "Bilans Otwarcia", "", "0", "", "", FormatAmount(r.openingPrice),
                            FormatQuantity(r.openingQty), FormatAmount(r.openingPrice),
                            FormatAmount(r.openingPrice * r.openingQty)});
        Paint(g, row, 7, kStockColour);
        ++row;
    }
    for (const AverageRow& l : r.rows) {
        // The quantity goes into column 4 or column 5 and the other stays empty; the same receipt
        // flag picks the cell to colour, so the two choices must agree.
        SetGridRow(g, row,
                   {card.kod, l.nrR, StoredDateToLongText(l.data), FormatQuantity(l.stockBefore),
                    l.receipt ? FormatQuantity(l.qty) : QString(),
                    l.receipt ? QString() : FormatQuantity(l.qty), FormatAmount(l.linePrice),
                    FormatQuantity(l.stockAfter), FormatAmount(l.average), FormatAmount(l.value)});
        Paint(g, row, l.receipt ? 4 : 5, l.receipt ? kReceiptColour : kIssueColour);
        Paint(g, row, 7, kStockColour);
        ++row;
    }
    return row;
}

void TFobrotCW::ShowItemTurnover() {
    const StockCard card = CurrentCard();
    if (card.id.isEmpty()) return;
    BusyCursor busy;
    const StockListFilter f = Filter();
    const bool correct = CBkorWZ->isChecked();
    const AverageReplay r = ReplayWeightedAverage(card, LoadAverageLines(card, f), correct);
    // Unlike the list view, this writes even when the item has no movement rows. A failure is
    // reported and the replay is still shown.
    if (correct) {
        QString error;
        if (!WriteAverageCorrection(card, r, &error)) ShowNotice(error);
    }
    SGd->clear();
    SGd->setColumnCount(10);
    SGd->setRowCount(2);
    SGd->clearSpans();
    // The title spans columns 0 to 6, leaving 7 to 9 free for the opening quantity, price and
    // value, which stand under the closing stock, average and value captions.
    SetGridRow(SGd, 0, {ItemTitle(card), "", "", "", "", "", "", FormatQuantity(r.openingQty),
                        FormatAmount(r.openingPrice), FormatAmount(r.openingQty * r.openingPrice)});
    SGd->setSpan(0, 0, 1, 7);
    ColourGridRow(SGd, 0, kItemColour);
    SetGridRow(SGd, 1, kTitles);
    ColourGridRow(SGd, 1, kTitleColour);
    WriteReplayRows(SGd, 2, card, r);
    AlignRight(SGd, 3);
    SGd->resizeColumnsToContents();
}

void TFobrotCW::ShowAllTurnover() {
    if (ListedCards().isEmpty()) {
        ShowNotice(NoListedGoodsText);
        return;
    }
    BusyCursor busy;
    SGw->clear();
    SGw->clearSpans();
    SGw->setColumnCount(10);
    SGw->setRowCount(1);
    SetGridRow(SGw, 0, kTitles);
    ColourGridRow(SGw, 0, kTitleColour);
    // Keeps the header labels and the column count set in the constructor.
    SGws->clearContents();
    SGws->setRowCount(0);
    int row = 1, sumRow = 0;
    const bool correct = CBkorWZ->isChecked();
    QString error;
    std::map<int, std::pair<StockCard, AverageReplay>> replays;
    const bool ok = ReplayWeightedAverageList(Filter(), correct, [&](int at, const StockCard& card, const AverageReplay& r) {
        replays[at] = {card, r};
        // the card correction of the list view: items with lines only
        if (correct && !r.rows.isEmpty() && error.isEmpty()) WriteAverageCorrection(card, r, &error);
    });
    // The map is ordered by list position, so both grids follow the list.
    for (const auto& [at, item] : replays) {
        const StockCard& card = item.first;
        const AverageReplay& r = item.second;
        SetGridRow(SGw, row, {ItemTitle(card)});
        SGw->setSpan(row, 0, 1, 10);
        ColourGridRow(SGw, row, kItemColour);
        // One blank row follows an item, except when it has just an opening row. From a title in
        // row 1, an opening row and two movements end at row 4 and the next title goes to row 6;
        // an opening row alone puts it in row 3.
        row = WriteReplayRows(SGw, row + 1, card, r) + (r.rows.isEmpty() && r.HasOpeningRow() ? 0 : 1);
        const bool any = !r.rows.isEmpty() || r.HasOpeningRow();
        SetGridRow(SGws, sumRow++,
                   {card.kod, card.nazw, any ? FormatQuantity(r.stock) : "0",
                    any ? FormatAmount(r.average) : "0", any ? FormatAmount(r.Value()) : "0"});
    }
    if (!ok) ShowNotice(LastExecError);
    if (!error.isEmpty()) ShowNotice(error);
    // Cuts or extends the grid to the counted rows, including the blank row after the last item if
    // it has one.
    SGw->setRowCount(row);
    AlignRight(SGw, 3);
    AlignRight(SGws, 2);
    for (int r = 0; r < SGws->rowCount(); ++r)
        if (QTableWidgetItem* it = SGws->item(r, 2)) it->setBackground(kStockColour);
    SGw->resizeColumnsToContents();
    // The rows are new, so the tick has to be applied to them again.
    CBnozClick();
    MarkComputed();
}

// Works on the displayed stock text in column 2, so a quantity formatted as 0 counts as zero
// whatever the value column shows, and so does a missing cell. Unticking the box makes each row
// visible again.
void TFobrotCW::CBnozClick() {
    for (int r = 0; r < SGws->rowCount(); ++r) {
        const QTableWidgetItem* it = SGws->item(r, 2);
        const bool zero = !it || VariantToFloat(it->text()) == 0;
        SGws->setRowHidden(r, CBnoz->isChecked() && zero);
    }
}

}  // namespace trovela
