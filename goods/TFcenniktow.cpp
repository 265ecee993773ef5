/*
 * Shows goods cards with their purchase price and four sale prices, and changes those prices
 * either one at a time in a panel or in bulk by filter. LoadGoodsList fills cards_ from a query,
 * and the table model draws from it through CellText and CellColour, so cards_ and the model must
 * be refreshed together. The panel works on the card at panelRow_: BcenaClick fills it, the
 * percent and price boxes recalculate each other's starting values, and SaveLevel writes one level
 * and updates that card. The bulk change sends the filter rather than the loaded rows and reloads
 * afterwards.
 */
#include "goods/TFcenniktow.h"

#include "goods/StockViewForm.h"
#include "goods/TextRowsModel.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/NumberField.h"
#include "database/ProgressWindow.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

// k is 0 to 3 and is not checked. The globals are read at call time, so a label gets the name
// current when it is built.
QString LevelName(int k) {
    const QString* names[] = {&PriceLevel1Name, &PriceLevel2Name, &PriceLevel3Name, &PriceLevel4Name};
    return *names[k];
}

// The box starts empty; showEvent fills the bulk boxes and BcenaClick those in the panel.
QLineEdit* NumberEdit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    MakeNumberField(e);
    e->setMaximumWidth(90);
    return e;
}

}  // namespace

