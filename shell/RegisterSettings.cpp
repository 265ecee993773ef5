/*
 * Registers the two settings forms with the form factory, TFParam before TFdos.
 */
#include "shell/FormFactory.h"
#include "shell/ShellScreens.h"
#include "shell/TFParam.h"
#include "shell/TFdos.h"

namespace trovela {

void RegisterSettingsScreens() {
    RegisterForm<TFParam>();
    RegisterForm<TFdos>();
}

}  // namespace trovela
