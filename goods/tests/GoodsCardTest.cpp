// The goods card offscreen through the scripted UI, on every engine: the code proposal, the move
// of a changed code through every table that stores it, and the card itself.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/forms/LinkTable.h"
#include "core/forms/NumberField.h"
#include "core/forms/SqlRowModel.h"
#include "core/tests/SaveFaults.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "database/FirmSetup.h"
#include "goods/GoodsCodes.h"
#include "goods/Register.h"
#include "goods/TFpodgl.h"
#include "goods/TFtowarAdd.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {
namespace {

using test::TestUi;

std::string S(const QString& s) { return s.toStdString(); }

// A firm with every table, its starting dictionaries and nothing else.
class GoodsFirmTest : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateWholeFirmTestTables("firma");
        if (HasFatalFailure()) return;
        ASSERT_TRUE(SeedDefaultDictionaries("firma")) << S(LastExecError);
    }
    void AddGoods(const QString& id, const QString& code, const QString& mag = "1",
                  const QString& anul = "N") {
        ASSERT_EQ(InsertRow("towary", {{"ID", id}, {"Kod", code}, {"Mag", mag}, {"Nazw", "n " + code},
                                       {"Anul", anul}, {"Akt", "T"}, {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }
    QString Str(const QString& sql, const QVariantList& p = {}) {
        return QueryValue(sql, p).toString();
    }
    qint64 Count(const QString& table, const QString& where, const QVariantList& p = {}) {
        const QVariant v = QueryValue("SELECT COUNT(*) FROM " + Tab(table) + " WHERE " + where, p);
        EXPECT_TRUE(v.isValid()) << S(LastExecError);
        return v.toLongLong();
    }
};

// ---- The code proposal ------------------------------------------------------------------------

using GoodsCodesTest = GoodsFirmTest;

TEST_P(GoodsCodesTest, ProposesOneMoreThanTheGreatestCodeOfExactlyNDigits) {
    struct Case {
        QStringList codes;  // live codes; a leading "-" marks a cancelled row
        int digits;
        QString expected;
    };
    const Case cases[] = {
        {{}, 4, "0001"},
        {{"A100", "12345", "007"}, 4, "0001"},
        {{"0007", "0012", "A100", "12345"}, 4, "0013"},
        {{"0007", "-0050"}, 4, "0008"},  // a cancelled row does not count
        {{"0099", "0100", "1x00"}, 4, "0101"},
        {{"9998"}, 4, "9999"},
        {{"9999", "0005"}, 4, "10000"},            // past all nines
        {{"9999", "10000", "10007"}, 4, "10008"},  // and on from the longer codes
        {{"99", "123"}, 2, "124"},
        {{"9"}, 1, "10"},
        {{"41", "9"}, 1, "42"},
        {{"000123"}, 6, "000124"},
    };
    int n = 0;
    for (const Case& c : cases) {
        ASSERT_EQ(ExecSql("DELETE FROM " + Tab("towary")), 1);
        for (QString code : c.codes) {
            const bool cancelled = code.startsWith('-');
            if (cancelled) code = code.mid(1);
            AddGoods("T" + QString::number(++n), code, "1", cancelled ? "T" : "N");
        }
        EXPECT_EQ(S(ProposeNextCode(c.digits)), S(c.expected)) << S(c.codes.join(","));
    }
    // Across warehouses: the greatest code of any warehouse.
    ASSERT_EQ(ExecSql("DELETE FROM " + Tab("towary")), 1);
    AddGoods("W1", "0004", "1");
    AddGoods("W2", "0009", "2");
    EXPECT_EQ(S(ProposeNextCode(4)), "0010");
}

// ---- The move of a changed code ---------------------------------------------------------------

class GoodsCodesRenameTest : public GoodsFirmTest {
  protected:
    // One row of every table that stores the code "OLD", and rows of another code beside them.
    void SetUp() override {
        GoodsFirmTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        AddGoods("K1", "OLD", "1");
        AddGoods("K2", "OLD", "2");
        AddGoods("K3", "OTHER", "1");
        for (const QString& code : {QString("OLD"), QString("OTHER")}) {
            const QString s = code.left(2);
            ASSERT_EQ(InsertRow("spec", {{"ID", "s" + s}, {"Kod", code}, {"Mag", "2"}}), 1);
            ASSERT_EQ(InsertRow("zamsy", {{"ID", "zs" + s}, {"Kod", code}}), 1);
            ASSERT_EQ(InsertRow("zamzy", {{"ID", "zz" + s}, {"Kod", code}}), 1);
            ASSERT_EQ(InsertRow("inwent", {{"ID", "i" + s}, {"Kod", code}}), 1);
            ASSERT_EQ(InsertRow("cenniki", {{"id", "c" + s}, {"doid", "C1"}, {"Kod", code}}), 1);
            ASSERT_EQ(InsertRow("ewid", {{"IDe", "e" + s}, {"Ro", "sklad"}, {"IDp", code}}), 1);
            ASSERT_EQ(InsertRow("ewid", {{"IDe", "w" + s}, {"Ro", "wzor"}, {"IDp", code}}), 1);
            ASSERT_EQ(InsertRow("opc", {{"ID", "o" + s}, {"Nr", -2}, {"Nopc", "Kolor"}, {"Kod", code}}), 1);
        }
        // A price-list header whose name happens to be the code, and an ewid row of another kind.
        ASSERT_EQ(InsertRow("cenniki", {{"id", "C1"}, {"doid", "x"}, {"Kod", "OLD"}}), 1);
        ASSERT_EQ(InsertRow("ewid", {{"IDe", "x1"}, {"Ro", "inne"}, {"IDp", "OLD"}}), 1);
    }
    struct Where {
        const char* table;
        const char* column;
        qint64 rows;  // rows of the code "OLD" to begin with
    };
    static constexpr Where kStores[] = {{"towary", "Kod", 2}, {"spec", "Kod", 1},  {"zamsy", "Kod", 1},
                                        {"zamzy", "Kod", 1},  {"inwent", "Kod", 1}, {"cenniki", "Kod", 2},
                                        {"ewid", "IDp", 3},   {"opc", "Kod", 1}};
    qint64 Rows(const Where& w, const QString& code) {
        return Count(w.table, QString(w.column) + "=?", {code});
    }
};

TEST_P(GoodsCodesRenameTest, MovesTheCodeEverywhereItIsStoredAndLeavesOtherCodes) {
    QString error;
    ASSERT_TRUE(RenameGoodsCode("OLD", "NEW", "1", &error)) << S(error);
    for (const Where& w : kStores) {
        const bool keepsOne = QString(w.table) == "cenniki" || QString(w.table) == "ewid";
        EXPECT_EQ(Rows(w, "OLD"), keepsOne ? 1 : 0) << w.table;  // header / other kind stay
        EXPECT_EQ(Rows(w, "NEW"), w.rows - (keepsOne ? 1 : 0)) << w.table;
        EXPECT_EQ(Rows(w, "OTHER"), QString(w.table) == "towary" ? 1 : (QString(w.table) == "ewid" ? 2 : 1))
            << w.table;
    }
    // The rows of the code in the other warehouse follow.
    EXPECT_EQ(S(Str("SELECT Kod FROM " + Tab("towary") + " WHERE ID='K2'")), "NEW");
    EXPECT_EQ(S(Str("SELECT doid FROM " + Tab("cenniki") + " WHERE Kod='OLD'")), "x");
    EXPECT_EQ(S(Str("SELECT Ro FROM " + Tab("ewid") + " WHERE IDp='OLD'")), "inne");
}

TEST_P(GoodsCodesRenameTest, RefusesACodeThatAnotherItemHasAndMovesNothing) {
    struct Case {
        QString newCode, otherWarehouse;  // a row of newCode in that warehouse, "" for none
        QString warehouse;
        bool ok;
    };
    const Case cases[] = {
        {"OTHER", "", "1", false},  // the card's own warehouse
        {"DUP", "2", "1", false},   // a warehouse that holds the old code as well
        {"FREE", "3", "1", true},   // a warehouse of neither: the rows of other codes stay apart
    };
    int n = 0;
    for (const Case& c : cases) {
        if (!c.otherWarehouse.isEmpty()) AddGoods("D" + QString::number(++n), c.newCode, c.otherWarehouse);
        QString error;
        EXPECT_EQ(RenameGoodsCode("OLD", c.newCode, c.warehouse, &error), c.ok) << S(c.newCode);
        if (c.ok) continue;
        EXPECT_EQ(S(error), S("Towar z kodem " + c.newCode + " w magazynie " +
                               (c.otherWarehouse.isEmpty() ? c.warehouse : c.otherWarehouse) +
                               " jest już w kartotece"));
        for (const Where& w : kStores) EXPECT_EQ(Rows(w, "OLD"), w.rows) << w.table;
    }
    QString error;
    EXPECT_FALSE(RenameGoodsCode("OLD", "  ", "1", &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_P(GoodsCodesRenameTest, OneFailedStatementUndoesTheWholeMoveWithTheCallersOwnWork) {
    // The order lines cannot take the new code: the statement on zamzy fails half-way through.
    ASSERT_EQ(ExecSql("DROP TABLE " + Tab("zamzy")), 1) << S(LastExecError);
    {
        Transaction tx;
        ASSERT_TRUE(tx.Started());
        ASSERT_EQ(UpdateRowById("towary", {{"Nazw", "changed by the card"}}, "K1"), 1);
        QString error;
        EXPECT_FALSE(RenameGoodsCode("OLD", "NEW", "1", &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(tx.Commit());
    }
    for (const Where& w : kStores) {
        if (QString(w.table) == "zamzy") continue;
        EXPECT_EQ(Rows(w, "OLD"), w.rows) << w.table;
        EXPECT_EQ(Rows(w, "NEW"), 0) << w.table;
    }
    EXPECT_EQ(S(Str("SELECT Nazw FROM " + Tab("towary") + " WHERE ID='K1'")), "n OLD");
}

TEST_P(GoodsCodesRenameTest, FailsWholeAtEveryStatement) {
    QStringList tables;
    for (const Where& w : kStores) tables << w.table;
    test::ExpectAtomicAtEveryStatement(
        [&] {
            QString error;
            const bool ok = RenameGoodsCode("OLD", "NEW", "1", &error);
            return test::SaveOutcome{ok, error};
        },
        tables);
    EXPECT_EQ(Rows(kStores[0], "NEW"), 2);
}

// ---- The card ---------------------------------------------------------------------------------

// Types the text into the field as the user does, so that the field's typing handlers run.
void Type(QLineEdit* e, const QString& text) {
    e->clear();
    for (QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(e, &press);
    }
}

// Chooses the item as the user does (the combo's "activated" runs).
void Choose(QComboBox* c, const QString& text) {
    const int i = c->findText(text);
    ASSERT_GE(i, 0) << S(text);
    c->setCurrentIndex(i);
    emit c->activated(i);
}

class GoodsCardTest : public GoodsFirmTest {
  protected:
    void SetUp() override {
        GoodsFirmTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        for (const auto& [pole, nazw] : {std::pair{"GT", "Farby"}, {"GT", "Kleje"}, {"PR", "Acme"},
                                         {"JM2", "opak"}, {"MG", "2"}}) {
            ASSERT_EQ(InsertRow("defs", {{"ID", QString(pole) + nazw}, {"Pole", pole}, {"Pole2", "N"},
                                         {"Nazw", nazw}, {"Anul", "N"}, {"Akt", "T"}, {"Wers", 0}}),
                      1);
        }
        ASSERT_TRUE(EnsureDefaultCurrencies("firma"));
        CurrentUserAlias = "admin";
        CurrentUserLevel = 5;
        CurrentUserRestricted = false;
        RightC1 = RightK3 = "T";
        dane = &session;
        ASSERT_TRUE(session.LoadSettings());
        ASSERT_TRUE(session.LoadFeatures());
        ASSERT_TRUE(photos.isValid());
        PhotoFolder = photos.path() + "/";
        RegisterGoodsCardScreens();
        card = EnsureForm<TFtowarAdd>();
        ASSERT_TRUE(card);
    }
    void TearDown() override {
        DestroyForms();
        card = nullptr;
        dane = nullptr;
        CurrentUserRestricted = false;
        GoodsFirmTest::TearDown();
    }
    // A setting row and the session values that follow it.
    void Setting(const QString& key, const QString& text, const QString& n1 = "0") {
        ASSERT_TRUE(session.SaveSetting(key, text, n1, "0", true));
    }
    // Shows the card in the mode; `work` runs on the shown card, as the user would.
    int Open(const QString& mode, const QString& id, std::function<void(TFtowarAdd*)> work) {
        card->OpenMode = mode;
        card->RecordID = id;
        TestUi().modalHandlers["TFtowarAdd"] = [this, work](QDialog* d) {
            d->setResult(0);
            work(card);
            QApplication::processEvents();
            return d->result();
        };
        return ShowModal(card);
    }
    // Fills what the save needs: code, name (VAT and unit come preselected).
    static void Basics(TFtowarAdd* c, const QString& code, const QString& name) {
        Type(c->Ekod, code);
        c->Enazw->setPlainText(name);
    }
    QString Col(const QString& id, const QString& column) {
        return Str("SELECT " + column + " FROM " + Tab("towary") + " WHERE ID=?", {id});
    }
    double Num(const QString& id, const QString& column) {
        return QueryValue("SELECT " + column + " FROM " + Tab("towary") + " WHERE ID=?", {id}).toDouble();
    }

    Tdane session;
    QTemporaryDir photos;
    TFtowarAdd* card = nullptr;
};

TEST_P(GoodsCardTest, EveryFieldSavesAndLoadsBack) {
    QString id;
    ASSERT_EQ(Open("N", "", [&](TFtowarAdd* c) {
                  id = c->RecordID;
                  Basics(c, "FARBA-1", "Farba biała");
                  c->Enazw2->setText("White paint");
                  c->Mop->setPlainText("Opis\ndługi");
                  Choose(c->CBro, "Komis");
                  Choose(c->CBro, "Towar");
                  Choose(c->CBsv, "8%");
                  Choose(c->CBjm, "kg");
                  c->CBjm2->setCurrentText("opak");
                  c->CBsr->setCurrentText("5.5");
                  c->EKK->setText("5901234123457;5901234123464");
                  c->Ekat->setText("KAT-7");
                  c->Epkw->setText("20.30.11");
                  c->CBgr->setCurrentText("Farby");
                  c->CBpr->setCurrentText("Acme");
                  c->CBwal->setCurrentText("EUR");
                  c->CBlicz->setChecked(true);
                  c->CBlma->setChecked(false);
                  Type(c->Ec, "10");
                  Type(c->Ecd, "2,5");
                  Type(c->Ena[0], "30");
                  Type(c->Ena[1], "50");
                  Type(c->En[3], "100");
                  Type(c->EBO, "10");
                  Type(c->EPZ, "5");
                  Type(c->ERO, "3");
                  Type(c->EcBO, "9");
                  c->Emin->setText("2,5");
                  c->Emax->setText("3,5");
                  c->Ewaga->setText("1,25");
                  c->EwagaB->setText("1,5");
                  c->Elokm->setText("A-3");
                  c->EzID->setText("77");
                  c->Ein->setText("Farba");
                  c->Mio->setPlainText("Biała farba");
                  c->EKGO->setText("0,35");
                  c->Epkt->setText("4");
                  c->CBdw->setChecked(true);
                  c->DTdw->setDate(QDate(2031, 5, 17));
                  c->CBNA->setChecked(true);
                  c->CBNET->setChecked(true);
                  c->BzapClick();
              }),
              1);
    ASSERT_TRUE(id.startsWith("K")) << S(id);
    EXPECT_EQ(S(card->RecordID), S(id));
    const std::pair<const char*, const char*> texts[] = {
        {"Kod", "FARBA-1"},   {"Nazw", "Farba biała"}, {"Nazw2", "White paint"},
        {"TU", "T"},          {"WG", ""},              {"NVat", "8%"},
        {"JM", "kg"},         {"JM2", "opak"},         {"NRy", "5.5"},
        {"KK", "5901234123457;5901234123464"},         {"Kat", "KAT-7"},
        {"Pkw", "20.30.11"},  {"Gr", "Farby"},         {"Pr", "Acme"},
        {"Wal", "EUR"},       {"RoCN", "TNNN"},        {"Mag", "1"},
        {"lokm", "A-3"},      {"zID", "77"},           {"Dwaz", "20310517"},
        {"NA", "T"},          {"iNET", "T"},           {"Anul", "N"},
        {"Akt", "T"},         {"sn", "<N>Farba</N><O>Biała farba</O><KGO>0.35</KGO>"}};
    for (const auto& [column, value] : texts) EXPECT_EQ(S(Col(id, column)), value) << column;
    EXPECT_EQ(S(Col(id, "Opis")), "Opis\ndługi");
    EXPECT_EQ(S(Col(id, "DW")), S(QDate::currentDate().toString("yyyyMMdd")));
    const std::pair<const char*, double> numbers[] = {
        {"Vat", 8},   {"stVAT", 1},   {"Cz", 10},    {"CzB", 10.8}, {"Cd", 2.5},   {"CN1", 13},
        {"CB1", 14.04}, {"na1", 30},  {"CN2", 15},   {"na2", 50},   {"CN4", 100},  {"CB4", 108},
        {"BO", 10},   {"PZ", 5},      {"RO", 3},     {"STAN", 12},  {"CzBO", 9},   {"smin", 2},
        {"smax", 4},  {"Waga", 1.25}, {"WagaB", 1.5}, {"pkt", 4},   {"Wers", 0}};
    for (const auto& [column, value] : numbers) EXPECT_DOUBLE_EQ(Num(id, column), value) << column;

    // Loaded back in mode "E", every control shows what was saved; a save without changes
    // writes the same values again.
    ASSERT_EQ(Open("E", id, [&](TFtowarAdd* c) {
                  EXPECT_EQ(S(c->Ekod->text()), "FARBA-1");
                  EXPECT_EQ(S(c->STal->text()), "FARBA-1");
                  EXPECT_EQ(S(c->Enazw->toPlainText()), "Farba biała");
                  EXPECT_EQ(S(c->Enazw2->text()), "White paint");
                  EXPECT_EQ(c->CBro->currentIndex(), 0);
                  EXPECT_EQ(S(c->CBsv->currentText()), "8%");
                  EXPECT_EQ(S(c->CBjm->currentText()), "kg");
                  EXPECT_EQ(S(c->CBgr->currentText()), "Farby");
                  EXPECT_EQ(S(c->CBwal->currentText()), "EUR");
                  EXPECT_TRUE(c->CBlicz->isChecked());
                  EXPECT_EQ(S(c->Ec->text()), "10,00");
                  EXPECT_EQ(S(c->En[0]->text()), "13,00");
                  EXPECT_EQ(S(c->Ena[0]->text()), "30,00");
                  EXPECT_EQ(S(c->Em[0]->text()), "23,08");  // recalculated on load
                  EXPECT_EQ(S(c->Ez[0]->text()), "3,00");
                  EXPECT_EQ(S(c->STst->text()), "12");
                  EXPECT_EQ(S(c->EBO->text()), "10");
                  EXPECT_EQ(S(c->Emin->text()), "2");
                  EXPECT_EQ(S(c->Ein->text()), "Farba");
                  EXPECT_EQ(S(c->Mio->toPlainText()), "Biała farba");
                  EXPECT_TRUE(c->CBdw->isChecked());
                  EXPECT_EQ(c->DTdw->date(), QDate(2031, 5, 17));
                  EXPECT_TRUE(c->CBNA->isChecked());
                  EXPECT_TRUE(c->CBNET->isChecked());
                  c->BzapClick();
              }),
              1);
    for (const auto& [column, value] : texts) EXPECT_EQ(S(Col(id, column)), value) << "again " << column;
    for (const auto& [column, value] : numbers)
        EXPECT_DOUBLE_EQ(Num(id, column), value) << "again " << column;
    EXPECT_EQ(Count("dziennik", "Typ='TOW' AND Oper='E' AND Opis='FARBA-1'"), 1);
}

TEST_P(GoodsCardTest, ANewCardKeepsThePreviousChoicesAndCopiesGoToOtherWarehouses) {
    Setting("MAG2", "T");
    QString first;
    ASSERT_EQ(Open("N", "", [&](TFtowarAdd* c) {
                  first = c->RecordID;
                  // The first card carries nothing over and says nothing.
                  EXPECT_FALSE(c->LkeptNote->isVisibleTo(c));
                  Basics(c, "K-1", "Klej");
                  c->CBgr->setCurrentText("Kleje");
                  c->CBpr->setCurrentText("Acme");
                  Choose(c->CBsv, "8%");
                  c->CBm->setCurrentText("1");
                  Choose(c->CBro, "Usługa");
                  c->EKK->setText("123");
                  c->Enazw2->setText("Glue");
                  c->EzID->setText("9");
                  Type(c->Ec, "4");
                  Type(c->En[0], "5");
                  c->BzapClick();
              }),
              1);
    // A second new card: the choices stay, code, name and prices start empty.
    EXPECT_EQ(Open("N", "", [&](TFtowarAdd* c) {
                  EXPECT_NE(S(c->RecordID), S(first));
                  EXPECT_TRUE(c->RecordID.startsWith("K"));
                  EXPECT_EQ(S(c->SourceRecordID), "$$");
                  EXPECT_EQ(S(c->CBgr->currentText()), "Kleje");
                  EXPECT_EQ(S(c->CBpr->currentText()), "Acme");
                  EXPECT_EQ(S(c->CBsv->currentText()), "8%");
                  EXPECT_EQ(c->CBro->currentIndex(), 1);
                  EXPECT_EQ(S(c->EKK->text()), "123");
                  EXPECT_EQ(S(c->Enazw2->text()), "Glue");
                  EXPECT_EQ(S(c->EzID->text()), "9");
                  EXPECT_TRUE(c->Ekod->text().isEmpty());
                  EXPECT_TRUE(c->Enazw->toPlainText().isEmpty());
                  EXPECT_EQ(S(c->Ec->text()), "0,00");
                  EXPECT_EQ(S(c->En[0]->text()), "0,00");
                  // The percentages and profit of the first card's prices do not come over.
                  EXPECT_EQ(S(c->Ena[0]->text()), "0,00");
                  EXPECT_EQ(S(c->Em[0]->text()), "0,00");
                  EXPECT_EQ(S(c->Ez[0]->text()), "0,00");
                  EXPECT_TRUE(c->SubstituteGroupID.isEmpty());
                  // What came over is said on the card.
                  EXPECT_TRUE(c->LkeptNote->isVisibleTo(c));
                  EXPECT_TRUE(c->LkeptNote->text().contains(QString::fromUtf8("rodzaj „Usługa”")))
                      << S(c->LkeptNote->text());
                  EXPECT_TRUE(c->LkeptNote->text().contains(QString::fromUtf8("VAT „8%”")));
                  EXPECT_TRUE(c->LkeptNote->text().contains(c->CBjm->currentText()));
              }),
              0);
    // A copy keeps the copied code: refused in the same warehouse, saved in another one.
    QString copy;
    EXPECT_EQ(Open("K", first, [&](TFtowarAdd* c) {
                  copy = c->RecordID;
                  EXPECT_NE(S(copy), S(first));
                  EXPECT_EQ(S(c->SourceRecordID), S(first));
                  EXPECT_EQ(S(c->Ekod->text()), "K-1");
                  EXPECT_TRUE(c->STal->text().isEmpty());
                  EXPECT_FALSE(c->LkeptNote->isVisibleTo(c));  // a copy shows its own source
                  c->BzapClick();
                  EXPECT_EQ(S(TestUi().LastNotice()), "Towar z kodem K-1 w magazynie 1 jest już w kartotece");
                  c->CBm->setCurrentText("2");
                  c->BzapClick();
              }),
              1);
    EXPECT_EQ(S(Col(copy, "Kod")), "K-1");
    EXPECT_EQ(S(Col(copy, "Mag")), "2");
    EXPECT_EQ(S(Col(copy, "Nazw")), "Klej");
    EXPECT_DOUBLE_EQ(Num(copy, "CzBO"), 4);  // the opening price takes the purchase price
    EXPECT_EQ(Count("towary", "Kod='K-1'"), 2);
    // Automatic numbering proposes the next code for a new card and replaces a copied one.
    ExecSql("UPDATE " + Tab("towary") + " SET Kod='0041' WHERE ID=?", {copy});
    Setting("AUTON", "T", "4");
    Open("N", "", [&](TFtowarAdd* c) { EXPECT_EQ(S(c->Ekod->text()), "0042"); });
    Open("K", first, [&](TFtowarAdd* c) { EXPECT_EQ(S(c->Ekod->text()), "0042"); });
}

TEST_P(GoodsCardTest, APriceThatIsNoNumberShowsItsHintAndNothingIsWritten) {
    // Letters in "Hurtowa netto" and in the other number fields.
    const std::pair<std::function<QLineEdit*(TFtowarAdd*)>, QString> bad[] = {
        {[](TFtowarAdd* c) { return c->En[2]; }, "abc"},
        {[](TFtowarAdd* c) { return c->Ec; }, "12,3,4"},
        {[](TFtowarAdd* c) { return c->Ena[1]; }, "25%"},
        {[](TFtowarAdd* c) { return c->Ewaga; }, "1.500"},
        {[](TFtowarAdd* c) { return c->Emin; }, "pięć"},
    };
    for (const auto& [field, text] : bad) {
        TestUi().Reset();
        EXPECT_EQ(Open("N", "", [&](TFtowarAdd* c) {
                      Basics(c, "B-1", "Bez ceny");
                      field(c)->setText(text);
                      c->BzapClick();
                      EXPECT_EQ(TestUi().hints, QStringList{NumberFieldHint});
                      EXPECT_EQ(TestUi().lastHintWidget, field(c));
                  }),
                  0)
            << S(text);
        EXPECT_EQ(Count("towary", "1=1"), 0) << S(text);
    }
    EXPECT_EQ(Open("N", "", [&](TFtowarAdd* c) {
                  Basics(c, "B-1", "Z ceną");
                  c->Emin->setText("0");  // the minimum stays from the card before
                  c->En[2]->setText("1 234,50");
                  c->BzapClick();
              }),
              1);
    EXPECT_EQ(Count("towary", "CN3=1234.5"), 1);
}

TEST_P(GoodsCardTest, TheSaveWritesOnlyTheCountersTheUserChanged) {
    struct Case {
        const char* what;
        const char* stockKeeping;
        const char* typedOpening;  // typed into "Bilans Otw.", nullptr for nothing
        const char* typedOrdered;  // typed into "Zamówiono"
        double bo, pz, ro, stan, rez;
    };
    // Stored: BO 10, PZ 5, RO 3, STAN 12, Rez 1, CzBO 3; while the card is open another
    // workstation posts a receipt of 4 (PZ 9, STAN 16) and a reservation (Rez 2).
    const Case cases[] = {
        {"untouched", "T", nullptr, nullptr, 10, 9, 3, 16, 2},
        {"opening typed", "T", "20", nullptr, 20, 5, 3, 22, 2},
        {"ordered typed", "T", nullptr, "7", 10, 9, 3, 16, 7},
        {"stock keeping off", "N", nullptr, nullptr, 10, 9, 3, 16, 2},
    };
    Setting("REZ", "T");
    int n = 0;
    for (const Case& c : cases) {
        Setting("MAG", c.stockKeeping);
        const QString id = "S" + QString::number(++n);
        ASSERT_EQ(InsertRow("towary", {{"ID", id}, {"Kod", id}, {"Mag", "1"}, {"Nazw", "x"}, {"NVat", "23%"},
                                       {"JM", "szt"}, {"BO", 10}, {"PZ", 5}, {"RO", 3}, {"STAN", 12},
                                       {"Rez", 1}, {"CzBO", 3}, {"TU", "M"}, {"Anul", "N"}, {"Wers", 0}}),
                  1);
        ASSERT_EQ(Open("E", id, [&](TFtowarAdd* card) {
                      if (QString(c.stockKeeping) == "T") {
                          EXPECT_EQ(S(card->STst->text()), "12") << c.what;
                      }
                      ExecSql("UPDATE " + Tab("towary") + " SET PZ=PZ+4, STAN=STAN+4, Rez=2 WHERE ID=?", {id});
                      if (c.typedOpening) Type(card->EBO, c.typedOpening);
                      if (c.typedOrdered) Type(card->EREZ, c.typedOrdered);
                      card->BzapClick();
                  }),
                  1)
            << c.what;
        EXPECT_DOUBLE_EQ(Num(id, "BO"), c.bo) << c.what;
        EXPECT_DOUBLE_EQ(Num(id, "PZ"), c.pz) << c.what;
        EXPECT_DOUBLE_EQ(Num(id, "RO"), c.ro) << c.what;
        EXPECT_DOUBLE_EQ(Num(id, "STAN"), c.stan) << c.what;
        EXPECT_DOUBLE_EQ(Num(id, "Rez"), c.rez) << c.what;
        EXPECT_DOUBLE_EQ(Num(id, "CzBO"), 3) << c.what;  // for consignment goods the contract state
    }
}

TEST_P(GoodsCardTest, AChangedCodeMovesEverywhereOrNowhere) {
    ASSERT_EQ(InsertRow("towary", {{"ID", "T1"}, {"Kod", "OLD"}, {"Mag", "1"}, {"Nazw", "stara"}, {"NVat", "23%"},
                                   {"JM", "szt"}, {"Anul", "N"}, {"Wers", 0}}),
              1);
    ASSERT_EQ(InsertRow("towary", {{"ID", "T2"}, {"Kod", "TAKEN"}, {"Mag", "1"}, {"Nazw", "inna"}, {"NVat", "23%"},
                                   {"JM", "szt"}, {"Anul", "N"}, {"Wers", 0}}),
              1);
    ASSERT_EQ(InsertRow("spec", {{"ID", "L1"}, {"Kod", "OLD"}}), 1);
    ASSERT_EQ(InsertRow("zamzy", {{"ID", "Z1"}, {"Kod", "OLD"}}), 1);
    auto change = [&](const QString& to, int answer) {
        TestUi().yesNoAnswers = {answer};
        return Open("E", "T1", [&](TFtowarAdd* c) {
            Type(c->Ekod, to);
            c->Enazw->setPlainText("nowa");
            c->BzapClick();
        });
    };
    auto unchanged = [&](const char* what) {
        EXPECT_EQ(S(Col("T1", "Kod")), "OLD") << what;
        EXPECT_EQ(S(Col("T1", "Nazw")), "stara") << what;
        EXPECT_EQ(Count("spec", "Kod='OLD'"), 1) << what;
    };
    // "No": nothing is written and the card stays open.
    EXPECT_EQ(change("NEW", mrNo), 0);
    EXPECT_EQ(S(TestUi().questions.last()),
              "Kod towaru / usługi został zmieniony\n\nProgram zmieni kod we wszystkich dokumentach."
              "\n\nCzy na pewno chcesz zmienić kod ?");
    unchanged("no");
    // A code another item has: refused before anything is written.
    EXPECT_EQ(change("TAKEN", mrYes), 0);
    EXPECT_EQ(S(TestUi().LastNotice()), "Towar z kodem TAKEN w magazynie 1 jest już w kartotece");
    unchanged("taken");
    // One statement of the move fails: the card's own changes go back with it.
    ASSERT_EQ(ExecSql("DROP TABLE " + Tab("zamzy")), 1) << S(LastExecError);
    EXPECT_EQ(change("NEW", mrYes), 0);
    EXPECT_FALSE(TestUi().LastNotice().isEmpty());
    unchanged("failed");
    ASSERT_TRUE(CreateFirmTables("firma")) << S(LastExecError);
    ASSERT_EQ(InsertRow("zamzy", {{"ID", "Z1"}, {"Kod", "OLD"}}), 1);
    // "Yes": the row and every line get the new code.
    EXPECT_EQ(change("NEW", mrYes), 1);
    EXPECT_EQ(S(Col("T1", "Kod")), "NEW");
    EXPECT_EQ(S(Col("T1", "Nazw")), "nowa");
    EXPECT_EQ(Count("spec", "Kod='NEW'"), 1);
    EXPECT_EQ(Count("zamzy", "Kod='NEW'"), 1);
}

// The card's save with a changed code, broken at any statement: the card, its counters and every
// line keep the old code and the old values, the card stays open and the failure is shown.
TEST_P(GoodsCardTest, TheSaveWithACodeChangeFailsWholeAtEveryStatement) {
    ASSERT_EQ(InsertRow("towary", {{"ID", "T1"}, {"Kod", "OLD"}, {"Mag", "1"}, {"Nazw", "stara"}, {"NVat", "23%"},
                                   {"JM", "szt"}, {"Anul", "N"}, {"Wers", 0}}),
              1);
    ASSERT_EQ(InsertRow("spec", {{"ID", "L1"}, {"Kod", "OLD"}}), 1);
    ASSERT_EQ(InsertRow("zamzy", {{"ID", "Z1"}, {"Kod", "OLD"}}), 1);
    test::ExpectAtomicAtEveryStatement(
        [&] {
            TestUi().yesNoAnswers = {mrYes};
            const int saved = Open("E", "T1", [&](TFtowarAdd* c) {
                Type(c->Ekod, "NEW");
                c->Enazw->setPlainText("nowa");
                test::ArmFaultsHere();
                c->BzapClick();
            });
            TestUi().yesNoAnswers.clear();
            return test::SaveOutcome{saved == 1, {}};
        },
        {"towary", "spec", "zamzy", "zamsy", "inwent", "cenniki", "ewid", "opc"}, true);
    EXPECT_EQ(S(Col("T1", "Kod")), "NEW");
    EXPECT_EQ(S(Col("T1", "Nazw")), "nowa");
    EXPECT_EQ(Count("towary", "1=1"), 1);
}

TEST_P(GoodsCardTest, PricesFollowOnlyWhatTheUserTypes) {
    // A stored row whose gross price does not follow its net one: loading leaves it alone.
    ASSERT_EQ(InsertRow("towary", {{"ID", "P1"}, {"Kod", "P1"}, {"Mag", "1"}, {"Nazw", "x"}, {"NVat", "23%"},
                                   {"JM", "szt"}, {"Cz", 10}, {"CzB", 12.3}, {"CN1", 13}, {"CB1", 99},
                                   {"CN4", 50}, {"CB4", 61.5}, {"RoCN", "NNNN"}, {"Anul", "N"}, {"Wers", 0}}),
              1);
    Open("E", "P1", [&](TFtowarAdd* c) {
        EXPECT_EQ(S(c->Eb[0]->text()), "99,00");
        EXPECT_EQ(S(c->Ena[0]->text()), "30,00");  // the percentages follow the loaded prices
        // Values set by code start nothing.
        c->Ena[1]->setText("40");
        c->Ec->setText("20,00");
        EXPECT_EQ(S(c->En[1]->text()), "0,00");
        EXPECT_EQ(S(c->EcB->text()), "12,30");
        c->Ec->setText("10,00");
        // Typed: the worked figures.
        Type(c->Ena[1], "30");
        EXPECT_EQ(S(c->En[1]->text()), "13,00");
        EXPECT_EQ(S(c->Eb[1]->text()), "15,99");
        EXPECT_EQ(S(c->Em[1]->text()), "23,08");
        EXPECT_EQ(S(c->Ez[1]->text()), "3,00");
        EXPECT_EQ(S(c->Ena[1]->text()), "30");  // the typed field keeps the user's text
        Type(c->Em[2], "25");
        EXPECT_EQ(S(c->En[2]->text()), "13,33");
        EXPECT_EQ(S(c->Eb[2]->text()), "16,40");
        EXPECT_EQ(S(c->Ena[2]->text()), "33,30");
        Type(c->Eb[0], "20");
        EXPECT_EQ(S(c->En[0]->text()), "16,26");
        EXPECT_EQ(S(c->Em[0]->text()), "38,50");
        EXPECT_EQ(S(c->Ena[0]->text()), "62,60");
        // In markup mode a new purchase price moves the prices of levels 1 to 3.
        c->CBlicz->setChecked(true);
        Type(c->Ec, "20");
        EXPECT_EQ(S(c->EcB->text()), "24,60");
        EXPECT_EQ(S(c->En[1]->text()), "26,00");
        EXPECT_EQ(S(c->Ena[1]->text()), "30,00");
        // A VAT label chosen: the gross prices of levels 1 to 3 follow, level 4 keeps both.
        Choose(c->CBsv, "8%");
        EXPECT_EQ(S(c->EcB->text()), "21,60");
        EXPECT_EQ(S(c->Eb[1]->text()), "28,08");
        EXPECT_EQ(S(c->En[3]->text()), "50,00");
        EXPECT_EQ(S(c->Eb[3]->text()), "61,50");
        // Purchase decimals 4: a gross purchase price gives a net one with 2 decimals.
        PurchasePriceDecimals = 4;
        c->CBlicz->setChecked(false);
        Type(c->EcB, "12,345");
        EXPECT_EQ(S(c->Ec->text()), "11,4400");  // 12,35 / 1,08, to 2 decimals
        Type(c->Ec, "10,1234");
        EXPECT_EQ(S(c->EcB->text()), "10,9333");
        PurchasePriceDecimals = 2;
    });
}

TEST_P(GoodsCardTest, ARestrictedUserIsRefusedAnExistingCard) {
    AddGoods("R1", "R1");
    CurrentUserRestricted = true;
    bool worked = false;
    EXPECT_EQ(Open("E", "R1", [&](TFtowarAdd*) { worked = true; }), 0);
    QApplication::processEvents();
    EXPECT_EQ(S(TestUi().LastNotice()), "Brak uprawnień");
    EXPECT_FALSE(card->isVisible());
    // A new card is not refused.
    TestUi().Reset();
    Open("N", "", [&](TFtowarAdd* c) { worked = c->isVisible(); });
    EXPECT_TRUE(worked);
    EXPECT_TRUE(TestUi().notices.isEmpty());
}

TEST_P(GoodsCardTest, PictureNamesStayInsideThePhotoFolder) {
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(PhotoFolder + "own.jpg", "PNG"));
    // A picture outside the photo folder, which no stored name may reach.
    QTemporaryDir outside;
    ASSERT_TRUE(image.save(outside.path() + "/secret.jpg", "PNG"));
    const QString escapes[] = {"../" + QDir(outside.path()).dirName() + "/secret.jpg",
                               outside.path() + "/secret.jpg", "sub/../../secret.jpg"};
    for (const QString& name : escapes) {
        card->ShowPicture(name);
        EXPECT_EQ(S(card->PictureFile), S(name));
        EXPECT_EQ(card->ImZD->pixmap().height(), 150) << S(name);  // the placeholder
    }
    card->ShowPicture("own.jpg");
    EXPECT_EQ(card->ImZD->pixmap().height(), 75);  // 20 x 10 shown 150 wide

    AddGoods("F1", "F1");
    ASSERT_EQ(ExecSql("UPDATE " + Tab("towary") + " SET Zd=? WHERE ID='F1'", {escapes[0]}), 1);
    Open("E", "F1", [&](TFtowarAdd* c) {
        EXPECT_EQ(c->ImZD->pixmap().height(), 150);
        // Adding a picture of a name already in the folder keeps the older file under a stamp;
        // the row gets the name at once.
        QImage other(40, 10, QImage::Format_RGB32);
        other.fill(Qt::blue);
        ASSERT_TRUE(other.save(outside.path() + "/own.jpg", "PNG"));
        TestUi().fileAnswers = {outside.path() + "/own.jpg"};
        c->BdzdClick();
        EXPECT_EQ(S(Col("F1", "Zd")), "own.jpg");
        EXPECT_EQ(S(Col("F1", "AktZd")), "T");
        EXPECT_EQ(QImage(PhotoFolder + "own.jpg").width(), 40);
        EXPECT_EQ(c->ImZD->pixmap().height(), 37);
        const QStringList kept = QDir(PhotoFolder).entryList({"*_own.jpg"});
        ASSERT_EQ(kept.size(), 1);
        EXPECT_EQ(QImage(PhotoFolder + kept[0]).width(), 20);
        // Chosen from the photo folder itself: nothing is copied or renamed.
        TestUi().fileAnswers = {PhotoFolder + "own.jpg"};
        c->BdzdClick();
        EXPECT_EQ(QDir(PhotoFolder).entryList({"*.jpg"}).size(), 2);
        c->BuzdClick();
        EXPECT_EQ(S(Col("F1", "Zd")), "");
        EXPECT_EQ(c->ImZD->pixmap().height(), 150);
    });
    // The preview: the picture with its name and size; scroll ranges past 800 x 530.
    auto* preview = EnsureForm<TFpodgl>();
    ASSERT_TRUE(preview);
    const std::tuple<int, int, int, int> sizes[] = {{800, 530, 0, 0}, {801, 530, 801, 0}, {800, 531, 0, 531}};
    for (const auto& [w, h, hr, vr] : sizes) {
        QPixmap p(w, h);
        p.fill(Qt::white);
        preview->PictureTitle = "own.jpg";
        preview->SetPicture(p);
        EXPECT_EQ(preview->HorizontalRange(), hr);
        EXPECT_EQ(preview->VerticalRange(), vr);
    }
    EXPECT_EQ(S(preview->HeaderText()), " own.jpg    ( 800 x 531 )");
    QFile bad(PhotoFolder + "bad.jpg");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    bad.close();
    preview->LoadPicture("bad.jpg");
    EXPECT_TRUE(TestUi().LastNotice().startsWith("Błąd ")) << S(TestUi().LastNotice());
    EXPECT_EQ(preview->Picture().width(), 150);
    preview->LoadPicture("../secret.jpg");
    EXPECT_EQ(preview->Picture().width(), 150);
}

TEST_P(GoodsCardTest, RecipeTemplateSubstitutesAndFeaturesWriteAtOnce) {
    Setting("MAG2", "T");
    auto goods = [&](const QString& id, const QString& code, const QString& mag, double cz, const QString& tu = "T") {
        ASSERT_EQ(InsertRow("towary", {{"ID", id}, {"Kod", code}, {"Mag", mag}, {"Nazw", "n " + code},
                                       {"NVat", "23%"}, {"JM", "szt"}, {"Cz", cz}, {"TU", tu},
                                       {"Anul", "N"}, {"Wers", 0}}),
                  1);
    };
    goods("W1", "WYROB", "1", 0);
    goods("C1", "SRUBA", "1", 10);
    goods("C2", "NAKR", "1", 3);
    goods("S1", "ZAM", "1", 1);
    goods("S2", "ZAM", "2", 1);
    goods("M1", "KOMIS", "1", 1, "M");
    ExecSql("UPDATE " + Tab("towary") + " SET IDzam='UMOWA' WHERE ID='M1'");
    ASSERT_EQ(InsertRow("opc", {{"ID", "F"}, {"Nr", 0}, {"Nopc", "Kolor"}, {"Anul", "N"}, {"Wers", 0}}), 1);
    ASSERT_EQ(InsertRow("opc", {{"ID", "F1"}, {"Nr", 1}, {"Nopc", "Kolor"}, {"Nwar", "biały"}, {"Anul", "N"}, {"Wers", 0}}), 1);
    ASSERT_TRUE(session.LoadFeatures());

    auto pick = [](QTableView* view, TSqlRowModel* model, const QString& id) {
        const int row = model->RowOfId(id);
        ASSERT_GE(row, 0) << S(id);
        view->setCurrentIndex(model->index(row, 0));
    };
    Open("E", "W1", [&](TFtowarAdd* c) {
        c->Pages->setCurrentWidget(c->Tab2);
        // The card's own code is never offered.
        EXPECT_LT(c->ASet->RowOfId("W1"), 0);
        pick(c->DBG, c->ASet, "C1");
        TestUi().inputAnswers = {QString("2")};
        c->AddComponent();
        pick(c->DBG, c->ASet, "C2");
        TestUi().inputAnswers = {QString("0,5")};
        c->AddComponent();
        EXPECT_EQ(S(c->STz->text()), "21,50");
        EXPECT_EQ(S(c->Ec->text()), "21,50");
        EXPECT_DOUBLE_EQ(Num("W1", "Cz"), 21.5);
        EXPECT_DOUBLE_EQ(Num("W1", "CzB"), 26.45);
        EXPECT_EQ(S(Col("W1", "WG")), "W");
        // A component's price changed on its card: the update takes it.
        ExecSql("UPDATE " + Tab("towary") + " SET Cz=12 WHERE ID='C1'");
        TestUi().yesNoAnswers = {mrYes};
        c->BaktcenClick(false);
        EXPECT_DOUBLE_EQ(Num("W1", "Cz"), 25.5);
        // Removing both components: the product is no finished product any more.
        for (int i = 0; i < 2; ++i) {
            TestUi().yesNoAnswers = {mrYes};
            c->SGsAnchorClick("U", 0);
        }
        EXPECT_EQ(c->SGs->rowCount(), 0);
        EXPECT_EQ(S(Col("W1", "WG")), "");
        EXPECT_EQ(Count("ewid", "Ro='sklad'"), 0);

        // Template: the first line makes the card a template; the last one removed undoes it.
        c->Pages->setCurrentWidget(c->Tab4);
        pick(c->DBGw, c->ASetW, "C1");
        TestUi().inputAnswers = {QString("3")};
        c->AddTemplateLine();
        EXPECT_EQ(S(Col("W1", "WG")), "S");
        ASSERT_EQ(c->SGw->rowCount(), 1);
        EXPECT_EQ(S(c->SGw->Cell(0, 6)), "3");
        TestUi().inputAnswers = {QString("4")};
        c->SGwAnchorClick("Z", 0);
        EXPECT_EQ(S(c->SGw->Cell(0, 6)), "4");
        TestUi().yesNoAnswers = {mrYes};
        c->SGwAnchorClick("U", 0);
        EXPECT_EQ(S(Col("W1", "WG")), "");

        // Substitutes: the first one makes the group; two warehouses of one code list once.
        c->Pages->setCurrentWidget(c->Tab3);
        c->CBmz->setCurrentText("1");
        c->FilterSubstituteCandidates();
        pick(c->DBGz, c->ASetZ, "S1");
        c->AddSubstitute();
        const QString group = c->SubstituteGroupID;
        EXPECT_TRUE(group.startsWith("Z"));
        EXPECT_EQ(S(Col("W1", "IDzam")), S(group));
        EXPECT_EQ(S(Col("S1", "IDzam")), S(group));
        ExecSql("UPDATE " + Tab("towary") + " SET IDzam=? WHERE ID='S2'", {group});
        c->LoadSubstitutes();
        EXPECT_EQ(c->SGz->rowCount(), 1);
        // Consignment goods keep their contract.
        c->CBnozam->setChecked(false);
        c->FilterSubstituteCandidates();
        pick(c->DBGz, c->ASetZ, "M1");
        c->AddSubstitute();
        EXPECT_EQ(S(Col("M1", "IDzam")), "UMOWA");
        // Removing takes every warehouse row of the code out of the group.
        TestUi().yesNoAnswers = {mrYes};
        c->SGzAnchorClick("U", 0);
        EXPECT_EQ(Count("towary", "IDzam=?", {group}), 1);

        // Features: a value picked and removed again, by the item's code.
        ASSERT_EQ(c->SGp->rowCount(), 1);
        EXPECT_EQ(c->FeatureChoices(0), (QStringList{"-->Wybierz", "biały"}));
        c->PickFeatureValue(0, "biały");
        EXPECT_EQ(Count("opc", "Kod='WYROB' AND Nr=-2 AND Nwar='biały'"), 1);
        c->LoadFeatures();
        EXPECT_EQ(S(c->SGp->item(0, 2)->text()), "biały");
        c->PickFeatureValue(0, "-->Wybierz");
        EXPECT_EQ(Count("opc", "Kod='WYROB'"), 0);
    });
    // The consignment card's `IDzam` names its contract, not a substitute group.
    Open("E", "M1", [&](TFtowarAdd* c) {
        EXPECT_EQ(S(c->ConsignmentContractID), "UMOWA");
        EXPECT_TRUE(c->SubstituteGroupID.isEmpty());
    });
}

INSTANTIATE_TEST_SUITE_P(GoodsCard, GoodsCardTest, test::AllEngines(), test::EngineNamer());
INSTANTIATE_TEST_SUITE_P(GoodsCodes, GoodsCodesTest, test::AllEngines(), test::EngineNamer());
INSTANTIATE_TEST_SUITE_P(GoodsCodes, GoodsCodesRenameTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
