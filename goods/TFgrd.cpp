/*
 * Edits the tree of goods groups and assigns goods to groups, in three panels: the tree, the
 * dictionary's groups and the goods. LoadTree reads the nodes into nodes_ and builds the items,
 * each of which remembers its index there; LoadGroupList then uses nodes_ to mark the groups
 * already placed. An action on a node first rereads its row into LoadedNode, then calls a database
 * function, shows its notice and on success rebuilds tree and groups through AfterTreeChange.
 * Dragging shares DraggedId between the tree view and the form. The goods panel has its own path,
 * where a filter, a sort field and delayed typing lead to one query builder.
 */
#include "goods/TFgrd.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ini.h"
#include "core/Kontrol.h"
#include "core/Ui.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/LinkTable.h"
#include "core/forms/SqlRowModel.h"
#include "dictionaries/Register.h"
#include "goods/GoodsListQuery.h"
#include "shell/Startup.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

// The index holds only until the next LoadTree. An item without this role would read as 0, the
// first node, so the root has to store its -1 explicitly.
constexpr int kNodeIndexRole = Qt::UserRole + 4;  // index into the loaded nodes; -1 the root

const QString kRootText = QStringLiteral(" Grupy towarów usług");
const QString kGap = QStringLiteral("&nbsp;&nbsp;&nbsp;");

QString AddBranchLink() { return HtmlLink("S", " Dodaj gałąż"); }
QString AddGroupLink() { return HtmlLink("G", " Dodaj gałąż będącą grupą"); }

// The action links of a node of the level (0 the root).
QString ActionText(int level) {
    QString text;
    // The links shrink with depth: level 1 offers S, G, Z and U, level 2 drops S, and from level 3
    // on only Z and U remain. The root can be neither renamed nor deleted.
    if (level == 0) return AddBranchLink() + kGap + AddGroupLink();
    if (level == 1) text += AddBranchLink() + kGap;
    if (level <= 2) text += AddGroupLink() + kGap;
    return text + HtmlLink("Z", " Zmień") + "&nbsp;&nbsp;" + HtmlLink("U", " Usuń");
}

// The tree view with the drag and drop of the editor: the form decides what may move where, and
// the drop is handed to it once the drag has ended, so that the rebuilt tree never meets the
// view's own drag handling.
class TGroupTreeView : public QTreeWidget {
  public:
    explicit TGroupTreeView(TFgrd* form) : QTreeWidget(form), form_(form) {
        setDragEnabled(true);
        setAcceptDrops(true);
        setDropIndicatorShown(true);
        setDragDropMode(QAbstractItemView::DragDrop);
        // With a copy action the view does not remove the dragged item by itself after the drop;
        // the tree changes only when the form rebuilds it.
        setDefaultDropAction(Qt::CopyAction);
    }

  protected:
    // The form decides first: if TVgStartDrag leaves DraggedId empty, no drag begins. The base
    // call returns when the drag is over, and the id is then cleared whether or not something was
    // dropped.
    void startDrag(Qt::DropActions actions) override {
        form_->TVgStartDrag(currentItem());
        if (!form_->DraggedId.isEmpty()) QTreeWidget::startDrag(Qt::CopyAction);
        form_->TVgEndDrag();
    }
    // Drags from other widgets are refused, as is one for which the form holds no dragged id.
    void dragEnterEvent(QDragEnterEvent* e) override {
        if (e->source() == this && !form_->DraggedId.isEmpty())
            e->acceptProposedAction();
        else
            e->ignore();
    }
    // The form is asked again for each item under the pointer, so the cursor shows whether this
    // very target would take the node.
    void dragMoveEvent(QDragMoveEvent* e) override {
        QTreeWidgetItem* over = itemAt(e->position().toPoint());
        if (e->source() == this && over && form_->TVgDragOver(over)) {
            e->setDropAction(Qt::CopyAction);
            e->accept();
        } else {
            e->ignore();
        }
    }
    // The base class is not called, so Qt inserts no items of its own. Only the target's index and
    // the dragged id are kept, since an item pointer could be dead by the time the queued call
    // runs.
    void dropEvent(QDropEvent* e) override {
        QTreeWidgetItem* over = itemAt(e->position().toPoint());
        e->setDropAction(Qt::CopyAction);
        e->accept();
        if (!over || e->source() != this) return;
        const int index = over->data(0, kNodeIndexRole).toInt();
        // A copy is needed because startDrag clears DraggedId when the drag ends; the queued call
        // puts it back before the move.
        const QString dragged = form_->DraggedId;
        QMetaObject::invokeMethod(
            form_,
            [form = form_, index, dragged] {
                form->DraggedId = dragged;
                // A negative index means the root. Other targets are looked up by ID, and an index
                // no longer in the list yields an empty ID, for which ItemOfId returns null and
                // the drop is skipped.
                QTreeWidgetItem* target =
                    index < 0 ? form->RootItem() : form->ItemOfId(form->Nodes().value(index).ID);
                if (target) form->TVgDragDrop(target);
                form->TVgEndDrag();
            },
            Qt::QueuedConnection);
    }

