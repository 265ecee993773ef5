#pragma once
// The shell's own screens (settings, users, firms, update, printout set-up, reminders) as the
// rest of the program reaches them.

namespace trovela {

// Registers every screen of the shell with the form factory. Run once at start-up; safe to run
// again.
void RegisterShellScreens();

// The parts of it, one per group of screens.
void RegisterSettingsScreens();
void RegisterFirmAndUserScreens();
void RegisterUpdateAndPrintoutScreens();
void RegisterMaintenanceScreens();

}  // namespace trovela
