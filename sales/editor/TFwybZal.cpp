/*
 * Lists advance invoices under a few filters, lets the user tick some, and hands them to the sales
 * editor for a final invoice. LoadAdvanceRows fills rows_ and FillRow draws it, so a grid row and
 * its entry in rows_ share one index, which the link handlers rely on; sorting the grid on its own
 * would break that. Showing the window sets the price basis, fills the client list and then loads.
 * A reload clears the ticks. The link in column 1 gathers the ticked rows and opens the editor
 * modally; the one in column 5 changes a stored amount without a reload.
 */
#include "sales/editor/TFwybZal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/Dates.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/NamedWidgets.h"
#include "core/forms/NumberField.h"
#include "sales/editor/TFfaktAddL.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"

namespace trovela {

namespace {
using named::Named;
}  // namespace

TFwybZal::TFwybZal(QWidget* parent) : QDialog(parent) {
    setObjectName("TFwybZal");
    setWindowTitle("Faktury zaliczkowe");
    setWindowState(Qt::WindowMaximized);
    auto* body = new QVBoxLayout(this);
    body->addWidget(new QLabel(
        "<b>Wybierz fakturę Zaliczkową do której ma być wystawiona Faktura Końcowa</b>", this));
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel("F3- Szukaj:", this));
    Esz = Named(new QLineEdit(this), "Esz");
    bar->addWidget(Esz);
    CBidx = Named(new QComboBox(this), "CBidx");
    CBidx->addItem("Nr fakt. zaliczkowej");
    bar->addWidget(CBidx);
    CBpo = Named(new QCheckBox("Od początku pola", this), "CBpo");
    CBpo->setChecked(true);
    CBpo->setEnabled(false);  // the number is always matched from its beginning
    bar->addWidget(CBpo);
    bar->addWidget(new QLabel("Klient", this));
    CBkl = Named(new QComboBox(this), "CBkl");
    CBkl->setMinimumWidth(140);
    bar->addWidget(CBkl);
    Rzn = Named(new QRadioButton("Zaliczkowe nierozl.", this), "Rzn");
    Rzn->setChecked(true);
    Rzr = Named(new QRadioButton("Zaliczkowe rozliczone", this), "Rzr");
    Rw = Named(new QRadioButton("Wszystkie faktury", this), "Rw");
    for (auto* r : {Rzn, Rzr, Rw}) bar->addWidget(r);
    Bflt = Named(new QPushButton("Filtruj", this), "Bflt");
    bar->addWidget(Bflt);
    bar->addStretch(1);
    body->addLayout(bar);

    SG = Named(new QTableWidget(0, 11, this), "SG");
    SG->setHorizontalHeaderLabels({"", "Nr faktury zaliczkowej", "Data", "Klient", "Wartość",
                                   "Do rozliczenia", "Nr sprawy", "", "", "", ""});
    SG->verticalHeader()->hide();
    SG->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SG->setSelectionBehavior(QAbstractItemView::SelectRows);
    const int widths[] = {21, 150, 76, 169, 89, 108, 97};
    for (int c = 0; c < 7; ++c) SG->setColumnWidth(c, widths[c]);
    // Columns 7 to 10 hold ID, IDk, the bare amount to settle and Typ as text. The methods here
    // decide from rows_, not from these cells.
    for (int c = 7; c <= 10; ++c) SG->setColumnHidden(c, true);
    SG->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    for (int c : {1, 5}) {
        auto* links = new TLinkDelegate(SG);
        SG->setItemDelegateForColumn(c, links);
        connect(links, &TLinkDelegate::LinkClicked, this,
                [this](const QString& code, const QModelIndex& i) { SGAnchorClick(i.row(), code); });
    }
    auto* html = new TLinkDelegate(SG);  // the buyer and the case numbers hold line breaks
    SG->setItemDelegateForColumn(3, html);
    SG->setItemDelegateForColumn(6, html);
    body->addWidget(SG, 1);

