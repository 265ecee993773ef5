/*
 * Builds the packages list window, with a filter panel beside the grid, and turns the panel's
 * state into the query behind both the list and the export. Showing the window fills the choice
 * lists once and leaves the grid empty; the flag open_ keeps it so until the filter button, the
 * search link or a search text opens it. From then on LoadList takes a snapshot of the widgets
 * through Filter and hands the resulting select to the model. The three filter-name buttons write
 * to the database using the current row, so they do nothing until the list is open and a row is
 * selected.
 */
#include "clients/tenders/TFprzetP.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>

#include "core/Globals.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {
// TenderStatusIcon's result is used directly as the index here, so it must stay within 0 to 3 and
// the order of the marks must follow its numbering.
const char* const kStateMarks[] = {"○", "✖", "◔", "●"};
}

TFprzetP::TFprzetP(QWidget* parent) : TListWindow(parent) {
    setObjectName("TFprzetP");
    setWindowTitle("Pakiety");
    setWindowState(Qt::WindowMaximized);
    SearchOnEnter = true;
    Lh->setText("<b>Pakiety</b>");
    auto* lsz = new TLinkLabel(HtmlLink("SZ", "Szukaj"), this);
    lsz->setObjectName("Lsz");
    FilterBar->addWidget(lsz);
    SBeks = new QPushButton("Export", this);
    SBeks->setObjectName("SBeks");
    SBeks->setAutoDefault(false);
    FilterBar->addWidget(SBeks);
    FilterBar->addStretch(1);
    Bkon->setText("Zakończ");
    connect(lsz, &TLinkLabel::LinkClicked, this, [this] { RefreshList(); });

    // The panel goes into the base window's layout by position: the third item of Body has to
    // exist, and has to be a horizontal layout. For another kind of layout the cast gives null and
    // the panel is not added to it.
    auto* middle = qobject_cast<QHBoxLayout*>(Body->itemAt(2)->layout());
    auto* panel = new QWidget(this);
    auto* form = new QFormLayout(panel);
    form->addRow(new QLabel("<b>Filtrowanie</b>", panel));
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
    CBprod = combo("CBprod", "Prod.");
    CBo = combo("CBo", "Obszar");
    CBflt = combo("CBflt", "Filtr");
    Efw = new QLineEdit(panel);
    Efw->setObjectName("Efw");
    form->addRow("Wygr.", Efw);
    Epa = new QLineEdit(panel);
    Epa->setObjectName("Epa");
    form->addRow("Pakiet", Epa);
    CBwy = new QCheckBox("Tylko wygrane", panel);
    CBwy->setObjectName("CBwy");
    form->addRow(CBwy);
    // Hands back three widgets: the check box as the result, the two pickers through the reference
    // parameters. Both pickers share one form row, the first taking the label's place.
    auto dates = [&](const char* box, const QString& text, QDateEdit*& from, const char* n1,
                     QDateEdit*& to, const char* n2) {
        auto* b = new QCheckBox(text, panel);
        b->setObjectName(box);
        from = new QDateEdit(QDate::currentDate(), panel);
        from->setObjectName(n1);
        to = new QDateEdit(QDate::currentDate(), panel);
        to->setObjectName(n2);
        for (QDateEdit* d : {from, to}) d->setDisplayFormat("dd-MM-yyyy");
        form->addRow(b);
        form->addRow(from, to);
        return b;
    };
    CBdo = dates("CBdo", "Data otwarcia", Dot, "Dot", Dot2, "Dot2");
    CBdz = dates("CBdz", "Data zakończenia", Dza, "Dza", Dza2, "Dza2");
    Bflt = new QPushButton("Filtruj", panel);
    Bflt->setObjectName("Bflt");
    Bflt->setAutoDefault(false);
    form->addRow(Bflt);
    DBprz = new QLineEdit(panel);
    DBprz->setObjectName("DBprz");
    DBprz->setReadOnly(true);
    form->addRow("Przedstawiciel", DBprz);
    CBfi = new QComboBox(panel);
    CBfi->setObjectName("CBfi");
    // Editable, so a filter name that no package uses yet can be typed in.
    CBfi->setEditable(true);
    form->addRow(CBfi);
    Bzapfi = new QPushButton("Zapisz filtr", panel);
    Bzapfi->setObjectName("Bzapfi");
    Bzamfi = new QPushButton("Zamień na  filtr", panel);
    Bzamfi->setObjectName("Bzamfi");
    Bfltzm = new QPushButton("Zmień nazwę pakietu na filtr", panel);
    Bfltzm->setObjectName("Bfltzm");
    for (QPushButton* b : {Bzapfi, Bzamfi, Bfltzm}) {
        b->setAutoDefault(false);
        form->addRow(b);
    }
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName("PanFlt");
    scroll->setWidget(panel);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedWidth(290);
    if (middle) middle->addWidget(scroll);

    // The order of these columns is repeated in the fields list of the header click handler below;
    // a column added, removed or moved here needs the same change there.
    SetColumns({{.field = "Stat",
                 .caption = "W",
                 .width = 26,
                 .align = Qt::AlignCenter,
                 .text = [](const TSqlRow& r) {
                     // The mark is worked out from today's date when the cell text is asked for,
                     // so the same row can show another mark on another day without any change in
                     // the data.
                     return QString::fromUtf8(
                         kStateMarks[TenderStatusIcon(r.Str("Stat"), r.Str("Dzum"),
                                                      QDate::currentDate())]);
                 }},
                {.field = "Nr",
                 .caption = "Przetarg",
                 .width = 80,
                 .text = [](const TSqlRow& r) {
                     return (r.Str("Nie") == "T" ? QString::fromUtf8("⊘ ") : QString()) +
                            r.Str("Nr");
                 }},
                {.field = "Poz", .caption = "", .width = 50},
                {.field = "Naf", .caption = "Placówka", .width = 150},
                {.field = "Nazw", .caption = "Nazwa", .width = 180},
                {.field = "Wart",
                 .caption = "Wartość",
                 .width = 90,
                 .align = Qt::AlignRight | Qt::AlignVCenter,
                 .format = [](const QVariant& v) { return FormatAmount(v); }},
                {.field = "Firm", .caption = "Firma startująca", .width = 110},
                {.field = "FiWy", .caption = "Firma wygrywająca", .width = 110},
                {.field = "Ceg", .caption = "Obszar", .width = 70},
                {.field = "Flt", .caption = "Filtr", .width = 90},
                {.field = "Dum", .caption = "Data podpis.", .width = 80, .format = TenderDateShown},
                {.field = "Dzum", .caption = "Data zakończ.", .width = 80, .format = TenderDateShown},
                {.field = "Ceg", .caption = "Obszar", .width = 70}});

    connect(SBeks, &QPushButton::clicked, this, &TFprzetP::SBeksClick);
    connect(Bflt, &QPushButton::clicked, this, &TFprzetP::RefreshList);
    connect(Bfltzm, &QPushButton::clicked, this, &TFprzetP::BfltzmClick);
    connect(Bzapfi, &QPushButton::clicked, this, &TFprzetP::BzapfiClick);
    connect(Bzamfi, &QPushButton::clicked, this, &TFprzetP::BzamfiClick);
    // The connection belongs to the grid's present selection model. Giving DBG another model later
    // would replace that object and the representative's name would stop following the row.
    connect(DBG->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        const int row = CurrentRow();
        DBprz->setText(row >= 0 ? Model->Row(row).Str("Nao") : QString());
    });
    connect(DBG->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        // One entry per grid column, giving the field to sort by; an empty entry makes the header
        // inert. A click on column 5 sorts by Wart, while columns 0, 2 and 9 do nothing.
        static const QStringList fields = {"", "Nr", "", "Naf", "Nazw", "Wart", "Firm", "FiWy",
                                           "Ceg", "", "Dum", "Dzum", "Ceg"};
        if (!open_ || column < 0 || column >= fields.size() || fields[column].isEmpty()) return;
        SortColumn = fields[column];
        RefreshList();
    });
}

