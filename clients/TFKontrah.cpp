/*
 * Shows the maximised client list with search tabs, filters, an operations panel and detail pages,
 * all added to the layout that TClientListWindow provides. LoadList reads the controls into one
 * filter and keeps the resulting query in lastQuery_, which the cursor search uses again. A change
 * of row updates the summary and fills only the detail page in view. Panel links and the debt menu
 * arrive as text codes in AoperAnchorClick, which passes them to the methods here, to other forms
 * or to the main commands. Column widths and font are kept in one INI value.
 */
#include "clients/TFKontrah.h"

#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTextStream>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "clients/ClientRecord.h"
#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/GridExport.h"
#include "core/Ini.h"
#include "core/Kontrol.h"
#include "core/Paths.h"
#include "core/Texts.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

// Makes a read-only grid with single row selection for a detail page. Column widths are left to
// the caller, since the sales columns are settled only in FormShow.
QTableView* MakeDetailGrid(QWidget* parent, const QString& name, TSqlRowModel* model) {
    auto* v = new QTableView(parent);
    v->setObjectName(name);
    v->setModel(model);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->verticalHeader()->hide();
    v->setWordWrap(false);
    return v;
}

// The order is fixed by use: LoadList casts the tab index to ClientSearchField, and HeaderClicked
// derives the tab from the grid column. The short name comes first here, unlike in the quick
// chooser.
const char* const SearchTabs[] = {"Nazwa krótka  ", "Nazwa pełna  ", "NIP  ", "Miejsc.  ",
                                  "Adres  "};
// The index of the tab is what ClientKindOfTab receives, so the order here must agree with that
// function.
const char* const KindTabs[] = {"WSZYSCY", "Odbiorcy", "Dostawcy", "Komitenci", "Konkurencja"};

}  // namespace

TFKontrah::TFKontrah(QWidget* parent) : TClientListWindow(parent, ClientChooser::List) {
    setObjectName("TFKontrah");
    setWindowTitle("Klienci");
    // The layout must be built before the stored one is applied, because ApplyLayout needs the
    // grid columns and, through ChooseFont, the entries of pmCZ.
    BuildLayout();
    ApplyLayout();
    setWindowState(Qt::WindowMaximized);
}

TFKontrah::~TFKontrah() = default;