TFcenniktow::TFcenniktow(QWidget* parent) : QDialog(parent) {
    setObjectName("TFcenniktow");
    setWindowTitle("Zmiana Cen");
    auto* v = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    Ltk = new QLabel("<b>Zmiana Cen w Kartotece</b>", this);
    Ltk->setObjectName("Ltk");
    top->addWidget(Ltk, 1);
    Bkon = new QPushButton("   Zakończ", this);
    Bkon->setObjectName("Bkon");
    Bkon->setAutoDefault(false);
    top->addWidget(Bkon);
    v->addLayout(top);

    auto* body = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* ops = new QGroupBox(" Operacje", this);
    auto* ol = new QVBoxLayout(ops);
    PanelOp = new QLabel("<a href=\"ZMI\">Zmień cenę pozycji</a><br><a href=\"DRUK\">Cennik indywidualny</a>", ops);
    PanelOp->setObjectName("PanelOp");
    ol->addWidget(PanelOp);
    left->addWidget(ops);
    auto* flt = new QGroupBox(" Filtruj", this);
    auto* fl = new QGridLayout(flt);
    // These four boxes have two jobs: they show or hide the price columns and they choose which
    // levels the bulk change touches.
    for (int k = 0; k < 4; ++k) {
        CB[k] = new QCheckBox("Cena " + LevelName(k), flt);
        CB[k]->setObjectName(QString("CB%1").arg(k + 1));
        CB[k]->setChecked(true);
        fl->addWidget(CB[k], k, 0, 1, 2);
    }
    auto addCombo = [&](const QString& label, const char* name, int row) {
        fl->addWidget(new QLabel(label, flt), row, 0);
        auto* c = new QComboBox(flt);
        c->setObjectName(name);
        fl->addWidget(c, row, 1);
        return c;
    };
    CBgr = addCombo("Grupa", "CBgr", 4);
    CBpr = addCombo("Producent", "CBpr", 5);
    CBm = addCombo("Magazyn", "CBm", 6);
    CBrodz = addCombo("Rodzaj", "CBrodz", 7);
    CBrodz->addItems({"", "Towary", "Usługi"});
    CBpok = new QCheckBox("Pokaż", flt);
    CBpok->setObjectName("CBpok");
    CBpok->setChecked(true);
    fl->addWidget(CBpok, 8, 0);
    CBNM = new QComboBox(flt);
    CBNM->setObjectName("CBNM");
    CBNM->addItems({"narzut", "marże"});
    fl->addWidget(CBNM, 8, 1);
    left->addWidget(flt);
    auto* calc = new QGroupBox(" Przelicz ceny", this);
    auto* cl = new QGridLayout(calc);
    cl->addWidget(new QLabel("Przelicz od ceny zakupu", calc), 0, 0, 1, 3);
    Rna = new QRadioButton("o narzut", calc);
    Rna->setObjectName("Rna");
    Rna->setChecked(true);
    Rma = new QRadioButton("o marżę", calc);
    Rma->setObjectName("Rma");
    Rkw = new QRadioButton("o kwotę", calc);
    Rkw->setObjectName("Rkw");
    Enap = NumberEdit(calc, "Enap");
    Emap = NumberEdit(calc, "Emap");
    Ekw = NumberEdit(calc, "Ekw");
    cl->addWidget(Rna, 1, 0);
    cl->addWidget(Enap, 1, 1);
    cl->addWidget(new QLabel("%", calc), 1, 2);
    cl->addWidget(Rma, 2, 0);
    cl->addWidget(Emap, 2, 1);
    cl->addWidget(new QLabel("%", calc), 2, 2);
    cl->addWidget(Rkw, 3, 0);
    cl->addWidget(Ekw, 3, 1);
    cl->addWidget(new QLabel("zł", calc), 3, 2);
    BprzelW = new QPushButton("Przelicz pozycje", calc);
    BprzelW->setObjectName("BprzelW");
    BprzelW->setAutoDefault(false);
    cl->addWidget(BprzelW, 4, 0, 1, 3);
    left->addWidget(calc);
    left->addStretch(1);
    auto* leftBox = new QWidget(this);
    leftBox->setLayout(left);
    leftBox->setFixedWidth(270);
    body->addWidget(leftBox);

    auto* right = new QVBoxLayout;
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel("F3 - Szukaj", this));
    Esz = new QLineEdit(this);
    Esz->setObjectName("Esz");
    bar->addWidget(Esz, 1);
    CBidx = new QComboBox(this);
    CBidx->setObjectName("CBidx");
    CBidx->addItems({"wg Kodu towaru", "wg Nazwy towaru"});
    bar->addWidget(CBidx);
    bar->addWidget(new QLabel(" W cenie", this));
    CBNB = new QComboBox(this);
    CBNB->setObjectName("CBNB");
    CBNB->addItems({"Netto", "Brutto"});
    bar->addWidget(CBNB);
    bar->addWidget(new QLabel("<b>Ceny w Kartotece</b>", this));
    right->addLayout(bar);
    DBG = new QTableView(this);
    DBG->setObjectName("DBG");
    // Columns 0 to 3 are the marker, the goods, the group and the purchase price; the four levels
    // follow. The offset of 4 is relied on in CellText, CellColour and the column hiding.
    QStringList titles = {"", "Kod towaru\nNazwa", "Grupa\nProducent", "Cena\nzakupu"};
    for (int k = 0; k < 4; ++k) titles << "Cena\n" + LevelName(k);
    DBGModel = new TTextRowsModel(titles, this);
    DBG->setModel(DBGModel);
    // Cells hold up to two lines of text, so a row is two font heights plus 6 pixels: 38 for a 16
    // pixel font.
    DBG->verticalHeader()->setDefaultSectionSize(2 * fontMetrics().height() + 6);
    DBG->setColumnWidth(0, 4);
    DBG->setColumnWidth(1, 260);
    DBG->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBG->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBG->setSelectionMode(QAbstractItemView::SingleSelection);
    DBG->verticalHeader()->setVisible(false);
    right->addWidget(DBG, 1);

    PanC = new QFrame(this);
    PanC->setObjectName("PanC");
    PanC->setFrameShape(QFrame::StyledPanel);
    auto* pl = new QGridLayout(PanC);
    pl->addWidget(new QLabel("Towar / Usługa", PanC), 0, 0);
    STkod = new QLabel(PanC);
    STkod->setObjectName("STkod");
    Lnt = new QLabel(PanC);
    Lnt->setObjectName("Lnt");
    pl->addWidget(STkod, 0, 1);
    pl->addWidget(Lnt, 0, 2, 1, 3);
    pl->addWidget(new QLabel("Cena zakupu", PanC), 1, 0);
    STcz = new QLabel(PanC);
    STcz->setObjectName("STcz");
    pl->addWidget(STcz, 1, 1);
    Lnb = new QLabel(PanC);
    Lnb->setObjectName("Lnb");
    pl->addWidget(Lnb, 1, 2);
    const char* saveNames[] = {"Bzce", "Bzce2", "Bzce3", "Bzce4"};
    const char* priceNames[] = {"Ece", "Ece2", "Ece3", "Ece4"};
    const char* savedNames[] = {"Lce", "Lce2", "Lce3", "Lce4"};
    const char* percentNames[] = {"En1", "En2", "En3", "En4"};
    for (int k = 0; k < 4; ++k) {
        const int row = 2 + k;
        Lc[k] = new QLabel("Cena " + LevelName(k), PanC);
        pl->addWidget(Lc[k], row, 0);
        pl->addWidget(new QLabel("Wylicz cenę z ", PanC), row, 1);
        CBn[k] = new QComboBox(PanC);
        CBn[k]->setObjectName(QString("CB%1n").arg(k + 1));
        CBn[k]->addItems({"narzutu", "marży"});
        pl->addWidget(CBn[k], row, 2);
        En[k] = NumberEdit(PanC, percentNames[k]);
        pl->addWidget(En[k], row, 3);
        pl->addWidget(new QLabel("Ustal cenę na", PanC), row, 4);
        Ece[k] = NumberEdit(PanC, priceNames[k]);
        pl->addWidget(Ece[k], row, 5);
        Bzce[k] = new QPushButton("Zapisz", PanC);
        Bzce[k]->setObjectName(saveNames[k]);
        Bzce[k]->setAutoDefault(false);
        pl->addWidget(Bzce[k], row, 6);
        Lce[k] = new QLabel(PanC);
        Lce[k]->setObjectName(savedNames[k]);
        pl->addWidget(Lce[k], row, 7);
        // This signal also fires when code changes the index, unlike activated, so BcenaClick can
        // set it off while filling the panel.
        connect(CBn[k], &QComboBox::currentIndexChanged, this, [this, k] { PercentKindChanged(k); });
        // textEdited is limited to typing. The percent that PercentKindChanged writes with setText
        // therefore does not come back to overwrite the price.
        connect(En[k], &QLineEdit::textEdited, this, [this, k] { PercentTyped(k); });
        connect(En[k], &QLineEdit::returnPressed, this, [this, k] { Ece[k]->setFocus(); });
        connect(Ece[k], &QLineEdit::returnPressed, this, [this, k] { SaveLevel(k); });
        connect(Bzce[k], &QPushButton::clicked, this, [this, k] { SaveLevel(k); });
    }
    // textChanged is used here because the colour must also follow a price that PercentTyped puts
    // in the box from code.
    connect(Ece[0], &QLineEdit::textChanged, this, [this] { ColourRule(); });
    Bzpan = new QPushButton("Esc - zamknij", PanC);
    Bzpan->setObjectName("Bzpan");
    Bzpan->setAutoDefault(false);
    pl->addWidget(Bzpan, 6, 6, 1, 2);
    PanC->hide();
    right->addWidget(PanC);
    body->addLayout(right, 1);
    v->addLayout(body, 1);
    resize(1300, 700);

    connect(Bkon, &QPushButton::clicked, this, &QDialog::reject);
    connect(PanelOp, &QLabel::linkActivated, this, &TFcenniktow::PanelOpAnchorClick);
    // activated ignores changes made by code, so refilling and resetting the combos in showEvent
    // does not start a query for each of them.
    for (QComboBox* c : {CBgr, CBpr, CBm, CBrodz, CBNM, CBidx})
        connect(c, &QComboBox::activated, this, [this] { LoadGoodsList(); });
    connect(CBpok, &QCheckBox::clicked, this, [this] { LoadGoodsList(); });
    connect(CBNB, &QComboBox::activated, this, [this] { LoadGoodsList(); });
    // All four levels are always loaded, so a tick needs no query, just a change of column
    // visibility.
    for (int k = 0; k < 4; ++k)
        connect(CB[k], &QCheckBox::clicked, this, [this, k] { DBG->setColumnHidden(4 + k, !CB[k]->isChecked()); });
    connect(BprzelW, &QPushButton::clicked, this, &TFcenniktow::BprzelWClick);
    connect(DBG, &QTableView::doubleClicked, this, [this] { BcenaClick(); });
    connect(Esz, &QLineEdit::textEdited, this, &TFcenniktow::EszChange);
    connect(Bzpan, &QPushButton::clicked, this, &TFcenniktow::BzpanClick);
    // Without the data module, or with any value other than B, the dialog starts with net prices.
    CBNB->setCurrentIndex(dane && dane->Text("NB") == "B" ? 1 : 0);
}

