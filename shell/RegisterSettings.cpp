#include "shell/ShellScreens.h"

namespace trovela {

void RegisterSettingsScreens() {}

}  // namespace trovela