    auto* bottom = new QHBoxLayout;
    CBNB = Named(new QComboBox(this), "CBNB");
    CBNB->addItems({"netto", "brutto"});
    bottom->addWidget(CBNB);
    CBRozl = Named(new QCheckBox("Wystawić jako Rozliczeniową", this), "CBRozl");
    bottom->addWidget(CBRozl);
    bottom->addStretch(1);
    Bkon = Named(new QPushButton("Zakończ", this), "Bkon");
    Bkon->setAutoDefault(false);
    bottom->addWidget(Bkon);
    body->addLayout(bottom);

    connect(Bflt, &QPushButton::clicked, this, [this] { Refresh(); });
    // The clicked signal comes from the user, not from setChecked, so code that switches a radio
    // button has to call Refresh itself.
    for (auto* r : {Rzn, Rzr, Rw})
        connect(r, &QRadioButton::clicked, this, [this] { Refresh(); });
    connect(CBkl, &QComboBox::activated, this, [this] { Refresh(); });
    searchTimer_ = new QTimer(this);
    searchTimer_->setSingleShot(true);
    searchTimer_->setInterval(250);
    connect(searchTimer_, &QTimer::timeout, this, [this] { Refresh(); });
    // Each change restarts the 250 ms countdown, so a number typed quickly causes one load after
    // the last key instead of one per letter.
    connect(Esz, &QLineEdit::textChanged, this, [this] { searchTimer_->start(); });
    connect(Bkon, &QPushButton::clicked, this, &QDialog::reject);
}

void TFwybZal::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    CBNB->setCurrentIndex(Settings().Text("NB") == "N" ? 0 : 1);
    // The client list must be filled before Refresh, which reads its current text as the alias
    // filter.
    FillClients();
    Refresh();
}

void TFwybZal::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F3) return Esz->setFocus();
    if (event->key() == Qt::Key_Escape) return reject();
    QDialog::keyPressEvent(event);
}

// Adding items to an empty combo box selects the first one. AdvanceClientAliases starts with an
// empty alias, so the first load is not narrowed to a client. If nothing came back, the count
// stays 0 and the next show tries again.
void TFwybZal::FillClients() {
    if (CBkl->count() > 0) return;  // filled once while the window lives
    CBkl->addItems(AdvanceClientAliases());
}

void TFwybZal::Refresh() {
    // This load already takes in the typed text. A countdown left running would load again and
    // wipe ticks set in the meantime.
    searchTimer_->stop();
    TAdvanceFilter f;
    f.kind = Rw->isChecked()    ? AdvanceListKind::AllDocuments
             : Rzr->isChecked() ? AdvanceListKind::Advances
                                : AdvanceListKind::Unsettled;
    f.aliasPrefix = CBkl->currentText();
    f.numberPrefix = Esz->text();
    if (!LoadAdvanceRows(f, rows_)) ShowNotice("UWAGA\n" + LastExecError);
    // Going through 0 rows throws away the old cells with their ticks. The minimum of 1 leaves a
    // blank row for an empty result; it has no items and no entry in rows_, hence the range and
    // null checks in the methods below.
    SG->setRowCount(0);
    SG->setRowCount(qMax(1, int(rows_.size())));
    for (int r = 0; r < rows_.size(); ++r) FillRow(r);
    SG->resizeRowsToContents();
}

