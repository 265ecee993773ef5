/*
 * Edits one warehouse document of the kind given at construction: a goods issue WZ, an internal
 * issue RW, a receipt PW or a transfer MM. `FormShow` prepares a new document or loads an existing
 * one into `Doc` and `Lines`, which the widgets mirror from then on. Before a write,
 * `GatherHeader` copies the widgets into `Doc`; the stock routines then store the line or header,
 * and the grid and totals are redrawn from `Lines`. WZ lines are entered in the modal `TFpozAdd`,
 * lines of the other kinds in the panel `Pan` saved by `BzappClick`. Lines are stored with their
 * stock movements as soon as they are confirmed, so `BzapClick` only has to write the header and
 * its number.
 */
#include "warehouse/StockEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "core/Dates.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/Texts.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/HomeCurrency.h"
#include "dictionaries/ExchangeRates.h"
#include "dictionaries/Register.h"
#include "dictionaries/TFwal.h"
#include "core/forms/SteadyLabel.h"
#include "core/forms/DropDownCombo.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/LinkTable.h"
#include "core/forms/NumberField.h"
#include "core/forms/ScrollBarGround.h"
#include "clients/ClientRecord.h"
#include "printing/preview/DocumentPrints.h"
#include "sales/editor/TFpozAdd.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"
#include "warehouse/GoodsPicker.h"
#include "warehouse/StockNumbering.h"

