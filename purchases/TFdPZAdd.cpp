/*
 * Drives the entry dialog for one goods receipt: its header fields, its grid of lines and a goods
 * catalogue to pick from. Each show refills the combos and then, by OpenMode, either starts a new
 * document or loads the one named by DocID. Lines are not held in memory: each change is written
 * through the receipt functions and LoadLines then rebuilds the grid and both totals from storage.
 * FromScreen gathers the header from the widgets, and both the saves and the line operations use
 * that snapshot. DocYear, DocMonth, LoadedNumber and LoadedDate remember the numbering period and
 * the stored identity, so they must be set before the handlers and Save compare against them.
 */
#include "purchases/TFdPZAdd.h"

#include "purchases/TFzakPoz.h"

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
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <array>
#include <tuple>

#include "core/Dates.h"
#include "core/forms/SqlRowModel.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Kontrol.h"
#include "core/Ui.h"
#include "core/HomeCurrency.h"
#include "core/Values.h"
#include "dictionaries/ExchangeRates.h"
#include "core/forms/NumberField.h"
#include "core/Settings.h"
#include "core/forms/NamedWidgets.h"
#include "goods/GoodsListQuery.h"
#include "printing/preview/DocumentPrints.h"
#include "clients/ClientRecord.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

using named::Button;

}  // namespace