void TFprzetP::FormShow() {
    SBeks->setEnabled(CurrentUserLevel >= 5);
    // CBf gets its blank entry before the query runs, so its count is above zero on later shows
    // and the lists are filled just once per window. Choices made earlier therefore survive a
    // reopening, and filter names saved meanwhile don't appear in the lists.
    if (CBf->count() == 0) {
        CBf->addItem("");
        TDataSet ds;
        if (OpenQuery(ds,
                      "SELECT DISTINCT Naf FROM " + Tab("przet") + " WHERE Naf <> '' ORDER BY Naf"))
            for (; !ds.Eof(); ds.Next()) CBf->addItem(ds.Str("Naf"));
        CBo->addItem("");
        if (dane)
            for (const DictionaryEntry& e : dane->LV)
                if (e.Pole.trimmed() == "OB") CBo->addItem(e.Nazw);
        // The person lists from the users, the producers, the filter names in use.
        QStringList reps, persons;
        // Users with NA "T" are left out. Lok "P" feeds the representatives, and Lok "H" feeds
        // both the DZP and the DH list.
        if (dane)
            for (const UserEntry& u : dane->LVu) {
                if (u.NA.trimmed() == "T") continue;
                if (u.Lok.trimmed() == "P") reps << u.Nazw + " " + u.Imie;
                if (u.Lok.trimmed() == "H") persons << u.Nazw + " " + u.Imie;
            }
        CBp->addItem("");
        CBp->addItems(reps);
        CBpr->addItem("");
        CBpr->addItems(persons);
        CBha->addItem("");
        CBha->addItems(persons);
        CBprod->addItem("");
        // The producers must follow the single blank entry in the order TenderProducers gives
        // them, because Filter passes on the position and not the name.
        CBprod->addItems(TenderProducers());
        CBflt->addItem("");
        if (OpenQuery(ds, "SELECT DISTINCT Flt FROM " + Tab("przetpak") +
                              " WHERE Anul <> 'T' AND Flt <> '' ORDER BY Flt"))
            for (; !ds.Eof(); ds.Next()) {
                CBflt->addItem(ds.Str("Flt"));
                CBfi->addItem(ds.Str("Flt"));
            }
        // Adding the first item to an empty combo box selects it. Clearing the selection leaves
        // the text blank, so the save and replace buttons ask for a filter instead of using the
        // first one.
        CBfi->setCurrentIndex(-1);
    }
    Model->Clear();
    open_ = false;
}

