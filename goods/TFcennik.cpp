/*
 * Edits one price list in a dialog. lines_ holds the loaded lines and the grid SG mirrors them, so
 * a row index means the same line in both and a change to one must be made in the other. Open has
 * to run before the dialog is shown, because showEvent takes the net or gross basis, the column
 * ticks and the list id from what it set. Bulk actions send the ids of the loaded lines and then
 * reload, while the price panel and the delete link write first and patch the row in place.
 */
#include "goods/TFcennik.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/Globals.h"
#include "core/GridExport.h"
#include "core/Texts.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/NumberField.h"
#include "printing/preview/DocumentPrints.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {
// The names are read through pointers at call time, so a label shows the level name current when
// it is built. k must be 0 to 2; it is not checked.
QString LevelName(int k) {
    const QString* n[] = {&PriceLevel1Name, &PriceLevel2Name, &PriceLevel3Name};
    return *n[k];
}
QLineEdit* Number(QWidget* parent, const char* name, const QString& text = "0,00") {
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(name);
    MakeNumberField(e);
    e->setMaximumWidth(90);
    return e;
}
// Auto-default is switched off because Qt turns it on for push buttons in a dialog, and Enter in
// an edit box would then also press one of them.
QPushButton* Button(const QString& text, const char* name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}
}  // namespace

