/*
 * Builds a maximized document list on top of the grid, cursor and model inherited from
 * TListWindow, with a filter bar above and panels for the current document below. Filter and order
 * changes lead to Refresh, while cursor moves and replaced rows lead to ShowRow, which fills the
 * client or note panel and the lines grid. ShowList records the order of the displayed query in
 * order_, and SearchChanged uses it to find rows not yet loaded. The index of CBidx ties header
 * clicks, the chosen order and the searched field together, so their numbering must agree.
 */
#include "core/forms/DropDownCombo.h"
#include "sales/recurring/DocListWindow.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/NamedWidgets.h"
#include "sales/recurring/DocumentLists.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"

namespace trovela {

namespace {
const Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;

using named::Button;
}  // namespace

TDocListWindow::TDocListWindow(const QString& name, const QString& title, QWidget* parent)
    : TListWindow(parent) {
    setObjectName(name);
    setWindowTitle(title);
    setWindowState(Qt::WindowMaximized);
    Esz->setPlaceholderText("F3- Szukaj:");
    // The search moves the cursor as the user types; the list is not read again after the pause.
    SearchOnEnter = true;
    CBidx = new QComboBox(this);
    CBidx->setObjectName("CBidx");
    FilterBar->addWidget(CBidx);
    FilterBar->addWidget(new QLabel("Klient", this));
    // Kept under its concrete type because BeforePopup is assigned through this pointer further
    // down.
    auto* clients = new TDropDownCombo(this);
    CBkl = clients;
    CBkl->setObjectName("CBkl");
    CBkl->setEditable(true);
    CBkl->setMinimumWidth(120);
    FilterBar->addWidget(CBkl);
    Bflt = Button(this, "Bflt", "Filtruj");
    FilterBar->addWidget(Bflt);
    Bope = Button(this, "Bope", "Ukryj Operacje");
    FilterBar->addWidget(Bope);
    Aoper->show();

    auto* lower = new QHBoxLayout;
    HLB = new QLabel(this);
    HLB->setObjectName("HLB");
    HLB->setMinimumWidth(200);
    HLB->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    M1 = new QPlainTextEdit(this);
    M1->setObjectName("M1");
    M1->setReadOnly(true);
    M1->setMaximumWidth(260);
    // Starts hidden, with HLB as the visible panel; ShowsNote decides in ShowRow which of the two
    // gets filled, not which one is visible.
    M1->hide();
    lower->addWidget(HLB);
    lower->addWidget(M1);
    PanPoz = new QWidget(this);
    PanPoz->setObjectName("PanPoz");
    PanPoz->setFixedHeight(200);
    auto* pp = new QVBoxLayout(PanPoz);
    pp->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    Lf = new QLabel("Pozycje na fakturze", PanPoz);
    Lf->setObjectName("Lf");
    bar->addWidget(Lf, 1);
    Bpoz = Button(PanPoz, "Bpoz", "Ukryj");
    bar->addWidget(Bpoz);
    pp->addLayout(bar);
    DBGs = new QTableView(PanPoz);
    DBGs->setObjectName("DBGs");
    DBGs->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGs->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ModelP = new TSqlRowModel(this);
    // Field names must match the columns returned by DocumentLinesSql. A .format callback gets one
    // value, but .text gets the whole row, so the query must also return Kurs and przel, which
    // have no column of their own.
    ModelP->SetColumns(
        {{.field = "Kod", .caption = "Kod towaru", .width = 90},
         {.field = "Nazw", .caption = "Nazwa towaru", .width = 240,
          .format = [](const QVariant& v) { return VariantToStrFlat(v); }},
         {.field = "JM", .caption = "JM", .width = 40},
         {.field = "il", .caption = "Ilość", .width = 60, .align = kRight,
          .format = [](const QVariant& v) { return FormatQuantity(v); }},
         {.field = "CN", .caption = "Cena Netto", .width = 80, .align = kRight,
          .format = [](const QVariant& v) { return FormatAmount(v); }},
         {.field = "NVat", .caption = "VAT", .width = 40},
         {.field = "CB", .caption = "Cena Brutto", .width = 80, .align = kRight,
          .format = [](const QVariant& v) { return FormatAmount(v); }},
         {.field = "PrRab", .caption = "Rabat", .width = 50, .align = kRight,
          .format = [](const QVariant& v) { return FormatGrouped1(v); }},
         {.field = "Cz", .caption = "Rentowność", .width = 70, .align = kRight,
          .text = [](const TSqlRow& r) {
              return ProfitabilityText(r.Float("Cz"), r.Float("CN"), r.Float("Kurs"), r.Float("przel"));
          }}});
    DBGs->setModel(ModelP);
    pp->addWidget(DBGs);
    lower->addWidget(PanPoz, 1);
    // Inserts before the last item already in Body: with three items the index is 2, between the
    // second and the third.
    Body->insertLayout(Body->count() - 1, lower);

    connect(Bflt, &QPushButton::clicked, this, [this] { Refresh(); });
    // The activated signal comes only from a user's choice, so setCurrentIndex in SetOrders or in
    // the header handler does not trigger a reload by itself.
    connect(CBidx, &QComboBox::activated, this, [this] { Refresh(); });
    connect(Bope, &QPushButton::clicked, this, [this] {
        const bool hide = Aoper->isVisible();
        Aoper->setVisible(!hide);
        Bope->setText(hide ? "Pokaż Operacje" : "Ukryj Operacje");
    });
    connect(Bpoz, &QPushButton::clicked, this, [this] {
        // Toggles between the two fixed heights: 200 is above 56 and shrinks to 56, then 56 is not
        // above 56 and grows back to 200.
        const bool shrink = PanPoz->height() > 56;
        PanPoz->setFixedHeight(shrink ? 56 : 200);
        Bpoz->setText(shrink ? "Pokaż" : "Ukryj");
    });
    connect(DBG->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        // Columns without an entry give -1 and ignore the click.
        const int order = OrderOfColumn.value(column, -1);
        if (order < 0) return;
        // Without the blocker, clearing the text would run SearchChanged and select row 0 of a
        // list about to be replaced. It lasts to the end of the handler, so it covers Refresh too.
        const QSignalBlocker block(Esz);
        Esz->clear();
        CBidx->setCurrentIndex(order);
        Refresh();
    });
    ReloadInPlace = true;
    connect(this, &TListWindow::CurrentRowMoved, this, [this] { ShowRow(); });
    // Replaced rows can put another document under an unchanged cursor position, so the panels are
    // refilled here as well.
    connect(this, &TListWindow::RowsReplaced, this, [this] { ShowRow(); });
    connect(Esz, &QLineEdit::textChanged, this, [this] { SearchChanged(); });
    // Fills the client list on demand. One alias plus the blank entry makes a count of 2, so later
    // popups skip the query until FormShow clears the combo; with no alias found, the next popup
    // queries again. The typed text is saved first because clear() wipes it. KindCondition is
    // joined with AND, so it must not be empty, and an OR inside it needs its own parentheses.
    clients->BeforePopup = [this] {
        if (CBkl->count() > 1) return;
        BusyCursor busy;
        const QString typed = CBkl->currentText();
        CBkl->clear();
        CBkl->addItem("");
        TDataSet ds;
        if (OpenQuery(ds, "SELECT DISTINCT Alias FROM " + Tab(HeaderTable) + " WHERE " +
                              KindCondition + " AND Anul <> 'T' ORDER BY Alias"))
            for (; !ds.Eof(); ds.Next()) CBkl->addItem(ds.Str("Alias"));
        CBkl->setEditText(typed);
    };
}

