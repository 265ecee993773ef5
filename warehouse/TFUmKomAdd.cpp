/*
 * Edits a consignment contract: the consignor's data, the terms and the goods. The constructor
 * builds and wires the window, and showEvent fills it, either afresh under a new DocID or from dok
 * when OpenMode is "E", so the opener sets OpenMode and DocID beforehand. Goods are stored in
 * towary under DocID as they are entered, ahead of the contract itself; BzapClick writes the
 * contract and then turns OpenMode to "E". Successful additions, changes and deletions end in
 * LoadItems, which rebuilds the table, totals ContractValue and resets the item panel. A
 * ContractStatus above 1 refuses saving and adding.
 */
#include "warehouse/TFUmKomAdd.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "clients/ClientRecord.h"
#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/Texts.h"
#include "database/Schema.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/EntryDialog.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/LinkTable.h"
#include "core/forms/NumberField.h"
#include "printing/preview/DocumentPrints.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"
#include "warehouse/StockNumbering.h"

namespace trovela {

namespace {

const char kNotActive[] = "Umowa nie jest czynna";
// Shown as the hint in M1 and also compared in BzapClick, where a note consisting of just this
// word is saved as empty.
const char kPlaceholder[] = "notatka";

// Makes a named field; number adds the number handling and right alignment, and whole is passed on
// with it. The field has no parent yet and gets one from the layout it is put into.
QLineEdit* Edit(const QString& name, bool number = false, bool whole = false) {
    auto* e = new QLineEdit;
    e->setObjectName(name);
    if (number) {
        MakeNumberField(e, whole);
        e->setAlignment(Qt::AlignRight);
    }
    return e;
}

QPushButton* Button(const QString& name, const QString& text) {
    auto* b = new QPushButton(text);
    b->setObjectName(name);
    return b;
}

QComboBox* Combo(const QString& name, bool editable = false) {
    auto* c = new QComboBox;
    c->setObjectName(name);
    c->setEditable(editable);
    return c;
}

}  // namespace

// Builds the window without reading any record, as showEvent does that on showing. Some buttons
// are locals here and keyPressEvent finds them again by object name, so those names must stay as
// they are.
TFUmKomAdd::TFUmKomAdd(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Umowa Komisowa");
    auto* body = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel("<b>Umowa</b>  wprowadzono w Rej."));
    CBr = Combo("CBr");
    top->addWidget(CBr);
    top->addWidget(new QLabel("z Nr."));
    Enr = new QSpinBox;
    Enr->setObjectName("Enr");
    Enr->setRange(1, 99999999);
    top->addWidget(Enr);
    top->addWidget(new QLabel("Dn."));
    DTwy = new QDateEdit(QDate::currentDate());
    DTwy->setObjectName("DTwy");
    DTwy->setDisplayFormat("dd MMM yyyy");
    DTwy->setCalendarPopup(true);
    top->addWidget(DTwy);
    STnrr = new QLabel;
    STnrr->setObjectName("STnrr");
    top->addWidget(STnrr, 1);
    auto* Bkon = Button("Bkon", "Zakończ");
    top->addWidget(Bkon);
    body->addLayout(top);
    connect(Bkon, &QPushButton::clicked, this, [this] { BkonClick(); });
    connect(CBr, &QComboBox::activated, this, [this] {
        Enr->setValue(NextNumber());
    });
    // An existing contract keeps its number when the date changes; a new one is proposed the
    // number for the new date. Renumber is called outright because setValue signals nothing when
    // the number stays the same, while the label also depends on the month and year.
    connect(DTwy, &QDateEdit::dateChanged, this, [this](const QDate&) {
        if (OpenMode != "E") Enr->setValue(NextNumber());
        Renumber();
    });
    connect(Enr, &QSpinBox::valueChanged, this, [this] { Renumber(); });

