/*
 * Lets the user resell the lines of one purchase: it loads them, sets a markup or sale price for
 * each, picks the client and opens the sales document editor. rows_ holds the working data and the
 * grid is drawn from it; ticks and link clicks change rows_, after which the totals are worked out
 * again. PurchaseID must be set before the dialog is shown, because showing it loads the rows. The
 * filling_ flag separates the code's own writes to the grid from the user's ticks. Request packs
 * the client and the rows as they stand at the moment of the call.
 */
#include "sales/editor/TFrefa.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "clients/ClientRecord.h"
#include "core/Db.h"
#include "core/Globals.h"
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

TFrefa::TFrefa(QWidget* parent) : QDialog(parent) {
    setObjectName("TFrefa");
    setWindowTitle("Refakturowanie zakupu");
    setWindowState(Qt::WindowMaximized);
    auto* body = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel("<b>Refakturowanie</b>", this));
    STfza = Named(new QLabel(this), "STfza");
    head->addWidget(STfza);
    head->addStretch(1);
    body->addLayout(head);

    auto* client = new QGridLayout;
    client->addWidget(new QLabel("<b>Sprzedaż dla</b>", this), 0, 0, 1, 2);
    client->addWidget(new QLabel("Klient", this), 1, 0);
    Ealias = Named(new QLineEdit(this), "Ealias");
    client->addWidget(Ealias, 1, 1);
    client->addWidget(new QLabel(" NIP", this), 1, 2);
    Enip = Named(new QLineEdit(this), "Enip");
    client->addWidget(Enip, 1, 3);
    Bszk = Named(new QPushButton("F3 - Szukaj", this), "Bszk");
    client->addWidget(Bszk, 1, 4);
    client->addWidget(new QLabel("Rodzaj", this), 1, 5);
    CBro = Named(new QComboBox(this), "CBro");
    // The order matters: BzapClick turns the position in this list into the document kind, so a
    // new entry needs its code at the same position there.
    CBro->addItems({"Faktura VAT", "Rachunek", "Paragon"});
    client->addWidget(CBro, 1, 6);
    HLB = Named(new QListWidget(this), "HLB");
    HLB->setMaximumHeight(48);
    client->addWidget(HLB, 2, 1, 1, 6);
    body->addLayout(client);

    SG = Named(new QTableWidget(0, 14, this), "SG");
    QStringList headers{"", "Poz.", "Kod / Nazwa", "Ilość", "Cena", "Narzut%", "Cena sprz."};
    for (int c = 7; c < 14; ++c) headers << (c == 12 ? "AKCJA" : "");
    SG->setHorizontalHeaderLabels(headers);
    SG->verticalHeader()->hide();
    SG->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const int widths[] = {20, 28, 500, 75, 85, 55, 85};
    for (int c = 0; c < 7; ++c) SG->setColumnWidth(c, widths[c]);
    // The hidden columns carry plain row values: 7 the line id, 8 the markup, 9 the price, 10 Mag,
    // 11 Kod and 13 NVat. Column 12 stays visible for the action links.
    for (int c : {7, 8, 9, 10, 11, 13}) SG->setColumnHidden(c, true);
    SG->setColumnWidth(12, 100);
    // Stretch gives column 2 whatever width the others leave, so the 500 set above does not hold.
    SG->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    auto* links = new TLinkDelegate(SG);
    // These are the columns FillRow fills with HTML. Column 2 has formatting but no links; 5, 6
    // and 12 carry the codes "N" or "C" that reach SGAnchorClick.
    for (int c : {2, 5, 6, 12}) SG->setItemDelegateForColumn(c, links);
    connect(links, &TLinkDelegate::LinkClicked, this,
            [this](const QString& code, const QModelIndex& i) { SGAnchorClick(i.row(), code); });
    connect(SG, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* it) {
        // itemChanged also fires when code sets an item, so without the filling_ test each redraw
        // would write back into rows_ and recount the totals. The row test covers the blank row
        // shown when rows_ is empty.
        if (filling_ || it->column() != 0 || it->row() >= rows_.size()) return;
        rows_[it->row()].ticked = it->checkState() == Qt::Checked;
        ShowTotals();
    });
    body->addWidget(SG, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel("Narzut", this));
    Erab = Named(new QLineEdit("0", this), "Erab");
    MakeNumberField(Erab);
    Erab->setMaximumWidth(70);
    bottom->addWidget(Erab);
    bottom->addWidget(new QLabel("%", this));
    Blicz = Named(new QPushButton("F4 - Przelicz", this), "Blicz");
    bottom->addWidget(Blicz);
    bottom->addStretch(1);
    auto total = [&](const char* name, const QString& label) {
        bottom->addWidget(new QLabel(label, this));
        auto* l = Named(new QLabel(this), name);
        l->setMinimumWidth(80);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        bottom->addWidget(l);
        return l;
    };
    STs = total("STs", "Razem");
    STz = total("STz", "Razem w cenach zakupu");
    STzy = total("STzy", "Zysk");
    STn = total("STn", "Śr. narzut %");
    Bzap = Named(new QPushButton("F12 -  Wystaw", this), "Bzap");
    bottom->addWidget(Bzap);
    body->addLayout(bottom);
    // In a QDialog, Enter in a line edit also presses an auto-default button. With that switched
    // off, Enter in Ealias or Enip only runs the handlers below.
    for (auto* b : {Blicz, Bszk, Bzap}) b->setAutoDefault(false);

    connect(Blicz, &QPushButton::clicked, this, [this] { BliczClick(); });
    connect(Bszk, &QPushButton::clicked, this, [this] { BszkClick(); });
    connect(Bzap, &QPushButton::clicked, this, [this] { BzapClick(); });
    connect(Enip, &QLineEdit::returnPressed, this, [this] {
        Erab->setFocus();
        LookUpClient("N");
    });
    connect(Ealias, &QLineEdit::returnPressed, this, [this] {
        Erab->setFocus();
        LookUpClient("A");
        // Focus has already moved to Erab; it goes on to Enip when the NIP is still blank after
        // the lookup.
        if (Enip->text().isEmpty()) Enip->setFocus();
    });
}

