/*
 * Holds the windows around WZ goods issues: two choosers with ticks, the settlement of issued
 * goods, and one list window that serves both WZ and ZWZ documents. In each of them LoadList turns
 * the filter widgets into a query for the main grid, and a second table shows lines that belong to
 * it. The choosers keep their ticks as a set of IDs apart from the rows, and the settlement keeps
 * its picked lines in List, so a reload of the grid loses neither. The list window opens the
 * invoice chooser and the settlement, passing the client on as ClientAlias.
 */
#include "warehouse/WzScreens.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/GridExport.h"
#include "core/Globals.h"
#include "core/Ini.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/DropDownCombo.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/LinkTable.h"
#include "core/forms/SqlRowModel.h"
#include "printing/preview/DocumentPrints.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"
#include "warehouse/StockList.h"
#include "warehouse/StockNumbering.h"

namespace trovela {

namespace {

const Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;
const char kNoDocument[] = "Nie wybrano dokumentu";

QString Amount(const QVariant& v) { return FormatAmount(v); }
QString Qty(const QVariant& v) { return FormatQuantity(v); }
QString LongDate(const QVariant& v) { return StoredDateToLongText(v.toString()); }

// The first issue of the list whose column of the search tab begins with the text, ignoring case,
// shown at its place in the list; -1 when none. Asked of the database: the rows before it stay
// unread until shown. The number's and the client's tabs are ordered by that column and the ID
// (the form kit's ordered list); the date's newest first, by date, number and ID, counted here.
int ShowFirstIssueMatch(TSqlRowModel& model, const TWzQuery& q, int tab, const QString& text) {
    // Takes the finished list query apart to reuse its conditions. The last ORDER BY is cut off,
    // and the first FROM divides the columns from the rest, so the column list of such a query
    // must not contain a FROM of its own.
    const QString head = q.sql.left(q.sql.lastIndexOf(" ORDER BY "));
    const int fromAt = head.indexOf(" FROM ");
    const QString from = head.mid(fromAt);  // " FROM ... WHERE ..."
    // New values are appended after the list's own, in the order in which their placeholders are
    // added to the text. This holds as long as the added conditions stand at the end of the WHERE
    // part.
    QVariantList p = q.params;
    TDataSet ds(model.Tag);
    if (tab != 0) {
        const QString field = tab == 1 ? "NrR" : "Alias";
        QString match;
        // On SQLite a plain lower bound is set before the LIKE when LeastCaseVariant yields one.
        // The LIKE still decides what matches; the bound keeps the search from reading the rows
        // that sort below it.
        const QString least =
            DialectOfTag(model.Tag) == SqlDialect::SQLite ? LeastCaseVariant(text) : QString();
        if (!least.isEmpty()) {
            match = " AND " + field + " >= ?";
            p << least;
        }
        match += " AND " + LikeCI(field);
        p << LikePattern(text, LikeMode::StartsWith);
        if (!OpenQuery(ds, "SELECT TOP 1 " + field + ", ID" + from + match + " ORDER BY " + field + ", ID", p) ||
            ds.Eof())
            return -1;
        // The key and the ID are copied out before the data set is closed. Together they name one
        // place in the order by field and ID, even where several documents share a number or a
        // client.
        const QVariant key = ds.Field(0);
        const QString id = ds.Str("ID");
        ds.Close();
        TOrderedList list;
        // Cuts out the text between SELECT and FROM. With "SELECT ID, Dwy FROM dok", the seven
        // characters of "SELECT " are skipped and FROM with its leading space is found at 14, so
        // 14 - 7 = 7 characters are taken: "ID, Dwy".
        list.columns = head.mid(int(qstrlen("SELECT ")), fromAt - int(qstrlen("SELECT ")));
        list.from = from.mid(1);
        // The list's own parameters, not p: the ordered list covers the whole filtered list,
        // without the search condition and its values.
        list.params = q.params;
        list.orderField = field;
        return ShowOrderedRow(model, list, key, id);
    }
    // The date tab matches the beginning of the stored date. The order repeats the newest-first
    // order of the list, so the row found is the topmost match.
    p << LikePattern(text, LikeMode::StartsWith);
    if (!OpenQuery(ds, "SELECT TOP 1 Dwy, Nr, ID" + from + " AND Dwy LIKE ? ESCAPE '!' ORDER BY Dwy DESC, Nr DESC, ID DESC",
                   p) ||
        ds.Eof())
        return -1;
    const QString date = ds.Str("Dwy");
    const QVariant nr = ds.Field("Nr");
    const QString id = ds.Str("ID");
    ds.Close();
    // The rows before it, newest first: a later date, or the same date with a higher number (a
    // number before none: an empty one sorts lowest) or the same number and a higher ID.
    QVariantList cp = q.params;
    // Suppose the match has number 7. Rows of a later date count, then rows of its own date with
    // number 8, then rows with number 7 and a higher ID. Three such rows make the count 3, which
    // is the position of the match when counting from 0.
    QString before = " AND (Dwy > ? OR (Dwy = ? AND ";
    cp << date << date;
    // A comparison with NULL is not true in SQL, so a match without a number needs its own
    // condition: the numbered rows of that date stand before it, and among the unnumbered ones
    // those with a higher ID.
    if (nr.isNull()) {
        before += "(Nr IS NOT NULL OR ID > ?)))";
        cp << id;
    } else {
        before += "(Nr > ? OR (Nr = ? AND ID > ?))))";
        cp << nr << nr << id;
    }
    const QVariant position = QueryValue("SELECT COUNT(*)" + from + before, cp, model.Tag);
    if (!position.isValid()) return -1;
    const int row = model.ShowPosition(position.toLongLong());
    // The position was counted by a separate query, so the row there is checked against the ID. If
    // it is another document, the rows read so far are searched for the ID, and -1 remains when it
    // is not among them.
    return row >= 0 && model.Id(row) == id ? row : model.RowOfId(id, model.rowCount());
}

// The period combo and its dates, added to a bar; index is the entry chosen at start.
TPeriodFilter AddPeriod(QHBoxLayout* bar, QWidget* owner, int index, const std::function<void()>& reload) {
    TPeriodFilter p;
    p.CBok = new QComboBox(owner);
    p.CBok->setObjectName("CBok");
    // The order of the entries is a contract: the index goes to TStockList::PeriodOf, and
    // TPeriodFilter::All takes entry 6 as no limit by date.
    p.CBok->addItems({"Dzisiaj", "Wczoraj", "1 tydzień", "Ostatnie 30 dni", "W tym miesiącu", "W tym roku",
                      "Od początku"});
    p.CBok->setCurrentIndex(index);
    const auto [f, t] = TStockList::PeriodOf(index, QDate::currentDate());
    p.DTod = new QDateEdit(f, owner);
    p.DTod->setObjectName("DTod");
    p.DTdo = new QDateEdit(t, owner);
    p.DTdo->setObjectName("DTdo");
    for (QDateEdit* d : {p.DTod, p.DTdo}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat("dd.MM.yyyy");
    }
    bar->addWidget(p.CBok);
    bar->addWidget(p.DTod);
    bar->addWidget(p.DTdo);
    // The handler takes copies of the two pointers, because p is a local variable that is gone
    // once this function has returned.
    QDateEdit* from = p.DTod;
    QDateEdit* to = p.DTdo;
    // Choosing a period sets both dates and then reloads, in that order, since reload reads the
    // date fields. A date changed by hand does not reload by itself; the windows have a "Filtruj"
    // button for that.
    QObject::connect(p.CBok, &QComboBox::activated, owner, [from, to, reload](int i) {
        const auto [a, b] = TStockList::PeriodOf(i, QDate::currentDate());
        from->setDate(a);
        to->setDate(b);
        reload();
    });
    return p;
}

QPushButton* Button(const QString& name, const QString& text, QWidget* owner) {
    auto* b = new QPushButton(text, owner);
    b->setObjectName(name);
    return b;
}

QRadioButton* Radio(const QString& name, const QString& text, bool checked, QWidget* owner) {
    auto* r = new QRadioButton(text, owner);
    r->setObjectName(name);
    r->setChecked(checked);
    return r;
}

// Draws the tick as a link with code "T". The windows that use it flip the tick in their
// ActionClick when that code arrives.
QString TickCell(bool on) { return HtmlLink("T", on ? "[X]" : "[  ]"); }

}  // namespace

// Entry 6 is "Od początku". The null test makes a filter without widgets answer false.
bool TPeriodFilter::All() const { return CBok && CBok->currentIndex() == 6; }

// ---- the shared chooser with ticks ------------------------------------------------------------

TWzTickList::TWzTickList(QWidget* parent) : TListWindow(parent) {
    resize(1200, 680);
    // Left empty here: the derived windows add their own entries. Their order is not the same, and
    // each window's query gets the index as it stands.
    CBidx = new QComboBox;
    CBidx->setObjectName("CBidx");
    FilterBar->addWidget(CBidx);
    FilterBar->addWidget(new QLabel("Klient"));
    Ealias = new QLineEdit;
    Ealias->setObjectName("Ealias");
    AttachAutoComplete(Ealias, &TFkontrol::SLal);
    FilterBar->addWidget(Ealias);
    connect(CBidx, &QComboBox::activated, this, [this] { Refresh(); });
    connect(Ealias, &QLineEdit::returnPressed, this, [this] { Refresh(); });

    auto* lower = new QHBoxLayout;
    SGp = new QTableView;
    SGp->setObjectName("SGp");
    // The lines table has its own model beside the main one. ShowLines sets its columns and query
    // anew for the current document.
    LinesModel = new TSqlRowModel(this);
    SGp->setModel(LinesModel);
    SGp->setMaximumHeight(170);
    auto* box = new QVBoxLayout;
    box->addWidget(new QLabel("Pozycje"));
    box->addWidget(SGp);
    lower->addLayout(box, 3);
    auto* counts = new QVBoxLayout;
    counts->addWidget(new QLabel("<b> Liczba pozycji </b>"));
    Lf = new QLabel("0");
    Lf->setObjectName("Lf");
    Lw = new QLabel("0");
    Lw->setObjectName("Lw");
    counts->addWidget(new QLabel("wszystkich"));
    counts->addWidget(Lf);
    counts->addWidget(new QLabel("wybranych"));
    counts->addWidget(Lw);
    auto* all = new TLinkLabel(HtmlLink("Z", "zaznacz") + " / " + HtmlLink("O", "odznacz") + " wszystkie");
    all->setObjectName("HTMLabel1");
    // The two links differ by their code: "Z" ticks the whole list and "O" clears it.
    connect(all, &TLinkLabel::LinkClicked, this, [this](const QString& c) { TickAll(c == "Z"); });
    counts->addWidget(all);
    counts->addStretch(1);
    lower->addLayout(counts, 1);
    Body->addLayout(lower);
    connect(DBG->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { ShowLines(); });
}

// Changes the tick of one document. The grid draws the tick cells from the Ticked set, so a
// repaint is enough and no query runs. TickChanged is the hook where a derived window can react to
// the new set.
void TWzTickList::Tick(const QString& id, bool on) {
    if (id.isEmpty()) return;
    if (on) Ticked.insert(id);
    else Ticked.remove(id);
    DBG->viewport()->update();
    TickChanged();
    ShowCounts();
}

// Starts from an empty set in both cases, so ticking everything leaves just the documents of the
// present list, and ticks made under another filter are gone.
void TWzTickList::TickAll(bool on) {
    if (Model->rowCount() == 0) return ShowNotice("Brak dokumentów na liście");
    Ticked.clear();
    if (on)
        Model->ForEachRow([this](const TSqlRow& r) {
            Ticked.insert(r.Id());
            return true;
        });
    DBG->viewport()->update();
    ShowCounts();
}

// Returns the ticked documents in the order of the list, not in the order of ticking. An ID that
// is still in the set but no longer in the present list is left out, so a document hidden by a
// changed filter is not passed on.
QList<TWzTickList::TTicked> TWzTickList::TickedInOrder() const {
    QList<TTicked> out;
    if (Ticked.isEmpty()) return out;
    Model->ForEachRow([&](const TSqlRow& r) {
        if (Ticked.contains(r.Id())) out << TTicked{r.Id(), r.Str("IDk"), r.Str("Alias")};
        return true;
    });
    return out;
}

QString TWzTickList::IdRuns(const QList<TTicked>& rows) {
    QString s;
    // Each ID is put in front of the text so far, which reverses the order: rows 5 and 8 give a
    // text that names 8 first. No rows give an empty text, which the callers take as nothing
    // chosen.
    for (const TTicked& t : rows) s = "<ID>" + t.id + "</ID>" + s;
    return s;
}

void TWzTickList::ShowCounts() {
    const qint64 n = Model->TotalCount();
    Lf->setText(QString::number(std::max<qint64>(n, 1)));
    Lw->setText(QString::number(Ticked.size()));
}

void TWzTickList::ActionClick(const QString& code, const QString& id) {
    // Flips the tick of the clicked row. Derived windows deal with their own codes first and hand
    // the rest down to here.
    if (code == "T") return Tick(id, !Ticked.contains(id));
    TListWindow::ActionClick(code, id);
}

void TWzTickList::ShowLines() {
    const int row = CurrentRow();
    if (row < 0 || row >= Model->rowCount()) return LinesModel->Clear();
    // The document tells by NB whether it is in net prices. This picks CN or CB for both the price
    // and the value column, and the columns are set again for each document because the choice is
    // fixed inside them.
    const bool net = Model->Row(row).Str("NB") == "N";
    LinesModel->SetColumns({{.field = "Kod", .caption = "Kod towaru", .width = 120},
                            {.field = "Nazw", .caption = "Nazwa", .width = 300},
                            {.field = "il", .caption = "Ilość", .width = 80, .align = kRight, .format = Qty},
                            {.caption = "Cena", .width = 90, .align = kRight,
                             .text = [net](const TSqlRow& r) { return FormatAmount(VariantRound2(r.Value(net ? "CN" : "CB"))); }},
                            {.caption = "Wartość", .width = 90, .align = kRight, .text = [net](const TSqlRow& r) {
                                 // The quantity is rounded to three places and the price to two
                                 // before they are multiplied, and the product to two: 0.333 at
                                 // 10.00 gives 3.33.
                                 return FormatAmount(RoundTo(2, VariantRound3(r.Value("il")) * VariantRound2(r.Value(net ? "CN" : "CB"))));
                             }}});
    // The same ID is bound twice, as lower and as upper end of the range. With LiveLinesOnly set,
    // cancelled lines are left out unless their type is WZK; without it the lines are shown
    // whatever their state.
    const QString id = Model->Row(row).Id();
    // The goods-issue link is empty in most lines: a closed range on it is read from its index.
    if (LiveLinesOnly)
        LinesModel->SetQuery("SELECT ID, Kod, Nazw, il, CN, CB FROM " + Tab("spec") +
                                 " WHERE IDwz >= ? AND IDwz <= ? AND (Anul <> 'T' OR Typ = 'WZK') ORDER BY ID",
                             {id, id});
    else
        LinesModel->SetQuery("SELECT ID, Kod, Nazw, il, CN, CB FROM " + Tab("spec") +
                                 " WHERE IDwz >= ? AND IDwz <= ? ORDER BY ID",
                             {id, id});
}

// ---- TFwybzWZ -------------------------------------------------------------------------------------

TFwybzWZ::TFwybzWZ(QWidget* parent) : TWzTickList(parent) {
    setWindowTitle("Wystawione dokumenty");
    Lh->setText("Wybór pozycji z <FONT color=\"#FF8040\">WZ</FONT>");
    Esz->setPlaceholderText("F3 - Szukaj:");
    // The index goes to WzChooserQuery as it is: 0 number, 1 date, 2 client. The other chooser
    // lists the date first, so the two orders must not be mixed up.
    CBidx->addItems({"Nr WZ", "Data", "Klient"});
    Rzn = Radio("Rzn", "w Realizacji", true, this);
    Rzr = Radio("Rzr", "Zrealizowane", false, this);
    FilterBar->addWidget(Rzn);
    FilterBar->addWidget(Rzr);
    for (QRadioButton* r : {Rzn, Rzr}) connect(r, &QRadioButton::clicked, this, [this] { Refresh(); });
    // The chooser starts on the last 30 days: the firm's whole history is one choice away.
    Period = AddPeriod(FilterBar, this, 3, [this] { Refresh(); });
    auto* Bflt = Button("Bflt", "Filtruj", this);
    FilterBar->addWidget(Bflt);
    FilterBar->addStretch(1);
    connect(Bflt, &QPushButton::clicked, this, [this] { Refresh(); });
    Bwyb2 = Button("Bwyb", "F12 - Wybierz zaznaczone", this);
    // The base class's own button is renamed, so that a search for the object name "Bwyb" finds
    // the button of this window and not two of them.
    Bwyb->setObjectName("BwybPick");
    ButtonBar->insertWidget(0, Bwyb2);
    connect(Bwyb2, &QPushButton::clicked, this, [this] { Confirm(true); });
    // The first column asks the Ticked set each time it is drawn, so the ticks need no place in
    // the model. Cells marked html are drawn as markup, which is why names and numbers in them are
    // escaped.
    SetColumns({{.caption = "", .width = 40, .text = [this](const TSqlRow& r) { return TickCell(Ticked.contains(r.Id())); }, .html = true},
                {.caption = "Nr WZ", .width = 160, .text = [](const TSqlRow& r) {
                     return r.Str("NrR").toHtmlEscaped() + "<br>" + HtmlLink("W", "Wybierz");
                 }, .html = true},
                {.field = "Dwy", .caption = "Data", .width = 110, .format = LongDate},
                {.caption = "Klient", .width = 300, .text = [](const TSqlRow& r) {
                     return "<b>" + r.Str("Alias").toHtmlEscaped() + "</b><br>" + r.Str("Nazw").toHtmlEscaped();
                 }, .html = true},
                {.field = "Wart", .caption = "Wartość", .width = 100, .align = kRight, .format = Amount},
                {.field = "NrK", .caption = "Faktura, Zlecenie", .width = 140}});
}

// Takes over the client the caller has set and starts without ticks, so that a choice from an
// earlier showing is not passed on again.
void TFwybzWZ::FormShow() {
    Ealias->setText(ClientAlias);
    Ticked.clear();
    Refresh();
}

void TFwybzWZ::LoadList() {
    const TWzQuery q = WzChooserQuery(Period.DTod->date(), Period.DTdo->date(), Period.All(), Rzr->isChecked(),
                                      Ealias->text().trimmed(), SearchText(), CBidx->currentIndex());
    // The query gets the dates together with Period.All(), which tells it when they are not to
    // limit the list. The count follows after the grid has been painted, so the rows appear
    // without waiting for it.
    Model->SetQuery(q.sql, q.params);
    Lw->setText("0");
    Model->CountAfterPaint([this](qint64 n) { Lf->setText(QString::number(std::max<qint64>(n, 1))); });
    // Called directly so that the lines also follow a reload after which the current row number is
    // unchanged.
    ShowLines();
}

// Compares the client of each ticked document with that of the first one. This is a warning and
// nothing more: the tick stays and the choice can still be confirmed.
void TFwybzWZ::TickChanged() {
    const QList<TTicked> t = TickedInOrder();
    for (int i = 1; i < t.size(); ++i)
        if (t[i].idk != t[0].idk) ShowNotice("Wybrano WZ różnych kontrahentów.");
}

void TFwybzWZ::ActionClick(const QString& code, const QString& id) {
    if (code == "W") {
        // The link in a row adds its document to those already ticked and confirms them together,
        // so earlier ticks are taken along.
        Ticked.insert(id);
        return Confirm(false);
    }
    TWzTickList::ActionClick(code, id);
}

// Leaves the result in ChosenIDList and ChosenClientAlias and closes the window as accepted. The
// alias is that of the last ticked row in list order. An empty choice is refused just when it
// comes from the button; by key it is accepted, so a caller must allow for an empty ChosenIDList.
void TFwybzWZ::Confirm(bool fromButton) {
    const QList<TTicked> t = TickedInOrder();
    ChosenIDList = IdRuns(t);
    if (!t.isEmpty()) ChosenClientAlias = t.last().alias;
    if (ChosenIDList.isEmpty() && fromButton) return ShowNotice("Nie wybrano pozycji");
    accept();
}

void TFwybzWZ::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F12) return Confirm(false);
    TWzTickList::keyPressEvent(e);
}

