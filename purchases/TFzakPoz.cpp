/*
 * Runs the dialog in which one line of a purchase is typed or edited. The constructor builds and
 * wires the widgets once; FormShow then resets them for each showing, so the caller has to set the
 * document's values, rate and price basis before that. LookUpGoods copies a goods card into the
 * fields, price changes run through RecalcPurchasePrice to the sale levels, and BzapClick gathers
 * the widgets into a TLineEntry and hands it to SavePurchaseLine with the draft. While filling_ is
 * set, price changes do not touch the sale levels; lookedUpCode_ and lookedUpCat_ stop repeated
 * look-ups.
 */
#include "purchases/TFzakPoz.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/Dates.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Ini.h"
#include "core/Texts.h"
#include "dictionaries/TFslowniki.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/Ui.h"
#include "core/HomeCurrency.h"
#include "core/Values.h"
#include "core/forms/NamedWidgets.h"
#include "core/forms/NumberField.h"
#include "database/Schema.h"
#include "purchases/PurchaseImport.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

// The parent owns the field and deletes it. With number set, MakeNumberField is applied as well,
// so fields read through Num() should be created that way.
QLineEdit* Edit(QWidget* parent, const char* name, bool number = false) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    if (number) MakeNumberField(e);
    return e;
}

// Editable unless told otherwise: the text of such a combo can be a value that is not in its list,
// so readers take currentText and not an index. CBm and CBplec pass false and accept listed values
// alone.
QComboBox* Combo(QWidget* parent, const char* name, bool editable = true) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setEditable(editable);
    return c;
}

using named::Button;

// The other goods of the substitutes' group (but the code given) added to the grid, by code: read
// down the group's index, whatever the statistics say (a firm whose cards are nearly all in no
// group has them take the link for one every card shares, and read every card in code order);
// ordered by the group first (all of one), so that Firebird sorts the group's cards instead of
// walking every card's code.
void AddSubstitutes(QTableWidget* grid, const QString& group, const QString& code) {
    TDataSet z;
    // A failed query adds nothing and shows no message; the rows the caller has already put in the
    // grid stay.
    if (!OpenQuery(z, "SELECT Kod, Nazw FROM " + Tab("towary") + IndexedBy("towary", {"IDzam"}) +
                          " WHERE IDzam = ? AND Kod <> ? AND Anul <> ? ORDER BY IDzam, Kod",
                   {group, code, QString("T")}))
        return;
    for (; !z.Eof(); z.Next()) {
        grid->insertRow(grid->rowCount());
        grid->setItem(grid->rowCount() - 1, 0, new QTableWidgetItem(z.Str("Kod") + "  " + z.Str("Nazw")));
    }
}

// Read-only, with whole rows selected one at a time, so the delete buttons can take currentRow as
// the one record meant.
QTableWidget* Grid(QWidget* parent, const char* name, const QStringList& titles) {
    auto* g = new QTableWidget(0, int(titles.size()), parent);
    g->setObjectName(name);
    g->setHorizontalHeaderLabels(titles);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->horizontalHeader()->setStretchLastSection(true);
    g->verticalHeader()->hide();
    g->setMinimumHeight(60);
    return g;
}

QString Money(double x) { return FormatAmount(x); }
QString Price(double x) { return FormatPurchasePrice(x); }
double Num(const QLineEdit* e) { return VariantToFloat(e->text()); }

// Does nothing while the shared data module is absent, leaving the list as it was. "SV" has a
// filler of its own, and for it emptyFirst has no effect.
void FillDict(QComboBox* c, const QString& kind, bool emptyFirst = false) {
    if (!dane) return;
    if (kind == "SV") dane->FillVatRateCombo(c, kind);
    else dane->FillDictionaryCombo(c, kind, {}, emptyFirst);
}

}  // namespace

