/*
 * Runs the dialog in which a correction to a purchase invoice is written, either a new one
 * (OpenMode "N") or a stored one. showEvent rebuilds the state from DocID or CorrectedID and shows
 * the header and the corrected purchase's lines. Pairs of "was" and "should be" lines go to the
 * database as soon as they are entered, and RefreshLines reads them back for the grid and the
 * totals. FromScreen lays the widgets over header_ to give the header that the pairs and Save use.
 * Save validates and finishes the document, and done discards the drafts of a dialog closed
 * without a successful save.
 */
#include "purchases/TFfaktAddKZ.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "clients/ClientRecord.h"
#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Kontrol.h"
#include "core/Ui.h"
#include "core/HomeCurrency.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/NamedWidgets.h"
#include "core/forms/NumberField.h"
#include "core/forms/PairsGrid.h"
#include "core/forms/SqlRowModel.h"
#include "core/forms/SteadyGrids.h"
#include "database/FirmSetup.h"
#include "dictionaries/ExchangeRates.h"
#include "dictionaries/Register.h"
#include "dictionaries/TFslowniki.h"
#include "dictionaries/TFwal.h"
#include "printing/preview/DocumentPrints.h"
#include "purchases/PurchaseSave.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

using named::Button;

// An empty or unreadable stored date becomes today, since a date edit cannot show an invalid date.
QDate DateOf(const QString& stored) {
    const QDateTime d = StoredDateToDate(stored);
    return d.isValid() ? d.date() : QDate::currentDate();
}

}  // namespace

