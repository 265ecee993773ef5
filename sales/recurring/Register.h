#pragma once

namespace trovela {

// Registers the recurring-invoice screens and the pro-forma, reservation and export lists with
// the form factory.
void RegisterRecurringScreens();

}  // namespace trovela
