/*
 * Shows five VAT registers of sales: domestic, export, farmer RR, internal and margin invoices. In
 * each window BuildRegister passes the filters to a Read function that fills the member Last, and
 * the grid, the totals and the printout all draw on Last. The cell functions look into Last.rows
 * by row number whenever a cell is shown, so the grid is emptied with ClearRows before Last is
 * read again. A failed reading shows LastExecError and leaves no rows, but the rest of
 * BuildRegister still runs and adds the total row.
 */
#include "registers/vat/SalesVatScreens.h"

#include <algorithm>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/DateDisplay.h"
#include "core/Dates.h"
#include "core/Globals.h"
#include "core/GridExport.h"
#include "core/Texts.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/FormattedRowModel.h"
#include "core/forms/LinkLabel.h"
#include "printing/preview/DocumentPrints.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

// Rounds to two places before formatting, so every amount in the grids, total rows and sum labels
// follows the same rounding.
QString A(double v) { return FormatAmount(RoundTo(2, v)); }

// The codes EXP and DRUK are what PanOpAnchorClick compares in each window here; a code changed on
// one side only leaves its link without effect.
QString Ops() { return HtmlLink("EXP", "Exportuj do Excela") + "<br>" + HtmlLink("DRUK", "Podgląd wydruku"); }

// The label starts at "0,00" and gets its amount from BuildRegister. The caller places the form in
// a column of the window.
QLabel* Total(QWidget* parent, QFormLayout* form, const QString& caption, const char* name) {
    auto* l = new QLabel("0,00", parent);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->addRow(caption, l);
    return l;
}

// The amounts are coloured with HTML tags, so the label that shows this text has to be in rich
// text format.
QString HsText(double n, double v, double b) {
    const auto f = [](double x) { return "<FONT color=\"#FF8040\">" + FormatAmount(RoundTo(2, x)) + "</FONT>"; };
    return "( netto " + f(n) + " )<BR><BR>( vat " + f(v) + " )<BR><BR>( brutto " + f(b) + " )";
}

// Takes over the format each edit already has, so it has to be called after setDisplayFormat or
// AddDate.
void PolishDates(std::initializer_list<QDateEdit*> edits) {
    for (QDateEdit* e : edits) ShowDatesInPolish(e, e->displayFormat());
}

}  // namespace

QString RegisterPeriodText(const QDate& from, const QDate& to) {
    return DisplayDate(from, "dd MMM yyyy") + " - " + DisplayDate(to, "dd MMM yyyy");
}

// ---------------------------------------------------------------------------------------------
// The domestic VAT sales register.

