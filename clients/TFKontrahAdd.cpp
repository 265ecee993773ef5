// The full client card: layout, showing and loading a client, the save, the data page's look-ups
// and links, keywords, persons, needs, resources and the loyalty card. The invoices page and the
// devices and meters pages are in TFKontrahAddInvoices.cpp and TFKontrahAddDevices.cpp.
#include "clients/TFKontrahAdd.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cstdlib>

#include "core/ActionFailure.h"
#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Texts.h"
#include "core/Ui.h"
#include "core/UiHelpers.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/LinkTable.h"
#include "core/forms/NamedWidgets.h"
#include "core/forms/NumberField.h"
#include "core/forms/SqlRowModel.h"
#include "dictionaries/Register.h"
#include "dictionaries/TFSlownikiAdd.h"
#include "dictionaries/TFslowniki.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

// The form when its screen exists in this build; otherwise nullptr after the notice.
QDialog* Available(QDialog* form, const char* className) {
    if (!form) ShowNotice(NotAvailableText(className));
    return form;
}

using named::Named;

// A row of several widgets side by side.
QWidget* Line(std::initializer_list<QWidget*> widgets, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : widgets) {
        // The row becomes the owner of widgets that were made without a parent, so they live and
        // die with it. A widget handed to Line must not be added to another layout afterwards.
        w->setParent(row);
        h->addWidget(w);
    }
    return row;
}

// Puts the buttons under each other; the stretch at the end takes the spare height, so they stay
// at the top beside a tall list. Auto-default is off because in a QDialog Enter would otherwise
// press one of them.
QWidget* ButtonColumn(std::initializer_list<QPushButton*> buttons, QWidget* parent) {
    auto* col = new QWidget(parent);
    auto* v = new QVBoxLayout(col);
    v->setContentsMargins(0, 0, 0, 0);
    for (QPushButton* b : buttons) {
        b->setParent(col);
        b->setAutoDefault(false);
        v->addWidget(b);
    }
    v->addStretch(1);
    return col;
}

// Changes only the Base role in a copy of the widget's own palette, so the text and selection
// colours stay as they were. The NIP, bank account and note colours all go through here.
void SetBase(QWidget* w, const QColor& colour) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, colour);
    w->setPalette(p);
}

const QColor NoteColour(0xCC, 0xFF, 0xCC);  // light green
const QColor WrongColour(Qt::red);

// The kind codes of the kind combo's items.
const QStringList KindCodes = {"o", "d", "k", "r"};

// Turns a stored kind code into the index of CBro, whose items must stand in the same order as
// KindCodes. Blanks around the code are ignored: "k " gives 2, Komitent. An empty or unknown code
// gives 0, so such a client shows as Odbiorca and StoreFields then returns "o".
int KindIndex(const QString& rodz) {
    const int i = KindCodes.indexOf(rodz.trimmed());
    return i < 0 || i > 3 ? 0 : i;
}

// Selects the entry equal to the text ignoring case; a stored value the dictionary no longer
// has is added, so that a save does not lose it.
void SelectStored(QComboBox* combo, const QString& text) {
    // The signals are held back so that choosing a stored value does not look like a choice of the
    // user to connected handlers.
    const QSignalBlocker block(combo);
    int i = ComboIndexOf(combo, text);
    if (i < 0 && !text.isEmpty()) {
        // The added entry lives in this combo only; the dictionary does not get it, and the next
        // refill of the combo drops it unless the text is selected again through here.
        combo->addItem(text);
        i = combo->count() - 1;
    }
    // Only an empty text can still be without an index at this point; it falls back to the first
    // entry.
    combo->setCurrentIndex(i < 0 ? 0 : i);
}

// The record id is kept out of sight in the UserRole data of column 0, where the loading methods
// put it. An empty result means that no row is current, and the change and delete buttons test for
// that before they touch the database.
QString SelectedId(const QTreeWidget* list) {
    const QTreeWidgetItem* item = list->currentItem();
    return item ? item->data(0, Qt::UserRole).toString() : QString();
}

// An empty box's text as an empty text, not NULL.
QString Txt(const QString& text) { return text.isNull() ? QString("") : text; }

// Works on its own copy, so the stored text keeps its line breaks. A resource note of several
// lines has to fit one row of the list: a carriage return and a line feed become two blanks.
QString ControlsToBlanks(QString text) {
    for (QChar& c : text)
        if (c.unicode() < 32) c = QChar(' ');
    return text;
}

}  // namespace

// ---- construction -----------------------------------------------------------------------------

TFKontrahAdd::TFKontrahAdd(QWidget* parent) : TEntryDialog(parent) {
    setObjectName("TFKontrahAdd");
    SetTitle("Klient");
    resize(980, 720);
    Bkon->setText("   Zakończ");

    // Top bar.
    CBro = Named(new QComboBox, "CBro");
    CBro->addItems({"Odbiorca", "Dostawca", "Komitent", "Konkurencja"});
    STal = Named(new QLabel, "STal");
    Bzap2 = Named(new QPushButton("Zapisz"), "Bzap2");
    Bzap2->setAutoDefault(false);
    connect(Bzap2, &QPushButton::clicked, this, [this] { BzapClick(); });
    AddRow("Rodzaj", Line({CBro, STal, Bzap2}, this));

    // Bottom bar.
    STDZ = Named(new QLabel, "STDZ");
    ButtonBar->insertWidget(0, new QLabel("Data wprowadzenia", this));
    ButtonBar->insertWidget(1, STDZ);

    // The order of these calls decides the tab numbers, and PageOChange compares the current tab
    // with DataPage, InvoicesPage and the other page constants. A page moved or inserted here
    // needs its constant changed too.
    BuildDataPage();
    BuildInvoicesPage();
    BuildDevicesPage();
    BuildKeywordsPage();
    BuildPersonsPage();
    BuildNeedsPage();
    BuildAdvancedPage();
    BuildResourcesPage();
    BuildMetersPage();
    PageO = Pages;
    PageO->setObjectName("PageO");
    // The pages scroll where they are taller than a small screen gives them.
    for (int i = 0; i < PageO->count(); ++i) {
        const QString caption = PageO->tabText(i);
        QWidget* page = PageO->widget(i);
        auto* scroll = new QScrollArea;
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        // removeTab only detaches the page and does not delete it; the scroll area then takes it
        // over. Putting the scroll area back at the same index keeps the count and the page
        // numbers, so the loop meets each page once. The caption is read beforehand because it
        // goes away with the tab.
        PageO->removeTab(i);
        scroll->setWidget(page);
        PageO->insertTab(i, scroll, caption);
    }
    PageO->setCurrentIndex(0);
    // Connected only after the tabs have been rebuilt, since removing and inserting them changes
    // the current tab and would call PageOChange while the card is still being put together.
    connect(PageO, &QTabWidget::currentChanged, this, [this](int page) { PageOChange(page); });

    // These labels come from several page builders, so the loop has to run after all of them.
    // LinkClick tells the links apart by the anchor text given to HtmlLink, such as "GK" or
    // "SUBK".
    for (TLinkLabel* l : {Lgk, Lkraj, Lfp, Lak, Lceg, Lsubk, Lopc})
        connect(l, &TLinkLabel::LinkClicked, this, &TFKontrahAdd::LinkClick);

    CBce->setCurrentIndex(-1);
    CBrp->setCurrentIndex(0);
    SetupEnterOrder();
}

TFKontrahAdd::~TFKontrahAdd() = default;

