/*
 * Shows the list of persons with four search boxes, a filter panel and an information panel, and
 * opens the person card for new and changed rows. SortMode ties the parts together: it decides the
 * order, the marked column and the highlighted box, and in mode 1 the text of Esz also filters the
 * rows. Header clicks and clicks into a search box set it and call Refresh, and LoadList then
 * builds the query from it. The other three boxes do not filter; they jump to a matching row in
 * the loaded list.
 */
#include "clients/persons/TFOsoby.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QStyle>
#include <QVBoxLayout>

#include "clients/persons/Persons.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ui.h"
#include "core/forms/LinkLabel.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

// kMarked is the background of the box that belongs to the current sort mode, kSearching that of
// Esz while it holds typed text.
const QColor kMarked(0xFF, 0xFF, 0xAA);  // $AAFFFF
const QColor kSearching(0x88, 0xFF, 0x88);

// An invalid color stands for the default and brings back the base color of the widget's style.
void Paint(QLineEdit* e, const QColor& c) {
    QPalette p = e->palette();
    p.setColor(QPalette::Base, c.isValid() ? c : e->style()->standardPalette().color(QPalette::Base));
    e->setPalette(p);
}

}  // namespace

TFOsoby::TFOsoby(QWidget* parent) : TListWindow(parent) {
    setObjectName("TFOsoby");
    setWindowTitle("Osoby");
    setWindowState(Qt::WindowMaximized);
    Lh->setText("<b>Osoby</b>");
    SearchDelayMs = 200;
    Body->insertWidget(1, new QLabel("Nazwisko               Klient / Placówka   Miejscowość          "
                                     "Adres ",
                                     this));
    Eszk = new QLineEdit(this);
    Eszk->setObjectName("Eszk");
    Eszm = new QLineEdit(this);
    Eszm->setObjectName("Eszm");
    Esza = new QLineEdit(this);
    Esza->setObjectName("Esza");
    for (QLineEdit* e : {Eszk, Eszm, Esza}) {
        FilterBar->addWidget(e);
        // The filter delivers mouse presses to eventFilter, which switches the sort mode.
        e->installEventFilter(this);
    }
    FilterBar->addStretch(1);

    // Index 3 counts the caption label inserted at position 1 above. Another widget put in before
    // the middle row would shift it again.
    auto* middle = qobject_cast<QHBoxLayout*>(Body->itemAt(3)->layout());
    auto* panel = new QWidget(this);
    auto* pv = new QVBoxLayout(panel);
    pv->addWidget(new QLabel("<b> Filtrowanie</b>", panel));
    auto combo = [&](const char* name, const QString& label) {
        pv->addWidget(new QLabel(label, panel));
        auto* c = new QComboBox(panel);
        c->setObjectName(name);
        pv->addWidget(c);
        return c;
    };
    // Editable, so an alias can also be typed by hand; LoadList reads the text, not the index.
    CBkl = combo("CBkl", "Placówka");
    CBkl->setEditable(true);
    CBr = combo("CBr", "Rodzaj");
    CBst = combo("CBst", "Stanow.");
    CBuz = combo("CBuz", "Przeds.");
    CBak = combo("CBak", "Akwizytor");
    CBceg = combo("CBceg", "Obszar");
    auto* bflt = new QPushButton("Filtruj", panel);
    bflt->setObjectName("Bflt");
    bflt->setAutoDefault(false);
    pv->addWidget(bflt);
    pv->addWidget(new QLabel("<b> Informacje i notatka</b>", panel));
    HLB = new TLinkLabel(panel);
    HLB->setObjectName("HLB");
    pv->addWidget(HLB);
    pv->addStretch(1);
    panel->setFixedWidth(200);
    if (middle) middle->insertWidget(0, panel);
    // The combo boxes have no signals of their own connected here, so a new choice takes effect
    // with this button or the next reload.
    connect(bflt, &QPushButton::clicked, this, [this] { Refresh(); });
    CBuz->addItem("-->Wszyscy");
    // The "-->" prefix is what PersonListConditions tests to skip a filter. As the first item
    // added it also becomes the current one.
    CBkl->addItem("-->Wszyscy");

    Aoper->setText("<b> Operacje</b><br>" + HtmlLink("NOWA", "F5 - Nowa osoba") + "<br>" +
                   HtmlLink("EDYT", "Zmień dane osoby") + "<br>" + HtmlLink("USUN", "Usuń osobę") +
                   "<br>" + HtmlLink("EXP", "Exportuj do Excela"));
    Aoper->show();
    ExportFileName = "Osoby.xls";

    // The first four columns stand in the order of the search boxes Esz, Eszk, Eszm and Esza,
    // which lets sort modes 1 to 4 serve both. Moving one of them breaks that match.
    SetColumns({{.field = "Nazw",
                 .caption = "Nazwisko i Imię",
                 .width = 180,
                 .text = [](const TSqlRow& r) { return r.Str("Nazw") + " " + r.Str("Imie"); }},
                {.field = "Alias", .caption = "Klient / Placówka", .width = 140},
                {.field = "Mias", .caption = "Miejscowość", .width = 110},
                {.field = "Ulic", .caption = "", .width = 120},
                {.field = "Gr", .caption = "Rodzaj", .width = 90},
                {.field = "Sta", .caption = "Stanowisko", .width = 90},
                {.field = "Kat", .caption = "", .width = 30},
                {.field = "LastW", .caption = "Ost. kontakt", .width = 90},
                {.field = "Ceg", .caption = "Obszar", .width = 80},
                {.field = "T1", .caption = "Telefon", .width = 90},
                {.field = "Mail", .caption = "e-Mail", .width = 130},
                {.field = "UZ", .caption = "Przedstawiciel", .width = 90}});
    // Columns count from 0 and sort modes from 1: a click on Mias, column 2, gives mode 3, which
    // sorts by Mias and highlights Eszm.
    connect(DBG->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        SortMode = column + 1;
        Refresh();
    });
    // The selection model belongs to the model set on the view at this point; setting another
    // model on DBG would need a new connection.
    connect(DBG->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { HLB->setText(InfoHtml()); });
    connect(Eszk, &QLineEdit::textEdited, this, [this] { LocateTyped(Eszk, "Alias"); });
    connect(Eszm, &QLineEdit::textEdited, this, [this] { LocateTyped(Eszm, "Mias"); });
    connect(Esza, &QLineEdit::textEdited, this, [this] { LocateTyped(Esza, "Ulic"); });
    // clear does not emit textEdited, so emptying the other boxes does not run LocateTyped.
    connect(Esz, &QLineEdit::textEdited, this, [this](const QString& t) {
        for (QLineEdit* e : {Eszk, Eszm, Esza}) e->clear();
        Paint(Esz, t.isEmpty() ? QColor() : kSearching);
    });
}

