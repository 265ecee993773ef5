// The dictionaries' screens offscreen through the scripted UI, on every engine: every kind of the
// editor added, changed, marked default and deleted; the cache reload seen by a combo; the VAT
// rate, register and warehouse dialogs; the renames in one transaction; the stored texts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/LinkTable.h"
#include "core/forms/NumberField.h"
#include "core/tests/SaveFaults.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "database/Ddl.h"
#include "database/FirmSetup.h"
#include "database/Schema.h"
#include "dictionaries/DictionaryRules.h"
#include "dictionaries/DictionaryStore.h"
#include "dictionaries/Register.h"
#include "dictionaries/TFSlownikiAdd.h"
#include "dictionaries/TFTeksty.h"
#include "dictionaries/TFUW.h"
#include "dictionaries/TFkbAdd.h"
#include "dictionaries/TFmgAdd.h"
#include "dictionaries/TFrfAdd.h"
#include "dictionaries/TFslowniki.h"
#include "dictionaries/TFsvAdd.h"
#include "shell/Tdane.h"

namespace trovela {
namespace {

using test::TestUi;

std::string S(const QString& s) { return s.toStdString(); }

// Types the text into the field as the user does (so that "edited" handlers run).
void Type(QLineEdit* e, const QString& text) {
    // setText does not emit textEdited, while key presses do. The handlers therefore run after
    // each character: for 5,55 they see 5, then 5 with the comma, and so on to the full text.
    e->clear();
    for (QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(e, &press);
    }
}

// Answers the next modal show of the class: fill runs on the shown dialog.
template <class T>
void OnModal(const QString& cls, std::function<void(T*)> fill) {
    // The handler is stored under the class name, so a second call for the same class replaces the
    // first. It is run later, while the dialog is shown, so whatever fill captures by reference
    // must still be alive then.
    TestUi().modalHandlers[cls] = [fill](QDialog* d) {
        // 0 is QDialog::Rejected: a fill that does not save ends as a refusal, even when the same
        // dialog object was accepted the time before.
        d->setResult(0);
        fill(static_cast<T*>(d));
        QApplication::processEvents();
        return d->result();
    };
}

// Gives each test a seeded firm on one engine, a session that caches its settings and the editor
// window on show. Tests change data through the window or directly in the tables; after a direct
// insert that the lists must show, LoadSettings is called so that the session sees it.
class DictionaryScreensTest : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A skip or fatal failure in the base only leaves the base's own function, so it has to be
        // asked for here before the tables are made.
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"defs", "uzyt", "kom", "dziennik", "opc", "klienci", "towary",
                                 "spec", "inwent", "zamsy", "zamzy"});
        if (HasFatalFailure()) return;
        // Tests lean on the seeded rows, for example warehouse 1 and register RF6, and
        // LoadSettings below has to come after them.
        ASSERT_TRUE(SeedDefaultDictionaries("firma")) << S(LastExecError);
        CurrentUserAlias = "admin";
        CurrentUserLevel = 5;
        VatLabelBasic = "23%";
        VatLabelPreferential = "8%";
        // The code under test reaches the session through this global. TearDown clears it because
        // session is a member and dies with the test object.
        dane = &session;
        ASSERT_TRUE(session.LoadSettings());
        RegisterDictionaryScreens();
        editor = EnsureFslowniki();
        editor->show();
    }
    void TearDown() override {
        // Still null when SetUp stopped early. The window is only hidden here, not deleted.
        if (editor) editor->hide();
        dane = nullptr;
        EngineTest::TearDown();
    }

    QString Str(const QString& sql, const QVariantList& p = {}) {
        // An invalid value becomes an empty text, so a failed query looks the same as an empty
        // field; Count reports it instead.
        return QueryValue(sql, p).toString();
    }
    qint64 Count(const QString& where, const QVariantList& p = {}) {
        const QVariant v = QueryValue("SELECT COUNT(*) FROM " + Tab("defs") + " WHERE " + where, p);
        EXPECT_TRUE(v.isValid()) << S(LastExecError);
        return v.toLongLong();
    }
    // The row of the kind's list showing the text in its first column.
    int RowOf(const QString& kind, const QString& text) {
        // The row is looked up anew after a change, since a rename may move it. A negative result
        // means the text is not listed.
        editor->ShowKind(kind);
        return editor->List(kind)->RowOf(0, text);
    }
    QString IdOf(const QString& kind, int row) {
        TLinkTable* t = editor->List(kind);
        // The cells after the kind's own columns are the action links and then the ID: with two
        // columns the texts are 0 and 1, the links 2 and the ID 3.
        return t->Cell(row, FindDictionaryKind(kind)->columns.size() + 1);
    }
    QString Action(const QString& kind, int row) {
        return editor->List(kind)->Cell(row, FindDictionaryKind(kind)->columns.size());
    }
    QStringList ComboItems(const QString& kind) {
        // A new combo is filled from the session, so it shows what the session holds after a save
        // and not what a widget kept.
        QComboBox c;
        session.FillDictionaryCombo(&c, kind);
        QStringList out;
        for (int i = 0; i < c.count(); ++i) out << c.itemText(i);
        return out;
    }

    Tdane session;
    TFslowniki* editor = nullptr;
};