void TFKontrahAdd::BuildDataPage() {
    AddPage("Dane  ");
    QWidget* page = Form()->parentWidget();

    Enipx = Named(new QLineEdit, "Enipx");
    Enipx->setMaxLength(2);
    Enipx->setMaximumWidth(40);
    Enipx->setToolTip("Prefiks kraju wymagany przy fakturze Eksportowej");
    Enip = Named(new QLineEdit, "Enip");
    Enip->setMaxLength(20);
    AddRow("NIP", Line({Enipx, Enip}, page));
    Eal = Named(AddLineEdit("Nazwa krótka", 20), "Eal");
    Eal->setPlaceholderText("( w celu szybkiego szukania ) ");
    InstallKeyFilter(Eal, KeyFilterKind::Code);
    En1 = Named(AddMemo("Nazwa pełna", 2), "En1");

    CBgk = Named(new QComboBox, "CBgk");
    Lgk = Named(new TLinkLabel(HtmlLink("GK", "dodaj")), "Lgk");
    AddRow("Należy do grupy", Line({CBgk, Lgk}, page));
    Ereg = Named(new QLineEdit, "Ereg");
    Ereg->setMaxLength(30);
    CBrp = Named(new QComboBox, "CBrp");
    CBrp->addItems({"Regon", "Pesel", "Dow. os."});
    AddRow("Regon / Pesel / Nr dow,", Line({Ereg, CBrp}, page));

    Ekod = Named(AddLineEdit("Kod pocztowy", 15), "Ekod");
    Emias = Named(AddLineEdit("Miejscowość", 50), "Emias");
    Eul = Named(AddLineEdit("Ulica", 50), "Eul");
    Etel1 = Named(new QLineEdit, "Etel1");
    Etelk = Named(new QLineEdit, "Etelk");
    Etel2 = Named(new QLineEdit, "Etel2");
    for (QLineEdit* e : {Etel1, Etelk, Etel2}) e->setMaxLength(50);
    AddRow("Telefon", Etel1);
    AddRow("Telefon kom.", Etelk);
    AddRow("Fax", Etel2);
    CBkraj = Named(new QComboBox, "CBkraj");
    Lkraj = Named(new TLinkLabel(HtmlLink("KR", "dodaj")), "Lkraj");
    AddRow("Kraj", Line({CBkraj, Lkraj}, page));
    Email = Named(AddLineEdit("E-mail", 80), "Email");
    Egg = Named(AddLineEdit("GG / Skype", 50), "Egg");
    Ewww = Named(AddLineEdit("www", 50), "Ewww");
    Ehas = Named(new QLineEdit, "Ehas");
    Ehas->setMaxLength(15);
    Ehas->setEchoMode(QLineEdit::Password);
    Ehas->setToolTip("( hasło w sklepie internetowym ) ");
    CBhasDel = Named(new QCheckBox("usuń zapisane hasło"), "CBhasDel");
    AddRow("Hasło", Line({Ehas, CBhasDel}, page));
    Eosoba = Named(AddLineEdit("Kontakt", 100), "Eosoba");
    Eosoba->setPlaceholderText("( osoba kontaktowa ) ");

    CBfp = Named(new QComboBox, "CBfp");
    Lfp = Named(new TLinkLabel(HtmlLink("FP", "dodaj")), "Lfp");
    AddRow("Forma płatności", Line({CBfp, Lfp}, page));
    Edni = Named(new QSpinBox, "Edni");
    // The same limits are used by std::clamp in FormShow and LoadClient; change them together.
    Edni->setRange(0, 10000);
    CBdot = Named(new QCheckBox("Od daty otrzymania"), "CBdot");
    AddRow("Liczba dni", Line({Edni, CBdot}, page));
    Erp = Named(new QDoubleSpinBox, "Erp");
    // The Polish locale makes the box read and show a decimal comma. Two decimals agree with the
    // RoundTo(2, ...) applied to the discount both on loading and on saving.
    Erp->setLocale(QLocale(QLocale::Polish, QLocale::Poland));
    Erp->setDecimals(2);
    Erp->setRange(-1000, 1000);
    AddRow("Rabat                   %", Erp);
    CBce = Named(AddCombo("Przypisana cena"), "CBce");
    CBblok = Named(AddCheckBox("Blokować sprzedaż klientowi"), "CBblok");

    PageA = Named(new QTabWidget, "PageA");
    auto* corr = new QWidget(PageA);
    auto* cf = new QFormLayout(corr);
    CBadrK = Named(new QCheckBox("Klient ma adres korespondencyjny", corr), "CBadrK");
    EulK = Named(new QLineEdit(corr), "EulK");
    EulK->setMaxLength(50);
    EkodK = Named(new QLineEdit(corr), "EkodK");
    // Six characters hold a Polish code with its dash, such as 00-950; the main address allows 15.
    EkodK->setMaxLength(6);
    EmiasK = Named(new QLineEdit(corr), "EmiasK");
    EmiasK->setMaxLength(50);
    cf->addRow(CBadrK);
    cf->addRow("Ulica i Nr", EulK);
    cf->addRow("Kod pocztowy    Miejscowość", Line({EkodK, EmiasK}, corr));
    PageA->addTab(corr, "Adres korespondencyjny");
    Madrdost = Named(new QPlainTextEdit, "Madrdost");
    // Tab moves on to the next field instead of being typed into the address.
    Madrdost->setTabChangesFocus(true);
    PageA->addTab(Madrdost, "Adres dostawy");
    AddRow({}, PageA);
    Mnot = Named(AddMemo(" Notatka o kliencie ", 3), "Mnot");

    CBak = Named(new QComboBox, "CBak");
    Lak = Named(new TLinkLabel(HtmlLink("AK", "dodaj")), "Lak");
    CBceg = Named(new QComboBox, "CBceg");
    Lceg = Named(new TLinkLabel(HtmlLink("OB", "dodaj")), "Lceg");
    AddRow("Akwizytor", Line({CBak, Lak}, page));
    AddRow("Obszar", Line({CBceg, Lceg}, page));
    CBstat = Named(new QComboBox, "CBstat");
    CBstat->addItems(ClientStatusNames);
    CBkat = Named(new QComboBox, "CBkat");
    CBkat->addItems({"", "A", "B", "C"});
    AddRow("Status", Line({CBstat, new QLabel("Kategoria"), CBkat}, page));
    Chno = Named(AddCheckBox("Nie życzy sobie kontaktu"), "Chno");
    Enrk = Named(new QLineEdit, "Enrk");
    Enrk->setMaxLength(50);
    Lsubk = Named(new TLinkLabel(HtmlLink("SUBK", "Utwórz subkonto")), "Lsubk");
    AddRow("Konto bankowe", Line({Enrk, Lsubk}, page));
    Ebank = Named(AddLineEdit("Nazwa banku", 50), "Ebank");
    Eosu = Named(AddLineEdit("Fakturę odbiera ", 50), "Eosu");

    for (QWidget* w : {static_cast<QWidget*>(Eal), static_cast<QWidget*>(En1),
                       static_cast<QWidget*>(Eul), static_cast<QWidget*>(Ekod),
                       static_cast<QWidget*>(Emias), static_cast<QWidget*>(Enip)})
        MarkInputField(w);

    // Look-ups and colours while typing.
    connect(Ekod, &QLineEdit::textEdited, this, [this] { PostalCodeTyped(Ekod, Emias, Eul); });
    // Both postal code boxes listen to textEdited, which Qt sends for the user's typing but not
    // for setText. With textChanged, loading a client would start a look-up that could replace the
    // stored town and move the focus.
    connect(EkodK, &QLineEdit::textEdited, this,
            [this] { PostalCodeTyped(EkodK, EmiasK, EulK); });
    // The check waits until ten characters remain without the dashes, so a half-typed number is
    // not marked as wrong: "123-456-78-90" is 13 characters long and counts as 10. textChanged is
    // used, so a number set by the program is checked as well.
    connect(Enip, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (RemoveChar(t, '-').length() == 10) CheckNipColour();
    });
    // Leaving the box checks a number of any length, which catches those that never came to ten
    // characters. An empty box starts no check.
    connect(Enip, &QLineEdit::editingFinished, this, [this] {
        if (!Enip->text().trimmed().isEmpty()) CheckNipColour();
    });
    // setText puts the cursor at the end, so its place is remembered and restored; otherwise
    // correcting the first letter would throw the cursor behind the second. setText sends no
    // textEdited, so the handler does not call itself. The number is checked again because the
    // prefix decides whether it is judged at all.
    connect(Enipx, &QLineEdit::textEdited, this, [this](const QString& t) {
        const int pos = Enipx->cursorPosition();
        Enipx->setText(t.toUpper());
        Enipx->setCursorPosition(pos);
        CheckNipColour();
    });
    // textChanged also follows setText, so the account and the note take their colours when
    // LoadClient or the subaccount link fills them, with no separate call there.
    connect(Enrk, &QLineEdit::textChanged, this, [this] { CheckAccountColour(); });
    connect(Mnot, &QPlainTextEdit::textChanged, this, [this] { UpdateNoteColour(); });
    connect(CBadrK, &QCheckBox::toggled, this, [this] { UpdateCorrespondenceFields(); });
    // Removing the stored password and typing a new one exclude each other: ticking the box
    // empties and locks the password field. StoreFields relies on the same order of precedence.
    connect(CBhasDel, &QCheckBox::toggled, this, [this](bool on) {
        Ehas->setEnabled(!on);
        if (on) Ehas->clear();
    });
}

