/*
 * Queries one year's sales for a range of months and shows the outcome as a grid, a bar chart and
 * a worksheet. SBpokClick reads the filters and starts the job; its callback stores Result, fills
 * the grid and then draws the chart from the same data. The worksheet is built from the grid texts
 * held in Result, with the filter captions read from the controls. Nearly every filter change
 * reruns the query, and so does showing the window.
 */
#include "registers/analyses/TFAnaliSP.h"

#include <QChartView>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/Globals.h"
#include "core/Spreadsheet.h"
#include "core/Texts.h"
#include "core/Ui.h"
#include "core/UiHelpers.h"
#include "core/Values.h"
#include "core/forms/DropDownCombo.h"
#include "core/forms/NamedWidgets.h"
#include "shell/Tdane.h"

namespace trovela {

using namespace named;

TFAnaliSP::TFAnaliSP(QWidget* parent)
    : TAnalysisWindow("Analiza sprzedaży", "Analiza sprzedaży wg klientów", parent) {
    setObjectName("TFAnaliSP");
    PanF->setTitle(" Filtrowanie...");
    const QDate today = QDate::currentDate();
    CBMod = AddFilter("Za okres od :", Named(new QComboBox(this), "CBMod"));
    FillMonthCombo(CBMod, 0);
    CBMdo = AddFilter("do :", Named(new QComboBox(this), "CBMdo"));
    // The month combos count from zero, and SBpokClick adds 1 to their index: in May this passes
    // 4, which makes the starting range January to May.
    FillMonthCombo(CBMdo, today.month() - 1);
    CBrok = AddFilter("", Named(new QComboBox(this), "CBrok"));
    FillYearCombo(CBrok, QString::number(today.year()));
    R1 = AddFilter("", Named(new QRadioButton("cała sprzedaż", this), "R1"));
    R1->setChecked(true);
    R2 = AddFilter("", Named(new QRadioButton("dla klienta", this), "R2"));
    CBal = AddFilter("", Named(new TDropDownCombo(this), "CBal"));
    CBgr = AddFilter("", Named(new TDropDownCombo(this), "CBgr"));
    CBgr->hide();
    SBpok = AddFilter("", Button(this, "SBpok", "Odśwież"));
    SetOperations({{"EXP", "Exportuj do Excela"}});
    SetGridHeader(SG, {"Miesiąc", "Sprzedaż brutto", "Sprzedaż netto", "Koszt", "Zysk", ""},
                  {214, 151, 117, 94, 91, 0});
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel("Prezentacja", this));
    SBDru = Button(this, "SBDru", "Drukuj");
    bar->addWidget(SBDru);
    Main->addLayout(bar);
    Chart1 = NewBarChart(this, "Chart1");
    Main->addWidget(Chart1);
    for (QComboBox* c : {CBMod, CBMdo, CBrok, CBal, CBgr}) c->setMaxVisibleItems(20);
    // The client list is filled when the popup is first opened, not when the window is built. The
    // count check prevents a second filling, and the empty first entry lets the user go back to no
    // client.
    static_cast<TDropDownCombo*>(CBal)->BeforePopup = [this] {
        if (CBal->count() > 0 || !dane) return;
        CBal->addItem("");
        for (const ClientEntry& c : dane->LVkont) CBal->addItem(c.Alias);
    };
    static_cast<TDropDownCombo*>(CBgr)->BeforePopup = [this] {
        if (CBgr->count() == 0 && dane) dane->FillDictionaryCombo(CBgr, "GK", "", true);
    };
    connect(SBpok, &QPushButton::clicked, this, [this] { SBpokClick(); });
    // CBal is left out because its own handler must switch to R2 before the query runs.
    for (QComboBox* c : {CBMod, CBMdo, CBrok, CBgr})
        connect(c, &QComboBox::activated, this, [this] { SBpokClick(); });
    connect(CBal, &QComboBox::activated, this, [this] {
        // Must come before SBpokClick, which ignores the chosen client unless R2 is checked.
        R2->setChecked(true);
        SBpokClick();
    });
    connect(R1, &QRadioButton::clicked, this, [this] {
        // The activated signal comes only from the user's choice, so clearing both combos here
        // starts no queries of its own and the single call below does the work.
        CBal->setCurrentIndex(-1);
        CBgr->setCurrentIndex(-1);
        SBpokClick();
    });
    connect(SBDru, &QPushButton::clicked, this, [this] {
        QPrinter printer;
        // Checked before the painter is opened, since a QPrinter built this way stands for the
        // default printer and there may be none.
        if (!printer.isValid() || printer.printerName().isEmpty())
            return ShowNotice("Brak drukarki domyślnej");
        QPainter painter(&printer);
        Chart1->render(&painter);
    });
}