namespace trovela {

namespace {

// The rate comes from the rate table by its label. The fallback, normally the rate already on the
// line, is used just when no data object `dane` exists.
double VatOf(const QString& label, double fallback) {
    if (dane) return dane->GetVatRatePercent(label);
    return fallback;
}

// The grid cell is rendered as rich text, so the code, serial number and name are escaped first; a
// name holding "<" would otherwise break the markup. The serial number is shown when there is one.
QString LineCell(const TStockLine& l) {
    QString t = "<b><font color=\"#000099\">" + HtmlText(l.Kod) + "</font></b>";
    if (!l.sn.isEmpty()) t += "        (S/N " + HtmlText(l.sn) + " )";
    return t + "<br>" + HtmlText(l.Nazw);
}

}  // namespace

// Builds the window once for its kind. Widgets that a kind does not need are not created, and
// later code tests the pointer (`if (CBjm)`, `if (Bdru)`) or `kind_` before touching them, so a
// new use of such a widget needs the same test.
TStockEditor::TStockEditor(const QString& kind, const QString& caption, const QString& heading,
                           QWidget* parent)
    : QDialog(parent), kind_(kind) {
    setWindowTitle(caption);
    resize(1300, 700);
    auto* root = new QVBoxLayout(this);
    // Top bar: register, number, date.
    auto* top = new QHBoxLayout;
    auto* head = new QLabel("<b>" + heading + "</b>");
    top->addWidget(head);
    top->addStretch();
    top->addWidget(new QLabel("wystawiono w Rej."));
    CBr = new QComboBox;
    CBr->setObjectName("CBr");
    top->addWidget(CBr);
    top->addWidget(new QLabel("z Nr."));
    Enr = new QLineEdit;
    Enr->setObjectName("Enr");
    Enr->setMaximumWidth(90);
    MakeNumberField(Enr, true);
    top->addWidget(Enr);
    STnrr = new QLabel;
    STnrr->setObjectName("STnrr");
    STnrr->setMinimumWidth(150);
    top->addWidget(STnrr);
    top->addWidget(new QLabel("Dn."));
    DTwy = new QDateEdit(QDate::currentDate());
    DTwy->setObjectName("DTwy");
    DTwy->setDisplayFormat("dd MMM yyyy");
    DTwy->setCalendarPopup(true);
    top->addWidget(DTwy);
    Bkon = new QPushButton("   Zakończ");
    Bkon->setObjectName("Bkon");
    top->addWidget(Bkon);
    root->addLayout(top);

    auto* split = new QSplitter;
    Picker = new TGoodsPicker;
    Picker->GoodsOnly = kind_ != "WZ";
    if (kind_ == "WZ") Picker->ShowKindFilters();
    split->addWidget(Picker);
    auto* right = new QWidget;
    auto* rv = new QVBoxLayout(right);
    rv->setContentsMargins(0, 0, 0, 0);
    if (kind_ == "WZ") {
        rv->addWidget(new QLabel("<b>Lista towarów zdejmowanych ze stanu dla :</b>"));
        auto* g = new QGridLayout;
        // Creates the field, stores it in the member passed by reference, and takes two grid
        // columns: the label in `col`, the field in `col + 1`. Callers therefore step their
        // columns by two.
        auto edit = [&](QLineEdit*& e, const char* name, const char* label, int row, int col) {
            e = new QLineEdit;
            e->setObjectName(name);
            g->addWidget(new QLabel(label), row, col);
            g->addWidget(e, row, col + 1);
        };
        edit(Ealias, "Ealias", "Alias", 0, 0);
        edit(En, "En", "Nazwa", 0, 2);
        edit(Eu, "Eu", "Ulica", 1, 0);
        edit(Ekp, "Ekp", "Kod", 1, 2);
        edit(Em, "Em", "Miasto", 1, 4);
        CBNB = new QComboBox;
        CBNB->setObjectName("CBNB");
        CBNB->addItems({"netto", "brutto"});
        g->addWidget(CBNB, 2, 3);
        edit(Erabk, "Erabk", "Rabat %", 2, 0);
        MakeNumberField(Erabk);
        Erabk->setText("0,00");
        CBrc = new QComboBox;
        CBrc->setObjectName("CBrc");
        CBrc->addItems({PriceLevel1Name, PriceLevel2Name, PriceLevel3Name, PriceLevel4Name});
        g->addWidget(CBrc, 2, 5);
        HLrab = new TLinkLabel(HtmlLink("R", "przelicz"));
        HLrab->setObjectName("HLrab");
        g->addWidget(HLrab, 2, 2);
        edit(Ma, "Ma", "Adres dostawy", 3, 0);
        // The drivers named on the firm's documents are read by a pass over every document: when
        // the user first comes to the combo, not at each opening. A text already there stays.
        auto* drivers = new TDropDownCombo;
        drivers->AtFirstUse = [drivers] {
            // Adding the first item to an empty combo makes it current and would replace what the
            // user has typed, so the text is kept here and put back after the names are loaded.
            const QString typed = drivers->currentText();
            TDataSet ds;
            if (OpenQuery(ds, "SELECT DISTINCT WarDo FROM " + Tab("dok") + " WHERE WarDo <> ''"))
                for (; !ds.Eof(); ds.Next()) drivers->addItem(ds.Str("WarDo"));
            drivers->setEditText(typed);
        };
        CBkier = drivers;
        CBkier->setObjectName("CBkier");
        CBkier->setEditable(true);
        g->addWidget(new QLabel("Kierowca"), 3, 2);
        g->addWidget(CBkier, 3, 3);
        CBwal = new QComboBox;
        CBwal->setObjectName("CBwal");
        g->addWidget(new QLabel("waluta"), 4, 0);
        g->addWidget(CBwal, 4, 1);
        edit(Ekur, "Ekur", "Po kursie", 4, 2);
        MakeNumberField(Ekur);
        Ekur->setText("1,0000");
        B1xkurs = new QPushButton("1/x");
        B1xkurs->setObjectName("B1xkurs");
        g->addWidget(B1xkurs, 4, 4);
        HLkur = new TLinkLabel(HtmlLink("KU", "kursy"));
        HLkur->setObjectName("HLkur");
        g->addWidget(HLkur, 4, 5);
        Bszkli = new QPushButton("F4 - Szukaj");
        Bszkli->setObjectName("Bszkli");
        g->addWidget(Bszkli, 0, 4);
        CBjez = new QComboBox;
        CBjez->setObjectName("CBjez");
        CBjez->addItems({"Polskim", "Angielskim", "Niemieckim"});
        g->addWidget(new QLabel("w języku"), 5, 0);
        g->addWidget(CBjez, 5, 1);
        CBrab = new QCheckBox("Drukuj rabat");
        CBrab->setObjectName("CBrab");
        g->addWidget(CBrab, 5, 3);
        rv->addLayout(g);
        if (Fkontrol) AttachAutoComplete(Ealias, &TFkontrol::SLal);
    } else {
        rv->addWidget(new QLabel(kind_ == "MM" ? "<b>Lista towarów wprowadzanych do magazynu</b>"
                                               : "<b>Pozycje dokumentu</b>"));
    }
    auto* wbar = new QHBoxLayout;
    // Created for WZ and RW as well, where it stays hidden, because `FormShow` fills it and the
    // line saves read its text without asking for the kind.
    CBm2 = new QComboBox;
    CBm2->setObjectName("CBm2");
    if (kind_ == "MM" || kind_ == "PW") {
        wbar->addWidget(new QLabel(kind_ == "MM" ? "Do magazynu" : "Magazyn"));
        wbar->addWidget(CBm2);
    } else {
        CBm2->hide();
    }
    Bdod = new QPushButton("F5 - Dodaj pozycję");
    Bdod->setObjectName("Bdod");
    wbar->addWidget(Bdod);
    // A goods issue takes its goods from the list (Enter or a double click); F5 adds a line by hand.
    Bdod->setVisible(kind_ != "WZ");
    BdodR = new QPushButton(kind_ == "WZ" ? "F5 - Dodaj pozycję z ręki" : "F6 - Dodaj nową pozycję");
    BdodR->setObjectName("BdodR");
    wbar->addWidget(BdodR);
    BdodR->setVisible(kind_ == "WZ" || kind_ == "PW");
    wbar->addStretch();
    rv->addLayout(wbar);
    SGt = new TLinkTable;
    SGt->setObjectName("SGt");
    // The order of these columns is the order of the cells `LineCells` returns, and `FormShow`
    // hides column 2 by its index. The last column has no width and carries the line's ID.
    SGt->SetColumns({{"Kod / Nazwa towaru", 260, true},
                     {"Ilość", 70},
                     {kind_ == "WZ" ? "Cena" : "Cena zakupu", 80},
                     {"AKCJA", 170, true},
                     {"ID", 0}});
    // Once the lines fill the grid, each line added changes its scroll bar's range: the bar is
    // painted over its own box, and only the strip of its slider that moved is drawn again,
    // where the window, the splitter and the grid's frame painted under it at every line.
    GroundScrollBars(SGt);
    rv->addWidget(SGt, 1);

    Pan = new QWidget;
    Pan->setObjectName("Pan");
    auto* pf = new QGridLayout(Pan);
    // Same pattern as the header fields above: the label in `col`, the field beside it in `col +
    // 1`, with the member set through the reference.
    auto panelEdit = [&](QLineEdit*& e, const char* name, const char* label, int row, int col) {
        e = new QLineEdit;
        e->setObjectName(name);
        pf->addWidget(new QLabel(label), row, col);
        pf->addWidget(e, row, col + 1);
    };
    panelEdit(Ekod, "Ekod", "Kod", 0, 0);
    panelEdit(Mn, "Mn", "Nazwa", 0, 2);
    panelEdit(Ei, "Ei", "Ilość", 1, 0);
    panelEdit(Ecz, "Ecz", "Cena zakupu", 1, 2);
    panelEdit(Ecn, "Ecn", kind_ == "WZ" ? "Cena" : "Cena netto", 2, 0);
    MakeNumberField(Ei);
    MakeNumberField(Ecz);
    MakeNumberField(Ecn);
    // RW and MM lines go without these fields. `ShowPanelExtras` and `BzappClick` test `CBjm` to
    // learn whether the whole group was built.
    if (kind_ == "PW" || kind_ == "WZ") {
        auto panelCombo = [&](QComboBox*& c, const char* name, const char* label, int row, int col) {
            c = new QComboBox;
            c->setObjectName(name);
            c->setEditable(true);
            pf->addWidget(new QLabel(label), row, col);
            pf->addWidget(c, row, col + 1);
        };
        panelCombo(CBjm, "CBjm", "JM", 3, 0);
        panelCombo(CBsv, "CBsv", "VAT", 3, 2);
        panelCombo(CBgr, "CBgr", "Grupa", 4, 0);
        panelEdit(Ekat, "Ekat", "Nr katalogowy", 4, 2);
        panelEdit(Epkw, "Epkw", "PKWiU", 5, 0);
        panelEdit(Esn, "Esn", "S/N", 5, 2);
        CBdw = new QCheckBox("Data ważn.");
        CBdw->setObjectName("CBdw");
        DTdw = new QDateEdit(QDate::currentDate());
        DTdw->setObjectName("DTdw");
        DTdw->setCalendarPopup(true);
        pf->addWidget(CBdw, 6, 0);
        pf->addWidget(DTdw, 6, 1);
    }
    Bzapp = new QPushButton("Zapisz");
    Bzapp->setObjectName("Bzapp");
    Brez = new QPushButton("Rezygnuję");
    Brez->setObjectName("Brez");
    pf->addWidget(Bzapp, 7, 2);
    pf->addWidget(Brez, 7, 3);
    rv->addWidget(Pan);
    Pan->hide();
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    root->addWidget(split, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel("Notatka"));
    M1 = new QPlainTextEdit;
    M1->setObjectName("M1");
    M1->setMaximumHeight(50);
    bottom->addWidget(M1, 1);
    bottom->addWidget(new QLabel("Razem ilość"));
    STsu = SteadyLabel("0");
    STsu->setObjectName("STsu");
    // The label sits in a holder widget made by `SteadyLabel`, so it is the parent that goes into
    // the layout; adding the label itself would pull it out of its holder.
    bottom->addWidget(STsu->parentWidget());
    bottom->addWidget(new QLabel("Razem wartość"));
    STwart = SteadyLabel("0,00");
    STwart->setObjectName("STwart");
    bottom->addWidget(STwart->parentWidget());
    CBzc = new QComboBox;
    CBzc->setObjectName("CBzc");
    CBzc->addItems({"bez ceny", "z ceną zakupu", "z ceną netto", "z ceną brutto", "z ceną netto i brutto"});
    CBzc->setVisible(kind_ == "WZ" || kind_ == "RW");
    bottom->addWidget(CBzc);
    CBdr = new QCheckBox("Drukuj dokument");
    CBdr->setObjectName("CBdr");
    CBdr->setChecked(true);
    CBdr->setVisible(kind_ != "WZ");
    bottom->addWidget(CBdr);
    if (kind_ == "WZ") {
        Bdru = new QPushButton("F11 - Drukuj");
        Bdru->setObjectName("Bdru");
        bottom->addWidget(Bdru);
    }
    Bzap = new QPushButton("F12 - Zapisz");
    Bzap->setObjectName("Bzap");
    bottom->addWidget(Bzap);
    root->addLayout(bottom);

    connect(Bkon, &QPushButton::clicked, this, &TStockEditor::BkonClick);
    connect(Bzap, &QPushButton::clicked, this, [this] { BzapClick(true); });
    connect(Bzapp, &QPushButton::clicked, this, &TStockEditor::BzappClick);
    connect(Brez, &QPushButton::clicked, this, [this] { ShowPanel(false); });
    connect(Bdod, &QPushButton::clicked, this, &TStockEditor::OpenLineFromGoods);
    connect(BdodR, &QPushButton::clicked, this, &TStockEditor::OpenFreeLine);
    connect(Picker, &TGoodsPicker::Picked, this, &TStockEditor::OpenLineFromGoods);
    // The setting is stored the other way round from the box: checked writes "N", unchecked "T",
    // and `FormShow` reads it back as checked when it is "N". While the form loads nothing is
    // written.
    connect(Picker->CBzer, &QCheckBox::toggled, this, [this](bool on) {
        if (!loading_ && kind_ == "WZ" && dane) dane->SaveSetting("ZEROWE", on ? "N" : "T");
    });
    connect(SGt, &TLinkTable::LinkClicked, this, &TStockEditor::LinkClicked);
    // `activated` fires for the user's choice and not for `setCurrentIndex`, so loading a document
    // does not renumber it. A saved document keeps its number whatever register is chosen.
    connect(CBr, &QComboBox::activated, this, [this] {
        if (!Doc.Saved) NextNumber();
    });
    // `textEdited` reports typing alone, so the `setText` in `NextNumber` does not come back here
    // as a number chosen by the user.
    connect(Enr, &QLineEdit::textEdited, this, [this](const QString& t) {
        const int n = int(VariantToFloat(ParseTypedNumber(t).value_or(0)));
        // A number counts as typed when it is positive and differs from the proposal. With 17
        // proposed, typing 25 sets `TypedNr` to 25; typing 17 again, clearing the field or
        // entering something unreadable sets it back to 0.
        Doc.TypedNr = n > 0 && n != proposedNr_ ? n : 0;
        if (!Doc.Saved && Fkontrol)
            STnrr->setText(Fkontrol->FormatDocumentNumber(CBr->currentText(), QString::number(n),
                                                          DTwy->date().toString("MM"),
                                                          DTwy->date().toString("yyyy")));
    });
    connect(DTwy, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (loading_ || Doc.Saved) return;
        // The number is proposed anew when the month or year changes, as numbering takes the date
        // into account. From 5 to 20 January the number stays; from 31 January to 1 February a new
        // one is fetched, and a number typed earlier is dropped by `NextNumber`.
        if (d.toString("yyyyMM") != Doc.Dwy.toString("yyyyMM")) {
            // Set before the call so that `Doc` already holds the new date while the number is
            // worked out. The assignment after the block covers a change within the month.
            Doc.Dwy = d;
            NextNumber();
        }
        Doc.Dwy = d;
    });
    if (HLrab) connect(HLrab, &TLinkLabel::LinkClicked, this, [this] { HLrabAnchorClick(); });
    if (CBNB)
        connect(CBNB, &QComboBox::currentIndexChanged, this, [this] {
            // `Doc.NB` has to change first, because `ShowLines` picks the net or gross price of a
            // line by it and the totals use it as their basis. During loading the goods list is
            // left alone, as `FormShow` reads it once at the end.
            Doc.NB = CBNB->currentIndex() == 1 ? "B" : "N";
            ShowLines();
            if (!loading_) Picker->Refresh();
        });
    if (kind_ == "WZ") {
        // The goods list shows the price of the chosen level and basis in the document's currency.
        Picker->ShowPriceColumn([this](const TSqlRow& r) {
            // The combo index, counted from 0, becomes the level 1 to 4 in the column name: the
            // second level with "brutto" chosen reads `CB2`. The clamp turns an empty combo's
            // index −1 into level 1.
            const int level = std::clamp(CBrc->currentIndex(), 0, 3) + 1;
            const QString field = (CBNB->currentIndex() == 1 ? "CB" : "CN") + QString::number(level);
            return FormatAmount(ConvertGoodsPrice(r.Float(field), r.Str("Wal")));
        });
        connect(CBrc, &QComboBox::activated, this, [this] { Picker->Refresh(); });
        connect(CBwal, &QComboBox::activated, this, [this] {
            // `ConvertGoodsPrice` reads the currency and rate from `Doc`, not from the widgets, so
            // they are gathered before the list asks for its prices again.
            GatherHeader();
            Picker->Refresh();
        });
        connect(Ekur, &QLineEdit::editingFinished, this, [this] {
            GatherHeader();
            Picker->Refresh();
        });
    }
    if (Ealias)
        connect(Ealias, &QLineEdit::editingFinished, this, [this] {
            // An alias that matches no client is ignored here, and the name and address typed by
            // the user stay as they are. An empty alias starts no search.
            if (!Ealias->text().isEmpty()) LookupClient(Ealias->text(), false);
        });
    if (Bszkli) connect(Bszkli, &QPushButton::clicked, this, &TStockEditor::BszkliClick);
    if (HLkur) connect(HLkur, &TLinkLabel::LinkClicked, this, [this] { HLkurAnchorClick(); });
    if (Bdru) connect(Bdru, &QPushButton::clicked, this, [this] { BdruClick(); });
    if (B1xkurs)
        connect(B1xkurs, &QPushButton::clicked, this, [this] {
            // Turns a rate quoted the other way round, keeping 4 decimals: 4,0000 becomes 0,2500.
            // Zero is refused because it is the divisor.
            const double rate = VariantRound4(FieldNumber(Ekur));
            if (rate == 0) return ShowNotice("Kurs musi być różny od zera");
            Ekur->setText(QString::number(VariantRound4(1 / rate), 'f', 4).replace('.', ','));
        });
}

