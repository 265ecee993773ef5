/*
 * Drives two list windows, offers and customer orders, from one base class; kind_ decides the
 * captions, filters, columns and operations. The constructor builds the widgets, and FormShow
 * empties most filters and loads the list. ListWhere turns the filter boxes into one condition
 * that the page query, the index walk and the far search all share, so each of them sees the same
 * rows. Moving to another row or replacing the rows runs LoadLines for the detail panel. Operation
 * codes go through OperationClick to methods that open editors by form name, then reload and
 * return to the document kept in CurrentID.
 */
#include "orders/OrderLists.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QScopeGuard>
#include <QScrollBar>
#include <QVBoxLayout>
#include <functional>

#include "core/Dates.h"
#include "core/GridExport.h"
#include "core/Globals.h"
#include "core/Ini.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/DropDownCombo.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/NumberField.h"
#include "database/Schema.h"
#include "orders/OrderListOps.h"
#include "orders/TFwybWysFa.h"
#include "printing/preview/DocumentPrints.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {

// Both ends of the period are inclusive. For 10 May 2024, choice 2 gives 3 to 10 May, eight days
// in all, and choice 3 gives 1 to 31 May. The pointers are written without a test, so neither may
// be null.
void PeriodOfChoice(int index, const QDate& today, QDate* from, QDate* to) {
    const QDate monthStart(today.year(), today.month(), 1);
    // Going one month on and one day back finds the last day whatever the month's length, leap
    // Februaries included.
    const QDate monthEnd = monthStart.addMonths(1).addDays(-1);
    switch (index) {
    case 0: *from = *to = today; break;
    case 1: *from = *to = today.addDays(-1); break;
    case 2: *from = today.addDays(-7); *to = today; break;
    case 3: *from = monthStart; *to = monthEnd; break;
    case 4: {
        // The start is widened to the first day of the month that lay 30 days ago, and the end to
        // the end of this month. On 10 May 2024, 30 days back is 10 April, so the period runs from
        // 1 April to 31 May.
        const QDate d = today.addDays(-30);
        *from = QDate(d.year(), d.month(), 1);
        *to = monthEnd;
        break;
    }
    case 5: *from = QDate(today.year(), 1, 1); *to = QDate(today.year(), 12, 31); break;
    // Choice 6 and every unknown index land here, so the caller gets a valid period even for a
    // number outside the list.
    default: *from = QDate(2000, 1, 1); *to = QDate(today.year(), 12, 31); break;
    }
}

namespace {

// The position of a text is the index PeriodOfChoice switches on and the number kept in the ini
// file. Reordering the texts would change the meaning of choices already stored.
const QStringList kPeriods{"Dzisiaj", "Wczoraj", "1 tydzień", "W tym miesiącu", "Ostatnie 30 dni",
                           "W tym roku", "Od początku"};

// States 1 and 2 share one mark, and a state outside 1 to 4, such as 0, leaves the cell blank.
QString StateMark(const TSqlRow& r) {
    switch (int(r.Int("Stan"))) {
    case 1:
    case 2: return QString::fromUtf8("◔");
    case 3: return QString::fromUtf8("●");
    case 4: return QString::fromUtf8("✖");
    default: return {};
    }
}

QString DateText(const QVariant& v) { return StoredDateToText(v.toString(), "."); }

// The grid starts with titles and no rows; ShowGridRows fills it later. It belongs to its parent,
// so callers need not delete it.
QTableWidget* MakeGrid(QWidget* parent, const char* name, const QStringList& titles) {
    auto* g = new QTableWidget(0, int(titles.size()), parent);
    g->setObjectName(name);
    g->setHorizontalHeaderLabels(titles);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

// The table takes ownership of the new item and deletes any item that was in the cell before.
void SetCell(QTableWidget* g, int r, int c, const QString& t, bool right = false) {
    auto* it = new QTableWidgetItem(t);
    if (right) it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    g->setItem(r, c, it);
}

}  // namespace

// Fills a detail grid while reusing the cells it already has. Alignment is set only when a cell is
// created, so a caller must pass the same right-aligned columns for a grid each time.
void ShowGridRows(QTableWidget* grid, const QList<QStringList>& rows, const QList<int>& right) {
    const QItemSelectionModel* selection = grid->selectionModel();
    // The grid counts as idle when it has no current cell, no selection and is scrolled to the
    // top. Otherwise its rows are dropped first, so a selection or scroll position from the
    // previous document does not carry over to the new one.
    const bool idle = selection && !selection->currentIndex().isValid() &&
                      !selection->hasSelection() && grid->verticalScrollBar()->value() == 0;
    if (!idle) grid->setRowCount(0);
    if (grid->rowCount() != rows.size()) grid->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < grid->columnCount(); ++c) {
            // value() gives an empty text for a column the row does not reach, so a short row
            // blanks the remaining cells instead of reading out of range.
            const QString text = rows[r].value(c);
            if (QTableWidgetItem* it = grid->item(r, c)) {
                // An existing cell is rewritten only when its text differs, and a blank is written
                // too, so nothing of the former document remains. A missing cell is created only
                // for a text that is not empty.
                if (it->text() != text) it->setText(text);
            } else if (!text.isEmpty()) {
                SetCell(grid, r, c, text, right.contains(c));
            }
        }
}

