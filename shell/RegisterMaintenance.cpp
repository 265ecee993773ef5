#include "database/TFarc.h"
#include "database/TFfunCopy.h"
#include "database/TFkoStan.h"
#include "shell/FormFactory.h"
#include "shell/ShellScreens.h"

namespace trovela {

// The database maintenance screens: archives (ARC), copy between databases (COPYDB) and the
// stock control (KOMAG).
void RegisterMaintenanceScreens() {
    RegisterForm<TFarc>();
    RegisterForm<TFfunCopy>();
    RegisterForm<TFkoStan>();
}

}  // namespace trovela