// Reads the widgets as they are at the moment of the call, not as they were when the list was last
// loaded.
TPackageFilter TFprzetP::Filter() const {
    TPackageFilter f;
    f.sortField = SortColumn;
    f.search = SearchText();
    f.facility = CBf->currentText();
    f.representative = CBp->currentText();
    f.dzp = CBpr->currentText();
    f.dh = CBha->currentText();
    // Shifted by one for the blank entry: index 0 gives -1, meaning no producer chosen, and index
    // 3 gives producer 2.
    f.producer = CBprod->currentIndex() - 1;
    f.area = CBo->currentText();
    f.filter = CBflt->currentText();
    f.winnerStart = Efw->text();
    f.nameStart = Epa->text();
    f.onlyWon = CBwy->isChecked();
    // The dates are passed on even when the box is unchecked; this flag tells whether they count.
    f.openingOn = CBdo->isChecked();
    f.openingFrom = Dot->date();
    f.openingTo = Dot2->date();
    f.endOn = CBdz->isChecked();
    f.endFrom = Dza->date();
    f.endTo = Dza2->date();
    return f;
}

void TFprzetP::RefreshList() {
    // Must be set before Refresh, or LoadList would clear the grid when the search text is empty.
    open_ = true;
    Refresh();
}

void TFprzetP::LoadList() {
    // A search text opens the list by itself; with neither a search nor an earlier opening the
    // grid stays empty and no query is run.
    if (!open_ && SearchText().isEmpty()) {
        Model->Clear();
        return;
    }
    open_ = true;
    BusyCursor busy;
    QVariantList params;
    Model->SetQuery(PackageListSelect(Filter(), params), params);
    Model->SetMarkedColumn(Model->ColumnOfField(SortColumn));
    // The row count arrives later than the rows, so the title changes only once the callback runs.
    Model->CountAfterPaint(
        [this](qint64 n) { setWindowTitle("Pakiety [ " + TSqlRowModel::CountText(n) + " ]"); });
}

