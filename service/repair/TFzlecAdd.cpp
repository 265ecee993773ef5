/*
 * Fills, edits and saves one service order: client, repair, device, priced lines and remarks. The
 * constructor builds the widgets and connects them once; showing the dialog loads its contents, so
 * OpenMode, and DocID for an existing order, must be set before that. Lines is the working copy of
 * the positions and ShowLines redraws the table and totals from it. Saving collects the screen
 * through Gather, checks alias, right and number, stores the order and switches the form to "E". A
 * fingerprint of the gathered order, taken after loading and after saving, tells whether leaving
 * has to ask.
 */
#include "service/repair/TFzlecAdd.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

#include "clients/ClientRecord.h"
#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/Texts.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/EntryDialog.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/LinkTable.h"
#include "core/forms/NamedWidgets.h"
#include "printing/builders/ServiceOrderPrints.h"
#include "service/repair/TFzlecPoz.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"
#include "warehouse/GoodsPicker.h"
#include "warehouse/StockNumbering.h"

namespace trovela {

using named::Named;

namespace {

// A multi-line field capped in height, so the long texts do not push the lines table off the form.
QPlainTextEdit* Memo(const char* name, int height) {
    auto* m = Named(new QPlainTextEdit, name);
    m->setMaximumHeight(height);
    return m;
}

// Starts on today's date. The same display format serves the acceptance, deadline and inspection
// dates.
QDateEdit* DateEdit(const char* name) {
    auto* d = Named(new QDateEdit(QDate::currentDate()), name);
    d->setDisplayFormat("dd.MM.yyyy");
    d->setCalendarPopup(true);
    return d;
}

// The text mark put before the name in the lines table. Labour is the default branch, so a kind
// other than Part or Transport is shown as "[Robocizna]".
QString KindIcon(const TServiceLine& l) {
    switch (l.kind) {
        case ServiceLineKind::Part: return "[Część]";
        case ServiceLineKind::Transport: return "[Transport]";
        default: return "[Robocizna]";
    }
}

}  // namespace

// Builds the layout and the signal connections; no order is read here. Registers, dictionaries,
// captions and the order itself are filled in showEvent, so a value that may change between two
// openings belongs there.
TFzlecAdd::TFzlecAdd(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Zlecenie");
    auto* body = new QVBoxLayout(this);

    // ---- top panel
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel("<b>Zlecenie serwisowe</b>  Rej."));
    CBr = Named(new QComboBox, "CBr");
    top->addWidget(CBr);
    top->addWidget(new QLabel("Nr"));
    Enr = Named(new QSpinBox, "Enr");
    Enr->setRange(1, 99999999);
    top->addWidget(Enr);
    top->addWidget(new QLabel("Data przyjęcia"));
    DTwy = DateEdit("DTwy");
    top->addWidget(DTwy);
    STnrr = Named(new QLabel, "STnrr");
    STnrr->setAutoFillBackground(true);
    top->addWidget(STnrr, 1);
    top->addWidget(new QLabel("Wystawił (a)"));
    CBou = Named(new QComboBox, "CBou");
    CBou->setEditable(true);
    top->addWidget(CBou);
    auto* HLsloOU = Named(new TLinkLabel(HtmlLink("OU", "dodaj")), "HLslo");
    top->addWidget(HLsloOU);
    top->addWidget(new QLabel("Serwisant"));
    CBse = Named(new QComboBox, "CBse");
    CBse->setEditable(true);
    top->addWidget(CBse);
    auto* HLsloSE = Named(new TLinkLabel(HtmlLink("SE", "dodaj")), "HLsloSE");
    top->addWidget(HLsloSE);
    Bkon = named::Button(this, "Bkon", "   Zakończ");
    top->addWidget(Bkon);
    body->addLayout(top);
    connect(Bkon, &QPushButton::clicked, this, [this] { BkonClick(); });
    connect(HLsloOU, &TLinkLabel::LinkClicked, this, [this] { AddDictionaryEntry("OU", CBou); });
    connect(HLsloSE, &TLinkLabel::LinkClicked, this, [this] { AddDictionaryEntry("SE", CBse); });
    // NextNumber has already put the number into Enr with signals held, so this setValue repeats
    // the same value and starts no second renumbering.
    OnUserChange(CBr, [this] { Enr->setValue(NextNumber()); });
    // The number is proposed anew when the date moves to another month or year: from 31 January to
    // 1 February "01" becomes "02" and NextNumber runs, while a move within January keeps the
    // number. In mode "E" the stored number stays whatever the date.
    connect(DTwy, &QDateEdit::userDateChanged, this, [this](const QDate& d) {
        if (OpenMode == "E") return;
        if (d.toString("yyyy") != NumberYear || d.toString("MM") != NumberMonth) Enr->setValue(NextNumber());
        Renumber();
    });
    // A number typed by hand goes straight into the full number shown in STnrr.
    connect(Enr, &QSpinBox::valueChanged, this, [this] { Renumber(); });

    auto* middle = new QHBoxLayout;
    auto* left = new QVBoxLayout;

