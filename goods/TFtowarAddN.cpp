/*
 * Runs the simplified goods card: a dialog that shows one row of "towary", keeps its prices
 * consistent while the user types, and writes the row back. FormShow fills the combos, then
 * LoadGoods resets the fields and reads the row for RecordID when Mode is "E" (edit) or "K"
 * (copy), while "N" starts a new card. Price typing and VAT choices go through a PriceSheet that
 * is read from the fields, recalculated and written back. BzapClick checks the input, Gather turns
 * the widgets into a plain SimpleGoodsCard, and SaveSimpleGoods stores that card without touching
 * the form. RecordID, Mode, loadedCode_ and PictureName carry the state between these steps.
 */
#include "goods/TFtowarAddN.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Kontrol.h"
#include "core/Paths.h"
#include "core/Texts.h"
#include "core/Ui.h"
#include "core/UiHelpers.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/ListWindow.h"
#include "core/forms/NumberField.h"
#include "dictionaries/Register.h"
#include "dictionaries/TFslowniki.h"
#include "goods/GoodsCodes.h"
#include "goods/GoodsListQuery.h"
#include "goods/GoodsPictures.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {

using goods_card::Fixed;

namespace {

// Widths of the columns the card writes.
constexpr int kNameSize = 250;


// Selects the item equal to the text ignoring case; answers whether one was found.
bool SelectIgnoringCase(QComboBox* combo, const QString& text) {
    const int i = ComboIndexOf(combo, text);
    // When nothing matches, the combo keeps the item it had, so a caller that needs a fallback has
    // to test the result, as LoadGoods does for the currency.
    if (i < 0) return false;
    // Blocks the combo's signals so that a selection made by code does not look like a change to
    // whoever listens.
    const QSignalBlocker block(combo);
    combo->setCurrentIndex(i);
    return true;
}

}  // namespace

// ---- The save -----------------------------------------------------------------------------------

SimpleGoodsSave SaveSimpleGoods(const SimpleGoodsCard& c) {
    // The steps run in a fixed order: duplicate check, rename of the code, look at the stored row,
    // write of the row, goods count or journal, commit. The steps between the start of the
    // transaction and the commit belong together, and ok is set only after the commit has
    // succeeded.
    SimpleGoodsSave out;
    // Both "N" and "K" count as new, so a copy passes the duplicate check and is inserted like a
    // fresh card.
    const bool isNew = c.mode != "E";
    const QString code = c.code.trimmed();
    // Ends the save with a message. An empty reason, for example when the database gave no error
    // text, becomes the general "Zmiany wycofano", so the user does not get a blank notice.
    auto failed = [&out](const QString& why) {
        out.notice = why.isEmpty() ? QString("Zmiany wycofano") : why;
        return out;
    };
    if (isNew) {
        // Rows with Anul equal to "T" are left out of the count, so the code of a cancelled item
        // can be used again. An invalid result means the query itself failed and stops the save,
        // rather than being read as zero duplicates.
        const QVariant n =
            QueryValue("SELECT COUNT(*) FROM " + Tab("towary") + " WHERE Kod=? AND Anul<>?",
                       {code, QString("T")});
        if (!n.isValid()) return failed(LastExecError);
        if (n.toLongLong() > 0) return failed("Towar z kodem " + code + " jest już w kartotece");
    }

    Transaction tx;
    if (!tx.Started()) return failed(LastExecError);
    // Compares the trimmed code with the one LoadGoods remembered, so spaces typed around an
    // unchanged code do not start a rename.
    const bool codeChanged = !isNew && code != c.loadedCode;
    if (codeChanged) {
        QString why;
        // The rename runs inside the transaction opened above, so the new code and the card's own
        // row are committed together. A card with no warehouse is renamed under warehouse "1", the
        // same value that is stored below when Mag is empty.
        if (!RenameGoodsCode(c.loadedCode, code, c.warehouse.isEmpty() ? "1" : c.warehouse, &why)) {
            tx.Rollback();
            return failed(why);
        }
    }
    // The row as it is stored now.
    QString id = c.recordId;
    bool found = false;
    QString storedDw, storedMag;
    {
        // Reads what is stored at this moment, since the card does not carry DW and the later
        // choices depend on it. The block closes the dataset before the row is written.
        TDataSet ds;
        if (!OpenQuery(ds, "SELECT ID, DW, Mag FROM " + Tab("towary") + " WHERE ID=?", {id}))
            return failed(LastExecError);
        found = !ds.Eof();
        if (found) {
            storedDw = ds.Str("DW");
            storedMag = ds.Str("Mag");
        }
    }
    // An edited card whose row no longer exists is inserted instead of updated.
    const bool append = !found || isNew;
    // Decides whether the insert needs a fresh ID. A copy does, because its recordId still names
    // the source row; so does an empty ID or one that is already taken. For mode "N" with an
    // unused ID, and for an edit whose row is gone, the given ID is kept.
    if (append && (c.mode == "K" || id.isEmpty() || found)) id = NewRecordId("K");

    // The percentage and the kind are looked up from the label at the moment of saving, and the
    // three are stored together in Vat, stVAT and NVat. Without dane the row gets 0 and 2.
    const double rate = dane ? dane->GetVatRatePercent(c.vatLabel) : 0;
    const int rateKind = dane ? dane->GetVatRateKind(c.vatLabel) : 2;
    const QString now = NowStampText();
    Row values;
    if (append) {
        // These columns are set at creation. An update leaves ID, Anul and Wers out of its list,
        // so their stored values survive an edit.
        values << std::pair<QString, QVariant>("ID", id)
               << std::pair<QString, QVariant>("Anul", "N")
               << std::pair<QString, QVariant>("Wers", 0)
               << std::pair<QString, QVariant>("DW", TodayText());
    }
    auto put = [&values](const char* column, const QVariant& v) {
        values << std::pair(QString(column), v);
    };
    put("DZ", now);
    // Gather leaves kind empty when no item is selected in CBro. Skipping the column then
    // preserves a stored TU that the card could not show.
    if (!c.kind.isEmpty()) put("TU", c.kind);
    put("NA", c.inactive ? "T" : "N");
    put("iNET", c.online ? "T" : "N");
    // A warehouse already stored in the row is left alone; "1" goes in for a new row or an empty
    // Mag.
    if (append || storedMag.isEmpty()) put("Mag", "1");
    put("Kod", code);
    // Cuts the name to the column width here, because the text box on the card does not limit its
    // length itself.
    put("Nazw", c.name.left(kNameSize));
    put("Gr", c.group);
    put("Vat", rate);
    put("NVat", c.vatLabel);
    put("stVAT", rateKind);
    put("JM", c.unit);
    put("Cz", RoundTo(2, c.purchaseNet));
    put("CzB", RoundTo(2, c.purchaseGross));
    put("Wal", c.currency);
    for (int k = 0; k < 4; ++k) {
        // Builds the column names CN1 to CN4 and CB1 to CB4 from k. The pointer from qPrintable
        // lives until the end of the statement, which is long enough because put copies it into a
        // QString at once.
        put(qPrintable("CN" + QString::number(k + 1)), RoundTo(2, c.net[k]));
        put(qPrintable("CB" + QString::number(k + 1)), RoundTo(2, c.gross[k]));
    }
    // The percentages na1 to na4 are written when a markup or margin drives the prices. With
    // PriceDriver::Prices they are left out, so an update does not overwrite the values in the
    // row. LoadGoods uses RoCN to decide which fields they belong to.
    if (c.driver != PriceDriver::Prices)
        for (int k = 0; k < 4; ++k)
            put(qPrintable("na" + QString::number(k + 1)), RoundTo(2, c.driving[k]));
    put("RoCN", RoCNOf(c.driver));
    put("Pr", c.producer);
    put("Kat", c.catalogue);
    put("Pkw", c.pkwiu);
    put("Waga", RoundTo(3, c.weight));
    put("WagaB", RoundTo(3, c.weightGross));
    put("Op1", c.option);
    put("Wa1", c.optionValue);
    // The picture goes in with a new row. For an edited card BdodZdClick and BczZdClick have
    // already written Zd and AktZd straight to the row.
    if (append && !c.picture.isEmpty()) {
        put("Zd", c.picture);
        put("AktZd", "T");
    }
    put("Akt", "T");
    // Fills in the creation date for an existing row that has none; a stored date is not replaced.
    if (!append && storedDw.isEmpty()) put("DW", TodayText());

    // One row has to be written. Any other count ends the save with the last database error before
    // the count, the journal and the commit are reached.
    const int written = append ? InsertRow("towary", values) : UpdateRowById("towary", values, id);
    if (written != 1) return failed(LastExecError);
    // An insert changes the number of goods, so the count is stored in the same transaction. An
    // edit instead leaves a journal entry with the row's ID and its new code.
    if (append && !StoreGoodsCount()) return failed(LastExecError);
    if (!isNew && dane && !dane->WriteJournal(id, "TOW", "E", code)) return failed(LastExecError);
    if (!tx.Commit()) return failed(LastExecError);
    out.ok = true;
    out.recordId = id;
    return out;
}