// Builds the widgets and wires them, but loads no data; filling the combos and the document waits
// for showEvent. The object names matter as well as the pointers, since ToggleCatalogue finds its
// button by the name "Bkart".
TFdPZAdd::TFdPZAdd(QWidget* parent) : QDialog(parent) {
    setObjectName("TFdPZAdd");
    setWindowTitle("PZ");
    resize(1280, 700);
    auto* v = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel("<b>Dokument PZ</b>", this));
    CBr = new QComboBox(this);
    CBr->setObjectName("CBr");
    Enr = new QSpinBox(this);
    Enr->setObjectName("Enr");
    // The lower bound is 1, and ProposeNumber clamps its proposal to the same value.
    Enr->setRange(1, 99999999);
    DTwy = new QDateEdit(QDate::currentDate(), this);
    DTwy->setObjectName("DTwy");
    DTwy->setDisplayFormat("dd MMM yyyy");
    STnrr = new QLabel(this);
    STnrr->setObjectName("STnrr");
    auto* SBkon = Button(this, "SBkon", "   Zakończ");
    for (QWidget* w : {static_cast<QWidget*>(CBr), static_cast<QWidget*>(Enr),
                       static_cast<QWidget*>(DTwy), static_cast<QWidget*>(STnrr)})
        top->addWidget(w);
    top->addStretch(1);
    top->addWidget(SBkon);
    v->addLayout(top);

    auto* g = new QGridLayout;
    auto edit = [&](const char* name, const QString& label, int row, int col) {
        g->addWidget(new QLabel(label, this), row, col);
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        g->addWidget(e, row, col + 1);
        return e;
    };
    ENIP = edit("ENIP", "Nr NIP", 0, 0);
    Ealias = edit("Ealias", "Nazwa skr.", 1, 0);
    g->addWidget(new QLabel("Nazwa", this), 2, 0);
    Mnazw = new QPlainTextEdit(this);
    Mnazw->setObjectName("Mnazw");
    Mnazw->setMaximumHeight(48);
    g->addWidget(Mnazw, 2, 1);
    auto* Bszkli = Button(this, "Bszkli", "F3 - Szukaj");
    auto* Bdodkli = Button(this, "Bdodkli", "F5 - Nowy");
    g->addWidget(Bszkli, 0, 2);
    g->addWidget(Bdodkli, 1, 2);
    Efa = edit("Efa", "Nr WZ", 0, 3);
    Eza = edit("Eza", "Nr Zamów.", 1, 3);
    g->addWidget(new QLabel("Ceny", this), 2, 3);
    CBNB = new QComboBox(this);
    CBNB->setObjectName("CBNB");
    // The order is relied on elsewhere: index 1 is tested as the gross basis when prices are
    // computed and when the header is stored as "B" or "N".
    CBNB->addItems({"netto", "brutto"});
    g->addWidget(CBNB, 2, 4);
    g->addWidget(new QLabel("Waluta", this), 0, 5);
    CBwal = new QComboBox(this);
    CBwal->setObjectName("CBwal");
    // Being editable, the combo also accepts a currency that is not in its list, which
    // LoadDocument needs when it shows the currency stored with a receipt.
    CBwal->setEditable(true);
    g->addWidget(CBwal, 0, 6);
    Ekur = edit("Ekur", "Kurs", 1, 5);
    MakeNumberField(Ekur);
    auto* origin = new QHBoxLayout;
    Rkik = new QRadioButton("Kraj", this);
    Rkik->setObjectName("Rkik");
    Rkiu = new QRadioButton("UE", this);
    Rkiu->setObjectName("Rkiu");
    Rkii = new QRadioButton("Import", this);
    Rkii->setObjectName("Rkii");
    for (QRadioButton* r : {Rkik, Rkiu, Rkii}) origin->addWidget(r);
    g->addLayout(origin, 2, 5, 1, 2);
    g->addWidget(new QLabel("Notatka", this), 0, 7);
    M1 = new QPlainTextEdit(this);
    M1->setObjectName("M1");
    M1->setMaximumHeight(70);
    g->addWidget(M1, 1, 7, 2, 1);
    v->addLayout(g);

    PanSS = new QWidget(this);
    PanSS->setObjectName("PanSS");
    auto* q = new QHBoxLayout(PanSS);
    auto qedit = [&](const char* name, const QString& label, int width) {
        q->addWidget(new QLabel(label, PanSS));
        auto* e = new QLineEdit(PanSS);
        e->setObjectName(name);
        // A width of 0 leaves the edit free to stretch, as the name field does.
        if (width) e->setFixedWidth(width);
        q->addWidget(e);
        return e;
    };
    Ekod = qedit("Ekod", "Kod", 110);
    Enaz = qedit("Enaz", "Nazwa", 0);
    Eil = qedit("Eil", "Ilość", 70);
    MakeNumberField(Eil);
    CBJM = new QComboBox(PanSS);
    CBJM->setObjectName("CBJM");
    CBJM->setEditable(true);
    q->addWidget(CBJM);
    Ec = qedit("Ec", "Cena", 80);
    MakeNumberField(Ec);
    CBsv = new QComboBox(PanSS);
    CBsv->setObjectName("CBsv");
    q->addWidget(CBsv);
    auto* BDods = Button(PanSS, "BDods", "Dopisz do PZ");
    q->addWidget(BDods);
    v->addWidget(PanSS);

    SG = new QTableWidget(0, 11, this);
    SG->setObjectName("SG");
    SG->setHorizontalHeaderLabels({"Poz", "Kod towaru", "Nazwa towaru", "Ilość", "JM", "Cena netto",
                                   "Cena brutto", "Wart. Netto", "Wart. Brutto", "VAT", "ID"});
    // The hidden column 10 carries the line's ID. OpenLineEditor and RemoveSelectedLine read it
    // from there, so moving the columns means changing them and LoadLines together.
    SG->setColumnHidden(10, true);
    SG->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SG->setSelectionBehavior(QAbstractItemView::SelectRows);
    SG->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    PanKa = new QWidget(this);
    PanKa->setObjectName("PanKa");
    {
        auto* kv = new QVBoxLayout(PanKa);
        kv->setContentsMargins(0, 0, 0, 0);
        auto* kh = new QHBoxLayout;
        auto search = [&](const char* name, const QString& label) {
            kh->addWidget(new QLabel(label, PanKa));
            auto* e = new QLineEdit(PanKa);
            e->setObjectName(name);
            kh->addWidget(e);
            return e;
        };
        Esz = search("Esz", "Kod");
        Eszn = search("Eszn", "Nazwa");
        Eszu = search("Eszu", "Nr katalogowy");
        CB0 = new QCheckBox("Ze stanem > 0", PanKa);
        CB0->setObjectName("CB0");
        // Checked before its signal is connected further down, so building the dialog starts no
        // catalogue query.
        CB0->setChecked(true);
        kh->addWidget(CB0);
        auto combo = [&](const char* name) {
            auto* b = new QComboBox(PanKa);
            b->setObjectName(name);
            kh->addWidget(b);
            return b;
        };
        CBro = combo("CBro");
        // The positions correspond to the kinds array in GoodsList, with index 0 meaning no
        // filter. Entries added or moved here must be matched there.
        CBro->addItems({"-->Wszystkie", "Towary", "Usługi", "Komis"});
        CBgr = combo("CBgr");
        CBpr = combo("CBpr");
        CBm = combo("CBm");
        CBgrd = new QCheckBox("Drzewko grup", PanKa);
        CBgrd->setObjectName("CBgrd");
        kh->addWidget(CBgrd);
        auto* BkaV = Button(PanKa, "BkaV", "Pokaż");
        kh->addWidget(BkaV);
        auto* CZamKa = Button(PanKa, "CZamKa", "Ukryj");
        kh->addWidget(CZamKa);
        kv->addLayout(kh);
        auto* body = new QHBoxLayout;
        TVg = new QTreeWidget(PanKa);
        TVg->setObjectName("TVg");
        TVg->setHeaderHidden(true);
        TVg->setMaximumWidth(240);
        TVg->hide();
        body->addWidget(TVg);
        DBGk = new QTableView(PanKa);
        DBGk->setObjectName("DBGk");
        DBGk->setSelectionBehavior(QAbstractItemView::SelectRows);
        DBGk->setEditTriggers(QAbstractItemView::NoEditTriggers);
        Goods = new TSqlRowModel(this);
        // The first three columns must stay code, name, catalogue number: RefreshGoodsList marks
        // the sorted one by index 0, 1 or 2.
        Goods->SetColumns({{.field = "Kod", .caption = "Kod towaru", .width = 110},
                           {.field = "Nazw", .caption = "Nazwa towaru", .width = 320},
                           {.field = "Kat", .caption = "Nr Katalogowy", .width = 110},
                           {.field = "Cz", .caption = "Cena", .width = 80,
                            .text = [this](const TSqlRow& r) { return GoodsPriceText(r); }},
                           {.field = "STAN", .caption = "Stan", .width = 70,
                            .format = [](const QVariant& x) { return FormatQuantity(x); }}});
        DBGk->setModel(Goods);
        body->addWidget(DBGk, 1);
        kv->addLayout(body);
        // The activated signal comes from a user's choice and not from setCurrentIndex, so
        // refilling the combos in showEvent does not requery the catalogue.
        for (QComboBox* f : {CBro, CBgr, CBpr, CBm})
            connect(f, &QComboBox::activated, this, [this] { RefreshGoodsList(); });
        // The clicked signal is not raised by setChecked, so showEvent can restore the box without
        // writing the setting back.
        connect(CBgrd, &QCheckBox::clicked, this, [this](bool on) {
            if (dane) dane->SaveSetting("GRD", on ? "T" : "N");
            TVg->setVisible(on);
            // The tree is filled on first use and then kept while the dialog stays open; showEvent
            // empties it again.
            if (on && TVg->topLevelItemCount() == 0 && Fkontrol) Fkontrol->FillGoodsGroupTree(TVg);
        });
        // A click in the tree is turned into a choice in the group combo, which is what GoodsList
        // reads. A top-level item resets the filter to index 0, an item whose role value is 1
        // selects the group of the same text, and other items are ignored.
        connect(TVg, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
            if (!item) return;
            if (!item->parent()) {
                CBgr->setCurrentIndex(0);
            } else if (item->data(0, kGroupTreeImageRole).toInt() == 1) {
                const int i = CBgr->findText(item->text(0));
                // A group missing from the combo cannot be filtered by, so the current filter
                // stays.
                if (i < 0) return;
                CBgr->setCurrentIndex(i);
            } else {
                return;
            }
            RefreshGoodsList();
        });
        connect(BkaV, &QPushButton::clicked, this, [this] { ShowCatalogueCard(); });
        connect(CZamKa, &QPushButton::clicked, this, [this] { ToggleCatalogue(); });
        connect(CB0, &QCheckBox::toggled, this, [this] { RefreshGoodsList(); });
        const QList<QLineEdit*> edits{Esz, Eszn, Eszu};
        for (int i = 0; i < edits.size(); ++i) {
            QLineEdit* e = edits[i];
            // Typing in one search edit makes it the catalogue's order and empties the other two.
            // Clearing them by code does not raise textEdited, so the handlers do not call each
            // other. The edits list is captured by value because the local one ends with the
            // constructor.
            connect(e, &QLineEdit::textEdited, this, [this, i, edits] {
                for (QLineEdit* other : edits)
                    if (other != edits[i]) other->clear();
                // Order numbers are one above the loop index: typing in the name edit (i = 1)
                // gives order 2. A further letter in the code edit while order 1 is already active
                // moves the selection without a new query.
                const bool reorder = GoodsListOrder != i + 1;
                GoodsListOrder = i + 1;
                // The name filters the catalogue; the code and the catalogue number move to
                // the first row that begins with them.
                if (i == 1 || reorder) RefreshGoodsList();
                if (i != 1) LocateGoods();
            });
            connect(e, &QLineEdit::returnPressed, this, [this] { AddLineFromCatalogue(); });
        }
        connect(DBGk, &QTableView::doubleClicked, this, [this] { AddLineFromCatalogue(); });
    }
    PanKa->hide();
    v->addWidget(PanKa, 1);
    v->addWidget(SG, 1);

    auto* bottom = new QHBoxLayout;
    auto* BpozR = Button(this, "BpozR", "F6 - Dodaj pozycję z ręki");
    auto* Bkart = Button(this, "Bkart", "F7 - Dodaj z Kartoteki");
    auto* Bss = Button(this, "Bss", "F8 - Dodaj Szybko");
    auto* BzmPoz = Button(this, "BzmPoz", "Zmień");
    auto* BusPoz = Button(this, "BusPoz", "Usuń");
    auto* BPZdru = Button(this, "BPZdru", "Drukuj PZ");
    for (QPushButton* b : {BpozR, Bkart, Bss, BzmPoz, BusPoz, BPZdru}) bottom->addWidget(b);
    bottom->addStretch(1);
    bottom->addWidget(new QLabel("Wartość Netto", this));
    STPZ = new QLabel("0,00", this);
    STPZ->setObjectName("STPZ");
    bottom->addWidget(STPZ);
    bottom->addWidget(new QLabel("Wartość Brutto", this));
    STb = new QLabel("0,00", this);
    STb->setObjectName("STb");
    bottom->addWidget(STb);
    Bzap = Button(this, "Bzap", "F12 - Zapisz");
    bottom->addWidget(Bzap);
    v->addLayout(bottom);

    connect(SBkon, &QPushButton::clicked, this, [this] { reject(); });
    // The dialog closes only after a successful save; a refusal leaves it open with the typed
    // values.
    connect(Bzap, &QPushButton::clicked, this, [this] {
        if (Save(true)) accept();
    });
    connect(BDods, &QPushButton::clicked, this, [this] { QuickAdd(); });
    // The quick-add panel starts visible at each show, so the first press hides it.
    connect(Bss, &QPushButton::clicked, this, [this] { PanSS->setVisible(!PanSS->isVisible()); });
    connect(BusPoz, &QPushButton::clicked, this, [this] { RemoveSelectedLine(); });
    connect(BzmPoz, &QPushButton::clicked, this, [this] { OpenLineEditor(true); });
    connect(BpozR, &QPushButton::clicked, this, [this] { OpenLineEditor(false); });
    connect(Bkart, &QPushButton::clicked, this, [this] { ToggleCatalogue(); });
    // The supplier list returns its choice through the global PickedClientId, which is read only
    // after the list was accepted.
    connect(Bszkli, &QPushButton::clicked, this, [this] {
        QDialog* list = EnsureFKontrah();
        if (!list) return ShowNotice(NotAvailableText("KLI"));
        SetField(list, "OpenMode", "F");
        if (ShowModal(list) != QDialog::Accepted) return;
        ShowSupplier(PickedClientId);
    });
    // Unlike the list, the client card gives back its record through its own ClientID property.
    connect(Bdodkli, &QPushButton::clicked, this, [this] {
        QDialog* card = EnsureFKontrahAdd();
        if (!card) return ShowNotice(NotAvailableText("NKLI"));
        SetField(card, "OpenMode", "N");
        if (ShowModal(card) != QDialog::Accepted) return;
        ShowSupplier(Field(card, "ClientID").toString());
    });
    // The header is saved first so that the print, which is given just DocID, finds the document
    // stored. Save(false) does not insist on a supplier.
    connect(BPZdru, &QPushButton::clicked, this, [this] {
        if (Save(false)) PrintGoodsReceipt(DocID, "PZ", 0);
    });
    connect(Ealias, &QLineEdit::editingFinished, this, [this] { LookupSupplier(); });
    // Numbers belong to a year and month, so a new one is proposed only when the date leaves the
    // remembered period. Moving from 3 May to 20 May keeps the number; moving to 1 June of the
    // same year proposes another.
    connect(DTwy, &QDateEdit::userDateChanged, this, [this](const QDate& d) {
        if (d.toString("yyyy") != DocYear || d.toString("MM") != DocMonth) ProposeNumber();
    });
    connect(CBr, &QComboBox::activated, this, [this] { ProposeNumber(); });
    // Recomposes the full number text when the number itself is changed by hand or by
    // ProposeNumber.
    connect(Enr, &QSpinBox::valueChanged, this, [this] {
        if (Fkontrol)
            STnrr->setText(Fkontrol->FormatPurchaseNumber(CBr->currentText(), QString::number(Enr->value()),
                                                          DocMonth, DocYear));
    });
}

