#pragma once
// The customer-relations database: its companies, contact persons, visits, tenders and tender
// packages copied into the firm's klienci, osoby, wizyty, przet and przetpak. The database is
// reached on the second connection: through the ODBC data source the user names, or (in the
// tests) any database holding the same tables. Rows marked cancelled in the source are left out;
// every other row is written under its source key, so a rerun updates the rows of the earlier
// run. Each import is checked whole and written in one transaction.
//
// Also the SQL Server connection of another program (WAPRO), built without a registered data
// source from the server and database names the user types.
#include <QString>

#include "exchange/foreign/ForeignSource.h"
#include "exchange/import/CardImport.h"

namespace trovela {

enum class CrmKind { Companies, Persons, Visits, Tenders, TenderPackages };

// The data source account (section INSTALACJA of Param.ini): CRMUZ, default "sa", and CRMHASL,
// default empty, the password kept in the encrypted form of core/Secrets.h.
QString CrmUser();
QString CrmPassword();
bool SetCrmPassword(const QString& password);

// A data source name as the user may type it: letters, digits, blank, "_", "-", "."; nothing
// that could add a setting to the connection.
bool IsPlainSourceName(const QString& name);

// The connection to the data source `dsn` on the second connection, with the account above.
// False with the reason (also for a name that is no plain name).
bool OpenCrmSource(const QString& dsn, QString* error);

// The source table of the kind and the target table.
QString CrmSourceTable(CrmKind kind);
QString CrmTargetTable(CrmKind kind);

// Reads the kind's rows of the second connection (cancelled rows left out) and writes them.
CardImportOutcome ImportCrmTable(CrmKind kind, const ForeignProgress& progress = {});

// Removes every row of the firm's client (klienci) or person (osoby) table in one statement,
// after the question that names how many rows go; it needs the level-3 right on clients.
// Answers false (with the reason in *error, empty when the user said no) when nothing was removed.
bool ClearCrmTable(const QString& table, QString* error);

// The SQL Server connection of the WAPRO program: server and database names as typed, the login
// and the password as given; ConnectionSettings ready for the second connection, or false with
// the reason. The ODBC driver's name is the setting WPSTEROWNIK (default "FreeTDS").
bool WaproConnection(const QString& server, const QString& database, const QString& user,
                     const QString& password, ConnectionSettings* settings, QString* error);
// The login offered by the window: setting WPUZ (default "sa").
QString WaproUser();

}  // namespace trovela
