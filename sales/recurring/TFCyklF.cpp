/*
 * Shows the recurring-invoice definitions as a list, with the selected one's recipients, lines and
 * issued invoices beneath, and starts editing, deleting, account swaps and issuing from it.
 * LoadList turns the filter controls into a query; a moved row or replaced rows lead to
 * ShowDefinition, which fills the recipients and ends in RefreshDefinitionDetails for the visible
 * tab. The line grid doubles as state: its hidden columns hold the row ID and kind that
 * ChangeRecipientValue passes on and then updates. Issuing goes from IssueFromDefinition through
 * the dialog to RunIssue.
 */
#include "core/forms/DropDownCombo.h"
#include "sales/recurring/TFCyklF.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "clients/crm/CrmRecords.h"
#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Texts.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/NamedWidgets.h"
#include "database/ProgressWindow.h"
#include "printing/preview/DocumentPrints.h"
#include "sales/recurring/TFCyklWyst.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"

namespace trovela {

namespace {

const Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;

QString LongDate(const QVariant& v) { return StoredDateToLongText(v.toString()); }

// The days-left cell's colour: red when overdue, green when due today, light green within two
// days, grey once the definition has ended; invalid for none.
QColor DaysLeftColour(const QString& dnext, const QString& drozl, const QDateTime& now) {
    // Anything but eight characters is no stored date, so the cell stays uncoloured.
    if (dnext.size() != 8) return QColor();
    const QDate d = QDate::fromString(dnext, "yyyyMMdd");
    // Full 86400-second spans from this moment to the midnight that opens the date, truncated
    // toward zero: at 10:00 a date three days on is 62 hours away and counts as 2.
    qint64 n = now.secsTo(d.startOfDay()) / 86400;
    if (dnext < DateToStoredText(now.date())) n = -std::abs(n);
    QColor c;
    if (n < 0) c = Qt::red;
    else if (n == 0) c = Qt::green;
    else if (n <= 2) c = QColor(0xCC, 0xFF, 0xCC);
    // Tested last so that grey replaces whatever colour the day count gave.
    if (DefinitionEnded(drozl, dnext)) c = QColor(0x80, 0x80, 0x80);
    return c;
}

// Paints the days-left cell on its colour (the column's look).
class DaysLeftDelegate : public QStyledItemDelegate {
public:
    DaysLeftDelegate(TSqlRowModel* model, QObject* parent)
        : QStyledItemDelegate(parent), model_(model) {}

protected:
    // The colour comes from the column's `look` function through the model and goes in as the
    // background brush, so the standard painting still draws the text. An invalid colour leaves
    // the default background.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const QColor c = model_->Look(index.row(), index.column()).value<QColor>();
        if (c.isValid()) option->backgroundBrush = c;
    }

private:
    // Borrowed, not owned; it has to outlive the delegate.
    TSqlRowModel* model_;
};

using named::Button;

}  // namespace

