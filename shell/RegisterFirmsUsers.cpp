/*
 * Ties seven dialog classes to creators under their class names. No dialog is constructed here;
 * that waits until EnsureForm is first asked for it.
 */
#include "shell/FormFactory.h"
#include "shell/ShellScreens.h"
#include "shell/TFInf.h"
#include "shell/TFStart.h"
#include "shell/TFUzyt.h"
#include "shell/TFUzytAdd.h"
#include "shell/TFfirmy.h"
#include "shell/TFfirmyAdd.h"
#include "shell/TFfirmyAddN.h"

namespace trovela {

void RegisterFirmAndUserScreens() {
    RegisterForm<TFUzytAdd>();
    RegisterForm<TFUzyt>();
    RegisterForm<TFfirmyAdd>();
    RegisterForm<TFfirmyAddN>();
    RegisterForm<TFfirmy>();
    RegisterForm<TFStart>();
    RegisterForm<TFInf>();
}

}  // namespace trovela