// Only widgets and signals are set up here, once. The register, currencies, header and lines
// depend on the document, so showEvent fills them at each showing.
TFfaktAddKZ::TFfaktAddKZ(QWidget* parent) : QDialog(parent) {
    setObjectName("TFfaktAddKZ");
    setWindowTitle("Korekta");
    resize(1280, 720);
    auto* v = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel("<b>Korekta Zakupu</b>", this));
    CBr = new QComboBox(this);
    CBr->setObjectName("CBr");
    Enr = new QSpinBox(this);
    Enr->setObjectName("Enr");
    Enr->setRange(1, 99999999);
    DTwy = new QDateEdit(QDate::currentDate(), this);
    DTwy->setObjectName("DTwy");
    DTwy->setDisplayFormat("dd MMM yyyy");
    STnrr = new QLabel(this);
    STnrr->setObjectName("STnrr");
    auto* SBkon = Button(this, "SBkon", "   Zakończ");
    top->addWidget(CBr);
    top->addWidget(Enr);
    top->addWidget(DTwy);
    top->addWidget(STnrr);
    top->addStretch(1);
    top->addWidget(SBkon);
    v->addLayout(top);

    auto* g = new QGridLayout;
    // Puts the label in the given column and the field in the next one, so a field takes two grid
    // columns. Erej at (1, 2) has its label in column 2 and its edit in column 3, which leaves
    // column 4 for the label of Ezt.
    auto edit = [&](const char* name, const QString& label, int row, int col) {
        g->addWidget(new QLabel(label, this), row, col);
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        g->addWidget(e, row, col + 1);
        return e;
    };
    ENIP = edit("ENIP", "NIP", 0, 0);
    Ealias = edit("Ealias", "Nazwa krótka", 1, 0);
    g->addWidget(new QLabel("Nazwa pełna", this), 2, 0);
    En1 = new QPlainTextEdit(this);
    En1->setObjectName("En1");
    En1->setMaximumHeight(46);
    g->addWidget(En1, 2, 1);
    Efv = edit("Efv", "Korekta Nr", 0, 2);
    g->addWidget(new QLabel("z dnia", this), 0, 4);
    DTPfv = new QDateEdit(QDate::currentDate(), this);
    DTPfv->setObjectName("DTPfv");
    g->addWidget(DTPfv, 0, 5);
    Erej = edit("Erej", "Do faktury Nr", 1, 2);
    Ezt = edit("Ezt", "W rejestrze", 1, 4);
    // FromScreen does not read this field back: the value travels in header_.RejZZ, by which
    // showEvent finds the corrected purchase of a stored correction.
    Ezt->setReadOnly(true);
    Etyt = edit("Etyt", "Tytułem", 2, 2);
    Etyt->setMaxLength(50);
    g->addWidget(new QLabel("Dni", this), 2, 4);
    Edni = new QSpinBox(this);
    Edni->setObjectName("Edni");
    Edni->setRange(0, 999);
    g->addWidget(Edni, 2, 5);
    g->addWidget(new QLabel("z dnia", this), 1, 6);
    DTrej = new QDateEdit(QDate::currentDate(), this);
    DTrej->setObjectName("DTrej");
    DTrej->setDisplayFormat("dd MMM yyyy");
    g->addWidget(DTrej, 1, 7);
    {
        g->addWidget(new QLabel("Kod  Miejsc.", this), 3, 0);
        auto* place = new QHBoxLayout;
        Ekp = new QLineEdit(this);
        Ekp->setObjectName("Ekp");
        Ekp->setMaximumWidth(70);
        Emi = new QLineEdit(this);
        Emi->setObjectName("Emi");
        place->addWidget(Ekp);
        place->addWidget(Emi, 1);
        g->addLayout(place, 3, 1);
        Eul = edit("Eul", "Ulica i nr", 3, 2);
        Enipx = edit("Enipx", "Prefiks", 3, 4);
        Enipx->setMaxLength(2);
        Enipx->setToolTip("Prefiks kraju wymagany przy fakturze Eksportowej");
        g->addWidget(new QLabel("Notatka o kliencie", this), 5, 0);
        Mk = new QPlainTextEdit(this);
        Mk->setObjectName("Mk");
        Mk->setMaximumHeight(40);
        g->addWidget(Mk, 5, 1, 1, 5);
    }
    {
        auto* sb = new QHBoxLayout;
        auto* Bszkli = Button(this, "Bszkli", "F3 - Szukaj");
        auto* Bedykli = Button(this, "Bedykli", "F4 - Edytuj");
        auto* Bdodkli = Button(this, "Bdodkli", "F5 - Nowy");
        for (QPushButton* b : {Bszkli, Bedykli, Bdodkli}) sb->addWidget(b);
        sb->addStretch(1);
        g->addLayout(sb, 4, 0, 1, 2);
        connect(Bszkli, &QPushButton::clicked, this, [this] { PickSupplier(); });
        connect(Bedykli, &QPushButton::clicked, this, [this] { EditSupplier(false); });
        connect(Bdodkli, &QPushButton::clicked, this, [this] { EditSupplier(true); });
    }
    v->addLayout(g);
    {
        auto* pay = new QHBoxLayout;
        auto label = [&](const QString& t) { pay->addWidget(new QLabel(t, this)); };
        label("Forma płatności");
        CBfp = new QComboBox(this);
        CBfp->setObjectName("CBfp");
        CBfp->setMinimumWidth(110);
        pay->addWidget(CBfp);
        label("Płatność na dzień");
        DTpl = new QDateEdit(QDate::currentDate(), this);
        DTpl->setObjectName("DTpl");
        DTpl->setDisplayFormat("dd MMM yyyy");
        pay->addWidget(DTpl);
        label("W cenie");
        CBNB = new QComboBox(this);
        CBNB->setObjectName("CBNB");
        // The order matters: ShowHeader and PriceBasisChanged take index 1 as gross ("B") and
        // index 0 as net ("N").
        CBNB->addItems({"netto", "brutto"});
        pay->addWidget(CBNB);
        label("W walucie");
        CBwal = new QComboBox(this);
        CBwal->setObjectName("CBwal");
        pay->addWidget(CBwal);
        LdodWAL = new TLinkLabel(this);
        LdodWAL->setObjectName("LdodWAL");
        LdodWAL->setText(HtmlLink("SW", "dodaj"));
        pay->addWidget(LdodWAL);
        label("Po kursie");
        Ekur = new QLineEdit(this);
        Ekur->setObjectName("Ekur");
        Ekur->setMaximumWidth(80);
        MakeNumberField(Ekur);
        pay->addWidget(Ekur);
        HLkur = new TLinkLabel(this);
        HLkur->setObjectName("HLkur");
        HLkur->setText(HtmlLink("KU", "kursy"));
        pay->addWidget(HLkur);
        label("Z dnia");
        DTwyc = new QDateEdit(QDate::currentDate(), this);
        DTwyc->setObjectName("DTwyc");
        DTwyc->setDisplayFormat("dd MMM yyyy");
        pay->addWidget(DTwyc);
        pay->addStretch(1);
        v->addLayout(pay);
    }

    v->addWidget(new QLabel("Pozycje korekty", this));
    SG = new TPairsGrid(0, 9, this);
    SG->setObjectName("SG");
    SG->setHorizontalHeaderLabels({"Poz", "Kod / Nazwa", "Ilość", "JM", "Cena netto", "Cena brutto",
                                   "Wartość brutto", "VAT%", "para"});
    // The hidden column carries IDwz, the key by which DeleteSelectedPair removes a pair.
    SG->setColumnHidden(8, true);
    SG->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SG->setSelectionBehavior(QAbstractItemView::SelectRows);
    SG->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    v->addWidget(SG, 1);

    auto* lower = new QHBoxLayout;
    auto* lv = new QVBoxLayout;
    lv->addWidget(new QLabel("Pozycje korygowanego dokumentu", this));
    DBG = new QTableView(this);
    DBG->setObjectName("DBG");
    DBG->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBG->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // These columns serve the display only. WritePair takes the id of the current row from the
    // model and reads the full line from the database again.
    Corrected = new TSqlRowModel(this);
    Corrected->SetColumns(
        {{.field = "Kod", .caption = "Kod", .width = 100},
         {.field = "Nazw", .caption = "Nazwa towaru / usługi", .width = 300},
         {.field = "il",
          .caption = "ilość",
          .width = 60,
          .format = [](const QVariant& x) { return FormatQuantity(x); }},
         {.field = "JM", .caption = "JM", .width = 40},
         {.field = "CN",
          .caption = "Cena netto",
          .width = 80,
          .format = [](const QVariant& x) { return FormatAmount(x); }},
         {.field = "NVat", .caption = "VAT", .width = 40},
         {.field = "CB", .caption = "Cena brutto", .width = 80, .format = [](const QVariant& x) {
              return FormatAmount(x);
          }}});
    DBG->setModel(Corrected);
    lv->addWidget(DBG);
    // the pair dialog, shown over the window for every pair, deactivates it and activates it
    for (QTableView* grid : std::initializer_list<QTableView*>{SG, DBG})
        KeepSteadyAtActivations(grid);
    lower->addLayout(lv, 1);
    APoperacje = new TLinkLabel(this);
    APoperacje->setObjectName("APoperacje");
    APoperacje->setText("<b> Operacje</b><br>" + HtmlLink("WYB", "Wybierz z listy") + "<br>" +
                        HtmlLink("ZWR1", "Zwrot  pozycji") + "<br>" +
                        HtmlLink("ZWRX", "Zwrot wszystkich") + "<br>" +
                        HtmlLink("DOD", "Spoza listy") + "<br><br>" +
                        HtmlLink("USP", "Usuń zaznaczoną parę"));
    lower->addWidget(APoperacje);
    v->addLayout(lower);

    auto* bottom = new QHBoxLayout;
    Lvat = new QLabel(this);
    Lvat->setObjectName("Lvat");
    bottom->addWidget(Lvat, 1);
    bottom->addWidget(new QLabel("Netto", this));
    STn = new QLabel("0,00", this);
    STn->setObjectName("STn");
    bottom->addWidget(STn);
    bottom->addWidget(new QLabel("Brutto", this));
    STb = new QLabel("0,00", this);
    STb->setObjectName("STb");
    bottom->addWidget(STb);
    Lzap = new QLabel("Zapłata", this);
    Lzap->setObjectName("Lzap");
    bottom->addWidget(Lzap);
    Ezap = new QLineEdit("0,00", this);
    Ezap->setObjectName("Ezap");
    Ezap->setMaximumWidth(100);
    MakeNumberField(Ezap);
    bottom->addWidget(Ezap);
    CBKP = new QCheckBox("Kasa", this);
    CBKP->setObjectName("CBKP");
    CBKP->setChecked(true);
    bottom->addWidget(CBKP);
    CBbank = new QCheckBox("Bank", this);
    CBbank->setObjectName("CBbank");
    bottom->addWidget(CBbank);
    CBkb = new QComboBox(this);
    CBkb->setObjectName("CBkb");
    CBkb->setToolTip("Konto bankowe");
    CBkb->setMinimumWidth(160);
    bottom->addWidget(CBkb);
    Ljkb = new TLinkLabel(this);
    Ljkb->setObjectName("Ljkb");
    Ljkb->setText(HtmlLink("KB", "+"));
    bottom->addWidget(Ljkb);
    Lba = new QLabel(this);
    Lba->setObjectName("Lba");
    bottom->addWidget(Lba);
    auto* Bdru = Button(this, "Bdru", "F11- Podgląd");
    Bzap = Button(this, "Bzap", "F12 - Zapisz");
    bottom->addWidget(Bdru);
    bottom->addWidget(Bzap);
    v->addLayout(bottom);

    connect(SBkon, &QPushButton::clicked, this, [this] { reject(); });
    // The difference is paid through one channel: "Kasa" and "Bank" exclude each other.
    connect(CBKP, &QCheckBox::toggled, this, [this](bool on) {
        // Only switching on clears the other box. Switching off sets nothing, so both may end up
        // clear, and the nested toggled(false) stops the two handlers from calling each other
        // endlessly.
        if (on) CBbank->setChecked(false);
    });
    connect(CBbank, &QCheckBox::toggled, this, [this](bool on) {
        if (on) CBKP->setChecked(false);
    });
    connect(Bzap, &QPushButton::clicked, this, [this] {
        if (Save(true)) accept();
    });
    // The due date follows the day count only while the user is in this field. When the change
    // comes from the DTpl handler, the date is already right and must stay. The blocker keeps
    // setDate from writing the days back. With a document date of 10 March, typing 14 gives 24
    // March.
    connect(Edni, &QSpinBox::valueChanged, this, [this] {
        ProposePayment();
        if (Edni->hasFocus()) {
            const QSignalBlocker block(DTpl);
            DTpl->setDate(DTPfv->date().addDays(Edni->value()));
        }
    });
    // The payment term runs from the date of the supplier's correction document.
    connect(DTpl, &QDateEdit::userDateChanged, this, [this](const QDate& d) {
        // A due date before the document date counts as 0 days: from 10 March to 5 March is -5,
        // which becomes 0. Edni lacks the focus here, so its handler refreshes the proposed
        // payment but leaves the date as picked.
        Edni->setValue(std::max<qint64>(0, DTPfv->date().daysTo(d)));
    });
    connect(CBkb, &QComboBox::activated, this, [this] {
        if (dane) Lba->setText(dane->GetBankName(CBkb->currentText()));
    });
    connect(CBNB, &QComboBox::activated, this, [this] { PriceBasisChanged(); });
    connect(CBwal, &QComboBox::activated, this, [this] { PriceBasisChanged(); });
    for (TLinkLabel* l : {LdodWAL, HLkur, Ljkb})
        connect(l, &TLinkLabel::LinkClicked, this,
                [this](const QString& code) { CurrencyLink(code); });
    // textEdited reports only typing, so a postal code put in by ShowHeader or LoadSupplier starts
    // no look-up and cannot overwrite the stored town.
    connect(Ekp, &QLineEdit::textEdited, this, [this] {
        if (Ekp->text().size() > 4 && dane) {
            BusyCursorOn();
            const QString town = dane->LookupPostalCodeCity(Ekp->text());
            BusyCursorOff();
            if (!town.isEmpty()) Emi->setText(town);
            Eul->setFocus();
        }
    });
    connect(Enipx, &QLineEdit::textEdited, this, [this](const QString& t) {
        // setText does not emit textEdited, so the handler does not call itself.
        if (t != t.toUpper()) Enipx->setText(t.toUpper());
    });
    for (QLineEdit* e : {Emi, Etyt})
        connect(e, &QLineEdit::returnPressed, this, [this] { Eul->setFocus(); });
    // The preview shows what is stored; it writes nothing.
    connect(Bdru, &QPushButton::clicked, this, [this] { PrintPurchaseCorrection(DocID); });
    connect(APoperacje, &TLinkLabel::LinkClicked, this, [this](const QString& code) {
        // The codes choose the entry kind that WritePair understands: empty opens the pair dialog
        // for the current line, "zw" returns that line without a dialog, and "dod" takes a line
        // that is not in the list.
        if (code == "WYB")
            AddPair({});
        else if (code == "ZWR1")
            AddPair("zw");
        else if (code == "ZWRX")
            ReturnAll();
        else if (code == "DOD")
            AddPair("dod");
        else if (code == "USP")
            DeleteSelectedPair();
        else
            ShowNotice(NotAvailableText(code));
    });
    connect(DBG, &QTableView::doubleClicked, this, [this] { AddPair({}); });
    connect(Ealias, &QLineEdit::editingFinished, this, [this] {
        // Compared with the alias last loaded, so that leaving the field unchanged does not read
        // the supplier again and overwrite address fields edited by hand.
        const QString a = Ealias->text().trimmed();
        if (!a.isEmpty() && a != LastAlias) LoadSupplier("A", a);
    });
    connect(ENIP, &QLineEdit::returnPressed, this, [this] {
        const QString n = ENIP->text().trimmed();
        if (!n.isEmpty() && n != LastNip) LoadSupplier("N", n);
    });
    connect(DTwy, &QDateEdit::userDateChanged, this, [this](const QDate& d) {
        // The number belongs to a month and year, so moving the date from 3 to 20 May keeps it,
        // even one typed by hand, while moving to 1 June proposes a new one. A stored correction
        // keeps its number whatever the date.
        if (OpenMode == "N" && (d.toString("yyyy") != DocYear || d.toString("MM") != DocMonth))
            ProposeNumber();
    });
    connect(CBr, &QComboBox::activated, this, [this] {
        if (OpenMode == "N") ProposeNumber();
    });
    connect(Enr, &QSpinBox::valueChanged, this, [this] {
        // Rebuilds only the displayed number text. DocMonth and DocYear are those of the last
        // ProposeNumber, so that must have run first.
        if (OpenMode == "N" && Fkontrol)
            STnrr->setText(Fkontrol->FormatPurchaseNumber(
                CBr->currentText(), QString::number(Enr->value()), DocMonth, DocYear));
    });
}

