// The warehouse screens driven as a user does, on every engine: a transfer entered line by line and saved with its
// printout, a goods issue left with its lines and discarded, the purchase-price right of the
// editors, the kit assembly editor, and the deletion from a list.
#include <gtest/gtest.h>

#include "core/Values.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QDateEdit>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include "core/Globals.h"
#include "core/StatementLog.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/forms/LinkTable.h"
#include "core/forms/CountedSelect.h"
#include "core/forms/SqlRowModel.h"
#include "core/tests/KontrolTest.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/RepaintedRows.h"
#include "core/tests/TestDb.h"
#include "printing/preview/DocumentPrints.h"
#include "warehouse/GoodsPicker.h"
#include "core/forms/LinkLabel.h"
#include "warehouse/TFdKPL.h"
#include "warehouse/TFdMM.h"
#include "warehouse/TFdMMAdd.h"
#include "warehouse/TFdPW.h"
#include "warehouse/TFdPWAdd.h"
#include "warehouse/TFdRWAdd.h"
#include "warehouse/TFdWZAdd.h"
#include "sales/editor/TFpozAdd.h"
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <algorithm>
#include <functional>
#include <type_traits>
#include "warehouse/StockDocs.h"
#include "core/forms/SteadyLabel.h"
#include "core/forms/KeptLooks.h"
#include <QPainter>
#include <QSet>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include "dictionaries/ExchangeRates.h"
#include "dictionaries/Register.h"
#include "dictionaries/TFwal.h"
#include "core/Dates.h"
#include "shell/Tdane.h"
#include "shell/FormFactory.h"
#include "database/FirmSetup.h"
#include "core/forms/LinkTable.h"
#include <QKeyEvent>
#include <QApplication>
#include <QTableView>
#include <QTimer>
#include <QScreen>
#include <QScrollBar>
#include <QHeaderView>
#include "warehouse/TFkplAdd.h"
#include "goods/TFwybTow.h"
#include <QPushButton>
#include "shell/FormFactory.h"

namespace trovela {
namespace {

using test::S;
using test::TestUi;

class WarehouseScreens : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"defs", "towary", "spec", "dok", "uzytak", "klienci"});
        if (HasFatalFailure()) return;
        test::ResetKontrolSession();
        MultiWarehouse = "T";
        RightC1 = "T";
        kontrol_ = std::make_unique<TFkontrol>();
        Fkontrol = kontrol_.get();
        TestUi().Reset();
        for (auto [kod, mag] : {std::pair{"A1", "1"}, std::pair{"C1", "1"}})
            ASSERT_EQ(InsertRow("towary", {{"ID", QString("T.%1.%2").arg(kod, mag)}, {"Kod", QString(kod)},
                                           {"Mag", QString(mag)}, {"Nazw", QString("Towar %1").arg(kod)},
                                           {"TU", QString("T")}, {"JM", QString("szt")}, {"NVat", QString("23%")},
                                           {"Vat", 23.0}, {"STAN", 10.0}, {"BO", 10.0}, {"PZ", 0.0}, {"RO", 0.0},
                                           {"Cz", 4.0}, {"CN1", 10.0}, {"CB1", 12.3}, {"Akt", QString("N")},
                                           {"Anul", QString("N")}, {"Wers", 0}}),
                      1);
        PrintBuilders().stockDocument = [this](const QString& kind, const QString& id, int) {
            printed_ << kind + ":" + id;
        };
        RegisterForm<TFpozAdd>();
    }
    void TearDown() override {
        TestUi().modalHandlers.remove("TFpozAdd");
        DestroyForms();
        PrintBuilders().stockDocument = {};
        Fkontrol = nullptr;
        kontrol_.reset();
        Settings().Clear();
        MultiWarehouse = "N";
        RightC1.clear();
        EngineTest::TearDown();
    }
    double Stan(const QString& kod, const QString& mag) {
        return QueryValue("SELECT STAN FROM " + Tab("towary") + " WHERE Kod = ? AND Mag = ?", {kod, mag}).toDouble();
    }
    qint64 Count(const QString& table, const QString& where = "1 = 1") {
        return QueryValue("SELECT COUNT(*) FROM " + Tab(table) + " WHERE " + where).toLongLong();
    }
    // The line editor of a goods issue: what it showed is kept; with a quantity it answers OK
    // after typing it (and whatever `more` changes), without one it is cancelled.
    void ScriptLineEditor(const QString& qty, std::function<void(TFpozAdd*)> more = {}) {
        TestUi().modalHandlers["TFpozAdd"] = [this, qty, more](QDialog* d) {
            auto* ed = qobject_cast<TFpozAdd*>(d);
            shown_ = QStringList{ed->Ekod->text(),       ed->Mn->toPlainText(),
                                 ed->Ec->text(),         ed->Ec0->text(),
                                 ed->Erab->text(),       ed->CBsv->currentText(),
                                 ed->CBrc->currentText(), ed->STstan->text()};
            if (qty.isEmpty()) return int(mrCancel);
            ed->Ei->setText(qty);
            if (more) more(ed);
            return int(mrOk);
        };
    }
    // Picks the goods of the code in the editor's list and enters the quantity.
    template <class F>
    void AddLine(F& f, const QString& kod, const QString& qty) {
        f.Picker->Esz->setText(kod);
        f.Picker->ApplySearch();
        ASSERT_TRUE(f.Picker->HasCurrent());
        if constexpr (std::is_same_v<F, TFdWZAdd>) {
            ScriptLineEditor(qty);
            f.OpenLineFromGoods();
        } else {
            f.OpenLineFromGoods();
            f.Ei->setText(qty);
            f.BzappClick();
        }
    }
    // Four sales of A1 whose numbers and buyers are wider than the price history's cells.
    void InsertLongSalesOfA1() {
        for (int n = 1; n <= 4; ++n)
            ASSERT_EQ(InsertRow("spec", {{"ID", QString("H%1").arg(n)}, {"Kod", QString("A1")},
                                         {"Typ", QString("VAT")},
                                         {"NrR", QString("FV/2024/01/00012%1").arg(n)},
                                         {"Alias", QString("ODBIORCA-HURTOWY-%1").arg(n)},
                                         {"Data", QDate(2024, 1, 1).addDays(n).toString("yyyyMMdd")},
                                         {"CN", 10.0 + n}, {"CB", (10.0 + n) * 1.23},
                                         {"Akt", QString("T")}, {"Anul", QString("N")}, {"Wers", 0}}),
                      1);
    }
    // Code, name, price, price before the discount, discount, VAT, level and stock the line
    // editor showed last.
    QStringList shown_;
    std::unique_ptr<TFkontrol> kontrol_;
    QStringList printed_;
};

TEST_P(WarehouseScreens, ATransferIsEnteredLineByLineAndPrintedAtTheSave) {
    TFdMMAdd f;
    f.OpenMode = "N";
    f.FormShow();
    f.CBm2->setCurrentText("2");
    // Nothing entered yet: the save refuses and writes nothing.
    EXPECT_FALSE(f.BzapClick(true));
    EXPECT_EQ(S(TestUi().LastNotice()), "Nie zapisano jeszcze pozycji");
    AddLine(f, "A1", "3");
    EXPECT_EQ(Count("spec"), 2);
    EXPECT_EQ(f.SGt->rowCount(), 1);
    EXPECT_DOUBLE_EQ(Stan("A1", "1"), 7);
    EXPECT_DOUBLE_EQ(Stan("A1", "2"), 3);
    EXPECT_EQ(S(f.STsu->text()), "3,00");
    // A quantity that is no number is refused at its field.
    f.OpenLineFromGoods();
    f.Ei->setText("trzy");
    f.BzappClick();
    EXPECT_EQ(Count("spec"), 2);
    EXPECT_FALSE(TestUi().hints.isEmpty());
    f.Pan->hide();
    // Removing asks first; No keeps the line.
    TestUi().Answer({mrNo});
    f.LinkClicked("U", 0);
    EXPECT_EQ(Count("spec"), 2);
    ASSERT_TRUE(f.BzapClick(true));
    EXPECT_EQ(printed_, QStringList{"MM:" + f.DocID});
    EXPECT_EQ(Count("dok", "Typ = 'MM' AND Akt = 'T'"), 1);
}

TEST_P(WarehouseScreens, EditorsOfPurchasePricesNeedTheRight) {
    RightC1 = "N";
    TFdMMAdd f;
    f.OpenMode = "N";
    f.FormShow();
    EXPECT_EQ(S(TestUi().LastNotice()), "Nie posiadasz odpowienich uprawnień.");
    EXPECT_EQ(Count("dok"), 0);
}

TEST_P(WarehouseScreens, AGoodsIssueLeftWithItsLinesIsDiscardedOnlyWhenTheUserSaysSo) {
    TFdWZAdd f;
    f.OpenMode = "N";
    f.show();
    EXPECT_EQ(Count("dok", "Akt = '$'"), 1);  // the user's unsaved document from the start
    AddLine(f, "A1", "4");
    EXPECT_DOUBLE_EQ(Stan("A1", "1"), 6);
    TestUi().Answer({mrNo});
    f.BkonClick();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(S(TestUi().questions.last()), "Czy wyjść bez zapisu ?");
    TestUi().Answer({mrYes});
    f.BkonClick();
    EXPECT_FALSE(f.isVisible());
    EXPECT_DOUBLE_EQ(Stan("A1", "1"), 10);
    EXPECT_EQ(Count("dok"), 0);
    EXPECT_EQ(Count("spec"), 0);
}

TEST_P(WarehouseScreens, AGoodsIssueSavedQuietlyStaysWhenLeftAfterwards) {
    TFdWZAdd f;
    f.OpenMode = "N";
    f.show();
    f.Ealias->setText("KLIENT");
    AddLine(f, "A1", "2");
    ASSERT_TRUE(f.BzapClick(false));  // F12: saved, the form stays open in mode E
    EXPECT_EQ(S(f.OpenMode), "E");
    EXPECT_EQ(Count("dok", "Akt = 'T' AND Typ = 'WZ'"), 1);
    AddLine(f, "C1", "1");  // a line after the save stays unsaved
    TestUi().Answer({mrYes});
    f.BkonClick();
    EXPECT_EQ(Count("dok", "Akt = 'T' AND Typ = 'WZ'"), 1);
    EXPECT_EQ(Count("spec", "Kod = 'A1' AND Akt = 'T'"), 1);
    EXPECT_EQ(Count("spec", "Kod = 'C1'"), 0);
    EXPECT_DOUBLE_EQ(Stan("A1", "1"), 8);
    EXPECT_DOUBLE_EQ(Stan("C1", "1"), 10);
}

TEST_P(WarehouseScreens, TheKitEditorChecksItsFieldsAndSavesTheAssembly) {
    TFkplAdd f;
    f.show();
    f.BzapClick(true);
    EXPECT_EQ(S(TestUi().LastNotice()), "Nie zapisano jeszcze pozycji");
    f.Picker->Esz->setText("C1");
    f.Picker->ApplySearch();
    f.OpenLine();
    f.Ei->setText("2");
    f.BzappClick();
    f.Eil->setText("2");
    EXPECT_EQ(S(f.Eczk->text()), "4,00");  // 2 × 4,00 over 2 kits
    f.BzapClick(true);
    EXPECT_EQ(S(TestUi().LastNotice()), "Wprowadź kod towaru");
    f.Ekod->setText("ZEST");
    f.Enazw->setText("Zestaw");
    ASSERT_TRUE(f.BzapClick(true)) << S(TestUi().LastNotice());
    EXPECT_TRUE(f.NewKitCardCreated);
    EXPECT_DOUBLE_EQ(Stan("C1", "1"), 8);
    EXPECT_DOUBLE_EQ(Stan("ZEST", "1"), 2);
    EXPECT_EQ(Count("dok"), 3);
}

// The kit list shows below an assembly the lines of its issue of components, and nothing below
// an assembly without one, whatever lines have no document.
TEST_P(WarehouseScreens, TheKitListShowsTheComponentsOfTheCurrentAssemblyOnly) {
    TFkplAdd f;
    f.show();
    f.Picker->Esz->setText("C1");
    f.Picker->ApplySearch();
    f.OpenLine();
    f.Ei->setText("2");
    f.BzappClick();
    f.Eil->setText("1");
    f.Ekod->setText("ZEST");
    f.Enazw->setText("Zestaw");
    ASSERT_TRUE(f.BzapClick(true)) << S(TestUi().LastNotice());
    const QString today = DateToStoredText(QDate::currentDate());
    ASSERT_EQ(InsertRow("dok", {{"ID", QString("D.KPL.BARE")}, {"Typ", QString("KPL")}, {"Rej", QString("KPL")},
                                {"NrR", QString("KPL/BEZ")}, {"Dwy", today}, {"BankN", QString()},
                                {"Akt", QString("T")}, {"Anul", QString("N")}, {"Wers", 0}}),
              1);
    ASSERT_EQ(InsertRow("spec", {{"ID", QString("S.LOOSE")}, {"IDf", QString("")}, {"Typ", QString("RW")},
                                 {"Kod", QString("OBCY")}, {"il", 1.0}, {"Akt", QString("T")},
                                 {"Anul", QString("N")}, {"Wers", 0}}),
              1);
    TFdKPL list;
    list.show();
    QApplication::processEvents();
    ASSERT_EQ(list.Model->rowCount(), 2);
    for (int row = 0; row < 2; ++row) {
        list.SelectRow(row);
        const bool bare = list.Model->Row(row).Id() == "D.KPL.BARE";
        ASSERT_EQ(list.LinesModel->rowCount(), bare ? 0 : 1) << row;
        if (!bare) EXPECT_EQ(S(list.LinesModel->Row(0).Str("Kod")), "C1");
    }
}

