#include "clients/TFKontrahN.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "clients/ClientRecord.h"
#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/GridExport.h"
#include "core/Texts.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/FarRowLocate.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/ListWindow.h"
#include "database/Schema.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

const char* const SearchFields[] = {"Nazwy skr.", "Nazwy pełnej", "NIP",   "Miejscowości",
                                    "Adresu",     "Obszaru",      "Grupy", "Kategorii"};
const char* const KindTabs[] = {"WSZYSCY", "Odbiorcy", "Dostawcy", "Komitenci"};

// The grid column of each search field (the area and the category are not in the grid).
int GridColumnOfField(int field) {
    static const int columns[] = {2, 3, 4, 5, 6, -1, 7, -1};
    return columns[std::clamp(field, 0, 7)];
}

// Whether the window reads the positions of the list's order when idle: SQLite keeps them (every
// order of the list has an index of the clients, a step of positions a pass down it).
bool ReadsPositionsOf(int tag) { return DialectOfTag(tag) == SqlDialect::SQLite; }

// The rows of the list after the row of the order value (not null) and ID (from it on with
// orEqual), or before it: the range on the order column first, so that the engine seeks it in
// the column's index; its values appended to params.
QString RowsBeside(const QString& column, bool after, bool orEqual, const QVariant& key,
                   const QString& id, QVariantList& params) {
    params << key << key << id;
    const QString op = after ? ">" : "<";
    return "(" + column + op + "=? AND (" + column + op + "? OR ID" + op +
           (orEqual ? "=" : "") + "?))";
}

// The first match of the search box in the list's order: the rows whose column begins with the
// text ignoring case (ClientSearchCondition) and, where the engine compares the texts as stored
// (SQLite's binary order, Firebird's STARTING WITH on its UTF8 texts), also in this letter case,
// as the locate takes it: a range of the order's index, where the first match in any case was
// sought past every client before it (MariaDB's LIKE reads its index already).
TSqlCondition FirstMatchCondition(const QString& column, const QString& text, int tag) {
    TSqlCondition c = ClientSearchCondition(column, text, 2);
    QString exact;
    switch (DialectOfTag(tag)) {
        case SqlDialect::SQLite:
            exact = PrefixRangeSql(column, text, c.params);
            break;
        case SqlDialect::Firebird:
            exact = column + " STARTING WITH ?";
            c.params << text;
            break;
        default:
            return c;
    }
    c.sql = "(" + c.sql + ") AND " + exact;
    return c;
}

}  // namespace

TFKontrahN::TFKontrahN(QWidget* parent) : TClientListWindow(parent, ClientChooser::ShortList) {
    setObjectName("TFKontrahN");
    setWindowTitle("Klienci");
    BuildLayout();
    setWindowState(Qt::WindowMaximized);
    // A reload standing on a far client finds it at its position in the list as loaded anew.
    SetFarRowLocator(this, [this](const QString& id) {
        farRowPlacedRoughly_ = false;
        return ShowClientRow(Model, lastQuery_, id);
    });
}

TFKontrahN::~TFKontrahN() { SetFarRowLocator(this, {}); }