  private:
    TFgrd* form_;
};

// Offers the groups in a menu at the mouse pointer. Closing it without a choice gives an empty
// string, which the caller takes as a cancel.
QString DefaultChooseGroup(const QStringList& groups) {
    QMenu menu;
    for (const QString& g : groups) menu.addAction(g);
    QAction* chosen = menu.exec(QCursor::pos());
    return chosen ? chosen->text() : QString();
}

// Marks a search field in use by its background; an empty field gets the application's normal
// colour back.
void Colour(QLineEdit* e) {
    QPalette p = e->palette();
    p.setColor(QPalette::Base, e->text().isEmpty() ? QApplication::palette(e).color(QPalette::Base)
                                                   : SearchActiveColour);
    e->setPalette(p);
}

}  // namespace

TFgrd::TFgrd(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Drzewko grup");
    setWindowState(Qt::WindowMaximized);
    // A chooser assigned beforehand is kept, so the menu is only the fallback.
    if (!ChooseGroup) ChooseGroup = DefaultChooseGroup;

    auto* body = new QHBoxLayout(this);

    // The tree.
    auto* left = new QVBoxLayout;
    auto* treeBar = new QHBoxLayout;
    CBgrdzw = new QCheckBox("Nie rozwijaj drzewka", this);
    CBgrdzw->setObjectName("CBgrdzw");
    Bczg = new QPushButton(" Wyczyść drzewko", this);
    Bczg->setObjectName("Bczg");
    treeBar->addWidget(CBgrdzw);
    treeBar->addStretch(1);
    treeBar->addWidget(Bczg);
    left->addLayout(treeBar);
    TVg = new TGroupTreeView(this);
    TVg->setObjectName("TVg");
    TVg->setColumnCount(2);
    TVg->setHeaderLabels({"Grupa", "Akcja"});
    TVg->setColumnWidth(0, 260);
    linkDelegate_ = new TLinkDelegate(this);
    TVg->setItemDelegateForColumn(1, linkDelegate_);
    TVg->setMouseTracking(true);
    left->addWidget(TVg, 1);
    body->addLayout(left, 3);

    // The groups of the dictionary.
    auto* middle = new QVBoxLayout;
    auto* groupBar = new QHBoxLayout;
    groupBar->addWidget(new QLabel("Grupy towarów", this));
    groupBar->addStretch(1);
    Ldodg = new TLinkLabel(HtmlLink("DODAJ", "Dodaj"), this);
    Ldodg->setObjectName("Ldodg");
    groupBar->addWidget(Ldodg);
    middle->addLayout(groupBar);
    LVp = new TLinkTable(this);
    LVp->setObjectName("LVp");
    // The ID column has no width but is still read: AddGroupNode takes the group's ID from column
    // 2.
    LVp->SetColumns({{"Nazwa grupy", 200}, {"Przypisanie do drzewa", 130}, {"ID", 0}});
    middle->addWidget(LVp, 1);
    body->addLayout(middle, 2);

    // The goods.
    auto* right = new QVBoxLayout;
    auto* filterBar = new QHBoxLayout;
    CBg = new QComboBox(this);
    CBg->setObjectName("CBg");
    Esz = new QLineEdit(this);
    Esz->setObjectName("Esz");
    Esz->setPlaceholderText("Kod");
    Ena = new QLineEdit(this);
    Ena->setObjectName("Ena");
    Ena->setPlaceholderText("Nazwa");
    filterBar->addWidget(CBg, 1);
    filterBar->addWidget(Esz, 1);
    filterBar->addWidget(Ena, 2);
    right->addLayout(filterBar);
    DBG = new QTableView(this);
    DBG->setObjectName("DBG");
    Model = new TSqlRowModel(this);
    Model->SetColumns({{.field = "Kod", .caption = "Kod", .width = 110},
                       {.field = "Nazw", .caption = "Nazwa", .width = 280},
                       {.field = "Gr", .caption = "Grupa", .width = 140}});
    DBG->setModel(Model);
    DBG->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several rows can be selected because BprzClick assigns the whole selection at once.
    DBG->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DBG->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBG->verticalHeader()->hide();
    for (int c = 0; c < Model->columnCount(); ++c)
        DBG->setColumnWidth(c, Model->Columns()[c].width);
    right->addWidget(DBG, 1);
    auto* assignBar = new QHBoxLayout;
    Bprz = new QPushButton("Przypisz do grupy = >", this);
    Bprz->setObjectName("Bprz");
    CBg2 = new QComboBox(this);
    CBg2->setObjectName("CBg2");
    Bkon = new QPushButton("   Zakończ", this);
    Bkon->setObjectName("Bkon");
    assignBar->addWidget(Bprz);
    assignBar->addWidget(CBg2, 1);
    assignBar->addStretch(1);
    assignBar->addWidget(Bkon);
    right->addLayout(assignBar);
    body->addLayout(right, 4);

    // Otherwise Enter in a search field would press one of these buttons, as a QDialog does with
    // its auto-default buttons.
    for (QPushButton* b : {Bczg, Bprz, Bkon}) b->setAutoDefault(false);

    connect(linkDelegate_, &TLinkDelegate::LinkClicked, this,
            [this](const QString& code, const QModelIndex& index) {
                TVgAnchorClick(code, TVg->itemFromIndex(index));
            });
    connect(CBgrdzw, &QCheckBox::clicked, this, &TFgrd::CBgrdzwClick);
    connect(Bczg, &QPushButton::clicked, this, &TFgrd::BczgClick);
    connect(Ldodg, &TLinkLabel::LinkClicked, this, &TFgrd::LdodgClick);
    connect(Bprz, &QPushButton::clicked, this, &TFgrd::BprzClick);
    connect(Bkon, &QPushButton::clicked, this, &QDialog::reject);
    connect(CBg, &QComboBox::activated, this, &TFgrd::CBgChange);
    connect(DBG->horizontalHeader(), &QHeaderView::sectionClicked, this, &TFgrd::DBGTitleClick);
    // textEdited reports only the user's typing, so the clear calls in EszChange and EnaChange do
    // not set off the other field's handler.
    connect(Esz, &QLineEdit::textEdited, this, &TFgrd::EszChange);
    connect(Ena, &QLineEdit::textEdited, this, &TFgrd::EnaChange);
    // Each further key restarts the timer, so the search runs once, after a pause in typing.
    searchTimer_.setSingleShot(true);
    connect(&searchTimer_, &QTimer::timeout, this, &TFgrd::ApplyTypedSearch);
}

