/*
 * Lets the form factory create the migration wizard's dialog class.
 */
#include "exchange/migration/Register.h"

#include "exchange/migration/TFimpkarV.h"
#include "shell/FormFactory.h"

namespace trovela {

void RegisterMigrationScreens() { RegisterForm<TFimpkarV>(); }

}  // namespace trovela
