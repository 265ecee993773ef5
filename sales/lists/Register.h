#pragma once

namespace trovela {

// Registers the sales list screens with the form factory.
void RegisterSalesListScreens();

}  // namespace trovela