// Runs the whole preparation at each show, so a reused dialog picks up changed dictionaries. The
// combos have to be filled before the document is loaded, because loading selects entries in them.
void TFdPZAdd::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Forgets the rate units of a receipt opened earlier; otherwise a new receipt in the same
    // currency would use them.
    rateUnitsCurrency_.clear();
    if (dane) {
        CBwal->clear();
        dane->FillDictionaryCombo(CBwal, "SW");
        CBsv->clear();
        dane->FillVatRateCombo(CBsv);
        CBJM->clear();
        dane->FillDictionaryCombo(CBJM, "JM");
        for (auto [combo, kind, all] : {std::tuple{CBgr, "GT", "--> Wszystkie"},
                                        std::tuple{CBpr, "PR", "--> Wszyscy"}}) {
            dane->FillDictionaryCombo(combo, kind);
            // The inserted "all" entry takes index 0, which is why GoodsList applies these filters
            // only for an index above 0.
            combo->insertItem(0, all);
            combo->setCurrentIndex(0);
        }
        dane->FillDictionaryCombo(CBm, "MG");
        CBr->clear();
        dane->FillRegisterCombo(CBr, "PZ");
        // With no register of this kind to offer, one is created and shown. The line after this
        // block still adds "PZ" when that fails or when dane is null.
        if (CBr->count() == 0 && dane->EnsureDocumentRegister("PZ", "PZ")) CBr->addItem("PZ");
    }
    if (CBr->count() == 0) CBr->addItem("PZ");
    // The fallback lists below keep the required combos from being empty, since QuickAdd refuses a
    // line without a unit or a VAT rate.
    if (CBsv->count() == 0) CBsv->addItems({"23%", "8%", "5%", "0%", "zw"});
    if (CBJM->count() == 0) CBJM->addItem("szt");
    if (CBwal->findText(DomesticCurrency) < 0) CBwal->addItem(DomesticCurrency);
    CBm->setVisible(MultiWarehouse == "T");
    CBro->setCurrentIndex(0);
    CBgrd->setChecked(Settings().Text("GRD", "N") == "T");
    TVg->setVisible(CBgrd->isChecked());
    TVg->clear();
    if (CBgrd->isChecked() && Fkontrol) Fkontrol->FillGoodsGroupTree(TVg);
    PanSS->setVisible(true);
    // Cleared before the mode is chosen, so a new receipt, or one whose header cannot be read,
    // never compares with the number and date of the previous one.
    LoadedNumber.clear();
    LoadedDate.clear();
    if (OpenMode == "N")
        NewDocument();
    else
        LoadDocument();
    ENIP->setFocus();
}