void TFKontrahN::BuildLayout() {
    SearchOnEnter = true;  // the list's own search runs
    ExportFileName = "Klienci.xls";
    Bwyb->setText("Wybierz klienta");
    Lh->setText(" <IMG src=\"idx:2\"> Klienci");
    auto* middle = qobject_cast<QHBoxLayout*>(Body->itemAt(2)->layout());

    FilterBar->insertWidget(0, new QLabel("Szukaj :", this));
    CBidx = new QComboBox(this);
    CBidx->setObjectName("CBidx");
    for (const char* t : SearchFields) CBidx->addItem(QString::fromUtf8(t));
    FilterBar->addWidget(CBidx);
    CBpo = new QCheckBox("Od początku pola", this);
    CBpo->setObjectName("CBpo");
    CBpo->setChecked(true);
    FilterBar->addWidget(CBpo);
    CBg = AddFilterCombo("CBg", "Grupa", 120);
    CBmi = AddFilterCombo("CBmi", "Miejscowość", 120);
    FilterBar->addStretch(1);

    TabC = new QTabBar(this);
    TabC->setObjectName("TabC");
    for (const char* t : KindTabs) TabC->addTab(QString::fromUtf8(t));
    Body->insertWidget(2, TabC);

    SetColumns(QList<TColumn>{ClientMailMarkColumn(), {.field = "Blok", .caption = "B", .width = 0}} +
               ClientNameAndAddressColumns() +
               QList<TColumn>{{.field = "Gr", .caption = "Grupa", .width = 80}} +
               ClientTermsColumns());

    BuildRightPanel(middle,
                    HtmlLink("KDODAJ", "F5 - Dodaj klienta") + "<br>" +
                   HtmlLink("KEDYT", "Zmień dane klienta") + "<br>" +
                   HtmlLink("KUSUN", "Usuń klienta") + "<br><br><b>" + HtmlLink("WYST", "Wystaw") +
                   "</b>" + HtmlText(" (fakturę, paragon)") + "<br><br>" +
                   HtmlLink("BU", "Przypomnij") + "<br><br>" +
                   HtmlLink("DRUKFAK", "Drukuj faktury klienta") + "<br>" +
                   HtmlLink("DPRZELEW", "Drukuj Polecenie przelewu") + "<br><br>" +
                   HtmlLink("EXPXL", "Exportuj do Excela"));

    PageC = new QTabWidget(this);
    PageC->setObjectName("PageC");
    PageC->setFixedHeight(200);
    SalesModel = new TSqlRowModel(this);
    // Read again at every move of the list's cursor: the rows are replaced in place, so that the
    // grid keeps its header and scroll bars as laid out instead of laying them out anew.
    SalesModel->ReplaceRowsOnQuery = true;
    SalesModel->SetColumns(ClientSalesColumns(true, false));
    DBGf = new QTableView(PageC);
    DBGf->setObjectName("DBGf");
    // Its header, as the grid's own, keeps its size hint through the moves of the list's cursor
    // that read its rows anew.
    auto* salesHeader = new TKeptSizeHeader(Qt::Horizontal, DBGf);
    salesHeader->setSectionsClickable(true);
    salesHeader->setHighlightSections(true);
    DBGf->setHorizontalHeader(salesHeader);
    DBGf->setModel(SalesModel);
    DBGf->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGf->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGf->verticalHeader()->hide();
    auto* sales = new QWidget(PageC);
    auto* sl = new QVBoxLayout(sales);
    sl->setContentsMargins(0, 0, 0, 0);
    Bpoz = new QPushButton("Ukryj", sales);
    Bpoz->setObjectName("Bpoz");
    Bpoz->setAutoDefault(false);
    auto* st = new QHBoxLayout;
    st->addStretch(1);
    st->addWidget(Bpoz);
    sl->addLayout(st);
    sl->addWidget(DBGf, 1);
    PageC->addTab(sales, "Sprzedaż");
    // The contracts' grid is made when its tab is first shown (most clients have none).
    contractsPage_ = new QWidget(PageC);
    (new QVBoxLayout(contractsPage_))->setContentsMargins(0, 0, 0, 0);
    PageC->addTab(contractsPage_, "Umowy komisowe");
    Body->insertWidget(Body->indexOf(middle) + 1, PageC);

    AddOperationsToggle();
    connect(Bpoz, &QPushButton::clicked, this, [this] {
        const bool small = PageC->height() > 56;
        PageC->setFixedHeight(small ? 56 : 200);
        Bpoz->setText(small ? "Pokaż" : "Ukryj");
    });

    connect(CBidx, &QComboBox::activated, this, [this] { Refresh(); });
    connect(CBpo, &QCheckBox::toggled, this, [this](bool on) {
        if (on) {
            const QSignalBlocker block(Esz);
            Esz->clear();
            Esz->setPalette(QPalette());
        }
        Refresh();
    });
    connect(TabC, &QTabBar::currentChanged, this, [this] {
        if (isVisible()) Refresh();
    });
    connect(DBG->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TFKontrahN::RowChanged);
    connect(DBG->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TFKontrahN::HeaderClicked);
    connect(PageC, &QTabWidget::currentChanged, this, &TFKontrahN::RefreshDetailPage);
    ConnectSalesDocumentPrint(DBGf, SalesModel);
    for (QWidget* w :
         {static_cast<QWidget*>(CBidx), static_cast<QWidget*>(CBg), static_cast<QWidget*>(CBmi)})
        w->installEventFilter(this);
    KeepTyping = {CBidx, CBg, CBmi};
}

// ---- Showing and loading --------------------------------------------------------------------

