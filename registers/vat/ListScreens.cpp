/*
 * Runs three register windows on a shared base: tax-free forms, livestock entries and serial
 * numbers. BuildRegister turns the filter fields into a query with bound values, copies the result
 * into a shared vector and gives SetRows a function that formats a cell when the grid asks for it.
 * The first two windows fill Ids in the same loop, so the current row's index leads to the record
 * to change, and a stored change is followed by a rebuild. Clicked links arrive in
 * PanOpAnchorClick as short codes. The serial number window instead follows the current row and
 * shows that number's sales in a second grid.
 */
#include "registers/vat/ListScreens.h"

#include <QCheckBox>
#include <QCompleter>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "core/ColumnBounds.h"
#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/GridExport.h"
#include "core/Ids.h"
#include "core/Kontrol.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/FormattedRowModel.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/NumberField.h"
#include "database/Schema.h"
#include "core/Texts.h"
#include "printing/builders/VatRegisterPrints.h"
#include "registers/vat/VatRegisters.h"
#include "printing/preview/DocumentPrints.h"
#include "sales/editor/TFTaxFAdd.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/TFOS.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

// Compared with Anul to leave out cancelled rows, and written to Akt when a row is changed. In SQL
// a null Anul fails "Anul <> 'T'" too, so such a row is not listed either.
const QString kT = QStringLiteral("T");

// A field's text by its column ("" when null).
QString TextAt(const TDataSet& ds, int column) {
    const QVariant v = ds.Field(column);
    return v.isNull() ? QString() : v.toString();
}

// The most lines a row's texts take.
int MostLines(std::initializer_list<const QString*> texts) {
    int lines = 1;
    // Starts from 1 so that empty texts still get a line of height; "a\rb" gives 2.
    for (const QString* t : texts) lines = std::max(lines, int(t->count('\r') + t->count('\n')) + 1);
    return lines;
}

// The completion list is named as a member of TFkontrol and looked up through Fkontrol here, so a
// window can also be built while Fkontrol is null; its fields then simply have no suggestions. The
// completer takes the list as it is at this moment, and later additions do not reach it. It
// belongs to the edit, and the edit to the parent.
QLineEdit* AddEdit(QFormLayout* form, QWidget* parent, const QString& label, const char* name,
                   QStringList TFkontrol::*completion = nullptr) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    form->addRow(label, e);
    if (completion && Fkontrol) {
        auto* c = new QCompleter(Fkontrol->*completion, e);
        c->setCaseSensitivity(Qt::CaseInsensitive);
        e->setCompleter(c);
    }
    return e;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The tax-free register.

TFTaxF::TFTaxF(QWidget* parent) : TVatRegisterWindow("Rejestr Tax-Free", "Rejestr Tax-Free", parent) {
    setObjectName("TFTaxF");
    Ealias = AddEdit(FilterForm, PanF, "Nabywca", "Ealias", &TFkontrol::SLal);
    Enazw = AddEdit(FilterForm, PanF, "Nazwisko", "Enazw");
    AddFilterButton();
    // The first argument of each link is the code that PanOpAnchorClick compares, so the two have
    // to change together.
    SetOperations(HtmlLink("FA", "Faktury") + " <FONT color=\"#FF8040\">wystaw TaxFree</FONT><br>" +
                  HtmlLink("EDYT", "Zmień") + "<br>" + HtmlLink("USUN", "Usuń") + "<br>" +
                  HtmlLink("DRUK", "Drukuj  Tax-Free") + "<br>" + HtmlLink("EX", "Export do Excela"));
    CBTFn = new QCheckBox("Bez tła", PanOpBox);
    CBTFn->setObjectName("CBTFn");
    PanOpBox->layout()->addWidget(CBTFn);
    PanOpBox->layout()->addWidget(new QLabel("<FONT color=\"#FF8040\">na blankiecie</FONT>", PanOpBox));
    SetColumns({"Faktura, Paragon", "Z dnia", "Nazwisko i Imię", "Adres"}, {120, 100, 200, 300});
    connect(SG, &QAbstractItemView::doubleClicked, this, [this] { EditTraveller(); });
}

void TFTaxF::FormShow() {
    BuildRegister();
    SG->setFocus();
}

// Relies on Ids having the order of the grid's rows. The result is empty when no row is current,
// and the callers take that as nothing to do.
QString TFTaxF::CurrentId() const {
    const int r = CurrentRow();
    return r >= 0 && r < Ids.size() ? Ids[r] : QString();
}

