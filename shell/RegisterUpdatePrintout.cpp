#include "shell/ShellScreens.h"

namespace trovela {

void RegisterUpdateAndPrintoutScreens() {}

}  // namespace trovela
