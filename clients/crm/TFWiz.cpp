/*
 * Shows customer contacts in a filtered list, with the history of the current row's client below
 * it, and starts adding, opening, cancelling and exporting them. The constructor builds the filter
 * panel and the grid; FormShow fills the choices once and refreshes. LoadList and ExportToExcel
 * both turn the widgets into a query through Filter, so the sheet is selected by the same
 * conditions as the list. The contact dialog is driven through named fields that are set before it
 * is shown modally. Moving to another row reloads the history.
 */
#include "clients/crm/TFWiz.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "clients/crm/CrmRecords.h"
#include "clients/tenders/Tenders.h"
#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Secrets.h"
#include "core/Spreadsheet.h"
#include "core/Ui.h"
#include "core/forms/LinkLabel.h"
#include "shell/Commands.h"
#include "shell/DesktopQueries.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

// Checks only the layouts placed directly in body for a horizontal one that holds grid itself. A
// grid nested deeper is not found and gives null, so the caller has to test the result.
QHBoxLayout* MiddleOf(QVBoxLayout* body, QWidget* grid) {
    for (int i = 0; i < body->count(); ++i)
        if (auto* l = qobject_cast<QHBoxLayout*>(body->itemAt(i)->layout()))
            if (l->indexOf(grid) >= 0) return l;
    return nullptr;
}

// The second character of ro picks the picture: "xt" gives 50, "xm" gives 4 and "xs" gives 19. A
// text shorter than two characters yields an empty key and ends at 49 with the remaining values.
int KindPicture(const QString& ro) {
    const QString k = ro.mid(1, 1);
    if (k == "t") return 50;
    if (k == "m") return 4;
    if (k == "s") return 19;
    return 49;
}

}  // namespace

