#pragma once
// The synchronisation's screens as the rest of the program reaches them.

namespace trovela {

// Registers the synchronisation window and its rules window with the form factory (the
// dispatcher's codes SYNC and SYNCDEF open them from then on). Safe to run again.
void RegisterSyncScreens();

}  // namespace trovela
