#pragma once
// The launcher windows of the desktop (analyses, documents to issue, database and import tools,
// the browse panel, the information zone) and the favourites choice, as the form factory makes
// them.

namespace trovela {

// Registers them with the form factory. Run once at start-up; safe to run again.
void RegisterDesktopScreens();

}  // namespace trovela