// Resets the dialog for the document named by OpenMode, DocID and CorrectedID. The order matters:
// the combos are filled before ShowHeader, which searches their items for the payment form and
// currency. The header comes before RefreshLines, whose totals depend on header_.NB.
void TFfaktAddKZ::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    saved_ = false;
    // Forgets the rate units of the document shown before, so that DocumentRateUnits cannot apply
    // them to this one.
    rateUnitsCurrency_.clear();
    CBr->clear();
    if (dane) {
        dane->FillRegisterCombo(CBr, "KZK");
        // With no register in the dictionary, one is created first and offered only if that
        // succeeded.
        if (CBr->count() == 0 && dane->EnsureDocumentRegister("KZK", "KZK")) CBr->addItem("KZK");
    }
    // Last resort when there is no dane or creating the register failed. The combo's text becomes
    // part of the document number, so it must not be empty.
    if (CBr->count() == 0) CBr->addItem("KZK");
    if (dane) {
        dane->FillDictionaryCombo(CBfp, "FP", "", false);
        dane->FillDictionaryCombo(CBwal, "SW");
        // An empty currency list is filled with the defaults, and the settings are loaded again
        // before the second attempt.
        if (CBwal->count() == 0 && EnsureDefaultCurrencies() && dane->LoadSettings())
            dane->FillDictionaryCombo(CBwal, "SW");
    }
    // The domestic currency must be in the list, because ShowHeader falls back to it when a
    // document's currency is not offered.
    if (CBwal->findText(DomesticCurrency) < 0) CBwal->addItem(DomesticCurrency);
    CBwal->setCurrentIndex(CBwal->findText(DomesticCurrency));
    for (QLineEdit* e : {Enipx, Ekp, Emi, Eul}) e->clear();
    Mk->clear();
    Lba->clear();
    DTrej->setDate(QDate::currentDate());
    DTpl->setDate(QDate::currentDate());
    DTwyc->setDate(QDate::currentDate());
    if (Fkontrol) Fkontrol->DiscardUnsavedDocuments(true, "zakupy");
    // A caller that sets no mode gets a new correction.
    if (OpenMode.isEmpty()) OpenMode = "N";
    header_ = {};
    LastAlias.clear();
    LastNip.clear();
    if (OpenMode == "N") {
        // The id is made before anything is written, because the pairs are stored under DocID
        // while the document is still a draft.
        DocID = NewRecordId("K");
        header_.ID = DocID;
        CBr->setEnabled(true);
        Enr->setEnabled(true);
        DTwy->setDate(QDate::currentDate());
        ProposeNumber();
        if (!NewCorrectionOf(CorrectedID, header_)) {
            ShowNotice("Nie znaleziono dokumentu");
        } else {
            // The id is set again after the header was filled from the purchase, so that header_
            // and the drafts stay under the same DocID. A SupplierID set before the showing takes
            // precedence over the purchase's own supplier.
            header_.ID = DocID;
            if (!SupplierID.isEmpty()) header_.IDk = SupplierID;
        }
        ShowHeader(header_);
    } else {
        bool saved = false;
        if (!LoadCorrectionHeader(DocID, header_, &saved)) return ShowNotice(LastExecError);
        CBr->setCurrentText(header_.Rej);
        // Register and number are fixed once stored. FromScreen matches this: outside mode "N" it
        // leaves Rej, Nr, Rok, Mc and NrR as they were loaded.
        CBr->setEnabled(false);
        Enr->setEnabled(false);
        {
            const QSignalBlocker block(Enr);
            Enr->setValue(std::max(1, header_.Nr));
        }
        // The stored number text is shown as it is, not composed again from its parts.
        STnrr->setText(header_.NrR);
        DTwy->setDate(DateOf(header_.Dwy));
        ShowHeader(header_);
        // The corrected purchase, by its register number.
        CorrectedID = QueryValue("SELECT ID FROM " + Tab("zakupy") +
                                     " WHERE NrR = ? AND Typ <> ? AND Anul <> ?",
                                 {header_.RejZZ, QString("KZK"), QString("T")})
                          .toString();
    }
    // The order by Poz and ID is also the order in which ReturnAll writes its pairs.
    Corrected->SetQuery(
        "SELECT * FROM " + Tab("spec") + " WHERE IDf = ? AND Anul <> ? ORDER BY Poz, ID",
        {CorrectedID, QString("T")});
    // Payment is entered only with a new correction. Save likewise fills in the payment only in
    // mode "N", so these widgets would have no effect on a stored one.
    for (QWidget* w : std::initializer_list<QWidget*>{Lzap, Ezap, CBKP, CBbank, CBkb})
        w->setVisible(OpenMode == "N");
    if (dane && CBkb->count() == 0) dane->FillDictionaryCombo(CBkb, "KB");
    // Stays as set, since ProposePayment does nothing outside mode "N".
    if (OpenMode == "E") Ezap->setText(FormatAmount(header_.Zap));
    // Comes after ShowHeader because the totals need the price basis and the proposed payment
    // needs the day count.
    RefreshLines();
    Ealias->setFocus();
}

