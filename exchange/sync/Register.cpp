/*
 * Hands the two synchronisation window classes to the form factory, one call each.
 */
#include "exchange/sync/Register.h"

#include "exchange/sync/TFsync.h"
#include "exchange/sync/TFsyncDef.h"
#include "shell/FormFactory.h"

namespace trovela {

void RegisterSyncScreens() {
    RegisterForm<TFsync>();
    RegisterForm<TFsyncDef>();
}

}  // namespace trovela