// Add, change, default and delete on every page whose entry is one name, with the kind's texts.
TEST_P(DictionaryScreensTest, EveryNameKindIsAddedChangedMarkedDefaultAndDeleted) {
    for (const DictionaryKind& k : DictionaryKinds()) {
        if (k.dialog != EntryDialogKind::Generic) continue;
        SCOPED_TRACE(S(k.kind));
        // Drops the notices and questions of the kind before, because the checks below look at the
        // last notice and at the first question.
        TestUi().Reset();
        const QString name = "Nowy " + k.kind;
        OnModal<TFSlownikiAdd>("TFSlownikiAdd", [&](TFSlownikiAdd* d) {
            EXPECT_EQ(S(d->windowTitle()), S(k.addTitle));
            d->Enazw->setText(name);
            d->Bzap->click();
        });
        editor->AddClick(k.kind);
        int row = RowOf(k.kind, name);
        ASSERT_GE(row, 0);
        EXPECT_TRUE(ComboItems(k.kind).contains(name)) << "the cache was not reloaded";
        // The ID is kept because name and row both change in the steps that follow.
        const QString id = IdOf(k.kind, row);
        EXPECT_TRUE(id.startsWith("S.")) << S(id);

        const QString changed = "Zmieniony " + k.kind;
        OnModal<TFSlownikiAdd>("TFSlownikiAdd", [&](TFSlownikiAdd* d) {
            EXPECT_EQ(S(d->windowTitle()), S(k.changeTitle));
            EXPECT_EQ(S(d->Enazw->text()), S(name));
            d->Enazw->setText(changed);
            d->Bzap->click();
        });
        editor->List(k.kind)->Click("Z" + k.kind, row);
        row = RowOf(k.kind, changed);
        ASSERT_GE(row, 0);
        EXPECT_TRUE(ComboItems(k.kind).contains(changed));

        if (k.hasDefault) {
            // Akt is set to N beforehand so that the check below can show that marking a default
            // leaves it alone.
            ASSERT_EQ(UpdateRows("defs", {{"Akt", "N"}}, "ID = ?", {id}), 1);
            editor->List(k.kind)->Click("D" + k.kind, row);
            row = RowOf(k.kind, changed);
            EXPECT_TRUE(Action(k.kind, row).contains("domyślne"));
            EXPECT_FALSE(LinkCodes(Action(k.kind, row)).contains("D" + k.kind));
            EXPECT_EQ(S(Str("SELECT Pole2 FROM " + Tab("defs") + " WHERE ID = ?", {id})), "T");
            EXPECT_EQ(S(Str("SELECT Akt FROM " + Tab("defs") + " WHERE ID = ?", {id})), "N");
            // One default in the whole kind: marking this entry has to take the mark from any
            // other.
            EXPECT_EQ(Count("Pole = ? AND Pole2 = ?", {k.kind, "T"}), 1);
            QComboBox c;
            session.FillDictionaryCombo(&c, k.kind);
            EXPECT_EQ(S(c.currentText()), S(changed));
        }

        // Without a selected row: the kind's message, or nothing.
        editor->Action("U" + k.kind, -1);
        EXPECT_EQ(S(TestUi().LastNotice()), S(k.deleteUnselected));
        // The answer has to be ready first, since the click asks its question at once.
        TestUi().Answer({mrYes});
        editor->List(k.kind)->Click("U" + k.kind, row);
        // value(0) gives an empty text when nothing was asked. Being the first question since
        // Reset, it also shows that adding, changing and marking asked none.
        EXPECT_EQ(S(TestUi().questions.value(0)), S(DeleteQuestion(k, changed)));
        EXPECT_LT(RowOf(k.kind, changed), 0);
        // The new entry is really removed from the table, unlike the one with Wers 5 in the next
        // test.
        EXPECT_EQ(Count("ID = ?", {id}), 0);
        EXPECT_FALSE(ComboItems(k.kind).contains(changed));
    }
}

TEST_P(DictionaryScreensTest, DeletingAnExchangedEntryKeepsItCancelledAndUnlisted) {
    ASSERT_EQ(InsertRow("defs", {{"ID", "S.X"}, {"Pole", "JM"}, {"Nazw", "op"}, {"Pole2", "N"},
                                 {"Akt", "N"}, {"Anul", "N"}, {"Wers", 5}}),
              1);
    // The row was written past the editor, so the session has to read it in.
    session.LoadSettings();
    const int row = RowOf("JM", "op");
    ASSERT_GE(row, 0);
    editor->Action("UJM", -1);
    EXPECT_TRUE(TestUi().notices.isEmpty());  // units: no message
    TestUi().Answer({mrNo});
    editor->Action("UJM", row);
    EXPECT_EQ(Count("ID = ? AND Anul = ?", {"S.X", "N"}), 1);
    TestUi().Answer({mrYes});
    editor->Action("UJM", row);
    // The row stays in the table with Anul set, and Akt turns from N to T; the list and the combo
    // both leave it out.
    EXPECT_EQ(S(Str("SELECT Anul FROM " + Tab("defs") + " WHERE ID = ?", {"S.X"})), "T");
    EXPECT_EQ(S(Str("SELECT Akt FROM " + Tab("defs") + " WHERE ID = ?", {"S.X"})), "T");
    EXPECT_LT(RowOf("JM", "op"), 0);
    EXPECT_FALSE(ComboItems("JM").contains("op"));
}

