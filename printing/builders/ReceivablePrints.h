#pragma once
// The printouts of receivables: the compensation notice (frxKompensata, part A the information
// the firm sends, part B the confirmation the client returns), and the letters the demand and
// interest-note screens build: the payment demand (frxWezw) and the interest note (frxNoOds).
#include <QString>
#include <QStringList>

namespace trovela {

// The part "A" prints the information notice, any other text the confirmation (part B); the flag is not read. An unknown ID prints
// nothing.
void PrintCompensationNow(const QString& id, const QString& part, bool flag);

// The letters from their line records (tags nrfak, zdnia, tpl, wart, dozap, dni, ods, wal) and
// header record (dnia, kwota, nrr, ro, M1, M2, wal, wods, nazw, ul, mias, adrdo, bank, bankn,
// czyods). With preview the window opens; otherwise the counts are printed when not all 0.
void PrintPaymentDemandLetter(const QStringList& lines, const QString& header, int originals,
                              int copies, int duplicate, bool preview);
void PrintInterestNoteLetter(const QStringList& lines, const QString& header, int originals,
                             int copies, int duplicate, bool preview);

// One month of the revenue and expense ledger (frxKPIR): the live `ewid` rows of kind KPIR whose
// date begins with the first six characters ("yyyyMM") of the text, with the totals of its
// amount columns.
void PrintTaxLedgerNow(const QString& month);
// An accounting note (frxNK), a `dok` row: variant "o" prints "ORYGINAŁ", any other "KOPIA"; the
// flag is not read. An unknown ID prints nothing.
void PrintAccountingNoteNow(const QString& id, const QString& variant, bool flag);

// Installs the five in PrintBuilders() (start-up; safe to run again).
void InstallReceivablePrints();

}  // namespace trovela