TFcennik::TFcennik(QWidget* parent) : QDialog(parent) {
    setObjectName("TFcennik");
    setWindowTitle("Cennik");
    auto* v = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel("<b>Cennik</b>  Dla", this));
    STal = new QLabel(this);
    STal->setObjectName("STal");
    STna = new QLabel(this);
    STna->setObjectName("STna");
    top->addWidget(STal);
    top->addWidget(STna, 1);
    top->addWidget(new QLabel("F3 - Szukaj", this));
    Esz = new QLineEdit(this);
    Esz->setObjectName("Esz");
    top->addWidget(Esz);
    top->addWidget(new QLabel("Uporządkowany wg ", this));
    CBidx = new QComboBox(this);
    CBidx->setObjectName("CBidx");
    CBidx->addItems({"Kodu towaru", "Nazwy towaru"});
    top->addWidget(CBidx);
    top->addWidget(new QLabel(" W cenie", this));
    CBNB = new QComboBox(this);
    CBNB->setObjectName("CBNB");
    CBNB->addItems({"Netto", "Brutto"});
    top->addWidget(CBNB);
    STm = new QLabel(this);
    STm->setObjectName("STm");
    STm->setVisible(MultiWarehouse == "T");
    top->addWidget(STm);
    Bkon = Button("   Zakończ  i  Zapisz", "Bkon", this);
    top->addWidget(Bkon);
    v->addLayout(top);

    auto* body = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* calc = new QGroupBox(" Przelicz ceny", this);
    auto* cl = new QGridLayout(calc);
    cl->addWidget(new QLabel("Udzielić rabat", calc), 0, 0, 1, 3);
    Rp = new QRadioButton("procentowy", calc);
    Rp->setObjectName("Rp");
    Rp->setChecked(true);
    Rk = new QRadioButton("kwotowy", calc);
    Rk->setObjectName("Rk");
    Enp = Number(calc, "Enp");
    Enc = Number(calc, "Enc");
    cl->addWidget(Rp, 1, 0);
    cl->addWidget(Enp, 1, 1);
    cl->addWidget(new QLabel("%", calc), 1, 2);
    cl->addWidget(Rk, 2, 0);
    cl->addWidget(Enc, 2, 1);
    cl->addWidget(new QLabel("zł", calc), 2, 2);
    BprzelW = Button("Przelicz wszystkie pozycje", "BprzelW", calc);
    Bcenk = Button("Wróć do cen z Kartoteki", "Bcenk", calc);
    cl->addWidget(BprzelW, 3, 0, 1, 3);
    cl->addWidget(Bcenk, 4, 0, 1, 3);
    left->addWidget(calc);
    auto* ops = new QGroupBox(" Operacje", this);
    auto* ol = new QVBoxLayout(ops);
    PanelOp = new QLabel("<a href=\"DOD\">Dodaj do cennika</a><br><a href=\"DRUK\">Drukuj cennik</a><br>"
                         "<a href=\"EX\">Eksportuj do Excela</a>",
                         ops);
    PanelOp->setObjectName("PanelOp");
    ol->addWidget(PanelOp);
    left->addWidget(ops);
    auto* content = new QGroupBox(" Zawartość cennika", this);
    auto* col = new QVBoxLayout(content);
    LBox = new QListWidget(content);
    LBox->setObjectName("LBox");
    // The order is a contract: 0 to 4 are the text items, 5 to 7 the three prices, 8 the currency.
    // ApplyListOptions, OptionsText, ShowColumns, print and export address items by these numbers.
    QStringList items = {"Lp.", "Kod towaru/usługi", "Nazwa towaru/usługi", "Opis (długi)", "JM"};
    for (int k = 0; k < 3; ++k) items << "Cena " + LevelName(k);
    items << "Waluta";
    for (const QString& t : items) {
        auto* it = new QListWidgetItem(t, LBox);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(Qt::Checked);
    }
    col->addWidget(LBox);
    left->addWidget(content, 1);
    auto* cur = new QGroupBox(" Waluta", this);
    auto* wl = new QGridLayout(cur);
    wl->addWidget(new QLabel("Kurs", cur), 0, 0);
    Ekur = Number(cur, "Ekur", "1");
    wl->addWidget(Ekur, 0, 1);
    B1xkurs = Button("1/x", "B1xkurs", cur);
    wl->addWidget(B1xkurs, 0, 2);
    BprzelKurs = Button("Przelicz", "BprzelKurs", cur);
    wl->addWidget(BprzelKurs, 0, 3);
    wl->addWidget(new QLabel("Waluta", cur), 1, 0);
    CBwal = new QComboBox(cur);
    CBwal->setObjectName("CBwal");
    wl->addWidget(CBwal, 1, 1);
    Bwal = Button("Zapisz", "Bwal", cur);
    wl->addWidget(Bwal, 1, 2);
    left->addWidget(cur);
    auto* lw = new QWidget(this);
    lw->setLayout(left);
    lw->setFixedWidth(270);
    body->addWidget(lw);

    auto* right = new QVBoxLayout;
    SG = new QTableWidget(0, 14, this);
    SG->setObjectName("SG");
    QStringList titles = {"", "Kod / Nazwa towaru"};
    for (int k = 0; k < 3; ++k) titles << "Cena\n" + LevelName(k);
    titles << "Wal" << "Grupa" << "" << "" << "" << "" << "" << "" << "";
    SG->setHorizontalHeaderLabels(titles);
    SG->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SG->setSelectionBehavior(QAbstractItemView::SelectRows);
    SG->verticalHeader()->setVisible(false);
    // Columns 7 to 12 carry the code, name, id, description, unit and nvat that LoadLines puts
    // there, without showing them.
    for (int c = 7; c <= 12; ++c) SG->setColumnHidden(c, true);
    SG->setColumnWidth(0, 17);
    SG->setColumnWidth(1, 300);
    SG->setColumnWidth(13, 120);
    right->addWidget(SG, 1);
    PanC = new QFrame(this);
    PanC->setObjectName("PanC");
    PanC->setFrameShape(QFrame::StyledPanel);
    auto* pl = new QGridLayout(PanC);
    pl->addWidget(new QLabel("Towar / Usługa", PanC), 0, 0);
    STkod = new QLabel(PanC);
    STkod->setObjectName("STkod");
    pl->addWidget(STkod, 0, 1);
    Lnt = new QLabel(PanC);
    Lnt->setObjectName("Lnt");
    pl->addWidget(Lnt, 0, 2, 1, 3);
    pl->addWidget(new QLabel("Cena zakupu", PanC), 1, 0);
    Lcz = new QLabel(PanC);
    Lcz->setObjectName("Lcz");
    pl->addWidget(Lcz, 1, 1);
    const char* eraNames[] = {"Era", "Era2", "Era3"};
    const char* eceNames[] = {"Ece", "Ece2", "Ece3"};
    const char* lceNames[] = {"Lce", "Lce2", "Lce3"};
    for (int k = 0; k < 3; ++k) {
        pl->addWidget(new QLabel("Cena " + LevelName(k), PanC), 2 + k, 0);
        pl->addWidget(new QLabel("Cena w kartotece", PanC), 2 + k, 1);
        Lce[k] = new QLabel(PanC);
        Lce[k]->setObjectName(lceNames[k]);
        pl->addWidget(Lce[k], 2 + k, 2);
        pl->addWidget(new QLabel("Ustal cenę z rabatu", PanC), 2 + k, 3);
        Era[k] = Number(PanC, eraNames[k]);
        pl->addWidget(Era[k], 2 + k, 4);
        pl->addWidget(new QLabel("Ustal cenę na", PanC), 2 + k, 5);
        Ece[k] = Number(PanC, eceNames[k]);
        pl->addWidget(Ece[k], 2 + k, 6);
        // The discount is taken from the card price, not from the price now in the list: a card
        // price of 50.00 and a typed 10 give 50 * (1 - 0.10) = 45.00. textEdited fires for typing
        // but not for setText, so filling the panel with a zero discount does not overwrite the
        // list prices. Text that does not parse leaves the price as it was.
        connect(Era[k], &QLineEdit::textEdited, this, [this, k] {
            const auto d = ParseTypedNumber(Era[k]->text());
            if (d) Ece[k]->setText(FormatAmount(RoundTo(2, panelCard_.level[k] * (1 - RoundTo(2, *d) / 100))));
        });
        connect(Era[k], &QLineEdit::returnPressed, this, [this] { Ece[0]->setFocus(); });
        // Enter in any one of the three price boxes saves all three.
        connect(Ece[k], &QLineEdit::returnPressed, this, &TFcennik::BzceClick);
    }
    Bzce = Button("F12 - Zapisz", "Bzce", PanC);
    pl->addWidget(Bzce, 5, 5, 1, 2);
    Lz = new QLabel("<a href=\"Z\">zamknij</a>", PanC);
    Lz->setObjectName("Lz");
    pl->addWidget(Lz, 5, 0);
    PanC->hide();
    right->addWidget(PanC);
    body->addLayout(right, 1);
    v->addLayout(body, 1);
    resize(1300, 700);

    // Closing writes nothing itself; the other handlers have already saved their changes by then.
    connect(Bkon, &QPushButton::clicked, this, &QDialog::accept);
    connect(PanelOp, &QLabel::linkActivated, this, &TFcennik::PanelOpAnchorClick);
    connect(BprzelW, &QPushButton::clicked, this, &TFcennik::BprzelWClick);
    connect(Bcenk, &QPushButton::clicked, this, &TFcennik::BcenkClick);
    connect(BprzelKurs, &QPushButton::clicked, this, &TFcennik::BprzelKursClick);
    connect(B1xkurs, &QPushButton::clicked, this, &TFcennik::B1xkursClick);
    connect(Bwal, &QPushButton::clicked, this, &TFcennik::BwalClick);
    connect(Bzce, &QPushButton::clicked, this, &TFcennik::BzceClick);
    connect(Lz, &QLabel::linkActivated, this, [this] { PanC->hide(); });
    // activated reports a choice by the user and not setCurrentIndex, so Open and the reset inside
    // CBNBClick do not trigger this handler.
    connect(CBNB, &QComboBox::activated, this, &TFcennik::CBNBClick);
    connect(CBidx, &QComboBox::activated, this, [this] {
        SaveListOptions();
        LoadLines();
    });
    // Ticks set by ApplyListOptions also arrive here. Without the loading_ check, each of them
    // would save a half-applied set of options over the stored one.
    connect(LBox, &QListWidget::itemChanged, this, [this] {
        if (!loading_) SaveListOptions();
    });
    // The two radio buttons exclude each other, so watching Rp alone covers both directions.
    connect(Rp, &QRadioButton::toggled, this, [this] {
        Enp->setEnabled(Rp->isChecked());
        Enc->setEnabled(!Rp->isChecked());
    });
    // Rp was checked before its signal was connected, so the starting state of this box is set by
    // hand.
    Enc->setEnabled(false);
    // Selects the first line whose code, or name when sorted by name, contains the text in any
    // letter case. With no match the current row stays where it was. The green background marks an
    // active search until the box is emptied or the lines are reloaded.
    connect(Esz, &QLineEdit::textEdited, this, [this] {
        const QString t = Esz->text();
        Esz->setStyleSheet(t.isEmpty() ? QString() : "background: rgb(204, 255, 204)");
        if (t.isEmpty()) return;
        const bool byName = CBidx->currentIndex() == 1;
        for (int r = 0; r < lines_.size(); ++r)
            if ((byName ? lines_[r].nazw : lines_[r].kod).contains(t, Qt::CaseInsensitive)) {
                SG->setCurrentCell(r, 1);
                return;
            }
    });
}