// ---- TFwybWZ --------------------------------------------------------------------------------------

TFwybWZ::TFwybWZ(QWidget* parent) : TWzTickList(parent) {
    setWindowTitle("Dokumenty WZ");
    Lh->setText("Wystawianie <FONT color=\"#FF8040\">Faktury</FONT> z dokumentów <FONT color=\"#FF8040\">WZ</FONT>");
    Esz->setPlaceholderText("F3- Szukaj:");
    // Set before the first ShowLines, so that cancelled lines stay out of the documents shown for
    // invoicing.
    LiveLinesOnly = true;
    CBidx->addItems({"Data", "Nr WZ", "Klient"});
    Rzn = Radio("Rzn", "Nierozliczone", true, this);
    Rzr = Radio("Rzr", "Rozliczone", false, this);
    Rw = Radio("Rw", "Wszystkie", false, this);
    for (QRadioButton* r : {Rzn, Rzr, Rw}) {
        FilterBar->addWidget(r);
        connect(r, &QRadioButton::clicked, this, [this] { Refresh(); });
    }
    auto* Bflt = Button("Bflt", "Filtruj", this);
    FilterBar->addWidget(Bflt);
    FilterBar->addStretch(1);
    connect(Bflt, &QPushButton::clicked, this, [this] { Refresh(); });
    CBNB = new QComboBox;
    CBNB->setObjectName("CBNB");
    CBNB->addItems({"netto", "brutto"});
    CBkomas = new QCheckBox("Komasować pozycje");
    CBkomas->setObjectName("CBkomas");
    // The choice to merge lines is remembered in the INI file as "T" or "N", with "N" when nothing
    // is stored. Without Fkontrol the box starts unticked and its changes are not saved.
    if (Fkontrol) CBkomas->setChecked(Fkontrol->LMDIni().ReadString("PARAM", "KOMASWZ", "N") == "T");
    connect(CBkomas, &QCheckBox::clicked, this, [this](bool on) {
        if (Fkontrol) Fkontrol->LMDIni().WriteString("PARAM", "KOMASWZ", on ? "T" : "N");
    });
    // The positions 0, 1 and 2 put the price basis and the merge box before the buttons already in
    // the bar.
    ButtonBar->insertWidget(0, new QLabel("Wystaw w cenie"));
    ButtonBar->insertWidget(1, CBNB);
    ButtonBar->insertWidget(2, CBkomas);
    Aoper->setText(HtmlLink("F", "Wystaw Fakturę") + "<br>" + HtmlLink("P", "Wystaw Paragon"));
    Aoper->show();
    // An invoice needs its kind chosen first, so the links for it open this menu. A receipt has
    // one kind and goes straight to IssueDocument with "PAR".
    pmPRO = new QMenu(this);
    pmPRO->setObjectName("pmPRO");
    pmPRO->addAction("Fakturę VAT", this, [this] { IssueDocument("VAT"); });
    pmPRO->addAction("Fakturę Exportową", this, [this] { IssueDocument("EXP"); });
    pmPRO->addAction("Fakturę VAT MP", this, [this] { IssueDocument("VMP"); });
    SetColumns({{.caption = "", .width = 40, .text = [this](const TSqlRow& r) { return TickCell(Ticked.contains(r.Id())); }, .html = true},
                {.field = "Dwy", .caption = "Data", .width = 110, .format = LongDate},
                {.caption = "Nr WZ", .width = 170, .text = [](const TSqlRow& r) {
                     return r.Str("NrR").toHtmlEscaped() + "<br>" + HtmlLink("W", "Wystaw Fakturę") + "<br>" +
                            HtmlLink("P", "Wystaw Paragon");
                 }, .html = true},
                {.caption = "Klient", .width = 300, .text = [](const TSqlRow& r) {
                     return "<b>" + r.Str("Alias").toHtmlEscaped() + "</b><br>" + r.Str("Nazw").toHtmlEscaped() + "<br>" +
                            (r.Str("Mias") + " " + r.Str("Ulic")).toHtmlEscaped();
                 }, .html = true},
                {.field = "Wart", .caption = "Wartość", .width = 100, .align = kRight, .format = Amount},
                {.field = "NrK", .caption = "Faktura", .width = 120},
                {.field = "DWyK", .caption = "Z dnia", .width = 70}});
}