// ---- The form -----------------------------------------------------------------------------------

const QStringList& TFtowarAddN::KindCodes() {
    // The order has to match the items of CBro, because the combo's index is used to look up the
    // code and the other way round: index 0 "Towar" is "T", index 3 "Komis" is "M". Adding or
    // moving an entry means changing both lists and the test for 3 in CBroClick.
    static const QStringList codes = {"T", "U", "K", "M"};
    return codes;
}

TFtowarAddN::TFtowarAddN(QWidget* parent) : TEntryDialog(parent) {
    setWindowTitle("Towar / Usługa");
    Lh->setText("Pozycja w kartotece");
    Lh->show();
    Bkon->setText("   Zakończ");
    Bzap2 = new QPushButton("Zapisz", this);
    Bzap2->setObjectName("Bzap2");
    // A push button in a dialog is auto-default unless told otherwise, and Enter in a field could
    // then press it. Here Enter in Ekod and Ekat moves the focus to the next field instead.
    Bzap2->setAutoDefault(false);
    ButtonBar->insertWidget(1, Bzap2);
    BUP = new QPushButton("▲", this);
    BDN = new QPushButton("▼", this);
    for (QPushButton* b : {BUP, BDN}) {
        b->setAutoDefault(false);
        b->setMaximumWidth(32);
        // Both arrows are inserted at index 0, so the second one, BDN, ends up to the left of BUP.
        ButtonBar->insertWidget(0, b);
    }
    STal = new QLabel(this);
    STal->setObjectName("STal");
    STDZ = new QLabel(this);
    STDZ->setObjectName("STDZ");
    auto* head = new QHBoxLayout;
    head->addWidget(STal);
    head->addStretch(1);
    head->addWidget(STDZ);
    Body->insertLayout(1, head);

    QFormLayout* pageForm = AddPage("Dane");
    QWidget* page = pageForm->parentWidget();
    // The fields with the picture beside them and the prices below, so that the card fits a
    // small screen.
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);

    Enazw = new QPlainTextEdit(page);
    Enazw->setObjectName("Enazw");
    // Tab leaves the name field instead of typing a tab character into the name.
    Enazw->setTabChangesFocus(true);
    Enazw->setMaximumHeight(Enazw->fontMetrics().lineSpacing() * 3 + 12);
    MarkInputField(Enazw);
    form->addRow("Nazwa towaru (250 znaków)", Enazw);

    // Adds a row with a field and a "dodaj" link beside it. The link parameter is a reference to
    // the member pointer, so the call also fills Ldsv, Ldjm, Ldgr or Ldpr. The code, such as "SV",
    // tells LinkClick which dictionary to open.
    auto linkRow = [&](const QString& label, QWidget* field, TLinkLabel*& link,
                       const QString& code) {
        auto* row = new QHBoxLayout;
        row->addWidget(field, 1);
        link = new TLinkLabel(HtmlLink(code, "dodaj"), page);
        row->addWidget(link);
        form->addRow(label, row);
        // The code is captured by value because this handler runs long after the constructor's
        // strings are gone.
        connect(link, &TLinkLabel::LinkClicked, this, [this, code] { LinkClick(code); });
    };
    CBsv = new QComboBox(page);
    CBsv->setObjectName("CBsv");
    linkRow("Stawka VAT", CBsv, Ldsv, "SV");
    CBjm = new QComboBox(page);
    CBjm->setObjectName("CBjm");
    linkRow("Jedn. miary", CBjm, Ldjm, "JM");
    Epkw = new QLineEdit(page);
    Epkw->setObjectName("Epkw");
    form->addRow("PKWiU", Epkw);
    CBkod = new QCheckBox("Kod towaru", page);
    CBkod->setObjectName("CBkod");
    Ekod = new QLineEdit(page);
    Ekod->setObjectName("Ekod");
    Ekod->setMaxLength(50);
    InstallKeyFilter(Ekod, KeyFilterKind::Code);
    form->addRow(CBkod, Ekod);
    Lkat = new QLabel("Nr katalogowy", page);
    Ekat = new QLineEdit(page);
    Ekat->setObjectName("Ekat");
    Ekat->setMaxLength(50);
    form->addRow(Lkat, Ekat);
    AttachAutoComplete(Ekod, &TFkontrol::SLkod);
    AttachAutoComplete(Ekat, &TFkontrol::SLkat);
    CBro = new QComboBox(page);
    CBro->setObjectName("CBro");
    // The item order is tied to KindCodes; see there.
    CBro->addItems({"Towar", "Usługa", "Koszt", "Komis"});
    CBro->setCurrentIndex(0);
    form->addRow("Rodzaj", CBro);
    CBgr = new QComboBox(page);
    CBgr->setObjectName("CBgr");
    linkRow("Grupa", CBgr, Ldgr, "GT");
    CBpr = new QComboBox(page);
    CBpr->setObjectName("CBpr");
    linkRow("Producent", CBpr, Ldpr, "PR");

    // Prices.
    auto* prices = new QGroupBox(page);
    auto* grid = new QGridLayout(prices);
    LcN = new QLabel("Netto", prices);
    LcB = new QLabel("Brutto", prices);
    Lc = new QLabel("Cena zakupu (koszt)", prices);
    Ec = new QLineEdit("0,00", prices);
    Ec->setObjectName("Ec");
    EcB = new QLineEdit("0,00", prices);
    EcB->setObjectName("EcB");
    grid->addWidget(LcN, 0, 1);
    grid->addWidget(LcB, 0, 2);
    grid->addWidget(Lc, 1, 0);
    grid->addWidget(Ec, 1, 1);
    grid->addWidget(EcB, 1, 2);
    Lnetto = new QLabel("Netto", prices);
    CBlicz = new QCheckBox("Licz z narzutu", prices);
    CBlicz->setObjectName("CBlicz");
    CBlma = new QCheckBox("Licz z marży", prices);
    CBlma->setObjectName("CBlma");
    Lzysk = new QLabel("Zysk", prices);
    grid->addWidget(Lnetto, 2, 1);
    grid->addWidget(new QLabel("Brutto", prices), 2, 2);
    grid->addWidget(CBlicz, 2, 3);
    grid->addWidget(CBlma, 2, 4);
    grid->addWidget(Lzysk, 2, 5);
    const QStringList levels = PriceLevelNames();
    // Builds one grid row for each of the four price levels. Level k sits in grid row 3 + k and
    // its fields are named with k + 1, so level 0 gives En1 in row 3 and level 3 gives En4 in row
    // 6, beside the currency combo. The same k + 1 numbering is used for the database columns.
    for (int k = 0; k < 4; ++k) {
        Lcl[k] = new QLabel(levels.value(k), prices);
        En[k] = new QLineEdit("0,00", prices);
        Eb[k] = new QLineEdit("0,00", prices);
        Ena[k] = new QLineEdit("0,00", prices);
        Em[k] = new QLineEdit("0,00", prices);
        Ez[k] = new QLineEdit("0,00", prices);
        const QString n = QString::number(k + 1);
        En[k]->setObjectName("En" + n);
        Eb[k]->setObjectName("Eb" + n);
        Ena[k]->setObjectName("Ena" + n);
        Em[k]->setObjectName("Em" + n);
        Ez[k]->setObjectName("Ez" + n);
        grid->addWidget(Lcl[k], 3 + k, 0);
        grid->addWidget(En[k], 3 + k, 1);
        grid->addWidget(Eb[k], 3 + k, 2);
        grid->addWidget(Ena[k], 3 + k, 3);
        grid->addWidget(Em[k], 3 + k, 4);
        grid->addWidget(Ez[k], 3 + k, 5);
    }
    CBwal = new QComboBox(prices);
    CBwal->setObjectName("CBwal");
    grid->addWidget(CBwal, 6, 6);

    // Picture, flags, option, weight.
    auto* extra = new QHBoxLayout;
    auto* pictureBox = new QGroupBox("Zdjęcie produktu", page);
    auto* pictureLayout = new QVBoxLayout(pictureBox);
    ImZD = new QLabel(pictureBox);
    ImZD->setObjectName("ImZD");
    ImZD->setFixedSize(150, 150);
    ImZD->setScaledContents(true);
    ImZD->setPixmap(GoodsPicturePlaceholder());
    BdodZd = new QPushButton("Dodaj", pictureBox);
    BczZd = new QPushButton("Wyczyść", pictureBox);
    auto* pictureButtons = new QHBoxLayout;
    pictureButtons->addWidget(BdodZd);
    pictureButtons->addWidget(BczZd);
    pictureLayout->addWidget(ImZD);
    pictureLayout->addLayout(pictureButtons);
    extra->addWidget(pictureBox);
    auto* right = new QVBoxLayout;
    CBNET = new QCheckBox("Pokaż w sklepie internetowym", page);
    CBNET->setObjectName("CBNET");
    CBNA = new QCheckBox("Nieaktywny (nie pokazuj przy sprzedaży)", page);
    CBNA->setObjectName("CBNA");
    right->addWidget(CBNET);
    right->addWidget(CBNA);
    auto* options = new QGroupBox(" Opcje (Kolor, Rozmiar) ", page);
    auto* optionsLayout = new QHBoxLayout(options);
    CBop1 = new QComboBox(options);
    CBop1->setObjectName("CBop1");
    CBop1->setEditable(true);
    CBwa1 = new QComboBox(options);
    CBwa1->setObjectName("CBwa1");
    CBwa1->setEditable(true);
    Ldop = new TLinkLabel(HtmlLink("OPC", "dodaj"), options);
    optionsLayout->addWidget(CBop1, 1);
    optionsLayout->addWidget(CBwa1, 1);
    optionsLayout->addWidget(Ldop);
    connect(Ldop, &TLinkLabel::LinkClicked, this, [this] { LinkClick("OPC"); });
    right->addWidget(options);
    auto* weight = new QGroupBox(" Waga ", page);
    auto* weightLayout = new QHBoxLayout(weight);
    Ewaga = new QLineEdit("0", weight);
    Ewaga->setObjectName("Ewaga");
    EwagaB = new QLineEdit("0", weight);
    EwagaB->setObjectName("EwagaB");
    weightLayout->addWidget(new QLabel("Netto", weight));
    weightLayout->addWidget(Ewaga);
    weightLayout->addWidget(new QLabel("Brutto", weight));
    weightLayout->addWidget(EwagaB);
    weightLayout->addWidget(new QLabel("kg", weight));
    right->addWidget(weight);
    right->addStretch(1);
    extra->addLayout(right, 1);
    auto* top = new QHBoxLayout;
    top->addLayout(form, 3);
    top->addLayout(extra, 2);
    pageForm->addRow(top);
    pageForm->addRow(prices);

    // Handlers.
    connect(Bzap2, &QPushButton::clicked, this, [this] { BzapClick(); });
    // Shows or hides the code field together with the tick. FormShow also sets the visibility
    // directly, because toggled is not emitted when the tick keeps its state.
    connect(CBkod, &QCheckBox::toggled, Ekod, &QWidget::setVisible);
    connect(CBro, &QComboBox::activated, this, [this] { CBroClick(); });
    // Ticking one box clears the other, so markup and margin cannot both drive the prices; both
    // may be clear. The clicked signal comes from the user and not from setChecked, so LoadGoods
    // and ResetForLoad can set the boxes without running these handlers.
    connect(CBlicz, &QCheckBox::clicked, this, [this](bool on) {
        if (on) CBlma->setChecked(false);
    });
    connect(CBlma, &QCheckBox::clicked, this, [this](bool on) {
        if (on) CBlicz->setChecked(false);
    });
    PriceFieldsOf().ConnectTyped(this,
                                 [this](SheetField f, int level) { PriceFieldTyped(f, level); });
    // The activated signal is sent when the user picks an item, so selecting the stored rate
    // during loading does not recalculate the prices.
    connect(CBsv, &QComboBox::activated, this, [this] { CBsvChosen(); });
    connect(Ekod, &QLineEdit::returnPressed, Ekat, [this] { Ekat->setFocus(); });
    connect(Ekat, &QLineEdit::returnPressed, Enazw, [this] { Enazw->setFocus(); });
    connect(BdodZd, &QPushButton::clicked, this, &TFtowarAddN::BdodZdClick);
    connect(BczZd, &QPushButton::clicked, this, &TFtowarAddN::BczZdClick);
    connect(BUP, &QPushButton::clicked, this, [this] { StepInGoodsList(-1); });
    connect(BDN, &QPushButton::clicked, this, [this] { StepInGoodsList(1); });
    PriceFieldsOf().MakeNumberFields();
    MakeNumberField(Ewaga);
    MakeNumberField(EwagaB);
}