TFWiz::TFWiz(QWidget* parent) : TListWindow(parent) {
    setObjectName("TFWiz");
    setWindowTitle("Raporty z kontaktów");
    setWindowState(Qt::WindowMaximized);
    Lh->setText("<b>Raporty z kontaktów z klientami</b>");
    SearchDelayMs = 300;
    auto* bpok = new QPushButton("Pokaż", this);
    bpok->setObjectName("BBpok");
    bpok->setAutoDefault(false);
    ButtonBar->insertWidget(0, bpok);
    connect(bpok, &QPushButton::clicked, this, [this] { ShowContact(); });
    FilterBar->insertWidget(0, new QLabel("F3- Szukaj:", this));
    CBidx = new QComboBox(this);
    CBidx->setObjectName("CBidx");
    // The order of these entries is a contract: the index goes into the filter as SearchColumn,
    // picks the marked column in LoadList and is set by the header handler below.
    CBidx->addItems({"Data", "Miejscowość", "Adres", "Klient", "Osoba", "Przedstawiciel"});
    FilterBar->addWidget(CBidx);
    FilterBar->addStretch(1);
    // The activated signal comes only from a user's choice, so setting the index in the header
    // handler does not cause a second refresh.
    connect(CBidx, &QComboBox::activated, this, [this] { Refresh(); });

    auto* panel = new QWidget(this);
    auto* pv = new QVBoxLayout(panel);
    pv->addWidget(new QLabel("<b> Filtrowanie</b>", panel));
    auto date = [&](const char* name, const QString& label, const QDate& d) {
        pv->addWidget(new QLabel(label, panel));
        auto* e = new QDateEdit(d, panel);
        e->setObjectName(name);
        e->setCalendarPopup(true);
        e->setDisplayFormat("dd.MM.yyyy");
        pv->addWidget(e);
        return e;
    };
    // The span starts as the last two weeks: opened on 20 March, it runs from 6 March to 20 March.
    DTP1 = date("DTP1", "Od dnia", QDate::currentDate().addDays(-14));
    DTP2 = date("DTP2", "Do dnia", QDate::currentDate());
    auto combo = [&](const char* name, const QString& label) {
        pv->addWidget(new QLabel(label, panel));
        auto* c = new QComboBox(panel);
        c->setObjectName(name);
        pv->addWidget(c);
        return c;
    };
    CBp = combo("CBp", "Przedstaw.");
    CBtg = combo("CBtg", "Target");
    CBmi = combo("CBmi", "Miasto");
    // A town may also be typed in, because Filter takes the current text and not a list index.
    CBmi->setEditable(true);
    CBak = combo("CBak", "Aktywność");
    CBpr = combo("CBpr", "Producent");
    CBprod = combo("CBprod", "Produkt");
    auto* bflt = new QPushButton("Filtruj", panel);
    bflt->setObjectName("Bflt");
    bflt->setAutoDefault(false);
    pv->addWidget(bflt);
    pv->addStretch(1);
    panel->setFixedWidth(190);
    connect(bflt, &QPushButton::clicked, this, [this] { Refresh(); });
    if (QHBoxLayout* middle = MiddleOf(Body, DBG)) middle->insertWidget(0, panel);

    Aoper->setText("<b> Operacje</b><br>" + HtmlLink("NW", "Raportuj wizytę") + "<br>" +
                   HtmlLink("AN", "Anuluj") + "<br>" +
                   HtmlLink("XL", QString("Export do EXCEL") + QChar('`') + "a"));
    Aoper->show();

    auto* hist = new QWidget(this);
    auto* hv = new QVBoxLayout(hist);
    auto* hh = new QHBoxLayout;
    hv->addWidget(new QLabel("<b>Historia kontaktów</b>", hist));
    Lplac = new QLabel(hist);
    Lplac->setObjectName("Lplac");
    CBda = new QCheckBox("Tylko daty", hist);
    CBda->setObjectName("CBda");
    hh->addWidget(Lplac, 1);
    hh->addWidget(CBda);
    hv->addLayout(hh);
    SG = new QTableWidget(hist);
    SG->setObjectName("SG");
    SG->setMaximumHeight(170);
    SG->setEditTriggers(QAbstractItemView::NoEditTriggers);
    hv->addWidget(SG);
    // Inserting at count - 1 puts the history just before the last item of Body, which stays last.
    Body->insertWidget(Body->count() - 1, hist);
    connect(CBda, &QCheckBox::toggled, this, [this] { LoadHistory(); });

    SetColumns({{.field = "Ro",
                 .caption = " R",
                 .width = 28,
                 .text = [](const TSqlRow& r) { return PictureTag(KindPicture(r.Str("Ro"))); },
                 .html = true},
                {.field = "Data",
                 .caption = "Data",
                 .width = 80,
                 .text =
                     [](const TSqlRow& r) {
                         // A NULL date is shown as an empty cell and is kept away from the date
                         // formatter.
                         return r.Value("Data").isNull() ? QString()
                                                         : ContactListDate(r.Str("Data"));
                     }},
                {.field = "Oss", .caption = "Nazwisko i Imię", .width = 160},
                {.field = "Alias", .caption = "Klient", .width = 130},
                {.field = "Mias", .caption = "Miejscowość", .width = 110},
                {.field = "Ulic", .caption = "Adres", .width = 0},
                {.field = "UZ", .caption = "Przedstawiciel", .width = 90},
                {.field = "Kat", .caption = "", .width = 0},
                {.field = "s1s", .caption = "Aktywność", .width = 120},
                {.field = "s2s", .caption = "Dział / Producent", .width = 120},
                {.field = "s3s", .caption = "Produkt", .width = 120}});
    // Anul is tested first, so a cancelled row is red even when its Akt is "T" as well.
    Model->RowBackground = [](const TSqlRow& r) {
        if (r.Str("Anul") == "T") return QColor(255, 200, 200);
        if (r.Str("Akt") == "T") return QColor(205, 255, 200);
        return QColor();
    };
    connect(DBG->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        // The keys are upper case because the field name is converted before the lookup. Clicking
        // the Alias column selects entry 3; a column without an entry, such as s1s, keeps the
        // present choice and still refreshes.
        static const QMap<QString, int> byField = {{"DATA", 0},  {"MIAS", 1}, {"ULIC", 2},
                                                   {"ALIAS", 3}, {"OSS", 4},  {"UZ", 5}};
        const QString field = Model->Columns().value(column).field.toUpper();
        if (byField.contains(field)) CBidx->setCurrentIndex(byField.value(field));
        Refresh();
    });
    // The link belongs to the selection model the grid has now. Giving the grid another model
    // later would create a new selection model, and the history would stop following the row.
    connect(DBG->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { LoadHistory(); });
}

