#pragma once
// The VAT registers' screens as the rest of the program reaches them.

namespace trovela {

// Registers the register windows with the form factory (the dispatcher's codes RS, RZK, REX, RRR,
// RVWE, RVM, RZI, RVZA, RVKO, TAXFREE, ARM and SN open them from then on). Safe to run again.
void RegisterVatRegisterScreens();

}  // namespace trovela
