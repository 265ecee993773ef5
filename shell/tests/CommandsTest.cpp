// The command dispatcher, the form factory and the openers' blocks: every code in the table, the
// notices for unknown and not yet built screens, the checks, the dangerous codes, the screens'
// fields and the command argument, and what is refreshed afterwards.
#include <gtest/gtest.h>

#include <QDialog>
#include <QMap>
#include <QPointer>
#include <QPushButton>
#include <QSet>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ini.h"
#include "core/Settings.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "database/Ddl.h"
#include "database/Schema.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/Rights.h"

namespace trovela {
namespace {

using test::TestUi;

// Converts a text for the failure messages, since gtest streams std::string but not QString.
std::string S(const QString& s) { return s.toStdString(); }

// A screen with the public fields and operations the dispatcher uses. Each registered class name
// gets one of these; the factory gives it the class name as object name.
class FakeForm : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString OpenMode MEMBER OpenMode)
    Q_PROPERTY(QString DocKind MEMBER DocKind)
    Q_PROPERTY(QString ClientID MEMBER ClientID)
    Q_PROPERTY(QString ClientAlias MEMBER ClientAlias)
    Q_PROPERTY(QString PaymentKind MEMBER PaymentKind)
    Q_PROPERTY(QString DocID MEMBER DocID)
    Q_PROPERTY(QString PresetClientID MEMBER PresetClientID)
    Q_PROPERTY(QString ChosenCode MEMBER ChosenCode)
    Q_PROPERTY(QString AddOnOpen MEMBER AddOnOpen)
    Q_PROPERTY(QString StartKind MEMBER StartKind)
    Q_PROPERTY(QString StartPage MEMBER StartPage)
    Q_PROPERTY(QString ListMode MEMBER ListMode)
    Q_PROPERTY(QString ListKind MEMBER ListKind)
    Q_PROPERTY(QString Date MEMBER Date)
    Q_PROPERTY(QString Mode MEMBER Mode)
    Q_PROPERTY(QString Selection MEMBER Selection)
  public:
    FakeForm() {
        // The object name matters: the recording handler in Register looks the button up by it and
        // uses the result without a null check.
        Bwyb = new QPushButton("Wybierz", this);
        Bwyb->setObjectName("Bwyb");
    }
    QString OpenMode, DocKind, ClientID, ClientAlias, PaymentKind, DocID, PresetClientID,
        ChosenCode, AddOnOpen, StartKind, StartPage, ListMode, ListKind, Date, Mode, Selection;
    QPushButton* Bwyb;
    QStringList calls;  // operations called, "name" or "name(text)", with the visibility then

    // Recorded without the visibility suffix that Called adds, so tests compare the bare name.
    Q_INVOKABLE void LoadDictionaries() { calls << "LoadDictionaries"; }
    Q_INVOKABLE void ImportClientsFromExcel() { Called("ImportClientsFromExcel"); }
    Q_INVOKABLE void ImportClientsFromText() { Called("ImportClientsFromText"); }
    Q_INVOKABLE void ImportFktFile() { Called("ImportFktFile"); }
    Q_INVOKABLE void ImportSymfoniaFile(const QString& kind) {
        Called("ImportSymfoniaFile(" + kind + ")");
    }

  private:
    // Visibility is noted at the moment of the call, which lets a test tell an import run on an
    // open window from one run before showing it.
    void Called(const QString& what) { calls << what + (isVisible() ? " shown" : " hidden"); }
};

// A screen that declares nothing.
class BareForm : public QDialog {
    Q_OBJECT
};

// What a modal show saw.
struct Shown {
    QString form;
    // A copy of the values at show time. The factory reuses one form for later callers, so reading
    // the form afterwards would give the values of the last caller.
    QMap<QString, QString> fields;
};

