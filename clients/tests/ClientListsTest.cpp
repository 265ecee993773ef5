// The client lists, the client picker and the short client card offscreen through the scripted UI,
// on every engine: the search settings of the lists, the look-up of a row beyond the loaded pages,
// the picker's contract, the chosen-client values of each chooser, the short card's postal-code
// look-up and identity-kind code, and the display rules of the sales page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTableView>
#include <QTemporaryDir>

#include "clients/ClientListQuery.h"
#include "clients/ClientRecord.h"
#include "clients/Register.h"
#include "clients/TFKliNW.h"
#include "clients/TFKontrah.h"
#include "clients/TFKontrahAddN.h"
#include "clients/TFKontrahN.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "core/StatementLog.h"

#include "core/Texts.h"
#include "core/forms/SqlRowModel.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "database/Ddl.h"
#include "database/Schema.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

// Readable texts in the failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace trovela {
namespace {

using test::TestUi;

std::string S(const QString& s) { return s.toStdString(); }

using Fields = QList<std::pair<QString, QVariant>>;

class ClientScreensTest : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"klienci", "faktury", "zakupy", "dok", "spec", "zams", "zamz",
                                 "osoby", "wizyty", "defs", "dziennik", "ewid", "fakturycyk",
                                 "platn"});
        if (HasFatalFailure()) return;
        Settings().Clear();
        CurrentUserAlias = "jan";
        CurrentUserRestricted = false;
        RightC1 = RightKL1 = RightKL2 = RightKL3 = "T";
        ClientCount = GoodsCount = 0;
        ChosenClient = TChosenClient{};
        dane = &session_;
        RegisterClientListScreens();
    }
    void TearDown() override {
        // Each test starts from new forms.
        DestroyForms();
        dane = nullptr;
        Settings().Clear();
        EngineTest::TearDown();
    }

    // The short client list as a new session opens it: the forms made anew, the positions of its
    // orders forgotten (and the kept ones deleted, when asked, on SQLite), pages of 20 rows.
    TFKontrahN* NewSessionsShortList(bool keptDeleted) {
        DestroyForms();
        ForgetOrderedPositions();
        if (keptDeleted && DM1->Dialect() == SqlDialect::SQLite)
            EXPECT_TRUE(ExecSql(QString("DELETE FROM ") + ListPositionsTable));
        auto* list = Show(Form<TFKontrahN>("TFKontrahN"));
        list->Model->PageSize = 20;
        return list;
    }

    // The short list with pages far smaller than the list, as on a real firm, loaded in the order
    // of the searched field (CBidx) and left idle long enough to read the positions of its order.
    TFKontrahN* IdleShortListOfSmallPages(int order = 0) {
        auto* list = Show(Form<TFKontrahN>("TFKontrahN"));
        list->Model->PageSize = 20;
        list->Model->FarPageSize = 10;
        list->CBidx->setCurrentIndex(order);
        list->Refresh();
        for (int i = 0; i < 50; ++i) QApplication::processEvents();
        return list;
    }

    void AddClient(const QString& id, const QString& alias, const Fields& more = {}) {
        Row row = {{"ID", id},    {"Alias", alias}, {"Nazw", "Firma " + alias},
                   {"Anul", "N"}, {"Akt", "T"},     {"Wers", 0}};
        for (const auto& f : more) {
            bool replaced = false;
            for (auto& r : row)
                if (r.first == f.first) {
                    r.second = f.second;
                    replaced = true;
                }
            if (!replaced) row << f;
        }
        ASSERT_EQ(InsertRow("klienci", row), 1) << S(LastExecError);
    }
    // Clients K0000.. with the short names A0000.. in one transaction.
    void AddNumberedClients(int n) {
        Transaction tx;
        for (int i = 0; i < n; ++i)
            AddClient(QString("K%1").arg(i, 4, 10, QChar('0')),
                      QString("A%1").arg(i, 4, 10, QChar('0')));
        ASSERT_TRUE(tx.Commit());
    }
    QString Str(const QString& sql, const QVariantList& p = {}) {
        return QueryValue(sql, p).toString();
    }
    void SetSetting(const QString& key, const QString& nazw) {
        SettingRow r;
        r.nazw = nazw;
        Settings().Set(key, r);
    }
    template <class T>
    T* Show(T* w) {
        w->setResult(0);
        w->show();
        QApplication::processEvents();
        return w;
    }
    template <class T>
    T* Form(const char* cls) {
        return qobject_cast<T*>(EnsureForm(cls));
    }
    // The aliases of the list's rows, read to its end.
    static QStringList Aliases(TSqlRowModel* m) {
        while (m->canFetchMore({})) m->fetchMore({});
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r) out << m->Row(r).Str("Alias");
        return out;
    }

    Tdane session_;
};

// ---- Display rules of the sales page (no database) ----------------------------------------------

TEST(ClientListRules, DelayDaysAndProfitabilityOfTheSalesPage) {
    const QDateTime now(QDate(2024, 1, 15), QTime(10, 30));
    struct Delay {
        double wart, zap;
        QString tpl, dpl, expected;
    };
    const Delay delays[] = {
        {100, 40, "20240110", "", "5"},           // overdue, unpaid: days from the due date
        {100, 100, "20240110", "", ""},           // paid in full
        {100.001, 100.004, "20240110", "", ""},   // equal to the grosz
        {100, 40, "20240110", "20240120", "10"},  // paid late
        {100, 40, "20240110", "20240105", ""},    // paid before the due date
        {100, 40, "", "", "0"},                   // no due date, no payment
        {100, 40, "20240120", "", ""},            // not due yet
    };
    for (const Delay& d : delays)
        EXPECT_EQ(SalesDelayText(d.wart, d.zap, d.tpl, d.dpl, now), d.expected)
            << S(d.tpl) << " " << S(d.dpl);

    struct Profit {
        QVariant koszt;
        QVariantList nets;
        QVariant kurs;
        QString expected;
    };
    const Profit profits[] = {
        {0.0, {100.0}, 0.0, "0%"},     {40.0, {60.0, 40.0, 0.0, 0.0, 0.0}, 0.0, "60%"},
        {100.0, {100.0}, 4.0, "75%"},   // net in the document's currency times its rate
        {10.0, {0.0, 0.0}, 0.0, ""},    // a zero net: nothing to divide by
        {10.0, {QVariant()}, 0.0, ""},  // no net values at all
        {150.0, {100.0}, 0.0, "-50%"},
        {1.0, {100.0}, 0.0149, "33%"},  // the rate counts with its four decimals
    };
    for (const Profit& p : profits)
        EXPECT_EQ(SalesProfitabilityText(p.koszt, p.nets, p.kurs), p.expected) << S(p.expected);

    EXPECT_EQ(ClientPriceLevelText(0), "");
    EXPECT_EQ(ClientPriceLevelText(3), PriceLevel3Name);
    EXPECT_EQ(ClientPriceLevelText(7), PriceLevel1Name);
    EXPECT_EQ(ClientDiscountText(QVariant()), "");
    EXPECT_EQ(ClientDiscountText(12.5), "12,50%");
}