bool TFcenniktow::Gross() const { return CBNB->currentIndex() == 1; }

// The filter combos and bulk values are prepared first, so that one load at the end sees the final
// filter. The net or gross choice and the level ticks are left as they were.
void TFcenniktow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (dane) {
        dane->FillFilterCombo(CBgr, "GT", true);
        dane->FillDictionaryCombo(CBpr, "PR", "", true);
        dane->FillDictionaryCombo(CBm, "MG", "", true);
    }
    CBidx->setCurrentIndex(0);
    for (QLineEdit* e : {Emap, Enap, Ekw}) e->setText("0,00");
    LoadGoodsList();
}

void TFcenniktow::LoadGoodsList() {
    // Without this right the method returns before touching cards_, so the table keeps what it
    // had, which is nothing on first opening.
    if (!HasRight(RightC1)) return;
    BusyCursor busy;
    PriceListFilter f;
    f.group = CBgr->currentText();
    f.producer = CBpr->currentText();
    f.warehouse = CBm->currentText();
    f.kind = CBrodz->currentText();
    f.byName = CBidx->currentIndex() == 1;
    QVariantList p;
    const QString sql = PriceCardsSelect(f, &p);
    cards_.clear();
    TDataSet ds;
    // If the query fails, cards_ stays empty and the reset below empties the table with it.
    if (OpenQuery(ds, sql, p)) {
        for (; !ds.Eof(); ds.Next()) {
            Card c;
            c.id = ds.Str("ID");
            c.kod = ds.Str("Kod");
            c.nazw = ds.Str("Nazw");
            c.gr = ds.Str("Gr");
            c.cz = ds.Float("Cz");
            c.vat = ds.Float("Vat");
            // Net and gross are both kept: CellText displays one or the other but works out its
            // percent from the net price.
            for (int k = 0; k < 4; ++k) {
                c.cn[k] = ds.Float(QString("CN%1").arg(k + 1));
                c.cb[k] = ds.Float(QString("CB%1").arg(k + 1));
            }
            cards_ << c;
        }
    }
    // The model gets a row count and two callbacks that index cards_ without a bounds check.
    // cards_ must therefore be complete before this call, and any later change in its size needs
    // another reset.
    DBGModel->Reset(
        cards_.size(), [this](int r, int c) { return CellText(r, c); }, 3,
        [this](int r, int c) { return CellColour(r, c); });
    for (int k = 0; k < 4; ++k) DBG->setColumnHidden(4 + k, !CB[k]->isChecked());
}

