#include "shell/FormFactory.h"
#include "shell/ShellScreens.h"
#include "shell/TFgraf.h"
#include "shell/TFlogo.h"
#include "shell/TFmarginesy.h"
#include "shell/TFstopka.h"
#include "shell/TFupdate.h"
#include "shell/TFw.h"

namespace trovela {

void RegisterUpdateAndPrintoutScreens() {
    RegisterForm<TFupdate>();
    RegisterForm<TFlogo>();
    RegisterForm<TFstopka>();
    RegisterForm<TFmarginesy>();
    // Made by the start-up rather than on a command; registered so that EnsureFw and EnsureFgraf
    // reach the one window of the run.
    RegisterForm<TFw>();
    RegisterForm<TFgraf>();
}

}  // namespace trovela
