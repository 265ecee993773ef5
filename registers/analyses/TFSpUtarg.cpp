/*
 * Runs three queries for one period and register and shows them in a single pass: the grid lines,
 * plus the first and last document number for the labels. Choosing a preset fills the two date
 * fields and reloads; the queries read only those fields, not the preset. BpokClick keeps the
 * answer in Result, and the value label and the printout both work from that stored grid.
 */
#include "registers/analyses/TFSpUtarg.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Globals.h"
#include "core/Ini.h"
#include "core/Ui.h"
#include "core/UiHelpers.h"
#include "core/forms/NamedWidgets.h"
#include "registers/analyses/TFAnSpDz.h"
#include "shell/Commands.h"
#include "shell/Tdane.h"

namespace trovela {

using namespace named;

TFSpUtarg::TFSpUtarg(QWidget* parent)
    : TAnalysisWindow("Sprzedaż dzienna", " Sprzedaż dzienna asortymentowo", parent) {
    setObjectName("TFSpUtarg");
    PanF->setTitle(" Filtrowanie...");
    CBrej = AddFilter("Rejestr", Named(new QComboBox(this), "CBrej"));
    if (dane) dane->FillRegisterCombo(CBrej, "VAT$RAC$PAR$RMA$RZA$VZA$VKO");
    CBrej->insertItem(0, "-->Wszystkie");
    // Looked up after the all-registers entry went in at index 0, so the index found already
    // counts it.
    const int par = ComboIndexOf(CBrej, "PAR");
    CBrej->setCurrentIndex(par >= 0 ? par : 0);
    CBok = AddFilter("", Named(new QComboBox(this), "CBok"));
    CBok->addItems({"Dzisiaj", "Wczoraj", "1 tydzień", "Ostatnie 30 dni", "W tym miesiącu",
                    "W tym roku", "Od początku"});
    DTod = AddFilter("Od dnia", NewDate("DTod"));
    DTdo = AddFilter("Do dnia", NewDate("DTdo"));
    Bpok = AddFilter("", Button(this, "Bpok", "Filtruj"));
    // A stored text that is no number reads as 0, and a number outside 0 to 6, the seven entries
    // above, falls back to the first entry as well.
    const int preset = LMDIni().ReadString("PARAM", "CBOK", "3").toInt();
    CBok->setCurrentIndex(preset >= 0 && preset < 7 ? preset : 0);
    // Only sets the dates; showEvent runs the first query, so a reload here would be a second one.
    CBokSelect(false);
    SetOperations({{"EXP", "Exportuj do Excela"}, {"DRUK", "Podgląd wydruku"},
                   {"FAKT", "Przeglądaj Faktury"}});
    HLd = Named(new QLabel(this), "HLd");
    HLn = Named(new QLabel(this), "HLn");
    HLw = Named(new QLabel(this), "HLw");
    // Each label goes in at position 0 and pushes the earlier ones back, so the final order is
    // HLw, HLn, HLd.
    for (QLabel* l : {HLd, HLn, HLw}) Main->insertWidget(0, l);
    SetGridHeader(SG, {"Dokument", "Data", "Kod towaru", "Nazwa towaru", "Ilość", "Cena Netto",
                       "Wart. Netto", "Cena Brutto", "Wart. Brutto"},
                  {95, 67, 105, 208, 53, 71, 77, 79, 77});
    connect(Bpok, &QPushButton::clicked, this, [this] { BpokClick(); });
    connect(CBok, &QComboBox::activated, this, [this] { CBokSelect(true); });
}

void TFSpUtarg::CBokSelect(bool refresh) {
    QDate from, to;
    if (PresetPeriod(CBok->currentText(), QDate::currentDate(), &from, &to)) {
        DTod->setDate(from);
        DTdo->setDate(to);
    }
    if (refresh) BpokClick();
}

void TFSpUtarg::BpokClick() {
    const QString rej = CBrej->currentText().startsWith("-->") ? QString() : CBrej->currentText();
    const QDate from = DTod->date(), to = DTdo->date();
    // The answers are read in job order: lines at 0, first number at 1, last number at 2. The
    // period is captured by value, so the labels name the dates queried even if the fields have
    // changed since.
    Runner->Run({SalesByItemJob(from, to, rej), DocumentNumberJob(from, to, rej, false),
                 DocumentNumberJob(from, to, rej, true)},
                [this, from, to](const QList<TSqlRows>& rows, const QString&) {
                    Result = SalesByItemFrom(rows.value(0));
                    FillGrid(SG, Result, 4);
                    PaintRow(SG, Result.totalsRow, HighlightColour);
                    // value(1) gives an empty list when that answer is missing, so rows[1][0] is
                    // reached only if a row exists.
                    const QString first = rows.value(1).isEmpty() ? QString()
                                                                  : rows[1][0].value(0).toString();
                    const QString last = rows.value(2).isEmpty() ? QString()
                                                                 : rows[2][0].value(0).toString();
                    const QString tint = "<FONT color=\"#CC8040\">";
                    HLd->setText("Data  " + tint + from.toString("dd.MMM.yyyy") + " - " +
                                 to.toString("dd.MMM.yyyy") + "</FONT>");
                    // The labels hold markup, so characters such as & or < in a document number
                    // must be escaped.
                    HLn->setText("Od nr  " + tint + first.toHtmlEscaped() + "</FONT>     Do nr  " +
                                 tint + last.toHtmlEscaped() + "</FONT>");
                    HLw->setText("Wartość " + tint + Result.Cell(Result.totalsRow, 8) + "</FONT>");
                });
}

void TFSpUtarg::PrintPreview() {
    // Without a byItem printing hook the user gets a notice and nothing is built.
    if (!DailySalesPrinting().byItem) return ShowNotice(NotAvailableText("DRUK"));
    DailySalesPrinting().byItem(DailyItemsPrintRows(Result),
                                DailyItemsPrintSummary(Result, DTod->date()), 1);
}

void TFSpUtarg::OperationClick(const QString& code) {
    if (code == "EXP") ExportAnalysisGrid(SG, "sprzedazdzienna.xls");
    if (code == "DRUK") PrintPreview();
    if (code == "FAKT") ShowNotice(NotAvailableText("FAKT"));
}

void TFSpUtarg::showEvent(QShowEvent* event) {
    TAnalysisWindow::showEvent(event);
    BpokClick();
}

}  // namespace trovela