TFzakPoz::TFzakPoz(QWidget* parent) : TEntryDialog(parent) {
    setWindowTitle("Pozycja");
    SetTitle("Pozycja zakupu");
    auto* central = new QWidget(this);
    auto* row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);

    // Left: the line.
    auto* left = new QGroupBox(central);
    auto* g = new QGridLayout(left);
    // r is the running grid row: the last widget of each row advances it with r++. STnrr takes row
    // 0, so the kind buttons land in row 1. A widget added to a row must go before that last one,
    // or it slips down a line.
    int r = 0;
    STnrr = new QLabel(left);
    STnrr->setObjectName("STnrr");
    g->addWidget(STnrr, r++, 0, 1, 4);
    // Radio buttons exclude one another within the same parent. The three kinds live in left, Rcs
    // and Rnc in sale, Rbyd and Rtrz in tabA; moving a pair to a shared parent would merge the
    // choices.
    Rtow = new QRadioButton("Towar", left);
    Rtow->setObjectName("Rtow");
    Rusl = new QRadioButton("Usługa", left);
    Rusl->setObjectName("Rusl");
    Rinn = new QRadioButton("Koszt", left);
    Rinn->setObjectName("Rinn");
    CBKart = new QCheckBox("Dopisz do Kartoteki", left);
    CBKart->setObjectName("CBKart");
    g->addWidget(Rtow, r, 0);
    g->addWidget(Rusl, r, 1);
    g->addWidget(Rinn, r, 2);
    g->addWidget(CBKart, r++, 3);
    Ekod = Edit(left, "Ekod");
    Bsz = Button(left, "Bsz", "F3 - Szukaj");
    Bauto = Button(left, "Bauto", "Autonumer");
    g->addWidget(new QLabel("Kod", left), r, 0);
    g->addWidget(Ekod, r, 1);
    g->addWidget(Bsz, r, 2);
    g->addWidget(Bauto, r++, 3);
    Lnew = new QLabel(left);
    Lnew->setObjectName("Lnew");
    g->addWidget(Lnew, r++, 1, 1, 3);
    Ekat = Edit(left, "Ekat");
    g->addWidget(new QLabel(Settings().Text("NRKAT", "Nr katalogowy"), left), r, 0);
    g->addWidget(Ekat, r++, 1, 1, 3);
    Enazw = Edit(left, "Enazw");
    g->addWidget(new QLabel("Nazwa", left), r, 0);
    g->addWidget(Enazw, r++, 1, 1, 3);
    Eil = Edit(left, "Eil", true);
    CBjm = Combo(left, "CBjm");
    g->addWidget(new QLabel("Ilość", left), r, 0);
    g->addWidget(Eil, r, 1);
    g->addWidget(new QLabel("JM", left), r, 2);
    g->addWidget(CBjm, r++, 3);
    Ec = Edit(left, "Ec", true);
    CBsv = Combo(left, "CBsv");
    g->addWidget(new QLabel("Cena zakupu", left), r, 0);
    g->addWidget(Ec, r, 1);
    g->addWidget(new QLabel("VAT", left), r, 2);
    g->addWidget(CBsv, r++, 3);
    Lcd = new QLabel("Cena dewiz.", left);
    Lcd->setObjectName("Lcd");
    Ecd = Edit(left, "Ecd", true);
    STku = new QLabel(left);
    STku->setObjectName("STku");
    g->addWidget(Lcd, r, 0);
    g->addWidget(Ecd, r, 1);
    g->addWidget(STku, r++, 2, 1, 2);
    STcN = new QLabel(left);
    STcN->setObjectName("STcN");
    STcB = new QLabel(left);
    STcB->setObjectName("STcB");
    g->addWidget(new QLabel("netto / brutto", left), r, 0);
    g->addWidget(STcN, r, 1);
    g->addWidget(STcB, r++, 2);
    CBm = Combo(left, "CBm", false);
    ST = new QLabel("0", left);
    ST->setObjectName("ST");
    g->addWidget(new QLabel("Magazyn", left), r, 0);
    g->addWidget(CBm, r, 1);
    g->addWidget(new QLabel("Stan", left), r, 2);
    g->addWidget(ST, r++, 3);
    CBgr = Combo(left, "CBgr");
    CBpr = Combo(left, "CBpr");
    g->addWidget(new QLabel("Grupa", left), r, 0);
    g->addWidget(CBgr, r, 1);
    g->addWidget(new QLabel("Producent", left), r, 2);
    g->addWidget(CBpr, r++, 3);
    Bdsv = Button(left, "Bdsv", "+ stawka VAT");
    Bdjm = Button(left, "Bdjm", "+ jednostka");
    Bdgr = Button(left, "Bdgr", "+ grupa");
    Bdpr = Button(left, "Bdpr", "+ producent");
    g->addWidget(Bdsv, r, 0);
    g->addWidget(Bdjm, r, 1);
    g->addWidget(Bdgr, r, 2);
    g->addWidget(Bdpr, r++, 3);
    Epkw = Edit(left, "Epkw");
    Epkw->setMaxLength(30);
    Elokm = Edit(left, "Elokm");
    Elokm->setMaxLength(30);
    g->addWidget(new QLabel("PKWiU", left), r, 0);
    g->addWidget(Epkw, r, 1);
    g->addWidget(new QLabel("Lokalizacja", left), r, 2);
    g->addWidget(Elokm, r++, 3);
    row->addWidget(left, 1);

    // Right: the sale prices and the side pages.
    auto* right = new QWidget(central);
    auto* rv = new QVBoxLayout(right);
    rv->setContentsMargins(0, 0, 0, 0);
    auto* sale = new QGroupBox("Ceny sprzedaży w Kartotece", right);
    auto* sg = new QGridLayout(sale);
    const QStringList titles{"", "Netto", "Brutto", "Narzut %", "Marża %", "Zysk"};
    for (int c = 0; c < titles.size(); ++c) sg->addWidget(new QLabel(titles[c], sale), 0, c);
    const QString names[3] = {PriceLevel1Name, PriceLevel2Name, PriceLevel3Name};
    for (int i = 0; i < 3; ++i) {
        sg->addWidget(new QLabel(names[i], sale), i + 1, 0);
        // The addresses of the members let one loop create all fifteen fields. The column order
        // (net, gross, markup, margin, profit) is also the second argument of SaleFieldTyped, so
        // both must change together.
        QLineEdit** cols[5] = {&En[i], &Eb[i], &Ena[i], &Em[i], &Ez[i]};
        const char* prefix[5] = {"En", "Eb", "Ena", "Em", "Ez"};
        for (int c = 0; c < 5; ++c) {
            *cols[c] = new QLineEdit(sale);
            (*cols[c])->setObjectName(QString(prefix[c]) + QString::number(i + 1));
            MakeNumberField(*cols[c]);
            sg->addWidget(*cols[c], i + 1, c + 1);
            // textEdited is raised by the user's typing and not by setText, so the values
            // ShowLevels writes back do not start another calculation. The indexes are captured by
            // value because the loop variables are gone when the signal comes.
            connect(*cols[c], &QLineEdit::textEdited, this, [this, i, c] { SaleFieldTyped(i, c); });
        }
    }
    CBsvs = Combo(sale, "CBsvs");
    CBwal = Combo(sale, "CBwal");
    sg->addWidget(new QLabel("VAT sprz.", sale), 4, 0);
    sg->addWidget(CBsvs, 4, 1);
    sg->addWidget(new QLabel("Waluta", sale), 4, 2);
    sg->addWidget(CBwal, 4, 3);
    CBlicz = new QCheckBox("Licz z narzutu", sale);
    CBlicz->setObjectName("CBlicz");
    CBlma = new QCheckBox("Licz z marży", sale);
    CBlma->setObjectName("CBlma");
    Rcs = new QRadioButton("Zastąpić nowymi", sale);
    Rcs->setObjectName("Rcs");
    Rnc = new QRadioButton("NIE zmieniać cen", sale);
    Rnc->setObjectName("Rnc");
    CBncz = new QCheckBox("Nie zmieniać ceny zakupu", sale);
    CBncz->setObjectName("CBncz");
    sg->addWidget(CBlicz, 5, 0, 1, 2);
    sg->addWidget(CBlma, 5, 2, 1, 2);
    sg->addWidget(Rcs, 6, 0, 1, 2);
    sg->addWidget(Rnc, 6, 2, 1, 2);
    sg->addWidget(CBncz, 6, 4, 1, 2);
    rv->addWidget(sale);

    // The order of the pages is used by number elsewhere: 0 substitutes, 1 serial numbers, 2 unit
    // conversion, 3 farm records. ApplyPanelChoice and the F8 key depend on it, so a new page
    // belongs at the end or both need changing.
    PagesSide = new QTabWidget(right);
    PagesSide->setObjectName("PagesSide");
    // Zamiennik.
    auto* tabZ = new QWidget;
    auto* gz = new QGridLayout(tabZ);
    Ekodz = Edit(tabZ, "Ekodz");
    BzamSz = Button(tabZ, "BzamSz", "F4 - Pokaż");
    SGz = Grid(tabZ, "SGz", {"Zamienniki"});
    gz->addWidget(new QLabel("Produkt będzie zamiennikiem do produku", tabZ), 0, 0);
    gz->addWidget(Ekodz, 0, 1);
    gz->addWidget(BzamSz, 0, 2);
    gz->addWidget(SGz, 1, 0, 1, 3);
    PagesSide->addTab(tabZ, "Zamiennik");
    // S/N.
    auto* tabSN = new QWidget;
    auto* gs = new QGridLayout(tabSN);
    Esn = Edit(tabSN, "Esn");
    CBdw = new QCheckBox("Data ważn.", tabSN);
    CBdw->setObjectName("CBdw");
    DTdw = new QDateEdit(QDate::currentDate(), tabSN);
    DTdw->setObjectName("DTdw");
    DTdw->setCalendarPopup(true);
    Bdsn = Button(tabSN, "Bdsn", "F8 - Dodaj");
    BusSn = Button(tabSN, "BusSn", "Usuń");
    SGsn = Grid(tabSN, "SGsn", {"Numer seryjny", "Data ważn."});
    gs->addWidget(new QLabel("Nr seryjny", tabSN), 0, 0);
    gs->addWidget(Esn, 0, 1);
    gs->addWidget(CBdw, 0, 2);
    gs->addWidget(DTdw, 0, 3);
    gs->addWidget(Bdsn, 0, 4);
    gs->addWidget(SGsn, 1, 0, 1, 4);
    gs->addWidget(BusSn, 1, 4, Qt::AlignTop);
    PagesSide->addTab(tabSN, "S/N");
    // Przeliczniki.
    auto* tabP = new QWidget;
    auto* gp = new QGridLayout(tabP);
    Eil2 = Edit(tabP, "Eil2", true);
    CBjm2 = Combo(tabP, "CBjm2");
    Ec2 = Edit(tabP, "Ec2", true);
    Eprzel = Edit(tabP, "Eprzel", true);
    Ekurs2 = Edit(tabP, "Ekurs2", true);
    B1xkurs = Button(tabP, "B1xkurs", "1/x");
    STw2 = new QLabel("0,00", tabP);
    STw2->setObjectName("STw2");
    gp->addWidget(new QLabel("Ilość na fakturze", tabP), 0, 0);
    gp->addWidget(Eil2, 0, 1);
    gp->addWidget(CBjm2, 0, 2);
    gp->addWidget(new QLabel("Cena", tabP), 0, 3);
    gp->addWidget(Ec2, 0, 4);
    gp->addWidget(new QLabel("Przelicznik  x", tabP), 1, 0);
    gp->addWidget(Eprzel, 1, 1);
    gp->addWidget(new QLabel("Kurs", tabP), 2, 0);
    gp->addWidget(Ekurs2, 2, 1);
    gp->addWidget(B1xkurs, 2, 2);
    gp->addWidget(STw2, 2, 3);
    gp->setRowStretch(3, 1);
    PagesSide->addTab(tabP, "Przeliczniki");
    // ARiMR.
    auto* tabA = new QWidget;
    auto* ga = new QGridLayout(tabA);
    Rbyd = new QRadioButton("Bydło", tabA);
    Rbyd->setObjectName("Rbyd");
    Rtrz = new QRadioButton("Trzoda", tabA);
    Rtrz->setObjectName("Rtrz");
    Rbyd->setChecked(true);
    Eewid = Edit(tabA, "Eewid");
    Eozn = Edit(tabA, "Eozn");
    Eit = new QLineEdit(tabA);
    Eit->setObjectName("Eit");
    MakeNumberField(Eit, true);
    CBplec = Combo(tabA, "CBplec", false);
    CBplec->addItems({"XX", "XY"});
    DTprz = new QDateEdit(QDate::currentDate(), tabA);
    DTprz->setObjectName("DTprz");
    DTprz->setCalendarPopup(true);
    BdARM = Button(tabA, "BdARM", "F8 - Dodaj");
    BusArm = Button(tabA, "BusArm", "Usuń");
    SGarm = Grid(tabA, "SGarm", {"", "Nr", "szt / płeć", "Data przybycia"});
    ga->addWidget(Rbyd, 0, 0);
    ga->addWidget(Rtrz, 0, 1);
    ga->addWidget(new QLabel("Nr identyf.", tabA), 0, 2);
    ga->addWidget(Eewid, 0, 3);
    ga->addWidget(new QLabel("Oznaczenie stada", tabA), 1, 0);
    ga->addWidget(Eozn, 1, 1);
    ga->addWidget(new QLabel("szt", tabA), 1, 2);
    ga->addWidget(Eit, 1, 3);
    ga->addWidget(CBplec, 2, 0);
    ga->addWidget(new QLabel("Data przybycia", tabA), 2, 1);
    ga->addWidget(DTprz, 2, 2);
    ga->addWidget(BdARM, 2, 3);
    ga->addWidget(SGarm, 3, 0, 1, 3);
    ga->addWidget(BusArm, 3, 3, Qt::AlignTop);
    PagesSide->addTab(tabA, "ARiMR");
    rv->addWidget(PagesSide, 1);
    auto* choice = new QHBoxLayout;
    HLwybor = Button(right, "HLwybor", "dostosuj");
    PanWy = new QGroupBox("Dostępne opcje", right);
    PanWy->setObjectName("PanWy");
    auto* pw = new QHBoxLayout(PanWy);
    CZAM = new QCheckBox("Zamiennik", PanWy);
    CZAM->setObjectName("CZAM");
    CSN = new QCheckBox("S/N", PanWy);
    CSN->setObjectName("CSN");
    CPRZ = new QCheckBox("Przeliczniki", PanWy);
    CPRZ->setObjectName("CPRZ");
    CARM = new QCheckBox("ARiMR", PanWy);
    CARM->setObjectName("CARM");
    BwyZap = Button(PanWy, "BwyZap", "Zapisz");
    BwyRez = Button(PanWy, "BwyRez", "X");
    for (QWidget* w : std::initializer_list<QWidget*>{CZAM, CSN, CPRZ, CARM, BwyZap, BwyRez}) pw->addWidget(w);
    PanWy->hide();
    choice->addWidget(HLwybor);
    choice->addWidget(PanWy, 1);
    rv->addLayout(choice);
    row->addWidget(right, 1);
    Body->insertWidget(2, central, 1);

    AttachAutoComplete(Ekod, &TFkontrol::SLkod);
    AttachAutoComplete(Ekodz, &TFkontrol::SLkod);
    AttachAutoComplete(Ekat, &TFkontrol::SLkat);
    // Behaviour.
    for (QRadioButton* k : {Rtow, Rusl, Rinn}) connect(k, &QRadioButton::toggled, this, [this] { KindChanged(); });
    // editingFinished comes on Enter and on leaving the field, even if the text is the same.
    // Without the comparison, merely passing through the field would load the card again and
    // overwrite the name, price and quantity already typed.
    connect(Ekod, &QLineEdit::editingFinished, this, [this] {
        if (Ekod->text() != lookedUpCode_) LookUpGoods();
    });
    // The catalogue number finds a card only while the code field is empty; otherwise LookUpGoods
    // searches by the code.
    connect(Ekat, &QLineEdit::editingFinished, this, [this] {
        if (Ekat->text() != lookedUpCat_) LookUpGoods(Ekat->text());
    });
    // textChanged also fires on setText, which is how prices set by PriceFromCurrency and
    // ConvertUnits reach the recalculation. The focus test limits the copy into Ecd to a price
    // being typed by hand, so the loaders' own Ecd values are not overwritten.
    connect(Ec, &QLineEdit::textChanged, this, [this] {
        if (!ForeignRow() && Ec->hasFocus()) Ecd->setText(Ec->text());
        RecalcPurchasePrice();
    });
    // Reacts to typing alone: LookUpGoods and FormShow set both Ecd and Ec themselves.
    connect(Ecd, &QLineEdit::textEdited, this, [this] { PriceFromCurrency(); });
    // The sale rate follows the purchase rate, except on a foreign row, where it becomes the basic
    // rate. During filling the loaders set the sale rate themselves, so only the net and gross
    // labels are refreshed.
    connect(CBsv, &QComboBox::currentTextChanged, this, [this] {
        RecalcPurchasePrice();
        if (filling_) return;
        SetComboText(CBsvs, ForeignRow() ? VatLabelBasic : CBsv->currentText());
    });
    // Markup and margin cannot both drive the prices, so ticking one clears the other. The
    // clearing raises toggled with false, which does nothing, so the two handlers do not chase
    // each other. Both may be off, which means SaleDriver::None.
    connect(CBlicz, &QCheckBox::toggled, this, [this](bool on) {
        if (on) CBlma->setChecked(false);
    });
    connect(CBlma, &QCheckBox::toggled, this, [this](bool on) {
        if (on) CBlicz->setChecked(false);
    });
    connect(Bsz, &QPushButton::clicked, this, [this] {
        QDialog* list = EnsureFwybTow();
        if (!list) {
            ShowNotice(NotAvailableText("TOW"));
            return;
        }
        if (ShowModal(list) != QDialog::Accepted) return;
        SelectGoods(Field(list, "Kod").toString(), Field(list, "Mag").toString());
    });
    connect(Bauto, &QPushButton::clicked, this, [this] {
        // Setting the text from code raises no editingFinished, so the look-up has to be called
        // here. For a code with no card it marks the line as new and applies the default markups.
        Ekod->setText(NextAutomaticCode(Settings().N1("AUTON", 4)));
        LookUpGoods();
        Enazw->setFocus();
    });
    connect(Bdsn, &QPushButton::clicked, this, [this] { AddSerial(); });
    // With an expiry date ticked, Enter moves on to the date and the number is added later by the
    // button or F8; without one it is added at once.
    connect(Esn, &QLineEdit::returnPressed, this, [this] {
        if (CBdw->isChecked()) DTdw->setFocus();
        else AddSerial();
    });
    connect(BusSn, &QPushButton::clicked, this, [this] {
        // With no row selected the first one is meant. The test for an empty grid must stay ahead
        // of item(row, 0), which would be null there.
        const int row = SGsn->currentRow() >= 0 ? SGsn->currentRow() : 0;
        if (SGsn->rowCount() == 0) return;
        if (AskYesNoDefaultNo("Usunąć pozycję " + SGsn->item(row, 0)->text() + " ?") != 6) return;
        // The record's id travels in the UserRole data of the first column, put there by
        // LoadSerialNumbersGrid. The grid is read again even after a failed delete, so it shows
        // what is stored.
        if (!DeleteLineRecord(SGsn->item(row, 0)->data(Qt::UserRole).toString())) ShowNotice(LastExecError);
        LoadSerialNumbersGrid();
    });
    connect(BdARM, &QPushButton::clicked, this, [this] { AddFarm(); });
    // Works as the serial number delete does: first row by default, id from the UserRole data, and
    // a reload after either outcome.
    connect(BusArm, &QPushButton::clicked, this, [this] {
        const int row = SGarm->currentRow() >= 0 ? SGarm->currentRow() : 0;
        if (SGarm->rowCount() == 0) return;
        if (AskYesNoDefaultNo("Usunąć pozycję " + SGarm->item(row, 0)->text() + " ?") != 6) return;
        if (!DeleteLineRecord(SGarm->item(row, 0)->data(Qt::UserRole).toString())) ShowNotice(LastExecError);
        LoadFarmGrid();
    });
    for (QLineEdit* e : {Eil2, Eprzel, Ec2}) connect(e, &QLineEdit::textEdited, this, [this] { ConvertUnits(); });
    // The product is for display; Gather reads neither the rate nor this label. A rate of 4.25 and
    // a price of 10 show 42.50.
    connect(Ekurs2, &QLineEdit::textChanged, this, [this] {
        STw2->setText(Money(RoundTo(4, Num(Ekurs2)) * RoundTo(2, Num(Ec))));
    });
    connect(B1xkurs, &QPushButton::clicked, this, [this] {
        // An empty result means that the rate has no reciprocal: the field keeps its text and the
        // message points to it.
        const std::optional<double> r = ReciprocalRate(Num(Ekurs2));
        if (!r) {
            MH("Podaj kurs różny od 0", Ekurs2);
            return;
        }
        Ekurs2->setText(FormatGrouped4(*r));
    });
    connect(BzamSz, &QPushButton::clicked, this, [this] { LoadSubstituteOf(); });
    connect(Ekodz, &QLineEdit::editingFinished, this, [this] {
        if (!Ekodz->text().isEmpty()) LoadSubstituteOf();
    });
    connect(HLwybor, &QPushButton::clicked, this, [this] { PanWy->setVisible(PanWy->isHidden()); });
    connect(BwyRez, &QPushButton::clicked, this, [this] { PanWy->hide(); });
    connect(BwyZap, &QPushButton::clicked, this, [this] {
        // The tags written here must be those ApplyPanelChoice reads, in the same spelling. The
        // choice is stored in the ini and applied by reading it back, not from the check boxes.
        const QString choice = MakeFlagTag(CZAM->isChecked(), "ZAM") + MakeFlagTag(CSN->isChecked(), "SN") +
                               MakeFlagTag(CPRZ->isChecked(), "PRZ") + MakeFlagTag(CARM->isChecked(), "ARM");
        if (Fkontrol) Fkontrol->LMDIni().WriteString("PARAM", "WYBORPOZZA", choice);
        PanWy->hide();
        ApplyPanelChoice();
    });
    // The small links that add a dictionary entry; the list is filled again afterwards.
    auto addEntry = [this](void (TFslowniki::*add)(QString&), QComboBox* combo, const QString& kind,
                           bool emptyFirst) {
        // The dictionary form may be unavailable; then a notice is shown and the combo is not
        // touched.
        auto* dict = EnsureFslowniki<TFslowniki>();
        if (!dict) return ShowNotice(NotAvailableText("SLO"));
        QString out;
        (dict->*add)(out);
        // Refilling replaces the list, so the text is taken before it and put back after it. The
        // line keeps its present value and the new entry is just one more choice.
        const QString keep = combo->currentText();
        FillDict(combo, kind, emptyFirst);
        SetComboText(combo, keep);
    };
    // addEntry is local to the constructor, so the handler must hold a copy; captured by reference
    // it would be gone by the time the button is pressed.
    connect(Bdsv, &QPushButton::clicked, this, [=, this] { addEntry(&TFslowniki::AddVatRate, CBsv, "SV", false); });
    connect(Bdjm, &QPushButton::clicked, this, [=, this] { addEntry(&TFslowniki::AddUnit, CBjm, "JM", false); });
    connect(Bdgr, &QPushButton::clicked, this, [=, this] { addEntry(&TFslowniki::AddGoodsGroup, CBgr, "GT", true); });
    connect(Bdpr, &QPushButton::clicked, this, [=, this] { addEntry(&TFslowniki::AddProducer, CBpr, "PR", true); });
    ApplyPanelChoice();
    // Only the starting choice comes from the settings. FormShow does not set it again, so what
    // the user picks holds for later showings of the same dialog.
    if (Settings().Text("LICZCEN", "T") == "T") Rcs->setChecked(true);
    else Rnc->setChecked(true);
    // Checked after the signals are connected, so that KindChanged runs and gives the quantity
    // field its first colour.
    Rtow->setChecked(true);
    resize(1200, 620);
}

