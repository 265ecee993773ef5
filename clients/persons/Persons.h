#pragma once
// Contact persons (`osoby` rows): the values a person editor gathers, its save (the person row
// and, for a key person, the client's contact person, in one transaction) and the delete that
// keeps the rows already passed on by an exchange.
#include <QString>
#include <QVariantList>

namespace trovela {

struct TPerson {
    QString Alias, Nazw, Imie, T1, T2, Mail, Gr, Sta, Odd, Spe;
    QString Kat;  // "A", "B", "C"; empty: no box ticked (a change keeps the stored one)
    bool Dom = false;
    QString Opis, Ceg, OW, KodP, Mias, Ulic;
};

struct TPersonSaveOutcome {
    bool ok = false;
    QString id;
    QString error;  // "Nie znaleziono osoby" or the database's text
};

// New person (personId empty): a row with a new ID bound to clientId. Change: the row of
// personId; its client changes only when clientId is given and differs. A key person becomes the
// contact person (`osoba`) of the client clientId.
TPersonSaveOutcome SavePerson(const TPerson& p, const QString& personId, const QString& clientId);

// Removes the person: a row never exchanged (Wers 0) for good, another one marked cancelled.
bool DeletePerson(const QString& personId);

// The persons list's conditions after "WHERE Anul<>'T'" (combo texts beginning with "-->" filter
// nothing) and its order by sort mode (1 surname with the surname condition, 2 client, 3 town,
// 4 address, 5 position, 6 last contact).
QString PersonListConditions(const QString& client, const QString& agent, const QString& area,
                             int sortMode, const QString& surname, QVariantList& params);
QString PersonListOrder(int sortMode);

}  // namespace trovela
