/*
 * Builds three screens: the orders to suppliers, the shipments, and a summary of goods over ticked
 * customer orders. The first two share a base window that supplies the period filter; each turns
 * its filter boxes into one SQL query for the list model, and the model's row signals then fill a
 * details grid for the current row. Their operations arrive as link codes, ask for confirmation
 * where data is deleted, copied or changes state, and reload the list afterwards. The third screen
 * has no list model: it fills a grid of orders itself and sums the lines of the ticked ones into a
 * second grid.
 */
#include "orders/SupplierLists.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabBar>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/GridExport.h"
#include "core/Ini.h"
#include "core/Settings.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/DropDownCombo.h"
#include "core/forms/LinkLabel.h"
#include "orders/OrderListOps.h"
#include "orders/OrderLists.h"
#include "orders/SupplierOrderRecord.h"
#include "orders/TFwybOZ.h"
#include "printing/preview/DocumentPrints.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

// The position of a text is the value kept in the settings file and passed to PeriodOfChoice, so
// reordering the list would change the meaning of saved choices.
const QStringList kPeriods{"Dzisiaj", "Wczoraj", "1 tydzień", "W tym miesiącu", "Ostatnie 30 dni",
                           "W tym roku", "Od początku"};

QString DateText(const QVariant& v) { return StoredDateToText(v.toString(), "."); }
QString Amount(const QVariant& v) { return FormatAmount(v); }

// Turning off the edit triggers stops typing into cells. Check boxes in a cell still work, because
// they depend on the item's flags, and TFzamsT needs them.
QTableWidget* Grid(QWidget* parent, const char* name, const QStringList& titles) {
    auto* g = new QTableWidget(0, int(titles.size()), parent);
    g->setObjectName(name);
    g->setHorizontalHeaderLabels(titles);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

// The row must exist before the call, since the grid ignores a cell outside its range. The grid
// takes ownership of the item and deletes the one it replaces.
void Put(QTableWidget* g, int r, int c, const QString& t) { g->setItem(r, c, new QTableWidgetItem(t)); }

// One line of an operations panel. The code is the text OperationClick compares against, so both
// places must be changed together.
QString L(const char* code, const char* text) { return HtmlLink(code, QString::fromUtf8(text)) + "<br>"; }

}  // namespace

// ---- period lists ----------------------------------------------------------------------------

TPeriodListWindow::TPeriodListWindow(const QString& iniKey, int defaultChoice, bool writeBack,
                                     QWidget* parent)
    : TListWindow(parent), iniKey_(iniKey), writeBack_(writeBack) {
    setWindowState(Qt::WindowMaximized);
    // The subclasses put their sort box at position 2 of this bar after this constructor has run,
    // so another widget added in front here would shift it.
    FilterBar->insertWidget(0, new QLabel("F3 - Szukaj :", this));
    FilterBar->addWidget(new QLabel("Za okres", this));
    CBok = new QComboBox(this);
    CBok->setObjectName("CBok");
    CBok->addItems(kPeriods);
    FilterBar->addWidget(CBok);
    DTod = new QDateEdit(this);
    DTod->setObjectName("DTod");
    DTdo = new QDateEdit(this);
    DTdo->setObjectName("DTdo");
    for (auto* d : {DTod, DTdo}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat("dd.MM.yyyy");
        FilterBar->addWidget(d);
    }
    Bflt = new QPushButton("Filtruj", this);
    Bflt->setObjectName("Bflt");
    Bflt->setAutoDefault(false);
    FilterBar->addWidget(Bflt);
    // The saved number is held within the seven choices, so a stray 9 becomes 6, the last one. The
    // combo's activated signal fires for the user's choice only, so setting the index here neither
    // fills the dates nor reloads; the dates are set by hand below.
    CBok->setCurrentIndex(qBound(0, LMDIni().ReadInteger("PARAM", iniKey_, defaultChoice), 6));
    QDate f, t;
    PeriodOfChoice(CBok->currentIndex(), QDate::currentDate(), &f, &t);
    DTod->setDate(f);
    DTdo->setDate(t);
    // Choosing a period overwrites both dates and reloads at once. Dates edited by hand take
    // effect with the Filtruj button, and the period box keeps showing the earlier choice.
    connect(CBok, &QComboBox::activated, this, [this](int i) {
        QDate a, b;
        PeriodOfChoice(i, QDate::currentDate(), &a, &b);
        DTod->setDate(a);
        DTdo->setDate(b);
        Refresh();
    });
    connect(Bflt, &QPushButton::clicked, this, [this] { Refresh(); });
}

// Year-first text sorts in date order, which the >= and <= comparisons on Dwy in both list queries
// depend on. Both end days are included.
QString TPeriodListWindow::From() const { return DTod->date().toString("yyyyMMdd"); }
QString TPeriodListWindow::To() const { return DTdo->date().toString("yyyyMMdd"); }

// Accepting, rejecting and closing a dialog all pass through done, so one place is enough to save
// the choice. The position in the period box is saved, not dates edited by hand. A window built
// with writeBack false reads its key but leaves it unchanged.
void TPeriodListWindow::done(int r) {
    if (writeBack_) LMDIni().WriteInteger("PARAM", iniKey_, CBok->currentIndex());
    TListWindow::done(r);
}

// ---- TFzamz ----------------------------------------------------------------------------------