TFtowarAddN::~TFtowarAddN() = default;

// ---- Showing and loading ----------------------------------------------------------------------

void TFtowarAddN::FormShow() {
    // The order below matters. The combos are filled before LoadGoods, because SelectIgnoringCase
    // can select only items that are already there, and the new ID and code are set before it,
    // because LoadGoods reads RecordID.
    if (Pages) Pages->setCurrentIndex(0);
    const QStringList levels = PriceLevelNames();
    for (int k = 0; k < 4; ++k) Lcl[k]->setText(levels.value(k));
    // Without dane the code field is shown. Hiding it does not lift the rule in BzapClick that a
    // code is required; a new card meets it with the proposed code.
    CBkod->setChecked(!dane || dane->Text("KODV") == "T");
    Ekod->setVisible(CBkod->isChecked());
    const QString caption = dane ? dane->Text("NRKAT") : QString();
    Lkat->setText(caption.isEmpty() ? QString("Nr katalogowy") : caption);
    if (dane) {
        dane->FillDictionaryCombo(CBgr, "GT", QString(), true);
        dane->FillDictionaryCombo(CBpr, "PR", QString(), true);
        dane->FillVatRateCombo(CBsv, "SV");
        dane->FillDictionaryCombo(CBjm, "JM");
        dane->FillDictionaryCombo(CBwal, "SW");
        const QString purchaseCurrency = dane->Text("WALZAK");
        // Suggests the purchase currency from the settings. LoadGoods replaces it with the row's
        // own currency for an edited or copied card.
        if (!purchaseCurrency.isEmpty()) SelectIgnoringCase(CBwal, purchaseCurrency);
    }
    if (CBwal->count() == 0) CBwal->addItem("PLN");
    // A picture chosen for another card is not this card's.
    PictureName.clear();
    if (Mode == "N") {
        // A new card gets its ID now, before anything is stored, and SaveSimpleGoods uses it
        // unless a row with that ID has appeared meanwhile. A copy keeps the source's ID here,
        // since LoadGoods needs it to read the source row.
        RecordID = NewRecordId("K");
        ProposeNextCode();
    } else if (Mode == "E" && CurrentUserRestricted) {
        CloseUnread("Brak uprawnień");
        return;
    }
    ApplyPurchaseRight();
    LoadGoods();
    Ekod->setFocus();
}