void TFKontrah::BuildLayout() {
    // The list's own search runs: the setting SZ decides between a query and a cursor move.
    SearchOnEnter = true;
    SearchEmptyColour = DelphiColour(0xFFFFCC);
    ExportFileName = "Klienci.xls";
    Bwyb->setText("Wybierz klienta");

    // Fetched by position, so it has to happen before anything is inserted into Body: the row is
    // at index 2 now, at 3 once PageSz is in and at 4 after TabC.
    auto* middle = qobject_cast<QHBoxLayout*>(Body->itemAt(2)->layout());

    PageSz = new QTabBar(this);
    PageSz->setObjectName("PageSz");
    for (const char* t : SearchTabs) PageSz->addTab(QString::fromUtf8(t));
    Body->insertWidget(1, PageSz);

    auto* search = new QLabel("Szukaj :", this);
    FilterBar->insertWidget(0, search);
    CBg = AddFilterCombo("CBg", "Grupa", 110);
    CBak = AddFilterCombo("CBak", "Akwizytor", 110);
    CBceg = AddFilterCombo("CBceg", "Obszar", 110);
    CBmi = AddFilterCombo("CBmi", "Miejscowość", 110);
    FilterBar->addWidget(new QLabel("Słowa kluczowe", this));
    Eks = new QLineEdit(this);
    Eks->setObjectName("Eks");
    FilterBar->addWidget(Eks);
    FilterBar->addStretch(1);

    TabC = new QTabBar(this);
    TabC->setObjectName("TabC");
    for (const char* t : KindTabs) TabC->addTab(QString::fromUtf8(t));
    Body->insertWidget(3, TabC);

    // The two mark columns take positions 0 and 1. LoadList and HeaderClicked count the searchable
    // columns from 2, so a column added in front of them would shift both.
    SetColumns(QList<TColumn>{
                   ClientMailMarkColumn(),
                   {.field = "Blok",
                    .caption = "B",
                    .width = 22,
                    .align = Qt::AlignCenter,
                    .format = [](const QVariant& v) {
                        return VariantToStr(v) == "T" ? "⛔" : QString();
                    }},
               } +
               ClientNameAndAddressColumns() +
               QList<TColumn>{
                   {.field = "Ceg", .caption = "Obszar", .width = 70},
                   {.field = "Gr", .caption = "Grupa", .width = 70},
                   {.field = "Kat", .caption = "Kat", .width = 30},
               } +
               ClientTermsColumns() +
               QList<TColumn>{
                   {.field = "T1", .caption = "T1", .width = 90},
                   {.field = "Mail", .caption = "Mail", .width = 140},
               });

    // The right column: operations, the summary and its buttons.
    QVBoxLayout* right = BuildRightPanel(
        middle,
        HtmlLink("KDODAJ", "F5 - Dodaj klienta") + "<br>" + HtmlLink("KEDYT", "Zmień dane") +
        "<br>" + HtmlLink("KUSUN", "Usuń") + "<br><br><b>" + HtmlLink("WYST", "Wystaw  dokument") +
        "</b><br><br>Drukuj :<br>" + HtmlLink("DPRZELEW", "Polecenie przelewu") + "<br>" +
        HtmlLink("DRUKFAK", "Faktury  klienta") + "<br>" + HtmlLink("ETYKLI", "Etykiety adresowe") +
        "<br><br>Export  :<br>" + HtmlLink("EXPXL", "Excel, OpenOffice") +
        "<br><font color=\"#FF8000\">" + HtmlLink("EXIM", "Export - Import") +
        "</font> do pliku<br>" + HtmlLink("ADRMAIL", "Adresów email") +
        "<br><br>Zaawansowane :<br>" + HtmlLink("WIND", "Windykacja") + "<br><br>Kontakt " +
        HtmlLink("PLAN", "Planuj") + " " + HtmlLink("WIZ", "Zapisz") + "<br>" +
        HtmlLink("SUBK", "Subkonta ( Płatności )"));
    // Hidden from the user, but RowChanged keeps it filled with the pkt value of the current
    // client.
    STpkt = new QLabel(rightPanel_);
    STpkt->setObjectName("STpkt");
    STpkt->hide();
    right->addWidget(STpkt);

    pmWind = new QMenu(this);
    pmWind->setObjectName("pmWind");
    // The menu entries send codes of their own back through AoperAnchorClick, so menu choices and
    // panel links share one dispatch.
    pmWind->addAction("Rozrachunki z odbiorcami", this, [this] { AoperAnchorClick("ROZO"); });
    pmWind->addAction("Wezwanie do zapłaty", this, [this] { AoperAnchorClick("WEZW"); });
    pmWind->addAction("Nota odsetkowa", this, [this] { AoperAnchorClick("NOOD"); });

    // The detail pages under the grid.
    PageC = new QTabWidget(this);
    PageC->setObjectName("PageC");
    PageC->setMinimumHeight(200);
    SalesModel = new TSqlRowModel(this);
    // Provisional columns: FormShow sets them again according to the user's rights and applies the
    // widths then. The purchase grid does not depend on rights and gets its widths at once.
    SalesModel->SetColumns(ClientSalesColumns(true, false));
    DBGf = MakeDetailGrid(PageC, "DBGf", SalesModel);
    PageC->addTab(DBGf, "Sprzedaż  ");
    PurchaseModel = new TSqlRowModel(this);
    PurchaseModel->SetColumns(ClientPurchaseColumns());
    DBGz = MakeDetailGrid(PageC, "DBGz", PurchaseModel);
    ApplyGridColumns(DBGz, PurchaseModel->Columns());
    PageC->addTab(DBGz, "Zakupy  ");

    auto* persons = new QWidget(PageC);
    auto* pl = new QVBoxLayout(persons);
    auto* ptop = new QHBoxLayout;
    Linst = new QLabel(persons);
    Linst->setObjectName("Linst");
    Bdodkl = new QPushButton("Dodaj osobę", persons);
    Bdodkl->setObjectName("Bdodkl");
    ptop->addWidget(Linst, 1);
    ptop->addWidget(Bdodkl);
    pl->addLayout(ptop);
    LVo = new QTreeWidget(persons);
    LVo->setObjectName("LVo");
    LVo->setRootIsDecorated(false);
    LVo->setHeaderLabels({"Osoba", "Stanowisko", "Telefon", "e-Mail", "Ostatni kontakt",
                          "Następny kontakt", "Opis", "ID"});
    // Column 7 holds the person's ID out of sight; LoadPersons fills the cells in the order of
    // these labels.
    LVo->setColumnHidden(7, true);
    pl->addWidget(LVo);
    PageC->addTab(persons, "Osoby  ");

    LVw = new QTreeWidget(PageC);
    LVw->setObjectName("LVw");
    LVw->setRootIsDecorated(false);
    LVw->setHeaderLabels({"Data", "Przedstawiciel", "Opis"});
    PageC->addTab(LVw, "Kontakty przedstawicieli  ");

    SGu = new QTableWidget(0, 5, PageC);
    SGu->setObjectName("SGu");
    SGu->setHorizontalHeaderLabels(
        {"Urządzenie", "Nr rej.", "SN", "Nr Fabryczny", "Następny przegląd"});
    SGu->setEditTriggers(QAbstractItemView::NoEditTriggers);
    PageC->addTab(SGu, "Urządzenia u Klienta");
    // The position is looked up afresh because the insertions above have moved the middle row. The
    // detail pages go directly below it.
    Body->insertWidget(Body->indexOf(middle) + 1, PageC);

    // Buttons of the bottom bar.
    AddOperationsToggle();
    AdvGlassButton1 = new QPushButton("A a", this);
    AdvGlassButton1->setObjectName("AdvGlassButton1");
    AdvGlassButton1->setAutoDefault(false);
    pmCZ = new QMenu(this);
    pmCZ->setObjectName("pmCZ");
    for (int size : {8, 9, 10}) {
        QAction* a =
            pmCZ->addAction(size == 8 ? QString("MS Sans Serif 8") : QString("Arial %1").arg(size));
        a->setCheckable(true);
        // The size is stored in the action so that ChooseFont can tick the entry that matches the
        // font in use.
        a->setData(size);
        connect(a, &QAction::triggered, this, [this, size] { ChooseFont(size); });
    }
    AdvGlassButton1->setMenu(pmCZ);
    ButtonBar->insertWidget(1, AdvGlassButton1);

    // Signals.
    filterTimer_ = new QTimer(this);
    filterTimer_->setSingleShot(true);
    connect(filterTimer_, &QTimer::timeout, this, [this] { Refresh(); });
    // Each change restarts the delay, so the list is read once after a pause in typing and not for
    // every letter.
    connect(Eks, &QLineEdit::textChanged, this, [this] { filterTimer_->start(SearchDelayMs); });
    connect(PageSz, &QTabBar::currentChanged, this, [this] { Refresh(); });
    connect(TabC, &QTabBar::currentChanged, this, [this] {
        // Switching the kind while the window is hidden only moves the tab; FormShow then reads
        // the list with that kind.
        if (isVisible()) Refresh();
    });
    connect(DBG->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TFKontrah::RowChanged);
    connect(DBG->horizontalHeader(), &QHeaderView::sectionClicked, this, &TFKontrah::HeaderClicked);
    // RowChanged fills only the page in view, so a page that comes to the front has to be loaded
    // for the current client here.
    connect(PageC, &QTabWidget::currentChanged, this, &TFKontrah::RefreshDetailPage);
    ConnectSalesDocumentPrint(DBGf, SalesModel);
    connect(DBGz, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
        const QString id = PurchaseModel->Id(i.row());
        if (id.isEmpty()) return;
        // The callback is filled by RegisterClientScreens. If it is not set, the user gets a
        // notice, as calling an unset one would fail.
        if (ClientListPrinting.PrintGoodsReceipt)
            ClientListPrinting.PrintGoodsReceipt(id, "zakupy", 1);
        else
            ShowNotice(PrintoutNotAvailableText());
    });
    // The new person is tied to the current client by the values set before the form opens. The
    // persons are read again only when it closes with OK.
    connect(Bdodkl, &QPushButton::clicked, this, [this] {
        if (OpenFormWithClient("TFkontrahOs",
                               {{"OpenMode", "N"},
                                {"ClientID", CurrentId()},
                                {"ClientAlias", CurrentField("Alias")},
                                {"ClientArea", CurrentField("Ceg")}},
                               "OS") == QDialog::Accepted)
            LoadPersons(CurrentId());
    });
    for (QWidget* w :
         {static_cast<QWidget*>(CBg), static_cast<QWidget*>(CBak), static_cast<QWidget*>(CBceg),
          static_cast<QWidget*>(CBmi), static_cast<QWidget*>(Eks)})
        w->installEventFilter(this);
    KeepTyping = {CBg, CBak, CBmi, Eks};
    TypedCursorAt = 20;
}

