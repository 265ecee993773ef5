/*
 * Builds and runs the list of consignment contracts. LoadList turns the filter widgets into a
 * TContractFilter and loads what ContractListQuery returns, while the number and consignor fields
 * move the selection and set the order. ShowCurrent follows the current row and fills the
 * consignor and the contract's goods below. The commands act on the current contract, then reload
 * and select it again through its ID, which is also kept in LocateContractID for the next showing.
 */
#include "warehouse/TFumkom.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTableView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/LinkTable.h"
#include "printing/preview/DocumentPrints.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "warehouse/ConsignmentFilters.h"

namespace trovela {

namespace {
// State numbers by position in CBstan; the sequence skips 2, so entry 4, "Złomowane", is state 5.
// The combo entries, this array and the clamp in LoadList must change together.
const int kStates[] = {0, 1, 3, 4, 5};
const char kNoContract[] = "Nie wybrano umowy";
}  // namespace

TFumkom::TFumkom(QWidget* parent) : TListWindow(parent) {
    setWindowTitle("Umowy komisowe");
    resize(1200, 700);
    Lh->setText("<b>Umowy Komisowe</b>");
    Esz->setPlaceholderText("Nr Umowy");
    Eszk = new QLineEdit;
    Eszk->setObjectName("Eszk");
    Eszk->setPlaceholderText("Komitenta");
    Ekod = new QLineEdit;
    Ekod->setObjectName("Ekod");
    Ekod->setPlaceholderText("Umowy dla towaru");
    FilterBar->addWidget(Eszk);
    FilterBar->addWidget(Ekod);
    FilterBar->addWidget(new QLabel("Stan umów"));
    CBstan = new QComboBox;
    CBstan->setObjectName("CBstan");
    CBstan->addItems({"-->Wszystkie", "Czynne", "Zamknięte", "Wycofane", "Złomowane"});
    // The window starts on the active contracts. The index is set before the handlers are
    // connected, and activated does not fire for a change made by code, so nothing is loaded
    // during construction.
    CBstan->setCurrentIndex(1);
    FilterBar->addWidget(CBstan);
    FilterBar->addWidget(new QLabel("Komitent"));
    CBkl = new QComboBox;
    CBkl->setObjectName("CBkl");
    CBkl->addItem("--> Wszyscy");
    FilterBar->addWidget(CBkl);
    auto* Bdru = new QPushButton("Drukuj");
    Bdru->setObjectName("Bdru");
    FilterBar->addWidget(Bdru);
    connect(Bdru, &QPushButton::clicked, this, [this] { PrintContract(); });
    for (QComboBox* c : {CBstan, CBkl}) connect(c, &QComboBox::activated, this, [this] { Refresh(); });
    // Removes the base class's own connections from Esz to this window. It has to come before
    // seek, whose lambda has the same receiver and would otherwise be disconnected as well.
    disconnect(Esz, nullptr, this, nullptr);
    // Wires a field to select the first loaded row whose column begins with the typed text,
    // ignoring case. The list is loaded again when the field needs another order than the present
    // one: 1 for the number, 2 for the consignor.
    const auto seek = [this](QLineEdit* field, int kind, const QString& column) {
        connect(field, &QLineEdit::textEdited, this, [this, field, kind, column](const QString& t) {
            for (QLineEdit* other : {Esz, Eszk})
                if (other != field) other->clear();
            Ekod->clear();
            if (SortKind != kind) {
                SortKind = kind;
                Refresh();
            }
            // An emptied field matches row 0 and returns to the top. Without a match the selection
            // does not move.
            for (int r = 0; r < Model->rowCount(); ++r)
                if (Model->Row(r).Str(column).startsWith(t, Qt::CaseInsensitive)) return SelectRow(r);
        });
    };
    seek(Esz, 1, "NrR");
    seek(Eszk, 2, "Alias");
    // The goods code is part of the query, so it takes effect on Enter, not while it is being
    // typed. LoadList trims it.
    connect(Ekod, &QLineEdit::returnPressed, this, [this] { Refresh(); });

    const QDate today = QDate::currentDate();
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    // The header handler below refers to these columns by position: 1 is the number, 2 the date
    // and 3 the consignor. A column inserted before them shifts those positions.
    SetColumns({{.field = "status", .caption = " S", .width = 70,
                 .format = [](const QVariant& v) { return ContractStatusListWord(v.toString()); }},
                {.field = "NrR", .caption = "Nr umowy", .width = 130},
                {.field = "Dwy", .caption = "Z dnia", .width = 90,
                 .format = [](const QVariant& v) { return StoredDateToText(v.toString(), "."); }},
                {.field = "Alias", .caption = "Komitent", .width = 200},
                {.field = "Wart", .caption = "Wartość", .width = 90, .align = right,
                 .format = [](const QVariant& v) { return FormatAmount(v); }},
                {.caption = "Dni do końca", .width = 80, .align = right,
                 .text = [today](const TSqlRow& r) {
                     return ContractDaysLeft(r.Value("Tpl"), r.Str("Dwy"), r.Float("N2"), today);
                 }},
                {.caption = "Dni do przeceny", .width = 90, .align = right,
                 .text = [today](const TSqlRow& r) { return QString::number(DaysToReduction(r.Str("Dnext"), today)); }}});
    // Colours a row by whichever of its two deadlines is worse. A contract with -2 days left is
    // red even if its reduction is 5 days away. With 0 and 5 it is pink, and with 12 and 5 it has
    // no tint. The red test must come first, or a contract overdue on one count and due today on
    // the other would show as pink.
    Model->RowBackground = [today](const TSqlRow& r) {
        const QString left = ContractDaysLeft(r.Value("Tpl"), r.Str("Dwy"), r.Float("N2"), today);
        const int red = DaysToReduction(r.Str("Dnext"), today);
        if ((!left.isEmpty() && left.toInt() < 0) || red < 0) return QColor("#FF8888");
        // The text of days left can be empty, and an empty text converts to 0. Without the isEmpty
        // test such a contract would be coloured as if it ended today.
        if ((!left.isEmpty() && left.toInt() == 0) || red == 0) return QColor("#FFCCCC");
        return QColor();
    };

    pmStat = new QMenu(this);
    pmStat->setObjectName("pmStat");
    // The second value of each pair is the state number as ChangeStatus takes it. These are the
    // numbers in kStates without 0, which is the filter for all states and not a state.
    for (const auto& [text, s] : {std::pair{"Zmień na Czynną", "1"}, std::pair{"Zmień na Zamkniętą", "3"},
                                  std::pair{"Zmień na Wycofaną", "4"}, std::pair{"Zmień na Złomowaną", "5"}}) {
        // Each action captures its own copy of the text, because the menu is used long after this
        // loop has ended.
        const QString status = s;
        pmStat->addAction(text, this, [this, status] { ChangeStatus(status); });
    }
    Aoper->setText(HtmlLink("NOWA", "F5 - Nowa umowa") + "<br>" + HtmlLink("EDYT", "Zmień umowę") + "<br>" +
                   HtmlLink("DRUK", "Drukuj umowę") + "<br>" + HtmlLink("STAT", "Zmień status umowy") + "<br>" +
                   HtmlLink("TEKST", "Definiuj tekst na umowie"));
    Aoper->show();

    auto* lower = new QHBoxLayout;
    // CBu and CBp are null until this helper has set them, and LoadList reads them without a
    // check.
    QVBoxLayout* side = ConsignmentPeriodFilters(this, "<b>Filtrowanie</b> Pokaż umowy przekraczające", CBu, CBp, [this] { Refresh(); });
    side->addWidget(new QLabel("<b>Komitent</b>"));
    HLB = new QLabel;
    HLB->setObjectName("HLB");
    HLB->setTextFormat(Qt::RichText);
    side->addWidget(HLB);
    lower->addLayout(side, 1);
    auto* items = new QVBoxLayout;
    items->addWidget(new QLabel("<b>Pozycje umowy</b>"));
    SG = new TLinkTable;
    SG->setObjectName("SG");
    // The ID column has no width but is needed: the link handler reads the item's ID from cell 5.
    // ShowCurrent must add its cells in this same order.
    SG->SetColumns({{"Kod / Nazwa towaru", 300, true}, {"Ilość", 60}, {"Cena sprzedaży / Cena nabycia", 170},
                    {"Prowizja / Przeceny", 120}, {"AKCJA", 60, true}, {"ID", 0}, {"Rozliczono", 80}});
    SG->setMaximumHeight(170);
    items->addWidget(SG);
    lower->addLayout(items, 3);
    Body->addLayout(lower);
    connect(DBG->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { ShowCurrent(); });
    // A click on the number or date title orders by number, on the consignor's by consignor.
    connect(DBG->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (column != 1 && column != 2 && column != 3) return;
        // The number and date columns share order 1, and the consignor column uses order 2. Clicks
        // on other titles return above without a reload.
        SortKind = column == 3 ? 2 : 1;
        Refresh();
    });
    connect(SG, &TLinkTable::LinkClicked, this, [this](const QString&, int row) {
        // Reads the hidden ID cell of the clicked row. The goods window gets it as LocateItemID
        // before it is shown and selects that item after loading its own list.
        const QString id = SG->Cell(row, 5);
        if (id.isEmpty()) return;
        QDialog* f = EnsureForm("TFtowarK");
        if (!f) return ShowNotice(NotAvailableText("VTOWK"));
        SetField(f, "LocateItemID", id);
        ShowModal(f);
    });
}