void TFOsoby::FormShow() {
    // Filled at the first showing only, since afterwards the combo is no longer empty. Without
    // dane just the entries that filter nothing are there.
    if (CBak->count() == 0) {
        CBak->addItem("-->Wszyscy");
        CBceg->addItem("-->Wszystkie");
        if (dane)
            for (const DictionaryEntry& e : dane->LV) {
                if (e.Pole.trimmed() == "AK") CBak->addItem(e.Nazw);
                if (e.Pole.trimmed() == "OB") CBceg->addItem(e.Nazw);
            }
        CBak->setCurrentIndex(0);
        CBceg->setCurrentIndex(0);
    }
    if (!clientsFilled_) {
        // The client filter's aliases, once in the window's life.
        clientsFilled_ = true;
        // The flag is already set here, so a failed query is not tried again at the next showing.
        TDataSet ds;
        if (OpenQuery(ds, "SELECT DISTINCT Alias FROM " + Tab("osoby") +
                              " WHERE Anul <> 'T' AND Alias <> '' ORDER BY Alias"))
            for (; !ds.Eof(); ds.Next()) CBkl->addItem(ds.Str("Alias"));
    }
    Refresh();
}

void TFOsoby::LoadList() {
    // Resets the highlights before one is set. Esz is passed over while it holds a search text,
    // which keeps its search color.
    for (QLineEdit* e : {Esz, Eszk, Eszm, Esza})
        if (e != Esz || SearchText().isEmpty()) Paint(e, QColor());
    // Indexed by SortMode - 1: mode 3 highlights marked[2], which is Eszm. Modes above 4 have no
    // box.
    QLineEdit* marked[] = {Esz, Eszk, Eszm, Esza};
    if (SortMode >= 1 && SortMode <= 4) Paint(marked[SortMode - 1], kMarked);
    // PersonListConditions fills params while it builds the text, so it has to run before
    // SetQuery.
    QVariantList params;
    const QString where = PersonListConditions(CBkl->currentText(), CBak->currentText(),
                                               CBceg->currentText(), SortMode, SearchText(), params);
    Model->SetQuery("SELECT * FROM " + Tab("osoby") + " WHERE Anul <> 'T'" + where +
                        PersonListOrder(SortMode),
                    params);
    Model->SetMarkedColumn(SortMode >= 1 && SortMode <= 6 ? SortMode - 1 : -1);
    // Set here as well, so that the panel is renewed after a load even if no row change is
    // signalled.
    HLB->setText(InfoHtml());
}

