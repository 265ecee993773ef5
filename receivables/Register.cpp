#include "receivables/Register.h"

#include "shell/FormFactory.h"

namespace trovela {

void RegisterReceivableScreens() {}

}  // namespace trovela