// The list's caption counts the period's documents once the page is painted, up to the cap of the
// other registers (1,000); above it says so.
TEST_P(WarehouseScreens, TheListCaptionCountsUpToItsCap) {
    const QString today = DateToStoredText(QDate::currentDate());
    {
        Transaction tx;
        for (int i = 0; i < 1001; ++i)
            ASSERT_EQ(InsertRow("dok", {{"ID", QString("D.PW.%1").arg(i, 4, 10, QChar('0'))}, {"Typ", QString("PW")},
                                        {"Rej", QString("PW")}, {"Nr", i + 1}, {"Dwy", today},
                                        {"Akt", QString("T")}, {"Anul", QString("N")}, {"Wers", 0}}),
                      1);
        ASSERT_TRUE(tx.Commit());
    }
    TFdPW list;
    list.show();
    QApplication::processEvents();
    EXPECT_EQ(S(list.windowTitle()), "Dokumenty PW [" + S(TSqlRowModel::CountText(-1)) + "]");
    ASSERT_EQ(ExecSql("UPDATE " + Tab("dok") + " SET Anul = 'T' WHERE ID = 'D.PW.0000'"), 1);
    list.Refresh();
    QApplication::processEvents();
    EXPECT_EQ(S(list.windowTitle()), "Dokumenty PW [1000]");
}

// "F3-Szukaj" of the kit chooses it in the goods picker: its code, warehouse, name, unit and VAT
// come over, its prices do not; a cancelled picker changes nothing.
TEST_P(WarehouseScreens, TheKitIsChosenInTheGoodsPicker) {
    RegisterForm<TFwybTow>();
    ASSERT_EQ(InsertRow("towary", {{"ID", QString("T.ZK.2")}, {"Kod", QString("ZK")}, {"Mag", QString("2")},
                                   {"Nazw", QString("Zestaw kpl")}, {"TU", QString("T")}, {"WG", QString("W")},
                                   {"JM", QString("kpl")}, {"NVat", QString("8%")}, {"CN1", 99.0},
                                   {"Cz", 50.0}, {"Anul", QString("N")}, {"Wers", 0}}),
              1);
    TFkplAdd f;
    f.show();
    for (auto [c, items] : {std::pair{f.CBmk, QStringList{"1", "2"}}, std::pair{f.CBjm, QStringList{"szt", "KPL"}},
                            std::pair{f.CBsv, QStringList{"23%", "8%"}}}) {
        c->clear();
        c->addItems(items);
    }
    f.Ecena->setText("1,00");
    struct Case {
        bool choose;
        const char *kod, *mag, *nazw, *jm, *vat;
    };
    for (const Case& c : {Case{false, "", "1", "", "szt", "23%"}, Case{true, "ZK", "2", "Zestaw kpl", "KPL", "8%"}}) {
        TestUi().modalHandlers["TFwybTow"] = [&](QDialog* d) {
            auto* w = static_cast<TFwybTow*>(d);
            if (!c.choose) return int(QDialog::Rejected);
            EXPECT_TRUE(w->SelectId("T.ZK.2"));
            w->Choose();
            return w->result();
        };
        f.Bszuk->click();
        EXPECT_EQ(S(f.Ekod->text()), c.kod);
        EXPECT_EQ(S(f.CBmk->currentText()), c.mag);
        EXPECT_EQ(S(f.Enazw->text()), c.nazw);
        EXPECT_EQ(S(f.CBjm->currentText()), c.jm);
        EXPECT_EQ(S(f.CBsv->currentText()), c.vat);
        EXPECT_EQ(S(f.Ecena->text()), "1,00") << "the card's prices are not taken";
    }
    EXPECT_EQ(TestUi().modalsShown, QStringList({"TFwybTow", "TFwybTow"}));
}

TEST_P(WarehouseScreens, TheListDeletesADocumentWithItsStock) {
    TFdMMAdd e;
    e.OpenMode = "N";
    e.FormShow();
    e.CBm2->setCurrentText("2");
    AddLine(e, "A1", "5");
    ASSERT_TRUE(e.BzapClick(false));
    TFdPW pw;  // another kind's list does not show it
    pw.DTod->setDate(QDate(2000, 1, 1));
    pw.show();
    EXPECT_EQ(pw.Model->rowCount(), 0);
    TFdMM mm;
    mm.Cball->setChecked(true);
    RecordStatements(true);
    mm.show();
    QApplication::processEvents();
    const QList<TRecordedStatement> opened = RecordedStatements();
    RecordStatements(false);
    ASSERT_EQ(mm.Model->rowCount(), 1);
    // The warehouses' filters are read when the user first comes to either of them.
    for (const TRecordedStatement& st : opened) EXPECT_FALSE(st.sql.contains("DISTINCT Alias")) << S(st.sql);
    EXPECT_EQ(mm.CBm1->count(), 0);
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(mm.CBm2, &in);
    const QString source = QueryValue("SELECT Alias FROM " + Tab("dok") + " WHERE Typ = 'MM'").toString();
    for (QComboBox* c : {mm.CBm1, mm.CBm2}) {
        ASSERT_EQ(c->count(), 2);
        EXPECT_EQ(S(c->itemText(0)), "");
        EXPECT_EQ(S(c->itemText(1)), S(source));
        EXPECT_EQ(c->currentIndex(), 0);
    }
    EXPECT_EQ(mm.Model->rowCount(), 1);
    mm.SelectRow(0);
    EXPECT_EQ(mm.LinesModel->rowCount(), 1);  // the issue half of the pair
    TestUi().Answer({mrYes});
    mm.Aoper->Click("USUN");
    EXPECT_EQ(S(TestUi().questions.last()), "Usunąć dokument ?");
    EXPECT_EQ(mm.Model->rowCount(), 0);
    EXPECT_DOUBLE_EQ(Stan("A1", "1"), 10);
    EXPECT_DOUBLE_EQ(Stan("A1", "2"), 0);
    // Nothing is current any more: the operations say so.
    mm.Aoper->Click("DRUK");
    EXPECT_EQ(S(TestUi().LastNotice()), "Nie wybrano dokumentu");
}


TEST_P(WarehouseScreens, TheHeaderAndPanelFieldsReachTheirColumns) {
    TFdWZAdd f;
    f.OpenMode = "N";
    f.show();
    f.Ealias->setText("KLIENT");
    f.Ma->setText("ul. Magazynowa 3");
    f.CBkier->setCurrentText("Jan Kierowca");
    f.Ekur->setText("4,5");
    f.CBjez->setCurrentIndex(1);
    f.CBrab->setChecked(true);
    f.Picker->Esz->setText("A1");
    f.Picker->ApplySearch();
    ScriptLineEditor("1", [](TFpozAdd* ed) { ed->Esn->setText("SN-WZ"); });
    f.OpenLineFromGoods();
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("spec") + " WHERE sn = 'SN-WZ'").toInt(), 1);
    TestUi().Answer({mrNo});  // no printout
    ASSERT_TRUE(f.BzapClick(true));
    TDataSet ds;
    ASSERT_TRUE(OpenQuery(ds, "SELECT AdrDo, WarDo, Kurs, Defni, status, Akt FROM " + Tab("dok"), {}));
    EXPECT_EQ(S(ds.Str("AdrDo")), "ul. Magazynowa 3");
    EXPECT_EQ(S(ds.Str("WarDo")), "Jan Kierowca");
    EXPECT_DOUBLE_EQ(ds.Float("Kurs"), 4.5);
    EXPECT_EQ(ds.Int("Defni"), 1);
    EXPECT_EQ(S(ds.Str("status")), "T");
    EXPECT_EQ(S(ds.Str("Akt")), "T");
    ds.Close();

    // The next issue's drivers are read when the user first comes to the combo, not at the
    // opening; a text already typed stays, and the list is read once.
    TFdWZAdd next;
    next.OpenMode = "N";
    RecordStatements(true);
    next.show();
    QApplication::processEvents();
    const QList<TRecordedStatement> opened = RecordedStatements();
    RecordStatements(false);
    for (const TRecordedStatement& st : opened) EXPECT_FALSE(st.sql.contains("WarDo FROM")) << S(st.sql);
    EXPECT_EQ(next.CBkier->count(), 0);
    next.CBkier->setEditText("Ja");
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(next.CBkier, &in);
    ASSERT_EQ(next.CBkier->count(), 1);
    EXPECT_EQ(S(next.CBkier->itemText(0)), "Jan Kierowca");
    EXPECT_EQ(S(next.CBkier->currentText()), "Ja");
    QApplication::sendEvent(next.CBkier, &in);
    EXPECT_EQ(next.CBkier->count(), 1);

    TFdPWAdd pw;
    pw.OpenMode = "N";
    pw.FormShow();
    pw.Picker->Esz->setText("A1");
    pw.Picker->ApplySearch();
    pw.OpenLineFromGoods();
    pw.Esn->setText("SN-9");
    pw.CBdw->setChecked(true);
    pw.DTdw->setDate(QDate(2027, 1, 31));
    pw.Ei->setText("2");
    pw.BzappClick();
    ASSERT_TRUE(OpenQuery(ds, "SELECT sn, dwaz, il FROM " + Tab("spec") + " WHERE Typ = 'PW'", {}));
    ASSERT_FALSE(ds.Eof());
    EXPECT_EQ(S(ds.Str("sn")), "SN-9");
    EXPECT_EQ(S(ds.Str("dwaz")), "20270131");
    EXPECT_DOUBLE_EQ(Stan("A1", "1"), 11);
}


TEST_P(WarehouseScreens, AGoodsIssueChecksTheFreeStockAndATypedNumber) {
    ASSERT_EQ(UpdateRows("towary", {{"Rez", 10.0}}, "Kod = ?", {QString("A1")}), 1);
    TFdWZAdd f;
    f.OpenMode = "N";
    f.show();
    f.Picker->Esz->setText("A1");
    f.Picker->ApplySearch();
    test::SetSetting("UJ", "T");
    ScriptLineEditor("1");
    f.OpenLineFromGoods();
    EXPECT_EQ(S(TestUi().LastNotice()), "Brak towaru na magazynie");
    test::SetSetting("UJ", "N");
    test::SetSetting("AZM", "<PYTUJ>T</PYTUJ>");
    TestUi().Answer({mrNo});
    f.OpenLineFromGoods();
    EXPECT_FALSE(TestUi().modalsShown.contains("TFpozAdd"));
    EXPECT_TRUE(f.Picker->Esz->text().isEmpty());
    EXPECT_EQ(Count("spec"), 0);
    // A number typed over the next one asks; No leaves the document unsaved.
    AddLine(f, "C1", "1");
    f.Enr->setText("5");
    TestUi().Answer({mrNo});
    EXPECT_FALSE(f.BzapClick(false));
    EXPECT_TRUE(TestUi().questions.last().startsWith("Nr dokumentu nie jest numerem kolejnym"));
    EXPECT_EQ(Count("dok", "Akt = '$'"), 1);
    f.Enr->setText("1");
    ASSERT_TRUE(f.BzapClick(false));
    EXPECT_EQ(Count("dok", "Akt = 'T' AND Nr = 1"), 1);
    TestUi().Answer({mrYes});
    f.BkonClick();
}


