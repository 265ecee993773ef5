/*
 * Edits one transport order on five tabbed pages, with a summary list beside them whose rows match
 * the pages. Showing the form runs FormShow, which either loads the order named by DocID or
 * prepares a new one with a fresh id and a proposed number. Order() reads the widgets back into
 * one record, and both the summaries and the save work from that record. While code fills the
 * widgets, loading_ silences the handlers that would propose numbers, rebuild the route name or
 * refresh summaries. BzapClick is the one way to save, and printing goes through it first.
 */
#include "service/transport/TFzlecTAdd.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QCursor>
#include <QMenu>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "clients/ClientRecord.h"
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
#include "core/forms/NumberField.h"
#include "dictionaries/TFslowniki.h"
#include "printing/builders/TransportPrints.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/Startup.h"
#include "shell/Tdane.h"
#include "warehouse/StockNumbering.h"

namespace trovela {

namespace {

// Group and caption under which the terms of carriage are stored; the link on the last page and
// the default for a new order read the same group.
const char kTermsGroup[] = "TEKST.ZTUW";
const char kTermsCaption[] = "zlecenie transportowe warunki ustalenia";
// The letters are the link codes tested in the cargo table's click handler: U removes the line,
// the other opens the menu of cells.
const char kCargoLinks[] = "<a href=\"U\">usuń</a>  <a href=\"Z\">zmień</a>";

// With number set, the field accepts numbers and aligns right. Weight and volume are made without
// it, so their texts go into the cargo line just as typed.
QLineEdit* Edit(const QString& name, bool number = false) {
    auto* e = new QLineEdit;
    e->setObjectName(name);
    if (number) {
        MakeNumberField(e, false);
        e->setAlignment(Qt::AlignRight);
    }
    return e;
}

// A date edit cannot show "no date", so it starts on today, and ShowOrder likewise puts today in
// place of an invalid stored date.
QDateEdit* Date(const QString& name) {
    auto* d = new QDateEdit(QDate::currentDate());
    d->setObjectName(name);
    d->setDisplayFormat("dd MMM yyyy");
    d->setCalendarPopup(true);
    return d;
}

QComboBox* Combo(const QString& name, bool editable = false) {
    auto* c = new QComboBox;
    c->setObjectName(name);
    c->setEditable(editable);
    return c;
}

QPushButton* Button(const QString& name, const QString& text) {
    auto* b = new QPushButton(text);
    b->setObjectName(name);
    return b;
}

// Tolerates a null field: the party blocks have different sets of fields, and code that runs over
// all of them reads a missing one as empty.
QString Text(const QLineEdit* e) { return e ? e->text() : QString(); }
void Put(QLineEdit* e, const QString& v) {
    if (e) e->setText(v);
}

// An unreadable text counts as 0. That is why BzapClick checks the amount fields before it lets
// such a value be saved, while the summaries can work with a half-typed one.
double Amount(const QLineEdit* e) { return RoundTo(2, ParseTypedNumber(e->text()).value_or(0)); }

// The summary rows: page labels and pictures.
struct TSummaryRow {
    const char* label;
    int picture;
};
// One entry per page, in page order. The row number indexes this table, the list widget and the
// switch in RefreshSummary alike.
const TSummaryRow kSummary[] = {{"Zleceniodawca", 2},
                                {"Nadawca / Odbiorca", 19},
                                {"Załadunek / Dostawa ", 34},
                                {"Ładunek", 42},
                                {"Zleceniobiorca", 17}};

}  // namespace

// Creates the widgets and connects them; the data arrives later, in FormShow. Many handlers here
// also fire when code sets a value, which is what loading_ and the choice of user-only signals are
// for.
TFzlecTAdd::TFzlecTAdd(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Zlecenie");
    resize(1250, 760);
    auto* body = new QVBoxLayout(this);

    // ---- top bar
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel("<b> Zlecenie transportowe</b>"));
    STnrr = new QLabel;
    STnrr->setObjectName("STnrr");
    STnrr->setAutoFillBackground(true);
    top->addWidget(STnrr, 1);
    top->addWidget(new QLabel("w  Rej."));
    CBr = Combo("CBr");
    top->addWidget(CBr);
    top->addWidget(new QLabel("z Nr."));
    Enr = new QSpinBox;
    Enr->setObjectName("Enr");
    Enr->setRange(1, 99999999);
    top->addWidget(Enr);
    top->addWidget(new QLabel("Dn."));
    DTwy = Date("DTwy");
    top->addWidget(DTwy);
    auto* Bkon = Button("Bkon", "   Zakończ");
    top->addWidget(Bkon);
    body->addLayout(top);
    connect(Bkon, &QPushButton::clicked, this, [this] { reject(); });
    // The activated signal comes only from a choice by the user, so filling the combo does not ask
    // for a number.
    connect(CBr, &QComboBox::activated, this, [this] { NextNumber(); });
    // Only a change of year or month asks for a new number: moving from the 5th to the 20th of one
    // month keeps it, moving to the next month does not.
    connect(DTwy, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (loading_) return;
        if (d.toString("yyyy") != NumberYear || d.toString("MM") != NumberMonth) NextNumber();
    });
    // A number typed by hand only rebuilds the displayed text, using the year and month of the
    // last proposal or loaded order. Without Fkontrol, register ZLR and number 12 give "ZLR/12/"
    // followed by the year.
    connect(Enr, &QSpinBox::valueChanged, this, [this] {
        if (loading_) return;
        const QString nr = QString::number(Enr->value());
        STnrr->setText(Fkontrol ? Fkontrol->FormatDocumentNumber(CBr->currentText(), nr,
                                                                 NumberMonth, NumberYear)
                                : CBr->currentText() + "/" + nr + "/" + NumberYear);
    });

    auto* middle = new QHBoxLayout;
    // ---- order panel and summary
    auto* left = new QGridLayout;
    Ezam = Edit("Ezam");
    DTzam = Date("DTzam");
    Ewa = Edit("Ewa", true);
    CBwal = Combo("CBwal");
    DTkur = Date("DTkur");
    left->addWidget(new QLabel("Nr zamówienia"), 0, 0);
    left->addWidget(Ezam, 0, 1);
    left->addWidget(new QLabel("Z dnia"), 1, 0);
    left->addWidget(DTzam, 1, 1);
    left->addWidget(new QLabel("Wartość"), 2, 0);
    left->addWidget(Ewa, 2, 1);
    left->addWidget(new QLabel("Wal"), 3, 0);
    left->addWidget(CBwal, 3, 1);
    left->addWidget(new QLabel("Kurs z dnia"), 4, 0);
    left->addWidget(DTkur, 4, 1);
    SGL = new QListWidget;
    SGL->setObjectName("SGL");
    SGL->setMaximumWidth(260);
    // Creates the rows up front, since SetSummaryRow fetches them by index and writes to them
    // without checking that they exist.
    for (int i = 0; i < 5; ++i) SGL->addItem(QString());
    left->addWidget(SGL, 5, 0, 1, 2);
    middle->addLayout(left);

    PageC = new QTabWidget;
    PageC->setObjectName("PageC");
    middle->addWidget(PageC, 1);
    body->addLayout(middle, 1);
    // The list and the tabs drive each other. The circle ends because setting a tab that is
    // already current sends no signal, and the other handler compares first.
    connect(SGL, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && row < PageC->count()) PageC->setCurrentIndex(row);
    });
    connect(PageC, &QTabWidget::currentChanged, this, [this](int page) {
        if (SGL->currentRow() != page) SGL->setCurrentRow(page);
    });

    // A party block: its fields in a grid with the three client buttons.
    const auto block = [this](TPartyBlockWidgets& b, const QString& code, const QString& title,
                              const QStringList& fields) -> QGroupBox* {
        // The code names the block everywhere: as the suffix of widget names, in the country link,
        // and in FillPartyBlock to find the summary row. The empty code stands for the sender.
        b.code = code;
        auto* box = new QGroupBox(title);
        auto* g = new QGridLayout(box);
        int row = 0;
        const auto line = [&](const QString& caption, QWidget* w) {
            g->addWidget(new QLabel(caption), row, 0);
            g->addWidget(w, row++, 1);
        };
        b.alias = Edit("Ealias" + code);
        line("Nazwa krótka", b.alias);
        // Fields not asked for are not created, so later code has to test these optional pointers
        // before it uses them.
        if (fields.contains("nip")) {
            b.nip = Edit("Enip" + code);
            line("NIP", b.nip);
        }
        if (fields.contains("nipx")) {
            b.nipx = Edit(code == "l" ? "ENipxzl" : "Enipx" + code);
            b.nipx->setMaxLength(2);
            b.nipx->setToolTip("Prefiks kraju wymagany przy fakturze Eksportowej");
            line("Prefiks", b.nipx);
        }
        b.name = new QPlainTextEdit;
        b.name->setObjectName("Mn" + code);
        b.name->setMaximumHeight(44);
        line("Nazwa pełna", b.name);
        b.postal = Edit("Ekp" + code);
        line("Kod", b.postal);
        b.city = Edit("Emi" + code);
        line("Miejsc", b.city);
        b.street = Edit("Eul" + code);
        line("Ulica i nr", b.street);
        if (fields.contains("country")) {
            b.country = Combo("CBkraj" + code, true);
            auto* kr = new TLinkLabel;
            kr->setObjectName("HLkraj" + code);
            // The link code tells AddDictionaryEntry which block's list to fill: block "z" sends
            // KRZ, and the sender, with its empty code, plain KR.
            const QString link = code == "" ? "KR" : "KR" + code.toUpper();
            kr->setText(HtmlLink(link, "Kraj"));
            connect(kr, &TLinkLabel::LinkClicked, this,
                    [this, link](const QString&) { AddDictionaryEntry(link); });
            g->addWidget(kr, row, 0);
            g->addWidget(b.country, row++, 1);
        }
        if (fields.contains("phone")) {
            b.phone = Edit("Et1" + code);
            line("Telefon", b.phone);
        }
        if (fields.contains("mail")) {
            b.mail = Edit("Eem" + code);
            line("e-Mail", b.mail);
        }
        if (fields.contains("hour")) {
            b.hour = Edit("Ego" + code);
            line("Godz.", b.hour);
        }
        auto* buttons = new QHBoxLayout;
        auto* f3 = Button("Bszkli" + code, "F3 - Szukaj");
        auto* f4 = Button("Bedykli" + code, "F4 - Edytuj");
        auto* f5 = Button("Bdodkli" + code, "F5 - Nowy");
        buttons->addWidget(f3);
        buttons->addWidget(f4);
        buttons->addWidget(f5);
        g->addLayout(buttons, row, 0, 1, 2);
        // The handlers keep this pointer for the life of the form, so the block must be a member
        // that stays in place, never a local or an element of a growing list.
        TPartyBlockWidgets* pb = &b;
        connect(f3, &QPushButton::clicked, this, [this, pb] { PickClient(*pb); });
        connect(f4, &QPushButton::clicked, this, [this, pb] { EditClient(*pb, false); });
        connect(f5, &QPushButton::clicked, this, [this, pb] { EditClient(*pb, true); });
        // The signal comes on Enter and again when the field loses focus. Comparing with the last
        // alias avoids a second query, and keeps address fields corrected by hand from being
        // overwritten when the user merely passes through the alias.
        connect(b.alias, &QLineEdit::editingFinished, this, [this, pb] {
            if (pb->alias->text() != pb->lastAlias) {
                pb->lastAlias = pb->alias->text();
                LookupClient("A", *pb, pb->alias->text());
            }
        });
        AttachAutoComplete(b.alias, &TFkontrol::SLal);
        return box;
    };

    // ---- page " Zleceniodawca "
    auto* p0 = new QWidget;
    auto* l0 = new QVBoxLayout(p0);
    l0->addWidget(block(Bl, "l",
                        "Zleceniodawca ( do zafakturowania )",
                        {"nip", "nipx"}));
    l0->addStretch();
    PageC->addTab(p0, " Zleceniodawca ");
    // Replaces three of the names that block() has just given; the widgets and their connections
    // stay the same.
    Bl.alias->setObjectName("Ealiaszl");
    Bl.nip->setObjectName("Enipzl");
    Bl.name->setObjectName("Mnzl");

    // ---- page "Nadawca, Odbiorca "
    auto* p1 = new QWidget;
    auto* l1 = new QHBoxLayout(p1);
    auto* sender = block(Bs, "", "Nadawca", {"nip", "nipx", "country", "phone", "mail"});
    CBcmr1 = new QCheckBox("Pokazać na CMR (poz.1 i 2)");
    CBcmr1->setObjectName("CBcmr1");
    // Row 20 lies well below the rows a block fills itself, eleven at most with the buttons, and
    // empty grid rows in between take no height. A block that grew past row 20 would collide with
    // it.
    static_cast<QGridLayout*>(sender->layout())->addWidget(CBcmr1, 20, 0, 1, 2);
    l1->addWidget(sender);
    l1->addWidget(block(Bo, "o", "Odbiorca", {"nip", "country", "phone", "mail"}));
    PageC->addTab(p1, "Nadawca, Odbiorca ");
    // Reacts to typing only, so loading an order starts no search. From the fifth character on,
    // each edit looks the code up; a city that is found replaces the current one and moves the
    // focus to the street, while no match leaves both alone.
    connect(Bs.postal, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t.size() > 4 && dane) {
            BusyCursor busy;
            const QString city = dane->LookupPostalCodeCity(t);
            if (!city.isEmpty()) {
                Bs.city->setText(city);
                Bs.street->setFocus();
            }
        }
    });

    // ---- page "Załadunek Dostawa (trasa)"
    auto* p2 = new QWidget;
    auto* l2 = new QGridLayout(p2);
    auto* load = block(Bz, "z", "Miejsce i data  Załadunku", {"country", "hour"});
    DTz = Date("DTz");
    static_cast<QGridLayout*>(load->layout())->addWidget(DTz, 20, 0, 1, 2);
    auto* del = block(Bd, "d", "Miejsce i data  Dostawy", {"country", "hour"});
    DTd = Date("DTd");
    static_cast<QGridLayout*>(del->layout())->addWidget(DTd, 20, 0, 1, 2);
    l2->addWidget(load, 0, 0);
    l2->addWidget(del, 0, 1);
    l2->addWidget(new QLabel("Nazwa trasy"), 1, 0);
    Etr = Edit("Etr");
    l2->addWidget(Etr, 2, 0, 1, 2);
    PageC->addTab(p2, "Załadunek Dostawa (trasa)");
    // These signals fire for values set by code too, so picking a client for the loading or
    // delivery place renames the route. A name typed by hand is replaced by the next change of
    // city or country.
    for (QLineEdit* e : {Bz.city, Bd.city})
        connect(e, &QLineEdit::textChanged, this, [this] { BuildRouteName(); });
    for (QComboBox* c : {Bz.country, Bd.country})
        connect(c, &QComboBox::currentTextChanged, this, [this] { BuildRouteName(); });
    for (QDateEdit* d : {DTz, DTd})
        connect(d, &QDateEdit::dateChanged, this, [this, d] {
            // The focus test limits this to dates changed in the field itself; dates set by code
            // are covered by the refresh of whoever sets them.
            if (!loading_ && d->hasFocus()) RefreshSummary(2, false);
        });

    // ---- page " Ładunek "
    auto* p3 = new QWidget;
    auto* l3 = new QGridLayout(p3);
    l3->addWidget(new QLabel("<b>Szczegóły ładunku (6-15)</b>"), 0, 0, 1, 6);
    SGr = new TLinkTable;
    // The column positions match the order in which Cargo() reads the cells and BdodLClick writes
    // them; the last column holds the links and is not part of the cargo data.
    SGr->setObjectName("SGr");
    SGr->SetColumns({{"Ładunek Cechy / numer", 220},
                     {"Ilość szt.", 70},
                     {"Waga br. (kg)", 90},
                     {"Objętość (m3)", 90},
                     {"Nadwozie", 110},
                     {"Opakow.", 70},
                     {"AKCJA", 110, true}});
    SGr->setMaximumHeight(110);
    l3->addWidget(SGr, 1, 0, 1, 6);
    Ela = Edit("Ela");
    Ei = new QSpinBox;
    Ei->setObjectName("Ei");
    Ei->setRange(1, 99999999);
    Ew = Edit("Ew");
    Eo = Edit("Eo");
    CBna = Combo("CBna");
    CBopak = Combo("CBopak", true);
    BdodL = Button("BdodL", "Dodaj");
    l3->addWidget(new QLabel("Ładunek ( Cechy / numer )"), 2, 0);
    l3->addWidget(Ela, 2, 1, 1, 5);
    l3->addWidget(new QLabel("Ilość sztuk"), 3, 0);
    l3->addWidget(Ei, 3, 1);
    l3->addWidget(new QLabel("Waga br. (kg)"), 3, 2);
    l3->addWidget(Ew, 3, 3);
    l3->addWidget(new QLabel("Objętość (m3)"), 3, 4);
    l3->addWidget(Eo, 3, 5);
    auto* hlna = new TLinkLabel;
    hlna->setObjectName("HLna");
    hlna->setText(HtmlLink("NA", "Rodzaj Nadwozia"));
    l3->addWidget(hlna, 4, 0);
    l3->addWidget(CBna, 4, 1);
    auto* hlop = new TLinkLabel;
    hlop->setObjectName("HLopak");
    hlop->setText(HtmlLink("OPAK", "Opakowanie"));
    l3->addWidget(hlop, 4, 2);
    l3->addWidget(CBopak, 4, 3);
    l3->addWidget(BdodL, 4, 5);
    CBau = Combo("CBau");
    CBki = Combo("CBki");
    auto* hlau = new TLinkLabel;
    hlau->setObjectName("HLau");
    hlau->setText(HtmlLink("AU", "Auto"));
    auto* hlki = new TLinkLabel;
    hlki->setObjectName("HLki");
    hlki->setText(HtmlLink("KI", "Kierowca"));
    l3->addWidget(hlau, 5, 0);
    l3->addWidget(CBau, 5, 1);
    l3->addWidget(hlki, 5, 2);
    l3->addWidget(CBki, 5, 3);
    l3->addWidget(new QLabel("13. Instrukcje nadawcy"), 6, 0, 1, 6);
    Minstr = new QPlainTextEdit;
    Minstr->setObjectName("Minstr");
    l3->addWidget(Minstr, 7, 0, 1, 6);
    PageC->addTab(p3, " Ładunek ");
    // The link codes are passed straight on, and AddDictionaryEntry chooses the dictionary and the
    // combo from them.
    for (TLinkLabel* l : {hlna, hlop, hlau, hlki})
        connect(l, &TLinkLabel::LinkClicked, this,
                [this](const QString& code) { AddDictionaryEntry(code); });
    connect(BdodL, &QPushButton::clicked, this, [this] { BdodLClick(); });
    connect(SGr, &TLinkTable::LinkClicked, this, [this](const QString& code, int row) {
        if (code == "U") return RemoveCargoLine(row);
        // Remembers which row the menu was opened for. The menu can live on the stack because
        // exec() returns only after it has closed.
        EditedCargoRow = row;
        QMenu menu;
        // The second value is the table column and also the index of the caption in
        // ChangeCargoCell. Packaging, column 5, is not offered.
        for (const auto& [caption, column] :
             {std::pair{"Ładunek Cechy / numer", 0}, std::pair{"Ilość", 1},
              std::pair{"Waga br. (kg)", 2}, std::pair{"Objętość", 3}, std::pair{"Nadwozie", 4}}) {
            const int c = column;
            menu.addAction(caption, this, [this, row, c] { ChangeCargoCell(row, c); });
        }
        menu.exec(QCursor::pos());
    });
    for (QComboBox* c : {CBau, CBki})
        connect(c, &QComboBox::currentTextChanged, this, [this] {
            if (!loading_) RefreshSummary(3);
        });

    // ---- page "Zleceniobiorca i Warunki Spedycji"
    auto* p4 = new QWidget;
    auto* l4 = new QGridLayout(p4);
    auto* hlnot = new TLinkLabel;
    hlnot->setObjectName("HLnot");
    hlnot->setText("Warunki spedycji, ustalenia  " + HtmlLink("R", "wczytaj") + "  " +
                   HtmlLink("W", "zapisz na stałe"));
    l4->addWidget(hlnot, 0, 0, 1, 2);
    Mu = new QPlainTextEdit;
    Mu->setObjectName("Mu");
    l4->addWidget(Mu, 1, 0, 1, 2);
    Rwl = new QRadioButton("Zlecenie realizowane samemu");
    Rwl->setObjectName("Rwl");
    Rob = new QRadioButton("Zlecenie obce ( zewnętrzny przewoźnik )");
    Rob->setObjectName("Rob");
    Rwl->setChecked(true);
    l4->addWidget(Rwl, 2, 0);
    l4->addWidget(Rob, 2, 1);
    auto* val = new QHBoxLayout;
    val->addWidget(new QLabel("Wartość zlec."));
    Ewazl = Edit("Ewazl", true);
    val->addWidget(Ewazl);
    CBwalz = Combo("CBwalz");
    val->addWidget(CBwalz);
    l4->addLayout(val, 3, 0, 1, 2);
    auto* carrier = block(Bp, "p", "Zleceniobiorca ( zewnętrzny przewoźnik )", {"phone"});
    CBcmr17 = new QCheckBox("Pokazać na CMR (poz.17)");
    CBcmr17->setObjectName("CBcmr17");
    static_cast<QGridLayout*>(carrier->layout())->addWidget(CBcmr17, 20, 0, 1, 2);
    auto* Bwlas = Button("Bwlas", "Wypełnij własnymi danymi");
    static_cast<QGridLayout*>(carrier->layout())->addWidget(Bwlas, 21, 0, 1, 2);
    l4->addWidget(carrier, 4, 0, 1, 2);
    PageC->addTab(p4, "Zleceniobiorca i Warunki Spedycji");
    connect(Bwlas, &QPushButton::clicked, this, [this] { BwlasClick(); });
    // Reading replaces the terms with the chosen stored text, and an empty choice leaves them
    // untouched. Storing keeps the current text under the same group.
    connect(hlnot, &TLinkLabel::LinkClicked, this, [this](const QString& code) {
        if (!Fkontrol) return;
        if (code == "R") {
            if (auto t = Fkontrol->ChooseStoredText(kTermsGroup, kTermsCaption))
                Mu->setPlainText(*t);
        } else if (code == "W") {
            Fkontrol->SaveStoredText(kTermsGroup, Mu->toPlainText(), kTermsCaption);
        }
    });
    // Choosing one button unchecks the other, so the summary sees the switch whichever of the two
    // was clicked.
    for (QRadioButton* r : {Rwl, Rob})
        connect(r, &QRadioButton::toggled, this, [this] {
            if (!loading_) RefreshSummary(4);
        });
    connect(Ewazl, &QLineEdit::textChanged, this, [this] {
        if (!loading_) RefreshSummary(4);
    });

    // ---- bottom bar
    auto* bottom = new QHBoxLayout;
    auto* hlou = new TLinkLabel;
    hlou->setObjectName("HLslo");
    hlou->setText("Wystawił (a) " + HtmlLink("OU", "dodaj"));
    bottom->addWidget(hlou);
    CBou = Combo("CBou", true);
    bottom->addWidget(CBou);
    bottom->addWidget(new QLabel("Uwagi\nwewn."));
    M1 = new QPlainTextEdit;
    M1->setObjectName("M1");
    M1->setMaximumHeight(44);
    bottom->addWidget(M1, 1);
    Bzap = Button("Bzap", "F12 - Zapisz");
    Bdru = Button("Bdru", "F11 - Drukuj CMR");
    BzlecTr = Button("BzlecTr", "F10 - Drukuj Zlec.");
    bottom->addWidget(Bzap);
    bottom->addWidget(Bdru);
    bottom->addWidget(BzlecTr);
    body->addLayout(bottom);
    connect(hlou, &TLinkLabel::LinkClicked, this, [this] { AddDictionaryEntry("OU"); });
    // The true closes the form after a good save; the print buttons save through the same method
    // but keep the form open.
    connect(Bzap, &QPushButton::clicked, this, [this] { BzapClick(true); });
    connect(Bdru, &QPushButton::clicked, this, [this] { BdruClick(); });
    connect(BzlecTr, &QPushButton::clicked, this, [this] { BzlecTrClick(); });

    // Enter moves through the address fields.
    connect(Bs.postal, &QLineEdit::returnPressed, Bs.city, [this] { Bs.city->setFocus(); });
    for (TPartyBlockWidgets* b : Blocks()) {
        for (QLineEdit* e : {b->city, b->hour})
            if (e) connect(e, &QLineEdit::returnPressed, this, [this] { Bs.street->setFocus(); });
        connect(b->street, &QLineEdit::returnPressed, this, [this] { Bs.mail->setFocus(); });
    }
}

