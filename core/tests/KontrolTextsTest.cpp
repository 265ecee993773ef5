// Stored texts, dictionary entries, name look-ups, the goods-group tree, the record counters, the
// auto-complete lists and the small components of the shared-services object.
#include <QApplication>
#include <QCompleter>
#include <QAbstractItemView>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QProxyStyle>
#include <QScreen>
#include <QScrollBar>
#include <QLineEdit>
#include <QShortcut>
#include <QStringListModel>
#include <QTreeWidget>
#include <tuple>

#include "core/Ini.h"
#include "core/Texts.h"
#include "core/tests/KontrolTest.h"
#include "core/tests/ScriptedUi.h"
#include "core/UiHelpers.h"
#include "core/forms/CellPainting.h"

namespace trovela {
namespace {

using test::CardSpec;
using test::KontrolDbTest;
using test::S;
using test::SetSetting;

// The field shown, active and focused, its code list loaded for the firm: the list opens under it
// as codes are typed.
// A key pressed as the user presses it: into the list while it is open (Qt's completer takes
// the keys there), else into the field.
void PressKey(QWidget* field, int key, const QString& text = {},
              Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* to = QApplication::activePopupWidget() ? QApplication::activePopupWidget() : field;
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(to, &press);
}

void ShowFocused(QLineEdit& code) {
    AttachAutoComplete(&code, &TFkontrol::SLkod);
    code.show();
    code.activateWindow();
    QApplication::processEvents();
    code.setFocus();  // the lists loaded for the firm
    QApplication::processEvents();
}

// Qt's own completer set as a code field's list is: case-insensitive, sorted so, a popup of
// the codes beginning with what is typed, fifteen rows at most.
void SetAsTheFieldsList(QCompleter& completer) {
    completer.setCaseSensitivity(Qt::CaseInsensitive);
    completer.setModelSorting(QCompleter::CaseInsensitivelySortedModel);
    completer.setCompletionMode(QCompleter::PopupCompletion);
    completer.setFilterMode(Qt::MatchStartsWith);
    completer.setMaxVisibleItems(15);
}

class TextsTest : public KontrolDbTest {
  protected:
    void AddDefs(const QString& id, const QString& pole, const QString& nazw,
                 const QString& nazw2 = {}, const QString& anul = "N") {
        ASSERT_EQ(InsertRow("defs", {{"ID", id},
                                     {"Pole", pole},
                                     {"Nazw", nazw},
                                     {"Nazw2", nazw2},
                                     {"Akt", QString("T")},
                                     {"Anul", anul},
                                     {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }
    // A code field in a shown window, focused, its list holding the codes 000001 to 000040 and
    // loaded for the firm: the field's list.
    QAbstractItemView* CodeFieldOf40Codes(QWidget& window, QLineEdit*& code) {
        code = new QLineEdit(&window);
        code->setGeometry(10, 10, 160, code->sizeHint().height());
        window.resize(200, 60);
        AttachAutoComplete(code, &TFkontrol::SLkod);
        window.show();
        window.activateWindow();
        code->setFocus();
        QApplication::processEvents();
        for (int i = 1; i <= 40; ++i)
            K().AddGoodsToLists(QString("%1").arg(i, 6, 10, QChar('0')), "T", "");
        QFocusEvent in(QEvent::FocusIn);
        QApplication::sendEvent(code, &in);
        return code->completer()->popup();
    }
    qint64 DefsCount(const QString& pole) {
        return Count("SELECT COUNT(*) FROM " + Tab("defs") + " WHERE Pole = ?", {pole});
    }
};

TEST_P(TextsTest, StoredTextsAndTheOneDefaultTextOfAGroup) {
    ASSERT_TRUE(K().SaveStoredText("UWFA", "Płatne przelewem", "Uwagi faktury"));
    EXPECT_EQ(S(test::TestUi().LastNotice()), "Zapisano w Zdefiniowanych stałych tekstach");
    TDataSet ds;
    ASSERT_TRUE(OpenQuery(
        ds,
        "SELECT ID, Pole2, Nazw, Nazw4, Akt, Anul, Wers FROM " + Tab("defs") + " WHERE Pole = ?",
        {QString("UWFA")}));
    ASSERT_FALSE(ds.Eof());
    EXPECT_TRUE(ds.Str("ID").startsWith("ZT."));
    EXPECT_EQ(S(ds.Str("Pole2")), "Uwagi faktury");
    EXPECT_EQ(S(ds.Str("Nazw4")), "Płatne przelewem");
    EXPECT_EQ(S(ds.Str("Nazw")), "");
    EXPECT_EQ(S(ds.Str("Akt") + ds.Str("Anul")), "TN");
    ds.Close();

    test::TestUi().Reset();
    ASSERT_TRUE(K().SaveDefaultText("STOPKA", false, "Dziękujemy", "Stopka"));
    EXPECT_TRUE(test::TestUi().notices.isEmpty());
    ASSERT_TRUE(K().SaveDefaultText("STOPKA", true, "Dziękujemy za zakupy", "Stopka"));
    EXPECT_EQ(S(test::TestUi().LastNotice()), "Zapisano w Zdefiniowanych stałych tekstach");
    ASSERT_TRUE(K().SaveDefaultText("STOPKA", false, "Dziękujemy za zakupy", "Stopka"));
    EXPECT_EQ(DefsCount("STOPKA"), 1);
    EXPECT_EQ(S(QueryValue("SELECT Nazw4 FROM " + Tab("defs") + " WHERE Pole = ? AND Nazw = ?",
                           {QString("STOPKA"), QString("T")})
                    .toString()),
              "Dziękujemy za zakupy");
    // A plain stored text of the group is not its default.
    ASSERT_TRUE(K().SaveStoredText("STOPKA2", "inna", ""));
    ASSERT_TRUE(K().SaveDefaultText("STOPKA2", false, "domyślna", ""));
    EXPECT_EQ(DefsCount("STOPKA2"), 2);
}

TEST_P(TextsTest, TheStoredTextsWindowIsReachedThroughItsHook) {
    EXPECT_EQ(K().ChooseStoredText("UWFA", "Uwagi"), std::nullopt);  // no window registered
    QString asked;
    SetStoredTextChooser(
        [&](const QString& group, const QString& caption) -> std::optional<QString> {
            asked = group + "|" + caption;
            if (group == "NIC") return std::nullopt;
            return "tekst " + group;
        });
    EXPECT_EQ(S(K().ChooseStoredText("UWFA", "Uwagi").value_or("?")), "tekst UWFA");
    EXPECT_EQ(S(asked), "UWFA|Uwagi");
    EXPECT_EQ(K().ChooseStoredText("NIC"), std::nullopt);
    SetStoredTextChooser({});
}

TEST_P(TextsTest, DictionaryEntriesAndNameLookUps) {
    bool appended = false;
    ASSERT_TRUE(K().EnsureDictionaryEntry("JM", "kg", &appended));
    EXPECT_TRUE(appended);
    ASSERT_TRUE(K().EnsureDictionaryEntry("JM", "kg", &appended));
    EXPECT_FALSE(appended);
    ASSERT_TRUE(K().EnsureDictionaryEntry("JM", "  ", &appended));
    EXPECT_FALSE(appended);
    ASSERT_TRUE(K().EnsureDictionaryEntry("", "kg", &appended));
    EXPECT_FALSE(appended);
    const QString longName = QString(120, QChar('x'));
    ASSERT_TRUE(K().EnsureDictionaryEntry("MG", longName, &appended));
    ASSERT_TRUE(K().EnsureDictionaryEntry("MG", longName, &appended));  // found by its cut name
    EXPECT_FALSE(appended);
    EXPECT_EQ(DefsCount("JM"), 1);
    EXPECT_EQ(DefsCount("MG"), 1);
    TDataSet ds;
    ASSERT_TRUE(OpenQuery(ds, "SELECT ID, Pole2, Nazw FROM " + Tab("defs") + " WHERE Pole = ?",
                          {QString("JM")}));
    EXPECT_TRUE(ds.Str("ID").startsWith("S."));
    EXPECT_EQ(S(ds.Str("Pole2")), "N");
    ds.Close();
    // A cancelled entry does not count.
    AddDefs("G1", "GT", "Napoje", {}, "T");
    ASSERT_TRUE(K().EnsureDictionaryEntry("GT", "Napoje", &appended));
    EXPECT_TRUE(appended);

    AddDefs("M2", "MG", "2", "Magazyn główny");
    EXPECT_EQ(S(K().GetWarehouseName("2")), "Magazyn główny");
    EXPECT_EQ(S(K().GetWarehouseName("9")), "");

    ASSERT_EQ(InsertRow("uzyt", {{"ID", QString("U1")},
                                 {"Alias", QString("jan")},
                                 {"Imie", QString("Jan")},
                                 {"Nazw", QString("Kowalski")},
                                 {"Anul", QString("N")},
                                 {"Wers", 0}}),
              1);
    ASSERT_EQ(InsertRow("uzyt", {{"ID", QString("U2")},
                                 {"Alias", QString("ewa")},
                                 {"Anul", QString("N")},
                                 {"Wers", 0}}),
              1);
    EXPECT_EQ(S(K().GetUserFullName("jan")), "Jan Kowalski");
    EXPECT_EQ(S(K().GetUserFullName("ewa")), "ewa");
    EXPECT_EQ(S(K().GetUserFullName("nikt")), "nikt");

    ASSERT_EQ(InsertRow("cenniki", {{"id", QString("C1")},
                                    {"doid", QString("x")},
                                    {"alias", QString("KLIENT")},
                                    {"anul", QString("N")},
                                    {"wers", 0}}),
              1);
    ASSERT_EQ(InsertRow("cenniki", {{"id", QString("C2")},
                                    {"doid", QString("C9")},
                                    {"alias", QString("INNY")},
                                    {"anul", QString("N")},
                                    {"wers", 0}}),
              1);
    EXPECT_TRUE(K().ClientHasPriceList("KLIENT"));
    EXPECT_FALSE(K().ClientHasPriceList("INNY"));  // a line, not a header
    EXPECT_FALSE(K().ClientHasPriceList(""));
}

TEST_P(TextsTest, GoodsGroupTreeFromTheTreeOrFromTheGroups) {
    QTreeWidget tree;
    // No tree rows: the groups of the dictionary under the root, sorted.
    AddDefs("G1", "GT", "Owoce");
    AddDefs("G2", "GT", "Napoje");
    AddDefs("G3", "GT", "Stare", {}, "T");
    ASSERT_TRUE(K().FillGoodsGroupTree(&tree));
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    QTreeWidgetItem* root = tree.topLevelItem(0);
    EXPECT_EQ(S(root->text(0)), "Grupy towarów usług");
    ASSERT_EQ(root->childCount(), 2);
    EXPECT_EQ(S(root->child(0)->text(0)), "Napoje");
    EXPECT_EQ(root->child(0)->data(0, kGroupTreeImageRole).toInt(), 1);
    EXPECT_TRUE(root->isExpanded());

    // The tree rows: parents by level, branches with image 0, groups with image 1.
    auto node = [&](const char* id, const char* idd, int nr, const char* name, const char* id1,
                    const char* id2, const char* id3) {
        ASSERT_EQ(InsertRow("grd", {{"ID", QString(id)},
                                    {"IDd", QString(idd)},
                                    {"Typ", QString("G")},
                                    {"Nr", nr},
                                    {"Nazw", QString(name)},
                                    {"ID1", QString(id1)},
                                    {"ID2", QString(id2)},
                                    {"ID3", QString(id3)},
                                    {"Anul", QString("N")},
                                    {"Wers", 0}}),
                  1);
    };
    node("b", "x", 1, "Spożywcze", "b", "", "");
    node("b1", "x", 2, "Napoje zimne", "b", "b1", "");
    node("b1g", "G2", 3, "Napoje", "b", "b1", "b1g");
    node("b2", "G1", 2, "Owoce", "b", "b2", "");
    node("a", "x", 1, "Chemia", "a", "", "");
    LMDIni().WriteString("PARAM", "GRDZW", "T");
    ASSERT_TRUE(K().FillGoodsGroupTree(&tree));
    root = tree.topLevelItem(0);
    ASSERT_EQ(root->childCount(), 2);
    EXPECT_FALSE(root->isExpanded());
    EXPECT_EQ(S(root->child(0)->text(0)), "Chemia");
    QTreeWidgetItem* food = root->child(1);
    EXPECT_EQ(S(food->text(0)), "Spożywcze");
    EXPECT_EQ(food->data(0, kGroupTreeImageRole).toInt(), 0);
    ASSERT_EQ(food->childCount(), 2);
    EXPECT_EQ(S(food->child(0)->text(0)), "Napoje zimne");
    EXPECT_EQ(S(food->child(1)->text(0)), "Owoce");
    EXPECT_EQ(food->child(1)->data(0, kGroupTreeImageRole).toInt(), 1);
    ASSERT_EQ(food->child(0)->childCount(), 1);
    EXPECT_EQ(S(food->child(0)->child(0)->data(0, kGroupTreeIdRole).toString()), "b1g");
    LMDIni().WriteString("PARAM", "GRDZW", "N");
}

TEST_P(TextsTest, CountersAreStoredInTheInfoSettingWhenTheyChange) {
    AddDefs("I1", "INFO", "");
    ASSERT_EQ(UpdateRowById("defs", {{"Nazw4", QString("<ikli>3</ikli><inne>x</inne>")}}, "I1"), 1);
    CardSpec a;
    a.kod = "A";
    AddCard(a);
    CardSpec gone;
    gone.kod = "B";
    gone.anul = "T";
    AddCard(gone);
    ConsignmentGoodsCounter = 4;
    CashOnHandCounter = 12.6;
    EXPECT_TRUE(K().UpdateGoodsCount());
    EXPECT_EQ(GoodsCount, 1);
    EXPECT_FALSE(K().UpdateGoodsCount());  // unchanged: nothing written
    const QString info =
        QueryValue("SELECT Nazw4 FROM " + Tab("defs") + " WHERE ID = ?", {QString("I1")})
            .toString();
    EXPECT_EQ(S(GetTagValue(info, "itow")), "1");
    EXPECT_EQ(S(GetTagValue(info, "ikli")), "0");
    EXPECT_EQ(S(GetTagValue(info, "ikkom")), "4");
    EXPECT_EQ(S(GetTagValue(info, "iukom")), "0");
    EXPECT_EQ(S(GetTagValue(info, "ikasa")), "13");
    EXPECT_EQ(S(GetTagValue(info, "inne")), "x");  // other tags are kept
    EXPECT_EQ(S(Settings().Memo("INFO")), S(info));

    ASSERT_EQ(InsertRow("klienci", {{"ID", QString("K1")},
                                    {"Alias", QString("ABC")},
                                    {"NIP", QString("525-000-00-00")},
                                    {"Anul", QString("N")},
                                    {"Wers", 0}}),
              1);
    EXPECT_TRUE(UpdateClientCount());
    EXPECT_EQ(ClientCount, 1);
}

TEST_P(TextsTest, AutoCompleteListsFollowTheRamSetting) {
    CardSpec a;
    a.kod = "A1";
    AddCard(a);
    CardSpec b = a;
    b.mag = "2";  // the same code in another warehouse is listed once
    AddCard(b);
    ASSERT_EQ(InsertRow("klienci", {{"ID", QString("K1")},
                                    {"Alias", QString("ABC")},
                                    {"NIP", QString("5250000000")},
                                    {"Anul", QString("N")},
                                    {"Wers", 0}}),
              1);
    ASSERT_TRUE(K().LoadAutoCompleteLists());
    EXPECT_EQ(S(K().SLkod.join(",")), "A1");
    EXPECT_EQ(S(K().SLnaz.join(",")), "Towar A1");
    EXPECT_EQ(S(K().SLal.join(",")), "ABC");
    EXPECT_EQ(S(K().SLnip.join(",")), "5250000000");
    K().AddGoodsToLists("B2", "Nowy", "KAT-1");
    K().AddGoodsToLists("B2", "Nowy", "KAT-1");
    EXPECT_EQ(S(K().SLkod.join(",")), "A1,B2");
    EXPECT_EQ(S(K().SLkat.join(",")), "KAT-1");
    SetSetting("RAMTOW", "N");
    ASSERT_TRUE(K().LoadAutoCompleteLists());
    EXPECT_TRUE(K().SLkod.isEmpty());
    EXPECT_EQ(S(K().SLal.join(",")), "ABC");
}

TEST_P(TextsTest, AnEditCompletesFromItsSharedListAsItIsWhenFocused) {
    CardSpec a;
    a.kod = "ABC-1";
    AddCard(a);
    QLineEdit code, catalogue;
    AttachAutoComplete(&code, &TFkontrol::SLkod);
    AttachAutoComplete(&code, &TFkontrol::SLkod);  // once is enough
    AttachAutoComplete(&catalogue, &TFkontrol::SLkat);
    auto offered = [](QLineEdit& e) {
        QFocusEvent in(QEvent::FocusIn);
        QApplication::sendEvent(&e, &in);
        auto* model = qobject_cast<QStringListModel*>(e.completer()->model());
        return model ? model->stringList() : QStringList{"?"};
    };
    EXPECT_EQ(offered(code), QStringList{"ABC-1"});  // loaded for the firm on first need
    EXPECT_TRUE(offered(catalogue).isEmpty());
    K().AddGoodsToLists("B2", "Nowy", "KAT-1");
    EXPECT_EQ(offered(code), (QStringList{"ABC-1", "B2"}));
    EXPECT_EQ(offered(catalogue), QStringList{"KAT-1"});
    EXPECT_EQ(code.completer()->caseSensitivity(), Qt::CaseInsensitive);
    EXPECT_EQ(code.completer()->maxVisibleItems(), 15);
    // Offered sorted without regard to case, so that a typed beginning in either case finds every
    // code that starts with it, and none that does not.
    K().AddGoodsToLists("abd-2", "Mały", "");
    K().AddGoodsToLists("Ąb-3", "Znak", "");
    K().AddGoodsToLists("aa", "Pierwszy", "");
    EXPECT_EQ(offered(code), (QStringList{"aa", "ABC-1", "abd-2", "B2", "Ąb-3"}));
    auto completions = [&](const QString& typed) {
        code.completer()->setCompletionPrefix(typed);
        QStringList found;
        for (int i = 0; code.completer()->setCurrentRow(i); ++i)
            found << code.completer()->currentCompletion();
        return found;
    };
    EXPECT_EQ(completions("AB"), (QStringList{"ABC-1", "abd-2"}));
    EXPECT_EQ(completions("abc"), QStringList{"ABC-1"});
    EXPECT_EQ(completions("ąB"), QStringList{"Ąb-3"});
    EXPECT_EQ(completions("c"), QStringList{});
}

// Lists read on the session's own thread come with their sorts made there: a field shows the sort
// made with the read, and a list that a card was added to while it was read is sorted anew with
// the card.
TEST_P(TextsTest, ListsHandedOverKeepTheSortsMadeWithTheRead) {
    TAutoCompleteGatherer read;
    read.AddClient("beta", "222");
    read.AddClient("Alfa", "111");
    read.AddGoods("k2", "zeta", "");
    read.AddGoods("K1", "Alfa", "");
    read.SortForFields();
    const QStringList aliasesSorted = read.sortedAliases;
    EXPECT_EQ(aliasesSorted, (QStringList{"Alfa", "beta"}));
    TFkontrol fresh;
    TFkontrol* const kept = Fkontrol;
    Fkontrol = &fresh;
    fresh.AddGoodsToLists("K0", "", "");  // saved while the lists were read
    ASSERT_TRUE(fresh.TakeAutoCompleteLists(std::move(read), DM1, SessionFirmPrefix));
    const QStringList aliases = SortedWithoutCase(&TFkontrol::SLal, fresh.SLal);
    const QStringList codes = SortedWithoutCase(&TFkontrol::SLkod, fresh.SLkod);
    const QStringList names = SortedWithoutCase(&TFkontrol::SLnaz, fresh.SLnaz);
    Fkontrol = kept;
    EXPECT_EQ(aliases, (QStringList{"Alfa", "beta"}));
    EXPECT_EQ(aliases.constData(), aliasesSorted.constData()) << "the read's sort is shown";
    EXPECT_EQ(codes, (QStringList{"K0", "K1", "k2"}));
    EXPECT_EQ(names, (QStringList{"Alfa", "zeta"}));
}

// The list opened under an edit as letters are typed shows every code beginning with them, in
// order, as a plain list: rows of one height one under another, the whole width, as many whole
// rows as the list shows at most; the next letter narrows it, a larger font makes its rows taller,
// Enter closes it and keeps the text.
TEST_P(TextsTest, TheListUnderAnEditShowsEveryMatchOneUnderAnother) {
    QLineEdit code;
    ShowFocused(code);
    ASSERT_TRUE(code.hasFocus());
    QStringList expected;
    for (int i = 300; i >= 1; --i) K().AddGoodsToLists(QString("%1").arg(i, 6, 10, QChar('0')), "T", "");
    for (int i = 1; i <= 300; ++i) expected << QString("%1").arg(i, 6, 10, QChar('0'));
    K().AddGoodsToLists("X1", "Iks", "");
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(&code, &in);
    auto type = [&](const QString& keys) {
        for (const QChar ch : keys) {
            PressKey(&code, 0, QString(ch));
        }
        QApplication::processEvents();
    };
    auto* list = code.completer()->popup();
    auto shown = [&] {
        QStringList rows;
        for (int r = 0; r < list->model()->rowCount(); ++r)
            rows << list->model()->index(r, 0).data().toString();
        return rows;
    };
    type("0");
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(shown(), expected);
    const int h = list->sizeHintForRow(0);
    ASSERT_GT(h, 0);
    const int top = list->visualRect(list->model()->index(0, 0)).top();
    for (int r : {0, 1, 14, 299}) {
        SCOPED_TRACE(r);
        const QRect at = list->visualRect(list->model()->index(r, 0));
        EXPECT_EQ(at.height(), h);
        EXPECT_EQ(at.top() - top, r * h);
        EXPECT_EQ(at.width(), list->viewport()->width());
    }
    EXPECT_GE(list->viewport()->height(), 15 * h);  // the most rows it shows, whole
    EXPECT_LT(list->viewport()->height(), 16 * h);
    type("0029");
    EXPECT_EQ(shown(), (QStringList{"000290", "000291", "000292", "000293", "000294", "000295",
                                    "000296", "000297", "000298", "000299"}));
    // A larger font: the rows are measured again.
    QFont larger = list->font();
    larger.setPointSizeF(larger.pointSizeF() * 2);
    list->setFont(larger);
    type("1");
    EXPECT_EQ(shown(), QStringList{"000291"});
    EXPECT_GT(list->sizeHintForRow(0), h);
    EXPECT_EQ(list->visualRect(list->model()->index(0, 0)).height(), list->sizeHintForRow(0));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(QApplication::activePopupWidget(), &enter);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(S(code.text()), "000291");
    // The keys walk the list: Down to its first row and on, a page further scrolled into view, up
    // to the top again; the edit shows the row the cursor is on, and a new letter starts the list
    // from its top.
    list->setFont(QFont());
    code.clear();
    type("0");
    ASSERT_TRUE(list->isVisible());
    auto key = [&](int k) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(QApplication::activePopupWidget(), &press);
        QApplication::processEvents();
    };
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    EXPECT_EQ(S(code.text()), "000002");
    key(Qt::Key_PageDown);
    const int page = list->viewport()->height() / list->sizeHintForRow(0);
    const QModelIndex at = list->currentIndex();
    EXPECT_EQ(at.row(), 1 + page);
    EXPECT_EQ(S(code.text()), S(expected[1 + page]));
    EXPECT_TRUE(list->viewport()->rect().contains(list->visualRect(at)));
    EXPECT_EQ(list->indexAt(list->visualRect(at).center()), at);
    key(Qt::Key_PageUp);
    key(Qt::Key_PageUp);
    EXPECT_EQ(list->currentIndex().row(), 0);
    EXPECT_EQ(list->visualRect(list->currentIndex()).top(), top);
    code.clear();
    type("00003");
    EXPECT_EQ(list->visualRect(list->model()->index(0, 0)).top(), top);
    EXPECT_EQ(list->indexAt(QPoint(1, top + 1)).data().toString(), "000030");
}

// The list under an edit shows on the screen what painting it anew shows, and so does the edit,
// through every change of its rows: opened at the first letter, narrowed below its most rows (its
// scroll bar gone), to one row, widened again by Backspace (the bar back), walked by the keys and
// scrolled a page, under the mouse, closed by Escape and opened again.
TEST_P(TextsTest, TheListUnderAnEditShowsWhatPaintingItAnewShows) {
    QWidget window;
    QLineEdit* code = nullptr;
    QAbstractItemView* list = CodeFieldOf40Codes(window, code);
    ASSERT_TRUE(code->hasFocus());
    auto settle = [] {
        for (int i = 0; i < 4; ++i) QApplication::processEvents();
    };
    auto rgb = [](const QImage& i) { return i.convertToFormat(QImage::Format_RGB32); };
    auto shownEqualsAnew = [&](const char* when, int rows, bool bar) {
        settle();
        SCOPED_TRACE(when);
        ASSERT_TRUE(list->isVisible());
        EXPECT_EQ(list->model()->rowCount(), rows);
        EXPECT_EQ(list->verticalScrollBar()->isVisible(), bar);
        const QImage shown = rgb(list->screen()->grabWindow(list->winId()).toImage());
        ASSERT_FALSE(shown.isNull());
        EXPECT_TRUE(shown == rgb(list->grab().toImage())) << "the list";
        EXPECT_TRUE(rgb(window.screen()->grabWindow(window.winId()).toImage()) ==
                    rgb(window.grab().toImage()))
            << "the edit's window";
    };
    auto send = [&](int key, const QString& text = {}) { PressKey(code, key, text); };
    send(0, "0");
    shownEqualsAnew("opened", 40, true);
    send(0, "0");
    send(0, "0");
    send(0, "0");
    shownEqualsAnew("every row still", 40, true);
    send(0, "2");
    shownEqualsAnew("narrowed", 10, false);
    send(0, "7");
    shownEqualsAnew("one row", 1, false);
    send(Qt::Key_Backspace);
    send(Qt::Key_Backspace);
    shownEqualsAnew("widened", 40, true);
    send(Qt::Key_Down);
    send(Qt::Key_Down);
    shownEqualsAnew("walked", 40, true);
    EXPECT_EQ(S(code->text()), "000002");
    send(Qt::Key_PageDown);
    shownEqualsAnew("a page on", 40, true);
    {
        const QPoint at = list->visualRect(list->model()->index(list->currentIndex().row() + 1, 0))
                              .center();
        QMouseEvent move(QEvent::MouseMove, at, list->viewport()->mapToGlobal(at), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &move);
    }
    shownEqualsAnew("under the mouse", 40, true);
    send(Qt::Key_Escape, "\x1b");
    settle();
    EXPECT_FALSE(list->isVisible());
    EXPECT_TRUE(rgb(window.screen()->grabWindow(window.winId()).toImage()) ==
                rgb(window.grab().toImage()))
        << "closed";
    code->clear();
    send(0, "0");
    send(0, "0");
    send(0, "0");
    send(0, "0");
    send(0, "1");
    shownEqualsAnew("opened again", 10, false);
}

// Keys typed before the event loop's next turn change the list's rows, and its bar's range, more
// than once; the list closed right after them lays nothing out while it is closed (no measure of
// its bar asked), and opened again at the size it had it shows its bar as a list painted anew.
TEST_P(TextsTest, AClosedListLaysOutItsBarWhenOpenedAgain) {
    struct TMeasures : QProxyStyle {
        int asked = 0;
        int pixelMetric(PixelMetric m, const QStyleOption* o, const QWidget* w) const override {
            ++const_cast<TMeasures*>(this)->asked;
            return QProxyStyle::pixelMetric(m, o, w);
        }
    } measures;
    QWidget window;
    QLineEdit* code = nullptr;
    QAbstractItemView* list = CodeFieldOf40Codes(window, code);
    list->verticalScrollBar()->setStyle(&measures);
    auto settle = [] {
        for (int i = 0; i < 4; ++i) QApplication::processEvents();
    };
    auto rgb = [](const QImage& i) { return i.convertToFormat(QImage::Format_RGB32); };
    auto send = [&](int key, const QString& text = {}) { PressKey(code, key, text); };
    send(0, "0");
    settle();
    ASSERT_TRUE(list->isVisible());
    const QSize opened = list->size();
    send(0, "0");
    send(0, "0");
    send(0, "0");
    send(0, "2");
    send(Qt::Key_Backspace);
    send(Qt::Key_Escape, "\x1b");
    measures.asked = 0;
    settle();
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(measures.asked, 0) << "measures asked while the list is closed";
    code->clear();
    send(0, "0");
    settle();
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(S(code->text()), "0");
    EXPECT_EQ(list->model()->rowCount(), 40);
    EXPECT_EQ(list->size(), opened);
    EXPECT_TRUE(list->verticalScrollBar()->isVisible());
    const QImage shown = rgb(list->screen()->grabWindow(list->winId()).toImage());
    EXPECT_TRUE(shown == rgb(list->grab().toImage()));
    list->verticalScrollBar()->setStyle(nullptr);
}

// The list under an edit paints its rows as Qt's own completer list paints the same codes at every
// step: opened at the first letter (its scroll bar shown), narrowed below its most rows, to one row,
// widened again by Backspace, walked by the keys (the row reached marked and framed), under the
// mouse, and opened again after Escape, at a Polish letter; each code's text laid out once for
// the paints of one width.
TEST_P(TextsTest, TheListUnderAnEditPaintsItsRowsAsQtsOwnList) {
    QLineEdit code;
    AttachAutoComplete(&code, &TFkontrol::SLkod);
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(&code, &in);  // the lists loaded for the firm
    for (int i = 1; i <= 40; ++i) K().AddGoodsToLists(QString("%1").arg(i, 6, 10, QChar('0')), "T", "");
    K().AddGoodsToLists(QString::fromUtf8("Żółw-1"), "T", "");
    struct Step {
        const char* when;
        int key;
        const char* text;
    };
    const Step steps[] = {
        {"opened", 0, "0"},          {"", 0, "0"},
        {"", 0, "0"},                {"every row still", 0, "0"},
        {"narrowed", 0, "2"},        {"one row", 0, "7"},
        {"", Qt::Key_Backspace, ""}, {"widened", Qt::Key_Backspace, ""},
        {"", Qt::Key_Down, ""},      {"walked", Qt::Key_Down, ""},
        {"hovered", -1, ""},         {"", Qt::Key_Escape, "\x1b"},
        {"cleared", -2, ""},         {"a Polish letter", 0, "\xc5\xbb"},
        {"its code", 0, "\xc3\xb3"},
    };
    // Each list's pictures at the steps named: the edit's own, and Qt's over the same codes.
    auto walk = [&](QLineEdit* code) {
        QWidget window;
        code->setParent(&window);
        code->setGeometry(10, 10, 160, code->sizeHint().height());
        window.resize(200, 60);
        window.show();
        window.activateWindow();
        code->setFocus();
        QApplication::processEvents();
        EXPECT_TRUE(code->hasFocus());
        QApplication::sendEvent(code, &in);
        QAbstractItemView* list = code->completer()->popup();
        QList<QImage> seen;
        for (const Step& st : steps) {
            if (st.key == -1) {
                const QPoint at =
                    list->visualRect(list->model()->index(list->currentIndex().row() + 1, 0))
                        .center();
                QMouseEvent move(QEvent::MouseMove, at, list->viewport()->mapToGlobal(at),
                                 Qt::NoButton, Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(list->viewport(), &move);
            } else if (st.key == -2) {
                code->clear();
            } else {
                PressKey(code, st.key, QString::fromUtf8(st.text));
            }
            for (int i = 0; i < 4; ++i) QApplication::processEvents();
            if (!*st.when) continue;
            SCOPED_TRACE(st.when);
            EXPECT_EQ(list->isVisible(), QString(st.when) != "cleared");
            seen << (list->isVisible() ? list->grab().toImage().convertToFormat(QImage::Format_RGB32)
                                       : QImage());
        }
        window.hide();
        code->setParent(nullptr);
        return seen;
    };
    QList<QImage> own;
    {
        // A code shown at every key from the first to the fourth, widened to again and walked
        // (always beside the scroll bar) is laid out once at most (a number that fits is drawn
        // from its glyphs, not laid out).
        const TCellShapings shapings;
        own = walk(&code);
        EXPECT_LE(shapings.Of("000001"), 1);
    }
    QLineEdit plain;
    QStringListModel same(qobject_cast<QStringListModel*>(code.completer()->model())->stringList());
    QCompleter completer(&same);
    SetAsTheFieldsList(completer);
    plain.setCompleter(&completer);
    const QList<QImage> qts = walk(&plain);
    ASSERT_EQ(own.size(), qts.size());
    int step = 0;
    for (const Step& st : steps) {
        if (!*st.when) continue;
        SCOPED_TRACE(st.when);
        EXPECT_EQ(own[step].size(), qts[step].size());
        EXPECT_TRUE(own[step] == qts[step]);
        ++step;
    }
}

// The list under an edit is painted again where a key changes what it shows, and only there: a
// letter that keeps its first rows (every code still begins with what is typed) leaves the list
// as it was painted, which is what painting it anew shows; a narrower or a wider set of rows, a
// row walked to, and the list opened again after Escape are painted.
TEST_P(TextsTest, TheListUnderAnEditIsPaintedAgainWhereItsRowsChange) {
    QWidget window;
    QLineEdit* code = nullptr;
    QAbstractItemView* list = CodeFieldOf40Codes(window, code);
    ASSERT_TRUE(code->hasFocus());
    struct Paints : QObject {
        int n = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++n;
            return false;
        }
    } paints;
    list->viewport()->installEventFilter(&paints);
    const struct {
        int key;
        const char* text;
        bool painted;
    } steps[] = {
        {0, "0", true},  {0, "0", false},    {0, "0", false},
        {0, "0", false}, {0, "2", true},     {Qt::Key_Backspace, "", true},
        {0, "0", true},  {Qt::Key_Backspace, "", true}, {Qt::Key_Down, "", true},
    };
    auto rgb = [](const QImage& i) { return i.convertToFormat(QImage::Format_RGB32); };
    for (const auto& st : steps) {
        SCOPED_TRACE(S(code->text()) + " + " + st.text);
        paints.n = 0;
        PressKey(code, st.key, st.text);
        for (int i = 0; i < 4; ++i) QApplication::processEvents();
        ASSERT_TRUE(list->isVisible());
        EXPECT_EQ(paints.n > 0, st.painted);
        EXPECT_TRUE(rgb(list->screen()->grabWindow(list->winId()).toImage()) ==
                    rgb(list->grab().toImage()));
    }
    // Closed and opened again on the rows it showed when it was last painted.
    for (const char* typed : {"0", "00"}) {
        SCOPED_TRACE(typed);
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, "\x1b");
        QApplication::sendEvent(QApplication::activePopupWidget(), &escape);
        code->clear();
        QApplication::processEvents();
        ASSERT_FALSE(list->isVisible());
        for (const QChar ch : QString(typed)) {
            PressKey(code, 0, QString(ch));
        }
        for (int i = 0; i < 4; ++i) QApplication::processEvents();
        ASSERT_TRUE(list->isVisible());
        EXPECT_TRUE(rgb(list->screen()->grabWindow(list->winId()).toImage()) ==
                    rgb(list->grab().toImage()));
    }
}

// A code field's key filter refuses what it refuses whether the key comes to the field or to the
// list open under it (the list hands its keys to the field past the field's event filters): the
// key refused is said at the field, its text stays as it was.
TEST_P(TextsTest, AFieldsKeyFilterHoldsWhileItsListIsOpen) {
    QLineEdit code;
    InstallKeyFilter(&code, KeyFilterKind::Code);
    ShowFocused(code);
    ASSERT_TRUE(code.hasFocus());
    for (const char* c : {"A1", "A10", "A2"}) K().AddGoodsToLists(c, "T", "");
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(&code, &in);
    struct Step {
        const char* key;
        bool listOpen;  // the list open under the field when the key comes
        const char* text;
        bool refused;
    } steps[] = {
        {"#", false, "", true}, {"A", false, "A", false}, {"#", true, "A", true},
        {"1", true, "A1", false}, {"@", true, "A1", true}, {"0", true, "A10", false},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.key);
        QWidget* list = QApplication::activePopupWidget();
        EXPECT_EQ(list != nullptr, st.listOpen);
        test::TestUi().lastHintWidget = nullptr;
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, st.key);
        QApplication::sendEvent(list ? list : static_cast<QWidget*>(&code), &press);
        QApplication::processEvents();
        EXPECT_EQ(S(code.text()), st.text);
        EXPECT_EQ(test::TestUi().lastHintWidget == &code, st.refused);
    }
}

// A key filter put on the field or taken off it while its list is open holds, or no longer holds,
// from the next key the list hands over.
TEST_P(TextsTest, AKeyFilterPutOnOrTakenOffWhileTheListIsOpenHoldsFromTheNextKey) {
    QLineEdit code;
    ShowFocused(code);
    ASSERT_TRUE(code.hasFocus());
    for (const char* c : {"A#1", "A##1", "A###1"}) K().AddGoodsToLists(c, "T", "");
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(&code, &in);
    TKeyFilter* filter = nullptr;
    const struct {
        const char* key;
        int change;  // before the key: 1 the filter put on, -1 taken off
        const char* text;
        bool refused;
    } steps[] = {
        {"A", 0, "A", false},   {"#", 0, "A#", false},  {"#", 1, "A#", true},
        {"1", 0, "A#1", false}, {"\b", 0, "A#", false}, {"#", -1, "A##", false},
    };
    for (const auto& st : steps) {
        SCOPED_TRACE(st.key);
        if (st.change > 0) filter = InstallKeyFilter(&code, KeyFilterKind::Code);
        if (st.change < 0) delete filter;
        QWidget* list = QApplication::activePopupWidget();
        EXPECT_EQ(list != nullptr, QString(st.key) != "A");
        test::TestUi().lastHintWidget = nullptr;
        const bool back = QString(st.key) == "\b";
        QKeyEvent press(QEvent::KeyPress, back ? Qt::Key_Backspace : 0, Qt::NoModifier,
                        back ? QString() : QString(st.key));
        QApplication::sendEvent(list ? list : static_cast<QWidget*>(&code), &press);
        QApplication::processEvents();
        EXPECT_EQ(S(code.text()), st.text);
        EXPECT_EQ(test::TestUi().lastHintWidget == &code, st.refused);
    }
}

// Keys typed while the list is open (letters in either case, Polish ones, digits, over a
// selection, after walking the list, after a Backspace and past the last match) leave the edit and
// its list as a plain completer over the same codes leaves them: the text, the cursor, the
// selection, the undo, the list shown or not, its rows in their order and its current row.
TEST_P(TextsTest, TheListUnderAnEditFollowsTheKeysAsAPlainCompleterDoes) {
    QLineEdit code;
    AttachAutoComplete(&code, &TFkontrol::SLkod);
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(&code, &in);  // the lists loaded for the firm
    for (const char* kod : {"Ala", "alfa", "ALFA2", "alfa3", "Żaba", "żółw", "000291", "0002", "X1"})
        K().AddGoodsToLists(QString::fromUtf8(kod), "T", "");
    QApplication::sendEvent(&code, &in);
    auto* codes = qobject_cast<QStringListModel*>(code.completer()->model());
    ASSERT_TRUE(codes);
    QLineEdit plain;
    QStringListModel same(codes->stringList());
    QCompleter completer(&same);
    SetAsTheFieldsList(completer);
    plain.setCompleter(&completer);
    struct Key {
        int key;
        const char* text;
        Qt::KeyboardModifiers mods = Qt::NoModifier;
    };
    const Key keys[] = {{0, "a"},
                        {0, "l"},
                        {0, "F", Qt::ShiftModifier},
                        {Qt::Key_Down, ""},
                        {Qt::Key_Down, ""},
                        {0, "3"},
                        {Qt::Key_Backspace, ""},
                        {0, "2"},
                        {0, "9"},
                        {Qt::Key_Backspace, ""},
                        {Qt::Key_A, "\x01", Qt::ControlModifier},
                        {0, "ż"},
                        {0, "Ó", Qt::ShiftModifier},
                        {Qt::Key_Left, ""},
                        {Qt::Key_Home, "", Qt::ShiftModifier},
                        {0, "0"},
                        {0, "0"},
                        {0, "0"},
                        {0, "2"},
                        {0, "9"},
                        {Qt::Key_Escape, "\x1b"},
                        {Qt::Key_1, "1"}};
    // The window's shortcut "1" fires for the key only where the edit does not take it: while
    // the edit is read-only.
    auto walk = [&](QLineEdit& edit) {
        QWidget window;
        edit.setParent(&window);
        int fired = 0;
        auto* one = new QShortcut(QKeySequence(Qt::Key_1), &window);
        QObject::connect(one, &QShortcut::activated, [&fired] { ++fired; });
        window.show();
        window.activateWindow();
        edit.setFocus();
        QApplication::processEvents();
        EXPECT_TRUE(edit.hasFocus());
        QStringList seen;
        for (const Key& k : keys) {
            PressKey(&edit, k.key, QString::fromUtf8(k.text), k.mods);
            QApplication::processEvents();
            QCompleter* c = edit.completer();
            QStringList rows;
            for (int r = 0; r < c->completionModel()->rowCount(); ++r)
                rows << c->completionModel()->index(r, 0).data().toString();
            seen << QString("%1 |%2| @%3 [%4] undo %5 list %6 %7 @%8")
                        .arg(QString::fromUtf8(k.text), edit.text())
                        .arg(edit.cursorPosition())
                        .arg(edit.selectedText())
                        .arg(edit.isUndoAvailable())
                        .arg(c->popup()->isVisible())
                        .arg(rows.join(","))
                        .arg(c->popup()->currentIndex().row())
                 << QString("shortcut %1").arg(fired);
        }
        edit.setReadOnly(true);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, "1");
        QApplication::sendEvent(&edit, &press);
        seen << QString("read-only |%1| shortcut %2").arg(edit.text()).arg(fired);
        window.hide();
        edit.setParent(nullptr);
        return seen;
    };
    const QStringList typed = walk(code);
    EXPECT_EQ(S(typed.join("\n")), S(walk(plain).join("\n")));
    EXPECT_TRUE(typed.first().contains("list 1")) << S(typed.first());  // open from the first key
    EXPECT_EQ(S(typed.value(typed.size() - 2)), "shortcut 0");
    EXPECT_TRUE(typed.last().endsWith("shortcut 1")) << S(typed.last());
}

// The key that opens the list (typed into the field while the list is closed) filters the codes
// once, and the field, its list and its undo end as a plain completer's do; the keys that open no
// list (a text that begins no code, one typed over a selection or past the field's length) as well.
TEST_P(TextsTest, TheKeyThatOpensTheListFiltersTheCodesOnce) {
    QWidget ownWindow;
    QLineEdit* code = nullptr;
    CodeFieldOf40Codes(ownWindow, code);
    QWidget plainWindow;
    auto* plain = new QLineEdit(&plainWindow);
    plain->setGeometry(code->geometry());
    plainWindow.resize(ownWindow.size());
    QStringListModel same(qobject_cast<QStringListModel*>(code->completer()->model())->stringList());
    QCompleter completer(&same);
    SetAsTheFieldsList(completer);
    plain->setCompleter(&completer);
    plainWindow.show();
    // The field's text, cursor and length before the key; whether the list opens at the key, and
    // once filtered (else as the usual key handling opens it, if at all).
    struct Case {
        const char* text;
        int cursor;
        bool selected;
        int maxLength;
        const char* key;
        bool opens, once;
    };
    const Case cases[] = {
        {"", 0, false, 32767, "0", true, true},        {"", 0, false, 32767, "9", false, false},
        {"00", 1, false, 32767, "0", true, true},      {"0000", 4, false, 32767, "4", true, true},
        {"0000", 4, false, 32767, "5", false, false},  {"0400", 2, true, 32767, "0", true, false},
        {"00003", 5, false, 5, "1", true, false},      {"00003", 5, false, 6, "9", true, true},
        {"00003", 0, false, 32767, "1", false, false},
    };
    auto state = [](QWidget& window, QLineEdit* edit, const Case& c, int* filters) {
        edit->setText(QString::fromUtf8(c.text));
        edit->setMaxLength(c.maxLength);
        if (c.selected)
            edit->setSelection(0, c.cursor);
        else
            edit->setCursorPosition(c.cursor);
        window.activateWindow();
        edit->setFocus();
        QApplication::processEvents();
        QCompleter* list = edit->completer();
        int reset = 0;
        const QMetaObject::Connection counted = QObject::connect(
            list->completionModel(), &QAbstractItemModel::modelReset, [&reset] { ++reset; });
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8(c.key));
        QApplication::sendEvent(edit, &press);
        QObject::disconnect(counted);
        for (int i = 0; i < 4; ++i) QApplication::processEvents();
        *filters = reset;
        QStringList rows;
        for (int r = 0; r < list->completionModel()->rowCount(); ++r)
            rows << list->completionModel()->index(r, 0).data().toString();
        const QString seen = QString("|%1| @%2 [%3] undo %4 list %5 %6")
                                 .arg(edit->text())
                                 .arg(edit->cursorPosition())
                                 .arg(edit->selectedText())
                                 .arg(edit->isUndoAvailable())
                                 .arg(list->popup()->isVisible())
                                 .arg(list->popup()->isVisible() ? rows.join(",") : QString());
        const QImage field = edit->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage shown = list->popup()->isVisible()
                                 ? list->popup()->grab().toImage().convertToFormat(QImage::Format_RGB32)
                                 : QImage();
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, "\x1b");
        if (list->popup()->isVisible()) QApplication::sendEvent(list->popup(), &esc);
        QApplication::processEvents();
        return std::tuple(seen, field, shown);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 @%2 + %3").arg(QString::fromUtf8(c.text)).arg(c.cursor).arg(c.key).toStdString());
        int ownFilters = 0, plainFilters = 0;
        const auto [ownSeen, ownField, ownList] = state(ownWindow, code, c, &ownFilters);
        const auto [plainSeen, plainField, plainList] = state(plainWindow, plain, c, &plainFilters);
        EXPECT_EQ(S(ownSeen), S(plainSeen));
        EXPECT_TRUE(ownSeen.contains(c.opens ? "list 1" : "list 0")) << S(ownSeen);
        EXPECT_TRUE(ownField == plainField);
        EXPECT_TRUE(ownList == plainList);
        if (c.once) EXPECT_EQ(ownFilters, 1);
    }
}

