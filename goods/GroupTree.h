#pragma once
// The goods group tree as it is stored: the firm's `grd` rows, one per node under the fixed root,
// at most three levels deep. A node is a plain branch (IDd "x") or stands for a goods group of
// the dictionary (IDd the `defs` row of kind "GT"); its path ID1, ID2, ID3 holds the IDs of the
// nodes on the way from the root, its own ID at its level (Nr) and empty below.
//
// The tree is read in the order of its paths, compared as plain texts code unit by code unit, so
// that every parent comes just before its children and siblings follow the order of their IDs on
// every engine, whatever the database's collation. Every routine that writes more than one row
// runs in one Transaction; a failure changes nothing and answers the database's error.
#include <QList>
#include <QString>
#include <QStringList>

namespace trovela {

struct GroupTreeNode {
    QString ID, IDd, Nazw, ID1, ID2, ID3;
    int Nr = 0;       // level 1, 2 or 3
    int parent = -1;  // index of the parent in the loaded list; -1 under the root
    // The stored parent is missing: the node is shown beside the root, not under it.
    bool detached = false;
    bool IsBranch() const { return IDd == "x"; }
    int Image() const { return IsBranch() ? 0 : 1; }  // 0 a branch, 1 a group
};

// The deepest level of the tree.
constexpr int GroupTreeDepth = 3;

// The live rows of `grd` in tree order, each with its parent found by its path. False with the
// error in LastExecError when the query fails.
bool LoadGroupTree(QList<GroupTreeNode>& nodes, int tag = 0);
// Indexes of the nodes below the node (children, grandchildren), in tree order.
QList<int> GroupTreeDescendants(const QList<GroupTreeNode>& nodes, int index);

// The path of a new node under the parent (nullptr: the root): parent's path, then the node's own
// ID at the level below the parent.
struct GroupPath {
    int Nr = 1;
    QString ID1, ID2, ID3;
};
GroupPath ChildPath(const GroupTreeNode* parent, const QString& ownId);

// The outcome of a change: ok, or the notice to show (the database's error for a failure).
struct GroupTreeResult {
    bool ok = false;
    QString notice;
    QString id;  // the new node of an add
    explicit operator bool() const { return ok; }
};

// A plain branch with the name under the parent (nullptr: the root; parents of level 1 only
// otherwise). Refused with "Jest już gałąź z nazwą " + name when a live branch or group node of
// that name is already on the new node's level.
GroupTreeResult AddBranch(const GroupTreeNode* parent, const QString& name);
// A node for the goods group (its `defs` row) under the parent (nullptr: the root), and the
// group's Nazw2 set to the parent's name ("" under the root), in one transaction. Refused with
// "Nie znaleziono grupy" when the group's row is gone, with nothing added.
GroupTreeResult AddGroupNode(const GroupTreeNode* parent, const QString& groupId,
                             const QString& groupName);
// The node's text; "Nie znaleziono gałęzi" when its row is gone. A group node's rename leaves the
// group's own name alone.
GroupTreeResult RenameGroupNode(const QString& id, const QString& name);
// The node and every node below it marked deleted, then removed for good where never exchanged
// (Wers 0); the group of a group node loses its Nazw2 (the groups of the nodes below keep theirs).
GroupTreeResult DeleteGroupNode(const GroupTreeNode& node);
// Every node marked deleted and removed for good where never exchanged; the groups' Nazw2 stay.
GroupTreeResult ClearGroupTree();

// Whether the node at `index` may be moved under `target` (-1: the root): not onto itself or a
// node below it, not onto a node of the deepest level, and only when the node with everything
// below it still fits into the tree's depth there.
bool CanMoveGroupNode(const QList<GroupTreeNode>& nodes, int index, int target);
// Moves the node under the target (-1: the root) with everything below it: the node and each node
// below get their new level and path, and a moved group node's group gets the new parent's name as
// its Nazw2, in one transaction. The rows' Akt is left as it is. "Nie znaleziono" when the node's
// row is gone; a move that CanMoveGroupNode refuses changes nothing and answers no notice.
GroupTreeResult MoveGroupNode(const QList<GroupTreeNode>& nodes, int index, int target);

// The goods rows get the group name (Gr) and Akt "T", in one transaction.
GroupTreeResult AssignGoodsGroup(const QStringList& goodsIds, const QString& group);

}  // namespace trovela