// Runs the dispatcher against fake screens, with hooks that only count or remember their calls.
// Register ties a fake to a class name, Dispatch or Block runs a code, and the tests then compare
// shown_, made_ and the counters with what the code should have caused. Rights, settings and
// registrations are global, so SetUp and TearDown both put them back to a known state.
class DispatchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        DestroyForms();
        // The administrator with every right, no settings lock.
        CurrentUserLevel = 5;
        CurrentUserRestricted = false;
        GrantAllRights();
        Settings().Clear();
        // TheFirmListReopensTheFirmAfterwards expects this text to come back through
        // SetFirmToSelect.
        SessionFirmPrefix = "firma";
        hooks_.UpdateToolbarBadges = [this] { ++badges_; };
        hooks_.RefreshDesktop = [this] { ++desktop_; };
        hooks_.RecountDueCustomerOrders = [this] { ++ordersDue_; };
        hooks_.RefillCalendarWeek = [this] { ++calendar_; };
        hooks_.ApplyDesktopPanels = [this] { ++panels_; };
        hooks_.LoadFirms = [this] { ++loadFirms_; };
        hooks_.SetFirmToSelect = [this](const QString& f) { firmToSelect_ = f; };
        hooks_.ShownFirm = [this] { return shownFirm_; };
        hooks_.DesktopStyle = [this] { return style_; };
    }
    void TearDown() override {
        DestroyForms();
        // Registrations outlive the fixture. A fake left behind would make a screen count as built
        // in the tests that follow.
        for (const QString& name : registered_) UnregisterForm(name);
        for (const QString& code : openers_) UnregisterCommandOpener(code);
        // The containers are emptied because ChecksRefuseBeforeAnythingOpens runs SetUp and
        // TearDown several times on one fixture object.
        registered_.clear();
        openers_.clear();
        shown_.clear();
        made_.clear();
        // Tests set single rights such as RightK1 to "N"; this gives them back.
        GrantAllRights();
        CurrentUserLevel = 5;
        Settings().Clear();
    }

    // Registers a fake screen under the class name; every modal show of it is recorded and
    // answered with `answer`.
    void Register(const QString& name, int answer = QDialog::Rejected,
                  std::function<void(FakeForm*)> onShow = {}) {
        // Remembered so that TearDown can undo the registration.
        registered_ << name;
        RegisterForm(
            name,
            [this, name] {
                // Counts constructions, not shows. Two shows of a reused form leave it at 1.
                ++made_[name];
                return new FakeForm;
            },
            &FakeForm::staticMetaObject);
        // The handler takes the place of the user at the modal dialog: it records the state and
        // returns the dialog's result at once. Registering a name again replaces its handler.
        TestUi().modalHandlers[name] = [this, name, answer, onShow](QDialog* d) {
            Shown s{name, {}};
            for (const char* f :
                 {"OpenMode", "DocKind", "ClientID", "ClientAlias", "PaymentKind", "DocID",
                  "PresetClientID", "AddOnOpen", "StartKind", "StartPage", "ListMode", "ListKind",
                  "Date", "Mode", "Selection"})
                s.fields[f] = Field(d, f).toString();
            // isHidden tells whether the button itself was hidden. isVisible would also be false
            // whenever the dialog around it is not on the screen.
            s.fields["Bwyb"] = d->findChild<QWidget*>("Bwyb")->isHidden() ? "hidden" : "shown";
            shown_ << s;
            // Runs after the snapshot, so what it changes on the form, for example ChosenCode,
            // does not appear in the recorded fields.
            if (onShow) onShow(static_cast<FakeForm*>(d));
            return answer;
        };
    }
    void RegisterBare(const QString& name) {
        // Sets no modal handler and does not count the form in made_; the form is there to be
        // refused.
        registered_ << name;
        RegisterForm(
            name, [] { return new BareForm; }, &BareForm::staticMetaObject);
    }

    void Dispatch(const QString& code) {
        // The context works on the member itself, not on a copy: tests read argument_ after the
        // call to see that it was cleared.
        CommandContext ctx{argument_, hooks_};
        DispatchCommand(ctx, code);
    }
    CommandOutcome Block(const QString& code, const QString& param) {
        CommandContext ctx{argument_, hooks_};
        // Runs the block of the code directly with the caller's own parameter, as an opener does,
        // without going through DispatchCommand.
        return RunCommandBlock(ctx, code, &param);
    }
    QStringList ShownForms() const {
        QStringList out;
        for (const Shown& s : shown_) out << s.form;
        return out;
    }
    // Clears what the UI recorded, keeping the screens' handlers.
    static void ClearUi() {
        // Reset drops the handlers together with the records, so they are set aside and put back.
        // Tests that call Reset directly lose the handlers registered so far.
        const auto handlers = TestUi().modalHandlers;
        TestUi().Reset();
        TestUi().modalHandlers = handlers;
    }
    // Null when the form has not been made yet or is not a FakeForm.
    FakeForm* Made(const QString& name) { return qobject_cast<FakeForm*>(ExistingForm(name)); }

    MainWindowHooks hooks_;
    QString argument_;
    int badges_ = 0, desktop_ = 0, ordersDue_ = 0, calendar_ = 0, panels_ = 0, loadFirms_ = 0;
    // The start value "(none)" tells a hook that was never called from one called with an empty
    // text.
    QString firmToSelect_ = "(none)", shownFirm_;
    // 1 lets the desktop customisation open; a test sets 0 to get its refusal for the plain
    // desktop.
    int style_ = 1;
    QList<Shown> shown_;
    QMap<QString, int> made_;
    QStringList registered_, openers_;
};

// ---- The table ---------------------------------------------------------------------------------

TEST(CommandTable, HoldsEveryCodeOfTheDispatcherInItsComparisonOrder) {
    // The pieces are joined into one text before the split, so each line has to end with ", ".
    // Without it the last code of one line and the first of the next would merge into one.
    const QStringList expected =
        QString(
            "DFI, VBOK, BOK, KLI, NKLI, TOW, NTOW, VTOWK, SP, SLO, XF, XWYST, XV, VAT, PRO, RAC, "
            "VMP, "
            "RMA, VWE, VRR, VZA, VKO, RZA, PAR, EXP, BUF, VATN, UST, NZAK, IK, OS, VWIZ, WIZ, "
            "VPLAN, "
            "PLAN, PRZ, UZ, VPOT, POT, VPRO, VEXP, BU, VBU, AKT, RS, RRR, RVWE, REX, RVM, RSPKO, "
            "RZK, "
            "RZI, KURS, NOTK, SPZAL, VZAK, ZAK, OBR, FC, RANKKL, RANKTO, RVKO, RVZA, DRUS, PRZEL, "
            "MM, "
            "VMM, PW, VPW, RW, VRW, PZ, VPZ, ARC, CEN, VBUF, KPL, VKPL, VWZ, WZ, KOMAG, STADZ, "
            "WYMD, "
            "WYMDA, WYMDAPL, VOFE, OFE, RR, BAZA, TEKST, KOR, OPC, FIR, INW, ROZO, ROZD, ODS, "
            "KALKODS, RAPK, RAPB, RAPV, RAPM, VPLAT, KP, KW, BP, BW, VP, VM, VZAZ, ZAZ, VZAS, ZAS, "
            "KONTROLA, OBROT, OBROTCW, VRMA, WEZW, NOOD, RYCZ, RYCZDZ, KWER, ZUZ, SPRENT, SPUTARG, "
            "ANSPCZAS, ANFREQ, INF, SI, TOWARPS, TOWARPSK, GRD, WZOR, ETYKLI, ZACEN, WYMSKLEP, "
            "COPYDB, "
            "EXFASYMF, ANSPKL, ANZAKL, SYNC, PANELDOS, ZAP, KOMIS, VKOM, KOM, ANKGO, SPDZ, VKLIN, "
            "KLIN, VTOWN, VUMKOM, SYNCDEF, VZLEC, VZLECTRANS, ZLEC, ZLECTRANS, DRKART, NARZBD, "
            "NARZIM, "
            "DEP, SKLEPPS, NCEN, FAKTROZ, ETYTOW, SUBK, KPIR, SN, ARM, NK, TAXFREE, IMPWP, IMPMIS, "
            "IMPSB, IMPKXL, IMPKTX, IMPTXL, IMPTTX, IMPCEN, IMPSF, IMPSFT, IMPSFF, IMPRAFK, "
            "IMPRAFT, "
            "IMPRAFF, IMPIV, IMPWFF, CZKL, CZTO, STTO, IMPDANE, EXPFAKXML, IMPFAKXML")
            .split(", ");
    QStringList codes;
    for (const CommandEntry& e : CommandTable()) {
        codes << e.code;
        // Compares addresses, not contents: the lookup has to return the table's own entry. This
        // also catches a code listed twice, since one lookup cannot return both entries.
        EXPECT_EQ(FindCommand(e.code), &e) << S(e.code);
        // A typing error in a form name would leave the code "not available" for ever.
        for (const QString& form : CommandForms(e))
            EXPECT_TRUE(IsFactoryFormClass(form)) << S(e.code) << " opens " << S(form);
    }
    // Checks content and order together, so a new code has to be added to the expected text at the
    // same position as in the table.
    EXPECT_EQ(codes, expected);
    // A fixed count, to be changed together with the list of form classes.
    EXPECT_EQ(FactoryFormClasses().size(), 253);
}

