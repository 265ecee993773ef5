#pragma once
// TFgrd "Drzewko grup": the editor of the goods group tree (goods/GroupTree.h) with, beside it,
// the list of the dictionary's goods groups and whether each is placed in the tree, and a goods
// list through which the group of many goods is set at once. Opened by the command code GRD and
// by the goods lists; no public fields.
#include <QDialog>
#include <QList>
#include <QTimer>
#include <functional>

#include "goods/GroupTree.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;

namespace trovela {

class TLinkDelegate;
class TLinkLabel;
class TLinkTable;
class TSqlRowModel;

class TFgrd : public QDialog {
    Q_OBJECT
  public:
    explicit TFgrd(QWidget* parent = nullptr);
    ~TFgrd() override;

    // The pop-up menu of the link "Dodaj gałąż będącą grupą": offers the group names and answers
    // the chosen one, "" when none was chosen. By default a menu at the mouse; tests replace it.
    static inline std::function<QString(const QStringList& groups)> ChooseGroup;

    // Components.
    QTreeWidget* TVg = nullptr;    // the tree: columns "Grupa" and "Akcja"
    QCheckBox* CBgrdzw = nullptr;  // "Nie rozwijaj drzewka"
    QPushButton* Bczg = nullptr;   // " Wyczyść drzewko"
    TLinkTable* LVp = nullptr;     // "Nazwa grupy", "Przypisanie do drzewa", ID
    TLinkLabel* Ldodg = nullptr;   // "Dodaj"
    QComboBox* CBg = nullptr;      // group filter of the goods list
    QLineEdit* Esz = nullptr;      // code search
    QLineEdit* Ena = nullptr;      // name filter
    QTableView* DBG = nullptr;     // the goods, several selectable
    TSqlRowModel* Model = nullptr;
    QComboBox* CBg2 = nullptr;    // the group to assign
    QPushButton* Bprz = nullptr;  // "Przypisz do grupy = >"
    QPushButton* Bkon = nullptr;

    // The tree as last loaded, in tree order.
    const QList<GroupTreeNode>& Nodes() const { return nodes_; }
    // The tree's root item and the item of a stored node (nullptr when none).
    QTreeWidgetItem* RootItem() const;
    QTreeWidgetItem* ItemOfId(const QString& id) const;
    // The sort column of the goods list: "Kod" (at first) or "Nazw".
    QString SortField = "Kod";

    void FormShow();
    // Rebuilds the tree from the stored rows: the root with its two links, each node with the
    // links of its level; expanded unless "Nie rozwijaj drzewka" is ticked.
    void LoadTree();
    // The dictionary's live goods groups and whether the tree holds a node for each.
    void LoadGroupList();
    // The live goods, by the group filter, the sort column and the name filter.
    void LoadGoodsList();

    // A link of a tree item: "S" add a branch, "G" add a group node, "Z" rename, "U" delete.
    void TVgAnchorClick(const QString& code, QTreeWidgetItem* item);
    // The group chosen from the pop-up menu becomes a node under the selected item.
    void AddGroupNode(const QString& groupName);
    // Reads the item's stored row into the loaded node; false (with "Nie znaleziono struktury"
    // unless the item is the root) when the item has no stored row.
    bool LoadNodeRow(QTreeWidgetItem* item);
    GroupTreeNode LoadedNode;

    // Moving a node by drag and drop: the start remembers the dragged node, the drop over a node
    // (its new parent) moves it there with everything below it.
    void TVgStartDrag(QTreeWidgetItem* item);
    bool TVgDragOver(QTreeWidgetItem* item);
    void TVgDragDrop(QTreeWidgetItem* item);
    void TVgEndDrag();
    QString DraggedId;

    void BczgClick();
    void LdodgClick();
    void BprzClick();
    void CBgrdzwClick();
    void CBgChange();
    // A click on a column title of the goods list: "Kod" or "Nazwa" sorts by it.
    void DBGTitleClick(int column);
    // Typing in the code box and in the name box (debounced); ApplyTypedSearch runs a pending
    // search at once.
    void EszChange();
    void EnaChange();
    void ApplyTypedSearch();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    int IndexOfItem(const QTreeWidgetItem* item) const;
    void AfterTreeChange();
    void ShowResult(const GroupTreeResult& r);
    void RunCodeSearch();
    QList<GroupTreeNode> nodes_;
    QTimer searchTimer_;
    bool nameSearchPending_ = false;
    TLinkDelegate* linkDelegate_ = nullptr;
};

}  // namespace trovela