    auto* upper = new QHBoxLayout;
    auto* kom = new QGroupBox("Komitent");
    auto* kg = new QGridLayout(kom);
    Cof = new QRadioButton("Osoba fizyczna");
    Cof->setObjectName("Cof");
    Cop = new QRadioButton("Firma");
    Cop->setObjectName("Cop");
    Cof->setChecked(true);
    kg->addWidget(Cof, 0, 0);
    kg->addWidget(Cop, 0, 1);
    Lnazw = new QLabel("Nazwisko i Imię");
    Mn = new QPlainTextEdit;
    Mn->setObjectName("Mn");
    Mn->setMaximumHeight(44);
    kg->addWidget(Lnazw, 1, 0);
    kg->addWidget(Mn, 1, 1, 1, 3);
    Lnip = new QLabel("Nr dowodu");
    Enip = Edit("Enip");
    kg->addWidget(Lnip, 2, 0);
    kg->addWidget(Enip, 2, 1);
    Ekp = Edit("Ekp");
    Emi = Edit("Emi");
    Eul = Edit("Eul");
    Eem = Edit("Eem");
    Et1 = Edit("Et1");
    kg->addWidget(new QLabel("Kod - Miejsc."), 3, 0);
    kg->addWidget(Ekp, 3, 1);
    kg->addWidget(Emi, 3, 2, 1, 2);
    kg->addWidget(new QLabel("Ulica i nr"), 4, 0);
    kg->addWidget(Eul, 4, 1, 1, 3);
    kg->addWidget(new QLabel("e-Mail"), 5, 0);
    kg->addWidget(Eem, 5, 1);
    kg->addWidget(new QLabel("Telefon"), 5, 2);
    kg->addWidget(Et1, 5, 3);
    auto* Bszkli = Button("Bszkli", "F3 - Szukaj");
    auto* Bedykli = Button("Bedykli", "F4 - Edytuj");
    auto* Bdodkli = Button("Bdodkli", "F5 - Nowy");
    auto* kb = new QHBoxLayout;
    kb->addWidget(Bszkli);
    kb->addWidget(Bedykli);
    kb->addWidget(Bdodkli);
    kg->addLayout(kb, 6, 0, 1, 4);
    upper->addWidget(kom, 3);
    // The two radio buttons exclude each other, so listening to Cof alone catches both directions.
    // Cof on means a person, hence the negation for SetPerson, whose argument means a firm.
    connect(Cof, &QRadioButton::toggled, this, [this](bool on) { SetPerson(!on); });
    // PickMode has to be set before the list is shown. The consignor is replaced only when the
    // list was accepted and ChosenClientID holds an ID; otherwise the fields stay as they were.
    connect(Bszkli, &QPushButton::clicked, this, [this] {
        QDialog* f = EnsureForm("TFKontrahN");
        if (!f) return ShowNotice(NotAvailableText("VKLIN"));
        SetField(f, "PickMode", "F");
        if (ShowModal(f) == QDialog::Accepted && !ChosenClientID.isEmpty()) {
            ClientID = ChosenClientID;
            LoadConsignor();
        }
    });
    // Serves both F4 ("E") and F5 ("N"). Editing needs a chosen client, while a new one starts
    // with an empty ClientID and the kind "k". The ID is read back from the form after acceptance,
    // because for a new client it is not known before.
    const auto editClient = [this](const QString& mode) {
        if (mode == "E" && ClientID.isEmpty()) return ShowNotice("Nie wybrano komitenta");
        QDialog* f = EnsureForm("TFKontrahAddN");
        if (!f) return ShowNotice(NotAvailableText("KLIN"));
        SetField(f, "OpenMode", mode);
        SetField(f, "ClientID", mode == "E" ? ClientID : QString());
        if (mode == "N") SetField(f, "ClientKind", "k");
        if (ShowModal(f) == QDialog::Accepted) {
            ClientID = VariantToStr(Field(f, "ClientID"));
            LoadConsignor();
        }
    };
    connect(Bedykli, &QPushButton::clicked, this, [editClient] { editClient("E"); });
    connect(Bdodkli, &QPushButton::clicked, this, [editClient] { editClient("N"); });
    // The lookup runs from the fifth character on, so "0095" does nothing and "00950" is looked
    // up. The answer replaces the town even when it is empty, and the focus moves on to the street
    // only when a town was found. Being tied to textEdited, it does not run when LoadConsignor or
    // showEvent fills the field.
    connect(Ekp, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t.size() > 4 && dane) {
            BusyCursor busy;
            Emi->setText(dane->LookupPostalCodeCity(t));
            if (!Emi->text().isEmpty()) Eul->setFocus();
        }
    });

    // Enter moves on through the consignor's address; from the telephone it opens the goods panel.
    const QList<QLineEdit*> order{Ekp, Emi, Eul, Eem, Et1};
    for (int i = 0; i + 1 < order.size(); ++i)
        connect(order[i], &QLineEdit::returnPressed, order[i + 1], [next = order[i + 1]] { next->setFocus(); });
    connect(Et1, &QLineEdit::returnPressed, this, [this] { OpenItemPanel(); });

    auto* war = new QGroupBox("Warunki");
    auto* wg = new QGridLayout(war);
    auto* Lzmien = new TLinkLabel;
    Lzmien->setObjectName("HTMLabel1");
    Lzmien->setText(HtmlLink("KOMIS", "zmień"));
    wg->addWidget(Lzmien, 0, 2);
    // The default terms are read again however the dialog was closed, and they replace the terms
    // typed here.
    connect(Lzmien, &TLinkLabel::LinkClicked, this, [this] {
        QDialog* f = EnsureForm("TFkomis");
        if (!f) return ShowNotice(NotAvailableText("KOMIS"));
        ShowModal(f);
        ShowTerms(CurrentConsignmentDefaults());
    });
    Eprow = Edit("Eprow", true, true);
    Ekwyc = Edit("Ekwyc", true, true);
    Eczas = Edit("Eczas", true, true);
    Epdni = Edit("Epdni", true, true);
    Epmax = Edit("Epmax", true, true);
    Eppro = Edit("Eppro", true, true);
    Eprze = Edit("Eprze", true, true);
    Eprze->setReadOnly(true);
    STstan = new QLabel;
    STstan->setObjectName("STstan");
    const QList<std::pair<QString, QWidget*>> wrows{
        {"Prowizja od sprzedaży %", Eprow}, {"Koszt wycofania towaru %", Ekwyc},
        {"Czas trwania umowy dni", Eczas},  {"Towar ulega przecenie co dni", Epdni},
        {"Maksymalna liczba przecen", Epmax}, {"Przecena zmniejsza cenę o %", Eppro},
        {"Liczba przecen", Eprze},           {"Status umowy", STstan}};
    // Row 0 is taken by the link that opens the default terms.
    int r = 1;
    for (const auto& [label, w] : wrows) {
        wg->addWidget(new QLabel(label), r, 0);
        wg->addWidget(w, r, 1);
        ++r;
    }
    upper->addWidget(war, 2);
    body->addLayout(upper);
    // A new commission keeps the sale price and works out the consignor's share again from it.
    connect(Eprow, &QLineEdit::textEdited, this, [this] {
        Eck->setText(FormatAmount(ConsignorPriceOf(FieldNumber(Ec), int(FieldNumber(Eprow)))));
    });

    auto* itemsHead = new QHBoxLayout;
    itemsHead->addWidget(new QLabel("<b>Pozycje umowy</b>"), 1);
    BdodP = Button("BdodP", "F2 - Dodaj Pozycję");
    itemsHead->addWidget(BdodP);
    body->addLayout(itemsHead);
    connect(BdodP, &QPushButton::clicked, this, [this] { OpenItemPanel(); });
    SG = new TLinkTable;
    SG->setObjectName("SG");
    // The last column has no width and carries the ID of the goods; ItemLink and BkonClick read it
    // as cell 5, so its position must not change.
    SG->SetColumns({{"Kod / Nazwa towaru", 360, true}, {"Ilość", 70}, {"Cena", 110}, {"Prowizja", 80},
                    {"AKCJA", 120, true}, {"ID", 0}});
    SG->setMinimumHeight(90);
    body->addWidget(SG, 1);
    connect(SG, &TLinkTable::LinkClicked, this, [this](const QString& c, int row) { ItemLink(c, row); });

    PanP = new QGroupBox("Pozycja");
    PanP->setObjectName("PanP");
    auto* pg = new QGridLayout(PanP);
    Enazw = new QPlainTextEdit;
    Enazw->setObjectName("Enazw");
    Enazw->setMaximumHeight(40);
    Ekod = Edit("Ekod");
    Ec = Edit("Ec", true);
    Eck = Edit("Eck", true);
    Ei = Edit("Ei", true, true);
    Elok = Edit("Elok");
    CBgr = Combo("CBgr");
    CBJM = Combo("CBJM", true);
    CBsv = Combo("CBsv");
    CBm = Combo("CBm");
    // The hidden combo still carries the warehouse: ItemLink sets it from the record and ItemInput
    // reads it.
    CBm->hide();
    pg->addWidget(new QLabel("Nazwa"), 0, 0);
    pg->addWidget(Enazw, 0, 1, 1, 5);
    pg->addWidget(new QLabel("Nadany kod towaru"), 1, 0);
    pg->addWidget(Ekod, 1, 1);
    pg->addWidget(new QLabel("Cena sprzedaży"), 1, 2);
    pg->addWidget(Ec, 1, 3);
    pg->addWidget(new QLabel("Dla komitenta"), 1, 4);
    pg->addWidget(Eck, 1, 5);
    pg->addWidget(new QLabel("Ilość"), 2, 0);
    pg->addWidget(Ei, 2, 1);
    pg->addWidget(new QLabel("Grupa"), 2, 2);
    pg->addWidget(CBgr, 2, 3);
    pg->addWidget(new QLabel("Lokalizacja w mag."), 2, 4);
    pg->addWidget(Elok, 2, 5);
    pg->addWidget(new QLabel("JM"), 3, 0);
    pg->addWidget(CBJM, 3, 1);
    pg->addWidget(new QLabel("VAT"), 3, 2);
    pg->addWidget(CBsv, 3, 3);
    pg->addWidget(CBm, 3, 4);
    CB1W = new QCheckBox("1 linijka");
    CB1W->setObjectName("CB1W");
    pg->addWidget(CB1W, 3, 5);
    // Tied to clicked, not toggled, so that setting the box from the stored value in showEvent
    // does not write the setting back.
    connect(CB1W, &QCheckBox::clicked, this, [](bool on) {
        if (dane) dane->SaveSetting("1W", on ? "T" : "N", "0", "0");
    });
    // Lets eventFilter see Enter before the text field turns it into a new line.
    Enazw->installEventFilter(this);
    auto* HLgr = new TLinkLabel;
    HLgr->setObjectName("HLgr");
    HLgr->setText(HtmlLink("GT", "dodaj"));
    pg->addWidget(HLgr, 4, 3);
    connect(HLgr, &TLinkLabel::LinkClicked, this, [this] { AddDictionaryEntry("GT", CBgr); });
    auto* Bauto = Button("Bauto", "AutoNumer");
    Bauto->hide();  // F7
    Brez = Button("Brez", "Rezygnuje");
    BDod = Button("BDod", "F8 - Dodaj");
    Bzmi = Button("Bzmi", "Zmień");
    auto* pb = new QHBoxLayout;
    pb->addWidget(Bauto);
    pb->addStretch(1);
    pb->addWidget(Brez);
    pb->addWidget(BDod);
    pb->addWidget(Bzmi);
    pg->addLayout(pb, 5, 0, 1, 6);
    body->addWidget(PanP);
    PanP->hide();
    connect(Bauto, &QPushButton::clicked, this, [this] { BautoClick(); });
    connect(Brez, &QPushButton::clicked, this, [this] { BrezClick(); });
    connect(BDod, &QPushButton::clicked, this, [this] { BDodClick(); });
    connect(Bzmi, &QPushButton::clicked, this, [this] { BzmiClick(); });
    // The two prices follow each other: typing the sale price gives the consignor's price, and the
    // handler below does the reverse. textEdited is not sent for setText, so neither sets off the
    // other.
    connect(Ec, &QLineEdit::textEdited, this, [this] {
        Eck->setText(FormatAmount(ConsignorPriceOf(FieldNumber(Ec), int(FieldNumber(Eprow)))));
    });
    connect(Eck, &QLineEdit::textEdited, this, [this] {
        Ec->setText(FormatAmount(SalePriceOf(FieldNumber(Eck), int(FieldNumber(Eprow)))));
    });
    connect(Ec, &QLineEdit::returnPressed, Ei, [this] { Ei->setFocus(); });
    connect(Ei, &QLineEdit::returnPressed, CBgr, [this] { CBgr->setFocus(); });
    // Enter in the last field does what the visible button does; a hidden Bzmi means that the
    // panel is adding, a shown one that it is changing an existing line.
    connect(Elok, &QLineEdit::returnPressed, this, [this] { Bzmi->isHidden() ? BDodClick() : BzmiClick(); });
    // Known goods fill in the name and unit, with a quantity of 1. The lookup is for adding: it is
    // skipped when Ekod is disabled or Bzmi is shown, which is how ItemLink leaves the panel for a
    // change. Leaving the field also sends editingFinished, so an empty code must be passed over.
    connect(Ekod, &QLineEdit::editingFinished, this, [this] {
        const QString code = Ekod->text().trimmed();
        if (code.isEmpty() || !Ekod->isEnabled() || !Bzmi->isHidden()) return;
        TDataSet ds;
        if (OpenQuery(ds, "SELECT Nazw, JM FROM " + Tab("towary") + " WHERE Kod = ? AND Anul <> 'T'", {code}) &&
            !ds.Eof()) {
            Enazw->setPlainText(ds.Str("Nazw"));
            Ei->setText("1");
            SetComboText(CBJM, ds.Str("JM"));
            Ec->setFocus();
        }
    });

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel("Wystawił (a)"));
    CBou = Combo("CBou", true);
    bottom->addWidget(CBou);
    auto* HLslo = new TLinkLabel;
    HLslo->setObjectName("HLslo");
    HLslo->setText(HtmlLink("OU", "dodaj"));
    bottom->addWidget(HLslo);
    connect(HLslo, &TLinkLabel::LinkClicked, this, [this] { AddDictionaryEntry("OU", CBou); });
    bottom->addWidget(new QLabel("Wartość"));
    STw = new QLabel(FormatAmount(0));
    STw->setObjectName("STw");
    bottom->addWidget(STw);
    M1 = new QPlainTextEdit;
    M1->setObjectName("M1");
    M1->setPlaceholderText(kPlaceholder);
    M1->setMaximumHeight(40);
    bottom->addWidget(M1, 1);
    Bzap = Button("Bzap", "F12 - Zapisz");
    Bdru = Button("Bdru", "F11 - Drukuj");
    bottom->addWidget(Bzap);
    bottom->addWidget(Bdru);
    body->addLayout(bottom);
    connect(Bzap, &QPushButton::clicked, this, [this] { BzapClick(true); });
    connect(Bdru, &QPushButton::clicked, this, [this] { BdruClick(); });
    resize(1100, 700);
}

