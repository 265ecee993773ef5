/*
 * Runs the dialog that lists invoice templates beside the lines of the chosen one. Refresh reloads
 * the templates at each showing and after a template or its lines change, then hands the first row
 * to Choose, which sets Selection, the caption ST and lines_ together. Links in a row go through
 * SGAnchorClick; the buttons and F12 have handlers of their own. Mode must be set before the
 * dialog is shown, because Refresh reads it to show or hide the sales panel. After a close with
 * mrOk the caller reads ChosenLines, Multiplier and PriceChange.
 */
#include "sales/editor/TFfaktWzor.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/Globals.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/NamedWidgets.h"
#include "core/forms/NumberField.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"

namespace trovela {

namespace {
using named::Named;
}  // namespace

TFfaktWzor::TFfaktWzor(QWidget* parent) : QDialog(parent) {
    setObjectName("TFfaktWzor");
    setWindowTitle("Wzorce faktur");
    setWindowState(Qt::WindowMaximized);
    auto* body = new QVBoxLayout(this);
    body->addWidget(new QLabel("<b>Wzorce faktur</b>", this));
    auto* lists = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(" Dostępne wzorce", this));
    // Four columns a row: code and name, the three links, then the hidden ID and code. Refresh
    // fills them in this order and a rename rewrites columns 0 and 3, so a moved column has to
    // move in all three places.
    SG = Named(new QTableWidget(0, 4, this), "SG");
    SG->horizontalHeader()->hide();
    SG->verticalHeader()->hide();
    SG->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SG->setSelectionBehavior(QAbstractItemView::SelectRows);
    SG->setColumnWidth(0, 270);
    SG->setColumnWidth(1, 190);
    SG->setColumnHidden(2, true);
    SG->setColumnHidden(3, true);
    auto* links = new TLinkDelegate(SG);
    SG->setItemDelegateForColumn(0, links);
    SG->setItemDelegateForColumn(1, links);
    connect(links, &TLinkDelegate::LinkClicked, this,
            [this](const QString& code, const QModelIndex& i) { SGAnchorClick(i.row(), code); });
    // Clicking a cell chooses its row as the "W" link does; Choose itself turns away rows that
    // have no template.
    connect(SG, &QTableWidget::cellClicked, this, [this](int r) { Choose(r); });
    left->addWidget(SG, 1);
    lists->addLayout(left, 1);
    auto* right = new QVBoxLayout;
    ST = Named(new QLabel(this), "ST");
    right->addWidget(ST);
    right->addWidget(new QLabel(" Pozycje na wzorcu", this));
    LVp = Named(new QTreeWidget(this), "LVp");
    LVp->setHeaderLabels({"Kod", "Nazwa", "Ilość"});
    LVp->setRootIsDecorated(false);
    right->addWidget(LVp, 1);
    lists->addLayout(right, 1);
    body->addLayout(lists, 1);

    PanB = Named(new QWidget(this), "PanB");
    auto* pb = new QHBoxLayout(PanB);
    pb->addWidget(new QLabel("<b>Dane do sprzedaży z wzorca</b>", PanB));
    pb->addWidget(new QLabel("Liczba", PanB));
    Ei = Named(new QLineEdit("1", PanB), "Ei");
    MakeNumberField(Ei);
    Ei->setMaximumWidth(70);
    pb->addWidget(Ei);
    pb->addWidget(new QLabel("x", PanB));
    pb->addWidget(new QLabel("Zmiana ceny +/-", PanB));
    Epr = Named(new QLineEdit("0", PanB), "Epr");
    MakeNumberField(Epr);
    Epr->setMaximumWidth(70);
    pb->addWidget(Epr);
    pb->addWidget(new QLabel("%", PanB));
    Bzap = Named(new QPushButton("F12 - Dodaj do faktury", PanB), "Bzap");
    pb->addWidget(Bzap);
    pb->addStretch(1);
    body->addWidget(PanB);

    auto* bottom = new QHBoxLayout;
    Bdodw = Named(new QPushButton("Dodaj wzorzec", this), "Bdodw");
    BdodPoz = Named(new QPushButton("Dodaj pozycję z Kartoteki", this), "BdodPoz");
    Bkon = Named(new QPushButton("Zakończ", this), "Bkon");
    bottom->addWidget(Bdodw);
    bottom->addWidget(BdodPoz);
    bottom->addStretch(1);
    bottom->addWidget(Bkon);
    body->addLayout(bottom);
    // Without this QDialog could click one of these buttons when Enter is pressed in Ei or Epr.
    for (auto* b : {Bzap, Bdodw, BdodPoz, Bkon}) b->setAutoDefault(false);
    connect(Bzap, &QPushButton::clicked, this, [this] { BzapClick(); });
    connect(Bdodw, &QPushButton::clicked, this, [this] { BdodwClick(); });
    connect(BdodPoz, &QPushButton::clicked, this, [this] { BdodPozClick(); });
    connect(Bkon, &QPushButton::clicked, this, &QDialog::reject);
}

void TFfaktWzor::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Refresh();
}

void TFfaktWzor::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F12) return BzapClick();
    if (event->key() == Qt::Key_Escape) return reject();
    QDialog::keyPressEvent(event);
}

// Text that is no number counts as 0, which BzapClick refuses as a quantity; for PriceChange
// below, 0 means no change of price.
double TFfaktWzor::Multiplier() const { return ParseTypedNumber(Ei->text()).value_or(0); }
double TFfaktWzor::PriceChange() const { return ParseTypedNumber(Epr->text()).value_or(0); }