// Shows or hides the side pages by the stored choice and sets the check boxes to match. A page is
// hidden only when its tag reads "N".
void TFzakPoz::ApplyPanelChoice() {
    const QString choice = Fkontrol ? Fkontrol->LMDIni().ReadString("PARAM", "WYBORPOZZA") : QString();
    QCheckBox* boxes[4] = {CZAM, CSN, CPRZ, CARM};
    const char* tags[4] = {"ZAM", "SN", "PRZ", "ARM"};
    int first = -1;
    for (int i = 0; i < 4; ++i) {
        const bool shown = GetTagValue(choice, tags[i]) != "N";
        PagesSide->setTabVisible(i, shown);
        boxes[i]->setChecked(shown);
        // The farm page is left out of the search for the page to open: it comes to the front only
        // if the other three are hidden. With "ZAM" hidden and "SN" shown, first becomes 1 and the
        // serial numbers open.
        if (shown && first < 0 && i < 3) first = i;
    }
    PagesSide->setCurrentIndex(first >= 0 ? first : 3);
}

// The rate to four decimals. Zero is taken as 1, so a missing rate does not turn converted prices
// into zero.
double TFzakPoz::Rate() const {
    const double r = VariantRound4(ExchangeRate);
    return r == 0 ? 1 : r;
}

