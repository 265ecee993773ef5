#pragma once
// What the customer relations screens share: the client looked up by identifier or alias, the
// client picker, the persons of a client and the tick lists.
#include <QString>
#include <QStringList>

class QListWidget;

namespace trovela {

struct TCrmClient {
    bool found = false;
    QString ID, Alias, Nazw, Nazw2, Mias, Ulic, KodP, T1, Mail, Datnw, Ceg;
};
// The live client with the identifier, or (identifier empty) with the alias.
TCrmClient LoadCrmClient(const QString& id, const QString& alias);
// Shows the client picker; true when a client was chosen (the chosen-client values hold it).
bool PickCrmClient();
// The live persons of the client (by identifier, or by alias), "Nazw imie", by surname.
QStringList CrmClientPersons(const QString& clientId, const QString& alias);

// Fills the tick list with the texts, unticked (ticked when in the ticked list).
void FillTickList(QListWidget* list, const QStringList& items, const QStringList& ticked = {});
QStringList TickedItems(const QListWidget* list);
QStringList AllItems(const QListWidget* list);
void TickAll(QListWidget* list, bool ticked = true);
// The names of the cached dictionary entries of the kind.
QStringList DictionaryNames(const QString& kind);

}  // namespace trovela