TEST_P(DictionaryScreensTest, VatRateDialogStoresOneDecimalAndTheLabelFollowsTheNumber) {
    struct Case {
        QString typed, label;  // label "" keeps the followed label
        int cls;
        QString nazw;
        double f1;
    };
    // 4 %: a rate a new firm does not have (it has 5 %).
    const QList<Case> cases = {{"4", "", 4, "4%", 4},
                               {"5,55", "", 4, "5,55%", 5.6},
                               {"0", "ZW", 3, "ZW", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(S(c.typed));
        QString out;
        OnModal<TFsvAdd>("TFsvAdd", [&](TFsvAdd* d) {
            Type(d->Mproc, c.typed);
            EXPECT_EQ(S(d->Enazw->text()), S(c.typed + "%"));
            // Set after the number, as typing the number would overwrite it.
            if (!c.label.isEmpty()) d->Enazw->setText(c.label);
            d->R[c.cls]->setChecked(true);
            d->Bzap->click();
        });
        editor->AddVatRate(out);
        EXPECT_EQ(S(out), S(c.nazw));
        TDataSet ds;
        // The entry is found by its label, which keeps the typed digits, while F1 holds the
        // rounded number: 5,55% goes with 5.6.
        ASSERT_TRUE(OpenQuery(ds, "SELECT * FROM " + Tab("defs") + " WHERE Pole = ? AND Nazw = ?",
                              {"SV", c.nazw}));
        ASSERT_FALSE(ds.Eof());
        EXPECT_DOUBLE_EQ(ds.Float("F1"), c.f1);
        EXPECT_EQ(ds.Int("N1"), c.cls);
        EXPECT_EQ(S(ds.Str("Nazw2")), S(VatClassName(c.cls)));
        EXPECT_GE(RowOf("SV", c.nazw), 0);
    }
    // Empty label: the hint at the label field; nothing written.
    const qint64 before = Count("Pole = ?", {"SV"});
    OnModal<TFsvAdd>("TFsvAdd", [&](TFsvAdd* d) {
        Type(d->Mproc, "9");
        d->Enazw->clear();
        d->Bzap->click();
        EXPECT_EQ(S(TestUi().LastHint()), "Należy wprowadzić stawkę");
        EXPECT_EQ(TestUi().lastHintWidget, d->Enazw);
    });
    QString out;
    editor->AddVatRate(out);
    EXPECT_TRUE(out.isEmpty());
    // The count takes in the whole kind, so a refused save that still wrote a row would show,
    // whatever its label.
    EXPECT_EQ(Count("Pole = ?", {"SV"}), before);
    // A number that is none ("9x,5" pasted, so the label follows it): the number hint, nothing
    // written.
    for (const QString& bad : {"9x,5", "5%", "1,2,"}) {
        TestUi().Reset();
        OnModal<TFsvAdd>("TFsvAdd", [&](TFsvAdd* d) {
            d->Mproc->setText(bad);
            // setText does not emit the signal that drives the label, so it is sent by hand. The
            // label is then filled, which leaves the number as the only thing to refuse.
            Q_EMIT d->Mproc->textEdited(bad);
            EXPECT_EQ(S(d->Enazw->text()), S(bad + "%"));
            d->Bzap->click();
            EXPECT_EQ(S(TestUi().LastHint()), NumberFieldHint);
            EXPECT_EQ(TestUi().lastHintWidget, d->Mproc);
            // The refused save leaves the dialog open; OnModal's result of 0 then ends the call.
            EXPECT_TRUE(d->isVisible());
        });
        // out is shared with the calls before, so it is emptied to show that this one put nothing
        // in it.
        out.clear();
        editor->AddVatRate(out);
        EXPECT_TRUE(out.isEmpty()) << S(bad);
        EXPECT_EQ(Count("Pole = ?", {"SV"}), before) << S(bad);
    }
    // A label is stored as typed.
    OnModal<TFsvAdd>("TFsvAdd", [&](TFsvAdd* d) {
        Type(d->Mproc, "0");
        // Both kinds of quote are in the label, and it must be found in the table unaltered.
        d->Enazw->setText("zw. art. 43 \"ust'1\"");
        d->R[3]->setChecked(true);
        d->Bzap->click();
    });
    out.clear();
    editor->AddVatRate(out);
    EXPECT_EQ(Count("Pole = ? AND Nazw = ?", {"SV", "zw. art. 43 \"ust'1\""}), 1);
    TestUi().Reset();

    // A rate of class 7 from elsewhere is shown and saved as the reduced class.
    ASSERT_EQ(InsertRow("defs", {{"ID", "SV.7"}, {"Pole", "SV"}, {"Nazw", "3%"}, {"N1", 7},
                                 {"F1", 3}, {"Akt", "T"}, {"Anul", "N"}, {"Wers", 0}}),
              1);
    session.LoadSettings();
    OnModal<TFsvAdd>("TFsvAdd", [&](TFsvAdd* d) {
        EXPECT_TRUE(d->R[4]->isChecked());
        EXPECT_EQ(S(d->Mproc->text()), "3");
        // Saved without an edit, yet N1 goes from 7 to 4, since the dialog stores the class it
        // shows.
        d->Bzap->click();
    });
    editor->List("SV")->Click("ZSV", RowOf("SV", "3%"));
    EXPECT_EQ(Str("SELECT N1 FROM " + Tab("defs") + " WHERE ID = ?", {"SV.7"}).toInt(), 4);

    // Default and delete with the VAT texts.
    const int row = RowOf("SV", "4%");
    editor->List("SV")->Click("DSV", row);
    EXPECT_EQ(Count("Pole = ? AND Pole2 = ?", {"SV", "T"}), 1);
    EXPECT_TRUE(Action("SV", RowOf("SV", "4%")).contains("domyślne"));
    editor->Action("DSV", -1);
    EXPECT_EQ(S(TestUi().LastNotice()), "Wskaż nazwę stawki VAT którą chcesz ustawić jako domyślne");
    TestUi().Answer({mrYes});
    editor->Action("USV", RowOf("SV", "4%"));
    EXPECT_EQ(S(TestUi().questions.last()), "Czy napewno usunąć stawkę \n\n4%");
    EXPECT_LT(RowOf("SV", "4%"), 0);
}

TEST_P(DictionaryScreensTest, SpecialRatesAreStoredAtOnce) {
    editor->ShowKind("SV");
    // The emptied field is stored as 7. All three values share one row with Pole RRVAT: Nazw, N1
    // and F1.
    editor->ERRvat->clear();
    editor->CBvat2010->setChecked(false);
    // setChecked does not emit clicked, so the handler is called directly.
    editor->CBvat2010Click();
    EXPECT_EQ(S(Str("SELECT Nazw FROM " + Tab("defs") + " WHERE Pole = ?", {"RRVAT"})), "7");
    EXPECT_EQ(Str("SELECT N1 FROM " + Tab("defs") + " WHERE Pole = ?", {"RRVAT"}).toInt(), 100);
    EXPECT_EQ(Str("SELECT F1 FROM " + Tab("defs") + " WHERE Pole = ?", {"RRVAT"}).toDouble(), 100);
    // With the box off the global text is emptied as well, while the row keeps 100.
    EXPECT_TRUE(VatPercent2010Basic.isEmpty());
    editor->CBvat2010->setChecked(true);
    editor->CBvat2010Click();
    EXPECT_EQ(Str("SELECT N1 FROM " + Tab("defs") + " WHERE Pole = ?", {"RRVAT"}).toInt(), 22);
    EXPECT_EQ(Str("SELECT F1 FROM " + Tab("defs") + " WHERE Pole = ?", {"RRVAT"}).toDouble(), 7);
    EXPECT_EQ(Count("Pole = ?", {"RRVAT"}), 1);
}

TEST_P(DictionaryScreensTest, RegistersRefuseADuplicateOfTheSameKindAndDefaultPerKind) {
    auto addRegister = [&](const QString& symbol, const QString& kind) {
        OnModal<TFrfAdd>("TFrfAdd", [&](TFrfAdd* d) {
            // The dialog starts without a kind each time, also after an earlier register was
            // saved.
            EXPECT_TRUE(d->ChosenKind().isEmpty());
            EXPECT_EQ(S(d->CBuz->itemText(0)), "WSZYSCY");
            d->Enazw->setText(symbol);
            d->ChooseKind(kind);
            d->Bzap->click();
        });
        editor->AddClick("RF");
    };
    addRegister("FV", "VAT");
    EXPECT_EQ(Count("Pole = ? AND Nazw = ?", {"RF", "FV"}), 1);
    addRegister("FV", "VAT");
    // Symbol and kind together make a duplicate: FV is refused for VAT a second time, yet accepted
    // for PRO below.
    EXPECT_EQ(S(TestUi().LastNotice()), "Jest już zapisany dokument z symbolem FV");
    EXPECT_EQ(Count("Pole = ? AND Nazw = ?", {"RF", "FV"}), 1);
    addRegister("FV", "PRO");
    EXPECT_EQ(Count("Pole = ? AND Nazw = ?", {"RF", "FV"}), 2);
    addRegister("FK", "KOR");
    addRegister("PZ1", "ZAT");
    // Clears the duplicate notice, so that the unchanged save further down can demand none at all.
    TestUi().Reset();

    // The sales page lists by symbol; other kinds go to the other page, "WSZYSCY" for everybody.
    int row = RowOf("RF", "FK");
    ASSERT_GE(row, 0);
    EXPECT_EQ(S(editor->List("RF")->Cell(row, 1)), "Faktura Korygująca");
    EXPECT_EQ(S(editor->List("RF")->Cell(row, 2)), "WSZYSCY");
    EXPECT_LT(RowOf("RF", "PZ1"), 0);
    EXPECT_GE(RowOf("RFP", "PZ1"), 0);

    // Changing and saving unchanged succeeds.
    OnModal<TFrfAdd>("TFrfAdd", [&](TFrfAdd* d) {
        EXPECT_EQ(S(d->ChosenKind()), "KOR");
        // The duplicate check must not count the register being changed, or it would find FK under
        // KOR and refuse.
        d->Bzap->click();
    });
    editor->List("RF")->Click("ZRF", RowOf("RF", "FK"));
    EXPECT_TRUE(TestUi().notices.isEmpty()) << S(TestUi().LastNotice());

    // The default is per document kind.
    const QString seededKor = "RF6";
    // Another KOR register is made the default first, so that marking FK has a mark to take away.
    ASSERT_EQ(UpdateRows("defs", {{"Pole2", "T"}}, "ID = ?", {seededKor}), 1);
    session.LoadSettings();
    // The default of VAT is remembered to show at the end that marking within KOR left it alone.
    const QString vatDefault = Str("SELECT ID FROM " + Tab("defs") +
                                       " WHERE Pole = ? AND Nazw2 = ? AND Pole2 = ?",
                                   {"RF", "VAT", "T"});
    ASSERT_FALSE(vatDefault.isEmpty());
    editor->List("RF")->Click("DRF", RowOf("RF", "FK"));
    EXPECT_EQ(Count("Pole = ? AND Nazw2 = ? AND Pole2 = ?", {"RF", "KOR", "T"}), 1);
    EXPECT_EQ(S(Str("SELECT Nazw FROM " + Tab("defs") + " WHERE Pole = ? AND Nazw2 = ? AND "
                    "Pole2 = ?", {"RF", "KOR", "T"})), "FK");
    EXPECT_EQ(S(Str("SELECT Pole2 FROM " + Tab("defs") + " WHERE ID = ?", {vatDefault})), "T");

    // Delete with the register's question.
    TestUi().Answer({mrYes});
    // The second page uses the code RFP, but its rows are stored with Pole RF like those of the
    // first.
    editor->List("RFP")->Click("URFP", RowOf("RFP", "PZ1"));
    EXPECT_EQ(S(TestUi().questions.last()), "Czy napewno usunąć rejestr \n\nPZ1");
    EXPECT_EQ(Count("Pole = ? AND Nazw = ?", {"RF", "PZ1"}), 0);
}

TEST_P(DictionaryScreensTest, BankAccountsAndWarehouses) {
    QString account;
    OnModal<TFkbAdd>("TFkbAdd", [&](TFkbAdd* d) {
        d->Enazw->setText("Bank 'Polski'");
        // The first save is refused for the missing number and leaves the dialog open, so the
        // second one completes the same entry.
        d->Bzap->click();
        EXPECT_EQ(S(TestUi().LastHint()), "Należy wprowadzić nr konta");
        d->Enr->setText("11 2222");
        d->Es->setText("BPKOPLPW");
        d->Bzap->click();
    });
    editor->AddBankAccount(account);
    EXPECT_EQ(S(account), "11 2222");
    int row = RowOf("KB", "Bank 'Polski'");
    ASSERT_GE(row, 0);
    OnModal<TFkbAdd>("TFkbAdd", [&](TFkbAdd* d) {
        EXPECT_EQ(S(d->Enr->text()), "11 2222");
        d->Es->setText("X");
        d->Bzap->click();
    });
    editor->List("KB")->Click("ZKB", row);
    OnModal<TFkbAdd>("TFkbAdd", [&](TFkbAdd* d) {  // a new account after a change: empty fields
        EXPECT_TRUE(d->Enazw->text().isEmpty() && d->Enr->text().isEmpty() &&
                    d->Es->text().isEmpty());
    });
    // The dialog is left without a save, and account, which still held 11 2222, has to come back
    // empty.
    editor->AddBankAccount(account);
    EXPECT_TRUE(account.isEmpty());
    editor->List("KB")->Click("DKB", RowOf("KB", "Bank 'Polski'"));
    session.LoadSettings();
    QComboBox accounts;
    session.FillBankAccountCombo(&accounts);
    EXPECT_EQ(S(accounts.currentText()), "11 2222");
    TestUi().Answer({mrYes});
    editor->List("KB")->Click("UKB", RowOf("KB", "Bank 'Polski'"));
    EXPECT_EQ(S(TestUi().questions.last()), "Czy napewno usunąć Konto bankowe \n\nBank 'Polski'");
    EXPECT_EQ(Count("Pole = ?", {"KB"}), 0);

    auto addWarehouse = [&](const QString& symbol, const QString& name) {
        OnModal<TFmgAdd>("TFmgAdd", [&](TFmgAdd* d) {
            d->Esy->setText(symbol);
            d->Ena->setText(name);
            d->Bzap->click();
        });
        editor->AddWarehouse();
    };
    // The seeded warehouse already has symbol 1, so this add is refused.
    addWarehouse("1", "Drugi");
    EXPECT_EQ(S(TestUi().LastNotice()), "Jest już zapisany magazyn 1");
    addWarehouse("2", "Magazyn nr 2");
    row = RowOf("MG", "2");
    ASSERT_GE(row, 0);
    EXPECT_EQ(S(editor->List("MG")->Cell(row, 1)), "Magazyn nr 2");
    EXPECT_EQ(session.GetWarehouseName("2"), "Magazyn nr 2");
    OnModal<TFmgAdd>("TFmgAdd", [&](TFmgAdd* d) {  // a used symbol is accepted on change
        EXPECT_EQ(d->Esy->maxLength(), 15);
        d->Esy->setText("1");
        d->Bzap->click();
    });
    editor->List("MG")->Click("ZMG", row);
    // Two warehouses now share symbol 1: the refusal of a used symbol applies to adding, not to
    // changing.
    EXPECT_EQ(Count("Pole = ? AND Nazw = ?", {"MG", "1"}), 2);
    editor->List("MG")->Click("DMG", RowOf("MG", "1"));
    // The lookup by 1 may hit either of the two, so just the number of defaults is checked.
    EXPECT_EQ(Count("Pole = ? AND Pole2 = ?", {"MG", "T"}), 1);
    TestUi().Answer({mrYes});
    // Looked up by name in column 1, since the symbol no longer tells the two apart.
    editor->Action("UMG", editor->List("MG")->RowOf(1, "Magazyn nr 2"));
    EXPECT_EQ(S(TestUi().questions.last()), "Czy napewno usunąć Magazyn \n\nMagazyn nr 2");
    EXPECT_EQ(Count("Pole = ? AND Nazw2 = ?", {"MG", "Magazyn nr 2"}), 0);
}

TEST_P(DictionaryScreensTest, AFailedReadOfTheEntryClosesWithoutOkAndWritesNothing) {
    // The empty fill presses nothing; the dialog's fields are set by hand below in place of the
    // editor's call.
    OnModal<TFSlownikiAdd>("TFSlownikiAdd", [&](TFSlownikiAdd* d) {});
    TFSlownikiAdd* dlg = EnsureFSlownikiAdd();
    dlg->Mode = "E";
    // No row has this ID, so reading the entry fails and the dialog must not end as accepted.
    dlg->EntryId = "S.gone";
    dlg->Kind = "JM";
    EXPECT_NE(ShowModal(dlg), QDialog::Accepted);
    EXPECT_FALSE(dlg->Saved);
    EXPECT_FALSE(TestUi().notices.isEmpty());

    // The row disappears between show and save: the save shows the failure and closes.
    ASSERT_EQ(InsertRow("defs", {{"ID", "S.tmp"}, {"Pole", "JM"}, {"Nazw", "tmp"},
                                 {"Akt", "T"}, {"Anul", "N"}, {"Wers", 0}}),
              1);
    const qint64 before = Count("1 = 1");
    TestUi().Reset();
    OnModal<TFSlownikiAdd>("TFSlownikiAdd", [&](TFSlownikiAdd* d) {
        // Runs after the dialog has read the entry, so it is the save that meets the missing row.
        ASSERT_EQ(ExecSql("DELETE FROM " + Tab("defs") + " WHERE ID = ?", {"S.tmp"}), 1);
        d->Enazw->setText("nowa");
        d->Bzap->click();
    });
    dlg->EntryId = "S.tmp";
    EXPECT_NE(ShowModal(dlg), QDialog::Accepted);
    EXPECT_FALSE(dlg->Saved);
    EXPECT_EQ(TestUi().notices.size(), 1);
    // One row less, from the DELETE above; a save that put the entry back would make the counts
    // equal.
    EXPECT_EQ(Count("1 = 1"), before - 1);
    EXPECT_EQ(Count("Nazw = ?", {"nowa"}), 0);
}

TEST_P(DictionaryScreensTest, GoodsGroupRenameMovesTheCardsAndProducersMoveNothing) {
    // F1 0 with F2 12 makes the caption Stara (12).
    ASSERT_EQ(InsertRow("defs", {{"ID", "S.G"}, {"Pole", "GT"}, {"Nazw", "Stara"}, {"F1", 0},
                                 {"F2", 12}, {"Akt", "T"}, {"Anul", "N"}, {"Wers", 0}}),
              1);
    // The cards start with Akt N, so a T later shows which ones a rename touched.
    for (const char* id : {"T1", "T2"})
        ASSERT_EQ(InsertRow("towary", {{"ID", id}, {"Kod", id}, {"Gr", "Stara"}, {"Akt", "N"},
                                       {"Anul", "N"}, {"Wers", 0}}),
                  1)
            << S(LastExecError);
    session.LoadSettings();
    int row = RowOf("GT", "Stara (12)");
    ASSERT_GE(row, 0);
    OnModal<TFSlownikiAdd>("TFSlownikiAdd", [&](TFSlownikiAdd* d) {
        EXPECT_TRUE(d->Rit->isChecked());
        d->Rin->setChecked(true);
        d->Bzap->click();
    });
    editor->List("GT")->Click("ZGT", row);  // same name: no card touched
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("towary") + " WHERE Akt = ?", {"T"})
                  .toInt(), 0);
    // Choosing Rin stores -1 in F1, and the caption loses its id.
    EXPECT_EQ(Str("SELECT F1 FROM " + Tab("defs") + " WHERE ID = ?", {"S.G"}).toInt(), -1);
    EXPECT_GE(RowOf("GT", "Stara"), 0);
    OnModal<TFSlownikiAdd>("TFSlownikiAdd", [&](TFSlownikiAdd* d) {
        d->Enazw->setText("Nowa");
        d->Bzap->click();
    });
    editor->List("GT")->Click("ZGT", RowOf("GT", "Stara"));
    // The rename reaches both cards that held the old group name and sets Akt on them.
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("towary") + " WHERE Gr = ? AND Akt = ?",
                         {"Nowa", "T"}).toInt(), 2);

    // The replacement panel: an empty target is refused; otherwise cards and lines move.
    editor->BwywzmgClick();
    editor->CBnag->clear();
    editor->BgrupyClick();
    EXPECT_EQ(S(TestUi().LastNotice()), "Nie wybrano grupy");
    editor->Ezg->setText("Nowa");
    // The first item added to an empty combo becomes the current one, so this also picks the
    // target.
    editor->CBnag->addItem("Inna");
    editor->BgrupyClick();
    EXPECT_EQ(S(TestUi().LastNotice()), "Wykonano");
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("towary") + " WHERE Gr = ?", {"Inna"})
                  .toInt(), 2);
}