// The header of an issue being entered follows its window at every line (a client typed between
// two lines reaches it, the totals are its lines'), and the save numbers it after the month's
// saved issues (a cancelled one too, another user's draft not) with its lines and stock.
TEST_P(WarehouseScreens, AGoodsIssuesHeaderFollowsItsWindowAtEachLineAndItsSave) {
    const QString month = QDate::currentDate().toString("MM"), year = QDate::currentDate().toString("yyyy");
    for (auto [id, nr, akt, anul] : {std::tuple{"WZ.SAVED", 4, "T", "N"}, std::tuple{"WZ.CANC", 6, "T", "T"},
                                     std::tuple{"WZ.DRAFT", 9, "$", "N"}})
        ASSERT_EQ(InsertRow("dok", {{"ID", QString(id)}, {"Typ", QString("WZ")}, {"Rej", QString("WZ")},
                                    {"Nr", nr}, {"Rok", year}, {"Mc", month},
                                    {"Dwy", QDate::currentDate().toString("yyyyMM") + "01"},
                                    {"UZ", QString("INNY")}, {"Akt", QString(akt)},
                                    {"Anul", QString(anul)}, {"Wers", 0}}),
                  1)
            << S(LastExecError);
    TFdWZAdd f;
    f.OpenMode = "N";
    f.show();
    EXPECT_EQ(f.Doc.Nr, 7);
    auto header = [&](const QString& columns) {
        TDataSet ds;
        EXPECT_TRUE(OpenQuery(ds, "SELECT " + columns + " FROM " + Tab("dok") + " WHERE ID = ?", {f.Doc.ID}));
        QStringList values;
        if (!ds.Eof())
            for (const QString& c : columns.split(", ")) values << ds.Str(c);
        return values.join("|");
    };
    auto totals = [&] {
        const TStockTotals t = StockTotals(LoadStockLines(f.Doc.ID, "WZ"), "N");
        return QStringList{QString::number(t.purchase), QString::number(t.value), QString::number(t.quantity)}.join("|");
    };
    auto stored = [&] {
        TDataSet ds;
        EXPECT_TRUE(OpenQuery(ds, "SELECT Koszt, Wart, WWart FROM " + Tab("dok") + " WHERE ID = ?", {f.Doc.ID}));
        return ds.Eof() ? QString() : QStringList{QString::number(ds.Float("Koszt")), QString::number(ds.Float("Wart")),
                                                  QString::number(ds.Float("WWart"))}.join("|");
    };
    AddLine(f, "A1", "2");
    EXPECT_EQ(S(header("Alias, Nazw, Ulic, Akt")), "|||$");
    EXPECT_EQ(S(stored()), S(totals()));
    f.Ealias->setText("KL1");
    f.En->setText("Nabywca Pierwszy");
    f.Eu->setText("Polna 1");
    AddLine(f, "C1", "1,5");
    EXPECT_EQ(S(header("Alias, Nazw, Ulic, Akt")), "KL1|Nabywca Pierwszy|Polna 1|$");
    EXPECT_EQ(S(stored()), S(totals()));
    f.En->setText("Nabywca Drugi");
    AddLine(f, "A1", "1");
    EXPECT_EQ(S(header("Alias, Nazw, Ulic")), "KL1|Nabywca Drugi|Polna 1");
    EXPECT_EQ(S(stored()), S(totals()));
    TestUi().Answer({mrNo});  // no printout
    ASSERT_TRUE(f.BzapClick(true));
    const QString nrR = "WZ/7/" + year + "/" + month;
    EXPECT_EQ(S(header("Nr, NrR, Alias, Nazw, Akt")), S("7|" + nrR + "|KL1|Nabywca Drugi|T"));
    EXPECT_EQ(S(stored()), S(totals()));
    EXPECT_EQ(S(stored()), "18|45|4.5");
    EXPECT_EQ(Count("spec", "Typ = 'WZ' AND Akt = 'T' AND Alias = 'KL1' AND NrR = '" + nrR + "'"), 3);
    EXPECT_EQ(Count("spec"), 3);
    EXPECT_DOUBLE_EQ(Stan("A1", "1"), 7);
    EXPECT_DOUBLE_EQ(Stan("C1", "1"), 8.5);
}

TEST_P(WarehouseScreens, TheDocumentDiscountPricesTheLinesAgain) {
    TFdWZAdd f;
    f.OpenMode = "N";
    f.show();
    f.Erabk->setText("10");
    AddLine(f, "A1", "2");  // 10,00 net before the discount
    ASSERT_EQ(f.Lines.size(), 1);
    EXPECT_DOUBLE_EQ(f.Lines[0].CN, 9);
    EXPECT_DOUBLE_EQ(f.Lines[0].Cena, 10);
    EXPECT_DOUBLE_EQ(f.Lines[0].PrRab, 10);
    f.Erabk->setText("20");
    TestUi().Answer({mrYes});
    f.HLrabAnchorClick();
    ASSERT_EQ(f.Lines.size(), 1);
    EXPECT_DOUBLE_EQ(f.Lines[0].CN, 8);
    EXPECT_DOUBLE_EQ(f.Lines[0].CB, 9.84);
    EXPECT_DOUBLE_EQ(QueryValue("SELECT PrRab FROM " + Tab("dok")).toDouble(), 20);
    EXPECT_DOUBLE_EQ(Stan("A1", "1"), 8);  // no stock moved by the repricing
    TestUi().Answer({mrYes});
    f.BkonClick();
}


// Goods issue lines go through the line editor: from the list with the goods' fields and stock,
// by hand (F5) with a code the card file may lack; in either basis the other price follows.
TEST_P(WarehouseScreens, GoodsIssueLinesAreEnteredInTheLineEditor) {
    TFdWZAdd f;
    f.OpenMode = "N";
    f.show();
    EXPECT_FALSE(f.Bdod->isVisibleTo(&f));
    EXPECT_EQ(S(f.BdodR->text()), "F5 - Dodaj pozycję z ręki");
    f.Erabk->setText("10");
    f.Picker->Esz->setText("A1");
    f.Picker->ApplySearch();
    ScriptLineEditor("5", [](TFpozAdd* ed) { ed->Esn->setText("SN-1"); });
    f.OpenLineFromGoods();
    EXPECT_EQ(shown_, (QStringList{"A1", "Towar A1", "9,00", "10,00", "10,00", "23%",
                                   PriceLevel1Name + " - 10,00", "10"}));
    ASSERT_EQ(f.Lines.size(), 1);
    EXPECT_DOUBLE_EQ(f.Lines[0].CN, 9);
    EXPECT_DOUBLE_EQ(f.Lines[0].CB, 11.07);
    EXPECT_DOUBLE_EQ(f.Lines[0].Cena, 10);
    EXPECT_DOUBLE_EQ(f.Lines[0].PrRab, 10);
    EXPECT_DOUBLE_EQ(f.Lines[0].Cz, 4);
    EXPECT_DOUBLE_EQ(Stan("A1", "1"), 5);
    EXPECT_TRUE(f.SGt->Cell(0, 0).contains("(S/N SN-1 )")) << S(f.SGt->Cell(0, 0));
    EXPECT_EQ(Count("spec", "IDwz = '" + f.Doc.ID + "' AND Akt = '$' AND Typ = 'WZ' AND PR = 'R'"), 1);

    // F5: a line by hand; a code no card has is written and moves no stock, without a word.
    f.Erabk->setText("0");
    ScriptLineEditor("2", [](TFpozAdd* ed) {
        ed->Ekod->setText("X9");
        ed->Mn->setPlainText("Usługa z ręki");
        ed->Ec0->setText("10,00");
        ed->Ec->setText("10,00");
    });
    QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    const qsizetype notices = TestUi().notices.size();
    QApplication::sendEvent(&f, &f5);
    ASSERT_EQ(f.Lines.size(), 2) << S(TestUi().log.join(" | "));
    EXPECT_EQ(TestUi().notices.size(), notices);
    const TStockLine& hand = f.Lines[1].Kod == "X9" ? f.Lines[1] : f.Lines[0];
    EXPECT_EQ(S(hand.Kod), "X9");
    EXPECT_DOUBLE_EQ(hand.CN, 10);
    EXPECT_DOUBLE_EQ(hand.CB, 12.3);
    EXPECT_DOUBLE_EQ(hand.Cena, 10);
    EXPECT_DOUBLE_EQ(hand.PrRab, 0);
    EXPECT_DOUBLE_EQ(Stan("A1", "1"), 5);
    // By hand with a code that is on a card: its stock moves.
    ScriptLineEditor("1", [](TFpozAdd* ed) {
        ed->Ekod->setText("A1");
        ed->Ec->setText("10,00");
    });
    QApplication::sendEvent(&f, &f5);
    ASSERT_EQ(f.Lines.size(), 3);
    EXPECT_DOUBLE_EQ(Stan("A1", "1"), 4);
    // Cancelled: nothing written, no stock moved.
    ScriptLineEditor({});
    QApplication::sendEvent(&f, &f5);
    EXPECT_EQ(f.Lines.size(), 3);

    // Gross basis: 12,30 at 23 % is 10,00 net.
    f.CBNB->setCurrentIndex(1);
    ScriptLineEditor("1", [](TFpozAdd* ed) { ed->Ec->setText("12,30"); });
    f.Picker->Esz->setText("C1");
    f.Picker->ApplySearch();
    f.OpenLineFromGoods();
    ASSERT_EQ(f.Lines.size(), 4);
    bool found = false;
    for (const TStockLine& l : f.Lines)
        if (l.Kod == "C1") {
            found = true;
            EXPECT_DOUBLE_EQ(l.CB, 12.3);
            EXPECT_DOUBLE_EQ(l.CN, 10);
        }
    EXPECT_TRUE(found);
    EXPECT_DOUBLE_EQ(Stan("C1", "1"), 9);
    TestUi().Answer({mrYes});
    f.BkonClick();
    EXPECT_DOUBLE_EQ(Stan("A1", "1"), 10);
    EXPECT_DOUBLE_EQ(Stan("C1", "1"), 10);
}


// At each showing the line editor's "Historia cen sprzedaży" holds the last sales of the goods it
// is shown for, newest first, whatever it held for the goods before (more rows, fewer, none), and
// its quantity is black again after a quantity over the stock turned it red.
TEST_P(WarehouseScreens, TheLineEditorShowsThePriceHistoryOfEachGoodsItIsShownFor) {
    ASSERT_EQ(InsertRow("towary", {{"ID", QString("T.D1.1")}, {"Kod", QString("D1")}, {"Mag", QString("1")},
                                   {"Nazw", QString("Towar D1")}, {"TU", QString("T")}, {"JM", QString("szt")},
                                   {"NVat", QString("23%")}, {"Vat", 23.0}, {"STAN", 10.0}, {"BO", 10.0},
                                   {"PZ", 0.0}, {"RO", 0.0}, {"Cz", 4.0}, {"CN1", 10.0}, {"CB1", 12.3},
                                   {"Akt", QString("N")}, {"Anul", QString("N")}, {"Wers", 0}}),
              1);
    struct Sale {
        QString kod, typ, nrr, alias, data;
        double cn;
    };
    const QList<Sale> sales{
        {"A1", "VAT", "FV 1/2024", "JAN", "20240105", 11.5},
        {"A1", "VAT", "FV 7/2024", "EWA", "20240210", 12.25},
        {"C1", "PAR", "PA 3/2024", "PARAGON", "20240301", 20},
        {"C1", "VAT", "FV 9/2024", "JAN", "20240302", 21},
        {"C1", "WZ", "WZ 2/2024", "ADAM", "20240303", 19.5},
        {"C1", "RW", "RW 1/2024", "", "20240304", 1},  // no sale
    };
    int n = 0;
    for (const Sale& s : sales)
        ASSERT_EQ(InsertRow("spec", {{"ID", QString("S%1").arg(++n)}, {"Kod", s.kod}, {"Typ", s.typ},
                                     {"NrR", s.nrr}, {"Alias", s.alias}, {"Data", s.data}, {"CN", s.cn},
                                     {"CB", s.cn * 1.23}, {"Akt", QString("T")}, {"Anul", QString("N")},
                                     {"Wers", 0}}),
                  1);
    // The grid's rows of the sales by their place in `sales`: the number and buyer, then the date
    // and the price.
    auto shownSales = [&](QList<int> picked) {
        QStringList r;
        for (int i : picked) {
            const Sale& s = sales[i];
            r << s.nrr + "  " + s.alias + " | " << StoredDateToLongText(s.data) + " | " + FormatAmount(s.cn);
        }
        return r;
    };
    TFdWZAdd f;
    f.OpenMode = "N";
    f.show();
    QStringList history;
    QString quantitySheet;
    TestUi().modalHandlers["TFpozAdd"] = [&](QDialog* d) {
        auto* ed = qobject_cast<TFpozAdd*>(d);
        history.clear();
        for (int r = 0; r < ed->History->rowCount(); ++r)
            history << ed->History->item(r, 0)->text() + " | " + ed->History->item(r, 1)->text();
        quantitySheet = ed->Ei->styleSheet();
        ed->Ei->setText("50");
        EXPECT_EQ(S(ed->Ei->styleSheet()), "color: red");
        return int(mrCancel);
    };
    const QList<std::pair<QString, QStringList>> showings{
        {"A1", shownSales({1, 0})},
        {"C1", shownSales({4, 3, 2})},
        {"A1", shownSales({1, 0})},
        {"D1", {}},
        {"C1", shownSales({4, 3, 2})},
    };
    for (const auto& [kod, expected] : showings) {
        SCOPED_TRACE(S(kod));
        f.Picker->Esz->setText(kod);
        f.Picker->ApplySearch();
        f.OpenLineFromGoods();
        EXPECT_EQ(history, expected);
        EXPECT_EQ(S(quantitySheet), "color: black");
    }
    EXPECT_EQ(f.Lines.size(), 0);
    f.BkonClick();
}

// Every value of a line, as the window holds it or the database reads it.
QString LineValues(const TStockLine& l) {
    return QStringList{l.ID, l.PairID, l.Kod, l.Nazw, l.JM, l.Kat, l.Pkw, l.Gr, l.NVat, l.Wa2, l.sn,
                       l.dwaz, l.Mag, l.Mag2, l.TU, l.Akt, QString::number(l.il, 'g', 17),
                       QString::number(l.Cz, 'g', 17), QString::number(l.CN, 'g', 17),
                       QString::number(l.CB, 'g', 17), QString::number(l.Cena, 'g', 17),
                       QString::number(l.PrRab, 'g', 17), QString::number(l.Vat, 'g', 17),
                       QString::number(l.stVAT)}
        .join(" | ");
}

