/*
 * Shows what clients owe, or what is owed to suppliers, as one screen whose suppliers_ flag picks
 * the table, the balance columns and the available actions. The list reads balances stored in the
 * client rows, so opening the screen first counts them and then loads the list through Refresh.
 * Moving the cursor fills the client box and the document grid below. ListCondition supplies one
 * filter to the list, the far search, the interest pass and the export. The long passes share
 * running_, and report through Step and EndSteps, which disable and enable the window. Totals pass
 * through totals_, which SaveState writes and RestoreState reads back.
 */
#include "receivables/SettlementScreens.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "core/Ui.h"
#include "core/UiHelpers.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/LinkTable.h"
#include "dictionaries/Interest.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

// Gives the columns' format field a plain function of one QVariant; elsewhere FormatAmount is also
// called with doubles.
QString Amount(const QVariant& v) { return FormatAmount(v); }

}  // namespace

// Builds both variants of the screen. RestoreState comes last because it writes to the date
// fields, the check box and the total labels, which must exist by then.
TSettlementScreen::TSettlementScreen(bool suppliers, QWidget* parent)
    : TListWindow(parent), suppliers_(suppliers) {
    setWindowTitle("Rozrachunki");
    Lh->setText(suppliers ? " Rozrachunki z dostawcami" : " Rozrachunki z odbiorcami");
    FilterBar->insertWidget(0, new QLabel("F3- Szukaj:", this));
    CBidx = new QComboBox(this);
    CBidx->setObjectName("CBidx");
    // The item positions are used as numbers: 0 to 2 index kSearchFields, and 3, offered for
    // customers only, orders by the amount due. A new or moved item needs the same change in
    // LoadList, ListInParts and LocateSearchText.
    CBidx->addItems(suppliers ? QStringList{"Klient", "Nazwy pełnej", "Grupy"}
                              : QStringList{"Klient", "Nazwy pełnej", "Grupy", "Do Zapłaty"});
    FilterBar->addWidget(CBidx);
    CBkli = new QCheckBox(suppliers ? " Pokaż ODBIORCÓW" : " Pokaż DOSTAWCÓW", this);
    CBkli->setObjectName("CBkli");
    FilterBar->addWidget(CBkli);
    FilterBar->addWidget(new QLabel("Grupa", this));
    CBgk = new QComboBox(this);
    CBgk->setObjectName("CBgk");
    FilterBar->addWidget(CBgk);
    FilterBar->addWidget(new QLabel("Filtr", this));
    Cbzap = new QComboBox(this);
    Cbzap->setObjectName("Cbzap");
    Cbzap->addItems({"", "Do zapłaty", "Przeterminowane"});
    Cbzap->setItemData(1, QColor(255, 204, 51), Qt::BackgroundRole);
    Cbzap->setItemData(2, QColor(255, 51, 51), Qt::BackgroundRole);
    // ListCondition tests these positions: 1 keeps clients with a balance due, 2 those with an
    // overdue one. Customers therefore open on the debtors, suppliers on the unfiltered list.
    Cbzap->setCurrentIndex(suppliers ? 0 : 1);
    FilterBar->addWidget(Cbzap);
    CBpus = new QCheckBox(suppliers ? "Pokaż z zerowym obrotem" : "Pokaż z zerową sprzedażą", this);
    CBpus->setObjectName("CBpus");
    FilterBar->addWidget(CBpus);
    LMDButton1 = new QPushButton("Filtruj", this);
    LMDButton1->setObjectName(suppliers ? "Bflt" : "LMDButton1");
    FilterBar->addWidget(LMDButton1);
    FilterBar->addStretch(1);
    // The order of these three names is relied on throughout: value, due, overdue. ListCondition
    // and the export pick them by the same positions.
    const QStringList balances = SettlementBalanceColumns(suppliers);
    const QString value = balances[0], due = balances[1], overdue = balances[2];
    QList<TColumn> cols = {
        {.field = "Alias", .caption = "Klient", .width = 120},
        {.field = "Nazw", .caption = "Nazwa pełna", .width = 260},
        {.field = value, .caption = suppliers ? "Wartość PLN" : "Sprzedaż PLN", .width = 100,
         .align = Qt::AlignRight | Qt::AlignVCenter, .format = Amount},
        {.field = due, .caption = "Do zapłaty", .width = 100,
         .align = Qt::AlignRight | Qt::AlignVCenter, .format = Amount},
        {.field = overdue, .caption = "Przeterminowane", .width = 100,
         .align = Qt::AlignRight | Qt::AlignVCenter, .format = Amount},
    };
    // This extra column moves the group from position 5 to position 6 on the customers' screen,
    // which LoadList allows for when it marks the ordering column.
    if (!suppliers)
        cols << TColumn{.field = "ObSp", .caption = "Należne odsetki", .width = 100,
                        .align = Qt::AlignRight | Qt::AlignVCenter, .format = Amount};
    cols << TColumn{.field = "Gr", .caption = "Grupa", .width = 80};
    if (!suppliers)
        cols << TColumn{.field = "Rab", .caption = "Rabat%", .width = 60,
                        .align = Qt::AlignRight | Qt::AlignVCenter, .format = Amount};
    SetColumns(cols);
    // The summary panel, the links and the refresh's progress.
    auto* panel = new QHBoxLayout;
    auto* sums = new QVBoxLayout;
    DT = new QDateEdit(QDate::currentDate(), this);
    DT->setObjectName("DT");
    STwa = new QLabel(this);
    STza = new QLabel(this);
    STzal = new QLabel(this);
    // The four labels are made on both screens because ShowTotals writes to each of them whatever
    // the variant.
    Stod = new QLabel(this);
    STwa->setObjectName("STwa");
    STza->setObjectName("STza");
    STzal->setObjectName("STzal");
    Stod->setObjectName("Stod");
    // Adds one row to the summary: the caption on the left and the widget pushed to the right by
    // the stretch. An empty caption leaves just the widget.
    auto line = [&](const QString& caption, QWidget* w) {
        auto* h = new QHBoxLayout;
        h->addWidget(new QLabel(caption, this));
        h->addStretch(1);
        h->addWidget(w);
        sums->addLayout(h);
    };
    line("Stan rozrachunków na dzień", DT);
    line(suppliers ? "Zakupy łącznie" : "Sprzedaż łącznie", STwa);
    line("Pozostało do zapłaty", STza);
    line("Przeterminowane", STzal);
    if (!suppliers) line("Należne odsetki", Stod);
    CBod = new QCheckBox("Od:", this);
    CBod->setObjectName("CBod");
    DTod = new QDateEdit(QDate::currentDate().addYears(-1), this);
    DTod->setObjectName("DTod");
    line("", CBod);
    line("", DTod);
    PanO = new TLinkLabel(HtmlLink("ODS", "Odśwież"), this);
    PanO->setObjectName("PanO");
    sums->addWidget(PanO);
    Progress = new QProgressBar(this);
    Progress->setObjectName("Progress");
    Progress->hide();
    sums->addWidget(Progress);
    panel->addLayout(sums);
    // The code given to each link is what Link compares, so the two must agree; a code that Link
    // does not know does nothing.
    APwind = new TLinkLabel(
        suppliers ? HtmlLink("XL", "Exportuj do EXCEL") + "<br>" +
                        HtmlLink("KALKODS", "Kalkulator odsetek")
                  : HtmlLink("WEZ", "<B>F5</B> - Generuj wezwanie") + "<br>" +
                        HtmlLink("VWEZ", "Wezwania do zapłaty") + "<br>" +
                        HtmlLink("NOTA", "<B>F6</B> - Generuj notę odsetkową") + "<br>" +
                        HtmlLink("VNO", "Noty odsetkowe") + "<br>" +
                        HtmlLink("XL", "Exportuj do EXCEL`a") + "<br>" +
                        HtmlLink("KALKODS", "Kalkulator Odsetek"),
        this);
    APwind->setObjectName("APwind");
    panel->addWidget(APwind);
    // The client box lies on a panel of its own, which the layout sizes: a client's lines
    // written at each move of the cursor lay out the box alone, not the whole window.
    auto* box = new QWidget(this);
    HLB = new QLabel(box);
    HLB->setObjectName("HLB");
    HLB->setTextFormat(Qt::RichText);
    // Room for its lines (the name, the mail, three telephones, the person, the payment and
    // the discount) and a long address.
    box->setMinimumSize(HLB->fontMetrics().horizontalAdvance('x') * 30,
                        HLB->fontMetrics().lineSpacing() * 9);
    // HLB is in no layout, so eventFilter has to size it each time the box is resized. The label
    // is made before the filter is installed because eventFilter asks it for its parent.
    box->installEventFilter(this);
    panel->addWidget(box, 1);
    Body->addLayout(panel);
    DBGs = new TLinkTable(this);
    DBGs->setObjectName("DBGs");
    // The column order must match the order of the texts that ShowClient puts in each row: nine
    // for a purchase, eleven for a sales document.
    if (suppliers)
        DBGs->SetColumns({{"Data wyst.", 80}, {"Faktura", 110}, {"Rejestr", 110}, {"Wartość", 90},
                          {"Do zapłaty", 90}, {"Wal", 40}, {"Wartosc w PLN", 90},
                          {"Termin Zap.", 80}, {"Data Zapł.", 80}});
    else
        DBGs->SetColumns({{"Data wyst.", 80}, {"Rejestr", 120}, {"Wartość", 90},
                          {"Do zapłaty", 90}, {"Wal", 40}, {"Wartość PLN", 90},
                          {"Termin Zap.", 80}, {"Data Zapł.", 80}, {"Dni", 40},
                          {"Operator", 70}, {"Typ", 40}});
    DBGs->setMaximumHeight(170);
    Body->addWidget(DBGs);
    // These buttons and the menu are made for customers only, so code that touches them has to
    // check suppliers_ first.
    if (!suppliers) {
        Bods = new QPushButton("Odśwież", this);
        Bods->setObjectName("Bods");
        ButtonBar->insertWidget(0, Bods);
        Bex = new QPushButton("Export do EXCELLa", this);
        Bex->setObjectName("Bex");
        ButtonBar->insertWidget(1, Bex);
        AdvGlowButton1 = new QPushButton("Opcje", this);
        AdvGlowButton1->setObjectName("AdvGlowButton1");
        auto* mKl = new QMenu(AdvGlowButton1);
        // The card gets the client's ID and the mode "E" before it is shown. Without a selected
        // client nothing happens, and a form that cannot be made gives a notice.
        mKl->addAction("Pokaż kartę klienta", this, [this] {
            if (CurrentId().isEmpty()) return;
            QDialog* card = EnsureForm("TFKontrahAdd");
            if (!card) return ShowNotice(NotAvailableText("KLI"));
            SetField(card, "ClientID", CurrentId());
            SetField(card, "OpenMode", "E");
            ShowModal(card);
        });
        mKl->addAction("Drukuj faktury klienta", this, [this] {
            if (CurrentId().isEmpty()) return;
            QDialog* print = EnsureForm("TFDrukFakKontrah");
            if (!print) return ShowNotice(NotAvailableText("TFDrukFakKontrah"));
            SetField(print, "ClientID", CurrentId());
            CallMethod(print, "ShowAndPrint");
        });
        mKl->addSeparator();
        // The menu goes through Link, as the panel's links and the F5 and F6 keys do, so every
        // route opens the editor for the selected client in the same way.
        mKl->addAction("Utwórz wezwanie do zapłaty", this, [this] { Link("WEZ"); });
        mKl->addAction("Utwórz notę odsetkową", this, [this] { Link("NOTA"); });
        AdvGlowButton1->setMenu(mKl);
        panel->insertWidget(0, AdvGlowButton1);
        connect(Bods, &QPushButton::clicked, this, [this] { RefreshBalances(); });
        connect(Bex, &QPushButton::clicked, this, [this] { ExportCollectionSheet(); });
    }
    connect(PanO, &TLinkLabel::LinkClicked, this, [this](const QString& c) { Link(c); });
    connect(APwind, &TLinkLabel::LinkClicked, this, [this](const QString& c) { Link(c); });
    connect(LMDButton1, &QPushButton::clicked, this, [this] { Refresh(); });
    // The activated signal comes only from the user's choice, not from setCurrentIndex or from
    // filling the combo, so nothing is loaded while the screen is still being built.
    connect(CBgk, &QComboBox::activated, this, [this] { Refresh(); });
    connect(Cbzap, &QComboBox::activated, this, [this] { Refresh(); });
    connect(CBidx, &QComboBox::activated, this, [this] { Refresh(); });
    // The search moves to the first client of the list that begins with the text; it never
    // narrows the list.
    SearchOnEnter = true;
    locateTimer_.setSingleShot(true);
    connect(&locateTimer_, &QTimer::timeout, this, [this] { LocateSearchText(); });
    // Each change of the text restarts the single-shot timer, so a search runs once typing has
    // paused for SearchDelayMs, not for every letter.
    connect(Esz, &QLineEdit::textChanged, this, [this] { locateTimer_.start(SearchDelayMs); });
    if (suppliers) connect(CBkli, &QCheckBox::clicked, this, [this] { Refresh(); });
    // The connection belongs to the selection model the grid has now. Giving the grid another
    // model would create a new selection model, and the client box would stop following the
    // cursor.
    connect(DBG->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { ShowClient(); });
    if (dane) dane->FillDictionaryCombo(CBgk, "GK", " ");
    RestoreState();
}

