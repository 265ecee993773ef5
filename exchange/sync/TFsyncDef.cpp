/*
 * Lets the office choose three rule letters: clients (W, A or U), goods and documents (W or U
 * each). Each show ticks the buttons from the global letters; saving turns the ticks back into
 * letters, stores them as the SYNCDEF setting and only then updates the globals that TFsync reads.
 * Closing without saving leaves both untouched.
 */
#include "exchange/sync/TFsyncDef.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/Globals.h"
#include "core/Ui.h"
#include "exchange/sync/SyncRun.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

// The caller's button group makes the choices exclusive; the layout only places the button and
// gives it its parent.
QRadioButton* Radio(const QString& text, const char* name, QVBoxLayout* into,
                    QButtonGroup* group) {
    auto* r = new QRadioButton(text);
    r->setObjectName(name);
    into->addWidget(r);
    group->addButton(r);
    return r;
}

}  // namespace

TFsyncDef::TFsyncDef(QWidget* parent) : QDialog(parent) {
    setObjectName("TFsyncDef");
    setWindowTitle("Zasady synchronizacji");
    auto* top = new QVBoxLayout(this);
    top->addWidget(new QLabel("<b>Zasady synchronizacji baz danych</b>"));
    PageC = new QTabWidget;
    PageC->setObjectName("PageC");
    top->addWidget(PageC, 1);
    auto* rules = new QWidget;
    rules->setObjectName("TabZas");
    auto* rl = new QVBoxLayout(rules);
    // Makes a titled box with its own button group, so a choice among clients does not clear one
    // among goods or documents. The box owns both the layout and the group.
    auto group = [&](const QString& title, const char* name) {
        auto* box = new QGroupBox(title);
        box->setObjectName(name);
        rl->addWidget(box);
        auto* l = new QVBoxLayout(box);
        return std::pair{l, new QButtonGroup(box)};
    };
    auto [kl, kg] = group(" Dostęp do klientów ", "GBk");
    Rkw = Radio("Wszystkich", "Rkw", kl, kg);
    Rka = Radio("Przypisanych do akwizytora", "Rka", kl, kg);
    Rku = Radio("Wprowadzonych przez użytkownika", "Rku", kl, kg);
    auto [tl, tg] = group(" Dostęp do pozycji kartoteki ", "GBt");
    Rtw = Radio("Wszystkich", "Rtw", tl, tg);
    Rtu = Radio("Magazyn przypisany do użytkownika", "Rtu", tl, tg);
    auto [dl, dg] = group(" Dostęp do dokumentów", "GBd");
    Rdw = Radio("Wszystkich", "Rdw", dl, dg);
    Rdu = Radio("Wystawionych przez użytkownika", "Rdu", dl, dg);
    Bzap = new QPushButton("Zapisz");
    Bzap->setObjectName("Bzap");
    rl->addWidget(Bzap);
    PageC->addTab(rules, " Zasady synchronizacji");
    auto* options = new QWidget;
    options->setObjectName("Tabopc");
    PageC->addTab(options, " Opcje synchronizacji");
    Bkon = new QPushButton("Zakończ");
    Bkon->setObjectName("Bkon");
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(Bkon);
    top->addLayout(bottom);
    connect(Bzap, &QPushButton::clicked, this, [this] { BzapClick(); });
    connect(Bkon, &QPushButton::clicked, this, [this] { close(); });
}

void TFsyncDef::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    FormShow();
}

// A letter outside the known ones ticks nothing, so the earlier choice in that box stays visible.
void TFsyncDef::FormShow() {
    if (SyncRuleKL == "W") Rkw->setChecked(true);
    if (SyncRuleKL == "A") Rka->setChecked(true);
    if (SyncRuleKL == "U") Rku->setChecked(true);
    if (SyncRuleTO == "W") Rtw->setChecked(true);
    if (SyncRuleTO == "U") Rtu->setChecked(true);
    if (SyncRuleDO == "W") Rdw->setChecked(true);
    if (SyncRuleDO == "U") Rdu->setChecked(true);
}

void TFsyncDef::BzapClick() {
    if (SynchronisedFirm) {
        ShowNotice("Zasady synchronizacji można ustalić tylko na bazie komputerowej");
        return;
    }
    // Starts from the current letters so that KL keeps its value if none of its three buttons is
    // ticked; for the other two, anything but the W button means U. Ticking Rka, Rtw and Rdu gives
    // A, W, U.
    SyncRuleLetters r{SyncRuleKL, SyncRuleTO, SyncRuleDO};
    if (Rkw->isChecked()) r.KL = "W";
    if (Rku->isChecked()) r.KL = "U";
    if (Rka->isChecked()) r.KL = "A";
    r.TO = Rtw->isChecked() ? "W" : "U";
    r.DO = Rdw->isChecked() ? "W" : "U";
    const QString text = SyncRulesTextOf(r);
    // The setting is written first: if that fails, the globals keep the old letters and the
    // session goes on with the rules it had.
    if (!dane || !dane->SaveSetting("SYNCDEF", text, {}, {}, false)) {
        ShowNotice("Nie zapisano zasad synchronizacji\n\n" + LastExecError);
        return;
    }
    SyncRuleKL = r.KL;
    SyncRuleTO = r.TO;
    SyncRuleDO = r.DO;
    SyncRulesText = text;
    ShowNotice("Zapisano");
}

}  // namespace trovela