// The issue window keeps the lines it writes without reading them back: after each line its
// lines, its grid and the goods list's stock are what the database holds, whatever the line.
TEST_P(WarehouseScreens, AGoodsIssueShowsItsLinesAndStockAsWritten) {
    TFdWZAdd f;
    f.OpenMode = "N";
    f.show();
    f.Erabk->setText("7,5");
    struct Line {
        QString kod, qty;  // an empty code: a line by hand (F5)
        std::function<void(TFpozAdd*)> more;
    };
    const QList<Line> lines{
        {"A1", "2,5", [](TFpozAdd* ed) { ed->Esn->setText("SN-7"); }},
        {"C1", "1,2345", [](TFpozAdd* ed) { ed->Ec->setText("9,999"); }},
        {"A1", "1", {}},
        {{}, "3", [](TFpozAdd* ed) {
             ed->Ekod->setText("X9");
             ed->Mn->setPlainText("Usługa z ręki");
             ed->Ec->setText("4,44");
         }},
        {{}, "1", [](TFpozAdd* ed) {
             ed->Ekod->setText("C1");
             ed->Ec->setText("10,00");
         }},
    };
    for (const Line& line : lines) {
        SCOPED_TRACE(S(line.kod + " " + line.qty));
        ScriptLineEditor(line.qty, line.more);
        if (line.kod.isEmpty()) {
            f.OpenFreeLine();
        } else {
            f.Picker->Esz->setText(line.kod);
            f.Picker->ApplySearch();
            f.OpenLineFromGoods();
        }
        const QList<TStockLine> stored = LoadStockLines(f.Doc.ID, "WZ");
        ASSERT_EQ(f.Lines.size(), stored.size());
        ASSERT_EQ(f.SGt->rowCount(), stored.size());
        for (int i = 0; i < stored.size(); ++i) {
            EXPECT_EQ(S(LineValues(f.Lines[i])), S(LineValues(stored[i])));
            EXPECT_EQ(S(f.SGt->Cell(i, 1)), S(FormatQuantity(stored[i].il)));
            EXPECT_EQ(S(f.SGt->Cell(i, 4)), S(stored[i].ID));
        }
        const int stock = f.Picker->Model->ColumnOfField("STAN");
        for (int r = 0; r < f.Picker->Model->rowCount(); ++r) {
            const TSqlRow g = f.Picker->Model->Row(r);
            EXPECT_EQ(S(f.Picker->Model->Text(r, stock)), S(FormatQuantity(Stan(g.Str("Kod"), "1"))));
        }
    }
    // With "Stan > 0" the card whose stock the line takes to nothing leaves the list.
    f.Picker->CBzer->setChecked(true);
    ScriptLineEditor("6,5");
    f.Picker->Esz->setText("A1");
    f.Picker->ApplySearch();
    f.OpenLineFromGoods();
    EXPECT_DOUBLE_EQ(Stan("A1", "1"), 0);
    EXPECT_EQ(f.Picker->Model->RowOfId("T.A1.1", f.Picker->Model->rowCount()), -1);
    TestUi().Answer({mrYes});
    f.BkonClick();
}

TEST_P(WarehouseScreens, GoodsIssuePricesComeFromTheLevelInTheDocumentsCurrency) {
    ASSERT_EQ(UpdateRows("towary", {{"CN3", 45.0}, {"Wal", QString("PLN")}}, "Kod = ?", {QString("A1")}), 1);
    TFdWZAdd f;
    f.OpenMode = "N";
    f.show();
    f.CBrc->setCurrentIndex(2);
    f.Picker->Esz->setText("A1");
    f.Picker->ApplySearch();
    ScriptLineEditor({});  // only what the line editor shows; cancelled, so nothing is written
    f.OpenLineFromGoods();
    ASSERT_EQ(shown_.size(), 8);
    EXPECT_EQ(S(shown_[2]), "45,00");
    EXPECT_EQ(S(shown_[6]), S(PriceLevel3Name + " - 45,00"));
    f.CBwal->addItem("EUR");
    f.CBwal->setCurrentText("EUR");
    f.Ekur->setText("4,5");
    f.OpenLineFromGoods();
    EXPECT_EQ(S(shown_[2]), "10,00");
    f.Ekur->setText("0");  // a rate of 0 counts as 1
    f.OpenLineFromGoods();
    EXPECT_EQ(S(shown_[2]), "45,00");
    EXPECT_EQ(Count("spec"), 0);
    EXPECT_DOUBLE_EQ(Stan("A1", "1"), 10);
    // Forints quoted for 100: 45 PLN at 4.5000 for 100 forints is 1 000 HUF.
    ASSERT_EQ(InsertRow("defs", {{"ID", QString("SW.HUF")}, {"Pole", QString("SW")},
                                 {"Nazw", QString("forint")}, {"Nazw2", QString("HUF")},
                                 {"N1", 100}, {"Pole2", QString("N")}, {"Akt", QString("T")},
                                 {"Anul", QString("N")}, {"Wers", 0}}),
              1);
    f.CBwal->addItem("HUF");
    f.CBwal->setCurrentText("HUF");
    f.Ekur->setText("4,5");
    f.OpenLineFromGoods();
    EXPECT_DOUBLE_EQ(VariantToFloat(shown_[2]), 1000);
    f.BkonClick();
}


// The goods issue's list of goods: its producer and kind filters, the price of the chosen level
// and basis in the document's currency; "kursy" takes the rate of the day with its units; F11
// saves quietly, prints with the prices chosen and keeps them as the default.
TEST_P(WarehouseScreens, GoodsIssueFiltersPricesRatesAndF11) {
    test::CreateFirmTestTables({"kursy"});
    Tdane session;
    dane = &session;
    ASSERT_TRUE(SeedDefaultDictionaries("firma")) << S(LastExecError);
    ASSERT_TRUE(EnsureDefaultCurrencies("firma")) << S(LastExecError);
    ASSERT_TRUE(SaveCurrency("HUF", "forint", 100, false)) << S(LastExecError);
    ASSERT_TRUE(StoreMidRate("HUF", 1.0366, DateToStoredText(QDate::currentDate()), "001/A/NBP"))
        << S(LastExecError);
    ASSERT_EQ(InsertRow("defs", {{"ID", QString("PR.ACME")}, {"Pole", QString("PR")}, {"Nazw", QString("ACME")},
                                 {"Akt", QString("T")}, {"Anul", QString("N")}, {"Wers", 0}}),
              1);
    ASSERT_TRUE(session.LoadSettings());
    ASSERT_EQ(UpdateRows("towary", {{"Pr", QString("ACME")}}, "Kod = ?", {QString("A1")}), 1);
    ASSERT_EQ(InsertRow("towary", {{"ID", QString("T.U1.1")}, {"Kod", QString("U1")}, {"Mag", QString("1")},
                                   {"Nazw", QString("Usługa")}, {"TU", QString("U")}, {"CN1", 100.0},
                                   {"CB1", 123.0}, {"Akt", QString("N")}, {"Anul", QString("N")}, {"Wers", 0}}),
              1);
    TFdWZAdd f;
    f.OpenMode = "N";
    f.show();
    const auto codes = [&] {
        f.Picker->ApplySearch();
        QStringList out;
        for (int r = 0; r < f.Picker->Model->rowCount(); ++r) out << f.Picker->Model->Row(r).Str("Kod");
        return out;
    };
    EXPECT_EQ(codes(), (QStringList{"A1", "C1", "U1"}));
    ASSERT_FALSE(f.Picker->CBTU->isHidden());
    f.Picker->CBTU->setCurrentIndex(2);
    EXPECT_EQ(codes(), QStringList{"U1"});
    f.Picker->CBTU->setCurrentIndex(1);
    EXPECT_EQ(codes(), (QStringList{"A1", "C1"}));
    f.Picker->CBTU->setCurrentIndex(0);
    ASSERT_GE(f.Picker->CBpr->findText("ACME"), 0) << "the producers of the dictionary";
    f.Picker->CBpr->setCurrentText("ACME");
    EXPECT_EQ(codes(), QStringList{"A1"});
    f.Picker->CBpr->setCurrentIndex(0);
    // The "Cena" column: level 1 net, then gross.
    const auto price = [&](const QString& kod) {
        f.Picker->ApplySearch();
        for (int r = 0; r < f.Picker->Model->rowCount(); ++r)
            if (f.Picker->Model->Row(r).Str("Kod") == kod)
                return f.Picker->Model->data(f.Picker->Model->index(r, 1)).toString();
        return QString();
    };
    EXPECT_EQ(S(f.Picker->Model->headerData(1, Qt::Horizontal).toString()), "Cena");
    EXPECT_EQ(S(price("U1")), "100,00");
    f.CBNB->setCurrentIndex(1);
    EXPECT_EQ(S(price("U1")), "123,00");
    f.CBNB->setCurrentIndex(0);

    // "kursy": the forint's rate of the day, quoted for 100: 100 PLN is 9 646,92 HUF.
    f.CBwal->setCurrentIndex(f.CBwal->findText("HUF"));
    TFwal* wal = EnsureFwal();
    ASSERT_TRUE(wal);
    TestUi().modalHandlers["TFwal"] = [&](QDialog*) {
        wal->LVk->Click("W", 0);
        return wal->result();
    };
    f.HLkurAnchorClick();
    EXPECT_EQ(S(f.Ekur->text()), "1,0366");
    EXPECT_EQ(S(price("U1")), S(FormatAmount(9646.92)));

    // F11: saved, printed with the prices chosen, which are kept; the form stays open.
    f.Ealias->setText("KLIENT");
    AddLine(f, "A1", "2");
    f.CBzc->setCurrentIndex(3);
    QKeyEvent f11(QEvent::KeyPress, Qt::Key_F11, Qt::NoModifier);
    QApplication::sendEvent(&f, &f11);
    EXPECT_EQ(Count("dok", "Akt = 'T' AND Typ = 'WZ'"), 1);
    EXPECT_EQ(printed_, QStringList{"WZ:" + f.Doc.ID});
    EXPECT_EQ(S(Settings().Text("CENWZ", "0")), "3");
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(S(f.OpenMode), "E");
    EXPECT_EQ(QueryValue("SELECT Przel FROM " + Tab("dok") + " WHERE ID = ?", {f.Doc.ID}).toInt(), 100);
    TestUi().Answer({mrYes});
    f.BkonClick();
    TestUi().modalHandlers.remove("TFwal");
    DestroyForms();
    dane = nullptr;
}

TEST_P(WarehouseScreens, AClientFoundByAliasFillsTheIssuesClientDiscountAndLevel) {
    ASSERT_EQ(InsertRow("klienci", {{"ID", "K.7"}, {"Alias", QString("ZEBY")}, {"Nazw", QString("Zęby")},
                                    {"Nazw2", QString("Sp. j.")}, {"Mias", QString("Kraków")}, {"Rab", 5.0},
                                    {"Cen", 3}, {"AdrD", QString("Rampa 2")}, {"Anul", QString("N")}, {"Wers", 0}}),
              1);
    TFdWZAdd f;
    f.OpenMode = "N";
    f.show();
    EXPECT_FALSE(f.LookupClient("NIKT", false));
    EXPECT_TRUE(f.En->text().isEmpty());
    ASSERT_TRUE(f.LookupClient("ZEBY", false));
    EXPECT_EQ(S(f.En->text()), "Zęby Sp. j.");
    EXPECT_EQ(S(f.Em->text()), "Kraków");
    EXPECT_EQ(S(f.Ma->text()), "Rampa 2");
    EXPECT_EQ(S(f.Erabk->text()), "5,00");
    EXPECT_EQ(f.CBrc->currentIndex(), 2);
    ASSERT_TRUE(f.LookupClient("K.7", true));
    EXPECT_EQ(S(f.Ealias->text()), "ZEBY");
    f.BkonClick();
}