QString TFKontrah::FilterText(QComboBox* combo) const {
    // The first entry of each filter begins with "-->" and means no restriction, so "-->Wszystkie"
    // gives an empty text.
    const QString t = combo->currentText();
    return t.startsWith("-->") ? QString() : t;
}

// ---- Showing and loading --------------------------------------------------------------------

void TFKontrah::FormShow() {
    // The filter lists come first because loading reads their current entries, and the sales
    // columns must match the user's rights before the first detail page is filled.
    FillFilterLists();
    SalesModel->SetColumns(ClientSalesColumns(!CurrentUserRestricted, HasRight(RightC1, "N")));
    ApplyGridColumns(DBGf, SalesModel->Columns());
    Refresh();
    shown_ = true;
}

void TFKontrah::FillFilterLists() {
    auto fill = [](QComboBox* combo, const QString& kind, const QString& first) {
        // Signals are held back while the combo is refilled and reset, so this does not count as a
        // choice of filter; FormShow refreshes the list once afterwards.
        const QSignalBlocker block(combo);
        if (dane) {
            dane->FillDictionaryCombo(combo, kind, first, true);
        } else {
            combo->clear();
            combo->addItem(first);
        }
        combo->setCurrentIndex(0);
    };
    fill(CBg, "GK", "-->Wszystkie");
    fill(CBak, "AK", "-->Wszyscy");
    fill(CBceg, "OB", "-->Wszystkie");
    // Only the all-towns entry is set here. FillTowns adds the names and takes a single entry as
    // the sign that they have not been read.
    const QSignalBlocker block(CBmi);
    CBmi->clear();
    CBmi->addItem("-->Wszystkie");
}