// The form is filled again whenever it is shown, so one instance can serve many documents;
// whatever `FormShow` does not reset is carried over from the previous one.
void TStockEditor::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    FormShow();
}

void TStockEditor::FormShow() {
    if (NeedsPurchaseRight() && !HasRight(RightC1)) {
        // The refusal waits for the event loop because the dialog is still in the middle of being
        // shown. It calls `QDialog::reject` directly: the class's own `reject` would ask about
        // unsaved lines and discard drafts, though nothing has been loaded yet.
        QTimer::singleShot(0, this, [this] { QDialog::reject(); });
        return;
    }
    // While this is set, the handlers for the date, the stock filter and the net/gross combo hold
    // back their renumbering, settings writes and goods reads. It has to be cleared at the end,
    // after the last widget is set.
    loading_ = true;
    Saved = false;
    // The picker reads its goods at each change of its warehouse or of its stock filter: both are
    // set on the way here (the warehouse's first item added to an empty list, the document's
    // warehouse picked), and the goods are read once, at the end, with the filters as they stand.
    QSignalBlocker pickerWarehouse(Picker->CBm), pickerStock(Picker->CBzer);
    const bool purchase = HasRight(RightC1, "N");
    Ecz->setVisible(purchase);
    // In a WZ column 2 is the selling price and stays visible. For the other kinds it is the
    // purchase price, shown just to users holding the right.
    SGt->setColumnHidden(2, kind_ != "WZ" && !purchase);
    if (dane) {
        dane->FillDictionaryCombo(Picker->CBm, "MG");
        dane->FillDictionaryCombo(Picker->CBgt, "GT", {}, true);
        if (kind_ == "WZ") dane->FillDictionaryCombo(Picker->CBpr, "PR", {}, true);
        dane->FillDictionaryCombo(CBm2, "MG");
        dane->FillRegisterCombo(CBr, kind_);
        // A kind without a register gets one named after the kind, so that numbering has a
        // register to work in. The second test below covers the case where there is no data object
        // to fill the combo.
        if (CBr->count() == 0) {
            dane->EnsureDocumentRegister(kind_, kind_);
            CBr->addItem(kind_);
        }
    }
    if (CBr->count() == 0) CBr->addItem(kind_);
    if (CBwal) {
        if (dane) dane->FillDictionaryCombo(CBwal, "SW");
        if (CBwal->count() == 0) CBwal->addItem("PLN");
        CBkier->setEditText(QString());
    }
    if (CBjm && dane) {
        dane->FillDictionaryCombo(CBjm, "JM");
        dane->FillVatRateCombo(CBsv);
        dane->FillDictionaryCombo(CBgr, "GT", {}, true);
    }
    if (Picker->CBm->count() == 0) Picker->CBm->addItem("1");
    // Without a dictionary a transfer defaults to target "2" against the source "1" set above,
    // since `OpenLineFromGoods` refuses two equal warehouses.
    if (CBm2->count() == 0) CBm2->addItem(kind_ == "MM" ? "2" : "1");
    Picker->CBm->setVisible(MultiWarehouse == "T" || kind_ == "MM");
    Picker->CBzer->setVisible(kind_ == "WZ" && WarehouseEnabled == "T");
    if (kind_ == "WZ") {
        Picker->CBzer->setChecked(Settings().Text("ZEROWE", "T") == "N");
        CBzc->setCurrentIndex(std::clamp(VariantToInt(Settings().Text("CENWZ", "0")), 0, 4));
    }
    ShowPanel(false);
    // Runs before the new draft header is written further down, so that the fresh row cannot be
    // among the drafts dealt with here.
    if (kind_ == "WZ" && Fkontrol) Fkontrol->DiscardUnsavedDocuments(true, "dok");
    Lines.clear();
    if (OpenMode == "N") {
        // A fresh `TStockDoc` also clears `Exists`, `Saved` and `Written`. Left over from the
        // previous document, they would make the routines treat the new header as a row already
        // stored.
        Doc = TStockDoc{};
        Doc.Typ = kind_;
        Doc.ID = NewRecordId(kind_ == "WZ" ? "WZ" : "M");
        DocID = Doc.ID;
        DTwy->setDate(QDate::currentDate());
        Doc.Dwy = DTwy->date();
        M1->clear();
        if (Ealias) {
            for (QLineEdit* e : {Ealias, En, Eu, Ekp, Em, Ma}) e->clear();
            Erabk->setText("0,00");
            // A caller may preset the client. The alias is then looked up just as if it had been
            // typed, which also brings the client's discount and price level.
            if (!ClientAlias.isEmpty()) {
                Ealias->setText(ClientAlias);
                LookupClient(ClientAlias, false);
            }
        }
        // The number comes before the draft header is written, so the row stored below already
        // carries the register and number. It needs the register combo and the date set above.
        NextNumber();
        if (kind_ == "WZ") {
            GatherHeader();
            // A WZ gets its header row at opening, before it has lines. If that fails, the user is
            // told and the form stays open.
            const TStockResult r = WriteUnsavedHeader(Doc);
            if (!r.ok) ShowNotice(r.error);
        }
    } else if (!LoadStockDoc(DocID, Doc, &Lines)) {
        ShowNotice("Nie znaleziono dokumentu");
    } else {
        M1->setPlainText(Doc.Inf);
        STnrr->setText(Doc.NrR);
        Enr->setText(QString::number(Doc.Nr));
        // A loaded document's own number counts as the proposal, so leaving the field alone is not
        // taken for a typed number.
        proposedNr_ = Doc.Nr;
        const int r = CBr->findText(Doc.Rej, Qt::MatchFixedString);
        if (r >= 0) CBr->setCurrentIndex(r);
        DTwy->setDate(Doc.Dwy);
        // Selects the stored value without regard to case. A value missing from the list leaves
        // the combo on its present item.
        auto pick = [](QComboBox* c, const QString& v) {
            const int i = c->findText(v, Qt::MatchFixedString);
            if (i >= 0) c->setCurrentIndex(i);
        };
        if (kind_ == "MM") {
            pick(Picker->CBm, Doc.Alias);
            pick(CBm2, Doc.AlOdb);
        } else if (kind_ == "PW") {
            pick(CBm2, Doc.Alias);
        } else if (kind_ == "RW") {
            pick(Picker->CBm, Doc.Alias);
        } else {
            // Where the warehouse is kept depends on the kind: a WZ has it in `BankS`, because
            // `Alias` holds its client, while the other kinds keep it in `Alias`. `GatherHeader`
            // writes with the same mapping, so the two must change together.
            pick(Picker->CBm, Doc.BankS);
            Ealias->setText(Doc.Alias);
            En->setText(Doc.Nazw);
            Eu->setText(Doc.Ulic);
            Ekp->setText(Doc.KodP);
            Em->setText(Doc.Mias);
            CBNB->setCurrentIndex(Doc.NB == "B" ? 1 : 0);
            Ma->setText(Doc.AdrDo);
            Erabk->setText(FormatAmount(Doc.PrRab));
            CBkier->setCurrentText(Doc.WarDo);
            const int w = CBwal->findText(Doc.Wal, Qt::MatchFixedString);
            if (w >= 0) CBwal->setCurrentIndex(w);
            Ekur->setText(QString::number(RateOrOne(Doc.Kurs), 'f', 4).replace('.', ','));
            // An index outside the three languages falls back to the first one.
            CBjez->setCurrentIndex(Doc.Defni >= 0 && Doc.Defni < 3 ? Doc.Defni : 0);
            CBrab->setChecked(Doc.status == "T");
        }
    }
    // The lines are drawn first, then the goods list is read once with its warehouse and filter in
    // place. `loading_` is still set during both.
    ShowLines();
    pickerWarehouse.unblock();
    pickerStock.unblock();
    Picker->Refresh();
    Picker->Esz->setFocus();
    loading_ = false;
}