TFCyklF::TFCyklF(QWidget* parent) : TListWindow(parent) {
    setObjectName("TFCyklF");
    setWindowTitle("Definicje Faktur Cyklicznych");
    setWindowState(Qt::WindowMaximized);
    Lh->setText(" Definicje Faktur Cyklicznych");
    Esz->setPlaceholderText("F3- Szukaj :");
    SearchOnEnter = true;

    FilterBar->addWidget(new QLabel("Klient", this));
    CBkl = new TDropDownCombo(this);
    CBkl->setObjectName("CBkl");
    CBkl->setEditable(true);
    CBkl->setMinimumWidth(120);
    FilterBar->addWidget(CBkl);
    FilterBar->addWidget(new QLabel("Wystawić", this));
    CBst = new QComboBox(this);
    CBst->setObjectName("CBst");
    CBst->addItems({"", "Na jutro", "Na dziś", "Po terminie"});
    FilterBar->addWidget(CBst);
    CBnzak = new QCheckBox("Tylko aktywne", this);
    CBnzak->setObjectName("CBnzak");
    FilterBar->addWidget(CBnzak);
    Bflt = Button(this, "Bflt", "Filtruj");
    FilterBar->addWidget(Bflt);
    CBidx = new QComboBox(this);
    CBidx->setObjectName("CBidx");
    CBidx->addItems({"Wystawić (data)", "Ostatnio wystawiona", "Rejestr", "Klienci"});
    FilterBar->addWidget(CBidx);

    // Column positions are used as numbers elsewhere: 1 for the colour delegate, 0, 2, 4 and 5 for
    // sorting by a header click and for the marked column in LoadList. Moving or inserting a
    // column means changing those places too.
    SetColumns(
        {{.field = "Dnext", .caption = "Wystawić (data)", .width = 110,
          .text = [](const TSqlRow& r) {
              return DefinitionEnded(r.Str("Drozl"), r.Str("Dnext"))
                         ? QString()
                         : StoredDateToLongText(r.Str("Dnext"));
          }},
         {.field = "RejPRO", .caption = "Zostało dni", .width = 70, .align = kRight,
          .text = [this](const TSqlRow& r) {
              // The field named for this column is not what it shows: text and colour are both
              // worked out from Dnext and Drozl at the current time.
              return DaysLeftText(r.Str("Dnext"), r.Str("Drozl"), Now().date());
          },
          .look = [this](const TSqlRow& r) {
              return QVariant(DaysLeftColour(r.Str("Dnext"), r.Str("Drozl"), Now()));
          }},
         {.field = "Dpl", .caption = "Ostatnio wystawiana", .width = 110,
          .text = [](const TSqlRow& r) {
              return DefinitionEnded(r.Str("Drozl"), r.Str("Dnext"))
                         ? QString()
                         : StoredDateToLongText(r.Str("Dpl"));
          }},
         {.field = "N0", .caption = "Typ", .width = 30,
          .text = [](const TSqlRow& r) { return r.Int("N0") != 0 ? QString("I") : QString("W"); }},
         {.field = "Rej", .caption = "Rejestr", .width = 60},
         {.field = "Alias", .caption = "Klienci", .width = 140,
          .text = [](const TSqlRow& r) {
              // A ";" in Inf means more than one recipient, and the fixed list text stands in for
              // them; a single recipient shows its Alias.
              return r.Str("Inf").contains(';') ? kRecipientList : r.Str("Alias");
          }},
         {.field = "Wart", .caption = "Wartość", .width = 80, .align = kRight,
          .format = [](const QVariant& v) { return v.isNull() ? QString() : FormatAmount(v); }},
         {.field = "Fp", .caption = "Płatność", .width = 90,
          .text = [](const TSqlRow& r) {
              // A null payment form leaves the cell blank instead of showing empty brackets;
              // otherwise the days follow in brackets, as in "X (14)".
              return r.Value("Fp").isNull() ? QString()
                                            : r.Str("Fp") + " (" + r.Str("Dni") + ")";
          }},
         {.field = "Defni", .caption = "Częstotliwość", .width = 90,
          .text = [](const TSqlRow& r) { return PeriodListText(int(r.Int("Defni"))); }},
         {.field = "Drozl", .caption = "Data końcowa", .width = 110, .format = LongDate}});
    // The view does not take ownership of a column delegate, so the form is its parent and deletes
    // it.
    DBG->setItemDelegateForColumn(1, new DaysLeftDelegate(Model, this));

    // The first argument of each link is the code OperationClick compares. The last entry is plain
    // grey text without a link, so it triggers nothing.
    Aoper->setText("<b> Operacje</b><br>" + HtmlLink("DOD", "F5 - Nowa definicja") + "<br>" +
                   HtmlLink("EDY", "Zmień definicję") + "<br>" + HtmlLink("USU", "Usuń") +
                   "<br><br>" + HtmlLink("NOWAFAK", "<b>Wystaw fakturę z definicji</b>") +
                   "<br><br>" + HtmlLink("DRUS", "Drukowanie Seryjne faktur") +
                   "<br><br><b>Zmień wszystkie definicje</b><br>" +
                   HtmlLink("KB", "Zamień konto bankowe") +
                   "<br><font color=\"#808080\">Zamień osobę wystawiającą</font>");
    Aoper->show();

    PanK = new QFrame(this);
    PanK->setObjectName("PanK");
    PanK->setFrameShape(QFrame::StyledPanel);
    auto* pk = new QHBoxLayout(PanK);
    pk->addWidget(new QLabel("<b>Zamiana konta bankowego</b>", PanK));
    pk->addWidget(new QLabel("Nazwa banku", PanK));
    Eb = new QLineEdit(PanK);
    Eb->setObjectName("Eb");
    pk->addWidget(Eb);
    pk->addWidget(new QLabel("Nr konta bankowego", PanK));
    Ek = new QLineEdit(PanK);
    Ek->setObjectName("Ek");
    pk->addWidget(Ek, 1);
    Bzmi = Button(PanK, "Bzmi", "Zmień");
    pk->addWidget(Bzmi);
    Lzam = new TLinkLabel(PanK);
    Lzam->setObjectName("Lzam");
    Lzam->setText(HtmlLink("Z", "Zamknij"));
    pk->addWidget(Lzam);
    PanK->hide();
    // Goes in just before the last item of Body. PageC is later inserted by the same rule and so
    // lands below this panel, with that last item still at the end.
    Body->insertWidget(Body->count() - 1, PanK);

    PageC = new QTabWidget(this);
    PageC->setObjectName("PageC");
    PageC->setMaximumHeight(240);
    auto* p1 = new QWidget(PageC);
    auto* l1 = new QHBoxLayout(p1);
    auto* left = new QVBoxLayout;
    Lodb = new QLabel("Odbiorcy (0)", p1);
    Lodb->setObjectName("Lodb");
    left->addWidget(new QLabel("Pokaż pozycje wybranej definicji faktury", p1));
    left->addWidget(Lodb);
    LVk = new QListWidget(p1);
    LVk->setObjectName("LVk");
    // Sorting applies as entries are added, so row 0, which ShowDefinition selects, is the first
    // in text order.
    LVk->setSortingEnabled(true);
    left->addWidget(LVk);
    l1->addLayout(left, 1);
    auto* rightCol = new QVBoxLayout;
    auto* bar = new QHBoxLayout;
    Lpoz = new QLabel("Pozycje na fakturze", p1);
    Lpoz->setObjectName("Lpoz");
    bar->addWidget(Lpoz, 1);
    Bzmiil = Button(p1, "Bzmiil", "Zmień ilość");
    Bzmice = Button(p1, "Bzmice", "Zmień cenę");
    bar->addWidget(Bzmiil);
    bar->addWidget(Bzmice);
    rightCol->addLayout(bar);
    SG = new QTableWidget(1, 9, p1);
    SG->setObjectName("SG");
    SG->setHorizontalHeaderLabels({"Kod / Nazwa usługi", "Ilość", "Cena netto", "Cena brutto",
                                   "VAT", "Data zmiany", "", "", ""});
    SG->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SG->setSelectionBehavior(QAbstractItemView::SelectRows);
    SG->setColumnWidth(0, 260);
    // Hidden state of each grid row: 7 is the ID of the table row shown, 8 its kind ("1" the line
    // itself, "2" the recipient's own row), 6 the parent ID, which is the definition for kind 1
    // and the line for kind 2.
    for (int c = 6; c < 9; ++c) SG->setColumnHidden(c, true);
    rightCol->addWidget(SG);
    l1->addLayout(rightCol, 3);
    PageC->addTab(p1, " Pozycje faktury ");

    auto* p2 = new QWidget(PageC);
    auto* l2 = new QVBoxLayout(p2);
    auto* bar2 = new QHBoxLayout;
    bar2->addWidget(new QLabel("Faktury wystawione na podstawie definicji", p2), 1);
    Bdruser = Button(p2, "Bdruser", "Drukowanie seryjne");
    bar2->addWidget(Bdruser);
    Dtod = new QDateEdit(QDate::currentDate().addMonths(-2), p2);
    Dtod->setObjectName("Dtod");
    Dtod->setDisplayFormat("dd MMM yyyy");
    DTdo = new QDateEdit(QDate::currentDate().addMonths(1), p2);
    DTdo->setObjectName("DTdo");
    DTdo->setDisplayFormat("dd MMM yyyy");
    bar2->addWidget(Dtod);
    bar2->addWidget(DTdo);
    l2->addLayout(bar2);
    DBGf = new QTableView(p2);
    DBGf->setObjectName("DBGf");
    DBGf->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGf->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ModelF = new TSqlRowModel(this);
    ModelF->SetColumns(
        {{.field = "DWy", .caption = "Data", .width = 110, .format = LongDate},
         {.field = "NrR", .caption = "Rejestr", .width = 110},
         {.field = "Alias", .caption = "Klient", .width = 110},
         {.field = "Nazw", .caption = "Nazwa pełna", .width = 220},
         {.field = "Ulic", .caption = "Adres", .width = 160},
         {.field = "Wart", .caption = "Wartość", .width = 80, .align = kRight,
          .format = [](const QVariant& v) { return FormatAmount(v); }}});
    DBGf->setModel(ModelF);
    l2->addWidget(DBGf);
    PageC->addTab(p2, "Wystawione faktury");
    Body->insertWidget(Body->count() - 1, PageC);

    connect(Bflt, &QPushButton::clicked, this, [this] { Refresh(); });
    // `activated` fires only on a choice by the user, not on setCurrentIndex. The due-state and
    // active-only controls have no connection here, so they count from the next Refresh, for
    // example by the filter button.
    connect(CBidx, &QComboBox::activated, this, [this] { Refresh(); });
    connect(CBkl, &QComboBox::activated, this, [this] { Refresh(); });
    connect(DBG->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        // Header column to sort order, the reverse of the table in LoadList: a click on column 4
        // gives order 2, the register. Other columns give -1 and are ignored.
        const int order = column == 0 ? 0 : column == 2 ? 1 : column == 4 ? 2 : column == 5 ? 3 : -1;
        if (order < 0) return;
        CBidx->setCurrentIndex(order);
        // Needed because setCurrentIndex above does not raise `activated`.
        Refresh();
    });
    ReloadInPlace = true;
    // Both signals are needed: the selection can move within the same rows, and a reload can put
    // other rows under it.
    connect(this, &TListWindow::CurrentRowMoved, this, [this] { ShowDefinition(); });
    connect(this, &TListWindow::RowsReplaced, this, [this] { ShowDefinition(); });
    // Only a definition with individual lines is read again, since its values depend on the
    // recipient. With common lines the choice changes nothing in the grid. The item is null when
    // the list loses its current entry.
    connect(LVk, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        if (!item) return;
        Lpoz->setText("Pozycje na fakturze");
        const int row = CurrentRow();
        if (row >= 0 && Model->Value(row, "N0").toInt() == 1) {
            Lpoz->setText("Pozycje na fakturze [ " + item->text() + " ]");
            RefreshDefinitionDetails();
        }
    });
    // RefreshDefinitionDetails reads for the visible tab only, so a switch of tab has to load the
    // other one.
    connect(PageC, &QTabWidget::currentChanged, this, [this] { RefreshDefinitionDetails(); });
    connect(Dtod, &QDateEdit::dateChanged, this, [this] { RefreshDefinitionDetails(); });
    connect(DTdo, &QDateEdit::dateChanged, this, [this] { RefreshDefinitionDetails(); });
    connect(Bzmiil, &QPushButton::clicked, this, [this] { BzmiilClick(); });
    connect(Bzmice, &QPushButton::clicked, this, [this] { BzmiceClick(); });
    connect(Bzmi, &QPushButton::clicked, this, [this] { BzmiClick(); });
    connect(Lzam, &TLinkLabel::LinkClicked, this, [this] { PanK->hide(); });
    connect(Bdruser, &QPushButton::clicked, this, [this] { OperationClick("DRUS"); });
    connect(DBGf, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        const QString id = ModelF->Id(i.row());
        if (id.isEmpty()) return;
        PrintSalesDocument(id);
    });
    // The client list of the filter, once per form life, on its first drop-down.
    static_cast<TDropDownCombo*>(CBkl)->BeforePopup = [this] {
        // More than the blank entry means the list was already read. After a failed or empty read
        // only the blank one is there, so the next drop-down tries again.
        if (CBkl->count() > 1) return;
        BusyCursor busy;
        // Clearing the combo also drops the text typed into it, so it is kept here and put back
        // after the fill, whether or not the query succeeded.
        const QString typed = CBkl->currentText();
        CBkl->clear();
        CBkl->addItem("");
        TDataSet ds;
        if (OpenQuery(ds, "SELECT DISTINCT Alias FROM " + Tab("klienci") +
                              " WHERE Anul <> 'T' ORDER BY Alias"))
            for (; !ds.Eof(); ds.Next()) CBkl->addItem(ds.Str("Alias"));
        CBkl->setEditText(typed);
    };
}

