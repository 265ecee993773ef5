#pragma once
// The fiscal printing as the rest of the program reaches it.

namespace trovela {

// Registers the receipt queue window with the form factory (and the dispatcher's code "KOLDF"
// that opens it) and installs the receipt printer as the print station's queue printer. Run once
// at start-up; safe to run again.
void RegisterFiscalScreens();

}  // namespace trovela
