/*
 * Runs the four group registrations of the shell, one after another.
 */
#include "shell/ShellScreens.h"

namespace trovela {

void RegisterShellScreens() {
    RegisterSettingsScreens();
    RegisterFirmAndUserScreens();
    RegisterUpdateAndPrintoutScreens();
    RegisterMaintenanceScreens();
}

}  // namespace trovela