// ---- The full list ----------------------------------------------------------------------------

using ClientListTest = ClientScreensTest;

// The contracts tab: the client's live documents by date, then by ID, down the named index as
// the plain statement lists them.
TEST_P(ClientListTest, TheContractsTabListsTheClientsLiveDocumentsByDate) {
    struct Doc {
        const char *id, *alias, *dwy, *anul;
    };
    const Doc docs[] = {{"D5", "AB", "20240301", "N"}, {"D1", "AB", "20240301", "N"},
                        {"D3", "AB", "20240105", "N"}, {"D2", "AB", "20231231", "T"},
                        {"D4", "ABC", "20240101", "N"}, {"D6", "", "20240101", "N"},
                        {"D7", "AB", "20240601", "N"}};
    for (const Doc& d : docs)
        ASSERT_EQ(InsertRow("dok", {{"ID", d.id}, {"Typ", "WZ"}, {"Alias", d.alias}, {"Dwy", d.dwy},
                                    {"Anul", d.anul}, {"Wers", 0}}),
                  1)
            << S(LastExecError);
    test::ExpectSameRowsAsWithoutIndexName(ClientContractsStatement(), {"AB"}, "contracts");
    TDataSet ds;
    ASSERT_TRUE(OpenQuery(ds, ClientContractsStatement(), {"AB"})) << S(LastExecError);
    QStringList ids;
    for (; !ds.Eof(); ds.Next()) ids << ds.Str("ID");
    EXPECT_EQ(ids, (QStringList{"D3", "D1", "D5", "D7"}));
}

// The short list's contracts tab, its grid made when it is first shown, lists the current
// client's contracts as the statement does and follows the cursor; the grid fills its tab as a
// grid made with the window would, its hidden columns hidden.
TEST_P(ClientListTest, TheShortListContractsTabFollowsTheCursor) {
    AddClient("KA", "Alfa");
    AddClient("KB", "Beta");
    AddClient("KC", "Gamma");
    const std::pair<const char*, const char*> docs[] = {
        {"D1", "Alfa"}, {"D2", "Alfa"}, {"D3", "Gamma"}};
    for (const auto& [id, alias] : docs)
        ASSERT_EQ(InsertRow("dok", {{"ID", id}, {"Typ", "WZ"}, {"Alias", alias}, {"NrR", QString("UK/") + id},
                                    {"Dwy", "20240301"}, {"Anul", "N"}, {"Wers", 0}}),
                  1)
            << S(LastExecError);
    auto* list = Show(Form<TFKontrahN>("TFKontrahN"));
    QApplication::processEvents();
    EXPECT_EQ(list->SG, nullptr) << "made before its tab was shown";
    list->PageC->setCurrentIndex(1);
    QApplication::processEvents();
    ASSERT_NE(list->SG, nullptr);
    EXPECT_TRUE(list->SG->isVisible());
    EXPECT_EQ(list->SG->geometry(), list->PageC->currentWidget()->rect());
    EXPECT_TRUE(list->SG->isColumnHidden(2) && list->SG->isColumnHidden(6));
    EXPECT_EQ(list->SG->horizontalHeaderItem(0)->text(), "Nr Umowy");
    const QMap<QString, QStringList> wanted = {
        {"Alfa", {"UK/D1", "UK/D2"}}, {"Beta", {}}, {"Gamma", {"UK/D3"}}};
    for (const int row : {0, 1, 2, 0}) {
        list->SelectRow(row);
        const QString alias = list->CurrentField("Alias");
        QStringList shown;
        for (int r = 0; r < list->SG->rowCount(); ++r) shown << list->SG->item(r, 0)->text();
        EXPECT_EQ(shown, wanted.value(alias)) << S(alias);
    }
}

// A deleted client is removed for good only when it was never exchanged and nothing names it:
// a client of documents or payments stays as a cancelled row, its documents still point to it.
TEST_P(ClientListTest, ADeletedClientThatDocumentsNameStaysCancelled) {
    AddClient("K.FREE", "WOLNY");
    AddClient("K.SENT", "WYSLANY", {{"Wers", 3}});
    QStringList kept = {"K.SENT"};
    for (const char* table : {"faktury", "zakupy", "dok", "zams", "zamz", "fakturycyk", "platn"}) {
        const QString id = QString("K.") + table;
        AddClient(id, QString("Z ") + table);
        ASSERT_EQ(InsertRow(table, {{"ID", QString("D.") + table}, {"IDk", id}}), 1)
            << table << " " << S(LastExecError);
        kept << id;
    }
    for (const QString& id : kept + QStringList{"K.FREE"}) {
        Transaction tx;
        ASSERT_TRUE(DeleteClientRow(id)) << S(id) << " " << S(LastExecError);
        ASSERT_TRUE(tx.Commit());
    }
    EXPECT_EQ(Str("SELECT COUNT(*) FROM " + Tab("klienci") + " WHERE ID = ?", {"K.FREE"}), "0");
    for (const QString& id : kept)
        EXPECT_EQ(Str("SELECT Anul FROM " + Tab("klienci") + " WHERE ID = ?", {id}), "T") << S(id);
}

TEST_P(ClientListTest, TheSearchTabsFollowTheSettingSZ) {
    AddClient("K1", "Alfa",
              {{"Nazw", "Hurtownia Alfa"}, {"NIP", "5260001111"}, {"Mias", "Kraków"}});
    AddClient("K2", "Beta", {{"Nazw", "Sklep Beta"}, {"NIP", "7770002222"}, {"Mias", "Łódź"}});
    AddClient("K3", "Gamma", {{"Nazw", "Hurt O'Gamma"}, {"NIP", QVariant()}, {"Mias", "Kraków"}});
    auto* list = Show(Form<TFKontrah>("TFKontrah"));

    struct Case {
        QString sz;
        int tab;  // Alias, Nazw, NIP, Mias, Ulic
        QString text;
        QStringList listed;
        QString current;  // alias of the current row
    };
    const Case cases[] = {
        // Default "13113222": the short name only moves the cursor, ignoring case.
        {"13113222", 0, "be", {"Alfa", "Beta", "Gamma"}, "Beta"},
        // The full name anywhere, letter case and Polish letters alike.
        {"13113222", 1, "HURT", {"Gamma", "Alfa"}, "Gamma"},
        {"13113222", 1, "o'g", {"Gamma"}, "Gamma"},  // a quote is searched as typed
        // The tax id from the start; a client without one is not listed even for "".
        {"13113222", 2, "526", {"Alfa"}, "Alfa"},
        {"13113222", 2, "", {"Alfa", "Beta"}, "Alfa"},
        {"13113222", 3, "łÓ", {"Beta"}, "Beta"},
        // Digits changed: the short name filters from the start, the town anywhere.
        {"13122232", 0, "g", {"Gamma"}, "Gamma"},
        {"13122232", 3, "ków", {"Alfa", "Gamma"}, "Alfa"},
    };
    for (const Case& c : cases) {
        SetSetting("SZ", c.sz);
        list->PageSz->setCurrentIndex(c.tab);
        list->Esz->setText(c.text);
        list->RunSearch();
        EXPECT_EQ(Aliases(list->Model), c.listed)
            << S(c.sz) << " tab " << c.tab << " " << S(c.text);
        EXPECT_EQ(list->CurrentField("Alias"), c.current) << S(c.sz) << " " << S(c.text);
    }
    EXPECT_FALSE(list->Model->Sql().contains("Hasl", Qt::CaseInsensitive));
}