TFzlecTAdd::~TFzlecTAdd() = default;

// The one list of party blocks used for clearing and for filling the countries. A new block has to
// be added here, or it keeps the data of the order shown before.
QList<TPartyBlockWidgets*> TFzlecTAdd::Blocks() { return {&Bs, &Bl, &Bo, &Bz, &Bd, &Bp}; }

// Filling happens on show rather than in the constructor, because the caller sets OpenMode and
// DocID between the two.
void TFzlecTAdd::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    FormShow();
}

// Puts the firm's own data into the carrier block. FormShow uses it as the starting state; for an
// existing order ShowOrder then overwrites the block with the stored carrier.
void TFzlecTAdd::SetSeller(bool phones2) {
    const TFirmRecord& f = CurrentFirmRecord;
    Bp.alias->setText(f.NS);
    Bp.name->setPlainText(f.Nazw + f.Nazw2);
    Bp.postal->setText(f.KodP);
    Bp.city->setText(f.Mias);
    Bp.street->setText(f.Ulic);
    if (phones2) Bp.phone->setText(f.T1 + " " + f.T2);
}

// Also forgets the last alias of each block. Otherwise typing the same alias as in the previous
// order would look unchanged and fetch no client.
void TFzlecTAdd::ClearBlocks() {
    for (TPartyBlockWidgets* b : Blocks()) {
        for (QLineEdit* e : {b->alias, b->nip, b->nipx, b->postal, b->city, b->street, b->phone,
                             b->mail, b->hour})
            if (e) e->clear();
        b->name->clear();
        if (b->country) b->country->setCurrentIndex(-1);
        b->lastAlias.clear();
    }
}

