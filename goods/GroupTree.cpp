/*
 * Reads the `grd` table into a flat, sorted list of nodes and carries out the changes to the tree,
 * each answered with a GroupTreeResult. Loading turns the stored ID paths into parent indexes, and
 * the descendant, depth and move checks work on that list without querying the database. The
 * changes write to the database but leave the caller's list as it was, so its indexes and paths
 * are old until LoadGroupTree runs again. New and moved nodes both get their path from ChildPath,
 * while Ok, Refused and Failed separate success, a refusal by rule and a database error.
 */
#include "goods/GroupTree.h"

#include <QHash>
#include <algorithm>
#include <array>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Values.h"

namespace trovela {

namespace {

// Width of grd.Nazw.
constexpr int kNameSize = 50;

const QString kAnulT = QStringLiteral("T");

// The path column of a level.
QString PathColumn(int level) { return "ID" + QString::number(std::clamp(level, 1, 3)); }

GroupTreeResult Ok(const QString& id = {}) { return {true, {}, id}; }
GroupTreeResult Refused(const QString& notice) { return {false, notice, {}}; }
GroupTreeResult Failed() {
    // The general text stands in when the database left no message, so a failure has something to
    // show.
    return {false, LastExecError.isEmpty() ? QString("Zmiany wycofano") : LastExecError, {}};
}

// The stored text of a name: as typed, cut to the column.
QString StoredName(const QString& name) { return name.left(kNameSize); }

std::array<QString, 3> PathOf(const GroupTreeNode& n) { return {n.ID1, n.ID2, n.ID3}; }

// Live rows of the ID: 0 or 1, -1 when the query failed.
int LiveRows(const QString& id) {
    // The count leaves out rows with Anul "T", so a row that is marked deleted but still stored
    // counts as gone.
    const QVariant n =
        QueryValue("SELECT COUNT(*) FROM " + Tab("grd") + " WHERE ID=? AND Anul<>?", {id, kAnulT});
    // An invalid value means that the query itself failed. Callers test for -1 before 0, so that a
    // database error is not reported as a missing node.
    return n.isValid() ? int(n.toLongLong()) : -1;
}

}  // namespace

bool LoadGroupTree(QList<GroupTreeNode>& nodes, int tag) {
    nodes.clear();
    TDataSet ds(tag);
    if (!OpenQuery(
            ds,
            "SELECT ID, IDd, Nr, Nazw, ID1, ID2, ID3, ID4 FROM " + Tab("grd") + " WHERE Anul<>?",
            {kAnulT}))
        return false;
    struct Loaded {
        GroupTreeNode node;
        QString id4;
    };
    QList<Loaded> rows;
    for (; !ds.Eof(); ds.Next()) {
        Loaded l;
        l.node.ID = ds.Str("ID");
        l.node.IDd = ds.Str("IDd");
        l.node.Nr = int(ds.Int("Nr"));
        l.node.Nazw = ds.Str("Nazw");
        l.node.ID1 = ds.Str("ID1");
        l.node.ID2 = ds.Str("ID2");
        l.node.ID3 = ds.Str("ID3");
        l.id4 = ds.Str("ID4");
        rows << l;
    }
    ds.Close();
    // The order of the paths as plain texts: the same on every engine.
    std::stable_sort(rows.begin(), rows.end(), [](const Loaded& a, const Loaded& b) {
        // A parent has an empty text where its children have an ID, and an empty text sorts first:
        // A, then A/B, then A/B/C. ID4 and the row's own ID settle equal paths.
        const QString* ka[] = {&a.node.ID1, &a.node.ID2, &a.node.ID3, &a.id4, &a.node.ID};
        const QString* kb[] = {&b.node.ID1, &b.node.ID2, &b.node.ID3, &b.id4, &b.node.ID};
        for (int i = 0; i < 5; ++i) {
            const int c = QString::compare(*ka[i], *kb[i], Qt::CaseSensitive);
            if (c != 0) return c < 0;
        }
        return false;
    });
    // IDs of the level 1 and level 2 nodes already placed, with their index in `nodes`. One pass
    // is enough because the sort puts a parent ahead of its children; in another order the lookups
    // would miss parents that come later.
    QHash<QString, int> level1, level2;
    for (const Loaded& l : rows) {
        GroupTreeNode n = l.node;
        const int index = int(nodes.size());
        if (n.Nr == 1) {
            level1.insert(n.ID, index);
        } else if (n.Nr == 2) {
            n.parent = level1.value(n.ID1, -1);
            level2.insert(n.ID, index);
        } else if (n.Nr == 3) {
            n.parent = level2.value(n.ID2, -1);
        }
        // A node of level 2 or 3 whose parent's row is absent or marked deleted got -1 from the
        // lookup. Level 1 nodes also have -1, and the flag tells the two cases apart.
        n.detached = n.Nr != 1 && n.parent < 0;
        nodes << n;
    }
    return true;
}

QList<int> GroupTreeDescendants(const QList<GroupTreeNode>& nodes, int index) {
    QList<int> out;
    if (index < 0 || index >= nodes.size()) return out;
    // Parents come before their children, so one pass in order collects the subtree.
    QList<bool> inside(nodes.size(), false);
    inside[index] = true;
    for (int i = index + 1; i < nodes.size(); ++i) {
        const int p = nodes[i].parent;
        // Nodes without a parent carry -1, so the sign is tested before the value is used as an
        // index. A grandchild is caught because its parent was marked earlier in the same pass.
        if (p >= 0 && inside[p]) {
            inside[i] = true;
            out << i;
        }
    }
    return out;
}

// Any parent that is not of level 1 is treated as level 2. Callers must therefore refuse parents
// of the deepest level first, since a level 3 parent would give level 3 again and lose its own ID
// from the path.
GroupPath ChildPath(const GroupTreeNode* parent, const QString& ownId) {
    GroupPath p;
    if (!parent) {
        p.Nr = 1;
        p.ID1 = ownId;
    } else if (parent->Nr == 1) {
        p.Nr = 2;
        p.ID1 = parent->ID1;
        p.ID2 = ownId;
    } else {
        p.Nr = 3;
        p.ID1 = parent->ID1;
        p.ID2 = parent->ID2;
        p.ID3 = ownId;
    }
    return p;
}

namespace {
// The row starts live (Anul "N") and with Wers 0, the value by which DeleteGroupNode and
// ClearGroupTree choose the marked rows to remove physically.
bool InsertNode(const QString& id, const QString& idd, const GroupPath& path, const QString& name) {
    return InsertRow("grd", {{"ID", id},
                             {"IDd", idd},
                             {"Typ", QString("G")},
                             {"Nr", path.Nr},
                             {"Nazw", name},
                             {"ID1", path.ID1},
                             {"ID2", path.ID2},
                             {"ID3", path.ID3},
                             {"Akt", QString("T")},
                             {"Anul", QString("N")},
                             {"Wers", 0},
                             {"UZ", CurrentUserAlias}}) == 1;
}
}  // namespace

GroupTreeResult AddBranch(const GroupTreeNode* parent, const QString& name) {
    // The empty notice refuses without a message to show.
    if (parent && parent->Nr >= GroupTreeDepth) return Refused({});
    // The name is cut before the duplicate check, so the comparison uses what the column will
    // hold: two names that differ only after the 50th character count as the same.
    const QString stored = StoredName(name);
    const int level = parent ? parent->Nr + 1 : 1;
    const QVariant n =
        QueryValue("SELECT COUNT(*) FROM " + Tab("grd") + " WHERE Nr=? AND Nazw=? AND Anul<>?",
                   {level, stored, kAnulT});
    if (!n.isValid()) return Failed();
    if (n.toLongLong() > 0) return Refused("Jest już gałąź z nazwą " + name);
    // The ID is made before the insert because the path of the new row contains it.
    const QString id = NewRecordId(CurrentUserAlias);
    if (!InsertNode(id, "x", ChildPath(parent, id), stored)) return Failed();
    return Ok(id);
}

GroupTreeResult AddGroupNode(const GroupTreeNode* parent, const QString& groupId,
                             const QString& groupName) {
    if (parent && parent->Nr >= GroupTreeDepth) return Refused({});
    Transaction tx;
    if (!tx.Started()) return Failed();
    const QVariant found =
        QueryValue("SELECT COUNT(*) FROM " + Tab("defs") + " WHERE ID=?", {groupId});
    if (!found.isValid()) return Failed();
    if (found.toLongLong() == 0) return Refused("Nie znaleziono grupy");
    const QString id = NewRecordId(CurrentUserAlias);
    // The chain stops at the first step that fails, so Commit runs only after both writes
    // succeeded. The result of Failed is built before `tx` goes out of scope, so it takes the
    // message of the failed step.
    if (!InsertNode(id, groupId, ChildPath(parent, id), StoredName(groupName)) ||
        UpdateRowById("defs", {{"Nazw2", parent ? parent->Nazw : QString()}, {"Akt", QString("T")}},
                      groupId) != 1 ||
        !tx.Commit())
        return Failed();
    return Ok(id);
}

GroupTreeResult RenameGroupNode(const QString& id, const QString& name) {
    const int rows = LiveRows(id);
    if (rows < 0) return Failed();
    if (rows == 0) return Refused("Nie znaleziono gałęzi");
    if (UpdateRowById("grd", {{"Nazw", StoredName(name)}, {"Akt", QString("T")}}, id) != 1)
        return Failed();
    return Ok(id);
}

GroupTreeResult DeleteGroupNode(const GroupTreeNode& node) {
    // An empty ID must not reach the update below: path columns under a node's own level are
    // empty, so a condition such as ID2="" would match the level 1 nodes.
    if (node.ID.isEmpty()) return Refused("Nie znaleziono struktury");
    Transaction tx;
    if (!tx.Started()) return Failed();
    // The column of the node's own level finds the whole subtree in one update. For a level 2 node
    // B, the condition ID2=B matches B itself and the level 3 nodes under it, since they carry B
    // in their paths.
    const QString column = PathColumn(node.Nr);
    // Marking comes first because the DELETE picks its rows by the mark. Marked rows with another
    // Wers stay in the table, hidden from the tree by Anul.
    if (UpdateRows("grd", {{"Akt", kAnulT}, {"Anul", kAnulT}}, column + "=?", {node.ID}) != 1 ||
        ExecSql("DELETE FROM " + Tab("grd") + " WHERE Anul=? AND Wers=?", {kAnulT, 0}) != 1)
        return Failed();
    if (!node.IsBranch() && !node.IDd.isEmpty() &&
        UpdateRowById("defs", {{"Akt", QString("T")}, {"Nazw2", QString()}}, node.IDd) != 1)
        return Failed();
    if (!tx.Commit()) return Failed();
    return Ok();
}

GroupTreeResult ClearGroupTree() {
    Transaction tx;
    if (!tx.Started()) return Failed();
    // The empty condition makes the marking cover the whole table; the DELETE then works as in
    // DeleteGroupNode.
    if (UpdateRows("grd", {{"Anul", kAnulT}, {"Akt", kAnulT}}, {}) != 1 ||
        ExecSql("DELETE FROM " + Tab("grd") + " WHERE Anul=? AND Wers=?", {kAnulT, 0}) != 1 ||
        !tx.Commit())
        return Failed();
    return Ok();
}

namespace {
// Levels below the node that its subtree takes (0 for a node without children).
int SubtreeDepth(const QList<GroupTreeNode>& nodes, int index) {
    int depth = 0;
    for (int d : GroupTreeDescendants(nodes, index))
        depth = std::max(depth, nodes[d].Nr - nodes[index].Nr);
    return depth;
}
}  // namespace

bool CanMoveGroupNode(const QList<GroupTreeNode>& nodes, int index, int target) {
    if (index < 0 || index >= nodes.size() || target >= nodes.size() || target == index)
        return false;
    // The root counts as level 0, so a node moved there lands on level 1.
    const int targetLevel = target < 0 ? 0 : nodes[target].Nr;
    if (targetLevel >= GroupTreeDepth) return false;
    if (target >= 0 && GroupTreeDescendants(nodes, index).contains(target)) return false;
    // The new level plus the levels below must not pass 3. A node with children but no
    // grandchildren fits under a level 1 target (1 + 1 + 1 = 3) but not under a level 2 target (2
    // + 1 + 1 = 4).
    return targetLevel + 1 + SubtreeDepth(nodes, index) <= GroupTreeDepth;
}

GroupTreeResult MoveGroupNode(const QList<GroupTreeNode>& nodes, int index, int target) {
    if (!CanMoveGroupNode(nodes, index, target)) return Refused({});
    const GroupTreeNode& moved = nodes[index];
    const GroupTreeNode* parent = target < 0 ? nullptr : &nodes[target];
    Transaction tx;
    if (!tx.Started()) return Failed();
    // The list may be older than the table, so the moved row is looked up again inside the
    // transaction.
    const int rows = LiveRows(moved.ID);
    if (rows < 0) return Failed();
    if (rows == 0) return Refused("Nie znaleziono");
    const GroupPath top = ChildPath(parent, moved.ID);
    const std::array<QString, 3> head = {top.ID1, top.ID2, top.ID3};
    QList<int> subtree{index};
    subtree << GroupTreeDescendants(nodes, index);
    for (int i : subtree) {
        const GroupTreeNode& n = nodes[i];
        const int below = n.Nr - moved.Nr;  // levels under the moved node
        const std::array<QString, 3> old = PathOf(n);
        std::array<QString, 3> path;
        for (int level = 1; level <= top.Nr; ++level) path[level - 1] = head[level - 1];
        // The path is the new head followed by the old part below the moved node. Moving B from
        // A/B to the root gives top.Nr 1 and the head B; its child with the old path A/B/C has
        // `below` 1, takes old[2] = C into path[1] and becomes B/C on level 2. CanMoveGroupNode
        // has ensured that top.Nr + below is at most 3, which keeps the indexes inside the arrays.
        for (int k = 1; k <= below; ++k) path[top.Nr + k - 1] = old[moved.Nr + k - 1];
        if (UpdateRowById(
                "grd",
                {{"Nr", top.Nr + below}, {"ID1", path[0]}, {"ID2", path[1]}, {"ID3", path[2]}},
                n.ID) != 1)
            return Failed();
    }
    // Only the moved node gets a different parent. The nodes below keep theirs, so the Nazw2 of
    // their groups needs no change.
    if (!moved.IsBranch() && !moved.IDd.isEmpty() &&
        UpdateRowById("defs", {{"Nazw2", parent ? parent->Nazw : QString()}, {"Akt", QString("T")}},
                      moved.IDd) != 1)
        return Failed();
    if (!tx.Commit()) return Failed();
    return Ok(moved.ID);
}

GroupTreeResult AssignGoodsGroup(const QStringList& goodsIds, const QString& group) {
    if (goodsIds.isEmpty()) return Ok();
    Transaction tx;
    if (!tx.Started()) return Failed();
    // One goods row that cannot be updated ends the loop before Commit, so no part of the list is
    // assigned alone.
    for (const QString& id : goodsIds)
        if (UpdateRowById("towary", {{"Gr", group}, {"Akt", QString("T")}}, id) != 1)
            return Failed();
    if (!tx.Commit()) return Failed();
    return Ok();
}

}  // namespace trovela