// Collects the choices that both counting passes and the saved state use. The from-date is passed
// along even when its box is clear; fromDateOn tells whether it counts. keepInterest is left for
// RefreshBalancesNow to set.
SettlementOptions TSettlementScreen::Options() const {
    SettlementOptions o;
    o.suppliers = suppliers_;
    o.fromDateOn = CBod->isChecked();
    o.fromDate = DateToStoredText(DTod->date());
    o.today = Today;
    return o;
}

// Brings back the figures and choices of the last saved state. Suppliers and customers keep theirs
// under separate keys, the same ones SaveState writes. With no saved date the current day is
// shown, and with no saved from-date the constructor's year back stays.
void TSettlementScreen::RestoreState() {
    SettlementOptions o;
    o.suppliers = suppliers_;
    QString date;
    SettlementTotals t;
    ReadSettlementState(Settings().Memo(suppliers_ ? "ROZD" : "ROZO"), &o, &date, &t);
    DT->setDate(date.isEmpty() ? QDate::currentDate() : StoredDateToDate(date).date());
    if (!o.fromDate.isEmpty()) DTod->setDate(StoredDateToDate(o.fromDate).date());
    CBod->setChecked(o.fromDateOn);
    ShowTotals(t);
}

// Keeps the totals as well as showing them: SaveState stores totals_, and a recount that keeps the
// interest takes it from there. Call this before SaveState, or the old figures are saved.
void TSettlementScreen::ShowTotals(const SettlementTotals& t) {
    totals_ = t;
    ShowFigure(STwa, FormatAmount(t.value));
    ShowFigure(STza, FormatAmount(t.due));
    ShowFigure(STzal, FormatAmount(t.overdue));
    ShowFigure(Stod, FormatAmount(t.interest));
}