// ---- Unknown and not yet built -----------------------------------------------------------------

TEST_F(DispatchTest, UnknownCodesAndWrongLetterCaseSayUnknownAndOpenNothing) {
    // VAT opens this form, as a later test shows. With it registered, a lookup that ignored letter
    // case would open a screen for "vat" and be noticed.
    Register("TFfaktAddL");
    for (const QString code : {"vat", "Vat", "XYZ"}) {
        ClearUi();
        badges_ = 0;
        Dispatch(code);
        EXPECT_EQ(TestUi().notices, QStringList{UnknownCommandText(code)}) << S(code);
        EXPECT_EQ(badges_, 1) << "the counters follow every code";
    }
    // Checked after the loop, because shown_ and desktop_ gather over all three codes; only the
    // notices and the badge counter start afresh for each.
    EXPECT_TRUE(shown_.isEmpty());
    EXPECT_EQ(desktop_, 0);

    ClearUi();
    Dispatch("");
    EXPECT_TRUE(TestUi().notices.isEmpty()) << "an empty link text is no command";
}

TEST_F(DispatchTest, EveryCodeWhoseScreenIsNotBuiltSaysSoAndIsNeverSilent) {
    for (const CommandEntry& e : CommandTable()) {
        // Screens of this folder that its own tests registered are built.
        if (CommandForms(e).isEmpty() || CommandAvailable(e)) continue;
        // Cleared for each code, so that the comparison below proves one notice and not a growing
        // list.
        TestUi().Reset();
        badges_ = 0;
        Dispatch(e.code);
        EXPECT_EQ(TestUi().notices, QStringList{NotAvailableText(e.code)}) << S(e.code);
        EXPECT_EQ(badges_, 1) << S(e.code);
    }
    // The counters only go up, so a sum of 0 means that each of them is 0.
    EXPECT_EQ(desktop_ + calendar_ + panels_ + loadFirms_, 0)
        << "nothing opened, nothing refreshed";
}

TEST_F(DispatchTest, CodesThatReachNoScreenDoNothingButRefreshTheCounters) {
    for (const QString code : {"RSPKO", "WYMSKLEP"}) {
        TestUi().Reset();
        badges_ = 0;
        Dispatch(code);
        // The log is checked instead of the notices alone, so that nothing the test UI logs can
        // pass unnoticed.
        EXPECT_TRUE(TestUi().log.isEmpty()) << S(code);
        EXPECT_EQ(badges_, 1);
    }
}

// ---- The form factory --------------------------------------------------------------------------

TEST_F(DispatchTest, AFormIsMadeOnFirstUseAndTheSameFormServesEveryLaterCaller) {
    // Has to run before Register: it shows that a class without a registration gives null.
    EXPECT_EQ(EnsureFfaktAddL(), nullptr) << "not registered: no screen";
    Register("TFfaktAddL");
    EXPECT_EQ(ExistingForm("TFfaktAddL"), nullptr) << "nothing is made at registration";

    Dispatch("VAT");
    Dispatch("PRO");
    EXPECT_EQ(made_["TFfaktAddL"], 1);
    ASSERT_EQ(shown_.size(), 2);
    // One form served both codes, yet the first record still says "VAT", because the fields were
    // copied when it was shown.
    EXPECT_EQ(shown_[0].fields["DocKind"], "VAT");
    EXPECT_EQ(shown_[1].fields["DocKind"], "PRO");
    EXPECT_EQ(shown_[1].fields["OpenMode"], "N");

    QDialog* form = EnsureFfaktAddL();
    EXPECT_EQ(form, ExistingForm("TFfaktAddL"));
    EXPECT_EQ(form->objectName(), "TFfaktAddL");
    EXPECT_EQ(EnsureFfaktAddL<FakeForm>(), form) << "typed access to the same form";
    // A field set by one caller stays until the next caller overwrites it.
    ASSERT_TRUE(SetField(form, "ClientID", "K-7"));
    // Asks the factory for the form again instead of using the pointer, to prove that the value
    // survives between two callers.
    EXPECT_EQ(Field(EnsureFfaktAddL(), "ClientID").toString(), "K-7");
    EXPECT_EQ(made_["TFfaktAddL"], 1);

    // A form that went away is made again on the next request.
    delete form;
    // The test deleted the form behind the factory's back, so the factory has to notice that and
    // must not hand out the dead pointer.
    EXPECT_EQ(ExistingForm("TFfaktAddL"), nullptr);
    EXPECT_NE(EnsureFfaktAddL(), nullptr);
    EXPECT_EQ(made_["TFfaktAddL"], 2);
}