// Touches widgets and fields only. The setCurrentIndex calls do not set off the user-choice
// handlers, so nothing is loaded or saved until showEvent.
void TFcennik::Open(const PriceListHeader& h) {
    PriceListID = h.id;
    STal->setText(h.alias);
    STna->setText(h.name);
    CBNB->setCurrentIndex(h.gross ? 1 : 0);
    CBidx->setCurrentIndex(h.byName ? 1 : 0);
    ListOptions = h.options;
}

// The basis is fixed here from the combo and later used for card prices and added goods. The
// options are applied before the lines are read, since the tick handler stays silent during that
// step.
void TFcennik::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    PriceBasis = CBNB->currentIndex() == 1 ? "B" : "N";
    Enp->setText("0,00");
    Enc->setText("0,00");
    if (dane) {
        const QSignalBlocker b(CBwal);
        dane->FillDictionaryCombo(CBwal, "SW");
    }
    PanC->hide();
    ApplyListOptions();
    LoadLines();
}

// Turns the stored option text into ticks. An empty text ticks the first eight items and saves
// that at once, so the list has explicit options from then on; SaveListOptions also updates the
// columns on that path.
void TFcennik::ApplyListOptions() {
    loading_ = true;
    if (ListOptions.isEmpty()) {
        for (int i = 0; i < 8; ++i) LBox->item(i)->setCheckState(Qt::Checked);
        loading_ = false;
        SaveListOptions();
        return;
    }
    auto tick = [&](int i, bool on) { LBox->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked); };
    for (int k = 0; k < 3; ++k) tick(5 + k, GetTagValue(ListOptions, QString("C%1").arg(k + 1)) == "T");
    // P is read by position: characters 0 to 4 are items 0 to 4 and character 5 is the currency,
    // item 8. With TTTNTTNNN the description is unticked and the currency ticked. A missing
    // character reads as empty and so as unticked.
    const QString p = GetTagValue(ListOptions, "P");
    for (int i = 0; i < 5; ++i) tick(i, p.mid(i, 1) == "T");
    tick(8, p.mid(5, 1) == "T");
    loading_ = false;
    ShowColumns();
}