TFRejSp::TFRejSp(QWidget* parent)
    : TVatRegisterWindow("Rejestr Sprzedaży", " <IMG src=\"idx:30\"> Rejestr sprzedaży VAT", parent) {
    setObjectName("TFRejSp");
    auto* monthRow = new QWidget(PanF);
    auto* mh = new QHBoxLayout(monthRow);
    mh->setContentsMargins(0, 0, 0, 0);
    Bpop = new QPushButton("<", monthRow);
    Bpop->setObjectName("Bpop");
    DTm = new QDateEdit(QDate::currentDate(), monthRow);
    DTm->setObjectName("DTm");
    DTm->setDisplayFormat("MMM yyyy");
    Bnex = new QPushButton(">", monthRow);
    Bnex->setObjectName("Bnex");
    for (QPushButton* b : {Bpop, Bnex}) {
        b->setAutoDefault(false);
        b->setFixedWidth(24);
    }
    mh->addWidget(Bpop);
    mh->addWidget(DTm, 1);
    mh->addWidget(Bnex);
    FilterForm->addRow("M-c :", monthRow);
    DTod = AddDate("Od dn. :", "DTod");
    DTdo = AddDate("Do dn. :", "DTdo");
    PolishDates({DTm, DTod, DTdo});
    // The group makes the five buttons exclusive. Their ids 0 to 4 follow the order of the list
    // below, which is the same numbering that Choice returns.
    auto* kinds = new QButtonGroup(this);
    R1 = new QRadioButton("Faktury VAT", PanF);
    R2 = new QRadioButton("Korekta sprzedaży", PanF);
    R3 = new QRadioButton("Sprzedaż Paragonowa", PanF);
    Rrach = new QRadioButton("Rachunki", PanF);
    R4 = new QRadioButton("Wszystkie dokumenty", PanF);
    const char* names[] = {"R1", "R2", "R3", "Rrach", "R4"};
    int i = 0;
    for (QRadioButton* r : {R1, R2, R3, Rrach, R4}) {
        r->setObjectName(names[i]);
        kinds->addButton(r, i++);
        FilterForm->addRow(r);
    }
    R1->setChecked(true);
    CBfp = AddCombo("Płatność", "CBfp");
    CBrej = AddCombo("Rejestr", "CBrej");
    CBwys = AddCombo("Wystawił", "CBwys");
    CBak = AddCombo("Akwizycja", "CBak");
    CBop = AddCombo("Operator", "CBop");
    AddFilterButton();
    SetOperations(Ops());

    CBrej->addItem(QString());
    CBrej->addItems(RegisterSymbolsOfKinds("VAT$VRR$VMP$VWE$VZA$VKO$RKO$RZA$RAC$KOR"));
    // No entry is current, which gives an empty currentText, the same as choosing the empty first
    // entry; both reach the reading as an empty register symbol.
    CBrej->setCurrentIndex(-1);
    if (dane) {
        dane->FillUserCombo(CBop, "2", true, "A", "3", "5");
        dane->FillDictionaryCombo(CBfp, "FP", {}, true);
        dane->FillDictionaryCombo(CBwys, "OU", {}, true);
        dane->FillDictionaryCombo(CBak, "AK", {}, true);
    } else {
        // Without the data object the lists still get one empty entry, so the setCurrentIndex(0)
        // below has something to select and the filters read as empty.
        for (QComboBox* c : {CBop, CBfp, CBwys, CBak}) c->addItem(QString());
    }
    for (QComboBox* c : {CBfp, CBwys, CBak}) c->setCurrentIndex(0);

    // The summary by rate with its check boxes, and the period's totals.
    auto* sumRow = new QHBoxLayout;
    // Row 0 carries the titles, as the table's own header is hidden, and rows 1 to 7 are the
    // rates. SummaryChecked, SGsCheckBoxClick, BuildRegister and Druk all use these row numbers,
    // so a rate inserted here has to be followed there.
    SGs = new QTableWidget(8, 6, this);
    SGs->setObjectName("SGs");
    SGs->horizontalHeader()->hide();
    SGs->verticalHeader()->hide();
    SGs->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const QStringList titles{"", "Stawka", "Rodzaj", "Brutto", "Netto", "VAT"};
    const int widths[] = {22, 61, 139, 135, 108, 121};
    for (int c = 0; c < 6; ++c) {
        SGs->setItem(0, c, new QTableWidgetItem(titles[c]));
        SGs->setColumnWidth(c, widths[c]);
    }
    const QStringList rates{VatLabelBasic, VatLabelPreferential, VatLabelReduced, VatLabelZero, "ZW",
                            VatLabelBasicOld(), VatLabelPreferentialOld()};
    const QStringList kindsText{"podstawowa", "preferencyjna", "obniżona", "zerowa", "zwolniona",
                                "podstawowa 2010r", "preferencyjna 2010r"};
    for (int r = 1; r <= 7; ++r) {
        auto* box = new QTableWidgetItem;
        // Rows 1 and 2, the basic and the preferential rate, show a tick that the user cannot
        // change; the columns of these two rates always stay in the grid. From row 3 on the box
        // can be clicked.
        box->setFlags(r >= 3 ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable : Qt::ItemIsEnabled);
        box->setCheckState(Qt::Checked);
        SGs->setItem(r, 0, box);
        SGs->setItem(r, 1, new QTableWidgetItem(rates[r - 1]));
        SGs->setItem(r, 2, new QTableWidgetItem(kindsText[r - 1]));
        for (int c = 3; c < 6; ++c) {
            auto* it = new QTableWidgetItem;
            it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            SGs->setItem(r, c, it);
        }
        SGs->setRowHeight(r, 19);
    }
    // Room for eight rows of about 20 pixels and the frame: 8 * 20 + 4 = 164.
    SGs->setFixedHeight(8 * 20 + 4);
    sumRow->addWidget(SGs, 1);
    Hs = new QLabel(HsText(0, 0, 0), this);
    Hs->setObjectName("Hs");
    Hs->setTextFormat(Qt::RichText);
    QFont f = Hs->font();
    f.setBold(true);
    Hs->setFont(f);
    sumRow->addWidget(Hs);
    mainColumn_->addLayout(sumRow);

    // The column numbers are fixed points for the rest of the class: 6 to 9 get their titles again
    // at each reading, 10 to 17 are shown or hidden by rate, 18 belongs to corrections, and the
    // hidden column 25 keeps the document's id for SGDblClick.
    SetColumns({"Lp.", "Nr Rejestru", "Klient\rNIP", "Nazwa klienta\rAdres klienta", "Data sprzedaży",
                "Wartość Brutto", "Netto " + VatLabelBasic, "VAT " + VatLabelBasic,
                "Netto " + VatLabelPreferential, "VAT " + VatLabelPreferential, "Netto 0%", "Netto zw.", "Netto",
                "VAT", "Netto " + VatLabelBasicOld(), "VAT " + VatLabelBasicOld(),
                "Netto " + VatLabelPreferentialOld(), "VAT " + VatLabelPreferentialOld(), "Faktura", "Razem Netto",
                "Razem VAT", "Operator", "Wystawił", "Waluta\rKurs", "Płatność", "ID"},
               {30, 90, 80, 200, 70, 70, 70, 70, 70, 70, 70, 70, 0, 0, 0, 0, 0, 0, 0, 70, 70, 70, 100, 70, 90, 0});
    pmSG = new QMenu(this);
    pmSG->addAction("Pokaż Dokument", this, &TFRejSp::SGDblClick);
    SG->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(SG, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        pmSG->popup(SG->viewport()->mapToGlobal(p));
    });
    connect(SG, &QAbstractItemView::doubleClicked, this, [this] { SGDblClick(); });
    // Connected after the table is filled, so setting the first ticks does not come through here.
    // BuildRegister's setText calls do raise itemChanged at every reading, and the test for column
    // 0 keeps those from being taken for clicks.
    connect(SGs, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* it) {
        if (it->column() == 0 && it->row() >= 3) SGsCheckBoxClick(it->row(), it->checkState() == Qt::Checked);
    });
    connect(DTm, &QDateEdit::dateChanged, this, &TFRejSp::DTmChange);
    connect(Bpop, &QPushButton::clicked, this, &TFRejSp::BpopClick);
    connect(Bnex, &QPushButton::clicked, this, &TFRejSp::BnexClick);
    // DTm got its date before its signal was connected, so the first period has to be set by hand.
    DTmChange();
}

