/*
 * Hands the form factory one registration per analysis window class, so that the program can open
 * these windows through the factory without including their headers. The order of the calls
 * carries no data from one to the next. A window class missing from the list is not registered by
 * this function.
 */
#include "registers/analyses/Register.h"

#include "registers/analyses/TFAnFreq.h"
#include "registers/analyses/TFAnSpDz.h"
#include "registers/analyses/TFAnaliSP.h"
#include "registers/analyses/TFAnalKGO.h"
#include "registers/analyses/TFDowM.h"
#include "registers/analyses/TFRankKl.h"
#include "registers/analyses/TFRankSp.h"
#include "registers/analyses/TFSpCzas.h"
#include "registers/analyses/TFSpRent.h"
#include "registers/analyses/TFSpUtarg.h"
#include "registers/analyses/TFanKlTow.h"
#include "registers/analyses/TFanKlTowZa.h"
#include "shell/FormFactory.h"

namespace trovela {

void RegisterAnalysisScreens() {
    RegisterForm<TFDowM>();
    RegisterForm<TFSpRent>();
    RegisterForm<TFRankKl>();
    RegisterForm<TFRankSp>();
    RegisterForm<TFSpCzas>();
    RegisterForm<TFAnFreq>();
    RegisterForm<TFanKlTow>();
    RegisterForm<TFanKlTowZa>();
    RegisterForm<TFAnSpDz>();
    RegisterForm<TFSpUtarg>();
    RegisterForm<TFAnalKGO>();
    RegisterForm<TFAnaliSP>();
}

}  // namespace trovela