int TFAnaliSP::Year() const { return CBrok->currentText().toInt(); }

void TFAnaliSP::SBpokClick() {
    BusyCursor busy;
    const int from = CBMod->currentIndex() + 1, to = CBMdo->currentIndex() + 1, year = Year();
    // The client counts only with R2 checked, whereas the group is passed on whichever button is
    // set.
    const QString alias = R2->isChecked() ? CBal->currentText() : QString();
    Runner->Run({MonthlySalesJob(year, from, to, alias, CBgr->currentText())},
                [this, year, from, to](const QList<TSqlRows>& rows, const QString&) {
                    Result = MonthlySalesFrom(rows.value(0), year, from, to);
                    FillGrid(SG, Result.grid.rows, 1);
                    PaintRow(SG, Result.grid.totalsRow, QColor(0xFF, 0xFF, 0x00));
                    FillChart();
                });
}

// Needs Result to be filled first: keys and gross are indexed by month number less one, so March
// is read at position 2.
void TFAnaliSP::FillChart() {
    const QString y = CBrok->currentText();
    QStringList labels;
    QList<double> values;
    for (int m = CBMod->currentIndex() + 1; m <= CBMdo->currentIndex() + 1; ++m) {
        // A key holds the year in its first four characters and the month in the next two, so
        // "202403" is labelled "2024 03".
        const QString key = Result.keys[m - 1];
        labels << (key.isEmpty() ? QString(" ").repeated(labels.count(" ") + 1)
                                 : key.left(4) + " " + key.mid(4, 2));
        values << Result.gross[m - 1];
    }
    SetBars(Chart1,
            "Analiza sprzedaży za okres: " + CBMod->currentText() + " " + y + " - " +
                CBMdo->currentText() + " " + y,
            labels, values);
}

bool TFAnaliSP::ExportToExcel() {
    BusyCursor busy;
    const QString y = CBrok->currentText();
    XlsStart("Analiza Sprzedazy");
    XlsAutomation& x = Xls();
    x.MergeCells("A1", "E1");
    x.MergeCells("A2", "E2");
    x.MergeCells("A3", "E3");
    x.WriteCell(1, "A", "", false,
                "Analiza sprzedazy za okres : " + CBMod->currentText() + " " + y + " - " +
                    CBMdo->currentText() + " ");
    const QString alias = R2->isChecked() ? CBal->currentText() : QString();
    x.WriteCell(2, "A", "", false, "dla klienta: " + (alias.isEmpty() ? "-" : alias));
    x.WriteCell(3, "A", "", false,
                "dla grupy: " + (CBgr->currentText().isEmpty() ? "-" : CBgr->currentText()));
    const QStringList header{"Miesiąc", "Sprzedaż Brutto", "Sprzedaż Netto", "Koszt", "Zysk"};
    for (int c = 0; c < 5; ++c) x.WriteBoxedCell(4, QString(QChar('A' + c)), header[c], 0xCCFFFF);
    const QList<QStringList>& rows = Result.grid.rows;
    for (int t = 0; t < rows.size(); ++t) {
        // Skipped rows still use up their index, so they leave a blank line in the sheet and the
        // later rows keep their places.
        if (rows[t].value(0).isEmpty()) continue;
        QStringList values{rows[t][0]};
        for (int c = 1; c <= 4; ++c) {
            QString shown = rows[t][c];
            // The grid texts are formatted for display, so the thousands separators must go before
            // the text can be rounded as a number.
            shown.remove(ThousandsSeparator);
            values << VariantToCommaNumber(VariantRound2(shown));
        }
        // Titles take sheet rows 1 to 3 and the header row 4, so grid row t lands in row t + 5.
        if (t == Result.grid.totalsRow) {
            for (int c = 0; c < 5; ++c)
                x.WriteBoxedCell(t + 5, QString(QChar('A' + c)), values[c], 0xF0CAA6);
        } else {
            x.WriteRow(t + 5, "A", values);
        }
    }
    // The last used row is the row count plus 4: with 13 rows the last index is 12, written to row
    // 17.
    x.SetBorders("A2", "E" + QString::number(rows.size() + 4));
    x.AutoFit("A", "E");
    return XlsShow();
}

void TFAnaliSP::OperationClick(const QString& code) {
    if (code == "EXP") ExportToExcel();
}

void TFAnaliSP::showEvent(QShowEvent* event) {
    TAnalysisWindow::showEvent(event);
    SBpokClick();
}

}  // namespace trovela