// Resets the fields for an empty receipt. Nothing is written yet: the header reaches storage with
// the first save or the first line.
void TFdPZAdd::NewDocument() {
    // The ID is fixed now, before the record exists, so the header and its lines can share it from
    // the first write.
    DocID = NewRecordId("Z");
    SupplierID.clear();
    DTwy->setDate(QDate::currentDate());
    for (QLineEdit* e : {Ealias, ENIP, Efa, Eza}) e->clear();
    Mnazw->clear();
    M1->clear();
    Rkik->setChecked(true);
    CBNB->setCurrentIndex(0);
    CBwal->setCurrentText(DomesticCurrency);
    Ekur->setText("1,0000");
    Eil->setText("1");
    Ec->setText("0");
    // Called explicitly because setDate above raises no change signal when the date was already
    // today's.
    ProposeNumber();
    // The fresh ID has no lines yet, so this empties the grid and the totals left from an earlier
    // receipt.
    LoadLines();
}

// Takes the numbering period from the date and proposes the next number in the chosen register.
// The period is updated even when Fkontrol is null and no number can be proposed, so FromScreen
// still stores the right year and month.
void TFdPZAdd::ProposeNumber() {
    const QDate d = DTwy->date();
    DocYear = d.toString("yyyy");
    DocMonth = d.toString("MM");
    if (!Fkontrol) return;
    const DocumentNumber n = Fkontrol->NextDocumentNumber("dok", CBr->currentText(), d, "ZA");
    Enr->setValue(std::max(1, n.Nr));
    // Set directly as well as by the spin box's signal, which stays silent when the value does not
    // change. Number 1 in month 05 followed by number 1 in month 06 still needs a new text.
    STnrr->setText(Fkontrol->FormatPurchaseNumber(CBr->currentText(), QString::number(Enr->value()),
                                                  DocMonth, DocYear));
}