void TFwybWZ::FormShow() {
    // The price basis starts from the firm's NB setting, where "N" selects net and another value
    // gross. The user can change it here for the documents about to be issued.
    CBNB->setCurrentIndex(Settings().Text("NB", "N") == "N" ? 0 : 1);
    Ealias->setText(ClientAlias);
    Ticked.clear();
    Refresh();
}

void TFwybWZ::LoadList() {
    // Exactly one of the three buttons is set, so the last case needs no test: 0 is not invoiced,
    // 1 invoiced and 2 both.
    const int status = Rzn->isChecked() ? 0 : Rzr->isChecked() ? 1 : 2;
    const TWzQuery q = WzInvoiceQuery(status, Ealias->text().trimmed(), SearchText(), CBidx->currentIndex());
    Model->SetQuery(q.sql, q.params);
    ShowCounts();
    ShowLines();
}

void TFwybWZ::OperationClick(const QString& code) {
    if (code == "F") pmPRO->popup(QCursor::pos());
    else if (code == "P") IssueDocument("PAR");
}

void TFwybWZ::ActionClick(const QString& code, const QString& id) {
    if (code == "W" || code == "P") {
        // Ticks the row of the clicked link and goes on with all ticked rows, not with this one
        // alone. popup returns at once, so if the menu is closed without a choice the tick
        // remains.
        Ticked.insert(id);
        DBG->viewport()->update();
        ShowCounts();
        if (code == "P") return IssueDocument("PAR");
        pmPRO->popup(QCursor::pos());
        return;
    }
    TWzTickList::ActionClick(code, id);
}

