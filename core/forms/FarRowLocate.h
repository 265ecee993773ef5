#pragma once
// A list window's reload keeps its current row by its ID. A row far down is never sought by reading
// the list up to it: by default the page around its old place is read; a list that can count the
// rows before a far row (an ordered list, ShowOrderedRow) finds it exactly through its locator.
#include <QString>
#include <functional>

namespace trovela {

class TListWindow;

// The window's Refresh finds a far current row through the function: the row of the ID in the list
// as loaded now, found by seeks; -1 when the list does not hold it. An empty function unsets it.
void SetFarRowLocator(TListWindow* window, std::function<int(const QString& id)> locate);

}  // namespace trovela
