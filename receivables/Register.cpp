/*
 * Gathers the receivables screens in one call that registers each dialog class with the form
 * factory, so that other screens can open them by class name through EnsureForm.
 */
#include "receivables/Register.h"

#include "receivables/CompensationScreens.h"
#include "receivables/LetterScreens.h"
#include "receivables/SettlementScreens.h"
#include "receivables/TFZapl.h"
#include "shell/FormFactory.h"

namespace trovela {

void RegisterReceivableScreens() {
    RegisterForm<TFRapM>();
    RegisterForm<TFPlatnMAdd>();
    RegisterForm<TFwezwAdd>();
    RegisterForm<TFNOAdd>();
    RegisterForm<TFwezw>();
    RegisterForm<TFno>();
    RegisterForm<TFRoz>();
    RegisterForm<TFRozD>();
    RegisterForm<TFZapl>();
}

}  // namespace trovela
