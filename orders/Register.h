#pragma once

namespace trovela {

// Registers the offer and order screens with the form factory and installs their printouts.
void RegisterOrdersScreens();

}  // namespace trovela
