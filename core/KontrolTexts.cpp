// Stored texts, dictionary entries, the look-ups of names and the goods-group tree.
#include <QCompleter>
#include <QCoreApplication>
#include <QAbstractItemView>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStringListModel>
#include <QTreeWidget>
#include <algorithm>
#include <optional>

#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Ini.h"
#include "core/Db.h"
#include "core/Kontrol.h"
#include "core/Texts.h"
#include "core/Ui.h"
#include "core/UiHelpers.h"
#include "core/forms/CellPainting.h"

namespace trovela {

namespace {
StoredTextChooser& Chooser() {
    static StoredTextChooser chooser;
    return chooser;
}
const QString kStoredTextSaved = QStringLiteral("Zapisano w Zdefiniowanych stałych tekstach");
}  // namespace

void SetStoredTextChooser(StoredTextChooser chooser) { Chooser() = std::move(chooser); }

// ---- auto-complete edits -----------------------------------------------------------------------

namespace {

// The shared lists are read once per services object, connection and firm (and again while
// they are empty: a firm without goods and clients costs nothing to read).
void EnsureAutoCompleteLoaded() {
    if (!Fkontrol || !DM1) return;
    const bool empty = Fkontrol->SLal.isEmpty() && Fkontrol->SLkod.isEmpty();
    if (!empty && Fkontrol->AutoCompleteListsLoaded()) return;
    Fkontrol->LoadAutoCompleteLists();
}

// The list under an edit: one column of rows of one height, one under another, placed by their
// number alone. The completer gives its list a new set of rows at every key (every code of the
// firm for its first letter); a table or list view lays out, or keeps a section for, each of them
// each time, where this view reads only the rows it shows: a key costs the same for ten matches as
// for every code of the firm.
class CompletionList final : public QAbstractItemView {
  public:
    CompletionList() {
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSelectionBehavior(QAbstractItemView::SelectRows);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
        // Qt lays the bars out again through a call queued at every change of a bar's range (the
        // rows' count changes it, two or three times a code typed, and the calls of keys typed
        // before the next turn of the event loop come after the list has closed at Enter). One
        // request of a layout waits instead, however many changes came before its turn (posted
        // requests are merged).
        for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()}) {
            disconnect(bar, SIGNAL(rangeChanged(int, int)), this, SLOT(_q_showOrHideScrollBars()));
            connect(bar, &QAbstractSlider::rangeChanged, this, [this] {
                QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
            });
        }
    }

    // Every row is one line of text in the list's font: one row's height, measured once per
    // font, serves all (the completer asks for it at every key to size the list).
    int sizeHintForRow(int row) const override {
        if (!model() || row < 0 || row >= Rows()) return -1;
        return RowHeight();
    }
    QRect visualRect(const QModelIndex& index) const override {
        if (!index.isValid() || index.model() != model() || index.parent() != rootIndex())
            return {};
        const int h = RowHeight();
        return QRect(0, (index.row() - TopRow()) * h, viewport()->width(), h);
    }
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override {
        if (!index.isValid() || index.model() != model()) return;
        const int shown = std::max(1, WholeRowsShown());
        const int row = index.row();
        int top = TopRow();
        switch (hint) {
            case PositionAtTop: top = row; break;
            case PositionAtBottom: top = row - shown + 1; break;
            case PositionAtCenter: top = row - shown / 2; break;
            case EnsureVisible:
                if (row < top) top = row;
                else if (row >= top + shown) top = row - shown + 1;
                break;
        }
        verticalScrollBar()->setValue(top);  // kept within the rows by the bar's range
    }
    QModelIndex indexAt(const QPoint& point) const override {
        const int h = RowHeight();
        if (!model() || h <= 0 || point.y() < 0 || point.x() < 0 || point.x() >= viewport()->width())
            return {};
        const int row = TopRow() + point.y() / h;
        return row < Rows() ? model()->index(row, 0, rootIndex()) : QModelIndex();
    }
    // A new set of rows is shown from its first one.
    void reset() override {
        QAbstractItemView::reset();
        verticalScrollBar()->setValue(0);
    }

  protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers) override {
        const int n = model() ? Rows() : 0;
        if (n == 0) return {};
        const int current = currentIndex().isValid() ? currentIndex().row() : -1;
        const int page = std::max(1, WholeRowsShown());
        int row = current;
        switch (action) {
            case MoveUp:
            case MovePrevious: row = current - 1; break;
            case MoveDown:
            case MoveNext: row = current + 1; break;
            case MovePageUp: row = current - page; break;
            case MovePageDown: row = current + page; break;
            case MoveHome: row = 0; break;
            case MoveEnd: row = n - 1; break;
            default: return currentIndex();
        }
        return model()->index(std::clamp(row, 0, n - 1), 0, rootIndex());
    }
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override { return TopRow() * RowHeight(); }
    bool isIndexHidden(const QModelIndex&) const override { return false; }
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags flags) override {
        const QModelIndex at = indexAt(rect.topLeft());
        if (at.isValid()) selectionModel()->select(at, flags | QItemSelectionModel::Rows);
    }
    QRegion visualRegionForSelection(const QItemSelection& selection) const override {
        QRegion region;
        const int first = TopRow(), last = TopRow() + WholeRowsShown();
        for (const QItemSelectionRange& range : selection) {
            const int top = std::max(range.top(), first), bottom = std::min(range.bottom(), last);
            if (top <= bottom)
                region += QRect(0, (top - first) * RowHeight(), viewport()->width(),
                                (bottom - top + 1) * RowHeight());
        }
        return region;
    }
    void paintEvent(QPaintEvent* event) override {
        const int h = RowHeight();
        if (!model() || h <= 0) return;
        QPainter painter(viewport());
        QStyleOptionViewItem base;
        initViewItemOption(&base);
        const QRect area = event->rect();
        const int first = TopRow() + std::max(0, area.top()) / h;
        const int last = std::min(Rows() - 1, TopRow() + area.bottom() / h);
        for (int row = first; row <= last; ++row) {
            const QModelIndex index = model()->index(row, 0, rootIndex());
            QStyleOptionViewItem option = base;
            option.rect = visualRect(index);
            if (selectionModel() && selectionModel()->isSelected(index))
                option.state |= QStyle::State_Selected;
            if (index == currentIndex()) option.state |= QStyle::State_HasFocus;
            itemDelegateForIndex(index)->paint(&painter, option, index);
        }
        // What the whole list now shows; a part painted of another state leaves it unknown.
        TShown now = ShownNow();
        if (area.contains(viewport()->rect()))
            painted_ = std::move(now);
        else if (painted_ && !(*painted_ == now))
            painted_.reset();
    }
    // A new set of rows that shows what the list shows (the same codes in the same places, the
    // same row current and chosen: the first letters typed of a code often keep the first rows)
    // is not painted again; its scroll bar follows the rows.
    void doItemsLayout() override {
        if (painted_ && *painted_ == ShownNow()) {
            updateGeometries();
            return;
        }
        QAbstractItemView::doItemsLayout();
    }
    void updateGeometries() override {
        const int shown = WholeRowsShown();
        verticalScrollBar()->setSingleStep(1);
        verticalScrollBar()->setPageStep(std::max(1, shown));
        verticalScrollBar()->setRange(0, std::max(0, Rows() - shown));
        QAbstractItemView::updateGeometries();
    }
    void scrollContentsBy(int, int) override { viewport()->update(); }
    // A closed list lays its bars out when it is opened again: at the resize its opening brings,
    // or at its showing where it opens at the size it had.
    bool event(QEvent* event) override {
        switch (event->type()) {
            case QEvent::LayoutRequest:
                if (!isVisible()) {
                    layoutOwed_ = true;
                    return true;
                }
                layoutOwed_ = false;
                break;
            case QEvent::Resize:  // the bars are laid out for the new size
                layoutOwed_ = false;
                break;
            case QEvent::Show:
                if (layoutOwed_) {
                    layoutOwed_ = false;
                    QEvent layout(QEvent::LayoutRequest);
                    QAbstractItemView::event(&layout);
                }
                break;
            default: break;
        }
        return QAbstractItemView::event(event);
    }
    // A list closed shows nothing: opened again it is painted whole, and its rows as they are
    // then are laid out without being compared with those it showed before.
    void hideEvent(QHideEvent* event) override {
        painted_.reset();
        QAbstractItemView::hideEvent(event);
    }
    void changeEvent(QEvent* event) override {
        QAbstractItemView::changeEvent(event);
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
            rowHeight_ = 0;
            updateGeometries();
            viewport()->update();
        }
    }

  private:
    // The rows in the list's window as painted: their texts, which are chosen, the current one.
    struct TShown {
        QSize size;
        int rowHeight = 0, top = 0, current = -1;
        QStringList rows;
        QList<bool> chosen;
        bool operator==(const TShown&) const = default;
    };
    TShown ShownNow() const {
        TShown now;
        now.size = viewport()->size();
        now.rowHeight = RowHeight();
        now.top = TopRow();
        now.current = currentIndex().isValid() ? currentIndex().row() : -1;
        if (!model() || now.rowHeight <= 0) return now;
        const int last =
            std::min(Rows() - 1, now.top + std::max(0, now.size.height() - 1) / now.rowHeight);
        for (int row = now.top; row <= last; ++row) {
            const QModelIndex index = model()->index(row, 0, rootIndex());
            now.rows << index.data(Qt::DisplayRole).toString();
            now.chosen << (selectionModel() && selectionModel()->isSelected(index));
        }
        return now;
    }
    int Rows() const { return model() ? model()->rowCount(rootIndex()) : 0; }
    int TopRow() const { return verticalScrollBar()->value(); }
    int WholeRowsShown() const {
        const int h = RowHeight();
        return h > 0 ? viewport()->height() / h : 0;
    }
    // The height of a row as the delegate draws it, taken from the first row (every row is one
    // line in the same font); the font's line height while the list is empty.
    int RowHeight() const {
        if (rowHeight_ <= 0 && Rows() > 0) {
            QStyleOptionViewItem option;
            initViewItemOption(&option);
            const QModelIndex first = model()->index(0, 0, rootIndex());
            rowHeight_ = itemDelegateForIndex(first)->sizeHint(option, first).height();
        }
        return rowHeight_ > 0 ? rowHeight_ : fontMetrics().height();
    }

    mutable int rowHeight_ = 0;
    std::optional<TShown> painted_;
    bool layoutOwed_ = false;  // a layout of the bars asked for while the list was closed
};