void TFwybZal::FillRow(int r) {
    const TAdvanceRow& d = rows_[r];
    auto* tick = new QTableWidgetItem;
    tick->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    tick->setCheckState(Qt::Unchecked);
    SG->setItem(r, 0, tick);
    auto set = [&](int c, const QString& text, bool right = false) {
        auto* it = new QTableWidgetItem(text);
        if (right) it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        SG->setItem(r, c, it);
    };
    set(1, HtmlText(d.NrR) + "<br><br>" + HtmlLink("W", " Wystaw FV Końcową"));
    set(2, StoredDateToLongText(d.DWy));
    set(3, "<b>" + HtmlText(d.Alias) + "</b><br>" + HtmlText(d.Nazw) + "<br>" +
               HtmlText(d.Mias + " " + d.Ulic));
    set(4, FormatAmount(d.Wart), true);
    set(5, FormatAmount(d.ToSettle()) + "<br><br>" + HtmlLink("ROZ", " Zmień rozliczenie"), true);
    set(6, HtmlText(d.RejBOK) + "<br>" + HtmlText(d.RejOF + " " + d.RejZS) + "<br>" +
               HtmlText(d.RejVKO));
    set(7, d.ID);
    set(8, d.IDk);
    set(9, FormatAmount(d.ToSettle()));
    set(10, d.Typ);
}

void TFwybZal::SetTicked(int row, bool on) {
    if (row < 0 || row >= rows_.size() || !SG->item(row, 0)) return;
    SG->item(row, 0)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

void TFwybZal::SGAnchorClick(int row, const QString& code) {
    if (row < 0 || row >= rows_.size()) return;
    if (code == "W") IssueFinalInvoice(row);
    if (code == "ROZ") ChangeSettlement(row);
}

// The clicked row is ticked first, so the link works without a tick set beforehand. Rows are
// collected from top to bottom, and ChooseFinalInvoice either gives the kind and the source list
// or a notice explaining the refusal.
void TFwybZal::IssueFinalInvoice(int row) {
    SetTicked(row, true);
    QList<TAdvanceRow> ticked;
    for (int r = 0; r < rows_.size(); ++r)
        if (SG->item(r, 0) && SG->item(r, 0)->checkState() == Qt::Checked) ticked << rows_[r];
    const TFinalInvoiceChoice c = ChooseFinalInvoice(ticked);
    if (!c.ok()) return ShowNotice(c.notice);
    auto* ed = EnsureForm<TFfaktAddL>();
    if (!ed) return ShowNotice(NotAvailableText("TFfaktAddL"));
    // The request is written into the editor before ShowModal, because the editor has opened the
    // document by the time it is shown. ClientID is emptied so that no earlier client goes along.
    ed->ClientID.clear();
    ed->SourceIDList = c.sourceIdList;
    ed->OpenMode = "NK";
    ed->DocKind = c.kind;
    ed->ChosenPriceBasis = CBNB->currentIndex() == 1 ? "B" : "N";
    ed->FinalInvoiceVariant = CBRozl->isChecked() ? "R" : "K";
    ShowModal(ed);
    accept();
}

void TFwybZal::ChangeSettlement(int row) {
    // A copy keeps the values from before the change, for the default answer and for the
    // comparison with what was typed.
    const TAdvanceRow d = rows_[row];
    const std::optional<QString> answer =
        InputBox("Kwoty do rozliczenia", "Podaj kwotę", FormatAmount(d.ToSettle()));
    if (!answer) return;
    const std::optional<double> value = ParseTypedNumber(*answer);
    if (!value) return ShowNotice(NumberFieldHint);
    const double a = RoundTo(2, *value);
    if (SameAmount(a, d.ToSettle())) return;
    const QString refused = SetAmountToSettle(d, a);
    if (!refused.isEmpty()) return ShowNotice(refused);
    // WWart is the settled part, so it is the value less what remains: 500.00 with 400 left gives
    // 100, with 0 left gives 500. Updating rows_ and the two cells keeps the ticks, which a reload
    // would lose.
    rows_[row].WWart = RoundTo(2, RoundTo(2, d.Wart) - a);
    SG->item(row, 5)->setText(FormatAmount(a) + "<br><br>" + HtmlLink("ROZ", "Zmień rozliczenie"));
    SG->item(row, 9)->setText(FormatAmount(a));
}

}  // namespace trovela
