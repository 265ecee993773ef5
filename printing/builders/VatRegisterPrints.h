#pragma once
// The printouts of the smaller VAT registers (export sales, farmer VAT RR invoices, margin-scheme
// sales, purchases in a currency) and the four sales summaries that the registers, the ledger and
// the analyses fill from their own rows (the lump-sum summary, the daily sales, the daily sales
// by item and the daily summary of undocumented sales).
//
// A register printout is handed the SELECT its screen read (with its bound values) and reads it
// again: what it prints are the documents' stored columns. A summary is handed tagged rows and a
// tagged summary text and prints them as they are.
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace trovela {

// One register statement: its text and its bound values.
struct TRegisterSql {
    QString sql;
    QVariantList params;
};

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

// The rows of a register printout as it prints them (for its tests and for the spreadsheet of the
// same figures): the tagged records and the report's values (sums, heading, period).
struct TRegisterPrintout {
    QStringList lines;
    QStringList values;  // "name=value" pairs of the report's values, in a fixed order
    QString Value(const QString& name) const;
};
bool ComputeExportSalesRegister(const TRegisterSql& q, const QString& period, TRegisterPrintout& out);
bool ComputeFarmerInvoiceRegister(const TRegisterSql& invoices, const TRegisterSql& stockDocs,
                                  const QString& period, TRegisterPrintout& out);
bool ComputeMarginRegister(const TRegisterSql& q, const QString& period, TRegisterPrintout& out);

}  // namespace trovela