// Builds the cell text on demand. The percent under a price comes from the net price and the net
// purchase price even when gross is shown: with cost 80.00 and net price 100.00 the markup is 25
// percent of cost and the margin 20 percent of price.
QString TFcenniktow::CellText(int r, int col) const {
    const Card& c = cards_[r];
    const bool gross = Gross();
    switch (col) {
        case 0: return {};
        case 1: return c.kod + "\n" + c.nazw;
        case 2: return c.gr;
        case 3: return FormatAmount(gross ? GrossFromNet2(VariantRound2(c.cz), c.vat) : c.cz);
        default: break;
    }
    const int k = col - 4;
    QString text = FormatAmount(gross ? c.cb[k] : c.cn[k]);
    if (CBpok->isChecked()) {
        const double net = RoundTo(2, c.cn[k]), cost = RoundTo(2, c.cz);
        const double pct = CBNM->currentIndex() == 1 ? MarginPercent(net, cost) : MarkupPercent(net, cost);
        text += "\n" + (k == 1 ? FormatAmount(pct) : FormatGrouped1(pct)) + "%";
    }
    return text;
}

// Each price column has its own fixed colour. Column 0 is a marker, coloured when at least one of
// the four net prices is not zero. An empty QColor means no colour of its own.
QColor TFcenniktow::CellColour(int r, int col) const {
    if (col >= 4) return RowColourChoices[col - 4];
    if (col != 0) return {};
    bool priced = false;
    for (double x : cards_[r].cn) priced = priced || x != 0;
    return priced ? QColor(102, 153, 204) : QColor();
}

