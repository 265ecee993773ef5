#pragma once
// The import and exchange screens as the rest of the program reaches them.

namespace trovela {

// Registers the card-file import window with its column mapping dialog and option dialogs, the
// invoice exchange export and import windows and the exchange card-file window with the form
// factory. Safe to run again.
void RegisterImportScreens();

}  // namespace trovela