    // ---- client
    PanK = Named(new QGroupBox("Klient"), "PanK");
    auto* kg = new QGridLayout(PanK);
    Ealias = named::Edit(PanK, "Ealias");
    kg->addWidget(new QLabel("Nazwa krótka"), 0, 0);
    kg->addWidget(Ealias, 0, 1);
    Cop = Named(new QCheckBox("Firma"), "Cop");
    kg->addWidget(Cop, 0, 2);
    Lnazw = Named(new QLabel("Nazwisko Imię"), "Lnazw");
    Mn = Memo("Mn", 44);
    kg->addWidget(Lnazw, 1, 0);
    kg->addWidget(Mn, 1, 1, 1, 3);
    Enip = named::Edit(PanK, "Enip");
    kg->addWidget(new QLabel("NIP / PESEL"), 2, 0);
    kg->addWidget(Enip, 2, 1);
    Ekp = named::Edit(PanK, "Ekp");
    Emi = named::Edit(PanK, "Emi");
    Eul = named::Edit(PanK, "Eul");
    Eem = named::Edit(PanK, "Eem");
    Et1 = named::Edit(PanK, "Et1");
    kg->addWidget(new QLabel("Kod - Miejsc."), 3, 0);
    kg->addWidget(Ekp, 3, 1);
    kg->addWidget(Emi, 3, 2, 1, 2);
    kg->addWidget(new QLabel("Ulica"), 4, 0);
    kg->addWidget(Eul, 4, 1, 1, 3);
    kg->addWidget(new QLabel("e-Mail"), 5, 0);
    kg->addWidget(Eem, 5, 1);
    kg->addWidget(new QLabel("Telefon"), 5, 2);
    kg->addWidget(Et1, 5, 3);
    Bszkli = named::Button(PanK, "Bszkli", "F3 - Szukaj");
    Bedykli = named::Button(PanK, "Bedykli", "F4 - Edytuj");
    Bdodkli = named::Button(PanK, "Bdodkli", "F5 - Nowy");
    auto* kb = new QHBoxLayout;
    kb->addWidget(Bszkli);
    kb->addWidget(Bedykli);
    kb->addWidget(Bdodkli);
    kg->addLayout(kb, 6, 0, 1, 4);
    Ealiasz = named::Edit(PanK, "Ealiasz");
    Ezle = named::Edit(PanK, "Ezle");
    BwybZl = named::Button(PanK, "BwybZl", "Szukaj");
    kg->addWidget(new QLabel("Sprzedawca"), 7, 0);
    kg->addWidget(Ealiasz, 7, 1);
    kg->addWidget(BwybZl, 7, 2);
    kg->addWidget(new QLabel("Nr zlecenia"), 8, 0);
    kg->addWidget(Ezle, 8, 1);
    left->addWidget(PanK);
    connect(Cop, &QCheckBox::toggled, this, [this](bool on) { Lnazw->setText(on ? "Nazwa" : "Nazwisko, Imię"); });
    // The chosen client comes back through ChosenClientID. ClientID is set before LoadClient
    // because for kind "ID" the query takes its parameter from that field.
    connect(Bszkli, &QPushButton::clicked, this, [this] {
        QDialog* f = EnsureForm("TFKliNW");
        if (!f) return ShowNotice(NotAvailableText("VKLIN"));
        if (ShowModal(f) == QDialog::Accepted && !ChosenClientID.isEmpty()) {
            ClientID = ChosenClientID;
            LoadClient("ID", ClientID);
        }
    });
    // Shared by F4 and F5: "E" opens the card of the current client and does nothing when there is
    // none, "N" opens an empty card. After acceptance the id is read back from the card, so a
    // newly made client is loaded into the order in the same way as an edited one.
    const auto card = [this](const QString& mode) {
        if (mode == "E" && ClientID.isEmpty()) return;
        QDialog* f = EnsureForm("TFKontrahAddN");
        if (!f) return ShowNotice(NotAvailableText("KLIN"));
        SetField(f, "OpenMode", mode);
        SetField(f, "ClientID", mode == "E" ? ClientID : QString());
        if (mode == "N") SetField(f, "ClientKind", "k");
        if (ShowModal(f) == QDialog::Accepted) {
            ClientID = VariantToStr(Field(f, "ClientID"));
            LoadClient("ID", ClientID);
        }
    };
    connect(Bedykli, &QPushButton::clicked, this, [card] { card("E"); });
    connect(Bdodkli, &QPushButton::clicked, this, [card] { card("N"); });
    // Takes over just the alias, for the seller field; the client of the order is not touched.
    connect(BwybZl, &QPushButton::clicked, this, [this] {
        QDialog* f = EnsureForm("TFKliNW");
        if (!f) return ShowNotice(NotAvailableText("VKLIN"));
        if (ShowModal(f) == QDialog::Accepted) Ealiasz->setText(ChosenClientAlias);
    });
    // editingFinished comes on Enter and again when the field loses focus. Comparing with
    // lastAlias_ stops the second load, which would overwrite address fields corrected by hand in
    // the meantime.
    connect(Ealias, &QLineEdit::editingFinished, this, [this] {
        const QString a = Ealias->text().trimmed();
        if (!a.isEmpty() && a != lastAlias_) {
            lastAlias_ = a;
            LoadClient("A", a);
        }
    });
    // The same guard as for the alias, with lastNip_ holding the number last searched for.
    connect(Enip, &QLineEdit::editingFinished, this, [this] {
        const QString n = Enip->text().trimmed();
        if (!n.isEmpty() && n != lastNip_) {
            lastNip_ = n;
            LoadClient("N", n);
        }
    });
    // textEdited comes from typing and not from setText, so filling in a stored order does not
    // replace its town. The lookup starts at the fifth character; when a town is found the cursor
    // skips on to the street.
    connect(Ekp, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t.size() > 4 && dane) {
            BusyCursor busy;
            Emi->setText(dane->LookupPostalCodeCity(t));
            if (!Emi->text().isEmpty()) Eul->setFocus();
        }
    });
    // Enter leads through the address fields in this order. The last one, the telephone, has no
    // follower.
    const QList<QLineEdit*> order{Ekp, Emi, Eul, Eem, Et1};
    for (int i = 0; i + 1 < order.size(); ++i)
        connect(order[i], &QLineEdit::returnPressed, order[i + 1], [next = order[i + 1]] { next->setFocus(); });

    // ---- repair
    auto* rep = new QGroupBox("Naprawa");
    auto* rg = new QGridLayout(rep);
    Cz = Named(new QCheckBox("Termin wykonania"), "Cz");
    DTt = DateEdit("DTt");
    Ego = named::Edit(rep, "Ego");
    Ego->setPlaceholderText("godziny (od - do)");
    Ego->setMaxLength(20);
    CBprio = Named(new QCheckBox("Priorytet"), "CBprio");
    CBprz = Named(new QCheckBox("Wykonano przegląd"), "CBprz");
    DTprz = DateEdit("DTprz");
    rg->addWidget(Cz, 0, 0);
    rg->addWidget(DTt, 0, 1);
    rg->addWidget(Ego, 0, 2);
    rg->addWidget(CBprio, 0, 3);
    rg->addWidget(CBprz, 1, 0);
    rg->addWidget(DTprz, 1, 1);
    Mo = Memo("Mo", 60);
    Mu = Memo("Mu", 60);
    Mw = Memo("Mw", 44);
    rg->addWidget(new QLabel("Opis usterki"), 2, 0);
    rg->addWidget(Mo, 2, 1, 1, 3);
    auto* HLnot = Named(new TLinkLabel(HtmlLink("R", "wczytaj") + "   " + HtmlLink("W", "zapisz na stałe")), "HLnot");
    rg->addWidget(new QLabel("Uwagi / Zakres naprawy"), 3, 0);
    rg->addWidget(HLnot, 3, 3);
    rg->addWidget(Mu, 4, 1, 1, 3);
    rg->addWidget(new QLabel("Załączone wyposażenie"), 5, 0);
    rg->addWidget(Mw, 5, 1, 1, 3);
    left->addWidget(rep);
    // "R" replaces the whole remarks text with the one chosen and leaves it alone when the choice
    // is cancelled; "W" stores the present text under the same key. showEvent reads that key too
    // for the text proposed on a new order.
    connect(HLnot, &TLinkLabel::LinkClicked, this, [this](const QString& code) {
        if (!Fkontrol) return;
        if (code == "R") {
            if (const auto t = Fkontrol->ChooseStoredText("TEKST.ZLUW", "zlecenie serwisowe uwagi"))
                Mu->setPlainText(*t);
        } else if (code == "W") {
            Fkontrol->SaveStoredText("TEKST.ZLUW", Mu->toPlainText(), "zlecenie serwisowe uwagi");
        }
    });
    middle->addLayout(left, 3);

    // ---- device
    auto* dev = new QGroupBox("Urządzenie");
    auto* dg = new QGridLayout(dev);
    // Radio buttons exclude one another within one parent. The two separate boxes keep the
    // warranty pair and the place pair independent; in a common box ticking "U klienta" would
    // untick "Gwarancyjna".
    auto* typeBox = new QGroupBox;
    auto* tl = new QHBoxLayout(typeBox);
    Rgwa = Named(new QRadioButton("Gwarancyjna"), "Rgwa");
    Rpog = Named(new QRadioButton("Pogwarancyjna"), "Rpog");
    tl->addWidget(Rgwa);
    tl->addWidget(Rpog);
    auto* placeBox = new QGroupBox;
    auto* pl = new QHBoxLayout(placeBox);
    Rfi = Named(new QRadioButton("Serwis"), "Rfi");
    Rkl = Named(new QRadioButton("U klienta"), "Rkl");
    pl->addWidget(Rfi);
    pl->addWidget(Rkl);
    dg->addWidget(typeBox, 0, 0, 1, 2);
    dg->addWidget(placeBox, 1, 0, 1, 2);
    Lmod = Named(new QLabel("Przedmiot naprawy"), "Lmod");
    Mp = Memo("Mp", 44);
    dg->addWidget(Lmod, 2, 0);
    dg->addWidget(Mp, 2, 1);
    // Captions in column 0, values in column 1. The items are created here for the full number of
    // rows, which is why later code uses item(r, 1) without testing it for null.
    SGs = Named(new QTableWidget(kDeviceFieldCount, 2), "SGs");
    SGs->horizontalHeader()->hide();
    SGs->verticalHeader()->hide();
    SGs->setColumnWidth(0, 90);
    SGs->setColumnWidth(1, 140);
    SGs->horizontalHeader()->setStretchLastSection(true);
    for (int r = 0; r < kDeviceFieldCount; ++r) {
        auto* cap = new QTableWidgetItem;
        // Enabled without the editable flag, so the caption cannot be typed over.
        cap->setFlags(Qt::ItemIsEnabled);
        SGs->setItem(r, 0, cap);
        SGs->setItem(r, 1, new QTableWidgetItem);
    }
    dg->addWidget(SGs, 3, 0, 1, 2);
    CBzma = Named(new QComboBox, "CBzma");
    CBzma->hide();
    dg->addWidget(new QLabel("Cechy urządzenia"), 4, 0);
    // Starts without rows; FillFeatures makes one for each configured feature.
    SGp = Named(new QTableWidget(0, 2), "SGp");
    SGp->setHorizontalHeaderLabels({"Cecha", "Wartość"});
    SGp->verticalHeader()->hide();
    SGp->horizontalHeader()->setStretchLastSection(true);
    dg->addWidget(SGp, 5, 0, 1, 2);
    auto* devBar = new QHBoxLayout;
    CBurz = Named(new QComboBox, "CBurz");
    Bdodurz = named::Button(dev, "Bdodurz", "Dodaj ");
    Bdodurz->setToolTip("Kliknij aby przypisać urządzenie do klienta");
    Bwyburz = named::Button(dev, "Bwyburz", "Pokaż");
    Bwyburz->setToolTip("Kliknij aby wybrane urządzenie zapisać na karcie serwisu");
    devBar->addWidget(new QLabel("Urządzenia u klienta"));
    devBar->addWidget(CBurz, 1);
    devBar->addWidget(Bwyburz);
    devBar->addWidget(Bdodurz);
    dg->addLayout(devBar, 6, 0, 1, 2);
    middle->addWidget(dev, 2);
    body->addLayout(middle, 2);
    connect(Bdodurz, &QPushButton::clicked, this, [this] { BdodurzClick(); });
    connect(Bwyburz, &QPushButton::clicked, this, [this] { BwyburzClick(); });
    // Choosing a device fills the form at once only when no device has been taken and the subject
    // is empty. Otherwise a hint points to the button, so a description already typed is not
    // overwritten by a mere choice from the list. activated is not emitted by setCurrentIndex, so
    // refilling the list does not get here.
    connect(CBurz, &QComboBox::activated, this, [this] {
        if (DeviceID.isEmpty() && Mp->toPlainText().isEmpty()) BwyburzClick();
        else MH("Aby wypełnić Przedmiot naprawy kliknij przycisk Wypełnij", Bwyburz);
    });

    // ---- lines
    auto* lp = new QGroupBox("Pozycje");
    auto* lv = new QVBoxLayout(lp);
    auto* lbar = new QHBoxLayout;
    BdodP = named::Button(lp, "BdodP", "F6 - Dodaj z ręki");
    BdodK = named::Button(lp, "BdodK", "F7 - Dodaj z kartoteki");
    Bimp = named::Button(lp, "Bimp", "Import z WZ");
    CBNB = Named(new QComboBox, "CBNB");
    CBNB->addItems({"netto", "brutto"});
    CBrc = Named(new QComboBox, "CBrc");
    lbar->addWidget(BdodP);
    lbar->addWidget(BdodK);
    lbar->addWidget(Bimp);
    lbar->addStretch(1);
    lbar->addWidget(CBNB);
    lbar->addWidget(new QLabel("Cena"));
    lbar->addWidget(CBrc);
    lv->addLayout(lbar);
    SG = Named(new TLinkTable, "SG");
    // The last column carries the line id and has zero width. Rows stand in the order of Lines, so
    // the row number given by a clicked link is also the index into Lines.
    SG->SetColumns({{"Kod / Nazwa części", 360, true}, {"Ilość", 60}, {"Cena", 80}, {"Wartość", 90},
                    {"AKCJA", 130, true}, {"ID", 0}});
    lv->addWidget(SG, 1);
    PanKa = Named(new QWidget, "PanKa");
    auto* pk = new QVBoxLayout(PanKa);
    pk->setContentsMargins(0, 0, 0, 0);
    auto* CZamKa = named::Button(PanKa, "CZamKa", "Ukryj");
    pk->addWidget(CZamKa, 0, Qt::AlignRight);
    Picker = Named(new TGoodsPicker(PanKa), "Picker");
    Picker->ShowKindFilters();
    // The price column is computed by GoodsPriceText from the current level and basis. A change of
    // either therefore needs FillGoodsList to redraw the list.
    Picker->ShowPriceColumn([this](const TSqlRow& r) { return GoodsPriceText(r); });
    pk->addWidget(Picker, 1);
    PanKa->hide();
    lv->addWidget(PanKa, 2);
    body->addWidget(lp, 3);
    connect(BdodP, &QPushButton::clicked, this, [this] { BdodPClick(); });
    connect(BdodK, &QPushButton::clicked, this, [this] { BdodKClick(); });
    // Closing the panel uses the same toggle as F7, so the client box comes back in its place.
    connect(CZamKa, &QPushButton::clicked, this, [this] { BdodKClick(); });
    connect(Bimp, &QPushButton::clicked, this, [this] { BimpClick(); });
    connect(Picker, &TGoodsPicker::Picked, this, [this] { AddLineFromCard(); });
    // The codes are those given to HtmlLink in ShowLines; a new link there needs its branch here.
    connect(SG, &TLinkTable::LinkClicked, this, [this](const QString& code, int row) {
        if (code == "Z") ChangeLine(row);
        else if (code == "U") DeleteLine(row);
    });
    // Changes which price is shown and no line is recalculated, because a line holds both its net
    // and its gross price. The basis also decides how a price typed in the line dialog is
    // understood.
    connect(CBNB, &QComboBox::activated, this, [this] {
        PriceBasis = CBNB->currentIndex() == 1 ? "B" : "N";
        ShowLines();
        FillGoodsList();
    });
    connect(CBrc, &QComboBox::activated, this, [this] { FillGoodsList(); });

    // ---- bottom
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel("Wartość Netto"));
    STwN = Named(new QLabel(FormatAmount(0)), "STwN");
    bottom->addWidget(STwN);
    bottom->addWidget(new QLabel("Wartość Brutto"));
    STw = Named(new QLabel(FormatAmount(0)), "STw");
    bottom->addWidget(STw);
    M1 = Memo("M1", 40);
    bottom->addWidget(M1, 1);
    Bzap = named::Button(this, "Bzap", "F12 - Zapisz");
    Bzlepot = named::Button(this, "Bzlepot", "Drukuj przyjęcie \r\ndo naprawy");
    AdvGlassButton2 = named::Button(this, "AdvGlassButton2", "Drukuj zlecenie\r\npo naprawie");
    bottom->addWidget(Bzap);
    bottom->addWidget(Bzlepot);
    bottom->addWidget(AdvGlassButton2);
    body->addLayout(bottom);
    // The button saves and closes. The F12 key goes through keyPressEvent, saves with false and
    // leaves the form open.
    connect(Bzap, &QPushButton::clicked, this, [this] { BzapClick(true); });
    connect(Bzlepot, &QPushButton::clicked, this, [this] { PrintAcceptance(); });
    connect(AdvGlassButton2, &QPushButton::clicked, this, [this] { PrintAfterRepair(); });

    // Made once: the price basis from the setting, the price levels, today's dates.
    PriceBasis = Settings().Text("NB") == "B" ? "B" : "N";
    // Setting the index in code does not emit activated, so the handler that redraws lines and
    // goods does not run during construction.
    CBNB->setCurrentIndex(PriceBasis == "B" ? 1 : 0);
    resize(1200, 800);
    setWindowState(windowState() | Qt::WindowMaximized);
}

