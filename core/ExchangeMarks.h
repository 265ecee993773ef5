#pragma once
// Change marks and high-water marks of the exchanges that carry a firm's rows to other databases:
// the mobile synchronisation, the replication with the central server and the online shop.
//
// A user's change sets the row's Akt to 'T'. Each exchange first spreads that mark into the three
// exchanges' own columns (AktS, AktR, AktK) and then reads and clears only its own one, so a row
// carried by one exchange is still carried by the others. A row that an exchange writes from its
// peer is marked for the other two exchanges, so they pass it on.
//
// The pull of an exchange keeps how far it has read its peer's table as the pair (Wers, key) of
// the peer's numbering in the table wymznaki, one row per peer and table, written in the same
// transaction as the rows it covers; it is never derived from the local Wers column, which
// several exchanges write. The local Wers stays 0 until the row is first exchanged (the deleting
// idiom removes such rows for good); only the synchronisation writes its session numbers into the
// company database's Wers, which the mobile copies read: replication and the shop set a local
// Wers only from 0 to 1.
#include <QString>
#include <QStringList>

#include "core/Db.h"

namespace trovela {

enum class ExchangeKind { Sync, Replication, Shop };

// "AktS", "AktR" or "AktK": the row's "changed, not yet carried" mark of that exchange.
QString ExchangeMarkColumn(ExchangeKind kind);
// The three columns in that order.
const QStringList& ExchangeMarkColumns();

// The tables some exchange carries (lower case); they are indexed on (Wers, key).
const QStringList& ExchangedTableNames();

// Moves the user's change mark of every row of Tab(table) on the tag's connection into the three
// exchanges' marks (Akt 'T' becomes 'N' with AktS, AktR and AktK 'T'), in one statement. A row
// being edited (Akt '$') keeps its mark. Answers false on a database error (LastExecError). The
// hint (" INDEXED BY" the table's index of the user's mark, see ChangeMarkIndexedBy) makes the
// statement read the marked rows alone whatever the table's statistics say.
bool SpreadChangeMarks(const QString& table, int tag = 0, const QString& hint = {});

// The values to set on a row that the exchange has just written from its peer: Akt and its own
// mark 'N', the other two exchanges' marks 'T'.
Row MarksOfReceivedRow(ExchangeKind kind);

// The condition "the row has a change the exchange has not carried": its own mark 'T', or a
// user's change not spread yet (Akt 'T').
QString PendingForExchange(ExchangeKind kind);

// How far an exchange has read one table of its peer. Peer names the exchange and its other side,
// e.g. "R" the central server, "S" the company database of a mobile copy, "K" the shop.
struct ExchangeMark {
    qint64 wers = 0;
    QString key;
    bool operator==(const ExchangeMark&) const = default;
};

// The stored mark, or (0, "") when there is none. Answers false only on a database error.
bool ReadExchangeMark(const QString& peer, const QString& table, ExchangeMark* mark, int tag = 0);
// Stores the mark (inserted or replaced); run it in the transaction that wrote the rows.
bool WriteExchangeMark(const QString& peer, const QString& table, const ExchangeMark& mark,
                       int tag = 0);
// Forgets the marks of the peer (of every table when table is empty), so its next pull reads the
// peer's whole table again.
bool ClearExchangeMarks(const QString& peer, const QString& table = {}, int tag = 0);

}  // namespace trovela