bool TSettlementScreen::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::Resize && watched == HLB->parentWidget())
        HLB->setGeometry(HLB->parentWidget()->rect());
    return TListWindow::eventFilter(watched, e);
}

// Stores the options, the given date and totals_ as one text. The comparison is skipped when the
// setting has no row yet, so the first state is written even if its text is empty.
void TSettlementScreen::SaveState(const QString& stateDate) {
    const QString text = SettlementStateText(Options(), stateDate, totals_);
    const QString key = suppliers_ ? "ROZD" : "ROZO";
    // An opening over balances that stand leaves the state as it was: no write to exchange.
    if (Settings().Row(key) && Settings().Memo(key) == text) return;
    if (dane) dane->SaveSettingMemo(key, text);
}

// Builds the filter that the list, the search, the interest pass and the export share. Column
// names carry no table prefix, so a query that joins other tables must keep it in a subselect.
// Values are bound in the order of their question marks; a caller that adds conditions after it
// appends its own values after these.
void TSettlementScreen::ListCondition(QString* sql, QVariantList* p) const {
    *sql = "Anul <> 'T'";
    p->clear();
    // CBkli widens the list to the other kind of client. For customers a NULL Rodz is read as
    // empty and so counts as a customer; a bare comparison with NULL would drop the row.
    if (suppliers_) {
        if (!CBkli->isChecked()) *sql += " AND Rodz = 'd'";
    } else if (!CBkli->isChecked()) {
        *sql += " AND COALESCE(Rodz, '') <> 'd'";
    }
    const QString group = CBgk->currentText().trimmed();
    if (!group.isEmpty()) {
        *sql += " AND Gr = ?";
        *p << group;
    }
    const QStringList balances = SettlementBalanceColumns(suppliers_);
    // A negative due balance passes the first filter, since it only has to differ from zero, while
    // the overdue filter needs a positive one. With CBpus clear the value must be positive too, so
    // a client with value 0 and due 50 is listed only when the box is ticked.
    if (Cbzap->currentIndex() == 1) *sql += " AND " + balances[1] + " <> 0";
    if (Cbzap->currentIndex() == 2) *sql += " AND " + balances[2] + " > 0";
    if (!CBpus->isChecked()) *sql += " AND " + balances[0] + " > 0";
}