// The list's rows drawn as the completer draws them (the chosen row marked across its width, the
// current one framed), each code's text laid out once for all its paints, where the style lays
// out every row shown again at each key.
class CompletionRows final : public TPlainTextDelegate {
  public:
    explicit CompletionRows(QAbstractItemView* list) : TPlainTextDelegate(list), list_(list) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem row = option;
        row.showDecorationSelected = true;
        if (list_->currentIndex() == index) row.state |= QStyle::State_HasFocus;
        TPlainTextDelegate::paint(painter, row, index);
    }

  private:
    const QAbstractItemView* list_;
};

class AutoCompleteFeeder : public QObject {
  public:
    AutoCompleteFeeder(QLineEdit* edit, QStringList TFkontrol::*list)
        : QObject(edit), edit_(edit), list_(list), model_(new QStringListModel(this)) {
        auto* completer = new QCompleter(model_, edit);
        completer->setCaseSensitivity(Qt::CaseInsensitive);
        // The model holds the list sorted without regard to case: each key finds its matches by
        // a binary search instead of a pass over every code of the firm.
        completer->setModelSorting(QCompleter::CaseInsensitivelySortedModel);
        completer->setCompletionMode(QCompleter::PopupCompletion);
        completer->setFilterMode(Qt::MatchStartsWith);
        completer->setMaxVisibleItems(15);
        // A list may hold every code, alias or tax number of the firm: its rows are placed by
        // the height of one, not laid out one by one for each entry the typed letters match.
        completer->setPopup(new CompletionList);
        QAbstractItemView* rows = completer->popup();
        QAbstractItemDelegate* given = rows->itemDelegate();
        rows->setItemDelegate(new CompletionRows(rows));
        delete given;
        edit->setCompleter(completer);
        completer_ = completer;
        edit->installEventFilter(this);
        // After the completer's own filter of its list: this one sees the list's keys first.
        popup_ = completer->popup();
        popup_->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == edit_ && event->type() == QEvent::FocusIn) Refresh();
        // A child added or taken off the edit may be a key filter: they are looked for again.
        if (watched == edit_ &&
            (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildRemoved))
            filtersKnown_ = false;
        if (watched == edit_ && event->type() == QEvent::ShortcutOverride)
            return TakeForEdit(static_cast<QKeyEvent*>(event));
        if (watched == edit_ && event->type() == QEvent::KeyPress)
            return TypeFirstKey(static_cast<QKeyEvent*>(event));
        if (watched == popup_ && event->type() == QEvent::KeyPress)
            return TypeIntoEdit(static_cast<QKeyEvent*>(event));
        return false;
    }

  private:
    // A character without Ctrl, Alt or Meta: a key to type, never one of the editing shortcuts.
    static bool PlainCharacter(const QKeyEvent* key) {
        const QString text = key->text();
        const Qt::KeyboardModifiers mods =
            key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
        if (mods != Qt::NoModifier || key->key() >= Qt::Key_Escape || text.isEmpty()) return false;
        for (const QChar ch : text)
            if (!ch.isPrint()) return false;
        return true;
    }
    // Before each key the application asks the focused edit whether the key is the edit's or a
    // shortcut's: a plain character is a writable edit's, as the edit answers after trying the key
    // against each editing shortcut of the platform.
    bool TakeForEdit(QKeyEvent* key) {
        if (!PlainCharacter(key) || edit_->isReadOnly()) return false;
        key->accept();
        return true;
    }
    // A character typed while the list is open goes into the edit as the edit's own key handling
    // puts it there (over the selection, through its validator), and the list follows the new
    // text once. The edit's handling would first try the key against each of the editing
    // shortcuts and then ask the list for its matches twice. Any other key (a list key, Enter,
    // Esc, a shortcut) goes the usual way; so does every key of an edit not typed into as plain
    // text. The list hands its keys to the edit past the edit's event filters: the edit's key
    // filter (a code field's) refuses here what it refuses of a key typed into the edit.
    bool TypeIntoEdit(QKeyEvent* key) {
        if (!PlainCharacter(key) || !edit_->hasFocus() || !edit_->isEnabled() ||
            edit_->isReadOnly() || edit_->echoMode() != QLineEdit::Normal ||
            !edit_->inputMask().isEmpty())
            return false;
        for (const TKeyFilter* filter : KeyFilters()) {
            for (const QChar ch : key->text())
                if (!filter->Passes(ch)) {
                    ShowKeyRefused(edit_, KeyFilterHint(filter->Kind()));
                    key->accept();
                    return true;
                }
        }
        edit_->insert(key->text());
        key->accept();
        return true;
    }
    // A character typed into the edit while its list is closed, where the new text begins one of
    // the codes (the list opens at it), goes into the edit as the edit's own key handling puts it
    // there, and the list opens once. The edit's handling would try the key against each editing
    // shortcut, open the list, then filter the codes again for the same text and place the list
    // again; the cursor it shows anew is hidden by the list opening. A key whose text would begin
    // no code (the list stays closed, the cursor shown at once), one over a selection, an edit
    // with a validator, a mask or key filters, and any other key go the usual way.
    bool TypeFirstKey(QKeyEvent* key) {
        if (popup_->isVisible() || !PlainCharacter(key) || !edit_->hasFocus() ||
            !edit_->isEnabled() || edit_->isReadOnly() || edit_->echoMode() != QLineEdit::Normal ||
            !edit_->inputMask().isEmpty() || edit_->validator() || edit_->hasSelectedText() ||
            !KeyFilters().isEmpty() || edit_->completer() != completer_ ||
            completer_->completionMode() != QCompleter::PopupCompletion)
            return false;
        QString next = edit_->text();
        if (next.size() + key->text().size() > edit_->maxLength()) return false;
        next.insert(edit_->cursorPosition(), key->text());
        if (!BeginsACode(next)) return false;
        edit_->insert(key->text());
        key->accept();
        return true;
    }
    // Whether the completer's list holds an entry beginning with the text, as it finds one: the
    // first entry not before the text in the list's order without regard to case.
    bool BeginsACode(const QString& text) const {
        if (completer_->model() != model_ || completer_->filterMode() != Qt::MatchStartsWith ||
            completer_->caseSensitivity() != Qt::CaseInsensitive ||
            completer_->modelSorting() != QCompleter::CaseInsensitivelySortedModel ||
            completer_->completionColumn() != 0 || completer_->completionRole() != Qt::EditRole)
            return false;
        const QStringList& rows = model_->stringList();
        const auto at = std::lower_bound(rows.begin(), rows.end(), text,
                                         [](const QString& row, const QString& t) {
                                             return QString::compare(row, t, Qt::CaseInsensitive) < 0;
                                         });
        return at != rows.end() && at->startsWith(text, Qt::CaseInsensitive);
    }
    // The edit's key filters (its children of that kind), looked for once and again only after
    // its children changed, not among all its children at every key.
    const QList<const TKeyFilter*>& KeyFilters() {
        if (!filtersKnown_) {
            filters_.clear();
            for (const QObject* child : edit_->children())
                if (const auto* filter = dynamic_cast<const TKeyFilter*>(child)) filters_ << filter;
            filtersKnown_ = true;
        }
        return filters_;
    }
    void Refresh() {
        EnsureAutoCompleteLoaded();
        if (!Fkontrol) return;
        const QStringList sorted = SortedWithoutCase(list_, Fkontrol->*list_);
        if (model_->stringList() != sorted) model_->setStringList(sorted);
    }
    QLineEdit* edit_;
    QStringList TFkontrol::*list_;
    QStringListModel* model_;
    QCompleter* completer_ = nullptr;
    QWidget* popup_ = nullptr;
    QList<const TKeyFilter*> filters_;
    bool filtersKnown_ = false;
};

}  // namespace

