/*
 * Registers the six ledger form classes with the form factory by type; a further ledger form needs
 * its header included and its own call here.
 */
#include "registers/ledger/Register.h"

#include "registers/ledger/TFKPiR.h"
#include "registers/ledger/TFKPiRAdd.h"
#include "registers/ledger/TFdNK.h"
#include "registers/ledger/TFdNKAdd.h"
#include "registers/ledger/TFRejRycz.h"
#include "registers/ledger/TFfakturyRR.h"
#include "shell/FormFactory.h"

namespace trovela {

void RegisterLedgerScreens() {
    RegisterForm<TFKPiR>();
    RegisterForm<TFKPiRAdd>();
    RegisterForm<TFdNK>();
    RegisterForm<TFdNKAdd>();
    RegisterForm<TFRejRycz>();
    RegisterForm<TFfakturyRR>();
}

}  // namespace trovela
