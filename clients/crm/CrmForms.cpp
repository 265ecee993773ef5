/*
 * Looks up a client, or the persons of a client, by identifier or, when that is empty, by alias,
 * shows the shared picker and keeps checkable lists. FillTickList builds the items and the other
 * list helpers walk them in list order, so the tick state lives in the items alone. A query that
 * fails gives the same empty result as one that finds nothing.
 */
#include "clients/crm/CrmForms.h"

#include <QListWidget>

#include "clients/ClientRecord.h"
#include "core/Db.h"
#include "core/Ui.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {

TCrmClient LoadCrmClient(const QString& id, const QString& alias) {
    TCrmClient c;
    // Without either key there is nothing to look for, so the record goes back with found still
    // false.
    if (id.isEmpty() && alias.isEmpty()) return c;
    TDataSet ds;
    // An identifier decides alone and the alias is then ignored. In the alias branch the IS NULL
    // test is needed because in SQL NULL <> 'T' is not true, and clients without a flag would drop
    // out.
    const QString where = id.isEmpty() ? "Alias = ? AND (Anul <> 'T' OR Anul IS NULL)" : "ID = ?";
    if (!OpenQuery(ds,
                   "SELECT ID, Alias, Nazw, Nazw2, Mias, Ulic, KodP, T1, Mail, Datnw, Ceg FROM " +
                       Tab("klienci") + " WHERE " + where,
                   {id.isEmpty() ? alias : id}) ||
        ds.Eof())
        return c;
    c.found = true;
    c.ID = ds.Str("ID");
    c.Alias = ds.Str("Alias");
    c.Nazw = ds.Str("Nazw");
    c.Nazw2 = ds.Str("Nazw2");
    c.Mias = ds.Str("Mias");
    c.Ulic = ds.Str("Ulic");
    c.KodP = ds.Str("KodP");
    c.T1 = ds.Str("T1");
    c.Mail = ds.Str("Mail");
    c.Datnw = ds.Str("Datnw");
    c.Ceg = ds.Str("Ceg");
    return c;
}

bool PickCrmClient() {
    QDialog* picker = EnsureFKliNW();
    if (!picker) {
        ShowNotice(NotAvailableText("TFKliNW"));
        return false;
    }
    // Accepting the dialog is not enough: ChosenClientID must also be filled, as callers read the
    // choice from there.
    return ShowModal(picker) == QDialog::Accepted && !ChosenClientID.isEmpty();
}

QStringList CrmClientPersons(const QString& clientId, const QString& alias) {
    QStringList out;
    if (clientId.isEmpty() && alias.isEmpty()) return out;
    TDataSet ds;
    const QString column = clientId.isEmpty() ? "Alias" : "IDk";
    if (!OpenQuery(ds,
                   "SELECT Nazw, Imie FROM " + Tab("osoby") + " WHERE " + column +
                       " = ? AND (Anul <> 'T' OR Anul IS NULL) ORDER BY Nazw, ID",
                   {clientId.isEmpty() ? alias : clientId}))
        return out;
    for (; !ds.Eof(); ds.Next()) out << ds.Str("Nazw") + " " + ds.Str("Imie");
    return out;
}

void FillTickList(QListWidget* list, const QStringList& items, const QStringList& ticked) {
    // Setting flags and check states would emit itemChanged for each item while the list is half
    // built. The blocker holds the signals back until the function ends.
    const QSignalBlocker block(list);
    list->clear();
    for (const QString& s : items) {
        auto* item = new QListWidgetItem(s, list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(ticked.contains(s) ? Qt::Checked : Qt::Unchecked);
    }
}

QStringList TickedItems(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked) out << list->item(i)->text();
    return out;
}

QStringList AllItems(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

void TickAll(QListWidget* list, bool ticked) {
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

QStringList DictionaryNames(const QString& kind) {
    QStringList out;
    if (!dane) return out;
    // Pole is trimmed before the comparison but kind is not, so kind has to come without padding.
    for (const DictionaryEntry& e : dane->LV)
        if (e.Pole.trimmed() == kind) out << e.Nazw;
    return out;
}

}  // namespace trovela