// Inverse of ApplyListOptions, and the two must change together. The prices go into C1 to C3; P
// gets the five text items, the currency and three fixed N characters, nine in total.
QString TFcennik::OptionsText() const {
    auto t = [&](int i) { return LBox->item(i)->checkState() == Qt::Checked ? QString("T") : QString("N"); };
    return "<C1>" + t(5) + "</C1><C2>" + t(6) + "</C2><C3>" + t(7) + "</C3><P>" + t(0) + t(1) + t(2) +
           t(3) + t(4) + t(8) + "NNN</P>";
}

// Only the three prices and the currency have a grid column tied to a tick. The remaining ticks
// matter for print and export.
void TFcennik::ShowColumns() {
    for (int k = 0; k < 3; ++k) SG->setColumnHidden(2 + k, LBox->item(5 + k)->checkState() != Qt::Checked);
    SG->setColumnHidden(5, LBox->item(8)->checkState() != Qt::Checked);
}

// The columns and ListOptions change before the write, so after a failed save the dialog keeps the
// new choice and the user sees the error. The sort order is stored in the same call.
void TFcennik::SaveListOptions() {
    ShowColumns();
    ListOptions = OptionsText();
    const QString error = SavePriceListOptions(PriceListID, ListOptions, CBidx->currentIndex() == 1);
    if (!error.isEmpty()) ShowNotice(error);
}

