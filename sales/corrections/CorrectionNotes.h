#pragma once
// Correction notes: a note corrects the wording of an invoice. It has no lines and no amounts:
// one `dok` row of kind "NOK", numbered in a register of kind "NKO", naming the invoice (number
// and date) and the client, with the issuer, the buyer, the wrong and the correct text kept as
// tags of Notk.
#include <QDate>
#include <QString>

namespace trovela {

struct TCorrectionNote {
    QString ID, Rej;
    int Nr = 0;
    QString Rok, Mc, NrR, Dwy;
    QString IDk, Alias, NIP, NIPx, Nazw, Nazw2, KodP, Mias, Ulic;
    QString NrK, DwyK;
    QString issuer, buyer, wrongText, correctText;
};

// The four texts as stored: WYST, NAB, BYLO, JEST, as typed (quotes too); and read back.
QString NoteTexts(const TCorrectionNote& n);
void ReadNoteTexts(const QString& notk, TCorrectionNote& n);

// The next number of the register for the date: the highest Nr of the `dok` rows of the register
// (any kind; a cancelled note keeps its number) in the year (and month under monthly numbering)
// + 1; the number text by the sales template.
void ProposeNoteNumber(TCorrectionNote& n, const QDate& date);

bool LoadCorrectionNote(const QString& id, TCorrectionNote& n, bool* found = nullptr);

// The field a required value is missing from and the hint's text; empty when all are there.
struct TNoteCheck {
    QString field, text;
};
TNoteCheck CheckCorrectionNote(const TCorrectionNote& n);

// Writes the note in one transaction: a new note (or an edited one no longer stored) is appended
// with its number, refused when another note holds the number text (a cancelled one too: it
// keeps its number); an edited one keeps its register, number and date. "OK", the refusal, or the
// database's error.
QString SaveCorrectionNote(const TCorrectionNote& n, bool isNew);
QString NoteNumberTakenText(const QString& nrR);

// Deletes the note: the journal entry, marked cancelled and changed, removed for good when no
// exchange carried it. One transaction. "OK" or the database's error.
QString DeleteCorrectionNote(const QString& id, const QString& nrR);

// The list's statement: the live notes dated in the period (inclusive), of the client alias when
// given, in the order of the sort item (0 "Nr noty", 1 "Daty", 2 "Klienta", 3 "Nazwy klienta",
// 4 "Faktury").
QString CorrectionNotesSql(const QString& alias, int sortItem, QVariantList* params,
                           const QDate& from, const QDate& to);

}  // namespace trovela