void TFKontrahN::FormShow() {
    if (PresetTab == "K") {
        const QSignalBlocker block(TabC);
        TabC->setCurrentIndex(3);
    }
    FillGroups();
    SalesModel->SetColumns(ClientSalesColumns(!CurrentUserRestricted, HasRight(RightC1, "N")));
    ApplyGridColumns(DBGf, SalesModel->Columns());
    Refresh();
}

void TFKontrahN::FillGroups() {
    const QString current = CBg->currentText();
    const QSignalBlocker block(CBg);
    CBg->clear();
    CBg->addItem(QString());
    if (dane)
        for (const DictionaryEntry& e : dane->LV)
            if (e.Pole == "GK") CBg->addItem(e.Nazw);
    const int i = CBg->findText(current);
    CBg->setCurrentIndex(i < 0 ? 0 : i);
}

void TFKontrahN::FillTowns() {
    if (townsRead_) return;
    townsRead_ = true;
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT DISTINCT Mias FROM " + Tab("klienci") + " WHERE Anul<>'T'")) return;
    QStringList towns;
    for (; !ds.Eof(); ds.Next()) towns << ds.Str("Mias");
    towns.removeAll(QString());
    std::sort(towns.begin(), towns.end(),
              [](const QString& a, const QString& b) { return a.localeAwareCompare(b) < 0; });
    const QSignalBlocker block(CBmi);
    CBmi->clear();
    CBmi->addItem(QString());
    CBmi->addItems(towns);
}

void TFKontrahN::LoadList() {
    BusyCursor busy;
    TShortClientListFilter f;
    f.field = CBidx->currentIndex();
    f.fromStart = CBpo->isChecked();
    f.text = SearchText();
    f.kind = ClientKindOfTab(TabC->currentIndex());
    f.group = CBg->currentIndex() > 0 ? CBg->currentText() : QString();
    f.town = CBmi->currentText();
    lastQuery_ = ShortClientListQuery(f);
    Model->SetQuery(lastQuery_.Select(), lastQuery_.params);
    Model->SetMarkedColumn(GridColumnOfField(f.field));
    // The count follows the painted first page; a typed "contains" search counts up to a cap.
    // The list not narrowed by the typed text is counted from the positions of its order, read
    // once and kept while nothing it reads is written, which the far locates of the search box
    // count from as well (a COUNT would read every client at every opening).
    const bool searching = !f.fromStart && !f.text.isEmpty();
    // A reading of the positions of the list before stops here.
    const quint64 run = ++positionsRun_;
    const TOrderedList ordered = ClientOrderedList(lastQuery_);
    positionsRead_ = searching || !ReadsPositionsOf(Model->Tag);
    farRowPlacedRoughly_ = false;
    lastSearch_.invalidate();  // the searches in the list as loaded before paused no reading
    std::function<qint64()> count;
    if (!searching)
        count = [ordered, tag = Model->Tag] { return OrderedRowCount(ordered, tag); };
    Model->CountAfterPaint(
        [this, searching, run, ordered](qint64 n) {
            setWindowTitle("Klienci [" + TSqlRowModel::CountText(n) + "]");
            if (!searching) ReadPositionsWhenIdle(run, ordered);
        },
        searching ? CaptionCountCap : -1, count);
    if (Model->rowCount() == 0) RowChanged();
    if (!SearchText().isEmpty())
        Esz->setFocus();
    else
        DBG->setFocus();
}

void TFKontrahN::ReadPositionsWhenIdle(quint64 run, const TOrderedList& list) {
    if (!ReadsPositionsOf(Model->Tag)) return;
    // A step at a time (a pass of a step of rows down the order's index, up to a few
    // milliseconds where the index leaves the cancelled mark to the rows), as many as fit in a
    // pass, the keys and paints going between. The window is the timer's context: one deleted
    // meanwhile reads nothing. While the user searches, it waits for a pause of the searches:
    // the far locates need none of it (ShowFarClientBeforePositions), and the keys and their
    // paints go first.
    const qint64 wait = lastSearch_.isValid() ? SearchPauseMs - lastSearch_.elapsed() : 0;
    QTimer::singleShot(int(std::max<qint64>(wait, 0)), this, [this, run, list] {
        // Not once the list was loaded again (another order, filter or text, or a refresh after a
        // write) or the window was hidden or closed.
        if (run != positionsRun_ || !isVisible()) return;
        if (lastSearch_.isValid() && lastSearch_.elapsed() < SearchPauseMs) {
            ReadPositionsWhenIdle(run, list);
            return;
        }
        constexpr qint64 passNs = 2'000'000;
        QElapsedTimer pass;
        pass.start();
        bool more = false;
        do more = PrepareOrderedPositionsPart(list, 1, Model->Tag);
        while (more && pass.nsecsElapsed() < passNs);
        if (more) {
            ReadPositionsWhenIdle(run, list);
            return;
        }
        positionsRead_ = true;
        if (farRowPlacedRoughly_) PlaceFarRowExactly();
    });
}

