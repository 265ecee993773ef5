/*
 * Hands three form classes to the form factory, one call each, keeping no state of its own.
 */
#include "service/repair/Register.h"

#include "service/repair/TFzlec.h"
#include "service/repair/TFzlecAdd.h"
#include "service/repair/TFzlecPoz.h"
#include "shell/FormFactory.h"

namespace trovela {

void RegisterServiceRepairScreens() {
    RegisterForm<TFzlecAdd>();
    RegisterForm<TFzlecPoz>();
    RegisterForm<TFzlec>();
}

}  // namespace trovela
