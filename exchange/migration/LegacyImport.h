#pragma once
// The imports of the older program's data into the open firm.
//
// Each table import reads the live rows (Anul<>'T') of one older table from the second
// connection (tag 2, opened and upgraded by LegacySource / LegacySchema) in pages by key, so that
// a table of any size is walked in bounded memory, and writes each row into the open firm's table
// on the main connection: found by its key it is updated, otherwise appended with the older key
// (links between rows keep working without translation). The whole table import is one
// transaction: a cancel or a failure leaves the open firm as it was before that import, and a
// second run updates by key what the first one wrote.
//
// How a row that cannot be written is treated depends on the table: left out (clients,
// dictionaries), reported and left out (goods, lines), or the end of the import (the others).
#include <QString>
#include <QStringList>
#include <functional>

namespace trovela {

enum class ImportOutcome { Done, Cancelled, Failed };

struct LegacyImportResult {
    ImportOutcome outcome = ImportOutcome::Done;
    int rows = 0;       // older rows read
    int written = 0;    // rows appended or updated
    int appended = 0;
    int skipped = 0;    // rows left out
    QStringList notices;  // the row failures reported (goods, lines)
    QStringList usersNeedingPassword;  // users whose older password cannot be carried over
    QString error;      // why the import failed
    bool ok() const { return outcome == ImportOutcome::Done; }
};

// Progress of a long step: rows done of the total; answering false cancels.
using LegacyProgress = std::function<bool(int done, int total)>;

// The names of the four price levels of the older program (defs CS1..CS4), read before the
// clients are imported.
struct LegacyPriceLevels {
    QString names[4];
};
LegacyPriceLevels ReadLegacyPriceLevels();

// The table imports, each named by the command of its link in the wizard.
LegacyImportResult ImportLegacyClients(const LegacyPriceLevels& levels,
                                       const LegacyProgress& progress = {});
LegacyImportResult ImportLegacyGoods(const LegacyProgress& progress = {});
LegacyImportResult ImportLegacyGroupTree(const LegacyProgress& progress = {});
LegacyImportResult ImportLegacyDictionaries(const LegacyProgress& progress = {});
LegacyImportResult ImportLegacyUsers(const LegacyProgress& progress = {});
LegacyImportResult ImportLegacyInvoices(const LegacyProgress& progress = {});
LegacyImportResult ImportLegacyInvoiceLines(const LegacyProgress& progress = {});
LegacyImportResult ImportLegacyWarehouseDocuments(const LegacyProgress& progress = {});
LegacyImportResult ImportLegacyPurchases(const LegacyProgress& progress = {});
// The definitions (CyklF) and then their lines (CyklFp), in one transaction.
LegacyImportResult ImportLegacyRecurringInvoices(const LegacyProgress& progress = {});
LegacyImportResult ImportLegacyTransfers(const LegacyProgress& progress = {});
// Each reservation becomes a warehouse document of kind BUF with its lines. A reservation
// imported before keeps its number; a new one takes the next free number of the register BUF in
// the year of its date.
LegacyImportResult ImportLegacyReservations(const LegacyProgress& progress = {});
// The offers (ofer) and their lines (oferspec), in one transaction.
LegacyImportResult ImportLegacyOffers(const LegacyProgress& progress = {});

// The client aliases of the open firm's document lines copied from their documents, and the
// receipts' client data refreshed from the client cards. Headers and clients are loaded once into
// hash maps; the lines are walked in pages and only the rows that change are written. One
// transaction.
LegacyImportResult RepairClientLinks(const LegacyProgress& progress = {});

// The older firm record into a firm of the current database (the firm named `chosenFirm` of the
// firm list). The chosen firm keeps its identifier and table prefix, so its tables stay its own;
// a firm that does not exist yet gets a new prefix made from the older alias that no other firm
// uses. The firm's tables are created and upgraded from their stored version, and it becomes the
// open firm. *message receives the notice to show.
bool ImportLegacyFirm(const QString& chosenFirm, QString* message);

// The stored password of an older user: the current program's hash of the older password where
// the older form is the password itself, else a hash nobody knows (the user gets a new password
// from the administrator; *carried false).
QString LegacyUserPassword(const QString& older, bool* carried);

}  // namespace trovela