// Converts a goods card's price into the document's currency; an empty currency means PLN. Equal
// currencies use the rate 1; otherwise the price is divided by the document's rate per single
// unit, so 100,00 PLN at a rate of 4,0000 for one unit gives 25,00. Rounding is done on the way in
// and again on the result.
double TStockEditor::ConvertGoodsPrice(double price, const QString& goodsCurrency) const {
    const QString docCurrency = Doc.Wal.isEmpty() ? QString("PLN") : Doc.Wal;
    const QString goods = goodsCurrency.isEmpty() ? QString("PLN") : goodsCurrency;
    const double rate = goods == docCurrency ? 1 : RatePerUnit(VariantRound4(Doc.Kurs), Doc.Przel);
    return VariantRound2(VariantRound2(price) / rate);
}

// Fills the client fields from the record found by ID or by alias, leaving out cancelled records
// (`Anul` = "T"). When nothing is found or the query fails, it returns false with the fields
// untouched.
bool TStockEditor::LookupClient(const QString& key, bool byId) {
    TDataSet k;
    if (!OpenQuery(k,
                   "SELECT Alias, Nazw, Nazw2, NIP, Mias, Ulic, KodP, Rab, Cen, AdrD FROM " + Tab("klienci") +
                       (byId ? " WHERE ID = ?" : " WHERE Alias = ?") + " AND Anul <> ?",
                   {key, QString("T")}) ||
        k.Eof())
        return false;
    // Needed just after a choice by ID, since otherwise the field already holds the alias.
    // `setText` does not raise `editingFinished`, so no second search starts.
    if (byId) Ealias->setText(k.Str("Alias"));
    En->setText((k.Str("Nazw") + " " + k.Str("Nazw2")).trimmed());
    Em->setText(k.Str("Mias"));
    Eu->setText(k.Str("Ulic"));
    Ekp->setText(k.Str("KodP"));
    // A client without a delivery address does not wipe out the one already in the field.
    if (!k.Str("AdrD").isEmpty()) Ma->setText(k.Str("AdrD"));
    // The tax number has no field in this window. It goes straight into `Doc`, and `GatherHeader`
    // leaves it alone.
    Doc.NIP = k.Str("NIP");
    Erabk->setText(FormatAmount(VariantRound2(k.Field("Rab"))));
    // The record's level counts from 1 and the combo from 0: level 3 selects index 2, while 0 or 5
    // selects the first level.
    const int level = int(k.Int("Cen")) - 1;
    CBrc->setCurrentIndex(level >= 0 && level < 4 ? level : 0);
    return true;
}

void TStockEditor::BszkliClick() {
    QDialog* list = EnsureForm("TFKontrah");
    if (!list) return ShowNotice(NotAvailableText("KLI"));
    SetField(list, "OpenMode", "F");
    // Cleared before the list opens so that a client picked on an earlier occasion is not applied
    // when this list is accepted without a choice.
    PickedClientId.clear();
    if (ShowModal(list) == QDialog::Accepted && !PickedClientId.isEmpty())
        LookupClient(PickedClientId, true);
}

void TStockEditor::HLrabAnchorClick() {
    if (!CheckNumberFields({Erabk})) return;
    if (AskYesNoDefaultNo("Przeliczyć wszystkie pozycje z rabatem " + Erabk->text() + "% ?") != mrYes) return;
    // The header goes into `Doc` first, because the routine works on `Doc` and not on the widgets.
    GatherHeader();
    const TStockResult r = ApplyDocumentDiscount(Doc, FieldNumber(Erabk));
    if (!r.ok) return ShowNotice(r.error);
    // The prices are already stored when this save runs. Its result is not examined, as the lines
    // must be read again even if the user declines a numbering question and the header is not
    // saved.
    QuietSave();
    Lines = LoadStockLines(Doc.ID, kind_);
    ShowLines();
}

// Proposes the next number for the chosen register and date and shows it. The proposal is
// remembered in `proposedNr_`, against which a typed number is compared, and an earlier typed
// number is forgotten. The final number may differ, since it is settled when the header is
// written.
void TStockEditor::NextNumber() {
    const DocumentNumber n = MemberNextNumber(NumberingMember(kind_), CBr->currentText(), DTwy->date());
    proposedNr_ = n.Nr;
    Doc.TypedNr = 0;
    Doc.Rej = CBr->currentText();
    Doc.Nr = n.Nr;
    Doc.NrR = n.NrR;
    Enr->setText(QString::number(n.Nr));
    STnrr->setText(n.NrR);
}

// Brings `Doc` up to date with the widgets. The stock routines see nothing but `Doc`, so this has
// to run before a save, a line write or a price conversion that depends on the currency. Fields
// without a widget, such as `NIP`, keep their values.
void TStockEditor::GatherHeader() {
    // A saved document stays in the register it was numbered in, even if the combo shows another.
    if (!Doc.Saved) Doc.Rej = CBr->currentText();
    Doc.Dwy = DTwy->date();
    Doc.Inf = M1->toPlainText();
    const QString source = Picker->CBm->currentText();
    if (kind_ == "MM") {
        Doc.Alias = source;
        Doc.AlOdb = CBm2->currentText();
    } else if (kind_ == "PW") {
        Doc.Alias = CBm2->currentText();
    } else if (kind_ == "RW") {
        Doc.Alias = source;
    } else {
        Doc.BankS = source;
        Doc.Alias = Ealias->text().trimmed();
        Doc.Nazw = En->text();
        Doc.Ulic = Eu->text();
        Doc.KodP = Ekp->text();
        Doc.Mias = Em->text();
        Doc.NB = CBNB->currentIndex() == 1 ? "B" : "N";
        Doc.AdrDo = Ma->text();
        Doc.PrRab = VariantRound2(FieldNumber(Erabk));
        Doc.WarDo = CBkier->currentText();
        const QString currency =
            CBwal->currentText().isEmpty() ? QString("PLN") : CBwal->currentText();
        // The units stay those the document was written with while its currency stays; a rate
        // picked from the list brings the units it is quoted for.
        if (!rateUnitsCurrency_.isEmpty() && rateUnitsCurrency_ == currency)
            Doc.Przel = rateUnitsKept_;
        else if (!Doc.Exists || currency != Doc.Wal)
            Doc.Przel = CurrencyUnits(currency);
        // Assigned after the units are settled, since the test above compares the new currency
        // with the one still held in `Doc.Wal`.
        Doc.Wal = currency;
        Doc.Kurs = RateOrOne(VariantRound4(FieldNumber(Ekur)));
        Doc.Defni = CBjez->currentIndex();
        Doc.status = CBrab->isChecked() ? "T" : "N";
    }
}