// The full list searched by name from its start, when more than a thousand clients begin with
// the text (and others in other letter cases or with other names sit between them in the name
// order): the rows of the plain statement of that search, in its order, on every engine; on the
// embedded database read down the name index from the least text that can match, not every
// match read and sorted.
TEST_P(ClientListTest, ANameSearchThatManyClientsMatchListsThemInTheNameOrder) {
    {
        Transaction tx;
        for (int i = 0; i < 1400; ++i) {
            const QString n = QString::number(i);
            const QString nazw = i % 50 == 1   ? "FIRMA HANDLOWA " + n
                                 : i % 50 == 2 ? "firma handlowa " + n
                                 : i % 10 == 3 ? "Firma Usługowa " + n
                                 : i % 10 == 4 ? "Fabryka " + n
                                               : "Firma Handlowa " + n;
            AddClient("K." + n, "A" + n, {{"Nazw", nazw}});
            if (HasFatalFailure()) return;
        }
        ASSERT_TRUE(tx.Commit()) << S(LastExecError);
    }
    TClientListFilter f;
    f.field = ClientSearchField::Name;
    f.mode = 2;
    f.text = "firma h";
    const TClientQuery q = ClientListQuery(f);
    TSqlRowModel model;
    model.SetQuery(q.Select(), q.params);
    while (model.canFetchMore({})) model.fetchMore({});
    QStringList listed;
    for (int r = 0; r < model.rowCount(); ++r) listed << model.Row(r).Id();
    QStringList plain;
    TDataSet ds;
    ASSERT_TRUE(OpenQuery(ds,
                          "SELECT ID FROM " + Tab("klienci") + " WHERE Anul<>'T' AND " +
                              LikeCI("Nazw") + " ORDER BY Nazw, ID",
                          {LikePattern("firma h", LikeMode::StartsWith)}))
        << S(LastExecError);
    for (; !ds.Eof(); ds.Next()) plain << ds.Str("ID");
    ASSERT_EQ(plain.size(), 1400 - 140 - 140);
    EXPECT_EQ(listed, plain);
    if (engine() != test::Engine::SQLite) return;
    QSqlQuery plan(DM1->Db());
    ASSERT_TRUE(plan.prepare("EXPLAIN QUERY PLAN " + q.Select())) << S(plan.lastError().text());
    for (const QVariant& v : q.params) plan.addBindValue(v);
    ASSERT_TRUE(plan.exec()) << S(plan.lastError().text());
    QStringList steps;
    while (plan.next()) steps << plan.value(3).toString();
    const QString read = steps.join(" | ");
    EXPECT_TRUE(read.contains("(Nazw>?)")) << S(read);
    EXPECT_FALSE(read.contains("TEMP B-TREE")) << S(read);
}

TEST_P(ClientListTest, WithEnterTypingWaitsForTheEnterKey) {
    for (int i = 0; i < 3; ++i) AddClient(QString("K%1").arg(i), QString("Klient%1").arg(i));
    SetSetting("SZ", "13113222");
    SetSetting("ENTER", "T");
    auto* list = Show(Form<TFKontrah>("TFKontrah"));
    list->PageSz->setCurrentIndex(1);  // the full name filters
    list->activateWindow();
    QApplication::setActiveWindow(list);
    list->Esz->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(list->Esz->hasFocus());
    for (QChar ch : QString("nt1")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(list->Esz, &press);
    }
    EXPECT_EQ(list->Esz->text(), "nt1");
    EXPECT_EQ(list->Model->rowCount(), 3) << "typing alone does not search";
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(list->Esz, &enter);
    EXPECT_EQ(Aliases(list->Model), QStringList{"Klient1"});
    EXPECT_TRUE(list->DBG->hasFocus());

    // A character typed in the grid goes to the empty search box.
    list->Esz->clear();
    list->DBG->setFocus();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_K, Qt::NoModifier, "k");
    QApplication::sendEvent(list->DBG, &key);
    EXPECT_EQ(list->Esz->text(), "k");
    EXPECT_TRUE(list->Esz->hasFocus());
}

TEST_P(ClientListTest, TheCursorFindsARowBeyondTheLoadedPages) {
    {
        Transaction tx;
        for (int i = 0; i < 450; ++i)
            AddClient(QString("K%1").arg(i, 4, 10, QChar('0')),
                      QString("A%1").arg(i, 4, 10, QChar('0')),
                      {{"Nazw", i == 420 ? QString("Zakład Szukany") : QString("Firma %1").arg(i)},
                       {"Ceg", i == 430 ? QString("Północ") : QString("północ")}});
        AddClient("KNULL", QString(), {{"Alias", QVariant()}});
        ASSERT_TRUE(tx.Commit());
    }
    SetSetting("SZ", "13113222");
    auto* list = Show(Form<TFKontrah>("TFKontrah"));
    list->PageSz->setCurrentIndex(0);
    list->Esz->setText("a0410");
    list->RunSearch();
    ASSERT_GE(list->CurrentRow(), 0);
    EXPECT_EQ(list->CurrentField("Alias"), "A0410");
    EXPECT_EQ(list->CurrentRow(), 411) << "the client without an alias comes first";
    EXPECT_LE(list->Model->FetchCount(), 4) << "the pages up to the row are read at once";

    auto* picker = Show(Form<TFKliNW>("TFKliNW"));
    picker->PageSz->setCurrentIndex(0);  // the full name, anywhere
    picker->Esz->setText("szukany");
    picker->RunSearch();
    EXPECT_EQ(picker->Model->Row(picker->CurrentRow()).Str("Alias"), "A0420");
    EXPECT_EQ(picker->Model->rowCount(), 451) << "no row is hidden by the search";
    // A later search past the rows left unread before that far row asks the database for its
    // first match instead of reading every row up to it.
    // With pages far smaller than the list, as on a real firm.
    picker->Model->PageSize = 20;
    picker->Model->FarPageSize = 10;
    picker->Esz->clear();
    picker->FilterGroup("--> Wszyscy");  // read again, the current far row shown
    for (const char* text : {"szukany", "firma 435", "firma 40"}) {
        const int fetched = picker->Model->FetchCount();
        picker->Esz->setText(text);
        picker->RunSearch();
        EXPECT_EQ(picker->Model->Row(picker->CurrentRow()).Str("Nazw"),
                  text[0] == 's' ? QString("Zakład Szukany") : QString(text).replace('f', 'F'));
        EXPECT_LE(picker->Model->FetchCount() - fetched, 2) << text << ": the pages before the row are not read";
    }

    // The short list from the start of the area, letter case counting.
    auto* shortList = Show(Form<TFKontrahN>("TFKontrahN"));
    shortList->CBidx->setCurrentIndex(5);  // "Obszaru"
    shortList->Refresh();
    shortList->Esz->setText("Pół");
    shortList->RunSearch();
    EXPECT_EQ(shortList->CurrentField("Alias"), "A0430");
}

