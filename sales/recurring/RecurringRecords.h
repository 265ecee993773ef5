#pragma once
// Recurring invoice definitions: the rows of `fakturycyk` as plain records, the rules over them
// (period steps, end, recipients, prices, the definition's value) and the writes of the editor, the
// line dialog, the definitions list and the per-recipient changes.
//
// One table holds three kinds of rows, told apart by `Nr`: 0 the definition header (ID "FC…"),
// 1 a line of the definition (ID "PD…", IDk the header), 2 a recipient's own quantity and prices
// of one line (ID "PFC…", IDk the header, NrR the line, Alias the recipient).
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

namespace trovela {

struct TRecurringHeader {
    QString ID;
    QString Typ = "VAT";  // VAT, PRO, RAC, PAR
    QString Rej;
    QString NB = "N";
    QStringList recipients;  // client aliases and "<group>" entries
    int lineMode = 0;        // N0: 0 the same lines for all, 1 individual per recipient
    QString Dnext, Drozl;    // "yyyyMMdd"; Drozl empty: no end
    int Defni = 0;
    QString Fp;
    int Dni = 0;
    double Rab = 0;
    QString Bank, BankN;
    QString WSK;  // "" the firm's account, "SUB" the recipient's sub-account
    QString osWy, Notk;
    double Wart = 0;
    QString Dpl;
};

struct TRecurringLine {
    QString ID, IDk;
    QString Nazw;  // code
    QString Inf;   // text printed
    QString Gr;
    double qty = 0, net = 0, gross = 0;  // N0, N1, N2
    QString unit;      // Bank
    QString vatLabel;  // BankN
    QString pkwiu;     // BankS
    double rate = 0;   // V1
    int vatKind = 2;   // V2
    double cost = 0;   // N4
    QString changed;   // Dwy of the recipient's own row applied, "" for none
};

// ---- rules -----------------------------------------------------------------------------------

// The next issue date proposed from the date by the period code: 1 a week, 2 a month, 3 three
// months, 4 twelve months, 5 two months, 6 six months, anything else the same date. Month steps
// keep the day, clamped to the end of a shorter month.
QDate NextIssueDate(const QDate& from, int periodCode);
// The period texts of the editor and the issue dialog (index = code) and of the list (codes 1-4).
const QStringList& PeriodItems();
QString PeriodListText(int periodCode);

// A definition has ended when its end date is a full date that sorts before its next issue date.
bool DefinitionEnded(const QString& drozl, const QString& dnext);
// The days-left cell of the list: "" without a next date or once ended, else the whole days from
// today to the next date (negative when overdue).
QString DaysLeftText(const QString& dnext, const QString& drozl, const QDate& today);

// The recipients of `Inf`: the ";"-separated parts without empty ones, sorted as text.
QStringList SplitRecipients(const QString& inf);
// `Alias` and `Inf` of the recipients: one recipient alone in both; several: "(Lista klientów)"
// and the entries joined by ";".
void RecipientColumns(const QStringList& recipients, QString& alias, QString& inf);
inline const QString kRecipientList = QStringLiteral("(Lista klientów)");
bool IsGroupRecipient(const QString& entry);
QString GroupOfRecipient(const QString& entry);  // "<A>" -> "A"

// Net and gross unit price from the price entered for the basis ("N" net, else gross) at the
// rate, both to the sale-price places.
void PricesFromEntered(double entered, const QString& basis, double rate, double& net,
                       double& gross);
// The definition's totals over its lines: each line's part rounded to 2 places (quantity to 3,
// price to the sale-price places).
void DefinitionTotals(const QList<TRecurringLine>& lines, double& net, double& gross);

// The checks of the header save in their order: the hint and the control it points at.
struct TRecurringHint {
    QString text, control;
};
std::optional<TRecurringHint> CheckDefinitionHeader(int kindIndex, const QString& rej,
                                                    int recipientCount, const QString& fp);
// The checks of the line save.
std::optional<TRecurringHint> CheckDefinitionLine(const QString& name, double qty, double price,
                                                  const QString& unit, const QString& vatLabel);

// The definitions list: headers whose alias contains the client text, only those not ended when
// asked, due tomorrow (1), today (2) or before today (3); ordered by 0 next date, 1 last issue,
// 2 register, 3 client.
struct TDefinitionQuery {
    QString sql;
    QVariantList params;
};
TDefinitionQuery DefinitionListSql(const QString& client, bool activeOnly, int dueState,
                                   int order, const QDate& today);

// ---- reading -----------------------------------------------------------------------------------

// The header; false when it is not there or the read failed (*failed, LastExecError).
bool LoadDefinitionHeader(const QString& id, TRecurringHeader& h, bool* failed = nullptr);
// The live lines in ID order.
bool LoadDefinitionLines(const QString& definitionId, QList<TRecurringLine>& lines);
// One line (any state) by its ID.
bool LoadDefinitionLine(const QString& lineId, TRecurringLine& line);
// The lines in effect for a recipient: the live lines with the recipient's own quantity and
// prices laid over them (only for a definition with individual lines).
bool LoadRecipientLines(const QString& definitionId, int lineMode, const QString& recipient,
                        QList<TRecurringLine>& lines);

// ---- writing -----------------------------------------------------------------------------------

// The header row: a new one (isNew: Wart 0, Dpl empty, Nr 0, N0 the line mode, Wers 0, Anul "N")
// or the existing one (its N0 stays). Akt "T". False with LastExecError.
bool SaveDefinitionHeader(const TRecurringHeader& h, bool isNew);
// The line (new when no row has its ID: ID "PD…", Nr 1, IDk the definition) and the definition's
// value rewritten, in one transaction. The texts are stored as typed. Answers the
// line's ID, or "" with LastExecError.
QString SaveDefinitionLine(const TRecurringLine& line, const QString& definitionId);
// The line marked cancelled (removed for good when never exchanged) and the definition's value
// rewritten, in one transaction.
bool DeleteDefinitionLine(const QString& lineId, const QString& definitionId);
// `Wart` of the header := the gross total of its live lines.
bool RewriteDefinitionValue(const QString& definitionId);
// The header and every row of the definition removed for good.
bool DeleteDefinition(const QString& definitionId);
// Bank name and account of every header.
bool SwapDefinitionAccounts(const QString& bank, const QString& account);

// A change of one line for one recipient. rowKind 1: the grid row shows the line itself (a new
// recipient row is made from it); 2: it shows the recipient's own row (that row is edited).
struct TRecipientChange {
    QString rowId;
    int rowKind = 1;
    QString recipient;
    std::optional<double> qty;    // the new quantity, or
    std::optional<double> price;  // the new price of the definition's basis
    QString basis = "N";
    QString today;  // "yyyyMMdd"; empty: today
};
struct TRecipientChangeResult {
    bool ok = false;
    QString error;           // a refusal or the database's error
    QString rowId;           // the recipient's own row now shown
    double qty = 0, net = 0, gross = 0;
    explicit operator bool() const { return ok; }
};
inline const QString kNoRecipientText =
    QStringLiteral("Wybierz odbiorcę, dla którego zmienić pozycję");
// Writes the change: the recipient's row created or edited, unit prices to the sale-price places.
// Refused without a recipient; nothing written when the row named is gone (ok false, no error).
TRecipientChangeResult ChangeRecipientLine(const TRecipientChange& c);

}  // namespace trovela