namespace {
// Indexed by the first three items of CBidx; each name serves as both the order and the searched
// column.
const char* const kSearchFields[] = {"Alias", "Nazw", "Gr"};
}  // namespace

// ShowClient takes the box's texts from the loaded row without another query, so a column removed
// here would be missing there.
QString TSettlementScreen::ListColumns() const {
    // The grid's columns and the client box's (ShowClient).
    return "ID, Alias, Nazw, " + SettlementBalanceColumns(suppliers_).join(", ") +
           ", ObSp, Gr, Rab, mail, T1, T2, Tk, Osoba, Fp, Dni";
}

// Describes the list's query in pieces for the seek in LocateSearchText. Filter, columns and order
// field must stay the same as in LoadList, otherwise the row found would not match the list on
// screen. The order by amount due is not covered: LocateSearchText returns before asking for it.
TOrderedList TSettlementScreen::ListInParts() const {
    TOrderedList list;
    QString cond;
    ListCondition(&cond, &list.params);
    list.columns = ListColumns();
    list.from = "FROM " + Tab("klienci") + " WHERE " + cond;
    list.orderField = kSearchFields[qBound(0, CBidx->currentIndex(), 2)];
    return list;
}

// Sets the query from the current filters and ordering. ID closes each ordering so that clients
// with equal names or groups have one fixed sequence, which the search by key and ID depends on.
void TSettlementScreen::LoadList() {
    QString cond;
    QVariantList p;
    ListCondition(&cond, &p);
    const int i = CBidx->currentIndex();
    const QString order = i == 3 ? "ZaSp DESC, ID" : QString(kSearchFields[qBound(0, i, 2)]) + ", ID";
    Model->SetQuery("SELECT " + ListColumns() + " FROM " + Tab("klienci") + " WHERE " + cond +
                        " ORDER BY " + order,
                    p);
    // Marks the column the list is ordered by, as a position in the constructor's columns: 0 for
    // the alias, 1 for the full name, 3 for the amount due. The group is at 6 for customers (after
    // alias, name, three balances and interest) and at 5 for suppliers.
    Model->SetMarkedColumn(i == 3 ? 3 : i == 2 ? (suppliers_ ? 5 : 6) : qMax(0, i));
    Model->CountAfterPaint([this](qint64 n) {
        setWindowTitle((suppliers_ ? "Rozrachunki z Dostawcami [" : "Rozrachunki [") +
                       TSqlRowModel::CountText(n) + "]");
    }, CaptionCountCap);
    // A list with rows shows its client when its row is selected (Refresh): the box and the
    // documents stay until then rather than being emptied and written again.
    if (Model->rowCount() == 0) ShowClient();
}

