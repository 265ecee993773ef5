/*
 * Registers the CRM forms with the form factory, with the add forms beside the list forms they
 * belong to. The client list asks the factory for TFplanAdd and TFwizAdd by class name, so
 * renaming either class also means changing the names passed there.
 */
#include "clients/Register.h"
#include "clients/crm/TFPotrz.h"
#include "clients/crm/TFPotrzAdd.h"
#include "clients/crm/TFRejPrac.h"
#include "clients/crm/TFRejPracAdd.h"
#include "clients/crm/TFWiz.h"
#include "clients/crm/TFbok.h"
#include "clients/crm/TFbokAdd.h"
#include "clients/crm/TFbu.h"
#include "clients/crm/TFbuAdd.h"
#include "clients/crm/TFdpAdd.h"
#include "clients/crm/TFplanAdd.h"
#include "clients/crm/TFplantyg.h"
#include "clients/crm/TFwizAdd.h"
#include "shell/FormFactory.h"

namespace trovela {

void RegisterCrmScreens() {
    RegisterForm<TFwizAdd>();
    RegisterForm<TFWiz>();
    RegisterForm<TFplanAdd>();
    RegisterForm<TFplantyg>();
    RegisterForm<TFbuAdd>();
    RegisterForm<TFbu>();
    RegisterForm<TFPotrzAdd>();
    RegisterForm<TFPotrz>();
    RegisterForm<TFbokAdd>();
    RegisterForm<TFbok>();
    RegisterForm<TFdpAdd>();
    RegisterForm<TFRejPracAdd>();
    RegisterForm<TFRejPrac>();
}

}  // namespace trovela