// The price history holds the newest ten lines of the goods of the sales kinds (those beginning
// with V, E, R or B, receipts and goods issues; not internal issues, cancelled lines nor a line
// without its number), as the statement matching the kinds by their first letter reads them, of
// every buyer or of the issue's client only ("Tylko u tego nabywcy"), and the client's newest
// price beside it.
TEST_P(WarehouseScreens, ThePriceHistoryHoldsTheSalesKindsNewestFirst) {
    const QStringList kinds{"V",   "VAT", "VRR", "VZA", "E",   "EXP", "R",   "RW",  "RMA", "RZA",
                            "B",   "BX",  "PAR", "PA",  "PARX", "WZ", "WZK", "W",   "PZ",  "U",
                            "A",   "F",   "S",   "C",   "K",   "KV",  "D",   "Z",   "ZV",  "VAT"};
    int n = 0;
    for (const QString& typ : kinds) {
        ++n;
        // Every fifth line of a kind shown is cancelled or without its number.
        const bool cancelled = n % 10 == 5, unnumbered = n % 10 == 0;
        ASSERT_EQ(InsertRow("spec", {{"ID", QString("H%1").arg(n)}, {"Kod", QString("A1")}, {"Typ", typ},
                                     {"NrR", unnumbered ? QString("$") : QString("%1 %2").arg(typ).arg(n)},
                                     {"Alias", QString("K%1").arg(n % 3)},
                                     {"Data", QDate(2024, 1, 1).addDays(n * 3).toString("yyyyMMdd")},
                                     {"CN", 10.0 + n}, {"CB", (10.0 + n) * 1.23}, {"Akt", QString("T")},
                                     {"Anul", cancelled ? QString("T") : QString("N")}, {"Wers", 0}}),
                  1);
    }
    ASSERT_EQ(InsertRow("spec", {{"ID", QString("H-other")}, {"Kod", QString("C1")}, {"Typ", QString("VAT")},
                                 {"NrR", QString("FV 1")}, {"Alias", QString("K1")}, {"Data", QString("20250101")},
                                 {"CN", 99.0}, {"CB", 121.77}, {"Akt", QString("T")}, {"Anul", QString("N")},
                                 {"Wers", 0}}),
              1);
    TFdWZAdd f;
    f.OpenMode = "N";
    f.show();
    f.Ealias->setText("K1");
    for (const bool onlyClient : {false, true}) {
        SCOPED_TRACE(onlyClient ? "the client's" : "every buyer's");
        QString sql = "SELECT TOP 10 NrR, Alias, Data, CN FROM " + Tab("spec") +
                      " WHERE Kod = ? AND Anul <> ? AND (Typ LIKE ? OR Typ LIKE ? OR Typ LIKE ? OR "
                      "Typ LIKE ? OR Typ = ? OR Typ = ?) AND Typ <> ? AND NrR <> ?";
        QVariantList params{QString("A1"), QString("T"),   QString("V%"), QString("E%"), QString("R%"),
                            QString("B%"), QString("PAR"), QString("WZ"), QString("RW"), QString("$")};
        if (onlyClient) {
            sql += " AND Alias = ?";
            params << QString("K1");
        }
        QStringList expected;
        QString clientPrice;
        TDataSet plain;
        ASSERT_TRUE(OpenQuery(plain, sql + " ORDER BY Data DESC", params));
        for (; !plain.Eof(); plain.Next()) {
            expected << plain.Str("NrR") + "  " + plain.Str("Alias") + " | "
                     << StoredDateToLongText(plain.Str("Data")) + " | " + FormatAmount(plain.Float("CN"));
            if (clientPrice.isEmpty() && plain.Str("Alias") == "K1") clientPrice = FormatAmount(plain.Float("CN"));
        }
        ASSERT_EQ(expected.size(), onlyClient ? 10 : 20);
        QStringList history;
        QString shownClientPrice;
        TestUi().modalHandlers["TFpozAdd"] = [&](QDialog* d) {
            auto* ed = qobject_cast<TFpozAdd*>(d);
            if (ed->CBtnk->isChecked() != onlyClient) {
                ed->CBtnk->setChecked(onlyClient);
                ed->CBhcClick();
            }
            for (int r = 0; r < ed->History->rowCount(); ++r)
                history << ed->History->item(r, 0)->text() + " | " + ed->History->item(r, 1)->text();
            shownClientPrice = ed->STckli->text();
            return int(mrCancel);
        };
        f.Picker->Esz->setText("A1");
        f.Picker->ApplySearch();
        f.OpenLineFromGoods();
        EXPECT_EQ(history, expected);
        EXPECT_EQ(S(shownClientPrice), S(clientPrice));
    }
    f.BkonClick();
}

// The line dialog shown again for goods it showed before shows on the screen what a dialog made
// anew shows for them, though the widgets that look as they did are copied from kept pictures:
// goods with a history of texts wrapped in their cells, other goods between, the same goods twice
// more.
// Where two pictures of a window differ ("" when they are the same size and alike).
QString DifferingBox(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return "sizes differ";
    QRect box;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) box |= QRect(x, y, 1, 1);
    return box.isNull() ? QString() : QString("%1,%2 %3x%4").arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height());
}
TEST_P(WarehouseScreens, TheLineDialogShownAgainShowsWhatADialogMadeAnewShows) {
    if (GetParam() != test::Engine::SQLite) GTEST_SKIP() << "the screen once is enough";
    InsertLongSalesOfA1();
    if (HasFatalFailure()) return;
    TFdWZAdd f;
    f.OpenMode = "N";
    f.show();
    // What the screen shows of the dialog for the goods; the line is left by Esc.
    auto shown = [&](const QString& kod) {
        QImage screen;
        TestUi().modalHandlers["TFpozAdd"] = [&](QDialog* d) {
            d->show();
            // The issue's window is the active one (the offscreen screens leave a window shown
            // again inactive, a window shown the first time active).
            f.activateWindow();
            for (int i = 0; i < 4; ++i) QApplication::processEvents();
            screen = d->screen()->grabWindow(d->winId()).toImage().convertToFormat(QImage::Format_RGB32);
            static_cast<TFpozAdd*>(d)->BkonClick();
            return d->result();
        };
        f.Picker->Esz->setText(kod);
        f.Picker->ApplySearch();
        f.OpenLineFromGoods();
        return screen;
    };
    QList<QImage> again;
    for (const char* kod : {"A1", "C1", "A1", "A1"}) {
        const QImage screen = shown(kod);
        if (QString(kod) == "A1") again << screen;
    }
    DestroyForms();
    const QImage anew = shown("A1");
    ASSERT_FALSE(anew.isNull());
    ASSERT_EQ(again.size(), 3);
    for (int i = 0; i < again.size(); ++i)
        EXPECT_EQ(S(DifferingBox(again[i], anew)), "") << "showing " << i + 1 << " of the goods";
    // The issue's window after a line taken from the goods list (its stock cell drawn again)
    // shows what painting it whole shows.
    AddLine(f, "A1", "2");
    ASSERT_EQ(f.Lines.size(), 1);
    for (int i = 0; i < 4; ++i) QApplication::processEvents();
    const QImage window = f.screen()->grabWindow(f.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(S(DifferingBox(window, f.grab().toImage().convertToFormat(QImage::Format_RGB32))), "");
    TestUi().Answer({mrYes});
    f.BkonClick();
}

// The line dialog shown for the same goods in turn active and inactive (the issue's window the
// active one, as when the dialog is shown before the window manager hands it the focus) shows at
// every showing what a dialog made anew shows in that state, and from the fourth showing in each
// state on none of its widgets watched for kept pictures paints itself but the one with the focus
// (the widgets of the tab page get their pictures over the tabs' pictures of both looks, drawn the
// showings before): the pictures of both looks are kept and copied.
TEST_P(WarehouseScreens, TheLineDialogShownInTurnActiveAndInactiveIsCopiedInBoth) {
    if (GetParam() != test::Engine::SQLite) GTEST_SKIP() << "the screen once is enough";
    InsertLongSalesOfA1();
    if (HasFatalFailure()) return;
    TFdWZAdd f;
    f.OpenMode = "N";
    f.show();
    // The paints of the watched widgets that reach the widget (its own paint, or its drawing into
    // a picture): seen after the kept pictures' filter, which takes the copied ones.
    struct Reached : QObject {
        QSet<QObject*> painted;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Paint) painted.insert(o);
            return false;
        }
    } reached;
    auto watchReached = [&](TFpozAdd* d) {
        QObject* looks = nullptr;
        for (QObject* c : d->children())
            if (dynamic_cast<TKeptLooks*>(c)) looks = c;
        if (!looks) return;
        // The widget laid over the dialog for a showing's paint (a mouse never reaches it) is
        // not one of them.
        QList<QWidget*> watched;
        for (QWidget* w : d->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!w->testAttribute(Qt::WA_TransparentForMouseEvents)) watched << w;
        watched << d->PageCen->tabBar();
        for (int i = 0; i < d->PageCen->count(); ++i)
            watched << d->PageCen->widget(i)->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        for (QWidget* w : watched) {
            w->removeEventFilter(looks);
            w->installEventFilter(&reached);
            w->installEventFilter(looks);
        }
    };
    TFpozAdd* watchedDialog = nullptr;
    // What the screen shows of the dialog for the goods shown active or not, and its watched
    // widgets painted; the line is left by Esc.
    auto shown = [&](bool active, QStringList* painted) {
        QImage screen;
        TestUi().modalHandlers["TFpozAdd"] = [&](QDialog* d) {
            auto* ed = static_cast<TFpozAdd*>(d);
            if (painted && watchedDialog != ed) {
                watchReached(ed);
                watchedDialog = ed;
            }
            reached.painted.clear();
            d->show();
            if (active)
                d->activateWindow();
            else
                f.activateWindow();
            for (int i = 0; i < 4; ++i) QApplication::processEvents();
            EXPECT_EQ(d->isActiveWindow(), active);
            screen = d->screen()->grabWindow(d->winId()).toImage().convertToFormat(
                QImage::Format_RGB32);
            // The field with the focus paints itself at every showing, its text selected or not
            // as the showing left it: it is left out of the comparison.
            if (QWidget* focus = d->focusWidget())
                QPainter(&screen).fillRect(QRect(focus->mapTo(d, QPoint()), focus->size()),
                                           Qt::black);
            if (painted)
                for (QObject* o : reached.painted)
                    if (o != d->focusWidget())
                        *painted << o->objectName() + ":" + o->metaObject()->className();
            ed->BkonClick();
            return d->result();
        };
        f.Picker->Esz->setText("A1");
        f.Picker->ApplySearch();
        f.OpenLineFromGoods();
        return screen;
    };
    QList<QImage> screens;
    QList<QStringList> painted;
    for (int i = 0; i < 10; ++i) {
        painted << QStringList();
        screens << shown(i % 2 == 0, &painted.last());
    }
    for (int i = 6; i < 10; ++i) {
        painted[i].sort();
        EXPECT_EQ(S(painted[i].join(" ")), "") << "showing " << i + 1;
    }
    QImage anew[2];
    for (const bool active : {true, false}) {
        DestroyForms();
        anew[active] = shown(active, nullptr);
        ASSERT_FALSE(anew[active].isNull());
    }
    for (int i = 0; i < screens.size(); ++i)
        EXPECT_EQ(S(DifferingBox(screens[i], anew[i % 2 == 0])), "") << "showing " << i + 1;
    f.BkonClick();
}

// The line dialog of an issue window shown for goods and left by Esc: what the screen shows of it
// (the field with the focus blacked out: it paints itself at every showing, its text selected or
// not as the showing left it) and the widgets that received a paint of their own at the showing
// (any of them, at any depth, but the widget laid over the dialog for a showing's paint), watched
// when asked. What `with` does runs once the showing is painted, before the Esc.
class TShownLineDialog final : public QObject {
public:
    explicit TShownLineDialog(TFdWZAdd& window) : window_(window) {}
    QImage Show(const QString& kod, bool watch, const std::function<void(TFpozAdd*)>& with = {}) {
        QImage screen;
        TestUi().modalHandlers["TFpozAdd"] = [&](QDialog* d) {
            auto* ed = static_cast<TFpozAdd*>(d);
            if (watch && watched_ != ed) {
                for (QWidget* w : ed->findChildren<QWidget*>())
                    if (!w->testAttribute(Qt::WA_TransparentForMouseEvents)) w->installEventFilter(this);
                watched_ = ed;
            }
            painted.clear();
            d->show();
            // The issue's window is the active one (the offscreen screens leave a window shown
            // again inactive, a window shown the first time active).
            window_.activateWindow();
            for (int i = 0; i < 4; ++i) QApplication::processEvents();
            screen = d->screen()->grabWindow(d->winId()).toImage().convertToFormat(
                QImage::Format_RGB32);
            if (QWidget* focus = d->focusWidget())
                QPainter(&screen).fillRect(QRect(focus->mapTo(d, QPoint()), focus->size()),
                                           Qt::black);
            if (with) with(ed);
            ed->BkonClick();
            return d->result();
        };
        window_.Picker->Esz->setText(kod);
        window_.Picker->ApplySearch();
        window_.OpenLineFromGoods();
        return screen;
    }
    QSet<QObject*> painted;  // at the last showing watched

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint) painted.insert(o);
        return false;
    }

private:
    TFdWZAdd& window_;
    TFpozAdd* watched_ = nullptr;
};

