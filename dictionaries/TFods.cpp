/*
 * Shows the interest rates of one kind, statutory or contractual, as chosen by the tab, and offers
 * links to add, change and remove them. Opening the window, switching the tab and returning from
 * an action all go through LoadRates, which reads the table for CurrentKind. After a removal the
 * session's settings are reloaded too, because the calculator takes its rates from `dane`.
 */
#include "dictionaries/TFods.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QShowEvent>
#include <QTabBar>
#include <QVBoxLayout>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/LinkTable.h"
#include "dictionaries/Interest.h"
#include "dictionaries/InterestRates.h"
#include "dictionaries/Register.h"
#include "dictionaries/TFkalOds.h"
#include "dictionaries/TFodsAdd.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {
// ColId has width 0 in the grid and supplies CurrentId.
enum Column { ColStart = 0, ColRate = 1, ColId = 2 };
}

TFods::TFods(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Tablica odsetek");
    auto* body = new QVBoxLayout(this);
    body->addWidget(new QLabel("<b>Tablica odsetek</b>", this));
    TabC = new QTabBar(this);
    TabC->addTab("Ustawowe");
    TabC->addTab("Umowne");
    body->addWidget(TabC);
    auto* main = new QHBoxLayout;
    DBG = new TLinkTable(this);
    DBG->SetColumns({{"Od dnia", 120}, {"Procent", 100}, {"ID", 0}});
    main->addWidget(DBG, 1);
    PanO = new TLinkLabel(HtmlLink("DODAJ", " F5 - Dodaj odsetki") + "<br>" +
                              HtmlLink("ZMIEN", " Zmień odsetki") + "<br>" +
                              HtmlLink("USUN", " Usuń") + "<br><br>" +
                              HtmlLink("KALKODS", " Kalkulator odsetek"),
                          this);
    PanO->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    main->addWidget(PanO);
    body->addLayout(main, 1);
    resize(520, 420);
    connect(PanO, &TLinkLabel::LinkClicked, this, &TFods::PanOAnchorClick);
    connect(TabC, &QTabBar::currentChanged, this, &TFods::TabCChange);
    // Runs once per window, at construction, so the missing statutory rates are added before the
    // first LoadRates.
    EnsureStatutoryRates();
}

void TFods::EnsureStatutoryRates() {
    // Without an open database there is nothing to complete.
    if (!DM1 || !DM1->IsOpen()) return;
    if (!AddMissingStatutoryRates()) ShowNotice(LastExecError);
    if (dane) dane->LoadSettings();
}

QString TFods::CurrentKind() const {
    return TabC->currentIndex() == 1 ? ContractualRateKind : StatutoryRateKind;
}

QString TFods::CurrentId() const {
    const int row = DBG->SelectedRow();
    // An empty ID means that no row is selected; the change and remove links then do nothing.
    return row < 0 ? QString() : DBG->Cell(row, ColId);
}

void TFods::LoadRates() {
    // Cleared before the query, so a failed read does not leave the other tab's rates on show.
    DBG->ClearRows();
    QList<InterestRateRow> rows;
    if (!LoadInterestRates(CurrentKind(), &rows)) {
        ShowNotice(LastExecError);
        return;
    }
    for (const InterestRateRow& r : rows)
        DBG->AddRow({StoredDateToText(r.start, "."), FormatAmount(r.rate), r.id});
    // Selecting the first row gives the change and remove links a target straight after loading.
    if (DBG->rowCount() > 0) DBG->selectRow(0);
}

void TFods::TabCChange() { LoadRates(); }

void TFods::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Skips shows caused by the window system, which would reload the list and move the selection.
    if (!event->spontaneous()) LoadRates();
}

void TFods::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F5) {
        // F5 takes the same path as the add link.
        PanOAnchorClick("DODAJ");
        return;
    }
    QDialog::keyPressEvent(event);  // Esc closes
}

void TFods::PanOAnchorClick(const QString& code) {
    if (code == "DODAJ" || code == "ZMIEN") {
        const QString id = CurrentId();
        if (code == "ZMIEN" && id.isEmpty()) return;
        TFodsAdd* add = EnsureFodsAdd();
        // TFodsAdd is shared by adding and changing, so Mode, EntryId and RateKind are all set
        // each time; a new entry must not keep the ID of the last one.
        add->Mode = code == "DODAJ" ? "N" : "E";
        add->EntryId = code == "DODAJ" ? QString() : id;
        add->RateKind = CurrentKind();
        ShowModal(add);
        // Runs however the dialog ended, and the selection returns to the first row.
        LoadRates();
    } else if (code == "USUN") {
        const QString id = CurrentId();
        if (id.isEmpty()) return;
        if (AskYesNoDefaultNo("Usunąć pozycję ?") != mrYes) return;
        if (!RemoveInterestRate(id)) ShowNotice(LastExecError);
        LoadRates();
        if (dane) dane->LoadSettings();
    } else if (code == "KALKODS") {
        // The calculator may be the window that opened this one.
        TFkalOds* calc = EnsureFkalOds();
        // The two windows can open each other; the test keeps a visible calculator from being
        // shown modally again.
        if (calc && !calc->isVisible()) ShowModal(calc);
    }
}

}  // namespace trovela
