/*
 * Shows one month of the revenue and expense ledger in a grid and runs the work on it. A new month
 * in the picker goes through DTChange to Reload, which counts the documents still unrecorded, then
 * opens the month's pages and gives the grid model a callback that supplies cells on demand.
 * Recording, adding, changing and deleting go through free ledger functions, and the grid is then
 * filled again instead of being patched in place. Grid rows include the three title rows, so entry
 * 0 sits in row 3, and a hidden column carries the key the row links need.
 */
#include "registers/ledger/TFKPiR.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/Dates.h"
#include "core/Globals.h"
#include "core/GridExport.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/CellPainting.h"
#include "core/forms/LinkLabel.h"
#include "printing/preview/DocumentPrints.h"
#include "registers/ledger/LedgerRecording.h"
#include "registers/ledger/TFKPiRAdd.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"

namespace trovela {

namespace {

// A QDialog lets Enter press an auto-default button; with that turned off, Enter in the month
// picker starts nothing. The button has no parent until a layout of the dialog takes it.
QPushButton* Button(const QString& name, const QString& text) {
    auto* b = new QPushButton(text);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

// The table takes ownership of the item and deletes the one it replaces. The flags leave out
// editing, so the cell can be selected but not typed into.
void SetCell(QTableWidget* g, int row, int col, const QString& text,
             Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(align);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    g->setItem(row, col, item);
}


// The codes U and Z come back through TLinkDelegate::LinkClicked and are what SGAnchorClick tests,
// so the two places must change together.
const QString kActionLinks = HtmlLink("U", "Usuń") + "  |  " + HtmlLink("Z", "Zmień");

// The standalone form gives the month in the nominative, "styczeń 2024", where the ordinary month
// name would be the genitive used inside a full date.
QString LongMonth(const QDate& d) {
    return QLocale(QLocale::Polish).standaloneMonthName(d.month()) + " " + d.toString("yyyy");
}

}  // namespace

TFKPiR::TFKPiR(QWidget* parent) : QDialog(parent) {
    setObjectName("TFKPiR");
    setWindowTitle("KPiR");
    auto* body = new QVBoxLayout(this);
    auto* heading = new QLabel("Książka Przychodów i Rozchodów");
    heading->setObjectName("Lh");
    body->addWidget(heading);
    auto* top = new QHBoxLayout;
    Bprev = Button("Bprev", "<<");
    DT = new QDateEdit(QDate::currentDate());
    DT->setObjectName("DT");
    DT->setDisplayFormat("MMMM yyyy");
    Bnext = Button("Bnext", ">>");
    Bimp = Button("Bimp", "Wczytaj");
    Badd = Button("Badd", "Dodaj wpis");
    Busu = Button("Busu", "Usuń wpisy");
    Bdru = Button("Bdru", "Drukuj");
    Bexp = Button("Bexp", "Export");
    Bvat = Button("Bvat", "Rejestry VAT");
    Bkon = Button("Bkon", "Zakończ");
    for (QWidget* w : std::initializer_list<QWidget*>{Bprev, DT, Bnext, Bimp, Badd, Busu, Bdru, Bexp, Bvat})
        top->addWidget(w);
    HLd = new TLinkLabel;
    HLd->setObjectName("HLd");
    top->addWidget(HLd, 1);
    top->addWidget(Bkon);
    body->addLayout(top);

    SG = new QTableView;
    SG->setObjectName("SG");
    Rows = new TFormattedRowModel(SG);
    QStringList columns;
    for (int c = 0; c < kColumns; ++c) columns << QString();
    Rows->SetTitles(columns);
    SG->setModel(Rows);
    // The title rows inside the model stand in for the view's own headers, since their merged
    // cells span up to three rows.
    SG->horizontalHeader()->hide();
    SG->verticalHeader()->hide();
    SG->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The cells drawn as the style draws them, each one's laid-out text kept between paints.
    SG->setItemDelegate(new TPlainTextDelegate(SG));
    auto* links = new TLinkDelegate(SG);
    // A column's delegate takes precedence over the view's, so the links are drawn and clicked in
    // column 16 while the other columns keep the plain text delegate.
    SG->setItemDelegateForColumn(16, links);
    connect(links, &TLinkDelegate::LinkClicked, this,
            [this](const QString& code, const QModelIndex& index) { SGAnchorClick(code, index.row()); });
    body->addWidget(SG, 1);
    PB = new QProgressBar;
    PB->setObjectName("PB");
    PB->hide();
    body->addWidget(PB);

    Panw = new QGroupBox("Dokumenty");
    Panw->setObjectName("Panw");
    auto* pw = new QVBoxLayout(Panw);
    BzamW = Button("BzamW", "X");
    pw->addWidget(BzamW, 0, Qt::AlignRight);
    SGw = new QTableWidget(2, 8);
    SGw->setObjectName("SGw");
    SGw->setHorizontalHeaderLabels({"", "Rodzaj", "Faktura", "z dnia", "Klient", "Wartość",
                                    "Notatka", "ID"});
    SGw->setColumnHidden(7, true);
    SGw->setEditTriggers(QAbstractItemView::NoEditTriggers);
    pw->addWidget(SGw);
    Panw->hide();
    body->addWidget(Panw);

    // Needs SG and Rows, and runs before the signals are connected. The entries are not read here
    // but when the window is shown.
    LayOutHeader();
    resize(1200, 700);

    connect(DT, &QDateEdit::dateChanged, this, [this] { DTChange(); });
    connect(Bprev, &QPushButton::clicked, this, [this] { BprevClick(); });
    connect(Bnext, &QPushButton::clicked, this, [this] { BnextClick(); });
    connect(Bimp, &QPushButton::clicked, this, [this] { BimpClick(); });
    connect(Badd, &QPushButton::clicked, this, [this] { BaddClick(); });
    connect(Busu, &QPushButton::clicked, this, [this] { BusuClick(); });
    connect(Bdru, &QPushButton::clicked, this, [this] { BdruClick(); });
    connect(Bexp, &QPushButton::clicked, this, [this] { BexpClick(); });
    connect(Bvat, &QPushButton::clicked, this, [this] { BvatClick(); });
    connect(Bkon, &QPushButton::clicked, this, [this] { reject(); });
    connect(BzamW, &QPushButton::clicked, this, [this] { BzamWClick(); });
    connect(HLd, &TLinkLabel::LinkClicked, this, [this](const QString& c) { HLdAnchorClick(c); });
}

// Builds the three title rows as text, gives them to the model, then sets alignment, widths,
// hidden columns and spans. It runs once, from the constructor; later fills repeat just the spans
// and heights through SpanHeader.
void TFKPiR::LayOutHeader() {
    QStringList rows[kHeaderRows];
    for (QStringList& r : rows)
        for (int c = 0; c < kColumns; ++c) r << QString();
    const auto head = [&](int row, int col, const QString& text) { rows[row][col] = text; };
    head(0, 0, "Lp.");
    head(0, 1, "Data zdarzenia gospodarczego");
    head(0, 2, "Nr dowodu księgowego");
    head(0, 3, "Kontrahent");
    head(1, 3, "Imię i Nazwisko (firma)");
    head(1, 4, "Adres");
    head(0, 5, "Opis zdarzenia gospodarczego");
    head(0, 6, "Przychód");
    head(1, 6, "Wartość sprzedanych towarów i usług");
    head(1, 7, "Pozostałe przychody");
    head(1, 8, "Razem przychód\n(7+8)");
    head(0, 9, "Zakup towarów handlowych i materiałów wg cen zakupu");
    head(0, 10, "Koszty uboczne zakupu");
    head(0, 11, "Wydatki (koszty)");
    head(1, 11, "Wynagrodzenia w gotówce i naturze");
    head(1, 12, "Pozostałe wydatki");
    head(1, 13, "Razem wydatki\n(12+13)");
    head(0, 15, "Uwagi");
    head(0, 16, "AKCJA");
    // The printed column number is the grid index plus one: grid column 6 carries number 7. The
    // sums named in the titles use the printed numbers, so "(7+8)" means grid columns 6 and 7.
    for (int c = 0; c < 16; ++c) head(2, c, QString::number(c + 1));
    // The alignment loop below and SpanHeader address these rows as 0, 1 and 2, so their order
    // must hold.
    for (const QStringList& r : rows) Rows->PrependRow(r);
    for (int r = 0; r < kHeaderRows; ++r)
        for (int c = 0; c < kColumns; ++c) Rows->SetCellAlignment(r, c, Qt::AlignCenter);
    // Columns 6 to 14 are the nine amounts, the same range that FillLedgerGrid and BexpClick treat
    // as numbers.
    for (int c = 6; c <= 14; ++c) Rows->SetColumnAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    Rows->SetColumnAlignment(0, Qt::AlignCenter);
    Rows->SetColumnAlignment(1, Qt::AlignCenter);
    const int widths[] = {28, 90, 90, 120, 120, 60};
    for (int c = 0; c < 6; ++c) SG->setColumnWidth(c, widths[c]);
    SG->setColumnWidth(16, 100);
    // Columns 17 and 18 hold the entry's ide and its stored date. They stay in the model so that
    // Cell can still read them.
    SG->setColumnHidden(17, true);
    SG->setColumnHidden(18, true);
    SpanHeader();
}

// Called after the header is built and again at the end of each fill. The old spans are cleared
// first, so repeated calls start from a plain grid.
void TFKPiR::SpanHeader() {
    // The title rows' merged cells and heights (a model reset drops the heights).
    SG->clearSpans();
    const auto span = [&](int row, int col, int rows, int cols) { SG->setSpan(row, col, rows, cols); };
    // These columns have a single title covering rows 0 and 1. Columns 3, 6 and 11 instead carry a
    // group title over 2, 3 and 4 columns, with the separate titles below it in row 1.
    for (int c : {0, 1, 2, 5, 9, 10, 15}) span(0, c, 2, 1);
    span(0, 3, 1, 2);
    span(0, 6, 1, 3);
    span(0, 11, 1, 4);
    span(0, 16, 3, 1);
    SG->setRowHeight(0, 26);
    SG->setRowHeight(1, 60);
    SG->setRowHeight(2, 18);
}

// Loading hangs on the show event, so a window that is hidden and shown again reads its month
// afresh.
void TFKPiR::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    FormShow();
}

void TFKPiR::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(e);
}

