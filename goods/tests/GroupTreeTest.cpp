// The goods group tree on every engine: the stored order and parents whatever the collation, the
// editor's links (add, group node, rename, delete), moving a node with everything below it, the
// collapsed setting and the assignment of a group to many goods.
#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QSet>
#include <QTableView>
#include <QTreeWidget>

#include "core/Ini.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/LinkTable.h"
#include "core/forms/SqlRowModel.h"
#include "goods/GroupTree.h"
#include "goods/TFgrd.h"
#include "goods/tests/GoodsListFixture.h"
#include "shell/FormFactory.h"
#include "shell/Startup.h"

namespace trovela {
namespace {

using test::Goods;
using test::S;
using test::TestUi;

struct Node {
    QString id;
    int nr;
    QString id1, id2 = "", id3 = "";
    QString idd = "x", nazw = {}, anul = "N", akt = "T";
    int wers = 0;
};

class GroupTreeTest : public test::GoodsFirmTest {
  protected:
    void Add(const Node& n) {
        ASSERT_EQ(InsertRow("grd", {{"ID", n.id},
                                    {"IDd", n.idd},
                                    {"Typ", "G"},
                                    {"Nr", n.nr},
                                    {"Nazw", n.nazw.isEmpty() ? n.id : n.nazw},
                                    {"ID1", n.id1},
                                    {"ID2", n.id2},
                                    {"ID3", n.id3},
                                    {"ID4", ""},
                                    {"Akt", n.akt},
                                    {"Anul", n.anul},
                                    {"Wers", n.wers}}),
                  1)
            << S(LastExecError);
    }
    QStringList Ids(const QList<GroupTreeNode>& nodes) {
        QStringList out;
        for (const GroupTreeNode& n : nodes) out << n.ID;
        return out;
    }
    QList<GroupTreeNode> Load() {
        QList<GroupTreeNode> nodes;
        EXPECT_TRUE(LoadGroupTree(nodes)) << S(LastExecError);
        return nodes;
    }
    int IndexOf(const QList<GroupTreeNode>& nodes, const QString& id) {
        for (int i = 0; i < nodes.size(); ++i)
            if (nodes[i].ID == id) return i;
        return -1;
    }
    // "Nr ID1/ID2/ID3" of the stored row.
    QString Path(const QString& id) {
        TDataSet ds;
        EXPECT_TRUE(
            OpenQuery(ds, "SELECT Nr, ID1, ID2, ID3 FROM " + Tab("grd") + " WHERE ID=?", {id}));
        if (ds.Eof()) return "gone";
        return QString::number(ds.Int("Nr")) + " " + ds.Str("ID1") + "/" + ds.Str("ID2") + "/" +
               ds.Str("ID3");
    }
    QStringList Children(QTreeWidgetItem* item) {
        QStringList out;
        for (int i = 0; i < item->childCount(); ++i) out << item->child(i)->text(0);
        return out;
    }
    TFgrd* ShowEditor() {
        auto* editor = EnsureFgrd<TFgrd>();
        editor->hide();
        editor->show();
        return editor;
    }
    void TearDown() override {
        if (auto* editor = qobject_cast<TFgrd*>(ExistingForm("TFgrd"))) {
            editor->hide();
            editor->Esz->clear();
            editor->Ena->clear();
            editor->SortField = "Kod";
        }
        TFgrd::ChooseGroup = nullptr;
        GoodsFirmTest::TearDown();
    }
};

TEST_P(GroupTreeTest, ParentsComeBeforeChildrenAndSiblingsFollowTheirIdsOnEveryEngine) {
    // Inserted out of order; "B1" sorts before "a1" code unit by code unit, as "a2B" before
    // "a2c", whatever the engine's collation says.
    Add({.id = "a2c", .nr = 2, .id1 = "a1", .id2 = "a2c"});
    Add({.id = "o2", .nr = 2, .id1 = "gone", .id2 = "o2"});
    Add({.id = "a3", .nr = 3, .id1 = "a1", .id2 = "a2B", .id3 = "a3", .idd = "GT.x"});
    Add({.id = "a1", .nr = 1, .id1 = "a1"});
    Add({.id = "d1", .nr = 1, .id1 = "d1", .anul = "T"});
    Add({.id = "a2B", .nr = 2, .id1 = "a1", .id2 = "a2B"});
    Add({.id = "B1", .nr = 1, .id1 = "B1"});
    const QList<GroupTreeNode> nodes = Load();
    EXPECT_EQ(Ids(nodes), (QStringList{"B1", "a1", "a2B", "a3", "a2c", "o2"}));
    EXPECT_EQ(nodes[IndexOf(nodes, "a2B")].parent, IndexOf(nodes, "a1"));
    EXPECT_EQ(nodes[IndexOf(nodes, "a3")].parent, IndexOf(nodes, "a2B"));
    EXPECT_EQ(nodes[IndexOf(nodes, "a3")].Image(), 1);
    EXPECT_TRUE(nodes[IndexOf(nodes, "o2")].detached);
    EXPECT_EQ(GroupTreeDescendants(nodes, IndexOf(nodes, "a1")),
              (QList<int>{IndexOf(nodes, "a2B"), IndexOf(nodes, "a3"), IndexOf(nodes, "a2c")}));

    TFgrd* editor = ShowEditor();
    ASSERT_EQ(editor->TVg->topLevelItemCount(), 2);  // the root, and the node without its parent
    QTreeWidgetItem* root = editor->RootItem();
    EXPECT_EQ(root->text(0), " Grupy towarów usług");
    EXPECT_EQ(Children(root), (QStringList{"B1", "a1"}));
    EXPECT_EQ(Children(editor->ItemOfId("a1")), (QStringList{"a2B", "a2c"}));
    EXPECT_EQ(editor->TVg->topLevelItem(1)->text(0), "o2");
    // The links by level: the root and level 1 add branches and groups, level 2 only groups,
    // level 3 neither; every node can be renamed and deleted.
    struct Case {
        QTreeWidgetItem* item;
        QStringList codes;
    };
    for (const Case& c :
         {Case{root, {"S", "G"}}, Case{editor->ItemOfId("a1"), {"S", "G", "Z", "U"}},
          Case{editor->ItemOfId("a2B"), {"G", "Z", "U"}}, Case{editor->ItemOfId("a3"), {"Z", "U"}}})
        EXPECT_EQ(LinkCodes(c.item->text(1)), c.codes) << S(c.item->text(0));
}

TEST_P(GroupTreeTest, LinksAddRenameAndDeleteNodesAndKeepTheGroupList) {
    const QString juices = AddGroup("Owocowe");
    TFgrd* editor = ShowEditor();
    ASSERT_EQ(editor->LVp->rowCount(), 1);
    // A branch under the root; the same name on the same level is refused; a cancel adds nothing.
    TestUi().inputAnswers = {QString("Napoje"), QString("Napoje"), std::nullopt};
    for (int i = 0; i < 3; ++i) editor->TVgAnchorClick("S", editor->RootItem());
    EXPECT_EQ(TestUi().notices, QStringList{"Jest już gałąź z nazwą Napoje"});
    ASSERT_EQ(Count("grd"), 1);
    const QString drinks = Str("SELECT ID FROM " + Tab("grd") + " WHERE Nazw=?", {"Napoje"});
    EXPECT_TRUE(drinks.startsWith("admin."));
    EXPECT_EQ(Path(drinks), "1 " + drinks + "//");
    // A branch under it, then the group under that one.
    TestUi().inputAnswers = {QString("Soki")};
    editor->TVgAnchorClick("S", editor->ItemOfId(drinks));
    const QString soki = Str("SELECT ID FROM " + Tab("grd") + " WHERE Nazw=?", {"Soki"});
    EXPECT_EQ(Path(soki), "2 " + drinks + "/" + soki + "/");
    QStringList offered;
    TFgrd::ChooseGroup = [&offered](const QStringList& groups) {
        offered = groups;
        return groups.value(0);
    };
    editor->TVgAnchorClick("G", editor->ItemOfId(soki));
    EXPECT_EQ(offered, QStringList{"Owocowe"});
    const QString node = Str("SELECT ID FROM " + Tab("grd") + " WHERE IDd=?", {juices});
    EXPECT_EQ(Path(node), "3 " + drinks + "/" + soki + "/" + node);
    EXPECT_EQ(Str("SELECT Nazw2 FROM " + Tab("defs") + " WHERE ID=?", {juices}), "Soki");
    EXPECT_EQ(editor->LVp->Cell(0, 1), "Przypisana");
    // Every group is placed: nothing more to offer.
    TestUi().Reset();
    editor->TVgAnchorClick("G", editor->RootItem());
    EXPECT_EQ(TestUi().notices, QStringList{"Nie ma nieprzypisanych grup"});
    // Rename: an unchanged answer changes nothing; a new one is stored as typed.
    TestUi().inputAnswers = {QString("Soki"), QString("Soki \"100%\"")};
    editor->TVgAnchorClick("Z", editor->ItemOfId(soki));
    editor->TVgAnchorClick("Z", editor->ItemOfId(soki));
    EXPECT_EQ(Str("SELECT Nazw FROM " + Tab("grd") + " WHERE ID=?", {soki}), "Soki \"100%\"");
    // Deleting the top branch takes the whole subtree; an exchanged row stays marked deleted;
    // the group of a node below keeps its Nazw2; "No" keeps everything.
    ASSERT_EQ(UpdateRowById("grd", {{"Wers", 1}}, soki), 1);
    TestUi().Reset();
    TestUi().Answer({mrNo, mrYes});
    editor->TVgAnchorClick("U", editor->ItemOfId(drinks));
    EXPECT_EQ(Count("grd"), 3);
    editor->TVgAnchorClick("U", editor->ItemOfId(drinks));
    EXPECT_EQ(TestUi().questions,
              (QStringList{"Usunąc gałąż z drzewa ?", "Usunąc gałąż z drzewa ?"}));
    EXPECT_EQ(Count("grd"), 1);
    EXPECT_EQ(Count("grd", "ID=? AND Anul=?", {soki, "T"}), 1);
    EXPECT_EQ(Str("SELECT Nazw2 FROM " + Tab("defs") + " WHERE ID=?", {juices}), "Soki");
    EXPECT_EQ(editor->RootItem()->childCount(), 0);
    EXPECT_EQ(editor->LVp->Cell(0, 1), "");
    // The group node's own delete clears its group's Nazw2.
    editor->TVgAnchorClick("G", editor->RootItem());
    const QString again =
        Str("SELECT ID FROM " + Tab("grd") + " WHERE IDd=? AND Anul<>?", {juices, "T"});
    EXPECT_EQ(Path(again), "1 " + again + "//");
    EXPECT_EQ(Str("SELECT Nazw2 FROM " + Tab("defs") + " WHERE ID=?", {juices}), "");
    ASSERT_EQ(UpdateRowById("defs", {{"Nazw2", "Soki"}}, juices), 1);
    TestUi().Answer({mrYes});
    editor->TVgAnchorClick("U", editor->ItemOfId(again));
    EXPECT_EQ(Str("SELECT Nazw2 FROM " + Tab("defs") + " WHERE ID=?", {juices}), "");
    // Clearing the whole tree.
    TestUi().Answer({mrYes});
    editor->BczgClick();
    EXPECT_EQ(Count("grd", "Anul<>?", {"T"}), 0);
}

TEST_P(GroupTreeTest, MovingANodeRepathsEverythingBelowIt) {
    AddGroup("Grupa");
    Add({.id = "A", .nr = 1, .id1 = "A", .akt = "N"});
    Add({.id = "Ab", .nr = 2, .id1 = "A", .id2 = "Ab", .akt = "N"});
    Add({.id = "Abc",
         .nr = 3,
         .id1 = "A",
         .id2 = "Ab",
         .id3 = "Abc",
         .idd = "GT.Grupa",
         .akt = "N"});
    Add({.id = "X", .nr = 1, .id1 = "X", .akt = "N"});
    Add({.id = "Xy", .nr = 2, .id1 = "X", .id2 = "Xy", .akt = "N"});
    QList<GroupTreeNode> nodes = Load();
    // Refused: onto itself, onto a node below it, onto the deepest level, too deep there.
    struct Refusal {
        QString node, target;
    };
    for (const Refusal& r : {Refusal{"A", "A"}, Refusal{"A", "Ab"}, Refusal{"Xy", "Abc"},
                             Refusal{"A", "X"}, Refusal{"Ab", "Xy"}}) {
        EXPECT_FALSE(CanMoveGroupNode(nodes, IndexOf(nodes, r.node), IndexOf(nodes, r.target)))
            << S(r.node) << " onto " << S(r.target);
        EXPECT_FALSE(MoveGroupNode(nodes, IndexOf(nodes, r.node), IndexOf(nodes, r.target)));
    }
    EXPECT_EQ(Path("Abc"), "3 A/Ab/Abc");

    // Through the editor: the level-2 branch with its group under X.
    TFgrd* editor = ShowEditor();
    editor->TVgStartDrag(editor->ItemOfId("Ab"));
    EXPECT_EQ(editor->DraggedId, "Ab");
    EXPECT_FALSE(editor->TVgDragOver(editor->ItemOfId("Xy")));
    EXPECT_TRUE(editor->TVgDragOver(editor->ItemOfId("X")));
    editor->TVgDragDrop(editor->ItemOfId("X"));
    EXPECT_TRUE(editor->DraggedId.isEmpty());
    EXPECT_EQ(Path("Ab"), "2 X/Ab/");
    EXPECT_EQ(Path("Abc"), "3 X/Ab/Abc");
    EXPECT_EQ(Children(editor->ItemOfId("X")), (QStringList{"Ab", "Xy"}));
    EXPECT_EQ(Count("grd", "Akt=?", {"T"}), 0);  // a move leaves Akt alone
    // The group node on its own to the root: level 1, and its group placed under no node.
    ASSERT_EQ(UpdateRowById("defs", {{"Nazw2", "Ab"}}, "GT.Grupa"), 1);
    nodes = Load();
    ASSERT_TRUE(MoveGroupNode(nodes, IndexOf(nodes, "Abc"), -1));
    EXPECT_EQ(Path("Abc"), "1 Abc//");
    EXPECT_EQ(Str("SELECT Nazw2 FROM " + Tab("defs") + " WHERE ID=?", {"GT.Grupa"}), "");
    // A whole branch with its children to level 2, where it still fits.
    nodes = Load();
    ASSERT_TRUE(MoveGroupNode(nodes, IndexOf(nodes, "X"), IndexOf(nodes, "A")));
    EXPECT_EQ(Path("X"), "2 A/X/");
    EXPECT_EQ(Path("Xy"), "3 A/X/Xy");
    EXPECT_EQ(Path("Ab"), "3 A/X/Ab");
    // A node whose row is gone meanwhile.
    nodes = Load();
    ASSERT_EQ(ExecSql("DELETE FROM " + Tab("grd") + " WHERE ID=?", {"Abc"}), 1);
    const GroupTreeResult gone = MoveGroupNode(nodes, IndexOf(nodes, "Abc"), IndexOf(nodes, "A"));
    EXPECT_FALSE(gone);
    EXPECT_EQ(gone.notice, "Nie znaleziono");
}

// Moves, deletes and assignments that write several rows, broken at any statement.
TEST_P(GroupTreeTest, TreeChangesFailWholeAtEveryStatement) {
    AddGroup("Grupa");
    Add({.id = "A", .nr = 1, .id1 = "A", .akt = "N"});
    Add({.id = "Ab", .nr = 2, .id1 = "A", .id2 = "Ab", .akt = "N"});
    Add({.id = "Abc", .nr = 3, .id1 = "A", .id2 = "Ab", .id3 = "Abc", .idd = "GT.Grupa", .akt = "N"});
    Add({.id = "X", .nr = 1, .id1 = "X", .akt = "N"});
    for (const char* id : {"G1", "G2"})
        ASSERT_EQ(InsertRow("towary", {{"ID", id}, {"Kod", id}, {"Anul", "N"}, {"Wers", 0}}), 1);
    auto outcome = [](const GroupTreeResult& r) {
        return test::SaveOutcome{bool(r), r.notice.isEmpty() ? LastExecError : r.notice};
    };
    const QStringList tables = {"grd", "defs", "towary"};
    test::ExpectAtomicAtEveryStatement(
        [&] {
            const QList<GroupTreeNode> nodes = Load();
            test::ArmFaultsHere();
            return outcome(MoveGroupNode(nodes, IndexOf(nodes, "Ab"), IndexOf(nodes, "X")));
        },
        tables, true);
    EXPECT_EQ(Path("Abc"), "3 X/Ab/Abc");
    test::ExpectAtomicAtEveryStatement(
        [&] { return outcome(AssignGoodsGroup({"G1", "G2"}, "Grupa")); }, tables);
    test::ExpectAtomicAtEveryStatement(
        [&] {
            const QList<GroupTreeNode> nodes = Load();
            test::ArmFaultsHere();
            return outcome(DeleteGroupNode(nodes[IndexOf(nodes, "X")]));
        },
        tables, true);
}

TEST_P(GroupTreeTest, CollapsedSettingAndAssigningAGroupToManyGoods) {
    AddGroup("Chemia");
    AddGroup("Spożywcze");
    AddGoods({.id = "G1", .kod = "A1", .nazw = "Mydło"});
    AddGoods({.id = "G2", .kod = "A2", .nazw = "Proszek", .gr = "Chemia"});
    AddGoods({.id = "G3", .kod = "B1", .nazw = "Mąka"});
    Add({.id = "N", .nr = 1, .id1 = "N"});
    Add({.id = "Nn", .nr = 2, .id1 = "N", .id2 = "Nn"});
    LMDIni().WriteString("PARAM", "GRDZW", "N");
    TFgrd* editor = ShowEditor();
    EXPECT_TRUE(editor->ItemOfId("N")->isExpanded());
    editor->CBgrdzw->setChecked(true);
    editor->CBgrdzwClick();
    EXPECT_EQ(LMDIni().ReadString("PARAM", "GRDZW"), "T");
    EXPECT_EQ(GroupTreeCollapsed, "T");
    EXPECT_FALSE(editor->ItemOfId("N")->isExpanded());
    EXPECT_TRUE(editor->RootItem()->isExpanded());
    editor->hide();
    editor->show();
    EXPECT_TRUE(editor->CBgrdzw->isChecked());
    editor->CBgrdzw->setChecked(false);
    editor->CBgrdzwClick();
    EXPECT_EQ(LMDIni().ReadString("PARAM", "GRDZW"), "N");

    // The goods without a group; the code search; two of them assigned at once.
    ASSERT_EQ(editor->CBg->itemText(1), "* NIE PRZYPISANE");
    editor->CBg->setCurrentIndex(1);
    editor->CBgChange();
    EXPECT_EQ(editor->Model->rowCount(), 2);
    editor->Esz->setText("b");
    editor->EszChange();
    editor->ApplyTypedSearch();
    EXPECT_EQ(editor->Model->Id(editor->DBG->currentIndex().row()), "G3");
    editor->DBG->selectAll();
    editor->CBg2->setCurrentText("Spożywcze");
    editor->BprzClick();
    EXPECT_EQ(Count("towary", "Gr=? AND Akt=?", {"Spożywcze", "T"}), 2);
    EXPECT_EQ(Str("SELECT Gr FROM " + Tab("towary") + " WHERE ID=?", {"G2"}), "Chemia");
    EXPECT_EQ(editor->Model->rowCount(), 0);
    // The name box sorts by name and filters on it.
    editor->CBg->setCurrentIndex(0);
    editor->CBgChange();
    editor->Ena->setText("m");
    editor->EnaChange();
    editor->ApplyTypedSearch();
    EXPECT_EQ(editor->SortField, "Nazw");
    ASSERT_EQ(editor->Model->rowCount(), 2);
    EXPECT_EQ((QSet<QString>{editor->Model->Id(0), editor->Model->Id(1)}),
              (QSet<QString>{"G1", "G3"}));
}

INSTANTIATE_TEST_SUITE_P(GroupTree, GroupTreeTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