// Opens the dictionary window at the given kind and then refills the combo. The texts from before
// are kept to recognise a new entry: with "A, B" before and "A, B, C" after, C gets selected. With
// several new entries the first in the combo's order is taken, and with none the earlier text is
// restored.
void TFUmKomAdd::AddDictionaryEntry(const QString& kind, QComboBox* combo) {
    QDialog* f = EnsureForm("TFslowniki");
    if (!f) return ShowNotice(NotAvailableText("SLO"));
    SetField(f, "StartKind", kind);
    const QString before = combo->currentText();
    QStringList old;
    for (int i = 0; i < combo->count(); ++i) old << combo->itemText(i);
    ShowModal(f);
    if (dane) dane->FillDictionaryCombo(combo, kind);
    for (int i = 0; i < combo->count(); ++i)
        if (!old.contains(combo->itemText(i))) return combo->setCurrentIndex(i);
    SetComboText(combo, before);
}

// With CB1W checked, Enter in the name goes on to the price, and returning true keeps the line
// break out of the text. Unchecked, the key goes through and the name may have several lines.
bool TFUmKomAdd::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Enazw && event->type() == QEvent::KeyPress && CB1W->isChecked()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Ec->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The argument means a firm, despite the method's name. It changes just the captions; the radio
// buttons and the contents are left to the caller.
void TFUmKomAdd::SetPerson(bool firm) {
    Lnazw->setText(firm ? "Nazwa" : "Nazwisko i Imię");
    Lnip->setText(firm ? "Nr NIP" : "Nr dowodu");
}