// Signals are connected near the end, after the stored period is in place, so building the window
// starts no query. The first load comes with FormShow.
TOrderListBase::TOrderListBase(OrderKind kind, QWidget* parent) : TListWindow(parent), kind_(kind) {
    const bool offer = kind == OrderKind::Offer;
    setWindowState(Qt::WindowMaximized);
    SearchEmptyColour = QColor();
    ExportFileName = offer ? "OfertyDlaOdbiorcow.xls" : "ZamowieniaOdOdbiorcow.xls";
    Bkon->setText("   Zakończ");

    auto* lsz = new QLabel("F3 - Szukaj :", this);
    FilterBar->insertWidget(0, lsz);
    // The positions in this box are shared by OrderKeys, the ORDER BY lists of ListQuery,
    // SearchField, the marked columns of LoadList and the header click list below. A new or moved
    // entry has to be changed in all of them.
    CBidx = new QComboBox(this);
    CBidx->setObjectName("CBidx");
    if (offer)
        CBidx->addItems({"Nr oferty", "Z dnia", "Klient  (Osoba, Firma)", "Nr faktury"});
    else
        CBidx->addItems({"Nr Zam.  ", "Z dnia (rrrrmmdd)  ", "Data realiz.  ", "Klient  ",
                         "Wysyłka  "});
    FilterBar->addWidget(CBidx);
    FilterBar->addWidget(new QLabel("Za okres :", this));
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
    auto* second = new QHBoxLayout;
    // The later inserts at 3 and 5 count this row in, so the order of the inserts decides where
    // the tabs and the detail panel appear.
    Body->insertLayout(2, second);
    second->addWidget(new QLabel("Firma", this));
    auto* firms = new TDropDownCombo(this);
    // The firms are read when the list is opened, not when the window is shown, which keeps a
    // large table out of the opening time.
    firms->BeforePopup = [this] { FillFirms(); };
    CBkl = firms;
    CBkl->setObjectName("CBkl");
    // Being editable, the box accepts an alias typed by hand even when the firms were not read;
    // ListWhere takes its text, not its index.
    CBkl->setEditable(true);
    CBkl->setMinimumWidth(120);
    second->addWidget(CBkl);
    second->addWidget(new QLabel("Wystawił", this));
    CBuz = new QComboBox(this);
    CBuz->setObjectName("CBuz");
    second->addWidget(CBuz);
    if (!offer) {
        second->addWidget(new QLabel("Z towarem", this));
        Etow = new QLineEdit(this);
        Etow->setObjectName("Etow");
        Etow->setMaximumWidth(90);
        second->addWidget(Etow);
        // The loop stores each new box through the address of its member. Only the towns box fills
        // itself on opening; the other two are filled in FormShow. An offers window creates none
        // of the three, nor Etow, so code that uses them must first check the kind or the pointer.
        for (auto [combo, name, label] : {std::tuple{&CBak, "CBak", "Akwizytor"},
                                          std::tuple{&CBceg, "CBceg", "Obszar"},
                                          std::tuple{&CBm, "CBm", "Miasto"}}) {
            second->addWidget(new QLabel(label, this));
            auto* c = new TDropDownCombo(this);
            if (combo == &CBm) c->BeforePopup = [this] { FillTowns(); };
            *combo = c;
            (*combo)->setObjectName(name);
            (*combo)->setMaximumWidth(110);
            second->addWidget(*combo);
            // activated is sent only for a choice made by the user, so the index changes in
            // FormShow and FillTowns do not reload the list.
            connect(*combo, &QComboBox::activated, this, [this] { Refresh(); });
        }
        connect(Etow, &QLineEdit::editingFinished, this, [this] { Refresh(); });
    }
    Bflt = new QPushButton("Filtruj", this);
    Bflt->setObjectName("Bflt");
    // In a dialog an auto-default button can be pressed by Enter in a text field; switching this
    // off leaves Enter to the fields themselves.
    Bflt->setAutoDefault(false);
    second->addWidget(Bflt);
    second->addStretch(1);
    FilterBar->addStretch(1);

    TabC = new QTabBar(this);
    TabC->setObjectName("TabC");
    // The tab's index is what StateCondition translates, so the order of these four texts must
    // match its cases.
    for (const char* t : {"W realizacji", "Zrealizowane", "Odrzucone", "WSZYSTKIE"})
        TabC->addTab(QString::fromUtf8(t));
    Body->insertWidget(3, TabC);

    // Details of the current row.
    PageC = new QTabWidget(this);
    PageC->setObjectName("PageC");
    // The titles follow the order in which LoadLines puts a row together. Orders have one column
    // more, the gross value of the line, which moves the discount and the VAT one place to the
    // right.
    DBGs = MakeGrid(PageC, "DBGs",
                    offer ? QStringList{"Kod towaru", "Nazwa towaru", "Ilość", "JM", "Cena Netto",
                                        "Cena Brutto", "% Rab", "%VAT"}
                          : QStringList{"Kod towaru", "Nazwa towaru", "Ilość", "JM", "Cena netto",
                                        "Cena brutto", "Wartość Brutto", "Rab", "VAT"});
    PageC->addTab(DBGs, offer ? "Pozycje oferty" : "Pozycje zamówienia ");
    // Offers have no invoices tab, so LoadLines tests LVf before using it.
    if (!offer) {
        LVf = MakeGrid(PageC, "LVf", {"Nr dokumentu", "Data", "Wartość", "Pozostało do zapłaty"});
        PageC->addTab(LVf, "Wystawione faktury");
    }
    HLB = new QLabel(this);
    HLB->setObjectName("HLB");
    HLB->setTextFormat(Qt::RichText);
    // With this off, a click on a link reaches linkActivated and is handled as an operation code;
    // otherwise Qt would open it as an address.
    HLB->setOpenExternalLinks(false);
    HLB->setMinimumWidth(220);
    HLB->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    auto* details = new QHBoxLayout;
    details->addWidget(HLB);
    details->addWidget(PageC, 1);
    auto* dw = new QWidget(this);
    dw->setLayout(details);
    // The fixed height keeps the list above from changing size when details of different lengths
    // are shown.
    dw->setFixedHeight(170);
    Body->insertWidget(5, dw);

    // The advance invoice boxes and the print / panel buttons.
    auto* adv = new QLabel(offer ? "Faktura Zaliczkowa" : "Faktura  zaliczkowa", this);
    ButtonBar->insertWidget(0, adv);
    Epr = new QLineEdit("50", this);
    Epr->setObjectName(offer ? "Epr" : "Ep");
    Ewa = new QLineEdit("0", this);
    Ewa->setObjectName(offer ? "Ewa" : "Ekw");
    MakeNumberField(Epr);
    MakeNumberField(Ewa);
    Bzalpr = new QPushButton("wystaw", this);
    Bzalpr->setObjectName("Bzalpr");
    Bzalkw = new QPushButton("wystaw", this);
    Bzalkw->setObjectName("Bzalkw");
    // Position 0 holds the label, so the boxes start at 1. The counter runs on into the next loop,
    // which places the print and panel buttons directly after them.
    int at = 1;
    for (QWidget* w : {static_cast<QWidget*>(Epr), static_cast<QWidget*>(new QLabel("%", this)),
                       static_cast<QWidget*>(Bzalpr), static_cast<QWidget*>(Ewa),
                       static_cast<QWidget*>(new QLabel(offer ? "" : "PLN", this)),
                       static_cast<QWidget*>(Bzalkw)}) {
        if (auto* b = qobject_cast<QPushButton*>(w)) b->setAutoDefault(false);
        if (auto* e = qobject_cast<QLineEdit*>(w)) e->setMaximumWidth(70);
        ButtonBar->insertWidget(at++, w);
    }
    Bdru = new QPushButton("Drukuj", this);
    Bdru->setObjectName("Bdru");
    Bope = new QPushButton("Ukryj Operacje", this);
    Bope->setObjectName("Bope");
    for (auto* b : {Bdru, Bope}) {
        b->setAutoDefault(false);
        ButtonBar->insertWidget(at++, b);
    }

    // Builds one line of the operations panel. The code has to be one that OperationClick compares
    // with, since a code it does not know is ignored without a message.
    auto link = [](const char* code, const char* text) {
        return HtmlLink(code, QString::fromUtf8(text)) + "<br>";
    };
    QString ops = "<b> Operacje</b><br>";
    if (offer) {
        ops += link("FNOWA", "F5 - Nowa") + link("KLON", "Sklonuj") + link("FEDYT", "Zmień") +
               link("FUSUN", "Usuń") + link("DRUK", "Drukuj ( eMail, PDF )") +
               link("EXP", "Export (EXCEL, OpenOffice)") + "<br><b> Wystaw dokument</b><br>" +
               link("ZAM", "Zmień na Zamówienie") + link("FAK", "Wystaw (Faktura,   Paragon)") +
               link("ZAMZ", "Zamówienie do Dostawcy") + "<br><b>Zmień status na</b><br>" +
               link("STAT1", "W realizacji") + link("STATOK", "Zrealizowana") +
               link("STATNO", "Odrzucona");
    } else {
        ops += link("NOWE", "F5 - Nowe") + link("KLON", "Sklonuj") + link("FEDYT", "Zmień") +
               link("FUSUN", "Usuń") + link("ZAP", "Zapłata") + link("WYS", "Wysyłki") +
               link("NWYS", "Dodaj...") + link("DRUK", "Drukuj ( email, PDF )") +
               link("EXPXL", "Exportuj do Excela") + link("WYMPS", "Zamówienia ze sklepu") +
               link("ZTOW", "Zamówienia asortymentowo") + "<br><b> Wystaw ...</b><br>" +
               link("FAK", "Wystaw (Faktura,   Paragon)") +
               link("FAKW", "Jedna faktura do kilku zamówień") +
               link("ZAMZ", "Zamówienie do Dostawcy") + "<br><b>Zmień status</b><br>" +
               link("STAT1", "W realizacji") + link("STATOK", "Zrealizowane") +
               link("STATNO", "Odrzucone");
    }
    Aoper->setText(ops);
    Aoper->show();

    // Columns.
    const auto amount = [](const QVariant& v) { return FormatAmount(v); };
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    if (offer) {
        // Other code addresses these columns by position: the header click and the column marked
        // in LoadList use 1, 2, 3 and 6 for offers and 1, 2, 3, 5 and 10 for orders. Inserting a
        // column before one of them means changing both places. A column without a field computes
        // its text from the whole row.
        SetColumns({{.field = "Stan", .caption = "S", .width = 24, .text = StateMark},
                    {.field = "NrR", .caption = "Nr oferty", .width = 120},
                    {.field = "DWy", .caption = "Z dnia", .width = 80, .format = DateText},
                    {.caption = "Klient", .width = 220,
                     .text = [](const TSqlRow& r) { return (r.Str("Os") + " " + r.Str("Alias")).trimmed(); }},
                    {.field = "Wart", .caption = "Wartość", .width = 90, .align = right, .format = amount},
                    {.field = "Wal", .caption = "Wal", .width = 40},
                    {.field = "Fak", .caption = "Nr faktury", .width = 110},
                    {.field = "DFak", .caption = "z dnia", .width = 80, .format = DateText},
                    {.field = "Zam", .caption = "Zamówienie", .width = 100},
                    {.field = "UZ", .caption = "Wystawił", .width = 70},
                    {.field = "OW", .caption = "Akwizycja", .width = 70}});
    } else {
        SetColumns({{.field = "Stan", .caption = "S", .width = 24, .text = StateMark},
                    {.field = "NrR", .caption = "Nr zamówienia", .width = 110},
                    {.field = "DWy", .caption = "Z dnia", .width = 76, .format = DateText},
                    {.field = "Data", .caption = "Data realiz.", .width = 76, .format = DateText},
                    {.caption = "Dni", .width = 40, .align = right,
                     .text = [](const TSqlRow& r) {
                         // Shows the distance in days between today and the completion date
                         // without its sign, so five days ahead and five days past both show 5. A
                         // date that is not eight characters long or does not parse leaves the
                         // cell blank.
                         const QString d = r.Str("Data");
                         if (d.size() != 8) return QString();
                         const QDate t = QDate::fromString(d, "yyyyMMdd");
                         return t.isValid() ? QString::number(qAbs(QDate::currentDate().daysTo(t))) : QString();
                     }},
                    {.caption = "Klient  (Osoba, firma)", .width = 200,
                     .text = [](const TSqlRow& r) { return (r.Str("Os") + " " + r.Str("Alias")).trimmed(); }},
                    {.field = "Wart", .caption = "Wartość", .width = 86, .align = right, .format = amount},
                    {.field = "Zap", .caption = "Zaliczki", .width = 0},
                    {.field = "Wal", .caption = "Wal", .width = 36},
                    {.field = "NB", .caption = "NB", .width = 26},
                    {.field = "Defn", .caption = "Nr wysyłki", .width = 80},
                    {.field = "UZ", .caption = "Wystawił", .width = 64},
                    {.field = "OW", .caption = "Akwizycja", .width = 64},
                    {.field = "Fak", .caption = "Nr Faktury", .width = 96},
                    {.field = "DFak", .caption = "Data wyst.", .width = 76, .format = DateText},
                    {.field = "Ceg", .caption = "Obszar", .width = 60},
                    {.field = "Mias", .caption = "Miejscowość", .width = 90}});
    }

    // The machine's period choice, applied without loading.
    const int period = LMDIni().ReadInteger("PARAM", IniKey(), 5);
    applyingPeriod_ = true;
    CBok->setCurrentIndex(qBound(0, period, 6));
    QDate from, to;
    PeriodOfChoice(CBok->currentIndex(), QDate::currentDate(), &from, &to);
    DTod->setDate(from);
    DTdo->setDate(to);
    applyingPeriod_ = false;

    // Picking a period overwrites both dates and reloads once, after both are set, so the list is
    // not read with one old and one new date.
    connect(CBok, &QComboBox::activated, this, [this](int i) {
        QDate f, t;
        PeriodOfChoice(i, QDate::currentDate(), &f, &t);
        applyingPeriod_ = true;
        DTod->setDate(f);
        DTdo->setDate(t);
        applyingPeriod_ = false;
        Refresh();
    });
    connect(CBidx, &QComboBox::activated, this, [this] { Refresh(); });
    // The search moves to the first row of the list that begins with the text (the orders'
    // "Klient  " page lists the client's orders instead).
    SearchOnEnter = true;
    // Each change of the search text restarts this single-shot timer, so the search runs once,
    // SearchDelayMs after the last keystroke, and not for each letter.
    locateTimer_.setSingleShot(true);
    connect(&locateTimer_, &QTimer::timeout, this, [this] { LocateSearchText(); });
    connect(Esz, &QLineEdit::textChanged, this, [this] { locateTimer_.start(SearchDelayMs); });
    connect(TabC, &QTabBar::currentChanged, this, [this] { Refresh(); });
    // The date boxes have no connection of their own here, so dates changed by hand take effect
    // with this button or with the next reload from another control.
    connect(Bflt, &QPushButton::clicked, this, [this] { Refresh(); });
    connect(CBkl, &QComboBox::activated, this, [this] { Refresh(); });
    connect(CBuz, &QComboBox::activated, this, [this] { Refresh(); });
    connect(Bdru, &QPushButton::clicked, this, [this] { PrintCurrent(); });
    connect(Bope, &QPushButton::clicked, this, [this] {
        Aoper->setVisible(!Aoper->isVisible());
        Bope->setText(Aoper->isVisible() ? "Ukryj Operacje" : "Pokaż Operacje");
    });
    connect(Bzalpr, &QPushButton::clicked, this, [this] { IssueAdvanceInvoice("P"); });
    connect(Bzalkw, &QPushButton::clicked, this, [this] { IssueAdvanceInvoice("K"); });
    ReloadInPlace = true;
    connect(this, &TListWindow::CurrentRowMoved, this, [this] { LoadLines(); });
    // A reload can put another document on the same row without the row moving, so the details are
    // read again for replaced rows too.
    connect(this, &TListWindow::RowsReplaced, this, [this] { LoadLines(); });
    connect(PageC, &QTabWidget::currentChanged, this, [this] { LoadLines(); });
    // The code is the part of the link before the first colon; a link without a colon passes
    // whole.
    connect(HLB, &QLabel::linkActivated, this, [this](const QString& link) {
        OperationClick(link.section(':', 0, 0));
    });
    // A click on a header chooses the matching sort and search field. On orders, column 5 is
    // fourth in its list, so it selects index 3, the client. Columns outside the list do nothing.
    // The reload is called explicitly because setting the index from code does not send activated.
    connect(DBG->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) {
        const QList<int> cols = kind_ == OrderKind::Offer ? QList<int>{1, 2, 3, 6}
                                                          : QList<int>{1, 2, 3, 5, 10};
        const int i = int(cols.indexOf(c));
        if (i < 0) return;
        CBidx->setCurrentIndex(i);
        Esz->clear();
        Refresh();
    });
}

