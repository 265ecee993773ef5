/*
 * Four VAT windows share one pattern: a constructor builds the filter and the operation links,
 * BuildRegister reads the filter, fills the grid and adds a RAZEM row, and PanOpAnchorClick turns
 * a link's code into an export or a print. The purchase register and the WNT/import register keep
 * their result in the member Last, which the grid callbacks index by row and the print takes its
 * statement from. The advance and final invoice statements hold theirs in a shared pointer
 * captured by the callbacks. Columns must be set up before BuildRegister runs, because titles,
 * widths and right alignment are all addressed by column index.
 */
#include "registers/vat/PurchaseVatScreens.h"

#include <memory>

#include <algorithm>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/DateDisplay.h"
#include "core/Dates.h"
#include "core/Globals.h"
#include "core/GridExport.h"
#include "core/Kontrol.h"
#include "core/Texts.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/FormattedRowModel.h"
#include "core/forms/LinkLabel.h"
#include "printing/preview/DocumentPrints.h"
#include "registers/vat/SalesVatScreens.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

// Sums are passed in unrounded and rounded once here, so a gross can differ by 0,01 from the net
// and VAT shown beside it: 0.004 + 0.004 gives 0,01 while each part shows 0,00.
QString A(double v) { return FormatAmount(RoundTo(2, v)); }

// The codes EXP and DRUK come back in PanOpAnchorClick of the two purchase registers and must
// match the strings compared there.
QString Ops() { return HtmlLink("EXP", "Exportuj do Excela") + "<br>" + HtmlLink("DRUK", "Podgląd wydruku"); }

// Builds the HTML for the label beside the summary table. BuildRegister sets it to zeros before
// reading and to the totals afterwards, so an old sum does not stand beside a list being read.
QString HsText(double n, double v, double b) {
    const auto f = [](double x) { return "<FONT color=\"#FF8040\">" + FormatAmount(RoundTo(2, x)) + "</FONT>"; };
    return "( netto " + f(n) + " )<BR><BR>( vat " + f(v) + " )<BR><BR>( brutto " + f(b) + " )";
}

QString LongDate(const QString& stored) { return DisplayDate(StoredDateToDate(stored).date(), "dd MMM yyyy"); }

const QColor kSkyBlue(0xA6, 0xCA, 0xF0);

}  // namespace

// The standalone form of the month is needed because Polish inflects it beside a day: March 2024
// gives "marzec 2024", not "marca 2024".
QString MonthYearText(const QDate& month) {
    return PolishLocale().standaloneMonthName(month.month(), QLocale::LongFormat) + " " + QString::number(month.year());
}

// ---------------------------------------------------------------------------------------------
// The purchase VAT register.

