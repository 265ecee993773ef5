#pragma once
// Customer relations records: contact reports (`bok` rows whose Ro begins with "w"), plan
// entries (`plmc`), reminders (`kom`), client needs (`ewid` rows "potrzeba"), service-desk cases
// (`bok` rows "b" with their message in `kom`) and the work log (`PracSpec`, activities in
// `defs`). Every save that writes several rows runs in one transaction.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace trovela {

struct TCrmOutcome {
    bool ok = false;
    QString id;
    QString error;
};

// ---- Contact reports ---------------------------------------------------------------------------

struct TContact {
    QString ClientID;  // empty: the client is looked up by Alias
    QString Alias, Nazw, Mias, Ulic, KodP;
    QString Data;  // day of the contact, yyyyMMdd
    int Kind = 0;  // 0 visit, 1 telephone, 2 e-mail, 3 service
    QString Opis, Rea;
    bool NextContact = false;
    QString NextDate;  // yyyyMMdd
    QStringList Persons, Activities, Producers, Products;
    QString Target, Area, PlanID;
    bool JointVisit = false;
};

// The `Ro` of a kind and the kind of a stored `Ro`.
QString ContactKindCode(int kind);
int ContactKindOf(const QString& ro);
// Items joined as the record keeps them: each followed by ";".
QString JoinParts(const QStringList& parts);
QStringList SplitParts(const QString& stored);

// New contact (isNew) with the ID given, or a change of the stored one. Writes the contact, the
// plan entry of the next contact (when ticked and the client has none that day), links the
// reported plan entry, and sets the client's last contact (never moving it back) and next
// contact day. The client identifier is taken from the alias when none is given.
TCrmOutcome SaveContact(const TContact& c, const QString& contactId, bool isNew);
// A coordinator opening a contact stamps today into an empty Datc.
void StampContactCheck(const QString& contactId, const QDate& today);
// Cancels the contact and the general records made from it.
bool CancelContact(const QString& contactId);

struct TContactFilter {
    QDate From, To;
    QString Rep, Target, Town, Activity, Producer, Product;
    int SearchColumn = 0;  // 0 Data, 1 Mias, 2 Ulic, 3 Alias, 4 Oss, 5 UZ
    QString SearchText;
    int UserLevel = 0;
    QString UserAlias;
};
// The contacts list's SELECT and its bound values.
QString ContactListSelect(const TContactFilter& f, QVariantList& params);
// "dd/MM/yyyy" cut from a stored yyyyMMdd (zeros for a short value).
QString ContactListDate(const QString& stored);

// ---- Plan entries ------------------------------------------------------------------------------

struct TPlanEntry {
    QString ClientID, Alias, Nazw, KodP, Mias, Ulic;
    QString Date;  // yyyyMMdd
    QString Hour;  // HHmm or empty
    QString Typ = "w";
    QStringList Persons;
    QString Goal;
};
// Writes the entry (a new one when no row has the ID) and the client's next planned day.
TCrmOutcome SavePlan(const TPlanEntry& p, const QString& planId);
// Marks the entry removed, deletes it when never exchanged, and sets the client's next planned
// day to the earliest of its remaining live entries from today on (empty when none).
bool RemovePlan(const QString& planId, const QDate& today);

// ---- Reminders ---------------------------------------------------------------------------------

// The text of a reminder from the memo: the first line in bold, an important one in red.
QString ReminderText(const QString& memo, bool important);
// The text as the records keep it: a null text as "", every character as typed (quotes too; the
// values are bound, never pasted into SQL).
QString NonNull(const QString& s);

struct TReminder {
    QString DatO;  // yyyyMMddHHmm
    QString Tekst, Opis, Alias, AlO;
    QString Wazn;  // "W", "N" or empty
    QString DatN;  // empty: now
};
// Appends (no row with the ID, or an empty ID: a new ID with the prefix) or changes a reminder.
TCrmOutcome SaveReminder(const TReminder& r, const QString& id, const QString& newIdPrefix);
// The entry point of other subsystems: a reminder due at the moment for the current user only.
TCrmOutcome AddReminderRecord(const QString& due, const QString& text, const QString& alias);
// One reminder: deleted for good when never exchanged, else marked cancelled.
bool DeleteReminderRecord(const QString& id);
// Every reminder of the firm: the never exchanged deleted, the others marked cancelled.
bool DeleteAllReminderRecords();
// Adds a saved reminder to the session's due cache, kept in order of the due moment.
void CacheReminder(const QString& id, const TReminder& r);

// ---- Client needs ------------------------------------------------------------------------------

struct TNeed {
    QString ClientID, Alias;
    QString Data;  // yyyyMMdd
    QString Need, Opis, Phone, Mail, Town, Address, Area;
    int Status = -1;  // N4
    int State = 0;    // N1
    QString Co = "K";
    bool Important = false;
    QString IDo;
};
TCrmOutcome SaveNeed(const TNeed& n, const QString& needId, bool isNew);
bool DeleteNeed(const QString& needId);

struct TNeedFilter {
    bool InProgress = true, Success = false, Failure = false;
    QString Client, Need, Operator;
    int SearchColumn = 0;  // 0 Data, 1 IDp, 2 Str4, 3 Str1, 4 IDzzs
    QString SearchText;
    bool FromStart = true;
};
QString NeedListSelect(const TNeedFilter& f, QVariantList& params);
// Whole days between today and the stored day, without sign; "" for a malformed day.
QString NeedDays(const QString& stored, const QDate& today);

// ---- Service desk ------------------------------------------------------------------------------

// The hour digits of a typed "Godzina": "7:5" is 0705, "14:30" 1430, empty 0000; anything that
// is no hour gives 0600.
QString DeskHourDigits(const QString& typed);

struct TDeskCase {
    QString Alias, Tem, Text, Todo;
    QString Due;   // yyyyMMdd
    QString Hour;  // as typed
    bool Important = false;
    QString Addressee;  // "-->" entries: everybody
};
// Writes the case row (`bok`, Ro "b") and its message (`kom`) under one ID.
TCrmOutcome SaveDeskCase(const TDeskCase& c, const QString& id);
bool DeleteDeskCase(const QString& id);

// ---- Work log ----------------------------------------------------------------------------------

// The checks of an activity: the hint text or empty.
QString ActivityHint(const QString& name, double price);
TCrmOutcome SaveActivity(const QString& name, double price, double units);

struct TWorkPosition {
    QString Data, Kto, Praca;
    double Cena = 0, Ile = 0, Jedn = 0;
};
QString WorkPositionHint(const TWorkPosition& p);
TCrmOutcome SaveWorkPosition(const TWorkPosition& p);
bool DeleteWorkPosition(const QString& id);
QString WorkListSelect(const QString& worker, const QString& activity, const QDate& from,
                       const QDate& to, int order, const QString& search, QVariantList& params);
// Value (Cena × ile) and units (Jedn × ile) of every listed position, each factor to 2 decimals
// and each position's product rounded to the grosz before it is added.
bool WorkTotals(const QString& select, const QVariantList& params, double& value, double& units);
QString ExportSettlement(const QString& select, const QVariantList& params, const QString& path);

// The contacts list's rows (its select) written to a workbook at path under the period's heading.
// opened is false when the list could not be read at all; error tells why the workbook was not
// written otherwise (a read that failed on a later row included: no file is left then).
struct TExportOutcome {
    bool opened = false;
    QString error;
};
TExportOutcome ExportContacts(const QString& select, const QVariantList& params,
                              const QString& path, const QDate& from, const QDate& to);

}  // namespace trovela