// Only fills the two dates; the reading takes its period from DTod and DTdo, not from DTm. After a
// month is typed in, the register stays as it was until the filter button is pressed, and the two
// dates can still be narrowed by hand.
void TFRejSp::DTmChange() { SetMonthPeriod(DTm, DTod, DTdo); }

void TFRejSp::BpopClick() {
    // addMonths keeps within the shorter month, so 31 March becomes the last day of February. Only
    // the month counts, since DTmChange takes its first and last day.
    DTm->setDate(DTm->date().addMonths(-1));
    // The dateChanged signal has normally set the period already; setting it again gives the same
    // dates and makes sure they are in place before the reading.
    DTmChange();
    BuildRegister();
}

void TFRejSp::BnexClick() {
    DTm->setDate(DTm->date().addMonths(1));
    DTmChange();
    BuildRegister();
}

// The rate labels are taken afresh at each showing, because the window outlives a change of the
// rates. BuildRegister then writes the labels that came with the reading over them.
void TFRejSp::FormShow() {
    SGs->item(1, 1)->setText(VatLabelBasic);
    SGs->item(2, 1)->setText(VatLabelPreferential);
    SGs->item(3, 1)->setText(VatLabelReduced);
    BuildRegister();
}

// The numbers choose the kind of documents in TSalesVatFilter and index the export names in Expo:
// 0 invoices, 1 corrections, 2 receipts, 3 bills, 4 everything. With none of the other buttons
// checked the answer is 0.
int TFRejSp::Choice() const {
    if (R2->isChecked()) return 1;
    if (R3->isChecked()) return 2;
    if (Rrach->isChecked()) return 3;
    if (R4->isChecked()) return 4;
    return 0;
}

bool TFRejSp::SummaryChecked(int row) const { return SGs->item(row, 0)->checkState() == Qt::Checked; }

// Shows or hides columns of rows already read, without a new reading. Row 3 governs the net and
// VAT pair 12 and 13, row 4 the 0% column 10 and row 5 the exempt column 11; the ticks of rows 6
// and 7 change nothing in the grid.
void TFRejSp::SGsCheckBoxClick(int row, bool checked) {
    const int w = checked ? 70 : 0;
    if (row == 3) {
        SetColumnWidth(12, w);
        SetColumnWidth(13, w);
    } else if (row == 4) {
        SetColumnWidth(10, w);
    } else if (row == 5) {
        SetColumnWidth(11, w);
    }
}