// "Od początku pola" on the short list: the cursor goes to the first client whose field begins
// with the text in its letter case. A far client is found without reading the pages before it,
// and a later search still finds a first match among the rows left unread before it.
TEST_P(ClientListTest, TheShortListLocatesTheFirstClientBeginningWithTheText) {
    {
        Transaction tx;
        for (int i = 0; i < 1000; ++i)
            AddClient(QString("K%1").arg(i, 4, 10, QChar('0')),
                      QString("A%1").arg(i, 4, 10, QChar('0')));
        AddClient("KB1", "Beta");
        AddClient("KB2", "beta2");
        ASSERT_TRUE(tx.Commit());
    }
    // The positions of the list's order read when idle (a search before is another test's).
    auto* list = IdleShortListOfSmallPages();
    ASSERT_TRUE(list->CBpo->isChecked());
    struct Case {
        QString text;
        QString current;
        int row;
    };
    // Each search goes on from the rows the one before it left read.
    const Case cases[] = {{"A0900", "A0900", 900}, {"A05", "A0500", 500}, {"A0", "A0000", 0},
                          {"b", "beta2", 1001},     {"B", "Beta", 1000},   {"A0901", "A0901", 901}};
    for (const Case& c : cases) {
        const int fetchesBefore = list->Model->FetchCount();
        list->Esz->setText(c.text);
        list->RunSearch();
        EXPECT_EQ(list->CurrentField("Alias"), c.current) << S(c.text);
        EXPECT_EQ(list->CurrentRow(), c.row) << S(c.text);
        EXPECT_LE(list->Model->FetchCount() - fetchesBefore, 3)
            << S(c.text) << ": the pages before the row are not read";
    }

    // Every row read: the rows themselves answer, the letter case counting.
    {
        Transaction tx;
        ASSERT_EQ(ExecSql("DELETE FROM " + Tab("klienci") + " WHERE Alias LIKE 'A%'"), 1);
        ASSERT_TRUE(tx.Commit());
    }
    list->Refresh();
    ASSERT_TRUE(list->Model->AtEnd());
    const Case small[] = {{"b", "beta2", 1}, {"B", "Beta", 0}, {"", "Beta", 0}};
    for (const Case& c : small) {
        list->SelectRow(1 - c.row);
        list->Esz->setText(c.text);
        list->RunSearch();
        EXPECT_EQ(list->CurrentField("Alias"), c.current) << S(c.text);
    }
}

// The short list in the area and the category orders locates the first client whose field begins
// with the text in its letter case, at its place in the list and with the rows around it as the
// list orders them (the clients of an empty field first), on every engine. On SQLite no statement
// of the locate reads the clients but down an index of the order, none sorts them, and no count
// reads more than a step of the positions read when idle, where the first match was sought past
// every client before it and the rows before it counted from the list's start.
TEST_P(ClientListTest, TheShortListLocatesAFarClientInTheAreaAndCategoryOrders) {
    {
        Transaction tx;
        for (int i = 0; i < 3000; ++i)
            AddClient(QString("K%1").arg(i, 4, 10, QChar('0')), QString("A%1").arg(i),
                      {{"Ceg", i % 7 == 0 ? QVariant() : QVariant(QString("Obszar %1").arg(i % 30))},
                       {"Kat", QString("K%1").arg(i % 20, 2, 10, QChar('0'))}});
        // The same values in small letters, with IDs before the others' (an engine whose texts
        // ignore the letter case orders them among those).
        AddClient("J1", "Mała", {{"Ceg", "obszar 21"}, {"Kat", "k13"}});
        AddClient("J2", "Mała2", {{"Ceg", "obszar 21"}, {"Kat", "k13"}});
        ASSERT_TRUE(tx.Commit());
    }
    struct Case {
        int order;       // CBidx
        QString column;  // its order column
        QString text;
    };
    const Case cases[] = {{5, "Ceg", "Obszar 21"}, {5, "Ceg", "obszar 2"}, {5, "Ceg", "Obszar 9"},
                          {7, "Kat", "K13"},       {7, "Kat", "k1"},       {7, "Kat", "K19"}};
    const bool sqlite = DM1->Dialect() == SqlDialect::SQLite;
    for (const Case& c : cases) {
        SCOPED_TRACE(S(c.text));
        // The list in the engine's own order, and the first client beginning with the text.
        QStringList ids, values;
        TDataSet ds;
        ASSERT_TRUE(OpenQuery(ds, "SELECT ID, " + c.column + " FROM " + Tab("klienci") +
                                      " WHERE Anul<>'T' ORDER BY " + c.column + ", ID"))
            << S(LastExecError);
        for (; !ds.Eof(); ds.Next()) {
            ids << ds.Str("ID");
            values << ds.Str(c.column);
        }
        ds.Close();
        int sought = -1;
        for (int r = 0; r < values.size() && sought < 0; ++r)
            if (values[r].startsWith(c.text, Qt::CaseSensitive)) sought = r;
        ASSERT_GT(sought, 40) << "a far client";

        ForgetOrderedPositions();
        auto* list = IdleShortListOfSmallPages(c.order);
        ASSERT_EQ(list->LastQuery().orderColumn, c.column);
        list->Esz->setText(c.text);
        RecordStatementRuns(true);
        list->RunSearch();
        const QList<TRecordedStatement> run = RecordedStatementRuns();
        RecordStatementRuns(false);
        ASSERT_EQ(list->CurrentRow(), sought);
        for (int r = sought - 5; r <= std::min(sought + 5, int(ids.size()) - 1); ++r)
            EXPECT_EQ(S(list->Model->Row(r).Id()), S(ids[r])) << r;
        if (!sqlite) continue;
        for (const TRecordedStatement& st : run) {
            if (!st.sql.contains(Tab("klienci"))) continue;
            QSqlQuery plan(DM1->Db());
            ASSERT_TRUE(plan.prepare("EXPLAIN QUERY PLAN " + st.sql)) << S(st.sql);
            for (const QVariant& v : st.params) plan.addBindValue(v);
            ASSERT_TRUE(plan.exec()) << S(plan.lastError().text());
            QStringList steps;
            while (plan.next()) steps << plan.value(3).toString();
            const QString read = steps.join(" | ");
            EXPECT_TRUE(read.contains("INDEX")) << S(st.sql) << " " << S(read);
            EXPECT_FALSE(read.contains("TEMP B-TREE")) << S(st.sql) << " " << S(read);
            if (st.sql.startsWith("SELECT COUNT(")) {
                EXPECT_LT(QueryValue(st.sql, st.params).toLongLong(), 1100) << S(st.sql);
            }
        }
    }
}