void TFtowarAddN::ProposeNextCode() {
    // A missing or zero AUTON still gives a length of at least 1; without dane the length is 4.
    const int length = dane ? std::max(1, dane->N1("AUTON")) : 4;
    // The namespace has to be written out, because inside the class the plain name finds this
    // method, which takes no arguments.
    Ekod->setText(trovela::ProposeNextCode(length));
}

void TFtowarAddN::ApplyPurchaseRight() {
    // Hides the purchase prices, percentages and profits from a user without the right. The fields
    // are hidden, not emptied, so Gather still reads the loaded values and saving does not wipe
    // them.
    const bool purchase = HasRight(RightC1, "N");
    for (QWidget* w : std::initializer_list<QWidget*>{Ec, EcB, LcN, LcB, Lc, CBlicz, CBlma, Lzysk})
        w->setVisible(purchase);
    for (int k = 0; k < 4; ++k)
        for (QWidget* w : std::initializer_list<QWidget*>{Ena[k], Em[k], Ez[k]})
            w->setVisible(purchase);
}

void TFtowarAddN::CBroClick() {
    // Index 3 is "Komis". Such goods show no net sale prices and relabel the purchase price. The
    // hidden net fields keep their text and are still saved.
    const bool consignment = CBro->currentIndex() == 3;
    Lc->setText(consignment ? "Cena komitenta" : "Cena zakupu (koszt)");
    for (int k = 0; k < 4; ++k) En[k]->setVisible(!consignment);
    Lnetto->setVisible(!consignment);
    // Applies the purchase right again after the change of kind; it does not touch the net fields
    // set above.
    ApplyPurchaseRight();
}

