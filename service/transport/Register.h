#pragma once
// The transport order screens as the rest of the program reaches them.

namespace trovela {

// Registers the transport order editor, its list and the list's dialogs with the form factory
// (the dispatcher's codes ZLECTRANS and VZLECTRANS open them from then on). Safe to run again.
void RegisterTransportScreens();

}  // namespace trovela