// The picker holds a whole date and the day is dropped: 17 May 2024 gives "202405".
QString TFKPiR::ChosenMonth() const { return DT->date().toString("yyyyMM"); }

int TFKPiR::RowCount() const { return Rows->rowCount(); }

// Relies on FillLedgerGrid appending the totals last, below the entries.
int TFKPiR::TotalsRow() const { return Rows->rowCount() - 1; }

QString TFKPiR::Cell(int row, int column) const { return Rows->Text(row, column); }

// ShownMonth is set before the load, so that DTChange afterwards compares with the month really on
// screen.
void TFKPiR::FormShow() {
    ShownMonth = ChosenMonth();
    Reload();
}

void TFKPiR::Reload() {
    CountUnrecordedDocuments();
    FillLedgerGrid();
}

// The date can change without the month changing, for instance by its day alone; comparing
// "yyyyMM" avoids a needless reload then.
void TFKPiR::DTChange() {
    if (ChosenMonth() == ShownMonth) return;
    ShownMonth = ChosenMonth();
    Reload();
}

// Setting the date fires dateChanged, and DTChange does the reload. addMonths shortens the day
// where it must, so 31 March goes back to the last day of February and never skips a month.
void TFKPiR::BprevClick() { DT->setDate(DT->date().addMonths(-1)); }
void TFKPiR::BnextClick() { DT->setDate(DT->date().addMonths(1)); }