// The short list reads the positions of its order when idle after its count, and a later
// session finds them kept: its first search for a far client finds it, the rows around it and
// the caption as before, its place counted from the nearest kept position (on SQLite no count
// reads more than a step of rows, where it counted every client before it from the list's start).
TEST_P(ClientListTest, TheShortListsPositionsServeTheFirstFarSearchOfALaterSession) {
    AddNumberedClients(3000);
    ForgetOrderedPositions();
    auto* list = IdleShortListOfSmallPages();
    ASSERT_TRUE(list->CBpo->isChecked());
    EXPECT_EQ(list->windowTitle(), "Klienci [3000]");
    ForgetOrderedPositions();  // a later session
    RecordStatementRuns(true);
    list->Esz->setText("A2900");
    list->RunSearch();
    const QList<TRecordedStatement> run = RecordedStatementRuns();
    RecordStatementRuns(false);
    EXPECT_EQ(list->CurrentField("Alias"), "A2900");
    ASSERT_EQ(list->CurrentRow(), 2900);
    for (int r = 2895; r <= 2905; ++r)
        EXPECT_EQ(list->Model->Row(r).Str("Alias"), QString("A%1").arg(r, 4, 10, QChar('0')));
    if (DM1->Dialect() == SqlDialect::SQLite) {
        for (const TRecordedStatement& st : run) {
            if (st.sql.startsWith("SELECT COUNT(")) {
                EXPECT_LT(QueryValue(st.sql, st.params).toLongLong(), 1100) << S(st.sql);
            }
        }
    }
    list->Refresh();
    QApplication::processEvents();
    EXPECT_EQ(list->windowTitle(), "Klienci [3000]");
}