// Runs when the window is shown. The firm filter is emptied, and for orders also the agent, area,
// town and goods filters, while the period, the state tab, the sort choice and the chosen user are
// kept.
void TOrderListBase::FormShow() {
    // Forgets the index names found earlier, so WalksNumberOrder looks them up again at its next
    // need and notices an index created or dropped in the meantime.
    numberIndexRead_ = false;
    // The firm filter starts empty; the firms and towns are read when their lists drop down.
    CBkl->clear();
    CBkl->addItem(QString());
    firmsRead_ = false;
    if (kind_ == OrderKind::Order) {
        if (dane) {
            dane->FillDictionaryCombo(CBak, "AK", "--> Wszyscy", true);
            dane->FillDictionaryCombo(CBceg, "OB", "--> Wszystkie", true);
        }
        // Without dane, or when it supplied nothing, each box still needs its first item. Its
        // leading arrow makes Chosen treat it as no filter.
        for (auto* c : {CBak, CBceg})
            if (c->count() == 0) c->addItem(c == CBak ? "--> Wszyscy" : "--> Wszystkie");
        CBak->setCurrentIndex(0);
        CBceg->setCurrentIndex(0);
        CBm->clear();
        CBm->addItem("--> Wszystkie");
        townsRead_ = false;
        Etow->clear();
    }
    // Filling the user box again would lose the choice, so the text is kept and looked up
    // afterwards. If that user is no longer listed, findText gives -1 and the first item is taken.
    const QString user = CBuz->currentText();
    if (dane) dane->FillUserCombo(CBuz, {}, true);
    if (CBuz->count() == 0) CBuz->addItem(QString());
    CBuz->setCurrentIndex(qMax(0, CBuz->findText(user)));
    Refresh();
    DBG->setFocus();
}

