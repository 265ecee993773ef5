#pragma once
// The goods and services list's query: the list window's filters (kind tab, group, inactive
// items, search mode and text) turned into one ordered, parameterised SELECT over the firm's
// goods, shared by the list and its benchmark; the quick locate of a row in a paged list; and the
// goods counter of the setting INFO.
#include <QString>
#include <QVariantList>

#include "core/forms/SqlRowModel.h"

namespace trovela {

// One ordered SELECT in parts, so that the locate and count queries reuse its condition.
using GoodsListSql = TOrderedList;

// The kind tabs of the list, in their order: "Wszystkie", "Towary", "Usługi", "Koszty", "Komis".
const QStringList& GoodsListTabs();
// The search modes of the search-field combo, in their order: "Kodu lub Nr katalog.", "Nazwy",
// "Nr katalogowego", "Grupy", "Producenta".
const QStringList& GoodsSearchModes();

struct GoodsListFilter {
    int searchMode = 1;     // index into GoodsSearchModes()
    bool fromStart = true;  // "Od początku pola": typing locates instead of filtering
    QString searchText;
    int tab = 0;                // index into GoodsListTabs()
    bool showInactive = false;  // "Pokaż NIEAKTYWNE"
    QString group;              // "" for every group
};

// The columns the list reads of a goods row.
const QString& GoodsListColumns();

// The sort column of a search mode: Kod, Nazw, Kat, Gr for modes 0-3; the producer mode keeps the
// order it finds (previous).
QString GoodsListOrderField(int searchMode, const QString& previous);
// The grid column marked as the sort column of a search mode (1, 2, 8, 9), -1 for the producer.
int GoodsListSortColumn(int searchMode);
// The fields a quick locate tries for the search mode, in order (mode 0: the code, then the
// catalogue number).
QStringList GoodsLocateFields(int searchMode);

// The list's SELECT: live rows of the tab's kind (every kind but "X" on "Wszystkie"), of the
// group when one is chosen, without inactive items on every tab but "Wszystkie" unless they are
// asked for, and, when the search does not locate from the start of the field, only rows whose
// search field contains the text (ignoring case; the producer mode filters on the producer).
GoodsListSql BuildGoodsListSql(const GoodsListFilter& filter,
                               const QString& previousOrder = "Nazw");

// The quick locate of a paged list: the row of the model whose field begins with the text
// (ignoring case), the first in the list's order. The rows already read are looked at first;
// otherwise one query finds the first matching row and one more its position, and the model reads
// on up to it in a single fetch. -1 when no row matches.
int LocateInList(TSqlRowModel& model, const GoodsListSql& list, const QString& field,
                 const QString& text);

// The row of the ID in the model, found and read up to in the same way; -1 when the list does not
// hold the row.
int LocateIdInList(TSqlRowModel& model, const GoodsListSql& list, const QString& id);

// Counts the live goods into GoodsCount and stores the count as the tag "itow" of the setting
// INFO, keeping its other tags as they are stored. Answers false on a database error.
bool StoreGoodsCount(int tag = 0);

}  // namespace trovela
