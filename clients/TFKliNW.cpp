/*
 * Lets the user choose one client: a query built from the search tab and the group fills a paged
 * grid, typed text only moves the cursor, and ticks mark the candidates. Ticks are held as client
 * ids, not row numbers, so they outlast a reload: ticked_ lists the chosen ones or, with
 * allTicked_ set, unticked_ lists the exceptions. Changes of tab or group go through Load, which
 * rebuilds query_, and the search and the pick then work on that same query. The pick narrows the
 * ticks to one client, stores it as the chosen client and only then accepts the dialog.
 */
#include "clients/TFKliNW.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "clients/ClientListCommon.h"
#include "clients/ClientRecord.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Texts.h"
#include "core/Ui.h"
#include "core/UiHelpers.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

// The position of a caption is the tab index that ColumnOfTab and RowHolds look up and that
// ClientPickerQuery receives, so a new or moved tab means changing those tables too.
const char* const SearchTabs[] = {"Nazwa pełna  ", "Nazwa krótka  ", "NIP  ",
                                  "Miejsc.  ",     "Adres  ",        "W notatce  "};
const char* const AllGroups = "--> Wszyscy";

// The grid column each tab searches and marks: the full name is column 2, the short name 1.
int ColumnOfTab(int tab) {
    // The note has no grid column, hence -1 for tab 5. The clamp turns the -1 of a tab bar without
    // a current tab into tab 0.
    static const int columns[] = {2, 1, 3, 4, 5, -1};
    return columns[std::clamp(tab, 0, 5)];
}

// The typed text against a loaded row, as PickerSearchCondition asks it of the database.
bool RowHolds(const TSqlRow& row, int tab, const QString& text) {
    static const char* const fields[] = {"Nazw", "Alias", "NIP", "Mias", "Ulic", "notk"};
    const QString value = row.Str(fields[std::clamp(tab, 0, 5)]);
    // Short name, NIP and town must begin with the text; full name, address and note may hold it
    // anywhere. "war" finds the town "Warszawa" but not "Nowa Warka", while the address "Nowa
    // Warszawska" does match. An empty text matches every row, so a cleared box leads back to the
    // first one.
    const bool fromStart = tab >= 1 && tab <= 3;
    return fromStart ? value.startsWith(text, Qt::CaseInsensitive)
                     : value.contains(text, Qt::CaseInsensitive);
}

}  // namespace

