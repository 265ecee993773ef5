/*
 * Hands the form factory the seven window classes of the desktop through RegisterForm; a further
 * launcher window gets its line in the same function.
 */
#include "shell/DesktopScreens.h"

#include "shell/FormFactory.h"
#include "shell/TFInfopyt.h"
#include "shell/TFWSp.h"
#include "shell/TFWyst.h"
#include "shell/TFanal.h"
#include "shell/TFnarzBD.h"
#include "shell/TFnarzIM.h"
#include "shell/TFulub.h"

namespace trovela {

void RegisterDesktopScreens() {
    RegisterForm<TFanal>();
    RegisterForm<TFWyst>();
    RegisterForm<TFnarzBD>();
    RegisterForm<TFnarzIM>();
    RegisterForm<TFWSp>();
    RegisterForm<TFInfopyt>();
    RegisterForm<TFulub>();
}

}  // namespace trovela