void TFKontrah::FillTowns() {
    // More than one entry means the towns are already there. After a failed or empty query the
    // count stays at one, so the next call tries again.
    if (CBmi->count() > 1) return;
    TDataSet ds;
    if (!OpenQuery(
            ds, "SELECT DISTINCT Mias FROM " + Tab("klienci") + " WHERE Anul<>'T' ORDER BY Mias"))
        return;
    const QSignalBlocker block(CBmi);
    for (; !ds.Eof(); ds.Next()) {
        const QString town = ds.Str("Mias");
        if (!town.isEmpty()) CBmi->addItem(town);
    }
}

void TFKontrah::LoadList() {
    BusyCursor busy;
    TClientListFilter f;
    // The clamp keeps the cast within the five search tabs, also when the tab bar reports -1.
    f.field = ClientSearchField(std::clamp(PageSz->currentIndex(), 0, 4));
    f.mode = ClientSearchMode(f.field);
    f.text = SearchText();
    f.kind = ClientKindOfTab(TabC->currentIndex());
    f.group = FilterText(CBg);
    f.agent = FilterText(CBak);
    f.area = FilterText(CBceg);
    f.town = FilterText(CBmi);
    f.keywords = Eks->text().trimmed();
    lastQuery_ = ClientListQuery(f);
    Model->SetQuery(lastQuery_.Select(), lastQuery_.params);
    // The searchable columns start at 2, so tab 2 (NIP) marks column 4. HeaderClicked does the
    // reverse.
    Model->SetMarkedColumn(2 + int(f.field));
    // A counter of 0 with rows on screen cannot be right, so it is brought up to date.
    if (ClientCount == 0 && Model->rowCount() > 0) UpdateClientCount();
    // The count follows the painted first page; a typed "contains" search counts up to a cap.
    const bool searching = f.mode == 3 && !f.text.isEmpty();
    Model->CountAfterPaint(
        [this](qint64 n) {
            Lh->setText(" <IMG src=\"idx:2\"> Klienci  (<FONT color=\"#FF8040\"> " +
                        TSqlRowModel::CountText(n) + " </FONT>)");
        },
        searching ? CaptionCountCap : -1);
    // An empty list may bring no change of the current row, so the summary and the detail page of
    // the former client are cleared by a direct call.
    if (Model->rowCount() == 0) RowChanged();
}