TFzamz::TFzamz(QWidget* parent) : TPeriodListWindow("CBOKOF", 5, true, parent) {
    // The base was given choice 5, the current year, as the period for a first start, and it saves
    // the user's later choice under the same key.
    setObjectName("TFzamz");
    setWindowTitle("Zamówienia do dostawców");
    ExportFileName = "ZamówieniaDlaDostawcy.xls";
    CBidx = new QComboBox(this);
    CBidx->setObjectName("CBidx");
    // The position in this box is an index into four other lists: the ORDER BY texts in ListQuery,
    // SupplierSearchColumns, SupplierOrderKeys and the marked columns in LoadList. A new entry
    // needs its counterpart at the same place in each.
    CBidx->addItems({"Data wyst.", "Nr Zamówienia", "Data realizacji", "Dostawca", "Do zamówienia",
                     "Wystawił", "Faktura", "Rejestr zakupu"});
    FilterBar->insertWidget(2, CBidx);
    // The suppliers and the "Do zam." values of the live orders, read once when the user first
    // comes to either box (a distinct list of every order's values costs more than the list's
    // page).
    for (auto [combo, name, label] : {std::tuple{&CBkl, "CBkl", "Dostawca"},
                                      std::tuple{&CBzam, "CBzam", "Do zam."}}) {
        FilterBar->addWidget(new QLabel(label, this));
        auto* c = new TDropDownCombo(this);
        c->AtFirstUse = [this] { FillFilters(); };
        c->setObjectName(name);
        // The blank first entry stands for no filter: ListQuery adds a condition only when the
        // box's text isn't empty.
        c->addItem(QString());
        *combo = c;
        FilterBar->addWidget(c);
    }
    FilterBar->addStretch(1);
    TabC = new QTabBar(this);
    TabC->setObjectName("TabC");
    // The order matters: ListQuery takes the tab's position plus 1 as the order's Typ, so the
    // second tab reads Typ 2, and the fourth sets no condition. Adding the first tab already emits
    // currentChanged, which is why that signal is connected further down, once the window is
    // built.
    for (const char* t : {"W realizacji", "Zrealizowane", "Odrzucone", "WSZYSTKIE"})
        TabC->addTab(QString::fromUtf8(t));
    Body->insertWidget(2, TabC);
    auto* details = new QHBoxLayout;
    HLB = new QLabel(this);
    HLB->setObjectName("HLB");
    HLB->setMinimumWidth(220);
    HLB->setAlignment(Qt::AlignTop);
    DBGs = Grid(this, "DBGs", {"Real.%", "Kod towaru", "Nazwa towaru", "Ilość", "JM", "Cena netto",
                               "Cena brutto"});
    details->addWidget(HLB);
    details->addWidget(DBGs, 1);
    auto* dw = new QWidget(this);
    dw->setLayout(details);
    dw->setFixedHeight(160);
    Body->insertWidget(4, dw);
    // The TYP codes carry the new state as their last character, which OperationClick cuts off and
    // passes to SetStatus.
    Aoper->setText("<b> Operacje</b><br>" + L("NOWE", "F5 - Nowe") + L("KLON", "Sklonuj") +
                   L("NOWEZO", "Nowe zapytanie ofertowe") + L("EDYT", "Zmień") + L("USUN", "Usuń") +
                   L("DRUK", "Drukuj ( email, PDF )") + L("EXPXL", "Exportuj do Excela") +
                   "<br><b>Zmień status zamówienia</b><br>" + L("TYP1", "W realizacji") +
                   L("TYP2", "Zrealizowane") + L("TYP3", "Odrzucone"));
    Aoper->show();
    // Each field here must also be in ListQuery's SELECT. LoadList marks the sorted column by its
    // position in this list, so a column inserted in the middle means changing the numbers there
    // too.
    SetColumns({{.field = "Typ", .caption = "S", .width = 24,
                 .text = [](const TSqlRow& r) {
                     const QString t = r.Str("Typ");
                     return QString::fromUtf8(t == "1" ? "◔" : t == "2" ? "●" : t == "3" ? "✖" : "?");
                 }},
                {.field = "Dwy", .caption = "Data wyst.", .width = 76, .format = DateText},
                {.field = "NrR", .caption = "Nr Zamówienia", .width = 110},
                {.field = "Tpl", .caption = "Data realiz.", .width = 76, .format = DateText},
                {.field = "Alias", .caption = "Dostawca", .width = 140},
                {.field = "Wart", .caption = "Wartość", .width = 86, .align = Qt::AlignRight | Qt::AlignVCenter,
                 .format = Amount},
                {.field = "Wal", .caption = "", .width = 36},
                {.field = "NB", .caption = "", .width = 24},
                {.field = "DkursD", .caption = "Do zamówienia", .width = 100},
                {.field = "OsWy", .caption = "Wystawił", .width = 80},
                {.field = "UZ", .caption = "Operator", .width = 64},
                {.field = "Fak", .caption = "Faktura", .width = 80},
                {.field = "NrK", .caption = "Rejestr zakupu", .width = 90},
                {.field = "DWyK", .caption = "z dnia", .width = 76, .format = DateText}});
    connect(TabC, &QTabBar::currentChanged, this, [this] { Refresh(); });
    connect(CBidx, &QComboBox::activated, this, [this] { Refresh(); });
    connect(CBkl, &QComboBox::activated, this, [this] { Refresh(); });
    // The search moves the cursor as the text changes; Enter reloads the list (and seeks again).
    SearchOnEnter = true;
    connect(Esz, &QLineEdit::textChanged, this, [this] { LocateSearchText(); });
    ReloadInPlace = true;
    // The details follow both signals, so they are read again when a reload replaces the rows as
    // well as when the cursor moves.
    connect(this, &TListWindow::CurrentRowMoved, this, [this] { LoadLines(); });
    connect(this, &TListWindow::RowsReplaced, this, [this] { LoadLines(); });
}

// The constructor reads no orders, so the first load happens here, with the filters already set.
// Focus goes to the list so that the keyboard works on the rows at once.
void TFzamz::FormShow() {
    Refresh();
    DBG->setFocus();
}