// Does its work on the first showing only; after that shown_ makes it return at once, so reopening
// the window leaves the chosen filters alone.
void TFWiz::FormShow() {
    if (shown_) return;
    shown_ = true;
    Esz->clear();
    CBp->clear();
    CBp->addItem("");
    if (CurrentUserLevel == 2) {
        CBp->addItem(CurrentUserAlias);
        CBp->setEnabled(false);
    } else if (dane) {
        // The names are gathered in a temporary combo and appended from there, which keeps the
        // blank "no restriction" entry of CBp at index 0.
        QComboBox users;
        dane->FillUserCombo(&users, "2", false, "A", "5", "3");
        for (int i = 0; i < users.count(); ++i) CBp->addItem(users.itemText(i));
    }
    CBp->setCurrentIndex(0);
    if (dane) {
        dane->FillDictionaryCombo(CBtg, "TG", "", true);
        dane->FillDictionaryCombo(CBak, "AKT", "", true);
        dane->FillDictionaryCombo(CBpr, "PR", "", true);
        dane->FillDictionaryCombo(CBprod, "PROD", "", true);
        for (QComboBox* c : {CBtg, CBak, CBpr, CBprod}) c->setCurrentIndex(0);
    }
    if (!townsFilled_) {
        townsFilled_ = true;
        CBmi->addItem("");
        TDataSet ds;
        // Cancelled contacts and empty names are left out, and DISTINCT gives each town once. If
        // the query fails, the blank entry remains and a town can still be typed.
        if (OpenQuery(ds, "SELECT DISTINCT Mias FROM " + Tab("bok") +
                              " WHERE Anul <> 'T' AND Mias <> '' ORDER BY Mias"))
            for (; !ds.Eof(); ds.Next()) CBmi->addItem(ds.Str("Mias"));
        CBmi->setCurrentIndex(0);
    }
    Refresh();
}

// Reads the widgets at the moment of the call, so changes count even before the filter button is
// pressed. The user's level and alias go along separately from the chosen representative.
TContactFilter TFWiz::Filter() const {
    TContactFilter f;
    f.From = DTP1->date();
    f.To = DTP2->date();
    f.Rep = CBp->currentText();
    f.Target = CBtg->currentText();
    f.Town = CBmi->currentText();
    f.Activity = CBak->currentText();
    f.Producer = CBpr->currentText();
    f.Product = CBprod->currentText();
    f.SearchColumn = CBidx->currentIndex();
    f.SearchText = SearchText();
    f.UserLevel = CurrentUserLevel;
    f.UserAlias = CurrentUserAlias;
    return f;
}

// The query has to be set before the total is read, as the window title shows the count of the new
// result. The history is reloaded explicitly at the end, which also clears it when no row is
// current.
void TFWiz::LoadList() {
    BusyCursor busy;
    QVariantList params;
    const QString select = ContactListSelect(Filter(), params);
    Model->SetQuery(select, params);
    // Translates a CBidx entry into a grid column, counted from 0 in SetColumns order.
    // "Miejscowość" is entry 1 and maps to 4, the Mias column; with nothing selected, -1 is
    // passed.
    static const int marked[] = {1, 4, 5, 3, 2, 6};
    const int col = CBidx->currentIndex();
    Model->SetMarkedColumn(col >= 0 && col <= 5 ? marked[col] : -1);
    setWindowTitle("Kontakty [ " + Model->CountText(Model->TotalCount()) + " ]");
    LoadHistory();
}

// Rebuilds the history from nothing for the current row. Each distinct IDk gets its own column
// with the name in row 0 and its contacts below, newest first, so clients sharing an alias stand
// side by side. Without a current row, both the label and the table are left empty.
void TFWiz::LoadHistory() {
    SG->clear();
    SG->setRowCount(0);
    SG->setColumnCount(1);
    const int row = CurrentRow();
    if (row < 0 || CurrentId().isEmpty()) {
        Lplac->clear();
        return;
    }
    const TSqlRow r = Model->Row(row);
    // The label mixes markup with record data, so each value passes through HtmlText before it is
    // joined in.
    Lplac->setText(HtmlText(r.Str("Alias")) + " <FONT SIZE=\"1\">" + HtmlText(r.Str("Mias")) + " " +
                   HtmlText(r.Str("Ulic")) + "</FONT>  ( <FONT COLOR=\"#000099\">" +
                   HtmlText(r.Str("Os")) + "</FONT> ) " + HtmlText(r.Str("UZ")));
    TDataSet ds;
    if (!OpenQuery(ds,
                   "SELECT IDk, Nazw, Data, Opis FROM " + Tab("bok") +
                       " WHERE Alias = ? AND Data > '20080101' AND Anul <> 'T' "
                       "ORDER BY Data DESC, ID",
                   {r.Str("Alias")}))
        return;
    QStringList clients;
    QList<int> counts;
    SG->setRowCount(1);
    // Reading ends as soon as a 101st client has received its column and first contact; older rows
    // still waiting are dropped for the other clients too.
    for (; !ds.Eof() && clients.size() < 101; ds.Next()) {
        int col = clients.indexOf(ds.Str("IDk"));
        if (col < 0) {
            col = int(clients.size());
            clients << ds.Str("IDk");
            counts << 0;
            SG->setColumnCount(int(clients.size()));
            auto* head = new QTableWidgetItem(ds.Str("Nazw"));
            head->setForeground(QColor(0, 0, 255));
            SG->setItem(0, col, head);
        }
        // Row 0 is the heading, so the running count is also the row to fill. A client's third
        // contact gives n = 3 and needs 4 rows; the table only grows, since another column may
        // already be longer.
        const int n = ++counts[col];
        if (SG->rowCount() < n + 1) SG->setRowCount(n + 1);
        SG->setItem(n, col,
                    new QTableWidgetItem(StoredDateToLongText(ds.Str("Data")) +
                                         (CBda->isChecked() ? QString() : "\n" + ds.Str("Opis"))));
    }
    SG->setRowHeight(0, 32);
    // With dates only, rows keep their default height and the heading its 32 pixels. With notes
    // shown, all rows are fitted to their text, the heading included.
    if (!CBda->isChecked()) SG->resizeRowsToContents();
}

