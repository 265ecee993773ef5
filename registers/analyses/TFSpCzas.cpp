/*
 * Shows one year of sales as a calendar with days down and months across. LoadYear runs the year's
 * query and stores the day values of the chosen measure in Cells, then writes the grid, the month
 * titles and the year total. Colours and the yearly or monthly chart are derived from that state
 * without another query. ShowDay is a separate path that queries the lines of the selected day,
 * and only while their tab is in front.
 */
#include "registers/analyses/TFSpCzas.h"

#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "clients/ClientRecord.h"
#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Texts.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/DropDownCombo.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/NamedWidgets.h"
#include "printing/preview/DocumentPrints.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {

using namespace named;

TFSpCzas::TFSpCzas(QWidget* parent)
    : TAnalysisWindow("Analiza sprzedaży", " Struktura sprzedaży w czasie", parent) {
    setObjectName("TFSpCzas");
    DTr = AddFilter("Rok", NewDate("DTr", "yyyy"));
    Ekod = AddFilter("Kod towaru", Edit(this, "Ekod"));
    BszT = AddFilter("", Button(this, "BszT", "..."));
    Enaz = AddFilter("Nazwa", Edit(this, "Enaz"));
    CBgt = AddFilter("Grupa tow.", Named(new QComboBox(this), "CBgt"));
    CBm = AddFilter("Magazyn", Named(new QComboBox(this), "CBm"));
    EAlias = AddFilter("Klient", Edit(this, "EAlias"));
    BszK = AddFilter("", Button(this, "BszK", "..."));
    CBgk = AddFilter("Grupa kl.", Named(new QComboBox(this), "CBgk"));
    CBuz = AddFilter("Operator", Named(new TDropDownCombo(this), "CBuz"));
    CBNB = AddFilter("W cenach", Named(new QComboBox(this), "CBNB"));
    CBNB->addItems({"netto", "brutto"});
    CBNB->setItemData(0, QColor(0xCC, 0xFF, 0xCC), Qt::BackgroundRole);
    CBNB->setItemData(1, QColor(0xCC, 0xCC, 0xFF), Qt::BackgroundRole);
    CBNB->setCurrentIndex(SalePriceBasis == "B" ? 1 : 0);
    CBbuf = AddFilter("", Named(new QCheckBox("Pokaż Rezerwację", this), "CBbuf"));
    Bflt = AddFilter("", Button(this, "Bflt", "Odśwież"));
    PanO->setTitle(" Podsumowanie");
    auto* thresholds = new QHBoxLayout;
    CBmin = Named(new QCheckBox("<", this), "CBmin");
    Emin = Edit(this, "Emin");
    Emin->setText("0");
    CBmax = Named(new QCheckBox(">", this), "CBmax");
    Emax = Edit(this, "Emax");
    Emax->setText("5000");
    CBmin->setChecked(true);
    CBmax->setChecked(true);
    for (QWidget* w : std::initializer_list<QWidget*>{CBmin, Emin, CBmax, Emax})
        thresholds->addWidget(w);
    PanOp->setText("Zaznacz kolorem ");
    // The three insertions use positions 2, 3 and 4 in turn, so the limits, the caption and the
    // sum stand below each other; moving one of them shifts the numbers of the rest.
    Left->insertLayout(2, thresholds);
    Left->insertWidget(3, new QLabel(" Razem rok bieżący ", this));
    SB = Named(new QLabel("0,00", this), "SB");
    Left->insertWidget(4, SB);
    if (dane) {
        dane->FillDictionaryCombo(CBgt, "GT", "", true);
        dane->FillDictionaryCombo(CBgk, "GK", "", true);
        dane->FillDictionaryCombo(CBm, "MG", "", true);
    }

    // The tab index is used as the measure number throughout the class: 0 value, 1 value in
    // currency, 2 quantity, 3 profit, 4 profitability. Reordering the tabs would change which
    // figures are calculated.
    Page = Named(new QTabBar(this), "Page");
    for (const char* t : {"Wartość w PLN  ", "Wartość w Walucie  ", "Ilość  ", "Zysk  ",
                          "Rentowność%  "})
        Page->addTab(t);
    Main->insertWidget(0, Page);
    // Column 0 holds the day number and columns 1 to 12 the months, so 5 March is row 4, column 3.
    // Cells has no such leading column and keeps the same day at [2][4].
    QStringList titles{""};
    for (int m = 1; m <= 12; ++m) titles << MonthName(m);
    SetGridHeader(SG, titles, {30});
    SG->setSelectionBehavior(QAbstractItemView::SelectItems);
    // The 31 rows are created once here; LoadYear only overwrites their cells and relies on them
    // being there.
    QList<QStringList> days;
    for (int d = 1; d <= 31; ++d) days << QStringList{QString::number(d)};
    FillGrid(SG, days, 1);

    PageO = Named(new QTabWidget(this), "PageO");
    auto* chartPage = new QWidget(PageO);
    auto* cl = new QVBoxLayout(chartPage);
    CBwyk = Named(new QComboBox(chartPage), "CBwyk");
    // The yearly entry takes index 0, which makes the index of each later entry equal to its month
    // number; FillChart depends on this.
    CBwyk->addItem("* Roczny *");
    for (int m = 1; m <= 12; ++m) CBwyk->addItem(MonthName(m));
    Ch = NewBarChart(chartPage, "Ch");
    cl->addWidget(CBwyk);
    cl->addWidget(Ch);
    PageO->addTab(chartPage, " Wykres sprzedaży ");
    SGd = Named(new TAnalysisTable(PageO), "SGd");
    // The last column is given no width and carries the document's IDf, which the double click
    // below reads from column 10 to print that document.
    SetGridHeader(SGd, {"Nr Faktury\nNazwa klienta", "Kod towaru\nNazwa towaru", "Ilość",
                        "Cena Netto\nWartość", "Cena (Wal)\nWartość", "Cena Brutto\nWartość",
                        "Zysk", "Rentown.%", "Cena zakupu", "", ""},
                  {110, 220, 45, 72, 0, 76, 61, 83, 59, 64, 0});
    PageO->addTab(SGd, " Dokumenty w wystawione w dniu ");
    Main->addWidget(PageO);

    T1 = new QTimer(this);
    T1->setSingleShot(true);
    T1->setInterval(3000);
    // The signals are connected only after the controls are filled. The first addTab and the
    // setText calls above send change signals too, and would otherwise start loading or painting
    // while the window is half built.
    connect(T1, &QTimer::timeout, this, [this] { BfltClick(); });
    connect(Bflt, &QPushButton::clicked, this, [this] { BfltClick(); });
    connect(CBbuf, &QCheckBox::clicked, this, [this] { BfltClick(); });
    connect(Page, &QTabBar::currentChanged, this, [this] { LoadYear(); });
    connect(DTr, &QDateEdit::userDateChanged, this, [this] { LoadYear(); });
    connect(CBwyk, &QComboBox::activated, this, [this] { FillChart(); });
    for (QCheckBox* c : {CBmin, CBmax})
        connect(c, &QCheckBox::clicked, this, [this] { PaintThresholds(); });
    // Limits take effect with each typed character, since painting works on the texts already in
    // the grid and needs no query.
    for (QLineEdit* e : {Emin, Emax})
        connect(e, &QLineEdit::textChanged, this, [this] { PaintThresholds(); });
    connect(SG, &TAnalysisTable::currentCellChanged, this, [this] { ShowDay(); });
    connect(PageO, &QTabWidget::currentChanged, this, [this] { ShowDay(); });
    connect(SGd, &TAnalysisTable::cellDoubleClicked, this, [this](int row) {
        BusyCursor busy;
        PrintSalesDocument(CellText(SGd, row, 10));
    });
    // A chosen product code is only put into its field and waits for the next refresh, whereas
    // choosing a client below reloads at once.
    connect(BszT, &QPushButton::clicked, this, [this] {
        QDialog* picker = EnsureFTowarNW();
        if (!picker) return ShowNotice(NotAvailableText("TFTowarNW"));
        if (ShowModal(picker) == 1) Ekod->setText(Field(picker, "ChosenCode").toString());
    });
    connect(BszK, &QPushButton::clicked, this, [this] {
        QDialog* picker = EnsureFKliNW();
        if (!picker) return ShowNotice(NotAvailableText("TFKliNW"));
        if (ShowModal(picker) == 1) {
            EAlias->setText(ChosenClientAlias);
            BfltClick();
        }
    });
    // CBuz is declared as a plain combo but created above as a TDropDownCombo, which this cast
    // requires. The operators are read when the list is first opened; more than one entry means
    // they are already there. If the query finds none, only the blank entry remains and the next
    // opening asks again.
    static_cast<TDropDownCombo*>(CBuz)->BeforePopup = [this] {
        if (CBuz->count() > 1) return;
        BusyCursor busy;
        CBuz->clear();
        CBuz->addItem("");
        TDataSet ds;
        if (OpenQuery(ds, "SELECT DISTINCT UZ FROM " + Tab("faktury") +
                              " WHERE Anul <> 'T' AND UZ <> '' ORDER BY UZ"))
            for (; !ds.Eof(); ds.Next()) CBuz->addItem(ds.Str("UZ"));
    };
}