void TFKontrahAdd::BuildKeywordsPage() {
    AddPage("Słowa klucz.  ");
    QWidget* page = Form()->parentWidget();
    LBkey = Named(new QListWidget, "LBkey");
    Bdodkey = Named(new QPushButton("Dodaj"), "Bdodkey");
    Busukey = Named(new QPushButton("Usuń"), "Busukey");
    AddRow({}, Line({LBkey, ButtonColumn({Bdodkey, Busukey}, page)}, page));
    connect(Bdodkey, &QPushButton::clicked, this, &TFKontrahAdd::BdodkeyClick);
    connect(Busukey, &QPushButton::clicked, this, &TFKontrahAdd::BusukeyClick);
}

void TFKontrahAdd::BuildPersonsPage() {
    AddPage("Osoby  ");
    QWidget* page = Form()->parentWidget();
    LVo = Named(new QTreeWidget, "LVo");
    LVo->setRootIsDecorated(false);
    LVo->setHeaderLabels({"Nazwisko i Imię", "Stanowisko", "Telefon", "email"});
    Mo = Named(new QPlainTextEdit, "Mo");
    Mo->setReadOnly(true);
    Bdodos = Named(new QPushButton("Dodaj"), "Bdodos");
    Bzmos = Named(new QPushButton("Zmień"), "Bzmos");
    Busos = Named(new QPushButton("Usuń"), "Busos");
    AddRow({}, Line({LVo, ButtonColumn({Bdodos, Bzmos, Busos}, page)}, page));
    AddRow({}, Mo);
    // The item is null when the list is emptied or nothing is current, and the note is then
    // cleared. The note text was stored with the row by LoadPersons, so moving through the list
    // needs no query.
    connect(LVo, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        Mo->setPlainText(item ? item->data(0, Qt::UserRole + 1).toString() : QString());
    });
    connect(Bdodos, &QPushButton::clicked, this, &TFKontrahAdd::BdodosClick);
    connect(Bzmos, &QPushButton::clicked, this, &TFKontrahAdd::BzmosClick);
    connect(Busos, &QPushButton::clicked, this, &TFKontrahAdd::BusosClick);
}

void TFKontrahAdd::BuildNeedsPage() {
    AddPage("Potrzeby klienta  ");
    QWidget* page = Form()->parentWidget();
    LVpot = Named(new QTreeWidget, "LVpot");
    LVpot->setRootIsDecorated(false);
    LVpot->setHeaderLabels({"Rodzaj", "Potrzeba", "Na dzień", "Operator"});
    Bdodpot = Named(new QPushButton("Dodaj"), "Bdodpot");
    Bzmpot = Named(new QPushButton("Zmień"), "Bzmpot");
    Buspot = Named(new QPushButton("Usuń"), "Buspot");
    AddRow({}, Line({LVpot, ButtonColumn({Bdodpot, Bzmpot, Buspot}, page)}, page));
    connect(Bdodpot, &QPushButton::clicked, this, &TFKontrahAdd::BdodpotClick);
    connect(Bzmpot, &QPushButton::clicked, this, &TFKontrahAdd::BzmpotClick);
    connect(Buspot, &QPushButton::clicked, this, &TFKontrahAdd::BuspotClick);
}

void TFKontrahAdd::BuildAdvancedPage() {
    AddPage("Zaawansowane  ");
    QWidget* page = Form()->parentWidget();
    auto* card = new QLabel("<b> Karta stałego klienta </b>", page);
    AddRow({}, card);
    Eksk = Named(AddLineEdit("Nr klienta", 7), "Eksk");
    STkkk = Named(new QLabel, "STkkk");
    STkkk->setTextInteractionFlags(Qt::TextSelectableByMouse);
    AddRow("Kod paskowy", STkkk);
    AddRow({}, new QLabel("Nr klienta musi mieć 7 znaków  00 - nr oddziału  - 00000 nr kolejny "
                          "klienta\r\nNajbezpieczniej generować numer naciskając przycisk [ "
                          "Generuj numer ]"));
    Bgen = Named(new QPushButton("Generuj numer"), "Bgen");
    Bdrk = Named(new QPushButton("Drukuj kartę"), "Bdrk");
    AddRow({}, Line({Bgen, Bdrk}, page));
    Epkt = Named(new QSpinBox, "Epkt");
    // A thousand million either way fits an int, and BpktClick refuses larger typed amounts by the
    // same limit.
    Epkt->setRange(-1000000000, 1000000000);
    Bpkt = Named(new QPushButton("Dodaj / odejmij punkty  "), "Bpkt");
    AddRow("Suma punktów", Line({Epkt, Bpkt}, page));
    CBklNR = Named(new QCheckBox, "CBklNR");
    auto* klnr = new QLabel("Drukować <FONT color=\"#FF8040\">nr klienta</FONT> na fakturze");
    AddRow({}, Line({CBklNR, klnr}, page));
    AddRow({}, new QLabel("<b> Dane Rolnika Ryczałtowego ( dowód tożsamości )</b>"));
    Erdow = Named(AddLineEdit("Seria i Nr"), "Erdow");
    Erdn = Named(AddLineEdit("Data wydania"), "Erdn");
    Erprz = Named(AddLineEdit("Przez kogo"), "Erprz");
    Erefer = Named(AddLineEdit("Nr gospodarstwa", 50), "Erefer");
    for (QPushButton* b : {Bgen, Bdrk, Bpkt}) b->setAutoDefault(false);
    connect(Bgen, &QPushButton::clicked, this, &TFKontrahAdd::BgenClick);
    connect(Bpkt, &QPushButton::clicked, this, &TFKontrahAdd::BpktClick);
    connect(Bdrk, &QPushButton::clicked, this, &TFKontrahAdd::BdrkClick);
    // clicked comes from the user only, unlike toggled, so setting the box in FormShow does not
    // write the setting back.
    connect(CBklNR, &QCheckBox::clicked, this, &TFKontrahAdd::CBklNRClick);
    // The bar code follows the number whichever way it arrives: typed, loaded, generated or
    // brought by the subaccount form.
    connect(Eksk, &QLineEdit::textChanged, this,
            [this](const QString& t) { STkkk->setText(LoyaltyBarcode(t)); });
}

