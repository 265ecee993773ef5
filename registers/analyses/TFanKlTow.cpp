/*
 * Shows two linked levels of data: a list of clients with their totals, and for the current client
 * its goods lines and twelve monthly amounts. Filter() reads the controls into one structure,
 * BpokClick queries the clients with it, and CBiChange sorts and redraws them. Selecting a row
 * makes LoadClientDetail query again for that client. A grid row number is used directly as an
 * index into Clients, so the list must be redrawn after each change of its order. While muted_ is
 * set, a moving selection starts no detail query.
 */
#include "registers/analyses/TFanKlTow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/Dates.h"
#include "core/Globals.h"
#include "core/Values.h"
#include "core/forms/NamedWidgets.h"
#include "shell/Tdane.h"

namespace trovela {

using namespace named;

TFanKlTow::TFanKlTow(bool purchases, QWidget* parent)
    : TAnalysisWindow("Analizy",
                      purchases ? " Zakupy według Klientów i Asortymentu"
                                : " Sprzedaż według Klientów i Asortymentu",
                      parent),
      purchases_(purchases) {
    setObjectName("TFanKlTow");
    PanF->setTitle(" Filtrowanie...");
    CBgk = AddFilter("Grupa Kli.", Named(new QComboBox(this), "CBgk"));
    CBak = AddFilter("Akwizytor", Named(new QComboBox(this), "CBak"));
    if (dane) {
        dane->FillDictionaryCombo(CBgk, "GK");
        dane->FillDictionaryCombo(CBak, "AK");
    }
    CBgk->insertItem(0, "-->Wszystkie");
    CBak->insertItem(0, "-->Wszyscy");
    CBgk->setCurrentIndex(0);
    CBak->setCurrentIndex(0);
    // Purchases have no agent filter: the combo is hidden here and Filter() ignores it as well.
    CBak->setVisible(!purchases);
    CBNB = AddFilter("W cenie", Named(new QComboBox(this), "CBNB"));
    CBNB->addItems({"netto", "brutto"});
    CBNB->setItemData(0, QColor(0xCC, 0xFF, 0xCC), Qt::BackgroundRole);
    CBNB->setItemData(1, QColor(0xCC, 0xCC, 0xFF), Qt::BackgroundRole);
    // The starting price basis follows the global setting: "N" gives net, anything else gross.
    CBNB->setCurrentIndex(SalePriceBasis == "N" ? 0 : 1);
    DTod = AddFilter("Od", NewDate("DTod"));
    DTdo = AddFilter("Do", NewDate("DTdo"));
    DTod->setDate(FirstDayOfYear(QDate::currentDate()));
    DTdo->setDate(LastDayOfYear(QDate::currentDate()));
    Bpok = AddFilter("", Button(this, "Bpok", "Odśwież"));
    Ca = AddFilter("Pokazuj klientów wg :", Named(new QRadioButton("Nazwy krótkiej", this), "Ca"));
    Cn = AddFilter("", Named(new QRadioButton("Nazwy pełnej", this), "Cn"));
    Ca->setChecked(true);
    CBwal = AddFilter("", Named(new QCheckBox("Pokaż w Walucie", this), "CBwal"));
    SetOperations({{"EXP", "Exportuj do Excela"}});
    Left->insertWidget(2, new QLabel(" Razem", this));
    Swart = Named(new QLabel("0,00", this), "Swart");
    Left->insertWidget(3, Swart);
    Swal = Named(new QLabel("0,00", this), "Swal");
    Left->insertWidget(4, Swal);
    // Stays hidden until BpokClick finds the currency box checked.
    Swal->hide();

    auto* search = new QHBoxLayout;
    Esza = Edit(this, "Esza");
    Esz = Edit(this, "Esz");
    CBi = Named(new QComboBox(this), "CBi");
    CBi->addItems({"Nazwy krótkiej", "Nazwy pełnej", "Miejscowości", "Wartości"});
    CBi->setCurrentIndex(3);
    search->addWidget(new QLabel("F3- Szukaj:", this));
    search->addWidget(Esza);
    search->addWidget(Esz);
    search->addWidget(new QLabel("Uporządkuj wg", this));
    search->addWidget(CBi);
    Main->insertLayout(0, search);
    // The last three columns have no width and only carry data: plain name, alias and a
    // zero-padded value. EszChange searches columns 6 and 7, because column 0 mixes alias and
    // name.
    SetGridHeader(SG, {"Nazwa", "Miejscowość", "Adres", "Faktur", "Wartość w Wal.", "Wartość",
                       "Nazwa", "Alias", "wart"},
                  {300, 120, 120, 50, 0, 90, 0, 0, 0});
    auto* detail = new QHBoxLayout;
    auto* goods = new QVBoxLayout;
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(purchases ? "Zakup wg Asortymentu" : "Sprzedaż wg Asortymentu", this));
    CBsu = Named(new QCheckBox("Sumuj asortyment", this), "CBsu");
    head->addWidget(CBsu);
    goods->addLayout(head);
    SGa = Named(new TAnalysisTable(this), "SGa");
    goods->addWidget(SGa);
    detail->addLayout(goods, 2);
    auto* months = new QVBoxLayout;
    months->addWidget(new QLabel(purchases ? "Zakup w roku" : "Sprzedaż w roku", this));
    SGk = Named(new TAnalysisTable(this), "SGk");
    SetGridHeader(SGk, {"", "", ""}, {80, 80, 120});
    months->addWidget(SGk);
    detail->addLayout(months, 1);
    Main->addLayout(detail);

