/*
 * Makes three window classes known to the form factory; run it before a command opens one of them.
 */
#include "exchange/filex/Register.h"

#include "exchange/filex/TFWDan.h"
#include "exchange/filex/TFexfa.h"
#include "exchange/filex/TFexfaSymf.h"
#include "shell/FormFactory.h"

namespace trovela {

void RegisterFileExchangeScreens() {
    RegisterForm<TFWDan>();
    RegisterForm<TFexfa>();
    RegisterForm<TFexfaSymf>();
}

}  // namespace trovela