// Resets everything the previous use may have left, then takes one of two paths: loading the order
// for mode "E", or setting defaults for any other mode. The lists are filled before any value is
// chosen in them, since a choice needs its entry to be there.
void TFzlecTAdd::FormShow() {
    loading_ = true;
    PageC->setCurrentIndex(1);
    if (dane) {
        dane->FillDictionaryCombo(CBou, "OU");
        dane->FillDictionaryCombo(CBwal, "SW");
        dane->FillDictionaryCombo(CBwalz, "SW");
        dane->FillDictionaryCombo(CBau, "AU", QString(), true);
        dane->FillDictionaryCombo(CBki, "KI", QString(), true);
        dane->FillDictionaryCombo(CBna, "NA", QString(), true);
        for (TPartyBlockWidgets* b : Blocks())
            if (b->country) dane->FillDictionaryCombo(b->country, "KR", QString(), true);
        dane->FillRegisterCombo(CBr, "ZLT");
    }
    // Without a register the number could not be built, so one entry is put in when the dictionary
    // gives none.
    if (CBr->count() == 0) CBr->addItem("ZLR");
    if (CBopak->count() == 0) CBopak->addItems({"", "20", "40"});
    ClearBlocks();
    Ela->clear();
    Ei->setValue(1);
    Ew->setText("0");
    Eo->setText("0");
    CBna->setCurrentIndex(-1);
    CBopak->setCurrentIndex(0);
    if (OpenMode == "E") {
        SetSeller(false);
        const std::optional<TTransportOrder> o = LoadTransportOrder(DocID);
        // Cleared before the check so that a failed load does not leave the form with its handlers
        // switched off; it is set again around ShowOrder.
        loading_ = false;
        if (!o) return ShowNotice(LastExecError.isEmpty() ? QString("Nie znaleziono zlecenia")
                                                          : LastExecError);
        loading_ = true;
        ShowOrder(*o);
        loading_ = false;
        return;
    }
    const QDate today = QDate::currentDate();
    Ezam->clear();
    // Setting the order date would call NextNumber through its handler if loading_ were not set;
    // the number is asked for once, further down.
    for (QDateEdit* d : {DTzam, DTkur, DTz, DTd, DTwy}) d->setDate(today);
    Ewa->setText("0");
    Ewazl->setText("0");
    CBcmr1->setChecked(true);
    CBcmr17->setChecked(false);
    CBau->setCurrentIndex(-1);
    CBki->setCurrentIndex(-1);
    for (QPlainTextEdit* m : {Minstr, M1, Mu}) m->clear();
    Etr->clear();
    SenderID.clear();
    // A new order gets its id before it is saved, so the number check, the save and the printouts
    // all refer to the same record.
    DocID = NewRecordId("Z");
    STnrr->clear();
    Rwl->setChecked(true);
    SetSeller(true);
    // An empty list still leaves one blank row in the table, which BdodLClick expects.
    SetCargo({});
    // The default terms.
    TDataSet ds;
    // Takes the first entry by ID in the terms group that is marked "T" and not cancelled. If the
    // query fails or finds none, the terms stay empty.
    if (OpenQuery(ds, "SELECT Nazw4 FROM " + Tab("defs") +
                          " WHERE Pole = ? AND Anul <> 'T' AND Nazw = 'T' ORDER BY ID",
                  {QString(kTermsGroup)}) &&
        !ds.Eof())
        Mu->setPlainText(ds.Str("Nazw4"));
    loading_ = false;
    // Must come after loading_ is cleared, as NextNumber returns at once while it is set.
    NextNumber();
    for (int r = 0; r < 5; ++r) RefreshSummary(r);
    // Overwrites three of the summaries just made, because the sender, route and cargo of a new
    // order are still blank. Rows 0 and 4 keep their generated text.
    for (int r : {1, 2, 3}) SetSummaryRow(r, "nie zapisany");
}