TSalesYearFilter TFSpCzas::Filter() const {
    TSalesYearFilter f;
    f.year = DTr->date().year();
    f.gross = CBNB->currentIndex() == 1;
    f.withReservations = CBbuf->isChecked();
    f.code = Ekod->text().trimmed();
    f.name = Enaz->text().trimmed();
    f.warehouse = CBm->currentText();
    f.alias = EAlias->text().trimmed();
    f.clientGroup = CBgk->currentText();
    f.goodsGroup = CBgt->currentText();
    f.user = CBuz->currentText();
    return f;
}

// Stopping the timer cancels the delayed first load, so a refresh made within its three seconds is
// not followed by a second one.
void TFSpCzas::BfltClick() {
    T1->stop();
    LoadYear();
}

void TFSpCzas::LoadYear() {
    const int measure = Page->currentIndex();
    // The measure is fixed when the query starts, so cells, totals and the percent sign in one
    // answer all belong to the same measure even if the tab has changed since.
    Runner->Run({SalesYearJob(Filter())}, [this, measure](const QList<TSqlRows>& rows,
                                                          const QString&) {
        Cells = SalesYearCells(rows.value(0), measure);
        for (int m = 0; m < 12; ++m)
            for (int d = 0; d < 31; ++d) {
                const auto& cell = Cells[m][d];
                // Days without sales are written as empty text, which removes what the previous
                // year or filter left in that cell.
                SetCell(SG, d, m + 1, cell ? YearCellText(*cell, measure) : QString());
            }
        const auto totals = MonthTotals(Cells, measure);
        for (int m = 0; m < 12; ++m)
            SG->SetTitle(m + 1, MonthName(m + 1) + "\n" + FormatAmount(totals[m]));
        const double year = YearTotal(Cells, measure);
        SB->setText(FormatAmount(year) + (measure == 4 ? "%" : ""));
        // Painting reads the grid texts and the chart reads Cells, so both must come after the
        // loops above.
        PaintThresholds();
        FillChart();
    });
}