void TFCyklF::LoadList() {
    const TDefinitionQuery q = DefinitionListSql(CBkl->currentText().trimmed(), CBnzak->isChecked(),
                                                 CBst->currentIndex(), CBidx->currentIndex(),
                                                 QDate::currentDate());
    BusyCursor busy;
    Model->SetQuery(q.sql, q.params);
    // Sort order to the column it sorts by: order 1, last issue, marks column 2. The clamp keeps
    // the index inside the four entries even when the combo has no current item and answers -1.
    static const int marked[] = {0, 2, 4, 5};
    Model->SetMarkedColumn(marked[std::clamp(CBidx->currentIndex(), 0, 3)]);
    Model->CountAfterPaint([this](qint64 n) {
        setWindowTitle("Definicje Faktur Cyklicznych [" + TSqlRowModel::CountText(n) + "]");
    }, -1);
}

// Empty unless the current entry is also selected. ShowDefinition selects one only for individual
// lines, so for common lines this stays empty until the user picks somebody.
QString TFCyklF::Recipient() const {
    const QListWidgetItem* item = LVk->currentItem();
    return item && item->isSelected() ? item->text() : QString();
}

void TFCyklF::ShowDefinition() {
    const int row = CurrentRow();
    // Clearing the list and setting its row would raise currentItemChanged and read the lines once
    // more each time. The blocker lasts to the end of the method, and the single read is the call
    // at the bottom.
    const QSignalBlocker block(LVk);
    LVk->clear();
    const bool individual = row >= 0 && Model->Value(row, "N0").toInt() > 0;
    if (row >= 0) LVk->addItems(SplitRecipients(Model->Value(row, "Inf").toString()));
    Lodb->setText("Odbiorcy (" + QString::number(LVk->count()) + ")");
    // Set once: a label's new text lays the window out.
    QString lines = "Pozycje na fakturze";
    if (individual && LVk->count() > 0) {
        LVk->setCurrentRow(0);
        lines += " [ " + LVk->item(0)->text() + " ]";
    }
    Lpoz->setText(lines);
    // A recipient's own quantity and price exist only for individual lines, so the change buttons
    // are hidden for common ones.
    Bzmiil->setVisible(individual);
    Bzmice->setVisible(individual);
    RefreshDefinitionDetails();
}

