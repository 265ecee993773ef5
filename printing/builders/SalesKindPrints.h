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
// The export invoice and the intra-community supply (frxFakEX), and its packing list with the
// weights (frxEXSpec).
bool PrepareExportInvoicePrint(TFPreview& preview, const QString& id);
bool PrepareExportSpecificationPrint(TFPreview& preview, const QString& id);
// The export invoice valued in PLN at its rate (frxFakEXU, kind EXWYC, or EXWYCVM for a margin
// invoice, without the VAT column). The lines take the invoice's rate. "Wyceń fakturę !" and
// nothing else when the invoice has no rate.
bool PrepareExportInvoiceInPlnPrint(TFPreview& preview, const QString& id);
// The VAT RR invoice of a purchase from a lump-sum farmer (frxFakRR), kept in `faktury` or, as
// issued from purchases, in `dok`.
bool PrepareFarmerInvoicePrint(TFPreview& preview, const QString& id);
bool PrepareFarmerInvoiceFromStockPrint(TFPreview& preview, const QString& id);

// A client's invoice statement (frxFakKontrah): the client's documents issued in the period
// ("yyyyMMdd", both included), chosen by ID or, without one, by alias, with the overdue, unpaid
// and paid ones as asked ("T"); no pro-forma or advance invoice. False after the notice "Brak
// dokumentów do wydrukowania" when none passes.
bool PrepareCustomerStatementPrint(TFPreview& preview, const QString& clientId,
                                   const QString& alias, const QString& overdue,
                                   const QString& unpaid, const QString& paid, const QString& from,
                                   const QString& to);
// The statement in the preview window, under the title and with the mail address given.
void PrintCustomerStatementOf(const QString& clientId, const QString& alias,
                              const QString& overdue, const QString& unpaid, const QString& paid,
                              const QString& from, const QString& to, const QString& title,
                              const QString& mailTo);
// The tax-free form of a traveller (a `dok` row of kind TF, its items the TFP rows linked by IDk)
// over the scanned form, or without it on a pre-printed blank.
bool PrepareTaxFreeFormPrint(TFPreview& preview, const QString& id, bool withoutBackground);
void PrintTaxFreeForm(const QString& id, bool withoutBackground);
// The commercial identification document of an invoice's meat and animal products (frxHDI).
bool PrepareHdiDocumentPrint(TFPreview& preview, const QString& id);

// Prepare, then show or print as the request says. Nothing happens for an unknown ID.
void PrintBill(const QString& id, const TPrintRequest& request);
void PrintReceipt(const QString& id, const TPrintRequest& request);
void PrintInternalInvoice(const QString& id, const TPrintRequest& request);
void PrintExportInvoice(const QString& id, const TPrintRequest& request);
void PrintExportSpecification(const QString& id, const TPrintRequest& request);
void PrintExportInvoiceInPln(const QString& id, const TPrintRequest& request);
void PrintFarmerInvoice(const QString& id, const TPrintRequest& request);
void PrintFarmerInvoiceFromStock(const QString& id, const TPrintRequest& request);
void PrintHdiDocument(const QString& id, const TPrintRequest& request);

// The preparing routine of a kind printed here (RAC, RMA, RZA, PAR, VWE, EXP, EXU, EXSPEC,
// VRR, EXWYC, EXWYCVM), or
// nullptr.
using TPrepareRoutine = bool (*)(TFPreview&, const QString&);
TPrepareRoutine SalesKindPreparer(const QString& kind);

// Installs the builders in PrintBuilders().salesDocument under their template names, and the
// client statement.
void InstallSalesKindPrints();

}  // namespace trovela