// Hiding the panel also ends the entry: `BzappClick` refuses to work with an empty `lineMode_`.
// Code that opens the panel must therefore set the mode itself, "N" for a new line or "E" for a
// changed one.
void TStockEditor::ShowPanel(bool show) {
    Pan->setVisible(show);
    if (!show) lineMode_.clear();
}

// Builds the texts of one row in the order of the grid's columns. The letters in the links (U, W,
// Z, C) are the codes `LinkClicked` receives. A WZ shows the gross or net price by the document's
// basis, the other kinds the purchase price.
QStringList TStockEditor::LineCells(const TStockLine& l) const {
    const QString links = kind_ == "WZ"
                              ? HtmlLink("U", "usuń") + "    " + HtmlLink("W", "zwrot") + "<br>" +
                                    HtmlLink("Z", "zmień ilość") + "  " + HtmlLink("C", "zmień cenę")
                              : HtmlLink("U", " usuń") + "  " + HtmlLink("Z", "zmień");
    const double price = kind_ == "WZ" ? (Doc.NB == "B" ? l.CB : l.CN) : l.Cz;
    return {LineCell(l), FormatQuantity(l.il), FormatAmount(price), links, l.ID};
}

// Brings the grid into step with `Lines`: existing rows are compared cell by cell, missing ones
// are appended, and surplus rows at the end are cut off by `KeepRows`. Row i of the grid is then
// `Lines[i]`, which `LinkClicked` relies on.
void TStockEditor::ShowLines() {
    // Only the cells whose text changed are rewritten (a line added or changed repaints its row,
    // not the grid); no row is current afterwards, as when the grid was filled anew.
    SGt->setCurrentItem(nullptr);
    for (int row = 0; row < Lines.size(); ++row) {
        const QStringList cells = LineCells(Lines[row]);
        if (row >= SGt->rowCount()) {
            SGt->AddRow(cells);
            continue;
        }
        for (int c = 0; c < cells.size(); ++c)
            if (SGt->Cell(row, c) != cells[c]) SGt->SetCell(row, c, cells[c]);
    }
    SGt->KeepRows(int(Lines.size()));
    ShowTotals();
}

// Expects the line to be in `Lines` already. With 3 rows shown and 4 lines, row 3 is appended; row
// 1 leads to a full comparison.
void TStockEditor::ShowAddedLine(int row) {
    // A line added after those the grid shows is its one new row: the rows above are as they
    // were. A line placed among them moves those below it, which are compared again.
    if (row != Lines.size() - 1 || SGt->rowCount() != row) return ShowLines();
    SGt->setCurrentItem(nullptr);
    SGt->AddRow(LineCells(Lines[row]));
    ShowTotals();
}

void TStockEditor::ShowTotals() {
    // The basis decides whether `value` adds net or gross prices. It is displayed for a WZ alone;
    // the other kinds show the sum at purchase prices.
    const TStockTotals t = StockTotals(Lines, Doc.NB);
    STsu->setText(FormatAmount(t.quantity));
    STwart->setText(FormatAmount(kind_ == "WZ" ? t.value : t.purchase));
}

// Starts a line from the goods selected in the picker, for the button, F5 and the picker's own
// signal alike. The warehouses are checked first, then the stock for a WZ; after that a WZ goes to
// the line editor and the other kinds to the panel.
void TStockEditor::OpenLineFromGoods() {
    const QString source = Picker->CBm->currentText();
    if (kind_ == "MM") {
        if (source.isEmpty()) return ShowNotice("Należy wskazać magazyn z którego przesuwamy towar");
        if (CBm2->currentText().isEmpty())
            return ShowNotice("Należy wskazać magazyn do którego przesuwamy towar");
        if (source == CBm2->currentText()) return ShowNotice("Oba magazyny są takie same");
    } else if (MultiWarehouse == "T" && kind_ == "PW" && CBm2->currentText().isEmpty()) {
        return ShowNotice("Należy wskazać magazyn do którego przesuwamy towar");
    } else if (MultiWarehouse == "T" && source.isEmpty()) {
        return ShowNotice("Należy wskazać magazyn z którego przesuwamy towar");
    }
    if (!Picker->HasCurrent()) return;
    const TSqlRow g = Picker->CurrentRow();
    if (kind_ == "WZ" && WarehouseEnabled == "T") {
        // What can still be issued is the stock less the reserved quantity: 5 in stock with 5
        // reserved gives 0 and counts as lacking. Rounding to 3 decimals keeps tiny binary
        // remainders from passing as stock.
        const double available = RoundTo(3, VariantRound3(Picker->Stock(g)) - VariantRound3(g.Value("Rez")));
        // The check is made for goods (`TU` "T") whose `WG` is not "W". The setting `UJ` = "T"
        // forbids the line outright; otherwise the `PYTUJ` tag of `AZM` asks the user, and without
        // either the line is let through.
        if (available <= 0 && g.Str("TU") == "T" && g.Str("WG") != "W") {
            if (Settings().Text("UJ", "N") == "T") return ShowNotice("Brak towaru na magazynie");
            if (GetTagValue(Settings().Text("AZM"), "PYTUJ") == "T" &&
                AskYesNoDefaultNo("Brak towaru na magazynie, czy mimo to chcesz dodać pozycje do "
                                  "dokumentu ?") != mrYes) {
                Picker->Esz->clear();
                return;
            }
        }
    }
    if (kind_ == "WZ") {
        const QString id = g.Str("ID");
        EditLineInLineEditor(id, g.Str("Mag"), VariantRound3(Picker->Stock(g)));
        // Rereads the stock of this one item instead of the whole list, which keeps the user's
        // place in it.
        if (WarehouseEnabled == "T") Picker->RefreshStock(id);
        Picker->Esz->setFocus();
        Picker->Esz->selectAll();
        return;
    }
    Ekod->setText(g.Str("Kod"));
    Ekod->setReadOnly(true);
    Mn->setText(g.Str("Nazw"));
    Ei->setText("1");
    Ecz->setText(FormatAmount(VariantRound2(g.Value("Cz"))));
    if (kind_ == "WZ") {
        GatherHeader();
        const QString level = QString::number(CBrc->currentIndex() + 1);
        Ecn->setText(FormatAmount(
            ConvertGoodsPrice(g.Float((Doc.NB == "B" ? "CB" : "CN") + level), g.Str("Wal"))));
    } else {
        Ecn->setText(FormatAmount(VariantRound2(g.Value("CN1"))));
    }
    // Keeps the card's values that the panel does not show for this kind. `BzappClick` starts from
    // this record, so a value left out here would be stored empty or zero.
    panelLine_ = TStockLine{};
    panelLine_.JM = g.Str("JM");
    panelLine_.NVat = g.Str("NVat");
    panelLine_.Vat = g.Float("Vat");
    panelLine_.stVAT = int(g.Int("stVAT"));
    panelLine_.Gr = g.Str("Gr");
    panelLine_.Kat = g.Str("Kat");
    panelLine_.Pkw = g.Str("Pkw");
    panelLine_.Wa2 = g.Str("lokm");
    panelLine_.TU = g.Str("TU").isEmpty() ? "T" : g.Str("TU");
    // For RW and MM this gross price goes into the line unchanged, while a PW works it out again
    // from the net price at saving.
    panelLine_.CB = g.Float("CB1");
    ShowPanelExtras(panelLine_);
    lineMode_ = "N";
    ShowPanel(true);
    lineMode_ = "N";
    Ei->setFocus();
    Ei->selectAll();
}