// The order is binding: GoodsPriceText and AddLineFromCard read the position in this list as the
// price number. Positions 0 to 3 are the four sale levels and position 4, present only with the
// right to see purchase prices, is the purchase price.
QStringList TFzlecAdd::PriceLevels() const {
    QStringList l{PriceLevel1Name, PriceLevel2Name, PriceLevel3Name, PriceLevel4Name};
    if (RightC1 == "T") l << "Zakupu";
    return l;
}

// Position 0 reads column CN1, position 3 reads CN4, and position 4 reads the purchase price Cz.
// With no level chosen the index is -1 and the cell stays empty. On the gross basis the net price
// is rounded first and the gross one is then worked out from it with the card's VAT rate.
QString TFzlecAdd::GoodsPriceText(const TSqlRow& r) const {
    const int k = CBrc->currentIndex();
    double net = 0;
    if (k >= 0 && k <= 3) net = VariantRound2(r.Value(QString("CN%1").arg(k + 1)));
    else if (k == 4 && RightC1 == "T") net = VariantRound2(r.Value("Cz"));
    else return {};
    if (PriceBasis == "B") return FormatAmount(GrossFromNet2(net, VariantRound1(r.Value("Vat"))));
    return FormatAmount(net);
}

// Opens the dictionary on the given kind, refills the combo and selects what was added. The new
// entry is found by comparison with the earlier texts: with A and B before and A, B, C after, C is
// chosen. If several were added, the first in list order wins; if none, the previous text is put
// back.
void TFzlecAdd::AddDictionaryEntry(const QString& kind, QComboBox* combo) {
    QDialog* f = EnsureForm("TFslowniki");
    if (!f) return ShowNotice(NotAvailableText("SLO"));
    SetField(f, "StartKind", kind);
    QStringList old;
    for (int i = 0; i < combo->count(); ++i) old << combo->itemText(i);
    const QString before = combo->currentText();
    ShowModal(f);
    if (dane) dane->FillDictionaryCombo(combo, kind);
    for (int i = 0; i < combo->count(); ++i)
        if (!old.contains(combo->itemText(i))) return combo->setCurrentIndex(i);
    SetComboText(combo, before);
}