void TFtowarAddN::ResetForLoad() {
    // Clears what the previous card left behind, since the arrows load one card after another into
    // the same form. Ekod is left out on purpose of order: FormShow has already put the proposed
    // code of a new card there.
    Enazw->clear();
    Epkw->clear();
    Ekat->clear();
    STal->clear();
    STDZ->clear();
    Ec->setText(Fixed(0, 2));
    EcB->setText(Fixed(0, 2));
    Ewaga->setText("0");
    EwagaB->setText("0");
    // Default markups for the first three levels; the fourth has none and starts from 0. With
    // MARZAK 20, MARZAK2 15 and MARZAK3 10 the Ena fields start from 20, 15, 10 and 0. Without
    // dane they are all 0.
    const double defaults[3] = {dane ? RoundTo(2, dane->F1("MARZAK")) : 0,
                                dane ? RoundTo(2, dane->F1("MARZAK2")) : 0,
                                dane ? RoundTo(2, dane->F1("MARZAK3")) : 0};
    for (int k = 0; k < 4; ++k) {
        En[k]->setText(Fixed(0, 2));
        Eb[k]->setText(Fixed(0, 2));
        Ena[k]->setText(Fixed(k < 3 ? defaults[k] : 0, 2));
    }
    // "Licz z marży" keeps what the card showed unless the default markup ticks "Licz z
    // narzutu"; while it stays ticked the margins it drives stay too. The other percentages and
    // the profits describe the previous card's prices and start from 0.
    if (defaults[0] != 0) {
        CBlicz->setChecked(true);
        CBlma->setChecked(false);
    } else {
        CBlicz->setChecked(false);
    }
    for (int k = 0; k < 4; ++k) {
        if (!CBlma->isChecked()) Em[k]->setText(Fixed(0, 2));
        Ez[k]->setText(Fixed(0, 2));
    }
    CBNA->setChecked(false);
    CBNET->setChecked(false);
    // An empty loadedCode_ means no stored code belongs to this card. LoadGoods fills it again for
    // an edited row.
    loadedCode_.clear();
    loadedWarehouse_.clear();
    LoadFeatureCombo();
}

