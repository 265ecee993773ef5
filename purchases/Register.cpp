#include "purchases/Register.h"

#include "purchases/TFimpXL.h"
#include "purchases/TFzakAdd.h"
#include "purchases/TFzakPoz.h"
#include "shell/FormFactory.h"

namespace trovela {

void RegisterPurchaseScreens() {
    RegisterForm<TFzakAdd>();
    RegisterForm<TFzakPoz>();
    // The column mapping of spreadsheet imports, until the import folder brings its own.
    if (!IsFormRegistered("TFimpXL")) RegisterForm<TFimpXL>();
}

}  // namespace trovela