// Puts a payment amount into Ezap for a new correction. A gross difference of -123,00 with 0 days
// proposes -123,00, and with 14 days it proposes zero. RefreshLines and each change of the day
// count call it, so an amount typed earlier is replaced.
void TFfaktAddKZ::ProposePayment() {
    if (OpenMode != "N") return;
    // A correction paid at once proposes its whole gross difference.
    Ezap->setText(Edni->value() != 0 ? FormatAmount(0.0) : STb->text());
}

// Loads a supplier by alias ("A"), tax id ("N") or record id ("I") into the widgets, header_ and
// SupplierID. Typed values match only records not cancelled, while an id also finds a cancelled
// one. If several records match, the first row is used. Returns false when the query fails or
// finds nothing.
bool TFfaktAddKZ::LoadSupplier(const QString& by, const QString& value) {
    const QString where = by == "A"   ? "Alias = ? AND Anul <> ?"
                          : by == "N" ? "NIP = ? AND Anul <> ?"
                                      : "ID = ?";
    QVariantList params{value};
    if (by == "A" || by == "N") params << QString("T");
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT * FROM " + Tab("klienci") + " WHERE " + where, params)) {
        ShowErrorBox("Błąd", LastExecError);
        return false;
    }
    if (ds.Eof()) {
        // A look-up by a typed value that finds nothing changes nothing.
        if (by != "I") return false;
        // The id led nowhere, so the link and the address are dropped while alias and tax id stay
        // on screen. header_ is cleared together with the widgets because FromScreen starts from
        // header_ and would otherwise save the old IDk.
        SupplierID.clear();
        header_.IDk.clear();
        header_.KodP.clear();
        header_.Mias.clear();
        header_.Ulic.clear();
        En1->clear();
        for (QLineEdit* e : {Ekp, Emi, Eul}) e->clear();
        Mk->clear();
        return false;
    }
    SupplierID = ds.Str("ID");
    header_.IDk = SupplierID;
    header_.NIPx = ds.Str("NIPx");
    header_.KodP = ds.Str("KodP");
    header_.Mias = ds.Str("Mias");
    header_.Ulic = ds.Str("Ulic");
    Enipx->setText(header_.NIPx);
    Ekp->setText(header_.KodP);
    Emi->setText(header_.Mias);
    Eul->setText(header_.Ulic);
    Mk->setPlainText(ds.Str("Notk"));
    // Remembered as loaded, so that the handlers of Ealias and ENIP look up only a value that
    // differs.
    LastAlias = ds.Str("Alias");
    LastNip = ds.Str("NIP");
    Ealias->setText(LastAlias);
    ENIP->setText(LastNip);
    // The two name parts are joined by a space. trimmed removes that space again when the second
    // part is empty.
    En1->setPlainText((ds.Str("Nazw") + " " + ds.Str("Nazw2")).trimmed());
    return true;
}

void TFfaktAddKZ::PickSupplier() {
    QDialog* list = EnsureFKontrah();
    if (!list) return ShowNotice(NotAvailableText("KLI"));
    SetField(list, "OpenMode", "F");
    if (ShowModal(list) != QDialog::Accepted) return;
    // Loaded by id rather than by alias, so the record picked is the one shown even if another has
    // the same alias. A cancelled list changes nothing.
    if (!PickedClientId.isEmpty()) LoadSupplier("I", PickedClientId);
}