// Fills the screen from the stored header, then the lines. When the header cannot be read it
// returns at once and leaves the widgets as they were.
void TFdPZAdd::LoadDocument() {
    TReceiptHeader h;
    if (!LoadReceiptHeader(DocID, h)) return;
    LoadedNumber = h.NrR;
    LoadedDate = h.Dwy;
    // The period is set before the date widget, so a stored date within that period does not
    // trigger a new number proposal.
    DocYear = h.Rok;
    DocMonth = h.Mc;
    // The combo is not editable and setCurrentText would ignore an unknown text, so a register no
    // longer in the list is added first.
    if (CBr->findText(h.Rej) < 0) CBr->addItem(h.Rej);
    CBr->setCurrentText(h.Rej);
    {
        // With the signal blocked, the number text is not recomposed; the stored one is shown
        // below exactly as it was saved.
        const QSignalBlocker block(Enr);
        Enr->setValue(h.Nr);
    }
    STnrr->setText(h.NrR);
    if (const QDateTime d = StoredDateToDate(h.Dwy); d.isValid()) DTwy->setDate(d.date());
    Efa->setText(h.RejWZ);
    Eza->setText(h.RejZS);
    CBNB->setCurrentIndex(h.NB == "B" ? 1 : 0);
    CBwal->setCurrentText(h.Wal);
    Ekur->setText(FormatAmount(h.Kurs));
    // Keeps the units the receipt was saved with, tied to its currency, so a later change of the
    // currency's own units does not revalue it.
    rateUnitsCurrency_ = h.Wal;
    rateUnitsKept_ = RateUnits(h.przel);
    M1->setPlainText(h.Notk);
    (h.status == "1" ? Rkiu : h.status == "2" ? Rkii : Rkik)->setChecked(true);
    SupplierID = h.IDk;
    Ealias->setText(h.Alias);
    ENIP->setText(h.NIP);
    Mnazw->setPlainText(h.Nazw);
    LoadLines();
}

// Rebuilds the grid from storage, which also drops the current selection; a caller that needs a
// row selected must do so afterwards.
void TFdPZAdd::LoadLines() {
    QList<TPurchaseLine> lines;
    LoadReceiptLines(DocID, lines);
    SG->setRowCount(0);
    int row = 0;
    for (const TPurchaseLine& l : lines) {
        SG->insertRow(row);
        // The cell order follows the header labels and ends with the ID in hidden column 10. Line
        // values round the quantity to 3 places, multiply, then round to 2: 2.125 at 4.10 gives
        // 8.7125, shown as 8.71.
        const QStringList cells{QString::number(row + 1), l.Kod, l.Nazw, FormatQuantity(l.il), l.JM,
                                FormatAmount(l.CN), FormatAmount(l.CB),
                                FormatAmount(RoundTo(2, RoundTo(3, l.il) * l.CN)),
                                FormatAmount(RoundTo(2, RoundTo(3, l.il) * l.CB)), l.NVat, l.ID};
        for (int c = 0; c < cells.size(); ++c) SG->setItem(row, c, new QTableWidgetItem(cells[c]));
        ++row;
    }
    // The totals are computed from the line records, not by adding up the formatted cells.
    STPZ->setText(FormatAmount(ReceiptLinesValue(lines, false)));
    STb->setText(FormatAmount(ReceiptLinesValue(lines, true)));
}

// Builds a complete header from the widgets. The same snapshot goes to the save, to quick-add and
// to line removal, so a new header field must be read here and also shown by LoadDocument.
TReceiptHeader TFdPZAdd::FromScreen() const {
    TReceiptHeader h;
    h.ID = DocID;
    h.Rej = CBr->currentText();
    h.Nr = Enr->value();
    h.Rok = DocYear;
    h.Mc = DocMonth;
    h.NrR = STnrr->text();
    // Kept in the stored text form, because Save compares it directly with LoadedDate.
    h.Dwy = DateToStoredText(DTwy->date());
    h.IDk = SupplierID;
    h.Alias = Ealias->text().trimmed();
    h.NIP = ENIP->text().trimmed();
    h.Nazw = Mnazw->toPlainText();
    h.RejWZ = Efa->text();
    h.RejZS = Eza->text();
    h.NB = CBNB->currentIndex() == 1 ? "B" : "N";
    h.Wal = CBwal->currentText();
    // A rate that cannot be parsed counts as 1. Save and QuickAdd check the field first, but line
    // removal reaches this without that check.
    h.Kurs = ParseTypedNumber(Ekur->text()).value_or(1);
    h.przel = RateUnitsValue();
    // The codes are those LoadDocument reads back: "1" for UE, "2" for Import, and "0" for
    // domestic, which is also its default.
    h.status = Rkiu->isChecked() ? "1" : Rkii->isChecked() ? "2" : "0";
    h.Notk = M1->toPlainText();
    return h;
}

// Shows the client with this ID, as returned by the list or the card. An empty ID or a client not
// found leaves the current supplier in place.
void TFdPZAdd::ShowSupplier(const QString& id) {
    if (id.isEmpty()) return;
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT ID, Alias, NIP, Nazw, Nazw2 FROM " + Tab("klienci") + " WHERE ID = ?", {id}) ||
        ds.Eof())
        return;
    SupplierID = ds.Str("ID");
    Ealias->setText(ds.Str("Alias"));
    ENIP->setText(ds.Str("NIP"));
    Mnazw->setPlainText((ds.Str("Nazw") + " " + ds.Str("Nazw2")).trimmed());
}