// Shows the full number made of register, number and date. Without Fkontrol it falls back to a
// plain form, such as UMK/7/2024 for register UMK, number 7 and a date in 2024.
void TFUmKomAdd::Renumber() {
    const QDate d = DTwy->date();
    const QString nr = QString::number(Enr->value());
    STnrr->setText(Fkontrol ? Fkontrol->FormatDocumentNumber(CBr->currentText(), nr, d.toString("MM"),
                                                              d.toString("yyyy"))
                            : CBr->currentText() + "/" + nr + "/" + d.toString("yyyy"));
}

// Proposes the next number for the chosen register and date, at least 1, and remembers it in
// proposedNr_. BzapClick compares the field with it to tell a number typed by the user from one
// left as proposed.
int TFUmKomAdd::NextNumber() {
    const DocumentNumber n = MemberNextNumber(NumberingMember("KOM"), CBr->currentText(), DTwy->date());
    proposedNr_ = std::max(1, n.Nr);
    return proposedNr_;
}

void TFUmKomAdd::ShowTerms(const TConsignmentTerms& t) {
    Eprow->setText(QString::number(t.prow));
    Ekwyc->setText(QString::number(t.kwyc));
    Eczas->setText(QString::number(t.czas));
    Epdni->setText(QString::number(t.pdni));
    Epmax->setText(QString::number(t.pmax));
    Eppro->setText(QString::number(t.ppro));
}

