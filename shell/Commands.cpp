/*
 * Turns a command code into the screens and actions behind it and runs them with their access
 * rules. BuildTable describes each code through the chained calls of a Builder, and CommandTable
 * keeps the finished table for the life of the program. DispatchCommand and RunCommandBlock look a
 * code up and pass it to RunBlock, which tests access, the entry's own check and the availability
 * of its forms, picks the parameter, and then shows the screens, runs the action and refreshes the
 * main window. An opener registered for a code takes the place of its screens and action, and can
 * also serve a code the table doesn't hold. The openers live in one shared map, and the argument
 * of a command travels in the context.
 */
#include "shell/Commands.h"

#include <QDialog>
#include <QHash>
#include <QRegularExpression>
#include <QWidget>
#include <exception>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ini.h"
#include "core/Settings.h"
#include "core/Ui.h"
#include "database/FirmSetup.h"
#include "shell/FormFactory.h"

namespace trovela {
namespace {

// ---- Building the table -------------------------------------------------------------------------

class Builder {
  public:
    // Keeps a reference to the caller's vector, so that vector must outlive the builder.
    explicit Builder(std::vector<CommandEntry>& table) : table_(table) {}

    // Starts an entry. The chained calls that follow work on the newest entry until the next Add,
    // so Add has to come first.
    Builder& Add(const char* code) {
        table_.push_back({});
        E().code = QString::fromLatin1(code);
        return *this;
    }
    // A screen shown modally (the usual case).
    Builder& Opens(const char* form, std::vector<FieldAssignment> fields = {}) {
        // An entry may open several screens: each call appends a step, and RunBlock runs the steps
        // in this order. Shown, Hiding, Before, After and IgnoringErrors then apply to the step
        // added last.
        ScreenStep s;
        s.form = QString::fromLatin1(form);
        s.fields = std::move(fields);
        E().screens.push_back(std::move(s));
        return *this;
    }
    Builder& Shown(ShowAs how) {
        Last().show = how;
        return *this;
    }
    Builder& Hiding(const char* control) {
        Last().hidden << QString::fromLatin1(control);
        return *this;
    }
    // The step keeps the pointer and not a copy of the text, so the name must live as long as the
    // table; string literals do.
    Builder& Before(const char* operation) {
        Last().before = operation;
        return *this;
    }
    // The operation runs once the showing returns: after a modal screen has closed, but straight
    // after a modeless one has appeared. A null text calls the operation without an argument,
    // which is a different signature from one taking a text.
    Builder& After(const char* operation, const char* text = nullptr, bool close = false) {
        Last().after = operation;
        Last().afterText = text;
        Last().closeAfter = close;
        return *this;
    }
    // Covers only the showing and the operation after it. Setting the fields and the operation
    // before it happen outside the try block in ShowStep.
    Builder& IgnoringErrors() {
        Last().ignoreErrors = true;
        return *this;
    }
    // Stores the address of the flag, not its value, because the table is built once while the
    // right has to be read when the command runs. Called twice, as for OBR, it makes both rights
    // necessary.
    Builder& Right(QString& flag) {
        E().access.rights.push_back(&flag);
        return *this;
    }
    Builder& Level(int minLevel) {
        E().access.minLevel = minLevel;
        return *this;
    }
    Builder& Administrator() { return Level(AdministratorLevel); }
    // With the settings locked nobody passes, whatever their level; LockBelowLevel3 still lets
    // level 3 and above through.
    Builder& LockRefusesAll() {
        E().access.lockRefusesAll = true;
        return *this;
    }
    Builder& LockBelowLevel3() {
        E().access.lockBelowLevel3 = true;
        return *this;
    }
    Builder& NotRestricted() {
        E().access.notRestricted = true;
        return *this;
    }
    // The check runs after the access tests and before the availability test. RunBlock shows
    // nothing when it returns false, so the check has to tell the user why itself.
    Builder& Check(CommandCheck check) {
        E().check = std::move(check);
        return *this;
    }
    // Names a form that the action opens by itself. No screen step mentions it, so without this
    // CommandForms and CommandAvailable would not know of it.
    Builder& Needs(const char* form) {
        E().needs << QString::fromLatin1(form);
        return *this;
    }
    // Runs after all the entry's screens, and does so even when a modal one was cancelled, because
    // RunBlock doesn't look at their results.
    Builder& Action(CommandAction action) {
        E().action = std::move(action);
        return *this;
    }
    // Adds to the refresh flags already set, so several calls accumulate.
    Builder& Then(unsigned refresh) {
        E().refresh |= refresh;
        return *this;
    }
    // This text is used only when the caller of the block passes no parameter of its own.
    Builder& Param(const char* literal) {
        E().paramFrom = ParamFrom::Literal;
        E().param = QString::fromUtf8(literal);
        return *this;
    }
    Builder& ParamFromArgument() {
        E().paramFrom = ParamFrom::Argument;
        return *this;
    }