// Completes the supplier from the typed short name when the field is left. Unlike the lookup by ID
// it skips records whose Anul is "T", and TOP 1 takes a single record if several share the name.
void TFdPZAdd::LookupSupplier() {
    const QString alias = Ealias->text().trimmed();
    if (alias.isEmpty()) return;
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT TOP 1 ID, Alias, NIP, Nazw, Nazw2 FROM " + Tab("klienci") +
                           " WHERE Alias = ? AND Anul <> ?",
                   {alias, QString("T")}) ||
        ds.Eof())
        return;
    SupplierID = ds.Str("ID");
    ENIP->setText(ds.Str("NIP"));
    Mnazw->setPlainText((ds.Str("Nazw") + " " + ds.Str("Nazw2")).trimmed());
}

// Writes the header. Closing requires a supplier, while the saves made around line editing and
// printing pass false and accept a receipt that has none yet.
bool TFdPZAdd::Save(bool closing) {
    if (closing && Ealias->text().trimmed().isEmpty()) {
        MH("Wprowadź klienta", Ealias);
        return false;
    }
    if (!CheckNumberFields({Ekur})) return false;
    TReceiptHeader h = FromScreen();
    // The flag is set for a new receipt or when the number text or the date differs from what was
    // loaded. Saving an existing receipt with just its note changed passes false.
    const bool check = OpenMode == "N" || h.NrR != LoadedNumber || h.Dwy != LoadedDate;
    const QString error = SaveReceiptHeader(h, check);
    if (!error.isEmpty()) {
        ShowNotice(error);
        return false;
    }
    // From here on the receipt exists, so later saves compare with the number and date just
    // written instead of treating it as new.
    OpenMode = "E";
    LoadedNumber = h.NrR;
    LoadedDate = h.Dwy;
    LoadLines();
    return true;
}

// Adds one line from the quick panel without opening the line editor: the input is checked, the
// goods card fills what was not typed, prices are worked out on both bases, and the line is
// written together with the header.
void TFdPZAdd::QuickAdd() {
    const QString code = Ekod->text().trimmed();
    const QString name = Enaz->text().trimmed();
    if (name.isEmpty() && code.isEmpty()) return Ekod->setFocus();
    if (!CheckNumberFields({Eil, Ec, Ekur})) return;
    const double q = FieldNumber(Eil);
    const double price = FieldNumber(Ec);
    if (q == 0) return ShowNotice("Podaj ilość");
    if (CBJM->currentText().isEmpty()) return ShowNotice("Podaj jednostkę miary");
    if (price == 0) return ShowNotice("Podaj cenę");
    if (CBsv->currentText().isEmpty()) return ShowNotice("Podaj stawkę VAT");
    TPurchaseLine l;
    l.Kod = code;
    l.Nazw = name;
    // The kind defaults to "T", which stays when the code is empty, unknown or belongs to a card
    // without a kind.
    l.TU = "T";
    {
        TDataSet ds;
        if (!code.isEmpty() &&
            OpenQuery(ds, "SELECT TOP 1 Nazw, TU, Mag, Kat, Pkw, Gr FROM " + Tab("towary") +
                              " WHERE Kod = ? AND Anul <> ?",
                      {code, QString("T")}) &&
            !ds.Eof()) {
            // A name typed by the user wins over the one on the goods card.
            if (l.Nazw.isEmpty()) l.Nazw = ds.Str("Nazw");
            l.TU = ds.Str("TU").isEmpty() ? QString("T") : ds.Str("TU");
            l.Mag = ds.Str("Mag");
            l.Kat = ds.Str("Kat");
            l.PKW = ds.Str("Pkw");
            l.Gr = ds.Str("Gr");
        }
    }
    l.il = RoundTo(3, q);
    l.JM = CBJM->currentText();
    l.NVat = CBsv->currentText();
    // Without dane the percentage comes from the text less its last character: "23%" gives 23,
    // while "zw" leaves "z", which converts to 0. The text is known to be non-empty from the check
    // above.
    const double rate = dane ? dane->GetVatRatePercent(l.NVat) : l.NVat.left(l.NVat.size() - 1).toDouble();
    l.Vat = rate;
    const double k = RoundTo(4, ParseTypedNumber(Ekur->text()).value_or(1));
    const bool gross = CBNB->currentIndex() == 1;
    // The typed price is taken as it is on the chosen basis, and the other price is derived from
    // it with the VAT rate.
    const double net = gross ? NetFromGrossPurchase(RoundTo(PurchasePriceDecimals, price), rate)
                             : RoundTo(PurchasePriceDecimals, price);
    const double grs = gross ? RoundTo(PurchasePriceDecimals, price)
                             : GrossFromNetPurchase(net, rate);
    // Cena keeps the price as typed, on the receipt's basis and in its currency. CN and CB are the
    // net and gross prices converted to the home currency, and the grid's values are computed from
    // those two.
    l.Cena = RoundTo(PurchasePriceDecimals, price);
    l.CN = RoundTo(PurchasePriceDecimals, ToHomeCurrency(net, k, RateUnitsValue()));
    l.CB = RoundTo(PurchasePriceDecimals, ToHomeCurrency(grs, k, RateUnitsValue()));
    l.Cz = l.CN;
    l.Wal = CBwal->currentText();
    l.Kurs = k;
    l.przel = RateUnitsValue();
    TReceiptHeader h = FromScreen();
    BusyCursor busy;
    // On failure the typed fields stay filled, so the user can correct them and try again.
    if (!AddReceiptLine(h, l)) return ShowErrorBox("Błąd", LastExecError);
    OpenMode = "E";
    LoadLines();
    // Prepares for the next item; the unit and the VAT rate are kept because consecutive lines
    // often share them.
    Ekod->clear();
    Enaz->clear();
    Eil->setText("1");
    Ec->setText("0");
    Ekod->setFocus();
}