// The line dialog shown again for each line shows what a dialog made anew shows for the line (a
// goods with a long price history, one with none, after a quantity typed and left by Esc), and
// from the third showing on none of its widgets receives a paint of its own but the one with the
// focus, those whose look is new and the grids' viewports (their cells): the others, the tabs'
// scroll arrows and the tabs under them too, look as they did and are painted from their pictures
// in one go.
TEST_P(WarehouseScreens, TheLineDialogShownAgainPaintsItsUnchangedWidgetsInOneGo) {
    if (GetParam() != test::Engine::SQLite) GTEST_SKIP() << "the screen once is enough";
    InsertLongSalesOfA1();
    if (HasFatalFailure()) return;
    TFdWZAdd f;
    f.OpenMode = "N";
    f.show();
    TShownLineDialog dialog(f);
    // What the screen shows of the dialog for the goods (the quantity typed in it before Esc
    // when given) and the widgets painted but the one with the focus and those in it.
    auto shown = [&](const QString& kod, const QString& typed, QStringList* painted) {
        return dialog.Show(kod, painted, [&](TFpozAdd* ed) {
            QWidget* focus = ed->focusWidget();
            if (painted)
                for (QObject* o : dialog.painted) {
                    auto* w = static_cast<QWidget*>(o);
                    if (!focus || (w != focus && !focus->isAncestorOf(w)))
                        *painted << w->objectName() + ":" + w->metaObject()->className();
                }
            // The quantity has the focus, and the keys typed reach it.
            EXPECT_EQ(focus, ed->Ei);
            if (!typed.isEmpty()) {
                ed->Ei->selectAll();
                for (const QChar c : typed) {
                    QKeyEvent key(QEvent::KeyPress, Qt::Key_0 + c.digitValue(), Qt::NoModifier, c);
                    QApplication::sendEvent(focus, &key);
                }
                QApplication::processEvents();
                EXPECT_EQ(S(ed->Ei->text()), S(typed));
            }
        });
    };
    struct Showing {
        const char* kod;
        const char* typed;
    };
    const QList<Showing> showings{{"A1", ""},  {"A1", ""}, {"A1", "5"}, {"A1", ""}, {"C1", ""},
                                  {"C1", "7"}, {"C1", ""}, {"A1", ""},  {"C1", ""}};
    QList<QImage> screens;
    QList<QStringList> painted;
    for (const Showing& s : showings) {
        painted << QStringList();
        screens << shown(s.kod, s.typed, &painted.last());
    }
    QHash<QString, QImage> anew;
    for (const char* kod : {"A1", "C1"}) {
        DestroyForms();
        anew[kod] = shown(kod, "", nullptr);
        ASSERT_FALSE(anew[kod].isNull());
    }
    for (int i = 0; i < showings.size(); ++i) {
        SCOPED_TRACE(QString("showing %1 of %2").arg(i + 1).arg(showings[i].kod).toStdString());
        EXPECT_EQ(S(DifferingBox(screens[i], anew[showings[i].kod])), "");
        if (i < 2) continue;
        painted[i].sort();
        // The code's field shows another goods' code the first two showings of the other goods
        // (the looks of the dialog shown and then left inactive).
        const QString code = i == 4 || i == 5 ? "Ekod:QLineEdit " : "";
        EXPECT_EQ(S(painted[i].join(" ")),
                  S(code + "qt_scrollarea_viewport:QWidget qt_scrollarea_viewport:QWidget"));
    }
    f.BkonClick();
}

// The line dialog shown again for the same goods lays itself out at its first showings only: from
// the third on no layout request reaches it (its side pages' tabs, found as they were placed, ask
// for none), and it shows what a dialog made anew shows. A page of the tabs grown while the dialog
// is hidden (a wider button on a page not shown) has it laid out again at its next showing: its
// widgets stand where laying it out afresh puts them.
TEST_P(WarehouseScreens, TheLineDialogShownAgainIsLaidOutAgainOnlyForTabsOfOtherSizes) {
    if (GetParam() != test::Engine::SQLite) GTEST_SKIP() << "the screen once is enough";
    TFdWZAdd f;
    f.OpenMode = "N";
    f.show();
    TShownLineDialog dialog(f);
    struct Requests : QObject {
        int n = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::LayoutRequest) ++n;
            return false;
        }
    } requests;
    auto* ed = EnsureForm<TFpozAdd>();
    ed->installEventFilter(&requests);
    // Where the dialog's widgets stand.
    auto places = [](TFpozAdd* d) {
        QStringList p;
        for (QWidget* w : d->findChildren<QWidget*>())
            p << w->objectName() + " " + QString::number(w->x()) + "," + QString::number(w->y()) +
                     " " + QString::number(w->width()) + "x" + QString::number(w->height());
        return p;
    };
    // The widgets the dialog laid out afresh moves, after the widened page's showing is painted.
    QStringList moved;
    auto laidAfresh = [&](TFpozAdd* d) {
        const QStringList shown = places(d);
        d->layout()->invalidate();
        d->layout()->activate();
        // The request the invalidation posted is this one's, not the next showing's.
        QCoreApplication::sendPostedEvents(d, QEvent::LayoutRequest);
        const QStringList afresh = places(d);
        moved.clear();
        for (int i = 0; i < afresh.size(); ++i)
            if (afresh[i] != shown.value(i)) moved << shown.value(i) + " -> " + afresh[i];
    };
    QList<QImage> screens;
    QList<int> requested;
    for (int i = 0; i < 5; ++i) {
        if (i == 4) ed->Dodwyl->setText(QString("<-  Dodaj informację o kursie do nazwy").repeated(2));
        requests.n = 0;
        screens << dialog.Show("A1", false, i == 4 ? laidAfresh : std::function<void(TFpozAdd*)>());
        requested << requests.n;
    }
    ed->removeEventFilter(&requests);
    EXPECT_EQ(requested[2], 0);
    EXPECT_EQ(requested[3], 0);
    EXPECT_GT(requested[4], 0);
    EXPECT_EQ(S(moved.join("; ")), "") << "the widened page";
    DestroyForms();
    const QImage anew = dialog.Show("A1", false);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(S(DifferingBox(screens[i], anew)), "") << "showing " << i + 1;
    f.BkonClick();
}

// The line dialog shown for goods whose price history overflows its grid shows what a dialog made
// anew shows for them, and from the third showing on the history's scroll bar is copied with the
// widgets that look as they did (it does not paint itself) while the goods stay the same, again
// from the second showing after goods without a history hid it (the grid laid out for their rows
// before the showing's paint); the other goods' showings as a dialog's made anew.
TEST_P(WarehouseScreens, TheLineDialogCopiesTheScrollBarOfALongPriceHistory) {
    if (GetParam() != test::Engine::SQLite) GTEST_SKIP() << "the screen once is enough";
    ASSERT_EQ(InsertRow("towary", {{"ID", QString("T.E1.1")}, {"Kod", QString("E1")}, {"Mag", QString("1")},
                                   {"Nazw", QString("Towar E1")}, {"TU", QString("T")}, {"JM", QString("szt")},
                                   {"NVat", QString("23%")}, {"Vat", 23.0}, {"STAN", 10.0}, {"BO", 10.0},
                                   {"PZ", 0.0}, {"RO", 0.0}, {"Cz", 4.0}, {"CN1", 10.0}, {"CB1", 12.3},
                                   {"Akt", QString("N")}, {"Anul", QString("N")}, {"Wers", 0}}),
              1);
    for (int n = 1; n <= 10; ++n)
        ASSERT_EQ(InsertRow("spec", {{"ID", QString("E%1").arg(n)}, {"Kod", QString("E1")}, {"Typ", QString("VAT")},
                                     {"NrR", QString("FV/%1").arg(n)}, {"Alias", QString("K%1").arg(n)},
                                     {"Data", QDate(2024, 2, 1).addDays(n).toString("yyyyMMdd")},
                                     {"CN", 10.0 + n}, {"CB", (10.0 + n) * 1.23}, {"Akt", QString("T")},
                                     {"Anul", QString("N")}, {"Wers", 0}}),
                  1);
    TFdWZAdd f;
    f.OpenMode = "N";
    f.show();
    TShownLineDialog dialog(f);
    bool scrolls = false;
    // What the screen shows of the dialog for the goods, and whether its scroll bar painted
    // itself.
    auto shown = [&](const QString& kod, bool* barPainted) {
        return dialog.Show(kod, barPainted, [&](TFpozAdd* ed) {
            scrolls = ed->SG->verticalScrollBar()->isVisible();
            if (barPainted) *barPainted = dialog.painted.contains(ed->SG->verticalScrollBar());
        });
    };
    const QStringList showings{"E1", "E1", "E1", "E1", "C1", "E1", "E1"};
    QList<QImage> screens;
    QList<bool> barPainted, scrolled;
    for (const QString& kod : showings) {
        barPainted << false;
        screens << shown(kod, &barPainted.last());
        scrolled << scrolls;
    }
    QHash<QString, QImage> anew;
    for (const char* kod : {"E1", "C1"}) {
        DestroyForms();
        anew[kod] = shown(kod, nullptr);
        ASSERT_FALSE(anew[kod].isNull());
    }
    for (int i = 0; i < showings.size(); ++i) {
        SCOPED_TRACE(QString("showing %1 of %2").arg(i + 1).arg(showings[i]).toStdString());
        EXPECT_EQ(S(DifferingBox(screens[i], anew[showings[i]])), "");
        EXPECT_EQ(scrolled[i], showings[i] == "E1");
        if (i >= 2 && showings[i] == "E1" && showings[i - 1] == "E1") EXPECT_FALSE(barPainted[i]);
    }
    f.BkonClick();
}

// The goods list's cards (the code over the name) and the price history's cells (a long number
// and buyer wrapped and cut in its cell), each laid out once and kept, are every pixel the style's
// own paint of them: the list after each search (its first row selected), the history of goods
// with such sales, of goods without, and of the first goods again.
TEST_P(WarehouseScreens, TheGoodsListAndThePriceHistoryPaintTheirCellsAsTheStyleDoes) {
    if (GetParam() != test::Engine::SQLite) GTEST_SKIP() << "the screen once is enough";
    InsertLongSalesOfA1();
    if (HasFatalFailure()) return;
    // The grid's cells painted by the program, painted again (from what it kept), and by the
    // style's own delegate; "" when all three are alike.
    auto differing = [](QTableView* grid) {
        const QImage own = grid->viewport()->grab().toImage();
        const QImage again = grid->viewport()->grab().toImage();
        QAbstractItemDelegate* kept = grid->itemDelegate();
        QStyledItemDelegate style;
        grid->setItemDelegate(&style);
        const QImage styles = grid->viewport()->grab().toImage();
        grid->setItemDelegate(kept);
        const QString first = DifferingBox(own, styles), second = DifferingBox(again, styles);
        return first.isEmpty() && second.isEmpty() ? QString() : first + " / " + second;
    };
    TFdWZAdd f;
    f.OpenMode = "N";
    f.show();
    QString history;
    TestUi().modalHandlers["TFpozAdd"] = [&](QDialog* d) {
        d->show();
        for (int i = 0; i < 4; ++i) QApplication::processEvents();
        auto* ed = static_cast<TFpozAdd*>(d);
        history = differing(ed->SG);
        ed->BkonClick();
        return d->result();
    };
    for (const char* kod : {"", "A1", "C1", "A1"}) {
        SCOPED_TRACE(kod);
        f.Picker->Esz->setText(kod);
        f.Picker->ApplySearch();
        QApplication::processEvents();
        ASSERT_TRUE(f.Picker->HasCurrent());
        EXPECT_EQ(S(differing(f.Picker->DBG)), "") << "the goods list";
        history = "not shown";
        f.OpenLineFromGoods();
        EXPECT_EQ(S(history), "") << "the price history";
    }
    f.BkonClick();
}

// A search of the goods list replaces the cards listed: the first card found is the current one
// and in sight, wherever the list stood (scrolled to its foot, another card current), the list's
// column titles are not painted again (the first card current before), and the window shows what
// painting it whole shows.
TEST_P(WarehouseScreens, ASearchOfTheGoodsListShowsItsFirstCardAndKeepsTheTitles) {
    if (GetParam() != test::Engine::SQLite) GTEST_SKIP() << "the screen once is enough";
    for (int n = 1; n <= 40; ++n)
        ASSERT_EQ(InsertRow("towary", {{"ID", QString("T.B%1").arg(n)}, {"Kod", QString("B%1").arg(n, 2, 10, QChar('0'))},
                                       {"Mag", QString("1")}, {"Nazw", QString("Towar B%1").arg(n)},
                                       {"TU", QString("T")}, {"STAN", double(n)}, {"CN1", 1.0 + n},
                                       {"Akt", QString("N")}, {"Anul", QString("N")}, {"Wers", 0}}),
                  1);
    TFdWZAdd f;
    f.OpenMode = "N";
    f.show();
    QTableView* grid = f.Picker->DBG;
    struct Titles : QObject {
        int painted = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++painted;
            return false;
        }
    } titles;
    grid->horizontalHeader()->viewport()->installEventFilter(&titles);
    // Another card current before the search, or the first one left current by the search before
    // and as many cards as fill the list (the titles then have neither a selection of theirs nor
    // a width to show anew).
    const struct {
        const char* kod;
        bool another;
    } searches[] = {{"B", true}, {"B3", true}, {"", true}, {"B", false}, {"", false}};
    for (const auto& [kod, another] : searches) {
        SCOPED_TRACE(kod);
        if (another) grid->selectRow(std::min(7, f.Picker->Model->rowCount() - 1));
        grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
        for (int i = 0; i < 4; ++i) QApplication::processEvents();
        titles.painted = 0;
        f.Picker->Esz->setText(kod);
        f.Picker->ApplySearch();
        for (int i = 0; i < 4; ++i) QApplication::processEvents();
        ASSERT_GT(f.Picker->Model->rowCount(), 0);
        EXPECT_EQ(grid->currentIndex().row(), 0);
        EXPECT_EQ(grid->selectionModel()->selectedRows().size(), 1);
        EXPECT_TRUE(grid->selectionModel()->isRowSelected(0, {}));
        EXPECT_EQ(grid->verticalScrollBar()->value(), 0);
        if (!another) EXPECT_EQ(titles.painted, 0);
        const QImage window =
            f.screen()->grabWindow(f.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(S(DifferingBox(window, f.grab().toImage().convertToFormat(QImage::Format_RGB32))), "");
    }
    grid->horizontalHeader()->viewport()->removeEventFilter(&titles);
    f.BkonClick();
}