TFgrd::~TFgrd() = default;

void TFgrd::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored; they must not reload the form and lose the current selection.
    if (!event->spontaneous()) FormShow();
}

// The order counts: the check box is read by LoadTree, the filter box by LoadGoodsList, and nodes_
// from LoadTree by LoadGroupList. setChecked does not emit clicked, so the setting is not written
// back here.
void TFgrd::FormShow() {
    CBgrdzw->setChecked(LMDIni().ReadString("PARAM", "GRDZW", "N") == "T");
    if (dane) {
        dane->FillFilterCombo(CBg, "GT", true);
        dane->FillDictionaryCombo(CBg2, "GT");
    }
    LoadTree();
    LoadGroupList();
    LoadGoodsList();
}

// ---- The tree ---------------------------------------------------------------------------------

QTreeWidgetItem* TFgrd::RootItem() const {
    // Detached nodes also sit at the top level, but LoadTree creates the root before them, so it
    // is item 0.
    return TVg->topLevelItemCount() > 0 ? TVg->topLevelItem(0) : nullptr;
}

// Searches the whole tree, detached nodes included. The root carries no ID, and the check for an
// empty id keeps it from being found by accident.
QTreeWidgetItem* TFgrd::ItemOfId(const QString& id) const {
    for (QTreeWidgetItemIterator it(TVg); *it; ++it)
        if ((*it)->data(0, kGroupTreeIdRole).toString() == id && !id.isEmpty()) return *it;
    return nullptr;
}