void TFzamz::FillFilters() {
    if (filtersRead_) return;
    // Set before the reading, so a failed query isn't repeated at each use of a box. Values that
    // appear in the table later aren't offered until the window is created anew.
    filtersRead_ = true;
    for (auto [combo, col] : {std::pair{CBkl, "Alias"}, {CBzam, "DkursD"}}) {
        TDataSet ds;
        // At most 2000 rows are looked at for each box. An empty value counts towards them but
        // isn't added, as the blank entry is already there.
        if (OpenQuery(ds, "SELECT DISTINCT " + QString(col) + " FROM " + Tab("zamz") +
                              " WHERE Anul <> 'T' ORDER BY " + col))
            for (int n = 0; !ds.Eof() && n < 2000; ds.Next(), ++n)
                if (!ds.Field(0).toString().isEmpty()) combo->addItem(ds.Field(0).toString());
    }
}

// Builds the list's SQL and appends its parameters to p. The values go in as ? marks, so each
// condition must add its value to p in the same order as its mark appears in the text.
QString TFzamz::ListQuery(QVariantList& p) const {
    // The grid's columns, the order's keys and the ID: a page reads no other of the order's
    // columns (its notes and addresses are read for the current row only).
    QString sql = "SELECT ID, Typ, Dwy, NrR, Tpl, Alias, Wart, Wal, NB, DkursD, OsWy, UZ, Fak, NrK, "
                  "DWyK, Rej, Rok, Nr FROM " + Tab("zamz") + " WHERE Anul <> 'T'";
    // In the supplier order SQLite is to read the list down the supplier index, which holds the
    // state and the date (and stop at the page's end): by the state and date index it would read
    // the whole period and sort it for every page, count and seek ("+": no index).
    const QString noIndex =
        CBidx->currentIndex() == 3 && DialectOfTag(0) == SqlDialect::SQLite ? "+" : "";
    const int tab = TabC->currentIndex();
    if (tab < 3) {
        // Tabs 0 to 2 give Typ "1" to "3", so the first tab, "W realizacji", reads Typ 1. The last
        // tab skips this condition.
        sql += " AND " + noIndex + "Typ = ?";
        p << QString::number(tab + 1);
    }
    sql += " AND " + noIndex + "Dwy >= ? AND " + noIndex + "Dwy <= ?";
    p << From() << To();
    if (!CBkl->currentText().isEmpty()) {
        sql += " AND Alias = ?";
        p << CBkl->currentText();
    }
    if (!CBzam->currentText().isEmpty()) {
        sql += " AND DkursD = ?";
        p << CBzam->currentText();
    }
    // Each order ends in the ID, which settles ties, so rows with equal dates or names keep one
    // fixed sequence from page to page. The seek in LocateSearchText works from the same sequence,
    // so a change here must be carried into SupplierOrderKeys.
    static const QStringList orders{" ORDER BY Dwy DESC, ID DESC", " ORDER BY Rej, Rok DESC, Nr DESC, ID",
                                    " ORDER BY Tpl DESC, ID", " ORDER BY Alias, ID", " ORDER BY DkursD, ID",
                                    " ORDER BY UZ, ID", " ORDER BY Fak, ID", " ORDER BY NrK, ID"};
    return sql + orders.value(CBidx->currentIndex());
}

namespace {
// The column each search choice looks in, and the keys of the order it sets (as ListQuery's ORDER
// BY has them, the ID last).
const QStringList& SupplierSearchColumns() {
    static const QStringList cols{"Dwy", "NrR", "Tpl", "Alias", "DkursD", "UZ", "Fak", "NrK"};
    return cols;
}
// The flag is true for a descending key, as in ListQuery's text. Choice 0 names the ID itself,
// which is sorted descending there; the other orders end in an ascending ID and leave it out.
QList<TOrderKey> SupplierOrderKeys(int idx) {
    switch (idx) {
    case 0: return {{"Dwy", true}, {"ID", true}};
    case 1: return {{"Rej", false}, {"Rok", true}, {"Nr", true}};
    case 2: return {{"Tpl", true}};
    default: return {{SupplierSearchColumns().value(idx, "Alias"), false}};
    }
}
}  // namespace

// The cursor on the first order of the list, in its order, whose column of the search choice
// begins with the text, ignoring case (the list stays whole); found by the database past the rows
// read. An empty text puts the cursor on the first row.
void TFzamz::LocateSearchText() {
    const QString text = SearchText().trimmed();
    if (text.isEmpty()) {
        if (Model->rowCount() > 0) SelectRow(0);
        return;
    }
    const int idx = CBidx->currentIndex();
    const QString field = SupplierSearchColumns().value(idx);
    if (field.isEmpty()) return;
    // The rows already read are tried first, which saves a query for each typed letter. The
    // database is asked only when they hold no match and the list has more rows to read.
    int row = Model->Locate(field, text, Model->rowCount());
    if (row < 0 && !Model->AtEnd()) {
        // The date order has two keys and the number order three, so both go to ShowFirstMatch.
        // The other six choices have a single key and can take the quicker way on an engine that
        // supports the page clause.
        const QList<TOrderKey> keys = SupplierOrderKeys(idx);
        // Ordered by the column alone (and the ID), the rows before the match are counted from
        // the nearest row of the order an earlier key found (SQLite keeps those positions), not
        // from the list's start at every key.
        if (keys.size() == 1 && SupportsPageClause(DialectOfTag(Model->Tag)))
            row = ShowFirstRowStartingWith(*Model, OrderedListOf(Model->Sql(), Model->Params()),
                                           text);
        else
            row = ShowFirstMatch(*Model, keys, field, text);
    }
    // With no match anywhere the cursor stays where it was.
    if (row >= 0) SelectRow(row);
}