void TFRejSp::BuildRegister() {
    BusyCursor busy;
    // The rows and columns of the old rates start hidden at every reading and come back further
    // down only when the new totals have an amount for them. Otherwise they would stay from an
    // earlier period.
    SGs->setRowHeight(6, 0);
    SGs->setRowHeight(7, 0);
    for (int c = 12; c <= 17; ++c) SetColumnWidth(c, 0);
    Hs->setText(HsText(0, 0, 0));
    ClearRows();
    TSalesVatFilter f;
    f.from = DTod->date();
    f.to = DTdo->date();
    f.choice = Choice();
    f.fp = CBfp->currentText();
    f.rej = CBrej->currentText();
    f.wys = CBwys->currentText();
    f.ak = CBak->currentText();
    f.op = CBop->currentText();
    // A reference, so the reading goes straight into the member that the cell function, Expo's
    // grid and Druk use afterwards.
    TSalesVatRegister& r = Last;
    // On failure only the rows and totals are emptied, and the steps below then produce a register
    // with a total row of zeros.
    if (!ReadSalesVatRegister(f, r)) {
        ShowNotice(LastExecError);
        r.rows.clear();
        r.totals = {};
    }
    // Each rate label sits in the same row number in stawka and in the summary table, so the index
    // is used for both; entry 0 would be the title row and is left alone.
    for (int row = 1; row <= 7; ++row) SGs->item(row, 1)->setText(r.stawka[row]);
    const QString b = r.stawka[1], p = r.stawka[2];
    const QStringList titles{"Netto " + b, "VAT " + b, "Netto " + p, "VAT " + p};
    // Columns 6 to 9 are net and VAT of the basic rate, then of the preferential one: i = 3 puts
    // the preferential VAT title on column 9.
    for (int i = 0; i < 4; ++i) SetTitle(6 + i, titles[i]);
    const QList<int> right{5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 19, 20};
    AlignColumnsRight(right);
    // The documents' cells are written as the grid shows them.
    const bool corrections = f.choice == 1;
    // The rows are set before the total row is added, since the total has to follow them. The line
    // count at the end is one figure for the whole reading and matters to FitRows only above 300
    // rows; shorter registers are measured cell by cell.
    SetRows(int(r.rows.size()),
            [this, corrections](int row, int column) -> QString {
                const TSalesVatRow& d = Last.rows[row];
                const TVatAmounts& a = d.a;
                switch (column) {
                    case 0: return QString::number(row + 1);
                    case 1: return d.nrR;
                    case 2: return d.alias + "\r" + d.nip;
                    case 3: return d.name;
                    case 4: return StoredDateToLongText(d.dwy);
                    case 5: return A(d.wart);
                    case 6: return A(a.net[kVatBasic]);
                    case 7: return A(a.vat[kVatBasic]);
                    case 8: return A(a.net[kVatPreferential]);
                    case 9: return A(a.vat[kVatPreferential]);
                    case 10: return A(a.net[kVatZero]);
                    case 11: return A(a.net[kVatExempt]);
                    case 12: return A(a.net[kVatOther]);
                    case 13: return A(a.vat[kVatOther]);
                    case 14: return A(a.net[kVatOldBasic]);
                    case 15: return A(a.vat[kVatOldBasic]);
                    case 16: return A(a.net[kVatOldPreferential]);
                    case 17: return A(a.vat[kVatOldPreferential]);
                    case 18: return corrections ? d.nrK + "\r" + d.dwyK : QString();
                    case 19: return A(a.Net());
                    case 20: return A(a.Vat());
                    case 21: return d.uz;
                    case 22: return d.osWy;
                    case 23: return d.wal + "\r" + FormatGrouped4(d.k);
                    case 24: return d.fp;
                    case 25: return d.id;
                    default: return {};
                }
            },
            2);
    // Only corrections have text in this column: the number and date from nrK and dwyK.
    if (f.choice == 1) SetColumnWidth(18, 90);
    const TVatAmounts& t = r.totals;
    // The gross of the period is worked out as net plus VAT, for the total row and for Hs alike,
    // and not by adding up the documents' wart. A net of 1000 with VAT of 230 gives 1230.
    const double net = t.Net(), vat = t.Vat();
    // The 26 texts follow the column order one by one. The last, the id, is empty, so a double
    // click on the total row opens no document.
    const int total = AddRow({"", "RAZEM", "", "", "", A(net + vat), A(t.net[kVatBasic]), A(t.vat[kVatBasic]),
                              A(t.net[kVatPreferential]), A(t.vat[kVatPreferential]), A(t.net[kVatZero]),
                              A(t.net[kVatExempt]), A(t.net[kVatOther]), A(t.vat[kVatOther]),
                              A(t.net[kVatOldBasic]), A(t.vat[kVatOldBasic]), A(t.net[kVatOldPreferential]),
                              A(t.vat[kVatOldPreferential]), "", A(net), A(vat), "", "", "", "", ""},
                             right);
    MarkTotalRow(total);
    // The other rate's columns when the period holds an amount at it; the old rates' columns and
    // summary rows when their net is not 0.
    const QString lo = r.labels.label[kVatOther], lb = r.labels.label[kVatOldBasic],
                  lp = r.labels.label[kVatOldPreferential];
    const QStringList more{"Netto " + lo, "VAT " + lo, "Netto " + lb, "VAT " + lb, "Netto " + lp, "VAT " + lp};
    // Columns 12 to 17 take their titles from the labels of this reading, in pairs: i = 2 puts the
    // net title of the old basic rate on column 14.
    for (int i = 0; i < 6; ++i) SetTitle(12 + i, more[i]);
    const bool other = t.net[kVatOther] != 0;
    SetColumnWidth(12, other ? 70 : 0);
    SetColumnWidth(13, other ? 70 : 0);
    if (t.net[kVatOldBasic] != 0) {
        SGs->setRowHeight(6, 19);
        SetColumnWidth(14, 70);
        SetColumnWidth(15, 70);
    }
    if (t.net[kVatOldPreferential] != 0) {
        SGs->setRowHeight(7, 19);
        SetColumnWidth(16, 70);
        SetColumnWidth(17, 70);
    }
    if (!SummaryChecked(4)) SetColumnWidth(10, 0);
    if (!SummaryChecked(5)) SetColumnWidth(11, 0);
    Hs->setText(HsText(net, vat, net + vat));
    // Maps a summary row to its amount class, as the two are ordered differently: row 3 shows
    // kVatOther. The title row has -1, which is never used as an index because the loop starts at
    // 1.
    static const int classOfRow[8] = {-1, kVatBasic, kVatPreferential, kVatOther, kVatZero, kVatExempt,
                                      kVatOldBasic, kVatOldPreferential};
    for (int row = 1; row <= 7; ++row) {
        const int c = classOfRow[row];
        // For the 0% and exempt rows only the gross cell is filled, with the net amount: an exempt
        // net of 500 shows 500 under Brutto and leaves the other two cells empty. At the other
        // rates a net of 1000 with VAT of 230 shows 1230, 1000 and 230.
        const bool noVat = c == kVatZero || c == kVatExempt;
        const double nn = t.net[c], vv = noVat ? 0 : t.vat[c];
        SGs->item(row, 3)->setText(nn != 0 ? A(nn + vv) : QString());
        SGs->item(row, 4)->setText(!noVat && nn != 0 ? A(nn) : QString());
        SGs->item(row, 5)->setText(!noVat && vv != 0 ? A(vv) : QString());
    }
    // Comes last because the rows wrap their words, so the heights depend on the final column
    // widths and on the total row being in place.
    FitRows();
}

void TFRejSp::PanOpAnchorClick(const QString& code) {
    if (code == "EXP") Expo();
    if (code == "DRUK") Druk();
}

// The sheet is named after the kind of documents, with the chosen register in brackets: choice 0
// and a register "S1" give "Faktury VAT (S1)".
void TFRejSp::Expo() {
    static const char* names[] = {"Faktury VAT", "Korekta Sprzedaży", "Paragony", "Sprzedaż rachunki",
                                  "Cała sprzedaż"};
    QString name = names[Choice()];
    if (!CBrej->currentText().isEmpty()) name += " (" + CBrej->currentText() + ")";
    ExportGridToExcel(SG, name, 1, 0, 0);
}

