/*
 * Enters three import windows in the form factory and points TFImport's ForeignImport hook at the
 * foreign file import.
 */
#include "exchange/foreign/Register.h"

#include "exchange/foreign/ForeignWindows.h"
#include "exchange/import/TFImport.h"
#include "shell/FormFactory.h"

namespace trovela {

void RegisterForeignScreens() {
    RegisterForm<TFimpMIS>();
    RegisterForm<TFimpWP>();
    RegisterForm<TFimpkar>();
    TFImport::ForeignImport = RunForeignFileImport;
}

}  // namespace trovela