// Moves the cursor to the first client whose field of the current order starts with the text. The
// rows already loaded are tried first; the database is asked only if they hold no match and the
// list has more. If nothing matches, the cursor stays.
void TSettlementScreen::LocateSearchText() {
    locateTimer_.stop();
    const QString text = SearchText();
    // The text may arrive before the list has a query, and there would be no rows to search.
    if (Model->Sql().isEmpty()) Refresh();
    if (text.isEmpty()) {
        if (Model->rowCount() > 0) SelectRow(0);
        return;
    }
    const int i = CBidx->currentIndex();
    if (i < 0 || i > 2) return;  // "Do Zapłaty": no search
    const QString field = kSearchFields[i];
    int r = Model->Locate(field, text, Model->rowCount());
    if (r < 0 && !Model->AtEnd()) {
        // Far down the list: the first match found by its key and shown by a seek on the order.
        const TOrderedList list = ListInParts();
        // A copy, because the search text's value goes with this query alone; ShowOrderedRow works
        // from list with its own values unchanged.
        QVariantList params = list.params;
        const QString starts = StartsWithCI(field, text, params, Model->Tag);
        TDataSet ds(Model->Tag);
        if (OpenQuery(ds, "SELECT TOP 1 " + field + ", ID " + list.from + " AND " + starts +
                              " ORDER BY " + field + ", ID",
                      params) &&
            !ds.Eof()) {
            // The key and the ID are taken out before the query is closed, since the seek needs
            // both to tell apart clients with the same key.
            const QVariant key = ds.Field(0);
            const QString id = ds.Field(1).toString();
            ds.Close();
            r = ShowOrderedRow(*Model, list, key, id);
        }
    }
    if (r >= 0) SelectRow(r);
}

