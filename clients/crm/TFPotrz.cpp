/*
 * Turns a set of filter controls into a parameterised query and shows the result in the grid
 * inherited from TListWindow. The constructor builds controls and columns, and FormShow fills the
 * operator and client combos before it refreshes. User changes to the filters call Refresh, which
 * leads to LoadList; there Filter() gathers the control states and NeedListSelect makes the SQL
 * from them. Links in Aoper come back as short codes through OperationClick, and an accepted edit
 * or a confirmed deletion refreshes the list again.
 */
#include "clients/crm/TFPotrz.h"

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
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {
// Finds the row of the window body that directly holds the grid, so the filter panel can be put to
// its left. Items of body that are plain widgets have no layout, and qobject_cast turns that null
// into a skip. With no such row the result is null and the caller leaves the panel out of the
// layout.
QHBoxLayout* MiddleOf(QVBoxLayout* body, QWidget* grid) {
    for (int i = 0; i < body->count(); ++i)
        if (auto* l = qobject_cast<QHBoxLayout*>(body->itemAt(i)->layout()))
            if (l->indexOf(grid) >= 0) return l;
    return nullptr;
}
// Indexed by the stored state N1: 0 in progress, 1 success, 2 failure, the same codes the editor
// uses.
const char* const StateMarks[] = {"○", "✔", "✘"};
}  // namespace