// Opens the invoice form on the ticked documents. Unlike the other chooser, which warns, this one
// refuses documents of different clients, since one invoice has one client.
void TFwybWZ::IssueDocument(const QString& kind) {
    const QList<TTicked> t = TickedInOrder();
    // With nothing ticked the loop body does not run, so first() is not called on an empty list.
    // The empty case is caught just below by the empty ID text.
    for (const TTicked& r : t)
        if (r.idk != t.first().idk) return ShowNotice("Faktury nie można wystawić dla różnych kontrahentów.");
    const QString list = IdRuns(t);
    if (list.isEmpty()) return ShowNotice("Wybierz dokument");
    QDialog* f = EnsureForm("TFfaktAddL");
    if (!f) return ShowNotice(NotAvailableText("TFfaktAddL"));
    // These six properties are the whole hand-over and must be set before ShowModal. ClientID is
    // cleared on purpose: the source documents are named in SourceIDList, and the mode "WZ" tells
    // the form to start from them.
    SetField(f, "ClientID", QString());
    SetField(f, "SourceIDList", list);
    SetField(f, "OpenMode", "WZ");
    SetField(f, "DocKind", kind);
    SetField(f, "ChosenPriceBasis", CBNB->currentIndex() == 1 ? "B" : "N");
    SetField(f, "MergeLines", CBkomas->isChecked());
    ShowModal(f);
    // The chooser closes as soon as the invoice form has closed, whatever its result was.
    accept();
}

// ---- TFwybRWZ -------------------------------------------------------------------------------------

TFwybRWZ::TFwybRWZ(QWidget* parent) : TListWindow(parent) {
    setWindowTitle("Rozliczenie Sprzedazy z WZ");
    resize(1300, 720);
    Lh->setText("Rozliczenie sprzedaży z dokumentów <FONT color=\"#FF8040\">WZ</FONT>");
    Rzn = Radio("Rzn", "Nierozliczone", true, this);
    Rzr = Radio("Rzr", "Rozliczone", false, this);
    FilterBar->addWidget(Rzn);
    FilterBar->addWidget(Rzr);
    for (QRadioButton* r : {Rzn, Rzr}) connect(r, &QRadioButton::clicked, this, [this] { Refresh(); });
    FilterBar->addWidget(new QLabel("Dla klienta"));
    EAlias = new QLineEdit;
    EAlias->setObjectName("EAlias");
    AttachAutoComplete(EAlias, &TFkontrol::SLal);
    FilterBar->addWidget(EAlias);
    connect(EAlias, &QLineEdit::returnPressed, this, [this] { Refresh(); });
    PageSz = new QTabBar;
    PageSz->setObjectName("PageSz");
    // The tabs are added before currentChanged is connected. Adding the first tab makes it current
    // and emits that signal, which would call Refresh while the window is still half built.
    for (const char* t : {"Nr WZ  ", "Kod  ", "Nazwa towaru  "}) PageSz->addTab(t);
    FilterBar->addWidget(PageSz);
    connect(PageSz, &QTabBar::currentChanged, this, [this] { Refresh(); });
    Period = AddPeriod(FilterBar, this, 3, [this] { Refresh(); });
    auto* Bflt = Button("Bflt", "Filtruj", this);
    FilterBar->addWidget(Bflt);
    connect(Bflt, &QPushButton::clicked, this, [this] { Refresh(); });
    FilterBar->addWidget(new QLabel("W cenie"));
    CBNB = new QComboBox;
    CBNB->setObjectName("CBNB");
    CBNB->addItems({"netto", "brutto"});
    FilterBar->addWidget(CBNB);
    FilterBar->addStretch(1);
    // activated fires for a choice by the user and not for setCurrentIndex, so FormShow has to
    // repeat these column settings after it sets the basis.
    connect(CBNB, &QComboBox::activated, this, [this] {
        const bool net = CBNB->currentIndex() == 0;
        // Column 4 is the net price and column 5 the gross price in both tables, so the same two
        // numbers serve the grid and the picked lines. A column moved in either table breaks that.
        DBG->setColumnHidden(4, !net);
        DBG->setColumnHidden(5, net);
        SGp->setColumnHidden(4, !net);
        SGp->setColumnHidden(5, net);
        RecalcTotals();
    });

    SetColumns({{.caption = "", .width = 40, .text = [this](const TSqlRow& r) { return TickCell(List.Contains(r.Id())); }, .html = true},
                {.caption = "Nr WZ", .width = 150, .text = [](const TSqlRow& r) {
                     return r.Str("NrR").toHtmlEscaped() + "<br><FONT COLOR=\"#999999\">" + r.Str("Alias").toHtmlEscaped() + "</FONT>";
                 }, .html = true},
                {.field = "Data", .caption = "Z dnia", .width = 100, .format = LongDate},
                {.caption = "Kod towaru, Nazwa", .width = 300, .text = [](const TSqlRow& r) {
                     return "<b>" + r.Str("Kod").toHtmlEscaped() + "</b><br>" + r.Str("Nazw").toHtmlEscaped();
                 }, .html = true},
                {.field = "CN", .caption = "Cena netto", .width = 80, .align = kRight, .format = Amount},
                {.field = "CB", .caption = "Cena brutto", .width = 80, .align = kRight, .format = Amount},
                {.field = "il", .caption = "Ilość na WZ", .width = 80, .align = kRight, .format = Qty},
                {.caption = "Pozostało", .width = 80, .align = kRight, .text = [](const TSqlRow& r) {
                     // What is left is the issued quantity less the part settled so far, kept in
                     // Ro: 10 issued and 4 settled leave 6. The result is rounded again because a
                     // difference of binary fractions is seldom exact.
                     return FormatQuantity(RoundTo(3, VariantRound3(r.Value("il")) - VariantRound3(r.Value("Ro"))));
                 }},
                {.caption = "ROZLICZYĆ", .width = 100, .text = [this](const TSqlRow& r) {
                     // Shows the quantity picked for this line, or 0 when it is not in List. The
                     // cell reads List when it is drawn, so a change there needs a repaint and no
                     // new query.
                     const int i = List.IndexOf(r.Id());
                     return FormatQuantity(i >= 0 ? List.Entries()[i].q : 0.0) + "<br>" + HtmlLink("R", "Rozlicz");
                 }, .html = true}});
    Model->RowBackground = [this](const TSqlRow& r) { return List.Contains(r.Id()) ? QColor("#CCFFCC") : QColor(); };

    auto* lower = new QHBoxLayout;
    auto* box = new QVBoxLayout;
    box->addWidget(new QLabel("Pozycje do sprzedaży"));
    SGp = new TLinkTable;
    SGp->setObjectName("SGp");
    SGp->SetColumns({{"Nr WZ", 130}, {"Kod towaru", 110}, {"Nazwa", 250}, {"Ilość", 70}, {"Cena netto", 80},
                     {"Cena brutto", 80}, {"AKCJA", 70, true}, {"ID", 0}});
    SGp->setMaximumHeight(170);
    // The row number is passed on as an index into List. That works because FillEntries writes the
    // table in the order of the entries and rewrites it after each change.
    connect(SGp, &TLinkTable::LinkClicked, this, [this](const QString& c, int row) {
        if (c == "U") RemoveEntry(row);
    });
    box->addWidget(SGp);
    lower->addLayout(box, 3);
    auto* side = new QVBoxLayout;
    HLcz = new TLinkLabel(HtmlLink("C", "Wyczyść"));
    HLcz->setObjectName("HLcz");
    connect(HLcz, &TLinkLabel::LinkClicked, this, [this](const QString& c) {
        if (c == "C") ClearEntries();
    });
    HLw = new QLabel;
    HLw->setObjectName("HLw");
    HLkli = new QLabel;
    HLkli->setObjectName("HLkli");
    Bfak = Button("Bfak", "Wystaw Fakturę", this);
    connect(Bfak, &QPushButton::clicked, this, [this] { OpenPanel(); });
    side->addWidget(HLcz);
    side->addWidget(HLw);
    side->addWidget(HLkli);
    side->addWidget(Bfak);
    side->addStretch(1);
    lower->addLayout(side, 1);

    PanW = new QGroupBox("Rozliczenie WZ");
    PanW->setObjectName("PanW");
    auto* pw = new QVBoxLayout(PanW);
    auto* r1 = new QHBoxLayout;
    DTwy = new QDateEdit(QDate::currentDate());
    DTwy->setObjectName("DTwy");
    DTwy->setCalendarPopup(true);
    DTwy->setDisplayFormat("dd.MM.yyyy");
    CBr = new QComboBox;
    CBr->setObjectName("CBr");
    CBr->addItem("ZWZ");
    Enr = new QSpinBox;
    Enr->setObjectName("Enr");
    // The range starts at 1, so NextNumber has to raise a smaller number before it sets the field.
    Enr->setRange(1, 99999999);
    STnrr = new QLabel;
    STnrr->setObjectName("STnrr");
    r1->addWidget(new QLabel("Dnia"));
    r1->addWidget(DTwy);
    r1->addWidget(new QLabel("Rejestr"));
    r1->addWidget(CBr);
    r1->addWidget(new QLabel("Nr"));
    r1->addWidget(Enr);
    r1->addWidget(STnrr);
    pw->addLayout(r1);
    auto* r2 = new QHBoxLayout;
    EAl = new QLineEdit;
    EAl->setObjectName("EAl");
    AttachAutoComplete(EAl, &TFkontrol::SLal);
    r2->addWidget(new QLabel("Klient"));
    r2->addWidget(EAl);
    for (const auto& [name, text] : {std::pair{"RVAT", "Fakturę VAT"}, std::pair{"RRAC", "Rachunek"},
                                     std::pair{"RPAR", "Paragon"}, std::pair{"REXP", "Fakturę Exportową"}}) {
        QRadioButton* k = Radio(name, text, false, PanW);
        k->setEnabled(false);
        r2->addWidget(k);
    }
    RZWZ = Radio("RZWZ", "Tylko zwrot ZWZ", true, PanW);
    r2->addWidget(RZWZ);
    pw->addLayout(r2);
    pw->addWidget(new QLabel("Notatka"));
    M1 = new QPlainTextEdit;
    M1->setObjectName("M1");
    M1->setMaximumHeight(50);
    pw->addWidget(M1);
    auto* r3 = new QHBoxLayout;
    BzapDok = Button("BzapDok", "F12 - Zapisz", PanW);
    // The window closes when the settlement has been stored. After a failed check or a refused
    // question it stays open with everything typed.
    connect(BzapDok, &QPushButton::clicked, this, [this] {
        if (Save()) accept();
    });
    auto* close = new TLinkLabel(HtmlLink("Z", "Zamknij"));
    close->setObjectName("HTMLabel1");
    connect(close, &TLinkLabel::LinkClicked, this, [this] { PanW->hide(); });
    r3->addWidget(BzapDok);
    r3->addWidget(close);
    r3->addStretch(1);
    pw->addLayout(r3);
    PanW->hide();
    Body->addLayout(lower);
    Body->addWidget(PanW);

    connect(Enr, &QSpinBox::valueChanged, this, [this](int n) {
        // Formats a typed number with the month and year held in NumberMonth and NumberYear, which
        // NextNumber sets before it writes the field. Without Fkontrol the bare number is shown.
        STnrr->setText(Fkontrol ? Fkontrol->FormatDocumentNumber(CBr->currentText(), QString::number(n), NumberMonth, NumberYear)
                                : QString::number(n));
    });
    connect(DTwy, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        // A new number is fetched when the date moves to another month or year. A change of day
        // within the month keeps the number, so one typed by hand is not lost.
        if (d.toString("yyyy") != NumberYear || d.toString("MM") != NumberMonth) NextNumber();
    });
}