// Fills the box from the selected row and reads that client's documents. Without a selected client
// both are emptied. Database texts are escaped because the label shows rich text, where a name
// containing "<" would otherwise be taken as markup.
void TSettlementScreen::ShowClient() {
    const int row = CurrentRow();
    if (row < 0 || CurrentId().isEmpty()) {
        HLB->clear();
        ShowDocuments({});
        return;
    }
    const TSqlRow r = Model->Row(row);
    QString box = "<b><font color=\"#CC3333\">" + r.Str("Alias").toHtmlEscaped() +
                  "</font></b><br><a href=\"mailto:" + r.Str("mail").toHtmlEscaped() + "\">" +
                  r.Str("mail").toHtmlEscaped() + "</a><br><b>" + r.Str("T1").toHtmlEscaped() + "</b>";
    if (!r.Str("T2").isEmpty()) box += "<br><b>" + r.Str("T2").toHtmlEscaped() + "</b>";
    if (!r.Str("Tk").isEmpty()) box += "<br><b>" + r.Str("Tk").toHtmlEscaped() + "</b>";
    box += "<br>" + r.Str("Osoba").toHtmlEscaped() + "<br>Płatność <b>" +
           r.Str("Fp").toHtmlEscaped() + "(" + r.Str("Dni") + ")</b> <br>Rabat <b>" +
           FormatAmount(r.Float("Rab")) + "</b> %";
    HLB->setText(box);
    // The columns the grid shows and its texts are made of.
    QString sql = QString("SELECT Dwy, NrR, Wart, Zap, Kurs, przel, Wal, Typ, Tpl, Dpl, ") +
                  (suppliers_ ? "Fak" : "UZ") + " FROM " + Tab(suppliers_ ? "zakupy" : "faktury") +
                  " WHERE Alias = ?";
    QVariantList p{r.Str("Alias")};
    // The from-date limits the documents shown, and its value is bound after the alias, in the
    // order of the question marks.
    if (CBod->isChecked()) {
        sql += " AND Dwy >= ?";
        p << DateToStoredText(DTod->date());
    }
    sql += " AND Anul <> 'T'";
    if (!suppliers_) sql += " AND Typ <> 'PRO' AND Typ <> 'VRR' AND Typ <> 'VWE'";
    sql += suppliers_ ? " ORDER BY Dwy DESC, ID DESC" : " ORDER BY Dwy DESC, Nr DESC";
    TDataSet ds;
    QList<QStringList> rows;
    // A failed read empties the grid without a notice, so the previous client's documents do not
    // stay beside the new name.
    if (!OpenQuery(ds, sql, p)) return ShowDocuments({});
    for (; !ds.Eof(); ds.Next()) {
        // Both amounts are rounded to two places before they are subtracted, so stray fractions do
        // not reach the amount to pay: 123.00 with 23.00 paid leaves 100.00. For sales a "VZA"
        // document shows zero to pay whatever its amounts.
        const double wart = VariantRound2(ds.Float("Wart")), zap = VariantRound2(ds.Float("Zap"));
        const QString typ = ds.Str("Typ");
        const QString pln = FormatAmount(ToHomeCurrency(wart, ds.Float("Kurs"), ds.Float("przel")));
        const QString dwy = StoredDateToText(ds.Str("Dwy"), "."),
                      tpl = StoredDateToText(ds.Str("Tpl"), "."),
                      dpl = StoredDateToText(ds.Str("Dpl"), ".");
        if (suppliers_) {
            rows << QStringList{dwy, ds.Str("Fak"), ds.Str("NrR"), FormatAmount(wart),
                                FormatAmount(wart - zap), ds.Str("Wal"), pln, tpl, dpl};
        } else {
            const QString toPay = typ == "PRO" ? QString()
                                  : typ == "VZA" ? FormatAmount(0)
                                                 : FormatAmount(wart - zap);
            rows << QStringList{dwy, ds.Str("NrR"), FormatAmount(wart), toPay, ds.Str("Wal"), pln,
                                tpl, dpl,
                                QString::number(DaysBetweenStored(ds.Str("Dpl"), ds.Str("Tpl"), Today)),
                                ds.Str("UZ"), typ};
        }
    }
    ShowDocuments(rows);
}

void TSettlementScreen::ShowDocuments(const QList<QStringList>& rows) {
    // The documents shown already (the same client after a refresh): the grid stays as it is.
    if (rows == documents_ && DBGs->rowCount() == rows.size()) return;
    documents_ = rows;
    DBGs->ClearRows();
    for (const QStringList& r : rows) DBGs->AddRow(r);
}

