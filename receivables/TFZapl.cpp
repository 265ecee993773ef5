/*
 * Shows twelve due periods with their sales and purchase sums in one grid, and the documents of a
 * chosen period in a second one. BuildSchedule sets Periods, which ListDue hands on to the
 * document query, so it has to run before any listing; showing the window does that. ListDue is
 * the one way into the document list: it fills Rows and the model, and leaves the side and period
 * in CurrentFamily and CurrentPeriod for the sort and filter controls to repeat. Row numbers of
 * the document grid index Rows directly, which the client filter and Pay rely on. An accepted
 * payment rebuilds the sums and lists the same period again.
 */
#include "receivables/TFZapl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Texts.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/CellPainting.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/ListWindow.h"
#include "receivables/DueListModel.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"

namespace trovela {

TFZapl::TFZapl(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Wpłaty, zapłaty");
    auto* top = new QVBoxLayout(this);
    top->addWidget(new QLabel("<b>Harmonogram zapłat</b>", this));
    auto* bar = new QHBoxLayout;
    CBst = new QComboBox(this);
    CBst->setObjectName("CBst");
    // The positions of these items, not their texts, go to ListDueDocuments, and the same holds
    // for CBwg. Reordering either list would change what is read.
    CBst->addItems({"WSZYSTKIE", "Zapłacone", "Niezapłacone"});
    CBst->setCurrentIndex(2);
    CBwg = new QComboBox(this);
    CBwg->setObjectName("CBwg");
    CBwg->addItems({"Daty", "Klienta", "Terminu płat."});
    CBwg->setCurrentIndex(1);
    CBzak = new QCheckBox("Zakres dowolny", this);
    CBzak->setObjectName("CBzak");
    DTod = new QDateEdit(QDate::currentDate().addDays(-7), this);
    DTod->setObjectName("DTod");
    DTdo = new QDateEdit(QDate::currentDate(), this);
    DTdo->setObjectName("DTdo");
    Bzs = new QPushButton("Sprzedaż", this);
    Bzs->setObjectName("Bzs");
    Bzz = new QPushButton("Zakup", this);
    Bzz->setObjectName("Bzz");
    Ealias = new QLineEdit(this);
    Ealias->setObjectName("Ealias");
    // The client aliases offered as the shared list holds them each time the field is entered.
    AttachAutoComplete(Ealias, &TFkontrol::SLal);
    Bflt = new QPushButton("Filtruj", this);
    Bflt->setObjectName("Bflt");
    Bods = new QPushButton("Odśwież", this);
    Bods->setObjectName("Bods");
    Bex = new QPushButton("Export", this);
    Bex->setObjectName("Bex");
    Bkon = new QPushButton("   Zakończ", this);
    Bkon->setObjectName("Bkon");
    for (QWidget* w : std::initializer_list<QWidget*>{CBst, CBwg, CBzak, DTod, DTdo, Bzs, Bzz})
        bar->addWidget(w);
    bar->addWidget(new QLabel("Klient", this));
    bar->addWidget(Ealias);
    bar->addWidget(Bflt);
    bar->addStretch(1);
    bar->addWidget(Bods);
    bar->addWidget(Bex);
    bar->addWidget(Bkon);
    top->addLayout(bar);
    auto* grids = new QHBoxLayout;
    // Period n sits in grid row n - 1, so the twelve rows hold periods 1 to 12.
    SG = new QTableWidget(12, 3, this);
    SG->setObjectName("SG");
    SG->setHorizontalHeaderLabels({"Data", "Sprzedaż", "Zakup"});
    SG->verticalHeader()->hide();
    SG->setColumnWidth(0, 150);
    SG->setColumnWidth(1, 110);
    SG->setColumnWidth(2, 110);
    SG->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SG->setMinimumWidth(390);
    // The amounts are one line each; the labels' two lines are drawn by the style.
    auto* amounts = new TPlainTextDelegate(SG);
    SG->setItemDelegateForColumn(1, amounts);
    SG->setItemDelegateForColumn(2, amounts);
    grids->addWidget(SG);
    SGf = new QTableView(this);
    SGf->setObjectName("SGf");
    SGfRows = new TDueListModel(SGf);
    SGf->setModel(SGfRows);
    SGf->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SGf->setSelectionBehavior(QAbstractItemView::SelectRows);
    SGf->setSelectionMode(QAbstractItemView::SingleSelection);
    SGf->verticalHeader()->hide();
    SGf->horizontalHeader()->setStretchLastSection(false);
    SGf->setMouseTracking(true);
    SGf->setItemDelegate(new TPlainTextDelegate(SGf));
    auto* links = new TLinkDelegate(SGf);
    SGf->setItemDelegateForColumn(TDueListModel::kLinkColumn, links);
    // A model width of 0 marks a column that is kept hidden, so it gets no size here.
    for (int c = 0; c < TDueListModel::kColumns; ++c) {
        SGf->setColumnHidden(c, TDueListModel::Width(c) == 0);
        if (TDueListModel::Width(c) > 0) SGf->setColumnWidth(c, TDueListModel::Width(c));
    }
    grids->addWidget(SGf, 1);
    top->addLayout(grids, 1);
    resize(1200, 640);

    connect(Bkon, &QPushButton::clicked, this, [this] { reject(); });
    connect(Bods, &QPushButton::clicked, this, [this] { BuildSchedule(); });
    connect(CBst, &QComboBox::activated, this, [this] { BuildSchedule(); });
    connect(SG, &QTableWidget::cellClicked, this, [this](int r, int c) { CellClicked(r, c); });
    // Listing again repeats the last side and period in the new order. Before the first listing
    // CurrentPeriod is 0 and there is nothing to repeat.
    connect(CBwg, &QComboBox::activated, this, [this] {
        if (CurrentPeriod > 0) ListDue(CurrentFamily == "ZA", CurrentPeriod);
    });
    // Period 13 has no row in the grid; these two buttons, shown together with the date fields,
    // are the way to list it.
    connect(Bzs, &QPushButton::clicked, this, [this] { ListDue(false, 13); });
    connect(Bzz, &QPushButton::clicked, this, [this] { ListDue(true, 13); });
    connect(CBzak, &QCheckBox::toggled, this, [this](bool on) {
        for (QWidget* w : std::initializer_list<QWidget*>{DTod, DTdo, Bzs, Bzz}) w->setVisible(on);
    });
    // toggled fires on a change only, and the box starts unticked, so the first hiding is done by
    // hand.
    for (QWidget* w : std::initializer_list<QWidget*>{DTod, DTdo, Bzs, Bzz}) w->setVisible(false);
    // With no period listed yet the filter falls back to period 12, and the empty CurrentFamily
    // then means sales.
    connect(Bflt, &QPushButton::clicked, this, [this] {
        ListDue(CurrentFamily == "ZA", CurrentPeriod > 0 ? CurrentPeriod : 12);
    });
    // Typing only hides or shows rows already read; the database is not asked again.
    connect(Ealias, &QLineEdit::textChanged, this, [this] { ApplyClientFilter(); });
    connect(Bex, &QPushButton::clicked, this, [this] { Export(); });
    // The link's code becomes the payment kind. The row is selected first so that it stays marked
    // while the editor is open.
    connect(links, &TLinkDelegate::LinkClicked, this,
            [this](const QString& code, const QModelIndex& index) {
                SGf->selectRow(index.row());
                Pay(index.row(), code);
            });
}

void TFZapl::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // The week is that of the day the screen is opened on.
    BuildSchedule();
}

