/*
 * Makes the warehouse document, list and stocktaking screens known to the form factory and
 * installs the stocktaking printouts. It is one flat run of calls that keeps no state here.
 */
#include "warehouse/Register.h"

#include "printing/builders/StocktakingPrints.h"
#include "shell/FormFactory.h"
#include "warehouse/TFdKPL.h"
#include "warehouse/TFdMM.h"
#include "warehouse/TFdMMAdd.h"
#include "warehouse/TFdPW.h"
#include "warehouse/TFdPWAdd.h"
#include "warehouse/TFdRW.h"
#include "warehouse/TFdRWAdd.h"
#include "warehouse/TFdWZAdd.h"
#include "warehouse/TFkplAdd.h"
#include "warehouse/TFkomis.h"
#include "warehouse/TFpa.h"
#include "warehouse/TFtowarK.h"
#include "warehouse/TFUmKomAdd.h"
#include "warehouse/TFumkom.h"
#include "warehouse/StocktakingScreens.h"
#include "warehouse/WzScreens.h"

namespace trovela {

// A form class is handed over as a template argument, so a new screen needs both its include and
// its line in this list.
void RegisterWarehouseScreens() {
    RegisterForm<TFdWZAdd>();
    RegisterForm<TFdRWAdd>();
    RegisterForm<TFdPWAdd>();
    RegisterForm<TFdMMAdd>();
    RegisterForm<TFkplAdd>();
    RegisterForm<TFdRW>();
    RegisterForm<TFdPW>();
    RegisterForm<TFdMM>();
    RegisterForm<TFdKPL>();
    RegisterForm<TFkomis>();
    RegisterForm<TFUmKomAdd>();
    RegisterForm<TFumkom>();
    RegisterForm<TFtowarK>();
    RegisterForm<TFpa>();
    RegisterForm<TFwybzWZ>();
    RegisterForm<TFwybRWZ>();
    RegisterForm<TFwybWZ>();
    RegisterForm<TFdWZ>();
    RegisterForm<TFdRWZ>();
    RegisterForm<TFInw>();
    RegisterForm<TFpan>();
    RegisterForm<TFInwAdd>();
    // The stocktaking printouts come with their screens; those of the warehouse documents have an
    // installer of their own.
    InstallStocktakingPrints();
}

}  // namespace trovela
