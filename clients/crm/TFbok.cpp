/*
 * Lists service-desk cases and lets the user add, change, delete and export them. LoadList builds
 * one query from the filter widgets, and the actions that change data reload through Refresh so
 * that the grid and the count in the heading agree with the database. Editing takes place in a
 * separate modal dialog, which receives its mode and the case identifier as named fields before it
 * is shown. The text box under the grid follows the current row.
 */
#include "clients/crm/TFbok.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "clients/crm/CrmRecords.h"
#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/GridExport.h"
#include "core/Ui.h"
#include "core/forms/LinkLabel.h"
#include "shell/Commands.h"
#include "shell/DesktopQueries.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {
// Indexed by the stored wyk value: 0 open, 1 success, 2 failure. This order differs from that of
// the CBstan entries, which LoadList translates.
const char* const StateMarks[] = {"○", "✔", "✘"};
}

TFbok::TFbok(QWidget* parent) : TListWindow(parent) {
    setObjectName("TFbok");
    setWindowTitle("BOK");
    setWindowState(Qt::WindowMaximized);
    FilterBar->insertWidget(0, new QLabel("F3 - Szukaj :", this));
    FilterBar->addWidget(new QLabel("Dla klienta", this));
    Ealias = new QLineEdit(this);
    Ealias->setObjectName("Ealias");
    FilterBar->addWidget(Ealias);
    FilterBar->addWidget(new QLabel("Dla operatora", this));
    CBou = new QComboBox(this);
    CBou->setObjectName("CBou");
    FilterBar->addWidget(CBou);
    FilterBar->addWidget(new QLabel("Stan", this));
    CBstan = new QComboBox(this);
    CBstan->setObjectName("CBstan");
    CBstan->addItems({"Czynne", "Porażka", "Sukces", "WSZYSTKIE"});
    // Starts on "WSZYSTKIE", index 3, for which LoadList adds no state condition.
    CBstan->setCurrentIndex(3);
    FilterBar->addWidget(CBstan);
    CBwa = new QCheckBox("Ważne", this);
    CBwa->setObjectName("CBwa");
    FilterBar->addWidget(CBwa);
    auto* bflt = new QPushButton("Filtruj", this);
    bflt->setObjectName("Bflt");
    bflt->setAutoDefault(false);
    FilterBar->addWidget(bflt);
    FilterBar->addStretch(1);
    connect(bflt, &QPushButton::clicked, this, [this] { Refresh(); });
    Aoper->setText("<b>Operacje</b><br>" + HtmlLink("NOWA", "F5 - Nowa sprawa") + "<br>" +
                   HtmlLink("EDYT", "Zmień") + "<br>" + HtmlLink("USUN", "Usuń") + "<br>" +
                   HtmlLink("EXP", "Exportuj do Excela"));
    Aoper->show();
    ExportFileName = "BOK.xls";
    Mo = new QPlainTextEdit(this);
    Mo->setObjectName("Mo");
    Mo->setReadOnly(true);
    Mo->setMaximumHeight(110);
    // Both inserts go before the last item of Body. With 4 items the label lands at index 3; the
    // count is then 5, so the text box lands at 4, directly under its label.
    Body->insertWidget(Body->count() - 1, new QLabel("<b>Opis</b>", this));
    Body->insertWidget(Body->count() - 1, Mo);
    SetColumns({{.field = "wyk",
                 .caption = "",
                 .width = 28,
                 .text =
                     [](const TSqlRow& r) {
                         // Text that is not a number converts to 0, and values outside 0 to 2 are
                         // drawn as 0 too, which keeps the index inside the array.
                         const int s = r.Str("wyk").toInt();
                         return QString::fromUtf8(StateMarks[s >= 0 && s <= 2 ? s : 0]);
                     }},
                {.field = "Tem", .caption = "Sprawa", .width = 160},
                {.field = "opis", .caption = "Treść", .width = 260},
                {.field = "data",
                 .caption = "Z dnia",
                 .width = 90,
                 .text = [](const TSqlRow& r) { return StoredDateToText(r.Str("data"), "."); }},
                {.field = "alias", .caption = "Klient", .width = 120},
                {.field = "stat", .caption = "Co zrobić", .width = 120},
                {.field = "dla", .caption = "Przez operatora", .width = 100},
                {.field = "dataz",
                 .caption = "Na Kiedy",
                 .width = 90,
                 .text = [](const TSqlRow& r) { return StoredDateToText(r.Str("dataz"), "."); }},
                {.field = "uz", .caption = "Zapisał", .width = 80}});
    // Compares stored date texts, which relies on their sorting in date order. On 10 June, a case
    // due from 11 June on is pink, one due from 4 to 10 June is green, and an earlier or empty
    // date gets no colour.
    Model->RowBackground = [](const TSqlRow& r) {
        const QString d = r.Str("dataz");
        if (d > DateToStoredText(QDate::currentDate())) return QColor(0xFF, 0xAA, 0xAA);
        if (d > DateToStoredText(QDate::currentDate().addDays(-7))) return QColor(0xAA, 0xFF, 0xAA);
        return QColor();
    };
    connect(DBG->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        const int row = CurrentRow();
        Mo->setPlainText(row < 0 ? QString() : Model->Row(row).Str("opis"));
    });
    connect(DBG->horizontalHeader(), &QHeaderView::sectionClicked, this, [this] { Refresh(); });
}