// Fills only the visible tab: invoices on tab 1, otherwise the lines with the recipient's values
// laid over them. Without a selected definition both are emptied.
void TFCyklF::RefreshDefinitionDetails() {
    const int row = CurrentRow();
    const QString id = CurrentId();
    if (row < 0 || id.isEmpty()) {
        SG->setRowCount(1);
        // One row of empty cells stands for "nothing to show"; ChangeRecipientValue recognises it
        // by the empty first cell and does nothing.
        for (int c = 0; c < SG->columnCount(); ++c) SG->setItem(0, c, new QTableWidgetItem);
        ModelF->Clear();
        return;
    }
    BusyCursor busy;
    if (PageC->currentIndex() == 1) {
        // Most invoices carry no definition and no offer, so the statistics of both links make
        // a plain equality look like a read of every invoice (the OR then walks them all): a
        // closed range on the same value is looked up in each index.
        ModelF->SetQuery("SELECT * FROM " + Tab("faktury") +
                             " WHERE ((Defn >= ? AND Defn <= ?) OR (RejOF >= ? AND RejOF <= ?))"
                             " AND Anul <> 'T' ORDER BY ID DESC",
                         {id, id, id, id});
        return;
    }
    SG->setRowCount(0);
    // The lines are read for everybody; the recipient condition added below sits inside the inner
    // bracket and narrows only the recipients' own rows. Without a recipient the rows of all of
    // them are read.
    QString sql = "SELECT * FROM " + Tab("fakturycyk") +
                  " WHERE IDk = ? AND Anul <> 'T' AND (Nr = 1 OR (Nr = 2";
    QVariantList params{id};
    const QString recipient = Recipient();
    if (!recipient.isEmpty()) {
        sql += " AND Alias = ?";
        params << recipient;
    }
    // Ordering by Nr first is required: each line must already be in the grid when an own row
    // looks for it, or that row would be skipped.
    sql += ")) ORDER BY Nr, ID";
    TDataSet ds;
    const bool opened = OpenQuery(ds, sql, params);
    auto set = [this](int r, int c, const QString& text) {
        auto* item = new QTableWidgetItem(text);
        if (c >= 1 && c <= 3) item->setTextAlignment(int(kRight));
        SG->setItem(r, c, item);
    };
    for (; opened && !ds.Eof(); ds.Next()) {
        if (ds.Int("Nr") == 1) {
            const int r = SG->rowCount();
            SG->insertRow(r);
            const QString code = ds.Str("Nazw");
            set(r, 0, code.isEmpty() ? ds.Str("Inf") : code + "\n" + ds.Str("Inf"));
            set(r, 1, FormatQuantity(ds.Field("N0")));
            set(r, 2, FormatSalePrice(ds.Field("N1")));
            set(r, 3, FormatSalePrice(ds.Field("N2")));
            set(r, 4, ds.Str("BankN"));
            set(r, 5, "");
            set(r, 6, ds.Str("IDk"));
            set(r, 7, ds.Str("ID"));
            set(r, 8, "1");
            continue;
        }
        // Finds the line by comparing NrR with hidden column 7. Once laid over, column 7 holds the
        // own row's ID, so a second own row of the same line finds no match and is skipped: the
        // one with the lowest ID is shown.
        int target = -1;
        for (int r = 0; r < SG->rowCount(); ++r)
            if (SG->item(r, 7) && SG->item(r, 7)->text() == ds.Str("NrR")) target = r;
        if (target < 0) continue;
        set(target, 1, FormatQuantity(ds.Field("N0")));
        set(target, 2, FormatSalePrice(ds.Field("N1")));
        set(target, 3, FormatSalePrice(ds.Field("N2")));
        set(target, 5, ds.Str("Dwy").isEmpty() ? QString() : StoredDateToLongText(ds.Str("Dwy")));
        set(target, 6, ds.Str("NrR"));
        set(target, 7, ds.Str("ID"));
        set(target, 8, "2");
    }
    if (!opened || ds.Failed()) {
        // Lines read in part would show a line without the recipient's own values, and a change
        // of it would add a second row of them: the grid shows none.
        SG->setRowCount(0);
        // No message while the application is closing, when a read may be cut short.
        if (AppClosing != "T") ShowNotice("Nie odczytano pozycji definicji\n\n" + LastExecError);
    }
    if (SG->rowCount() == 0) {
        SG->setRowCount(1);
        for (int c = 0; c < SG->columnCount(); ++c) SG->setItem(0, c, new QTableWidgetItem);
    }
}