void TFfaktWzor::Refresh() {
    ST->clear();
    Selection.clear();
    PanB->setVisible(Mode == "F");
    LVp->clear();
    lines_.clear();
    Ei->setText("1");
    if (!LoadTemplates(templates_)) ShowNotice("UWAGA\n" + LastExecError);
    SG->setRowCount(0);
    // An empty list still leaves one blank row. Its index 0 is not below templates_.size() of 0,
    // so Choose, SGAnchorClick and BdodPozClick each stop at their range check and do not index
    // templates_.
    SG->setRowCount(qMax(1, int(templates_.size())));
    for (int r = 0; r < templates_.size(); ++r) {
        const TTemplate& t = templates_[r];
        SG->setItem(r, 0,
                    new QTableWidgetItem("<b><FONT COLOR=\"#00000099\">" + HtmlText(t.Kod) +
                                         "</FONT></b><BR>" + HtmlText(t.Nazw)));
        SG->setItem(r, 1,
                    new QTableWidgetItem(HtmlLink("W", "Wybierz") + "   " + HtmlLink("Z", "Zmień") +
                                         "   " + HtmlLink("U", "Usuń")));
        SG->setItem(r, 2, new QTableWidgetItem(t.ID));
        SG->setItem(r, 3, new QTableWidgetItem(t.Kod));
    }
    SG->resizeRowsToContents();
    if (!templates_.isEmpty()) Choose(0);
}

// Keeps the grid's current row, ST, Selection and lines_ on the same template. BzapClick relies on
// that: it tests ST and lines_, not the grid.
void TFfaktWzor::Choose(int row) {
    if (row < 0 || row >= templates_.size()) return;
    SG->setCurrentCell(row, 0);
    ST->setText(templates_[row].Kod);
    Selection = templates_[row].ID;
    if (!LoadTemplateLines(Selection, lines_)) ShowNotice("UWAGA\n" + LastExecError);
    LVp->clear();
    for (const TTemplateLine& l : lines_) {
        auto* it = new QTreeWidgetItem(LVp, {l.code, l.name, FormatQuantity(l.quantity)});
        it->setTextAlignment(2, Qt::AlignRight);
    }
}

void TFfaktWzor::SGAnchorClick(int row, const QString& code) {
    if (row < 0 || row >= templates_.size()) return;
    // A copy, so the old code and name stay at hand while the list entry is rewritten or the list
    // is reloaded.
    const TTemplate t = templates_[row];
    if (code == "W") return Choose(row);
    if (code == "Z") {
        const auto name = InputBox("Zmiana nazwy wzorca", "Podaj nazwę", t.Kod);
        if (!name || name->trimmed().isEmpty()) return;
        if (!RenameTemplate(t.ID, *name)) return ShowNotice("UWAGA\n" + LastExecError);
        // The row is patched in place instead of calling Refresh, which would jump back to the
        // first template and reset the quantity to 1. ST follows only when the renamed template is
        // the chosen one.
        templates_[row].Kod = name->trimmed();
        SG->item(row, 0)->setText("<b><FONT COLOR=\"#00000099\">" + HtmlText(templates_[row].Kod) +
                                  "</FONT></b><BR>" + HtmlText(t.Nazw));
        SG->item(row, 3)->setText(templates_[row].Kod);
        if (Selection == t.ID) ST->setText(templates_[row].Kod);
        return;
    }
    if (code == "U") {
        if (AskYesNo("Czy na pewno usunąć wzorzec " + t.Kod + " ?") != mrYes) return;
        if (!DeleteTemplate(t.ID)) return ShowNotice("UWAGA\n" + LastExecError);
        Refresh();
    }
}

void TFfaktWzor::BdodwClick() {
    const auto name = InputBox("Dodanie nowego wzorca", "Podaj nazwę");
    if (!name || name->trimmed().isEmpty()) return;
    // The result is the text of the refusal; empty means the template was made.
    const QString refused = CreateTemplate(*name);
    if (!refused.isEmpty()) return ShowNotice(refused);
    Refresh();
}

void TFfaktWzor::BdodPozClick() {
    // Takes the grid's current row, which Choose sets too, so the card opens for the template
    // highlighted there.
    const int row = SG->currentRow();
    if (row < 0 || row >= templates_.size()) return ShowNotice("Wybierz Wzorzec");
    QDialog* card = EnsureForm("TFtowarAdd");
    if (!card) return ShowNotice(NotAvailableText("TFtowarAdd"));
    // The fields are set by name before the modal showing, with the template's own ID passed as
    // GoodsID. Refresh follows whatever the card's result was, since lines may have been changed
    // in it.
    SetField(card, "GoodsID", templates_[row].ID);
    SetField(card, "OpenMode", "E");
    SetField(card, "ShowTemplatePage", "T");
    ShowModal(card);
    Refresh();
}

// Three conditions before the dialog gives a result: a chosen template, a multiplier above 0 and
// at least one line. The list stays loaded after closing, so the caller can still read it.
void TFfaktWzor::BzapClick() {
    if (ST->text().isEmpty()) return ShowNotice("Należy wybrać wzorzec");
    if (Multiplier() <= 0) return ShowNotice("Należy podać ilość");
    if (lines_.isEmpty())
        return ShowNotice("Nie zdefiniowano pozycji wzorca (w Kartotece Towarów)");
    done(mrOk);
}

}  // namespace trovela