void TFtowarAddN::LoadGoods() {
    // While this is set, PriceFieldTyped and CBsvChosen return at once, so filling the fields one
    // by one cannot recalculate prices from a half-loaded card. RecalcPercentages does not look at
    // the flag and can be called from here.
    loading_ = true;
    ResetForLoad();
    if (Mode == "E" || Mode == "K") {
        TDataSet ds;
        if (OpenQuery(ds, "SELECT * FROM " + Tab("towary") + " WHERE ID=?", {RecordID}) &&
            !ds.Eof()) {
            CBNA->setChecked(ds.Str("NA") == "T");
            CBNET->setChecked(ds.Str("iNET") == "T");
            Ekod->setText(ds.Str("Kod"));
            Enazw->setPlainText(ds.Str("Nazw"));
            goods_card::ShowFromStart(Enazw);
            // A copy shows the source's code but is not tied to it, so loadedCode_ and
            // loadedWarehouse_ stay empty. As long as the source is not cancelled, SaveSimpleGoods
            // refuses the copy until its code is changed.
            if (Mode == "E") {
                STal->setText(ds.Str("Kod"));
                loadedCode_ = ds.Str("Kod");
                loadedWarehouse_ = ds.Str("Mag");
            }
            SelectIgnoringCase(CBgr, ds.Str("Gr"));
            SelectIgnoringCase(CBsv, ds.Str("NVat"));
            SelectIgnoringCase(CBjm, ds.Str("JM"));
            SelectIgnoringCase(CBpr, ds.Str("Pr"));
            // A currency that is not on the list falls back to PLN, which is added first if the
            // list lacks it too.
            if (!SelectIgnoringCase(CBwal, ds.Str("Wal"))) {
                if (!SelectIgnoringCase(CBwal, "PLN")) {
                    CBwal->addItem("PLN");
                    SelectIgnoringCase(CBwal, "PLN");
                }
            }
            {
                const QSignalBlocker block(CBro);
                // An unknown TU gives index -1, which leaves the combo with nothing selected.
                // Gather then passes an empty kind and the save leaves the stored TU as it is.
                CBro->setCurrentIndex(KindCodes().indexOf(ds.Str("TU").trimmed().toUpper()));
            }
            // Called directly because the activated signal is not sent for a selection made by
            // code; without it the labels and net fields would still fit the previous card's kind.
            CBroClick();
            Ec->setText(Fixed(ds.Float("Cz"), 2));
            EcB->setText(Fixed(ds.Float("CzB"), 2));
            for (int k = 0; k < 4; ++k) {
                const QString n = QString::number(k + 1);
                En[k]->setText(Fixed(ds.Float("CN" + n), 2));
                Eb[k]->setText(Fixed(ds.Float("CB" + n), 2));
            }
            Ekat->setText(ds.Str("Kat"));
            Epkw->setText(ds.Str("Pkw"));
            // RoCN tells what the na columns hold. For a markup they go to the Ena fields and
            // CBlicz is ticked, for a margin to the Em fields and CBlma is ticked. Otherwise both
            // boxes are clear and the columns are not shown.
            const PriceDriver driver = PriceDriverOfRoCN(ds.Str("RoCN"));
            CBlicz->setChecked(driver == PriceDriver::Markup);
            CBlma->setChecked(driver == PriceDriver::Margin);
            for (int k = 0; k < 4; ++k) {
                const QString v = Fixed(ds.Float("na" + QString::number(k + 1)), 2);
                if (driver == PriceDriver::Markup) Ena[k]->setText(v);
                if (driver == PriceDriver::Margin) Em[k]->setText(v);
            }
            // Has to come after the VAT rate, the prices, the driver boxes and the driving
            // percentages, because the sheet and its rules are read back from those widgets.
            RecalcPercentages();
            Ewaga->setText(FormatQuantity(ds.Field("Waga")));
            EwagaB->setText(FormatQuantity(ds.Field("WagaB")));
            if (!ds.Str("Op1").isEmpty()) SetComboText(CBop1, ds.Str("Op1"));
            if (!ds.Str("Wa1").isEmpty()) SetComboText(CBwa1, ds.Str("Wa1"));
            ShowPicture(ds.Str("Zd"));
            STDZ->setText("Data wprow. / zmiany  " + StoredDateToLongText(ds.Str("DW")) + " / " +
                          StoredDateToLongText(ds.Str("DZ")));
        }
    }
    // A new card reads no row, so the picture of the previous card has to be replaced here.
    if (Mode == "N") ShowPicture({});
    loading_ = false;
}

void TFtowarAddN::LoadFeatureCombo() {
    // The list starts with an empty item so that a card can have no option. If the query fails,
    // that item is the whole list.
    QStringList items{QString()};
    TDataSet ds;
    if (OpenQuery(ds, "SELECT Nopc FROM " + Tab("opc") + " WHERE Nr=? AND Anul<>? ORDER BY Nopc",
                  {0, QString("T")}))
        for (; !ds.Eof(); ds.Next()) items << ds.Str("Nopc");
    FillCombo(CBop1, items);
    // No values are looked up for CBwa1; the combo is editable, so the value is typed or comes
    // from the loaded row.
    FillCombo(CBwa1, {QString()});
}

// ---- Picture ----------------------------------------------------------------------------------