// Reads the six terms back, rounded to whole numbers. The values are placed by position, in the
// order prow, kwyc, czas, pdni, pmax, ppro that ShowTerms uses, so a change in the structure's
// order has to be followed here, in ShowTerms and in showEvent.
TConsignmentTerms TFUmKomAdd::Terms() const {
    const auto v = [](QLineEdit* e) { return int(std::lround(FieldNumber(e))); };
    return {v(Eprow), v(Ekwyc), v(Eczas), v(Epdni), v(Epmax), v(Eppro)};
}

// Prepares the window on showing. The combos are filled first because the record's values are then
// selected in them, and ContractStatus must be settled before LoadItems, which decides by it
// whether the lines get their links.
void TFUmKomAdd::showEvent(QShowEvent* e) {
    PanP->hide();
    CB1W->setChecked(Settings().Text("1W") == "T");
    if (dane) {
        dane->FillRegisterCombo(CBr, "UMK");
        dane->FillDictionaryCombo(CBou, "OU");
        dane->FillDictionaryCombo(CBJM, "JM");
        dane->FillDictionaryCombo(CBm, "MG");
        dane->FillDictionaryCombo(CBsv, "SV");
        dane->FillDictionaryCombo(CBgr, "GT");
    }
    // A register and a set of VAT rates are put in when the lists came out empty or dane is not
    // there, so that a number and an item always have something to use.
    if (CBr->count() == 0) CBr->addItem("UMK");
    if (CBsv->count() == 0) CBsv->addItems({"23%", "8%", "5%", "0%", "zw"});
    const bool edit = OpenMode == "E";
    ContractStatus = 0;
    BdodP->setEnabled(true);
    Bzap->setEnabled(true);
    if (!edit) {
        OpenMode = "N";
        // The ID is made at opening and not at saving, because goods can be added before the
        // contract is saved and need it to belong to.
        DocID = NewRecordId("Z");
        ClientID.clear();
        ContractValue = 0;
        // The date and number are set with their signals held back, so the number is worked out
        // once. That is why Renumber has to be called by hand below.
        const QSignalBlocker b1(DTwy), b2(Enr);
        DTwy->setDate(QDate::currentDate());
        Enr->setValue(NextNumber());
        Renumber();
        Cof->setChecked(true);
        SetPerson(false);
        for (QLineEdit* f : {Enip, Ekp, Emi, Eul, Eem, Et1}) f->clear();
        Mn->clear();
        M1->clear();
        ShowTerms(CurrentConsignmentDefaults());
        Eprze->setText("0");
        STstan->clear();
        loadedNumber_.clear();
    } else {
        TDataSet ds;
        if (!OpenQuery(ds, "SELECT * FROM " + Tab("dok") + " WHERE ID = ?", {DocID}) || ds.Eof()) {
            QDialog::showEvent(e);
            ShowNotice("Nie znaleziono umowy");
            return;
        }
        loadedNumber_ = ds.Str("NrR");
        {
            // Without the blockers, setting the stored number or date would call Renumber and
            // build the label anew; it is to show the stored NrR instead. Choosing the register
            // from code does not send activated, so CBr needs no blocker.
            const QSignalBlocker b1(DTwy), b2(Enr);
            SetComboText(CBr, ds.Str("Rej"));
            Enr->setValue(int(ds.Int("Nr")));
            DTwy->setDate(StoredDateToDate(ds.Str("Dwy")).date());
        }
        STnrr->setText(loadedNumber_);
        Mn->setPlainText(ds.Str("Nazw"));
        ClientID = ds.Str("IDk");
        // In dok, Reg equal to "R" marks a firm; any other value is shown as a person.
        // LoadConsignor decides it differently, by REGPES in klienci.
        const bool firm = ds.Str("Reg") == "R";
        (firm ? Cop : Cof)->setChecked(true);
        SetPerson(firm);
        Enip->setText(ds.Str("NIP"));
        Ekp->setText(ds.Str("KodP"));
        Emi->setText(ds.Str("Mias"));
        Eul->setText(ds.Str("Ulic"));
        Eem->setText(ds.Str("Mail"));
        // In a contract's record the telephone is kept in kraj and the note, a line below, in
        // AdrDo.
        Et1->setText(ds.Str("kraj"));
        M1->setPlainText(ds.Str("AdrDo"));
        const auto n = [&](const char* c) { return int(VariantRound0(ds.Field(c))); };
        // The stored terms lie in N0 to N4 and V1, in the order of the structure; V2 is the count
        // of price reductions, which is shown read-only.
        ShowTerms({n("N0"), n("N1"), n("N2"), n("N3"), n("N4"), n("V1")});
        Eprze->setText(QString::number(n("V2")));
        SetComboText(CBou, ds.Str("osWy"));
        const QString status = ds.Str("status");
        ContractStatus = ContractStatusNumber(status);
        STstan->setText(ContractStatusWord(status));
        BdodP->setEnabled(ContractStatus == 1);
        Bzap->setEnabled(ContractStatus == 1);
    }
    LoadItems();
    QDialog::showEvent(e);
    Mn->setFocus();
}