TFRejZak::TFRejZak(QWidget* parent) : TVatRegisterWindow("Rejestr Zakupu", "Rejestr zakupów VAT", parent) {
    setObjectName("TFRejZak");
    Ltyt->setText(" <IMG src=\"idx:30\"> Rejestr zakupów VAT");
    auto* monthRow = new QWidget(PanF);
    auto* mh = new QHBoxLayout(monthRow);
    mh->setContentsMargins(0, 0, 0, 0);
    Bpop = new QPushButton("<", monthRow);
    Bpop->setObjectName("Bpop");
    DTm = new QDateEdit(QDate::currentDate(), monthRow);
    DTm->setObjectName("DTm");
    ShowDatesInPolish(DTm, "MMM yyyy");
    Bnex = new QPushButton(">", monthRow);
    Bnex->setObjectName("Bnex");
    for (QPushButton* b : {Bpop, Bnex}) {
        // A dialog can press an auto-default button on Enter, and here that would move the month
        // and read the register again.
        b->setAutoDefault(false);
        b->setFixedWidth(24);
    }
    mh->addWidget(Bpop);
    mh->addWidget(DTm, 1);
    mh->addWidget(Bnex);
    FilterForm->addRow("M-c", monthRow);
    DTod = AddDate("Od dn.", "DTod");
    DTdo = AddDate("Do dn.", "DTdo");
    ShowDatesInPolish(DTod);
    ShowDatesInPolish(DTdo);
    CBrej = AddCombo("Rejestr", "CBrej");
    // The empty first entry stands for no chosen register. Its text goes to the reading as it is,
    // and the export title leaves out the brackets when it is empty.
    CBrej->addItem(QString());
    CBrej->addItems(RegisterSymbolsOfKinds("ZAT$ZAU$ZAK"));
    CBz = new QCheckBox("Zakupy", PanF);
    CBz->setObjectName("CBz");
    CBz->setChecked(true);
    CBk = new QCheckBox("Korekty", PanF);
    CBk->setObjectName("CBk");
    CBk->setChecked(true);
    FilterForm->addRow(CBz);
    FilterForm->addRow(CBk);
    AddFilterButton();
    SetOperations(Ops());

    auto* sumRow = new QHBoxLayout;
    // Row 0 holds the titles and rows 1 to 6 one VAT rate each. The row number is also the index
    // into Last.stawka and into classOfRow in BuildRegister, so the three orders must change
    // together.
    SGs = new QTableWidget(7, 6, this);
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
    const QStringList kinds{"podstawowa", "preferencyjna", "obniżona", "bez odliczenia", "VAT 22% z 2010r",
                            "VAT 7%  z 2010r"};
    for (int r = 1; r <= 6; ++r) {
        // Every cell that is written later gets its item now, because item() returns null for a
        // cell without one and BuildRegister calls setText on it directly.
        SGs->setItem(r, 1, new QTableWidgetItem);
        SGs->setItem(r, 2, new QTableWidgetItem(kinds[r - 1]));
        for (int c = 3; c < 6; ++c) {
            auto* it = new QTableWidgetItem;
            it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            SGs->setItem(r, c, it);
        }
    }
    SGs->item(4, 1)->setText("BP");
    SGs->item(5, 1)->setText(VatPercent2010Basic);
    SGs->item(6, 1)->setText(VatPercent2010Preferential);
    // The two rows for the 2010 rates stay at zero height until a reading reports that they are
    // needed.
    SGs->setRowHeight(5, 0);
    SGs->setRowHeight(6, 0);
    SGs->setFixedHeight(7 * 20 + 4);
    sumRow->addWidget(SGs, 1);
    Hs = new QLabel(HsText(0, 0, 0), this);
    Hs->setObjectName("Hs");
    QFont f = Hs->font();
    f.setBold(true);
    Hs->setFont(f);
    sumRow->addWidget(Hs);
    mainColumn_->addLayout(sumRow);
    connect(DTm, &QDateEdit::dateChanged, this, &TFRejZak::DTmChange);
    connect(Bpop, &QPushButton::clicked, this, &TFRejZak::BpopClick);
    connect(Bnex, &QPushButton::clicked, this, &TFRejZak::BnexClick);
    // The date given to the DTm constructor came before the connection, so no signal has set the
    // period yet and it is set by hand.
    DTmChange();
}

// Only moves DTod and DTdo to the month in DTm; it does not read the register. The reading uses
// those two days and not DTm, so the user can still narrow the period by hand.
void TFRejZak::DTmChange() { SetMonthPeriod(DTm, DTod, DTdo); }

// The period must be moved before BuildRegister, which reads DTod and DTdo. addMonths keeps the
// day within the target month, so 31 March goes back to the last day of February. The direct call
// to DTmChange also resets a period changed by hand if setDate sends no signal.
void TFRejZak::BpopClick() {
    DTm->setDate(DTm->date().addMonths(-1));
    DTmChange();
    BuildRegister();
}

void TFRejZak::BnexClick() {
    DTm->setDate(DTm->date().addMonths(1));
    DTmChange();
    BuildRegister();
}