// Shows the full number without storing it. Without Fkontrol the parts are simply joined: register
// Z, number 12, May 2024 gives Z/12/2024/05. An existing order keeps the number it was loaded
// with.
void TFzlecAdd::Renumber() {
    if (OpenMode == "E") return;
    const QString nr = QString::number(Enr->value());
    STnrr->setText(Fkontrol ? Fkontrol->FormatDocumentNumber(CBr->currentText(), nr, NumberMonth, NumberYear)
                            : CBr->currentText() + "/" + nr + "/" + NumberYear + "/" + NumberMonth);
}

// Proposes the next number for the chosen register and the acceptance date, and remembers it in
// proposedNr_ so that Gather can tell a proposed number from a typed one. It also sets NumberYear
// and NumberMonth, on which Renumber and the check before saving rely.
int TFzlecAdd::NextNumber() {
    // A disabled register means an existing order: nothing is proposed and the fields stay
    // untouched.
    if (!CBr->isEnabled()) return 0;
    const QDate d = DTwy->date();
    NumberYear = d.toString("yyyy");
    NumberMonth = d.toString("MM");
    const DocumentNumber n = MemberNextNumber(NumberingMember("ZLEC"), CBr->currentText(), d);
    // Enr accepts nothing below 1, so the remembered value is raised likewise. Otherwise the two
    // would differ and the proposal would look typed by hand.
    proposedNr_ = std::max(1, n.Nr);
    {
        // Held because Renumber is called explicitly below. The explicit call is needed anyway:
        // when the month changes and the number stays 1, the spin box reports no change, yet the
        // full number is different.
        const QSignalBlocker b(Enr);
        Enr->setValue(proposedNr_);
    }
    Renumber();
    return proposedNr_;
}

// ---- showing -------------------------------------------------------------------------------

void TFzlecAdd::showEvent(QShowEvent* e) {
    // Each showing starts afresh: dictionaries and settings are read again and the state of the
    // previous order is dropped before the new one is put on screen.
    QDialog::showEvent(e);
    if (Fkontrol) {
        AttachAutoComplete(Enip, &TFkontrol::SLnip);
        AttachAutoComplete(Ealias, &TFkontrol::SLal);
        AttachAutoComplete(Ealiasz, &TFkontrol::SLal);
    }
    // Device captions and flags.
    Lmod->setText(DeviceModelCaption());
    const QStringList caps = DeviceFieldCaptions();
    const QString flags = ServiceSetting("SS");
    for (int r = 0; r < kDeviceFieldCount; ++r) {
        SGs->item(r, 0)->setText(caps.value(r));
        QFont f = SGs->font();
        // The flag for row r stands at position r + 1 of the setting: row 0 reads character 1 and
        // row 4 reads character 5, counting from 0. A "T" makes the value bold; rows from 5 on
        // stay normal.
        f.setBold(r < 5 && flags.mid(r + 1, 1) == "T");
        SGs->item(r, 1)->setFont(f);
    }
    // These belong to one order. A DeviceToRegister left set from the previous opening would
    // register a device with the next client.
    DeviceID.clear();
    DeviceToRegister = false;
    PanKa->hide();
    PanK->show();
    // Emptied so that the first alias or tax number entered in this opening is searched for, even
    // if it equals the last one of the previous opening.
    lastAlias_.clear();
    lastNip_.clear();
    // Registers of the kind; "Z" made when there is none.
    if (dane) dane->FillRegisterCombo(CBr, "ZLEC");
    // The form cannot number an order without a register. "Z" is put into the combo directly as
    // well, so there is one to choose even when dane is null.
    if (CBr->count() == 0) {
        if (dane) dane->EnsureDocumentRegister("ZLEC", "Z");
        CBr->clear();
        CBr->addItem("Z");
    }
    if (CBr->currentIndex() < 0) CBr->setCurrentIndex(0);
    if (dane) {
        dane->FillDictionaryCombo(CBou, "OU");
        if (!CurrentUserSignatory.isEmpty()) SetComboText(CBou, CurrentUserSignatory);
        dane->FillDictionaryCombo(CBse, "SE");
        dane->FillDictionaryCombo(Picker->CBm, "MG");
        dane->FillDictionaryCombo(Picker->CBgt, "GT", "", false);
        // The empty first entry lets the picker open with nothing chosen here; the same is done
        // for CBpr below.
        Picker->CBgt->insertItem(0, "");
        Picker->CBgt->setCurrentIndex(0);
        dane->FillDictionaryCombo(Picker->CBpr, "PR");
        Picker->CBpr->insertItem(0, "");
        Picker->CBpr->setCurrentIndex(0);
        CBzma->clear();
        for (const DictionaryEntry& d : dane->LV)
            if (d.Pole == "ZMA") CBzma->addItem(d.Nazw);
    }
    Picker->CBm->setVisible(MultiWarehouse == "T");
    {
        // The list is rebuilt because the level names and the purchase right are read at each
        // showing. The level chosen before is offered again, and the first one is taken if it has
        // disappeared.
        const QString level = CBrc->currentText();
        FillCombo(CBrc, PriceLevels(), level);
        if (CBrc->currentIndex() < 0) CBrc->setCurrentIndex(0);
    }
    ClearDevice();
    CBurz->clear();
    CBurz->addItem("--> Wybierz urządzenie");
    // CBurzID runs parallel to the entries of CBurz. The prompt at index 0 has an empty id, so a
    // device at index i has its id at CBurzID[i].
    CBurzID = {QString()};
    Lines.clear();
    const bool edit = OpenMode == "E";
    // Register and number are fixed once the order exists. NextNumber looks at this enabled state,
    // so it also protects the stored number.
    CBr->setEnabled(!edit);
    Enr->setEnabled(!edit);
    if (!edit) {
        // Whatever the caller left other than "E" becomes "N". After a save the mode is "E", so a
        // caller who wants another new order has to set it again.
        OpenMode = "N";
        TServiceOrder o;
        // The id is made before anything is stored. The number check and Gather use it as DocID,
        // and the same id then stays with the order after saving.
        o.id = NewRecordId("Z");
        o.priceBasis = PriceBasis;
        ShowOrder(o);
        DocID = o.id;
        ClientID.clear();
        LoadedNumber.clear();
        {
            // Without the blocker the date change could propose a number by itself; NextNumber
            // below does it once, after the date is in place.
            const QSignalBlocker b(DTwy);
            DTwy->setDate(QDate::currentDate());
        }
        NextNumber();
        // The remarks proposed for a new order.
        TDataSet ds;
        // Runs after ShowOrder, which sets the remarks field and would wipe the proposed text.
        // With no matching row, or a failed query, the field stays as ShowOrder left it.
        if (OpenQuery(ds, "SELECT Nazw4 FROM " + Tab("defs") + " WHERE Pole = ? AND Anul <> 'T' AND Nazw = 'T'",
                      {QString("TEKST.ZLUW")}) &&
            !ds.Eof())
            Mu->setPlainText(ds.Str("Nazw4"));
        FillFeatures({});
        STnrr->setStyleSheet({});
    } else {
        TServiceOrder o;
        QString error;
        if (!LoadServiceOrder(DocID, o, &error)) {
            ShowNotice(error);
            // Taken on a failed load too, so that closing the form straight away does not ask
            // about unsaved changes.
            saved_ = Fingerprint();
            return;
        }
        ShowOrder(o);
        // Needs the alias put on screen by ShowOrder, because the client's devices are searched by
        // it.
        LoadClientDevices();
        // Status 2 is blue and 3 is red; whatever else is stored, an empty status included, falls
        // to green.
        const QString color = o.status == "2" ? "#CCCCFF" : o.status == "3" ? "#FFCCCC" : "#CCFFCC";
        STnrr->setStyleSheet("background-color: " + color);
    }
    // Must come last: the proposed remarks and the number are already in, so an order nobody
    // touched does not count as changed.
    saved_ = Fingerprint();
    Mo->setFocus();
}