// Prints in one of two ways, depending on how the reading worked. With recompute set, the rows and
// totals in Last are copied into the print data; otherwise the print receives the query and its
// parameters and gets its rows from them.
void TFRejSp::Druk() {
    if (Last.recompute) {
        // Worked out from the lines: the figures of the grid, the old rates' columns with them.
        TSalesVatPrint v;
        v.kind = Last.kindMode;
        v.period = RegisterPeriodText(DTod->date(), DTdo->date());
        // The labels go in the order basic, preferential, other, old basic, old preferential. The
        // first two come from the summary table, which BuildRegister has filled from the same
        // reading.
        v.labels[0] = SGs->item(1, 1)->text();
        v.labels[1] = SGs->item(2, 1)->text();
        v.labels[2] = Last.labels.label[kVatOther];
        v.labels[3] = Last.labels.label[kVatOldBasic];
        v.labels[4] = Last.labels.label[kVatOldPreferential];
        const TVatAmounts& t = Last.totals;
        v.showZero = SummaryChecked(4);
        v.showExempt = SummaryChecked(5);
        // The other rate is printed only if its row is ticked and the period has a net amount at
        // it. The old rates below depend on their amount alone.
        v.showOther = SummaryChecked(3) && t.net[kVatOther] != 0;
        v.showOldBasic = t.net[kVatOldBasic] != 0;
        v.showOldPreferential = t.net[kVatOldPreferential] != 0;
        // Each entry is an amount class and 0 for net or 1 for VAT, in the column order of the
        // print. Entry 3 is {kVatPreferential, 1}, so amounts[3] takes the preferential VAT. The
        // 0% and exempt classes have a net entry only, which is why seven classes make twelve
        // columns.
        static const int order[12][2] = {{kVatBasic, 0},    {kVatBasic, 1},    {kVatPreferential, 0},
                                         {kVatPreferential, 1}, {kVatZero, 0}, {kVatExempt, 0},
                                         {kVatOther, 0},    {kVatOther, 1},    {kVatOldBasic, 0},
                                         {kVatOldBasic, 1}, {kVatOldPreferential, 0}, {kVatOldPreferential, 1}};
        for (const TSalesVatRow& d : Last.rows) {
            TSalesVatPrintRow r;
            r.nrR = d.nrR;
            r.dwy = d.dwy;
            r.name = d.name;
            r.nip = d.nip;
            // Gross is net plus VAT of the row, the same way as the period's total in
            // BuildRegister.
            r.gross = d.a.Net() + d.a.Vat();
            for (int i = 0; i < 12; ++i) r.amounts[i] = order[i][1] ? d.a.vat[order[i][0]] : d.a.net[order[i][0]];
            v.rows << r;
        }
        return PrintSalesVatRegister(v);
    }
    TSalesRegisterPrint p;
    p.sql = Last.query.sql;
    p.params = Last.query.params;
    p.period = RegisterPeriodText(DTod->date(), DTdo->date());
    // The tags 2 and 1 for the basic and the preferential rate match the numbering of the amounts
    // in TFRejSpWew, where n[2] and n[1] stand under these rates.
    p.rateLabels = MakeTag(SGs->item(1, 1)->text(), "2") + MakeTag(SGs->item(2, 1)->text(), "1");
    // An unticked row 3 passes 0 in place of the rate.
    p.thirdRate = SummaryChecked(3) ? ThirdRate : 0;
    p.showZero = SummaryChecked(4);
    p.showExempt = SummaryChecked(5);
    p.kind = Last.kindMode;
    // The query is empty when no reading has filled it; nothing is printed then.
    if (p.sql.isEmpty()) return;
    PrintSalesRegister(p);
}

// Serves both the double click and the context menu, so it works from the current row and not from
// a clicked position. No current row, or a row without an id such as the total, ends it quietly.
void TFRejSp::SGDblClick() {
    const int row = CurrentRow();
    if (row < 0) return;
    const QString id = Cell(row, 25);
    if (id.isEmpty()) return;
    PrintSalesDocument(id);
}

// ---------------------------------------------------------------------------------------------
// The export sales register.

TFRejSpEx::TFRejSpEx(QWidget* parent)
    : TVatRegisterWindow("Rejestr Sprzedaży  Exportowej", "Rejestr sprzedaży exportowej", parent) {
    setObjectName("TFRejSpEx");
    DTm = AddDate("Za miesiąc", "DTm", "MMM yyyy");
    PolishDates({DTm});
    CBrej = AddCombo("Rejestr:", "CBrej");
    CBrej->addItem(QString());
    CBrej->addItems(RegisterSymbolsOfKinds("EXU$EXP"));
    AddFilterButton();
    SetOperations(Ops());
    auto* sums = new QFormLayout;
    Sw = Total(this, sums, " Razem w walucie ", "Sw");
    SN = Total(this, sums, " Razem wycenione ", "SN");
    // Index 2 is the place after the filter and operations panels and before the stretch.
    leftColumn_->insertLayout(2, sums);
    SetColumns({"Lp.", "Nr Rejestru\rData", "Klient\rNIP", "Nazwa klienta\rAdres klienta", "Wartość", "Wal",
                "Kurs wyceny", "Wartość po wycenie"},
               {30, 90, 90, 200, 80, 32, 90, 130});
    // The titles of the four value columns are aligned right like their cells; AlignColumnsRight
    // is a separate setting for the cells.
    for (int c = 4; c < 8; ++c) Rows->SetTitleAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
}