TEST_P(DictionaryScreensTest, WarehouseReplacementMovesEveryTableOrNone) {
    // One row on warehouse 1 in each table, so that each count below is either 1 or 0.
    for (const QString& table : WarehouseTables())
        ASSERT_EQ(InsertRow(table, {{"ID", table + "1"}, {"Mag", "1"}}), 1)
            << S(table) << ": " << S(LastExecError);
    editor->ShowKind("MG");
    editor->BzmiMGClick();
    editor->E1->setText("1");
    editor->E2->setText("  ");
    editor->BzamClick();
    EXPECT_EQ(S(TestUi().LastNotice()), "Nie podano na jaki magazyn ma się zmienić");

    // One statement fails: nothing moves.
    ASSERT_EQ(ExecSql("DROP TABLE " + Tab("zamzy")), 1) << S(LastExecError);
    editor->E2->setText("2");
    editor->BzamClick();
    EXPECT_NE(S(TestUi().LastNotice()), "Wykonano");
    // zamzy has been dropped, so its UPDATE fails and the others must be undone; this list names
    // the tables that still exist.
    for (const QString& table : {"towary", "spec", "inwent", "zamsy"})
        EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab(table) + " WHERE Mag = ?", {"1"})
                      .toInt(), 1) << S(table);
    for (const QString& sql : CreateTableStatements(*FindTable("zamzy"), "firma", DM1->Dialect()))
        ASSERT_EQ(ExecSql(sql), 1) << S(LastExecError);
    ASSERT_EQ(InsertRow("zamzy", {{"ID", "zamzy1"}, {"Mag", "1"}}), 1);

    // The inputs are unchanged, so the same replacement is run again, now with the rebuilt table.
    editor->BzamClick();
    EXPECT_EQ(S(TestUi().LastNotice()), "Wykonano");
    for (const QString& table : WarehouseTables())
        EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab(table) + " WHERE Mag = ?", {"2"})
                      .toInt(), 1) << S(table);
    // The replacement moves the rows that refer to the warehouse; the dictionary still has its
    // entry 1.
    EXPECT_EQ(Count("Pole = ? AND Nazw = ?", {"MG", "1"}), 1);
}