// Progress callback of both counting passes. The first call of a long pass disables the window
// before events are processed, so clicks cannot start something else halfway. The bar's isHidden
// doubles as the record of this: it reports an explicit hide, even while the window itself is not
// yet visible.
bool TSettlementScreen::Step(int done, int total) {
    // A pass of a batch or two runs in a blink: the window stays as it is, unpainted on the way.
    if (total <= kQuietSteps) return true;
    if (Progress->isHidden()) {
        setEnabled(false);
        Progress->show();
    }
    Progress->setMaximum(std::max(1, total));
    Progress->setValue(done);
    QApplication::processEvents();
    return true;
}

// Undoes what Step did and does nothing after a quiet pass. It has to run on success and on
// failure alike, and before any notice, or the window would stay disabled.
void TSettlementScreen::EndSteps() {
    if (Progress->isHidden()) return;
    Progress->hide();
    setEnabled(true);
}

// A successful count reloads the list itself. If the count fails, Refresh still loads the list
// with the balances stored so far.
void TSettlementScreen::FormShow() {
    // The list filters on the balances stored in the client rows; counted only by "Odśwież",
    // they would hide every document issued since. They are counted at every opening.
    if (!RefreshBalancesNow(true)) Refresh();
}

void TSettlementScreen::RefreshBalances() {
    if (running_) return;
    if (AskYesNoDefaultNo("Odświeżyć informację o stanie rozrachunków ?") != mrYes) return;
    RefreshBalancesNow();
}

// Counts the balances, then shows the totals, saves the state and reloads the list, in that order.
// Answers false if a pass is already running or the count fails; totals, state and list are then
// left alone. With keepInterest the interest total shown before is carried over, as at opening.
bool TSettlementScreen::RefreshBalancesNow(bool keepInterest) {
    if (running_) return false;
    running_ = true;
    BusyCursor busy;
    SettlementTotals t;
    SettlementOptions o = Options();
    o.keepInterest = keepInterest;
    const bool ok =
        RefreshSettlementBalances(o, &t, [this](int d, int n) { return Step(d, n); });
    EndSteps();
    running_ = false;
    if (!ok) {
        ShowNotice(LastExecError);
        return false;
    }
    t.interest = keepInterest ? totals_.interest : 0;  // else the interest pass fills it
    ShowTotals(t);
    // For suppliers the date chosen in DT is saved; for customers the state always takes the
    // current day, and DT is set to it.
    const QString stateDate =
        suppliers_ ? DateToStoredText(DT->date()) : DateToStoredText(QDate::currentDate());
    if (!suppliers_) DT->setDate(QDate::currentDate());
    SaveState(stateDate);
    Refresh();
    return true;
}

// Sums the interest for the clients the present filters select, so the total depends on them. An
// empty list or a running pass ends it at once.
void TSettlementScreen::CalcInterestDue() {
    if (running_ || Model->rowCount() == 0) return;
    running_ = true;
    BusyCursor busy;
    QString cond;
    QVariantList p;
    ListCondition(&cond, &p);
    double total = 0;
    const bool ok = CalcSettlementInterest(Options(), cond, p, &total,
                                           [this](int d, int n) { return Step(d, n); });
    EndSteps();
    running_ = false;
    if (!ok) {
        ShowNotice(LastExecError);
        return;
    }
    // Only the interest is replaced; the other totals keep the values of the last count.
    SettlementTotals t = totals_;
    t.interest = total;
    ShowTotals(t);
    SaveState(suppliers_ ? DateToStoredText(DT->date()) : DateToStoredText(DT->date()));
    Refresh();
}