// Puts the query for the current filters into the model, marks the sorted column, starts the count
// for the caption and applies the search text again. The text isn't part of the query, so a reload
// has to seek again to bring the cursor back to the match.
void TFzamz::LoadList() {
    QVariantList p;
    const QString sql = ListQuery(p);
    Model->SetQuery(sql, p);
    // Translates the sort choice into a grid position: choice 3, the supplier, is column 4,
    // because the state sign takes column 0 and the columns don't follow the order of the choices.
    // An unexpected index marks column 1.
    Model->SetMarkedColumn(QList<int>{1, 2, 3, 4, 8, 10, 11, 12}.value(CBidx->currentIndex(), 1));
    auto show = [this](qint64 n) {
        Lh->setText("<b> Zamówienia do dostawców</b>  (<font color=\"#FF8040\"> " +
                    TSqlRowModel::CountText(n) + " </font>)");
    };
    // The caption starts at 0 and is rewritten when the model calls show with its count. The
    // lambda captures only the window pointer, so it can be kept and called after this method has
    // returned.
    show(0);
    Model->CountAfterPaint(show, CaptionCountCap);
    if (!SearchText().trimmed().isEmpty()) LocateSearchText();
}

void TFzamz::LoadLines() {
    QList<QStringList> rows;
    // Fills the details grid on every way out. After an early return rows is still empty, so the
    // previous order's lines are cleared. The guard holds a reference to rows, which therefore has
    // to be declared before it.
    const auto show = qScopeGuard([&] { ShowGridRows(DBGs, rows); });
    // The details label keeps an equal text as it is (see the customer orders' list).
    const QString id = CurrentId();
    TSupplierOrderHeader h;
    QList<TSupplierOrderLine> lines;
    if (id.isEmpty() || !LoadSupplierOrder(id, h, lines)) {
        HLB->setText(QString());
        return;
    }
    // The address stored in the order has precedence; the supplier card's address is used when the
    // order has none. Without a card the contact fields stay blank and the discount shows as 0.
    QString mail = h.Mail, t1, osoba;
    double rab = 0;
    TDataSet k;
    if (!h.IDk.isEmpty() && OpenQuery(k, "SELECT mail, T1, Osoba, Rab FROM " + Tab("klienci") + " WHERE ID = ?", {h.IDk}) &&
        !k.Eof()) {
        if (mail.isEmpty()) mail = k.Str("mail");
        t1 = k.Str("T1");
        osoba = k.Str("Osoba");
        rab = k.Float("Rab");
    }
    HLB->setText("<b> Informacja o dostawcy</b><br>" + HtmlText(mail) + "<br><b>" + HtmlText(t1) +
                 "</b><br>" + HtmlText(osoba) + "<br>Płatność <b>" + HtmlText(h.Fp) + "(" +
                 QString::number(h.Dni) + ")</b><br>Rabat <b>" + FormatAmount(rab) + "</b> %<br>" +
                 HtmlText(h.Notk));
    // Each row gives seven cells in the order of the titles set in the constructor; the first,
    // "Real.%", is left blank.
    for (const TSupplierOrderLine& l : lines)
        rows << QStringList{QString(), l.Kod, l.Nazw, FormatQuantity(l.il), l.JM,
                            FormatAmount(l.CN), FormatAmount(l.CB)};
}

void TFzamz::OperationClick(const QString& code) {
    if (code == "NOWE") NewOrder("ZAZ");
    else if (code == "NOWEZO") NewOrder("ZO");
    else if (code == "KLON") CloneOrder();
    else if (code == "EDYT") EditOrder();
    else if (code == "USUN") DeleteOrder();
    else if (code == "DRUK") {
        if (!CurrentId().isEmpty()) PrintSupplierOrder(CurrentId());
    } else if (code == "EXPXL") ExportDbGridToExcel(DBG, ExportFileName);
    else if (code.startsWith("TYP")) SetStatus(code.mid(3));
}

void TFzamz::DefaultAction(const QString& id) {
    if (!id.isEmpty()) EditOrder();
}

// The kind is "ZAZ" for an order or "ZO" for a request for quotation, and the editor receives it
// with mode "N" before it is shown. Cancelling returns without a reload. After saving, the
// editor's OrderId is read back, so the new order can be printed and then selected in the reloaded
// list.
void TFzamz::NewOrder(const QString& kind) {
    if (!HasRight(RightC1)) return;
    QDialog* ed = EnsureForm("TFZamzAdd");
    if (!ed) return ShowNotice(NotAvailableText("TFZamzAdd"));
    SetField(ed, "OpenMode", "N");
    SetField(ed, "OrderKind", kind);
    if (ShowModal(ed) != QDialog::Accepted) return;
    CurrentId_ = Field(ed, "OrderId").toString();
    if (AskYesNoDefaultNo("Wydrukować zamówienie ?") == mrYes) PrintSupplierOrder(CurrentId_);
    Refresh();
    SelectId(CurrentId_, 2000);
}

// The id is taken before the editor opens and used again afterwards. The list is reloaded however
// the editor was closed, as its result isn't looked at.
void TFzamz::EditOrder() {
    const QString id = CurrentId();
    if (id.isEmpty()) return;
    QDialog* ed = EnsureForm("TFZamzAdd");
    if (!ed) return ShowNotice(NotAvailableText("TFZamzAdd"));
    SetField(ed, "OpenMode", "E");
    SetField(ed, "OrderId", id);
    ShowModal(ed);
    CurrentId_ = id;
    Refresh();
    SelectId(id, 2000);
}

