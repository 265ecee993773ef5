#pragma once

namespace trovela {

// Registers the offer and order screens with the form factory (their printouts are installed by
// InstallOrderPrints, printing/builders/OrderPrints.h).
void RegisterOrdersScreens();

}  // namespace trovela
