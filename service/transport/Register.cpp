/*
 * Registers the four transport windows with the form factory by type, so that other code can then
 * obtain them by class name or by template.
 */
#include "service/transport/Register.h"

#include "service/transport/TFzlecT.h"
#include "service/transport/TFzlecTAdd.h"
#include "service/transport/TFzlecTFak.h"
#include "service/transport/TFzlecTWys.h"
#include "shell/FormFactory.h"

namespace trovela {

void RegisterTransportScreens() {
    RegisterForm<TFzlecTAdd>();
    RegisterForm<TFzlecT>();
    RegisterForm<TFzlecTFak>();
    RegisterForm<TFzlecTWys>();
}

}  // namespace trovela
