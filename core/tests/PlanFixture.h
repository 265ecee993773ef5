#pragma once
// A firm with the spread of a working one, for the plan checks of the screens and saves: the
// servers read a small table whole rather than through an index, so the goods and clients are as
// many as a planner takes for a firm's, most lines link no receipt, goods issue or purchase, one operator
// saved nearly every row, and the register's year is a part of documents of seven years.
#include <QString>

namespace trovela::test {

// Fills the open firm (prefix "firma") in one transaction and gathers its statistics, failing the
// test fatally where a row is refused: 12000 goods "T.0".. (code PlanFirmCode), 20000 clients
// "K.0".. (alias "KLIENT0"..), 400 VAT invoices "F.0".. over 2020-2026 with 10 lines each, of the
// first 200 clients, 200 purchases "Z.0".. over 2020-2026 with no lines, 100 warehouse documents
// of March 2026, 200 cash payments of 10 March 2026, each paying one invoice.
void FillWorkingFirm();
// The statistics of the fill, gathered again (the rows of a server's database emptied back to
// them by the test kit are counted anew by the server).
void GatherWorkingFirmStatistics();

// The code of the fill's goods number g (from 0).
QString PlanFirmCode(int g);

}  // namespace trovela::test