// Reads the firms once per showing of the window, from the start date set at that moment; a later
// change of the period does not read them again. The flag is set before the query, so a failed
// read is not repeated at each opening of the list.
void TOrderListBase::FillFirms() {
    if (firmsRead_) return;
    firmsRead_ = true;
    // The text already typed is put back at the end, so opening the list does not change the
    // filter.
    const QString typed = CBkl->currentText();
    TDataSet ds;
    if (OpenQuery(ds, "SELECT DISTINCT Alias FROM " + Tab("zams") +
                          " WHERE Ro = ? AND Anul <> 'T' AND DWy >= ? ORDER BY Alias",
                  {Ro(), DTod->date().toString("yyyyMMdd")}))
        for (int n = 0; !ds.Eof() && n < 2000; ds.Next(), ++n)
            if (!ds.Str("Alias").isEmpty()) CBkl->addItem(ds.Str("Alias"));
    CBkl->setEditText(typed);
}

// Works like FillFirms and returns at once for offers, which have no towns box. New towns are
// appended after the existing first item, so the remembered index still points to the same entry.
void TOrderListBase::FillTowns() {
    if (townsRead_ || !CBm) return;
    townsRead_ = true;
    const int chosen = CBm->currentIndex();
    TDataSet m;
    if (OpenQuery(m, "SELECT DISTINCT Mias FROM " + Tab("zams") +
                         " WHERE Ro = 'z' AND Anul <> 'T' AND DWy >= ? ORDER BY Mias",
                  {DTod->date().toString("yyyyMMdd")}))
        for (int n = 0; !m.Eof() && n < 2000; m.Next(), ++n)
            if (!m.Str("Mias").isEmpty()) CBm->addItem(m.Str("Mias"));
    CBm->setCurrentIndex(std::max(0, chosen));
}

// Closing through done stores the period choice, which the constructor reads the next time. The
// two dates are not stored, so dates changed by hand are lost.
void TOrderListBase::done(int r) {
    LMDIni().WriteInteger("PARAM", IniKey(), CBok->currentIndex());
    TListWindow::done(r);
}

namespace {

// The filter chosen in the box: its text, or "" for none (empty or a "--> ..." item).
QString Chosen(const QComboBox* c) {
    // A missing box counts as no filter, so callers may pass a pointer that was never set. For
    // example, "--> Wszyscy" gives an empty text and a firm's alias gives itself.
    const QString t = c ? c->currentText().trimmed() : QString();
    return t.startsWith("-->") ? QString() : t;
}

// The condition of the state tab.
QString StateCondition(int tab) {
    // The first tab takes every state below 3, not just state 1. Each text begins with AND because
    // ListWhere appends it after its fixed first condition.
    switch (tab) {
    case 0: return " AND Stan < 3";
    case 1: return " AND Stan = 3";
    case 2: return " AND Stan = 4";
    default: return {};
    }
}

// Numbers beginning with the typed text read by their upper-case index and sorted, at most.
constexpr int kFewNumbers = 1000;

// The keys of the list's order for the search choice, ID last (ascending).
QList<TOrderKey> OrderKeys(bool offer, int idx) {
    if (offer) {
        switch (idx) {
        case 1: return {{"DWy", true}};
        case 2: return {{"Alias", false}};
        case 3: return {{"Fak", false}};
        default: return {{"Rej", false}, {"Rok", true}, {"Nr", true}};
        }
    }
    switch (idx) {
    case 1: return {{"DWy", true}, {"Nr", true}};
    case 2: return {{"Data", true}, {"Nr", true}};
    case 3: return {{"Os", false}, {"Alias", false}};
    case 4: return {{"Defn", false}};
    default: return {{"Rej", false}, {"Rok", true}, {"Nr", true}};
    }
}

// The SELECT with one more condition before its ORDER BY.
QString WithCondition(const QString& sql, const QString& cond) {
    const int at = int(sql.lastIndexOf(" ORDER BY "));
    return sql.left(at) + " AND " + cond + sql.mid(at);
}

// The kind's number order (the register, the year and the number newest first) with the columns
// of the state tabs, the period and the number search.
const QStringList kNumberOrderIndex{"Ro",  "Rej",  "Rok DESC", "Nr DESC", "ID",
                                    "Anul", "Stan", "DWy",      "NrR"};

}  // namespace

// Appends a value to p for each question mark in the order the marks appear in the text. A new
// condition has to add its text and its values at the same point, or every later value is bound to
// the wrong mark.
QString TOrderListBase::ListWhere(QVariantList& p) const {
    const bool offer = kind_ == OrderKind::Offer;
    QString sql = "Ro = ? AND Anul <> 'T'";
    p << Ro();
    sql += StateCondition(TabC->currentIndex());
    // Dates are stored as eight digits, year first, so comparing them as text is the same as
    // comparing them as dates. Both end days belong to the period.
    sql += " AND DWy >= ? AND DWy <= ?";
    p << DTod->date().toString("yyyyMMdd") << DTdo->date().toString("yyyyMMdd");
    const QString firm = Chosen(CBkl);
    if (!firm.isEmpty()) {
        sql += " AND Alias = ?";
        p << firm;
    }
    const QString user = Chosen(CBuz);
    if (!user.isEmpty()) {
        // For an offer the user may be its issuer or stand in OW, so the name is bound twice; for
        // an order only the issuer counts.
        sql += offer ? " AND (UZ = ? OR OW = ?)" : " AND UZ = ?";
        p << user;
        if (offer) p << user;
    }
    if (!offer) {
        const QString tow = Etow->text().trimmed();
        if (!tow.isEmpty()) {
            // Finds documents through their live lines. The code must match exactly unless the
            // user typed a percent sign: "AB1" finds only that code, "AB%" every code beginning
            // with AB. The name is always compared with a LIKE pattern, so there are two values to
            // bind.
            sql += " AND ID IN (SELECT IDf FROM " + Tab("zamsy") + " WHERE Anul <> 'T' AND (" +
                   (tow.contains('%') ? QString("Kod LIKE ?") : QString("Kod = ?")) + " OR Nazw LIKE ?))";
            p << (tow.contains('%') ? tow : tow) << LikePattern(tow);
        }
        if (!Chosen(CBak).isEmpty()) {
            sql += " AND OW = ?";
            p << Chosen(CBak);
        }
        if (!Chosen(CBceg).isEmpty()) {
            // The area is taken from the client's record, not from the document, so changing a
            // client's area also changes which of its older orders are found.
            sql += " AND Alias IN (SELECT Alias FROM " + Tab("klienci") + " WHERE Ceg = ? AND Anul <> 'T')";
            p << Chosen(CBceg);
        }
        if (!Chosen(CBm).isEmpty()) {
            sql += " AND Mias = ?";
            p << Chosen(CBm);
        }
    }
    // Only on the orders' client page does the search text narrow the list. On the other pages it
    // leaves the rows alone, and LocateSearchText moves to a match among them.
    const QString text = SearchText().trimmed();
    if (!text.isEmpty() && ClientPageFilters())
        sql += " AND (" + StartsWithCI("Os", text, p) + " OR " + StartsWithCI("Alias", text, p) + ")";
    return sql;
}