// The rate labels are taken when the window is shown, not when it is constructed, and the columns
// are set before the first reading because BuildRegister changes their titles and widths.
void TFRejZak::FormShow() {
    SGs->item(1, 1)->setText(VatLabelBasic);
    SGs->item(2, 1)->setText(VatLabelPreferential);
    SGs->item(3, 1)->setText(VatLabelReduced);
    ThirdRateLabel = PurchaseThirdRateLabel(DTm->date());
    // There are 23 columns, and the index of each is fixed in the cell callback, the total row and
    // the width changes. Columns 3 and 6 to 8 have no title and no width and only keep the
    // numbering; 15 to 20 start at zero width and are opened when the reading calls for them.
    SetColumns({"Lp.", "Nr Rejestru\rData rejestr.", "Nr faktury\rZ dnia", "", "Klient\rNIP",
                "Nazwa klienta\rAdres klienta", "", "", "", "Razem Brutto", "Netto " + VatLabelBasic,
                "VAT " + VatLabelBasic, "Netto " + VatLabelPreferential, "VAT " + VatLabelPreferential, "Brutto BP",
                "Netto", "VAT", "Netto " + VatLabelBasicOld(), "VAT " + VatLabelBasicOld(),
                "Netto " + VatLabelPreferentialOld(), "VAT " + VatLabelPreferentialOld(), "Razem Netto", "Razem VAT"},
               {30, 90, 90, 0, 95, 200, 0, 0, 0, 96, 70, 70, 70, 70, 70, 0, 0, 0, 0, 0, 0, 80, 80});
    BuildRegister();
}

