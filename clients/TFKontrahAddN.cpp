/*
 * Runs the short client card as a modal form whose widgets are built once, in the constructor, and
 * refilled at each showing. FormShow blanks the boxes, puts in the defaults of a new client and
 * then calls LoadClient, which reads a stored row for the modes "E" and "V". LoadClient also keeps
 * that row and what the kind, price and person controls showed, because BzapClick compares them
 * with the controls to tell a user's change from a stored value the card could not display. Saving
 * copies the boxes over the kept row and hands it to SaveClient, which decides whether the card
 * closes or a field is pointed out. Small handlers look up the town of a postal code, colour boxes
 * and move the focus on Enter.
 */
#include "clients/TFKontrahAddN.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "clients/ClientListCommon.h"
#include "clients/ClientListQuery.h"
#include "core/Dates.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Texts.h"
#include "core/Ui.h"
#include "core/UiHelpers.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/NumberField.h"
#include "dictionaries/Register.h"
#include "dictionaries/TFslowniki.h"
#include "shell/Tdane.h"

namespace trovela {

// The answer rests on the order of kinds in IdKindIndex: index 0 is the one that is not a person.
// LoadClient ticks CBos from it, and IdKindToStore turns the tick back into a code.
bool IsNaturalPersonCode(const QString& regpes) { return IdKindIndex(regpes.trimmed()) != 0; }

namespace {

// Indexed by the row of CBro: 0 "Odbiorca" is "o", 1 "Dostawca" is "d", 2 "Komitent" is "k". The
// items added in BuildLayout, the reverse mapping in LoadClient and the preset row 2 in FormShow
// must keep this same order.
const char* const KindCodes[] = {"o", "d", "k"};

// A maxLength of 0 leaves the line edit's own default limit. A limit given here applies to text
// set from code as well as to typing.
QLineEdit* Edit(QWidget* parent, const char* name, int maxLength = 0) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    if (maxLength > 0) e->setMaxLength(maxLength);
    return e;
}

QCheckBox* Check(QWidget* parent, const char* name, const QString& text) {
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(name);
    return c;
}

// Starts at the same "0,00" that ResetFields puts back, so a figure that was not loaded reads as
// zero and not as blank.
QLabel* Figure(QWidget* parent, const char* name) {
    auto* l = new QLabel("0,00", parent);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

}  // namespace

TFKontrahAddN::TFKontrahAddN(QWidget* parent) : TEntryDialog(parent) {
    setObjectName("TFKontrahAddN");
    SetTitle("Klient");
    // Must come before the size is worked out, since the scroll area looked up below is created
    // there.
    BuildLayout();
    // Opens as large as the card needs, within a small screen.
    if (auto* scroll = findChild<QScrollArea*>("ScrollCard")) {
        const QSize card = scroll->widget()->sizeHint();
        // The height of what lies outside the scroll area: the dialog's hint less the scroll
        // area's own. With hints of 400 and 250 it is 150; a card of 800 by 600 then asks for 840
        // by 750, and boundedTo, which limits width and height separately, makes that 840 by 700.
        const int around = sizeHint().height() - scroll->sizeHint().height();
        resize(QSize(card.width() + 40, card.height() + around).boundedTo(QSize(1340, 700)));
    }
}

TFKontrahAddN::~TFKontrahAddN() = default;

// Called once, by the constructor. It creates and connects the widgets but reads no client data;
// the dictionary and price combos stay empty until ResetFields fills them at a showing.
void TFKontrahAddN::BuildLayout() {
    // Top bar: the loaded alias and the close button.
    auto* top = new QHBoxLayout;
    // Shows the alias as stored, set by LoadClient. It does not follow what is typed in Eal.
    STal = new QLabel(this);
    STal->setObjectName("STal");
    SBkon = new QPushButton("   Zakończ", this);
    SBkon->setObjectName("SBkon");
    // A push button in a dialog is an auto-default one unless told otherwise, and Enter in a box
    // could then press it and close the card.
    SBkon->setAutoDefault(false);
    top->addWidget(STal, 1);
    top->addWidget(SBkon);
    Body->insertLayout(Body->indexOf(MainForm), top);
    Bkon->hide();
    // reject ends in done, so leaving this way also clears PresetKind.
    connect(SBkon, &QPushButton::clicked, this, &QDialog::reject);

    // The groups scroll where the screen is lower than the card.
    auto* holder = new QWidget;
    auto* grid = new QGridLayout(holder);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName("ScrollCard");
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the holder follow the width of the viewport, so the groups stretch with the window; the
    // scroll bars come in when it gets smaller than the groups need.
    scroll->setWidgetResizable(true);
    // The scroll area takes ownership of holder, which was made without a parent. Its layout has
    // to be set before this call.
    scroll->setWidget(holder);
    // The position is asked for again because inserting the top bar moved MainForm one place down.
    // The stretch of 1 gives the spare height to the scroll area.
    Body->insertWidget(Body->indexOf(MainForm) + 1, scroll, 1);

    // " Nazwa klienta "
    auto* names = new QGroupBox(" Nazwa klienta ", this);
    auto* nf = new QFormLayout(names);
    Enip = Edit(names, "Enip", 20);
    InstallKeyFilter(Enip, KeyFilterKind::Integer);
    nf->addRow("Nr NIP", Enip);
    Eal = Edit(names, "Eal", 50);
    InstallKeyFilter(Eal, KeyFilterKind::Code);
    nf->addRow("Nazwa krótka", Eal);
    nf->addRow("", new QLabel("( w celu szykiego szukania )", names));
    En1 = new QPlainTextEdit(names);
    En1->setObjectName("En1");
    // Without this, Tab would put a tab character into the name instead of moving to the next box.
    En1->setTabChangesFocus(true);
    // Room for three lines of text and a margin: with a line spacing of 16 the box is 60 high.
    En1->setFixedHeight(En1->fontMetrics().lineSpacing() * 3 + 12);
    nf->addRow("Nazwa pełna", En1);
    auto* reg = new QHBoxLayout;
    Ereg = Edit(names, "Ereg", 30);
    CBos = Check(names, "CBos", "osoba fizyczna");
    reg->addWidget(Ereg, 1);
    reg->addWidget(CBos);
    nf->addRow(" Regon / Pesel ", reg);
    auto* group = new QHBoxLayout;
    CBgk = new QComboBox(names);
    CBgk->setObjectName("CBgk");
    Lgk = new TLinkLabel(HtmlLink("GK", "dodaj"), names);
    Lgk->setObjectName("Lgk");
    group->addWidget(CBgk, 1);
    group->addWidget(Lgk);
    nf->addRow(" Należy do grupy ", group);
    grid->addWidget(names, 0, 0);

    // " Warunki sprzedaży "
    auto* terms = new QGroupBox(" Warunki sprzedaży ", this);
    auto* tf = new QFormLayout(terms);
    CBfp = new QComboBox(terms);
    CBfp->setObjectName("CBfp");
    tf->addRow("Forma płatności", CBfp);
    auto* days = new QHBoxLayout;
    Edni = new QSpinBox(terms);
    Edni->setObjectName("Edni");
    // LoadClient and FormShow clamp the days to this same range before setting them.
    Edni->setRange(0, 10000);
    CBdot = Check(terms, "CBdot", "Od daty otrzymania");
    days->addWidget(Edni);
    days->addWidget(CBdot);
    tf->addRow("Liczba dni", days);
    CBce = new QComboBox(terms);
    CBce->setObjectName("CBce");
    tf->addRow("Przypisana cena", CBce);
    Erp = Edit(terms, "Erp");
    MakeNumberField(Erp);
    tf->addRow("Rabat przy sprzedaży                   %", Erp);
    CBblok = Check(terms, "CBblok", "Blokować sprzedaż klientowi");
    tf->addRow(CBblok);
    CBro = new QComboBox(terms);
    CBro->setObjectName("CBro");
    // The row number is the index into KindCodes, so the order here is part of the stored meaning.
    CBro->addItems({"Odbiorca", "Dostawca", "Komitent"});
    tf->addRow("Rodzaj", CBro);
    grid->addWidget(terms, 1, 0);

    // " Dane teleadresowe "
    auto* contact = new QGroupBox(" Dane teleadresowe ", this);
    auto* cf = new QFormLayout(contact);
    Eul = Edit(contact, "Eul", 100);
    cf->addRow("Ulica", Eul);
    Ekod = Edit(contact, "Ekod", 10);
    cf->addRow("Kod pocztowy", Ekod);
    Emias = Edit(contact, "Emias");
    cf->addRow("Miejscowość", Emias);
    Etel1 = Edit(contact, "Etel1");
    cf->addRow("Telefon", Etel1);
    Etel2 = Edit(contact, "Etel2");
    cf->addRow("Fax", Etel2);
    auto* mail = new QHBoxLayout;
    Email = Edit(contact, "Email");
    Immail = new QToolButton(contact);
    Immail->setObjectName("Immail");
    Immail->setText("✉");
    mail->addWidget(Email, 1);
    mail->addWidget(Immail);
    cf->addRow("E-mail", mail);
    Egg = Edit(contact, "Egg");
    cf->addRow("GG / Skype", Egg);
    Etelk = Edit(contact, "Etelk");
    cf->addRow("Telefon kom.", Etelk);
    Eosu = Edit(contact, "Eosu");
    cf->addRow("Fakturę odbiera ", Eosu);
    Enrk = Edit(contact, "Enrk");
    cf->addRow("Nr konta", Enrk);
    Ebank = Edit(contact, "Ebank");
    cf->addRow("Nazwa banku", Ebank);
    // Spans rows 0 and 1 of the right column, beside the name and the sales terms groups on the
    // left.
    grid->addWidget(contact, 0, 1, 2, 1);

    // " Inne adresy "
    auto* other = new QGroupBox(" Inne adresy ", this);
    auto* ol = new QVBoxLayout(other);
    PageA = new QTabWidget(other);
    PageA->setObjectName("PageA");
    auto* corr = new QWidget(PageA);
    auto* kf = new QFormLayout(corr);
    CBAdrK = Check(corr, "CBAdrK", "Klient ma adres korespondencyjny");
    kf->addRow(CBAdrK);
    EulK = Edit(corr, "EulK");
    kf->addRow("Ulica i Nr", EulK);
    auto* kcity = new QHBoxLayout;
    EkodK = Edit(corr, "EkodK", 6);
    EmiasK = Edit(corr, "EmiasK");
    kcity->addWidget(EkodK);
    kcity->addWidget(EmiasK, 1);
    kf->addRow("Kod pocztowy    Miejscowość", kcity);
    PageA->addTab(corr, "Adres korespondencyjny");
    Madrdost = new QPlainTextEdit(PageA);
    Madrdost->setObjectName("Madrdost");
    Madrdost->setTabChangesFocus(true);
    PageA->addTab(Madrdost, "Adres dostawy");
    // These three boxes have no columns of their own: they are read from and written to the tags
    // DOW, DN and PRZ of the RR text.
    auto* farmer = new QGroupBox(" Dane Rolnika Ryczałtowego", PageA);
    auto* ff = new QFormLayout(farmer);
    Erdow = Edit(farmer, "Erdow");
    ff->addRow("Seria i Nr", Erdow);
    Erdn = Edit(farmer, "Erdn");
    ff->addRow("Data wydania", Erdn);
    Erprz = Edit(farmer, "Erprz");
    ff->addRow("Przez kogo", Erprz);
    PageA->addTab(farmer, "Rolnik RR");
    ol->addWidget(PageA);
    grid->addWidget(other, 2, 0);

    // Right panel: the figures and the note.
    auto* invoices = new QGroupBox(" Wystawione faktury ", this);
    auto* il = new QGridLayout(invoices);
    LWsp = Figure(invoices, "LWsp");
    Lobr = Figure(invoices, "Lobr");
    LZsp = Figure(invoices, "LZsp");
    Eidn = new QSpinBox(invoices);
    Eidn->setObjectName("Eidn");
    Eidn->setRange(0, 100000);
    il->addWidget(new QLabel("Sprzedaż", invoices), 0, 0);
    il->addWidget(LWsp, 0, 2);
    il->addWidget(new QLabel("Sprzedaż                 dni", invoices), 1, 0);
    il->addWidget(Eidn, 1, 1);
    il->addWidget(Lobr, 1, 2);
    il->addWidget(new QLabel("Zaległe", invoices), 2, 0);
    il->addWidget(LZsp, 2, 2);
    Bdruf = new QPushButton("Drukuj faktury", invoices);
    Bdruf->setObjectName("Bdruf");
    Bdruf->setAutoDefault(false);
    il->addWidget(Bdruf, 3, 0, 1, 3);
    auto* note = new QGroupBox(" Notatka o kliencie ", this);
    auto* nl = new QVBoxLayout(note);
    Mnot = new QPlainTextEdit(note);
    Mnot->setObjectName("Mnot");
    Mnot->setTabChangesFocus(true);
    nl->addWidget(Mnot);
    auto* side = new QVBoxLayout;
    side->addWidget(invoices);
    side->addWidget(note, 1);
    grid->addLayout(side, 2, 1);

    // The casts give the braced list a single element type; a list of mixed widget pointers could
    // not be looped over.
    for (QWidget* w :
         {static_cast<QWidget*>(Eal), static_cast<QWidget*>(En1), static_cast<QWidget*>(Eul),
          static_cast<QWidget*>(Ekod), static_cast<QWidget*>(Emias), static_cast<QWidget*>(Enip)})
        MarkInputField(w);

    // Enter moves through its chains of boxes.
    for (QWidget* w :
         {static_cast<QWidget*>(Enip), static_cast<QWidget*>(Eal), static_cast<QWidget*>(CBgk),
          static_cast<QWidget*>(Ereg), static_cast<QWidget*>(Emias), static_cast<QWidget*>(Eul),
          static_cast<QWidget*>(Etel1), static_cast<QWidget*>(Etelk), static_cast<QWidget*>(Email)})
        w->installEventFilter(this);

    // textEdited comes from the user's typing only, whereas textChanged would also fire when
    // LoadClient fills the box.
    connect(Ekod, &QLineEdit::textEdited, this, &TFKontrahAddN::PostalCodeTyped);
    // textChanged also fires on setText, so a loaded number is marked too. Dashes do not count:
    // "123-456-78-90" has 10 characters left and is checked, while a shorter number still being
    // typed keeps the colour it had.
    connect(Enip, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (RemoveChar(t, '-').length() == 10) UpdateNipColour();
    });
    // Checks a number of another length once the user leaves the box; an empty box is not checked.
    connect(Enip, &QLineEdit::editingFinished, this, [this] {
        if (!Enip->text().trimmed().isEmpty()) UpdateNipColour();
    });
    connect(Mnot, &QPlainTextEdit::textChanged, this, &TFKontrahAddN::UpdateNoteColour);
    connect(CBAdrK, &QCheckBox::toggled, this, &TFKontrahAddN::UpdateCorrespondenceFields);
    connect(Immail, &QToolButton::clicked, this, [this] {
        if (!Email->text().isEmpty()) LStart("MAILTO:" + Email->text());
    });
    connect(Lgk, &TLinkLabel::LinkClicked, this, [this] {
        TFslowniki* s = EnsureFslowniki();
        if (!s) return;
        QString added;
        s->AddClientGroup(added);
        // Taken before the combo is refilled, as the refill may lose the selection. When no group
        // was added, the name shown so far is looked up again; when the name is not in the list,
        // the selection is left as the refill made it.
        const QString current = added.isEmpty() ? CBgk->currentText() : added;
        if (dane) dane->FillDictionaryCombo(CBgk, "GK", QString(), true);
        const int i = CBgk->findText(current);
        if (i >= 0) CBgk->setCurrentIndex(i);
    });
    connect(Bdruf, &QPushButton::clicked, this, &TFKontrahAddN::BdrufClick);
}

