#pragma once
// The firms of the database: the master data of one firm in `firmy` (no prefix), the checks of a
// new firm's alias, creating a firm with its tables, opening a firm in the session, and deleting
// a firm with exactly its own tables.
//
// A firm's alias is the source of its table prefix (the alias in lower case). Every prefix used
// here has passed FirmPrefixProblem before it reaches SQL text; every value is bound.
#include <QString>
#include <QStringList>
#include <optional>

namespace trovela {

// One `firmy` row as the firm editors write it.
struct TFirmData {
    QString ID, Alias;
    QString NS, Nazw, Nazw2;
    QString KodP, Mias, Ulic, MiasW;
    QString NIPVAT = "N", NIPx = "PL", NIP, Reg;
    QString T1, T2, Fax, GG, Mail, WWW;
    QString ODdz = "N", ODKodP, ODMias, ODUlic, ODT1, ODT2;
    QString NrWet, Bank, BankN, Swift;
    int WersBaza = 1;
};

// The live row of the firm whose alias is given (letter case ignored); nullopt when none.
std::optional<TFirmData> ReadFirmData(const QString& alias);

// ---- Checks ----------------------------------------------------------------------------------

enum class FirmField { NS, Nazw, KodP, Ulic, Mias, NIP, BankN };
struct TFirmProblem {
    FirmField field;
    QString text;
};
// The first failing check of the data, in the editor's order: short name, full name, postal code,
// street, town; unless the firm has no tax number yet (noNip): the tax number, whose check digit
// is tested only for a Polish (or blank) country prefix; then the bank account, whose check digits
// are tested when it is not empty (FirmBankAccountHint). Texts are compared trimmed.
std::optional<TFirmProblem> CheckFirmData(const TFirmData& data, bool noNip);
// The hint for the firm's bank account number: empty for an empty number or a number whose check
// digits are right (26 digits of a Polish account, or an IBAN with its country code; blanks and
// "-" do not count), else "Podano nieprawidłowy numer konta".
QString FirmBankAccountHint(const QString& account);

// The alias of a new firm: the ASCII letters and digits of the short name (random hexadecimal
// digits added when fewer than 5), cut to the longest firm prefix.
QString NewFirmAlias(const QString& shortName);

// Why the alias cannot be given to a new firm, or "": it is not a safe table prefix; it differs
// only in letter case from the alias of a firm kept in `firmy`; or one of its tables would bear
// the name of a table of another firm.
QString NewFirmAliasProblem(const QString& alias);

// A live firm other than the one of `exceptAlias` whose alias (letter case ignored) or short name
// is the one given: its short name, or nullopt when there is none, or when the firms could not be
// read (*ok false, the error in LastExecError).
std::optional<QString> ConflictingFirm(const QString& alias, const QString& shortName,
                                       const QString& exceptAlias = {}, bool* ok = nullptr);

// True when the database holds any table of the firm's prefix (left by a firm whose entry was
// removed without its data).
bool FirmTablesExist(const QString& prefix);

// ---- Saving ----------------------------------------------------------------------------------

enum class FirmSaveMode { New, FirstStart, Change };

struct TFirmSaveResult {
    bool saved = false;
    QString error;  // why nothing was saved, or what went wrong after the save
};

// Writes the firm. New: creates the firm's tables with its prefix and its starting dictionaries,
// then appends its `firmy` row (ID "A…", WersBaza 1) and its bank account in one transaction;
// when that fails the tables just made are dropped again. FirstStart and Change: updates the row
// data.ID and the bank account in one transaction. Then the firm's tables are brought up to the
// current schema. Texts are stored as the editors give them (the caller upper-cases and cleans).
// The session is not touched.
TFirmSaveResult SaveFirm(TFirmData& data, FirmSaveMode mode);

// The firm's bank account entry ("KB" of its `defs`) for the number: appended when no live entry
// has the number, else its bank name and SWIFT are set; either way it becomes the default account
// and the other accounts lose the default mark, so that a corrected number is the one invoices
// take. Nothing for an empty number.
bool SaveFirmBankAccount(const QString& prefix, const QString& account, const QString& bank,
                         const QString& swift);

// Makes the firm the session's open firm: its prefix, name, schema version (its tables upgraded
// when older), the remembered firm, the session object's caches and the firm's own data.
bool OpenFirmInSession(const QString& alias, QString* error = nullptr);

// ---- Deleting --------------------------------------------------------------------------------

// Why the logged-in user may not delete the firm (or remove its entry), or "": only an
// administrator may; at least one firm must stay; the firm open in the session cannot go.
QString FirmDeletionRefusal(const QString& alias, int liveFirmCount);

// Live sales documents of the firm; -1 when they cannot be counted.
int LiveSalesDocumentCount(const QString& prefix);

// The firm's tables that deleting it drops: every per-firm table of the schema present under the
// prefix, except its `logfirmy`, and except a name that is a table of another firm. *ok false
// (error in LastExecError) when the database could not be read: then nothing is to be dropped.
QStringList FirmTablesToDrop(const QString& prefix, bool* ok = nullptr);

struct TFirmDeletion {
    bool rowDeleted = false;
    QStringList dropped;
    QStringList failures;
};
// Drops FirmTablesToDrop, then deletes the firm's `firmy` row and appends the deletion's log row to
// its `logfirmy`. A failing DROP does not stop the other drops, but keeps the row (rowDeleted
// false), so that deleting the firm again drops what is left; a failing log row is let pass.
TFirmDeletion DeleteFirmWithData(const QString& id, const QString& alias);

// Removes only the firm's `firmy` row; its tables stay.
bool RemoveFirmEntry(const QString& id);

// The ID of the log row of a deleted firm.
constexpr int DeletedFirmLogId = 9567943;

}  // namespace trovela