// A missing item gives -1 just like the root, so a caller that has to tell them apart must check
// the pointer too.
int TFgrd::IndexOfItem(const QTreeWidgetItem* item) const {
    return item ? item->data(0, kNodeIndexRole).toInt() : -1;
}

// Rebuilds the view from the database. Every item pointer and node index held from before is
// invalid afterwards.
void TFgrd::LoadTree() {
    TVg->clear();
    nodes_.clear();
    auto* root = new QTreeWidgetItem(TVg, QStringList{kRootText, ActionText(0)});
    QFont bold = root->font(0);
    bold.setBold(true);
    root->setFont(0, bold);
    root->setData(0, kNodeIndexRole, -1);
    root->setData(0, kGroupTreeImageRole, -1);
    // After a failed load the notice is shown and the building goes on with whatever is in nodes_,
    // so the root is there in any case.
    if (!LoadGroupTree(nodes_)) ShowNotice(LastExecError);
    QList<QTreeWidgetItem*> items;
    for (int i = 0; i < nodes_.size(); ++i) {
        const GroupTreeNode& n = nodes_[i];
        // One item is appended per node, so a node's index in nodes_ is also its index in items.
        // This relies on a parent standing before its children in the list.
        QTreeWidgetItem* parent = n.parent >= 0 ? items[n.parent] : nullptr;
        const QStringList texts{n.Nazw, ActionText(n.Nr)};
        QTreeWidgetItem* item = nullptr;
        if (parent)
            item = new QTreeWidgetItem(parent, texts);
        else if (n.detached)
            item = new QTreeWidgetItem(TVg, texts);  // beside the root
        else
            item = new QTreeWidgetItem(root, texts);
        item->setData(0, kNodeIndexRole, i);
        item->setData(0, kGroupTreeIdRole, n.ID);
        item->setData(0, kGroupTreeIDdRole, n.IDd);
        item->setData(0, kGroupTreeImageRole, n.Image());
        item->setIcon(0, QApplication::style()->standardIcon(n.IsBranch() ? QStyle::SP_DirIcon
                                                                          : QStyle::SP_FileIcon));
        items << item;
    }
    // The root is opened again after collapsing, or the tree would show a single line.
    if (CBgrdzw->isChecked()) {
        TVg->collapseAll();
        root->setExpanded(true);
    } else {
        TVg->expandAll();
    }
    TVg->setCurrentItem(root);
}

// Lists the dictionary's groups and marks those that already hang in the tree. It compares against
// nodes_, so it has to run after LoadTree.
void TFgrd::LoadGroupList() {
    LVp->ClearRows();
    QSet<QString> placed;
    // A node that is not a branch refers through IDd to its dictionary entry; branches refer to no
    // group and are left out.
    for (const GroupTreeNode& n : nodes_)
        if (!n.IsBranch()) placed.insert(n.IDd);
    TDataSet ds;
    if (!OpenQuery(
            ds,
            "SELECT ID, Nazw FROM " + Tab("defs") + " WHERE Pole=? AND Anul<>? ORDER BY Nazw, ID",
            {QString("GT"), QString("T")})) {
        ShowNotice(LastExecError);
        return;
    }
    for (; !ds.Eof(); ds.Next()) {
        const QString id = ds.Str("ID");
        // The empty second cell is more than display: TVgAnchorClick recognises the groups still
        // free by it.
        LVp->AddRow({ds.Str("Nazw"), placed.contains(id) ? "Przypisana" : "", id});
    }
}

