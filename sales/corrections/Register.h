#pragma once
// The correction screens as the rest of the program reaches them.

namespace trovela {

// Registers the correction editor with the form factory; the dispatcher's correction codes open
// it from then on. Run once at start-up; safe to run again.
void RegisterCorrectionScreens();

}  // namespace trovela
