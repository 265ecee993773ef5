#include "clients/Register.h"

namespace trovela {

void RegisterClientScreens() {
    RegisterClientCardScreens();
    RegisterClientListScreens();
}

}  // namespace trovela