namespace {
struct SortedList {
    QStringList TFkontrol::*list;
    QStringList source;
    QStringList sorted;
};
SortedList& SortedOf(QStringList TFkontrol::*list) {
    static QList<SortedList> kept;
    auto it = std::find_if(kept.begin(), kept.end(),
                           [&](const SortedList& c) { return c.list == list; });
    if (it == kept.end()) it = kept.insert(kept.end(), SortedList{list, {}, {}});
    return *it;
}
}  // namespace

QStringList SortedWithoutCase(QStringList TFkontrol::*list, const QStringList& items) {
    SortedList& kept = SortedOf(list);
    if (kept.source == items) return kept.sorted;  // the same shared list: no element compared
    QStringList sorted = items;
    SortWithoutCase(sorted);
    kept.source = items;
    kept.sorted = sorted;
    return sorted;
}

void KeepSortedWithoutCase(QStringList TFkontrol::*list, const QStringList& items,
                           QStringList sorted) {
    SortedList& kept = SortedOf(list);
    kept.source = items;
    kept.sorted = std::move(sorted);
}

void AttachAutoComplete(QLineEdit* edit, QStringList TFkontrol::*list) {
    if (!edit || edit->property("trovelaAutoComplete").toBool()) return;
    edit->setProperty("trovelaAutoComplete", true);
    new AutoCompleteFeeder(edit, list);
}