TEST_F(DispatchTest, TheKitAssemblyListHasTwoRoutinesOverOneForm) {
    Register("TFdKPL");
    // Two access routines, one object: equal pointers and a single construction.
    EXPECT_EQ(EnsureFdKPL(), EnsureFdKPLSecond());
    EXPECT_EQ(made_["TFdKPL"], 1);
}

TEST_F(DispatchTest, FieldsAreOnlyThoseAFormDeclares) {
    Register("TFofAdd");
    QDialog* form = EnsureFofAdd();
    // QObject::setProperty would create a dynamic property for an undeclared name, which is why
    // the test looks both at the answer and at HasField afterwards.
    EXPECT_FALSE(SetField(form, "NoSuchField", "x"));
    EXPECT_FALSE(HasField(form, "NoSuchField")) << "a failed set adds no field";
    EXPECT_FALSE(CallMethod(form, "NoSuchOperation"));
    EXPECT_TRUE(CallMethod(form, "LoadDictionaries"));
}

// ---- Fields, operations and the command argument ------------------------------------------------

TEST_F(DispatchTest, ScreensGetTheFieldsOfTheirCode) {
    // Lists only the fields worth checking for a code. An empty map, as for VZAZ, checks just that
    // the right form opens.
    struct Case {
        const char* code;
        const char* form;
        QMap<QString, QString> fields;
    };
    const Case cases[] = {
        {"DFI", "TFfirmy", {{"AddOnOpen", "T"}}},
        {"SLO", "TFslowniki", {{"StartKind", "JM"}}},
        {"UST", "TFParam", {{"StartPage", "Tab1"}}},
        {"VATN", "TFfaktLat", {{"DocKind", "VAT"}}},
        {"KW", "TFPlatnAdd", {{"PaymentKind", "KW"}, {"OpenMode", "N"}, {"DocID", ""}}},
        {"BP", "TFPlatnBAdd", {{"PaymentKind", "BP"}, {"OpenMode", "N"}, {"DocID", ""}}},
        {"TOWARPSK", "TFtowarPS", {{"ListKind", "K"}}},
        {"TOWARPS", "TFtowarPS", {{"ListKind", "T"}}},
        {"SP", "TFfaktury", {{"ListMode", "F"}}},
        {"PLAN", "TFplanAdd", {{"Date", ""}, {"ClientAlias", ""}}},
        {"POT", "TFPotrzAdd", {{"Date", ""}, {"OpenMode", "N"}}},
        {"WZOR", "TFfaktWzor", {{"Mode", ""}, {"Selection", ""}}},
        {"VZAZ", "TFzamz", {}},
        {"KLI", "TFKontrah", {{"Bwyb", "hidden"}}},
        {"VTOWN", "TFtowarN", {{"ListMode", "k"}, {"Bwyb", "hidden"}}},
        {"WIZ", "TFwizAdd", {{"OpenMode", "N"}, {"ClientID", ""}}},
    };
    for (const Case& c : cases) {
        Register(c.form);
        // Left-overs of an earlier caller must not survive where the code clears a field.
        SetField(EnsureForm(c.form), "DocID", "old");
        // The empty values expected for DocID (KW, BP) and ClientID (WIZ) prove something only
        // because the fields held "old" before.
        SetField(EnsureForm(c.form), "ClientID", "old");
        for (const char* f : {"Date", "Mode", "Selection", "ClientAlias"})
            SetField(EnsureForm(c.form), f, "old");
        // The right stays "N" for the rows after VZAZ as well, until TearDown. A row added below
        // must not depend on it.
        if (QString(c.code) == "VZAZ") RightC1 = "N";  // the list of supplier orders asks no right
        shown_.clear();
        Dispatch(c.code);
        // Stops the test here if no form was shown, since the next lines read shown_[0].
        ASSERT_EQ(ShownForms(), QStringList{c.form}) << c.code;
        for (auto it = c.fields.cbegin(); it != c.fields.cend(); ++it)
            EXPECT_EQ(shown_[0].fields[it.key()], it.value()) << c.code << " " << S(it.key());
    }
}

TEST_F(DispatchTest, TheCommandArgumentTravelsWithItsCodeAndIsClearedAfterwards) {
    struct Case {
        const char* code;
        const char* form;
        const char* field;
    };
    for (const Case c : {Case{"WEZW", "TFwezw", "ClientAlias"}, Case{"NOOD", "TFno", "ClientAlias"},
                         Case{"ETYKLI", "TFetykiety", "PresetClientID"}}) {
        Register(c.form);
        shown_.clear();
        // Set again for each code, because the dispatch before it is expected to have emptied it.
        argument_ = "KOWALSKI";
        Dispatch(c.code);
        ASSERT_EQ(shown_.size(), 1) << c.code;
        EXPECT_EQ(shown_[0].fields[c.field], "KOWALSKI") << c.code;
        EXPECT_TRUE(argument_.isEmpty()) << c.code;

        // Opened again without an argument: the screen does not keep the last client.
        shown_.clear();
        Dispatch(c.code);
        // The form is the same object that received "KOWALSKI" a moment ago, so the empty value
        // shows that the code writes the field even without an argument.
        EXPECT_EQ(shown_[0].fields[c.field], "") << c.code;
    }
    // An opener hands its own value (the address labels of one client).
    shown_.clear();
    // argument_ is empty at this point, so "ID-9" can only have come through the parameter.
    Block("ETYKLI", "ID-9");
    EXPECT_EQ(shown_[0].fields["PresetClientID"], "ID-9");

    // A code that does not use the argument still does not let it leak into the next one.
    argument_ = "stale";
    // RSPKO reaches no screen, so the clearing cannot depend on a form being opened.
    Dispatch("RSPKO");
    EXPECT_TRUE(argument_.isEmpty());
}