// Prepares a showing for the client in ClientAlias. The picked lines are drawn from List and not
// cleared here, so the table and the total match whatever List still holds.
void TFwybRWZ::FormShow() {
    CBNB->setCurrentIndex(Settings().Text("NB", "N") == "N" ? 0 : 1);
    const bool net = CBNB->currentIndex() == 0;
    EAlias->setText(ClientAlias);
    HLkli->setText("<P align=\"center\"> ( <FONT color=\"#FF8040\">" + ClientAlias.toHtmlEscaped() + "</FONT> )</P>");
    Refresh();
    DBG->setColumnHidden(4, !net);
    DBG->setColumnHidden(5, net);
    SGp->setColumnHidden(4, !net);
    SGp->setColumnHidden(5, net);
    FillEntries();
    RecalcTotals();
}

void TFwybRWZ::LoadList() {
    const TWzQuery q = SettlementLinesQuery(Period.DTod->date(), Period.DTdo->date(), Period.All(), Rzr->isChecked(),
                                            EAlias->text().trimmed(), SearchText(), PageSz->currentIndex());
    // Loads issue lines, not whole documents: a row here is one item of a WZ, and its ID is the
    // key under which List keeps the picked quantity.
    Model->SetQuery(q.sql, q.params);
}

void TFwybRWZ::ActionClick(const QString& code, const QString& id) {
    // The row is looked up by its ID because the link hands over just the ID. A line that is not
    // among the loaded rows is ignored, and so are codes other than "R" and "T".
    const int row = Model->RowOfId(id);
    if (row < 0) return;
    const TSqlRow r = Model->Row(row);
    if (code == "R") return ChooseQuantity(id);
    if (code == "T") {
        if (List.Contains(id)) {
            List.Remove(id);
            FillEntries();
            RecalcTotals();
        } else {
            // A tick picks the whole rest of the line. To settle less, the "R" link asks for the
            // quantity.
            SetChosen(r, RoundTo(3, VariantRound3(r.Value("il")) - VariantRound3(r.Value("Ro"))));
        }
    }
}

// Asks how much of a line to settle, offering the whole rest. A cancelled box changes nothing.
void TFwybRWZ::ChooseQuantity(const QString& lineId) {
    const int row = Model->RowOfId(lineId);
    if (row < 0) return;
    SelectRow(row);
    const TSqlRow r = Model->Row(row);
    const double rest = RoundTo(3, VariantRound3(r.Value("il")) - VariantRound3(r.Value("Ro")));
    const std::optional<QString> typed = InputBox("Ilość do rozliczenia " + r.Str("Kod"), "Podaj ilość", FormatQuantity(rest));
    if (!typed) return;
    // Text that is not a number is refused, as are negative quantities and more than the rest; 0
    // passes the test. The input is rounded to three places and the margin of half a thousandth
    // absorbs binary error: with 6 left, 6.0004 counts as 6 and 6.001 is refused.
    const std::optional<double> q = ParseTypedNumber(*typed);
    // Only what is left on the line can be settled.
    if (!q || VariantRound3(*q) < 0 || VariantRound3(*q) > rest + 0.0005) return ShowNotice(kWrongQuantityText);
    SetChosen(r, VariantRound3(*q));
}

// Copies what the settlement needs out of the row into an entry, so the entry no longer depends on
// the grid and survives a change of filter or period.
void TFwybRWZ::SetChosen(const TSqlRow& r, double q) {
    TSettlementEntry e;
    e.lineId = r.Id();
    e.nrWz = r.Str("NrR");
    e.kod = r.Str("Kod");
    e.nazw = r.Str("Nazw");
    e.q = q;
    e.cn = r.Float("CN");
    e.cb = r.Float("CB");
    e.cz = r.Float("Cz");
    List.Put(e);
    // The first line picked without a client filter fixes the client. The field is filled but the
    // list is not reloaded, so the filter acts from the next Refresh on.
    if (EAlias->text().trimmed().isEmpty()) {
        EAlias->setText(r.Str("Alias"));
        ClientAlias = r.Str("Alias");
        HLkli->setText("<P align=\"center\"> ( <FONT color=\"#FF8040\">" + ClientAlias.toHtmlEscaped() + "</FONT> )</P>");
    }
    FillEntries();
    RecalcTotals();
}

// Redraws the picked lines from List, which is the one source for them. The grid is repainted too,
// because its ticks, quantities and green rows also come from List.
void TFwybRWZ::FillEntries() {
    SGp->ClearRows();
    for (const TSettlementEntry& e : List.Entries())
        SGp->AddRow({e.nrWz, e.kod, e.nazw, FormatQuantity(e.q), FormatAmount(e.cn), FormatAmount(e.cb),
                     HtmlLink("U", "Usuń"), e.lineId});
    DBG->viewport()->update();
}

void TFwybRWZ::RemoveEntry(int index) {
    if (index < 0 || index >= List.Size()) return;
    // Taken as a copy: the entry is still needed as the argument of Remove, which deletes the
    // original from the list.
    const TSettlementEntry e = List.Entries()[index];
    if (AskYesNoDefaultNo("Usunąć z rozliczenia " + e.kod + " ?") != mrYes) return;
    List.Remove(e.lineId);
    FillEntries();
    RecalcTotals();
}

