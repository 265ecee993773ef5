#pragma once
// The sales editor's screens as the rest of the program reaches them.

namespace trovela {

// Registers the sales document editor with the form factory; the dispatcher's codes of the
// sales kinds open it from then on. Run once at start-up; safe to run again.
void RegisterSalesEditorScreens();

}  // namespace trovela