// Puts a record on the screen and into the form's fields. Used for an empty new order and for a
// loaded one; the parts under !o.isNew come from the record only when it was read from the
// database.
void TFzlecAdd::ShowOrder(const TServiceOrder& o) {
    DocID = o.id;
    LoadedNumber = o.nrR;
    NumberYear = o.date.toString("yyyy");
    NumberMonth = o.date.toString("MM");
    {
        // Held so that filling in a stored date, number and register cannot set off a new
        // numbering.
        const QSignalBlocker b1(DTwy), b2(Enr), b3(CBr);
        if (!o.isNew) {
            SetComboText(CBr, o.rej);
            Enr->setValue(std::max(1, o.nr));
            DTwy->setDate(o.date);
        }
    }
    if (!o.isNew) STnrr->setText(o.nrR);
    ClientID = o.clientId;
    Ealias->setText(o.alias);
    Mn->setPlainText(o.name);
    Cop->setChecked(o.firm);
    // Set directly because toggled is emitted only when the tick changes; two private clients in a
    // row would emit nothing.
    Lnazw->setText(o.firm ? "Nazwa" : "Nazwisko Imię");
    Enip->setText(o.nip);
    Ekp->setText(o.postal);
    Emi->setText(o.town);
    Eul->setText(o.street);
    Eem->setText(o.mail);
    Et1->setText(o.phone);
    Ealiasz->setText(o.seller);
    Ezle->setText(o.sellerOrder);
    Mo->setPlainText(o.remarks.fault);
    Mu->setPlainText(o.remarks.remarks);
    Mw->setPlainText(o.remarks.equipment);
    M1->setPlainText(o.remarks.note);
    if (!o.isNew) {
        CBprio->setChecked(o.priority);
        Cz->setChecked(o.withDeadline);
        if (o.withDeadline) DTt->setDate(o.deadline);
        CBprz->setChecked(o.inspected);
        if (o.inspected) DTprz->setDate(o.inspection);
        // Has to be in place before ShowLines at the end, which takes net or gross prices by it.
        PriceBasis = o.priceBasis;
        CBNB->setCurrentIndex(PriceBasis == "B" ? 1 : 0);
        SetComboText(CBou, o.signatory);
        SetComboText(CBse, o.technician);
    }
    Ego->setText(o.hours);
    // Set before ShowDevice, since FillFeatures reads the feature values from this field. The
    // qualified name is needed because the field hides the function of the same name.
    DeviceTags = o.isNew ? QString() : trovela::DeviceTags(o.device);
    // Neither pair is ticked on a new order; saved so, it stores "Pogwarancyjna" and "Serwis".
    for (QRadioButton* r : {Rgwa, Rpog, Rfi, Rkl}) {
        // An exclusive group does not let its ticked button be unticked, so exclusivity is lifted
        // for the moment of clearing.
        r->setAutoExclusive(false);
        r->setChecked(false);
        r->setAutoExclusive(true);
    }
    if (!o.isNew) {
        (o.device.warranty ? Rgwa : Rpog)->setChecked(true);
        (o.device.atClient ? Rkl : Rfi)->setChecked(true);
    }
    ShowDevice(o.device);
    Lines = o.lines;
    ShowLines();
}

// ---- client ---------------------------------------------------------------------------------

void TFzlecAdd::LoadClient(const QString& kind, const QString& value) {
    // "A" searches by alias, "N" by tax number, anything else by id. The column name comes from
    // this fixed choice and the value goes in as a parameter.
    const QString col = kind == "A" ? "Alias" : kind == "N" ? "NIP" : "ID";
    TDataSet ds;
    // Cancelled cards are left out, and of several cards with the same alias or number the one
    // with the lowest ID is taken. When nothing matches, the form stays as it was typed.
    if (!OpenQuery(ds, "SELECT * FROM " + Tab("klienci") + " WHERE " + col + " = ? AND Anul <> 'T' ORDER BY ID",
                   {kind == "ID" ? ClientID : value}) ||
        ds.Eof())
        return;
    ShowClientRow(ds);
}

// Copies a client card to the screen. The alias is noted in lastAlias_, so leaving the field
// afterwards does not load the same client again.
void TFzlecAdd::ShowClientRow(const TDataSet& ds) {
    ClientID = ds.Str("ID");
    Ealias->setText(ds.Str("Alias"));
    lastAlias_ = Ealias->text();
    Mn->setPlainText(VariantToStrApos(ds.Field("Nazw")));
    // REGPES holds a letter: "R" the REGON of a firm, "P" a PESEL, "D" an identity card.
    const QString code = ds.Str("REGPES").trimmed().toUpper();
    // An empty code counts as a firm when a NIP is present; a "P" with a NIP is still a person.
    // The result also decides which column goes into the common NIP / PESEL field: NIP for a firm,
    // Reg for a person.
    const bool firm = code == "R" || code == "0" || (code.isEmpty() && !ds.Str("NIP").trimmed().isEmpty());
    Cop->setChecked(firm);
    Enip->setText(firm ? ds.Str("NIP") : ds.Str("Reg"));
    Ekp->setText(ds.Str("KodP"));
    Emi->setText(ds.Str("Mias"));
    Eul->setText(ds.Str("Ulic"));
    Eem->setText(ds.Str("Mail"));
    Et1->setText(ds.Str("T1"));
    // On a new order another client means another device, so the description is emptied. On an
    // existing order the repaired device stays and just the list of the client's devices is
    // reloaded.
    if (OpenMode != "E") ClearDevice();
    LoadClientDevices();
}

// ---- device ---------------------------------------------------------------------------------

TServiceDevice TFzlecAdd::DeviceOnScreen() const {
    // Reads the device back from the two tables. The feature list follows the rows of SGp, so
    // features with an empty value are included; a missing value cell counts as empty.
    TServiceDevice d;
    d.warranty = Rgwa->isChecked();
    d.atClient = Rkl->isChecked();
    d.model = Mp->toPlainText();
    for (int r = 0; r < kDeviceFieldCount; ++r) d.fields[r] = SGs->item(r, 1)->text();
    for (int r = 0; r < SGp->rowCount(); ++r)
        d.features << qMakePair(SGp->item(r, 0)->text(), SGp->item(r, 1) ? SGp->item(r, 1)->text() : QString());
    return d;
}

// The model and the fixed fields come from the argument, but the features come from DeviceTags. A
// caller has to set that field first or the features of the previous device appear.
void TFzlecAdd::ShowDevice(const TServiceDevice& d) {
    Mp->setPlainText(d.model);
    for (int r = 0; r < kDeviceFieldCount; ++r) SGs->item(r, 1)->setText(d.fields.value(r));
    FillFeatures(DeviceTags);
}

// Empties the values and leaves the rows and captions, so the feature table is ready to be filled
// again.
void TFzlecAdd::ClearDevice() {
    Mp->clear();
    for (int r = 0; r < kDeviceFieldCount; ++r) SGs->item(r, 1)->setText({});
    for (int r = 0; r < SGp->rowCount(); ++r)
        if (SGp->item(r, 1)) SGp->item(r, 1)->setText({});
}

