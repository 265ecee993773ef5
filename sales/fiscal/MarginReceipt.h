#pragma once
// The receipt of a margin invoice: a receipt document of two lines, the margin at the
// document's VAT rate and the rest of the invoice's value at 0 %, written in one transaction,
// linked back to the invoice (RejPAR), and printed or queued through the receipt printer.
#include <QDate>
#include <QString>

#include "sales/fiscal/ReceiptPrinter.h"

namespace trovela {

struct TMarginReceipt {
    QString invoiceId;
    QString receiptRegister;
    QDate issueDate;
    double marginGross = 0;
    QString rateLabel;  // VatLabelBasic, VatLabelPreferential, another "n%" rate or "0%"
    QString text;       // the first line's name
    bool fiscalize = false;
};

struct TMarginReceiptResult {
    bool written = false;
    QString receiptId, receiptNumber;
    QString error;         // why nothing was written
    TFiscalReceiptResult print;  // when fiscalize
};

// The VAT rate label of the invoice's lines (the first live line's), VatLabelBasic when none.
QString MarginInvoiceRate(const QString& invoiceId);
// The VAT of the margin at the rate label.
double MarginVat(double marginGross, const QString& rateLabel);

TMarginReceiptResult IssueMarginReceipt(const TMarginReceipt& r);

}  // namespace trovela

namespace trovela {

}  // namespace trovela