// The value of one unit of the currency, for rates quoted for several units: 1.15 for 100 units
// makes 0.0115. Prices are multiplied by this and not by Rate().
double TFzakPoz::PerUnit() const { return RatePerUnit(Rate(), ExchangeRateUnits); }

// The rate decides, not the name of the currency: a rate of 1 for one unit counts as a
// home-currency row. 4.25 for 1, or 1 for 100, makes the row foreign and shows the currency price.
bool TFzakPoz::ForeignRow() const {
    return VariantRound4(ExchangeRate) != 1 || RateUnits(ExchangeRateUnits) != 1;
}

// Collects what the sale price calculations need from the form: the sale VAT rate, the price basis
// and the cost. Any basis other than "B" is treated as net.
TSaleRules TFzakPoz::Rules() const {
    TSaleRules r;
    r.rate = ImportVatPercent(CBsvs->currentText());
    r.basis = PriceBasis == "B" ? "B" : "N";
    double c = RoundTo(PurchasePriceDecimals, Num(Ec));
    // When goods are sold in the currency they are bought in, the cost must be the currency price;
    // otherwise the markup would compare amounts in two currencies.
    if (CBwal->currentText() == Currency && ForeignRow()) c = RoundTo(PurchasePriceDecimals, Num(Ecd));
    r.cost = c;
    return r;
}

