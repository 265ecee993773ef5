#pragma once
// Cash, bank and card reports (`rapkb`, channel "K", "B", "V"): the routines under the report
// editors and lists. A report covers a period of one register; its closing balance is the
// opening balance plus the receipts less the payouts, never stored.
#include <QString>

namespace trovela {

// The register kind of a channel's reports: "RK", "RB", "RV".
QString ReportRegisterKind(const QString& channel);

// Opening + receipts - payouts, each rounded to 2 decimals first.
double ReportClosingBalance(double sp, double wp, double wy);

// The report as the editor shows it.
struct ReportEntry {
    QString id;            // the report changed (empty for a new one)
    QString channel = "K";
    QString rej;
    int nr = 0;            // number shown
    QString dateFrom, dateTo;  // "yyyyMMdd"
    double sp = 0;         // opening balance
    QString wsk;           // bank: the statement number; cash: set by the save
    QString account;       // bank: Str1
};

struct ReportResult {
    bool ok = false;
    QString question;  // a new report whose number is not the next one: the question to ask
    QString notice, error;
    QString id, nrR;
    int nextNr = 0;
    explicit operator bool() const { return ok; }
};

// The next number of the register's reports in the year (and month, with monthly payment
// numbering) of the date, and its full form by the payment numbers' template.
struct ReportNumber {
    bool ok = false;  // false: the number could not be read (LastExecError)
    int nr = 0;
    QString nrR;
};
ReportNumber NextReportNumber(const QString& channel, const QString& rej, const QString& date,
                              int tag = 0);
QString FormatReportNumber(const QString& channel, const QString& rej, int nr,
                           const QString& date);

// The register's latest live report (by end date): what a new report carries on.
struct LastReport {
    bool found = false;
    QString id, nrR, dataK;
    double sp = 0, wp = 0, wy = 0;
};
LastReport LatestReport(const QString& channel, const QString& rej, int tag = 0);

// The cash in hand a cash payout of the day draws on: the closing balance of the latest cash
// report that began on or before the day; 0 when there is none (or the reports cannot be read,
// *failed then true).
double CashInHandOn(const QString& date, bool* failed = nullptr, int tag = 0);

// Saves a new report under the register's number lock. A number other than the next one is
// saved only with outOfSequence (answered: the question is in the result). A new cash report
// closes the register's open ones. Needs RightKA2.
ReportResult SaveNewReport(const ReportEntry& e, bool outOfSequence = false, int tag = 0);
// Saves the period and opening balance (bank: statement and account) of a report. Needs RightKA3.
ReportResult SaveChangedReport(const ReportEntry& e, int tag = 0);
// "Sumuj pozycje": recounts the report's receipts and payouts from the channel's payments of
// its period, binds those payments to it and releases its payments outside the period. The
// notice says what changed ("zmieniono wpłaty", "zmieniono wypłaty").
ReportResult CountReportPayments(const QString& reportId, int tag = 0);
// The register's first or next open cash report dated today with zero balances.
ReportResult StartNewCashReport(const QString& rej, int tag = 0);
// Removes a report (kept cancelled when exchanged); its payments keep their report number.
// Needs RightKA3.
ReportResult DeleteReport(const QString& reportId, int tag = 0);

}  // namespace trovela
