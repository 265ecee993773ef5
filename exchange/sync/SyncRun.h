#pragma once
// The synchronisation run of a mobile installation with the firm's company database: the office
// installation's Param.ini (a file the user picks on the mounted drive) names the company
// database, which is opened over the second connection; the run copies the firm's row into the
// mobile database (creating the firm and its tables there when it is new), upgrades the firm's
// tables in the company database, takes two session numbers from the company's logfirmy and runs
// the table passes. Also: the number suffix of a mobile copy and the synchronisation rules.
#include <QList>
#include <QString>

#include "core/Db.h"
#include "exchange/sync/SyncPasses.h"

namespace trovela {

// A mobile copy (its firmy row carries the mark Hasl "S"): the session's SynchronisedFirm.
constexpr const char* MobileCopyMark = "S";


// The rules text <KL>..</KL><TO>..</TO><DO>..</DO> and its letters ("W" when a tag is empty).
struct SyncRuleLetters {
    QString KL = "W", TO = "W", DO = "W";
    bool AllW() const { return KL == "W" && TO == "W" && DO == "W"; }
};
QString SyncRulesTextOf(const SyncRuleLetters& r);
SyncRuleLetters SyncRulesOf(const QString& text);

// The company database as the office Param.ini names it. Answers false with the notice to show
// (the file missing, a value missing, the database file not found). The file's passwords are in
// the office installation's stored form; one that this installation cannot read (it was stored
// under another installation's key) is taken from typedPassword, which the user types in the
// window and which is never stored.
struct OfficeDatabase {
    ConnectionSettings settings;
    QString engine;  // "A", "M" or "F"
};
bool ReadOfficeDatabase(const QString& paramIni, OfficeDatabase* out, QString* notice,
                        const QString& typedPassword = {});
// The notice when the office file's password cannot be read here and none was typed.
constexpr const char* OfficePasswordUnreadable =
    "Hasła z pliku parametrów nie można odczytać na tym komputerze - wpisz hasło bazy danych";

// The firms of the company database (second connection): display name and alias, by name.
struct SyncFirm {
    QString name, alias;
};
QList<SyncFirm> CompanyFirms();
// Name, address and tax number of the company database's firm, as the window's HTML label.
QString CompanyFirmInfo(const QString& alias);
// The rules stored in the company database for the firm; nullopt-like: false when it has none.
bool CompanyFirmRules(const QString& alias, SyncRuleLetters* out);

// What the run needs besides the passes' session.
struct SyncRunRequest {
    QString alias, name;  // the chosen firm
};
// The run; the session gives the rule letters, the users alias, the callbacks. Answers false with
// the reason in s.error (or s.cancelled). *created tells whether the firm was new on the mobile.
bool RunSynchronisation(const SyncRunRequest& r, SyncSession& s, bool* created = nullptr);

// The next session number of the company database's log, taken with the number after it for the
// closing goods pass (two rows of logfirmy, in one transaction; a number another station took
// first is not taken twice). 0 on failure.
qint64 TakeSessionNumbers(const QString& alias);

}  // namespace trovela