void TFWiz::ShowContact() {
    const QString id = CurrentId();
    if (id.isEmpty()) return;
    QDialog* f = EnsureFwizAdd();
    if (!f) {
        ShowNotice(NotAvailableText("TFwizAdd"));
        return;
    }
    SetField(f, "ContactID", id);
    SetField(f, "OpenMode", "E");
    ShowModal(f);
}

// Opens the contact dialog for a new entry with the given kind preselected. ClientID is cleared
// first so that a client left from an earlier use of the dialog is not carried over.
void TFWiz::NewContact(int kind) {
    const QString remembered = CurrentId();
    QDialog* f = EnsureFwizAdd();
    if (!f) {
        ShowNotice(NotAvailableText("TFwizAdd"));
        return;
    }
    SetField(f, "OpenMode", "N");
    ClearField(f, "ClientID");
    SetField(f, "ContactKindIndex", kind);
    ShowModal(f);
    const QString id = Field(f, "ContactID").toString();
    // The list must be reloaded before selecting, because a new contact is not among the old rows.
    // If the filters hide it, the row that was current before is selected again.
    Refresh();
    if (!id.isEmpty() && SelectId(id)) return;
    if (!remembered.isEmpty()) SelectId(remembered);
}

// Asks first, with "no" as the default answer. The list is reloaded and the row selected again
// even after a failure, so the screen shows what the database holds.
void TFWiz::CancelCurrentContact() {
    const QString id = CurrentId();
    if (id.isEmpty()) return;
    if (AskYesNoDefaultNo("Anulować kontakt ?") != mrYes) return;
    if (!CancelContact(id)) ShowNotice(LastExecError);
    Refresh();
    SelectId(id);
}

// Runs a fresh query from the present filter values and does not copy the rows on screen. The two
// notices tell apart an export that could not be opened and one that reported an error; the path
// is handed to LStart only when neither applies.
void TFWiz::ExportToExcel() {
    const QChar q('`');
    if (AskYesNoDefaultNo(QString("Eksportować dane do Excel") + q + "a?") != mrYes) return;
    BusyCursor busy;
    QVariantList params;
    const QString select = ContactListSelect(Filter(), params);
    const QString path = NewExportPath("Kontakty");
    const TExportOutcome out = ExportContacts(select, params, path, DTP1->date(), DTP2->date());
    if (!out.opened) {
        ShowNotice(QString("Nie można eksportować danych do Excel") + q + "a ");
        return;
    }
    if (!out.error.isEmpty()) {
        ShowNotice(QString("Nie można eksportować danych do Excel") + q + "a \n\n" + out.error);
        return;
    }
    LStart(path);
}

// The codes must match those given to HtmlLink in the constructor; an unknown code does nothing.
void TFWiz::OperationClick(const QString& code) {
    if (code == "NW")
        NewContact(0);
    else if (code == "AN")
        CancelCurrentContact();
    else if (code == "XL")
        ExportToExcel();
}

// When the list serves to pick a record, the base class handles the choice; otherwise the contact
// is opened.
void TFWiz::DefaultAction(const QString& id) {
    if (PickMode) {
        TListWindow::DefaultAction(id);
        return;
    }
    ShowContact();
}

}  // namespace trovela