// ---- Showing and loading --------------------------------------------------------------------

void TFKontrahAddN::ResetFields() {
    // The widgets outlive a showing, so whatever LoadClient may leave unset has to be blanked
    // here. These figures are such a case: it sets them only when they were worked out today.
    for (QLabel* l : {LWsp, Lobr, LZsp}) l->setText("0,00");
    for (QLineEdit* e : {Eal,  Eul,  Ekod,  Emias, Etel1, Etel2, Etelk,  Egg,   Email, Enip,
                         Ereg, Eosu, Ebank, Enrk,  EulK,  EkodK, EmiasK, Erdow, Erdn,  Erprz})
        e->clear();
    for (QPlainTextEdit* m : {En1, Madrdost, Mnot}) m->clear();
    for (QCheckBox* c : {CBAdrK, CBos, CBdot, CBblok}) c->setChecked(false);
    if (dane) {
        dane->FillDictionaryCombo(CBgk, "GK", QString(), true);
        dane->FillDictionaryCombo(CBfp, "FP", QString(), true);
    } else {
        // Without the dictionaries, one blank entry still gives both combos an index 0, which
        // LoadClient falls back on for a value it does not find.
        for (QComboBox* c : {CBgk, CBfp}) {
            c->clear();
            c->addItem(QString());
        }
    }
    Erp->setText("0,00");
    {
        const QSignalBlocker block(CBce);
        CBce->clear();
        // The row is the price level itself: 0 is blank and 1 to 3 are the named levels, and
        // BzapClick stores the index as it is.
        CBce->addItems({QString(), PriceLevelName(1), PriceLevelName(2), PriceLevelName(3)});
        // Adding items to an empty combo selects the first one, so no selection (-1) has to be set
        // explicitly. It is a value of its own, distinct from level 0.
        CBce->setCurrentIndex(-1);
    }
    Edni->setValue(0);
    Eidn->setValue(0);
    CBro->setCurrentIndex(0);
    // Takes off a red mark left from the client shown before. Clearing the text does not do it, as
    // the handler of Enip acts only on 10 characters.
    QPalette p = Enip->palette();
    p.setColor(QPalette::Base, InputFieldColour);
    Enip->setPalette(p);
    // Called directly because unticking a box that is already unticked emits no toggled signal.
    UpdateCorrespondenceFields();
}