// The values are listed in the field order of TSaleLevel: net, gross, markup, margin, profit. All
// are rounded to two decimals, so the calculations start from what the user sees. The array must
// have room for three levels.
void TFzakPoz::ReadLevels(TSaleLevel l[3]) const {
    for (int i = 0; i < 3; ++i)
        l[i] = {RoundTo(2, Num(En[i])), RoundTo(2, Num(Eb[i])), RoundTo(2, Num(Ena[i])),
                RoundTo(2, Num(Em[i])), RoundTo(2, Num(Ez[i]))};
}

// The field with the focus is skipped: rewriting it would reformat a half-typed number and send
// the cursor to the end. It keeps the user's text while the other fields follow.
void TFzakPoz::ShowLevels(const TSaleLevel l[3]) {
    for (int i = 0; i < 3; ++i) {
        const double v[5] = {l[i].net, l[i].gross, l[i].markup, l[i].margin, l[i].profit};
        QLineEdit* e[5] = {En[i], Eb[i], Ena[i], Em[i], Ez[i]};
        for (int c = 0; c < 5; ++c)
            if (!e[c]->hasFocus()) e[c]->setText(Money(v[c]));
    }
}

// The typed column becomes the given value and the rest of that level is worked out from it. The
// other two levels are only read and shown again. The level must be 0 to 2, and which follows the
// column order set in the constructor.
void TFzakPoz::SaleFieldTyped(int level, int which) {
    TSaleLevel l[3];
    ReadLevels(l);
    const TSaleRules r = Rules();
    switch (which) {
        case 0: SaleNetTyped(l[level], r); break;
        case 1: SaleGrossTyped(l[level], r); break;
        case 2: SaleMarkupTyped(l[level], r); break;
        case 3: SaleMarginTyped(l[level], r); break;
        default: SaleProfitTyped(l[level], r, RoundTo(2, Num(Ec))); break;
    }
    ShowLevels(l);
}

// Works out the margins for the prices as they stand. The cost is read from the net label, so
// RecalcPurchasePrice has to fill that label first. If the sale is in the purchase's foreign
// currency, the currency price is used instead.
void TFzakPoz::RecomputeMargins() {
    TSaleLevel l[3];
    ReadLevels(l);
    double cost = VariantToFloat(STcN->text());
    if (CBwal->currentText() == Currency && ForeignRow()) cost = Num(Ecd);
    const SaleDriver d = CBlicz->isChecked() ? SaleDriver::Markup
                         : CBlma->isChecked() ? SaleDriver::Margin
                                              : SaleDriver::None;
    SaleRecomputeMargins(l, d, cost);
    ShowLevels(l);
}

// Shows the typed price as net and as gross, then carries the change to the sale levels. At 23%
// VAT, a price of 100 on basis "N" gives 100 net and 123 gross; 123 on basis "B" gives the same
// pair.
void TFzakPoz::RecalcPurchasePrice() {
    const double r = ImportVatPercent(CBsv->currentText());
    const double p = RoundTo(PurchasePriceDecimals, Num(Ec));
    if (PriceBasis == "B") {
        STcB->setText(Price(p));
        STcN->setText(Price(NetFromGrossPurchase(p, r)));
    } else {
        STcN->setText(Price(p));
        STcB->setText(Price(GrossFromNetPurchase(p, r)));
    }
    // A loader is still writing the fields: the labels are already right, but recalculating now
    // would mix the new cost with the sale prices of the previous card.
    if (filling_) return;
    TSaleLevel l[3];
    ReadLevels(l);
    const SaleDriver d = CBlicz->isChecked() ? SaleDriver::Markup
                         : CBlma->isChecked() ? SaleDriver::Margin
                                              : SaleDriver::None;
    // Sale prices move with the cost only if they are to be replaced and a markup or margin drives
    // them. In the other cases they stay and only the margins change.
    if (Rcs->isChecked() && d != SaleDriver::None) {
        SalePurchasePriceChanged(l, d, true, Rules());
        ShowLevels(l);
    }
    // Reads the levels from the fields again, so the ShowLevels above must come before it.
    RecomputeMargins();
}

void TFzakPoz::PriceFromCurrency() {
    Ec->setText(Price(RoundTo(PurchasePriceDecimals,
                              RoundTo(PurchasePriceDecimals, Num(Ecd)) * PerUnit())));
}

// Starts the sale levels for goods without a card, replacing what the fields showed before. Mode
// "T" sets three markups and "M" three margins; in any other mode the check boxes are left as they
// are.
void TFzakPoz::ApplyNewCardDefaults() {
    TSaleLevel l[3];
    const QString mode = Settings().Text("MARZAK", "N");
    // The key "MARZAK" is read twice: its text gives the mode above, its number the percentage of
    // the first level. With "T" and 30, level one starts at a markup of 30.
    const double p[3] = {Settings().F1("MARZAK"), Settings().F1("MARZAK2"), Settings().F1("MARZAK3")};
    if (mode == "T") {
        CBlicz->setChecked(true);
        for (int i = 0; i < 3; ++i) l[i].markup = RoundTo(2, p[i]);
    } else if (mode == "M") {
        CBlma->setChecked(true);
        for (int i = 0; i < 3; ++i) l[i].margin = RoundTo(2, p[i]);
    }
    ShowLevels(l);
}

// A change of kind calls this for the button switched off and for the one switched on, so it
// relies on the present state alone. A service with no quantity gets 1; a quantity already typed
// is kept.
void TFzakPoz::KindChanged() {
    const bool service = Rusl->isChecked();
    Eil->setStyleSheet(service ? "background: #DDDDDD" : "background: #FFFF88");
    if (service && Num(Eil) == 0) Eil->setText("1");
}

void TFzakPoz::SelectGoods(const QString& code, const QString& warehouse) {
    if (code.trimmed().isEmpty()) return;
    Ekod->setText(code);
    // The warehouse has to be set before the look-up, which searches within it when there are
    // several warehouses.
    if (!warehouse.isEmpty()) SetComboText(CBm, warehouse);
    LookUpGoods();
    Eil->setFocus();
}

