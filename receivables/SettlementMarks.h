#pragma once
// The marks that let a refresh of the settlement balances count again only the clients whose
// documents or cards changed since the last count. Triggers on the sales documents, the purchases
// and the clients (made here when missing, on every engine) add a row to `rozznaki` for each key
// a write touches: side "S" the client name in upper case (UPPER(Alias)) of a sales document or
// client card, side "Z" the client ID of a purchase (IDk) or client card (a card's marks with
// Strona "SK", "ZK"). Every station's writes run the triggers, whatever program makes them. A
// side's state row keeps the day and the issue-date bound of its last count and the totals of
// its balances; a count reads both sides' marks, counts their keys again and removes exactly the
// marks it read (the marks written meanwhile stay for the next count). The clients' balance
// columns are watched too, each side's own: a balance written by anything but its side's count
// is counted again (and the side's totals summed anew), and a count marks nothing for the other
// side.
#include <QString>

namespace trovela {

// "S" (sales) or "Z" (purchases).
QString SettlementSide(bool suppliers);
// The id of the row that a count of the side adds while it writes the balances and removes before
// it commits: meanwhile its own writes mark no key of its side (they mark the other side's, whose
// overdue column they change too).
QString SettlementWritingId(bool suppliers);

// Sets ready when the marks can be trusted: the marks table is there with all its triggers.
// Missing triggers are made, after both sides' state rows are removed, so that the count that
// follows counts every client (the documents written while a trigger was missing carry no mark).
// Runs outside any transaction (a trigger is a schema change). Without the marks table (or on an
// engine without the triggers) ready stays false and the counts count every client each time.
// A trigger the connection may not make (a server user without the right) leaves ready false:
// the counts count every client. Answers false on any other database error (LastExecError).
bool EnsureSettlementMarks(bool* ready, int tag = 0);

}  // namespace trovela
