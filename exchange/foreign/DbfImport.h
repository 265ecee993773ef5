#pragma once
// The dBase files of another, DOS-era invoicing program (Faktury-Biuro): clients (BANKADR.DBF),
// goods (MAG.DBF), services (USL.DBF) and per year sales invoices (FINDrr.DBF), purchases
// (ZAKINrr.DBF), sales lines (FAKTVrr.DBF) and purchase lines (ZAKrr.DBF).
//
// The file is read directly (no data source, the path names the file and nothing else), its
// texts recoded from the DOS code page the user picks; records marked deleted are left out.
// A file is checked whole first (every column the import reads must be there; every value must
// fit), then written in one transaction. A rerun updates by key: clients by their number in the
// other program, goods by their index, services by their name among the services, invoices by
// their number in the register "FV", purchases by their number, lines by their document and
// their place in it. A rerun never changes the stock of a card, and never gives a client a new
// alias when the one it has is still its own.
#include <QString>
#include <QStringList>

#include "exchange/foreign/ForeignSource.h"
#include "exchange/import/CardImport.h"

namespace trovela {

enum class DbfKind { Clients, Goods, Services, Invoices, Purchases, SalesLines, PurchaseLines };

// The columns the import of the kind reads.
QStringList DbfColumns(DbfKind kind);

CardImportOutcome ImportDbfTable(DbfKind kind, const ForeignTable& table,
                                 const ForeignProgress& progress = {});
CardImportOutcome ImportDbfFile(DbfKind kind, const QString& path, DosCodePage codePage,
                                const ForeignProgress& progress = {});

// A date of the file as "yyyyMMdd" ("2009-05-14", "20090514" and "14.05.2009" alike).
QString DbfDateText(const QString& text);

}  // namespace trovela
