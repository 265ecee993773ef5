#pragma once
// Virtual sub-accounts for bulk payments: the 26-digit account number a bank lets the firm hand
// each client under one collecting account, the client list of the sub-accounts window, and the
// creation of sub-accounts for one client or for every listed client in one statement.
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "database/Schema.h"

namespace trovela {

// The collecting-account prefixes of the firm's bank accounts: the first 14 characters (after
// trimming) of each account whose characters 3 to 6 are "2030", in the given order. Accounts are
// compared as stored: one written with blanks between the groups is not offered.
QStringList CollectingAccountPrefixes(const QStringList& accounts);

// The sub-account of a client: NRB check digits, characters 3 to 14 of the prefix, "00000" and
// the 7-digit client number. "" when the prefix is not 14 characters with digits at 3 to 14 or
// the client number is not 7 digits.
QString VirtualSubAccount(const QString& prefix, const QString& clientNumber);

// The account as the grid shows it: the client's part in red when the account is a sub-account
// of the prefix, otherwise as stored (HTML-escaped).
QString SubAccountDisplay(const QString& account, const QString& prefix);

// The filters of the sub-accounts window. A combo text beginning with "-->" filters nothing; an
// empty agent or area selects clients without one.
struct TSubAccountFilter {
    int tab = 0;  // 0 short name, 1 full name, 2 NIP, 3 sub-account
    QString search;
    bool searchFromStart = false;  // the field's search mode is "2"
    QString group = "-->Wszystkie", agent = "-->Wszyscy", area = "-->Wszystkie",
            town = "-->Wszystkie";
    QString keywords;
    bool withAccount = false, withoutAccount = false;
};
// The conditions after "WHERE Anul<>'T'" (each beginning with " AND "), values appended.
QString SubAccountConditions(const TSubAccountFilter& f, QVariantList& params);
// " ORDER BY ..." of the search tab, ending with the key.
QString SubAccountOrder(const TSubAccountFilter& f);

// The towns of the live clients, each once, in order (column Mias), down the towns' index.
TDistinctValues LiveClientTowns();

// The highest client number given so far: the greatest `ksk` that is a number, compared as a
// number, over every client row (cancelled ones included, so no number comes back); 0 for none,
// -1 when the query failed.
qint64 HighestClientNumber();

struct TSubAccountOutcome {
    int created = 0;
    int refused = 0;  // clients left without a sub-account: their number would exceed 7 digits
    QString error;    // a database refusal; nothing was written
    // The last account written, its 7-digit client number (for the card that asked for one).
    QString account, clientNumber;
};
// Creates the sub-accounts of the listed clients without an account (all matching the filter,
// or only the client onlyId), numbered in the grid's order after HighestClientNumber: one
// statement writes ksk, BankN, Bank and Akt of them all, in one transaction.
TSubAccountOutcome CreateSubAccounts(const TSubAccountFilter& f, const QString& prefix,
                                     const QString& bankName, const QString& onlyId = {});
// Empties BankN and Bank of the client (ksk stays); false when the client is gone.
bool RemoveSubAccount(const QString& clientId);

}  // namespace trovela