// Needs a current row and the right RightZ3. The number is read before the deletion because both
// the question and the journal entry show it; without a session no journal entry is written.
void TFzamz::DeleteOrder() {
    const QString id = CurrentId();
    if (id.isEmpty() || !HasRight(RightZ3)) return;
    const QString nr = QueryValue("SELECT NrR FROM " + Tab("zamz") + " WHERE ID = ?", {id}).toString();
    if (AskYesNoDefaultNo("Usunąć zamówienie " + nr + " ?") != mrYes) return;
    if (dane) dane->WriteJournal(id, "ZD", "U", nr);
    if (!DeleteSupplierOrder(id)) ShowNotice(LastExecError);
    Refresh();
}

// The copy becomes the current order: its new ID replaces the remembered one before the reload, so
// the cursor lands on the copy and not on its source. A failed copy shows its message and leaves
// the list as it was.
void TFzamz::CloneOrder() {
    const QString id = CurrentId();
    if (id.isEmpty() || !HasRight(RightC1)) return;
    const QString nr = QueryValue("SELECT NrR FROM " + Tab("zamz") + " WHERE ID = ?", {id}).toString();
    if (AskYesNoDefaultNo("Klonować zamówienie " + nr + " ?") != mrYes) return;
    const TSupplierOrderResult r = CloneSupplierOrder(id);
    if (!r) return ShowNotice(r.message);
    CurrentId_ = r.header.ID;
    Refresh();
    SelectId(CurrentId_, 2000);
}

// Takes the state as "1", "2" or "3", the same values the tabs filter by. On a tab for one state,
// an order moved to another no longer matches the list's condition after the reload.
void TFzamz::SetStatus(const QString& typ) {
    const QString id = CurrentId();
    if (id.isEmpty() || !HasRight(RightC1)) return;
    const QString nr = QueryValue("SELECT NrR FROM " + Tab("zamz") + " WHERE ID = ?", {id}).toString();
    const QString name = typ == "1" ? "W realizacji" : typ == "2" ? "Zrealizowane" : "Odrzucone";
    if (AskYesNoDefaultNo("Zmienić status zamówienia " + nr + " na " + name + " ?") != mrYes) return;
    if (!SetSupplierOrderState(id, typ)) ShowNotice(LastExecError);
    Refresh();
    SelectId(id, 2000);
}

// ---- TFWys -----------------------------------------------------------------------------------

TFWys::TFWys(QWidget* parent) : TPeriodListWindow("CBOK", 3, false, parent) {
    // The base was given choice 3, the current month, and no saving, so a period chosen here lasts
    // as long as the window.
    setObjectName("TFWys");
    setWindowTitle("Wysylki");
    CBidx = new QComboBox(this);
    CBidx->setObjectName("CBidx");
    // The position in this box picks the search column and the ORDER BY text in LoadList, and is
    // also the marked column. That works because the first five grid columns stand in the same
    // order as these entries.
    CBidx->addItems({"Nr Wysyłki  ", "Z dnia (rrrrmmdd)  ", "Dokument  ", "Nr Listu  ", "Klient  "});
    FilterBar->insertWidget(2, CBidx);
    FilterBar->addStretch(1);
    DBGs = Grid(this, "DBGs", {"Zamówienie / Faktura", "z dnia", "Wartość", "Do Zapłaty"});
    DBGs->setFixedHeight(150);
    Body->insertWidget(3, new QLabel("Dokumenty powiązane z wysyłką  ", this));
    Body->insertWidget(4, DBGs);
    Aoper->setText("<b> Operacje</b><br>" + L("NOW", "Wysyłka z Zamówień") +
                   "<font color=\"#999999\">Wysyłka ze Sprzedaży</font><br>" + L("USU", "Usuń") +
                   "<br><b>Export specyfikacji</b><br>" + L("EX7", "Siódemka XLSX"));
    Aoper->show();
    SetColumns({{.field = "NrR", .caption = "Nr Wysyłki", .width = 100},
                {.field = "Dwy", .caption = "Data", .width = 76, .format = DateText},
                {.field = "RejPAR", .caption = "Zamówienie / Faktura", .width = 120},
                {.field = "NrK", .caption = "Nr listu przewozowego", .width = 130},
                {.field = "Alias", .caption = "Klient", .width = 140},
                {.field = "Wart", .caption = "Wartość", .width = 80, .format = Amount},
                {.field = "Koszt", .caption = "Waga", .width = 60, .format = Amount},
                {.field = "UZ", .caption = "Wystawił", .width = 70}});
    connect(CBidx, &QComboBox::activated, this, [this] {
        // The text was meant for the previous column. It is cleared before the reload, or it would
        // filter the newly chosen column.
        Esz->clear();
        Refresh();
    });
    ReloadInPlace = true;
    connect(this, &TListWindow::CurrentRowMoved, this, [this] { LoadOrders(); });
    connect(this, &TListWindow::RowsReplaced, this, [this] { LoadOrders(); });
}

// Unlike the supplier orders, the search text narrows this list: it becomes a LIKE condition on
// the column of the sort choice, matched from the start of the value.
void TFWys::LoadList() {
    QString sql = "SELECT * FROM " + Tab("dok") + " WHERE Typ = 'WYS' AND Dwy >= ? AND Dwy <= ? AND Anul <> 'T'";
    QVariantList p{From(), To()};
    static const QStringList cols{"NrR", "Dwy", "RejPAR", "NrK", "Alias"};
    static const QStringList orders{" ORDER BY NrR DESC, ID", " ORDER BY Dwy DESC, NrR DESC, ID",
                                    " ORDER BY RejPAR, ID", " ORDER BY NrK, ID", " ORDER BY Alias, ID"};
    const int idx = CBidx->currentIndex();
    if (!SearchText().trimmed().isEmpty()) {
        // The column name comes from the fixed list above, and the typed text goes in as a
        // parameter. By date, a typed year and month keeps the shipments of that month, within the
        // chosen period.
        sql += " AND " + cols.value(idx) + " LIKE ?";
        p << LikePattern(SearchText().trimmed(), LikeMode::StartsWith);
    }
    Model->SetQuery(sql + orders.value(idx), p);
    Model->SetMarkedColumn(idx);
    auto show = [this](qint64 n) {
        Lh->setText("<b>Wysyłki</b> <font color=\"#FF8040\">(" + TSqlRowModel::CountText(n) + ")</font>");
    };
    show(0);
    Model->CountAfterPaint(show, CaptionCountCap);
}