// Hides the optional parts, reads the register into Last, hands the grid callbacks that format its
// rows, then adds the total row and fills the summary table from Last.totals.
void TFRejZak::BuildRegister() {
    BusyCursor busy;
    // The code further down only opens the old-rate rows and the optional columns, so whatever the
    // previous reading opened has to be closed first.
    SGs->setRowHeight(5, 0);
    SGs->setRowHeight(6, 0);
    for (int c = 15; c <= 20; ++c) SetColumnWidth(c, 0);
    Hs->setText(HsText(0, 0, 0));
    ClearRows();
    TPurchaseVatFilter f;
    f.from = DTod->date();
    f.to = DTdo->date();
    f.rej = CBrej->currentText();
    f.purchases = CBz->isChecked();
    f.corrections = CBk->isChecked();
    // On failure the message is shown and Last is reset, so the steps below work on an empty
    // result instead of a partly filled one.
    if (!ReadPurchaseVatRegister(f, Last)) {
        ShowNotice(LastExecError);
        Last = {};
    }
    // The labels of the reading replace those set in FormShow, here and in the titles of columns
    // 10 to 13, so the headings match the rates the amounts were sorted by.
    for (int row = 1; row <= 6; ++row) SGs->item(row, 1)->setText(Last.stawka[row]);
    const QString b = Last.stawka[1], p = Last.stawka[2];
    const QStringList titles{"Netto " + b, "VAT " + b, "Netto " + p, "VAT " + p};
    for (int i = 0; i < 4; ++i) SetTitle(10 + i, titles[i]);
    QList<int> right;
    for (int c = 9; c < 23; ++c) right << c;
    // The callbacks look into Last.rows at the moment they are called, so the row count passed
    // here must agree with Last for as long as the grid can call them. That is why the grid is
    // cleared before Last is refilled.
    SetRowCells(
        int(Last.rows.size()),
        [this](int row, int column) -> QString {
            const TPurchaseVatRow& r = Last.rows[row];
            const TVatAmounts& a = r.a;
            switch (column) {
                case 0: return QString::number(row + 1);
                case 1: return r.nrR + "\r" + LongDate(r.dwy);
                case 2: return r.fak + "\r" + LongDate(r.dfa);
                case 4: return r.alias + "\r" + r.nip;
                case 5: return r.name + "\r" + r.address;
                case 9: return A(a.Net() + a.Vat());
                case 10: return A(a.net[kVatBasic]);
                case 11: return A(a.vat[kVatBasic]);
                case 12: return A(a.net[kVatPreferential]);
                case 13: return A(a.vat[kVatPreferential]);
                // This class carries no VAT, so its net amount is also the gross that the title
                // "Brutto BP" announces.
                case 14: return A(a.net[kVatZero]);
                case 15: return A(a.net[kVatOther]);
                case 16: return A(a.vat[kVatOther]);
                case 17: return A(a.net[kVatOldBasic]);
                case 18: return A(a.vat[kVatOldBasic]);
                case 19: return A(a.net[kVatOldPreferential]);
                case 20: return A(a.vat[kVatOldPreferential]);
                case 21: return A(a.Net());
                case 22: return A(a.Vat());
                default: return {};
            }
        },
        [this](int row) {
            // The days are one line each.
            const TPurchaseVatRow& r = Last.rows[row];
            // A cell with two parts needs the lines of both, and the row takes the tallest cell. A
            // one-line number with its day needs 2 and a one-line name over a two-line address
            // needs 3, so the row gets 3 lines.
            return std::max({LinesOf(r.nrR) + 1, LinesOf(r.fak) + 1, LinesOf(r.alias) + LinesOf(r.nip),
                             LinesOf(r.name) + LinesOf(r.address)});
        },
        right);
    const TVatAmounts& t = Last.totals;
    const double net = t.Net(), vat = t.Vat();
    // The cells follow the column order of the callback above, including the blank ones, so a
    // column added there needs a cell here too.
    MarkTotalRow(AddRow({"", "RAZEM", "", "", "", "", "", "", "", A(net + vat), A(t.net[kVatBasic]),
                         A(t.vat[kVatBasic]), A(t.net[kVatPreferential]), A(t.vat[kVatPreferential]),
                         A(t.net[kVatZero]), A(t.net[kVatOther]), A(t.vat[kVatOther]), A(t.net[kVatOldBasic]),
                         A(t.vat[kVatOldBasic]), A(t.net[kVatOldPreferential]), A(t.vat[kVatOldPreferential]), A(net),
                         A(vat)},
                        right));
    // The columns of the other rate appear only when its net total is not zero, and only then is
    // their title completed with the label found by the reading.
    if (t.net[kVatOther] != 0) {
        SetTitle(15, "Netto " + Last.otherLabel);
        SetTitle(16, "VAT " + Last.otherLabel);
        SetColumnWidth(15, 70);
        SetColumnWidth(16, 70);
    }
    if (Last.showOldBasic) {
        SGs->setRowHeight(5, 19);
        SetColumnWidth(17, 70);
        SetColumnWidth(18, 70);
    }
    if (Last.showOldPreferential) {
        SGs->setRowHeight(6, 19);
        SetColumnWidth(19, 70);
        SetColumnWidth(20, 70);
    }
    Hs->setText(HsText(net, vat, net + vat));
    // Maps a summary row to its VAT class. Row 3 is the other rate and row 4 the zero class, the
    // reverse of their order in the grid columns. Entry 0 belongs to the title row and is never
    // used, as the loop starts at 1.
    static const int classOfRow[7] = {-1, kVatBasic, kVatPreferential, kVatOther, kVatZero, kVatOldBasic,
                                      kVatOldPreferential};
    for (int row = 1; row <= 6; ++row) {
        const int c = classOfRow[row];
        // Net 100 with VAT 23 fills Brutto 123, Netto 100 and VAT 23. A net of 50 in the zero
        // class fills only Brutto with 50. A zero amount writes an empty text, which also wipes
        // the figure of the previous reading.
        const double nn = t.net[c], vv = c == kVatZero ? 0 : t.vat[c];
        SGs->item(row, 3)->setText(nn != 0 ? A(nn + vv) : QString());
        SGs->item(row, 4)->setText(c != kVatZero && nn != 0 ? A(nn) : QString());
        SGs->item(row, 5)->setText(c != kVatZero && vv != 0 ? A(vv) : QString());
    }
    FitRows();
}

void TFRejZak::PanOpAnchorClick(const QString& code) {
    if (code == "EXP") ExportToExcel();
    if (code == "DRUK") PrintRegister();
}