// Changes the quantity (true) or the price (false) of the current grid row for the selected
// recipient. The row's ID and kind come from the hidden cells, ChangeRecipientLine writes, and the
// cells are then patched from its result without reading the definition again.
void TFCyklF::ChangeRecipientValue(bool quantity) {
    const int r = SG->currentRow();
    auto cell = [this, r](int c) { return SG->item(r, c) ? SG->item(r, c)->text() : QString(); };
    if (r < 0 || cell(0).isEmpty()) return;
    const QString prompt = StripHtmlTags(cell(0));
    const int row = CurrentRow();
    const QString basis = row >= 0 ? Model->Value(row, "NB").toString() : QString("N");
    TRecipientChange c;
    c.rowId = cell(7);
    // Kind 2 edits the own row already shown; anything else makes a new one from the line.
    c.rowKind = cell(8) == "2" ? 2 : 1;
    // May be empty; ChangeRecipientLine then refuses and its text is shown below.
    c.recipient = Recipient();
    // Any basis other than "N" counts as gross, and both the prompt and the prefilled price follow
    // it.
    c.basis = basis == "N" ? "N" : "B";
    if (quantity) {
        const auto value = InputBox("Zmień ilość", prompt, cell(1));
        // A cancelled prompt ends here with nothing written.
        if (!value) return;
        c.qty = VariantToFloat(*value);
    } else {
        const bool gross = c.basis == "B";
        const auto value = InputBox(QString("Zmień cenę ") + (gross ? "brutto" : "netto"), prompt,
                                    gross ? cell(3) : cell(2));
        if (!value) return;
        c.price = VariantToFloat(*value);
    }
    const TRecipientChangeResult res = ChangeRecipientLine(c);
    if (!res) {
        // A failure with no text means the row named no longer exists: nothing was written, and
        // the cells stay as they were.
        if (!res.error.isEmpty()) ShowNotice(res.error);
        return;
    }
    // The new row ID and kind "2" matter most. A first change on a line creates the own row; with
    // these cells set, the next change edits that same row instead of adding another.
    auto set = [this, r](int col, const QString& text) { SG->setItem(r, col, new QTableWidgetItem(text)); };
    set(1, FormatQuantity(res.qty));
    set(2, FormatSalePrice(res.net));
    set(3, FormatSalePrice(res.gross));
    set(5, StoredDateToLongText(DateToStoredText(QDate::currentDate())));
    set(7, res.rowId);
    set(8, "2");
}

