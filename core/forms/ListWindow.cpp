#include "core/forms/ListWindow.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <tuple>
#include <typeinfo>
#include <utility>
#include <vector>

#include "core/Globals.h"
#include "core/Ui.h"
#include "core/UiHelpers.h"
#include "core/forms/CellPainting.h"
#include "core/forms/FarRowLocate.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/ScrollBarGround.h"

namespace trovela {

namespace {
bool IsEnter(const QKeyEvent* e) {
    return (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
           (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}
// A key that starts a search when typed in the grid: a letter, a digit, a blank, "-" or ".".
bool StartsSearch(const QKeyEvent* e) {
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const QString t = e->text();
    if (t.size() != 1) return false;
    const QChar c = t.at(0);
    return c.isLetterOrNumber() || c == ' ' || c == '-' || c == '.';
}
// A grid of the window besides the list (the lines below it, a side table) that paints with the
// view's own delegate paints its plain-text cells as the list's grid does, keeping each cell's
// laid-out text: it is repainted at every move of the cursor with the texts it showed. A grid
// with a delegate of its own keeps it. Its lines are drawn at once. Over a row model (the lines
// below the list, read again at every move of its cursor) it takes a new query's rows in place
// while nobody stands in them, instead of a reset that lays its header out and paints it whole.
// Its scroll bars, repainted at each reading of its rows, keep their grounds and pictures. The
// list's grid and the others are where their models' rows are painted, so that rows read again as
// they were are not repainted (TSqlRowModel::PaintedIn).
void PaintAsTheListsGrids(QTableView* grid, const QTableView* list) {
    DrawGridLinesAtOnce(grid);
    GroundScrollBars(grid);
    QAbstractItemDelegate* own = grid->itemDelegate();
    // The view's own stays the grid's child (whoever wraps it keeps it).
    if (own && typeid(*own) == typeid(QStyledItemDelegate) && own->parent() == grid)
        grid->setItemDelegate(new TPlainTextDelegate(grid));
    if (auto* model = qobject_cast<TSqlRowModel*>(grid->model())) {
        model->PaintedIn(grid);
        if (grid != list) model->KeepRowsInPlaceIn(grid);
    }
}
// The list's grid. A change of its row count (a reload in place with more or fewer rows, a page
// read on) has the view lay its items out again, which repaints its whole viewport, and leaves the
// cells the model reports changed meanwhile to that repaint. Where that layout moves nothing else
// (the same scroll, viewport, header offsets and columns), this grid repaints the rows from the
// first one added or removed down to the bottom of the viewport, and those cells, and keeps the
// other rows as painted. A layout asked for by anything else (a reset, a new model, rows or columns
// moved, columns added or removed) repaints the whole viewport as the view does.
class TListGrid final : public QTableView {
public:
    using QTableView::QTableView;

    void setModel(QAbstractItemModel* model) override {
        for (const QMetaObject::Connection& c : followed_) disconnect(c);
        followed_.clear();
        QTableView::setModel(model);
        whole_ = true;
        if (!model) return;
        const auto whole = [this] { whole_ = true; };
        followed_ << connect(model, &QAbstractItemModel::layoutChanged, this, whole)
                  << connect(model, &QAbstractItemModel::modelReset, this, whole)
                  << connect(model, &QAbstractItemModel::rowsMoved, this, whole)
                  << connect(model, &QAbstractItemModel::columnsInserted, this, whole)
                  << connect(model, &QAbstractItemModel::columnsRemoved, this, whole)
                  << connect(model, &QAbstractItemModel::columnsMoved, this, whole);
    }
    void setRootIndex(const QModelIndex& index) override {
        whole_ = true;
        QTableView::setRootIndex(index);
    }

    void doItemsLayout() override {
        const int first = std::exchange(firstMoved_, -1);
        const bool whole = std::exchange(whole_, false);
        const QList<std::array<int, 3>> cells = std::exchange(changedMeanwhile_, {});
        QWidget* port = viewport();
        if (first < 0 || whole || !model() || !port->isVisible() || !port->updatesEnabled()) {
            QTableView::doItemsLayout();
            return;
        }
        const auto laidOut = [this, port] {
            QList<int> columns;
            for (int c = 0; c < horizontalHeader()->count(); ++c)
                columns << (isColumnHidden(c) ? -1 : columnViewportPosition(c)) << columnWidth(c);
            return std::tuple(horizontalScrollBar()->value(), verticalScrollBar()->value(),
                              horizontalHeader()->offset(), verticalHeader()->offset(), port->size(),
                              std::move(columns));
        };
        const auto before = laidOut();
        // The view's own repaint of everything held while it lays the items out.
        port->setAttribute(Qt::WA_UpdatesDisabled, true);
        QTableView::doItemsLayout();
        port->setAttribute(Qt::WA_UpdatesDisabled, false);
        if (laidOut() != before) {
            port->update();
            return;
        }
        const int rows = model()->rowCount(rootIndex());
        int top = 0;
        if (first < rows)
            top = rowViewportPosition(first);
        else if (rows > 0)
            top = rowViewportPosition(rows - 1) + rowHeight(rows - 1);
        QRegion changed;
        for (const auto& [row, from, to] : cells)
            if (row < rows)
                changed += (visualRect(model()->index(row, from, rootIndex())) |
                           visualRect(model()->index(row, to, rootIndex()))) &
                          port->rect();
        if (top < port->height()) changed += QRect(0, std::max(top, 0), port->width(), port->height());
        if (!changed.isEmpty()) port->update(changed);
    }

protected:
    void rowsInserted(const QModelIndex& parent, int start, int end) override {
        if (parent == rootIndex()) NoteMoved(start);
        QTableView::rowsInserted(parent, start, end);
    }
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override {
        if (parent == rootIndex()) NoteMoved(start);
        QTableView::rowsAboutToBeRemoved(parent, start, end);
    }
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles) override {
        // The view leaves them to its repaint of everything while a layout is to come.
        if (firstMoved_ >= 0 && topLeft.isValid() && bottomRight.isValid() && topLeft.parent() == rootIndex())
            for (int r = topLeft.row(); r <= bottomRight.row() && r < firstMoved_; ++r)
                changedMeanwhile_.append({r, topLeft.column(), bottomRight.column()});
        QTableView::dataChanged(topLeft, bottomRight, roles);
    }

private:
    void NoteMoved(int row) { firstMoved_ = firstMoved_ < 0 ? row : std::min(firstMoved_, row); }

    int firstMoved_ = -1;  // the first row added or removed since the last layout, or -1
    bool whole_ = false;   // a layout of everything asked for since the last layout
    QList<std::array<int, 3>> changedMeanwhile_;  // row, first and last column, above firstMoved_
    QList<QMetaObject::Connection> followed_;
};

// The list grid's column header. It marks no section of the selected rows (its sections are not
// highlighted), so a move of the cursor, which selects another row across every column, leaves it
// as it is painted instead of repainting it whole.
class TListHeader final : public TKeptSizeHeader {
public:
    using TKeptSizeHeader::TKeptSizeHeader;

protected:
    QRegion visualRegionForSelection(const QItemSelection& selection) const override {
        return highlightSections() ? QHeaderView::visualRegionForSelection(selection) : QRegion();
    }
};
}  // namespace

QSize TKeptSizeHeader::sizeHint() const {
    const QAbstractItemModel* m = model();
    if (!m) return QHeaderView::sizeHint();
    ensurePolished();
    Measured now{.font = font(),
                 .style = style(),
                 .minimumSection = minimumSectionSize(),
                 .defaultSection = defaultSectionSize(),
                 .sortIndicator = isSortIndicatorShown()};
    const int n = count();
    now.texts.reserve(n);
    now.hidden.reserve(n);
    for (int i = 0; i < n; ++i) {
        const bool hidden = isSectionHidden(i);
        now.hidden << hidden;
        if (hidden) {
            now.texts << QString();
            now.fonts << QVariant();
            continue;
        }
        if (m->headerData(i, orientation(), Qt::SizeHintRole).isValid() ||
            m->headerData(i, orientation(), Qt::DecorationRole).isValid())
            return QHeaderView::sizeHint();
        now.texts << m->headerData(i, orientation(), Qt::DisplayRole).toString();
        now.fonts << m->headerData(i, orientation(), Qt::FontRole);
    }
    if (hint_.isValid() && now == measured_) return hint_;
    hint_ = QHeaderView::sizeHint();
    measured_ = std::move(now);
    return hint_;
}

TListWindow::TListWindow(QWidget* parent) : QDialog(parent) {
    Body = new QVBoxLayout(this);
    Lh = new TKeptSizeLabel(this);
    Lh->setObjectName("Lh");
    Lh->setTextFormat(Qt::RichText);
    Body->addWidget(Lh);

    FilterBar = new QHBoxLayout;
    Esz = new QLineEdit(this);
    Esz->setObjectName("Esz");
    Esz->setClearButtonEnabled(true);
    Esz->setMinimumWidth(200);
    FilterBar->addWidget(Esz);
    Body->addLayout(FilterBar);

    auto* middle = new QHBoxLayout;
    DBG = new TListGrid(this);
    DBG->setObjectName("DBG");
    auto* header = new TListHeader(Qt::Horizontal, DBG);
    header->setSectionsClickable(true);  // as the grid's own
    DBG->setHorizontalHeader(header);
    Model = new TSqlRowModel(this);
    DBG->setModel(Model);
    Model->PaintedIn(DBG);
    DBG->setItemDelegate(new TPlainTextDelegate(DBG));
    DBG->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBG->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DBG->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBG->setTabKeyNavigation(false);
    DBG->setWordWrap(false);
    DBG->setMouseTracking(true);
    DBG->verticalHeader()->hide();
    DBG->verticalHeader()->setDefaultSectionSize(DBG->fontMetrics().height() + 6);
    DBG->horizontalHeader()->setHighlightSections(false);
    DBG->installEventFilter(this);
    middle->addWidget(DBG, 1);
    Aoper = new TLinkLabel(this);
    Aoper->setObjectName("Aoper");
    Aoper->setWordWrap(true);
    Aoper->setMinimumWidth(180);
    Aoper->hide();
    middle->addWidget(Aoper);
    Body->addLayout(middle, 1);

    ButtonBar = new QHBoxLayout;
    ButtonBar->addStretch(1);
    Bwyb = new QPushButton("Wybierz", this);
    Bwyb->setObjectName("Bwyb");
    Bkon = new QPushButton("   Zakończ", this);
    Bkon->setObjectName("Bkon");
    for (QPushButton* b : {Bwyb, Bkon}) {
        b->setAutoDefault(false);
        ButtonBar->addWidget(b);
    }
    Bwyb->hide();
    Body->addLayout(ButtonBar);

    linkDelegate_ = new TLinkDelegate(this);
    connect(
        linkDelegate_, &TLinkDelegate::LinkClicked, this,
        [this](const QString& code, const QModelIndex& index) { LinkClicked(code, index.row()); });
    connect(DBG, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (!index.isValid()) return;
        if (index.column() < Model->Columns().size() && Model->Columns()[index.column()].html)
            return;
        DefaultAction(Model->Id(index.row()));
    });
    connect(Aoper, &TLinkLabel::LinkClicked, this,
            [this](const QString& code) { OperationClick(code); });
    connect(Bwyb, &QPushButton::clicked, this, &TListWindow::Choose);
    connect(Bkon, &QPushButton::clicked, this, &QDialog::reject);

