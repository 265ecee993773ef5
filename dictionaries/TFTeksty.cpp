/*
 * Lists the `defs` texts of the category chosen on the left and lets the user add, edit, delete,
 * pick or make default one of them. The caller sets Group and PickMode before showing the window
 * and reads ChosenText afterwards. showEvent selects the category and fills the grid; the row
 * links then arrive in SGAnchorClick, and changes to the table end in LoadGrid, so the grid is
 * redrawn from the database. Adding and editing share the TFUW memo, whose Style, Heading and Mode
 * must be set before ShowModal and whose Saved and M1 are read after it.
 */
#include "dictionaries/TFTeksty.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Ui.h"
#include "core/forms/EntryDialog.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/LinkTable.h"
#include "dictionaries/DictionaryRules.h"
#include "dictionaries/Register.h"
#include "dictionaries/TFUW.h"

namespace trovela {

namespace {
// Item data role holding the category's `defs` key; it is empty on a heading.
constexpr int KeyRole = Qt::UserRole + 1;
// Positions follow both SetColumns and the cell list in LoadGrid. ColId and ColPole2 are given
// width 0: they carry values for SGAnchorClick.
enum GridColumn { ColText = 0, ColActions = 1, ColId = 2, ColDefault = 3, ColPole2 = 4 };
}  // namespace

TFTeksty::TFTeksty(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Zdefiniowane teksty");
    setWindowState(Qt::WindowMaximized);
    auto* body = new QVBoxLayout(this);
    body->addWidget(new QLabel("<b> Zdefiniowane teksty</b>", this));
    auto* main = new QHBoxLayout;
    aLV = new QListWidget(this);
    aLV->setToolTip("Wybierz kategorię");
    for (const StoredTextGroup& g : StoredTextCategories()) {
        auto* item = new QListWidgetItem(g.key.isEmpty() ? g.caption : "   " + g.caption, aLV);
        item->setData(KeyRole, g.key);
        if (g.key.isEmpty()) {
            QFont f = item->font();
            f.setBold(true);
            item->setFont(f);
        }
    }
    main->addWidget(aLV);
    auto* right = new QVBoxLayout;
    Lcount = new QLabel("Teksty", this);
    right->addWidget(Lcount);
    SG = new TLinkTable(this);
    SG->SetColumns({{"Tekst", 400},
                    {"Akcja", 180, true},
                    {"ID", 0},
                    {"Domyślny", 80, true},
                    {"Pole2", 0},
                    {"Pole2", 0}});
    right->addWidget(SG, 1);
    main->addLayout(right, 1);
    body->addLayout(main, 1);
    auto* buttons = new QHBoxLayout;
    Bzap = new QPushButton("  Dodaj", this);
    Bkon = new QPushButton("   Zakończ", this);
    // An auto-default button would be pressed by Enter anywhere in the dialog.
    for (QPushButton* b : {Bzap, Bkon}) b->setAutoDefault(false);
    buttons->addWidget(Bzap);
    buttons->addStretch(1);
    buttons->addWidget(Bkon);
    body->addLayout(buttons);
    connect(Bzap, &QPushButton::clicked, this, &TFTeksty::BdodClick);
    connect(Bkon, &QPushButton::clicked, this, &QDialog::reject);
    connect(SG, &TLinkTable::LinkClicked, this, &TFTeksty::SGAnchorClick);
    // Only a move made by the user loads here; SelectCategory loads the grid itself.
    connect(aLV, &QListWidget::currentRowChanged, this, [this] {
        if (HasUserFocus(aLV)) LoadGrid();
    });
}

QString TFTeksty::SelectedKey() const {
    const QListWidgetItem* it = aLV->currentItem();
    return it ? it->data(KeyRole).toString() : QString();
}

QString TFTeksty::SelectedCaption() const {
    const QListWidgetItem* it = aLV->currentItem();
    return it ? it->text().trimmed() : QString();
}

void TFTeksty::SelectCategory(int index) {
    {
        // With the signal blocked the grid loads exactly once, below, even when the row was
        // already current.
        const QSignalBlocker block(aLV);
        aLV->setCurrentRow(index);
    }
    LoadGrid();
}

void TFTeksty::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show, such as restoring a minimised window, must not reset the selection or
    // the chosen text.
    if (event->spontaneous()) return;
    ChosenText.clear();
    // Stays in force when Group is empty or matches no key; row 0 is passed over as a heading.
    int index = 1;  // the first category
    for (int i = 0; i < aLV->count(); ++i)
        if (!Group.isEmpty() && aLV->item(i)->data(KeyRole).toString() == Group) index = i;
    SelectCategory(index);
}

void TFTeksty::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The two fixed columns take 180 + 80 = 260 of the 300 kept back. A grid 1000 wide gives the
    // text 700; one 350 wide would give 50, so the minimum of 100 applies.
    SG->setColumnWidth(ColText, std::max(100, SG->width() - 300));
}