// Loads the list and then looks for the contract named by LocateContractID, which a caller or an
// earlier command here may have set. SelectId must follow Refresh, as it needs the new rows.
void TFumkom::FormShow() {
    // One entry means that the names have not been read yet. After they have been added, later
    // showings go without the query.
    if (CBkl->count() == 1) {
        TDataSet ds;
        QStringList names;
        if (OpenQuery(ds, "SELECT DISTINCT Nazw FROM " + Tab("dok") + " WHERE Typ = 'KOM' AND Anul <> 'T'"))
            for (; !ds.Eof(); ds.Next())
                if (!ds.Str("Nazw").isEmpty()) names << ds.Str("Nazw");
        names.sort();
        CBkl->addItems(names);
    }
    Refresh();
    if (!LocateContractID.isEmpty()) SelectId(LocateContractID);
    ShowCurrent();
}

void TFumkom::LoadList() {
    TContractFilter f;
    // Entry 0 is the caption for no limit and is passed as an empty string.
    f.consignor = CBkl->currentIndex() > 0 ? CBkl->currentText() : QString();
    f.goodsCode = Ekod->text().trimmed();
    f.overContract = CBu->isChecked();
    f.overReduction = CBp->isChecked();
    // The clamp turns an index of -1, a combo without a selection, into the entry for all states.
    f.state = kStates[std::clamp(CBstan->currentIndex(), 0, 4)];
    f.sort = SortKind;
    const TListQuery q = ContractListQuery(f, QDate::currentDate());
    Model->SetQuery(q.sql, q.params);
    Model->CountAfterPaint([this](qint64 n) {
        Lh->setText("<b>Umowy Komisowe</b> <font color=\"#FF8040\">(" + TSqlRowModel::CountText(n) + ")</font>");
        // The stored counter just grows. A filtered list shorter than the highest count so far
        // leaves it alone, and a longer one raises it and saves the counters.
        if (n > ConsignmentContractCounter) {
            ConsignmentContractCounter = int(n);
            SaveRecordCounters();
        }
    });
}