void TFRejZak::ExportToExcel() {
    const QString rej = CBrej->currentText();
    ExportGridToExcel(SG,
                      "Rejestr zakupu za okres " + (rej.isEmpty() ? QString() : " ( " + rej + " ) ") + " " +
                          DisplayDate(DTod->date(), "dd.MMM.yyyy") + "  -  " + DisplayDate(DTdo->date(), "dd.MMM.yyyy"),
                      1, 0, 0);
}

void TFRejZak::PrintRegister() {
    // Without a statement from a reading there is nothing to print. Otherwise the print gets the
    // same statement and parameters that filled the grid.
    if (Last.query.sql.isEmpty()) return;
    PrintPurchaseRegister(Last.query.sql, Last.query.params,
                          DisplayDate(DTod->date(), "dd.MMM.yyyy") + "  -  " + DisplayDate(DTdo->date(), "dd.MMM.yyyy"));
}

// ---------------------------------------------------------------------------------------------
// The intra-EU and import purchase register.

TFRejZakWNT::TFRejZakWNT(QWidget* parent)
    : TVatRegisterWindow("Rejestr zakupów WNT i Importowych", "Rejestr zakupów WNT i Importowych", parent) {
    setObjectName("TFRejZakWNT");
    DTm = AddDate("Za miesiąc", "DTm", "MMM yyyy");
    ShowDatesInPolish(DTm, "MMM yyyy");
    CBrej = AddCombo("Rejestr", "CBrej");
    CBrej->addItem(QString());
    CBrej->addItems(RegisterSymbolsOfKinds("ZAT$ZAU"));
    auto* g = new QButtonGroup(this);
    R1 = new QRadioButton("(WNT) Wew. Nabycie Tow.", PanF);
    R1->setObjectName("R1");
    R2 = new QRadioButton("Import spoza UE", PanF);
    R2->setObjectName("R2");
    // The group makes the two choices exclusive, so BuildRegister needs to test only R2.
    g->addButton(R1);
    g->addButton(R2);
    R1->setChecked(true);
    FilterForm->addRow(R1);
    FilterForm->addRow(R2);
    AddFilterButton();
    SetOperations(Ops());
    auto* box = new QGroupBox(" Podsumowanie", this);
    auto* bl = new QFormLayout(box);
    Ssum = new QLabel("0,00", box);
    Ssum->setObjectName("Ssum");
    bl->addRow(" Razem Brutto ", Ssum);
    // Position 2 puts the box third in the left column, so it depends on what the base window and
    // AddFilterButton have placed there before.
    leftColumn_->insertWidget(2, box);
    // These titles depend on no VAT rate, so they are set once here and not each time the window
    // is shown.
    SetColumns({"Lp.", "Nr Rejestru\rData rejestr.\rFaktura Wewn.", "Nr faktury\rZ dnia", "Klient\rNIP",
                "Nazwa klienta\rAdres klienta", "Wartość Dew.", "Kurs", "Wal.", "Wart. PLN"},
               {30, 100, 90, 95, 200, 80, 45, 34, 80});
}