// The final ID makes the order complete: two documents with equal dates or names still have a
// fixed sequence, which reading by pages and counting the rows before a document both rely on. An
// index outside the list falls back to the number order.
QString TOrderListBase::ListQuery(QVariantList& p) const {
    const bool offer = kind_ == OrderKind::Offer;
    const QString sql = "SELECT * FROM " + Tab("zams") + " WHERE " + ListWhere(p);
    static const QStringList offerOrder{" ORDER BY Rej, Rok DESC, Nr DESC, ID",
                                        " ORDER BY DWy DESC, ID", " ORDER BY Alias, ID",
                                        " ORDER BY Fak, ID"};
    static const QStringList orderOrder{" ORDER BY Rej, Rok DESC, Nr DESC, ID",
                                        " ORDER BY DWy DESC, Nr DESC, ID",
                                        " ORDER BY Data DESC, Nr DESC, ID", " ORDER BY Os, Alias, ID",
                                        " ORDER BY Defn, ID"};
    return sql + (offer ? offerOrder : orderOrder).value(CBidx->currentIndex(), offerOrder[0]);
}

// On SQLite the engine would read a long period's orders in the number order (the register, then
// the year and the number newest first) from the date's index and sort them all for each page (a
// year of a busy firm's orders: tens of thousands of rows). Without other filters over a period
// longer than a month the list is read down the kind's number order index instead, which holds
// the order and the columns of the state tabs and the period: a page reads its rows in order and
// stops at its end, and a far row's place is counted in the index from the list's kept positions.
// A filter (a firm, an issuer, goods, ...) or a short period leaves few rows to sort: the list is
// read as the server engines always read it. The same rows in the same order either way. The
// offers, fewer than the orders they share the table with, are sorted from the date's index.
bool TOrderListBase::WalksNumberOrder() {
    if (kind_ != OrderKind::Order || DialectOfTag(Model->Tag) != SqlDialect::SQLite ||
        CBidx->currentIndex() != 0)
        return false;
    // The difference excludes the first day: 1 January to 1 February is 31 and stays with the
    // ordinary query, while 2 February gives 32 and goes on to the next tests.
    if (DTod->date().daysTo(DTdo->date()) <= 31) return false;
    // The state tab is missing from this test on purpose of the index: it contains Stan, so
    // choosing a tab does not prevent the walk.
    if (!(Chosen(CBkl).isEmpty() && Chosen(CBuz).isEmpty() && Etow->text().trimmed().isEmpty() &&
          Chosen(CBak).isEmpty() && Chosen(CBceg).isEmpty() && Chosen(CBm).isEmpty()))
        return false;
    // The names are looked up once per showing of the window, since this method runs for each
    // load. An empty name means there is no such index, and the list is then read the ordinary
    // way.
    if (!numberIndexRead_) {
        numberIndex_ = LiveIndexName("zams", kNumberOrderIndex, Model->Tag);
        upperNumberIndex_ = LiveIndexName("zams", {"UPPER(NrR)"}, Model->Tag);
        numberIndexRead_ = true;
    }
    return !numberIndex_.isEmpty();
}

// Call this only after WalksNumberOrder has answered true. SQLite rejects a statement whose
// INDEXED BY names an index that does not exist, so an empty numberIndex_ would make the query
// fail.
TIndexedOrder TOrderListBase::NumberOrder() const {
    TIndexedOrder o;
    o.from = Tab("zams") + " INDEXED BY " + numberIndex_;
    o.where = ListWhere(o.params);
    o.keys = OrderKeys(false, 0);
    o.tag = Model->Tag;
    return o;
}

// Keeps the decision in walking_, because LocateFar later has to count and seek in the same way as
// the loaded list was read. Asking again there could give another answer if a filter box had
// changed without a reload.
QString TOrderListBase::PageQuery(QVariantList& p) {
    walking_ = WalksNumberOrder();
    if (!walking_) return ListQuery(p);
    const TIndexedOrder o = NumberOrder();
    p << o.params;
    return "SELECT * FROM " + o.from + " WHERE " + o.where + o.OrderBy();
}

void TOrderListBase::LoadList() {
    BusyCursorOn();
    QVariantList p;
    const QString sql = PageQuery(p);
    Model->SetQuery(sql, p);
    // Marks the column that belongs to the chosen sort; the lists hold column positions in the
    // order of the entries of CBidx.
    Model->SetMarkedColumn(kind_ == OrderKind::Offer
                               ? QList<int>{1, 2, 3, 6}.value(CBidx->currentIndex(), 1)
                               : QList<int>{1, 2, 3, 5, 10}.value(CBidx->currentIndex(), 1));
    BusyCursorOff();
    auto show = [this](qint64 n) {
        const QString count = TSqlRowModel::CountText(n);
        const bool offer = kind_ == OrderKind::Offer;
        setWindowTitle((offer ? "Oferty [" : "Zamówienia [") + count + "]");
        Lh->setText(QString("<b>") + (offer ? "Oferty dla odbiorców" : "Zamówienia od odbiorców") +
                    "</b> <font color=\"#FF8040\">(" + count + ")</font>");
    };
    // The captions show zero at once, so the count of the previous filter does not stay visible.
    // The real number follows through the same function after painting, limited by
    // CaptionCountCap.
    show(0);
    Model->CountAfterPaint(show, CaptionCountCap);
}

bool TOrderListBase::ClientPageFilters() const {
    return kind_ == OrderKind::Order && CBidx->currentIndex() == 3;
}

// The client page of the orders has an empty name here because it filters instead of locating; an
// empty result makes LocateSearchText stop.
QString TOrderListBase::SearchField() const {
    const int idx = CBidx->currentIndex();
    return kind_ == OrderKind::Offer ? QStringList{"NrR", "DWy", "Alias", "Fak"}.value(idx)
                                     : QStringList{"NrR", "DWy", "Data", "", "Defn"}.value(idx);
}

// Looks among the rows already loaded first and asks the database only after that. When nothing
// matches, the current row stays where it is.
void TOrderListBase::LocateSearchText() {
    // A call that did not come from the timer, such as one started by Enter, would otherwise be
    // followed by a second search when the timer ran out.
    locateTimer_.stop();
    if (ClientPageFilters()) return Refresh();
    const QString text = SearchText().trimmed();
    if (Model->Sql().isEmpty()) Refresh();
    if (text.isEmpty()) {
        if (Model->rowCount() > 0) SelectRow(0);
        return;
    }
    const QString field = SearchField();
    if (field.isEmpty()) return;
    int r = Model->Locate(field, text, Model->rowCount());
    // With the whole list loaded, a failed search is final. Only when rows remain unread is the
    // far search worth its queries.
    if (r < 0 && !Model->AtEnd()) r = LocateFar(field, text);
    if (r >= 0) SelectRow(r);
}