// Replaces lines_ and rebuilds the grid from it in the same order. The search tint is cleared
// because the row it pointed to may have moved.
void TFcennik::LoadLines() {
    BusyCursor busy;
    Esz->setStyleSheet(QString());
    lines_ = LoadPriceListLines(PriceListID, CBidx->currentIndex() == 1);
    SG->clearContents();
    SG->setRowCount(lines_.size());
    for (int r = 0; r < lines_.size(); ++r) {
        const PriceListLine& l = lines_[r];
        const QStringList t = {"", "<b>" + l.kod + "</b>\n" + l.nazw, FormatAmount(l.c[0]), FormatAmount(l.c[1]),
                               FormatAmount(l.c[2]), l.wal, l.gr, l.kod, l.nazw, l.id, l.opis, l.jm, l.nvat};
        for (int c = 0; c < t.size(); ++c) {
            auto* it = new QTableWidgetItem(t[c]);
            if (c >= 2 && c <= 4) it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            SG->setItem(r, c, it);
        }
        auto* links = new QLabel("<a href=\"Z\">zmień</a>  <a href=\"U\">usuń</a>", SG);
        // The link remembers the line id, not the row number, because deleting a line shifts the
        // rows below it.
        const QString id = l.id;
        connect(links, &QLabel::linkActivated, this, [this, id](const QString& a) { LineAnchorClick(id, a); });
        SG->setCellWidget(r, 13, links);
    }
}

namespace {
constexpr char kNoListText[] = "Nie wybrano cennika";
constexpr char kEmptyListText[] = "Brak pozycji w cenniku";
}  // namespace

// The bulk operations need an open list with lines: answers false after telling why.
static bool HasLines(const QString& listId, int lines) {
    if (listId.isEmpty()) {
        ShowNotice(kNoListText);
        return false;
    }
    if (lines == 0) {
        ShowNotice(kEmptyListText);
        return false;
    }
    return true;
}

// Covers every loaded line whatever is selected in the grid, which is what makes the bulk actions
// apply to the whole list.
QStringList TFcennik::LineIds() const {
    QStringList ids;
    for (const PriceListLine& l : lines_) ids << l.id;
    return ids;
}

