/*
 * Turns the filter controls into one query and keeps its outcome in Result, which feeds both the
 * grid on screen and the printout, while the spreadsheet export takes the grid widget itself. The
 * tagging functions need no window: they split a result at totalsRow, the rows before it becoming
 * printed lines and that row the summary. The two functions for items do the same for a wider grid
 * that this window does not fill. Showing the window runs the query, so Result is replaced on each
 * show and on each press of the refresh button.
 */
#include "registers/analyses/TFAnSpDz.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QPushButton>

#include "core/Dates.h"
#include "core/Globals.h"
#include "core/Texts.h"
#include "core/Ui.h"
#include "core/forms/NamedWidgets.h"
#include "printing/builders/VatRegisterPrints.h"
#include "shell/Commands.h"
#include "shell/Tdane.h"

namespace trovela {

using namespace named;

TDailySalesPrinting& DailySalesPrinting() {
    // Built on the first call and then shared: callers get a reference to the same object, so
    // replacing byDay or byItem changes printing for every later caller. Of the show values only 1
    // becomes true.
    static TDailySalesPrinting printing{
        [](const QStringList& rows, const QString& summary, int show) {
            PrintDailySales(rows, summary, show == 1);
        },
        [](const QStringList& rows, const QString& summary, int show) {
            PrintDailySalesByItem(rows, summary, show == 1);
        }};
    return printing;
}

QStringList DailySalesPrintRows(const TAnalysisGrid& g) {
    QStringList out;
    // Stopping before totalsRow keeps the totals out of the lines; with totalsRow 0 the list comes
    // back empty.
    for (int r = 0; r < g.totalsRow; ++r) {
        const QStringList& c = g.rows[r];
        QString t = AppendTag({}, "dw", c.value(0));
        t = AppendTag(t, "il", c.value(1));
        t = AppendTag(t, "wn", c.value(2));
        out << AppendTag(t, "wb", c.value(3));
    }
    return out;
}

QString DailySalesPrintSummary(const TAnalysisGrid& g, const QDate& from, const QDate& to) {
    // value() yields an empty list for a row out of range, so a result without totals gives empty
    // tags instead of a failed index.
    const QStringList totals = g.rows.value(g.totalsRow);
    QString t = AppendTag({}, "data", from.toString("dd MMM yyyy") + " - " +
                                          to.toString("dd MMM yyyy"));
    t = AppendTag(t, "si", totals.value(1));
    t = AppendTag(t, "swn", totals.value(2));
    return AppendTag(t, "swb", totals.value(3));
}

QStringList DailyItemsPrintRows(const TAnalysisGrid& g) {
    QStringList out;
    // Pairs of tag and grid column, written in this order and not in column order: "cb" takes
    // column 7 before "wn" takes column 6.
    static const QList<std::pair<const char*, int>> tags{{"do", 0}, {"da", 1}, {"kod", 2},
                                                         {"na", 3}, {"il", 4}, {"cn", 5},
                                                         {"cb", 7}, {"wn", 6}, {"wb", 8}};
    for (int r = 0; r < g.totalsRow; ++r) {
        QString t;
        for (const auto& [tag, column] : tags) t = AppendTag(t, tag, g.Cell(r, column));
        out << t;
    }
    return out;
}

QString DailyItemsPrintSummary(const TAnalysisGrid& g, const QDate& from) {
    const QStringList totals = g.Row(g.totalsRow);
    QString t = AppendTag({}, "data", from.toString("dd MMM yyyy"));
    // Columns 6 and 8 are the ones the lines tag as "wn" and "wb", so the column table and these
    // two numbers must change together.
    t = AppendTag(t, "swn", totals.value(6));
    return AppendTag(t, "swb", totals.value(8));
}

TFAnSpDz::TFAnSpDz(QWidget* parent)
    : TAnalysisWindow("Sprzedaż wg dni", " Sprzedaż wg dni", parent) {
    setObjectName("TFAnSpDz");
    PanF->setTitle(" Filtrowanie...");
    CBrej = AddFilter("Rejestr", Named(new QComboBox(this), "CBrej"));
    if (dane) dane->FillRegisterCombo(CBrej, "VAT$RAC$PAR$RMA$RZA$VZA$VKO");
    CBrej->insertItem(0, "-->Wszystkie");
    // Qt keeps the current item when another is inserted before it, so the new first entry has to
    // be selected explicitly.
    CBrej->setCurrentIndex(0);
    DTod = AddFilter("Od dn.", NewDate("DTod"));
    DTdo = AddFilter("Do dn.", NewDate("DTdo"));
    DTod->setDate(FirstDayOfMonth(QDate::currentDate()));
    DTdo->setDate(LastDayOfMonth(QDate::currentDate()));
    CBff = AddFilter("", Named(new QCheckBox("bez sfiskalizowanych faktur ", this), "CBff"));
    CBff->setChecked(true);
    Bpok = AddFilter("", Button(this, "Bpok", "Odśwież"));
    SetOperations({{"EXP", "Exportuj do Excela"}, {"DRUK", "Podgląd wydruku"}});
    SetGridHeader(SG, {"Data", "Ilość dok.", "Wartość netto", "Wartość brutto"},
                  {129, 84, 125, 128});
    connect(Bpok, &QPushButton::clicked, this, [this] { BpokClick(); });
}

void TFAnSpDz::BpokClick() {
    // The "-->" prefix marks the entry for all registers, which reaches the job as an empty name.
    const QString rej = CBrej->currentText().startsWith("-->") ? QString() : CBrej->currentText();
    Runner->Run({SalesByDayJob(DTod->date(), DTdo->date(), rej, CBff->isChecked())},
                [this](const QList<TSqlRows>& rows, const QString&) {
                    Result = SalesByDayFrom(rows.value(0));
                    FillGrid(SG, Result.rows, 1);
                    PaintRow(SG, Result.totalsRow, HighlightColour);
                });
}

void TFAnSpDz::PrintPreview() {
    if (!DailySalesPrinting().byDay) return ShowNotice(NotAvailableText("DRUK"));
    DailySalesPrinting().byDay(DailySalesPrintRows(Result),
                               DailySalesPrintSummary(Result, DTod->date(), DTdo->date()), 1);
}

void TFAnSpDz::OperationClick(const QString& code) {
    if (code == "EXP") ExportAnalysisGrid(SG, "sprzedazdzienna.xls");
    if (code == "DRUK") PrintPreview();
}

void TFAnSpDz::showEvent(QShowEvent* event) {
    TAnalysisWindow::showEvent(event);
    // Each show event queries again with the filters as they stand, so a reopened window does not
    // keep old figures.
    BpokClick();
}

}  // namespace trovela