// Every write of the dictionaries that touches several rows, broken at any statement, leaves
// the entries, the cards and the documents as they were and says why.
TEST_P(DictionaryScreensTest, MultiRowWritesFailWholeAtEveryStatement) {
    for (const char* id : {"S.A", "S.B"})
        ASSERT_EQ(InsertRow("defs", {{"ID", id}, {"Pole", "GT"}, {"Nazw", id}, {"Pole2", "N"},
                                     {"Akt", "N"}, {"Anul", "N"}, {"Wers", 0}}),
                  1);
    ASSERT_EQ(InsertRow("defs", {{"ID", "S.X"}, {"Pole", "GT"}, {"Nazw", "X"}, {"Pole2", "N"},
                                 {"Akt", "N"}, {"Anul", "N"}, {"Wers", 3}}),
              1);
    for (const char* id : {"R.1", "R.2"})
        ASSERT_EQ(InsertRow("defs", {{"ID", id}, {"Pole", "RF"}, {"Nazw", id}, {"Nazw2", "VAT"},
                                     {"Pole2", "N"}, {"Akt", "N"}, {"Anul", "N"}, {"Wers", 0}}),
                  1);
    for (const QString& table : WarehouseTables()) {
        Row row{{"ID", table + "1"}, {"Mag", "1"}};
        // Just these two tables get a group, which the rename and the group replacement move.
        if (table == "towary" || table == "spec") row << std::pair<QString, QVariant>{"Gr", "S.A"};
        ASSERT_EQ(InsertRow(table, row), 1) << S(table) << ": " << S(LastExecError);
    }
    const QStringList tables = QStringList{"defs"} + WarehouseTables();
    struct Write {
        const char* what;
        std::function<bool()> run;
        std::function<bool()> complete = {};  // a screen's reload after its save may be refused
    };
    // The order matters, because each write completes in the end and later ones build on it: S.A
    // is renamed to S.C and the cards with it, its entry is then deleted, and the replacement
    // moves the cards from S.C to S.D.
    const Write writes[] = {
        {"default entry", [] { return MarkDefaultEntry("GT", "S.B"); }},
        {"default register", [] { return MarkDefaultRegister("VAT", "R.2"); }},
        {"group rename",
         [] {
             TFSlownikiAdd* d = EnsureFSlownikiAdd();
             d->Mode = "E";
             // S.A is the entry's ID and also its first name; after the rename the ID stays S.A
             // while name and cards hold S.C.
             d->EntryId = "S.A";
             d->Kind = "GT";
             d->Enazw->setText("S.C");
             // The dialog object is reused for each attempt, so a true left from an earlier one
             // has to go.
             d->Saved = false;
             d->BzapClick();
             return d->Saved;
         },
         [this] {
             return Str("SELECT Nazw FROM " + Tab("defs") + " WHERE ID = ?", {"S.A"}) == "S.C" &&
                    Str("SELECT Gr FROM " + Tab("towary")) == "S.C";
         }},
        {"delete", [] { return DeleteDictionaryEntry("S.A"); }},
        {"delete an exchanged entry", [] { return DeleteDictionaryEntry("S.X"); }},
        {"group replacement", [] { return ReplaceGoodsGroup("S.C", "S.D"); }},
        {"warehouse replacement", [] { return ReplaceWarehouse("1", "2"); }},
    };
    for (const Write& w : writes) {
        SCOPED_TRACE(w.what);
        test::ExpectAtomicAtEveryStatement(
            [&] {
                const bool ok = w.run();
                return test::SaveOutcome{ok, ok ? QString() : NothingChangedText()};
            },
            tables, false, w.complete);
    }
    // The end state shows that each write did go through once nothing broke it: S.X with Wers 3
    // stays as cancelled, S.A with Wers 0 is gone.
    EXPECT_EQ(Str("SELECT Pole2 FROM " + Tab("defs") + " WHERE ID = ?", {"S.B"}), "T");
    EXPECT_EQ(Str("SELECT Anul FROM " + Tab("defs") + " WHERE ID = ?", {"S.X"}), "T");
    EXPECT_EQ(Count("ID = ?", {"S.A"}), 0);
    EXPECT_EQ(Str("SELECT Gr FROM " + Tab("towary")), "S.D");
    EXPECT_EQ(Str("SELECT Mag FROM " + Tab("zamzy")), "2");
}