TEST_F(DispatchTest, PaymentKindsChooseTheCashOrTheBankEditor) {
    Register("TFPlatnAdd");
    Register("TFPlatnBAdd");
    for (const auto& [kind, form] :
         {std::pair{"KW", "TFPlatnAdd"}, std::pair{"KP", "TFPlatnAdd"},
          std::pair{"BW", "TFPlatnBAdd"}, std::pair{"BP", "TFPlatnBAdd"}}) {
        shown_.clear();
        // The kind is used twice: once to find the code of the editor and once as the parameter
        // that should arrive in PaymentKind.
        Block(PaymentEditorCode(kind), kind);
        ASSERT_EQ(ShownForms(), QStringList{form}) << kind;
        EXPECT_EQ(shown_[0].fields["PaymentKind"], kind);
    }
}

TEST_F(DispatchTest, TheNewOfferLoadsItsDictionariesBeforeItIsShown) {
    // The show is written into the same list as the operations, so one comparison proves their
    // order.
    Register("TFofAdd", QDialog::Rejected, [](FakeForm* f) { f->calls << "shown"; });
    Dispatch("OFE");
    EXPECT_EQ(Made("TFofAdd")->calls, (QStringList{"LoadDictionaries", "shown"}));
    EXPECT_EQ(shown_[0].fields["OpenMode"], "N");
}

TEST_F(DispatchTest, ImportsRunOnTheShownImportWindow) {
    Register("TFImport");
    struct Case {
        const char* code;
        const char* call;
        // Whether the window should be off the screen once the dispatch has returned.
        bool closed;
    };
    // Each expected text ends with the visibility that Called adds. IMPRAFF is the case whose
    // import runs while the window is still hidden; the others run on the open window.
    for (const Case& c : {Case{"IMPKXL", "ImportClientsFromExcel shown", true},
                          Case{"IMPKTX", "ImportClientsFromText shown", false},
                          Case{"IMPSF", "ImportSymfoniaFile(K) shown", false},
                          Case{"IMPSFF", "ImportSymfoniaFile(D) shown", false},
                          Case{"IMPRAFF", "ImportFktFile hidden", true}}) {
        Dispatch(c.code);
        FakeForm* f = Made("TFImport");
        ASSERT_TRUE(f);
        // One form serves all the cases and its calls pile up, so only the last one counts. With
        // an empty list value() returns an empty text, and the check fails without reading out of
        // range.
        EXPECT_EQ(f->calls.value(f->calls.size() - 1), c.call) << c.code;
        EXPECT_EQ(f->isVisible(), !c.closed) << c.code;
        // Closes the window, so that the next case starts from a hidden one and its visibility is
        // its own.
        f->hide();
    }
    // Only the modal handler fills shown_, so an empty list proves that no modal show took place.
    EXPECT_TRUE(shown_.isEmpty()) << "the import window is not modal";
}

TEST_F(DispatchTest, ImportWindowsOfOtherProgramsOpenWithoutBlocking) {
    for (const char* form : {"TFimpWP", "TFimpMIS", "TFimpSB"}) Register(form);
    for (const auto& [code, form] : {std::pair{"IMPWP", "TFimpWP"}, std::pair{"IMPMIS", "TFimpMIS"},
                                     std::pair{"IMPSB", "TFimpSB"}}) {
        Dispatch(code);
        // These windows leave no entry in shown_, so the form is fetched from the factory and
        // checked directly.
        FakeForm* f = Made(form);
        ASSERT_TRUE(f) << code;
        EXPECT_TRUE(f->isVisible()) << code;
        f->hide();
    }
    EXPECT_TRUE(shown_.isEmpty());
}

TEST_F(DispatchTest, AScreenWithoutTheFieldsOfItsCodeIsReportedAndNotShown) {
    // The bare form lacks both what OFE sets and what it calls, so the table check is expected to
    // name the field and the operation separately.
    RegisterBare("TFofAdd");
    const QStringList problems = CheckCommandTable();
    EXPECT_TRUE(problems.contains("OFE: TFofAdd has no field OpenMode")) << S(problems.join("\n"));
    EXPECT_TRUE(problems.contains("OFE: TFofAdd has no operation LoadDictionaries"));

    Dispatch("OFE");
    // One notice is enough even though more than one thing is missing; it has to name OpenMode.
    ASSERT_EQ(TestUi().notices.size(), 1);
    EXPECT_TRUE(TestUi().notices[0].contains("OpenMode")) << S(TestUi().notices[0]);
    EXPECT_TRUE(TestUi().modalsShown.isEmpty());

    // The bare form has to be unregistered before a complete one takes over the same class name.
    UnregisterForm("TFofAdd");
    Register("TFofAdd");
    // Only the problems of OFE matter here; lines about other codes are let through.
    for (const QString& p : CheckCommandTable()) EXPECT_FALSE(p.startsWith("OFE:")) << S(p);
}

// ---- Checks ------------------------------------------------------------------------------------