void TFKontrahAdd::BuildResourcesPage() {
    AddPage("Zasób u klienta (nr.rej)  ");
    QWidget* page = Form()->parentWidget();
    AddRow({}, new QLabel("Zasoby pozwalają nam zapisać informacje które powinny pojawić się na "
                          "fakturze\r\ni związane są z klientem (np. nr rejestracyjny samochodu "
                          "klienta ) "));
    LVz = Named(new QTreeWidget, "LVz");
    LVz->setRootIsDecorated(false);
    LVz->setHeaderLabels({"Zasób", "Notatka"});
    Bdodz = Named(new QPushButton("Dodaj"), "Bdodz");
    Busz = Named(new QPushButton("Usuń"), "Busz");
    AddRow({}, Line({LVz, ButtonColumn({Bdodz, Busz}, page)}, page));

    PanZ = Named(new QWidget(page), "PanZ");
    auto* pf = new QFormLayout(PanZ);
    pf->addRow(new QLabel("<b>Zapisz zasób</b>", PanZ));
    Ez = Named(new QLineEdit(PanZ), "Ez");
    Ez->setPlaceholderText("(Nr. rejestracyjny samochodu)");
    pf->addRow("Nr rej.", Ez);
    Mz = Named(new QPlainTextEdit(PanZ), "Mz");
    Mz->setTabChangesFocus(true);
    pf->addRow("Opis", Mz);
    Bzapz = Named(new QPushButton("Zapisz", PanZ), "Bzapz");
    Bzapz->setAutoDefault(false);
    Lzamk = Named(new TLinkLabel(HtmlLink("Z", "zamknij"), PanZ), "Lzamk");
    pf->addRow(Line({Bzapz, Lzamk}, PanZ));
    AddRow({}, PanZ);
    PanZ->hide();
    connect(Bdodz, &QPushButton::clicked, this, &TFKontrahAdd::BdodzClick);
    connect(Busz, &QPushButton::clicked, this, &TFKontrahAdd::BuszClick);
    connect(Bzapz, &QPushButton::clicked, this, &TFKontrahAdd::BzapzClick);
    connect(Lzamk, &TLinkLabel::LinkClicked, this, [this] { PanZ->hide(); });
}

void TFKontrahAdd::SetupEnterOrder() {
    // Each pair says where Enter leads from a field; a null target means save. From the town the
    // path is Eul, Etel1, Etelk, Email and so on to Eosu, where Enter saves the card. En1 and Ekod
    // are targets but not sources, so Enter in them is not redirected by this table.
    const QList<QPair<QWidget*, QWidget*>> steps = {
        {Enip, Eal},    {Eal, En1},      {CBgk, Ereg},    {Ereg, Ekod},   {Emias, Eul},
        {Eul, Etel1},   {Etel1, Etelk},  {Etelk, Email},  {Email, Egg},   {Egg, Ewww},
        {Ewww, Eosoba}, {Eosoba, Ebank}, {Ebank, Enrk},   {Enrk, Eosu},   {CBkraj, Etelk},
        {Eosu, nullptr}};
    for (const auto& [from, to] : steps) {
        enterNext_.insert(from, to);
        from->installEventFilter(this);
    }
    // eventFilter also watches Ewww for the focus-in event, so it needs the filter even if it
    // leaves the Enter table. Qt keeps a filter once per object, so the second call does not
    // double the events.
    Ewww->installEventFilter(this);
}

// Handles three things: Enter as a step to the next field, the characters allowed in the NIP box,
// and the selection of the web address on entry. Returning true swallows the key; whatever is not
// handled goes on to TEntryDialog.
bool TFKontrahAdd::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        const bool enter = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
        if (enter && enterNext_.contains(watched)) {
            auto* combo = qobject_cast<QComboBox*>(watched);
            // While the list of a combo is open, Enter has to choose the highlighted entry and not
            // leave the field.
            if (!(combo && combo->view() && combo->view()->isVisible())) {
                QWidget* next = enterNext_.value(watched);
                if (!next) {
                    BzapClick();
                } else {
                    next->setFocus(Qt::TabFocusReason);
                    // The old text is selected so that typing replaces it at once.
                    if (auto* e = qobject_cast<QLineEdit*>(next)) e->selectAll();
                }
                // The key must stop here, or the dialog would also see Enter and could press its
                // default button.
                return true;
            }
        }
        // The NIP box takes digits and dashes only while the tax id is Polish.
        if (watched == Enip && !enter && !ke->text().isEmpty() && ke->text().at(0).isPrint() &&
            !IsForeignNipPrefix(Enipx->text()) && !FilterIntegerKey(ke->text().at(0))) {
            // Only printable characters get this far: Backspace, the arrows and Ctrl combinations
            // carry no printable text and have passed. With a foreign prefix the test is skipped
            // altogether, since such numbers may hold letters.
            ShowKeyRefused(Enip, KeyFilterHint(KeyFilterKind::Integer));
            return true;
        }
    }
    // The zero timer puts the selection after Qt's own handling of the focus and the click, which
    // would otherwise set the cursor and undo it. Fifty is the maximum length of the box, so the
    // whole address is selected. With Ewww as the context the call is dropped if the widget is
    // gone by then.
    if (watched == Ewww && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, Ewww, [this] { Ewww->setSelection(0, 50); });
    return TEntryDialog::eventFilter(watched, event);
}

// ---- showing and loading ----------------------------------------------------------------------

void TFKontrahAdd::FillDictionaryCombos() {
    // Without dane the combos keep what they hold. Filling has to come before any SelectStored,
    // because a refill replaces the entries and the choice.
    if (!dane) return;
    dane->FillDictionaryCombo(CBgk, "GK", {}, true);
    dane->FillDictionaryCombo(CBfp, "FP", {}, true);
    dane->FillDictionaryCombo(CBceg, "OB", {}, true);
    dane->FillDictionaryCombo(CBak, "AK", {}, true);
    dane->FillDictionaryCombo(CBkraj, "KR", {}, true);
}

void TFKontrahAdd::FillPriceLevelCombo() {
    // The blank entry in front makes the combo index equal to the stored price number: Cen 2
    // selects the second name of PriceLevelNames, and StoreFields writes the index back unchanged.
    // Taking the blank away would shift every client's price level by one.
    QStringList items = {""};
    items << PriceLevelNames();
    const QSignalBlocker block(CBce);
    CBce->clear();
    CBce->addItems(items);
    CBce->setCurrentIndex(-1);
}

// Brings the card back to an empty state on every show, because the same form object can be opened
// for one client after another. Apart from the boxes it resets the remembered values loadedAlias_,
// loadedPoints_ and hasShopPassword_; left over from the previous client they would mislead the
// next save.
void TFKontrahAdd::ResetFields() {
    CBstat->setCurrentIndex(0);
    CBro->setCurrentIndex(0);
    Edni->setValue(0);
    MarkInputField(Enip);
    ShowBalances(0, 0, 0);
    for (QLineEdit* e : {Eal, Eosoba, Eul, Ekod, Emias, Etel1, Etel2, Etelk, Egg, Email, Ewww,
                         Enip, Enipx, Ereg, Eosu, Ebank, Enrk, EulK, EkodK, EmiasK, Ehas, Eksk,
                         Erdow, Erdn, Erprz, Erefer, Ez})
        e->clear();
    for (QPlainTextEdit* m : {En1, Madrdost, Mnot, Mz}) m->clear();
    // Clearing a box that is already empty sends no textChanged, so the colour is put back
    // directly.
    SetBase(Enrk, QApplication::palette().color(QPalette::Base));
    CBblok->setChecked(false);
    CBadrK->setChecked(false);
    CBdot->setChecked(false);
    Chno->setChecked(false);
    CBhasDel->setChecked(false);
    CBhasDel->hide();
    Ehas->setPlaceholderText({});
    Ehas->setEnabled(true);
    hasShopPassword_ = false;
    FillDictionaryCombos();
    Erp->setValue(0);
    CBkat->setCurrentIndex(-1);
    FillPriceLevelCombo();
    CBrp->setCurrentIndex(0);
    Epkt->setValue(0);
    // Kept equal to Epkt, so that StoreFields sees no change of points on an untouched card.
    loadedPoints_ = 0;
    STkkk->clear();
    STDZ->clear();
    STal->clear();
    PanZ->hide();
    loadedAlias_.clear();
    // Unticking a box that is already unticked sends no toggled signal, so the visibility of the
    // correspondence fields and the colour of the note are set by direct calls.
    UpdateCorrespondenceFields();
    UpdateNoteColour();
}