void TFTaxF::BuildRegister() {
    BusyCursor busy;
    // The old rows and Ids go before the right is checked, so a user without it sees an empty list
    // and not the one loaded earlier.
    ClearRows();
    Ids.clear();
    // The passports and addresses of travellers are shown only to a user with the sales right.
    if (!HasRight(RightS1, "N")) {
        setWindowTitle("Rejestr Tax-Free  [0]");
        return;
    }
    QString where = "Typ = ? AND Anul <> ?";
    QVariantList params{QString("TF"), kT};
    // The buyer has to match exactly, while the name below needs only its beginning, in either
    // letter case. Each condition adds its value to params at once, which keeps the values in the
    // order of the question marks.
    if (!Ealias->text().isEmpty()) {
        where += " AND Alias = ?";
        params << Ealias->text();
    }
    if (!Enazw->text().isEmpty()) {
        where += " AND " + LikeCI("Nazw");
        params << LikePattern(Enazw->text(), LikeMode::StartsWith);
    }
    // The newest forms come first. ID settles the order within a day, so that a rebuild does not
    // shuffle rows with equal dates.
    Query = {"SELECT ID, NrR, Dwy, Nazw, Nazw2, AdrDo FROM " + Tab("dok") + " WHERE " + where + " ORDER BY Dwy DESC, ID",
             params};
    TDataSet ds;
    if (!OpenQuery(ds, Query.sql, Query.params)) ShowNotice(LastExecError);
    // The forms' cells are written as the grid shows them.
    struct TForm {
        QString nrR, dwy, name, address;
    };
    // The grid calls the cell function long after this method has returned. The function shares
    // ownership of the vector, where a reference to a local one would dangle.
    auto forms = std::make_shared<QVector<TForm>>();
    int lines = 1;
    for (; !ds.Eof(); ds.Next()) {
        // Added in the same pass as the form, which is what keeps Ids[r] the record of row r.
        Ids << TextAt(ds, 0);
        // The name is joined from two columns and trimmed, so a missing first or second part
        // leaves no stray space at the end of the text.
        TForm& f = forms->emplace_back(
            TForm{TextAt(ds, 1), TextAt(ds, 2), (TextAt(ds, 3) + " " + TextAt(ds, 4)).trimmed(), TextAt(ds, 5)});
        lines = std::max(lines, MostLines({&f.nrR, &f.name, &f.address}));
    }
    SetRows(
        int(forms->size()),
        [forms](int row, int column) -> QString {
            const TForm& f = (*forms)[row];
            switch (column) {
                case 0: return f.nrR;
                case 1: return StoredDateToLongText(f.dwy);
                case 2: return f.name;
                case 3: return f.address;
                default: return {};
            }
        },
        lines);
    setWindowTitle("Rejestr Tax-Free  [" + QString::number(Ids.size()) + "]");
    if (!Ids.isEmpty()) SetCurrentRow(0);
}

void TFTaxF::PanOpAnchorClick(const QString& code) {
    if (code == "FA") IssueForms();
    if (code == "EDYT") EditTraveller();
    if (code == "USUN") DeleteForm();
    if (code == "DRUK") PrintForm();
    if (code == "EX") ExportDbGridToExcel(SG, "Rejestr_TaxFree.xls");
}

// The forms are made elsewhere, by the command SP; the rebuild then picks up what it has stored.
// Without FOS this is just a refresh.
void TFTaxF::IssueForms() {
    if (FOS) FOS->RunCommand("SP");
    BuildRegister();
}

// Reads the record again by its ID instead of using the grid, which lacks the country and document
// fields and may be out of date. A record that is gone ends the method without a message.
void TFTaxF::EditTraveller() {
    const QString id = CurrentId();
    if (id.isEmpty() || !HasRight(RightS2)) return;
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT * FROM " + Tab("dok") + " WHERE ID = ?", {id})) return ShowNotice(LastExecError);
    if (ds.Eof()) return;
    auto* f = EnsureForm<TFTaxFAdd>();
    if (!f) return ShowNotice(NotAvailableText("TAXFREE"));
    f->Mode = "E";
    f->setWindowTitle("Tax - Free");
    // The number is shown for orientation and is not among the values written back.
    f->Efa->setText(ds.Str("NrR"));
    f->Etfn->setText(ds.Str("Nazw"));
    f->Etfi->setText(ds.Str("Nazw2"));
    f->Etfa->setText(ds.Str("AdrDo"));
    f->Etfk->setText(ds.Str("kraj"));
    f->Etfp->setText(ds.Str("Drozl"));
    f->Etfw->setText(ds.Str("Zasob"));
    if (ShowModal(f) != QDialog::Accepted) return;
    const int n = UpdateRowById("dok",
                                {{"Nazw", f->Etfn->text()}, {"Nazw2", f->Etfi->text()}, {"AdrDo", f->Etfa->text()},
                                 {"kraj", f->Etfk->text()}, {"Drozl", f->Etfp->text()}, {"Zasob", f->Etfw->text()},
                                 {"Akt", kT}},
                                id);
    // A negative count means that the statement failed. The list is read again in either case, so
    // it shows what is really stored.
    if (n < 0) ShowNotice(LastExecError);
    BuildRegister();
    // The rebuild has made the first row current, so the edited form is looked up again. If its
    // new name no longer fits the filter it is not in Ids, and the first row stays current.
    const int row = int(Ids.indexOf(id));
    if (row >= 0) SetCurrentRow(row);
}

