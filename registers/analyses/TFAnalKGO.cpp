/*
 * Sums the goods sold in a period by code or by name and shows their weights. One run fetches the
 * lines and the goods cards together, and WeightsFrom joins them into Result for the grid. Showing
 * the window starts the first run.
 */
#include "registers/analyses/TFAnalKGO.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QPushButton>

#include "core/Dates.h"
#include "core/forms/NamedWidgets.h"

namespace trovela {

using namespace named;

TFAnalKGO::TFAnalKGO(QWidget* parent)
    : TAnalysisWindow("Analiza sprzedaży", "Analiza sprzedaży (Recykling)", parent) {
    setObjectName("TFAnalKGO");
    PanF->setTitle(" Filtrowanie...");
    CBwg = AddFilter("Sumuj wg", Named(new QComboBox(this), "CBwg"));
    CBwg->addItems({"Kodu towaru", "Nazwy towaru"});
    DTod = AddFilter("Od dn.", NewDate("DTod"));
    DTdo = AddFilter("Do dn.", NewDate("DTdo"));
    DTod->setDate(FirstDayOfMonth(QDate::currentDate()));
    DTdo->setDate(LastDayOfMonth(QDate::currentDate()));
    Bpok = AddFilter("", Button(this, "Bpok", "Odśwież"));
    SetOperations({{"EXP", "Exportuj do Excela"}});
    SetGridHeader(SG, {"Kod towaru", "Nazwa towaru", "Ilość", "Waga netto", "Waga brutto"},
                  {140, 0, 85, 77, 83});
    connect(Bpok, &QPushButton::clicked, this, [this] { BpokClick(); });
}

void TFAnalKGO::BpokClick() {
    // Index 1 is the second entry added in the constructor, so the order of those entries matters.
    const bool byName = CBwg->currentIndex() == 1;
    // Only the key column in use gets a width: 140 and 0 by code, 0 and 340 by name.
    SetGridHeader(SG, {"Kod towaru", "Nazwa towaru", "Ilość", "Waga netto", "Waga brutto"},
                  {byName ? 0 : 140, byName ? 340 : 0, 85, 77, 83});
    // The results are read by job position, lines at 0 and cards at 1; byName is captured so they
    // are read in the mode they were requested in.
    Runner->Run({WeightLinesJob(DTod->date(), DTdo->date(), byName), WeightCardsJob()},
                [this, byName](const QList<TSqlRows>& rows, const QString&) {
                    Result = WeightsFrom(rows.value(0), rows.value(1), byName);
                    FillGrid(SG, Result, 2);
                    PaintRow(SG, Result.totalsRow, QColor(0xFF, 0xFF, 0x00));
                });
}

void TFAnalKGO::OperationClick(const QString& code) {
    if (code == "EXP") ExportAnalysisGrid(SG, "wagatowarow.xls");
}

void TFAnalKGO::showEvent(QShowEvent* event) {
    TAnalysisWindow::showEvent(event);
    BpokClick();
}

}  // namespace trovela