void TFKPiR::CountUnrecordedDocuments() {
    // The namespace prefix is needed: without it the name would find this member function, which
    // takes no argument, and not the free function.
    const std::optional<int> n = trovela::CountUnrecordedDocuments(ChosenMonth());
    if (!n) ShowNotice(LastExecError);
    // A failed count is reported above and then shown as 0, so a zero after a notice does not mean
    // that the month is fully recorded.
    UnrecordedCount = n.value_or(0);
    HLd->setText("Dokumenty wystawione a nie zapisane w KPiR ( <FONT color=\"#FF8040\">" +
                 QString::number(UnrecordedCount) + "</FONT> )  <a href=\"POK\"><FONT size=\"9\">pokaz</FONT></a>");
}

// Opens the chosen month, replaces the rows and appends the totals. A failed open gives a notice
// and the fill goes on with what Month then holds.
void TFKPiR::FillLedgerGrid() {
    if (!Month.Open(ChosenMonth())) ShowNotice(LastExecError);
    // The entries' cells are written as the grid shows them, their page read when first shown: a
    // month holds thousands.
    const auto cell = [this](int row, int column) -> QString {
        // The row given here counts entries from 0, without the title rows, so the first entry
        // gets number 1. Answering this column first means that the numbering needs no page read.
        if (column == 0) return QString::number(row + 1);
        const TLedgerEntry* found = Month.Entry(row);
        // An entry that cannot be had leaves its cells blank.
        if (!found) return {};
        const TLedgerEntry& e = *found;
        switch (column) {
            case 1: return StoredDateToLongText(e.date);
            case 2: return e.fakt;
            case 3: return e.name;
            case 4: return e.address;
            case 5: return e.co;
            case 15: return e.remarks;
            case 16: return kActionLinks;
            case 17: return e.ide;
            case 18: return e.date;
            default: break;
        }
        // Column 6 maps to amount 0 and column 14 to amount 8, so the list from LedgerColumnsOf
        // must keep the order of the titles.
        if (column >= 6 && column <= 14) return FormatAmount(LedgerColumnsOf(e)[size_t(column - 6)]);
        return {};
    };
    // The previous totals row has to go first, or the new one would come on top of it. The
    // callback captures this and no local variable, because it is called after this method has
    // returned.
    Rows->RemoveAppendedRows();
    Rows->SetRows(Month.Count(), cell);
    QStringList totals;
    for (int c = 0; c < kColumns; ++c) totals << QString();
    totals[2] = "Razem";
    // The sums come from Month and not from the rows, whose pages may not have been read yet.
    for (int i = 0; i < 9; ++i) totals[6 + i] = FormatAmount(Month.Totals()[size_t(i)]);
    Rows->SetRowBackground(Rows->AppendRow(totals), HighlightColour);
    SpanHeader();
}