// The question names the form by the number in column 0 and has No as its default answer. The list
// is rebuilt even after a failure.
void TFTaxF::DeleteForm() {
    const QString id = CurrentId();
    if (id.isEmpty() || !HasRight(RightS3)) return;
    const QString nrR = Cell(CurrentRow(), 0);
    if (AskYesNoDefaultNo("Usunąć pozycję " + nrR + " ?") != mrYes) return;
    if (!CancelRegisterRow("dok", "ID", id)) ShowNotice(LastExecError);
    BuildRegister();
}

void TFTaxF::PrintForm() {
    const QString id = CurrentId();
    if (id.isEmpty()) return;
    PrintTravellerTaxFreeForm(id, CBTFn->isChecked());
}

// F5 and Escape are used up here and do not reach the base class.
void TFTaxF::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F5) return IssueForms();
    if (e->key() == Qt::Key_Escape) return reject();
    TVatRegisterWindow::keyPressEvent(e);
}

// ---------------------------------------------------------------------------------------------
// The livestock agency register.

TFARM::TFARM(QWidget* parent)
    : TVatRegisterWindow("Rejestr ARMiR", "Rejestr ARiMR <FONT color=\"#0000FF\">w przygotowaniu</FONT>", parent) {
    setObjectName("TFARM");
    Ealias = AddEdit(FilterForm, PanF, "Nabywca", "Ealias", &TFkontrol::SLal);
    Ealiasd = AddEdit(FilterForm, PanF, "Rolnik", "Ealiasd", &TFkontrol::SLal);
    Esn = AddEdit(FilterForm, PanF, "Nr ID", "Esn");
    AddFilterButton();
    SetOperations(HtmlLink("NOWA", "F5 - Dodaj") + "<br>" + HtmlLink("EDYT", "Zmień") + "<br>" +
                  HtmlLink("USUN", "Usuń") + "<br>" + HtmlLink("DRUK", "Drukuj Rejestr") + "<br>" +
                  HtmlLink("EX", "Export do Excela"));
    PageC = new QTabBar(this);
    PageC->setObjectName("PageC");
    // The tab order carries meaning: index 0 stands for kind "B" and index 1 for "T" in the
    // filter, in AddEntry and after saving.
    PageC->addTab("Bydło  ");
    PageC->addTab("Trzoda  ");
    mainColumn_->insertWidget(0, PageC);
    SetColumns({"Nr", "Płeć", "Numer Identyfikacyjny", "Rolnik / Nr gospodarstwa", "Zakup / Data przyjęcia",
                "Nabywca", "Faktura / Data ubycia"},
               {50, 60, 150, 180, 150, 120, 150});
    // Connected after the tabs are added, because adding the first tab to a QTabBar already emits
    // currentChanged and would start a query in a half-built window.
    connect(PageC, &QTabBar::currentChanged, this, [this] { BuildRegister(); });
    connect(SG, &QAbstractItemView::doubleClicked, this, [this] { EditEntry(); });

    PanEd = new QGroupBox(" Pozycja", this);
    PanEd->setObjectName("PanEd");
    auto* form = new QFormLayout(PanEd);
    const auto edit = [&](const QString& label, const char* name) {
        auto* e = new QLineEdit(PanEd);
        e->setObjectName(name);
        form->addRow(label, e);
        return e;
    };
    const auto date = [&](const QString& label, const char* name) {
        auto* d = new QDateEdit(PanEd);
        d->setObjectName(name);
        d->setDisplayFormat("dd.MM.yyyy");
        d->setCalendarPopup(true);
        form->addRow(label, d);
        return d;
    };
    Enr = edit("Nr", "Enr");
    // NumberCheck gets the same flag for this field in SaveEntry.
    MakeNumberField(Enr, true);
    Eido = edit("Numer Identyfikacyjny", "Eido");
    Eplec = edit("Płeć", "Eplec");
    Eil = edit("Ilość", "Eil");
    MakeNumberField(Eil);
    Erol = edit("Rolnik", "Erol");
    Egosp = edit("Nr gospodarstwa", "Egosp");
    Ezak = edit("Zakup", "Ezak");
    DTprz = date("Data przyjęcia", "DTprz");
    Enab = edit("Nabywca", "Enab");
    Efak = edit("Faktura", "Efak");
    CBub = new QCheckBox("Ubyło", PanEd);
    CBub->setObjectName("CBub");
    form->addRow(CBub);
    DTub = date("Data ubycia", "DTub");
    auto* buttons = new QHBoxLayout;
    BzapE = new QPushButton("Zapisz", PanEd);
    BzapE->setObjectName("BzapE");
    BanuE = new QPushButton("Anuluj", PanEd);
    BanuE->setObjectName("BanuE");
    for (QPushButton* b : {BzapE, BanuE}) {
        // In a dialog a push button is an auto-default one, so Enter in a field could otherwise
        // press it.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    form->addRow(buttons);
    // The panel appears when AddEntry or EditEntry has filled it, and goes away on saving or
    // cancelling.
    PanEd->hide();
    mainColumn_->addWidget(PanEd);
    // toggled fires only when the state changes. AddEntry and EditEntry therefore also set DTub's
    // state themselves, for the case where the box already stood as wanted.
    connect(CBub, &QCheckBox::toggled, DTub, &QWidget::setEnabled);
    connect(BzapE, &QPushButton::clicked, this, [this] { SaveEntry(); });
    connect(BanuE, &QPushButton::clicked, this, [this] { CancelEntry(); });
}

QString TFARM::CurrentId() const {
    const int r = CurrentRow();
    return r >= 0 && r < Ids.size() ? Ids[r] : QString();
}

void TFARM::BuildRegister() {
    BusyCursor busy;
    ClearRows();
    Ids.clear();
    const bool cattle = PageC->currentIndex() == 0;
    // Column 1 has two uses: the sex for cattle and the quantity for the other kind. The cell
    // function below makes the same choice.
    SetTitle(1, cattle ? "Płeć" : "Ilość");
    // Every filter field narrows the list: the buyer, the farmer and the animal's number.
    QString where = "Ro = ? AND Anul <> ? AND Co = ?";
    QVariantList params{QString("ARM"), kT, QString(cattle ? "B" : "T")};
    // The column name goes into the SQL text, so it has to be a fixed name as in the calls below;
    // what the user typed is always bound. A field holding nothing but spaces does not filter.
    const auto add = [&](const QString& column, const QLineEdit* e) {
        if (e->text().trimmed().isEmpty()) return;
        where += " AND " + column + " = ?";
        params << e->text().trimmed();
    };
    add("Alias", Ealias);
    add("Str1", Ealiasd);
    add("IDo", Esn);
    Query = {"SELECT IDe, iz, Str5, il, IDo, Str1, Str4, Str3, Str2, Alias, Str6, Str7 FROM " + Tab("ewid") +
                 " WHERE " + where + " ORDER BY iz DESC, IDe",
             params};
    TDataSet ds;
    if (!OpenQuery(ds, Query.sql, Query.params)) ShowNotice(LastExecError);
    // The entries' cells are written as the grid shows them; the farmer, the purchase and the
    // sale take two lines each.
    struct TEntry {
        QString iz, sex, ido, farmer, farm, purchase, accepted, buyer, invoice, left;
        double il = 0;
    };
    auto entries = std::make_shared<QVector<TEntry>>();
    for (; !ds.Eof(); ds.Next()) {
        Ids << TextAt(ds, 0);
        const QVariant il = ds.Field(3);
        // The values follow the order of TEntry's members and not that of the SELECT. il is the
        // fourth column of the query but the last member, so a new column has to be placed in both
        // with care.
        entries->append({TextAt(ds, 1), TextAt(ds, 2), TextAt(ds, 4), TextAt(ds, 5), TextAt(ds, 6), TextAt(ds, 7),
                         TextAt(ds, 8), TextAt(ds, 9), TextAt(ds, 10), TextAt(ds, 11),
                         il.isNull() ? 0.0 : il.toDouble()});
    }
    Rows->SetColumnAlignment(0, Qt::AlignCenter);
    SetRows(
        int(entries->size()),
        [entries, cattle](int row, int column) -> QString {
            const TEntry& e = (*entries)[row];
            switch (column) {
                case 0: return e.iz;
                case 1: return cattle ? e.sex : FormatQuantity(e.il);
                case 2: return e.ido;
                case 3: return e.farmer + "\r" + e.farm;
                case 4: return e.purchase + "\r" + StoredDateToLongText(e.accepted);
                case 5: return e.buyer;
                case 6: return e.invoice + "\r" + StoredDateToLongText(e.left);
                default: return {};
            }
        },
        entries->isEmpty() ? 1 : 2);
    FitRows();
    setWindowTitle("Rejestr ARiMR  [" + QString::number(Ids.size()) + "]");
    if (!Ids.isEmpty()) SetCurrentRow(0);
}

void TFARM::PanOpAnchorClick(const QString& code) {
    if (code == "USUN") return DeleteEntry();
    if (code == "EX") {
        ExportDbGridToExcel(SG, "Rejestr_ARMIR.xls");
        return;
    }
    if (code == "NOWA") return AddEntry();
    if (code == "EDYT") return EditEntry();
    if (code == "DRUK") {
        QStringList rows;
        const auto flat = [](QString t) { return t.replace('\n', "   "); };
        // The print is made from the grid's cells, so it holds just the rows that the current tab
        // and filters leave.
        for (int r = 0; r < RowCount(); ++r)
            rows << MakeTag(Cell(r, 0), "nr") + MakeTag(Cell(r, 1), "co") + MakeTag(Cell(r, 2), "ido") +
                        MakeTag(flat(Cell(r, 3)), "rol") + MakeTag(flat(Cell(r, 4)), "zak") +
                        MakeTag(Cell(r, 5), "nab") + MakeTag(flat(Cell(r, 6)), "fak");
        // The tab captions end in spaces, which must not get into the heading.
        return PrintLivestockRegister(rows, PageC->tabText(PageC->currentIndex()).trimmed(), PageC->currentIndex() == 0);
    }
}

// The number shown in the question is taken from column 2 before the list is rebuilt. Nothing
// changes unless the answer is yes.
void TFARM::DeleteEntry() {
    const QString id = CurrentId();
    if (id.isEmpty()) return;
    const QString ido = Cell(CurrentRow(), 2);
    if (AskYesNoDefaultNo("Usunąć pozycję " + ido + " ?") != mrYes) return;
    if (dane) dane->WriteJournal(id, "CEN", "U", ido.left(50));
    if (!CancelRegisterRow("ewid", "IDe", id)) ShowNotice(LastExecError);
    BuildRegister();
}

void TFARM::AddEntry() {
    // An empty EditedId is what tells SaveEntry to insert. EditedKind is fixed now, so changing
    // the tab while the panel is open does not change the kind of the entry.
    EditedId.clear();
    EditedKind = PageC->currentIndex() == 0 ? "B" : "T";
    // The next running number of the kind.
    const QVariant last = QueryValue("SELECT MAX(iz) FROM " + Tab("ewid") + " WHERE Ro = ? AND Co = ? AND Anul <> ?",
                                     {QString("ARM"), EditedKind, kT});
    // MAX over no rows is null, which converts to 0 and gives the first number 1; a highest number
    // of 41 gives 42. Cancelled entries do not count, so the number of a cancelled last entry is
    // proposed again. The field stays editable, so this is just a suggestion.
    Enr->setText(QString::number(last.toLongLong() + 1));
    for (QLineEdit* e : {Eido, Eplec, Eil, Erol, Egosp, Ezak, Enab, Efak}) e->clear();
    DTprz->setDate(QDate::currentDate());
    DTub->setDate(QDate::currentDate());
    CBub->setChecked(false);
    DTub->setEnabled(false);
    // The field that the kind does not use is locked, and SaveEntry stores it as empty or zero.
    Eplec->setEnabled(EditedKind == "B");
    Eil->setEnabled(EditedKind == "T");
    PanEd->setTitle(QString(" Nowa pozycja - ") + (EditedKind == "B" ? "Bydło" : "Trzoda"));
    PanEd->show();
    Eido->setFocus();
}

// Fills the panel from the database and not from the grid, whose cells join two values. The query
// repeats the condition on Anul, so an entry cancelled since the list was read leads to a message
// and a rebuild.
void TFARM::EditEntry() {
    const QString id = CurrentId();
    // With no entry listed there is nothing to change.
    if (id.isEmpty()) return ShowNotice("Brak pozycji do zmiany");
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT Co, iz, IDo, Str5, il, Str1, Str4, Str3, Str2, Alias, Str6, Str7 FROM " +
                           Tab("ewid") + " WHERE IDe = ? AND Ro = ? AND Anul <> ?",
                   {id, QString("ARM"), kT}))
        return ShowNotice(LastExecError);
    if (ds.Eof()) {
        ShowNotice("Nie znaleziono pozycji");
        return BuildRegister();
    }
    // Only the first eight characters are read, so "20240305" with anything after it gives 5 March
    // 2024.
    const auto day = [](const QString& stored) { return QDate::fromString(stored.left(8), "yyyyMMdd"); };
    EditedId = id;
    // A kind other than "T" counts as cattle, the same rule as in SaveEntry.
    EditedKind = ds.Str("Co") == "T" ? "T" : "B";
    Enr->setText(ds.Str("iz"));
    Eido->setText(ds.Str("IDo"));
    Eplec->setText(ds.Str("Str5"));
    Eil->setText(FormatQuantity(ds.Field("il")));
    Erol->setText(ds.Str("Str1"));
    Egosp->setText(ds.Str("Str4"));
    Ezak->setText(ds.Str("Str3"));
    // A date field cannot be blank, so a missing date is shown as today, and saving the entry then
    // stores that date.
    DTprz->setDate(ds.Str("Str2").isEmpty() ? QDate::currentDate() : day(ds.Str("Str2")));
    Enab->setText(ds.Str("Alias"));
    Efak->setText(ds.Str("Str6"));
    // An empty Str7 means that the animal has not left. The check box carries this, since DTub
    // always holds some date.
    const QString left = ds.Str("Str7");
    CBub->setChecked(!left.isEmpty());
    DTub->setEnabled(!left.isEmpty());
    DTub->setDate(left.isEmpty() ? QDate::currentDate() : day(left));
    Eplec->setEnabled(EditedKind == "B");
    Eil->setEnabled(EditedKind == "T");
    PanEd->setTitle(" Pozycja " + ds.Str("IDo"));
    PanEd->show();
    Eido->setFocus();
}