// Takes the periods afresh, refills all twelve rows and then lists the first period with sales,
// which replaces whatever list was shown. A caller that wants to keep its list has to note the
// period before the call, as Pay does.
void TFZapl::BuildSchedule() {
    Periods = PeriodsAround(FixedReferenceDay.isValid() ? FixedReferenceDay : QDate::currentDate());
    DueSums s;
    if (!BuildDueSums(Periods, &s)) ShowNotice(LastExecError);
    // Indexed by period, with entry 0 unused. The invalid colours of 3 to 9 are filled in below,
    // since they depend on today's row.
    const QColor fixed[13] = {{},
                              QColor(187, 255, 187),
                              QColor(204, 255, 204),
                              {}, {}, {}, {}, {}, {}, {},
                              QColor(255, 204, 204),
                              QColor(255, 187, 187),
                              QColor(166, 202, 240)};
    // The labels, and the rows' heights fitted to them, only when the week is another.
    QStringList labels;
    for (int row = 1; row <= 12; ++row) labels << StripHtmlTags(Periods.Label(row)).trimmed();
    // shownLabels_ starts empty, so the first call always sets the labels.
    const bool relabel = labels != shownLabels_;
    for (int row = 1; row <= 12; ++row) {
        if (relabel) {
            auto* label = new QTableWidgetItem(labels[row - 1]);
            QFont bold = label->font();
            bold.setBold(true);
            label->setFont(bold);
            SG->setItem(row - 1, 0, label);
        }
        // A period without a sum gets an empty cell, not a zero. The table owns its items and
        // deletes the old one when a new one is set.
        for (int c = 1; c <= 2; ++c) {
            const bool set = c == 1 ? s.salesSet[row] : s.purchasesSet[row];
            auto* it = new QTableWidgetItem(set ? FormatAmount(c == 1 ? s.sales[row] : s.purchases[row])
                                                : QString());
            it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            QColor bg = fixed[row];
            // With today in row 5, rows 3 and 4 turn green, 6 to 9 red, and row 5 keeps the plain
            // background.
            if (row >= 3 && row <= 9 && row != Periods.TodayRow())
                bg = row < Periods.TodayRow() ? QColor(221, 255, 221) : QColor(255, 221, 221);
            if (bg.isValid()) it->setBackground(bg);
            SG->setItem(row - 1, c, it);
        }
    }
    if (relabel) {
        SG->resizeRowsToContents();
        shownLabels_ = labels;
    }
    // Only sales are looked at, and period 12 is left out, so it is never opened by itself.
    for (int row = 1; row <= 11; ++row)
        if (s.salesSet[row]) {
            // Setting the current cell in code sends no cellClicked, hence the direct call to
            // ListDue.
            SG->setCurrentCell(row - 1, 1);
            ListDue(false, row);
            break;
        }
}

