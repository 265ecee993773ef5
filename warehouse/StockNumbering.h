#pragma once
// Running numbers of the warehouse and service documents kept in `dok` (and of the deposits kept
// in `ewid`): one next-number shape with a member per document family, the check of a number the
// user typed over (its neighbours in the register), and the locked save that numbers a document
// and writes it in one transaction.
//
// Every member goes through the shared numbering of core: the save takes the register's counter
// lock (SaveNumberedDocuments) and computes the member's number inside it, so two workstations
// never get the same number.
#include <QDate>
#include <QString>
#include <functional>

#include "core/Kontrol.h"

namespace trovela {

// One family of numbered documents.
struct TNumberingMember {
    QString name;          // "PW", "MM", "RW", "WZ", "KPL", "ZWZ", "KOM", "ZLEC", "ZLT", "INW", "DEP"
    QString typ;           // the `Typ` the sequence is limited to; "" any kind of the register
    bool byRegister = true;    // the sequence is per register
    bool countDrafts = true;   // drafts (Akt "$") take numbers too
    QString periodSetting;     // "UKREJ" or "UKREJZ": "M" restarts every month; "" always yearly
    bool withYear = true;      // false: one sequence without year (deposits)
    QString table = "dok";
};

// The member of the name ("PW", "MM", ...); an unknown name is numbered like "PW".
const TNumberingMember& NumberingMember(const QString& name);

// True when the member's period setting asks for monthly numbering.
bool MemberIsMonthly(const TNumberingMember& m);

// The next number of the member's sequence for the register and date: the highest `Nr` of the
// rows + 1, or 1 (a cancelled document keeps its number; drafts count as the member says); NrR
// formatted with the sales and warehouse template (the month left empty for a yearly-only
// member). Nr 0 when the query failed (LastExecError).
DocumentNumber MemberNextNumber(const TNumberingMember& m, const QString& rej, const QDate& date);
DocumentNumber MemberNextNumber(StatementRunner& run, const TNumberingMember& m,
                                const QString& rej, const QDate& date);

// The neighbour check of a number n the user may have typed: the documents numbered n + 1, n and
// n − 1 of the register and period (drafts left out when the member leaves them out, cancelled
// documents kept with their numbers and dates). A later neighbour dated before the date, or an
// earlier one dated after it, asks whether to save all the same; the same number on another
// document refuses with "Dokument z nr R/n/Y jest już zapisany". `detailedLaterText` gives the
// long later-date question of the orders. Answers whether the save may go on.
bool NumberSequenceCheck(const TNumberingMember& m, const QString& rej, int n, const QString& year,
                         const QString& month, const QString& dateText, const QString& ownId,
                         bool detailedLaterText = false);

// The consecutive-number question: when n differs from the next number, asks
// "Nr dokumentu nie jest numerem kolejnym czy zapisać z tym numerem ?..."; answers whether to go on.
bool ConsecutiveNumberQuestion(const TNumberingMember& m, const QString& rej, const QDate& date,
                               int n);

// Numbers one document of the member and runs the work that writes it, in one transaction under
// the register's counter lock. With typedNr above 0 the document keeps that number, unless another
// document of the register and period holds it already, a cancelled one too (then nothing is
// written and the error says so); otherwise it gets the member's next number.
NumberedSave SaveMemberNumbered(const TNumberingMember& m, const QString& rej, const QDate& date,
                                int typedNr,
                                const std::function<bool(const DocumentNumber&)>& work);

// The text of the duplicate-number notice.
QString DuplicateNumberText(const QString& rej, int n, const QString& year);

}  // namespace trovela
