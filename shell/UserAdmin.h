#pragma once
// The firm's users (`uzyt`): reading and writing one user with its rights text, its password hash
// and its per-user rows of `defs` ("MAGUZ" warehouses, "CEGUZ" price level, "AKWUZ" agent), the
// checks of the user editor, and the operations of the users list (removing a user, logging users
// out, the log-in requirement).
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace trovela {

// The login of the built-in administrator (made by the log-in when the firm has no user).
inline constexpr const char* BuiltInAdminAlias = "admin";
bool IsBuiltInAdmin(const QString& alias);

// The levels of `uzyt.UP` as the users list names them: 3 "Koordynator", 4 and 5
// "Administrator", any other value "Operator".
QString UserLevelCaption(const QString& up);

// The right tags the user editor offers: RightTags() and the easy-mode lock "LAT".
const QStringList& EditableRightTags();

struct TUserData {
    QString ID, Alias;
    QString Imie, Nazw;
    QString UP = "2";  // level digit
    QString TU = "H";  // kind: "H" office worker, "P" sales representative, "S" sales only
    QString NA = "A";  // "A" active
    QString Prof, AliasD, IDD;
    QString Mail, T1, GG, Mi, Ul, Ko;
    QString Password;  // as typed; empty on a change keeps the stored hash
    QString Prawa;     // rights text as stored (tags other than the rights are kept)
    QString Info;      // tagged: OB, MG, UP "T" when the user is limited to assigned ones
    QMap<QString, bool> Rights;  // EditableRightTags() -> granted
    QStringList Warehouses;      // "MAGUZ": the warehouses the user works in; empty: all
    QString PriceLevel;          // "CEGUZ": "1".."4", empty: none
    QString Agent;               // "AKWUZ": the user's sales agent, empty: none
};

// The user of the ID (cancelled rows too) with the rights unpacked and the per-user rows;
// nullopt when there is none, or with *error the database's text when it could not be read in
// full (a save of what was read would drop the warehouses not read).
std::optional<TUserData> ReadUser(const QString& id, QString* error = nullptr);

// The rights text: the old text with every editable tag set to "T" or "N".
QString BuildRightsText(const QString& oldText, const QMap<QString, bool>& rights);

enum class UserField { Alias, Password, Repeat, Level };
struct TUserProblem {
    UserField field;
    QString text;
};
// The first failing check of the editor: the login given, not used by another live user (letter
// case ignored), a password for a new user, the repeated password equal, and a level not above
// the logged-in user's.
std::optional<TUserProblem> CheckUserData(const TUserData& data, const QString& repeatedPassword,
                                          bool isNew);

// Writes the user (a new one gets its ID) and its per-user rows in one transaction: the rows of
// the user's login (the old one too when it changed) are replaced by those of the data. The
// password is stored as a hash. Answers false with the database's error in *error.
bool SaveUser(TUserData& data, bool isNew, QString* error = nullptr);

// Marks the user removed and removes for good a row never exchanged (Wers 0), with the journal
// entry; one transaction.
bool RemoveUser(const QString& id, const QString& alias);

// Deletes the session rows (`uzytak`) of the login, or of every user for an empty login.
bool LogOutUsers(const QString& alias = {});
// Ends the user's session on the computer: its session row goes, whatever the letter case the
// computer's name was stored in (the network does not tell them apart).
bool EndUserSession(const QString& alias, const QString& computer);

}  // namespace trovela