// Reads one month, so the whole date of DTm is passed on. The row texts are made together through
// SetRowsOfTexts, so a row's eight cells are formatted once while that row is being shown.
void TFRejSpEx::BuildRegister() {
    BusyCursor busy;
    ClearRows();
    if (!ReadExportRegister(DTm->date(), CBrej->currentText(), Last)) {
        ShowNotice(LastExecError);
        // Clearing the whole of Last also resets its totals and its query, so neither the labels
        // nor Druk can use what an earlier reading left.
        Last = {};
    }
    const QList<int> right{4, 5, 6, 7};
    SetRowsOfTexts(
        int(Last.rows.size()),
        [this](int row) -> QStringList {
            const TVatExportRow& r = Last.rows[row];
            return {QString::number(row + 1), r.nrR + "\r" + DottedDate(r.dsp), r.alias + "\r" + r.nip,
                    r.name + "\r" + r.address, A(r.wart), r.wal, FormatGrouped4(r.kurs), A(r.valued)};
        },
        [this](int row) {
            const TVatExportRow& r = Last.rows[row];
            // Two texts joined by "\r" take the sum of their lines: a name of one line and an
            // address of two give three. The 1 added to nrR is the line of the date below it.
            // Amounts and rates are left out because they take one line.
            return std::max({LinesOf(r.nrR) + 1, LinesOf(r.alias) + LinesOf(r.nip),
                             LinesOf(r.name) + LinesOf(r.address), LinesOf(r.wal)});
        },
        right);
    MarkTotalRow(AddRow({"", "RAZEM", "", "", A(Last.currencyTotal), "", "", A(Last.valuedTotal)}, right));
    Sw->setText(A(Last.currencyTotal));
    SN->setText(A(Last.valuedTotal));
    FitRows();
}

void TFRejSpEx::PanOpAnchorClick(const QString& code) {
    if (code == "EXP") Expo();
    if (code == "DRUK") Druk();
}

void TFRejSpEx::Expo() {
    QString name = "Sprzedaż Eksportowa ";
    if (!CBrej->currentText().isEmpty()) name += " ( " + CBrej->currentText() + " ) ";
    ExportGridToExcel(SG, name, 1, 0, 0);
}

// The print runs from the query of the last reading and gets the month as text, for example for a
// heading, from the date edit.
void TFRejSpEx::Druk() { PrintExportSalesRegister(Last.query, DisplayDate(DTm->date(), "MMM yyyy")); }

// ---------------------------------------------------------------------------------------------
// The farmer VAT RR register.

TFRejSpRR::TFRejSpRR(QWidget* parent) : TVatRegisterWindow("Rejestr VAT RR", "Rejestr Faktur VAT RR", parent) {
    setObjectName("TFRejSpRR");
    DTod = AddDate("Od dn.", "DTod");
    DTdo = AddDate("Do do:", "DTdo");
    PolishDates({DTod, DTdo});
    // The window opens on the current month. The dates are set only in the constructor, so a
    // period chosen later is still there when the window is shown again.
    DTod->setDate(FirstDayOfMonth(QDate::currentDate()));
    DTdo->setDate(LastDayOfMonth(QDate::currentDate()));
    AddFilterButton();
    SetOperations(Ops());
    auto* box = new QGroupBox(" Podsumowanie", this);
    auto* sums = new QFormLayout(box);
    SBr = Total(box, sums, " Razem Brutto ", "SBr");
    SN = Total(box, sums, " Razem Netto ", "SN");
    SV = Total(box, sums, " Razem VAT ", "SV");
    leftColumn_->insertWidget(2, box);
    SetColumns({"Lp.", "Nr Rejestru", "Klient\rNIP", "Nazwa klienta\rAdres klienta", "Data", "Brutto", "Netto",
                "VAT", "Płatność"},
               {30, 90, 80, 200, 70, 90, 90, 90, 90});
}

// Fills the grid, its total row and the three sums of the box from one reading. The total row
// carries net and VAT; the gross of the period is given in SBr.
void TFRejSpRR::BuildRegister() {
    BusyCursor busy;
    ClearRows();
    if (!ReadFarmerRegister(DTod->date(), DTdo->date(), Last)) {
        ShowNotice(LastExecError);
        Last = {};
    }
    const QList<int> right{5, 6, 7};
    // Cells are formatted one at a time when shown, while the line counts below are taken from the
    // raw texts for all rows at once. The column numbers in the switch have to follow the titles
    // set in the constructor.
    SetRowCells(
        int(Last.rows.size()),
        [this](int row, int column) -> QString {
            const TVatFarmerRow& r = Last.rows[row];
            switch (column) {
                case 0: return QString::number(row + 1);
                case 1: return r.nrR;
                case 2: return r.alias + "\r" + r.nip;
                case 3: return r.name + "\r" + r.address;
                case 4: return StoredDateToLongText(r.dsp);
                case 5: return A(r.wart);
                case 6: return A(r.net);
                case 7: return A(r.vat);
                case 8: return r.fp;
                default: return {};
            }
        },
        [this](int row) {
            const TVatFarmerRow& r = Last.rows[row];
            return std::max({LinesOf(r.nrR), LinesOf(r.alias) + LinesOf(r.nip), LinesOf(r.name) + LinesOf(r.address),
                             LinesOf(r.fp)});
        },
        right);
    MarkTotalRow(AddRow({"", "RAZEM", "", "", "", "", A(Last.net), A(Last.vat), ""}, right));
    SN->setText(A(Last.net));
    SV->setText(A(Last.vat));
    // Adds the two amounts as they are displayed, so the gross agrees with the labels beside it: a
    // net of 10.004 and VAT of 2.304 show as 10,00 and 2,30 and give 12,30, where the unrounded
    // sum would show 12,31. SN and SV therefore have to be set first.
    SBr->setText(A(VariantToFloat(SN->text()) + VariantToFloat(SV->text())));
    FitRows();
}

void TFRejSpRR::PanOpAnchorClick(const QString& code) {
    if (code == "EXP") SBexClick();
    if (code == "DRUK") SBdruClick();
}