// The keys call the methods past the buttons' enabled state, so a disabled BdodP or Bzap does not
// stop F2 or F12; OpenItemPanel and BzapClick therefore check ContractStatus themselves. F3 to F5
// find their buttons by object name, and findChild would give null if a name were changed.
void TFUmKomAdd::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_F2: return OpenItemPanel();
        case Qt::Key_F3: return findChild<QPushButton*>("Bszkli")->click();
        case Qt::Key_F4: return findChild<QPushButton*>("Bedykli")->click();
        case Qt::Key_F5: return findChild<QPushButton*>("Bdodkli")->click();
        case Qt::Key_F7: return BautoClick();
        case Qt::Key_F8: return BDodClick();
        case Qt::Key_F11: return BdruClick();
        case Qt::Key_F12: BzapClick(false); return;
        case Qt::Key_Escape: return;  // the editor closes by its own button only
        case Qt::Key_Return:
        case Qt::Key_Enter: return;  // Enter moves on in the fields, it presses no button
        default: QDialog::keyPressEvent(e);
    }
}

// Fills the consignor's fields from klienci by ClientID. If the client is not found or is marked
// Anul = 'T', what is on the screen stays untouched.
void TFUmKomAdd::LoadConsignor() {
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT * FROM " + Tab("klienci") + " WHERE ID = ? AND Anul <> 'T'", {ClientID}) ||
        ds.Eof())
        return;
    ClientID = ds.Str("ID");
    Mn->setPlainText(ds.Str("Nazw"));
    const bool person = ds.Str("REGPES") == "P";
    (person ? Cof : Cop)->setChecked(true);
    SetPerson(!person);
    // A person's document number is in Reg and a firm's tax number in NIP; both are shown in the
    // one field, whose caption SetPerson has just set.
    Enip->setText(person ? ds.Str("Reg") : ds.Str("NIP"));
    Ekp->setText(ds.Str("KodP"));
    Emi->setText(ds.Str("Mias"));
    Eul->setText(ds.Str("Ulic"));
    Eem->setText(ds.Str("Mail"));
    Et1->setText(ds.Str("T1"));
}

// Gives the item operations the contract they belong to. In a saved contract the number is the
// stored one, even if the number fields have been changed since and not yet saved; a new contract
// passes the number now on the label.
TContractContext TFUmKomAdd::Context() const {
    return {DocID, OpenMode == "E" && !loadedNumber_.isEmpty() ? loadedNumber_ : STnrr->text(), DTwy->date(),
            Mn->toPlainText(), Terms()};
}

