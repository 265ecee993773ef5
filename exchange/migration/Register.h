#pragma once
// The migration wizard as the rest of the program reaches it.

namespace trovela {

// Registers the wizard with the form factory (the dispatcher's code IMPIV opens it from then
// on). Safe to run again.
void RegisterMigrationScreens();

}  // namespace trovela