void TFRejSpRR::SBexClick() { ExportGridToExcel(SG, "fakturyRR.xls", 1, 0, 0); }

// The print gets two separate sets from the reading, invoices and stock documents, and the period
// from the date edits.
void TFRejSpRR::SBdruClick() {
    PrintFarmerInvoiceRegister(Last.invoices, Last.stockDocs, RegisterPeriodText(DTod->date(), DTdo->date()));
}

// ---------------------------------------------------------------------------------------------
// The internal invoice register.

TFRejSpWew::TFRejSpWew(QWidget* parent)
    : TVatRegisterWindow("Rejestr Sprzedaży", " <IMG src=\"idx:30\"> Rejestr faktur Wewnętrznych", parent) {
    setObjectName("TFRejSpWew");
    DTod = AddDate("Od dn.", "DTod");
    DTdo = AddDate("Do do:", "DTdo");
    PolishDates({DTod, DTdo});
    DTod->setDate(FirstDayOfMonth(QDate::currentDate()));
    DTdo->setDate(LastDayOfMonth(QDate::currentDate()));
    AddFilterButton();
    SetOperations(Ops());
    auto* sums = new QFormLayout;
    SBr = Total(this, sums, " Razem Brutto ", "SBr");
    SN = Total(this, sums, " Razem Netto ", "SN");
    SV = Total(this, sums, " Razem VAT ", "SV");
    // The sums stand below the grid here. The grid's columns are not set in this constructor,
    // because their titles need the third rate, which FormShow looks up.
    mainColumn_->addLayout(sums);
}

// Looks up the third rate at every showing and puts it into the titles. This has to come before
// BuildRegister, which uses ThirdRate to decide whether the cells of columns 14 and 15 hold
// amounts.
void TFRejSpWew::FormShow() {
    ThirdRate = InternalThirdRate();
    const QString t = QString::number(ThirdRate);
    SetColumns({"Lp.", "Nr Rejestru", "Klient\rNIP", "Nazwa klienta\rAdres klienta", "", "NIP", "Data sprzedaży",
                "Wartość Brutto", "Netto " + VatLabelBasic, "VAT " + VatLabelBasic, "Netto " + VatLabelPreferential,
                "VAT " + VatLabelPreferential, "Netto 0%", "Netto zw.", "Netto " + t + "%", "VAT " + t + "%", "",
                "Razem Netto", "Razem VAT", "Operator", "Wystawił"},
               {30, 90, 90, 200, 0, 0, 70, 90, 90, 90, 90, 90, 90, 0, 0, 0, 90, 90, 90, 90, 150});
    BuildRegister();
}