void TFfaktAddKZ::EditSupplier(bool newCard) {
    // Editing needs a supplier already linked, while a new card does not.
    if (!newCard && SupplierID.isEmpty()) return;
    QDialog* card = EnsureFKontrahAdd();
    if (!card) return ShowNotice(NotAvailableText(newCard ? "NKLI" : "KLI"));
    SetField(card, "OpenMode", newCard ? "N" : "E");
    SetField(card, "ClientID", newCard ? QString() : SupplierID);
    if (ShowModal(card) != QDialog::Accepted) return;
    // The id is read back from the card, which is the only way to learn it for a new one. After an
    // edit the same call brings the changed name and address onto the screen.
    LoadSupplier("I", Field(card, "ClientID").toString());
}

// Sets the year and month first, because FromScreen and the DTwy handler use them even when there
// is no Fkontrol to supply a number.
void TFfaktAddKZ::ProposeNumber() {
    const QDate d = DTwy->date();
    DocYear = d.toString("yyyy");
    DocMonth = d.toString("MM");
    if (!Fkontrol) return;
    const DocumentNumber n = Fkontrol->NextDocumentNumber("zakupy", CBr->currentText(), d, "ZA");
    Enr->setValue(std::max(1, n.Nr));
    // The text is set here explicitly because setValue emits valueChanged only when the value
    // differs. If the next number is 1 in both May and June, the handler stays silent and the
    // label would still show May.
    STnrr->setText(Fkontrol->FormatPurchaseNumber(CBr->currentText(), QString::number(Enr->value()),
                                                  DocMonth, DocYear));
}

// Copies a header into the widgets and takes over the price basis and the rate units. The document
// date must be set before the due date, which may be calculated from it.
void TFfaktAddKZ::ShowHeader(const TCorrectionHeader& h) {
    Ealias->setText(h.Alias);
    ENIP->setText(h.NIP);
    Enipx->setText(h.NIPx);
    En1->setPlainText(h.Nazw);
    Ekp->setText(h.KodP);
    Emi->setText(h.Mias);
    Eul->setText(h.Ulic);
    Efv->setText(h.Fak);
    DTPfv->setDate(DateOf(h.DFa));
    Erej->setText(h.NrK);
    DTrej->setDate(DateOf(h.DwyK));
    Ezt->setText(h.RejZZ);
    Etyt->setText(h.Defn);
    {
        // Blocked so that loading the days does not run the handler that proposes a payment. The
        // gross total on screen may still belong to the previous document.
        const QSignalBlocker block(Edni);
        Edni->setValue(h.KursD);
    }
    if (!h.DKursD.isEmpty()) {
        // A payment form missing from the dictionary is added to the list, otherwise the combo
        // would show another one and saving would store that.
        if (CBfp->findText(h.DKursD) < 0) CBfp->addItem(h.DKursD);
        CBfp->setCurrentText(h.DKursD);
    }
    {
        // Blocked because the handler would recalculate the days and replace the loaded KursD.
        // Without a stored due date it is the document date plus the days: 10 March with KursD 14
        // gives 24 March.
        const QSignalBlocker block(DTpl);
        DTpl->setDate(h.Tpl.isEmpty() ? DTPfv->date().addDays(h.KursD) : DateOf(h.Tpl));
    }
    // Anything other than "B" counts as net.
    PriceMode = h.NB == "B" ? "B" : "N";
    CBNB->setCurrentIndex(PriceMode == "B" ? 1 : 0);
    const QString currency = h.Wal.isEmpty() ? DomesticCurrency : h.Wal;
    CBwal->setCurrentIndex(CBwal->findText(currency) >= 0 ? CBwal->findText(currency)
                                                          : CBwal->findText(DomesticCurrency));
    // A rate of zero, as in a blank header, is shown as 1.
    Ekur->setText(FormatGrouped4(h.Kurs == 0 ? 1 : h.Kurs));
    // The units are kept together with the header's own currency, not the one the combo shows. If
    // the combo fell back to the domestic currency, DocumentRateUnits sees the difference and does
    // not use them.
    rateUnitsCurrency_ = currency;
    rateUnitsKept_ = RateUnits(h.przel);
}

// Serves both the price and the currency combo. Once pairs exist, a change made in the price combo
// is refused with a notice, and a change of currency merely sets the price combo back in line with
// PriceMode. Without pairs, the combo's basis is taken over.
void TFfaktAddKZ::PriceBasisChanged() {
    // The basis of the pairs already written stays the basis of the correction.
    if (SG->rowCount() > 0 && CBNB->hasFocus()) {
        ShowNotice("Jeżeli są już wystawione pozycje nie można zmienić rodzaju ceny");
        CBNB->setCurrentIndex(PriceMode == "B" ? 1 : 0);
        return;
    }
    if (SG->rowCount() > 0) {
        CBNB->setCurrentIndex(PriceMode == "B" ? 1 : 0);
        return;
    }
    PriceMode = CBNB->currentIndex() == 1 ? "B" : "N";
    // header_ must follow at once, because RefreshLines calculates the totals with header_.NB
    // while FromScreen uses PriceMode.
    header_.NB = PriceMode;
}

// Handles three links: "KB" adds a bank account, "SW" opens the currency window to extend the
// list, and the remaining one picks an exchange rate from that same window.
void TFfaktAddKZ::CurrencyLink(const QString& code) {
    if (code == "KB") {
        TFslowniki* sl = EnsureFslowniki();
        if (!sl) return ShowNotice(NotAvailableText("TFslowniki"));
        QString added;
        sl->AddBankAccount(added);
        if (added.isEmpty() || !dane) return;
        dane->FillDictionaryCombo(CBkb, "KB");
        CBkb->setCurrentIndex(CBkb->findText(added));
        Lba->setText(dane->GetBankName(CBkb->currentText()));
        return;
    }
    TFwal* wal = EnsureFwal();
    if (!wal) return ShowNotice(NotAvailableText("TFwal"));
    if (code == "SW") {
        ShowModal(wal);
        if (!dane) return;
        // Filling the list again may lose the selection, so it is restored by text. If the
        // currency is gone, findText gives -1 and max turns that into the first item.
        const QString was = CBwal->currentText();
        dane->FillDictionaryCombo(CBwal, "SW");
        CBwal->setCurrentIndex(std::max(0, CBwal->findText(was)));
        return;
    }
    wal->RequestedCurrency = CBwal->currentText();
    wal->RequestedDate = DateToStoredText(DTwyc->date());
    if (ShowModal(wal) != QDialog::Accepted) return;
    Ekur->setText(FormatGrouped4(VariantRound4(VariantToFloat(wal->ChosenRate))));
    // Remembers for which currency the units hold. They are used only while the currency combo
    // shows the same one.
    rateUnitsCurrency_ = wal->ChosenCurrency;
    rateUnitsKept_ = RateUnits(wal->ChosenUnits);
    DTwyc->setDate(DateOf(wal->ChosenRateDate));
}