  private:
    // Looked up anew on each call, since push_back may move the entries and leave a kept reference
    // dangling.
    CommandEntry& E() { return table_.back(); }
    ScreenStep& Last() {
        // Q_ASSERT does nothing in a release build, so calling a screen modifier before Opens
        // would reach back() of an empty vector there.
        Q_ASSERT(!E().screens.empty());
        return E().screens.back();
    }
    std::vector<CommandEntry>& table_;
};

// A setting that is absent reads as "N", which means unlocked.
bool SettingsLocked() { return Settings().Text("BLOKU", "N") == "T"; }

QHash<QString, CommandOpener>& Openers() {
    // Created on the first call, so an opener can be registered at any time, even during static
    // initialisation.
    static QHash<QString, CommandOpener> openers;
    return openers;
}

// ---- Actions without a screen -------------------------------------------------------------------

void RunTypedStatement(CommandContext&, const QString&) {
    // A cancelled box gives no value; that and a blank text both end here without a message.
    const std::optional<QString> typed = InputBox("Kwerenda na bazie danych", "Wprowadź kwerendę");
    if (!typed || typed->trimmed().isEmpty()) return;
    QString sql = *typed;
    static const QRegularExpression firm("<FIR>", QRegularExpression::CaseInsensitiveOption);
    // Puts the session's firm prefix in place of the mark in any letter case: with the prefix
    // "ab_", "SELECT * FROM <fir>dok" becomes "SELECT * FROM ab_dok". It happens before the
    // question, so the user confirms the very text that runs.
    sql.replace(firm, SessionFirmPrefix);
    if (AskYesNoDefaultNo("Wykonać kwerendę na bazie danych?\n\n" + sql) != mrYes) return;
    BusyCursorOn();
    const bool ok = ExecSql(sql) == 1;
    BusyCursorOff();
    ShowNotice(ok ? QString(DoneText) : LastExecError);
}

// Two questions, No the default both times; both answered Yes runs the statement.
void RunAfterTwoQuestions(const QString& first, const QString& second,
                          const std::function<bool()>& statement) {
    if (AskYesNoDefaultNo(first) != mrYes) return;
    if (AskYesNoDefaultNo(second) != mrYes) return;
    BusyCursorOn();
    const bool ok = statement();
    BusyCursorOff();
    ShowNotice(ok ? QString(DoneText) : LastExecError);
}

// The DELETE has no WHERE, so every row of the table goes. Hence the two questions.
void ClearClients(CommandContext&, const QString&) {
    RunAfterTwoQuestions("Czy napewno wyczyścić tabelę klientów?",
                         "Jesteś pewny że chcesz wyczyścić tabelę klientów?",
                         [] { return ExecSql("DELETE FROM " + Tab("klienci")) == 1; });
}

void ClearGoods(CommandContext&, const QString&) {
    RunAfterTwoQuestions("Czy napewno wyczyścić tabelę towarów ?",
                         "Jesteś pewny że chcesz wyczyścić tabelę towarów ?",
                         [] { return ExecSql("DELETE FROM " + Tab("towary")) == 1; });
}

void ZeroStock(CommandContext&, const QString&) {
    RunAfterTwoQuestions(
        "Czy napewno wyzerować stany towarów ?", "Jesteś pewny że wyzerować stany towarów ?", [] {
            // Only the five quantity columns are set to 0; the goods themselves and their other
            // columns stay.
            return UpdateRows("towary", {{"BO", 0}, {"PZ", 0}, {"RO", 0}, {"REZ", 0}, {"STAN", 0}},
                              {}) == 1;
        });
}

// Engine "A" takes the Ado upgrade and every other engine the Uni one; both work on the tables of
// the firm of this session.
void CheckStructure(CommandContext&, const QString&) {
    if (AskYesNoDefaultNo("Sprawdzić strukturę bazy ?") != mrYes) return;
    BusyCursorOn();
    // Version 2 replays every step of the upgrade: the structure check.
    if (DbEngine == "A")
        UpgradeFirmTablesAdo(2, SessionFirmPrefix);
    else
        UpgradeFirmTablesUni(2, SessionFirmPrefix);
    BusyCursorOff();
    ShowNotice("Zakończono kontrolę");
}

// The firm to select is set before the list is loaded, so that the loading can already find it. A
// hook that isn't set is skipped.
void ReselectFirm(CommandContext& ctx, const QString& firm) {
    if (ctx.Hooks.SetFirmToSelect) ctx.Hooks.SetFirmToSelect(firm);
    if (ctx.Hooks.LoadFirms) ctx.Hooks.LoadFirms();
}

// After the synchronisation: when it chose a firm other than the one shown, open that one.
void FollowSynchronisedFirm(CommandContext& ctx, const QString&) {
    // Runs as the action of SYNC, so after its screen has closed. With SYNCFIR "B" and firm "A"
    // shown, "B" is opened; with "B" shown, or SYNCFIR empty, nothing happens. Without the
    // ShownFirm hook the shown firm counts as empty, so a chosen one is opened.
    const QString chosen = LMDIni().ReadString("PARAM", "SYNCFIR");
    const QString shown = ctx.Hooks.ShownFirm ? ctx.Hooks.ShownFirm() : QString();
    if (!chosen.isEmpty() && chosen != shown) ReselectFirm(ctx, chosen);
}

// Only style 0 is refused. Without the hook the style counts as 1, which lets the command go on.
bool DesktopStyleAllowsCustomisation(CommandContext& ctx) {
    const int style = ctx.Hooks.DesktopStyle ? ctx.Hooks.DesktopStyle() : 1;
    if (style != 0) return true;
    ShowNotice("Dostasowanie wyglądu dotyczy Pulpitu (Standard)");
    return false;
}

// The codes the document chooser hands back that run their own blocks; any other code is a
// sales document kind.
const QStringList& ChooserCommandCodes() {
    // Each of these codes must have an entry in BuildTable, because RunCommandBlock looks it up
    // there.
    static const QStringList codes = {"SPZAL", "WZ", "PW", "RW", "PZ", "MM", "ZAK", "POT", "OFE"};
    return codes;
}

// The action of XF: shows the chooser modally, reads the code it left behind, and either runs that
// code's block or opens the sales document editor for that kind. Cancelling the chooser, or
// accepting it with no code, ends it quietly.
void RunSalesDocumentChooser(CommandContext& ctx, const QString&) {
    ScreenStep chooser;
    chooser.form = "TFWFakt";
    int result = 0;
    if (RunScreen(chooser, {}, &result) != CommandOutcome::Done || result != QDialog::Accepted)
        return;
    // Read from the chooser after it has closed, so the form object must outlive its modal run.
    const QString chosen = Field(ExistingForm("TFWFakt"), "ChosenCode").toString();
    if (chosen.isEmpty()) return;
    if (ChooserCommandCodes().contains(chosen)) {
        // Goes through the whole block, so the rights and the refresh of the chosen code apply as
        // if it had been called directly.
        RunCommandBlock(ctx, chosen);
        return;
    }
    ScreenStep editor;
    editor.form = "TFfaktAddL";
    // SetParam takes the chosen code, so "PRO" opens the editor with DocKind "PRO". ClientID is
    // cleared so that no client set earlier gets into the new document.
    editor.fields = {SetParam("DocKind"), SetText("OpenMode", "N"), Cleared("ClientID")};
    // The XF entry has no refresh of its own, since only this branch needs the desktop read again.
    // It follows whether the document was saved or cancelled.
    if (RunScreen(editor, chosen) == CommandOutcome::Done && ctx.Hooks.RefreshDesktop)
        ctx.Hooks.RefreshDesktop();
}

// ---- The table ----------------------------------------------------------------------------------

std::vector<CommandEntry> BuildTable() {
    std::vector<CommandEntry> t;
    Builder b(t);
    const std::vector<FieldAssignment> newRecord = {SetText("OpenMode", "N")};
    const std::vector<FieldAssignment> salesDocument = {SetParam("DocKind"),
                                                        SetText("OpenMode", "N")};
    // For the sales document codes: DocKind receives the parameter of the block, so one screen
    // serves all the kinds.
    auto salesDocumentCode = [&](const char* code) {
        b.Add(code).Opens("TFfaktAddL", salesDocument).Then(RefreshDesktopGrid);
    };
    // The window is modeless, so the import starts as soon as it is visible. With close set the
    // window goes away when the operation returns, as for IMPKXL; without it, as for IMPKTX, it
    // stays open.
    auto importWindow = [&](const char* code, const char* operation, const char* text, bool close) {
        b.Add(code).Opens("TFImport").Shown(ShowAs::Modeless).After(operation, text, close);
    };

    // The same screen as FIR, but opened with AddOnOpen set and barred by the settings lock, where
    // FIR asks for an administrator instead.
    b.Add("DFI")
        .LockRefusesAll()
        .Opens("TFfirmy", {SetText("AddOnOpen", "T")})
        .Then(RefreshReselectFirm);
    b.Add("VBOK").Opens("TFbok");
    b.Add("BOK").Opens("TFbokAdd", newRecord);
    b.Add("KLI").Opens("TFKontrah").Hiding("Bwyb");
    b.Add("NKLI").Opens("TFKontrahAdd", newRecord);
    b.Add("TOW").Right(RightK1).Opens("TFtowar");
    b.Add("NTOW").Opens("TFtowarAdd", newRecord);
    b.Add("VTOWK").Opens("TFtowarK");
    b.Add("SP").Opens("TFfaktury", {SetText("ListMode", "F")});
    b.Add("SLO").Param("JM").Opens("TFslowniki", {SetParam("StartKind")}).IgnoringErrors();
    // Has no screen step, only the action. Needs makes the command unavailable while the chooser
    // isn't registered; a missing TFfaktAddL is reported only when RunScreen tries to open it.
    b.Add("XF").Needs("TFWFakt").Action(RunSalesDocumentChooser);
    b.Add("XWYST").Opens("TFWyst");
    b.Add("XV").Opens("TFWSp");
    for (const char* code : {"VAT", "PRO", "RAC", "VMP", "RMA", "VWE", "VRR", "VZA", "VKO", "RZA",
                             "PAR", "EXP", "BUF"})
        salesDocumentCode(code);
    // Param makes DocKind "VAT" although the code itself is VATN.
    b.Add("VATN").Param("VAT").Opens("TFfaktLat", {SetParam("DocKind")});
    b.Add("UST").LockBelowLevel3().Opens("TFParam", {SetText("StartPage", "Tab1")});
    b.Add("NZAK").NotRestricted().Right(RightC1).Opens("TFzakAdd", newRecord);
    b.Add("IK").Opens("TFimpkar");
    b.Add("OS").Opens("TFOsoby");
    b.Add("VWIZ").Opens("TFWiz");
    b.Add("WIZ").Opens("TFwizAdd", {SetText("OpenMode", "N"), Cleared("ClientID")});
    b.Add("VPLAN").Opens("TFplantyg");
    b.Add("PLAN")
        .Opens("TFplanAdd", {Cleared("ClientAlias"), Cleared("Date")})
        .Then(RefreshCalendar);
    b.Add("PRZ").Opens("TFprzet");
    b.Add("UZ").Administrator().Opens("TFUzyt");
    b.Add("VPOT").Opens("TFPotrz");
    b.Add("POT")
        .Opens("TFPotrzAdd", {SetText("OpenMode", "N"), Cleared("ClientAlias"), Cleared("Date")})
        .Then(RefreshCalendar);
    b.Add("VPRO").Opens("TFfakturyPro");
    b.Add("VEXP").Opens("TFfakturyEx");
    b.Add("BU").Opens("TFbuAdd", newRecord);
    b.Add("VBU").Opens("TFbu");
    b.Add("AKT").Opens("TFupdate");
    b.Add("RS").Opens("TFRejSp");
    b.Add("RRR").Opens("TFRejSpRR");
    b.Add("RVWE").Opens("TFRejSpWew");
    b.Add("REX").Opens("TFRejSpEx");
    b.Add("RVM").Opens("TFRejMarza");
    // An entry without screens counts as available and ends as Done without a word. Without the
    // entry the code would be reported as unknown.
    b.Add("RSPKO");  // reaches no screen
    b.Add("RZK").Right(RightA1).Opens("TFRejZak");
    b.Add("RZI").Right(RightA1).Opens("TFRejZakWNT");
    b.Add("KURS").Opens("TFwal");
    b.Add("NOTK").Opens("TFNotaKor");
    b.Add("SPZAL").Opens("TFwybZal");
    b.Add("VZAK").Right(RightC1).Opens("TFzak");
    b.Add("ZAK").Right(RightC1).Opens("TFzakAdd", newRecord);
    b.Add("OBR").Right(RightC1).Right(RightA1).Opens("TFDowM");
    b.Add("FC").Opens("TFCyklF");
    b.Add("RANKKL").Right(RightA1).Opens("TFRankKl");
    b.Add("RANKTO").Right(RightA1).Opens("TFRankSp");
    b.Add("RVKO").Opens("TFRejVKO");
    b.Add("RVZA").Opens("TFRejVZA");
    b.Add("DRUS").Opens("TFSerDrukFakt");
    b.Add("PRZEL").Opens("TFprzel");
    b.Add("MM").Right(RightC1).Opens("TFdMMAdd", newRecord);
    b.Add("VMM").Right(RightC1).Opens("TFdMM");
    b.Add("PW").Right(RightC1).Opens("TFdPWAdd", newRecord);
    b.Add("VPW").Right(RightC1).Opens("TFdPW");
    b.Add("RW").Right(RightC1).Opens("TFdRWAdd", newRecord);
    b.Add("VRW").Right(RightC1).Opens("TFdRW");
    b.Add("PZ").Right(RightC1).Opens("TFdPZAdd", newRecord);
    b.Add("VPZ").Right(RightC1).Opens("TFdPZ");
    b.Add("ARC").Opens("TFarc");
    b.Add("CEN").Opens("TFCen");
    b.Add("VBUF").Opens("TFfakturyBu");
    b.Add("KPL").Opens("TFkplAdd", newRecord);
    b.Add("VKPL").Opens("TFdKPL");
    b.Add("VWZ").Opens("TFdWZ");
    b.Add("WZ").Opens("TFdWZAdd", newRecord);
    b.Add("KOMAG").Opens("TFkoStan");
    b.Add("STADZ").Opens("TFStanDz");
    b.Add("WYMD").Opens("TFWDan");
    b.Add("WYMDA").Opens("TFua2");
    b.Add("WYMDAPL").Opens("TFexfa");
    b.Add("VOFE").Opens("TFOferty");
    // LoadDictionaries is called after OpenMode has been set and before the screen appears. If the
    // form lacks it, the screen isn't shown at all.
    b.Add("OFE").Opens("TFofAdd", newRecord).Before("LoadDictionaries");
    b.Add("RR").Opens("TFfakturyRR");
    b.Add("BAZA").Opens("TFfunSIEC");
    b.Add("TEKST").Opens("TFTeksty");
    b.Add("KOR").Opens("TFwybKor");
    b.Add("OPC").Opens("TFopcjeDef");
    b.Add("FIR").Administrator().Opens("TFfirmy").Then(RefreshReselectFirm);
    b.Add("INW").Right(RightC1).Opens("TFInw");
    b.Add("ROZO").Opens("TFRoz");
    b.Add("ROZD").Opens("TFRozD");
    b.Add("ODS").Opens("TFods");
    b.Add("KALKODS").Opens("TFkalOds");
    b.Add("RAPK").Opens("TFRapK");
    b.Add("RAPB").Opens("TFRapB");
    b.Add("RAPV").Opens("TFRapV");
    b.Add("RAPM").Opens("TFRapM");
    b.Add("VPLAT").Opens("TFplatn").Then(RefreshBadges);
    // Both codes share one description; the parameter sent to PaymentKind tells them apart.
    for (const char* code : {"KP", "KW"})
        b.Add(code).Opens("TFPlatnAdd",
                          {SetParam("PaymentKind"), SetText("OpenMode", "N"), Cleared("DocID")});
    for (const char* code : {"BP", "BW"})
        b.Add(code).Opens("TFPlatnBAdd",
                          {SetParam("PaymentKind"), SetText("OpenMode", "N"), Cleared("DocID")});
    b.Add("VP").Opens("TFPlatnVAdd", {SetText("OpenMode", "N"), SetText("PaymentKind", "VP"),
                                      Cleared("ReportNrR")});
    b.Add("VM").Opens("TFPlatnMAdd", newRecord);
    b.Add("VZAZ").Opens("TFzamz");
    b.Add("ZAZ").Right(RightC1).Opens("TFZamzAdd",
                                      {SetText("OpenMode", "N"), SetText("OrderKind", "ZAZ")});
    b.Add("VZAS").Opens("TFzams").Then(RefreshOrdersDue);
    b.Add("ZAS").Opens("TFzamsAdd", newRecord).Then(RefreshOrdersDue);
    b.Add("KONTROLA").Action(CheckStructure);
    b.Add("OBROT").Right(RightC1).Opens("TFobrot");
    b.Add("OBROTCW").Right(RightC1).Opens("TFobrotCW");
    b.Add("VRMA").Opens("TFfakturyMar");
    // The client comes from the context's CommandArgument, so the caller sets it before
    // dispatching the code.
    b.Add("WEZW").ParamFromArgument().Opens("TFwezw", {SetParam("ClientAlias")});
    b.Add("NOOD").ParamFromArgument().Opens("TFno", {SetParam("ClientAlias")});
    b.Add("RYCZ").Opens("TFRejRycz", {SetText("PeriodKind", "M")});
    b.Add("RYCZDZ").Opens("TFRejRycz", {SetText("PeriodKind", "D")});
    b.Add("KWER").Administrator().Action(RunTypedStatement);
    // Empties the product fields, so that the screen doesn't start from a product set in them
    // earlier.
    b.Add("ZUZ").Opens("TFzuz", {Cleared("ProductId"), Cleared("ProductCode"),
                                 Cleared("ProductName"), Cleared("ProductWarehouse"),
                                 Cleared("ProductUnit"), Cleared("ProductVatSymbol")});
    b.Add("SPRENT").Right(RightA1).Right(RightC1).Opens("TFSpRent");
    b.Add("SPUTARG").Opens("TFSpUtarg");
    b.Add("ANSPCZAS").Right(RightA1).Opens("TFSpCzas");
    b.Add("ANFREQ").Opens("TFAnFreq");
    b.Add("INF").Opens("TFInf");
    b.Add("SI").Opens("TFPSSklep");
    // TOWARPS and TOWARPSK open the same screen; the literal "T" or "K" in ListKind makes the
    // difference.
    b.Add("TOWARPS").Param("T").Opens("TFtowarPS", {SetParam("ListKind")});
    b.Add("TOWARPSK").Param("K").Opens("TFtowarPS", {SetParam("ListKind")});
    b.Add("GRD").Opens("TFgrd");
    b.Add("WZOR").Opens("TFfaktWzor", {Cleared("Mode"), Cleared("Selection")});
    b.Add("ETYKLI").ParamFromArgument().Opens("TFetykiety", {SetParam("PresetClientID")});
    b.Add("ZACEN").Opens("TFcenniktow");
    b.Add("WYMSKLEP");  // reaches no screen
    b.Add("COPYDB").Opens("TFfunCopy");
    b.Add("EXFASYMF").Opens("TFexfaSymf");
    b.Add("ANSPKL").Right(RightA1).Opens("TFanKlTow");
    b.Add("ANZAKL").Right(RightA1).Opens("TFanKlTowZa");
    b.Add("SYNC").Opens("TFsync").Action(FollowSynchronisedFirm);
    // The order of the chain doesn't matter here: RunBlock tests the level first and the desktop
    // style after it.
    b.Add("PANELDOS")
        .Level(4)
        .Check(DesktopStyleAllowsCustomisation)
        .Opens("TFdos")
        .Then(RefreshPanels);
    b.Add("ZAP").Opens("TFZapl");
    b.Add("KOMIS").Opens("TFkomis");
    b.Add("VKOM").Opens("TFumkom");
    b.Add("KOM").Opens("TFUmKomAdd", newRecord).IgnoringErrors();
    b.Add("ANKGO").Right(RightA1).Opens("TFAnalKGO");
    b.Add("SPDZ").Opens("TFAnSpDz");
    b.Add("VKLIN").Right(RightKL1).Opens("TFKontrahN").Hiding("Bwyb").Then(RefreshBadges);
    b.Add("KLIN").Right(RightKL2).Opens("TFKontrahAddN").Then(RefreshBadges);
    b.Add("VTOWN")
        .Right(RightK1)
        .Opens("TFtowarN", {SetText("ListMode", "k")})
        .Hiding("Bwyb")
        .Then(RefreshBadges);
    b.Add("VUMKOM").Opens("TFumkom");
    b.Add("SYNCDEF").Opens("TFsyncDef");
    b.Add("VZLEC").Opens("TFzlec");
    b.Add("VZLECTRANS").Opens("TFzlecT");
    b.Add("ZLEC").Opens("TFzlecAdd", newRecord);
    b.Add("ZLECTRANS").Opens("TFzlecTAdd", newRecord);
    b.Add("DRKART").Opens("TFDrKart");
    b.Add("NARZBD").Opens("TFnarzBD");
    b.Add("NARZIM").Opens("TFnarzIM");
    b.Add("DEP").Opens("TFdep");
    b.Add("SKLEPPS").Opens("TFPSSklep");
    b.Add("NCEN").Opens("TFCenAdd", newRecord);
    b.Add("FAKTROZ").Opens("TFfaktRoz");
    b.Add("ETYTOW").Opens("TFetykietyT");
    b.Add("SUBK").Opens("TFkontrahSub");
    b.Add("KPIR").Opens("TFKPiR");
    b.Add("SN").Opens("TFSN");
    b.Add("ARM").Opens("TFARM");
    b.Add("NK").Opens("TFdNK");
    b.Add("TAXFREE").Opens("TFTaxF").IgnoringErrors();
    b.Add("IMPWP").Opens("TFimpWP").Shown(ShowAs::Modeless);
    b.Add("IMPMIS").Opens("TFimpMIS").Shown(ShowAs::Modeless);
    b.Add("IMPSB").Opens("TFimpSB").Shown(ShowAs::Modeless);
    importWindow("IMPKXL", "ImportClientsFromExcel", nullptr, true);
    importWindow("IMPKTX", "ImportClientsFromText", nullptr, false);
    importWindow("IMPTXL", "ImportGoodsFromExcel", nullptr, true);
    importWindow("IMPTTX", "ImportGoodsFromText", nullptr, false);
    importWindow("IMPCEN", "ImportPricesFromExcel", nullptr, true);
    importWindow("IMPSF", "ImportSymfoniaFile", "K", false);
    // Two steps: TFImport is fetched without being shown, and then the options screen runs
    // modally.
    b.Add("IMPSFT").Opens("TFImport").Shown(ShowAs::NotShown).Opens("TFImpSymfTOWopcje");
    importWindow("IMPSFF", "ImportSymfoniaFile", "D", false);
    importWindow("IMPRAFK", "ImportFirmyLst", nullptr, false);
    importWindow("IMPRAFT", "ImportCennikDat", nullptr, false);
    // This step shows no window, so ImportFktFile is called directly on the hidden form.
    b.Add("IMPRAFF").Opens("TFImport").Shown(ShowAs::NotShown).After("ImportFktFile");
    b.Add("IMPIV").Administrator().Opens("TFimpkarV").Then(RefreshFirms);
    importWindow("IMPWFF", "ImportFakturkaMdb", nullptr, true);
    b.Add("CZKL").Administrator().Action(ClearClients);
    b.Add("CZTO").Administrator().Action(ClearGoods);
    b.Add("STTO").Administrator().Action(ZeroStock);
    // The invoice exchange: its export and import windows and the exchange card files.
    b.Add("IMPDANE").Opens("TFimp");
    b.Add("EXPFAKXML").Opens("TFexpo");
    b.Add("IMPFAKXML").Opens("TFimpo");
    return t;
}

// ---- Running ------------------------------------------------------------------------------------

bool AccessGranted(const CommandAccess& a) {
    // The locks are tested first, then the level and the restriction, then the single rights; the
    // first test that fails decides.
    if (a.lockRefusesAll && SettingsLocked()) {
        ShowNotice(NoRightsText);
        return false;
    }
    // With the settings locked, a user of level 2 is refused here and one of level 3 goes on to
    // the next tests.
    if (a.lockBelowLevel3 && SettingsLocked() && CurrentUserLevel < 3) {
        ShowNotice(NoRightsText);
        return false;
    }
    if (CurrentUserLevel < a.minLevel || (a.notRestricted && CurrentUserRestricted)) {
        ShowNotice(NoRightsText);
        return false;
    }
    // Each flag is read through its pointer at this moment, and all of them must be granted. An
    // entry without rights passes.
    for (QString* flag : a.rights)
        if (!HasRight(*flag)) return false;
    return true;
}

// The text of what is missing follows "brak", so callers pass it in the genitive: "pola ...",
// "elementu ...", "operacji ...".
QString FormMissingText(const QString& form, const QString& what) {
    return "Nie można otworzyć ekranu " + form + ": brak " + what + ".";
}

// Sets the fields in the order of the table and then hides the controls. It stops with a notice at
// the first name the form lacks; the fields set before that keep their new values.
bool SetFields(QDialog* form, const ScreenStep& step, const QString& param) {
    for (const FieldAssignment& f : step.fields) {
        // Starting from false makes a kind that no case handles count as a failure rather than
        // pass unnoticed.
        bool ok = false;
        switch (f.kind) {
            case FieldAssignment::Text:
                ok = SetField(form, f.field, f.text);
                break;
            case FieldAssignment::Param:
                ok = SetField(form, f.field, param);
                break;
            case FieldAssignment::Clear:
                ok = ClearField(form, f.field);
                break;
        }
        if (!ok) {
            ShowNotice(FormMissingText(step.form, "pola " + QString::fromLatin1(f.field)));
            return false;
        }
    }
    for (const QString& name : step.hidden) {
        // findChild goes by the object name, so the control must carry the name used in the table.
        QWidget* control = form->findChild<QWidget*>(name);
        if (!control) {
            ShowNotice(FormMissingText(step.form, "elementu " + name));
            return false;
        }
        control->setVisible(false);
    }
    return true;
}

bool Call(QDialog* form, const ScreenStep& step, const char* operation, const char* text) {
    // The presence of a text chooses the signature: IMPSF calls ImportSymfoniaFile with "K", while
    // ImportClientsFromText is called without an argument. CheckCommandTable makes the same
    // distinction.
    const bool ok =
        text ? CallMethod(form, operation, QString::fromLatin1(text)) : CallMethod(form, operation);
    if (!ok) ShowNotice(FormMissingText(step.form, "operacji " + QString::fromLatin1(operation)));
    return ok;
}

// Shows a form that is known to exist; false when its fields or operations are missing.
bool ShowStep(const ScreenStep& step, const QString& param, int* result) {
    QDialog* form = EnsureForm(step.form);
    if (!form) {
        ShowNotice(NotAvailableText(step.form));
        return false;
    }
    if (!SetFields(form, step, param)) return false;
    // A failure up to here leaves the screen unshown. Fields come before the operation so that it
    // can already use them.
    if (step.before && !Call(form, step, step.before, nullptr)) return false;
    auto show = [&] {
        switch (step.show) {
            case ShowAs::Modal: {
                const int r = ShowModal(form);
                // Only a modal screen has a result; for the other ways of showing, the caller's
                // value stays as it was.
                if (result) *result = r;
                break;
            }
            case ShowAs::Modeless:
                form->show();
                form->raise();
                break;
            case ShowAs::NotShown:
                break;
        }
        // The screen has been shown by now, so a failed call gives its notice only and ShowStep
        // still returns true.
        if (step.after) Call(form, step, step.after, step.afterText);
        if (step.closeAfter) form->close();
    };
    if (!step.ignoreErrors) {
        show();
        return true;
    }
    // Only exceptions derived from std::exception are held back. The step then counts as shown, so
    // the block goes on to its next step, action and refresh.
    try {
        show();
    } catch (const std::exception&) {
        // this screen's errors are its own and end only the screen
    }
    return true;
}

void ApplyRefresh(CommandContext& ctx, unsigned refresh, bool dispatching) {
    const MainWindowHooks& h = ctx.Hooks;
    // The due orders are recounted before the desktop is refreshed. RefreshOrdersDue brings about
    // both, and an entry that also asks for RefreshDesktopGrid still refreshes the desktop once.
    if ((refresh & RefreshOrdersDue) && h.RecountDueCustomerOrders) h.RecountDueCustomerOrders();
    if ((refresh & (RefreshDesktopGrid | RefreshOrdersDue)) && h.RefreshDesktop) h.RefreshDesktop();
    if ((refresh & RefreshCalendar) && h.RefillCalendarWeek) h.RefillCalendarWeek();
    if ((refresh & RefreshPanels) && h.ApplyDesktopPanels) h.ApplyDesktopPanels();
    // ReselectFirm loads the firms itself, so an entry with this flag doesn't need RefreshFirms as
    // well.
    if (refresh & RefreshReselectFirm) ReselectFirm(ctx, SessionFirmPrefix);
    if ((refresh & RefreshFirms) && h.LoadFirms) h.LoadFirms();
    // Dispatched codes get the counters once at the end of the dispatch.
    if ((refresh & RefreshBadges) && !dispatching && h.UpdateToolbarBadges) h.UpdateToolbarBadges();
}

CommandOutcome RunBlock(CommandContext& ctx, const CommandEntry& e, const QString* param,
                        bool dispatching) {
    if (!AccessGranted(e.access)) return CommandOutcome::Refused;
    if (e.check && !e.check(ctx)) return CommandOutcome::Refused;
    // Comes after the access tests, so a user without the right hears of that and not of an
    // unavailable function.
    if (!CommandAvailable(e)) {
        ShowNotice(NotAvailableText(e.code));
        return CommandOutcome::NotAvailable;
    }
    QString p;
    // A parameter that was passed wins over the entry's own source, even if it is an empty text;
    // only a null pointer leaves the choice to the entry.
    if (param) {
        p = *param;
    } else {
        switch (e.paramFrom) {
            case ParamFrom::Code:
                p = e.code;
                break;
            case ParamFrom::Literal:
                p = e.param;
                break;
            case ParamFrom::Argument:
                p = ctx.CommandArgument;
                break;
        }
    }
    // An opener replaces the screens and the action, but the access tests above and the refresh
    // below still apply. It reports nothing back, so the outcome is Done.
    const auto opener = Openers().constFind(e.code);
    if (opener != Openers().cend()) {
        (*opener)(QVariant(p));
    } else {
        // The first step that fails ends the block: no later screen, no action and no refresh. The
        // modal result isn't asked for, so a cancelled screen doesn't stop the ones after it.
        for (const ScreenStep& s : e.screens)
            if (!ShowStep(s, p, nullptr)) return CommandOutcome::Failed;
        if (e.action) e.action(ctx, p);
    }
    ApplyRefresh(ctx, e.refresh, dispatching);
    return CommandOutcome::Done;
}

// A code known only from its folder's opener.
CommandOutcome RunOpenerOnly(const QString& code, const QString& argument) {
    // There is no table entry to take rights, a check or a refresh from, so the opener gets the
    // argument and nothing else happens.
    const auto opener = Openers().constFind(code);
    if (opener == Openers().cend()) {
        ShowNotice(UnknownCommandText(code));
        return CommandOutcome::Unknown;
    }
    (*opener)(QVariant(argument));
    return CommandOutcome::Done;
}

}  // namespace

const std::vector<CommandEntry>& CommandTable() {
    // Built on the first call and constant from then on, so the pointers that FindCommand hands
    // out stay valid.
    static const std::vector<CommandEntry> table = BuildTable();
    return table;
}

const CommandEntry* FindCommand(const QString& code) {
    // Indexes the table once, on the first lookup. insert replaces an earlier value, so of two
    // entries with the same code the later one would be found. The code must match in letter case.
    static const QHash<QString, const CommandEntry*> index = [] {
        QHash<QString, const CommandEntry*> h;
        for (const CommandEntry& e : CommandTable()) h.insert(e.code, &e);
        return h;
    }();
    return index.value(code, nullptr);
}

// The forms of the screens come first, then those named by Needs, each listed once.
QStringList CommandForms(const CommandEntry& entry) {
    QStringList forms;
    for (const ScreenStep& s : entry.screens)
        if (!forms.contains(s.form)) forms << s.form;
    for (const QString& f : entry.needs)
        if (!forms.contains(f)) forms << f;
    return forms;
}

// Registering a code again replaces its opener, and an empty function removes it.
void RegisterCommandOpener(const QString& code, CommandOpener opener) {
    if (opener)
        Openers().insert(code, std::move(opener));
    else
        Openers().remove(code);
}

void UnregisterCommandOpener(const QString& code) { Openers().remove(code); }

bool HasCommandOpener(const QString& code) { return Openers().contains(code); }

// An opener alone is enough, since the entry's forms are then not used. Otherwise every form must
// be registered; an entry that names none, such as KONTROLA, is available at once.
bool CommandAvailable(const CommandEntry& entry) {
    if (HasCommandOpener(entry.code)) return true;
    for (const QString& f : CommandForms(entry))
        if (!IsFormRegistered(f)) return false;
    return true;
}

// Compares the names written in the table with the properties and methods of the registered form
// classes; an empty list means that all those compared were found. Forms not yet registered are
// skipped, so it tells most after registration. Controls named by Hiding aren't compared, as they
// can only be found in a live form.
QStringList CheckCommandTable() {
    QStringList problems;
    auto field = [&](const QString& code, const QString& form, const QMetaObject& meta,
                     const char* name) {
        if (meta.indexOfProperty(name) < 0)
            problems << code + ": " + form + " has no field " + QString::fromLatin1(name);
    };
    auto operation = [&](const QString& code, const QString& form, const QMetaObject& meta,
                         const char* name, bool withText) {
        if (name && !HasMethod(meta, name, withText))
            problems << code + ": " + form + " has no operation " + QString::fromLatin1(name);
    };
    for (const CommandEntry& e : CommandTable()) {
        for (const ScreenStep& s : e.screens) {
            const QMetaObject* meta = RegisteredMetaObject(s.form);
            if (!meta) continue;
            for (const FieldAssignment& f : s.fields) field(e.code, s.form, *meta, f.field);
            operation(e.code, s.form, *meta, s.before, false);
            operation(e.code, s.form, *meta, s.after, s.afterText != nullptr);
        }
    }
    // The fields the actions read and set themselves.
    if (const QMetaObject* meta = RegisteredMetaObject("TFWFakt"))
        field("XF", "TFWFakt", *meta, "ChosenCode");
    // RunSalesDocumentChooser builds its editor step while running, so the loop above doesn't see
    // these names. They have to be changed here together with that action.
    if (const QMetaObject* meta = RegisteredMetaObject("TFfaktAddL"))
        for (const char* name : {"DocKind", "OpenMode", "ClientID"})
            field("XF", "TFfaktAddL", *meta, name);
    return problems;
}

// Runs a code as a top-level command. An empty code shows no notice but still brings the counters
// up to date.
void DispatchCommand(CommandContext& ctx, const QString& code) {
    const CommandEntry* e = FindCommand(code);
    CommandOutcome outcome = CommandOutcome::Unknown;
    if (e)
        outcome = RunBlock(ctx, *e, nullptr, true);
    else if (!code.isEmpty())
        outcome = RunOpenerOnly(code, ctx.CommandArgument);
    // An argument serves one dispatch only; left in place, it would reach the next command that
    // reads it.
    ctx.CommandArgument.clear();
    // The refusal of DFI ends the dispatch; everything else refreshes the counters.
    if (outcome == CommandOutcome::Refused && code == "DFI") return;
    if (ctx.Hooks.UpdateToolbarBadges) ctx.Hooks.UpdateToolbarBadges();
}

// Runs a block from within another command or screen. Unlike DispatchCommand it leaves
// CommandArgument in place, and it updates the counters only when the entry itself asks for
// RefreshBadges.
CommandOutcome RunCommandBlock(CommandContext& ctx, const QString& code, const QString* param) {
    const CommandEntry* e = FindCommand(code);
    if (!e) return RunOpenerOnly(code, param ? *param : ctx.CommandArgument);
    return RunBlock(ctx, *e, param, false);
}

CommandOutcome RunScreen(const ScreenStep& step, const QString& param, int* result) {
    // Set before anything can fail, so a caller that tests for Accepted isn't misled when the
    // screen is missing, fails or isn't modal.
    if (result) *result = QDialog::Rejected;
    if (!IsFormRegistered(step.form)) {
        ShowNotice(NotAvailableText(step.form));
        return CommandOutcome::NotAvailable;
    }
    return ShowStep(step, param, result) ? CommandOutcome::Done : CommandOutcome::Failed;
}

QString UnknownCommandText(const QString& code) { return "Nieznane polecenie programu: " + code; }

// The name in brackets is a command code when RunBlock asks, and a form name when ShowStep or
// RunScreen does.
QString NotAvailableText(const QString& code) {
    return "Ta funkcja nie jest jeszcze dostępna w tej wersji programu (" + code + ").";
}

}  // namespace trovela