// The order matters: reset first, then the defaults of a new client, then LoadClient, which notes
// what the combos show as the state to compare with at saving.
void TFKontrahAddN::FormShow() {
    ResetFields();
    if (OpenMode == "N") {
        // The new client has its ID from the showing on, replacing whatever the caller had left in
        // ClientID.
        ClientID = NewRecordId("K");
        balanceDate_ = TodayText();
        if (dane) {
            // One setting holds both defaults: its text is the form of payment and its number the
            // days. A form missing from the combo leaves the selection as it was reset.
            const QString form = dane->Text("DEFFP");
            const int i = ComboIndexOf(CBfp, form);
            if (i >= 0) CBfp->setCurrentIndex(i);
            Edni->setValue(std::clamp(dane->N1("DEFFP"), 0, 10000));
        }
        if (PresetKind == "k") CBro->setCurrentIndex(2);
    }
    LoadClient();
    UpdateNoteColour();
    Enip->setFocus();
}

// Forgets the client held before and then reads ClientID anew. It does not blank the boxes itself;
// FormShow has done so through ResetFields.
void TFKontrahAddN::LoadClient() {
    STal->clear();
    loaded_ = TClientRecord{};
    found_ = false;
    loadedAlias_.clear();
    // The state for a new client or a row that could not be read; it is taken again at the end,
    // once a row has filled the boxes.
    loadedKindIndex_ = CBro->currentIndex();
    loadedPriceIndex_ = CBce->currentIndex();
    loadedPerson_ = CBos->isChecked();
    if (OpenMode != "E" && OpenMode != "V") return;
    TClientRecord r;
    // When the read fails the boxes keep their reset values and found_ stays false, so nothing
    // later relies on loaded_.
    if (!LoadClientRecord(ClientID, r)) return;
    loaded_ = r;
    found_ = true;
    loadedAlias_ = r.Alias;
    // A kind other than the three shows as "Odbiorca". BzapClick keeps the stored one unless the
    // user picks another row.
    CBro->setCurrentIndex(r.Rodz == "d" ? 1 : r.Rodz == "k" ? 2 : 0);
    Eal->setText(r.Alias);
    STal->setText(r.Alias);
    // Both name columns are shown in one box: "ABC" and "Sp." read "ABC Sp.". Saving puts the
    // whole text into Nazw.
    En1->setPlainText(r.Nazw2.isEmpty() ? r.Nazw : r.Nazw + " " + r.Nazw2);
    // Setting the text from code runs no look-up: the stored town stays.
    Eul->setText(r.Ulic);
    Ekod->setText(r.KodP);
    Emias->setText(r.Mias);
    CBdot->setChecked(GetTagValue(r.RR, "D") == "T");
    CBAdrK->setChecked(r.KAdr == "T");
    // Filled whether or not the address is in use, so ticking CBAdrK brings a stored address back
    // into view.
    EulK->setText(r.KUlic);
    EkodK->setText(r.KKodP);
    EmiasK->setText(r.KMias);
    Enip->setText(r.NIP);
    Ereg->setText(r.Reg);
    Eosu->setText(r.OsU);
    Ebank->setText(r.Bank);
    Enrk->setText(r.BankN);
    Etel1->setText(r.T1);
    Etel2->setText(r.T2);
    Etelk->setText(r.Tk);
    Email->setText(r.Mail.trimmed());
    Egg->setText(r.GG);
    CBos->setChecked(IsNaturalPersonCode(r.REGPES));
    Erdow->setText(GetTagValue(r.RR, "DOW"));
    Erdn->setText(GetTagValue(r.RR, "DN"));
    Erprz->setText(GetTagValue(r.RR, "PRZ"));
    Mnot->setPlainText(r.notk);
    Erp->setText(FormatFixedDisplay(RoundTo(2, r.Rab)));
    const int g = CBgk->findText(r.Gr);
    CBgk->setCurrentIndex(g >= 0 ? g : 0);
    const int fp = ComboIndexOf(CBfp, r.Fp);
    CBfp->setCurrentIndex(fp >= 0 ? fp : 0);
    // Level -1 means none chosen. A level outside the list, say 5, also shows as no selection,
    // which BzapClick tells apart through loaded_.Cen.
    CBce->setCurrentIndex(r.Cen >= 0 && r.Cen <= 3 ? r.Cen : -1);
    Edni->setValue(std::clamp(r.Dni, 0, 10000));
    // The first eight characters of the stamp are the day of the cached figures. Figures of
    // another day are not shown, and the labels keep the "0,00" of the reset.
    balanceDate_ = r.DZr.left(8);
    if (balanceDate_ == TodayText()) {
        LWsp->setText(FormatAmount(r.Wasp));
        LZsp->setText(FormatAmount(r.Zasp));
        Lobr->setText(FormatAmount(r.Obr));
    }
    CBblok->setChecked(r.Blok == "T");
    Madrdost->setPlainText(r.AdrD);
    // Read back from the controls and not from the row, because a control may show something other
    // than the stored value.
    loadedKindIndex_ = CBro->currentIndex();
    loadedPriceIndex_ = CBce->currentIndex();
    loadedPerson_ = CBos->isChecked();
}