// The caller sets OpenMode and ClientID, or ClientAlias with an empty ClientID, before showing the
// form. The order matters: everything is emptied first, then a new client gets its id and
// defaults, which ResetFields would otherwise wipe out, and LoadClient comes last.
void TFKontrahAdd::FormShow() {
    Mode = OpenMode;
    EntryId = ClientID;
    if (Invoices) {
        const int koszt = Invoices->ColumnOfField("Koszt");
        // The cost column is shown only to users with the right; the negative index covers a model
        // that has no such field.
        if (koszt >= 0) DBG->setColumnHidden(koszt, !HasRight(RightC1, "N"));
    }
    if (dane) {
        const QSignalBlocker block(CBklNR);
        CBklNR->setChecked(dane->Tag("WYSTDANE", "KLNR") == "T");
    }
    Eidn->setValue(ClientSalesPeriodDays);
    FillFeatureGrid({});
    ClearDeviceEditor();
    ResetFields();
    SGu->ClearRows();
    Invoices->Clear();

    if (OpenMode == "N") {
        // The id is given before the client is saved, so that persons and resources added on the
        // other pages can already refer to it. If the card is closed without a save, done() has
        // those records removed.
        ClientID = NewRecordId("K");
        Ewww->setText("http://");
        BalanceDate = TodayText();
        if (dane) {
            const QString form = dane->Text("DEFFP");
            // SelectStored also shows a default payment form that the dictionary does not contain,
            // by adding it to the combo.
            if (!form.isEmpty()) SelectStored(CBfp, form);
            Edni->setValue(std::clamp(dane->N1("DEFFP"), 0, 10000));
        }
    }
    {
        // Blocked because LoadClient calls PageOChange itself at its end, when the lists belong to
        // the new client.
        const QSignalBlocker block(PageO);
        PageO->setCurrentIndex(DataPage);
    }
    Enip->setFocus();
    LoadClient();
}

// In modes "E" and "V" finds the client and fills the boxes; in any other mode it only empties the
// lists and leaves the defaults set by FormShow. ResetFields must have run before, since a client
// that is not found leaves the boxes as they are.
void TFKontrahAdd::LoadClient() {
    STal->clear();
    LBkey->clear();
    if (dane) dane->FillCheckListFromDictionary(LBkey, "KE");
    LVo->clear();
    LVz->clear();
    LVpot->clear();
    Mo->clear();

    if (OpenMode == "E" || OpenMode == "V") {
        TClientRecord r;
        bool found = false;
        if (!ClientID.isEmpty())
            found = LoadClientRecord(ClientID, r);
        else if (!ClientAlias.isEmpty())
            found = LoadClientRecordByAlias(ClientAlias, r);
        if (found) {
            // After a search by alias ClientID was still empty. The queries for persons, needs and
            // resources all go by ClientID, so the id found is taken over here.
            ClientID = r.ID;
            EntryId = r.ID;
            CBro->setCurrentIndex(KindIndex(r.Rodz));
            Eal->setText(r.Alias);
            STal->setText(r.Alias);
            loadedAlias_ = r.Alias;
            // The name can be stored in two parts, shown here as one: "Hurtownia" and "Alfa" give
            // "Hurtownia Alfa". StoreFields hands the whole text back in Nazw.
            En1->setPlainText(r.Nazw2.isEmpty() ? r.Nazw : r.Nazw + " " + r.Nazw2);
            SelectStored(CBgk, r.Gr);
            Ereg->setText(r.Reg);
            CBrp->setCurrentIndex(IdKindIndex(r.REGPES));
            Enipx->setText(r.NIPx.toUpper());
            Enip->setText(r.NIP);
            Ekod->setText(r.KodP);
            Emias->setText(r.Mias);
            Eul->setText(r.Ulic);
            Etel1->setText(r.T1);
            Etelk->setText(r.Tk);
            Etel2->setText(r.T2);
            SelectStored(CBkraj, r.kraj);
            Email->setText(r.Mail.trimmed());
            Egg->setText(r.GG);
            Ewww->setText(r.WWW.isEmpty() ? QString("http://") : r.WWW);
            // The password itself is not put on the screen, only the fact that there is one: as a
            // placeholder and as the box that removes it. That is why an empty password field
            // means "leave it" on saving.
            hasShopPassword_ = r.HasShopPassword;
            CBhasDel->setVisible(r.HasShopPassword);
            Ehas->setPlaceholderText(r.HasShopPassword ? "(hasło zapisane)" : QString());
            Eosoba->setText(r.osoba);
            SelectStored(CBfp, r.Fp);
            Edni->setValue(std::clamp(r.Dni, 0, 10000));
            // RR holds several small values as tags. D with "T" means that the days count from the
            // receipt, K with "N" that the client wants no contact; note that the second box is
            // ticked by "N". MakeClientTags in StoreFields packs the same five values again.
            CBdot->setChecked(GetTagValue(r.RR, "D") == "T");
            Chno->setChecked(GetTagValue(r.RR, "K") == "N");
            Erdow->setText(GetTagValue(r.RR, "DOW"));
            Erdn->setText(GetTagValue(r.RR, "DN"));
            Erprz->setText(GetTagValue(r.RR, "PRZ"));
            Erp->setValue(RoundTo(2, r.Rab));
            // A price number outside the current list selects nothing instead of a wrong level.
            CBce->setCurrentIndex(r.Cen >= 0 && r.Cen < CBce->count() ? r.Cen : -1);
            CBblok->setChecked(r.Blok == "T");
            CBadrK->setChecked(r.KAdr == "T");
            EulK->setText(r.KUlic);
            EkodK->setText(r.KKodP);
            EmiasK->setText(r.KMias);
            Madrdost->setPlainText(r.AdrD);
            Mnot->setPlainText(r.notk);
            SelectStored(CBak, r.OW);
            SelectStored(CBceg, r.Ceg);
            CBstat->setCurrentIndex(r.Stat >= 0 && r.Stat < CBstat->count() ? r.Stat : 0);
            CBkat->setCurrentIndex(CBkat->findText(r.Kat.trimmed()));
            Enrk->setText(r.BankN);
            Ebank->setText(r.Bank);
            Eosu->setText(r.OsU);
            Eksk->setText(r.ksk);
            ShowCardNumber(r.ksk);
            Epkt->setValue(r.pkt);
            // The value at loading, against which StoreFields later decides whether the points
            // were changed on the card.
            loadedPoints_ = r.pkt;
            Erefer->setText(r.refer);
            STDZ->setText(StoredDateToLongText(r.DZ.left(8)));
            BalanceDate = r.DZr.left(8);
            // The stored balances hold for the day they were worked out. If that day is not today,
            // zeros are passed instead of old amounts.
            if (BalanceDate == TodayText())
                ShowBalances(r.Wasp, r.Zasp, r.Obr);
            else
                ShowBalances(0, 0, 0);
            // The keywords are stored as one text divided by "$": "hurt$stały" ticks the entries
            // "hurt" and "stały". The list was filled from the dictionary at the start of the
            // method, which is needed for the ticks to find their items.
            const QStringList keys = r.Ks.split('$', Qt::SkipEmptyParts);
            for (int i = 0; i < LBkey->count(); ++i)
                if (keys.contains(LBkey->item(i)->text()))
                    LBkey->item(i)->setCheckState(Qt::Checked);
            // Setting the number above starts a check only when it has ten characters; this call
            // covers the other lengths and comes after the prefix is known.
            CheckNipColour();
        }
    }
    Invoices->Clear();
    PageOChange(PageO->currentIndex());
}

// Loads a page's data only when the page is opened, which keeps showing the card quick. Invoices,
// devices and meters are read on each visit; persons, needs and resources only while their list is
// empty. Without a short name there is no loaded client to read for, so nothing happens.
void TFKontrahAdd::PageOChange(int page) {
    if (Eal->text().isEmpty()) return;
    BusyCursor busy;
    switch (page) {
        case InvoicesPage:
            LoadInvoices();
            break;
        case DevicesPage:
            LoadDevices();
            break;
        case NeedsPage:
            // LoadRecords fills needs and resources together, so a visit to either page usually
            // spares the query on the other. A client with neither is asked for again on each
            // visit.
            if (LVpot->topLevelItemCount() == 0) LoadRecords();
            break;
        case ResourcesPage:
            if (LVz->topLevelItemCount() == 0) LoadRecords();
            break;
        case PersonsPage:
            if (LVo->topLevelItemCount() == 0) LoadPersons();
            break;
        case MetersPage:
            LoadMeters();
            break;
        default:
            break;
    }
}

