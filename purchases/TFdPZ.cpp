/*
 * Lists the goods receipts of a date range, with the lines and the note of the current receipt
 * below. The filter widgets and ListOrder are gathered by Filter, LoadList turns them into the
 * query, and ShowCurrent follows the cursor to load the lines. Typing in the number or WZ edit
 * moves the cursor, while typing a name narrows the list; these edits hold text one at a time, and
 * clearing_ keeps their mutual emptying from starting further searches. The values 1 to 4 of
 * ListOrder must mean the same in the header clicks, the edit clicks and FirstMatch. Operations
 * take the current row's ID and do nothing without one, except for a new receipt and the export.
 */
#include "purchases/TFdPZ.h"

#include <QComboBox>
#include <QEvent>
#include <QDate>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/DropDownCombo.h"
#include "core/forms/LinkLabel.h"
#include "printing/preview/DocumentPrints.h"
#include "purchases/GoodsReceipt.h"
#include "purchases/TFdPZAdd.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"

namespace trovela {

namespace {
// Gives the conversion the signature that a column's format takes.
QString LongDate(const QVariant& v) { return StoredDateToLongText(v.toString()); }
QString Amount(const QVariant& v) { return FormatAmount(v); }
}  // namespace

TFdPZ::TFdPZ(QWidget* parent) : TListWindow(parent) {
    setObjectName("TFdPZ");
    setWindowTitle("Dokumenty PZ");
    setWindowState(Qt::WindowMaximized);
    ExportFileName = "DokumentyPZ.xls";
    // Read once, so that both limits fall in the same month. The range runs from its first to its
    // last day, for example 1 to 30 April.
    const QDate today = QDate::currentDate();
    auto label = [&](const QString& t) { FilterBar->addWidget(new QLabel(t, this)); };
    label("Od");
    DTod = new QDateEdit(QDate(today.year(), today.month(), 1), this);
    DTod->setObjectName("DTod");
    DTod->setDisplayFormat("dd MMM yyyy");
    FilterBar->addWidget(DTod);
    label("Do");
    DTdo = new QDateEdit(QDate(today.year(), today.month(), today.daysInMonth()), this);
    DTdo->setObjectName("DTdo");
    DTdo->setDisplayFormat("dd MMM yyyy");
    FilterBar->addWidget(DTdo);
    label("Stan");
    CBs = new QComboBox(this);
    CBs->setObjectName("CBs");
    // Filter tests for index 1, so the order of these entries matters.
    CBs->addItems({"-->Wszystkie", "Niezafakturowane"});
    FilterBar->addWidget(CBs);
    label("Klient");
    // The suppliers named on the live receipts are read by a pass over every receipt of the firm:
    // when the user first comes to the combo, not each time the list opens.
    auto* clients = new TDropDownCombo(this);
    // The pointer is captured by value because the function runs after the constructor has
    // returned and its local variable is gone.
    clients->AtFirstUse = [clients] {
        TDataSet ds;
        if (OpenQuery(ds, "SELECT DISTINCT Alias FROM " + Tab("dok") +
                              " WHERE Typ = ? AND Anul <> ? ORDER BY Alias",
                      {QString("PZ"), QString("T")}))
            for (; !ds.Eof(); ds.Next())
                if (!ds.Str("Alias").isEmpty()) clients->addItem(ds.Str("Alias"));
    };
    CBkl = clients;
    CBkl->setObjectName("CBkl");
    // The leading "-->" marks the entry that does not filter; Filter recognises it by that prefix.
    // It is added at once, so the names read later come after it.
    CBkl->addItem("-->Wszyscy");
    FilterBar->addWidget(CBkl);
    label("Nazwa klienta");
    Eszk = new QLineEdit(this);
    Eszk->setObjectName("Eszk");
    FilterBar->addWidget(Eszk);
    label("Nr WZ");
    Eszu = new QLineEdit(this);
    Eszu->setObjectName("Eszu");
    FilterBar->addWidget(Eszu);
    label("Data");
    Eszd = new QLineEdit(this);
    Eszd->setObjectName("Eszd");
    Eszd->setReadOnly(true);
    FilterBar->addWidget(Eszd);
    FilterBar->addStretch(1);
    Esz->setPlaceholderText("Nr PZ");
    // The event filter catches mouse presses on these edits, which choose the list's order. Eszd
    // takes no text and serves only for such a click.
    for (QLineEdit* e : {Eszd, Esz, Eszk, Eszu}) e->installEventFilter(this);

    Aoper->setText("<b> Operacje</b><br>" + HtmlLink("NOWA", "F5 - Nowy PZ") + "<br>" +
                   HtmlLink("EDYT", "Zmień dokument") + "<br>" + HtmlLink("USUN", "Usuń") + "<br>" +
                   HtmlLink("NOZAK", "Odłącz od Faktury") + "<br>" + HtmlLink("DRUK", "Drukuj PZ") +
                   "<br>" + HtmlLink("EXP", "Exportuj do Excela"));
    Aoper->show();

    // The header click handler works with column positions (1 for NrR, 2 for Nazw, 4 for RejWZ),
    // so moving a column here means changing the handler too.
    SetColumns({{.field = "Dwy", .caption = "Data", .width = 85, .format = LongDate},
                {.field = "NrR", .caption = "NrR", .width = 109},
                {.field = "Nazw", .caption = "Klient", .width = 220},
                {.field = "Wart", .caption = "Razem wartość", .width = 85,
                 .align = Qt::AlignRight | Qt::AlignVCenter, .format = Amount},
                {.field = "RejWZ", .caption = "Nr WZ", .width = 95},
                {.field = "NrK", .caption = "Faktura", .width = 98},
                {.field = "RejZS", .caption = "Zamówienie", .width = 95},
                {.field = "UZ", .caption = "Operator", .width = 100}});

    auto* bottom = new QWidget(this);
    auto* bl = new QHBoxLayout(bottom);
    bl->setContentsMargins(0, 0, 0, 0);
    auto* lp = new QVBoxLayout;
    lp->addWidget(new QLabel("Pozycje dokumentu", bottom));
    DBGs = new QTableView(bottom);
    DBGs->setObjectName("DBGs");
    DBGs->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Lines = new TSqlRowModel(this);
    Lines->SetColumns({{.field = "Kod", .caption = "Kod towaru", .width = 120},
                       {.field = "Nazw", .caption = "Nazwa towaru", .width = 340},
                       {.field = "il", .caption = "Ilość", .width = 50,
                        .align = Qt::AlignRight | Qt::AlignVCenter,
                        .format = [](const QVariant& v) { return FormatQuantity(v); }},
                       {.field = "Cz", .caption = "Cena netto", .width = 75, .format = Amount},
                       {.field = "CB", .caption = "Cena Brutto", .width = 75, .format = Amount},
                       {.field = "Cena", .caption = "Cena Dewiz.", .width = 75, .format = Amount}});
    DBGs->setModel(Lines);
    lp->addWidget(DBGs);
    bl->addLayout(lp, 1);
    auto* np = new QVBoxLayout;
    np->addWidget(new QLabel(" Notatka", bottom));
    Mnot = new QPlainTextEdit(bottom);
    Mnot->setObjectName("Mnot");
    Mnot->setReadOnly(true);
    Mnot->setFixedWidth(220);
    np->addWidget(Mnot);
    bl->addLayout(np);
    bottom->setMaximumHeight(220);
    // Inserted just ahead of the last item of Body.
    Body->insertWidget(Body->count() - 1, bottom);

    connect(DTod, &QDateEdit::dateChanged, this, [this] { Refresh(); });
    connect(DTdo, &QDateEdit::dateChanged, this, [this] { Refresh(); });
    // activated is emitted only for a choice by the user, so filling a combo from code does not
    // reload the list.
    connect(CBs, &QComboBox::activated, this, [this] { Refresh(); });
    connect(CBkl, &QComboBox::activated, this, [this] { Refresh(); });
    // The number and the supplier's issue number move the cursor as they are typed; the name
    // narrows the list to the names that contain it, in the name's order.
    disconnect(Esz, &QLineEdit::textChanged, this, nullptr);
    // The disconnect above drops all of this window's connections to that signal, so it has to
    // stay ahead of this connect.
    connect(Esz, &QLineEdit::textChanged, this, [this] { SearchTyped(Esz, "NrR"); });
    connect(Eszu, &QLineEdit::textChanged, this, [this] { SearchTyped(Eszu, "RejWZ"); });
    connect(Eszk, &QLineEdit::textChanged, this, [this](const QString& t) {
        // Ignores the change when another edit's search or ChooseOrder is emptying this one; they
        // refresh the list themselves where needed.
        if (clearing_) return;
        // Without the flag, emptying the other two edits would run SearchTyped for each of them.
        clearing_ = true;
        Esz->clear();
        Eszu->clear();
        clearing_ = false;
        Eszk->setStyleSheet(t.isEmpty() ? QString() : QString("background: #CCFFCC"));
        ListOrder = 3;
        Refresh();
    });
    connect(DBG->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) {
        // Columns without an order of their own fall back to 1, the date order: a click on column
        // 4 gives order 4, one on column 3 gives 1.
        ListOrder = c == 1 ? 2 : c == 2 ? 3 : c == 4 ? 4 : 1;
        Refresh();
    });
    // The selection model belongs to the model set on the grid, so this connection lasts only as
    // long as the grid keeps that model.
    connect(DBG->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { ShowCurrent(); });
}

