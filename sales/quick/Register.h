#pragma once
// The screens of the quick sales, registered with the form factory at start-up.

namespace trovela {

void RegisterSalesQuickScreens();

}  // namespace trovela