// Copies a loaded order into the widgets. The caller keeps loading_ set meanwhile; otherwise
// setting the date could propose a new number and setting the cities would replace the stored
// route name.
void TFzlecTAdd::ShowOrder(const TTransportOrder& o) {
    SetComboText(CBr, o.rej);
    // The spin box starts at 1, so a stored 0 is shown as 1; the label beside it still shows the
    // order's number text as stored.
    Enr->setValue(std::max(1, o.nr));
    DTwy->setDate(o.date.isValid() ? o.date : QDate::currentDate());
    // Kept as the reference for later date changes: the date handler compares against these two to
    // decide whether another number is due.
    NumberYear = DTwy->date().toString("yyyy");
    NumberMonth = DTwy->date().toString("MM");
    STnrr->setText(o.nrR);
    QPalette pal = STnrr->palette();
    // Green marks state 2 and red states 3 and 4. Any other state takes the form's own background,
    // which also removes the colour left by an order shown earlier.
    pal.setColor(QPalette::Window, o.status == "2"                      ? QColor(Qt::green)
                                   : (o.status == "3" || o.status == "4") ? QColor(Qt::red)
                                                                          : palette().color(QPalette::Window));
    STnrr->setPalette(pal);
    Ezam->setText(o.clientOrderNo);
    const auto date = [](QDateEdit* d, const QDate& v) {
        d->setDate(v.isValid() ? v : QDate::currentDate());
    };
    date(DTzam, o.clientOrderDate);
    date(DTkur, o.rateDate);
    date(DTz, o.loadDate);
    date(DTd, o.deliveryDate);
    Ewa->setText(FormatFixedDisplay(o.value));
    SetComboText(CBwal, o.currency);
    Ewazl->setText(FormatFixedDisplay(o.carrierValue));
    SetComboText(CBwalz, o.carrierCurrency);
    SetComboText(CBau, o.vehicle);
    SetComboText(CBki, o.driver);
    M1->setPlainText(o.notes);
    Mu->setPlainText(o.terms);
    SetComboText(CBou, o.issuer);
    SenderID = o.senderId;
    const auto show = [](TPartyBlockWidgets& b, const TTransportParty& p) {
        Put(b.alias, p.alias);
        Put(b.nip, p.nip);
        Put(b.nipx, p.nipx);
        b.name->setPlainText(p.name);
        Put(b.postal, p.postal);
        Put(b.city, p.city);
        Put(b.street, p.street);
        Put(b.phone, p.phone);
        Put(b.mail, p.mail);
        Put(b.hour, p.hour);
        if (b.country) SetComboText(b.country, p.country);
        // Marks the alias as already looked up, so that leaving the field does not replace the
        // address saved with the order by the client's present one.
        b.lastAlias = p.alias;
    };
    show(Bs, o.sender);
    show(Bl, o.client);
    show(Bo, o.recipient);
    show(Bz, o.loading);
    show(Bd, o.delivery);
    show(Bp, o.carrier);
    Etr->setText(o.route);
    (o.outside ? Rob : Rwl)->setChecked(true);
    CBcmr1->setChecked(o.cmr1);
    CBcmr17->setChecked(o.cmr17);
    Minstr->setPlainText(o.instructions);
    // No widget shows this value. It is held only so that Order() can return it and a save does
    // not lose it.
    uwp_ = o.uwp;
    SetCargo(o.cargo);
    for (int r = 0; r < 5; ++r) RefreshSummary(r);
}