void TFdPZ::LoadList() {
    const TSqlText t = BuildReceiptListSql(Filter());
    Model->SetQuery(t.sql, t.params);
    Lh->setText(" Dokumenty PZ ( <FONT color=\"#FF8040\">" + QString::number(Model->TotalCount()) +
                "</FONT> )");
    // Called directly because a model reset need not report a change of the current row, and the
    // lines would then still be those of the former receipt.
    ShowCurrent();
}

TReceiptFilter TFdPZ::Filter() const {
    TReceiptFilter f;
    f.from = DateToStoredText(DTod->date());
    f.to = DateToStoredText(DTdo->date());
    f.notInvoicedOnly = CBs->currentIndex() == 1;
    // With the unfiltered entry chosen, the alias stays at its default.
    if (!CBkl->currentText().startsWith("-->")) f.alias = CBkl->currentText();
    f.nameText = Eszk->text();
    f.order = ListOrder;
    return f;
}

// Looks for the text in the rows already read and goes to the database only if that fails and rows
// remain unread. If nothing matches, the cursor stays where it is.
void TFdPZ::SearchTyped(QLineEdit* edit, const QString& field) {
    if (clearing_) return;
    clearing_ = true;
    // The name narrowed the list: emptied, the list holds every name again.
    const bool named = !Eszk->text().isEmpty();
    // The state of the name edit is noted before this loop, since the loop may empty it. The edit
    // being typed in is left alone.
    for (QLineEdit* e : {Esz, Eszk, Eszu})
        if (e != edit && !e->text().isEmpty()) {
            e->clear();
            e->setStyleSheet(QString());
        }
    clearing_ = false;
    // Comes before the search, so that the search runs over the full list and not the narrowed
    // one. If no name was set, the reload is spared.
    if (named) Refresh();
    const QString text = edit->text();
    edit->setStyleSheet(text.isEmpty() ? QString() : QString("background: #CCFFCC"));
    // An emptied edit loses its colour but does not move the cursor.
    if (text.isEmpty()) return;
    int r = Model->Locate(field, text, Model->rowCount());
    if (r < 0 && !Model->AtEnd()) r = FirstMatch(field, text);
    if (r >= 0) SelectRow(r);
}