void TFKPiR::BimpClick() {
    // A range of 0 to 0 makes the bar a busy indicator without a percentage.
    PB->setRange(0, 0);
    PB->show();
    TLedgerRecording r;
    {
        // The inner block ends the busy cursor before any notice opens; the result is declared
        // outside it for that reason.
        BusyCursor busy;
        r = RecordLedgerMonth(ChosenMonth());
    }
    PB->hide();
    if (!r.ok) ShowNotice(r.error);
    // Runs after a failure too, so the count and grid are taken anew whatever the recording
    // managed to do.
    Reload();
}

// The editor only collects the fields; the row is written here after it closes. Mode must be set
// before ShowModal, because the editor clears its fields on showing when the mode is "N". It
// leaves the date alone, so the date set here survives.
void TFKPiR::BaddClick() {
    auto* f = EnsureFKPiRAdd<TFKPiRAdd>();
    if (!f) return;
    f->Mode = "N";
    f->DT->setDate(DT->date());
    // Both tests are needed before anything is written: the dialog accepted and its Saved flag
    // set.
    if (ShowModal(f) != QDialog::Accepted || !f->Saved) return;
    TLedgerEntry e = f->Entry();
    QString error;
    if (!AddLedgerEntry(e, &error)) ShowNotice(error);
    FillLedgerGrid();
    CountUnrecordedDocuments();
}

void TFKPiR::SGAnchorClick(const QString& code, int row) {
    // The delegate reports grid rows, so clicks on the titles and the totals row are dropped here.
    // With two entries the valid rows are 3 and 4, and the totals are row 5.
    if (row < kHeaderRows || row >= TotalsRow()) return;
    const QString ide = Cell(row, 17);
    if (code == "U") {
        if (AskYesNoDefaultNo("Usunąć dokument " + Cell(row, 2) + " ?") != mrYes) return;
        QString error;
        if (!DeleteLedgerEntry(ide, &error)) ShowNotice(error);
        Reload();
        return;
    }
    if (code != "Z") return;
    // The entry is read again by its key, since the grid holds formatted text and not the values
    // to edit.
    const std::optional<TLedgerEntry> loaded = LoadLedgerEntry(ide);
    if (!loaded) {
        // An empty LastExecError is taken to mean that the read worked but found no such entry.
        ShowNotice(LastExecError.isEmpty() ? QString("Nie znaleziono pozycji") : LastExecError);
        return;
    }
    auto* f = EnsureFKPiRAdd<TFKPiRAdd>();
    if (!f) return;
    f->Mode = "E";
    f->LoadEntry(*loaded);
    if (ShowModal(f) != QDialog::Accepted || !f->Saved) return;
    TLedgerEntry e = f->Entry();
    // Entry() builds a new record from the fields and knows neither the key nor the source
    // document. Without these two copies the change would lose the row it belongs to and its link
    // to the document.
    e.ide = loaded->ide;
    e.sourceId = loaded->sourceId;
    QString error;
    if (!ChangeLedgerEntry(e, &error)) ShowNotice(error);
    FillLedgerGrid();
}