    FollowListModel();

    searchTimer_.setSingleShot(true);
    connect(&searchTimer_, &QTimer::timeout, this, &TListWindow::ApplySearch);
    connect(Esz, &QLineEdit::textChanged, this, &TListWindow::SearchTextChanged);
    Esz->installEventFilter(this);
}

TListWindow::~TListWindow() = default;

void TListWindow::FollowListModel() {
    // A window may set a model of its own on the grid after this one's constructor.
    if (followedSelection_ == DBG->selectionModel() && followedModel_ == Model) return;
    for (const QMetaObject::Connection& c : followed_) disconnect(c);
    followed_.clear();
    followedSelection_ = DBG->selectionModel();
    followedModel_ = Model;
    if (followedSelection_)
        followed_ << connect(followedSelection_, &QItemSelectionModel::currentRowChanged, this,
                             [this] {
                                 if (reloading_ > 0)
                                     movedMeanwhile_ = true;
                                 else
                                     emit CurrentRowMoved();
                             });
    if (followedModel_)
        followed_ << connect(followedModel_, &TSqlRowModel::RowsReplaced, this, [this] {
            if (reloading_ > 0)
                replacedMeanwhile_ = true;
            else
                emit RowsReplaced();
        });
}

void TListWindow::SetColumns(const QList<TColumn>& columns) {
    Model->SetColumns(columns);
    ApplyColumnLayout();
}

void TListWindow::ApplyColumnLayout() {
    const QList<TColumn>& cols = Model->Columns();
    for (int c = 0; c < cols.size(); ++c) {
        DBG->setItemDelegateForColumn(c, cols[c].html ? linkDelegate_ : nullptr);
        DBG->setColumnHidden(c, cols[c].width <= 0);
        if (cols[c].width > 0) DBG->setColumnWidth(c, cols[c].width);
    }
}

QString TListWindow::SearchText() const { return Esz->text(); }

int TListWindow::CurrentRow() const {
    const QModelIndex i = DBG->currentIndex();
    return i.isValid() ? i.row() : -1;
}

QString TListWindow::CurrentId() const {
    const int r = CurrentRow();
    return r < 0 ? QString() : Model->Id(r);
}

QStringList TListWindow::SelectedIds() const {
    QList<int> rows;
    for (const QModelIndex& i : DBG->selectionModel()->selectedRows()) rows << i.row();
    std::sort(rows.begin(), rows.end());
    QStringList ids;
    for (int r : rows) ids << Model->Id(r);
    return ids;
}

void TListWindow::SelectRow(int row) {
    if (row < 0 || row >= Model->rowCount()) return;
    int column = 0;
    while (column < Model->columnCount() - 1 && DBG->isColumnHidden(column)) ++column;
    const QModelIndex i = Model->index(row, column);
    DBG->selectionModel()->setCurrentIndex(
        i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // A cell in full view is not scrolled to: the grid would repaint it (a reload standing on
    // the same row, every key of a search that keeps it) and move nothing.
    if (!DBG->viewport()->rect().contains(DBG->visualRect(i))) DBG->scrollTo(i);
}

bool TListWindow::SelectId(const QString& id, int fetchUpTo) {
    if (id.isEmpty()) return false;
    const int r = Model->RowOfId(id, fetchUpTo);
    if (r < 0) return false;
    SelectRow(r);
    return true;
}

namespace {
QHash<const TListWindow*, std::function<int(const QString&)>>& FarRowLocators() {
    static QHash<const TListWindow*, std::function<int(const QString&)>> locators;
    return locators;
}
}  // namespace

void SetFarRowLocator(TListWindow* window, std::function<int(const QString& id)> locate) {
    if (!window) return;
    if (!locate) {
        FarRowLocators().remove(window);
        return;
    }
    if (!FarRowLocators().contains(window))
        QObject::connect(window, &QObject::destroyed, [window] { FarRowLocators().remove(window); });
    FarRowLocators().insert(window, std::move(locate));
}

void TListWindow::Refresh() {
    FollowListModel();
    if (reloading_ == 0) movedMeanwhile_ = replacedMeanwhile_ = false;
    ++reloading_;
    Reload();
    if (--reloading_ > 0) return;
    if (std::exchange(replacedMeanwhile_, false)) {
        movedMeanwhile_ = false;
        emit RowsReplaced();
    } else if (std::exchange(movedMeanwhile_, false)) {
        emit CurrentRowMoved();
    }
}

void TListWindow::Reload() {
    const QString id = CurrentId();
    const int row = CurrentRow();
    const int page = Model->PageSize;
    searchTimer_.stop();
    // A far row found again by its locator is shown without the first page, which is not seen
    // (its rows are read when scrolled to, as those above any far row).
    const auto locator = FarRowLocators().constFind(this);
    const bool far = !id.isEmpty() && row >= 2 * page && locator != FarRowLocators().cend();
    Model->DeferFirstPage(far);
    Model->ReplaceRowsOfNextQuery(ReloadInPlace && !far);
    // Past the first page the pages up to the row are read with the list's rows, and compared.
    if (ReloadInPlace && !far && !id.isEmpty() && row >= page && row < 2 * page)
        Model->ReadOnForRow(id, row + page);
    LoadList();
    Model->ReadOnForRow({}, 0);
    Model->DeferFirstPage(false);
    Model->ReplaceRowsOfNextQuery(false);
    if (!far && Model->rowCount() == 0) return;
    int r = -1;
    if (!id.isEmpty() && row < 2 * page) {
        // Near the top: look for the row no further than one page past where it was.
        r = Model->RowOfId(id, std::max(row, 0) + page);
    } else if (!id.isEmpty()) {
        // Far down: reading every page up to it would take a query per page.
        if (far) r = (*locator)(id);
        if (r < 0 && Model->ShowPosition(row) >= 0) {
            const int last = std::min(Model->rowCount(), row + page / 2);
            for (int k = std::max(0, row - page / 2); r < 0 && k < last; ++k)
                if (Model->Id(k) == id) r = k;
        }
    }
    // Not found where it was on a list shorter than that: the first page, as a reload reads it.
    if (r < 0 && Model->rowCount() == 0) Model->ShowFirstPage();
    if (Model->rowCount() == 0) return;
    if (r < 0) r = std::clamp(row, 0, Model->rowCount() - 1);
    SelectRow(r);
}

void TListWindow::ApplySearch() {
    searchTimer_.stop();
    Refresh();
}

void TListWindow::SearchTextChanged(const QString& text) {
    QPalette p = Esz->palette();
    QColor colour = SearchActiveColour;
    if (text.isEmpty())
        colour = SearchEmptyColour.isValid() ? SearchEmptyColour
                                             : QApplication::palette(Esz).color(QPalette::Base);
    p.setColor(QPalette::Base, colour);
    Esz->setPalette(p);
    if (SearchOnEnter) return;
    searchTimer_.start(SearchDelayMs);
}

void TListWindow::LinkClicked(const QString& code, int row) {
    if (IsAddressLink(code)) {
        LStart(code);
        return;
    }
    SelectRow(row);
    ActionClick(code, Model->Id(row));
}

void TListWindow::ActionClick(const QString& code, const QString& id) {
    if (code.startsWith('W') && !id.isEmpty()) Choose();
}

void TListWindow::DefaultAction(const QString& id) {
    if (id.isEmpty()) return;
    if (PickMode)
        Choose();
    else
        ActionClick("Z" + ActionKind, id);
}

void TListWindow::Choose() {
    const QString id = CurrentId();
    if (id.isEmpty() || !PickRow(id)) return;
    ChosenId = id;
    accept();
}

void TListWindow::ExportClick() {
    if (ListExporter) ListExporter(Model->ExportTable(), ExportFileName);
}

void TListWindow::done(int result) {
    searchTimer_.stop();
    PickMode = false;
    QDialog::done(result);
}

void TListWindow::AdoptGrid(QTableView* grid) { PaintAsTheListsGrids(grid, DBG); }

void TListWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) return;
    ChosenId.clear();
    Bwyb->setVisible(PickMode);
    FollowListModel();
    for (QTableView* grid : findChildren<QTableView*>()) PaintAsTheListsGrids(grid, DBG);
    FormShow();
    DBG->setFocus();
    SettleLayouts();
}