// The grid is emptied first, so every early return leaves it blank and not showing another
// shipment's orders. The orders are found through the shipment's number and waybill number; one
// whose header can't be loaded is left out.
void TFWys::LoadOrders() {
    DBGs->setRowCount(0);
    const QString id = CurrentId();
    if (id.isEmpty()) return;
    TDataSet s;
    if (!OpenQuery(s, "SELECT NrR, NrK FROM " + Tab("dok") + " WHERE ID = ?", {id}) || s.Eof()) return;
    const QStringList ids = ShipmentOrderIds(s.Str("NrR"), s.Str("NrK"));
    for (const auto& oid : ids) {
        TOrderHeader h;
        if (!LoadOrderHeader(oid, h)) continue;
        const int r = DBGs->rowCount();
        DBGs->insertRow(r);
        Put(DBGs, r, 0, h.NrR);
        Put(DBGs, r, 1, StoredDateToText(h.DWy, "."));
        Put(DBGs, r, 2, FormatAmount(h.Wart));
        // What is left to pay, with both amounts rounded to grosze before the subtraction: 100.00
        // with 30.00 paid shows 70.00, and an overpaid order shows 0 instead of a negative amount.
        Put(DBGs, r, 3, FormatAmount(qMax(0.0, RoundTo(2, h.Wart) - RoundTo(2, h.Zap))));
    }
}

void TFWys::OperationClick(const QString& code) {
    if (code == "NOW") NewShipment();
    else if (code == "USU") DeleteShipmentClick();
    else if (code == "EX7") ExportCourierFile();
}

// The chooser is told its document kind and given an empty client before it opens. Its result
// isn't examined, so the list is reloaded even after a cancel.
void TFWys::NewShipment() {
    QDialog* ch = EnsureForm("TFwybOZ");
    if (!ch) return ShowNotice(NotAvailableText("TFwybOZ"));
    SetField(ch, "DocKind", "zw");
    SetField(ch, "ClientAlias", "");
    ShowModal(ch);
    Refresh();
}

// Follows the same steps as TFzamz::DeleteOrder, on a row of the table dok: right, number,
// question, journal entry, deletion, reload.
void TFWys::DeleteShipmentClick() {
    const QString id = CurrentId();
    if (id.isEmpty() || !HasRight(RightZ3)) return;
    const QString nr = QueryValue("SELECT NrR FROM " + Tab("dok") + " WHERE ID = ?", {id}).toString();
    if (AskYesNoDefaultNo("Usunąć wysyłkę " + nr + " ?") != mrYes) return;
    if (dane) dane->WriteJournal(id, "WYS", "U", nr);
    if (!DeleteShipment(id)) ShowNotice(LastExecError);
    Refresh();
}

void TFWys::ExportCourierFile() {
    const QString id = CurrentId();
    if (id.isEmpty()) return;
    TDataSet s;
    if (!OpenQuery(s, "SELECT NrR, NrK, Koszt, Przedp FROM " + Tab("dok") + " WHERE ID = ?", {id}) || s.Eof())
        return;
    // Przedp is cut to a whole number and raised to at least 1, so 0 is passed as 1 and 3 stays 3.
    // Koszt is the column the list shows under the caption "Waga".
    ExportShipmentSheet(s.Str("NrR"), s.Str("NrK"), qMax(1, int(s.Float("Przedp"))), s.Float("Koszt"), {});
}

// ---- TFzamsT ---------------------------------------------------------------------------------

