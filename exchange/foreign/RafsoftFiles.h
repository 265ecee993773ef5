#pragma once
// The files of another invoicing program (Rafsoft Faktura VAT): its price list "Cennik.dat"
// (records of 14 lines) into goods, its client list "firmy.lst" (";"-separated lines after a
// header) into clients, and one invoice "faktura.fkt" into a sales document header.
//
// Each file is read and checked whole before anything is written; the rows are written in one
// transaction. A rerun updates what the earlier run wrote: goods by their code, clients by their
// tax number (else their short name), the invoice by its printed number in the register "FV".
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "exchange/foreign/ForeignSource.h"
#include "exchange/foreign/RafsoftText.h"
#include "exchange/import/CardImport.h"

namespace trovela {

CardImportOutcome ImportRafsoftPriceList(const QByteArray& bytes,
                                         const ForeignProgress& progress = {});
CardImportOutcome ImportRafsoftClients(const QByteArray& bytes,
                                       const ForeignProgress& progress = {});
// The invoice: `inserted` 1 for a new header (numbered in "FV"), `updated` 1 for a rerun.
CardImportOutcome ImportRafsoftInvoice(const QByteArray& bytes);

}  // namespace trovela