void TFprzetP::SBeksClick() {
    // Repeats the condition that enables the button in FormShow, so the level is also checked at
    // the moment of the click.
    if (CurrentUserLevel < 5) return;
    if (AskYesNoDefaultNo("Exportować ?") != mrYes) return;
    BusyCursor busy;
    QVariantList params;
    // Built from the current widgets, so filters changed since the last refresh affect the export
    // although the grid still shows the earlier result.
    const QString select = PackageListSelect(Filter(), params);
    const QString path = NewExportPath("Pakiety");
    const QString error = ExportPackages(select, params, path);
    if (!error.isEmpty()) {
        ShowNotice("Błąd");
        return;
    }
    LStart(path);
}

void TFprzetP::BfltzmClick() {
    const int row = CurrentRow();
    if (!open_ || row < 0) return;
    // The row only supplies the filter; the renaming below is given that filter and not the row's
    // id.
    const QString flt = Model->Row(row).Str("Flt");
    const TFilterName n = PackageNameOfFilter(flt);
    if (!n.error.isEmpty()) {
        ShowNotice(n.error);
        return;
    }
    if (AskYesNoDefaultNo("Zapisać w nazwie pakietu " + n.name) != mrYes) return;
    RenamePackagesOfFilter(flt);
    // The list is already open here, so a plain Refresh is enough to show the new names.
    Refresh();
}

void TFprzetP::BzapfiClick() {
    const QString id = CurrentId();
    if (!open_ || id.isEmpty()) return;
    if (CBfi->currentText().isEmpty()) {
        ShowNotice("Wybierz filtr");
        return;
    }
    // Changes the one selected package. The name is cut to 50 characters, so a 60-character entry
    // keeps its first 50. The grid isn't reloaded, which is why the notice asks for the filter
    // button; until then the row shows its old filter.
    if (UpdateRowById("przetpak", {{"Flt", CBfi->currentText().left(50)}, {"Akt", QString("T")}},
                      id))
        ShowNotice("Filtr dodano, aby adświerzyć wciśnij Filtruj");
}

void TFprzetP::BzamfiClick() {
    const int row = CurrentRow();
    if (!open_ || row < 0) return;
    if (CBfi->currentText().isEmpty()) {
        ShowNotice("Wybierz filtr");
        return;
    }
    const QString flt = Model->Row(row).Str("Flt");
    if (AskYesNoDefaultNo("Zamienić filtr " + flt + " na filtr " + CBfi->currentText()) != mrYes)
        return;
    // Matches on the filter value and not on the row: with "A" in the selected row and "B" in the
    // box, the packages whose Flt is "A" get "B", including those the current filters hide from
    // the grid.
    if (UpdateRows("przetpak", {{"Flt", CBfi->currentText().left(50)}, {"Akt", QString("T")}},
                   "Flt = ?", {flt}))
        ShowNotice("Filtry zamieniono, aby adświerzyć wciśnij Filtruj");
}

}  // namespace trovela