// Rereads the node from the database, since the row may have changed or gone after the tree was
// loaded. It returns false for the root without a notice, and with one when the row cannot be
// read.
bool TFgrd::LoadNodeRow(QTreeWidgetItem* item) {
    // The ids are cleared first, so a failed read does not leave the previous node's identity
    // behind for the next action.
    LoadedNode.ID.clear();
    LoadedNode.ID1.clear();
    LoadedNode.ID2.clear();
    const int index = IndexOfItem(item);
    if (!item || index < 0) {
        if (item && item != RootItem()) ShowNotice("Nie znaleziono struktury");
        return false;
    }
    const QString id = item->data(0, kGroupTreeIdRole).toString();
    TDataSet ds;
    if (!OpenQuery(ds,
                   "SELECT ID, IDd, Nr, Nazw, ID1, ID2, ID3 FROM " + Tab("grd") +
                       " WHERE ID=? AND Anul<>?",
                   {id, QString("T")})) {
        ShowNotice(LastExecError);
        return false;
    }
    if (ds.Eof()) {
        LoadedNode = GroupTreeNode{};
        ShowNotice("Nie znaleziono struktury");
        return false;
    }
    LoadedNode.ID = ds.Str("ID");
    LoadedNode.IDd = ds.Str("IDd");
    LoadedNode.Nr = int(ds.Int("Nr"));
    LoadedNode.Nazw = ds.Str("Nazw");
    LoadedNode.ID1 = ds.Str("ID1");
    LoadedNode.ID2 = ds.Str("ID2");
    LoadedNode.ID3 = ds.Str("ID3");
    // The parent is a position in nodes_ and not a column of the query, so it comes from the list
    // in memory.
    LoadedNode.parent = nodes_.value(index).parent;
    return true;
}

// The tree must come first, because the marks in the group list are computed from the fresh
// nodes_.
void TFgrd::AfterTreeChange() {
    LoadTree();
    LoadGroupList();
}

// A notice can accompany success as well as failure, so callers test the result separately before
// refreshing.
void TFgrd::ShowResult(const GroupTreeResult& r) {
    if (!r.notice.isEmpty()) ShowNotice(r.notice);
}

// Runs the action link clicked in a node's row. After AfterTreeChange the item has been deleted
// with the old tree and must not be used again.
void TFgrd::TVgAnchorClick(const QString& code, QTreeWidgetItem* item) {
    if (!item) return;
    // Needed for G as well, because AddGroupNode takes its parent from the current item and not
    // from a parameter.
    TVg->setCurrentItem(item);
    const bool root = IndexOfItem(item) < 0 && item == RootItem();
    if (code == "S") {
        const std::optional<QString> name = InputBox("Dodanie gałęzi drzewa", "Podaj nazwę");
        if (!name || name->trimmed().isEmpty()) return;
        if (!root && !LoadNodeRow(item)) return;
        // A null parent stands for the root, which has no row of its own to load.
        const GroupTreeResult r = AddBranch(root ? nullptr : &LoadedNode, *name);
        ShowResult(r);
        if (r) AfterTreeChange();
    } else if (code == "G") {
        // Only groups with an empty assignment cell are offered. The two notices below tell a
        // dictionary without groups from one whose groups are all placed.
        QStringList free;
        for (int row = 0; row < LVp->rowCount(); ++row)
            if (LVp->Cell(row, 1).isEmpty()) free << LVp->Cell(row, 0);
        if (LVp->rowCount() == 0) {
            ShowNotice("Nie ma zdefiniowanych grup");
            return;
        }
        if (free.isEmpty()) {
            ShowNotice("Nie ma nieprzypisanych grup");
            return;
        }
        const QString chosen = ChooseGroup ? ChooseGroup(free) : QString();
        if (!chosen.isEmpty()) AddGroupNode(chosen);
    } else if (code == "Z") {
        if (!LoadNodeRow(item)) return;
        const QString current = LoadedNode.Nazw;
        const std::optional<QString> name =
            InputBox("Zmiana nazwy gałęzi drzewka", "Podaj nową nazwę", current);
        // Cancelling, a blank name and an unchanged name all end without touching the database.
        if (!name || name->trimmed().isEmpty() || *name == current) return;
        const GroupTreeResult r = RenameGroupNode(LoadedNode.ID, *name);
        ShowResult(r);
        if (r) AfterTreeChange();
    } else if (code == "U") {
        if (AskYesNoDefaultNo("Usunąc gałąż z drzewa ?") != mrYes) return;
        if (!LoadNodeRow(item)) return;
        const GroupTreeResult r = DeleteGroupNode(LoadedNode);
        ShowResult(r);
        if (r) AfterTreeChange();
    }
}