// Finds the goods card and fills the form from it, or prepares the form for a new card. The code
// is remembered before the query, so a code that was not found, or whose query failed, is not
// searched again each time the field is left.
void TFzakPoz::LookUpGoods(const QString& catalogue) {
    lookedUpCode_ = Ekod->text();
    QString sql = "SELECT TOP 1 * FROM " + Tab("towary") + " WHERE Anul <> ?";
    QVariantList params{QString("T")};
    // The code wins over the catalogue number: with "A1" in the code field and "X9" passed in, the
    // search is for the code "A1".
    const bool byCode = catalogue.isEmpty() || !Ekod->text().isEmpty();
    if (byCode) {
        sql += " AND Kod = ?";
        params << Ekod->text();
    } else {
        sql += " AND Kat = ?";
        params << catalogue;
    }
    // With several warehouses the same code may have a card in each, so the search is narrowed to
    // one. An empty warehouse means "1", as it does in Gather.
    if (MultiWarehouse == "T") {
        sql += " AND Mag = ?";
        params << (CBm->currentText().isEmpty() ? QString("1") : CBm->currentText());
    }
    TDataSet ds;
    if (!OpenQuery(ds, sql, params)) {
        ShowNotice(LastExecError);
        return;
    }
    // From here on the fields are set by the program. Every way out below must clear the flag, or
    // later price changes would no longer reach the sale levels.
    filling_ = true;
    // No card: the name, price and units already typed stay, since they will describe the new one.
    // The stock and the substitutes of the previous card are removed.
    if (ds.Eof()) {
        Lnew->setText("Nowa pozycja");
        Lnew->setStyleSheet("background: #AAAAFF");
        ST->setText("0");
        ApplyNewCardDefaults();
        SGz->setRowCount(0);
        filling_ = false;
        return;
    }
    Lnew->setText("Pozycja istniejąca");
    Lnew->setStyleSheet("background: #AAFFAA");
    const QString tu = ds.Str("TU");
    (tu == "U" ? Rusl : tu == "K" ? Rinn : Rtow)->setChecked(true);
    // The field takes the code as the card spells it, and the remembered code must follow; if the
    // two differed, leaving the field would start a second look-up.
    Ekod->setText(ds.Str("Kod"));
    lookedUpCode_ = Ekod->text();
    // A card without a catalogue number keeps the one that was passed in.
    Ekat->setText(ds.Str("Kat").isEmpty() ? catalogue : ds.Str("Kat"));
    lookedUpCat_ = Ekat->text();
    Enazw->setText(ds.Str("Nazw"));
    Eil->setText("1");
    Ecd->setText(Price(ds.Float("Cd")));
    // On a foreign row the home price is derived from the card's currency price, with the same
    // rounding as PriceFromCurrency. On a home row the card's gross or net price is taken
    // directly, by the basis of the document.
    if (ForeignRow()) Ec->setText(Price(RoundTo(PurchasePriceDecimals, RoundTo(PurchasePriceDecimals, ds.Float("Cd")) * PerUnit())));
    else Ec->setText(Price(PriceBasis == "B" ? ds.Float("CzB") : ds.Float("Cz")));
    SetComboText(CBjm, ds.Str("JM"));
    // A farmer's purchase keeps the rate FormShow set for it; the sale rate below still comes from
    // the card.
    if (!FarmerPurchase) SetComboText(CBsv, ds.Str("NVat"));
    SetComboText(CBsvs, ds.Str("NVat"));
    SetComboText(CBgr, ds.Str("Gr"));
    SetComboText(CBpr, ds.Str("Pr"));
    if (!ds.Str("Wal").isEmpty()) SetComboText(CBwal, ds.Str("Wal"));
    Epkw->setText(ds.Str("Pkw"));
    Elokm->setText(ds.Str("lokm"));
    const SaleDriver d = SaleDriverOfRoCN(ds.Str("RoCN"));
    CBlicz->setChecked(d == SaleDriver::Markup);
    CBlma->setChecked(d == SaleDriver::Margin);
    TSaleLevel l[3];
    for (int i = 0; i < 3; ++i) {
        const QString n = QString::number(i + 1);
        l[i].net = ds.Float("CN" + n);
        l[i].gross = ds.Float("CB" + n);
        // The card has one stored percentage for each level, and the driver tells whether it is a
        // markup or a margin. With a markup driver, 25 in "na1" becomes a markup of 25, and the
        // margin is worked out further down.
        const double na = RoundTo(2, ds.Float("na" + n));
        if (d == SaleDriver::Markup) l[i].markup = na;
        if (d == SaleDriver::Margin) l[i].margin = na;
    }
    ST->setText(FormatQuantity(ds.Field("STAN")));
    const QString group = ds.Str("IDzam");
    ds.Close();
    ShowLevels(l);
    // Cleared before the recalculation, so that it goes past the labels and on to the sale levels.
    // ShowLevels has to come earlier, because the calculation reads the levels back from the
    // fields.
    filling_ = false;
    RecalcPurchasePrice();
    RecomputeMargins();
    // The goods' substitutes and its unit conversion.
    SGz->setRowCount(0);
    if (!group.isEmpty()) {
        AddSubstitutes(SGz, group, Ekod->text());
    }
    QString unit;
    double factor = 0;
    LoadUnitConversion(Ekod->text(), unit, factor);
    Eprzel->setText(FormatGrouped4(factor));
    if (!unit.isEmpty()) SetComboText(CBjm2, unit);
}

// Finds the card that the goods will be a substitute for and keeps its id and group for Gather.
// Both are cleared first, so after a failed search the save does not get those of an earlier card.
void TFzakPoz::LoadSubstituteOf() {
    SGz->setRowCount(0);
    substituteGroup_.clear();
    substituteId_.clear();
    TDataSet ds;
    QString sql = "SELECT TOP 1 ID, IDzam FROM " + Tab("towary") + " WHERE Kod = ? AND Anul <> ?";
    QVariantList params{Ekodz->text(), QString("T")};
    if (MultiWarehouse == "T") {
        sql += " AND Mag = ?";
        params << CBm->currentText();
    }
    if (!OpenQuery(ds, sql, params)) {
        ShowNotice(LastExecError);
        return;
    }
    if (ds.Eof()) {
        ShowNotice("Nie znaleziono towaru o kodzie " + Ekodz->text());
        return;
    }
    substituteId_ = ds.Str("ID");
    substituteGroup_ = ds.Str("IDzam");
    ds.Close();
    // The card itself goes in first, since AddSubstitutes leaves out the code it is given.
    SGz->insertRow(0);
    SGz->setItem(0, 0, new QTableWidgetItem(Ekodz->text()));
    // A card in no group has no other substitutes to list; its id is still kept for the save.
    if (substituteGroup_.isEmpty()) return;
    AddSubstitutes(SGz, substituteGroup_, Ekodz->text());
}

// Rebuilds the list from the stored records of this line and empties the entry field for the next
// number. The id kept with each row is what the delete button uses.
void TFzakPoz::LoadSerialNumbersGrid() {
    QList<TSerialNumber> list;
    LoadSerialNumbers(LineID, list);
    SGsn->setRowCount(0);
    Esn->clear();
    for (const TSerialNumber& s : list) {
        const int r = SGsn->rowCount();
        SGsn->insertRow(r);
        auto* item = new QTableWidgetItem(s.number);
        item->setData(Qt::UserRole, s.IDe);
        SGsn->setItem(r, 0, item);
        SGsn->setItem(r, 1, new QTableWidgetItem(StoredDateToLongText(s.expiry)));
    }
    BusSn->setEnabled(SGsn->rowCount() > 0);
}

// Rebuilds the farm records in the same way. The animal's number is emptied for the next entry,
// while the herd mark stays. The third column holds either a sex or a count, depending on the
// record.
void TFzakPoz::LoadFarmGrid() {
    QList<TFarmRecord> list;
    LoadFarmRecords(LineID, list);
    SGarm->setRowCount(0);
    Eewid->clear();
    for (const TFarmRecord& f : list) {
        const int r = SGarm->rowCount();
        SGarm->insertRow(r);
        auto* item = new QTableWidgetItem(f.kind);
        item->setData(Qt::UserRole, f.IDe);
        SGarm->setItem(r, 0, item);
        SGarm->setItem(r, 1, new QTableWidgetItem(f.id));
        SGarm->setItem(r, 2, new QTableWidgetItem(f.sexOrCount));
        SGarm->setItem(r, 3, new QTableWidgetItem(StoredDateToLongText(f.arrival)));
    }
    BusArm->setEnabled(SGarm->rowCount() > 0);
}

