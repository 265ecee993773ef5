/*
 * Connects the sales list screens and their printing to the rest of the program.
 * RegisterSalesListScreens also runs both install steps, so a caller needs no separate call for
 * the print dialog.
 */
#include "sales/lists/Register.h"

#include <QDate>

#include "printing/builders/SalesRegisterPrints.h"
#include "printing/builders/TFfaktPDru.h"
#include "sales/lists/SalesRegisterOps.h"
#include "sales/lists/TFfaktury.h"
#include "sales/lists/TFfaktRoz.h"
#include "sales/lists/TFfakturyMar.h"
#include "sales/lists/TFfakturyN.h"
#include "shell/FormFactory.h"

namespace trovela {

void RegisterSalesListScreens() {
    RegisterForm<TFfaktury>();
    RegisterForm<TFfakturyN>();
    RegisterForm<TFfakturyMar>();
    RegisterForm<TFfaktRoz>();
    RegisterForm<TFfaktRozAdd>();
    InstallSalesRegisterPrints();
    InstallInvoiceReceiptOfPrintDialog();
}

void InstallInvoiceReceiptOfPrintDialog() {
    // Translates the result of ReceiptFromInvoice into the dialog's output arguments. They are
    // filled on failure too, so the dialog must go by the returned flag.
    TFfaktPDru::IssueReceipt = [](const QString& invoiceId, const QString& receiptRegister,
                                  const QDate& date, QString& receiptId, QString& receiptNumber,
                                  QString& error) {
        const TSalesOpResult r = ReceiptFromInvoice(invoiceId, receiptRegister, date);
        receiptId = r.ID;
        receiptNumber = r.NrR;
        error = r.error;
        return r.ok;
    };
}

}  // namespace trovela
