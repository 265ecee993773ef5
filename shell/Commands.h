#pragma once
// The command dispatcher. Almost every way of starting a screen ends in one short upper-case
// command code: desktop and launcher links, favourites, keyboard shortcuts, menu items, toolbar
// buttons and other windows. CommandTable() is the one table from code to action: for each code
// the rights or level it needs, the screens it opens through the form factory with the public
// fields it sets on them, or the action it runs, and what the main window refreshes afterwards.
//
// Dispatching a code (TFOS::RunCommand):
//   1. The code is looked up exactly (letter case counts): "vat" is not "VAT". An unknown code
//      opens nothing and says so.
//   2. The code's check runs: rights through HasRight (its own refusal notice), the settings lock,
//      the user's level, restricted users ("Brak uprawnień"). A refusal opens nothing.
//   3. When a screen of the code is not built into this program yet (its form class has no
//      creator in the factory), the user is told the function is not available yet.
//   4. The screens are obtained, their fields set, shown; or the action runs.
//   5. The code's own refreshes follow (the due-events grid only after the sales documents and
//      the customer orders, the calendar week, the firm list, the desktop panels).
//   6. Whatever happened, the toolbar counters are refreshed, except after the refusal of DFI,
//      which ends the dispatch. CommandArgument is cleared.
//
// The openers of the main window (TFOS::NewPurchase and the like, also called by name from other
// screens) run the same table block as their code, without the dispatcher's final refresh of the
// counters; an opener that refreshes the counters itself says so in its entry (RefreshBadges).
//
// The codes that wipe or rewrite data or act on other users (KWER typed SQL, CZKL, CZTO, STTO,
// FIR, UZ) need the administrator level; the ones that act at once ask before they act.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