// Rebuilds the table from the given lines. At least one row always remains, as adding a line looks
// at row 0; a blank row gets no links.
void TFzlecTAdd::SetCargo(const QList<TCargoLine>& lines) {
    SGr->ClearRows();
    for (const TCargoLine& l : lines)
        SGr->AddRow({l.description, l.quantity, l.weight, l.volume, l.body, l.packaging,
                     kCargoLinks});
    if (SGr->rowCount() == 0) SGr->AddRow({});
}

// Skips rows without a description, so blank rows and rows emptied by RemoveCargoLine never reach
// the order. The result holds at most MaxCargoLines lines.
QList<TCargoLine> TFzlecTAdd::Cargo() const {
    QList<TCargoLine> out;
    for (int r = 0; r < SGr->rowCount() && out.size() < MaxCargoLines; ++r) {
        TCargoLine l{SGr->Cell(r, 0), SGr->Cell(r, 1), SGr->Cell(r, 2),
                     SGr->Cell(r, 3), SGr->Cell(r, 4), SGr->Cell(r, 5)};
        if (!l.description.isEmpty()) out << l;
    }
    return out;
}

// Takes a snapshot of the form without checking it or changing it, so it can serve the summaries
// in the middle of an edit. Optional party fields that do not exist come back empty.
TTransportOrder TFzlecTAdd::Order() const {
    TTransportOrder o;
    o.id = DocID;
    o.rej = CBr->currentText();
    o.nr = Enr->value();
    o.date = DTwy->date();
    o.clientOrderNo = Ezam->text();
    o.clientOrderDate = DTzam->date();
    o.value = Amount(Ewa);
    o.currency = CBwal->currentText();
    o.rateDate = DTkur->date();
    o.carrierValue = Amount(Ewazl);
    o.carrierCurrency = CBwalz->currentText();
    o.vehicle = CBau->currentText();
    o.driver = CBki->currentText();
    o.route = Etr->text();
    o.loadDate = DTz->date();
    o.deliveryDate = DTd->date();
    o.notes = M1->toPlainText();
    o.terms = Mu->toPlainText();
    o.issuer = CBou->currentText();
    o.senderId = SenderID;
    const auto party = [](const TPartyBlockWidgets& b) {
        return TTransportParty{Text(b.alias),  b.name->toPlainText(), Text(b.nip),
                               Text(b.nipx),   Text(b.postal),        Text(b.city),
                               Text(b.street), Text(b.mail),          Text(b.phone),
                               b.country ? b.country->currentText() : QString(),
                               Text(b.hour)};
    };
    o.sender = party(Bs);
    o.client = party(Bl);
    o.recipient = party(Bo);
    o.loading = party(Bz);
    o.delivery = party(Bd);
    o.carrier = party(Bp);
    o.outside = Rob->isChecked();
    o.cargo = Cargo();
    // Handed back unchanged from the loaded order.
    o.uwp = uwp_;
    o.instructions = Minstr->toPlainText();
    o.cmr1 = CBcmr1->isChecked();
    o.cmr17 = CBcmr17->isChecked();
    return o;
}

