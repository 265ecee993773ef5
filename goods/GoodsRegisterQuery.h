#pragma once
// The goods register's query: the register window's kind tab, filters (group, producer,
// warehouse, stock level, minimum and maximum stock, active items, up to three feature values)
// and search page turned into one ordered, parameterised SELECT over the firm's goods. Shared by
// the register window and its benchmark.
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "goods/GoodsListQuery.h"

namespace trovela {

// The kind tabs of the register, as the tab bar shows them.
const QStringList& GoodsRegisterTabs();
// The search pages: "Kod towaru  ", "Nazwa  " and the catalogue-number caption.
QStringList GoodsRegisterSearchPages(const QString& catalogueCaption);

struct GoodsRegisterFilter {
    int tab = 0;          // 0..7, as GoodsRegisterTabs()
    int searchPage = 0;   // 0 code, 1 name, 2 catalogue number
    int searchMode = 1;   // the page's digit of SZ: 1 locate, 2 begins with, 3 contains
    QString searchText;
    QString group, producer, warehouse;  // "" for every one
    bool stockOn = false;  // "Pokaż ze stanem"
    QString stockOperator = ">";  // ">", "=" or "<"
    int stockValue = 0;
    bool belowMinimum = false;  // "min."
    bool aboveMaximum = false;  // "max."
    bool activeOnly = true;     // "Tylko Aktywne"
    QStringList features;       // the chosen feature values, grid rows 1 to 3 in order
    QStringList featureNames;   // the features of those rows: a value counts for its own feature
};

// The order column of a search page: Kod, Nazw or Kat.
QString GoodsRegisterOrderField(int searchPage);
// The fields the quick locate tries on the page, in order (code page: Kod, Kat, KK).
QStringList GoodsRegisterLocateFields(int searchPage);

// The columns the register's list reads of a goods row: those its grid, its stock and kind marks,
// its detail pages and a chosen row's values show (the reports of the listed rows read every
// column by the list's conditions).
const QString& GoodsRegisterColumns();

// The register's SELECT (its columns, above), ordered by the page's column, then by ID.
GoodsListSql BuildGoodsRegisterSql(const GoodsRegisterFilter& filter);

}  // namespace trovela
