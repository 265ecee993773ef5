#pragma once
// The ledger, lump-sum register, accounting notes and farmer VAT RR invoice list as the rest of
// the program reaches them.

namespace trovela {

// Registers the screens with the form factory (the dispatcher's codes KPIR, RYCZ, RYCZDZ, NK and
// RR open them from then on). Safe to run again.
void RegisterLedgerScreens();

}  // namespace trovela
