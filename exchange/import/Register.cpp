#include "exchange/import/Register.h"

#include "exchange/import/TFimpXL.h"
#include "shell/FormFactory.h"

namespace trovela {

void RegisterImportScreens() {
    RegisterForm<TFimpXL>();
}

}  // namespace trovela