// Grid rows count from 0 and periods from 1. A click on the label column does nothing.
void TFZapl::CellClicked(int row, int column) {
    if (column == 1) ListDue(false, row + 1);
    if (column == 2) ListDue(true, row + 1);
}

// Side and period are stored before the read, so the sort and filter controls repeat this request
// even if it failed.
void TFZapl::ListDue(bool purchases, int period) {
    BusyCursor busy;
    CurrentFamily = purchases ? "ZA" : "SP";
    CurrentPeriod = period;
    if (!ListDueDocuments(purchases, period, Periods, CBst->currentIndex(), CBwg->currentIndex(),
                          DTod->date(), DTdo->date(), &Rows))
        ShowNotice(LastExecError);
    SGfRows->SetRows(Rows, purchases);
    // One document in another currency is enough to show the currency column; a purely domestic
    // list does without it.
    const bool foreign = std::any_of(Rows.cbegin(), Rows.cend(), [](const DueListRow& r) {
        return r.currency != DomesticCurrency;
    });
    SGf->setColumnHidden(TDueListModel::kCurrencyColumn, !foreign);
    if (foreign) SGf->setColumnWidth(TDueListModel::kCurrencyColumn, 40);
    // Row hiding belongs to positions, not documents, so it must be worked out again for every new
    // list.
    ApplyClientFilter();
}

