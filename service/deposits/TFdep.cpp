/*
 * Builds the deposit register window: a filter bar over a grid, with a details pane, a sums line
 * and a return panel below. The filter controls are gathered into a TDepositFilter, turned into
 * SQL by DepositListQuery and handed to the model; the caption's count and the sums follow from
 * the same query. Typing in the search field either moves the current row or loads the list anew,
 * depending on the tab and the search mode. The operations work on the current row's key, call the
 * deposit functions or open the editor, then refresh the list so that it shows what is stored.
 */
#include "service/deposits/TFdep.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>
#include <memory>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/SqlRowModel.h"
#include "printing/builders/TransportPrints.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"

namespace trovela {

namespace {
// Stored texts go through this before they enter a rich-text label, so a name holding "&" or "<"
// shows as it was typed instead of being read as markup.
QString E(const QString& s) { return s.toHtmlEscaped(); }
// Filter recognises this entry by its leading "-->", not by its position, so the prefix has to
// stay the same in both places.
const char kAllClients[] = "-->Wszyscy";
const char kNoItem[] = "Nie wybrano depozytu";
}  // namespace

TFdep::TFdep(QWidget* parent) : TListWindow(parent) {
    setWindowTitle(" Depozyt , Wypożyczalnia");
    resize(1250, 720);
    ExportFileName = "depozyt.xls";
    Lh->setText("<b>Depozyt , Wypożyczalnia</b>");
    Esz->setPlaceholderText("F3 - Szukaj :");
    TabSZ = new QTabBar;
    TabSZ->setObjectName("TabSZ");
    for (const char* t : {"Nr", "Przedmiot", "Nr rejestrac.", "Klient", "Telefon"}) TabSZ->addTab(t);
    // Chosen before currentChanged is connected, so building the window loads nothing. The search
    // mode therefore still stands at its first entry, quick positioning, when the window opens on
    // the phone tab.
    TabSZ->setCurrentIndex(4);
    FilterBar->addWidget(TabSZ);
    CBosz = new QComboBox;
    CBosz->setObjectName("CBosz");
    // The positions are the searchMode values of TDepositFilter: 0 positions, 1 matches the end, 2
    // matches anywhere. The empty fourth entry is read by Filter as 2.
    CBosz->addItems({"szukaj od początku", "filtruj od końca", "filtruj w całym polu", ""});
    FilterBar->addWidget(CBosz);
    auto* BopcSZ = new QPushButton("opcje szukania");
    BopcSZ->setObjectName("BopcSZ");
    FilterBar->addWidget(BopcSZ);
    FilterBar->addWidget(new QLabel("Klient"));
    CBkl = new QComboBox;
    CBkl->setObjectName("CBkl");
    CBkl->addItem(kAllClients);
    FilterBar->addWidget(CBkl);
    FilterBar->addWidget(new QLabel("Status"));
    CBstan = new QComboBox;
    CBstan->setObjectName("CBstan");
    // The positions are the state values of the filter, 0 all, 1 in deposit and 2 returned, so the
    // entries can't be reordered on their own.
    CBstan->addItems({"-->Wszystkie", "Czynne", "Zwrócone"});
    CBstan->setItemData(1, QColor(204, 255, 204), Qt::BackgroundRole);
    CBstan->setItemData(2, QColor(204, 204, 255), Qt::BackgroundRole);
    CBstan->setCurrentIndex(1);
    FilterBar->addWidget(CBstan);
    CBprz = new QCheckBox("Pokaż tylko przeterminowane");
    CBprz->setObjectName("CBprz");
    FilterBar->addWidget(CBprz);
    // Numbers are sought by positioning, the text columns by filtering anywhere in the field, so a
    // change of tab also resets the search mode. Setting the combo from code does not emit
    // activated, hence one Refresh and not two.
    connect(TabSZ, &QTabBar::currentChanged, this, [this](int tab) {
        CBosz->setCurrentIndex(tab == 0 ? 0 : 2);
        Refresh();
    });
    // The activated signal comes only from the user's choice. FormShow can fill the client list
    // and the tab handler can change the mode without starting a load of their own.
    for (QComboBox* c : {CBkl, CBstan}) connect(c, &QComboBox::activated, this, [this] { Refresh(); });
    connect(CBosz, &QComboBox::activated, this, [this] { Refresh(); });
    connect(CBprz, &QCheckBox::toggled, this, [this] { Refresh(); });
    connect(BopcSZ, &QPushButton::clicked, this, [this] {
        QDialog* f = EnsureForm("TFopcSz");
        if (!f) return ShowNotice(NotAvailableText("OPCSZ"));
        SetField(f, "FieldName", TabSZ->tabText(TabSZ->currentIndex()));
        ShowModal(f);
    });
    // The quick positioning searches without a new query.
    disconnect(Esz, nullptr, this, nullptr);
    // This has to come after the disconnect, which drops all connections from the field to this
    // window and would take this one with them.
    connect(Esz, &QLineEdit::textChanged, this, [this](const QString& t) { SearchTyped(t); });

    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    const auto date = [](const QVariant& v) { return StoredDateToText(VariantToStr(v), "."); };
    // LoadList marks the searched column by its position here, so a column inserted or moved means
    // changing those numbers too. "Dni" does not show its field: its text is worked out from the
    // acceptance date, so an item accepted ten days ago shows 10. Any state other than "1" gets
    // the tick.
    SetColumns({{.field = "Kier", .caption = "S", .width = 30,
                 .format = [](const QVariant& v) { return VariantToStr(v) == "1" ? QString("●") : QString("✓"); }},
                {.field = "iz", .caption = "Nr", .width = 50, .align = right},
                {.field = "Data", .caption = "Z Dnia", .width = 80, .format = date},
                {.field = "Akt", .caption = "Dni", .width = 40, .align = right,
                 .text = [this](const TSqlRow& r) { return DepositDays(r.Str("Data"), Today()); }},
                {.field = "IDw", .caption = "Zwrot", .width = 80, .format = date},
                {.field = "Okaz", .caption = "Przedmiot zlecenia", .width = 220},
                {.field = "Nr", .caption = "Nr rejestracyjny", .width = 100},
                {.field = "Alias", .caption = "Klient", .width = 130},
                {.field = "Str2", .caption = "Telefon", .width = 100},
                {.field = "Ce", .caption = "Koszt", .width = 80, .align = right,
                 .format = [](const QVariant& v) { return FormatAmount(v); }},
                {.field = "Str6", .caption = "Informacje dodatkowe", .width = 150},
                {.field = "IDp", .caption = "Lokalizacja w Mag", .width = 110}});
    Model->SetIdField("IDe");
    // The day is asked of Today whenever a row's colour is needed, not kept from the load. An
    // invalid QColor stands for a row without a colour of its own.
    Model->RowBackground = [this](const TSqlRow& r) {
        return IsDepositOverdue(r.Str("IDw"), Today()) ? QColor("#FFAAAA") : QColor();
    };

    // The link codes are the strings PanOAnchorClick compares with; a new operation needs its code
    // in both places.
    Aoper->setText("<b> Operacje</b><br>" + HtmlLink("NOWA", "F5 - Dodaj") + "<br>" + HtmlLink("EDYT", "Zmień") +
                   "<br>" + HtmlLink("USUN", "Usuń") + "<br>" + HtmlLink("ZWR", "Wprowadź zwrot") + "<br>" +
                   HtmlLink("DRUKP", "Drukuj przyjęcie") + "<br>" + HtmlLink("DRUKZ", "Drukuj zwrot  depozytu") +
                   "<br>" + HtmlLink("STAT", "Zmień status") + "<br>" +
                   HtmlLink("EXP", "Export <FONT color=\"#FF8040\">EXCEL,OpenOffice</FONT>"));
    Aoper->show();
    pmStat = new QMenu(this);
    pmStat->setObjectName("pmStat");
    // The first two entries write only the state and leave the dates alone, unlike the return
    // panel, which also stores the day of the return. The third goes through the same question and
    // deletion as the "Usuń" link.
    pmStat->addAction("Zlecenie Czynne", this, [this] { ChangeState("1"); });
    pmStat->addAction("Zlecenie Zrealizowanie", this, [this] { ChangeState("2"); });
    pmStat->addAction("Zlecenie Skasowane", this, [this] { DeleteItem(); });

    auto* lower = new QHBoxLayout;
    auto* det = new QVBoxLayout;
    det->addWidget(new QLabel("<b> Szczegóły</b>"));
    // The details and the sums follow the current item and the list, anew at every key of a
    // search: kept-size labels, so that a text is measured once when it lays the window out.
    HLB = new TKeptSizeLabel;
    HLB->setObjectName("HLB");
    HLB->setTextFormat(Qt::RichText);
    HLB->setOpenExternalLinks(false);
    connect(HLB, &QLabel::linkActivated, this, [](const QString& url) { LStart(url); });
    det->addWidget(HLB);
    Lsum = new TKeptSizeLabel;
    Lsum->setObjectName("Lsum");
    det->addWidget(Lsum);
    lower->addLayout(det, 1);
    PanZ = new QGroupBox("Zwrot depozytu");
    PanZ->setObjectName("PanZ");
    auto* zl = new QHBoxLayout(PanZ);
    zl->addWidget(new QLabel("dnia"));
    DTz = new QDateEdit(QDate::currentDate());
    DTz->setObjectName("DTz");
    DTz->setCalendarPopup(true);
    zl->addWidget(DTz);
    CBdru = new QCheckBox("drukować zwrot");
    CBdru->setObjectName("CBdru");
    CBdru->setChecked(true);
    zl->addWidget(CBdru);
    auto* Bzwr = new QPushButton("Wykonaj");
    Bzwr->setObjectName("Bzwr");
    zl->addWidget(Bzwr);
    auto* close = new TLinkLabel;
    close->setObjectName("Label5");
    close->setText(HtmlLink("Z", "Zamknij"));
    zl->addWidget(close);
    // Hidden until the "ZWR" link shows it; it goes away again on "Zamknij" or after a return that
    // was stored.
    PanZ->hide();
    lower->addWidget(PanZ);
    Body->addLayout(lower);
    connect(Bzwr, &QPushButton::clicked, this, [this] { BzwrClick(); });
    connect(close, &TLinkLabel::LinkClicked, PanZ, &QWidget::hide);
    // A reload reads the rows back in place (the grid repaints only the rows that changed); the
    // details follow the list's current row and its rows read anew.
    ReloadInPlace = true;
    connect(this, &TListWindow::CurrentRowMoved, this, [this] { ShowDetails(); });
    connect(this, &TListWindow::RowsReplaced, this, [this] { ShowDetails(); });
}

// Reads the controls afresh at each call, so a load uses what the window shows at that moment. The
// tab's position is passed on as it is and becomes a column through DepositTabColumn.
TDepositFilter TFdep::Filter() const {
    TDepositFilter f;
    f.tab = TabSZ->currentIndex();
    f.searchMode = CBosz->currentIndex() == 3 ? 2 : CBosz->currentIndex();
    f.text = SearchText();
    // An empty client means no restriction, so the "all" entry must not reach the query as a name.
    f.client = CBkl->currentText().startsWith("-->") ? QString() : CBkl->currentText();
    f.state = CBstan->currentIndex();
    f.overdueOnly = CBprz->isChecked();
    return f;
}

void TFdep::FormShow() {
    // A count of 1 means that only the "all" entry is there. The names are read from the deposits
    // themselves, without the deleted ones, and once some have been added later shows do not read
    // them again. When the query fails or finds none, the next show tries again.
    if (CBkl->count() == 1) {
        BusyCursor busy;
        TDataSet ds;
        QStringList names;
        if (OpenQuery(ds, "SELECT DISTINCT Alias FROM " + Tab("ewid") +
                              " WHERE Ro = 'dep' AND Anul <> 'T' ORDER BY Alias"))
            for (; !ds.Eof(); ds.Next())
                if (!ds.Str("Alias").isEmpty()) names << ds.Str("Alias");
        CBkl->addItems(names);
    }
    Refresh();
    // Called outright, so the pane is set even if the refresh reported no change of the current
    // row.
    ShowDetails();
}

// Gives the model the query of the current filter, then arranges the count and the sums. Both
// lambdas hold their own copy of the query and share one sums object, because they may run after
// this method has returned: the counting one fills it, the caption one shows it.
void TFdep::LoadList() {
    const TDepositFilter f = Filter();
    const TDepositQuery q = DepositListQuery(f, QDate::currentDate());
    Model->SetQuery(q.sql, q.params);
    // Positions in the constructor's column list, counted from 0: tab 1 marks column 5 (Okaz), tab
    // 2 column 6 (Nr), and the phone tab column 8 (Str2).
    Model->SetMarkedColumn(f.tab == 0 ? 1 : f.tab == 1 ? 5 : f.tab == 2 ? 6 : f.tab == 3 ? 7 : 8);
    // The caption's count as the other lists count theirs (the items counted up to the caption's
    // count, none of them read), and the sums below the list of a register no longer than that
    // (read from its items); a longer register tells it has more items, without sums.
    auto sums = std::make_shared<std::optional<TDepositSums>>();
    Model->CountAfterPaint(
        [this, q, sums](qint64 n) {
            // Every row read already: the count was the model's.
            if (!sums->has_value()) *sums = DepositListSums(q, CaptionCountCap);
            Lh->setText("<b>Depozyt , Wypożyczalnia</b> <font color=\"#FF8040\">(" + TSqlRowModel::CountText(n) +
                        ")</font>");
            if (!sums->has_value()) return;
            const TDepositSums& s = **sums;
            // Items of -1 say that the register is longer than the cap, so the line gives the
            // model's wording for "more" and leaves out pieces and cost.
            Lsum->setText(s.items < 0 ? "Pozycji: " + TSqlRowModel::CountText(-1)
                                      : "Pozycji: " + QString::number(s.items) + "   Ilość: " +
                                            FormatQuantity(s.pieces) + "   Koszt: " + FormatAmount(s.cost));
        },
        CaptionCountCap,
        [this, q, sums]() -> qint64 {
            // Counts first, because summing has to read the rows. If the cap were 1000, 1001
            // counted rows would leave the -1 mark and return 1001 without summing, while 12 rows
            // would be summed and return 12. A failed count (-1) is not above the cap, so the sums
            // are still tried and their own failure decides.
            const qint64 counted = DepositListCount(q, CaptionCountCap);
            if (counted > CaptionCountCap) {
                *sums = TDepositSums{.items = -1};
                return counted;
            }
            *sums = DepositListSums(q, CaptionCountCap);
            if (!sums->has_value()) return -1;
            // The register may have grown between the two statements. Sums that then report -1 are
            // returned as one above the cap, which again means "more", and not as -1, which means
            // failure.
            return (*sums)->items < 0 ? CaptionCountCap + 1 : (*sums)->items;
        });
}

// Runs at each change of the text and takes one of three ways: the number tab positions by number
// whatever the mode, mode 0 positions on the first row beginning with the text, and the other
// modes load the list filtered. When positioning finds nothing, the current row stays where it is.
void TFdep::SearchTyped(const QString& text) {
    QPalette pal = Esz->palette();
    pal.setColor(QPalette::Base, text.isEmpty() ? InputFieldColour : SearchActiveColour);
    Esz->setPalette(pal);
    const int tab = TabSZ->currentIndex();
    if (tab == 0) {
        if (const int row = RowOfNumber(text.trimmed()); row >= 0) SelectRow(row);
        return;
    }
    if (CBosz->currentIndex() == 0) {
        if (const int row = RowStartingWith(DepositTabColumn(tab), text); row >= 0) SelectRow(row);
        return;
    }
    Refresh();
}

int TFdep::RowOfNumber(const QString& typed) {
    bool number = false;
    const qint64 nr = typed.toLongLong(&number);
    // Only a number written the way it would be printed is sought: "7" passes, while "007" turns
    // into 7, reads back as "7" and is refused, as are "+7" and an empty text. Before the first
    // load there is no SQL to search in.
    if (!number || QString::number(nr) != typed || Model->Sql().isEmpty()) return -1;
    // Among the rows read (up to the first left unread); else the item sought by its number and
    // shown with the page from it on, the rows before it counted, not read: a far item's number
    // reads no page of the register before it.
    const int read = Model->LocateIf([&typed](const TSqlRow& r) { return r.Str("iz") == typed; }, Model->rowCount());
    if (read >= 0) return read;
    // Taken from the model's own statement and values, so the jump stays within the rows of the
    // current filter.
    const TOrderedList list = OrderedListOf(Model->Sql(), Model->Params());
    QVariantList params = list.params;
    // The number goes last because its placeholder stands after those of the list's own condition.
    // Adding " AND " relies on that text already having a WHERE.
    params << nr;
    const QString first = PagedSelect("SELECT " + list.idField + " " + list.from + " AND " + list.orderField +
                                          " = ? ORDER BY " + list.idField,
                                      DialectOfTag(Model->Tag), 0, 1, params);
    TDataSet ds(Model->Tag);
    if (!OpenQuery(ds, first, params) || ds.Eof()) return -1;
    // The key is copied out before the dataset is closed, and the query is finished before
    // ShowOrderedRow reads the page. Number and key together fix the place in the order, as the
    // number alone may occur twice.
    const QString id = ds.Field(0).toString();
    ds.Close();
    return ShowOrderedRow(*Model, list, nr, id);
}

int TFdep::RowStartingWith(const QString& column, const QString& text) {
    if (text.isEmpty() || Model->Sql().isEmpty()) return Model->Locate(column, text);
    // Among the rows read (up to the first left unread); else the first such row of the
    // register's order sought in the column's index and shown with the page from it, the rows
    // before it counted, not read.
    if (const int read = Model->Locate(column, text, Model->rowCount()); read >= 0 || Model->AtEnd()) return read;
    // Reached only while rows are still unread. Once the model is at its end, a miss among the
    // rows read is final and -1 has been returned above.
    return ShowFirstRowStartingWith(*Model, OrderedListOf(Model->Sql(), Model->Params()), text);
}

void TFdep::ShowDetails() {
    // The text set once, and left as it is when it stays the same.
    const int row = CurrentRow();
    // Covers an empty list, a current row beyond the rows now held and a row without a key; in
    // these cases the pane is cleared so that no earlier item's details stay.
    if (row < 0 || row >= Model->rowCount() || Model->Row(row).Id().isEmpty()) {
        HLB->setText(QString());
        return;
    }
    const TSqlRow r = Model->Row(row);
    const QString mail = r.Str("Str1");
    // The address is escaped inside the link as well, where a quotation mark would otherwise end
    // the attribute. A click on it arrives at linkActivated and so at LStart, since the label does
    // not open links itself.
    HLB->setText("<IMG src=\"idx:4\"> <a href=\"mailto:" + E(mail) + "\">" + E(mail) + "</a><br>" +
                 "<IMG src=\"idx:50\"> <b>" + E(r.Str("Str2")) + "</b><br><b>" + E(r.Str("Co")) + "</b><br>" +
                 E(r.Str("Str3")) + "<br>" + E(r.Str("Str4")) + "<br><br>" + E(r.Str("Okaz")));
}

// Dispatches the codes of the operation links; a code it does not know does nothing. "ZWR" only
// shows the panel, and nothing is stored until BzwrClick.
void TFdep::PanOAnchorClick(const QString& code) {
    if (code == "NOWA") NewItem();
    else if (code == "EDYT") EditItem();
    else if (code == "USUN") DeleteItem();
    else if (code == "ZWR") PanZ->show();
    else if (code == "DRUKP") PrintAcceptance();
    else if (code == "DRUKZ") PrintReturn();
    else if (code == "STAT") pmStat->popup(QCursor::pos());
    else if (code == "EXP") ExportClick();
}

// Only the first letter decides, "Z" for the change and "U" for the deletion. Both work on the
// current row and not on the id passed in; other codes go to the base class.
void TFdep::ActionClick(const QString& code, const QString& id) {
    if (code.startsWith('Z')) EditItem();
    else if (code.startsWith('U')) DeleteItem();
    else TListWindow::ActionClick(code, id);
}

void TFdep::NewItem() {
    QDialog* f = EnsureForm("TFdepAdd");
    if (!f) return ShowNotice(NotAvailableText("DEP"));
    // Set before the window is shown, because the editor loads itself on its show event. It is set
    // at each opening since a save leaves the editor's mode at "E".
    SetField(f, "OpenMode", "N");
    ShowModal(f);
    // The editor makes the new key when it opens, so it is read only after the window has closed.
    // After a cancel the key belongs to no stored item.
    const QString id = Field(f, "DepositID").toString();
    Refresh();
    SelectId(id);
}

void TFdep::EditItem() {
    const QString id = CurrentId();
    if (id.isEmpty()) return ShowNotice(kNoItem);
    QDialog* f = EnsureForm("TFdepAdd");
    if (!f) return ShowNotice(NotAvailableText("DEP"));
    // Both fields have to be in place before ShowModal, as the editor looks the item up by this
    // key while it is being shown.
    SetField(f, "DepositID", id);
    SetField(f, "OpenMode", "E");
    ShowModal(f);
    Refresh();
    SelectId(id);
}

void TFdep::DeleteItem() {
    const QString id = CurrentId();
    if (id.isEmpty()) return ShowNotice(kNoItem);
    if (AskYesNoDefaultNo("Usunąć depozyt ?") != mrYes) return;
    QString error;
    // The list is refreshed after a failure too, so the user sees what is really stored.
    if (!DeleteDeposit(id, &error)) ShowNotice(error);
    Refresh();
}

void TFdep::BzwrClick() {
    const QString id = CurrentId();
    if (id.isEmpty()) return ShowNotice(kNoItem);
    QString error;
    // The return is stored before the receipt is printed, because the printout is given only the
    // key. On failure the panel stays open with its date and nothing is printed.
    if (!ReturnDeposit(id, DTz->date(), &error)) return ShowNotice(error);
    if (CBdru->isChecked()) PrintDepositReceipt(id, "Z");
    PanZ->hide();
    // With the status at "Czynne" the item just returned no longer meets the filter and drops out
    // of the list.
    Refresh();
    SelectId(id);
}

void TFdep::PrintAcceptance() {
    if (CurrentId().isEmpty()) return ShowNotice(kNoItem);
    PrintDepositReceipt(CurrentId(), "P");
}

void TFdep::PrintReturn() {
    const QString id = CurrentId();
    if (id.isEmpty()) return ShowNotice(kNoItem);
    // The notice only warns: the printout follows even for an item still in deposit.
    if (Model->Row(CurrentRow()).Str("Kier") != "2") ShowNotice("Depozyt nie został jeszcze zwrócony");
    PrintDepositReceipt(id, "Z");
}

// Writes the state without touching the dates, so an item set back to "1" keeps whatever date its
// return left in IDw.
void TFdep::ChangeState(const QString& state) {
    const QString id = CurrentId();
    if (id.isEmpty()) return ShowNotice(kNoItem);
    QString error;
    if (!SetDepositState(id, state, &error)) ShowNotice(error);
    Refresh();
    SelectId(id);
}

}  // namespace trovela