// Returns the row of the first match beyond the loaded rows, or -1 when there is none or a query
// fails. It finds the match, counts the rows before it, and has the model show the page that
// starts there.
int TOrderListBase::LocateFar(const QString& field, const QString& text) {
    // The first match in the list's order, then the number of rows before it, and the page from
    // it on read by a seek on the order.
    QVariantList params;
    const QString sql = ListQuery(params);
    // A copy, because the search condition adds its own value while the count and the page below
    // need the list's values alone.
    QVariantList firstParams = params;
    const QString starts = StartsWithCI(field, text, firstParams, Model->Tag);
    // The eight characters replaced are "SELECT *", so this depends on how ListQuery begins its
    // text; the count further down cuts the same eight.
    QString first = WithCondition(sql, starts).replace(0, 8, "SELECT TOP 1 * ");
    if (walking_ && field == "NrR" && !upperNumberIndex_.isEmpty()) {
        // Read down the number order: a few numbers beginning with the text (counted in their
        // upper-case index alone) are read by that index and sorted; many are sought down the
        // number order's index, which holds the number, from the top of the list.
        QVariantList p;
        const QString range = StartsWithCI(field, text, p, Model->Tag);
        // Counting stops at 1001, which is enough to tell whether there are more than 1000. A text
        // with 40 matches gives 40 and uses the upper-case index; one with 30000 gives 1001 and
        // uses the number order. A failed count also uses the number order.
        p << kFewNumbers + 1;
        const QVariant many = QueryValue("SELECT COUNT(*) FROM (SELECT 1 FROM " + Tab("zams") +
                                             " INDEXED BY " + upperNumberIndex_ + " WHERE " +
                                             range + " LIMIT ?) c",
                                         p, Model->Tag);
        const QString hint = many.isValid() && many.toInt() <= kFewNumbers ? upperNumberIndex_
                                                                           : numberIndex_;
        const QString table = Tab("zams") + " WHERE";
        // Replaces just the first place where the table stands before WHERE, which is the list's
        // own FROM.
        first.replace(first.indexOf(table), table.size(),
                      Tab("zams") + " INDEXED BY " + hint + " WHERE");
    }
    TDataSet ds(Model->Tag);
    if (!OpenQuery(ds, first, firstParams) || ds.Eof()) return -1;
    const QList<TOrderKey> keys = OrderKeys(kind_ == OrderKind::Offer, CBidx->currentIndex());
    QVariantList values;
    // The found row's key values, with its ID, mark its place in the list; both the count and the
    // page are built from them.
    for (const TOrderKey& k : keys) values << ds.Field(k.column);
    const QString id = ds.Str("ID");
    ds.Close();
    // The number of rows before it and the rows from (or after) a row on: read down the number
    // order's index, counted from the list's kept positions and read by the index's ranges;
    // otherwise by the list's statement with a seek condition.
    qint64 n = -1;
    std::function<QString(const QVariantList&, const QString&, TSeek, QVariantList&)> rowsFrom;
    if (walking_) {
        const TIndexedOrder o = NumberOrder();
        n = positions_.RowsBefore(o, values, id);
        rowsFrom = [o](const QVariantList& v, const QString& rowId, TSeek seek, QVariantList& p) {
            return o.RowsFrom("*", v, rowId, seek, p);
        };
    } else {
        QVariantList countParams = params;
        const QString before = SeekCondition(keys, values, id, TSeek::Before, &countParams);
        QString count = WithCondition(sql, before);
        // Swaps the column list for a count and cuts off the ORDER BY, which a count does not
        // need. The text between, with the added condition, stays as it was.
        count = "SELECT COUNT(*)" + count.mid(8, count.lastIndexOf(" ORDER BY ") - 8);
        const QVariant counted = QueryValue(count, countParams, Model->Tag);
        // A failed count leaves n at -1, so the method gives up below instead of showing a wrong
        // position.
        if (counted.isValid()) n = counted.toLongLong();
        // Captures copies, because the model keeps this function for later pages, long after the
        // local variables are gone.
        rowsFrom = [sql, params, keys](const QVariantList& v, const QString& rowId, TSeek seek,
                                       QVariantList& p) {
            QVariantList condParams;
            const QString cond = SeekCondition(keys, v, rowId, seek, &condParams);
            // The list's own values come first, since WithCondition puts the seek condition after
            // them.
            p << params << condParams;
            return WithCondition(sql, cond);
        };
    }
    if (n < 0) return -1;
    QVariantList pageParams;
    const QString from = rowsFrom(values, id, TSeek::From, pageParams);
    // Rows are numbered from zero, so with 5000 documents before the match it belongs on row 5000.
    const int row = Model->ShowPosition(n, from, pageParams);
    // Lets the model read on from its last row by that row's keys and ID.
    Model->RowsAfter = [keys, rowsFrom](const TSqlRow& last, QVariantList& p) {
        QVariantList v;
        for (const TOrderKey& k : keys) v << last.Value(k.column);
        return rowsFrom(v, last.Str("ID"), TSeek::After, p);
    };
    // The data may have changed between the count and the read, so the row is accepted only if it
    // holds the expected document; otherwise the document is looked up by its ID among the loaded
    // rows.
    return row >= 0 && Model->Id(row) == id ? row : Model->RowOfId(id, Model->rowCount());
}

// Callers put an ID in CurrentID, reload, then call this to return to the document. It does
// nothing when that ID is empty.
void TOrderListBase::LocateCurrent() {
    if (!CurrentID.isEmpty()) SelectId(CurrentID, 2000);
}

// Reads the header from the database and not from the grid, so operations work with current
// values. It answers false both for no current row and for a failed read, and h may be used only
// after true.
bool TOrderListBase::CurrentHeader(TOrderHeader& h) {
    const QString id = CurrentId();
    if (id.isEmpty()) return false;
    return LoadOrderHeader(id, h);
}

void TOrderListBase::LoadLines() {
    // The order's lines, or with the invoices' tab shown its invoices, the other grid empty.
    QList<QStringList> lines, invoices;
    // The guard fills the grids at every way out of the method, so an early return with empty
    // lists clears what the previous document left. It is declared after the two lists it refers
    // to, so it runs before they are destroyed.
    const auto show = qScopeGuard([&] {
        ShowGridRows(DBGs, lines,
                     kind_ == OrderKind::Offer ? QList<int>{2, 4, 5, 6} : QList<int>{2, 4, 5, 6, 7});
        if (LVf) ShowGridRows(LVf, invoices, {2});
    });
    // The details label is given its text only when it differs (a label keeps a text equal to
    // the one it shows): a new rich text is laid out anew and lays the window out again.
    const QString id = CurrentId();
    TOrderHeader h;
    if (id.isEmpty() || !LoadOrderHeader(id, h)) {
        HLB->setText(QString());
        return;
    }
    if (kind_ == OrderKind::Offer)
        HLB->setText((h.Mail.isEmpty() ? QString() : HtmlLink("MAIL", h.Mail)) + "<br><b>" + HtmlText(h.T1) + "</b><br>" +
                     HtmlText(h.Os) + "<br><b>Fakt. Zalicz. " + HtmlText(FormatAmount(h.Wartr)) +
                     "</b><br>Rabat " + FormatAmount(h.PrRab) + " %<br><font color=\"#000099\">" +
                     HtmlText(h.Notk) + "</font><br>" + HtmlText(h.Wal));
    else
        HLB->setText("<b> Notatka</b><br>" + HtmlText(h.Notk).replace("\n", "<br>"));
    // Invoices are linked by the order's number in RejZS, not by its ID. They are read only while
    // their tab is shown; changing the tab calls this method again.
    if (LVf && PageC->currentIndex() == 1) {
        TDataSet f;
        if (OpenQuery(f, "SELECT NrR, DWy, Wart FROM " + Tab("faktury") +
                             " WHERE RejZS = ? AND Anul <> 'T' ORDER BY DWy, NrR", {h.NrR}))
            for (; !f.Eof(); f.Next())
                invoices << QStringList{f.Str("NrR"), StoredDateToText(f.Str("DWy"), "."),
                                        FormatAmount(f.Float("Wart"))};
        return;
    }
    QList<TOrderLine> read;
    if (!LoadOrderLines(id, read)) return;
    for (const TOrderLine& l : read) {
        QStringList row{l.Kod, l.Nazw, FormatQuantity(l.il), l.JM, FormatAmount(l.CN),
                        FormatAmount(l.CB)};
        // Quantity is rounded to three places and the gross price to two before they are
        // multiplied: 2.5 pieces at 19.99 give 49.975, which is then formatted as an amount.
        if (kind_ == OrderKind::Order) row << FormatAmount(RoundTo(3, l.il) * RoundTo(2, l.CB));
        lines << (row << FormatAmount(l.PrRab) << l.NVat);
    }
}

