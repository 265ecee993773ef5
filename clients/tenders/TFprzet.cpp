/*
 * Shows tenders in a grid with a filter panel on the side and a detail area below. The controls
 * are read by Filter(), and TenderListSelect turns the result into the query used by both LoadList
 * and the export in SBeksClick. The flag open_ keeps the grid empty until the user asks for data:
 * RefreshList sets it, LoadList sets it when there is search text, and FormShow resets it. Moving
 * to another row fills the representative and the note, and ShowDetails loads whichever detail tab
 * is in front. Adding and editing are handed to a separate dialog, which also receives the ids of
 * the listed rows for browsing.
 */
#include "clients/tenders/TFprzet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/Globals.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/NumberField.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

// autoDefault is off so that Enter, which starts the search in this window, does not press one of
// the buttons instead.
QPushButton* HeadButton(QHBoxLayout* bar, QWidget* parent, const QString& text, const char* name) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    bar->addWidget(b);
    return b;
}

// Indexed by the result of TenderStatusIcon, so the four marks must stay in step with its values 0
// to 3.
const char* const kStateMarks[] = {"○", "✖", "◔", "●"};

}  // namespace

TFprzet::TFprzet(QWidget* parent) : TListWindow(parent) {
    setObjectName("TFprzet");
    setWindowTitle("Przetargi");
    setWindowState(Qt::WindowMaximized);
    SearchOnEnter = true;
    Lh->setText("<b>Przetargi</b>");
    auto* head = new QHBoxLayout;
    SBrep = HeadButton(head, this, "Zmień\nPrzedstawiciela", "SBrep");
    SBrap = HeadButton(head, this, "Zestawienia", "SBrap");
    SBpa = HeadButton(head, this, "Pakiety", "SBpa");
    SBeks = HeadButton(head, this, "Export", "SBeks");
    SBn = HeadButton(head, this, "Dodaj", "SBn");
    SBu = HeadButton(head, this, "Usuń", "SBu");
    BBCrm = HeadButton(head, this, "Edytuj", "BBCrm");
    head->addStretch(1);
    Body->insertLayout(1, head);
    Bkon->setText("Zakończ");
    auto* lsz = new TLinkLabel(HtmlLink("SZ", "Szukaj"), this);
    lsz->setObjectName("Lsz");
    FilterBar->addWidget(lsz);
    FilterBar->addStretch(1);
    // Goes through RefreshList and not plain Refresh, because only the former opens a list that is
    // still empty.
    connect(lsz, &TLinkLabel::LinkClicked, this, [this] { RefreshList(); });

    // The filter panel.
    auto* middle = qobject_cast<QHBoxLayout*>(Body->itemAt(3)->layout());
    auto* panel = new QWidget(this);
    auto* form = new QFormLayout(panel);
    form->addRow(new QLabel("<b>Filtrowanie</b>", panel));
    // Adds a labelled combo as the next form row, so the order of the calls is the order on
    // screen.
    auto combo = [&](const char* name, const QString& label) {
        auto* c = new QComboBox(panel);
        c->setObjectName(name);
        form->addRow(label, c);
        return c;
    };
    CBf = combo("CBf", "Placów.");
    CBp = combo("CBp", "Przedst.");
    CBpr = combo("CBpr", "DZP");
    CBha = combo("CBha", "DH");
    CBprod = new QListWidget(panel);
    CBprod->setObjectName("CBprod");
    CBprod->setMaximumHeight(70);
    form->addRow("Prod.", CBprod);
    CBo = combo("CBo", "Obszar");
    auto box = [&](const char* name, const QString& text, bool on = false) {
        auto* b = new QCheckBox(text, panel);
        b->setObjectName(name);
        b->setChecked(on);
        form->addRow(b);
        return b;
    };
    Cbk4 = box("Cbk4", "4 m-ce do zakończenia");
    // Ticked from the start, so the first list leaves out ended tenders unless the user unticks
    // it.
    CBnz = box("CBnz", "Nie zakończone", true);
    CBudz = box("CBudz", "wygrane");
    CBnie = box("CBnie", "Nie startujemy");
    CBdo = new QCheckBox("Data podpisania", panel);
    CBdo->setObjectName("CBdo");
    CBdot = new QComboBox(panel);
    CBdot->setObjectName("CBdot");
    // These texts are data as well as captions: Filter() passes the chosen one on as the
    // comparison, spaces included. CBdzum uses the same three, and Label10Click relies on " >"
    // being at index 2.
    CBdot->addItems({" < ", " = ", " >"});
    Dot = new QDateEdit(QDate::currentDate(), panel);
    Dot->setObjectName("Dot");
    form->addRow(CBdo);
    form->addRow(CBdot, Dot);
    CBdz = new QCheckBox("Data zakończenia", panel);
    CBdz->setObjectName("CBdz");
    CBdzum = new QComboBox(panel);
    CBdzum->setObjectName("CBdzum");
    CBdzum->addItems({" < ", " = ", " >"});
    CBdzum->setCurrentIndex(2);
    Dza = new QDateEdit(QDate::currentDate(), panel);
    Dza->setObjectName("Dza");
    Label10 = new TLinkLabel(HtmlLink("4M", "4 m-ce"), panel);
    Label10->setObjectName("Label10");
    form->addRow(CBdz, Label10);
    form->addRow(CBdzum, Dza);
    CBw = new QCheckBox("Wartość", panel);
    CBw->setObjectName("CBw");
    CBwa = new QComboBox(panel);
    CBwa->setObjectName("CBwa");
    CBwa->addItems({"umowy", "wygranych"});
    // Usable only while CBw is ticked; the toggled connection further down keeps the two in step.
    CBwa->setEnabled(false);
    form->addRow(CBw, CBwa);
    Ew = new QLineEdit("1", panel);
    Ew->setObjectName("Ew");
    Ew2 = new QLineEdit("999", panel);
    Ew2->setObjectName("Ew2");
    MakeNumberField(Ew);
    MakeNumberField(Ew2);
    form->addRow("Od - do", Ew);
    form->addRow("", Ew2);
    Bflt = new QPushButton("Filtruj", panel);
    Bflt->setObjectName("Bflt");
    Bflt->setToolTip("Naciśnij przycisk aby zobaczyć instytucje");
    Bflt->setAutoDefault(false);
    form->addRow(Bflt);
    DBprz = new QLineEdit(panel);
    DBprz->setObjectName("DBprz");
    DBprz->setReadOnly(true);
    form->addRow("Przedstawiciel", DBprz);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName("PanFlt");
    scroll->setWidget(panel);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedWidth(290);
    if (middle) middle->addWidget(scroll);

    // The detail area.
    auto* detail = new QWidget(this);
    auto* dv = new QVBoxLayout(detail);
    CB = new QCheckBox(detail);
    CB->setObjectName("CB");
    CB->setChecked(true);
    auto* ld = new TLinkLabel(HtmlLink("LD", "Pokaż pakiety i zadania"), detail);
    ld->setObjectName("Ld");
    auto* dh = new QHBoxLayout;
    dh->addWidget(CB);
    dh->addWidget(ld);
    dh->addStretch(1);
    dv->addLayout(dh);
    auto* dbody = new QHBoxLayout;
    Mop = new QPlainTextEdit(detail);
    Mop->setObjectName("Mop");
    Mop->setReadOnly(true);
    Mop->setMaximumWidth(250);
    dbody->addWidget(Mop);
    PageC = new QTabWidget(detail);
    PageC->setObjectName("PageC");
    LVprod = new QListWidget(PageC);
    LVprod->setObjectName("LVprod");
    LVpak = new QTreeWidget(PageC);
    LVpak->setObjectName("LVpak");
    LVpak->setRootIsDecorated(false);
    LVpak->setHeaderLabels({"Nr pak.", "Pakiet", "Wartość", "Firma", "Firma wygrywająca",
                            "Osoba odpowiedzialna"});
    // ShowDetails decides by tab index, with 0 for producers and 1 for packages, so these two must
    // stay first and in this order.
    PageC->addTab(LVprod, "Producenci");
    PageC->addTab(LVpak, "Pakiety");
    for (const char* t : {"Zlecone zadania", "Alarmy", "Notatki"})
        PageC->addTab(new QWidget(PageC), QString::fromUtf8(t));
    dbody->addWidget(PageC, 1);
    dv->addLayout(dbody);
    detail->setFixedHeight(180);
    // Position 4 puts the detail area directly below the row that holds the grid and the filter
    // panel.
    Body->insertWidget(4, detail);

    // The position of a column in this list has a meaning outside the grid: a header click stores
    // it in SortColumn, which TenderListSelect receives through the filter. The default SortColumn
    // of 1 is "Nr przetargu", as counting starts with "W" at 0. Reordering columns therefore also
    // affects sorting and searching.
    SetColumns({{.field = "Stat",
                 .caption = "W",
                 .width = 26,
                 .align = Qt::AlignCenter,
                 .text = [](const TSqlRow& r) {
                     // The mark depends on today's date as well as on the stored status and end
                     // date, so it is worked out here when the cell text is made.
                     return QString::fromUtf8(
                         kStateMarks[TenderStatusIcon(r.Str("Stat"), r.Str("Dzum"),
                                                      QDate::currentDate())]);
                 }},
                {.field = "Nr",
                 .caption = "Nr przetargu",
                 .width = 90,
                 .text = [](const TSqlRow& r) {
                     // Only the displayed text gets the sign: with Nie = "T", number 17 shows as
                     // "⊘ 17". The row's Nr stays plain, which ShowDetails and SBuClick depend on.
                     return (r.Str("Nie") == "T" ? QString::fromUtf8("⊘ ") : QString()) +
                            r.Str("Nr");
                 }},
                {.field = "Naf", .caption = "Placówka", .width = 180},
                {.field = "Dot", .caption = "Data otwarcia", .width = 85, .format = TenderDateShown},
                {.field = "Dum", .caption = "Data podpis.", .width = 85, .format = TenderDateShown},
                {.field = "Dzum", .caption = "Data zakończ.", .width = 85, .format = TenderDateShown},
                {.field = "WW",
                 .caption = "Wygrane",
                 .width = 90,
                 .align = Qt::AlignRight | Qt::AlignVCenter,
                 .format = [](const QVariant& v) { return FormatAmount(v); }},
                {.field = "WP",
                 .caption = "Wartość",
                 .width = 90,
                 .align = Qt::AlignRight | Qt::AlignVCenter,
                 .format = [](const QVariant& v) { return FormatAmount(v); }},
                {.field = "Nao", .caption = "Przedstawiciel", .width = 110},
                {.field = "Napr", .caption = "DZP", .width = 90},
                {.field = "Nah", .caption = "DH", .width = 90},
                {.field = "Ceg", .caption = "Obszar", .width = 80}});

    connect(SBn, &QPushButton::clicked, this, &TFprzet::SBnClick);
    connect(BBCrm, &QPushButton::clicked, this, &TFprzet::BBCRMClick);
    connect(SBu, &QPushButton::clicked, this, &TFprzet::SBuClick);
    connect(SBeks, &QPushButton::clicked, this, &TFprzet::SBeksClick);
    connect(SBpa, &QPushButton::clicked, this, &TFprzet::SBpaClick);
    connect(SBrap, &QPushButton::clicked, this, [] { ShowNotice(NotAvailableText("Zestawienia")); });
    connect(SBrep, &QPushButton::clicked, this,
            [] { ShowNotice(NotAvailableText("Zmień Przedstawiciela")); });
    connect(Bflt, &QPushButton::clicked, this, &TFprzet::RefreshList);
    connect(Label10, &TLinkLabel::LinkClicked, this, &TFprzet::Label10Click);
    connect(CBw, &QCheckBox::toggled, CBwa, &QWidget::setEnabled);
    // The area shrinks to 50 pixels and is not hidden, because the check box that brings it back
    // sits inside it. Opening it loads the details, which were skipped for row changes while it
    // was closed.
    connect(CB, &QCheckBox::toggled, this, [this, detail](bool on) {
        detail->setFixedHeight(on ? 180 : 50);
        if (on) ShowDetails();
    });
    // Toggles the check box and leaves the work to the handler above, so link and box cannot get
    // out of step.
    connect(ld, &TLinkLabel::LinkClicked, this, [this] { CB->setChecked(!CB->isChecked()); });
    connect(PageC, &QTabWidget::currentChanged, this, [this] {
        if (CB->isChecked()) ShowDetails();
    });
    // Bound to the selection model the grid has at this moment. Setting another model on the view
    // would replace that object and this handler would no longer run. The row is negative when the
    // list has no current row, for instance after clearing.
    connect(DBG->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        const int row = CurrentRow();
        if (row < 0) return;
        DBprz->setText(Model->Row(row).Str("Nao"));
        Mop->setPlainText(Model->Row(row).Str("Notat"));
        if (CB->isChecked()) ShowDetails();
    });
    // Ignored until a list has been opened. After that a click changes both the sort and the
    // search column, so the old search text is cleared before reloading.
    connect(DBG->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (!open_) return;
        SortColumn = column;
        Esz->clear();
        RefreshList();
    });
    connect(CBf, &QComboBox::highlighted, this, [this] { FillFacilities(); });
}

