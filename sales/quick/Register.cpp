#include "sales/quick/Register.h"

#include "sales/quick/TFaktAddP.h"
#include "sales/quick/TFfaktLat.h"
#include "shell/FormFactory.h"

namespace trovela {

void RegisterSalesQuickScreens() {
    RegisterForm<TFfaktLat>();
    RegisterForm<TFaktAddP>();
}

}  // namespace trovela