void TFdPZAdd::ToggleCatalogue() {
    // Visibility has to change before RefreshGoodsList is called, as that method does nothing
    // while the panel is hidden.
    PanKa->setVisible(!PanKa->isVisible());
    if (auto* b = findChild<QPushButton*>("Bkart"))
        b->setStyleSheet(PanKa->isVisible() ? "background-color: #87CEEB" : "background-color: #FF0060");
    if (!PanKa->isVisible()) return;
    RefreshGoodsList();
    Esz->setFocus();
}

namespace {
// The search edit of the catalogue's order is highlighted, the others are white.
void SetSearchColour(QLineEdit* e, bool active) {
    QPalette p = e->palette();
    p.setColor(QPalette::Base, active ? SearchActiveColour : QColor(Qt::white));
    e->setPalette(p);
}
}  // namespace

// Builds the query with its conditions and parameters in step: each added "?" needs its value
// appended at the same point, or the later values shift. Both the list and the locate functions
// use it, so they work with the same filters and order.
TOrderedList TFdPZAdd::GoodsList() const {
    TOrderedList list;
    list.columns = "ID, Kod, Nazw, Kat, Cz, VAT, Wal, STAN, Mag";
    list.from = "FROM " + Tab("towary") + " WHERE Anul <> ?";
    list.params = {QString("T")};
    const QString name = Eszn->text().trimmed();
    // The name narrows the list only in name order; codes and catalogue numbers move the selection
    // instead, through LocateGoods.
    if (GoodsListOrder == 2 && !name.isEmpty()) {
        list.from += " AND " + LikeCI("Nazw");
        list.params << LikePattern(name);
    }
    if (CB0->isChecked()) list.from += " AND STAN > 0";
    // Consigned goods are kept as kind "M".
    static const char* kinds[] = {"", "T", "U", "M"};
    if (CBro->currentIndex() > 0) {
        list.from += " AND TU = ?";
        // The bound keeps the index inside the four-entry array if the combo ever gets more
        // entries.
        list.params << QString(kinds[qBound(0, CBro->currentIndex(), 3)]);
    }
    if (CBgr->currentIndex() > 0) {
        list.from += " AND GR = ?";
        list.params << CBgr->currentText();
    }
    if (CBpr->currentIndex() > 0) {
        list.from += " AND PR = ?";
        list.params << CBpr->currentText();
    }
    // This combo gets no "all" entry in showEvent, so the filter applies whenever several
    // warehouses are in use and one is shown.
    if (MultiWarehouse == "T" && !CBm->currentText().isEmpty()) {
        list.from += " AND Mag = ?";
        list.params << CBm->currentText();
    }
    list.orderField = GoodsListOrder == 2 ? "Nazw" : GoodsListOrder == 3 ? "Kat" : "Kod";
    return list;
}

// Requeries the catalogue after a change of filter, order or stock and starts again at the first
// row. A caller that wants to keep its place must locate the row afterwards by ID.
void TFdPZAdd::RefreshGoodsList() {
    if (!PanKa->isVisible()) return;
    BusyCursor busy;
    for (int i = 0; i < 3; ++i)
        SetSearchColour(std::array<QLineEdit*, 3>{Esz, Eszn, Eszu}[i], GoodsListOrder == i + 1);
    const TOrderedList list = GoodsList();
    if (!Goods->SetQuery(list.Select(), list.params)) ShowErrorBox("Błąd", LastExecError);
    Goods->SetMarkedColumn(GoodsListOrder == 2 ? 1 : GoodsListOrder == 3 ? 2 : 0);
    // Selecting a row also makes it current, and the current row is what the add and card actions
    // read.
    if (Goods->rowCount({}) > 0) DBGk->selectRow(0);
}

// Called for the code and catalogue-number edits, not for the name. An empty text returns to the
// first row; when nothing matches, the selection stays where it is.
void TFdPZAdd::LocateGoods() {
    QLineEdit* e = GoodsListOrder == 3 ? Eszu : Esz;
    const QString text = e->text().trimmed();
    if (text.isEmpty()) {
        if (Goods->rowCount({}) > 0) DBGk->selectRow(0);
        return;
    }
    const int row = LocateInList(*Goods, GoodsList(), GoodsListOrder == 3 ? "Kat" : "Kod", text);
    if (row >= 0) DBGk->selectRow(row);
}

// Works out the price while the row is displayed, from the current basis, currency and rate on the
// screen. The stored price is rounded to 2 places, raised by VAT on the gross basis, then
// converted if needed.
QString TFdPZAdd::GoodsPriceText(const TSqlRow& r) const {
    double price = RoundTo(2, r.Float("Cz"));
    if (CBNB->currentIndex() == 1) price = GrossFromNet2(price, RoundTo(1, r.Float("VAT")));
    const double rate = RoundTo(4, FieldNumber(Ekur));
    // Converts only goods whose currency is filled in and differs from the receipt's; a rate of 0
    // is skipped to avoid dividing by it. With a rate per unit of 4, a price of 40.00 shows as
    // 10.00.
    if (r.Str("Wal") != CBwal->currentText() && !r.Str("Wal").isEmpty() && rate != 0)
        price /= RatePerUnit(rate, RateUnitsValue());
    return FormatAmount(price);
}

// If a receipt was loaded with HUF and 100 units, choosing another currency takes that currency's
// units, and going back to HUF gives the kept 100 again.
int TFdPZAdd::RateUnitsValue() const {
    const QString currency = CBwal->currentText();
    if (!rateUnitsCurrency_.isEmpty() && currency == rateUnitsCurrency_) return rateUnitsKept_;
    return CurrencyUnits(currency);
}