// Builds the controls first and connects the signals last, so filling the tabs and the group list
// starts no loading. The first read comes from showEvent.
TFKliNW::TFKliNW(QWidget* parent) : QDialog(parent) {
    setObjectName("TFKliNW");
    setWindowTitle("Klienci");
    resize(1000, 640);
    auto* body = new QVBoxLayout(this);
    Lh = new QLabel(" Wybierz Klienta", this);
    Lh->setObjectName("Lh");
    QFont f = Lh->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    Lh->setFont(f);
    body->addWidget(Lh);

    PageSz = new QTabBar(this);
    PageSz->setObjectName("PageSz");
    for (const char* t : SearchTabs) PageSz->addTab(QString::fromUtf8(t));
    body->addWidget(PageSz);
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel("Szukaj :", this));
    Esz = new QLineEdit(this);
    Esz->setObjectName("Esz");
    Esz->setMinimumWidth(240);
    bar->addWidget(Esz);
    bar->addStretch(1);
    HTMLabel1 = new TLinkLabel(
        HtmlLink("Z", "zaznacz") + " / " + HtmlLink("O", "odznacz") + " wszystkie", this);
    HTMLabel1->setObjectName("HTMLabel1");
    bar->addWidget(HTMLabel1);
    bar->addWidget(new QLabel("wszystkich", this));
    Lf = new QLabel("0", this);
    Lf->setObjectName("Lf");
    bar->addWidget(Lf);
    bar->addWidget(new QLabel("wybranych", this));
    Lw = new QLabel("0", this);
    Lw->setObjectName("Lw");
    bar->addWidget(Lw);
    body->addLayout(bar);

    auto* middle = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel("Filtruj po grupie", this));
    LBg = new QListWidget(this);
    LBg->setObjectName("LBg");
    LBg->setFixedWidth(150);
    left->addWidget(LBg);
    // Hidden store of the group that Load reads. LBg, the visible list, is filled from its
    // entries, and FilterGroup finds the clicked text again in here.
    CBgr = new QComboBox(this);
    CBgr->setObjectName("CBgr");
    CBgr->hide();
    middle->addLayout(left);

    Model = new TSqlRowModel(this);
    // Other code uses these columns by position: 0 is the tick box that ClickRow turns over, 1 to
    // 5 are named by ColumnOfTab and 2 is stretched below. The tick is not part of the row but
    // asked of IsTicked, which is why UpdateCounts has to repaint the grid.
    Model->SetColumns({
        {.caption = "",
         .width = 22,
         .align = Qt::AlignCenter,
         .text = [this](const TSqlRow& row) { return IsTicked(row.Id()) ? "☑" : "☐"; }},
        {.field = "Alias", .caption = "Nazwa krótka", .width = 130},
        {.field = "Nazw", .caption = "Nazwa pełna", .width = 260},
        {.field = "NIP", .caption = "NIP", .width = 95},
        {.field = "Mias", .caption = "Miejscowość", .width = 110},
        {.field = "Ulic", .caption = "Adres", .width = 150},
        {.field = "Gr", .caption = "Grupa", .width = 80},
    });
    SG = new QTableView(this);
    SG->setObjectName("SG");
    SG->setModel(Model);
    SG->setSelectionBehavior(QAbstractItemView::SelectRows);
    SG->setSelectionMode(QAbstractItemView::SingleSelection);
    SG->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SG->setAlternatingRowColors(true);
    SG->setWordWrap(false);
    SG->verticalHeader()->hide();
    ApplyGridColumns(SG, Model->Columns());
    // The full name takes what the other columns leave.
    SG->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    middle->addWidget(SG, 1);

    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel("Klient", this));
    HLB = new TKeptSizeLabel(this);
    HLB->setObjectName("HLB");
    HLB->setTextFormat(Qt::RichText);
    HLB->setWordWrap(true);
    HLB->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    HLB->setFixedWidth(220);
    connect(HLB, &QLabel::linkActivated, this, [](const QString& link) { LStart(link); });
    right->addWidget(HLB, 1);
    middle->addLayout(right);
    body->addLayout(middle, 1);

    auto* buttons = new QHBoxLayout;
    Bdod = new QPushButton("Dodaj nowego klienta", this);
    Bdod->setObjectName("Bdod");
    buttons->addWidget(Bdod);
    buttons->addStretch(1);
    Bwyb = new QPushButton("Wybierz zaznaczone pozycje", this);
    Bwyb->setObjectName("Bwyb");
    Bkon = new QPushButton("   Zakończ", this);
    Bkon->setObjectName("Bkon");
    buttons->addWidget(Bwyb);
    buttons->addWidget(Bkon);
    // A focused auto-default button would take Enter for itself; here Enter belongs to
    // keyPressEvent, which picks the highlighted client.
    for (QPushButton* b : {Bdod, Bwyb, Bkon}) b->setAutoDefault(false);
    body->addLayout(buttons);

    // The group lists.
    if (dane)
        dane->FillDictionaryCombo(CBgr, "GK", AllGroups, true);
    else
        CBgr->addItem(AllGroups);
    CBgr->setCurrentIndex(0);
    // The first entry comes from the constant and the loop copies the rest from index 1. Without
    // dane the combo holds one entry, so the loop adds nothing.
    LBg->addItem(AllGroups);
    for (int i = 1; i < CBgr->count(); ++i) LBg->addItem(CBgr->itemText(i));

    searchTimer_ = new QTimer(this);
    searchTimer_->setSingleShot(true);
    connect(searchTimer_, &QTimer::timeout, this, &TFKliNW::RunSearch);
    connect(Esz, &QLineEdit::textChanged, this, [this](const QString& text) {
        QPalette p = Esz->palette();
        p.setColor(QPalette::Base, text.isEmpty() ? QApplication::palette(Esz).color(QPalette::Base)
                                                  : DelphiColour(0xCCFFCC));
        Esz->setPalette(p);
        // Starting a running timer again resets it, so the search waits for a pause: three letters
        // typed 100 ms apart cause one search, 300 ms after the last.
        searchTimer_->start(300);
    });
    connect(PageSz, &QTabBar::currentChanged, this, &TFKliNW::TabChanged);
    connect(LBg, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { FilterGroup(item->text()); });
    // The link code Z ticks everything; the other link, O, clears all ticks.
    connect(HTMLabel1, &TLinkLabel::LinkClicked, this,
            [this](const QString& code) { TickAll(code == "Z"); });
    connect(SG, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& i) { ClickRow(i.row(), i.column()); });
    // The click before it has already gone through ClickRow, and in the tick column that may have
    // just removed the tick. The row is therefore ticked explicitly, in whichever set is in use,
    // before BwybClick looks for ticked clients.
    connect(SG, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
        if (!i.isValid()) return;
        const QString id = Model->Id(i.row());
        if (id.isEmpty()) return;
        if (allTicked_)
            unticked_.remove(id);
        else
            ticked_.insert(id);
        UpdateCounts();
        BwybClick();
    });
    // The selection model comes with setModel and would be replaced by another setModel call, so
    // this connection has to follow it.
    connect(SG->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TFKliNW::RowChanged);
    connect(Bwyb, &QPushButton::clicked, this, &TFKliNW::BwybClick);
    connect(Bdod, &QPushButton::clicked, this, &TFKliNW::BdodClick);
    connect(Bkon, &QPushButton::clicked, this, &QDialog::reject);
}