// Exports the open documents of the listed clients that have an overdue balance, whatever the
// Cbzap filter says. The balance decides which clients are taken, not the documents' due dates, so
// their documents not yet due are included.
void TSettlementScreen::ExportCollectionSheet() {
    if (!ListExporter) {
        ShowNotice(NotAvailableText("XL"));
        return;
    }
    TExportTable t;
    t.captions = {"Nazwa Klienta", "Adres", "Kod pocztowy", "Miejscowość", "Nr Faktury", "z dnia",
                  "Wartość", "DO ZAPŁATY", "Termin płatności", "Konto", "Telefon", "e-Mail"};
    for (int i = 0; i < t.captions.size(); ++i) t.alignments << (Qt::AlignLeft | Qt::AlignVCenter);
    QString cond;
    QVariantList p;
    ListCondition(&cond, &p);
    // The shared filter stays in a subselect because its bare names, such as Anul, exist in both
    // joined tables. COALESCE keeps documents with no payment recorded, as subtracting NULL would
    // drop them. A document of 100.00 with 99.50 paid is exported with 0.50 to pay.
    QString sql = "SELECT k.Nazw AS KN, k.Nazw2 AS KN2, k.Ulic AS KU, k.kodP AS KK, k.Mias AS KM, "
                  "k.BankN AS KB, k.T1 AS KT, k.mail AS KE, f.NrR, f.Dwy, f.Wart, f.Zap, f.Tpl FROM " +
                  Tab("klienci") + " k JOIN " + Tab(suppliers_ ? "zakupy" : "faktury") +
                  " f ON f.Alias = k.Alias WHERE k.ID IN (SELECT ID FROM " + Tab("klienci") +
                  " WHERE " + cond + ") AND k." + SettlementBalanceColumns(suppliers_)[2] +
                  " > 0 AND f.Anul <> 'T' AND "
                  "ROUND(f.Wart, 2) - ROUND(COALESCE(f.Zap, 0), 2) > 0.01";
    if (CBod->isChecked()) {
        sql += " AND f.Dwy >= ?";
        p << DateToStoredText(DTod->date());
    }
    sql += " ORDER BY k.Alias, f.Dwy DESC";
    TDataSet ds;
    if (!OpenQuery(ds, sql, p)) {
        ShowNotice(LastExecError);
        return;
    }
    for (; !ds.Eof(); ds.Next())
        t.rows << QStringList{ds.Str("KN") + " " + ds.Str("KN2"), ds.Str("KU"), ds.Str("KK"),
                              ds.Str("KM"), ds.Str("NrR"), StoredDateToLongText(ds.Str("Dwy")),
                              ds.Str("Wart"),
                              VariantToCommaNumber(VariantRound2(ds.Float("Wart")) -
                                                   VariantRound2(ds.Float("Zap"))),
                              StoredDateToLongText(ds.Str("Tpl")), ds.Str("KB"), ds.Str("KT"),
                              ds.Str("KE")};
    // A read that failed past its first rows writes no sheet of them.
    if (ds.Failed()) {
        ShowNotice(LastExecError);
        return;
    }
    ListExporter(t, suppliers_ ? "Rozrachunkizdostawcami.xls" : "windykacja.xls");
}

// Opens a letter screen by class name; code serves only the notice when the form cannot be made.
// ClientAlias is written even without a client, so an alias set earlier on the same form cannot
// remain.
void TSettlementScreen::OpenScreen(const QString& cls, const QString& code, bool withAlias) {
    QDialog* f = EnsureForm(cls);
    if (!f) {
        ShowNotice(NotAvailableText(code));
        return;
    }
    const int row = CurrentRow();
    SetField(f, "ClientAlias",
             withAlias && row >= 0 ? Model->Row(row).Str("Alias") : QString());
    ShowModal(f);
}

// The single entry for the links, the menu and the keys. For "ODS" the balances come before the
// interest, because the interest pass picks its clients by the stored balances.
void TSettlementScreen::Link(const QString& code) {
    if (code == "ODS") {
        RefreshBalances();
        CalcInterestDue();
    } else if (code == "XL") {
        ExportCollectionSheet();
    } else if (code == "KALKODS") {
        QDialog* f = EnsureForm("TFkalOds");
        if (f)
            ShowModal(f);
        else
            ShowNotice(NotAvailableText("KALKODS"));
    } else if (code == "WEZ") {
        OpenScreen("TFwezwAdd", "WEZW", true);
    } else if (code == "NOTA") {
        OpenScreen("TFNOAdd", "NOOD", true);
    } else if (code == "VWEZ") {
        OpenScreen("TFwezw", "WEZW", false);
    } else if (code == "VNO") {
        OpenScreen("TFno", "NOOD", false);
    }
}

// F5 and F6 work for customers only and are not passed on, so the list window does not act on them
// as well. For suppliers they go to TListWindow like any other key.
void TSettlementScreen::keyPressEvent(QKeyEvent* e) {
    if (!suppliers_ && e->key() == Qt::Key_F5) {
        Link("WEZ");
        return;
    }
    if (!suppliers_ && e->key() == Qt::Key_F6) {
        Link("NOTA");
        return;
    }
    TListWindow::keyPressEvent(e);
}

}  // namespace trovela