TFPotrz::TFPotrz(QWidget* parent) : TListWindow(parent) {
    setObjectName("TFPotrz");
    setWindowTitle("Potrzeby klientów");
    setWindowState(Qt::WindowMaximized);
    Lh->setText("<b>Potrzeby klientów</b>");
    FilterBar->insertWidget(0, new QLabel("F3- Szukaj:", this));
    CBidx = new QComboBox(this);
    CBidx->setObjectName("CBidx");
    CBidx->addItems({"Data", "Klient", "Miejscowość", "Potrzeba", "Operator"});
    CBpocz = new QCheckBox("Od początku pola", this);
    CBpocz->setObjectName("CBpocz");
    CBpocz->setChecked(true);
    FilterBar->addWidget(CBidx);
    FilterBar->addWidget(CBpocz);
    FilterBar->addStretch(1);
    connect(CBidx, &QComboBox::activated, this, [this] { Refresh(); });
    connect(CBpocz, &QCheckBox::toggled, this, [this] { Refresh(); });

    auto* panel = new QWidget(this);
    auto* pv = new QVBoxLayout(panel);
    pv->addWidget(new QLabel("<b>Filtrowanie</b>", panel));
    CBtr = new QCheckBox("W trakcie", panel);
    CBtr->setObjectName("CBtr");
    CBtr->setChecked(true);
    CBsu = new QCheckBox("Zakończone Sukcesem", panel);
    CBsu->setObjectName("CBsu");
    CBpo = new QCheckBox("Zakończone Porażką", panel);
    CBpo->setObjectName("CBpo");
    // The clicked signal comes from the user's action and not from setChecked, so code may preset
    // these boxes without starting a query.
    for (QCheckBox* c : {CBtr, CBsu, CBpo}) {
        pv->addWidget(c);
        connect(c, &QCheckBox::clicked, this, [this] { Refresh(); });
    }
    auto combo = [&](const char* name, const QString& label) {
        pv->addWidget(new QLabel(label, panel));
        auto* c = new QComboBox(panel);
        c->setObjectName(name);
        pv->addWidget(c);
        return c;
    };
    CBkl = combo("CBkl", "Klient");
    CBpot = combo("CBpot", "Potrzeba");
    CBop = combo("CBop", "Operator");
    auto* bflt = new QPushButton("Filtruj", panel);
    bflt->setObjectName("Bflt");
    bflt->setAutoDefault(false);
    pv->addWidget(bflt);
    connect(bflt, &QPushButton::clicked, this, [this] { Refresh(); });
    pv->addWidget(new QLabel("<b>Opis</b>", panel));
    Mo = new QPlainTextEdit(panel);
    Mo->setObjectName("Mo");
    Mo->setReadOnly(true);
    pv->addWidget(Mo, 1);
    panel->setFixedWidth(200);
    if (QHBoxLayout* middle = MiddleOf(Body, DBG)) middle->insertWidget(0, panel);

    Aoper->setText("<b>Operacje</b><br>" + HtmlLink("NOWA", "F5 - Nowa potrzeba") + "<br>" +
                   HtmlLink("EDYT", "Zmień potrzebę") + "<br>" + HtmlLink("USUN", "Usuń potrzebę") +
                   "<br>" + HtmlLink("EXP", "Exportuj do Excela"));
    Aoper->show();
    ExportFileName = "Potrzeby.xls";
    Model->SetIdField("IDe");
    SetColumns(
        {{.field = "Str6",
          .caption = " !",
          .width = 28,
          .text =
              [](const TSqlRow& r) {
                  // The range test keeps the array index valid: a state such as 7 or -1 is drawn
                  // with the mark of state 0.
                  const qint64 s = r.Int("N1");
                  return QString::fromUtf8(StateMarks[s >= 0 && s <= 2 ? s : 0]);
              }},
         {.field = "Data",
          .caption = "Na dzień",
          .width = 130,
          .text = [](const TSqlRow& r) { return StoredDateToLongText(r.Str("Data")); }},
         {.field = "il",
          .caption = "Dni",
          .width = 45,
          .text = [](const TSqlRow& r) { return NeedDays(r.Str("Data"), QDate::currentDate()); }},
         {.field = "IDp", .caption = "Klient", .width = 130},
         {.field = "Str4", .caption = "Miejscowość", .width = 110},
         {.field = "Str1", .caption = "Potrzeba", .width = 180},
         {.field = "Ceg", .caption = "Obszar", .width = 90},
         {.field = "Co", .caption = "w/g", .width = 35},
         {.field = "IDzzs", .caption = "Operator", .width = 90}});
    // Stored dates are compared as text, which works because they run year, month, day. If today
    // is the 10th, needs dated the 11th or later turn pink, those from the 4th to the 10th turn
    // green, and the 3rd and older get an invalid QColor, meaning no colour of their own.
    Model->RowBackground = [](const TSqlRow& r) {
        const QString today = DateToStoredText(QDate::currentDate());
        const QString d = r.Str("Data");
        if (d > today) return QColor(0xFF, 0xAA, 0xAA);
        if (d > DateToStoredText(QDate::currentDate().addDays(-7))) return QColor(0xAA, 0xFF, 0xAA);
        return QColor();
    };
    // Keeps the description beside the grid in step with the current row; with no current row it
    // is emptied.
    connect(DBG->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        const int row = CurrentRow();
        Mo->setPlainText(row < 0 ? QString() : Model->Row(row).Str("Opis"));
    });
    // A click on a sortable column header picks the matching search column. The numbers are
    // positions in CBidx, so they must follow the order of its items. Headers not in the map, such
    // as the days column, leave the choice as it was. setCurrentIndex does not emit activated,
    // hence the explicit Refresh.
    connect(DBG->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        static const QMap<QString, int> byField = {
            {"DATA", 0}, {"IDP", 1}, {"STR4", 2}, {"STR1", 3}, {"IDZZS", 4}};
        Esz->clear();
        const QString field = Model->Columns().value(column).field.toUpper();
        if (byField.contains(field)) CBidx->setCurrentIndex(byField.value(field));
        Refresh();
    });
    if (dane) dane->FillDictionaryCombo(CBpot, "PO", "", true);
    CBpot->setCurrentIndex(0);
}