TFzamsT::TFzamsT(QWidget* parent) : QDialog(parent) {
    // Orders are on the left, the goods of the ticked ones on the right. LoadOrders fills the left
    // grid and ends by calling SumLines, which rebuilds the right one; a control that changes only
    // the right side calls SumLines directly or just sorts.
    setObjectName("TFzamsT");
    setWindowTitle("Zamówienia Asortymentowo");
    setWindowState(Qt::WindowMaximized);
    auto* body = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel("Od klienta", this));
    Ealias = new QLineEdit(this);
    Ealias->setObjectName("Ealias");
    bar->addWidget(Ealias);
    CBre = new QCheckBox("W realizacji", this);
    CBre->setObjectName("CBre");
    CBre->setChecked(true);
    CBzr = new QCheckBox("Zrealizowane", this);
    CBzr->setObjectName("CBzr");
    auto* Bflt = new QPushButton("Filtruj", this);
    Bflt->setObjectName("Bflt");
    CBsum = new QCheckBox("Sumuj ilości dla tego samego asortymentu", this);
    CBsum->setObjectName("CBsum");
    CBsum->setChecked(true);
    CBidx = new QComboBox(this);
    CBidx->setObjectName("CBidx");
    CBidx->addItems({"wg Kodu towaru", "wg Nazwy towaru"});
    // The first sort order comes from the setting KAIDX: 1 means by name, anything else by code.
    CBidx->setCurrentIndex(Settings().N1("KAIDX") == 1 ? 1 : 0);
    CBsm = new QCheckBox("Pokaż ilość w Magazynie", this);
    CBsm->setObjectName("CBsm");
    CBm = new QComboBox(this);
    CBm->setObjectName("CBm");
    for (QWidget* w : {static_cast<QWidget*>(CBre), static_cast<QWidget*>(CBzr),
                       static_cast<QWidget*>(Bflt), static_cast<QWidget*>(CBsum),
                       static_cast<QWidget*>(CBidx), static_cast<QWidget*>(CBsm),
                       static_cast<QWidget*>(CBm)})
        bar->addWidget(w);
    bar->addStretch(1);
    body->addLayout(bar);
    auto* grids = new QHBoxLayout;
    SG = Grid(this, "SG", {"", "S", "Data", "Nr zamówienia", "Klient", "ID"});
    // The hidden column keeps the order's ID, which SumLines reads back for the ticked rows. In
    // the goods grid, hidden column 5 holds the text listing the contributing orders.
    SG->setColumnHidden(5, true);
    SGf = Grid(this, "SGf", {"", "Kod", "Nazwa", "Ilość", "Zamówienie", "", "Stan", "Różnica"});
    SGf->setColumnHidden(5, true);
    grids->addWidget(SG, 2);
    grids->addWidget(SGf, 3);
    body->addLayout(grids, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* Bods = new QPushButton("Odśwież", this);
    Bods->setObjectName("Bods");
    auto* Bex = new QPushButton("Export", this);
    Bex->setObjectName("Bex");
    auto* Bkon = new QPushButton("   Zakończ", this);
    Bkon->setObjectName("Bkon");
    // In a dialog an auto-default button is pressed by Enter, so without this, Enter in the client
    // box could also trigger one of these buttons.
    for (auto* b : {Bflt, Bods, Bex, Bkon}) b->setAutoDefault(false);
    buttons->addWidget(Bods);
    buttons->addWidget(Bex);
    buttons->addWidget(Bkon);
    body->addLayout(buttons);
    for (auto* b : {Bflt, Bods}) connect(b, &QPushButton::clicked, this, [this] { LoadOrders(); });
    for (auto* c : {CBre, CBzr, CBsum}) connect(c, &QCheckBox::clicked, this, [this] { LoadOrders(); });
    connect(Ealias, &QLineEdit::editingFinished, this, [this] { LoadOrders(); });
    connect(CBsm, &QCheckBox::clicked, this, [this] { SumLines(); });
    // A new sort order needs no query: the rows are rearranged where they are, by column 2 for the
    // name or column 1 for the code.
    connect(CBidx, &QComboBox::activated, this, [this](int i) { SGf->sortItems(i == 1 ? 2 : 1); });
    connect(CBm, &QComboBox::activated, this, [this] { SumLines(); });
    connect(Bex, &QPushButton::clicked, this, [this] { Export(); });
    connect(Bkon, &QPushButton::clicked, this, &QDialog::reject);
    connect(SG, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* it) {
        // itemChanged also fires when the program puts items into the grid. The flag holds the
        // summing back while LoadOrders is filling, and the column test leaves just the ticks.
        if (!filling_ && it->column() == 0) SumLines();
    });
}

void TFzamsT::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (dane) dane->FillDictionaryCombo(CBm, "MG");
    // Keeps the warehouse box from being empty when there is no session or its dictionary adds
    // nothing, as its text may become a condition of the stock query.
    if (CBm->count() == 0) CBm->addItem("1");
    LoadOrders();
}

// Reads the orders for the current filters and shows them all unticked, so the goods grid is empty
// until the user ticks something.
void TFzamsT::LoadOrders() {
    filling_ = true;
    SG->setRowCount(0);
    QString sql = "SELECT ID, Stan, DWy, NrR, Alias FROM " + Tab("zams") +
                  " WHERE Ro = 'z' AND Anul <> 'T' AND (Stan = 0";
    // State 0 is included whatever the boxes say; the boxes add state 1 and the states above 1.
    // The brackets opened above keep these ORs from escaping the client and deletion conditions.
    if (CBre->isChecked()) sql += " OR Stan = 1";
    if (CBzr->isChecked()) sql += " OR Stan > 1";
    sql += ")";
    QVariantList p;
    if (!Ealias->text().trimmed().isEmpty()) {
        // The client has to match the whole alias as typed, not just its beginning.
        sql += " AND Alias = ?";
        p << Ealias->text().trimmed();
    }
    TDataSet ds;
    QVariantList pp = p;
    // At most the first 5000 orders by date are read. The query gets its own copy of the
    // parameters, pp, which is handed both to PagedSelect and to OpenQuery.
    if (OpenQuery(ds, PagedSelect(sql + " ORDER BY DWy, ID", DialectOfTag(0), 0, 5000, pp), pp))
        for (int r = 0; !ds.Eof(); ds.Next(), ++r) {
            SG->insertRow(r);
            auto* tick = new QTableWidgetItem;
            // The cell can be ticked but neither edited nor selected.
            tick->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
            tick->setCheckState(Qt::Unchecked);
            SG->setItem(r, 0, tick);
            const int stan = int(ds.Int("Stan"));
            Put(SG, r, 1, QString::fromUtf8(stan == 1 ? "◔" : stan == 3 ? "●" : "✖"));
            Put(SG, r, 2, StoredDateToText(ds.Str("DWy"), "."));
            Put(SG, r, 3, ds.Str("NrR"));
            Put(SG, r, 4, ds.Str("Alias"));
            Put(SG, r, 5, ds.Str("ID"));
        }
    filling_ = false;
    SumLines();
}