// Matches from the start of the code, or of the name when sorted by name, ignoring case, and jumps
// to the first hit. With no hit the current row stays.
void TFcenniktow::EszChange() {
    const QString text = Esz->text();
    if (text.isEmpty()) return;
    const bool byName = CBidx->currentIndex() == 1;
    for (int r = 0; r < cards_.size(); ++r) {
        if ((byName ? cards_[r].nazw : cards_[r].kod).startsWith(text, Qt::CaseInsensitive)) {
            DBG->setCurrentIndex(DBGModel->index(r, 1));
            return;
        }
    }
}

void TFcenniktow::PanelOpAnchorClick(const QString& anchor) {
    if (anchor == "ZMI") {
        BcenaClick();
    } else if (anchor == "DRUK") {
        if (QDialog* f = EnsureForm("TFCen")) ShowModal(f);
        else ShowNotice(NotAvailableText("CEN"));
    }
}

// Works on what the filter describes and not on cards_, so the request is built from the same
// combos as LoadGoodsList. All three value boxes must hold valid numbers, although the radio
// button picks just one.
void TFcenniktow::BprzelWClick() {
    if (!HasRight(RightK3)) return;
    if (!CheckNumberFields({Enap, Emap, Ekw})) return;
    BulkPriceRequest req;
    req.filter.group = CBgr->currentText();
    req.filter.producer = CBpr->currentText();
    req.filter.warehouse = CBm->currentText();
    req.filter.kind = CBrodz->currentText();
    req.filter.byName = CBidx->currentIndex() == 1;
    req.gross = Gross();
    for (int k = 0; k < 4; ++k) req.levels[k] = CB[k]->isChecked();
    if (Rma->isChecked()) {
        req.kind = PriceChangeKind::Margin;
        req.value = FieldNumber(Emap);
        // A margin is a share of the sale price, so price = cost / (1 - margin / 100): cost 80 at
        // 20 percent gives 100, and 100 percent would divide by zero. The test uses the rounded
        // value, so 99.996 is refused as 100.00.
        if (RoundTo(2, req.value) >= 100) {
            MH(MarginTooHighText, Emap);
            return;
        }
    } else if (Rkw->isChecked()) {
        req.kind = PriceChangeKind::Amount;
        req.value = FieldNumber(Ekw);
    } else {
        req.kind = PriceChangeKind::Markup;
        req.value = FieldNumber(Enap);
    }
    if (AskYesNoDefaultNo("Przeliczyć pozycje ?") != mrYes) return;
    BulkPriceResult r;
    {
        // The inner block destroys the progress window before a notice can appear and before the
        // list is reloaded.
        TProgressWindow progress(this, "Przeliczanie cen");
        r = ApplyBulkPriceChange(req, [&](int done, int total) {
            // With 30 of 120 done this reports 25. A total of zero reports 100 instead of dividing
            // by it. The answer from Step goes back to the routine doing the change.
            return progress.Step(total ? done * 100 / total : 100);
        });
    }
    if (!r.ok) ShowNotice(r.error);
    // Runs after a failure as well, so the table shows the prices actually stored.
    LoadGoodsList();
}

// Opens the panel for the current row, from a double click or the link. With no current row the
// index is -1, and the user is asked to point at an item.
void TFcenniktow::BcenaClick() {
    const int row = DBG->currentIndex().row();
    if (row < 0 || row >= cards_.size() || cards_[row].id.isEmpty()) {
        ShowNotice(PointAtGoodsText);
        return;
    }
    panelRow_ = row;
    const Card& c = cards_[row];
    const bool gross = Gross();
    loading_ = true;
    STkod->setText(c.kod);
    Lnt->setText(c.nazw);
    STcz->setText(FormatAmount(gross ? GrossFromNet2(VariantRound2(c.cz), c.vat) : c.cz));
    Lnb->setText(gross ? "Brutto" : "Netto");
    for (int k = 0; k < 4; ++k) {
        // One basis is used throughout the panel: the prices here and the purchase price above are
        // both gross or both net, which the percent calculation depends on.
        const double price = RoundTo(2, gross ? c.cb[k] : c.cn[k]);
        Ece[k]->setText(FormatAmount(price));
        Lce[k]->setText(FormatAmount(price));
        En[k]->setText("0,00");
        CBn[k]->setCurrentIndex(0);
        // Called directly because setCurrentIndex emits nothing when the index was already 0. It
        // reads the price box and the purchase price label, so both have to be filled before it.
        PercentKindChanged(k);
    }
    loading_ = false;
    // Setting the first price box already triggered this rule, but at that moment the label beside
    // it still held the previous card's price, so the colour is worked out again.
    ColourRule();
    PanC->show();
}

