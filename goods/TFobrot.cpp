/*
 * Replays goods movements by FIFO and lays the results out as text in grids, for one item or for
 * the whole list. Both paths take the filter from the base form, run the replay, and store
 * corrected costs only when CBkorWZ is ticked; a failed write shows a notice and the grids are
 * still drawn. The list run collects the replays first and draws afterwards, so the detailed grid
 * and the summary come from the same results. Columns 0 and 1 of the two 18-column grids are kept
 * at zero width, which must be set again after a resize to contents.
 */
#include "goods/TFobrot.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <map>

#include "core/Globals.h"
#include "core/GridExport.h"
#include "core/Ui.h"
#include "core/Values.h"

namespace trovela {

namespace {

const QColor kTitleColour(153, 204, 255);
const QColor kHeaderColour(238, 238, 238);
const QColor kSumHeaderColour(221, 221, 221);

// Needs a bar that already has a layout. Auto-default is off because Qt would otherwise let Enter
// press the button in a dialog.
QPushButton* Button(QWidget* bar, const QString& text, const char* name) {
    auto* b = new QPushButton(text, bar);
    b->setObjectName(name);
    b->setAutoDefault(false);
    bar->layout()->addWidget(b);
    return b;
}

// Only cells that already hold an item are aligned, so this has to run after the last SetGridRow
// of a grid.
void AlignRight(QTableWidget* g, const QList<int>& columns) {
    for (int r = 0; r < g->rowCount(); ++r)
        for (int c : columns)
            if (QTableWidgetItem* it = g->item(r, c)) it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

}  // namespace

TFobrot::TFobrot(QWidget* parent) : TStockViewForm("Stany i Obroty", "Stany i Obroty wg FIFO", parent) {
    setObjectName("TFobrot");
    auto* ops = new QGroupBox(" Operacje", this);
    auto* ov = new QVBoxLayout(ops);
    AdvPanel1 = new QLabel("<a href=\"ALL\">Analizuj obroty</a><br><a href=\"XLS\">Eksportuj do EXCELL`a</a>", ops);
    AdvPanel1->setObjectName("AdvPanel1");
    ov->addWidget(AdvPanel1);
    CBkorWZ = new QCheckBox("Koryguj koszt dok. sprzedaży", ops);
    CBkorWZ->setObjectName("CBkorWZ");
    ov->addWidget(CBkorWZ);
    leftColumn_->insertWidget(0, ops);

    // AddGridPage points bar at the bar of the page it adds, so each button lands on the page
    // added last before it. The casts to QHBoxLayout are unchecked and rely on the bars having
    // that layout.
    QWidget* bar = nullptr;
    SGd = AddGridPage("Obroty dla Zaznaczonej Pozycji  ", &bar);
    SGd->setObjectName("SGd");
    bar->hide();
    SGw = AddGridPage("Obroty dla wszystkich Analitycznie  ", &bar);
    SGw->setObjectName("SGw");
    Bodsw = Button(bar, "Odśwież", "Bodsw");
    BallXLS = Button(bar, "Eksportuj do Excel'a", "BallXLS");
    static_cast<QHBoxLayout*>(bar->layout())->addStretch(1);
    SGws = AddGridPage("Obroty dla wszystkich Sumarycznie  ", &bar);
    SGws->setObjectName("SGws");
    Bods = Button(bar, "Odśwież", "Bods");
    BallsXLS = Button(bar, "Eksportuj do Excel'a", "BallsXLS");
    static_cast<QHBoxLayout*>(bar->layout())->addStretch(1);

    connect(AdvPanel1, &QLabel::linkActivated, this, &TFobrot::AdvPanel1AnchorClick);
    connect(Bodsw, &QPushButton::clicked, this, &TFobrot::AnalyseAllItems);
    connect(Bods, &QPushButton::clicked, this, &TFobrot::AnalyseAllItems);
    connect(BallXLS, &QPushButton::clicked, this, [this] {
        ExportGrid(SGw, "Obroty_wszystkie");
        SGw->setColumnWidth(0, 0);
        SGw->setColumnWidth(1, 0);
    });
    connect(BallsXLS, &QPushButton::clicked, this, [this] { ExportGrid(SGws, "Obroty_wszystkie_sum"); });
}

void TFobrot::AdvPanel1AnchorClick(const QString& anchor) {
    if (anchor == "ALL") {
        AnalyseAllItems();
    } else if (anchor == "XLS") {
        ExportGrid(SGd, "Obroty");
        SGd->setColumnWidth(0, 0);
        SGd->setColumnWidth(1, 0);
    }
}

void TFobrot::AnalyseSelectedItem() {
    const StockCard card = CurrentCard();
    // Without a current item the grid keeps what it showed before.
    if (card.id.isEmpty()) return;
    BusyCursor busy;
    const StockListFilter f = Filter();
    QList<StockLine> receipts, issues;
    LoadFifoLines(card, f, &receipts, &issues);
    const bool correct = CBkorWZ->isChecked();
    const FifoReplay r = ReplayFifo(card, receipts, issues, correct);
    if (correct) {
        QString error;
        if (!WriteFifoCorrection(r.writes, &error)) ShowNotice(error);
    }
    SGd->clear();
    // clear() drops the cells but not the spans, and a leftover span would still merge cells of
    // the new content.
    SGd->clearSpans();
    SGd->setColumnCount(18);
    SGd->setRowCount(2);
    SetGridRow(SGd, 0, {"", "", "<b>" + card.kod + "</b>   " + card.nazw + "    ( " + card.gr + " )"});
    // The title stands in column 2 because columns 0 and 1 have no width; 16 columns from there
    // reach column 17, the last one.
    SGd->setSpan(0, 2, 1, 16);
    ColourGridRow(SGd, 0, kTitleColour);
    SetGridRow(SGd, 1, FifoCaptions());
    ColourGridRow(SGd, 1, kHeaderColour);
    int row = 2;
    for (const FifoRow& fr : r.rows) SetGridRow(SGd, row++, FifoRowTexts(fr, f.warehouse, card.kod));
    AlignRight(SGd, {4, 5, 6, 9, 10, 11, 12, 13, 14, 15, 16, 17});
    SGd->resizeColumnsToContents();
    // Has to follow resizeColumnsToContents, which gives these columns a width again.
    SGd->setColumnWidth(0, 0);
    SGd->setColumnWidth(1, 0);
}

void TFobrot::AnalyseAllItems() {
    if (ListedCards().isEmpty()) {
        ShowNotice(NoListedGoodsText);
        return;
    }
    BusyCursor busy;
    const StockListFilter f = Filter();
    const int current = CurrentRow();
    // Painting stays off until both widths are set below; the early return for an empty list comes
    // before this line, so it cannot leave the grid frozen.
    SGw->setUpdatesEnabled(false);
    SGw->clear();
    SGw->clearSpans();
    SGw->setColumnCount(18);
    SGw->setRowCount(0);
    SGws->clear();
    SGws->setColumnCount(5);
    SGws->setRowCount(1);
    SetGridRow(SGws, 0, {"Mag.", "Kod towaru", "Nazwa", "Stan", "Wartość"});
    ColourGridRow(SGws, 0, kSumHeaderColour);
    int row = 0, sumRow = 1;
    double total = 0, sumStock = 0, sumValue = 0;
    QList<CostWrite> writes;
    const bool correct = CBkorWZ->isChecked();
    // Keyed by the position the callback reports, so drawing follows ascending positions whatever
    // order the results arrive in. A second result for the same position would replace the first.
    std::map<int, std::pair<StockCard, FifoReplay>> replays;
    const bool ok = ReplayFifoList(f, correct, [&](int at, const StockCard& card, const FifoReplay& r) {
        replays[at] = {card, r};
    });
    for (const auto& [at, item] : replays) {
        const StockCard& card = item.first;
        const FifoReplay& r = item.second;
        SetGridRow(SGw, row, {"", "", "<b>" + card.kod + "</b>    " + card.nazw + " ( " + card.gr + " )"});
        SGw->setSpan(row, 2, 1, 16);
        ColourGridRow(SGw, row++, kTitleColour);
        SetGridRow(SGw, row, FifoCaptions());
        ColourGridRow(SGw, row++, kSumHeaderColour);
        for (const FifoRow& fr : r.rows) {
            QStringList t = FifoRowTexts(fr, f.warehouse, card.kod);
            // These texts are parsed back to numbers and given the fixed display form; an empty
            // text stays on the string overload and is not turned into a number.
            for (int c : {5, 10, 15, 17})
                t[c] = t[c].isEmpty() ? FormatFixedDisplay(QString()) : FormatFixedDisplay(VariantToFloat(t[c]));
            SetGridRow(SGw, row++, t);
            // Rounded at every step so that binary remainders do not build up over many rows.
            total = RoundTo(2, total + fr.turnValue);
        }
        // Leaves one blank row between items: a title in row 0, captions in row 1 and two lines in
        // rows 2 and 3 bring row to 4, which stays empty, and the next title goes into row 5.
        SGw->setRowCount(++row);
        SetGridRow(SGws, sumRow++, {f.warehouse, "'" + card.kod + "'", card.nazw,
                                    r.rows.isEmpty() ? "0" : VariantToStr(r.stock),
                                    FormatFixedDisplay(r.rows.isEmpty() ? 0.0 : r.value)});
        sumStock += r.stock;
        sumValue = RoundTo(2, sumValue + r.value);
        writes << r.writes;
    }
    if (!ok) ShowNotice(LastExecError);
    // The writes of all items go out in one call, after the replays have finished and the item
    // rows are drawn.
    if (correct && !writes.isEmpty()) {
        QString error;
        if (!WriteFifoCorrection(writes, &error)) ShowNotice(error);
    }
    SetGridRow(SGw, row, {});
    SGw->setRowCount(row + 1);
    // Sixteen empty texts fill columns 0 to 15, which puts the caption in column 16 and the total
    // in column 17.
    SetGridRow(SGw, row, QStringList(16, QString()) << "Razem:" << VariantToStr(total));
    AlignRight(SGw, {4, 5, 6, 9, 10, 11, 12, 13, 14, 15, 16, 17});
    SGw->resizeColumnsToContents();
    SGw->setColumnWidth(0, 0);
    SGw->setColumnWidth(1, 0);
    SGw->setUpdatesEnabled(true);
    if (current >= 0 && current < ListedCards().size()) SelectRow(current, true);
    PageC->setCurrentIndex(1);
    // Three items leave sumRow at 4, so the grid gets 6 rows: row 4 stays blank and the totals
    // stand in row 5.
    SGws->setRowCount(sumRow + 2);
    SetGridRow(SGws, sumRow + 1, {"", "", "RAZEM", FormatQuantity(sumStock), FormatAmount(sumValue)});
    AlignRight(SGws, {3, 4});
    MarkComputed();
}

}  // namespace trovela