// ---- Search ---------------------------------------------------------------------------------

void TFKontrah::RunSearch() {
    searchTimer_->stop();
    const auto field = ClientSearchField(std::clamp(PageSz->currentIndex(), 0, 4));
    // In mode 1 the list stays as it is and only the cursor moves. In the other modes the text is
    // part of the filter, so the list is read anew.
    if (ClientSearchMode(field) != 1) {
        // A new list starts at its first row.
        Refresh();
        SelectRow(0);
        return;
    }
    // LocateSearchText needs both rows and lastQuery_, and neither exists before the first load.
    if (Model->Sql().isEmpty()) Refresh();
    LocateSearchText();
}

void TFKontrah::LocateSearchText() {
    // The text is looked for in the column the list is sorted by, as kept in lastQuery_ since the
    // last load.
    const QString column = lastQuery_.orderColumn;
    const QString text = SearchText();
    int r = Model->Locate(column, text, Model->rowCount());
    // A miss among the rows read so far is final only at the end of the data; otherwise the
    // database is asked for the first match and the grid is brought to it.
    if (r < 0 && !Model->AtEnd()) {
        r = ShowFirstMatchingClient(Model, lastQuery_, ClientSearchCondition(column, text, 2));
    }
    if (r >= 0) SelectRow(r);
}

void TFKontrah::HeaderClicked(int column) {
    // Columns 2 to 6 stand for search tabs 0 to 4, so a click on column 5 opens tab 3, the town.
    // Other headers only refresh the list.
    if (column >= 2 && column <= 6) {
        searchTimer_->stop();
        {
            // Without the block the change of tab would refresh the list once here and again at
            // the end of the method.
            const QSignalBlocker block(PageSz);
            PageSz->setCurrentIndex(column - 2);
        }
        Esz->clear();
        // Clearing the box is a text change like typing and can set the delayed search going
        // again, hence the second stop.
        searchTimer_->stop();
    }
    Refresh();
}

// ---- Current row ----------------------------------------------------------------------------

void TFKontrah::RowChanged() {
    const int r = CurrentRow();
    if (r < 0) {
        HLB->clear();
        STpkt->clear();
        Linst->clear();
    } else {
        const TSqlRow row = Model->Row(r);
        HLB->setText(ClientSummaryLines(row, ClientSummaryStyle::FullList).join("<br>"));
        STpkt->setText(VariantToStr(row.Value("pkt")));
        Linst->setText(row.Str("Nazw"));
    }
    RefreshDetailPage();
}

