#pragma once

namespace trovela {

// Registers the sales list screens with the form factory.
void RegisterSalesListScreens();

// Gives the print dialog's "Fiskalizuj" the register's receipt of an invoice.
void InstallInvoiceReceiptOfPrintDialog();

}  // namespace trovela