// Rebuilds the table from the configured feature names. The value of a feature is kept under the
// letter C and its name: "Kolor" is read from the tag "CKolor". setItem takes ownership and
// deletes the item it replaces, so repeated calls do not pile up items.
void TFzlecAdd::FillFeatures(const QString& tags) {
    const QStringList names = GoodsFeatureNames();
    SGp->setRowCount(int(names.size()));
    for (int r = 0; r < names.size(); ++r) {
        auto* n = new QTableWidgetItem(names[r]);
        n->setFlags(Qt::ItemIsEnabled);
        SGp->setItem(r, 0, n);
        SGp->setItem(r, 1, new QTableWidgetItem(GetTagValue(tags, "C" + names[r])));
    }
}

// Refills the combo and CBurzID together; both must grow in step or a choice would open the wrong
// device. With an empty alias or a failed query just the prompt remains.
void TFzlecAdd::LoadClientDevices() {
    CBurz->clear();
    CBurz->addItem("--> Wybierz urządzenie");
    CBurzID = {QString()};
    TDataSet ds;
    if (!Ealias->text().isEmpty() &&
        OpenQuery(ds, "SELECT IDe, Co, Str2 FROM " + Tab("ewid") + " WHERE Alias = ? AND Ro = 'u' AND Anul <> 'T' ORDER BY IDe",
                  {VariantToStr(Ealias->text())}))
        for (; !ds.Eof(); ds.Next()) {
            CBurz->addItem(ds.Str("Co") + " " + ds.Str("Str2"));
            CBurzID << ds.Str("IDe");
        }
    CBurz->setCurrentIndex(0);
}

void TFzlecAdd::BwyburzClick() {
    const int i = CBurz->currentIndex();
    // Index 0 is the prompt, and the upper bound guards against an index without an id.
    if (i <= 0 || i >= CBurzID.size()) return;
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT * FROM " + Tab("ewid") + " WHERE IDe = ?", {CBurzID[i]}) || ds.Eof()) return;
    // Remembered so that saving can refer to the registered device. It is set only after the row
    // was read, so a failed query changes neither the id nor the fields.
    DeviceID = CBurzID[i];
    Mp->setPlainText(ds.Str("Co"));
    const QStringList& cols = DeviceRegisterColumns();
    // Row r takes column r, so the register columns must keep the order of the captions and number
    // at least kDeviceFieldCount.
    for (int r = 0; r < kDeviceFieldCount; ++r) SGs->item(r, 1)->setText(ds.Str(cols[r]));
    const QString opis = ds.Str("Opis");
    for (int r = 0; r < SGp->rowCount(); ++r)
        SGp->item(r, 1)->setText(GetTagValue(opis, "C" + SGp->item(r, 0)->text()));
}

void TFzlecAdd::BdodurzClick() {
    // The registration itself waits for the save: this method sets a flag that Gather passes on as
    // registerDevice. The flag is part of the fingerprint, so leaving without saving then asks.
    if (Ealias->text().trimmed().isEmpty()) return ShowNotice("Należy wprowadzić klienta");
    if (Mp->toPlainText().trimmed().isEmpty()) return ShowNotice("Należy wprowadzić Przedmiot naprawy");
    if (AskYesNoDefaultNo("Przypisać urządzenie klientowi ?") != mrYes) return;
    DeviceToRegister = true;
    ShowNotice("Kliknij Zapisz aby przypisać klientowi opisane urządzenie");
}

// ---- lines ----------------------------------------------------------------------------------

void TFzlecAdd::ShowLines() {
    // Rebuilds the table from Lines, so a change to a line goes into Lines first and this is
    // called afterwards.
    SG->ClearRows();
    for (const TServiceLine& l : Lines) {
        // Each line has both prices; the basis picks the one shown and multiplied below.
        const double price = RoundTo(2, PriceBasis == "B" ? l.gross : l.net);
        // The cell is HTML, hence the escaping of code and name. Without it a name such as "A<B"
        // would be cut or spoil the row.
        QString head = KindIcon(l) + (l.code.isEmpty() ? "  " + l.name.toHtmlEscaped()
                                                      : " <b>" + l.code.toHtmlEscaped() + "</b><br>" + l.name.toHtmlEscaped());
        if (l.IsCopy()) head += "<br><i>" + l.sourceNumber.toHtmlEscaped() + "</i>";
        // The value is the quantity rounded to three places times the rounded price, rounded to
        // two: 1.2346 becomes 1.235, and at 10.00 that gives 12.35.
        SG->AddRow({head, FormatQuantity(l.qty), FormatAmount(price), FormatAmount(RoundTo(2, RoundTo(3, l.qty) * price)),
                    HtmlLink("Z", "zmień") + "<br>" + HtmlLink("U", "usuń"), l.id});
    }
    // The totals come from the lines themselves and not from the formatted amounts in the table,
    // and cover both net and gross whatever the basis.
    const TServiceTotals t = ServiceTotals(Lines);
    GrossTotal = t.gross;
    NetTotal = t.net;
    STw->setText(FormatAmount(GrossTotal));
    STwN->setText(FormatAmount(NetTotal));
    SG->resizeRowsToContents();
}

// Adds a line not tied to a goods card. The dialog keeps its contents between uses, so code, name,
// kind, quantity, price and price list are reset first; cancelling leaves Lines untouched.
void TFzlecAdd::BdodPClick() {
    auto* d = EnsureForm<TFzlecPoz>();
    if (!d) return ShowNotice(NotAvailableText("ZLEC"));
    d->Ekod->clear();
    d->Mn->clear();
    d->Rr->setChecked(true);
    d->SetQuantity(1);
    d->Ec->setText(FormatAmount(0));
    d->SetPriceList({}, {}, -1);
    d->PriceBasis = PriceBasis;
    if (ShowModal(d) != QDialog::Accepted) return;
    TServiceLine l;
    l.id = NewRecordId("Z");
    l.kind = d->Rc->isChecked() ? ServiceLineKind::Part : d->Rt->isChecked() ? ServiceLineKind::Transport
                                                                             : ServiceLineKind::Labour;
    // Parts are marked "T"; labour and transport both become "U".
    l.tu = l.kind == ServiceLineKind::Part ? "T" : "U";
    l.code = d->Ekod->text();
    l.name = d->Mn->toPlainText();
    l.unit = d->CBjm->currentText();
    l.vatLabel = d->CBsv->currentText();
    // Without dane the rate falls back to 23.
    l.vat = dane ? dane->GetVatRatePercent(l.vatLabel) : 23;
    l.vatKind = dane ? dane->GetVatRateKind(l.vatLabel) : 2;
    l.qty = d->Quantity();
    // Comes after the rate and the quantity are in the line, because the net and gross price of
    // the pair are tied by the VAT rate.
    SetLinePrices(l, d->Price(), PriceBasis);
    Lines << l;
    ShowLines();
}