TFKliNW::~TFKliNW() = default;

int TFKliNW::CurrentRow() const {
    const QModelIndex i = SG->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void TFKliNW::SelectRow(int row) {
    // A row outside the loaded range is ignored. Load relies on this when it selects row 0 of a
    // list that may be empty.
    if (row < 0 || row >= Model->rowCount()) return;
    const QModelIndex i = Model->index(row, 1);
    SG->selectionModel()->setCurrentIndex(
        i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    SG->scrollTo(i);
}

// ---- Loading --------------------------------------------------------------------------------

void TFKliNW::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. They must not clear the search or read the list again.
    if (event->spontaneous()) return;
    {
        // With signals blocked, clearing the box does not start the search timer. The handler that
        // colours the box does not run either, so the palette is reset by hand.
        const QSignalBlocker block(Esz);
        Esz->clear();
        Esz->setPalette(QApplication::palette(Esz));
    }
    // The list is read on every showing; a changed number of clients also drops the ticks.
    Load(ClientCount == LoadedCount);
    Esz->setFocus();
}

void TFKliNW::Load(bool keepTicks) {
    BusyCursor busy;
    searchTimer_->stop();
    if (!keepTicks) TickAll(false);
    // An entry beginning with "-->" stands for no filter and becomes an empty group.
    const QString group = CBgr->currentText().startsWith("-->") ? QString() : CBgr->currentText();
    // Taken before SetQuery replaces the rows, so that the cursor can return to the same client
    // afterwards.
    const QString current = Model->Id(CurrentRow());
    query_ = ClientPickerQuery(PageSz->currentIndex(), group);
    Model->SetQuery(query_.Select(), query_.params);
    Model->SetMarkedColumn(ColumnOfTab(PageSz->currentIndex()));
    // A negative total is taken as 0, and without a query nothing is counted. TickedCount
    // subtracts from this number when all are ticked.
    listed_ = Model->Sql().isEmpty() ? 0 : std::max<qint64>(Model->TotalCount(), 0);
    Lf->setText(QString::number(listed_));
    // The value only grows: after a full list of 500, a group of 40 leaves it at 500, so filtering
    // does not make the next showing drop the ticks.
    if (listed_ > LoadedCount) LoadedCount = int(listed_);
    UpdateCounts();
    // The former client is tried first, then the first row. If there is still no current row the
    // list is empty, and RowChanged is called directly to clear the summary.
    if (!current.isEmpty()) ShowRow(current);
    if (CurrentRow() < 0) SelectRow(0);
    if (CurrentRow() < 0) RowChanged();
}

void TFKliNW::ShowRow(const QString& id) {
    // Rows already read are searched first; only when the id is not among them is ShowClientRow
    // asked, with the current query. A negative result leaves the cursor where it is.
    int r = Model->RowOfId(id, Model->rowCount());
    if (r < 0) {
        r = ShowClientRow(Model, query_, id);
    }
    if (r >= 0) SelectRow(r);
}

void TFKliNW::TabChanged() {
    {
        // The text belonged to the former tab. Blocking the signal keeps it from starting a
        // search, since the list is loaded right below anyway.
        const QSignalBlocker block(Esz);
        Esz->clear();
        Esz->setPalette(QApplication::palette(Esz));
    }
    Load(true);
}

void TFKliNW::FilterGroup(const QString& group) {
    // A name the combo does not hold falls back to entry 0, which shows all clients.
    const int i = ComboIndexOf(CBgr, group);
    CBgr->setCurrentIndex(i < 0 ? 0 : i);
    Load(true);
}

// ---- Search ---------------------------------------------------------------------------------

void TFKliNW::RunSearch() {
    searchTimer_->stop();
    // Without a query there are no rows to look through and query_ is not yet built, so the list
    // is loaded first.
    if (Model->Sql().isEmpty()) Load(true);
    const int tab = PageSz->currentIndex();
    const QString text = Esz->text();
    // Among the rows read from the top; past the first row not read (after a far row was shown)
    // the database finds the first match.
    int r = Model->LocateIf([tab, &text](const TSqlRow& row) { return RowHolds(row, tab, text); },
                            Model->rowCount());
    // At the end of the data the rows in memory are the whole list and a miss is final. Otherwise
    // the match may lie further down.
    if (r < 0 && !Model->AtEnd()) {
        r = ShowFirstMatchingClient(Model, query_, PickerSearchCondition(tab, text));
    }
    if (r >= 0) SelectRow(r);
}

void TFKliNW::RowChanged() {
    const int r = CurrentRow();
    HLB->setText(r < 0 ? QString() : ClientPickerSummary(Model->Row(r)));
}

// ---- Ticks ----------------------------------------------------------------------------------

bool TFKliNW::IsTicked(const QString& id) const {
    // An empty id must be refused first: with allTicked_ set it would count as ticked simply
    // because it is not among the exceptions.
    if (id.isEmpty()) return false;
    return allTicked_ ? !unticked_.contains(id) : ticked_.contains(id);
}

int TFKliNW::TickedCount() const {
    if (!allTicked_) return int(ticked_.size());
    // With 120 clients listed and 3 exceptions the count is 117. The exceptions may belong to
    // clients the group filter now hides, say 5 of them against 2 listed, so the result is kept
    // from going below 0.
    return std::max<int>(0, int(listed_) - int(unticked_.size()));
}

void TFKliNW::UpdateCounts() {
    Lw->setText(QString::number(TickedCount()));
    SG->viewport()->update();
}

void TFKliNW::ClickRow(int row, int column) {
    const QString id = Model->Id(row);
    if (id.isEmpty()) return;
    if (column == 0) {
        if (allTicked_) {
            // remove reports whether the id was there, so one call both tests and clears it; only
            // when nothing was removed is the id added. The branch below does the same with the
            // other set.
            if (!unticked_.remove(id)) unticked_.insert(id);
        } else if (!ticked_.remove(id)) {
            ticked_.insert(id);
        }
    } else {
        allTicked_ = false;
        unticked_.clear();
        ticked_ = {id};
    }
    UpdateCounts();
}

void TFKliNW::TickAll(bool tick) {
    // Ticking all stores a flag rather than ids, so no row has to be read. The flag also covers
    // clients that appear after a later change of group.
    allTicked_ = tick;
    ticked_.clear();
    unticked_.clear();
    UpdateCounts();
}

QString TFKliNW::LastTickedId() const {
    // The list is read backwards, so its last ticked client becomes the first hit. ID decides
    // between rows with equal order values.
    const QString reverse = " ORDER BY " + query_.orderColumn + " DESC, ID DESC";
    const QString from = " FROM " + Tab("klienci") + query_.where;
    if (allTicked_) {
        // One row more than there are exceptions is enough: with 3 exceptions, at worst the first
        // 3 of 4 rows are excluded and the fourth is ticked.
        TDataSet ds;
        if (!OpenQuery(
                ds, "SELECT TOP " + QString::number(unticked_.size() + 1) + " ID" + from + reverse,
                query_.params))
            return {};
        for (; !ds.Eof(); ds.Next())
            if (!unticked_.contains(ds.Str("ID"))) return ds.Str("ID");
        return {};
    }
    if (ticked_.isEmpty()) return {};
    if (ticked_.size() <= 200) {
        QStringList marks;
        // The parameters of the list's own condition come first because query_.where stands before
        // the IN list in the text. The set has no fixed order, which does no harm as the database
        // sorts.
        QVariantList params = query_.params;
        for (const QString& id : ticked_) {
            marks << "?";
            params << id;
        }
        TDataSet ds;
        if (!OpenQuery(ds,
                       "SELECT TOP 1 ID" + from + " AND ID IN (" + marks.join(",") + ")" + reverse,
                       params) ||
            ds.Eof())
            return {};
        return ds.Str("ID");
    }
    QString last;
    // Above 200 ids the list is walked in its own order instead. Each hit overwrites the one
    // before, so the last ticked row remains.
    Model->ForEachRow([&](const TSqlRow& row) {
        if (ticked_.contains(row.Id())) last = row.Id();
        return true;
    });
    return last;
}

bool TFKliNW::TickedClientsGone() const {
    // Unlike LastTickedId this ignores the group filter and asks about live clients as a whole.
    // The caller has to make sure that ticked_ is not empty, because an empty IN list is not valid
    // SQL.
    QStringList marks;
    QVariantList params;
    for (const QString& id : ticked_) {
        marks << "?";
        params << id;
    }
    // More ids than this are not checked, and the answer is that they are not gone, which leaves
    // the form open without a notice.
    if (marks.size() > 200) return false;
    const QVariant n = QueryValue("SELECT COUNT(*) FROM " + Tab("klienci") +
                                      " WHERE Anul<>'T' AND ID IN (" + marks.join(",") + ")",
                                  params);
    // A failed query gives no valid value and counts as not gone, so a database error is not
    // reported as vanished clients.
    return n.isValid() && VariantToInt(n) == 0;
}

// ---- Pick and add ---------------------------------------------------------------------------

void TFKliNW::BwybClick() {
    const QString id = LastTickedId();
    if (id.isEmpty()) {
        // Ticked clients that are all gone meanwhile are reported; ticks of clients the group
        // filter hides just leave the form open.
        if (!allTicked_ && !ticked_.isEmpty() && TickedClientsGone()) {
            ShowNotice(ClientVanishedText());
            ticked_.clear();
            Load(true);
        }
        return;
    }
    TClientRecord r;
    if (!LoadClientRecord(id, r) || r.ID.isEmpty()) {
        // Never an OK without a client: the list is read again instead.
        ShowNotice(ClientVanishedText());
        ticked_.remove(id);
        Load(true);
        return;
    }
    // The chosen-client values have to be in place before accept, because the caller reads them as
    // soon as the dialog returns OK.
    SetChosenClientFromChooser(r, ClientChooser::Picker);
    accept();
}

void TFKliNW::EnterPick() {
    const QString id = Model->Id(CurrentRow());
    if (id.isEmpty()) return;
    // Enter picks the highlighted client whatever was ticked before: the ticks are cut down to
    // this one, so BwybClick can find no other.
    allTicked_ = false;
    unticked_.clear();
    ticked_ = {id};
    UpdateCounts();
    BwybClick();
}

void TFKliNW::BdodClick() {
    if (!HasRight(RightKL2, "T")) return;
    const std::optional<QString> added = AddClientOnFullCard();
    if (!added) return;
    // An unset result means there is nothing to show; a set but empty one means the id has to be
    // taken from ChosenClientID.
    const QString id = added->isEmpty() ? ChosenClientID : *added;
    Load(true);
    ShowRow(id);
}

void TFKliNW::keyPressEvent(QKeyEvent* event) {
    const bool plain = event->modifiers() == Qt::NoModifier;
    if (plain && (event->key() == Qt::Key_F5 || event->key() == Qt::Key_Insert)) {
        BdodClick();
        return;
    }
    if (plain && (event->key() == Qt::Key_F3 || event->key() == Qt::Key_Delete)) {
        Esz->setFocus();
        return;
    }
    // From another control the first arrow key only brings the focus to the grid and moves no row.
    // Once the grid has the focus it handles the arrows itself.
    if (plain && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) && !SG->hasFocus()) {
        SG->setFocus();
        return;
    }
    // Handled before QDialog sees the key, whose own Enter handling would look for a default
    // button.
    if (IsEnterKey(event)) {
        EnterPick();
        return;
    }
    if (plain && event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace trovela
