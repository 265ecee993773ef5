#pragma once
// Accounting notes: a `dok` row of kind "NK" by which the firm credits (`Wart`, "Uznanie") or
// debits (`Zap`, "Obciązenie") a client, with its companion `ewid` row of kind "NK". The record,
// the numbering per year (or month, UKREJZ "M") and per register when the purchases template
// REJESTRZ holds <REJ>, the neighbour checks of a typed number, the save in one transaction under
// the register's lock, the deletion and the notes list's query and sums.
#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>
#include <optional>

#include "core/Kontrol.h"

namespace trovela {

struct TAccountingNote {
    QString id;  // dok ID ("NK" key)
    QString rej;
    int nr = 0;
    QString rok, mc, nrr;  // year and month of the number, full number
    QString dwy;           // issue date "yyyyMMdd"
    QString idk, alias, nip, nipx, nazw, kodp, mias, ulic;
    double credit = 0;  // Wart
    double debit = 0;   // Zap
    QString wal, notk, inf, fp, tpl, bankN, bank, bankS;
    int dni = 0;
};

// The next number of the register for the date: the highest live note's number + 1 of the year
// (and month with UKREJZ "M"; of every register unless REJESTRZ holds <REJ>), NrR from REJESTRZ.
// Nr 0 when the query failed.
DocumentNumber NextNoteNumber(const QString& rej, const QDate& date);
// The full number the purchases template makes of it.
QString NoteFullNumber(const QString& rej, int nr, const QString& month, const QString& year);

// The note, or nothing (LastExecError "" when it does not exist).
std::optional<TAccountingNote> LoadAccountingNote(const QString& id);

// The neighbour check of the note's number before its save (asks the user): a later-numbered
// note dated before it or an earlier-numbered one dated after it asks whether to save all the
// same; the same number on another note of the register and period refuses with its notice.
// Answers whether the save may go on.
bool NoteNumberCheck(const TAccountingNote& n);
// The notice of a number another note of the register holds.
QString NoteDuplicateText(const QString& rej, int nr, const QString& year);

struct TNoteSave {
    bool ok = false;
    QString error;
    bool clientAdded = false;
};
// Saves the note in one transaction under the register's lock: the number checked again there
// (held meanwhile by another note: refused), a client card of kind "d" when no client row has the
// alias, the note row (the numbering columns only when `numbering`), a journal row for a change
// (`isNew` false), the companion row, and on a change of the number or date the companion rows'
// number and date. `loadedNumber` is the full number the note had when it was opened ("" for a
// new one).
TNoteSave SaveAccountingNote(TAccountingNote& n, bool isNew, bool numbering,
                             const QString& loadedNumber);

// Deletes the note (refused with "Nie masz uprawnień" for a restricted user): the note and its
// companion rows cancelled, those never exchanged removed; one transaction.
bool DeleteAccountingNote(const QString& id, QString* error = nullptr);

// ---- The notes list

struct TNoteFilter {
    QDate from, to;
    QString alias;
    int tab = 0;  // 0 "Data (rrrrmmdd) ", 1 "Nr Dok. ", 2 "Treść "
    QString search;
};
struct TNoteQuery {
    QString sql;
    QVariantList params;
};
// The live notes of the period (both ends included), of the alias when given; ordered by the tab
// (date or number descending; the text tab with a text adds "Inf contains it" and orders by Inf;
// without a text it keeps `previousOrder`).
TNoteQuery NoteListQuery(const TNoteFilter& f, QString* order);
// The period of a preset index ("Dzisiaj" ... "Od początku") for a day.
std::pair<QDate, QDate> NotePresetPeriod(int index, const QDate& today);

struct TNoteSums {
    QString currency;
    qint64 count = 0;
    double credit = 0, debit = 0, toPay = 0;
};
// The sums per currency of the list's query, the home currency's row first (also when no note
// has it), a note without a currency in a row of its own.
std::optional<QList<TNoteSums>> NoteSums(const TNoteQuery& q, const QString& homeCurrency);

}  // namespace trovela