// Single entry point for the codes of the operations panel and the links of the details label.
// Some actions have a different code in each window, such as FNOWA and NOWE, and meet in the same
// method here.
void TOrderListBase::OperationClick(const QString& code) {
    if (code == "FNOWA" || code == "NOWE") NewDocument();
    else if (code == "FEDYT") EditDocument();
    else if (code == "KLON") CloneDocument();
    else if (code == "FUSUN") DeleteDocument();
    else if (code == "DRUK") PrintCurrent();
    else if (code == "EXP" || code == "EXPXL") ExportList();
    else if (code == "ZAP") TogglePayment();
    else if (code == "ZAM") MakeOrder();
    else if (code == "FAK") IssueSalesDocument();
    else if (code == "FAKW") IssueFromSeveral();
    else if (code == "ZAMZ") MakeSupplierOrder();
    else if (code == "STAT1") SetState(1);
    else if (code == "STATOK") SetState(3);
    else if (code == "STATNO") SetState(4);
    else if (code == "WYS" || code == "ZTOW") {
        const QString form = code == "WYS" ? "TFWys" : "TFzamsT";
        // Forms are found by their registered name; one that is not registered ends in a notice
        // instead of a null pointer being used.
        QDialog* d = IsFormRegistered(form) ? EnsureForm(form) : nullptr;
        if (!d) return ShowNotice(NotAvailableText(form));
        ShowModal(d);
        // Creating or deleting a shipment changes the shipment number held by the orders, which
        // this list shows, so it is read again. The other form is closed without a reload.
        if (code == "WYS") Refresh();
    } else if (code == "NWYS") {
        QDialog* d = IsFormRegistered("TFwybOZ") ? EnsureForm("TFwybOZ") : nullptr;
        if (!d) return ShowNotice(NotAvailableText("TFwybOZ"));
        SetField(d, "DocKind", "zw");
        SetField(d, "ClientAlias", "");
        ShowModal(d);
    } else if (code == "WYMPS") {
        QDialog* d = IsFormRegistered("TFPSSklep") ? EnsureForm("TFPSSklep") : nullptr;
        // A missing form and a LoadShopOrders call that answers false end in the same notice, and
        // the list is reloaded only after success.
        if (!d || !CallMethod(d, "LoadShopOrders")) return ShowNotice(NotAvailableText("TFPSSklep"));
        Refresh();
    } else if (code == "MAIL") {
        TOrderHeader h;
        if (CurrentHeader(h) && !h.Mail.isEmpty()) LStart("mailto:" + h.Mail);
    }
}

// The ID serves only as a test that there is a row; the document opened is the list's current one.
void TOrderListBase::DefaultAction(const QString& id) {
    if (!id.isEmpty()) EditDocument();
}

void TOrderListBase::NewDocument() {
    QDialog* ed = IsFormRegistered(EditorClass()) ? EnsureForm(EditorClass()) : nullptr;
    if (!ed) return ShowNotice(NotAvailableText(EditorClass()));
    // The mode and the empty DocID have to be set before the editor is shown. After it closes,
    // DocID is read back, so the list can move to the document the editor worked on.
    SetField(ed, "OpenMode", "N");
    SetField(ed, "DocID", "");
    if (kind_ == OrderKind::Offer) CallMethod(ed, "LoadDictionaries");
    ShowModal(ed);
    CurrentID = Field(ed, "DocID").toString();
    Refresh();
    LocateCurrent();
}

void TOrderListBase::EditDocument() {
    const QString id = CurrentId();
    if (id.isEmpty()) return;
    QDialog* ed = IsFormRegistered(EditorClass()) ? EnsureForm(EditorClass()) : nullptr;
    if (!ed) return ShowNotice(NotAvailableText(EditorClass()));
    CurrentID = id;
    SetField(ed, "OpenMode", "E");
    SetField(ed, "DocID", id);
    ShowModal(ed);
    // The editor's result is not tested, so the list is read again even after a cancelled edit.
    Refresh();
    LocateCurrent();
}

// Takes 1, 3 or 4 from the panel. A change can move the document out of the chosen state tab: an
// order set to 3 leaves the first tab, and then there is no row for LocateCurrent to return to.
void TOrderListBase::SetState(int state) {
    TOrderHeader h;
    if (!CurrentHeader(h)) return;
    if (!HasRight(RightS3)) return;
    CurrentID = h.ID;
    QString q;
    if (kind_ == OrderKind::Offer) q = "Zmienić status oferty " + h.NrR + " ?";
    else if (state == 1) q = "Zmienić status na W REALIZACJI ?";
    else if (state == 3) q = "Zmienić status na ZREALIZOWANE ?";
    else q = "Zmienić status na ODRZUCONE ?";
    if (AskYesNoDefaultNo(q) != mrYes) return;
    if (!SetOrderDocumentState(h.ID, state)) return ShowNotice(LastExecError);
    Refresh();
    LocateCurrent();
}

void TOrderListBase::DeleteDocument() {
    TOrderHeader h;
    if (!CurrentHeader(h)) return;
    if (!HasRight(RightS3)) return;
    const bool offer = kind_ == OrderKind::Offer;
    if (AskYesNoDefaultNo(offer ? "Usunąć ofertę " + h.NrR + " ?" : "Usunąć " + h.NrR + " z rejestru ?") !=
        mrYes)
        return;
    // The journal entry is written before the deletion and does not wait for its result. The
    // number comes from the header read above.
    if (dane) dane->WriteJournal(h.ID, offer ? "OFE" : "ZAS", "U", h.NrR);
    if (!DeleteOrderDocument(h.ID)) ShowNotice(LastExecError);
    Refresh();
}

void TOrderListBase::CloneDocument() {
    TOrderHeader h;
    if (!CurrentHeader(h)) return;
    if (!HasRight(RightS3)) return;
    const bool offer = kind_ == OrderKind::Offer;
    if (AskYesNoDefaultNo((offer ? "Klonować ofertę " : "Klonować zamówienie ") + h.NrR + " ?") != mrYes)
        return;
    QString error;
    const QString id = CloneOrderDocument(kind_, h.ID, &error);
    if (id.isEmpty()) return ShowNotice(error.isEmpty() ? "Nie sklonowano dokumentu" : error);
    // Pointing CurrentID at the copy makes the list move to the new document instead of the
    // source. A failed clone returns earlier and leaves the list as it was.
    CurrentID = id;
    Refresh();
    LocateCurrent();
}

void TOrderListBase::PrintCurrent() {
    const QString id = CurrentId();
    if (id.isEmpty()) return;
    if (kind_ == OrderKind::Offer) PrintOffer(id);
    else PrintCustomerOrder(id);
}

void TOrderListBase::ExportList() { ExportDbGridToExcel(DBG, ExportFileName); }

void TOrderListBase::TogglePayment() {
    const QString id = CurrentId();
    if (id.isEmpty()) return;
    if (!HasRight(RightS3)) return;
    double zap = 0;
    switch (ToggleOrderPayment(id, &zap)) {
    case PaymentToggle::Paid:
    case PaymentToggle::Unpaid:
        ShowNotice("Zmieniono płatność");
        Refresh();
        break;
    // zap receives the sum already paid for this message. An order worth 250 with 100 paid is
    // neither settled nor cleared, so no reload is needed.
    case PaymentToggle::PartlyPaid:
        ShowNotice("Zamówienie jest opłacone częściowo (" + FormatAmount(zap) +
                   "): płatności nie zmieniono");
        break;
    case PaymentToggle::Failed: ShowNotice(LastExecError); break;
    }
}

void TOrderListBase::MakeOrder() {
    TOrderHeader h;
    if (!CurrentHeader(h)) return;
    // An offer that already led to an order needs two confirmations, this one and the general one
    // below.
    if (!h.Zam.isEmpty() &&
        AskYesNoDefaultNo("Z oferty wystawiono już zamówienie, wystawić ponownie ?") != mrYes)
        return;
    if (AskYesNoDefaultNo("Wystawić zamówienie z oferty " + h.NrR + " ?") != mrYes) return;
    QDialog* ed = IsFormRegistered("TFzamsAdd") ? EnsureForm("TFzamsAdd") : nullptr;
    if (!ed) return ShowNotice(NotAvailableText("TFzamsAdd"));
    SetField(ed, "OpenMode", "OF");
    SetField(ed, "SourceID", h.ID);
    CurrentID = h.ID;
    // This method does not change the offer's state itself; it only reports it once the order
    // editor was accepted, and the reload shows it.
    if (ShowModal(ed) == QDialog::Accepted) {
        ShowNotice("Ofercie zmieniono status na ZREALIZOWANA");
        Refresh();
        LocateCurrent();
    }
}