// Units that came with the header or with a picked rate win while their currency is selected.
// After a switch to another currency CurrencyUnits decides, and switching back brings the kept
// units into use again.
int TFfaktAddKZ::DocumentRateUnits() const {
    const QString currency = CBwal->currentText();
    if (!rateUnitsCurrency_.isEmpty() && currency == rateUnitsCurrency_) return rateUnitsKept_;
    return CurrencyUnits(currency);
}

// Starts from header_ so that values without an input of their own, such as IDk, RejZZ and Zap,
// survive. The number parts are taken from the widgets only for a new correction. Nothing is
// stored here: callers get a copy.
TCorrectionHeader TFfaktAddKZ::FromScreen() const {
    TCorrectionHeader h = header_;
    h.ID = DocID;
    if (OpenMode == "N") {
        h.Rej = CBr->currentText();
        h.Nr = Enr->value();
        h.Rok = DocYear;
        h.Mc = DocMonth;
        h.NrR = STnrr->text();
    }
    h.Dwy = DateToStoredText(DTwy->date());
    h.Alias = Ealias->text().trimmed();
    h.NIP = ENIP->text().trimmed();
    h.Nazw = En1->toPlainText();
    h.Fak = Efv->text();
    h.DFa = DateToStoredText(DTPfv->date());
    h.NrK = Erej->text();
    h.Defn = Etyt->text();
    h.NIPx = Enipx->text().trimmed().toUpper();
    h.KodP = Ekp->text().trimmed();
    h.Mias = Emi->text().trimmed();
    h.Ulic = Eul->text().trimmed();
    h.DwyK = DateToStoredText(DTrej->date());
    h.KursD = Edni->value();
    h.DKursD = CBfp->currentText();
    h.Tpl = DateToStoredText(DTpl->date());
    h.NB = PriceMode;
    h.Wal = CBwal->currentText();
    h.Kurs = RoundTo(4, FieldNumber(Ekur));
    h.przel = DocumentRateUnits();
    return h;
}

namespace {

// Returns null when the dialog has no child of this name and type. SetText and TextOf use that to
// find out the kind of widget.
template <class W>
W* Child(QDialog* d, const char* name) {
    return d->findChild<W*>(name);
}
// Tries a line edit, a multi-line edit and a combo in turn, so that callers need to know only the
// name. A name that matches none of them is ignored.
void SetText(QDialog* d, const char* name, const QString& text) {
    if (auto* e = Child<QLineEdit>(d, name))
        e->setText(text);
    else if (auto* m = Child<QPlainTextEdit>(d, name))
        m->setPlainText(text);
    else if (auto* c = Child<QComboBox>(d, name)) {
        // The search ignores case. An empty text without a matching item leaves the combo as it
        // is.
        const int i = c->findText(text, Qt::MatchFixedString);
        if (i >= 0) {
            c->setCurrentIndex(i);
        } else if (!text.isEmpty()) {
            // A label the dictionary no longer offers stays as the corrected line has it.
            c->addItem(text);
            c->setCurrentIndex(c->count() - 1);
        }
    }
}
QString TextOf(QDialog* d, const char* name) {
    if (auto* e = Child<QLineEdit>(d, name)) return e->text().trimmed();
    if (auto* m = Child<QPlainTextEdit>(d, name)) return m->toPlainText().trimmed();
    if (auto* c = Child<QComboBox>(d, name)) return c->currentText().trimmed();
    return {};
}

// One side of the pair into the line dialog's edits (suffix "" the "Było" side, "2" the other).
void FillSide(QDialog* d, const TPairSide& s, const QString& basis, const QString& suffix) {
    // Builds the widget name: "Ekod" with suffix "2" gives "Ekod2". The byte array returned lives
    // until the end of the full statement, so constData stays valid during the call but must not
    // be stored.
    auto n = [&](const char* base) { return (QString(base) + suffix).toLatin1(); };
    SetText(d, n("Ekod").constData(), s.Kod);
    SetText(d, n("Mnazw").constData(), s.Nazw);
    SetText(d, n("Epkw").constData(), s.PKW);
    // Quantities are rounded to 3 places and prices to 2, as in ReadSide, so that a side nobody
    // edits comes back with the same numbers.
    SetText(d, n("Eil").constData(), FormatQuantity(RoundTo(3, s.il)));
    SetText(d, n("CBjm").constData(), s.JM);
    SetText(d, n("Ece").constData(), FormatAmount(RoundTo(2, s.price)));
    SetText(d, n("CBvat").constData(), s.NVat);
    SetText(d, n("Ekat").constData(), s.Kat);
    Q_UNUSED(basis);
}
// Overwrites only the members that have a widget on the dialog. Mag, Cz and TU are left alone, and
// WritePair sets them afterwards.
void ReadSide(QDialog* d, TPairSide& s, const QString& suffix) {
    auto n = [&](const char* base) { return (QString(base) + suffix).toLatin1(); };
    s.Kod = TextOf(d, n("Ekod").constData());
    s.Nazw = TextOf(d, n("Mnazw").constData());
    s.PKW = TextOf(d, n("Epkw").constData());
    s.il = RoundTo(3, VariantToFloat(TextOf(d, n("Eil").constData())));
    s.JM = TextOf(d, n("CBjm").constData());
    s.price = RoundTo(2, VariantToFloat(TextOf(d, n("Ece").constData())));
    s.NVat = TextOf(d, n("CBvat").constData());
    s.Kat = TextOf(d, n("Ekat").constData());
}

}  // namespace

// The grid is read again only after a pair was written, so a cancelled dialog leaves it untouched.
void TFfaktAddKZ::AddPair(const QString& entry) {
    if (WritePair(entry)) RefreshLines();
}