// Asks for the next number of the chosen register and date. A returned 0 means there is none, and
// the number shown stays as it is.
void TFzlecTAdd::NextNumber() {
    if (loading_ || !CBr->isEnabled()) return;
    const TTransportNumber n = NextTransportNumber(CBr->currentText(), DTwy->date());
    if (n.nr == 0) return;
    NumberYear = n.year;
    NumberMonth = n.month;
    // Remembered so that the save can tell a proposed number from one the user typed.
    proposedNr_ = n.nr;
    // Keeps the number field's handler quiet, because the label gets its finished text from the
    // same answer just below.
    loading_ = true;
    Enr->setValue(n.nr);
    loading_ = false;
    STnrr->setText(n.nrR);
}

// Returns true only once the order is stored; the print methods depend on that. A refused check or
// a failed save leaves the form open with its contents.
bool TFzlecTAdd::BzapClick(bool fromButton) {
    // A value that is no number would be written as 0.
    if (!CheckNumberFields({Ewa, Ewazl})) return false;
    const bool isNew = OpenMode != "E";
    // A proposed number is proposed again: another station may have saved an order since.
    if (isNew && Enr->value() == proposedNr_) NextNumber();
    // Read only after the number may have been renewed above, so the record carries the number now
    // shown.
    TTransportOrder o = Order();
    if (isNew) {
        // Checked with the number still in place; it is blanked for automatic numbering only
        // afterwards. If 17 was proposed and left alone, 0 goes to the save, while a typed 25 is
        // sent as 25.
        if (!TransportNumberCheck(o.rej, o.nr, o.date, o.id)) return false;
        // A number left as proposed takes the next free one at the save.
        if (o.nr == proposedNr_) o.nr = 0;
    }
    const TTransportSaveResult r = SaveTransportOrder(o, isNew);
    if (!r.ok) {
        ShowNotice(r.error);
        return false;
    }
    // The save returns the sender's id, which is kept so that another save from the open form
    // refers to the same client.
    SenderID = r.senderId;
    if (isNew) {
        loading_ = true;
        // The number actually given can differ from the one proposed, so the form takes it over
        // before anything is printed or saved again.
        Enr->setValue(r.nr);
        loading_ = false;
        STnrr->setText(r.nrR);
    }
    // From here on the order exists: pressing F12 or printing again in the same form updates it
    // instead of adding a second one.
    OpenMode = "E";
    if (fromButton) accept();
    return true;
}