// ---- stored texts ------------------------------------------------------------------------------

std::optional<QString> TFkontrol::ChooseStoredText(const QString& group,
                                                   const QString& caption) const {
    if (!Chooser()) return std::nullopt;
    return Chooser()(group, caption);
}

bool TFkontrol::SaveStoredText(const QString& group, const QString& text, const QString& subKey,
                               int tag) const {
    if (InsertRow("defs",
                  {{"ID", NewRecordId("ZT")},
                   {"Pole", group},
                   {"Pole2", subKey},
                   {"Nazw4", text},
                   {"Akt", QString("T")},
                   {"Anul", QString("N")},
                   {"Wers", 0}},
                  tag) != 1) {
        ShowNotice(LastExecError);
        return false;
    }
    ShowNotice(kStoredTextSaved);
    return true;
}

bool TFkontrol::SaveDefaultText(const QString& group, bool show, const QString& text,
                                const QString& subKey, int tag) const {
    TDataSet ds(tag);
    if (!OpenQuery(ds,
                   "SELECT TOP 1 ID, Nazw4 FROM " + Tab("defs") +
                       " WHERE Pole = ? AND Anul <> ? AND Nazw = ?",
                   {group, QString("T"), QString("T")})) {
        ShowNotice(LastExecError);
        return false;
    }
    int ok = 1;
    if (ds.Eof()) {
        ok = InsertRow("defs",
                       {{"ID", NewRecordId("ZT")},
                        {"Pole", group},
                        {"Pole2", subKey},
                        {"Nazw4", text},
                        {"Nazw", QString("T")},
                        {"Akt", QString("T")},
                        {"Anul", QString("N")},
                        {"Wers", 0}},
                       tag);
    } else if (ds.Str("Nazw4") != text) {
        ok = UpdateRowById("defs", {{"Nazw4", text}, {"Akt", QString("T")}}, ds.Str("ID"), tag);
    }
    ds.Close();
    if (ok != 1) {
        ShowNotice(LastExecError);
        return false;
    }
    if (show) ShowNotice(kStoredTextSaved);
    return true;
}

