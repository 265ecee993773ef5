/*
 * Puts a kit together from components and saves it. A component goes from the picker through
 * OpenLine into pending_ and the panel Pan, and only BzappClick moves it into Components, the list
 * that the table, the totals and the save all work from. After a change to Components,
 * ShowComponents must run: it redraws the table and calls RecalcTotals. Gather turns the fields
 * and Components into one TKitAssembly, used both for the totals and by BzapClick for the save.
 * Whether Pan is hidden also decides what F12 and Escape do.
 */
#include "warehouse/TFkplAdd.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QVBoxLayout>

#include "core/Globals.h"
#include "core/UiHelpers.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/LinkTable.h"
#include "core/forms/NumberField.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"
#include "warehouse/GoodsPicker.h"

namespace trovela {

TFkplAdd::TFkplAdd(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Kompletacja");
    resize(1300, 700);
    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel("<b>Kompletacja</b>"));
    top->addStretch();
    top->addWidget(new QLabel("wystawiono w Rej."));
    CBrw = new QComboBox;
    CBrw->setObjectName("CBrw");
    CBpw = new QComboBox;
    CBpw->setObjectName("CBpw");
    top->addWidget(CBrw);
    top->addWidget(CBpw);
    top->addWidget(new QLabel("Dn."));
    DTwy = new QDateEdit(QDate::currentDate());
    DTwy->setObjectName("DTwy");
    DTwy->setCalendarPopup(true);
    top->addWidget(DTwy);
    Bkon = new QPushButton("Zakończ");
    Bkon->setObjectName("Bkon");
    top->addWidget(Bkon);
    root->addLayout(top);

    auto* split = new QSplitter;
    Picker = new TGoodsPicker;
    split->addWidget(Picker);
    auto* right = new QWidget;
    auto* rv = new QVBoxLayout(right);
    rv->setContentsMargins(0, 0, 0, 0);
    auto* nb = new QHBoxLayout;
    nb->addWidget(new QLabel("Zdejmij i wprowadź w cenie"));
    CBNB = new QComboBox;
    CBNB->setObjectName("CBNB");
    CBNB->addItems({"netto", "brutto"});
    nb->addWidget(CBNB);
    nb->addStretch();
    rv->addLayout(nb);
    SGt = new TLinkTable;
    SGt->setObjectName("SGt");
    SGt->SetColumns({{"Kod / Nazwa towaru", 260, true}, {"Ilość", 70}, {"Cena zak. / Cena sp.", 110, true},
                     {"", 110, true}});
    rv->addWidget(SGt, 1);
    Pan = new QWidget;
    Pan->setObjectName("Pan");
    auto* pl = new QHBoxLayout(Pan);
    pl->addWidget(new QLabel("Ilość"));
    Ei = new QLineEdit;
    Ei->setObjectName("Ei");
    MakeNumberField(Ei);
    pl->addWidget(Ei);
    pl->addWidget(new QLabel("Cena zakupu"));
    Ecz = new QLineEdit;
    Ecz->setObjectName("Ecz");
    MakeNumberField(Ecz);
    pl->addWidget(Ecz);
    Bzapp = new QPushButton("Zapisz");
    Bzapp->setObjectName("Bzapp");
    Brez = new QPushButton("Rezygnuję");
    Brez->setObjectName("Brez");
    pl->addWidget(Bzapp);
    pl->addWidget(Brez);
    // The panel's visibility doubles as the state "a line is being entered", which BzappClick and
    // keyPressEvent test.
    Pan->hide();
    rv->addWidget(Pan);

