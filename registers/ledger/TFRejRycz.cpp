/*
 * Shows the lump-sum sales register for a month or a day, with amounts split by tax rate, and
 * exports or prints it. Filter() gathers the controls into one request, and FillRegister loads it
 * into Shown and draws the grid and the totals from there. The printouts are built from Shown, so
 * they fill it again first, while the export takes the grid as it stands. The basic rate and the
 * rate mode are read from the settings on construction and written back in done().
 */
#include "registers/ledger/TFRejRycz.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/Dates.h"
#include "core/Globals.h"
#include "core/GridExport.h"
#include "core/Ini.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "printing/builders/VatRegisterPrints.h"

namespace trovela {

namespace {

// Sets both the number of columns and their places. Columns 4 to 8 follow the order of the rates
// array in a register row, so a new rate has to be added to both and to the loops in FillRegister.
const QStringList kTitles{"Lp.", "Data sprz.", "Data wpisu", "Nr Faktury", "20%", "17%", "8,5%", "5,5%",
                          "3%", "Razem", "Wartość podatku", "Typ", "Rej", "Nr"};

// Text is right-aligned from column 2 onwards. The table owns the item and deletes the one it
// replaces.
void SetCell(QTableWidget* g, int row, int col, const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(col >= 2 ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    g->setItem(row, col, item);
}

}  // namespace

TFRejRycz::TFRejRycz(QWidget* parent) : QDialog(parent) {
    setObjectName("TFRejRycz");
    setWindowTitle("Ryczałt - Zestawienie sprzedaży");
    auto* body = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* heading = new QLabel("Zestawienie sprzedaży zbiorcze i dzienne ( <FONT color=\"#FF8040\">Ryczałt</FONT> )");
    heading->setObjectName("Lh");

    auto* panF = new QGroupBox(" Filtrowanie");
    panF->setObjectName("PanF");
    auto* pf = new QVBoxLayout(panF);
    auto* rates = new QGroupBox("Sprzedaż ze stawką");
    auto* rl = new QVBoxLayout(rates);
    rl->addWidget(new QLabel("Stawka podstawowa"));
    CBsv = new QComboBox;
    CBsv->setObjectName("CBsv");
    CBsv->addItems(LumpSumRateNames());
    rl->addWidget(CBsv);
    R1s = new QRadioButton("Z jedną stawką");
    R1s->setObjectName("R1s");
    Rws = new QRadioButton("Z wieloma stawkami");
    Rws->setObjectName("Rws");
    // Explicit groups keep the rate mode and the period as two separate choices, each with one
    // button checked.
    auto* rateMode = new QButtonGroup(this);
    rateMode->addButton(R1s);
    rateMode->addButton(Rws);
    rl->addWidget(R1s);
    rl->addWidget(Rws);
    pf->addWidget(rates);
    Rm = new QRadioButton("za m-c");
    Rm->setObjectName("Rm");
    Rd = new QRadioButton("za dzień");
    Rd->setObjectName("Rd");
    auto* periodKind = new QButtonGroup(this);
    periodKind->addButton(Rm);
    periodKind->addButton(Rd);
    DTm = new QDateEdit(QDate::currentDate());
    DTm->setObjectName("DTm");
    DTm->setDisplayFormat("MMM yyyy");
    DTd = new QDateEdit(QDate::currentDate());
    DTd->setObjectName("DTd");
    DTd->setDisplayFormat("dd MMM yyyy");
    DTd->setCalendarPopup(true);
    pf->addWidget(Rm);
    pf->addWidget(DTm);
    pf->addWidget(Rd);
    pf->addWidget(DTd);
    CBpar = new QCheckBox("Tylko paragony");
    CBpar->setObjectName("CBpar");
    CBnet = new QCheckBox("Kwoty netto (VATowcy)");
    CBnet->setObjectName("CBnet");
    CBnet->setChecked(true);
    pf->addWidget(CBpar);
    pf->addWidget(CBnet);
    Bflt = new QPushButton("Filtruj");
    Bflt->setObjectName("Bflt");
    Bflt->setAutoDefault(false);
    pf->addWidget(Bflt);
    left->addWidget(panF);

    auto* ops = new QGroupBox(" Operacje");
    auto* ol = new QVBoxLayout(ops);
    PanOp = new TLinkLabel(HtmlLink("EXP", "Exportuj do Excela") + "<br>" + HtmlLink("DRUK", "Zestawienie za m-c") +
                           "<br>" + HtmlLink("DRUKDZ", "Zestawienie na dzień"));
    PanOp->setObjectName("PanOp");
    ol->addWidget(PanOp);
    left->addWidget(ops);
    GBw = new QGroupBox(" Razem Netto ");
    GBw->setObjectName("GBw");
    auto* gl = new QVBoxLayout(GBw);
    SBr = new QLabel("0,00");
    SBr->setObjectName("SBr");
    gl->addWidget(SBr);
    left->addWidget(GBw);
    auto* gv = new QGroupBox(" Razem Podatek ");
    auto* vl = new QVBoxLayout(gv);
    SV = new QLabel("0,00");
    SV->setObjectName("SV");
    vl->addWidget(SV);
    left->addWidget(gv);
    left->addStretch(1);
    body->addLayout(left);

    auto* right = new QVBoxLayout;
    auto* top = new QHBoxLayout;
    top->addWidget(heading, 1);
    SBkon = new QPushButton("   Zakończ");
    SBkon->setObjectName("SBkon");
    SBkon->setAutoDefault(false);
    top->addWidget(SBkon);
    right->addLayout(top);
    SG = new QTableWidget(2, int(kTitles.size()));
    SG->setObjectName("SG");
    SG->setHorizontalHeaderLabels(kTitles);
    SG->verticalHeader()->hide();
    SG->setEditTriggers(QAbstractItemView::NoEditTriggers);
    right->addWidget(SG, 1);
    body->addLayout(right, 1);
    resize(1100, 650);

    // The settings are applied before the signals are connected, so restoring them loads nothing.
    TIni& ini = LMDIni();
    lastRate_ = ini.ReadString("PARAM", "RYCZSV", "5.5");
    // If the saved rate is not in the list, findText gives -1 and nothing is selected; Filter then
    // sends an empty basic rate.
    CBsv->setCurrentIndex(CBsv->findText(lastRate_));
    (ini.ReadString("PARAM", "RYCZIS", "1") == "1" ? R1s : Rws)->setChecked(true);

    // clicked comes from the user and not from setChecked, so FormShow can set the period without
    // starting a second load. The rate mode and the two check boxes have no connection here: they
    // take effect at the next fill.
    connect(Rm, &QRadioButton::clicked, this, [this] { RmClick(); });
    connect(Rd, &QRadioButton::clicked, this, [this] { RmClick(); });
    connect(Bflt, &QPushButton::clicked, this, [this] { FillRegister(); });
    connect(CBsv, qOverload<int>(&QComboBox::activated), this, [this](int) { FillRegister(); });
    connect(PanOp, &TLinkLabel::LinkClicked, this, [this](const QString& c) { PanOpAnchorClick(c); });
    connect(SBkon, &QPushButton::clicked, this, [this] { reject(); });
}

void TFRejRycz::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    FormShow();
}

// PeriodKind "D" opens the register by day, anything else by month. The receipt links are put in
// order before the register is read; if that fails, a notice appears and the register is loaded
// all the same.
void TFRejRycz::FormShow() {
    (PeriodKind == "D" ? Rd : Rm)->setChecked(true);
    DTm->setVisible(Rm->isChecked());
    DTd->setVisible(Rd->isChecked());
    if (!NormaliseReceiptLinks()) ShowNotice(LastExecError);
    FillRegister();
}

// Shows the date picker that belongs to the chosen period and hides the other, then loads the
// register for it.
void TFRejRycz::RmClick() {
    DTm->setVisible(Rm->isChecked());
    DTd->setVisible(Rd->isChecked());
    FillRegister();
}

TLumpSumFilter TFRejRycz::Filter() const {
    TLumpSumFilter f;
    f.byDay = Rd->isChecked();
    // The two pickers keep separate dates, and the one for the checked period counts.
    f.date = f.byDay ? DTd->date() : DTm->date();
    f.receiptsOnly = CBpar->isChecked();
    f.net = CBnet->isChecked();
    f.byGoods = Rws->isChecked();
    f.basicRate = CBsv->currentIndex() >= 0 ? CBsv->currentText() : QString();
    return f;
}

// Loads the register for the present filter, draws one row per sale and a totals row below, and
// keeps the result in Shown for the printouts.
void TFRejRycz::FillRegister() {
    BusyCursor busy;
    SG->setRowCount(1);
    SG->clearContents();
    const std::optional<TLumpSumRegister> r = LoadLumpSumRegister(Filter());
    if (!r) ShowNotice(LastExecError);
    // After a failed load Shown becomes an empty register, so the previous rows and sums do not
    // stay behind under a new filter.
    Shown = r.value_or(TLumpSumRegister{});
    // One row more than the sales, for the totals: three sales give rows 0 to 2 and the totals in
    // row 3.
    SG->setRowCount(int(Shown.rows.size()) + 1);
    int row = 0;
    for (const TLumpSumRow& d : Shown.rows) {
        SetCell(SG, row, 0, QString::number(row + 1));
        SetCell(SG, row, 1, StoredDateToLongText(d.dsp));
        SetCell(SG, row, 2, StoredDateToLongText(d.dwy));
        SetCell(SG, row, 3, d.nrr);
        // A rate the sale does not have leaves an empty cell, while a rate present with the value
        // 0 is written out. Rate 0 goes to column 4 and rate 4 to column 8.
        for (size_t k = 0; k < 5; ++k) SetCell(SG, row, 4 + int(k), d.rates[k] ? FormatAmount(*d.rates[k]) : QString());
        SetCell(SG, row, 9, FormatAmount(d.total));
        SetCell(SG, row, 10, FormatAmount(d.tax));
        SetCell(SG, row, 11, d.typ);
        SetCell(SG, row, 12, d.rej);
        SetCell(SG, row, 13, QString::number(d.nr));
        ++row;
    }
    // Each cell of the totals row gets an item first, because the colouring below calls item()
    // without a null check. After the loop above, row already points at this last row.
    for (int c = 0; c < SG->columnCount(); ++c) SetCell(SG, row, c, "");
    SetCell(SG, row, 3, "RAZEM");
    for (size_t k = 0; k < 5; ++k)
        if (Shown.rateTotals[k]) SetCell(SG, row, 4 + int(k), FormatAmount(*Shown.rateTotals[k]));
    SetCell(SG, row, 9, FormatAmount(Shown.total));
    SetCell(SG, row, 10, FormatAmount(Shown.tax));
    for (int c = 0; c < SG->columnCount(); ++c) SG->item(row, c)->setBackground(HighlightColour);
    SG->resizeColumnsToContents();
    SBr->setText(FormatAmount(Shown.total));
    SV->setText(FormatAmount(Shown.tax));
    // The title changes together with the figures, so ticking the box alone does not relabel sums
    // that are still of the other sort.
    GBw->setTitle(CBnet->isChecked() ? " Razem Netto " : " Razem Brutto ");
}

// The codes are those in the links built for PanOp. They are compared whole, so "DRUKDZ" does not
// also start the monthly summary.
void TFRejRycz::PanOpAnchorClick(const QString& code) {
    if (code == "EXP") ExportToExcel();
    if (code == "DRUK") PrintMonthlySummary();
    if (code == "DRUKDZ") PrintDailySummary();
}

// Exports the grid as last filled, totals row included. Filter settings changed since then are not
// in it until the register is loaded again.
void TFRejRycz::ExportToExcel() {
    ExportGridToExcel(SG, "Zestawienie_sprzedaży" + DTm->date().toString("yyyy_MM") + ".xls", 1, 0, 0);
}

// Needs the month filter, as the summary is built from the rows in Shown; with the day filter on,
// those would cover one day.
void TFRejRycz::PrintMonthlySummary() {
    if (!Rm->isChecked()) {
        MH("Należy zaznaczyć Filtr na mc", Rm);
        return;
    }
    // Loads again, so that check boxes changed without pressing the filter button are taken into
    // account.
    FillRegister();
    const TTaggedPrint p = LumpSumMonthlySummary(Shown, DTm->date());
    PrintSalesSummary(p.records, p.header, true);
}

// The counterpart for a single day: it needs the day filter, loads the register again and takes
// its date from the day picker.
void TFRejRycz::PrintDailySummary() {
    if (!Rd->isChecked()) {
        MH("Należy zaznaczyć Filtr na dzień", Rd);
        return;
    }
    FillRegister();
    PrintDailyUndocumentedSales({}, LumpSumDailySummary(Shown, DTd->date()), true);
}

// accept() and reject() both end here, so the settings are saved however the dialog is closed.
void TFRejRycz::done(int result) {
    TIni& ini = LMDIni();
    const QString rate = CBsv->currentText();
    // The rate is written unless it is "20" and was "20" before: going from "5.5" to "20" is
    // saved, and an unchanged "5.5" is written again.
    if (!(rate == "20" && lastRate_ == "20")) ini.WriteString("PARAM", "RYCZSV", rate);
    lastRate_ = rate;
    // Anything other than "1" is read back as the mode with several rates, so "w" serves as its
    // mark.
    ini.WriteString("PARAM", "RYCZIS", R1s->isChecked() ? "1" : "w");
    QDialog::done(result);
}

}  // namespace trovela