// ---- Save -----------------------------------------------------------------------------------

QString TFKontrahAddN::IdKindToStore() const {
    // Compares the tick with its state at loading, not with whether it was touched. A stored "D"
    // loads ticked and stays "D" if left, or unticked and ticked again; unticked it becomes "0".
    // With no stored code a ticked box gives "1".
    const bool person = CBos->isChecked();
    if (found_ && person == loadedPerson_ && !loaded_.REGPES.isEmpty()) return loaded_.REGPES;
    return person ? "1" : "0";
}

QWidget* TFKontrahAddN::FieldWidget(ClientField field) const {
    // Maps the field named in a save hint to the box it is shown at. A field without a box of its
    // own here falls back to Eal, so the hint still has a place.
    switch (field) {
        case ClientField::Alias:
            return Eal;
        case ClientField::Name:
            return En1;
        case ClientField::NIP:
            return Enip;
        case ClientField::BankAccount:
            return Enrk;
        default:
            return Eal;
    }
}

void TFKontrahAddN::BzapClick() {
    // A number that fails the check stops the save before any box is read.
    if (!CheckNumberFields({Erp})) return;
    TClientSaveRequest q;
    q.mode = OpenMode;
    q.card = ClientCard::Short;
    // Empty for a new client or an unread row.
    q.loadedAlias = loadedAlias_;
    // The question of a missing tax number is left out for a natural person.
    q.missingNipApplies = !CBos->isChecked();
    // A copy, so loaded_ stays as read for the comparisons below and for another attempt after a
    // refused save.
    TClientRecord r = found_ ? loaded_ : TClientRecord{};
    r.ID = ClientID;
    r.Alias = Eal->text();
    r.Nazw = En1->toPlainText();
    // En1 already holds both parts. Left in place, the second one would be joined on again at the
    // next load: "ABC Sp. Sp.".
    r.Nazw2.clear();
    r.Gr = CBgk->currentText();
    r.Ulic = Eul->text();
    r.KodP = Ekod->text();
    r.Mias = Emias->text();
    r.KAdr = CBAdrK->isChecked() ? "T" : "N";
    r.KUlic = EulK->text();
    r.KKodP = EkodK->text();
    r.KMias = EmiasK->text();
    r.T1 = Etel1->text();
    r.T2 = Etel2->text();
    r.Tk = Etelk->text();
    r.Mail = Email->text();
    r.GG = Egg->text();
    r.NIP = Enip->text();
    r.Reg = Ereg->text();
    r.OsU = Eosu->text();
    r.Bank = Ebank->text();
    r.BankN = Enrk->text();
    // A kind or price level the combos cannot show stays as stored while left alone.
    const int kind = std::clamp(CBro->currentIndex(), 0, 2);
    const bool storedKindShown = r.Rodz == "o" || r.Rodz == "d" || r.Rodz == "k";
    // r.Rodz still holds the stored kind here. A stored "x" shows as row 0 and stays "x" while row
    // 0 is left; choosing "Dostawca" writes "d".
    if (!(found_ && !storedKindShown && kind == loadedKindIndex_)) r.Rodz = KindCodes[kind];
    r.REGPES = IdKindToStore();
    // The tag text is composed anew, so the K mark, which has no box on this card, is taken from
    // the loaded row and passed on.
    r.RR = MakeClientTags(CBdot->isChecked(), found_ && GetTagValue(loaded_.RR, "K") == "N",
                          Erdow->text(), Erdn->text(), Erprz->text());
    const int level = CBce->currentIndex();
    const bool storedLevelShown = loaded_.Cen >= -1 && loaded_.Cen <= 3;
    // With a stored level of 5 the combo shows -1 at loading; if it still does, 5 is kept, and
    // choosing row 2 writes 2. A stored -1 is a level the combo can show, so it is simply written
    // back.
    if (!(found_ && !storedLevelShown && level == loadedPriceIndex_)) r.Cen = level;
    r.Fp = CBfp->currentText();
    r.Dni = Edni->value();
    r.notk = Mnot->toPlainText();
    r.Rab = VariantRound2(Erp->text());
    r.AdrD = Madrdost->toPlainText();
    r.Blok = CBblok->isChecked() ? "T" : "N";
    q.record = r;
    const TClientSaveResult result = SaveClient(q);
    // Any other outcome leaves the card open with what was typed, ready for another try.
    if (result.outcome == ClientSaveOutcome::Saved) {
        CloseSaved();
        return;
    }
    if (result.hint.field != ClientField::None)
        MH(result.hint.text, FieldWidget(result.hint.field));
}