void TFCyklF::BzmiilClick() { ChangeRecipientValue(true); }
void TFCyklF::BzmiceClick() { ChangeRecipientValue(false); }

// Works on every definition, not just the filtered or selected ones. The panel closes and the list
// reloads after a failure as well.
void TFCyklF::BzmiClick() {
    if (SwapDefinitionAccounts(Eb->text(), Ek->text()))
        ShowNotice("Konta zostały zamienione");
    else
        ShowNotice(LastExecError);
    PanK->hide();
    Refresh();
}

// Mode "N" opens the editor for a new definition and needs RightS2; "E" opens the selected one and
// needs RightS3, and ends quietly when nothing is selected.
void TFCyklF::EditDefinition(const QString& mode) {
    const QString id = CurrentId();
    if (mode == "E" && id.isEmpty()) return;
    if (mode == "N" ? !HasRight(RightS2) : !HasRight(RightS3)) return;
    QDialog* editor = EnsureForm("TFCyklFAdd");
    if (!editor) return ShowNotice(NotAvailableText("DOD"));
    // Fields are set by name, so renaming one in the editor goes unnoticed by the compiler here.
    // The ID is passed only for an edit.
    SetField(editor, "OpenMode", mode);
    if (mode == "E") SetField(editor, "DefinitionID", id);
    if (ShowModal(editor) == QDialog::Accepted) Refresh();
}