void TFSpCzas::FillChart() {
    const int measure = Page->currentIndex();
    QStringList labels;
    QList<double> values;
    const int month = CBwyk->currentIndex();
    if (month == 0) {
        const auto totals = MonthTotals(Cells, measure);
        for (int m = 0; m < 12; ++m) {
            double s = 0;
            // The chart adds the figures as displayed, read back from the cell text, and rounds
            // the month at the end: two days shown as 10.40 and 20.30 give 30.70 and a bar of 31.
            // In the chart of a single month each day is rounded alone, giving 10 and 20.
            for (int d = 0; d < 31; ++d)
                if (Cells[m][d]) s += VariantRound3(ShownNumber(YearCellText(*Cells[m][d], measure)));
            labels << QString::number(m + 1);
            values << VariantRound0(s);
        }
        Q_UNUSED(totals);
    } else {
        for (int d = 0; d < 31; ++d) {
            labels << QString::number(d + 1);
            const auto& c = Cells[month - 1][d];
            // A day without a value gets a zero bar, so the labels 1 to 31 stay in step with the
            // bars.
            values << (c ? VariantRound0(ShownNumber(YearCellText(*c, measure))) : 0.0);
        }
    }
    SetBars(Ch, "Wykres sprzedaży", labels, values);
}

// Both limits are strict. With 0 and 5000, a cell of -20 turns red, 0 and 5000 stay plain and
// 5000.01 turns green. If the lower limit is set above the upper one, a value that meets both
// tests ends up green, because that test comes last. Empty cells are skipped, so a missing day
// does not count as zero.
void TFSpCzas::PaintThresholds() {
    const double low = VariantToFloat(Emin->text()), high = VariantToFloat(Emax->text());
    for (int m = 0; m < 12; ++m)
        for (int d = 0; d < 31; ++d) {
            const QString text = CellText(SG, d, m + 1);
            QColor colour;
            if (!text.isEmpty()) {
                const double v = ShownNumber(text);
                if (CBmin->isChecked() && v < low) colour = QColor(0xFF, 0xAA, 0xAA);
                if (CBmax->isChecked() && v > high) colour = QColor(0xAA, 0xFF, 0xAA);
            }
            PaintCell(SG, d, m + 1, colour);
        }
    const QDate today = QDate::currentDate();
    SG->SetCellToolTip(today.day() - 1, today.month(), "Dzisiaj");
}