// Does nothing for kinds whose panel lacks these fields. An expiry date counts as present when its
// stored text has 8 characters; otherwise the box is unchecked and the date field keeps its old
// value, which saving then ignores.
void TStockEditor::ShowPanelExtras(const TStockLine& l) {
    if (!CBjm) return;
    CBjm->setCurrentText(l.JM);
    CBsv->setCurrentText(l.NVat);
    CBgr->setCurrentText(l.Gr);
    Ekat->setText(l.Kat);
    Epkw->setText(l.Pkw);
    Esn->setText(l.sn);
    CBdw->setChecked(l.dwaz.size() == 8);
    if (l.dwaz.size() == 8) DTdw->setDate(StoredDateToDate(l.dwaz).date());
}

// Opens a line that is not taken from the goods list. For a WZ this is the line editor with an
// empty goods ID; for a PW it is the panel with the code open for typing. RW and MM move existing
// goods, so the call returns at once, also when it comes from F6.
void TStockEditor::OpenFreeLine() {
    if (kind_ != "WZ" && kind_ != "PW") return;
    if (kind_ == "WZ") return EditLineInLineEditor({}, "1", -1);
    for (QLineEdit* e : {Ekod, Mn}) e->clear();
    Ekod->setReadOnly(false);
    Ei->setText("1");
    Ecz->setText("0,00");
    Ecn->setText("0,00");
    panelLine_ = TStockLine{};
    panelLine_.JM = "szt";
    panelLine_.NVat = VatLabelBasic;
    panelLine_.Vat = VatRateBasic;
    ShowPanelExtras(panelLine_);
    ShowPanel(true);
    lineMode_ = "N";
    Ekod->setFocus();
}

// Runs the shared sales line editor for a WZ line and stores what comes back. An empty `goodsId`
// means a line by hand, with `available` given as −1. The line is written immediately; if that is
// refused, the side rows the editor produced are undone.
void TStockEditor::EditLineInLineEditor(const QString& goodsId, const QString& warehouse,
                                        double available) {
    // The editor is a shared instance with values left from its last use, so the fields this
    // window depends on are set anew before it is shown.
    TFpozAdd* ed = EnsureForm<TFpozAdd>();
    if (!ed) return ShowNotice(NotAvailableText("TFpozAdd"));
    // The price basis, client, currency and rate used below are read from `Doc`, so they must
    // match the widgets first.
    GatherHeader();
    // A new line, its fields set once from the goods (or those of a line by hand) below.
    ed->OpenMode = "N";
    ed->ItemRef.clear();
    ed->ItemID = goodsId;
    ed->PriceBasis = Doc.NB == "B" ? "B" : "N";
    ed->ClientAlias = Doc.Alias;
    ed->ServiceInvoice = false;
    ed->CBz->setChecked(false);  // "Dopisz do Kartoteki"
    ed->STwal->setText(Doc.Wal.isEmpty() ? QString("PLN") : Doc.Wal);
    const double discount = VariantRound2(FieldNumber(Erabk));
    ed->DocDiscount = discount;
    TSalesLine t;
    t.il = 1;
    t.PrRab = discount;
    t.Mag = warehouse;
    QString goodsKind = "T";
    if (!goodsId.isEmpty()) {
        TDataSet ds;
        if (!OpenQuery(ds, "SELECT * FROM " + Tab("towary") + " WHERE ID = ?", {goodsId}))
            return ShowNotice(LastExecError);
        if (ds.Eof()) return ShowNotice("Nie znaleziono pozycji");
        goodsKind = ds.Str("TU").isEmpty() ? QString("T") : ds.Str("TU");
        const QString opis = ds.Str("Opis");
        t.Kod = ds.Str("Kod");
        // With `OPISFA` = "T" the card's description takes the place of the name, unless it is
        // empty.
        t.Nazw = Settings().Text("OPISFA") == "T" && !opis.isEmpty() ? opis : ds.Str("Nazw");
        t.JM = ds.Str("JM");
        t.PKW = ds.Str("Pkw");
        t.Kat = ds.Str("Kat");
        t.Gr = ds.Str("Gr");
        t.TU = goodsKind;
        t.Waga = VariantRound3(ds.Float("Waga"));
        t.Vat = ds.Float("Vat");
        t.NVat = ds.Str("NVat");
        t.Cz = VariantRound2(ds.Float("Cz"));
        // The four level prices in the document's basis and currency; the document's level is
        // the line's price before the document discount.
        const QString basis = ed->PriceBasis == "B" ? "CB" : "CN";
        const QStringList names{PriceLevel1Name, PriceLevel2Name, PriceLevel3Name, PriceLevel4Name};
        QList<double> prices;
        for (int i = 1; i <= 4; ++i)
            prices << ConvertGoodsPrice(ds.Float(basis + QString::number(i)), ds.Str("Wal"));
        const int level = std::clamp(CBrc->currentIndex(), 0, 3);
        t.Cena = prices[level];
        // The document discount is taken off the level price and the other basis is derived from
        // the result. At 10% and 23% VAT a net price of 100,00 gives 90,00 net and 110,70 gross.
        // `t.Cena` keeps the 100,00.
        const double discounted = VariantRound2(VariantRound2(t.Cena) * DiscountFactor(discount));
        if (ed->PriceBasis == "B") {
            t.CB = discounted;
            t.CN = NetFromGross2(discounted, t.Vat);
        } else {
            t.CN = discounted;
            t.CB = GrossFromNet2(discounted, t.Vat);
        }
        ed->ItemKind = goodsKind;
        ed->ProductKind = ds.Str("WG");
        ed->NewLine(t);
        ed->Elokm->setText(ds.Str("lokm"));
        ed->CBceny->clear();
        // Each level shows its name with the converted price. The loop also stops at the combo's
        // own count, so a shorter combo is not written past its end.
        for (int i = 0; i < 4 && i < ed->CBrc->count(); ++i) {
            ed->CBceny->addItem(FormatSalePrice(prices[i]));
            ed->CBrc->setItemText(i, names[i] + " - " + FormatSalePrice(prices[i]));
        }
        ed->CBrc->setCurrentIndex(level);
        ed->StockLevel = available;
    } else {
        ed->DocKind = "WZ";
        t.TU = "U";
        t.NVat = VatLabelBasic;
        t.Vat = VatRateBasic;
        t.JM = "szt";
        ed->NewLine(t);
        ed->ItemKind = "U";
        ed->Elokm->clear();
        ed->StockLevel = -1;
    }
    ed->PreviousQuantity = 0;
    const int answer = ShowModal(ed);
    // The level names go back as the other callers of the line editor show them.
    const QStringList levelNames{PriceLevel1Name, PriceLevel2Name, PriceLevel3Name,
                                 PriceLevel4Name};
    for (int i = 0; i < 4 && i < ed->CBrc->count(); ++i) ed->CBrc->setItemText(i, levelNames[i]);
    if (answer != mrOk) return;
    const TSalesLine e = ed->LineAsEntered();
    const TLineSideRows side = ed->SideRows;
    // The rows are taken over into `side` and cleared in the editor, so that its next use does not
    // find them again. From here this method has to undo them if the line is not stored.
    ed->SideRows = {};
    TStockLine l;
    l.Kod = e.Kod.trimmed();
    l.Nazw = e.Nazw;
    l.JM = e.JM;
    l.Kat = e.Kat;
    l.Pkw = e.PKW;
    l.Gr = e.Gr;
    l.NVat = e.NVat;
    l.Vat = e.Vat;
    l.stVAT = e.stVAT;
    l.Wa2 = ed->Elokm->text();
    l.sn = e.sn;
    l.dwaz = e.dwaz.startsWith('$') ? QString() : e.dwaz;
    // The row keeps the kind of the goods it was taken from; a line by hand is goods when its code
    // is on a card (below).
    l.TU = goodsKind;
    l.il = e.il;
    l.Cz = VariantRound2(e.Cz);
    l.CN = VariantRound2(e.CN);
    l.CB = VariantRound2(e.CB);
    // With the discount kept, the line stores the price before it and its percentage, for example
    // 100,00 and 10. Otherwise the final price itself, 90,00, becomes the price before discount
    // with 0%, so a later document discount of 10% would start from 90,00 and give 81,00.
    if (ed->CBrab->isChecked()) {
        l.Cena = VariantRound2(e.Cena);
        l.PrRab = VariantRound2(e.PrRab);
    } else {
        l.Cena = Doc.NB == "B" ? l.CB : l.CN;
        l.PrRab = 0;
    }
    l.Mag = Picker->CBm->currentText();
    l.Mag2 = CBm2->currentText();
    // Failures are collected here rather than returned on the spot, because leaving early would
    // skip undoing the side rows.
    QString error;
    if (l.Kod.isEmpty())
        error = "Wprowadź kod towaru";
    else if (l.il <= 0)
        error = "Podaj ilość";
    if (error.isEmpty()) {
        GatherHeader();
        if (goodsId.isEmpty()) {
            // A line by hand whose code no card of the warehouse has is written without stock.
            const QString mag = Doc.BankS.isEmpty() ? QString("1") : Doc.BankS;
            const QVariant cards = QueryValue("SELECT COUNT(*) FROM " + Tab("towary") +
                                                  " WHERE Kod = ? AND Mag = ? AND Anul <> ?",
                                              {l.Kod, mag, QString("T")});
            if (!cards.isValid()) error = LastExecError;
            // "U" marks the line as a service, which moves no stock and so is not refused for a
            // missing card. When a card with this code exists, the line becomes goods and is
            // posted.
            l.TU = cards.toLongLong() > 0 ? QString("T") : QString("U");
        }
    }
    if (error.isEmpty()) {
        const TStockResult r = SaveStockLine(Doc, l);
        if (!r.ok) error = r.error.isEmpty() ? LastExecError : r.error;
    }
    if (!error.isEmpty()) {
        if (!UndoLineSideRows(side)) ShowNotice(LastExecError);
        return ShowNotice(error);
    }
    // The new line joins the lines as written; the document's lines are not read again.
    const int row = InsertStockLineInOrder(Lines, StoredNewStockLine(Doc, l));
    STnrr->setText(Doc.NrR);
    ShowAddedLine(row);
}