// Hangs a dictionary group under the current node, or under the root when nothing is selected. The
// name must match a row of the group list, which supplies the ID.
void TFgrd::AddGroupNode(const QString& groupName) {
    const int row = LVp->RowOf(0, groupName);
    if (row < 0) {
        ShowNotice("Nie znaleziono grupy");
        return;
    }
    QTreeWidgetItem* item = TVg->currentItem();
    const bool root = !item || IndexOfItem(item) < 0;
    if (!root && !LoadNodeRow(item)) return;
    // The explicit namespace is required: inside the class the plain name would find this method
    // instead of the free function.
    const GroupTreeResult r =
        trovela::AddGroupNode(root ? nullptr : &LoadedNode, LVp->Cell(row, 2), groupName);
    ShowResult(r);
    if (r) AfterTreeChange();
}

void TFgrd::BczgClick() {
    if (AskYesNoDefaultNo("Czy napewno usunąć całe drzewko grup ?") != mrYes) return;
    const GroupTreeResult r = ClearGroupTree();
    ShowResult(r);
    // The reload does not depend on the result, so the form shows the database's actual state even
    // if the clearing failed.
    AfterTreeChange();
}

void TFgrd::CBgrdzwClick() {
    const bool collapsed = CBgrdzw->isChecked();
    if (collapsed) {
        TVg->collapseAll();
        if (QTreeWidgetItem* root = RootItem()) root->setExpanded(true);
    } else {
        TVg->expandAll();
    }
    // The choice goes both to the global used during this run and to the INI file, from which
    // FormShow reads it next time.
    GroupTreeCollapsed = collapsed ? "T" : "N";
    LMDIni().WriteString("PARAM", "GRDZW", GroupTreeCollapsed);
    LMDIni().Flush();
}

// ---- Moving ---------------------------------------------------------------------------------

void TFgrd::TVgStartDrag(QTreeWidgetItem* item) {
    DraggedId.clear();
    // The root cannot be dragged; its index is negative.
    if (!item || IndexOfItem(item) < 0) return;
    if (!LoadNodeRow(item)) return;
    // Set only once the row has been found in the database, which makes a non-empty DraggedId the
    // sign of a valid drag.
    DraggedId = LoadedNode.ID;
}

// Decides whether the dragged node may go onto this item. The current item moves along with the
// pointer, so the dragged node has to be found by its id and not by the selection.
bool TFgrd::TVgDragOver(QTreeWidgetItem* item) {
    if (DraggedId.isEmpty() || !item) return false;
    TVg->setCurrentItem(item);
    const int dragged = IndexOfItem(ItemOfId(DraggedId));
    return dragged >= 0 && CanMoveGroupNode(nodes_, dragged, IndexOfItem(item));
}

// Carries out the move after the drag. The root as target is passed on as -1 and has no row to
// check; any other target must still exist in the database.
void TFgrd::TVgDragDrop(QTreeWidgetItem* item) {
    if (DraggedId.isEmpty() || !item) return;
    TVg->setCurrentItem(item);
    const int target = IndexOfItem(item);
    if (target >= 0 && !LoadNodeRow(item)) return;
    // The index is looked up afresh from the id, as the tree may have been rebuilt since the drag
    // began.
    const int dragged = IndexOfItem(ItemOfId(DraggedId));
    if (dragged < 0) {
        ShowNotice("Nie znaleziono");
    } else {
        const GroupTreeResult r = MoveGroupNode(nodes_, dragged, target);
        ShowResult(r);
        if (r) AfterTreeChange();
    }
    DraggedId.clear();
}

void TFgrd::TVgEndDrag() { DraggedId.clear(); }

// ---- The groups -------------------------------------------------------------------------------

void TFgrd::LdodgClick() {
    // After the dictionary has been open, the group list and both group boxes are filled again to
    // pick up new or renamed entries.
    OpenDictionaries("GT");
    LoadGroupList();
    if (dane) {
        dane->FillFilterCombo(CBg, "GT", true);
        dane->FillDictionaryCombo(CBg2, "GT");
    }
}

// ---- The goods --------------------------------------------------------------------------------