// A far client searched right after the short list is opened, before its idle reading of the
// positions of its order (none kept from an earlier session): the same client found, with the
// rows around it and on the screen above it, and the caption, and no count reads the rows before
// it from the list's start (on SQLite none reads more than about a screenful of rows); once the
// reading is done, the client stands at its place in the list, the rows on the screen as they were.
TEST_P(ClientListTest, TheShortListsFarSearchRightAfterTheOpeningCountsNoFarRows) {
    AddNumberedClients(3000);
    const bool sqlite = DM1->Dialect() == SqlDialect::SQLite;
    const auto alias = [](int n) { return QString("A%1").arg(n, 4, 10, QChar('0')); };
    // Searches typed one after another before the idle reading, the last one's client sought
    // (a later one within the far row's page, or before it).
    const QList<QList<int>> cases = {{2900}, {2900, 2905}, {2900, 1000}, {2900, 2990}, {30}};
    for (const QList<int>& searches : cases) {
        SCOPED_TRACE(searches.last());
        auto* list = NewSessionsShortList(true);
        list->Model->FarPageSize = 10;
        list->setWindowTitle("Klienci");
        list->Refresh();
        // To the caption's count, the idle reading left pending.
        for (int i = 0; i < 50 && !list->windowTitle().contains('['); ++i)
            QApplication::processEvents();
        ASSERT_EQ(list->windowTitle(), "Klienci [3000]");
        const int sought = searches.last();
        // The rows about the current one, as the grid shows them, are those of the list about it
        // (those after it up to the end of the page read from the client it shows), and so are
        // those from the top of the grid to it.
        const auto expectRowsAround = [&] {
            EXPECT_EQ(list->CurrentField("Alias"), alias(sought));
            const int row = list->CurrentRow();
            QApplication::processEvents();
            const int top = std::max(0, std::min(row - 5, list->DBG->rowAt(0)));
            for (int k = top - row; k <= 4; ++k)
                if (row + k >= 0 && sought + k >= 0 && sought + k < 3000)
                    EXPECT_EQ(list->Model->Row(row + k).Str("Alias"), alias(sought + k)) << k;
        };
        RecordStatementRuns(true);
        for (int n : searches) {
            list->Esz->setText(alias(n));
            list->RunSearch();
        }
        const QList<TRecordedStatement> run = RecordedStatementRuns();
        RecordStatementRuns(false);
        expectRowsAround();
        // The client at the top of the grid.
        const auto topOfGrid = [list] {
            QApplication::processEvents();
            const int top = list->DBG->rowAt(0);
            return top < 0 ? QString() : list->Model->Row(top).Str("Alias");
        };
        const QString top = topOfGrid();
        EXPECT_FALSE(top.isEmpty());
        if (sqlite) {
            for (const TRecordedStatement& st : run)
                if (st.sql.startsWith("SELECT COUNT(")) {
                    EXPECT_LT(QueryValue(st.sql, st.params).toLongLong(), 100) << S(st.sql);
                }
        }
        // The reading waits for a pause of the searches.
        QElapsedTimer idle;
        idle.start();
        while (idle.elapsed() < 2000 && list->CurrentRow() != sought)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_EQ(list->CurrentRow(), sought);
        expectRowsAround();
        EXPECT_EQ(topOfGrid(), top) << "the rows on the screen stay";
        EXPECT_EQ(list->windowTitle(), "Klienci [3000]");
        // A reload stands on the same client.
        list->Refresh();
        EXPECT_EQ(list->CurrentRow(), sought);
        expectRowsAround();
    }
    // Positions kept by an earlier session serve a search right after the opening: the client
    // stands at its place at once.
    for (QElapsedTimer idle; !idle.isValid() || idle.elapsed() < 300;) {
        if (!idle.isValid()) idle.start();
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    auto* list = NewSessionsShortList(false);
    list->Model->FarPageSize = 10;
    list->Refresh();
    for (int i = 0; i < 50 && !list->windowTitle().contains('['); ++i)
        QApplication::processEvents();
    list->Esz->setText(alias(2900));
    list->RunSearch();
    EXPECT_EQ(list->CurrentField("Alias"), alias(2900));
    EXPECT_EQ(list->CurrentRow(), 2900);
}

// The reading when idle starts after the count of the caption (not in its own event) and keeps
// the positions of the list shown: not once the window was hidden (no statement runs after), not
// those of a list loaded before another order was chosen, nor of a searching list; in the area's
// order as in the others (SQLite; the other engines keep none).
TEST_P(ClientListTest, TheShortListReadsItsPositionsWhenIdleWhileItIsShown) {
    AddNumberedClients(3000);
    struct Case {
        const char* name;
        std::function<void(TFKontrahN*)> after;  // what the user does once the caption shows
        int kept;                                // the lists whose positions are kept
    };
    const Case cases[] = {
        {"left idle", [](TFKontrahN*) {}, 1},
        {"hidden", [](TFKontrahN* w) { w->hide(); }, 0},
        {"another order",
         [](TFKontrahN* w) {
             w->CBidx->setCurrentIndex(1);
             w->Refresh();
         },
         1},
        {"a searching list",
         [](TFKontrahN* w) {
             w->CBpo->setChecked(false);
             w->Esz->setText("Firma A1");
             w->RunSearch();
         },
         0},
        {"the area's order",
         [](TFKontrahN* w) {
             w->CBidx->setCurrentIndex(5);
             w->Refresh();
         },
         1},
    };
    const bool sqlite = DM1->Dialect() == SqlDialect::SQLite;
    const auto kept = [sqlite] {
        return sqlite ? QueryValue(QString("SELECT COUNT(DISTINCT LISTA) FROM ") +
                                   ListPositionsTable)
                            .toInt()
                      : 0;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* list = NewSessionsShortList(true);
        for (int i = 0; i < 50 && !list->windowTitle().contains('['); ++i)
            QApplication::processEvents();
        ASSERT_EQ(list->windowTitle(), "Klienci [3000]");
        ASSERT_EQ(kept(), 0);
        c.after(list);
        RecordStatementRuns(true);
        for (int i = 0; i < 50; ++i) QApplication::processEvents();
        const QList<TRecordedStatement> idle = RecordedStatementRuns();
        RecordStatementRuns(false);
        EXPECT_EQ(kept(), sqlite ? c.kept : 0);
        if (!list->isVisible()) {
            EXPECT_TRUE(idle.isEmpty()) << S(idle.first().sql);
        }
    }
    // Hidden and shown again by its order of the short names, the window reads them (those of
    // the cases before dropped).
    auto* list = Form<TFKontrahN>("TFKontrahN");
    list->hide();
    if (sqlite) EXPECT_TRUE(ExecSql(QString("DELETE FROM ") + ListPositionsTable));
    list->CBidx->setCurrentIndex(0);
    Show(list);
    for (int i = 0; i < 50; ++i) QApplication::processEvents();
    EXPECT_EQ(kept(), sqlite ? 1 : 0);
}

// The caption counts the clients the list holds (its kind tab too), again after a client was
// added, and the clients without a short name among them.
TEST_P(ClientListTest, TheShortListCaptionCountsItsClients) {
    AddClient("K1", "Alfa", {{"Rodz", "o"}});
    AddClient("K2", "Beta", {{"Rodz", "d"}});
    AddClient("K3", "Gamma", {{"Rodz", "o"}});
    AddClient("K4", QString(), {{"Alias", QVariant()}, {"Rodz", "o"}});
    AddClient("K5", "Usunięty", {{"Anul", "T"}});
    auto* list = Show(Form<TFKontrahN>("TFKontrahN"));
    QApplication::processEvents();
    EXPECT_EQ(list->windowTitle(), "Klienci [4]");
    AddClient("K6", "Delta", {{"Rodz", "o"}});
    list->Refresh();
    QApplication::processEvents();
    EXPECT_EQ(list->windowTitle(), "Klienci [5]") << "a client added since";
    list->TabC->setCurrentIndex(1);  // "Odbiorcy"
    QApplication::processEvents();
    EXPECT_EQ(list->windowTitle(), "Klienci [4]");
}

// The sales page below the list follows the cursor: the rows of the current client only, as
// their number grows, shrinks and drops to none.
TEST_P(ClientListTest, TheShortListSalesPageFollowsTheCursor) {
    const QList<std::pair<QString, int>> clients = {{"Alfa", 3}, {"Beta", 1}, {"Gamma", 0},
                                                    {"Delta", 2}};
    for (const auto& [alias, sales] : clients) {
        AddClient("K" + alias, alias);
        for (int i = 0; i < sales; ++i)
            ASSERT_EQ(InsertRow("faktury", {{"ID", QString("F%1%2").arg(alias).arg(i)},
                                            {"Alias", alias},
                                            {"NrR", QString("FV/%1/%2").arg(alias).arg(i)},
                                            {"Typ", "VAT"},
                                            {"Dwy", QString("2024010%1").arg(i + 1)},
                                            {"Anul", "N"}}),
                      1)
                << S(LastExecError);
    }
    auto* list = Show(Form<TFKontrahN>("TFKontrahN"));
    ASSERT_EQ(list->Model->rowCount(), 4);
    // In the list's order: Alfa, Beta, Delta, Gamma; there and back.
    for (const int row : {0, 1, 3, 2, 0, 3}) {
        list->SelectRow(row);
        const QString alias = list->CurrentField("Alias");
        int expected = 0;
        for (const auto& c : clients)
            if (c.first == alias) expected = c.second;
        QStringList shown;
        for (int r = 0; r < list->SalesModel->rowCount(); ++r)
            shown << list->SalesModel->Row(r).Str("NrR");
        QStringList wanted;
        for (int i = expected - 1; i >= 0; --i) wanted << QString("FV/%1/%2").arg(alias).arg(i);
        EXPECT_EQ(shown, wanted) << S(alias);
    }
}

TEST_P(ClientListTest, TheShortListSearchesFiveFieldsAnywhere) {
    AddClient("K1", "Alfa", {{"Ulic", "Długa 5"}});
    AddClient("K2", "Beta", {{"NIP", "526-100-20-30"}});
    AddClient("K3", "Gamma", {{"Mail", "biuro@gamma.pl"}});
    AddClient("K4", "Delta", {{"Nazw2", "Oddział Długi"}});
    AddClient("K5", "Omega", {{"Mias", "Długołęka"}});
    auto* list = Show(Form<TFKontrahN>("TFKontrahN"));
    list->CBpo->setChecked(false);
    struct Case {
        QString text;
        QStringList listed;
    };
    const Case cases[] = {
        {"dŁug", {"Alfa", "Delta"}}, {"100-20", {"Beta"}}, {"GAMMA.PL", {"Gamma"}}};
    for (const Case& c : cases) {
        list->Esz->setText(c.text);
        list->RunSearch();
        EXPECT_EQ(Aliases(list->Model), c.listed) << S(c.text);
    }
}

TEST_P(ClientListTest, TheSalesPageShowsNoProfitabilityForAZeroNet) {
    AddClient("K1", "Alfa");
    ASSERT_EQ(InsertRow("faktury", {{"ID", "F1"},
                                    {"Alias", "Alfa"},
                                    {"Typ", "VAT"},
                                    {"Dwy", "20240105"},
                                    {"Wart", 100.0},
                                    {"Zap", 40.0},
                                    {"Koszt", 10.0},
                                    {"N0", 0.0},
                                    {"Anul", "N"}}),
              1)
        << S(LastExecError);
    auto* list = Show(Form<TFKontrah>("TFKontrah"));
    list->SelectRow(0);
    ASSERT_EQ(list->SalesModel->rowCount(), 1);
    const int col = list->SalesModel->ColumnOfField("Koszt");
    EXPECT_EQ(list->SalesModel->Text(0, col), "");
    EXPECT_EQ(list->SalesModel->Text(0, 3), "60,00");  // "DO ZAPŁATY"
}

// ---- The choosers ------------------------------------------------------------------------------

TEST_P(ClientListTest, EachChooserJoinsTheNamesItsOwnWay) {
    AddClient("K1", "Alfa",
              {{"Nazw", "Firma O'Neil"},
               {"Nazw2", "Oddział"},
               {"OW", "Nowak"},
               {"RR", "<D>T</D>"},
               {"REGPES", "P"},
               {"NIPx", "DE"},
               {"Cen", 2},
               {"Rab", 12.345}});
    AddClient("K2", "Beta", {{"Nazw", "Beta"}, {"Nazw2", ""}, {"OW", "Kowal"}});
    struct Case {
        const char* form;
        QString alias;
        QString name, name2, salesRep, daysFromReceipt;
    };
    const Case cases[] = {
        {"TFKontrah", "Alfa", "Firma O'Neil", " Oddział", "Nowak", "T"},
        {"TFKontrah", "Beta", "Beta", "", "Kowal", ""},
        {"TFKliNW", "Alfa", "Firma O'NeilOddział", "", "Nowak", "earlier"},
        {"TFKliNW", "Beta", "Beta", "", "Kowal", "earlier"},
        {"TFKontrahN", "Alfa", "Firma O'Neil Oddział", "", "earlier", "earlier"},
        {"TFKontrahN", "Beta", "Beta ", "", "earlier", "earlier"},
    };
    for (const Case& c : cases) {
        ChosenClient = TChosenClient{};
        ChosenClientSalesRep = ChosenClientDaysFromReceipt = "earlier";
        ChosenClientName2 = "earlier";
        QDialog* form = EnsureForm(c.form);
        form->findChild<QWidget*>("Bwyb")->setVisible(true);
        Show(form);
        if (auto* picker = qobject_cast<TFKliNW*>(form)) {
            picker->PageSz->setCurrentIndex(1);
            picker->Esz->setText(c.alias);
            picker->RunSearch();
            picker->ClickRow(picker->CurrentRow(), 1);
            picker->BwybClick();
        } else {
            auto* list = static_cast<TListWindow*>(form);
            list->SelectId(c.alias == "Alfa" ? "K1" : "K2");
            list->Choose();
        }
        EXPECT_EQ(form->result(), QDialog::Accepted) << c.form;
        EXPECT_EQ(ChosenClientID, c.alias == "Alfa" ? "K1" : "K2") << c.form;
        EXPECT_EQ(ChosenClientAlias, c.alias) << c.form;
        EXPECT_EQ(ChosenClientName, c.name) << c.form;
        EXPECT_EQ(ChosenClientName2, c.name2) << c.form;
        EXPECT_EQ(ChosenClientSalesRep, c.salesRep) << c.form;
        EXPECT_EQ(ChosenClientDaysFromReceipt, c.daysFromReceipt) << c.form;
        if (c.alias == "Alfa") {
            EXPECT_EQ(ChosenClientIdKind, 1) << c.form;
            EXPECT_EQ(ChosenClientNIPPrefix, "DE") << c.form;
            EXPECT_EQ(ChosenClientPriceLevel, 2) << c.form;
            EXPECT_DOUBLE_EQ(ChosenClientDiscount, 12.35) << c.form;
        }
        form->hide();
    }
}

// ---- The picker --------------------------------------------------------------------------------

using ClientPickerTest = ClientScreensTest;

TEST_P(ClientPickerTest, PicksTheTickedClientThatComesLastAndNeverAnEmptyOne) {
    AddClient("K1", "Alfa", {{"Gr", "Hurt"}});
    AddClient("K2", "Beta", {{"Gr", "Detal"}});
    AddClient("K3", "Gamma", {{"Gr", "Hurt"}});
    for (const char* group : {"Detal", "Hurt"}) {
        DictionaryEntry e;
        e.Pole = "GK";
        e.Nazw = group;
        session_.LV << e;
    }
    auto* picker = Show(Form<TFKliNW>("TFKliNW"));
    picker->PageSz->setCurrentIndex(1);  // by the short name
    ASSERT_EQ(picker->Model->rowCount(), 3);

    // Nothing ticked: the form stays open.
    picker->BwybClick();
    EXPECT_EQ(picker->result(), 0);
    EXPECT_TRUE(picker->isVisible());

    // Two ticks: the one further down the list is chosen.
    picker->ClickRow(2, 1);
    picker->ClickRow(0, 0);
    EXPECT_EQ(picker->TickedCount(), 2);
    picker->BwybClick();
    EXPECT_EQ(picker->result(), QDialog::Accepted);
    EXPECT_EQ(ChosenClientID, "K3");

    // Every row ticked, filtered by a group: the last row the list shows.
    Show(picker);
    picker->FilterGroup("Hurt");
    picker->TickAll(true);
    EXPECT_EQ(picker->TickedCount(), 2);
    picker->ClickRow(1, 0);  // Gamma's tick taken off again
    picker->BwybClick();
    EXPECT_EQ(ChosenClientID, "K1");
    picker->FilterGroup("--> Wszyscy");

    // The ticked client is gone meanwhile: no OK, the values stay as they were.
    Show(picker);
    picker->ClickRow(1, 1);  // Beta
    ASSERT_EQ(ExecSql("DELETE FROM " + Tab("klienci") + " WHERE ID = ?", {"K2"}), 1);
    TestUi().Reset();
    picker->BwybClick();
    EXPECT_EQ(picker->result(), 0);
    EXPECT_TRUE(picker->isVisible());
    EXPECT_EQ(ChosenClientID, "K1");
    EXPECT_EQ(TestUi().LastNotice(), ClientVanishedText());
    EXPECT_EQ(picker->Model->rowCount(), 2);

    // Enter ticks the highlighted row alone and picks it.
    picker->TickAll(true);
    picker->SelectRow(0);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(picker, &enter);
    EXPECT_EQ(picker->result(), QDialog::Accepted);
    EXPECT_EQ(ChosenClientID, "K1");
}

TEST_P(ClientPickerTest, ShowsClientsAddedSinceItsLastShowing) {
    AddClient("K1", "Alfa");
    auto* picker = Show(Form<TFKliNW>("TFKliNW"));
    EXPECT_EQ(picker->Model->rowCount(), 1) << "the counter at 0 still lists the clients";
    picker->hide();
    AddClient("K2", "Beta");
    Show(picker);
    EXPECT_EQ(picker->Model->rowCount(), 2);
    EXPECT_EQ(picker->Lf->text(), "2");
}

// ---- The short card
// ------------------------------------------------------------------------------

using ShortClientCardTest = ClientScreensTest;

TEST_P(ShortClientCardTest, ThePostalCodeLookUpNeverWipesATown) {
    QTemporaryDir dir;
    const QString file = dir.filePath("kody.ini");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("30-001=Kraków\n00-950=Warszawa\n");
    }
    session_.PostalCodeFile = file;
    AddClient("K1", "Alfa", {{"KodP", "00-950"}, {"Mias", "Piaseczno"}});
    auto* card = Form<TFKontrahAddN>("TFKontrahAddN");
    card->OpenMode = "E";
    card->ClientID = "K1";
    Show(card);
    EXPECT_EQ(card->Emias->text(), "Piaseczno") << "loading does not look the code up";

    struct Case {
        QString typed, town;
    };
    const Case cases[] = {{"30-00", "Piaseczno"},  // unknown: the town stays
                          {"30-001", "Kraków"},    // known: the town follows
                          {"99-999", "Kraków"}};   // unknown again: kept
    for (const Case& c : cases) {
        card->Ekod->setFocus();
        card->Ekod->clear();
        for (QChar ch : c.typed) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(card->Ekod, &press);
        }
        EXPECT_EQ(card->Emias->text(), c.town) << S(c.typed);
    }
}