// Saves the line in the panel, new or changed. The values are checked before anything is written,
// and when a check or the save fails the panel stays open with the user's entries.
void TStockEditor::BzappClick() {
    if (!!Pan->isHidden() || lineMode_.isEmpty()) return;
    if (!CheckNumberFields({Ei, Ecz, Ecn})) return;
    // Rounded before the test, so that 0,0004 counts as zero and is refused instead of being
    // stored as an empty movement.
    const double q = VariantRound3(FieldNumber(Ei));
    // A transfer refuses just zero here and passes a negative quantity on to `SaveStockLine`. The
    // other kinds need a quantity above zero.
    if (kind_ == "MM" ? q == 0 : q <= 0) return ShowNotice("Podaj ilość");
    const double cz = VariantRound2(FieldNumber(Ecz));
    if (kind_ == "PW") {
        if (cz < 0) return ShowNotice("Podaj cenę");
        if (cz == 0 && AskYesNoDefaultNo("Zapisać z ceną = 0") != mrYes) return;
    }
    if (Ekod->text().trimmed().isEmpty()) return ShowNotice("Wprowadź kod towaru");
    TStockLine l = panelLine_;
    // A changed line starts from the stored one, which keeps its ID, the ID of its MM pair and the
    // fields the panel does not show. Without the ID it would be written as a new line and move
    // the stock a second time.
    if (lineMode_ == "E" && lineRow_ >= 0 && lineRow_ < Lines.size()) l = Lines[lineRow_];
    l.Kod = Ekod->text().trimmed();
    l.Nazw = Mn->text();
    if (CBjm) {
        l.JM = CBjm->currentText();
        // The rate and its kind are looked up when the label has changed; otherwise the line keeps
        // those it was stored with.
        if (l.NVat != CBsv->currentText()) {
            l.NVat = CBsv->currentText();
            l.Vat = VatOf(l.NVat, l.Vat);
            l.stVAT = dane ? dane->GetVatRateKind(l.NVat) : l.stVAT;
        }
        l.Gr = CBgr->currentText();
        l.Kat = Ekat->text();
        l.Pkw = Epkw->text();
        l.sn = Esn->text();
        l.dwaz = CBdw->isChecked() ? DateToStoredText(DTdw->date()) : QString();
    }
    l.il = q;
    l.Cz = cz;
    const double p = VariantRound2(FieldNumber(Ecn));
    const double vat = VatOf(l.NVat, l.Vat);
    if (kind_ == "WZ") {
        // The price typed is before the document discount.
        const double d = VariantRound2(FieldNumber(Erabk));
        const double net = VariantRound2(p * DiscountFactor(d));
        if (Doc.NB == "B") {
            l.CB = net;
            l.CN = NetFromGross2(net, vat);
        } else {
            l.CN = net;
            l.CB = GrossFromNet2(net, vat);
        }
        l.Cena = p;
        l.PrRab = d;
    } else if (kind_ == "PW") {
        l.CN = p;
        // The price typed for a receipt is net and the gross follows from it: 10,00 at 23% gives
        // 12,30.
        l.CB = GrossFromNet2(p, vat);
    } else if (lineMode_ == "N") {
        // For RW and MM a new line takes the net price from the field; a changed line keeps the
        // net price it was stored with.
        l.CN = p;
    }
    // A receipt goes into the warehouse chosen beside the list. The picker's warehouse merely
    // decides which goods are offered there, while for the other kinds it is the source.
    l.Mag = kind_ == "PW" ? CBm2->currentText() : Picker->CBm->currentText();
    l.Mag2 = CBm2->currentText();
    GatherHeader();
    const TStockResult r = SaveStockLine(Doc, l);
    if (!r.ok) return ShowNotice(r.error);
    // Remembered before the refresh, which rebuilds the goods list and loses the selection; the
    // same goods are selected again afterwards.
    const QString goods = Picker->CurrentId();
    Lines = LoadStockLines(Doc.ID, kind_);
    // Writing the first line of a PW, RW or MM also creates and numbers its header, so the number
    // shown may have changed.
    STnrr->setText(Doc.NrR);
    ShowLines();
    ShowPanel(false);
    Picker->Refresh();
    if (!goods.isEmpty()) Picker->SelectId(goods);
    Picker->Esz->setFocus();
}

// Handles the links of a grid row by their letter: U removes, Z changes the quantity (or opens the
// panel for kinds other than WZ), W takes goods back, C changes the price. It works on a copy of
// the line, so `Lines` stays as it was when the user gives up or a save is refused.
void TStockEditor::LinkClicked(const QString& code, int row) {
    if (row < 0 || row >= Lines.size()) return;
    TStockLine l = Lines[row];
    GatherHeader();
    // Cancelling the input box gives no text and ends quietly; text that is not a number brings
    // the hint. Both return false, and the caller stops without a change.
    auto number = [](const std::optional<QString>& text, double* out) {
        if (!text) return false;
        const auto v = ParseTypedNumber(*text);
        if (!v) {
            ShowNotice(NumberFieldHint);
            return false;
        }
        *out = *v;
        return true;
    };
    TStockResult r{true, {}};
    if (code == "U") {
        if (AskYesNoDefaultNo("Usunąć pozycję " + l.Kod + " z dokumentu ?") != mrYes) return;
        r = RemoveStockLine(Doc, l.ID);
    } else if (code == "Z" && kind_ != "WZ") {
        // The panel edits the row by its index in `Lines`; `BzappClick` fetches the stored line
        // from there. Nothing is written yet, so the method leaves before the common save and
        // reload at its end.
        lineMode_ = "E";
        lineRow_ = row;
        panelLine_ = l;
        Ekod->setText(l.Kod);
        Ekod->setReadOnly(true);
        Mn->setText(l.Nazw);
        Ei->setText(FormatQuantity(l.il));
        Ecz->setText(FormatAmount(l.Cz));
        Ecn->setText(FormatAmount(l.CN));
        ShowPanelExtras(l);
        Pan->show();
        Ei->setFocus();
        return;
    } else if (code == "Z") {
        double v = 0;
        if (!number(InputBox("Zmiana ilości", "Podaj ilość", FormatQuantity(l.il)), &v)) return;
        // An unchanged quantity, compared at the stored 3 decimals, ends here, sparing a
        // transaction that would move nothing.
        if (VariantRound3(v) == VariantRound3(l.il)) return;
        // A line keeps a quantity above zero, as a new one takes: goods come back on stock by
        // "zwrot" only.
        if (VariantRound3(v) <= 0) return ShowNotice("Podaj ilość");
        l.il = VariantRound3(v);
        r = SaveStockLine(Doc, l);
    } else if (code == "W") {
        double v = 0;
        if (!number(InputBox("Zwracana ilość", l.Kod, FormatQuantity(l.il)), &v)) return;
        // Zero is taken as nothing to return. The permitted range, above 0 and up to the line's
        // quantity, is the concern of `ReturnStockLine`.
        if (VariantRound3(v) == 0) return;
        r = ReturnStockLine(Doc, l.ID, v);
    } else if (code == "C") {
        const double old = Doc.NB == "B" ? l.CB : l.CN;
        double v = 0;
        if (!number(InputBox("Zmiana ceny", "Podaj nową cenę", FormatAmount(old)), &v)) return;
        if (VariantRound2(v) == VariantRound2(old)) return;
        const double vat = RoundTo(1, VatOf(l.NVat, l.Vat));
        // The price typed is in the document's basis and the other one is derived: 123,00 gross at
        // 23% gives 100,00 net.
        if (Doc.NB == "B") {
            l.CB = VariantRound2(v);
            l.CN = NetFromGross2(l.CB, vat);
        } else {
            l.CN = VariantRound2(v);
            l.CB = GrossFromNet2(l.CN, vat);
        }
        // The new price also becomes the price before discount, so a later document discount
        // starts from it: 80,00 with 10% gives 72,00.
        l.Cena = VariantRound2(v);
        r = SaveStockLine(Doc, l);
    } else {
        return;
    }
    if (!r.ok) return ShowNotice(r.error);
    // Changing a line of a WZ in the grid also saves the header, which turns a draft into a saved
    // document. The line's change is already stored by then, so the lines are read again even if
    // this save is declined.
    if (kind_ == "WZ") QuietSave();
    Lines = LoadStockLines(Doc.ID, kind_);
    ShowLines();
    Picker->Refresh();
}

