/*
 * Edits one document register, with its document kind picked from radio buttons built out of
 * RegisterKindLayout. The Radio map ties each kind code to its button: ChooseKind goes from the
 * stored code to the button and ChosenKind goes back. FormShow fills the fields, and BzapClick
 * checks the symbol, the kind and duplicates in that order before it writes the entry, reloads the
 * session and closes.
 */
#include "dictionaries/TFrfAdd.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "dictionaries/DictionaryRules.h"
#include "dictionaries/DictionaryStore.h"
#include "shell/Tdane.h"

namespace trovela {

TFrfAdd::TFrfAdd(QWidget* parent) : TEntryDialog(parent) {
    SetTitle("Symbol dokumentu");
    Enazw = AddLineEdit("Symbol dokumentu", 20);
    Enazw->setPlaceholderText("( np. FA, FV, ... )");
    CBuz = AddCombo("Kto wystawia");
    // Radio buttons exclude each other only within one parent, and these are spread over several
    // group boxes; the shared button group makes them a single choice.
    kinds_ = new QButtonGroup(this);
    auto* groups = new QWidget;
    auto* grid = new QGridLayout(groups);
    int column = 0;
    for (const auto& [caption, codes] : RegisterKindLayout()) {
        auto* box = new QGroupBox(caption, groups);
        auto* bl = new QVBoxLayout(box);
        for (const QString& code : codes) {
            // Every code in the layout must be known to FindRegisterKind, since its result is used
            // directly.
            const RegisterKind* k = FindRegisterKind(code);
            auto* r = new QRadioButton(k->caption, box);
            r->setObjectName(k->radio);
            kinds_->addButton(r, k->index);
            Radio.insert(code, r);
            bl->addWidget(r);
        }
        bl->addStretch(1);
        grid->addWidget(box, 0, column++);
    }
    AddRow({}, groups);
    Bzap->setText("Zapisz");
    Bzap->setDefault(true);
    Bzap->setAutoDefault(true);
    Bkon->setText("   Zakończ");
    Bkon->setObjectName("SBkon");
}

QString TFrfAdd::ChosenKind() const {
    for (auto it = Radio.begin(); it != Radio.end(); ++it)
        if (it.value()->isChecked()) return it.key();
    return {};
}

// An exclusive group doesn't let its checked button be unchecked, so exclusivity is lifted while
// all are cleared. An empty or unknown code finds no button and leaves nothing chosen.
void TFrfAdd::ChooseKind(const QString& code) {
    kinds_->setExclusive(false);
    for (QRadioButton* r : Radio) r->setChecked(false);
    kinds_->setExclusive(true);
    if (QRadioButton* r = Radio.value(code)) r->setChecked(true);
}

void TFrfAdd::FormShow() {
    MarkInputField(Enazw);
    if (dane) dane->FillUserCombo(CBuz, "2", true, "A", "3", "5");
    // Item 0 has to exist, because its text is replaced to stand for all users.
    if (CBuz->count() == 0) CBuz->addItem(QString());
    CBuz->setItemText(0, AllUsersText);
    CBuz->setCurrentIndex(0);
    Enazw->setFocus();
    if (Mode != "E") {
        Enazw->clear();
        ChooseKind({});
        return;
    }
    TDataSet ds;
    if (!ReadDefsEntry(*this, ds)) return;
    Enazw->setText(ds.Str("Nazw"));
    ChooseKind(ds.Str("Nazw2"));
    // The match ignores case. An empty owner, or one not in the list (findText gives -1), falls
    // back to item 0.
    const int owner = CBuz->findText(ds.Str("Nazw3"), Qt::MatchFixedString);
    CBuz->setCurrentIndex(ds.Str("Nazw3").isEmpty() || owner < 0 ? 0 : owner);
}

void TFrfAdd::BzapClick() {
    if (!RunChecks({{Enazw, [this] { return RegisterSymbolHint(Enazw->text()); }}})) return;
    const QString code = ChosenKind();
    if (code.isEmpty()) {
        ShowNotice("Należy wybrać rodzaj dokumentu");
        return;
    }
    const RegisterKind* kind = FindRegisterKind(code);
    const QString symbol = Enazw->text();
    TDataSet same;
    if (!OpenQuery(same,
                   "SELECT ID FROM " + Tab("defs") +
                       " WHERE Pole = ? AND Nazw = ? AND Nazw2 = ? AND (Anul <> ? OR Anul IS "
                       "NULL) ORDER BY ID",
                   {"RF", symbol, code, "T"})) {
        ShowNotice(LastExecError);
        return;
    }
    // The same symbol may exist under another kind, as the query compares both. In mode "E" the
    // entry's own row is skipped, so saving it with its symbol unchanged isn't taken for a
    // duplicate.
    for (; !same.Eof(); same.Next()) {
        if (Mode == "E" && same.Str("ID") == EntryId) continue;
        ShowNotice("Jest już zapisany dokument z symbolem " + Enazw->text());
        return;
    }
    // "All users" is stored as an empty Nazw3, which FormShow turns back into item 0.
    const QString owner = CBuz->currentText() == AllUsersText ? QString() : CBuz->currentText();
    const Row values = {{"Nazw", symbol},
                        {"Nazw2", code},
                        {"Nazw3", owner},
                        {"N1", kind->index},
                        {"Akt", "T"}};
    if (!WriteDefsEntry(*this, "RF", values)) return;
    if (dane) dane->LoadSession();
    CloseSaved();
}

}  // namespace trovela