// Saves the contract and returns whether it succeeded. With fromButton the consignor's name is
// required and the dialog closes afterwards; F12 and printing pass false, which skips the name
// check and keeps the window open.
bool TFUmKomAdd::BzapClick(bool fromButton) {
    if (ContractStatus > 1) {
        ShowNotice(kNotActive);
        return false;
    }
    const QString name = Mn->toPlainText().trimmed();
    if (name.isEmpty() && fromButton) {
        MH("Wprowadź komitenta", Mn);
        return false;
    }
    if (!CheckNumberFieldsOf(this)) return false;
    const bool isNew = OpenMode != "E";
    const QDate d = DTwy->date();
    // The sequence is checked for a new contract alone; a contract already saved goes straight on
    // to saving.
    if (isNew && !NumberSequenceCheck(NumberingMember("KOM"), CBr->currentText(), Enr->value(),
                                      d.toString("yyyy"), d.toString("MM"), DateToStoredText(d), DocID))
        return false;
    TContractHeader h;
    h.id = DocID;
    h.rej = CBr->currentText();
    // A number left as proposed is passed as 0 and one changed by the user as it is: with 12
    // proposed, 12 gives 0 and 15 gives 15.
    h.nr = Enr->value() != proposedNr_ ? Enr->value() : 0;
    h.date = d;
    h.clientId = ClientID;
    h.firm = Cop->isChecked();
    h.name = Mn->toPlainText();
    h.idNumber = Enip->text().toUpper();
    h.postal = Ekp->text();
    h.town = Emi->text();
    h.street = Eul->text();
    h.mail = Eem->text();
    h.phone = Et1->text();
    h.terms = Terms();
    h.issuer = CBou->currentText();
    h.note = M1->toPlainText() == kPlaceholder ? QString() : M1->toPlainText();
    const TContractSaveResult r = SaveConsignmentContract(h, isNew);
    // On failure OpenMode and the fields stay as they were, so the user can correct them and save
    // again.
    if (!r.ok) {
        ShowNotice(r.error);
        return false;
    }
    ClientID = r.clientId;
    // From here on the contract counts as existing: another save changes it instead of adding a
    // second one, item changes store its value, and BkonClick no longer asks about leaving without
    // saving.
    OpenMode = "E";
    loadedNumber_ = r.nrR;
    STnrr->setText(r.nrR);
    ContractStatus = 1;
    if (fromButton) accept();
    return true;
}

// Printing gets nothing but the ID, so what is on the screen must be saved first, and a refused
// save prints nothing.
void TFUmKomAdd::BdruClick() {
    if (BzapClick(false)) PrintConsignmentAgreement(DocID);
}

void TFUmKomAdd::BkonClick() {
    // The question is asked only when an unsaved contract already has goods, which an ID in the
    // first row shows. Otherwise the dialog closes at once.
    if (OpenMode != "E" && SG->rowCount() > 0 && !SG->Cell(0, 5).isEmpty()) {
        if (AskYesNoDefaultNo("Czy wyjść bez zapisu ?") != mrYes) return;
        // The goods of a contract that was never saved go with it.
        if (!QueryValue("SELECT ID FROM " + Tab("dok") + " WHERE ID = ?", {DocID}).isValid())
            ExecSql("DELETE FROM " + Tab("towary") + IndexedBy("towary", {"IDzam"}) +
                        " WHERE IDzam = ? AND TU = 'M' AND Wers = 0",
                    {DocID});
    }
    reject();
}

// Rebuilds the table and the total from the stored goods of DocID. It ends by calling BrezClick,
// so whatever was typed in the item panel is gone afterwards; callers must read the input before
// they call it.
void TFUmKomAdd::LoadItems() {
    SG->ClearRows();
    ContractValue = 0;
    TDataSet ds;
    const TListQuery items = ContractItemsQuery(DocID, "ID, Kod, Nazw, PZ, STAN, CB1, CzB, na1, na2");
    if (OpenQuery(ds, items.sql, items.params)) {
        const QString links = ContractStatus <= 1 ? HtmlLink("Z", "zmień") + "  " + HtmlLink("U", "usuń") : QString();
        for (; !ds.Eof(); ds.Next()) {
            // Code and name are escaped because the cell is shown as HTML and a "<" in a name
            // would be taken for markup.
            SG->AddRow({"<b>" + ds.Str("Kod").toHtmlEscaped() + "</b><br>" + ds.Str("Nazw").toHtmlEscaped(),
                        FormatQuantity(ds.Field("PZ")),
                        FormatAmount(ds.Field("CB1")) + " (" + FormatAmount(ds.Field("CzB")) + ")",
                        FormatGrouped0(ds.Field("na1")) + "% / " + FormatGrouped0(ds.Field("na2")), links,
                        ds.Str("ID")});
            // Each line is rounded to 2 places before it is added, so the total agrees with the
            // sum of the rounded lines: 19.99 x 3 = 59.97 and 5.50 x 2 = 11.00 give 70.97. The
            // quantity here is STAN, while the table shows PZ.
            ContractValue = RoundTo(2, ContractValue + RoundTo(2, VariantRound2(ds.Field("CB1")) *
                                                                      VariantRound3(ds.Field("STAN"))));
        }
    }
    STw->setText(FormatAmount(ContractValue));
    BrezClick();
}

void TFUmKomAdd::OpenItemPanel() {
    if (ContractStatus > 1) return ShowNotice(kNotActive);
    PanP->show();
    BautoClick();
}

// Starts a fresh item with the next free code, a zero price and a quantity of 1. The code's length
// comes from the AUTON setting and is never below 1. The unit, VAT rate and location keep their
// last values.
void TFUmKomAdd::BautoClick() {
    const int length = std::max(1, Settings().N1("AUTON", 4));
    Ekod->setText(NextConsignmentCode(length));
    Enazw->clear();
    Ec->setText(FormatAmount(0));
    Eck->setText(FormatAmount(0));
    Ei->setText("1");
    CBgr->setCurrentIndex(-1);
    Enazw->setFocus();
}

