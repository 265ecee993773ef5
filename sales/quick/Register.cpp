/*
 * Hands four dialog classes to the form factory, so that other screens can ask it for them by
 * class.
 */
#include "sales/quick/Register.h"

#include "sales/quick/TFPozAddK.h"
#include "sales/quick/TFTowarAddK.h"
#include "sales/quick/TFaktAddP.h"
#include "sales/quick/TFfaktLat.h"
#include "shell/FormFactory.h"

namespace trovela {

void RegisterSalesQuickScreens() {
    RegisterForm<TFfaktLat>();
    RegisterForm<TFaktAddP>();
    RegisterForm<TFPozAddK>();
    RegisterForm<TFTowarAddK>();
}

}  // namespace trovela