TEST(KontrolComponents, FileDialogsRightsAndTheDesktop) {
    EXPECT_EQ(S(TFileDialog::QtFilter("Excel |*.xls")), "Excel (*.xls)");
    EXPECT_EQ(S(TFileDialog::QtFilter("Pliki|*.csv;*.txt|Wszystkie|*.*")),
              "Pliki (*.csv *.txt);;Wszystkie (*.*)");
    EXPECT_EQ(S(TFileDialog::QtFilter("Obrazy (*.png)")), "Obrazy (*.png)");
    TFkontrol k;
    ASSERT_NE(k.ASG, nullptr);
    test::TestUi().fileAnswers.push_back("/tmp/raport");
    k.SaveD.DefaultExt = "xls";
    k.SaveD.FileName = "raport.xls";
    EXPECT_TRUE(k.SaveD.Execute());
    EXPECT_EQ(S(k.SaveD.FileName), "/tmp/raport.xls");
    test::TestUi().fileAnswers.push_back(QString());  // cancelled
    EXPECT_FALSE(k.OpenD.Execute());

    EXPECT_TRUE(k.HasRight("T", "T"));
    EXPECT_FALSE(k.HasRight("N", "T"));
    EXPECT_EQ(S(test::TestUi().LastNotice()), "Nie posiadasz odpowienich uprawnień.");
    k.LStart("mailto:biuro@example.com");
    ASSERT_FALSE(test::TestUi().openedUrls.isEmpty());
    EXPECT_EQ(S(test::TestUi().openedUrls.last()), "mailto:biuro@example.com");
}

INSTANTIATE_TEST_SUITE_P(Engines, TextsTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
