#include "sales/editor/Register.h"

#include "sales/editor/TFfaktAddL.h"
#include "shell/FormFactory.h"

namespace trovela {

void RegisterSalesEditorScreens() { RegisterForm<TFfaktAddL>(); }

}  // namespace trovela