// The position of an item is its order number, the same one OrderOfColumn yields and SearchField
// is looked up by. The caller has to load the list itself.
void TDocListWindow::SetOrders(const QStringList& items) {
    CBidx->clear();
    CBidx->addItems(items);
    CBidx->setCurrentIndex(0);
}

// Returns an empty string both for no current row and for an empty field, so callers that must
// tell them apart check CurrentId first.
QString TDocListWindow::RowText(const char* field) const {
    const int row = CurrentRow();
    return row < 0 ? QString() : Model->Value(row, field).toString();
}

void TDocListWindow::FormShow() {
    // Drops the old client filter before the reload and makes the next popup read the aliases
    // again.
    CBkl->clear();
    Refresh();
    DBG->setFocus();
    ShowRow();
}

void TDocListWindow::SearchChanged() {
    const QString text = SearchText();
    QPalette p = Esz->palette();
    p.setColor(QPalette::Base, text.isEmpty() ? palette().color(QPalette::Base) : SearchActiveColour);
    Esz->setPalette(p);
    if (text.isEmpty()) {
        if (Model->rowCount() > 0) SelectRow(0);
        return;
    }
    const QString field = SearchField.value(CBidx->currentIndex());
    if (field.isEmpty()) return;
    // Loaded rows are tried first; the searches beyond them run only when nothing matched and the
    // model has more rows to read.
    int row = Model->Locate(field, text, Model->rowCount());
    if (row < 0 && !Model->AtEnd()) {
        // The client order (the alias, the newest document first) is read by its index's ranges.
        const bool byClient = field == "Alias" && order_.size() == 2 &&
                              order_[0].column == "Alias" && !order_[0].desc &&
                              order_[1].column == "ID" && order_[1].desc;
        row = byClient ? ShowFirstClientMatch(*Model, text)
                       : ShowFirstMatch(*Model, order_, field, text);
    }
    if (row >= 0) SelectRow(row);
}