// Rebuilds the goods grid from the ticked orders in steps: collect their IDs, read all their lines
// with one query, merge by code if asked, read the stock if asked, then write the rows. The grid
// is emptied at the start and filled only at the end, so a return on a failed read leaves it
// empty.
void TFzamsT::SumLines() {
    // With sorting on, a row could move as soon as its sort cell is set, and the remaining cells
    // would land in the wrong rows. The sort is done once, after the filling.
    SGf->setSortingEnabled(false);
    SGf->setRowCount(0);
    QStringList ids;
    QHash<QString, QPair<QString, QString>> orders;  // ID -> number, client
    for (int r = 0; r < SG->rowCount(); ++r)
        if (SG->item(r, 0)->checkState() == Qt::Checked) {
            ids << SG->item(r, 5)->text();
            orders.insert(ids.last(), {SG->item(r, 3)->text(), SG->item(r, 4)->text()});
        }
    SGf->setColumnHidden(6, !CBsm->isChecked());
    SGf->setColumnHidden(7, !CBsm->isChecked());
    if (ids.isEmpty()) return;
    // One row of the goods grid: the name and order number come from the first line found, entries
    // has one text line for each order line merged into it, and lines counts them.
    struct Item { QString kod, nazw, first, entries; double il = 0; int lines = 0; };
    QList<Item> items;
    // Points from a code to its place in items. It is filled even when the quantities aren't
    // merged, because the stock query below takes its codes from the keys.
    QHash<QString, int> byCode;
    QVariantList p;
    QStringList marks;
    for (const auto& id : ids) {
        p << id;
        // One mark for each ticked order, matching the IDs put into p. The list can't be empty
        // here, which an IN condition needs.
        marks << "?";
    }
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT IDf, Kod, Nazw, il FROM " + Tab("zamsy") + " WHERE IDf IN (" + marks.join(",") +
                           ") AND Anul <> 'T' ORDER BY Poz, ID", p)) {
        ShowNotice(LastExecError);
        return;
    }
    // The query returns lines sorted by position across all orders. Grouping them by order lets
    // the loop below go through the orders as they stand in the left grid, with each order's lines
    // in their own sequence.
    QHash<QString, QList<std::tuple<QString, QString, double>>> perOrder;
    for (; !ds.Eof(); ds.Next())
        perOrder[ds.Str("IDf")] << std::tuple{ds.Str("Kod"), ds.Str("Nazw"), RoundTo(3, ds.Float("il"))};
    // Sums of the lines read before a failed read (what the export would write) are not the
    // orders': none is shown.
    if (ds.Failed()) {
        ShowNotice(LastExecError);
        return;
    }
    for (const auto& id : ids)
        for (const auto& [kod, nazw, il] : perOrder.value(id)) {
            const QString entry = orders[id].first + "   klient=( " + orders[id].second + " )   ilość=( " +
                                  FormatAmount(il) + " )";
            const int at = CBsum->isChecked() ? byCode.value(kod, -1) : -1;
            if (at < 0) {
                byCode.insert(kod, int(items.size()));
                items << Item{kod, nazw, orders[id].first, entry, il, 1};
            } else {
                items[at].il += il;
                items[at].entries += "\n" + entry;
                ++items[at].lines;
            }
        }
    // The stock of the codes, one query.
    QHash<QString, double> stock;
    if (CBsm->isChecked() && !byCode.isEmpty()) {
        QVariantList cp;
        QStringList cm;
        for (auto it = byCode.constBegin(); it != byCode.constEnd(); ++it) {
            cp << it.key();
            cm << "?";
        }
        QString sql = "SELECT Kod, SUM(Stan) AS il FROM " + Tab("towary") + " WHERE Kod IN (" + cm.join(",") +
                      ") AND Anul <> 'T'";
        // Stock is limited to the chosen warehouse only when the setting MAG2 is "T"; otherwise
        // the sum covers the code in all warehouses.
        if (Settings().Text("MAG2") == "T") {
            sql += " AND Mag = ?";
            cp << CBm->currentText();
        }
        TDataSet s;
        const bool opened = OpenQuery(s, sql + " GROUP BY Kod", cp);
        for (; opened && !s.Eof(); s.Next()) stock.insert(s.Str("Kod"), RoundTo(3, s.Float("il")));
        // A stock not read is no shortage.
        if (!opened || s.Failed()) {
            ShowNotice(LastExecError);
            return;
        }
    }
    SGf->setRowCount(int(items.size()));
    for (int r = 0; r < items.size(); ++r) {
        const Item& it = items[r];
        // A code with no row in the stock result counts as 0 in stock.
        const double st = stock.value(it.kod, 0);
        // Ordered minus stock: 10 ordered with 4 in stock gives 6.
        const double diff = RoundTo(3, it.il) - st;
        Put(SGf, r, 0, it.lines > 1 ? QString::fromUtf8("Σ") : QString());
        Put(SGf, r, 1, it.kod);
        Put(SGf, r, 2, it.nazw);
        Put(SGf, r, 3, FormatAmount(it.il));
        Put(SGf, r, 4, it.first);
        Put(SGf, r, 5, it.entries);
        Put(SGf, r, 6, VariantToSqlNumber(st));
        Put(SGf, r, 7, CBsm->isChecked() ? FormatQuantity(diff) : FormatQuantity(it.il));
        // A merged row shows only its first order's number, so the tooltip lists all the orders
        // behind the sum with client and quantity.
        if (it.lines > 1) SGf->item(r, 1)->setToolTip(it.kod + "\n" + it.entries);
        if (CBsm->isChecked() && diff < 0)
            for (int c : {1, 7}) SGf->item(r, c)->setBackground(QColor(0xFF, 0xCC, 0xCC));
    }
    // The cells hold text, so codes are compared as text: "10" comes before "9".
    SGf->sortItems(CBidx->currentIndex() == 1 ? 2 : 1);
}

// Writes out the goods grid as it stands, in its current merging and sort order, without reading
// the orders again.
void TFzamsT::Export() {
    ExportGridToExcel(SGf->model(), "zamowienaasortymentowo.xls", 1, 0, 0);
}

}  // namespace trovela
