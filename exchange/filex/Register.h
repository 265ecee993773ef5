#pragma once
// The file exchange screens as the rest of the program reaches them.

namespace trovela {

// Registers the data-exchange panel, the file exchange window and the accounting-office export
// with the form factory (the dispatcher's codes WYMD, WYMDAPL and EXFASYMF open them from then
// on). Safe to run again.
void RegisterFileExchangeScreens();

}  // namespace trovela
