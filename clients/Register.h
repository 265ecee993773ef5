#pragma once
// The clients folder's screens as the rest of the program reaches them.

namespace trovela {

// Registers every form of the folder with the form factory. Run once at start-up; safe to run
// again.
void RegisterClientScreens();

// The parts of it: the full client card, and the short card with the lists and pickers.
void RegisterClientCardScreens();
void RegisterClientListScreens();
// Contact persons, sub-accounts, address labels and tenders.
void RegisterContactScreens();
// Contact reports, plans, reminders, client needs, the service desk and the work log.
void RegisterCrmScreens();

}  // namespace trovela