TEST_P(ShortClientCardTest, TheIdentityKindIsKeptUnlessTheTickChanges) {
    struct Case {
        QVariant stored;  // Null: a new client
        bool shownTicked;
        bool tick;
        QString saved;
    };
    const Case cases[] = {
        {"P", true, true, "P"},         {"P", true, false, "0"},         {"1", true, true, "1"},
        {"D", true, true, "D"},         {"R", false, false, "R"},        {"0", false, true, "1"},
        {QVariant(), false, true, "1"}, {QVariant(), false, false, "0"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString id = QString("K%1").arg(++n);
        auto* card = Form<TFKontrahAddN>("TFKontrahAddN");
        if (c.stored.isNull()) {
            card->OpenMode = "N";
        } else {
            AddClient(id, "Klient" + QString::number(n),
                      {{"REGPES", c.stored}, {"NIP", "1234563218"}});
            card->OpenMode = "E";
            card->ClientID = id;
        }
        Show(card);
        EXPECT_EQ(card->CBos->isChecked(), c.shownTicked) << n;
        if (c.stored.isNull()) {
            card->Eal->setText("Nowy" + QString::number(n));
            card->En1->setPlainText("Nowy klient");
        }
        card->CBos->setChecked(c.tick);
        TestUi().Reset();
        TestUi().Answer({mrYes});  // a new client without a tax id
        card->BzapClick();
        EXPECT_EQ(card->result(), QDialog::Accepted) << n << " " << S(TestUi().log.join("|"));
        EXPECT_EQ(Str("SELECT REGPES FROM " + Tab("klienci") + " WHERE ID = ?", {card->ClientID}),
                  c.saved)
            << n;
        card->hide();
    }
}

TEST_P(ShortClientCardTest, SavingKeepsWhatTheShortCardDoesNotShow) {
    AddClient("K1", "Alfa",
              {{"Ceg", "Północ"},
               {"NIPx", "DE"},
               {"RR", "<D>T</D><K>N</K><DOW></DOW><DN></DN><PRZ></PRZ>"},
               {"Ks", "a$b"},
               {"ksk", "0012345"},
               {"Stat", 2},
               {"Rodz", "r"},
               {"Cen", 4},
               {"Hasl", "zaszyfrowane"},
               {"iNET", "T"},
               {"NIP", "1234563218"}});
    auto* card = Form<TFKontrahAddN>("TFKontrahAddN");
    card->OpenMode = "E";
    card->ClientID = "K1";
    Show(card);
    EXPECT_TRUE(card->CBdot->isChecked());
    card->Etel1->setText("123 456");
    card->CBdot->setChecked(false);
    card->BzapClick();
    ASSERT_EQ(card->result(), QDialog::Accepted) << S(TestUi().log.join("|"));
    TDataSet ds;
    ASSERT_TRUE(OpenQuery(ds, "SELECT * FROM " + Tab("klienci") + " WHERE ID = ?", {"K1"}));
    EXPECT_EQ(ds.Str("T1"), "123 456");
    EXPECT_EQ(ds.Str("Ceg"), "Północ");
    EXPECT_EQ(ds.Str("NIPx"), "DE");
    EXPECT_EQ(GetTagValue(ds.Str("RR"), "K"), "N");
    EXPECT_EQ(GetTagValue(ds.Str("RR"), "D"), "");
    EXPECT_EQ(ds.Str("Ks"), "a$b");
    EXPECT_EQ(ds.Str("ksk"), "0012345");
    EXPECT_EQ(ds.Int("Stat"), 2);
    EXPECT_EQ(ds.Str("Rodz"), "r") << "a kind the combo cannot show stays";
    EXPECT_EQ(ds.Int("Cen"), 4) << "a price level the combo cannot show stays";
    EXPECT_EQ(ds.Str("iNET"), "T");
    EXPECT_FALSE(ds.Str("Hasl").isEmpty());
}

INSTANTIATE_TEST_SUITE_P(ClientList, ClientListTest, test::AllEngines(), test::EngineNamer());
INSTANTIATE_TEST_SUITE_P(ClientPicker, ClientPickerTest, test::AllEngines(), test::EngineNamer());
INSTANTIATE_TEST_SUITE_P(ShortClient, ShortClientCardTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