    rv->addWidget(new QLabel("<b>Przyjęcie na stan jako towar nowy lub istniejący (PW)</b>"));
    auto* g = new QGridLayout;
    // Fills the member passed by reference and takes two grid columns, the label in col and the
    // field in col + 1. Columns 0 to 3 are thus used in pairs and column 4 is left for Bszuk.
    auto edit = [&](QLineEdit*& e, const char* name, const char* label, int row, int col, bool number = false) {
        e = new QLineEdit;
        e->setObjectName(name);
        if (number) MakeNumberField(e);
        g->addWidget(new QLabel(label), row, col);
        g->addWidget(e, row, col + 1);
    };
    auto combo = [&](QComboBox*& c, const char* name, const char* label, int row, int col) {
        c = new QComboBox;
        c->setObjectName(name);
        // A text missing from the dictionary may be typed in; Gather reads the current text, not
        // an index.
        c->setEditable(true);
        g->addWidget(new QLabel(label), row, col);
        g->addWidget(c, row, col + 1);
    };
    edit(Ekod, "Ekod", "Kod", 0, 0);
    Ekod->setMaxLength(30);
    Bszuk = new QPushButton("F3-Szukaj");
    Bszuk->setObjectName("Bszuk");
    Bszuk->setAutoDefault(false);
    g->addWidget(Bszuk, 0, 4);
    combo(CBmk, "CBmk", "Magazyn", 0, 2);
    edit(Enazw, "Enazw", "Nazwa", 1, 0);
    edit(Eil, "Eil", "Ilość", 1, 2, true);
    Eil->setText("1");
    combo(CBjm, "CBjm", "JM", 2, 0);
    edit(Ecena, "Ecena", "W cenie netto", 2, 2, true);
    combo(CBsv, "CBsv", "VAT", 3, 0);
    edit(Eczk, "Eczk", "W cenie zakupu", 3, 2, true);
    combo(CBgr, "CBgr", "Grupa", 4, 0);
    edit(Epkw, "Epkw", "PKWiU", 4, 2);
    edit(Ekat, "Ekat", "Nr katalogowy", 5, 0);
    rv->addLayout(g);
    auto* sums = new QHBoxLayout;
    sums->addWidget(new QLabel("Wyliczono z RW:"));
    sums->addWidget(new QLabel("Wartość w cenie netto"));
    STws = new QLabel("0,00");
    STws->setObjectName("STws");
    sums->addWidget(STws);
    sums->addWidget(new QLabel("Wartość w cenie zakupu"));
    STwz = new QLabel("0,00");
    STwz->setObjectName("STwz");
    sums->addWidget(STwz);
    Bwylicz = new QPushButton("<- wylicz");
    Bwylicz->setObjectName("Bwylicz");
    sums->addWidget(Bwylicz);
    sums->addStretch();
    Bzap = new QPushButton("F12 - Zapisz");
    Bzap->setObjectName("Bzap");
    sums->addWidget(Bzap);
    rv->addLayout(sums);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    root->addWidget(split, 1);

    connect(Bkon, &QPushButton::clicked, this, &QDialog::reject);
    // The button saves and closes the window, while F12 saves with false and leaves it open for
    // the next kit.
    connect(Bzap, &QPushButton::clicked, this, [this] { BzapClick(true); });
    connect(Bzapp, &QPushButton::clicked, this, &TFkplAdd::BzappClick);
    connect(Brez, &QPushButton::clicked, this, [this] { Pan->hide(); });
    connect(Bwylicz, &QPushButton::clicked, this, &TFkplAdd::BwyliczClick);
    connect(Bszuk, &QPushButton::clicked, this, &TFkplAdd::TakeKitFromList);
    connect(Picker, &TGoodsPicker::Picked, this, &TFkplAdd::OpenLine);
    connect(SGt, &TLinkTable::LinkClicked, this, &TFkplAdd::LinkClicked);
    // This and the next connection come after all widgets exist. Filling CBNB and setting Eil to 1
    // above already emit these signals, and the handlers use SGt, STws and STwz, which were not
    // yet created at that point.
    connect(CBNB, &QComboBox::currentIndexChanged, this, [this] { ShowComponents(); });
    connect(Eil, &QLineEdit::textChanged, this, [this] { RecalcTotals(); });
}

void TFkplAdd::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    Saved = false;
    NewKitCardCreated = false;
    DTwy->setDate(QDate::currentDate());
    if (dane) {
        // A register combo left empty by the fill gets a register named after its kind, so that
        // the RW and the PW each have one to be issued in.
        for (auto [c, kind] : {std::pair{CBrw, "RW"}, std::pair{CBpw, "PW"}}) {
            dane->FillRegisterCombo(c, kind);
            if (c->count() == 0) {
                dane->EnsureDocumentRegister(kind, kind);
                c->addItem(kind);
            }
        }
        dane->FillDictionaryCombo(Picker->CBm, "MG");
        dane->FillDictionaryCombo(Picker->CBgt, "GT", {}, true);
        dane->FillDictionaryCombo(CBmk, "MG");
        dane->FillDictionaryCombo(CBjm, "JM");
        dane->FillVatRateCombo(CBsv);
        dane->FillDictionaryCombo(CBgr, "GT", {}, true);
    }
    // These fallbacks serve when dane is null; the warehouse combos also need them when their
    // dictionary is empty.
    if (CBrw->count() == 0) CBrw->addItem("RW");
    if (CBpw->count() == 0) CBpw->addItem("PW");
    {
        // The picker reads its goods at each change of its warehouse: once, below, for the window.
        const QSignalBlocker once(Picker->CBm);
        if (Picker->CBm->count() == 0) Picker->CBm->addItem("1");
    }
    if (CBmk->count() == 0) CBmk->addItem("1");
    // Hiding the combos does not take them out of use: their text still goes into the components
    // and the kit.
    Picker->CBm->setVisible(MultiWarehouse == "T");
    CBmk->setVisible(MultiWarehouse == "T");
    // Without this right the purchase prices are only hidden. Ecz is still filled by OpenLine and
    // read back by BzappClick, so the component keeps its purchase price.
    const bool purchase = HasRight(RightC1, "N");
    Ecz->setVisible(purchase);
    Eczk->setVisible(purchase);
    STwz->setVisible(purchase);
    Components.clear();
    ShowComponents();
    Picker->Refresh();
    Picker->Esz->setFocus();
}