void TFtowarAddN::ShowPicture(const QString& name) {
    // Sets the placeholder first, so an empty name, a missing folder or an unreadable picture
    // leaves it in place instead of the previous card's picture.
    ImZD->setPixmap(GoodsPicturePlaceholder());
    if (name.isEmpty() || PhotoFolder.isEmpty()) return;
    const QPixmap picture = ReadGoodsPicture(PhotoFolder, name);
    if (!picture.isNull()) ImZD->setPixmap(picture);
}

void TFtowarAddN::BdodZdClick() {
    TFileDialog local(false);
    // Uses the shared dialog when Fkontrol exists and the local one otherwise. The shared one may
    // hold settings from an earlier use, so its extension, filter and file name are set again
    // before it opens.
    TFileDialog& dialog = Fkontrol ? Fkontrol->OpenD : local;
    dialog.DefaultExt = ".jpg";
    dialog.Filter = "Pliki graficzne (*.jpg, *.bmp) |*jpg;*jpeg;*.bmp";
    dialog.FileName.clear();
    if (!dialog.Execute()) return;
    const QString chosen = dialog.FileName;
    const QString name = QFileInfo(chosen).fileName();
    // EnsurePhotoFolder gets a chance to set PhotoFolder; if it is still empty there is nowhere to
    // copy the picture, and the card stays unchanged.
    if (PhotoFolder.isEmpty() && dane) dane->EnsurePhotoFolder();
    if (PhotoFolder.isEmpty()) return;
    QDir().mkpath(PhotoFolder);
    // The name is kept only when the picture is in the folder.
    if (CopyGoodsPicture(PhotoFolder, chosen).isEmpty()) return;
    PictureName = name;
    // An edited card has a row already, so the name is written at once and does not wait for
    // "Zapisz". For a new card or a copy it waits in PictureName until Gather hands it to the
    // save.
    if (Mode == "E") UpdateRowById("towary", {{"Zd", name}, {"AktZd", QString("T")}}, RecordID);
    ShowPicture(name);
}

void TFtowarAddN::BczZdClick() {
    PictureName.clear();
    // As with adding, an edited row changes at once. Only the reference in Zd is emptied here; the
    // picture file stays in the folder.
    if (Mode == "E")
        UpdateRowById("towary", {{"Zd", QString()}, {"AktZd", QString("T")}}, RecordID);
    ImZD->setPixmap(GoodsPicturePlaceholder());
}

// ---- Dictionary links and arrows -------------------------------------------------------------

void TFtowarAddN::LinkClick(const QString& kind) {
    // Options have their own window and need neither the dictionaries nor dane, so they are
    // handled before that check. The combo is reloaded afterwards to show what was added.
    if (kind == "OPC") {
        QDialog* features = EnsureFopcjeDef();
        if (!features) {
            ShowNotice(NotAvailableText("TFopcjeDef"));
            return;
        }
        ShowModal(features);
        LoadFeatureCombo();
        return;
    }
    TFslowniki* dictionaries = EnsureFslowniki();
    if (!dictionaries || !dane) return;
    // Each branch opens the matching dictionary and then refills its combo with the same arguments
    // as FormShow, so the new entry appears without reopening the card.
    QString added;
    if (kind == "SV") {
        dictionaries->AddVatRate(added);
        dane->FillVatRateCombo(CBsv, "SV");
    } else if (kind == "JM") {
        dictionaries->AddUnit(added);
        dane->FillDictionaryCombo(CBjm, "JM");
    } else if (kind == "GT") {
        dictionaries->AddGoodsGroup(added);
        dane->FillDictionaryCombo(CBgr, "GT", QString(), true);
    } else if (kind == "PR") {
        dictionaries->AddProducer(added);
        dane->FillDictionaryCombo(CBpr, "PR", QString(), true);
    }
}

void TFtowarAddN::StepInGoodsList(int delta) {
    // Works on the goods list that is already open and does not create one. Without a list, or
    // with one that has no query yet, the arrows do nothing.
    auto* list = qobject_cast<TListWindow*>(ExistingForm("TFtowar"));
    if (!list || list->Model->Sql().isEmpty()) return;
    const int row = list->CurrentRow() + delta;
    if (row < 0) return;
    // The model loads its rows in portions. With 100 rows loaded and row 99 current, stepping down
    // asks for row 100, so the next portion is fetched first; if there is still no such row, the
    // card stays where it is.
    if (row >= list->Model->rowCount() && list->Model->canFetchMore({})) list->Model->fetchMore({});
    if (row >= list->Model->rowCount()) return;
    // Moves the selection in the list along with the card, since the next step counts from the
    // list's current row.
    list->SelectRow(row);
    RecordID = list->Model->Id(row);
    LoadGoods();
}

// ---- Prices ------------------------------------------------------------------------------------

PriceFields TFtowarAddN::PriceFieldsOf() const {
    // Bundles pointers to the price widgets, which stay owned by the form, so that reading,
    // writing and signal connections share one set of fields.
    return PriceFields::Of(Ec, EcB, En, Eb, Ena, Em, Ez, CBlicz, CBlma);
}

PriceRules TFtowarAddN::CurrentPriceRules() const {
    PriceRules r;
    // The rules are read from the widgets at each call, so a changed VAT rate or driver box counts
    // from the next calculation on. Without dane the rate is 0.
    r.vatRate = dane ? dane->GetVatRatePercent(CBsv->currentText().trimmed()) : 0;
    r.purchaseDecimals = 2;  // the simplified card keeps purchase prices to the grosz
    r.driver = PriceFieldsOf().Driver();
    return r;
}

PriceSheet TFtowarAddN::ReadPriceSheet() const { return PriceFieldsOf().Read(); }

