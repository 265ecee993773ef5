#include "sales/lists/Register.h"

#include "sales/lists/TFfaktury.h"
#include "shell/FormFactory.h"

namespace trovela {

void RegisterSalesListScreens() { RegisterForm<TFfaktury>(); }

}  // namespace trovela