// ---- Search ---------------------------------------------------------------------------------

void TFKontrahN::RunSearch() {
    searchTimer_->stop();
    if (Model->Sql().isEmpty()) Refresh();
    if (CBpo->isChecked()) {
        LocateSearchText();
    } else {
        Refresh();
        SelectRow(0);
    }
}

void TFKontrahN::LocateSearchText() {
    const QString column = lastQuery_.orderColumn;
    const QString text = SearchText();
    if (text.isEmpty()) {
        SelectRow(0);
        return;
    }
    lastSearch_.start();
    // Letter case counts here.
    auto begins = [&text](const QString& v) { return v.startsWith(text, Qt::CaseSensitive); };
    int r = -1;
    if (Model->AtEnd()) {
        // Every row is read: the rows answer.
        for (int i = 0; i < Model->rowCount() && r < 0; ++i)
            if (begins(Model->Row(i).Str(column))) r = i;
    } else {
        // The rows read from the top on answer when one of them begins with the text in any
        // letter case and in this one too: the rows before it begin otherwise. The look stops at
        // the first row left unread before a far row (reading those would read every page up to
        // the match); past it, and for a row that matches in another letter case only, the
        // database finds the first match.
        r = Model->Locate(column, text, Model->rowCount());
        if (r >= 0 && !begins(Model->Row(r).Str(column))) r = -1;
    }
    if (r < 0 && !Model->AtEnd()) {
        const TSqlCondition match = FirstMatchCondition(column, text, Model->Tag);
        // Positions read before (in this session, or kept by an earlier one) serve the far
        // locates at once; none are read here.
        if (!positionsRead_ &&
            !PrepareOrderedPositionsPart(ClientOrderedList(lastQuery_), 0, Model->Tag))
            positionsRead_ = true;
        r = positionsRead_ ? ShowFirstMatchingClient(Model, lastQuery_, match, begins)
                           : ShowFarClientBeforePositions(match, begins);
    }
    if (r >= 0) SelectRow(r);
}