void TFtowarAddN::WritePriceSheet(const PriceSheet& s, QWidget* typed) {
    // The typed widget tells Write which field the change came from; nullptr means that it did not
    // come from typing in a price field.
    PriceFieldsOf().Write(s, typed, 2);
}

void TFtowarAddN::PriceFieldTyped(SheetField field, int level) {
    if (loading_) return;
    // Reads the whole sheet, lets PriceTyped work out the values that follow from the typed one,
    // and writes the whole sheet back.
    PriceSheet s = ReadPriceSheet();
    PriceTyped(s, field, level, CurrentPriceRules());
    WritePriceSheet(s, PriceFieldsOf().Field(field, level));
}

void TFtowarAddN::CBsvChosen() {
    if (loading_) return;
    PriceSheet s = ReadPriceSheet();
    VatRateChosen(s, CurrentPriceRules());
    WritePriceSheet(s, nullptr);
}

void TFtowarAddN::RecalcPercentages() {
    PriceSheet s = ReadPriceSheet();
    RecalculatePercentages(s, CurrentPriceRules());
    WritePriceSheet(s, nullptr);
}

// ---- Save -----------------------------------------------------------------------------------

SimpleGoodsCard TFtowarAddN::Gather() const {
    SimpleGoodsCard c;
    // The card takes over Mode and RecordID unchanged, so for a copy recordId still names the
    // source. SaveSimpleGoods replaces it.
    c.mode = Mode;
    c.recordId = RecordID;
    c.loadedCode = loadedCode_;
    c.warehouse = loadedWarehouse_;
    c.code = Ekod->text().trimmed();
    c.name = Enazw->toPlainText();
    const int kind = CBro->currentIndex();
    // The range check catches index -1, which means that no kind is selected.
    c.kind = kind >= 0 && kind < KindCodes().size() ? KindCodes()[kind] : QString();
    c.vatLabel = CBsv->currentText();
    c.unit = CBjm->currentText();
    c.group = CBgr->currentText();
    c.producer = CBpr->currentText();
    c.catalogue = Ekat->text();
    c.pkwiu = Epkw->text();
    c.currency = CBwal->currentText();
    c.option = CBop1->currentText();
    c.optionValue = CBwa1->currentText();
    c.inactive = CBNA->isChecked();
    c.online = CBNET->isChecked();
    const PriceRules rules = CurrentPriceRules();
    c.driver = rules.driver;
    c.purchaseNet = VariantRound2(Ec->text());
    c.purchaseGross = VariantRound2(EcB->text());
    for (int k = 0; k < 4; ++k) {
        c.net[k] = VariantRound2(En[k]->text());
        c.gross[k] = VariantRound2(Eb[k]->text());
        // The margin fields are read when the margin drives the prices, the markup fields
        // otherwise. When the prices themselves drive, these values are gathered too, but the save
        // does not write them.
        c.driving[k] =
            VariantRound2(c.driver == PriceDriver::Margin ? Em[k]->text() : Ena[k]->text());
    }
    c.weight = VariantRound3(Ewaga->text());
    c.weightGross = VariantRound3(EwagaB->text());
    // For an edited card the picture is already in the row, so it is not passed on.
    if (Mode != "E") c.picture = PictureName;
    return c;
}

void TFtowarAddN::BzapClick() {
    auto empty = [](const QString& text) { return text.trimmed().isEmpty(); };
    // Each check pairs a field with a function that returns a message, where an empty string means
    // the field is fine. A failed check, a bad number or a declined rename returns before anything
    // is saved and leaves the card open.
    if (!RunChecks({{Ekod,
                     [&] {
                         return empty(Ekod->text()) ? QString("Należy wprowadzić Kod towaru")
                                                    : QString();
                     }},
                    {Enazw,
                     [&] {
                         return empty(Enazw->toPlainText())
                                    ? QString("Należy wprowadzić Nazwę towaru")
                                    : QString();
                     }},
                    {CBsv,
                     [&] {
                         return empty(CBsv->currentText()) ? QString("Należy wybrać stawkę VAT")
                                                           : QString();
                     }},
                    {CBjm, [&] {
                         return empty(CBjm->currentText())
                                    ? QString("Należy wprowadzić jednostkę miary")
                                    : QString();
                     }}}))
        return;
    if (!CheckNumberFieldsOf(this)) return;
    const SimpleGoodsCard card = Gather();
    // Asks before a rename, using the same comparison as SaveSimpleGoods. The answer defaults to
    // No, because the new code is carried into the documents as well.
    if (Mode == "E" && card.code != loadedCode_ &&
        AskYesNoDefaultNo("Kod towaru / usługi został zmieniony\n\nProgram zmieni kod we "
                          "wszystkich dokumentach.\n\nCzy na pewno chcesz zmienić kod ?") != mrYes)
        return;
    const SimpleGoodsSave saved = SaveSimpleGoods(card);
    if (!saved) {
        ShowNotice(saved.notice);
        return;
    }
    // After a copy, or when the proposed ID was taken, the saved ID differs from the one the form
    // held.
    RecordID = saved.recordId;
    // Adds the new code and catalogue number to the lists behind the auto-completion of Ekod and
    // Ekat, so they are offered without reloading. Values already listed are not added twice.
    if (Mode != "E" && Fkontrol) {
        const QString code = card.code;
        if (!code.isEmpty() && !Fkontrol->SLkod.contains(code)) Fkontrol->SLkod << code;
        if (!card.catalogue.isEmpty() && !Fkontrol->SLkat.contains(card.catalogue))
            Fkontrol->SLkat << card.catalogue;
    }
    CloseSaved();
}

}  // namespace trovela
