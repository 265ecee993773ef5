/*
 * Ranks goods or services by building one options record from the controls and using it for the
 * jobs, for the column title and for reading the rows. Each change of order, grouping or price
 * basis runs the query again instead of rearranging the grid. The answer is kept in Result, which
 * feeds the grid, the rate note and the chart. The first query starts from showEvent.
 */
#include "registers/analyses/TFRankSp.h"

#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/Globals.h"
#include "core/forms/NamedWidgets.h"
#include "shell/Tdane.h"

namespace trovela {

using namespace named;

TFRankSp::TFRankSp(QWidget* parent)
    : TAnalysisWindow("Ranking", "Ranking towarów / usług", parent) {
    setObjectName("TFRankSp");
    PanF->setTitle(" Filtrowanie...");
    Eil = AddFilter("Pokaż", new QSpinBox(this));
    Eil->setObjectName("Eil");
    Eil->setRange(1, 10000);
    Eil->setValue(30);
    CBo = AddFilter("Za okres", new QComboBox(this));
    CBo->setObjectName("CBo");
    CBo->addItems({"W tym miesiącu", "W tym roku"});
    CBo->setCurrentIndex(1);
    DTod = AddFilter("Od :", NewDate("DTod"));
    DTdo = AddFilter("Do :", NewDate("DTdo"));
    CBidx = AddFilter("Porządkuj :", new QComboBox(this));
    CBidx->setObjectName("CBidx");
    CBidx->addItems({"wg Wartości", "wg Ilości"});
    // Radio buttons exclude each other within one parent. Each pair therefore has its own group
    // box; under a shared parent, choosing a price basis would clear the choice between name and
    // code.
    auto* wg = new QGroupBox(" WG ", this);
    auto* wl = new QHBoxLayout(wg);
    Rn = Named(new QRadioButton("Nazwy", wg), "Rn");
    Rk = Named(new QRadioButton("Kodu", wg), "Rk");
    Rk->setChecked(true);
    wl->addWidget(Rn);
    wl->addWidget(Rk);
    AddFilter("", wg);
    auto* wc = new QGroupBox(" W cenie ", this);
    auto* cl = new QHBoxLayout(wc);
    Rcn = Named(new QRadioButton("Netto", wc), "Rcn");
    Rcb = Named(new QRadioButton("Brutto", wc), "Rcb");
    (SalePriceBasis == "B" ? Rcb : Rcn)->setChecked(true);
    cl->addWidget(Rcn);
    cl->addWidget(Rcb);
    AddFilter("", wc);
    Bpok = AddFilter("", Button(this, "Bpok", "Odśwież"));
    SetOperations({{"EXP", "Exportuj do Excela"}});
    SetGridHeader(SG, {"Lp.", "Kod / Nazwa towaru", "Wartość w Walucie", "Wartość Sprzedaży",
                       "Ilosc"},
                  {30, 390, 120, 120, 100});
    Lkurs = new QLabel(this);
    Lkurs->setObjectName("Lkurs");
    Main->addWidget(Lkurs);
    Main->addWidget(new QLabel("Wykres sprzedaży", this));
    Chart = NewBarChart(this, "Chart");
    Main->addWidget(Chart);
    CBoClick(false);
    connect(Bpok, &QPushButton::clicked, this, [this] { BpokClick(); });
    connect(CBo, &QComboBox::activated, this, [this] { CBoClick(true); });
    connect(CBidx, &QComboBox::activated, this, [this] { BpokClick(); });
    // The clicked signal comes from the pressed button alone, while toggled would also come from
    // the one switched off, so one choice starts one query.
    for (QRadioButton* r : {Rn, Rk, Rcn, Rcb})
        connect(r, &QRadioButton::clicked, this, [this] { BpokClick(); });
    connect(SG->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { SGClickCell(0, column); });
}

TGoodsRankingOptions TFRankSp::Options() const {
    TGoodsRankingOptions o;
    o.from = DTod->date();
    o.to = DTdo->date();
    o.top = Eil->value();
    // Only one button of each pair is read, because the other is its opposite: Rn unchecked means
    // grouping by code, Rcb unchecked means net prices.
    o.byName = Rn->isChecked();
    o.byQuantity = CBidx->currentIndex() == 1;
    o.gross = Rcb->isChecked();
    return o;
}

void TFRankSp::CBoClick(bool refresh) {
    QDate from, to;
    PresetPeriod(CBo->currentText(), QDate::currentDate(), &from, &to);
    DTod->setDate(from);
    DTdo->setDate(to);
    if (refresh) BpokClick();
}

void TFRankSp::BpokClick() {
    const TGoodsRankingOptions o = Options();
    SG->SetTitle(1, o.byName ? "Nazwa towaru" : "Kod towaru");
    QList<TSqlJob> jobs{GoodsRankingJob(o)};
    // Names are fetched only when grouping by code. When grouping by name there is a single
    // result, and rows.value(1) below then gives an empty list instead of failing on a missing
    // index.
    if (!o.byName) jobs << GoodsNamesJob();
    Runner->Run(jobs, [this, o](const QList<TSqlRows>& rows, const QString&) {
        Result = GoodsRankingFrom(rows.value(0), rows.value(1), o);
        FillGrid(SG, Result.grid.rows, 2);
        PaintCells(SG, Result.grid.marked, QColor(0xFF, 0xED, 0xED));
        PaintRow(SG, Result.grid.totalsRow, HighlightColour);
        FitRowsToText(SG);
        Lkurs->setText(RankingRateNote(Result.withoutRate));
        FillChart();
    });
}

void TFRankSp::FillChart() {
    QStringList labels;
    for (int b = 1; b <= Result.bars.size(); ++b) labels << QString::number(b);
    SetBars(Chart, "Ranking towarów i Usług TOP " + QString::number(Eil->value()), labels,
            Result.bars);
}

void TFRankSp::SGClickCell(int row, int column) {
    // The header handler passes row 0 with the clicked column. Column 3 is the value and selects
    // entry 0 of CBidx, column 4 is the quantity and selects entry 1; other columns do nothing.
    if (row != 0 || (column != 3 && column != 4)) return;
    CBidx->setCurrentIndex(column == 3 ? 0 : 1);
    // Setting the index from code does not send activated, so the query has to be started here.
    BpokClick();
}

void TFRankSp::OperationClick(const QString& code) {
    if (code == "EXP") ExportAnalysisGrid(SG, "RankingSprzedazyTowarowUslug.xls");
}

void TFRankSp::showEvent(QShowEvent* event) {
    TAnalysisWindow::showEvent(event);
    BpokClick();
}

}  // namespace trovela