int TFdPZ::FirstMatch(const QString& field, const QString& text) {
    // The first row in the list's order whose column begins with the text, found by the form kit
    // beyond the rows read; the keys are those of the list's ORDER BY, the ID last.
    QList<TOrderKey> keys;
    // These keys have to agree with the ORDER BY of the receipt query, or the row found would not
    // be the first in the displayed order. An order without a case here is searched by the date
    // keys.
    switch (ListOrder) {
        case 2: keys = {{"NrR"}}; break;
        case 3: keys = {{"Nazw"}, {"Dwy"}}; break;
        case 4: keys = {{"RejWZ"}}; break;
        default: keys = {{"Dwy", true}, {"ID", true}}; break;
    }
    return ShowFirstMatch(*Model, keys, field, text);
}

void TFdPZ::ChooseOrder(int order) {
    // Held over the whole loop, so that the three edits are emptied without a reload for each; the
    // single Refresh below does the work.
    clearing_ = true;
    for (QLineEdit* e : {Esz, Eszk, Eszu}) {
        e->clear();
        e->setStyleSheet(QString());
    }
    clearing_ = false;
    ListOrder = order;
    Refresh();
}

bool TFdPZ::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        const QList<QObject*> edits{Eszd, Esz, Eszk, Eszu};
        // The position in the list gives the order: Eszd is 0 and chooses 1, Esz 2, Eszk 3 and
        // Eszu 4. Other watched objects give -1 and are passed over.
        if (const int at = int(edits.indexOf(watched)); at >= 0) ChooseOrder(at + 1);
    }
    // The press is passed on after the reordering, so the edit still takes the focus and places
    // its cursor.
    return TListWindow::eventFilter(watched, event);
}

