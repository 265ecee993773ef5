#include "sales/editor/Register.h"

#include "sales/editor/TFfaktAddL.h"
#include "sales/editor/TFWFa.h"
#include "sales/editor/TFWFakt.h"
#include "sales/editor/TFpozAdd.h"
#include "sales/editor/TFwybZal.h"
#include "shell/FormFactory.h"

namespace trovela {

void RegisterSalesEditorScreens() {
    RegisterForm<TFfaktAddL>();
    RegisterForm<TFpozAdd>();
    RegisterForm<TFWFakt>();
    RegisterForm<TFWFa>();
    RegisterForm<TFwybZal>();
}

}  // namespace trovela