// Copies the picker's current row into pending_ and opens the panel. Components stays unchanged
// until BzappClick, so giving up needs nothing more than hiding the panel.
void TFkplAdd::OpenLine() {
    if (MultiWarehouse == "T" && Picker->CBm->currentText().isEmpty())
        return ShowNotice("Należy wskazać magazyn z którego przesuwamy towar");
    if (!Picker->HasCurrent()) return;
    const TSqlRow g = Picker->CurrentRow();
    // Filled by position, so the order must follow the members of TKitComponent. An empty
    // warehouse becomes "1", the quantity starts at 1 and the three prices are rounded to two
    // places.
    pending_ = TKitComponent{g.Str("Kod"), g.Str("Nazw"), g.Str("JM"), g.Str("Kat"), g.Str("NVat"),
                             Picker->CBm->currentText().isEmpty() ? QString("1") : Picker->CBm->currentText(),
                             1, VariantRound2(g.Value("Cz")), VariantRound2(g.Value("CN1")),
                             VariantRound2(g.Value("CB1"))};
    // Minus one tells BzappClick to append pending_; zero or more is the index of the row to
    // replace.
    editRow_ = -1;
    Ei->setText("1");
    Ecz->setText(FormatAmount(pending_.Cz));
    Pan->show();
    Ei->setFocus();
}

void TFkplAdd::TakeKitFromList() {
    // The kit is chosen in the goods picker (finished products by default); its prices are not
    // taken from the card.
    QDialog* picker = EnsureForm("TFwybTow");
    if (!picker) return ShowNotice(NotAvailableText("TFwybTow"));
    // A cancelled choice leaves the kit's fields as they were.
    if (ShowModal(picker) != QDialog::Accepted) return;
    Ekod->setText(Field(picker, "Kod").toString());
    // A text the combo does not hold leaves its current choice in place.
    auto select = [](QComboBox* c, const QString& text) {
        const int i = ComboIndexOf(c, text);
        if (i >= 0) c->setCurrentIndex(i);
    };
    select(CBmk, Field(picker, "Mag").toString());
    Enazw->setText(Field(picker, "Nazw").toString());
    select(CBjm, Field(picker, "JM").toString());
    select(CBsv, Field(picker, "NVAT").toString());
    Eil->setFocus();
}

// Takes the panel's values into Components, either as a new line or over the line being edited. A
// refused quantity leaves the panel open with its text.
void TFkplAdd::BzappClick() {
    if (!!Pan->isHidden()) return;
    if (!CheckNumberFields({Ei, Ecz})) return;
    // Rounding comes before the test, so 0,0004 becomes 0 and is refused instead of being stored
    // as an empty quantity.
    const double q = VariantRound3(FieldNumber(Ei));
    if (q <= 0) return ShowNotice("Podaj ilość");
    // An edit starts from a copy of the stored line, so its warehouse, name and sale prices
    // survive; only the quantity and purchase price are replaced.
    TKitComponent c = editRow_ >= 0 ? Components[editRow_] : pending_;
    c.il = q;
    c.Cz = VariantRound2(FieldNumber(Ecz));
    if (editRow_ >= 0)
        Components[editRow_] = c;
    else
        Components << c;
    Pan->hide();
    ShowComponents();
    Picker->Esz->setFocus();
}

// The codes are those ShowComponents puts in the links: U removes the line after a question, Z
// opens it in the panel. The row serves directly as an index because the table is filled in the
// order of Components.
void TFkplAdd::LinkClicked(const QString& code, int row) {
    if (row < 0 || row >= Components.size()) return;
    if (code == "U") {
        if (AskYesNoDefaultNo("Usunąć pozycję " + Components[row].Kod + " z dokumentu ?") != mrYes) return;
        Components.removeAt(row);
        ShowComponents();
    } else if (code == "Z") {
        editRow_ = row;
        Ei->setText(FormatQuantity(Components[row].il));
        Ecz->setText(FormatAmount(Components[row].Cz));
        Pan->show();
        Ei->setFocus();
    }
}

