/*
 * Dialog that adds or edits one named dictionary entry in "defs". Kind, Mode, EntryId and Title
 * steer it and have to be set before it is shown: FormShow fills the fields from them, and
 * BzapClick checks the name, writes the row, reloads the session's dictionaries and closes. SubKey
 * matters only for a new row and falls back to "N" whenever the dialog ends.
 */
#include "dictionaries/TFSlownikiAdd.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "dictionaries/DictionaryRules.h"
#include "dictionaries/DictionaryStore.h"
#include "shell/Tdane.h"

namespace trovela {

TFSlownikiAdd::TFSlownikiAdd(QWidget* parent) : TEntryDialog(parent) {
    Enazw = AddLineEdit("Nazwa:", 100);
    Enazw->setObjectName("Enazw");
    GBi = AddRow({}, new QGroupBox("Sklep internetowy"));
    auto* box = new QHBoxLayout(GBi);
    Lid = new QLabel(GBi);
    Rit = new QRadioButton("Tak", GBi);
    Rin = new QRadioButton("Nie", GBi);
    Rin->setChecked(true);
    box->addWidget(Lid);
    box->addWidget(Rit);
    box->addWidget(Rin);
    Bzap->setDefault(true);
    Bzap->setAutoDefault(true);
}

// The flag stored in F1: ("GT", true) gives 0, while ("GT", false) and every other kind give -1.
int TFSlownikiAdd::ShopFlag(const QString& kind, bool publish) {
    return kind == "GT" && publish ? 0 : -1;
}

void TFSlownikiAdd::FormShow() {
    SetTitle(Title);
    MarkInputField(Enazw);
    Enazw->setFocus();
    GBi->setVisible(Kind == "GT" || Kind == "PR");
    Lid->clear();
    if (Mode == "E") {
        TDataSet ds;
        if (!ReadDefsEntry(*this, ds)) return;
        Enazw->setText(ds.Str("Nazw"));
        // F1 is read back the opposite way to ShopFlag: -1 selects Rin, any other value Rit.
        Lid->setText(DotNumber(ds.Float("F2")));
        (VariantToInt(ds.Field("F1")) == -1 ? Rin : Rit)->setChecked(true);
    } else {
        Enazw->clear();
    }
}

void TFSlownikiAdd::BzapClick() {
    if (!RunChecks({{Enazw, [this] { return NameHint(Enazw->text()); }}})) return;
    const QString name = Enazw->text();
    const int f1 = ShopFlag(Kind, Rit->isChecked());
    int ok = 0;
    if (Mode == "E") {
        TDataSet ds;
        if (!ReadDefsEntry(*this, ds)) return;
        // Read again at saving, so the cards are matched against the name the row holds now and
        // not the one shown when the dialog opened.
        const QString oldName = ds.Str("Nazw");
        ds.Close();
        // A group renamed moves the cards of the old name with it, in the same transaction.
        const QString cards = Kind == "GT" ? "towary" : Kind == "GK" ? "klienci" : QString();
        Transaction tx;
        // The chain stops at the first step that fails. Cards are touched only for kinds "GT" and
        // "GK" and only when the name really changed; for other kinds the entry's own row is all
        // that is written.
        ok = tx.Started() &&
             UpdateRowById("defs", {{"Nazw", name}, {"F1", f1}, {"Akt", "T"}}, EntryId) == 1 &&
             (cards.isEmpty() || name == oldName || RenameGroupInCards(cards, oldName, name)) &&
             tx.Commit();
        if (!ok) {
            // Undone before the notice appears, so its text holds true; the dialog stays open with
            // the typed name.
            tx.Rollback();
            ShowNotice(NothingChangedText());
            return;
        }
    } else {
        ok = InsertRow("defs", {{"ID", NewRecordId("S")},
                                {"Pole", Kind},
                                {"Pole2", SubKey},
                                {"Nazw", name},
                                {"F1", f1},
                                {"Akt", "T"},
                                {"Wers", 0},
                                {"Anul", "N"}});
    }
    // Only a failed insert gets here, as a failed edit has already returned.
    if (!ok) {
        ShowNotice(LastExecError);
        return;
    }
    if (dane) dane->ReloadDictionaries();
    CloseSaved();
}

// Qt's accept and reject both end in done, so a SubKey set by a caller lasts for one showing and
// must be set again before the next.
void TFSlownikiAdd::done(int result) {
    SubKey = "N";
    TEntryDialog::done(result);
}

}  // namespace trovela