// Writes one pair without refreshing the grid on success, which lets ReturnAll write many and
// refresh once. Returns false when no line is current, the line cannot be read, the dialog is
// missing or cancelled, or storing fails.
bool TFfaktAddKZ::WritePair(const QString& entry) {
    const bool outside = entry == "dod";
    TPurchaseLine line;
    if (!outside) {
        const int row = DBG->currentIndex().isValid() ? DBG->currentIndex().row() : -1;
        if (row < 0 || row >= Corrected->rowCount({})) return false;
        TDataSet ds;
        if (!OpenQuery(ds, "SELECT * FROM " + Tab("spec") + " WHERE ID = ?",
                       {Corrected->Row(row).Id()}) ||
            ds.Eof())
            return false;
        line = SalesLineFromRow(ds);
    }
    // Taken from the screen, not from header_, so the pair is stored with the price basis,
    // currency and rate entered so far.
    TCorrectionHeader h = FromScreen();
    TPairSide was, should;
    // Derives both sides from the purchase line in the document's price basis. The flag asks for a
    // return, which needs no input and so skips the dialog. For a line from outside the list both
    // sides start blank.
    if (!outside) PairFromPurchaseLine(line, h.NB, entry == "zw", was, should);
    if (entry != "zw") {
        QDialog* d = EnsureFKorPoz();
        if (!d) {
            ShowNotice(NotAvailableText("KORPOZ"));
            return false;
        }
        SetField(d, "PriceMode", h.NB);
        if (!outside) {
            FillSide(d, was, h.NB, "");
            FillSide(d, should, h.NB, "2");
            SetText(d, "CBm", was.Mag);
            // Both purchase prices start from the corrected line, so the price stays the same
            // unless the dialog changes it.
            SetField(d, "PurchasePriceBefore", RoundTo(2, was.Cz));
            SetField(d, "PurchasePriceAfter", RoundTo(2, was.Cz));
        }
        if (auto* e = Child<QLineEdit>(d, "Ekod")) e->setReadOnly(true);
        if (ShowModal(d) != QDialog::Accepted) return false;
        // Keeps the side as derived from the purchase line, because the values below must come
        // from that line and not from what was typed.
        const TPairSide corrected = was;
        ReadSide(d, was, "");
        ReadSide(d, should, "2");
        const QString mag = TextOf(d, "CBm");
        // A listed line keeps its own Mag even if another was chosen in the dialog. A line from
        // outside the list takes the dialog's choice, or "1" if that is empty.
        was.Mag = should.Mag = outside ? (mag.isEmpty() ? QString("1") : mag) : corrected.Mag;
        // The "Było" side leaves stock at the corrected line's price; a line from outside the
        // list has none.
        was.Cz = outside ? 0 : corrected.Cz;
        was.TU = should.TU = outside ? QString() : corrected.TU;
        // Only the "should be" side takes the purchase price entered in the dialog.
        should.Cz = Field(d, "PurchasePriceAfter").toDouble();
    }
    if (!AddCorrectionPair(h, was, should)) {
        // the pairs the same step wrote before it are shown behind the error
        if (pairsUnshown_) RefreshLines();
        ShowErrorBox("Błąd", LastExecError);
        return false;
    }
    return true;
}

void TFfaktAddKZ::ReturnAll() {
    // every line returned, top to bottom, the pairs read back and shown once after the last
    const int n = Corrected->rowCount({});
    for (int i = 0; i < n; ++i) {
        // WritePair works on the grid's current row, so the row has to be made current first.
        DBG->selectRow(i);
        // A line that fails does not stop the loop. With three lines of which the second cannot be
        // stored, WritePair shows the first pair before its error box and thereby clears the flag.
        // The third sets it again and is shown by the refresh after the loop.
        if (WritePair("zw")) pairsUnshown_ = true;
    }
    if (pairsUnshown_) RefreshLines();
}

void TFfaktAddKZ::DeleteSelectedPair() {
    const int row = SG->currentRow();
    // The hidden column holds the pair key, not a line id, so deleting works from either row of
    // the pair.
    if (row < 0 || !SG->item(row, 8)) return;
    if (AskYesNoDefaultNo("Czy usunąć pozycje?") != mrYes) return;
    if (!DeleteCorrectionPair(DocID, SG->item(row, 8)->text())) ShowNotice(LastExecError);
    // Done after a failure too, so that the grid shows what is really stored.
    RefreshLines();
}

// Reads the pairs from the database, updates the grid rows that differ and recalculates the
// totals, the VAT summary and the proposed payment. shownRows_ holds the texts each row was last
// filled with and is what the new rows are compared to.
void TFfaktAddKZ::RefreshLines() {
    pairsUnshown_ = false;
    QList<TPurchaseLine> lines;
    LoadCorrectionLines(DocID, lines);
    // The grid shows the pairs from its top, no row current or selected; rows that show the same
    // texts in the same colour stay as they are (their items, their paint): a pair added fills
    // only its own two rows.
    if (SG->selectionModel()->hasSelection() || SG->currentIndex().isValid())
        SG->selectionModel()->clear();
    SG->verticalScrollBar()->setValue(0);
    SG->horizontalScrollBar()->setValue(0);
    // Rows added below the kept ones are laid out and painted from the first of them down.
    auto* grid = static_cast<TPairsGrid*>(SG);
    const int rowsBefore = SG->rowCount();
    // Only rows present both in the grid and in shownRows_ can be compared. With 4 rows shown and
    // 6 lines read, rows 0 to 3 are compared and rows 4 and 5 are filled.
    const int before = int(std::min(shownRows_.size(), qsizetype(rowsBefore)));
    const bool added = lines.size() > rowsBefore;
    SG->setRowCount(int(lines.size()));
    if (added) grid->BeginRowsAdded();
    shownRows_.resize(lines.size());
    bool keptShown = true;  // no row kept filled again
    for (int i = 0; i < lines.size(); ++i) {
        const TPurchaseLine& l = lines[i];
        // Two consecutive lines share a pair number through integer division: i = 0 and 1 give 1,
        // i = 2 and 3 give 2. The value column rounds price and quantity before multiplying and
        // then the product: 10.10 times 2.333 is 23.5633, shown as 23.56.
        QStringList cells{
            QString::number((i + 2) / 2),
            (l.Kod.isEmpty() ? QString() : l.Kod + "  ") + l.Nazw.section('\n', 0, 0),
            FormatQuantity(l.il),
            l.JM,
            FormatAmount(l.CN),
            FormatAmount(l.CB),
            FormatAmount(RoundTo(2, RoundTo(2, l.CB) * RoundTo(3, l.il))),
            l.NVat,
            l.IDwz};
        const bool should = l.Typ == "KZP";
        // Appended as a tenth text so that a change of side alone also counts as a difference. The
        // loop below stops one short of it, so it never reaches the grid.
        cells << (should ? QStringLiteral("KZP") : QStringLiteral("KZM"));  // the row's colour
        if (i < before && shownRows_[i] == cells) continue;
        const QColor colour = should ? QColor(204, 255, 204) : QColor(255, 204, 204);
        for (int c = 0; c + 1 < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setBackground(colour);
            // The table takes ownership of the item and deletes the one it replaces.
            SG->setItem(i, c, item);
        }
        shownRows_[i] = std::move(cells);
        // Turns false as soon as a row that was already in the grid had to be filled again, which
        // ShowRowsAdded is told. Rows from rowsBefore on are new and do not count.
        keptShown &= i >= rowsBefore;
    }
    if (added) grid->ShowRowsAdded(rowsBefore, keptShown, TPairsGrid::TRowHeights::Default);
    const TCorrectionTotals t = ComputeCorrectionTotals(lines, header_.NB);
    STn->setText(FormatAmount(t.net));
    STb->setText(FormatAmount(t.gross));
    // Must follow the gross total, whose text it copies.
    ProposePayment();
    QStringList rates;
    for (const TCorrectionRateRow& r : t.rates)
        rates << r.NVat + ": netto " + FormatAmount(r.net) + ", VAT " + FormatAmount(r.vat);
    Lvat->setText(rates.join("   "));
}