void TFwybRWZ::ClearEntries() {
    // The notice is for a click on the link in an open window. When the window is not visible, an
    // empty list is cleared quietly.
    if (List.Size() == 0 && isVisible()) return ShowNotice("Nie wybrano pozycji do rozliczenia");
    List.Clear();
    FillEntries();
    RecalcTotals();
}

void TFwybRWZ::RecalcTotals() {
    // Totals holds both sums, and the basis chosen in CBNB just selects the one shown. OpenPanel
    // relies on Totals being fresh and so calls this first.
    Totals = SettlementTotals(List.Entries());
    const double v = CBNB->currentIndex() == 0 ? Totals.net : Totals.gross;
    HLw->setText("<P align=\"center\">Wartość ( <FONT color=\"#FF8040\">" + FormatAmount(v) + "</FONT> )</P>");
}

// Fetches the next free number for the register and the date. Year and month are stored first,
// because setting Enr runs its handler, which formats the label with them.
void TFwybRWZ::NextNumber() {
    NumberYear = DTwy->date().toString("yyyy");
    NumberMonth = DTwy->date().toString("MM");
    const DocumentNumber n = MemberNextNumber(NumberingMember("ZWZ"), CBr->currentText(), DTwy->date());
    nextNr_ = n.Nr;
    Enr->setValue(std::max(1, n.Nr));
    // Set after the field, so that the label shows the number as the numbering gave it. It is
    // needed even when the value did not change, since valueChanged is not emitted then.
    STnrr->setText(n.NrR);
}

void TFwybRWZ::OpenPanel() {
    EAl->setText(EAlias->text());
    RecalcTotals();
    // Picked lines whose quantities and gross values both add up to zero count as nothing picked.
    // Goods without a price can still be settled, because their quantity is not zero.
    if (List.Size() == 0 || (Totals.gross == 0 && Totals.quantity == 0))
        return ShowNotice("Nie wybrano pozycji do rozliczenia");
    NextNumber();
    PanW->show();
}

// Runs its checks from the cheapest to the last, and a false return means that nothing was stored:
// picked lines, the question about a missing client, a gap in the numbering, then the sequence of
// numbers and dates. After these the header is filled and handed to SaveSettlement with the
// entries.
bool TFwybRWZ::Save() {
    RecalcTotals();
    if (List.Size() == 0) {
        ShowNotice("Nie wybrano pozycji do rozliczenia");
        return false;
    }
    if (EAl->text().trimmed().isEmpty() && AskYesNoDefaultNo("Nie podano Klienta, zapisać mimo tego ?") != mrYes)
        return false;
    const TNumberingMember& m = NumberingMember("ZWZ");
    const QString rej = CBr->currentText();
    const int n = Enr->value();
    if (!ConsecutiveNumberQuestion(m, rej, DTwy->date(), n)) return false;
    if (!NumberSequenceCheck(m, rej, n, NumberYear, NumberMonth, DateToStoredText(DTwy->date()), QString()))
        return false;
    TSettlementHeader h;
    h.date = DTwy->date();
    h.rej = rej;
    // 0 marks a number the user did not choose. The next number is asked for again at this point:
    // if it is 15, a field showing 15 is passed as 0 and a field showing 17 as 17.
    h.typedNr = n == MemberNextNumber(m, rej, DTwy->date()).Nr ? 0 : n;
    h.alias = EAl->text().trimmed();
    h.note = M1->toPlainText();
    h.nb = CBNB->currentIndex() == 0 ? "N" : "B";
    const TSettlementResult r = SaveSettlement(h, List.Entries());
    if (!r.ok) {
        ShowNotice(r.error);
        return false;
    }
    // Cleared after success alone. When storing fails, the picked lines and the panel stay as they
    // were, so the user can correct something and save again.
    ClearEntries();
    PanW->hide();
    Refresh();
    return true;
}

void TFwybRWZ::keyPressEvent(QKeyEvent* e) {
    // F12 saves while the panel is open. Otherwise the key goes to the base class like the others.
    if (e->key() == Qt::Key_F12 && PanW->isVisible()) {
        if (Save()) accept();
        return;
    }
    TListWindow::keyPressEvent(e);
}

// ---- the WZ and ZWZ lists -------------------------------------------------------------------------

