/*
 * Hands TFua2 to RegisterForm, so the form factory can create it.
 */
#include "exchange/replication/Register.h"

#include "exchange/replication/TFua2.h"
#include "shell/FormFactory.h"

namespace trovela {

void RegisterReplicationScreens() { RegisterForm<TFua2>(); }

}  // namespace trovela