// New lists must go through here, not straight to the model: order_ has to describe the rows on
// display, or SearchChanged would look for a match by the wrong order.
void TDocListWindow::ShowList(const TDocListQuery& q) {
    order_ = q.order;
    Model->SetQuery(q.sql, q.params);
}


// Fills the lower panels from the current row, and empties them when there is none so that no
// earlier document's data stays on screen.
void TDocListWindow::ShowRow() {
    const QString id = CurrentId();
    if (id.isEmpty()) {
        ModelP->Clear();
        HLB->clear();
        M1->clear();
        return;
    }
    // A panel's text set only when it changed: a new text lays the window out.
    if (!ShowsNote) ShowClient();
    else if (const QString note = RowText("Notk"); note != M1->toPlainText()) M1->setPlainText(note);
    const TDocListQuery q = DocumentLinesSql(id, LinesByIdfOnly);
    ModelP->SetQuery(q.sql, q.params);
}

// Does nothing for a row without a client. Both fields are set before ShowModal so that the card
// has them when it opens.
void TDocListWindow::OpenClientCard() {
    if (RowText("IDk").isEmpty()) return;
    QDialog* card = EnsureForm("TFKontrahAdd");
    if (!card) return ShowNotice(NotAvailableText("POKKLI"));
    SetField(card, "ClientID", RowText("IDk"));
    SetField(card, "OpenMode", "E");
    ShowModal(card);
}

void TDocListWindow::ShowClient() {
    TDataSet ds;
    const bool found = OpenQuery(ds, "SELECT mail, T1, T2, Tk, Osoba, Fp, Dni, Rab FROM " +
                                         Tab("klienci") + " WHERE ID = ?",
                                 {RowText("IDk")}) &&
                       !ds.Eof();
    // Reads the dataset only when a client row was found; otherwise each value is empty and the
    // panel shows just its fixed labels.
    auto v = [&](const char* f) { return found ? HtmlText(ds.Str(f)) : QString(); };
    QString html = "<a href=\"mailto:" + v("mail") + "\">" + v("mail") + "</a><br><b>" + v("T1") +
                   "</b><br>";
    // T2 and Tk are optional, and skipping them when empty avoids a blank line in the panel.
    if (found && !ds.Str("T2").isEmpty()) html += "<b>" + v("T2") + "</b><br>";
    if (found && !ds.Str("Tk").isEmpty()) html += "<b>" + v("Tk") + "</b><br>";
    html += v("Osoba") + "<br><b>Płatność " + v("Fp") + "(" + v("Dni") + ")</b><br><b>Rabat " +
            FormatAmount(found ? ds.Field("Rab") : QVariant()) + "</b> %";
    HLB->setText(html);
}

void TDocListWindow::NewDocument() {
    if (!HasRight(RightS2)) return;
    QDialog* editor = EnsureForm("TFfaktAddL");
    if (!editor) return ShowNotice(NotAvailableText("NOWA"));
    SetField(editor, "OpenMode", "N");
    SetField(editor, "DocKind", NewKind);
    SetField(editor, "ClientID", "");
    // The list is read again only after the editor was accepted; a cancelled one leaves it as it
    // is.
    if (ShowModal(editor) == mrOk) Refresh();
}

// The restricted argument adds the RestrictedUser check on top of the RightS3 check, which applies
// in either case. The id is taken before the editor opens because Refresh may replace the rows,
// and MoveTo then returns to the same document, also after a cancel.
void TDocListWindow::EditRow(bool restricted) {
    const QString id = CurrentId();
    if (id.isEmpty()) return;
    if (restricted && RestrictedUser) return ShowNotice(kNoRightsText);
    if (!HasRight(RightS3)) return;
    QDialog* editor = EnsureForm("TFfaktAddL");
    if (!editor) return ShowNotice(NotAvailableText("EDY"));
    SetField(editor, "OpenMode", "E");
    // The kind comes from the row itself, unlike in NewDocument, which uses NewKind.
    SetField(editor, "DocKind", RowText("Typ"));
    SetField(editor, "DocID", id);
    if (ShowModal(editor) == mrOk) Refresh();
    MoveTo(id);
}

// In pick mode the inherited action handles the id; otherwise the current document is opened for
// editing.
void TDocListWindow::DefaultAction(const QString& id) {
    if (PickMode) return TListWindow::DefaultAction(id);
    EditCurrent();
}

}  // namespace trovela