    connect(Bpok, &QPushButton::clicked, this, [this] { BpokClick(); });
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{Ca, Cn, CBwal})
        connect(b, &QAbstractButton::clicked, this, [this] {
            // In the purchase window the choice between short and full name starts no query by
            // itself; it counts from the next load, since Filter() reads it then. The currency box
            // reloads in both windows.
            if (!purchases_ || sender() == CBwal) BpokClick();
        });
    connect(CBNB, &QComboBox::activated, this, [this] { BpokClick(); });
    connect(CBi, &QComboBox::activated, this, [this] { CBiChange(); });
    connect(CBsu, &QCheckBox::clicked, this, [this] { LoadClientDetail(SG->currentRow()); });
    // Refilling the grid can move the current cell; without this check each redraw could start a
    // detail query.
    connect(SG, &TAnalysisTable::currentCellChanged, this, [this](int row) {
        if (!muted_) LoadClientDetail(row);
    });
    // textEdited fires only for typing, so the clear() that EszChange does on the other field does
    // not call it again.
    connect(Esz, &QLineEdit::textEdited, this, [this] { EszChange(false); });
    connect(Esza, &QLineEdit::textEdited, this, [this] { EszChange(true); });
}

// Entries starting with "-->" mean no restriction, and the matching field is then left empty. The
// dates are passed on as they stand in the two editors.
TClientGoodsFilter TFanKlTow::Filter() const {
    TClientGoodsFilter f;
    f.purchases = purchases_;
    f.from = DTod->date();
    f.to = DTdo->date();
    if (!CBgk->currentText().startsWith("-->")) f.group = CBgk->currentText();
    if (!purchases_ && !CBak->currentText().startsWith("-->")) f.agent = CBak->currentText();
    f.gross = CBNB->currentIndex() == 1;
    f.byName = Cn->isChecked();
    return f;
}

void TFanKlTow::BpokClick() {
    const TClientGoodsFilter f = Filter();
    SG->setColumnHidden(4, !CBwal->isChecked());
    Runner->Run({ClientGoodsJob(f)}, [this](const QList<TSqlRows>& rows, const QString&) {
        Clients = ClientGoodsFrom(rows.value(0));
        double pln = 0, wal = 0;
        for (const TClientGoodsRow& c : Clients) {
            pln += c.valuePln;
            wal += c.value;
        }
        Swart->setText(FormatAmount(pln));
        Swal->setText(FormatAmount(wal));
        Swal->setVisible(CBwal->isChecked());
        // Must come before the detail load below: sorting decides which client is at index 0.
        CBiChange();
        // Only the sales window opens the first client's detail by itself; in the purchase window
        // this line never does.
        if (!muted_ && !purchases_ && !Clients.isEmpty()) LoadClientDetail(0);
    });
}

// Rebuilds the whole client grid in the current order of Clients, one row for each entry, which
// keeps row numbers and list indexes equal.
void TFanKlTow::ShowClients() {
    QList<QStringList> rows;
    // The padding brings the last text to at least ten characters: a six-character amount gets
    // four leading zeros, so that non-negative amounts of that length also compare correctly as
    // text.
    for (const TClientGoodsRow& c : Clients)
        rows << QStringList{(c.alias.isEmpty() ? QString() : c.alias + "\n") + c.name,
                            c.city,
                            c.street,
                            QString::number(c.documents),
                            FormatAmount(c.value),
                            FormatAmount(c.valuePln),
                            c.name,
                            c.alias,
                            SqlFixed2(c.value).rightJustified(10, '0')};
    // An empty result still leaves one blank row in the grid. LoadClientDetail therefore checks
    // against Clients, not against the grid's row count.
    if (rows.isEmpty()) rows << QStringList();
    // The earlier state is restored rather than cleared, so a mute already set by showEvent
    // outlasts this redraw.
    const bool was = muted_;
    muted_ = true;
    FillGrid(SG, rows, 3);
    QList<std::pair<int, int>> values;
    values.reserve(Clients.size());
    for (int r = 0; r < Clients.size(); ++r) values << std::pair{r, 5};
    PaintCells(SG, values, QColor(0xFF, 0xFF, 0xAA));
    FitRowsToText(SG);
    muted_ = was;
}