void TFRejZakWNT::BuildRegister() {
    ClearRows();
    // The kind passed on is 2 for imports from outside the EU and 1 for intra-EU purchases. A
    // failed reading resets Last, as in the purchase register.
    if (!ReadImportRegister(DTm->date(), CBrej->currentText(), R2->isChecked() ? 2 : 1, Last)) {
        ShowNotice(LastExecError);
        Last = {};
    }
    const QList<int> right{5, 6, 8};
    SetRowCells(
        int(Last.rows.size()),
        [this](int row, int column) -> QString {
            const TVatImportRow& r = Last.rows[row];
            switch (column) {
                case 0: return QString::number(row + 1);
                case 1: return r.nrR + "\r" + LongDate(r.dfa) + "\r" + r.rejVwe;
                case 2: return r.fak + "\r" + LongDate(r.dwy);
                case 3: return r.alias + "\r" + r.nip;
                case 4: return r.name + "\r" + r.address;
                case 5: return A(r.wart);
                case 6: return FormatGrouped4(r.kurs);
                case 7: return r.wal;
                // A document without an exchange rate shows words in place of a złoty value; its
                // number is reported once the list is ready.
                case 8: return r.missingRate ? QString("brak kursu") : A(r.home);
                default: return {};
            }
        },
        [this](int row) {
            const TVatImportRow& r = Last.rows[row];
            // The first cell has three parts, number, day and internal invoice, so it needs at
            // least one line more than the two-part cells when all parts are filled.
            return std::max({LinesOf(r.nrR) + 1 + LinesOf(r.rejVwe), LinesOf(r.fak) + 1,
                             LinesOf(r.alias) + LinesOf(r.nip), LinesOf(r.name) + LinesOf(r.address),
                             LinesOf(r.wal)});
        },
        right);
    MarkTotalRow(AddRow({"", "RAZEM", "", "", "", A(Last.currencyTotal), "", "", A(Last.homeTotal)}, right));
    Ssum->setText(A(Last.homeTotal));
    FitRows();
    // Shown last, when the rows and both sums are already in place behind the message.
    if (!Last.missingRates.isEmpty())
        ShowNotice("Brak kursu waluty w dokumentach: " + Last.missingRates.join(", ") +
                   ". Ich wartość w złotych nie jest wliczona do sumy.");
}

void TFRejZakWNT::PanOpAnchorClick(const QString& code) {
    if (code == "EXP") ExportToExcel();
    if (code == "DRUK") PrintRegister();
}

void TFRejZakWNT::ExportToExcel() {
    const QString rej = CBrej->currentText();
    ExportGridToExcel(SG,
                      "Rejestr zakupów Importowych " + (rej.isEmpty() ? QString() : " (" + rej + ")") + " za m-c " +
                          MonthYearText(DTm->date()),
                      1, 0, 0);
}

void TFRejZakWNT::PrintRegister() {
    if (Last.query.sql.isEmpty()) return;
    PrintImportPurchaseRegister(Last.query, MonthYearText(DTm->date()));
}

// ---------------------------------------------------------------------------------------------
// The statement of advance invoices.

TFRejVZA::TFRejVZA(QWidget* parent) : TVatRegisterWindow("Zestawienia", "Zestawienie faktur zaliczkowych", parent) {
    setObjectName("TFRejVZA");
    DT1 = AddDate("Od dn.", "DT1");
    DT2 = AddDate("Do dn.", "DT2");
    ShowDatesInPolish(DT1);
    ShowDatesInPolish(DT2);
    DT1->setDate(QDate::currentDate().addMonths(-12));
    DT2->setDate(QDate::currentDate());
    Chnr = new QCheckBox(" tylko nierozliczone", PanF);
    Chnr->setObjectName("Chnr");
    FilterForm->addRow(Chnr);
    CBkl = AddCombo("Klient", "CBkl");
    CBkl->addItem(QString());
    AddFilterButton();
    SetOperations(HtmlLink("XL", "Exportuj do Excela"));
    SetColumns({"Lp.", "Nr Rejestru", "Data wystaw.", "Klient\rNazwa klienta", "Wartość Wal", "Wartość\rBrutto",
                "Wartość\rNetto", "Faktura końcowa", "Zamówienie", "Współpraca"},
               {30, 90, 70, 200, 95, 70, 70, 110, 110, 110});
    // Connected after the columns are set, since toggling the box reads the statement at once.
    connect(Chnr, &QCheckBox::toggled, this, [this] { BuildRegister(); });
    CBkliDropDown();
}

void TFRejVZA::FormShow() {
    CBkliDropDown();
    BuildRegister();
}

// Refills the client list from the advance invoices. A chosen client (index above 0) stops the
// refill, because clear() would lose the choice. Signals are blocked so that emptying and
// refilling the box does not look like a new selection.
void TFRejVZA::CBkliDropDown() {
    if (CBkl->currentIndex() > 0) return;
    CBkl->blockSignals(true);
    CBkl->clear();
    CBkl->addItem(QString());
    CBkl->addItems(AdvanceInvoiceClients());
    CBkl->setCurrentIndex(0);
    CBkl->blockSignals(false);
}