TIssueList::TIssueList(const QString& kind, QWidget* parent) : TListWindow(parent), kind_(kind) {
    // The kind decides the layout: "WZ" gives the issue list, another kind the settlement list.
    // The driver combo is made for WZ alone, so CBki stays null in the other list and must be
    // tested before use.
    const bool wz = kind == "WZ";
    setWindowTitle(wz ? "Dokumenty WZ" : "Rozliczenie WZ");
    resize(1250, 720);
    Lh->setText(wz ? "Dokumenty <FONT color=\"#FF8040\">WZ</FONT>" : "Rozliczenie <FONT color=\"#FF8040\">WZ</FONT>");
    ExportFileName = "WZ.xls";
    // Takes Esz away from the base class's handling, because the field is to move the selection
    // here and not to filter. It must come before the new connection below, which has the same
    // receiver.
    disconnect(Esz, nullptr, this, nullptr);
    PageSz = new QTabBar;
    PageSz->setObjectName("PageSz");
    // The tabs are date, number and client in this order. The index selects the order of the
    // query, the column searched and, moved by one, the column title that belongs to it. They are
    // added before the signal is connected, because the first one emits it.
    for (const QString& t : {QString("Data (rrrrmmdd)  "), QString(wz ? "Nr WZ  " : "Nr ZWZ  "), QString("Klient  ")})
        PageSz->addTab(t);
    FilterBar->insertWidget(0, PageSz);
    connect(PageSz, &QTabBar::currentChanged, this, [this] {
        Esz->clear();
        Refresh();
    });
    // The search moves to the first row of the list whose column of the tab begins with the text:
    // among the rows read from the top, else asked of the database, wherever the row lies in the
    // period (the rows before it are not read for it).
    connect(Esz, &QLineEdit::textEdited, this, [this](const QString& t) {
        Esz->setStyleSheet(t.isEmpty() ? QString() : QString("background: #CCFFCC"));
        if (t.isEmpty()) return SelectRow(0);
        const int tab = PageSz->currentIndex();
        const QString col = tab == 0 ? "Dwy" : tab == 1 ? "NrR" : "Alias";
        // The rows already read are tried first. The database is asked when they hold no match and
        // more rows remain; once the model has reached its end, no match is final and the
        // selection stays.
        int r = Model->Locate(col, t, Model->rowCount());
        if (r < 0 && !Model->AtEnd()) r = ShowFirstIssueMatch(*Model, Query(), tab, t);
        if (r >= 0) SelectRow(r);
    });
    FilterBar->addWidget(new QLabel("Dla klienta"));
    Ealias = new QLineEdit;
    Ealias->setObjectName("Ealias");
    AttachAutoComplete(Ealias, &TFkontrol::SLal);
    FilterBar->addWidget(Ealias);
    FilterBar->addWidget(new QLabel("Zawierające towar"));
    Ekod = new QLineEdit;
    Ekod->setObjectName("Ekod");
    AttachAutoComplete(Ekod, &TFkontrol::SLkod);
    FilterBar->addWidget(Ekod);
    // Entry 4, the current month, is the period at start.
    Period = AddPeriod(FilterBar, this, 4, [this] { Refresh(); });
    if (wz) {
        // The drivers named on the live WZ documents are read by a pass over every WZ of the
        // firm: when the user first comes to the combo, not each time the list opens. A text
        // already typed stays.
        auto* drivers = new TDropDownCombo;
        drivers->AtFirstUse = [drivers] {
            // Adding the first item to an empty editable combo changes its text, so the typed text
            // is saved before filling and put back afterwards. The empty entry lets the user drop
            // the driver filter again.
            const QString typed = drivers->currentText();
            drivers->addItem(QString());
            TDataSet ds;
            if (OpenQuery(ds, "SELECT DISTINCT WarDo FROM " + Tab("dok") +
                                  " WHERE Typ = 'WZ' AND Anul <> 'T' AND WarDo IS NOT NULL AND WarDo <> ''"))
                for (; !ds.Eof(); ds.Next()) drivers->addItem(ds.Str("WarDo"));
            drivers->setEditText(typed);
        };
        CBki = drivers;
        CBki->setObjectName("CBki");
        CBki->setEditable(true);
        FilterBar->addWidget(new QLabel("Kierowca"));
        FilterBar->addWidget(CBki);
    }
    CBfa = new QCheckBox("Pokaż zafakturowane");
    CBfa->setObjectName("CBfa");
    FilterBar->addWidget(CBfa);
    connect(CBfa, &QCheckBox::clicked, this, [this] { Refresh(); });
    auto* Bf = Button("Bf", "Filtruj", this);
    FilterBar->addWidget(Bf);
    FilterBar->addStretch(1);
    connect(Bf, &QPushButton::clicked, this, [this] { Refresh(); });
    for (QLineEdit* e : {Ealias, Ekod}) connect(e, &QLineEdit::returnPressed, this, [this] { Refresh(); });

    // The columns that differ by kind are appended after these eight, so positions 1 to 3, which
    // the title clicks use, are the same in both lists. The cost column does move: it is at 9 for
    // WZ and at 8 for ZWZ, and FormShow finds it by its field.
    QList<TColumn> cols{{.caption = " F", .width = 30, .text = [](const TSqlRow& r) { return r.Str("NrK").isEmpty() ? QString() : QString("F"); }},
                        {.field = "Dwy", .caption = "Data", .width = 100, .format = LongDate},
                        {.field = "NrR", .caption = wz ? "Nr WZ" : "Nr ZWZ", .width = 140},
                        {.field = "Alias", .caption = "Klient", .width = 150},
                        {.field = "NrK", .caption = wz ? "Faktura z WZ" : "Faktura z ZWZ", .width = 120},
                        {.field = "WWart", .caption = "Ilość", .width = 70, .align = kRight, .format = Qty},
                        {.field = "Wart", .caption = "Wartość", .width = 90, .align = kRight, .format = Amount},
                        {.field = "NB", .caption = "", .width = 25}};
    if (wz) cols << TColumn{.field = "WarDo", .caption = "Kierowca, Pojazd", .width = 120};
    cols << TColumn{.field = "Koszt", .caption = "Koszt", .width = 80, .align = kRight, .format = Amount};
    if (wz) cols << TColumn{.field = "PrRab", .caption = "Rab%", .width = 50, .align = kRight};
    cols << TColumn{.field = "UZ", .caption = "Operator", .width = 80};
    SetColumns(cols);

    Aoper->setText(HtmlLink("NOWA", wz ? "F5 - Nowy WZ" : "F5 - Nowe Rozliczenie") + "<br>" +
                   (wz ? HtmlLink("EDYT", "Zmień") + "<br>" : QString()) + HtmlLink("USUN", "Usuń") + "<br>" +
                   HtmlLink("EX", "Export") + "<br>" + HtmlLink("EXPOZ", "Export (wg pozycji)") + "<br>" +
                   HtmlLink("DRUK", wz ? "Drukuj WZ" : "Drukuj ZWZ") + "<br>" + HtmlLink("FAK", "Wystaw Fakturę") +
                   (wz ? "<br>" + HtmlLink("ZWZ", "Rozlicz Sprzedaż") : QString()));
    Aoper->show();
    // The index is the print mode itself, 0 to 4, and is also what the CENWZ setting stores. Entry
    // 1, the purchase price, depends on a right, so the order must not change.
    CBzc = new QComboBox;
    CBzc->setObjectName("CBzc");
    CBzc->addItems({"bez ceny", "z ceną zakupu", "z ceną netto", "z ceną brutto", "z ceną netto i brutto"});

    auto* lower = new QHBoxLayout;
    auto* linesBox = new QVBoxLayout;
    DBGs = new QTableView;
    DBGs->setObjectName("DBGs");
    DBGs->setMaximumHeight(170);
    LinesModel = new TSqlRowModel(this);
    QList<TColumn> lc{{.field = "Kod", .caption = "Kod towaru", .width = 110},
                      {.field = "Nazw", .caption = "Nazwa towaru", .width = 250},
                      {.field = "il", .caption = "Ilość", .width = 70, .align = kRight, .format = Qty},
                      {.field = "CN", .caption = "Cena netto", .width = 80, .align = kRight, .format = Amount}};
    if (wz) lc << TColumn{.field = "PrRab", .caption = "Rab%", .width = 50, .align = kRight};
    lc << TColumn{.field = "NVat", .caption = "Vat%", .width = 50}
       << TColumn{.field = "CB", .caption = "Cena brutto", .width = 80, .align = kRight, .format = Amount};
    if (!wz) lc << TColumn{.field = "rejpz", .caption = "Nr WZ", .width = 120};
    LinesModel->SetColumns(lc);
    DBGs->setModel(LinesModel);
    linesBox->addWidget(DBGs);
    auto* bar = new QHBoxLayout;
    auto* Bexs = Button("Bexs", "Export specyfikacji", this);
    connect(Bexs, &QPushButton::clicked, this, [this] { ExportSpecification(); });
    auto* Bsum = Button("AdvGlassButton1", "Sumuj", this);
    connect(Bsum, &QPushButton::clicked, this, [this] { SumList(); });
    Si = new QLabel("0");
    Si->setObjectName("Si");
    Sb = new QLabel(FormatAmount(0.0));
    Sb->setObjectName("Sb");
    auto* Bwyst = Button("Bwyst", wz ? "Wystaw Fakturę z WZ" : "Wystaw Fakturę z rozliczenia ZWZ", this);
    connect(Bwyst, &QPushButton::clicked, this, [this] { OpenInvoiceChooser(); });
    bar->addWidget(Bexs);
    bar->addWidget(Bsum);
    // The totals show once they are summed.
    auto* Li = new QLabel("Ilość");
    Li->setObjectName("Li");
    auto* Lb = new QLabel("Wartość");
    Lb->setObjectName("Lb");
    // The two captions are local variables here. SumList finds them again by their object names
    // when it shows the totals, so the names must stay as they are.
    for (QLabel* l : {Li, Si, Lb, Sb}) {
        bar->addWidget(l);
        l->hide();
    }
    bar->addWidget(new QLabel("Drukuj"));
    bar->addWidget(CBzc);
    bar->addStretch(1);
    bar->addWidget(Bwyst);
    linesBox->addLayout(bar);
    lower->addLayout(linesBox, 3);
    auto* side = new QVBoxLayout;
    side->addWidget(new QLabel("Informacja o kliencie"));
    HLB = new QLabel;
    HLB->setObjectName("HLB");
    HLB->setTextFormat(Qt::RichText);
    side->addWidget(HLB);
    side->addWidget(new QLabel(" Notatka"));
    Mnot = new QPlainTextEdit;
    Mnot->setObjectName("Mnot");
    Mnot->setReadOnly(true);
    Mnot->setMaximumHeight(80);
    side->addWidget(Mnot);
    lower->addLayout(side, 1);
    Body->addLayout(lower);
    connect(DBG->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { ShowCurrent(); });
    // The titles of the date, number and client columns choose their tab.
    connect(DBG->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (column < 1 || column > 3) return;
        Esz->clear();
        // Columns 1 to 3 become tabs 0 to 2. A change of tab runs the handler above, which reloads
        // the list. A click on the title of the present tab just empties the search field.
        PageSz->setCurrentIndex(column - 1);
    });
}

// The one test for seeing purchase prices. The cost column, the print mode and the export by lines
// all ask here, so a change of the right takes effect in each of them.
bool TIssueList::PurchasePrices() const { return HasRight(RightC1, "N"); }

// Applies the user's right and the stored print mode before loading. Both are read at each
// showing, not once in the constructor.
void TIssueList::FormShow() {
    const int koszt = Model->ColumnOfField("Koszt");
    if (koszt >= 0) DBG->setColumnHidden(koszt, !PurchasePrices());
    // The purchase-price printout only for a user who may see purchase prices.
    if (auto* m = qobject_cast<QStandardItemModel*>(CBzc->model()))
        if (QStandardItem* it = m->item(1)) it->setEnabled(PurchasePrices());
    // The stored text is forced into the range of the combo: "9" becomes 4. Mode 1 falls back to 0
    // for a user without the right, because a disabled entry can still be selected by code.
    int mode = std::clamp(VariantToInt(Settings().Text("CENWZ", "0")), 0, 4);
    if (mode == 1 && !PurchasePrices()) mode = 0;
    CBzc->setCurrentIndex(mode);
    Refresh();
}

// Builds the query from the filters in one place. Loading, the search in the database and the
// export by lines all use it, which keeps them on the same set of documents. They read the fields
// as they are at that moment.
TWzQuery TIssueList::Query() const {
    return IssueListQuery(kind_, Period.DTod->date(), Period.DTdo->date(), CBfa->isChecked(), Ealias->text().trimmed(),
                          CBki ? CBki->currentText().trimmed() : QString(), Ekod->text().trimmed(), PageSz->currentIndex());
}

void TIssueList::LoadList() {
    const TWzQuery q = Query();
    Model->SetQuery(q.sql, q.params);
    const QString caption = kind_ == "WZ" ? "Dokumenty WZ" : "Rozliczenie WZ";
    // The caption counts up to CaptionCountCap rows: a year of issues is never counted through.
    Model->CountAfterPaint([this, caption](qint64 n) { setWindowTitle(caption + " [" + TSqlRowModel::CountText(n) + "]"); },
                           CaptionCountCap);
    // Called directly because a reload may leave the current row number as it was, and then no
    // signal arrives.
    ShowCurrent();
}