// Selection, restricted user and right are checked before the question, which defaults to No. The
// list is reloaded even when the delete failed, so it shows what the table holds.
void TFCyklF::DeleteDefinitionClick() {
    const QString id = CurrentId();
    if (id.isEmpty()) return;
    if (RestrictedUser) return ShowNotice("Nie masz uprawnień");
    if (!HasRight(RightS4)) return;
    if (AskYesNoDefaultNo("Usunąć definicję faktury ?") != mrYes) return;
    if (!DeleteDefinition(id)) ShowErrorBox("Błąd", LastExecError);
    Refresh();
}

// When the window is open for picking, the base class handles the chosen row; otherwise the row
// opens in the editor.
void TFCyklF::DefaultAction(const QString& id) {
    if (PickMode) return TListWindow::DefaultAction(id);
    EditDefinition("E");
}

// Common entry for the operation codes, also called by the batch-print button with "DRUS". A code
// not listed here gets the not-available notice.
void TFCyklF::OperationClick(const QString& code) {
    if (code == "DOD") return EditDefinition("N");
    if (code == "EDY") return EditDefinition("E");
    if (code == "USU") return DeleteDefinitionClick();
    if (code == "NOWAFAK") return IssueFromDefinition();
    if (code == "KB") return PanK->show();
    if (code == "DRUS") {
        QDialog* batch = EnsureForm("TFSerDrukFakt");
        if (!batch) return ShowNotice(NotAvailableText("DRUS"));
        ShowModal(batch);
        return;
    }
    ShowNotice(NotAvailableText(code));
}

void TFCyklF::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F5) {
        event->accept();
        return EditDefinition("N");
    }
    TListWindow::keyPressEvent(event);
}