// Asks and checks in turn, and the first refusal or "no" ends the save. h is passed by reference
// because a missing alias is filled in here and has to reach the stored header.
bool TFfaktAddKZ::CheckBeforeSave(TCorrectionHeader& h) {
    auto yes = [](const QString& q) { return AskYesNoDefaultNo(q) == mrYes; };
    if (SG->rowCount() == 0) {
        ShowNotice("Nie wprowadzono jeszcze pozycji do dokumentu");
        return false;
    }
    if (h.NIP.isEmpty() && !yes("Czy zapisać fakturę mimo braku NIPu klienta ?")) return false;
    // Only a Polish tax id is checked; an empty one accepted above is asked about again.
    if ((h.NIPx == "PL" || h.NIPx.isEmpty()) && !IsValidNip(VariantToStr(h.NIP)) &&
        !yes("Czy zapisać fakturę mimo niepoprawnego NIPu klienta ?"))
        return false;
    // Checked from top to bottom: the first empty value shows its hint at its own field and stops,
    // so the user is led through them one at a time.
    const struct {
        QString value;
        QWidget* at;
        const char* hint;
    } address[] = {{h.Nazw.trimmed(), En1, "Wprowadź nazwę dostawcy"},
                   {h.KodP, Ekp, "Wprowadź kod pocztowy dostawcy"},
                   {h.Mias, Emi, "Wprowadź miejscowość dostawcy"},
                   {h.Ulic, Eul, "Wprowadź adres dostawcy"}};
    for (const auto& a : address)
        if (a.value.isEmpty()) {
            MH(a.hint, a.at);
            return false;
        }
    // The tax id stands in for a missing alias. If both are empty, the alias stays empty.
    if (h.Alias.isEmpty()) {
        h.Alias = h.NIP;
        Ealias->setText(h.Alias);
    }
    // The checks that follow concern a number about to be assigned, and a stored correction keeps
    // its own.
    if (OpenMode != "N") return true;
    if (Fkontrol) {
        // Asked again at saving, since the number may have been changed by hand or the sequence
        // may have moved on since it was proposed. If 8 is next and the document has 7, the user
        // must confirm. A result of 0 or less raises no question.
        const DocumentNumber next =
            Fkontrol->NextDocumentNumber("zakupy", h.Rej, DTwy->date(), "ZA");
        if (next.Nr > 0 && next.Nr != h.Nr &&
            !yes("Nr dokumentu nie jest numerem kolejnym czy zapisać z tym numerem ?\r\rNumer "
                 "kolejny to " +
                 h.Rej + "/" + QString::number(next.Nr)))
            return false;
    }
    // The check takes a purchase, so only the id, number parts and date are copied into an
    // otherwise empty one.
    TPurchaseSave neighbours;
    neighbours.header.ID = h.ID;
    neighbours.header.Rej = h.Rej;
    neighbours.header.Nr = h.Nr;
    neighbours.header.Rok = h.Rok;
    neighbours.header.Mc = h.Mc;
    neighbours.header.Dwy = h.Dwy;
    QList<TNumberFinding> findings;
    if (!CheckPurchaseNumber(neighbours, findings, false)) {
        ShowNotice(LastExecError);
        return false;
    }
    // A refusal ends the save outright, while any other finding may be accepted by the user, one
    // question each.
    for (const TNumberFinding& f : findings) {
        if (f.refusal) {
            ShowNotice(f.text);
            return false;
        }
        if (!yes(f.text)) return false;
    }
    return true;
}

bool TFfaktAddKZ::Save(bool withPayment) {
    // Comes before FromScreen, which turns the rate text into a number.
    if (!CheckNumberFields({Ezap, Ekur})) return false;
    TCorrectionHeader h = FromScreen();
    if (!CheckBeforeSave(h)) return false;
    // A correction without pairs has no header row yet.
    if (OpenMode == "N" && !WriteCorrectionDraftHeader(h)) {
        ShowErrorBox("Błąd", LastExecError);
        return false;
    }
    // Stays at its defaults unless a new correction is saved together with its payment.
    TCorrectionPayment pay;
    if (withPayment && OpenMode == "N") {
        pay.cash = CBKP->isChecked();
        pay.bank = CBbank->isChecked();
        pay.amount = FieldNumber(Ezap);
        pay.account = CBkb->currentText();
        if (dane) pay.bankName = dane->GetBankName(pay.account);
    }
    // An empty text means success, and anything else is the message for the user.
    const QString error = SaveCorrection(h, OpenMode == "N", pay, Mk->toPlainText());
    if (!error.isEmpty()) {
        ShowNotice(error);
        return false;
    }
    // Taken over only after a successful save, so a failed one leaves header_ as it was and the
    // user can correct the fields and try again.
    header_ = h;
    SupplierID = h.IDk;
    // Must be set before the dialog is accepted, otherwise done would discard the drafts of this
    // document.
    saved_ = true;
    ShowNotice("Dokument został zapisany");
    return true;
}

// Accepting, rejecting and closing the window all end here, so this one place handles leaving
// without a save. A failed discard is reported, but the dialog still closes.
void TFfaktAddKZ::done(int result) {
    if (!saved_ && !DocID.isEmpty() && !DiscardCorrectionDrafts(DocID))
        ShowErrorBox("Błąd", LastExecError);
    saved_ = false;
    QDialog::done(result);
}

void TFfaktAddKZ::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F12) {
        // The dialog closes only if the save went through. After a refusal it stays open with the
        // input intact.
        if (Save(false)) accept();
        return;
    }
    if (e->key() == Qt::Key_F11) return PrintPurchaseCorrection(DocID);
    if (e->key() == Qt::Key_F3) return PickSupplier();
    if (e->key() == Qt::Key_F4) return EditSupplier(false);
    if (e->key() == Qt::Key_F5) return EditSupplier(true);
    // The remaining keys go to QDialog, whose Escape rejects the dialog and so passes through
    // done.
    QDialog::keyPressEvent(e);
}

}  // namespace trovela