// Handles new and changed entries alike. A failed check or a failed write leaves the panel open
// with the typed values, so the user can correct them and save again.
void TFARM::SaveEntry() {
    const bool cattle = EditedKind != "T";
    // The running number is checked for both kinds; beyond it, cattle need an identification
    // number and the other kind a valid quantity.
    QList<TFieldCheck> checks{NumberCheck(Enr, true)};
    if (cattle)
        checks << TFieldCheck{Eido, [this] {
            return Eido->text().trimmed().isEmpty() ? QString("Podaj numer identyfikacyjny") : QString();
        }};
    else
        checks << NumberCheck(Eil);
    if (!RunChecks(checks)) return;
    // Both kinds write the full set of columns, so a value that does not belong to the kind is
    // overwritten with an empty text or 0 and not left from before.
    Row row{{"Ro", QString("ARM")},
            {"Co", QString(cattle ? "B" : "T")},
            {"iz", qint64(FieldNumber(Enr))},
            {"IDo", Eido->text().trimmed()},
            {"Str5", cattle ? Eplec->text().trimmed() : QString("")},
            {"il", cattle ? 0.0 : FieldNumber(Eil)},
            {"Str1", Erol->text().trimmed()},
            {"Str4", Egosp->text().trimmed()},
            {"Str3", Ezak->text().trimmed()},
            {"Str2", DateToStoredText(DTprz->date())},
            {"Alias", Enab->text().trimmed()},
            {"Str6", Efak->text().trimmed()},
            {"Str7", CBub->isChecked() ? DateToStoredText(DTub->date()) : QString("")},
            {"Akt", kT}};
    // Asked before any statement is run, so a value the table cannot take is reported without
    // touching the database.
    if (const QString p = RowValuesProblem("ewid", row); !p.isEmpty()) return ShowNotice(p);
    const bool isNew = EditedId.isEmpty();
    QString id = EditedId;
    if (isNew) {
        id = NewRecordId("K");
        // These columns are set once, when the entry is created; a later change leaves them alone.
        // Anul must be "N" and not null, or the new entry would be missing from the list.
        row << std::pair<QString, QVariant>{"IDe", id} << std::pair<QString, QVariant>{"Anul", QString("N")}
            << std::pair<QString, QVariant>{"Wers", 0} << std::pair<QString, QVariant>{"UZ", CurrentUserAlias};
        if (!InsertRow("ewid", row)) return ShowNotice(LastExecError);
    } else {
        // Found first: an entry deleted meanwhile is not written again.
        Transaction tx;
        // The count and the update share one transaction, so the answer still holds when the row
        // is written.
        const QVariant n = QueryValue("SELECT COUNT(*) FROM " + Tab("ewid") + " WHERE IDe = ? AND Ro = ? AND Anul <> ?",
                                      {id, QString("ARM"), kT});
        if (!tx.Started() || !n.isValid()) return ShowNotice(LastExecError);
        if (n.toLongLong() == 0) {
            ShowNotice("Nie znaleziono pozycji");
            PanEd->hide();
            return BuildRegister();
        }
        if (!UpdateRows("ewid", row, "IDe = ? AND Ro = ?", {id, QString("ARM")}) || !tx.Commit())
            return ShowNotice(LastExecError);
    }
    // Reached after a successful write, so a refused entry leaves no trace in the journal. "D"
    // marks a new entry and "Z" a changed one.
    if (dane) dane->WriteJournal(id, "CEN", isNew ? "D" : "Z", Eido->text().trimmed().left(50));
    PanEd->hide();
    // Changing the tab already runs BuildRegister through currentChanged, so calling it as well
    // would read the list twice. On the same tab no signal comes and the call is needed.
    if (PageC->currentIndex() != (cattle ? 0 : 1))
        PageC->setCurrentIndex(cattle ? 0 : 1);  // reads the list of the entry's kind
    else
        BuildRegister();
    // The saved entry becomes the current one, unless the filters hide it; then the rebuild's
    // first row stays.
    if (const int r = int(Ids.indexOf(id)); r >= 0) SetCurrentRow(r);
}