// Refills the operators at each showing but keeps the chosen one by its text. If that name is
// gone, findText gives -1 and qMax turns it into 0, the blank entry that means no restriction.
void TFbok::FormShow() {
    const QString current = CBou->currentText();
    CBou->clear();
    CBou->addItem("");
    if (dane)
        for (const UserEntry& u : dane->LVu) CBou->addItem(u.Alias);
    CBou->setCurrentIndex(qMax(0, CBou->findText(current)));
    Refresh();
}

// Starts from the live desk rows, marked Ro = 'b', and adds a condition for each filter in use.
// Values are bound, not pasted into the text, so params must be filled in the same order as the
// conditions are appended.
void TFbok::LoadList() {
    BusyCursor busy;
    QString where = " WHERE Ro = 'b' AND anul <> 'T'";
    QVariantList params;
    if (!Ealias->text().isEmpty()) {
        where += " AND " + LikeCI("alias");
        params << LikePattern(Ealias->text(), LikeMode::StartsWith);
    }
    if (!CBou->currentText().isEmpty()) {
        where += " AND dla = ?";
        params << CBou->currentText();
    }
    // Turns the combo entry into the stored state: "Porażka" is entry 1 but is stored as "2", and
    // "Sukces" is entry 2 but is stored as "1".
    static const char* const states[] = {"0", "2", "1"};
    if (CBstan->currentIndex() >= 0 && CBstan->currentIndex() <= 2) {
        where += " AND wyk = ?";
        params << QString(states[CBstan->currentIndex()]);
    }
    if (CBwa->isChecked()) where += " AND wazn = 'W'";
    if (!SearchText().isEmpty()) {
        where += " AND (" + LikeCI("Tem") + " OR " + LikeCI("opis") + ")";
        // The pattern is bound twice, once for the subject and once for the text; a match in
        // either one is enough.
        params << LikePattern(SearchText()) << LikePattern(SearchText());
    }
    Model->SetQuery(
        "SELECT id, wyk, Tem, opis, data, alias, stat, dla, dataz, uz, akt, anul, wers "
        "FROM " +
            Tab("bok") + where + " ORDER BY data DESC, id",
        params);
    Lh->setText(" " + PictureTag(7) + " Biuro Obsługi Klientów ( <FONT color=\"#FF8040\">" +
                Model->CountText(Model->TotalCount()) + "</FONT> )");
}

// Only the mode is passed, as the dialog empties its own fields for "N". The list is reloaded only
// if the dialog was accepted.
void TFbok::NewCase() {
    QDialog* f = EnsureFbokAdd();
    if (!f) {
        ShowNotice(NotAvailableText("TFbokAdd"));
        return;
    }
    SetField(f, "OpenMode", "N");
    if (ShowModal(f) == QDialog::Accepted) Refresh();
}

// Both fields must be set before ShowModal, because the dialog loads the case while it is being
// shown. Reloading loses the position, so the same case is selected again afterwards.
void TFbok::ChangeCase() {
    const QString id = CurrentId();
    if (id.isEmpty()) return;
    QDialog* f = EnsureFbokAdd();
    if (!f) {
        ShowNotice(NotAvailableText("TFbokAdd"));
        return;
    }
    SetField(f, "OpenMode", "E");
    SetField(f, "MessageID", id);
    if (ShowModal(f) == QDialog::Accepted) {
        Refresh();
        SelectId(id);
    }
}

// The subject for the question is read from the current row before anything is deleted. A failed
// delete shows the database error, and the list is reloaded in either case.
void TFbok::DeleteCase() {
    const int row = CurrentRow();
    const QString id = CurrentId();
    if (id.isEmpty()) return;
    if (AskYesNoDefaultNo("Usunąć zapisaną sprawę u " + Model->Row(row).Str("Tem") + " ?") != mrYes)
        return;
    if (!DeleteDeskCase(id)) ShowNotice(LastExecError);
    Refresh();
}

// Dispatches the link codes set up in the constructor. The export works on the grid itself, so it
// needs no query of its own.
void TFbok::OperationClick(const QString& code) {
    if (code == "NOWA")
        NewCase();
    else if (code == "EDYT")
        ChangeCase();
    else if (code == "USUN")
        DeleteCase();
    else if (code == "EXP")
        ExportDbGridToExcel(DBG, ExportFileName);
}

// Picking a record is left to the base class; in normal use the chosen case opens for editing.
void TFbok::DefaultAction(const QString& id) {
    if (PickMode) {
        TListWindow::DefaultAction(id);
        return;
    }
    ChangeCase();
}

}  // namespace trovela
