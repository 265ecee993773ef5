#pragma once
// Goods codes: the proposal of the next free all-digit code and the change of a code everywhere
// the code is stored.
#include <QString>

namespace trovela {

// The next free code of exactly `digits` digits (at least 1): the greatest live all-digit code of
// that length in `towary`, across all warehouses, plus one, left-padded with zeros ("0013" after
// "0012"); "0001" when there is none. Codes of other lengths and codes with any other character
// are not looked at. When the codes of that length are used up to all nines, the proposal goes on
// past them: one more than the greatest longer all-digit code, at least 1 followed by `digits`
// zeros ("10000" after "9999").
QString ProposeNextCode(int digits);

// Moves a changed goods code from `oldCode` to `newCode` in every table that stores the code of a
// goods item: document lines (`spec`), order lines (`zamsy`, `zamzy`), stocktaking lines
// (`inwent`), client price lists (`cenniki` lines; a header row keeps the list's name in `Kod` and
// is left alone), recipe and template lines (`ewid` rows "sklad" and "wzor", the code in `IDp`),
// feature ticks and values of the item (`opc`), and the `towary` rows of the code.
//
// Equal codes move nothing and answer true. Refuses, answering false with the reason in *error
// and changing nothing, when either code is empty or when another `towary` row already has
// `newCode` in `warehouse` (cancelled rows count too: the unique index on code and warehouse
// counts them).
//
// Warehouses: the document lines and the other tables follow the code whatever warehouse they
// name, since a code means one goods item; the `towary` rows of the old code in OTHER warehouses
// are renamed too, so that the item keeps one code in every warehouse. When one of those other
// warehouses already holds a row of `newCode`, that row is a different item and the whole
// change is refused, as for the card's own warehouse.
//
// Runs inside one Transaction (core/Db.h): called within the caller's transaction it joins it, so
// the caller's own row update and the rename are saved together or not at all; any failed
// statement answers false and dooms the transaction.
bool RenameGoodsCode(const QString& oldCode, const QString& newCode, const QString& warehouse,
                     QString* error);

}  // namespace trovela