// Clearing the fields is not needed, because both ways of opening the panel fill them all again.
void TFARM::CancelEntry() { PanEd->hide(); }

void TFARM::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F5) return AddEntry();
    if (e->key() == Qt::Key_Escape) return reject();
    TVatRegisterWindow::keyPressEvent(e);
}

// ---------------------------------------------------------------------------------------------
// The serial number register.

TFSN::TFSN(QWidget* parent)
    : TVatRegisterWindow("Numery seryjne", " <IMG src=\"idx:0\"> Obsługa Numerów Seryjnych", parent) {
    setObjectName("TFSN");
    Esn = AddEdit(FilterForm, PanF, "Nr seryjny", "Esn");
    Ekod = AddEdit(FilterForm, PanF, "Kod tow.", "Ekod", &TFkontrol::SLkod);
    Ealias = AddEdit(FilterForm, PanF, "Nabywca", "Ealias", &TFkontrol::SLal);
    Ealiasd = AddEdit(FilterForm, PanF, "Dostawca", "Ealiasd", &TFkontrol::SLal);
    AddFilterButton();
    SetOperations(HtmlLink("EX", "Export (") + "<FONT color=\"#FF8040\">EXCEL, OpenOffice</FONT>)");
    // Makes the whole text one link, with the code EX that PanOpAnchorClick expects.
    PanOp->setText("<a href=\"EX\">Export (<FONT color=\"#FF8040\">EXCEL, OpenOffice</FONT>)</a>");
    SetColumns({"Numer Seryjny", "Dostawca", "Dokument", "Data ważności", "Kod towaru", "Nazwa towaru"},
               {140, 120, 120, 100, 110, 250});
    SGd = new QTableWidget(0, 4, this);
    SGd->setObjectName("SGd");
    SGd->setHorizontalHeaderLabels({"Dokument", "Z dnia", "Klient", "Operator"});
    SGd->verticalHeader()->hide();
    SGd->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const int w[] = {122, 95, 137, 110};
    for (int c = 0; c < 4; ++c) SGd->setColumnWidth(c, w[c]);
    SGd->setMaximumHeight(160);
    mainColumn_->addWidget(SGd);
    // Connected once SGd exists, as the handler writes to it straight away.
    connect(SG->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { ShowSalesOfSerialNumber(); });
}