// Deletes the whole month in the picker after a question whose default answer is No. The reload
// follows a failure as well.
void TFKPiR::BusuClick() {
    if (AskYesNoDefaultNo("Usunąć wszystkie wpisy w miesiącu " + LongMonth(DT->date())) != mrYes)
        return;
    QString error;
    {
        BusyCursor busy;
        if (!DeleteLedgerMonth(ChosenMonth(), &error)) ShowNotice(error);
    }
    Reload();
}

void TFKPiR::HLdAnchorClick(const QString& code) {
    if (code != "POK") return;
    Panw->show();
    WypelW();
}

// Lists the chosen month's unrecorded documents in the lower panel. The grid is emptied before the
// query, so a failure leaves it blank and not with an earlier list.
void TFKPiR::WypelW() {
    SGw->setRowCount(2);
    SGw->clearContents();
    const auto docs = ListUnrecordedDocuments(ChosenMonth());
    if (!docs) {
        ShowNotice(LastExecError);
        return;
    }
    // Documents start in row 1. The first fits the two rows set above; for three documents the
    // grid grows to 3 and then 4 rows.
    int row = 1;
    for (const TUnrecordedDocument& d : *docs) {
        if (row >= SGw->rowCount()) SGw->setRowCount(row + 1);
        SetCell(SGw, row, 1, d.kind);
        SetCell(SGw, row, 2, d.number);
        SetCell(SGw, row, 3, StoredDateToLongText(d.date));
        SetCell(SGw, row, 4, d.alias);
        SetCell(SGw, row, 5, FormatAmount(d.value), Qt::AlignRight | Qt::AlignVCenter);
        SetCell(SGw, row, 6, d.note);
        SetCell(SGw, row, 7, d.id);
        ++row;
    }
}

void TFKPiR::BzamWClick() { Panw->hide(); }

void TFKPiR::BdruClick() { PrintTaxLedger(DT->date().toString("yyyyMMdd")); }

// Copies the grid into a separate sixteen-column model, with the titles merged into one row and
// without the link and hidden columns. Reading each entry's cells pulls in pages not shown so far,
// so a large month takes longer.
void TFKPiR::BexpClick() {
    QStandardItemModel grid(1, 16);
    const QStringList titles{"Lp.", "Data zdarzenia gospodarczego", "Nr dowodu księgowego",
                             "Kontrahent Imię i Nazwisko (firma)", "Kontrahent Adres",
                             "Opis zdarzenia gospodarczego", "Wartość sprzedanych towarów i usług",
                             "Pozostałe przychody", "Razem przychód (7+8)",
                             "Zakup towarów handlowych i materiałów wg cen zakupu",
                             "Koszty uboczne zakupu", "Wydatki Wynagrodzenia w gotówce i naturze",
                             "Pozostałe wydatki", "Razem wydatki (12+13)", "", "Uwagi"};
    for (int c = 0; c < 16; ++c) grid.setItem(0, c, new QStandardItem(titles[c]));
    // Runs to RowCount and not TotalsRow, so the totals row is exported as the last line.
    for (int r = kHeaderRows; r < RowCount(); ++r) {
        QList<QStandardItem*> items;
        for (int c = 0; c < 16; ++c) {
            QString text = Cell(r, c);
            // The grid's text is formatted for reading; it is turned back into a value and written
            // with a decimal comma.
            if (c >= 6 && c <= 14) text = VariantToCommaNumber(LedgerAmountValue(text));
            items << new QStandardItem(text);
        }
        grid.appendRow(items);
    }
    ExportGridToExcel(&grid, "KPiR_" + ChosenMonth() + ".xls", 1, 0, 0);
}

void TFKPiR::BvatClick() { RunScreen({.form = "TFanal"}); }

}  // namespace trovela
