#pragma once
// The purchase screens as the rest of the program reaches them.

namespace trovela {

// Registers the purchase editor and its line editor with the form factory; the dispatcher's
// codes "NZAK" and "ZAK" open them from then on. Run once at start-up; safe to run again.
void RegisterPurchaseScreens();

}  // namespace trovela
