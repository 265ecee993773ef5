#pragma once
// The online shop's screens as the rest of the program reaches them.

namespace trovela {

// Registers the shop exchange window (codes SI, SKLEPPS; the customer-orders list's reading of
// shop orders) and the two choosers (TOWARPS, TOWARPSK; the goods chooser) with the form factory.
void RegisterShopScreens();

}  // namespace trovela