// Writes the number to the database at once, under the id of the line, although the line itself
// may not be saved yet. For a new line closed without saving, done() removes such records.
void TFzakPoz::AddSerial() {
    const QString hint = SerialNumberHint(Esn->text(), Ekod->text());
    if (!hint.isEmpty()) {
        MH(hint, Esn->text().trimmed().isEmpty() ? static_cast<QWidget*>(Esn) : Ekod);
        return;
    }
    bool failed = false;
    // The call comes first because it sets failed. A query that could not be run counts as a
    // refusal, so a possible duplicate is not written.
    if (SerialNumberTaken(Esn->text(), LineID, &failed) || failed) {
        ShowNotice(failed ? LastExecError : SerialTakenText(Esn->text()));
        return;
    }
    // An expiry date that is not ticked is passed as an empty text, not as the date shown in the
    // field.
    if (!AddSerialNumber(LineID, Esn->text(), Ekod->text(), Ekat->text(), Enazw->text(),
                         SupplierAlias, CBdw->isChecked() ? DTdw->date().toString("yyyyMMdd") : QString(),
                         DocNumber))
        ShowNotice(LastExecError);
    LoadSerialNumbersGrid();
}

// Cattle need a number of their own, and a missing farm number only raises a question. For pigs
// the farm number is required. As with serial numbers, the record is written at once under the
// line's id.
void TFzakPoz::AddFarm() {
    const bool cattle = Rbyd->isChecked();
    if (cattle && Eewid->text().trimmed().isEmpty()) {
        MH("Wprowadż numer identyfikacyjny", Eewid);
        return;
    }
    if (!cattle && FarmNumber.trimmed().isEmpty()) {
        MH("Nie podano Nr Gospodarstwa w Nagłówku Zakupu", Rtrz);
        return;
    }
    if (cattle && FarmNumber.trimmed().isEmpty() &&
        AskYesNoDefaultNo("Nie podano Nr Gospodarstwa w Nagłówku Zakupu czy zapisać ?") != 6)
        return;
    bool failed = false;
    // Only the numbers of cattle are tested for duplicates: pigs are recorded under the herd mark,
    // which can repeat. A failed query stops the entry too.
    if (cattle && (FarmIdentifierTaken(Eewid->text(), &failed) || failed)) {
        ShowNotice(failed ? LastExecError
                          : "Numer identyfikacyjny " + Eewid->text() + " jest już zapisany");
        return;
    }
    if (!AddFarmRecord(LineID, cattle ? 'B' : 'T', cattle ? Eewid->text() : Eozn->text(),
                       int(VariantToInt(Eit->text())), DocDate, SupplierAlias,
                       DTprz->date().toString("yyyyMMdd"), DocNumber, FarmNumber,
                       CBplec->currentText(), Ekod->text(), Ekat->text(), Enazw->text()))
        ShowNotice(LastExecError);
    LoadFarmGrid();
}

// Turns the quantity and price in the invoice's unit into those of the stock unit. If the
// conversion is refused, the present values stay. Setting the price also recalculates the labels
// and the sale levels.
void TFzakPoz::ConvertUnits() {
    double q = 0, p = 0;
    if (!ConvertInvoiceUnit(Num(Eil2), Num(Eprzel), Num(Ec2), q, p)) return;
    Eil->setText(FormatQuantity(q));
    Ec->setText(Price(p));
}

// Copies the form into a plain record without checking it or changing anything, so that the check
// and the save work on the same values.
TLineEntry TFzakPoz::Gather() const {
    TLineEntry e;
    e.newLine = OpenMode != "E";
    e.lineId = LineID;
    e.receiptId = ReceiptID;
    e.docKind = DocKind;
    e.docDate = DocDate;
    e.nrR = DocNumber;
    e.supplierAlias = SupplierAlias;
    e.basis = PriceBasis == "B" ? "B" : "N";
    e.currency = Currency;
    e.rate = Rate();
    e.rateUnits = RateUnits(ExchangeRateUnits);
    e.kind = Rusl->isChecked() ? 'U' : Rinn->isChecked() ? 'K' : 'T';
    e.costToCard = CBKart->isChecked();
    e.code = Ekod->text();
    e.catalogue = Ekat->text();
    e.name = Enazw->text();
    e.unit = CBjm->currentText();
    e.pkw = Epkw->text();
    e.location = Elokm->text();
    e.group = CBgr->currentText();
    e.producer = CBpr->currentText();
    e.warehouse = CBm->currentText().isEmpty() ? QString("1") : CBm->currentText();
    e.quantity = Num(Eil);
    e.price = Num(Ec);
    e.foreignShown = ForeignRow();
    // On a home row the currency field is hidden, so the ordinary price stands for both: 15 typed
    // gives 15 in price and in foreignPrice.
    e.foreignPrice = e.foreignShown ? Num(Ecd) : Num(Ec);
    e.vatLabel = CBsv->currentText();
    e.vatPercent = ImportVatPercent(e.vatLabel);
    e.vatKind = ImportVatKind(e.vatLabel);
    TSaleLevel l[3];
    ReadLevels(l);
    for (int i = 0; i < 3; ++i) e.levels[i] = l[i];
    e.driver = CBlicz->isChecked() ? SaleDriver::Markup : CBlma->isChecked() ? SaleDriver::Margin : SaleDriver::None;
    e.replacePrices = Rcs->isChecked();
    e.keepPurchasePrice = CBncz->isChecked();
    e.saleVatLabel = CBsvs->currentText();
    e.saleVatPercent = ImportVatPercent(e.saleVatLabel);
    e.saleVatKind = ImportVatKind(e.saleVatLabel);
    // With no sale currency chosen, the currency of the purchase is used.
    e.saleCurrency = CBwal->currentText().isEmpty() ? Currency : CBwal->currentText();
    e.substituteCode = Ekodz->text();
    e.substituteGroup = substituteGroup_;
    e.substituteId = substituteId_;
    e.conversionUnit = CBjm2->currentText();
    e.conversionFactor = Num(Eprzel);
    return e;
}