TEST_F(DispatchTest, ChecksRefuseBeforeAnythingOpens) {
    // setUp breaks one condition after the fixture has granted everything, and notices is the
    // complete list expected, so a second refusal would fail too.
    struct Case {
        const char* name;
        const char* code;
        std::function<void()> setUp;
        QStringList notices;
    };
    // Two texts are in play: this one for a missing single right, NoRightsText for the restricted
    // user, the settings lock and a level that is too low.
    const QString noRight = "Nie posiadasz odpowienich uprawnień.";
    auto lock = [] { Settings().Set("BLOKU", SettingRow{.nazw = "T"}); };
    const Case cases[] = {
        {"goods list without K1", "TOW", [] { RightK1 = "N"; }, {noRight}},
        {"turnover analysis without A1: one refusal", "OBR", [] { RightA1 = "N"; }, {noRight}},
        {"consignors without KL1", "VKLIN", [] { RightKL1 = "N"; }, {noRight}},
        {"restricted user's purchase",
         "NZAK",
         [] { CurrentUserRestricted = true; },
         {NoRightsText}},
        {"new firm under the lock, even for the administrator", "DFI", lock, {NoRightsText}},
        {"settings under the lock below level 3",
         "UST",
         [&] {
             lock();
             CurrentUserLevel = 2;
         },
         {NoRightsText}},
        {"desktop customisation at level 3",
         "PANELDOS",
         [] { CurrentUserLevel = 3; },
         {NoRightsText}},
        {"desktop customisation of the plain desktop",
         "PANELDOS",
         [this] { style_ = 0; },
         {"Dostasowanie wyglądu dotyczy Pulpitu (Standard)"}},
    };
    for (const Case& c : cases) {
        // Called by hand to give each case a fresh state. gtest still makes its own calls before
        // and after the test, so both methods have to bear being repeated.
        SetUp();
        TestUi().Reset();
        // Every form is registered so that a check that failed to refuse would really open a
        // screen. Without this the notice for a screen not built would come instead.
        for (const CommandEntry& e : CommandTable())
            for (const QString& f : CommandForms(e))
                if (!IsFormRegistered(f)) Register(f);
        // Has to follow SetUp, which would otherwise grant the rights again.
        c.setUp();
        Dispatch(c.code);
        EXPECT_EQ(TestUi().notices, c.notices) << c.name;
        EXPECT_TRUE(shown_.isEmpty()) << c.name;
        TearDown();
    }
}

TEST_F(DispatchTest, SettingsUnderTheLockOpenFromLevel3) {
    Register("TFParam");
    Settings().Set("BLOKU", SettingRow{.nazw = "T"});
    // The lowest level that passes under the lock; the table of refusals above uses 2 for the same
    // code.
    CurrentUserLevel = 3;
    Dispatch("UST");
    EXPECT_EQ(ShownForms(), QStringList{"TFParam"});
}

TEST_F(DispatchTest, DangerousCodesNeedTheAdministratorLevel) {
    Register("TFfirmy");
    Register("TFUzyt");
    // One below the limit, so the test fails if the comparison is off by one.
    CurrentUserLevel = AdministratorLevel - 1;
    for (const QString code : {"KWER", "CZKL", "CZTO", "STTO", "FIR", "UZ"}) {
        ClearUi();
        Dispatch(code);
        // The whole log is compared: the refusal has to be the only entry, with no question asked
        // before it.
        EXPECT_EQ(TestUi().log, QStringList{"notice: " + QString(NoRightsText)}) << S(code);
    }
    EXPECT_TRUE(shown_.isEmpty());
    // FIR normally reloads the firms after its screen; a refused FIR must not.
    EXPECT_EQ(loadFirms_, 0);

    CurrentUserLevel = AdministratorLevel;
    Dispatch("UZ");
    EXPECT_EQ(ShownForms(), QStringList{"TFUzyt"});
}

// ---- Refreshes ---------------------------------------------------------------------------------

TEST_F(DispatchTest, OnlySalesAndCustomerOrderCodesRefreshTheDueEventsGrid) {
    // The expected number of calls of each hook for one dispatch. ZAS with 1, 1, 0 refreshes the
    // desktop and recounts the customer orders, but leaves the calendar alone.
    struct Case {
        const char* code;
        int desktop, ordersDue, calendar;
    };
    const Case cases[] = {
        {"VAT", 1, 0, 0},  {"BUF", 1, 0, 0}, {"EXP", 1, 0, 0},  {"ZAS", 1, 1, 0},
        {"VZAS", 1, 1, 0}, {"KLI", 0, 0, 0}, {"SP", 0, 0, 0},   {"VATN", 0, 0, 0},
        {"VZAZ", 0, 0, 0}, {"KP", 0, 0, 0},  {"PLAN", 0, 0, 1}, {"POT", 0, 0, 1},
    };
    for (const Case& c : cases) {
        const CommandEntry* e = FindCommand(c.code);
        ASSERT_TRUE(e) << c.code;
        // A form may serve several codes, so those already registered are skipped.
        for (const QString& f : CommandForms(*e))
            if (!IsFormRegistered(f)) Register(f);
        // Reset for each case, so the numbers in the table are per dispatch and not running
        // totals.
        badges_ = desktop_ = ordersDue_ = calendar_ = 0;
        Dispatch(c.code);
        EXPECT_EQ(desktop_, c.desktop) << c.code;
        EXPECT_EQ(ordersDue_, c.ordersDue) << c.code;
        EXPECT_EQ(calendar_, c.calendar) << c.code;
        EXPECT_EQ(badges_, 1) << c.code << ": once, after every code";
    }
}

TEST_F(DispatchTest, TheRefusalOfDfiEndsTheDispatchWithoutTheCounters) {
    Settings().Set("BLOKU", SettingRow{.nazw = "T"});
    Dispatch("DFI");
    // DFI is the exception: its refusal leaves the dispatcher before the common refresh at the
    // end.
    EXPECT_EQ(badges_, 0);
    RightK1 = "N";
    Dispatch("TOW");
    // Exactly 1: TOW added its refresh, and DFI still has none.
    EXPECT_EQ(badges_, 1) << "other refusals still refresh the counters";
}

TEST_F(DispatchTest, OpenersCalledDirectlyRefreshTheCountersOnlyWhereTheySaySo) {
    Register("TFKontrahN");
    Register("TFKontrah");
    Block("VKLIN", "VKLIN");
    // A block called directly skips the dispatcher's own refresh, so this 1 comes from VKLIN
    // itself. KLI does not refresh, and the counter stays at 1.
    EXPECT_EQ(badges_, 1);
    Block("KLI", "KLI");
    EXPECT_EQ(badges_, 1);
}