// An alias has to match whole and in letter case: with "AB" typed, the rows of "ABC" are hidden.
// An empty field shows every row.
void TFZapl::ApplyClientFilter() {
    // Hidden rows stay in the list (the export writes them).
    const QString alias = Ealias->text();
    for (int r = 0; r < Rows.size(); ++r) {
        const bool hide = !alias.isEmpty() && Rows[r].alias != alias;
        if (SGf->isRowHidden(r) != hide) SGf->setRowHidden(r, hide);
    }
}

// The kind picks both editor and side: BP is bank and sales, BW bank and purchases, KW cash and
// purchases; any other code counts as cash and sales.
void TFZapl::Pay(int row, const QString& kind) {
    if (row < 0 || row >= Rows.size()) return;
    if (!HasRight(RightKA2)) return;
    const bool bank = kind == "BP" || kind == "BW";
    const bool purchase = kind == "KW" || kind == "BW";
    QDialog* editor = EnsureForm(bank ? "TFPlatnBAdd" : "TFPlatnAdd");
    if (!editor) {
        ShowNotice(NotAvailableText(kind));
        return;
    }
    const DueListRow& r = Rows[row];
    // The editor is given the document through named fields, all set before it is shown.
    SetField(editor, "OpenMode", "N");
    SetField(editor, "DocFamily", purchase ? "ZA" : "SP");
    SetField(editor, "PaymentKind", kind);
    SetField(editor, "DocID", r.id);
    SetField(editor, "DocNrR", r.number);
    // A correction of the document is named in the editor's note.
    const QString note = QueryValue("SELECT NrR FROM " + Tab(purchase ? "zakupy" : "faktury") +
                                        " WHERE " + (purchase ? "RejZZ" : "NrK") +
                                        " = ? AND Anul <> ? ORDER BY ID",
                                    {r.number, QString("T")})
                             .toString();
    // For a sale the label carries the number the query found, for a purchase the document's own
    // number. It is visible only when a correction that is not cancelled was found.
    if (auto* lk = editor->findChild<QLabel*>("Lk")) {
        lk->setText(purchase && !note.isEmpty() ? r.number : note);
        lk->setVisible(!note.isEmpty());
    }
    // BuildSchedule may list another period and overwrite CurrentPeriod, so the value is kept
    // here. It also replaces Rows, after which r must not be used.
    const int period = CurrentPeriod;
    if (ShowModal(editor) == QDialog::Accepted) {
        BuildSchedule();
        ListDue(purchase, period);
    }
}

void TFZapl::Export() {
    if (!ListExporter) {
        ShowNotice(NotAvailableText("ZAP"));
        return;
    }
    TExportTable t;
    // Captions and row values are matched by position alone, thirteen of each; a new column has to
    // go into both lists at the same place.
    t.captions = {"Z dnia", "Nr faktury", "Klient", "Wartość", "Do zapłaty", "Wal", "Termin zapł.",
                  "Forma płat.", "Nazwa pełna klienta", "Adres", "Kod pocz. Miejscowość",
                  "Nr konta", "Bank"};
    for (int i = 0; i < t.captions.size(); ++i) t.alignments << (Qt::AlignLeft | Qt::AlignVCenter);
    for (const DueListRow& r : Rows)
        t.rows << QStringList{StoredDateToLongText(r.dwy), r.number, r.alias,
                              VariantToCommaNumber(r.wart), VariantToCommaNumber(r.due), r.currency,
                              StoredDateToLongText(r.tpl), r.payForm, r.nazw, r.ulic, r.place,
                              r.bankN, r.bank};
    ListExporter(t, "dozaplaty.xls");
}

// The return keeps Escape from QDialog, whose own handling would reject a second time.
void TFZapl::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(e);
}

}  // namespace trovela