// ---- the save ---------------------------------------------------------------------------------

QString TFKontrahAdd::KeywordText() const {
    QStringList keys;
    for (int i = 0; i < LBkey->count(); ++i)
        if (LBkey->item(i)->checkState() == Qt::Checked) keys << LBkey->item(i)->text();
    return keys.join('$');
}

// The counterpart of LoadClient: gathers the boxes into a fresh record and changes nothing itself.
// A field added to the card has to be handled in both methods and in ResetFields. A combo with
// nothing selected has index -1, which the kind, status and id kind turn into their first value,
// while Cen passes it on.
TClientRecord TFKontrahAdd::StoreFields() const {
    TClientRecord r;
    r.ID = ClientID;
    r.Alias = Eal->text();
    r.Nazw = En1->toPlainText();
    r.Rodz = KindCodes.value(CBro->currentIndex(), "o");
    r.Stat = std::max(0, CBstat->currentIndex());
    r.NIP = Enip->text();
    r.NIPx = Enipx->text().toUpper();
    r.Reg = Ereg->text();
    r.REGPES = IdKindCode(std::max(0, CBrp->currentIndex()));
    r.RR = MakeClientTags(CBdot->isChecked(), Chno->isChecked(), Erdow->text(), Erdn->text(),
                          Erprz->text());
    r.refer = Erefer->text();
    r.Ulic = Eul->text();
    r.KodP = Ekod->text();
    r.Mias = Emias->text();
    r.KAdr = CBadrK->isChecked() ? "T" : "N";
    r.KUlic = EulK->text();
    r.KKodP = EkodK->text();
    r.KMias = EmiasK->text();
    r.AdrD = Madrdost->toPlainText();
    r.kraj = CBkraj->currentText();
    r.T1 = Etel1->text();
    r.T2 = Etel2->text();
    r.Tk = Etelk->text();
    r.Mail = Email->text();
    r.GG = Egg->text();
    r.WWW = Ewww->text();
    r.osoba = Eosoba->text();
    r.OsU = Eosu->text();
    r.Bank = Ebank->text();
    r.BankN = Enrk->text();
    r.HasShopPassword = hasShopPassword_;
    // Three cases: nothing typed and no tick leaves the password alone; a typed text becomes the
    // new one; a tick asks for a change to an empty password, which means removal, and wins over
    // any text.
    r.ChangeShopPassword = CBhasDel->isChecked() || !Ehas->text().isEmpty();
    r.NewShopPassword = CBhasDel->isChecked() ? QString() : Ehas->text();
    r.Fp = CBfp->currentText();
    r.Dni = Edni->value();
    r.Cen = CBce->currentIndex();
    r.Rab = RoundTo(2, Erp->value());
    r.Blok = CBblok->isChecked() ? "T" : "N";
    r.Gr = CBgk->currentText();
    r.Ceg = CBceg->currentText();
    r.OW = CBak->currentText();
    r.Kat = CBkat->currentIndex() < 0 ? QString() : CBkat->currentText();
    r.Ks = KeywordText();
    r.notk = Mnot->toPlainText();
    r.ksk = Eksk->text();
    r.pkt = Epkt->value();
    // Points can change in the database while the card is open, so they are marked for writing
    // only when the box differs from the loaded value. With 100 loaded and 50 added through
    // BpktClick both values are 150, and the save does not write them a second time.
    r.ChangePoints = Epkt->value() != loadedPoints_;
    return r;
}

void TFKontrahAdd::ShowHint(const TClientHint& hint) {
    QWidget* at = Eal;
    if (hint.field == ClientField::Name) at = En1;
    if (hint.field == ClientField::Web) at = Ewww;
    // The fields a hint can point at are on the data page, so that page is opened before the hint
    // is placed at one of them.
    PageO->setCurrentIndex(DataPage);
    MH(hint.text, at);
}

// Collects the card into a request and leaves the checks and the writing to SaveClient. Unless the
// outcome is Saved the card stays open with everything typed; a hint is shown only when the result
// names a field.
void TFKontrahAdd::BzapClick() {
    TClientSaveRequest q;
    q.mode = OpenMode;
    q.card = ClientCard::Full;
    q.record = StoreFields();
    q.loadedAlias = loadedAlias_;
    // True for Regon or no choice, false for Pesel and an identity document, which belong to
    // private persons rather than firms.
    q.missingNipApplies = CBrp->currentIndex() <= 0;
    const TClientSaveResult result = SaveClient(q);
    if (result.outcome != ClientSaveOutcome::Saved) {
        if (result.hint.field != ClientField::None) ShowHint(result.hint);
        return;
    }
    CloseSaved();
}

// Closing by any result comes through here, so the clean-up also runs on Cancel and Esc. It uses
// ClientID and Saved and therefore comes before the base class finishes the dialog.
void TFKontrahAdd::done(int result) {
    if (!Saved && OpenMode == "N") DiscardUnsavedSubRecords();
    Invoices->Clear();
    TEntryDialog::done(result);
}

// Removes what was added on the other pages for a new client whose card was never saved, so that
// no records stay behind without an owner. Persons refer to the client by IDk, resources and needs
// by IDu, and the "u" and "licz" records by IDzzs.
void TFKontrahAdd::DiscardUnsavedSubRecords() {
    if (ClientID.isEmpty()) return;
    const QVariant n =
        QueryValue("SELECT COUNT(*) FROM " + Tab("klienci") + " WHERE ID = ?", {ClientID});
    // Deletes only when the query has proved that the client is not in the table. A failed query
    // gives an invalid value and counts as a reason to keep everything.
    if (!n.isValid() || VariantToInt(n) > 0) return;
    Transaction t;
    // The chain stops at the first statement that fails, and the commit is reached only when all
    // three have succeeded.
    const bool ok =
        ExecSql("DELETE FROM " + Tab("osoby") + " WHERE IDk = ?", {ClientID}) &&
        ExecSql("DELETE FROM " + Tab("ewid") + " WHERE IDu = ? AND Ro IN (?, ?)",
                {ClientID, QString("zasob"), QString("potrzeba")}) &&
        ExecSql("DELETE FROM " + Tab("ewid") + " WHERE IDzzs = ? AND Ro IN (?, ?)",
                {ClientID, QString("u"), QString("licz")});
    if (ok) t.Commit();
}

// ---- data page helpers ------------------------------------------------------------------------

void TFKontrahAdd::ShowCardNumber(const QString& number) { STkkk->setText(LoyaltyBarcode(number)); }

void TFKontrahAdd::CheckNipColour() {
    // A number with a foreign prefix is not judged by the Polish rules; it gets the ordinary input
    // colour, which also takes away a red left from before the prefix was typed.
    if (IsForeignNipPrefix(Enipx->text())) {
        MarkInputField(Enip);
        return;
    }
    if (NipLooksWrong(Enip->text(), Enipx->text()))
        SetBase(Enip, WrongColour);
    else
        MarkInputField(Enip);
}

void TFKontrahAdd::CheckAccountColour() {
    SetBase(Enrk, BankAccountLooksWrong(Enrk->text())
                      ? WrongColour
                      : QApplication::palette().color(QPalette::Base));
}

void TFKontrahAdd::UpdateNoteColour() {
    SetBase(Mnot, Mnot->toPlainText().isEmpty() ? QApplication::palette().color(QPalette::Base)
                                                : NoteColour);
}

// Only hides or shows the fields. Their text stays and StoreFields still passes it on, so
// unticking the box by mistake does not lose the address.
void TFKontrahAdd::UpdateCorrespondenceFields() {
    const bool on = CBadrK->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(EulK), static_cast<QWidget*>(EkodK),
                       static_cast<QWidget*>(EmiasK)})
        w->setVisible(on);
}

void TFKontrahAdd::PostalCodeTyped(QLineEdit* code, QLineEdit* town, QLineEdit* street) {
    // Five characters are the shortest full code, typed without its dash, as in 00950. From there
    // on each further key looks again, so 00-950 is found at its sixth character.
    if (!dane || code->text().length() <= 4) return;
    const QString city = dane->LookupPostalCodeCity(code->text());
    if (city.isEmpty()) return;  // an unknown code keeps what the town box holds
    town->setText(city);
    // With the town filled in, the next thing to type is the street, so the town box is skipped.
    street->setFocus();
}