void TFKontrahAddN::done(int result) {
    // Both accept and reject end in done, so the preset cannot carry over to the next showing of
    // the same dialog.
    PresetKind.clear();
    TEntryDialog::done(result);
}

// ---- Look-ups and marks ---------------------------------------------------------------------

void TFKontrahAddN::PostalCodeTyped() {
    // The look-up starts at the fifth character and runs again on each further edit, so both
    // "12345" and "12-345" can be found.
    if (!dane || Ekod->text().length() <= 4) return;
    BusyCursor busy;
    const QString town = dane->LookupPostalCodeCity(Ekod->text());
    if (town.isEmpty()) return;  // an unknown code leaves the town box as it is
    Emias->setText(town);
    Eul->setFocus();
}

void TFKontrahAddN::UpdateNipColour() {
    // Only marks the box: BzapClick does not look at the colour, so a red number does not by
    // itself stop the save.
    QPalette p = Enip->palette();
    p.setColor(QPalette::Base,
               NipLooksWrong(Enip->text(), QString()) ? QColor(Qt::red) : InputFieldColour);
    Enip->setPalette(p);
}

void TFKontrahAddN::UpdateNoteColour() {
    // The text is not trimmed, so a note of spaces alone is tinted as well.
    QPalette p = Mnot->palette();
    p.setColor(QPalette::Base,
               Mnot->toPlainText().isEmpty() ? QColor(Qt::white) : DelphiColour(0xCCFFCC));
    Mnot->setPalette(p);
}

