#include "sales/quick/Register.h"

#include "sales/quick/TFfaktLat.h"
#include "shell/FormFactory.h"

namespace trovela {

void RegisterSalesQuickScreens() {
    RegisterForm<TFfaktLat>();
}

}  // namespace trovela
