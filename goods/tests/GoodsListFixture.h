/*
 * Prepares a fresh firm database for each test on the engine under test and points the program's
 * globals at objects the fixture owns. SetUp creates and seeds the tables before the session loads
 * its settings, and registers the screens last; TearDown takes the global pointers back before the
 * base class finishes. The helpers insert rows directly, past the program's own save code, so
 * tests can start from states chosen field by field. A derived fixture with its own TearDown has
 * to call this one at its end.
 */
#pragma once
// A small firm for the tests of the goods list, the group tree and the simplified card: the
// tables they read and write, the starting dictionaries, a session, the shared services and the
// folder's screens registered; helpers that add goods, groups and document lines.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <memory>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/tests/SaveFaults.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "database/Ddl.h"
#include "database/FirmSetup.h"
#include "database/ListChanges.h"
#include "database/Schema.h"
#include "database/SearchIndex.h"
#include "dictionaries/Register.h"
#include "goods/Register.h"
#include "shell/Rights.h"
#include "shell/Tdane.h"

namespace trovela::test {

inline std::string S(const QString& s) { return s.toStdString(); }

// Types the text into the field as the user does (so that the "edited" handlers run).
inline void Type(QLineEdit* e, const QString& text) {
    // An empty text only clears the field. Otherwise each character goes as its own key press,
    // handled before the next is sent, so handlers see every intermediate text.
    e->clear();
    for (QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(e, &press);
    }
}

// Tests fill this with designated initialisers, which must follow the declaration order, so moving
// a field breaks the callers. The defaults describe an ordinary item that is neither inactive nor
// cancelled.
struct Goods {
    QString id, kod, nazw, tu = "T";
    QString gr, kat, pr, na = "N", mag = "1", idzam;
    double stan = 0, cz = 0, czb = 0, cn1 = 0, cb1 = 0, cd = 0;
    int wers = 0;
    QString anul = "N";
};

class GoodsFirmTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A fatal assertion leaves only the function it stands in, so a failure or skip in the
        // base SetUp has to be checked here before any table is touched.
        if (IsSkipped() || HasFatalFailure()) return;
        CreateFirmTestTables({"defs", "uzyt", "kom", "dziennik", "opc", "klienci", "towary", "spec",
                              "grd", "dok", "zamsy", "zamzy", "inwent", "cenniki", "ewid"});
        if (HasFatalFailure()) return;
        VatLabelBasic = "23%";
        VatLabelPreferential = "8%";
        ASSERT_TRUE(SeedDefaultDictionaries("firma")) << S(LastExecError);
        // These globals outlive a single test, and tests change some of them (a right withdrawn,
        // the goods counter), so each test sets them anew.
        CurrentUserAlias = "admin";
        CurrentUserLevel = 5;
        CurrentUserRestricted = false;
        GrantAllRights();
        PurchasePriceDecimals = 2;
        GoodsCount = ClientCount = 0;
        PhotoFolder.clear();
        Settings().Clear();
        // The global borrows the address of a fixture member; TearDown clears it before that
        // member is destroyed.
        dane = &session_;
        ASSERT_TRUE(session_.LoadSettings());
        kontrol_ = std::make_unique<TFkontrol>();
        Fkontrol = kontrol_.get();
        RegisterDictionaryScreens();
        RegisterGoodsListScreens();
    }
    void TearDown() override {
        // The borrowed pointer is cleared before its owner frees the object, so nothing reaches a
        // deleted form through it. This also runs after a failed SetUp, when kontrol_ may still be
        // empty.
        Fkontrol = nullptr;
        kontrol_.reset();
        dane = nullptr;
        EngineTest::TearDown();
    }

    void AddGoods(const Goods& g) {
        // A failure here ends only this helper; a test that cannot go on without the row must
        // check HasFatalFailure itself.
        ASSERT_EQ(InsertRow("towary",
                            {{"ID", g.id},     {"Kod", g.kod},     {"Nazw", g.nazw}, {"TU", g.tu},
                             {"Gr", g.gr},     {"Kat", g.kat},     {"Pr", g.pr},     {"NA", g.na},
                             {"Mag", g.mag},   {"IDzam", g.idzam}, {"STAN", g.stan}, {"Cz", g.cz},
                             {"CzB", g.czb},   {"CN1", g.cn1},     {"CB1", g.cb1},   {"Cd", g.cd},
                             {"Wal", "EUR"},   {"JM", "szt"},      {"NVat", "23%"},  {"Akt", "T"},
                             {"Anul", g.anul}, {"Wers", g.wers}}),
                  1)
            << S(LastExecError);
    }
    // Goods T001, T002 … of codes C001 … and names "Nazwa 001" …, saved in one transaction.
    void AddNumberedGoods(int count) {
        Transaction tx;
        for (int i = 1; i <= count; ++i) {
            // Padding to three digits makes the text order match the number order up to 999;
            // "Nazwa 1000" would sort before "Nazwa 101".
            const QString n = QString("%1").arg(i, 3, 10, QChar('0'));
            AddGoods({.id = "T" + n, .kod = "C" + n, .nazw = "Nazwa " + n});
        }
        ASSERT_TRUE(tx.Commit());
    }
    // A goods group of the dictionary; answers its ID.
    QString AddGroup(const QString& name) {
        // The ID follows from the name, "G1" giving "GT.G1", so a test should add each name once.
        const QString id = "GT." + name;
        // EXPECT is used since the ASSERT macros cannot stand in a function that returns a value.
        EXPECT_EQ(InsertRow("defs", {{"ID", id},
                                     {"Pole", "GT"},
                                     {"Pole2", "N"},
                                     {"Nazw", name},
                                     {"Nazw2", ""},
                                     {"Akt", "T"},
                                     {"Anul", "N"},
                                     {"Wers", 0}}),
                  1)
            << S(LastExecError);
        // The session read its dictionaries in SetUp, so it is loaded again to learn of the new
        // group.
        session_.LoadSettings();
        return id;
    }
    void AddInfo(const QString& text) {
        // The ID is fixed, so this is meant for one call per test; InfoText reads the same row
        // back by its Pole.
        ASSERT_EQ(InsertRow("defs", {{"ID", "INFO1"},
                                     {"Pole", "INFO"},
                                     {"Pole2", "N"},
                                     {"Nazw", ""},
                                     {"Nazw4", text},
                                     {"Akt", "T"},
                                     {"Anul", "N"},
                                     {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }
    QString InfoText() {
        TDataSet ds;
        EXPECT_TRUE(OpenQuery(ds, "SELECT Nazw4 FROM " + Tab("defs") + " WHERE Pole=?", {"INFO"}));
        return ds.Str("Nazw4");
    }
    QString Str(const QString& sql, const QVariantList& p = {}) {
        const QVariant v = QueryValue(sql, p);
        // A query without a valid value gives a null string and reports nothing, unlike Count,
        // which fails the test.
        return v.isValid() ? v.toString() : QString();
    }
    qint64 Count(const QString& table, const QString& where = "1=1", const QVariantList& p = {}) {
        // The condition is joined into the statement as text, with "1=1" keeping it valid when
        // none is given; values belong in p, matched to the question marks.
        const QVariant v = QueryValue("SELECT COUNT(*) FROM " + Tab(table) + " WHERE " + where, p);
        EXPECT_TRUE(v.isValid()) << S(LastExecError);
        return v.toLongLong();
    }

    Tdane session_;
    std::unique_ptr<TFkontrol> kontrol_;
};

}  // namespace trovela::test
