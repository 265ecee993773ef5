/*
 * Ranks the clients of a period from two jobs, the ranking rows and the client cards, which the
 * inherited Runner hands back together. The callback turns them into Result, and the grid, the
 * rate note and the chart are all drawn from there. The constructor only prepares the controls;
 * the first query starts from showEvent, later ones from the button, the period list or the end of
 * an export.
 */
#include "registers/analyses/TFRankKl.h"

#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/Dates.h"
#include "core/Globals.h"
#include "core/Ui.h"
#include "core/forms/NamedWidgets.h"

namespace trovela {

using namespace named;

TFRankKl::TFRankKl(QWidget* parent) : TAnalysisWindow("Ranking", "Ranking klientów", parent) {
    setObjectName("TFRankKl");
    PanF->setTitle(" Filtrowanie...");
    Eil = AddFilter("Pokaż", new QSpinBox(this));
    Eil->setObjectName("Eil");
    Eil->setRange(1, 10000);
    Eil->setValue(30);
    Filters->addWidget(new QLabel("najlepszych odbiorców za okres :", PanF));
    CBo = AddFilter("Za okres", new QComboBox(this));
    CBo->setObjectName("CBo");
    CBo->addItems({"W tym miesiącu", "W tym roku"});
    CBo->setCurrentIndex(1);
    DTod = AddFilter("Od :", NewDate("DTod"));
    DTdo = AddFilter("Do :", NewDate("DTdo"));
    Bpok = AddFilter("", Button(this, "Bpok", "Odśwież"));
    SetOperations({{"EXP", "Exportuj do Excela"}});
    SetGridHeader(SG,
                  {"Lp.", "Klient", "Grupa", "Sprzedaż\nBrutto", "Sprzedaż\nNetto", "Koszt",
                   "Zysk", "Rentowność", "Do zapłaty"},
                  {28, 240, 90, 80, 80, 60, 60, 75, 75});
    Lkurs = new QLabel(this);
    Lkurs->setObjectName("Lkurs");
    Main->addWidget(Lkurs);
    Main->addWidget(new QLabel("Wykres sprzedaży", this));
    Chart = NewBarChart(this, "Chart");
    Main->addWidget(Chart);
    CBoClick(false);
    connect(Bpok, &QPushButton::clicked, this, [this] { BpokClick(); });
    connect(CBo, &QComboBox::activated, this, [this] { CBoClick(true); });
}

// The combo sends activated only for a choice made by the user, so the constructor has to call
// this itself to fill the dates for its default entry.
void TFRankKl::CBoClick(bool refresh) {
    QDate from, to;
    PresetPeriod(CBo->currentText(), QDate::currentDate(), &from, &to);
    DTod->setDate(from);
    DTdo->setDate(to);
    if (refresh) BpokClick();
}

void TFRankKl::BpokClick() {
    const bool c1 = HasRight(RightC1, "N");
    const int top = Eil->value();
    // The right and N are copied into the callback, so the result is built with the values that
    // held when the query was started.
    Runner->Run({CustomerRankingJob(DTod->date(), DTdo->date()), ClientCardsJob()},
                [this, c1, top](const QList<TSqlRows>& rows, const QString&) {
                    Result = CustomerRankingFrom(rows.value(0), rows.value(1), c1, top);
                    FillGrid(SG, Result.grid.rows, 3);
                    PaintRow(SG, Result.grid.totalsRow, QColor(0xA6, 0xCA, 0xF0));
                    FitRowsToText(SG);
                    Lkurs->setText(RankingRateNote(Result.withoutRate));
                    FillChart();
                });
}

void TFRankKl::FillChart() {
    QStringList labels;
    // Bars are labelled by place, not by client: three bars read 1, 2, 3, even when N is 30.
    for (int b = 1; b <= Result.bars.size(); ++b) labels << QString::number(b);
    SetBars(Chart, "Ranking sprzedaży TOP " + QString::number(Eil->value()), labels, Result.bars);
}

void TFRankKl::ExportToExcel() {
    if (!HasRight(RightC1, "N"))
        for (int r = 0; r < SG->rowCount(); ++r) SetCell(SG, r, 7, {});
    // Column 7 is merely hidden on screen and keeps its texts, so they are blanked before the
    // export; the query that follows refills the grid.
    ExportAnalysisGrid(SG, "RankingKlientow.xls");
    BpokClick();
}

void TFRankKl::OperationClick(const QString& code) {
    if (code == "EXP") ExportToExcel();
}

void TFRankKl::showEvent(QShowEvent* event) {
    TAnalysisWindow::showEvent(event);
    if (!HasRight(RightC1, "N")) SG->setColumnHidden(7, true);
    BpokClick();
}

}  // namespace trovela
