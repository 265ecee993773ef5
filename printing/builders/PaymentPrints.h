#pragma once
// The printouts of payments: the cash voucher KP/KW (frxKPKW, the voucher twice on a page), the
// cash report (frxRapKas) and the card payments report (frxRapVISA), each read from `platn`.
#include <QString>

namespace trovela {

void PrintCashVoucherNow(const QString& id, bool preview);
// The report lists the channel's payments dated within the period, both days included.
void PrintCashReportNow(const QString& nrR, const QString& from, const QString& to, double sp,
                        bool preview);
void PrintCardReportNow(const QString& nrR, const QString& from, const QString& to, bool preview);

// Installs the builders in PrintBuilders() (start-up; safe to run again).
void InstallPaymentPrints();

}  // namespace trovela