namespace trovela {

// ---- What the dispatcher asks of the main window ------------------------------------------------

// An empty hook does nothing. The main window's RunCommand takes the hooks set in DispatchHooks
// (by the code that builds the desktop) and serves the rest itself: LoadFirms, the firm to
// select (LastFirmName), the firm combo, DesktopStyle, and the counters, the due-events grid and
// the desktop panels through its start-up hooks.
struct MainWindowHooks {
    std::function<void()> UpdateToolbarBadges;       // the toolbar counters
    std::function<void()> RefreshDesktop;            // the desktop's due-events grid
    std::function<void()> RecountDueCustomerOrders;  // the desktop's count of orders due
    std::function<void()> RefillCalendarWeek;        // the desktop calendar week
    std::function<void()> ApplyDesktopPanels;        // the desktop panels of the user
    std::function<void()> LoadFirms;                 // refill the firm list, open the chosen firm
    std::function<void(const QString&)> SetFirmToSelect;  // the FIRMA value LoadFirms selects
    std::function<QString()> ShownFirm;                   // the text of the firm combo
    std::function<int()> DesktopStyle;                    // DesktopStyle (1 without the hook)
};
inline MainWindowHooks DispatchHooks;

// What a dispatch works on: the main window's CommandArgument and hooks (or a test's).
struct CommandContext {
    QString& CommandArgument;
    MainWindowHooks& Hooks;
};

// ---- The table ----------------------------------------------------------------------------------

// The level from which a user is an administrator ("Administrator" in the users list: 4 or 5).
constexpr int AdministratorLevel = 4;

// What a code needs before it opens anything, checked in this order.
struct CommandAccess {
    bool lockRefusesAll = false;   // settings lock on: "Brak uprawnień" for every user (DFI)
    bool lockBelowLevel3 = false;  // settings lock on and level below 3: "Brak uprawnień"
    int minLevel = 0;              // CurrentUserLevel below it: "Brak uprawnień"
    bool notRestricted = false;    // CurrentUserRestricted: "Brak uprawnień"
    std::vector<QString*> rights;  // HasRight on each flag in turn; the first refusal stops
};

// Refreshes of the main window after a code's block.
enum CommandRefresh : unsigned {
    RefreshBadges = 1u << 0,        // the toolbar counters (for the opener called directly)
    RefreshDesktopGrid = 1u << 1,   // RefreshDesktop
    RefreshOrdersDue = 1u << 2,     // the recount of customer orders due, then RefreshDesktop
    RefreshCalendar = 1u << 3,      // the calendar week
    RefreshPanels = 1u << 4,        // ApplyDesktopPanels
    RefreshReselectFirm = 1u << 5,  // FIRMA := SessionFirmPrefix, then LoadFirms
    RefreshFirms = 1u << 6,         // LoadFirms
};

// One public field a code sets on its screen.
struct FieldAssignment {
    enum Kind { Text, Param, Clear };
    const char* field;
    Kind kind;
    QString text;  // for Text
};
inline FieldAssignment SetText(const char* field, const QString& text) {
    return {field, FieldAssignment::Text, text};
}
// The code's parameter: the document or payment kind, the start page, the command argument.
inline FieldAssignment SetParam(const char* field) { return {field, FieldAssignment::Param, {}}; }
inline FieldAssignment Cleared(const char* field) { return {field, FieldAssignment::Clear, {}}; }

enum class ShowAs { Modal, Modeless, NotShown };

// One screen a code opens.
struct ScreenStep {
    QString form;                         // form class, obtained through the factory
    std::vector<FieldAssignment> fields;  // set before showing, in order
    QStringList hidden;                   // controls hidden before showing (object names)
    const char* before = nullptr;         // operation called before showing
    ShowAs show = ShowAs::Modal;
    const char* after = nullptr;      // operation called after showing (the imports)
    const char* afterText = nullptr;  // its text argument, when it takes one
    bool closeAfter = false;          // the window is closed after the operation
    bool ignoreErrors = false;        // errors raised while it is shown are swallowed
};

enum class ParamFrom { Code, Literal, Argument };

using CommandAction = std::function<void(CommandContext&, const QString& param)>;
using CommandCheck = std::function<bool(CommandContext&)>;

struct CommandEntry {
    QString code;
    CommandAccess access;
    CommandCheck check;               // a further check after the access (false: stop)
    QStringList needs;                // form classes the action opens itself
    std::vector<ScreenStep> screens;  // shown in order
    CommandAction action;             // runs after the screens, or alone
    unsigned refresh = 0;             // CommandRefresh flags
    ParamFrom paramFrom = ParamFrom::Code;
    QString param;  // ParamFrom::Literal
};

// Every code in the dispatcher's comparison order.
const std::vector<CommandEntry>& CommandTable();
// The entry of the code, compared exactly; nullptr for an unknown code.
const CommandEntry* FindCommand(const QString& code);
// The form classes the entry opens (its screens and needs).
QStringList CommandForms(const CommandEntry& entry);
// True when the code's folder registered an opener, or every form the entry opens is built into
// this program.
bool CommandAvailable(const CommandEntry& entry);
// For every registered form a code opens: the fields and operations the code uses that the form
// does not declare. Empty when the table and the registered screens agree.
QStringList CheckCommandTable();

// ---- Codes opened by their own folder -----------------------------------------------------------

// A folder that opens a code's screen itself hands its opener to the dispatcher when the program
// starts (in its registration routine). The opener takes the place of the table's screens and
// action for that code; the code's check and refreshes stay. It gets the code's parameter (the
// start kind, the document kind, the command argument ...). A code the table does not know
// becomes known, with no check of its own.
using CommandOpener = std::function<void(const QVariant& argument)>;
void RegisterCommandOpener(const QString& code, CommandOpener opener);
void UnregisterCommandOpener(const QString& code);
bool HasCommandOpener(const QString& code);

// ---- Running codes ------------------------------------------------------------------------------

enum class CommandOutcome { Done, Refused, NotAvailable, Unknown, Failed };

// The whole dispatch of a code (steps 1-6 above).
void DispatchCommand(CommandContext& ctx, const QString& code);
// The block of a known code with its check and its own refreshes, as an opener runs it. The
// parameter, when given, replaces the code's own (the kind of NewPayment, the start kind of
// OpenDictionaries ...).
CommandOutcome RunCommandBlock(CommandContext& ctx, const QString& code,
                               const QString* param = nullptr);
// One screen outside the table (the openers without a code): availability, fields, show.
CommandOutcome RunScreen(const ScreenStep& step, const QString& param = {}, int* result = nullptr);

// The code whose block opens the payment editor of a kind: the cash editor ("KP") for kinds
// beginning with "K", the bank editor ("BP") for any other.
inline QString PaymentEditorCode(const QString& kind) {
    return kind.startsWith('K') ? QStringLiteral("KP") : QStringLiteral("BP");
}

// The notices of the dispatcher.
QString UnknownCommandText(const QString& code);
QString NotAvailableText(const QString& code);
inline const char* NoRightsText = "Brak uprawnień";
inline const char* DoneText = "Wykonano";

}  // namespace trovela