void TFTeksty::LoadGrid() {
    SG->ClearRows();
    // The grid keeps one blank row when there is nothing to list. The first record fills that row
    // and later ones are appended, so three texts give three rows.
    SG->AddRow({});
    const QString key = SelectedKey();
    if (!aLV->currentItem()) {
        Lcount->setText("Teksty");
        return;
    }
    TDataSet ds;
    int count = 0;
    if (OpenQuery(ds,
                  "SELECT ID, Nazw, Nazw4, Pole2 FROM " + Tab("defs") +
                      " WHERE Pole = ? AND (Anul <> ? OR Anul IS NULL) ORDER BY Pole2, ID",
                  {key, "T"})) {
        for (; !ds.Eof(); ds.Next(), ++count) {
            QString actions = HtmlLink("Z", "zmień") + "&nbsp;&nbsp;" + HtmlLink("U", "usuń");
            if (PickMode == "T") actions += "&nbsp;&nbsp;<b>" + HtmlLink("W", "wybierz ten") + "</b>";
            const QString marker =
                ds.Str("Nazw") == "T" ? QString("<b>domyślny</b>") : HtmlLink("D", "ustaw jako");
            const QStringList cells = {ds.Str("Nazw4"), actions,          ds.Str("ID"),
                                       marker,          ds.Str("Pole2"), ds.Str("Pole2")};
            if (count == 0) {
                for (int c = 0; c < cells.size(); ++c) SG->SetCell(0, c, cells[c]);
            } else {
                SG->AddRow(cells);
            }
        }
    }
    Lcount->setText("Teksty [" + QString::number(count) + "]");
}

void TFTeksty::BdodClick() {
    const QString key = SelectedKey();
    if (key.isEmpty()) {
        ShowNotice("Wybierz rodzaj tekstu");
        return;
    }
    const QString caption = SelectedCaption();
    TFUW* memo = EnsureFUW();
    memo->Style = "tekst";
    memo->Heading = caption;
    memo->Mode = "N";
    ShowModal(memo);
    if (!memo->Saved) return;
    // Counted before the insert, so zero means that the new text is the first live one with this
    // key and caption and becomes the default. A failed query gives an invalid value, and the text
    // is then stored as not default.
    const QVariant others =
        QueryValue("SELECT COUNT(*) FROM " + Tab("defs") +
                       " WHERE Pole = ? AND Pole2 = ? AND (Anul <> ? OR Anul IS NULL)",
                   {key, caption, "T"});
    const bool first = others.isValid() && others.toLongLong() == 0;
    if (!InsertRow("defs", {{"ID", NewRecordId("TEK")},
                            {"Pole", key},
                            {"Pole2", caption},
                            {"Nazw4", memo->M1->toPlainText()},
                            {"Nazw", first ? "T" : "N"},
                            {"Akt", "T"},
                            {"Anul", "N"},
                            {"Wers", 0}}))
        ShowNotice(LastExecError);
    LoadGrid();
}

void TFTeksty::SGAnchorClick(const QString& code, int row) {
    const QString id = SG->Cell(row, ColId);
    // The blank row of an empty list has no ID, so its links do nothing.
    if (id.isEmpty()) return;
    if (code == "Z") {
        TFUW* memo = EnsureFUW();
        memo->Style = "tekst";
        memo->Heading = SG->Cell(row, ColPole2);
        memo->Mode = "E";
        // The text must be in M1 before the memo opens; mode "E" keeps it there, while "N" would
        // clear it.
        memo->M1->setPlainText(SG->Cell(row, ColText));
        ShowModal(memo);
        if (!memo->Saved) return;
        UpdateRowById("defs", {{"Nazw4", memo->M1->toPlainText()}, {"Akt", "T"}}, id);
    } else if (code == "U") {
        if (AskYesNoDefaultNo("Usunąć tekst ?") != mrYes) return;
        // Deletes in two steps: the row is marked first, then marked rows with Wers 0 are
        // physically removed. A marked row with another Wers stays in the table, and the Anul
        // filter of LoadGrid hides it. The DELETE has no ID condition, so it covers all such rows
        // of `defs`.
        UpdateRowById("defs", {{"Anul", "T"}, {"Akt", "T"}}, id);
        ExecSql("DELETE FROM " + Tab("defs") + " WHERE Anul = ? AND Wers = ?", {"T", 0});
    } else if (code == "W") {
        if (PickMode != "T") return;
        ChosenText = SG->Cell(row, ColText);
        accept();
        return;
    } else if (code == "D") {
        // The group is its key: one default per key, whatever caption its writers stored.
        UpdateRows("defs", {{"Nazw", "N"}, {"Akt", "T"}}, "Pole = ?", {SelectedKey()});
        // Must follow the reset of the whole key; in the reverse order the reset would wipe the
        // mark just set.
        UpdateRowById("defs", {{"Nazw", "T"}}, id);
    } else {
        return;
    }
    LoadGrid();
}

void TFTeksty::done(int result) {
    // Both are cleared so that the next opening does not inherit them. ChosenText is kept for the
    // caller to read, and showEvent empties it.
    Group.clear();
    PickMode.clear();
    QDialog::done(result);
}

}  // namespace trovela