// Clears both panes before anything is read, so that an early return, for an empty list or a
// failed query, leaves no data of the previous contract on the screen.
void TFumkom::ShowCurrent() {
    SG->ClearRows();
    HLB->clear();
    const int row = CurrentRow();
    if (row < 0 || row >= Model->rowCount()) return;
    const TSqlRow r = Model->Row(row);
    const auto e = [](const QString& s) { return s.toHtmlEscaped(); };
    HLB->setText(e(r.Str("Mail")) + "<br><b>" + e(r.Str("kraj")) + "</b><br><b>" + e(r.Str("Alias")) + "</b><br>" +
                 e(r.Str("Nazw")) + "<br>" + e(r.Str("Mias")) + " " + e(r.Str("KodP")) + "<br>" + e(r.Str("Ulic")) +
                 "<br><font color=\"#000099\">" + e(r.Str("AdrDo")) + "</font>");
    TDataSet ds;
    const TListQuery q = ContractItemsQuery(r.Id(), "*");
    if (!OpenQuery(ds, q.sql, q.params)) return;
    // The goods are drawn as rich text, so code and name are escaped. The fourth cell joins
    // commission and reductions: na1 of 20 and na2 of 3 read "20% / 3". The ID goes into the sixth
    // cell, where the link handler looks for it.
    for (; !ds.Eof(); ds.Next())
        SG->AddRow({"<b>" + e(ds.Str("Kod")) + "</b><br>" + e(ds.Str("Nazw")), FormatQuantity(ds.Field("STAN")),
                    FormatAmount(ds.Field("CB1")) + " / " + FormatAmount(ds.Field("CzB")),
                    FormatGrouped0(ds.Field("na1")) + "% / " + FormatGrouped0(ds.Field("na2")),
                    HtmlLink("P", "Pokaż"), ds.Str("ID"), FormatAmount(ds.Field("Waga"))});
}