void TFKontrah::RefreshDetailPage() {
    // Set by AoperAnchorClick around the Excel export, so that changes of the current row during
    // it do not run a detail query each time.
    if (exporting_) return;
    const QString id = CurrentId();
    const QString alias = CurrentField("Alias");
    // The case numbers follow the order in which BuildLayout adds the pages. Sales and purchases
    // are looked up by the client's short name, persons and contacts by its ID.
    switch (PageC->currentIndex()) {
        case 0:
            if (CurrentRow() < 0)
                SalesModel->Clear();
            else
                SalesModel->SetQuery(ClientSalesSelect(), {alias});
            break;
        case 1:
            if (CurrentRow() < 0)
                PurchaseModel->Clear();
            else
                PurchaseModel->SetQuery(ClientPurchasesSelect(), {alias});
            break;
        case 2:
            LoadPersons(id);
            break;
        case 3:
            LoadContacts(id);
            break;
        default:
            break;
    }
}

void TFKontrah::LoadPersons(const QString& id) {
    // Emptied before anything can return, so that with no client or after a failed query the page
    // does not go on showing the former client's persons.
    LVo->clear();
    if (id.isEmpty()) return;
    TDataSet ds;
    if (!OpenQuery(
            ds,
            "SELECT * FROM " + Tab("osoby") + " WHERE (IDk = ?) AND (Anul<>'T') ORDER BY Nazw, ID",
            {id}))
        return;
    for (; !ds.Eof(); ds.Next()) {
        // Giving LVo as parent both inserts the item and makes the tree its owner, so clear()
        // deletes it.
        new QTreeWidgetItem(LVo,
                            {ds.Str("Nazw") + " " + ds.Str("Imie"), ds.Str("Sta"), ds.Str("T1"),
                             ds.Str("Mail"), StoredDateToLongText(ds.Str("LastW")),
                             StoredDateToLongText(ds.Str("DatNW")), ds.Str("Opis"), ds.Str("ID")});
    }
}

void TFKontrah::LoadContacts(const QString& id) {
    // Works like LoadPersons, with the latest visit on top and IDw deciding between visits with
    // the same date.
    LVw->clear();
    if (id.isEmpty()) return;
    TDataSet ds;
    if (!OpenQuery(ds,
                   "SELECT * FROM " + Tab("wizyty") +
                       " WHERE IDu = ? AND Anul<>'T' ORDER BY Dwiz DESC, IDw DESC",
                   {id}))
        return;
    for (; !ds.Eof(); ds.Next()) {
        new QTreeWidgetItem(LVw, {StoredDateToLongText(ds.Str("Dwiz")), ds.Str("Aliaso"),
                                  VariantToStrFlat(ds.Field("Opis"))});
    }
}

// ---- Closing --------------------------------------------------------------------------------

void TFKontrah::done(int result) {
    // A keyword typed just before closing would otherwise still refresh the list after the window
    // is gone from view.
    filterTimer_->stop();
    TClientListWindow::done(result);
}

// ---- Operations -----------------------------------------------------------------------------

int TFKontrah::OpenFormWithClient(const QString& form,
                                  const QList<std::pair<const char*, QString>>& fields,
                                  const QString& code) {
    QDialog* d = EnsureForm(form);
    // A form the factory cannot supply gives a notice and counts as cancelled, so callers need to
    // test only for Accepted.
    if (!d) {
        ShowNotice(NotAvailableText(code));
        return QDialog::Rejected;
    }
    // The values go in before the form is shown and are addressed by field name as text, so a
    // misspelt name is not caught by the compiler.
    for (const auto& [field, value] : fields) SetField(d, field, value);
    return ShowModal(d);
}

void TFKontrah::AddClient() {
    if (!HasRight(RightKL2, "T")) return;
    const std::optional<QString> id = AddClientOnFullCard();
    // An unset result means no client was added, and the list stays untouched. Otherwise it has to
    // be read again before the new client can be selected in it.
    if (!id) return;
    Refresh();
    SelectClient(*id);
    UpdateClientCount();
}