// Keeps no Ids: the serial number in column 0 is itself the key by which the sales are found.
void TFSN::BuildRegister() {
    BusyCursor busy;
    ClearRows();
    QString where = "Ro = ? AND Anul <> ?";
    QVariantList params{QString("SN"), kT};
    // The buyer is not a column of the serial number list. It is found through the sales lines: a
    // number stays if a line that is not cancelled sold it to this buyer. The two values added
    // here follow the first two, as their question marks do in the text.
    if (!Ealias->text().isEmpty()) {
        where += " AND IDo IN (SELECT sn FROM " + Tab("spec") + " WHERE Alias = ? AND Anul <> ?)";
        params << Ealias->text() << kT;
    }
    const auto add = [&](const QString& column, const QLineEdit* e) {
        if (e->text().isEmpty()) return;
        where += " AND " + column + " = ?";
        params << e->text();
    };
    add("IDp", Ekod);
    add("IDo", Esn);
    add("Str1", Ealiasd);
    Query = {"SELECT IDo, Str1, Str3, Str2, IDp, Okaz FROM " + Tab("ewid") + " WHERE " + where + " ORDER BY IDo, IDe",
             params};
    TDataSet ds;
    if (!OpenQuery(ds, Query.sql, Query.params)) ShowNotice(LastExecError);
    // The serial numbers' cells are written as the grid shows them.
    auto numbers = std::make_shared<QVector<QStringList>>();
    int lines = 1;
    for (; !ds.Eof(); ds.Next()) {
        // The reference is used only within this pass, since the next append may move the vector's
        // contents.
        const QStringList& r = numbers->emplace_back(
            QStringList{TextAt(ds, 0), TextAt(ds, 1), TextAt(ds, 2), TextAt(ds, 3), TextAt(ds, 4), TextAt(ds, 5)});
        for (const QString& t : r) lines = std::max(lines, MostLines({&t}));
    }
    // Replacing the rows can move the current row, and each move would run the sales query for a
    // list that is not finished.
    SG->selectionModel()->blockSignals(true);
    SetRows(
        int(numbers->size()),
        [numbers](int row, int column) -> QString {
            const QStringList& r = (*numbers)[row];
            if (column == 3) return StoredDateToLongText(r[3]);
            return column < r.size() ? r[column] : QString();
        },
        lines);
    const QString n = QString::number(RowCount());
    setWindowTitle("Numery Seryjne  [" + n + "]");
    Ltyt->setText(" <IMG src=\"idx:0\"> Obsługa Numerów Seryjnych ( <FONT color=\"#FF8040\">" + n + "</FONT> )");
    // Must come before SetCurrentRow(0), whose signal loads the sales. An empty list has no row to
    // select and sends no signal, so there ShowSalesOfSerialNumber is called directly to clear the
    // lower grid.
    SG->selectionModel()->blockSignals(false);
    // The first number becomes the current one, which shows its sales.
    if (RowCount() > 0)
        SetCurrentRow(0);
    else
        ShowSalesOfSerialNumber();
}

