#include "shell/ShellScreens.h"

namespace trovela {

void RegisterFirmAndUserScreens() {}

}  // namespace trovela
