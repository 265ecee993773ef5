#pragma once
// The printouts of the sales kinds that are not ordinary VAT invoices: the bill of a seller
// outside VAT and the margin invoices (frxRachunek), the receipt (frxParagon), the internal
// invoice of an intra-community acquisition (frxFakWew) and the export invoices. Each builder reads the saved `faktury`
// header and its `spec` lines, fills its template in the preview window and shows or prints it.
#include <QString>

#include "printing/builders/SalesPrints.h"

namespace trovela {

class TFPreview;

// Fill the template and prepare the pages; false (nothing prepared) when there is no header.
bool PrepareBillPrint(TFPreview& preview, const QString& id);
bool PrepareReceiptPrint(TFPreview& preview, const QString& id);
bool PrepareInternalInvoicePrint(TFPreview& preview, const QString& id);
// The export invoice and the intra-community supply (frxFakEX), and its specification with the
// weights (frxEXSpec).
bool PrepareExportInvoicePrint(TFPreview& preview, const QString& id);
bool PrepareExportSpecificationPrint(TFPreview& preview, const QString& id);
// The VAT RR invoice of a purchase from a lump-sum farmer (frxFakRR), kept in `faktury` or, as
// issued from purchases, in `dok`.
bool PrepareFarmerInvoicePrint(TFPreview& preview, const QString& id);
bool PrepareFarmerInvoiceFromStockPrint(TFPreview& preview, const QString& id);

// Prepare, then show or print as the request says. Nothing happens for an unknown ID.
void PrintBill(const QString& id, const TPrintRequest& request);
void PrintReceipt(const QString& id, const TPrintRequest& request);
void PrintInternalInvoice(const QString& id, const TPrintRequest& request);
void PrintExportInvoice(const QString& id, const TPrintRequest& request);
void PrintExportSpecification(const QString& id, const TPrintRequest& request);
void PrintFarmerInvoice(const QString& id, const TPrintRequest& request);
void PrintFarmerInvoiceFromStock(const QString& id, const TPrintRequest& request);

// The preparing routine of a kind printed here (RAC, RMA, RZA, PAR, VWE, EXP, EXU, EXSPEC,
// VRR), or
// nullptr.
using TPrepareRoutine = bool (*)(TFPreview&, const QString&);
TPrepareRoutine SalesKindPreparer(const QString& kind);

// Installs the builders in PrintBuilders().salesDocument under their template names.
void InstallSalesKindPrints();

}  // namespace trovela