void TFrefa::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Reload();
}

void TFrefa::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape: return reject();
        case Qt::Key_F12: return BzapClick();
        case Qt::Key_F3: return BszkClick();
        case Qt::Key_F4: return BliczClick();
        default: QDialog::keyPressEvent(event);
    }
}

// On a failed load the notice appears and the grid is still drawn from whatever rows_ holds.
void TFrefa::Reload() {
    if (!LoadRebillRows(PurchaseID, rows_)) ShowNotice("UWAGA\n" + LastExecError);
    filling_ = true;
    // Dropping to no rows first deletes the old items, so none remain from a previous load.
    SG->setRowCount(0);
    // At least one row is kept, so an empty purchase shows a blank line. That row has no items and
    // no entry in rows_, which is why the row handlers check their index.
    SG->setRowCount(qMax(1, int(rows_.size())));
    for (int r = 0; r < rows_.size(); ++r) FillRow(r);
    filling_ = false;
    SG->resizeRowsToContents();
    ShowTotals();
}

void TFrefa::FillRow(int r) {
    const TRebillRow& d = rows_[r];
    // The old flag is put back at the end rather than cleared: during Reload it must stay set
    // between rows, while a single redraw after an edit returns it to false.
    const bool was = filling_;
    filling_ = true;
    auto* tick = new QTableWidgetItem;
    tick->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    tick->setCheckState(d.ticked ? Qt::Checked : Qt::Unchecked);
    SG->setItem(r, 0, tick);
    const QStringList cells{
        QString::number(r + 1),
        "<b>" + HtmlText(d.Kod) + "</b><br>" + HtmlText(d.Nazw),
        FormatQuantity(d.il),
        FormatPurchasePrice(d.Cz),
        HtmlLink("N", FormatAmount(d.markup)) + " %",
        HtmlLink("C", FormatSalePrice(d.price)),
        d.lineId,
        FormatAmount(d.markup),
        FormatSalePrice(d.price),
        d.Mag,
        d.Kod,
        HtmlLink("N", "Zmień narzut") + "<br>" + HtmlLink("C", "Zmień cenę"),
        d.NVat};
    // Cell c goes to column c + 1, since column 0 is the tick. For example, cell 6, the line id,
    // lands in hidden column 7. A change to the list above shifts the columns set up in the
    // constructor.
    for (int c = 0; c < cells.size(); ++c) {
        auto* it = new QTableWidgetItem(cells[c]);
        if (c + 1 >= 3 && c + 1 <= 11) it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        SG->setItem(r, c + 1, it);
    }
    filling_ = was;
}