void TFRejVZA::BuildRegister() {
    ClearRows();
    // The callbacks hold copies of this pointer, so the rows live as long as the grid keeps the
    // callbacks, and a new reading fills an object of its own without touching the rows of the old
    // one.
    auto read = std::make_shared<TVatAdvanceStatement>();
    TVatAdvanceStatement& s = *read;
    if (!ReadAdvanceStatement(DT1->date(), DT2->date(), Chnr->isChecked(), CBkl->currentText(), s))
        ShowNotice(LastExecError);
    const QList<int> right{4, 5, 6};
    SetRowsOfTexts(
        int(s.rows.size()),
        [read](int row) -> QStringList {
            const TVatAdvanceRow& r = read->rows[row];
            // The \r separates the lines of a cell. The bold alias stands above the name, and the
            // row height below adds the lines of the two.
            return {QString::number(row + 1), r.nrR, DottedDate(r.dwy), "<b>" + r.alias + "</b>\r" + r.name,
                    A(r.wart) + " " + r.wal, A(r.gross), A(r.net), r.rejVko, r.rejZs, r.ow};
        },
        [read](int row) {
            const TVatAdvanceRow& r = read->rows[row];
            return std::max({LinesOf(r.nrR), LinesOf(r.alias) + LinesOf(r.name), LinesOf(r.wal), LinesOf(r.rejVko),
                             LinesOf(r.rejZs), LinesOf(r.ow)});
        },
        right);
    // AddRow gives back the index of the new row, which MarkTotalRow needs to colour it.
    const int t = AddRow({"", "RAZEM", "", "", A(s.currency), A(s.gross), A(s.net), "", "", ""}, right);
    MarkTotalRow(t, kSkyBlue);
    FitRows();
}

void TFRejVZA::PanOpAnchorClick(const QString& code) {
    if (code == "XL") ExportGridToExcel(SG, "Rejestrfakturzaliczkowych.xls", 1, 0, 0);
}

// ---------------------------------------------------------------------------------------------
// The statement of final invoices.

TFRejVKO::TFRejVKO(QWidget* parent) : TVatRegisterWindow("Zestawienia", " <IMG src=\"idx:30\"> Zestawienie faktur końcowych", parent) {
    setObjectName("TFRejVKO");
    CBok = AddCombo("Okres", "CBok");
    // The position of each entry is the index that CBokSelect switches on, so the order here and
    // the cases there must stay in step.
    CBok->addItems({"Dzisiaj", "Wczoraj", "1 tydzień", "Ostatnie 30 dni", "W tym miesiącu", "W tym roku",
                    "Od początku"});
    DTod = AddDate("Od dn.", "DTod");
    DTdo = AddDate("Do dn.", "DTdo");
    ShowDatesInPolish(DTod);
    ShowDatesInPolish(DTdo);
    EAlias = new QLineEdit(PanF);
    EAlias->setObjectName("EAlias");
    FilterForm->addRow("Klient", EAlias);
    AddFilterButton();
    SetOperations(HtmlLink("XL", "Exportuj do Excela"));
    SetColumns({"Lp.", "Nr Rejestru\rData sprzedaży", "Klient", "Wartość Wal", "Wartość\rBrutto", "Wartość\rNetto",
                "Transakcja\rBrutto", "Faktura Zaliczkowa", "Zaliczka Wal", "Zaliczka\rBrutto", "Współpraca"},
               {30, 90, 220, 80, 70, 70, 70, 115, 80, 70, 110});
    DTod->setDate(QDate::currentDate().addMonths(-12));
    DTdo->setDate(QDate::currentDate());
    CBok->setCurrentIndex(4);
    // Sets the days of the current month without reading, as the window is still being built.
    CBokSelect(4, false);
    // The activated signal comes only from a choice by the user, so setting the index in code does
    // not start a reading.
    connect(CBok, &QComboBox::activated, this, [this](int i) { CBokSelect(i); });
    // Without Fkontrol the field still works as a filter, just without suggestions.
    if (Fkontrol) {
        auto* c = new QCompleter(Fkontrol->SLal, EAlias);
        c->setCaseSensitivity(Qt::CaseInsensitive);
        EAlias->setCompleter(c);
    }
}