// Shows the note, the client and the lines of the current document. With no valid row everything
// is emptied, so nothing of a former document remains.
void TIssueList::ShowCurrent() {
    const int row = CurrentRow();
    if (row < 0 || row >= Model->rowCount()) {
        LinesModel->Clear();
        Mnot->clear();
        HLB->clear();
        return;
    }
    const TSqlRow r = Model->Row(row);
    Mnot->setPlainText(r.Str("Inf"));
    TDataSet k;
    QString mail, t1, t2, tk, osoba, fp, dni;
    double rab = 0;
    // The client is found by Alias, and one row is enough. Without one, the fields stay empty and
    // the discount 0, and the label is still built, so the previous client's data does not stay on
    // the screen.
    if (OpenQuery(k, "SELECT TOP 1 * FROM " + Tab("klienci") + " WHERE Alias = ?", {r.Str("Alias")}) && !k.Eof()) {
        mail = k.Str("mail");
        t1 = k.Str("T1");
        t2 = k.Str("T2");
        tk = k.Str("Tk");
        osoba = k.Str("Osoba");
        fp = k.Str("Fp");
        dni = k.Str("Dni");
        rab = k.Float("Rab");
    }
    QStringList l;
    l << "<a href=\"mailto:" + mail.toHtmlEscaped() + "\">" + mail.toHtmlEscaped() + "</a>";
    for (const QString& t : {t1, t2, tk})
        if (!t.isEmpty()) l << "<b>" + t.toHtmlEscaped() + "</b>";
    l << osoba.toHtmlEscaped() << "Płatność <b>" + fp.toHtmlEscaped() + "(" + dni + ")</b> "
      << "Rabat <b>" + FormatAmount(rab) + "</b> %";
    HLB->setText(l.join("<br>"));
    const TWzQuery lines = IssueLinesQuery(kind_, r.Id());
    LinesModel->SetQuery(lines.sql, lines.params);
}

// A new WZ opens its own form, while a new ZWZ opens the settlement window, where the goods are
// picked. The client comes from the filter field here, not from the current row as in
// OpenSettlement.
void TIssueList::NewDocument() {
    QDialog* f = kind_ == "WZ" ? EnsureForm("TFdWZAdd") : EnsureForm("TFwybRWZ");
    if (!f) return ShowNotice(NotAvailableText(kind_));
    if (kind_ == "WZ") SetField(f, "OpenMode", "N");
    else if (!Ealias->text().trimmed().isEmpty()) SetField(f, "ClientAlias", Ealias->text().trimmed());
    ShowModal(f);
    Refresh();
}

void TIssueList::EditDocument() {
    // Settlements are not edited: the ZWZ list has no such link, and this test stops a call that
    // comes another way.
    if (kind_ != "WZ") return;
    const int row = CurrentRow();
    if (row < 0) return ShowNotice(kNoDocument);
    // NrK holds the number of the invoice made from the document. Once it is set, changes belong
    // on the invoice, so the form is not opened.
    if (!Model->Row(row).Str("NrK").isEmpty())
        return ShowNotice("Z dokumentu wystawiono już Fakturę zmiany można dokonać tylko na Fakturze");
    QDialog* f = EnsureForm("TFdWZAdd");
    if (!f) return ShowNotice(NotAvailableText("WZ"));
    SetField(f, "OpenMode", "E");
    SetField(f, "DocID", Model->Row(row).Id());
    ShowModal(f);
    Refresh();
}

void TIssueList::DeleteDocument() {
    const int row = CurrentRow();
    if (row < 0) return ShowNotice(kNoDocument);
    const TSqlRow r = Model->Row(row);
    const QString nrK = r.Str("NrK");
    // A number in NrK is not enough for the extra question: the invoice must still be there and
    // not cancelled. A document whose invoice was cancelled gets just the ordinary question. Both
    // questions default to no, and an answer other than yes leaves the document alone.
    if (!nrK.isEmpty() &&
        QueryValue("SELECT COUNT(*) FROM " + Tab("faktury") + " WHERE NrR = ? AND Anul <> 'T'", {nrK}).toLongLong() > 0 &&
        AskYesNoDefaultNo("Z dokumentu wystawiono już Fakturę zmiany można dokonać tylko na Fakturze\r\rCzy mimo tego usunąć dokument") !=
            mrYes)
        return;
    if (AskYesNoDefaultNo("Usunąć dokument ?") != mrYes) return;
    // The two kinds are removed by different functions, but the result is handled alike: a failure
    // shows its reason, and the list is reloaded either way.
    const TWzResult d = kind_ == "WZ" ? DeleteIssueDocument(r.Id()) : DeleteSettlement(r.Id());
    if (!d.ok) ShowNotice(d.error);
    Refresh();
}

void TIssueList::PrintDocument() {
    const int row = CurrentRow();
    if (row < 0) return ShowNotice(kNoDocument);
    int mode = CBzc->currentIndex();
    // The right is tested again at the moment of printing, so mode 1 does not get through even if
    // the combo still shows it.
    if (mode == 1 && !PurchasePrices()) mode = 0;
    // The mode is saved as the new default when it differs from the stored one, which spares a
    // write on each printout. Without dane it is used for this printout and not remembered.
    if (mode != VariantToInt(Settings().Text("CENWZ", "0")) && dane) dane->SaveSetting("CENWZ", QString::number(mode));
    PrintStockDocument(Model->Row(row).Id(), mode);
}

void TIssueList::OpenInvoiceChooser() {
    QDialog* f = EnsureForm("TFwybWZ");
    if (!f) return ShowNotice(NotAvailableText("FAK"));
    const int row = CurrentRow();
    // The chooser starts filtered to the client of the current document. With no row selected the
    // property is not set, and the window opens all the same.
    if (row >= 0) SetField(f, "ClientAlias", Model->Row(row).Str("Alias"));
    ShowModal(f);
    Refresh();
}

// Starts the settlement for the client of the current document. The list is reloaded afterwards,
// whether or not something was saved.
void TIssueList::OpenSettlement() {
    QDialog* f = EnsureForm("TFwybRWZ");
    if (!f) return ShowNotice(NotAvailableText("ZWZ"));
    const int row = CurrentRow();
    if (row >= 0) SetField(f, "ClientAlias", Model->Row(row).Str("Alias"));
    ShowModal(f);
    Refresh();
}

void TIssueList::ExportLines() {
    // Exports the lines of all documents that match the filters, not of the selected one. The
    // right to see purchase prices is passed along, since the rows are built outside this window.
    QList<QStringList> rows = IssueLinesExportRows(kind_, Query(), PurchasePrices());
    ExportTextTableToExcel(IssueLinesExportCaptions(), rows, "WZwgPozycji.xls", 1);
}

void TIssueList::ExportSpecification() {
    const int row = CurrentRow();
    if (row < 0) return ShowNotice("Zaznacz WZ");
    // Exports the lines table as it stands on the screen, with the number of the document in the
    // file name.
    ExportDbGridToExcel(DBGs, "WZspec" + Model->Row(row).Str("NrR") + ".xls");
}

// Adds up quantity and value over the rows of the list. It runs on demand, because the walk goes
// through the documents themselves and not just the rows in view.
void TIssueList::SumList() {
    double q = 0, w = 0;
    Model->ForEachRow([&](const TSqlRow& r) {
        q += VariantRound3(r.Value("WWart"));
        w += VariantRound2(r.Value("Wart"));
        return true;
    });
    // The rows are rounded before they are added, so the total agrees with the figures shown. The
    // sum is rounded once more to remove the binary residue of adding fractions, as in 0.1 + 0.2.
    Si->setText(FormatQuantity(RoundTo(3, q)));
    Sb->setText(FormatAmount(RoundTo(2, w)));
    for (const char* n : {"Li", "Si", "Lb", "Sb"})
        if (auto* l = findChild<QLabel*>(n)) l->show();
}

// The codes come from the links built in the constructor. "EDYT" and "ZWZ" are offered for WZ
// alone, and a code without a branch does nothing.
void TIssueList::OperationClick(const QString& code) {
    if (code == "NOWA") NewDocument();
    else if (code == "EDYT") EditDocument();
    else if (code == "USUN") DeleteDocument();
    else if (code == "EX") ExportDbGridToExcel(DBG, "WZ.xls");
    else if (code == "EXPOZ") ExportLines();
    else if (code == "DRUK") PrintDocument();
    else if (code == "FAK") OpenInvoiceChooser();
    else if (code == "ZWZ") OpenSettlement();
}

}  // namespace trovela