TEST_F(DispatchTest, TheFirmListReopensTheFirmAfterwards) {
    Register("TFfirmy");
    Register("TFImport");
    Register("TFimpkarV");
    Dispatch("FIR");
    // The prefix set in SetUp: the firm that was open is handed over to be selected again.
    EXPECT_EQ(firmToSelect_, "firma");
    EXPECT_EQ(loadFirms_, 1);

    // Put back to the start value, so that the last check can tell whether IMPIV called the hook.
    firmToSelect_ = "(none)";
    Dispatch("IMPIV");
    EXPECT_EQ(ShownForms().last(), "TFimpkarV");
    // A running total: one reload from FIR and one from IMPIV.
    EXPECT_EQ(loadFirms_, 2);
    EXPECT_EQ(firmToSelect_, "(none)") << "the migration only reloads the list";
}

TEST_F(DispatchTest, TheSynchronisationOpensTheFirmItChose) {
    Register("TFsync");
    shownFirm_ = "Firma";
    struct Case {
        const char* chosen;
        int loads;
    };
    // No choice and the firm already shown cause no reload; only a different firm does.
    for (const Case c : {Case{"", 0}, Case{"Firma", 0}, Case{"Oddział", 1}}) {
        loadFirms_ = 0;
        // Written before the dispatch, since the fake dialog leaves no choice of its own in the
        // ini file.
        LMDIni().WriteString("PARAM", "SYNCFIR", c.chosen);
        Dispatch("SYNC");
        EXPECT_EQ(loadFirms_, c.loads) << c.chosen;
    }
    // Only the third case may have set this.
    EXPECT_EQ(firmToSelect_, "Oddział");
    // The ini file is not part of the fixture, so the key would otherwise stay for later tests.
    LMDIni().DeleteKey("PARAM", "SYNCFIR");
}

TEST_F(DispatchTest, TheCustomisedDesktopIsAppliedAfterItsDialog) {
    Register("TFdos");
    // The lowest level allowed: the table of refusals shows that 3 is turned away.
    CurrentUserLevel = 4;
    Dispatch("PANELDOS");
    EXPECT_EQ(ShownForms(), QStringList{"TFdos"});
    EXPECT_EQ(panels_, 1);
}

// ---- The document chooser -----------------------------------------------------------------------

TEST_F(DispatchTest, TheDocumentChooserRunsTheChosenCodeOrOpensASalesDocumentOfTheKind) {
    QString choice;
    // The handler holds choice by reference, so a new value takes effect without registering the
    // chooser again.
    Register("TFWFakt", QDialog::Accepted, [&](FakeForm* f) { f->ChosenCode = choice; });
    Register("TFfaktAddL");
    Register("TFdWZAdd");

    choice = "PRO";
    // A left-over client, there to show that the chooser clears the field.
    SetField(EnsureFfaktAddL(), "ClientID", "K-1");
    Dispatch("XF");
    ASSERT_EQ(ShownForms(), (QStringList{"TFWFakt", "TFfaktAddL"}));
    EXPECT_EQ(shown_[1].fields["DocKind"], "PRO");
    EXPECT_EQ(shown_[1].fields["OpenMode"], "N");
    EXPECT_EQ(shown_[1].fields["ClientID"], "") << "the chooser opens it without a client";
    EXPECT_EQ(desktop_, 1);

    shown_.clear();
    choice = "WZ";
    Dispatch("XF");
    ASSERT_EQ(ShownForms(), (QStringList{"TFWFakt", "TFdWZAdd"}));
    EXPECT_EQ(shown_[1].fields["OpenMode"], "N");
    // Still 1 from the PRO round, so the goods issue added nothing.
    EXPECT_EQ(desktop_, 1) << "a goods issue is no sales document";

    shown_.clear();
    // The new handler records nothing in shown_, so the empty list below speaks only of the
    // document that must not open after a refusal.
    TestUi().modalHandlers["TFWFakt"] = [](QDialog*) { return int(QDialog::Rejected); };
    Dispatch("XF");
    // The WZ form was made in the round before; a refused chooser must not have made another.
    EXPECT_EQ(made_["TFdWZAdd"], 1);
    EXPECT_TRUE(shown_.isEmpty());
}

// ---- Openers registered by their folder ---------------------------------------------------------

TEST_F(DispatchTest, AFolderMayOpenItsCodesItselfUnderTheCodesChecks) {
    QStringList calls;
    // Listed so that TearDown unregisters them. The openers capture the local calls list, which is
    // gone once the test ends.
    openers_ << "SLO"
             << "TOW"
             << "NOWYKOD";
    RegisterCommandOpener("SLO", [&](const QVariant& a) { calls << "SLO " + a.toString(); });
    RegisterCommandOpener("TOW", [&](const QVariant&) { calls << "TOW"; });
    RegisterCommandOpener("NOWYKOD",
                          [&](const QVariant& a) { calls << "NOWYKOD " + a.toString(); });

    Dispatch("SLO");
    Block("SLO", "GT");
    // TOW has an opener as well, but the right is checked first: the expected list holds no "TOW",
    // and the refusal appears as a notice.
    RightK1 = "N";
    Dispatch("TOW");
    argument_ = "arg";
    Dispatch("NOWYKOD");
    // The parameter has three sources: "JM" is the code's own preset, "GT" comes from the direct
    // call, and "arg" is the command argument handed to a code that is not in the table.
    EXPECT_EQ(calls, (QStringList{"SLO JM", "SLO GT", "NOWYKOD arg"}));
    EXPECT_EQ(TestUi().notices, QStringList{"Nie posiadasz odpowienich uprawnień."});
}

// ---- Codes that act on the data -----------------------------------------------------------------