// Turns a period entry into the two days and reads the statement unless told not to. On 15 March
// 2024 entry 2 gives 8 to 15 March, entry 4 gives 1 to 31 March and entry 5 the whole of 2024. The
// days can still be changed by hand afterwards, since BuildRegister reads only the date fields.
void TFRejVKO::CBokSelect(int index, bool read) {
    const QDate now = QDate::currentDate();
    switch (index) {
    case 0: DTod->setDate(now); DTdo->setDate(now); break;
    case 1: DTod->setDate(now.addDays(-1)); DTdo->setDate(now.addDays(-1)); break;
    case 2: DTod->setDate(now.addDays(-7)); DTdo->setDate(now); break;
    case 4: DTod->setDate(FirstDayOfMonth(now)); DTdo->setDate(LastDayOfMonth(now)); break;
    case 5: DTod->setDate(QDate(now.year(), 1, 1)); DTdo->setDate(QDate(now.year(), 12, 31)); break;
    case 6: DTod->setDate(QDate(2000, 1, 1)); DTdo->setDate(QDate(now.year(), 12, 31)); break;
    // Entry 3, the last 30 days, has no case of its own and lands here: on 15 March 2024 it gives
    // 14 February to 15 March. An unknown index gets the same period.
    default: DTod->setDate(now.addDays(-30)); DTdo->setDate(now); break;
    }
    if (read) BuildRegister();
}

void TFRejVKO::BuildRegister() {
    BusyCursor busy;
    ClearRows();
    // Shared with the callbacks in the same way as in the advance statement.
    auto read = std::make_shared<TVatFinalStatement>();
    TVatFinalStatement& s = *read;
    if (!ReadFinalStatement(DTod->date(), DTdo->date(), EAlias->text().trimmed(), s)) ShowNotice(LastExecError);
    // Only amounts are aligned right; column 7, between them, lists advance invoice numbers and is
    // left out.
    const QList<int> right{3, 4, 5, 6, 8, 9};
    SetRowsOfTexts(
        int(s.rows.size()),
        [read](int row) -> QStringList {
            const TVatFinalRow& r = read->rows[row];
            return {QString::number(row + 1), r.nrR + "\r" + DottedDate(r.dwy), "<b>" + r.alias + "</b>\r" + r.name,
                    A(r.wart) + " " + r.wal, A(r.gross), A(r.net), A(r.transaction), r.advances.join("\r"),
                    A(r.advance) + " " + r.wal, A(r.advanceHome), r.ow};
        },
        [read](int row) {
            const TVatFinalRow& r = read->rows[row];
            // The count starts at 1 and that 1 is taken off again below, so two one-line advances
            // give 1 + 2 - 1 = 2 lines. An invoice without advances still counts as one line.
            int advances = 1;
            for (const QString& a : r.advances) advances += LinesOf(a);
            return std::max({LinesOf(r.nrR) + 1, LinesOf(r.alias) + LinesOf(r.name), LinesOf(r.wal),
                             r.advances.isEmpty() ? 1 : advances - 1, LinesOf(r.ow)});
        },
        right);
    const int t = AddRow({"", "RAZEM", "", A(s.currency), A(s.gross), A(s.net), A(s.transaction), "", A(s.advance),
                          A(s.advanceHome), ""},
                         right);
    MarkTotalRow(t, kSkyBlue);
    FitRows();
}

void TFRejVKO::PanOpAnchorClick(const QString& code) {
    if (code == "XL") ExportGridToExcel(SG, "Rejestrfakturkoncowych.xls", 1, 0, 0);
}

}  // namespace trovela