// Derives the percent from the price in the box, which itself does not change: with cost 80 and
// price 100, switching from markup to margin turns 25,00 into 20,00.
void TFcenniktow::PercentKindChanged(int k) {
    const double price = VariantRound2(Ece[k]->text()), cost = VariantRound2(STcz->text());
    const double pct = CBn[k]->currentIndex() == 1 ? MarginPercent(price, cost) : MarkupPercent(price, cost);
    // The previous flag is restored rather than cleared, because BcenaClick calls this while its
    // own loading is still in progress.
    const bool was = loading_;
    loading_ = true;
    En[k]->setText(FormatAmount(RoundTo(2, pct)));
    loading_ = was;
}

// The reverse direction: the typed percent sets the price, so cost 80 with 25 percent markup gives
// 100. Half-typed text that does not parse leaves the price alone. Nothing is stored until
// SaveLevel runs.
void TFcenniktow::PercentTyped(int k) {
    if (loading_) return;
    const auto pct = ParseTypedNumber(En[k]->text());
    if (!pct) return;
    const auto price = PriceFromPercent(CBn[k]->currentIndex() == 1 ? "m" : "n", VariantRound2(STcz->text()), *pct);
    // No price comes back when the percent cannot be turned into one; the message is shown and the
    // price box keeps its last value.
    if (!price) {
        MH(MarginTooHighText, En[k]);
        return;
    }
    Ece[k]->setText(FormatAmount(*price));
}

// Saves a single level, leaving unsaved values in the other three rows untouched. The right is
// checked here and not when the panel opens, so a user without it can still view and calculate.
void TFcenniktow::SaveLevel(int k) {
    if (panelRow_ < 0 || panelRow_ >= cards_.size()) return;
    if (!HasRight(RightK3)) return;
    if (!CheckNumberFields({Ece[k]})) return;
    const double price = RoundTo(2, FieldNumber(Ece[k]));
    QString error;
    // Levels are numbered from 1 in this call but from 0 in the arrays, hence k + 1.
    if (!SaveLevelPrice(cards_[panelRow_].id, k + 1, price, Gross(), &error)) {
        ShowNotice(error);
        return;
    }
    Card& c = cards_[panelRow_];
    // The price was entered in one basis, so the other is recalculated with the card's VAT.
    // Skipping that would leave the percent or the other price outdated in the table until the
    // next load.
    if (Gross()) {
        c.cb[k] = price;
        c.cn[k] = NetFromGross2(price, c.vat);
    } else {
        c.cn[k] = price;
        c.cb[k] = GrossFromNet2(price, c.vat);
    }
    Lce[k]->setText(FormatAmount(price));
    // The table draws from cards_, so redrawing this row is enough and no query is needed.
    DBGModel->RowChanged(panelRow_);
    if (k == 0) ColourRule();
}

// Marks the first level in maroon while its price differs from the saved one beside it. Rounded
// numbers are compared, not text, so a difference in formatting alone does not count. SaveLevel
// calls it again after updating the label, which clears the colour.
void TFcenniktow::ColourRule() {
    const bool differs = VariantRound2(Ece[0]->text()) != VariantRound2(Lce[0]->text());
    Ece[0]->setStyleSheet(differs ? "color: maroon" : QString());
}

// Unsaved prices are simply dropped, since BcenaClick refills the boxes from cards_ on the next
// opening.
void TFcenniktow::BzpanClick() { PanC->hide(); }

void TFcenniktow::keyPressEvent(QKeyEvent* event) {
    // Escape works in two steps: the first press closes an open panel and the next one the dialog.
    // Left to QDialog, it would close the dialog straight away.
    if (event->key() == Qt::Key_Escape) {
        if (PanC->isVisible()) {
            PanC->hide();
            return;
        }
        reject();
        return;
    }
    if (event->key() == Qt::Key_F3) {
        Esz->setFocus();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace trovela