void TFrefa::SetTicked(int row, bool on) {
    if (row < 0 || row >= rows_.size() || !SG->item(row, 0)) return;
    // Changing the check state fires itemChanged, and that handler updates rows_ and the totals,
    // so nothing more is needed here.
    SG->item(row, 0)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

void TFrefa::ShowTotals() {
    const TRebillTotals t = RebillTotals(rows_);
    STz->setText(FormatPurchasePrice(t.purchase));
    STs->setText(FormatSalePrice(t.sale));
    STzy->setText(FormatAmount(t.profit));
    STn->setText(FormatAmount(t.averageMarkup));
}

// Markup and price are kept in step: "N" takes a markup and derives the price from the purchase
// price, "C" does the reverse. A cancelled box or text that is not a number leaves the row
// unchanged.
void TFrefa::SGAnchorClick(int row, const QString& code) {
    if (row < 0 || row >= rows_.size()) return;
    TRebillRow& d = rows_[row];
    if (code == "N") {
        const auto answer = InputBox(d.Kod, "Podaj nowy narzut", FormatAmount(d.markup));
        if (!answer) return;
        const auto m = ParseTypedNumber(*answer);
        if (!m) return ShowNotice(NumberFieldHint);
        // The markup is rounded before the price is derived, so the price matches the markup
        // shown: 12.346 becomes 12.35 and the price comes from 12.35.
        d.markup = RoundTo(2, *m);
        d.price = PriceFromMarkup(d.Cz, d.markup);
    } else if (code == "C") {
        const auto answer = InputBox(d.Kod, "Podaj nową cenę", FormatSalePrice(d.price));
        if (!answer) return;
        const auto p = ParseTypedNumber(*answer);
        if (!p) return ShowNotice(NumberFieldHint);
        d.price = RoundTo(SalePriceDecimals, *p);
        // A line bought for nothing has no markup to show: it stays 0.
        d.markup = MarkupFromPrice(d.Cz, d.price).value_or(0);
    }
    FillRow(row);
    ShowTotals();
}

// Applies one markup to all rows, ticked or not, replacing markups and prices set line by line.
// Text that does not parse counts as 0.
void TFrefa::BliczClick() {
    const double m = RoundTo(2, ParseTypedNumber(Erab->text()).value_or(0));
    for (TRebillRow& d : rows_) {
        d.markup = m;
        d.price = PriceFromMarkup(d.Cz, m);
    }
    for (int r = 0; r < rows_.size(); ++r) FillRow(r);
    ShowTotals();
}

void TFrefa::ShowClient(const QString& name, const QString& address) {
    HLB->clear();
    HLB->addItem(name);
    HLB->addItem(address);
}

void TFrefa::BszkClick() {
    HLB->clear();
    QDialog* k = EnsureForm("TFKontrah");
    if (!k) return ShowNotice(NotAvailableText("TFKontrah"));
    if (auto* b = k->findChild<QWidget*>("Bwyb")) b->setVisible(true);
    SetField(k, "PickMode", "F");
    if (ShowModal(k) != mrOk) return;
    ClientID = ChosenClient.ID;
    Ealias->setText(ChosenClient.Alias);
    Enip->setText(ChosenClient.NIP);
    // Remembering the picked values makes Enter on the unchanged fields return early in
    // LookUpClient instead of querying again.
    lastAlias_ = ChosenClient.Alias;
    lastNip_ = ChosenClient.NIP;
    ShowClient(ChosenClient.Name, ChosenClient.City + " " + ChosenClient.Street);
}

// "N" searches by NIP, any other value by alias. The column name is one of two fixed words, and
// the typed text is passed as a bound parameter.
void TFrefa::LookUpClient(const QString& by) {
    const bool nip = by == "N";
    const QString typed = (nip ? Enip : Ealias)->text().trimmed();
    if (typed == (nip ? lastNip_ : lastAlias_)) return;
    HLB->clear();
    TDataSet ds;
    if (!OpenQuery(ds,
                   "SELECT ID, NIP, Alias, Nazw, Mias, Ulic FROM " + Tab("klienci") + " WHERE " +
                       (nip ? "NIP" : "Alias") + " = ? AND Anul <> 'T'",
                   {typed}))
        return ShowNotice("UWAGA\n" + LastExecError);
    if (ds.Eof()) return;
    lastNip_ = ds.Str("NIP");
    lastAlias_ = ds.Str("Alias");
    ClientID = ds.Str("ID");
    ShowClient(ds.Str("Nazw"), ds.Str("Mias") + " " + ds.Str("Ulic"));
}

// ClientID comes from the last pick or successful lookup, while the alias and NIP are taken as
// they stand in the fields.
TRebillRequest TFrefa::Request() const {
    return RebillRequest(ClientID, Ealias->text(), Enip->text(), rows_);
}

void TFrefa::BzapClick() {
    if (rows_.isEmpty()) return ShowNotice("Brak pozycji do refakturowania");
    auto* ed = EnsureForm<TFfaktAddL>();
    if (!ed) return ShowNotice(NotAvailableText("TFfaktAddL"));
    ed->OpenMode = "REFA";
    ed->ClientID = ClientID;
    // Position 2, "Paragon", gives "PAR"; with nothing selected the index is -1 and the fallback
    // "VAT" applies.
    ed->DocKind = QStringList{"VAT", "RAC", "PAR"}.value(CBro->currentIndex(), "VAT");
    ed->PriceBasis = "N";
    ShowModal(ed);
    accept();
}

}  // namespace trovela