// The form gives the ID of the contract back in its DocID property, which is read after ShowModal
// has returned. That ID selects the contract in the reloaded list.
void TFumkom::NewContract() {
    QDialog* f = EnsureForm("TFUmKomAdd");
    if (!f) return ShowNotice(NotAvailableText("KOM"));
    SetField(f, "OpenMode", "N");
    ShowModal(f);
    LocateContractID = Field(f, "DocID").toString();
    Refresh();
    SelectId(LocateContractID);
}

// Uses the form that also makes new contracts: OpenMode "E" with a DocID edits, "N" starts a new
// one. Both properties must be set before ShowModal.
void TFumkom::EditContract() {
    const QString id = CurrentId();
    if (id.isEmpty()) return ShowNotice(kNoContract);
    QDialog* f = EnsureForm("TFUmKomAdd");
    if (!f) return ShowNotice(NotAvailableText("KOM"));
    SetField(f, "OpenMode", "E");
    SetField(f, "DocID", id);
    LocateContractID = id;
    ShowModal(f);
    Refresh();
    SelectId(id);
}

void TFumkom::PrintContract() {
    const QString id = CurrentId();
    if (id.isEmpty()) return ShowNotice(kNoContract);
    PrintConsignmentAgreement(id);
}

void TFumkom::EditContractText() {
    QString error;
    // The stored text has to be in place before the editor opens. If that fails, the reason is
    // shown and the editor stays closed.
    if (!EnsureAgreementText(&error)) return ShowNotice(error);
    QDialog* f = EnsureForm("TFTeksty");
    if (!f) return ShowNotice(NotAvailableText("TEKST"));
    ShowModal(f);
}

// The ID is remembered before the question, so it stays the contract to locate even when the user
// declines. A refused change shows its reason, and the list is reloaded in either case so that it
// agrees with the database.
void TFumkom::ChangeStatus(const QString& status) {
    const QString id = CurrentId();
    if (id.isEmpty()) return ShowNotice(kNoContract);
    LocateContractID = id;
    if (AskYesNoDefaultNo("Zmienić status umowy " + Model->Row(CurrentRow()).Str("NrR") + " ?") != mrYes) return;
    QString error;
    if (!ChangeContractStatus(id, status, QDate::currentDate(), &error)) ShowNotice(error);
    Refresh();
    SelectId(id);
    // The reload may leave the same row current, which emits no signal, so the panes are filled
    // again here.
    ShowCurrent();
}

// "STAT" just opens the menu at the cursor. popup returns at once, and the change itself starts
// from the chosen menu action.
void TFumkom::OperationClick(const QString& code) {
    if (code == "NOWA") NewContract();
    else if (code == "EDYT") EditContract();
    else if (code == "DRUK") PrintContract();
    else if (code == "TEKST") EditContractText();
    else if (code == "STAT") pmStat->popup(QCursor::pos());
}

// Codes beginning with Z edit the current contract, and the others go to the base class.
void TFumkom::ActionClick(const QString& code, const QString& id) {
    if (code.startsWith('Z')) EditContract();
    else TListWindow::ActionClick(code, id);
}

}  // namespace trovela
