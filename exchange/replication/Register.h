#pragma once
// The replication's screens as the rest of the program reaches them.

namespace trovela {

// Registers the exchange window with the form factory (the dispatcher's code WYMDA opens it
// from then on). Safe to run again.
void RegisterReplicationScreens();

}  // namespace trovela
