#pragma once
// The session's client list (Tdane::LVkont, the alias and tax id lists of AutoComplete) and goods
// lists (the code, name and catalogue lists of AutoComplete): LoadSession reads them after it
// returns, in the background on a connection of its own, so that the main window does not wait
// for them. Whatever reads them first waits for them here (busy cursor); Tdane's own readers and
// writers of the lists do.
namespace trovela {

class Tdane;

// Waits until the session's lists are read and takes them in; at once when nothing is pending.
void WaitForSessionLists(const Tdane& session);
// True while the lists of LoadSession are still being read.
bool SessionListsPending(const Tdane& session);

}  // namespace trovela