// Can run again from the filter button without FormShow, and then keeps the third rate and the
// titles of the last showing.
void TFRejSpWew::BuildRegister() {
    BusyCursor busy;
    ClearRows();
    if (!ReadInternalRegister(DTod->date(), DTdo->date(), Last)) {
        ShowNotice(LastExecError);
        Last = {};
    }
    // Taken once and copied into the cell function, so the rows and the total row follow the same
    // decision for as long as this reading is shown.
    const bool third = ThirdRate != 0;
    const QList<int> right{7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    // The rows and the totals alike take the class-4 amounts: the totals are the rows' sums.
    SetRowCells(
        int(Last.rows.size()),
        [this, third](int row, int column) -> QString {
            const TVatInternalRow& r = Last.rows[row];
            // The amounts are numbered by class and not by column: n[2] is the basic rate, n[1]
            // the preferential, n[0] the 0% rate, n[3] exempt and n[4] the third rate. Columns 4,
            // 5 and 16 have no case and stay empty; the NIP is shown under the alias in column 2.
            switch (column) {
                case 0: return QString::number(row + 1);
                case 1: return r.nrR;
                case 2: return r.alias + "\r" + r.nip;
                case 3: return r.name + "\r" + r.address;
                case 6: return StoredDateToLongText(r.dsp);
                case 7: return A(r.wart);
                case 8: return A(r.n[2]);
                case 9: return A(r.v2);
                case 10: return A(r.n[1]);
                case 11: return A(r.v1);
                case 12: return A(r.n[0]);
                case 13: return A(r.n[3]);
                case 14: return third ? A(r.n[4]) : QString("0");
                case 15: return third ? A(r.v4) : QString("0");
                case 17: return A(r.Net());
                case 18: return A(r.Vat());
                case 19: return r.uz;
                case 20: return r.osWy;
                default: return {};
            }
        },
        [this](int row) {
            // The day is one line.
            const TVatInternalRow& r = Last.rows[row];
            return std::max({LinesOf(r.nrR), LinesOf(r.alias) + LinesOf(r.nip), LinesOf(r.name) + LinesOf(r.address),
                             LinesOf(r.uz), LinesOf(r.osWy)});
        },
        right);
    const double net = Last.Net(), vat = Last.Vat();
    // The texts stand in column order, with empty ones keeping the places of the columns that have
    // no total. Without a third rate its two cells are left blank.
    MarkTotalRow(AddRow({"", "RAZEM", "", "", "", "", "", A(net + vat), A(Last.n[2]), A(Last.v2), A(Last.n[1]),
                         A(Last.v1), A(Last.n[0]), A(Last.n[3]), third ? A(Last.n[4]) : QString(),
                         third ? A(Last.v4) : QString(), "", A(net), A(vat), "", ""},
                        right));
    SN->setText(A(net));
    SV->setText(A(vat));
    // Works from the rounded texts of the two labels set just above, as in the farmer register.
    SBr->setText(A(VariantToFloat(SN->text()) + VariantToFloat(SV->text())));
    FitRows();
}

void TFRejSpWew::PanOpAnchorClick(const QString& code) {
    if (code == "EXP") Expo();
    if (code == "DRUK") Druk();
}

void TFRejSpWew::Expo() { ExportGridToExcel(SG, "Faktury Wewnętrzne", 1, 0, 0); }

// Uses the same print as the domestic register's query path. This window has no summary table with
// check boxes, so the rate labels come from the global ones and the 0% and exempt columns are
// always asked for.
void TFRejSpWew::Druk() {
    TSalesRegisterPrint p;
    p.sql = Last.query.sql;
    p.params = Last.query.params;
    p.period = RegisterPeriodText(DTod->date(), DTdo->date());
    p.rateLabels = MakeTag(VatLabelBasic, "2") + MakeTag(VatLabelPreferential, "1");
    p.thirdRate = 0;
    p.showZero = p.showExempt = true;
    p.kind = 4;
    if (p.sql.isEmpty()) return;
    PrintSalesRegister(p);
}

// ---------------------------------------------------------------------------------------------
// The margin-scheme register.

TFRejMarza::TFRejMarza(QWidget* parent)
    : TVatRegisterWindow("Rejestr Sprzedaży", "Rejestr sprzedaży VAT Marża", parent) {
    setObjectName("TFRejMarza");
    DTod = AddDate("Od dn.", "DTod");
    DTdo = AddDate("Do dn.", "DTdo");
    PolishDates({DTod, DTdo});
    DTod->setDate(FirstDayOfMonth(QDate::currentDate()));
    DTdo->setDate(LastDayOfMonth(QDate::currentDate()));
    CBrej = AddCombo("Rejestr", "CBrej");
    // This text is passed to ReadMarginRegister as it stands when all registers are wanted, unlike
    // the empty entry of the other windows. Wording and reading have to agree on it.
    CBrej->addItem("--> Wszystkie");
    CBrej->addItems(RegisterSymbolsOfKinds("RMA$VMA$PAR"));
    CBrej->setCurrentIndex(0);
    AddFilterButton();
    SetOperations(Ops());
    auto* sums = new QFormLayout;
    SBr = Total(this, sums, " Razem Wartość  ", "SBr");
    sVa = Total(this, sums, " Razem VAT ", "sVa");
    SNe = Total(this, sums, " Razem Koszt ", "SNe");
    SMa = Total(this, sums, " Razem Marża ", "SMa");
    leftColumn_->insertLayout(2, sums);
    SetColumns({"Lp.", "Nr Rejestru", "Klient\rNIP", "Nazwa klienta\rAdres klienta", "Data sprzedaży",
                "Wartość\rSprzedaży", "Wartość\rNabycia", "Marża", "Wartość\rVAT", "VAT%", "Paragon", "Operator",
                "Wystawił"},
               {30, 90, 80, 240, 70, 80, 80, 70, 80, 40, 70, 70, 90});
}

// Each row gives its margin through Margin(), while the total row and the label SMa take the sums
// that came with the reading; nothing is added up here.
void TFRejMarza::BuildRegister() {
    BusyCursor busy;
    ClearRows();
    if (!ReadMarginRegister(DTod->date(), DTdo->date(), CBrej->currentText(), Last)) {
        ShowNotice(LastExecError);
        Last = {};
    }
    const QList<int> right{4, 5, 6, 7, 8};
    // The titles of the constructor fix the column numbers of this switch. The texts of the last
    // four columns are counted for the row height too, as they can hold line breaks of their own.
    SetRowCells(
        int(Last.rows.size()),
        [this](int row, int column) -> QString {
            const TVatMarginRow& r = Last.rows[row];
            switch (column) {
                case 0: return QString::number(row + 1);
                case 1: return r.nrR;
                case 2: return r.alias + "\r" + r.nip;
                case 3: return r.name + "\r" + r.address;
                case 4: return StoredDateToLongText(r.dwy);
                case 5: return A(r.wart);
                case 6: return A(r.cost);
                case 7: return A(r.Margin());
                case 8: return A(r.vat);
                case 9: return r.rate;
                case 10: return r.rejPar;
                case 11: return r.uz;
                case 12: return r.osWy;
                default: return {};
            }
        },
        [this](int row) {
            const TVatMarginRow& r = Last.rows[row];
            return std::max({LinesOf(r.nrR), LinesOf(r.alias) + LinesOf(r.nip), LinesOf(r.name) + LinesOf(r.address),
                             LinesOf(r.rate), LinesOf(r.rejPar), LinesOf(r.uz), LinesOf(r.osWy)});
        },
        right);
    // Thirteen texts for thirteen columns; the rate, receipt and person columns have no total and
    // stay empty.
    AddRow({"", "RAZEM", "", "", "", A(Last.wart), A(Last.cost), A(Last.margin), A(Last.vat), "", "", "", ""}, right);
    SBr->setText(A(Last.wart));
    SNe->setText(A(Last.cost));
    SMa->setText(A(Last.margin));
    sVa->setText(A(Last.vat));
    FitRows();
}

void TFRejMarza::PanOpAnchorClick(const QString& code) {
    if (code == "EXP") Expo();
    if (code == "DRUK") Druk();
}

void TFRejMarza::Expo() { ExportGridToExcel(SG, "FakturyVATMarza.xls", 1, 0, 0); }

// The printout repeats the query kept from the last reading; only the period text is made from the
// date edits.
void TFRejMarza::Druk() { PrintMarginRegister(Last.query, RegisterPeriodText(DTod->date(), DTdo->date())); }

}  // namespace trovela
