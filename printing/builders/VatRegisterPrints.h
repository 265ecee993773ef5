#pragma once
// The printouts of the smaller VAT registers (export sales, farmer VAT RR invoices, margin-scheme
// sales, purchases in a currency) and the four sales summaries that the registers, the ledger and
// the analyses fill from their own rows (the lump-sum summary, the daily sales, the daily sales
// by item and the daily summary of undocumented sales).
//
// A register printout is handed the SELECT its screen read (with its bound values) and reads it
// again: what it prints are the documents' stored columns. A summary is handed tagged rows and a
// tagged summary text and prints them as they are.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace trovela {

// One register statement: its text and its bound values.
struct TRegisterSql {
    QString sql;
    QVariantList params;
};

// The rows of a register printout as it prints them (for its tests and for the spreadsheet of the
// same figures): the tagged records and the report's values (sums, heading, period).
struct TRegisterPrintout {
    QStringList lines;
    QStringList values;  // "name=value" pairs of the report's values, in a fixed order
    QString Value(const QString& name) const;
};

// The domestic sales register as its screen worked the documents out of their lines (a period
// after the rate change that still holds lines at the old rates): frxRejSprz, one row per
// document with its gross value, net and VAT at the basic and preferential rates, the zero-rate
// and exempt nets, net and VAT at the other rate and at the old basic and preferential rates,
// the row's net and VAT, and the sums under them. The zero, exempt, other and old-rate columns
// print when asked for.
struct TSalesVatPrintRow {
    QString nrR, dwy, name, nip;  // dwy "yyyyMMdd"; name may hold the address after a "\r"
    double gross = 0;
    // Net and VAT basic, net and VAT preferential, net zero, net exempt, net and VAT other, net
    // and VAT old basic, net and VAT old preferential.
    double amounts[12] = {};
};
struct TSalesVatPrint {
    int kind = 0;  // the heading, as the kind mode of the sales register printout
    QString period;
    // The labels of the basic, preferential, other, old basic and old preferential rates.
    QString labels[5];
    bool showZero = true, showExempt = true, showOther = false, showOldBasic = false,
         showOldPreferential = false;
    QList<TSalesVatPrintRow> rows;
};
bool ComputeSalesVatRegister(const TSalesVatPrint& in, TRegisterPrintout& out);
void PrintSalesVatRegister(const TSalesVatPrint& in);

// The export sales register (frxRejSpEx, "Rejestr Sprzedaży Eksportowej"): number, sale date,
// buyer, value in the currency, currency, rate, value in the home currency and both sums. A
// document without a rate is valued at 1, as the register screen counts it. An empty statement
// prints nothing.
void PrintExportSalesRegister(const TRegisterSql& q, const QString& period);

// The farmer VAT RR invoice register (frxRejRR, "Rejestr faktur VAT RR"): the rows of the first
// statement (faktury) and then of the second (dok), gross N4+V4, net N4, VAT V4 and the sums.
// Nothing for an empty first statement.
void PrintFarmerInvoiceRegister(const TRegisterSql& invoices, const TRegisterSql& stockDocs,
                                const QString& period);

// The margin-scheme register (frxRejVM): sales value, purchase value, margin, VAT rate, VAT value
// and their sums. Nothing for an empty statement.
void PrintMarginRegister(const TRegisterSql& q, const QString& period);

// The register of purchases in a currency (frxRejZakImp) with its month.
void PrintImportPurchaseRegister(const TRegisterSql& q, const QString& month);

// The lump-sum sales summary (frxRycz, "Zestawienie sprzedaży"). Row tags dw, dwp, fak, w20,
// w17, w8, w5, w3, wa, pod; summary tags data, swa, spod. show: the preview, else printed at once.
void PrintSalesSummary(const QStringList& rows, const QString& summary, bool show);

// The daily sales (frxSpDz, "Sprzedaż dzienna"). Row tags dw, il, wn, wb; summary tags data, si,
// swn, swb.
void PrintDailySales(const QStringList& rows, const QString& summary, bool show);

// The daily sales by item (frxSpAsort). Row tags do, da, kod, na, il, cn, cb, wn, wb; summary tags
// data, swn, swb.
void PrintDailySalesByItem(const QStringList& rows, const QString& summary, bool show);

// The daily summary of undocumented sales (frxRyczDz). Summary tags data, rej, nr1, nr2, the
// documented sales p20 p17 p8 p5 p3 sp, the takings u20 u17 u8 u5 u3 su and the totals s20 s17
// s8 s5 s3 s (numbers with a decimal point); the total s is written in words. The rows are kept
// but not printed.
void PrintDailyUndocumentedSales(const QStringList& rows, const QString& summary, bool show);

// The livestock agency register (frxARM): one row per animal entry with the tags nr, co (sex or
// quantity), ido, rol, zak, nab and fak; the tab's title ("Bydło", "Trzoda").
void PrintLivestockRegister(const QStringList& rows, const QString& kind, bool cattle);

bool ComputeExportSalesRegister(const TRegisterSql& q, const QString& period, TRegisterPrintout& out);
bool ComputeFarmerInvoiceRegister(const TRegisterSql& invoices, const TRegisterSql& stockDocs,
                                  const QString& period, TRegisterPrintout& out);
bool ComputeMarginRegister(const TRegisterSql& q, const QString& period, TRegisterPrintout& out);

}  // namespace trovela