TEST_P(DictionaryScreensTest, StoredTextsKeepOneDefaultPerGroupAndPickReturnsTheText) {
    TFTeksty* w = EnsureFTeksty();
    // Set before show, which selects the matching category.
    w->Group = "TEKST.OFUW";
    w->show();
    EXPECT_EQ(S(w->SelectedKey()), "TEKST.OFUW");
    for (const QString& text : {QString("Pierwszy 'tekst'"), QString("Drugi")}) {
        OnModal<TFUW>("TFUW", [&](TFUW* m) {
            EXPECT_EQ(S(m->windowTitle()), "Zdefiniowane teksty");
            m->M1->setPlainText(text);
            m->Bzap->click();
        });
        w->BdodClick();
    }
    EXPECT_EQ(S(w->Lcount->text()), "Teksty [2]");
    // These rows keep the text in Nazw4 and the default mark in Nazw, not in Pole2. The first text
    // of a group becomes its default and the second does not.
    EXPECT_EQ(S(Str("SELECT Nazw FROM " + Tab("defs") + " WHERE Nazw4 = ?",
                    {"Pierwszy 'tekst'"})), "T");
    EXPECT_EQ(S(Str("SELECT Nazw FROM " + Tab("defs") + " WHERE Nazw4 = ?", {"Drugi"})), "N");
    const int second = w->SG->RowOf(0, "Drugi");
    w->SG->Click("D", second);
    EXPECT_EQ(S(Str("SELECT Nazw FROM " + Tab("defs") + " WHERE Nazw4 = ?", {"Drugi"})), "T");
    EXPECT_EQ(Count("Pole = ? AND Nazw = ?", {"TEKST.OFUW", "T"}), 1);

    // A heading lists nothing and refuses an added text.
    int heading = -1;
    for (int i = 0; i < StoredTextCategories().size(); ++i)
        if (StoredTextCategories()[i].caption == "Oferty") heading = i;
    w->SelectCategory(heading);
    EXPECT_EQ(S(w->Lcount->text()), "Teksty [0]");
    w->BdodClick();
    EXPECT_EQ(S(TestUi().LastNotice()), "Wybierz rodzaj tekstu");
    w->hide();

    // Pick mode.
    ASSERT_EQ(InsertRow("defs", {{"ID", "ZT.1"}, {"Pole", "TEKST.NKTX"}, {"Pole2", "nota księgowa"},
                                 {"Nazw4", "Nota"}, {"Nazw", "N"}, {"Akt", "T"}, {"Anul", "N"},
                                 {"Wers", 0}}),
              1);
    OnModal<TFTeksty>("TFTeksty", [&](TFTeksty* t) {
        EXPECT_EQ(S(t->SelectedCaption()), "tekst na nocie");
        t->SG->Click("W", t->SG->RowOf(0, "Nota"));
    });
    // The editors' "read" links reach the window through the shared services.
    TFkontrol services;
    // A question mark would mean that nothing was chosen, which an empty text could not tell.
    EXPECT_EQ(S(services.ChooseStoredText("TEKST.NKTX").value_or("?")), "Nota");
    // The pick mode must end with the choice, since the window is shown in its plain way again
    // below.
    EXPECT_TRUE(w->PickMode.isEmpty());

    // Deleting removes this and every other never exchanged cancelled row.
    ASSERT_EQ(InsertRow("defs", {{"ID", "S.C"}, {"Pole", "JM"}, {"Nazw", "x"}, {"Akt", "T"},
                                 {"Anul", "T"}, {"Wers", 0}}),
              1);
    w->Group = "TEKST.NKTX";
    w->show();
    TestUi().Answer({mrYes});
    w->SG->Click("U", w->SG->RowOf(0, "Nota"));
    EXPECT_EQ(S(TestUi().questions.last()), "Usunąć tekst ?");
    // S.C belongs to JM and has Anul T with Wers 0, so it goes as well although a text of another
    // group was deleted.
    EXPECT_EQ(Count("ID IN (?, ?)", {"ZT.1", "S.C"}), 0);
    w->hide();
}

// Runs each TEST_P above once for every engine that AllEngines gives.
INSTANTIATE_TEST_SUITE_P(Engines, DictionaryScreensTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