void TFzlecTAdd::BdruClick() {
    // Only the id is passed to the printout, so unsaved changes have to be stored first; a failed
    // save prints nothing.
    if (BzapClick(false)) PrintCmrConsignmentNote(DocID);
}

void TFzlecTAdd::BzlecTrClick() {
    if (BzapClick(false)) PrintTransportOrder(DocID);
}

// F3 to F5 act on the sender, whichever page is open. F12 saves and stays in the form, unlike the
// button with the same caption, which closes it. Other keys go to QDialog, which for example
// closes the form on Escape.
void TFzlecTAdd::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_F3: return PickClient(Bs);
    case Qt::Key_F4: return EditClient(Bs, false);
    case Qt::Key_F5: return EditClient(Bs, true);
    case Qt::Key_F10: return BzlecTrClick();
    case Qt::Key_F11: return BdruClick();
    case Qt::Key_F12: BzapClick(false); return;
    default: QDialog::keyPressEvent(e);
    }
}

// Searches by ID for kind "ID" and by alias for any other kind, leaving out cancelled clients;
// where several share an alias, the lowest ID wins. If nothing is found the block stays as typed,
// so a party that is not in the client list can still be entered.
void TFzlecTAdd::LookupClient(const QString& kind, TPartyBlockWidgets& b, const QString& value) {
    if (value.isEmpty()) return;
    TDataSet ds;
    if (!OpenQuery(ds,
                   "SELECT * FROM " + Tab("klienci") +
                       (kind == "ID" ? " WHERE ID = ?" : " WHERE Alias = ?") +
                       " AND Anul <> 'T' ORDER BY ID",
                   {value}) ||
        ds.Eof())
        return;
    FillPartyBlock(b, ds);
}

void TFzlecTAdd::FillPartyBlock(TPartyBlockWidgets& b, const TDataSet& ds) {
    // The empty code is the sender's, the one party whose client id the order keeps in SenderID.
    if (b.code.isEmpty()) SenderID = ds.Str("ID");
    b.alias->setText(ds.Str("Alias"));
    // Set together with the alias, so leaving the field afterwards does not search for the same
    // client again.
    b.lastAlias = ds.Str("Alias");
    b.name->setPlainText(ds.Str("Nazw"));
    if (b.nip) b.nip->setText(ds.Str("NIP"));
    if (b.nipx) b.nipx->setText(ds.Str("NIPx"));
    b.postal->setText(ds.Str("KodP"));
    b.city->setText(ds.Str("Mias"));
    b.street->setText(ds.Str("Ulic"));
    if (b.mail && b.code != "p") b.mail->setText(ds.Str("Mail"));
    if (b.phone) b.phone->setText(ds.Str("T1"));
    if (b.country) SetComboText(b.country, ds.Str("Kraj"));
    // Maps a block to its summary row: sender and recipient share row 1, loading and delivery row
    // 2. Row 3 is the cargo and has no party.
    const QMap<QString, int> rows{{"l", 0}, {"", 1}, {"o", 1}, {"z", 2}, {"d", 2}, {"p", 4}};
    RefreshSummary(rows.value(b.code));
}

// The picker leaves its choice in the global ChosenClientID. Both the accepted result and a
// non-empty id are required, since the global can still hold an earlier choice when the picker is
// cancelled.
void TFzlecTAdd::PickClient(TPartyBlockWidgets& b) {
    QDialog* f = EnsureForm("TFKliNW");
    if (!f) return ShowNotice(NotAvailableText("VKLIN"));
    if (ShowModal(f) != QDialog::Accepted || ChosenClientID.isEmpty()) return;
    if (b.code.isEmpty()) SenderID = ChosenClientID;
    LookupClient("ID", b, ChosenClientID);
}

// Serves both editing and adding. Editing needs an alias, because that is how the client form is
// told whom to open.
void TFzlecTAdd::EditClient(TPartyBlockWidgets& b, bool isNew) {
    if (!isNew && b.alias->text().isEmpty()) return ShowNotice("Nie wybrano klienta");
    QDialog* f = EnsureForm("TFKontrahAdd");
    if (!f) return ShowNotice(NotAvailableText("NKLI"));
    SetField(f, "OpenMode", isNew ? "N" : "E");
    SetField(f, "ClientAlias", isNew ? QString() : b.alias->text());
    // Emptied before opening so that the id read afterwards comes from this use of the form.
    SetField(f, "ClientID", QString());
    // Fetched by id rather than by alias, as the alias itself may have been changed or newly typed
    // in the client form.
    if (ShowModal(f) == QDialog::Accepted)
        LookupClient("ID", b, VariantToStr(Field(f, "ClientID")));
}

// Lets the user add a dictionary entry, then refills the matching combo and selects the new entry.
// The code decides both the dictionary and the combo.
void TFzlecTAdd::AddDictionaryEntry(const QString& code) {
    TFslowniki* s = EnsureForm<TFslowniki>();
    if (!s) return ShowNotice(NotAvailableText("SLO"));
    QString out;
    QComboBox* combo = nullptr;
    QString kind;
    if (code == "OU") {
        s->AddSignatory(out);
        combo = CBou;
        kind = "OU";
    } else if (code.startsWith("KR")) {
        s->AddCountry(out);
        kind = "KR";
        // Plain KR, and any country code not listed here, belongs to the sender's block.
        combo = code == "KRO" ? Bo.country : code == "KRZ" ? Bz.country
                : code == "KRD" ? Bd.country : Bs.country;
    } else if (code == "AU") {
        s->AddVehicleRegNo(out);
        combo = CBau;
        kind = "AU";
    } else if (code == "KI") {
        s->AddDriver(out);
        combo = CBki;
        kind = "KI";
    } else {  // NA and OPAK: the body types
        s->AddBodyType(out);
        combo = CBna;
        kind = "NA";
    }
    if (!dane) return;
    // Saved because refilling the combo loses the selection; it is chosen again when the user
    // added nothing.
    const QString before = combo->currentText();
    dane->FillDictionaryCombo(combo, kind, QString(), kind != "OU");
    SetComboText(combo, out.isEmpty() ? before : out);
    // The other blocks offer the new country too, but only those with no country yet are refilled,
    // so a choice already made is not disturbed.
    if (kind == "KR")
        for (TPartyBlockWidgets* b : Blocks())
            if (b->country && b->country != combo && b->country->currentText().isEmpty())
                dane->FillDictionaryCombo(b->country, "KR", QString(), true);
}