void TFdPZ::ShowCurrent() {
    const QString id = CurrentId();
    const int row = CurrentRow();
    // Without a current row the note is emptied, so the text of an earlier receipt does not
    // remain.
    Mnot->setPlainText(row >= 0 ? Model->Row(row).Str("Notk") : QString());
    // No receipt, no lines: an empty link would match the lines of no receipt at all (the
    // purchases' own lines carry an empty receipt link).
    if (id.isEmpty()) return Lines->Clear();
    // The receipt's lines, and those a purchase took over under the receipt's ID. The receipt
    // link is empty in most lines of a firm, so its statistics make a plain equality look like a
    // read of every line: a closed range on the same value is looked up in its index.
    Lines->SetQuery("SELECT * FROM " + Tab("spec") +
                        " WHERE ((IDwz >= ? AND IDwz <= ?) OR IDf = ?) AND Anul <> ? ORDER BY ID",
                    {id, id, id, QString("T")});
}

// The codes are those of the links set in the constructor; an unknown code does nothing.
void TFdPZ::OperationClick(const QString& code) {
    if (code == "NOWA") return NewReceipt();
    if (code == "EDYT") return EditReceipt();
    if (code == "USUN") return DeleteReceipt();
    if (code == "NOZAK") return DetachFromInvoice();
    if (code == "DRUK") return PrintReceipt();
    if (code == "EXP") {
        if (!ListExporter) return ShowNotice(NotAvailableText("EXP"));
        return ExportClick();
    }
}

void TFdPZ::NewReceipt() {
    auto* e = EnsureForm<TFdPZAdd>();
    if (!e) return ShowNotice(NotAvailableText("PZ"));
    // Set before the form is shown, so that the form opens in the right mode.
    e->OpenMode = "N";
    ShowModal(e);
    // The list is reloaded however the form was closed.
    Refresh();
}

void TFdPZ::EditReceipt() {
    // The ID is copied before the reload, because the current row can change with it; SelectId
    // then returns the cursor to the edited receipt.
    const QString id = CurrentId();
    if (id.isEmpty()) return;
    auto* e = EnsureForm<TFdPZAdd>();
    if (!e) return ShowNotice(NotAvailableText("PZ"));
    e->OpenMode = "E";
    e->DocID = id;
    ShowModal(e);
    Refresh();
    SelectId(id);
}

void TFdPZ::DeleteReceipt() {
    const QString id = CurrentId();
    if (id.isEmpty()) return;
    // The right is tested before the question, so a user without it is not asked to confirm.
    if (!HasRight(RightZ3)) return;
    if (AskYesNoDefaultNo("Usunąć dokument ?") != mrYes) return;
    // The qualifier is needed: inside this class the bare name means the method itself, which
    // takes no arguments.
    const TReceiptResult r = trovela::DeleteReceipt(id);
    if (!r.ok && !r.text.isEmpty()) ShowNotice(r.text);
    // Reloads after a failure too, so the list shows what the database holds.
    Refresh();
}

void TFdPZ::DetachFromInvoice() {
    const QString id = CurrentId();
    if (id.isEmpty()) return;
    // Read for the question only; the detaching itself goes by the receipt's ID.
    const QString nrk = Model->Row(CurrentRow()).Str("NrK");
    if (AskYesNoDefaultNo("Odłączyć PZ of faktury " + nrk + " ?") != mrYes) return;
    const TReceiptResult r = DetachGoodsReceipt(id, true);
    if (!r.ok && !r.text.isEmpty()) ShowNotice(r.text);
    Refresh();
    SelectId(id);
}

// Prints by ID alone and, unlike the changing operations, does not reload the list afterwards.
void TFdPZ::PrintReceipt() {
    const QString id = CurrentId();
    if (id.isEmpty()) return;
    PrintGoodsReceipt(id, "PZ", 0);
}

}  // namespace trovela