bool TFkontrol::EnsureDictionaryEntry(const QString& kind, const QString& value, bool* appended,
                                      int tag) const {
    if (appended) *appended = false;
    if (kind.trimmed().isEmpty() || value.trimmed().isEmpty()) return true;
    const QString pole = kind.left(50);
    const QString nazw = value.left(100);
    const QVariant n = QueryValue(
        "SELECT COUNT(*) FROM " + Tab("defs") + " WHERE Pole = ? AND Nazw = ? AND Anul <> ?",
        {pole, nazw, QString("T")}, tag);
    if (!n.isValid()) return false;
    if (n.toLongLong() > 0) return true;
    if (InsertRow("defs",
                  {{"ID", NewRecordId("S")},
                   {"Pole", pole},
                   {"Nazw", nazw},
                   {"Pole2", QString("N")},
                   {"Akt", QString("T")},
                   {"Anul", QString("N")},
                   {"Wers", 0}},
                  tag) != 1)
        return false;
    if (appended) *appended = true;
    return true;
}

// ---- look-ups ----------------------------------------------------------------------------------

bool TFkontrol::ClientHasPriceList(const QString& alias, int tag) const {
    if (alias.isEmpty()) return false;
    const QVariant n = QueryValue(
        "SELECT COUNT(*) FROM " + Tab("cenniki") + " WHERE DoID = ? AND Alias = ? AND Anul <> ?",
        {QString("x"), alias, QString("T")}, tag);
    return n.toLongLong() > 0;
}

QString TFkontrol::GetWarehouseName(const QString& code, int tag) const {
    if (code.isEmpty()) return {};
    const QVariant v = QueryValue(
        "SELECT TOP 1 Nazw2 FROM " + Tab("defs") + " WHERE Pole = ? AND Nazw = ? AND Anul <> ?",
        {QString("MG"), code, QString("T")}, tag);
    return v.isNull() ? QString() : v.toString();
}

QString TFkontrol::GetUserFullName(const QString& login, int tag) const {
    TDataSet ds(tag);
    if (login.isEmpty() ||
        !OpenQuery(ds, "SELECT TOP 1 Imie, Nazw FROM " + Tab("uzyt") + " WHERE Alias = ?",
                   {login}) ||
        ds.Eof())
        return login;
    const QString name = (ds.Str("Imie").trimmed() + " " + ds.Str("Nazw").trimmed()).trimmed();
    return name.isEmpty() ? login : name;
}

// ---- goods-group tree --------------------------------------------------------------------------

bool TFkontrol::FillGoodsGroupTree(QTreeWidget* tree, int tag) const {
    tree->clear();
    auto* root = new QTreeWidgetItem(tree, QStringList{"Grupy towarów usług"});
    root->setData(0, kGroupTreeImageRole, -1);
    TDataSet ds(tag);
    if (!OpenQuery(ds,
                   "SELECT ID, IDd, Nr, Nazw FROM " + Tab("grd") +
                       " WHERE Anul <> ? ORDER BY ID1, ID2, ID3, ID4",
                   {QString("T")}))
        return false;
    bool any = false;
    QTreeWidgetItem* level1 = nullptr;
    QTreeWidgetItem* level2 = nullptr;
    for (; !ds.Eof(); ds.Next()) {
        any = true;
        const int nr = int(ds.Int("Nr"));
        QTreeWidgetItem* parent = root;
        if (nr == 2 && level1) parent = level1;
        if (nr == 3 && level2) parent = level2;
        auto* item = new QTreeWidgetItem(parent, QStringList{ds.Str("Nazw")});
        item->setData(0, kGroupTreeImageRole, ds.Str("IDd") == "x" ? 0 : 1);
        item->setData(0, kGroupTreeIdRole, ds.Str("ID"));
        item->setData(0, kGroupTreeIDdRole, ds.Str("IDd"));
        if (nr == 1) {
            level1 = item;
            level2 = nullptr;
        } else if (nr == 2) {
            level2 = item;
        }
    }
    if (!any) {
        if (!OpenQuery(ds,
                       "SELECT ID, Nazw FROM " + Tab("defs") +
                           " WHERE Pole = ? AND Anul <> ? ORDER BY Nazw",
                       {QString("GT"), QString("T")}))
            return false;
        for (; !ds.Eof(); ds.Next()) {
            auto* item = new QTreeWidgetItem(root, QStringList{ds.Str("Nazw")});
            item->setData(0, kGroupTreeImageRole, 1);
            item->setData(0, kGroupTreeIdRole, ds.Str("ID"));
        }
    }
    ds.Close();
    tree->sortItems(0, Qt::AscendingOrder);
    root->setExpanded(LMDIni().ReadString("PARAM", "GRDZW", "N") != "T");
    return true;
}

}  // namespace trovela