// The number fields are checked first, as the later checks read their values. An empty text means
// a check has passed. Price and quantity are compared after rounding to 2 places, so 0.004 counts
// as zero and is refused.
bool TFUmKomAdd::ItemChecks() {
    if (!CheckNumberFields({Ec, Eck, Ei})) return false;
    return RunChecks({{Ekod, [this] { return Ekod->text().trimmed().isEmpty() ? QString("Wprowadź kod towaru") : QString(); }},
                      {Enazw, [this] { return Enazw->toPlainText().trimmed().isEmpty() ? QString("Wprowadź nazwę towaru") : QString(); }},
                      {Ec, [this] { return RoundTo(2, FieldNumber(Ec)) == 0 ? QString("Wprowadź cenę towaru") : QString(); }},
                      {Ei, [this] { return RoundTo(2, FieldNumber(Ei)) == 0 ? QString("Wprowadź ilość") : QString(); }}});
}

TItemInput TFUmKomAdd::ItemInput() const {
    TItemInput in;
    in.code = Ekod->text().trimmed();
    in.name = Enazw->toPlainText();
    in.unit = CBJM->currentText();
    in.group = CBgr->currentText();
    in.location = Elok->text();
    in.vatLabel = CBsv->currentText();
    // An empty warehouse falls back to "1".
    in.warehouse = CBm->currentText().isEmpty() ? QString("1") : CBm->currentText();
    in.salePrice = FieldNumber(Ec);
    in.consignorPrice = FieldNumber(Eck);
    in.quantity = FieldNumber(Ei);
    return in;
}

// F8 and the button act by the panel's state: hidden, it is opened; in a change, the change is
// stored; otherwise the item is added. A failed addition returns before LoadItems, so the typed
// values remain.
void TFUmKomAdd::BDodClick() {
    if (ContractStatus > 1) return ShowNotice(kNotActive);
    if (PanP->isHidden()) return OpenItemPanel();
    if (!Bzmi->isHidden()) return BzmiClick();
    if (!ItemChecks()) return;
    const TItemResult r = AddConsignmentItem(Context(), ItemInput());
    if (!r.ok) return ShowNotice(r.error);
    LoadItems();
    // LoadItems has to come first, as it works out ContractValue. In an unsaved contract there is
    // no record yet to hold the value.
    if (OpenMode == "E") StoreContractValue(DocID, ContractValue);
}

// Stores the change to EditedItemID, which ItemLink has set. Unlike adding, the list is reloaded
// after a failure too, which closes the panel; a failure without a text shows no notice.
void TFUmKomAdd::BzmiClick() {
    if (!ItemChecks()) return;
    const TItemResult r = ChangeConsignmentItem(Context(), EditedItemID, ItemInput());
    if (!r.ok && !r.error.isEmpty()) ShowNotice(r.error);
    LoadItems();
    if (OpenMode == "E") StoreContractValue(DocID, ContractValue);
}

// Returns the panel to adding and hides it: Ekod is enabled again and BDod takes the place of
// Bzmi. The code is cleared before the panel hides, so an editingFinished from Ekod at that moment
// finds no code and looks nothing up.
void TFUmKomAdd::BrezClick() {
    Ekod->setEnabled(true);
    BDod->show();
    Bzmi->hide();
    Ekod->clear();
    Enazw->clear();
    Elok->clear();
    Ec->setText(FormatAmount(0));
    Eck->setText(FormatAmount(0));
    Ei->setText("1");
    PanP->hide();
}

// Handles the links LoadItems puts in the rows: "U" deletes after a question, and any other code
// opens the line for changing.
void TFUmKomAdd::ItemLink(const QString& code, int row) {
    const QString id = SG->Cell(row, 5);
    if (id.isEmpty()) return;
    if (code == "U") {
        // The cell's HTML is turned into plain text for the question: "<b>A1</b><br>Vase" becomes
        // "A1 Vase". The break is replaced by a space first, or code and name would run together.
        if (AskYesNoDefaultNo("Usunąć pozycję \r\r" + StripHtmlTags(QString(SG->Cell(row, 0)).replace("<br>", " "))) != mrYes)
            return;
        QString error;
        if (!DeleteConsignmentItem(id, &error)) ShowNotice(error);
        LoadItems();
        if (OpenMode == "E") StoreContractValue(DocID, ContractValue);
        return;
    }
    TDataSet ds;
    // When the goods can no longer be read, the list is reloaded so that the stale row goes away.
    if (!OpenQuery(ds, "SELECT * FROM " + Tab("towary") + " WHERE ID = ?", {id}) || ds.Eof()) return LoadItems();
    EditedItemID = id;
    PanP->show();
    Ekod->setText(ds.Str("Kod"));
    // The code cannot be altered during a change; BrezClick enables the field again.
    Ekod->setEnabled(false);
    SetComboText(CBm, ds.Str("Mag"));
    Ei->setText(FormatQuantity(ds.Field("PZ")));
    SetComboText(CBJM, ds.Str("JM"));
    Enazw->setPlainText(ds.Str("Nazw"));
    Ec->setText(FormatAmount(ds.Field("CB1")));
    Eck->setText(FormatAmount(ds.Field("CzB")));
    SetComboText(CBsv, ds.Str("NVat"));
    BDod->hide();
    Bzmi->show();
    Enazw->setFocus();
}

}  // namespace trovela