void TFkplAdd::ShowComponents() {
    SGt->ClearRows();
    // Index 1 is "brutto", the second item given to CBNB in the constructor; Gather relies on the
    // same order.
    const bool gross = CBNB->currentIndex() == 1;
    const bool purchase = HasRight(RightC1, "N");
    for (const TKitComponent& c : Components) {
        const QString price = (purchase ? FormatAmount(c.Cz) + "<br>" : QString()) +
                              "<b><font color=\"#000099\">" + FormatAmount(gross ? c.CB : c.CN) + "</font></b>";
        // Code and name go through HtmlText because they are set inside markup, where a character
        // such as < would otherwise be read as a tag.
        SGt->AddRow({"<b><font color=\"#000099\">" + HtmlText(c.Kod) + "</font></b><br>" + HtmlText(c.Nazw),
                     FormatQuantity(c.il), price, HtmlLink("U", " usuń") + "  " + HtmlLink("Z", "zmień")});
    }
    RecalcTotals();
}

// Reads the fields as they stand, without checking them, because RecalcTotals also calls it while
// the user is still typing. BzapClick therefore checks the numbers first.
TKitAssembly TFkplAdd::Gather() const {
    TKitAssembly a;
    a.RwRej = CBrw->currentText();
    a.PwRej = CBpw->currentText();
    a.date = DTwy->date();
    a.basis = CBNB->currentIndex() == 1 ? "B" : "N";
    a.components = Components;
    a.Kod = Ekod->text().trimmed();
    a.Nazw = Enazw->text().trimmed();
    a.Mag = CBmk->currentText();
    a.JM = CBjm->currentText();
    a.NVat = CBsv->currentText();
    a.Gr = CBgr->currentText();
    a.Pkw = Epkw->text();
    a.Kat = Ekat->text();
    a.il = FieldNumber(Eil);
    a.price = FieldNumber(Ecena);
    a.Cz = FieldNumber(Eczk);
    return a;
}

// Runs at each change of the kit quantity and after each redraw of the components, and writes the
// purchase price of one kit over whatever Eczk held. A purchase total of 100,00 with 4 kits gives
// 25,00.
void TFkplAdd::RecalcTotals() {
    const TKitTotals t = KitTotals(Gather());
    STws->setText(FormatAmount(t.sale));
    STwz->setText(FormatAmount(t.purchase));
    const double kits = VariantRound2(FieldNumber(Eil));
    // With no kits the division has no result, and with no components there is no cost to share,
    // so Eczk keeps its text in both cases. The quantity is rounded first, so 0,004 counts as
    // zero.
    if (kits != 0 && !Components.isEmpty()) Eczk->setText(FormatAmount(VariantRound2(t.purchase) / kits));
}

// The sale price of one kit is worked out only on request, so a price typed into Ecena is not
// overwritten by changes to the components. A sale total of 90,00 with 4 kits gives 22,50.
void TFkplAdd::BwyliczClick() {
    const double kits = VariantRound2(FieldNumber(Eil));
    if (kits == 0) return ShowNotice("Należy wprowadzić ilość");
    Ecena->setText(FormatAmount(VariantRound2(KitTotals(Gather()).sale) / kits));
}

// Answers whether the kit was saved. A failed check or save returns before anything is cleared, so
// the entered components remain for another try.
bool TFkplAdd::BzapClick(bool interactive) {
    if (!CheckNumberFields({Eil, Ecena, Eczk})) return false;
    const TKitAssembly a = Gather();
    const TKitSaved r = SaveKitAssembly(a);
    if (!r.ok) {
        ShowNotice(r.error);
        return false;
    }
    NewKitCardCreated = r.newKitCard;
    // Emptied after a successful save, so that a further F12 in the window left open does not send
    // the same components again.
    Components.clear();
    ShowComponents();
    // Saved is set only on the path that also closes the window with accept.
    if (interactive) {
        Saved = true;
        accept();
    }
    return true;
}

void TFkplAdd::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F3) return Picker->Esz->setFocus();
    if (e->key() == Qt::Key_F5) return OpenLine();
    if (e->key() == Qt::Key_F12) {
        // With the panel open F12 stores the line, and a second F12 is needed to save the kit.
        if (!Pan->isHidden()) BzappClick(); else BzapClick(false);
        return;
    }
    // The first Escape closes just the panel; with the panel hidden the key reaches QDialog, which
    // rejects the window.
    if (e->key() == Qt::Key_Escape && !Pan->isHidden()) return Pan->hide();
    QDialog::keyPressEvent(e);
}

}  // namespace trovela