bool TStockEditor::QuietSave() { return BzapClick(false); }

// Saves the header and, for a WZ not yet saved, settles its number first. With `interactive` it
// also asks about a missing client, offers the printout and closes the window; without it the
// window stays open for further work. It returns false when the user declines a question or the
// save is refused.
bool TStockEditor::BzapClick(bool interactive) {
    // RW, PW and MM get their header with the first line, so with neither there is nothing to
    // save. A WZ is exempt because its draft header is written at opening.
    if (kind_ != "WZ" && !Doc.Exists && Lines.isEmpty()) {
        ShowNotice("Nie zapisano jeszcze pozycji");
        return false;
    }
    GatherHeader();
    if (kind_ == "WZ") {
        if (interactive && Doc.Alias.isEmpty() &&
            AskYesNoDefaultNo("Czy zapisać bez wprowadzonego klienta ?") != mrYes)
            return false;
        // Number checks apply to the first save alone. A false answer from either one stops the
        // save before the header is touched.
        if (!Doc.Saved) {
            const TNumberingMember& m = NumberingMember("WZ");
            const int n = int(FieldNumber(Enr));
            if (!ConsecutiveNumberQuestion(m, Doc.Rej, Doc.Dwy, n)) return false;
            if (!NumberSequenceCheck(m, Doc.Rej, n, Doc.Dwy.toString("yyyy"), Doc.Dwy.toString("MM"),
                                     DateToStoredText(Doc.Dwy), Doc.ID))
                return false;
            // A number kept as proposed is the next free one under the lock at the save.
            Doc.TypedNr = n != proposedNr_ ? n : 0;
        }
    }
    const TStockResult r = SaveStockHeader(Doc);
    if (!r.ok) {
        ShowNotice(r.error);
        return false;
    }
    // From now on the document exists: showing the form again loads it by `DocID` instead of
    // starting a new one.
    OpenMode = "E";
    DocID = Doc.ID;
    STnrr->setText(Doc.NrR);
    // The number is settled during the save and may differ from the one proposed, for instance
    // when another user took it meanwhile, so both fields are shown again.
    Enr->setText(QString::number(Doc.Nr));
    if (!interactive) {
        Picker->Esz->setFocus();
        return true;
    }
    Saved = true;
    if (kind_ == "WZ") {
        // The choice of prices becomes the new default, written just when it differs from the
        // stored one.
        if (CBzc->currentIndex() != VariantToInt(Settings().Text("CENWZ", "0")) && dane)
            dane->SaveSetting("CENWZ", QString::number(CBzc->currentIndex()));
        if (AskYesNo("Drukować dokument WZ ?") == mrYes) PrintStockDocument(Doc.ID, CBzc->currentIndex());
    } else if (CBdr->isChecked()) {
        // RW prints with the prices chosen in the combo. PW and MM have that combo hidden, so they
        // use the first choice.
        PrintStockDocument(Doc.ID, kind_ == "RW" ? CBzc->currentIndex() : 0);
    }
    Lines.clear();
    SGt->ClearRows();
    accept();
    return true;
}

void TStockEditor::HLkurAnchorClick() {
    TFwal* wal = EnsureFwal();
    if (!wal) return ShowNotice(NotAvailableText("TFwal"));
    wal->RequestedCurrency = CBwal->currentText();
    wal->RequestedDate = DateToStoredText(DTwy->date());
    if (ShowModal(wal) != mrOk) return;
    const double rate = VariantRound4(QString(wal->ChosenRate).replace(',', '.').toDouble());
    // A currency missing from the combo is added, as `findText` would otherwise return −1 on the
    // next line and leave the combo with nothing selected.
    if (CBwal->findText(wal->ChosenCurrency) < 0) CBwal->addItem(wal->ChosenCurrency);
    CBwal->setCurrentIndex(CBwal->findText(wal->ChosenCurrency));
    Ekur->setText(QString::number(rate, 'f', 4).replace('.', ','));
    // The currency and its units are noted before `GatherHeader`, which takes the units from here
    // while that currency stays selected. A rate quoted for 100 units would otherwise be stored
    // with the wrong divisor.
    rateUnitsCurrency_ = wal->ChosenCurrency;
    rateUnitsKept_ = RateUnits(wal->ChosenUnits);
    // Setting the combo and the rate from code raises neither `activated` nor `editingFinished`,
    // so the refresh those handlers would do is done here.
    GatherHeader();
    Picker->Refresh();
}

// "F11 - Drukuj": the document is saved quietly (it stays open) and shown in the preview with
// the prices chosen, which become the default of the next printout.
void TStockEditor::BdruClick() {
    if (kind_ != "WZ") return;
    // The printout is made from the document's ID, so the current state has to be stored first; a
    // declined or refused save means no printout.
    if (!BzapClick(false)) return;
    if (CBzc->currentIndex() != VariantToInt(Settings().Text("CENWZ", "0")) && dane)
        dane->SaveSetting("CENWZ", QString::number(CBzc->currentIndex()));
    PrintStockDocument(Doc.ID, CBzc->currentIndex());
}

void TStockEditor::BkonClick() { reject(); }

// Also reached by Escape and by closing the window, since `QDialog` sends both here. Only a WZ
// needs the question and the removal of its draft: lines of the other kinds are stored with their
// movements as they are entered, so leaving loses none of them.
void TStockEditor::reject() {
    if (kind_ == "WZ" && Fkontrol) {
        if (!Lines.isEmpty() && AskYesNoDefaultNo("Czy wyjść bez zapisu ?") != mrYes) return;
        Fkontrol->DiscardUnsavedDocuments(false, "dok");
        // The preset client belonged to this opening; left in place, it would be filled into the
        // next new document.
        ClientAlias.clear();
    }
    QDialog::reject();
}

void TStockEditor::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_F3:
            Picker->Esz->setFocus();
            return;
        case Qt::Key_F4:
            if (Bszkli) BszkliClick();
            return;
        case Qt::Key_F5:
            if (kind_ == "WZ")
                OpenFreeLine();
            else
                OpenLineFromGoods();
            return;
        case Qt::Key_F6:
            // Reaches `OpenFreeLine` for PW, RW and MM, but that method goes on just for a PW
            // here, so the key has no effect in the other two.
            if (kind_ != "WZ") OpenFreeLine();
            return;
        case Qt::Key_F11:
            if (Bdru) BdruClick();
            return;
        case Qt::Key_F12:
            // With the panel open F12 saves the line being entered; once it is closed, the same
            // key saves the document.
            if (!Pan->isHidden())
                BzappClick();
            else
                BzapClick(false);
            return;
        case Qt::Key_Escape:
            // The first Escape closes the panel and drops its entries. With the panel closed the
            // key goes on to `QDialog`, which calls `reject`.
            if (!Pan->isHidden()) {
                ShowPanel(false);
                return;
            }
            break;
        default:
            break;
    }
    QDialog::keyPressEvent(e);
}

}  // namespace trovela