// Each line of an issue through the line dialog in a real modal loop, left by F12 or Esc: the
// dialog comes back with its result, the line written or not, and it keeps its window from one
// showing to the next (hidden, not closed, it is not made again for every line).
TEST_P(WarehouseScreens, TheLineDialogKeepsItsWindowFromLineToLine) {
    if (GetParam() != test::Engine::SQLite) GTEST_SKIP() << "the screen once is enough";
    TFdWZAdd f;
    f.OpenMode = "N";
    f.show();
    struct Showing {
        QString kod, qty;  // no quantity: left by Esc
        int result;
    };
    const QList<Showing> showings{{"A1", "2", mrOk}, {"C1", {}, QDialog::Rejected}, {"A1", "1", mrOk}};
    QList<WId> windows;
    QList<int> results, finished;
    int accepted = 0, rejected = 0;
    TFpozAdd* line = EnsureForm<TFpozAdd>();
    ASSERT_TRUE(line);
    QObject::connect(line, &QDialog::finished, line, [&](int r) { finished << r; });
    QObject::connect(line, &QDialog::accepted, line, [&] { ++accepted; });
    QObject::connect(line, &QDialog::rejected, line, [&] { ++rejected; });
    for (const Showing& s : showings) {
        SCOPED_TRACE(S(s.kod + " " + s.qty));
        TestUi().modalHandlers["TFpozAdd"] = [&](QDialog* d) {
            auto* ed = static_cast<TFpozAdd*>(d);
            QTimer::singleShot(0, ed, [&, ed] {
                windows << ed->winId();
                if (!s.qty.isEmpty()) ed->Ei->setText(s.qty);
                QKeyEvent key(QEvent::KeyPress, s.qty.isEmpty() ? Qt::Key_Escape : Qt::Key_F12,
                              Qt::NoModifier);
                QApplication::sendEvent(ed, &key);
            });
            const int r = d->exec();
            results << r;
            EXPECT_FALSE(d->isVisible());
            return r;
        };
        f.Picker->Esz->setText(s.kod);
        f.Picker->ApplySearch();
        f.OpenLineFromGoods();
    }
    EXPECT_EQ(results, (QList<int>{mrOk, QDialog::Rejected, mrOk}));
    EXPECT_EQ(finished, results);
    EXPECT_EQ(accepted, 2);
    EXPECT_EQ(rejected, 1);
    ASSERT_EQ(windows.size(), 3);
    EXPECT_NE(windows[0], WId(0));
    EXPECT_EQ(windows[1], windows[0]);
    EXPECT_EQ(windows[2], windows[0]);
    ASSERT_EQ(f.Lines.size(), 2);
    EXPECT_DOUBLE_EQ(Stan("A1", "1"), 7);
    EXPECT_DOUBLE_EQ(Stan("C1", "1"), 10);
    TestUi().Answer({mrYes});
    f.BkonClick();
}


// A line of a goods issue fills the line dialog's fields once each, from the last line's texts to
// the goods' (a field whose text stays the same does not change), and the user then works them as
// a dialog filled afresh: nothing to undo (Ctrl+Z keeps the goods' price), a quantity typed over
// the selected one replaces it, F12 writes the line as shown.
TEST_P(WarehouseScreens, ALineFillsTheLineDialogsFieldsOnceEach) {
    if (GetParam() != test::Engine::SQLite) GTEST_SKIP() << "the dialog once is enough";
    ASSERT_EQ(InsertRow("towary", {{"ID", QString("T.D1.1")}, {"Kod", QString("D1")}, {"Mag", QString("1")},
                                   {"Nazw", QString("Towar D1")}, {"TU", QString("T")}, {"JM", QString("kg")},
                                   {"NVat", QString("8%")}, {"Vat", 8.0}, {"STAN", 10.0}, {"BO", 10.0},
                                   {"PZ", 0.0}, {"RO", 0.0}, {"Cz", 6.0}, {"CN1", 20.0}, {"CB1", 21.6},
                                   {"Kat", QString("K-D1")}, {"Pkw", QString("10.11")}, {"Waga", 2.5},
                                   {"Akt", QString("N")}, {"Anul", QString("N")}, {"Wers", 0}}),
              1);
    TFdWZAdd f;
    f.OpenMode = "N";
    f.show();
    AddLine(f, "C1", "3");
    ASSERT_EQ(f.Lines.size(), 1);
    auto* ed = qobject_cast<TFpozAdd*>(ExistingForm("TFpozAdd"));
    ASSERT_TRUE(ed);
    // The texts each field takes from here on.
    QMap<QString, QStringList> taken;
    for (QLineEdit* e : ed->findChildren<QLineEdit*>())
        QObject::connect(e, &QLineEdit::textChanged, ed,
                         [&taken, e](const QString& t) { taken[e->objectName()] << t; });
    QObject::connect(ed->Mn, &QPlainTextEdit::textChanged, ed,
                     [&taken, ed] { taken["Mn"] << ed->Mn->toPlainText(); });
    struct Line {
        const char* kod;
        QMap<QString, QStringList> taken;
        QString price, undone, typed;
    };
    const QList<Line> lines{
        {"D1",
         {{"Ekod", {"D1"}}, {"Mn", {"Towar D1"}}, {"Ei", {"1"}}, {"Ec", {"20,00"}}, {"Ec0", {"20,00"}},
          {"Ecz", {"6,00"}}, {"Ez", {"6,00"}}, {"Ezn", {"6,00"}}, {"Ekat", {"K-D1"}},
          {"Epkw", {"10.11"}}, {"Ewaga", {"2,5"}}, {"Elokm", {}}},
         "20,00", "20,00", "4"},
        // Back to C1: the fields D1 filled take C1's texts, the others keep theirs.
        {"C1",
         {{"Ekod", {"C1"}}, {"Mn", {"Towar C1"}}, {"Ei", {"1"}}, {"Ec", {"10,00"}}, {"Ec0", {"10,00"}},
          {"Ecz", {"4,00"}}, {"Ez", {"4,00"}}, {"Ezn", {"4,00"}}, {"Ekat", {""}}, {"Epkw", {""}},
          {"Ewaga", {"0"}}},
         "10,00", "10,00", "2"},
    };
    for (const Line& l : lines) {
        SCOPED_TRACE(l.kod);
        taken.clear();
        QMap<QString, QStringList> filled;
        QString undone;
        TestUi().modalHandlers["TFpozAdd"] = [&](QDialog* d) {
            filled = taken;
            d->show();
            QApplication::processEvents();
            for (QLineEdit* e : {ed->Ei, ed->Ec, ed->Ec0, ed->Ez, ed->Ekod})
                EXPECT_FALSE(e->isUndoAvailable()) << S(e->objectName());
            EXPECT_FALSE(ed->Mn->document()->isUndoAvailable());
            ed->Ec->setFocus();
            QKeyEvent undo(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
            QApplication::sendEvent(ed->Ec, &undo);
            undone = ed->Ec->text();
            ed->Ei->setFocus();
            ed->Ei->selectAll();
            QKeyEvent typed(QEvent::KeyPress, Qt::Key_0 + l.typed.toInt(), Qt::NoModifier, l.typed);
            QApplication::sendEvent(ed->Ei, &typed);
            QKeyEvent f12(QEvent::KeyPress, Qt::Key_F12, Qt::NoModifier);
            QApplication::sendEvent(ed, &f12);
            return d->result();
        };
        f.Picker->Esz->setText(l.kod);
        f.Picker->ApplySearch();
        f.OpenLineFromGoods();
        for (auto it = filled.cbegin(); it != filled.cend(); ++it)
            EXPECT_LE(it->size(), 1) << S(it.key()) << ": " << S(it->join(" | "));
        for (auto it = l.taken.cbegin(); it != l.taken.cend(); ++it)
            EXPECT_EQ(S(filled.value(it.key()).join(" | ")), S(it->join(" | "))) << S(it.key());
        EXPECT_EQ(S(undone), S(l.undone));
        EXPECT_EQ(S(ed->Ei->text()), S(l.typed));
    }
    ASSERT_EQ(f.Lines.size(), 3);
    EXPECT_EQ(S(f.Lines[1].Kod + " " + FormatQuantity(f.Lines[1].il) + " " + FormatAmount(f.Lines[1].CN)),
              "D1 4 20,00");
    EXPECT_EQ(S(f.Lines[2].Kod + " " + FormatQuantity(f.Lines[2].il) + " " + FormatAmount(f.Lines[2].CN)),
              "C1 2 10,00");
    EXPECT_DOUBLE_EQ(Stan("D1", "1"), 6);
    EXPECT_DOUBLE_EQ(Stan("C1", "1"), 5);
    TestUi().Answer({mrYes});
    f.BkonClick();
}

// A total laid out through its size's holder stands where a plain label of the same text stands
// and looks as it does, through texts of several widths, narrower and wider, the first set while
// the window is hidden.
TEST(SteadyLabels, StandAndLookAsPlainLabelsThroughTextsOfSeveralWidths) {
    QWidget window;
    auto* rows = new QVBoxLayout(&window);
    auto row = [&](QLabel* total, QWidget* inLayout) {
        auto* line = new QHBoxLayout;
        line->addWidget(new QLabel("Razem ilość"));
        line->addWidget(inLayout);
        line->addWidget(new QLabel("Razem wartość"));
        line->addWidget(new QPushButton("F12 - Zapisz"));
        rows->addLayout(line);
        return total;
    };
    QLabel* plain = new QLabel("0");
    row(plain, plain);
    QLabel* steady = SteadyLabel("0");
    row(steady, steady->parentWidget());
    // The first text is set while the window, laid out once, is hidden.
    window.adjustSize();
    for (const char* text : {"123 456,78", "2,00", "4,00", "1 234 567,89", "12,50", "0", "", "98 765,43"}) {
        plain->setText(text);
        steady->setText(text);
        window.show();
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
        const QRect at = steady->geometry().translated(steady->parentWidget()->pos());
        EXPECT_EQ(at.x(), plain->x()) << text;
        EXPECT_EQ(at.size(), plain->size()) << text;
        EXPECT_EQ(steady->parentWidget()->size(), steady->size()) << text;
        EXPECT_EQ(steady->grab().toImage(), plain->grab().toImage()) << text;
    }
}

// The line dialog's last price of the client, on its ground of the switch on and off, is every
// pixel a label of that ground set by a style sheet.
TEST_P(WarehouseScreens, TheClientsLastPriceLooksAsItsStyleSheetGroundPaintsIt) {
    if (GetParam() != test::Engine::SQLite) GTEST_SKIP() << "the screen once is enough";
    TFpozAdd d;
    d.show();
    d.STckli->setText("1 234,56");
    for (const bool on : {false, true, false}) {
        d.CBckli->setChecked(on);
        d.CBckliClick();
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
        QLabel sheet(d.STckli->text(), &d);
        sheet.setStyleSheet(on ? "background: #FF80FF" : "background: #E9F1FA");
        sheet.setGeometry(QRect(QPoint(0, d.height() - d.STckli->height()), d.STckli->size()));
        sheet.show();
        QApplication::processEvents();
        EXPECT_EQ(S(DifferingBox(d.STckli->grab().toImage().convertToFormat(QImage::Format_RGB32),
                                 sheet.grab().toImage().convertToFormat(QImage::Format_RGB32))),
                  "")
            << on;
    }
}

// A cell of the issue's lines grid that counts the reads of its texts.
struct CountedCell : QTableWidgetItem {
    using QTableWidgetItem::QTableWidgetItem;
    QVariant data(int role) const override {
        ++reads;
        return QTableWidgetItem::data(role);
    }
    static inline int reads = 0;
};

// Lines by hand added to a goods issue, one at a time: each into its own new row, the rows above
// neither read nor rewritten; after every line the grid holds, row by row, the lines as the plain
// statement reads them (code, quantity, price, ID), and the totals theirs.
TEST_P(WarehouseScreens, ALineAddedToAGoodsIssueTakesItsOwnRowAndLeavesTheOthers) {
    TFdWZAdd f;
    f.OpenMode = "N";
    f.show();
    f.hide();  // nothing painted: only the grid's own reads are counted
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        for (int r = 0; r < f.SGt->rowCount(); ++r)
            for (int c = 0; c < f.SGt->columnCount(); ++c)
                f.SGt->setItem(r, c, new CountedCell(f.SGt->Cell(r, c)));
        CountedCell::reads = 0;
        ScriptLineEditor(QString::number(n), [n](TFpozAdd* ed) {
            ed->Ekod->setText(QString("R%1").arg(n));
            ed->Mn->setPlainText(QString("Usługa %1").arg(n));
            ed->Ec->setText(QString("%1,25").arg(n));
        });
        f.OpenFreeLine();
        EXPECT_EQ(CountedCell::reads, 0);
        TDataSet ds;
        ASSERT_TRUE(OpenQuery(ds, "SELECT ID, Kod, il, CN FROM " + Tab("spec") +
                                      " WHERE Anul <> ? ORDER BY ID", {QString("T")}));
        QStringList shown, stored;
        double quantity = 0, value = 0;
        for (; !ds.Eof(); ds.Next()) {
            stored << ds.Str("Kod") + " " + FormatQuantity(ds.Float("il")) + " " +
                          FormatAmount(ds.Float("CN")) + " " + ds.Str("ID");
            quantity += ds.Float("il");
            value += ds.Float("il") * ds.Float("CN");
        }
        for (int r = 0; r < f.SGt->rowCount(); ++r)
            shown << QString("R%1").arg(r + 1) + " " + f.SGt->Cell(r, 1) + " " + f.SGt->Cell(r, 2) +
                         " " + f.SGt->Cell(r, 4);
        EXPECT_EQ(S(shown.join(" | ")), S(stored.join(" | ")));
        ASSERT_EQ(f.SGt->rowCount(), n);
        EXPECT_TRUE(f.SGt->Cell(n - 1, 0).contains(QString("R%1").arg(n)));
        EXPECT_EQ(S(f.STsu->text()), S(FormatAmount(quantity)));
        EXPECT_EQ(S(f.STwart->text()), S(FormatAmount(value)));
    }
    TestUi().Answer({mrYes});
    f.BkonClick();
}