void TFSpCzas::ShowDay() {
    // Moving through the calendar while the chart is in front costs no query; switching to the day
    // tab calls this method again and catches up.
    if (PageO->currentIndex() != 1) return;
    const int m = SG->currentColumn(), d = SG->currentRow() + 1;
    // The old lines go first, so the list stays empty when the selection is the day number column
    // or a date that does not exist, such as row 30 in the February column.
    SGd->setRowCount(0);
    if (m < 1) return;
    const QDate day(DTr->date().year(), m, d);
    if (!day.isValid()) return;
    TDataSet ds;
    const TSqlJob job = SalesDayJob(day, CBbuf->isChecked());
    if (!OpenQuery(ds, job.sql, job.params)) return;
    QList<QStringList> rows;
    double lastRate = 0;
    const bool c1 = HasRight(RightC1, "N");
    for (; !ds.Eof(); ds.Next()) {
        const double il = VariantRound3(ds.Field("il")), cn = VariantRound2(ds.Field("CN")),
                     cb = VariantRound2(ds.Field("CB")), cz = VariantRound2(ds.Field("Cz"));
        lastRate = VariantRound4(ds.Field("Kurs"));
        // With il 2, cn 10 and r 4.5, column 3 shows 10 over 20 and column 4 shows 45 over 90. A
        // cz of 30 then gives a profit of 15, which is per unit and not multiplied by the
        // quantity.
        const double r = RateOrOne(lastRate);
        rows << QStringList{ds.Str("NrR") + "\n" + ds.Str("Alias"),
                            ds.Str("Kod") + "\n" + ds.Str("Nazw"),
                            FormatQuantity(il),
                            FormatAmount(cn) + "\n" + FormatAmount(il * cn),
                            FormatAmount(cn * r) + "\n" + FormatAmount(il * cn * r),
                            FormatAmount(cb) + "\n" + FormatAmount(il * cb),
                            c1 ? FormatAmount(cn * r - cz) : QString(),
                            c1 ? FormatGrouped1(ProfitPercent("R", cz, cn * r, 1)) : QString(),
                            c1 ? FormatAmount(cz) : QString(),
                            "Pokaż",
                            ds.Str("IDf")};
    }
    FillGrid(SGd, rows, 2);
    FitRowsToText(SGd);
    SGd->setColumnHidden(4, !(lastRate > 1));
    // Column 4 is laid out with width 0, so it needs a real width when it is shown.
    if (lastRate > 1) SGd->setColumnWidth(4, 80);
}

void TFSpCzas::showEvent(QShowEvent* event) {
    TAnalysisWindow::showEvent(event);
    const bool c1 = HasRight(RightC1, "N");
    // These are the profit, profitability and purchase price columns; ShowDay also leaves their
    // texts empty without the right, so hiding is not the only barrier.
    for (int c : {6, 7, 8}) SGd->setColumnHidden(c, !c1);
    T1->start();
}

}  // namespace trovela
