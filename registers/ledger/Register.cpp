#include "registers/ledger/Register.h"

#include "registers/ledger/TFKPiR.h"
#include "registers/ledger/TFKPiRAdd.h"
#include "shell/FormFactory.h"

namespace trovela {

void RegisterLedgerScreens() {
    RegisterForm<TFKPiR>();
    RegisterForm<TFKPiRAdd>();
}

}  // namespace trovela