void TFprzet::FillFacilities() {
    // The DISTINCT query runs once per window. The blank entry added below counts too, so one pass
    // is enough to make later calls return here.
    if (CBf->count() > 0) return;
    BusyCursor busy;
    CBf->addItem("");
    TDataSet ds;
    if (OpenQuery(ds, "SELECT DISTINCT Naf FROM " + Tab("przet") + " WHERE Naf <> '' ORDER BY Naf"))
        for (; !ds.Eof(); ds.Next()) CBf->addItem(ds.Str("Naf"));
}

// Runs on each showing. The combos are filled only while empty and so keep their entries and
// choices, while the producer ticks are rebuilt and the grid is emptied.
void TFprzet::FormShow() {
    // The button is visible above level 3 but enabled only from 5, so a user of level 4 sees it
    // greyed out.
    SBrap->setVisible(CurrentUserLevel > 3);
    SBrap->setEnabled(CurrentUserLevel >= 5);
    SBeks->setEnabled(CurrentUserLevel >= 5);
    if (CBp->count() == 0) {
        QStringList reps, persons;
        if (dane)
            for (const UserEntry& u : dane->LVu) {
                // Users marked "T" in NA are left out. Of the rest, those with Lok "P" become
                // representatives and those with "H" fill both the DZP and the DH list; other
                // values appear in neither.
                if (u.NA.trimmed() == "T") continue;
                const QString name = u.Nazw + " " + u.Imie;
                if (u.Lok.trimmed() == "P") reps << name;
                if (u.Lok.trimmed() == "H") persons << name;
            }
        reps.sort();
        persons.sort();
        CBp->addItem("");
        CBp->addItems(reps);
        CBpr->addItem("");
        CBpr->addItems(persons);
        CBha->addItem("");
        CBha->addItems(persons);
        CBp->setCurrentIndex(0);
    }
    FillFacilities();
    if (CBo->count() == 0) {
        CBo->addItem("");
        if (dane)
            for (const DictionaryEntry& e : dane->LV)
                if (e.Pole.trimmed() == "OB") CBo->addItem(e.Nazw);
    }
    // Items must be made checkable one by one. Clearing first avoids duplicates when the window is
    // shown again.
    CBprod->clear();
    for (const QString& p : TenderProducers()) {
        auto* item = new QListWidgetItem(p, CBprod);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // Reopening the window starts with an empty grid again, even though the filter choices are
    // still there.
    Model->Clear();
    open_ = false;
}

// Reads the whole panel, also the values whose switch is off. The dates and the value range are
// therefore passed on together with flags such as signedDateOn and valueOn that say whether they
// count.
TTenderFilter TFprzet::Filter() const {
    TTenderFilter f;
    f.sortColumn = SortColumn;
    f.search = SearchText();
    f.facility = CBf->currentText();
    for (int i = 0; i < CBprod->count(); ++i)
        if (CBprod->item(i)->checkState() == Qt::Checked) f.producers << CBprod->item(i)->text();
    f.area = CBo->currentText();
    f.endsWithin4Months = Cbk4->isChecked();
    f.notEnded = CBnz->isChecked();
    f.won = CBudz->isChecked();
    f.notBidding = CBnie->isChecked();
    f.signedDateOn = CBdo->isChecked();
    f.signedCompare = CBdot->currentText();
    f.signedDate = Dot->date();
    f.endDateOn = CBdz->isChecked();
    f.endCompare = CBdzum->currentText();
    f.endDate = Dza->date();
    f.valueOn = CBw->isChecked();
    // Index 1 is "wygranych" and index 0 is "umowy", so the entries of CBwa must keep this order.
    f.valueOfWins = CBwa->currentIndex() == 1;
    f.valueFrom = FieldNumber(Ew);
    f.valueTo = FieldNumber(Ew2);
    return f;
}

void TFprzet::RefreshList() {
    // Both value fields are checked even when CBw is off, because Filter() converts them in any
    // case. A failed check leaves the current list and open_ as they are.
    if (!CheckNumberFields({Ew, Ew2})) return;
    open_ = true;
    Refresh();
}

void TFprzet::LoadList() {
    // A search text alone is enough to open the list. Once it is open, emptying the text no longer
    // clears the grid but loads the list without that condition.
    if (!open_ && SearchText().isEmpty()) {
        Model->Clear();
        return;
    }
    open_ = true;
    BusyCursor busy;
    QVariantList params;
    Model->SetQuery(TenderListSelect(Filter(), params), params);
    Model->SetMarkedColumn(SortColumn);
    // The count arrives through a callback after the grid has painted, so the title may change a
    // moment after the rows appear.
    Model->CountAfterPaint(
        [this](qint64 n) { setWindowTitle("Przetargi [ " + TSqlRowModel::CountText(n) + " ]"); });
}

// Loads only the tab in front, so moving through the rows does not query packages nobody is
// looking at. It is called again when the tab changes or the area is opened.
void TFprzet::ShowDetails() {
    const int row = CurrentRow();
    if (row < 0) return;
    const TSqlRow r = Model->Row(row);
    if (r.Str("Nr").isEmpty()) return;
    if (PageC->currentIndex() == 0) {
        LVprod->clear();
        const QString flags = r.Str("ST02");
        // The character at position i of ST02 is the flag of producer i. With "NTN" just the
        // second producer is listed. mid() returns an empty string beyond the end, so a short
        // value simply marks no further producers.
        for (int i = 0; i < TenderProducers().size(); ++i)
            if (flags.mid(i, 1) == "T") LVprod->addItem(TenderProducers()[i]);
    } else if (PageC->currentIndex() == 1) {
        LVpak->clear();
        TDataSet ds;
        // Packages are tied to their tender by its number and not by the row ID.
        if (!OpenQuery(ds,
                       "SELECT Poz, Nazw, Wart, Firm, FiWy, Nah FROM " + Tab("przetpak") +
                           " WHERE Nr = ? AND Anul <> 'T' ORDER BY Poz, ID",
                       {r.Int("Nr")}))
            return;
        for (; !ds.Eof(); ds.Next()) {
            auto* item = new QTreeWidgetItem(
                LVpak, {ds.Str("Poz"), ds.Str("Nazw"), FormatAmount(ds.Field("Wart")),
                        ds.Str("Firm"), ds.Str("FiWy"), ds.Str("Nah")});
            // The check mark means that the offering company and the winning company are the same.
            if (ds.Str("Firm") == ds.Str("FiWy"))
                item->setIcon(0, style()->standardIcon(QStyle::SP_DialogApplyButton));
        }
    }
}

void TFprzet::SBnClick() {
    QDialog* d = EnsureFprzetAdd();
    if (!d) {
        ShowNotice(NotAvailableText("TFprzetAdd"));
        return;
    }
    // The dialog is told to start a new tender, and TenderID is cleared so that an id from an
    // earlier edit cannot carry over.
    SetField(d, "OpenMode", "N");
    ClearField(d, "TenderID");
    // RefreshList and not Refresh, so that after a save the list is loaded even if it had not been
    // opened before.
    if (ShowModal(d) == QDialog::Accepted) RefreshList();
}

void TFprzet::BBCRMClick() {
    const QString id = CurrentId();
    if (!open_ || id.isEmpty()) return;
    QDialog* d = EnsureFprzetAdd();
    if (!d) {
        ShowNotice(NotAvailableText("TFprzetAdd"));
        return;
    }
    QStringList ids;
    // Collects the ids in the order of the grid, which is the order the editor's ▲ and ▼ buttons
    // step through.
    Model->ForEachRow([&](const TSqlRow& r) {
        ids << r.Id();
        return true;
    });
    SetField(d, "OpenMode", "E");
    SetField(d, "TenderID", id);
    SetField(d, "BrowseIds", ids);
    // Plain Refresh is enough, as open_ was already required above.
    if (ShowModal(d) == QDialog::Accepted) Refresh();
}

// The id passed in is not used; the edit works on the current row, as it does from the button.
void TFprzet::DefaultAction(const QString&) { BBCRMClick(); }

// Deletes by tender number, not by row id, after a question whose default answer is No. A failure
// is reported with LastExecError, read directly after the call, and the list is reloaded either
// way.
void TFprzet::SBuClick() {
    const int row = CurrentRow();
    const QString nr = row >= 0 ? Model->Row(row).Str("Nr") : QString();
    if (AskYesNoDefaultNo("Czy usunąć przetarg " + nr + " ?") != mrYes) return;
    if (nr.isEmpty()) return;
    if (!HasRight(RightKL3, "T")) return;
    if (!DeleteTenderByNumber(nr.toLongLong())) ShowNotice(LastExecError);
    Refresh();
}

void TFprzet::SBeksClick() {
    // Repeats the condition that FormShow uses to enable the button, so the export does not depend
    // on the button state alone.
    if (CurrentUserLevel < 5) return;
    if (AskYesNoDefaultNo("Exportować ?") != mrYes) return;
    BusyCursor busy;
    QVariantList params;
    // The query is built from the controls as they are now, not from what the grid last loaded, so
    // filters changed since then already affect the export. params must be filled by this call
    // before ExportTenders gets it.
    const QString select = TenderListSelect(Filter(), params);
    const QString path = NewExportPath("Przetargi");
    const QString error = ExportTenders(select, params, path);
    if (!error.isEmpty()) {
        ShowNotice(error);
        return;
    }
    // Reached only when the export reported no error.
    LStart(path);
}

void TFprzet::SBpaClick() {
    QDialog* d = EnsureFprzetP();
    if (!d) {
        ShowNotice(NotAvailableText("TFprzetP"));
        return;
    }
    ShowModal(d);
}

// Sets the filter to tenders ending later than 122 days from today, so on 1 March the limit is 1
// July. It changes only the controls; the list follows when the user presses "Filtruj".
void TFprzet::Label10Click() {
    CBdz->setChecked(true);
    CBdzum->setCurrentIndex(2);
    Dza->setDate(QDate::currentDate().addDays(122));
}

}  // namespace trovela