// Serves all the links of the card by their anchor. The five dictionary anchors open an entry form
// and refill their combo, "SUBK" creates a bank subaccount and takes over its data, and "OPC"
// edits the feature definitions. An unknown anchor does nothing.
void TFKontrahAdd::LinkClick(const QString& anchor) {
    TFslowniki* s = nullptr;
    if (anchor == "FP" || anchor == "GK" || anchor == "OB" || anchor == "KR" || anchor == "AK") {
        s = EnsureFslowniki();
        if (!s || !dane) return;
    }
    auto refill = [](QComboBox* combo, const QString& kind, const QString& choose) {
        // The text has to be read before the refill, which replaces the entries. If the user added
        // nothing, choose is empty and the earlier selection comes back, even when the dictionary
        // does not hold it.
        const QString before = combo->currentText();
        dane->FillDictionaryCombo(combo, kind, {}, true);
        SelectStored(combo, choose.isEmpty() ? before : choose);
    };
    QString out;
    if (anchor == "FP") {
        s->AddPaymentForm(out);
        refill(CBfp, "FP", out);
    } else if (anchor == "GK") {
        s->AddClientGroup(out);
        refill(CBgk, "GK", out);
    } else if (anchor == "OB") {
        s->AddArea(out);
        refill(CBceg, "OB", out);
    } else if (anchor == "KR") {
        s->AddCountry(out);
        refill(CBkraj, "KR", out);
    } else if (anchor == "AK") {
        s->AddAgent(out);
        refill(CBak, "AK", {});
    } else if (anchor == "SUBK") {
        QDialog* sub = Available(EnsureFkontrahSub(), "TFkontrahSub");
        if (!sub) return;
        try {
            SetField(sub, "PresetSearch", Eal->text());
            // Emptied before the form is shown, so that an account created on an earlier visit is
            // not taken for a new one when the user just closes the form.
            ClearField(sub, "CreatedAccount");
            ShowModal(sub);
            const QString account = Field(sub, "CreatedAccount").toString();
            if (!account.isEmpty()) {
                Enrk->setText(account);
                Ebank->setText(Field(sub, "CreatedBankName").toString());
                Eksk->setText(Field(sub, "CreatedCardNumber").toString());
            }
        } catch (...) {
            ShowActionFailure("Utworzenie subkonta");
        }
    } else if (anchor == "OPC") {
        QDialog* d = Available(EnsureFopcjeDef(), "TFopcjeDef");
        if (!d) return;
        ShowModal(d);
        if (dane) dane->LoadFeatures();
        FillFeatureGrid({});
    }
}

// ---- keywords ---------------------------------------------------------------------------------

void TFKontrahAdd::BdodkeyClick() {
    TFSlownikiAdd* d = EnsureFSlownikiAdd();
    if (!d) return;
    // The dialog is shared by the dictionaries, so its mode, id, kind and title are set on each
    // use; values from its last caller would otherwise still apply.
    d->Mode = "N";
    d->EntryId.clear();
    d->Kind = "KE";
    d->Title = "Słowa kluczowe";
    if (ShowModal(d) != QDialog::Accepted) return;
    auto* item = new QListWidgetItem(d->Enazw->text(), LBkey);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // The new word is added to the dictionary list but not yet given to the client: it is saved
    // with the card only once the user ticks it.
    item->setCheckState(Qt::Unchecked);
}

// Takes the word out of the shared dictionary, not just from this client; for that, unticking it
// is enough. The question defaults to No for this reason.
void TFKontrahAdd::BusukeyClick() {
    QListWidgetItem* item = LBkey->currentItem();
    if (!item) {
        ShowNotice("Zaznacz słowo kluczowe które chcesz usunąć");
        return;
    }
    const QString name = item->text();
    if (AskYesNoDefaultNo("Usunąć " + name + " ?") != mrYes) return;
    if (dane) {
        if (const DictionaryEntry* e = dane->FindEntry("KE", name)) {
            Transaction t;
            // The row is first marked as deleted. The next statement then removes marked keyword
            // rows whose Wers is 0 for good, while a row with another Wers stays in the table with
            // its mark.
            UpdateRowById("defs", {{"Akt", QString("T")}, {"Anul", QString("T")}}, e->ID);
            ExecSql("DELETE FROM " + Tab("defs") + " WHERE Wers = ? AND Anul = ? AND Pole = ?",
                    {0, QString("T"), QString("KE")});
            t.Commit();
            dane->ReloadDictionaries();
        }
    }
    delete item;
}

// ---- persons ----------------------------------------------------------------------------------

void TFKontrahAdd::LoadPersons() {
    LVo->clear();
    Mo->clear();
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT ID, Nazw, Imie, Sta, T1, Mail, Opis FROM " + Tab("osoby") +
                           " WHERE IDk = ? AND Anul <> ? ORDER BY Nazw, Imie, ID",
                   {ClientID, QString("T")}))
        return;
    for (; !ds.Eof(); ds.Next()) {
        auto* item = new QTreeWidgetItem(
            LVo, {ds.Str("Nazw") + " " + ds.Str("Imie"), ds.Str("Sta"), ds.Str("T1"),
                  ds.Str("Mail")});
        // The id serves the change and delete buttons through SelectedId; the description next to
        // it feeds the note box when the row becomes current.
        item->setData(0, Qt::UserRole, ds.Str("ID"));
        item->setData(0, Qt::UserRole + 1, ds.Str("Opis"));
    }
}

void TFKontrahAdd::BdodosClick() {
    QDialog* f = Available(EnsureFkontrahOs(), "TFkontrahOs");
    if (!f) return;
    SetField(f, "OpenMode", "N");
    // The form is reached by field names, since it is known here only as a QDialog. For a client
    // not yet saved this is the id given in FormShow, which the later save uses as well.
    SetField(f, "ClientID", ClientID);
    SetField(f, "ClientAlias", Eal->text());
    if (ShowModal(f) == mrOk) LoadPersons();
}

void TFKontrahAdd::BzmosClick() {
    const QString id = SelectedId(LVo);
    if (id.isEmpty()) {
        ShowNotice("Wskaż osobę");
        return;
    }
    QDialog* f = Available(EnsureFkontrahOs(), "TFkontrahOs");
    if (!f) return;
    SetField(f, "OpenMode", "E");
    SetField(f, "ClientID", ClientID);
    SetField(f, "PersonID", id);
    if (ShowModal(f) == mrOk) LoadPersons();
}

void TFKontrahAdd::BusosClick() {
    const QString id = SelectedId(LVo);
    if (id.isEmpty()) {
        ShowNotice("Wskaż osobę");
        return;
    }
    // Deleting takes two steps: the row is marked with Anul "T", which LoadPersons leaves out, and
    // marked rows with Wers 0 are then removed outright. The second statement goes by the mark and
    // not by the id, so it also clears other such rows.
    UpdateRowById("osoby", {{"Akt", QString("T")}, {"Anul", QString("T")}}, id);
    ExecSql("DELETE FROM " + Tab("osoby") + " WHERE Anul = ? AND Wers = ?", {QString("T"), 0});
    delete LVo->currentItem();
    Mo->clear();
}

// ---- needs and resources ----------------------------------------------------------------------

