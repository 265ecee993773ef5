#pragma once
// The deposit register's screens as the rest of the program reaches them.

namespace trovela {

// Registers the register and its item editor with the form factory (the dispatcher's code DEP
// opens them from then on). Safe to run again.
void RegisterDepositScreens();

}  // namespace trovela