// Adds the card selected in the picker. The dialog opens with the card's data and the price of the
// current level, and what the user changes there goes into the line, not into the card.
void TFzlecAdd::AddLineFromCard() {
    if (!Picker->HasCurrent()) return;
    const TSqlRow r = Picker->CurrentRow();
    auto* d = EnsureForm<TFzlecPoz>();
    if (!d) return ShowNotice(NotAvailableText("ZLEC"));
    const bool purchase = RightC1 == "T";
    const int k = CBrc->currentIndex();
    d->PriceBasis = PriceBasis;
    d->Ekod->setText(r.Str("Kod"));
    d->Mn->setPlainText(r.Str("Nazw"));
    SetComboText(d->CBsv, r.Str("NVat"));
    SetComboText(d->CBjm, r.Str("JM"));
    d->SetQuantity(1);
    (r.Str("TU") == "T" ? d->Rc : d->Rr)->setChecked(true);
    const bool gross = PriceBasis == "B";
    QStringList names, amounts;
    // Four sale prices first and then the purchase price, the same order as in PriceLevels, so the
    // index k of CBrc points to the right entry in both lists.
    for (int i = 1; i <= 4; ++i) {
        const double v = VariantRound2(r.Value(QString(gross ? "CB%1" : "CN%1").arg(i)));
        names << PriceLevelName(i) + "  " + FormatAmount(v);
        amounts << FormatAmount(v);
    }
    if (purchase) {
        const double v = gross ? GrossFromNet2(VariantRound2(r.Value("Cz")), VariantRound1(r.Value("Vat")))
                               : VariantRound2(r.Value("Cz"));
        names << "Cena zakupu  " + FormatAmount(v);
        amounts << FormatAmount(v);
    }
    d->SetPriceList(names, amounts, k);
    // With no level chosen, or an index beyond the list, the price starts at zero.
    d->Ec->setText(k >= 0 && k < amounts.size() ? amounts[k] : FormatAmount(0));
    if (ShowModal(d) != QDialog::Accepted) return;
    TServiceLine l;
    l.id = NewRecordId("Z");
    // Taken from the card and not from the dialog: goods stay a part even if another kind is
    // ticked there, while a service card may become transport or labour.
    l.tu = r.Str("TU") == "T" ? "T" : "U";
    l.kind = l.tu == "T" ? ServiceLineKind::Part
                         : d->Rt->isChecked() ? ServiceLineKind::Transport : ServiceLineKind::Labour;
    l.fromStock = l.tu == "T";
    l.goodsId = r.Id();
    // A card without a warehouse is booked to "1".
    l.warehouse = r.Str("Mag").isEmpty() ? QString("1") : r.Str("Mag");
    l.purchase = VariantRound2(r.Value("Cz"));
    l.code = d->Ekod->text();
    l.name = d->Mn->toPlainText();
    l.unit = d->CBjm->currentText();
    l.vatLabel = d->CBsv->currentText();
    // Without dane the rate of the card is used, unlike a line typed by hand, which has no card to
    // turn to.
    l.vat = dane ? dane->GetVatRatePercent(l.vatLabel) : VariantRound1(r.Value("Vat"));
    l.vatKind = dane ? dane->GetVatRateKind(l.vatLabel) : 2;
    l.qty = d->Quantity();
    SetLinePrices(l, d->Price(), PriceBasis);
    Lines << l;
    ShowLines();
    // Clears the search and returns to the card just added, so the next one can be typed at once.
    Picker->Esz->clear();
    Picker->Refresh();
    Picker->SelectId(l.goodsId);
    Picker->Esz->setFocus();
}

void TFzlecAdd::ChangeLine(int row) {
    if (row < 0 || row >= Lines.size()) return;
    // A reference, so the assignments below change the line in Lines directly. Nothing may add or
    // remove lines while it is in use.
    TServiceLine& l = Lines[row];
    auto* d = EnsureForm<TFzlecPoz>();
    if (!d) return ShowNotice(NotAvailableText("ZLEC"));
    d->PriceBasis = PriceBasis;
    d->Ekod->setText(l.code);
    d->Mn->setPlainText(l.name);
    SetComboText(d->CBsv, l.vatLabel);
    SetComboText(d->CBjm, l.unit);
    d->SetQuantity(l.qty);
    d->Ec->setText(FormatAmount(PriceBasis == "B" ? l.gross : l.net));
    (l.kind == ServiceLineKind::Part ? d->Rc : l.kind == ServiceLineKind::Transport ? d->Rt : d->Rr)->setChecked(true);
    QStringList names, amounts;
    TDataSet ds;
    QString sql = "SELECT * FROM " + Tab("towary") + " WHERE Kod = ? AND Anul <> 'T'";
    QVariantList p{l.code};
    // With several warehouses the same code can stand on several cards; the line's own warehouse
    // picks the right one.
    if (MultiWarehouse == "T") {
        sql += " AND Mag = ?";
        p << l.warehouse;
    }
    if (!l.code.isEmpty() && OpenQuery(ds, sql, p) && !ds.Eof()) {
        const bool gross = PriceBasis == "B";
        // Here the purchase price comes first and the sale levels after it, so positions do not
        // match CBrc. That is why the list is passed with -1, no price selected, and the line
        // keeps the price it had.
        if (RightC1 == "T") {
            const double v = VariantRound2(ds.Field(gross ? "CzB" : "Cz"));
            names << "Cena zakupu  " + FormatAmount(v);
            amounts << FormatAmount(v);
        }
        for (int i = 1; i <= 3; ++i) {
            const double v = VariantRound2(ds.Field(QString(gross ? "CB%1" : "CN%1").arg(i)));
            names << PriceLevelName(i) + "  " + FormatAmount(v);
            amounts << FormatAmount(v);
        }
        d->SetPriceList(names, amounts, -1);
    }
    if (ShowModal(d) != QDialog::Accepted) return;
    // A line copied from a WZ must keep the quantity of its source. Differences up to 0.0005 are
    // taken as rounding: 2 against 2.001 is refused. The check stands before the first assignment,
    // so a refusal leaves the line exactly as it was, with its other fields too.
    if (l.IsCopy() && std::abs(d->Quantity() - RoundTo(3, l.qty)) > 0.0005) {
        ShowNotice("Ilość pozycji pobranej z WZ " + l.sourceNumber + " nie może być zmieniona");
        return;
    }
    l.code = d->Ekod->text();
    l.name = d->Mn->toPlainText();
    l.unit = d->CBjm->currentText();
    l.vatLabel = d->CBsv->currentText();
    // Without dane the line keeps its former rate.
    if (dane) {
        l.vat = dane->GetVatRatePercent(l.vatLabel);
        l.vatKind = dane->GetVatRateKind(l.vatLabel);
    }
    l.qty = d->Quantity();
    // A free line may become any of the three kinds, and "T" or "U" follows. A stock or copied
    // line keeps its goods mark: goods stay a part, a service can change between transport and
    // labour.
    if (!l.fromStock && !l.IsCopy()) {
        l.kind = d->Rc->isChecked() ? ServiceLineKind::Part : d->Rt->isChecked() ? ServiceLineKind::Transport
                                                                                 : ServiceLineKind::Labour;
        l.tu = l.kind == ServiceLineKind::Part ? "T" : "U";
    } else if (l.tu != "T") {
        l.kind = d->Rt->isChecked() ? ServiceLineKind::Transport : ServiceLineKind::Labour;
    }
    SetLinePrices(l, d->Price(), PriceBasis);
    ShowLines();
    FillGoodsList();
}

void TFzlecAdd::DeleteLine(int row) {
    // The row comes from a clicked link, so it is checked against Lines before use.
    if (row < 0 || row >= Lines.size()) return;
    if (AskYesNoDefaultNo("Usunąć pozycję \r\r" + Lines[row].name) != mrYes) return;
    Lines.removeAt(row);
    ShowLines();
    FillGoodsList();
}

void TFzlecAdd::BimpClick() {
    QDialog* f = EnsureForm("TFwybzWZ");
    if (!f) return ShowNotice(NotAvailableText("VWZ"));
    // The alias on the order is handed to the WZ chooser before it is shown.
    SetField(f, "ClientAlias", Ealias->text());
    if (ShowModal(f) != QDialog::Accepted) return;
    // An order without a client takes the client of the chosen documents; one already entered is
    // left as it is.
    if (Ealias->text().trimmed().isEmpty()) {
        Ealias->setText(Field(f, "ChosenClientAlias").toString());
        LoadClient("A", Ealias->text());
    }
    QString list = Field(f, "ChosenIDList").toString();
    QStringList ids;
    // The ids arrive as one text, each between its own marks. The loop relies on CutTextBetween
    // shortening list with every call; empty ids are skipped.
    while (!list.isEmpty()) {
        const QString id = CutTextBetween(list, "<ID>", "</ID>");
        if (!id.isEmpty()) ids << id;
    }
    QStringList refused;
    bool ok = true;
    const QList<TServiceLine> copies = CopiesOfIssueLines(ids, PriceBasis, &refused, &ok);
    // On a failure nothing has been added to Lines yet, so the order stays as it was.
    if (!ok) return ShowNotice(LastExecError);
    // Source lines already on this order. A WZ line chosen a second time lands in the refused list
    // instead of being billed twice.
    QSet<QString> held;
    for (const TServiceLine& l : Lines)
        if (l.IsCopy()) held.insert(l.sourceLine);
    for (const TServiceLine& c : copies)
        if (held.contains(c.sourceLine)) refused << c.code + " (" + c.sourceNumber + ")";
        else Lines << c;
    ShowLines();
    if (!refused.isEmpty())
        ShowNotice("Pozycje rozliczone, zafakturowane lub pobrane już do zlecenia nie zostały dodane:\r" +
                   refused.join("\r"));
}