void TFKontrah::EditClient() {
    const QString id = CurrentId();
    if (id.isEmpty()) return;
    if (!HasRight(RightKL3, "T")) return;
    QDialog* card = EnsureFKontrahAdd();
    if (!card) {
        ShowNotice(NotAvailableText("NKLI"));
        return;
    }
    // Mode and client are set before the card is shown, as the card is opened without any other
    // arguments.
    SetField(card, "OpenMode", "E");
    SetField(card, "ClientID", id);
    if (ShowModal(card) != QDialog::Accepted) return;
    // The ID is read back from the card after saving; if the card leaves it empty, the cursor
    // returns to the client that was opened.
    const QString saved = Field(card, "ClientID").toString();
    Refresh();
    SelectClient(saved.isEmpty() ? id : saved);
}

void TFKontrah::DeleteClients() {
    const QString current = CurrentId();
    if (current.isEmpty()) return;
    if (!HasRight(RightKL3, "T")) return;
    QStringList ids = SelectedIds();
    ids.removeAll(QString());
    // Without a marked row the current client is the one to delete. Empty ids were removed just
    // before, so they neither count in the question nor reach DeleteClientRow.
    if (ids.isEmpty()) ids << current;
    const QString question = ids.size() == 1
                                 ? QString("Usunąć klienta ?")
                                 : "Usunąć " + QString::number(ids.size()) + " klientów ?";
    if (AskYesNoDefaultNo(question) != mrYes) return;
    {
        // The journal entry and all the deletions form one transaction: if the third of five
        // clients fails, the first two stay as well.
        Transaction tx;
        // Without dane there is no journal to write and the deletion goes on; a journal that fails
        // stops it before any client is touched.
        bool ok = !dane || dane->WriteJournal(current, "KON", "U", CurrentField("Alias"));
        for (const QString& id : ids) {
            if (!ok) break;
            ok = DeleteClientRow(id);
        }
        if (!ok || !tx.Commit()) {
            // Copied before the rollback, which runs a database operation of its own and could
            // replace the message.
            const QString error = LastExecError;
            tx.Rollback();
            ShowNotice(error);
        }
    }
    UpdateClientCount();
    Refresh();
}

void TFKontrah::PrintInvoiceStatement() {
    if (CurrentId().isEmpty()) return;
    // The name goes into a heading with markup, so HtmlText has to escape characters such as & and
    // < in it.
    PrintClientStatement(" <IMG src=\"idx:2\"> " + HtmlText(CurrentField("Nazw")), QString(),
                         CurrentField("Alias"));
}

QString TFKontrah::MailAddressFile() { return DataPath("adresyemail.txt"); }

void TFKontrah::SaveMailAddresses() {
    QString line;
    // Walks the rows of the list as it is filtered now, not just the ones in view. Clients without
    // an address are skipped, and every address, the last one included, is followed by a
    // semicolon.
    Model->ForEachRow([&](const TSqlRow& row) {
        const QString mail = row.Str("Mail");
        if (!mail.isEmpty()) line += mail + ";";
        return true;
    });
    if (Model->rowCount() > 0) SelectRow(Model->rowCount() - 1);
    const QString path = MailAddressFile();
    QFile file(path);
    // Truncate replaces the file of an earlier run. A list without addresses still writes a file,
    // holding only a line break.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        ShowNotice("Nie można zapisać pliku " + path);
        return;
    }
    QTextStream out(&file);
    out << line << "\n";
    file.close();
    ShowNotice("Adresy zostały zapisane w pliku " + path);
}