void TOrderListBase::IssueSalesDocument() {
    TOrderHeader h;
    if (!CurrentHeader(h)) return;
    const bool offer = kind_ == OrderKind::Offer;
    CurrentID = h.ID;
    if (!h.Fak.isEmpty() &&
        AskYesNoDefaultNo(offer ? "Do oferty była już wystawiona faktura, czy wystawić ponownie ?"
                                : "Na to zamówienie była już wystawiona faktura, czy wystawić ponownie ?") !=
            mrYes)
        return;
    // For orders, any state other than 1 needs this extra consent; offers are not asked.
    if (!offer && h.Stan != 1 &&
        AskYesNoDefaultNo("To zamówienie jest już zamknięte. Czy wystawić fakturę ?") != mrYes)
        return;
    if (IssueSalesDocumentFromSource(offer ? "OF" : "ZAMS", h.ID)) Refresh();
    LocateCurrent();
}

// "P" takes the percentage box, any other value the amount box. The one not used stays 0 and is
// still handed to the editor, so a value from an earlier call cannot remain there.
void TOrderListBase::IssueAdvanceInvoice(const QString& by) {
    TOrderHeader h;
    if (!CurrentHeader(h)) return;
    const bool offer = kind_ == OrderKind::Offer;
    if (offer) CurrentID = h.ID;
    if (!h.Fak.isEmpty() &&
        AskYesNoDefaultNo(offer ? "Do oferty była już wystawiona faktura, czy wystawić ponownie ?"
                                : "Do zamówienia była już wystawiona faktura, czy wystawić ponownie ?") !=
            mrYes)
        return;
    double percent = 0, amount = 0;
    if (by == "P") {
        percent = VariantRound2(Epr->text());
        if (percent <= 0) return ShowNotice("Nie podano procentu zaliczki");
    } else {
        amount = VariantRound2(Ewa->text());
        if (amount <= 0) return ShowNotice("Nie podano wartości zaliczki");
        // Only an amount above the document's rounded value asks again: with a value of 1000.00,
        // 1000 passes and 1200 needs a confirmation.
        if (amount > RoundTo(2, h.Wart) &&
            AskYesNoDefaultNo("Podano za dużą wartość zaliczki, czy napewno wystawić ?") != mrYes)
            return;
    }
    QDialog* ed = IsFormRegistered("TFfaktAddL") ? EnsureForm("TFfaktAddL") : nullptr;
    if (!ed) return ShowNotice(NotAvailableText("TFfaktAddL"));
    SetField(ed, "OpenMode", offer ? "OF" : "ZAMS");
    SetField(ed, "DocKind", "VZA");
    SetField(ed, "SourceID", h.ID);
    SetField(ed, "SourceNrR", h.NrR);
    SetField(ed, "ClientID", h.IDk);
    if (!offer) SetField(ed, "PriceBasis", "B");
    SetField(ed, "AdvancePercent", percent);
    SetField(ed, "AdvanceAmount", amount);
    ShowModal(ed);
    Refresh();
    if (offer) LocateCurrent();
}

void TOrderListBase::MakeSupplierOrder() {
    TOrderHeader h;
    if (!CurrentHeader(h)) return;
    QDialog* ch = IsFormRegistered("TFwybOZ") ? EnsureForm("TFwybOZ") : nullptr;
    if (!ch) return ShowNotice(NotAvailableText("TFwybOZ"));
    // The picker gets the kind and the client's alias, and answers through its SelectedIDs field.
    // An accepted picker with nothing selected opens no editor.
    SetField(ch, "DocKind", Ro());
    SetField(ch, "ClientAlias", h.Alias);
    if (ShowModal(ch) == QDialog::Accepted && !Field(ch, "SelectedIDs").toString().isEmpty()) {
        QDialog* ed = IsFormRegistered("TFZamzAdd") ? EnsureForm("TFZamzAdd") : nullptr;
        if (!ed) {
            ShowNotice(NotAvailableText("TFZamzAdd"));
        } else {
            SetField(ed, "OpenMode", "ZAMS");
            SetField(ed, "OrderKind", "ZAZ");
            // The selection is passed on in the picker's own text form, without being split and
            // joined again.
            SetField(ed, "SourceIDList", Field(ch, "SelectedIDs"));
            ShowModal(ed);
        }
    }
    Refresh();
}

void TOrderListBase::IssueFromSeveral() {
    TOrderHeader h;
    if (!CurrentHeader(h)) return;
    QDialog* ch = IsFormRegistered("TFwybOZ") ? EnsureForm("TFwybOZ") : nullptr;
    if (!ch) return ShowNotice(NotAvailableText("TFwybOZ"));
    SetField(ch, "DocKind", Ro());
    SetField(ch, "ClientAlias", h.Alias);
    if (ShowModal(ch) != QDialog::Accepted) return;
    // Here the list is split, because the function called next treats a single document
    // differently from several.
    const QStringList ids = SplitIdList(Field(ch, "SelectedIDs").toString());
    if (ids.isEmpty()) return;
    if (IssueSalesDocumentFromSources(kind_ == OrderKind::Offer ? "OF" : "ZAMS", ids)) Refresh();
}

// Issues one sales document for several sources and answers true only when the editor was
// accepted. The client, the number and the price basis come from the first source alone, so the
// caller should pass documents of one client, as the picker does by its alias.
bool IssueSalesDocumentFromSources(const QString& sourceKind, const QStringList& ids) {
    if (ids.isEmpty()) return false;
    if (ids.size() == 1) return IssueSalesDocumentFromSource(sourceKind, ids.first());
    TOrderHeader h;
    if (!LoadOrderHeader(ids.first(), h)) return false;
    auto* options = EnsureForm<TFwybWysFa>();
    if (!options) return false;
    options->SourceKind = sourceKind;
    options->SourceID = h.ID;
    options->SourceNrR = h.NrR;
    options->ClientID = h.IDk;
    options->ClientAlias = h.Alias;
    options->PriceBasis = h.NB;
    if (ShowModal(options) != QDialog::Accepted || options->ChosenKind.isEmpty()) return false;
    // An advance invoice needs a percentage or an amount, which this path does not ask for, so the
    // user is sent to the boxes under the list.
    if (options->ChosenKind == "VZA") {
        ShowNotice("Aby wystawić Fakturę zaliczkową należy skorzystać z funkcji Faktura zaliczkowa "
                   "znajdującej się poniżej");
        return false;
    }
    QDialog* editor = IsFormRegistered("TFfaktAddL") ? EnsureForm("TFfaktAddL") : nullptr;
    if (!editor) {
        ShowNotice(NotAvailableText("TFfaktAddL"));
        return false;
    }
    SetField(editor, "OpenMode", sourceKind);
    SetField(editor, "DocKind", options->ChosenKind);
    SetField(editor, "SourceID", h.ID);
    SetField(editor, "SourceNrR", h.NrR);
    SetField(editor, "ClientID", h.IDk);
    // For the IDs 5 and 7 the text is "<ID>5</ID><ID>7</ID>". SourceID still names only the first
    // of them.
    SetField(editor, "SourceIDList", JoinIdList(ids));
    // The same form also serves IssueAdvanceInvoice, so both values are set to zero to keep an
    // earlier advance out of this document.
    SetField(editor, "AdvancePercent", 0.0);
    SetField(editor, "AdvanceAmount", 0.0);
    return ShowModal(editor) == QDialog::Accepted;
}

// Adds only the kind, the names and the action code; all behaviour lies in the base class, which
// branches on the kind.
TFOferty::TFOferty(QWidget* parent) : TOrderListBase(OrderKind::Offer, parent) {
    setObjectName("TFOferty");
    setWindowTitle("Oferty");
    ActionKind = "OF";
}

// The orders counterpart, equally thin: a difference between the two windows belongs in the base
// class, under a test of kind_.
TFzams::TFzams(QWidget* parent) : TOrderListBase(OrderKind::Order, parent) {
    setObjectName("TFzams");
    setWindowTitle("Zamowienia od odbiorców");
    ActionKind = "ZS";
}

}  // namespace trovela