void TFdPZAdd::ShowCatalogueCard() {
    const int row = DBGk->currentIndex().row();
    if (row < 0 || row >= Goods->rowCount({})) return MH("Wybierz pozycję kartoteki", DBGk);
    QDialog* card = EnsureFtowarAdd();
    if (!card) return ShowNotice(NotAvailableText("NTOW"));
    // The ID is read before the card opens, because the refresh afterwards replaces the rows and
    // may move this one.
    const QString id = Goods->Id(row);
    SetField(card, "OpenMode", "E");
    SetField(card, "GoodsID", id);
    if (ShowModal(card) != QDialog::Accepted) return;
    RefreshGoodsList();
    const int back = LocateIdInList(*Goods, GoodsList(), id);
    // A negative result means the edited goods no longer pass the filters; the first row then
    // stays selected.
    if (back >= 0) DBGk->selectRow(back);
}

void TFdPZAdd::AddLineFromCatalogue() {
    const QModelIndex at = DBGk->currentIndex();
    if (!at.isValid() || at.row() >= Goods->rowCount({})) return;
    // The row is held as a copy, since the line editor call below may requery the model.
    const TSqlRow r = Goods->Row(at.row());
    if (r.Id().isEmpty()) return;
    OpenLineEditor(false, r.Str("Kod"), r.Str("Mag"));
    // A new line can change the stock, and with it the shown quantity and whether the goods pass
    // the "stock > 0" filter.
    RefreshGoodsList();
}

// Opens the line form for a new line or for the selected one, then reloads the grid and saves the
// header. The preset code and warehouse come from the catalogue and are empty when the line is
// entered by hand.
void TFdPZAdd::OpenLineEditor(bool change, const QString& presetCode, const QString& presetWarehouse) {
    QString lineId;
    int position = SG->rowCount() + 1;
    if (change) {
        const int row = SG->currentRow();
        if (row < 0 || !SG->item(row, 10)) return;
        lineId = SG->item(row, 10)->text();
        position = row + 1;
    } else {
        // Gross prices are accepted for domestic purchases only, so a new line is refused here
        // before anything is written.
        if (!Rkik->isChecked() && CBNB->currentIndex() == 1)
            return ShowNotice("Cenę brutto możemy wybrać tylko przy zakupie Krajowym");
        // A new receipt writes its header first.
        if (OpenMode == "N" && !Save(false)) return;
    }
    auto* poz = EnsureForm<TFzakPoz>();
    if (!poz) return ShowNotice(NotAvailableText("NPOZ"));
    // The form's fields are assigned on both paths, including the ones set to empty, so nothing
    // from an earlier use carries over into this line.
    poz->OpenMode = change ? "E" : "N";
    poz->LineID = lineId;
    poz->DocID = DocID;
    poz->ReceiptID = change ? QString() : DocID;
    poz->Draft = nullptr;
    poz->DocNumber = STnrr->text();
    poz->SupplierAlias = Ealias->text();
    // The numbers match the status codes in FromScreen: 0 domestic, 1 UE, 2 Import.
    poz->Origin = Rkik->isChecked() ? 0 : Rkiu->isChecked() ? 1 : 2;
    poz->Currency = CBwal->currentText();
    poz->ExchangeRate = Ekur->text();
    poz->ExchangeRateUnits = RateUnitsValue();
    poz->DocDate = DateToStoredText(DTwy->date());
    poz->DocKind = "PZ";
    poz->PriceBasis = CBNB->currentIndex() == 1 ? "B" : "N";
    poz->Position = position;
    poz->PresetCode = presetCode;
    poz->PresetWarehouse = presetWarehouse;
    // New goods cards get the next automatic code when the setting asks for it.
    poz->AutoCode = !change && Settings().Text("AUTON", "N") == "T" ? "T" : "";
    poz->NewGoodsID.clear();
    ShowModal(poz);
    // The form's result is not examined: the lines are read again and the header saved even after
    // a cancel.
    LoadLines();
    Save(false);
    // Must follow Save, which rebuilds the grid on success and would drop the selection.
    if (!change && SG->rowCount() > 0) SG->selectRow(SG->rowCount() - 1);
    // A goods card made by the line editor is shown in the catalogue.
    if (!change && !poz->NewGoodsID.isEmpty() && PanKa->isVisible()) {
        RefreshGoodsList();
        const int row = LocateIdInList(*Goods, GoodsList(), poz->NewGoodsID);
        if (row >= 0) DBGk->selectRow(row);
    }
}

// Removes the selected line after a confirmation that defaults to no. The current header goes
// along with the removal, and the grid is reloaded even after a failure so that it shows what is
// really stored.
void TFdPZAdd::RemoveSelectedLine() {
    const int row = SG->currentRow();
    if (row < 0 || !SG->item(row, 10)) return;
    const QString id = SG->item(row, 10)->text();
    if (AskYesNoDefaultNo("Usunąć pozycję " + SG->item(row, 1)->text() + " ?") != mrYes) return;
    TReceiptHeader h = FromScreen();
    if (!RemoveReceiptLine(h, id)) ShowErrorBox("Błąd", LastExecError);
    LoadLines();
}

// Maps the function keys to the actions of the bottom buttons. F12 clicks the button itself, so it
// takes the same save-and-close path; unhandled keys go to QDialog, which keeps Escape working.
void TFdPZAdd::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_F12: Bzap->click(); return;
        case Qt::Key_F6: OpenLineEditor(false); return;
        case Qt::Key_F7: ToggleCatalogue(); return;
        case Qt::Key_F8: PanSS->setVisible(!PanSS->isVisible()); return;
        default: QDialog::keyPressEvent(e);
    }
}

}  // namespace trovela