void TFcennik::PanelOpAnchorClick(const QString& anchor) {
    if (anchor == "DOD") {
        QDialog* picker = EnsureForm("TFTowarNW");
        if (!picker) {
            ShowNotice(NotAvailableText("DOD"));
            return;
        }
        if (ShowModal(picker) != mrOk) return;
        QStringList ids;
        // The picker is known here just as a QDialog, so its ticked rows are fetched by property
        // name, each row being a map with an ID entry.
        for (const QVariant& row : Field(picker, "TickedRows").toList()) ids << row.toMap().value("ID").toString();
        PriceListHeader h;
        h.id = PriceListID;
        h.alias = STal->text();
        h.gross = PriceBasis == "B";
        int added = 0;
        const QString error = AddGoodsToPriceList(h, ids, &added);
        if (!error.isEmpty()) ShowNotice(error);
        // Reloaded after an error too, so the grid shows what the list holds now.
        LoadLines();
    } else if (anchor == "DRUK") {
        // Brings ListOptions in line with the ticks, as the print call below is built from it.
        SaveListOptions();
        const bool opis = LBox->item(3)->checkState() == Qt::Checked;
        PrintPriceList(PriceListID, ListOptions + MakeTag(STm->text(), "MAG") + MakeTag(opis ? "T" : "", "OPI"));
    } else if (anchor == "EX") {
        QList<int> items;
        // The description, item 3, gets no column of its own because it is appended to the name
        // cell. It therefore appears only when the name is ticked as well. The currency is not
        // exported.
        for (int i : {0, 1, 2, 4, 5, 6, 7})
            if (LBox->item(i)->checkState() == Qt::Checked) items << i;
        const bool opis = LBox->item(3)->checkState() == Qt::Checked;
        QStandardItemModel sheet(lines_.size() + 1, items.size());
        // The empty fourth entry, here and in the row values, keeps the list positions equal to
        // the item numbers used as indexes.
        const QStringList heads = {"Lp", "Kod towaru / usługi", "Nazwa towaru / usługi", "", "JM",
                                   "Cena " + LevelName(0), "Cena " + LevelName(1), "Cena " + LevelName(2)};
        for (int c = 0; c < items.size(); ++c) sheet.setItem(0, c, new QStandardItem(heads[items[c]]));
        for (int r = 0; r < lines_.size(); ++r) {
            const PriceListLine& l = lines_[r];
            // A line with three zero prices is left out but keeps its place: if the second of
            // three lines is unpriced, its sheet row stays empty and the next one is still
            // numbered 3.
            if (l.c[0] == 0 && l.c[1] == 0 && l.c[2] == 0) continue;
            const QStringList v = {QString::number(r + 1), l.kod, opis ? l.nazw + "\n" + l.opis : l.nazw, "", l.jm,
                                   FormatAmount(l.c[0]), FormatAmount(l.c[1]), FormatAmount(l.c[2])};
            for (int c = 0; c < items.size(); ++c) sheet.setItem(r + 1, c, new QStandardItem(v[items[c]]));
        }
        ExportGridToExcel(&sheet, "Cennik.xls", 1, 0, 0);
    }
}

void TFcennik::LineAnchorClick(const QString& lineId, const QString& anchor) {
    int row = -1;
    for (int r = 0; r < lines_.size(); ++r)
        if (lines_[r].id == lineId) row = r;
    // An id that is no longer loaded is ignored.
    if (row < 0) return;
    if (anchor == "Z") {
        OpenPricePanel(row);
    } else if (anchor == "U") {
        const PriceListLine& l = lines_[row];
        if (AskYesNoDefaultNo("Usunąć pozycję " + l.kod + " " + l.nazw + " ?") != mrYes) return;
        const QString error = DeletePriceListLine(lineId);
        if (!error.isEmpty()) {
            ShowNotice(error);
            return;
        }
        // Reached only once the delete has succeeded. The reference l above points into lines_ and
        // must not be used after this removal.
        lines_.removeAt(row);
        SG->removeRow(row);
    }
}

// Puts the list's own prices in the edit boxes and the card's prices beside them as labels, both
// in the basis of the list. The card is found by goods code; without one, a default CardPrices is
// used and the panel still opens. panelCard_ is kept for the discount boxes and for saving.
void TFcennik::OpenPricePanel(int row) {
    panelRow_ = row;
    const PriceListLine& l = lines_[row];
    panelCard_ = CardPricesOf(l.kod, PriceBasis == "B").value_or(CardPrices{});
    STkod->setText(l.kod);
    Lnt->setText(panelCard_.nazw);
    Lcz->setText(FormatAmount(panelCard_.purchase));
    for (int k = 0; k < 3; ++k) {
        Ece[k]->setText(FormatAmount(l.c[k]));
        Lce[k]->setText(FormatAmount(panelCard_.level[k]));
        Era[k]->setText("0,00");
    }
    PanC->show();
    Ece[0]->setFocus();
}

