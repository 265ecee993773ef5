#pragma once
// The service order screens as the rest of the program reaches them.

namespace trovela {

// Registers the service order editor, its line dialog and the list with the form factory (the
// dispatcher's codes ZLEC and VZLEC open them from then on). Run once at start-up; safe to run
// again.
void RegisterServiceRepairScreens();

}  // namespace trovela