void TFKontrahAdd::LoadRecords() {
    // Both lists are emptied because the single query below fills both; clearing just one would
    // double the rows of the other.
    LVz->clear();
    LVpot->clear();
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT IDe, Ro, Co, Opis, Str1, Data, IDzzs, N1 FROM " + Tab("ewid") +
                           " WHERE IDu = ? AND Anul <> ? AND Ro IN (?, ?) ORDER BY IDe",
                   {ClientID, QString("T"), QString("zasob"), QString("potrzeba")}))
        return;
    for (; !ds.Eof(); ds.Next()) {
        const QString ro = ds.Str("Ro").trimmed();
        if (ro == "zasob") {
            auto* item = new QTreeWidgetItem(LVz, {ds.Str("Co"), ControlsToBlanks(ds.Str("Opis"))});
            item->setData(0, Qt::UserRole, ds.Str("IDe"));
        } else {
            auto* item = new QTreeWidgetItem(
                LVpot, {ds.Str("Co").trimmed() == "P" ? "wg przedstawiciela" : "wg klienta",
                        ds.Str("Str1"), StoredDateToLongText(ds.Str("Data").left(8)),
                        ds.Str("IDzzs")});
            item->setData(0, Qt::UserRole, ds.Str("IDe"));
            // 1 shows the tick, 2 the cross and any other value the reload sign. The number is
            // kept with the row beside the id.
            const int state = static_cast<int>(ds.Int("N1"));
            item->setData(0, Qt::UserRole + 1, state);
            const QStyle::StandardPixmap icon = state == 1   ? QStyle::SP_DialogApplyButton
                                                : state == 2 ? QStyle::SP_DialogCancelButton
                                                             : QStyle::SP_BrowserReload;
            item->setIcon(0, style()->standardIcon(icon));
        }
    }
}

void TFKontrahAdd::BdodpotClick() {
    QDialog* f = Available(EnsureFPotrzAdd(), "TFPotrzAdd");
    if (!f) return;
    SetField(f, "OpenMode", "N");
    SetField(f, "ClientAlias", Eal->text());
    // The client's id is passed only if the form has a field for it; the short name is passed in
    // any case.
    if (HasField(f, "ClientID")) SetField(f, "ClientID", ClientID);
    if (ShowModal(f) == mrOk) LoadRecords();
}

void TFKontrahAdd::BzmpotClick() {
    const QString id = SelectedId(LVpot);
    if (id.isEmpty()) {
        ShowNotice("Wybierz potrzebę");
        return;
    }
    QDialog* f = Available(EnsureFPotrzAdd(), "TFPotrzAdd");
    if (!f) return;
    SetField(f, "OpenMode", "E");
    SetField(f, "NeedID", id);
    if (ShowModal(f) == mrOk) LoadRecords();
}

void TFKontrahAdd::BuspotClick() {
    const QString id = SelectedId(LVpot);
    if (id.isEmpty()) {
        ShowNotice("Wybierz potrzebę");
        return;
    }
    TDataSet ds;
    // Wers is read first because it decides how the need is deleted. A row that is already gone,
    // or a failed query, ends with a notice and leaves the list alone.
    if (!OpenQuery(ds, "SELECT Wers FROM " + Tab("ewid") + " WHERE IDe = ?", {id}) || ds.Eof()) {
        ShowNotice("Nie znaleziono");
        return;
    }
    // A row with Wers other than 0 is only marked, and the Anul condition in LoadRecords hides it;
    // one with Wers 0 is removed at once.
    if (ds.Int("Wers") != 0)
        UpdateRows("ewid", {{"Akt", QString("T")}, {"Anul", QString("T")}}, "IDe = ?", {id});
    else
        ExecSql("DELETE FROM " + Tab("ewid") + " WHERE IDe = ?", {id});
    delete LVpot->currentItem();
}

void TFKontrahAdd::BdodzClick() {
    Ez->clear();
    Mz->clear();
    PanZ->show();
    Ez->setFocus();
}

void TFKontrahAdd::BzapzClick() {
    // Anul must be "N" and not left NULL: in SQL a comparison of NULL with "T" is not true, so
    // LoadRecords would not show the row. Wers 0 lets BuszClick remove it completely. Txt keeps
    // empty boxes from being stored as NULL.
    InsertRow("ewid", {{"IDe", NewRecordId("A")},
                       {"IDu", ClientID},
                       {"Ro", QString("zasob")},
                       {"Co", Txt(Ez->text())},
                       {"Opis", Txt(Mz->toPlainText())},
                       {"UZ", CurrentUserAlias},
                       {"Akt", QString("T")},
                       {"Anul", QString("N")},
                       {"Wers", 0}});
    PanZ->hide();
    LoadRecords();
}

void TFKontrahAdd::BuszClick() {
    const QString id = SelectedId(LVz);
    if (id.isEmpty()) {
        ShowNotice("Wskaż zasób");
        return;
    }
    // The same result as for needs without reading Wers first: the row is marked, and the second
    // statement removes it only if its Wers is 0.
    UpdateRows("ewid", {{"Akt", QString("T")}, {"Anul", QString("T")}}, "IDe = ?", {id});
    ExecSql("DELETE FROM " + Tab("ewid") + " WHERE IDe = ? AND Wers = ?", {id, 0});
    delete LVz->currentItem();
}

// ---- loyalty card -----------------------------------------------------------------------------

void TFKontrahAdd::BgenClick() {
    // Cleared first, so that the text tested below can only come from this attempt and not from an
    // earlier failed statement.
    LastExecError.clear();
    const QString number = AssignLoyaltyCardNumber(ClientID, BranchNumber);
    if (number.isEmpty()) {
        // A new client not yet saved gets no number; a refusal of the database is said.
        if (!LastExecError.isEmpty()) ShowNotice("Nie nadano numeru klienta:\r" + LastExecError);
        return;
    }
    Eksk->setText(number);
    ShowCardNumber(number);
}

void TFKontrahAdd::BpktClick() {
    // Points change the client's data: the right to change clients.
    if (!HasRight(RightKL3, "T")) return;
    const std::optional<QString> answer = InputBox("Dodaj punkty", "Podaj liczbę punktów");
    if (!answer) return;
    const std::optional<qint64> typed = ParseTypedWhole(*answer);
    // The size is checked on the 64-bit value before it is narrowed to int. The limit also keeps
    // the sum below in range: 1000000000 + 1000000000 = 2000000000, under the int maximum of
    // 2147483647.
    if (!typed || std::llabs(*typed) > 1000000000) {
        ShowNotice(WholeNumberFieldHint);
        return;
    }
    const int points = int(*typed);
    if (points == 0) return;
    const QVariant n =
        QueryValue("SELECT COUNT(*) FROM " + Tab("klienci") + " WHERE ID = ?", {ClientID});
    // For a client not yet saved the UPDATE would succeed without touching a row, and the box
    // would show points that are stored nowhere.
    if (VariantToInt(n) == 0) return;
    // The amount is added inside the database and not computed from the box, so points booked by
    // someone else since loading are kept. COALESCE makes a client without points start from 0.
    if (!ExecSql("UPDATE " + Tab("klienci") + " SET pkt = COALESCE(pkt, 0) + ? WHERE ID = ?",
                 {points, ClientID}))
        return;
    // The points are already in the database, so the box and the remembered value move together:
    // 100 and 100 become 150 and 150 after adding 50. If only the box moved, the save would treat
    // it as a change made by hand.
    Epkt->setValue(Epkt->value() + points);
    loadedPoints_ += points;
}

void TFKontrahAdd::BdrkClick() {
    QDialog* f = Available(EnsureFetykiety(), "TFetykiety");
    if (!f) return;
    SetField(f, "PresetClientID", ClientID);
    ShowModal(f);
}

void TFKontrahAdd::CBklNRClick() {
    if (!dane) return;
    auto tag = [](const char* name) { return dane->Tag("WYSTDANE", name); };
    // The setting is one memo with several tags and is written as a whole, so the other tags are
    // read and put back beside the new KLNR. A tag missing from this list is lost with the first
    // click, so a new one must be added here too.
    const QString text = MakeTag(tag("KLTEL"), "KLTEL") +
                         MakeTag(CBklNR->isChecked() ? "T" : "N", "KLNR") +
                         MakeTag(tag("KB"), "KB") + MakeTag(tag("EM"), "EM") +
                         MakeTag(tag("T1"), "T1") + MakeTag(tag("GIOS"), "GIOS");
    // Written at once and for the program's setting, not for this client: closing the card without
    // saving does not take it back.
    dane->SaveSettingMemo("WYSTDANE", text);
}

}  // namespace trovela