void TFKontrah::AoperAnchorClick(const QString& code) {
    const QString id = CurrentId();
    const QString alias = CurrentField("Alias");
    // The codes are those of the links in BuildLayout and of the pmWind entries; an unknown one
    // falls through without effect. Most branches that need a client check for it here or in the
    // method they call.
    if (code == "KDODAJ") {
        AddClient();
    } else if (code == "KEDYT") {
        EditClient();
    } else if (code == "KUSUN") {
        DeleteClients();
    } else if (code == "WYST") {
        if (id.isEmpty()) return;
        // A sales block on the client stops the new document before its form opens.
        if (CurrentField("Blok") == "T") {
            ShowNotice("Klient ma włączoną blokadę sprzedaży");
            return;
        }
        OpenFormWithClient("TFWFa", {{"ClientID", id}, {"ClientAlias", alias}}, "WYST");
    } else if (code == "DPRZELEW") {
        if (id.isEmpty()) return;
        PrintClientTransferOrder(id);
    } else if (code == "DRUKFAK") {
        PrintInvoiceStatement();
    } else if (code == "ETYKLI") {
        RunMainCommand("ETYKLI", id);
    } else if (code == "EXPXL") {
        // The flag surrounds the export alone, and RefreshDetailPage does nothing while it is set.
        exporting_ = true;
        ExportDbGridToExcel(DBG, "Klienci.xls");
        exporting_ = false;
    } else if (code == "EXIM") {
        RunMainCommand("WYMDAPL");
    } else if (code == "ADRMAIL") {
        SaveMailAddresses();
    } else if (code == "WIND") {
        // popup returns at once; the user's choice arrives later as a new call with ROZO, WEZW or
        // NOOD.
        pmWind->popup(QCursor::pos());
    } else if (code == "ROZO") {
        RunMainCommand("ROZO");
    } else if (code == "WEZW" || code == "NOOD") {
        RunMainCommand(code, alias);
    } else if (code == "PLAN") {
        OpenFormWithClient("TFplanAdd", {{"ClientAlias", alias}}, "PLAN");
    } else if (code == "WIZ") {
        OpenFormWithClient("TFwizAdd", {{"ClientID", id}, {"OpenMode", "N"}}, "WIZ");
    } else if (code == "SUBK") {
        RunMainCommand("SUBK");
    }
}

// ---- Layout memory --------------------------------------------------------------------------

void TFKontrah::ChooseFont(int size) {
    QFont f = DBG->font();
    if (size == 9 || size == 10) {
        f.setFamily("Arial");
        f.setPointSize(size);
    } else {
        // Any size other than 9 or 10 becomes 8. The variable is changed too, so that FontChoice
        // and the menu tick agree with the font set.
        size = 8;
        f.setFamily("Sans Serif");
        f.setPointSize(8);
    }
    DBG->setFont(f);
    FontChoice = size;
    for (QAction* a : pmCZ->actions()) a->setChecked(a->data().toInt() == size);
    // Saving stores the column widths as they are at this moment along with the font, which
    // matters for the order in ApplyLayout.
    SaveLayout();
}

void TFKontrah::SaveLayout() {
    QString text;
    const QList<TColumn>& columns = Model->Columns();
    // Each width is tagged with the upper-case field name instead of its position, so a stored
    // layout still fits when columns are reordered.
    for (int c = 0; c < columns.size(); ++c)
        text += MakeTag(QString::number(DBG->columnWidth(c)), columns[c].field.toUpper());
    text += MakeTag(QString::number(FontChoice), "RCZ");
    LMDIni().WriteString("PARAM", "KARTK", text);
}

void TFKontrah::ApplyLayout() {
    QString text = LMDIni().ReadString("PARAM", "KARTK");
    // With nothing stored the grid keeps its built-in widths and font, and nothing is written
    // back.
    if (text.isEmpty()) return;
    const QList<TColumn>& columns = Model->Columns();
    for (int c = 0; c < columns.size(); ++c) {
        const int width = VariantToInt(TakeTagValue(text, columns[c].field.toUpper()));
        // A width that is missing or 0 leaves the column as it was, so a column cannot vanish
        // through the stored layout.
        if (width > 0) DBG->setColumnWidth(c, width);
    }
    int rcz = VariantToInt(TakeTagValue(text, "RCZ"));
    // Only 9 and 10 survive these two lines: a stored 0 is raised to 8 and a stored 12 also ends
    // as 8.
    if (rcz < 8) rcz = 8;
    // Has to come after the widths: ChooseFont saves the layout, and called earlier it would
    // overwrite the stored widths with those the grid had before.
    ChooseFont(rcz == 9 || rcz == 10 ? rcz : 8);
}

}  // namespace trovela