// The combos must be filled before Refresh, because Filter() reads their current texts. The
// operator choice goes back to the first entry on each show.
void TFPotrz::FormShow() {
    if (dane) dane->FillUserCombo(CBop, "2", true, "A", "3", "5");
    CBop->setCurrentIndex(0);
    // The client list is appended to the combo, so filling it again would double the entries and
    // the flag limits it to one time. The first, blank entry stands for no chosen client.
    if (!clientsFilled_) {
        clientsFilled_ = true;
        CBkl->addItem("");
        TDataSet ds;
        if (OpenQuery(ds, "SELECT DISTINCT IDp FROM " + Tab("ewid") +
                              " WHERE Ro = 'potrzeba' AND Anul <> 'T' ORDER BY IDp"))
            for (; !ds.Eof(); ds.Next()) CBkl->addItem(ds.Str("IDp"));
    }
    Refresh();
}

TNeedFilter TFPotrz::Filter() const {
    TNeedFilter f;
    f.InProgress = CBtr->isChecked();
    f.Success = CBsu->isChecked();
    f.Failure = CBpo->isChecked();
    f.Client = CBkl->currentText();
    f.Need = CBpot->currentText();
    f.Operator = CBop->currentText();
    f.SearchColumn = CBidx->currentIndex();
    f.SearchText = SearchText();
    f.FromStart = CBpocz->isChecked();
    return f;
}

// Rebuilds the query from the present filter state, then marks the searched column and puts the
// row count in the title.
void TFPotrz::LoadList() {
    BusyCursor busy;
    QVariantList params;
    Model->SetQuery(NeedListSelect(Filter(), params), params);
    // Grid column for each CBidx position, counted from 0 in the SetColumns list: "Klient" is
    // position 1 and grid column 3. Moving a column means changing these numbers too; -1 marks
    // none.
    static const int marked[] = {1, 3, 4, 5, 8};
    const int col = CBidx->currentIndex();
    Model->SetMarkedColumn(col >= 0 && col <= 4 ? marked[col] : -1);
    setWindowTitle("Potrzeby klientów [" + Model->CountText(Model->TotalCount()) + "]");
}

// The dialog is reached through named properties, so they have to be set before ShowModal.
// Clearing ClientAlias makes the editor start without a preset client.
void TFPotrz::NewNeed() {
    QDialog* f = EnsureFPotrzAdd();
    if (!f) {
        ShowNotice(NotAvailableText("TFPotrzAdd"));
        return;
    }
    SetField(f, "OpenMode", "N");
    ClearField(f, "ClientAlias");
    if (ShowModal(f) == QDialog::Accepted) Refresh();
}

// Mode "E" makes the editor load the row whose IDe equals NeedID. Without a selected row nothing
// opens.
void TFPotrz::ChangeNeed() {
    const QString id = CurrentId();
    if (id.isEmpty()) return;
    QDialog* f = EnsureFPotrzAdd();
    if (!f) {
        ShowNotice(NotAvailableText("TFPotrzAdd"));
        return;
    }
    SetField(f, "OpenMode", "E");
    SetField(f, "NeedID", id);
    if (ShowModal(f) == QDialog::Accepted) Refresh();
}

// The id is taken before the question is asked, so the answer applies to the row that was named in
// it. A failed deletion shows the database error, and the list is reloaded in both cases.
void TFPotrz::DeleteCurrentNeed() {
    const int row = CurrentRow();
    const QString id = CurrentId();
    if (id.isEmpty()) return;
    if (AskYesNoDefaultNo("Usunąć zapisaną potrzebę u " + Model->Row(row).Str("IDp") + " ?") !=
        mrYes)
        return;
    if (!DeleteNeed(id)) ShowNotice(LastExecError);
    Refresh();
}

void TFPotrz::OperationClick(const QString& code) {
    if (code == "NOWA")
        NewNeed();
    else if (code == "EDYT")
        ChangeNeed();
    else if (code == "USUN")
        DeleteCurrentNeed();
    else if (code == "EXP") {
        ExportDbGridToExcel(DBG, ExportFileName);
    }
}

// In pick mode the base class handles the chosen row; otherwise the editor opens on the current
// row, and the id passed in is not used.
void TFPotrz::DefaultAction(const QString& id) {
    if (PickMode) {
        TListWindow::DefaultAction(id);
        return;
    }
    ChangeNeed();
}

}  // namespace trovela