void TFzakPoz::FormShow() {
    // The line shows purchase prices.
    if (RightC1 != "T") {
        CloseUnread("Brak uprawnień");
        return;
    }
    filling_ = true;
    // A successful save leaves the button disabled; without this line a dialog shown again could
    // not save.
    Bzap->setEnabled(true);
    STnrr->setText(DocNumber);
    Eozn->setText(FarmNumber);
    // The results and look-up marks of the previous showing are cleared, so the caller and the
    // save do not take them for those of this line.
    NewGoodsID.clear();
    lookedUpCode_.clear();
    lookedUpCat_.clear();
    substituteGroup_.clear();
    substituteId_.clear();
    Ekodz->clear();
    SGz->setRowCount(0);
    FillDict(CBsv, "SV");
    if (FarmerPurchase) {
        // SetComboText is to find the rate in the list, so it is added when the dictionary lacks
        // it. The look-up and the loading of a stored line leave this rate alone.
        if (CBsv->findText("7%") < 0) CBsv->addItem("7%");
        SetComboText(CBsv, "7%");
    }
    FillDict(CBsvs, "SV");
    FillDict(CBjm, "JM");
    FillDict(CBjm2, "JM");
    FillDict(CBwal, "SW");
    if (!Settings().Text("WALZAK").isEmpty()) SetComboText(CBwal, Settings().Text("WALZAK"));
    FillDict(CBgr, "GT", true);
    FillDict(CBpr, "PR", true);
    FillDict(CBm, "MG");
    CBm->setVisible(MultiWarehouse == "T");
    // A new line on a "ZAU" document starts as a service, on others as goods. For an edited line
    // the kind comes from the stored row below.
    if (OpenMode != "E") (DocKind == "ZAU" ? Rusl : Rtow)->setChecked(true);
    STku->setText(FormatGrouped4(Rate()));
    const bool foreign = ForeignRow();
    Lcd->setVisible(foreign);
    Ecd->setVisible(foreign);
    STku->setVisible(foreign);
    for (QLineEdit* e : {Ekod, Ekat, Enazw, Epkw, Elokm, Eewid, Esn}) e->clear();
    for (QLineEdit* e : {Ec, Ecd}) e->setText(Price(0));
    Eil->setText("1");
    ST->setText("0");
    for (QLineEdit* e : {Eil2, Ec2, Eprzel, Ekurs2, Eit}) e->setText("0");
    DTprz->setDate(StoredDateToDate(DocDate).date());
    Lnew->clear();
    Lnew->setStyleSheet({});
    ApplyNewCardDefaults();
    filling_ = false;
    SGsn->setRowCount(0);
    SGarm->setRowCount(0);
    BusSn->setEnabled(false);
    BusArm->setEnabled(false);
    if (OpenMode != "E") {
        // The id is made now, before the line exists in the database, because serial numbers and
        // farm records are written under it while the form is open.
        LineID = NewRecordId("PZ");
        lookedUpCode_ = PresetCode;
        // If an automatic code is on and a code was also given, the given one wins, since
        // SelectGoods writes over it.
        if (AutoCode == "T") Bauto->click();
        if (!PresetCode.isEmpty()) SelectGoods(PresetCode, PresetWarehouse);
    } else {
        TDataSet ds;
        if (!OpenQuery(ds, "SELECT * FROM " + Tab("spec") + " WHERE ID = ?", {LineID}) || ds.Eof()) {
            ShowNotice("Nie znaleziono dokumentu");
            return;
        }
        const TPurchaseLine l = SalesLineFromRow(ds);
        ds.Close();
        Ekod->setText(l.Kod);
        (l.TU == "U" ? Rusl : (l.TU == "I" || l.TU == "K") ? Rinn : Rtow)->setChecked(true);
        SupplierAlias = l.Alias;
        SetComboText(CBm, l.Mag);
        // The card is loaded first and the line's own values are written over it; in the reverse
        // order the card's name, units and price would replace those of the purchase. Cost lines
        // skip the look-up.
        if (l.TU != "K" && l.TU != "I") LookUpGoods();
        // LookUpGoods has cleared the flag, so it must be set again while the line's values go in.
        filling_ = true;
        Ekat->setText(l.Kat);
        lookedUpCat_ = l.Kat;
        Enazw->setText(l.Nazw);
        Epkw->setText(l.PKW);
        Elokm->setText(l.Wa2);
        SetComboText(CBjm, l.JM);
        Ecd->setText(Price(l.Cena));
        if (!FarmerPurchase) SetComboText(CBsv, l.NVat);
        filling_ = false;
        if (foreign) Ec->setText(Price(RoundTo(PurchasePriceDecimals, RoundTo(PurchasePriceDecimals, l.Cena) * PerUnit())));
        else Ec->setText(Price(PriceBasis == "B" ? l.CB : l.CN));
        // Set after the look-up, which puts 1 in the quantity.
        Eil->setText(FormatQuantity(l.il));
        // Called directly because setText raises no signal when the text is the same, for example
        // when the line's price equals the card's.
        RecalcPurchasePrice();
        LoadSerialNumbersGrid();
        LoadFarmGrid();
    }
    (Ekod->text().isEmpty() ? Ekod : Enazw->text().isEmpty() ? Enazw : Eil)->setFocus();
}

// Checks the numbers, then the entry, then asks about a zero price, and only then saves. Until the
// save succeeds the form stays open with what was typed.
void TFzakPoz::BzapClick() {
    if (!Bzap->isEnabled()) return;
    if (!CheckNumberFields({Eil, Ec, Ecd, Eprzel})) return;
    const TLineEntry e = Gather();
    TLineHint h = CheckLineEntry(e, true);
    // The question comes only if the entry has no other fault. The price is rounded first, so with
    // two decimals 0.004 counts as zero.
    if (h.field == LineField::None && RoundTo(PurchasePriceDecimals, e.price) == 0 &&
        AskYesNoDefaultNo(ZeroPriceQuestion) != 6)
        return;
    if (h.field != LineField::None) {
        QWidget* at = h.field == LineField::Code ? static_cast<QWidget*>(Ekod)
                      : h.field == LineField::Name ? static_cast<QWidget*>(Enazw)
                      : h.field == LineField::Vat ? static_cast<QWidget*>(CBsv)
                      : h.field == LineField::Unit ? static_cast<QWidget*>(CBjm)
                                                   : static_cast<QWidget*>(Eil);
        MH(h.text, at);
        return;
    }
    TPurchaseDraft own;
    TPurchaseDraft* draft = Draft;
    // A caller without a draft gets one that lives for this save, begun for the receipt if there
    // is one and otherwise for the document. It is declared outside the branch because the pointer
    // is used after it.
    if (!draft) {
        own.Begin(ReceiptID.isEmpty() ? DocID : ReceiptID, false);
        draft = &own;
    }
    // Disabled before the save starts, so a second press meets the test at the top and does not
    // write the line twice. A failed save enables it again for another try.
    Bzap->setEnabled(false);
    const TLineSave saved = SavePurchaseLine(e, *draft);
    if (!saved.ok) {
        Bzap->setEnabled(true);
        ShowNotice(saved.error);
        return;
    }
    // The results are stored before closing, so the caller can read them when the dialog returns.
    // An empty goods id means that no new card was made, and the goods count is then left alone.
    NewGoodsID = saved.newGoodsId;
    SavedLine = saved.line;
    if (Fkontrol && !NewGoodsID.isEmpty()) Fkontrol->UpdateGoodsCount();
    CloseSaved();
}

void TFzakPoz::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_F3: Bsz->click(); return;
        case Qt::Key_F4: LoadSubstituteOf(); return;
        // F8 adds to the page in front: a serial number on page 1, a farm record on page 3. On the
        // other pages the key does nothing and is not passed on.
        case Qt::Key_F8:
            if (PagesSide->currentIndex() == 1) AddSerial();
            else if (PagesSide->currentIndex() == 3) AddFarm();
            return;
        default: TEntryDialog::keyPressEvent(event);
    }
}

// A new line that was not saved loses the serial numbers and farm records already written for it;
// those of an edited line are kept. The caller's settings for one showing are then cleared, so
// they must be given again each time, while the line's id and the save results remain readable.
void TFzakPoz::done(int result) {
    if (result != QDialog::Accepted && OpenMode != "E" && !LineID.isEmpty())
        DropRecordsOfUnsavedLine(LineID);
    PresetCode.clear();
    PresetWarehouse.clear();
    ReceiptID.clear();
    FarmerPurchase = false;
    FarmNumber.clear();
    TEntryDialog::done(result);
}

}  // namespace trovela