int TFKontrahN::ShowFarClientBeforePositions(const TSqlCondition& match,
                                             const std::function<bool(const QString&)>& accept) {
    QVariant key;
    QString id;
    if (!FirstMatchingClient(Model, lastQuery_, match, accept, key, id)) return -1;
    const QString& column = lastQuery_.orderColumn;
    const int read = Model->rowCount();
    // Counted from the list's start where the client or the last row read has no order value, or
    // where it lies among the rows read.
    const auto exactly = [&] {
        return ShowOrderedRow(*Model, ClientOrderedList(lastQuery_), key, id);
    };
    if (read == 0 || key.isNull()) return exactly();
    const TSqlRow last = Model->Row(read - 1);
    const QVariant lastKey = last.Value(column);
    if (lastKey.isNull()) return exactly();
    const QString all = lastQuery_.Select();
    const QString rows = all.left(all.size() - lastQuery_.OrderBy().size()) + " AND ";
    QVariantList afterLast = lastQuery_.params;
    const QString pastRead = RowsBeside(column, true, false, lastKey, last.Id(), afterLast);
    QVariantList ofId = afterLast;
    ofId << id;
    if (QueryValue("SELECT COUNT(*) FROM " + Tab("klienci") + lastQuery_.where + " AND " +
                       pastRead + " AND ID = ?",
                   ofId, Model->Tag)
            .toLongLong() != 1) {
        if (!farRowPlacedRoughly_) return exactly();
        // Before the end of the rows of a far row placed roughly: among those read, or else
        // placed anew after the first page (the rows of the model lie elsewhere than in the list).
        const int r = Model->RowOfId(id, read);
        if (r >= 0) return r;
        farRowPlacedRoughly_ = false;
        if (!Model->Refresh()) return -1;
        return ShowFarClientBeforePositions(match, accept);
    }
    // A screenful of rows above the client (the grid shows it at the bottom when it scrolls down
    // to it), in pages of the seeks back from it.
    const int far = std::clamp(Model->FarPageSize, 1, Model->PageSize);
    const int screen =
        DBG->viewport()->height() / std::max(1, DBG->verticalHeader()->defaultSectionSize()) + 1;
    const int gap = (screen + far - 1) / far * far;
    QVariantList betweenParams = afterLast;
    const QString between = "SELECT COUNT(*) FROM (SELECT 1 FROM " + Tab("klienci") +
                            lastQuery_.where + " AND " + pastRead + " AND " +
                            RowsBeside(column, false, false, key, id, betweenParams) +
                            " LIMIT ?) n";
    betweenParams << gap + 1;
    const QVariant n = QueryValue(between, betweenParams, Model->Tag);
    if (!n.isValid()) return -1;
    const bool rough = n.toLongLong() > gap;
    const qint64 position = read + (rough ? gap : n.toLongLong());
    QVariantList pageParams = lastQuery_.params;
    const QString order = lastQuery_.OrderBy();
    const int r = Model->ShowPosition(
        position, rows + RowsBeside(column, true, true, key, id, pageParams) + order, pageParams);
    const QVariantList params = lastQuery_.params;
    Model->RowsAfter = [rows, order, column, params](const TSqlRow& row, QVariantList& p) {
        p << params;
        return rows + RowsBeside(column, true, false, row.Value(column), row.Id(), p) + order;
    };
    Model->RowsBefore = [rows, column, params](const TSqlRow& row, QVariantList& p) {
        p << params;
        return rows + RowsBeside(column, false, false, row.Value(column), row.Id(), p) +
               " ORDER BY " + column + " DESC, ID DESC";
    };
    farRowPlacedRoughly_ = rough;
    // The rows between read now, nearest first, each page by a seek back from the one after it:
    // none is left unread before the client (a row counted off from the list's start there would
    // be one of another place).
    if (rough && r >= 0)
        for (int k = int(position) - 1; k >= read; k -= far) Model->Row(k);
    if (r >= 0 && Model->Id(r) == id) return r;
    return Model->RowOfId(id, Model->rowCount());
}

void TFKontrahN::PlaceFarRowExactly() {
    farRowPlacedRoughly_ = false;
    const QString id = CurrentId();
    const int row = CurrentRow();
    if (id.isEmpty()) return;
    const int top = DBG->rowAt(0);
    Model->DeferFirstPage();
    if (!Model->SetQuery(lastQuery_.Select(), lastQuery_.params)) return;
    int r = ShowClientRow(Model, lastQuery_, id);
    if (r < 0) {
        // Gone meanwhile: the first page.
        Model->ShowFirstPage();
        SelectRow(0);
        return;
    }
    SelectRow(r);
    if (top >= 0 && top <= row)
        DBG->scrollTo(Model->index(std::max(0, r - (row - top)), 0),
                      QAbstractItemView::PositionAtTop);
}

void TFKontrahN::HeaderClicked(int column) {
    int field = -1;
    if (column >= 2 && column <= 6) field = column - 2;
    if (column == 7) field = 6;  // "Grupa"
    if (field >= 0) {
        CBidx->setCurrentIndex(field);
        const QSignalBlocker block(Esz);
        Esz->clear();
        Esz->setPalette(QPalette());
    }
    Refresh();
}

// ---- Current row ----------------------------------------------------------------------------

void TFKontrahN::RowChanged() {
    const int r = CurrentRow();
    HLB->setText(
        r < 0 ? QString()
              : ClientSummaryLines(Model->Row(r), ClientSummaryStyle::ShortList).join("<br>"));
    RefreshDetailPage();
}

void TFKontrahN::RefreshDetailPage() {
    const bool none = CurrentRow() < 0;
    const QString alias = CurrentField("Alias");
    if (PageC->currentIndex() == 0) {
        if (none)
            SalesModel->Clear();
        else
            SalesModel->SetQuery(ClientSalesSelect(), {alias});
    } else {
        LoadContracts(none ? QString() : alias);
    }
}

QString ClientContractsStatement() {
    return "SELECT * FROM " + Tab("dok") + IndexedBy("dok", {"Alias"}) +
           " WHERE Alias = ? AND Anul<>'T' ORDER BY Dwy, ID";
}