// Questions and checks come first, then the rights, the dialog and RunIssue. Only the first
// question uses the grid's values; the later checks use the header read afresh from the table.
void TFCyklF::IssueFromDefinition() {
    const int row = CurrentRow();
    const QString id = CurrentId();
    const QString today = DateToStoredText(QDate::currentDate());
    const QString dnext = row >= 0 ? Model->Value(row, "Dnext").toString() : QString();
    // "yyyyMMdd" texts sort like the dates they hold. Without a selected row the date is empty and
    // never later than today, so the question is skipped and the notice below appears.
    if (dnext > today &&
        AskYesNoDefaultNo("Data wystawienia jest póżniejsza od bieżącej daty\n\nCzy mimo tego "
                          "wystawić faktury ?") != mrYes)
        return;
    if (id.isEmpty())
        return ShowNotice("Wybierz definicję na podstawie której chcesz wystawić fakturę");
    TRecurringHeader h;
    bool failed = false;
    // `failed` separates a database error from a definition that is no longer there.
    if (!LoadDefinitionHeader(id, h, &failed))
        return failed ? ShowErrorBox("Błąd", LastExecError)
                      : ShowNotice("Nie znaleziono definicji");
    // The value is the gross total of the live lines, so a definition whose lines come to zero is
    // refused as well as one without lines.
    if (h.Wart == 0) return ShowNotice("Brak pozycji do zdefiniowanej faktury");
    // An empty end date means no end and must be excluded first, because an empty text sorts
    // before any date. An end equal to the next date still allows issuing.
    if (!h.Drozl.isEmpty() && h.Drozl < h.Dnext)
        return ShowNotice("Definicja kończy się z dniem " + StoredDateToLongText(h.Drozl) +
                          " faktury nie powinny być już wystawine");
    if (!HasRight(RightS2)) return;
    auto* dialog = EnsureForm<TFCyklWyst>();
    if (!dialog) return ShowNotice(NotAvailableText("NOWAFAK"));
    QList<TIssueRecipient> recipients;
    // The flag tells the plan whether payment goes to the recipients' sub-accounts.
    if (!PlanRecipients(h, h.WSK == "SUB", recipients)) return ShowErrorBox("Błąd", LastExecError);
    dialog->Prepare(h, recipients);
    if (ShowModal(dialog) != QDialog::Accepted) return;
    RunIssue(dialog->Batch(), dialog->CBp->isChecked(), dialog->DTPp->date(),
             dialog->CBser->isChecked());
}

// Issues the batch, reports the outcome, offers batch printing of the new numbers and reloads the
// list. The result also goes back to the caller.
TIssueResult TFCyklF::RunIssue(const TIssueBatch& batch, bool reminder, const QDate& reminderDate,
                               bool batchPrint) {
    TIssueResult r;
    // The reminder stands apart from the invoices: failing to add it is reported but does not stop
    // the issue, and answering No to the date question below does not remove it.
    if (reminder) {
        const TCrmOutcome added = AddReminderRecord(DateToStoredText(reminderDate) + "0600",
                                                    "Wystawić faktury cylkiczne",
                                                    "Faktury Cykliczne");
        if (!added.ok) ShowErrorBox("Błąd", added.error);
    }
    if (batch.issueDate > QDate::currentDate() &&
        AskYesNoDefaultNo("Data Wystawienia " + batch.issueDate.toString("dd MMM yyyy") +
                          " jest póżniejsza niż data bieżąca. Wystawić faktury z taką datą ?") !=
            mrYes)
        return r;
    {
        // The enclosing block destroys the progress window before the messages below appear.
        TProgressWindow progress(this, "Wystawianie faktur");
        r = IssueRecurringInvoices(batch, [&](int done, int total) {
            // Step's answer goes back to the issuing routine. The percentage is whole-number
            // division, 3 of 8 giving 37, and a total of zero counts as 100 rather than dividing
            // by it.
            return progress.Step("Faktura " + QString::number(done) + " z " +
                                     QString::number(total),
                                 total > 0 ? done * 100 / total : 100);
        });
    }
    for (const QString& alias : r.missing) ShowNotice(MissingClientText(alias));
    // An error takes precedence over a cancel. The count is added when some invoices were issued
    // before it, so the user knows that part of the batch exists.
    if (!r.error.isEmpty()) {
        ShowErrorBox("Błąd", r.error + (r.issued > 0 ? "\n\n" + IssuedCountText(r.issued)
                                                      : QString()));
    } else if (!r.cancelled) {
        ShowNotice(IssuedCountText(r.issued));
    } else {
        ShowNotice("Przerwano: " + IssuedCountText(r.issued));
    }
    // Depends on a first number, not on success, so after an error or a cancel the invoices
    // already issued can still be printed. The form gets the register and the range from first to
    // last number.
    if (batchPrint && !r.firstNr.isEmpty()) {
        QDialog* batchForm = EnsureForm("TFSerDrukFakt");
        if (!batchForm) {
            ShowNotice(NotAvailableText("DRUS"));
        } else {
            SetField(batchForm, "Register", batch.Rej);
            SetField(batchForm, "NumberFrom", r.firstNr);
            SetField(batchForm, "NumberTo", r.lastNr);
            SetField(batchForm, "ListAtOnce", "T");
            ShowModal(batchForm);
        }
    }
    Refresh();
    return r;
}

}  // namespace trovela
