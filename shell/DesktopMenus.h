#pragma once
// The main window's menus as data: the main menu bar, the drop-down menus of the toolbar and the
// desktop style menu. Nearly every item hands a command code to the dispatcher; the few others
// name an action of the main window itself (Special). The window builds its menus from these
// lists, and the tests walk the same lists against the dispatcher's code table.
#include <QList>
#include <QString>
#include <QStringList>

namespace trovela {

struct TMenuEntry {
    enum Kind { Command, Special, Submenu };
    QString caption;
    QString code;  // the command code (Command) or the action's name (Special)
    Kind kind = Command;
    bool hidden = false;
    bool rightKA1 = false;       // HasRight(RightKA1) before the command
    bool badges = false;         // the toolbar counters afterwards
    bool clearArgument = false;  // the command goes without a command argument
    QList<TMenuEntry> items;     // Submenu
    QString objectName;          // the item's name where the window needs it
};

// The main window's own actions of the Special items.
namespace MenuAction {
inline const QString FirmList = "FirmList";          // the firm list, then the firm again
inline const QString NewFirm = "NewFirm";            // the same with a new firm, unless locked
inline const QString TurnoverAnalysis = "PDokMag";   // TFDowM without the analysis right
inline const QString MonthlySalesAnalysis = "AnalizaSpKl";  // TFAnaliSP, with the analysis right
inline const QString VatChange = "VatChange";        // TFsvzm, then the settings reloaded
inline const QString QuestionForm = "QuestionForm";  // TFInfopyt
inline const QString WorkLog = "RejPrac";            // TFRejPrac
inline const QString WebSite = "WebSite";
inline const QString SupportMail = "SupportMail";
inline const QString SendLink = "SendLink";
inline const QString Close = "Close";              // closes the main window
inline const QString SettleIssues = "SettleIssues";  // TFdRWZ
inline const QString StylePlain = "Style0";
inline const QString StyleStandard = "Style1";
inline const QString StyleEasy = "Style2";
inline const QString StyleCalendar = "Style5";
}  // namespace MenuAction

// The top entries of the main menu: a Submenu, or an item of its own (Command or Special).
const QList<TMenuEntry>& MainMenuEntries();
// The toolbar's menus by name: pmStart, pmKli, pmKart, pmOZZ, pmDM, pmKasa, pmZLE, pmNarz.
const QList<TMenuEntry>& ToolbarMenu(const QString& name);
QStringList ToolbarMenuNames();

// Every entry of a list and of its submenus, depth first.
QList<TMenuEntry> AllEntries(const QList<TMenuEntry>& entries);

// The web addresses of the "Pomoc" menu (settings WWWPROG, MAILSERW, LINKPROG with these
// defaults).
QString ProductWebAddress();
QString SupportMailAddress();
QString InstallerAddress();

}  // namespace trovela