// Moves the entry fields into the first free row of the table and resets them for the next line.
void TFzlecTAdd::BdodLClick() {
    const QList<TCargoLine> lines = Cargo();
    if (lines.size() >= MaxCargoLines) return ShowNotice("Obecnie można dodać tylko 2 ładunki");
    if (Ela->text().isEmpty()) return ShowNotice("Brak Nazwy ładunku");
    // Filled rows always come first, so a filled row 0 means that row 1 is the free one; the limit
    // above has already ruled out a full table.
    const int row = SGr->Cell(0, 0).isEmpty() ? 0 : 1;
    // The second row is created on first need. After a removal it may already exist as a blank row
    // and is then used again.
    if (row >= SGr->rowCount()) SGr->AddRow({});
    const QStringList cells{Ela->text(), QString::number(Ei->value()), Ew->text(), Eo->text(),
                            CBna->currentText(), CBopak->currentText(), kCargoLinks};
    for (int c = 0; c < cells.size(); ++c) SGr->SetCell(row, c, cells[c]);
    Ela->clear();
    Ei->setValue(1);
    Ew->setText("0");
    Eo->setText("0");
    CBna->setCurrentIndex(-1);
    CBopak->setCurrentIndex(0);
    RefreshSummary(3);
}

// Empties the cells instead of deleting the row, so the table never loses the first row that other
// methods read.
void TFzlecTAdd::RemoveCargoLine(int row) {
    if (row < 0 || row >= SGr->rowCount() || SGr->Cell(row, 0).isEmpty()) return;
    if (AskYesNoDefaultNo("Usunąć pozycję " + SGr->Cell(row, 0) + " ?") != mrYes) return;
    for (int c = 0; c < 7; ++c) SGr->SetCell(row, c, QString());
    // Moves the second line up when the first is removed. With lines A and B, removing A leaves B
    // in row 0 and a blank row 1, the order that BdodLClick relies on.
    if (row == 0 && SGr->rowCount() > 1) {
        for (int c = 0; c < 7; ++c) {
            SGr->SetCell(0, c, SGr->Cell(1, c));
            SGr->SetCell(1, c, QString());
        }
    }
    RefreshSummary(3);
}

// Asks for a new value for one cell, with the present one proposed; cancelling keeps it. The
// column limit of 4 matches the five captions.
void TFzlecTAdd::ChangeCargoCell(int row, int column) {
    static const char* captions[] = {"Ładunek numer / Cechy", "Ilość", "Waga br. (kg)",
                                     "Objętość (m3)", "Nadwozie"};
    if (row < 0 || row >= SGr->rowCount() || column < 0 || column > 4) return;
    const std::optional<QString> v = InputBox(captions[column], "wprowadź", SGr->Cell(row, column));
    if (!v) return;
    // Only the quantity is checked. It is written back from the parsed number, so the cell holds
    // plain digits whatever spacing was typed; other columns take the text as it is.
    if (column == 1) {
        const std::optional<qint64> n = ParseTypedWhole(*v);
        if (!n || *n < 1 || *n > MaxCargoQuantity)
            return ShowNotice("Ilość sztuk musi być liczbą całkowitą od 1 do " +
                              QString::number(MaxCargoQuantity));
        SGr->SetCell(row, column, QString::number(*n));
        return;
    }
    SGr->SetCell(row, column, *v);
}

// Derives the name from the loading and delivery blocks and replaces whatever stood there. It does
// nothing during loading, which keeps the stored name of an order being opened.
void TFzlecTAdd::BuildRouteName() {
    if (loading_) return;
    Etr->setText(TransportRouteName(Order().loading, Order().delivery));
    RefreshSummary(2);
}

// Fills the carrier block with the firm's own data on request and then refreshes its summary, as
// setting these fields sends no signal that would do it.
void TFzlecTAdd::BwlasClick() {
    const TFirmRecord& f = CurrentFirmRecord;
    Bp.alias->setText(f.NS);
    Bp.name->setPlainText(f.Nazw + " " + f.Nazw2);
    Bp.postal->setText(f.KodP);
    Bp.city->setText(f.Mias);
    Bp.street->setText(f.Ulic);
    Bp.phone->setText(f.T1);
    RefreshSummary(4);
}

// Rebuilds one summary row from a fresh snapshot of the whole form, so it can run after any edit,
// in any order. The second argument matters to row 2 alone; a change of date passes false to leave
// out the hours.
void TFzlecTAdd::RefreshSummary(int row, bool routeWithHours) {
    if (row < 0 || row > 4) return;
    const TTransportOrder o = Order();
    QString text;
    switch (row) {
    case 0: text = ClientSummaryText(o); break;
    case 1: text = PartiesSummaryText(o); break;
    case 2: text = RouteSummaryText(o, routeWithHours); break;
    case 3: text = CargoSummaryText(o); break;
    default: text = CarrierSummaryText(o); break;
    }
    SetSummaryRow(row, text);
}

// Also used directly by FormShow to put a fixed text in a row without going through the order.
void TFzlecTAdd::SetSummaryRow(int row, const QString& text) {
    // The row keeps its marked-up text; the list shows it as plain lines.
    const QString html = SummaryRowText(kSummary[row].picture, kSummary[row].label, text, row == 2);
    QListWidgetItem* item = SGL->item(row);
    // The list widget does not render HTML in its items, so the marked-up form is kept as item
    // data and the visible text is made from it by dropping the tags and turning carriage returns
    // into line breaks.
    item->setData(Qt::UserRole, html);
    item->setText(StripHtmlTags(html).replace('\r', '\n').trimmed());
}

}  // namespace trovela