void TListWindow::keyPressEvent(QKeyEvent* event) {
    const bool plain = event->modifiers() == Qt::NoModifier;
    if (plain && event->key() == Qt::Key_F3) {
        Esz->setFocus();
        Esz->selectAll();
        return;
    }
    if (plain && event->key() == Qt::Key_F5) {
        AddClick();
        return;
    }
    if (plain && event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    if (IsEnter(event)) {
        DefaultAction(CurrentId());
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TListWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    auto* ke = static_cast<QKeyEvent*>(event);
    if (watched == DBG) {
        if (IsEnter(ke)) {
            DefaultAction(CurrentId());
            return true;
        }
        if (ke->key() == Qt::Key_Delete && ke->modifiers() == Qt::NoModifier) {
            const QString id = CurrentId();
            if (!id.isEmpty()) ActionClick("U" + ActionKind, id);
            return true;
        }
        // A list whose search box is hidden has no search: the letter is the grid's (the
        // hidden box would reload the list after its pause with a text nobody sees).
        if (StartsSearch(ke) && Esz->isVisibleTo(this)) {
            Esz->setFocus();
            if (Esz->text().isEmpty()) Esz->setText(ke->text());
            Esz->end(false);
            return true;
        }
    } else if (watched == Esz) {
        if (IsEnter(ke)) {
            ApplySearch();
            Esz->selectAll();
            DBG->setFocus();
            return true;
        }
        if ((ke->key() == Qt::Key_Up || ke->key() == Qt::Key_Down) &&
            ke->modifiers() == Qt::NoModifier) {
            DBG->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace trovela
