#include "sales/lists/Register.h"

#include "printing/builders/SalesRegisterPrints.h"
#include "sales/lists/TFfaktury.h"
#include "sales/lists/TFfaktRoz.h"
#include "sales/lists/TFfakturyMar.h"
#include "sales/lists/TFfakturyN.h"
#include "shell/FormFactory.h"

namespace trovela {

void RegisterSalesListScreens() {
    RegisterForm<TFfaktury>();
    RegisterForm<TFfakturyN>();
    RegisterForm<TFfakturyMar>();
    RegisterForm<TFfaktRoz>();
    RegisterForm<TFfaktRozAdd>();
    InstallSalesRegisterPrints();
}

}  // namespace trovela