namespace {
// Builds the goods query for both the list and the code search; they must share it, or a located
// position would not match the row in the grid.
GoodsListSql GoodsPanelSql(const QComboBox* filter, const QString& sortField, const QString& name) {
    GoodsListSql q;
    q.columns = "ID, Kod, Nazw, Gr";
    q.orderField = sortField;
    QString where = "Anul<>?";
    q.params << QString("T");
    const int f = filter->currentIndex();
    // Index 0 adds no condition, index 1 takes goods without a group, whether stored as empty or
    // NULL, and higher ones filter by the entry's text.
    if (f == 1) {
        where += " AND (Gr=? OR Gr IS NULL)";
        q.params << QString();
    } else if (f > 1) {
        where += " AND Gr=?";
        q.params << filter->currentText();
    }
    // The name narrows the list only while it is sorted by name. With index 3 and the name "abc"
    // the parameters are T, the group's text and the pattern for "abc", in the order of their
    // question marks.
    if (sortField == "Nazw" && !name.isEmpty()) {
        where += " AND " + LikeCI("Nazw");
        q.params << LikePattern(name);
    }
    q.from = "FROM " + Tab("towary") + " WHERE " + where;
    return q;
}
}  // namespace

// Reloads the goods with the present filter, sort field and name, then selects the first row if
// there is one.
void TFgrd::LoadGoodsList() {
    const GoodsListSql q = GoodsPanelSql(CBg, SortField, Ena->text());
    Model->SetQuery(q.Select(), q.params);
    Model->SetMarkedColumn(Model->ColumnOfField(SortField));
    if (Model->rowCount() > 0)
        DBG->selectionModel()->setCurrentIndex(
            Model->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TFgrd::CBgChange() { LoadGoodsList(); }

void TFgrd::DBGTitleClick(int column) {
    const QString field = column >= 0 && column < Model->Columns().size()
                              ? Model->Columns()[column].field
                              : QString();
    if (field != "Kod" && field != "Nazw") return;  // the group column sorts nothing
    SortField = field;
    LoadGoodsList();
}

// The two search fields exclude each other: typing a code empties the name. The cleared field is
// recoloured by hand because its own handler does not run.
void TFgrd::EszChange() {
    Colour(Esz);
    if (Esz->text().isEmpty()) return;
    if (!Ena->text().isEmpty()) {
        Ena->clear();
        Colour(Ena);
    }
    // Tells ApplyTypedSearch which of the two fields the running timer belongs to.
    nameSearchPending_ = false;
    searchTimer_.start(300);
}

void TFgrd::EnaChange() {
    Colour(Ena);
    if (Ena->text().isEmpty()) return;
    if (!Esz->text().isEmpty()) {
        Esz->clear();
        Colour(Esz);
    }
    nameSearchPending_ = true;
    searchTimer_.start(300);
}

void TFgrd::ApplyTypedSearch() {
    searchTimer_.stop();
    if (nameSearchPending_) {
        // The text may have been deleted while the timer was running.
        if (Ena->text().isEmpty()) return;
        SortField = "Nazw";
        LoadGoodsList();
    } else {
        RunCodeSearch();
    }
}

// Moves the selection to a code without filtering the list. The list is first put in code order if
// needed, so that the position found refers to the rows now in the model.
void TFgrd::RunCodeSearch() {
    const QString text = Esz->text();
    if (text.isEmpty()) return;
    if (SortField != "Kod") {
        SortField = "Kod";
        LoadGoodsList();
    }
    const int row = LocateInList(*Model, GoodsPanelSql(CBg, SortField, Ena->text()), "Kod", text);
    // Without a hit the selection stays as it is.
    if (row < 0) return;
    const QModelIndex i = Model->index(row, 0);
    DBG->selectionModel()->setCurrentIndex(
        i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    DBG->scrollTo(i);
}

void TFgrd::BprzClick() {
    QList<int> rows;
    for (const QModelIndex& i : DBG->selectionModel()->selectedRows()) rows << i.row();
    if (rows.isEmpty()) return;
    // The selection model gives rows in no promised order; sorting passes the ids on in the order
    // of the grid.
    std::sort(rows.begin(), rows.end());
    QStringList ids;
    for (int r : rows) ids << Model->Id(r);
    // The current row is remembered by ID, because after the reload the goods may stand at another
    // position or drop out of the filter.
    const QString current = Model->Id(DBG->currentIndex().row());
    const GroupTreeResult r = AssignGoodsGroup(ids, CBg2->currentText());
    ShowResult(r);
    LoadGoodsList();
    const int at = Model->RowOfId(current, Model->PageSize * 5);
    // If the goods are not found again, the first row selected by LoadGoodsList stays current.
    if (at >= 0)
        DBG->selectionModel()->setCurrentIndex(
            Model->index(at, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

}  // namespace trovela