// Called by the button, by Enter and by F12, hence the check that the panel is open on an existing
// row. All three boxes must pass the number check before anything is written.
void TFcennik::BzceClick() {
    if (panelRow_ < 0 || panelRow_ >= lines_.size() || !PanC->isVisible()) return;
    if (!CheckNumberFields({Ece[0], Ece[1], Ece[2]})) return;
    double prices[3];
    // Rounding comes before the save, so the written price, lines_ and the grid cell agree: 12.344
    // becomes 12.34 in all three.
    for (int k = 0; k < 3; ++k) prices[k] = RoundTo(2, FieldNumber(Ece[k]));
    const QString error = SavePriceListLine(lines_[panelRow_].id, STal->text(), panelCard_.nazw, panelCard_.gr, prices);
    if (!error.isEmpty()) {
        ShowNotice(error);
        return;
    }
    PanC->hide();
    PriceListLine& l = lines_[panelRow_];
    for (int k = 0; k < 3; ++k) {
        l.c[k] = prices[k];
        SG->item(panelRow_, 2 + k)->setText(FormatAmount(prices[k]));
    }
}

// Both boxes are checked although one is disabled and unused. The radio button then decides
// whether the percent or the amount is sent for the loaded lines.
void TFcennik::BprzelWClick() {
    if (!HasLines(PriceListID, lines_.size())) return;
    if (!CheckNumberFields({Enp, Enc})) return;
    const QString error = Rp->isChecked()
                              ? DiscountPriceListLines(LineIds(), PriceListDiscount::Percent, FieldNumber(Enp))
                              : DiscountPriceListLines(LineIds(), PriceListDiscount::Amount, FieldNumber(Enc));
    if (!error.isEmpty()) ShowNotice(error);
    LoadLines();
}

void TFcennik::BcenkClick() {
    if (!HasLines(PriceListID, lines_.size())) return;
    const QString error = PriceListLinesToCardPrices(LineIds(), PriceBasis == "B");
    if (!error.isEmpty()) ShowNotice(error);
    LoadLines();
}

void TFcennik::BprzelKursClick() {
    if (!HasLines(PriceListID, lines_.size())) return;
    if (!CheckNumberFields({Ekur})) return;
    const QString error = RatePriceListLines(LineIds(), FieldNumber(Ekur), CBwal->currentText());
    if (!error.isEmpty()) ShowNotice(error);
    LoadLines();
}

void TFcennik::B1xkursClick() {
    if (!CheckNumberFields({Ekur})) return;
    // The zero test is made on the rounded rate, so 0.00004 is refused too and the division is
    // always possible. Rounding makes the button inexact in reverse: 4.25 gives 0.2353, and
    // pressing it again gives 4.2499.
    const double rate = RoundTo(4, FieldNumber(Ekur));
    if (rate == 0) {
        MH("Kurs musi być różny od zera", Ekur);
        return;
    }
    Ekur->setText(FormatGrouped4(RoundTo(4, 1 / rate)));
}

// Needs an open list but no lines, so HasLines is not used. Unlike BprzelKursClick it passes no
// rate, just the currency.
void TFcennik::BwalClick() {
    if (PriceListID.isEmpty()) {
        ShowNotice(kNoListText);
        return;
    }
    const QString error = SetPriceListCurrency(PriceListID, CBwal->currentText());
    if (!error.isEmpty()) ShowNotice(error);
    LoadLines();
}

void TFcennik::CBNBClick() {
    const QString chosen = CBNB->currentIndex() == 1 ? "B" : "N";
    // Lines already present hold prices in PriceBasis, so a different choice is refused and the
    // combo is put back.
    if (!lines_.isEmpty() && chosen != PriceBasis) {
        ShowNotice("Nie można zmienić ceny przy wypełnionym cenniku");
        CBNB->setCurrentIndex(PriceBasis == "B" ? 1 : 0);
    }
    LoadLines();
}

void TFcennik::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F3) {
        Esz->setFocus();
        return;
    }
    // F12 counts only while the price panel is open; otherwise it goes on to QDialog, as do the
    // remaining keys, Escape included.
    if (event->key() == Qt::Key_F12 && PanC->isVisible()) {
        BzceClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace trovela