void TFKontrahAddN::UpdateCorrespondenceFields() {
    // Hides the boxes without clearing them. Their text is still saved, so unticking the address
    // does not lose it.
    const bool on = CBAdrK->isChecked();
    for (QWidget* w :
         {static_cast<QWidget*>(EulK), static_cast<QWidget*>(EkodK), static_cast<QWidget*>(EmiasK)})
        w->setVisible(on);
}

void TFKontrahAddN::BdrufClick() {
    if (OpenMode == "N") {
        ShowNotice("To jest nowy klient");
        return;
    }
    // Uses the alias as loaded, not the one being typed in Eal, which is not stored until the card
    // is saved.
    PrintClientStatement(" <IMG src=\"idx:2\"> " + HtmlText(loadedAlias_), QString(), loadedAlias_);
}

bool TFKontrahAddN::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && IsEnterKey(static_cast<QKeyEvent*>(event))) {
        // Each source here must also have the filter installed in BuildLayout, or its entry does
        // nothing. En1 and Ekod are targets only: Enter in the full name starts a new line, and a
        // known postal code moves the focus by itself.
        const QList<std::pair<QObject*, QWidget*>> next = {
            {Enip, Eal},  {Eal, En1},     {CBgk, Ereg},   {Ereg, Ekod}, {Emias, Eul},
            {Eul, Etel1}, {Etel1, Etelk}, {Etelk, Email}, {Email, Egg}};
        for (const auto& [from, to] : next) {
            if (from != watched) continue;
            auto* combo = qobject_cast<QComboBox*>(watched);
            // With the list of the combo open, Enter has to choose the entry, so the key goes on
            // to the base filter.
            if (combo && combo->view() && combo->view()->isVisible()) break;
            to->setFocus(Qt::TabFocusReason);
            // Selected text is replaced by the first key typed. En1 is not a QLineEdit, so its
            // text is left unselected.
            if (auto* e = qobject_cast<QLineEdit*>(to)) e->selectAll();
            // Consumes the key, which would otherwise reach the dialog and could press its default
            // button.
            return true;
        }
    }
    return TEntryDialog::eventFilter(watched, event);
}

}  // namespace trovela