void TFSN::ShowSalesOfSerialNumber() {
    // Leaves one blank row, which is also what remains when there is no current number, no sale or
    // a failed query.
    SGd->setRowCount(1);
    for (int c = 0; c < 4; ++c) SGd->setItem(0, c, new QTableWidgetItem);
    const int row = CurrentRow();
    const QString sn = row >= 0 ? Cell(row, 0) : QString();
    if (sn.isEmpty()) return;
    // Read down the serial numbers' index whatever SQLite's statistics say: most lines carry no
    // number, which makes the planner take the index useless and walk the lines by date.
    SalesQuery = {"SELECT NrR, Data, Alias, UZ FROM " + Tab("spec") + IndexedBy("spec", {"sn"}) +
                      " WHERE sn = ? AND Anul <> ? ORDER BY Data, ID",
                  {sn, kT}};
    TDataSet ds;
    if (!OpenQuery(ds, SalesQuery.sql, SalesQuery.params)) return;
    int r = 0;
    for (; !ds.Eof(); ds.Next()) {
        // The first sale overwrites the blank row, and rows are added from the second on: three
        // sales give rows 0, 1 and 2. setItem deletes the item it replaces, so the blank ones do
        // not leak.
        if (r > 0) SGd->insertRow(r);
        const QStringList t{ds.Str("NrR"), StoredDateToLongText(ds.Str("Data")), ds.Str("Alias"), ds.Str("UZ")};
        for (int c = 0; c < 4; ++c) SGd->setItem(r, c, new QTableWidgetItem(t[c]));
        ++r;
    }
}

bool TFSN::WriteList(const QString& path, QString* error) { return WriteGridToSpreadsheet(SG, path, true, 0, 0, error); }

void TFSN::PanOpAnchorClick(const QString& code) {
    // The file goes where the user's exports go, under the register's own name.
    if (code == "EX") ExportDbGridToExcel(SG, "numery_seryjne.xls");
}

// F5 opens the entry form by its name and sets OpenMode through SetField, so its class is not
// needed here. The list is read again only if the form was accepted; if the form cannot be had, a
// notice says so.
void TFSN::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F5) {
        if (QDialog* f = EnsureForm("TFCenAdd")) {
            SetField(f, "OpenMode", "N");
            if (ShowModal(f) == QDialog::Accepted) BuildRegister();
        } else {
            ShowNotice(NotAvailableText("SN"));
        }
        return;
    }
    if (e->key() == Qt::Key_Escape) return reject();
    TVatRegisterWindow::keyPressEvent(e);
}

}  // namespace trovela
