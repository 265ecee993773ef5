/*
 * Lets the user tick one favourite command in a table and stores its code. The constructor fills
 * one row per entry of Choices(), with the code in a hidden column; FormShow ticks the saved code,
 * SGCheckBoxChange keeps at most one tick, and BzapClick reads the code back from the ticked row.
 * The row number is the index in Choices() throughout.
 */
#include "shell/TFulub.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/Ini.h"
#include "core/Kontrol.h"
#include "core/Texts.h"
#include "shell/DesktopQueries.h"
#include "shell/Startup.h"
#include "shell/TFOS.h"

namespace trovela {

// The list is built once and lives until the program ends, so the returned reference stays valid.
// The code is what gets saved, so changing one here means that a favourite saved under the old
// code is no longer found.
const QList<TFulub::Choice>& TFulub::Choices() {
    static const QList<Choice> choices = {
        {"Fakturę VAT", 29, "VAT"},           {"Fakturę VAT (Łatwo)", 29, "VATN"},
        {"Paragon", 29, "PAR"},               {"Rachunek", 29, "RAC"},
        {"Fakturę Pro-forma", 29, "PRO"},     {"Fakturę Exportową", 29, "EXP"},
        {"Fakturę Zaliczkową", 29, "VZA"},    {"Fakturę Końcową", 29, "SPZAL"},
        {"Fakturę VAT Marża", 29, "RMA"},     {"Fakturę VAT MP", 29, "VMP"},
        {"Rezerwacje", 61, "BUF"},            {"Zakup", 29, "VZAK"},
        {"Dokument PZ", 29, "VPZ"},           {"Dokument WZ", 29, "VWZ"},
        {"Dokument MM", 29, "VMM"},           {"Dokument PW", 29, "VPW"},
        {"Dokument RW", 29, "VRW"},           {"Oferty dla odbiorcy", 29, "VOFE"},
        {"Zamówienia od odbiorcy", 29, "VZAS"}, {"Zamówienia do dostawcy", 29, "VZAZ"},
        {"Zlecenia serwisowe", 29, "VZLEC"},  {"Zlecenia transportowe", 29, "VZLECTRANS"},
        {"Potrzeby klienta", 70, "VPOT"}};
    return choices;
}

TFulub::TFulub(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Ulubione");
    auto* column = new QVBoxLayout(this);
    column->addWidget(new QLabel("<h3>Wybierz ulubione</h3>", this));
    // There is one row more than there are choices, and it gets no items; loops over the rows must
    // stop at Choices().size(), or item() returns null.
    SG = new QTableWidget(Choices().size() + 1, 3, this);
    SG->setObjectName("SG");
    SG->horizontalHeader()->hide();
    SG->verticalHeader()->hide();
    SG->setColumnWidth(0, 28);
    SG->setColumnWidth(1, 200);
    SG->setColumnHidden(2, true);
    SG->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int r = 0; r < Choices().size(); ++r) {
        const Choice& c = Choices()[r];
        auto* box = new QTableWidgetItem;
        box->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        box->setCheckState(Qt::Unchecked);
        SG->setItem(r, 0, box);
        auto* caption = new QTableWidgetItem(QIcon(DesktopPicture(c.picture)),
                                             QString::fromUtf8(c.caption));
        SG->setItem(r, 1, caption);
        SG->setItem(r, 2, new QTableWidgetItem(QString::fromLatin1(c.code)));
    }
    // Connected after the rows are filled, so that filling them does not call the handler. Column
    // 0 is the only one with a check box.
    connect(SG, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (item->column() == 0) SGCheckBoxChange(item->row());
    });
    column->addWidget(SG, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Bzap = new QPushButton(QIcon::fromTheme("emblem-favorite"), "Zapisz", this);
    Bzap->setObjectName("Bzap");
    Bkon = new QPushButton(QIcon::fromTheme("system-log-out"), "   Zakończ", this);
    Bkon->setObjectName("Bkon");
    connect(Bzap, &QPushButton::clicked, this, [this] { BzapClick(); });
    connect(Bkon, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(Bzap);
    buttons->addWidget(Bkon);
    column->addLayout(buttons);
    resize(300, 560);
}

void TFulub::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

// Ticking the saved row raises itemChanged, so SGCheckBoxChange clears a tick left from an earlier
// showing. A missing code, or one not in the list, ticks nothing.
void TFulub::FormShow() {
    const QString code = GetTagValue(LMDIni().ReadString("PARAM", "ULUB", {}), "1");
    if (code.isEmpty()) return;
    for (int r = 0; r < Choices().size(); ++r)
        if (SG->item(r, 2)->text() == code) SG->item(r, 0)->setCheckState(Qt::Checked);
}

// Unticking a row returns at once, so it is possible to have no row ticked.
void TFulub::SGCheckBoxChange(int row) {
    QTableWidgetItem* ticked = SG->item(row, 0);
    if (!ticked || ticked->checkState() != Qt::Checked) return;
    // Without the blocker each row unticked below would raise itemChanged and call this method
    // again.
    const QSignalBlocker block(SG);
    for (int r = 0; r < Choices().size(); ++r)
        if (r != row) SG->item(r, 0)->setCheckState(Qt::Unchecked);
}

// At most one row is ticked, so the body runs once or not at all; with no tick the saved favourite
// stays and the dialog still closes with OK. The session's FavouritesText, the ini file and the
// main window are updated together, the last only when FOS exists.
void TFulub::BzapClick() {
    for (int r = 0; r < Choices().size(); ++r) {
        if (SG->item(r, 0)->checkState() != Qt::Checked) continue;
        const QString code = SG->item(r, 2)->text();
        FavouritesText = MakeTag(code, "1");
        LMDIni().WriteString("PARAM", "ULUB", FavouritesText);
        if (FOS) FOS->SetFavouriteCommand(code);
    }
    accept();
}

}  // namespace trovela
