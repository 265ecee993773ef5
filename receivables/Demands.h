#pragma once
// Payment demands and interest notes for a client's overdue sales documents, stored in `wind` as
// one header row (DoID "x") and one row per document; the interest of a document is the rate
// tables' period calculation of the landed calculator. No widgets: the editors TFwezwAdd and
// TFNOAdd and the lists TFwezw and TFno call these.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include "shell/Tdane.h"

namespace trovela {

// The live rates of both tables ("ODUS", "ODUM") read afresh, in the order the calculator's
// cache keeps them.
QList<DictionaryEntry> LoadInterestRateCache(int tag = 0);

// The table key of the interest combo: index 0 "ODUS" (Ustawowe), otherwise "ODUM" (Umowne).
QString RateKindOfIndex(int index);

struct DueDocument {
    QString id, nrR, alias, dwy, tpl, dpl, currency;
    QString nazw, nazw2, mias, ulic, kodp;  // the document's own buyer columns
    double wart = 0, zap = 0;
    int iWez = 0;
    int days = 0;          // days of delay up to the paid date or today
    double principal = 0;  // the amount the interest is computed on
    double interest = 0;
    bool ticked = true;
    double Remaining() const;  // R2(Wart) - R2(Zap)
};

// The client of a letter: the first live card with the alias.
struct LetterClient {
    QString id, alias, nazw, nazw2, mias, ulic, kodp, mail;
    bool correspondence = false;  // kAdr "T"
    QString kUlic, kKodP, kMias;
    bool found = false;
    QString CorrespondenceAddress() const;  // "" without a correspondence address
};
bool FindLetterClient(const QString& alias, LetterClient* out, int tag = 0);

// A demand's documents: the client's live sales documents with Wart above Zap, due before today
// (an empty due date too), none of "VZA", "PRO", "VWE", newest ID first; interest on the
// remaining amount from the due date to the paid date or today.
bool LoadDemandDocuments(const QString& alias, const QString& rateKind,
                         const QList<DictionaryEntry>& rates, const QDate& today,
                         QList<DueDocument>* out, int tag = 0);
// An interest note's documents: the client's live sales documents above 0 paid (or, without
// onlyPaid, still unpaid) after their due date, none of "VZA", "PRO", "VWE", "VRR", not already on
// a live interest note, with interest above 0. The principal is the full value of a document
// paid up to 0.01, else the remaining amount.
bool LoadInterestNoteDocuments(const QString& clientId, const QString& rateKind, bool onlyPaid,
                               const QList<DictionaryEntry>& rates, const QDate& today,
                               QList<DueDocument>* out, int tag = 0);

// The interest note principal of a document.
double NotePrincipal(double wart, double zap);

// The next number in the year: demands count the rows that are not interest notes, interest
// notes their own; a cancelled letter keeps its number.
int ProposeLetterNumber(bool note, const QString& year, int tag = 0);

// The sums of the ticked documents: remaining amounts (demand) or principals (note), interest.
// A letter is in one currency: ticked documents in several currencies are never added up (the
// sums stay 0 and Mixed() tells it; the letter is refused, one letter per currency).
struct LetterSums {
    double amount = 0, interest = 0;
    QString currency;        // of the ticked documents ("" when they are mixed)
    QStringList currencies;  // the ticked documents' currencies as met (an empty one is PLN)
    bool Mixed() const { return currencies.size() > 1; }
};
LetterSums SumTicked(const QList<DueDocument>& docs, bool note);
// The refusal of a letter whose ticked documents are in several currencies.
QString MixedCurrencyNotice(const LetterSums& s, bool note);

struct LetterEntry {
    bool note = false;
    int nr = 0;
    QString date;        // "yyyyMMdd"
    int grade = 1;       // demands: 0 reminder, 1 demand, 2 final demand
    bool showInterest = false;
    int rateIndex = 0;   // 0 statutory, 1 contractual
    QString bankName, bankAccount;
    LetterClient client;
    QList<DueDocument> docs;
};

struct LetterResult {
    bool ok = false;
    QString notice, error, id;
    explicit operator bool() const { return ok; }
};

// Writes the header and one row per ticked document in one transaction.
LetterResult SaveLetter(const LetterEntry& entry, int tag = 0);

// The records the preview fills the letter with: one line record per ticked document and the
// header record.
struct LetterRecords {
    QStringList lines;
    QString header;
};
// The stored default text of a group (Nazw4 of its default row), "" when there is none.
QString StoredDefaultText(const QString& group, int tag = 0);
// The fixed texts a demand prints when no default text is stored.
QString DefaultDemandRequestText();
QString DefaultDemandInformationText();

// The printout of an editor's letter as it stands (saved or not).
LetterRecords LetterPrintRecords(const LetterEntry& entry, int tag = 0);
// The printout of a stored letter rebuilt from `wind`; false (with the notice) when the header
// is gone.
bool StoredLetterRecords(const QString& id, bool note, LetterRecords* out, QString* mail,
                         QString* notice, int tag = 0);

// Marks the letter and its rows cancelled and removes those of them never exchanged, in one
// transaction.
bool DeleteLetter(const QString& id, int tag = 0);

}  // namespace trovela