void TFanKlTow::CBiChange() {
    SortClientGoods(Clients, CBi->currentIndex());
    ShowClients();
}

// Empties the goods grid first, so an invalid row such as -1 ends with no goods shown. The client
// is identified by name or by alias, depending on the choice in the filter.
void TFanKlTow::LoadClientDetail(int row) {
    SGa->setRowCount(0);
    SGk->setRowCount(12);
    if (row < 0 || row >= Clients.size()) return;
    const TClientGoodsFilter f = Filter();
    const TClientGoodsRow& c = Clients[row];
    const TSqlJob job = ClientGoodsLinesJob(f, f.byName ? c.name : c.alias);
    const bool sum = CBsu->isChecked();
    // The handler captures the filter and the flag by value, but not c: that reference points into
    // Clients, which a reload replaces.
    Runner->Run({job}, [this, f, sum](const QList<TSqlRows>& rows, const QString&) {
        Detail = ClientGoodsDetailFrom(rows.value(0), f, sum);
        // With summing on, the price, currency price and invoice columns shrink to zero and the
        // narrow column for the sum sign opens. The currency price also needs the currency box
        // checked.
        SetGridHeader(SGa, {"", "Towar / Usługa", "Ilość", f.gross ? "Cena Brut." : "Cena Netto",
                            "Cena Wal.", "Wartość", "Faktura", ""},
                      {sum ? 20 : 0, 200, 60, sum ? 0 : 76, sum || !CBwal->isChecked() ? 0 : 76,
                       80, sum ? 0 : 76, 0});
        QList<QStringList> lines;
        for (const TClientGoodsLine& l : Detail.lines)
            lines << QStringList{l.summed ? "Σ" : "",     l.code + "\n" + l.name,
                                 FormatQuantity(l.quantity), FormatAmount(l.pricePln),
                                 FormatAmount(l.price),      FormatAmount(l.value),
                                 l.document,                 l.code};
        FillGrid(SGa, lines, 2);
        FitRowsToText(SGa);
        QList<QStringList> months;
        // One block stands for five percent, with the remainder dropped: 47% draws 9 blocks.
        for (int m = 0; m < 12; ++m)
            months << QStringList{MonthNamesCapital().value(m), FormatAmount(Detail.months[m]),
                                  QString(Detail.bars[m] / 5, QChar(0x2588)) + " " +
                                      QString::number(Detail.bars[m]) + "%"};
        FillGrid(SGk, months, 1);
    });
}

// Only one of the two searches is active at a time, so typing in one field clears the other. The
// first row whose hidden text starts with the typed text, ignoring case, becomes current, and that
// selection change loads its detail. Empty text or no match leaves the selection alone.
void TFanKlTow::EszChange(bool byAlias) {
    QLineEdit* typed = byAlias ? Esza : Esz;
    (byAlias ? Esz : Esza)->clear();
    const QString text = typed->text();
    const int column = byAlias ? 7 : 6;
    for (int r = 0; r < SG->rowCount(); ++r)
        if (!text.isEmpty() && CellText(SG, r, column).startsWith(text, Qt::CaseInsensitive)) {
            SG->setCurrentCell(r, 0);
            return;
        }
}

void TFanKlTow::ExportClients() {
    ExportAnalysisGrid(SG, purchases_ ? "ZakupywgKlientow.xls" : "SprzedazwgKlientow.xls");
}

void TFanKlTow::OperationClick(const QString& code) {
    if (code == "EXP") ExportClients();
}

void TFanKlTow::showEvent(QShowEvent* event) {
    TAnalysisWindow::showEvent(event);
    // Raised for the sales window only, and just while BpokClick itself runs; a result handled
    // after it has returned finds the flag down again.
    muted_ = !purchases_;
    BpokClick();
    muted_ = false;
}

}  // namespace trovela