class DangerousCodesTest : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A skip or a fatal failure in the base SetUp ends only that method, so it has to be asked
        // for here before the tables are touched.
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"klienci", "towary", "kom"});
        if (HasFatalFailure()) return;
        ASSERT_EQ(InsertRow("klienci", {{"ID", "K1"}, {"Alias", "KOWALSKI"}}), 1)
            << S(LastExecError);
        // The stock columns add up to 25, so the zero expected after STTO cannot come from the
        // starting values.
        ASSERT_EQ(InsertRow("towary", {{"ID", "T1"},
                                       {"Kod", "A1"},
                                       {"Mag", "1"},
                                       {"BO", 5},
                                       {"PZ", 7},
                                       {"RO", 2},
                                       {"Rez", 1},
                                       {"STAN", 10}}),
                  1)
            << S(LastExecError);
        ASSERT_EQ(InsertRow("kom", {{"ID", "M1"}, {"AlN", "przed"}}), 1) << S(LastExecError);
        CurrentUserLevel = 5;
        GrantAllRights();
        Settings().Clear();
    }
    void Dispatch(const QString& code) {
        CommandContext ctx{argument_, hooks_};
        DispatchCommand(ctx, code);
    }
    int Count(const char* table) {
        return QueryValue("SELECT COUNT(*) FROM " + Tab(table)).toInt();
    }
    QString argument_;
    // Left without any hook set, so these codes also have to run when nothing is connected to
    // them.
    MainWindowHooks hooks_;
};

// The order of the cases matters: the single client survives the first two, and only the last one,
// with both answers yes, removes it.
TEST_P(DangerousCodesTest, ClearingTheClientsAsksTwiceAndNoAtEitherKeepsThem) {
    struct Case {
        std::initializer_list<int> answers;
        int questions;
        int left;
    };
    for (const Case& c :
         {Case{{mrNo}, 1, 1}, Case{{mrYes, mrNo}, 2, 1}, Case{{mrYes, mrYes}, 2, 0}}) {
        TestUi().Reset();
        TestUi().Answer(c.answers);
        Dispatch("CZKL");
        EXPECT_EQ(TestUi().questions.size(), c.questions);
        EXPECT_EQ(Count("klienci"), c.left);
    }
    // Each round starts with a Reset, so these are the two questions of the last round only.
    EXPECT_EQ(TestUi().questions,
              (QStringList{"Czy napewno wyczyścić tabelę klientów?",
                           "Jesteś pewny że chcesz wyczyścić tabelę klientów?"}));
    EXPECT_EQ(TestUi().notices, QStringList{DoneText});
}

TEST_P(DangerousCodesTest, ClearingTheGoodsAndZeroingTheStock) {
    TestUi().Answer({mrYes, mrYes});
    // Zeroing comes before clearing, because CZTO removes the row whose stock is checked here.
    Dispatch("STTO");
    EXPECT_EQ(Count("towary"), 1);
    EXPECT_EQ(QueryValue("SELECT BO + PZ + RO + Rez + STAN FROM " + Tab("towary")).toDouble(), 0);
    EXPECT_EQ(TestUi().questions.value(0), "Czy napewno wyzerować stany towarów ?");

    TestUi().Reset();
    TestUi().Answer({mrYes, mrYes});
    Dispatch("CZTO");
    EXPECT_EQ(Count("towary"), 0);
    EXPECT_EQ(TestUi().questions.value(1), "Jesteś pewny że chcesz wyczyścić tabelę towarów ?");
}

TEST_P(DangerousCodesTest, ATypedStatementRunsOnTheOpenFirmAfterTheQuestion) {
    // The placeholder stands for the prefix of the open firm: with "firma", "<fir>kom" becomes
    // "firmakom". The failing statement below writes it in capitals.
    const QString sql = "UPDATE <fir>kom SET AlN = 'po' WHERE ID = 'M1'";
    TestUi().inputAnswers = {sql};
    TestUi().Answer({mrNo});
    Dispatch("KWER");
    EXPECT_EQ(QueryValue("SELECT AlN FROM " + Tab("kom")).toString(), "przed");
    ASSERT_EQ(TestUi().questions.size(), 1);
    // The question has to show the statement as it will run, with the prefix already filled in.
    EXPECT_TRUE(TestUi().questions[0].contains("UPDATE firmakom SET")) << S(TestUi().questions[0]);

    TestUi().Reset();
    TestUi().inputAnswers = {sql};
    TestUi().Answer({mrYes});
    Dispatch("KWER");
    EXPECT_EQ(QueryValue("SELECT AlN FROM " + Tab("kom")).toString(), "po");
    EXPECT_EQ(TestUi().notices, QStringList{DoneText});

    TestUi().Reset();
    // The table does not exist, so the statement fails after the yes; the notice then has to be
    // something other than the text for success.
    TestUi().inputAnswers = {"UPDATE <FIR>nietabela SET x = 1"};
    TestUi().Answer({mrYes});
    Dispatch("KWER");
    ASSERT_EQ(TestUi().notices.size(), 1);
    EXPECT_NE(TestUi().notices[0], DoneText);
    EXPECT_FALSE(TestUi().notices[0].isEmpty()) << "the database's error is shown";

    // With no input at all, or only blanks, the command ends silently, without even the question.
    for (const std::optional<QString>& typed :
         {std::optional<QString>(), std::optional<QString>("  ")}) {
        TestUi().Reset();
        TestUi().inputAnswers = {typed};
        Dispatch("KWER");
        EXPECT_TRUE(TestUi().questions.isEmpty());
        EXPECT_TRUE(TestUi().notices.isEmpty());
    }
}

// Creates the tests of this suite once for each engine in AllEngines(), with names made by
// EngineNamer.
INSTANTIATE_TEST_SUITE_P(Engines, DangerousCodesTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela

#include "CommandsTest.moc"