// ---- picker ---------------------------------------------------------------------------------

void TFzlecAdd::BdodKClick() {
    // The picker and the client box take turns: opening one hides the other, and a second call
    // puts the client back.
    if (PanKa->isVisible()) {
        PanKa->hide();
        PanK->show();
        return;
    }
    PanKa->show();
    PanK->hide();
    Picker->CBTU->setCurrentIndex(1);
    Picker->Refresh();
    Picker->Esz->setFocus();
}

void TFzlecAdd::FillGoodsList() {
    // A hidden picker need not be reread when a price level or a line changes, because BdodKClick
    // refreshes it on opening.
    if (!PanKa->isVisible()) return;
    Picker->Refresh();
}

// ---- save -----------------------------------------------------------------------------------

TServiceOrder TFzlecAdd::Gather() const {
    // The one place where the screen becomes a record, used both for saving and for the
    // fingerprint. It changes nothing, so it can be called at any moment.
    TServiceOrder o;
    o.id = DocID;
    o.isNew = OpenMode != "E";
    o.rej = CBr->currentText();
    // A number left as proposed is passed as 0 and a typed one as it stands: with 15 proposed, 15
    // gives 0 and 20 gives 20.
    o.nr = Enr->value() != proposedNr_ ? Enr->value() : 0;
    o.date = DTwy->date();
    o.clientId = ClientID;
    o.alias = Ealias->text().trimmed();
    o.name = Mn->toPlainText();
    o.nip = Enip->text();
    o.postal = Ekp->text();
    o.town = Emi->text();
    o.street = Eul->text();
    o.mail = Eem->text();
    o.phone = Et1->text();
    o.firm = Cop->isChecked();
    o.withDeadline = Cz->isChecked();
    // Read even when the box is not ticked; withDeadline tells whether the date counts. The
    // inspection date works the same way.
    o.deadline = DTt->date();
    o.hours = Ego->text();
    o.inspected = CBprz->isChecked();
    o.inspection = DTprz->date();
    o.priority = CBprio->isChecked();
    o.device = DeviceOnScreen();
    // Filled by position: note, fault, remarks, equipment. Reordering the members of that type
    // would silently swap the texts.
    o.remarks = {M1->toPlainText(), Mo->toPlainText(), Mu->toPlainText(), Mw->toPlainText()};
    o.subjectFlags = ServiceSetting("SS");
    o.seller = Ealiasz->text();
    o.sellerOrder = Ezle->text();
    o.signatory = CBou->currentText();
    o.technician = CBse->currentText();
    o.priceBasis = PriceBasis;
    o.lines = Lines;
    o.registerDevice = DeviceToRegister;
    o.deviceId = DeviceID;
    return o;
}

QString TFzlecAdd::Fingerprint() const {
    // Joins the values of the form into one text for comparison. The separator is a control
    // character that does not occur in ordinary typing, so moving text from one field to the next
    // still shows as a change. A new editable field has to be added here as well as in Gather, or
    // leaving will not ask about it.
    const TServiceOrder o = Gather();
    QStringList parts{o.alias, o.name, o.nip, o.postal, o.town, o.street, o.mail, o.phone, o.hours,
                      trovela::DeviceTags(o.device), RemarksTags(o.remarks), o.seller, o.sellerOrder,
                      o.technician, o.signatory, o.date.toString("yyyyMMdd"),
                      o.withDeadline ? o.deadline.toString("yyyyMMdd") : QString(),
                      o.inspected ? o.inspection.toString("yyyyMMdd") : QString(),
                      QString::number(o.priority) + QString::number(o.firm) + QString::number(o.registerDevice)};
    for (const TServiceLine& l : o.lines)
        parts << l.id + "|" + l.code + "|" + l.name + "|" + QString::number(l.qty) + "|" + QString::number(l.price);
    return parts.join(QChar(0x1f));
}

// Gathers the form anew at each call, so there is no flag to keep up to date in the edit handlers.
bool TFzlecAdd::Dirty() const { return Fingerprint() != saved_; }

// Returns true only when the order has been stored; the printouts depend on that. fromButton
// decides whether the form closes afterwards.
bool TFzlecAdd::BzapClick(bool fromButton) {
    // A client entered without a short name gets the first 50 characters of the full name, before
    // the alias is checked.
    if (Ealias->text().trimmed().isEmpty() && !Mn->toPlainText().trimmed().isEmpty())
        Ealias->setText(Mn->toPlainText().trimmed().left(50));
    const QString refusal = AliasRefusal(Ealias->text().trimmed(), Mn->toPlainText());
    if (!refusal.isEmpty()) {
        ShowNotice(refusal);
        return false;
    }
    const bool isNew = OpenMode != "E";
    // Changing an existing order needs this right; a new one is not held to it here.
    if (!isNew && !HasRight(RightS3)) return false;
    if (isNew) {
        const QDate d = DTwy->date();
        // Checked with the register, number, month and date now on screen. A refusal stops before
        // the save, so nothing is written.
        if (!NumberSequenceCheck(NumberingMember("ZLEC"), CBr->currentText(), Enr->value(), NumberYear,
                                 NumberMonth, DateToStoredText(d), DocID, true))
            return false;
    }
    const TServiceSave s = SaveServiceOrder(Gather());
    if (!s.ok) {
        ShowNotice(s.error);
        return false;
    }
    // From here on the form edits the stored order. Without this a second save, for instance by
    // printing after F12, would try to create the order again.
    OpenMode = "E";
    CBr->setEnabled(false);
    Enr->setEnabled(false);
    LoadedNumber = s.nrR;
    STnrr->setText(s.nrR);
    ClientID = s.clientId;
    // Replaced only when the save reports a device, so the id of one chosen earlier is not lost.
    if (!s.deviceId.isEmpty()) DeviceID = s.deviceId;
    DeviceToRegister = false;
    if (s.brandAdded) CBzma->addItem(SGs->item(0, 1)->text().trimmed());
    // The lines as stored (a copy carries its source's quantity).
    TServiceOrder stored;
    // If the reload fails, the lines on screen stay and the save still counts as done.
    if (LoadServiceOrder(DocID, stored)) {
        Lines = stored.lines;
        ShowLines();
    }
    // Taken after the lines were replaced by the stored ones; taken earlier, the form would seem
    // changed right after saving.
    saved_ = Fingerprint();
    if (fromButton) {
        PanKa->hide();
        PanK->show();
        accept();
    }
    return true;
}

void TFzlecAdd::BkonClick() {
    // Without changes the form closes at once; otherwise any answer but yes keeps it open with its
    // contents.
    if (Dirty() && AskYesNoDefaultNo("Czy wyjść bez zapisu ?") != mrYes) return;
    PanKa->hide();
    PanK->show();
    reject();
}

void TFzlecAdd::PrintAcceptance() {
    // The printout receives just the id, so the order is saved first and the paper agrees with the
    // screen. A refused save prints nothing.
    if (BzapClick(false)) PrintServiceOrderConfirmation(DocID);
}

void TFzlecAdd::PrintAfterRepair() {
    // Saved first for the same reason as the acceptance printout; the form stays open because
    // false is passed.
    if (BzapClick(false)) PrintServiceOrder(DocID);
}

void TFzlecAdd::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_F3:
            // With the picker open F3 goes to its search field, since the client box with its own
            // search button is hidden.
            if (PanKa->isVisible()) return Picker->Esz->setFocus();
            return Bszkli->click();
        case Qt::Key_F4: return Bedykli->click();
        case Qt::Key_F5: return Bdodkli->click();
        case Qt::Key_F6: return BdodPClick();
        case Qt::Key_F7: return BdodKClick();
        case Qt::Key_F11: return PrintAcceptance();
        case Qt::Key_F12: BzapClick(false); return;
        // Sent through BkonClick instead of the default rejection by QDialog, so unsaved changes
        // are asked about.
        case Qt::Key_Escape: return BkonClick();
        // Swallowed on purpose: a line edit passes Enter on to the dialog, and QDialog would press
        // its default button while the user just moves from field to field.
        case Qt::Key_Return:
        case Qt::Key_Enter: return;
        default: QDialog::keyPressEvent(e);
    }
}

}  // namespace trovela