void TFKontrahN::LoadContracts(const QString& alias) {
    if (!SG) {
        SG = new QTableWidget(0, 7, contractsPage_);
        SG->setObjectName("SG");
        SG->setHorizontalHeaderLabels(
            {"Nr Umowy", "Z dnia", "Alias", "Telefon", "e-Mail", "AKCJA", "ID"});
        SG->setColumnHidden(2, true);
        SG->setColumnHidden(6, true);
        SG->setEditTriggers(QAbstractItemView::NoEditTriggers);
        SG->verticalHeader()->hide();
        contractsPage_->layout()->addWidget(SG);
        AdoptGrid(SG);
    }
    SG->setRowCount(0);
    if (CurrentRow() < 0) return;
    TDataSet ds;
    if (!OpenQuery(ds, ClientContractsStatement(), {alias})) return;
    for (; !ds.Eof(); ds.Next()) {
        const int r = SG->rowCount();
        SG->insertRow(r);
        const QStringList cells = {ds.Str("NrR"),   StoredDateToLongText(ds.Str("Dwy")),
                                   ds.Str("Alias"), ds.Str("Kraj"),
                                   ds.Str("Mail"),  "pokaż",
                                   ds.Str("ID")};
        for (int c = 0; c < cells.size(); ++c) SG->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
}

// ---- Operations -----------------------------------------------------------------------------

int TFKontrahN::ShowShortCard(const QString& mode, const QString& id) {
    QDialog* card = EnsureFKontrahAddN();
    if (!card) {
        ShowNotice(NotAvailableText("KLIN"));
        return QDialog::Rejected;
    }
    SetField(card, "OpenMode", mode);
    if (mode != "N") SetField(card, "ClientID", id);
    const int result = ShowModal(card);
    if (result == QDialog::Accepted) {
        const QString saved = Field(card, "ClientID").toString();
        Refresh();
        SelectClient(saved.isEmpty() ? id : saved);
    }
    return result;
}

void TFKontrahN::AddClient() { ShowShortCard("N", {}); }

void TFKontrahN::EditClient() {
    const QString id = CurrentId();
    if (id.isEmpty()) return;
    ShowShortCard("E", id);
}

void TFKontrahN::DeleteClient() {
    const QString id = CurrentId();
    if (id.isEmpty()) return;
    if (AskYesNoDefaultNo("Usunąć klienta ?") != mrYes) return;
    {
        Transaction tx;
        const bool ok =
            (!dane || dane->WriteJournal(id, "KON", "U", CurrentField("Alias"))) &&
            DeleteClientRow(id);
        if (!ok || !tx.Commit()) {
            const QString error = LastExecError;
            tx.Rollback();
            ShowNotice(error);
        }
    }
    Refresh();
    const QVariant n =
        QueryValue("SELECT COUNT(*) as il FROM " + Tab("klienci") + " WHERE Anul<>'T' ");
    if (n.isValid()) {
        ClientCount = VariantToInt(n);
        if (dane)
            dane->SaveSettingMemo("INFO", MakeTag(QString::number(ClientCount), "ikli") +
                                              MakeTag(QString::number(GoodsCount), "itow"));
    }
}

void TFKontrahN::AoperAnchorClick(const QString& code) {
    const QString id = CurrentId();
    if (code == "KDODAJ") {
        AddClient();
    } else if (code == "KEDYT") {
        EditClient();
    } else if (code == "KUSUN") {
        DeleteClient();
    } else if (code == "WYST") {
        if (id.isEmpty()) return;
        if (CurrentField("Blok") == "T") {
            ShowNotice("Klient ma włączoną blokadę sprzedaży");
            return;
        }
        QDialog* d = EnsureFWFakt();
        if (!d) {
            ShowNotice(NotAvailableText("WYST"));
            return;
        }
        SetField(d, "ClientID", id);
        SetField(d, "ClientAlias", CurrentField("Alias"));
        if (auto* la = d->findChild<QLabel*>("La"))
            la->setText(" <IMG src=\"idx:2\"> " + HtmlText(CurrentField("Nazw")));
        ShowModal(d);
    } else if (code == "BU") {
        RunMainCommand("BU");
    } else if (code == "DRUKFAK") {
        if (id.isEmpty()) return;
        PrintClientStatement(" <IMG src=\"idx:2\"> " + HtmlText(CurrentField("Nazw")), QString(),
                             CurrentField("Alias"));
    } else if (code == "DPRZELEW") {
        if (id.isEmpty()) return;
        PrintClientTransferOrder(id);
    } else if (code == "EXPXL") {
        ExportDbGridToExcel(DBG, "Klienci.xls");
    }
}

}  // namespace trovela