// Lines added after the issue's lines fill their grid change its scroll bar at each line: only the
// bar is painted again (the window, the splitter, the panel and the grid's frame are not painted
// under it), and what the screen shows of the grid is every pixel the grid painted whole shows,
// and what the grid of a window made anew for the saved issue shows, painted first and again.
TEST_P(WarehouseScreens, AGoodsIssuesFullGridPaintsOnlyItsScrollBarAtALine) {
    if (GetParam() != test::Engine::SQLite) GTEST_SKIP() << "the screen once is enough";
    TFdWZAdd f;
    f.OpenMode = "N";
    f.show();
    QWidget* panel = f.SGt->parentWidget();
    const QList<QWidget*> under{&f, panel->parentWidget(), panel, f.SGt};
    struct Under : QObject {
        QWidget* window = nullptr;
        QRegion painted;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Paint)
                painted += static_cast<QPaintEvent*>(e)->region().translated(
                    static_cast<QWidget*>(o)->mapTo(window, QPoint()));
            return false;
        }
    } seen;
    seen.window = &f;
    for (QWidget* w : under) w->installEventFilter(&seen);
    QScrollBar* bar = f.SGt->verticalScrollBar();
    auto screenOf = [](QWidget* window, QWidget* w) {
        for (int i = 0; i < 4; ++i) QApplication::processEvents();
        return window->screen()->grabWindow(window->winId())
            .toImage()
            .copy(QRect(w->mapTo(window, QPoint()), w->size()))
            .convertToFormat(QImage::Format_RGB32);
    };
    int full = 0;
    for (int n = 1; n <= 30 && full < 3; ++n) {
        SCOPED_TRACE(n);
        ScriptLineEditor("1", [n](TFpozAdd* ed) {
            ed->Ekod->setText(QString("R%1").arg(n));
            ed->Ec->setText("2,00");
        });
        const bool wasShown = bar->isVisible();
        for (int i = 0; i < 4; ++i) QApplication::processEvents();
        seen.painted = QRegion();
        f.OpenFreeLine();
        const QImage screen = screenOf(&f, f.SGt);
        if (!wasShown || !bar->isVisible()) continue;
        ++full;
        EXPECT_FALSE(seen.painted.intersects(QRect(bar->mapTo(&f, QPoint()), bar->size())));
        EXPECT_EQ(S(DifferingBox(screen, f.SGt->grab().toImage().convertToFormat(QImage::Format_RGB32))), "");
    }
    ASSERT_EQ(full, 3);
    for (QWidget* w : under) w->removeEventFilter(&seen);
    const QImage last = screenOf(&f, f.SGt);
    f.Ealias->setText("KLIENT");
    ASSERT_TRUE(f.BzapClick(false));
    f.hide();
    TFdWZAdd anew;
    anew.OpenMode = "E";
    anew.DocID = f.Doc.ID;
    anew.show();
    ASSERT_EQ(anew.SGt->rowCount(), f.SGt->rowCount());
    EXPECT_EQ(S(DifferingBox(last, screenOf(&anew, anew.SGt))), "") << "first paint";
    anew.repaint();
    EXPECT_EQ(S(DifferingBox(last, screenOf(&anew, anew.SGt))), "") << "again";
    TestUi().Answer({mrYes});
    anew.BkonClick();
}

// An editor opening for a new document, and opening again as the kept window, reads the goods of
// its picker once, with its warehouse and stock filter as they are set on the way (the warehouse's
// only item added to its empty list), and lists the cards.
TEST_P(WarehouseScreens, AnEditorReadsItsPickersGoodsOnceAsItOpens) {
    const auto check = [](QDialog& editor, TGoodsPicker* picker) {
        for (int opening = 1; opening <= 2; ++opening) {
            SCOPED_TRACE(opening);
            RecordStatementRuns(true);
            editor.show();
            QApplication::processEvents();
            const QList<TRecordedStatement> runs = RecordedStatementRuns();
            RecordStatementRuns(false);
            const auto reads = std::count_if(runs.begin(), runs.end(), [](const TRecordedStatement& st) {
                return st.sql.startsWith("SELECT ID, Kod, Nazw, Kat, STAN, Rez");
            });
            EXPECT_EQ(reads, 1);
            EXPECT_EQ(S(picker->CBm->currentText()), "1");
            ASSERT_EQ(picker->Model->rowCount(), 2);
            EXPECT_EQ(S(picker->CurrentId()), "T.A1.1");
            editor.hide();
        }
    };
    const std::function<std::unique_ptr<QDialog>()> editors[] = {
        [] { return std::make_unique<TFdWZAdd>(); }, [] { return std::make_unique<TFdPWAdd>(); },
        [] { return std::make_unique<TFdRWAdd>(); }, [] { return std::make_unique<TFdMMAdd>(); }};
    for (const auto& make : editors) {
        const std::unique_ptr<QDialog> editor = make();
        SCOPED_TRACE(S(editor->metaObject()->className()));
        check(*editor, static_cast<TStockEditor*>(editor.get())->Picker);
    }
    TFkplAdd kit;
    check(kit, kit.Picker);
}

// The goods picker's search at Enter, text after text: the cards listed (those read at once and
// those counted and read as they are looked through) are the plain statement's, in its order; the
// statement, the same text with other values bound, is parsed for its count once: not again at a
// search of another text, and two texts of it (with and without a search) at most.
TEST_P(WarehouseScreens, ThePickerListsThePlainStatementsCardsAtEverySearch) {
    {
        Transaction tx;
        for (int i = 0; i < 120; ++i) {
            const QString kod = QString(i % 3 == 0 ? "ab%1" : i % 3 == 1 ? "AC%1" : "B'%1").arg(i, 3, 10, QChar('0'));
            ASSERT_EQ(InsertRow("towary", {{"ID", "T.P." + kod}, {"Kod", kod}, {"Mag", QString("1")},
                                           {"Nazw", "Towar " + kod}, {"TU", QString("T")}, {"STAN", 1.0},
                                           {"Anul", QString("N")}, {"Wers", 0}}),
                      1);
        }
        ASSERT_TRUE(tx.Commit());
    }
    TGoodsPicker picker;
    picker.resize(500, 400);
    picker.show();
    QApplication::processEvents();
    const auto listed = [&] {
        QStringList ids;
        for (int r = 0; r < picker.Model->rowCount(); ++r) ids << picker.Model->Row(r).Id();
        return ids;
    };
    const auto plain = [](const QString& text) {
        const TGoodsQuery q = GoodsPickerQuery(text, 0, "", true);
        TDataSet ds;
        EXPECT_TRUE(OpenQuery(ds, q.sql, q.params)) << S(LastExecError);
        QStringList ids;
        for (; !ds.Eof(); ds.Next()) ids << ds.Str("ID");
        return ids;
    };
    const struct {
        const char* text;
        bool again;  // its statement's text searched before
    } searches[] = {{"A", false}, {"ab", true}, {"B'", true}, {"ZZ", true},
                    {"", false},  {"ac0", true}, {"AC", true}, {"", true}};
    const qint64 first = ParsedSelectCount();
    for (const auto& search : searches) {
        SCOPED_TRACE(search.text);
        const qint64 before = ParsedSelectCount();
        picker.Esz->setText(search.text);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(picker.Esz, &enter);
        QApplication::processEvents();
        const QStringList ids = listed();
        if (search.again) EXPECT_EQ(ParsedSelectCount(), before);
        EXPECT_EQ(ids, plain(search.text));
    }
    EXPECT_LE(ParsedSelectCount() - first, 2);
}

// "zmień ilość" of a goods issue's line takes a quantity above zero, as a new line does: none (or
// one that rounds to none, which put the goods back on stock without a return) or less is refused
// with a notice and the line and the stock stay; a quantity above zero is written with its stock.
TEST_P(WarehouseScreens, AGoodsIssuesLineChangesOnlyToAQuantityAboveZero) {
    TFdWZAdd f;
    f.OpenMode = "N";
    f.show();
    ScriptLineEditor("2");
    f.Picker->Esz->setText("A1");
    f.Picker->ApplySearch();
    f.OpenLineFromGoods();
    ASSERT_EQ(f.Lines.size(), 1);
    const double stock = Stan("A1", "1");
    const struct {
        const char* typed;
        double quantity;  // of the line afterwards
        bool refused;
    } changes[] = {{"-3", 2, true}, {"0", 2, true}, {"0,0001", 2, true}, {"3", 3, false}};
    for (const auto& c : changes) {
        SCOPED_TRACE(c.typed);
        TestUi().notices.clear();
        TestUi().inputAnswers.push_back(QString(c.typed));
        f.LinkClicked("Z", 0);
        EXPECT_EQ(!TestUi().notices.isEmpty(), c.refused) << S(TestUi().notices.join(" | "));
        const QList<TStockLine> stored = LoadStockLines(f.Doc.ID, "WZ");
        ASSERT_EQ(stored.size(), 1);
        EXPECT_DOUBLE_EQ(stored[0].il, c.quantity);
        EXPECT_DOUBLE_EQ(f.Lines[0].il, c.quantity);
        EXPECT_DOUBLE_EQ(Stan("A1", "1"), stock + 2 - c.quantity);
    }
    TestUi().Answer({mrYes});
    f.BkonClick();
}

// A key typed in the picker's search goes to the field or to the window's shortcuts as a line
// edit leaves it: a character, plain, shifted or from the keypad, is typed in the field and not
// taken by a shortcut of the same key; the field's own keys (Ctrl+A selects its text) stay the
// field's; a key the field has no use for (F7, Alt with a letter) is the
// window's shortcut; a field that cannot be typed in leaves even a character to the window.
TEST_P(WarehouseScreens, TheSearchTakesItsCharactersAndLeavesTheWindowItsShortcuts) {
    if (GetParam() != test::Engine::SQLite) GTEST_SKIP() << "the screen once is enough";
    TGoodsPicker picker;
    picker.resize(500, 400);
    picker.show();
    picker.activateWindow();
    ASSERT_TRUE(test::WaitFor([&] { return picker.isActiveWindow(); }));
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* text;
        bool readOnly;
        const char* typed;  // the field's text after the key, typed after "x"
        bool shortcut;      // the window's shortcut of the key triggered
    } keys[] = {
        {Qt::Key_A, Qt::NoModifier, "a", false, "xa", false},
        {Qt::Key_B, Qt::ShiftModifier, "B", false, "xB", false},
        {Qt::Key_5, Qt::KeypadModifier, "5", false, "x5", false},
        {Qt::Key_Space, Qt::NoModifier, " ", false, "x ", false},
        {Qt::Key_A, Qt::ControlModifier, "\x01", false, "x", false},
        {Qt::Key_F7, Qt::NoModifier, "", false, "x", true},
        {Qt::Key_X, Qt::AltModifier, "x", false, "x", true},
        {Qt::Key_A, Qt::NoModifier, "a", true, "x", true},
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(QKeySequence(k.modifiers | Qt::Key(k.key)).toString().toStdString() +
                     (k.readOnly ? " read-only" : ""));
        QAction action(&picker);
        action.setShortcut(QKeySequence(k.modifiers | Qt::Key(k.key)));
        picker.addAction(&action);
        int triggered = 0;
        QObject::connect(&action, &QAction::triggered, [&] { ++triggered; });
        picker.Esz->setReadOnly(k.readOnly);
        picker.Esz->setText("x");
        picker.Esz->setFocus();
        QKeyEvent press(QEvent::KeyPress, k.key, k.modifiers, QString::fromUtf8(k.text));
        QApplication::sendEvent(picker.Esz, &press);
        EXPECT_EQ(picker.Esz->text(), k.typed);
        EXPECT_EQ(triggered, k.shortcut ? 1 : 0);
        picker.removeAction(&action);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, WarehouseScreens, test::AllEngines(),
                         test::EngineNamer());

}  // namespace
}  // namespace trovela
