#pragma once
// The receivables screens as the rest of the program reaches them.

namespace trovela {

// Registers the compensation list and editor, the demand and interest note editors and lists,
// the settlements screens and the schedule of dues with the form factory. Run once at start-up;
// safe to run again.
void RegisterReceivableScreens();

}  // namespace trovela