// Gives an empty text when no row is current. Field values pass through HtmlText before they are
// joined into the markup, and a second phone gets a line only when it is filled.
QString TFOsoby::InfoHtml() const {
    const int row = CurrentRow();
    if (row < 0) return {};
    const TSqlRow r = Model->Row(row);
    QStringList lines;
    const QString mail = r.Str("Mail");
    lines << "<a href=\"mailto:" + HtmlText(mail) + "\">" + HtmlText(mail) + "</a>";
    lines << "<b>" + HtmlText(r.Str("T1")) + "</b>";
    if (!r.Str("T2").isEmpty()) lines << "<b>" + HtmlText(r.Str("T2")) + "</b>";
    lines << "Grupa <b>" + HtmlText(r.Str("Gr")) + "</b>";
    lines << "Obszar <b>" + HtmlText(r.Str("Ceg")) + "</b>";
    return lines.join("<br>");
}

// The numbers are the sort modes of the boxes. The event still goes on to the base class, so the
// press is not swallowed here.
bool TFOsoby::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == Esz) SearchEditClicked(Esz, 1);
        if (watched == Eszk) SearchEditClicked(Eszk, 2);
        if (watched == Eszm) SearchEditClicked(Eszm, 3);
        if (watched == Esza) SearchEditClicked(Esza, 4);
    }
    return TListWindow::eventFilter(watched, event);
}

void TFOsoby::SearchEditClicked(QLineEdit* edit, int mode) {
    // A click into the active box that has the focus must not wipe the text being typed.
    if (SortMode == mode && edit->hasFocus()) return;
    for (QLineEdit* e : {Esz, Eszk, Eszm, Esza}) {
        // Signals are blocked so that clearing four boxes sets off no handlers; the single Refresh
        // below does the work.
        e->blockSignals(true);
        e->clear();
        e->blockSignals(false);
    }
    SortMode = mode;
    Refresh();
}

// Searches the rows already loaded and runs no query. Text in the other boxes is dropped, and
// without a match the current row stays.
void TFOsoby::LocateTyped(QLineEdit* edit, const QString& field) {
    for (QLineEdit* e : {Esz, Eszk, Eszm, Esza})
        if (e != edit) {
            e->blockSignals(true);
            e->clear();
            e->blockSignals(false);
        }
    const int row = Model->Locate(field, edit->text());
    if (row >= 0) SelectRow(row);
}

void TFOsoby::NewPerson() {
    QDialog* f = EnsureFkontrahOs();
    if (!f) {
        ShowNotice(NotAvailableText("TFkontrahOs"));
        return;
    }
    SetField(f, "OpenMode", "N");
    // A new person starts without a client, so both fields are emptied before the card is shown.
    ClearField(f, "ClientID");
    ClearField(f, "ClientAlias");
    if (ShowModal(f) == QDialog::Accepted) Refresh();
}

void TFOsoby::EditPerson() {
    const QString id = CurrentId();
    if (id.isEmpty()) {
        ShowNotice("Wskaż osobę");
        return;
    }
    QDialog* f = EnsureFkontrahOs();
    if (!f) {
        ShowNotice(NotAvailableText("TFkontrahOs"));
        return;
    }
    SetField(f, "OpenMode", "E");
    SetField(f, "PersonID", id);
    // A full reload rather than a repaint, since a changed name or client can move the row or take
    // it out of the filter.
    if (ShowModal(f) == QDialog::Accepted) Refresh();
}

void TFOsoby::DeleteCurrentPerson() {
    const int row = CurrentRow();
    const QString id = CurrentId();
    if (id.isEmpty()) {
        ShowNotice("Wskaż osobę");
        return;
    }
    // Read only after the ID check, when there is a current row to read.
    const TSqlRow r = Model->Row(row);
    if (AskYesNoDefaultNo("Usunąć osobę " + r.Str("Nazw") + " " + r.Str("Odd") + " ?") != mrYes)
        return;
    // The reload follows in either case, so the list shows what the database holds even after a
    // failure.
    if (!DeletePerson(id)) ShowNotice(LastExecError);
    Refresh();
}

void TFOsoby::OperationClick(const QString& code) {
    if (code == "NOWA") NewPerson();
    else if (code == "EDYT") EditPerson();
    else if (code == "USUN") DeleteCurrentPerson();
    else if (code == "EXP") {
        // Exporting needs ListExporter to be set; otherwise the user gets a notice instead of a
        // file.
        if (ListExporter)
            ExportClick();
        else
            ShowNotice(NotAvailableText("EXP"));
    }
}

void TFOsoby::DefaultAction(const QString& id) {
    // When the window serves to pick a person, the base class handles the choice. Otherwise the
    // card opens for the current row, as EditPerson takes CurrentId and not the id passed in.
    if (PickMode) {
        TListWindow::DefaultAction(id);
        return;
    }
    EditPerson();
}

}  // namespace trovela
