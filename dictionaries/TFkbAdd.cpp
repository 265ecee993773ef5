/*
 * Edits one bank account stored as a `defs` entry of kind "KB". FormShow fills the fields
 * according to Mode, and BzapClick checks them, writes the entry, reloads the settings and closes.
 */
#include "dictionaries/TFkbAdd.h"

#include <QLineEdit>
#include <QPushButton>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "dictionaries/DictionaryRules.h"
#include "dictionaries/DictionaryStore.h"
#include "shell/Tdane.h"

namespace trovela {

TFkbAdd::TFkbAdd(QWidget* parent) : TEntryDialog(parent) {
    SetTitle("Konto bankowe");
    Enazw = AddLineEdit("Nazwa banku", 250);
    Enr = AddLineEdit("Nr konta", 100);
    Es = AddLineEdit("SWIFT", 100);
    Bzap->setText("Zapisz");
    Bzap->setDefault(true);
    Bzap->setAutoDefault(true);
}

void TFkbAdd::FormShow() {
    // Cleared in both modes, so a failed read leaves empty fields, not those of the entry shown
    // before.
    Enazw->clear();
    Enr->clear();
    Es->clear();
    MarkInputField(Enazw);
    MarkInputField(Enr);
    Enazw->setFocus();
    if (Mode != "E") return;
    TDataSet ds;
    if (!ReadDefsEntry(*this, ds)) return;
    Enr->setText(ds.Str("Nazw"));
    Enazw->setText(ds.Str("Nazw2"));
    Es->setText(ds.Str("Nazw3"));
}

void TFkbAdd::BzapClick() {
    if (!RunChecks({{Enazw, [this] { return NameHint(Enazw->text()); }},
                    {Enr, [this] { return BankAccountHint(Enr->text()); }}}))
        return;
    // Nazw holds the account number and Nazw2 the bank name; FormShow reads them back the same
    // way.
    const Row values = {{"Nazw", Enr->text()},
                        {"Nazw2", Enazw->text()},
                        {"Nazw3", Es->text()},
                        {"Akt", "T"}};
    // When the write fails the dialog stays open with the typed values.
    if (!WriteDefsEntry(*this, "KB", values)) return;
    if (dane) dane->LoadSettings();
    CloseSaved();
}

}  // namespace trovela
