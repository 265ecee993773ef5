/*
 * Gives the rest of the program typed access to the dictionary forms and opens some of them
 * modally. Forms come from the shared factory and are reused, so each opening function sets the
 * fields that steer a form before showing it. Start-up registration also installs two callbacks,
 * one for the VAT change and one for picking a stored text, through which other code reaches these
 * screens.
 */
#include "dictionaries/Register.h"

#include "core/Kontrol.h"
#include "core/Ui.h"
#include "dictionaries/TFSlownikiAdd.h"
#include "dictionaries/TFTeksty.h"
#include "dictionaries/TFUW.h"
#include "dictionaries/TFkbAdd.h"
#include "dictionaries/TFmgAdd.h"
#include "dictionaries/TFrfAdd.h"
#include "dictionaries/TFslowniki.h"
#include "dictionaries/TFsvAdd.h"
#include "dictionaries/TFkalOds.h"
#include "dictionaries/TFods.h"
#include "dictionaries/TFodsAdd.h"
#include "dictionaries/TFsvzm.h"
#include "dictionaries/TFwal.h"
#include "shell/FormFactory.h"

namespace trovela {

namespace {
// The factory's form of the class, registering the class first when start-up has not.
template <class T>
T* Ensure() {
    // Lets the functions below work even when called before RegisterDictionaryScreens; the
    // template needs the complete class, which is why they are defined here and not in the header.
    if (!IsFormRegistered(FormClassName(T::staticMetaObject))) RegisterForm<T>();
    return EnsureForm<T>();
}
}  // namespace

TFslowniki* EnsureFslowniki() { return Ensure<TFslowniki>(); }
TFSlownikiAdd* EnsureFSlownikiAdd() { return Ensure<TFSlownikiAdd>(); }
TFsvAdd* EnsureFsvAdd() { return Ensure<TFsvAdd>(); }
TFrfAdd* EnsureFrfAdd() { return Ensure<TFrfAdd>(); }
TFkbAdd* EnsureFkbAdd() { return Ensure<TFkbAdd>(); }
TFmgAdd* EnsureFmgAdd() { return Ensure<TFmgAdd>(); }
TFTeksty* EnsureFTeksty() { return Ensure<TFTeksty>(); }
TFUW* EnsureFUW() { return Ensure<TFUW>(); }
TFwal* EnsureFwal() { return Ensure<TFwal>(); }
TFods* EnsureFods() { return Ensure<TFods>(); }
TFodsAdd* EnsureFodsAdd() { return Ensure<TFodsAdd>(); }
TFkalOds* EnsureFkalOds() { return Ensure<TFkalOds>(); }
TFsvzm* EnsureFsvzm() { return Ensure<TFsvzm>(); }

void OpenDictionaries(const QString& kind) {
    TFslowniki* f = EnsureFslowniki();
    // Set on every call, since the form may still carry the kind of its previous opening.
    f->StartKind = kind.isEmpty() ? QString("JM") : kind;
    ShowModal(f);
}

void OpenStoredTexts() {
    TFTeksty* f = EnsureFTeksty();
    // Clears what an earlier ChooseStoredText left on the same form, which would otherwise open in
    // pick mode again.
    f->Group.clear();
    f->PickMode.clear();
    ShowModal(f);
}

bool ChooseStoredText(const QString& group, QString& text) {
    TFTeksty* f = EnsureFTeksty();
    f->Group = group;
    f->PickMode = "T";
    // On any result but Accepted the caller's text stays as it was.
    if (ShowModal(f) != QDialog::Accepted) return false;
    text = f->ChosenText;
    return true;
}

void RegisterDictionaryScreens() {
    RegisterForm<TFslowniki>();
    RegisterForm<TFSlownikiAdd>();
    RegisterForm<TFsvAdd>();
    RegisterForm<TFrfAdd>();
    RegisterForm<TFkbAdd>();
    RegisterForm<TFmgAdd>();
    RegisterForm<TFTeksty>();
    RegisterForm<TFUW>();
    RegisterForm<TFwal>();
    RegisterForm<TFods>();
    RegisterForm<TFodsAdd>();
    RegisterForm<TFkalOds>();
    RegisterForm<TFsvzm>();
    // The handler fetches the VAT form only when it runs, so nothing is created at registration.
    TFslowniki::OpenVatChange = [] { ShowModal(EnsureFsvzm()); };
    // The editors' "read" links pick a stored text through the shared services.
    SetStoredTextChooser([](const QString& group, const QString&) -> std::optional<QString> {
        QString text;
        // A cancelled pick returns no value, which keeps it apart from a chosen text that happens
        // to be empty.
        if (!ChooseStoredText(group, text)) return std::nullopt;
        return text;
    });
}

}  // namespace trovela
